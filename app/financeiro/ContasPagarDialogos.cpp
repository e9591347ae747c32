// Os diálogos de uma conta a pagar: o editor (nova ou alterar), a baixa do pagamento e as confirmações de
// desfazer o pagamento, guardar o comprovante e excluir.
#include "financeiro/ContasPagarView.h"

#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"
#include "contratos/Contratos.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Title of the message boxes in the editor and in the payment. The undo, receipt and delete
// actions use titles of their own.
const QString kTitulo = QStringLiteral("Contas a pagar");

// Centavos do campo de valor: o maior entre o valor e 0, pelo arredondamento do dinheiro
qint64 centavosDe(double valor) { return Dinheiro::centavos(std::max(valor, 0.0)); }

// Selects the entry whose item data equals the code, not the one with that visible text. A code
// that is not in the list falls back to the first entry, so the combo still shows a choice, and
// that entry's code is what currentData() gives back.
void selecionarPorCodigo(QComboBox *combo, const QString &codigo)
{
    const int i = combo->findData(codigo);
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

// Forwards to Contratos. Callers here read a result above zero as the id of an active contract and
// anything else as no contract.
int ContasPagarView::contratoAtivoDoImovel(int idImovel) { return Contratos::ativoDoImovel(idImovel); }

// Fills the two payee labels together, so the name and the payment data shown belong to the same
// person. It runs when the editor opens and again after each new choice. An id of zero or less
// clears the data, and a person without payment data gets a hint on where to fill it in.
void ContasPagarView::mostrarFavorecido(QLabel *nome, int idPessoa, QLabel *dados)
{
    if (idPessoa <= 0) {
        nome->setText(QStringLiteral("(nenhum)"));
        dados->clear();
        return;
    }
    TextoPuro::rotulo(nome, EscolherPessoa::nomeComDocumento(idPessoa));
    const QString texto = ContasPagar::dadosParaPagar(idPessoa);
    TextoPuro::rotulo(dados, texto.isEmpty() ? QStringLiteral("Sem dados para pagar (Pessoas → \"Fornecedor e dados para pagar\").")
                                   : texto);
}

// Shows the property and decides whether the discount box can be ticked. Without a property, or
// with one that has no active contract on an account that has no contract either, the box is
// disabled and unticked. Otherwise it is enabled, except on a repasse account. The editor calls it
// on opening and after each change of property, because the answer depends on the property.
void ContasPagarView::mostrarImovel(QLabel *rotulo, int idImovel, const ContasPagar::Conta &conta, QCheckBox *desconto,
                                    bool deRepasse, QComboBox *tipoDesconto)
{
    TextoPuro::rotulo(rotulo, idImovel <= 0 ? QStringLiteral("(nenhum)") : Imoveis::descricao(idImovel));
    bool comContrato = false;
    if (idImovel <= 0) {
        desconto->setEnabled(false);
        // Unticking matters as well as disabling: comoFica reads isChecked(), which a disabled box
        // still answers, so a tick left here would be saved as a discount.
        desconto->setChecked(false);
    } else if (contratoAtivoDoImovel(idImovel) > 0 || conta.id_contrato > 0) {
        // An account already saved with a contract gets here even when its property has no active
        // contract now, so its existing discount mark is not lost on opening.
        comContrato = true;
        // A conta de um repasse não muda o desconto: só mostra a marca que tem
        desconto->setEnabled(!deRepasse);
    } else {
        desconto->setEnabled(false);
        desconto->setChecked(false);
    }
    desconto->setToolTip(comContrato ? QStringLiteral("Entra nos descontos do repasse do mês do vencimento (tela Repasses), "
                                                      "dividido entre os proprietários.")
                                     : QStringLiteral("Só para um imóvel com contrato ativo."));
    // Set here directly because toggled fires when the tick changes, not when the box is enabled
    // or disabled. Without this line the type could stay open beside a locked box.
    tipoDesconto->setEnabled(desconto->isEnabled() && desconto->isChecked());
}

// Creates an account when id is below 1 and alters an existing one otherwise. The dialog writes
// nothing while it is open: Salvar validates and accepts, then the account is built from the
// fields, handed to ContasPagar::salvar and the view reloaded. Cancelling leaves everything as it
// was.
void ContasPagarView::editar(int id)
{
    ContasPagar::Conta conta;
    if (id < 1) {
        conta.vencimento = QDate::currentDate();
    } else {
        conta = ContasPagar::carregar(id);
        // Apagada por outro caminho (ou por outro computador): sem ela, gravar criaria uma conta nova
        if (conta.id < 1) {
            TextoPuro::informar(this, kTitulo, QStringLiteral("A conta não existe mais."));
            // This is the view's own carregar(), not ContasPagar::carregar(id), which returns a
            // single account.
            carregar();
            return;
        }
        // A valid payment date is what marks an account as paid. Paid accounts are turned away
        // before the dialog is built, so the rest of the method deals with open ones.
        if (conta.pago_em.isValid()) {
            TextoPuro::informar(this, kTitulo,
                                     QStringLiteral("Esta conta já foi paga. Para mudar, desfaça o pagamento antes."));
            return;
        }
    }
    // A filled chave_repasse marks the account of a repasse. The flag is fixed while the dialog is
    // open and decides the category list, which fields are locked, and whether comoFica may touch
    // the contract and the month.
    const bool deRepasse = !conta.chave_repasse.isEmpty();

    QDialog dlg(this);
    dlg.setWindowTitle(id > 0 ? QStringLiteral("Alterar a conta") : QStringLiteral("Nova conta a pagar"));
    auto *lay = new QVBoxLayout(&dlg);
    // Ties the dialog's minimum size to that of its contents, so it cannot be shrunk until fields
    // are cut off, even after a wrapped label receives a longer text.
    lay->setSizeConstraint(QLayout::SetMinimumSize);
    auto *form = new QFormLayout;

    auto *nomeFavorecido = new QLabel(&dlg);
    nomeFavorecido->setObjectName(QStringLiteral("favorecido"));
    auto *escolherFavorecido = new QPushButton(QStringLiteral("Escolher..."), &dlg);
    escolherFavorecido->setObjectName(QStringLiteral("escolherFavorecido"));
    auto *linhaFavorecido = new QHBoxLayout;
    linhaFavorecido->addWidget(nomeFavorecido, 1);
    linhaFavorecido->addWidget(escolherFavorecido);
    form->addRow(QStringLiteral("Favorecido:"), linhaFavorecido);

    auto *dadosFavorecido = new QLabel(&dlg);
    dadosFavorecido->setObjectName(QStringLiteral("dadosParaPagar"));
    // The text comes from a person's record. With the label's default format, content that looks
    // like HTML would be rendered as markup instead of shown as typed.
    dadosFavorecido->setTextFormat(Qt::PlainText);
    dadosFavorecido->setWordWrap(true);
    dadosFavorecido->setStyleSheet(QStringLiteral("color: gray;"));
    form->addRow(dadosFavorecido);

    auto *descricao = new QLineEdit(conta.descricao, &dlg);
    descricao->setObjectName(QStringLiteral("descricao"));
    descricao->setMaxLength(120);
    descricao->setPlaceholderText(QStringLiteral("ex.: Conserto do chuveiro - Apto 201; Aluguel do escritório"));
    form->addRow(QStringLiteral("Descrição:"), descricao);

    auto *categoria = new QComboBox(&dlg);
    categoria->setObjectName(QStringLiteral("categoria"));
    // The "repasse" category is offered just for an account that already belongs to a repasse, so
    // it cannot be picked by hand for an ordinary one.
    for (const auto &c : ContasPagar::categorias())
        if (deRepasse || c.first != QLatin1String("repasse"))
            categoria->addItem(c.second, c.first);
    selecionarPorCodigo(categoria, conta.categoria);
    form->addRow(QStringLiteral("Categoria:"), categoria);

    auto *valor = new CampoValor(&dlg);
    valor->setObjectName(QStringLiteral("valor"));
    // The field works in whole cents: a stored 150.25 goes in as 15025, and comoFica divides by
    // 100 on the way back. A negative stored value opens as zero.
    valor->definirCentavos(centavosDe(conta.valor));
    form->addRow(QStringLiteral("Valor:"), valor);

    auto *vencimento = new CampoData(&dlg);
    vencimento->setObjectName(QStringLiteral("vencimento"));
    // Uma conta gravada sem vencimento continua sem ele até o usuário escolher uma data
    vencimento->definir(conta.vencimento);
    form->addRow(QStringLiteral("Vencimento:"), vencimento);

    auto *rotuloImovel = new QLabel(&dlg);
    rotuloImovel->setObjectName(QStringLiteral("imovel"));
    auto *escolherImovel = new QPushButton(QStringLiteral("Escolher..."), &dlg);
    escolherImovel->setObjectName(QStringLiteral("escolherImovel"));
    auto *semImovel = new QPushButton(QStringLiteral("Nenhum"), &dlg);
    semImovel->setObjectName(QStringLiteral("semImovel"));
    auto *linhaImovel = new QHBoxLayout;
    linhaImovel->addWidget(rotuloImovel, 1);
    linhaImovel->addWidget(escolherImovel);
    linhaImovel->addWidget(semImovel);
    form->addRow(QStringLiteral("Imóvel:"), linhaImovel);

    auto *desconto = new QCheckBox(
        QStringLiteral("Descontar do repasse do proprietário (a imobiliária pagou pelo proprietário)"), &dlg);
    desconto->setObjectName(QStringLiteral("descontar"));
    // Ticked before the toggled handler is connected, so the handler does not run here. The
    // mostrarImovel call further down sets the final state and may untick the box.
    desconto->setChecked(conta.descontar_repasse);
    form->addRow(desconto);

    auto *tipoDesconto = new QComboBox(&dlg);
    tipoDesconto->setObjectName(QStringLiteral("tipoDesconto"));
    // The label is what the user sees and the code travels as item data, which is what
    // selecionarPorCodigo looks for and comoFica reads back.
    for (const auto &t : Repasses::tiposDeDesconto())
        tipoDesconto->addItem(t.second, t.first);
    selecionarPorCodigo(tipoDesconto, conta.tipo_desconto);
    tipoDesconto->setToolTip(
        QStringLiteral("O IPTU e o condomínio pagos pelo proprietário reduzem o carnê-leão dele; conserto e reforma não."));
    form->addRow(QStringLiteral("Tipo do desconto:"), tipoDesconto);

    auto *observacoes = new QPlainTextEdit(conta.observacoes, &dlg);
    observacoes->setObjectName(QStringLiteral("observacoes"));
    observacoes->setMaximumHeight(60);
    form->addRow(QStringLiteral("Observações:"), observacoes);
    lay->addLayout(form);

    if (deRepasse) {
        auto *nota = new QLabel(
            QStringLiteral("Conta de um repasse (tela Repasses): o favorecido, o imóvel e o valor vêm de lá."), &dlg);
        nota->setObjectName(QStringLiteral("notaRepasse"));
        nota->setWordWrap(true);
        lay->addWidget(nota);
        // Disabled widgets keep their values, so comoFica still returns the payee, property, value
        // and category the account came with. Description, due date and notes stay editable. The
        // explicit list type is needed because the pointers have different classes.
        for (QWidget *w : std::initializer_list<QWidget *>{escolherFavorecido, escolherImovel, semImovel, valor, categoria})
            w->setEnabled(false);
    }

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    auto *salvar = new QPushButton(QStringLiteral("Salvar"), &dlg);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), &dlg);
    botoes->addWidget(salvar);
    botoes->addWidget(cancelar);
    lay->addLayout(botoes);

    // The chosen ids live in these locals because the labels hold text alone. The lambdas below
    // change them by reference, which works because exec() runs inside this method, while they
    // still exist.
    int idPessoa = conta.id_pessoa;
    int idImovel = conta.id_imovel;
    // The first fill has to wait until the widgets exist and hold the account's values, since
    // mostrarImovel reads and may change the discount box.
    mostrarFavorecido(nomeFavorecido, idPessoa, dadosFavorecido);
    mostrarImovel(rotuloImovel, idImovel, conta, desconto, deRepasse, tipoDesconto);

    // Covers the user's own clicks on the box; changes of property are handled by mostrarImovel.
    connect(desconto, &QCheckBox::toggled, &dlg,
            [desconto, tipoDesconto]() { tipoDesconto->setEnabled(desconto->isEnabled() && desconto->isChecked()); });
    connect(escolherFavorecido, &QPushButton::clicked, &dlg, [&]() {
        const int escolhido = EscolherPessoa::escolher(&dlg, QStringLiteral("Escolher o favorecido (o fornecedor, o proprietário...)"),
                                                       0, QString());
        // A result of zero or less means nobody was chosen, and the previous payee stays.
        if (escolhido > 0) {
            idPessoa = escolhido;
            mostrarFavorecido(nomeFavorecido, idPessoa, dadosFavorecido);
        }
    });
    connect(escolherImovel, &QPushButton::clicked, &dlg, [&]() {
        const int escolhido = Imoveis::escolher(&dlg, QStringLiteral("O imóvel desta conta (um conserto, um IPTU...)"));
        if (escolhido > 0) {
            idImovel = escolhido;
            mostrarImovel(rotuloImovel, idImovel, conta, desconto, deRepasse, tipoDesconto);
        }
    });
    // Going back to no property also unticks the discount through mostrarImovel, so on saving the
    // contract of the account is cleared too.
    connect(semImovel, &QPushButton::clicked, &dlg, [&]() {
        idImovel = 0;
        mostrarImovel(rotuloImovel, idImovel, conta, desconto, deRepasse, tipoDesconto);
    });
    connect(cancelar, &QPushButton::clicked, &dlg, &QDialog::reject);
    // A conta como os campos a deixam
    const auto comoFica = [&]() {
        // Starts from the loaded account so that what the dialog does not edit, such as the id,
        // chave_repasse, id_desconto and id_recorrente, reaches the save unchanged.
        ContasPagar::Conta c = conta;
        c.descricao = descricao->text().trimmed();
        c.id_pessoa = idPessoa;
        // An empty combo would give an empty code; in that case the account keeps the one it had.
        if (categoria->count() > 0)
            c.categoria = categoria->currentData().toString();
        c.valor = static_cast<double>(valor->centavos()) / 100.0;
        c.vencimento = vencimento->data();
        c.id_imovel = idImovel;
        c.descontar_repasse = desconto->isChecked();
        if (tipoDesconto->count() > 0)
            c.tipo_desconto = tipoDesconto->currentData().toString();
        c.observacoes = observacoes->toPlainText();
        // A discount needs a contract and a month to land in. Without a contract on the account,
        // the property's active one is used. The month comes from the due date, so one on 5 March
        // gives a text ending in "-03", and an invalid date gives an empty text. With the box
        // unticked the contract is cleared and the month left alone. Repasse accounts skip all
        // this and keep both.
        if (!deRepasse) {
            if (c.descontar_repasse) {
                if (c.id_contrato <= 0)
                    c.id_contrato = contratoAtivoDoImovel(c.id_imovel);
                // O mês do repasse que leva o desconto; a conta de uma recorrente fica no mês dela
                if (c.id_recorrente < 1)
                    c.competencia = c.vencimento.toString(QStringLiteral("yyyy-MM"));
            } else {
                c.id_contrato = 0;
            }
        }
        return c;
    };
    // The checks run in order: dates, description, value, then the discount warning. Each one that
    // fails returns with the dialog still open and the typed data intact; accept() is reached when
    // all have passed.
    connect(salvar, &QPushButton::clicked, &dlg, [&]() {
        if (!CampoData::conferirDatas(&dlg))
            return;
        if (descricao->text().trimmed().isEmpty()) {
            TextoPuro::informar(&dlg, kTitulo, QStringLiteral("Escreva a descrição da conta."));
            descricao->setFocus();
            return;
        }
        // The limit sits below one cent to absorb the imprecision of doubles: 0 cents gives 0.0
        // and is refused, 1 cent gives 0.01 and passes.
        if (static_cast<double>(valor->centavos()) / 100.0 <= 0.004) {
            TextoPuro::informar(&dlg, kTitulo, QStringLiteral("Preencha o valor da conta."));
            valor->setFocus();
            return;
        }
        // A conta descontada do repasse que passa do que o mês tem a repassar deixa o proprietário devendo:
        // pergunta antes, dizendo quanto
        const ContasPagar::Conta c = comoFica();
        // The warning is computed from the account as it would be saved, so it uses the contract
        // and month just worked out by comoFica. An empty text means there is nothing to ask. No
        // is the default button, so going ahead takes a deliberate choice.
        if (c.descontar_repasse && c.id_contrato > 0 && c.valor > 0.004) {
            const QString aviso = Repasses::avisoDoDesconto(c.competencia, c.id_contrato, c.valor, c.id_desconto);
            if (!aviso.isEmpty()
                && TextoPuro::perguntar(&dlg, kTitulo, aviso + QStringLiteral("\n\nGravar assim mesmo?"),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                       != QMessageBox::Yes)
                return;
        }
        dlg.accept();
    });

    if (dlg.exec() != QDialog::Accepted)
        return;

    // The dialog has closed, but its widgets live until the method ends, so the fields can still
    // be read. This is the account that gets written.
    conta = comoFica();
    QString erro;
    // salvar returns the account's id, so a result below 1 is a failure, with the reason in erro.
    if (ContasPagar::salvar(conta, &erro) < 1) {
        TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível gravar:\n") + erro);
        return;
    }
    carregar();
}

// Records a payment the user makes at their own bank; nothing here moves money. The dialog shows
// how to pay, then collects date, value and method. After confirmation, the account of a pending
// repasse is compared with its current value, the payment is recorded, and the receipt is offered
// last.
void ContasPagarView::pagar()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    const ContasPagar::Conta conta = ContasPagar::carregar(id);
    QString texto;
    QString chave;
    // Without a payee both texts stay empty, so the dialog shows the notice about missing data and
    // has no button to copy the key.
    if (conta.id_pessoa >= 1)
        texto = ContasPagar::dadosParaPagar(conta.id_pessoa, &chave);

    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Pagar a conta"));
    auto *lay = new QVBoxLayout(&dlg);
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    auto *cabecalho = new QLabel(&dlg);
    cabecalho->setObjectName(QStringLiteral("cabecalho"));
    cabecalho->setTextFormat(Qt::RichText);
    cabecalho->setWordWrap(true);
    cabecalho->setMinimumWidth(440);
    // The label is rich text, so description and name are escaped; a "<" in them would otherwise
    // be read as markup. The four values go in a single arg() call, which replaces them together,
    // so a "%2" typed in a description is not taken for a placeholder.
    cabecalho->setText(QStringLiteral("<b>%1</b><br>%2 · vence em %3 · %4")
                           .arg(conta.descricao.toHtmlEscaped(),
                                conta.nome_pessoa.isEmpty() ? QStringLiteral("sem favorecido") : conta.nome_pessoa.toHtmlEscaped(),
                                conta.vencimento.isValid() ? conta.vencimento.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                dinheiro(conta.valor)));
    lay->addWidget(cabecalho);

    auto *comoPagar = new QLabel(&dlg);
    comoPagar->setObjectName(QStringLiteral("comoPagar"));
    // Plain text here, unlike the header above, because the payment data is inserted without
    // escaping.
    comoPagar->setTextFormat(Qt::PlainText);
    comoPagar->setWordWrap(true);
    comoPagar->setText(texto.isEmpty() ? QStringLiteral("Sem chave PIX nem banco no cadastro do favorecido (Pessoas → "
                                                        "\"Fornecedor e dados para pagar\").")
                                       : QStringLiteral("1) Pague no seu banco: ") + texto);
    lay->addWidget(comoPagar);

    if (!chave.isEmpty()) {
        auto *copiar = new QPushButton(QStringLiteral("Copiar a chave PIX"), &dlg);
        copiar->setObjectName(QStringLiteral("copiarChave"));
        lay->addWidget(copiar, 0, Qt::AlignLeft);
        // The key is captured by value, since the button outlives this block. Having the button as
        // the context object ends the connection together with it.
        connect(copiar, &QPushButton::clicked, copiar, [copiar, chave]() {
            QGuiApplication::clipboard()->setText(chave);
            copiar->setText(QStringLiteral("✅ Copiada"));
            // O relógio é do botão: fechado o diálogo antes, nada mais acontece
            QTimer::singleShot(2000, copiar, [copiar]() { copiar->setText(QStringLiteral("Copiar a chave PIX")); });
        });
    }

    lay->addWidget(new QLabel(QStringLiteral("2) Depois de pagar, dê a baixa:"), &dlg));

    auto *form = new QFormLayout;
    auto *data = new CampoData(QDate::currentDate(), &dlg);
    data->setObjectName(QStringLiteral("pagoEm"));
    form->addRow(QStringLiteral("Pago em:"), data);
    auto *valor = new CampoValor(&dlg);
    valor->setObjectName(QStringLiteral("valorPago"));
    valor->definirCentavos(centavosDe(conta.valor));
    // A baixa da conta de um repasse ainda não feito é o repasse, com o líquido de hoje: o valor mostrado é o que
    // será gravado, e não se troca aqui
    valor->setEnabled(!conta.peloRepasse);
    form->addRow(QStringLiteral("Valor pago:"), valor);
    auto *forma = new QComboBox(&dlg);
    forma->setObjectName(QStringLiteral("forma"));
    for (const auto &f : ContasPagar::formas())
        forma->addItem(f.second, f.first);
    form->addRow(QStringLiteral("Forma:"), forma);
    lay->addLayout(form);

    // This note depends on chave_repasse, which any repasse account has, while the value field is
    // locked by peloRepasse, which holds just while the repasse has not been made. The note can
    // therefore appear beside an editable value.
    if (!conta.chave_repasse.isEmpty()) {
        auto *nota = new QLabel(
            QStringLiteral("É um repasse: a baixa também marca \"Repassado\" na tela Repasses (com o valor de agora)."), &dlg);
        nota->setObjectName(QStringLiteral("notaRepasse"));
        nota->setWordWrap(true);
        lay->addWidget(nota);
    }

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    auto *baixa = new QPushButton(QStringLiteral("Dar a baixa"), &dlg);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), &dlg);
    botoes->addWidget(baixa);
    botoes->addWidget(cancelar);
    lay->addLayout(botoes);
    // Dates are the one thing checked before closing; a zero value is let through.
    connect(baixa, &QPushButton::clicked, &dlg, [&dlg]() {
        if (CampoData::conferirDatas(&dlg))
            dlg.accept();
    });
    connect(cancelar, &QPushButton::clicked, &dlg, &QDialog::reject);

    if (dlg.exec() != QDialog::Accepted)
        return;

    // O líquido do repasse que mudou enquanto o diálogo estava aberto (um recebimento que chegou pela rede) não é o
    // que foi confirmado: nada se grava, e a baixa de novo mostra o de agora
    if (conta.peloRepasse) {
        // Read again from the database, because conta still holds what was loaded before the
        // dialog opened.
        const ContasPagar::Conta agora = ContasPagar::carregar(id);
        // Compared in whole cents, so tiny differences between doubles do not count as a change.
        // With 1200.00 on screen and 1150.00 now, 120000 differs from 115000 and the payment
        // stops. If the account is no longer peloRepasse, this check does not apply and
        // ContasPagar::pagar gives the answer.
        if (agora.peloRepasse && centavosDe(agora.valor) != valor->centavos()) {
            TextoPuro::avisar(this, kTitulo,
                              QStringLiteral("O repasse mudou enquanto a baixa estava aberta: hoje ele é de %1, não de %2. "
                                             "Nada foi gravado; dê a baixa de novo.")
                                  .arg(dinheiro(agora.valor), dinheiro(double(valor->centavos()) / 100.0)));
            carregar();
            return;
        }
    }

    // Um campo de valor apagado vale R$ 0,00 e é gravado assim
    QString erro;
    if (!ContasPagar::pagar(id, data->date(), static_cast<double>(valor->centavos()) / 100.0,
                            forma->currentData().toString(), &erro)) {
        TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível dar a baixa:\n") + erro);
        return;
    }
    // Reloaded before the question, as the payment is already recorded at this point and stays so
    // whatever the answer about the receipt.
    carregar();
    if (TextoPuro::perguntar(this, kTitulo, QStringLiteral("✅ Baixa feita.\n\nGuardar agora o comprovante do pagamento?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes) {
        // The result is not needed here: anexarComprovante shows its own messages, and a receipt
        // that was not stored does not undo the payment.
        ContasPagar::anexarComprovante(this, id);
        carregar();
    }
}

// Returns the selected account to the open ones after a confirmation. The view reloads even when
// the undo is refused, so it shows the state that is really stored.
void ContasPagarView::desfazer()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    const QString titulo = QStringLiteral("Desfazer");
    if (TextoPuro::perguntar(this, titulo, QStringLiteral("Voltar esta conta para \"a pagar\"?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!ContasPagar::desfazerPagamento(id, &erro))
        TextoPuro::avisar(this, titulo, erro);
    carregar();
}

// Attaches a receipt to the selected account. A false result gets no message here, and the view
// reloads in both cases.
void ContasPagarView::comprovante()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    // O modelo pede o arquivo, confere o tipo e o tamanho e mostra as próprias mensagens
    if (ContasPagar::anexarComprovante(this, id))
        TextoPuro::informar(this, QStringLiteral("Comprovante"), QStringLiteral("✅ Guardado em Documentos, junto da conta."));
    carregar();
}

// Deletes the selected account after a question that spells out the side effects. The account is
// loaded first because the question depends on it: a linked discount and a recurring origin each
// add a paragraph, and both can appear together.
void ContasPagarView::excluir()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    const ContasPagar::Conta conta = ContasPagar::carregar(id);
    QString pergunta = QStringLiteral("Apagar a conta \"") + conta.descricao + QStringLiteral("\"?");
    if (conta.id_desconto > 0)
        pergunta += QStringLiteral("\n\nO desconto dela no repasse do proprietário também sai.");
    if (conta.id_recorrente > 0)
        pergunta += QStringLiteral("\n\nÉ de uma conta recorrente: neste mês ela não volta (para parar todo mês, mude "
                                   "em Recorrentes).");
    const QString titulo = QStringLiteral("Excluir");
    if (TextoPuro::perguntar(this, titulo, pergunta, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes)
        return;
    // A refusal is shown with the reason left in erro, and the reload follows whether or not the
    // account was deleted.
    QString erro;
    if (!ContasPagar::excluir(id, &erro))
        TextoPuro::avisar(this, titulo, erro);
    carregar();
}

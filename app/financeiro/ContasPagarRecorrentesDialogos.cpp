// Os dois diálogos das contas a pagar que criam contas aos montes: as recorrentes (as de todo mês) e as
// contas dos repasses do mês.
#include "financeiro/ContasPagarView.h"

#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "financeiro/ContasPagar.h"
#include "comuns/TextoPuro.h"
#include "lancamentos/Lancamentos.h"
#include "pessoas/EscolherPessoa.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// O dia de vencimento de uma recorrente vai de 1 a 28: todo mês tem esse dia
constexpr int kPrimeiroDia = 1;
constexpr int kUltimoDia = 28;

// The stopped state is tested first, so a recurring account with ativo false and an end month
// still reads "Parada", with no mention of that month. The start month plays no part in the text.
QString textoDaSituacao(const ContasPagar::Recorrente &r)
{
    if (!r.ativo)
        return QStringLiteral("Parada");
    if (!r.ate.isEmpty())
        return QStringLiteral("Ativa até ") + Lancamentos::competenciaPorExtenso(r.ate);
    return QStringLiteral("Ativa");
}

// A lista do diálogo lida de novo e a tabela refeita, linha a linha na ordem da lista
void preencherRecorrentes(QList<ContasPagar::Recorrente> &lista, QTableWidget *tabela)
{
    // Row i of the table is item i of the list: the buttons turn a row number straight into a list
    // index, so the two have to be refilled together. ContasPagar::recorrentes() gives an empty
    // list when its query fails, and the table is then empty too.
    lista = ContasPagar::recorrentes();
    // Going through zero rows drops the old items and the selection. A save can change the
    // alphabetical order or the active-first order, and a kept row number could then point at a
    // different account.
    tabela->setRowCount(0);
    tabela->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const ContasPagar::Recorrente &r = lista.at(i);
        tabela->setItem(i, 0, ContasPagarView::itemDeTabela(r.descricao));
        tabela->setItem(i, 1, ContasPagarView::itemDeTabela(r.nome_pessoa));
        tabela->setItem(i, 2, ContasPagarView::itemDeTabela(ContasPagarView::dinheiro(r.valor), true));
        tabela->setItem(i, 3, ContasPagarView::itemDeTabela(QString::number(r.dia), true));
        tabela->setItem(i, 4, ContasPagarView::itemDeTabela(textoDaSituacao(r)));
    }
}

// O editor de uma recorrente da lista (índice negativo = nova); grava e recarrega a lista
void editarRecorrente(QWidget *dono, QList<ContasPagar::Recorrente> &lista, QTableWidget *tabela, int indice)
{
    // Only the upper end is refused here; a negative index goes on and means a new account.
    if (indice >= lista.size())
        return;
    // A copy, so nothing typed reaches the list before it is written. Fields without a widget
    // here, such as id, id_imovel and ate, travel in this copy: the UPDATE in salvarRecorrente
    // rewrites those columns as well, and starting from a blank object would wipe them.
    ContasPagar::Recorrente r;
    // The start month has to be zero-padded "yyyy-MM", because gerarRecorrentes compares months as
    // text: "2025-09" < "2025-10" holds, while "2025-9" would sort after it. With the current
    // month here, no earlier month gets an account from this recurrence.
    if (indice < 0)
        r.desde = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    else
        r = lista.at(indice);

    QDialog editor(dono);
    editor.setWindowTitle(indice < 0 ? QStringLiteral("Nova conta recorrente") : QStringLiteral("Alterar a recorrente"));
    auto *form = new QFormLayout(&editor);

    auto *descricao = new QLineEdit(r.descricao, &editor);
    descricao->setObjectName(QStringLiteral("descricao"));
    // The same 120 characters at which salvarRecorrente cuts the description, so the user sees the
    // limit while typing instead of losing the end on save.
    descricao->setMaxLength(120);
    descricao->setPlaceholderText(QStringLiteral("ex.: Aluguel do escritório; Contador; Internet"));
    form->addRow(QStringLiteral("Descrição:"), descricao);

    // The chosen id lives beside the label, which holds only text. It goes into r after the editor
    // is accepted, so cancelling drops the choice.
    int idPessoa = r.id_pessoa;
    auto *linhaPessoa = new QHBoxLayout;
    auto *favorecido = TextoPuro::novoRotulo(idPessoa > 0 ? EscolherPessoa::nomeComDocumento(idPessoa) : QStringLiteral("(nenhum)"), &editor);
    favorecido->setObjectName(QStringLiteral("favorecido"));
    auto *escolher = new QPushButton(QStringLiteral("Escolher..."), &editor);
    linhaPessoa->addWidget(favorecido, 1);
    linhaPessoa->addWidget(escolher);
    form->addRow(QStringLiteral("Favorecido:"), linhaPessoa);

    // O repasse ao proprietário nunca é recorrente: as contas dele saem dos repasses do mês
    auto *categoria = new QComboBox(&editor);
    categoria->setObjectName(QStringLiteral("categoria"));
    for (const auto &[codigo, nome] : ContasPagar::categorias())
        if (codigo != QLatin1String("repasse"))
            categoria->addItem(nome, codigo);
    // findData gives -1 when the code is not among the items, as with an empty category or
    // "repasse", which the loop leaves out. The max turns that into 0, so the first category is
    // shown and is what a save would write.
    categoria->setCurrentIndex(std::max(0, categoria->findData(r.categoria)));
    form->addRow(QStringLiteral("Categoria:"), categoria);

    auto *valor = new CampoValor(&editor);
    valor->setObjectName(QStringLiteral("valor"));
    // The field works in whole cents. A negative stored value opens as 0, which the Salvar button
    // then refuses.
    valor->definirCentavos(Dinheiro::centavos(std::max(r.valor, 0.0)));
    form->addRow(QStringLiteral("Valor:"), valor);

    // A faixa do campo é a regra: não há como digitar 0, 29 ou 32
    auto *dia = new QSpinBox(&editor);
    dia->setObjectName(QStringLiteral("dia"));
    dia->setRange(kPrimeiroDia, kUltimoDia);
    // salvarRecorrente already stores days from 1 to 28, so the clamp matters only for a value
    // outside that range: 31 would open as 28, and 0 as 1.
    dia->setValue(std::clamp(r.dia, kPrimeiroDia, kUltimoDia));
    form->addRow(QStringLiteral("Vence no dia:"), dia);

    auto *ativa = new QCheckBox(QStringLiteral("Ativa (gera a conta todo mês)"), &editor);
    // Unticking pauses the recurrence without losing its history: gerarRecorrentes skips an
    // inactive one but still counts it as existing, so its remembered months are kept. Deleting
    // the recurrence does not keep them.
    ativa->setChecked(r.ativo);
    form->addRow(ativa);

    auto *linhaBotoes = new QHBoxLayout;
    auto *salvar = new QPushButton(QStringLiteral("Salvar"), &editor);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), &editor);
    salvar->setDefault(true);
    linhaBotoes->addStretch(1);
    linhaBotoes->addWidget(salvar);
    linhaBotoes->addWidget(cancelar);
    form->addRow(linhaBotoes);

    // The handlers capture this function's locals by reference. That holds because exec() below
    // blocks in the same function, so they run while idPessoa and the widgets are alive; showing
    // the editor without blocking would leave them dangling.
    QObject::connect(escolher, &QPushButton::clicked, &editor, [&] {
        const int id = EscolherPessoa::escolher(&editor, QStringLiteral("Escolher o favorecido"), 0, QString());
        // No id means no choice was made, and the previous payee stays.
        if (id > 0) {
            idPessoa = id;
            TextoPuro::rotulo(favorecido, EscolherPessoa::nomeComDocumento(id));
        }
    });
    QObject::connect(salvar, &QPushButton::clicked, &editor, [&] {
        // One cent passes (0.01 > 0.004) and zero does not; gerarDosRepasses uses the same 0.004
        // limit for a transfer with nothing to pay. A description made only of spaces is refused
        // too. Returning without accept() keeps the editor open with what was typed.
        if (descricao->text().trimmed().isEmpty() || valor->centavos() / 100.0 <= 0.004) {
            TextoPuro::informar(&editor, QStringLiteral("Recorrente"), QStringLiteral("Preencha a descrição e o valor."));
            return;
        }
        editor.accept();
    });
    QObject::connect(cancelar, &QPushButton::clicked, &editor, &QDialog::reject);

    if (editor.exec() != QDialog::Accepted)
        return;

    // The widgets can still be read after exec() returns: accepting only hides the dialog, and
    // they are destroyed with it at the end of the function.
    r.descricao = descricao->text().trimmed();
    r.id_pessoa = idPessoa;
    r.categoria = categoria->currentData().toString();
    r.valor = valor->centavos() / 100.0;
    r.dia = dia->value();
    r.ativo = ativa->isChecked();
    QString erro;
    // salvarRecorrente returns the account's id, or 0 on failure with the reason in erro.
    if (ContasPagar::salvarRecorrente(r, &erro) < 1)
        TextoPuro::avisar(dono, QStringLiteral("Recorrente"), QStringLiteral("Não foi possível gravar:\n") + erro);
    // Reread after a failure as well: when the save failed because the recurrence no longer
    // exists, its row has to leave the table.
    preencherRecorrentes(lista, tabela);
}

} // namespace

// Everything in this dialog works on one list and one table, shared by the button handlers. Each
// change is written to the database at once and then reread, so closing the dialog has nothing to
// save or undo.
void ContasPagarView::recorrentes()
{
    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Contas recorrentes"));
    dialogo.resize(760, 420);
    auto *layout = new QVBoxLayout(&dialogo);

    auto *dica = new QLabel(QStringLiteral("As contas que se repetem todo mês. A conta do mês aparece sozinha em Contas a pagar "
                                           "(no dia escolhido), quando a tela é aberta."),
                            &dialogo);
    dica->setWordWrap(true);
    layout->addWidget(dica);

    auto *tabela = new QTableWidget(0, 5, &dialogo);
    tabela->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Favorecido"), QStringLiteral("Valor"),
                                       QStringLiteral("Dia"), QStringLiteral("Situação")});
    // One whole row at a time, so currentRow() names a single account for the buttons. In-place
    // editing is off because a double click opens the editor, and text typed in a cell would never
    // be written.
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(tabela, 1);

    auto *linhaBotoes = new QHBoxLayout;
    auto *nova = new QPushButton(QStringLiteral("Nova..."), &dialogo);
    auto *alterar = new QPushButton(QStringLiteral("Alterar..."), &dialogo);
    auto *excluir = new QPushButton(QStringLiteral("Excluir"), &dialogo);
    excluir->setToolTip(QStringLiteral("Apaga a recorrente (as contas já geradas ficam)"));
    // Os botões de diálogo não passam pela regra da janela: quem não exclui não vê o botão
    excluir->setVisible(Usuarios::nivel(QStringLiteral("contas_pagar")) >= 3);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), &dialogo);
    linhaBotoes->addWidget(nova);
    linhaBotoes->addWidget(alterar);
    linhaBotoes->addWidget(excluir);
    linhaBotoes->addStretch(1);
    linhaBotoes->addWidget(fechar);
    layout->addLayout(linhaBotoes);

    QList<ContasPagar::Recorrente> lista;
    preencherRecorrentes(lista, tabela);

    connect(nova, &QPushButton::clicked, &dialogo, [&] { editarRecorrente(&dialogo, lista, tabela, -1); });
    connect(alterar, &QPushButton::clicked, &dialogo, [&] {
        // With nothing selected currentRow() is -1, which editarRecorrente takes as "new". Without
        // this test, Alterar would open an empty account.
        if (tabela->currentRow() >= 0)
            editarRecorrente(&dialogo, lista, tabela, tabela->currentRow());
    });
    connect(tabela, &QTableWidget::cellDoubleClicked, &dialogo, [&](int linha, int) { editarRecorrente(&dialogo, lista, tabela, linha); });
    connect(excluir, &QPushButton::clicked, &dialogo, [&] {
        const int linha = tabela->currentRow();
        if (linha < 0 || linha >= lista.size())
            return;
        // A copy, so the account named in the question is the one deleted, whatever happens to the
        // list meanwhile.
        const ContasPagar::Recorrente r = lista.at(linha);
        if (TextoPuro::perguntar(&dialogo, QStringLiteral("Excluir"),
                                  QStringLiteral("Apagar a recorrente \"") + r.descricao
                                      + QStringLiteral("\"? As contas já geradas ficam."),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
            != QMessageBox::Yes)
            return;
        QString erro;
        // Only the row in contas_pagar_recorrentes is deleted; contas_pagar is not touched, which
        // is why the generated accounts stay.
        if (!ContasPagar::excluirRecorrente(r.id, &erro))
            TextoPuro::avisar(&dialogo, QStringLiteral("Excluir"), erro);
        preencherRecorrentes(lista, tabela);
    });
    connect(fechar, &QPushButton::clicked, &dialogo, &QDialog::accept);

    dialogo.exec();
    // Fechado de qualquer jeito (também pelo botão da janela): as contas do mês mostrado saem agora
    ContasPagar::gerarRecorrentes(mesMostrado());
    // After the generation, so that the accounts just created are read too.
    carregar();
}

// The user picks the month of receipt and the due day; the accounts are then created, updated or
// removed by gerarDosRepasses, the outcome is told in one message, and the screen moves to the
// month they fall due.
void ContasPagarView::repassesDoMes()
{
    const QString titulo = QStringLiteral("Repasses do mês");
    // gerarDosRepasses makes the same check and would refuse with the same text; asking first
    // spares the user from filling in a dialog for nothing.
    if (!SyncRede::tarefaDesteComputador()) {
        TextoPuro::informar(this, titulo, SyncRede::textoSoResponsavel(QStringLiteral("Criar as contas dos repasses")));
        return;
    }

    QDialog dialogo(this);
    dialogo.setWindowTitle(titulo);
    auto *layout = new QVBoxLayout(&dialogo);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *dica = new QLabel(QStringLiteral("Cria as contas a pagar dos repasses aos proprietários: o que foi <b>recebido</b> no mês "
                                           "escolhido e ainda não foi repassado (tela Repasses). Pagar a conta marca o repasse "
                                           "como feito, e vice-versa."),
                            &dialogo);
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    dica->setMinimumWidth(420);
    layout->addWidget(dica);

    auto *form = new QFormLayout;
    auto *mes = new QComboBox(&dialogo);
    mes->setObjectName(QStringLiteral("recebidoEm"));
    // Back to the first of the month: on the 17th, 1 - 17 = -16 days. Each addMonths(-i) below
    // then starts from a day that every month has.
    const QDate inicio = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    for (int i = 0; i < 6; ++i) {
        // The item shows the month in words and carries "yyyy-MM" as its data, the only form
        // gerarDosRepasses accepts.
        const QString competencia = inicio.addMonths(-i).toString(QStringLiteral("yyyy-MM"));
        mes->addItem(Lancamentos::competenciaPorExtenso(competencia), competencia);
    }
    // Item 0 is the current month, so 1 is the previous one: opened in March, it offers what was
    // received in February, due in March.
    mes->setCurrentIndex(1);
    form->addRow(QStringLiteral("Recebido em:"), mes);
    auto *dia = new QSpinBox(&dialogo);
    dia->setObjectName(QStringLiteral("dia"));
    dia->setRange(kPrimeiroDia, kUltimoDia);
    dia->setValue(ContasPagar::diaDoRepasse());
    dia->setToolTip(QStringLiteral("O repasse do que foi recebido num mês vence neste dia do mês seguinte (fica guardado)"));
    form->addRow(QStringLiteral("Vence no dia (do mês seguinte):"), dia);
    layout->addLayout(form);

    auto *botoes = new QDialogButtonBox(&dialogo);
    botoes->addButton(QStringLiteral("Criar as contas"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(botoes);

    if (dialogo.exec() != QDialog::Accepted)
        return;

    // O dia fica guardado antes de tudo, dê no que der; sem ele gravado, as contas venceriam no dia de antes
    QString erro;
    // gerarDosRepasses takes no day: it reads the stored one through diaDoRepasse(), so this write
    // is how the choice gets to it.
    if (!ContasPagar::salvarDiaDoRepasse(dia->value(), &erro)) {
        TextoPuro::avisar(this, titulo, QStringLiteral("Não foi possível guardar o dia do vencimento (nenhuma conta foi criada):\n") + erro);
        return;
    }
    const QString competencia = mes->currentData().toString();
    int removidas = 0;
    QString erroAoTirar;
    // A result of -1 means it stopped before changing any account. From 0 up it is the number
    // created, and erro may still be filled, since the loop goes on after an account that failed.
    // Updated values are not counted.
    const int n = ContasPagar::gerarDosRepasses(competencia, &erro, &removidas, &erroAoTirar);
    // As contas em aberto que saíram porque o repasse ficou sem o que pagar vão contadas junto; as que não puderam
    // sair, com a sua razão (não é a criação que falhou)
    QString saidas =
        removidas > 0 ? QStringLiteral("%1 conta(s) de repasse em aberto removida(s): o repasse ficou sem o que pagar ao "
                                       "proprietário (o líquido do mês é de R$ 0,00 ou menos).")
                            .arg(Fmt::inteiro(removidas))
                      : QString();
    // Nothing is lost by replacing the text above: the removal is a single DELETE, and when it
    // fails removidas is still 0.
    if (!erroAoTirar.isEmpty())
        saidas = QStringLiteral("Não foi possível tirar as contas em aberto dos repasses que ficaram sem o que pagar ao "
                                "proprietário:\n") + erroAoTirar;
    // Adds the removals on a line of their own, if there are any. With n = 3, no error and one
    // removal, the last branch below shows the three created and then the one removed. With n = 0
    // the removals are shown alone, as "no new account" would hide that something changed.
    const auto comSaidas = [&saidas](const QString &texto) { return saidas.isEmpty() ? texto : texto + QLatin1Char('\n') + saidas; };
    // Uma conta que o banco recusou não é "nenhuma conta nova": o que falhou vai junto do que foi criado
    if (n < 0)
        TextoPuro::avisar(this, titulo, erro);
    else if (!erro.isEmpty() && n == 0)
        TextoPuro::avisar(this, titulo, comSaidas(QStringLiteral("Não foi possível criar as contas dos repasses:\n") + erro));
    else if (!erro.isEmpty())
        TextoPuro::avisar(this, titulo,
                          comSaidas(QStringLiteral("%1 conta(s) de repasse criada(s), mas não todas:\n").arg(Fmt::inteiro(n)) + erro));
    else if (!erroAoTirar.isEmpty())
        TextoPuro::avisar(this, titulo, n == 0 ? saidas : comSaidas(QStringLiteral("✅ %1 conta(s) de repasse criada(s).").arg(Fmt::inteiro(n))));
    else if (n == 0 && !saidas.isEmpty())
        TextoPuro::informar(this, titulo, saidas);
    else if (n == 0)
        TextoPuro::informar(this, titulo,
                            QStringLiteral("Nenhuma conta nova: os repasses desse mês já têm conta, já foram feitos ou não "
                                           "há o que repassar."));
    else
        TextoPuro::informar(this, titulo, comSaidas(QStringLiteral("✅ %1 conta(s) de repasse criada(s).").arg(Fmt::inteiro(n))));

    // A tela vai ao mês em que as contas vencem, nas "A pagar". A escolha da situação é a caixa cujos
    // códigos são os de ContasPagar::listar; mudada sem aviso, para a tela carregar uma vez só (em mudarMes)
    for (QComboBox *caixa : findChildren<QComboBox *>())
        if (caixa->findData(QStringLiteral("apagar")) >= 0 && caixa->findData(QStringLiteral("pagas")) >= 0) {
            // blockSignals returns the earlier state, and that is what gets restored, so a box
            // that was already blocked stays blocked.
            const bool antes = caixa->blockSignals(true);
            caixa->setCurrentIndex(0);
            caixa->blockSignals(antes);
        }
    // The same month gerarDosRepasses uses for the due date: it adds at most 27 days to this first
    // day, which never leaves the month. "2025-12" gives 2026-01-01.
    const QDate vence = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")).addMonths(1);
    const QDate atual = mesMostrado();
    // mudarMes takes a distance in months, not a date. From 2025-11 on screen to 2026-01: (2026 -
    // 2025) * 12 + 1 - 11 = 2. This runs after every message above, errors included, since none of
    // those branches returns.
    mudarMes((vence.year() - atual.year()) * 12 + vence.month() - atual.month());
}

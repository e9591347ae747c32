/*
 * Edits one property sale and moves it along its stages, in a form that alternates between locked
 * and editing. m_venda holds the record, the widgets hold what is being typed, and
 * valoresMostrados is a snapshot used to tell whether anything changed. Opening a sale follows a
 * fixed order: fill m_venda, decide editando, mostrar, take the snapshot, travar, atualizarBotoes.
 * Stage, commission and note actions are for a stored sale that is not being edited; they write
 * through Vendas, refresh the form and emit mudou. Two free functions, for permission and for
 * asking a date, serve these actions.
 */
#include "crm/VendaFicha.h"

#include "comuns/TextoPuro.h"

#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/FichaDialog.h"
#include "comuns/TextoPuro.h"
#include "documentos/DocumentosTarvelo.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>


namespace {

QString dinheiro(double valor) { return Dinheiro::reais(valor); }

// An invalid date gives an empty text, so callers check isValid before building a sentence around
// it.
QString dataBr(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QLabel *rotuloSimples(QWidget *pai)
{
    auto *l = new QLabel(pai);
    l->setTextFormat(Qt::PlainText); // nomes e descrições vêm do usuário: nunca como marcação
    l->setWordWrap(true);
    return l;
}

} // namespace

// Tells the user about the refusal by itself, so callers just return when it gives false. Changing
// needs a level above 1.
bool podeAlterarVendas(QWidget *pai)
{
    if (Usuarios::nivel(QStringLiteral("vendas")) > 1)
        return true;
    TextoPuro::informar(pai, QStringLiteral("Vendas"), QStringLiteral("O seu usuário pode só ver as vendas."));
    return false;
}

// Asks for a date, starting from today. Returns an invalid QDate when the user gives up, and
// callers must test isValid before going on.
QDate perguntarData(QWidget *pai, const QString &titulo, const QString &mensagem)
{
    QDialog dialogo(pai);
    dialogo.setWindowTitle(titulo);
    auto *form = new QFormLayout(&dialogo);
    // The label keeps Qt's automatic text format, so the bold tags sent by avancar are rendered.
    // Any outside text placed in the message has to be escaped by the caller.
    auto *texto = new QLabel(mensagem, &dialogo);
    texto->setWordWrap(true);
    texto->setMinimumWidth(360);
    form->addRow(texto);
    auto *data = new CampoData(QDate::currentDate(), &dialogo);
    form->addRow(QStringLiteral("Data:"), data);
    auto *botoes = new QDialogButtonBox(&dialogo);
    botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // OK closes the dialog only if conferirDatas accepts the typed date; otherwise it stays open
    // for correction.
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&dialogo]() {
        if (CampoData::conferirDatas(&dialogo))
            dialogo.accept();
    });
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    form->addRow(botoes);
    // The field belongs to the dialog, which lives on this function's stack, so its date is copied
    // out before both are destroyed.
    return dialogo.exec() == QDialog::Accepted ? data->date() : QDate();
}

// Builds the form, connects it and ends in abrir(0), which leaves it as a blank new sale until
// abrir or abrirNova is called.
VendaFicha::VendaFicha(QWidget *parent)
    : TelaBase(parent)
{
    auto *externo = new QVBoxLayout(this);
    externo->setContentsMargins(6, 6, 6, 6);
    auto *rolagem = new QScrollArea(this);
    rolagem->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the scroll area, so long wrapped labels grow downwards
    // instead of sideways.
    rolagem->setWidgetResizable(true);
    externo->addWidget(rolagem);
    auto *conteudo = new QWidget(rolagem);
    rolagem->setWidget(conteudo);
    auto *coluna = new QVBoxLayout(conteudo);

    lbTitulo = new QLabel(conteudo);
    lbTitulo->setTextFormat(Qt::PlainText);
    lbTitulo->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    coluna->addWidget(lbTitulo);

    auto *form = new QFormLayout;
    // The property has a label and no button to choose it: it arrives through abrirNova or with
    // the stored sale.
    lbImovel = rotuloSimples(conteudo);
    lbImovel->setToolTip(
        QStringLiteral("O imóvel desta venda. Imóvel errado: registre a desistência desta venda e comece outra."));
    form->addRow(QStringLiteral("Imóvel:"), lbImovel);
    lbVendedores = rotuloSimples(conteudo);
    lbVendedores->setToolTip(QStringLiteral("Os proprietários do imóvel (cadastrados em Imóveis)"));
    form->addRow(QStringLiteral("Vendedor(es):"), lbVendedores);

    auto *linhaComprador = new QHBoxLayout;
    lbComprador = rotuloSimples(conteudo);
    btComprador = new QPushButton(QStringLiteral("Escolher comprador..."), conteudo);
    linhaComprador->addWidget(lbComprador, 1);
    linhaComprador->addWidget(btComprador);
    form->addRow(QStringLiteral("Comprador:"), linhaComprador);

    cValor = new CampoValor(conteudo);
    cValor->setObjectName(QStringLiteral("valor"));
    form->addRow(QStringLiteral("Valor da venda:"), cValor);
    cbForma = new QComboBox(conteudo);
    // The text is for the user and the code goes in the item data; salvar and valores read the
    // code, never the text.
    for (const auto &forma : Vendas::formasDePagamento())
        cbForma->addItem(forma.second, forma.first);
    form->addRow(QStringLiteral("Pagamento:"), cbForma);
    cSinal = new CampoValor(conteudo);
    cSinal->setObjectName(QStringLiteral("sinal"));
    cSinal->setToolTip(QStringLiteral("O sinal (arras) combinado; R$ 0,00 = sem sinal"));
    form->addRow(QStringLiteral("Sinal (arras):"), cSinal);

    auto *linhaComissao = new QHBoxLayout;
    spComissao = new QDoubleSpinBox(conteudo);
    spComissao->setObjectName(QStringLiteral("comissao"));
    // The spin box brings any value set outside 0 to 20 to the nearest limit.
    spComissao->setRange(0, 20);
    spComissao->setDecimals(2);
    spComissao->setSuffix(QStringLiteral(" % do valor"));
    cbPagaPor = new QComboBox(conteudo);
    // The order matters: mostrar selects by position, 0 for the seller and 1 for the buyer.
    cbPagaPor->addItem(QStringLiteral("paga pelo vendedor"), QStringLiteral("vendedor"));
    cbPagaPor->addItem(QStringLiteral("paga pelo comprador"), QStringLiteral("comprador"));
    lbValorComissao = new QLabel(conteudo);
    lbValorComissao->setObjectName(QStringLiteral("valorDaComissao"));
    lbValorComissao->setTextFormat(Qt::PlainText);
    linhaComissao->addWidget(spComissao);
    linhaComissao->addWidget(cbPagaPor);
    linhaComissao->addWidget(lbValorComissao);
    linhaComissao->addStretch();
    form->addRow(QStringLiteral("Comissão:"), linhaComissao);

    auto *linhaCorretor = new QHBoxLayout;
    lbCorretor = rotuloSimples(conteudo);
    lbCorretor->setObjectName(QStringLiteral("corretor"));
    // This percentage is a share of the commission, not of the sale value, as the suffix tells.
    spCorretor = new QDoubleSpinBox(conteudo);
    spCorretor->setObjectName(QStringLiteral("parteDoCorretor"));
    spCorretor->setRange(0, 100);
    spCorretor->setDecimals(2);
    spCorretor->setSuffix(QStringLiteral(" % da comissão"));
    btCorretor = new QPushButton(QStringLiteral("Escolher corretor..."), conteudo);
    btSemCorretor = new QPushButton(QStringLiteral("Sem corretor"), conteudo);
    linhaCorretor->addWidget(lbCorretor, 1);
    linhaCorretor->addWidget(spCorretor);
    linhaCorretor->addWidget(btCorretor);
    linhaCorretor->addWidget(btSemCorretor);
    form->addRow(QStringLiteral("Corretor:"), linhaCorretor);

    edObservacoes = new QPlainTextEdit(conteudo);
    edObservacoes->setMaximumHeight(60);
    form->addRow(QStringLiteral("Observações:"), edObservacoes);
    coluna->addLayout(form);

    auto *rotuloEtapa = new QLabel(QStringLiteral("<b>Etapa</b>"), conteudo);
    rotuloEtapa->setTextFormat(Qt::RichText);
    coluna->addWidget(rotuloEtapa);
    lbEtapa = new QLabel(conteudo);
    lbEtapa->setObjectName(QStringLiteral("etapa"));
    // This label renders markup, unlike the ones made by rotuloSimples, so mostrar escapes the
    // stage name it inserts here.
    lbEtapa->setTextFormat(Qt::RichText);
    lbEtapa->setWordWrap(true);
    coluna->addWidget(lbEtapa);

    auto *linhaFunil = new QHBoxLayout;
    btAvancar = new QPushButton(QStringLiteral("Avançar..."), conteudo);
    btDesistencia = new QPushButton(QStringLiteral("Registrar desistência..."), conteudo);
    btComissao = new QPushButton(QStringLiteral("Comissão recebida..."), conteudo);
    btComissao->setToolTip(
        QStringLiteral("A data em que a comissão foi recebida: entra na nota fiscal (Imobiliária: intermediação)"));
    btDocumento = new QPushButton(QStringLiteral("Documento..."), conteudo);
    btDocumento->setToolTip(
        QStringLiteral("Autorização de venda, proposta, recibo de sinal, contrato... (ficam em Documentos)"));
    linhaFunil->addWidget(btAvancar);
    linhaFunil->addWidget(btDesistencia);
    linhaFunil->addWidget(btComissao);
    linhaFunil->addWidget(btDocumento);
    linhaFunil->addStretch();
    coluna->addLayout(linhaFunil);

    auto *linhaAndamento = new QHBoxLayout;
    auto *rotuloAndamento = new QLabel(QStringLiteral("<b>Andamento</b>"), conteudo);
    rotuloAndamento->setTextFormat(Qt::RichText);
    linhaAndamento->addWidget(rotuloAndamento);
    linhaAndamento->addSpacing(12);
    btAnotar = new QPushButton(QStringLiteral("Anotar..."), conteudo);
    linhaAndamento->addWidget(btAnotar);
    linhaAndamento->addStretch();
    coluna->addLayout(linhaAndamento);

    listaAndamento = new QListWidget(conteudo);
    listaAndamento->setObjectName(QStringLiteral("andamento"));
    listaAndamento->setWordWrap(true);
    listaAndamento->setMinimumHeight(100);
    coluna->addWidget(listaAndamento);

    m_barra = new QHBoxLayout;
    btAlterar = new QPushButton(QStringLiteral("Alterar"), conteudo);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), conteudo);
    btSalvar = new QPushButton(QStringLiteral("Salvar"), conteudo);
    m_barra->addWidget(btAlterar);
    m_barra->addWidget(btCancelar);
    m_barra->addWidget(btSalvar);
    m_barra->addStretch();
    coluna->addLayout(m_barra);
    coluna->addStretch();

    connect(btComprador, &QPushButton::clicked, this, &VendaFicha::escolherComprador);
    connect(btCorretor, &QPushButton::clicked, this, &VendaFicha::escolherCorretor);
    connect(btSemCorretor, &QPushButton::clicked, this, &VendaFicha::semCorretor);
    // These three fields feed the calculated commission, so its text is redone before the buttons.
    // The fields connected below do not enter the calculation and refresh only the buttons.
    const auto comissaoEBotoes = [this]() {
        mostrarComissao();
        atualizarBotoes();
    };
    connect(cValor, &CampoValor::valueChanged, this, comissaoEBotoes);
    connect(spComissao, &QDoubleSpinBox::valueChanged, this, comissaoEBotoes);
    connect(spCorretor, &QDoubleSpinBox::valueChanged, this, comissaoEBotoes);
    connect(cSinal, &CampoValor::valueChanged, this, &VendaFicha::atualizarBotoes);
    connect(cbForma, &QComboBox::currentIndexChanged, this, &VendaFicha::atualizarBotoes);
    connect(cbPagaPor, &QComboBox::currentIndexChanged, this, &VendaFicha::atualizarBotoes);
    connect(edObservacoes, &QPlainTextEdit::textChanged, this, &VendaFicha::atualizarBotoes);
    connect(btAlterar, &QPushButton::clicked, this, &VendaFicha::comecarEdicao);
    connect(btCancelar, &QPushButton::clicked, this, &VendaFicha::cancelarEdicao);
    connect(btSalvar, &QPushButton::clicked, this, &VendaFicha::salvar);
    connect(btAvancar, &QPushButton::clicked, this, &VendaFicha::avancar);
    connect(btDesistencia, &QPushButton::clicked, this, &VendaFicha::desistencia);
    connect(btComissao, &QPushButton::clicked, this, &VendaFicha::comissaoRecebida);
    connect(btAnotar, &QPushButton::clicked, this, &VendaFicha::anotar);
    connect(btDocumento, &QPushButton::clicked, this, &VendaFicha::emitirDocumento);

    // Comes last because it fills, locks and reads the widgets created above.
    abrir(0);
}

// Starts an unsaved sale for a given property and suggested value. Nothing is stored until salvar.
void VendaFicha::abrirNova(int idImovel, double valor)
{
    m_venda = Vendas::Venda();
    m_venda.id_imovel = idImovel;
    m_venda.valor = valor;
    // Quem só vê as vendas recebe a ficha travada: nada a digitar, nada a salvar ao fechar
    editando = Usuarios::podeAlterar(QStringLiteral("vendas"));
    mostrar();
    // Taken after mostrar, so the snapshot holds the values as the widgets really show them,
    // already rounded and limited; fichaMudou then starts out false.
    valoresMostrados = valores();
    travar(!editando);
    atualizarBotoes();
}

// Loads a stored sale, locked, or prepares a blank one when the id is 0. Also used after each
// stage or commission change, to show again what was stored.
void VendaFicha::abrir(qint64 idVenda)
{
    if (idVenda > 0) {
        m_venda = Vendas::carregar(idVenda);
        editando = m_venda.id <= 0; // a venda que sumiu volta como nova
    } else {
        m_venda = Vendas::Venda();
        editando = true;
    }
    // Whatever was decided above, a user without permission to change sales gets the form locked.
    editando = editando && Usuarios::podeAlterar(QStringLiteral("vendas"));
    mostrar();
    valoresMostrados = valores();
    travar(!editando);
    atualizarBotoes();
}

QString VendaFicha::titulo() const
{
    return m_venda.id < 1 ? QStringLiteral("Nova venda") : Vendas::titulo(m_venda.id);
}

// The field counts in whole cents and the record in reais: 35000050 cents become 350000.50.
double VendaFicha::valorNaTela() const { return double(cValor->centavos()) / 100.0; }

// Joins all that the user can change into one text, so that comparing two texts tells whether the
// form changed. Property, buyer and broker come from m_venda because the screen has only labels
// for them. A new editable field has to be added here, or its changes would go unnoticed.
QString VendaFicha::valores() const
{
    // Two fixed decimals keep equal amounts equal as text: 6 and 6.0 both become "6.00".
    const auto dois = [](double v) { return QString::number(v, 'f', 2); };
    return QStringList({QString::number(m_venda.id_imovel), QString::number(m_venda.id_comprador), dois(valorNaTela()),
                        cbForma->currentData().toString(), dois(double(cSinal->centavos()) / 100.0),
                        dois(spComissao->value()), cbPagaPor->currentData().toString(), QString::number(m_venda.id_corretor),
                        dois(spCorretor->value()), edObservacoes->toPlainText().trimmed()})
        .join(QLatin1Char('|'));
}

// A locked form never counts as changed; this is what lets cancelarEdicao close without a
// question.
bool VendaFicha::fichaMudou() const { return editando && valores() != valoresMostrados; }

// Copies m_venda to the widgets and rereads the notes. It does not change editando, the lock, the
// snapshot or most buttons; the caller takes care of those.
void VendaFicha::mostrar()
{
    {
        // While the fields are being filled, their signals would run atualizarBotoes against a
        // half-filled form. The blockers last until the end of the inner braces and then restore
        // the signals.
        const QSignalBlocker b1(cValor), b2(cSinal), b3(spComissao), b4(spCorretor), b5(cbForma), b6(cbPagaPor),
            b7(edObservacoes);
        const bool gravada = m_venda.id >= 1;
        lbTitulo->setText(gravada ? Vendas::titulo(m_venda.id)
                                  : QStringLiteral("Nova venda: escolha o comprador e confira o valor"));
        // Without a property there is no one to look up as owner, so the sellers are cleared too;
        // otherwise the names of the previous sale would remain.
        if (m_venda.id_imovel < 1) {
            lbImovel->setText(QStringLiteral("(escolha o imóvel)"));
            lbVendedores->clear();
        } else {
            lbImovel->setText(Imoveis::descricao(int(m_venda.id_imovel)));
            const QString donos = Imoveis::proprietarios(int(m_venda.id_imovel));
            lbVendedores->setText(donos.isEmpty()
                                      ? QStringLiteral("(o imóvel não tem proprietário cadastrado: cadastre em Imóveis)")
                                      : donos);
        }
        lbComprador->setText(m_venda.id_comprador < 1 ? QStringLiteral("(a definir)")
                                                      : EscolherPessoa::nomeComDocumento(int(m_venda.id_comprador)));
        // A negative value is shown as zero; the others are converted from reais to cents for the
        // field.
        const auto centavos = [](double v) { return v < 0 ? qint64(0) : Dinheiro::centavos(v); };
        cValor->definirCentavos(centavos(m_venda.valor));
        cSinal->definirCentavos(centavos(m_venda.sinal_valor));
        // findData gives -1 for a code the list does not have; the first form of payment is then
        // shown instead of an empty combo.
        const int forma = cbForma->findData(m_venda.forma_pagamento);
        cbForma->setCurrentIndex(forma < 0 ? 0 : forma);
        spComissao->setValue(m_venda.comissao_pct);
        cbPagaPor->setCurrentIndex(m_venda.comissao_paga_por == QLatin1String("comprador") ? 1 : 0);
        spCorretor->setValue(m_venda.corretor_pct);
        edObservacoes->setPlainText(m_venda.observacoes);
        // Called by hand because the blocked signals will not do it.
        mostrarComissao();

        QString etapa;
        if (!gravada) {
            etapa = QStringLiteral("Começa como proposta.");
        } else {
            etapa = QStringLiteral("Agora: <b>") + Vendas::nomeDaEtapa(m_venda.etapa).toHtmlEscaped() + QStringLiteral("</b>");
            QStringList datadas;
            // Walks the stages in the order Vendas gives and lists only those with a date, so the
            // line reads as the history of the sale.
            for (const auto &e : Vendas::etapas()) {
                const QDate d = m_venda.dataDaEtapa(e.first);
                if (d.isValid())
                    datadas << QStringLiteral("%1 %2").arg(e.second, dataBr(d));
            }
            if (!datadas.isEmpty())
                etapa += QStringLiteral("<br><span style='color:palette(mid)'>") + datadas.join(QStringLiteral(" · "))
                         + QStringLiteral("</span>");
            if (m_venda.comissaoRecebidaEm().isValid())
                etapa += QStringLiteral("<br>✅ Comissão recebida em ") + dataBr(m_venda.comissaoRecebidaEm())
                         + QLatin1Char('.');
        }
        lbEtapa->setText(etapa);

        // With no next stage the text is empty and the button goes back to its generic label;
        // atualizarBotoes is what disables it.
        const QString proxima = Vendas::proximaEtapa(m_venda.etapa);
        btAvancar->setText(proxima.isEmpty() ? QStringLiteral("Avançar...")
                                             : QStringLiteral("Avançar para: ") + Vendas::nomeDaEtapa(proxima)
                                                   + QStringLiteral("..."));
        // The label changes with the stage, so the width is adjusted each time.
        ajustarLarguraDoBotao(btAvancar);

        listaAndamento->clear();
        // A sale not stored yet has no id to look notes up by, so the list is left empty without a
        // query.
        const QList<Vendas::Andamento> notas = gravada ? Vendas::andamento(m_venda.id) : QList<Vendas::Andamento>();
        for (const Vendas::Andamento &a : notas) {
            // Turns the stored timestamp into the Brazilian format, without seconds. A text that
            // does not fit the expected pattern gives an empty date, and the note itself is still
            // shown.
            QString linha = QDateTime::fromString(a.em, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            if (!a.login.isEmpty())
                linha += QStringLiteral(" · ") + a.login;
            listaAndamento->addItem(linha + QLatin1Char('\n') + a.texto);
        }
        if (notas.isEmpty())
            listaAndamento->addItem(QStringLiteral("(nenhuma anotação)"));
    }
}

// Calculates from what is on the screen, not from the stored record, so the amount follows the
// typing. It also writes the broker's name, and for that reason runs whenever the broker changes.
void VendaFicha::mostrarComissao()
{
    const double comissao = Vendas::comissao(valorNaTela(), spComissao->value());
    QString texto = QStringLiteral("= ") + dinheiro(comissao);
    if (m_venda.id_corretor > 0) {
        const double parte = Vendas::parteDoCorretor(comissao, spCorretor->value());
        // The limit lies below one cent: a share of 0.01 is shown, while zero or a leftover
        // fraction from the calculation is left out.
        if (parte > 0.004)
            texto += QStringLiteral(" (corretor: ") + dinheiro(parte) + QLatin1Char(')');
    }
    lbValorComissao->setText(texto);
    lbCorretor->setText(m_venda.id_corretor <= 0 ? QStringLiteral("(nenhum)")
                                                 : EscolherPessoa::nomeComDocumento(int(m_venda.id_corretor)));
}

// Enables or disables the input fields. It does not touch editando, so the two must be changed
// together.
void VendaFicha::travar(bool travada)
{
    // The list type is written out because the widgets have different classes and a plain braced
    // list would have no common type.
    for (QWidget *w : std::initializer_list<QWidget *>{btComprador, cValor, cbForma, cSinal, spComissao, cbPagaPor,
                                                       btCorretor, btSemCorretor, spCorretor})
        w->setEnabled(!travada);
    // Read-only instead of disabled, so long notes can still be scrolled and copied in a locked
    // form.
    edObservacoes->setReadOnly(travada);
}

// Derives the state of the buttons from m_venda, editando and the fields. It must run after any
// change to one of them that does not come through a connected signal.
void VendaFicha::atualizarBotoes()
{
    const bool gravada = m_venda.id > 0;
    // Stage, commission, document and note buttons require a stored sale at rest, so they never
    // act on a record with pending edits.
    const bool parada = gravada && !editando;
    btAlterar->setVisible(!editando);
    // An unsaved sale opened by someone who can only view shows Alterar, but disabled: there is no
    // stored record to change.
    btAlterar->setEnabled(gravada);
    btCancelar->setVisible(editando);
    // A new sale can be saved as soon as it has a property and a value, even untouched; a stored
    // one also needs some difference from the snapshot. Typing 10 over 10 leaves Salvar disabled.
    btSalvar->setEnabled(editando && m_venda.id_imovel > 0 && cValor->centavos() > 0
                         && !(gravada && valores() == valoresMostrados));
    btAvancar->setEnabled(parada && !Vendas::proximaEtapa(m_venda.etapa).isEmpty());
    btDesistencia->setEnabled(parada && Vendas::aberta(m_venda.etapa));
    btComissao->setEnabled(parada && m_venda.etapa != QLatin1String("desistencia"));
    // The same button records and undoes: its text follows whether there is a receipt date, the
    // same test comissaoRecebida makes when clicked.
    btComissao->setText(m_venda.comissaoRecebidaEm().isValid() ? QStringLiteral("Desfazer a comissão recebida")
                                                               : QStringLiteral("Comissão recebida..."));
    ajustarLarguraDoBotao(btComissao);
    btDocumento->setEnabled(parada);
    btAnotar->setEnabled(parada);
}

// Unlocks the form after checking permission, and takes the snapshot again so that changes count
// from this moment.
void VendaFicha::comecarEdicao()
{
    if (!podeAlterarVendas(this))
        return;
    editando = true;
    valoresMostrados = valores();
    travar(false);
    atualizarBotoes();
}

// Abandons the edit. A stored sale is read again, which also discards a buyer or broker picked but
// not saved; a new one has nothing to go back to, so its dialog closes.
void VendaFicha::cancelarEdicao()
{
    editando = false;
    if (m_venda.id > 0) {
        abrir(m_venda.id);
        return;
    }
    // Nada mais em edição: o diálogo fecha sem perguntar
    if (auto *dialogo = qobject_cast<QDialog *>(window()))
        dialogo->reject();
}

// Validates, stores and reopens the sale. Returns true only if it was stored; podeSair depends on
// that to know whether the form may close.
bool VendaFicha::salvar()
{
    if (m_venda.id_imovel < 1 || cValor->centavos() <= 0) {
        TextoPuro::informar(this, QStringLiteral("Venda"), QStringLiteral("Escolha o imóvel e digite o valor da venda."));
        return false;
    }
    if (!podeAlterarVendas(this))
        return false;
    // Works on a copy, so a failed save leaves m_venda as it was and the typed values on screen
    // for another try. Property, buyer and broker are already in m_venda and come along with the
    // copy.
    Vendas::Venda copia = m_venda;
    copia.valor = valorNaTela();
    copia.forma_pagamento = cbForma->currentData().toString();
    copia.sinal_valor = double(cSinal->centavos()) / 100.0;
    copia.comissao_pct = spComissao->value();
    copia.comissao_paga_por = cbPagaPor->currentData().toString();
    copia.corretor_pct = spCorretor->value();
    copia.observacoes = edObservacoes->toPlainText().trimmed();
    // Has to be decided before saving, because afterwards the copy is used as a stored sale, with
    // its id.
    const bool nova = copia.id <= 0;
    QString erro;
    if (!Vendas::salvar(copia, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Venda"), QStringLiteral("Não foi possível gravar:\n") + erro);
        return false;
    }
    m_venda = copia;
    // The first note is written only for a new sale. If it fails the user is warned, but the
    // method goes on, since the sale itself is already stored.
    if (nova && !Vendas::anotar(m_venda.id, QStringLiteral("Venda registrada (proposta)."), &erro))
        TextoPuro::avisar(this, QStringLiteral("Venda"),
                          QStringLiteral("A venda foi gravada, mas o andamento não registrou o começo dela:\n") + erro);
    editando = false;
    // Rereads the stored record and leaves the form locked, with a fresh snapshot.
    abrir(m_venda.id);
    // Only when the form sits inside another window is that window's title changed; a new sale now
    // has a title of its own.
    if (window() != this)
        window()->setWindowTitle(Vendas::titulo(m_venda.id));
    emit mudou();
    return true;
}

// Moves the sale to the next stage on a date the user gives. Leaves without changing anything if
// there is no next stage, the buyer is missing or the date is cancelled.
void VendaFicha::avancar()
{
    if (!podeAlterarVendas(this))
        return;
    const QString proxima = Vendas::proximaEtapa(m_venda.etapa);
    if (proxima.isEmpty() || m_venda.id <= 0)
        return;
    const QString rotulo = Vendas::nomeDaEtapa(proxima);
    // The stage name is escaped because the question carries markup.
    QString pergunta = QStringLiteral("Passar a venda para <b>") + rotulo.toHtmlEscaped() + QStringLiteral("</b>.");
    if (proxima == QLatin1String("concluida") && !m_venda.comissaoRecebidaEm().isValid())
        pergunta += QStringLiteral(" Depois, registre quando a comissão foi recebida (\"Comissão recebida...\").");
    // From the stage after the proposal on, a buyer is required; the check comes before the date
    // question, so nobody fills in a date for nothing.
    if (proxima != QLatin1String("proposta") && m_venda.id_comprador <= 0) {
        TextoPuro::informar(this, QStringLiteral("Venda"),
                                 QStringLiteral("Escolha antes o comprador (Alterar → Escolher comprador)."));
        return;
    }
    const QDate data = perguntarData(this, rotulo, pergunta);
    if (!data.isValid())
        return;
    QString erro;
    if (!Vendas::mudarEtapa(m_venda.id, proxima, data, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Venda"), erro);
        return;
    }
    abrir(m_venda.id);
    emit mudou();
}

// Ends the sale as a withdrawal dated today, without asking for the date, and then stores the
// reason as a note.
void VendaFicha::desistencia()
{
    if (!podeAlterarVendas(this) || m_venda.id <= 0)
        return;
    bool ok = false;
    const QString motivo = QInputDialog::getMultiLineText(
        this, QStringLiteral("Registrar desistência"),
        QStringLiteral("A venda não vai acontecer. O motivo (fica no andamento):"), QString(), &ok);
    // Only Cancel stops it; OK with an empty reason still records the withdrawal, just without a
    // note.
    if (!ok)
        return;
    QString erro;
    if (!Vendas::mudarEtapa(m_venda.id, QStringLiteral("desistencia"), QDate::currentDate(), &erro)) {
        TextoPuro::erro(this, QStringLiteral("Venda"), erro);
        return;
    }
    // The stage has already changed at this point, so a failed note only warns, and the message
    // repeats the typed reason so that it is not lost.
    if (!motivo.trimmed().isEmpty() && !Vendas::anotar(m_venda.id, QStringLiteral("Motivo da desistência: ") + motivo.trimmed(), &erro))
        TextoPuro::avisar(this, QStringLiteral("Venda"),
                          QStringLiteral("A desistência foi registrada, mas o motivo não ficou no andamento:\n") + erro
                              + QStringLiteral("\n\nO motivo escrito: ") + motivo.trimmed());
    abrir(m_venda.id);
    emit mudou();
}

// Records the receipt of the commission, or undoes it if there already is one. The stored date
// decides which of the two happens.
void VendaFicha::comissaoRecebida()
{
    if (!podeAlterarVendas(this) || m_venda.id <= 0)
        return;
    // Starts out invalid and stays so when undoing: the same call below then receives an empty
    // date in place of the receipt date.
    QDate data;
    if (!m_venda.comissaoRecebidaEm().isValid()) {
        data = perguntarData(this, QStringLiteral("Comissão recebida"),
                             QStringLiteral("A comissão de %1 foi recebida em que dia? Ela entra na nota fiscal da "
                                            "imobiliária (Nota fiscal → Imobiliária: intermediação) daquele mês.")
                                 .arg(dinheiro(Vendas::comissao(m_venda.valor, m_venda.comissao_pct))));
        // Here the calculation uses the stored sale, not the screen; the button works only outside
        // editing, when both agree.
        if (!data.isValid())
            return;
    } else if (TextoPuro::perguntar(this, QStringLiteral("Comissão recebida"),
                                     QStringLiteral("Desfazer o recebimento da comissão?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes) {
        return;
    }
    QString erro;
    if (!Vendas::registrarComissaoRecebida(m_venda.id, data, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Venda"), erro);
        return;
    }
    abrir(m_venda.id);
    emit mudou();
}

// Adds a free note to the sale; blank text is treated like Cancel.
void VendaFicha::anotar()
{
    if (!podeAlterarVendas(this) || m_venda.id <= 0)
        return;
    bool ok = false;
    const QString texto =
        QInputDialog::getMultiLineText(this, QStringLiteral("Anotar no andamento"),
                                       QStringLiteral("O que aconteceu (fica com a data e o seu usuário):"), QString(), &ok);
    if (!ok || texto.trimmed().isEmpty())
        return;
    QString erro;
    if (!Vendas::anotar(m_venda.id, texto, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Venda"), erro);
        return;
    }
    // A note does not change the sale record, so mostrar is enough: it rereads the notes and
    // leaves lock and snapshot alone.
    mostrar();
    emit mudou();
}

// Needs a stored sale, since the document is tied to its id.
void VendaFicha::emitirDocumento()
{
    if (m_venda.id <= 0)
        return;
    DocumentosTarvelo::emitir(this, QStringLiteral("venda"), int(m_venda.id), Vendas::titulo(m_venda.id),
                              QStringLiteral("vendas"));
}

// The choice goes only into m_venda; it is stored by salvar, and cancelarEdicao discards it by
// reading the sale again. Closing the chooser without a person keeps the current buyer.
void VendaFicha::escolherComprador()
{
    const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o comprador"), 0, QString());
    if (id <= 0)
        return;
    m_venda.id_comprador = id;
    lbComprador->setText(EscolherPessoa::nomeComDocumento(id));
    atualizarBotoes();
}

void VendaFicha::escolherCorretor()
{
    const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o corretor"), 0, QStringLiteral("corretor"));
    if (id <= 0)
        return;
    m_venda.id_corretor = id;
    // Writes the broker's name and adds the share to the commission text, so no label is set here
    // directly.
    mostrarComissao();
    atualizarBotoes();
}

// Removes the broker and zeroes the share, so no percentage remains without an owner. As with the
// choice, it is stored only by salvar.
void VendaFicha::semCorretor()
{
    // Cleared before the percentage: changing the field fires mostrarComissao, which must already
    // find no broker.
    m_venda.id_corretor = 0;
    spCorretor->setValue(0); // avisa: a comissão e os botões se refazem por ele também
    // Still needed after setValue: if the percentage was already 0, the field sends no signal and
    // the old name would stay on screen.
    mostrarComissao();
    atualizarBotoes();
}

// Answers whether the form may be closed, asking first if there are unsaved changes.
bool VendaFicha::podeSair()
{
    if (!fichaMudou())
        return true;
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Venda"),
                      QStringLiteral("A ficha tem mudanças que não foram salvas."), QMessageBox::NoButton, this);
    TextoPuro::prepararCaixa(&caixa);
    QPushButton *btSim = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *btDescartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.exec();
    // A save that fails or is refused returns false, so the form stays open with what was typed.
    if (caixa.clickedButton() == btSim)
        return salvar();
    // Only an explicit discard lets the form go; Cancelar or closing the box keeps it open.
    return caixa.clickedButton() == btDescartar;
}

/*
 * Builds the screen that lists a month's service notes for one issuer and lets the user issue,
 * view and cancel them. The issuer combo holds one integer whose range tells condominium, agency
 * or owner, and the helper methods and the Nfse calls take their case from it. A change of issuer
 * or month runs carregar, which replaces the table, sums it up and ends in atualizarBotoes.
 * Issuing and cancelling both check the user's level, ask for confirmation, then get the
 * certificate from certificado, which keeps it for later calls. While m_emissor is set, leaving
 * and other operations are held back.
 */
#include "nfse/NfseView.h"
#include "nfse/NotasEmitidas.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "nfse/DanfseDialog.h"
#include "nfse/Emissor.h"
#include "nfse/Nfse.h"
#include "nfse/NfseTabelaModelo.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Nota fiscal");
// The module key for the permission checks: the constructor hides buttons by its level and
// deixarOperar tests it again at the moment of the action.
const QString kModulo = QStringLiteral("nfse");

constexpr int Marca = NfseTabelaModelo::Marca;
constexpr int Unidade = NfseTabelaModelo::Unidade;
constexpr int QuemPaga = NfseTabelaModelo::QuemPaga;
constexpr int Documento = NfseTabelaModelo::Documento;
constexpr int Valor = NfseTabelaModelo::Valor;
constexpr int Situacao = NfseTabelaModelo::Situacao;
constexpr int Cobrancas = NfseTabelaModelo::Cobrancas;

// Os textos da tela em português, qualquer que seja o idioma padrão do processo
const QLocale &ptBr()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// O mês por extenso como nos Lançamentos do mês ("março de 2026"); os lançamentos ficam acima desta pasta
QString mesPorExtenso(const QDate &inicio) { return ptBr().toString(inicio, QStringLiteral("MMMM 'de' yyyy")); }

QString dinheiro(double valor) { return NfseTabelaModelo::dinheiro(valor); }


QPushButton *botao(const QString &texto, const QString &dica, QWidget *pai)
{
    auto *b = new QPushButton(texto, pai);
    b->setToolTip(dica);
    return b;
}

// As legendas das colunas 1 a 6 por tipo de emissor
QStringList legendas(bool aluguel, bool imobiliaria)
{
    if (aluguel)
        return {QStringLiteral("Imóveis"), QStringLiteral("Inquilino"), QStringLiteral("CPF/CNPJ"),
                QStringLiteral("Aluguel por imóvel"), QStringLiteral("Valor"), QStringLiteral("Situação")};
    if (imobiliaria)
        return {QStringLiteral("Imóveis"), QStringLiteral("Proprietário"), QStringLiteral("CPF/CNPJ"),
                QStringLiteral("Taxa por imóvel"), QStringLiteral("Valor"), QStringLiteral("Situação")};
    return {QStringLiteral("Unidade"), QStringLiteral("Quem paga"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Cobranças"),
            QStringLiteral("Valor"), QStringLiteral("Situação")};
}

// As dicas das células trazem dados (o nome de quem paga, a descrição de uma cobrança, a resposta da Sefin):
// aparecem como texto, nunca como formatação
class DicaEmTextoPuro : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *evento, QAbstractItemView *vista, const QStyleOptionViewItem &opcao,
                   const QModelIndex &indice) override
    {
        // Other help events, and tips outside a cell, keep the standard Qt behaviour; from here on
        // vista and indice can be used without further checks.
        if (evento->type() != QEvent::ToolTip || !vista || !indice.isValid())
            return QStyledItemDelegate::helpEvent(evento, vista, opcao, indice);
        const QString texto = indice.data(Qt::ToolTipRole).toString();
        // Without the explicit hide, the tip of the previous cell could stay on screen over a cell
        // that has none.
        if (texto.isEmpty()) {
            QToolTip::hideText();
            evento->ignore();
            return false;
        }
        // Passing the cell rectangle makes Qt drop the tip once the mouse leaves that cell, so it
        // does not linger over a neighbour.
        QToolTip::showText(evento->globalPos(), TextoPuro::dica(texto), vista->viewport(), vista->visualRect(indice));
        return true;
    }
};

// A coluna da situação tem poucos textos ("A emitir", "✅ Emitida"...), e medir um texto com o símbolo de outra
// fonte custa: cada texto é medido uma vez por largura e fonte, e a medida vale para as outras linhas
class MedidaPorTexto : public DicaEmTextoPuro
{
public:
    using DicaEmTextoPuro::DicaEmTextoPuro;

    QSize sizeHint(const QStyleOptionViewItem &opcao, const QModelIndex &indice) const override
    {
        // The key holds what the measure is taken to depend on: the text, the font, the rectangle
        // and the option features such as wrapping. If the height ever came to depend on another
        // role of the index, that role would have to join the key, or rows with equal text would
        // share a wrong size.
        const QString chave = indice.data(Qt::DisplayRole).toString() + QChar(u'\n') + opcao.font.key()
                              + QStringLiteral("\n%1x%2 %3").arg(opcao.rect.width()).arg(opcao.rect.height()).arg(int(opcao.features));
        if (const auto achada = m_medidas.constFind(chave); achada != m_medidas.cend())
            return *achada;
        const QSize medida = QStyledItemDelegate::sizeHint(opcao, indice);
        // Each new column width makes new keys, so dragging a header edge would grow the table
        // without end. At 64 entries everything is dropped and the few texts in use are measured
        // again.
        if (m_medidas.size() >= 64)
            m_medidas.clear();
        m_medidas.insert(chave, medida);
        return medida;
    }

private:
    // Mutable because sizeHint is const in Qt and still has to store what it measured.
    mutable QHash<QString, QSize> m_medidas;
};

} // namespace

// The order matters here: the widgets and the model come first, then the month is chosen, then the
// signals are connected, and only then is the issuer list filled. This way the screen loads once,
// at the end, instead of once for each combo change during setup.
NfseView::NfseView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->addWidget(criarTituloTela(kTitulo, this));

    auto *intro = new QLabel(
        QStringLiteral("A <b>NFS-e das cotas do condomínio</b> (obrigatória a partir de 1º/12/2026): uma nota por "
                       "unidade, com as cobranças do mês. E a <b>nota da imobiliária</b> pela taxa de administração: "
                       "uma por proprietário, dos repasses feitos no mês. A nota sai <b>deste computador</b>, assinada "
                       "com o certificado A1 de quem emite; a senha do certificado é pedida na hora e não fica gravada."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    lay->addWidget(intro);

    auto *escolha = new QHBoxLayout;
    escolha->addWidget(new QLabel(QStringLiteral("Notas de:"), this));
    m_grupo = new QComboBox(this);
    m_grupo->setObjectName(QStringLiteral("comboEmissor"));
    m_grupo->setMinimumWidth(280);
    m_grupo->setToolTip(QStringLiteral("O condomínio (as cotas) ou a imobiliária (a taxa de administração)"));
    escolha->addWidget(m_grupo);
    escolha->addSpacing(12);
    escolha->addWidget(new QLabel(QStringLiteral("Mês:"), this));
    m_mes = new QComboBox(this);
    m_mes->setObjectName(QStringLiteral("comboMes"));
    m_mes->setToolTip(QStringLiteral("A competência: o mês das cobranças (Lançamentos do mês)"));
    escolha->addWidget(m_mes);
    escolha->addStretch();
    m_configurar = botao(QStringLiteral("Configurar a nota..."),
                         QStringLiteral("Certificado do condomínio, ambiente (teste ou produção), município, série e número"),
                         this);
    escolha->addWidget(m_configurar);
    lay->addLayout(escolha);

    m_ambiente = new QLabel(this);
    m_ambiente->setObjectName(QStringLiteral("rotuloAmbiente"));
    m_notaDoTipo = new QLabel(this);
    m_notaDoTipo->setObjectName(QStringLiteral("rotuloTipo"));
    for (QLabel *l : {m_ambiente, m_notaDoTipo}) {
        l->setTextFormat(Qt::RichText);
        l->setWordWrap(true);
        lay->addWidget(l);
    }
    m_notaDoTipo->hide();

    // A marca de cada linha é a célula que se marca (um widget por linha pesaria nos milhares de proprietários)
    m_modelo = new NfseTabelaModelo(this);
    m_modelo->carregar(legendas(false, false), {});
    m_tabela = new QTableView(this);
    m_tabela->setObjectName(QStringLiteral("tabelaNotas"));
    // The model is attached before the resize modes are set, because a header section must exist
    // before it can be given a mode of its own.
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    // A largura pelo conteúdo olha as primeiras linhas (e as visíveis), não os milhares de uma imobiliária grande
    m_tabela->verticalHeader()->setResizeContentsPrecision(200);
    m_tabela->setWordWrap(true);
    m_tabela->horizontalHeader()->setSectionResizeMode(Marca, QHeaderView::ResizeToContents);
    m_tabela->horizontalHeader()->setSectionResizeMode(Cobrancas, QHeaderView::Stretch);
    m_tabela->setItemDelegate(new DicaEmTextoPuro(m_tabela));
    // A column delegate takes precedence over the general one, so the status column uses the
    // cached measure and still shows plain text tips, which it inherits.
    m_tabela->setItemDelegateForColumn(Situacao, new MedidaPorTexto(m_tabela));
    ajustarColunasAoConteudo(m_tabela);
    lay->addWidget(m_tabela, 1);
    // A altura de cada linha segue o seu texto, medida quando a linha aparece (depois da carga, ao rolar,
    // ao mudar a largura de uma coluna ou o tamanho da tela)
    m_ajusteDasAlturas = new QTimer(this);
    // Single shot with zero interval: a burst of scroll or resize signals restarts the same timer
    // and ends in one pass, run when control is back in the event loop and not in the middle of
    // the table's own layout.
    m_ajusteDasAlturas->setSingleShot(true);
    m_ajusteDasAlturas->setInterval(0);
    connect(m_ajusteDasAlturas, &QTimer::timeout, this, &NfseView::ajustarAlturasVisiveis);
    connect(m_tabela->verticalScrollBar(), &QScrollBar::valueChanged, m_ajusteDasAlturas, qOverload<>(&QTimer::start));
    // Changing row heights changes the scroll range and so starts the timer again. This does not
    // go on for ever, because the next pass finds the visible rows already flagged and changes
    // nothing.
    connect(m_tabela->verticalScrollBar(), &QScrollBar::rangeChanged, m_ajusteDasAlturas, qOverload<>(&QTimer::start));
    connect(m_tabela->horizontalHeader(), &QHeaderView::sectionResized, this, [this]() {
        // A new column width can wrap the text differently, so every height counts as unmeasured;
        // the visible rows are redone now and the others when they scroll into view.
        m_alturasFeitas.assign(m_alturasFeitas.size(), false);
        m_ajusteDasAlturas->start();
    });

    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("rotuloResumo"));
    m_resumo->setTextFormat(Qt::RichText);
    m_resumo->setWordWrap(true);
    lay->addWidget(m_resumo);

    auto *botoes = new QHBoxLayout;
    m_marcarTodas = botao(QStringLiteral("Marcar todas"), QStringLiteral("Marca as unidades que ainda não têm nota emitida"), this);
    m_testar = botao(QStringLiteral("Testar o certificado"),
                     QStringLiteral("Abre o certificado e confere se a Sefin Nacional o aceita (não emite nada)"), this);
    m_ver = botao(QStringLiteral("Ver a nota"), QStringLiteral("Mostra a nota (o PDF, DANFSe) para abrir, imprimir ou salvar"), this);
    m_cancelar = botao(QStringLiteral("Cancelar a nota..."),
                       QStringLiteral("Pede à Sefin o cancelamento da nota emitida desta unidade"), this);
    m_emitir = botao(QStringLiteral("Emitir as marcadas..."),
                     QStringLiteral("Mostra um resumo para conferir e, depois, emite uma nota por unidade marcada"), this);
    botoes->addWidget(m_marcarTodas);
    botoes->addWidget(m_testar);
    botoes->addStretch();
    botoes->addWidget(m_ver);
    botoes->addWidget(m_cancelar);
    botoes->addWidget(m_emitir);
    lay->addLayout(botoes);

    // Quem só vê não configura, não testa nem emite; cancelar pede o nível de excluir
    if (Usuarios::nivel(kModulo) < 2)
        for (QPushButton *b : {m_configurar, m_testar, m_emitir, m_marcarTodas})
            b->hide();
    if (Usuarios::nivel(kModulo) < 3)
        m_cancelar->hide();

    const QDate hoje = QDate::currentDate();
    for (int d = -3; d <= 1; ++d) {
        // Starting from day 1 keeps addMonths exact: from the 31st it would have to clamp to
        // shorter months. With today in March 2026 the items run from December 2025 to April 2026,
        // each storing its month as "2026-03".
        const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(d);
        m_mes->addItem(mesPorExtenso(inicio), inicio.toString(QStringLiteral("yyyy-MM")));
    }
    // Index 3 is the step d = 0, the current month. It is tied to the loop starting at -3, so a
    // change to that range must move this index too. It is set before the connection below, so it
    // triggers no load.
    m_mes->setCurrentIndex(3);

    connect(m_grupo, &QComboBox::currentIndexChanged, this, &NfseView::carregar);
    connect(m_mes, &QComboBox::currentIndexChanged, this, &NfseView::carregar);
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &NfseView::atualizarBotoes);
    connect(m_tabela->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &NfseView::atualizarBotoes);
    connect(m_tabela, &QTableView::doubleClicked, this, &NfseView::verNaSefin);
    // Ticking a cell reaches the buttons through this signal. A change can cover a range of
    // columns, so the test is whether the range contains Marca: a change to the status column
    // alone does not recompute the buttons.
    connect(m_modelo, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &de, const QModelIndex &ate) {
        if (de.column() <= Marca && ate.column() >= Marca)
            atualizarBotoes();
    });
    connect(m_configurar, &QPushButton::clicked, this, &NfseView::configurar);
    connect(m_testar, &QPushButton::clicked, this, &NfseView::testarCertificado);
    connect(m_emitir, &QPushButton::clicked, this, &NfseView::emitir);
    connect(m_ver, &QPushButton::clicked, this, &NfseView::verNaSefin);
    connect(m_cancelar, &QPushButton::clicked, this, &NfseView::cancelar);
    connect(m_marcarTodas, &QPushButton::clicked, this, &NfseView::marcarTodas);

    carregarCondominios();
    TecladoDaTela::preparar(this);
}

NfseView::~NfseView()
{
    // A chave privada não fica na memória depois da tela
    largarCertificado();
}

// Fills the issuer combo and loads the first item. Condominiums keep their positive id, 0 is the
// administration fee, -1 the intermediation fee, and an owner is stored as -id - 10.
void NfseView::carregarCondominios()
{
    {
        // Clearing and adding items would emit currentIndexChanged and run carregar on a
        // half-built list. The inner block ends the blocking before the single explicit load.
        const QSignalBlocker bloqueio(m_grupo);
        m_grupo->clear();
        for (const auto &[id, nome] : Nfse::condominiosAtivos())
            m_grupo->addItem(nome, id);
        m_grupo->addItem(QStringLiteral("Imobiliária: taxa de administração"), 0);
        m_grupo->addItem(QStringLiteral("Imobiliária: intermediação"), -1);
        for (const auto &[id, nome] : Nfse::proprietariosPJ())
            m_grupo->addItem(QStringLiteral("Aluguel: ") + nome, -id - 10);
    }
    carregar();
}

// Selects an issuer by its coded id and tells whether it is now selected. An id not in the combo
// gets one reload of the list, for an issuer registered since the last fill; if it is still
// absent, false is returned with the list reloaded.
bool NfseView::escolherCondominio(int grupoEmissor)
{
    int i = m_grupo->findData(grupoEmissor);
    if (i < 0) {
        carregarCondominios();
        i = m_grupo->findData(grupoEmissor);
        if (i < 0)
            return false;
    }
    // If the index really changes, carregar runs inside this call, so the table already shows the
    // issuer when the method returns. The check afterwards reads the combo again instead of
    // assuming the choice held.
    m_grupo->setCurrentIndex(i);
    return m_grupo->currentIndex() >= 0 && m_grupo->currentData().toInt() == grupoEmissor;
}

// With nothing selected this gives 0, the same value as the administration fee, so a caller for
// whom the two differ must also look at currentIndex, as the next two methods do.
int NfseView::idGrupo() const { return m_grupo->currentIndex() >= 0 ? m_grupo->currentData().toInt() : 0; }

// True for both agency fees and also for owners, whose codes are below -10. Code that treats the
// three cases apart has to ask aluguel first, as deQuem does.
bool NfseView::imobiliaria() const { return m_grupo->currentIndex() >= 0 && idGrupo() <= 0; }

bool NfseView::aluguel() const { return m_grupo->currentIndex() >= 0 && idGrupo() < -10; }

QString NfseView::deQuem() const
{
    if (aluguel())
        return QStringLiteral("do proprietário");
    if (imobiliaria())
        return QStringLiteral("da imobiliária");
    return QStringLiteral("do condomínio");
}

// The stored "yyyy-MM" value and not the visible text, which is spelled out for the reader.
QString NfseView::competencia() const { return m_mes->currentData().toString(); }

// Reloads everything that depends on the issuer and month: tooltips, explanation, environment,
// rows, totals and buttons. It runs on combo changes and after an issue or a cancellation, and it
// replaces all the rows, so row numbers taken before the call must not be used after it.
void NfseView::carregar()
{
    const bool escolhido = m_grupo->currentIndex() >= 0;
    const int id = idGrupo();
    const bool ehAluguel = aluguel();
    const bool ehImobiliaria = imobiliaria();
    // A tabela é trocada de uma vez: as legendas do tipo de emissor e as linhas (nenhuma sem emissor)
    const QStringList colunas = legendas(ehAluguel, ehImobiliaria);

    // The same buttons serve all issuers, so both branches have to set all four tooltips; one left
    // out would keep the wording of the issuer chosen before.
    if (ehImobiliaria) {
        m_marcarTodas->setToolTip(QStringLiteral("Marca os proprietários que ainda não têm nota emitida"));
        m_cancelar->setToolTip(QStringLiteral("Pede à Sefin o cancelamento da nota emitida para este proprietário"));
        m_emitir->setToolTip(QStringLiteral("Mostra um resumo para conferir e, depois, emite uma nota por proprietário marcado"));
        m_configurar->setToolTip(QStringLiteral("Certificado da imobiliária, ambiente (teste ou produção), município, regime "
                                                "tributário, ISS, série e número"));
    } else {
        m_marcarTodas->setToolTip(QStringLiteral("Marca as unidades que ainda não têm nota emitida"));
        m_cancelar->setToolTip(QStringLiteral("Pede à Sefin o cancelamento da nota emitida desta unidade"));
        m_emitir->setToolTip(QStringLiteral("Mostra um resumo para conferir e, depois, emite uma nota por unidade marcada"));
        m_configurar->setToolTip(
            QStringLiteral("Certificado do condomínio, ambiente (teste ou produção), município, série e número"));
    }

    if (ehAluguel)
        m_notaDoTipo->setText(QStringLiteral(
            "A nota do <b>aluguel</b> em nome do <b>proprietário pessoa jurídica</b> (código 99.03.01, sem ISS; IBS/CBS "
            "com a redução de 70%), com o <b>certificado A1 dele</b>, para o <b>inquilino</b>: uma por inquilino, com os "
            "aluguéis <b>recebidos</b> no mês, na parte (%) dele no imóvel. Confira com a contabilidade do proprietário "
            "antes da primeira nota de produção."));
    else if (escolhido && id == -1)
        m_notaDoTipo->setText(QStringLiteral(
            "A nota da imobiliária pela <b>taxa de intermediação</b> (código 10.05.01, com ISS), para o "
            "<b>proprietário</b>: aparece aqui depois de o repasse do mês do 1º aluguel ser <b>marcado como feito</b> "
            "(menu Repasses). Usa a mesma configuração e a mesma numeração da nota da taxa de administração."));
    else if (escolhido && id == 0)
        m_notaDoTipo->setText(QStringLiteral(
            "A nota da imobiliária é pela <b>taxa de administração</b> (código 17.12.01, com ISS), para o "
            "<b>proprietário</b>: aparece aqui depois de o repasse do mês ser <b>marcado como feito</b> (menu "
            "Repasses). Confira o regime e o ISS com a contabilidade antes da primeira nota de produção."));
    // For a condominium the label keeps its old text and is just hidden. The flag also covers
    // owners, so the rent explanation is shown as well.
    m_notaDoTipo->setVisible(ehImobiliaria);

    // Without an issuer the method must stop here: idGrupo gives 0 in that case, and going on
    // would load the agency's administration notes.
    if (!escolhido) {
        m_modelo->carregar(colunas, {});
        m_ambiente->clear();
        m_resumo->clear();
        atualizarBotoes();
        return;
    }

    const Nfse::Config config = Nfse::config(id);
    // Only "1" counts as production; any other value, an empty one included, is presented as test.
    m_ambiente->setText(config.ambiente == QLatin1String("1")
                            ? QStringLiteral("Ambiente: <b>Produção</b> (as notas valem de verdade).")
                            : QStringLiteral("<span style='color:#b08900'>Ambiente: <b>TESTE</b> (produção restrita): as "
                                             "notas não valem. Para valer, troque em <b>Configurar a nota</b>.</span>"));

    // Um reset só da tabela inteira: a vista pede os textos das linhas que mostra (a taxa de administração de uma
    // imobiliária grande tem milhares de proprietários)
    // Com as notas emitidas que nenhuma linha mostra mais, no fim: elas seguem à vista e canceláveis
    const QList<Nfse::Linha> doMes = Nfse::linhasDaCompetencia(id, competencia(), config.ambiente);
    // The three queries get the same issuer, month and environment, so rows and issued values
    // belong together. doMes is handed to the last one so that it can tell which notes already
    // have a row.
    m_modelo->carregar(colunas, doMes, Nfse::valoresEmitidos(id, competencia(), config.ambiente),
                       Nfse::notasForaDasLinhas(id, competencia(), config.ambiente, doMes));
    const int todas = m_modelo->rowCount();
    const int linhas = int(doMes.size());
    double total = 0;
    double totalEmitidas = 0;
    int emitidas = 0;
    int faltando = 0;
    for (int r = 0; r < todas; ++r) {
        const Nfse::Linha &l = m_modelo->linha(r);
        const bool emitida = l.situacao == QLatin1String("emitida");
        // Rows that only show a note stay out of the month's total but do count as issued. Three
        // units of 100, 200 and 300 plus one such row with an issued note of 150 give a total of
        // 600, and that note adds 1 and 150 to the issued figures.
        if (!m_modelo->soNota(r))
            total += l.total;
        if (emitida) {
            ++emitidas;
            totalEmitidas += l.valor_nota;
        } else if (!m_modelo->problema(r).isEmpty()) {
            ++faltando;
        }
    }
    for (int c : {Unidade, Documento, Valor, Situacao})
        m_tabela->resizeColumnToContents(c);
    // The flags go by row position, so after a reload the old ones would describe other rows. They
    // are cleared and the visible rows are measured on the next timer run.
    m_alturasFeitas.assign(size_t(todas), false);
    m_ajusteDasAlturas->start();

    // todas is tested too because a month can have no charges left and still show issued notes;
    // the summary then starts from a count of 0 instead of saying that there is nothing.
    if (linhas > 0 || todas > 0) {
        QString quantas;
        if (ehAluguel)
            quantas = Fmt::contagem(linhas, QStringLiteral("inquilino"), QStringLiteral("inquilinos"));
        else if (ehImobiliaria)
            quantas = Fmt::contagem(linhas, QStringLiteral("proprietário"), QStringLiteral("proprietários"));
        else
            quantas = Fmt::contagem(linhas, QStringLiteral("unidade"), QStringLiteral("unidades"));
        const QString falta = faltando > 0 ? QStringLiteral(" <span style='color:#b08900'>%1 com dado faltando (passe o "
                                                            "mouse na situação).</span>")
                                                 .arg(Fmt::inteiro(faltando))
                                           : QString();
        m_resumo->setText(QStringLiteral("%1, total %2. Emitidas: <b>%3</b> (%4).%5")
                              .arg(quantas, dinheiro(total), Fmt::inteiro(emitidas), dinheiro(totalEmitidas), falta));
    } else if (ehAluguel) {
        m_resumo->setText(QStringLiteral("Nenhum aluguel dos imóveis deste proprietário recebido neste mês (Cobranças)."));
    } else if (ehImobiliaria) {
        m_resumo->setText(QStringLiteral(
            "Nenhum repasse com taxa de administração feito neste mês (menu Repasses: marque o repasse como feito)."));
    } else {
        m_resumo->setText(
            QStringLiteral("Nenhuma cobrança de condomínio neste mês. Gere o mês em <b>Lançamentos do mês</b>."));
    }
    // A model reset clears the selection without emitting selectionChanged, so the buttons would
    // keep the state of the old row if they were not recomputed here.
    atualizarBotoes();
}

void NfseView::ajustarAlturasVisiveis()
{
    const int linhas = m_modelo->rowCount();
    if (linhas == 0 || !m_tabela->isVisible())
        return;
    // The timer may fire when the row count no longer matches the flags; resizing them here keeps
    // the indexing below within bounds.
    if (m_alturasFeitas.size() != size_t(linhas))
        m_alturasFeitas.assign(size_t(linhas), false);
    const int altura = m_tabela->viewport()->height();
    // rowAt gives -1 when no row lies at the top, hence the qMax. The position is asked again on
    // each turn because every resized row moves the next ones: in a 300 pixel viewport with rows
    // growing to 60, the loop stops after five, as the sixth starts at 300.
    for (int r = qMax(0, m_tabela->rowAt(0)); r < linhas && m_tabela->rowViewportPosition(r) < altura; ++r) {
        if (m_alturasFeitas[size_t(r)])
            continue;
        m_tabela->resizeRowToContents(r);
        m_alturasFeitas[size_t(r)] = true;
    }
}

void NfseView::marcarTodas()
{
    // Um aviso só para a coluna inteira (e por ele os botões)
    m_modelo->marcarTodas();
    atualizarBotoes();
}

QList<int> NfseView::cotasMarcadas() const { return m_modelo->chavesMarcadas(); }

// Returns the note id of the selected row, or 0 with no valid row. In that case the two output
// strings are left untouched, so callers pass in empty ones and read "empty" as no selection.
int NfseView::notaSelecionada(QString *situacao, QString *chaveAcesso) const
{
    const QModelIndex unidade = m_modelo->index(BuscaNaLista::linhaSelecionada(m_tabela), Unidade);
    if (!unidade.isValid())
        return 0;
    if (situacao)
        *situacao = unidade.data(NfseTabelaModelo::PapelSituacao).toString();
    if (chaveAcesso)
        *chaveAcesso = unidade.data(NfseTabelaModelo::PapelChave).toString();
    return unidade.data(NfseTabelaModelo::PapelNota).toInt();
}

void NfseView::marcarLinha(int chave, const QString &situacao, const QString &mensagem)
{
    // Progress arrives by key and not by row number, so it is looked up in the rows shown now; a
    // key that has no row is ignored.
    const int r = m_modelo->linhaDaChave(chave);
    if (r < 0)
        return;
    m_modelo->marcarSituacao(r, situacao, mensagem);
    m_tabela->scrollTo(m_modelo->index(r, Situacao));
}

// The one place where the buttons' enabled state is worked out from the emitter, the selection and
// the marks. Call it after changing m_emissor, the rows or the marks if no signal does so.
void NfseView::atualizarBotoes()
{
    const bool livre = !m_emissor && m_grupo->currentIndex() >= 0;
    QString situacao;
    QString chave;
    notaSelecionada(&situacao, &chave);
    const bool emitida = situacao == QLatin1String("emitida") && !chave.isEmpty();
    // A cancelled note can still be viewed but not cancelled again, and both need the access key.
    // Viewing does not depend on livre, so it stays possible while other notes are being sent.
    const bool visivel = (situacao == QLatin1String("emitida") || situacao == QLatin1String("cancelada")) && !chave.isEmpty();
    m_configurar->setEnabled(livre);
    m_testar->setEnabled(livre && !m_testando);
    m_marcarTodas->setEnabled(livre && m_modelo->rowCount() > 0);
    m_emitir->setEnabled(livre && !cotasMarcadas().isEmpty());
    m_ver->setEnabled(visivel);
    m_cancelar->setEnabled(livre && emitida);
}

bool NfseView::podeSair()
{
    if (!m_emissor)
        return true;
    // The emitter is a child of this view and would be destroyed together with it in the middle of
    // the sending, so the answer is no until terminouEmissao clears m_emissor.
    TextoPuro::informar(this, kTitulo,
                             QStringLiteral("As notas ainda estão sendo enviadas à Sefin. Espere terminar antes de sair desta tela."));
    return false;
}

bool NfseView::deixarOperar(int nivelMinimo)
{
    QString erro;
    if (Usuarios::exigirNivel(kModulo, nivelMinimo, &erro))
        return true;
    TextoPuro::informar(this, kTitulo, erro);
    return false;
}

// --- Emitir, ver, cancelar e o certificado

void NfseView::emitir()
{
    if (m_emissor || !deixarOperar(2))
        return;
    // Only the computer in charge of the shared tasks goes on; the others get an explanation. The
    // test comes before the questions, so nobody confirms or types a password in vain.
    if (!SyncRede::tarefaDesteComputador()) {
        TextoPuro::informar(this, kTitulo, SyncRede::textoSoResponsavel(QStringLiteral("Emitir a nota fiscal")));
        return;
    }
    // The marked keys are copied before the dialogs open, so the count shown in the confirmation
    // and the list sent at the end are the same.
    const QList<int> chaves = cotasMarcadas();
    if (chaves.isEmpty())
        return;
    const Nfse::Config config = Nfse::config(idGrupo());
    // The IBGE municipality code has seven digits. Checking the length here stops the whole batch
    // at once with a single message.
    if (config.cod_municipio.size() != 7) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("Falta o código IBGE do município em \"Configurar a nota\"."));
        return;
    }
    double total = 0;
    // A linha já emitida vai só pela diferença (a sua nota própria); as que só mostram uma nota não se emitem
    for (int r = 0; r < m_modelo->rowCount(); ++r)
        if (!m_modelo->soNota(r) && chaves.contains(NfseTabelaModelo::chave(m_modelo->linha(r))))
            total += m_modelo->diferenca(r) > 0 ? m_modelo->diferenca(r) : m_modelo->linha(r).total;
    const auto resposta = TextoPuro::perguntar(
        this, QStringLiteral("Conferir antes de emitir"),
        QStringLiteral("Notas de: %1\nMês: %2\nAmbiente: %3\n\n%4, total %5.\n\nEmitir agora?")
            .arg(m_grupo->currentText(), m_mes->currentText(), Nfse::nomeDoAmbiente(config.ambiente),
                 Fmt::contagem(chaves.size(), QStringLiteral("nota"), QStringLiteral("notas")), dinheiro(total)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (resposta != QMessageBox::Yes)
        return;
    const std::shared_ptr<NfseCore::Certificado> cert = certificado();
    if (!cert)
        return;
    m_emissor = new Nfse::Emissor(cert, idGrupo(), competencia(), this);
    connect(m_emissor, &Nfse::Emissor::progresso, this, &NfseView::marcarLinha);
    // Both connections and m_emissor must be in place before emitir is called, or early progress
    // or an early end would reach nobody.
    connect(m_emissor, &Nfse::Emissor::terminou, this, &NfseView::terminouEmissao);
    atualizarBotoes();
    m_emissor->emitir(chaves);
}

void NfseView::terminouEmissao(int emitidas, int comProblema)
{
    if (m_emissor)
        m_emissor->deleteLater();
    // Must come before carregar: atualizarBotoes, at its end, reads m_emissor and would otherwise
    // leave the buttons disabled.
    m_emissor = nullptr;
    carregar();
    if (comProblema > 0)
        TextoPuro::avisar(this, kTitulo,
                             Fmt::contagem(emitidas, QStringLiteral("nota emitida"), QStringLiteral("notas emitidas"))
                                 + QStringLiteral("; ") + QStringLiteral("%1 com problema").arg(Fmt::inteiro(comProblema))
                                 + QStringLiteral(". Passe o mouse na situação de cada linha para ver o motivo."));
    else
        TextoPuro::informar(this, kTitulo,
                                 QStringLiteral("✅ ")
                                     + Fmt::contagem(emitidas, QStringLiteral("nota emitida."), QStringLiteral("notas emitidas.")));
}

void NfseView::verNaSefin()
{
    QString situacao;
    const int nota = notaSelecionada(&situacao);
    // Double-clicks arrive here whatever the state of the button, so the row is checked again: a
    // row without a note, or in another state, does nothing.
    if (nota <= 0 || (situacao != QLatin1String("emitida") && situacao != QLatin1String("cancelada")))
        return;
    DanfseDialog dialogo(nota, this);
    dialogo.exec();
}

// Asks for a reason, gets the certificate and sends the request; the outcome comes back later in
// the callback. Each early return leaves the note as it was.
void NfseView::cancelar()
{
    QString situacao;
    const int nota = notaSelecionada(&situacao);
    if (nota <= 0 || situacao != QLatin1String("emitida"))
        return;
    if (!deixarOperar(3))
        return;
    // A Sefin já cancelou e só falta gravar aqui: não se pede de novo (ela recusaria a nota já cancelada)
    if (Nfse::temCancelamentoPorGravar(nota)) {
        oferecerGravarCancelamento(nota);
        return;
    }
    const int r = BuscaNaLista::linhaSelecionada(m_tabela);
    const auto texto = [this, r](int coluna) { return m_modelo->index(r, coluna).data().toString(); };
    const int id = idGrupo();
    QString quem;
    // The narrowest range first: an owner's code of -15 is also <= 0 and would otherwise be
    // described as a landlord instead of a tenant.
    if (id < -10)
        quem = QStringLiteral("do inquilino ") + texto(QuemPaga);
    else if (id <= 0)
        quem = QStringLiteral("do proprietário ") + texto(QuemPaga);
    else
        quem = QStringLiteral("da unidade ") + texto(Unidade);

    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Cancelar a nota"));
    auto *lay = new QVBoxLayout(&dialogo);
    // The name comes from the data and the label is rich text, so it is escaped; a name with < or
    // & would otherwise be read as markup.
    auto *aviso = new QLabel(QStringLiteral("Cancelar a nota <b>") + quem.toHtmlEscaped() + QStringLiteral("</b> (")
                                 + m_mes->currentText()
                                 + QStringLiteral("). O cancelamento vai para a Sefin e não tem volta."),
                             &dialogo);
    aviso->setTextFormat(Qt::RichText);
    aviso->setWordWrap(true);
    aviso->setMinimumWidth(460);
    lay->addWidget(aviso);
    auto *motivo = new QComboBox(&dialogo);
    motivo->setObjectName(QStringLiteral("comboMotivo"));
    motivo->addItem(QStringLiteral("Erro na emissão"), QStringLiteral("1"));
    motivo->addItem(QStringLiteral("Serviço não prestado"), QStringLiteral("2"));
    motivo->addItem(QStringLiteral("Outros"), QStringLiteral("9"));
    lay->addWidget(motivo);
    auto *explicacao = new QPlainTextEdit(&dialogo);
    explicacao->setObjectName(QStringLiteral("textoMotivo"));
    explicacao->setPlaceholderText(QStringLiteral("Explique o motivo (de 15 a 255 letras)"));
    explicacao->setMaximumHeight(80);
    lay->addWidget(explicacao);
    auto *caixa = new QDialogButtonBox(&dialogo);
    QPushButton *confirmar = caixa->addButton(QStringLiteral("Cancelar a nota"), QDialogButtonBox::AcceptRole);
    caixa->addButton(QStringLiteral("Voltar"), QDialogButtonBox::RejectRole);
    // textChanged fires only once something is typed, so the button has to start disabled by hand.
    // The count uses trimmed text: 14 letters and five trailing spaces are still 14 and do not
    // enable it.
    confirmar->setEnabled(false);
    connect(explicacao, &QPlainTextEdit::textChanged, &dialogo, [explicacao, confirmar]() {
        const qsizetype n = explicacao->toPlainText().trimmed().size();
        confirmar->setEnabled(n >= 15 && n <= 255);
    });
    connect(caixa, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(caixa, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    lay->addWidget(caixa);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    const QString codigo = motivo->currentData().toString();
    const QString porque = explicacao->toPlainText().trimmed();

    const std::shared_ptr<NfseCore::Certificado> cert = certificado();
    if (!cert)
        return;
    m_cancelar->setEnabled(false);
    // The answer can come after the screen is gone. The QPointer turns null then and the callback
    // gives up, where a captured this would dangle; nota is captured by value for the same reason.
    QPointer<NfseView> tela(this);
    Nfse::cancelarNota(nota, cert, codigo, porque, [tela, nota](bool cancelada, const QString &mensagem) {
        if (!tela)
            return;
        // Reloads on success and on failure alike, which also recomputes the cancel button
        // disabled above.
        tela->carregar();
        // Cancelled at Sefin but not yet recorded locally: the message is shown first, then the
        // user is offered to save it right away.
        if (cancelada && Nfse::temCancelamentoPorGravar(nota)) {
            TextoPuro::avisar(tela, QStringLiteral("Cancelamento"), mensagem);
            tela->oferecerGravarCancelamento(nota);
        } else if (cancelada) {
            TextoPuro::informar(tela, QStringLiteral("Cancelamento"), QStringLiteral("✅ ") + mensagem);
        } else {
            TextoPuro::avisar(tela, QStringLiteral("Cancelamento"), mensagem);
        }
    });
}

// Retries only the local saving, never the request to Sefin. The loop ends when the saving works,
// the user says no or nothing is pending; after a failure the error is shown and the question
// comes back. Declining loses nothing here, since cancelar leads back to this question while the
// saving is pending.
void NfseView::oferecerGravarCancelamento(int nota)
{
    while (Nfse::temCancelamentoPorGravar(nota)) {
        const auto resposta = TextoPuro::perguntar(
            this, QStringLiteral("Gravar o cancelamento"),
            QStringLiteral("A Sefin já cancelou esta nota, mas o cancelamento ainda não está gravado neste computador.\n\n"
                           "Gravar agora?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (resposta != QMessageBox::Yes)
            return;
        QString erro;
        if (Nfse::gravarCancelamentoDeNovo(nota, &erro)) {
            carregar();
            TextoPuro::informar(this, QStringLiteral("Cancelamento"), QStringLiteral("✅ O cancelamento está gravado."));
            return;
        }
        TextoPuro::avisar(this, QStringLiteral("Gravar o cancelamento"),
                             QStringLiteral("Não foi possível gravar o cancelamento:\n") + erro);
    }
}

void NfseView::largarCertificado()
{
    // The key is erased explicitly because the pointer is shared: reset drops only this view's
    // reference, and the object lives on if someone else still holds it.
    if (m_certificado)
        m_certificado->apagarChave();
    m_certificado.reset();
    // Just a "none" mark. certificado tests the pointer before it compares keys, so this value is
    // not compared while no certificate is held.
    m_chaveCertificado = -1000;
}

// Returns the certificate for the current issuer, asking for the password only when the one held
// does not serve. An empty pointer means the user gave up or the certificate was refused; the
// message has then been shown already, so callers simply return.
std::shared_ptr<NfseCore::Certificado> NfseView::certificado()
{
    const int id = idGrupo();
    const Nfse::Config config = Nfse::config(id);
    const bool producao = config.ambiente == QLatin1String("1");
    // Both agency fees use the same certificate, so 0 and -1 share key 0 and switching between
    // them does not ask again. A condominium or an owner has its own key: 7 stays 7 and -15 stays
    // -15.
    const int chave = (id > 0 || id < -10) ? id : 0;
    if (m_certificado) {
        if (m_chaveCertificado == chave) {
            // In production the held certificate is checked on every use: it may have been
            // accepted for test with another company's document, and the environment may have been
            // changed since. If it fails, it is dropped and the password is asked again.
            if (!producao || Nfse::conferirCertificado(*m_certificado, id).isEmpty())
                return m_certificado;
        }
        largarCertificado();
    }
    if (config.certificado_arquivo.isEmpty()) {
        TextoPuro::informar(this, kTitulo,
                                 QStringLiteral("Escolha antes o certificado A1 ") + deQuem()
                                     + QStringLiteral(" em \"Configurar a nota\"."));
        return {};
    }

    QInputDialog pedido(this);
    pedido.setInputMode(QInputDialog::TextInput);
    pedido.setTextEchoMode(QLineEdit::Password);
    pedido.setWindowTitle(QStringLiteral("Certificado ") + deQuem());
    pedido.setLabelText(QStringLiteral("Senha do certificado (") + QFileInfo(config.certificado_arquivo).fileName()
                        + QStringLiteral(").\nEla não fica gravada: é pedida de novo ao reabrir esta tela."));
    pedido.setTextValue(QString());
    TextoPuro::prepararDialogo(&pedido);
    const bool aceito = pedido.exec() == QDialog::Accepted;
    // The text must be taken out before the field is cleared; the other way round the password
    // would be empty.
    QString senha = pedido.textValue();
    pedido.setTextValue(QString());
    if (!aceito) {
        senha.fill(QChar(u'\0'));
        return {};
    }
    QString erro;
    std::shared_ptr<NfseCore::Certificado> novo = Nfse::abrirCertificado(config.certificado_arquivo, senha, &erro);
    // Overwritten before the result is examined, so the success and failure paths are both covered
    // by this one line.
    senha.fill(QChar(u'\0'));
    if (!novo) {
        TextoPuro::avisar(this, QStringLiteral("Certificado"), erro);
        return {};
    }
    const QString problema = Nfse::conferirCertificado(*novo, id);
    if (!problema.isEmpty()) {
        // A certificate that does not match the issuer is refused outright in production, whereas
        // in test the user may accept it, with No as the default. On either refusal the private
        // key is erased before the pointer goes out of scope.
        if (producao) {
            novo->apagarChave();
            TextoPuro::avisar(this, QStringLiteral("Certificado"), problema);
            return {};
        }
        const auto resposta = TextoPuro::perguntar(
            this, QStringLiteral("Certificado de outra empresa (teste)"),
            problema
                + QStringLiteral("\n\nNo ambiente de TESTE (as notas não valem) dá para usar este certificado assim mesmo: "
                                 "a nota de teste sai em nome de ")
                + QString::fromStdString(novo->nome) + QStringLiteral(" (") + QString::fromStdString(novo->documento)
                + QStringLiteral(").\n\nNa produção isto não é aceito.\n\nUsar este certificado no teste?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (resposta != QMessageBox::Yes) {
            novo->apagarChave();
            return {};
        }
    }
    // Stored only after all the checks have passed, so m_certificado never holds a refused
    // certificate. The key saved beside it is what lets the next call recognise the same issuer.
    largarCertificado();
    m_certificado = novo;
    m_chaveCertificado = chave;
    return m_certificado;
}

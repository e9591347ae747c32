#include "lancamentos/CobrancasView.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "condominio/BotaoSeta.h"
#include "documentos/DocumentosTarvelo.h"
#include "lancamentos/CobrancasLista.h"
#include "lancamentos/ReceberDialog.h"
#include "lancamentos/Recibo.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both colours are inserted into inline CSS inside the totals label, which is set to rich text for
// that reason: green for money received, red for late amounts.
const QString kVerde = QStringLiteral("#2f9e44");
const QString kVermelho = QStringLiteral("#d64545");

} // namespace

QString CobrancasView::textoDoMes(const QDate &mes)
{
    static const char *const nomes[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    // An invalid QDate reports month 0, which would index nomes[-1], so it has to leave here with
    // an empty text. For a valid date the index is month minus one: December 2025 reads nomes[11]
    // and gives "dezembro de 2025".
    if (!mes.isValid())
        return QString();
    return QStringLiteral("%1 de %2").arg(QString::fromUtf8(nomes[mes.month() - 1])).arg(mes.year());
}

CobrancasView::CobrancasView(QWidget *parent)
    : TelaBase(parent)
{
    const QDate hoje = QDate::currentDate();
    // Kept on day 1 of the month: carregar uses this value directly as the start of the range, and
    // addMonths from day 1 never has to clamp to a shorter month, as 31 January would.
    m_mes = QDate(hoje.year(), hoje.month(), 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->addWidget(criarTituloTela(QStringLiteral("Cobranças"), this));

    auto *dica = new QLabel(
        QStringLiteral("O que está <b>em aberto</b> no mês (use as setas para trocar o mês, ou <b>Todos em aberto</b>), "
                       "com os dias de atraso e a <b>multa e os juros de hoje</b> (as taxas do contrato). Quando a pessoa "
                       "pagar, escolha a linha e clique em <b>Receber</b>; o recibo sai em PDF."),
        this);
    dica->setObjectName(QStringLiteral("dica"));
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    lay->addWidget(dica);

    auto *filtros = new QHBoxLayout;
    m_modo = new QComboBox(this);
    m_modo->setObjectName(QStringLiteral("modo"));
    m_modo->setToolTip(QStringLiteral("Em aberto: o que falta receber. Recebidos: o que entrou no mês (a data do pagamento)."));
    // The second argument is the key that modoAberto and mostrarAtrasados look for, so the visible
    // label can change without touching the logic. Adding the first item already changes the
    // current index, which is harmless here because the signal is connected only further down.
    m_modo->addItem(QStringLiteral("Em aberto"), QStringLiteral("aberto"));
    m_modo->addItem(QStringLiteral("Recebidos"), QStringLiteral("pago"));
    filtros->addWidget(m_modo);
    filtros->addSpacing(12);
    filtros->addWidget(new QLabel(QStringLiteral("Mês:"), this));
    const BotaoSeta::SetasDoMes setas = BotaoSeta::criarSetasDoMes(this, filtros);
    m_anterior = setas.anterior;
    m_proximo = setas.proximo;
    m_rotuloMes = setas.rotulo;
    filtros->addSpacing(6);
    m_todos = new QPushButton(QStringLiteral("Todos em aberto"), this);
    m_todos->setObjectName(QStringLiteral("todosEmAberto"));
    m_todos->setCheckable(true);
    m_todos->setToolTip(QStringLiteral("Mostra tudo o que está em aberto, de qualquer mês.\nAs setas voltam a mostrar um mês só."));
    filtros->addWidget(m_todos);
    filtros->addSpacing(12);
    m_soAtraso = new QCheckBox(QStringLiteral("Só os em atraso"), this);
    m_soAtraso->setObjectName(QStringLiteral("soEmAtraso"));
    filtros->addWidget(m_soAtraso);
    m_busca = new QLineEdit(this);
    m_busca->setObjectName(QStringLiteral("busca"));
    m_busca->setPlaceholderText(QStringLiteral("Buscar por pessoa ou imóvel"));
    m_busca->setClearButtonEnabled(true);
    filtros->addWidget(m_busca, 1);
    lay->addLayout(filtros);

    m_modelo = new CobrancasLista(this);
    m_tabela = new QTableView(this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    // A ordem pedida pelo usuário (a primeira coluna, decrescente, antes de qualquer escolha)
    m_tabela->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    // Turning sorting on sorts at once by the header's current indicator, so the indicator has to
    // be set before this call.
    m_tabela->setSortingEnabled(true);
    lay->addWidget(m_tabela, 1);

    m_totais = new QLabel(this);
    m_totais->setObjectName(QStringLiteral("totais"));
    m_totais->setTextFormat(Qt::RichText);
    lay->addWidget(m_totais);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    const auto botao = [this, botoes](const QString &texto, const QString &nome, const QString &dicaDoBotao) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setToolTip(dicaDoBotao);
        botoes->addWidget(b);
        return b;
    };
    m_receber = botao(QStringLiteral("Receber..."), QStringLiteral("receber"),
                      QStringLiteral("Dá a baixa: data, valor recebido e forma de pagamento"));
    m_recibo = botao(QStringLiteral("Recibo (PDF)"), QStringLiteral("recibo"), QStringLiteral("Gera o recibo do pagamento em PDF"));
    m_fatura = botao(QStringLiteral("Fatura do mês (PDF)"), QStringLiteral("fatura"),
                     QStringLiteral("A fatura do mês do contrato (ou da cota) deste lançamento: tudo discriminado (aluguel, "
                                    "IPTU, seguros, despesas...), o total, o vencimento e o PIX com QR Code. Fica em Documentos."));
    m_documento = botao(QStringLiteral("Documento..."), QStringLiteral("documento"),
                        QStringLiteral("Emite um documento deste pagamento a partir de um modelo (o recibo com a sua "
                                       "logomarca, por exemplo)"));
    m_desfazer = botao(QStringLiteral("Desfazer o recebimento"), QStringLiteral("desfazer"),
                       QStringLiteral("Volta o lançamento para \"em aberto\" (recebimento lançado errado)"));
    botoes->addStretch();
    lay->addLayout(botoes);

    // The receiver is this view, so Qt drops the connection when the view is destroyed, even
    // though the sender is a shared instance.
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &CobrancasView::carregar);
    connect(m_modo, &QComboBox::currentIndexChanged, this, &CobrancasView::carregar);
    connect(m_todos, &QPushButton::toggled, this, &CobrancasView::carregar);
    connect(m_soAtraso, &QCheckBox::toggled, this, &CobrancasView::carregar);
    connect(m_busca, &QLineEdit::textChanged, this, &CobrancasView::carregar);
    connect(m_anterior, &QPushButton::clicked, this, [this]() { mudarMes(-1); });
    connect(m_proximo, &QPushButton::clicked, this, [this]() { mudarMes(1); });
    // The selection model is replaced by setModel, so this connection is valid only when made
    // after the model has been set on the table.
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CobrancasView::atualizarBotoes);
    connect(m_receber, &QPushButton::clicked, this, &CobrancasView::receber);
    connect(m_recibo, &QPushButton::clicked, this, &CobrancasView::recibo);
    connect(m_desfazer, &QPushButton::clicked, this, &CobrancasView::desfazerRecebimento);
    connect(m_documento, &QPushButton::clicked, this, &CobrancasView::documento);
    connect(m_fatura, &QPushButton::clicked, this, &CobrancasView::fatura);
    connect(m_tabela, &QTableView::doubleClicked, this, &CobrancasView::duploClique);
    // The search box gets the same action as the double click, so the level check in duploClique
    // covers both routes.
    BuscaNaLista::ligar(m_busca, m_tabela, [this]() { duploClique(); });

    carregar();
    TecladoDaTela::preparar(this);
}

bool CobrancasView::modoAberto() const { return m_modo->currentData().toString() == QLatin1String("aberto"); }

bool CobrancasView::porMes() const { return !modoAberto() || !m_todos->isChecked(); }

void CobrancasView::carregar()
{
    const bool aberto = modoAberto();
    const QString textoMes = textoDoMes(m_mes);
    m_rotuloMes->setText(textoMes);
    m_todos->setVisible(aberto);
    m_rotuloMes->setEnabled(porMes());
    m_soAtraso->setVisible(aberto);
    m_tabela->setColumnHidden(CobrancasLista::Atraso, !aberto);
    m_modelo->definirCabecalho(CobrancasLista::Data, aberto ? QStringLiteral("Vencimento") : QStringLiteral("Pago em"));
    m_modelo->definirCabecalho(CobrancasLista::Encargos,
                               aberto ? QStringLiteral("Multa + juros") : QStringLiteral("Encargos pagos"));
    m_modelo->definirCabecalho(CobrancasLista::Total, aberto ? QStringLiteral("Total hoje") : QStringLiteral("Recebido"));

    const QDate hoje = QDate::currentDate();
    const QString iso = QStringLiteral("yyyy-MM-dd");
    CobrancasLista::Filtro filtro;
    filtro.recebidos = !aberto;
    filtro.busca = m_busca->text().trimmed();
    // The checkbox is only hidden in Recebidos, not cleared, so its state must be combined with
    // the mode or it would filter received rows too.
    filtro.soAtrasados = aberto && m_soAtraso->isChecked();
    filtro.hoje = hoje;
    // Both ends are inclusive, so the last day is found by stepping to the next month and back one
    // day: 2024-02-01 becomes 2024-03-01, then 2024-02-29. This handles month lengths, leap years
    // and the turn of the year.
    if (porMes()) {
        filtro.de = m_mes.toString(iso);
        filtro.ate = m_mes.addMonths(1).addDays(-1).toString(iso);
    } else {
        filtro.de = QStringLiteral("0000-01-01");
        filtro.ate = QStringLiteral("9999-12-31");
    }
    const CobrancasLista::Resumo r = m_modelo->carregar(filtro);
    const QHeaderView *cabecalho = m_tabela->horizontalHeader();
    // The model comes back in query order, so the order chosen in the header is applied again
    // after each load; without it the arrow in the header would disagree with the rows.
    m_modelo->sort(cabecalho->sortIndicatorSection(), cabecalho->sortIndicatorOrder());
    ajustarColunas(m_tabela);
    repartirLargura(m_tabela);

    QString totais;
    if (!aberto) {
        totais = QStringLiteral("%1 em %2: <b><span style='color:%3'>%4</span></b>")
                     .arg(Fmt::contagem(r.linhas, QStringLiteral("recebimento"), QStringLiteral("recebimentos")),
                          textoMes, kVerde, CobrancasLista::dinheiro(r.soma));
    } else if (r.linhas > 0) {
        // The month fragment brings its own leading space, so the sentence closes up when all
        // months are shown: "3 em aberto em março de 2026, ..." against "3 em aberto, ...". The
        // late part is likewise empty when no row is late.
        totais = QStringLiteral("%1 em aberto%2, <b>%3</b> hoje (com multa e juros)%4")
                     .arg(Fmt::inteiro(r.linhas))
                     .arg(porMes() ? QStringLiteral(" em ") + textoMes : QString(), CobrancasLista::dinheiro(r.soma),
                          r.atrasadas > 0 ? QStringLiteral(" · <span style='color:%1'>%2 em atraso: %3</span>")
                                                .arg(kVermelho)
                                                .arg(Fmt::inteiro(r.atrasadas))
                                                .arg(CobrancasLista::dinheiro(r.somaAtrasadas))
                                          : QString());
    } else {
        totais = porMes() ? QStringLiteral("✅ Nada em aberto que vença em %1.").arg(textoMes)
                          : QStringLiteral("✅ Nada em aberto.");
    }
    if (aberto && porMes()) {
        int quantos = 0;
        double soma = 0;
        if (CobrancasLista::anteriores(m_mes.toString(iso), hoje.toString(iso), &quantos, &soma) && quantos > 0)
            totais += QStringLiteral("<br><span style='color:%1'>⚠ Há também %2 de meses anteriores: %3 (sem multa e juros). "
                                     "Clique em <b>Todos em aberto</b> para ver.</span>")
                          .arg(kVermelho,
                               QStringLiteral("%1 em atraso").arg(Fmt::inteiro(quantos)),
                               CobrancasLista::dinheiro(soma));
    }
    m_totais->setText(totais);
    BuscaNaLista::selecionarSeUnica(m_busca, m_tabela);
    // Called directly, after any automatic selection, because a mode change alters which buttons
    // are visible and no selection signal announces that.
    atualizarBotoes();
}

// Visibility follows the mode and enabling follows the selection, two independent rules; the
// invoice button is the one offered in both modes.
void CobrancasView::atualizarBotoes()
{
    const bool aberto = modoAberto();
    const bool escolhido = idSelecionado() > 0;
    m_receber->setVisible(aberto);
    m_recibo->setVisible(!aberto);
    m_documento->setVisible(!aberto);
    m_desfazer->setVisible(!aberto);
    m_fatura->setVisible(true);
    for (QPushButton *b : {m_receber, m_recibo, m_fatura, m_documento, m_desfazer})
        b->setEnabled(escolhido);
}

void CobrancasView::mudarMes(int n)
{
    m_mes = m_mes.addMonths(n);
    if (m_todos->isChecked()) {
        // Unchecking would emit toggled and run carregar once more, so the signal is blocked and
        // the single load below covers both changes. In Recebidos this also clears the hidden
        // button, so a later return to Em aberto shows one month.
        const QSignalBlocker bloqueio(m_todos);
        m_todos->setChecked(false);
    }
    carregar();
}

int CobrancasView::idSelecionado() const
{
    const QModelIndexList escolhidos = m_tabela->selectionModel()->selectedIndexes();
    if (escolhidos.isEmpty())
        return 0;
    // With whole-row single selection, all the selected indexes share one row, so the first is
    // enough. The table uses the model without a proxy, so the view row can go straight to
    // idDaLinha, which must be asked again after each sort or load.
    return m_modelo->idDaLinha(escolhidos.first().row());
}

void CobrancasView::mostrarAtrasados()
{
    {
        const QSignalBlocker b1(m_modo);
        const QSignalBlocker b2(m_todos);
        const QSignalBlocker b3(m_soAtraso);
        m_modo->setCurrentIndex(m_modo->findData(QStringLiteral("aberto")));
        m_todos->setChecked(true);
        m_soAtraso->setChecked(true);
    }
    carregar();
}

void CobrancasView::recibo()
{
    if (const int id = idSelecionado(); id > 0)
        Recibo::emitir(this, id);
}

void CobrancasView::receber()
{
    // The id test comes first, so no dialog opens without a row, and the table is read again only
    // when the dialog returns true.
    if (const int id = idSelecionado(); id > 0 && ReceberDialog::receber(this, id))
        carregar();
}

void CobrancasView::desfazerRecebimento()
{
    if (const int id = idSelecionado(); id > 0 && ReceberDialog::desfazer(this, id))
        carregar();
}

void CobrancasView::fatura()
{
    if (const int id = idSelecionado(); id > 0)
        Recibo::emitirFatura(this, id);
}

void CobrancasView::documento()
{
    // The last argument is the same screen key that duploClique passes to Usuarios::nivel.
    if (const int id = idSelecionado(); id > 0)
        DocumentosTarvelo::emitir(this, QStringLiteral("lancamento"), id, DocumentosTarvelo::tituloDoLancamento(id),
                                  QStringLiteral("cobrancas"));
}

void CobrancasView::duploClique()
{
    // Without a selected row both branches end with no effect, since receber and recibo check the
    // id themselves. The receipt branch has no level test here.
    if (modoAberto()) {
        // Receber é um botão de alterar: abaixo do nível 2 o duplo clique não faz nada
        if (Usuarios::nivel(QStringLiteral("cobrancas")) >= 2)
            receber();
    } else {
        recibo();
    }
}

/*
 * Shows the screen where a user picks a condominium and a month, sees the unit quotas and the
 * expenses in two tabs, and issues the monthly balance sheet. A change of condominium, month or
 * year, or data arriving from the network, leads to carregar, which rebuilds both tables from the
 * database and then sets the buttons. Tables carry the record id in their first column, and the
 * edit actions use it to read the record again before opening a dialog. Dialogs save before they
 * close, so a refused save leaves the typed data on screen. A tab is built only for users with a
 * level in its module, so code that uses its widgets tests the pointers first. The PDF is made on
 * a worker thread and stored back on the screen's own thread.
 */
#include "condominio/CondominioView.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "condominio/BotaoSeta.h"
#include "pessoas/EscolherPessoa.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"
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
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One opener shared by all instances of the screen, created on first use and so independent of the
// start-up order of static objects. The returned reference serves for both reading and setting it.
CondominioView::AbridorDoGrupo &abridorDoGrupo()
{
    static CondominioView::AbridorDoGrupo abridor;
    return abridor;
}

const QString kTituloDespesa = QStringLiteral("Despesa do condomínio");
const QString kTituloCota = QStringLiteral("Cota da unidade");
const QString kTituloSaldo = QStringLiteral("Saldo inicial");
const QString kTituloBalancete = QStringLiteral("Balancete");

// As formas de pagamento de uma despesa: código guardado e nome
const QList<QPair<QString, QString>> &formas()
{
    // The blank first entry stands for no payment method given. It must stay at index 0, because
    // editarDespesa falls back to that index for a code it does not find here.
    static const QList<QPair<QString, QString>> lista{
        {QString(), QString()},
        {QStringLiteral("pix"), QStringLiteral("PIX")},
        {QStringLiteral("boleto"), QStringLiteral("Boleto")},
        {QStringLiteral("transferencia"), QStringLiteral("Transferência")},
        {QStringLiteral("dinheiro"), QStringLiteral("Dinheiro")},
        {QStringLiteral("cheque"), QStringLiteral("Cheque")},
        {QStringLiteral("cartao"), QStringLiteral("Cartão")},
    };
    return lista;
}

QString mesBr(const QString &competencia)
{
    // "2024-03" becomes "03/2024"; a text that is not seven characters long is returned as it
    // came.
    return competencia.size() == 7 ? competencia.mid(5, 2) + QLatin1Char('/') + competencia.left(4) : competencia;
}

// Tables select one whole row at a time and cannot be edited in place; idDaLinha depends on this
// to find a single record.
QTableWidget *novaTabela(const QStringList &cabecalhos, QWidget *pai)
{
    auto *t = new QTableWidget(0, int(cabecalhos.size()), pai);
    t->setHorizontalHeaderLabels(cabecalhos);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

QTableWidgetItem *celulaDeValor(const QString &texto)
{
    auto *item = new QTableWidgetItem(texto);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Returns 0 when the table was not built, when nothing is selected or when the row has no first
// cell, so callers need only test for a value above zero.
qint64 idDaLinha(const QTableWidget *t)
{
    if (!t)
        return 0;
    const QList<QTableWidgetItem *> itens = t->selectedItems();
    if (itens.isEmpty())
        return 0;
    // A selected row yields several items, but only the one in column 0 carries the id.
    const QTableWidgetItem *primeira = t->item(itens.first()->row(), 0);
    return primeira ? primeira->data(Qt::UserRole).toLongLong() : 0;
}

} // namespace

// Has to run before a CondominioView is built: the constructor reads the opener once to decide
// whether the rule button is shown.
void CondominioView::definirAbridorDoGrupo(AbridorDoGrupo abridor) { abridorDoGrupo() = std::move(abridor); }

// Month, year and condominiums are filled in before the signals are connected, so filling them
// does not start a reload each time; the one load is made explicitly at the end.
CondominioView::CondominioView(QWidget *parent)
    : TelaBase(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(criarTituloTela(QStringLiteral("Condomínio"), this));
    auto *dica = new QLabel(
        QStringLiteral("Em <b>Cotas</b>, quem paga cada unidade e quanto; em <b>Despesas</b>, as contas do condomínio no "
                       "mês, o que entra no rateio e o <b>balancete</b> para os condôminos."),
        this);
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    layout->addWidget(dica);

    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Condomínio:"), this));
    m_condominio = new QComboBox(this);
    m_condominio->setObjectName(QStringLiteral("condominio"));
    m_condominio->setMinimumWidth(260);
    linha->addWidget(m_condominio);
    m_regra = new QPushButton(QStringLiteral("Regra de cobrança..."), this);
    m_regra->setToolTip(QStringLiteral("Abre a ficha do condomínio na cobrança das cotas: cota fixa ou rateio, fração "
                                       "ideal ou partes iguais, fundo de reserva, multa e juros"));
    ajustarLarguraDoBotao(m_regra);
    // Without an opener the button would do nothing, so it is hidden.
    m_regra->setVisible(bool(abridorDoGrupo()));
    linha->addWidget(m_regra);
    linha->addSpacing(24);
    linha->addWidget(new QLabel(QStringLiteral("Mês:"), this));
    auto *anterior = new BotaoSeta(this, BotaoSeta::Esquerda);
    anterior->setToolTip(QStringLiteral("Mês anterior"));
    m_mes = new QComboBox(this);
    // The month number is stored as item data because the visible name changes with the locale.
    for (int m = 1; m <= 12; ++m)
        m_mes->addItem(QLocale().monthName(m, QLocale::LongFormat), m);
    m_ano = new QSpinBox(this);
    // These limits also bound the arrow buttons, since irParaMes reads them from the spin box.
    m_ano->setRange(2000, 2100);
    auto *proximo = new BotaoSeta(this, BotaoSeta::Direita);
    proximo->setToolTip(QStringLiteral("Próximo mês"));
    const QDate hoje = QDate::currentDate();
    m_mes->setCurrentIndex(hoje.month() - 1);
    m_ano->setValue(hoje.year());
    linha->addWidget(anterior);
    linha->addWidget(m_mes);
    linha->addWidget(m_ano);
    linha->addWidget(proximo);
    linha->addStretch(1);
    layout->addLayout(linha);

    m_semCondominio = new QLabel(QStringLiteral("Nenhum condomínio ativo. Cadastre um em Imóveis (Novo prédio / "
                                                "condomínio, tipo condomínio)."),
                                 this);
    m_semCondominio->setWordWrap(true);
    layout->addWidget(m_semCondominio);

    m_abas = new QTabWidget(this);
    m_abas->setObjectName(QStringLiteral("abas"));
    // Cada aba só para quem tem nível no módulo dela; a regra dos botões vale para a aba
    if (Usuarios::nivel(QStringLiteral("cotas")) > 0) {
        // Without a level in "cotas" none of this tab's widgets are created, which is why
        // carregarCotas and atualizarBotoes test their pointers.
        QWidget *aba = montarAbaCotas();
        m_abas->addTab(aba, QStringLiteral("Cotas"));
        // Applied after the tab is built, since it works on widgets that must already be there.
        PermissoesTela::aplicar(aba, QStringLiteral("cotas"));
    }
    if (Usuarios::nivel(QStringLiteral("despesas")) > 0) {
        QWidget *aba = montarAbaDespesas();
        m_abas->addTab(aba, QStringLiteral("Despesas"));
        PermissoesTela::aplicar(aba, QStringLiteral("despesas"));
        // O saldo inicial muda o balancete: só para quem altera as despesas
        if (Usuarios::nivel(QStringLiteral("despesas")) < 2)
            m_saldo->hide();
    }
    layout->addWidget(m_abas, 1);

    // The name is shown and the id goes in the item data, where condominioAtual finds it. carregar
    // does not fill this list again.
    for (const auto &c : Condominio::condominiosAtivos())
        m_condominio->addItem(c.second, c.first);

    // With this as receiver, Qt drops the connection when the screen is destroyed, although the
    // sender is a shared instance.
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &CondominioView::carregar);
    connect(m_condominio, &QComboBox::currentIndexChanged, this, &CondominioView::carregar);
    connect(m_mes, &QComboBox::currentIndexChanged, this, &CondominioView::carregar);
    connect(m_ano, &QSpinBox::valueChanged, this, &CondominioView::carregar);
    connect(anterior, &QPushButton::clicked, this, [this] { irParaMes(-1); });
    connect(proximo, &QPushButton::clicked, this, [this] { irParaMes(1); });
    connect(m_regra, &QPushButton::clicked, this, &CondominioView::abrirRegraDeCobranca);

    carregar();
    TecladoDaTela::preparar(this);
}

QWidget *CondominioView::montarAbaCotas()
{
    auto *aba = new QWidget(this);
    auto *l = new QVBoxLayout(aba);
    m_resumoCotas = new QLabel(aba);
    m_resumoCotas->setObjectName(QStringLiteral("resumoCotas"));
    m_resumoCotas->setTextFormat(Qt::RichText);
    m_resumoCotas->setWordWrap(true);
    l->addWidget(m_resumoCotas);
    m_cotas = novaTabela({QStringLiteral("Unidade"), QStringLiteral("Fração"), QStringLiteral("Quem paga"),
                          QStringLiteral("Cota do mês"), QStringLiteral("Situação")},
                         aba);
    m_cotas->setObjectName(QStringLiteral("cotas"));
    l->addWidget(m_cotas, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    m_alterarCota = new QPushButton(QStringLiteral("Alterar..."), aba);
    m_alterarCota->setToolTip(QStringLiteral("Muda quem paga a cota da unidade, a cota fixa e se ela é cobrada"));
    ajustarLarguraDoBotao(m_alterarCota);
    botoes->addWidget(m_alterarCota);
    botoes->addStretch(1);
    l->addLayout(botoes);
    connect(m_cotas, &QTableWidget::itemSelectionChanged, this, &CondominioView::atualizarBotoes);
    // The double click follows the button: if the button was hidden for this user, the click does
    // nothing. isHidden is used rather than isVisible because isVisible is also false while a
    // parent, such as the tab, is not shown.
    connect(m_cotas, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!m_alterarCota->isHidden())
            alterarCota();
    });
    // Opens the same dialog from the list search, so it needs the same guard as the double click.
    BuscaNaLista::ligar(nullptr, m_cotas, [this] {
        if (!m_alterarCota->isHidden())
            alterarCota();
    });
    connect(m_alterarCota, &QPushButton::clicked, this, &CondominioView::alterarCota);
    return aba;
}

QWidget *CondominioView::montarAbaDespesas()
{
    auto *aba = new QWidget(this);
    auto *l = new QVBoxLayout(aba);
    m_despesas = novaTabela({QStringLiteral("Categoria"), QStringLiteral("Descrição"), QStringLiteral("Fornecedor"),
                             QStringLiteral("Vencimento"), QStringLiteral("Pago em"), QStringLiteral("Rateio"),
                             QStringLiteral("Valor")},
                            aba);
    m_despesas->setObjectName(QStringLiteral("despesas"));
    l->addWidget(m_despesas, 1);
    m_totais = new QLabel(aba);
    m_totais->setObjectName(QStringLiteral("totais"));
    m_totais->setTextFormat(Qt::RichText);
    m_totais->setWordWrap(true);
    l->addWidget(m_totais);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    // Adds each button to the row as it creates it, so the order of the calls below is the order
    // on screen. Capturing by reference is fine because the lambda is used only inside this
    // method.
    auto botao = [&](const QString &texto, const QString &explicacao) {
        auto *b = new QPushButton(texto, aba);
        b->setToolTip(explicacao);
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
        return b;
    };
    // Kept in a local because atualizarBotoes does not switch it: a new expense needs no selected
    // row.
    QPushButton *nova = botao(QStringLiteral("Nova despesa..."), QStringLiteral("Lança uma conta do condomínio neste mês"));
    m_alterarDespesa = botao(QStringLiteral("Alterar..."), QStringLiteral("Muda a despesa escolhida (valor, pagamento, rateio...)"));
    m_excluirDespesa = botao(QStringLiteral("Excluir"), QStringLiteral("Apaga a despesa escolhida"));
    m_saldo = botao(QStringLiteral("Saldo inicial..."),
                    QStringLiteral("O dinheiro que o condomínio tinha no começo de um mês: dali o balancete leva o saldo"));
    m_balancete = botao(QStringLiteral("Balancete (PDF)"),
                        QStringLiteral("O balancete do mês para os condôminos: despesas, cotas recebidas, saldo e rateio. "
                                       "Fica guardado em Documentos."));
    // This label is also the busy flag. While it is not hidden, emitirBalancete refuses a second
    // run and atualizarBotoes keeps the button off, so it must start hidden and be hidden again
    // when the PDF ends.
    m_gerandoBalancete = new QLabel(aba);
    m_gerandoBalancete->setObjectName(QStringLiteral("gerandoBalancete"));
    m_gerandoBalancete->setTextFormat(Qt::PlainText);
    m_gerandoBalancete->hide();
    botoes->addWidget(m_gerandoBalancete);
    botoes->addStretch(1);
    l->addLayout(botoes);
    connect(m_despesas, &QTableWidget::itemSelectionChanged, this, &CondominioView::atualizarBotoes);
    connect(m_despesas, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!m_alterarDespesa->isHidden())
            alterarDespesa();
    });
    BuscaNaLista::ligar(nullptr, m_despesas, [this] {
        if (!m_alterarDespesa->isHidden())
            alterarDespesa();
    });
    connect(nova, &QPushButton::clicked, this, &CondominioView::novaDespesa);
    connect(m_alterarDespesa, &QPushButton::clicked, this, &CondominioView::alterarDespesa);
    connect(m_excluirDespesa, &QPushButton::clicked, this, &CondominioView::excluirDespesa);
    connect(m_saldo, &QPushButton::clicked, this, &CondominioView::alterarSaldoInicial);
    connect(m_balancete, &QPushButton::clicked, this, &CondominioView::emitirBalancete);
    return aba;
}

// An empty combo has no data and toInt turns that into 0, which callers treat as no condominium.
int CondominioView::condominioAtual() const { return m_condominio->currentData().toInt(); }

QString CondominioView::competencia() const
{
    // The month is padded to two digits, so 2024 and 3 give "2024-03". Without the zero the text
    // would not equal the stored months and mesBr would return it unchanged.
    return QStringLiteral("%1-%2").arg(m_ano->value()).arg(m_mes->currentData().toInt(), 2, 10, QLatin1Char('0'));
}

void CondominioView::irParaMes(int passo)
{
    // Starting from day 1 lets addMonths cross the year cleanly: January 2024 with -1 gives 1
    // December 2023. A result outside the spin box range leaves the month as it is.
    const QDate d = QDate(m_ano->value(), m_mes->currentData().toInt(), 1).addMonths(passo);
    if (d.year() < m_ano->minimum() || d.year() > m_ano->maximum())
        return;
    // Month and year are two widgets, each connected to carregar. Unblocked, going from December
    // 2024 to January 2025 would first load January 2024 and then load again; blocked, there is
    // one carregar at the end.
    const bool antes = m_mes->blockSignals(true);
    m_ano->blockSignals(true);
    m_mes->setCurrentIndex(d.month() - 1);
    m_ano->setValue(d.year());
    m_mes->blockSignals(antes);
    m_ano->blockSignals(false);
    carregar();
}

void CondominioView::escolherCondominio(int idGrupo)
{
    // An id that is not in the list gives -1 and the current choice stays. When the index does
    // change, the combo's own signal runs carregar, so there is no call to it here.
    const int i = m_condominio->findData(idGrupo);
    if (i >= 0)
        m_condominio->setCurrentIndex(i);
}

qint64 CondominioView::despesaSelecionada() const { return idDaLinha(m_despesas); }
qint64 CondominioView::unidadeSelecionada() const { return idDaLinha(m_cotas); }

// Buttons come last because their state depends on the selections that the two loads restore. When
// there is no condominium the tabs are hidden, and the loads still run to clear the tables.
void CondominioView::carregar()
{
    const bool tem = condominioAtual() > 0;
    m_semCondominio->setVisible(!tem);
    m_abas->setVisible(tem);
    m_regra->setEnabled(tem);
    carregarCotas();
    carregarDespesas();
    atualizarBotoes();
}

void CondominioView::carregarCotas()
{
    if (!m_cotas)
        return;
    // Read before the rows are removed. The selection is kept by unit id, not by row number, since
    // the new list may have a different order or length.
    const qint64 antes = unidadeSelecionada();
    m_cotas->setRowCount(0);
    const int grupo = condominioAtual();
    if (grupo <= 0) {
        m_resumoCotas->clear();
        return;
    }
    const Condominio::Config regra = Condominio::config(grupo);
    const QList<Condominio::CotaDaUnidade> cotas = Condominio::cotasDoCondominio(grupo);
    const bool rateio = regra.modo == QLatin1String("rateio");
    const QString divisao = regra.divisao == QLatin1String("igual") ? QStringLiteral("em partes iguais")
                                                                    : QStringLiteral("pela fração ideal");
    // No rateio, a cota do mês é a parte de cada unidade nas despesas rateáveis do mês anterior
    QMap<qint64, double> partes, semPagador;
    QString resumo;
    if (rateio) {
        const QString anterior = Condominio::competenciaAnterior(competencia());
        const double total = Condominio::totalDespesas(grupo, anterior, true);
        resumo = QStringLiteral("Cobrança por <b>rateio</b> das despesas de %1 (%2) %3.")
                     .arg(mesBr(anterior), Condominio::dinheiro(total), divisao);
        // With nothing to share, dividirEntre is not called and the maps stay empty, so units with
        // a payer show a dash in the quota column.
        if (total > 0) {
            // Inactive units are left out of the division, but active ones without a payer go in:
            // their share has to be known to be shown as uncollected.
            QList<Condominio::UnidadeCobrada> unidades;
            for (const Condominio::CotaDaUnidade &c : cotas)
                if (c.ativa)
                    unidades.append({c.imovel, c.fracao, c.pagador});
            QString erro;
            // Gives the share per unit id, and puts in semPagador the amounts of the units that
            // nobody pays. An empty result means that no division was made, with the reason in
            // erro.
            partes = Condominio::dividirEntre(unidades, total, regra.divisao, &erro, &semPagador);
            // The label shows rich text, so the reason is escaped before it joins the markup.
            if (partes.isEmpty())
                resumo += QStringLiteral("<br><span style='color:#d64545'>⚠ Sem rateio: %1.</span>").arg(erro.toHtmlEscaped());
            QStringList quais;
            // Walks the quota list instead of the map, which is ordered by id, so the warning
            // names the units in the same order as the table.
            for (const Condominio::CotaDaUnidade &c : cotas)
                if (semPagador.contains(c.imovel))
                    quais << TextoPuro::escapar(c.unidade) + QStringLiteral(" (") + Condominio::dinheiro(semPagador.value(c.imovel))
                                 + QLatin1Char(')');
            if (!quais.isEmpty())
                resumo += QStringLiteral("<br><span style='color:#b08900'>⚠ Sem quem pague: %1. A parte delas não é cobrada "
                                         "de ninguém nem passa para as outras unidades.</span>")
                              .arg(quais.join(QStringLiteral("; ")));
        } else {
            resumo += QStringLiteral(" Sem despesas rateáveis naquele mês, não há cota a cobrar.");
        }
    } else {
        // Here the maps stay empty, so the quota column below never takes its "sem quem pague"
        // branch in this mode.
        resumo = QStringLiteral("Cobrança por <b>cota fixa</b>: o valor fixo da unidade, senão a cota padrão (%1).")
                     .arg(Condominio::dinheiro(regra.cota_padrao));
    }
    // Four significant digits without trailing zeros: 10 shows as 10%, and 2.5 as 2.5% with the
    // locale's decimal sign.
    if (regra.fundo_reserva_pct > 0)
        resumo += QStringLiteral(" Fundo de reserva: %1% sobre a cota.").arg(QLocale().toString(regra.fundo_reserva_pct, 'g', 4));
    if (cotas.isEmpty())
        resumo += QStringLiteral("<br>O condomínio não tem unidades ativas (cadastre-as em Imóveis).");
    m_resumoCotas->setText(resumo);

    // Taken from the palette's disabled text, so the grey follows the theme in use.
    const QColor cinza = palette().color(QPalette::Disabled, QPalette::Text);
    m_cotas->setRowCount(int(cotas.size()));
    for (int i = 0; i < cotas.size(); ++i) {
        const Condominio::CotaDaUnidade &c = cotas.at(i);
        auto *unidade = new QTableWidgetItem(c.unidade);
        // unidadeSelecionada reads this id back; a row without it would count as no selection.
        unidade->setData(Qt::UserRole, c.imovel);
        m_cotas->setItem(i, 0, unidade);
        m_cotas->setItem(i, 1, celulaDeValor(QLocale().toString(c.fracao, 'f', 4)));
        QString quem;
        // "(automático)" marks a payer found through the contract or the ownership; without the
        // mark, the person was chosen for this unit.
        if (c.pagador <= 0)
            quem = QStringLiteral("— ninguém (não é cobrada)");
        else if (c.responsavel > 0)
            quem = c.nomePagador;
        else
            quem = c.nomePagador + QStringLiteral(" (automático)");
        m_cotas->setItem(i, 2, new QTableWidgetItem(quem));
        QString valor;
        // The order of these cases matters. An active unit without a payer shows its uncollected
        // share when there is one; next, a unit that is inactive or has no payer gets a dash; only
        // then come the amounts really charged. With the second test first, the uncollected shares
        // would never appear.
        if (c.ativa && c.pagador <= 0 && semPagador.contains(c.imovel))
            valor = Condominio::dinheiro(semPagador.value(c.imovel)) + QStringLiteral(" (sem quem pague)");
        else if (!c.ativa || c.pagador <= 0)
            valor = QStringLiteral("—");
        else if (rateio)
            valor = partes.contains(c.imovel) ? Condominio::dinheiro(partes.value(c.imovel)) + QStringLiteral(" (rateio)")
                                              : QStringLiteral("—");
        else
            valor = Condominio::dinheiro(Condominio::valorDaCota(c.valor_fixo, regra))
                    + (c.valor_fixo > 0 ? QStringLiteral(" (fixa)") : QStringLiteral(" (padrão)"));
        m_cotas->setItem(i, 3, celulaDeValor(valor));
        // Sem quem pague a unidade fica fora da cobrança, mesmo com a cota ativa
        auto *situacao = new QTableWidgetItem(!c.ativa           ? QStringLiteral("não cobrada")
                                              : c.pagador <= 0 ? QStringLiteral("não cobrada (sem quem pague)")
                                                               : QStringLiteral("cobrada"));
        if (!c.ativa || c.pagador <= 0)
            situacao->setForeground(cinza);
        m_cotas->setItem(i, 4, situacao);
        // If the unit is no longer in the list, nothing matches and the table is left without a
        // selection.
        if (c.imovel == antes)
            m_cotas->selectRow(i);
    }
    ajustarColunas(m_cotas);
}

void CondominioView::carregarDespesas()
{
    if (!m_despesas)
        return;
    // Taken before the rows go, for the same reason as in carregarCotas.
    const qint64 antes = despesaSelecionada();
    m_despesas->setRowCount(0);
    const int grupo = condominioAtual();
    if (grupo <= 0) {
        m_totais->clear();
        return;
    }
    const QList<Condominio::Despesa> despesas = Condominio::despesasDoMes(grupo, competencia());
    double total = 0, rateavel = 0, pagas = 0;
    m_despesas->setRowCount(int(despesas.size()));
    for (int i = 0; i < despesas.size(); ++i) {
        const Condominio::Despesa &d = despesas.at(i);
        // A stored short code such as "luz" is shown by its full name; this affects the display
        // only and does not rewrite the record.
        auto *categoria = new QTableWidgetItem(Condominio::nomeDaCategoria(d.categoria));
        categoria->setData(Qt::UserRole, d.id);
        m_despesas->setItem(i, 0, categoria);
        m_despesas->setItem(i, 1, new QTableWidgetItem(d.descricao));
        m_despesas->setItem(i, 2, new QTableWidgetItem(d.fornecedor));
        m_despesas->setItem(i, 3, new QTableWidgetItem(Fmt::dataSqlBr(d.vencimento)));
        // An empty payment date is what marks an expense as unpaid, both in this cell and in the
        // paid total below.
        m_despesas->setItem(i, 4, new QTableWidgetItem(d.pago_em.isEmpty() ? QStringLiteral("a pagar") : Fmt::dataSqlBr(d.pago_em)));
        m_despesas->setItem(i, 5, new QTableWidgetItem(d.rateavel ? QStringLiteral("rateável") : QStringLiteral("não rateável")));
        m_despesas->setItem(i, 6, celulaDeValor(Condominio::dinheiro(d.valor)));
        // Paid and apportionable amounts are counted apart and may overlap. With 300 paid and
        // apportionable and 200 unpaid and not apportionable, the line shows total 500,
        // apportionable 300, paid 300 and 500 - 300 = 200 to pay.
        total += d.valor;
        if (d.rateavel)
            rateavel += d.valor;
        if (!d.pago_em.isEmpty())
            pagas += d.valor;
        if (d.id == antes)
            m_despesas->selectRow(i);
    }
    ajustarColunas(m_despesas);
    QString texto = despesas.isEmpty()
                        ? QStringLiteral("Nenhuma despesa neste mês.")
                        : QStringLiteral("Total do mês: <b>%1</b> · rateáveis: %2 · pagas: %3 · a pagar: %4")
                              .arg(Condominio::dinheiro(total), Condominio::dinheiro(rateavel), Condominio::dinheiro(pagas),
                                   Condominio::dinheiro(total - pagas));
    // The opening balance belongs to the condominium and not to the month on screen, so the same
    // one is shown for each month.
    const Condominio::SaldoInicial saldo = Condominio::saldoInicial(grupo);
    texto += saldo.competencia.isEmpty()
                 ? QStringLiteral("<br>Sem saldo inicial: o balancete soma desde o primeiro mês com movimento.")
                 : QStringLiteral("<br>Saldo inicial: %1 no começo de %2.").arg(Condominio::dinheiro(saldo.valor), mesBr(saldo.competencia));
    m_totais->setText(texto);
}

void CondominioView::atualizarBotoes()
{
    if (m_alterarCota)
        m_alterarCota->setEnabled(unidadeSelecionada() > 0);
    // The expense buttons are created together in montarAbaDespesas, so testing this one answers
    // for the others.
    if (m_alterarDespesa) {
        const bool escolhida = despesaSelecionada() > 0;
        m_alterarDespesa->setEnabled(escolhida);
        m_excluirDespesa->setEnabled(escolhida);
        // Selecting another row while the PDF is being made also passes through here; the label
        // test keeps the button from coming back on too early.
        m_balancete->setEnabled(condominioAtual() > 0 && (!m_gerandoBalancete || m_gerandoBalancete->isHidden()));
    }
}

// Serves both new and existing expenses and returns true only once the record is saved. Until then
// the caller's despesa is untouched; afterwards it holds the saved data, with the id and the
// rounded value. cabecalho is shown as rich text, so callers must escape the names they put in it.
bool CondominioView::editarDespesa(Condominio::Despesa &despesa, const QString &cabecalho)
{
    QDialog dlg(this);
    dlg.setWindowTitle(kTituloDespesa);
    auto *layout = new QVBoxLayout(&dlg);
    auto *topo = new QLabel(cabecalho, &dlg);
    topo->setTextFormat(Qt::RichText);
    layout->addWidget(topo);
    auto *form = new QFormLayout;
    auto *categoria = new QComboBox(&dlg);
    categoria->setObjectName(QStringLiteral("categoria"));
    categoria->setEditable(true);
    categoria->addItems(Condominio::categoriasDeDespesa());
    // The combo is editable, so a category outside the list is shown as typed. A short code
    // appears as its full name, and saving then stores that full name.
    categoria->setCurrentText(despesa.categoria.isEmpty() ? Condominio::categoriasDeDespesa().constFirst()
                                                           : Condominio::nomeDaCategoria(despesa.categoria));
    auto *descricao = new QLineEdit(despesa.descricao, &dlg);
    descricao->setObjectName(QStringLiteral("descricao"));
    auto *fornecedor = new QLineEdit(despesa.fornecedor, &dlg);
    fornecedor->setObjectName(QStringLiteral("fornecedor"));
    auto *valor = new CampoValor(&dlg);
    valor->setObjectName(QStringLiteral("valor"));
    valor->definirValor(despesa.valor);
    // Empty or unreadable text gives a null QDate, which stands for no date.
    const auto dataGravada = [](const QString &sql) { return QDate::fromString(sql, QStringLiteral("yyyy-MM-dd")); };
    auto *vencimento = new CampoData(&dlg);
    vencimento->setObjectName(QStringLiteral("vencimento"));
    vencimento->definir(dataGravada(despesa.vencimento));
    auto *paga = new QCheckBox(QStringLiteral("Já foi paga, em"), &dlg);
    paga->setObjectName(QStringLiteral("paga"));
    paga->setChecked(!despesa.pago_em.isEmpty());
    auto *pagoEm = new CampoData(&dlg);
    pagoEm->setObjectName(QStringLiteral("pagoEm"));
    pagoEm->definir(dataGravada(despesa.pago_em));
    pagoEm->setEnabled(paga->isChecked());
    auto *forma = new QComboBox(&dlg);
    forma->setObjectName(QStringLiteral("forma"));
    for (const auto &f : formas())
        forma->addItem(f.second, f.first);
    // findData returns -1 for a code that is not in the list; the maximum turns it into 0, the
    // blank entry, and saving then stores the blank in place of that code.
    forma->setCurrentIndex(std::max(0, forma->findData(despesa.forma_pagamento)));
    forma->setEnabled(paga->isChecked());
    auto *rateavel = new QCheckBox(QStringLiteral("Entra no rateio das cotas"), &dlg);
    rateavel->setObjectName(QStringLiteral("rateavel"));
    rateavel->setChecked(despesa.rateavel);
    auto *observacoes = new QLineEdit(despesa.observacoes, &dlg);
    observacoes->setObjectName(QStringLiteral("observacoes"));
    form->addRow(QStringLiteral("Categoria:"), categoria);
    form->addRow(QStringLiteral("Descrição:"), descricao);
    form->addRow(QStringLiteral("Fornecedor:"), fornecedor);
    form->addRow(QStringLiteral("Valor:"), valor);
    form->addRow(QStringLiteral("Vencimento:"), vencimento);
    auto *linhaPaga = new QHBoxLayout;
    linhaPaga->addWidget(paga);
    linhaPaga->addWidget(pagoEm);
    linhaPaga->addWidget(forma);
    form->addRow(QString(), linhaPaga);
    form->addRow(QString(), rateavel);
    form->addRow(QStringLiteral("Observações:"), observacoes);
    layout->addLayout(form);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Gravar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(botoes);
    // Today's date is proposed only when the field is empty, so clearing and ticking the box again
    // keeps a date already typed. The lambda copies the widget pointers, which live as long as
    // dlg.
    connect(paga, &QCheckBox::toggled, &dlg, [=](bool marcado) {
        pagoEm->setEnabled(marcado);
        forma->setEnabled(marcado);
        if (marcado && pagoEm->vazio())
            pagoEm->definir(QDate::currentDate());
    });
    connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // OK is not tied directly to accept: the dialog closes only after salvarDespesa succeeds. The
    // references captured here stay valid because exec keeps this method running while the dialog
    // is open.
    connect(botoes, &QDialogButtonBox::accepted, &dlg, [&] {
        // Shows the reason and puts the focus on the field to correct. It returns nothing, which
        // lets the checks below leave with return recusar(...).
        auto recusar = [&](const QString &texto, QWidget *foco) {
            TextoPuro::avisar(&dlg, kTituloDespesa, texto);
            foco->setFocus();
        };
        // Runs before the dates are read: a null date becomes empty text below, where it would
        // pass for a due date left blank on purpose.
        if (!CampoData::conferirDatas(&dlg))
            return;
        if (valor->centavos() <= 0)
            return recusar(QStringLiteral("Informe o valor da despesa (maior que zero)."), valor);
        const QString venc = vencimento->data().toString(QStringLiteral("yyyy-MM-dd"));
        const QString pago = pagoEm->data().toString(QStringLiteral("yyyy-MM-dd"));
        // A null QDate turns into an empty string, so this catches a ticked box without a date. An
        // empty due date is allowed.
        if (paga->isChecked() && pago.isEmpty())
            return recusar(QStringLiteral("Informe a data do pagamento (dd/mm/aaaa)."), pagoEm);
        // Works on a copy that keeps the id, group and month of the original, so a failed save
        // leaves despesa as the caller passed it.
        Condominio::Despesa d = despesa;
        d.categoria = categoria->currentText().trimmed();
        d.descricao = descricao->text().trimmed();
        d.fornecedor = fornecedor->text().trimmed();
        d.valor = valor->valor();
        d.vencimento = venc;
        // Clearing the box drops both the date and the payment method, even though the disabled
        // fields may still show them.
        d.pago_em = paga->isChecked() ? pago : QString();
        d.forma_pagamento = paga->isChecked() ? forma->currentData().toString() : QString();
        d.rateavel = rateavel->isChecked();
        d.observacoes = observacoes->text().trimmed();
        QString erro;
        if (!Condominio::salvarDespesa(d, &erro))
            return recusar(QStringLiteral("Não foi possível gravar a despesa:\n") + erro, valor);
        despesa = d;
        dlg.accept();
    });
    return dlg.exec() == QDialog::Accepted;
}

void CondominioView::novaDespesa()
{
    const int grupo = condominioAtual();
    if (grupo <= 0)
        return;
    // The id is not set here, and salvarDespesa takes an id of zero or less as a new record.
    Condominio::Despesa d;
    d.id_grupo = grupo;
    d.competencia = competencia();
    if (editarDespesa(d, QStringLiteral("Nova despesa de <b>%1</b> em %2").arg(m_condominio->currentText().toHtmlEscaped(),
                                                                               mesBr(d.competencia)))) {
        // Only the expenses are loaded again: apportioned quotas on screen come from the previous
        // month, so an expense of this month does not change them.
        carregarDespesas();
        // carregarDespesas has just restored the earlier selection; the new row is found by the id
        // that the save put in d, since sorting by due date may place it anywhere.
        for (int i = 0; i < m_despesas->rowCount(); ++i)
            if (m_despesas->item(i, 0)->data(Qt::UserRole).toLongLong() == d.id)
                m_despesas->selectRow(i);
        atualizarBotoes();
    }
}

void CondominioView::alterarDespesa()
{
    const qint64 id = despesaSelecionada();
    if (id <= 0)
        return;
    Condominio::Despesa escolhida;
    // Read again from the database, so the dialog starts from what is stored now and not from the
    // table, which may be out of date.
    for (const Condominio::Despesa &d : Condominio::despesasDoMes(condominioAtual(), competencia()))
        if (d.id == id)
            escolhida = d;
    // No match means that the expense was deleted or left this month or condominium; the reload
    // takes the stale row off the screen.
    if (escolhida.id <= 0) {
        TextoPuro::informar(this, kTituloDespesa, QStringLiteral("A despesa não existe mais."));
        carregar();
        return;
    }
    if (editarDespesa(escolhida, QStringLiteral("Despesa de <b>%1</b> em %2").arg(m_condominio->currentText().toHtmlEscaped(),
                                                                                  mesBr(escolhida.competencia))))
        carregar();
}

void CondominioView::excluirDespesa()
{
    const qint64 id = despesaSelecionada();
    if (id <= 0)
        return;
    const int linha = BuscaNaLista::linhaSelecionada(m_despesas);
    const QString nome = linha >= 0 ? m_despesas->item(linha, 1)->text() : QString();
    // No is the default button, so pressing Enter at once does not delete.
    if (TextoPuro::perguntar(this, QStringLiteral("Excluir despesa"),
                              QStringLiteral("Excluir a despesa \"%1\" de %2?").arg(nome, m_despesas->item(linha, 6)->text()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!Condominio::excluirDespesa(id, &erro))
        TextoPuro::avisar(this, QStringLiteral("Excluir despesa"), QStringLiteral("Não foi possível excluir:\n") + erro);
    // Reloads after a failure too, so a row that was already deleted elsewhere disappears from the
    // table.
    carregar();
}

void CondominioView::alterarCota()
{
    const qint64 imovel = unidadeSelecionada();
    if (imovel <= 0)
        return;
    Condominio::CotaDaUnidade cota;
    // The quotas are read again for the same reason as in alterarDespesa; a unit that is no longer
    // active is not in this list.
    for (const Condominio::CotaDaUnidade &c : Condominio::cotasDoCondominio(condominioAtual()))
        if (c.imovel == imovel)
            cota = c;
    if (cota.imovel <= 0) {
        TextoPuro::informar(this, kTituloCota, QStringLiteral("A unidade não está mais ativa neste condomínio."));
        carregar();
        return;
    }
    QDialog dlg(this);
    dlg.setWindowTitle(kTituloCota);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b> · %2").arg(cota.unidade.toHtmlEscaped(),
                                                                      m_condominio->currentText().toHtmlEscaped()),
                                 &dlg));
    layout->addWidget(new QLabel(QStringLiteral("Quem paga a cota:"), &dlg));
    auto *automatico = new QRadioButton(QStringLiteral("Automático: o inquilino do contrato ativo, senão o proprietário de "
                                                       "maior parte"),
                                        &dlg);
    automatico->setObjectName(QStringLiteral("automatico"));
    auto *outra = new QRadioButton(QStringLiteral("Esta pessoa:"), &dlg);
    outra->setObjectName(QStringLiteral("outraPessoa"));
    // Holds the chosen person apart from the radio buttons, so switching to automatic and back
    // does not lose the choice. Only the marked button decides what is saved.
    qint64 escolhida = cota.responsavel;
    auto *nome = TextoPuro::novoRotulo(escolhida > 0 ? EscolherPessoa::nomeComDocumento(int(escolhida)) : QStringLiteral("—"), &dlg);
    nome->setObjectName(QStringLiteral("nomeDoResponsavel"));
    auto *escolher = new QPushButton(QStringLiteral("Escolher..."), &dlg);
    (escolhida > 0 ? outra : automatico)->setChecked(true);
    layout->addWidget(automatico);
    auto *linhaPessoa = new QHBoxLayout;
    linhaPessoa->addWidget(outra);
    linhaPessoa->addWidget(nome, 1);
    linhaPessoa->addWidget(escolher);
    layout->addLayout(linhaPessoa);
    auto *form = new QFormLayout;
    auto *valor = new CampoValor(&dlg);
    valor->setObjectName(QStringLiteral("valorFixo"));
    valor->definirValor(cota.valor_fixo);
    valor->setToolTip(QStringLiteral("Na cota fixa: R$ 0,00 usa a cota padrão do condomínio. No rateio não conta."));
    form->addRow(QStringLiteral("Cota fixa:"), valor);
    layout->addLayout(form);
    auto *ativa = new QCheckBox(QStringLiteral("Cobrar a cota desta unidade"), &dlg);
    ativa->setObjectName(QStringLiteral("ativa"));
    ativa->setChecked(cota.ativa);
    layout->addWidget(ativa);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Gravar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(botoes);
    // An id of zero or less leaves the dialog as it was; choosing someone also marks "Esta
    // pessoa", so the choice takes effect without another click.
    connect(escolher, &QPushButton::clicked, &dlg, [&] {
        const int id = EscolherPessoa::escolher(&dlg, QStringLiteral("Quem paga a cota"), 0, QString());
        if (id > 0) {
            escolhida = id;
            TextoPuro::rotulo(nome, EscolherPessoa::nomeComDocumento(id));
            outra->setChecked(true);
        }
    });
    connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    connect(botoes, &QDialogButtonBox::accepted, &dlg, [&] {
        // Without this test a zero would be saved, and zero means automatic, the opposite of the
        // button marked on screen.
        if (outra->isChecked() && escolhida <= 0) {
            TextoPuro::avisar(&dlg, kTituloCota, QStringLiteral("Escolha quem paga, ou marque automático."));
            return;
        }
        QString erro;
        // Automatic is stored as 0 and no name is recorded, so the payer is worked out again at
        // each load and follows a change of tenant or owner.
        if (!Condominio::salvarCota(cota.imovel, outra->isChecked() ? escolhida : 0, valor->valor(), ativa->isChecked(), &erro)) {
            TextoPuro::avisar(&dlg, kTituloCota, QStringLiteral("Não foi possível gravar a cota:\n") + erro);
            return;
        }
        dlg.accept();
    });
    // The expense tab shows nothing that depends on a quota, so only the quota table is rebuilt.
    if (dlg.exec() == QDialog::Accepted)
        carregarCotas();
}

void CondominioView::alterarSaldoInicial()
{
    const int grupo = condominioAtual();
    if (grupo <= 0)
        return;
    const Condominio::SaldoInicial atual = Condominio::saldoInicial(grupo);
    QDialog dlg(this);
    dlg.setWindowTitle(kTituloSaldo);
    auto *layout = new QVBoxLayout(&dlg);
    auto *explica = new QLabel(QStringLiteral("O dinheiro que <b>%1</b> tinha no começo de um mês (o extrato da conta do "
                                              "condomínio). O balancete leva o saldo a partir dele.")
                                   .arg(m_condominio->currentText().toHtmlEscaped()),
                               &dlg);
    explica->setWordWrap(true);
    layout->addWidget(explica);
    auto *usar = new QCheckBox(QStringLiteral("Usar saldo inicial"), &dlg);
    usar->setObjectName(QStringLiteral("usar"));
    usar->setChecked(!atual.competencia.isEmpty());
    layout->addWidget(usar);
    auto *form = new QFormLayout;
    auto *linhaMes = new QHBoxLayout;
    auto *mes = new QComboBox(&dlg);
    mes->setObjectName(QStringLiteral("mes"));
    for (int m = 1; m <= 12; ++m)
        mes->addItem(QLocale().monthName(m, QLocale::LongFormat), m);
    auto *ano = new QSpinBox(&dlg);
    ano->setObjectName(QStringLiteral("ano"));
    ano->setRange(2000, 2100);
    // With no balance saved, the dialog proposes the month on screen.
    const QString base = atual.competencia.isEmpty() ? competencia() : atual.competencia;
    // "2024-03" gives "03", that is 3, and index 2, since the combo counts from zero.
    mes->setCurrentIndex(base.mid(5, 2).toInt() - 1);
    ano->setValue(base.left(4).toInt());
    linhaMes->addWidget(mes);
    linhaMes->addWidget(ano);
    form->addRow(QStringLiteral("No começo de:"), linhaMes);
    auto *valor = new CampoValor(&dlg);
    valor->setObjectName(QStringLiteral("valor"));
    // The field shows the amount without its sign, and the check box below carries it: a stored
    // -150 appears as 150 with "Negativo" ticked, and saving turns it back into -150.
    valor->definirValor(std::abs(atual.valor));
    form->addRow(QStringLiteral("Saldo:"), valor);
    auto *negativo = new QCheckBox(QStringLiteral("Negativo (o condomínio devia)"), &dlg);
    negativo->setObjectName(QStringLiteral("negativo"));
    negativo->setChecked(atual.valor < 0);
    form->addRow(QString(), negativo);
    layout->addLayout(form);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Gravar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    connect(botoes, &QDialogButtonBox::accepted, &dlg, [&] {
        Condominio::SaldoInicial s;
        // With the box cleared, s keeps its empty month, which salvarSaldoInicial takes as an
        // order to remove the balance.
        if (usar->isChecked()) {
            s.competencia = QStringLiteral("%1-%2").arg(ano->value()).arg(mes->currentData().toInt(), 2, 10, QLatin1Char('0'));
            s.valor = negativo->isChecked() ? -valor->valor() : valor->valor();
        }
        QString erro;
        if (!Condominio::salvarSaldoInicial(grupo, s, &erro)) {
            TextoPuro::avisar(&dlg, kTituloSaldo, QStringLiteral("Não foi possível gravar o saldo inicial:\n") + erro);
            return;
        }
        dlg.accept();
    });
    // The balance appears only in the totals line of the expenses, so the quotas are not loaded
    // again.
    if (dlg.exec() == QDialog::Accepted)
        carregarDespesas();
}

void CondominioView::emitirBalancete()
{
    const int grupo = condominioAtual();
    // The label is shown while a PDF is being made, so this refuses a second request during that
    // time.
    if (grupo <= 0 || !m_gerandoBalancete->isHidden())
        return;
    // Os números vêm do banco aqui (poucas consultas); o PDF de um condomínio grande leva segundos e é feito
    // numa linha à parte, com o cursor de espera e o aviso na tela, e guardado aqui quando fica pronto
    Condominio::Balancete b;
    QString erro;
    // Quem não pode emitir fica sabendo antes de esperar pelo PDF (a gravação confere de novo)
    if (!Usuarios::exigirNivel(QStringLiteral("despesas"), 1, &erro) || !Condominio::montarBalancete(grupo, competencia(), &b, &erro)) {
        TextoPuro::avisar(this, kTituloBalancete, QStringLiteral("Não foi possível emitir o balancete:\n") + erro);
        return;
    }
    // The HTML is built here so that the thread receives only finished text and needs neither the
    // database nor the screen.
    const QString html = Condominio::htmlDoBalancete(b);
    m_balancete->setEnabled(false);
    m_gerandoBalancete->setText(QStringLiteral("⏳ Gerando o balancete de %1 em PDF...").arg(mesBr(b.competencia)));
    m_gerandoBalancete->show();
    setCursor(Qt::BusyCursor);

    // Both lambdas share this buffer, and it lives until the last of them is destroyed. No lock is
    // needed: the thread writes it, and it is read only after finished.
    auto pdf = std::make_shared<QByteArray>();
    QThread *linha = QThread::create([html, pdf] { *pdf = ModelosDocumento::gerarPdf(html); });
    // The thread object deletes itself after it ends, so this class keeps no pointer to it.
    connect(linha, &QThread::finished, linha, &QObject::deleteLater);
    // Having this as context makes the lambda run on the screen's thread, where widgets may be
    // used, and cancels it if the screen is destroyed first; the PDF is then not stored. b is
    // copied, so changing the month meanwhile does not affect the balance sheet being saved.
    connect(linha, &QThread::finished, this, [this, b, pdf] {
        unsetCursor();
        // Hidden before atualizarBotoes, which reads the label to decide whether the button may be
        // enabled again.
        m_gerandoBalancete->hide();
        atualizarBotoes();
        QString motivo;
        // Stored before it is opened, so a viewer that fails to open does not lose the document; a
        // result of zero or less means that it was not stored.
        if (Condominio::guardarBalancete(b, *pdf, &motivo) <= 0) {
            TextoPuro::avisar(this, kTituloBalancete, QStringLiteral("Não foi possível emitir o balancete:\n") + motivo);
            return;
        }
        motivo.clear();
        if (!ModelosDocumento::abrirPdf(Condominio::nomeDoBalancete(b), *pdf, &motivo))
            TextoPuro::avisar(this, kTituloBalancete,
                              QStringLiteral("O balancete foi guardado em Documentos, mas não abriu:\n") + motivo);
    });
    // Started only after both connections are made, so that a very short run cannot finish before
    // anyone is listening.
    linha->start();
}

void CondominioView::abrirRegraDeCobranca()
{
    const int grupo = condominioAtual();
    if (grupo <= 0 || !abridorDoGrupo())
        return;
    abridorDoGrupo()(this, grupo);
    // The rule sets the charging mode, the division and the reserve fund, so the quotas are worked
    // out again once the opener returns.
    carregar();
}

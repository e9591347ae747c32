/*
 * Shows the accounts payable of one month in a table, with filters, totals and the buttons that
 * act on the selected account. Changing a filter or the month leads to carregar, which reads the
 * list into m_contas, rebuilds the rows, and then refreshes the totals and the buttons. Each row
 * keeps its account id in the Vencimento cell; idSelecionado reads it back and contaDaLista turns
 * it into the loaded record. m_mes holds the first day of the month shown, and the date range and
 * month label are both derived from it.
 */
#include "financeiro/ContasPagarView.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "condominio/BotaoSeta.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace {

// Key for the permission lookup, used both when hiding buttons in the constructor and when
// checking a double-click.
const QString kModulo = QStringLiteral("contas_pagar");
const QString kVerde = QStringLiteral("#2f9e44");
const QString kVermelho = QStringLiteral("#d64545");
const QString kAmarelo = QStringLiteral("#b08900");

// The order must match the header labels set in the constructor. NColunas stays last because its
// value is the column count. Vencimento is also the column whose item carries the account id.
enum Coluna { Vencimento = 0, Favorecido, Descricao, Categoria, Imovel, Valor, Situacao, NColunas };

} // namespace

QString ContasPagarView::dinheiro(double valor) { return Lancamentos::dinheiro(valor); }

QTableWidgetItem *ContasPagarView::itemDeTabela(const QString &texto, bool alinhado)
{
    // Created without a parent: the item belongs to the caller until setItem hands it to a table,
    // which then owns it.
    auto *item = new QTableWidgetItem(texto);
    if (alinhado)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The initial month is found by stepping back to day 1: on the 17th, 1 - 17 = -16 days gives the
// 1st of the same month.
ContasPagarView::ContasPagarView(QWidget *parent)
    : TelaBase(parent),
      m_mes(QDate::currentDate().addDays(1 - QDate::currentDate().day()))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->addWidget(criarTituloTela(QStringLiteral("Contas a pagar"), this));

    auto *dica = new QLabel(
        QStringLiteral("O que a imobiliária tem a pagar, num lugar só: os <b>repasses</b> aos proprietários, os "
                       "<b>fornecedores</b> (consertos, que podem ser descontados do repasse) e as despesas do "
                       "<b>escritório</b>. O tarvelo não paga sozinho: em <b>Pagar</b> aparece a chave PIX (ou o banco) "
                       "do favorecido para você pagar no seu banco e dar a baixa aqui."),
        this);
    dica->setObjectName(QStringLiteral("dica"));
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    lay->addWidget(dica);

    auto *filtros = new QHBoxLayout;
    m_situacao = new QComboBox(this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    // The second argument is the key that carregar passes to listar and that totais compares
    // against, so the visible text can change freely but the key cannot. Being the first item
    // added, this one is the initial filter.
    m_situacao->addItem(QStringLiteral("A pagar"), QStringLiteral("apagar"));
    m_situacao->addItem(QStringLiteral("Pagas"), QStringLiteral("pagas"));
    m_situacao->addItem(QStringLiteral("Todas"), QStringLiteral("todas"));
    filtros->addWidget(m_situacao);
    filtros->addSpacing(12);
    const BotaoSeta::SetasDoMes setas = BotaoSeta::criarSetasDoMes(this, filtros);
    BotaoSeta *anterior = setas.anterior;
    BotaoSeta *proximo = setas.proximo;
    m_rotuloMes = setas.rotulo;
    filtros->addSpacing(12);
    m_categoria = new QComboBox(this);
    m_categoria->setObjectName(QStringLiteral("categoria"));
    m_categoria->addItem(QStringLiteral("Todas as categorias"), QString());
    for (const auto &c : ContasPagar::categorias())
        m_categoria->addItem(c.second, c.first);
    filtros->addWidget(m_categoria);
    filtros->addStretch();
    lay->addLayout(filtros);

    m_tabela = new QTableWidget(0, NColunas, this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Favorecido"),
                                         QStringLiteral("Descrição"), QStringLiteral("Categoria"),
                                         QStringLiteral("Imóvel"), QStringLiteral("Valor"), QStringLiteral("Situação")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setSectionResizeMode(Descricao, QHeaderView::Stretch);
    lay->addWidget(m_tabela, 1);

    m_totais = new QLabel(this);
    m_totais->setObjectName(QStringLiteral("totais"));
    m_totais->setTextFormat(Qt::RichText);
    lay->addWidget(m_totais);

    // Duas fileiras: as oito numa só pediam à janela mais largura que uma tela de 1366 tem ao lado do menu
    auto *botoes = new QHBoxLayout;
    auto *deTodoMes = new QHBoxLayout;
    // Builds a button, names it, adds the tooltip only when one is given, and appends it to the
    // chosen row. The pointer is returned so that the member can be connected and enabled later.
    const auto botao = [this](QHBoxLayout *fileira, const QString &texto, const QString &nome,
                              const QString &dicaDoBotao = QString()) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        if (!dicaDoBotao.isEmpty())
            b->setToolTip(dicaDoBotao);
        ajustarLarguraDoBotao(b);
        fileira->addWidget(b);
        return b;
    };
    botoes->addStretch();
    m_nova = botao(botoes, QStringLiteral("Nova conta..."), QStringLiteral("nova"));
    m_alterar = botao(botoes, QStringLiteral("Alterar..."), QStringLiteral("alterar"));
    m_pagar = botao(botoes, QStringLiteral("Pagar..."), QStringLiteral("pagar"),
                    QStringLiteral("Mostra a chave PIX / o banco do favorecido e dá a baixa (data, valor e forma)"));
    m_desfazer = botao(botoes, QStringLiteral("Desfazer o pagamento"), QStringLiteral("desfazer"));
    m_comprovante = botao(botoes, QStringLiteral("Comprovante..."), QStringLiteral("comprovante"),
                          QStringLiteral("Guarda o comprovante (PDF ou foto) em Documentos, junto da conta"));
    m_excluir = botao(botoes, QStringLiteral("Excluir"), QStringLiteral("excluir"));
    botoes->addStretch();
    lay->addLayout(botoes);
    // As contas de todo mês e as dos repasses, na fileira de baixo
    deTodoMes->addStretch();
    m_recorrentes = botao(deTodoMes, QStringLiteral("Recorrentes..."), QStringLiteral("recorrentes"),
                          QStringLiteral("As contas de todo mês (aluguel do escritório, contador, internet...): a conta "
                                         "do mês aparece sozinha"));
    m_repasses = botao(deTodoMes, QStringLiteral("Repasses do mês..."), QStringLiteral("repassesDoMes"),
                       QStringLiteral("Cria as contas a pagar dos repasses aos proprietários de um mês (o que foi "
                                      "recebido e ainda não foi repassado)"));
    deTodoMes->addStretch();
    lay->addLayout(deTodoMes);

    // A regra da janela esconde pela legenda "Nova conta", "Alterar", "Pagar" e "Excluir"; estes quatro
    // não têm legenda que a regra conheça, e quem só vê não deve tê-los
    if (Usuarios::nivel(kModulo) < 2)
        for (QPushButton *b : {m_desfazer, m_comprovante, m_recorrentes, m_repasses})
            b->hide();

    // The filters are connected only after being filled: adding the first item to an empty combo
    // box changes its index, and carregar would then run before the table and labels exist.
    connect(m_situacao, &QComboBox::currentIndexChanged, this, &ContasPagarView::carregar);
    connect(m_categoria, &QComboBox::currentIndexChanged, this, &ContasPagarView::carregar);
    connect(anterior, &QPushButton::clicked, this, [this]() { mudarMes(-1); });
    connect(proximo, &QPushButton::clicked, this, [this]() { mudarMes(1); });
    // The selected rows and the current row can change independently in Qt, so both signals
    // refresh the buttons.
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ContasPagarView::atualizarBotoes);
    connect(m_tabela->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ContasPagarView::atualizarBotoes);
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &ContasPagarView::duploClique);
    // Goes through duploClique rather than editar, so this path meets the same permission check as
    // a double-click.
    BuscaNaLista::ligar(nullptr, m_tabela, [this]() { duploClique(); });
    // Zero stands for no existing account; contaDaLista likewise treats ids of zero or less as
    // absent.
    connect(m_nova, &QPushButton::clicked, this, [this]() { editar(0); });
    // idSelecionado may return 0, but this button is enabled only while an open account is
    // selected, so a click passes a real id.
    connect(m_alterar, &QPushButton::clicked, this, [this]() { editar(idSelecionado()); });
    connect(m_pagar, &QPushButton::clicked, this, &ContasPagarView::pagar);
    connect(m_desfazer, &QPushButton::clicked, this, &ContasPagarView::desfazer);
    connect(m_comprovante, &QPushButton::clicked, this, &ContasPagarView::comprovante);
    connect(m_excluir, &QPushButton::clicked, this, &ContasPagarView::excluir);
    connect(m_recorrentes, &QPushButton::clicked, this, &ContasPagarView::recorrentes);
    connect(m_repasses, &QPushButton::clicked, this, &ContasPagarView::repassesDoMes);

    // As contas do mês das recorrentes (só no computador responsável da rede) antes da primeira carga:
    // é o sistema que as gera, também para quem só vê a tela
    {
        // The inner block destroys this object before carregar runs, limiting it to the generation
        // of the recurring accounts.
        const Usuarios::PeloSistema sistema;
        ContasPagar::gerarRecorrentes(m_mes);
    }
    carregar();
}

// Rebuilds everything from the current filters and m_mes. It replaces m_contas, so any pointer
// obtained earlier from contaDaLista is invalid afterwards.
void ContasPagarView::carregar()
{
    m_rotuloMes->setText(Lancamentos::competenciaPorExtenso(m_mes.toString(QStringLiteral("yyyy-MM"))));
    const QString situacao = m_situacao->currentData().toString();
    const QString categoria = m_categoria->currentData().toString();
    // The end of the range is the day before the next month starts, which handles every month
    // length: 1 February 2024 becomes 1 March, then 29 February.
    m_contas = ContasPagar::listar(situacao, m_mes, m_mes.addMonths(1).addDays(-1), categoria);

    const QDate hoje = QDate::currentDate();
    const QString br = QStringLiteral("dd/MM/yyyy");
    double aPagar = 0;
    double vencidas = 0;
    double pago = 0;

    m_tabela->clearSelection();
    // Dropping to zero rows first discards the old items, so no cell from the previous list
    // survives into the new one.
    m_tabela->setRowCount(0);
    m_tabela->setRowCount(static_cast<int>(m_contas.size()));
    for (int r = 0; r < m_contas.size(); ++r) {
        const ContasPagar::Conta &c = m_contas.at(r);
        auto *vence = itemDeTabela(c.vencimento.isValid() ? c.vencimento.toString(br) : QString());
        // The id travels with the row, so finding the selected account does not depend on its
        // position in m_contas.
        vence->setData(Qt::UserRole, c.id);
        m_tabela->setItem(r, Vencimento, vence);
        m_tabela->setItem(r, Favorecido, itemDeTabela(c.nome_pessoa));
        QString descricao = c.descricao;
        if (c.descontar_repasse)
            descricao += QStringLiteral("  (desconta do repasse)");
        m_tabela->setItem(r, Descricao, itemDeTabela(descricao));
        m_tabela->setItem(r, Categoria, itemDeTabela(ContasPagar::nomeDaCategoria(c.categoria)));
        m_tabela->setItem(r, Imovel, itemDeTabela(c.descricao_imovel));

        // A valid payment date is what marks an account as paid; atualizarBotoes uses the same
        // test, and the two must agree.
        const bool paga = c.pago_em.isValid();
        // A paid account shows what was actually paid, which is also what the paid total sums.
        m_tabela->setItem(r, Valor, itemDeTabela(dinheiro(paga ? c.valor_pago : c.valor), true));

        QString texto;
        QString cor;
        if (paga) {
            texto = QStringLiteral("Paga em ") + c.pago_em.toString(br);
            if (!c.forma.isEmpty())
                texto += QStringLiteral(" (") + ContasPagar::nomeDaForma(c.forma) + QStringLiteral(")");
            if (c.id_doc_comprovante >= 1)
                texto += QStringLiteral(" 📎");
            cor = kVerde;
            pago += c.valor_pago;
        } else if (c.vencimento.isValid() && c.vencimento < hoje) {
            // Counts whole days past due: due on the 10th and seen on the 13th gives 3. An account
            // due today is not yet overdue, since the comparison above is strict.
            texto = QStringLiteral("Vencida há %1 dia(s)").arg(Fmt::inteiro(c.vencimento.daysTo(hoje)));
            cor = kVermelho;
            aPagar += c.valor;
            // Overdue amounts go into both sums, so vencidas is a part of aPagar: 100 overdue plus
            // 50 still to come gives 150 to pay, 100 of it overdue.
            vencidas += c.valor;
        } else {
            texto = QStringLiteral("A pagar");
            cor = kAmarelo;
            aPagar += c.valor;
        }
        auto *estado = itemDeTabela(texto);
        estado->setForeground(QColor(cor));
        m_tabela->setItem(r, Situacao, estado);
    }
    // Nenhuma linha corrente depois da carga: os botões da seleção esperam a escolha do usuário
    m_tabela->selectionModel()->clearCurrentIndex();

    ajustarColunas(m_tabela);
    // Set again after ajustarColunas so that the description column takes the spare width whatever
    // mode that call left.
    m_tabela->horizontalHeader()->setSectionResizeMode(Descricao, QHeaderView::Stretch);

    totais(aPagar, vencidas, pago);
    // Called explicitly because a reload that changes no selection emits no signal to refresh the
    // buttons.
    atualizarBotoes();
}

void ContasPagarView::totais(double aPagar, double vencidas, double pago)
{
    const QString situacao = m_situacao->currentData().toString();
    QStringList partes;
    // The two tests exclude the opposite filter instead of matching their own, so "todas" passes
    // both and shows both totals, while the other filters show one each.
    if (situacao != QLatin1String("pagas")) {
        QString parte = QStringLiteral("A pagar: <b>") + dinheiro(aPagar) + QStringLiteral("</b>");
        // A small margin replaces a comparison with zero, so rounding residue in the sum of
        // doubles does not bring up the overdue part.
        if (vencidas > 0.004)
            parte += QStringLiteral(" (<span style='color:%1'>vencidas: %2</span>)").arg(kVermelho, dinheiro(vencidas));
        partes << parte;
    }
    if (situacao != QLatin1String("apagar"))
        partes << QStringLiteral("Pago: <b>") + dinheiro(pago) + QStringLiteral("</b>");
    m_totais->setText(QStringLiteral("%1 conta(s) · ").arg(Fmt::inteiro(m_contas.size())) + partes.join(QStringLiteral(" · ")));
}

// The result points into m_contas and is valid only until the next carregar. Callers must handle
// null.
const ContasPagar::Conta *ContasPagarView::contaDaLista(int id) const
{
    if (id <= 0)
        return nullptr;
    for (const ContasPagar::Conta &c : m_contas)
        if (c.id == id)
            return &c;
    return nullptr;
}

void ContasPagarView::atualizarBotoes()
{
    const int id = idSelecionado();
    const ContasPagar::Conta *conta = contaDaLista(id);
    // With no account found, paga and aberta are both false and the buttons that depend on them
    // are disabled.
    const bool paga = conta && conta->pago_em.isValid();
    const bool aberta = conta && !paga;
    m_alterar->setEnabled(aberta);
    m_pagar->setEnabled(aberta);
    m_excluir->setEnabled(aberta);
    m_desfazer->setEnabled(paga);
    // Needs only a selected id, so a receipt can be attached whether the account is open or paid.
    m_comprovante->setEnabled(id > 0);
}

void ContasPagarView::mudarMes(int meses)
{
    m_mes = m_mes.addMonths(meses);
    // Restores the first-of-month rule that carregar relies on for its range. The year rolls over
    // by itself: December 2024 plus 1 gives 1 January 2025.
    m_mes = QDate(m_mes.year(), m_mes.month(), 1);
    carregar();
}

int ContasPagarView::idSelecionado() const
{
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    if (linha < 0)
        return 0;
    const QTableWidgetItem *item = m_tabela->item(linha, Vencimento);
    // A missing item yields 0, the same answer as no selection, so a row not yet filled during a
    // reload is harmless here.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void ContasPagarView::duploClique()
{
    // O duplo clique faz o que "Alterar..." faz, e só para quem pode alterar
    if (Usuarios::nivel(kModulo) < 2)
        return;
    // The clicked cell's row and column are not received; the account comes from the selection, as
    // with the button.
    editar(idSelecionado());
}

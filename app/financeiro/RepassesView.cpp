/*
 * Shows the payouts of one month in a table and offers the actions on the selected row. carregar
 * is the centre: it fetches the rows through Repasses::doMes, rebuilds the table, adds up the
 * totals and refreshes notices and buttons. Each table row carries its index into m_linhas, and
 * linhaSelecionada turns the selection back into that index for the actions, so table and list
 * must be replaced together. Month changes go through carregar as well.
 */
#include "financeiro/RepassesView.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "condominio/BotaoSeta.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Kept as text rather than QColor because the amber is also inserted into the HTML of the summary.
const QString kVerde = QStringLiteral("#2f9e44");
const QString kVermelho = QStringLiteral("#d64545");
const QString kAmarelo = QStringLiteral("#b08900");

// The order must match the header labels set in the constructor. NColunas stays last, since its
// value is the number of columns.
enum Coluna { Proprietario = 0, Imovel, Inquilino, Recebido, TaxaAdm, Descontos, ARepassar, Situacao, NColunas };

// Uses the default locale's decimal separator; 33.333 comes out with two decimals, as 33,33 in
// Portuguese.
QString pct(double valor) { return QLocale().toString(valor, 'f', 2); }

// The item is created without an owner; the table takes it over on setItem.
QTableWidgetItem *celula(const QString &texto, bool dinheiro = false)
{
    auto *item = new QTableWidgetItem(texto);
    if (dinheiro)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

RepassesView::RepassesView(QWidget *parent)
    : TelaBase(parent)
{
    // Até o dia 15 o que se confere ainda é o mês anterior
    const QDate hoje = QDate::currentDate();
    // Kept on day 1 so that stepping by months is exact. Opened on 10 January 2025 the screen
    // starts at December 2024; on the 16th it starts at January.
    m_mes = QDate(hoje.year(), hoje.month(), 1);
    if (hoje.day() <= 15)
        m_mes = m_mes.addMonths(-1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->addWidget(criarTituloTela(QStringLiteral("Repasses aos proprietários"), this));

    auto *dica = new QLabel(
        QStringLiteral("O que entrou dos inquilinos no mês (pela <b>data do pagamento</b>), menos a <b>taxa de "
                       "administração</b> (a % do contrato, sobre o aluguel com a multa e os juros) e os <b>descontos</b> "
                       "(conserto, IPTU pago por você...). Confira, repasse ao proprietário e clique em <b>Repassar</b> "
                       "para marcar; o <b>Extrato</b> sai em PDF para mandar a ele."),
        this);
    dica->setObjectName(QStringLiteral("dica"));
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    lay->addWidget(dica);

    auto *linhaMes = new QHBoxLayout;
    linhaMes->addWidget(new QLabel(QStringLiteral("Recebido em:"), this));
    const BotaoSeta::SetasDoMes setas = BotaoSeta::criarSetasDoMes(this, linhaMes);
    BotaoSeta *anterior = setas.anterior;
    BotaoSeta *proximo = setas.proximo;
    // carregar writes the month's name into this label, so it has to be set before the first load.
    m_rotuloMes = setas.rotulo;
    linhaMes->addStretch();
    lay->addLayout(linhaMes);

    m_tabela = new QTableWidget(0, NColunas, this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Proprietário"), QStringLiteral("Imóvel"), QStringLiteral("Inquilino"),
                                         QStringLiteral("Recebido"), QStringLiteral("Taxa adm."), QStringLiteral("Descontos"),
                                         QStringLiteral("A repassar"), QStringLiteral("Situação")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    // The last column, Situação, takes the leftover width, which is why carregar leaves it out
    // when it restores the widths.
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(m_tabela, 1);

    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_resumo->setTextFormat(Qt::RichText);
    m_resumo->setWordWrap(true);
    lay->addWidget(m_resumo);

    // Os avisos ao proprietário que não foram (ou ainda estão indo), para não se perderem numa caixa fechada
    m_avisos = new QLabel(this);
    m_avisos->setObjectName(QStringLiteral("avisos"));
    m_avisos->setTextFormat(Qt::RichText);
    m_avisos->setWordWrap(true);
    m_avisos->hide();
    lay->addWidget(m_avisos);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    // Adds each button to the row as it creates it, so the order of the calls below is the order
    // on screen.
    const auto botao = [this, botoes](const QString &texto, const QString &nome, const QString &dicaDoBotao) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setToolTip(dicaDoBotao);
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
        return b;
    };
    m_descontos = botao(QStringLiteral("Descontos..."), QStringLiteral("descontos"),
                        QStringLiteral("O que sai do repasse deste contrato no mês (conserto, IPTU pago por você...)"));
    m_repassar = botao(QStringLiteral("Repassar..."), QStringLiteral("repassar"),
                       QStringLiteral("Confere os valores e marca como repassado (data e forma)"));
    m_desfazer = botao(QStringLiteral("Desfazer"), QStringLiteral("desfazer"),
                       QStringLiteral("Volta para \"a repassar\" (ex.: marcado por engano)"));
    m_extrato = botao(QStringLiteral("Extrato (PDF)..."), QStringLiteral("extrato"),
                      QStringLiteral("O extrato do mês deste proprietário, com todos os imóveis dele (fica em Documentos)"));
    m_avisar = botao(QStringLiteral("Avisar o proprietário"), QStringLiteral("avisar"),
                     QStringLiteral("Depois de repassado: o extrato do mês (PDF) por e-mail e o aviso do repasse pelo WhatsApp "
                                    "(pelos canais que o proprietário tem na ficha)"));
    m_mandarDeNovo = botao(QStringLiteral("Mandar de novo"), QStringLiteral("mandarDeNovo"),
                           QStringLiteral("Manda outra vez só o que não foi no último aviso a este proprietário (o e-mail, "
                                          "o WhatsApp ou os dois)"));
    // Local, unlike the other buttons: it concerns the whole month, so the selection never enables
    // or disables it.
    QPushButton *comissoesDoMes = botao(QStringLiteral("Comissões do mês..."), QStringLiteral("comissoes"),
                                        QStringLiteral("Quanto cada corretor tem a receber da intermediação dos contratos "
                                                       "novos do mês"));
    botoes->addStretch();
    lay->addLayout(botoes);

    connect(anterior, &QPushButton::clicked, this, [this]() { mudarMes(-1); });
    connect(proximo, &QPushButton::clicked, this, [this]() { mudarMes(1); });
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &RepassesView::atualizarBotoes);
    connect(m_descontos, &QPushButton::clicked, this, &RepassesView::editarDescontos);
    connect(m_repassar, &QPushButton::clicked, this, &RepassesView::repassar);
    connect(m_desfazer, &QPushButton::clicked, this, &RepassesView::desfazer);
    connect(m_extrato, &QPushButton::clicked, this, &RepassesView::extrato);
    // Passes the person and not the row, since the statement covers all the properties that owner
    // has in the month.
    connect(m_avisar, &QPushButton::clicked, this, [this]() {
        const int i = linhaSelecionada();
        if (i >= 0 && m_linhas.at(i).id_pessoa > 0)
            mandarExtrato(m_linhas.at(i).id_pessoa);
    });
    connect(m_mandarDeNovo, &QPushButton::clicked, this, &RepassesView::mandarDeNovo);
    connect(comissoesDoMes, &QPushButton::clicked, this, &RepassesView::comissoes);
    // The signal brings row and column and the slot takes neither: Qt drops them, and duploClique
    // works from the selection.
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &RepassesView::duploClique);
    BuscaNaLista::ligar(nullptr, m_tabela, [this]() { duploClique(); });

    // Comes after every widget and connection, because the load writes into the table, the labels
    // and the buttons.
    carregar();
    TecladoDaTela::preparar(this);
}

// The month in the "yyyy-MM" form under which Repasses stores and looks up payouts and discounts.
QString RepassesView::competencia() const { return m_mes.toString(QStringLiteral("yyyy-MM")); }

void RepassesView::mudarMes(int meses)
{
    m_mes = m_mes.addMonths(meses);
    carregar();
}

// Gives a position in m_linhas, not a table row, or -1 when nothing usable is selected. Callers
// must test for -1 before indexing the list.
int RepassesView::linhaSelecionada() const
{
    const QList<QTableWidgetItem *> escolhidos = m_tabela->selectedItems();
    if (escolhidos.isEmpty())
        return -1;
    // Whichever cell was selected, the index is read from the owner's cell, the only one carregar
    // stores it in.
    const QTableWidgetItem *primeiro = m_tabela->item(escolhidos.first()->row(), Proprietario);
    if (!primeiro)
        return -1;
    bool ok = false;
    // ok matters here: an item without the stored number would convert to 0, which is a valid
    // position and would point at the first row.
    const int i = primeiro->data(Qt::UserRole).toInt(&ok);
    if (!ok || i < 0 || i >= m_linhas.size())
        return -1;
    return i;
}

// Também o mês sem o que repassar se registra: a taxa de intermediação e os descontos ficam cobrados do
// proprietário (nunca pagos a ele)
bool RepassesView::podeRepassar(const Repasses::Linha &linha) { return linha.id_pessoa > 0 && linha.id <= 0; }

// Expects a negative net and flips the sign: -50 is shown as a debt of 50. It starts in lower case
// because some callers append it to other text.
QString RepassesView::textoDoQueDeve(double valor)
{
    return QStringLiteral("o proprietário deve %1").arg(Lancamentos::dinheiro(-valor));
}

// Rebuilds everything for the current month while keeping the user's selection where possible. It
// also runs on the first load, with an empty table, when there is nothing to restore.
void RepassesView::carregar()
{
    int contratoEscolhido = 0;
    int pessoaEscolhida = -1;
    // Remembered by contract and person, since positions may shift in the new list, and read
    // before m_linhas is replaced.
    if (const int i = linhaSelecionada(); i >= 0) {
        contratoEscolhido = m_linhas.at(i).id_contrato;
        pessoaEscolhida = m_linhas.at(i).id_pessoa;
    }

    const QString mes = competencia();
    m_rotuloMes->setText(Lancamentos::competenciaPorExtenso(mes));

    // Emptied before the new list arrives: clearing the selection can fire atualizarBotoes, which
    // looks rows up in m_linhas, so the old rows must go while the old list is still there.
    m_tabela->clearSelection();
    m_tabela->setRowCount(0);
    m_linhas = Repasses::doMes(mes);

    double aRepassar = 0;
    double jaRepassado = 0;
    double devido = 0; // o que os proprietários devem nos meses sem o que repassar
    double taxas = 0;
    int quantos = 0;
    bool partesForaDe100 = false;
    const QIcon alerta = style()->standardIcon(QStyle::SP_MessageBoxWarning);

    for (int i = 0; i < m_linhas.size(); ++i) {
        const Repasses::Linha &l = m_linhas.at(i);
        const int r = m_tabela->rowCount();
        m_tabela->insertRow(r);

        auto *dono = celula(l.proprietario);
        // The link back to m_linhas that linhaSelecionada depends on.
        dono->setData(Qt::UserRole, i);
        QStringList dicaDono;
        // 99.995 is where two decimals would round to 100.00, so a sole owner gets no note and one
        // with 50% does.
        if (l.percentual < 99.995)
            dicaDono << QStringLiteral("A parte dele(a) no imóvel: %1%").arg(pct(l.percentual));
        // Rows without an owner skip this test; they get their own warning in the Situação column.
        // With parts of 60 and 30 the sum is 90, and the first owner receives 60/90 of the amount,
        // about 66.67%.
        if (l.id_pessoa > 0 && !Repasses::partesSomam100(l)) {
            // Cada um recebe a sua parte sobre a soma das partes: a conta fecha, mas o cadastro pede conferência
            partesForaDe100 = true;
            dono->setIcon(alerta);
            dicaDono << QStringLiteral("⚠ As partes dos proprietários deste imóvel somam %1%, e não 100%: cada um "
                                       "recebe a sua parte sobre essa soma. Confira em Imóveis → Proprietários.")
                            .arg(pct(l.somaDosPercentuais));
        }
        if (!dicaDono.isEmpty())
            dono->setToolTip(TextoPuro::dica(dicaDono.join(QLatin1Char('\n'))));
        m_tabela->setItem(r, Proprietario, dono);
        m_tabela->setItem(r, Imovel, celula(l.imovel));
        m_tabela->setItem(r, Inquilino, celula(l.inquilino));
        m_tabela->setItem(r, Recebido, celula(Lancamentos::dinheiro(l.recebido), true));

        auto *taxa = celula(Lancamentos::dinheiro(l.taxa_valor), true);
        // The fee has its own base, base_taxa, which may differ from the amount received in the
        // column beside it, so the tooltip shows both rate and base.
        taxa->setToolTip(QStringLiteral("%1% sobre %2 (aluguel, multa e juros)")
                             .arg(pct(l.taxa_pct), Lancamentos::dinheiro(l.base_taxa)));
        m_tabela->setItem(r, TaxaAdm, taxa);

        // The cell adds the ordinary discounts to the intermediation fee, and the tooltip takes
        // them apart: discounts of 150 and a fee of 500 show as 650.
        auto *descontos = celula(Lancamentos::dinheiro(l.descontos + l.intermediacao), true);
        QStringList linhasDesconto;
        if (l.intermediacao > 0.004)
            linhasDesconto << QStringLiteral("Taxa de intermediação (1º aluguel do contrato): ") +
                                  Lancamentos::dinheiro(l.intermediacao);
        for (const auto &d : l.listaDescontos)
            linhasDesconto << d.first + QStringLiteral(": ") + Lancamentos::dinheiro(d.second);
        if (!linhasDesconto.isEmpty())
            descontos->setToolTip(TextoPuro::dica(linhasDesconto.join(QLatin1Char('\n'))));
        m_tabela->setItem(r, Descontos, descontos);
        m_tabela->setItem(r, ARepassar, celula(Lancamentos::dinheiro(l.valor), true));

        // The order of the tests matters: first the missing owner, then the months not yet
        // registered (id <= 0) split by net, and last whatever is registered. Unregistered, -30 is
        // a debt, 0.003 is nothing to pay out and 0.01 is to be paid.
        auto *situacao = celula(QString());
        if (l.id_pessoa <= 0) {
            situacao->setText(QStringLiteral("Sem proprietário no imóvel"));
            situacao->setForeground(QColor(kVermelho));
        } else if (l.id <= 0 && l.valor < -0.004) {
            QString texto = textoDoQueDeve(l.valor);
            QString dica = QStringLiteral("A taxa e os descontos do mês passam do que entrou: não há o que repassar. "
                                          "Repassar... registra o mês com o que ele deve.");
            if (l.contratoEncerrado) {
                // Sem aluguel por vir, o que ele deve não se desconta mais sozinho
                texto = QStringLiteral("Contrato encerrado: ") + texto;
                dica = QStringLiteral("O contrato acabou com o proprietário devendo: não há mais aluguel de que descontar. "
                                      "Acerte com ele o que falta.");
            } else {
                // Here the phrase stands alone, so its first letter goes to upper case; in the
                // branch above it follows a prefix.
                texto[0] = texto.at(0).toUpper();
            }
            situacao->setText(texto);
            situacao->setForeground(QColor(kAmarelo));
            situacao->setToolTip(TextoPuro::dica(dica));
            // Subtracting a negative net raises the total: -80 adds 80 to what the owners owe.
            devido -= l.valor;
        } else if (l.id <= 0 && l.valor < 0.005) {
            situacao->setText(QStringLiteral("Nada a repassar"));
        } else if (l.id <= 0) {
            situacao->setText(QStringLiteral("A repassar"));
            situacao->setForeground(QColor(kAmarelo));
            // Sum and count grow together and only here, so the summary's number of payouts
            // matches its amount.
            aRepassar += l.valor;
            ++quantos;
        } else {
            // Sem o que repassar nada foi pago: o mês ficou registrado
            QString texto = QStringLiteral("✅ %1 em %2")
                                .arg(l.valor < 0.005 ? QStringLiteral("Registrado") : QStringLiteral("Repassado"),
                                     QDate::fromString(l.repassado_em, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM")));
            if (!l.forma.isEmpty())
                texto += QStringLiteral(" (") + Repasses::nomeDaForma(l.forma) + QStringLiteral(")");
            if (l.valor < -0.004) {
                texto += QStringLiteral(" · ") + textoDoQueDeve(l.valor);
                devido -= l.valor;
            }
            QString cor = kVerde;
            // What the payout would be today minus what was recorded: 1000 recorded and 1200 now
            // gives 200, and the result is negative when a receipt was undone.
            const double diferenca = l.valorCalculado - l.valor;
            // The small slack lets a difference of exactly one cent through: in floating point
            // 2.01 - 2.00 comes out slightly below 0.01.
            if (qAbs(diferenca) >= 0.01 - 1e-9) {
                texto += QStringLiteral(" · ⚠ diferença de %1").arg(Lancamentos::dinheiro(diferenca));
                cor = kAmarelo;
                situacao->setToolTip(QStringLiteral("Depois do repasse o valor mudou (entrou mais dinheiro, ou um recebimento "
                                                    "foi desfeito).\nHoje o líquido seria %1. Desfaça e repasse de novo, ou "
                                                    "acerte no mês seguinte.")
                                         .arg(Lancamentos::dinheiro(l.valorCalculado)));
            }
            situacao->setText(texto);
            situacao->setForeground(QColor(cor));
            // A registered month with a negative net paid nobody, so it is left out of this total;
            // its amount went into devido above.
            if (l.valor > 0)
                jaRepassado += l.valor;
        }
        m_tabela->setItem(r, Situacao, situacao);
        // Adds the fee of every row, registered or not, because the summary shows the fees of the
        // whole month.
        taxas += l.taxa_valor;

        // When the chosen payout is not in the new list, nothing is selected and the buttons end
        // up disabled.
        if (l.id_contrato == contratoEscolhido && l.id_pessoa == pessoaEscolhida)
            m_tabela->selectRow(r);
    }

    // As colunas só crescem de uma carga para outra
    QHeaderView *cabecalho = m_tabela->horizontalHeader();
    // Measured before the automatic fit so the two can be compared: a column at 140 that would now
    // fit in 120 stays at 140, and one that needs 160 grows.
    QList<int> larguras;
    for (int c = 0; c < NColunas; ++c)
        larguras << cabecalho->sectionSize(c);
    ajustarColunas(m_tabela);
    repartirLargura(m_tabela);
    for (int c = 0; c < NColunas - 1; ++c)
        m_tabela->setColumnWidth(c, qMax(cabecalho->sectionSize(c), larguras.at(c)));

    if (m_linhas.isEmpty()) {
        m_resumo->setText(QStringLiteral("Nada recebido dos inquilinos em ") + Lancamentos::competenciaPorExtenso(mes) +
                          QStringLiteral("."));
    } else {
        // All four values go into a single arg call, which replaces the markers in one pass, so a
        // value containing a percent sign can't be taken for a marker.
        QString resumo = QStringLiteral("<b>A repassar:</b> %1 (%2) &nbsp;·&nbsp; <b>Já repassado:</b> %3 &nbsp;·&nbsp; "
                                        "<b>Taxas de administração do mês:</b> %4")
                             .arg(Lancamentos::dinheiro(aRepassar),
                                  Fmt::contagem(quantos, QStringLiteral("repasse"), QStringLiteral("repasses")),
                                  Lancamentos::dinheiro(jaRepassado), Lancamentos::dinheiro(taxas));
        // Shown only when there is a debt beyond rounding leftovers, so ordinary months keep the
        // short summary.
        if (devido > 0.004)
            resumo += QStringLiteral(" &nbsp;·&nbsp; <b>Os proprietários devem:</b> %1").arg(Lancamentos::dinheiro(devido));
        if (partesForaDe100)
            resumo += QStringLiteral("<br><span style='color:%1'>⚠ Há imóvel cujas partes dos proprietários não somam 100%: "
                                     "cada um recebe a sua parte sobre a soma das partes (veja o ⚠ em Proprietário).</span>")
                          .arg(kAmarelo);
        m_resumo->setText(resumo);
    }
    mostrarAvisos();
    // Called explicitly because reloading an unselected table need not emit a selection change,
    // and the buttons would keep their earlier state.
    atualizarBotoes();
}

// Applies the conditions of each action to the selected row; without a selection, all the buttons
// handled here are off.
void RepassesView::atualizarBotoes()
{
    const int i = linhaSelecionada();
    // Points into m_linhas, so it is only good until the list is next replaced; here it doesn't
    // outlive the method.
    const Repasses::Linha *l = i >= 0 ? &m_linhas.at(i) : nullptr;
    // Notices are tracked by month and person, not by contract: two rows of the same owner share
    // one state, and a notice on its way blocks both.
    const QString chave = l ? chaveDoAviso(competencia(), l->id_pessoa) : QString();
    const bool indo = l && m_avisando.contains(chave);
    // Stays available after the payout is registered; the refusal to change the discounts comes
    // from descontosTravados, with its explanation.
    m_descontos->setEnabled(l);
    m_repassar->setEnabled(l && podeRepassar(*l));
    m_desfazer->setEnabled(l && l->id > 0);
    m_extrato->setEnabled(l && l->id_pessoa > 0);
    // Needs a registered payout and no notice in progress, so a second click can't send the same
    // one twice.
    m_avisar->setEnabled(l && l->id_pessoa > 0 && l->id > 0 && !indo);
    // On top of the conditions for a first notice, requires a recorded failure for this owner and
    // month.
    m_mandarDeNovo->setEnabled(l && l->id_pessoa > 0 && l->id > 0 && !indo && m_avisosQueFalharam.contains(chave));
}

void RepassesView::duploClique()
{
    // This path doesn't pass through the Repassar button, so its condition is tested again. A user
    // below level 2, whom marcarRepassado would refuse anyway, gets no response to the double
    // click.
    const int i = linhaSelecionada();
    if (i < 0 || !podeRepassar(m_linhas.at(i)) || Usuarios::nivel(QStringLiteral("repasses")) < 2)
        return;
    repassar();
}

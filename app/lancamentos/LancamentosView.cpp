#include "lancamentos/LancamentosView.h"
#include "comuns/TextoPuro.h"

#include "comuns/CursorDeEspera.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/ItemDeTexto.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "condominio/BotaoSeta.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/GerarMesDialog.h"
#include "lancamentos/LancamentoDialog.h"
#include "lancamentos/Lancamentos.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const int papelOrdem = Qt::UserRole + 1;

// Célula que ordena pela chave escondida: número como número, o resto como texto ("yyyy-MM-dd" por data)
class ItemOrdenavel : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem &outro) const override
    {
        const QVariant a = data(papelOrdem);
        const QVariant b = outro.data(papelOrdem);
        if (a.typeId() == QMetaType::Double)
            return a.toDouble() < b.toDouble();
        return a.toString() < b.toString();
    }
};

} // namespace

LancamentosView::LancamentosView(QWidget *parent)
    : TelaBase(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(criarTituloTela(QStringLiteral("Lançamentos do mês"), this));
    auto *dica = new QLabel(
        QStringLiteral("O que cada pessoa vai pagar em cada mês: <b>aluguel</b>, <b>condomínio</b>, IPTU, água, luz e "
                       "extras. Escolha o mês e clique em <b>Gerar o mês</b>: o sistema monta os aluguéis dos contratos "
                       "ativos e as cotas de condomínio que ainda faltam, e mostra para você conferir antes de lançar."),
        this);
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    layout->addWidget(dica);

    auto *linhaMes = new QHBoxLayout;
    linhaMes->addWidget(new QLabel(QStringLiteral("Mês (competência):"), this));
    auto *anterior = new BotaoSeta(this, BotaoSeta::Esquerda);
    anterior->setFixedWidth(36);
    anterior->setToolTip(QStringLiteral("Mês anterior"));
    m_mes = new QComboBox(this);
    for (int m = 1; m <= 12; ++m)
        m_mes->addItem(QLocale().monthName(m, QLocale::LongFormat), m);
    m_ano = new QSpinBox(this);
    m_ano->setRange(2020, 2100);
    auto *proximo = new BotaoSeta(this, BotaoSeta::Direita);
    proximo->setFixedWidth(36);
    proximo->setToolTip(QStringLiteral("Próximo mês"));
    const QDate hoje = QDate::currentDate();
    m_mes->setCurrentIndex(hoje.month() - 1);
    m_ano->setValue(hoje.year());
    linhaMes->addWidget(anterior);
    linhaMes->addWidget(m_mes);
    linhaMes->addWidget(m_ano);
    linhaMes->addWidget(proximo);
    linhaMes->addStretch(1);
    layout->addLayout(linhaMes);

    m_tabela = new QTableWidget(0, 7, this);
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Quem paga"), QStringLiteral("Imóvel"), QStringLiteral("Tipo"),
                                         QStringLiteral("Descrição"), QStringLiteral("Vencimento"),
                                         QStringLiteral("Valor"), QStringLiteral("Situação")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    // Sem coluna escolhida a lista fica na ordem lida (pagador, vencimento) até um clique no cabeçalho
    m_tabela->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_tabela->setSortingEnabled(true);
    layout->addWidget(m_tabela, 1);

    m_resumo = new QLabel(this);
    m_resumo->setTextFormat(Qt::RichText);
    layout->addWidget(m_resumo);

    auto *linhaBotoes = new QHBoxLayout;
    linhaBotoes->addStretch(1);
    auto botao = [&](const QString &texto, const QString &explicacao) {
        auto *b = new QPushButton(texto, this);
        b->setToolTip(explicacao);
        ajustarLarguraDoBotao(b);
        linhaBotoes->addWidget(b);
        return b;
    };
    m_gerar = botao(QStringLiteral("Gerar o mês..."),
                    QStringLiteral("Monta os aluguéis e as cotas de condomínio que faltam neste mês, para conferir e lançar"));
    m_novo = botao(QStringLiteral("Novo lançamento..."),
                   QStringLiteral("Um lançamento avulso: IPTU, água, luz, conserto, multa..."));
    m_alterar = botao(QStringLiteral("Alterar..."),
                      QStringLiteral("Muda valor, vencimento ou descrição de um lançamento em aberto"));
    m_cancelar = botao(QStringLiteral("Cancelar lançamento"),
                       QStringLiteral("Marca como cancelado (não será cobrado). Fica no histórico."));
    m_excluir = botao(QStringLiteral("Excluir"), QStringLiteral("Apaga um lançamento em aberto lançado por engano"));
    linhaBotoes->addStretch(1);
    layout->addLayout(linhaBotoes);

    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &LancamentosView::carregar);
    connect(m_mes, &QComboBox::currentIndexChanged, this, &LancamentosView::carregar);
    connect(m_ano, &QSpinBox::valueChanged, this, &LancamentosView::carregar);
    connect(anterior, &QPushButton::clicked, this, [this] { irParaMes(-1); });
    connect(proximo, &QPushButton::clicked, this, [this] { irParaMes(1); });
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &LancamentosView::atualizarBotoes);
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &LancamentosView::aoClicarDuasVezes);
    connect(m_gerar, &QPushButton::clicked, this, &LancamentosView::gerarOMes);
    connect(m_novo, &QPushButton::clicked, this, &LancamentosView::novoLancamento);
    connect(m_alterar, &QPushButton::clicked, this, &LancamentosView::alterarLancamento);
    connect(m_cancelar, &QPushButton::clicked, this, &LancamentosView::cancelarLancamento);
    connect(m_excluir, &QPushButton::clicked, this, &LancamentosView::excluirLancamento);

    carregar();
}

QString LancamentosView::competencia() const
{
    return QStringLiteral("%1-%2").arg(m_ano->value()).arg(m_mes->currentData().toInt(), 2, 10, QLatin1Char('0'));
}

void LancamentosView::carregar()
{
    const QString mes = competencia();
    const QList<Lancamentos::LinhaDoMes> linhas = Lancamentos::lancamentosDoMes(mes);
    const QDate hoje = QDate::currentDate();

    const bool antes = m_tabela->blockSignals(true);
    m_tabela->setSortingEnabled(false);
    m_tabela->setRowCount(0);
    m_tabela->setRowCount(int(linhas.size()));
    const QColor cinza = palette().color(QPalette::Disabled, QPalette::Text);
    QHash<qint64, QString> imoveis;
    for (int i = 0; i < linhas.size(); ++i) {
        const Lancamentos::LinhaDoMes &l = linhas.at(i);
        auto *quem = new ItemDeTexto(l.nome);
        quem->setData(Qt::UserRole, l.id);
        m_tabela->setItem(i, 0, quem);
        QString imovel;
        if (l.id_imovel >= 1) {
            auto it = imoveis.find(l.id_imovel);
            if (it == imoveis.end())
                it = imoveis.insert(l.id_imovel, Imoveis::descricao(int(l.id_imovel)));
            imovel = *it;
        }
        m_tabela->setItem(i, 1, new ItemDeTexto(imovel));
        m_tabela->setItem(i, 2, new ItemDeTexto(Lancamentos::nomeDoTipo(l.tipo)));
        m_tabela->setItem(i, 3, new ItemDeTexto(l.descricao));
        auto *venc = new ItemOrdenavel(Fmt::dataSqlBr(l.vencimento));
        venc->setData(papelOrdem, l.vencimento);
        m_tabela->setItem(i, 4, venc);
        auto *valor = new ItemOrdenavel(Lancamentos::dinheiro(l.valor));
        valor->setData(papelOrdem, l.valor);
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tabela->setItem(i, 5, valor);

        auto *situacao = new QTableWidgetItem;
        situacao->setData(Qt::UserRole, l.situacao);
        if (l.situacao == QLatin1String("pago")) {
            situacao->setText(QStringLiteral("✅ pago"));
            situacao->setForeground(QColor(QStringLiteral("#2f9e44")));
        } else if (l.situacao == QLatin1String("cancelado")) {
            situacao->setText(QStringLiteral("cancelado"));
            situacao->setForeground(cinza);
        } else if (Lancamentos::emAtraso(l, hoje)) {
            situacao->setText(QStringLiteral("⚠ em atraso"));
            situacao->setForeground(QColor(QStringLiteral("#d64545")));
        } else {
            situacao->setText(QStringLiteral("em aberto"));
            situacao->setForeground(QColor(QStringLiteral("#b08900")));
        }
        m_tabela->setItem(i, 6, situacao);
    }
    m_tabela->setSortingEnabled(true);
    ajustarColunas(m_tabela);
    repartirLargura(m_tabela);

    const Lancamentos::TotaisDoMes t = Lancamentos::totaisDoMes(linhas, hoje);
    const QString extenso = Lancamentos::competenciaPorExtenso(mes);
    if (t.quantos >= 1) {
        const QString atraso = t.emAtraso > 0 ? QStringLiteral(" (<span style='color:%1'>%2 em atraso</span>)")
                                                    .arg(QStringLiteral("#d64545"), Lancamentos::dinheiro(t.emAtraso))
                                              : QString();
        m_resumo->setText(QStringLiteral("<b>%1</b>: %2 lançamento(s), total <b>%3</b> · recebido <span style='color:%4'>%5"
                                         "</span> · em aberto <span style='color:%6'>%7</span>%8")
                              .arg(extenso, QString::number(t.quantos), Lancamentos::dinheiro(t.total),
                                   QStringLiteral("#2f9e44"), Lancamentos::dinheiro(t.recebido),
                                   QStringLiteral("#b08900"), Lancamentos::dinheiro(t.emAberto), atraso));
    } else {
        m_resumo->setText(QStringLiteral("Nada lançado em <b>%1</b> ainda. Clique em <b>Gerar o mês</b>.").arg(extenso));
    }
    atualizarBotoes();
    m_tabela->blockSignals(antes);
}

void LancamentosView::atualizarBotoes()
{
    const QList<QTableWidgetItem *> sel = m_tabela->selectedItems();
    bool aberto = false;
    if (!sel.isEmpty()) {
        const QTableWidgetItem *sit = m_tabela->item(sel.first()->row(), 6);
        aberto = sit && sit->data(Qt::UserRole).toString() == QLatin1String("aberto");
    }
    m_alterar->setEnabled(aberto);
    m_cancelar->setEnabled(aberto);
    m_excluir->setEnabled(aberto);
    m_gerar->setEnabled(true);
    m_novo->setEnabled(true);
}

void LancamentosView::irParaMes(int delta)
{
    const QDate d = QDate(m_ano->value(), m_mes->currentData().toInt(), 1).addMonths(delta);
    const bool antesMes = m_mes->blockSignals(true);
    const bool antesAno = m_ano->blockSignals(true);
    m_mes->setCurrentIndex(d.month() - 1);
    m_ano->setValue(d.year());
    carregar();
    m_mes->blockSignals(antesMes);
    m_ano->blockSignals(antesAno);
}

int LancamentosView::idSelecionado() const
{
    const QList<QTableWidgetItem *> sel = m_tabela->selectedItems();
    if (sel.isEmpty())
        return 0;
    const QTableWidgetItem *item = m_tabela->item(sel.first()->row(), 0);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void LancamentosView::gerarOMes()
{
    const QString tarefa = QStringLiteral("Gerar o mês");
    if (!SyncRede::tarefaDesteComputador()) {
        TextoPuro::informar(this, tarefa, SyncRede::textoSoResponsavel(tarefa));
        return;
    }
    const QString mes = competencia();
    GerarMesDialog dialogo(mes, this);
    if (dialogo.propostas().isEmpty()) {
        TextoPuro::informar(this, tarefa,
                                 QStringLiteral("Não há nada a lançar em %1: todos os contratos ativos e as cotas já estão "
                                                "lançados (ou ainda não há contratos).")
                                     .arg(Lancamentos::competenciaPorExtenso(mes)));
        return;
    }
    // Os marcados são gravados com o diálogo ainda à vista, que mostra o andamento
    QString erro;
    int feitos = -1;
    bool gravou = false;
    dialogo.definirGravacao([&](const QList<Lancamentos::Proposta> &marcadas, const std::function<void(int, int)> &andamento) {
        feitos = Lancamentos::gravar(marcadas, &erro, andamento);
        gravou = true;
    });
    if (dialogo.exec() != QDialog::Accepted)
        return;
    if (!gravou)
        feitos = Lancamentos::gravar(dialogo.marcadas(), &erro);
    if (feitos < 0) {
        TextoPuro::erro(this, tarefa, QStringLiteral("Não foi possível lançar:\n") + erro);
        return;
    }
    {
        // O mês relido também prende a janela um instante: sob o cursor de espera, com a tela já sem o diálogo
        CursorDeEspera espera;
        window()->repaint();
        carregar();
    }
    TextoPuro::informar(this, tarefa,
                             QStringLiteral("✅ %1 lançamento(s) feito(s) em %2.")
                                 .arg(feitos)
                                 .arg(Lancamentos::competenciaPorExtenso(mes)));
}

void LancamentosView::novoLancamento()
{
    if (editarLancamento(0))
        carregar();
}

void LancamentosView::alterarLancamento()
{
    const int id = idSelecionado();
    if (id > 0 && editarLancamento(id))
        carregar();
}

void LancamentosView::aoClicarDuasVezes()
{
    if (Usuarios::nivel(QStringLiteral("lancamentos")) >= 2)
        alterarLancamento();
}

bool LancamentosView::editarLancamento(int id)
{
    Lancamentos::Lancamento l;
    if (id > 0) {
        bool achou = false;
        l = Lancamentos::lancamento(id, &achou);
        if (!achou)
            return false;
        if (l.situacao != QLatin1String("aberto")) {
            TextoPuro::informar(this, QStringLiteral("Lançamento"),
                                     QStringLiteral("Só dá para mudar um lançamento em aberto."));
            return false;
        }
    } else {
        l.competencia = competencia();
        l.tipo = QStringLiteral("extra");
        l.vencimento = Lancamentos::vencimento(l.competencia, 10);
    }
    LancamentoDialog dialogo(l, this);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    Lancamentos::Lancamento gravar = dialogo.resultado();
    QString erro;
    if (!Lancamentos::salvarAvulso(gravar, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Lançamento"), QStringLiteral("Não foi possível gravar:\n") + erro);
        return false;
    }
    return true;
}

void LancamentosView::cancelarLancamento()
{
    const int id = idSelecionado();
    if (id == 0)
        return;
    if (TextoPuro::perguntar(this, QStringLiteral("Cancelar lançamento"),
                              QStringLiteral("Cancelar este lançamento?\n\nEle não será cobrado, mas fica no histórico "
                                             "como \"cancelado\"."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!Lancamentos::cancelarEmAberto(id, &erro))
        TextoPuro::avisar(this, QStringLiteral("Cancelar lançamento"), QStringLiteral("Não foi possível cancelar:\n") + erro);
    carregar();
}

void LancamentosView::excluirLancamento()
{
    const int id = idSelecionado();
    if (id == 0)
        return;
    if (TextoPuro::perguntar(this, QStringLiteral("Excluir lançamento"),
                              QStringLiteral("Apagar este lançamento?\n\nUse só para um lançamento feito por engano. Isso "
                                             "não tem volta.\n(Um aluguel apagado volta a aparecer no \"Gerar o mês\".)"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!Lancamentos::excluirEmAberto(id, &erro))
        TextoPuro::avisar(this, QStringLiteral("Excluir lançamento"), QStringLiteral("Não foi possível apagar:\n") + erro);
    carregar();
}

#include "lancamentos/GerarMesDialog.h"

#include "comuns/CursorDeEspera.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

GerarMesDialog::ReajustesDoMes &reajustesGuardados()
{
    static GerarMesDialog::ReajustesDoMes r;
    return r;
}

} // namespace

void GerarMesDialog::definirReajustes(ReajustesDoMes reajustes) { reajustesGuardados() = std::move(reajustes); }

GerarMesDialog::GerarMesDialog(const QString &competencia, QWidget *parent)
    : QDialog(parent)
    , m_competencia(competencia)
{
    setWindowTitle(QStringLiteral("Gerar o mês"));
    // Cresce com a tela (pode ser maximizada); o tamanho certo vem depois de preenchida, pelas colunas
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(820, 520);
    auto *layout = new QVBoxLayout(this);

    auto *texto = new QLabel(QStringLiteral("Aluguéis e cotas de condomínio de <b>%1</b> que ainda não foram lançados. "
                                            "Desmarque o que não deve ser cobrado e confira os valores.")
                                 .arg(Lancamentos::competenciaPorExtenso(competencia)),
                             this);
    texto->setTextFormat(Qt::RichText);
    texto->setWordWrap(true);
    layout->addWidget(texto);

    auto *linha = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Cotas de condomínio vencem:"), this);
    rotulo->setToolTip(QStringLiteral("Os aluguéis seguem a \"competência\" de cada contrato (mês anterior à emissão "
                                      "da nota, o padrão, ou o mês da emissão)"));
    m_seguinte = new QRadioButton(QStringLiteral("no mês seguinte"), this);
    m_proprio = new QRadioButton(QStringLiteral("no próprio mês"), this);
    auto *grupo = new QButtonGroup(this);
    grupo->addButton(m_seguinte);
    grupo->addButton(m_proprio);
    (Lancamentos::venceNoMesSeguinte() ? m_seguinte : m_proprio)->setChecked(true);
    linha->addWidget(rotulo);
    linha->addWidget(m_seguinte);
    linha->addWidget(m_proprio);
    linha->addStretch(1);
    layout->addLayout(linha);

    // Os contratos que fazem aniversário no mês sem o reajuste aplicado: lançados agora, saem com o valor antigo
    auto *linhaReajustes = new QHBoxLayout;
    m_reajustes = new QLabel(this);
    m_reajustes->setObjectName(QStringLiteral("reajustesPendentes"));
    m_reajustes->setTextFormat(Qt::RichText);
    m_reajustes->setWordWrap(true);
    m_abrirReajustes = new QPushButton(QStringLiteral("Abrir os reajustes do mês..."), this);
    m_abrirReajustes->setToolTip(QStringLiteral("Aplica os reajustes do mês antes de lançar: o aluguel novo já sai nesta geração"));
    linhaReajustes->addWidget(m_reajustes, 1);
    linhaReajustes->addWidget(m_abrirReajustes);
    layout->addLayout(linhaReajustes);
    connect(m_abrirReajustes, &QPushButton::clicked, this, &GerarMesDialog::abrirReajustes);

    m_tabela = new QTableWidget(0, 5, this);
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Quem paga"), QStringLiteral("Imóvel"),
                                         QStringLiteral("Descrição"), QStringLiteral("Vencimento"),
                                         QStringLiteral("Valor")});
    m_tabela->setSelectionMode(QAbstractItemView::NoSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    // A descrição fica com a sobra; o vencimento e o valor, sempre inteiros (o texto pede para conferir o valor)
    QHeaderView *cabecalho = m_tabela->horizontalHeader();
    cabecalho->setStretchLastSection(false);
    cabecalho->setSectionResizeMode(2, QHeaderView::Stretch);
    cabecalho->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    cabecalho->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    layout->addWidget(m_tabela, 1);

    m_contagem = new QLabel(this);
    m_contagem->setTextFormat(Qt::RichText);
    layout->addWidget(m_contagem);
    // O andamento da gravação dos marcados (só enquanto grava)
    m_andamento = new QProgressBar(this);
    m_andamento->setObjectName(QStringLiteral("andamento"));
    m_andamento->setFormat(QStringLiteral("Lançando %v de %m..."));
    m_andamento->hide();
    layout->addWidget(m_andamento);

    auto *botoes = new QDialogButtonBox(this);
    m_botoes = botoes;
    m_lancar = botoes->addButton(QStringLiteral("Lançar os marcados"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);

    // A escolha vale na hora (também se o diálogo for cancelado depois): as cotas propostas seguem ela. A que
    // não fica gravada é dita e volta à gravada, para a prévia seguir o que a tela mostra
    connect(m_seguinte, &QRadioButton::toggled, this, [this] {
        QString erro;
        if (!Lancamentos::salvarVenceNoMesSeguinte(m_seguinte->isChecked(), &erro)) {
            const bool seguinte = Lancamentos::venceNoMesSeguinte();
            const QSignalBlocker bloqueio(m_seguinte);
            (seguinte ? m_seguinte : m_proprio)->setChecked(true);
            TextoPuro::avisar(this, QStringLiteral("Gerar o mês"),
                              QStringLiteral("Não foi possível guardar quando as cotas vencem:\n") + erro);
        }
        preencher();
    });
    connect(m_tabela, &QTableWidget::itemChanged, this, [this] { atualizarContagem(); });
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    preencher();
    atualizarReajustes();
    dimensionar();
}

void GerarMesDialog::accept()
{
    if (!m_gravacao || m_gravando) {
        QDialog::accept();
        return;
    }
    const QList<Lancamentos::Proposta> lista = marcadas();
    m_gravando = true;
    // Enquanto grava nada mais anda na janela: o diálogo fica à vista, travado, com o cursor de espera e a barra
    // do andamento pintada na hora (sem rodar o laço de eventos no meio da transação)
    CursorDeEspera espera;
    for (QWidget *w : std::initializer_list<QWidget *>{m_tabela, m_seguinte, m_proprio, m_botoes, m_abrirReajustes})
        w->setEnabled(false);
    m_andamento->setRange(0, std::max(1, int(lista.size())));
    m_andamento->setValue(0);
    m_andamento->show();
    if (layout())
        layout()->activate();
    repaint();
    const int passo = std::max(1, int(lista.size()) / 100);
    m_gravacao(lista, [this, passo](int feitas, int total) {
        if (feitas % passo == 0 || feitas == total)
            m_andamento->setValue(feitas);
    });
    QDialog::accept();
}

void GerarMesDialog::atualizarReajustes()
{
    const ReajustesDoMes &r = reajustesGuardados();
    const QDate mes = Lancamentos::inicioDaCompetencia(m_competencia);
    const int pendentes = r.pendentes && mes.isValid() ? r.pendentes(mes) : 0;
    m_reajustes->setVisible(pendentes > 0);
    m_abrirReajustes->setVisible(pendentes > 0 && bool(r.abrir));
    if (pendentes > 0)
        m_reajustes->setText(
            QStringLiteral("<span style='color:#b08900'>⚠ %1 em <b>%2</b> e ainda não %3 o reajuste do ano aplicado: lançado "
                           "agora, o aluguel sai com o valor antigo.</span>")
                .arg(pendentes == 1 ? QStringLiteral("1 contrato faz aniversário")
                                    : QStringLiteral("%1 contratos fazem aniversário").arg(pendentes),
                     Lancamentos::competenciaPorExtenso(m_competencia), pendentes == 1 ? QStringLiteral("tem") : QStringLiteral("têm")));
}

void GerarMesDialog::abrirReajustes()
{
    const ReajustesDoMes &r = reajustesGuardados();
    const QDate mes = Lancamentos::inicioDaCompetencia(m_competencia);
    if (!r.abrir || !mes.isValid())
        return;
    r.abrir(this, mes);
    // Os aluguéis reajustados mudam as propostas: a lista é refeita (tudo marcado de novo)
    preencher();
    atualizarReajustes();
}

void GerarMesDialog::dimensionar()
{
    const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect disponivel = tela->availableGeometry();
    // Quem paga e o imóvel não passam de um terço da largura cada: a descrição, o vencimento e o valor cabem
    const int maximo = disponivel.width() * 9 / 10;
    QHeaderView *cabecalho = m_tabela->horizontalHeader();
    for (int c : {0, 1})
        if (cabecalho->sectionSize(c) > maximo / 3)
            cabecalho->resizeSection(c, maximo / 3);
    int colunas = 0;
    for (int c = 0; c < m_tabela->columnCount(); ++c)
        colunas += c == 2 ? qMax(static_cast<QAbstractItemView *>(m_tabela)->sizeHintForColumn(2), 120) : cabecalho->sectionSize(c);
    const int margens = layout() ? layout()->contentsMargins().left() + layout()->contentsMargins().right() : 24;
    const int largura = qMin(maximo, qMax(820, colunas + m_tabela->verticalScrollBar()->sizeHint().width()
                                                   + 2 * m_tabela->frameWidth() + margens + 8));
    const int altura = qMin(disponivel.height() * 9 / 10, qMax(520, disponivel.height() * 3 / 4));
    resize(largura, altura);
}

void GerarMesDialog::preencher()
{
    m_propostas = Lancamentos::propostasDoMes(m_competencia);

    const bool antes = m_tabela->blockSignals(true);
    m_tabela->setRowCount(0);
    m_tabela->setRowCount(int(m_propostas.size()));
    QHash<qint64, QString> pessoas;
    QHash<qint64, QString> imoveis;
    for (int i = 0; i < m_propostas.size(); ++i) {
        const Lancamentos::Proposta &p = m_propostas.at(i);
        auto pessoa = pessoas.find(p.id_pessoa);
        if (pessoa == pessoas.end())
            pessoa = pessoas.insert(p.id_pessoa, EscolherPessoa::nomeComDocumento(int(p.id_pessoa)));
        auto imovel = imoveis.find(p.id_imovel);
        if (imovel == imoveis.end())
            imovel = imoveis.insert(p.id_imovel, p.id_imovel > 0 ? Imoveis::descricao(int(p.id_imovel)) : QString());

        auto *quem = new QTableWidgetItem(*pessoa);
        quem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        quem->setCheckState(Qt::Checked);
        m_tabela->setItem(i, 0, quem);
        m_tabela->setItem(i, 1, new QTableWidgetItem(*imovel));
        auto *descricao = new QTableWidgetItem(p.descricao);
        if (!p.observacao.isEmpty())
            descricao->setToolTip(TextoPuro::dica(p.observacao));
        m_tabela->setItem(i, 2, descricao);
        m_tabela->setItem(i, 3, new QTableWidgetItem(p.vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        auto *valor = new QTableWidgetItem(Lancamentos::dinheiro(p.valor));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tabela->setItem(i, 4, valor);
    }
    ajustarColunas(m_tabela, {0, 1});
    m_tabela->blockSignals(antes);
    atualizarContagem();
}

QList<Lancamentos::Proposta> GerarMesDialog::marcadas() const
{
    QList<Lancamentos::Proposta> lista;
    for (int i = 0; i < m_tabela->rowCount() && i < m_propostas.size(); ++i) {
        const QTableWidgetItem *item = m_tabela->item(i, 0);
        if (item && item->checkState() == Qt::Checked)
            lista << m_propostas.at(i);
    }
    return lista;
}

void GerarMesDialog::atualizarContagem()
{
    int quantos = 0;
    double soma = 0;
    for (int i = 0; i < m_tabela->rowCount() && i < m_propostas.size(); ++i) {
        const QTableWidgetItem *item = m_tabela->item(i, 0);
        if (item && item->checkState() == Qt::Checked) {
            ++quantos;
            soma += m_propostas.at(i).valor;
        }
    }
    m_contagem->setText(QStringLiteral("%1 marcado(s), total <b>%2</b>").arg(quantos).arg(Lancamentos::dinheiro(soma)));
    m_lancar->setEnabled(quantos > 0);
}

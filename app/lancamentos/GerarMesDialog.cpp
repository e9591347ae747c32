#include "lancamentos/GerarMesDialog.h"

#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

GerarMesDialog::GerarMesDialog(const QString &competencia, QWidget *parent)
    : QDialog(parent)
    , m_competencia(competencia)
{
    setWindowTitle(QStringLiteral("Gerar o mês"));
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

    m_tabela = new QTableWidget(0, 5, this);
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Quem paga"), QStringLiteral("Imóvel"),
                                         QStringLiteral("Descrição"), QStringLiteral("Vencimento"),
                                         QStringLiteral("Valor")});
    m_tabela->setSelectionMode(QAbstractItemView::NoSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_tabela, 1);

    m_contagem = new QLabel(this);
    m_contagem->setTextFormat(Qt::RichText);
    layout->addWidget(m_contagem);

    auto *botoes = new QDialogButtonBox(this);
    m_lancar = botoes->addButton(QStringLiteral("Lançar os marcados"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);

    connect(m_seguinte, &QRadioButton::toggled, this, [this] { preencher(); });
    connect(m_tabela, &QTableWidget::itemChanged, this, [this] { atualizarContagem(); });
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    preencher();
}

void GerarMesDialog::preencher()
{
    // A escolha vale na hora (também se o diálogo for cancelado depois): as cotas propostas seguem ela
    Lancamentos::salvarVenceNoMesSeguinte(m_seguinte->isChecked());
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
    ajustarColunas(m_tabela);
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

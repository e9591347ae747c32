#include "informes/InformeIrView.h"
#include "comuns/Dinheiro.h"

#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "informes/Dimob.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// As larguras que cada tipo de tabela já teve nesta execução (as colunas só alargam)
QList<int> &largurasDoTipo(bool proprietario)
{
    static QList<int> donos, inquilinos;
    return proprietario ? donos : inquilinos;
}

QString dinheiro(double valor) { return Dinheiro::reais(valor); }

QTableWidgetItem *celulaDeDinheiro(double valor)
{
    auto *item = new QTableWidgetItem(dinheiro(valor));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

InformeIrView::InformeIrView(QWidget *parent)
    : TelaBase(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(criarTituloTela(QStringLiteral("Informe para o Imposto de Renda"), this));

    auto *explicacao = new QLabel(
        QStringLiteral("Os aluguéis do ano, para a declaração: o <b>informe de rendimentos</b> de cada proprietário (aluguel "
                       "recebido, taxa de administração e líquido, mês a mês) e o <b>comprovante de aluguéis pagos</b> de cada "
                       "inquilino. Escolha o ano e a pessoa e clique em <b>Informe (PDF)</b>."),
        this);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Ano:"), this));
    campoAno = new QSpinBox(this);
    campoAno->setRange(2000, 2100);
    campoAno->setToolTip(QStringLiteral("O ano-calendário (o da declaração do ano seguinte)"));
    const QDate hoje = InformeIr::hoje();
    campoAno->setValue(hoje.month() <= 6 ? hoje.year() - 1 : hoje.year());
    linha->addWidget(campoAno);
    linha->addSpacing(12);
    campoTipo = new QComboBox(this);
    campoTipo->addItem(QStringLiteral("Proprietários (rendimentos)"), QStringLiteral("proprietario"));
    campoTipo->addItem(QStringLiteral("Inquilinos (aluguéis pagos)"), QStringLiteral("inquilino"));
    linha->addWidget(campoTipo);
    linha->addStretch();
    layout->addLayout(linha);

    tabela = new QTableWidget(this);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(tabela, 1);

    rotuloTotal = new QLabel(this);
    rotuloTotal->setTextFormat(Qt::RichText);
    layout->addWidget(rotuloTotal);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botaoInforme = new QPushButton(QStringLiteral("Informe (PDF)..."), this);
    botaoInforme->setToolTip(QStringLiteral("Gera o PDF da pessoa escolhida (fica em Documentos)"));
    auto *botaoDimob = new QPushButton(QStringLiteral("DIMOB (arquivo)..."), this);
    botaoDimob->setToolTip(QStringLiteral("O arquivo da DIMOB do ano, para importar no programa da Receita\n(só para imobiliárias e "
                                          "administradoras pessoa jurídica)"));
    ajustarLarguraDoBotao(botaoInforme);
    ajustarLarguraDoBotao(botaoDimob);
    botoes->addWidget(botaoInforme);
    botoes->addWidget(botaoDimob);
    botoes->addStretch();
    layout->addLayout(botoes);

    connect(campoAno, &QSpinBox::valueChanged, this, &InformeIrView::carregar);
    connect(campoTipo, &QComboBox::currentIndexChanged, this, &InformeIrView::carregar);
    connect(tabela, &QTableWidget::itemSelectionChanged, this,
            [this]() { botaoInforme->setEnabled(!tabela->selectedItems().isEmpty()); });
    connect(botaoInforme, &QPushButton::clicked, this, &InformeIrView::emitirEscolhido);
    connect(tabela, &QTableWidget::cellDoubleClicked, this, &InformeIrView::emitirEscolhido);
    connect(botaoDimob, &QPushButton::clicked, this, [this]() { Dimob::abrirDialogo(this, campoAno->value()); });

    carregar();
    TecladoDaTela::preparar(this);
}

bool InformeIrView::proprietario() const { return campoTipo->currentData().toString() == QLatin1String("proprietario"); }

void InformeIrView::carregar()
{
    const bool donos = proprietario();
    const int ano = campoAno->value();
    QString erro;
    resumos = InformeIr::doAno(ano, donos, &erro);

    tabela->clearContents();
    tabela->setRowCount(0);
    const QStringList cabecalhos =
        donos ? QStringList{QStringLiteral("Proprietário"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Imóveis"),
                            QStringLiteral("Aluguéis recebidos"), QStringLiteral("Taxa de administração"), QStringLiteral("Líquido")}
              : QStringList{QStringLiteral("Inquilino"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Imóveis"),
                            QStringLiteral("Aluguéis pagos")};
    tabela->setColumnCount(int(cabecalhos.size()));
    tabela->setHorizontalHeaderLabels(cabecalhos);

    double soma = 0;
    QStringList imoveisForaDe100; // os imóveis cujas partes dos donos não somam 100%, uma vez cada
    tabela->setSortingEnabled(false);
    tabela->setRowCount(int(resumos.size()));
    for (int i = 0; i < resumos.size(); ++i) {
        const InformeIr::Resumo &r = resumos.at(i);
        auto *nome = new QTableWidgetItem(r.nome);
        nome->setData(Qt::UserRole, i);
        tabela->setItem(i, 0, nome);
        auto *doc = new QTableWidgetItem(r.cpfCnpj.isEmpty() ? QStringLiteral("⚠ falta o CPF/CNPJ") : r.cpfCnpj);
        if (r.cpfCnpj.isEmpty())
            doc->setForeground(QColor(QStringLiteral("#b08900")));
        tabela->setItem(i, 1, doc);
        auto *contratos = new QTableWidgetItem(Fmt::inteiro(r.blocos.size()));
        contratos->setTextAlignment(Qt::AlignCenter);
        QStringList imoveis;
        bool partesForaDe100 = false;
        for (const InformeIr::Bloco &b : r.blocos) {
            const QString aviso = donos ? InformeIr::avisoDasPartes(b) : QString();
            imoveis << (aviso.isEmpty() ? b.imovel : b.imovel + QStringLiteral(" — ⚠ ") + aviso);
            if (!aviso.isEmpty() && !imoveisForaDe100.contains(b.imovel))
                imoveisForaDe100 << b.imovel;
            partesForaDe100 = partesForaDe100 || !aviso.isEmpty();
        }
        contratos->setToolTip(TextoPuro::dica(imoveis.join(QLatin1Char('\n'))));
        if (partesForaDe100)
            contratos->setForeground(QColor(QStringLiteral("#b08900")));
        tabela->setItem(i, 2, contratos);
        tabela->setItem(i, 3, celulaDeDinheiro(r.totalBruto));
        if (donos) {
            tabela->setItem(i, 4, celulaDeDinheiro(r.totalTaxa));
            tabela->setItem(i, 5, celulaDeDinheiro(r.totalBruto - r.totalTaxa));
        }
        soma += r.totalBruto;
    }

    ajustarColunas(tabela, {});
    repartirLargura(tabela);
    if (tabela->columnCount() > 1) {
        QList<int> &larguras = largurasDoTipo(donos);
        while (larguras.size() < tabela->columnCount() - 1)
            larguras.append(0);
        for (int c = 0; c < tabela->columnCount() - 1; ++c) {
            const int largura = qMax(tabela->columnWidth(c), larguras.at(c));
            tabela->setColumnWidth(c, largura);
            larguras[c] = largura;
        }
    }

    if (!erro.isEmpty())
        rotuloTotal->setText(QStringLiteral("<span style='color:#c0392b'>%1</span>").arg(erro.toHtmlEscaped()));
    else if (resumos.isEmpty())
        rotuloTotal->setText(QStringLiteral("Nenhum aluguel recebido em %1.").arg(ano));
    else
        rotuloTotal->setText(QStringLiteral("%1 · aluguéis de %2: <b>R$ %3</b>")
                                 .arg(Fmt::contagem(resumos.size(), QStringLiteral("pessoa"), QStringLiteral("pessoas")))
                                 .arg(ano)
                                 .arg(QLocale().toString(soma, 'f', 2))
                             + (imoveisForaDe100.isEmpty()
                                    ? QString()
                                    : QStringLiteral("<br><span style='color:#b08900'>⚠ As partes dos proprietários não somam 100% "
                                                     "em: %1. A parte de cada um foi contada sobre a soma: confira no imóvel.</span>")
                                          .arg(TextoPuro::escapar(imoveisForaDe100.join(QStringLiteral("; "))))));
    botaoInforme->setEnabled(false);
}

void InformeIrView::emitirEscolhido()
{
    const QList<QTableWidgetItem *> escolhidos = tabela->selectedItems();
    if (escolhidos.isEmpty())
        return;
    const QTableWidgetItem *primeira = tabela->item(escolhidos.first()->row(), 0);
    const int i = primeira ? primeira->data(Qt::UserRole).toInt() : -1;
    if (i >= 0 && i < resumos.size())
        InformeIr::emitir(this, resumos.at(i), campoAno->value(), proprietario());
}

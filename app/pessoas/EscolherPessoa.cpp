#include "pessoas/EscolherPessoa.h"

#include "comuns/MemoriaColunas.h"
#include "pessoas/ModeloListaPessoas.h"
#include "pessoas/Pessoas.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariant>

namespace {

QVector<ModeloListaPessoas::Linha> buscar(const QString &texto, int deixarDeFora, const QString &papel)
{
    QVector<ModeloListaPessoas::Linha> linhas;
    const QVector<Pessoas::ItemDoEscolhedor> itens = Pessoas::paraEscolher(texto, deixarDeFora, papel);
    linhas.reserve(itens.size());
    for (const Pessoas::ItemDoEscolhedor &i : itens) {
        ModeloListaPessoas::Linha l;
        l.id = i.id;
        // Quem tem o papel desejado: em negrito, com a chave do papel depois do nome
        l.negrito = i.temPapel;
        l.textos = QStringList{i.temPapel ? i.nome + QStringLiteral("  (") + papel + QLatin1Char(')') : i.nome,
                               i.cpfCnpj, i.celular};
        linhas.append(std::move(l));
    }
    return linhas;
}

} // namespace

int EscolherPessoa::escolher(QWidget *dono, const QString &titulo, int deixarDeFora, const QString &papelDesejado)
{
    QDialog dlg(dono);
    dlg.setWindowTitle(titulo);
    dlg.resize(620, 460);
    auto *coluna = new QVBoxLayout(&dlg);

    auto *dica = new QLabel(QStringLiteral("Busque pelo nome, CPF/CNPJ ou celular e dê dois cliques (ou Escolher). "
                                           "Quem não estiver na lista é cadastrado antes em <b>Pessoas</b>."),
                            &dlg);
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    coluna->addWidget(dica);

    auto *busca = new QLineEdit(&dlg);
    busca->setPlaceholderText(QStringLiteral("Buscar..."));
    busca->setClearButtonEnabled(true);
    coluna->addWidget(busca);

    auto *modelo = new ModeloListaPessoas(
        {QStringLiteral("Nome"), QStringLiteral("CPF / CNPJ"), QStringLiteral("Celular")}, &dlg);
    auto *tabela = new QTableView(&dlg);
    tabela->setModel(modelo);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabela->horizontalHeader()->setStretchLastSection(true);
    coluna->addWidget(tabela, 1);

    auto *linhaBotoes = new QHBoxLayout;
    linhaBotoes->addStretch();
    auto *escolherBt = new QPushButton(QStringLiteral("Escolher"), &dlg);
    auto *cancelarBt = new QPushButton(QStringLiteral("Cancelar"), &dlg);
    escolherBt->setEnabled(false);
    linhaBotoes->addWidget(escolherBt);
    linhaBotoes->addWidget(cancelarBt);
    coluna->addLayout(linhaBotoes);

    const auto preencher = [=]() {
        modelo->definirLinhas(buscar(busca->text(), deixarDeFora, papelDesejado));
        ajustarColunas(tabela);
        escolherBt->setEnabled(false);
    };
    const auto aoSelecionar = [=]() { escolherBt->setEnabled(tabela->selectionModel()->hasSelection()); };

    QObject::connect(busca, &QLineEdit::textChanged, &dlg, preencher);
    QObject::connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, &dlg, aoSelecionar);
    // O modelo novo a cada busca limpa a seleção sem avisar a seleção mudada
    QObject::connect(modelo, &QAbstractItemModel::modelReset, &dlg, aoSelecionar);
    QObject::connect(tabela, &QTableView::doubleClicked, &dlg, &QDialog::accept);
    QObject::connect(escolherBt, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancelarBt, &QPushButton::clicked, &dlg, &QDialog::reject);

    preencher();
    busca->setFocus();

    if (dlg.exec() != QDialog::Accepted)
        return 0;
    const QModelIndexList selecionadas = tabela->selectionModel()->selectedRows();
    if (selecionadas.isEmpty())
        return 0;
    return modelo->linha(selecionadas.first().row()).id.toInt();
}

QString EscolherPessoa::nomeComDocumento(int idPessoa) { return Pessoas::nomeComDocumento(idPessoa); }

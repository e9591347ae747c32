/*
 * Runs a modal dialog in which the user searches the people on file and picks one, and gives back
 * that person's id. Each change in the search text reads a new list and hands it to the table's
 * model, which asks for cell text only as it needs it. The choice can end by double click, by
 * button or from the search field, and all three paths only accept the dialog; the id is read from
 * the selection afterwards.
 */
#include "pessoas/EscolherPessoa.h"

#include "comuns/BuscaNaLista.h"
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

#include <memory>
#include <utility>

namespace {

// As linhas do escolhedor sobre a lista lida: quem tem o papel desejado em negrito, com a chave do
// papel depois do nome; os textos montados só quando a tabela os pede
class LinhasDoEscolhedor final : public ModeloListaPessoas::Linhas
{
public:
    // The suffix is built once here because it is the same for each marked row; with the role
    // "fiador" a name is shown followed by two spaces and "(fiador)".
    LinhasDoEscolhedor(Pessoas::ListaDoEscolhedor lista, const QString &papel)
        : m_lista(std::move(lista)), m_depoisDoNome(QStringLiteral("  (") + papel + QLatin1Char(')'))
    {
    }

    int quantas() const override { return m_lista.tamanho(); }
    int id(int linha) const override { return m_lista.id(linha); }
    // Only the name column gets the suffix, and only for who has the role. The inherited
    // tamanhoDoTexto() measures this same text, so widths computed from it include the suffix.
    QString texto(int linha, int coluna) const override
    {
        if (coluna == 0 && m_lista.temPapel(linha))
            return m_lista.texto(linha, 0) + m_depoisDoNome;
        return m_lista.texto(linha, coluna);
    }
    bool negrito(int linha) const override { return m_lista.temPapel(linha); }

private:
    Pessoas::ListaDoEscolhedor m_lista;
    QString m_depoisDoNome;
};

// Hands ownership of a fresh list to the model. `deixarDeFora` and `papel` go along with each
// search, so typing doesn't lose the exclusion or the highlighted role.
std::unique_ptr<ModeloListaPessoas::Linhas> buscar(const QString &texto, int deixarDeFora, const QString &papel)
{
    return std::make_unique<LinhasDoEscolhedor>(Pessoas::listarParaEscolher(texto, deixarDeFora, papel), papel);
}

} // namespace

int EscolherPessoa::escolher(QWidget *dono, const QString &titulo, int deixarDeFora, const QString &papelDesejado)
{
    // The dialog lives on the stack and owns its widgets and the model, so the selection has to be
    // read before this function returns.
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
    // The model is set before the connections below because setModel() gives the table a new
    // selection model; a connection to the earlier one would hear nothing.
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

    // Captures by value: the widget pointers, the id to leave out and a copy of the role. The
    // button is disabled before selecionarSeUnica(), so that a row selected there can enable it
    // again through aoSelecionar; the other order would leave the button off with a row selected.
    const auto preencher = [=]() {
        modelo->definirLinhas(buscar(busca->text(), deixarDeFora, papelDesejado));
        ajustarColunas(tabela);
        escolherBt->setEnabled(false);
        BuscaNaLista::selecionarSeUnica(busca, tabela);
    };
    const auto aoSelecionar = [=]() { escolherBt->setEnabled(tabela->selectionModel()->hasSelection()); };

    QObject::connect(busca, &QLineEdit::textChanged, &dlg, preencher);
    QObject::connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, &dlg, aoSelecionar);
    // O modelo novo a cada busca limpa a seleção sem avisar a seleção mudada
    QObject::connect(modelo, &QAbstractItemModel::modelReset, &dlg, aoSelecionar);
    QObject::connect(tabela, &QTableView::doubleClicked, &dlg, &QDialog::accept);
    QObject::connect(escolherBt, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancelarBt, &QPushButton::clicked, &dlg, &QDialog::reject);
    BuscaNaLista::ligar(busca, tabela, [&dlg]() { dlg.accept(); });

    // The first fill comes after the connections, so the opening list goes through the same
    // selection handling as later searches.
    preencher();
    // As colunas repartem a largura da tabela (refeito quando ela aparece e quando muda de largura)
    repartirLargura(tabela);
    busca->setFocus();

    if (dlg.exec() != QDialog::Accepted)
        return 0;
    const QModelIndexList selecionadas = tabela->selectionModel()->selectedRows();
    // Accepting doesn't prove that a row is selected, since the search field can accept too; an
    // empty selection counts as a cancel.
    if (selecionadas.isEmpty())
        return 0;
    // The table shows the model directly, with no sorting proxy between them, so the row in the
    // view is also the row in the list.
    return modelo->idDaLinha(selecionadas.first().row());
}

QString EscolherPessoa::nomeComDocumento(int idPessoa) { return Pessoas::nomeComDocumento(idPessoa); }

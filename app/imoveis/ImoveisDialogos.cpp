// Os dois diálogos de Imoveis: o escolhedor de imóvel e o editor do catálogo de características.
// Ficam fora de Imoveis.cpp para o modelo não depender de widgets.
#include "imoveis/Imoveis.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace {

// As unidades do escolhedor, lidas uma vez numa tabela de rótulos, em ordem alfabética; a busca só refaz
// a lista das posições que passam, e o texto da célula é feito na hora de pintar.
class UnidadesParaEscolher : public QAbstractTableModel
{
public:
    // The table is moved in first and the order is then computed from the member, not from the
    // emptied parameter. This relies on m_unidades being declared before m_ordem.
    UnidadesParaEscolher(Imoveis::TabelaDeRotulos unidades, QObject *pai)
        : QAbstractTableModel(pai), m_unidades(std::move(unidades)), m_ordem(m_unidades.emOrdemAlfabetica())
    {
        filtrar(QString());
    }

    // Rebuilds the visible rows by walking m_ordem, so the matches stay alphabetical without
    // sorting again. With m_ordem 2, 0, 1 and matches at 0 and 1, m_visiveis becomes 0, 1. The
    // values are positions in the table, not ids. The model reset drops the view's selection.
    void filtrar(const QString &texto)
    {
        beginResetModel();
        if (texto.isEmpty()) {
            m_visiveis = m_ordem;
        } else {
            m_visiveis.clear();
            for (const int i : m_ordem) {
                const Imoveis::TabelaDeRotulos::Unidade &u = m_unidades.unidades()[size_t(i)];
                if (Imoveis::casaNaBuscaDoEscolhedor(texto, m_unidades.texto(u.descricao), m_unidades.texto(u.enderecoCompleto)))
                    m_visiveis.push_back(i);
            }
        }
        endResetModel();
    }

    // A row out of range gives 0, the same value escolher returns when nothing is chosen.
    int idNaLinha(int linha) const { return linha >= 0 && linha < int(m_visiveis.size()) ? unidade(linha).id : 0; }

    // A table has no child rows, so a valid parent must answer 0.
    int rowCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_visiveis.size()); }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (!indice.isValid() || indice.row() >= int(m_visiveis.size()))
            return QVariant();
        const Imoveis::TabelaDeRotulos::Unidade &u = unidade(indice.row());
        // The text is a view into the table's shared block; toString makes a real string only for
        // the cell being asked for.
        if (papel == Qt::DisplayRole)
            return m_unidades.texto(indice.column() == 0 ? u.descricao : indice.column() == 1 ? u.enderecoCompleto : u.situacao)
                .toString();
        if (papel == Qt::UserRole && indice.column() == 0)
            return u.id;
        return QVariant();
    }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        static const QStringList legendas = {QStringLiteral("Imóvel"), QStringLiteral("Endereço"), QStringLiteral("Situação")};
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < legendas.size())
            return legendas.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

private:
    // Turns a visible row into a table position and then into the unit. It does not check the
    // range, so callers must do that first, as idNaLinha and data do.
    const Imoveis::TabelaDeRotulos::Unidade &unidade(int linha) const
    {
        return m_unidades.unidades()[size_t(m_visiveis[size_t(linha)])];
    }

    Imoveis::TabelaDeRotulos m_unidades;
    // Positions of all the units in alphabetical order, computed once and never changed by the
    // search.
    std::vector<int> m_ordem;
    // The part of m_ordem that passes the current search; the row number of the view is an index
    // into this vector.
    std::vector<int> m_visiveis;
};

} // namespace

// Runs a modal picker over the active units and returns the id of the chosen one, or 0 when the
// user cancels or nothing is selected.
int Imoveis::escolher(QWidget *dono, const QString &titulo)
{
    QDialog dlg(dono);
    dlg.setWindowTitle(titulo);
    dlg.resize(680, 460);
    auto *lay = new QVBoxLayout(&dlg);
    auto *dica = new QLabel(QStringLiteral("Busque pelo nome ou endereço e dê dois cliques (ou Escolher). Quem não estiver na "
                                           "lista é cadastrado antes em <b>Imóveis</b>."),
                            &dlg);
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    lay->addWidget(dica);
    auto *busca = new QLineEdit(&dlg);
    busca->setPlaceholderText(QStringLiteral("Buscar..."));
    busca->setClearButtonEnabled(true);
    lay->addWidget(busca);
    auto *tabela = new QTableView(&dlg);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(tabela, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    auto *escolherBtn = new QPushButton(QStringLiteral("Escolher"), &dlg);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), &dlg);
    escolherBtn->setEnabled(false);
    botoes->addWidget(escolherBtn);
    botoes->addWidget(cancelar);
    lay->addLayout(botoes);

    // Os textos de todas as unidades ativas, lidos uma vez em poucas consultas; cada tecla filtra na memória.
    auto *modelo = new UnidadesParaEscolher(tabelaDeRotulos(true, Para::Escolhedor), tabela);
    // The model has to be set before selectionModel() is used below, because setModel gives the
    // view a new selection model and a connection to the earlier one would not follow it.
    tabela->setModel(modelo);
    auto preencher = [&]() {
        modelo->filtrar(busca->text().trimmed());
        ajustarColunas(tabela);
        // Resetting the model clears the selection without emitting selectionChanged, so the
        // button must be turned off by hand. This comes before selecionarSeUnica so that a
        // selection made there can turn it on again through the signal.
        escolherBtn->setEnabled(false);
        BuscaNaLista::selecionarSeUnica(busca, tabela);
    };
    QObject::connect(busca, &QLineEdit::textChanged, &dlg, preencher);
    QObject::connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, &dlg,
                     [&]() { escolherBtn->setEnabled(tabela->selectionModel()->hasSelection()); });
    QObject::connect(tabela, &QTableView::doubleClicked, &dlg, [&](const QModelIndex &) { dlg.accept(); });
    QObject::connect(escolherBtn, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancelar, &QPushButton::clicked, &dlg, &QDialog::reject);
    BuscaNaLista::ligar(busca, tabela, [&dlg]() { dlg.accept(); });
    // The first fill runs after the connections, so a selection made during it already enables the
    // button.
    preencher();
    // As colunas repartem a largura da tabela (refeito quando ela aparece e quando muda de largura; a busca não
    // muda as larguras)
    repartirLargura(tabela);
    busca->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    // The dialog lives on the stack, so the table and the model still exist after exec returns and
    // can be read here.
    const auto selecionadas = tabela->selectionModel()->selectedRows();
    if (selecionadas.isEmpty())
        return 0;
    // The selected row counts only the units left by the search, so it must go through the model
    // and cannot index the table directly.
    return modelo->idNaLinha(selecionadas.first().row());
}

// All the editing happens in the list widget; nothing is written until Salvar. Returns true only
// when the catalogue was saved, and false on cancel or on a failed write.
bool Imoveis::editarCaracteristicas(QWidget *pai)
{
    QDialog dlg(pai);
    dlg.setWindowTitle(QStringLiteral("Características dos imóveis"));
    auto *lay = new QVBoxLayout(&dlg);
    auto *texto = new QLabel(QStringLiteral("As características que se marcam nos imóveis (e aparecem no anúncio do site). "
                                            "Acrescente as suas, mude o nome e a ordem. <b>Desmarcada = escondida</b>: não "
                                            "aparece mais para marcar, mas os imóveis que já têm continuam com ela."),
                             &dlg);
    texto->setTextFormat(Qt::RichText);
    texto->setWordWrap(true);
    texto->setMinimumWidth(440);
    lay->addWidget(texto);
    auto *lista = new QListWidget(&dlg);
    lista->setMinimumHeight(360);
    lay->addWidget(lista, 1);
    for (const Caracteristica &c : listaDeCaracteristicas()) {
        auto *item = new QListWidgetItem(c.nome, lista);
        // The code travels with the item, out of sight, so an entry keeps its identity when it is
        // renamed or moved.
        item->setData(Qt::UserRole, c.codigo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.ativo ? Qt::Checked : Qt::Unchecked);
    }
    auto *linha = new QHBoxLayout;
    auto *nova = new QPushButton(QStringLiteral("Nova..."), &dlg);
    auto *renomear = new QPushButton(QStringLiteral("Renomear..."), &dlg);
    auto *subir = new QPushButton(QStringLiteral("▲"), &dlg);
    auto *descer = new QPushButton(QStringLiteral("▼"), &dlg);
    subir->setFixedWidth(34);
    descer->setFixedWidth(34);
    linha->addWidget(nova);
    linha->addWidget(renomear);
    linha->addWidget(subir);
    linha->addWidget(descer);
    linha->addStretch();
    lay->addLayout(linha);
    auto *caixa = new QDialogButtonBox(&dlg);
    caixa->addButton(QStringLiteral("Salvar"), QDialogButtonBox::AcceptRole);
    caixa->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    lay->addWidget(caixa);
    QObject::connect(caixa, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(caixa, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);

    // Compares without regard to case and against the hidden entries too. The item passed as fora
    // is left out, so a rename may change only the case, as from "piscina" to "Piscina"; a new
    // name passes nullptr and is compared with all.
    auto nomeRepetido = [lista](const QString &nome, QListWidgetItem *fora) {
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i) != fora && lista->item(i)->text().compare(nome, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    auto avisarRepetido = [&dlg]() {
        TextoPuro::informar(&dlg, QStringLiteral("Características"), QStringLiteral("Já existe uma com esse nome."));
    };
    QObject::connect(nova, &QPushButton::clicked, &dlg, [&]() {
        // Unchecked entries count towards the limit as well: with 119 in the list one more is
        // accepted, with 120 the name is not even asked for.
        if (lista->count() >= 120) {
            TextoPuro::informar(&dlg, QStringLiteral("Características"), QStringLiteral("A lista chegou a 120 características."));
            return;
        }
        bool ok = false;
        // Spaces are trimmed and collapsed before the cut, so padding does not use up the 40
        // characters: "  Ar   condicionado " becomes "Ar condicionado", 15 characters long.
        const QString nome = QInputDialog::getText(&dlg, QStringLiteral("Nova característica"), QStringLiteral("Nome (até 40 letras):"),
                                                   QLineEdit::Normal, QString(), &ok)
                                 .simplified()
                                 .left(40);
        // Cancelling, an empty name and a single letter all end here without a message, leaving
        // the list as it was.
        if (!ok || nome.size() < 2)
            return;
        if (nomeRepetido(nome, nullptr)) {
            avisarRepetido();
            return;
        }
        auto *item = new QListWidgetItem(nome, lista);
        // An empty code marks the entry as new for salvarCaracteristicas.
        item->setData(Qt::UserRole, QString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // The new entry becomes the current one, so the arrows and Renomear act on it straight
        // away.
        lista->setCurrentItem(item);
    });
    QObject::connect(renomear, &QPushButton::clicked, &dlg, [&]() {
        QListWidgetItem *item = lista->currentItem();
        if (!item)
            return;
        bool ok = false;
        const QString nome = QInputDialog::getText(&dlg, QStringLiteral("Renomear"), QStringLiteral("Nome (até 40 letras):"),
                                                   QLineEdit::Normal, item->text(), &ok)
                                 .simplified()
                                 .left(40);
        if (!ok || nome.size() < 2)
            return;
        if (nomeRepetido(nome, item)) {
            avisarRepetido();
            return;
        }
        // Only the visible text changes; the code stays in the item, so the entry is saved as the
        // same characteristic under another name.
        item->setText(nome);
    });
    auto mover = [lista](int passo) {
        const int de = lista->currentRow();
        const int para = de + passo;
        // With no current row de is -1, and a step down would give a valid para of 0, so de needs
        // its own test. At the ends, row 0 moving up gives -1 and the last of 5 rows moving down
        // gives 5; both are refused.
        if (de < 0 || para < 0 || para >= lista->count())
            return;
        // takeItem removes the item without deleting it, so its text, code and check mark go along
        // to the new place. In A B C D, moving B down takes it out, leaving A C D, and inserting
        // at 2 gives A C B D.
        QListWidgetItem *item = lista->takeItem(de);
        lista->insertItem(para, item);
        // Selecting the moved item again lets repeated clicks carry the same entry further.
        lista->setCurrentItem(item);
    };
    QObject::connect(subir, &QPushButton::clicked, &dlg, [mover]() { mover(-1); });
    QObject::connect(descer, &QPushButton::clicked, &dlg, [mover]() { mover(1); });

    if (dlg.exec() != QDialog::Accepted)
        return false;
    QList<Caracteristica> registros;
    // The records follow the order on screen, which is how the arrows take effect. Unchecked
    // entries are sent too, with ativo false, instead of being dropped.
    for (int i = 0; i < lista->count(); ++i) {
        QListWidgetItem *item = lista->item(i);
        registros << Caracteristica{item->data(Qt::UserRole).toString(), item->text(), item->checkState() == Qt::Checked};
    }
    QString erro;
    if (!salvarCaracteristicas(registros, &erro)) {
        // The editor is already closed at this point, so the message is shown over pai.
        TextoPuro::avisar(pai, QStringLiteral("Características"), QStringLiteral("Não foi possível gravar:\n") + erro);
        return false;
    }
    return true;
}

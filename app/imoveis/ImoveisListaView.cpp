/*
 * Lists property units and the groups that hold them as one flat table with openable group rows,
 * and opens the dialogs that edit them. carregar() does nearly all the work: it reads groups,
 * units and lots, filters them by the search text, sorts them, and hands the finished rows and
 * their texts to the model in one reset. Rows hold positions into those texts, so both must be
 * replaced together. Open/closed choices and the sort column are kept in QSettings; changing them,
 * searching or saving a record leads back to carregar(). A reset drops the table's selection, so
 * it is read before and restored after.
 */
#include "imoveis/ImoveisListaView.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "imoveis/ImoveisView.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

const char *const kAbertos = "imoveis/grupos_abertos";
const char *const kFechados = "imoveis/grupos_fechados";
const char *const kColuna = "imoveis/ordem_coluna";
const char *const kDecrescente = "imoveis/ordem_decrescente";
// Width in pixels, from the left edge of column 0, in which a click counts as hitting the arrow of
// a group row.
constexpr int kSetinha = 26;

// Reads a comma-separated id list back from the settings: "7,12" gives {7, 12}, and a missing or
// empty value gives an empty set. A piece that is not a number becomes 0, the value that elsewhere
// means "no group".
QSet<int> lerIds(const char *chave)
{
    QSet<int> ids;
    for (const QString &p : QSettings().value(QString::fromLatin1(chave)).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(p.toInt(nullptr, 10));
    return ids;
}

QString juntarIds(const QSet<int> &ids)
{
    // QSet has no fixed iteration order, so the ids are sorted first: {12, 3, 7} is written as
    // "3,7,12", and the same set produces the same text every time.
    QList<int> lista(ids.cbegin(), ids.cend());
    std::sort(lista.begin(), lista.end());
    QStringList partes;
    for (int id : lista)
        partes << QString::number(id);
    return partes.join(QLatin1Char(','));
}

// Um grupo como a lista o mostra: os textos da linha dele e o nome que as unidades dele mostram
struct GrupoNaLista
{
    QString nome;
    QString tipo;
    QString endereco;
    QString situacao;
    bool ativo = true;
};

const QColor &cinza()
{
    static const QColor c(QStringLiteral("#888888"));
    return c;
}

const QColor &verde()
{
    static const QColor c(QStringLiteral("#2f9e44"));
    return c;
}

const QString &inativo()
{
    // Static because situacao() returns a QStringView over this string; a local string would leave
    // that view pointing at freed memory.
    static const QString t = QStringLiteral("inativo");
    return t;
}

// Os rótulos e os grupos lidos, e os textos de cada linha sobre eles: os mesmos para pintar, buscar e ordenar
struct TextosDaLista
{
    using Linha = ImoveisListaView::Linha;
    using Unidade = Imoveis::TabelaDeRotulos::Unidade;

    // The views returned below point into these two members, so they are good only while this
    // object lives and its texts stay unchanged. Copy with toString() anything that must outlast
    // it, as the model does for the cells.
    Imoveis::TabelaDeRotulos rotulos;
    std::vector<GrupoNaLista> grupos;

    // Valid for unit rows only: group rows never get a position in `unidade`, which is why the
    // other methods test l.grupo before calling this.
    const Unidade &unidade(const Linha &l) const { return rotulos.unidades()[size_t(l.unidade)]; }
    QStringView nome(const Linha &l) const { return l.grupo ? QStringView(grupos[size_t(l.doGrupo)].nome) : rotulos.nome(unidade(l)); }
    // A group row gives an empty view here because its name is already in column 0. A unit outside
    // any group has doGrupo -1 and is empty too.
    QStringView nomeDoGrupo(const Linha &l) const
    {
        return !l.grupo && l.doGrupo >= 0 ? QStringView(grupos[size_t(l.doGrupo)].nome) : QStringView();
    }
    QStringView tipo(const Linha &l) const
    {
        return l.grupo ? QStringView(grupos[size_t(l.doGrupo)].tipo) : QStringView(rotulos.nomeDoTipo(unidade(l)));
    }
    QStringView endereco(const Linha &l) const
    {
        return l.grupo ? QStringView(grupos[size_t(l.doGrupo)].endereco) : rotulos.texto(unidade(l).enderecoCompleto);
    }
    QStringView proprietarios(const Linha &l) const { return l.grupo ? QStringView() : rotulos.texto(unidade(l).donos); }
    // The order of the tests decides which text wins: an inactive unit says so even when it is a
    // lot, and a lot shows its sale situation instead of the rental text. The unit's own flag
    // counts here, while l.ativo also takes the group's flag into account.
    QStringView situacao(const Linha &l) const
    {
        if (l.grupo)
            return grupos[size_t(l.doGrupo)].situacao;
        const Unidade &u = unidade(l);
        if (!u.ativo)
            return inativo();
        // A lot with a negative situation falls back to the first entry of the list, since at()
        // needs a valid position. cor() clamps the same way, so text and colour stay on the same
        // entry.
        if (l.lote)
            return Loteamentos::situacoes().at(std::max(0, l.situacaoDoLote)).nome;
        return rotulos.texto(u.situacao);
    }
    // Follows the same order of tests as situacao(). An invalid QColor means "use the table's
    // normal colour", and data() checks for it; grey marks inactive rows and green an active unit
    // that is neither a lot nor rented.
    QColor cor(const Linha &l) const
    {
        if (l.grupo)
            return grupos[size_t(l.doGrupo)].ativo ? QColor() : cinza();
        const Unidade &u = unidade(l);
        if (!u.ativo)
            return cinza();
        if (l.lote)
            return Loteamentos::situacoes().at(std::max(0, l.situacaoDoLote)).cor;
        return u.alugado ? QColor() : verde();
    }
};

} // namespace

// As linhas já montadas e ordenadas, sobre os rótulos lidos; o texto de cada célula é feito na hora de pintar.
class ImoveisListaModelo : public QAbstractTableModel
{
public:
    using Linha = ImoveisListaView::Linha;

    explicit ImoveisListaModelo(QObject *pai)
        : QAbstractTableModel(pai)
    {
    }

    // Rows carry indexes into `textos`, so both are swapped inside one reset; new rows over old
    // texts would show wrong names or index out of range. The reset also makes the view forget its
    // selection, which the caller has to restore.
    void definir(TextosDaLista textos, std::vector<Linha> linhas, const QFont &negrito)
    {
        beginResetModel();
        m_t = std::move(textos);
        m_linhas = std::move(linhas);
        m_negrito = negrito;
        endResetModel();
    }
    const std::vector<Linha> &linhas() const { return m_linhas; }

    int rowCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : 6; }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        static const QStringList legendas = {QStringLiteral("Imóvel"),   QStringLiteral("Tipo"),
                                             QStringLiteral("Prédio / condomínio"), QStringLiteral("Endereço"),
                                             QStringLiteral("Proprietário(s)"), QStringLiteral("Situação")};
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < legendas.size())
            return legendas.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (!indice.isValid() || indice.row() >= int(m_linhas.size()))
            return QVariant();
        const Linha &l = m_linhas[size_t(indice.row())];
        const int col = indice.column();
        switch (papel) {
        case Qt::DisplayRole:
            return texto(l, col);
        case Qt::FontRole:
            if (l.grupo && col < 2)
                return m_negrito;
            return QVariant();
        case Qt::ForegroundRole:
            if (col == 5) {
                const QColor c = m_t.cor(l);
                if (c.isValid())
                    return QBrush(c);
            }
            return QVariant();
        case Qt::ToolTipRole:
            if (col == 0 && l.grupo) {
                QString dica = l.aberto ? QStringLiteral("Clique na setinha para fechar (esconder os imóveis)")
                                        : QStringLiteral("Clique na setinha para abrir (mostrar os imóveis)");
                if (l.lote)
                    dica += QStringLiteral("\nNa ficha do loteamento: \"Planta e lotes...\" e \"Importar lotes...\"");
                return dica;
            }
            return QVariant();
        default:
            break;
        }
        // Roles from Qt::UserRole on expose the row's data on column 0 only: +0 whether it is a
        // group, +1 id, +2 group id, +3 active, +4 lot or lot group. Any other role that reaches
        // this point ends in the default branch.
        if (col != 0)
            return QVariant();
        switch (papel - Qt::UserRole) {
        case 0:
            return l.grupo;
        case 1:
            return l.id;
        case 2:
            return l.idGrupo;
        case 3:
            return l.ativo;
        case 4:
            return l.lote;
        default:
            return QVariant();
        }
    }

private:
    QString texto(const Linha &l, int col) const
    {
        switch (col) {
        case 0: {
            QString t;
            const QStringView nome = m_t.nome(l);
            // Leaves space for the longest prefix, the six spaces that indent a unit under its
            // group; the arrow prefix takes two characters. This way the name is appended without
            // a second allocation.
            t.reserve(nome.size() + 6);
            if (l.grupo)
                t.append(l.aberto ? QStringLiteral("▾ ") : QStringLiteral("▸ "));
            else if (l.idGrupo > 0)
                t.append(QLatin1String("      "));
            t.append(nome);
            return t;
        }
        case 1:
            return l.grupo ? m_t.grupos[size_t(l.doGrupo)].tipo : m_t.rotulos.nomeDoTipo(m_t.unidade(l));
        case 2:
            return m_t.nomeDoGrupo(l).toString();
        case 3:
            return m_t.endereco(l).toString();
        case 4:
            return m_t.proprietarios(l).toString();
        default:
            return m_t.situacao(l).toString();
        }
    }

    TextosDaLista m_t;
    std::vector<Linha> m_linhas;
    QFont m_negrito;
};

ImoveisListaView::ImoveisListaView(QWidget *parent)
    : TelaBase(parent)
{
    // Data arriving from the network rebuilds the whole list through the same path as a search or
    // a click, so selection and open groups survive it.
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &ImoveisListaView::carregar);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->addWidget(criarTituloTela(QStringLiteral("Imóveis"), this));
    auto *texto = new QLabel(QStringLiteral("Cada <b>imóvel</b> que você aluga ou administra (sala, casa, apartamento, barracão, loja, "
                                            "terreno...). Imóveis de um mesmo prédio ficam juntos num <b>prédio</b> (só para agrupar) "
                                            "ou num <b>condomínio</b> (com CNPJ, síndico e cotas). Dois cliques abrem a ficha."),
                             this);
    texto->setTextFormat(Qt::RichText);
    texto->setWordWrap(true);
    lay->addWidget(texto);
    auto *linhaBusca = new QHBoxLayout;
    m_busca = new QLineEdit(this);
    m_busca->setPlaceholderText(QStringLiteral("Buscar por nome, endereço, matrícula ou proprietário"));
    m_busca->setClearButtonEnabled(true);
    auto *abrirTodos = new QPushButton(QStringLiteral("▾ Abrir todos"), this);
    abrirTodos->setToolTip(QStringLiteral("Mostra os imóveis de todos os prédios, condomínios e loteamentos"));
    auto *fecharTodos = new QPushButton(QStringLiteral("▸ Fechar todos"), this);
    fecharTodos->setToolTip(QStringLiteral("Mostra só a linha de cada prédio, condomínio e loteamento"));
    m_inativos = new QCheckBox(QStringLiteral("Mostrar também os inativos"), this);
    linhaBusca->addWidget(m_busca, 1);
    linhaBusca->addWidget(abrirTodos);
    linhaBusca->addWidget(fecharTodos);
    linhaBusca->addWidget(m_inativos);
    lay->addLayout(linhaBusca);
    connect(abrirTodos, &QPushButton::clicked, this, [this]() { abrirFecharTodos(true); });
    connect(fecharTodos, &QPushButton::clicked, this, [this]() { abrirFecharTodos(false); });

    // Must be loaded before the first carregar() at the end of the constructor, which asks
    // aberto() about each group.
    abertos = lerIds(kAbertos);
    fechados = lerIds(kFechados);

    m_tabela = new QTableView(this);
    m_tabela->setObjectName(QStringLiteral("tabelaImoveis"));
    m_modelo = new ImoveisListaModelo(m_tabela);
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // The clicked signal carries an index but no mouse position, so the viewport is watched to
    // learn where inside the cell the click fell.
    m_tabela->viewport()->installEventFilter(this);
    lay->addWidget(m_tabela, 1);

    QSettings cfg;
    // A saved column outside 0 to 5 is pulled back into range, because it goes straight to the
    // header's sort indicator and to the choice of sort text.
    ordemColuna = std::clamp(cfg.value(QString::fromLatin1(kColuna), 0).toInt(), 0, 5);
    ordemDecrescente = cfg.value(QString::fromLatin1(kDecrescente), false).toBool() ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_tabela->horizontalHeader()->setSectionsClickable(true);
    m_tabela->horizontalHeader()->setSortIndicatorShown(true);
    m_tabela->horizontalHeader()->setSortIndicator(ordemColuna, ordemDecrescente);
    connect(m_tabela->horizontalHeader(), &QHeaderView::sectionClicked, this, &ImoveisListaView::ordenarPor);

    m_contagem = new QLabel(this);
    m_contagem->setObjectName(QStringLiteral("contagem"));
    m_contagem->setStyleSheet(QStringLiteral("color: gray;"));
    lay->addWidget(m_contagem);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    m_novoImovel = new QPushButton(QStringLiteral("Novo imóvel"), this);
    m_novoGrupo = new QPushButton(QStringLiteral("Novo prédio / condomínio / loteamento"), this);
    m_novoGrupo->setToolTip(QStringLiteral("Cadastrar um prédio (para agrupar as salas/apartamentos), um condomínio ou um loteamento (os "
                                           "lotes à venda, com a planta)"));
    m_exibir = new QPushButton(QStringLiteral("Exibir"), this);
    m_exibir->setToolTip(QStringLiteral("Abre a ficha para ver (travada)"));
    m_alterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_alterar->setToolTip(QStringLiteral("Abre a ficha já liberada para mudar"));
    m_inativar = new QPushButton(QStringLiteral("Inativar"), this);
    m_excluir = new QPushButton(QStringLiteral("Excluir"), this);
    for (QPushButton *b : {m_novoImovel, m_novoGrupo, m_exibir, m_alterar, m_inativar, m_excluir}) {
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    lay->addLayout(botoes);

    connect(m_busca, &QLineEdit::textChanged, this, &ImoveisListaView::carregar);
    connect(m_inativos, &QCheckBox::toggled, this, &ImoveisListaView::carregar);
    // setModel() gives the table a new selection model, so this connection has to come after it;
    // replacing the model later would also mean connecting again.
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImoveisListaView::atualizarBotoes);
    connect(m_tabela, &QTableView::clicked, this, &ImoveisListaView::cliqueNaCelula);
    connect(m_tabela, &QTableView::doubleClicked, this, &ImoveisListaView::duploClique);
    BuscaNaLista::ligar(m_busca, m_tabela, [this]() { m_exibir->click(); });
    // The selected row supplies the group for the new unit: a group row carries its own id in
    // idGrupo and a unit carries its group's. With a unit outside any group selected, it is 0.
    connect(m_novoImovel, &QPushButton::clicked, this, [this]() { abrirFicha(false, 0, true, selecionado().idGrupo); });
    connect(m_novoGrupo, &QPushButton::clicked, this, [this]() { abrirFicha(true, 0, true, 0); });
    connect(m_exibir, &QPushButton::clicked, this, [this]() {
        const Selecao s = selecionado();
        if (s.id > 0)
            abrirFicha(s.grupo, s.id, false, s.idGrupo);
    });
    connect(m_alterar, &QPushButton::clicked, this, [this]() {
        const Selecao s = selecionado();
        if (s.id > 0)
            abrirFicha(s.grupo, s.id, true, s.idGrupo);
    });
    connect(m_inativar, &QPushButton::clicked, this, &ImoveisListaView::inativar);
    connect(m_excluir, &QPushButton::clicked, this, &ImoveisListaView::apagar);
    // Comes after all widgets exist, because carregar() touches the search box, the check box, the
    // table, the count label and, through atualizarBotoes(), the buttons.
    carregar();
    TecladoDaTela::preparar(this);
}

// Remembers the position, in viewport coordinates, before the table handles the event, so
// naSetinha() already has it when clicked or doubleClicked fires. The event is passed on and not
// consumed; otherwise selection would stop working.
bool ImoveisListaView::eventFilter(QObject *observado, QEvent *evento)
{
    if (observado == m_tabela->viewport()
        && (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::MouseButtonDblClick
            || evento->type() == QEvent::MouseButtonRelease))
        m_ultimoClique = static_cast<QMouseEvent *>(evento)->position().toPoint();
    return TelaBase::eventFilter(observado, evento);
}

// Rebuilds the list from scratch: read, split the units by group, build and filter the rows, sort
// each batch, join them, reset the model, then restore widths, selection and buttons. Every row
// index used along the way refers to data read in this same call, so nothing may be carried over
// from an earlier load.
void ImoveisListaView::carregar()
{
    // Refilled below with each group read, including those the search leaves out, so "open all"
    // and "close all" reach groups that are not on screen.
    gruposCarregados.clear();
    // Taken now because the model reset further down clears the selection. It is a copy of ids,
    // not a row number, since rows may move or vanish.
    const Selecao antes = selecionado();
    const bool todos = m_inativos->isChecked();
    const QString busca = m_busca->text().trimmed();

    // Todas as unidades de uma vez (rótulos em poucas consultas, num bloco só), separadas por grupo pela
    // posição na leitura; só os lotes são achados pelo id (a lista deles vem dos loteamentos)
    const QList<Imoveis::ItemDeGrupo> grupos = Imoveis::grupos(!todos);
    TextosDaLista t;
    t.rotulos = Imoveis::tabelaDeRotulos(!todos, Imoveis::Para::Lista);
    const std::vector<Loteamentos::LoteNaLista> lotes = Loteamentos::lotesNaLista();
    const std::vector<Imoveis::TabelaDeRotulos::Unidade> &unidades = t.rotulos.unidades();
    const int quantosGrupos = int(grupos.size());

    QHash<int, int> posicaoDoGrupo;
    posicaoDoGrupo.reserve(quantosGrupos);
    std::vector<char> ehLoteamento(static_cast<size_t>(quantosGrupos), 0);
    for (int i = 0; i < quantosGrupos; ++i) {
        posicaoDoGrupo.insert(grupos.at(i).id, i);
        ehLoteamento[size_t(i)] = grupos.at(i).tipo == QLatin1String("loteamento");
    }
    // As unidades dos prédios e condomínios juntas por grupo, em ordem de id (contadas e depois postas)
    std::vector<int> inicioDoGrupo(size_t(quantosGrupos) + 1, 0);
    // Stays -1 for units without a group, for those of a lot group and for those whose group was
    // not read. The last kind enters neither a group nor `avulsas`, so it gets no row.
    std::vector<int> grupoDa(unidades.size(), -1);
    std::vector<int> avulsas;
    for (size_t i = 0; i < unidades.size(); ++i) {
        const int idGrupo = unidades[i].idGrupo;
        if (idGrupo == 0) {
            avulsas.push_back(int(i));
            continue;
        }
        const auto g = posicaoDoGrupo.constFind(idGrupo);
        if (g != posicaoDoGrupo.cend() && !ehLoteamento[size_t(g.value())]) {
            grupoDa[i] = g.value();
            ++inicioDoGrupo[size_t(g.value()) + 1];
        }
    }
    // Turns the counts into start positions. Three groups with 2, 0 and 3 units have counts {0, 2,
    // 0, 3}, which become {0, 2, 2, 5}: group 2 owns positions 2 to 4 of porGrupo, and the last
    // value is the total.
    for (size_t g = 0; g < size_t(quantosGrupos); ++g)
        inicioDoGrupo[g + 1] += inicioDoGrupo[g];
    std::vector<int> porGrupo(size_t(inicioDoGrupo.back()));
    {
        // A working copy of the starts, without the final total, that advances as each unit is
        // placed. inicioDoGrupo itself must stay intact because the group loop uses it to cut out
        // each range.
        std::vector<int> proxima(inicioDoGrupo.begin(), inicioDoGrupo.end() - 1);
        for (size_t i = 0; i < unidades.size(); ++i)
            if (grupoDa[i] >= 0)
                porGrupo[size_t(proxima[size_t(grupoDa[i])]++)] = int(i);
    }
    // Os lotes de cada loteamento: a faixa deles na lista (que vem junta por loteamento)
    QHash<int, std::pair<int, int>> faixaDosLotes;
    // Builds half-open ranges: lots with group ids 4, 4, 4, 9 give 4 → {0, 3} and 9 → {3, 4}. This
    // depends on the lots of a group being adjacent; if they were mixed, a range would swallow
    // another group's lots.
    for (int i = 0; i < int(lotes.size()); ++i) {
        auto f = faixaDosLotes.find(lotes[size_t(i)].idGrupo);
        if (f == faixaDosLotes.end())
            faixaDosLotes.insert(lotes[size_t(i)].idGrupo, {i, i + 1});
        else
            f->second = i + 1;
    }
    // A lot stores its situation as a position in this list, so the key is translated once here
    // and the count below compares integers only.
    int situacaoDisponivel = -1;
    for (int i = 0; i < Loteamentos::situacoes().size(); ++i)
        if (Loteamentos::situacoes().at(i).chave == QLatin1String("disponivel"))
            situacaoDisponivel = i;

    // A linha de uma unidade (na posição `indice` dos rótulos); falso quando a busca a deixa de fora.
    // `lote` é a posição em `lotes` (-1 fora de loteamento) e `ordem` a dele no loteamento.
    auto linhaDaUnidade = [&](int indice, int idGrupo, int doGrupo, bool grupoAtivo, bool buscaAtendida, int lote, int ordem,
                              Linha *l) {
        // A lot that is not among the units read has no texts to show, so it gets no row, although
        // it still counts in its group's total.
        if (indice < 0)
            return false;
        const Imoveis::TabelaDeRotulos::Unidade &u = unidades[size_t(indice)];
        // When the group itself matched the search, its units come in without being tested.
        // Otherwise the unit is tested on its own texts plus the group's name.
        if (!buscaAtendida
            && !Imoveis::unidadeCasaNaBuscaDaLista(
                busca, {t.rotulos.nome(u), t.rotulos.texto(u.enderecoCompleto), t.rotulos.texto(u.matricula),
                        t.rotulos.texto(u.donos), doGrupo >= 0 ? QStringView(grupos.at(doGrupo).nome) : QStringView()}))
            return false;
        l->grupo = false;
        l->id = u.id;
        l->idGrupo = idGrupo;
        // A unit in an inactive group counts as inactive here, and that decides whether the button
        // offers "Inativar" or "Reativar".
        l->ativo = u.ativo && grupoAtivo;
        l->unidade = indice;
        l->doGrupo = doGrupo;
        l->lote = lote >= 0;
        l->ordemDoLote = lote >= 0 ? ordem : -1;
        l->situacaoDoLote = lote >= 0 ? lotes[size_t(lote)].situacao : -1;
        return true;
    };

    // Cada grupo com as suas linhas de unidade (juntas em `deUnidade`, numa faixa por grupo)
    struct Entrada
    {
        Linha grupo;
        int primeira = 0;
        int quantas = 0;
    };
    std::vector<Entrada> entradas;
    std::vector<Linha> deUnidade;
    deUnidade.reserve(unidades.size());
    t.grupos.reserve(size_t(quantosGrupos));
    std::vector<int> ids; // posições nos rótulos (-1: lote que não está entre as unidades lidas)
    for (int gi = 0; gi < quantosGrupos; ++gi) {
        const Imoveis::ItemDeGrupo &g = grupos.at(gi);
        const bool loteamento = ehLoteamento[size_t(gi)];
        ids.clear();
        int disponiveis = 0, primeiroLote = 0;
        if (!loteamento) {
            // The range is copied and sorted by identification with a plain character comparison.
            // Because the sort is stable, equal identifications stay in id order, and this is the
            // order that remains when the final sort finds a tie.
            ids.assign(porGrupo.begin() + inicioDoGrupo[size_t(gi)], porGrupo.begin() + inicioDoGrupo[size_t(gi) + 1]);
            std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
                return t.rotulos.texto(unidades[size_t(a)].identificacao).compare(t.rotulos.texto(unidades[size_t(b)].identificacao)) < 0;
            });
        } else if (const auto f = faixaDosLotes.constFind(g.id); f != faixaDosLotes.cend()) {
            primeiroLote = f->first;
            for (int k = f->first; k < f->second; ++k) {
                ids.push_back(t.rotulos.posicaoDe(lotes[size_t(k)].id));
                if (lotes[size_t(k)].situacao == situacaoDisponivel)
                    ++disponiveis;
            }
        }
        GrupoNaLista gl;
        gl.nome = g.nome;
        gl.ativo = g.ativo;
        // Builds one line and skips empty parts: street "Rua A", number "10", district "Centro",
        // city "X" and state "SP" give "Rua A, 10 - Centro - X/SP". A number without a street is
        // left out.
        QString rua = g.endereco.trimmed();
        const QString nr = g.nr.trimmed();
        if (!rua.isEmpty() && !nr.isEmpty())
            rua += QStringLiteral(", ") + nr;
        QString cidade = g.cidade.trimmed();
        if (!g.uf.trimmed().isEmpty())
            cidade += QLatin1Char('/') + g.uf.trimmed();
        QStringList partes;
        for (const QString &p : {rua, g.bairro.trimmed(), cidade})
            if (!p.isEmpty())
                partes << p;
        gl.endereco = partes.join(QStringLiteral(" - "));
        gl.tipo = g.tipo == QLatin1String("condominio") ? QStringLiteral("Condomínio")
                  : loteamento                          ? QStringLiteral("Loteamento")
                                                        : QStringLiteral("Prédio");
        // Taken before the search filters anything, so the situation text of a group gives its
        // full size even when only some of its units are listed.
        const int n = int(ids.size());
        if (!g.ativo)
            gl.situacao = inativo();
        else if (loteamento)
            gl.situacao = Fmt::contagem(n, QStringLiteral("lote"), QStringLiteral("lotes")) + QStringLiteral(" · ")
                          + Fmt::contagem(disponiveis, QStringLiteral("disponível"), QStringLiteral("disponíveis"));
        else
            gl.situacao = Fmt::contagem(n, QStringLiteral("unidade"), QStringLiteral("unidades"));
        gruposCarregados << GrupoCarregado{g.id, loteamento};

        Entrada e;
        e.grupo.grupo = true;
        e.grupo.id = g.id;
        e.grupo.idGrupo = g.id;
        e.grupo.ativo = g.ativo;
        e.grupo.lote = loteamento;
        e.grupo.doGrupo = gi;
        // A search builds each group open so that matches inside it can appear. The saved choice
        // is not changed, and it applies again once the search box is empty.
        e.grupo.aberto = !busca.isEmpty() || aberto(g.id, loteamento);
        const bool casa = Imoveis::grupoCasaNaBuscaDaLista(busca, g.nome, gl.endereco);
        e.primeira = int(deUnidade.size());
        // A closed group adds no unit rows at all; opening it means building the list again. `k`
        // is the lot's place inside its group and primeiroLote + k its place in the full lot list.
        if (e.grupo.aberto)
            for (int k = 0; k < n; ++k) {
                Linha l;
                if (linhaDaUnidade(ids[size_t(k)], g.id, gi, g.ativo, casa, loteamento ? primeiroLote + k : -1, k, &l))
                    deUnidade.push_back(l);
            }
        e.quantas = int(deUnidade.size()) - e.primeira;
        // A group stays when it matches by itself or when at least one of its units does, so a
        // matching unit is never listed without its group row.
        if (casa || e.quantas > 0)
            entradas.push_back(e);
        else
            deUnidade.resize(size_t(e.primeira));
        // Runs for every group, including those just filtered out, because doGrupo is the position
        // `gi` from the reading. Skipping one would shift the names of all groups after it.
        t.grupos.push_back(std::move(gl));
    }
    std::vector<Linha> soltas;
    soltas.reserve(avulsas.size());
    for (const int indice : avulsas) {
        Linha l;
        if (linhaDaUnidade(indice, 0, -1, true, false, -1, 0, &l))
            soltas.push_back(l);
    }

    // Ordem: a coluna escolhida com o agrupador do português (sem caixa, números pelo valor); o empate
    // vai pelo nome e depois fica na ordem de antes. Os textos e as chaves saem de uma vez por leva.
    const int c = ordemColuna;
    const bool crescente = ordemDecrescente == Qt::AscendingOrder;
    // Gives the text a row is sorted by, taken from the same methods that feed the cells. Texts
    // are trimmed in most columns so that leading spaces do not pull a row to the top.
    auto textoDaChave = [&](const Linha &l) -> QStringView {
        switch (c) {
        case 1:
            return t.tipo(l);
        case 2:
            return t.nomeDoGrupo(l).trimmed();
        case 3:
            return t.endereco(l).trimmed();
        case 4:
            return t.proprietarios(l).trimmed();
        case 5:
            return t.situacao(l);
        default:
            return t.nome(l).trimmed();
        }
    };
    // The sort moves these small keys instead of whole rows; `indice` keeps the original position,
    // which is also where the row's texts are found in the prepared keys.
    struct Chave
    {
        int indice;
        bool vazia;
        int lote;
    };
    std::vector<QStringView> textos;
    std::vector<Chave> chaves;
    Agrupador::Chaves doAgrupador;
    // A ordem das `n` linhas dadas por `linhaDe(i)`: a posição de cada uma
    auto ordem = [&](int n, auto linhaDe) {
        chaves.clear();
        for (int i = 0; i < n; ++i)
            chaves.push_back(Chave{i, false, linhaDe(i).ordemDoLote});
        // Os lotes de um loteamento na coluna 0 vão pela ordem dele: nenhum texto a comparar
        const bool soLotes = c == 0 && std::all_of(chaves.begin(), chaves.end(), [](const Chave &k) { return k.lote >= 0; });
        if (n > 1 && !soLotes) {
            // Holds 2n texts: the column text of row i at i and its name at n + i. With 3 rows,
            // row 1 is compared by entry 1 and, on a tie, by entry 4.
            textos.clear();
            for (int i = 0; i < n; ++i) {
                textos.push_back(textoDaChave(linhaDe(i)));
                chaves[size_t(i)].vazia = textos.back().isEmpty();
            }
            for (int i = 0; i < n; ++i)
                textos.push_back(t.nome(linhaDe(i)));
            m_agrupador.montar(textos, &doAgrupador);
        }
        if (n > 1)
            std::stable_sort(chaves.begin(), chaves.end(), [&](const Chave &a, const Chave &b) {
                if (c == 0 && a.lote >= 0 && b.lote >= 0)
                    return crescente ? a.lote < b.lote : a.lote > b.lote;
                // Placed before the direction is applied, so rows with an empty text go last in
                // both ascending and descending order.
                if (a.vazia != b.vazia)
                    return !a.vazia;
                int r = doAgrupador.comparar(a.indice, b.indice);
                if (r == 0)
                    r = doAgrupador.comparar(n + a.indice, n + b.indice);
                // Descending uses r > 0 and not the negation of r < 0: equal rows must answer
                // false both ways, or std::stable_sort gets an invalid ordering and ties lose
                // their previous order.
                return crescente ? r < 0 : r > 0;
            });
        std::vector<int> posicoes;
        posicoes.reserve(size_t(n));
        for (const Chave &k : chaves)
            posicoes.push_back(k.indice);
        return posicoes;
    };
    auto ordenarLinhas = [&](Linha *linhas, int n) {
        if (n < 2)
            return;
        const std::vector<int> posicoes = ordem(n, [&](int i) -> const Linha & { return linhas[i]; });
        // Rows are read from a copy because they are written back in place. With positions {2, 0,
        // 1}, the old row 2 goes to 0, which would otherwise destroy row 0 before it was moved.
        const std::vector<Linha> copia(linhas, linhas + n);
        for (int i = 0; i < n; ++i)
            linhas[i] = copia[size_t(posicoes[size_t(i)])];
    };
    // Only the order of the groups is computed; `entradas` itself is not rearranged. Each group's
    // units are then sorted inside their own range, so a unit cannot leave its group whatever
    // column is chosen.
    const std::vector<int> ordemDosGrupos = ordem(int(entradas.size()), [&](int i) -> const Linha & { return entradas[size_t(i)].grupo; });
    for (const Entrada &e : entradas)
        ordenarLinhas(deUnidade.data() + e.primeira, e.quantas);
    ordenarLinhas(soltas.data(), int(soltas.size()));

    std::vector<Linha> todasAsLinhas;
    const int nGrupos = int(entradas.size());
    // Counts the unit rows actually listed: a closed group adds 0 here, while its own row still
    // counts as a group.
    int nUnidades = int(soltas.size());
    for (const Entrada &e : entradas)
        nUnidades += e.quantas;
    todasAsLinhas.reserve(size_t(nUnidades + nGrupos));
    for (const int i : ordemDosGrupos) {
        const Entrada &e = entradas[size_t(i)];
        todasAsLinhas.push_back(e.grupo);
        todasAsLinhas.insert(todasAsLinhas.end(), deUnidade.begin() + e.primeira, deUnidade.begin() + e.primeira + e.quantas);
    }
    // Units without a group come after all the groups, whatever the column or direction.
    todasAsLinhas.insert(todasAsLinhas.end(), soltas.begin(), soltas.end());

    QFont negrito = m_tabela->font();
    negrito.setWeight(QFont::Bold);
    m_tabela->setUpdatesEnabled(false);
    // From here on `t`, the reference `unidades` and the text views must not be used, since their
    // data now belongs to the model. Painting is off around the reset so that no half-updated
    // table is drawn.
    m_modelo->definir(std::move(t), std::move(todasAsLinhas), negrito);
    m_tabela->setUpdatesEnabled(true);
    ajustarColunas(m_tabela);
    m_tabela->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // O tipo e o nome do grupo sempre inteiros: as larguras vêm da primeira carga, quando os loteamentos (fechados
    // até a busca ou o clique) ainda não mostravam os seus lotes, nem existia o loteamento criado depois
    for (const int coluna : {1, 2}) {
        // Called through the base class because QTableView redeclares this method as protected;
        // being virtual, it still runs the table's version. Columns are only widened here, never
        // narrowed.
        const int precisa = static_cast<QAbstractItemView *>(m_tabela)->sizeHintForColumn(coluna);
        if (m_tabela->horizontalHeader()->sectionSize(coluna) < precisa)
            m_tabela->horizontalHeader()->resizeSection(coluna, precisa);
    }
    repartirLargura(m_tabela);
    m_contagem->setText(Fmt::contagem(nUnidades, QStringLiteral("imóvel"), QStringLiteral("imóveis")) + QStringLiteral(" · ")
                        + Fmt::contagem(nGrupos, QStringLiteral("prédio/condomínio"), QStringLiteral("prédios/condomínios")));
    // If the row no longer exists, because it was filtered out, deleted or sits in a closed group,
    // selecionar() finds nothing and the selection is not restored.
    if (antes.id > 0)
        selecionar(antes.grupo, antes.id);
    BuscaNaLista::selecionarSeUnica(m_busca, m_tabela);
    // Called directly because a model reset clears the selection without emitting
    // selectionChanged, so the buttons would keep the state of the old row.
    atualizarBotoes();
    Q_EMIT listaMudou();
}

void ImoveisListaView::ordenarPor(int coluna)
{
    if (coluna < 0 || coluna > 5)
        return;
    // Clicking the current column flips ascending to descending and back; another column starts
    // ascending. This must be worked out before ordemColuna is overwritten, or every click would
    // look like a repeat.
    ordemDecrescente = coluna == ordemColuna && ordemDecrescente == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ordemColuna = coluna;
    m_tabela->horizontalHeader()->setSortIndicator(ordemColuna, ordemDecrescente);
    QSettings cfg;
    cfg.setValue(QString::fromLatin1(kColuna), ordemColuna);
    cfg.setValue(QString::fromLatin1(kDecrescente), ordemDecrescente == Qt::DescendingOrder);
    carregar();
}

// Sets the buttons from the selected row; an id above 0 is what counts as having a selection. It
// runs on each selection change and at the end of each load.
void ImoveisListaView::atualizarBotoes()
{
    const Selecao s = selecionado();
    const bool tem = s.id > 0;
    m_exibir->setEnabled(tem);
    m_alterar->setEnabled(tem);
    m_inativar->setEnabled(tem);
    if (!tem || s.ativo) {
        m_inativar->setText(QStringLiteral("Inativar"));
        m_inativar->setToolTip(QStringLiteral("Tira da lista sem apagar nada (dá para reativar depois)"));
    } else {
        m_inativar->setText(QStringLiteral("Reativar"));
        m_inativar->setToolTip(QStringLiteral("Volta a mostrar na lista"));
    }
    if (!tem) {
        m_excluir->setEnabled(false);
        m_excluir->setToolTip(QStringLiteral("Apaga o imóvel (não tem nada ligado a ele)."));
    } else {
        // Groups and units have separate checks because an id alone does not tell which of the two
        // it is. An empty reason means deletion is allowed; otherwise the reason goes into the
        // tooltip of the disabled button.
        const QString motivo = s.grupo ? Imoveis::motivoParaNaoExcluirGrupo(s.id) : Imoveis::motivoParaNaoExcluir(s.id);
        m_excluir->setEnabled(motivo.isEmpty());
        if (motivo.isEmpty())
            m_excluir->setToolTip(s.grupo ? QStringLiteral("Apaga o prédio / condomínio / loteamento (não tem nada ligado a ele).")
                                          : QStringLiteral("Apaga o imóvel (não tem nada ligado a ele)."));
        else
            m_excluir->setToolTip(TextoPuro::dica(QStringLiteral("Não dá para excluir: ") + motivo
                                  + QStringLiteral(". Use \"Inativar\" (sai da lista e nada se perde).")));
    }
    m_novoImovel->setToolTip(s.idGrupo > 0 ? QStringLiteral("Cadastrar um imóvel neste prédio/condomínio")
                                           : QStringLiteral("Cadastrar um imóvel (avulso, ou escolha o prédio na ficha)"));
}

// An explicit choice of the user wins; without one, lot groups start closed and the others open.
// Two sets are needed because "never touched" is a third state: group 5 in neither set is open as
// a building and closed as a lot group.
bool ImoveisListaView::aberto(int idGrupo, bool fechadoPorPadrao) const
{
    if (abertos.contains(idGrupo))
        return true;
    if (fechados.contains(idGrupo))
        return false;
    return !fechadoPorPadrao;
}

void ImoveisListaView::guardarGrupos() const
{
    QSettings cfg;
    cfg.setValue(QString::fromLatin1(kAbertos), juntarIds(abertos));
    cfg.setValue(QString::fromLatin1(kFechados), juntarIds(fechados));
}

// Adds the id to one set and removes it from the other. The removal matters: aberto() looks at
// `abertos` first, so a group left there could never be closed. The state is saved before the list
// is rebuilt from it.
void ImoveisListaView::abrirFechar(int idGrupo, bool abrir)
{
    if (abrir) {
        abertos.insert(idGrupo);
        fechados.remove(idGrupo);
    } else {
        fechados.insert(idGrupo);
        abertos.remove(idGrupo);
    }
    guardarGrupos();
    const Selecao s = selecionado();
    carregar();
    selecionar(s.grupo, s.id);
}

void ImoveisListaView::abrirFecharTodos(bool abrir)
{
    // All groups are changed in memory first, and then a single abrirFechar() on the first one
    // saves and reloads once instead of once per group. Repeating that first id changes nothing in
    // the sets.
    for (const GrupoCarregado &g : gruposCarregados) {
        if (abrir) {
            abertos.insert(g.id);
            fechados.remove(g.id);
        } else {
            fechados.insert(g.id);
            abertos.remove(g.id);
        }
    }
    if (!gruposCarregados.isEmpty())
        abrirFechar(gruposCarregados.first().id, abrir);
}

// Returns a copy of the row's ids and flags, which stays usable after carregar() replaces the
// rows. Without a valid row it returns an empty Selecao, and callers test for id > 0.
ImoveisListaView::Selecao ImoveisListaView::selecionado() const
{
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    if (linha < 0 || linha >= m_modelo->rowCount())
        return Selecao();
    const Linha &l = m_modelo->linhas()[size_t(linha)];
    return Selecao{l.grupo, l.id, l.idGrupo, l.ativo};
}

// Looks for the pair of kind and id, since a group and a unit may share the same number. When no
// row matches, selection and scroll position are left alone.
void ImoveisListaView::selecionar(bool grupo, int id)
{
    const std::vector<Linha> &linhas = m_modelo->linhas();
    for (int r = 0; r < int(linhas.size()); ++r) {
        if (linhas[size_t(r)].grupo == grupo && linhas[size_t(r)].id == id) {
            const QModelIndex indice = m_modelo->index(r, 0);
            m_tabela->selectRow(r);
            m_tabela->setCurrentIndex(indice);
            m_tabela->scrollTo(indice);
            return;
        }
    }
}

bool ImoveisListaView::naSetinha(int linha) const
{
    // visualRect() is in viewport coordinates, like the stored click, so this works with the table
    // scrolled sideways too. If the cell starts at x = -10, clicks from -10 to 16 count as the
    // arrow.
    const QRect r = m_tabela->visualRect(m_modelo->index(linha, 0));
    return m_ultimoClique.x() >= r.left() && m_ultimoClique.x() <= r.left() + kSetinha;
}

void ImoveisListaView::cliqueNaCelula(const QModelIndex &indice)
{
    if (!indice.isValid() || indice.column() != 0 || indice.row() >= m_modelo->rowCount())
        return;
    const Linha &l = m_modelo->linhas()[size_t(indice.row())];
    if (!l.grupo || !naSetinha(indice.row()))
        return;
    // Both arguments are evaluated before the call, which matters because `l` refers to a row that
    // the reload inside abrirFechar() destroys. Do not use `l` after this line.
    abrirFechar(l.id, !aberto(l.id, l.lote));
}

void ImoveisListaView::duploClique(const QModelIndex &indice)
{
    // A quick double click on the arrow should only open or close the group, so it does not bring
    // up the record. Elsewhere it acts as the "Exibir" button, and click() does nothing while that
    // button is disabled.
    if (indice.isValid() && indice.column() == 0 && naSetinha(indice.row()))
        return;
    m_exibir->click();
}

void ImoveisListaView::inativar()
{
    const Selecao s = selecionado();
    if (s.id <= 0)
        return;
    // The record widget is created hidden just to reuse its own request to inactivate or
    // reactivate. The list is reloaded whatever the outcome, and the row is selected again if it
    // is still listed.
    auto *ficha = new ImoveisView(this);
    ficha->hide();
    ficha->pedirInativar(s.grupo, s.id);
    carregar();
    selecionar(s.grupo, s.id);
    delete ficha;
}

void ImoveisListaView::apagar()
{
    const Selecao s = selecionado();
    if (s.id <= 0)
        return;
    auto *ficha = new ImoveisView(this);
    ficha->hide();
    ficha->pedirExcluir(s.grupo, s.id);
    // Unlike inativar(), nothing is selected again by hand here: carregar() tries the old id by
    // itself, and after a deletion there is no such row to find.
    carregar();
    delete ficha;
}

// Opens a record for viewing or changing, or a blank one when id is 0 or less. Units of a lot
// group go to the lot screen instead; all others use ImoveisView inside a dialog.
void ImoveisListaView::abrirFicha(bool grupo, int id, bool paraAlterar, int idGrupo)
{
    if (!grupo) {
        // For an existing unit the group is looked up again rather than taken from the caller,
        // while a new unit has only the caller's. A new unit started with a lot group selected
        // therefore becomes a new lot.
        const int grupoDaUnidade = id > 0 ? Imoveis::grupoDaUnidade(id) : idGrupo;
        if (LoteamentosTela::ehLoteamento(grupoDaUnidade)) {
            if (LoteamentosTela::abrirLote(this, id, grupoDaUnidade, paraAlterar))
                carregar();
            return;
        }
        idGrupo = grupoDaUnidade;
    }
    auto *ficha = new ImoveisView;
    ficha->usarComoFicha();
    FichaDialog dlg(this, ficha, QSize(900, 720));
    // A regra dos botões pelo nível do usuário em "imoveis" (esconde os de mudar e de excluir)
    PermissoesTela::aplicar(ficha, QStringLiteral("imoveis"));
    // Only remembers that something changed, so that several saves in one dialog cause a single
    // reload after it closes, and merely viewing a record causes none.
    bool mudou = false;
    connect(ficha, &ImoveisView::mudou, this, [&mudou]() { mudou = true; });
    if (id <= 0) {
        if (grupo)
            ficha->comecarNovoGrupo();
        else
            ficha->comecarNovoImovel(idGrupo);
    } else if (grupo) {
        ficha->abrirGrupo(id, paraAlterar);
    } else {
        ficha->abrirImovel(id, paraAlterar);
    }
    // O título do diálogo acompanha o registro mostrado (a unidade cadastrada de dentro do condomínio,
    // o grupo novo depois de salvo)
    auto titular = [&dlg](const QString &titulo) { dlg.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Imóvel") : titulo); };
    // Applied once by hand because the record was loaded before the signal below was connected.
    // Using the dialog as the connection's context ends it when the dialog is destroyed, which the
    // captured reference needs.
    titular(ficha->tituloDaFicha());
    connect(ficha, &ImoveisView::tituloMudou, &dlg, titular);
    ajustarAoConteudo(&dlg, true);
    vigiarConteudo(&dlg);
    dlg.exec();
    if (mudou)
        carregar();
}

#include "imoveis/ImoveisListaView.h"

#include "comuns/FichaDialog.h"
#include "comuns/MemoriaColunas.h"
#include "imoveis/Imoveis.h"
#include "imoveis/ImoveisView.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCollator>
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
constexpr int kSetinha = 26;

QSet<int> lerIds(const char *chave)
{
    QSet<int> ids;
    for (const QString &p : QSettings().value(QString::fromLatin1(chave)).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(p.toInt(nullptr, 10));
    return ids;
}

QString juntarIds(const QSet<int> &ids)
{
    QList<int> lista(ids.cbegin(), ids.cend());
    std::sort(lista.begin(), lista.end());
    QStringList partes;
    for (int id : lista)
        partes << QString::number(id);
    return partes.join(QLatin1Char(','));
}

} // namespace

// As linhas já montadas e ordenadas; os textos de cada célula saem delas na hora de pintar.
class ImoveisListaModelo : public QAbstractTableModel
{
public:
    using Linha = ImoveisListaView::Linha;

    explicit ImoveisListaModelo(QObject *pai)
        : QAbstractTableModel(pai)
    {
    }

    void definir(QList<Linha> linhas, const QFont &negrito)
    {
        beginResetModel();
        m_linhas = std::move(linhas);
        m_negrito = negrito;
        endResetModel();
    }
    const QList<Linha> &linhas() const { return m_linhas; }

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
        if (!indice.isValid() || indice.row() >= m_linhas.size())
            return QVariant();
        const Linha &l = m_linhas.at(indice.row());
        const int col = indice.column();
        switch (papel) {
        case Qt::DisplayRole:
            return texto(l, col);
        case Qt::FontRole:
            if (l.grupo && col < 2)
                return m_negrito;
            return QVariant();
        case Qt::ForegroundRole:
            if (col == 5 && l.cor.isValid())
                return QBrush(l.cor);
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
    static QString texto(const Linha &l, int col)
    {
        switch (col) {
        case 0:
            if (l.grupo)
                return (l.aberto ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + l.nome;
            return l.idGrupo > 0 ? QStringLiteral("      ") + l.nome : l.nome;
        case 1:
            return l.tipo;
        case 2:
            return l.grupo ? QString() : l.nomeDoGrupo;
        case 3:
            return l.endereco;
        case 4:
            return l.grupo ? QString() : l.proprietarios;
        default:
            return l.situacao;
        }
    }

    QList<Linha> m_linhas;
    QFont m_negrito;
};

ImoveisListaView::ImoveisListaView(QWidget *parent)
    : TelaBase(parent), m_agrupador(QLocale(QLocale::Portuguese, QLocale::Brazil))
{
    m_agrupador.setCaseSensitivity(Qt::CaseInsensitive);
    m_agrupador.setNumericMode(true);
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
    m_tabela->viewport()->installEventFilter(this);
    lay->addWidget(m_tabela, 1);

    QSettings cfg;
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
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImoveisListaView::atualizarBotoes);
    connect(m_tabela, &QTableView::clicked, this, &ImoveisListaView::cliqueNaCelula);
    connect(m_tabela, &QTableView::doubleClicked, this, &ImoveisListaView::duploClique);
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
    carregar();
}

bool ImoveisListaView::eventFilter(QObject *observado, QEvent *evento)
{
    if (observado == m_tabela->viewport()
        && (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::MouseButtonDblClick
            || evento->type() == QEvent::MouseButtonRelease))
        m_ultimoClique = static_cast<QMouseEvent *>(evento)->position().toPoint();
    return TelaBase::eventFilter(observado, evento);
}

void ImoveisListaView::carregar()
{
    gruposCarregados.clear();
    const Selecao antes = selecionado();
    const bool todos = m_inativos->isChecked();
    const QString busca = m_busca->text().trimmed();
    auto contem = [&busca](const QString &t) { return t.contains(busca, Qt::CaseInsensitive); };

    // Todas as unidades de uma vez (rótulos em poucas consultas), separadas por grupo pela posição na
    // leitura; só os lotes precisam ser achados pelo id (a lista deles vem dos loteamentos)
    const QList<Imoveis::ItemDeGrupo> grupos = Imoveis::grupos(!todos);
    QSet<int> loteamentos;
    for (const Imoveis::ItemDeGrupo &g : grupos)
        if (g.tipo == QLatin1String("loteamento"))
            loteamentos.insert(g.id);
    const QList<Imoveis::Rotulo> rotulos = Imoveis::rotulos(!todos, true);
    QHash<int, int> indiceDoLote;
    QHash<int, QList<int>> porGrupo;
    QList<int> avulsas;
    for (int i = 0; i < rotulos.size(); ++i) {
        const Imoveis::Rotulo &r = rotulos.at(i);
        if (r.idGrupo == 0)
            avulsas << i;
        else if (loteamentos.contains(r.idGrupo))
            indiceDoLote.insert(r.id, i);
        else
            porGrupo[r.idGrupo] << i;
    }

    QHash<int, QString> situacaoDoLote;
    QHash<int, int> posicaoDoLote;
    const QString disponivel = QStringLiteral("Disponível");
    const QString inativo = QStringLiteral("inativo");
    const QColor cinza(QStringLiteral("#888888"));
    const QColor verde(QStringLiteral("#2f9e44"));
    const QString separador = QStringLiteral(", ");

    // Monta a linha de uma unidade; falso quando a busca a deixa de fora
    auto linhaDaUnidade = [&](int indice, int idGrupo, const QString &nomeGrupo, bool grupoAtivo, bool buscaAtendida, bool emLoteamento,
                              Linha *l) {
        if (indice < 0)
            return false;
        const Imoveis::Rotulo &r = rotulos.at(indice);
        const int id = r.id;
        l->tipo = Imoveis::nomeDoTipo(r.tipo);
        l->nome = r.identificacao.isEmpty() ? l->tipo : r.identificacao;
        l->endereco = r.enderecoCompleto;
        // Um dono só (o comum): o mesmo texto, sem montar outro
        l->proprietarios = r.donos.size() == 1 ? r.donos.first() : r.donos.join(separador);
        if (!buscaAtendida && !busca.isEmpty() && !contem(l->nome) && !contem(l->endereco) && !contem(r.matricula)
            && !contem(l->proprietarios) && !contem(nomeGrupo))
            return false;
        l->grupo = false;
        l->id = id;
        l->idGrupo = idGrupo;
        l->ativo = r.ativo && grupoAtivo;
        l->nomeDoGrupo = nomeGrupo;
        // Só as unidades de um loteamento podem ser lotes: as outras nem procuram
        const auto lote = emLoteamento ? situacaoDoLote.constFind(id) : situacaoDoLote.cend();
        l->lote = lote != situacaoDoLote.cend();
        l->ordemDoLote = emLoteamento ? posicaoDoLote.value(id, -1) : -1;
        if (!r.ativo) {
            l->situacao = inativo;
            l->cor = cinza;
        } else if (l->lote) {
            const Loteamentos::Situacao s = Loteamentos::situacao(lote.value());
            l->situacao = s.nome;
            l->cor = s.cor;
        } else {
            l->situacao = r.situacao;
            if (r.situacao == disponivel)
                l->cor = verde;
        }
        return true;
    };

    struct Entrada
    {
        Linha grupo;
        QList<Linha> unidades;
    };
    QList<Entrada> entradas;
    const QHash<int, QList<Loteamentos::Lote>> lotesPorGrupo = Loteamentos::lotesDeTodos();
    for (const Imoveis::ItemDeGrupo &g : grupos) {
        const int id = g.id;
        const bool ativo = g.ativo;
        const QString &nome = g.nome;
        const bool loteamento = g.tipo == QLatin1String("loteamento");
        QList<int> ids; // posições em `rotulos` (-1: lote que não está entre as unidades lidas)
        int disponiveis = 0;
        if (!loteamento) {
            ids = porGrupo.value(id);
            std::stable_sort(ids.begin(), ids.end(),
                             [&](int a, int b) { return rotulos.at(a).identificacao < rotulos.at(b).identificacao; });
        } else {
            for (const Loteamentos::Lote &lote : lotesPorGrupo.value(id)) {
                posicaoDoLote.insert(lote.id, int(ids.size()));
                ids << indiceDoLote.value(lote.id, -1);
                const QString codigo = lote.situacao();
                situacaoDoLote.insert(lote.id, codigo);
                if (codigo == QLatin1String("disponivel"))
                    ++disponiveis;
            }
        }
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
        gruposCarregados << GrupoCarregado{id, loteamento};

        Entrada e;
        e.grupo.grupo = true;
        e.grupo.id = id;
        e.grupo.idGrupo = id;
        e.grupo.ativo = ativo;
        e.grupo.lote = loteamento;
        e.grupo.nome = nome;
        e.grupo.endereco = partes.join(QStringLiteral(" - "));
        e.grupo.tipo = g.tipo == QLatin1String("condominio") ? QStringLiteral("Condomínio")
                       : loteamento                          ? QStringLiteral("Loteamento")
                                                             : QStringLiteral("Prédio");
        e.grupo.aberto = !busca.isEmpty() || aberto(id, loteamento);
        if (!ativo) {
            e.grupo.situacao = inativo;
            e.grupo.cor = cinza;
        } else if (loteamento) {
            const int n = int(ids.size());
            e.grupo.situacao = QStringLiteral("%1 %2 · %3 %4")
                                   .arg(n)
                                   .arg(n == 1 ? QStringLiteral("lote") : QStringLiteral("lotes"))
                                   .arg(disponiveis)
                                   .arg(disponiveis == 1 ? QStringLiteral("disponível") : QStringLiteral("disponíveis"));
        } else {
            e.grupo.situacao = QStringLiteral("%1 %2").arg(ids.size()).arg(ids.size() == 1 ? QStringLiteral("unidade")
                                                                                          : QStringLiteral("unidades"));
        }
        const bool casa = busca.isEmpty() || contem(nome) || contem(e.grupo.endereco);
        if (e.grupo.aberto) {
            e.unidades.reserve(ids.size());
            for (int indice : std::as_const(ids)) {
                Linha l;
                if (linhaDaUnidade(indice, id, nome, ativo, casa, loteamento, &l))
                    e.unidades << std::move(l);
            }
        }
        if (casa || !e.unidades.isEmpty())
            entradas << std::move(e);
    }
    QList<Linha> soltas;
    for (int indice : std::as_const(avulsas)) {
        Linha l;
        if (linhaDaUnidade(indice, 0, QString(), true, false, false, &l))
            soltas << std::move(l);
    }

    // Ordem: a coluna escolhida com o agrupador do português (sem caixa, números pelo valor)
    const int c = ordemColuna;
    const bool crescente = ordemDecrescente == Qt::AscendingOrder;
    auto chave = [c](const Linha &l) -> QString {
        switch (c) {
        case 1:
            return l.tipo;
        case 2:
            return l.nomeDoGrupo.trimmed();
        case 3:
            return l.endereco.trimmed();
        case 4:
            return l.proprietarios.trimmed();
        case 5:
            return l.situacao;
        default:
            return l.nome.trimmed();
        }
    };
    if (m_chaves.size() > 200000) {
        m_chaves.clear();
        m_indiceDaChave.clear();
    }
    auto chaveDoAgrupador = [this](const QString &texto) {
        const auto it = m_indiceDaChave.constFind(texto);
        if (it != m_indiceDaChave.cend())
            return it.value();
        m_chaves.push_back(m_agrupador.sortKey(texto));
        const int i = int(m_chaves.size()) - 1;
        m_indiceDaChave.insert(texto, i);
        return i;
    };
    // As chaves do agrupador são feitas uma vez por texto (comparar textos a cada passo custava caro)
    struct Chave
    {
        int indice;
        bool vazia;
        int lote;
        int texto; // posição em m_chaves
        int nome;
    };
    auto ordenar = [&](auto &lista, auto linhaDe) {
        std::vector<Chave> chaves;
        chaves.reserve(lista.size());
        for (int i = 0; i < lista.size(); ++i) {
            const Linha &l = linhaDe(lista.at(i));
            const QString k = chave(l);
            const int ik = chaveDoAgrupador(k);
            chaves.push_back(Chave{i, k.isEmpty(), l.ordemDoLote, ik, k == l.nome ? ik : chaveDoAgrupador(l.nome)});
        }
        const std::vector<QCollatorSortKey> &ch = m_chaves;
        std::stable_sort(chaves.begin(), chaves.end(), [&](const Chave &a, const Chave &b) {
            if (c == 0 && a.lote >= 0 && b.lote >= 0)
                return crescente ? a.lote < b.lote : a.lote > b.lote;
            if (a.vazia != b.vazia)
                return !a.vazia;
            int r = a.texto == b.texto ? 0 : ch[a.texto].compare(ch[b.texto]);
            if (r == 0 && a.nome != b.nome)
                r = ch[a.nome].compare(ch[b.nome]);
            return crescente ? r < 0 : r > 0;
        });
        std::remove_reference_t<decltype(lista)> ordenada;
        ordenada.reserve(lista.size());
        for (const Chave &k : chaves)
            ordenada << std::move(lista[k.indice]);
        lista = std::move(ordenada);
    };
    ordenar(entradas, [](const Entrada &e) -> const Linha & { return e.grupo; });
    for (Entrada &e : entradas)
        ordenar(e.unidades, [](const Linha &l) -> const Linha & { return l; });
    ordenar(soltas, [](const Linha &l) -> const Linha & { return l; });

    QList<Linha> todasAsLinhas;
    int nUnidades = int(soltas.size()), nGrupos = int(entradas.size());
    for (const Entrada &e : std::as_const(entradas))
        nUnidades += int(e.unidades.size());
    todasAsLinhas.reserve(nUnidades + nGrupos);
    for (Entrada &e : entradas) {
        todasAsLinhas << std::move(e.grupo);
        for (Linha &l : e.unidades)
            todasAsLinhas << std::move(l);
    }
    for (Linha &l : soltas)
        todasAsLinhas << std::move(l);

    QFont negrito = m_tabela->font();
    negrito.setWeight(QFont::Bold);
    m_tabela->setUpdatesEnabled(false);
    m_modelo->definir(std::move(todasAsLinhas), negrito);
    m_tabela->setUpdatesEnabled(true);
    ajustarColunas(m_tabela);
    m_tabela->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_contagem->setText(QStringLiteral("%1 %2 · %3 %4")
                            .arg(nUnidades)
                            .arg(nUnidades == 1 ? QStringLiteral("imóvel") : QStringLiteral("imóveis"))
                            .arg(nGrupos)
                            .arg(nGrupos == 1 ? QStringLiteral("prédio/condomínio") : QStringLiteral("prédios/condomínios")));
    if (antes.id > 0)
        selecionar(antes.grupo, antes.id);
    atualizarBotoes();
    Q_EMIT listaMudou();
}

void ImoveisListaView::ordenarPor(int coluna)
{
    if (coluna < 0 || coluna > 5)
        return;
    ordemDecrescente = coluna == ordemColuna && ordemDecrescente == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ordemColuna = coluna;
    m_tabela->horizontalHeader()->setSortIndicator(ordemColuna, ordemDecrescente);
    QSettings cfg;
    cfg.setValue(QString::fromLatin1(kColuna), ordemColuna);
    cfg.setValue(QString::fromLatin1(kDecrescente), ordemDecrescente == Qt::DescendingOrder);
    carregar();
}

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
        const QString motivo = s.grupo ? Imoveis::motivoParaNaoExcluirGrupo(s.id) : Imoveis::motivoParaNaoExcluir(s.id);
        m_excluir->setEnabled(motivo.isEmpty());
        if (motivo.isEmpty())
            m_excluir->setToolTip(s.grupo ? QStringLiteral("Apaga o prédio / condomínio / loteamento (não tem nada ligado a ele).")
                                          : QStringLiteral("Apaga o imóvel (não tem nada ligado a ele)."));
        else
            m_excluir->setToolTip(QStringLiteral("Não dá para excluir: ") + motivo
                                  + QStringLiteral(". Use \"Inativar\" (sai da lista e nada se perde)."));
    }
    m_novoImovel->setToolTip(s.idGrupo > 0 ? QStringLiteral("Cadastrar um imóvel neste prédio/condomínio")
                                           : QStringLiteral("Cadastrar um imóvel (avulso, ou escolha o prédio na ficha)"));
}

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

ImoveisListaView::Selecao ImoveisListaView::selecionado() const
{
    const QModelIndex atual = m_tabela->currentIndex();
    if (!atual.isValid() || atual.row() >= m_modelo->rowCount())
        return Selecao();
    const Linha &l = m_modelo->linhas().at(atual.row());
    return Selecao{l.grupo, l.id, l.idGrupo, l.ativo};
}

void ImoveisListaView::selecionar(bool grupo, int id)
{
    const QList<Linha> &linhas = m_modelo->linhas();
    for (int r = 0; r < linhas.size(); ++r) {
        if (linhas.at(r).grupo == grupo && linhas.at(r).id == id) {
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
    const QRect r = m_tabela->visualRect(m_modelo->index(linha, 0));
    return m_ultimoClique.x() >= r.left() && m_ultimoClique.x() <= r.left() + kSetinha;
}

void ImoveisListaView::cliqueNaCelula(const QModelIndex &indice)
{
    if (!indice.isValid() || indice.column() != 0 || indice.row() >= m_modelo->rowCount())
        return;
    const Linha &l = m_modelo->linhas().at(indice.row());
    if (!l.grupo || !naSetinha(indice.row()))
        return;
    abrirFechar(l.id, !aberto(l.id, l.lote));
}

void ImoveisListaView::duploClique(const QModelIndex &indice)
{
    if (indice.isValid() && indice.column() == 0 && naSetinha(indice.row()))
        return;
    m_exibir->click();
}

void ImoveisListaView::inativar()
{
    const Selecao s = selecionado();
    if (s.id <= 0)
        return;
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
    carregar();
    delete ficha;
}

void ImoveisListaView::abrirFicha(bool grupo, int id, bool paraAlterar, int idGrupo)
{
    if (!grupo) {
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
    titular(ficha->tituloDaFicha());
    connect(ficha, &ImoveisView::tituloMudou, &dlg, titular);
    ajustarAoConteudo(&dlg, true);
    vigiarConteudo(&dlg);
    dlg.exec();
    if (mudou)
        carregar();
}

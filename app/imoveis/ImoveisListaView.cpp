#include "imoveis/ImoveisListaView.h"

#include "banco/DbLocal.h"
#include "comuns/FichaDialog.h"
#include "comuns/MemoriaColunas.h"
#include "imoveis/Imoveis.h"
#include "imoveis/ImoveisView.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"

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
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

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

ImoveisListaView::ImoveisListaView(QWidget *parent)
    : TelaBase(parent)
{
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

    m_tabela = new QTableWidget(0, 6, this);
    m_tabela->setObjectName(QStringLiteral("tabelaImoveis"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Imóvel"), QStringLiteral("Tipo"), QStringLiteral("Prédio / condomínio"),
                                         QStringLiteral("Endereço"), QStringLiteral("Proprietário(s)"), QStringLiteral("Situação")});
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
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &ImoveisListaView::atualizarBotoes);
    connect(m_tabela, &QTableWidget::cellClicked, this, &ImoveisListaView::cliqueNaCelula);
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &ImoveisListaView::duploClique);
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

    // Todas as unidades de uma vez (rótulos em poucas consultas), separadas por grupo
    QHash<int, Imoveis::Rotulo> unidades;
    QHash<int, QList<int>> porGrupo;
    QList<int> avulsas;
    for (const Imoveis::Rotulo &r : Imoveis::rotulos(!todos)) {
        unidades.insert(r.id, r);
        if (r.idGrupo == 0)
            avulsas << r.id;
        else
            porGrupo[r.idGrupo] << r.id;
    }

    QHash<int, QString> situacaoDoLote;
    QHash<int, int> posicaoDoLote;

    // Monta a linha de uma unidade; falso quando a busca a deixa de fora
    auto linhaDaUnidade = [&](int id, int idGrupo, const QString &nomeGrupo, bool grupoAtivo, bool buscaAtendida, Linha *l) {
        const auto it = unidades.constFind(id);
        if (it == unidades.cend())
            return false;
        const Imoveis::Rotulo &r = it.value();
        l->nome = r.identificacao.isEmpty() ? Imoveis::nomeDoTipo(r.tipo) : r.identificacao;
        l->endereco = r.enderecoCompleto;
        l->proprietarios = r.donos.join(QStringLiteral(", "));
        if (!buscaAtendida && !busca.isEmpty() && !contem(l->nome) && !contem(l->endereco) && !contem(r.matricula)
            && !contem(l->proprietarios) && !contem(nomeGrupo))
            return false;
        l->grupo = false;
        l->id = id;
        l->idGrupo = idGrupo;
        l->ativo = r.ativo && grupoAtivo;
        l->tipo = Imoveis::nomeDoTipo(r.tipo);
        l->nomeDoGrupo = nomeGrupo;
        l->lote = situacaoDoLote.contains(id);
        l->ordemDoLote = posicaoDoLote.value(id, -1);
        if (!r.ativo) {
            l->situacao = QStringLiteral("inativo");
            l->cor = QColor(QStringLiteral("#888888"));
        } else if (l->lote) {
            const Loteamentos::Situacao s = Loteamentos::situacao(situacaoDoLote.value(id));
            l->situacao = s.nome;
            l->cor = s.cor;
        } else {
            l->situacao = r.situacao;
            if (r.situacao == QStringLiteral("Disponível"))
                l->cor = QColor(QStringLiteral("#2f9e44"));
        }
        return true;
    };

    struct Entrada
    {
        Linha grupo;
        QList<Linha> unidades;
    };
    QList<Entrada> entradas;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT id, tipo, nome, endereco, nr, bairro, cidade, uf, ativo FROM grupos %1 ORDER BY ")
                   .arg(todos ? QString() : QStringLiteral("WHERE ativo = 1"))
               + DbLocal::ordemAlfabetica(QStringLiteral("nome")))) {
        while (q.next()) {
            const int id = q.value(0).toInt();
            const bool ativo = q.value(8).toInt() == 1;
            const QString nome = q.value(2).toString();
            const QString tipo = q.value(1).toString();
            const bool loteamento = tipo == QLatin1String("loteamento");
            QList<int> ids;
            int disponiveis = 0;
            if (!loteamento) {
                ids = porGrupo.value(id);
                std::stable_sort(ids.begin(), ids.end(), [&unidades](int a, int b) {
                    return unidades.value(a).identificacao < unidades.value(b).identificacao;
                });
            } else {
                for (const Loteamentos::Lote &lote : Loteamentos::lotes(id)) {
                    posicaoDoLote.insert(lote.id, int(ids.size()));
                    ids << lote.id;
                    const QString codigo = lote.situacao();
                    situacaoDoLote.insert(lote.id, codigo);
                    if (codigo == QLatin1String("disponivel"))
                        ++disponiveis;
                }
            }
            QString rua = q.value(3).toString().trimmed();
            const QString nr = q.value(4).toString().trimmed();
            if (!rua.isEmpty() && !nr.isEmpty())
                rua += QStringLiteral(", ") + nr;
            QString cidade = q.value(6).toString().trimmed();
            if (!q.value(7).toString().trimmed().isEmpty())
                cidade += QLatin1Char('/') + q.value(7).toString().trimmed();
            QStringList partes;
            for (const QString &p : {rua, q.value(5).toString().trimmed(), cidade})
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
            e.grupo.tipo = tipo == QLatin1String("condominio") ? QStringLiteral("Condomínio")
                           : loteamento                        ? QStringLiteral("Loteamento")
                                                               : QStringLiteral("Prédio");
            e.grupo.aberto = !busca.isEmpty() || aberto(id, loteamento);
            if (!ativo) {
                e.grupo.situacao = QStringLiteral("inativo");
                e.grupo.cor = QColor(QStringLiteral("#888888"));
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
                for (int idUnidade : ids) {
                    Linha l;
                    if (linhaDaUnidade(idUnidade, id, nome, ativo, casa, &l))
                        e.unidades << l;
                }
            }
            if (casa || !e.unidades.isEmpty())
                entradas << e;
        }
    }
    QList<Linha> soltas;
    for (int id : avulsas) {
        Linha l;
        if (linhaDaUnidade(id, 0, QString(), true, false, &l))
            soltas << l;
    }

    // Ordem: a coluna escolhida com o agrupador do português (sem caixa, números pelo valor)
    QCollator agrupador{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    agrupador.setCaseSensitivity(Qt::CaseInsensitive);
    agrupador.setNumericMode(true);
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
    // As chaves do agrupador são feitas uma vez por linha (comparar textos a cada passo custava caro)
    struct Chave
    {
        int indice;
        bool vazia;
        int lote;
        QCollatorSortKey texto;
        QCollatorSortKey nome;
    };
    auto ordem = [&](const QList<const Linha *> &linhas) {
        std::vector<Chave> chaves;
        chaves.reserve(linhas.size());
        for (int i = 0; i < linhas.size(); ++i) {
            const QString k = chave(*linhas.at(i));
            chaves.push_back(Chave{i, k.isEmpty(), linhas.at(i)->ordemDoLote, agrupador.sortKey(k), agrupador.sortKey(linhas.at(i)->nome)});
        }
        std::stable_sort(chaves.begin(), chaves.end(), [&](const Chave &a, const Chave &b) {
            if (c == 0 && a.lote >= 0 && b.lote >= 0)
                return crescente ? a.lote < b.lote : a.lote > b.lote;
            if (a.vazia != b.vazia)
                return !a.vazia;
            int r = a.texto.compare(b.texto);
            if (r == 0)
                r = a.nome.compare(b.nome);
            return crescente ? r < 0 : r > 0;
        });
        QList<int> indices;
        indices.reserve(chaves.size());
        for (const Chave &ch : chaves)
            indices << ch.indice;
        return indices;
    };
    auto ordenarLinhas = [&](QList<Linha> &lista) {
        QList<const Linha *> ptrs;
        for (const Linha &l : lista)
            ptrs << &l;
        QList<Linha> ordenada;
        ordenada.reserve(lista.size());
        for (int i : ordem(ptrs))
            ordenada << lista.at(i);
        lista = ordenada;
    };
    {
        QList<const Linha *> ptrs;
        for (const Entrada &e : std::as_const(entradas))
            ptrs << &e.grupo;
        QList<Entrada> ordenada;
        ordenada.reserve(entradas.size());
        for (int i : ordem(ptrs))
            ordenada << entradas.at(i);
        entradas = ordenada;
    }
    for (Entrada &e : entradas)
        ordenarLinhas(e.unidades);
    ordenarLinhas(soltas);

    QList<const Linha *> todasAsLinhas;
    for (const Entrada &e : entradas) {
        todasAsLinhas << &e.grupo;
        for (const Linha &l : e.unidades)
            todasAsLinhas << &l;
    }
    for (const Linha &l : soltas)
        todasAsLinhas << &l;

    m_tabela->blockSignals(true);
    m_tabela->setUpdatesEnabled(false);
    m_tabela->clearContents();
    m_tabela->setRowCount(int(todasAsLinhas.size()));
    int nUnidades = 0, nGrupos = 0;
    QFont negrito = m_tabela->font();
    negrito.setWeight(QFont::Bold);
    for (int i = 0; i < todasAsLinhas.size(); ++i) {
        const Linha &l = *todasAsLinhas.at(i);
        QStringList textos;
        if (l.grupo) {
            ++nGrupos;
            textos = {(l.aberto ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + l.nome, l.tipo, QString(), l.endereco, QString(), l.situacao};
        } else {
            ++nUnidades;
            textos = {(l.idGrupo > 0 ? QStringLiteral("      ") : QString()) + l.nome, l.tipo, l.nomeDoGrupo, l.endereco,
                      l.proprietarios, l.situacao};
        }
        for (int col = 0; col < 6; ++col) {
            auto *item = new QTableWidgetItem(textos.at(col));
            if (l.grupo && col < 2)
                item->setFont(negrito);
            if (col == 5 && l.cor.isValid())
                item->setForeground(l.cor);
            if (col == 0) {
                item->setData(Qt::UserRole, l.grupo);
                item->setData(Qt::UserRole + 1, l.id);
                item->setData(Qt::UserRole + 2, l.idGrupo);
                item->setData(Qt::UserRole + 3, l.ativo);
                item->setData(Qt::UserRole + 4, l.lote);
                if (l.grupo) {
                    QString dica = l.aberto ? QStringLiteral("Clique na setinha para fechar (esconder os imóveis)")
                                            : QStringLiteral("Clique na setinha para abrir (mostrar os imóveis)");
                    if (l.lote)
                        dica += QStringLiteral("\nNa ficha do loteamento: \"Planta e lotes...\" e \"Importar lotes...\"");
                    item->setToolTip(dica);
                }
            }
            m_tabela->setItem(i, col, item);
        }
    }
    m_tabela->setUpdatesEnabled(true);
    m_tabela->blockSignals(false);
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
    const int linha = m_tabela->currentRow();
    const QTableWidgetItem *item = linha >= 0 ? m_tabela->item(linha, 0) : nullptr;
    if (!item)
        return Selecao();
    return Selecao{item->data(Qt::UserRole).toBool(), item->data(Qt::UserRole + 1).toInt(), item->data(Qt::UserRole + 2).toInt(),
                   item->data(Qt::UserRole + 3).toBool()};
}

void ImoveisListaView::selecionar(bool grupo, int id)
{
    for (int r = 0; r < m_tabela->rowCount(); ++r) {
        const QTableWidgetItem *item = m_tabela->item(r, 0);
        if (item && item->data(Qt::UserRole).toBool() == grupo && item->data(Qt::UserRole + 1).toInt() == id) {
            m_tabela->selectRow(r);
            m_tabela->setCurrentCell(r, 0);
            m_tabela->scrollToItem(item);
            return;
        }
    }
}

bool ImoveisListaView::naSetinha(int linha) const
{
    const QRect r = m_tabela->visualRect(m_tabela->model()->index(linha, 0));
    return m_ultimoClique.x() >= r.left() && m_ultimoClique.x() <= r.left() + kSetinha;
}

void ImoveisListaView::cliqueNaCelula(int linha, int coluna)
{
    const QTableWidgetItem *item = m_tabela->item(linha, 0);
    if (coluna != 0 || !item || !item->data(Qt::UserRole).toBool() || !naSetinha(linha))
        return;
    const int id = item->data(Qt::UserRole + 1).toInt();
    abrirFechar(id, !aberto(id, item->data(Qt::UserRole + 4).toBool()));
}

void ImoveisListaView::duploClique(int linha, int coluna)
{
    if (coluna == 0 && naSetinha(linha))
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
        int grupoDaUnidade = idGrupo;
        if (id > 0) {
            QSqlQuery q;
            q.prepare(QStringLiteral("SELECT id_grupo FROM imoveis WHERE id = ?"));
            q.addBindValue(id);
            grupoDaUnidade = q.exec() && q.next() ? q.value(0).toInt() : 0;
        }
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
    const QString titulo = ficha->tituloDaFicha();
    dlg.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Imóvel") : titulo);
    ajustarAoConteudo(&dlg, true);
    vigiarConteudo(&dlg);
    dlg.exec();
    if (mudou)
        carregar();
}

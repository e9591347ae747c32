/*
 * Shows a searchable tree of groups and their units and reports what the user picks. Each change
 * of the search text or of the checkbox asks for a reload, which only raises a pending flag while
 * the panel is hidden; the tree is then built when it is next shown. A build reads the labels and
 * the groups again, applies the search, hangs units under their groups and puts back the stored
 * mark. Changes made by the code itself run with the tree's signals blocked, so listeners hear
 * only about the user's choices.
 */
#include "imoveis/ImoveisArvore.h"

#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ImoveisArvore::ImoveisArvore(QWidget *parent)
    : QWidget(parent)
{
    auto *esq = new QVBoxLayout(this);
    esq->setContentsMargins(0, 8, 8, 0);
    m_busca = new QLineEdit(this);
    m_busca->setObjectName(QStringLiteral("buscaArvore"));
    m_busca->setPlaceholderText(QStringLiteral("Buscar por nome, endereço ou matrícula"));
    m_busca->setClearButtonEnabled(true);
    esq->addWidget(m_busca);
    m_inativos = new QCheckBox(QStringLiteral("Mostrar também os inativos"), this);
    esq->addWidget(m_inativos);
    m_arvore = new QTreeWidget(this);
    m_arvore->setObjectName(QStringLiteral("arvoreImoveis"));
    m_arvore->setColumnCount(2);
    m_arvore->setHeaderLabels({QStringLiteral("Imóvel"), QStringLiteral("Situação")});
    m_arvore->setSelectionMode(QAbstractItemView::SingleSelection);
    m_arvore->header()->setStretchLastSection(true);
    esq->addWidget(m_arvore, 1);
    auto *novos = new QHBoxLayout;
    m_novoImovel = new QPushButton(QStringLiteral("Novo imóvel"), this);
    m_novoImovel->setToolTip(QStringLiteral("Cadastrar um imóvel. Com um prédio/condomínio escolhido na lista, ele já entra nele."));
    m_novoGrupo = new QPushButton(QStringLiteral("Novo prédio / condomínio / loteamento"), this);
    m_novoGrupo->setToolTip(QStringLiteral("Cadastrar um prédio (para agrupar as salas/apartamentos) ou um condomínio"));
    novos->addWidget(m_novoImovel);
    novos->addWidget(m_novoGrupo);
    esq->addLayout(novos);

    // The signal carries the new text, but carregar takes no argument and montar reads the field
    // itself. While the panel is visible, each keystroke therefore queries and rebuilds the whole
    // tree.
    connect(m_busca, &QLineEdit::textChanged, this, &ImoveisArvore::carregar);
    connect(m_inativos, &QCheckBox::toggled, this, &ImoveisArvore::carregar);
    connect(m_arvore, &QTreeWidget::itemSelectionChanged, this, &ImoveisArvore::mudouNaArvore);
    connect(m_novoImovel, &QPushButton::clicked, this, &ImoveisArvore::pediuNovoImovel);
    connect(m_novoGrupo, &QPushButton::clicked, this, &ImoveisArvore::pediuNovoGrupo);
}

bool ImoveisArvore::mostrandoInativos() const { return m_inativos->isChecked(); }

void ImoveisArvore::permitirNovos(bool permitir)
{
    m_novoImovel->setEnabled(permitir);
    m_novoGrupo->setEnabled(permitir);
}

void ImoveisArvore::carregar()
{
    // The flag goes up before the visibility test, so requests made while hidden are remembered,
    // and several of them cost a single build.
    m_pendente = true;
    if (isVisible())
        montar();
}

void ImoveisArvore::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (m_pendente)
        montar();
}

void ImoveisArvore::montar()
{
    m_pendente = false;
    const QString busca = m_busca->text().trimmed();
    const bool todos = m_inativos->isChecked();
    // Clearing and marking again would otherwise fire itemSelectionChanged and look like a choice
    // by the user. The block must last until the mark is back.
    m_arvore->blockSignals(true);
    m_arvore->setUpdatesEnabled(false);
    m_arvore->clear();

    auto contem = [&busca](const QString &t) { return t.contains(busca, Qt::CaseInsensitive); };

    // Unidades: rótulos de todas em poucas consultas, agrupadas pelo id do grupo (em ordem de id, como antes)
    QHash<int, QList<QTreeWidgetItem *>> porGrupo;
    // A QHash has no stable order, so the keys are also kept in a list, one entry per group, to be
    // sorted later.
    QList<int> ordemDosGrupos;
    for (const Imoveis::Rotulo &r : Imoveis::rotulos(!todos)) {
        const QString nome = r.identificacao.isEmpty() ? Imoveis::nomeDoTipo(r.tipo) : r.identificacao;
        if (!busca.isEmpty() && !contem(nome) && !contem(r.endereco) && !contem(r.matricula) && !contem(r.enderecoCompleto))
            continue;
        // The node is created without a parent and belongs to nobody until addChildren. Each one
        // must end up under a group or under the leftovers, or it would leak.
        auto *no = new QTreeWidgetItem;
        no->setText(0, r.ativo ? nome : nome + QStringLiteral(" (inativo)"));
        no->setText(1, r.situacao);
        // The id and the kind are stored together because the number alone does not tell a unit
        // from a group; marcarNaArvore compares both.
        no->setData(0, Qt::UserRole, r.id);
        no->setData(0, Qt::UserRole + 1, int(Unidade));
        no->setToolTip(0, TextoPuro::dica(Imoveis::nomeDoTipo(r.tipo) + QStringLiteral(" - ") + r.enderecoCompleto));
        auto it = porGrupo.find(r.idGrupo);
        if (it == porGrupo.end()) {
            it = porGrupo.insert(r.idGrupo, {});
            ordemDosGrupos << r.idGrupo;
        }
        it.value() << no;
    }

    for (const Imoveis::ItemDeGrupo &g : Imoveis::grupos(!todos)) {
        // take removes the entry from the hash, so what remains after this loop is what found no
        // listed group. A group is skipped only when its list is empty, so no node is lost.
        const QList<QTreeWidgetItem *> filhos = porGrupo.take(g.id);
        if (!busca.isEmpty() && !contem(g.nome) && !contem(g.endereco) && filhos.isEmpty())
            continue;
        const bool condominio = g.tipo == QLatin1String("condominio");
        auto *no = new QTreeWidgetItem(m_arvore);
        QString texto = (condominio ? QStringLiteral("🏢 ") : QStringLiteral("🏬 ")) + g.nome;
        if (!g.ativo)
            texto += QStringLiteral(" (inativo)");
        no->setText(0, texto);
        // The count covers the units that passed the search and the inactive filter, not all those
        // the group has.
        no->setText(1, (condominio ? QStringLiteral("condomínio, %1 unidade(s)") : QStringLiteral("prédio, %1 imóvel(is)"))
                           .arg(Fmt::inteiro(filhos.size())));
        no->setData(0, Qt::UserRole, g.id);
        no->setData(0, Qt::UserRole + 1, int(Grupo));
        no->addChildren(filhos);
        no->setExpanded(true);
    }
    // O que sobrou: avulsos e unidades de grupos não listados, pela ordem do id do grupo
    std::sort(ordemDosGrupos.begin(), ordemDosGrupos.end());
    QList<QTreeWidgetItem *> avulsos;
    // Groups already shown give an empty list here. With units in groups 0, 5 and 9 and only 5
    // listed, the result is the units of 0 followed by those of 9.
    for (int idGrupo : std::as_const(ordemDosGrupos))
        avulsos << porGrupo.take(idGrupo);
    if (!avulsos.isEmpty()) {
        auto *no = new QTreeWidgetItem(m_arvore);
        no->setText(0, QStringLiteral("🏠 Imóveis avulsos"));
        no->setText(1, QStringLiteral("%1 imóvel(is)").arg(Fmt::inteiro(avulsos.size())));
        no->setData(0, Qt::UserRole, 0);
        no->setData(0, Qt::UserRole + 1, int(Avulsos));
        // This heading stands for no record, so it cannot be selected.
        no->setFlags(no->flags() & ~Qt::ItemIsSelectable);
        no->addChildren(avulsos);
        no->setExpanded(true);
    }
    m_arvore->resizeColumnToContents(0);
    m_arvore->setUpdatesEnabled(true);
    marcarNaArvore();
    m_arvore->blockSignals(false);
}

void ImoveisArvore::marcar(Tipo tipo, int id)
{
    m_tipoMarcado = tipo;
    m_idMarcado = id;
    // With a build pending the current nodes are outdated; montar will apply the stored mark when
    // it runs.
    if (!m_pendente)
        marcarNaArvore();
}

void ImoveisArvore::desmarcar()
{
    m_tipoMarcado = Avulsos;
    m_idMarcado = 0;
    const bool bloqueado = m_arvore->blockSignals(true);
    m_arvore->clearSelection();
    // clearSelection alone would leave a current item, and mudouNaArvore reads the current item.
    m_arvore->setCurrentItem(nullptr);
    m_arvore->blockSignals(bloqueado);
}

void ImoveisArvore::marcarNaArvore()
{
    if (m_tipoMarcado == Avulsos || m_idMarcado == 0)
        return;
    // The previous state is saved and restored because montar calls this with signals already
    // blocked; unblocking here would end its block too early.
    const bool bloqueado = m_arvore->blockSignals(true);
    // The iterator also visits the children. If the search hid the marked node, nothing is found,
    // but the mark stays stored for the next build.
    for (QTreeWidgetItemIterator it(m_arvore); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole + 1).toInt() == int(m_tipoMarcado) && (*it)->data(0, Qt::UserRole).toInt() == m_idMarcado) {
            m_arvore->setCurrentItem(*it);
            break;
        }
    }
    m_arvore->blockSignals(bloqueado);
}

// The choice is only announced, not stored: the receiver has to call marcar for it to survive a
// rebuild.
void ImoveisArvore::mudouNaArvore()
{
    QTreeWidgetItem *no = m_arvore->currentItem();
    if (!no)
        return;
    const auto tipo = Tipo(no->data(0, Qt::UserRole + 1).toInt());
    if (tipo == Avulsos)
        return;
    Q_EMIT escolheu(tipo, no->data(0, Qt::UserRole).toInt());
}

/*
 * Lays out menu items in groups that wrap like words in a line. novoGrupo opens a group, addItem
 * files each item under the latest one, and the group index links the two lists. Both
 * heightForWidth and setGeometry go through arrumar, which places whole groups first and the items
 * inside them afterwards. The first asks for the height with hidden items counted, the second
 * moves just the visible ones, so rows may be left blank at the bottom.
 */
#include "janela/FluxoDoMenu.h"

#include <QWidget>

#include <algorithm>

namespace {

// O tamanho do item, também escondido (o QWidgetItem de um widget escondido diz 0 × 0)
QSize tamanhoDe(const QLayoutItem *item)
{
    if (const QWidget *w = item->widget())
        return w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    return item->sizeHint();
}

} // namespace

FluxoDoMenu::FluxoDoMenu(QWidget *pai)
    : QLayout(pai)
{
}

FluxoDoMenu::~FluxoDoMenu()
{
    // takeAt detaches each item before it is deleted and returns null once the list is empty,
    // which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FluxoDoMenu::novoGrupo(bool naPonta, int folgaAntes) { m_grupos.append({naPonta, folgaAntes}); }

void FluxoDoMenu::addItem(QLayoutItem *item)
{
    // Without a first group the index stored below would be -1.
    if (m_grupos.isEmpty())
        novoGrupo();
    m_itens.append({item, int(m_grupos.size()) - 1});
    invalidate();
}

int FluxoDoMenu::count() const { return int(m_itens.size()); }

QLayoutItem *FluxoDoMenu::itemAt(int indice) const
{
    return indice >= 0 && indice < m_itens.size() ? m_itens.at(indice).item : nullptr;
}

QLayoutItem *FluxoDoMenu::takeAt(int indice)
{
    if (indice < 0 || indice >= m_itens.size())
        return nullptr;
    // The group stays even if this was its last item; removing it would shift the indexes held by
    // the other items.
    QLayoutItem *item = m_itens.takeAt(indice).item;
    invalidate();
    return item;
}

Qt::Orientations FluxoDoMenu::expandingDirections() const { return {}; }

bool FluxoDoMenu::hasHeightForWidth() const { return true; }

int FluxoDoMenu::heightForWidth(int largura) const { return arrumar(QRect(0, 0, largura, 0), false, true); }

QSize FluxoDoMenu::sizeHint() const
{
    // Tudo numa fileira só: o que o menu pediria se coubesse
    const QList<int> larguras = largurasDosGrupos(false);
    int largura = 0;
    for (int i = 0; i < larguras.size(); ++i)
        if (larguras.at(i) > 0)
            largura += larguras.at(i) + (largura > 0 ? spacing() + m_grupos.at(i).folgaAntes : 0);
    const QMargins m = contentsMargins();
    return QSize(largura + m.left() + m.right(), alturaDaFileira() + m.top() + m.bottom());
}

QSize FluxoDoMenu::minimumSize() const
{
    const QList<int> larguras = largurasDosGrupos(true);
    // A group is never split, so the widest one sets the minimum. The empty check matters because
    // max_element would return the end iterator.
    const int maior = larguras.isEmpty() ? 0 : *std::max_element(larguras.cbegin(), larguras.cend());
    const QMargins m = contentsMargins();
    return QSize(maior + m.left() + m.right(), alturaDaFileira() + m.top() + m.bottom());
}

void FluxoDoMenu::setGeometry(const QRect &retangulo)
{
    QLayout::setGeometry(retangulo);
    arrumar(retangulo, true, false);
}

int FluxoDoMenu::alturaDaFileira() const
{
    int altura = 0;
    for (const Item &i : m_itens)
        altura = std::max(altura, tamanhoDe(i.item).height());
    return altura;
}

QList<int> FluxoDoMenu::largurasDosGrupos(bool todos) const
{
    QList<int> larguras(m_grupos.size(), 0);
    for (const Item &i : m_itens) {
        if (!todos && i.item->isEmpty())
            continue;
        int &l = larguras[i.grupo];
        l += (l > 0 ? spacing() : 0) + tamanhoDe(i.item).width();
    }
    return larguras;
}

int FluxoDoMenu::arrumar(const QRect &area, bool aplicar, bool todos) const
{
    const QMargins m = contentsMargins();
    const QRect r = area.marginsRemoved(m);
    const int espaco = std::max(0, spacing());
    const int altura = alturaDaFileira();
    const QList<int> larguras = largurasDosGrupos(todos);
    // One past the last usable pixel, so a group that ends exactly here still fits.
    const int direita = r.left() + r.width();

    QList<QPoint> inicio(m_grupos.size());
    int x = r.left();
    int y = r.top();
    bool fileiraVazia = true;
    const auto quebrar = [&]() {
        y += altura + espaco;
        x = r.left();
        fileiraVazia = true;
    };
    for (int g = 0; g < m_grupos.size(); ++g) {
        if (m_grupos.at(g).naPonta || larguras.at(g) == 0)
            continue;
        const int folga = fileiraVazia ? 0 : espaco + m_grupos.at(g).folgaAntes;
        // With 300 px, spacing 6 and groups of 100, 120 and 90, the first two start at 0 and 106;
        // the third would reach 322 and wraps to 0. A group too wide for an empty row stays there
        // and overflows, since wrapping again would gain nothing.
        if (!fileiraVazia && x + folga + larguras.at(g) > direita) {
            quebrar();
            inicio[g] = QPoint(x, y);
            x += larguras.at(g);
        } else {
            inicio[g] = QPoint(x + folga, y);
            x += folga + larguras.at(g);
        }
        fileiraVazia = false;
    }
    // A ponta: encostada à direita da última fileira, ou numa fileira nova quando não cabe ali
    int ponta = 0;
    for (int g = 0; g < m_grupos.size(); ++g)
        if (m_grupos.at(g).naPonta && larguras.at(g) > 0)
            ponta += (ponta > 0 ? espaco + m_grupos.at(g).folgaAntes : 0) + larguras.at(g);
    if (ponta > 0) {
        if (!fileiraVazia && x + espaco + ponta > direita)
            quebrar();
        // With the row filled to 90 and 80 px of end groups, they start at 220 of 300. If they are
        // wider than an empty row, the left edge wins.
        int xp = std::max(fileiraVazia ? r.left() : x + espaco, direita - ponta);
        bool primeiro = true;
        for (int g = 0; g < m_grupos.size(); ++g) {
            if (!m_grupos.at(g).naPonta || larguras.at(g) == 0)
                continue;
            if (!primeiro)
                xp += espaco + m_grupos.at(g).folgaAntes;
            inicio[g] = QPoint(xp, y);
            xp += larguras.at(g);
            primeiro = false;
        }
    }

    if (aplicar) {
        QList<int> cursor(m_grupos.size(), -1);
        for (const Item &i : m_itens) {
            if (!todos && i.item->isEmpty())
                continue;
            // -1 means the group has no placed item yet; later it holds the right edge of the last
            // one.
            int &c = cursor[i.grupo];
            const QPoint p = inicio.at(i.grupo);
            const int xi = c < 0 ? p.x() : c + espaco;
            const int largura = tamanhoDe(i.item).width();
            i.item->setGeometry(QRect(xi, p.y(), largura, altura));
            c = xi + largura;
        }
    }
    // y already includes the top margin: two rows of 30 with spacing 6 and margins of 4 give 74.
    return y + altura - area.top() + m.bottom();
}

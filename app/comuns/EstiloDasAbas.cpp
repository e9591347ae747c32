/*
 * Draws the tab pane frame and the selected tab with the window colour by handing the base style a
 * copy of the option with a changed palette; other elements pass through untouched.
 */
#include "comuns/EstiloDasAbas.h"

#include <QStyleOption>

namespace {

// A template so that the copy keeps the concrete option type: copied as a plain QStyleOption, the
// tab fields would be cut off. The three colour groups are changed because the state decides which
// one is read.
template <typename Opcao>
Opcao naCorDaJanela(const Opcao &o)
{
    Opcao c(o);
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        c.palette.setColor(g, QPalette::Button, o.palette.color(g, QPalette::Window));
    return c;
}

} // namespace

EstiloDasAbas::EstiloDasAbas(QStyle *base)
    : QProxyStyle(base)
{
}

void EstiloDasAbas::drawPrimitive(PrimitiveElement elemento, const QStyleOption *opcao, QPainter *p,
                                  const QWidget *widget) const
{
    if (elemento == PE_FrameTabWidget) {
        if (const auto *o = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(opcao)) {
            const QStyleOptionTabWidgetFrame c = naCorDaJanela(*o);
            QProxyStyle::drawPrimitive(elemento, &c, p, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(elemento, opcao, p, widget);
}

void EstiloDasAbas::drawControl(ControlElement elemento, const QStyleOption *opcao, QPainter *p,
                                const QWidget *widget) const
{
    if (elemento == CE_TabBarTabShape) {
        // Unselected tabs keep the button colour.
        if (const auto *o = qstyleoption_cast<const QStyleOptionTab *>(opcao); o && (o->state & State_Selected)) {
            const QStyleOptionTab c = naCorDaJanela(*o);
            QProxyStyle::drawControl(elemento, &c, p, widget);
            return;
        }
    }
    QProxyStyle::drawControl(elemento, opcao, p, widget);
}

/*
 * Two event filters: one keeps the mouse wheel from changing a combo or spin box that lacks focus
 * and scrolls the surrounding area instead, the other shows the full text of a cell too narrow for
 * it. Each returns true only for an event it has dealt with; everything else goes on to its
 * target.
 */
#include "janela/FiltrosAplicacao.h"

#include "comuns/TextoPuro.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QScrollArea>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

namespace {
// QAbstractSpinBox also covers the date and time fields.
bool campoDeRoda(QObject *o) { return qobject_cast<QComboBox *>(o) || qobject_cast<QAbstractSpinBox *>(o); }
} // namespace

bool RodaDoMouse::eventFilter(QObject *alvo, QEvent *evento)
{
    if (evento->type() == QEvent::Wheel && campoDeRoda(alvo)) {
        auto *campo = static_cast<QWidget *>(alvo);
        if (campo->hasFocus())
            return false;
        // The nearest scroll area gets the turn. Without one it is still swallowed, so the value
        // does not change.
        for (QWidget *w = campo->parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
                QApplication::sendEvent(area->viewport(), evento);
                break;
            }
        }
        return true;
    }
    if (evento->type() == QEvent::Polish && campoDeRoda(alvo)) {
        auto *campo = static_cast<QWidget *>(alvo);
        // With WheelFocus the turn itself would focus the field and pass the hasFocus() test
        // above.
        if (campo->focusPolicy() == Qt::WheelFocus)
            campo->setFocusPolicy(Qt::StrongFocus);
    }
    return false;
}

bool TextoCortado::eventFilter(QObject *alvo, QEvent *evento)
{
    if (evento->type() != QEvent::ToolTip)
        return false;
    auto *viewport = qobject_cast<QWidget *>(alvo);
    if (!viewport)
        return false;
    auto *view = qobject_cast<QAbstractItemView *>(viewport->parentWidget());
    // Accepts only the view's own viewport, because indexAt() expects its coordinates.
    if (!view || view->viewport() != viewport || !view->model())
        return false;

    auto *ajuda = static_cast<QHelpEvent *>(evento);
    const QModelIndex indice = view->indexAt(ajuda->pos());
    if (!indice.isValid() || view->indexWidget(indice))
        return false;
    const QString texto = indice.data(Qt::DisplayRole).toString();
    if (texto.isEmpty())
        return false;

    const QVariant fonteModelo = indice.data(Qt::FontRole);
    const QFont fonte = fonteModelo.isValid() ? fonteModelo.value<QFont>() : view->font();
    int largura = QFontMetrics(fonte).horizontalAdvance(texto)
                  + 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 2;
    if (indice.data(Qt::DecorationRole).isValid()) {
        const QSize icone = view->iconSize();
        // No icon size set counts as 20; a 16 pixel icon also takes 20 with the gap.
        largura += (icone.width() < 0 || icone.height() < 0) ? 20 : icone.width() + 4;
    }
    const QRect celula = view->visualRect(indice);
    // When the text fits, the cell's normal tooltip follows its usual path.
    if (largura <= celula.width())
        return false;

    // O texto da célula é dado: vai como texto, seguido da dica que a célula já tinha
    const QString dica = TextoPuro::juntarDica(texto, indice.data(Qt::ToolTipRole).toString());
    QToolTip::showText(ajuda->globalPos(), dica, viewport, celula);
    return true;
}

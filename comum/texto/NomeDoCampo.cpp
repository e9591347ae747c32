/*
 * Finds the text that labels a form field by searching the whole window around it. Labels tied to
 * the field as buddies come first; form rows are read only when there is none, and nested layouts
 * are searched for the field.
 */
#include "comum/texto/NomeDoCampo.h"

#include <QFormLayout>
#include <QLabel>
#include <QWidget>

namespace {

bool contem(const QLayoutItem *item, const QWidget *campo)
{
    // A form row without a field gives a null item here.
    if (!item)
        return false;
    if (item->widget() == campo)
        return true;
    if (const QLayout *l = const_cast<QLayoutItem *>(item)->layout())
        for (int i = 0; i < l->count(); ++i)
            if (contem(l->itemAt(i), campo))
                return true;
    return false;
}

} // namespace

QString OndrelTexto::nomeDoCampo(const QWidget *campo)
{
    const QWidget *janela = campo->window();
    const QLabel *achado = nullptr;
    for (const QLabel *l : janela->findChildren<QLabel *>())
        if (l->buddy() == campo)
            achado = l;
    for (const QFormLayout *form : janela->findChildren<QFormLayout *>()) {
        if (achado)
            break;
        for (int linha = 0; linha < form->rowCount() && !achado; ++linha)
            if (contem(form->itemAt(linha, QFormLayout::FieldRole), campo))
                if (const QLayoutItem *r = form->itemAt(linha, QFormLayout::LabelRole))
                    achado = qobject_cast<const QLabel *>(r->widget());
    }
    if (!achado)
        return QString();
    // "&Valor :" loses the & and the colon, and the second trim drops the space left before it,
    // giving "Valor".
    QString t = achado->text();
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    if (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

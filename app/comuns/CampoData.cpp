#include "comuns/CampoData.h"

#include <QKeyEvent>

CampoData::CampoData(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(semData());
    setSpecialValueText(QStringLiteral(" "));
    setDate(semData());
}

QDate CampoData::semData() { return QDate(1900, 1, 1); }

void CampoData::definir(const QDate &data) { setDate(data.isValid() && data > semData() ? data : semData()); }

QDate CampoData::data() const { return vazio() ? QDate() : date(); }

bool CampoData::vazio() const { return date() <= semData(); }

void CampoData::comecarEmHoje()
{
    if (vazio() && isEnabled() && !isReadOnly())
        setDate(QDate::currentDate());
}

void CampoData::mousePressEvent(QMouseEvent *e)
{
    comecarEmHoje();
    QDateEdit::mousePressEvent(e);
}

void CampoData::keyPressEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab && e->key() != Qt::Key_Escape && e->key() != Qt::Key_Return
        && e->key() != Qt::Key_Enter)
        comecarEmHoje();
    QDateEdit::keyPressEvent(e);
}

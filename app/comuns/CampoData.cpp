#include "comuns/CampoData.h"

#include "comum/datas/OndrelDatas.h"

#include <QCalendarWidget>
#include <QKeyEvent>

CampoData::CampoData(QWidget *parent)
    : CampoData(semData(), parent)
{
    setSpecialValueText(QStringLiteral(" "));
}

CampoData::CampoData(const QDate &data, QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(semData());
    setDate(data.isValid() ? data : QDate::currentDate());
    digitarComoData(this);
}

CampoData::~CampoData() { OndrelDatas::pararDeDigitar(this); }

QDate CampoData::semData() { return QDate(1900, 1, 1); }

void CampoData::definir(const QDate &data)
{
    if (!specialValueText().isEmpty())
        setDate(data.isValid() && data > minimumDate() ? data : minimumDate());
    else if (data.isValid())
        setDate(data);
}

QDate CampoData::data() const { return vazio() ? QDate() : date(); }

bool CampoData::vazio() const { return !specialValueText().isEmpty() && date() <= minimumDate(); }

QString CampoData::problema() const { return problemaDe(this); }

QString CampoData::problemaDe(const QDateTimeEdit *editor) { return OndrelDatas::problemaDe(editor); }

bool CampoData::conferirDatas(QWidget *raiz) { return OndrelDatas::conferirDatas(raiz); }

void CampoData::digitarComoData(QDateTimeEdit *editor) { OndrelDatas::digitarComoData(editor); }

void CampoData::comecarEmHoje()
{
    if (vazio() && isEnabled() && !isReadOnly())
        setDate(QDate::currentDate());
}

void CampoData::mousePressEvent(QMouseEvent *e)
{
    // O texto do campo fica com a linha; aqui chega o clique na seta. O calendário de um campo vazio abre
    // no mês de hoje, sem mudar nada: só escolher um dia dá data ao campo
    const bool semNada = vazio();
    QDateEdit::mousePressEvent(e);
    if (semNada && calendarPopup() && calendarWidget()) {
        const QDate hoje = QDate::currentDate();
        calendarWidget()->setCurrentPage(hoje.year(), hoje.month());
    }
}

void CampoData::keyPressEvent(QKeyEvent *e)
{
    // As setas de um campo vazio andam a partir de hoje (os dígitos ficam com a digitação)
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)
        comecarEmHoje();
    QDateEdit::keyPressEvent(e);
}

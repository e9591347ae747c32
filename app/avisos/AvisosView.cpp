#include "avisos/AvisosView.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>

// Provisório: as janelas chegam com os avisos.
void AvisosView::abrirPendentes(QWidget *) {}
void AvisosView::checagemDiaria(QWidget *) {}

QString AvisosView::contagem(int n, const QString &singular, const QString &plural)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}

QString AvisosView::emReais(double valor) { return QStringLiteral("R$ ") + QLocale().toString(valor, 'f', 2); }

QTableWidget *AvisosView::novaTabela(const QStringList &legendas, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(legendas.size()), parent);
    t->setHorizontalHeaderLabels(legendas);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

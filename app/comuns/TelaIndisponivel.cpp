/*
 * Builds a placeholder screen around one centred, word-wrapped label: the fixed notice alone when
 * the title is empty, otherwise the title, a blank line and the notice.
 */
#include "comuns/TelaIndisponivel.h"

#include <QLabel>
#include <QVBoxLayout>

TelaIndisponivel::TelaIndisponivel(const QString &titulo, QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    auto *rotulo = new QLabel(titulo.isEmpty() ? texto() : titulo + QStringLiteral("\n\n") + texto(), this);
    rotulo->setObjectName(QStringLiteral("avisoIndisponivel"));
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setWordWrap(true);
    lay->addWidget(rotulo);
}

QString TelaIndisponivel::texto() { return QStringLiteral("Esta parte do tarvelo ainda não está disponível."); }

#include "cadastro/InicioView.h"

#include "janela/TelaIndisponivel.h"

#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: o painel chega com o cadastro da imobiliária.
InicioView::InicioView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    auto *aviso = new QLabel(TelaIndisponivel::texto(), this);
    aviso->setAlignment(Qt::AlignCenter);
    lay->addWidget(aviso);
}

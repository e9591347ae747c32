#include "pessoas/PessoasListaView.h"

#include "janela/TelaIndisponivel.h"

#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: a lista chega com o cadastro de pessoas.
PessoasListaView::PessoasListaView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(TelaIndisponivel::texto(), this));
}

#include "imoveis/ImoveisListaView.h"

#include "janela/TelaIndisponivel.h"

#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: a lista chega com o cadastro de imóveis.
ImoveisListaView::ImoveisListaView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(TelaIndisponivel::texto(), this));
}

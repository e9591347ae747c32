#include "anuncios/AnunciosView.h"

// Ponto de extensão: a tela chega com os anúncios e a vitrine.
AnunciosView::AnunciosView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Anúncios"), parent)
{
}

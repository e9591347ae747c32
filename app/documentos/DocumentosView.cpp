#include "documentos/DocumentosView.h"

// Ponto de extensão: a tela chega com os documentos e a saída em PDF.
DocumentosView::DocumentosView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Documentos"), parent)
{
}

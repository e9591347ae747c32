#pragma once

#include "anuncios/ModelosVitrine.h"

#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

// A escolha do modelo do site da vitrine, com a miniatura pintada de cada modelo (sem arquivo nenhum)
class ModelosVitrineDialog
{
public:
    // O código escolhido, ou vazio quando o usuário desiste
    static QString escolher(QWidget *parent, const QString &codigo);
    // O desenho do modelo no tamanho dado: o topo, os imóveis, os cartões e as quatro cores
    static QPixmap miniatura(const ModeloVitrine &modelo, const QSize &tamanho);
    // O endereço do exemplo: o do modelo quando é http ou https, senão o do site público
    static QString enderecoDoExemplo(const ModeloVitrine &modelo);
};

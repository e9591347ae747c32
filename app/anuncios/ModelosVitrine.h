#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Um modelo do site da vitrine: as cores, o topo, o jeito de mostrar os imóveis, os cartões e a fonte
struct ModeloVitrine
{
    QString codigo;
    QString nome;
    QString descricao;
    QString layout; // "grade", "lista", "destaque", "mosaico", "compacto"
    QString topo;   // "faixa", "claro", "capa"
    QString cartao; // "arredondado", "reto", "sombra"
    QString fonte;  // "sans", "serifa", "arredondada"
    QString principal;
    QString destaque;
    QString fundo;
    QString texto;
    bool escuro = false;
    QString exemplo_url;
};

// A lista em uso: a do servidor quando tem um modelo válido, senão a embutida, senão o Clássico. Nunca vazia.
QList<ModeloVitrine> modelosVitrine();
// O primeiro modelo com o código exato, senão o primeiro da lista
ModeloVitrine modeloVitrinePorCodigo(const QString &codigo);
// Os modelos de um JSON (a lista ou um objeto com "modelos"); os sem código ficam de fora
QList<ModeloVitrine> lerModelosVitrine(const QByteArray &json);

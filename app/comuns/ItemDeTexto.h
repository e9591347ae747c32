#pragma once

#include <QTableWidgetItem>

// A célula de texto das tabelas que o usuário ordena pelo cabeçalho: ordena na ordem do português das
// listas (a do Agrupador: sem caixa, acento só no empate, números pelo valor), não pelo código das letras.
class ItemDeTexto : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem &outro) const override;
};

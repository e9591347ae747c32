#pragma once

#include <QString>

class QWidget;

// A regra dos botões: esconde os que o nível do usuário não permite.
namespace PermissoesTela {

enum Tipo { Nenhum = 0, Altera = 1, Exclui = 2, Publica = 3 };

void aplicar(QWidget *tela, const QString &modulo);
int tipoDoBotao(QString legenda);

} // namespace PermissoesTela

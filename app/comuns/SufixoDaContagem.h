#pragma once

#include <QString>

class QDoubleSpinBox;
class QSpinBox;

// O sufixo de um campo de número que conta alguma coisa (" dias", " meses"): no singular só para 1, como o
// Fmt::contagem, e refeito a cada valor novo, também os que o programa põe ("1 minuto sem uso", "2 minutos sem uso")
namespace SufixoDaContagem {

void ligar(QSpinBox *campo, const QString &singular, const QString &plural);
void ligar(QDoubleSpinBox *campo, const QString &singular, const QString &plural);

} // namespace SufixoDaContagem

#pragma once

#include <QString>

class QLineEdit;

// Um campo de código só de dígitos (o de um município, uma série, um código mandado por e-mail) no lugar da máscara
// do QLineEdit, que clicada no meio do campo escreve por cima, em vez de inserir, e perde dígitos. Aqui o campo
// guarda o que se digita em qualquer ponto, aceita colado um código com pontos, traços ou espaços, e recusa a tecla
// que passaria do número de dígitos. Com um padrão ("#.####.##.##", cada # um dígito) os separadores aparecem
// enquanto se digita e o cursor fica logo depois do dígito digitado; apagar um separador apaga o dígito ao lado.
namespace OndrelDigitos {

void usarNoCampo(QLineEdit *campo, int digitos, const QString &padrao = QString());

} // namespace OndrelDigitos

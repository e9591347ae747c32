#pragma once

#include <QJsonValue>
#include <QString>

namespace OndrelJson {

// Um valor de uma resposta como texto: o texto como veio, o número inteiro em decimal (57 vira "57",
// não "57.0"), outro número com todos os dígitos, o resto vazio
QString texto(const QJsonValue &valor);

} // namespace OndrelJson

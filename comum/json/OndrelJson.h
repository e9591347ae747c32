#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace OndrelJson {

// Um valor de uma resposta como texto: o texto como veio, o número inteiro de 64 bits em decimal (57
// vira "57", não "57.0"), outro número com todos os dígitos, o resto vazio
QString texto(const QJsonValue &valor);

// Uma chave que é texto: o texto como veio; a que falta, é nula ou não é texto é o texto vazio, nunca um
// QString nulo (que a coluna de texto gravaria como NULL no lugar do vazio)
QString soTexto(const QJsonValue &valor);

// Onde um número de fora também pode vir escrito como texto ("57")
enum class Texto { Recusa, Aceita };

// Um número inteiro de fora: o número JSON sem casas que cabe em 64 bits (ou, com Texto::Aceita, o
// texto só de dígitos que cabe). O resto (1.5, 1e19, 1.3e23, um texto onde só vale número, nulo,
// ausente) não é um inteiro: nada volta, e *motivo diz por quê, para a recusa dizer o valor que veio.
std::optional<qint64> inteiro(const QJsonValue &valor, Texto texto = Texto::Recusa, QString *motivo = nullptr);

// Um número de registro (id, seq) de fora: um inteiro de 0 em diante; o negativo também é recusado
std::optional<qint64> naoNegativo(const QJsonValue &valor, Texto texto = Texto::Recusa, QString *motivo = nullptr);

// O valor como ele veio, para as mensagens: o texto entre aspas, o número com os dígitos que tem
QString comoVeio(const QJsonValue &valor);

} // namespace OndrelJson

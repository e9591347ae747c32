#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

// PIX: os cinco tipos de chave (o código guardado no banco, o nome mostrado e a forma canônica),
// o "copia e cola" estático (BR Code) de uma cobrança e o seu QR Code. Sem estado nem configuração.
namespace OndrelPix {

enum TipoChave { Cpf = 0, Cnpj = 1, Celular = 2, Email = 3, Aleatoria = 4 };

QString nomeDoTipo(TipoChave tipo);
QString codigoDoTipo(TipoChave tipo);
TipoChave tipoDoCodigo(const QString &codigo);

// A chave na forma canônica do tipo, ou vazio com o motivo em erro (que fica intocado no sucesso).
QString normalizarChave(TipoChave tipo, const QString &chave, QString *erro = nullptr);

// Identificador da transação: referência + "M" + competência, só letras e dígitos ASCII, até 25
QString txid(const QString &referencia, const QString &competencia);

// O "copia e cola" completo (com o CRC no fim); a chave já na forma canônica
QString montarCopiaECola(const QString &chave, const QString &recebedor, const QString &cidade, qint64 centavos,
                         const QString &txid);

// CRC-16/CCITT-FALSE (0x1021, início 0xFFFF, sem reflexão nem XOR final) dos bytes
quint16 crc16(const QByteArray &bytes);

// O texto como QR Code (nível M), `escala` pixels por módulo e 4 módulos de margem; nula quando não cabe
QImage gerarQrCode(const QString &texto, int escala);

} // namespace OndrelPix

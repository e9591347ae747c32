#pragma once

#include <QString>

// Chaves PIX: os cinco tipos, o código guardado no banco, o nome mostrado e a forma canônica.
namespace OndrelPix {

enum TipoChave { Cpf = 0, Cnpj = 1, Celular = 2, Email = 3, Aleatoria = 4 };

QString nomeDoTipo(TipoChave tipo);
QString codigoDoTipo(TipoChave tipo);
TipoChave tipoDoCodigo(const QString &codigo);

// A chave na forma canônica do tipo, ou vazio com o motivo em erro (que fica intocado no sucesso).
QString normalizarChave(TipoChave tipo, const QString &chave, QString *erro = nullptr);

} // namespace OndrelPix

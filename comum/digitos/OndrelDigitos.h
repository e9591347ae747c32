#pragma once

#include <QString>

// Dígitos verificadores de CPF e CNPJ (também o alfanumérico), usados pelos módulos comuns e pelo produto.
namespace OndrelDigitos {

// Só os algarismos 0–9 do texto, na ordem (nenhum outro caractere, nem dígitos de outras escritas)
QString soDigitos(const QString &texto);

// Exatamente 11 dígitos, não todos iguais, verificadores certos (módulo 11)
bool cpfConfere(const QString &onzeDigitos);
// 12 letras ou dígitos e 2 dígitos, não 14 cópias de um caractere, verificadores certos
bool cnpjConfere(const QString &quatorzeCaracteres);

} // namespace OndrelDigitos

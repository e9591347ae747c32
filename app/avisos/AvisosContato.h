#pragma once

#include <QString>

// O celular e o e-mail da própria imobiliária (a linha de menor id do cadastro), para o envio de teste dos
// avisos. Fica aqui e não no modelo do cadastro porque as Configurações já incluem os avisos (um ciclo).
namespace AvisosContato {

struct Contato
{
    QString celular;
    QString email;
};

// Os dois vazios quando não há cadastro
Contato daImobiliaria();

} // namespace AvisosContato

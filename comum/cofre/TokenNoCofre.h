#pragma once

#include <QString>
#include <functional>

// Guarda o token da API web no cofre de credenciais do sistema; onde não há cofre, no banco,
// pelo leitor e pelo escritor dados em configurar. Um token que chega pelo banco (entrada na
// rede, restauração) vai para o cofre na primeira leitura e a cópia do banco é apagada.
namespace TokenNoCofre {

void configurar(const QString &servico, const QString &pastaDeDados, std::function<QString()> leitor,
                std::function<void(const QString &)> escritor);

// O token (sem espaços em volta), lido do cofre ou do banco na primeira vez e guardado em memória.
QString ler();
// Esquece o token em memória: a próxima leitura volta ao cofre e ao banco.
void esquecer();

QString servico();
// Os 16 dígitos hexadecimais que identificam a pasta de dados no cofre
QString codigoDaPasta(const QString &pastaDeDados);
QString codigoDaPasta();
// A conta do token no cofre: "token_api@" + codigoDaPasta
QString conta();

} // namespace TokenNoCofre

#pragma once

#include <QString>
#include <functional>

// Guarda o token da API web no cofre de credenciais do sistema; onde não há cofre, no banco,
// pelo leitor e pelo escritor dados em configurar. Um token que chega pelo banco (entrada na
// rede, restauração) vai para o cofre na primeira leitura e a cópia do banco é apagada.
namespace TokenNoCofre {

// O escritor diz se gravou (falso com o erro do driver em *erro)
using Escritor = std::function<bool(const QString &token, QString *erro)>;
void configurar(const QString &servico, const QString &pastaDeDados, std::function<QString()> leitor, Escritor escritor);

// O token (sem espaços em volta), lido do cofre ou do banco na primeira vez e guardado em memória.
QString ler();
// Esquece o token em memória: a próxima leitura volta ao cofre e ao banco.
void esquecer();
// Por que a cópia do banco não foi apagada depois de ir para o cofre (vazio quando foi, ou não
// havia o que apagar); a próxima leitura tenta de novo
QString erroAoApagarDoBanco();

QString servico();
// Os 16 dígitos hexadecimais que identificam a pasta de dados no cofre
QString codigoDaPasta(const QString &pastaDeDados);
QString codigoDaPasta();
// A conta do token no cofre: "token_api@" + codigoDaPasta
QString conta();

} // namespace TokenNoCofre

#pragma once

#include <QString>
#include <functional>

// O que o backup na nuvem pede à rede. A rede inclui o backup (a chave dos dados, o arquivo cifrado)
// e a inclusão de volta fecharia um ciclo entre as pastas: quem enxerga os dois (a partida) entrega
// as funções; os testes também. Sem elas, o computador conta como fora de uma rede.
namespace BackupNuvem {

struct Vizinhos
{
    // Verdadeiro fora de uma rede ou no computador responsável dela (SyncRede::tarefaDesteComputador)
    std::function<bool()> tarefaDesteComputador;
    // A frase de quem não é o responsável, dado o nome da tarefa (SyncRede::textoSoResponsavel)
    std::function<QString(const QString &tarefa)> textoSoResponsavel;
};
void definirVizinhos(const Vizinhos &vizinhos);

} // namespace BackupNuvem

#pragma once

#include <QtGlobal>
#include <functional>

namespace Nfse {
class FilaEmail;
}

// As costuras da fila de e-mails das notas: o relógio, o agendamento das passadas e a memória das
// próximas tentativas. O programa usa os padrões; os testes trocam o relógio e o agendamento para
// conferir as esperas (30 s, 5 min, 1 h) sem esperá-las.
namespace Nfse::FilaEmailRelogio {

// Agora, em milissegundos desde a época (padrão: o relógio do sistema)
extern std::function<qint64()> agora;
// Uma passada da fila daqui a `ms` milissegundos (padrão: um disparo único do QTimer com a fila de contexto)
extern std::function<void(FilaEmail *fila, int ms)> agendar;
// O prazo do pedido sem resposta, em ms (padrão: 60000, o do cliente da API)
extern int tempoLimiteMs;
// Volta aos padrões
void restaurar();

// A próxima tentativa guardada da nota (ms desde a época), 0 quando não há
qint64 proximaTentativa(int idNota);
// Esquece todas as próximas tentativas (como depois de abrir o programa de novo)
void esquecerTentativas();

} // namespace Nfse::FilaEmailRelogio

#include "acesso/OndrelAcesso.h"

// Ponto de extensão: o bloqueio chega com o subsistema de usuários.
namespace OndrelAcesso {

BloqueioInatividade &BloqueioInatividade::instancia()
{
    static BloqueioInatividade b;
    return b;
}

void BloqueioInatividade::iniciar(QWidget *) {}
void BloqueioInatividade::recarregar() {}
int BloqueioInatividade::minutos() const { return 10; }
void BloqueioInatividade::bloquearAgora() {}
void BloqueioInatividade::bloquear() {}

} // namespace OndrelAcesso

#include "chamados/ChamadosTela.h"

#include "comuns/TelaIndisponivel.h"

#include <QMessageBox>

// Ponto de extensão: o portal chega com o subsistema de chamados.
void ChamadosTela::darAcessoAoPortal(QWidget *pai, int, int, bool)
{
    QMessageBox::information(pai, QStringLiteral("Acesso ao portal"), TelaIndisponivel::texto());
}

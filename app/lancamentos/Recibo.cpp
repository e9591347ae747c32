#include "lancamentos/Recibo.h"

#include <QMessageBox>

// Ponto de extensão: o recibo e a fatura do mês chegam com os seus PDFs.
void Recibo::emitir(QWidget *parent, int idLancamento)
{
    Q_UNUSED(idLancamento);
    QMessageBox::information(parent, QStringLiteral("Recibo (PDF)"),
                             QStringLiteral("O recibo em PDF ainda não está disponível nesta versão do tarvelo."));
}

void Recibo::emitirFatura(QWidget *parent, int idLancamento)
{
    Q_UNUSED(idLancamento);
    QMessageBox::information(parent, QStringLiteral("Fatura do mês (PDF)"),
                             QStringLiteral("A fatura do mês em PDF ainda não está disponível nesta versão do tarvelo."));
}

#include "lancamentos/ReceberDialog.h"

#include <QMessageBox>

// Ponto de extensão: o diálogo do recebimento chega com a baixa, o restante e o cancelamento do PIX.
bool ReceberDialog::receber(QWidget *tela, int idLancamento)
{
    Q_UNUSED(idLancamento);
    QMessageBox::information(tela, QStringLiteral("Receber"),
                             QStringLiteral("O recebimento ainda não está disponível nesta versão do tarvelo."));
    return false;
}

bool ReceberDialog::desfazer(QWidget *tela, int idLancamento)
{
    Q_UNUSED(idLancamento);
    QMessageBox::information(tela, QStringLiteral("Desfazer o recebimento"),
                             QStringLiteral("Desfazer o recebimento ainda não está disponível nesta versão do tarvelo."));
    return false;
}

#pragma once

#include <QDialog>

// Liga e desliga a baixa automática de uma conta de recebimento e mostra como ela está no banco.
class BaixaAutomaticaDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BaixaAutomaticaDialog(int idConta, QWidget *parent = nullptr);

private:
    int m_idConta;
};

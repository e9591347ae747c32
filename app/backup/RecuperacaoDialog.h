#pragma once

#include <QDialog>

// Recupera, num computador novo, a conta que tinha o backup na nuvem (modo 0).
class RecuperacaoDialog : public QDialog
{
    Q_OBJECT
public:
    RecuperacaoDialog(int modo, QWidget *parent = nullptr);

private:
    int m_modo;
};

#pragma once

#include <QDialog>

// Os reajustes do mês: os contratos que fazem aniversário, o índice e o aluguel novo.
class ReajustesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReajustesDialog(QWidget *parent = nullptr);
};

#pragma once

#include <QDialog>

// Pede o login na entrada do programa.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);
    // Verdadeiro quando alguém entrou; falso quando o usuário desistiu.
    static bool autenticarNaEntrada(QWidget *parent = nullptr);
};

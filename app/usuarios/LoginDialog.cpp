#include "usuarios/LoginDialog.h"

// Ponto de extensão: o diálogo de login chega com o subsistema de usuários.
LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent)
{
}

bool LoginDialog::autenticarNaEntrada(QWidget *) { return true; }

#pragma once

class QWidget;

// O usuário logado troca a própria senha.
namespace TrocarSenha {

void abrir(QWidget *parent);

} // namespace TrocarSenha

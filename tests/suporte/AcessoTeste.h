#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Ajudas para dirigir o login e os diálogos de acesso nos testes.
namespace AcessoTeste {

// Preenche os campos de um diálogo pelo nome do objeto e aperta Enter no último
void preencherEEntrar(QWidget *dialogo, const QList<QPair<QString, QString>> &campos);

// Na próxima tela de login da entrada: cria o primeiro acesso (modo 0) ou entra (modo 1)
void criarAcessoQuandoAparecer(const QString &login, const QString &senha);
void entrarQuandoAparecer(const QString &login, const QString &senha);

// Cria um usuário comum ("u", senha "s") com o nível dado só no módulo dado e entra com ele; falso (com o
// motivo no log) quando não entrou. Saia com Usuarios::sair().
bool entrarComNivel(const QString &modulo, int nivel);

} // namespace AcessoTeste

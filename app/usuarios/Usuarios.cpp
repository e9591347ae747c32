#include "usuarios/Usuarios.h"

// Ponto de extensão: o cadastro de usuários chega com o subsistema de usuários. Até lá ninguém
// está logado, e sem usuário logado tudo é permitido.
namespace {
Usuarios::Usuario &usuarioAtual()
{
    static Usuarios::Usuario u;
    return u;
}
} // namespace

const QList<QPair<QString, QString>> &Usuarios::modulos()
{
    static const QList<QPair<QString, QString>> lista;
    return lista;
}
QString Usuarios::moduloDoMenu(const QString &) { return QString(); }
bool Usuarios::temUsuarios() { return false; }
void Usuarios::criarPrimeiroSePreciso() {}
bool Usuarios::entrar(const QString &, const QString &, QString *) { return false; }
void Usuarios::sair() { usuarioAtual() = Usuario(); }
const Usuarios::Usuario &Usuarios::atual() { return usuarioAtual(); }
int Usuarios::nivel(const QString &) { return 3; }
bool Usuarios::podePublicarAnuncios() { return true; }
bool Usuarios::ehAdministrador() { return true; }
bool Usuarios::podeCadastrarUsuarios() { return true; }
QList<Usuarios::Usuario> Usuarios::listar() { return {}; }
Usuarios::Usuario Usuarios::carregar(qint64) { return Usuario(); }
bool Usuarios::salvar(Usuario &, const QString &, QString *) { return false; }
bool Usuarios::senhaConfere(const QString &, const QString &) { return false; }
bool Usuarios::trocarSenha(const QString &, const QString &, QString *) { return false; }
void Usuarios::aplicarModelo(Usuario &, Modelo) {}

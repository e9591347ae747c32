#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// Os usuários do sistema, o usuário atual e as regras de nível por módulo.
class Usuarios
{
public:
    struct Usuario
    {
        qint64 id = 0;
        QString login;
        QString nome;
        bool administrador = false;
        bool ativo = true;
        bool publicarAnuncios = false;
        QMap<QString, int> permissoes; // chave do módulo -> nível 0..3
    };

    enum Modelo { Administrador = 0, Atendente = 1, Consulta = 2 };

    static const QList<QPair<QString, QString>> &modulos();
    static QString moduloDoMenu(const QString &legenda);
    static bool temUsuarios();
    // Há algum usuário cadastrado, ativo ou não: daí em diante o login único de cfg_acesso não abre mais o
    // programa (todos desativados não devolvem a senha do primeiro acesso)
    static bool existemUsuarios();
    // Já houve usuário neste banco e agora não há nenhum (um lote da rede apagou as linhas): o login único do
    // primeiro acesso não volta a abrir o programa, nem um acesso novo é criado; entra-se de novo pelos usuários
    // que voltarem (um backup, a rede)
    static bool usuariosApagados();
    static QString textoUsuariosApagados();
    // O login da tabela de acesso vira o primeiro administrador quando ainda não houve usuário nenhum;
    // falso (com o erro do driver) só quando a inclusão falhou
    static bool criarPrimeiroSePreciso(QString *erro = nullptr);
    static bool entrar(const QString &login, const QString &senha, QString *erro = nullptr);
    static void sair();
    static const Usuario &atual();
    // Alguém entrou como usuário (o id não diz: um usuário gravado nunca é "ninguém")
    static bool logado();
    static int nivel(const QString &modulo);
    // O nível de alterar (2) no módulo: quem não tem recebe as fichas dele travadas, sem nada a salvar
    static bool podeAlterar(const QString &modulo);
    static bool podePublicarAnuncios();
    static bool ehAdministrador();
    static bool podeCadastrarUsuarios();
    static QList<Usuario> listar();
    static Usuario carregar(qint64 id);
    static bool salvar(Usuario &usuario, const QString &senha, QString *erro = nullptr);
    static bool senhaConfere(const QString &login, const QString &senha);
    static bool trocarSenha(const QString &login, const QString &senha, QString *erro = nullptr);
    static void aplicarModelo(Usuario &usuario, Modelo modelo);

    // A guarda dos modelos: toda operação que grava, exclui ou inativa pergunta antes, para que
    // o botão escondido não seja a única barreira. nivelMinimo 1 = ver, 2 = alterar, 3 = excluir.
    // Falso com a recusa pronta para mostrar, por exemplo "O seu usuário não pode alterar em
    // Pessoas. Fale com o administrador do tarvelo."
    static bool exigirNivel(const QString &modulo, int nivelMinimo, QString *erro = nullptr);
    // O mesmo para o que só o administrador faz (cadastro de usuários)
    static bool exigirAdministrador(QString *erro = nullptr);

    // O que o próprio sistema grava, sem ser o ato de um usuário: a geração automática no computador
    // responsável, a baixa automática do PIX, os avisos automáticos, os lotes e os arquivos de outro
    // computador da rede, o que chega dos serviços de fora. Enquanto um destes existe (na linha de
    // execução que o criou), exigirNivel deixa passar; cada trecho assim o declara onde começa:
    //     const Usuarios::PeloSistema sistema;
    class PeloSistema
    {
    public:
        PeloSistema();
        ~PeloSistema();
        PeloSistema(const PeloSistema &) = delete;
        PeloSistema &operator=(const PeloSistema &) = delete;
    };
    static bool peloSistema();
};

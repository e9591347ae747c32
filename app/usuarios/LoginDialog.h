#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// Cria o primeiro acesso, pede o login na entrada e troca o login e a senha.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    enum Modo { CriarAcesso = 0, Entrar = 1, AlterarCredenciais = 2 };

    // O que a primeira vez oferece além do login, dado por quem abre (a partida): o login não
    // conhece o backup nem a rede. Sem a ação, o botão dela não aparece.
    struct Acoes
    {
        // "Recuperar os meus dados": verdadeiro quando o programa vai reiniciar (o login fecha)
        std::function<bool(QWidget *pai)> recuperar;
        // "Entrar na rede da imobiliária": verdadeiro quando este computador entrou
        std::function<bool(QWidget *pai)> entrarNaRede;
        // Se o botão da rede aparece
        std::function<bool()> redeVisivel;
    };

    explicit LoginDialog(Modo modo, QWidget *parent = nullptr, Acoes acoes = {});

    // Verdadeiro quando alguém entrou; falso quando o usuário desistiu.
    static bool autenticarNaEntrada(QWidget *parent = nullptr, const Acoes &acoes = {});
    static bool alterarCredenciais(QWidget *parent = nullptr);

public Q_SLOTS:
    void aceitar();

private:
    void recuperar();
    void entrarNaRede();
    void esqueciASenha();

    Modo modo;
    Acoes m_acoes;
    QLineEdit *campoSenhaAtual = nullptr;
    QLineEdit *campoLogin = nullptr;
    QLineEdit *campoSenha = nullptr;
    QLineEdit *campoConfirmar = nullptr;
    QPushButton *botaoRecuperar = nullptr;
    QPushButton *botaoRede = nullptr;
};

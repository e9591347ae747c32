#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Cria o primeiro acesso, pede o login na entrada e troca o login e a senha.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    enum Modo { CriarAcesso = 0, Entrar = 1, AlterarCredenciais = 2 };

    explicit LoginDialog(Modo modo, QWidget *parent = nullptr);

    // Verdadeiro quando alguém entrou; falso quando o usuário desistiu.
    static bool autenticarNaEntrada(QWidget *parent = nullptr);
    static bool alterarCredenciais(QWidget *parent = nullptr);

public Q_SLOTS:
    void aceitar();

private:
    void recuperar();
    void entrarNaRede();
    void esqueciASenha();

    Modo modo;
    QLineEdit *campoSenhaAtual = nullptr;
    QLineEdit *campoLogin = nullptr;
    QLineEdit *campoSenha = nullptr;
    QLineEdit *campoConfirmar = nullptr;
    QPushButton *botaoRecuperar = nullptr;
    QPushButton *botaoRede = nullptr;
};

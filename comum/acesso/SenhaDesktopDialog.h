#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace OndrelAcesso {

// Senha esquecida: um código de 6 números vai ao e-mail da conta no servidor; confirmado, a
// senha nova é gravada neste computador pelo gancho definirCredenciais. O código só prova que a
// pessoa lê o e-mail da conta, então a senha nova vale apenas para o login que quem abriu o
// diálogo fixou (o que está sendo digitado no login, ou o de quem está com o programa bloqueado).
class SenhaDesktopDialog : public QDialog
{
    Q_OBJECT
public:
    enum Pagina { Pedido = 0, Codigo = 1, NovaSenha = 2 };

    // Verdadeiro quando a senha do login foi redefinida
    static bool redefinir(QWidget *parent, const QString &login);

    SenhaDesktopDialog(QWidget *parent, const QString &login);

    // Quanto cada pedido ao servidor espera pela resposta (25 s); os testes usam menos. 0 volta ao padrão.
    static int esperaMs();
    static void usarEsperaMs(int ms);

    void reject() override;

private:
    void montar();
    void solicitar();
    void confirmar();
    void concluir();
    void irPara(Pagina pagina, const QString &mensagem);
    void ocupado(bool sim);
    int chamar(const QString &caminho, const QJsonObject &pedido, QJsonObject *resposta);
    QString mensagemDoServidor(int status, const QJsonObject &resposta, const QString &padrao) const;
    QString textoDoAviso() const;

    QNetworkAccessManager rede;
    QString login;
    QStackedWidget *paginas = nullptr;
    QLabel *erro = nullptr;
    QPushButton *botaoEnviar = nullptr;
    QPushButton *botaoConfirmar = nullptr;
    QPushButton *botaoReenviar = nullptr;
    QPushButton *botaoRedefinir = nullptr;
    QLabel *textoDoCodigo = nullptr;
    QLineEdit *campoCodigo = nullptr;
    QLineEdit *campoLogin = nullptr;
    QLineEdit *campoSenha = nullptr;
    QLineEdit *campoConfirmar = nullptr;
    QString autorizacao;
    bool chamando = false;
    bool concluido = false;
};

} // namespace OndrelAcesso

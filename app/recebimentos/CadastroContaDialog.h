#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QWidget;

// Cadastra uma conta de recebimento com baixa automática no serviço de recebimentos: o banco, a chave PIX, o
// client_id do aplicativo do banco, o certificado A1 com a senha e, quando o banco pede, o token do teste. O
// certificado, a senha e o token saem daqui só selados com a chave do servidor, e não ficam guardados. Depois
// pede o código de 6 números que chega por e-mail. Quem abre lê contaId() ao fechar.
class CadastroContaDialog : public QDialog
{
    Q_OBJECT
public:
    CadastroContaDialog(QNetworkAccessManager *rede, const QString &ambiente, const QString &contaId, bool daEmpresa,
                        const QString &apelido, const QString &chavePix, const QString &tipoChave, bool soCodigo,
                        QWidget *parent = nullptr);

    // O id da conta no serviço: o que veio de quem abriu, ou o de um envio que deu certo
    QString contaId() const { return m_contaId; }

private:
    void montar(bool soCodigo);
    void carregarBancos();
    void bancoMudou();
    void conferirCampos();
    void escolherArquivo();
    void enviar();
    void confirmar();
    void mostrarPassoCodigo(const QString &explicacao);
    bool exigeCertificado() const;
    bool exigeToken() const;

    QNetworkAccessManager *m_rede;
    QString m_ambiente;
    QString m_contaId;
    bool m_daEmpresa;
    QString m_apelido;
    bool m_listaUsavel = false;

    QGroupBox *m_dados = nullptr;
    QFormLayout *m_formDados = nullptr;
    QComboBox *m_banco = nullptr;
    QLabel *m_portal = nullptr;
    QComboBox *m_tipoChave = nullptr;
    QLineEdit *m_chave = nullptr;
    QLineEdit *m_clientId = nullptr;
    QWidget *m_linhaArquivo = nullptr;
    QLineEdit *m_arquivo = nullptr;
    QLineEdit *m_senha = nullptr;
    QLineEdit *m_token = nullptr;
    QLabel *m_falta = nullptr;
    QPushButton *m_enviar = nullptr;
    QGroupBox *m_passoCodigo = nullptr;
    QLabel *m_explicaCodigo = nullptr;
    QLineEdit *m_codigo = nullptr;
    QPushButton *m_confirmar = nullptr;
    QLabel *m_situacao = nullptr;
};

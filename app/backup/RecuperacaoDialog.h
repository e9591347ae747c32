#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// Traz para este computador os dados de uma conta que tinha o backup na nuvem em outro: com o ID
// Sistema e a senha de backup (ou a chave da folha de recuperação) pega o token da conta, lista as
// versões e, para a escolhida, abre a chave, baixa, prepara a restauração e reinicia o programa.
// Nada é gravado no banco em uso: a troca acontece no próximo início.
class RecuperacaoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RecuperacaoDialog(QWidget *parent = nullptr);

private slots:
    void recuperar();
    void restaurarEscolhida();

private:
    // O segredo é a senha de backup (senão, a chave de recuperação)
    bool porSenha() const;
    void ocupado(bool sim, const QString &texto);
    void mostrarErro(const QString &erro);
    QString idSistema() const;

    // Do próprio diálogo: os pedidos morrem com ele
    QNetworkAccessManager *m_rede;
    QString m_token;
    QJsonArray m_versoes;

    QLabel *m_situacao = nullptr;
    QLineEdit *m_id = nullptr;
    QRadioButton *m_usarSenha = nullptr;
    QRadioButton *m_usarChave = nullptr;
    QLineEdit *m_segredo = nullptr;
    QPushButton *m_recuperar = nullptr;
    QWidget *m_grupoRestaurar = nullptr;
    QComboBox *m_escolha = nullptr;
    QPushButton *m_restaurar = nullptr;
    QProgressBar *m_progresso = nullptr;
};

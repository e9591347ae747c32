#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Este computador pede para entrar na rede da imobiliária e espera outro computador aprovar (ou
// entra com a senha do backup). Aceito quando entrou; senão rejeitado.
class EntrarRedeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EntrarRedeDialog(QWidget *parent = nullptr);

    // "Pedir para entrar"
    void pedir();
    // Cada tique da espera (4 s)
    void consultar();
    // O código na tela e a espera pela aprovação
    void mostrarEspera(const QString &codigo);

private:
    void voltarAoInicio(const QString &mensagem);
    void cancelar();
    void entrarComSenha();

    QLineEdit *m_id = nullptr;
    QLineEdit *m_nome = nullptr;
    QLabel *m_codigo = nullptr;
    QLabel *m_situacao = nullptr;
    QPushButton *m_linkSenha = nullptr;
    QPushButton *m_pedir = nullptr;
    QTimer *m_espera = nullptr;
    bool m_consultando = false;
};

#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>

class QComboBox;
class QLabel;
class QNetworkAccessManager;
class QPushButton;

// Liga e desliga a baixa automática de uma conta de recebimento e mostra como ela está no serviço.
class BaixaAutomaticaDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BaixaAutomaticaDialog(int idConta, QWidget *parent = nullptr);

private:
    void consultar();
    void mostrar();
    void ligar(bool soCodigo);
    void desligar();
    QString apelido() const;
    // O número da conta no serviço (vazio = nulo); falso com o texto do banco em *erro
    static bool gravarContaServidor(int idConta, const QString &contaServidor, QString *erro = nullptr);

    int m_idConta;
    QNetworkAccessManager *m_rede;
    QJsonObject m_contaNoServidor;
    QString m_erroDaConsulta;
    QLabel *m_situacao = nullptr;
    QComboBox *m_ambiente = nullptr;
    QPushButton *m_ligar = nullptr;
    QPushButton *m_codigo = nullptr;
    QPushButton *m_desligar = nullptr;
};

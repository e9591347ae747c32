#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;

// Tipo e chave PIX da conta que recebe; chave em branco quer dizer "sem PIX".
class CampoPix : public QWidget
{
    Q_OBJECT
public:
    explicit CampoPix(QWidget *parent = nullptr);

    // Código sem correspondência escolhe CPF; a chave entra como veio.
    void definir(const QString &codigoTipo, const QString &chave);
    QString chave() const;
    // Código do tipo escolhido, ou vazio enquanto a chave está em branco.
    QString tipo() const;
    // Sem chave é válido (normalizada fica vazia); senão a forma canônica ou a mensagem do erro.
    bool validar(QString *normalizada, QString *erro) const;

    QComboBox *seletorDeTipo() const { return m_tipo; }
    QLineEdit *campoChave() const { return m_chave; }

Q_SIGNALS:
    void mudou();

private:
    QComboBox *m_tipo;
    QLineEdit *m_chave;
};

#pragma once

#include "comum/avisos/TesteAviso.h"

#include <QDialog>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

// "Teste dos avisos": a prévia (pedida ao servidor 500 ms depois da última edição, sem enviar) e o envio de
// teste de verdade, para o celular ou o e-mail dados.
class TesteAvisoDialog : public QDialog
{
    Q_OBJECT
public:
    TesteAvisoDialog(const TesteAviso::Produto &produto, const QString &celular, const QString &email,
                     QWidget *parent = nullptr);
    ~TesteAvisoDialog() override;

private:
    void canalOuTipoAlterado();
    void agendarPrevia();
    void atualizarPrevia();
    void enviar();
    QString canalAtual() const;
    QString tipoAtual() const;
    void mostrarCampo(QWidget *campo, bool visivel);
    QStringList camposDoTipo() const;
    bool montarCorpo(QString *caminho, QJsonObject *corpo, QString *erro) const;
    QString textoDaPrevia(const QJsonObject &resposta, const QJsonObject &corpo) const;
    // O texto do produto para um pedido que falhou
    QString textoDoErro(int status, const QJsonObject &resposta, const QString &erroRede) const;
    QStringList avisosDaResposta(const QJsonObject &resposta) const;

    TesteAviso::Produto m_produto;
    QFormLayout *m_form = nullptr;
    QComboBox *m_canal = nullptr;
    QComboBox *m_tipo = nullptr;
    QMap<QString, QWidget *> m_widgetsDosCampos;
    QLineEdit *m_celular = nullptr;
    QLineEdit *m_email = nullptr;
    QGroupBox *m_grupoPrevia = nullptr;
    QPlainTextEdit *m_previa = nullptr;
    QPlainTextEdit *m_resultado = nullptr;
    QPushButton *m_enviar = nullptr;
    QTimer *m_timer = nullptr;
    int m_numeroDaPrevia = 0; // o número do último pedido de prévia
    bool m_previaOk = false;  // a última prévia respondeu bem
    bool m_enviando = false;  // um envio de teste espera a resposta
};

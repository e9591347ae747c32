#pragma once

#include <QGroupBox>
#include <QMap>
#include <QString>

class QCheckBox;
class QLabel;
class QSpinBox;

// "Avisos aos inquilinos e condôminos" na página "Cobrança e avisos" das Configurações: liga e desliga os
// avisos, os dias do lembrete e da cobrança e a validade do PIX, com a linha da situação e os botões das
// janelas dos avisos. Grava com o "Salvar" da ficha (valores/gravar).
class AvisosConfigBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit AvisosConfigBox(QWidget *parent = nullptr);

    void setTravado(bool travado);
    void atualizar();
    void atualizarSituacao();
    // "#avisos_ativo", "#avisos_lembrete", "#avisos_cobranca", "#pix_validade"
    QMap<QString, QString> valores() const;
    // Grava pelas operações dos modelos (dentro da transação de quem chama); falso com o texto em *erro
    bool gravar(const QMap<QString, QString> &valores, QString *erro = nullptr);

    void verPendentes();
    void verHistorico();
    void enviarTeste();

signals:
    void mudou();

private:
    void ligarDesligar(bool ligado);
    void sufixosDosDias();

    QCheckBox *m_ativo = nullptr;
    QSpinBox *m_lembrete = nullptr;
    QSpinBox *m_cobranca = nullptr;
    QSpinBox *m_pix = nullptr;
    QLabel *m_situacao = nullptr;
};

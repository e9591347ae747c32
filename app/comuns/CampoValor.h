#pragma once

#include <QLineEdit>

// Campo de dinheiro: só dígitos, os dois últimos são os centavos; mostra "R$ 1.234,56".
// Guarda centavos inteiros; um campo novo ou apagado vale 0 (R$ 0,00). O cursor mora no fim do texto.
// O valor colado entra inteiro ou, além de R$ 999.999.999,99, não entra (com um aviso); nunca cortado.
class CampoValor : public QLineEdit
{
    Q_OBJECT
public:
    explicit CampoValor(QWidget *parent = nullptr);

    // Negativo ou NaN vira 0; o resto vai ao centavo mais próximo. Avisa só se mudou.
    void definirValor(double reais);
    double valor() const;
    qint64 centavos() const { return m_centavos; }
    // Mostra sem avisar ninguém.
    void definirCentavos(qint64 centavos);

Q_SIGNALS:
    void valueChanged(double valor);

private:
    void aoEditarValor();

    qint64 m_centavos = 0;
};

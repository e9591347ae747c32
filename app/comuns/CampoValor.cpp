#include "comuns/CampoValor.h"

#include "comuns/Dinheiro.h"

#include <QLocale>

#include <cmath>

CampoValor::CampoValor(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMinimumWidth(130);
    setMaximumWidth(180);
    definirValor(0.0);
    connect(this, &QLineEdit::textEdited, this, &CampoValor::aoEditarValor);
    // O dígito entra pela direita, como os centavos: o cursor fica no fim, cliquem ou usem as setas onde
    // for (no meio, o 4 de 45000 ficaria antes do "R$" e o campo leria R$ 400.050,00). Uma seleção vale
    // (selecionar tudo e digitar troca o valor)
    connect(this, &QLineEdit::cursorPositionChanged, this, [this]() {
        if (!hasSelectedText() && cursorPosition() != text().size())
            setCursorPosition(text().size());
    });
}

void CampoValor::definirValor(double reais)
{
    const qint64 novos = std::isnan(reais) || reais <= 0 ? 0 : Dinheiro::centavos(reais);
    const qint64 antes = m_centavos;
    definirCentavos(novos);
    if (novos != antes)
        Q_EMIT valueChanged(static_cast<double>(m_centavos) / 100.0);
}

double CampoValor::valor() const { return static_cast<double>(m_centavos) / 100.0; }

void CampoValor::definirCentavos(qint64 centavos)
{
    m_centavos = centavos;
    const bool antes = blockSignals(true);
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QString texto = QStringLiteral("R$ ") + br.toString(static_cast<double>(centavos) / 100.0, 'f', 2);
    setText(texto);
    setCursorPosition(texto.size());
    blockSignals(antes);
}

void CampoValor::aoEditarValor()
{
    // Só os dígitos contam (também os de outras escritas); o prefixo e a pontuação caem.
    qint64 lido = 0;
    int quantos = 0;
    for (const QChar c : text()) {
        if (!c.isDigit())
            continue;
        if (quantos == 11)
            break;
        lido = lido * 10 + c.digitValue();
        ++quantos;
    }
    definirCentavos(lido);
    Q_EMIT valueChanged(static_cast<double>(m_centavos) / 100.0);
}

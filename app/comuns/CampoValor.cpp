#include "comuns/CampoValor.h"

#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"

#include "comum/texto/NomeDoCampo.h"

#include <QLocale>

#include <algorithm>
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

namespace {

// O maior número de dígitos que se digita: R$ 999.999.999,99
constexpr int kMaxDigitos = 11;

QString textoDe(qint64 centavos)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("R$ ") + br.toString(static_cast<double>(centavos) / 100.0, 'f', 2);
}

// Quantos caracteres a edição pôs no lugar do que havia: 1 ao digitar, o tamanho do texto ao colar
qsizetype inseridos(const QString &antes, const QString &depois)
{
    qsizetype comeco = 0;
    const qsizetype menor = std::min(antes.size(), depois.size());
    while (comeco < menor && antes.at(comeco) == depois.at(comeco))
        ++comeco;
    qsizetype fim = 0;
    while (fim < menor - comeco && antes.at(antes.size() - 1 - fim) == depois.at(depois.size() - 1 - fim))
        ++fim;
    return depois.size() - comeco - fim;
}

} // namespace

void CampoValor::definirCentavos(qint64 centavos)
{
    m_centavos = centavos;
    const bool antes = blockSignals(true);
    const QString texto = textoDe(centavos);
    setText(texto);
    setCursorPosition(texto.size());
    blockSignals(antes);
}

void CampoValor::aoEditarValor()
{
    // Só os dígitos contam (também os de outras escritas); o prefixo e a pontuação caem, e os zeros à
    // esquerda também: o "0,00" de um campo novo, com o valor colado depois dele, não ocupa o lugar dos
    // dígitos do valor
    QString digitos;
    for (const QChar c : text())
        if (c.isDigit() && (!digitos.isEmpty() || c.digitValue() != 0))
            digitos += QChar(u'0' + c.digitValue());
    if (digitos.size() > kMaxDigitos) {
        // O dígito digitado além do último não cabe e se perde; um valor colado entra inteiro ou não entra,
        // nunca cortado em outro valor
        if (inseridos(textoDe(m_centavos), text()) > 1) {
            definirCentavos(m_centavos);
            const QString nome = OndrelTexto::nomeDoCampo(this);
            const QString frase = QStringLiteral("o valor colado passa de %1, o maior que este campo aceita, e não entrou. "
                                                 "O campo continua com %2.")
                                      .arg(textoDe(Q_INT64_C(99999999999)), textoDe(m_centavos));
            Q_EMIT valueChanged(static_cast<double>(m_centavos) / 100.0);
            TextoPuro::avisar(window(), QStringLiteral("Valor"),
                              nome.isEmpty() ? frase.at(0).toUpper() + frase.mid(1) : nome + QStringLiteral(": ") + frase);
            return;
        }
        digitos.truncate(kMaxDigitos);
    }
    definirCentavos(digitos.toLongLong());
    Q_EMIT valueChanged(static_cast<double>(m_centavos) / 100.0);
}

/*
 * Turns what a person types into the two forms the request uses: a money text into whole centavos,
 * and a phone into bare digits or "+" and digits.
 */
#include "comum/avisos/TesteAviso.h"

#include <QRegularExpression>

namespace TesteAviso {

bool valorParaCentavos(const QString &texto, qint64 *centavos)
{
    QString t = texto.trimmed();
    t.remove(QStringLiteral("R$"));
    t = t.trimmed();
    // Todo ponto é o separador de milhar: "12.50" são 1250 reais
    t.remove(QLatin1Char('.'));
    // At most nine digits before the comma keep reais * 100 far inside qint64. An empty text and
    // "1500,555" do not match.
    static const QRegularExpression padrao(QStringLiteral("^(\\d{1,9})(,(\\d{1,2}))?\\z"));
    const QRegularExpressionMatch m = padrao.match(t);
    if (!m.hasMatch())
        return false;
    // One decimal digit means tens of centavos: "12,3" gives "30", so 12 * 100 + 30 = 1230.
    QString fracao = m.captured(3);
    if (fracao.size() == 1)
        fracao += QLatin1Char('0');
    const qint64 reais = m.captured(1).toLongLong();
    const qint64 resto = fracao.isEmpty() ? 0 : fracao.toLongLong();
    if (centavos)
        *centavos = reais * 100 + resto;
    return true;
}

QString numeroWhatsApp(const QString &texto)
{
    QString digitos;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    if (texto.trimmed().startsWith(QLatin1Char('+'))) {
        if (digitos.size() >= 8 && digitos.size() <= 15)
            return QLatin1Char('+') + digitos;
        return QString();
    }
    // Com DDD e sem o país: é do Brasil
    if (digitos.size() == 10 || digitos.size() == 11)
        digitos.prepend(QStringLiteral("55"));
    if (digitos.size() >= 10 && digitos.size() <= 15)
        return digitos;
    return QString();
}

} // namespace TesteAviso

#include "avisos/Avisos.h"

namespace Avisos {

// Ponto de extensão: os avisos chegam com o subsistema de avisos. Nenhuma passada começa.
void rodar(std::function<void(int, int)> aoTerminar, bool)
{
    if (aoTerminar)
        aoTerminar(0, 0);
}

QString numeroWhatsApp(const QString &celular)
{
    QString digitos;
    for (const QChar c : celular)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    if (celular.trimmed().startsWith(QLatin1Char('+'))) {
        if (digitos.startsWith(QLatin1String("55")) && (digitos.size() == 12 || digitos.size() == 13))
            return digitos;
        if (digitos.size() >= 8 && digitos.size() <= 15)
            return QLatin1Char('+') + digitos;
        return QString();
    }
    if (digitos.size() < 10)
        return QString();
    if (digitos.size() <= 11)
        return QStringLiteral("55") + digitos;
    return digitos;
}

} // namespace Avisos

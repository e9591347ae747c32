/*
 * Gives a status code its reason phrase and turns a route pattern into an anchored regular
 * expression. The captures come out in the order in which the names were appended to the caller's
 * list, so the two can be paired by index.
 */
#include "HttpDeTeste.h"

namespace HttpDeTeste {

QByteArray textoDoStatus(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QRegularExpression compilar(const QString &padrao, QStringList *nomes)
{
    static const QRegularExpression marca(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString re = QStringLiteral("^");
    qsizetype pos = 0;
    auto it = marca.globalMatch(padrao);
    while (it.hasNext()) {
        const auto m = it.next();
        // Text between markers is escaped, so a dot in the pattern matches only a dot.
        re += QRegularExpression::escape(padrao.mid(pos, m.capturedStart() - pos));
        re += QStringLiteral("([^/]+)");
        nomes->append(m.captured(1));
        pos = m.capturedEnd();
    }
    QString resto = padrao.mid(pos);
    // The asterisk is cut off before the escaping; otherwise it would be matched as a literal
    // character.
    const bool curinga = resto.endsWith(QLatin1Char('*'));
    if (curinga)
        resto.chop(1);
    re += QRegularExpression::escape(resto);
    if (curinga)
        re += QStringLiteral(".*");
    re += QStringLiteral("$");
    return QRegularExpression(re);
}

} // namespace HttpDeTeste

/*
 * Reads JSON values strictly: whole numbers come out exact or not at all, with a Portuguese reason
 * when refused. inteiro does the central work; naoNegativo adds the sign check and texto uses it
 * to print numbers, while comoVeio describes the offending value inside the messages.
 */
#include "comum/json/OndrelJson.h"

#include <cmath>

namespace OndrelJson {

namespace {

// 2^63: o primeiro double que não cabe num qint64 (os dois limites são exatos em double)
constexpr double kLimite = 9223372036854775808.0;

// O sinal e os dígitos, nada mais: o QString::toLongLong para no primeiro NUL e leria "1\u0000…" como 1
bool soDigitos(const QString &t)
{
    const qsizetype inicio = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
    // Refuses empty text and a lone sign. The loop accepts just ASCII 0 to 9, so digits of other
    // scripts fail as well.
    if (t.size() <= inicio)
        return false;
    for (qsizetype i = inicio; i < t.size(); ++i)
        if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

void dizer(QString *motivo, const QString &texto)
{
    if (motivo)
        *motivo = texto;
}

} // namespace

QString texto(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        if (const auto n = inteiro(v))
            return QString::number(*n);
        // 17 significant digits are enough to read back the same double, at the price of 0.1
        // appearing as 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    }
    return QString();
}

QString soTexto(const QJsonValue &v)
{
    const QString t = v.isString() ? v.toString() : QString();
    // The result is never a null QString, whatever the value; a number or an absent field gives an
    // empty one.
    return t.isNull() ? QStringLiteral("") : t;
}

QString comoVeio(const QJsonValue &v)
{
    if (v.isString()) {
        // Um NUL ou outro caractere de controle no meio da mensagem cortaria ou bagunçaria o texto
        QString t = v.toString().left(40);
        for (QChar &c : t)
            if (c.category() == QChar::Other_Control)
                c = QChar::ReplacementCharacter;
        return QLatin1Char('"') + t + QLatin1Char('"');
    }
    if (v.isDouble()) {
        const qint64 n = v.toInteger(0);
        // toInteger returns the default 0 when the value is not a whole qint64, so 0 is believed
        // only if the double is 0 too: 1.5 goes on to the line below.
        if (n != 0 || v.toDouble() == 0)
            return QString::number(n);
        return QString::number(v.toDouble(), 'g', 17);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull())
        return QStringLiteral("null");
    if (v.isArray())
        return QStringLiteral("uma lista");
    if (v.isObject())
        return QStringLiteral("um objeto");
    return QStringLiteral("nada");
}

std::optional<qint64> inteiro(const QJsonValue &v, Texto texto, QString *motivo)
{
    if (v.isDouble()) {
        // Um inteiro que o leitor guardou como inteiro vem exato (até 2^63 - 1), sem passar por double
        const qint64 exato = v.toInteger(0);
        const double d = v.toDouble();
        if (exato != 0 || d == 0)
            return exato;
        if (!std::isfinite(d) || std::floor(d) != d) {
            dizer(motivo, QStringLiteral("%1 não é um número inteiro").arg(comoVeio(v)));
            return std::nullopt;
        }
        // The range is lopsided: -2^63 fits, 2^63 does not. 9223372036854775808 is therefore
        // refused, and converting it below would be undefined behaviour.
        if (d < -kLimite || d >= kLimite) {
            dizer(motivo, QStringLiteral("%1 não cabe num número de 64 bits").arg(comoVeio(v)));
            return std::nullopt;
        }
        return qint64(d);
    }
    if (v.isString() && texto == Texto::Aceita) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        // " 42 " gives 42, while "1e3" is refused even though the JSON number 1e3 is accepted as
        // 1000. Digits beyond 64 bits pass soDigitos but leave ok false.
        const qint64 n = soDigitos(t) ? t.toLongLong(&ok, 10) : 0;
        if (ok)
            return n;
        dizer(motivo, QStringLiteral("%1 não é um número inteiro de 64 bits").arg(comoVeio(v)));
        return std::nullopt;
    }
    // An absent field and an explicit null get the same answer.
    if (v.isUndefined() || v.isNull()) {
        dizer(motivo, QStringLiteral("falta o número"));
        return std::nullopt;
    }
    // Booleans, lists and objects end here, as does a string when the caller does not accept text.
    dizer(motivo, QStringLiteral("%1 não é um número").arg(comoVeio(v)));
    return std::nullopt;
}

std::optional<qint64> naoNegativo(const QJsonValue &v, Texto texto, QString *motivo)
{
    const std::optional<qint64> n = inteiro(v, texto, motivo);
    // When inteiro already refused, n is empty and its reason stays in place. Zero passes; -5 is
    // refused with "-5 é negativo".
    if (n && *n < 0) {
        dizer(motivo, QStringLiteral("%1 é negativo").arg(comoVeio(v)));
        return std::nullopt;
    }
    return n;
}

} // namespace OndrelJson

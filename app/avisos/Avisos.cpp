#include "avisos/Avisos.h"

// Provisório: a regra, a passada e o registro chegam com os avisos. Nenhuma passada começa.
namespace Avisos {

namespace {
std::function<QDateTime()> &relogio()
{
    static std::function<QDateTime()> r;
    return r;
}
} // namespace

Config config() { return {}; }
bool salvarConfig(const Config &, QString *) { return true; }
QList<Item> pendentes(const QDate &) { return {}; }
QString impedimento(bool) { return QStringLiteral("Os avisos ainda não estão disponíveis."); }

void definirRelogio(std::function<QDateTime()> r) { relogio() = std::move(r); }
QDateTime agora() { return relogio() ? relogio()() : QDateTime::currentDateTime(); }

void rodar(AoTerminar aoTerminar, bool)
{
    if (aoTerminar)
        aoTerminar(0, 0);
}

void enviar(const QList<Item> &, AoTerminar aoTerminar)
{
    if (aoTerminar)
        aoTerminar(0, 0);
}

bool rodando() { return false; }
QString mensagemDeErro(int status, const QJsonObject &, const QString &) { return QStringLiteral("O servidor recusou (código %1).").arg(status); }
QList<Registro> historico(int) { return {}; }
QList<Problema> problemas(int) { return {}; }
bool avisoParaMandarDeNovo(const Registro &, Item *, QString *motivo)
{
    if (motivo)
        *motivo = QStringLiteral("Esta linha não tem a cobrança de origem.");
    return false;
}
QList<Falhado> falhadosParaMandar(const QList<Item> &, int) { return {}; }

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

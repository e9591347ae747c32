#include "comum/pix/OndrelPix.h"

#include "comum/digitos/OndrelDigitos.h"

#include <QRegularExpression>

namespace OndrelPix {

namespace {

using OndrelDigitos::cnpjConfere;
using OndrelDigitos::cpfConfere;

using OndrelDigitos::soDigitos;

void falhar(QString *erro, const QString &motivo)
{
    if (erro)
        *erro = motivo;
}

} // namespace

QString nomeDoTipo(TipoChave tipo)
{
    switch (tipo) {
    case Cpf: return QStringLiteral("CPF");
    case Cnpj: return QStringLiteral("CNPJ");
    case Celular: return QStringLiteral("Celular");
    case Email: return QStringLiteral("E-mail");
    case Aleatoria: return QStringLiteral("Chave aleatória");
    }
    return QString();
}

QString codigoDoTipo(TipoChave tipo)
{
    switch (tipo) {
    case Cpf: return QStringLiteral("cpf");
    case Cnpj: return QStringLiteral("cnpj");
    case Celular: return QStringLiteral("celular");
    case Email: return QStringLiteral("email");
    case Aleatoria: return QStringLiteral("aleatoria");
    }
    return QStringLiteral("cpf");
}

TipoChave tipoDoCodigo(const QString &codigo)
{
    for (TipoChave t : {Cnpj, Celular, Email, Aleatoria}) {
        if (codigo == codigoDoTipo(t))
            return t;
    }
    return Cpf;
}

QString normalizarChave(TipoChave tipo, const QString &chave, QString *erro)
{
    const QString texto = chave.trimmed();
    switch (tipo) {
    case Cpf: {
        const QString d = soDigitos(texto);
        if (cpfConfere(d))
            return d;
        falhar(erro, QStringLiteral("CPF inválido. Confira os 11 números."));
        return QString();
    }
    case Cnpj: {
        static const QRegularExpression foraDoCnpj(QStringLiteral("[^0-9A-Z]"));
        QString c = texto.toUpper();
        c.remove(foraDoCnpj);
        if (cnpjConfere(c))
            return c;
        falhar(erro, QStringLiteral("CNPJ inválido. Confira os 14 caracteres."));
        return QString();
    }
    case Celular: {
        QString d = soDigitos(texto);
        if (d.size() == 13 && d.startsWith(QLatin1String("55")))
            d = d.mid(2);
        if (d.size() == 11 && d.at(2) == QLatin1Char('9'))
            return QStringLiteral("+55") + d;
        falhar(erro, QStringLiteral("Celular inválido. Use DDD + número com o 9 (ex.: (49) 99999-0000)."));
        return QString();
    }
    case Email: {
        static const QRegularExpression padrao(
            QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
        const QString e = texto.toLower();
        if (e.isEmpty())
            return QString();
        if (e.size() <= 77 && padrao.match(e).hasMatch())
            return e;
        falhar(erro, QStringLiteral("E-mail inválido."));
        return QString();
    }
    case Aleatoria: {
        static const QRegularExpression padrao(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        const QString a = texto.toLower();
        if (padrao.match(a).hasMatch())
            return a;
        falhar(erro, QStringLiteral("Chave aleatória inválida. Ela tem 36 caracteres, no formato "
                                    "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (copie do app do banco)."));
        return QString();
    }
    }
    falhar(erro, QStringLiteral("Tipo de chave desconhecido."));
    return QString();
}

} // namespace OndrelPix

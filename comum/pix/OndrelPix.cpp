#include "pix/OndrelPix.h"

#include <QRegularExpression>

namespace OndrelPix {

namespace {

// Os dígitos verificadores ficam aqui mesmo: os módulos comuns não enxergam o produto.
bool cpfConfere(const QString &d)
{
    if (d.size() != 11)
        return false;
    bool iguais = true;
    for (int i = 1; i < 11; ++i)
        iguais = iguais && d.at(i) == d.at(0);
    if (iguais)
        return false;
    auto verificador = [&d](int n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += (d.at(i).unicode() - '0') * (n + 1 - i);
        const int r = (soma * 10) % 11;
        return r == 10 ? 0 : r;
    };
    return verificador(9) == d.at(9).unicode() - '0' && verificador(10) == d.at(10).unicode() - '0';
}

bool cnpjConfere(const QString &c)
{
    static const QRegularExpression formato(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
    if (!formato.match(c).hasMatch())
        return false;
    bool iguais = true;
    for (int i = 1; i < 14; ++i)
        iguais = iguais && c.at(i) == c.at(0);
    if (iguais)
        return false;
    static const int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    auto verificador = [&c](const int *pesos, int n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += (c.at(i).unicode() - 48) * pesos[i];
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return verificador(pesos1, 12) == c.at(12).unicode() - '0'
           && verificador(pesos2, 13) == c.at(13).unicode() - '0';
}

QString soDigitos(const QString &texto)
{
    static const QRegularExpression naoDigito(QStringLiteral("[^0-9]"));
    QString r = texto;
    r.remove(naoDigito);
    return r;
}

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

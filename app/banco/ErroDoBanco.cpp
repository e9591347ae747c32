#include "banco/ErroDoBanco.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <sqlite3.h>

namespace {

struct Codigo
{
    int codigo;
    ErroDoBanco::Tipo tipo;
};

const Codigo kCodigos[] = {
    {SQLITE_FULL, ErroDoBanco::Tipo::DiscoCheio},   {SQLITE_BUSY, ErroDoBanco::Tipo::Ocupado},
    {SQLITE_LOCKED, ErroDoBanco::Tipo::Ocupado},    {SQLITE_READONLY, ErroDoBanco::Tipo::SoLeitura},
    {SQLITE_IOERR, ErroDoBanco::Tipo::ErroDoDisco}, {SQLITE_CANTOPEN, ErroDoBanco::Tipo::NaoAbre},
};

ErroDoBanco::Tipo doCodigo(int codigo)
{
    // Os códigos estendidos (SQLITE_IOERR_WRITE, SQLITE_BUSY_SNAPSHOT...) guardam o principal no byte de baixo
    const int principal = codigo & 0xff;
    for (const Codigo &c : kCodigos)
        if (c.codigo == principal)
            return c.tipo;
    return ErroDoBanco::Tipo::Outro;
}

} // namespace

namespace ErroDoBanco {

Tipo tipoDoTexto(const QString &texto)
{
    // Um texto que já passou por aqui (a mensagem de um passo que chamou outro)
    for (const Codigo &c : kCodigos)
        if (texto.contains(frase(c.tipo)))
            return c.tipo;
    // O texto padrão de cada código (o SQLite o usa quando não tem um próprio); "database table is locked"
    // e "database schema is locked" vêm com o nome da tabela depois
    for (const Codigo &c : kCodigos) {
        const QString padrao = QString::fromUtf8(sqlite3_errstr(c.codigo));
        if (texto.contains(padrao, Qt::CaseInsensitive))
            return c.tipo;
    }
    if (texto.contains(QLatin1String("database schema is locked"), Qt::CaseInsensitive))
        return Tipo::Ocupado;
    return Tipo::Outro;
}

Tipo tipo(const QSqlError &erro)
{
    if (!erro.isValid())
        return Tipo::Outro;
    bool numero = false;
    const int codigo = erro.nativeErrorCode().toInt(&numero);
    if (numero && codigo != 0 && codigo != -1)
        return doCodigo(codigo);
    return tipoDoTexto(erro.databaseText());
}

QString frase(Tipo tipo)
{
    switch (tipo) {
    case Tipo::DiscoCheio:
        return QStringLiteral("O disco está cheio e o banco de dados não conseguiu gravar; libere espaço no disco e "
                              "tente de novo.");
    case Tipo::Ocupado:
        return QStringLiteral("O banco de dados está ocupado por outro programa e não pôde ser usado agora; espere um "
                              "pouco e tente de novo.");
    case Tipo::SoLeitura:
        return QStringLiteral("O banco de dados está só para leitura (o arquivo ou a pasta dele não deixam gravar) e "
                              "nada pôde ser gravado.");
    case Tipo::ErroDoDisco:
        return QStringLiteral("O disco não deixou ler ou gravar o banco de dados (erro de disco); confira o disco e "
                              "tente de novo.");
    case Tipo::NaoAbre:
        return QStringLiteral("O arquivo do banco de dados não pôde ser aberto (a pasta dele pode não deixar gravar).");
    case Tipo::Outro:
        break;
    }
    return QString();
}

QString texto(const QSqlError &erro)
{
    const QString f = frase(tipo(erro));
    return f.isEmpty() ? erro.text() : f;
}

QString texto(const QSqlDatabase &db) { return texto(db.lastError()); }

QString motivo(const QSqlError &erro)
{
    const QString f = frase(tipo(erro));
    if (!f.isEmpty())
        return f;
    return erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
}

} // namespace ErroDoBanco

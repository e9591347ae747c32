#include "banco/ConexaoPropria.h"

#include "banco/ErroDoBanco.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

ConexaoPropria::ConexaoPropria(const QString &arquivo)
{
    static std::atomic<int> contador{0};
    m_nome = QStringLiteral("conexao_propria_%1").arg(++contador);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
    // Só o banco que já existe: uma conexão própria nunca cria um arquivo vazio no lugar do que sumiu
    db.setDatabaseName(QUrl::fromLocalFile(arquivo).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (arquivo.isEmpty() || !db.open()) {
        m_erro = arquivo.isEmpty() ? QStringLiteral("o banco não está aberto") : ErroDoBanco::texto(db.lastError());
        return;
    }
    ajustar(db);
    m_ok = true;
}

ConexaoPropria::~ConexaoPropria()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_nome, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_nome);
}

QSqlDatabase ConexaoPropria::db() const { return QSqlDatabase::database(m_nome, false); }

void ConexaoPropria::ajustar(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    for (const char *pragma : {"PRAGMA cache_size = -20000", "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = OFF",
                               "PRAGMA busy_timeout = 5000", "PRAGMA temp_store = MEMORY", "PRAGMA secure_delete = ON"})
        // Ajustes de desempenho e de espera: sem um deles a conexão segue valendo, mas fica dito no registro
        if (!q.exec(QLatin1String(pragma)))
            qWarning().noquote() << "[Banco]" << pragma << "não valeu:" << ErroDoBanco::texto(q.lastError());
}

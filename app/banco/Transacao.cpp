#include "banco/Transacao.h"

#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<int> g_pontos{0};

bool executar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

} // namespace

bool Transacao::emAndamento(const QSqlDatabase &db)
{
    sqlite3 *c = LeituraDireta::conexao(db);
    return c && sqlite3_get_autocommit(c) == 0;
}

Transacao::Transacao(QSqlDatabase db)
    : m_db(db)
{
    if (emAndamento(m_db)) {
        m_ponto = QStringLiteral("transacao_%1").arg(++g_pontos);
        m_ativa = executar(m_db, QStringLiteral("SAVEPOINT ") + m_ponto);
    } else {
        m_ativa = m_db.transaction();
    }
}

Transacao::~Transacao()
{
    if (m_ativa)
        desfazer();
}

bool Transacao::confirmar()
{
    if (!m_ativa)
        return false;
    if (m_ponto.isEmpty() ? !m_db.commit() : !executar(m_db, QStringLiteral("RELEASE ") + m_ponto))
        return false;
    m_ativa = false;
    return true;
}

void Transacao::desfazer()
{
    if (!m_ativa)
        return;
    if (m_ponto.isEmpty()) {
        m_db.rollback();
    } else {
        executar(m_db, QStringLiteral("ROLLBACK TO ") + m_ponto);
        executar(m_db, QStringLiteral("RELEASE ") + m_ponto);
    }
    m_ativa = false;
}

QString Transacao::erro() const { return m_db.lastError().text(); }

#include "banco/Transacao.h"

#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<int> g_pontos{0};

bool executar(const QSqlDatabase &db, const QString &sql, QSqlError *erro = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (erro)
        *erro = q.lastError();
    return false;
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
        m_ativa = executar(m_db, QStringLiteral("SAVEPOINT ") + m_ponto, &m_erro);
    } else {
        // Com a trava de gravação desde o começo: o que a transação lê é o que ela grava por cima, e outro
        // processo no mesmo banco espera (busy_timeout) em vez de fazer esta falhar no meio
        m_ativa = executar(m_db, QStringLiteral("BEGIN IMMEDIATE"), &m_erro);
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
    if (m_ponto.isEmpty() ? !m_db.commit() : !executar(m_db, QStringLiteral("RELEASE ") + m_ponto, &m_erro)) {
        if (m_ponto.isEmpty())
            m_erro = m_db.lastError();
        return false;
    }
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

QString Transacao::erro() const
{
    // O erro do passo da guarda que falhou; sem ele, o último da conexão (um comando de quem usa a guarda)
    return ErroDoBanco::texto(m_erro.isValid() ? m_erro : m_db.lastError());
}

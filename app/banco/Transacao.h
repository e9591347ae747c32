#pragma once

#include <QSqlDatabase>

// Guarda de transação: começa no construtor e desfaz no destrutor, salvo confirmada.
class Transacao
{
public:
    explicit Transacao(QSqlDatabase db = QSqlDatabase::database())
        : m_db(db), m_ativa(m_db.transaction())
    {
    }
    ~Transacao()
    {
        if (m_ativa)
            m_db.rollback();
    }
    Transacao(const Transacao &) = delete;
    Transacao &operator=(const Transacao &) = delete;

    bool ok() const { return m_ativa; }
    bool confirmar()
    {
        if (!m_ativa)
            return false;
        if (!m_db.commit())
            return false;
        m_ativa = false;
        return true;
    }
    void desfazer()
    {
        if (m_ativa)
            m_db.rollback();
        m_ativa = false;
    }
    QString erro() const;

private:
    QSqlDatabase m_db;
    bool m_ativa;
};

#include <QSqlError>
inline QString Transacao::erro() const { return m_db.lastError().text(); }

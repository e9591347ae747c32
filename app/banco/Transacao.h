#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// Guarda de transação: começa no construtor e desfaz no destrutor, salvo confirmada. Aberta quando a
// conexão já está dentro de uma transação (uma operação que chama outra que também grava), é um ponto de
// salvamento dela: confirmar só solta o ponto (quem abriu a de fora confirma tudo) e desfazer volta só o que
// foi feito desde ele.
class Transacao
{
public:
    explicit Transacao(QSqlDatabase db = QSqlDatabase::database());
    ~Transacao();
    Transacao(const Transacao &) = delete;
    Transacao &operator=(const Transacao &) = delete;

    bool ok() const { return m_ativa; }
    bool confirmar();
    void desfazer();
    QString erro() const;
    // Se a conexão está dentro de uma transação agora
    static bool emAndamento(const QSqlDatabase &db = QSqlDatabase::database());

private:
    QSqlDatabase m_db;
    QString m_ponto; // vazio: a transação de fora é esta
    bool m_ativa = false;
    QSqlError m_erro;
};

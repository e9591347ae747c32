#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Um lote como outro computador manda, montado à mão nos testes da aplicação
class LoteRecebido
{
public:
    explicit LoteRecebido(int computador = 2, const QString &nome = QString());

    // c: texto JSON do objeto de colunas; base < 0: mudança sem "b"
    LoteRecebido &inclusao(const QString &tabela, const QString &c, qint64 base = 0);
    LoteRecebido &alteracao(const QString &tabela, qint64 id, const QString &c, qint64 base = 0);
    LoteRecebido &exclusao(const QString &tabela, qint64 id, qint64 base = 0);
    LoteRecebido &mudanca(const QJsonObject &m);

    QByteArray json() const;

    // Tudo o que o banco da conexão padrão guarda (todas as tabelas, linha a linha, como texto):
    // dois retratos iguais dizem que nada mudou
    static QString retrato();
    // Marca uma mudança capturada aqui: lote '' (não empacotada), ou um lote com o seq dado (0: sem resposta)
    static void mudancaLocal(const QString &tabela, qint64 id, const QString &operacao, const QString &mudaram,
                             const QString &lote = QString(), qint64 seq = 0, qint64 base = 0,
                             const QString &criadaEm = QString());

private:
    QJsonObject m_lote;
    QJsonArray m_mudancas;
};

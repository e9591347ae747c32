/*
 * Seeds the rows that the notice screens read and controls the clock they use. The inserts go
 * through BancoTeste on the default connection, so a BancoTeste must have opened the database
 * first, and an SQL error marks the running test as failed. People come before entries and log
 * rows, since those take the id that pessoa returns.
 */
#include "AvisosTelas.h"

#include "BancoTeste.h"

#include "avisos/Avisos.h"

#include <QTableWidget>

namespace AvisosTelas {


void pararRelogio(const QDateTime &quando)
{
    // The lambda keeps its own copy of the moment, so each reading gives the same time however
    // long the test runs.
    Avisos::definirRelogio([quando]() { return quando; });
}

void relogioDoSistema() { Avisos::definirRelogio({}); }

int pessoa(const QString &nome, const QString &email, const QString &celular)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (nome, email, celular, avisar_email, avisar_whats) "
                                    "VALUES (?, ?, ?, 1, 1)"),
                     {nome, email, celular});
    // The highest id is taken as that of the row just inserted.
    return BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM pessoas")).toInt();
}

void lancamento(int idPessoa, int idContrato, const QString &competencia, const QDate &vencimento, double valor)
{
    // The due date is stored as ISO text, for example 2024-03-05, which sorts in date order.
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_contrato, valor, vencimento, "
                                    "situacao) VALUES (?, ?, ?, ?, ?, 'aberto')"),
                     {competencia, idPessoa, idContrato, valor, vencimento.toString(Qt::ISODate)});
}

int registro(int id, const QString &dataHora, const QString &tipo, const QString &canal, const QString &referencia,
             const QString &competencia, int idPessoa, const QString &destino, double valor, bool sucesso,
             const QString &detalhe, const QString &causa)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO avisos_log (id, data_hora, tipo, canal, referencia, competencia, "
                                    "id_pessoa, destino, valor, sucesso, detalhe) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, dataHora, tipo, canal, referencia, competencia, idPessoa, destino, valor, sucesso ? 1 : 0,
                      detalhe});
    // The test is isNull, not isEmpty: an empty but non-null cause still runs the UPDATE.
    if (!causa.isNull())
        BancoTeste::exec(QStringLiteral("UPDATE avisos_log SET causa = ? WHERE id = ?"), {causa, id});
    return id;
}

void computadorNaoResponsavel()
{
    // The upsert lets this run whether or not the key already exists.
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES ('computador', '3') "
                                    "ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor"));
    BancoTeste::exec(QStringLiteral("DELETE FROM sync_estado WHERE chave = 'responsavel'"));
}

QString celula(const QTableWidget *tabela, int linha, int coluna)
{
    // QTableWidget returns null for a cell that was never given an item.
    const QTableWidgetItem *item = tabela->item(linha, coluna);
    return item ? item->text() : QString();
}

} // namespace AvisosTelas

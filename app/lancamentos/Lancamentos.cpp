#include "lancamentos/Lancamentos.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

QString Lancamentos::competenciaBr(const QString &competencia)
{
    const QDate d = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("MM/yyyy")) : competencia;
}

QString Lancamentos::descreverParcelas(const Encargo &encargo)
{
    if (encargo.parcelas <= 0)
        return QStringLiteral("enquanto durar o contrato");
    QDate primeira;
    if (encargo.inicio.isEmpty()) {
        const QDate hoje = QDate::currentDate();
        primeira = QDate(hoje.year(), hoje.month(), 1);
    } else {
        primeira = QDate::fromString(encargo.inicio + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    }
    // Um mês inválido ainda diz quantas parcelas são, sem o último mês
    const QDate ultima = primeira.isValid() ? primeira.addMonths(encargo.parcelas - 1) : QDate();
    return QStringLiteral("%1 %2, até %3")
        .arg(encargo.parcelas)
        .arg(encargo.parcelas == 1 ? QStringLiteral("parcela") : QStringLiteral("parcelas"),
             ultima.isValid() ? ultima.toString(QStringLiteral("MM/yyyy")) : QString());
}

namespace {

bool lerEncargos(qint64 idContrato, QList<Lancamentos::Encargo> *encargos, QString *erro)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, tipo, descricao, valor, inicio, parcelas, repassar FROM contrato_encargos "
                             "WHERE id_contrato = ? ORDER BY id"));
    q.addBindValue(idContrato);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    while (q.next()) {
        Lancamentos::Encargo e;
        e.id = q.value(0).toLongLong();
        e.tipo = q.value(1).toString();
        e.descricao = q.value(2).toString();
        e.valor = q.value(3).toDouble();
        e.inicio = q.value(4).toString();
        e.parcelas = q.value(5).toInt();
        e.repassar = q.value(6).toLongLong() != 0;
        encargos->append(e);
    }
    return true;
}

bool falhou(const QSqlQuery &q, QString *erro)
{
    if (erro) {
        *erro = ErroDoBanco::texto(q.lastError());
        if (erro->trimmed().isEmpty())
            *erro = QStringLiteral("O banco não gravou a cobrança mensal.");
    }
    return false;
}

// Os valores gravados: descrição sem espaços nas pontas, dinheiro com dois decimais e ponto, parcelas >= 0
// (um texto nulo iria ao banco como NULL, e as colunas guardam '' para vazio)
void ligarCampos(QSqlQuery &q, const Lancamentos::Encargo &e)
{
    auto texto = [](const QString &t) { return t.isNull() ? QStringLiteral("") : t; };
    const double valor = std::isfinite(e.valor) ? e.valor : 0.0;
    q.addBindValue(texto(e.tipo));
    q.addBindValue(texto(e.descricao.trimmed()));
    q.addBindValue(QString::number(valor, 'f', 2));
    q.addBindValue(texto(e.inicio));
    q.addBindValue(qMax(0, e.parcelas));
    q.addBindValue(e.repassar ? 1 : 0);
}

bool inserirEncargo(qint64 idContrato, const Lancamentos::Encargo &e, QString *erro)
{
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("contrato_encargos"), &erroId);
    if (id <= 0) {
        if (erro)
            *erro = erroId.trimmed().isEmpty() ? QStringLiteral("Não foi possível reservar o número da cobrança mensal.")
                                               : erroId;
        return false;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO contrato_encargos (tipo, descricao, valor, inicio, parcelas, repassar, id, "
                             "id_contrato) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    ligarCampos(q, e);
    q.addBindValue(id);
    q.addBindValue(idContrato);
    if (!q.exec() || q.numRowsAffected() != 1)
        return falhou(q, erro);
    return true;
}

} // namespace

QList<Lancamentos::Encargo> Lancamentos::encargosDoContrato(qint64 idContrato)
{
    QList<Encargo> encargos;
    if (!lerEncargos(idContrato, &encargos, nullptr))
        return {};
    return encargos;
}

bool Lancamentos::salvarEncargos(qint64 idContrato, const QList<Encargo> &encargos, QString *erro)
{
    // As cobranças mensais são parte do contrato: quem grava é quem altera contratos
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    // Cobranças sem contrato ficariam soltas na tabela, sem ninguém para cobrar
    if (idContrato <= 0) {
        if (erro)
            *erro = QStringLiteral("O contrato ainda não foi gravado.");
        return false;
    }
    QSet<qint64> mantidas;
    for (const Encargo &e : encargos)
        if (e.id > 0)
            mantidas.insert(e.id);

    // Sem a lista gravada não se sabe o que apagar: a leitura que falha é uma falha da gravação
    QList<Encargo> gravadas;
    if (!lerEncargos(idContrato, &gravadas, erro))
        return false;
    QSqlQuery apagar;
    apagar.prepare(QStringLiteral("DELETE FROM contrato_encargos WHERE id = ?"));
    for (const Encargo &g : gravadas) {
        if (mantidas.contains(g.id))
            continue;
        apagar.addBindValue(g.id);
        if (!apagar.exec())
            return falhou(apagar, erro);
    }

    QSqlQuery mudar;
    mudar.prepare(QStringLiteral("UPDATE contrato_encargos SET tipo = ?, descricao = ?, valor = ?, inicio = ?, "
                                 "parcelas = ?, repassar = ? WHERE id = ? AND id_contrato = ?"));
    for (const Encargo &e : encargos) {
        if (e.id <= 0) {
            if (!inserirEncargo(idContrato, e, erro))
                return false;
            continue;
        }
        ligarCampos(mudar, e);
        mudar.addBindValue(e.id);
        mudar.addBindValue(idContrato);
        if (!mudar.exec())
            return falhou(mudar, erro);
        // Uma cobrança que não está mais neste contrato (apagada em outro computador) não se perde:
        // volta gravada com número novo, e a de outro contrato com o mesmo número não é tocada
        if (mudar.numRowsAffected() == 0 && !inserirEncargo(idContrato, e, erro))
            return false;
    }
    return true;
}

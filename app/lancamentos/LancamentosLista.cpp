// A lista do mês da tela de lançamentos e as mudanças de um lançamento avulso por vez.
#include "lancamentos/Lancamentos.h"
#include "comuns/Dinheiro.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

QString textoDoValor(double valor) { return QString::number(std::isfinite(valor) ? valor : 0.0, 'f', 2); }

bool falhou(QSqlQuery &q, QString *erro)
{
    if (erro) {
        const QString texto = ErroDoBanco::texto(q.lastError());
        *erro = texto.trimmed().isEmpty() ? QStringLiteral("o banco não gravou o lançamento") : texto;
    }
    return false;
}

} // namespace

QList<Lancamentos::LinhaDoMes> Lancamentos::lancamentosDoMes(const QString &competencia)
{
    QList<LinhaDoMes> linhas;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT l.id, COALESCE(p.nome, ''), l.id_imovel, l.tipo, l.descricao, l.vencimento, "
                             "l.valor, l.situacao, l.valor_pago FROM lancamentos l "
                             "LEFT JOIN pessoas p ON p.id = l.id_pessoa WHERE l.competencia = ? ORDER BY ")
              + DbLocal::ordemAlfabetica(QStringLiteral("COALESCE(p.nome, '')")) + QStringLiteral(", l.vencimento"));
    q.addBindValue(competencia);
    if (!q.exec())
        return linhas;
    while (q.next()) {
        LinhaDoMes l;
        l.id = q.value(0).toLongLong();
        l.nome = q.value(1).toString();
        l.id_imovel = q.value(2).toLongLong();
        l.tipo = q.value(3).toString();
        l.descricao = q.value(4).toString();
        l.vencimento = q.value(5).toString();
        l.valor = q.value(6).toDouble();
        l.situacao = q.value(7).toString();
        l.valor_pago = q.value(8).toDouble();
        linhas << l;
    }
    return linhas;
}

bool Lancamentos::emAtraso(const LinhaDoMes &linha, const QDate &hoje)
{
    if (linha.situacao == QLatin1String("pago") || linha.situacao == QLatin1String("cancelado"))
        return false;
    const QDate venc = QDate::fromString(linha.vencimento, QStringLiteral("yyyy-MM-dd"));
    return !venc.isValid() || venc < hoje;
}

Lancamentos::TotaisDoMes Lancamentos::totaisDoMes(const QList<LinhaDoMes> &linhas, const QDate &hoje)
{
    TotaisDoMes t;
    for (const LinhaDoMes &l : linhas) {
        const bool pago = l.situacao == QLatin1String("pago");
        const bool cancelado = l.situacao == QLatin1String("cancelado");
        if (pago)
            t.recebido += l.valor_pago;
        else if (!cancelado) {
            t.emAberto += l.valor;
            if (emAtraso(l, hoje))
                t.emAtraso += l.valor;
        }
        if (!cancelado) {
            ++t.quantos;
            t.total += l.valor;
        }
    }
    return t;
}

namespace {

// O lançamento que já não estava em aberto (pago, cancelado ou apagado, talvez em outro computador) não muda
bool mudouAlgum(const QSqlQuery &q, QString *erro)
{
    if (q.numRowsAffected() > 0)
        return true;
    if (erro)
        *erro = QStringLiteral("O lançamento não está mais em aberto (foi pago, cancelado ou apagado, talvez em outro "
                               "computador da rede).");
    return false;
}

} // namespace

bool Lancamentos::cancelarEmAberto(qint64 id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("lancamentos"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE lancamentos SET situacao = 'cancelado' WHERE id = ? AND situacao = 'aberto'"));
    q.addBindValue(id);
    if (!q.exec())
        return falhou(q, erro);
    return mudouAlgum(q, erro);
}

bool Lancamentos::excluirEmAberto(qint64 id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("lancamentos"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM lancamentos WHERE id = ? AND situacao = 'aberto'"));
    q.addBindValue(id);
    if (!q.exec())
        return falhou(q, erro);
    return mudouAlgum(q, erro);
}

bool Lancamentos::salvarAvulso(Lancamento &lancamento, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("lancamentos"), 2, erro))
        return false;
    const QString venc = lancamento.vencimento.isValid()
                             ? lancamento.vencimento.toString(QStringLiteral("yyyy-MM-dd"))
                             : QStringLiteral("");
    const QString descricao = lancamento.descricao.isNull() ? QStringLiteral("") : lancamento.descricao;
    QSqlQuery q;
    if (lancamento.id > 0) {
        // Pago, cancelado ou apagado enquanto o editor estava aberto (outro computador): nada muda, e não é
        // sucesso
        q.prepare(QStringLiteral("UPDATE lancamentos SET id_pessoa = ?, id_imovel = ?, tipo = ?, descricao = ?, valor = ?, "
                                 "vencimento = ? WHERE id = ? AND situacao = 'aberto'"));
        q.addBindValue(lancamento.id_pessoa);
        q.addBindValue(qMax<qint64>(0, lancamento.id_imovel));
        q.addBindValue(lancamento.tipo);
        q.addBindValue(descricao);
        q.addBindValue(textoDoValor(lancamento.valor));
        q.addBindValue(venc);
        q.addBindValue(lancamento.id);
        if (!q.exec())
            return falhou(q, erro);
        return mudouAlgum(q, erro);
    }
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("lancamentos"), &erroId);
    if (id <= 0) {
        if (erro)
            *erro = erroId.trimmed().isEmpty() ? QStringLiteral("não foi possível reservar o número do lançamento")
                                               : erroId;
        return false;
    }
    const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    q.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, tipo, descricao, valor, "
                             "vencimento, situacao, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'aberto', ?)"));
    q.addBindValue(id);
    q.addBindValue(lancamento.competencia);
    q.addBindValue(lancamento.id_pessoa);
    q.addBindValue(qMax<qint64>(0, lancamento.id_imovel));
    q.addBindValue(lancamento.tipo);
    q.addBindValue(descricao);
    q.addBindValue(textoDoValor(lancamento.valor));
    q.addBindValue(venc);
    q.addBindValue(agora);
    if (!q.exec())
        return falhou(q, erro);
    lancamento.id = id;
    lancamento.situacao = QStringLiteral("aberto");
    lancamento.criado_em = agora;
    return true;
}

QString Lancamentos::dinheiro(double valor)
{
    return Dinheiro::reais(valor);
}

#include "financeiro/ContasDosRepasses.h"

#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comuns/Dinheiro.h"
#include "lancamentos/Lancamentos.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace ContasDosRepasses {

bool partesDaChave(const QString &chave, QString *mes, int *idContrato, int *idPessoa)
{
    if (chave.isEmpty())
        return false;
    const QStringList partes = chave.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (partes.size() != 3)
        return false;
    *mes = partes.at(0);
    *idContrato = partes.at(1).toInt();
    *idPessoa = partes.at(2).toInt();
    return true;
}

QHash<QString, Repasses::Linha> porChave(const QString &competencia, const QList<Repasses::Linha> &linhas)
{
    QHash<QString, Repasses::Linha> porChave;
    for (const Repasses::Linha &l : linhas)
        if (l.id_pessoa > 0)
            porChave.insert(Repasses::chave(competencia, l.id_contrato, l.id_pessoa), l);
    return porChave;
}

bool ajustar(const QHash<QString, Gravada> &contas, const QHash<QString, Repasses::Linha> &linhas, int *removidas,
             QString *motivo, bool *aoTirar)
{
    if (removidas)
        *removidas = 0;
    if (aoTirar)
        *aoTirar = false;
    QStringList semValor;
    for (auto it = contas.cbegin(); it != contas.cend(); ++it) {
        if (it->paga)
            continue;
        const auto linha = linhas.constFind(it.key());
        if (linha != linhas.cend() && linha->id >= 1)
            continue; // o repasse feito pagou a conta ou a tirou; a que ficou é de quem a pôs
        if (linha == linhas.cend() || !(linha->valor > 0.004)) {
            semValor << QString::number(it->id);
            continue;
        }
        if (Dinheiro::centavos(linha->valor) == Dinheiro::centavos(it->valor))
            continue;
        QSqlQuery up;
        up.prepare(QStringLiteral("UPDATE contas_pagar SET valor = ? WHERE id = ? AND pago_em = ''"));
        up.addBindValue(QString::number(Dinheiro::arredondar(linha->valor), 'f', 2));
        up.addBindValue(it->id);
        if (!up.exec()) {
            if (motivo)
                *motivo = ErroDoBanco::texto(up.lastError());
            return false;
        }
    }
    // A que ficou sem o que pagar (um desconto, um recebimento desfeito, o dono que saiu do imóvel) não representa mais
    // nada: sai, para nenhuma lista mostrar dinheiro indo a quem não tem a receber. Todas numa ordem só
    if (semValor.isEmpty())
        return true;
    QSqlQuery del;
    del.prepare(QStringLiteral("DELETE FROM contas_pagar WHERE id IN (SELECT value FROM json_each(?)) AND pago_em = '' "
                               "AND chave_repasse <> ''"));
    del.addBindValue(QLatin1Char('[') + semValor.join(QLatin1Char(',')) + QLatin1Char(']'));
    if (!del.exec()) {
        if (motivo)
            *motivo = ErroDoBanco::texto(del.lastError());
        if (aoTirar)
            *aoTirar = true;
        return false;
    }
    if (removidas)
        *removidas = del.numRowsAffected();
    return true;
}

void valoresDeHoje(QList<ContasPagar::Conta> &contas)
{
    // Os contratos de cada mês com conta em aberto: uma conta de cada mês, só dos contratos que importam
    QHash<QString, QList<int>> contratosDoMes;
    for (const ContasPagar::Conta &c : std::as_const(contas)) {
        QString mes;
        int contrato = 0, pessoa = 0;
        if (!c.pago_em.isValid() && partesDaChave(c.chave_repasse, &mes, &contrato, &pessoa) && contrato > 0
            && !contratosDoMes.value(mes).contains(contrato))
            contratosDoMes[mes].append(contrato);
    }
    QHash<QString, Repasses::Linha> linhas;
    for (auto it = contratosDoMes.cbegin(); it != contratosDoMes.cend(); ++it)
        linhas.insert(porChave(it.key(), Repasses::doMesDosContratos(it.key(), it.value())));
    if (linhas.isEmpty())
        return;
    // O repasse que já não tem linha no mês (ou já foi feito) deixa a conta com o que ela tem
    for (ContasPagar::Conta &c : contas) {
        if (c.pago_em.isValid())
            continue;
        const auto linha = linhas.constFind(c.chave_repasse);
        if (linha == linhas.cend() || linha->id >= 1)
            continue;
        c.valor = linha->valor > 0.004 ? Dinheiro::arredondar(linha->valor) : 0.0;
        c.peloRepasse = true;
    }
}

} // namespace ContasDosRepasses

bool ContasPagar::acompanharRepasses(const QString &desde, int idContrato, QString *erro)
{
    if (idContrato <= 0)
        return true;
    const QString naoLeu = QStringLiteral("Não foi possível conferir as contas dos repasses do contrato.");
    // As contas do contrato, por mês, do mês dado em diante (as pagas também: a paga fica como está)
    QHash<QString, QHash<QString, ContasDosRepasses::Gravada>> porMes;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT chave_repasse, id, pago_em, valor FROM contas_pagar WHERE chave_repasse LIKE ?"));
        q.addBindValue(QStringLiteral("%|") + QString::number(idContrato) + QStringLiteral("|%"));
        if (!q.exec()) {
            if (erro)
                *erro = naoLeu + QLatin1Char('\n') + ErroDoBanco::texto(q.lastError());
            return false;
        }
        while (q.next()) {
            QString mes;
            int contrato = 0, pessoa = 0;
            const QString chave = q.value(0).toString();
            if (!ContasDosRepasses::partesDaChave(chave, &mes, &contrato, &pessoa) || contrato != idContrato || mes < desde)
                continue;
            porMes[mes].insert(chave, {q.value(1).toInt(), !q.value(2).toString().isEmpty(), q.value(3).toDouble()});
        }
    }
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = naoLeu + QLatin1Char('\n') + t.erro();
        return false;
    }
    for (auto it = porMes.cbegin(); it != porMes.cend(); ++it) {
        // Sem o mês inteiro lido, nada muda: uma conta sairia por um repasse que só não foi lido
        QString erroDoMes;
        const QList<Repasses::Linha> linhas = Repasses::doMesDosContratos(it.key(), {idContrato}, &erroDoMes);
        if (!erroDoMes.isEmpty()) {
            if (erro)
                *erro = naoLeu + QLatin1Char('\n') + erroDoMes;
            return false;
        }
        QString motivo;
        if (!ContasDosRepasses::ajustar(it.value(), ContasDosRepasses::porChave(it.key(), linhas), nullptr, &motivo, nullptr)) {
            if (erro)
                *erro = QStringLiteral("Não foi possível levar a conta do repasse de %1 ao líquido de hoje.\n")
                            .arg(Lancamentos::competenciaBr(it.key()))
                        + motivo;
            return false;
        }
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = naoLeu + QLatin1Char('\n') + t.erro();
        return false;
    }
    return true;
}

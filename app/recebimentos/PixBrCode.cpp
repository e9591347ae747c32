#include "recebimentos/PixBrCode.h"

#include "recebimentos/ContasRecebimento.h"

#include "comum/pix/OndrelPix.h"

#include <QSqlQuery>
#include <QVariant>

QString PixBrCode::copiaEColaDaCobranca(const QString &referencia, const QString &competencia, qint64 centavos)
{
    if (centavos <= 0)
        return QString();

    // O grupo que recebe, com o nome e a cidade que valem quando a conta não tem os seus
    int grupo = 0;
    QString nome;
    QString cidade;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (referencia.startsWith(QLatin1String("U-"))) {
        bool ok = false;
        int cota = referencia.mid(2).toInt(&ok, 10);
        if (!ok)
            cota = 0;
        q.prepare(QStringLiteral("SELECT g.id, g.nome, g.cidade FROM cotas c JOIN imoveis i ON i.id = c.id_imovel "
                                 "JOIN grupos g ON g.id = i.id_grupo WHERE c.id = ?"));
        q.addBindValue(cota);
        if (!q.exec() || !q.next())
            return QString();
        grupo = q.value(0).toInt();
        nome = q.value(1).toString();
        cidade = q.value(2).toString();
    } else {
        q.prepare(QStringLiteral("SELECT nome, cidade FROM meu_cadastro ORDER BY id LIMIT 1"));
        if (!q.exec() || !q.next())
            return QString();
        nome = q.value(0).toString();
        cidade = q.value(1).toString();
    }

    const ContasRecebimento::Conta conta = ContasRecebimento::padrao(grupo);
    if (conta.tipo == QLatin1String("caixa") || conta.pixChave.isEmpty())
        return QString();
    if (!conta.recebedor.isEmpty())
        nome = conta.recebedor;
    if (!conta.cidade.isEmpty())
        cidade = conta.cidade;
    return OndrelPix::montarCopiaECola(conta.pixChave, nome, cidade, centavos, OndrelPix::txid(referencia, competencia));
}

int PixBrCode::primeiraCotaComPix()
{
    // A mesma escolha de copiaEColaDaCobranca para cada "U-" + cota: o grupo da unidade existe e a conta
    // ativa dele que vale (a padrão, senão a de menor id) não é "caixa" e tem chave
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT c.id FROM cotas c JOIN imoveis i ON i.id = c.id_imovel "
                               "JOIN grupos g ON g.id = i.id_grupo "
                               "JOIN contas_recebimento r ON r.id = (SELECT r2.id FROM contas_recebimento r2 "
                               "WHERE r2.id_grupo = g.id AND r2.ativo = 1 ORDER BY r2.padrao DESC, r2.id LIMIT 1) "
                               "WHERE COALESCE(r.tipo, '') <> 'caixa' AND COALESCE(r.pix_chave, '') <> '' "
                               "ORDER BY c.id LIMIT 1"))
        || !q.next())
        return 0;
    return q.value(0).toInt();
}

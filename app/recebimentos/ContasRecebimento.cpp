#include "recebimentos/ContasRecebimento.h"

#include <QSqlQuery>
#include <QVariant>

// Ponto de extensão: o cadastro das contas chega com o recebimento de pagamentos; aqui só a leitura
// da conta padrão e a sua linha de descrição.
ContasRecebimento::Conta ContasRecebimento::padrao(int idGrupo)
{
    Conta c;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, id_grupo, nome, tipo, banco, pix_tipo, pix_chave, recebedor, cidade, conta_servidor, "
                             "padrao, ativo FROM contas_recebimento WHERE id_grupo = ? AND ativo = 1 "
                             "ORDER BY padrao DESC, id LIMIT 1"));
    q.addBindValue(idGrupo);
    if (!q.exec() || !q.next())
        return c;
    c.id = q.value(0).toInt();
    c.idGrupo = q.value(1).toInt();
    c.nome = q.value(2).toString();
    c.tipo = q.value(3).toString();
    c.banco = q.value(4).toString();
    c.pixTipo = q.value(5).toString();
    c.pixChave = q.value(6).toString();
    c.recebedor = q.value(7).toString();
    c.cidade = q.value(8).toString();
    c.contaServidor = q.value(9).toString();
    c.padrao = q.value(10).toInt() == 1;
    c.ativo = q.value(11).toInt() == 1;
    return c;
}

QString ContasRecebimento::descrever(const Conta &conta)
{
    if (conta.id < 1)
        return QStringLiteral("nenhuma conta: as cobranças vão sem PIX");
    QString tipo = QStringLiteral("PIX simples");
    if (conta.tipo == QLatin1String("caixa"))
        tipo = QStringLiteral("Caixa (sem PIX)");
    else if (conta.tipo == QLatin1String("automatica"))
        tipo = QStringLiteral("PIX com baixa automática");
    QString entre = tipo;
    if (!conta.pixChave.isEmpty())
        entre += QStringLiteral(" · ") + conta.pixChave;
    return conta.nome + QStringLiteral(" (") + entre + QLatin1Char(')');
}

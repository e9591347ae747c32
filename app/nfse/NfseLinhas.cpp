#include "nfse/Nfse.h"
#include "comum/digitos/OndrelDigitos.h"
#include "comum/nfse/OndrelNfse.h"

#include "banco/DbLocal.h"

#include <QSqlQuery>
#include <QVariant>

// Provisório: as linhas do mês, os problemas e a descrição chegam com a emissão de notas.
namespace Nfse {

QList<Linha> linhasDaCompetencia(int, const QString &, const QString &) { return {}; }

QList<QPair<int, QString>> proprietariosPJ()
{
    QList<QPair<int, QString>> lista;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT DISTINCT p.id, p.nome, p.cpf_cnpj FROM pessoas p "
                               "JOIN imovel_proprietarios ip ON ip.id_pessoa = p.id ORDER BY ")
                + DbLocal::ordemAlfabetica(QStringLiteral("p.nome"))))
        return lista;
    while (q.next()) {
        if (OndrelDigitos::soDigitos(q.value(2).toString()).size() == 14)
            lista << qMakePair(q.value(0).toInt(), q.value(1).toString());
    }
    return lista;
}

QList<NotaGravada> notasDoCondominio(int, const QString &) { return {}; }

QString problemaDaLinha(const Linha &) { return QStringLiteral("Ainda não disponível."); }

QString montarDescricao(const QString &, const Linha &, const QString &, const QString &) { return QString(); }

QString textoParaNota(const QString &texto, bool variasLinhas, int tamanhoMaximo)
{
    return OndrelNfse::textoParaNota(texto, variasLinhas, tamanhoMaximo);
}

} // namespace Nfse

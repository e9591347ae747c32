#include "nfse/Nfse.h"
#include "comum/digitos/OndrelDigitos.h"

#include "banco/DbLocal.h"

#include <QSqlQuery>
#include <QVariant>

namespace Nfse {

// Ponto de extensão: a configuração guardada chega com a emissão de notas; até lá, o padrão.
Config config(int) { return Config(); }

QString nomeDoAmbiente(const QString &ambiente)
{
    return ambiente == QLatin1String("1") ? QStringLiteral("Produção") : QStringLiteral("Teste (produção restrita)");
}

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

} // namespace Nfse

#include "nfse/Nfse.h"
#include "comum/digitos/OndrelDigitos.h"
#include "comum/nfse/Danfse.h"
#include "comum/nfse/OndrelNfse.h"

#include "banco/DbLocal.h"

#include <QSqlQuery>
#include <QVariant>

namespace Nfse {

// Ponto de extensão: a configuração guardada chega com a emissão de notas; até lá, o padrão.
Config config(int) { return Config(); }

QString nomeDoAmbiente(const QString &ambiente) { return OndrelNfse::nomeDoAmbiente(ambiente); }

QString urlConsultaPublica(const QString &chaveAcesso) { return OndrelNfse::urlConsultaPublica(chaveAcesso); }

QString nomeDoTipoCobranca(const QString &codigo) { return Danfse::nomeDoTipoCobranca(codigo); }

// Ponto de extensão: o envio das notas por e-mail chega com a fila de verdade; até lá, desligado.
bool FilaEmail::ativado() { return false; }

bool FilaEmail::emailDaNota(int, QString *email, QString *erro)
{
    if (email)
        email->clear();
    if (erro)
        *erro = QStringLiteral("O envio da nota por e-mail não está ligado neste computador.");
    return false;
}

void FilaEmail::adicionar(int) { Q_EMIT mudou(); }

bool FilaEmail::naFila(int idNota) const
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT email_situacao FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    return q.exec() && q.next() && q.value(0).toString() == QLatin1String("fila");
}

QString FilaEmail::situacao(int) const { return QString(); }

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

/*
 * Builds one OndrelRecebimentos::Programa and hands it over whole: the name, the one accepted
 * fingerprint, a request function that passes everything on to ApiHttp, and a function that words
 * the errors.
 */
#include "recebimentos/RecebimentosTarvelo.h"

#include "api/ApiHttp.h"
#include "comum/recebimentos/OndrelRecebimentos.h"

#ifndef TARVELO_RECEBIMENTOS_IMPRESSAO
#define TARVELO_RECEBIMENTOS_IMPRESSAO "0000000000000000000000000000000000000000000000000000000000000000"
#endif

namespace RecebimentosTarvelo {

QString impressaoDaChave() { return QString::fromLatin1(TARVELO_RECEBIMENTOS_IMPRESSAO); }

void configurar()
{
    OndrelRecebimentos::Programa p;
    p.nome = QStringLiteral("tarvelo");
    p.impressoesAceitas = {impressaoDaChave()};
    p.requisitar = [](QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                      const QJsonObject *corpo, OndrelRecebimentos::RespostaHttp fim) {
        ApiHttp::requisitar(rede, verbo, caminho, corpo, std::move(fim));
    };
    // Only the error code prazo_do_pix_vencido gets a text here; any other answer gives back an
    // empty QString. The integer argument is not looked at.
    p.textoDoErro = [](int, const QJsonObject &resposta) {
        if (resposta.value(QStringLiteral("erro")).toString() == QLatin1String("prazo_do_pix_vencido"))
            return QStringLiteral("O prazo do PIX deste aluguel já terminou (vencimento + a validade das Configurações). "
                                  "O inquilino paga pelo link pessoal do portal, em \"Pagar aluguel em atraso\".");
        return QString();
    };
    // Goes last, once every field of p is filled in.
    OndrelRecebimentos::configurar(p);
}

} // namespace RecebimentosTarvelo

#pragma once

#include <QByteArray>
#include <QString>

// Conferências de fora do programa para o XML da NFS-e: o esquema pelo xmllint e a assinatura pelo
// xmlsec1, contra a ICP de teste (CertificadosTeste). Cada uma devolve vazio quando passa, senão a saída
// da ferramenta (para o QVERIFY2).
namespace ConferirXml {

// A DPS contra o esquema nacional atual (DPS_v1.01.xsd do pacote de 24/11/2026)
QString esquemaDps(const QByteArray &xml);
// O pedido de registro de evento (pedRegEvento_v1.01.xsd)
QString esquemaEvento(const QByteArray &xml);
// A NFS-e (NFSe_v1.01.xsd do pacote atual)
QString esquemaNfse(const QByteArray &xml);
// A assinatura envelopada: `elementoId` é o elemento que tem o atributo Id ("infDPS" ou "infPedReg")
QString assinatura(const QByteArray &xml, const QString &elementoId);

} // namespace ConferirXml

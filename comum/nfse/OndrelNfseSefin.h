#pragma once

// Uso interno do cliente da NFS-e (OndrelNfseCliente.cpp): o transporte até a Sefin Nacional, com TLS mútuo pelo
// certificado A1, e a leitura das respostas dela. Quem usa o cliente inclui só OndrelNfse.h.

#include "comum/nfse/OndrelNfse.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;

namespace NfseCore {
struct Certificado;
}

namespace OndrelNfse::Sefin {

// O que voltou de um pedido
struct Retorno
{
    int status = 0;                   // o código HTTP; 0 quando não houve resposta
    QByteArray corpo;
    QJsonObject json;                 // o corpo, quando é um objeto JSON
    QString falha;                    // sem resposta: o motivo, pronto para mostrar
    bool certificadoRecusado = false; // a Sefin recusou o certificado no TLS (ou com 401/403)

    bool sucesso() const { return status >= 200 && status <= 299; }
};

// Um pedido HTTPS com o certificado do titular (GET, HEAD ou POST de um corpo JSON). `fim` roda uma vez, na linha
// da interface; sem a chave privada roda na hora, sem pedido. Quando `guarda` (pode ser nulo) morre antes da
// resposta, o pedido é abortado e `fim` roda com a falha (quem chama descarta).
void pedir(const NfseCore::Certificado &certificado, const QByteArray &verbo, const QString &url,
           const QByteArray &corpoJson, QObject *guarda, std::function<void(const Retorno &)> fim);

// --- Os textos
QString semCertificado();            // "O certificado não está carregado."
QString textoCertificadoRecusado();  // "A Sefin Nacional recusou o certificado. Use o certificado A1 " + o dono
// Um texto vindo de fora: sem caracteres de controle, os brancos juntados, cortado em `maximo`
QString limpo(const QString &texto, int maximo = 500);
// "A Sefin Nacional respondeu HTTP 400." (com um trecho do corpo quando não há erros listados); sem resposta, a falha
QString textoDaResposta(const Retorno &r);

// --- A leitura do JSON da Sefin (chaves com a inicial em qualquer caixa)
QJsonValue campo(const QJsonObject &o, const QString &nome);
// Os erros ("erros", "Erros" ou "erro": lista de objetos ou um objeto), um por item: "Codigo: Descricao (Complemento)"
QStringList erros(const QJsonObject &o);
bool temCodigo(const QJsonObject &o, const QString &codigo);
QStringList alertas(const QJsonObject &o);
bool chaveValida(const QString &chave); // exatamente 50 dígitos ASCII
QString chaveDe(const QJsonObject &o);  // "chaveAcesso" quando válida, senão vazia
// O gzip + base64 do campo quando abre (base64, gzip até 4 MiB) e é XML bem formado; senão vazio
QString xmlGZipB64De(const QJsonObject &o, const QString &nome);
bool xmlBemFormado(const QByteArray &xml);

// O cancelamento com o pedido de evento já assinado: a metade de `cancelar` que fala com a Sefin
void enviarCancelamento(const std::shared_ptr<NfseCore::Certificado> &certificado, const QString &ambiente,
                        const QString &chaveAcesso, const QByteArray &eventoXml,
                        std::function<void(const RespostaCancelamento &)> concluir, QObject *guarda);

} // namespace OndrelNfse::Sefin

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace NfseCore {
struct Certificado;
}

// Cliente da NFS-e nacional: o certificado A1, o envio da DPS, o cancelamento e os textos da nota.
// Tudo roda na linha da interface; as respostas chegam pelas funções de conclusão.
namespace OndrelNfse {

struct Programa
{
    QString nome = QStringLiteral("programa");        // nas mensagens e como autor dos PDFs
    QString ondeEscolherCertificado;                  // onde o usuário escolhe o certificado
    QString dicaCertificadoInvalido;                  // dica após "não abre o certificado"
    QString donoDoCertificado;                        // de quem é o certificado exigido
    QString versaoAplicativo;                         // versão gravada em cada DPS (até 20 caracteres)
};

void configurar(const Programa &programa);
const Programa &programa();

// --- Endereços: a API nacional por ambiente ("1" produção, outro valor teste) e o portal da consulta
// pública. Os de fábrica valem até as variáveis ONDREL_NFSE_PRODUCAO, ONDREL_NFSE_TESTE e ONDREL_NFSE_PORTAL
// apontarem para outro lugar (lidas a cada uso, sem "/" no fim).
QString urlBase(const QString &ambiente);
QString urlPortal();

// --- O certificado A1 (.pfx): vazio quando não abre, com o motivo pronto para mostrar
std::shared_ptr<NfseCore::Certificado> abrirCertificado(const QString &arquivo, const QString &senha,
                                                        QString *erro = nullptr);

// --- A resposta ao envio de uma DPS
struct Resposta
{
    QString situacao;          // "emitida", "pendente" ou "rejeitada"
    QString mensagem;          // pronta para mostrar
    QString chaveAcesso;       // 50 dígitos; vazia se não emitida
    QString nfseXmlGZipB64;    // a NFS-e como a Sefin devolveu (gzip + base64); pode vir vazia
    bool trocarNumero = false; // o número da DPS já estava usado e não há nota desta DPS na Sefin
    bool http409 = false;      // uso interno
};

struct RespostaCancelamento
{
    bool aceito = false;
    QString mensagem;
    QString eventoXmlGZipB64; // o evento registrado (gzip + base64); vazio se não aceito
};

using MontadorDps = std::function<QByteArray(QString *erro)>;

// Com `consultarAntes`, pergunta primeiro à Sefin pela DPS (uma nota já gerada volta "emitida" sem enviar
// de novo); senão, e quando a Sefin não conhece a DPS, chama o montador e envia. O `guarda` destruído
// descarta a conclusão (pode ser nulo).
void enviarDps(const std::shared_ptr<NfseCore::Certificado> &certificado, const QString &ambiente,
               const QString &idDps, bool consultarAntes, MontadorDps montador,
               std::function<void(const Resposta &)> concluir, QObject *guarda);

// O evento de cancelamento (motivo "1", "2" ou "9"), assinado e enviado aos eventos da nota
void cancelar(const std::shared_ptr<NfseCore::Certificado> &certificado, const QString &ambiente,
              const QString &chaveAcesso, const QString &codigoMotivo, const QString &motivo,
              std::function<void(const RespostaCancelamento &)> concluir, QObject *guarda);

// HEAD na DPS de número zero, com o certificado: 200 ou 404 = a Sefin aceitou o certificado
void testarConexao(const QString &ambiente, const std::shared_ptr<NfseCore::Certificado> &certificado,
                   std::function<void(bool aceito, const QString &mensagem)> concluir, QObject *guarda);

// --- Textos e valores da nota
QString agora();                              // "yyyy-MM-dd HH:mm:ss", hora local
QString dhEmiAgora();                         // "yyyy-MM-ddTHH:mm:ss-03:00"
QString dataCompetencia(const QString &competencia); // "yyyy-MM" → "yyyy-MM-01"
QString nomeDoAmbiente(const QString &ambiente);
QString soDigitos(const QString &texto);
QString textoDoMotivo(const QString &codigo, const QString &texto);
QString textoParaNota(const QString &texto, bool variasLinhas, int tamanhoMaximo);
QString urlConsultaPublica(const QString &chaveAcesso);
QString valorTexto(double valor);             // "1234.56"

// --- Compressão: gzip de verdade (deflate nível 9) e a volta, que recusa o que passa de `limite` bytes
QByteArray gzip(const QByteArray &dados);
bool gunzip(const QByteArray &gz, QByteArray *saida, qsizetype limite = 4 * 1024 * 1024);
// base64 → gunzip, com o mesmo limite; falso quando não é base64, gzip ou passa do limite
bool abrirGZipB64(const QString &texto, QByteArray *saida, qsizetype limite = 4 * 1024 * 1024);

} // namespace OndrelNfse

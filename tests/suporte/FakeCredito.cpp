#include "FakeCredito.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

FakeCredito::FakeCredito(bool confiar)
{
    const QString chave = m_dir.filePath(QStringLiteral("chave.pem"));
    const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // The openssl program must be on the machine. The certificate is self-signed, -nodes leaves
    // the key without a passphrase so it can be loaded below, and the subjectAltName carries the
    // IP because clients check the address they connect to against it.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), chave, QStringLiteral("-out"), cert});
    // waitForFinished is also false when the program couldn't start or took more than 60 seconds;
    // the message may then hold nothing after its prefix.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        m_erro = QStringLiteral("openssl: ") + QString::fromUtf8(openssl.readAllStandardError());
        return;
    }
    QFile fc(cert), fk(chave);
    if (!fc.open(QIODevice::ReadOnly) || !fk.open(QIODevice::ReadOnly)) {
        m_erro = QStringLiteral("não li o certificado");
        return;
    }
    const QSslCertificate certificado(fc.readAll(), QSsl::Pem);
    const QSslKey chavePrivada(fk.readAll(), QSsl::Rsa, QSsl::Pem);
    QSslConfiguration servidor = QSslConfiguration::defaultConfiguration();
    servidor.setLocalCertificate(certificado);
    servidor.setPrivateKey(chavePrivada);
    // The server doesn't ask the client for a certificate.
    servidor.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!m_api.usarTls(servidor)) {
        m_erro = QStringLiteral("sem TLS");
        return;
    }
    // Being self-signed, the certificate serves as its own authority, so adding it to the default
    // configuration lets clients using that configuration accept the server. Without confiar, a
    // client that verifies certificates rejects the connection.
    if (confiar) {
        // Só neste processo: o programa não tem chave para desligar a conferência do certificado
        QSslConfiguration padrao = QSslConfiguration::defaultConfiguration();
        padrao.addCaCertificate(certificado);
        QSslConfiguration::setDefaultConfiguration(padrao);
    }
    // Reached only when TLS is ready, so a failed setup leaves both names unchanged. Production
    // and training lead to this same server.
    m_api.apontar("TARVELO_SPC_PRODUCAO");
    m_api.apontar("TARVELO_SPC_TREINAMENTO");
    m_ok = true;
}

void FakeCredito::responderConsulta(int status, const QByteArray &corpo, int atrasoMs, qsizetype cortarEm)
{
    // Captured by value because the handler runs on later requests, when the arguments of this
    // call are gone.
    m_api.rota("POST", caminhoDaConsulta(), [status, corpo, atrasoMs, cortarEm](const FakeWebApi::Pedido &) {
        FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(status, corpo, "application/json");
        r.atrasoMs = atrasoMs;
        r.cortarCorpoEm = cortarEm;
        return r;
    });
}

void FakeCredito::responderProdutos(int status, const QByteArray &corpo)
{
    // A fixed reply needs no handler; status and body are settled at registration.
    m_api.rotaBruta("POST", caminhoDosProdutos(), status, corpo, "text/xml;charset=UTF-8");
}

QByteArray FakeCredito::json(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QJsonObject FakeCredito::respostaComRestricao(const QString &nome)
{
    const QJsonObject pf{{QStringLiteral("nome"), nome},
                         {QStringLiteral("cpf"), QJsonObject{{QStringLiteral("numero"), QStringLiteral("52998224725")}}},
                         {QStringLiteral("situacaoCpf"), QJsonObject{{QStringLiteral("descricaoSituacao"), QStringLiteral("REGULAR")}}}};
    // One record of 1500.0 agrees with the summary below, which gives quantity 1 and total 1500.0;
    // change them together. The associate's name contains markup, so a screen that showed it as
    // rich text without escaping would lose the tags.
    const QJsonArray registros{QJsonObject{{QStringLiteral("dataInclusao"), QStringLiteral("2024-03-05T10:00:00")},
                                           {QStringLiteral("valor"), 1500.0},
                                           {QStringLiteral("nomeAssociado"), QStringLiteral("Loja <i>X</i>")}}};
    const QJsonObject resultado{
        {QStringLiteral("restricao"), true},
        {QStringLiteral("protocolo"), QJsonObject{{QStringLiteral("numero"), 998877.0}, {QStringLiteral("digito"), 3}}},
        {QStringLiteral("data"), 1764590400000.0},
        {QStringLiteral("consumidor"), QJsonObject{{QStringLiteral("consumidorPessoaFisica"), pf}}},
        {QStringLiteral("spc"), QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), 1},
                                                                                  {QStringLiteral("valorTotal"), 1500.0}}},
                                            {QStringLiteral("detalheSpc"), registros}}},
        {QStringLiteral("protesto"), QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), 0}}}}},
    };
    return QJsonObject{{QStringLiteral("resultado"), resultado}};
}

QByteArray FakeCredito::respostaGrande(int registrosPorQuadro)
{
    static const char *const quadros[] = {"spc", "pendenciaFinanceira", "restricaoFinanceira", "protesto", "acao",
                                          "informacaoPoderJudiciario", "ccf", "chequeLojista", "chequeSemFundoVarejo",
                                          "chequeSemFundoAchei", "chequeSemFundoAcheiCcf", "contraOrdem", "contumacia",
                                          "participacaoFalencia", "alertaDocumento", "consultaRealizada"};
    // Starts from the small answer, so the consumer, the protocol and the restriction flag are
    // present here too.
    QJsonObject resultado = respostaComRestricao().value(QStringLiteral("resultado")).toObject();
    for (const char *q : quadros) {
        QJsonArray registros;
        // The index makes the records of one section distinct: the first is worth 100 under
        // contract CT-0, the third 102 under CT-2. With 16 sections, 1000 per section gives 16,000
        // records.
        for (int i = 0; i < registrosPorQuadro; ++i)
            registros.append(QJsonObject{{QStringLiteral("dataInclusao"), QStringLiteral("2024-03-05T10:00:00")},
                                         {QStringLiteral("valor"), 100.0 + i},
                                         {QStringLiteral("nomeAssociado"), QStringLiteral("Associado %1").arg(i)},
                                         {QStringLiteral("contrato"), QStringLiteral("CT-%1").arg(i)},
                                         {QStringLiteral("cidadeAssociado"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Osasco")}}}});
        // insert replaces a section that already exists, so the sample's "spc" and "protesto" give
        // way to these, and the records sit under "detalhe" instead of "detalheSpc". With 0
        // records each section has total 0 and an empty list, while "restricao" stays true.
        resultado.insert(QLatin1String(q), QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"),
                                                                                               registrosPorQuadro}}},
                                                       {QStringLiteral("detalhe"), registros}});
    }
    return json(QJsonObject{{QStringLiteral("resultado"), resultado}});
}

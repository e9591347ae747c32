#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// O serviço de assinatura eletrônica (GraphQL em "/v2/graphql") de mentira, sobre um FakeWebApi:
// `me` da conta, `createDocument` (o envio multipart, guardado como chegou) e `document(id)` pelo
// estado roteirizado de cada documento; o PDF assinado servido na mesma origem ("/arquivos/<id>.pdf")
// ou em outro FakeWebApi (servirArquivoEm), e um redirecionamento ("/desvio/<id>") para onde se quiser.
//
//     FakeWebApi api; api.apontar("TARVELO_ASSINATURA");
//     FakeAssinatura servico(api);
//     Assinatura::salvarToken(servico.chave);
//     ... envio ... servico.envios.last().corpo
//     servico.documentos["doc-1"].assinados = 2;          // na próxima conferência, 2 assinaram
//     servico.documentos["doc-1"].arquivo = servico.enderecoDoArquivo("doc-1");
//
// O estado é público: os testes leem e mexem nele direto.
class QSslServer;

// Uma origem HTTPS de fora (127.0.0.1, com o certificado do servidor da ICP de teste) que serve o
// PDF assinado em "/arquivos/<id>.pdf" e anota se cada pedido levava Authorization. confiar() põe a
// raiz de teste na configuração TLS padrão do processo, para o cliente aceitar o certificado.
class ArquivoHttps final : public QObject
{
public:
    explicit ArquivoHttps(QObject *parent = nullptr);
    ~ArquivoHttps() override;
    bool ouvindo() const;
    QString erro() const { return m_erro; }
    QString endereco() const; // "https://127.0.0.1:porta"
    static void confiar();

    QByteArray pdf;
    QList<bool> comAutorizacao; // um por pedido que chegou

private:
    QSslServer *m_servidor;
    QHash<QObject *, QByteArray> m_buffers;
    QString m_erro;
};

class FakeAssinatura
{
public:
    struct Documento
    {
        int total = 0;      // signatários
        int assinados = 0;  // os primeiros assinaram
        int recusados = 0;  // os seguintes recusaram
        QString arquivo;    // "files.signed" (vazio: ainda sem o arquivo)
        // Quando definido, a resposta inteira da consulta deste documento (respostas malformadas)
        std::function<FakeWebApi::Resposta()> resposta;
    };

    struct Envio
    {
        QByteArray tipo;  // Content-Type do pedido, com o boundary
        QByteArray corpo; // o corpo multipart inteiro, como chegou
        QByteArray autorizacao;
        QString id;       // o id dado ao documento criado
    };

    explicit FakeAssinatura(FakeWebApi &api);

    QString chave = QStringLiteral("chave-da-imobiliaria-123");
    QString nomeDaConta = QStringLiteral("Imobiliária Modelo");
    QString emailDaConta = QStringLiteral("contato@modelo.com.br");
    QMap<QString, Documento> documentos;
    QList<Envio> envios;
    QStringList consultados; // os ids de document(id: "...") como chegaram na consulta
    QByteArray pdfAssinado;  // o que "/arquivos/<id>.pdf" serve
    // O PDF servido cai no meio (>= 0: só estes bytes)
    qsizetype cortarArquivoEm = -1;
    // O PDF servido em gzip ("Content-Encoding: gzip"), mesmo sem ser pedido; o corte vale para o comprimido
    bool comprimirArquivo = false;
    // Resposta para o envio no lugar da criação (erros do serviço)
    std::function<FakeWebApi::Resposta()> respostaDoEnvio;

    // "http://127.0.0.1:porta/arquivos/<id>.pdf" na api dada (a do serviço quando nula)
    QString enderecoDoArquivo(const QString &id, FakeWebApi *outra = nullptr) const;
    // "/desvio/<id>" responde 302 para o endereço dado
    QString desvio(const QString &id, const QString &destino);
    // Serve o PDF assinado também em outra api (outra origem)
    void servirArquivoEm(FakeWebApi &outra);

    // Os pedidos do arquivo assinado que chegaram à api dada, e se levavam Authorization
    static int pedidosDoArquivo(const FakeWebApi &api, bool comAutorizacao);

    // O envio lido de volta pelo email.parser do Python do sistema (/usr/bin/python3), código que
    // ninguém aqui escreveu: {"partes": [nome...], "tipos": [...], "arquivo": nome do arquivo,
    // "operations": texto, "map": texto, "bytes": o conteúdo da parte "file" em base64};
    // {"erro": ...} quando não leu
    static QJsonObject lerComPython(const Envio &envio);

    // Um documento guardado, como o módulo de documentos guarda
    static bool guardarDocumento(qint64 id, const QString &contexto, qint64 idRegistro, const QString &nomeArquivo,
                                 const QVariant &conteudo);

private:
    FakeWebApi::Resposta graphql(const FakeWebApi::Pedido &p);
    FakeWebApi::Resposta arquivo(const FakeWebApi::Pedido &p) const;

    FakeWebApi &m_api;
    QMap<QString, QString> m_desvios;
    int m_proximo = 1;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

// Servidor HTTP/1.1 falso em 127.0.0.1, numa porta livre, para a API web da Ondrel Tec e outros
// serviços de fora (site de downloads, CEP...). Vive enquanto o objeto vive.
//
//     FakeWebApi api;                 // já ouvindo
//     api.usarComoApi();              // TARVELO_API aponta para ele até o fim do objeto
//     api.rota("POST", "/v1/avisos/email", 200, QJsonObject{{"ok", true}});
//     api.rota("GET", "/v1/portal/fotos/{nome}", [](const FakeWebApi::Pedido &p) {
//         return FakeWebApi::Resposta::bytes(200, "…", "image/jpeg"); });
//     ... QCOMPARE(api.pedidos().last().json().value("para"), ...);
//
// Padrões de caminho: "{nome}" casa um trecho sem "/" (o valor fica em Pedido::parametros),
// "*" no fim casa o resto. A consulta (?a=1) não entra no casamento. A rota mais recente vence.
// Um pedido sem rota recebe 404 {"erro": "rota_inexistente"}. Cada resposta fecha a conexão.
// Quando a conexão fecha sem resposta, o Qt ainda manda o mesmo pedido uma segunda vez: o
// registro pode ter o pedido repetido.
class FakeWebApi final : public QObject
{
    Q_OBJECT
public:
    using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;

    struct Pedido
    {
        QByteArray metodo;
        QString caminho;  // sem a consulta
        QString consulta; // o que vem depois de "?", como veio
        QHash<QByteArray, QByteArray> cabecalhos; // nomes em minúsculas
        QByteArray corpo;
        QHash<QString, QString> parametros; // os "{nome}" do padrão

        QByteArray cabecalho(const QByteArray &nome) const { return cabecalhos.value(nome.toLower()); }
        bool tem(const QByteArray &nome) const { return cabecalhos.contains(nome.toLower()); }
        QJsonObject json() const;
        QUrlQuery query() const { return QUrlQuery(consulta); }
    };

    struct Resposta
    {
        int status = 200;
        Cabecalhos cabecalhos;
        QByteArray corpo;
        int atrasoMs = 0;                // espera antes de responder
        bool fecharSemResponder = false; // fecha a conexão sem mandar nada (o tratador já rodou)
        // >= 0: manda o cabeçalho (com o Content-Length do corpo inteiro) e só estes bytes do corpo, e
        // fecha: a resposta cai no meio
        qsizetype cortarCorpoEm = -1;
        // Sem o Content-Length: o corpo acaba quando a conexão fecha
        bool semTamanho = false;

        static Resposta json(int status, const QJsonObject &objeto);
        static Resposta json(int status, const QJsonArray &lista);
        static Resposta bytes(int status, const QByteArray &corpo,
                              const QByteArray &tipo = QByteArrayLiteral("application/octet-stream"),
                              const Cabecalhos &extras = {});
    };
    using Tratador = std::function<Resposta(const Pedido &)>;

    explicit FakeWebApi(QObject *parent = nullptr);
    ~FakeWebApi() override;

    bool ouvindo() const;
    quint16 porta() const;
    QString endereco() const; // "http://127.0.0.1:porta" ("https://" no modo TLS)
    // Modo TLS: passa a ouvir com QSslServer (outra porta livre), com o certificado e a chave dados
    bool usarTls(const QSslConfiguration &configuracao);

    // Põe o endereço na variável de ambiente dada até o fim do objeto (depois volta o valor antigo).
    void apontar(const char *variavel);
    void usarComoApi() { apontar("TARVELO_API"); }

    FakeWebApi &rota(const QByteArray &metodo, const QString &padrao, int status,
                     const QJsonObject &json = QJsonObject());
    FakeWebApi &rota(const QByteArray &metodo, const QString &padrao, int status, const QJsonArray &json);
    FakeWebApi &rotaBruta(const QByteArray &metodo, const QString &padrao, int status, const QByteArray &corpo,
                          const QByteArray &tipo = QByteArrayLiteral("application/octet-stream"),
                          const Cabecalhos &extras = {});
    FakeWebApi &rota(const QByteArray &metodo, const QString &padrao, Tratador tratador); // metodo "*": qualquer
    void limparRotas();

    // Valem para todas as respostas seguintes
    void atrasar(int ms);
    void fecharSemResponder(bool sim = true);
    // O pedido para o qual o filtro diz sim cai enquanto chega: não vai ao registro, nenhuma rota o
    // vê, a conexão fecha sem resposta. Filtro vazio: nenhum cai.
    void descartarPedidos(std::function<bool(const Pedido &)> filtro) { m_descartar = std::move(filtro); }

    QList<Pedido> pedidos() const { return m_pedidos; }
    Pedido ultimo() const { return m_pedidos.isEmpty() ? Pedido() : m_pedidos.last(); }
    void limparPedidos() { m_pedidos.clear(); }
    // Espera (processando eventos) até haver pelo menos n pedidos
    bool esperarPedidos(int n, int limiteMs = 5000);

Q_SIGNALS:
    void pedidoRecebido();

private:
    struct Rota;
    struct Conexao;
    void aceitar();
    void ler(QTcpSocket *socket);
    void atender(QTcpSocket *socket, const Pedido &pedido);
    void responder(QTcpSocket *socket, const Resposta &resposta);

    QTcpServer *m_servidor;
    QList<std::shared_ptr<Rota>> m_rotas;
    QList<Pedido> m_pedidos;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_variaveis;
    bool m_tls = false;
    int m_atrasoMs = 0;
    bool m_fecharSemResponder = false;
    std::function<bool(const Pedido &)> m_descartar;
};

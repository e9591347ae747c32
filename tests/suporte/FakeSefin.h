#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QSslServer;
class QSslSocket;
class QTcpSocket;

// A Sefin Nacional falsa: HTTPS em 127.0.0.1, numa porta livre, com o certificado de servidor da ICP de teste
// (CertificadosTeste) e TLS mútuo: só entra o cliente que apresenta um certificado da raiz de teste com a cadeia
// (a intermediária). Vive enquanto o objeto vive.
//
//     FakeSefin sefin;                 // já ouvindo
//     sefin.apontar();                 // ONDREL_NFSE_TESTE e ONDREL_NFSE_PRODUCAO até o fim do objeto
//     sefin.rota("POST", "/nfse", FakeSefin::emitida(FakeSefin::chave(1), FakeSefin::nfseXml(FakeSefin::chave(1))));
//     sefin.rota("GET", "/dps/{id}", FakeSefin::erro(404, "E404", "DPS não encontrada"));
//     ... QCOMPARE(sefin.dps().size(), 1); sefin.ultimo().certificadoCliente ...
//
// Padrões de caminho como no FakeWebApi: "{nome}" casa um trecho sem "/", "*" no fim casa o resto; a rota mais
// recente vence; sem rota, 404 com um erro "X404". As conexões ficam abertas entre pedidos (como na Sefin), a
// não ser que o cliente peça "Connection: close".
// Cada DPS (POST /nfse) e cada pedido de evento (POST /nfse/{chave}/eventos) que chega é aberto (JSON → base64 →
// gunzip) e guardado, para os testes conferirem esquema e assinatura.
class FakeSefin final : public QObject
{
    Q_OBJECT
public:
    using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;

    // Com que certificado o servidor se apresenta
    enum class Identidade {
        Teste,        // o servidor da ICP de teste (127.0.0.1, emitido pela intermediária)
        Autoassinada  // um certificado autoassinado para 127.0.0.1, fora da raiz de teste
    };

    struct Pedido
    {
        QByteArray metodo;
        QString caminho;  // sem a consulta
        QString consulta;
        QHash<QByteArray, QByteArray> cabecalhos; // nomes em minúsculas
        QByteArray corpo;
        QHash<QString, QString> parametros;
        QSslCertificate certificadoCliente; // o que o cliente apresentou no TLS
        QList<QSslCertificate> cadeiaCliente;
        QByteArray gz;  // o gzip que veio no JSON (DPS ou evento), já fora do base64
        QByteArray xml; // o mesmo descompactado; vazio quando não abriu

        QByteArray cabecalho(const QByteArray &nome) const { return cabecalhos.value(nome.toLower()); }
        QJsonObject json() const;
    };

    struct Resposta
    {
        int status = 200;
        Cabecalhos cabecalhos;
        QByteArray corpo;
        bool fecharSemResponder = false;
        // >= 0: manda o cabeçalho (com o Content-Length do corpo inteiro) e só estes bytes do corpo, e fecha
        qsizetype cortarCorpoEm = -1;

        static Resposta json(int status, const QJsonObject &objeto);
        static Resposta bytes(int status, const QByteArray &corpo,
                              const QByteArray &tipo = QByteArrayLiteral("application/json"));
    };
    using Tratador = std::function<Resposta(const Pedido &)>;

    explicit FakeSefin(Identidade identidade = Identidade::Teste, QObject *parent = nullptr);
    ~FakeSefin() override;

    bool ouvindo() const;
    QString erro() const { return m_erro; } // por que não está ouvindo
    quint16 porta() const;
    QString endereco() const; // "https://127.0.0.1:porta"

    // ONDREL_NFSE_TESTE e ONDREL_NFSE_PRODUCAO apontam para cá até o fim do objeto
    void apontar();

    FakeSefin &rota(const QByteArray &metodo, const QString &padrao, const Resposta &resposta);
    FakeSefin &rota(const QByteArray &metodo, const QString &padrao, Tratador tratador); // metodo "*": qualquer
    void limparRotas();
    // Vale para todas as respostas seguintes
    void fecharSemResponder(bool sim = true) { m_fecharSemResponder = sim; }
    // Só TLS 1.2 nas conexões seguintes (no 1.3 a recusa do certificado do cliente chega depois do aperto de mão)
    void soTls12();

    QList<Pedido> pedidos() const { return m_pedidos; }
    Pedido ultimo() const { return m_pedidos.isEmpty() ? Pedido() : m_pedidos.last(); }
    QList<Pedido> pedidos(const QByteArray &metodo, const QString &prefixo) const;
    void limparPedidos();
    bool esperarPedidos(int n, int limiteMs = 10000);

    // Os XML recebidos, na ordem de chegada
    QList<QByteArray> dps() const { return m_dps; }
    QList<QByteArray> eventos() const { return m_eventos; }
    // Os apertos de mão que falharam (o texto do erro do TLS)
    QStringList falhasDeTls() const { return m_falhasTls; }
    int conexoesCifradas() const { return m_cifradas; }

    // --- Respostas prontas
    static QString chave(int n);                       // 50 dígitos, diferente para cada n
    static QByteArray nfseXml(const QString &chave);   // uma NFS-e mínima com a chave
    static QByteArray eventoXml(const QString &chave); // um evento de cancelamento mínimo
    static QString gzB64(const QByteArray &dados);     // gzip + base64
    // 201 {"chaveAcesso", "nfseXmlGZipB64", "alertas"?}
    static Resposta emitida(const QString &chave, const QByteArray &xml, const QJsonArray &alertas = {});
    // status {"erros": [{"Codigo", "Descricao", "Complemento"?}]}
    static Resposta erro(int status, const QString &codigo, const QString &descricao,
                         const QString &complemento = QString());
    static Resposta dpsEncontrada(const QString &chave); // 200 {"chaveAcesso"}
    static Resposta nfse(const QByteArray &xml);         // 200 {"nfseXmlGZipB64"}
    static Resposta evento(const QByteArray &xml);       // 201 {"eventoXmlGZipB64"}

Q_SIGNALS:
    void pedidoRecebido();

private:
    struct Rota;
    void aceitar();
    void ler(QSslSocket *socket);
    void atender(QSslSocket *socket, Pedido pedido);
    void responder(QSslSocket *socket, const Resposta &resposta, bool fechar);

    QSslServer *m_servidor;
    QString m_erro;
    QList<std::shared_ptr<Rota>> m_rotas;
    QList<Pedido> m_pedidos;
    QList<QByteArray> m_dps, m_eventos;
    QStringList m_falhasTls;
    int m_cifradas = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_variaveis;
    bool m_fecharSemResponder = false;
};

/*
 * Drives the NFS-e client against a fake HTTPS server: a test sets routes, starts a request, lets
 * the event loop run until the callback has been counted, then checks what the client concluded
 * and what the server received. Most outcomes turn on one distinction: a certain refusal gives
 * rejeitada, while an unknown outcome gives pendente, because the note may already exist.
 * Callbacks write through pointers into objects of the test, which must outlive the request.
 * initTestCase has to run first, since it installs the test root certificate and the texts that
 * the expected messages contain.
 */
#include "CertificadosTeste.h"
#include "ConferirXml.h"
#include "FakeSefin.h"

#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"
#include "comum/nfse/OndrelNfseSefin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QTest>

// O cliente da API nacional da NFS-e contra a Sefin falsa (HTTPS com TLS mútuo em 127.0.0.1)
namespace {

// Given to the client in initTestCase as donoDoCertificado and repeated at the end of kRecusado,
// so the configured text and the expected message change together.
const QString kDono = QStringLiteral("de quem emite a nota (o condomínio ou a imobiliária).");
const QString kRecusado = QStringLiteral("A Sefin Nacional recusou o certificado. Use o certificado A1 ") + kDono;
// The leading line break puts the hint on a line of its own after the cause. This one belongs to
// outcomes after a POST was tried, when the DPS may have arrived; kTenteDaquiAPouco goes with
// lookups before the POST and with cancellations.
const QString kTenteEnvio = QStringLiteral("\nTente de novo: o tarvelo confere antes se a nota já foi gerada.");
const QString kTenteDaquiAPouco = QStringLiteral("\nTente de novo daqui a pouco.");
// Agrees with dadosDaCota: municipality 4205407, the digit 2, CNPJ 11222333000181, series 1 padded
// to five digits and number 1 padded to fifteen, which makes 42 digits after the letters. Change
// both together.
const QString kIdDps = QStringLiteral("DPS420540721122233300018100001000000000000001");
// Neither signed nor complete: the sending tests just need bytes that they can compare exactly at
// the other end. The accented letters would reveal a change of encoding on the way. A really
// signed DPS is sent in dpsMontadaDeVerdade.
const QByteArray kDpsFixa = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DPS xmlns=\"http://www.sped.fazenda.gov.br/nfse\" "
                            "versao=\"1.01\"><infDPS Id=\"DPS420540721122233300018100001000000000000001\"><tpAmb>2</tpAmb>"
                            "<xDescServ>Cota condominial de julho: água, luz e manutenção</xDescServ></infDPS></DPS>";

QByteArray lerPem(const QString &arquivo) { return CertificadosTeste::ler(arquivo); }

// O e-CNPJ de teste montado direto dos PEM (com ou sem a intermediária)
std::shared_ptr<NfseCore::Certificado> certificado(bool comCadeia = true)
{
    // Builds a new object on each call, so semChave can erase the key of one without touching the
    // others. With comCadeia false the field cadeiaPem stays empty, which is what makes the server
    // turn the client away in semCadeiaNaoEntra.
    const auto &pki = CertificadosTeste::pki();
    auto c = std::make_shared<NfseCore::Certificado>();
    c->nome = pki.nomeCnpj.toStdString();
    c->documento = pki.cnpj.toStdString();
    c->validade = QStringLiteral("2045-12-31");
    c->certificadoPem = lerPem(pki.a1CnpjCertPem).toStdString();
    c->chavePem = lerPem(pki.a1CnpjChavePem).toStdString();
    if (comCadeia)
        c->cadeiaPem = lerPem(pki.intermediariaPem).toStdString();
    return c;
}

// O e-CPF de teste (para trocar de titular entre pedidos)
std::shared_ptr<NfseCore::Certificado> certificadoCpf()
{
    // validade isn't filled in here; trocaDeCertificado, the test that uses this holder, expects
    // the requests to be accepted without it.
    const auto &pki = CertificadosTeste::pki();
    auto c = std::make_shared<NfseCore::Certificado>();
    c->nome = pki.nomeCpf.toStdString();
    c->documento = pki.cpf.toStdString();
    c->certificadoPem = lerPem(pki.pasta + QStringLiteral("/cpf.pem")).toStdString();
    c->chavePem = lerPem(pki.pasta + QStringLiteral("/cpf.key")).toStdString();
    c->cadeiaPem = lerPem(pki.intermediariaPem).toStdString();
    return c;
}

// Catches the end of enviarDps: vezes tells no call from one call and from a repeated one, and r
// keeps the last answer. fim() captures this, so the object must not be moved or destroyed while
// the callback can still run. The two types below follow the same scheme for the other operations.
struct Recebido
{
    int vezes = 0;
    OndrelNfse::Resposta r;
    std::function<void(const OndrelNfse::Resposta &)> fim()
    {
        return [this](const OndrelNfse::Resposta &x) {
            ++vezes;
            r = x;
        };
    }
};

struct RecebidoCancelamento
{
    int vezes = 0;
    OndrelNfse::RespostaCancelamento r;
    std::function<void(const OndrelNfse::RespostaCancelamento &)> fim()
    {
        return [this](const OndrelNfse::RespostaCancelamento &x) {
            ++vezes;
            r = x;
        };
    }
};

struct RecebidoTeste
{
    int vezes = 0;
    bool aceito = false;
    QString mensagem;
    std::function<void(bool, const QString &)> fim()
    {
        return [this](bool a, const QString &m) {
            ++vezes;
            aceito = a;
            mensagem = m;
        };
    }
};

// Um montador que devolve sempre o mesmo XML e conta as chamadas
OndrelNfse::MontadorDps montadorFixo(int *chamadas, const QByteArray &xml = kDpsFixa, const QString &erro = QString())
{
    // The returned function copies xml and erro but keeps the pointer chamadas, so the counter
    // must outlive the request. An empty xml plays a builder that failed, and just then *e is
    // filled; the call is counted either way.
    return [chamadas, xml, erro](QString *e) {
        ++*chamadas;
        if (xml.isEmpty() && e)
            *e = erro;
        return xml;
    };
}

FakeSefin::Resposta bruta(int status, const QByteArray &corpo) { return FakeSefin::Resposta::bytes(status, corpo); }
FakeSefin::Resposta json(int status, const QJsonObject &o) { return FakeSefin::Resposta::json(status, o); }
FakeSefin::Resposta semResponder()
{
    // The server takes the request and closes the connection without a reply. That differs from
    // port 9 in semRespostaNoEnvio, where the connection itself is refused.
    FakeSefin::Resposta r;
    r.fecharSemResponder = true;
    return r;
}

QString chave1() { return FakeSefin::chave(1); }

// Só o "\n" que o cliente põe entre as linhas; nada de controle vindo de fora
bool semControle(const QString &t)
{
    // Format characters are refused as well as control characters, because a mark such as U+202E
    // can reverse the order in which a message is displayed.
    for (const QChar c : t)
        if ((c.category() == QChar::Other_Control && c != QLatin1Char('\n')) || c.category() == QChar::Other_Format)
            return false;
    return true;
}

QByteArray abrir(const QString &gzB64)
{
    // On failure this gives a text that equals none of the expected documents, so the comparison
    // fails with a readable value instead of an empty one.
    QByteArray xml;
    return OndrelNfse::abrirGZipB64(gzB64, &xml) ? xml : QByteArray("(não abriu)");
}

// A DPS de cota de um condomínio com dados de verdade (o e-CNPJ de teste é o do condomínio)
NfseCore::Dados dadosDaCota()
{
    NfseCore::Dados d;
    d.tpAmb = "2";
    // Taken at each call, so two documents built from this function can differ in time and
    // therefore in signature; don't compare them byte for byte.
    d.dhEmi = OndrelNfse::dhEmiAgora().toStdString();
    d.verAplic = "Tarvelo 0.0.24";
    d.serie = "1";
    d.nDPS = "1";
    d.dCompet = "2026-07-01";
    d.cLocEmi = "4205407";
    d.prestElemento = "CNPJ";
    d.prestDocumento = "11222333000181";
    d.tomaElemento = "CPF";
    d.tomaDocumento = "52998224725";
    d.tomaNome = "MARIA DA SILVA";
    d.xDescServ = "Cota condominial de julho de 2026 - Apto 101";
    d.CEP = "88010000";
    d.xLgr = "Rua Felipe Schmidt";
    d.nro = "100";
    d.xCpl = "Apto 101";
    d.xBairro = "Centro";
    d.inscImobFisc = "12345678";
    d.dVencOrig = "2026-07-10";
    // The amounts are text with a point and two decimals, the form that valorTexto produces.
    d.cobrancas = {{"01", "Taxa condominial", "850.00"}, {"02", "Fundo de reserva", "85.00"}};
    return d;
}

} // namespace

// Lets a fake reply be the type of a table column in addColumn and QFETCH. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(FakeSefin::Resposta)

class TstSefin : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test recognises this name and calls it once before the other slots; if a check in it
    // fails, the test cases aren't run.
    void initTestCase();

    void envio_data();
    void envio();
    void semRespostaNoEnvio();
    void corpoDoEnvio();
    void conflito_data();
    void conflito();
    void consultaAntes_data();
    void consultaAntes();
    void montadorSemXml_data();
    void montadorSemXml();
    void dpsMontadaDeVerdade();

    void tlsMutuo();
    void trocaDeCertificado();
    void semCadeiaNaoEntra_data();
    void semCadeiaNaoEntra();
    void servidorForaDaRaiz();
    void semChave();
    void guardaDestruido();
    void guardaDestruidoNaConsulta();

    void cancelamento_data();
    void cancelamento();
    void cancelamentoRecusadoAntes_data();
    void cancelamentoRecusadoAntes();
    void cancelamentoDeVerdade();

    void conexao_data();
    void conexao();

private:
    // The common case of the sending tests, with environment "2", the fixed id and the fixed
    // builder. consultar asks for a lookup of the DPS before the POST. rec and montagens are
    // written after this function has returned, so they must live in the calling test.
    void enviar(const std::shared_ptr<NfseCore::Certificado> &c, bool consultar, Recebido *rec, int *montagens,
                QObject *guarda = nullptr)
    {
        OndrelNfse::enviarDps(c, QStringLiteral("2"), kIdDps, consultar, montadorFixo(montagens), rec->fim(), guarda);
    }
};

void TstSefin::initTestCase()
{
    const auto &pki = CertificadosTeste::pki();
    // Without the test certificates the cases below would fail with misleading messages, so the
    // run stops here with the cause.
    QVERIFY2(pki.ok, qPrintable(pki.erro));
    // O cliente confere o servidor pelas ACs do sistema: a raiz de teste entra nelas
    QSslConfiguration padrao = QSslConfiguration::defaultConfiguration();
    // Adds to the authorities already in the default configuration and leaves the check of the
    // server switched on, which servidorForaDaRaiz depends on. It has to happen before the first
    // request.
    padrao.addCaCertificates(QSslCertificate::fromData(lerPem(pki.raizPem), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(padrao);

    // These texts return in the comparisons below: donoDoCertificado ends kRecusado, nome appears
    // in kTenteEnvio, and versaoAplicativo comes back as verAplic in cancelamentoDeVerdade. A
    // change here needs the same change there.
    OndrelNfse::Programa p;
    p.nome = QStringLiteral("tarvelo");
    p.ondeEscolherCertificado = QStringLiteral("na configuração da nota");
    p.donoDoCertificado = kDono;
    p.versaoAplicativo = QStringLiteral("Tarvelo 0.0.24");
    OndrelNfse::configurar(p);
}

// --- O envio: cada resposta da Sefin e o que o cliente conclui
void TstSefin::envio_data()
{
    QTest::addColumn<FakeSefin::Resposta>("resposta");
    QTest::addColumn<QString>("situacao");
    // Fragments that must all occur in the message, which lets a row leave out the parts it isn't
    // about.
    QTest::addColumn<QStringList>("trechos");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QByteArray>("xml"); // a NFS-e devolvida, aberta; vazio = sem XML
    QTest::addColumn<bool>("buscouNfse"); // pediu GET /nfse/{chave} (sem XML legível na resposta)

    const QString k = chave1();
    const QByteArray nfse = FakeSefin::nfseXml(k);
    const QStringList emitida{QStringLiteral("Emitida.")};
    // A 201 with a good key and a variable document field. The rows that use it show that a bad
    // document doesn't undo the emission, because the key already says that the note exists.
    auto comNfse = [&](const QString &campo) {
        return json(201, QJsonObject{{QStringLiteral("chaveAcesso"), k}, {QStringLiteral("nfseXmlGZipB64"), campo}});
    };

    QTest::newRow("201 emitida") << FakeSefin::emitida(k, nfse) << "emitida" << emitida << k << nfse << false;
    // The names inside an alert come with a capital or a small first letter, and both must be
    // read. complemento is optional and goes in brackets after the description.
    QTest::newRow("201 com alertas")
        << FakeSefin::emitida(k, nfse,
                              QJsonArray{QJsonObject{{QStringLiteral("Codigo"), QStringLiteral("A0123")},
                                                     {QStringLiteral("Descricao"), QStringLiteral("Alíquota diferente da do município")}},
                                         QJsonObject{{QStringLiteral("codigo"), QStringLiteral("A0200")},
                                                     {QStringLiteral("descricao"), QStringLiteral("Confira o endereço")},
                                                     {QStringLiteral("complemento"), QStringLiteral("CEP 88010-000")}}})
        << "emitida"
        << QStringList{QStringLiteral("Emitida.\nAlertas da Sefin:\nA0123: Alíquota diferente da do município\n"
                                      "A0200: Confira o endereço (CEP 88010-000)")}
        << k << nfse << false;
    // The capital may also be on the outer names, Alertas may be a single object instead of a
    // list, and 200 counts as success just like 201.
    QTest::newRow("chaves com maiúscula")
        << json(200, QJsonObject{{QStringLiteral("ChaveAcesso"), k},
                                 {QStringLiteral("NfseXmlGZipB64"), FakeSefin::gzB64(nfse)},
                                 {QStringLiteral("Alertas"), QJsonObject{{QStringLiteral("Codigo"), QStringLiteral("A1")},
                                                                          {QStringLiteral("Descricao"), QStringLiteral("Um alerta")}}}})
        << "emitida" << QStringList{QStringLiteral("Emitida.\nAlertas da Sefin:\nA1: Um alerta")} << k << nfse << false;

    // Recusas definitivas
    QTest::newRow("400 com erros")
        << FakeSefin::erro(400, QStringLiteral("E0014"), QStringLiteral("Conjunto de dados inválido"), QStringLiteral("infDPS/dCompet"))
        << "rejeitada" << QStringList{QStringLiteral("E0014: Conjunto de dados inválido (infDPS/dCompet)")} << QString()
        << QByteArray() << false;
    // With nothing readable in the body the message falls back to the status number. The next row
    // adds a plain-text body, whose tab becomes a space and whose final line break is dropped.
    QTest::newRow("400 sem corpo") << bruta(400, QByteArray()) << "rejeitada"
                                   << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 400.")} << QString()
                                   << QByteArray() << false;
    QTest::newRow("422 texto") << FakeSefin::Resposta::bytes(422, "Falha\tde validação\r\n", "text/plain") << "rejeitada"
                               << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 422: Falha de validação")}
                               << QString() << QByteArray() << false;
    // The status alone doesn't decide: a specific code such as E0312 in the body is a definite
    // refusal even under 503, while the E999 rows below stay pending.
    QTest::newRow("503 com outro código")
        << FakeSefin::erro(503, QStringLiteral("E0312"), QStringLiteral("Município não habilitado")) << "rejeitada"
        << QStringList{QStringLiteral("E0312: Município não habilitado")} << QString() << QByteArray() << false;
    QTest::newRow("erro único em \"Erro\"")
        << json(400, QJsonObject{{QStringLiteral("Erro"), QJsonObject{{QStringLiteral("codigo"), QStringLiteral("E0001")},
                                                                       {QStringLiteral("descricao"), QStringLiteral("Assinatura inválida")}}}})
        << "rejeitada" << QStringList{QStringLiteral("E0001: Assinatura inválida")} << QString() << QByteArray() << false;
    // Line breaks and control characters from the server must not reach the message. They end up
    // as single spaces, so the error stays on one line, and of the escape sequence just "[31m"
    // remains as ordinary text.
    QTest::newRow("\"Erros\" com controle")
        << json(400, QJsonObject{{QStringLiteral("Erros"),
                                  QJsonArray{QJsonObject{{QStringLiteral("Codigo"), QStringLiteral("E0002")},
                                                         {QStringLiteral("Descricao"), QStringLiteral("linha um\nlinha\u0007 dois\u202e\u001b[31m")}}}}})
        << "rejeitada" << QStringList{QStringLiteral("E0002: linha um linha dois [31m")} << QString() << QByteArray() << false;
    // Both texts must appear: the advice about the certificate and the server's own error. With an
    // empty body, as in the 403 row, the advice stands alone.
    QTest::newRow("401") << FakeSefin::erro(401, QStringLiteral("E401"), QStringLiteral("Certificado não autorizado"))
                         << "rejeitada" << QStringList{kRecusado, QStringLiteral("E401: Certificado não autorizado")}
                         << QString() << QByteArray() << false;
    QTest::newRow("403") << bruta(403, QByteArray()) << "rejeitada" << QStringList{kRecusado} << QString() << QByteArray()
                         << false;
    // Following a redirect would carry the request to another address, so the 302 itself ends the
    // attempt, with the status in the message.
    QTest::newRow("302 não é seguido")
        << FakeSefin::Resposta::bytes(302, QByteArray(), QByteArray()) << "rejeitada"
        << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 302.")} << QString() << QByteArray() << false;

    // Sem uma recusa definitiva: pendente
    QTest::newRow("429") << bruta(429, QByteArray()) << "pendente"
                         << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 429."), kTenteEnvio} << QString()
                         << QByteArray() << false;
    // Without a list of errors a 500 says nothing about the DPS, which may have been processed
    // before the failure. The raw body is still shown, to give whoever reads the message something
    // to go on.
    QTest::newRow("500 sem erro") << bruta(500, "<html>erro</html>") << "pendente"
                                  << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 500: <html>erro</html>"), kTenteEnvio}
                                  << QString() << QByteArray() << false;
    // The description itself calls E999 an error that isn't catalogued, so it proves no refusal
    // and the note stays pending.
    QTest::newRow("500 E999") << FakeSefin::erro(500, QStringLiteral("E999"), QStringLiteral("Erro não catalogado"))
                              << "pendente"
                              << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 500.\nResposta: E999: Erro não catalogado")
                                             + kTenteEnvio}
                              << QString() << QByteArray() << false;
    // One E999 in the list is enough for pendente, even beside E0312, which on its own under 503
    // is a refusal.
    QTest::newRow("503 E999 entre outros")
        << json(503, QJsonObject{{QStringLiteral("erros"),
                                  QJsonArray{QJsonObject{{QStringLiteral("Codigo"), QStringLiteral("E0312")}, {QStringLiteral("Descricao"), QStringLiteral("x")}},
                                             QJsonObject{{QStringLiteral("Codigo"), QStringLiteral("E999")}, {QStringLiteral("Descricao"), QStringLiteral("y")}}}}})
        << "pendente" << QStringList{QStringLiteral("\nResposta: E0312: x\nE999: y"), kTenteEnvio} << QString() << QByteArray() << false;

    // Respostas ruins
    const QString semChave = QStringLiteral("A Sefin Nacional respondeu HTTP 201 sem a chave de acesso da nota.");
    // A success status without a usable key must not become a refusal: the note may well exist,
    // and issuing it again under another number would make two. As pendente, it gets looked up
    // before the next attempt.
    QTest::newRow("201 não é JSON") << bruta(201, "<ok/>") << "pendente" << QStringList{semChave, kTenteEnvio} << QString()
                                    << QByteArray() << false;
    QTest::newRow("201 sem chave") << json(201, QJsonObject{{QStringLiteral("nfseXmlGZipB64"), FakeSefin::gzB64(nfse)}})
                                   << "pendente" << QStringList{semChave + kTenteEnvio} << QString() << QByteArray() << false;
    // One digit short of the 50 that a key has.
    QTest::newRow("chave de 49 dígitos")
        << json(201, QJsonObject{{QStringLiteral("chaveAcesso"), k.left(49)}, {QStringLiteral("nfseXmlGZipB64"), FakeSefin::gzB64(nfse)}})
        << "pendente" << QStringList{semChave} << QString() << QByteArray() << false;
    // 45 digits plus "/../x" make exactly 50 characters, so a check of the length alone would let
    // this pass. The key becomes part of the path /nfse/{chave}, where the slashes and dots would
    // lead to another route.
    QTest::newRow("chave com caminho")
        << json(201, QJsonObject{{QStringLiteral("chaveAcesso"), k.left(45) + QStringLiteral("/../x")}})
        << "pendente" << QStringList{semChave} << QString() << QByteArray() << false;
    // 1e49 is a number of 50 digits, but a JSON number read as a double keeps only about 16 of
    // them. A key can therefore be accepted only as a string.
    QTest::newRow("chave em número") << json(201, QJsonObject{{QStringLiteral("chaveAcesso"), 1e49}}) << "pendente"
                                     << QStringList{semChave} << QString() << QByteArray() << false;
    // From here on the key is good and just the document is not. The result is emitida without
    // XML, and the client asks for the document once through GET /nfse/{chave}.
    QTest::newRow("NFS-e fora do base64") << comNfse(QStringLiteral("não é base64!")) << "emitida" << emitida << k
                                          << QByteArray() << true;
    QTest::newRow("NFS-e sem gzip") << comNfse(QString::fromLatin1(nfse.toBase64())) << "emitida" << emitida << k
                                    << QByteArray() << true;
    // Base64 and gzip both open here; what fails is the parsing of the XML.
    QTest::newRow("NFS-e que não é XML") << comNfse(FakeSefin::gzB64("isto não é XML <")) << "emitida" << emitida << k
                                         << QByteArray() << true;
    // Well-formed XML, yet refused: it declares an entity of its own, and declarations of that
    // kind let a small text grow into a large one while it is parsed.
    QTest::newRow("NFS-e com DTD")
        << comNfse(FakeSefin::gzB64("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY b \"bbbbbbbb\">]><a>&b;&b;</a>"))
        << "emitida" << emitida << k << QByteArray() << true;
    // The field is small when compressed but opens to more than 5 MiB, above the default limit of
    // gunzip.
    QTest::newRow("NFS-e de mais de 4 MiB")
        << comNfse(FakeSefin::gzB64("<a>" + QByteArray(5 * 1024 * 1024, ' ') + "</a>")) << "emitida" << emitida << k
        << QByteArray() << true;
    QTest::newRow("NFS-e em número") << json(201, QJsonObject{{QStringLiteral("chaveAcesso"), k}, {QStringLiteral("nfseXmlGZipB64"), 7}})
                                     << "emitida" << emitida << k << QByteArray() << true;
}

void TstSefin::envio()
{
    QFETCH(FakeSefin::Resposta, resposta);
    QFETCH(QString, situacao);
    QFETCH(QStringList, trechos);
    QFETCH(QString, chave);
    QFETCH(QByteArray, xml);
    QFETCH(bool, buscouNfse);

    // A new server for each row, so requests from an earlier row can't enter the counts below.
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("POST", QStringLiteral("/nfse"), resposta);
    // a busca da NFS-e depois falha: a nota fica emitida sem o XML
    sefin.rota("GET", QStringLiteral("/nfse/{chave}"), FakeSefin::erro(500, QStringLiteral("E999"), QStringLiteral("fora do ar")));

    Recebido rec;
    int montagens = 0;
    enviar(certificado(), false, &rec, &montagens);
    // The answer arrives through the event loop, which this macro keeps running while it waits. A
    // plain sleep would stop the client as well.
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);

    QCOMPARE(rec.r.situacao, situacao);
    for (const QString &t : trechos)
        QVERIFY2(rec.r.mensagem.contains(t), qPrintable(rec.r.mensagem + QStringLiteral("\n--- sem ---\n") + t));
    QVERIFY2(semControle(rec.r.mensagem), qPrintable(rec.r.mensagem));
    QCOMPARE(rec.r.chaveAcesso, chave);
    if (xml.isEmpty())
        QVERIFY(rec.r.nfseXmlGZipB64.isEmpty());
    else
        QCOMPARE(abrir(rec.r.nfseXmlGZipB64), xml);
    // Both flags belong to the path after a 409. A plain refusal or a pending result must not make
    // the caller take another number.
    QVERIFY(!rec.r.trocarNumero);
    QVERIFY(!rec.r.http409);
    QCOMPARE(montagens, 1);
    // Exactly one POST, also in the rows with 429 and 500: the client leaves the retry to its
    // caller, because a repeat of its own could create a second note.
    QCOMPARE(sefin.dps().size(), 1);
    QCOMPARE(sefin.dps().first(), kDpsFixa);
    QCOMPARE(sefin.pedidos("GET", QStringLiteral("/nfse/")).size(), buscouNfse ? 1 : 0);
    if (buscouNfse)
        QCOMPARE(sefin.pedidos("GET", QStringLiteral("/nfse/")).first().caminho, QStringLiteral("/nfse/") + chave);
    // With consultar false there is no lookup of the DPS, whatever the answer to the POST was.
    QVERIFY(sefin.pedidos("GET", QStringLiteral("/dps/")).isEmpty());
    // Counted again at the end, to catch a second callback that arrived after the first, for
    // instance after the fetch of the document.
    QCOMPARE(rec.vezes, 1);
}

void TstSefin::semRespostaNoEnvio()
{
    // Ninguém ouvindo (a porta 9 do CTest) e a Sefin que fecha sem responder: pendente, com o texto em português
    {
        Recebido rec;
        int montagens = 0;
        // The connection is refused before the DPS can leave, yet the result is pendente like any
        // other missing answer; the client doesn't try to draw a firmer conclusion from the kind
        // of network error.
        qputenv("ONDREL_NFSE_TESTE", "https://127.0.0.1:9");
        enviar(certificado(), false, &rec, &montagens);
        QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
        QCOMPARE(rec.r.situacao, QStringLiteral("pendente"));
        QCOMPARE(rec.r.mensagem, QStringLiteral("Sem resposta da Sefin Nacional (a conexão foi recusada).") + kTenteEnvio);
        QVERIFY(!rec.r.trocarNumero);
    }
    // A que fecha sem responder, e a que manda o cabeçalho da nota emitida e cai no meio do corpo (não é nota
    // nenhuma, nem recusa: fica pendente, para a consulta antes de mandar de novo)
    FakeSefin::Resposta cortada = FakeSefin::emitida(FakeSefin::chave(7), FakeSefin::nfseXml(FakeSefin::chave(7)));
    cortada.cortarCorpoEm = cortada.corpo.size() / 2;
    for (const FakeSefin::Resposta &resposta : {semResponder(), cortada}) {
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse"), resposta);
        Recebido rec;
        int montagens = 0;
        enviar(certificado(), false, &rec, &montagens);
        QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
        QCOMPARE(rec.r.situacao, QStringLiteral("pendente"));
        // O texto em português mesmo quando o cabeçalho chegou antes da queda
        QCOMPARE(rec.r.mensagem, QStringLiteral("Sem resposta da Sefin Nacional (a conexão foi fechada antes da resposta).")
                                     + kTenteEnvio);
        // Nothing from the half that arrived may be used, even if the key was in it: a reply that
        // broke off is no evidence of a note.
        QVERIFY(rec.r.chaveAcesso.isEmpty());
        QVERIFY(!rec.r.trocarNumero);
        QCOMPARE(montagens, 1);
        // At least one arrival is asked for, not exactly one, since the network layer may send a
        // request again when a connection drops. The builder has still run a single time, so a
        // repeat would carry the same DPS and not a new one.
        QVERIFY(!sefin.dps().isEmpty());
    }
}

void TstSefin::corpoDoEnvio()
{
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(chave1(), FakeSefin::nfseXml(chave1())));
    Recebido rec;
    int montagens = 0;
    // Calls enviarDps directly instead of through enviar in order to use environment "1", which
    // the other sending tests don't cover.
    OndrelNfse::enviarDps(certificado(), QStringLiteral("1"), kIdDps, false, montadorFixo(&montagens), rec.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
    QCOMPARE(rec.r.situacao, QStringLiteral("emitida"));

    const FakeSefin::Pedido p = sefin.pedidos().first();
    QCOMPARE(p.metodo, QByteArray("POST"));
    QCOMPARE(p.caminho, QStringLiteral("/nfse"));
    // Just the beginning is compared, so a charset after the type is allowed.
    QVERIFY2(p.cabecalho("content-type").startsWith("application/json"), p.cabecalho("content-type").constData());
    const QJsonDocument doc = QJsonDocument::fromJson(p.corpo);
    QVERIFY(doc.isObject());
    // Comparing the whole list of names also catches a field too many, not just a missing one.
    QCOMPARE(doc.object().keys(), QStringList{QStringLiteral("dpsXmlGZipB64")});
    // gzip de verdade (não o qCompress do Qt), com o que o montador deu
    QVERIFY(p.gz.startsWith("\x1f\x8b"));
    QCOMPARE(p.xml, kDpsFixa);
}

// --- 409: a DPS já tinha chegado; a consulta decide
void TstSefin::conflito_data()
{
    // The reply to GET /dps/{id}, which the client makes by itself after the 409. comXml says
    // whether the row ends with a key and a fetched document.
    QTest::addColumn<FakeSefin::Resposta>("consulta");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QStringList>("trechos");
    QTest::addColumn<bool>("trocarNumero");
    QTest::addColumn<bool>("comXml");

    const QString conflito = QStringLiteral("E0014: DPS já informada");
    const QString usado = QStringLiteral("\nO número da DPS já tinha sido usado; na próxima tentativa o tarvelo usa outro.");
    // The POST says that the DPS is known and the lookup says that there is no note for it, so the
    // number is spent without a result. Just this row sets trocarNumero, which tells the caller to
    // take another number next time.
    QTest::newRow("404: o número troca") << FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("DPS não encontrada"))
                                         << "rejeitada" << QStringList{conflito + usado} << true << false;
    // The lookup supplies the key; the document comes from a second GET, on /nfse/{chave}.
    QTest::newRow("200: já estava") << FakeSefin::dpsEncontrada(chave1()) << "emitida"
                                    << QStringList{QStringLiteral("Emitida (já estava na Sefin).")} << false << true;
    // Uma consulta que só falhou não prova nada: trocar o número daria duas notas para o mesmo serviço
    QTest::newRow("503") << bruta(503, QByteArray()) << "pendente"
                         << QStringList{conflito, QStringLiteral("A Sefin Nacional respondeu HTTP 503."), kTenteEnvio} << false
                         << false;
    QTest::newRow("500 E999") << FakeSefin::erro(500, QStringLiteral("E999"), QStringLiteral("instável")) << "pendente"
                              << QStringList{QStringLiteral("\nResposta: E999: instável"), kTenteEnvio} << false << false;
    QTest::newRow("429") << bruta(429, QByteArray()) << "pendente" << QStringList{kTenteEnvio} << false << false;
    // The fragment stops at the open bracket because the reason inside isn't fixed by this row.
    QTest::newRow("sem resposta") << semResponder() << "pendente"
                                  << QStringList{QStringLiteral("Sem resposta da Sefin Nacional ("), kTenteEnvio} << false << false;
    // A lookup that succeeds without a usable key proves neither that the note exists nor that it
    // doesn't, so the number has to be kept.
    QTest::newRow("200 sem chave") << json(200, QJsonObject{{QStringLiteral("chaveAcesso"), QStringLiteral("123")}})
                                   << "pendente"
                                   << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 200 sem a chave de acesso da nota."),
                                                  kTenteEnvio}
                                   << false << false;
    // In envio_data a 403 is a refusal, but here the POST had already been answered. A lookup that
    // was turned away just leaves the question open, so the result is pendente with the same
    // advice about the certificate.
    QTest::newRow("403") << bruta(403, QByteArray()) << "pendente" << QStringList{kRecusado, kTenteEnvio} << false << false;
}

void TstSefin::conflito()
{
    QFETCH(FakeSefin::Resposta, consulta);
    QFETCH(QString, situacao);
    QFETCH(QStringList, trechos);
    QFETCH(bool, trocarNumero);
    QFETCH(bool, comXml);

    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::erro(409, QStringLiteral("E0014"), QStringLiteral("DPS já informada")));
    sefin.rota("GET", QStringLiteral("/dps/{id}"), consulta);
    // Present in all rows, so that a fetch made by mistake would be answered and then caught by
    // the last check of this test.
    sefin.rota("GET", QStringLiteral("/nfse/{chave}"), FakeSefin::nfse(FakeSefin::nfseXml(chave1())));

    Recebido rec;
    int montagens = 0;
    enviar(certificado(), false, &rec, &montagens);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);

    QCOMPARE(rec.r.situacao, situacao);
    for (const QString &t : trechos)
        QVERIFY2(rec.r.mensagem.contains(t), qPrintable(rec.r.mensagem + QStringLiteral("\n--- sem ---\n") + t));
    QCOMPARE(rec.r.trocarNumero, trocarNumero);
    // Stays true whatever the lookup decided, so the caller can still see that the POST ended in a
    // conflict.
    QVERIFY(rec.r.http409);
    QCOMPARE(montagens, 1);
    // The 409 must not lead to a second POST, not even when the lookup answers 404; a new attempt
    // with another number is up to the caller.
    QCOMPARE(sefin.dps().size(), 1);
    const auto consultas = sefin.pedidos("GET", QStringLiteral("/dps/"));
    // At least one lookup, not exactly one: repeating a GET creates nothing on the server, and the
    // row without a reply may see more than one.
    QVERIFY(!consultas.isEmpty());
    QCOMPARE(consultas.first().caminho, QStringLiteral("/dps/") + kIdDps);
    if (comXml) {
        QCOMPARE(rec.r.chaveAcesso, chave1());
        QCOMPARE(abrir(rec.r.nfseXmlGZipB64), FakeSefin::nfseXml(chave1()));
        QCOMPARE(sefin.pedidos("GET", QStringLiteral("/nfse/")).first().caminho, QStringLiteral("/nfse/") + chave1());
    } else {
        // Without a key there is nothing to fetch, so no request may go to /nfse/ either.
        QVERIFY(rec.r.chaveAcesso.isEmpty());
        QVERIFY(sefin.pedidos("GET", QStringLiteral("/nfse/")).isEmpty());
    }
}

// --- A consulta antes do envio (a nota que ficou pendente)
void TstSefin::consultaAntes_data()
{
    QTest::addColumn<FakeSefin::Resposta>("consulta");
    QTest::addColumn<FakeSefin::Resposta>("busca"); // GET /nfse/{chave}
    QTest::addColumn<QString>("situacao");
    // Empty when the text isn't fixed to the letter; the test then compares just its beginning and
    // its end.
    QTest::addColumn<QString>("mensagem");
    // Says whether the builder ran and a POST went out; the two must go together.
    QTest::addColumn<bool>("enviou");
    QTest::addColumn<QByteArray>("xml");

    const QByteArray nfse = FakeSefin::nfseXml(chave1());
    const FakeSefin::Resposta achou = FakeSefin::dpsEncontrada(chave1());
    // Fills the busca column in rows where no fetch of the document is expected.
    const FakeSefin::Resposta nada = FakeSefin::erro(404, QStringLiteral("X"), QStringLiteral("y"));
    // The one row that sends, because a 404 is the proof that the note doesn't exist yet. With
    // anything less certain enviou must be false, or a pending note could be issued twice.
    QTest::newRow("404: envia") << FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("DPS não encontrada")) << nada
                                << "emitida" << "Emitida." << true << nfse;
    QTest::newRow("200: confirmada depois, com o XML buscado")
        << achou << FakeSefin::nfse(nfse) << "emitida" << "Emitida (confirmada depois)." << false << nfse;
    // The key already settles that the note exists, so a failed fetch costs just the document. The
    // next two rows fail in other ways: XML that isn't well formed and a connection closed without
    // a reply.
    QTest::newRow("200: a busca do XML falha")
        << achou << bruta(500, QByteArray()) << "emitida" << "Emitida (confirmada depois)." << false << QByteArray();
    QTest::newRow("200: a busca devolve lixo")
        << achou << json(200, QJsonObject{{QStringLiteral("nfseXmlGZipB64"), FakeSefin::gzB64("<a><b></a>")}}) << "emitida"
        << "Emitida (confirmada depois)." << false << QByteArray();
    QTest::newRow("200: a busca não responde") << achou << semResponder() << "emitida" << "Emitida (confirmada depois)."
                                               << false << QByteArray();
    // Nothing was posted in this attempt, so the text just asks to try again later and doesn't use
    // the hint that follows a POST.
    QTest::newRow("503") << bruta(503, QByteArray()) << nada << "pendente"
                         << QStringLiteral("A Sefin Nacional respondeu HTTP 503.") + kTenteDaquiAPouco << false << QByteArray();
    QTest::newRow("sem resposta") << semResponder() << nada << "pendente" << QString() << false << QByteArray();
    // The key has 51 digits, one too many, and so proves nothing.
    QTest::newRow("200 com chave ruim") << json(200, QJsonObject{{QStringLiteral("chaveAcesso"), chave1() + QStringLiteral("0")}})
                                        << nada << "pendente"
                                        << QStringLiteral("A Sefin Nacional respondeu HTTP 200 sem a chave de acesso da nota.")
                                               + kTenteDaquiAPouco
                                        << false << QByteArray();
}

void TstSefin::consultaAntes()
{
    QFETCH(FakeSefin::Resposta, consulta);
    QFETCH(FakeSefin::Resposta, busca);
    QFETCH(QString, situacao);
    QFETCH(QString, mensagem);
    QFETCH(bool, enviou);
    QFETCH(QByteArray, xml);

    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("GET", QStringLiteral("/dps/{id}"), consulta);
    sefin.rota("GET", QStringLiteral("/nfse/{chave}"), busca);
    // The POST route is ready in all rows, so a send made by mistake would succeed and show up in
    // the counts instead of failing for lack of a route.
    sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(chave1(), FakeSefin::nfseXml(chave1())));

    Recebido rec;
    int montagens = 0;
    enviar(certificado(), true, &rec, &montagens);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);

    QCOMPARE(rec.r.situacao, situacao);
    if (mensagem.isEmpty()) {
        QVERIFY2(rec.r.mensagem.startsWith(QStringLiteral("Sem resposta da Sefin Nacional (")), qPrintable(rec.r.mensagem));
        QVERIFY2(rec.r.mensagem.endsWith(kTenteDaquiAPouco), qPrintable(rec.r.mensagem));
    } else {
        QCOMPARE(rec.r.mensagem, mensagem);
    }
    // Proves that the DPS is built after the lookup and not in advance: in the rows that don't
    // send, the builder isn't called at all.
    QCOMPARE(montagens, enviou ? 1 : 0);
    QCOMPARE(sefin.dps().size(), enviou ? 1 : 0);
    // The lookup has to be the first request of all; made after the POST it could no longer
    // prevent a second note.
    QCOMPARE(sefin.pedidos().first().caminho, QStringLiteral("/dps/") + kIdDps);
    if (situacao == QLatin1String("emitida"))
        QCOMPARE(rec.r.chaveAcesso, chave1());
    else
        QVERIFY(rec.r.chaveAcesso.isEmpty());
    if (xml.isEmpty())
        QVERIFY(rec.r.nfseXmlGZipB64.isEmpty());
    else
        QCOMPARE(abrir(rec.r.nfseXmlGZipB64), xml);
    QVERIFY(!rec.r.trocarNumero);
}

void TstSefin::montadorSemXml_data()
{
    QTest::addColumn<QString>("erro");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("com o motivo") << QStringLiteral("A nota precisa de 1 a 20 cobranças.")
                                  << QStringLiteral("A nota precisa de 1 a 20 cobranças.");
    // A builder that gives neither XML nor a reason must still lead to a message that isn't empty.
    QTest::newRow("sem motivo") << QString() << QStringLiteral("Não foi possível montar a nota.");
}

void TstSefin::montadorSemXml()
{
    QFETCH(QString, erro);
    QFETCH(QString, mensagem);
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    // Used in the second turn of the loop, where the 404 lets the client go on from the lookup to
    // the builder.
    sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("não há")));
    // The failure has to end the same way with and without the lookup: rejeitada, because no DPS
    // left the machine, and no POST.
    for (bool consultar : {false, true}) {
        // The server is shared by both turns, so the list is emptied to keep the final check about
        // the current one.
        sefin.limparPedidos();
        Recebido rec;
        int montagens = 0;
        OndrelNfse::enviarDps(certificado(), QStringLiteral("2"), kIdDps, consultar, montadorFixo(&montagens, QByteArray(), erro),
                              rec.fim(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
        QCOMPARE(rec.r.situacao, QStringLiteral("rejeitada"));
        QCOMPARE(rec.r.mensagem, mensagem);
        QCOMPARE(montagens, 1);
        QVERIFY(sefin.pedidos("POST", QStringLiteral("/")).isEmpty());
    }
}

void TstSefin::dpsMontadaDeVerdade()
{
    const auto c = certificado();
    std::string erro;
    // A trial without the network: if the data or the certificate can't produce a DPS, the reason
    // shows here instead of as a bare rejeitada further down. The result is thrown away, and the
    // builder below makes its own.
    const bool montou = !NfseCore::dpsAssinada(dadosDaCota(), *c, &erro).empty();
    QVERIFY2(montou, erro.c_str());

    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(chave1(), FakeSefin::nfseXml(chave1())));
    Recebido rec;
    OndrelNfse::enviarDps(
        c, QStringLiteral("2"), kIdDps, false,
        [c](QString *e) {
            std::string motivo;
            // Runs from inside the client, after enviarDps was called, which is why the lambda
            // holds its own copy of the shared pointer c. If xml came back empty, the text left in
            // *e would become the message, as montadorSemXml shows.
            const std::string xml = NfseCore::dpsAssinada(dadosDaCota(), *c, &motivo);
            *e = QString::fromStdString(motivo);
            return QByteArray::fromStdString(xml);
        },
        rec.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
    QCOMPARE(rec.r.situacao, QStringLiteral("emitida"));
    QCOMPARE(sefin.dps().size(), 1);
    const QByteArray dps = sefin.dps().first();
    // Both checkers return an empty text when all is well and the reason otherwise. They look at
    // the bytes that the server received, so a change made during compression or transport would
    // break the signature here.
    const QString esquema = ConferirXml::esquemaDps(dps);
    QVERIFY2(esquema.isEmpty(), qPrintable(esquema));
    const QString assinatura = ConferirXml::assinatura(dps, QStringLiteral("infDPS"));
    QVERIFY2(assinatura.isEmpty(), qPrintable(assinatura));
}

// --- O TLS mútuo
void TstSefin::tlsMutuo()
{
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    // testarConexao asks for a DPS with HEAD. A 404 serves as a good answer, because it can only
    // come after the certificate was accepted.
    sefin.rota("HEAD", QStringLiteral("/dps/{id}"), bruta(404, QByteArray()));
    RecebidoTeste rec;
    OndrelNfse::testarConexao(QStringLiteral("2"), certificado(), rec.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
    QVERIFY2(rec.aceito, qPrintable(rec.mensagem));

    const auto &pki = CertificadosTeste::pki();
    const FakeSefin::Pedido p = sefin.ultimo();
    // The server must have seen the holder's certificate and, in the next check, the intermediate
    // one too. Without the intermediate a server that knows just the root can't connect the two,
    // which semCadeiaNaoEntra shows from the other side.
    QCOMPARE(p.certificadoCliente, QSslCertificate::fromData(lerPem(pki.a1CnpjCertPem), QSsl::Pem).first());
    QVERIFY(p.cadeiaCliente.contains(QSslCertificate::fromData(lerPem(pki.intermediariaPem), QSsl::Pem).first()));
}

void TstSefin::trocaDeCertificado()
{
    // Dois titulares seguidos no mesmo servidor: cada pedido vai com o seu certificado
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("HEAD", QStringLiteral("/dps/{id}"), bruta(404, QByteArray()));
    const auto cnpj = certificado();
    const auto cpf = certificadoCpf();
    // The third turn returns to the first holder. A connection or TLS session kept from the
    // previous certificate would show up as the wrong holder at one of the two changes.
    const QList<std::shared_ptr<NfseCore::Certificado>> ordem{cnpj, cpf, cnpj};
    for (const auto &c : ordem) {
        RecebidoTeste rec;
        OndrelNfse::testarConexao(QStringLiteral("2"), c, rec.fim(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
        QVERIFY2(rec.aceito, qPrintable(rec.mensagem));
        // Compares the whole certificate with the one given to this request, not just the name in
        // it.
        QCOMPARE(sefin.ultimo().certificadoCliente,
                 QSslCertificate::fromData(QByteArray::fromStdString(c->certificadoPem), QSsl::Pem).first());
    }
    QCOMPARE(sefin.pedidos().size(), 3);

    // Ao mesmo tempo: o segundo titular espera a vez, e cada um chega com o seu
    sefin.limparPedidos();
    // One receiver for each request, since the three are started without waiting in between and
    // may finish in a different order.
    RecebidoTeste a, b, c;
    OndrelNfse::testarConexao(QStringLiteral("2"), cnpj, a.fim(), nullptr);
    OndrelNfse::testarConexao(QStringLiteral("2"), cpf, b.fim(), nullptr);
    OndrelNfse::testarConexao(QStringLiteral("2"), cnpj, c.fim(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(a.vezes == 1 && b.vezes == 1 && c.vezes == 1, 30000);
    QVERIFY(a.aceito && b.aceito && c.aceito);
    QCOMPARE(sefin.pedidos().size(), 3);
    int doCpf = 0;
    // Adding the bool adds 0 or 1, so this counts the requests whose common name contains the CPF.
    // The order of arrival isn't checked, just that one of the three came from that holder.
    for (const FakeSefin::Pedido &p : sefin.pedidos())
        doCpf += p.certificadoCliente.subjectInfo(QSslCertificate::CommonName).join(QString()).contains(QStringLiteral("52998224725"));
    QCOMPARE(doCpf, 1);
}

void TstSefin::semCadeiaNaoEntra_data()
{
    // The refusal shows itself at a different moment in each protocol version, yet the client must
    // reach the same conclusion and the same text in both.
    QTest::addColumn<bool>("tls12");
    QTest::newRow("TLS 1.3") << false; // a recusa chega depois do aperto de mão visto do cliente
    QTest::newRow("TLS 1.2") << true;  // a recusa chega no aperto de mão
}

void TstSefin::semCadeiaNaoEntra()
{
    QFETCH(bool, tls12);
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    if (tls12)
        sefin.soTls12();
    sefin.apontar();
    // A request that got through would be answered with an issued note, so it couldn't be mistaken
    // for a refusal.
    sefin.rota("*", QStringLiteral("*"), FakeSefin::emitida(chave1(), FakeSefin::nfseXml(chave1())));
    const auto c = certificado(false);

    Recebido rec;
    int montagens = 0;
    enviar(c, false, &rec, &montagens);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
    // Turned away before any HTTP, the DPS can't have arrived. This is therefore a definite
    // refusal with the same text as a 403, and not a missing answer as with a dropped connection.
    QVERIFY2(rec.r.situacao == QLatin1String("rejeitada"), qPrintable(rec.r.mensagem));
    QCOMPARE(rec.r.mensagem, kRecusado);

    RecebidoTeste teste;
    OndrelNfse::testarConexao(QStringLiteral("2"), c, teste.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(teste.vezes, 1, 30000);
    QVERIFY(!teste.aceito);
    QCOMPARE(teste.mensagem, kRecusado);

    // com a consulta antes: não se sabe se a nota existe, fica pendente
    Recebido consulta;
    enviar(c, true, &consulta, &montagens);
    QTRY_COMPARE_WITH_TIMEOUT(consulta.vezes, 1, 30000);
    QCOMPARE(consulta.r.situacao, QStringLiteral("pendente"));
    QCOMPARE(consulta.r.mensagem, kRecusado + kTenteDaquiAPouco);

    // After three attempts there is no HTTP request on the server, just failures of TLS, which
    // confirms where the refusal took place.
    QVERIFY(sefin.pedidos().isEmpty());
    QVERIFY(!sefin.falhasDeTls().isEmpty());
}

void TstSefin::servidorForaDaRaiz()
{
    // A self-signed certificate doesn't descend from the root added in initTestCase, so the client
    // has no ground to accept this server.
    FakeSefin sefin(FakeSefin::Identidade::Autoassinada);
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("*", QStringLiteral("*"), FakeSefin::emitida(chave1(), FakeSefin::nfseXml(chave1())));
    // The bracket stays open because a detail may follow; the tests compare just this beginning.
    const QString naoProvou = QStringLiteral("Sem resposta da Sefin Nacional (o servidor não provou ser a Sefin Nacional");

    Recebido rec;
    int montagens = 0;
    enviar(certificado(), false, &rec, &montagens);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
    // pendente and not rejeitada: it is the server that failed to identify itself, and nobody has
    // judged the DPS or the client's certificate.
    QCOMPARE(rec.r.situacao, QStringLiteral("pendente"));
    QVERIFY2(rec.r.mensagem.startsWith(naoProvou), qPrintable(rec.r.mensagem));
    QVERIFY(rec.r.mensagem.endsWith(kTenteEnvio));

    RecebidoTeste teste;
    OndrelNfse::testarConexao(QStringLiteral("2"), certificado(), teste.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(teste.vezes, 1, 30000);
    QVERIFY(!teste.aceito);
    QVERIFY2(teste.mensagem.startsWith(naoProvou), qPrintable(teste.mensagem));

    // The client broke off during the handshake, so the DPS wasn't handed to a server that it
    // couldn't identify, although the route above would have answered.
    QVERIFY(sefin.pedidos().isEmpty());
}

void TstSefin::semChave()
{
    // Sem chave (apagada) ou sem certificado: a resposta vem na hora, sem pedido
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    auto apagado = certificado();
    // Just the key is erased and the certificate itself remains, so the client has to look at the
    // key and not merely at whether the object exists.
    apagado->apagarChave();
    // An object without its key and a null pointer must be treated alike by the three operations.
    for (const auto &c : {apagado, std::shared_ptr<NfseCore::Certificado>()}) {
        Recebido rec;
        int montagens = 0;
        enviar(c, true, &rec, &montagens);
        // Compared without waiting, because here the callback runs before the function returns.
        // Callers have to be ready for it during the call itself, for example with the state it
        // touches already set up.
        QCOMPARE(rec.vezes, 1);
        QCOMPARE(rec.r.situacao, QStringLiteral("rejeitada"));
        QCOMPARE(rec.r.mensagem, QStringLiteral("O certificado não está carregado."));
        // The certificate is checked before the builder and before the lookup asked for with true.
        QCOMPARE(montagens, 0);

        RecebidoCancelamento can;
        OndrelNfse::cancelar(c, QStringLiteral("2"), chave1(), QStringLiteral("1"), QStringLiteral("Valor errado na nota"), can.fim(),
                             nullptr);
        QCOMPARE(can.vezes, 1);
        QVERIFY(!can.r.aceito);
        QCOMPARE(can.r.mensagem, QStringLiteral("O certificado não está carregado."));

        RecebidoTeste teste;
        OndrelNfse::testarConexao(QStringLiteral("2"), c, teste.fim(), nullptr);
        QCOMPARE(teste.vezes, 1);
        QVERIFY(!teste.aceito);
        QCOMPARE(teste.mensagem, QStringLiteral("O certificado não está carregado."));
    }
    QVERIFY(sefin.pedidos().isEmpty());
    // Not even a TLS connection was opened, which a count of HTTP requests alone wouldn't show.
    QCOMPARE(sefin.conexoesCifradas(), 0);
}

void TstSefin::guardaDestruido()
{
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    // Allocated with new because the route below deletes it while the request is open. vigia turns
    // null by itself when that happens.
    auto *guarda = new QObject;
    QPointer<QObject> vigia(guarda);
    // O guarda morre enquanto a Sefin atende: a resposta chega sem ninguém para recebê-la
    sefin.rota("POST", QStringLiteral("/nfse"), [&vigia](const FakeSefin::Pedido &) {
        // Deletes through vigia and not through guarda: if the route ran a second time, the
        // pointer would be null and the delete would do nothing.
        delete vigia.data();
        return FakeSefin::emitida(chave1(), FakeSefin::nfseXml(chave1()));
    });
    sefin.rota("HEAD", QStringLiteral("/dps/{id}"), bruta(404, QByteArray()));
    Recebido rec;
    int montagens = 0;
    enviar(certificado(), false, &rec, &montagens, guarda);
    // rec can't be waited for, since it must stay at zero; the arrival at the server is the sign
    // that the guard is gone.
    QVERIFY(sefin.esperarPedidos(1));
    QVERIFY(vigia.isNull());
    // Um pedido depois, sem guarda: quando ele conclui, o primeiro já acabou
    RecebidoTeste depois;
    OndrelNfse::testarConexao(QStringLiteral("2"), certificado(), depois.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(depois.vezes, 1, 30000);
    // The zero means something just because the later request has already finished. Checked right
    // after the POST arrived, it would be zero even with a callback still on its way.
    QCOMPARE(rec.vezes, 0);

    // O guarda vivo até o fim: conclui uma vez
    QObject vivo;
    // Replaces the route that deletes the guard with a plain answer, so the second half differs
    // just in the guard staying alive.
    sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(chave1(), FakeSefin::nfseXml(chave1())));
    Recebido rec2;
    enviar(certificado(), false, &rec2, &montagens, &vivo);
    QTRY_COMPARE_WITH_TIMEOUT(rec2.vezes, 1, 30000);
    QCOMPARE(rec2.r.situacao, QStringLiteral("emitida"));
}

void TstSefin::guardaDestruidoNaConsulta()
{
    // O guarda morre durante a consulta: o montador (que mexe no guarda) não roda e nada é enviado
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    auto *guarda = new QObject;
    QPointer<QObject> vigia(guarda);
    // A 404 normally leads on to the builder and the POST, as in consultaAntes. With the guard
    // destroyed at this very moment, neither may follow.
    sefin.rota("GET", QStringLiteral("/dps/{id}"), [&vigia](const FakeSefin::Pedido &) {
        delete vigia.data();
        return FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("não há"));
    });
    // The later connection test uses HEAD on the same path as the lookup's GET, so each method
    // needs a route of its own.
    sefin.rota("HEAD", QStringLiteral("/dps/{id}"), bruta(404, QByteArray()));
    Recebido rec;
    int montagens = 0;
    enviar(certificado(), true, &rec, &montagens, guarda);
    QVERIFY(sefin.esperarPedidos(1));
    RecebidoTeste depois;
    OndrelNfse::testarConexao(QStringLiteral("2"), certificado(), depois.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(depois.vezes, 1, 30000);
    QCOMPARE(rec.vezes, 0);
    QCOMPARE(montagens, 0);
    QVERIFY(sefin.pedidos("POST", QStringLiteral("/")).isEmpty());
}

// --- O cancelamento (com um pedido de evento fixo; a montagem do evento tem o seu teste)
void TstSefin::cancelamento_data()
{
    QTest::addColumn<FakeSefin::Resposta>("resposta");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<QStringList>("trechos");

    const QByteArray ev = FakeSefin::eventoXml(chave1());
    auto comEvento = [](const QJsonValue &v) { return json(201, QJsonObject{{QStringLiteral("eventoXmlGZipB64"), v}}); };
    // This heading goes with definite refusals. The rows for server errors, a missing answer or a
    // missing event carry the bare cause instead, most of them with the hint to try again.
    const QString recusou = QStringLiteral("A Sefin recusou o cancelamento:\n");
    QTest::newRow("aceito") << FakeSefin::evento(ev) << true
                            << QStringList{QStringLiteral("A Sefin aceitou o cancelamento. A nota está cancelada.")};
    // As in the emission, the capital first letter must be read and 200 is as good as 201.
    QTest::newRow("aceito, chave maiúscula")
        << json(200, QJsonObject{{QStringLiteral("EventoXmlGZipB64"), FakeSefin::gzB64(ev)}}) << true
        << QStringList{QStringLiteral("A Sefin aceitou o cancelamento. A nota está cancelada.")};
    // Even when the server says that a cancellation exists already, aceito is false: this reply
    // brings no registered event that could be kept.
    QTest::newRow("recusado com erros")
        << FakeSefin::erro(400, QStringLiteral("E0840"), QStringLiteral("Já existe evento de cancelamento para a nota"))
        << false << QStringList{recusou + QStringLiteral("E0840: Já existe evento de cancelamento para a nota")};
    // A 404 is a refusal here, while for the lookup in consultaAntes it is the signal to go ahead.
    QTest::newRow("recusado sem erros") << bruta(404, QByteArray()) << false
                                        << QStringList{recusou + QStringLiteral("A Sefin Nacional respondeu HTTP 404.")};
    QTest::newRow("recusado por certificado") << bruta(403, QByteArray()) << false << QStringList{recusou + kRecusado};
    // A server error leaves open whether the event was registered, so the text neither claims a
    // refusal nor a cancellation.
    QTest::newRow("500") << bruta(500, QByteArray()) << false
                         << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 500.") + kTenteDaquiAPouco};
    QTest::newRow("502 com erros") << FakeSefin::erro(502, QStringLiteral("E999"), QStringLiteral("Tente mais tarde")) << false
                                   << QStringList{QStringLiteral("A Sefin Nacional respondeu HTTP 502.\nResposta: E999: Tente mais tarde")
                                                  + kTenteDaquiAPouco};
    QTest::newRow("sem resposta") << semResponder() << false
                                  << QStringList{QStringLiteral("Sem resposta da Sefin Nacional ("), kTenteDaquiAPouco};
    // A success status counts only with the event in hand, because that document is what shows the
    // cancellation. The rows below fail at one layer after another: no field, no JSON, bad base64,
    // no gzip, no XML, too large.
    const QString semEvento = QStringLiteral("A Sefin Nacional respondeu HTTP 201 sem o evento de cancelamento registrado.");
    QTest::newRow("201 sem evento") << json(201, QJsonObject()) << false << QStringList{semEvento + kTenteDaquiAPouco};
    QTest::newRow("201 não é JSON") << bruta(201, "ok") << false << QStringList{semEvento};
    QTest::newRow("evento fora do base64") << comEvento(QStringLiteral("%%%")) << false << QStringList{semEvento};
    QTest::newRow("evento sem gzip") << comEvento(QString::fromLatin1(ev.toBase64())) << false << QStringList{semEvento};
    QTest::newRow("evento que não é XML") << comEvento(FakeSefin::gzB64("evento")) << false << QStringList{semEvento};
    // The spaces and the seven characters of the tags open to 4194312 bytes, just above the limit
    // of 4194304.
    QTest::newRow("evento de mais de 4 MiB")
        << comEvento(FakeSefin::gzB64("<e>" + QByteArray(4 * 1024 * 1024 + 1, ' ') + "</e>")) << false << QStringList{semEvento};
}

void TstSefin::cancelamento()
{
    QFETCH(FakeSefin::Resposta, resposta);
    QFETCH(bool, aceito);
    QFETCH(QStringList, trechos);

    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), resposta);
    // Neither complete nor signed: enviarCancelamento carries the bytes it is given, and the test
    // checks at the end that they arrive unchanged.
    const QByteArray pedido = "<pedRegEvento versao=\"1.01\"><infPedReg Id=\"PRE" + chave1().toLatin1()
                              + "101101\"><xMotivo>Valor errado</xMotivo></infPedReg></pedRegEvento>";
    RecebidoCancelamento rec;
    // Starts at the transport step. cancelar, used in cancelamentoDeVerdade, first builds and
    // signs the event.
    OndrelNfse::Sefin::enviarCancelamento(certificado(), QStringLiteral("2"), chave1(), pedido, rec.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);

    QCOMPARE(rec.r.aceito, aceito);
    for (const QString &t : trechos)
        QVERIFY2(rec.r.mensagem.contains(t), qPrintable(rec.r.mensagem + QStringLiteral("\n--- sem ---\n") + t));
    // A result that isn't accepted must leave the event field empty, so a caller can't store a
    // document that failed one of the checks.
    if (aceito)
        QCOMPARE(abrir(rec.r.eventoXmlGZipB64), FakeSefin::eventoXml(chave1()));
    else
        QVERIFY(rec.r.eventoXmlGZipB64.isEmpty());

    const FakeSefin::Pedido p = sefin.pedidos().first();
    QCOMPARE(p.caminho, QStringLiteral("/nfse/") + chave1() + QStringLiteral("/eventos"));
    QCOMPARE(p.json().keys(), QStringList{QStringLiteral("pedidoRegistroEventoXmlGZipB64")});
    QVERIFY(p.gz.startsWith("\x1f\x8b"));
    // The comparison is byte for byte, since a signed event wouldn't survive even a change of
    // spacing.
    QCOMPARE(sefin.eventos().first(), pedido);
    QCOMPARE(rec.vezes, 1);
}

void TstSefin::cancelamentoRecusadoAntes_data()
{
    QTest::addColumn<QString>("chave");
    QTest::newRow("49 dígitos") << chave1().left(49);
    // Too long is as wrong as too short; a check that just looks for 50 digits at the beginning
    // would let this one pass.
    QTest::newRow("51 dígitos") << chave1() + QStringLiteral("1");
    // Fifty characters but not fifty digits. The next row does the same with a slash, which would
    // split the path /nfse/{chave}/eventos in another place.
    QTest::newRow("com letra") << chave1().left(49) + QStringLiteral("a");
    QTest::newRow("com barra") << chave1().left(49) + QStringLiteral("/");
    QTest::newRow("vazia") << QString();
}

void TstSefin::cancelamentoRecusadoAntes()
{
    QFETCH(QString, chave);
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    RecebidoCancelamento rec;
    OndrelNfse::cancelar(certificado(), QStringLiteral("2"), chave, QStringLiteral("1"), QStringLiteral("Valor errado na nota"),
                         rec.fim(), nullptr);
    // Refused during the call itself, so no waiting is needed.
    QCOMPARE(rec.vezes, 1);
    QVERIFY(!rec.r.aceito);
    QCOMPARE(rec.r.mensagem, QStringLiteral("A chave de acesso da nota não é válida (são 50 dígitos)."));
    RecebidoCancelamento rec2;
    // The transport function can be called on its own, so it has to check the key as well; calling
    // it directly must not get round the rule in cancelar.
    OndrelNfse::Sefin::enviarCancelamento(certificado(), QStringLiteral("2"), chave, "<a/>", rec2.fim(), nullptr);
    QCOMPARE(rec2.vezes, 1);
    QCOMPARE(rec2.r.mensagem, rec.r.mensagem);
    QCOMPARE(sefin.conexoesCifradas(), 0);
}

void TstSefin::cancelamentoDeVerdade()
{
    const auto c = certificado();
    // A rehearsal with its own data, so that an event that can't be built or signed shows the
    // reason here. The event that is sent is built again by cancelar, with another motive code,
    // text and time.
    NfseCore::Cancelamento ensaio;
    ensaio.chNFSe = chave1().toStdString();
    ensaio.cMotivo = "1";
    ensaio.xMotivo = "Valor errado na nota";
    ensaio.dhEvento = OndrelNfse::dhEmiAgora().toStdString();
    ensaio.verAplic = "Tarvelo 0.0.24";
    std::string erro;
    const bool montou = !NfseCore::cancelamentoAssinado(ensaio, *c, &erro).empty();
    QVERIFY2(montou, erro.c_str());

    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), FakeSefin::evento(FakeSefin::eventoXml(chave1())));
    RecebidoCancelamento rec;
    // The reason contains a long dash, a no-break space and an ellipsis, signs that textoParaNota
    // replaces; the last check looks for the plain forms in the event that was sent.
    OndrelNfse::cancelar(c, QStringLiteral("2"), chave1(), QStringLiteral("2"),
                         QStringLiteral("Serviço não prestado \u2014 o condômino\u00a0mudou\u2026"), rec.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
    QVERIFY2(rec.r.aceito, qPrintable(rec.r.mensagem));
    QCOMPARE(sefin.eventos().size(), 1);
    const QByteArray ev = sefin.eventos().first();
    const QString esquema = ConferirXml::esquemaEvento(ev);
    QVERIFY2(esquema.isEmpty(), qPrintable(esquema));
    const QString assinatura = ConferirXml::assinatura(ev, QStringLiteral("infPedReg"));
    QVERIFY2(assinatura.isEmpty(), qPrintable(assinatura));
    // Key, environment and motive come from the arguments of cancelar, while verAplic comes from
    // the text given to configurar in initTestCase; the checks below cover both sources.
    QVERIFY(ev.contains("<chNFSe>" + chave1().toLatin1() + "</chNFSe>"));
    QVERIFY(ev.contains("<tpAmb>2</tpAmb>"));
    QVERIFY(ev.contains("<verAplic>Tarvelo 0.0.24</verAplic>"));
    QVERIFY(ev.contains("<cMotivo>2</cMotivo>"));
    // The escapes spell the accented letters as UTF-8 bytes. A \x escape swallows all hex digits
    // after it, so this works because the letters that follow, o and m, aren't hex digits; mind
    // that when changing the text.
    QVERIFY2(ev.contains("<xMotivo>Servi\xc3\xa7o n\xc3\xa3o prestado - o cond\xc3\xb4mino mudou...</xMotivo>"), ev.constData());
}

// --- O teste do certificado
void TstSefin::conexao_data()
{
    QTest::addColumn<FakeSefin::Resposta>("resposta");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<QString>("mensagem");
    const QString aceitou = QStringLiteral("A Sefin Nacional aceitou o certificado.");
    // Whether the DPS exists doesn't matter: 200 and 404 both show that the server got past the
    // certificate.
    QTest::newRow("200") << bruta(200, QByteArray()) << true << aceitou;
    QTest::newRow("404") << bruta(404, QByteArray()) << true << aceitou;
    // 500 and 429 say nothing about the certificate, so the test isn't accepted, but the message
    // gives the status and doesn't blame the certificate as 401 and 403 do.
    QTest::newRow("500") << bruta(500, QByteArray()) << false << QStringLiteral("A Sefin Nacional respondeu HTTP 500.");
    QTest::newRow("429") << bruta(429, QByteArray()) << false << QStringLiteral("A Sefin Nacional respondeu HTTP 429.");
    QTest::newRow("401") << bruta(401, QByteArray()) << false << kRecusado;
    QTest::newRow("403") << bruta(403, QByteArray()) << false << kRecusado;
    QTest::newRow("sem resposta") << semResponder() << false << QString();
}

void TstSefin::conexao()
{
    QFETCH(FakeSefin::Resposta, resposta);
    QFETCH(bool, aceito);
    QFETCH(QString, mensagem);
    FakeSefin sefin;
    QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
    sefin.apontar();
    sefin.rota("HEAD", QStringLiteral("/dps/{id}"), resposta);
    // Each environment has its own configured address, so running both also covers the choice
    // between them.
    for (const QString &ambiente : {QStringLiteral("1"), QStringLiteral("2")}) {
        RecebidoTeste rec;
        OndrelNfse::testarConexao(ambiente, certificado(), rec.fim(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
        QCOMPARE(rec.aceito, aceito);
        if (mensagem.isEmpty())
            QVERIFY2(rec.mensagem.startsWith(QStringLiteral("Sem resposta da Sefin Nacional (")), qPrintable(rec.mensagem));
        else
            QCOMPARE(rec.mensagem, mensagem);
        QCOMPARE(sefin.ultimo().metodo, QByteArray("HEAD"));
        // The id has the length of a real one, DPS and 42 digits, but is all zeros, and HEAD asks
        // without creating anything on the server.
        QCOMPARE(sefin.ultimo().caminho, QStringLiteral("/dps/DPS") + QString(42, QLatin1Char('0')));
    }
    // Ninguém ouvindo
    qputenv("ONDREL_NFSE_TESTE", "https://127.0.0.1:9");
    RecebidoTeste rec;
    OndrelNfse::testarConexao(QStringLiteral("2"), certificado(), rec.fim(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(rec.vezes, 1, 30000);
    QVERIFY(!rec.aceito);
    // The bare cause, without the hint to try again that the same failure carries in
    // semRespostaNoEnvio: there is no note in doubt here.
    QCOMPARE(rec.mensagem, QStringLiteral("Sem resposta da Sefin Nacional (a conexão foi recusada)."));
}

// Creates the application object whose event loop the network classes and the waiting macros need.
QTEST_MAIN(TstSefin)
#include "tst_sefin.moc"

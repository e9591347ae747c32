#include "comum/nfse/NfseCore.h"

#include "suporte/CertificadosTeste.h"
#include "suporte/ConferirXml.h"

#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <map>
#include <memory>

namespace {

const QString nsNfse = QStringLiteral("http://www.sped.fazenda.gov.br/nfse");
const QString nsDsig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

std::string u8(const QString &s) { return s.toStdString(); }
QByteArray bytes(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }

// O e-CNPJ da ICP de teste montado direto dos PEM, sem abrir o .pfx
std::unique_ptr<NfseCore::Certificado> certificado()
{
    const auto &pki = CertificadosTeste::pki();
    auto c = std::make_unique<NfseCore::Certificado>();
    c->nome = u8(pki.nomeCnpj);
    c->documento = u8(pki.cnpj);
    c->validade = QStringLiteral("2030-01-01");
    c->chavePem = CertificadosTeste::ler(pki.a1CnpjChavePem).toStdString();
    c->certificadoPem = CertificadosTeste::ler(pki.a1CnpjCertPem).toStdString();
    c->cadeiaPem = CertificadosTeste::ler(pki.intermediariaPem).toStdString();
    return c;
}

// Uma cota válida com `n` cobranças; a i-ésima vale i reais e 50 centavos, escrita com uma casa só
NfseCore::Dados cota(int n = 2)
{
    NfseCore::Dados d;
    d.dhEmi = "2026-12-10T10:00:00-03:00";
    d.verAplic = "Tarvelo 0.0.24";
    d.nDPS = "17";
    d.dCompet = "2026-12-01";
    d.cLocEmi = "3550308";
    d.prestDocumento = "11222333000181";
    d.tomaDocumento = "52998224725";
    d.tomaNome = "Maria da Silva";
    d.xDescServ = "Cota condominial de dezembro/2026 - unidade 101";
    d.CEP = "01001000";
    d.xLgr = "Rua Exemplo";
    d.nro = "100";
    d.xCpl = "Apto 101";
    d.xBairro = "Centro";
    d.inscImobFisc = "001.002.0003-4";
    d.dVencOrig = "2026-12-10";
    for (int i = 1; i <= n; ++i)
        d.cobrancas.push_back({i % 2 ? "01" : "05", std::string(), std::to_string(i) + ".5"});
    return d;
}

NfseCore::DadosServico servico()
{
    NfseCore::DadosServico d;
    d.dhEmi = "2026-12-10T10:00:00-03:00";
    d.verAplic = "Tarvelo 0.0.24";
    d.nDPS = "8";
    d.dCompet = "2026-12-01";
    d.cLocEmi = "3550308";
    d.prestDocumento = "11222333000181";
    d.tomaElemento = "CNPJ";
    d.tomaDocumento = "11444777000161";
    d.tomaNome = "Condominio Exemplo";
    d.xDescServ = "Administração de condomínio - dezembro/2026";
    d.vServ = "1200.00";
    return d;
}

NfseCore::Cancelamento pedidoDeCancelamento()
{
    NfseCore::Cancelamento c;
    c.verAplic = "Tarvelo 0.0.24";
    c.dhEvento = "2026-12-11T09:30:00-03:00";
    c.chNFSe = "35503082112223330001810000000000000017261234567890";
    c.cMotivo = "1";
    c.xMotivo = "Erro na emissão: valor da cota errado";
    return c;
}

// As alterações "campo=valor" de uma linha das tabelas, nos campos de texto e nas marcas do registro
template <class D>
void alterar(D &d, const QStringList &alteracoes, const std::map<QString, std::string D::*> &textos,
             const std::map<QString, bool D::*> &marcas = {})
{
    for (const QString &a : alteracoes) {
        const qsizetype igual = a.indexOf(QLatin1Char('='));
        const QString campo = a.left(igual);
        const QString valor = a.mid(igual + 1);
        if (textos.count(campo))
            d.*textos.at(campo) = u8(valor);
        else if (marcas.count(campo))
            d.*marcas.at(campo) = valor == QLatin1String("1");
        else
            QFAIL(qPrintable(QStringLiteral("campo desconhecido: ") + campo));
    }
}

template <class D>
std::map<QString, std::string D::*> camposComuns()
{
    return {{"versao", &D::versao},       {"tpAmb", &D::tpAmb},           {"dhEmi", &D::dhEmi},
            {"verAplic", &D::verAplic},   {"serie", &D::serie},           {"nDPS", &D::nDPS},
            {"dCompet", &D::dCompet},     {"cLocEmi", &D::cLocEmi},       {"prestElemento", &D::prestElemento},
            {"prestDocumento", &D::prestDocumento}, {"tomaElemento", &D::tomaElemento},
            {"tomaDocumento", &D::tomaDocumento},   {"tomaNome", &D::tomaNome},
            {"fone", &D::fone},           {"email", &D::email},           {"opSimpNac", &D::opSimpNac},
            {"cTribNac", &D::cTribNac},   {"cNBS", &D::cNBS},             {"xDescServ", &D::xDescServ},
            {"tribISSQN", &D::tribISSQN}, {"tpRetISSQN", &D::tpRetISSQN}, {"CEP", &D::CEP},
            {"xLgr", &D::xLgr},           {"nro", &D::nro},               {"xCpl", &D::xCpl},
            {"xBairro", &D::xBairro},     {"inscImobFisc", &D::inscImobFisc}, {"CST", &D::CST},
            {"cClassTrib", &D::cClassTrib}};
}

// Os textos de todos os elementos com o nome local dado, na ordem do documento
QStringList textos(const QByteArray &xml, const QString &nome)
{
    QStringList r;
    QXmlStreamReader x(xml);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == nome)
            r << x.readElementText(QXmlStreamReader::IncludeChildElements);
    return r;
}

int quantos(const QByteArray &xml, const QString &nome)
{
    int n = 0;
    QXmlStreamReader x(xml);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == nome)
            ++n;
    return n;
}

// O XML assinado passa no esquema, na assinatura e tem a forma compacta com a assinatura no fim da raiz
void conferirAssinado(const QByteArray &xml, const QString &elementoId, bool evento = false)
{
    QVERIFY2(!xml.isEmpty(), "XML vazio");
    const QString esquema = evento ? ConferirXml::esquemaEvento(xml) : ConferirXml::esquemaDps(xml);
    QVERIFY2(esquema.isEmpty(), qPrintable(esquema + QLatin1Char('\n') + QString::fromUtf8(xml)));
    const QString assinatura = ConferirXml::assinatura(xml, elementoId);
    QVERIFY2(assinatura.isEmpty(), qPrintable(assinatura));
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><"));

    QXmlStreamReader x(xml);
    int profundidade = 0;
    QString ultimoFilhoDaRaiz, prefixoDoUltimo, nsDoUltimo, id, uri, certificadoB64;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++profundidade;
            if (profundidade == 1) {
                QCOMPARE(x.namespaceUri().toString(), nsNfse);
                QVERIFY(x.prefix().isEmpty());
                QCOMPARE(x.attributes().value(QStringLiteral("versao")).toString(), QStringLiteral("1.01"));
            }
            if (profundidade == 2) {
                ultimoFilhoDaRaiz = x.name().toString();
                prefixoDoUltimo = x.prefix().toString();
                nsDoUltimo = x.namespaceUri().toString();
            }
            if (x.name() == elementoId)
                id = x.attributes().value(QStringLiteral("Id")).toString();
            if (x.name() == QLatin1String("Reference"))
                uri = x.attributes().value(QStringLiteral("URI")).toString();
            if (x.name() == QLatin1String("X509Certificate")) {
                certificadoB64 = x.readElementText(); // consome o fim do elemento
                --profundidade;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --profundidade;
        } else if (t == QXmlStreamReader::Characters && profundidade > 0) {
            QVERIFY2(!x.isWhitespace(), "nó de texto só com espaços");
        }
    }
    QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
    QCOMPARE(ultimoFilhoDaRaiz, QStringLiteral("Signature"));
    QVERIFY(prefixoDoUltimo.isEmpty());
    QCOMPARE(nsDoUltimo, nsDsig);
    QVERIFY(!id.isEmpty());
    QCOMPARE(uri, QLatin1Char('#') + id);
    QVERIFY(!certificadoB64.isEmpty());
    QVERIFY(!certificadoB64.contains(QLatin1Char('\n')));
    QCOMPARE(quantos(xml, QStringLiteral("Reference")), 1);
    QCOMPARE(textos(xml, QStringLiteral("Transform")).size(), 2);
}

} // namespace

// A DPS nacional: o Id, a validação, o XML no leiaute de 24/11/2026 e a assinatura XML-DSig envelopada.
class TstDps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void id_data();
    void id();
    void validar_data();
    void validar();
    void validarCobrancas_data();
    void validarCobrancas();
    void validarServico_data();
    void validarServico();
    void cotaAssinada_data();
    void cotaAssinada();
    void servicoAssinado_data();
    void servicoAssinado();
    void textosEspeciaisSobrevivem();
    void byteAlteradoDerrubaAssinatura_data();
    void byteAlteradoDerrubaAssinatura();
    void chaveApagadaNaoAssina();
    void chaveDeOutroCertificado();
    void recusaDadosInvalidosSemAssinar();
    void cancelamento_data();
    void cancelamento();
    void cancelamentoInvalido();
    void assinarXmlGenerico();
    void assinarXmlRecusaDtdEEntidades_data();
    void assinarXmlRecusaDtdEEntidades();
};

void TstDps::initTestCase()
{
    const auto &pki = CertificadosTeste::pki();
    QVERIFY2(pki.ok, qPrintable(pki.erro));
}

void TstDps::id_data()
{
    QTest::addColumn<QString>("elemento");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("serie");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("cnpj") << "CNPJ" << "11222333000181" << "1" << "1"
                          << "DPS355030821122233300018100001000000000000001";
    QTest::newRow("cpf completado") << "CPF" << "52998224725" << "1" << "17"
                                    << "DPS355030810005299822472500001000000000000017";
    QTest::newRow("série e número cheios") << "CNPJ" << "11222333000181" << "89999" << "123456789012345"
                                           << "DPS355030821122233300018189999123456789012345";
    QTest::newRow("série zero") << "CNPJ" << "11222333000181" << "0" << "999"
                                << "DPS355030821122233300018100000000000000000999";
}

void TstDps::id()
{
    QFETCH(QString, elemento);
    QFETCH(QString, documento);
    QFETCH(QString, serie);
    QFETCH(QString, numero);
    QFETCH(QString, esperado);
    QCOMPARE(esperado.size(), 45);
    // Como o laço de emissão monta: só ambiente, município, documento, série e número
    NfseCore::Dados d;
    d.tpAmb = "1";
    d.cLocEmi = "3550308";
    d.prestElemento = u8(elemento);
    d.prestDocumento = u8(documento);
    d.serie = u8(serie);
    d.nDPS = u8(numero);
    QCOMPARE(QString::fromStdString(NfseCore::idDps(d)), esperado);
    NfseCore::DadosServico s;
    s.cLocEmi = d.cLocEmi;
    s.prestElemento = d.prestElemento;
    s.prestDocumento = d.prestDocumento;
    s.serie = d.serie;
    s.nDPS = d.nDPS;
    QCOMPARE(QString::fromStdString(NfseCore::idDps(s)), esperado);
}

void TstDps::validar_data()
{
    QTest::addColumn<QStringList>("alteracoes");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("válida") << QStringList() << "";
    QTest::newRow("válida sem opcionais") << QStringList{"xCpl=", "xBairro=", "inscImobFisc=", "tomaNome="} << "";
    QTest::newRow("prestador CPF") << QStringList{"prestElemento=CPF", "prestDocumento=52998224725"} << "";
    QTest::newRow("versão") << QStringList{"versao=1.02"}
                            << "A versão do leiaute (versao) deve ser 1.00 ou 1.01; está \"1.02\".";
    QTest::newRow("ambiente") << QStringList{"tpAmb=3"} << "O ambiente (tpAmb) deve ser 1 (produção) ou 2 (teste); está \"3\".";
    QTest::newRow("dhEmi sem fuso") << QStringList{"dhEmi=2026-12-10T10:00:00"}
                                    << "A data e hora de emissão (dhEmi) deve estar no formato "
                                       "AAAA-MM-DDThh:mm:ss-03:00; está \"2026-12-10T10:00:00\".";
    QTest::newRow("verAplic vazio") << QStringList{"verAplic="} << "Falta a versão do aplicativo (verAplic).";
    QTest::newRow("verAplic longo") << QStringList{"verAplic=Tarvelo 0.0.24 edição 2"}
                                    << "A versão do aplicativo (verAplic) passa de 20 caracteres.";
    QTest::newRow("série 90000") << QStringList{"serie=90000"}
                                 << "A série da DPS (serie) deve ter de 1 a 5 dígitos, até 89999; está \"90000\".";
    QTest::newRow("nDPS com zero") << QStringList{"nDPS=017"}
                                   << "O número da DPS (nDPS) deve ter de 1 a 15 dígitos, sem zero à esquerda; está \"017\".";
    QTest::newRow("nDPS 16 dígitos") << QStringList{"nDPS=1234567890123456"}
                                     << "O número da DPS (nDPS) deve ter de 1 a 15 dígitos, sem zero à esquerda; está "
                                        "\"1234567890123456\".";
    QTest::newRow("dCompet 30/02") << QStringList{"dCompet=2026-02-30"}
                                   << "A data de competência (dCompet) deve ser uma data válida no formato AAAA-MM-DD; "
                                      "está \"2026-02-30\".";
    QTest::newRow("município") << QStringList{"cLocEmi=355030"}
                               << "O código IBGE do município (cLocEmi) deve ter 7 dígitos; está \"355030\".";
    QTest::newRow("prestador NIF") << QStringList{"prestElemento=NIF"}
                                   << "O documento do prestador deve ser CNPJ ou CPF; está \"NIF\".";
    QTest::newRow("CNPJ pontuado") << QStringList{"prestDocumento=11.222.333/0001-81"}
                                   << "O CNPJ do prestador deve ter 14 dígitos, sem pontos nem traços; está "
                                      "\"11.222.333/0001-81\".";
    QTest::newRow("CNPJ dígito") << QStringList{"prestDocumento=11222333000182"}
                                 << "O CNPJ do prestador é inválido (os dígitos verificadores não conferem): "
                                    "\"11222333000182\".";
    QTest::newRow("CPF do tomador") << QStringList{"tomaDocumento=52998224724"}
                                    << "O CPF do tomador é inválido (os dígitos verificadores não conferem): \"52998224724\".";
    QTest::newRow("tomador sem documento") << QStringList{"tomaDocumento="} << "Falta o CPF do tomador.";
    QTest::newRow("nome 301") << QStringList{"tomaNome=" + QString(301, QLatin1Char('a'))}
                              << "O nome do tomador (xNome) passa de 300 caracteres.";
    QTest::newRow("telefone") << QStringList{"fone=(11) 5555-1234"}
                              << "O telefone do tomador (fone) deve ter de 6 a 20 dígitos; está \"(11) 5555-1234\".";
    QTest::newRow("cTribNac") << QStringList{"cTribNac=99050"}
                              << "O código de tributação nacional (cTribNac) deve ter 6 dígitos; está \"99050\".";
    QTest::newRow("cNBS") << QStringList{"cNBS=1.1001.11.00"}
                          << "O código NBS (cNBS) deve ter 9 dígitos; está \"1.1001.11.00\".";
    QTest::newRow("descrição vazia") << QStringList{"xDescServ="} << "Falta a descrição do serviço (xDescServ).";
    QTest::newRow("descrição em branco") << QStringList{"xDescServ= \n "} << "Falta a descrição do serviço (xDescServ).";
    QTest::newRow("descrição 2001") << QStringList{"xDescServ=" + QString(2001, QChar(0xE7))}
                                    << "A descrição do serviço (xDescServ) passa de 2.000 caracteres.";
    QTest::newRow("CEP com traço") << QStringList{"CEP=01001-000"}
                                   << "O CEP do imóvel (CEP) deve ter 8 dígitos; está \"01001-000\".";
    QTest::newRow("sem logradouro") << QStringList{"xLgr="} << "Falta o logradouro do imóvel (xLgr).";
    QTest::newRow("logradouro com espaço") << QStringList{"xLgr= Rua Exemplo"}
                                           << "O logradouro do imóvel (xLgr) não pode começar nem terminar com espaço.";
    QTest::newRow("logradouro em duas linhas") << QStringList{"xLgr=Rua\nExemplo"}
                                               << "O logradouro do imóvel (xLgr) não pode ter quebra de linha nem tabulação.";
    QTest::newRow("logradouro com euro") << QStringList{QStringLiteral("xLgr=Rua do €")}
                                         << QStringLiteral("O logradouro do imóvel (xLgr) tem um caractere que a nota não "
                                                           "aceita: \"€\".");
    QTest::newRow("sem número") << QStringList{"nro="} << "Falta o número do endereço do imóvel (nro).";
    QTest::newRow("bairro 61") << QStringList{"xBairro=" + QString(61, QLatin1Char('b'))}
                               << "O bairro do imóvel (xBairro) passa de 60 caracteres.";
    QTest::newRow("inscrição 31") << QStringList{"inscImobFisc=" + QString(31, QLatin1Char('1'))}
                                  << "A inscrição imobiliária do imóvel (inscImobFisc) passa de 30 caracteres.";
    QTest::newRow("vencimento") << QStringList{"dVencOrig=10/12/2026"}
                                << "A data de vencimento da cota (dVencOrig) deve ser uma data válida no formato "
                                   "AAAA-MM-DD; está \"10/12/2026\".";
    QTest::newRow("CST") << QStringList{"CST=41"} << "O CST do IBS/CBS (CST) deve ter 3 dígitos; está \"41\".";
    QTest::newRow("cClassTrib") << QStringList{"cClassTrib=41001A"}
                                << "A classificação tributária do IBS/CBS (cClassTrib) deve ter 6 dígitos; está \"41001A\".";
    QTest::newRow("dois problemas") << QStringList{"CEP=", "nro="}
                                    << "Falta o CEP do imóvel (CEP).\nFalta o número do endereço do imóvel (nro).";
}

void TstDps::validar()
{
    QFETCH(QStringList, alteracoes);
    QFETCH(QString, esperado);
    NfseCore::Dados d = cota();
    auto campos = camposComuns<NfseCore::Dados>();
    campos["dVencOrig"] = &NfseCore::Dados::dVencOrig;
    alterar(d, alteracoes, campos);
    QCOMPARE(NfseCore::validar(d), esperado);
}

void TstDps::validarCobrancas_data()
{
    QTest::addColumn<int>("quantas");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");
    const QString faixa = QStringLiteral("A nota precisa de 1 a 20 cobranças.");
    QTest::newRow("1") << 1 << "01" << "" << "450.00" << "";
    QTest::newRow("20") << 20 << "01" << "" << "450.00" << "";
    QTest::newRow("0") << 0 << "01" << "" << "450.00" << faixa;
    QTest::newRow("21") << 21 << "01" << "" << "450.00" << faixa;
    QTest::newRow("sem centavos") << 1 << "01" << "" << "450" << "";
    QTest::newRow("outra com descrição") << 1 << "99" << "Rateio da obra" << "10.00" << "";
    QTest::newRow("valor zero") << 1 << "01" << "" << "0.00" << "O valor da cobrança 1 deve ser maior que zero.";
    QTest::newRow("valor vazio") << 1 << "01" << "" << "" << "O valor da cobrança 1 deve ser maior que zero.";
    QTest::newRow("valor negativo") << 1 << "01" << "" << "-5.00"
                                    << "O valor da cobrança 1 (vCobranca) deve ser um valor em reais com até duas casas "
                                       "decimais e ponto; está \"-5.00\".";
    QTest::newRow("vírgula") << 1 << "01" << "" << "12,50"
                             << "O valor da cobrança 1 (vCobranca) deve ser um valor em reais com até duas casas "
                                "decimais e ponto; está \"12,50\".";
    QTest::newRow("três casas") << 1 << "01" << "" << "1.234"
                                << "O valor da cobrança 1 (vCobranca) deve ser um valor em reais com até duas casas "
                                   "decimais e ponto; está \"1.234\".";
    QTest::newRow("tipo 06") << 1 << "06" << "" << "1.00"
                             << "O tipo da cobrança 1 (tpCobranca) deve ser 01, 02, 03, 04, 05 ou 99; está \"06\".";
    QTest::newRow("descrição 151") << 1 << "99" << QString(151, QLatin1Char('d')) << "1.00"
                                   << "A descrição da cobrança 1 (xTpCobranca) passa de 150 caracteres.";
    QTest::newRow("soma grande demais") << 20 << "01" << "" << "999999999999999.99"
                                        << "A soma das cobranças passa do maior valor que a nota aceita.";
}

void TstDps::validarCobrancas()
{
    QFETCH(int, quantas);
    QFETCH(QString, tipo);
    QFETCH(QString, descricao);
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    NfseCore::Dados d = cota(0);
    for (int i = 0; i < quantas; ++i)
        d.cobrancas.push_back({u8(tipo), u8(descricao), u8(valor)});
    QCOMPARE(NfseCore::validar(d), esperado);
    if (!esperado.isEmpty())
        return;
    // A cota válida também é assinada e passa no esquema (1 e 20 cobranças são os limites do leiaute)
    auto cert = certificado();
    std::string erro;
    const QByteArray xml = bytes(NfseCore::dpsAssinada(d, *cert, &erro));
    QVERIFY2(!xml.isEmpty(), erro.c_str());
    conferirAssinado(xml, QStringLiteral("infDPS"));
    QCOMPARE(quantos(xml, QStringLiteral("gCobranca")), quantas);
}

void TstDps::validarServico_data()
{
    QTest::addColumn<QStringList>("alteracoes");
    QTest::addColumn<QString>("esperado");
    const QString zero = QStringLiteral("O valor do serviço deve ser maior que zero.");
    QTest::newRow("válida") << QStringList() << "";
    QTest::newRow("valor vazio") << QStringList{"vServ="} << zero;
    QTest::newRow("valor zero") << QStringList{"vServ=0.00"} << zero;
    QTest::newRow("valor 0") << QStringList{"vServ=0"} << zero;
    QTest::newRow("valor com vírgula") << QStringList{"vServ=1.200,00"}
                                       << "O valor do serviço (vServ) deve ser um valor em reais com até duas casas "
                                          "decimais e ponto; está \"1.200,00\".";
    QTest::newRow("alíquota 2.5") << QStringList{"pAliq=2.5"} << "";
    QTest::newRow("alíquota 10") << QStringList{"pAliq=10"}
                                 << "A alíquota do ISS (pAliq) deve ser um percentual de 0 a 9,99, com ponto; está \"10\".";
    QTest::newRow("alíquota com vírgula") << QStringList{"pAliq=2,5"}
                                          << "A alíquota do ISS (pAliq) deve ser um percentual de 0 a 9,99, com ponto; "
                                             "está \"2,5\".";
    QTest::newRow("tributos do Simples 100") << QStringList{"pTotTribSN=100"}
                                             << "O percentual dos tributos do Simples (pTotTribSN) deve ser um percentual "
                                                "de 0 a 99,99, com ponto; está \"100\".";
    QTest::newRow("IM 16") << QStringList{"IM=1234567890123456"}
                           << "A inscrição municipal do prestador (IM) passa de 15 caracteres.";
    QTest::newRow("regime especial 7") << QStringList{"regEspTrib=7"}
                                       << "O regime especial de tributação (regEspTrib) deve ser 0, 1, 2, 3, 4, 5, 6 ou 9; "
                                          "está \"7\".";
    QTest::newRow("Simples 4") << QStringList{"opSimpNac=4"}
                               << "A situação no Simples Nacional (opSimpNac) deve ser 1, 2 ou 3; está \"4\".";
    QTest::newRow("apuração do Simples") << QStringList{"opSimpNac=3", "regApTribSN=4"}
                                         << "O regime de apuração do Simples Nacional (regApTribSN) deve ser 1, 2 ou 3; "
                                            "está \"4\".";
    QTest::newRow("apuração fora do Simples") << QStringList{"opSimpNac=1", "regApTribSN=4"} << "";
    QTest::newRow("tomador CPF errado") << QStringList{"tomaElemento=CPF"}
                                        << "O CPF do tomador deve ter 11 dígitos, sem pontos nem traços; está "
                                           "\"11444777000161\".";
    QTest::newRow("IBSCBS desligado") << QStringList{"CST=1", "cIndOp=x"} << "";
    QTest::newRow("IBSCBS cIndOp") << QStringList{"ibsCbs=1", "cIndOp=12345"}
                                   << "O indicador da operação do IBS/CBS (cIndOp) deve ter 6 dígitos; está \"12345\".";
    QTest::newRow("IBSCBS CST") << QStringList{"ibsCbs=1", "CST="} << "Falta o CST do IBS/CBS (CST).";
    QTest::newRow("imóvel sem endereço") << QStringList{"ibsCbs=1", "imovel=1"}
                                         << "Falta o CEP do imóvel (CEP).\nFalta o logradouro do imóvel (xLgr).\n"
                                            "Falta o número do endereço do imóvel (nro).";
    QTest::newRow("imóvel sem IBSCBS") << QStringList{"imovel=1"} << "";
}

void TstDps::validarServico()
{
    QFETCH(QStringList, alteracoes);
    QFETCH(QString, esperado);
    NfseCore::DadosServico d = servico();
    auto campos = camposComuns<NfseCore::DadosServico>();
    campos["IM"] = &NfseCore::DadosServico::IM;
    campos["regApTribSN"] = &NfseCore::DadosServico::regApTribSN;
    campos["regEspTrib"] = &NfseCore::DadosServico::regEspTrib;
    campos["vServ"] = &NfseCore::DadosServico::vServ;
    campos["pAliq"] = &NfseCore::DadosServico::pAliq;
    campos["pTotTribSN"] = &NfseCore::DadosServico::pTotTribSN;
    campos["cIndOp"] = &NfseCore::DadosServico::cIndOp;
    alterar(d, alteracoes, campos,
            {{"ibsCbs", &NfseCore::DadosServico::ibsCbs}, {"imovel", &NfseCore::DadosServico::imovel},
             {"pisCofins", &NfseCore::DadosServico::pisCofins}});
    QCOMPARE(NfseCore::validarServico(d), esperado);
}

void TstDps::cotaAssinada_data()
{
    QTest::addColumn<int>("quantas");
    QTest::addColumn<QString>("soma");
    QTest::newRow("1 cobrança") << 1 << "1.50";
    QTest::newRow("20 cobranças") << 20 << "220.00";
}

void TstDps::cotaAssinada()
{
    QFETCH(int, quantas);
    QFETCH(QString, soma);
    auto cert = certificado();
    const NfseCore::Dados d = cota(quantas);
    std::string erro = "sobra";
    const QByteArray xml = bytes(NfseCore::dpsAssinada(d, *cert, &erro));
    QVERIFY2(!xml.isEmpty(), erro.c_str());
    QVERIFY(erro.empty());
    conferirAssinado(xml, QStringLiteral("infDPS"));

    // O vServ é a soma das cobranças; cada valor sai com duas casas
    QCOMPARE(textos(xml, QStringLiteral("vServ")), QStringList{soma});
    const QStringList valores = textos(xml, QStringLiteral("vCobranca"));
    QCOMPARE(valores.size(), quantas);
    for (int i = 0; i < quantas; ++i)
        QCOMPARE(valores.at(i), QStringLiteral("%1.50").arg(i + 1));
    QCOMPARE(textos(xml, QStringLiteral("dVencOrig")), QStringList{"2026-12-10"});
    QCOMPARE(textos(xml, QStringLiteral("cMun")), QStringList{"3550308"});
    QCOMPARE(textos(xml, QStringLiteral("cLocPrestacao")), QStringList{"3550308"});
    QCOMPARE(textos(xml, QStringLiteral("inscImobFisc")), QStringList{"001.002.0003-4"});
    QCOMPARE(textos(xml, QStringLiteral("CST")), QStringList{"410"});
    QCOMPARE(textos(xml, QStringLiteral("cClassTrib")), QStringList{"410012"});
    // Os fixos que nenhum campo do registro nomeia
    QCOMPARE(textos(xml, QStringLiteral("tpEmit")), QStringList{"1"});
    QCOMPARE(textos(xml, QStringLiteral("finNFSe")), QStringList{"0"});
    QCOMPARE(textos(xml, QStringLiteral("indDest")), QStringList{"0"});
    QCOMPARE(textos(xml, QStringLiteral("regEspTrib")), QStringList{"0"});
    QCOMPARE(textos(xml, QStringLiteral("indTotTrib")), QStringList{"0"});
    // Os opcionais vazios não são escritos
    QCOMPARE(quantos(xml, QStringLiteral("xTpCobranca")), 0);
    QCOMPARE(quantos(xml, QStringLiteral("cNBS")), 0);
    QCOMPARE(quantos(xml, QStringLiteral("fone")), 0);
    QCOMPARE(quantos(xml, QStringLiteral("email")), 0);
    const QString id = QString::fromStdString(NfseCore::idDps(d));
    QVERIFY(xml.contains("Id=\"" + id.toUtf8() + "\""));

    // Sem o complemento, o bairro e a inscrição, com NBS, telefone e e-mail
    NfseCore::Dados outra = cota(quantas);
    outra.xCpl.clear();
    outra.xBairro.clear();
    outra.inscImobFisc.clear();
    outra.cNBS = "110011100";
    outra.fone = "11955551234";
    outra.email = "maria@example.com";
    const QByteArray xml2 = bytes(NfseCore::dpsAssinada(outra, *cert, &erro));
    QVERIFY2(!xml2.isEmpty(), erro.c_str());
    conferirAssinado(xml2, QStringLiteral("infDPS"));
    QCOMPARE(quantos(xml2, QStringLiteral("xCpl")) + quantos(xml2, QStringLiteral("xBairro"))
                 + quantos(xml2, QStringLiteral("inscImobFisc")),
             0);
    QCOMPARE(textos(xml2, QStringLiteral("cNBS")), QStringList{"110011100"});
    QCOMPARE(textos(xml2, QStringLiteral("email")), QStringList{"maria@example.com"});
}

void TstDps::servicoAssinado_data()
{
    QTest::addColumn<bool>("pisCofins");
    QTest::addColumn<bool>("ibsCbs");
    QTest::addColumn<bool>("imovel");
    QTest::addColumn<QString>("pAliq");
    QTest::addColumn<QString>("pTotTribSN");
    QTest::addColumn<QString>("opSimpNac");
    QTest::addColumn<QString>("cIndOp");
    QTest::newRow("padrão (PIS/COFINS)") << true << false << false << "" << "" << "1" << "";
    QTest::newRow("sem PIS/COFINS") << false << false << false << "" << "" << "1" << "";
    QTest::newRow("alíquota 2.5") << true << false << false << "2.5" << "" << "1" << "";
    QTest::newRow("IBSCBS sem imóvel") << true << true << false << "2.00" << "" << "1" << "";
    QTest::newRow("IBSCBS com imóvel") << false << true << true << "" << "" << "1" << "050101";
    QTest::newRow("Simples ME/EPP") << true << true << true << "5" << "6.5" << "3" << "";
}

void TstDps::servicoAssinado()
{
    QFETCH(bool, pisCofins);
    QFETCH(bool, ibsCbs);
    QFETCH(bool, imovel);
    QFETCH(QString, pAliq);
    QFETCH(QString, pTotTribSN);
    QFETCH(QString, opSimpNac);
    QFETCH(QString, cIndOp);
    NfseCore::DadosServico d = servico();
    d.pisCofins = pisCofins;
    d.ibsCbs = ibsCbs;
    d.imovel = imovel;
    d.pAliq = u8(pAliq);
    d.pTotTribSN = u8(pTotTribSN);
    d.opSimpNac = u8(opSimpNac);
    d.regApTribSN = "1";
    d.cIndOp = u8(cIndOp);
    d.IM = "12345";
    d.cNBS = "110011100";
    if (imovel) {
        d.cTribNac = "990301";
        d.CEP = "01001000";
        d.xLgr = "Rua Exemplo";
        d.nro = "100";
        d.inscImobFisc = "123";
    }
    auto cert = certificado();
    std::string erro;
    const QByteArray xml = bytes(NfseCore::dpsServicoAssinada(d, *cert, &erro));
    QVERIFY2(!xml.isEmpty(), erro.c_str());
    conferirAssinado(xml, QStringLiteral("infDPS"));

    QCOMPARE(textos(xml, QStringLiteral("vServ")), QStringList{"1200.00"});
    QCOMPARE(textos(xml, QStringLiteral("IM")), QStringList{"12345"});
    QCOMPARE(textos(xml, QStringLiteral("regEspTrib")), QStringList{"0"});
    QCOMPARE(textos(xml, QStringLiteral("tribISSQN")), QStringList{"1"});
    QCOMPARE(textos(xml, QStringLiteral("cNBS")), QStringList{"110011100"});
    QCOMPARE(quantos(xml, QStringLiteral("regApTribSN")), opSimpNac == QLatin1String("3") ? 1 : 0);
    // A alíquota sai com duas casas, só quando há
    QCOMPARE(textos(xml, QStringLiteral("pAliq")),
             pAliq.isEmpty() ? QStringList() : QStringList{QString::number(pAliq.toDouble(), 'f', 2)});
    QCOMPARE(quantos(xml, QStringLiteral("tribFed")), pisCofins ? 1 : 0);
    if (pisCofins)
        QCOMPARE(textos(xml, QStringLiteral("piscofins")), QStringList{"00"});
    if (pTotTribSN.isEmpty()) {
        QCOMPARE(textos(xml, QStringLiteral("indTotTrib")), QStringList{"0"});
        QCOMPARE(quantos(xml, QStringLiteral("pTotTribSN")), 0);
    } else {
        QCOMPARE(textos(xml, QStringLiteral("pTotTribSN")), QStringList{QString::number(pTotTribSN.toDouble(), 'f', 2)});
        QCOMPARE(quantos(xml, QStringLiteral("indTotTrib")), 0);
    }
    QCOMPARE(quantos(xml, QStringLiteral("IBSCBS")), ibsCbs ? 1 : 0);
    QCOMPARE(quantos(xml, QStringLiteral("imovel")), ibsCbs && imovel ? 1 : 0);
    QCOMPARE(quantos(xml, QStringLiteral("condominios")), 0);
    QCOMPARE(textos(xml, QStringLiteral("cIndOp")), cIndOp.isEmpty() || !ibsCbs ? QStringList() : QStringList{cIndOp});
    if (ibsCbs) {
        QCOMPARE(textos(xml, QStringLiteral("CST")).last(), QStringLiteral("200"));
        QCOMPARE(textos(xml, QStringLiteral("cClassTrib")), QStringList{"200046"});
    }
    if (ibsCbs && imovel)
        QCOMPARE(textos(xml, QStringLiteral("cMun")), QStringList{"3550308"});
}

void TstDps::textosEspeciaisSobrevivem()
{
    auto cert = certificado();
    NfseCore::Dados d = cota(2);
    d.tomaNome = "João & Filhos <Ação> \"Ltda\"";
    d.xDescServ = "Cota de dezembro/2026\nÁgua & luz <bloco A>\n\tção";
    d.xLgr = "Rua São João & Cia > 1";
    d.cobrancas[0].tpCobranca = "99";
    d.cobrancas[0].xTpCobranca = "Rateio de água & gás <bloco B>";
    std::string erro;
    const QByteArray xml = bytes(NfseCore::dpsAssinada(d, *cert, &erro));
    QVERIFY2(!xml.isEmpty(), erro.c_str());
    conferirAssinado(xml, QStringLiteral("infDPS"));
    // Em UTF-8 de verdade, não em referências numéricas
    QVERIFY(xml.contains("Jo\xc3\xa3o &amp; Filhos &lt;A\xc3\xa7\xc3\xa3o&gt;"));
    QVERIFY(!xml.contains("&#"));
    QCOMPARE(textos(xml, QStringLiteral("xNome")), QStringList{QString::fromStdString(d.tomaNome)});
    QCOMPARE(textos(xml, QStringLiteral("xDescServ")), QStringList{QString::fromStdString(d.xDescServ)});
    QCOMPARE(textos(xml, QStringLiteral("xLgr")), QStringList{QString::fromStdString(d.xLgr)});
    QCOMPARE(textos(xml, QStringLiteral("xTpCobranca")), QStringList{QString::fromStdString(d.cobrancas[0].xTpCobranca)});
}

void TstDps::byteAlteradoDerrubaAssinatura_data()
{
    QTest::addColumn<QByteArray>("de");
    QTest::addColumn<QByteArray>("para");
    QTest::newRow("nome do tomador") << QByteArray("Maria da Silva") << QByteArray("Mario da Silva");
    QTest::newRow("valor do serviço") << QByteArray("<vServ>4.00</vServ>") << QByteArray("<vServ>5.00</vServ>");
    QTest::newRow("versão na raiz") << QByteArray("versao=\"1.01\"") << QByteArray("versao=\"1.00\"");
}

void TstDps::byteAlteradoDerrubaAssinatura()
{
    QFETCH(QByteArray, de);
    QFETCH(QByteArray, para);
    auto cert = certificado();
    std::string erro;
    QByteArray xml = bytes(NfseCore::dpsAssinada(cota(2), *cert, &erro));
    QVERIFY2(!xml.isEmpty(), erro.c_str());
    QVERIFY(ConferirXml::assinatura(xml, QStringLiteral("infDPS")).isEmpty());
    QCOMPARE(xml.count(de), 1);
    xml.replace(de, para);
    QVERIFY(ConferirXml::esquemaDps(xml).isEmpty());
    // A raiz fica fora do que é assinado: a versão trocada não derruba; o resto, sim
    const bool foraDaAssinatura = de.startsWith("versao");
    QCOMPARE(ConferirXml::assinatura(xml, QStringLiteral("infDPS")).isEmpty(), foraDaAssinatura);
}

void TstDps::chaveApagadaNaoAssina()
{
    auto cert = certificado();
    std::string erro;
    QVERIFY(!NfseCore::dpsAssinada(cota(1), *cert, &erro).empty());
    cert->apagarChave();
    QCOMPARE(NfseCore::dpsAssinada(cota(1), *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("O certificado não está carregado."));
    erro.clear();
    QCOMPARE(NfseCore::dpsServicoAssinada(servico(), *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("O certificado não está carregado."));
    erro.clear();
    QCOMPARE(NfseCore::cancelamentoAssinado(pedidoDeCancelamento(), *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("O certificado não está carregado."));
    // Sem o certificado (com a chave) também não assina
    auto semCertificado = certificado();
    semCertificado->certificadoPem.clear();
    erro.clear();
    QCOMPARE(NfseCore::assinarXml("<a><b Id=\"x\"/></a>", "x", *semCertificado, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("O certificado não está carregado."));
}

void TstDps::chaveDeOutroCertificado()
{
    auto cert = certificado();
    std::string erro;
    // Assina primeiro com a chave certa: a chave já aberta não pode servir depois que o texto mudou
    QVERIFY2(!NfseCore::dpsAssinada(cota(1), *cert, &erro).empty(), erro.c_str());
    cert->chavePem = CertificadosTeste::ler(CertificadosTeste::pki().a1OutraChavePem).toStdString();
    QVERIFY(!cert->chavePem.empty());
    QCOMPARE(NfseCore::dpsAssinada(cota(1), *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("A chave privada não é a do certificado."));
    cert->chavePem = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    QCOMPARE(NfseCore::dpsAssinada(cota(1), *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("Não foi possível ler a chave privada do certificado."));
}

void TstDps::recusaDadosInvalidosSemAssinar()
{
    auto cert = certificado();
    std::string erro;
    QCOMPARE(NfseCore::dpsAssinada(cota(0), *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("A nota precisa de 1 a 20 cobranças."));
    NfseCore::DadosServico s = servico();
    s.vServ = "0.00";
    s.cTribNac = "1";
    QCOMPARE(NfseCore::dpsServicoAssinada(s, *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("O código de tributação nacional (cTribNac) deve ter 6 dígitos; "
                                                          "está \"1\".\nO valor do serviço deve ser maior que zero."));
}

void TstDps::cancelamento_data()
{
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("autor");
    QTest::newRow("erro na emissão") << "1" << "11222333000181" << "CNPJAutor";
    QTest::newRow("não prestado") << "2" << "11222333000181" << "CNPJAutor";
    QTest::newRow("outros, por CPF") << "9" << "52998224725" << "CPFAutor";
}

void TstDps::cancelamento()
{
    QFETCH(QString, motivo);
    QFETCH(QString, documento);
    QFETCH(QString, autor);
    auto cert = certificado();
    cert->documento = u8(documento);
    NfseCore::Cancelamento c = pedidoDeCancelamento();
    c.cMotivo = u8(motivo);
    c.xMotivo = "Outros: cobrança & rateio <errados> na unidade 101";
    std::string erro;
    const QByteArray xml = bytes(NfseCore::cancelamentoAssinado(c, *cert, &erro));
    QVERIFY2(!xml.isEmpty(), erro.c_str());
    conferirAssinado(xml, QStringLiteral("infPedReg"), true);
    QVERIFY(xml.contains("Id=\"PRE" + QByteArray::fromStdString(c.chNFSe) + "101101001\""));
    QCOMPARE(textos(xml, autor), QStringList{documento});
    QCOMPARE(textos(xml, QStringLiteral("xDesc")), QStringList{"Cancelamento de NFS-e"});
    QCOMPARE(textos(xml, QStringLiteral("cMotivo")), QStringList{motivo});
    QCOMPARE(textos(xml, QStringLiteral("xMotivo")), QStringList{QString::fromStdString(c.xMotivo)});
    QCOMPARE(textos(xml, QStringLiteral("nPedRegEvento")), QStringList{"1"});
    QCOMPARE(textos(xml, QStringLiteral("chNFSe")), QStringList{QString::fromStdString(c.chNFSe)});
}

void TstDps::cancelamentoInvalido()
{
    auto cert = certificado();
    NfseCore::Cancelamento c = pedidoDeCancelamento();
    c.cMotivo = "3";
    c.xMotivo = "curto demais";
    c.chNFSe = "123";
    std::string erro;
    QCOMPARE(NfseCore::cancelamentoAssinado(c, *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro),
             QStringLiteral("A chave de acesso da nota (chNFSe) deve ter 50 dígitos; está \"123\".\n"
                            "O código do motivo do cancelamento (cMotivo) deve ser 1, 2 ou 9; está \"3\".\n"
                            "O motivo do cancelamento (xMotivo) deve ter de 15 a 255 caracteres."));
}

void TstDps::assinarXmlGenerico()
{
    auto cert = certificado();
    std::string erro;
    const std::string xml = NfseCore::assinarXml(
        "<?xml version=\"1.0\"?><raiz xmlns=\"urn:exemplo\" xmlns:p=\"urn:outro\"><dados Id=\"d1\"><p:x a=\"1\">texto &amp; "
        "mais</p:x></dados><fim/></raiz>",
        "d1", *cert, &erro);
    QVERIFY2(!xml.empty(), erro.c_str());
    QVERIFY2(ConferirXml::assinatura(bytes(xml), QStringLiteral("dados")).isEmpty(),
             qPrintable(ConferirXml::assinatura(bytes(xml), QStringLiteral("dados"))));
    // A assinatura é o último filho, depois de <fim/>
    QVERIFY(QString::fromStdString(xml).contains(QRegularExpression(QStringLiteral("<fim/><Signature xmlns=\"[^\"]+\">"))));
    QVERIFY(QString::fromStdString(xml).endsWith(QStringLiteral("</Signature></raiz>")));

    QCOMPARE(NfseCore::assinarXml(xml, "d1", *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("O XML já está assinado."));
    QCOMPARE(NfseCore::assinarXml("<raiz><dados Id=\"d1\"/></raiz>", "d2", *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("O XML não tem o elemento de Id d2."));
    QCOMPARE(NfseCore::assinarXml("<raiz><a Id=\"d1\"/><b Id=\"d1\"/></raiz>", "d1", *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), QStringLiteral("O Id d1 aparece mais de uma vez no XML."));
}

void TstDps::assinarXmlRecusaDtdEEntidades_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("esperado");
    const QString dtd = QStringLiteral("O XML a assinar não pode ter DTD.");
    const QString invalido = QStringLiteral("O XML a assinar não é válido.");
    QTest::newRow("entidade interna") << "<!DOCTYPE raiz [<!ENTITY e \"expandido\">]><raiz><d Id=\"i\">&e;</d></raiz>" << dtd;
    QTest::newRow("entidade externa") << "<!DOCTYPE raiz [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><raiz><d Id=\"i\">&e;</d></raiz>"
                                      << dtd;
    QTest::newRow("DTD pela rede") << "<!DOCTYPE raiz SYSTEM \"http://127.0.0.1:9/x.dtd\"><raiz><d Id=\"i\"/></raiz>" << dtd;
    QTest::newRow("entidade sem declaração") << "<raiz><d Id=\"i\">&e;</d></raiz>" << invalido;
    QTest::newRow("mal formado") << "<raiz><d Id=\"i\"></raiz>" << invalido;
}

void TstDps::assinarXmlRecusaDtdEEntidades()
{
    QFETCH(QString, xml);
    QFETCH(QString, esperado);
    auto cert = certificado();
    std::string erro;
    QCOMPARE(NfseCore::assinarXml(u8(xml), "i", *cert, &erro), std::string());
    QCOMPARE(QString::fromStdString(erro), esperado);
}

QTEST_GUILESS_MAIN(TstDps)
#include "tst_dps.moc"

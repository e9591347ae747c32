/*
 * Checks how a billing line and an emitter's configuration become the core's DPS records:
 * Nfse::dadosDaNota() for a condominium quota, and Nfse::dadosDaNotaServico() for administration,
 * intermediation and rental. Most tests take the same line from linhaDaCota(), change a few
 * fields, call a builder and compare the resulting strings. The sign and range of the id choose
 * the kind of emitter: above zero a condominium, from 0 to -10 the agency, from -11 down an owner.
 * The neighbour functions set in initTestCase() are shared by the whole process, so a test that
 * replaces them must put them back. The last test goes the whole way, with the records validated,
 * signed and then checked against the schema and the signature.
 */
#include "suporte/BancoTeste.h"
#include "suporte/CertificadoDeTeste.h"
#include "suporte/CertificadosTeste.h"
#include "suporte/ConferirXml.h"

#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"
#include "imoveis/Imoveis.h"
#include "nfse/Nfse.h"

#include <QRegularExpression>
#include <QtTest>

// A DPS de uma linha: os registros do núcleo preenchidos pela linha e pela configuração (a cota e o serviço),
// o código NBS pelos tipos dos imóveis, os cortes dos textos, o prestador pelo certificado; e uma DPS de cada
// tipo assinada de verdade e conferida pelo esquema nacional e pelo xmlsec1.
namespace {

// The core's records hold UTF-8 in std::string. Converting lets QCOMPARE print both sides legibly
// and keeps accented text comparable with the literals.
QString q(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::shared_ptr<NfseCore::Certificado> certificado() { return certificadoDeTeste(); }

Nfse::Linha linhaDaCota()
{
    // Several values are chosen to be changed on the way out: curly quotes in the name, a long
    // dash in the charge, two spaces in the street and a third decimal in the amounts. The charges
    // add up to 1132.339, which rounds to the total of 1132.34.
    Nfse::Linha l;
    l.id_cota = 3;
    l.id_imovel = 4;
    l.id_pessoa = 9;
    l.unidade = QStringLiteral("Apto 101");
    l.nome = QStringLiteral("Maria “Souza”");
    l.documento = QStringLiteral("52998224725");
    l.tipo_documento = QStringLiteral("CPF");
    l.cobrancas = {{QStringLiteral("01"), QString(), 1122.334}, {QStringLiteral("99"), QStringLiteral("Multa — atraso"), 10.005}};
    l.total = 1132.34;
    l.vencimento = QDate(2026, 7, 10);
    l.cep = QStringLiteral("88015000");
    l.endereco = QStringLiteral("Rua  das Acácias");
    l.nr = QStringLiteral("100");
    l.complemento = QStringLiteral("Apto 101");
    l.bairro = QStringLiteral("Centro");
    l.inscricao_iptu = QStringLiteral("123.456");
    return l;
}

Nfse::Config configDoServico(int id)
{
    // Starts from what Nfse::config() gives for the id and fills in the municipality, the
    // municipal registration and the ISS rate. The signing test uses it for the quota as well as
    // for the services.
    Nfse::Config c = Nfse::config(id);
    c.cod_municipio = QStringLiteral("4205407");
    c.inscricao_municipal = QStringLiteral("12345");
    c.aliquota_iss = QStringLiteral("2.00");
    return c;
}

int pessoa(const QString &nome, const QString &documento)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (nome, cpf_cnpj) VALUES (?, ?)"), {nome, documento});
    // The highest id is the row just inserted, because each test has its own database and ids grow
    // with each insert.
    return BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM pessoas")).toInt();
}

int imovel(const QString &tipo, int dono = 0)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (tipo, identificacao) VALUES (?, 'x')"), {tipo});
    const int id = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM imoveis")).toInt();
    // An owner of 0 means that no ownership row is written, so the property exists but belongs to
    // nobody.
    if (dono)
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (?, ?)"), {id, dono});
    return id;
}

} // namespace

// Every test that touches data opens its own BancoTeste, so nothing stored passes from one row to
// another. The neighbour functions are the state that does persist between tests.
class TstNfseDados : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const auto &pki = CertificadosTeste::pki();
        QVERIFY2(pki.ok, qPrintable(pki.erro));
        Nfse::Vizinhos v;
        // The real classification of property types is plugged in, so the NBS tests depend on
        // which types Imoveis counts as commercial. The other neighbours stay at their defaults.
        v.tipoComercial = &Imoveis::tipoComercial;
        Nfse::definirVizinhos(v);
    }

    void versaoDoAplicativo()
    {
        QCOMPARE(Nfse::versaoDoAplicativo(), QStringLiteral("Tarvelo 0.0.24"));
        // The same text goes into verAplic of the DPS, where it has to stay within 20 characters.
        // It has 14 today, so a longer version number still has some room.
        QVERIFY(Nfse::versaoDoAplicativo().size() <= 20);
    }

    void nomeDoEmitente_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nome");
        QTest::newRow("condomínio") << 5 << "Residencial Sol";
        QTest::newRow("condomínio que não existe") << 6 << "";
        QTest::newRow("administração") << 0 << "Imobiliária Central";
        QTest::newRow("intermediação") << -1 << "Imobiliária Central";
        QTest::newRow("-5") << -5 << "Imobiliária Central";
        QTest::newRow("-10") << -10 << "Imobiliária Central";
        // From -11 down the person's id is -10 minus the emitter's id: -11 gives person 1, and -15
        // gives person 5, who does not exist here and so yields an empty name. The rows for -5 and
        // -10 mark the other side of the border, still the agency.
        QTest::newRow("-11 é a pessoa 1") << -11 << "Aluguéis Ltda";
        QTest::newRow("pessoa que não existe") << -15 << "";
    }
    void nomeDoEmitente()
    {
        QFETCH(int, id);
        QFETCH(QString, nome);
        BancoTeste b;
        QVERIFY(b.ok());
        // Asked before any row exists: a missing registration gives an empty name and not an
        // error.
        QCOMPARE(Nfse::nomeDoEmitente(0), QString()); // sem o Meu Cadastro
        // Two registrations are stored, with ids 3 and 8, and the first one must be used. Neither
        // has id 1, so looking for a fixed id would fail.
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (3, 'Imobiliária Central')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (8, 'Outra')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Aluguéis Ltda')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Residencial Sol')"));
        QCOMPARE(Nfse::nomeDoEmitente(id), nome);
    }

    void prestadorPeloCertificado_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("elemento");
        QTest::newRow("CPF") << "52998224725" << "CPF";
        QTest::newRow("CNPJ") << "11222333000181" << "CNPJ";
        // Only a document of 11 digits becomes a CPF. Any other length, including 13 digits or
        // none, falls into CNPJ and is passed on as it came; the builders do not reject it.
        QTest::newRow("13 dígitos") << "1122233300018" << "CNPJ";
        QTest::newRow("vazio") << "" << "CNPJ";
    }
    void prestadorPeloCertificado()
    {
        QFETCH(QString, documento);
        QFETCH(QString, elemento);
        BancoTeste b;
        QVERIFY(b.ok());
        const NfseCore::Dados d = Nfse::dadosDaNota(linhaDaCota(), Nfse::config(5), documento.toStdString(), QStringLiteral("1"),
                                                    QStringLiteral("2026-07"), QStringLiteral("Residencial Sol"));
        QCOMPARE(q(d.prestElemento), elemento);
        QCOMPARE(q(d.prestDocumento), documento);
        // The service builder must follow the same rule as the quota builder, so both get the same
        // document.
        const NfseCore::DadosServico s = Nfse::dadosDaNotaServico(linhaDaCota(), Nfse::config(0), documento.toStdString(),
                                                                  QStringLiteral("1"), QStringLiteral("2026-07"));
        QCOMPARE(q(s.prestElemento), elemento);
        QCOMPARE(q(s.prestDocumento), documento);
    }

    void dpsDaCota()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        Nfse::Config c = Nfse::config(5);
        c.ambiente = QStringLiteral("1");
        c.serie = QStringLiteral("3");
        c.cod_municipio = QStringLiteral("4205407");
        c.ctrib_nac = QStringLiteral("990502");
        c.cst = QStringLiteral("411");
        c.c_class_trib = QStringLiteral("411001");
        const Nfse::Linha l = linhaDaCota();
        const NfseCore::Dados d =
            Nfse::dadosDaNota(l, c, "11222333000181", QStringLiteral("42"), QStringLiteral("2026-07"), QStringLiteral("Residencial Sol"));
        QCOMPARE(q(d.versao), QStringLiteral("1.01"));
        QCOMPARE(q(d.tpAmb), QStringLiteral("1"));
        // The issue time is the current one, so only its form can be checked: whole seconds and a
        // numeric offset such as -03:00, with neither fractions nor a "Z".
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                     .match(q(d.dhEmi))
                     .hasMatch(),
                 d.dhEmi.c_str());
        QCOMPARE(q(d.verAplic), QStringLiteral("Tarvelo 0.0.24"));
        QCOMPARE(q(d.serie), QStringLiteral("3"));
        QCOMPARE(q(d.nDPS), QStringLiteral("42"));
        // The month of reference 2026-07 becomes its first day; the due date plays no part in it.
        QCOMPARE(q(d.dCompet), QStringLiteral("2026-07-01"));
        QCOMPARE(q(d.cLocEmi), QStringLiteral("4205407"));
        QCOMPARE(q(d.tomaElemento), QStringLiteral("CPF"));
        QCOMPARE(q(d.tomaDocumento), QStringLiteral("52998224725"));
        // The curly quotes of the line turn into straight ones. In the same way the long dash in
        // the charge becomes a hyphen, and the double space in the street becomes one.
        QCOMPARE(q(d.tomaNome), QStringLiteral("Maria \"Souza\""));
        QCOMPARE(q(d.cTribNac), QStringLiteral("990502"));
        // Compared with the description function itself and not with a fixed text, so a new
        // default template does not break this test.
        QCOMPARE(q(d.xDescServ),
                 Nfse::montarDescricao(c.descricao_modelo, l, QStringLiteral("2026-07"), QStringLiteral("Residencial Sol")));
        QCOMPARE(q(d.CEP), QStringLiteral("88015000"));
        QCOMPARE(q(d.xLgr), QStringLiteral("Rua das Acácias"));
        QCOMPARE(q(d.nro), QStringLiteral("100"));
        QCOMPARE(q(d.xCpl), QStringLiteral("Apto 101"));
        QCOMPARE(q(d.xBairro), QStringLiteral("Centro"));
        QCOMPARE(q(d.inscImobFisc), QStringLiteral("123.456"));
        QCOMPARE(q(d.dVencOrig), QStringLiteral("2026-07-10"));
        QCOMPARE(d.cobrancas.size(), size_t(2));
        QCOMPARE(q(d.cobrancas[0].tpCobranca), QStringLiteral("01"));
        QCOMPARE(q(d.cobrancas[0].xTpCobranca), QString());
        // Amounts leave with two decimals and a dot: 1122.334 goes down to 1122.33 and 10.005 goes
        // up to 10.01.
        QCOMPARE(q(d.cobrancas[0].vCobranca), QStringLiteral("1122.33"));
        QCOMPARE(q(d.cobrancas[1].tpCobranca), QStringLiteral("99"));
        QCOMPARE(q(d.cobrancas[1].xTpCobranca), QStringLiteral("Multa - atraso"));
        QCOMPARE(q(d.cobrancas[1].vCobranca), QStringLiteral("10.01"));
        QCOMPARE(q(d.CST), QStringLiteral("411"));
        QCOMPARE(q(d.cClassTrib), QStringLiteral("411001"));
        // O que a cota não muda fica como o núcleo começa
        QCOMPARE(q(d.opSimpNac), QStringLiteral("1"));
        QCOMPARE(q(d.tribISSQN), QStringLiteral("4"));
        QCOMPARE(q(d.tpRetISSQN), QStringLiteral("1"));
        QVERIFY(d.cNBS.empty() && d.fone.empty() && d.email.empty());
    }

    void cotaSemCobrancas()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        Nfse::Linha l = linhaDaCota();
        l.cobrancas.clear();
        NfseCore::Dados d = Nfse::dadosDaNota(l, Nfse::config(5), "11222333000181", QStringLiteral("1"), QStringLiteral("2026-07"),
                                              QStringLiteral("Residencial Sol"));
        // Building does not fail on an empty list: the record comes out with no charges and still
        // has a description. Refusing it is left to validar(), called below, so a caller must
        // validate before signing.
        QVERIFY(d.cobrancas.empty());
        QVERIFY(!d.xDescServ.empty());
        d.cLocEmi = "4205407";
        QVERIFY(NfseCore::validar(d).contains(QStringLiteral("A nota precisa de 1 a 20 cobranças.")));
    }

    // Os textos longos cortados no tamanho de cada campo, na cota e no imóvel do aluguel
    void cortes()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        Nfse::Linha l = linhaDaCota();
        // Each text is longer than its limit, and the letters are plain ASCII, so the byte count
        // of the std::string equals the number of characters. Here 200 letters must come out as
        // 150.
        l.nome = QString(200, QLatin1Char('n'));
        l.endereco = QString(300, QLatin1Char('r'));
        l.nr = QString(70, QLatin1Char('9'));
        l.complemento = QString(170, QLatin1Char('c'));
        l.bairro = QString(70, QLatin1Char('b'));
        l.inscricao_iptu = QString(40, QLatin1Char('7'));
        l.cobrancas[1].descricao = QString(160, QLatin1Char('d'));
        // A rental emitter is needed because the service record carries the property's address
        // only for rentals; with 0 or -1 the address fields would be empty and the cuts would go
        // unchecked.
        Nfse::Config c = Nfse::config(-11);
        c.inscricao_municipal = QString(20, QLatin1Char('5'));
        const NfseCore::Dados d = Nfse::dadosDaNota(l, Nfse::config(5), "11222333000181", QStringLiteral("1"),
                                                    QStringLiteral("2026-07"), QString());
        const NfseCore::DadosServico s = Nfse::dadosDaNotaServico(l, c, "11222333000181", QStringLiteral("1"), QStringLiteral("2026-07"));
        QCOMPARE(d.tomaNome.size(), size_t(150));
        QCOMPARE(d.xLgr.size(), size_t(255));
        QCOMPARE(d.nro.size(), size_t(60));
        QCOMPARE(d.xCpl.size(), size_t(156));
        QCOMPARE(d.xBairro.size(), size_t(60));
        QCOMPARE(d.inscImobFisc.size(), size_t(30));
        QCOMPARE(d.cobrancas[1].xTpCobranca.size(), size_t(150));
        QCOMPARE(s.tomaNome.size(), size_t(150));
        QCOMPARE(s.xLgr.size(), size_t(255));
        QCOMPARE(s.nro.size(), size_t(60));
        QCOMPARE(s.xCpl.size(), size_t(156));
        QCOMPARE(s.xBairro.size(), size_t(60));
        QCOMPARE(s.inscImobFisc.size(), size_t(30));
        // The municipal registration comes from the configuration and not from the line: 20 digits
        // go in and 15 remain.
        QCOMPARE(s.IM.size(), size_t(15));
    }

    void aliquota_data()
    {
        QTest::addColumn<QString>("aliquota");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("trib");
        QTest::addColumn<QString>("pAliq");
        QTest::addColumn<QString>("pTot");
        QTest::newRow("vírgula, tributável") << "2,5" << " 6,00 " << "1" << "2.5" << "6.00";
        // With trib_issqn at "4" the ISS rate is left out even though one is configured, while the
        // Simples percentage is still sent. The two values are decided independently.
        QTest::newRow("vírgula, não tributável") << "2,5" << "6,00" << "4" << "" << "6.00";
        // Blanks are trimmed and a comma becomes a dot, but the decimals are left alone: 2.00
        // keeps its zeros, and the 2,5 of the first row becomes 2.5 and not 2.50.
        QTest::newRow("ponto e brancos") << " 2.00 " << "" << "1" << "2.00" << "";
        QTest::newRow("vazia") << "" << "" << "1" << "" << "";
    }
    void aliquota()
    {
        QFETCH(QString, aliquota);
        QFETCH(QString, total);
        QFETCH(QString, trib);
        QFETCH(QString, pAliq);
        QFETCH(QString, pTot);
        BancoTeste b;
        QVERIFY(b.ok());
        Nfse::Config c = Nfse::config(-11);
        c.aliquota_iss = aliquota;
        c.p_tot_trib_sn = total;
        c.trib_issqn = trib;
        const NfseCore::DadosServico s = Nfse::dadosDaNotaServico(linhaDaCota(), c, "11222333000181", QStringLiteral("1"),
                                                                  QStringLiteral("2026-07"));
        QCOMPARE(q(s.tribISSQN), trib);
        QCOMPARE(q(s.pAliq), pAliq);
        QCOMPARE(q(s.pTotTribSN), pTot);
    }

    void dpsDeServico_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("administração") << 0;
        QTest::newRow("intermediação") << -1;
        QTest::newRow("aluguel") << -11;
    }
    void dpsDeServico()
    {
        QFETCH(int, id);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome, cpf_cnpj) VALUES ('Imobiliária Central', '11.222.333/0001-81')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Aluguéis Ltda')"));
        Nfse::Config c = Nfse::config(id);
        c.ambiente = QStringLiteral("1");
        c.serie = QStringLiteral("2");
        c.cod_municipio = QStringLiteral("4205407");
        c.inscricao_municipal = QStringLiteral(" 12345 ");
        c.op_simp_nac = QStringLiteral("3");
        c.reg_ap_trib_sn = QStringLiteral("1");
        c.reg_esp_trib = QStringLiteral("0");
        // The two flags differ from row to row, so each is seen both on and off: IBS/CBS is off
        // only for intermediation, and PIS/COFINS is on only for administration.
        c.ibscbs = id != -1;
        c.piscofins = id == 0;
        // These codes carry blanks on both sides, as the municipal registration above does, and
        // must arrive trimmed.
        c.cindop = QStringLiteral(" 020301 ");
        c.cst_servico = QStringLiteral(" 201 ");
        c.cclass_servico = QStringLiteral(" 200047 ");
        Nfse::Linha l = linhaDaCota();
        // Differs on purpose from the sum of the charges, about 1132.34, so the 1234.50 expected
        // in vServ shows that the service value comes from the line's total.
        l.total = 1234.5;
        const NfseCore::DadosServico s = Nfse::dadosDaNotaServico(l, c, "11222333000181", QStringLiteral("7"), QStringLiteral("2026-07"));
        QCOMPARE(q(s.tpAmb), QStringLiteral("1"));
        QCOMPARE(q(s.verAplic), QStringLiteral("Tarvelo 0.0.24"));
        QCOMPARE(q(s.serie), QStringLiteral("2"));
        QCOMPARE(q(s.nDPS), QStringLiteral("7"));
        QCOMPARE(q(s.dCompet), QStringLiteral("2026-07-01"));
        QCOMPARE(q(s.cLocEmi), QStringLiteral("4205407"));
        QCOMPARE(q(s.IM), QStringLiteral("12345"));
        QCOMPARE(q(s.opSimpNac), QStringLiteral("3"));
        QCOMPARE(q(s.regApTribSN), QStringLiteral("1"));
        QCOMPARE(q(s.regEspTrib), QStringLiteral("0"));
        QCOMPARE(q(s.tomaElemento), QStringLiteral("CPF"));
        QCOMPARE(q(s.tomaDocumento), QStringLiteral("52998224725"));
        QCOMPARE(q(s.cTribNac), c.ctrib_nac);
        // The NBS may be configured with its dots; only the digits go into the record.
        QCOMPARE(q(s.cNBS), OndrelNfse::soDigitos(c.nbs_res));
        QCOMPARE(q(s.vServ), QStringLiteral("1234.50"));
        QCOMPARE(q(s.tribISSQN), c.trib_issqn);
        QCOMPARE(s.pisCofins, id == 0);
        QCOMPARE(s.ibsCbs, id != -1);
        QCOMPARE(q(s.cIndOp), QStringLiteral("020301"));
        QCOMPARE(q(s.CST), QStringLiteral("201"));
        QCOMPARE(q(s.cClassTrib), QStringLiteral("200047"));
        // O {condominio} da nota de serviço é a imobiliária, também no aluguel do proprietário
        QCOMPARE(q(s.xDescServ), Nfse::montarDescricao(c.descricao_modelo, l, QStringLiteral("2026-07"),
                                                         QStringLiteral("Imobiliária Central")));
        // O imóvel só no aluguel, da linha
        QCOMPARE(s.imovel, id == -11);
        QCOMPARE(q(s.CEP), id == -11 ? QStringLiteral("88015000") : QString());
        QCOMPARE(q(s.xLgr), id == -11 ? QStringLiteral("Rua das Acácias") : QString());
        QCOMPARE(q(s.nro), id == -11 ? QStringLiteral("100") : QString());
        QCOMPARE(q(s.xCpl), id == -11 ? QStringLiteral("Apto 101") : QString());
        QCOMPARE(q(s.xBairro), id == -11 ? QStringLiteral("Centro") : QString());
        QCOMPARE(q(s.inscImobFisc), id == -11 ? QStringLiteral("123.456") : QString());
        QVERIFY(s.fone.empty() && s.email.empty());
        QCOMPARE(q(s.tpRetISSQN), QStringLiteral("1"));
    }

    // O NBS de imóvel não residencial só quando todos os imóveis da nota são comerciais
    void codigoNbs_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nbsNres");
        QTest::addColumn<QStringList>("tipos"); // os imóveis do proprietário (o primeiro é o da linha do aluguel)
        QTest::addColumn<QString>("esperado");
        const QString nres = QStringLiteral("1.1001.12.00");
        QTest::newRow("sem o não residencial") << 0 << "" << QStringList{"loja", "sala"} << "110011100";
        // The residential property sits between two commercial ones, so a check of just the first
        // or the last would wrongly give the non-residential code.
        QTest::newRow("misturado") << 0 << nres << QStringList{"loja", "apartamento", "sala"} << "110011100";
        QTest::newRow("residencial primeiro") << 0 << nres << QStringList{"casa", "loja"} << "110011100";
        QTest::newRow("todos comerciais") << 0 << nres << QStringList{"loja", "sala", "barracao", "predio"} << "110011200";
        // With no properties at all, "all are commercial" would be true of an empty list. This row
        // requires the residential code in that case.
        QTest::newRow("sem imóvel") << 0 << nres << QStringList() << "110011100";
        QTest::newRow("intermediação, comerciais") << -1 << nres << QStringList{"sala"} << "110011200";
        // For a rental only the property on the line counts: the shop decides for 110011200
        // although the same owner also has a house. The next row swaps the two and gets the
        // residential code.
        QTest::newRow("aluguel, imóvel comercial") << -11 << nres << QStringList{"loja", "casa"} << "110011200";
        QTest::newRow("aluguel, imóvel residencial") << -11 << nres << QStringList{"casa", "loja"} << "110011100";
        QTest::newRow("aluguel sem o imóvel") << -11 << nres << QStringList() << "110011100";
    }
    void codigoNbs()
    {
        QFETCH(int, id);
        QFETCH(QString, nbsNres);
        QFETCH(QStringList, tipos);
        QFETCH(QString, esperado);
        BancoTeste b;
        QVERIFY(b.ok());
        const int dono = pessoa(QStringLiteral("Dono"), QStringLiteral("52998224725"));
        const int outro = pessoa(QStringLiteral("Outro"), QString());
        // If the search did not filter by owner, this flat would turn every all-commercial row
        // into a residential one.
        imovel(QStringLiteral("apartamento"), outro); // de outro dono: não conta
        Nfse::Linha l = linhaDaCota();
        l.id_pessoa = dono;
        // 999 marks "no property yet": the first one created takes its place. When the list is
        // empty it stays, pointing to a property that does not exist, which is what the last row
        // needs.
        l.id_imovel = 999;
        for (const QString &t : tipos) {
            const int i = imovel(t, dono);
            if (l.id_imovel == 999)
                l.id_imovel = i;
        }
        Nfse::Config c = Nfse::config(id);
        // Given with dots, so the comparison also covers their removal whichever of the two codes
        // is chosen.
        c.nbs_res = QStringLiteral("1.1001.11.00");
        c.nbs_nres = nbsNres;
        const NfseCore::DadosServico s = Nfse::dadosDaNotaServico(l, c, "11222333000181", QStringLiteral("1"), QStringLiteral("2026-07"));
        QCOMPARE(q(s.cNBS), esperado);
    }

    // Sem a função dos imóveis, todo imóvel conta como residencial
    void nbsSemOsImoveis()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int dono = pessoa(QStringLiteral("Dono"), QString());
        imovel(QStringLiteral("loja"), dono);
        Nfse::Linha l = linhaDaCota();
        l.id_pessoa = dono;
        Nfse::Config c = Nfse::config(0);
        c.nbs_nres = QStringLiteral("110011200");
        // The current functions are kept and restored before the first comparison. A failing
        // QCOMPARE returns immediately and would otherwise leave the later tests without the
        // classification.
        const Nfse::Vizinhos antes = Nfse::vizinhos();
        Nfse::definirVizinhos(Nfse::Vizinhos());
        const NfseCore::DadosServico s = Nfse::dadosDaNotaServico(l, c, "11222333000181", QStringLiteral("1"), QStringLiteral("2026-07"));
        Nfse::definirVizinhos(antes);
        QCOMPARE(q(s.cNBS), QStringLiteral("110011100"));
        // The same line and configuration give the other code once the function is back, which
        // proves that the shop was commercial all along and that only the missing function changed
        // the result.
        QCOMPARE(q(Nfse::dadosDaNotaServico(l, c, "11222333000181", QStringLiteral("1"), QStringLiteral("2026-07")).cNBS),
                 QStringLiteral("110011200"));
    }

    // Uma DPS de cada tipo, preenchida, assinada e conferida por fora
    void assinadaConfereNoEsquema_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("cota") << 5;
        QTest::newRow("administração") << 0;
        QTest::newRow("intermediação") << -1;
        QTest::newRow("aluguel") << -11;
    }
    void assinadaConfereNoEsquema()
    {
        QFETCH(int, id);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome, cpf_cnpj) VALUES ('Imobiliária Central', '11222333000181')"));
        Nfse::Config c = configDoServico(id);
        // The provider's document passed to the builders below is the certificate's own, so the
        // record names the same holder that signs it.
        const auto cert = certificado();
        Nfse::Linha l = linhaDaCota();
        std::string erro;
        std::string xml;
        // Quotas and services use different record types, each with its own validation and signing
        // function, so the branches differ in more than the builder they call.
        if (id > 0) {
            NfseCore::Dados d = Nfse::dadosDaNota(l, c, cert->documento, QStringLiteral("15"), QStringLiteral("2026-07"),
                                                  QStringLiteral("Residencial Sol"));
            QVERIFY(!d.xDescServ.empty());
            // Validation returns the text of the problems, and an empty text means none. It runs
            // before signing so that a badly filled field shows up with its own message.
            QVERIFY2(NfseCore::validar(d).isEmpty(), qPrintable(NfseCore::validar(d)));
            xml = NfseCore::dpsAssinada(d, *cert, &erro);
        } else {
            NfseCore::DadosServico d = Nfse::dadosDaNotaServico(l, c, cert->documento, QStringLiteral("15"), QStringLiteral("2026-07"));
            QVERIFY(!d.xDescServ.empty());
            QVERIFY2(NfseCore::validarServico(d).isEmpty(), qPrintable(NfseCore::validarServico(d)));
            xml = NfseCore::dpsServicoAssinada(d, *cert, &erro);
        }
        // An empty XML is the sign that signing failed, and `erro` then holds the reason.
        QVERIFY2(!xml.empty(), erro.c_str());
        const QByteArray bytes = QByteArray::fromStdString(xml);
        // Both external checks return an empty text on success, so on failure the text itself is
        // printed as the reason.
        const QString esquema = ConferirXml::esquemaDps(bytes);
        QVERIFY2(esquema.isEmpty(), qPrintable(esquema));
        const QString assinatura = ConferirXml::assinatura(bytes, QStringLiteral("infDPS"));
        QVERIFY2(assinatura.isEmpty(), qPrintable(assinatura));
        QVERIFY(bytes.contains("<verAplic>Tarvelo 0.0.24</verAplic>"));
        QVERIFY(bytes.contains("<nDPS>15</nDPS>"));
        // Quotas (id 5) and rentals (-11) identify the property; administration and intermediation
        // do not.
        QCOMPARE(bytes.contains("<imovel>"), id == -11 || id > 0);
        // The NBS belongs to the three service kinds and must be absent from the quota.
        QCOMPARE(bytes.contains("<cNBS>"), id <= 0);
    }
};

QTEST_MAIN(TstNfseDados)
#include "tst_nfsedados.moc"

/*
 * Runs Nfse::config and Nfse::salvarConfig against a BancoTeste database and checks what ends up
 * in nfse_config, nfse_prestador and cfg_app. The sign of the id picks the kind of issuer:
 * positive ids are condominiums, 0 is the real-estate agency, -1 its intermediation, and the ids
 * used from -11 down are owners. Cases either plant raw rows and read them through config(), or
 * save a filled Config and compare both the reread value and the raw tables. Each data row opens
 * its own BancoTeste before touching Nfse, so the row counts start from zero. Only the
 * access-level case logs a user in.
 */
#include "AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/CapturaDeLog.h"

#include "banco/CfgApp.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "nfse/Nfse.h"
#include "usuarios/Usuarios.h"

#include <QSqlQuery>
#include <algorithm>
#include <QtTest>

// A configuração da nota por emissor: os padrões de cada tipo, a leitura das linhas e das configurações
// deste computador, a gravação numa transação só (a intermediação nas linhas da imobiliária) e o nível.
class TstNfseConfig : public QObject
{
    Q_OBJECT

private:
    // Plants a raw nfse_config row, bypassing salvarConfig, so that config() can be shown values a
    // save would not write, such as a counter of -5. The nine bound values follow the order of the
    // placeholders; certificate and municipality are literals in the SQL and take no binding. OR
    // REPLACE lets one case plant the same id twice, the second row taking the place of the first.
    // The values are QVariant so that a case can send SQL NULL as well as an empty text.
    static void linhaConfig(int id, const QVariant &ambiente, const QVariant &serie, const QVariant &teste,
                            const QVariant &producao, const QVariant &descricao, const QVariant &ctrib = QString(),
                            const QVariant &cst = QString(), const QVariant &cclass = QString())
    {
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO nfse_config (id_grupo, ambiente, certificado_arquivo, cod_municipio, "
                                        "serie, proximo_teste, proximo_producao, descricao_modelo, ctrib_nac, cst, c_class_trib) "
                                        "VALUES (?, ?, '/certs/a1.pfx', '3550308', ?, ?, ?, ?, ?, ?, ?)"),
                         {id, ambiente, serie, teste, producao, descricao, ctrib, cst, cclass});
    }

    // Builds a Config for the given id, starting from what config() returns, so a BancoTeste must
    // already be open. The values assigned differ from the factory ones for every kind of issuer,
    // so a field lost on saving shows up as its default. The exception is piscofins, whose true
    // differs only from the owner's default.
    static Nfse::Config preenchida(int id)
    {
        Nfse::Config c = Nfse::config(id);
        c.ambiente = QStringLiteral("1");
        c.certificado_arquivo = QStringLiteral("/home/ana/certificado.pfx");
        // The dots and the dash are there to be dropped on saving: 35.503-08 must come back as
        // 3550308.
        c.cod_municipio = QStringLiteral("35.503-08");
        c.serie = QStringLiteral("900");
        c.proximo_teste = 12;
        c.proximo_producao = 345;
        c.descricao_modelo = QStringLiteral("Serviço de {competencia}");
        c.ctrib_nac = QStringLiteral("123456");
        c.cst = QStringLiteral("411");
        c.c_class_trib = QStringLiteral("411001");
        c.inscricao_municipal = QStringLiteral("  98765  ");
        c.op_simp_nac = QStringLiteral("3");
        c.reg_ap_trib_sn = QStringLiteral("2");
        c.reg_esp_trib = QStringLiteral("4");
        // The padding here and on the next line must go, but the separator stays as typed: 2.5
        // keeps its point and 6,00 its comma.
        c.aliquota_iss = QStringLiteral(" 2.5 ");
        c.p_tot_trib_sn = QStringLiteral(" 6,00 ");
        c.ibscbs = false;
        c.nbs_res = QStringLiteral("1.1001.11.00");
        c.nbs_nres = QStringLiteral("110011200");
        c.cindop = QStringLiteral("020302");
        c.cst_servico = QStringLiteral("201");
        c.cclass_servico = QStringLiteral("200047");
        c.trib_issqn = QStringLiteral("2");
        c.piscofins = true;
        return c;
    }

private slots:
    // Qt Test calls this after every test function and every data row, including those that fail.
    // It ends the session opened by the access-level case, so that its level does not reach
    // whatever runs next.
    void cleanup() { Usuarios::sair(); }

    // Pins the literal texts. The other cases take their expected model from these same functions,
    // so a changed wording fails here and not there.
    void textosFixos()
    {
        QCOMPARE(Nfse::descricaoPadrao(), QStringLiteral("Cota condominial de {competencia} - {unidade} - {condominio}"));
        QCOMPARE(Nfse::descricaoPadraoImobiliaria(), QStringLiteral("Taxa de administração de imóveis - {imoveis}"));
        QCOMPARE(Nfse::descricaoPadraoIntermediacao(), QStringLiteral("Taxa de intermediação de locação de {competencia} - {imoveis}"));
        QCOMPARE(Nfse::descricaoPadraoAluguel(), QStringLiteral("Aluguel de {competencia} - {imoveis}"));
        QCOMPARE(Nfse::nomeDoAmbiente(QStringLiteral("1")), QStringLiteral("Produção"));
        QCOMPARE(Nfse::nomeDoAmbiente(QStringLiteral("2")), QStringLiteral("Teste (produção restrita)"));
        // An empty environment is named as the test one, in line with config(), which reads an
        // empty value as "2".
        QCOMPARE(Nfse::nomeDoAmbiente(QString()), QStringLiteral("Teste (produção restrita)"));
        QVERIFY(Nfse::urlConsultaPublica(QStringLiteral("123")).endsWith(QStringLiteral("/ConsultaPublica/?tpc=1&chave=123")));
    }

    // Qt Test pairs a function with its _data twin by name and calls it once per row. The strings
    // given to addColumn must match the QFETCH variables in name and type, or the fetch fails at
    // run time. Here the third column is the name of the expected code, not of the item.
    void tipoCobranca_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("condominio") << "condominio" << "01" << "Cota ordinária";
        QTest::newRow("iptu") << "iptu" << "04" << "Impostos e taxas";
        QTest::newRow("fundo_reserva") << "fundo_reserva" << "05" << "Fundo de reserva";
        // The match is exact on case: "Condominio" falls through to 99, just as an unknown or
        // empty item does.
        QTest::newRow("maiúscula não casa") << "Condominio" << "99" << "Outra";
        QTest::newRow("aluguel") << "aluguel" << "99" << "Outra";
        QTest::newRow("vazio") << "" << "99" << "Outra";
    }
    void tipoCobranca()
    {
        QFETCH(QString, item);
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QCOMPARE(Nfse::tipoCobranca(item), codigo);
        QCOMPARE(Nfse::nomeDoTipoCobranca(codigo), nome);
    }

    // Covers codes that tipoCobranca is not seen to return above. "06" has no name of its own and
    // gets "Outra", the same text as 99.
    void nomesDosTiposDeCobranca()
    {
        QCOMPARE(Nfse::nomeDoTipoCobranca(QStringLiteral("02")), QStringLiteral("Despesa privativa"));
        QCOMPARE(Nfse::nomeDoTipoCobranca(QStringLiteral("03")), QStringLiteral("Fundo de obras"));
        QCOMPARE(Nfse::nomeDoTipoCobranca(QStringLiteral("06")), QStringLiteral("Outra"));
    }

    // One row per kind of issuer, holding only the fields whose default varies; the values shared
    // by all four are written out in the test body. The model functions are called here before any
    // BancoTeste exists, so they have to work without a database.
    void padroesPorTipo_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("ctrib");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("nbsRes");
        QTest::addColumn<QString>("cindop");
        QTest::addColumn<QString>("cclass");
        QTest::addColumn<QString>("tribIssqn");
        QTest::addColumn<bool>("piscofins");
        QTest::newRow("condomínio") << 5 << "990501" << Nfse::descricaoPadrao() << "" << "020301" << "200046" << "1" << true;
        QTest::newRow("administração") << 0 << "171201" << Nfse::descricaoPadraoImobiliaria() << "110011100" << "020301"
                                        << "200046" << "1" << true;
        QTest::newRow("intermediação") << -1 << "100501" << Nfse::descricaoPadraoIntermediacao() << "110012100" << "020301"
                                        << "200046" << "1" << true;
        // The owner is the odd one out: besides its own codes, it starts with tribIssqn "4" and
        // PIS/COFINS off, while the other three start with "1" and on.
        QTest::newRow("proprietário") << -11 << "990301" << Nfse::descricaoPadraoAluguel() << "110021000" << "020201"
                                       << "200027" << "4" << false;
    }
    void padroesPorTipo()
    {
        QFETCH(int, id);
        QFETCH(QString, ctrib);
        QFETCH(QString, modelo);
        QFETCH(QString, nbsRes);
        QFETCH(QString, cindop);
        QFETCH(QString, cclass);
        QFETCH(QString, tribIssqn);
        QFETCH(bool, piscofins);
        BancoTeste b;
        QVERIFY(b.ok());
        // No row has been saved for this id, so everything below comes from the defaults, while
        // id_grupo still echoes the id asked for, negative ones included.
        const Nfse::Config c = Nfse::config(id);
        QCOMPARE(c.id_grupo, id);
        QCOMPARE(c.ambiente, QStringLiteral("2"));
        QCOMPARE(c.serie, QStringLiteral("1"));
        QCOMPARE(c.proximo_teste, qint64(1));
        QCOMPARE(c.proximo_producao, qint64(1));
        QCOMPARE(c.certificado_arquivo, QString());
        QCOMPARE(c.cod_municipio, QString());
        QCOMPARE(c.ctrib_nac, ctrib);
        QCOMPARE(c.descricao_modelo, modelo);
        QCOMPARE(c.cst, QStringLiteral("410"));
        QCOMPARE(c.c_class_trib, QStringLiteral("410012"));
        QCOMPARE(c.inscricao_municipal, QString());
        QCOMPARE(c.op_simp_nac, QStringLiteral("1"));
        QCOMPARE(c.reg_ap_trib_sn, QStringLiteral("1"));
        QCOMPARE(c.reg_esp_trib, QStringLiteral("0"));
        QCOMPARE(c.aliquota_iss, QString());
        QCOMPARE(c.p_tot_trib_sn, QString());
        QCOMPARE(c.ibscbs, true);
        QCOMPARE(c.nbs_res, nbsRes);
        QCOMPARE(c.nbs_nres, QString());
        QCOMPARE(c.cindop, cindop);
        QCOMPARE(c.cst_servico, QStringLiteral("200"));
        QCOMPARE(c.cclass_servico, cclass);
        QCOMPARE(c.trib_issqn, tribIssqn);
        QCOMPARE(c.piscofins, piscofins);
    }

    // Production is recognised only by the exact text "1". Anything else reads as "2", so a
    // damaged or missing value leads to the test environment and not to real notes. The value is
    // not trimmed first, which is why "1 " also counts as test.
    void ambienteSoProducaoComUm_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<QString>("lido");
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << "1";
        QTest::newRow("2") << QVariant(QStringLiteral("2")) << "2";
        QTest::newRow("vazio") << QVariant(QString()) << "2";
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << "2";
        QTest::newRow("outro texto") << QVariant(QStringLiteral("p")) << "2";
        QTest::newRow("1 com espaço") << QVariant(QStringLiteral("1 ")) << "2";
        // A QVariant built from a QMetaType alone is a typed null and is bound as SQL NULL, a
        // different case from the empty string above.
        QTest::newRow("NULL") << QVariant(QMetaType(QMetaType::QString)) << "2";
    }
    void ambienteSoProducaoComUm()
    {
        QFETCH(QVariant, guardado);
        QFETCH(QString, lido);
        BancoTeste b;
        QVERIFY(b.ok());
        linhaConfig(7, guardado, QStringLiteral("1"), 1, 1, QString());
        QCOMPARE(Nfse::config(7).ambiente, lido);
    }

    // The next-number counters have a floor of 1: 0, -5, empty and NULL all read as 1, while 1
    // itself is left alone. The large row, 123456789012, does not fit in 32 bits and would come
    // back wrong if the value passed through an int on the way.
    void contadores_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<qint64>("lido");
        QTest::newRow("0") << QVariant(0) << qint64(1);
        QTest::newRow("negativo") << QVariant(-5) << qint64(1);
        QTest::newRow("vazio") << QVariant(QString()) << qint64(1);
        QTest::newRow("NULL") << QVariant(QMetaType(QMetaType::LongLong)) << qint64(1);
        QTest::newRow("1") << QVariant(1) << qint64(1);
        QTest::newRow("grande") << QVariant(qint64(123456789012)) << qint64(123456789012);
    }
    void contadores()
    {
        QFETCH(QVariant, guardado);
        QFETCH(qint64, lido);
        BancoTeste b;
        QVERIFY(b.ok());
        // The same value goes into both counters, so the floor is checked for test and production
        // in one pass.
        linhaConfig(7, QStringLiteral("1"), QStringLiteral("1"), guardado, guardado, QString());
        const Nfse::Config c = Nfse::config(7);
        QCOMPARE(c.proximo_teste, lido);
        QCOMPARE(c.proximo_producao, lido);
    }

    // Guardados vazios: a série fica "1" e os códigos ficam os do tipo; os outros textos vêm como estão
    void vaziosFicamComOPadrao_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("ctrib");
        QTest::addColumn<QString>("modelo");
        QTest::newRow("condomínio") << 7 << "990501" << Nfse::descricaoPadrao();
        QTest::newRow("administração") << 0 << "171201" << Nfse::descricaoPadraoImobiliaria();
        QTest::newRow("proprietário") << -12 << "990301" << Nfse::descricaoPadraoAluguel();
    }
    void vaziosFicamComOPadrao()
    {
        QFETCH(int, id);
        QFETCH(QString, ctrib);
        QFETCH(QString, modelo);
        BancoTeste b;
        QVERIFY(b.ok());
        // A model made only of spaces and a tab counts as empty and gives way to the factory text.
        // The counters 3 and 4 differ so that swapping the two columns would show.
        linhaConfig(id, QStringLiteral("1"), QString(), 3, 4, QStringLiteral(" \t "));
        Nfse::Config c = Nfse::config(id);
        QCOMPARE(c.serie, QStringLiteral("1"));
        QCOMPARE(c.descricao_modelo, modelo);
        QCOMPARE(c.ctrib_nac, ctrib);
        QCOMPARE(c.cst, QStringLiteral("410"));
        QCOMPARE(c.c_class_trib, QStringLiteral("410012"));
        QCOMPARE(c.certificado_arquivo, QStringLiteral("/certs/a1.pfx"));
        QCOMPARE(c.cod_municipio, QStringLiteral("3550308"));
        QCOMPARE(c.proximo_teste, qint64(3));
        QCOMPARE(c.proximo_producao, qint64(4));

        // The second half replaces the row with filled values, which must win over the defaults.
        // The model keeps its outer spaces: blankness decides whether the default is used, but the
        // text itself is not trimmed on reading.
        linhaConfig(id, QStringLiteral("1"), QStringLiteral("A1"), 3, 4, QStringLiteral(" Meu modelo "), QStringLiteral("111111"),
                    QStringLiteral("222"), QStringLiteral("333333"));
        c = Nfse::config(id);
        QCOMPARE(c.serie, QStringLiteral("A1"));
        QCOMPARE(c.descricao_modelo, QStringLiteral(" Meu modelo "));
        QCOMPARE(c.ctrib_nac, QStringLiteral("111111"));
        QCOMPARE(c.cst, QStringLiteral("222"));
        QCOMPARE(c.c_class_trib, QStringLiteral("333333"));
    }

    // A model equal to the factory text is stored as NULL, not as a copy. Reading the NULL gives
    // the factory text of that kind of issuer, so such rows follow the text if it is changed in
    // the code, while edited ones keep their own.
    void salvarOModeloDeFabricaGuardaNulo_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("modelo");
        QTest::newRow("condomínio") << 7 << Nfse::descricaoPadrao();
        QTest::newRow("administração") << 0 << Nfse::descricaoPadraoImobiliaria();
        QTest::newRow("proprietário") << -11 << Nfse::descricaoPadraoAluguel();
    }
    void salvarOModeloDeFabricaGuardaNulo()
    {
        QFETCH(int, id);
        QFETCH(QString, modelo);
        BancoTeste b;
        QVERIFY(b.ok());
        Nfse::Config c = Nfse::config(id);
        QCOMPARE(c.descricao_modelo, modelo);
        QVERIFY(Nfse::salvarConfig(c));
        // Looks at the column itself, because config() returns the same text for NULL and for a
        // stored copy and could not tell them apart.
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT descricao_modelo FROM nfse_config WHERE id_grupo = ?"), {id}).isNull());
        QCOMPARE(Nfse::config(id).descricao_modelo, modelo);

        // Um espaço a mais já é um modelo editado, guardado como está
        c.descricao_modelo = modelo + QStringLiteral(" ");
        QVERIFY(Nfse::salvarConfig(c));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT descricao_modelo FROM nfse_config WHERE id_grupo = ?"), {id}).toString(),
                 modelo + QStringLiteral(" "));
    }

    // Grava e lê de volta: os textos aparados, o município só com dígitos
    void gravaELeDeVolta_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("administração") << 0;
        QTest::newRow("proprietário") << -11;
    }
    void gravaELeDeVolta()
    {
        QFETCH(int, id);
        BancoTeste b;
        QVERIFY(b.ok());
        // The Config passed in is const and keeps its raw values, so the comparisons below use
        // literals where saving normalises the text and c itself where it must come back
        // untouched.
        const Nfse::Config c = preenchida(id);
        QString erro;
        QVERIFY2(Nfse::salvarConfig(c, &erro), qPrintable(erro));
        const Nfse::Config l = Nfse::config(id);
        QCOMPARE(l.ambiente, QStringLiteral("1"));
        QCOMPARE(l.certificado_arquivo, c.certificado_arquivo);
        QCOMPARE(l.cod_municipio, QStringLiteral("3550308"));
        QCOMPARE(l.serie, QStringLiteral("900"));
        QCOMPARE(l.proximo_teste, qint64(12));
        QCOMPARE(l.proximo_producao, qint64(345));
        QCOMPARE(l.descricao_modelo, c.descricao_modelo);
        QCOMPARE(l.ctrib_nac, QStringLiteral("123456"));
        QCOMPARE(l.cst, QStringLiteral("411"));
        QCOMPARE(l.c_class_trib, QStringLiteral("411001"));
        QCOMPARE(l.inscricao_municipal, QStringLiteral("98765"));
        QCOMPARE(l.op_simp_nac, QStringLiteral("3"));
        QCOMPARE(l.reg_ap_trib_sn, QStringLiteral("2"));
        QCOMPARE(l.reg_esp_trib, QStringLiteral("4"));
        QCOMPARE(l.aliquota_iss, QStringLiteral("2.5"));
        QCOMPARE(l.p_tot_trib_sn, QStringLiteral("6,00"));
        QCOMPARE(l.ibscbs, false);
        // Unlike the municipality, the NBS code keeps its dots: only the fields named here as
        // normalised lose characters.
        QCOMPARE(l.nbs_res, QStringLiteral("1.1001.11.00"));
        QCOMPARE(l.nbs_nres, QStringLiteral("110011200"));
        QCOMPARE(l.cindop, QStringLiteral("020302"));
        QCOMPARE(l.cst_servico, QStringLiteral("201"));
        QCOMPARE(l.cclass_servico, QStringLiteral("200047"));
        // The cfg_app keys carry a prefix per kind of issuer, nfse_adm_ for the agency and
        // nfse_alu_ for owners. The counts below check that saving one kind writes nothing under
        // the prefix of the other.
        const QString p = id == 0 ? QStringLiteral("nfse_adm_") : QStringLiteral("nfse_alu_");
        QCOMPARE(CfgApp::valor(p + QStringLiteral("ibscbs")), QStringLiteral("0"));
        QCOMPARE(CfgApp::valor(p + QStringLiteral("cclass")), QStringLiteral("200047"));
        if (id == 0) {
            // A administração não guarda a tributação do ISSQN nem o PIS/COFINS: ficam os de fábrica
            QCOMPARE(l.trib_issqn, QStringLiteral("1"));
            QCOMPARE(l.piscofins, true);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave LIKE 'nfse_alu_%'")), 0);
        } else {
            // Here both fields are stored: "2" replaces the owner's default "4", and true, written
            // as "1", replaces its default false.
            QCOMPARE(l.trib_issqn, QStringLiteral("2"));
            QCOMPARE(l.piscofins, true);
            QCOMPARE(CfgApp::valor(QStringLiteral("nfse_alu_trib_issqn")), QStringLiteral("2"));
            QCOMPARE(CfgApp::valor(QStringLiteral("nfse_alu_piscofins")), QStringLiteral("1"));
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave LIKE 'nfse_adm_%'")), 0);
        }
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_config")), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_prestador WHERE id_grupo = ?"), {id}), 1);
    }

    // A intermediação grava nas linhas da imobiliária (uma numeração só) e no seu código de tributação
    void intermediacaoNasLinhasDaImobiliaria_data()
    {
        QTest::addColumn<QString>("ctrib");
        QTest::addColumn<QString>("guardado");
        // An empty code is replaced by the factory one before it is written, so cfg_app receives
        // 100501 and not an empty text.
        QTest::newRow("código vazio") << "" << "100501";
        QTest::newRow("código digitado") << "100502" << "100502";
    }
    void intermediacaoNasLinhasDaImobiliaria()
    {
        QFETCH(QString, ctrib);
        QFETCH(QString, guardado);
        BancoTeste b;
        QVERIFY(b.ok());
        // A imobiliária com o seu modelo, código e IBS/CBS próprios
        Nfse::Config adm = Nfse::config(0);
        adm.descricao_modelo = QStringLiteral("Administração de {imoveis}");
        adm.ctrib_nac = QStringLiteral("171202");
        adm.cst = QStringLiteral("412");
        adm.c_class_trib = QStringLiteral("412000");
        adm.nbs_res = QStringLiteral("110011101");
        QVERIFY(Nfse::salvarConfig(adm));

        Nfse::Config c = preenchida(-1);
        c.ctrib_nac = ctrib;
        QString erro;
        QVERIFY2(Nfse::salvarConfig(c, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_config WHERE id_grupo <> 0")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_prestador WHERE id_grupo <> 0")), 0);
        QCOMPARE(CfgApp::valor(QStringLiteral("nfse_ctrib_intermediacao")), guardado);
        QCOMPARE(CfgApp::valor(QStringLiteral("nfse_int_ibscbs")), QStringLiteral("0"));
        QCOMPARE(CfgApp::valor(QStringLiteral("nfse_int_nbs_res")), QStringLiteral("1.1001.11.00"));
        // Two CST values must not be confused. cst_servico goes to cfg_app under nfse_int_cst,
        // here "201", while cst lives in the nfse_config column and belongs to the agency.
        QCOMPARE(CfgApp::valor(QStringLiteral("nfse_int_cst")), QStringLiteral("201"));

        const Nfse::Config a = Nfse::config(0);
        QCOMPARE(a.ambiente, QStringLiteral("1"));
        QCOMPARE(a.certificado_arquivo, c.certificado_arquivo);
        QCOMPARE(a.cod_municipio, QStringLiteral("3550308"));
        QCOMPARE(a.serie, QStringLiteral("900"));
        QCOMPARE(a.proximo_teste, qint64(12));
        QCOMPARE(a.proximo_producao, qint64(345));
        QCOMPARE(a.inscricao_municipal, QStringLiteral("98765"));
        QCOMPARE(a.op_simp_nac, QStringLiteral("3"));
        QCOMPARE(a.reg_ap_trib_sn, QStringLiteral("2"));
        QCOMPARE(a.reg_esp_trib, QStringLiteral("4"));
        QCOMPARE(a.aliquota_iss, QStringLiteral("2.5"));
        QCOMPARE(a.p_tot_trib_sn, QStringLiteral("6,00"));
        // O que é só da administração ficou como estava
        QCOMPARE(a.descricao_modelo, QStringLiteral("Administração de {imoveis}"));
        QCOMPARE(a.ctrib_nac, QStringLiteral("171202"));
        QCOMPARE(a.cst, QStringLiteral("412"));
        QCOMPARE(a.c_class_trib, QStringLiteral("412000"));
        QCOMPARE(a.nbs_res, QStringLiteral("110011101"));
        // The intermediation was saved with ibscbs false, yet the agency still reads true, because
        // the two flags sit under different prefixes, nfse_int_ and nfse_adm_.
        QCOMPARE(a.ibscbs, true);

        // Lida de volta: as linhas da imobiliária, o código guardado e sempre o modelo de fábrica
        const Nfse::Config i = Nfse::config(-1);
        QCOMPARE(i.id_grupo, -1);
        QCOMPARE(i.serie, QStringLiteral("900"));
        QCOMPARE(i.proximo_producao, qint64(345));
        QCOMPARE(i.ctrib_nac, guardado);
        // The model typed into the Config for -1 is not kept anywhere: the agency's column holds
        // the agency's own model.
        QCOMPARE(i.descricao_modelo, Nfse::descricaoPadraoIntermediacao());
        QCOMPARE(i.ibscbs, false);
        QCOMPARE(i.nbs_res, QStringLiteral("1.1001.11.00"));
        // Reads the agency's "412", not the "411" set on the Config that was saved: a cst given
        // for the intermediation is discarded.
        QCOMPARE(i.cst, QStringLiteral("412"));
        QCOMPARE(i.inscricao_municipal, QStringLiteral("98765"));
    }

    // A null QString means that the key is not written at all, while "" writes it empty. The test
    // tells them apart with isNull, so replacing QString() by "" in the first row would lose the
    // missing-key case.
    void proprietarioLeAsSuasConfiguracoes_data()
    {
        QTest::addColumn<QString>("piscofins");
        QTest::addColumn<bool>("lido");
        QTest::newRow("ausente") << QString() << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("sim") << "sim" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void proprietarioLeAsSuasConfiguracoes()
    {
        QFETCH(QString, piscofins);
        QFETCH(bool, lido);
        BancoTeste b;
        QVERIFY(b.ok());
        if (!piscofins.isNull())
            QVERIFY(CfgApp::salvar(QStringLiteral("nfse_alu_piscofins"), piscofins));
        // The default for ibscbs is true, but a stored value counts as true only when it is "1",
        // so "sim" turns it off.
        QVERIFY(CfgApp::salvar(QStringLiteral("nfse_alu_ibscbs"), QStringLiteral("sim")));
        QVERIFY(CfgApp::salvar(QStringLiteral("nfse_alu_nbs_res"), QString()));
        QVERIFY(CfgApp::salvar(QStringLiteral("nfse_alu_trib_issqn"), QStringLiteral("1")));
        // As da imobiliária não valem para o proprietário
        QVERIFY(CfgApp::salvar(QStringLiteral("nfse_adm_cindop"), QStringLiteral("999999")));
        // The nfse_alu_ keys carry no owner id: -25 reads here the same keys that saving -11
        // writes in the round-trip case. Changing these settings for one owner therefore changes
        // them for the others.
        const Nfse::Config c = Nfse::config(-25);
        QCOMPARE(c.piscofins, lido);
        QCOMPARE(c.ibscbs, false);
        QCOMPARE(c.nbs_res, QString()); // guardado vazio não volta ao padrão
        QCOMPARE(c.trib_issqn, QStringLiteral("1"));
        QCOMPARE(c.cindop, QStringLiteral("020201"));
    }

    // O condomínio não tem prestador nem configurações deste computador
    void condominioSemPrestador()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // The Config carries provider and service values, such as op_simp_nac "3", but a
        // condominium save drops them without failing. The reread shows the defaults again, "1" in
        // this case, next to the series "900" that was kept.
        Nfse::Config c = preenchida(7);
        QVERIFY(Nfse::salvarConfig(c));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_prestador")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave LIKE 'nfse%'")), 0);
        const Nfse::Config l = Nfse::config(7);
        QCOMPARE(l.serie, QStringLiteral("900"));
        QCOMPARE(l.op_simp_nac, QStringLiteral("1"));
        QCOMPARE(l.reg_ap_trib_sn, QStringLiteral("1"));
        QCOMPARE(l.reg_esp_trib, QStringLiteral("0"));
        QCOMPARE(l.inscricao_municipal, QString());
        QCOMPARE(l.nbs_res, QString());
        QCOMPARE(l.ibscbs, true);
    }

    // The row is planted under id 0 and read through -1, since the intermediation shares the
    // agency's provider data. Empty codes fall back to "1", "1" and "0". Free texts come back with
    // their spaces, as trimming happens when saving and not when reading.
    void prestadorVazioFicaComOPadrao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO nfse_prestador (id_grupo, inscricao_municipal, op_simp_nac, reg_ap_trib_sn, "
                                        "reg_esp_trib, aliquota_iss, p_tot_trib_sn) VALUES (0, ' 12 ', '', '', '', ' 2,5', '')"));
        const Nfse::Config c = Nfse::config(-1);
        QCOMPARE(c.inscricao_municipal, QStringLiteral(" 12 "));
        QCOMPARE(c.op_simp_nac, QStringLiteral("1"));
        QCOMPARE(c.reg_ap_trib_sn, QStringLiteral("1"));
        QCOMPARE(c.reg_esp_trib, QStringLiteral("0"));
        QCOMPARE(c.aliquota_iss, QStringLiteral(" 2,5"));
    }

    // Uma linha que não grava desfaz as outras: nada fica pela metade
    void falhaDesfazTudo_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("aviso");
        // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction
        // and its earlier writes in place. Empty tables after the failure therefore show that
        // salvarConfig rolled back by itself.
        const QString prestador = QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON nfse_prestador "
                                                 "BEGIN SELECT RAISE(ABORT, 'prestador travado'); END");
        const QString cfg = QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON cfg_app "
                                           "BEGIN SELECT RAISE(ABORT, 'cfg travada'); END");
        const QString config = QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON nfse_config "
                                              "BEGIN SELECT RAISE(ABORT, 'config travada'); END");
        QTest::newRow("prestador da imobiliária") << 0 << prestador << "[Nfse] salvar os dados do prestador: prestador travado";
        QTest::newRow("prestador do proprietário") << -11 << prestador << "[Nfse] salvar os dados do prestador: prestador travado";
        QTest::newRow("prestador da intermediação") << -1 << prestador << "[Nfse] salvar os dados do prestador: prestador travado";
        QTest::newRow("configuração do computador") << 0 << cfg
                                                     << "[Nfse] salvar as configurações deste computador: cfg travada";
        // A condominium writes neither nfse_prestador nor cfg_app, so its failure has to be
        // provoked in nfse_config.
        QTest::newRow("config do condomínio") << 7 << config << "[Nfse] salvar a configuração: config travada";
    }
    void falhaDesfazTudo()
    {
        QFETCH(int, id);
        QFETCH(QString, gatilho);
        QFETCH(QString, aviso);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(gatilho);
        // The list is cleared first so that messages from an earlier row cannot satisfy the check.
        CapturaDeLog::mensagens().clear();
        CapturaDeLog::ligar();
        QString erro;
        const bool ok = Nfse::salvarConfig(preenchida(id), &erro);
        // The messages are copied and the capture switched off before any QVERIFY, because a
        // failing QVERIFY returns from the function at once and would leave the capture on for the
        // following cases.
        const QStringList log = CapturaDeLog::mensagens();
        CapturaDeLog::desligar();
        QVERIFY(!ok);
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar a configuração da nota: ")), qPrintable(erro));
        // Only the start of the message is compared, leaving room for whatever follows the
        // trigger's text, and other lines may be logged around it.
        QVERIFY2(std::any_of(log.cbegin(), log.cend(), [&](const QString &m) { return m.startsWith(aviso); }),
                 qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_config")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_prestador")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave LIKE 'nfse%'")), 0);

        // Sem a trava, grava
        BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
        // The same save on the same database must now succeed, which it could not do if the failed
        // attempt had left its transaction open. For -1 the single row counted is the agency's, id
        // 0.
        QVERIFY2(Nfse::salvarConfig(preenchida(id), &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_config")), 1);
    }

    // Dentro da transação de quem chama (a emissão avança o contador), a falha desfaz só a gravação
    void dentroDeOutraTransacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        QSqlDatabase db = QSqlDatabase::database();
        QVERIFY(db.transaction());
        BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('de_fora', 'x')"));
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON nfse_prestador "
                                        "BEGIN SELECT RAISE(ABORT, 'prestador travado'); END"));
        // The failure comes back as false and the caller still decides: the commit keeps de_fora,
        // while the nfse_config count of 0 shows that the partial save is gone.
        QVERIFY(!Nfse::salvarConfig(preenchida(0)));
        QVERIFY(db.commit());
        QCOMPARE(CfgApp::valor(QStringLiteral("de_fora")), QStringLiteral("x"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_config")), 0);
    }

    // Levels run from 0 to 3 and saving needs at least 2. The last two rows show that the check is
    // a minimum and not an exact match.
    void gravarPedeNivelDeAlterar_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::newRow("sem acesso") << 0;
        QTest::newRow("só ver") << 1;
        QTest::newRow("alterar") << 2;
        QTest::newRow("excluir") << 3;
    }
    void gravarPedeNivelDeAlterar()
    {
        QFETCH(int, nivel);
        BancoTeste b;
        QVERIFY(b.ok());
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("nfse"), nivel));
        QString erro;
        const bool ok = Nfse::salvarConfig(preenchida(0), &erro);
        // The same threshold drives each expectation: below 2 the save fails, gives the reason and
        // writes nothing; from 2 up it succeeds and leaves erro empty.
        QCOMPARE(ok, nivel >= 2);
        QCOMPARE(erro, nivel >= 2 ? QString()
                                  : QStringLiteral("O seu usuário não pode alterar em Nota fiscal. Fale com o administrador do tarvelo."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM nfse_config")), nivel >= 2 ? 1 : 0);
        // The six keys are the agency's service settings under nfse_adm_. The count has to come
        // before the save for -11 below, which adds nfse_alu_ keys and a second nfse_config row.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave LIKE 'nfse%'")), nivel >= 2 ? 6 : 0);
        // A forma sem o motivo recusa igual
        QCOMPARE(Nfse::salvarConfig(preenchida(-11)), nivel >= 2);
    }
};

// Generates main and runs the private slots of the class, found through its meta-object. As the
// Q_OBJECT class is declared in a .cpp, the moc output has to be included after it, or the link
// fails for lack of the meta-object.
QTEST_MAIN(TstNfseConfig)
#include "tst_nfseconfig.moc"

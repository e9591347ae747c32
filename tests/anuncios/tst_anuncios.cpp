/*
 * Checks how an ad is built from its property, shown as price and state text, saved, listed,
 * deleted and guarded by user rights, using a test database and photo files on disk. init makes a
 * new BancoTeste and cleanup logs out and deletes it, so no test may count on rows left by
 * another. The usual path is to insert rows with DadosAnuncios, load the ad with carregar, change
 * the struct, call salvar or excluir, and then read the tables or files to see what was stored. A
 * method ending in _data supplies the rows for the method of the same name.
 */
#include "anuncios/Anuncios.h"
#include "DadosAnuncios.h"
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"

#include "usuarios/Usuarios.h"

#include <QDir>
#include <QFile>
#include <QTest>

// O anúncio guardado: os textos, o anúncio novo montado do imóvel, salvar e excluir.
class TstAnuncios : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object between init and cleanup. Qt Test runs that pair around every data
    // row too, so two rows of one test never meet in the same BancoTeste.
    BancoTeste *m_banco = nullptr;

    // Plants a photo without going through the code under test: the table row plus the large and
    // the small file. Keep ordem to one digit, because it is pasted into the date: 9 gives
    // 2026-01-09, while 10 would give 2026-01-010.
    static void fotoNaMao(int idImovel, const QString &id, int ordem, bool capa)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO anuncio_fotos (id_imovel, id, ordem, capa, criado_em) VALUES (?, ?, ?, ?, ?)"),
                         {idImovel, id, ordem, capa ? 1 : 0, QStringLiteral("2026-01-0%1 10:00:00").arg(ordem)});
        QDir().mkpath(Anuncios::pastaDasFotos(idImovel));
        for (const bool g : {true, false}) {
            QFile f(Anuncios::arquivoFoto(idImovel, id, g));
            // A failing QVERIFY leaves only this helper. The failure is recorded, but the calling
            // test goes on.
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Only the first two bytes look like a JPEG. That is enough for tests that ask whether
            // the files exist, not for code that decodes them.
            f.write("\xFF\xD8 foto de teste");
        }
    }

private slots:
    void init()
    {
        m_banco = new BancoTeste;
        // A failure in init makes Qt Test skip the test function, so no test runs on a database
        // that did not open.
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup()
    {
        // direitos logs a user in; the session has to end here, or its level would still apply in
        // the next test.
        Usuarios::sair();
        delete m_banco;
        m_banco = nullptr;
    }

    // Pins the length and some positions of the lists, not just their content: "barracao" must
    // stay at index 9 and "outro" must stay last. A new type has to go in with this test updated.
    void listas()
    {
        const auto tipos = Anuncios::tipos();
        QCOMPARE(tipos.size(), 15);
        QCOMPARE(tipos.first(), qMakePair(QStringLiteral("apartamento"), QStringLiteral("Apartamento")));
        QCOMPARE(tipos.at(9), qMakePair(QStringLiteral("barracao"), QStringLiteral("Barracão / galpão")));
        QCOMPARE(tipos.last(), qMakePair(QStringLiteral("outro"), QStringLiteral("Outro")));
        const auto negocios = Anuncios::negocios();
        QCOMPARE(negocios.size(), 3);
        QCOMPARE(negocios.at(2), qMakePair(QStringLiteral("aluguel_venda"), QStringLiteral("Aluguel e venda")));
    }

    void textoDoValor_data()
    {
        QTest::addColumn<QString>("negocio");
        QTest::addColumn<double>("aluguel");
        QTest::addColumn<double>("venda");
        QTest::addColumn<QString>("texto");
        QTest::newRow("aluguel") << "aluguel" << 1500.0 << 0.0 << QStringLiteral("R$ 1.500,00/mês");
        // The kind of deal picks the value: the sale price of 300000 is ignored, and a rent of
        // zero is still written out as an amount.
        QTest::newRow("aluguel zero") << "aluguel" << 0.0 << 300000.0 << QStringLiteral("R$ 0,00/mês");
        // A sale without a price asks the reader to enquire, unlike a rent of zero. The rent of
        // 900 plays no part.
        QTest::newRow("venda consulte") << "venda" << 900.0 << 0.0 << QStringLiteral("à venda (consulte)");
        QTest::newRow("venda") << "venda" << 0.0 << 450000.0 << QStringLiteral("à venda R$ 450.000,00");
        QTest::newRow("os dois") << "aluguel_venda" << 1500.0 << 0.0
                                 << QStringLiteral("R$ 1.500,00/mês · à venda (consulte)");
        // 0.004 is above zero but rounds to 0,00. It has to count as no price, otherwise the ad
        // would offer the property for R$ 0,00.
        QTest::newRow("meio centavo") << "venda" << 0.0 << 0.004 << QStringLiteral("à venda (consulte)");
    }
    void textoDoValor()
    {
        QFETCH(QString, negocio);
        QFETCH(double, aluguel);
        QFETCH(double, venda);
        QFETCH(QString, texto);
        // The function needs only the struct, so the ad is filled in memory and never saved.
        Anuncios::Anuncio a;
        a.negocio = negocio;
        a.valor_aluguel = aluguel;
        a.valor_venda = venda;
        QCOMPARE(Anuncios::textoDoValor(a), texto);
    }

    // The first five columns describe the property, its contract and its sale; the last four are
    // the expected ad. A rent of 0 means no contract is inserted, and an empty etapaVenda means no
    // sale.
    void novoDoImovel_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("bairro");
        QTest::addColumn<QString>("finalidadeContrato");
        QTest::addColumn<double>("aluguelContrato");
        QTest::addColumn<QString>("etapaVenda");
        QTest::addColumn<QString>("tipoAnuncio");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("finalidade");
        QTest::addColumn<QString>("negocio");
        QTest::newRow("casa no Centro") << "casa" << "Centro" << "" << 0.0 << "" << "casa" << "Casa no bairro Centro"
                                        << "residencial" << "aluguel";
        // "vaga" is not an ad type, so it becomes "outro". The empty bairro also leaves the "no
        // bairro ..." ending out of the title.
        QTest::newRow("tipo fora da lista") << "vaga" << "" << "" << 0.0 << "" << "outro" << "Outro" << "residencial"
                                            << "aluguel";
        // The type is enough to make the ad commercial, even against a residential contract.
        QTest::newRow("sala com contrato residencial") << "sala" << "" << "residencial" << 2000.0 << "" << "sala"
                                                       << "Sala comercial" << "comercial" << "aluguel";
        // The reverse of the row above: a house becomes commercial through its contract. Either
        // source alone is enough.
        QTest::newRow("casa com contrato comercial") << "casa" << "" << "comercial" << 2000.0 << "" << "casa" << "Casa"
                                                     << "comercial" << "aluguel";
        // An open sale without any contract gives a pure sale; with a contract, as in the next
        // row, it gives both.
        QTest::newRow("venda aberta sem contrato") << "casa" << "" << "" << 0.0 << "proposta" << "casa" << "Casa"
                                                   << "residencial" << "venda";
        QTest::newRow("venda aberta com aluguel") << "casa" << "" << "residencial" << 1200.0 << "sinal" << "casa" << "Casa"
                                                  << "residencial" << "aluguel_venda";
        // A finished sale no longer counts, so the deal falls back to rent. The same goes for a
        // sale that was given up.
        QTest::newRow("venda concluída") << "casa" << "" << "" << 0.0 << "concluida" << "casa" << "Casa" << "residencial"
                                         << "aluguel";
        QTest::newRow("desistência") << "casa" << "" << "" << 0.0 << "desistencia" << "casa" << "Casa" << "residencial"
                                     << "aluguel";
        // Markup in the bairro is copied into the title as it stands; nothing is escaped or
        // stripped when the ad is built.
        QTest::newRow("marcação no bairro") << "casa" << "<b>Vila</b>" << "" << 0.0 << "" << "casa"
                                            << "Casa no bairro <b>Vila</b>" << "residencial" << "aluguel";
    }
    void novoDoImovel()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, bairro);
        QFETCH(QString, finalidadeContrato);
        QFETCH(double, aluguelContrato);
        QFETCH(QString, etapaVenda);
        DadosAnuncios::imovel(5, tipo, bairro);
        DadosAnuncios::pessoa(40, QStringLiteral("Corretora"));
        // Two contracts compete: an active one from 2020 at 999 and an ended one from 2024 with
        // the row's values. Expecting the row's rent and purpose shows that the later contract
        // wins even when it has ended.
        if (aluguelContrato > 0) {
            DadosAnuncios::contrato(1, 5, QStringLiteral("2020-01-01"), 999, QStringLiteral("residencial"));
            DadosAnuncios::contrato(2, 5, QStringLiteral("2024-03-01"), aluguelContrato, finalidadeContrato,
                                    QStringLiteral("encerrado"));
        }
        if (!etapaVenda.isEmpty())
            DadosAnuncios::venda(1, 5, 350000, etapaVenda, 40);
        const Anuncios::Anuncio a = Anuncios::carregar(5);
        // Nothing was saved yet, so carregar answers with a draft made from the property and
        // existe stays false. Callers tell a new ad from a stored one by that flag.
        QVERIFY(!a.existe);
        QCOMPARE(a.id_imovel, 5);
        QCOMPARE(a.situacao, QStringLiteral("rascunho"));
        // QTEST compares with the named column of the current data row, which is why the expected
        // columns are not fetched above.
        QTEST(a.tipo, "tipoAnuncio");
        QTEST(a.titulo, "titulo");
        QTEST(a.finalidade, "finalidade");
        QTEST(a.negocio, "negocio");
        QCOMPARE(a.valor_aluguel, aluguelContrato);
        // Repeats the rule for an open sale: there is a sale and its stage is neither "concluida"
        // nor "desistencia". Price and agent must come together or not at all, so "sinal" gives
        // 350000 and agent 40 while "concluida" gives 0 and 0.
        const bool vendaAberta = !etapaVenda.isEmpty() && etapaVenda != QLatin1String("concluida")
                                 && etapaVenda != QLatin1String("desistencia");
        QCOMPARE(a.valor_venda, vendaAberta ? 350000.0 : 0.0);
        QCOMPARE(a.id_corretor, vendaAberta ? 40 : 0);
        // os cômodos vêm sempre do imóvel
        QCOMPARE(a.area_m2, 72.5);
        QCOMPARE(a.quartos, 2);
        QVERIFY(a.mobiliado);
    }

    // A unidade de um prédio guarda o endereço no prédio: o anúncio (título, cidade, UF, bairro e rua enviados)
    // leva o do prédio, como o resto do programa mostra, e não fica sem cidade
    void unidadeDoPredioLevaOEnderecoDele()
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, complemento, bairro, cep, cidade, "
                                                "uf) VALUES (3, 'predio', 'Edifício Sol', 'Av. Sete', '700', 'Torre B', 'Jardim', "
                                                "'89600-100', 'Joaçaba', 'SC')")));
        // This unit has no street, city or state of its own, only the link to group 3 and its own
        // complement.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, complemento) VALUES "
                                                "(6, 3, 'apartamento', 'Apto 71', 'ap. 71')")));
        const Anuncios::DadosDoImovel d = Anuncios::lerImovel(6);
        QCOMPARE(d.tipo, QStringLiteral("apartamento"));
        QCOMPARE(d.identificacao, QStringLiteral("Apto 71"));
        QCOMPARE(d.endereco, QStringLiteral("Av. Sete"));
        QCOMPARE(d.nr, QStringLiteral("700"));
        // Both complements are kept, the building's first: "Torre B" and "ap. 71" are joined with
        // a comma.
        QCOMPARE(d.complemento, QStringLiteral("Torre B, ap. 71"));
        QCOMPARE(d.bairro, QStringLiteral("Jardim"));
        QCOMPARE(d.cep, QStringLiteral("89600-100"));
        QCOMPARE(d.cidade, QStringLiteral("Joaçaba"));
        QCOMPARE(d.uf, QStringLiteral("SC"));
        // Only the ending is compared, since the bairro taken from the building is the point here.
        QVERIFY(Anuncios::carregar(6).titulo.endsWith(QStringLiteral(" no bairro Jardim")));
        // A unidade com o endereço próprio fica com o dela
        DadosAnuncios::imovel(5, QStringLiteral("casa"));
        // imovel sets no id_grupo, so everything comes from the property's own row and the
        // complement is not joined to anything.
        QCOMPARE(Anuncios::lerImovel(5).endereco, QStringLiteral("Rua XV"));
        QCOMPARE(Anuncios::lerImovel(5).complemento, QStringLiteral("ap 3"));
    }

    void salvarECarregar()
    {
        DadosAnuncios::imovel(7, QStringLiteral("apartamento"));
        DadosAnuncios::contrato(1, 7, QStringLiteral("2024-01-01"), 1800, QStringLiteral("residencial"));
        Anuncios::Anuncio a = Anuncios::carregar(7);
        // Each text carries something salvar must clean up: outer spaces, line breaks, and a field
        // that is too long. pacote_venda has a space and 130 letters, and exactly 120 letters must
        // come back, so the space is trimmed before the cut.
        a.titulo = QStringLiteral("  Apto bom  ");
        a.descricao = QStringLiteral("\n sol da manhã \n");
        a.pacote_venda = QStringLiteral(" ") + QString(130, QLatin1Char('x'));
        a.corretor_creci = QStringLiteral(" 1234-F ");
        // 350.125 is exact in binary, a true half cent, so the stored "350.13" shows that halves
        // round up and not to the even digit.
        a.valor_condominio = 350.125;
        a.destaque = true;
        // Rooms and area belong to the property. Saving the ad writes them to imoveis, which is
        // checked below for quartos.
        a.quartos = 3;
        a.area_m2 = 80;
        fotoNaMao(7, QStringLiteral("aaaaaaaaaaaaaaaa"), 5, false);
        fotoNaMao(7, QStringLiteral("bbbbbbbbbbbbbbbb"), 9, false);
        // Only the photo list is loaded again, because a still holds the edits above and was read
        // before the photos existed.
        a.fotos = Anuncios::carregar(7).fotos;
        // Now "bbbb..." with ordem 9 comes before "aaaa..." with ordem 5. The position in the list
        // is what salvar must number from, so "bbbb..." ends up with ordem 1.
        std::reverse(a.fotos.begin(), a.fotos.end());
        QString erro;
        QVERIFY2(Anuncios::salvar(a, &erro), qPrintable(erro));

        // o valor do contrato muda, mas o anúncio guardado não segue
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET valor_aluguel = 2500"));
        const Anuncios::Anuncio b = Anuncios::carregar(7);
        QVERIFY(b.existe);
        QCOMPARE(b.titulo, QStringLiteral("Apto bom"));
        QCOMPARE(b.descricao, QStringLiteral("sol da manhã"));
        QCOMPARE(b.pacote_venda, QString(120, QLatin1Char('x')));
        QCOMPARE(b.corretor_creci, QStringLiteral("1234-F"));
        // Still 1800, the contract's rent when the ad was first loaded, although the contract now
        // says 2500. A stored ad keeps its own value.
        QCOMPARE(b.valor_aluguel, 1800.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_condominio FROM anuncios")).toString(), QStringLiteral("350.13"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT quartos FROM imoveis WHERE id = 7")).toInt(), 3);
        // Saving stamps the time of change but never the time of sending, which stays empty until
        // the site has taken the ad.
        QVERIFY(!b.alterado_em.isEmpty());
        QVERIFY(b.enviado_em.isEmpty());
        // a ordem nova e a capa na primeira, que nenhuma tinha
        QCOMPARE(b.fotos.size(), 2);
        QCOMPARE(b.fotos.at(0).id, QStringLiteral("bbbbbbbbbbbbbbbb"));
        QCOMPARE(b.fotos.at(0).ordem, 1);
        QVERIFY(b.fotos.at(0).capa);
        QVERIFY(!b.fotos.at(1).capa);

        // duas marcadas ficam as duas
        Anuncios::Anuncio c = b;
        // salvar picks a cover only when no photo has one. It does not reduce several covers to
        // one.
        c.fotos[1].capa = true;
        QVERIFY(Anuncios::salvar(c));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos WHERE capa = 1")), 2);

        // o que é do site não se escreve ao salvar
        BancoTeste::exec(QStringLiteral("UPDATE anuncios SET codigo = 'T7', enviado_em = '2026-01-01 10:00:00'"));
        // c was loaded before the code "T7" was written, so its codigo is empty. If salvar wrote
        // that field, an open form would wipe what the site had assigned.
        QVERIFY(Anuncios::salvar(c));
        QCOMPARE(Anuncios::carregar(7).codigo, QStringLiteral("T7"));
        QVERIFY(Anuncios::mudouDesdeOEnvio(Anuncios::carregar(7)) == false); // rascunho nunca conta
    }

    // O imóvel apagado em outro computador com a ficha do anúncio aberta: salvar não é sucesso e não deixa
    // um anúncio de imóvel que não existe
    void salvarDeImovelApagado()
    {
        DadosAnuncios::imovel(6, QStringLiteral("casa"));
        Anuncios::Anuncio a = Anuncios::carregar(6);
        a.titulo = QStringLiteral("Casa boa");
        BancoTeste::exec(QStringLiteral("DELETE FROM imoveis WHERE id = 6"));
        QString erro;
        // a was loaded while property 6 still existed, so salvar has to check again at saving time
        // instead of trusting the struct.
        QVERIFY(!Anuncios::salvar(a, &erro));
        QCOMPARE(erro, QStringLiteral("O imóvel não existe mais (foi apagado, talvez em outro computador da rede)."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncios")), 0);
    }

    void excluir_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("sai");
        // Only the draft may be deleted. A paused ad is still known to the site, so it is refused
        // like a published one.
        QTest::newRow("rascunho") << "rascunho" << true;
        QTest::newRow("publicado") << "publicado" << false;
        QTest::newRow("pausado") << "pausado" << false;
    }
    void excluir()
    {
        QFETCH(QString, situacao);
        QFETCH(bool, sai);
        DadosAnuncios::imovel(8, QStringLiteral("casa"));
        Anuncios::Anuncio a = Anuncios::carregar(8);
        a.situacao = situacao;
        QVERIFY(Anuncios::salvar(a));
        fotoNaMao(8, QStringLiteral("cccccccccccccccc"), 1, true);
        QString erro;
        // Row, photo row, file and folder must share one fate: all gone for the draft, all still
        // there for the other two.
        QCOMPARE(Anuncios::excluir(8, &erro), sai);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncios")), sai ? 0 : 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos")), sai ? 0 : 1);
        QCOMPARE(QFile::exists(Anuncios::arquivoFoto(8, QStringLiteral("cccccccccccccccc"), true)), !sai);
        QCOMPARE(QDir(Anuncios::pastaDasFotos(8)).exists(), !sai);
        if (!sai)
            QCOMPARE(erro, QStringLiteral("O anúncio está no site: use Tirar do ar antes de excluir."));
    }

    // Um apagamento que o banco recusa não leva as fotos embora
    void excluirQueFalhaGuardaAsFotos()
    {
        DadosAnuncios::imovel(9, QStringLiteral("casa"));
        QVERIFY(Anuncios::salvar(Anuncios::carregar(9)));
        fotoNaMao(9, QStringLiteral("dddddddddddddddd"), 1, true);
        // The trigger makes the database refuse the delete of the ad itself, which no check made
        // beforehand would notice.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER nao_apaga BEFORE DELETE ON anuncios BEGIN "
                                                "SELECT RAISE(ABORT, 'apagamento recusado'); END")));
        QString erro;
        QVERIFY(!Anuncios::excluir(9, &erro));
        // The database's own words must reach the user, not just a general failure text.
        QVERIFY2(erro.contains(QStringLiteral("apagamento recusado")), qPrintable(erro));
        // The photo row and both files must survive. Files can't be rolled back, so they may be
        // removed only once the database delete has gone through.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos WHERE id_imovel = 9")), 1);
        QVERIFY(QFile::exists(Anuncios::arquivoFoto(9, QStringLiteral("dddddddddddddddd"), true)));
        QVERIFY(QFile::exists(Anuncios::arquivoFoto(9, QStringLiteral("dddddddddddddddd"), false)));
    }

    void direitos_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<bool>("salva");
        QTest::addColumn<bool>("exclui");
        // The levels build on each other: 1 may neither save nor delete, 2 may save, 3 may do
        // both.
        QTest::newRow("só ver") << 1 << false << false;
        QTest::newRow("alterar") << 2 << true << false;
        QTest::newRow("excluir") << 3 << true << true;
    }
    void direitos()
    {
        QFETCH(int, nivel);
        QFETCH(bool, salva);
        QFETCH(bool, exclui);
        DadosAnuncios::imovel(10, QStringLiteral("casa"));
        // Written by SQL before the login, so the ad exists whatever the level under test allows.
        BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, titulo) VALUES (10, 'Casa')"));
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("anuncios"), nivel));
        QString erro;
        QCOMPARE(Anuncios::salvar(Anuncios::carregar(10), &erro), salva);
        if (!salva)
            QVERIFY2(erro.contains(QStringLiteral("não pode alterar")), qPrintable(erro));
        // Emptied so that the text of a refused salvar can't satisfy the check on excluir.
        erro.clear();
        QCOMPARE(Anuncios::excluir(10, &erro), exclui);
        if (!exclui)
            QVERIFY2(erro.contains(QStringLiteral("não pode excluir")), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncios")), exclui ? 0 : 1);
    }

    void lista()
    {
        DadosAnuncios::imovel(11, QStringLiteral("casa"));
        DadosAnuncios::imovel(12, QStringLiteral("apartamento"));
        DadosAnuncios::imovel(13, QStringLiteral("casa"));
        DadosAnuncios::pessoa(50, QStringLiteral("Inquilino"));
        DadosAnuncios::contrato(1, 12, QStringLiteral("2024-01-01"), 900, QStringLiteral("residencial"),
                                QStringLiteral("ativo"), 50);
        // Writes the site's fields directly, which salvar would leave alone. The rent is fixed at
        // 1500, the source of "R$ 1.500,00/mês" below.
        const auto inserir = [](int id, const QString &sit, const QString &servidor, int portal, const QString &alterado,
                                const QString &enviado, const QString &codigo) {
            BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, titulo, situacao_servidor, no_portal, "
                                            "alterado_em, enviado_em, codigo, valor_aluguel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1500)"),
                             {id, sit, QStringLiteral("Título %1").arg(id), servidor, portal, alterado, enviado, codigo});
        };
        // Sent and changed at the same moment, so the ad does not count as changed since sending.
        inserir(11, QStringLiteral("publicado"), QStringLiteral("no_ar"), 1, QStringLiteral("2026-01-02 10:00:00"),
                QStringLiteral("2026-01-02 10:00:00"), QStringLiteral("AB12"));
        inserir(12, QStringLiteral("publicado"), QStringLiteral("no_ar"), 0, QStringLiteral("2026-01-03 10:00:00"),
                QStringLiteral("2026-01-03 10:00:00"), QStringLiteral("CD34"));
        inserir(13, QStringLiteral("rascunho"), QString(), 0, QStringLiteral("2026-01-01 10:00:00"), QString(), QString());
        // um anúncio de imóvel apagado não aparece
        inserir(99, QStringLiteral("publicado"), QStringLiteral("no_ar"), 1, QStringLiteral("2026-01-09 10:00:00"), QString(),
                QStringLiteral("ZZ"));
        fotoNaMao(11, QStringLiteral("eeeeeeeeeeeeeeee"), 1, true);

        const auto linhas = Anuncios::lista();
        QCOMPARE(linhas.size(), 3);
        // Newest change first: 12 (3 January), 11 (2 January), 13 (1 January). Ad 99 carries the
        // latest date, so it would come first here if ads without a property were not left out.
        QCOMPARE(linhas.at(0).id_imovel, 12);
        // Contract 1 gives property 12 a tenant while its ad is on air; the label warns about it
        // and the colour changes from the green of the next line.
        QCOMPARE(linhas.at(0).estado, QStringLiteral("No ar · vitrine · já alugado!"));
        QCOMPARE(linhas.at(0).cor, QStringLiteral("#b08900"));
        QVERIFY(linhas.at(0).alugado);
        QCOMPARE(linhas.at(1).estado, QStringLiteral("No ar · vitrine e portal"));
        QCOMPARE(linhas.at(1).cor, QStringLiteral("#2f9e44"));
        QCOMPARE(linhas.at(1).fotos, 1);
        QCOMPARE(linhas.at(1).valor, QStringLiteral("R$ 1.500,00/mês"));
        QCOMPARE(linhas.at(2).estado, QStringLiteral("Rascunho (só aqui)"));
        QVERIFY(linhas.at(2).cor.isEmpty());
        // The search looks in the code and the title and ignores case: "cd3" finds CD34, "título
        // 13" finds "Título 13". Blank text means no filter.
        QCOMPARE(Anuncios::lista(QStringLiteral("cd3")).size(), 1);
        QCOMPARE(Anuncios::lista(QStringLiteral("título 13")).size(), 1);
        QCOMPARE(Anuncios::lista(QStringLiteral("   ")).size(), 3);
    }

    void estadoNaLista_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("alterado");
        QTest::addColumn<bool>("alugado");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<QString>("cor");
        // The rows fix which state wins. A draft is shown as a draft even when the site had
        // withdrawn the ad.
        QTest::newRow("rascunho retirado") << "rascunho" << "retirado_equipe" << "" << false << "Rascunho (só aqui)" << "";
        QTest::newRow("retirado") << "pausado" << "retirado_equipe" << "" << false << "Retirado pela equipe" << "#d64545";
        // Paused beats both other hints: this ad was changed after sending and is rented, yet only
        // "Pausado" appears.
        QTest::newRow("pausado") << "pausado" << "pausado" << "2027" << true << "Pausado" << "#b08900";
        // When an ad is both changed and rented, only the change is named.
        QTest::newRow("mudou e alugado") << "publicado" << "no_ar" << "2027" << true
                                         << "No ar · vitrine · mudou, atualize" << "#b08900";
    }
    void estadoNaLista()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, servidor);
        QFETCH(QString, alterado);
        QFETCH(bool, alugado);
        Anuncios::Anuncio a;
        a.situacao = situacao;
        a.situacao_servidor = servidor;
        a.alterado_em = alterado;
        // Bare years are enough for the comparison: "2027" is later than "2026" and counts as a
        // change, while an empty alterado does not.
        a.enviado_em = QStringLiteral("2026");
        const auto e = Anuncios::estadoNaLista(a, alugado);
        QTEST(e.first, "rotulo");
        QTEST(e.second, "cor");
    }
};

// Supplies main() and the application object. The .moc file is included after it because a class
// with Q_OBJECT inside a .cpp needs its generated code in the same unit.
QTEST_MAIN(TstAnuncios)
#include "tst_anuncios.moc"

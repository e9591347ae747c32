/*
 * Drives the ad requests (publishing, pausing, taking down, checking states, sending the
 * storefront, fetching models and photos) against a local fake service that keeps state and
 * records what it receives. init sets up the database, the token, the fake and the network
 * manager, and cleanup removes them in the opposite order. A test hands fim.f() to a request,
 * waits for the conclusion to be called, then compares its text with the requests the fake saw and
 * with the local rows and files. Several tests plant a database trigger so that one local write
 * fails while the site answers normally.
 */
#include "anuncios/Anuncios.h"
#include "anuncios/ModelosVitrine.h"
#include "DadosAnuncios.h"
#include "DadosAnunciosRede.h"
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/ConfirmacaoRecusada.h"
#include "suporte/FakeAnuncios.h"

#include "banco/CfgApp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/documentos/ModelosDocumento.h"
#include "usuarios/Usuarios.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// O que a conclusão recebeu, e quantas vezes
struct Fim
{
    // Counted rather than kept as a flag, so that a conclusion called twice is noticed: the waits
    // compare with exactly 1.
    int vezes = 0;
    bool ok = false;
    QString texto;
    Anuncios::Conclusao f()
    {
        // The function keeps a pointer to this Fim, so the object must stay alive and in place
        // until the conclusion has come.
        return [this](bool o, const QString &t) {
            ++vezes;
            ok = o;
            texto = t;
        };
    }
};

// A missing key and a value that is not text both give an empty string, so comparing with
// QString() does not tell them apart from an empty text.
QString textoDe(const QJsonObject &o, const char *chave) { return o.value(QLatin1String(chave)).toString(); }

} // namespace

// Os pedidos à API web dos anúncios contra o serviço falso com estado.
class TstAnunciosApi : public QObject
{
    Q_OBJECT

private:
    BancoTeste *m_banco = nullptr;
    FakeAnuncios *m_fake = nullptr;
    QNetworkAccessManager *m_rede = nullptr;

    // Publica e espera a conclusão
    Fim publicar(int id, const QString &situacao = QStringLiteral("publicado"))
    {
        Fim fim;
        Anuncios::enviar(m_rede, id, situacao, fim.f());
        // The QTRY macros leave with a plain return on failure, which does not compile in a
        // function returning Fim; the lambda gives them a void function to leave. After a timeout
        // the failure is recorded and the caller gets a Fim with vezes 0 and ok false.
        [&]() { QTRY_COMPARE_WITH_TIMEOUT(fim.vezes, 1, 20000); }();
        return fim;
    }

private slots:
    void init()
    {
        m_banco = new BancoTeste;
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        // Comes after the database because it uses its folder. The lambda hands out the fixed text
        // "tok" as the token.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        m_fake = new FakeAnuncios;
        QVERIFY(m_fake->ouvindo());
        // The one CEP the fake knows: the default 89600-000 of anuncioPronto, without the hyphen.
        // Any test with another CEP gets no municipality.
        m_fake->cep(QStringLiteral("89600000"), QStringLiteral("4209003"));
        m_rede = new QNetworkAccessManager;
    }
    void cleanup()
    {
        Usuarios::sair();
        // The manager goes first, so requests still open end before the server they talk to, and
        // both are gone before the database.
        delete m_rede;
        m_rede = nullptr;
        delete m_fake;
        m_fake = nullptr;
        delete m_banco;
        m_banco = nullptr;
        // Set by computadorDaRedeSemVitrine. Clearing it here works even when that test stops
        // halfway, so the tests after it don't run as a network computer.
        qunsetenv("TARVELO_REDE_TESTE");
    }

    void textoDoErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("detalhe");
        QTest::addColumn<QString>("texto");
        const QString semConexao = QStringLiteral("Sem conexão com o servidor do tarvelo. Confira a internet e tente de novo.");
        // Status 0 means no answer arrived, so it wins over the error code; "sem_config" is
        // ignored here.
        QTest::newRow("sem resposta") << 0 << "sem_config" << "" << semConexao;
        // The detail is shown only when there was no answer. The row for 500 below passes "rede"
        // and must not show it.
        QTest::newRow("sem resposta com detalhe") << 0 << "" << "cancelado" << semConexao + QStringLiteral("\n(cancelado)");
        // Photo errors name the code in their own sentence and leave out the detail "x".
        QTest::newRow("foto") << 422 << "nao_e_jpeg" << "x"
                              << QStringLiteral("O servidor recusou uma foto (nao_e_jpeg). Tire a foto do anúncio e ponha de novo.");
        // The code decides before the status: a 404 with "sem_config" is about the missing
        // storefront, while the bare 404 in the next row means the server does not take ads yet.
        QTest::newRow("404 com sem_config") << 404 << "sem_config" << ""
                                            << QStringLiteral("O site ainda não tem a vitrine da imobiliária. Confira os dados "
                                                              "em Vitrine... e publique de novo.");
        QTest::newRow("404") << 404 << "" << "" << QStringLiteral("O servidor ainda não aceita anúncios (a parte do site está "
                                                                  "sendo feita). Tente mais tarde.");
        // For a refusal the code goes in brackets when there is one, as in the 401 row; otherwise
        // the status number takes its place.
        QTest::newRow("403 sem código") << 403 << "" << "" << QStringLiteral("O servidor não aceitou (403).");
        QTest::newRow("401") << 401 << "token_invalido" << "" << QStringLiteral("O servidor não aceitou (token_invalido).");
        QTest::newRow("500 com código") << 500 << "x" << "" << QStringLiteral("Não deu certo (500, x).");
        QTest::newRow("500") << 500 << "" << "rede" << QStringLiteral("Não deu certo (500).");
        QTest::newRow("413") << 413 << "" << "" << QStringLiteral("Não deu certo (413).");
        // Codes are compared with their exact case. "SEM_CONFIG" is unknown, so it gets the
        // general text.
        QTest::newRow("caixa diferente") << 409 << "SEM_CONFIG" << "" << QStringLiteral("Não deu certo (409, SEM_CONFIG).");
        QTest::newRow("destaques") << 409 << "destaques_demais" << ""
                                   << QStringLiteral("A vitrine já tem 6 anúncios em destaque (o máximo). Tire o destaque de "
                                                     "algum e publique de novo.");
    }
    void textoDoErro()
    {
        QFETCH(int, status);
        QFETCH(QString, codigo);
        QFETCH(QString, detalhe);
        QTEST(Anuncios::textoDoErro(status, codigo, detalhe), "texto");
    }

    void conferir()
    {
        for (int id : {1, 2, 3, 4})
            DadosAnuncios::imovel(id, QStringLiteral("casa"));
        // All four start with the same old code and address, so a row the check did not touch can
        // be recognised by them.
        for (int id : {1, 2, 3, 4})
            BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, codigo, url) VALUES (?, 'publicado', "
                                            "'VELHO', 'https://velho')"),
                             {id});
        // 1 bem; 2 retirado sem motivo; 3 com id_local em texto (não casa) e no_portal 1 (número)
        m_fake->api().limparRotas();
        // The list mixes good entries with awkward ones: a property id sent as text, an entry
        // without an id and an element that is no object. Those three must be skipped without
        // ending the pass or counting as failures.
        m_fake->api().rota("GET", QStringLiteral("/v1/anuncios"), 200,
                           QJsonObject{{QStringLiteral("anuncios"),
                                        QJsonArray{QJsonObject{{QStringLiteral("id_local"), 1},
                                                               {QStringLiteral("codigo"), QStringLiteral("AB12")},
                                                               {QStringLiteral("url"), QStringLiteral("https://v/AB12")},
                                                               {QStringLiteral("situacao_servidor"), QStringLiteral("no_ar")},
                                                               {QStringLiteral("no_portal"), true}},
                                                   QJsonObject{{QStringLiteral("id_local"), 2},
                                                               {QStringLiteral("situacao_servidor"),
                                                                QStringLiteral("retirado_equipe")},
                                                               {QStringLiteral("motivo_fora_do_portal"), QStringLiteral("x")},
                                                               {QStringLiteral("no_portal"), 1}},
                                                   QJsonObject{{QStringLiteral("id_local"), QStringLiteral("3")},
                                                               {QStringLiteral("codigo"), QStringLiteral("NAO")}},
                                                   QJsonObject{{QStringLiteral("codigo"), QStringLiteral("SEM_ID")}},
                                                   QJsonObject{{QStringLiteral("id_local"), 4},
                                                               {QStringLiteral("codigo"), QStringLiteral("FALHA")},
                                                               {QStringLiteral("url"), QStringLiteral("https://falha")}},
                                                   QStringLiteral("nem objeto")}}});
        // uma linha que o banco recusa não desfaz as outras (a lista vai numa transação só), e a conclusão diz
        // que ela não ficou guardada
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa_4 BEFORE UPDATE ON anuncios WHEN NEW.id_imovel = 4 "
                                                "BEGIN SELECT RAISE(ABORT, 'recusada'); END")));
        Fim fim;
        Anuncios::conferir(m_rede, fim.f());
        QTRY_COMPARE(fim.vezes, 1);
        // One refused row is enough to make the whole check not ok, although the other rows were
        // stored. The count in the text is 1, for ad 4; the skipped entries don't add to it.
        QVERIFY(!fim.ok);
        QCOMPARE(fim.texto, QStringLiteral("O site respondeu, mas 1 anúncio não ficou guardado neste computador: recusada"));
        const Anuncios::Anuncio a1 = Anuncios::carregar(1);
        QCOMPARE(a1.codigo, QStringLiteral("AB12"));
        QVERIFY(a1.no_portal);
        // The check fills in what the site says and leaves the ad's own situacao alone.
        QCOMPARE(a1.situacao, QStringLiteral("publicado"));
        const Anuncios::Anuncio a2 = Anuncios::carregar(2);
        QCOMPARE(a2.situacao_servidor, QStringLiteral("retirado_equipe"));
        QCOMPARE(a2.motivo_fora_do_portal, QString());
        // The number 1 is not the JSON value true, so it does not count as being on the portal.
        QVERIFY(!a2.no_portal);
        // The entry for 2 had no code, and that empties the stored "VELHO". Ad 3, whose entry did
        // not match, keeps its own.
        QCOMPARE(a2.codigo, QString());
        QCOMPARE(Anuncios::carregar(3).codigo, QStringLiteral("VELHO"));
        // The trigger undid only this row's update, so the old address is still there.
        QCOMPARE(Anuncios::carregar(4).url, QStringLiteral("https://velho"));

        // respostas ruins: nada muda
        for (const auto &r : {qMakePair(200, QByteArray("não é json")), qMakePair(500, QByteArray(R"({"erro":"x"})"))}) {
            m_fake->api().limparRotas();
            m_fake->api().rotaBruta("GET", QStringLiteral("/v1/anuncios"), r.first, r.second, "application/json");
            Fim outro;
            Anuncios::conferir(m_rede, outro.f());
            QTRY_COMPARE(outro.vezes, 1);
            // A 200 with an unreadable body ends as ok with nothing to apply, while a 500 ends as
            // an error. In both cases the code stored by the first check must stay.
            QCOMPARE(outro.ok, r.first == 200);
            if (r.first == 500)
                QCOMPARE(outro.texto, QStringLiteral("Não deu certo (500, x)."));
            QCOMPARE(Anuncios::carregar(1).codigo, QStringLiteral("AB12"));
        }
    }

    // A transação da conferência que não confirma: nada muda aqui e a conclusão diz que não deu certo
    void conferirQueNaoConfirma()
    {
        DadosAnuncios::imovel(1, QStringLiteral("casa"));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, codigo, url) VALUES (1, 'publicado', "
                                                "'VELHO', 'https://velho')")));
        m_fake->api().limparRotas();
        m_fake->api().rota("GET", QStringLiteral("/v1/anuncios"), 200,
                           QJsonObject{{QStringLiteral("anuncios"),
                                        QJsonArray{QJsonObject{{QStringLiteral("id_local"), 1},
                                                               {QStringLiteral("codigo"), QStringLiteral("NOVO")},
                                                               {QStringLiteral("url"), QStringLiteral("https://novo")},
                                                               {QStringLiteral("situacao_servidor"), QStringLiteral("no_ar")}}}}});
        // Makes the commit fail instead of a single row. The update itself is accepted, so only
        // the result of the commit can tell that nothing was kept.
        QVERIFY(ConfirmacaoRecusada::ligar(QStringLiteral("anuncios")));
        Fim fim;
        Anuncios::conferir(m_rede, fim.f());
        QTRY_COMPARE(fim.vezes, 1);
        QVERIFY(!fim.ok);
        // Only the beginning is fixed, because the database's own message follows it.
        QVERIFY2(fim.texto.startsWith(QStringLiteral("Não foi possível guardar neste computador o que o site respondeu: ")),
                 qPrintable(fim.texto));
        // Switched off again before the final reads, so they show what the table really holds.
        QVERIFY(ConfirmacaoRecusada::desligar(QStringLiteral("anuncios")));
        QCOMPARE(Anuncios::carregar(1).codigo, QStringLiteral("VELHO"));
        QCOMPARE(Anuncios::carregar(1).url, QStringLiteral("https://velho"));
    }

    // O endereço da vitrine que o site devolveu e não ficou guardado: a publicação para e diz por quê
    void enderecoDaVitrineNaoGuardado()
    {
        DadosAnunciosRede::anuncioPronto(6, 1);
        // Two triggers, for INSERT and for UPDATE, so the write of this key fails whichever way
        // the settings are stored. Other keys still go through.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa_slug BEFORE INSERT ON cfg_app WHEN NEW.chave = 'anuncio_slug' "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa_slug2 BEFORE UPDATE ON cfg_app WHEN NEW.chave = 'anuncio_slug' "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        const Fim f = publicar(6);
        QVERIFY(!f.ok);
        QVERIFY2(f.texto.startsWith(QStringLiteral("A vitrine foi atualizada no site, mas este computador não conseguiu guardar o endereço "
                                                   "dela (")) && f.texto.contains(QStringLiteral("disco cheio")),
                 qPrintable(f.texto));
        // The storefront goes first and the ad comes after it, so a failure to store the address
        // must stop everything before the ad reaches the site, and the local ad stays a draft.
        QVERIFY(!m_fake->temAnuncio(6));
        QCOMPARE(Anuncios::carregar(6).situacao, QStringLiteral("rascunho"));
    }

    // A vitrine guardada inteira ou nada
    void vitrineInteiraOuNada()
    {
        // The name and the WhatsApp number are separate keys in cfg_app, so a failure between them
        // could leave half a storefront.
        Anuncios::Vitrine v = Anuncios::vitrine();
        v.nome = QStringLiteral("Imobiliária Sol");
        v.whatsapp = QStringLiteral("(49) 99888-7766");
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa_whats BEFORE INSERT ON cfg_app WHEN NEW.chave = 'anuncio_whatsapp' "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        QString erro;
        QVERIFY(!Anuncios::salvarVitrine(v, &erro));
        QVERIFY2(erro.contains("disco cheio"), qPrintable(erro));
        // The name itself was not refused, only the WhatsApp key. Finding it empty shows that the
        // writes stand or fall together.
        QCOMPARE(Anuncios::vitrine().nome, QString());
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa_whats")));
        // The same struct saves once the trigger is gone, so the failed attempt left nothing
        // behind that blocks a new one.
        QVERIFY2(Anuncios::salvarVitrine(v, &erro), qPrintable(erro));
        QCOMPARE(Anuncios::vitrine().nome, QStringLiteral("Imobiliária Sol"));
    }

    void atualizarModelos()
    {
        const QJsonArray um{QJsonObject{{QStringLiteral("codigo"), QStringLiteral("novo")}, {QStringLiteral("nome"), QStringLiteral("Novo")}}};
        m_fake->modelos(QStringLiteral("v2"), um);
        Fim fim;
        Anuncios::atualizarModelos(m_rede, fim.f());
        QTRY_COMPARE(fim.vezes, 1);
        QVERIFY(fim.ok);
        // The version is stored with the list. It is what the next call compares with to decide
        // whether anything is new.
        QCOMPARE(CfgApp::valor(QStringLiteral("anuncio_modelos_versao")), QStringLiteral("v2"));
        QCOMPARE(modelosVitrine().first().codigo, QStringLiteral("novo"));

        // a mesma versão não escreve nada; uma lista vazia ou sem modelo que sirva é recusada e não troca a guardada
        const QList<QPair<QString, QJsonArray>> casos{
            {QStringLiteral("v2"), QJsonArray{QJsonObject{{QStringLiteral("codigo"), QStringLiteral("outro")}}}},
            {QStringLiteral("v3"), QJsonArray()},
            {QStringLiteral("v4"), QJsonArray{QJsonObject{{QStringLiteral("nome"), QStringLiteral("sem código")}}, 7}}};
        // "v2" brings a different list under the version already stored, so it is ignored and
        // still ends well. "v3" is empty and "v4" holds an object without a code and the number 7;
        // neither offers a usable model, so both are refused. In all three cases "novo" and "v2"
        // must remain.
        for (const auto &c : casos) {
            m_fake->modelos(c.first, c.second);
            Fim f2;
            Anuncios::atualizarModelos(m_rede, f2.f());
            QTRY_COMPARE(f2.vezes, 1);
            QCOMPARE(f2.ok, c.first == QLatin1String("v2"));
            if (!f2.ok)
                QCOMPARE(f2.texto, QStringLiteral("O servidor não mandou nenhum modelo."));
            QCOMPARE(CfgApp::valor(QStringLiteral("anuncio_modelos_versao")), QStringLiteral("v2"));
            QCOMPARE(modelosVitrine().first().codigo, QStringLiteral("novo"));
        }
    }

    void vitrineELogotipo()
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária Sol')")));
        // The markup must reach the site unchanged, as compared with nome_exibicao below.
        CfgApp::salvar(QStringLiteral("anuncio_nome"), QStringLiteral("Imobiliária <b>Sol</b>"));
        CfgApp::salvar(QStringLiteral("anuncio_whatsapp"), QStringLiteral("49 99888-7766"));
        CfgApp::salvar(QStringLiteral("anuncio_dominio"), QStringLiteral("sol.com.br"));
        // sem logotipo e sem impressão guardada: DELETE, e o 404 conta como certo
        Fim fim;
        // The fake has no logo to delete and answers 404. That is the wanted state already, so the
        // result is still ok.
        Anuncios::enviarVitrine(m_rede, fim.f());
        QTRY_COMPARE(fim.vezes, 1);
        QVERIFY(fim.ok);
        QCOMPARE(fim.texto, QStringLiteral("A vitrine foi atualizada no site."));
        QCOMPARE(m_fake->config().value(QStringLiteral("nome_exibicao")).toString(), QStringLiteral("Imobiliária <b>Sol</b>"));
        // Only the digits go, with the country code in front: "49 99888-7766" becomes
        // 5549998887766.
        QCOMPARE(m_fake->config().value(QStringLiteral("whatsapp")).toString(), QStringLiteral("5549998887766"));
        // The slug and the domain address come from the site's answer and are stored here for
        // later use.
        QCOMPARE(CfgApp::valor(QStringLiteral("anuncio_slug")), QStringLiteral("imobiliaria-teste"));
        QCOMPARE(CfgApp::valor(QStringLiteral("anuncio_dominio_url")), QStringLiteral("https://sol.com.br"));
        // Without a logo the marker "-" is stored in place of a fingerprint.
        QCOMPARE(CfgApp::valor(QStringLiteral("anuncio_logo_enviado")), QStringLiteral("-"));
        // The settings go before the logo.
        QCOMPARE(m_fake->ordem(), (QStringList{QStringLiteral("PUT /v1/anuncios/config"),
                                               QStringLiteral("DELETE /v1/anuncios/config/logotipo")}));

        // um logotipo de 1000 x 400 vai como PNG de até 800 px; a segunda vez não vai
        QImage logo = DadosAnuncios::imagem(1000, 400, QImage::Format_ARGB32);
        ModelosDocumento::salvarLogotipo(ModelosDocumento::imagemEmbutida(logo));
        m_fake->api().limparPedidos();
        // The first round uploads the logo. The second finds its stored fingerprint unchanged and
        // sends just the settings, with the same final text, so only the fake's counter shows the
        // difference.
        for (int vez = 0; vez < 2; ++vez) {
            Fim f2;
            Anuncios::enviarVitrine(m_rede, f2.f());
            QTRY_COMPARE(f2.vezes, 1);
            QCOMPARE(f2.texto, QStringLiteral("A vitrine foi atualizada no site."));
        }
        QCOMPARE(m_fake->vezesDoLogotipo(), 1);
        QCOMPARE(m_fake->tipoDoLogotipo(), QByteArray("image/png"));
        // The bytes the fake received are written to a file and measured by an outside program, so
        // the check does not lean on the image code that produced them. identify comes from
        // ImageMagick; when it can't run, rodar returns an empty text and the comparison below
        // fails.
        QTemporaryDir dir;
        QFile arq(dir.filePath(QStringLiteral("logo.png")));
        QVERIFY(arq.open(QIODevice::WriteOnly));
        arq.write(m_fake->logotipo());
        arq.close();
        const QString medidas = DadosAnuncios::rodar(QStringLiteral("identify"), {QStringLiteral("-format"),
                                                                                  QStringLiteral("%m %w %h"), arq.fileName()});
        // The limit of 800 applies to the longer side and the shape is kept: 1000 x 400 times 0.8
        // gives 800 x 320.
        QCOMPARE(medidas.trimmed(), QStringLiteral("PNG 800 320"));

        // um logotipo com base64 quebrado: a vitrine vai, o logotipo não
        ModelosDocumento::salvarLogotipo(QStringLiteral("data:image/png;base64,@@@não-é-base64@@@"));
        Fim f3;
        Anuncios::enviarVitrine(m_rede, f3.f());
        QTRY_COMPARE(f3.vezes, 1);
        // The storefront itself was updated, so the result is ok; the text has to carry the news
        // about the logo.
        QVERIFY(f3.ok);
        QCOMPARE(f3.texto, QStringLiteral("A vitrine foi atualizada no site, mas o logotipo não foi: Não consegui preparar o "
                                          "logotipo para o site."));
        // Still the one upload from before: nothing was sent for the broken logo.
        QCOMPARE(m_fake->vezesDoLogotipo(), 1);
    }

    void direitoDePublicar()
    {
        DadosAnunciosRede::anuncioPronto(3, 1);
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("anuncios"), 3)); // nível alto, mas sem o direito de publicar
        const QString recusa = QStringLiteral("O seu usuário não pode publicar anúncios. Fale com o administrador do tarvelo.");
        Fim a, b, c;
        Anuncios::enviar(m_rede, 3, QStringLiteral("publicado"), a.f());
        Anuncios::tirarDoAr(m_rede, 3, b.f());
        Anuncios::enviarVitrine(m_rede, c.f());
        // The three calls are started together and may finish in any order, so all counters are
        // awaited at once.
        QTRY_VERIFY(a.vezes == 1 && b.vezes == 1 && c.vezes == 1);
        for (const Fim *f : {&a, &b, &c}) {
            QVERIFY(!f->ok);
            QCOMPARE(f->texto, recusa);
        }
        // The right is checked before any network use; a refusal must not even ask the server.
        QCOMPARE(m_fake->api().pedidos().size(), 0);
    }

    void faltas_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("negocio");
        QTest::addColumn<double>("aluguel");
        QTest::addColumn<int>("fotos");
        QTest::addColumn<QString>("whatsapp");
        QTest::addColumn<QString>("texto");
        // The missing items are listed in a fixed order, joined by commas. A title of spaces
        // counts as missing, and so does a WhatsApp number without its area code.
        QTest::newRow("título, fotos, WhatsApp")
            << "   " << "aluguel" << 900.0 << 0 << "99888-7766"
            << QStringLiteral("Falta o título, pelo menos uma foto, o WhatsApp de contato (Vitrine).");
        // A sale needs neither rent nor price: both are 0 here and the ad goes out. The empty
        // expected text marks a row that must publish.
        QTest::newRow("venda sem aluguel passa") << "Casa" << "venda" << 0.0 << 1 << "(49) 99888-7766" << "";
        // As soon as rent is part of the deal its value is required, even beside a sale.
        QTest::newRow("os dois sem aluguel") << "Casa" << "aluguel_venda" << 0.0 << 1 << "(49) 99888-7766"
                                             << QStringLiteral("Falta o valor do aluguel.");
    }
    void faltas()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, negocio);
        QFETCH(double, aluguel);
        QFETCH(int, fotos);
        QFETCH(QString, whatsapp);
        QFETCH(QString, texto);
        // Starts from an ad that could be published, then replaces only the fields of the row, so
        // the text names nothing but the planted gaps.
        DadosAnunciosRede::anuncioPronto(4, fotos);
        Anuncios::Anuncio a = Anuncios::carregar(4);
        a.titulo = titulo;
        a.negocio = negocio;
        a.valor_aluguel = aluguel;
        QVERIFY(Anuncios::salvar(a));
        CfgApp::salvar(QStringLiteral("anuncio_whatsapp"), whatsapp);
        if (texto.isEmpty()) {
            QVERIFY(publicar(4).ok);
            return;
        }
        Fim fim;
        // The same requirements hold for a paused ad, not just for a published one.
        Anuncios::enviar(m_rede, 4, QStringLiteral("pausado"), fim.f());
        // Right after the call nothing may have arrived yet. The conclusion comes later through
        // the event loop, so a caller can finish its own set-up after calling enviar.
        QCOMPARE(fim.vezes, 0); // depois, como em todos os outros caminhos
        QTRY_COMPARE(fim.vezes, 1);
        QVERIFY(!fim.ok);
        QCOMPARE(fim.texto, texto);
        // The gaps are found locally, before the first request.
        QCOMPARE(m_fake->api().pedidos().size(), 0);
    }

    void faltaOArquivoDeUmaFoto()
    {
        const QStringList ids = DadosAnunciosRede::anuncioPronto(5, 2);
        // Only the small file of one photo is removed; the large one and the whole second photo
        // are in place. Each photo needs both files to be published.
        QFile::remove(Anuncios::arquivoFoto(5, ids.first(), false));
        Fim fim;
        Anuncios::enviar(m_rede, 5, QStringLiteral("publicado"), fim.f());
        QCOMPARE(fim.vezes, 0);
        QTRY_COMPARE(fim.vezes, 1);
        QCOMPARE(fim.texto, QStringLiteral("Falta os arquivos de algumas fotos (use \"Baixar as fotos do site\" ou ponha as "
                                           "fotos de novo)."));
    }

    // A ordem inteira de uma publicação, a segunda sem subir nada, e o corpo conferido pelo json do Python
    void publicarNaOrdem()
    {
        const QStringList ids = DadosAnunciosRede::anuncioPronto(7, 2);
        // With a logo stored the publication uploads it; without one the second request would be a
        // DELETE, as in vitrineELogotipo.
        ModelosDocumento::salvarLogotipo(ModelosDocumento::imagemEmbutida(DadosAnuncios::imagem(300, 120)));
        const Fim fim = publicar(7);
        QVERIFY2(fim.ok, qPrintable(fim.texto));
        QCOMPARE(fim.texto, QStringLiteral("Anúncio publicado."));
        // Settings, logo and a look at the site's list come first, then two uploads per photo,
        // then the ad and a last look at the list. For two photos that makes 3 + 4 + 2 = 9
        // requests. The ad follows its photos because the site refuses one that names photos it
        // does not have. The CEP lookup is not part of ordem().
        QStringList esperado{QStringLiteral("PUT /v1/anuncios/config"), QStringLiteral("PUT /v1/anuncios/config/logotipo"),
                             QStringLiteral("GET /v1/anuncios")};
        for (const QString &id : ids)
            esperado << QStringLiteral("PUT /v1/anuncios/7/fotos/") + id << QStringLiteral("PUT /v1/anuncios/7/fotos/") + id;
        esperado << QStringLiteral("PUT /v1/anuncios/7") << QStringLiteral("GET /v1/anuncios");
        QCOMPARE(m_fake->ordem(), esperado);
        // Within a photo the large file goes before the small one.
        QCOMPARE(m_fake->fotosRecebidas(), (QStringList{ids.at(0) + QStringLiteral("-g"), ids.at(0) + QStringLiteral("-m"),
                                                        ids.at(1) + QStringLiteral("-g"), ids.at(1) + QStringLiteral("-m")}));
        // a consulta do CEP deu o município, guardado
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT codigo_ibge FROM anuncios WHERE id_imovel = 7")).toString(),
                 QStringLiteral("4209003"));
        const Anuncios::Anuncio a = Anuncios::carregar(7);
        QCOMPARE(a.situacao, QStringLiteral("publicado"));
        // The code and address come from the site: the fake builds them from the property id, 7.
        QCOMPARE(a.codigo, QStringLiteral("T7"));
        QCOMPARE(a.url, QStringLiteral("https://vitrine.exemplo/imovel/T7"));
        QCOMPARE(a.situacao_servidor, QStringLiteral("no_ar"));
        QVERIFY(!a.enviado_em.isEmpty());
        // Sending must leave the stored times in step, or a fresh ad would be shown as changed at
        // once.
        QVERIFY(!Anuncios::mudouDesdeOEnvio(a));

        // o corpo como foi pelo fio, lido pelo json do Python
        QByteArray corpo;
        // Takes the body as recorded from the wire; the path is compared whole, so the photo
        // uploads below the same path don't match.
        for (const auto &p : m_fake->api().pedidos())
            if (p.metodo == "PUT" && p.caminho == QLatin1String("/v1/anuncios/7"))
                corpo = p.corpo;
        QProcess py;
        // The script checks the exact JSON types, which a lenient reader would hide: money and
        // area are texts with two decimals (950 gives '950.00', 72.5 gives '72.50'), counts are
        // whole numbers and flags are true booleans. The street is empty because the ad does not
        // ask to show it. The script's lines start at column zero since Python reads the
        // indentation.
        py.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral(R"PY(
import json, sys
o = json.loads(sys.stdin.read())
assert o['valor_aluguel'] == '950.00', o['valor_aluguel']
assert o['valor_venda'] == '0.00' and o['pacote_venda'] == ''
assert o['area_m2'] == '72.50'
for k in ['quartos', 'suites', 'banheiros', 'vagas', 'corretor_id', 'salas']:
    assert type(o[k]) is int, k
for k in ['destaque', 'aceita_animais', 'mobiliado']:
    assert type(o[k]) is bool, k
assert o['situacao'] == 'publicado' and o['codigo_ibge'] == '4209003'
assert o['endereco'] == '' and o['cidade'] == 'Joaçaba' and o['uf'] == 'SC'
assert [f['ordem'] for f in o['fotos']] == [1, 2] and o['fotos'][0]['capa'] is True
assert 'latitude' not in o and 'obra_pct' not in o
print('ok')
)PY")});
        py.write(corpo);
        // The script reads until the end of its input. Without closing the channel it would wait
        // on and the 30 s limit would run out.
        py.closeWriteChannel();
        QVERIFY(py.waitForFinished(30000));
        const QString saida = QString::fromUtf8(py.readAllStandardOutput() + py.readAllStandardError());
        QVERIFY2(saida.trimmed() == QLatin1String("ok"), qPrintable(saida));

        // a segunda publicação não sobe foto nem logotipo
        m_fake->api().limparPedidos();
        // Settings, list, ad and list again: four requests, no photo and no logo, because the site
        // already has them.
        QVERIFY(publicar(7).ok);
        QCOMPARE(m_fake->ordem(), (QStringList{QStringLiteral("PUT /v1/anuncios/config"), QStringLiteral("GET /v1/anuncios"),
                                               QStringLiteral("PUT /v1/anuncios/7"), QStringLiteral("GET /v1/anuncios")}));
        // limparPedidos empties the list of requests but not the photos the fake holds, so this is
        // still the 4 files of the first time.
        QCOMPARE(m_fake->fotosRecebidas().size(), 4);

        // pausar
        const Fim pausa = publicar(7, QStringLiteral("pausado"));
        // Pausing takes the same path as publishing with another situacao; only the final text and
        // the stored state differ.
        QCOMPARE(pausa.texto, QStringLiteral("Anúncio pausado: saiu das vitrines."));
        QCOMPARE(Anuncios::carregar(7).situacao, QStringLiteral("pausado"));
    }

    // Uma publicação que cai no meio de uma foto: a seguinte manda só o que falta
    void fotoRecusadaEDepoisOQueFalta()
    {
        const QStringList ids = DadosAnunciosRede::anuncioPronto(8, 2);
        // Fails one time only, on the first file of the second photo. By then both files of the
        // first photo are already on the site.
        m_fake->falharProxima(QStringLiteral("PUT /v1/anuncios/8/fotos/") + ids.at(1), 500, QString());
        const Fim f1 = publicar(8);
        QVERIFY(!f1.ok);
        QCOMPARE(f1.texto, QStringLiteral("Não deu certo (500)."));
        // An interrupted publication must not look published here.
        QCOMPARE(Anuncios::carregar(8).situacao, QStringLiteral("rascunho"));
        QCOMPARE(m_fake->fotosRecebidas(), (QStringList{ids.at(0) + QStringLiteral("-g"), ids.at(0) + QStringLiteral("-m")}));
        // The failure was used up, so this one runs through.
        const Fim f2 = publicar(8);
        QVERIFY2(f2.ok, qPrintable(f2.texto));
        // mid(2) skips the two files from the first attempt; what follows is the second photo
        // alone, so nothing was sent twice.
        QCOMPARE(m_fake->fotosRecebidas().mid(2), (QStringList{ids.at(1) + QStringLiteral("-g"), ids.at(1) + QStringLiteral("-m")}));
    }

    // Both codes arrive with status 409 on the last upload, that of the ad, and each must turn
    // into a text that tells the user what to do.
    void erroDoServidorNoAnuncio_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("destaques") << "destaques_demais" << QStringLiteral("A vitrine já tem 6 anúncios em destaque (o máximo). "
                                                                           "Tire o destaque de algum e publique de novo.");
        QTest::newRow("fotos") << "foto_desconhecida" << QStringLiteral("O site não recebeu todas as fotos. Clique em Publicar "
                                                                        "de novo (as que faltam vão primeiro).");
    }
    void erroDoServidorNoAnuncio()
    {
        QFETCH(QString, codigo);
        DadosAnunciosRede::anuncioPronto(9, 1);
        m_fake->falharProxima(QStringLiteral("PUT /v1/anuncios/9"), 409, codigo);
        const Fim f = publicar(9);
        QVERIFY(!f.ok);
        QTEST(f.texto, "texto");
        // A refused ad gets no code. Storing one would make it look as if it were on the site.
        QVERIFY(Anuncios::carregar(9).codigo.isEmpty());
    }

    void semMunicipio_data()
    {
        QTest::addColumn<QString>("cep");
        // The two rows fail at different points: seven digits can't be a CEP at all, while
        // 11.111-111 has eight but is not the one registered in init.
        QTest::newRow("CEP de 7 dígitos") << "8960-000";
        QTest::newRow("CEP que o serviço não acha") << "11.111-111";
    }
    void semMunicipio()
    {
        QFETCH(QString, cep);
        DadosAnunciosRede::anuncioPronto(10, 1, cep);
        const Fim f = publicar(10);
        QVERIFY(!f.ok);
        QCOMPARE(f.texto, QStringLiteral("Não achei o município do imóvel pelo CEP. Confira o CEP no cadastro do imóvel "
                                         "(Imóveis) e tente de novo."));
        // Without a municipality the publication ends before the list is fetched, so no photo is
        // uploaded for an ad that can't go out.
        QVERIFY(!m_fake->ordem().contains(QStringLiteral("GET /v1/anuncios")));
    }

    // Num computador da rede que nunca salvou a vitrine, as configurações daqui (as de fábrica) não vão
    void computadorDaRedeSemVitrine()
    {
        // Makes the program act as a computer of the network, the case where its own settings may
        // be just the defaults.
        qputenv("TARVELO_REDE_TESTE", "1");
        DadosAnunciosRede::anuncioPronto(11, 1);
        // a vitrine dos dados prontos foi salva: apaga a chave do modelo, como num computador que nunca abriu "Vitrine..."
        BancoTeste::exec(QStringLiteral("DELETE FROM cfg_app WHERE chave = 'anuncio_modelo'"));
        const Fim semConfig = publicar(11);
        QVERIFY(!semConfig.ok);
        // The site has no storefront yet, so it refuses the ad. The expected text comes from
        // textoDoErro, which keeps the wording in one place.
        QCOMPARE(semConfig.texto, Anuncios::textoDoErro(409, QStringLiteral("sem_config"), QString()));
        // Sending the default settings or removing the logo would overwrite what the main computer
        // had set up, so neither request may appear.
        QVERIFY(!m_fake->ordem().contains(QStringLiteral("PUT /v1/anuncios/config")));
        QVERIFY(!m_fake->ordem().contains(QStringLiteral("DELETE /v1/anuncios/config/logotipo")));
        // outro computador já mandou a vitrine: esta publicação não a troca
        m_fake->api().limparPedidos();
        // Saving the storefront unchanged writes the anuncio_modelo key back, so the next
        // publication is allowed to send the settings and the site gets its storefront.
        Anuncios::salvarVitrine(Anuncios::vitrine());
        QVERIFY(publicar(11).ok);
        BancoTeste::exec(QStringLiteral("DELETE FROM cfg_app WHERE chave = 'anuncio_modelo'"));
        m_fake->api().limparPedidos();
        QVERIFY(publicar(11).ok);
        // The key is gone again, so the settings are skipped and the list is the first request.
        // This time the publication succeeds, because the site already has a storefront.
        QCOMPARE(m_fake->ordem().first(), QStringLiteral("GET /v1/anuncios"));
    }

    // O site mudou e este computador não conseguiu anotar: a conclusão diz isso
    void gravacaoLocalQueFalha()
    {
        DadosAnunciosRede::anuncioPronto(12, 1);
        // Refuses only updates that touch enviado_em, so the failure hits the moment the sending
        // is noted, after the site has accepted the ad.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER nao_anota BEFORE UPDATE OF enviado_em ON anuncios BEGIN "
                                                "SELECT RAISE(ABORT, 'disco cheio'); END")));
        const Fim f = publicar(12);
        QVERIFY(!f.ok);
        QVERIFY2(f.texto.startsWith(QStringLiteral("O site recebeu o anúncio, mas este computador não conseguiu anotar")),
                 qPrintable(f.texto));
        // The ad really is on the site. That is why the text must not claim that publishing
        // failed.
        QVERIFY(m_fake->temAnuncio(12));

        Fim tirar;
        // Taking the ad down clears enviado_em, so the same trigger also stops this local write
        // after the site has already removed the ad.
        Anuncios::tirarDoAr(m_rede, 12, tirar.f());
        QTRY_COMPARE(tirar.vezes, 1);
        QVERIFY(!tirar.ok);
        QVERIFY2(tirar.texto.startsWith(QStringLiteral("O anúncio saiu do site, mas este computador não conseguiu")),
                 qPrintable(tirar.texto));
    }

    void tirarDoAr_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200") << 200 << true;
        // An ad the site no longer has is already down, so 404 counts as success and the local
        // data are cleaned up just the same.
        QTest::newRow("404") << 404 << true;
        QTest::newRow("500") << 500 << false;
    }
    void tirarDoAr()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        DadosAnunciosRede::anuncioPronto(13, 1);
        QVERIFY(publicar(13).ok);
        // 200 is what the fake answers on its own; only the other two need a planted failure.
        if (status != 200)
            m_fake->falharProxima(QStringLiteral("DELETE /v1/anuncios/13"), status, QString());
        Fim f;
        Anuncios::tirarDoAr(m_rede, 13, f.f());
        QTRY_COMPARE(f.vezes, 1);
        QCOMPARE(f.ok, ok);
        const Anuncios::Anuncio a = Anuncios::carregar(13);
        QCOMPARE(a.situacao, ok ? QStringLiteral("rascunho") : QStringLiteral("publicado"));
        // Code and sending time go only when the ad is really down. After a 500 both stay, since
        // the ad is still on the site. The time of change and the photo stay in every case.
        QCOMPARE(a.codigo.isEmpty(), ok);
        QCOMPARE(a.enviado_em.isEmpty(), ok);
        QVERIFY(!a.alterado_em.isEmpty());
        QCOMPARE(a.fotos.size(), 1);
        if (ok)
            QCOMPARE(f.texto, QStringLiteral("Anúncio tirado do ar. Os dados e as fotos continuam aqui, para publicar de novo "
                                             "quando quiser."));
    }

    // As fotos apagadas daqui voltam do site byte a byte; o que não é a foto não entra
    void baixarFotos()
    {
        const QStringList ids = DadosAnunciosRede::anuncioPronto(14, 3);
        QVERIFY(publicar(14).ok);
        // Path to content, taken before anything is removed, so the downloaded files can be
        // compared byte for byte.
        QHash<QString, QByteArray> antes;
        for (const QString &id : ids)
            for (const bool g : {true, false})
                antes.insert(Anuncios::arquivoFoto(14, id, g), DadosAnunciosRede::ler(Anuncios::arquivoFoto(14, id, g)));
        for (const QString &caminho : antes.keys())
            QFile::remove(caminho);
        // a segunda foto só perde a pequena
        QFile g2(Anuncios::arquivoFoto(14, ids.at(1), true));
        // Puts back one large file, so of the 3 x 2 = 6 files five are missing. The count in the
        // text and the number of requests must both be 5, which shows that files already here are
        // not fetched again.
        QVERIFY(g2.open(QIODevice::WriteOnly));
        g2.write(antes.value(Anuncios::arquivoFoto(14, ids.at(1), true)));
        g2.close();
        Fim f;
        Anuncios::baixarFotos(m_rede, 14, f.f());
        QTRY_COMPARE_WITH_TIMEOUT(f.vezes, 1, 20000);
        QVERIFY2(f.ok, qPrintable(f.texto));
        QCOMPARE(f.texto, QStringLiteral("5 arquivo(s) de foto baixado(s)."));
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            QCOMPARE(DadosAnunciosRede::ler(it.key()), it.value());
        QCOMPARE(m_fake->site().pedidos().size(), 5);
        // The photos are public on the site, so the token must not go along with these requests.
        QVERIFY(!m_fake->site().ultimo().tem("authorization"));

        Fim todas;
        Anuncios::baixarFotos(m_rede, 14, todas.f());
        // Here the conclusion comes inside the call itself, without waiting, because there is
        // nothing to request.
        QCOMPARE(todas.vezes, 1);
        QCOMPARE(todas.texto, QStringLiteral("Todas as fotos já estão neste computador."));
    }

    void baixarFotosRuins_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("grande");
        QTest::addColumn<int>("status");
        // A success status says nothing about the content: a page in place of a picture must not
        // be saved as one.
        QTest::newRow("página HTML") << QByteArray("<html>erro</html>") << false << 200;
        // A perfectly good JPEG, but not the one asked for. The id is computed from the large
        // file's bytes, so a swapped large photo can be noticed.
        QTest::newRow("outra foto no lugar da grande") << DadosAnunciosRede::jpeg(300, 300, 1) << true << 200;
        // Starts like a JPEG but has 90,002 bytes, too many for a small photo.
        QTest::newRow("pequena grande demais") << QByteArray("\xFF\xD8") + QByteArray(90000, 'x') << false << 200;
        QTest::newRow("não publicada") << QByteArray("não achei") << false << 404;
        // Cortada no site, numa resposta completa: abriria com o que falta em cinza
        QTest::newRow("pequena cortada no site") << DadosAnunciosRede::jpeg(300, 300, 1).left(600) << false << 200;
    }
    void baixarFotosRuins()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, grande);
        QFETCH(int, status);
        const QStringList ids = DadosAnunciosRede::anuncioPronto(15, 2);
        // Characters with a meaning in a web address. Unescaped, "/" would split the code into two
        // path parts and "?" would begin the query.
        BancoTeste::exec(QStringLiteral("UPDATE anuncios SET codigo = 'A/B?c' WHERE id_imovel = 15"));
        // perdido will get the row's bad answer and outro a good one in the same run, so the test
        // also shows that one failure does not stop the rest.
        const QString perdido = Anuncios::arquivoFoto(15, ids.first(), grande);
        const QString outro = Anuncios::arquivoFoto(15, ids.last(), false);
        const QByteArray bomOutro = DadosAnunciosRede::ler(outro);
        QFile::remove(perdido);
        QFile::remove(outro);
        // The site's file names: the photo id with -g for the large one or -m for the small one.
        const QString nome = ids.first() + (grande ? QStringLiteral("-g.jpg") : QStringLiteral("-m.jpg"));
        m_fake->site().limparRotas();
        // o código com "/" e "?" chega como um trecho só do caminho
        m_fake->site().rota("GET", QStringLiteral("/f/{codigo}/{nome}"), [=](const FakeWebApi::Pedido &p) {
            // The code must arrive still escaped, "A%2FB%3Fc". Any other form gets a 400, which
            // would make both files fail and change the count in the text.
            if (p.parametros.value(QStringLiteral("codigo")) != QLatin1String("A%2FB%3Fc"))
                return FakeWebApi::Resposta::bytes(400, "codigo");
            if (p.parametros.value(QStringLiteral("nome")) == nome)
                return FakeWebApi::Resposta::bytes(status, corpo, "image/jpeg");
            return FakeWebApi::Resposta::bytes(200, bomOutro, "image/jpeg");
        });
        Fim f;
        Anuncios::baixarFotos(m_rede, 15, f.f());
        QTRY_COMPARE_WITH_TIMEOUT(f.vezes, 1, 20000);
        QVERIFY(!f.ok);
        QCOMPARE(f.texto, QStringLiteral("1 de 2 arquivos não vieram (a foto não está publicada?)."));
        // A rejected body must leave no file behind, or the photo would count as present next
        // time.
        QVERIFY(!QFile::exists(perdido));
        // The good file is kept although the run as a whole ended as not ok.
        QCOMPARE(DadosAnunciosRede::ler(outro), bomOutro);
    }

    // A foto cortada no disco (a cópia que parou, o disco que encheu) conta como faltando e volta inteira
    void baixarFotoCortadaNoDisco()
    {
        const QStringList ids = DadosAnunciosRede::anuncioPronto(18, 1);
        QVERIFY(publicar(18).ok);
        const QString pequena = Anuncios::arquivoFoto(18, ids.first(), false);
        const QByteArray inteira = DadosAnunciosRede::ler(pequena);
        QFile f(pequena);
        // Leaves the first half of the small file. It still exists and still starts like a JPEG,
        // so neither its presence nor its first bytes are enough to call the photo complete.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(inteira.left(inteira.size() / 2)), qint64(inteira.size() / 2));
        // Closing writes the buffered bytes out before the download looks at the file.
        f.close();
        Fim fim;
        Anuncios::baixarFotos(m_rede, 18, fim.f());
        QTRY_COMPARE_WITH_TIMEOUT(fim.vezes, 1, 20000);
        QVERIFY2(fim.ok, qPrintable(fim.texto));
        QCOMPARE(fim.texto, QStringLiteral("1 arquivo(s) de foto baixado(s)."));
        QCOMPARE(DadosAnunciosRede::ler(pequena), inteira);
    }

    void baixarSemCodigo()
    {
        // Saved but never published, so the ad has no code, and the code is part of each photo's
        // address.
        const QStringList ids = DadosAnunciosRede::anuncioPronto(16, 1);
        QFile::remove(Anuncios::arquivoFoto(16, ids.first(), true));
        Fim f;
        Anuncios::baixarFotos(m_rede, 16, f.f());
        // Answered inside the call, with no request made.
        QCOMPARE(f.vezes, 1);
        QVERIFY(!f.ok);
        QCOMPARE(f.texto, QStringLiteral("Este anúncio não está no site (sem código): não há fotos para baixar."));
        QCOMPARE(m_fake->site().pedidos().size(), 0);
    }

    // O gerenciador que some no meio da publicação: a conclusão não chega a ninguém
    void gerenciadorQueSome()
    {
        const QStringList ids = DadosAnunciosRede::anuncioPronto(17, 2);
        // O gerenciador some quando a primeira foto chega ao servidor, antes da resposta: a publicação fica
        // com certeza no meio. Esperar a contagem dos pedidos não basta: o serviço falso responde na hora e,
        // enquanto a espera roda os eventos, a publicação pode ir até o fim antes de o teste apagar o gerenciador.
        auto sumiu = std::make_shared<bool>(false);
        const QString primeira = QStringLiteral("/v1/anuncios/17/fotos/") + ids.first();
        // Replaces the fake's own answer for this one photo path. The flag is shared with the test
        // through the pointer, and the first arrival sets it.
        m_fake->api().rota("PUT", primeira, [this, sumiu](const FakeWebApi::Pedido &) {
            if (!*sumiu) {
                *sumiu = true;
                // Deleting the manager ends the request that is just being answered. A new one
                // takes its place at once, so cleanup has a valid object to delete.
                delete m_rede;
                m_rede = new QNetworkAccessManager;
            }
            return FakeWebApi::Resposta::json(201, QJsonObject{{QStringLiteral("ok"), true}});
        });
        Fim f;
        Anuncios::enviar(m_rede, 17, QStringLiteral("publicado"), f.f());
        QTRY_VERIFY_WITH_TIMEOUT(*sumiu, 20000);
        // Gives a publication that wrongly went on some time to show itself before the checks.
        QTest::qWait(300);
        // Silence and a single failed conclusion are both accepted; a second call or a success is
        // not.
        QVERIFY(f.vezes <= 1);
        if (f.vezes == 1)
            QVERIFY(!f.ok);
        QVERIFY(Anuncios::carregar(17).codigo.isEmpty());
        QVERIFY(!m_fake->temAnuncio(17));
        // The upload of the ad itself must never have started, and no code may be stored.
        QVERIFY(!m_fake->ordem().contains(QStringLiteral("PUT /v1/anuncios/17")));
    }

    void corpoDoAnuncio()
    {
        DadosAnuncios::imovel(20, QStringLiteral("casa"));
        // The name has 13 + 90 = 103 characters, so the cut at 80 can be seen in the result.
        DadosAnuncios::pessoa(60, QStringLiteral("Ana Corretora") + QString(90, QLatin1Char('a')), QStringLiteral("(49) 99111-2233"));
        // Values that need tidying before they go out: progress above 100, empty items between
        // commas, a feature that does not exist and a latitude with too many decimals.
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET situacao_obra = 'em_obra', obra_pct = 130, entrega = '2027-06', "
                                        "caracteristicas = 'piscina,,churrasqueira,inexistente', aceita = 'fgts,,financiamento', "
                                        "latitude = -27.2172104, longitude = -51.5 WHERE id = 20"));
        // The feature list is replaced so that the test knows its content. "piscina" is inactive
        // there.
        BancoTeste::exec(QStringLiteral("DELETE FROM imovel_caracteristicas"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES "
                                        "('churrasqueira', 'Churrasqueira', 1, 1), ('piscina', 'Piscina', 2, 0)"));
        Anuncios::Anuncio a = Anuncios::carregar(20);
        a.negocio = QStringLiteral("venda");
        // Both prices are stored, but the deal is a sale, so the rent must go out as "0.00".
        a.valor_aluguel = 900;
        a.valor_venda = 450000;
        a.pacote_venda = QStringLiteral("aceita permuta");
        // Without this the address goes out empty, as the check in publicarNaOrdem shows.
        a.mostrar_endereco = true;
        a.id_corretor = 60;
        a.corretor_creci = QString(25, QLatin1Char('9'));
        QVERIFY(Anuncios::salvar(a));
        // The situacao in the body is the one asked for in the call, not the stored "rascunho".
        const QJsonObject o = Anuncios::jsonDoAnuncio(Anuncios::carregar(20), QStringLiteral("pausado"));
        QCOMPARE(textoDe(o, "situacao"), QStringLiteral("pausado"));
        QCOMPARE(textoDe(o, "valor_aluguel"), QStringLiteral("0.00"));
        QCOMPARE(textoDe(o, "valor_venda"), QStringLiteral("450000.00"));
        QCOMPARE(textoDe(o, "pacote_venda"), QStringLiteral("aceita permuta"));
        QCOMPARE(textoDe(o, "corretor_nome").size(), 80);
        QCOMPARE(textoDe(o, "corretor_creci").size(), 20);
        QCOMPARE(textoDe(o, "corretor_whatsapp"), QStringLiteral("5549991112233"));
        QCOMPARE(o.value(QStringLiteral("corretor_id")).toInt(), 60);
        // 130 is held to the top of the range, 100.
        QCOMPARE(o.value(QStringLiteral("obra_pct")).toInt(), 100);
        QCOMPARE(textoDe(o, "entrega"), QStringLiteral("2027-06"));
        QCOMPARE(o.value(QStringLiteral("aceita")).toArray(),
                 (QJsonArray{QStringLiteral("fgts"), QStringLiteral("financiamento")}));
        const QJsonArray carac = o.value(QStringLiteral("caracteristicas")).toArray();
        // "inexistente" is dropped, but the inactive "piscina" stays because the property has it.
        // The order is that of the feature list: "churrasqueira" comes first although the property
        // names it second.
        QCOMPARE(carac.size(), 2);
        QCOMPARE(carac.at(0).toObject().value(QStringLiteral("codigo")).toString(), QStringLiteral("churrasqueira"));
        // Rounded to five decimals: -27.2172104 becomes -27.21721.
        QCOMPARE(o.value(QStringLiteral("latitude")).toDouble(), -27.21721);
        QCOMPARE(o.value(QStringLiteral("longitude")).toDouble(), -51.5);
        QCOMPARE(textoDe(o, "endereco"), QStringLiteral("Rua XV, 120 - ap 3"));

        // o celular sem DDD não vai; sem corretor, tudo vazio
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET celular = '99111-2233' WHERE id = 60"));
        // Without the area code the number can't be dialled from the site, so it goes out empty
        // rather than incomplete.
        QCOMPARE(textoDe(Anuncios::jsonDoAnuncio(Anuncios::carregar(20), QStringLiteral("publicado")), "corretor_whatsapp"),
                 QString());
        // Agent and deal are changed together. The registration number, the sale price and the
        // sale package are still filled in the struct, and each must go out empty or as "0.00"
        // because nothing in the deal uses them any more.
        a = Anuncios::carregar(20);
        a.id_corretor = 0;
        a.negocio = QStringLiteral("aluguel");
        QVERIFY(Anuncios::salvar(a));
        const QJsonObject semCorretor = Anuncios::jsonDoAnuncio(Anuncios::carregar(20), QStringLiteral("publicado"));
        QCOMPARE(semCorretor.value(QStringLiteral("corretor_id")).toInt(), 0);
        QCOMPARE(textoDe(semCorretor, "corretor_creci"), QString());
        QCOMPARE(textoDe(semCorretor, "valor_venda"), QStringLiteral("0.00"));
        QCOMPARE(textoDe(semCorretor, "pacote_venda"), QString());
    }
};

// The application object created here carries the event loop that the requests, the fake service
// and the QTRY waits depend on.
QTEST_MAIN(TstAnunciosApi)
#include "tst_anunciosapi.moc"

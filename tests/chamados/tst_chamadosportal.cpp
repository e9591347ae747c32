/*
 * Exercises the portal client against a fake server, with a new database and a new fake for each
 * test and each data row. A typical test queues events or photos on the fake, runs a search and
 * waits for its callback, then compares three things: the message given to the user, the rows in
 * the local database, and the requests the fake recorded. The mark kept under portal_seq ties
 * these together, because it says which event the next search starts after and how far the server
 * gets a confirmation. Failed writes are produced with SQL triggers that abort a chosen statement;
 * dropping the trigger and searching again shows whether the client recovers without losing or
 * repeating anything.
 */
#include "suporte/BancoTeste.h"
#include "suporte/FakeChamados.h"
#include "suporte/Interacao.h"

#include "api/ApiHttp.h"

#include "banco/CfgApp.h"
#include "chamados/Chamados.h"
#include "chamados/PortalApoio.h"
#include "comuns/Arquivos.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QtTest>
#include <ctime>
#include <memory>

using namespace Chamados::Portal;

// O cliente do portal contra o portal falso: os acessos, os eventos em páginas, as fotos, o estado e o
// pedido de autorização, e as respostas tortas que o servidor pode dar.
class TstChamadosPortal : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init can build new ones for each run and cleanup can choose the
    // order in which they go.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeChamados> m_portal;

    // Contract 1 ties property 10 to tenant 4, and person 2 owns that property. The contact data
    // is uneven on purpose for the tests: the owner's e-mail has spaces around it and the phone
    // has 11 digits, while the tenant has an empty e-mail and a phone of 9 digits without an area
    // code. Changing these values changes what criarAcessoDoProprietario and recusasLocais expect.
    static void montar()
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email, celular) VALUES "
                                                "(2, 'Beatriz Lima', ' bia@exemplo.com ', '(11) 98765-4321'), "
                                                "(4, 'Daniel Rocha', '', '98765-4321')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'apartamento', 'Apto 101')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio) VALUES (1, 10, '2024-01-01')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)")));
    }
    // veio separates "failed" from "never answered": after a timeout both veio and ok are false,
    // after a refused search veio is true.
    struct Busca
    {
        bool veio = false;
        bool ok = false;
        int novos = 0;
        QString mensagem;
    };
    // Runs one search to its end and returns a copy of the outcome. The callback owns a share of
    // the result, so an answer later than 20 seconds does not touch freed memory. A timeout is
    // just logged here, and the caller notices it because ok is still false in the returned value.
    static Busca buscar()
    {
        auto r = std::make_shared<Busca>();
        Chamados::buscarDoPortal([r](bool ok, int novos, const QString &m) { *r = {true, ok, novos, m}; });
        if (!Interacao::esperar([r]() { return r->veio; }, 20000))
            qWarning("a busca não terminou");
        return *r;
    }
    // Builds a new-ticket event from the tenant of montar. The contract goes as 0, so the client
    // has to find contract 1 by itself. The portal id is a JSON value and not a string because
    // some tests send it as a number. No seq is set: the fake numbers the events it receives,
    // unless a test inserts its own.
    static QJsonObject novo(const QJsonValue &idPortal, const QString &categoria = QStringLiteral("hidraulica"),
                            const QJsonArray &fotos = {})
    {
        return QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", idPortal}, {"id_imovel", 10}, {"id_contrato", 0},
                           {"id_pessoa", 4}, {"categoria", categoria}, {"urgencia", "urgente"}, {"descricao", "Vazou"},
                           {"horarios", "manhã"}, {"fotos", fotos}};
    }
    // Translates a portal id into the local ticket id. The tests read 0 as "this ticket did not
    // come in".
    static qint64 doPortal(const QString &idPortal)
    {
        return BancoTeste::valor(QStringLiteral("SELECT id_chamado FROM chamados_portal WHERE id_portal = ?"), {idPortal}).toLongLong();
    }
    // One shape for the answers of access, revocation, progress and authorisation calls. Only
    // criarAcesso delivers a link, so the other callbacks leave that field empty.
    struct Resposta
    {
        bool veio = false;
        bool ok = false;
        QString mensagem;
        QString link;
    };
    // Returns whatever is there when the wait ends. After a timeout veio and ok are still false
    // and the message is empty, so the caller's next check fails.
    static Resposta esperarResposta(const std::shared_ptr<Resposta> &r)
    {
        Interacao::esperar([r]() { return r->veio; }, 20000);
        return *r;
    }

    // Fotos nos formatos que o programa aceita, inteiras, e o corte de cada uma
    static void tabelaDeFotosCortadas()
    {
        // Feeds two tests with the same rows: a whole photo and a cut version of it. The cuts keep
        // the beginning of the file, so the format is still recognisable and what has to be
        // noticed is the missing end.
        QTest::addColumn<QByteArray>("foto");
        QTest::addColumn<QByteArray>("cortada");
        const QByteArray jpeg = FakeChamados::jpeg(5004);
        QTest::newRow("JPEG") << jpeg << jpeg.left(100);
        QBuffer buffer;
        QImage imagem(320, 240, QImage::Format_RGB32);
        // The colours vary from pixel to pixel so that the compressed image has a body worth
        // cutting. For x = 10 and y = 20 the pixel is red 70, green 260 % 256 = 4 and blue 200.
        // Keeping 6 tenths of the bytes then removes the end of the file, where a PNG has its
        // closing block.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                imagem.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        buffer.open(QIODevice::WriteOnly);
        imagem.save(&buffer, "PNG");
        QTest::newRow("PNG") << buffer.data() << buffer.data().left(buffer.data().size() * 6 / 10);
        // WebP sem perdas: o cabeçalho RIFF com o tamanho de tudo o que vem depois dele
        const QByteArray corpo = QByteArray("VP8L") + QByteArray("\x20\x00\x00\x00", 4) + QByteArray(32, '\x5a');
        QByteArray webp = "RIFF";
        // The body has 4 + 4 + 32 = 40 bytes, and with the 4 letters of WEBP the declared size is
        // 44, in a file of 52 bytes. The version cut to 30 bytes still declares 44 but brings 22
        // after the first 8, and that mismatch is what gives it away.
        const quint32 n = quint32(4 + corpo.size());
        // RIFF stores the size with the lowest byte first, so 44 is written as 2C 00 00 00.
        webp.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF)).append(char(n >> 24));
        webp += "WEBP" + corpo;
        QTest::newRow("WebP") << webp << webp.left(30);
    }

private slots:
    // Fixes the language and number format, so that texts do not depend on the machine running the
    // tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Runs before each test function and each data row. The database comes first because the token
    // setup needs its folder, and the rows of montar need its tables.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok-portal"); }, {});
        TokenNoCofre::esquecer();
        m_portal = std::make_unique<FakeChamados>();
        montar();
    }
    // Also runs after a failed check, which is why the tests can return in the middle without
    // tidying up. The fake portal goes before the database, the reverse of how they were built.
    void cleanup()
    {
        m_portal.reset();
        m_banco.reset();
    }

    void textosDeErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("rede");
        QTest::addColumn<QString>("texto");
        // Status 0 means that no HTTP answer came at all, so the network's own text is what goes
        // in parentheses.
        QTest::newRow("0") << 0 << QJsonObject() << "cancelado" << "Sem conexão com o servidor do tarvelo. (cancelado)";
        // The same status gives two texts: a known error code in the body wins over the general
        // sentence for 404, which the next row gets with an empty body.
        QTest::newRow("404 com código") << 404 << QJsonObject{{"erro", "sem_acesso_locador"}} << ""
                                        << "O proprietário ainda não tem acesso ao portal com este imóvel. Dê o acesso a ele "
                                           "primeiro (Chamados → Portal...).";
        QTest::newRow("404") << 404 << QJsonObject() << ""
                             << "O portal ainda não está no servidor (ou o chamado/acesso não existe mais lá).";
        QTest::newRow("503") << 503 << QJsonObject() << ""
                             << "O portal ainda não está pronto no servidor (falta instalar o endereço portal.tarvelo.com.br).";
        // For rejected data the field name is shown when there is one; the next row has just a
        // message, and that is shown in its place.
        QTest::newRow("422 campo") << 422 << QJsonObject{{"erro", "dados_invalidos"}, {"campo", "email"}} << ""
                                   << "O servidor recusou algum dado: email";
        QTest::newRow("422 mensagem") << 422 << QJsonObject{{"erro", "dados_invalidos"}, {"mensagem", "ruim"}} << ""
                                      << "O servidor recusou algum dado: ruim";
        // A code without a sentence of its own is shown as it came, next to the status. The row
        // after this one has no code either, and the network text takes its place.
        QTest::newRow("401") << 401 << QJsonObject{{"erro", "roraz_ivarodo"}} << "" << "O servidor respondeu 401 (roraz_ivarodo).";
        QTest::newRow("500 sem código") << 500 << QJsonObject() << "falhou" << "O servidor respondeu 500 (falhou).";
        QTest::newRow("já respondida") << 409 << QJsonObject{{"erro", "ja_respondida"}} << "" << "O locador já respondeu este pedido.";
    }
    void textosDeErro()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, rede);
        QFETCH(QString, texto);
        // The 503 text names the portal's address, and this variable replaces the default one. A
        // value inherited from the environment would make that row fail.
        qunsetenv("TARVELO_PORTAL");
        QCOMPARE(textoDoErroDoPortal(status, resposta, rede), texto);
    }

    void hostDoPortalConfiguravel()
    {
        qputenv("TARVELO_PORTAL", "https://meu.portal.exemplo");
        QVERIFY(textoDoErroDoPortal(503, {}, {}).contains(QStringLiteral("endereço meu.portal.exemplo)")));
        // eventosComFalha expects the default address in its 503 row, so the variable must not
        // outlive this test.
        qunsetenv("TARVELO_PORTAL");
    }

    // One table serves four functions. The first column chooses which one the row goes to, and the
    // photo rule writes its yes or no as "1" or "0" to fit the text column.
    void regras_data()
    {
        QTest::addColumn<QString>("regra");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("saida");
        // Only the digits count: 11 of them, with the area code, get 55 in front, so 11987654321
        // becomes 5511987654321. The next row already has the 55 and must not get it twice.
        QTest::newRow("celular pontuado") << "zap" << "(11) 98765-4321" << "5511987654321";
        QTest::newRow("com o 55") << "zap" << "+55 (11) 98765-4321" << "5511987654321";
        // Without an area code there is no usable number, and the empty result is how that is
        // reported.
        QTest::newRow("9 dígitos") << "zap" << "98765-4321" << "";
        // Digits of another script must leave as ASCII digits; treating them as digits without
        // converting them would put them unchanged in the request.
        QTest::newRow("dígitos árabes") << "zap" << QString::fromUtf8("١١٩٨٧٦٥٤٣٢١") << "5511987654321";
        // Free text is matched by words in it, and capital letters matter: "porta emperrada"
        // becomes fechadura while "Porta emperrada" falls to outros. A change that ignores case
        // would alter these rows.
        QTest::newRow("porta") << "cat" << "porta emperrada" << "fechadura";
        QTest::newRow("Porta") << "cat" << "Porta emperrada" << "outros";
        QTest::newRow("janela") << "cat" << "janela quebrada" << "fechadura";
        QTest::newRow("eletrodoméstico") << "cat" << "eletrodoméstico" << "aparelhos";
        // A text that is already one of the category codes comes back unchanged.
        QTest::newRow("código") << "cat" << "eletrica" << "eletrica";
        QTest::newRow("Eletricidade") << "cat" << "Eletricidade" << "outros";
        QTest::newRow("Hidráulica") << "cat" << "Hidráulica" << "outros";
        QTest::newRow("infiltração") << "cat" << "infiltração" << "telhado";
        QTest::newRow("pintura código") << "cat" << "pintura" << "pintura";
        // The name becomes a file name on disk, so letters, digits, hyphen, underscore and an
        // inner dot pass, while the rows below refuse path separators, a leading dot, spaces and
        // accented letters.
        QTest::newRow("foto ok") << "foto" << "f-1_a.jpg" << "1";
        QTest::newRow("foto subindo") << "foto" << "../x" << "0";
        QTest::newRow("foto barra") << "foto" << "a\\b" << "0";
        QTest::newRow("foto ponto") << "foto" << ".oculta" << "0";
        QTest::newRow("foto espaço") << "foto" << "a b" << "0";
        QTest::newRow("foto acento") << "foto" << "fotô" << "0";
        // The id becomes one segment of a request path. With "/" as %2F and the space as %20, an
        // id cannot add a level to the path.
        QTest::newRow("id com barra") << "seg" << "a/b c" << "a%2Fb%20c";
    }
    // The last branch takes any rule name that is not one of the three above it, so a new rule
    // needs its own branch before it or it will be compared against segmento.
    void regras()
    {
        QFETCH(QString, regra);
        QFETCH(QString, entrada);
        QFETCH(QString, saida);
        if (regra == QLatin1String("zap"))
            QCOMPARE(numeroWhatsApp(entrada), saida);
        else if (regra == QLatin1String("cat"))
            QCOMPARE(categoriaDoPortal(entrada), saida);
        else if (regra == QLatin1String("foto"))
            QCOMPARE(nomeDeFotoValido(entrada) ? QStringLiteral("1") : QStringLiteral("0"), saida);
        else
            QCOMPARE(segmento(entrada), saida);
    }

    // Shows that a recognisable beginning is not enough: each format has to be complete to its
    // end.
    void imagens()
    {
        QVERIFY(Arquivos::imagemInteira(FakeChamados::jpeg()));
        QVERIFY(Arquivos::imagemInteira(FakeChamados::png()));
        // O RIFF do WebP declara o tamanho do que vem depois dos 8 primeiros bytes: 8, aqui, é tudo
        QVERIFY(Arquivos::imagemInteira(QByteArray("RIFF\x08\0\0\0WEBPVP8 ", 16)));
        // Here the header declares 16 bytes after the first 8, but only 8 follow, so the same
        // content that passed above is now taken as cut.
        QVERIFY(!Arquivos::imagemInteira(QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)));
        QVERIFY(!Arquivos::imagemInteira(FakeChamados::png().chopped(12))); // sem o bloco IEND
        // Sixteen bytes hold the 8-byte PNG signature and the length and type of the first block,
        // without any of its data.
        QVERIFY(!Arquivos::imagemInteira(FakeChamados::png().left(16)));
        QVERIFY(!Arquivos::imagemInteira(QByteArray()));
        QVERIFY(!Arquivos::imagemInteira(QByteArray("<html>erro</html>")));
        QVERIFY(!Arquivos::imagemInteira(FakeChamados::jpeg(5004).left(100)));
    }

    // O dia às 09:00 no deslocamento de agora, lido de volta pelo datetime do Python
    void agendadoParaNoFuso_data()
    {
        QTest::addColumn<QByteArray>("fuso");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("segundos");
        // The offset appears twice, as -03:00 in the text and as -3 × 3600 = -10800 seconds in the
        // value Python has to read back from it.
        QTest::newRow("São Paulo") << QByteArray("America/Sao_Paulo") << "2025-03-10T09:00:00-03:00" << -10800;
        QTest::newRow("UTC") << QByteArray("UTC") << "2025-03-10T09:00:00Z" << 0;
    }
    // Changes the time zone of the whole process for one call, then has a second, independent
    // parser read the text, so a string that merely looks right is not accepted.
    void agendadoParaNoFuso()
    {
        QFETCH(QByteArray, fuso);
        QFETCH(QString, esperado);
        QFETCH(int, segundos);
        const QByteArray antes = qgetenv("TZ");
        qputenv("TZ", fuso);
        // Changing the variable is not enough: the C library keeps the zone it read earlier until
        // tzset is called, both here and after the old value is put back.
        tzset();
        const QString texto = agendadoPara(QDate(2025, 3, 10));
        // The old zone is restored before the first comparison, because a failed check returns
        // from the function and would leave the tests after it in the wrong zone. An empty value
        // is treated as "was not set".
        if (antes.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", antes);
        tzset();
        QCOMPARE(texto, esperado);
        QProcess py;
        py.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys; from datetime import datetime; d = datetime.fromisoformat(sys.argv[1]); "
                                 "print(d.hour, int(d.utcoffset().total_seconds()))"),
                  texto});
        // Returns false as well when python3 cannot be started, so the test needs it on the
        // machine.
        QVERIFY2(py.waitForFinished(20000), "python3 não rodou");
        QCOMPARE(py.exitCode(), 0);
        // The hour must be 9 in the zone's own time, followed by the offset in seconds: "9 -10800"
        // for São Paulo and "9 0" for UTC.
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("9 %1").arg(segundos));
    }

    // Creates the same owner's access twice, checking the limits on the request body first and the
    // replacement of the older access afterwards.
    void criarAcessoDoProprietario()
    {
        // 60 imóveis do proprietário: vão 50; o nome longo é cortado no corpo
        for (int i = 0; i < 60; ++i) {
            // The new properties get ids 100 to 159. With property 10 from montar the owner has
            // 61, of which 50 go in the request.
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (?, 'sala', ?)"),
                                     {100 + i, QStringLiteral("Sala %1").arg(i)}));
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (?, 2)"), {100 + i}));
        }
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = ? WHERE id = 2"), {QString(130, QLatin1Char('B'))}));
        // The fake reports that the WhatsApp message hit a limit. The access itself exists, so the
        // result stays ok and the problem goes into the message as a warning.
        m_portal->avisoAcesso = QJsonObject{{"status", "limite"}};
        for (int vez = 0; vez < 2; ++vez) {
            auto r = std::make_shared<Resposta>();
            Chamados::criarAcesso(QStringLiteral("locador"), 2, 1, QStringLiteral("whatsapp"),
                                  [r](bool ok, const QString &m, const QString &l) { *r = {true, ok, m, l}; });
            const Resposta res = esperarResposta(r);
            QVERIFY(res.ok);
            QCOMPARE(res.mensagem, QStringLiteral("✅ Acesso criado.\n⚠️ O WhatsApp não saiu: o limite de mensagens das primeiras "
                                                  "24 h foi atingido. Tente de novo amanhã (o e-mail saiu normalmente)."));
            // The fake numbers its links, so the second round ends in 2. This shows that a second
            // access was really requested and the first not reused.
            QCOMPARE(res.link, QStringLiteral("https://portal.exemplo/p/%1").arg(vez + 1));
        }
        const QJsonObject corpo = m_portal->pedidosA("POST", QStringLiteral("/v1/portal/acessos")).last().json();
        QCOMPARE(corpo.value("imoveis").toArray().size(), 50);
        QCOMPARE(corpo.value("nome").toString().size(), 120);
        // The body carries cleaned contact data: the phone goes from "(11) 98765-4321" to digits
        // with the country code, and the e-mail loses the spaces around it. The e-mail is sent
        // although the chosen channel is WhatsApp.
        QCOMPARE(corpo.value("whatsapp").toString(), QStringLiteral("5511987654321"));
        QCOMPARE(corpo.value("email").toString(), QStringLiteral("bia@exemplo.com"));
        // Contract 1 was passed in, but an owner's access covers the person's properties, so the
        // contract neither goes to the portal nor is stored; the local row has 0.
        QVERIFY(!corpo.contains("id_contrato"));
        QCOMPARE(corpo.value("papel").toString(), QStringLiteral("locador"));
        // O segundo substitui o primeiro: um ativo só, com o contrato 0 do proprietário
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM portal_acessos WHERE revogado = 0")), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_acesso || '|' || id_contrato FROM portal_acessos WHERE revogado = 0"))
                     .toString(),
                 QStringLiteral("A2|0"));
        const auto acessos = Chamados::acessosDaPessoa(2);
        // The replaced access stays in the list as revoked, so there are two entries but one
        // active.
        QCOMPARE(acessos.size(), 2);
        QVERIFY(Chamados::temAcessoAtivo());
    }

    // These rows rely on the people of montar: 99 does not exist, 4 is a tenant who owns nothing
    // and has an empty e-mail, and the 9-digit phone gives no usable number.
    void recusasLocais_data()
    {
        QTest::addColumn<QString>("papel");
        QTest::addColumn<int>("pessoa");
        QTest::addColumn<int>("contrato");
        QTest::addColumn<QString>("envio");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sem pessoa") << "locador" << 99 << 0 << "nenhum" << "Pessoa não encontrada.";
        QTest::newRow("contrato 0") << "inquilino" << 4 << 0 << "nenhum" << "O contrato não tem imóvel.";
        QTest::newRow("não é dona") << "locador" << 4 << 0 << "nenhum" << "Esta pessoa não é proprietária de nenhum imóvel.";
        QTest::newRow("sem e-mail") << "inquilino" << 4 << 1 << "email" << "Daniel Rocha não tem e-mail no cadastro (Pessoas).";
        QTest::newRow("9 dígitos") << "inquilino" << 4 << 1 << "whatsapp"
                                   << "Daniel Rocha não tem celular válido no cadastro (Pessoas).";
    }
    // Refusals that need no server are answered inside the call itself. That is what allows the
    // callback to write to a local variable by reference; if the refusal became asynchronous, this
    // capture would have to change too.
    void recusasLocais()
    {
        QFETCH(QString, papel);
        QFETCH(int, pessoa);
        QFETCH(int, contrato);
        QFETCH(QString, envio);
        QFETCH(QString, texto);
        Resposta r;
        Chamados::criarAcesso(papel, pessoa, contrato, envio, [&r](bool ok, const QString &m, const QString &l) { r = {true, ok, m, l}; });
        QVERIFY(r.veio); // na hora, sem pedido
        QVERIFY(!r.ok);
        QCOMPARE(r.mensagem, texto);
        // Nothing may reach the portal, since an access created there for a refused request would
        // exist without anyone here knowing about it.
        QCOMPARE(m_portal->api.pedidos().size(), 0);
    }

    void acessoDoInquilinoSemLinhaGravada()
    {
        // The trigger refuses the local row after the portal has already created the access. The
        // outcome must still be ok and deliver the link, because the link works, but the message
        // has to say that it cannot be revoked from this computer.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON portal_acessos BEGIN "
                                                "SELECT RAISE(ABORT, 'cheio'); END")));
        m_portal->idDoAcesso = 77; // número: guardado como texto
        auto r = std::make_shared<Resposta>();
        Chamados::criarAcesso(QStringLiteral("inquilino"), 4, 1, QStringLiteral("nenhum"),
                              [r](bool ok, const QString &m, const QString &l) { *r = {true, ok, m, l}; });
        const Resposta res = esperarResposta(r);
        QVERIFY(res.ok);
        QVERIFY(!res.link.isEmpty());
        QCOMPARE(res.mensagem, QStringLiteral("✅ Acesso criado. Copie o link e mande à pessoa.\n⚠️ O link foi criado no portal, mas "
                                              "não ficou gravado neste computador: daqui não será possível revogá-lo."));
        // A tenant's access does carry its contract. With "nenhum" as the channel, neither phone
        // nor e-mail goes into the request.
        const QJsonObject corpo = m_portal->api.ultimo().json();
        QCOMPARE(corpo.value("id_contrato").toInt(), 1);
        QVERIFY(!corpo.contains("whatsapp"));
        QVERIFY(!corpo.contains("email"));
        // Without the trigger the same call gives the plain message and leaves a single row, the
        // one of the second access; the first never got one.
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        auto r2 = std::make_shared<Resposta>();
        Chamados::criarAcesso(QStringLiteral("inquilino"), 4, 1, QStringLiteral("nenhum"),
                              [r2](bool ok, const QString &m, const QString &l) { *r2 = {true, ok, m, l}; });
        QCOMPARE(esperarResposta(r2).mensagem, QStringLiteral("✅ Acesso criado. Copie o link e mande à pessoa."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_acesso FROM portal_acessos")).toString(), QStringLiteral("77"));
    }

    void revogar()
    {
        // The id contains a slash and a space on purpose, so the path recorded by the fake shows
        // whether it was encoded as one segment.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO portal_acessos (id_acesso, papel, id_pessoa) VALUES ('a/b c', 'locador', 2)")));
        // A 404 counts as success here: the portal no longer knows the access, so the link is
        // closed, which is what the user asked for. The local row is then marked as revoked.
        m_portal->statusRevogar = 404;
        auto r = std::make_shared<Resposta>();
        Chamados::revogarAcesso(QStringLiteral("a/b c"), [r](bool ok, const QString &m) { *r = {true, ok, m, {}}; });
        const Resposta res = esperarResposta(r);
        QVERIFY(res.ok);
        QCOMPARE(res.mensagem, QStringLiteral("✅ Acesso revogado: o link não abre mais."));
        QCOMPARE(m_portal->api.ultimo().caminho, QStringLiteral("/v1/portal/acessos/a%2Fb%20c"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT revogado FROM portal_acessos")).toInt(), 1);
        // Uma falha não muda nada aqui
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE portal_acessos SET revogado = 0")));
        // Unlike the 404, a 500 says nothing about the link, so the local row must stay active and
        // the user can try again.
        m_portal->statusRevogar = 500;
        auto r2 = std::make_shared<Resposta>();
        Chamados::revogarAcesso(QStringLiteral("a/b c"), [r2](bool ok, const QString &m) { *r2 = {true, ok, m, {}}; });
        QVERIFY(!esperarResposta(r2).ok);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT revogado FROM portal_acessos")).toInt(), 0);
    }

    // Eventos em duas páginas, repetidos, apagados, de tipo desconhecido, de chamados que não existem,
    // ids em número e em texto; a marca e a confirmação
    void eventosEmPaginas()
    {
        // 120 unknown events and the 7 below make 127. With a limit of 100 per request, this
        // forces a second page, and it shows that unknown types are passed over without stopping
        // the search or the mark.
        for (int i = 0; i < 120; ++i)
            m_portal->evento(QJsonObject{{"tipo", "desconhecido"}, {"id_chamado", "X"}});
        m_portal->evento(novo(QStringLiteral("P1"), QStringLiteral("porta emperrada")));
        m_portal->evento(novo(QStringLiteral("P1")));                              // repetido
        // An event marked as deleted creates no ticket, although it has a property. The next one
        // answers for a ticket that does not exist here and must be passed over too.
        m_portal->evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", "P9"}, {"apagado", true}, {"id_imovel", 10}});
        m_portal->evento(QJsonObject{{"tipo", "autorizacao"}, {"id_chamado", "NINGUEM"}, {"resposta", "autorizo"}});
        m_portal->evento(novo(QJsonValue(55), QStringLiteral("eletrica")));        // id em número
        // Refers to the ticket above by the same numeric id, so number and text have to lead to
        // the same stored id "55". The comment contains markup to show that it is stored and noted
        // exactly as it came.
        m_portal->evento(QJsonObject{{"tipo", "autorizacao"}, {"id_chamado", 55}, {"id_pessoa", 2}, {"resposta", "autorizo"},
                                     {"comentario", "<b>pode</b>"}});
        m_portal->evento(QJsonObject{{"tipo", "comentario_inquilino"}, {"id_chamado", "P1"}, {"texto", "ainda pinga"}});
        const Busca b = buscar();
        QVERIFY(b.ok);
        // Only P1 and 55 count as new. The repeated P1, the deleted P9, the answers and the
        // comment add nothing.
        QCOMPARE(b.novos, 2);
        QCOMPARE(b.mensagem, QStringLiteral("2 chamado(s) novo(s) pelo portal."));
        // Each page is confirmed once its events are stored: the first up to 100, the second up to
        // 127.
        QCOMPARE(m_portal->confirmados, (QList<qint64>{100, 127}));
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("127"));
        QCOMPARE(m_portal->pedidosA("GET", QStringLiteral("/v1/portal/eventos")).first().consulta,
                 QStringLiteral("depois=0&limite=100"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 2);

        const Chamados::Chamado p1 = Chamados::carregar(doPortal(QStringLiteral("P1")));
        QCOMPARE(p1.categoria, QStringLiteral("fechadura"));
        QCOMPARE(p1.prioridade, QStringLiteral("urgente"));
        // The event carried contract 0, so this 1 was found locally from the property and the
        // tenant. The preferred visiting hours have no field of their own and are appended to the
        // description, as the check below shows.
        QCOMPARE(p1.id_contrato, 1);
        QCOMPARE(p1.id_solicitante, 4);
        QCOMPARE(p1.descricao, QStringLiteral("Vazou\n(Melhores horários para a visita: manhã)"));
        // The first note is the opening and the last is the comment that came later in the same
        // search, so events are applied in the order of the page.
        QCOMPARE(Chamados::andamento(p1.id).first().texto, QStringLiteral("Aberto pelo inquilino no portal."));
        QCOMPARE(Chamados::andamento(p1.id).last().texto, QStringLiteral("Comentário do inquilino no portal: ainda pinga"));
        const qint64 p55 = doPortal(QStringLiteral("55"));
        QVERIFY(p55 > 0);
        const Chamados::ChamadoPortal portal = Chamados::noPortal(p55);
        QCOMPARE(portal.autorizacao, QStringLiteral("autorizo"));
        QCOMPARE(portal.autorizacao_comentario, QStringLiteral("<b>pode</b>"));
        QCOMPARE(Chamados::andamento(p55).last().texto, QStringLiteral("Beatriz Lima AUTORIZOU o conserto pelo portal: <b>pode</b>"));

        // Nada novo: a marca fica, confirma até ela; ultima_seq abaixo da marca não a faz voltar
        m_portal->ultimaSeqForcada = 3;
        // Here the server claims that its last event is 3, while the mark is already at 127. Going
        // back to 3 would bring 124 old events again in the next search.
        const Busca nada = buscar();
        QVERIFY(nada.ok);
        QCOMPARE(nada.mensagem, QStringLiteral("Nada novo no portal."));
        // The confirmation is sent again even when nothing is new, which lets a confirmation lost
        // earlier reach the server later.
        QCOMPARE(m_portal->confirmados.last(), 127);
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("127"));
    }

    // Um evento que não fica gravado (um gatilho recusa uma das suas escritas) para a busca nele: nada dele
    // fica pela metade, a marca fica antes dele, só o que foi gravado é confirmado, e o usuário sabe o quê.
    // Na busca seguinte, sem o gatilho, ele e o que veio depois entram.
    void eventoQueNaoGrava_data()
    {
        // The first column completes a CREATE TRIGGER statement. The conditions are chosen so that
        // P1 and P3 can still be stored and just the event between them is refused, each row at a
        // different write.
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("oQue");
        const QString novo = QStringLiteral("um chamado novo aberto pelo inquilino");
        const QString resposta = QStringLiteral("a resposta do locador a um pedido de autorização");
        QTest::newRow("o chamado") << "BEFORE INSERT ON chamados WHEN NEW.descricao LIKE 'Quebra%'" << "chamado_novo" << novo;
        QTest::newRow("a linha do portal") << "BEFORE INSERT ON chamados_portal WHEN NEW.id_portal = 'P2'" << "chamado_novo" << novo;
        // The note is written when the ticket and its portal row already exist, so this row checks
        // that those earlier writes are undone as well.
        QTest::newRow("a nota do chamado")
            << "BEFORE INSERT ON chamado_andamento WHEN NEW.id_chamado IN (SELECT id FROM chamados WHERE descricao LIKE 'Quebra%')"
            << "chamado_novo" << novo;
        QTest::newRow("a resposta") << "BEFORE UPDATE ON chamados_portal" << "autorizacao" << resposta;
        // The answer is stored before its note in this scenario, and the text condition refuses
        // the note alone; the authorisation field must then be empty again.
        QTest::newRow("a nota da resposta") << "BEFORE INSERT ON chamado_andamento WHEN NEW.texto LIKE '%conserto pelo portal%'"
                                            << "autorizacao" << resposta;
        QTest::newRow("o comentário") << "BEFORE INSERT ON chamado_andamento WHEN NEW.texto LIKE 'Comentário%'"
                                      << "comentario_inquilino" << "um comentário do inquilino";
    }
    void eventoQueNaoGrava()
    {
        QFETCH(QString, gatilho);
        QFETCH(QString, tipo);
        QFETCH(QString, oQue);
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END").arg(gatilho)));
        // P1 gets number 1, the event that fails 2 and P3 number 3. The rest of the test follows
        // from this order.
        m_portal->evento(novo(QStringLiteral("P1")));
        if (tipo == QLatin1String("chamado_novo")) {
            // The description starts with "Quebra" because the triggers look for that word; P1 and
            // P3 have "Vazou" and are left alone.
            QJsonObject e = novo(QStringLiteral("P2"));
            e.insert("descricao", "Quebra do registro");
            e.insert("horarios", "");
            m_portal->evento(e);
        } else if (tipo == QLatin1String("autorizacao")) {
            m_portal->evento(QJsonObject{{"tipo", "autorizacao"}, {"id_chamado", "P1"}, {"id_pessoa", 2}, {"resposta", "autorizo"}});
        } else {
            m_portal->evento(QJsonObject{{"tipo", "comentario_inquilino"}, {"id_chamado", "P1"}, {"texto", "ainda pinga"}});
        }
        // Comes after the failing event and could be stored without trouble. It must wait all the
        // same, because a mark at 3 would jump over event 2 and it would never be asked for again.
        m_portal->evento(novo(QStringLiteral("P3")));

        const Busca b = buscar();
        QVERIFY(b.veio);
        QVERIFY(!b.ok);
        QCOMPARE(b.novos, 1);
        const QString comeco = QStringLiteral("1 chamado(s) novo(s) pelo portal.\n\nNão consegui gravar neste computador %1 que veio do "
                                              "portal:\n")
                                   .arg(oQue);
        // The beginning and the end are compared exactly, and the middle only for the trigger's
        // text, since the database wraps that text in wording of its own.
        QVERIFY2(b.mensagem.startsWith(comeco), qPrintable(b.mensagem));
        QVERIFY2(b.mensagem.contains(QStringLiteral("disco cheio")), qPrintable(b.mensagem));
        QVERIFY(b.mensagem.endsWith(QStringLiteral("\n\nEle e o que veio depois dele continuam no portal e voltam na próxima busca.")));
        // Só o primeiro ficou, inteiro; a marca e a confirmação param antes do que falhou
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("1"));
        QCOMPARE(m_portal->confirmados, QList<qint64>{1});
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados_portal")), 1);
        // One note, the opening of P1: the refused event has left nothing in the ticket, portal or
        // note tables.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamado_andamento")), 1);
        QCOMPARE(Chamados::noPortal(doPortal(QStringLiteral("P1"))).autorizacao, QString());
        QCOMPARE(doPortal(QStringLiteral("P3")), 0);

        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        const Busca depois = buscar();
        QVERIFY(depois.ok);
        // In the new-ticket rows P2 and P3 both come in now, which makes 2. In the others the held
        // event is an answer or a comment, so just P3 counts.
        QCOMPARE(depois.novos, tipo == QLatin1String("chamado_novo") ? 2 : 1);
        // The search resumes after event 1, which is already stored, so P1 is not asked for again.
        QCOMPARE(m_portal->pedidosA("GET", QStringLiteral("/v1/portal/eventos")).last().consulta, QStringLiteral("depois=1&limite=100"));
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("3"));
        QCOMPARE(m_portal->confirmados.last(), 3);
        QVERIFY(doPortal(QStringLiteral("P3")) > 0);
        const qint64 p1 = doPortal(QStringLiteral("P1"));
        if (tipo == QLatin1String("chamado_novo"))
            QVERIFY(doPortal(QStringLiteral("P2")) > 0);
        else if (tipo == QLatin1String("autorizacao"))
            QCOMPARE(Chamados::noPortal(p1).autorizacao, QStringLiteral("autorizo"));
        else
            QCOMPARE(Chamados::andamento(p1).last().texto, QStringLiteral("Comentário do inquilino no portal: ainda pinga"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), tipo == QLatin1String("chamado_novo") ? 3 : 2);
    }

    // O primeiro evento da página não grava: nada se confirma e a marca não sai do lugar
    void primeiroEventoQueNaoGrava()
    {
        // The mark starts at 4 and the event that will be refused has number 5, so there is
        // nothing stored before it in this page that could be confirmed.
        CfgApp::salvar(QStringLiteral("portal_seq"), QStringLiteral("4"));
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON chamados BEGIN SELECT RAISE(ABORT, 'travado'); END")));
        QJsonObject e = novo(QStringLiteral("P5"));
        e.insert("seq", 5);
        m_portal->evento(e);
        // The server announces 9 as its last number. Trusting that value after the failure would
        // move the mark past event 5 and lose it.
        m_portal->ultimaSeqForcada = 9;
        const Busca b = buscar();
        QVERIFY(!b.ok);
        QCOMPARE(b.novos, 0);
        QVERIFY2(b.mensagem.startsWith(QStringLiteral("Não consegui gravar neste computador um chamado novo aberto pelo inquilino")),
                 qPrintable(b.mensagem));
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("4"));
        // Confirming 4 again would be harmless to the data, but the rule tested here is stricter:
        // a search that stored nothing and failed sends no confirmation.
        QVERIFY(m_portal->confirmados.isEmpty());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 0);
    }

    // Depois de o portal aceitar um pedido, a gravação daqui que falha não vira sucesso: o usuário sabe o
    // que o portal fez e o que não ficou aqui, e nada fica pela metade
    void pedidoAceitoSemGravarAqui_data()
    {
        // Each row names the request, the write that is refused after the portal accepted it, and
        // the beginning of the message. The beginning has to tell what already happened on the
        // portal, so the user does not take the failure for "nothing was done".
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("comeco");
        QTest::newRow("revogar") << "revogar" << "BEFORE UPDATE ON portal_acessos"
                                 << "O portal revogou o link (ele não abre mais), mas este computador não conseguiu gravar a revogação:\n";
        QTest::newRow("autorização") << "autorizacao" << "BEFORE UPDATE ON chamados_portal"
                                     << "O pedido foi mandado ao locador pelo portal, mas este computador não conseguiu gravá-lo:\n";
        // The ticket's portal row is updated before this note fails, so the update has to be
        // undone together with it.
        QTest::newRow("nota da autorização") << "autorizacao" << "BEFORE INSERT ON chamado_andamento"
                                             << "O pedido foi mandado ao locador pelo portal, mas este computador não conseguiu gravá-lo:\n";
        QTest::newRow("andamento") << "andamento" << "BEFORE UPDATE ON chamados_portal"
                                   << "O inquilino já vê o andamento no portal.\n\nMas este computador não conseguiu gravar o que foi "
                                      "mandado:\n";
    }
    // Follows one pattern for three requests: prepare the data, block one local write, send, and
    // then check that the portal received the request while nothing changed here.
    void pedidoAceitoSemGravarAqui()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, gatilho);
        QFETCH(QString, comeco);
        m_portal->evento(novo(QStringLiteral("P1")));
        QVERIFY(buscar().ok);
        const qint64 id = doPortal(QStringLiteral("P1"));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO portal_acessos (id_acesso, papel, id_pessoa) VALUES ('A9', 'locador', 2)")));
        const int notas = Chamados::andamento(id).size();
        // Created after the ticket was fetched and the notes counted; created earlier, it could
        // refuse the writes of the preparation itself.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END").arg(gatilho)));
        auto r = std::make_shared<Resposta>();
        // The three calls take the same kind of callback, so one is enough. It owns a share of the
        // result, which therefore lives until the answer comes.
        auto fim = [r](bool ok, const QString &m) { *r = {true, ok, m, {}}; };
        if (pedido == QLatin1String("revogar"))
            Chamados::revogarAcesso(QStringLiteral("A9"), fim);
        else if (pedido == QLatin1String("autorizacao"))
            Chamados::pedirAutorizacao(id, 2, QStringLiteral("troca do sifão"), 80, QString(), QStringLiteral("proprietario"),
                                       QStringLiteral("email"), fim);
        else
            Chamados::enviarAndamento(id, QString(), fim);
        const Resposta res = esperarResposta(r);
        QVERIFY(res.veio);
        QVERIFY(!res.ok);
        QVERIFY2(res.mensagem.startsWith(comeco), qPrintable(res.mensagem));
        QVERIFY2(res.mensagem.contains(QStringLiteral("disco cheio")), qPrintable(res.mensagem));
        // O pedido chegou ao portal; aqui nada mudou
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT revogado FROM portal_acessos WHERE id_acesso = 'A9'")).toInt(), 0);
        QCOMPARE(Chamados::noPortal(id).autorizacao, QString());
        QCOMPARE(Chamados::noPortal(id).id_autorizacao, QString());
        // This is still the state from when the ticket came in. Storing the new one without the
        // rest would make it look as if the sending had been fully recorded.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_situacao FROM chamados_portal")).toString(), QStringLiteral("recebido"));
        QCOMPARE(Chamados::andamento(id).size(), notas);
        if (pedido == QLatin1String("revogar")) {
            // The revocation did reach the portal, so the difference is purely local.
            QCOMPARE(m_portal->revogados, QStringList{QStringLiteral("A9")});
            // Revogar de novo (o portal já não o conhece: 404) grava aqui
            QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
            // This is how the user gets out of the half-done state: the second attempt gets a 404,
            // which counts as revoked, and this time the local row is written.
            m_portal->statusRevogar = 404;
            auto r2 = std::make_shared<Resposta>();
            Chamados::revogarAcesso(QStringLiteral("A9"), [r2](bool ok, const QString &m) { *r2 = {true, ok, m, {}}; });
            QVERIFY(esperarResposta(r2).ok);
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT revogado FROM portal_acessos WHERE id_acesso = 'A9'")).toInt(), 1);
        }
    }

    // The errors of the event request use the same texts as textosDeErro, now seen through a
    // complete search.
    void eventosComFalha_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("503") << 503 << QJsonObject()
                             << "O portal ainda não está pronto no servidor (falta instalar o endereço portal.tarvelo.com.br).";
        QTest::newRow("404") << 404 << QJsonObject()
                             << "O portal ainda não está no servidor (ou o chamado/acesso não existe mais lá).";
        QTest::newRow("422") << 422 << QJsonObject{{"erro", "dados_invalidos"}, {"campo", "depois"}}
                             << "O servidor recusou algum dado: depois";
    }
    void eventosComFalha()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, corpo);
        QFETCH(QString, texto);
        // Starts from a mark other than 0, so a failed request that cleared or moved it would be
        // noticed.
        CfgApp::salvar(QStringLiteral("portal_seq"), QStringLiteral("7"));
        m_portal->statusEventos = status;
        m_portal->erroEventos = corpo;
        const Busca b = buscar();
        QVERIFY(!b.ok);
        QCOMPARE(b.mensagem, texto);
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("7"));
        QVERIFY(m_portal->confirmados.isEmpty());
        // Uma busca por vez; a seguinte, depois do fim, anda
        m_portal->statusEventos = 200;
        bool ocupado = false;
        auto primeira = std::make_shared<bool>(false);
        Chamados::buscarDoPortal([primeira](bool ok, int, const QString &) { *primeira = ok; });
        // Called while the first search is still waiting, so it is refused at once, inside the
        // call; that is why the check right after it needs no wait. A second search running in
        // parallel could apply the same events twice.
        Chamados::buscarDoPortal([&](bool ok, int, const QString &m) { ocupado = !ok && m == QStringLiteral("Já estou buscando."); });
        QVERIFY(ocupado);
        QVERIFY(Interacao::esperar([primeira]() { return *primeira; }, 20000));
        // The failed search left nothing marked as running, otherwise this one could not have
        // finished. With no events to store, it confirms the old mark.
        QCOMPARE(m_portal->confirmados, QList<qint64>{7});
    }

    // A 200 answer that is not JSON counts as a page without events: the search ends ok, with
    // nothing new, and the mark does not leave 0.
    void semJsonNaResposta()
    {
        m_portal->api.rotaBruta("GET", QStringLiteral("/v1/portal/eventos"), 200, "isto não é json", "text/plain");
        const Busca b = buscar();
        QVERIFY(b.ok);
        QCOMPARE(b.novos, 0);
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq"), QStringLiteral("0")), QStringLiteral("0"));
    }

    // As fotos: uma por vez, só nomes seguros, só bytes de imagem; a que faltou volta na busca seguinte
    // e a que o servidor não tem (404) sai da lista
    void fotos()
    {
        QJsonArray fotos;
        // Each name stands for one case: a normal photo, two names that may not become files, a
        // slow answer, content that is not an image, a photo the server does not have, and one
        // that ends in an error.
        for (const char *nome : {"f1", "../fora", ".oculta", "lenta", "texto", "some", "falha"})
            fotos.append(QJsonObject{{"id", nome}});
        // The id comes as a number and has to become the name "9".
        fotos.append(QJsonObject{{"id", 9}});
        m_portal->evento(novo(QStringLiteral("PF"), QStringLiteral("hidraulica"), fotos));
        m_portal->foto(QStringLiteral("f1"), FakeChamados::jpeg());
        m_portal->foto(QStringLiteral("lenta"), FakeChamados::png());
        m_portal->fotosLentas << QStringLiteral("lenta");
        m_portal->foto(QStringLiteral("texto"), "<html>nada</html>");
        m_portal->foto(QStringLiteral("9"), FakeChamados::jpeg(10));
        // This path gets a route of its own that answers 500, so the photo stays pending without
        // the server saying that it does not exist.
        m_portal->api.rota("GET", QStringLiteral("/v1/portal/fotos/falha"), 500, QJsonObject());
        const Busca b = buscar();
        QVERIFY(b.ok);
        const qint64 id = doPortal(QStringLiteral("PF"));
        // The note counts what the event announced, 7 names and the number 9, not what was
        // downloaded.
        QCOMPARE(Chamados::andamento(id).first().texto, QStringLiteral("Aberto pelo inquilino no portal, com 8 foto(s)."));
        // The two refused names were never requested. The slow photo is followed by the others in
        // the order of the list, which shows that the queue waits for it and then goes on.
        QCOMPARE(m_portal->fotosPedidas, (QStringList{"f1", "lenta", "texto", "some", "9"}));
        const QDir pasta(Chamados::pastaDasFotos(id));
        // The file is named after the id with .jpg added, whatever the format: "lenta" is a PNG.
        // The directory listing is sorted by name, so it does not follow the download order.
        QCOMPARE(pasta.entryList(QDir::Files), (QStringList{"9.jpg", "f1.jpg", "lenta.jpg"}));
        // This is where "../fora" would have landed: one level above the ticket's own folder.
        QVERIFY(!QFile::exists(QDir(m_banco->pasta()).filePath(QStringLiteral("db/chamados/fora.jpg"))));
        QCOMPARE(Chamados::quantasFotos(id), 3);
        // "some" (404) saiu da lista; "falha" ficou e vem na busca seguinte
        QVERIFY(!Chamados::noPortal(id).fotos.contains(QStringLiteral("some")));
        QVERIFY(Chamados::noPortal(id).fotos.contains(QStringLiteral("falha")));
        m_portal->api.rotaBruta("GET", QStringLiteral("/v1/portal/fotos/falha"), 200, FakeChamados::jpeg(), "image/jpeg");
        m_portal->fotosPedidas.clear();
        QVERIFY(buscar().ok);
        // "texto" is requested again because its content was not an image, and so it still counts
        // as missing. "some" is not, because the 404 took it off the list.
        QCOMPARE(m_portal->fotosPedidas, QStringList{"texto"}); // "falha" tem rota própria, fora do registro das fotos
        QVERIFY(pasta.exists(QStringLiteral("falha.jpg")));
        // Concluído, nada mais se pede
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET situacao = 'concluido'")));
        // "texto" is still missing at this point, so the empty list afterwards comes from the
        // concluded state and not from a lack of photos to fetch.
        m_portal->fotosPedidas.clear();
        QVERIFY(buscar().ok);
        QVERIFY(m_portal->fotosPedidas.isEmpty());
    }

    // A foto que caiu no meio da transferência não vira um arquivo pela metade: fica faltando, e a busca
    // seguinte a pede de novo e a grava inteira
    void fotoCortadaVoltaNaProxima()
    {
        m_portal->evento(novo(QStringLiteral("PC"), QStringLiteral("hidraulica"), QJsonArray{QJsonObject{{"id", "f2"}}}));
        const QByteArray foto = FakeChamados::jpeg(5004);
        m_portal->foto(QStringLiteral("f2"), foto);
        // The fake stops after 100 of the 5004 bytes, so the request itself ends badly, unlike in
        // the test after this one.
        m_portal->fotosCortadas.insert(QStringLiteral("f2"), 100);
        // Only the end of the search is required here. What matters are the checks below: no file
        // on disk and no photo counted.
        QVERIFY(buscar().veio);
        const qint64 id = doPortal(QStringLiteral("PC"));
        QVERIFY(id > 0);
        const QString arquivo = Chamados::pastaDasFotos(id) + QStringLiteral("/f2.jpg");
        QVERIFY(!QFile::exists(arquivo));
        QCOMPARE(Chamados::quantasFotos(id), 0);

        m_portal->fotosCortadas.clear();
        m_portal->fotosPedidas.clear();
        QVERIFY(buscar().ok);
        QCOMPARE(m_portal->fotosPedidas, QStringList{QStringLiteral("f2")});
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte by byte, so nothing of the first 100 bytes may have been kept and
        // continued.
        QCOMPARE(f.readAll(), foto);
    }

    // A foto que já estava cortada no servidor chega numa resposta completa: não vira um arquivo (que
    // mostraria o que falta em cinza, contado como baixado para sempre), fica faltando como a que não é imagem,
    // e a inteira, quando o servidor a tiver, é gravada. Vale para JPEG, PNG e WebP
    void fotoCortadaNoServidorNaoGrava_data() { tabelaDeFotosCortadas(); }
    void fotoCortadaNoServidorNaoGrava()
    {
        QFETCH(QByteArray, foto);
        QFETCH(QByteArray, cortada);
        // Checks the table itself first. If a cut sample were taken as whole, the rest of the test
        // would prove nothing.
        QVERIFY(Arquivos::imagemInteira(foto));
        QVERIFY(!Arquivos::imagemInteira(cortada));
        m_portal->evento(novo(QStringLiteral("PS"), QStringLiteral("hidraulica"), QJsonArray{QJsonObject{{"id", "f4"}}}));
        m_portal->foto(QStringLiteral("f4"), cortada);
        // A photo that is not whole does not make the search fail: the ticket is stored, the photo
        // stays on the pending list and the next search asks for it again.
        QVERIFY(buscar().ok);
        const qint64 id = doPortal(QStringLiteral("PS"));
        QVERIFY(id > 0);
        QCOMPARE(m_portal->fotosPedidas, QStringList{QStringLiteral("f4")});
        const QString arquivo = Chamados::pastaDasFotos(id) + QStringLiteral("/f4.jpg");
        QVERIFY(!QFile::exists(arquivo));
        QCOMPARE(Chamados::quantasFotos(id), 0);
        QVERIFY(Chamados::noPortal(id).fotos.contains(QStringLiteral("f4")));

        // The same id now holds the whole photo, as when the server gets a good copy later. The
        // record of requests is cleared so that it shows just the next search.
        m_portal->foto(QStringLiteral("f4"), foto);
        m_portal->fotosPedidas.clear();
        QVERIFY(buscar().ok);
        QCOMPARE(m_portal->fotosPedidas, QStringList{QStringLiteral("f4")});
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), foto);
    }

    // Uma foto que ficou cortada no disco (gravada por uma versão antiga, ou o disco encheu no meio) não
    // conta como baixada: a busca seguinte a pede de novo e a troca pela inteira, em qualquer dos formatos
    void fotoCortadaNoDiscoVoltaNaProxima_data() { tabelaDeFotosCortadas(); }
    void fotoCortadaNoDiscoVoltaNaProxima()
    {
        QFETCH(QByteArray, foto);
        QFETCH(QByteArray, cortada);
        m_portal->evento(novo(QStringLiteral("PD"), QStringLiteral("hidraulica"), QJsonArray{QJsonObject{{"id", "f3"}}}));
        m_portal->foto(QStringLiteral("f3"), foto);
        QVERIFY(buscar().ok);
        const qint64 id = doPortal(QStringLiteral("PD"));
        QVERIFY(id > 0);
        const QString arquivo = Chamados::pastaDasFotos(id) + QStringLiteral("/f3.jpg");
        {
            // The inner block closes the file, so the cut bytes are on disk before the next search
            // looks at it.
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(cortada), qint64(cortada.size()));
        }
        m_portal->fotosPedidas.clear();
        QVERIFY(buscar().ok);
        // The file exists with the right name, yet it is requested: a photo counts as downloaded
        // by its content and not by its mere presence.
        QCOMPARE(m_portal->fotosPedidas, QStringList{QStringLiteral("f3")});
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), foto);
        // A inteira não é pedida de novo
        m_portal->fotosPedidas.clear();
        // The counterpart of the check above: without it, a client that fetched the photo in each
        // search would pass too.
        QVERIFY(buscar().ok);
        QVERIFY(m_portal->fotosPedidas.isEmpty());
    }

    // Dois eventos diferentes com o mesmo seq na página (o servidor repetiu o número): os dois entram, e a marca
    // passa deles juntos. O grupo entra inteiro ou nada: o segundo que não grava leva o primeiro junto, a marca
    // fica antes dos dois, nada se confirma além dela, e a busca seguinte aplica os dois uma vez só
    void doisEventosComOMesmoSeq_data()
    {
        QTest::addColumn<bool>("segundoFalha");
        QTest::newRow("os dois gravam") << false;
        QTest::newRow("o segundo não grava") << true;
    }
    void doisEventosComOMesmoSeq()
    {
        QFETCH(bool, segundoFalha);
        // Takes number 1 and sets the mark to 1, so the two comments with number 2 are both after
        // it.
        m_portal->evento(novo(QStringLiteral("P1")));
        QVERIFY(buscar().ok);
        const qint64 id = doPortal(QStringLiteral("P1"));
        QVERIFY(id > 0);
        // The number is given by hand, since the fake would otherwise hand out different ones. The
        // comments differ in text so that each can be counted separately.
        m_portal->evento(QJsonObject{{"seq", 2}, {"tipo", "comentario_inquilino"}, {"id_chamado", "P1"}, {"texto", "A"}});
        m_portal->evento(QJsonObject{{"seq", 2}, {"tipo", "comentario_inquilino"}, {"id_chamado", "P1"}, {"texto", "B"}});
        if (segundoFalha)
            QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON chamado_andamento WHEN NEW.texto LIKE "
                                                    "'%: B' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        // Counts notes with exactly this text, so a lost comment gives 0 and a repeated one gives
        // 2.
        auto notas = [id](const QString &texto) {
            int n = 0;
            for (const Chamados::Andamento &a : Chamados::andamento(id))
                n += a.texto == QStringLiteral("Comentário do inquilino no portal: ") + texto ? 1 : 0;
            return n;
        };
        const Busca b = buscar();
        if (segundoFalha) {
            QVERIFY(!b.ok);
            QVERIFY2(b.mensagem.contains(QLatin1String("disco cheio")), qPrintable(b.mensagem));
            QVERIFY2(b.mensagem.contains(QStringLiteral("um comentário do inquilino que veio do portal")), qPrintable(b.mensagem));
            // Comment A could be stored by itself, but it shares its number with B. If it stayed
            // while the mark remained at 1, the next search would add it a second time; if the
            // mark moved to 2, B would be lost.
            QCOMPARE(notas(QStringLiteral("A")), 0);
            QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("1"));
            // This 1 is from the search that brought P1; the failed one added no confirmation.
            QCOMPARE(m_portal->confirmados, QList<qint64>{1});
            QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
            QVERIFY(buscar().ok);
        } else {
            QVERIFY2(b.ok, qPrintable(b.mensagem));
            // Comments do not count as new tickets, so the search reports nothing new although it
            // stored two notes.
            QCOMPARE(b.mensagem, QStringLiteral("Nada novo no portal."));
        }
        QCOMPARE(notas(QStringLiteral("A")), 1);
        QCOMPARE(notas(QStringLiteral("B")), 1);
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("2"));
        QCOMPARE(m_portal->confirmados.last(), 2);
    }

    // A pasta das fotos do chamado trocada por um atalho para fora: a foto não é gravada por ele, o usuário
    // sabe (uma vez), e enquanto o atalho estiver lá a foto não é pedida de novo a cada busca
    void fotoComAtalhoPlantado()
    {
        m_portal->evento(novo(QStringLiteral("PA"), QStringLiteral("hidraulica"), QJsonArray{QJsonObject{{"id", "f6"}}}));
        // The first attempt fails with a 500, which leaves the photo pending and the ticket
        // already stored, so that the folder can be replaced before the photo is written.
        m_portal->api.rota("GET", QStringLiteral("/v1/portal/fotos/f6"), 500, QJsonObject());
        QVERIFY(buscar().ok);
        const qint64 id = doPortal(QStringLiteral("PA"));
        QVERIFY(id > 0);
        QTemporaryDir fora;
        QVERIFY(fora.isValid());
        const QString pasta = Chamados::pastaDasFotos(id);
        // The parent folder may not exist yet, as no photo was saved, and any real folder must be
        // removed, because a link cannot take a name that is in use.
        QDir().mkpath(QFileInfo(pasta).absolutePath());
        QDir(pasta).removeRecursively();
        QVERIFY(QFile::link(fora.path(), pasta));
        m_portal->api.rotaBruta("GET", QStringLiteral("/v1/portal/fotos/f6"), 200, FakeChamados::jpeg(5004), "image/jpeg");
        // Counts on the general list of requests, because a path with its own route does not show
        // up in the record of photos.
        const auto pedidosDaFoto = [this] { return m_portal->pedidosA("GET", QStringLiteral("/v1/portal/fotos/f6")).size(); };
        const qsizetype antes = pedidosDaFoto();

        const Busca b = buscar();
        // No request at all: the link is noticed before the download begins, so nothing is fetched
        // just to be thrown away.
        QCOMPARE(pedidosDaFoto(), antes);
        QVERIFY2(b.mensagem.startsWith(QStringLiteral("Nada novo no portal.\n\nA foto f6 do chamado %1 não foi gravada: ").arg(id)),
                 qPrintable(b.mensagem));
        QVERIFY2(b.mensagem.contains(QStringLiteral("atalho")), qPrintable(b.mensagem));
        QVERIFY(QDir(fora.path()).entryList(QDir::Files).isEmpty());

        // The photo is still blocked, but the user has been told once. Later searches neither
        // repeat the warning nor report a failure, and they do not ask for the photo.
        const Busca outra = buscar();
        QVERIFY(outra.ok);
        QCOMPARE(outra.mensagem, QStringLiteral("Nada novo no portal."));
        QCOMPARE(pedidosDaFoto(), antes);
        QVERIFY(QDir(fora.path()).entryList(QDir::Files).isEmpty());

        // Sem o atalho, a foto vem e fica na pasta do chamado
        QVERIFY(QFile::remove(pasta));
        QVERIFY(buscar().ok);
        // Removing the link takes away the link itself and not the folder it points to. From then
        // on exactly one request brings the photo into a real folder.
        QCOMPARE(pedidosDaFoto(), antes + 1);
        QVERIFY(QFileInfo(pasta + QStringLiteral("/f6.jpg")).isFile());
        QVERIFY(QDir(fora.path()).entryList(QDir::Files).isEmpty());
    }

    // A foto que passa do tamanho de uma foto é derrubada enquanto chega: não é gravada, e o usuário sabe por quê
    // (antes ficava de fora calada, como uma foto que não veio); as outras fotos do chamado entram
    void fotoGrandeDemais()
    {
        // The limit is lowered to 64 KB, so a photo of 200 KB is enough to pass it. The call
        // returns the old value, which is needed to put it back.
        const qint64 antes = ApiHttp::trocarLimite(ApiHttp::Tamanho::Foto, 64 * 1024);
        m_portal->evento(novo(QStringLiteral("PG"), QStringLiteral("hidraulica"),
                              QJsonArray{QJsonObject{{"id", "grande"}}, QJsonObject{{"id", "boa"}}}));
        m_portal->foto(QStringLiteral("grande"), FakeChamados::jpeg(200 * 1024));
        m_portal->foto(QStringLiteral("boa"), FakeChamados::jpeg(5004));
        const Busca b = buscar();
        // Restored right after the search and before any check, because a failed check would
        // return and leave the small limit to the tests after this one.
        ApiHttp::trocarLimite(ApiHttp::Tamanho::Foto, antes);
        const qint64 id = doPortal(QStringLiteral("PG"));
        QVERIFY(id > 0);
        QCOMPARE(b.mensagem, QStringLiteral("1 chamado(s) novo(s) pelo portal.\n\nA foto grande do chamado %1 não foi gravada: A "
                                            "resposta do servidor passou de 64 KB, o máximo para o que ela traz, e foi recusada: "
                                            "nada dela foi usado.")
                                 .arg(id));
        QCOMPARE(QDir(Chamados::pastaDasFotos(id)).entryList(QDir::Files), QStringList{QStringLiteral("boa.jpg")});
        // The photo that was too large stays on the pending list, while the one behind it in the
        // queue was still downloaded.
        QVERIFY(Chamados::noPortal(id).fotos.contains(QStringLiteral("grande")));
    }

    // O evento que volta (o servidor ignorou "depois", o mesmo evento duas vezes na página, a marca que
    // não gravou da primeira vez) entra uma vez só: o comentário e a resposta do locador não se repetem
    void eventoRepetidoUmaVez_data()
    {
        // Three ways for the same event to come twice: from the server in a later search, within
        // one page, and because the mark could not be stored after the first search.
        QTest::addColumn<int>("caso");
        QTest::newRow("servidor ignora depois") << 0;
        QTest::newRow("duas vezes na página") << 1;
        QTest::newRow("a marca não gravou") << 2;
    }
    // O que veio está gravado e a marca andou, mas o servidor não ficou sabendo: a busca não diz que deu tudo
    // certo, diz o motivo, e a busca seguinte confirma sem repetir nada
    void confirmacaoQueFalha()
    {
        // The two events get numbers 1 and 2, and the confirmation that fails is the one for 2.
        m_portal->evento(novo(QStringLiteral("P1")));
        m_portal->evento(novo(QStringLiteral("P2")));
        m_portal->api.rota("POST", QStringLiteral("/v1/portal/eventos/confirmar"), 500,
                           QJsonObject{{QStringLiteral("erro"), QStringLiteral("quebrou")}});
        const Busca b = buscar();
        // Not ok although everything was stored: the message begins with the result and then gives
        // the reason from the server. The mark at 2 and the two tickets show that the failure
        // undoes nothing here.
        QVERIFY(!b.ok);
        QVERIFY2(b.mensagem.startsWith(QStringLiteral("2 chamado(s) novo(s) pelo portal.")), qPrintable(b.mensagem));
        QVERIFY2(b.mensagem.contains(QStringLiteral("o servidor não ficou sabendo")), qPrintable(b.mensagem));
        QVERIFY2(b.mensagem.contains(QStringLiteral("O servidor respondeu 500 (quebrou).")), qPrintable(b.mensagem));
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("2"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 2);

        // The old fake is destroyed before the new one is built; a plain assignment would do it
        // the other way round. The new one has no failing route and an empty record, and numbers
        // the same two events 1 and 2 again.
        m_portal.reset();
        m_portal = std::make_unique<FakeChamados>();
        m_portal->evento(novo(QStringLiteral("P1")));
        m_portal->evento(novo(QStringLiteral("P2")));
        const Busca deNovo = buscar();
        QVERIFY2(deNovo.ok, qPrintable(deNovo.mensagem));
        QCOMPARE(deNovo.mensagem, QStringLiteral("Nada novo no portal."));
        // The server is told about 2 in a search that found nothing new, which makes up for the
        // lost confirmation.
        QCOMPARE(m_portal->confirmados, QList<qint64>{2});
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 2);
    }

    void eventoRepetidoUmaVez()
    {
        QFETCH(int, caso);
        m_portal->evento(novo(QStringLiteral("P1")));
        QVERIFY(buscar().ok);
        const qint64 id = doPortal(QStringLiteral("P1"));
        const QJsonObject comentario{{"tipo", "comentario_inquilino"}, {"id_chamado", "P1"}, {"texto", "ainda pinga"}};
        const QJsonObject resposta{{"tipo", "autorizacao"}, {"id_chamado", "P1"}, {"id_pessoa", 2}, {"resposta", "autorizo"}};
        // The fake returns the number it gave, here 2 and 3 after P1. They are kept so that the
        // copies below can carry the same numbers.
        const qint64 seqComentario = m_portal->evento(comentario);
        const qint64 seqResposta = m_portal->evento(resposta);
        // The fake sends its events again whatever the mark in the request says, so the client
        // must itself discard those it has already passed.
        if (caso == 0)
            m_portal->ignorarDepois = true;
        if (caso == 1) {
            QJsonObject de_novo = comentario;
            de_novo.insert("seq", double(seqComentario));
            // Appended directly, because the copy must keep its number. The page then has the
            // numbers 2, 3, 2, 3, which are not in ascending order.
            m_portal->eventos.append(de_novo);
            QJsonObject outra = resposta;
            outra.insert("seq", double(seqResposta));
            m_portal->eventos.append(outra);
        }
        // Refuses just the write of the mark; tickets and notes are not touched by this trigger.
        // The first search must report the failure, and the second must not leave any note twice.
        if (caso == 2)
            QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON cfg_app WHEN NEW.chave = 'portal_seq' "
                                                    "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        const Busca primeira = buscar();
        QCOMPARE(primeira.ok, caso != 2);
        if (caso == 2) {
            QVERIFY2(primeira.mensagem.contains(QLatin1String("disco cheio")), qPrintable(primeira.mensagem));
            QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        }
        const Busca segunda = buscar();
        QVERIFY2(segunda.ok, qPrintable(segunda.mensagem));
        const QString notaComentario = QStringLiteral("Comentário do inquilino no portal: ainda pinga");
        const QString notaResposta = QStringLiteral("Beatriz Lima AUTORIZOU o conserto pelo portal.");
        int comentarios = 0;
        int respostas = 0;
        // Compares whole texts, so the opening note and the other kinds do not enter the count.
        for (const Chamados::Andamento &a : Chamados::andamento(id)) {
            comentarios += a.texto == notaComentario ? 1 : 0;
            respostas += a.texto == notaResposta ? 1 : 0;
        }
        QCOMPARE(comentarios, 1);
        QCOMPARE(respostas, 1);
        // The mark ends at the number of the last event, 3, in each of the three cases.
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QString::number(seqResposta));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 1);
    }

    // Um número de fora que não é inteiro ou não cabe em 64 bits recusa o evento, com o motivo, e nunca
    // vira outro id; o id que cabe em 64 bits (e não em 32) fica como veio
    void numerosDeFora_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QJsonValue>("valor");
        QTest::addColumn<bool>("aceito");
        // 4294967297 is 2^32 + 1. Cut down to 32 bits it would become 1, which is why the test
        // creates a property 1: a ticket tied to it would show the cut.
        QTest::newRow("id de 33 bits") << "id_imovel" << QJsonValue(qint64(4294967297)) << true;
        // The largest 64-bit integer is about 9.22e18, so this number is whole but does not fit.
        QTest::newRow("1e19") << "id_imovel" << QJsonValue(1e19) << false;
        QTest::newRow("1.3e23") << "id_imovel" << QJsonValue(1.3e23) << false;
        QTest::newRow("com casas") << "id_contrato" << QJsonValue(1.5) << false;
        QTest::newRow("negativo") << "id_pessoa" << QJsonValue(-4) << false;
        QTest::newRow("texto que não é número") << "id_imovel" << QJsonValue(QStringLiteral("dez")) << false;
        // Fits in 64 bits but is negative, and event numbers start at 1.
        QTest::newRow("seq no menor de 64 bits") << "seq" << QJsonValue(QStringLiteral("-9223372036854775808")) << false;
        QTest::newRow("seq com casas") << "seq" << QJsonValue(2.5) << false;
        // O 0 ficaria sempre "na marca ou abaixo dela": nunca aplicado, e "Nada novo no portal." a cada busca
        QTest::newRow("seq zero") << "seq" << QJsonValue(0) << false;
        QTest::newRow("seq zero em texto") << "seq" << QJsonValue(QStringLiteral("0")) << false;
        // O NUL no meio do texto não faz do que vem antes dele o número
        QTest::newRow("seq em texto com NUL") << "seq" << QJsonValue(QString::fromUtf8("2\0" "9", 3)) << false;
        // The literal is split in two because \0 followed by 77 would be read as a single octal
        // character. The length 5 is given so that the text does not end at the NUL. Read up to
        // the NUL it would be 10, a property that exists.
        QTest::newRow("id do imóvel em texto com NUL") << "id_imovel" << QJsonValue(QString::fromUtf8("10\0" "77", 5)) << false;
        QTest::newRow("id do chamado enorme") << "id_chamado" << QJsonValue(1e19) << false;
    }
    // Puts the event with the odd number between two good ones and checks that it is either stored
    // exactly or left out with a reason, without holding up its neighbours.
    void numerosDeFora()
    {
        QFETCH(QString, chave);
        QFETCH(QJsonValue, valor);
        QFETCH(bool, aceito);
        // Property 1 and its contract 7 are traps: no ticket may end up tied to them, neither by
        // cutting a large number nor by rounding 1.5.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'casa', 'Casa 1')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio) VALUES (7, 1, '2024-01-01')")));
        const QJsonObject antes{{"seq", 1}, {"tipo", "desconhecido"}, {"id_chamado", "X"}};
        QJsonObject e = novo(QStringLiteral("PX"));
        e.insert("seq", 2);
        // Replaces the good value of that key, including seq when the row is about the number of
        // the event itself.
        e.insert(chave, valor);
        const QJsonObject depois{{"seq", 3}, {"tipo", "chamado_novo"}, {"id_chamado", "P3"}, {"id_imovel", 10}};
        // A fixed page is served instead of queued events, so that the numbers reach the client
        // exactly as the row gives them.
        m_portal->api.rotaBruta("GET", QStringLiteral("/v1/portal/eventos"), 200,
                                QJsonDocument(QJsonObject{{"eventos", QJsonArray{antes, e, depois}}, {"mais", false}})
                                    .toJson(QJsonDocument::Compact),
                                "application/json");
        const Busca b = buscar();
        QVERIFY(b.veio);
        QVERIFY(doPortal(QStringLiteral("P3")) > 0); // o que vem depois entra
        const qint64 px = doPortal(QStringLiteral("PX"));
        if (aceito) {
            QVERIFY2(b.ok, qPrintable(b.mensagem));
            QVERIFY(px > 0);
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_imovel FROM chamados WHERE id = ?"), {px}).toLongLong(),
                     4294967297LL);
            // The large property id has no contract here, so the ticket is stored with contract 0
            // and not with the one of property 1.
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_contrato FROM chamados WHERE id = ?"), {px}).toLongLong(), 0LL);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados WHERE id_imovel = 1")), 0);
        } else {
            QVERIFY(!b.ok);
            // The single portal row is P3. The refused event is explained to the user with the
            // name of the key that did not serve.
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados_portal")), 1);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados WHERE id_imovel = 1 OR id_contrato = 7")), 0);
            QVERIFY2(b.mensagem.contains(QStringLiteral("Um evento do portal ficou de fora: o número de %1 não serve (").arg(chave)),
                     qPrintable(b.mensagem));
            QVERIFY2(b.mensagem.startsWith(QStringLiteral("1 chamado(s) novo(s) pelo portal.")), qPrintable(b.mensagem));
        }
        // The mark passes the refused event, unlike in eventoQueNaoGrava: a failed write may work
        // next time, but a bad number would be just as bad and would block the events behind it in
        // each search.
        QCOMPARE(CfgApp::valor(QStringLiteral("portal_seq")), QStringLiteral("3"));
        QCOMPARE(m_portal->confirmados, QList<qint64>{3});
    }

    // A chave que o portal não mandou é texto vazio, nunca NULL gravado: o chamado sem descrição, a resposta do
    // locador sem "resposta" nem comentário
    void chavesQueFaltamSaoTextoVazio()
    {
        // Has no description, category, person or list of photos. Qt writes a null QString as NULL
        // in the database, so missing keys have to become empty text before they are stored.
        m_portal->evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", "PV"}, {"id_imovel", 10}});
        m_portal->evento(QJsonObject{{"tipo", "autorizacao"}, {"id_chamado", "PV"}, {"id_pessoa", 2}});
        QVERIFY(buscar().ok);
        const qint64 id = doPortal(QStringLiteral("PV"));
        QVERIFY(id > 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados WHERE descricao IS NULL")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados_portal WHERE autorizacao IS NULL "
                                                   "OR autorizacao_comentario IS NULL")),
                 0);
        // An answer without the key "resposta" counts as not authorised, and without a comment the
        // sentence ends in a full stop and has no colon.
        QCOMPARE(Chamados::andamento(id).last().texto, QStringLiteral("Beatriz Lima NÃO autorizou o conserto pelo portal."));
    }

    void estadoNoPortal_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("autorizacao");
        QTest::addColumn<QString>("portal");
        // A scheduled, concluded or cancelled ticket shows that state even with a request pending.
        // For an open ticket the authorisation decides: pending shows aguardando_locador, and once
        // answered it shows em_analise.
        QTest::newRow("agendado") << "agendado" << "pendente" << "agendado";
        QTest::newRow("concluido") << "concluido" << "pendente" << "concluido";
        QTest::newRow("cancelado") << "cancelado" << "" << "cancelado";
        QTest::newRow("pendente") << "aberto" << "pendente" << "aguardando_locador";
        QTest::newRow("autorizou") << "aberto" << "autorizo" << "em_analise";
    }
    void estadoNoPortal()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, autorizacao);
        QFETCH(QString, portal);
        QCOMPARE(situacaoNoPortal(situacao, autorizacao), portal);
    }

    void enviarAndamentoEAutorizacao()
    {
        // The slash in the id makes the encoding visible in the path of the progress request
        // further down.
        m_portal->evento(novo(QStringLiteral("P/7")));
        QVERIFY(buscar().ok);
        const qint64 id = doPortal(QStringLiteral("P/7"));
        // Agendado sem data: sem agendado_para; com data, às 09:00; mensagem cortada em 300
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET situacao = 'agendado'")));
        auto r = std::make_shared<Resposta>();
        // The ticket is scheduled but has no date yet, so the request must leave the key out
        // instead of sending an empty one. The message of 400 letters arrives with 300.
        Chamados::enviarAndamento(id, QString(400, QLatin1Char('m')), [r](bool ok, const QString &m) { *r = {true, ok, m, {}}; });
        QCOMPARE(esperarResposta(r).mensagem, QStringLiteral("O inquilino já vê o andamento no portal."));
        FakeWebApi::Pedido put = m_portal->pedidosA("PUT", QStringLiteral("/v1/portal/chamados/")).last();
        QCOMPARE(put.caminho, QStringLiteral("/v1/portal/chamados/P%2F7"));
        QVERIFY(!put.json().contains("agendado_para"));
        QCOMPARE(put.json().value("mensagem").toString().size(), 300);
        QCOMPARE(put.json().value("avisar").toBool(), true);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_situacao FROM chamados_portal")).toString(), QStringLiteral("agendado"));
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET agendado_para = '2025-03-10'")));
        auto r2 = std::make_shared<Resposta>();
        Chamados::enviarAndamento(id, QString(), [r2](bool ok, const QString &m) { *r2 = {true, ok, m, {}}; });
        QVERIFY(esperarResposta(r2).ok);
        // The last PUT is read again, since the earlier copy belongs to the first sending. Now the
        // date goes along, and the empty message is left out of the body.
        put = m_portal->pedidosA("PUT", QStringLiteral("/v1/portal/chamados/")).last();
        QCOMPARE(put.json().value("agendado_para").toString(), agendadoPara(QDate(2025, 3, 10)));
        QVERIFY(!put.json().contains("mensagem"));

        // O pedido de autorização: centavos, "locador", cortes
        m_portal->avisoWhatsApp = QStringLiteral("enviado");
        auto a = std::make_shared<Resposta>();
        // Each argument tests one conversion: 700 letters are cut to 600, the 100 of the provider
        // to 80, 1234.56 becomes 123456 cents, and "proprietario" goes out as "locador", the word
        // the portal uses.
        Chamados::pedirAutorizacao(id, 2, QString(700, QLatin1Char('d')), 1234.56, QString(100, QLatin1Char('p')),
                                   QStringLiteral("proprietario"), QStringLiteral("os_dois"),
                                   [a](bool ok, const QString &m) { *a = {true, ok, m, {}}; });
        const Resposta ra = esperarResposta(a);
        QVERIFY(ra.ok);
        QCOMPARE(ra.mensagem, QStringLiteral("✅ Pedido mandado: o locador recebe o aviso e responde no portal.\n📱 O WhatsApp saiu."));
        const QJsonObject corpo = m_portal->pedidosA("POST", QStringLiteral("/v1/portal/chamados/")).last().json();
        QCOMPARE(qint64(corpo.value("valor_centavos").toDouble()), 123456);
        QCOMPARE(corpo.value("quem_paga").toString(), QStringLiteral("locador"));
        QCOMPARE(corpo.value("descricao").toString().size(), 600);
        QCOMPARE(corpo.value("prestador").toString().size(), 80);
        QCOMPARE(corpo.value("id_pessoa_locador").toInt(), 2);
        QCOMPARE(corpo.value("enviar").toString(), QStringLiteral("os_dois"));
        QCOMPARE(Chamados::noPortal(id).autorizacao, QStringLiteral("pendente"));
        // The id given by the portal is stored together with the pending state, and the note comes
        // last, so all three belong to the same accepted request.
        QCOMPARE(Chamados::noPortal(id).id_autorizacao, QStringLiteral("AUT-1"));
        QCOMPARE(Chamados::andamento(id).last().texto, QStringLiteral("Pedida a autorização do conserto ao locador pelo portal."));

        // Já respondida: nada muda aqui; meio centavo vai como 1
        m_portal->statusAutorizacao = 409;
        m_portal->erroAutorizacao = QJsonObject{{"erro", "ja_respondida"}};
        // Set by hand so that a wrong return to "pendente" after the refusal would show up.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados_portal SET autorizacao = 'autorizo'")));
        const int notas = Chamados::andamento(id).size();
        auto f = std::make_shared<Resposta>();
        // 0.005 is half a cent and goes out as 1, so the value is rounded and not cut to 0.
        Chamados::pedirAutorizacao(id, 2, QStringLiteral("x"), 0.005, QString(), QStringLiteral("dividido"), QStringLiteral("email"),
                                   [f](bool ok, const QString &m) { *f = {true, ok, m, {}}; });
        const Resposta rf = esperarResposta(f);
        QVERIFY(!rf.ok);
        QCOMPARE(rf.mensagem, QStringLiteral("O locador já respondeu este pedido."));
        const QJsonObject corpo2 = m_portal->pedidosA("POST", QStringLiteral("/v1/portal/chamados/")).last().json();
        QCOMPARE(qint64(corpo2.value("valor_centavos").toDouble()), 1);
        QCOMPARE(corpo2.value("quem_paga").toString(), QStringLiteral("dividido"));
        QCOMPARE(Chamados::noPortal(id).autorizacao, QStringLiteral("autorizo"));
        QCOMPARE(Chamados::andamento(id).size(), notas);

        // Um chamado de fora do portal: o estado não vai; a autorização é recusada na hora
        Chamados::Chamado local;
        // A ticket created here has no row for the portal. Saving it fills in its id, which the
        // two calls below need.
        local.id_imovel = 10;
        local.descricao = QStringLiteral("local");
        QVERIFY(Chamados::salvar(local));
        const int pedidos = m_portal->api.pedidos().size();
        Resposta l;
        Chamados::enviarAndamento(local.id, QString(), [&l](bool ok, const QString &m) { l = {true, ok, m, {}}; });
        // Sending progress for such a ticket counts as done with no message, since there is nobody
        // on the portal to tell. Asking for an authorisation cannot work without the portal, so
        // that call gives a reason.
        QVERIFY(l.veio && l.ok && l.mensagem.isEmpty());
        Chamados::pedirAutorizacao(local.id, 2, QStringLiteral("x"), 1, QString(), QStringLiteral("inquilino"), QStringLiteral("email"),
                                   [&l](bool ok, const QString &m) { l = {true, ok, m, {}}; });
        QCOMPARE(l.mensagem, QStringLiteral("Este chamado não está no portal (não foi aberto pelo inquilino lá)."));
        // The count taken before the two calls is unchanged, so both were settled locally and
        // inside the call, which also makes the captures by reference valid.
        QCOMPARE(m_portal->api.pedidos().size(), pedidos);
    }
};

QTEST_MAIN(TstChamadosPortal)
#include "tst_chamadosportal.moc"

/*
 * Drives the note e-mail queue end to end: a case inserts a note in a fresh test database, queues
 * it, runs a pass by hand, and compares the request that reached a fake HTTP server with the
 * email_* columns left on the note. Time and scheduling are replaced by two globals, g_agora and
 * g_agendados, so waits of minutes or days are crossed by adding milliseconds. The usual order is
 * insert, naFila, passadaComResposta, then the checks through coluna and g_agendados. Database,
 * server and token are rebuilt for each data row, but the queue is a single object that outlives
 * them, so its remembered waits must be cleared too.
 */
#include "suporte/BancoTeste.h"
#include "suporte/CapturaDeLog.h"
#include "suporte/FakeWebApi.h"
#include "suporte/NiveisDeTeste.h"
#include "suporte/NfseDeTeste.h"

#include "comum/cofre/TokenNoCofre.h"
#include "comum/nfse/Danfse.h"
#include "comum/nfse/OndrelNfse.h"
#include "imoveis/Imoveis.h"
#include "nfse/DanfseLeitura.h"
#include "nfse/FilaEmailRelogio.h"
#include "janela/VizinhosDaNota.h"
#include "nfse/Nfse.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// One value plays three parts: the vault hands it out, the Authorization header must carry it, and
// cleanup searches the log for it. It has to be distinctive enough not to turn up in a log line by
// chance.
const QString kToken = QStringLiteral("tok-fila-segredo-7781");
const QString kRota = QStringLiteral("/v1/avisos/email");
// Read through the lambda given to TokenNoCofre in init. Changing it must be followed by
// TokenNoCofre::esquecer(), as the cases with a blank token do, so the new value is the one in
// use.
QString g_token;
// Milliseconds since the epoch, and the only clock the queue sees here. It moves only when a case
// adds to it, so expected times can be compared exactly.
qint64 g_agora = 0;
QList<int> g_agendados; // as passadas pedidas (a espera em ms de cada uma)

// Local time, as is the conversion back in emTexto, so the expected texts come out the same in
// whatever time zone the machine uses.
QDateTime inicio() { return QDateTime(QDate(2026, 4, 2), QTime(10, 0, 0)); }
// The format stops at seconds, as the columns do. That is why the deadline case steps a full 1000
// ms past the limit: a smaller step would not be visible in the stored text.
QString emTexto(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The same object for the whole run. State it keeps outside the database passes from one case to
// the next unless init clears it.
Nfse::FilaEmail *fila() { return Nfse::FilaEmail::instancia(); }

// A column name can't be bound as a parameter, so it is pasted into the SQL; callers pass literals
// only. A NULL column becomes an empty QString, which compares equal to a stored empty text, so
// checks against QString() accept both.
QString coluna(const char *nome, int id)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM nfse_notas WHERE id = ?").arg(QLatin1String(nome)), {id}).toString();
}

// Quem paga a nota: uma pessoa com o e-mail dado, ligada à nota
int pagador(int idNota, const QString &email, const QVariant &avisar = 1, const QString &nome = QStringLiteral("Maria Souza"))
{
    // avisar is a QVariant so that a case can store NULL or an odd number such as 2, and not just
    // yes or no.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (nome, email, avisar_email) VALUES (?, ?, ?)"), {nome, email, avisar});
    // The person just inserted has the highest id, which holds as long as a single connection is
    // adding people.
    const int idPessoa = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM pessoas")).toInt();
    // This link is how the queue finds the recipient. The failure cases break it later by zeroing
    // id_pessoa or deleting the person.
    BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET id_pessoa = ? WHERE id = ?"), {idPessoa, idNota});
    return idPessoa;
}

// Uma nota emitida com quem paga e o e-mail dele
int notaComEmail(const NfseDeTeste::Valores &v = NfseDeTeste::Valores(), int grupo = 5,
                 const QString &unidade = QStringLiteral("Apto 101"))
{
    const int id = NfseDeTeste::inserirNota(v, grupo, unidade);
    // When the insert gives no valid id, no payer is created and the id goes back as it came, for
    // the caller to check.
    if (id > 0)
        pagador(id, QStringLiteral("maria@souza.com.br"));
    return id;
}

// Runs a command line tool and returns its standard output. A tool that can't start, takes over 60
// s, crashes or exits non-zero gives an empty string, so the caller sees the failure as a text
// that doesn't match.
QString rodar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
bool tem(const char *programa) { return !QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty(); }

} // namespace

// A fila de e-mails das notas: o corpo do pedido (com o PDF e o QR de verdade), a chave de envio, cada
// resposta do servidor e a espera que ela pede, o prazo de 3 dias, as falhas locais que não param a fila,
// quem recebe, a entrada depois da emissão, o computador responsável, um pedido por vez, os textos da
// situação e os disparos (o relógio e as passadas agendadas são trocados: nenhuma espera de verdade).
class TstFilaEmail : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;

    // Uma passada que manda um pedido: espera a resposta ser tratada (a gravação avisa `mudou`)
    bool passadaComResposta()
    {
        // The spy has to exist before processar: a pass that fails locally emits mudou during the
        // call itself, and a spy attached afterwards would miss it.
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        // Counted beforehand so that a mudou coming from a local failure, with no request sent,
        // isn't taken for an answered one.
        const int antes = m_api->pedidos().size();
        fila()->processar();
        // Waiting runs the event loop, which the network reply and the fake server both need. The
        // 15 s are only a ceiling; the wait ends at the first signal.
        if (!QTest::qWaitFor([&mudou] { return mudou.count() > 0; }, 15000))
            return false;
        // Tested as "more than before" and not "one more", because a followed redirect makes two
        // requests in a single pass.
        return m_api->pedidos().size() > antes;
    }

    // Põe na fila e limpa o que a entrada agendou
    void naFila(int id)
    {
        fila()->adicionar(id);
        // adicionar asks for a pass in 0 ms. Dropping that entry leaves in the list only what the
        // pass under test asks for, so cases can compare it with exactly {500}, {31000} or {0}.
        g_agendados.clear();
    }

private slots:
    void initTestCase()
    {
        // Points the session bus at a path that doesn't exist, so D-Bus users in this process
        // can't reach the desktop session. Set first, since the address is taken from the
        // environment when a connection is opened.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-sem-dbus");
        CapturaDeLog::ligar();
        OndrelNfse::Programa p;
        p.nome = QStringLiteral("Tarvelo de teste");
        OndrelNfse::configurar(p);
        Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
        // The lambda reads g_agora at each call, so a later g_agora += n takes effect at once,
        // with nothing to install again.
        Nfse::FilaEmailRelogio::agora = [] { return g_agora; };
        // Only writes down the requested wait and starts nothing. Passes therefore run only when a
        // case calls processar, or fires the timer as disparos does.
        Nfse::FilaEmailRelogio::agendar = [](Nfse::FilaEmail *, int ms) { g_agendados << ms; };
    }
    void cleanupTestCase()
    {
        Nfse::FilaEmailRelogio::restaurar();
        CapturaDeLog::desligar();
    }

    // Qt Test calls this before each test function and before each data row. The order matters:
    // the vault is configured with the database's folder, so the database comes first.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        g_token = kToken;
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return g_token; }, {});
        // Drops what an earlier row may have left in use, such as the blank token of
        // depoisDaEmissao.
        TokenNoCofre::esquecer();
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
        // The default answer is a plain success; a case sets its own route only when it needs
        // something else.
        m_api->rota("POST", kRota, 200, QJsonObject{{QStringLiteral("ok"), true}});
        g_agora = inicio().toMSecsSinceEpoch();
        g_agendados.clear();
        // Waits are kept by note id in the queue's clock, not in the database. A fresh database
        // hands out the same ids again, so a leftover 5-minute wait would hold back a note that
        // has nothing to do with it.
        Nfse::FilaEmailRelogio::esquecerTentativas();
        // Starts the row with an empty log, so the searches made in cleanup and in
        // adicionarQueFalhaVaiParaORegistro see this row's lines only.
        CapturaDeLog::mensagens().clear();
    }

    void cleanup()
    {
        // o token vai no cabeçalho e em linha de registro nenhuma
        for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
            QVERIFY2(!m.contains(kToken), qPrintable(m));
        // The server goes before the database, the reverse of the order in which init created
        // them.
        m_api.reset();
        m_banco.reset();
    }

    // O corpo do pedido, por tipo de nota
    void corpoDoPedido_data()
    {
        QTest::addColumn<int>("grupo");
        QTest::addColumn<QString>("tipoNota");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<double>("valorColuna"); // negativo: o mesmo da NFS-e
        QTest::addColumn<double>("valorNfse");
        // The column is qint64, so the rows must write qint64(...): QTest checks the type of each
        // value streamed in, and a plain int would be rejected.
        QTest::addColumn<qint64>("centavos");
        // -1.0 leaves the row's own value alone, and the amount comes from the NFS-e: 1234.56
        // becomes 123456 cents.
        QTest::newRow("cota do condomínio") << 5 << "condominio" << "Apto 101" << -1.0 << 1234.56 << qint64(123456);
        QTest::newRow("administração") << 0 << "administracao" << "Administração de imóveis" << -1.0 << 250.0 << qint64(25000);
        // Half a cent rounds up: 0.105 is 10.5 cents and is sent as 11, where cutting it off would
        // give 10.
        QTest::newRow("intermediação") << -1 << "intermediacao" << "Intermediação de locação" << -1.0 << 0.105 << qint64(11);
        // Group 0 is administration, -1 brokerage and -15, in unidadeDoAluguel, rent. -10 belongs
        // to none of them and falls back to "condominio", although its unit text is that of an
        // administration note.
        QTest::newRow("grupo −10 (fora das faixas)") << -10 << "condominio" << "Administração de imóveis" << -1.0 << 1.0
                                                     << qint64(100);
        // With a zero service value in the NFS-e the amount comes from the valor column: 150.255
        // is 15025.5 cents, rounded to 15026.
        QTest::newRow("serviço zero na NFS-e: o valor da linha") << 5 << "condominio" << "Apto 101" << 150.255 << 0.0
                                                                 << qint64(15026);
        // 0.004 is less than half a cent and counts as zero, so the column's 7.0 is used and gives
        // 700. An exact comparison with 0 would have sent 0 cents.
        QTest::newRow("serviço quase zero na NFS-e") << 5 << "condominio" << "Apto 101" << 7.0 << 0.004 << qint64(700);
    }
    void corpoDoPedido()
    {
        QFETCH(int, grupo);
        QFETCH(QString, tipoNota);
        QFETCH(QString, unidade);
        QFETCH(double, valorColuna);
        QFETCH(double, valorNfse);
        QFETCH(qint64, centavos);
        NfseDeTeste::Valores v;
        v.valor = valorNfse;
        // For the small amounts (0.105, 0 and 0.004) the charges and the net value are rewritten
        // to match, so that the NFS-e doesn't contradict itself. 1.0 isn't below 1 and keeps the
        // standard charges.
        if (valorNfse < 1) {
            v.cobrancas = {{QStringLiteral("01"), valorNfse, {}}};
            v.valorLiquido = valorNfse;
        }
        // The stored unit isn't passed here, so it is "Apto 101" in each row. The unit expected
        // for groups 0, -1 and -10 therefore doesn't come from this argument.
        const int id = notaComEmail(v, grupo);
        QVERIFY(id > 0);
        // Runs before naFila and the pass, and only in the two rows that need the column to differ
        // from the NFS-e.
        if (valorColuna >= 0)
            BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET valor = ? WHERE id = ?"), {valorColuna, id});
        naFila(id);
        QVERIFY(passadaComResposta());

        const FakeWebApi::Pedido p = m_api->ultimo();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.caminho, kRota);
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
        const QJsonObject corpo = p.json();
        // keys() returns the names sorted, so the list must be written in alphabetical order.
        // Comparing the whole list also catches an extra field, not just a missing one.
        QCOMPARE(corpo.keys(), (QStringList{"anexo", "chave_envio", "dados", "destino", "tipo"}));
        QCOMPARE(corpo.value("tipo").toString(), QStringLiteral("nota_fiscal"));
        QCOMPARE(corpo.value("destino").toString(), QStringLiteral("maria@souza.com.br"));
        // The column is read after the pass, so this also shows that sending doesn't replace the
        // key given when the note was queued.
        QCOMPARE(corpo.value("chave_envio").toString(), coluna("email_chave", id));
        const QJsonObject dados = corpo.value("dados").toObject();
        // "emitente" is absent from this list on purpose: it is sent for rent notes only, and
        // unidadeDoAluguel checks it.
        QCOMPARE(dados.keys(), (QStringList{"chave_acesso", "competencia", "nome", "nota_teste", "numero_nfse", "tipo_nota",
                                            "unidade", "valor_centavos"}));
        QCOMPARE(dados.value("nome").toString(), QStringLiteral("Maria Souza"));
        QCOMPARE(dados.value("unidade").toString(), unidade);
        QCOMPARE(dados.value("tipo_nota").toString(), tipoNota);
        QCOMPARE(dados.value("competencia").toString(), QStringLiteral("2026-03"));
        QVERIFY(dados.value("valor_centavos").isDouble());
        QCOMPARE(qint64(dados.value("valor_centavos").toDouble()), centavos);
        QCOMPARE(dados.value("numero_nfse").toString(), QStringLiteral("12"));
        QCOMPARE(dados.value("chave_acesso").toString(), NfseDeTeste::chave(12));
        QCOMPARE(dados.value("nota_teste").toBool(), true);
        const QJsonObject anexo = corpo.value("anexo").toObject();
        QCOMPARE(anexo.keys(), (QStringList{"conteudo_base64", "nome", "tipo"}));
        Danfse::Nota nota;
        // Reads the note back and asks Danfse for the file name, so the naming rule isn't repeated
        // here and can change in one place.
        QVERIFY(Danfse::ler(id, &nota));
        QCOMPARE(anexo.value("nome").toString(), Danfse::nomeArquivo(nota));
        QCOMPARE(anexo.value("tipo").toString(), QStringLiteral("application/pdf"));
        const QString b64 = anexo.value("conteudo_base64").toString();
        // The content must be one unbroken run of base64, not the wrapped form used in mail
        // bodies.
        QVERIFY(!b64.contains(QLatin1Char('\n')));
        // By default fromBase64 skips characters it doesn't know, which would hide a damaged
        // attachment. With this option one bad character gives an empty result, and the "%PDF-"
        // check fails.
        QVERIFY(QByteArray::fromBase64(b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).startsWith("%PDF-"));

        QCOMPARE(coluna("email_situacao", id), QStringLiteral("enviado"));
        // 500 ms is the pause after an answered request. A local failure asks for 0 and an
        // unfinished earlier send for 31000, so this number also tells which path the pass took.
        QCOMPARE(g_agendados, QList<int>{500});
    }

    // O anexo é o DANFSe da nota: número, chave e tomador no texto; o QR leva à consulta pública
    void anexoEhODanfse()
    {
        // Missing tools make the case fail instead of skipping it, so the attachment can't go
        // unchecked unnoticed.
        QVERIFY2(tem("pdftotext") && tem("pdftoppm") && tem("zbarimg"),
                 "falta o pdftotext, o pdftoppm ou o zbarimg (a suíte instala pelo ferramentas/testar.sh)");
        const int id = notaComEmail();
        naFila(id);
        QVERIFY(passadaComResposta());
        const QByteArray pdf = QByteArray::fromBase64(
            m_api->ultimo().json().value("anexo").toObject().value("conteudo_base64").toString().toLatin1());
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("anexo.pdf"));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(pdf), qint64(pdf.size()));
        f.close();
        // The final "-" sends the text to standard output, where rodar picks it up; -layout keeps
        // the words in their place on the page.
        const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
        // 1234.56 has to appear in the Brazilian form, with a point for thousands and a comma for
        // cents.
        for (const QString &e : {QStringLiteral("DANFSe"), QStringLiteral("12"), NfseDeTeste::chave(12), QStringLiteral("Maria Souza"),
                                 QStringLiteral("R$ 1.234,56")})
            QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral("\nno texto:\n") + texto));
        // The returned text is ignored because pdftoppm writes files. If it fails there is no
        // image, and the page count below catches that.
        rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), caminho,
                                           pasta.filePath(QStringLiteral("pagina"))});
        // pdftoppm adds the page number and extension to the prefix, so the name is found by
        // pattern. Exactly one match also proves that the note fits on one page.
        const QStringList paginas = QDir(pasta.path()).entryList({QStringLiteral("pagina*.png")});
        QCOMPARE(paginas.size(), 1);
        // --raw leaves out the symbol type before the content and -q the closing summary;
        // trimmed() removes the final line break. What remains can be compared directly with the
        // address.
        const QString lido =
            rodar(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), pasta.filePath(paginas.first())}).trimmed();
        QCOMPARE(lido, OndrelNfse::urlConsultaPublica(NfseDeTeste::chave(12)));
    }

    // Nota de aluguel: a unidade é o imóvel do primeiro lançamento (o dele, senão o do contrato), senão o
    // endereço do imóvel da NFS-e; só ela leva o emitente
    void unidadeDoAluguel_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("unidade");
        // The last resort but one: the address fields of the property as they stand in the test
        // NFS-e, joined with " - ".
        const QString daNfse = QStringLiteral("Rua das Acácias - 100 - Apto 101 - Centro - 01001000");
        QTest::newRow("imóvel do contrato") << "contrato" << "Casa 3 - Rua das Palmeiras, 45";
        QTest::newRow("imóvel do próprio lançamento") << "lancamento" << "Sala 7 - Edifício Central";
        // The list is " 70 , 71": the spaces are trimmed and only the first entry counts, so the
        // answer is the property of 70, not of 71.
        QTest::newRow("lançamento com espaços e outro depois") << "espacos" << "Casa 3 - Rua das Palmeiras, 45";
        QTest::newRow("sem lançamentos") << "vazio" << daNfse;
        // The list is "x70,71". The first entry isn't a number, and the valid 71 after it isn't
        // tried; the text comes from the NFS-e.
        QTest::newRow("lixo nos lançamentos") << "lixo" << daNfse;
        QTest::newRow("lançamento que não existe") << "inexistente" << daNfse;
        // Entry 72 leads to contract 31, whose property 999 isn't in the table, so the chain
        // breaks at its last step.
        QTest::newRow("contrato sem imóvel guardado") << "semimovel" << daNfse;
        QTest::newRow("nada: a NFS-e sem imóvel") << "nada" << "Aluguel de imóvel";
    }
    void unidadeDoAluguel()
    {
        QFETCH(QString, caso);
        QFETCH(QString, unidade);
        // Property 40 has no group and is described by its own address, "Casa 3 - Rua das
        // Palmeiras, 45". Property 41 belongs to group 8 and is described by the group's name,
        // "Sala 7 - Edifício Central".
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                        "(40, 'casa', 'Casa 3', 'Rua das Palmeiras', '45')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (8, 'predio', 'Edifício Central')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES (41, 8, 'sala', 'Sala 7')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (30, 40), (31, 999)"));
        // Entry 70 has property 0 and reaches 40 through contract 30. Entry 71 has the same
        // contract but its own property 41, which must win. Entry 72 has neither a property nor a
        // contract that leads to one.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato) VALUES "
                                        "(70, '2026-03', 1, 0, 30), (71, '2026-03', 1, 41, 30), (72, '2026-03', 1, 0, 31)"));
        // "vazio" and "nada" share an empty list; what sets them apart is the street removed from
        // the NFS-e below.
        const QHash<QString, QString> lancamentos{{"contrato", "70,71"}, {"lancamento", "71"}, {"espacos", " 70 , 71"},
                                                  {"vazio", ""},         {"lixo", "x70,71"},   {"inexistente", "999"},
                                                  {"semimovel", "72"},   {"nada", ""}};
        NfseDeTeste::Valores v;
        // The spaces at both ends are deliberate: the issuer must arrive trimmed.
        v.prestadorNome = QStringLiteral("  Construtora Alfa Ltda  ");
        v.cobrancas.clear();
        v.cTribNac = QStringLiteral("171201");
        // Without the street there is no address to fall back on, and the fixed text "Aluguel de
        // imóvel" is expected.
        if (caso == QLatin1String("nada"))
            v.imovelLogradouro.clear();
        // Group -15 is what makes this a rent note; tipo_nota and emitente both depend on it.
        const int id = notaComEmail(v, -15);
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET lancamentos = ? WHERE id = ?"), {lancamentos.value(caso), id});
        naFila(id);
        QVERIFY(passadaComResposta());
        const QJsonObject dados = m_api->ultimo().json().value("dados").toObject();
        QCOMPARE(dados.value("tipo_nota").toString(), QStringLiteral("aluguel"));
        QCOMPARE(dados.value("unidade").toString(), unidade);
        QCOMPARE(dados.value("emitente").toString(), QStringLiteral("Construtora Alfa Ltda"));
    }

    // Os cortes: o nome em 120, a unidade em 80, a unidade sem identificação vira "unidade"; sem emitente fora do aluguel
    void textosCortados()
    {
        // 95 characters, 15 over the limit of 80.
        const int longa = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5, QStringLiteral("U").repeated(95));
        // 5 + 125 = 130 characters, cut to 120. The "ã" takes two bytes in UTF-8, so a cut made by
        // bytes would keep 119 characters and fail.
        const QString nome = QStringLiteral("João ") + QStringLiteral("N").repeated(125);
        pagador(longa, QStringLiteral("joao@x.com"), 1, nome);
        naFila(longa);
        QVERIFY(passadaComResposta());
        QJsonObject dados = m_api->ultimo().json().value("dados").toObject();
        QCOMPARE(dados.value("nome").toString(), nome.left(120));
        QCOMPARE(dados.value("unidade").toString(), QStringLiteral("U").repeated(80));
        QVERIFY(!dados.contains("emitente"));

        // A unit made only of spaces counts as having no identification.
        const int semNome = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 6, QStringLiteral("   "));
        pagador(semNome, QStringLiteral("ana@x.com"), 1, QStringLiteral("  Ana  "));
        naFila(semNome);
        QVERIFY(passadaComResposta());
        dados = m_api->ultimo().json().value("dados").toObject();
        QCOMPARE(dados.value("unidade").toString(), QStringLiteral("unidade"));
        QCOMPARE(dados.value("nome").toString(), QStringLiteral("  Ana  ")); // o nome como guardado

        // sem a chave guardada, o corpo vai sem chave_envio
        const int semChave = notaComEmail(NfseDeTeste::Valores(), 7);
        // The key is emptied after naFila because adicionar writes a new one; the other way round,
        // the note would have a key again.
        naFila(semChave);
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET email_chave = '' WHERE id = ?"), {semChave});
        QVERIFY(passadaComResposta());
        // The field must be left out altogether, not sent as an empty text.
        QVERIFY(!m_api->ultimo().json().contains("chave_envio"));
    }

    // Cada resposta do servidor: a situação, o texto, o aviso, quando tenta de novo e quando vem a próxima passada
    void respostas_data()
    {
        // One row per answer. The outcome is read from four places: the note's columns, the wait
        // kept for that note (espera), the wait asked for the queue's next pass (passada), and
        // naFila.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<qint64>("espera"); // -1: sem próxima tentativa guardada
        QTest::addColumn<int>("passada");
        // Written to email_aviso_id before the pass. Rows that expect it back show that an answer
        // without aviso_id doesn't erase the earlier one.
        const QString antes = QStringLiteral("anterior");
        const QString muitos = QStringLiteral("Muitos e-mails em pouco tempo; o envio é tentado de novo daqui a pouco.");
        const QString n401 = QStringLiteral("O servidor do tarvelo não reconheceu este computador: o token da API web foi recusado.");
        // A numeric aviso_id is stored as text, "123"; the next row covers one that already is
        // text.
        QTest::newRow("200 ok, aviso número") << 200 << QByteArray(R"({"ok":true,"aviso_id":123})") << "enviado" << "" << "123"
                                              << qint64(-1) << 500;
        QTest::newRow("200 ok, aviso texto") << 200 << QByteArray(R"({"ok":true,"aviso_id":"av-9"})") << "enviado" << ""
                                             << "av-9" << qint64(-1) << 500;
        QTest::newRow("200 ok, sem aviso") << 200 << QByteArray(R"({"ok":true})") << "enviado" << "" << antes << qint64(-1) << 500;
        // A 200 status alone isn't a success. This row and the five after it up to the list show
        // that ok must be the JSON value true in an object; the note otherwise fails for good,
        // without a retry.
        QTest::newRow("200 ok falso") << 200 << QByteArray(R"({"ok":false})") << "falhou" << "O servidor recusou o e-mail (código 200)."
                                      << antes << qint64(-1) << 500;
        QTest::newRow("200 sem ok") << 200 << QByteArray("{}") << "falhou" << "O servidor recusou o e-mail (código 200)." << antes
                                    << qint64(-1) << 500;
        // The text "true" doesn't count as true, yet the aviso_id in the same answer is still
        // stored: the two fields are read independently.
        QTest::newRow("200 ok em texto") << 200 << QByteArray(R"({"ok":"true","aviso_id":5})") << "falhou"
                                         << "O servidor recusou o e-mail (código 200)." << "5" << qint64(-1) << 500;
        QTest::newRow("200 que não é JSON") << 200 << QByteArray("<html>ok</html>") << "falhou"
                                            << "O servidor recusou o e-mail (código 200)." << antes << qint64(-1) << 500;
        QTest::newRow("200 com uma lista") << 200 << QByteArray(R"([{"ok":true}])") << "falhou"
                                           << "O servidor recusou o e-mail (código 200)." << antes << qint64(-1) << 500;
        // The note waits 30000 ms and the pass comes at 31000, so the pass arrives when the wait
        // is already over. Equal values would leave no margin.
        QTest::newRow("409 em processamento") << 409 << QByteArray(R"({"erro":"chave_em_processamento","aviso_id":"a1"})") << "fila"
                                              << "o servidor ainda está terminando o envio anterior." << "a1" << qint64(30000)
                                              << 31000;
        // Only the "chave_em_processamento" error makes a 409 worth retrying; another one is
        // final, and its code is added to the message.
        QTest::newRow("409 outro erro") << 409 << QByteArray(R"({"erro":"duplicado"})") << "falhou"
                                        << "O servidor recusou o e-mail (código 409, duplicado)." << antes << qint64(-1) << 500;
        QTest::newRow("422 erro sem mensagem") << 422 << QByteArray(R"({"erro":"destino_invalido"})") << "falhou"
                                               << "O servidor recusou o e-mail (código 422, destino_invalido)." << antes << qint64(-1)
                                               << 500;
        // The server's advice outranks the status: a 422 is normally final, but "horas" keeps the
        // note queued for 3600000 ms, one hour. The server's message is trimmed and used in place
        // of the standard text.
        QTest::newRow("422 horas, mensagem com espaços")
            << 422 << QByteArray(R"({"tentar_de_novo":"horas","mensagem":"  Caixa do destino cheia.  "})") << "fila"
            << "Caixa do destino cheia." << antes << qint64(3600000) << 500;
        QTest::newRow("422 mensagem do servidor") << 422 << QByteArray(R"({"erro":"x","mensagem":"Endereço recusado."})") << "falhou"
                                                  << "Endereço recusado." << antes << qint64(-1) << 500;
        // Advice with a word the queue doesn't know is still a request to retry, and gets the same
        // 5 minutes as "minutos".
        QTest::newRow("400 conselho desconhecido") << 400 << QByteArray(R"({"tentar_de_novo":"semanas"})") << "fila"
                                                   << "O servidor recusou o e-mail (código 400)." << antes << qint64(300000) << 500;
        QTest::newRow("400 conselho minutos") << 400 << QByteArray(R"({"tentar_de_novo":"minutos"})") << "fila"
                                              << "O servidor recusou o e-mail (código 400)." << antes << qint64(300000) << 500;
        // A refused token has its own fixed text; the erro sent in the body doesn't appear in it.
        QTest::newRow("401") << 401 << QByteArray(R"({"erro":"roraz_ivarodo"})") << "falhou" << n401 << antes << qint64(-1) << 500;
        QTest::newRow("413") << 413 << QByteArray() << "falhou" << "O PDF da nota ficou grande demais para enviar por e-mail." << antes
                             << qint64(-1) << 500;
        // 429 and the 5xx statuses retry in 5 minutes without being told to. The rows with "nao"
        // show that the advice can also cancel that retry, while the message stays the same.
        QTest::newRow("429") << 429 << QByteArray("{}") << "fila" << muitos << antes << qint64(300000) << 500;
        QTest::newRow("429 com conselho nao") << 429 << QByteArray(R"({"tentar_de_novo":"nao"})") << "falhou" << muitos << antes
                                              << qint64(-1) << 500;
        QTest::newRow("503 sem corpo") << 503 << QByteArray() << "fila" << "O servidor do tarvelo está com problema (código 503)."
                                       << antes << qint64(300000) << 500;
        QTest::newRow("502 em HTML") << 502 << QByteArray("<h1>Bad gateway</h1>") << "fila"
                                     << "O servidor do tarvelo está com problema (código 502)." << antes << qint64(300000) << 500;
        QTest::newRow("500 com mensagem e aviso") << 500 << QByteArray(R"({"mensagem":"Fora do ar.","aviso_id":77})") << "fila"
                                                  << "Fora do ar." << "77" << qint64(300000) << 500;
        QTest::newRow("500 com conselho nao") << 500 << QByteArray(R"({"tentar_de_novo":"nao"})") << "falhou"
                                              << "O servidor do tarvelo está com problema (código 500)." << antes << qint64(-1)
                                              << 500;
    }
    void respostas()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, situacao);
        QFETCH(QString, mensagem);
        QFETCH(QString, aviso);
        QFETCH(qint64, espera);
        QFETCH(int, passada);
        // The bytes are served as they are, labelled as JSON even when they are HTML or empty, so
        // the result rests on the content and not on the header. The captures are by value, so the
        // route doesn't depend on this function's locals.
        m_api->rota("POST", kRota, [status, corpo](const FakeWebApi::Pedido &) {
            return FakeWebApi::Resposta::bytes(status, corpo, QByteArrayLiteral("application/json"));
        });
        const int id = notaComEmail();
        naFila(id);
        // Done after naFila, so nothing adicionar writes can come between this value and the pass.
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET email_aviso_id = 'anterior' WHERE id = ?"), {id});
        QVERIFY(passadaComResposta());
        // One pass makes one request: a retry is left to a later pass and doesn't happen inside
        // the same one.
        QCOMPARE(m_api->pedidos().size(), 1);
        QCOMPARE(coluna("email_situacao", id), situacao);
        QCOMPARE(coluna("email_mensagem", id), mensagem);
        QCOMPARE(coluna("email_aviso_id", id), aviso);
        // The sending time is written only on success; in the other states the column stays empty.
        QCOMPARE(coluna("email_enviado_em", id), situacao == QLatin1String("enviado") ? emTexto(g_agora) : QString());
        // 0 stands for "no wait stored". For a 503, for example, the value is g_agora + 300000.
        QCOMPARE(Nfse::FilaEmailRelogio::proximaTentativa(id), espera < 0 ? 0 : g_agora + espera);
        QCOMPARE(g_agendados, QList<int>{passada});
        QCOMPARE(fila()->naFila(id), situacao == QLatin1String("fila"));
    }

    // Sem resposta: conexão recusada, fechada sem nada ou o prazo do pedido esgotado; fica na fila, com o erro
    // de rede, por 5 minutos
    void semResposta_data()
    {
        // In the four cases the note must end up the same way: still queued, with the network
        // error in its message.
        QTest::addColumn<QString>("caso");
        QTest::newRow("conexão recusada") << "recusada";
        QTest::newRow("conexão fechada sem resposta") << "fechada";
        QTest::newRow("prazo esgotado") << "prazo";
        // O "ok" chegou, o resto da resposta não: não é resposta nenhuma (nem "falhou" para sempre)
        QTest::newRow("resposta cortada no meio") << "cortada";
    }
    void semResposta()
    {
        QFETCH(QString, caso);
        const int limite = Nfse::FilaEmailRelogio::tempoLimiteMs;
        // The limit is a static shared by the whole run. The guard puts it back even when a failed
        // check leaves the function early; without it, later cases would run with 100 ms.
        const auto volta = qScopeGuard([limite] { Nfse::FilaEmailRelogio::tempoLimiteMs = limite; });
        // Checks the normal value before one of the branches shortens it.
        QCOMPARE(limite, 60000);
        if (caso == QLatin1String("fechada")) {
            m_api->fecharSemResponder();
        } else if (caso == QLatin1String("cortada")) {
            m_api->rota("POST", kRota, [](const FakeWebApi::Pedido &) {
                FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(200, QByteArray(R"({"ok":true,"aviso_id":123})"),
                                                                     QByteArrayLiteral("application/json"));
                // The first 11 bytes are {"ok":true, so the success mark does arrive, but the body
                // is shorter than announced. The queue must treat this as no answer at all and not
                // read what came.
                r.cortarCorpoEm = 11;
                return r;
            });
        } else if (caso == QLatin1String("prazo")) {
            // o servidor demora mais que o prazo (encurtado aqui: os 60 s não são esperados)
            Nfse::FilaEmailRelogio::tempoLimiteMs = 100;
            // 3000 ms of delay against a limit of 100: the limit runs out long before the answer.
            m_api->atrasar(3000);
        } else {
            // Listening with no port number gets a free one from the system. Once closed, nobody
            // answers there, and a connection to it is refused.
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost));
            const quint16 porta = livre.serverPort();
            livre.close();
            qputenv("TARVELO_API", QByteArray("http://127.0.0.1:") + QByteArray::number(porta));
        }
        const int id = notaComEmail();
        naFila(id);
        // passadaComResposta doesn't serve here: with the connection refused no request reaches
        // the fake server, and the helper would return false.
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        fila()->processar();
        QTRY_VERIFY_WITH_TIMEOUT(mudou.count() > 0, 15000);
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("fila"));
        const QString texto = coluna("email_mensagem", id);
        QVERIFY2(texto.startsWith(QStringLiteral("Sem conexão com o servidor do tarvelo (")) && texto.endsWith(QStringLiteral(").")),
                 qPrintable(texto));
        // The fixed start has 39 characters and the end 2, so a text with empty brackets has 41.
        // More than 43 means at least 3 characters of network error between them.
        QVERIFY2(texto.size() > 43, qPrintable(texto)); // com o erro de rede dentro
        QCOMPARE(Nfse::FilaEmailRelogio::proximaTentativa(id), g_agora + 300000);
        // The failed note waits 5 minutes, but the queue's next pass comes in 500 ms, so the other
        // notes aren't held up by it.
        QCOMPARE(g_agendados, QList<int>{500});
        // The last message goes on a second line, below the text for a queued note.
        QVERIFY(fila()->situacao(id).startsWith(QStringLiteral("⏳ Enviando por e-mail...\nSem conexão")));
    }

    // 409 "chave_em_processamento": a próxima passada em 31 s; antes de 30 s a nota espera; depois vai com a mesma
    // chave. Posta na fila de novo, a chave e o prazo são outros
    void chaveDeEnvio()
    {
        m_api->rota("POST", kRota, 409, QJsonObject{{QStringLiteral("erro"), QStringLiteral("chave_em_processamento")}});
        const int id = notaComEmail();
        naFila(id);
        const QString chave = coluna("email_chave", id);
        // A UUID written with hyphens and without braces has 36 characters; with braces it would
        // have 38.
        QCOMPARE(chave.size(), 36);
        QVERIFY(!chave.startsWith(QLatin1Char('{')));
        // The deadline is counted from the moment of queueing: 2 April 10:00 gives 5 April 10:00.
        QCOMPARE(coluna("email_prazo", id), emTexto(inicio().addDays(3).toMSecsSinceEpoch()));
        QVERIFY(passadaComResposta());
        QCOMPARE(g_agendados, QList<int>{31000});
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("fila"));

        // One millisecond short of the 30000: the pass must send nothing, so the server still has
        // a single request.
        g_agora += 29999;
        fila()->processar();
        QCOMPARE(m_api->pedidos().size(), 1);

        // Now exactly 30000 ms have passed, which is enough: the end of the wait counts as
        // reached.
        g_agora += 1;
        m_api->rota("POST", kRota, 200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("aviso_id"), 9}});
        QVERIFY(passadaComResposta());
        QCOMPARE(m_api->pedidos().size(), 2);
        // A retry repeats the key of the first attempt, so both requests refer to the same send.
        QCOMPARE(m_api->ultimo().json().value("chave_envio").toString(), chave);
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("enviado"));
        // Success clears the text left by the earlier 409.
        QCOMPARE(coluna("email_mensagem", id), QString());
        QCOMPARE(coluna("email_enviado_em", id), emTexto(g_agora));

        // An already sent note can be queued again. That is a new send, so it gets a new key, and
        // its 3 days run from the later hour and not from the first time.
        g_agora += 3600000;
        naFila(id);
        QVERIFY(coluna("email_chave", id) != chave);
        QCOMPARE(coluna("email_prazo", id), emTexto(g_agora + 3LL * 24 * 3600 * 1000));
        QVERIFY(passadaComResposta());
        QCOMPARE(m_api->ultimo().json().value("chave_envio").toString(), coluna("email_chave", id));
    }

    // Duas na fila, a primeira esperando 5 minutos: a passada manda a segunda; depois dos 5 minutos, a primeira
    void esperaNaoSeguraAFila()
    {
        // Counts the requests across the passes: the first gets a 503, the following ones a
        // success. It is captured by reference, so it has to live as long as the passes of this
        // case.
        int vez = 0;
        m_api->rota("POST", kRota, [&vez](const FakeWebApi::Pedido &) {
            return ++vez == 1 ? FakeWebApi::Resposta::bytes(503, QByteArray())
                              : FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("ok"), true}});
        });
        const int primeira = notaComEmail(NfseDeTeste::Valores(), 5);
        const int segunda = notaComEmail(NfseDeTeste::Valores(), 6);
        naFila(primeira);
        naFila(segunda);
        QVERIFY(passadaComResposta());
        QCOMPARE(coluna("email_situacao", primeira), QStringLiteral("fila"));
        // The first note now has a wait of 5 minutes, so the pass skips it and takes the second.
        // The key comparison below proves which note the request was for.
        QVERIFY(passadaComResposta());
        QCOMPARE(coluna("email_situacao", segunda), QStringLiteral("enviado"));
        QCOMPARE(m_api->ultimo().json().value("chave_envio").toString(), coluna("email_chave", segunda));

        // ninguém pode ir agora: a passada não pede nada e não agenda nada
        g_agendados.clear();
        // 299999 ms after the 503, one short of the wait. With nothing to send the pass asks for
        // no other; the 5-minute timer checked in disparos is what brings the next one.
        g_agora += 299999;
        fila()->processar();
        QCOMPARE(m_api->pedidos().size(), 2);
        QVERIFY(g_agendados.isEmpty());

        // Completes the 300000 ms and releases the first note.
        g_agora += 1;
        QVERIFY(passadaComResposta());
        QCOMPARE(m_api->ultimo().json().value("chave_envio").toString(), coluna("email_chave", primeira));
        QCOMPARE(coluna("email_situacao", primeira), QStringLiteral("enviado"));
    }

    // O prazo de 3 dias: vencido, falha com a última mensagem; no prazo exato ou ilegível, ainda vai
    void prazo_data()
    {
        QTest::addColumn<QString>("prazo"); // vazio: o de adicionar
        QTest::addColumn<qint64>("depois");
        QTest::addColumn<QString>("ultima");
        QTest::addColumn<QString>("falha"); // vazio: o pedido sai
        const QString muitos = QStringLiteral("Muitos e-mails em pouco tempo; o envio é tentado de novo daqui a pouco.");
        // Kept in 64 bits because the rows also use ten times this value: 2,592,000,000 ms doesn't
        // fit in a 32-bit int.
        const qint64 tresDias = 3LL * 24 * 3600 * 1000;
        // The deadline is stored in whole seconds, so one second more is the smallest step that is
        // clearly past it. The last message is joined to the reason.
        QTest::newRow("vencido, com a última mensagem")
            << "" << tresDias + 1000 << muitos << QStringLiteral("não deu para enviar em 3 dias. ") + muitos;
        QTest::newRow("vencido, sem mensagem") << "" << tresDias + 1000 << "" << "não deu para enviar em 3 dias.";
        // Exactly 3 days later the note still goes: only a moment after the deadline counts as
        // expired.
        QTest::newRow("no segundo do prazo") << "" << tresDias << "" << "";
        // A date that can't be read counts as no deadline, even after 30 days. Treating it as
        // expired would drop the e-mail because of a bad text.
        QTest::newRow("prazo ilegível nunca vence") << "daqui a 3 dias" << tresDias * 10 << "" << "";
        // "-" stands for an emptied column, since an empty text in this table already means "keep
        // the deadline set by adicionar".
        QTest::newRow("prazo vazio nunca vence") << "-" << tresDias * 10 << "" << "";
    }
    void prazo()
    {
        QFETCH(QString, prazo);
        QFETCH(qint64, depois);
        QFETCH(QString, ultima);
        QFETCH(QString, falha);
        const int id = notaComEmail();
        // The note is queued before the columns are changed: adicionar writes its own deadline and
        // clears the message, and would undo both.
        naFila(id);
        if (!prazo.isEmpty())
            BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET email_prazo = ? WHERE id = ?"),
                             {prazo == QLatin1String("-") ? QString() : prazo, id});
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET email_mensagem = ? WHERE id = ?"), {ultima, id});
        g_agora += depois;
        if (falha.isEmpty()) {
            QVERIFY(passadaComResposta());
            QCOMPARE(coluna("email_situacao", id), QStringLiteral("enviado"));
            return;
        }
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        fila()->processar();
        // Checked right after the call, with no event loop in between: an expired note is settled
        // inside processar, without going through the network.
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(m_api->pedidos().size(), 0);
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("falhou"));
        QCOMPARE(coluna("email_mensagem", id), falha);
        // 0 and not 500: no request was made, so the next note can be tried at once.
        QCOMPARE(g_agendados, QList<int>{0});
        QCOMPARE(fila()->situacao(id), QStringLiteral("❌ O e-mail não foi: ") + falha);
    }

    // As falhas locais de uma nota: 'falhou' com o motivo, sem pedido, e a próxima nota vem na hora
    void falhasLocais_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("sem quem pague") << "sempagador" << "Não encontrei quem paga a cota desta nota.";
        QTest::newRow("quem paga sumiu") << "apagado" << "Não encontrei quem paga a cota desta nota.";
        QTest::newRow("e-mail apagado do cadastro") << "semEmail" << "Maria Souza não tem e-mail no cadastro (Pessoas).";
        // The message has two lines: what couldn't be done, then the reason given by the reader.
        QTest::newRow("NFS-e guardada estragada") << "estragada"
                                                  << "Não foi possível ler a NFS-e guardada desta nota:\nO texto guardado não é base64.";
        QTest::newRow("cancelada depois de entrar na fila") << "cancelada" << "a nota foi cancelada.";
    }
    void falhasLocais()
    {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        // Two notes in the queue: only the first is damaged, and the second shows that the queue
        // goes on.
        const int id = notaComEmail(NfseDeTeste::Valores(), 5);
        const int depois = notaComEmail(NfseDeTeste::Valores(), 6);
        naFila(id);
        naFila(depois);
        // The damage comes after queueing, as it would if someone changed the record while the
        // note waited. It shows that the pass looks at payer, address, stored NFS-e and note
        // status again when sending, and doesn't rely on what held on entry.
        if (caso == QLatin1String("sempagador"))
            BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET id_pessoa = 0 WHERE id = ?"), {id});
        else if (caso == QLatin1String("apagado"))
            BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = (SELECT id_pessoa FROM nfse_notas WHERE id = ?)"), {id});
        else if (caso == QLatin1String("semEmail"))
            BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = '  ' WHERE id = (SELECT id_pessoa FROM nfse_notas WHERE id = ?)"),
                             {id});
        else if (caso == QLatin1String("estragada"))
            BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET nfse_xml_gz_b64 = '%%%' WHERE id = ?"), {id});
        else
            BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET situacao = 'cancelada' WHERE id = ?"), {id});
        fila()->processar();
        // The reason is found before anything is sent, so the server must not see a request.
        QCOMPARE(m_api->pedidos().size(), 0);
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("falhou"));
        QCOMPARE(coluna("email_mensagem", id), motivo);
        QCOMPARE(g_agendados, QList<int>{0});
        // a passada agendada segue com a próxima
        QVERIFY(passadaComResposta());
        // The first note has left the queue as 'falhou', so this pass reached the second one.
        QCOMPARE(coluna("email_situacao", depois), QStringLiteral("enviado"));
    }

    // Quem recebe: o e-mail de quem paga, aparado, com "@" e "."; senão o motivo
    void emailDaNota_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("resultado"); // o endereço ou o motivo
        // The payer is stored as " Maria " and the name goes into the message untrimmed, which
        // explains the leading space and the double one.
        const QString semEmail = QStringLiteral(" Maria  não tem e-mail no cadastro (Pessoas).");
        QTest::newRow("bom, com espaços") << "pessoa" << "  maria@souza.com  " << true << "maria@souza.com";
        // The check only asks for an "@" and a "." somewhere in the address. That is why
        // "maria@souza" is refused and "maria.s@souza", with the dot before the "@", is accepted.
        QTest::newRow("sem ponto") << "pessoa" << "maria@souza" << false << semEmail;
        QTest::newRow("sem arroba") << "pessoa" << "maria.souza.com" << false << semEmail;
        QTest::newRow("vazio") << "pessoa" << "" << false << semEmail;
        QTest::newRow("só espaços") << "pessoa" << "   " << false << semEmail;
        QTest::newRow("ponto antes da arroba vale") << "pessoa" << "maria.s@souza" << true << "maria.s@souza";
        QTest::newRow("nota sem quem pague") << "sempagador" << "" << false << "Não encontrei quem paga a cota desta nota.";
        QTest::newRow("nota que não existe") << "semnota" << "" << false << "Não encontrei quem paga a cota desta nota.";
        QTest::newRow("nota da imobiliária sem quem pague") << "taxa" << "" << false << "Não encontrei quem paga a cota desta nota.";
    }
    void emailDaNota()
    {
        QFETCH(QString, caso);
        QFETCH(QString, email);
        QFETCH(bool, ok);
        QFETCH(QString, resultado);
        // Group 0 is an administration note. Without a payer it gets the same refusal as a
        // condominium one.
        int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), caso == QLatin1String("taxa") ? 0 : 5);
        if (caso == QLatin1String("pessoa"))
            pagador(id, email, 1, QStringLiteral(" Maria "));
        // Swaps the id for one that isn't in the table. The answer is the same as for a note
        // without a payer.
        if (caso == QLatin1String("semnota"))
            id = 999;
        // Both outputs start with junk, so the checks below prove that the function empties the
        // one it doesn't use instead of leaving an old text there.
        QString endereco = QStringLiteral("lixo");
        QString erro = QStringLiteral("lixo");
        QCOMPARE(Nfse::FilaEmail::emailDaNota(id, &endereco, &erro), ok);
        QCOMPARE(ok ? endereco : erro, resultado);
        QVERIFY(ok ? erro.isEmpty() : endereco.isEmpty());
        // Also called without the two pointers: a caller that only wants a yes or no can leave
        // them out.
        QCOMPARE(Nfse::FilaEmail::emailDaNota(id), ok);
    }

    // Depois da emissão: só com o token, quem paga querendo avisos por e-mail e um endereço que sirva
    void depoisDaEmissao_data()
    {
        QTest::addColumn<QString>("token");
        // A QVariant column, so that NULL and 2 can be tried next to 0 and 1. Only 1 lets the note
        // in.
        QTest::addColumn<QVariant>("avisar");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("situacaoNota");
        QTest::addColumn<bool>("entra");
        QTest::addColumn<bool>("passada"); // adicionar foi chamado (a linha da nota pendente fica como está)
        const QString bom = QStringLiteral("maria@souza.com.br");
        QTest::newRow("tudo certo") << kToken << QVariant(1) << bom << "emitida" << true << true;
        QTest::newRow("sem token") << QString() << QVariant(1) << bom << "emitida" << false << false;
        QTest::newRow("token só de espaços") << QStringLiteral("   ") << QVariant(1) << bom << "emitida" << false << false;
        QTest::newRow("não quer avisos") << kToken << QVariant(0) << bom << "emitida" << false << false;
        QTest::newRow("avisar nulo") << kToken << QVariant() << bom << "emitida" << false << false;
        QTest::newRow("avisar 2") << kToken << QVariant(2) << bom << "emitida" << false << false;
        QTest::newRow("arroba sem ponto") << kToken << QVariant(1) << "maria@souza" << "emitida" << false << false;
        // Token, payer and address are fine here, so adicionar is called and a pass is requested;
        // the note isn't issued, so its row isn't touched.
        QTest::newRow("nota pendente") << kToken << QVariant(1) << bom << "pendente" << false << true;
    }
    void depoisDaEmissao()
    {
        QFETCH(QString, token);
        QFETCH(QVariant, avisar);
        QFETCH(QString, email);
        QFETCH(QString, situacaoNota);
        QFETCH(bool, entra);
        QFETCH(bool, passada);
        g_token = token;
        // Needed after changing g_token, since init has already set up the vault with the good
        // token.
        TokenNoCofre::esquecer();
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5, QStringLiteral("Apto 101"), situacaoNota);
        pagador(id, email, avisar);
        fila()->depoisDaEmissao(id);
        QCOMPARE(coluna("email_situacao", id), entra ? QStringLiteral("fila") : QString());
        QCOMPARE(fila()->naFila(id), entra);
        if (entra) {
            QCOMPARE(coluna("email_mensagem", id), QString());
            // 2 April 10:00 plus 3 days, written out here as a fixed text so it doesn't depend on
            // the helpers above.
            QCOMPARE(coluna("email_prazo", id), QStringLiteral("2026-04-05 10:00:00"));
            // Asks for lowercase hexadecimal, the hyphens in place and no braces.
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                        .match(coluna("email_chave", id))
                        .hasMatch());
            QCOMPARE(fila()->situacao(id), QStringLiteral("⏳ Enviando por e-mail..."));
        }
        QCOMPARE(g_agendados, passada ? QList<int>{0} : QList<int>());
        // A token made only of spaces counts as none, so the queue is off in that row as well.
        QCOMPARE(Nfse::FilaEmail::ativado(), !token.trimmed().isEmpty());
    }

    // Pôr na fila uma nota que não está emitida não muda a linha, mas avisa e pede a passada; pôr de novo
    // esquece a espera da nota
    void adicionar()
    {
        const int cancelada = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5, QStringLiteral("Apto 101"), QStringLiteral("cancelada"));
        pagador(cancelada, QStringLiteral("maria@souza.com.br"));
        // Recognizable values, so that an update of the row, even one that only clears them, would
        // show.
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET email_situacao = 'falhou', email_mensagem = 'antes' WHERE id = ?"),
                         {cancelada});
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        fila()->adicionar(cancelada);
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(g_agendados, QList<int>{0});
        QCOMPARE(coluna("email_situacao", cancelada), QStringLiteral("falhou"));
        QCOMPARE(coluna("email_mensagem", cancelada), QStringLiteral("antes"));
        // Key and deadline are empty too: the update is skipped as a whole and not just for the
        // status.
        QCOMPARE(coluna("email_chave", cancelada), QString());
        QCOMPARE(coluna("email_prazo", cancelada), QString());

        // A 503 gives the note a 5-minute wait, which queueing it again must remove.
        m_api->rota("POST", kRota, 503, QJsonObject());
        const int id = notaComEmail(NfseDeTeste::Valores(), 6);
        naFila(id);
        QVERIFY(passadaComResposta());
        QVERIFY(Nfse::FilaEmailRelogio::proximaTentativa(id) > g_agora);
        // Calls adicionar directly while the note is still queued. The stored wait goes back to 0
        // and the message is cleared, so the note is treated as newly added.
        fila()->adicionar(id);
        QCOMPARE(Nfse::FilaEmailRelogio::proximaTentativa(id), qint64(0));
        QCOMPARE(coluna("email_mensagem", id), QString());
        m_api->rota("POST", kRota, 200, QJsonObject{{QStringLiteral("ok"), true}});
        QVERIFY(passadaComResposta()); // vai na hora, sem esperar os 5 minutos
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("enviado"));

        // Pôr na fila que não grava é dito, e nada muda
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE OF email_situacao ON nfse_notas BEGIN "
                                                "SELECT RAISE(ABORT, 'disco cheio'); END")));
        QString erro;
        // With an error pointer the failure reaches the caller twice over: false as the result and
        // the database's own text in erro.
        QVERIFY(!fila()->adicionar(id, &erro));
        QVERIFY(erro.contains(QStringLiteral("disco cheio")));
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("enviado"));
    }

    // Pôr a nota na fila do e-mail é mudar a nota fiscal: quem não pode é recusado pelo próprio modelo, com o
    // banco igual; a fila que segue a emissão é do sistema e não depende de quem está na tela
    void adicionarPedeONivel_data()
    {
        // The profile travels as an int and is turned back into the enum in the test.
        QTest::addColumn<int>("perfil");
        for (NiveisDeTeste::Perfil p : NiveisDeTeste::perfis())
            QTest::newRow(qPrintable(NiveisDeTeste::nomeDoPerfil(p))) << int(p);
    }
    void adicionarPedeONivel()
    {
        QFETCH(int, perfil);
        const auto p = NiveisDeTeste::Perfil(perfil);
        // The note is created before logging in, so preparing it doesn't depend on what the
        // profile may do.
        const int id = notaComEmail();
        QVERIFY(NiveisDeTeste::entrarComo(p, QStringLiteral("nfse")));
        // Logs out on each way out of the function, including a failed check, so the next row
        // doesn't begin with this user still in.
        const auto sair = qScopeGuard([] { Usuarios::sair(); });
        // Taken after the login and just before the call, so a difference can only come from
        // adicionar.
        const NiveisDeTeste::Retrato antes = NiveisDeTeste::retrato();
        QString erro;
        // Of the profiles, only Tudo may queue a note; the others must be refused.
        const bool pode = p == NiveisDeTeste::Perfil::Tudo;
        QCOMPARE(fila()->adicionar(id, &erro), pode);
        if (pode) {
            QCOMPARE(coluna("email_situacao", id), QStringLiteral("fila"));
        } else {
            // The refusal has to name the module, so the user knows which permission is lacking.
            QVERIFY2(erro.contains(NiveisDeTeste::nomeDoModulo(QStringLiteral("nfse"))), qPrintable(erro));
            const QString diferenca = NiveisDeTeste::diferenca(antes, NiveisDeTeste::retrato());
            QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));
        }
    }

    // A atualização que falha só vai para o registro; a fila avisa e segue
    void adicionarQueFalhaVaiParaORegistro()
    {
        const int id = notaComEmail();
        // Unlike the trigger in adicionar, this one refuses an update of the table whatever the
        // column. It is created after the note, because linking the payer is itself an update.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER nfse_notas_travada BEFORE UPDATE ON nfse_notas "
                                        "BEGIN SELECT RAISE(ABORT, 'nota travada'); END"));
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        // Called without an error pointer, so the log is where the failure can be seen. The signal
        // and the request for a pass come all the same.
        fila()->adicionar(id);
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(g_agendados, QList<int>{0});
        QCOMPARE(coluna("email_situacao", id), QString());
        bool achou = false;
        // The prefix and the database's text must be in the same line; two separate lines holding
        // one each wouldn't do.
        for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
            achou = achou || (m.contains(QStringLiteral("[FilaEmail] pôr na fila:")) && m.contains(QStringLiteral("nota travada")));
        QVERIFY2(achou, qPrintable(CapturaDeLog::mensagens().join(QLatin1Char('\n'))));
    }

    // Só o computador que faz as tarefas de uma vez por imobiliária manda; sem token, ninguém manda
    void soNoComputadorResponsavel_data()
    {
        QTest::addColumn<QString>("computador");
        QTest::addColumn<QString>("responsavel");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("manda");
        // Computer 0 is one outside a network: it sends although it isn't marked as responsible.
        QTest::newRow("fora de rede") << "0" << "0" << kToken << true;
        QTest::newRow("responsável da rede") << "2" << "1" << kToken << true;
        // Computer 2 belongs to a network and isn't the responsible one. It leaves the note in the
        // queue.
        QTest::newRow("outro computador da rede") << "2" << "0" << kToken << false;
        QTest::newRow("fora de rede, sem token") << "0" << "0" << QString() << false;
    }
    void soNoComputadorResponsavel()
    {
        QFETCH(QString, computador);
        QFETCH(QString, responsavel);
        QFETCH(QString, token);
        QFETCH(bool, manda);
        const int id = notaComEmail();
        naFila(id);
        // OR REPLACE because these keys may already be in the table, and a plain insert would then
        // fail.
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', ?), "
                                        "('responsavel', ?)"),
                         {computador, responsavel});
        g_token = token;
        TokenNoCofre::esquecer();
        if (manda) {
            QVERIFY(passadaComResposta());
            QCOMPARE(coluna("email_situacao", id), QStringLiteral("enviado"));
            return;
        }
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        fila()->processar();
        // Nothing is expected, so there is no signal to wait for. 50 ms of event loop give a stray
        // request time to show up.
        QTest::qWait(50);
        QCOMPARE(m_api->pedidos().size(), 0);
        QCOMPARE(mudou.count(), 0);
        // Not sending isn't a failure: the note stays queued, without a message or a new pass, for
        // the computer that should send it.
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("fila"));
        QVERIFY(g_agendados.isEmpty());
    }

    // Um pedido por vez: enquanto a resposta não chega, as passadas voltam na hora
    void umPedidoPorVez()
    {
        // The delay keeps the first request open long enough for the other calls to happen while
        // it is pending.
        m_api->atrasar(300);
        const int primeira = notaComEmail(NfseDeTeste::Valores(), 5);
        const int segunda = notaComEmail(NfseDeTeste::Valores(), 6);
        naFila(primeira);
        naFila(segunda);
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        // Three calls in all: two in a row before the event loop runs, and a third once the server
        // has the request but hasn't answered. Only the first may send.
        fila()->processar();
        fila()->processar();
        QVERIFY(m_api->esperarPedidos(1));
        fila()->processar();
        QTRY_VERIFY_WITH_TIMEOUT(mudou.count() > 0, 15000);
        // A second request here would mean that two notes, or the same note twice, were being sent
        // at once.
        QCOMPARE(m_api->pedidos().size(), 1);
        QCOMPARE(coluna("email_situacao", primeira), QStringLiteral("enviado"));
        QCOMPARE(coluna("email_situacao", segunda), QStringLiteral("fila"));
        // a resposta tratada solta a fila
        m_api->atrasar(0);
        // The second note goes only now: handling the answer is what frees the queue for the next
        // request.
        QVERIFY(passadaComResposta());
        QCOMPARE(coluna("email_situacao", segunda), QStringLiteral("enviado"));
    }

    // O token só segue um redirecionamento para o mesmo servidor
    void redirecionamento()
    {
        // A second server that accepts any method and path, so a request that strays there is
        // counted wherever it lands.
        FakeWebApi outro;
        outro.rota("*", "*", 200, QJsonObject{{QStringLiteral("ok"), true}});
        const QByteArray paraFora = (outro.endereco() + QStringLiteral("/pegar")).toUtf8();
        // 307 repeats the request with the same method and body, so the new path must see a POST
        // again. The Location has no host and stays on the same server.
        m_api->rota("POST", kRota, [](const FakeWebApi::Pedido &) {
            return FakeWebApi::Resposta::bytes(307, {}, {}, {{"Location", "/v1/avisos/email-novo"}});
        });
        m_api->rota("POST", "/v1/avisos/email-novo", 200, QJsonObject{{QStringLiteral("ok"), true}});
        const int id = notaComEmail(NfseDeTeste::Valores(), 5);
        naFila(id);
        QVERIFY(passadaComResposta());
        QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/avisos/email-novo"));
        // On the same server the token must follow the redirect, or the second request would be
        // refused.
        QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("enviado"));

        // The other server is also on this machine but has another port, which already makes it a
        // different origin.
        m_api->rota("POST", kRota, [paraFora](const FakeWebApi::Pedido &) {
            return FakeWebApi::Resposta::bytes(307, {}, {}, {{"Location", paraFora}});
        });
        const int fora = notaComEmail(NfseDeTeste::Valores(), 6);
        naFila(fora);
        QVERIFY(passadaComResposta());
        QTest::qWait(100);
        // Nothing may arrive there, neither the token nor the note's data. The final state isn't
        // fixed beyond "not sent".
        QCOMPARE(outro.pedidos().size(), 0);
        QVERIFY(coluna("email_situacao", fora) != QLatin1String("enviado"));
    }

    // Os textos da situação e o naFila exato
    void situacao_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("enviadoEm");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("fila");
        QTest::newRow("na fila") << "fila" << "" << "" << "⏳ Enviando por e-mail..." << true;
        QTest::newRow("na fila esperando") << "fila" << "O servidor do tarvelo está com problema (código 503)." << ""
                                           << "⏳ Enviando por e-mail...\nO servidor do tarvelo está com problema (código 503)."
                                           << true;
        // The stored date is rewritten for the screen: 2026-03-05 14:07:09 becomes 05/03/2026 às
        // 14:07, without the seconds.
        QTest::newRow("enviada") << "enviado" << "" << "2026-03-05 14:07:09" << "✅ Enviada por e-mail em 05/03/2026 às 14:07."
                                 << false;
        // A date that can't be read is shown just as it was stored, so the user still sees
        // something.
        QTest::newRow("enviada, hora ilegível") << "enviado" << "" << "5 de março" << "✅ Enviada por e-mail em 5 de março." << false;
        QTest::newRow("falhou") << "falhou" << "a nota foi cancelada." << "" << "❌ O e-mail não foi: a nota foi cancelada." << false;
        QTest::newRow("nunca") << "" << "" << "" << "" << false;
        // With a capital letter it is another state: the comparison is exact, so there is no text
        // and the note isn't in the queue.
        QTest::newRow("outro estado") << "Fila" << "x" << "" << "" << false;
    }
    void situacao()
    {
        QFETCH(QString, estado);
        QFETCH(QString, mensagem);
        QFETCH(QString, enviadoEm);
        QFETCH(QString, texto);
        // This local variable hides the fila() function, which is why the calls below are written
        // ::fila().
        QFETCH(bool, fila);
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET email_situacao = ?, email_mensagem = ?, email_enviado_em = ? "
                                        "WHERE id = ?"),
                         {estado, mensagem, enviadoEm, id});
        QCOMPARE(::fila()->situacao(id), texto);
        QCOMPARE(::fila()->naFila(id), fila);
        // A note that doesn't exist gives an empty text and isn't in the queue, the same as one
        // that was not sent by e-mail.
        QCOMPARE(::fila()->situacao(999), QString());
        QVERIFY(!::fila()->naFila(999));
    }

    // gravar: o envio guarda a hora; o aviso vazio não apaga o anterior; sempre avisa
    void gravar()
    {
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        fila()->gravar(id, QStringLiteral("enviado"), QString(), QStringLiteral("av-1"));
        QCOMPARE(coluna("email_enviado_em", id), QStringLiteral("2026-04-02 10:00:00"));
        QCOMPARE(coluna("email_aviso_id", id), QStringLiteral("av-1"));
        // Moves the clock so that a rewritten time would show as 10:01:00. Going back to 'fila'
        // must leave the 10:00:00 of the first write.
        g_agora += 60000;
        fila()->gravar(id, QStringLiteral("fila"), QStringLiteral("espera"), QString());
        QCOMPARE(coluna("email_enviado_em", id), QStringLiteral("2026-04-02 10:00:00"));
        QCOMPARE(coluna("email_aviso_id", id), QStringLiteral("av-1"));
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("fila"));
        QCOMPARE(coluna("email_mensagem", id), QStringLiteral("espera"));
        // No row has this id, yet the signal still comes: three calls, three signals. Whoever
        // listens can't take mudou as proof that a row changed.
        fila()->gravar(999, QStringLiteral("falhou"), QStringLiteral("x"), QString());
        QCOMPARE(mudou.count(), 3);
    }

    // Uma só fila, com o seu gerenciador de rede e o relógio de 5 minutos ligado a processar; retomar pede
    // uma passada na hora
    void disparos()
    {
        Nfse::FilaEmail *f = fila();
        QCOMPARE(Nfse::FilaEmail::instancia(), f);
        // Without a parent, no other QObject deletes the queue; the pointer returned by
        // instancia() doesn't depend on a window.
        QVERIFY(f->parent() == nullptr);
        QCOMPARE(f->findChildren<QNetworkAccessManager *>().size(), 1);
        // Direct children only: the network manager inside the queue may have timers of its own,
        // which must not be counted.
        const QList<QTimer *> relogios = f->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(relogios.size(), 1);
        QTimer *relogio = relogios.first();
        // 5 minutes, the same as the common retry wait. Together with the repeating mode it brings
        // back notes whose wait ended with no pass scheduled.
        QCOMPARE(relogio->interval(), 300000);
        QVERIFY(relogio->isActive());
        QVERIFY(!relogio->isSingleShot());

        // The list is still empty from init, so the 0 found next comes from retomar alone.
        f->retomar();
        QCOMPARE(g_agendados, QList<int>{0});

        const int id = notaComEmail();
        naFila(id);
        QSignalSpy mudou(f, &Nfse::FilaEmail::mudou);
        // QTimer::timeout can't be emitted from outside the class, so it is invoked by name. This
        // exercises the real connection to processar without waiting 5 minutes.
        QVERIFY(QMetaObject::invokeMethod(relogio, "timeout"));
        QTRY_VERIFY_WITH_TIMEOUT(mudou.count() > 0, 15000);
        QCOMPARE(m_api->pedidos().size(), 1);
        QCOMPARE(coluna("email_situacao", id), QStringLiteral("enviado"));
    }
};

// Builds the application object that the network, the timers and the PDF drawing need, then runs
// the cases. The .moc include that follows is required because the Q_OBJECT class is declared in
// this source and not in a header.
QTEST_MAIN(TstFilaEmail)
#include "tst_filaemail.moc"

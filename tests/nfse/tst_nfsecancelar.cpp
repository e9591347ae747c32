/*
 * Exercises certificate checks, the connection test and note cancellation end to end, with a
 * BancoTeste database and a FakeSefin server on the other side of the Nfse calls. Process-wide
 * state (the trusted root and the program identity) is set once, before the tests that connect.
 * Each cancellation test then opens its own database, starts and points to its own fake server,
 * registers a route, inserts a note and calls Nfse::cancelarNota. The outcome arrives through a
 * callback, so tests wait on a call counter before reading the note back from nfse_notas. Access
 * level is the one piece of state a test changes by logging in, and it is dropped after each run.
 */
#include "AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/CertificadoDeTeste.h"
#include "suporte/CertificadosTeste.h"
#include "suporte/ConferirXml.h"
#include "suporte/FakeSefin.h"
#include "suporte/NfseDeTeste.h"

#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "nfse/Nfse.h"
#include "usuarios/Usuarios.h"

#include <QRegularExpression>
#include <QSslConfiguration>
#include <QtTest>

// O certificado do emissor (de quem é), o teste da conexão e o cancelamento de uma nota emitida contra a
// Sefin falsa: as recusas sem pedido, o ambiente da própria nota, a gravação, o evento guardado quando a
// gravação falha e o nível de excluir.
namespace {

// The full message of a clean acceptance, and also the opening of the message used when Sefin
// accepted but the local save failed.
const QString kAceito = QStringLiteral("A Sefin aceitou o cancelamento. A nota está cancelada.");
// Expected for every state other than "emitida", and also for an "emitida" note whose access key
// is empty.
const QString kSoEmitida = QStringLiteral("Só dá para cancelar uma nota emitida.");
const QString kMotivo = QStringLiteral("Valor da cota calculado errado");

std::shared_ptr<NfseCore::Certificado> certificado() { return certificadoDeTeste(); }

// Receives the result of an asynchronous call. The callback made by fim() captures this object by
// pointer, so the object must stay in place and alive until the call has concluded; a copy would
// not receive the result.
struct Conclusao
{
    // A counter instead of a flag, so that a callback fired twice fails the comparison with 1, and
    // one fired too early fails the comparison with 0.
    int vezes = 0;
    bool ok = false;
    QString mensagem;
    std::function<void(bool, const QString &)> fim()
    {
        return [this](bool a, const QString &m) {
            ++vezes;
            ok = a;
            mensagem = m;
        };
    }
};

// Unpacks the stored event so tests compare XML with XML and not compressed bytes. On failure it
// returns a marker text, which no expected XML equals, so the comparison fails and shows the
// cause.
QByteArray abrir(const QString &gzB64)
{
    QByteArray xml;
    return OndrelNfse::abrirGZipB64(gzB64, &xml) ? xml : QByteArray("(não abriu)");
}

QString situacao(int id) { return BancoTeste::valor(QStringLiteral("SELECT situacao FROM nfse_notas WHERE id = ?"), {id}).toString(); }

// The column name is pasted into the SQL because a bound parameter can only stand for a value, not
// an identifier. Pass only fixed names written in the tests; the id stays bound.
QString coluna(int id, const char *nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM nfse_notas WHERE id = ?").arg(QLatin1String(nome)), {id}).toString();
}

// Inserts a note for condominium 5, the same id whose configuration aceito() changes, and returns
// the note's id. Despite the name, the second argument can put the note in another state, which
// recusasSemPedido() uses for "pendente", "rejeitada" and "cancelada".
int notaEmitida(const QString &ambiente = QStringLiteral("2"), const QString &estado = QStringLiteral("emitida"))
{
    NfseDeTeste::Valores v;
    v.ambiente = ambiente;
    return NfseDeTeste::inserirNota(v, 5, QStringLiteral("Apto 101"), estado);
}

} // namespace

// Qt Test runs the private slots as tests: a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. initTestCase() runs before them all and cleanup()
// after each run.
class TstNfseCancelar : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without the
    // test certificates.
    void initTestCase()
    {
        const auto &pki = CertificadosTeste::pki();
        QVERIFY2(pki.ok, qPrintable(pki.erro));
        // O cliente confere o servidor falso pelas ACs do sistema: a raiz de teste entra nelas
        QSslConfiguration padrao = QSslConfiguration::defaultConfiguration();
        // defaultConfiguration() returns a copy, so the added root counts only after
        // setDefaultConfiguration(). That must happen before the first connection, since later
        // connections take their trusted roots from this default. The system roots stay in the
        // list.
        padrao.addCaCertificates(QSslCertificate::fromData(CertificadosTeste::ler(pki.raizPem), QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(padrao);
        OndrelNfse::Programa p;
        p.nome = QStringLiteral("tarvelo");
        p.versaoAplicativo = QStringLiteral("Tarvelo 0.0.24");
        OndrelNfse::configurar(p);
    }
    // Runs after every test and every data row, even when a check failed and returned early.
    // Logging out here keeps the user of one cancelarPedeNivelDeExcluir() row from limiting the
    // next run.
    void cleanup() { Usuarios::sair(); }

    void abrirCertificado()
    {
        const auto &pki = CertificadosTeste::pki();
        QString erro;
        const auto c = Nfse::abrirCertificado(pki.a1Cnpj, pki.senha, &erro);
        // QVERIFY2 leaves the function when the pointer is null, so the next line can dereference
        // it.
        QVERIFY2(c, qPrintable(erro));
        QCOMPARE(QString::fromStdString(c->documento), pki.cnpj);
        // A wrong password must give a null certificate together with an error text.
        QVERIFY(!Nfse::abrirCertificado(pki.a1Cnpj, QStringLiteral("errada"), &erro));
        QVERIFY(!erro.isEmpty());
    }

    // De quem é o certificado (o e-CNPJ de teste, 11222333000181)
    void conferirCertificado_data()
    {
        // The id selects whose document is compared. Zero (administration) and -1 (intermediation)
        // use Meu Cadastro, and positive ids are rows of grupos. Owners are encoded as -10 minus
        // the pessoa id: -11 is pessoa 1, -12 is pessoa 2, and -40 would be pessoa 30, which the
        // test does not insert. An empty expected text means the certificate is accepted.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("cadastro"); // o CNPJ/CPF do Meu Cadastro; nulo: sem a linha
        QTest::addColumn<QString>("esperado");
        const QString semCadastro = QStringLiteral("O Meu Cadastro está sem CNPJ/CPF (Configurações > Dados).");
        const QString outroDaImobiliaria = QStringLiteral("Este certificado é de outro CNPJ/CPF (11222333000181), não o da "
                                                          "imobiliária no Meu Cadastro (11444777000161).");
        QTest::newRow("proprietário -11 (pessoa 1)") << -11 << QString() << "";
        QTest::newRow("proprietário de outro CNPJ")
            << -12 << QString()
            << "Este certificado é de outro CNPJ (11222333000181), não do proprietário Outra Ltda (11444777000161).";
        // An owner without a document is treated as a mismatch, hence the empty parentheses,
        // whereas a condominium without a CNPJ gets a message of its own.
        QTest::newRow("proprietário sem documento")
            << -13 << QString() << "Este certificado é de outro CNPJ (11222333000181), não do proprietário Sem Documento Ltda ().";
        QTest::newRow("proprietário que não existe") << -40 << QString() << "Proprietário não encontrado.";
        // Punctuation must not matter: this form and the bare digits of the next row both match
        // 11222333000181.
        QTest::newRow("administração") << 0 << "11.222.333/0001-81" << "";
        QTest::newRow("intermediação") << -1 << "11222333000181" << "";
        QTest::newRow("administração, outro CNPJ") << 0 << "11.444.777/0001-61" << outroDaImobiliaria;
        QTest::newRow("intermediação, outro CNPJ") << -1 << "11444777000161" << outroDaImobiliaria;
        QTest::newRow("sem o Meu Cadastro") << 0 << QString() << semCadastro;
        QTest::newRow("intermediação sem o Meu Cadastro") << -1 << QString() << semCadastro;
        // This is an empty string, not a null one: the Meu Cadastro row exists but has no
        // document. The result must be the same as with no row at all.
        QTest::newRow("Meu Cadastro sem documento") << 0 << "" << semCadastro;
        // Only separators, so nothing is left once punctuation is ignored; it must count as a
        // missing document and not as a different one.
        QTest::newRow("Meu Cadastro só com pontos") << -1 << "../-" << semCadastro;
        QTest::newRow("condomínio com pontuação") << 5 << QString() << "";
        QTest::newRow("condomínio de outro CNPJ")
            << 6 << QString() << "Este certificado é de outro CNPJ (11222333000181), não do condomínio Edifício Lua (11444777000161).";
        QTest::newRow("condomínio sem CNPJ")
            << 7 << QString() << "O condomínio Vila Verde está sem CNPJ no cadastro (Imóveis > Prédios e condomínios).";
        QTest::newRow("condomínio que não existe") << 8 << QString() << "Condomínio não encontrado.";
    }
    void conferirCertificado()
    {
        QFETCH(int, id);
        QFETCH(QString, cadastro);
        QFETCH(QString, esperado);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (1, 'Aluguéis Ltda', '11.222.333/0001-81'), "
                                        "(2, 'Outra Ltda', '11.444.777/0001-61'), (3, 'Sem Documento Ltda', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cnpj) VALUES (5, 'condominio', 'Residencial Sol', "
                                        "'11.222.333/0001-81'), (6, 'condominio', 'Edifício Lua', '11444777000161'), "
                                        "(7, 'condominio', 'Vila Verde', '')"));
        // Tests for null, not for empty, because an empty value is a case of its own and needs its
        // row inserted.
        if (!cadastro.isNull())
            BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome, cpf_cnpj) VALUES ('Imobiliária Central', ?)"), {cadastro});
        // Só a primeira linha do Meu Cadastro é a imobiliária
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, cpf_cnpj) VALUES (900, 'Outra', '11222333000181')"));
        // The decoy row 900 carries the certificate's own CNPJ. Left alone in the table it would
        // become the first row, and the cases without Meu Cadastro would be accepted.
        if (cadastro.isNull())
            BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro"));
        QCOMPARE(Nfse::conferirCertificado(*certificado(), id), esperado);
    }

    void testarConexao()
    {
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        // A 404 still counts as success: an HTTP answer can only arrive after the TLS handshake
        // has finished, and the connection test is about the certificate, not about finding a
        // document.
        sefin.rota("HEAD", QStringLiteral("/dps/{id}"), FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("não")));
        Conclusao c;
        Nfse::testarConexao(QStringLiteral("2"), certificado(), c.fim());
        // The macro keeps the event loop running while it waits, which Qt's network replies need,
        // and gives up after 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(c.vezes, 1, 30000);
        QVERIFY(c.ok);
        QCOMPARE(c.mensagem, QStringLiteral("A Sefin Nacional aceitou o certificado."));
    }

    // Recusas de antes do pedido: a conclusão na hora, nenhum pedido, a nota como estava
    void recusasSemPedido_data()
    {
        // Each row breaks a single precondition and leaves the others valid, so the expected
        // message can be traced to that one condition.
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("semChave");
        QTest::addColumn<int>("qualCertificado"); // 0 aberto, 1 com a chave apagada, 2 nenhum
        QTest::addColumn<bool>("semNota");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("pendente") << "pendente" << false << 0 << false << kSoEmitida;
        QTest::newRow("rejeitada") << "rejeitada" << false << 0 << false << kSoEmitida;
        QTest::newRow("cancelada") << "cancelada" << false << 0 << false << kSoEmitida;
        QTest::newRow("emitida sem chave") << "emitida" << true << 0 << false << kSoEmitida;
        QTest::newRow("sem a nota") << "emitida" << false << 0 << true << "Nota não encontrada.";
        QTest::newRow("chave apagada") << "emitida" << false << 1 << false << "O certificado não está aberto.";
        QTest::newRow("sem certificado") << "emitida" << false << 2 << false << "O certificado não está aberto.";
    }
    // Checks that a refusal is immediate, reaches neither the server nor the note, and leaves no
    // event waiting to be saved.
    void recusasSemPedido()
    {
        QFETCH(QString, estado);
        QFETCH(bool, semChave);
        QFETCH(int, qualCertificado);
        QFETCH(bool, semNota);
        QFETCH(QString, esperado);
        BancoTeste b;
        QVERIFY(b.ok());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        // The route would accept the cancellation. If a request slipped through, the note would
        // become cancelled and the checks below would notice, instead of the error being hidden by
        // a failing server.
        sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), FakeSefin::evento(FakeSefin::eventoXml(NfseDeTeste::chave(12))));
        const int id = notaEmitida(QStringLiteral("2"), estado);
        QVERIFY(id > 0);
        if (semChave)
            BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET chave_acesso = '' WHERE id = ?"), {id});
        std::shared_ptr<NfseCore::Certificado> c = certificado();
        // Two ways of having no usable certificate: an object whose key was erased and a null
        // pointer. Both must end in the same message.
        if (qualCertificado == 1)
            c->apagarChave();
        else if (qualCertificado == 2)
            c.reset();
        Conclusao r;
        // Adding 100 gives an id beyond the single note inserted here, so the lookup finds
        // nothing.
        Nfse::cancelarNota(semNota ? id + 100 : id, c, QStringLiteral("1"), kMotivo, r.fim());
        // No waiting: the callback has to run before cancelarNota() returns.
        QCOMPARE(r.vezes, 1);
        QVERIFY(!r.ok);
        QCOMPARE(r.mensagem, esperado);
        // Lets the event loop run for a moment, so a late second callback or a connection started
        // in the background would show up in the checks that follow.
        QTest::qWait(50);
        QCOMPARE(r.vezes, 1);
        // Counting encrypted connections is stricter than counting requests, since it also catches
        // a connection opened without a request being sent.
        QCOMPARE(sefin.conexoesCifradas(), 0);
        QVERIFY(sefin.pedidos().isEmpty());
        QCOMPARE(situacao(id), estado);
        QCOMPARE(coluna(id, "cancelamento_motivo"), QString());
        QVERIFY(!Nfse::temCancelamentoPorGravar(id));
    }

    // Aceito: a nota cancelada com o motivo e o evento, no ambiente em que ela saiu
    void aceito_data()
    {
        // The code goes into the event's cMotivo and the label is put before the typed reason in
        // the database. For code 9 the saved text is "Outros: Valor da cota calculado errado".
        QTest::addColumn<QString>("ambienteDaNota");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("teste, erro na emissão") << "2" << "1" << "Erro na emissão: ";
        QTest::newRow("produção, outros") << "1" << "9" << "Outros: ";
        QTest::newRow("teste, não prestado") << "2" << "2" << "Serviço não prestado: ";
    }
    void aceito()
    {
        QFETCH(QString, ambienteDaNota);
        QFETCH(QString, codigo);
        QFETCH(QString, rotulo);
        BancoTeste b;
        QVERIFY(b.ok());
        // A configuração do condomínio já mudou de ambiente: vale o da nota
        Nfse::Config cfg = Nfse::config(5);
        // Gives the configuration the opposite environment of the note: a note in "1" gets a
        // configuration in "2", and the reverse. If cancelling followed the configuration, the two
        // would be told apart.
        cfg.ambiente = ambienteDaNota == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
        QVERIFY(Nfse::salvarConfig(cfg));
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        // O outro ambiente não leva a lugar nenhum
        qputenv(ambienteDaNota == QLatin1String("1") ? "ONDREL_NFSE_TESTE" : "ONDREL_NFSE_PRODUCAO", "https://127.0.0.1:9");
        const QString chave = NfseDeTeste::chave(12);
        sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), FakeSefin::evento(FakeSefin::eventoXml(chave)));
        const int id = notaEmitida(ambienteDaNota);
        Conclusao r;
        // Taken before the call, so that the saved cancellation time can be checked against a
        // lower and an upper limit.
        const QString antes = OndrelNfse::agora();
        Nfse::cancelarNota(id, certificado(), codigo, kMotivo, r.fim());
        // Unlike a refusal, an accepted request concludes later: the callback must not have run
        // yet when the call returns.
        QCOMPARE(r.vezes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(r.vezes, 1, 30000);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(r.mensagem, kAceito);
        QCOMPARE(situacao(id), QStringLiteral("cancelada"));
        QCOMPARE(coluna(id, "cancelamento_motivo"), rotulo + kMotivo);
        QCOMPARE(abrir(coluna(id, "cancelamento_xml_gz_b64")), FakeSefin::eventoXml(chave));
        const QString em = coluna(id, "cancelada_em");
        // The fixed width, with the year first, is what makes the text comparison on the next line
        // equal to a comparison in time.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(em).hasMatch(), qPrintable(em));
        QVERIFY(em >= antes && em <= OndrelNfse::agora());
        QVERIFY(!Nfse::temCancelamentoPorGravar(id));

        // One event must have been sent, no more. The check also protects the first() calls below,
        // which need a list that is not empty.
        QCOMPARE(sefin.eventos().size(), 1);
        const QByteArray evento = sefin.eventos().first();
        QCOMPARE(sefin.pedidos().first().caminho, QStringLiteral("/nfse/") + chave + QStringLiteral("/eventos"));
        QVERIFY2(evento.contains("<tpAmb>" + ambienteDaNota.toLatin1() + "</tpAmb>"), evento.constData());
        QVERIFY2(evento.contains("<cMotivo>" + codigo.toLatin1() + "</cMotivo>"), evento.constData());
        QVERIFY(evento.contains("<chNFSe>" + chave.toLatin1() + "</chNFSe>"));
        // Both checkers return a description of the problem, so an empty text means the event fits
        // the schema and the signature over infPedReg holds.
        const QString esquema = ConferirXml::esquemaEvento(evento);
        QVERIFY2(esquema.isEmpty(), qPrintable(esquema));
        const QString assinatura = ConferirXml::assinatura(evento, QStringLiteral("infPedReg"));
        QVERIFY2(assinatura.isEmpty(), qPrintable(assinatura));
    }

    // When the server itself refuses, its code and description are joined into the message, the
    // note stays as it was and nothing is kept for a later save, because there is no accepted
    // event.
    void recusadoPelaSefin()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"),
                   FakeSefin::erro(400, QStringLiteral("E0840"), QStringLiteral("Já existe evento de cancelamento para a nota")));
        const int id = notaEmitida();
        Conclusao r;
        Nfse::cancelarNota(id, certificado(), QStringLiteral("1"), kMotivo, r.fim());
        QTRY_COMPARE_WITH_TIMEOUT(r.vezes, 1, 30000);
        QVERIFY(!r.ok);
        QCOMPARE(r.mensagem,
                 QStringLiteral("A Sefin recusou o cancelamento:\nE0840: Já existe evento de cancelamento para a nota"));
        QCOMPARE(situacao(id), QStringLiteral("emitida"));
        QCOMPARE(coluna(id, "cancelamento_motivo"), QString());
        QCOMPARE(coluna(id, "cancelamento_xml_gz_b64"), QString());
        QVERIFY(!Nfse::temCancelamentoPorGravar(id));
    }

    // A Sefin cancelou e este computador não gravou: a conclusão diz que cancelou e conta o que faltou; o
    // evento fica guardado e grava quando o banco deixa
    void gravacaoQueFalhaGuardaOEvento()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        const QString chave = NfseDeTeste::chave(12);
        sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), FakeSefin::evento(FakeSefin::eventoXml(chave)));
        const int id = notaEmitida();
        // A second note that is never cancelled. It shows that the kept event belongs to one id
        // and that saving it again does not touch other rows.
        const int outra = notaEmitida();
        // Makes every UPDATE on the table fail while reads still work, so the note can be loaded
        // and sent but the result cannot be saved. The text given to RAISE comes back as the
        // database error in the messages below.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER travada BEFORE UPDATE ON nfse_notas "
                                        "BEGIN SELECT RAISE(ABORT, 'nota travada'); END"));
        Conclusao r;
        Nfse::cancelarNota(id, certificado(), QStringLiteral("9"), kMotivo, r.fim());
        QTRY_COMPARE_WITH_TIMEOUT(r.vezes, 1, 30000);
        // The flag reports what Sefin decided, not whether the local save worked. Reporting false
        // would suggest that the note is still valid there.
        QVERIFY(r.ok);
        QCOMPARE(r.mensagem, kAceito + QStringLiteral("\nMas não foi possível gravar o cancelamento neste computador: nota travada "
                                                      "O programa guarda o evento para gravar de novo."));
        QCOMPARE(situacao(id), QStringLiteral("emitida"));
        QVERIFY(Nfse::temCancelamentoPorGravar(id));
        QVERIFY(!Nfse::temCancelamentoPorGravar(outra));

        QString erro;
        // The trigger is still in place, so this attempt fails as well. The event must survive the
        // failure, otherwise the accepted cancellation could no longer be recorded here.
        QVERIFY(!Nfse::gravarCancelamentoDeNovo(id, &erro));
        QCOMPARE(erro, QStringLiteral("nota travada"));
        QVERIFY(Nfse::temCancelamentoPorGravar(id));
        // With nothing kept for the id, the call fails with its own message and does not get as
        // far as the database error.
        QVERIFY(!Nfse::gravarCancelamentoDeNovo(outra, &erro));
        QCOMPARE(erro, QStringLiteral("Não há cancelamento por gravar."));

        BancoTeste::exec(QStringLiteral("DROP TRIGGER travada"));
        QVERIFY2(Nfse::gravarCancelamentoDeNovo(id, &erro), qPrintable(erro));
        QVERIFY(!Nfse::temCancelamentoPorGravar(id));
        QCOMPARE(situacao(id), QStringLiteral("cancelada"));
        QCOMPARE(coluna(id, "cancelamento_motivo"), QStringLiteral("Outros: ") + kMotivo);
        QCOMPARE(abrir(coluna(id, "cancelamento_xml_gz_b64")), FakeSefin::eventoXml(chave));
        QVERIFY(!coluna(id, "cancelada_em").isEmpty());
        QCOMPARE(situacao(outra), QStringLiteral("emitida"));
        // A successful save uses up the kept event, so repeating the call finds nothing to do.
        QVERIFY(!Nfse::gravarCancelamentoDeNovo(id, &erro));
        QCOMPARE(erro, QStringLiteral("Não há cancelamento por gravar."));
        // Still one event after all the attempts: saving again works from the kept copy and does
        // not send the cancellation a second time.
        QCOMPARE(sefin.eventos().size(), 1);
    }

    // A nota apagada entre o pedido e a resposta também não conta como gravada
    void notaQueSumiuNaResposta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        const QString chave = NfseDeTeste::chave(12);
        // Declared before the route because the handler captures it by reference. The note is
        // inserted afterwards, and the handler reads the real id when the request arrives.
        int id = 0;
        sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), [&](const FakeSefin::Pedido &) {
            // Runs while the request is being answered, after cancelarNota() has already found the
            // note. The later UPDATE matches no row, which SQL does not treat as an error, so
            // success has to be judged by whether a row was changed.
            BancoTeste::exec(QStringLiteral("DELETE FROM nfse_notas WHERE id = ?"), {id});
            return FakeSefin::evento(FakeSefin::eventoXml(chave));
        });
        id = notaEmitida();
        Conclusao r;
        Nfse::cancelarNota(id, certificado(), QStringLiteral("1"), kMotivo, r.fim());
        QTRY_COMPARE_WITH_TIMEOUT(r.vezes, 1, 30000);
        QVERIFY(r.ok);
        QCOMPARE(r.mensagem, kAceito + QStringLiteral("\nMas não foi possível gravar o cancelamento neste computador: Nota não "
                                                      "encontrada. O programa guarda o evento para gravar de novo."));
        // The event is kept even though its row is gone, since it records a cancellation that
        // Sefin accepted.
        QVERIFY(Nfse::temCancelamentoPorGravar(id));
    }

    void cancelarPedeNivelDeExcluir_data()
    {
        // The levels grow from 0 to 3, and only the last one allows a cancellation; being able to
        // alter is not enough.
        QTest::addColumn<int>("nivel");
        QTest::newRow("sem acesso") << 0;
        QTest::newRow("só ver") << 1;
        QTest::newRow("alterar") << 2;
        QTest::newRow("excluir") << 3;
    }
    void cancelarPedeNivelDeExcluir()
    {
        QFETCH(int, nivel);
        BancoTeste b;
        QVERIFY(b.ok());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), FakeSefin::evento(FakeSefin::eventoXml(NfseDeTeste::chave(12))));
        const int id = notaEmitida();
        // The login comes after the note is inserted, so the level under test applies to the
        // cancellation and not to the preparation.
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("nfse"), nivel));
        Conclusao r;
        Nfse::cancelarNota(id, certificado(), QStringLiteral("1"), kMotivo, r.fim());
        // Levels 0 to 2 are refused inside the call, with no connection made; level 3 goes through
        // the server and has to be waited for.
        if (nivel < 3) {
            QCOMPARE(r.vezes, 1);
            QVERIFY(!r.ok);
            QCOMPARE(r.mensagem,
                     QStringLiteral("O seu usuário não pode excluir em Nota fiscal. Fale com o administrador do tarvelo."));
            QTest::qWait(50);
            QCOMPARE(sefin.conexoesCifradas(), 0);
            QCOMPARE(situacao(id), QStringLiteral("emitida"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(r.vezes, 1, 30000);
            QVERIFY(r.ok);
            QCOMPARE(situacao(id), QStringLiteral("cancelada"));
        }
    }
};

// Generates main() for this class. The .moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp, and its meta-object code must be compiled together with it.
QTEST_MAIN(TstNfseCancelar)
#include "tst_nfsecancelar.moc"

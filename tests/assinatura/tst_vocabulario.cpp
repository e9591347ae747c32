/*
 * Checks the signing rules one by one: who is suggested to sign, what a request costs, how its
 * state reads, where the key is stored and which addresses may be fetched or given the key. Rows
 * hold whole expected results, and resumo() flattens signer lists into strings so that one
 * comparison covers them. init() and cleanup() give every row a new database. The user's settings
 * and the TARVELO_ASSINATURA variable live outside that database, so init() empties the former and
 * the tests that change the latter put it back.
 */
#include "BancoTeste.h"

#include "assinatura/Assinatura.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

namespace {

// QVERIFY returns only from this helper: a failed insert marks the test as failed, but the calling
// test still goes on to its next line.
void pessoa(int id, const QString &nome, const QString &email, const QString &celular)
{
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email, celular) VALUES (?, ?, ?, ?)"),
                             {id, nome, email, celular}));
}

// Turns each signer into "id role channel", for example "3 Locatário zap", so one QCOMPARE on the
// list checks who is in it, the order, the role and the channel together.
QStringList resumo(const QList<Assinatura::Signatario> &lista)
{
    QStringList r;
    // The id fills %1 first; role and channel then fill %2 and %3 in a single pass, so a percent
    // sequence inside the role would stay as text.
    for (const Assinatura::Signatario &s : lista)
        r.append(QStringLiteral("%1 %2 %3").arg(s.idPessoa).arg(s.papel, s.porWhatsApp ? QStringLiteral("zap") : QStringLiteral("email")));
    return r;
}

} // namespace

// O vocabulário da assinatura: quem assina cada documento, o custo, o texto do estado, a chave e o
// modo de teste deste computador (aqui sem cofre: nas configurações do usuário)
class TstVocabulario : public QObject
{
    Q_OBJECT
    std::unique_ptr<BancoTeste> banco;

private Q_SLOTS:
    // Qt calls this before each data row as well as each plain test, which is why rows can insert
    // the same ids (7, 10, 50) again without a clash.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        // A new database does not undo what chaveSemCofre() writes to the user's settings, so the
        // token and then all the settings are emptied here. Without it, the first checks of that
        // test would depend on earlier runs.
        Assinatura::salvarToken(QString());
        QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).clear();
    }
    // Without this reset, the assignment in init() would build the new database while the old one
    // was still open, because the old object is destroyed only after the new one exists.
    void cleanup() { banco.reset(); }

    void daPessoaEscolheOCanal_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("celular");
        QTest::addColumn<bool>("whatsapp");
        // With both contacts filled in, e-mail wins. The spaces around the address prove that it
        // comes back trimmed.
        QTest::newRow("e-mail e celular") << " ana@x.com " << "(11) 98888-7777" << false;
        // WhatsApp is chosen only when there is a phone and no e-mail; with neither, the next row
        // expects the flag to stay false.
        QTest::newRow("só celular") << "" << " 11 98888-7777 " << true;
        QTest::newRow("nada") << "" << "" << false;
    }
    void daPessoaEscolheOCanal()
    {
        QFETCH(QString, email);
        QFETCH(QString, celular);
        QFETCH(bool, whatsapp);
        // The markup in the name must come back exactly as stored: daPessoa() neither escapes nor
        // strips it, so whoever shows the name as rich text has to deal with that.
        pessoa(7, QStringLiteral("Ana <b>Souza</b>"), email, celular);
        const Assinatura::Signatario s = Assinatura::daPessoa(7, QStringLiteral("Parte"));
        QCOMPARE(s.nome, QStringLiteral("Ana <b>Souza</b>"));
        QCOMPARE(s.email, email.trimmed());
        QCOMPARE(s.celular, celular.trimmed());
        QCOMPARE(s.porWhatsApp, whatsapp);
        QVERIFY(s.assina);
        QCOMPARE(s.papel, QStringLiteral("Parte"));
        // Quem não existe: o registro vazio
        const Assinatura::Signatario n = Assinatura::daPessoa(99, QStringLiteral("X"));
        // An unknown id still gives assina = true, so a record cannot be recognised as empty by
        // that flag; the empty name is what tells.
        QVERIFY(n.nome.isEmpty() && !n.porWhatsApp && n.assina);
    }

    // Proprietários pela maior parte, locatários antes dos fiadores, cada pessoa uma vez, a imobiliária no fim
    void sugeridosPorContexto_data()
    {
        QTest::addColumn<QString>("contexto");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("esperado");
        // Owner 2 holds 70 and owner 1 holds 30, so 2 comes first. Tenants 3 and 5 come before
        // guarantor 4, although 4 was inserted first. The agency has id 0 because it does not come
        // from pessoas, and it goes by WhatsApp because its e-mail is only spaces.
        QTest::newRow("contrato") << "contrato" << qint64(50)
                                  << QStringList{"2 Locador email", "1 Locador email", "3 Locatário zap", "5 Locatário email",
                                                 "4 Fiador email", "0 Imobiliária zap"};
        QTest::newRow("venda") << "venda" << qint64(60) << QStringList{"2 Vendedor email", "1 Vendedor email", "4 Comprador email", "0 Imobiliária zap"};
        // Sale 61 has id_comprador = 0, which means no buyer: the line is left out instead of
        // appearing with an empty person.
        QTest::newRow("venda sem comprador") << "venda" << qint64(61) << QStringList{"2 Vendedor email", "1 Vendedor email", "0 Imobiliária zap"};
        // The id means something different in each context: here and in "repasse" it is the
        // person, while for "contrato" and "venda" it is the contract or the sale.
        QTest::newRow("pessoa") << "pessoa" << qint64(3) << QStringList{"3 Destinatário zap", "0 Imobiliária zap"};
        QTest::newRow("repasse") << "repasse" << qint64(1) << QStringList{"1 Proprietário email", "0 Imobiliária zap"};
        // An unknown context is not an error. It only suggests the agency, even though contract 50
        // exists; the next row shows that the context name is case-sensitive.
        QTest::newRow("outro") << "lancamento" << qint64(50) << QStringList{"0 Imobiliária zap"};
        QTest::newRow("maiúscula não vale") << "Contrato" << qint64(50) << QStringList{"0 Imobiliária zap"};
    }
    // Every row gets the same people, property, contract and sales; only the context and the id
    // change, so a row's result cannot come from different data.
    void sugeridosPorContexto()
    {
        QFETCH(QString, contexto);
        QFETCH(qint64, id);
        QFETCH(QStringList, esperado);
        pessoa(1, "Dono menor", "d1@x.com", "");
        pessoa(2, "Dono maior", "d2@x.com", "");
        pessoa(3, "Inquilino", "", "11 97777-6666");
        pessoa(4, "Fiador", "f@x.com", "");
        pessoa(5, "Inquilina 2", "i2@x.com", "");
        QVERIFY(BancoTeste::exec("INSERT INTO imoveis (id) VALUES (10)"));
        // The smaller share goes in first on purpose: an answer in insertion order would give 1, 2
        // and fail.
        QVERIFY(BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 1, 30), (10, 2, 70)"));
        QVERIFY(BancoTeste::exec("INSERT INTO contratos (id, id_imovel) VALUES (50, 10)"));
        // O dono 2 também aparece como locatário: fica só como locador
        QVERIFY(BancoTeste::exec("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                                 "(50, 4, 'fiador'), (50, 3, 'locatario'), (50, 2, 'locatario'), (50, 5, 'locatario')"));
        // Person 4 is the guarantor of contract 50 and the buyer of sale 60, so the role has to
        // come from the context and not from the person.
        QVERIFY(BancoTeste::exec("INSERT INTO vendas (id, id_imovel, id_comprador) VALUES (60, 10, 4), (61, 10, 0)"));
        // Removes any row already there, so that inserting id 1 cannot clash and the agency's
        // contacts are the ones written here.
        QVERIFY(BancoTeste::exec("DELETE FROM meu_cadastro"));
        QVERIFY(BancoTeste::exec("INSERT INTO meu_cadastro (id, nome, email, celular) VALUES (1, 'Imobiliária', '  ', '11 3333-4444')"));
        QCOMPARE(resumo(Assinatura::sugeridos(contexto, id)), esperado);

        // Sem cadastro da imobiliária, nem ela
        QVERIFY(BancoTeste::exec("DELETE FROM meu_cadastro"));
        // The agency is the last item of every expected list, so dropping the last one gives the
        // list without it. For the unknown contexts this leaves an empty list.
        esperado.removeLast();
        QCOMPARE(resumo(Assinatura::sugeridos(contexto, id)), esperado);
    }

    void custo()
    {
        Assinatura::Signatario email, zap, fora;
        zap.porWhatsApp = true;
        // This one does not sign but has WhatsApp on, the dearer channel, to show that assina =
        // false makes the person free whatever the channel.
        fora.assina = false;
        fora.porWhatsApp = true;
        QCOMPARE(Assinatura::custoEstimado({}), 0.06);
        // The base is 0.06 even with no signers. Here two e-mails add 0.026, one WhatsApp adds
        // 0.12 and the non-signer adds nothing: 0.206. QCOMPARE on doubles allows for rounding.
        QCOMPARE(Assinatura::custoEstimado({email, email, zap, fora}), 0.06 + 0.013 + 0.013 + 0.12);
    }

    void textoDaSituacao_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<int>("assinados");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("teste");
        QTest::addColumn<QString>("texto");
        // The text counts who is still missing, not who has signed: 3 in total minus 1 signed
        // gives "2 de 3".
        QTest::newRow("aguardando") << "aguardando" << 1 << 3 << false << "⏳ Aguardando 2 de 3";
        QTest::newRow("aguardando teste") << "aguardando" << 1 << 3 << true << "⏳ Aguardando 2 de 3 (teste)";
        QTest::newRow("assinado") << "assinado" << 2 << 2 << false << "✅ Assinado";
        QTest::newRow("recusado") << "recusado" << 0 << 2 << true << "❌ Recusado (teste)";
        QTest::newRow("erro") << "erro" << 0 << 2 << false << "⚠ Erro";
        // An empty state gives an empty text, without the "(teste)" ending even when teste is
        // true. The next row shows that "Assinado" with a capital counts as unknown and is treated
        // the same way.
        QTest::newRow("vazio") << "" << 0 << 0 << true << "";
        QTest::newRow("outro") << "Assinado" << 0 << 0 << true << "";
    }
    void textoDaSituacao()
    {
        QFETCH(QString, situacao);
        QFETCH(int, assinados);
        QFETCH(int, total);
        QFETCH(bool, teste);
        QFETCH(QString, texto);
        Assinatura::Situacao s;
        s.situacao = situacao;
        s.assinados = assinados;
        s.total = total;
        s.teste = teste;
        QCOMPARE(s.texto(), texto);
    }

    // O último pedido em que o documento é o enviado ou a cópia assinada
    void situacaoDoDocumento()
    {
        // Both requests are for document 1, so the higher id, 6, must win over the refused 5.
        // Document 9 appears only as the signed copy of request 6, and 0 in that column stands for
        // no copy yet.
        QVERIFY(BancoTeste::exec("INSERT INTO assinaturas (id, id_documento, id_documento_assinado, situacao, assinados, total, teste) "
                                 "VALUES (5, 1, 0, 'recusado', 0, 2, 0), (6, 1, 9, 'assinado', 2, 2, 1)"));
        QCOMPARE(Assinatura::situacaoDoDocumento(1).id, 6);
        QCOMPARE(Assinatura::situacaoDoDocumento(9).texto(), QStringLiteral("✅ Assinado (teste)"));
        const Assinatura::Situacao nada = Assinatura::situacaoDoDocumento(2);
        // A document with no request gives id 0 and an empty text, so callers can tell it from a
        // real request without a separate flag.
        QCOMPARE(nada.id, 0);
        QVERIFY(nada.texto().isEmpty());
    }

    // Sem cofre: a chave aparada nas configurações do usuário, num arquivo que só o dono lê
    void chaveSemCofre()
    {
        // Relies on init() having emptied the settings: with nothing stored there is no key, and
        // test mode is on by default.
        QVERIFY(!Assinatura::configurada());
        QVERIFY(Assinatura::modoTeste());
        Assinatura::salvarToken(QStringLiteral("  abc-123  "));
        QCOMPARE(Assinatura::token(), QStringLiteral("abc-123"));
        QVERIFY(Assinatura::configurada());
        QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
        QCOMPARE(cfg.value("autentique/token").toString(), QStringLiteral("abc-123"));
        const auto outros = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // Checked before the permissions because a missing file reports no permission flags at
        // all, and the next check would then pass without proving anything.
        QVERIFY(QFile::exists(cfg.fileName()));
        QVERIFY(!(QFile::permissions(cfg.fileName()) & outros));
        Assinatura::salvarModoTeste(false);
        QVERIFY(!Assinatura::modoTeste());
        // A blank key is trimmed to nothing and removes the entry altogether, which the contains()
        // check confirms, instead of leaving an empty value stored.
        Assinatura::salvarToken(QStringLiteral("   "));
        QVERIFY(!Assinatura::configurada());
        QVERIFY(!QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).contains("autentique/token"));
        // O arquivo aberto por outro programa com permissões largas volta a ser só do dono na próxima leitura
        Assinatura::salvarToken(QStringLiteral("xyz"));
        // The value follows Qt's hexadecimal flag layout, not a Unix octal mode. token() has to
        // come before the last check, since reading the key is what tightens the file again.
        QFile::setPermissions(cfg.fileName(), QFileDevice::Permissions(0x6644));
        QCOMPARE(Assinatura::token(), QStringLiteral("xyz"));
        QVERIFY(!(QFile::permissions(cfg.fileName()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
    }

    void telefone_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("internacional");
        QTest::newRow("11 dígitos") << "(11) 98888-7777" << "+5511988887777";
        // Thirteen digits that already start with 55 get only the plus sign; the country code is
        // not added twice.
        QTest::newRow("com 55") << "+55 11 98888-7777" << "+5511988887777";
        QTest::newRow("sem dígitos") << "nenhum" << "";
        // The length is not validated: nine digits, without an area code, still get +55 in front.
        // Only a text with no digits gives an empty result.
        QTest::newRow("9 dígitos") << "[98888] 7777" << "+55988887777";
        // Digits of other scripts are converted to ASCII ones, so the number sent is made of plain
        // 0 to 9.
        QTest::newRow("dígitos árabes") << QString::fromUtf8("١١٩٨٨٨٨٧٧٧٧") << "+5511988887777";
    }
    void telefone()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, internacional);
        QCOMPARE(Assinatura::Cliente::telefoneInternacional(digitado), internacional);
    }

    void textoDoErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("texto");
        const QString chave = "A Autentique não aceitou a chave (token). Confira em Documentos → Assinatura digital.";
        QTest::newRow("401") << 401 << QByteArray("{}") << chave;
        // A refused key can arrive with status 200 and the reason only in the errors list, so the
        // status alone is not enough to choose the text.
        QTest::newRow("200 unauthenticated") << 200 << QByteArray(R"({"errors":[{"message":"UNAUTHENTICATED user"}]})") << chave;
        // This body is not JSON, so fromJson() gives a null document and object() an empty one.
        // With no errors to quote, the text falls back to the status code.
        QTest::newRow("500 sem errors") << 500 << QByteArray("<html>") << "A Autentique respondeu com o código 500.";
        // The message 7 is not a string and is skipped; the remaining ones are joined with "; ".
        QTest::newRow("mensagens") << 422 << QByteArray(R"({"errors":[{"message":"a"},{"message":7},{"message":"b"}]})")
                                   << "A Autentique respondeu: a; b";
        QTest::newRow("errors não lista") << 400 << QByteArray(R"({"errors":"x"})") << "A Autentique respondeu com o código 400.";
        // Status 0 means that no answer came, and this is the only row where the network error
        // text passed by the test shows up in the result.
        QTest::newRow("sem resposta") << 0 << QByteArray() << "Sem resposta da Autentique: Connection refused. Confira a internet e tente de novo.";
    }
    void textoDoErro()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, texto);
        QCOMPARE(Assinatura::Cliente::textoDoErro(status, QJsonDocument::fromJson(corpo).object(), QStringLiteral("Connection refused")), texto);
    }

    void nomeNoCabecalho()
    {
        // Double quotes become single ones so they cannot close the quoted name, and the line
        // break, the tab and the control character are dropped. What followed the break stays
        // inside the name instead of starting a header line.
        QCOMPARE(Assinatura::Cliente::nomeNoCabecalho(QStringLiteral("Contrato \"Ana\"\r\nX-Mal: 1\t\u0001.pdf")),
                 QStringLiteral("Contrato 'Ana'X-Mal: 1.pdf"));
    }

    // A chave só vai para a origem do serviço; de fora, só por HTTPS
    void origens_data()
    {
        QTest::addColumn<QString>("servico");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<bool>("comChave");
        QTest::addColumn<bool>("busca");
        // The same origin despite the capitals and the explicit port: host names ignore case, and
        // 443 is what https uses by default.
        QTest::newRow("mesma origem") << "https://api.autentique.com.br" << "https://API.autentique.com.br:443/x.pdf" << true << true;
        // Another port is another origin, so the key stays behind, but the file may still be
        // fetched because the address is https.
        QTest::newRow("outra porta") << "https://api.autentique.com.br" << "https://api.autentique.com.br:8443/x.pdf" << false << true;
        QTest::newRow("http na mesma máquina") << "https://api.autentique.com.br" << "http://api.autentique.com.br/x.pdf" << false << false;
        QTest::newRow("outra máquina https") << "https://api.autentique.com.br" << "https://s3.exemplo.com/x.pdf" << false << true;
        QTest::newRow("outra máquina http") << "https://api.autentique.com.br" << "http://s3.exemplo.com/x.pdf" << false << false;
        // Plain http is accepted here because it is the service's own origin; for other origins
        // the rows above refuse it.
        QTest::newRow("serviço local") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/x.pdf" << true << true;
        QTest::newRow("sem máquina") << "https://api.autentique.com.br" << "file:///etc/passwd" << false << false;
    }
    void origens()
    {
        QFETCH(QString, servico);
        QFETCH(QString, endereco);
        QFETCH(bool, comChave);
        QFETCH(bool, busca);
        // The service address follows this variable, and enderecos() later expects the value the
        // process started with, so it is kept here and restored at the end.
        const QByteArray antes = qgetenv("TARVELO_ASSINATURA");
        qputenv("TARVELO_ASSINATURA", servico.toUtf8());
        QCOMPARE(Assinatura::Cliente::mesmaOrigemDoServico(QUrl(endereco)), comChave);
        QCOMPARE(Assinatura::Cliente::podeBuscar(QUrl(endereco)), busca);
        qputenv("TARVELO_ASSINATURA", antes);
    }

    void enderecos()
    {
        // The run must start with the variable pointing to this local address, so that a test
        // cannot reach the real service by accident. Without the variable, the code falls back to
        // an https address.
        QCOMPARE(Assinatura::enderecoDoServico(), QStringLiteral("http://127.0.0.1:9"));
        const QByteArray antes = qgetenv("TARVELO_ASSINATURA");
        qunsetenv("TARVELO_ASSINATURA");
        QVERIFY(Assinatura::enderecoDoServico().startsWith(QLatin1String("https://")));
        qputenv("TARVELO_ASSINATURA", antes);
        // Checked with the local address back in force: the site address does not follow the
        // variable and remains https.
        QVERIFY(Assinatura::enderecoDoSite().startsWith(QLatin1String("https://")));
    }
};

QTEST_MAIN(TstVocabulario)
#include "tst_vocabulario.moc"

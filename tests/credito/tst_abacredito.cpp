/*
 * Tests the credit tab of a person's record and the settings page behind it, with a new database
 * per test and a fake service answering the requests. Helpers insert the person, the settings and
 * the user, and the widgets are then operated as a user would, found by object name or button
 * text. Handlers for windows and boxes are registered before the click that opens them, nested
 * when one window leads to another. Checks cover the screen, the stored rows and the last request
 * received by the fake. The login outlives a single test, so cleanup ends it.
 */
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "FakeCredito.h"
#include "Interacao.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "credito/AbaCredito.h"
#include "credito/ConsultaCreditoBanco.h"
#include "credito/ConsultaCreditoTela.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>

// A aba Crédito da ficha da pessoa (o histórico, quem pode consultar, a pessoa pelos dígitos) e a página das
// configurações (o registro travado, os validadores e a lista de produtos do SPC falso).
class TstAbaCredito : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

    // Returns nothing, so a failed insert is reported here and ends this helper, not the test that
    // called it. The document is stored as given, with its punctuation.
    static void pessoa(int id, const QString &nome, const QString &doc, const QString &tipo)
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, tipo_pessoa) VALUES (?, ?, ?, ?)"),
                                 {id, nome, doc, tipo}));
    }
    // Operator 12345 and products 325 for CPF and 326 for CNPJ are relied on by later checks of
    // requests and stored settings; the environment is what varies between tests.
    static void configurar(const QString &ambiente)
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO credito_config (id, operador, produto_pf, produto_pj, ambiente) "
                                                "VALUES (1, '12345', '325', '326', ?)"),
                                 {ambiente}));
    }
    // Creates an active user who is not an administrator, with the given level per area, and logs
    // in. A name may be empty, which consultaDaAba uses to see what the history shows then.
    static bool entrar(const QString &login, const QString &nome, const QList<QPair<QString, int>> &niveis)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                 "VALUES (?, ?, ?, 0, 1, ?)"));
        // Values are bound by position, so this order must follow the question marks: login, name,
        // password hash and, after the map is built, the permissions.
        q.addBindValue(login);
        q.addBindValue(nome);
        q.addBindValue(OndrelUsuarios::hashDaSenha(QStringLiteral("s")));
        QMap<QString, int> p;
        // A map keeps one level per area, so if an area came twice in the list the later level
        // would win.
        for (const auto &n : niveis)
            p.insert(n.first, n.second);
        q.addBindValue(OndrelUsuarios::jsonDePermissoes(p));
        // The login is attempted once the row is in; if the insert fails, && stops there and the
        // result is false.
        return q.exec() && Usuarios::entrar(login, QStringLiteral("s"));
    }

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup()
    {
        // The session is ended while the database still exists, and a user logged in by one test
        // cannot lend permissions to the next.
        Usuarios::sair();
        m_banco.reset();
    }

    // O tipo segue os dígitos (um CPF nunca vai como empresa); só um documento incompleto usa o cadastro
    void alvoDaPessoa_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("tipoPessoa");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("tipo");
        // Eleven digits give "F" and fourteen give "J" even against the registered type, as the
        // second and third rows show. Ten digits or none decide nothing, so those two rows take
        // the type from the registration: PJ gives "J" and PF gives "F".
        QTest::newRow("CPF com pontos") << "529.982.247-25" << "PF" << "52998224725" << "F";
        QTest::newRow("CPF de PJ") << "529.982.247-25" << "PJ" << "52998224725" << "F";
        QTest::newRow("CNPJ de PF") << "11.222.333/0001-81" << "PF" << "11222333000181" << "J";
        QTest::newRow("10 dígitos de PJ") << "1234567890" << "PJ" << "1234567890" << "J";
        QTest::newRow("vazio") << "" << "PF" << "" << "F";
    }
    void alvoDaPessoa()
    {
        QFETCH(QString, doc);
        QFETCH(QString, tipoPessoa);
        QFETCH(QString, digitos);
        QFETCH(QString, tipo);
        pessoa(3, QStringLiteral("Ana"), doc, tipoPessoa);
        // The document comes back as bare digits: "529.982.247-25" turns into "52998224725".
        const ConsultaCreditoTelas::Alvo a = ConsultaCreditoTela::alvoDaPessoa(3);
        QCOMPARE(a.nome, QStringLiteral("Ana"));
        QCOMPARE(a.documento, digitos);
        QCOMPARE(a.tipo, tipo);
        // An id with no person gives three empty fields. That differs from a person without a
        // document, who still has a name and a type.
        const ConsultaCreditoTelas::Alvo nenhum = ConsultaCreditoTela::alvoDaPessoa(99);
        QVERIFY(nenhum.nome.isEmpty() && nenhum.documento.isEmpty() && nenhum.tipo.isEmpty());
    }

    // Quem só vê: o histórico com as cores e os textos, abre o resultado, mas não consulta
    void soVerMostraOHistorico()
    {
        pessoa(1, QStringLiteral("Ana"), QStringLiteral("529.982.247-25"), QStringLiteral("PF"));
        configurar(QStringLiteral("producao"));
        // One object is saved twice with some fields changed in between, so the protocol and the
        // user carry over from the first record to the second.
        ConsultaCredito::Consulta c;
        c.idPessoa = 1;
        c.ambiente = QStringLiteral("producao");
        c.restricao = true;
        c.protocolo = QStringLiteral("P-1");
        c.usuario = QStringLiteral("Maria");
        // As text, "2026-12-01" sorts after "2026-02-30". The record saved first is therefore the
        // newer one and belongs in row 0, which shows that the list does not follow the order of
        // saving.
        c.consultadoEm = QStringLiteral("2026-12-01 09:05:00");
        const qint64 primeira = ConsultaCredito::gravar(c, FakeCredito::json(FakeCredito::respostaComRestricao()));
        c.restricao = false;
        c.ambiente = QStringLiteral("treinamento");
        // February has no day 30. The record must still be listed, with an empty date cell, and
        // not be dropped or moved to another day.
        c.consultadoEm = QStringLiteral("2026-02-30 10:00:00");
        // The body "x" is not JSON. The list can still show this row, since its columns come from
        // the fields of the record and not from the stored answer.
        ConsultaCredito::gravar(c, "x");
        QVERIFY(primeira > 0);
        // Level 1 allows looking but not changing. The records were saved before the login, so
        // they do not depend on that level.
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("credito"), 1));

        AbaCredito aba;
        aba.show();
        aba.definirPessoa(1);
        auto *t = aba.findChild<QTableWidget *>(QStringLiteral("historicoCredito"));
        QVERIFY(t);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->columnCount(), 5);
        // A mais nova primeiro (pelo texto guardado); o dia que não existe fica sem data
        QCOMPARE(t->item(1, 0)->text(), QString());
        QCOMPARE(t->item(1, 1)->text(), QStringLiteral("Sem restrições"));
        QCOMPARE(t->item(1, 4)->text(), QStringLiteral("Teste"));
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("01/12/2026 09h05"));
        // The date cell carries the id of the record, which ties the visible row to the stored
        // query whatever the sorting.
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole).toLongLong(), primeira);
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Com restrições"));
        QCOMPARE(t->item(0, 1)->foreground().color(), QColor(QStringLiteral("#d64545")));
        // Text and background mark the restriction together; an alpha of 40 out of 255 leaves the
        // background as a light tint.
        QCOMPARE(t->item(0, 1)->background().color().alpha(), 40);
        QCOMPARE(t->item(0, 1)->toolTip(), QStringLiteral("O SPC tem alguma restrição (dívida, protesto, cheque...): abra para ver"));
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("P-1"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("Maria"));
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("Produção"));

        // Settings and CPF are both complete here, so the missing permission is what keeps this
        // button off.
        QVERIFY(!Interacao::botao(&aba, QStringLiteral("Consultar crédito (SPC)..."))->isEnabled());
        QAbstractButton *ver = Interacao::botao(&aba, QStringLiteral("Ver o resultado..."));
        // Viewing depends on a selected row and not on the level: the button is off until row 0 is
        // selected, and then works for this user too.
        QVERIFY(!ver->isEnabled());
        t->selectRow(0);
        QVERIFY(ver->isEnabled());
        QString relatorio;
        // The window title ends with the person's name, and that is how it is found. The report is
        // read before Fechar, while the text browser still exists.
        Interacao::quandoModal(QStringLiteral("Consulta de crédito — Ana"), [&](QWidget *janela) {
            relatorio = janela->findChild<QTextBrowser *>()->toPlainText();
            Interacao::clicar(Interacao::botao(janela, QStringLiteral("Fechar")));
        });
        Interacao::clicar(ver);
        QVERIFY2(relatorio.contains(QStringLiteral("COM RESTRIÇÕES")), qPrintable(relatorio));

        // Nem chamando a operação direto: sem o nível "Alterar", nenhuma consulta começa
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        // Calls the operation without its disabled button. The refusal has to come from the
        // operation itself, so another caller could not get past the level either.
        aba.consultar();
        QVERIFY(lida.apareceu);
        QVERIFY2(lida.texto.contains(QStringLiteral("não pode alterar")), qPrintable(lida.texto));
    }

    // A explicação diz o que falta
    void explicacao_data()
    {
        // "tem" lists the phrases that must appear and "naoTem" those that must not, so a row also
        // fails when the tab gives a reason that does not apply.
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QStringList>("tem");
        QTest::addColumn<QStringList>("naoTem");
        const QString teste = QStringLiteral("Ambiente de <b>teste</b>");
        const QString falta = QStringLiteral("Falta configurar: Configurações → Consulta de crédito (SPC).");
        const QString semDoc = QStringLiteral("Esta pessoa ainda não tem CPF/CNPJ completo no cadastro.");
        // An empty environment means that no settings row is written. The CPF is complete here, so
        // the missing settings are the one thing to explain.
        QTest::newRow("sem configurar") << QString() << "529.982.247-25" << QStringList{falta} << QStringList{teste, semDoc};
        QTest::newRow("treinamento") << "treinamento" << "529.982.247-25" << QStringList{teste} << QStringList{falta, semDoc};
        // One digit short: "529.982.247-2" has ten digits. In production with full settings, the
        // incomplete document is the single reason left.
        QTest::newRow("CPF de 10") << "producao" << "529.982.247-2" << QStringList{semDoc} << QStringList{falta, teste};
    }
    void explicacao()
    {
        QFETCH(QString, ambiente);
        QFETCH(QString, doc);
        QFETCH(QStringList, tem);
        QFETCH(QStringList, naoTem);
        pessoa(1, QStringLiteral("Ana"), doc, QStringLiteral("PF"));
        // Skipping the helper leaves the settings table empty, which is not the same as a row with
        // a blank environment.
        if (!ambiente.isEmpty())
            configurar(ambiente);
        AbaCredito aba;
        aba.definirPessoa(1);
        const QString t = aba.findChild<QLabel *>(QStringLiteral("explicacaoCredito"))->text();
        for (const QString &s : tem)
            QVERIFY2(t.contains(s), qPrintable(t));
        for (const QString &s : naoTem)
            QVERIFY2(!t.contains(s), qPrintable(t));
    }

    // Da aba à consulta guardada: "Por" cai no login quando o usuário não tem nome; o resultado abre em seguida
    void consultaDaAba()
    {
        FakeCredito spc;
        QVERIFY2(spc.ok(), qPrintable(spc.erro()));
        // The answer is set before any request can leave; 200 with a restriction in the body is a
        // successful query, not an error.
        spc.responderConsulta(200, FakeCredito::json(FakeCredito::respostaComRestricao()));
        // A CPF registered as PJ: the registered type contradicts the digits, so the request below
        // shows which of the two is followed.
        pessoa(1, QStringLiteral("Ana"), QStringLiteral("529.982.247-25"), QStringLiteral("PJ"));
        configurar(QStringLiteral("treinamento"));
        // Level 2 is enough to start a query, where level 1 in soVerMostraOHistorico was not. The
        // empty name makes the history fall back on "joao".
        QVERIFY(entrar(QStringLiteral("joao"), QString(), {{QStringLiteral("credito"), 2}}));
        AbaCredito aba;
        aba.show();
        aba.definirPessoa(1);
        QAbstractButton *consultar = Interacao::botao(&aba, QStringLiteral("Consultar crédito (SPC)..."));
        QVERIFY(consultar->isEnabled());
        // Starts at −1 so that "the result window did not open" cannot be taken for "it opened
        // over an empty history", which would give 0.
        int linhasAntesDoResultado = -1;
        Interacao::quandoModal(QStringLiteral("Consultar crédito no SPC"), [&](QWidget *dlg) {
            // Registered from inside the first window, before Consultar is clicked, because the
            // result window follows from that click.
            Interacao::quandoModal(QStringLiteral("Consulta de crédito — Ana"), [&](QWidget *janela) {
                linhasAntesDoResultado = aba.findChild<QTableWidget *>(QStringLiteral("historicoCredito"))->rowCount();
                Interacao::clicar(Interacao::botao(janela, QStringLiteral("Fechar")));
            });
            dlg->findChild<QCheckBox *>()->setChecked(true);
            Interacao::digitar(dlg->findChild<QLineEdit *>(QStringLiteral("senha")), QStringLiteral("x"));
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Consultar")));
        });
        Interacao::clicar(consultar);
        // The count was taken while the result was on screen. One row means that the query was
        // already saved and the list refreshed before the result opened.
        QCOMPARE(linhasAntesDoResultado, 1);
        // Um CPF de cadastro "PJ" vai como pessoa, com o produto de CPF
        QCOMPARE(spc.api().ultimo().json().value(QStringLiteral("tipoConsumidor")).toString(), QStringLiteral("F"));
        QCOMPARE(spc.api().ultimo().json().value(QStringLiteral("codigoProduto")).toString(), QStringLiteral("325"));
        auto *t = aba.findChild<QTableWidget *>(QStringLiteral("historicoCredito"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("joao"));
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("Teste"));
        // The new row is listed but not selected, so there is nothing chosen to view yet.
        QVERIFY(!Interacao::botao(&aba, QStringLiteral("Ver o resultado..."))->isEnabled());
    }

    // A página das configurações: travada, validadores, a produção pede tudo, grava sozinha
    void configuracoes()
    {
        // With no settings stored, the page opens locked, with an empty operator and production as
        // the chosen environment.
        ConsultaCreditoConfig w;
        w.show();
        auto *op = w.findChild<QLineEdit *>(QStringLiteral("operador"));
        auto *pf = w.findChild<QLineEdit *>(QStringLiteral("produtoPf"));
        auto *pj = w.findChild<QLineEdit *>(QStringLiteral("produtoPj"));
        auto *amb = w.findChild<QComboBox *>(QStringLiteral("ambiente"));
        QAbstractButton *salvar = Interacao::botao(&w, QStringLiteral("Salvar"));
        QVERIFY(op->isReadOnly() && op->text().isEmpty());
        QCOMPARE(amb->currentData().toString(), QStringLiteral("producao"));
        QVERIFY(!salvar->isEnabled());
        // Looking up the products is locked along with the fields, before Alterar is clicked.
        QVERIFY(!Interacao::botao(&w, QStringLiteral("Ver os produtos liberados..."))->isEnabled());
        Interacao::clicar(Interacao::botao(&w, QStringLiteral("Alterar")));
        QVERIFY(!op->isReadOnly());
        // Of "ab çé 1<b>" the spaces, the accented letters and the brackets are refused and the
        // rest goes in, leaving "ab1b". A refused key does not stop the ones after it.
        Interacao::digitar(op, QStringLiteral("ab çé 1<b>"));
        QCOMPARE(op->text(), QStringLiteral("ab1b"));
        // Digits alone are accepted, six at most: "32a5-1234" loses the letter and the hyphen, and
        // the final 4 finds the field full, giving "325123".
        Interacao::digitar(pf, QStringLiteral("32a5-1234"));
        QCOMPARE(pf->text(), QStringLiteral("325123"));
        QVERIFY(salvar->isEnabled());
        Interacao::CaixaLida aviso;
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        Interacao::clicar(salvar);
        // Operator and CPF product are filled in but the CNPJ product is empty, and production
        // asks for all three. The count of 0 below shows that no partial settings were saved.
        QCOMPARE(aviso.texto, QStringLiteral("Para usar a produção, preencha o código do operador e os dois produtos."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM credito_config")), 0);
        Interacao::digitar(pj, QStringLiteral("326"));
        // Once the third field is filled the same button saves, and the page locks itself again:
        // fields read-only and Salvar off.
        Interacao::clicar(salvar);
        QCOMPARE(ConsultaCredito::config().operador, QStringLiteral("ab1b"));
        QCOMPARE(ConsultaCredito::config().produtoPf, QStringLiteral("325123"));
        QVERIFY(op->isReadOnly());
        QVERIFY(!salvar->isEnabled());
    }

    // Quem só vê as configurações não destrava
    void configuracoesSoVer()
    {
        // The level here is for the settings area, which is separate from the credit area used in
        // the tab tests.
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("configuracoes"), 1));
        ConsultaCreditoConfig w;
        QVERIFY(!Interacao::botao(&w, QStringLiteral("Alterar"))->isEnabled());
    }

    // A lista de produtos do SPC falso: o envelope conferido pelo Python, o código escolhido vai ao campo
    void produtosLiberados()
    {
        FakeCredito spc;
        QVERIFY2(spc.ok(), qPrintable(spc.erro()));
        // Three products, the middle one without a code. It cannot be chosen for a field, so two
        // rows are expected. The first name holds an escaped "<b>", which must be shown as plain
        // characters.
        spc.responderProdutos(200, QByteArray("<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                              "<S:Body><ns2:listarProdutosResponse xmlns:ns2=\"x\"><ns2:produto><ns2:codigo>325</ns2:codigo>"
                                              "<ns2:nome>SPC MIX &lt;b&gt;</ns2:nome></ns2:produto><ns2:produto><ns2:nome>sem código</ns2:nome>"
                                              "</ns2:produto><ns2:produto><ns2:codigo>411</ns2:codigo><ns2:nome>SPC PJ</ns2:nome></ns2:produto>"
                                              "</ns2:listarProdutosResponse></S:Body></S:Envelope>"));
        configurar(QStringLiteral("producao"));
        ConsultaCreditoConfig w;
        w.show();
        Interacao::clicar(Interacao::botao(&w, QStringLiteral("Alterar")));
        // Does double duty: it keeps the listed rows for the comparison and, by no longer being
        // empty, tells the wait below that the window has opened.
        QStringList codigos;
        // The first window asks for the password. What is typed here is not part of the settings
        // and must turn up later in the Authorization header.
        Interacao::quandoModal<QInputDialog>([&](QInputDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Produtos liberados"));
            d->setTextValue(QStringLiteral("senha"));
            d->accept();
        });
        Interacao::quandoModal(QStringLiteral("Produtos liberados para o operador"), [&](QWidget *janela) {
            auto *t = janela->findChild<QTableWidget *>(QStringLiteral("produtos"));
            for (int i = 0; i < t->rowCount(); ++i)
                codigos << t->item(i, 0)->text() + QLatin1Char('=') + t->item(i, 1)->text();
            QAbstractButton *usar = Interacao::botao(janela, QStringLiteral("Usar para CNPJ"));
            // Off until a product is selected, since there is no code to copy before that.
            QVERIFY(!usar->isEnabled());
            // Row 1 is product 411, because the entry without a code was left out and the third
            // one moved up.
            t->selectRow(1);
            QVERIFY(usar->isEnabled());
            Interacao::clicar(usar);
            Interacao::clicar(Interacao::botao(janela, QStringLiteral("Fechar")));
        });
        Interacao::clicar(Interacao::botao(&w, QStringLiteral("Ver os produtos liberados...")));
        // The answer comes through the network code, so the list may not be there when the click
        // returns; the wait goes on until the rows have been read.
        QVERIFY(Interacao::esperar([&]() { return !codigos.isEmpty(); }, 20000));
        QCOMPARE(codigos, (QStringList{QStringLiteral("325=SPC MIX <b>"), QStringLiteral("411=SPC PJ")}));
        // The chosen code replaced 326 in the field and Salvar became available, while the stored
        // settings still hold 326: picking a product is an edit, not a save.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("produtoPj"))->text(), QStringLiteral("411"));
        QVERIFY(Interacao::botao(&w, QStringLiteral("Salvar"))->isEnabled());
        QCOMPARE(ConsultaCredito::config().produtoPj, QStringLiteral("326")); // nada gravado sem Salvar

        const FakeWebApi::Pedido p = spc.api().ultimo();
        // The header value is two quotation marks, a quoted empty string, and not a missing
        // header.
        QCOMPARE(p.cabecalho("SOAPAction"), QByteArray("\"\""));
        // Basic authentication joins operator and password with a colon and encodes them in
        // Base64, so this ties the stored operator to the password typed in the dialog.
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Basic ") + QByteArray("12345:senha").toBase64());
        // O envelope lido pelo xml.etree do Python: uma linha, sem declaração, SOAP 1.1, WS-Addressing 1.0, corpo vazio
        QProcess py;
        // A separate XML parser reads the envelope, so the check does not depend on the code that
        // wrote it. A failed assert ends Python with a non-zero exit code and its reason on the
        // error output.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                                 "b = sys.stdin.buffer.read()\n"
                                 "assert b'\\n' not in b and not b.startswith(b'<?xml'), b\n"
                                 "r = ET.fromstring(b)\n"
                                 "S = '{http://schemas.xmlsoap.org/soap/envelope/}'\n"
                                 "A = '{http://www.w3.org/2005/08/addressing}'\n"
                                 "assert r.tag == S + 'Envelope', r.tag\n"
                                 "acao = r.find(S + 'Header/' + A + 'Action').text\n"
                                 "assert acao.endswith('/consultaWebService/listarProdutosRequest'), acao\n"
                                 "corpo = r.find(S + 'Body')\n"
                                 "assert len(corpo) == 0 and not (corpo.text or '').strip()\n"
                                 "print('ok')\n")});
        py.waitForStarted();
        py.write(p.corpo);
        // The script reads its input to the end. Without closing this side it would keep waiting,
        // and waitForFinished would run out of time.
        py.closeWriteChannel();
        QVERIFY(py.waitForFinished(20000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        // The "ok" is printed after the last assert, so it proves that the script ran to its end.
        QCOMPARE(py.readAllStandardOutput().trimmed(), QByteArray("ok"));
    }

    // Uma falha SOAP: o aviso com a frase do SPC e o operador tentado
    void produtosComFalha()
    {
        FakeCredito spc;
        QVERIFY(spc.ok());
        // The fault comes with HTTP status 500, so the body of a failed answer has to be read too
        // for the phrase about the blocked operator to be found.
        spc.responderProdutos(500, QByteArray("<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault>"
                                              "<faultstring>Operador bloqueado</faultstring></S:Fault></S:Body></S:Envelope>"));
        configurar(QStringLiteral("treinamento"));
        ConsultaCreditoConfig w;
        w.show();
        Interacao::clicar(Interacao::botao(&w, QStringLiteral("Alterar")));
        // The password question comes first as usual; the failure shows after it, once the answer
        // has arrived.
        Interacao::quandoModal<QInputDialog>([&](QInputDialog *d) {
            d->setTextValue(QStringLiteral("senha"));
            d->accept();
        });
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(Interacao::botao(&w, QStringLiteral("Ver os produtos liberados...")));
        // The notice is raised when the answer comes in, after the click, so the test waits for
        // the box before it looks at the text.
        QVERIFY(Interacao::esperar([&]() { return lida.apareceu; }, 20000));
        // Beginning and end are checked apart, which leaves the middle of the message free. The
        // end names operator 12345 and the training environment, taken from the settings written
        // above.
        QVERIFY2(lida.texto.startsWith(QStringLiteral("O operador está BLOQUEADO no SPC.")), qPrintable(lida.texto));
        QVERIFY(lida.texto.endsWith(QStringLiteral("Tentativa com o operador 12345, no ambiente Treinamento (o operador de produção não "
                                                   "funciona aqui).")));
        // After a failure the button must be usable again, so that the user can try once more
        // without reopening the page.
        QAbstractButton *produtos = Interacao::botao(&w, QStringLiteral("Ver os produtos liberados..."));
        QVERIFY(produtos && produtos->isEnabled());
    }
};

// Provides the application object for the widgets and runs the private slots, with init and
// cleanup around each one. The .moc include below is needed because the Q_OBJECT class is declared
// in a .cpp.
QTEST_MAIN(TstAbaCredito)
#include "tst_abacredito.moc"

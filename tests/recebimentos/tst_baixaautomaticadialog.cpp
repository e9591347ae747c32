/*
 * Qt Test cases that open the real dialog over a fresh test database and a fake HTTP server, then
 * compare its label, buttons, message boxes, requests and stored account with what is expected. A
 * typical case sets the server's answers, inserts an account, shows the dialog, waits for the
 * query to end and then clicks. Message boxes and modal dialogs block the click that opens them,
 * so their answers are arranged before that click. The account's conta_servidor column links the
 * two sides: empty means not linked, and a value such as "42" makes the dialog ask the server.
 */
#include "ApoioDosDialogos.h"

#include "banco/CfgApp.h"
#include "recebimentos/BaixaAutomaticaDialog.h"
#include "recebimentos/CadastroContaDialog.h"
#include "recebimentos/ContasRecebimento.h"
#include "suporte/BancoTeste.h"
#include "suporte/CertificadosTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace Interacao;
using ApoioDosDialogos::caixaDurante;

// O diálogo que liga e desliga a baixa automática de uma conta: a situação no serviço em palavras, os botões
// que cada situação mostra, o apelido que vai no cadastro, o desligar e o número da conta gravado.
class TstBaixaAutomaticaDialog : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can build a new database and server for each test, and no
    // row, trigger or recorded request carries over to the next one.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;

    // Saves the account through the program's own code and returns its id, which salvar() leaves
    // in the struct. A failed save only logs a warning, so the test then fails at a later check.
    // The key type is fixed as cpf; a test that needs another type changes the row afterwards.
    static int conta(int grupo, const QString &nome, const QString &chave = QStringLiteral("52998224725"),
                     const QString &contaServidor = QString())
    {
        ContasRecebimento::Conta c;
        c.idGrupo = grupo;
        c.nome = nome;
        c.tipo = QStringLiteral("automatica");
        c.pixTipo = QStringLiteral("cpf");
        c.pixChave = chave;
        if (!ContasRecebimento::salvar(c))
            qWarning("conta não gravada");
        // The server number goes in by SQL, after the save. Without one the column is left alone,
        // which is how the tests get an account that is not linked yet.
        if (!contaServidor.isEmpty())
            BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET conta_servidor = ? WHERE id = ?"),
                             {contaServidor, c.id});
        return c.id;
    }
    // The search by name also goes down into child windows, and CadastroContaDialog, opened as a
    // child of this dialog, has a label with the same name. Call this while that one is closed.
    static QString situacao(QWidget *d) { return d->findChild<QLabel *>(QStringLiteral("situacao"))->text(); }
    // Hidden buttons are found too, so a test can check isVisible() on them. The result is null
    // when no button has that exact text.
    static QPushButton *b(QWidget *d, const QString &texto) { return qobject_cast<QPushButton *>(botao(d, texto)); }
    // Returned as QVariant so that a test can tell NULL, the state after turning off, from a
    // stored text.
    static QVariant contaServidor(int id)
    {
        return BancoTeste::valor(QStringLiteral("SELECT conta_servidor FROM contas_recebimento WHERE id = ?"), {id});
    }
    // Counts the requests recorded so far whose method and path both match exactly. The query
    // string is not part of the path, so both environments count together.
    int pedidosDe(const QByteArray &metodo, const QString &caminho) const
    {
        int n = 0;
        for (const FakeWebApi::Pedido &p : m_api->pedidos())
            if (p.metodo == metodo && p.caminho == caminho)
                ++n;
        return n;
    }
    // Sets the answer for the account query. Call it before the dialog is shown, because showing a
    // linked account starts the query.
    void responderContas(const QJsonArray &contas, int status = 200)
    {
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/contas"), status, QJsonObject{{QStringLiteral("contas"), contas}});
    }
    // Espera a consulta terminar (o texto deixa de ser o da espera)
    static bool consultou(QWidget *d)
    {
        // It looks only at the label, so it returns at once if the waiting text is not there yet.
        // After an action that repeats the query, the waiting text must already be back, or the
        // old result is taken for the new one.
        return esperar([d] { return situacao(d) != QLatin1String("Consultando o servidor..."); });
    }

private slots:
    void initTestCase() { ApoioDosDialogos::configurarCliente(); }

    // Runs before each test, and once per row in the tests with data. The token is set up in the
    // database's own folder, so the database has to exist first.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        ApoioDosDialogos::configurarToken(m_banco->pasta());
        // This text is reached by reference and outlives a test. consultaQueFalha() fills it, and
        // without the reset later error messages would show that text.
        ApoioDosDialogos::textoProprioDoErro().clear();
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(). Qt Test calls this after a failed test as
        // well.
        m_api.reset();
        m_banco.reset();
    }

    // Sem número no serviço: nada é perguntado, a conta funciona como PIX simples
    void aindaNaoLigada()
    {
        const int id = conta(0, QStringLiteral("Sicoob"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Baixa automática: Sicoob"));
        QCOMPARE(situacao(&d), QStringLiteral("<b>Ainda não ligada.</b> Até ligar, esta conta funciona como PIX simples (a "
                                              "chave dela vai no aviso, e a baixa é feita à mão em Cobranças)."));
        QVERIFY(b(&d, "Ligar no banco...")->isVisible());
        QVERIFY(!b(&d, "Digitar o código")->isVisible());
        QVERIFY(!b(&d, "Desligar")->isVisible());
        QVERIFY(b(&d, "Extrair o certificado público...")->isVisible());
        // Gives a request queued by show() the chance to leave; otherwise the count of zero below
        // could pass just because it was read too early.
        QCoreApplication::processEvents();
        QCOMPARE(m_api->pedidos().size(), 0);

        // An account without a name gets the word "conta" in the title instead of an empty space
        // after the colon.
        const int semNome = conta(0, QString());
        BaixaAutomaticaDialog d2(semNome);
        QCOMPARE(d2.windowTitle(), QStringLiteral("Baixa automática: conta"));
    }

    // Each row holds the server's account list, the exact rich text expected in the label, and
    // whether "Digitar o código" stays visible once the answer is in.
    void situacaoNoServico_data()
    {
        QTest::addColumn<QJsonArray>("contas");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("codigo");

        // Builds an entry for account 42 plus the given fields. insert() replaces an existing key,
        // so a row could also override conta_id.
        const auto c = [](const QJsonObject &extra) {
            QJsonObject o{{QStringLiteral("conta_id"), QStringLiteral("42")}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                o.insert(it.key(), it.value());
            return o;
        };
        const QString fim = QStringLiteral(" — conta nº 42");
        const QString ativa = QStringLiteral("✔ ativa: os PIX desta conta dão baixa sozinhos");
        // 30 is the last value that brings the certificate warning; the row with 31 days pins the
        // other side of the limit.
        QTest::newRow("ativa, vence em 30 dias")
            << QJsonArray{c({{"status", "ativa"}, {"dias_para_vencer", 30}})}
            << "<b>" + ativa + " (⚠ o certificado vence em 30 dias)</b>" + fim << false;
        // One day takes the singular "dia", where 30 takes "dias".
        QTest::newRow("ativa, vence amanhã")
            << QJsonArray{c({{"status", "ativa"}, {"dias_para_vencer", 1}})}
            << "<b>" + ativa + " (⚠ o certificado vence em 1 dia)</b>" + fim << false;
        QTest::newRow("ativa, vence em 31 dias") << QJsonArray{c({{"status", "ativa"}, {"dias_para_vencer", 31}})}
                                                 << "<b>" + ativa + "</b>" + fim << false;
        // A missing count must not be read as 0, which would fall within the 30 days and show a
        // warning that the server never gave.
        QTest::newRow("ativa, sem os dias") << QJsonArray{c({{"status", "ativa"}})} << "<b>" + ativa + "</b>" + fim << false;
        QTest::newRow("em análise") << QJsonArray{c({{"status", "aguardando_equipe"}})}
                                    << "<b>⏳ em análise pela equipe do tarvelo (você recebe um e-mail quando for "
                                       "liberada)</b>" + fim
                                    << false;
        QTest::newRow("falta o código") << QJsonArray{c({{"status", "pendente_confirmacao"}})}
                                        << "<b>✉ falta digitar o código que chegou por e-mail</b>" + fim << true;
        // The label shows rich text, so text from the server is escaped before it goes in:
        // "<inválido> &" becomes "&lt;inválido&gt; &amp;". Unescaped, it would be taken for a tag
        // and vanish from view.
        QTest::newRow("com erro escapado") << QJsonArray{c({{"status", "com_erro"}, {"ultimo_erro", "token <inválido> & cia"}})}
                                           << "<b>❌ com erro: token &lt;inválido&gt; &amp; cia</b>" + fim << false;
        QTest::newRow("com erro sem texto") << QJsonArray{c({{"status", "com_erro"}})} << "<b>❌ com erro</b>" + fim << false;
        QTest::newRow("encerrando") << QJsonArray{c({{"status", "encerrando"}})}
                                    << "<b>encerrando (as cobranças antigas ainda são acompanhadas)</b>" + fim << false;
        QTest::newRow("desativada") << QJsonArray{c({{"status", "desativada"}})} << "<b>desativada</b>" + fim << false;
        QTest::newRow("sem credencial") << QJsonArray{c({{"status", "sem_credencial"}})} << "<b>sem certificado</b>" + fim
                                        << false;
        // A status the dialog does not know is shown as received, also escaped, so a new server
        // status is still readable.
        QTest::newRow("situação nova, como veio") << QJsonArray{c({{"status", "nova<b>"}})} << "<b>nova&lt;b&gt;</b>" + fim
                                                  << false;
        QTest::newRow("titular e documento")
            << QJsonArray{c({{"status", "ativa"}, {"titular", "ACME & <CIA>"}, {"documento", "11.222.333/0001-81"}})}
            << "<b>" + ativa + "</b>" + fim + "<br>Titular: ACME &amp; &lt;CIA&gt; (11.222.333/0001-81)" << false;
        // The document appears only in brackets after the holder's name; without a holder the
        // whole line is left out.
        QTest::newRow("documento sem titular") << QJsonArray{c({{"status", "ativa"}, {"documento", "11222333000181"}})}
                                               << "<b>" + ativa + "</b>" + fim << false;
        // The account stays active with its current certificate while the new one waits for its
        // code. The main status alone would hide the button, so the nested status has to be looked
        // at as well.
        QTest::newRow("troca de certificado pendente")
            << QJsonArray{c({{"status", "ativa"}, {"pendente", QJsonObject{{"status", "pendente_confirmacao"}}}})}
            << "<b>" + ativa + "</b>" + fim + "<br>Troca de certificado em andamento: falta o código do e-mail." << true;
        // The same word as a plain string, not as an object with a status, must count as no
        // pending change.
        QTest::newRow("pendente que não é objeto")
            << QJsonArray{c({{"status", "ativa"}, {"pendente", "pendente_confirmacao"}})} << "<b>" + ativa + "</b>" + fim
            << false;
        // The stored number is text, yet a JSON number 42 has to match it as well as the string
        // "42".
        QTest::newRow("número do serviço como número")
            << QJsonArray{QJsonObject{{"conta_id", 42}, {"status", "desativada"}}} << "<b>desativada</b>" + fim << false;
        // Five entries: "7" is another account, the first 42 is com_erro, 4.2 must not be turned
        // into 42, the second 42 is encerrando, and 17 is not an object and is skipped. Two
        // entries match and the later one wins, so encerrando is shown.
        QTest::newRow("outras contas em volta, a última que casa vale")
            << QJsonArray{QJsonObject{{"conta_id", "7"}, {"status", "ativa"}}, c({{"status", "com_erro"}}),
                          QJsonObject{{"conta_id", 4.2}, {"status", "ativa"}}, c({{"status", "encerrando"}}), 17}
            << "<b>encerrando (as cobranças antigas ainda são acompanhadas)</b>" + fim << false;
    }

    void situacaoNoServico()
    {
        QFETCH(QJsonArray, contas);
        QFETCH(QString, texto);
        QFETCH(bool, codigo);
        responderContas(contas);
        const int id = conta(0, QStringLiteral("Sicoob"), QStringLiteral("52998224725"), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        // Durante a consulta, todos os botões à vista
        QCOMPARE(situacao(&d), QStringLiteral("Consultando o servidor..."));
        // Until the answer arrives the dialog cannot know whether a code is missing, so the button
        // is offered; afterwards it follows the row's last column.
        QVERIFY(b(&d, "Digitar o código")->isVisible());
        QVERIFY(consultou(&d));
        QCOMPARE(situacao(&d), texto);
        QCOMPARE(b(&d, "Digitar o código")->isVisible(), codigo);
        QVERIFY(b(&d, "Desligar")->isVisible());
        QVERIFY(b(&d, "Trocar certificado...")->isVisible());
        // Here the pointer itself must be null: no button has this text once the account is
        // linked, which is stricter than being hidden.
        QVERIFY(!b(&d, "Ligar no banco..."));

        // The most recent request is the account query. It must carry the default environment and
        // the token set up by init().
        const FakeWebApi::Pedido p = m_api->ultimo();
        QCOMPARE(p.caminho, QStringLiteral("/v1/recebimentos/contas"));
        QCOMPARE(p.query().queryItemValue(QStringLiteral("ambiente")), QStringLiteral("producao"));
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + ApoioDosDialogos::kToken.toUtf8());
    }

    // Ligada no teste, consultada em produção: o servidor não a acha; "Desligar" continua à mão
    void naoEncontradaNesteAmbiente()
    {
        // The answer depends on the requested environment: sandbox lists account 42 as waiting for
        // its code, and production lists just 43. The same stored number is therefore missing in
        // one and found in the other.
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/contas"), [](const FakeWebApi::Pedido &p) {
            const bool teste = p.query().queryItemValue(QStringLiteral("ambiente")) == QLatin1String("sandbox");
            const QJsonArray contas = teste ? QJsonArray{QJsonObject{{"conta_id", "42"}, {"status", "pendente_confirmacao"}}}
                                            : QJsonArray{QJsonObject{{"conta_id", "43"}, {"status", "ativa"}}};
            return FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("contas"), contas}});
        });
        const int id = conta(0, QStringLiteral("Sicoob"), QStringLiteral("52998224725"), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        auto *ambiente = d.findChild<QComboBox *>(QStringLiteral("ambiente"));
        QCOMPARE(ambiente->count(), 2);
        QCOMPARE(ambiente->itemText(0), QStringLiteral("Produção (dinheiro de verdade)"));
        QCOMPARE(ambiente->itemData(1).toString(), QStringLiteral("sandbox"));
        QCOMPARE(ambiente->currentData().toString(), QStringLiteral("producao"));
        QVERIFY(consultou(&d));
        QCOMPARE(situacao(&d), QStringLiteral("Ligada (conta nº 42), mas o servidor não a encontrou neste ambiente. Confira "
                                              "o ambiente acima, ou ligue de novo."));
        QVERIFY(b(&d, "Desligar")->isVisible());
        QVERIFY(!b(&d, "Digitar o código")->isVisible());

        // A troca vale na hora para o programa todo e repete a consulta, no ambiente novo
        m_api->limparPedidos();
        // The change is handled before setCurrentIndex() returns, so the two checks that follow
        // read the setting without waiting.
        ambiente->setCurrentIndex(1);
        QCOMPARE(CfgApp::valor(QStringLiteral("recebimentos_ambiente"), QString()), QStringLiteral("sandbox"));
        QCOMPARE(RecebimentosLocal::ambienteEmUso(), QStringLiteral("sandbox"));
        // This wait needs the waiting text to be back already; with the previous "not found" text
        // still in the label it would end at once and the next checks would run too early.
        QVERIFY(consultou(&d));
        QCOMPARE(m_api->ultimo().query().queryItemValue(QStringLiteral("ambiente")), QStringLiteral("sandbox"));
        QVERIFY(situacao(&d).startsWith(QStringLiteral("<b>✉ falta digitar o código")));
        QVERIFY(b(&d, "Digitar o código")->isVisible());

        // Aberto de novo, o diálogo começa no ambiente gravado
        BaixaAutomaticaDialog outro(id);
        QCOMPARE(outro.findChild<QComboBox *>(QStringLiteral("ambiente"))->currentData().toString(), QStringLiteral("sandbox"));
    }

    // A troca do ambiente que não grava avisa e a caixa volta ao ambiente que o programa continua usando
    void trocaDeAmbienteQueNaoGrava()
    {
        // An empty list is enough here: the test is about saving the environment, and the query
        // just has to finish before the box is changed.
        responderContas(QJsonArray());
        const int id = conta(0, QStringLiteral("Sicoob"), QStringLiteral("52998224725"), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QVERIFY(consultou(&d));
        // The trigger makes SQLite refuse this one setting with a known message, while other
        // settings can still be saved. It is created after the dialog has opened, so that opening
        // is not affected.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON cfg_app WHEN NEW.chave = 'recebimentos_ambiente' "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        auto *ambiente = d.findChild<QComboBox *>(QStringLiteral("ambiente"));
        Interacao::CaixaLida aviso;
        // Arranged before the change, because the warning box opens inside setCurrentIndex() and
        // holds it until someone answers.
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        ambiente->setCurrentIndex(1);
        QVERIFY(aviso.apareceu);
        QVERIFY2(aviso.texto.startsWith(QStringLiteral("Não foi possível trocar o ambiente:\n")), qPrintable(aviso.texto));
        QVERIFY(aviso.texto.contains(QStringLiteral("disco cheio")));
        // Both sides are checked: the environment used by the program and the one shown in the
        // box. If they differed, the user would believe they were in sandbox while requests went
        // to production.
        QCOMPARE(RecebimentosLocal::ambienteEmUso(), QStringLiteral("producao"));
        QCOMPARE(ambiente->currentData().toString(), QStringLiteral("producao"));
    }

    // A consulta que falha mostra o motivo dentro do texto (escapado); "Desligar" fica
    void consultaQueFalha()
    {
        // The sample mixes tags, an ampersand, quotes and a line break to cover the whole
        // conversion.
        ApoioDosDialogos::textoProprioDoErro() = QStringLiteral("<b>fora</b> & \"já\"\nvolte depois");
        responderContas(QJsonArray(), 500);
        const int id = conta(0, QStringLiteral("Sicoob"), QStringLiteral("52998224725"), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QVERIFY(consultou(&d));
        // Escaping has to come before the line break is turned into <br>; the other way round the
        // tag itself would be escaped and shown as text.
        QCOMPARE(situacao(&d), QStringLiteral("Ligada (conta nº 42 no servidor). Não consegui consultar a situação agora: "
                                              "&lt;b&gt;fora&lt;/b&gt; &amp; &quot;já&quot;<br>volte depois"));
        QVERIFY(b(&d, "Desligar")->isVisible());
        QVERIFY(!b(&d, "Digitar o código")->isVisible());
        QVERIFY(b(&d, "Trocar certificado...")->isVisible());
    }

    void apelido_data()
    {
        QTest::addColumn<QString>("nomeDoGrupo"); // vazio: conta da imobiliária; "-": o grupo não existe
        QTest::addColumn<QString>("nomeDaConta");
        QTest::addColumn<QString>("apelido");
        const QString longo = QStringLiteral("Condomínio Residencial Jardim das Acácias Bloco B");
        QTest::newRow("imobiliária com nome") << "" << "Sicoob" << "Aluguéis - Sicoob";
        QTest::newRow("imobiliária sem nome") << "" << "" << "Aluguéis";
        // The nickname is limited to 40 characters. "Aluguéis - " takes 11 and "Banco Cooperativo
        // do Brasil" 27, which makes 38, so just the following space and hyphen still fit.
        QTest::newRow("imobiliária, nome comprido")
            << "" << "Banco Cooperativo do Brasil - agência centro" << "Aluguéis - Banco Cooperativo do Brasil -";
        QTest::newRow("condomínio") << "  Edifício Aurora  " << "Sicoob" << "Edifício Aurora";
        // The spaces around the name are removed before the cut. Cutting first would spend 3 of
        // the 40 characters on the leading spaces and leave a shorter name.
        QTest::newRow("condomínio de nome comprido") << "   " + longo + " " << "Sicoob" << longo.left(40);
        // A name made of spaces counts as no name, so the account is labelled as if it belonged to
        // the agency.
        QTest::newRow("condomínio sem nome") << "   " << "Sicoob" << "Aluguéis - Sicoob";
        QTest::newRow("condomínio que não existe") << "-" << "" << "Aluguéis";
    }

    // O apelido vai no título do cadastro no banco, aberto com a chave e o ambiente da conta
    void apelido()
    {
        QFETCH(QString, nomeDoGrupo);
        QFETCH(QString, nomeDaConta);
        QFETCH(QString, apelido);
        int grupo = 0;
        // No group with this id is inserted, so the lookup finds nothing and the name must fall
        // back to "Aluguéis".
        if (nomeDoGrupo == QLatin1String("-"))
            grupo = 900;
        else if (!nomeDoGrupo.isEmpty()) {
            BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome, tipo) VALUES (5, ?, 'condominio')"), {nomeDoGrupo});
            grupo = 5;
        }
        const int id = conta(grupo, nomeDaConta, QStringLiteral("a@b.com"));
        // conta() saves the key type as cpf, so it is changed here to show that the type is handed
        // on from the account and is not a fixed default.
        BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET pix_tipo = 'email' WHERE id = ?"), {id});
        BaixaAutomaticaDialog d(id);
        d.show();
        QString titulo, chave, tipo;
        bool modal = false;
        QWidget *pai = nullptr;
        // Registered before the click, since the click does not return until the dialog closes.
        // The values are copied out here because the dialog may be gone by the time they are
        // compared.
        quandoModal<CadastroContaDialog>([&](CadastroContaDialog *c) {
            titulo = c->windowTitle();
            chave = c->findChild<QLineEdit *>(QStringLiteral("chavePix"))->text();
            tipo = c->findChild<QComboBox *>(QStringLiteral("tipoChave"))->currentData().toString();
            modal = c->isModal();
            pai = c->parentWidget();
            c->reject();
        });
        clicar(b(&d, "Ligar no banco..."));
        QCOMPARE(titulo, QStringLiteral("Baixa automática: ") + apelido);
        QCOMPARE(chave, QStringLiteral("a@b.com"));
        QCOMPARE(tipo, QStringLiteral("email"));
        QVERIFY(modal);
        QCOMPARE(pai, &d);
    }

    // Sem chave PIX, "Ligar no banco..." pede a chave antes; "Digitar o código" vai direto ao código
    void ligarSemChavePix()
    {
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/contas"), 200,
                    QJsonObject{{"contas", QJsonArray{QJsonObject{{"conta_id", "42"}, {"status", "pendente_confirmacao"}}}}});
        // The account is already linked, so the button reads "Trocar certificado..."; the missing
        // key must stop this path too.
        const int id = conta(0, QStringLiteral("Sicoob"), QString(), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QVERIFY(consultou(&d));
        const auto caixa = caixaDurante([&] { clicar(b(&d, "Trocar certificado...")); }, QMessageBox::Ok, true);
        QVERIFY(caixa.apareceu);
        QCOMPARE(caixa.titulo, QStringLiteral("Baixa automática"));
        QCOMPARE(caixa.texto, QStringLiteral("Preencha antes a chave PIX desta conta (Alterar...): a cobrança no banco usa a "
                                             "mesma chave.\n\nDe preferência, uma chave aleatória criada só para o tarvelo."));
        // The list must be empty: the warning comes in place of the registration dialog, not on
        // top of it.
        QCOMPARE(caixa.outrasJanelas, QStringList());
    }

    void digitarOCodigo()
    {
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/contas"), 200,
                    QJsonObject{{"contas", QJsonArray{QJsonObject{{"conta_id", "42"}, {"status", "pendente_confirmacao"}}}}});
        // The account has no PIX key on purpose: entering a code does not need one, so this button
        // must not stop at the warning that the other one gives.
        const int id = conta(0, QStringLiteral("Sicoob"), QString(), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QVERIFY(consultou(&d));
        m_api->limparPedidos();
        // Both start at the opposite of what is expected, so the test fails if the dialog never
        // opens or the numbered groups are not found.
        bool dadosVisiveis = true, codigoVisivel = false;
        QString explica;
        quandoModal<CadastroContaDialog>([&](CadastroContaDialog *c) {
            for (QGroupBox *g : c->findChildren<QGroupBox *>()) {
                if (g->title().startsWith(QStringLiteral("1.")))
                    dadosVisiveis = g->isVisible();
                if (g->title().startsWith(QStringLiteral("2.")))
                    codigoVisivel = g->isVisible();
            }
            explica = c->findChild<QLabel *>(QStringLiteral("explicaCodigo"))->text();
            c->reject();
        });
        clicar(b(&d, "Digitar o código"));
        QVERIFY(!dadosVisiveis);
        QVERIFY(codigoVisivel);
        QCOMPARE(explica, QStringLiteral("Digite o código de 6 números enviado por e-mail (vale 15 minutos a partir do envio)."));
        // Fechado sem número novo: o número fica e a consulta se repete (sem pedir os bancos)
        QVERIFY(consultou(&d));
        // The old requests were cleared, so one query means that closing the dialog repeated it
        // exactly once. Zero requests for the banks shows that the code step opens without loading
        // the form's bank list.
        QVERIFY(m_api->esperarPedidos(1));
        QCOMPARE(pedidosDe("GET", QStringLiteral("/v1/recebimentos/contas")), 1);
        QCOMPARE(pedidosDe("GET", QStringLiteral("/v1/recebimentos/bancos")), 0);
        QCOMPARE(contaServidor(id).toString(), QStringLiteral("42"));
    }

    // O cadastro fechado sem número novo deixa o número como estava; a consulta se repete
    void cadastroFechadoSemNumeroNovo()
    {
        responderContas(QJsonArray{QJsonObject{{"conta_id", "42"}, {"status", "ativa"}}});
        const int id = conta(0, QStringLiteral("Sicoob"), QStringLiteral("52998224725"), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QVERIFY(consultou(&d));
        quandoModal<CadastroContaDialog>([&](CadastroContaDialog *c) { c->reject(); });
        // Counted before the click and compared as a difference, since opening the dialog has
        // already made a query.
        const int antes = pedidosDe("GET", QStringLiteral("/v1/recebimentos/contas"));
        clicar(b(&d, "Trocar certificado..."));
        // The request count proves that a second query went out; the label alone could still be
        // showing the first result, which reads the same.
        QVERIFY(esperar([&] { return pedidosDe("GET", QStringLiteral("/v1/recebimentos/contas")) == antes + 1; }));
        QVERIFY(consultou(&d));
        QCOMPARE(contaServidor(id).toString(), QStringLiteral("42"));
        QVERIFY(situacao(&d).startsWith(QStringLiteral("<b>✔ ativa")));
    }

    // The last column tells whether the account ends up unlinked on this computer. A 409 with
    // conta_ja_desativada counts as done, because the server is already in the wanted state; 403
    // and 404 leave the stored number in place.
    void desligar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<bool>("desliga");
        QTest::newRow("desligou") << 200 << "" << true;
        QTest::newRow("sem corpo") << 204 << "" << true;
        QTest::newRow("já estava desativada") << 409 << "conta_ja_desativada" << true;
        QTest::newRow("recusou") << 403 << "somente_dono" << false;
        QTest::newRow("conta de outro") << 404 << "conta_nao_encontrada" << false;
    }

    void desligar()
    {
        QFETCH(int, status);
        QFETCH(QString, erro);
        QFETCH(bool, desliga);
        responderContas(QJsonArray{QJsonObject{{"conta_id", "42"}, {"status", "ativa"}}});
        // The rows without an error code answer with an empty object. The same object is used
        // further down to work out the expected message.
        const QJsonObject resposta = erro.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("erro"), erro}};
        m_api->rota("DELETE", QStringLiteral("/v1/recebimentos/contas/{id}"), status, resposta);
        const int id = conta(0, QStringLiteral("Sicoob"), QStringLiteral("52998224725"), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QVERIFY(consultou(&d));

        const auto pergunta = caixaDurante([&] { clicar(b(&d, "Desligar")); }, QMessageBox::Yes);
        QCOMPARE(pergunta.titulo, QStringLiteral("Desligar a baixa automática"));
        QCOMPARE(pergunta.texto, QStringLiteral("Desligar a baixa automática da conta \"Sicoob\"?\n\nAs cobranças em aberto "
                                                "continuam sendo acompanhadas até vencerem. A conta continua na lista, com o "
                                                "PIX simples (a chave dela)."));
        // No is the default button, so pressing Enter by habit does not turn the account off.
        QCOMPARE(pergunta.padrao, QMessageBox::No);
        // Read right after the click, while the reply is still pending. The button stays disabled
        // until then, so a second click cannot send a second DELETE.
        QVERIFY(!b(&d, "Desligar")->isEnabled());

        // The wait runs inside caixaDurante() because a refusal opens its box while events are
        // being processed, and that box has to be answered for the wait to go on.
        const auto aviso = caixaDurante([&] { QVERIFY(esperar([&] { return b(&d, "Desligar")->isEnabled(); })); });
        QCOMPARE(pedidosDe("DELETE", QStringLiteral("/v1/recebimentos/contas/42")), 1);
        if (desliga) {
            QVERIFY(!aviso.apareceu);
            QVERIFY(esperar([&] { return contaServidor(id).isNull(); }));
            QVERIFY(situacao(&d).startsWith(QStringLiteral("<b>Ainda não ligada.</b>")));
            QVERIFY(!b(&d, "Desligar")->isVisible());
            QVERIFY(b(&d, "Ligar no banco...")->isVisible());
        } else {
            QVERIFY(aviso.apareceu);
            QCOMPARE(aviso.titulo, QStringLiteral("Desligar a baixa automática"));
            // The expected text comes from the function that turns status and body into a message,
            // so the test checks that both reach it and does not repeat the wording.
            QCOMPARE(aviso.texto, OndrelRecebimentos::mensagemDeErro(status, resposta, QString()));
            QCOMPARE(contaServidor(id).toString(), QStringLiteral("42"));
            QVERIFY(b(&d, "Desligar")->isVisible());
        }
    }

    void desligarRespondendoNao()
    {
        responderContas(QJsonArray{QJsonObject{{"conta_id", "42"}, {"status", "ativa"}}});
        const int id = conta(0, QStringLiteral("Sicoob"), QStringLiteral("52998224725"), QStringLiteral("42"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QVERIFY(consultou(&d));
        const auto pergunta = caixaDurante([&] { clicar(b(&d, "Desligar")); }, QMessageBox::No);
        QVERIFY(pergunta.apareceu);
        QVERIFY(b(&d, "Desligar")->isEnabled());
        // Lets a request sent by mistake reach the server before the count of zero is read.
        QCoreApplication::processEvents();
        QCOMPARE(pedidosDe("DELETE", QStringLiteral("/v1/recebimentos/contas/42")), 0);
        QCOMPARE(contaServidor(id).toString(), QStringLiteral("42"));
    }

    // A resposta que chega com o diálogo já fechado não mexe na conta
    void desligarRespondidoDepoisDeFechar()
    {
        responderContas(QJsonArray{QJsonObject{{"conta_id", "42"}, {"status", "ativa"}}});
        m_api->rota("DELETE", QStringLiteral("/v1/recebimentos/contas/{id}"), [](const FakeWebApi::Pedido &) {
            auto r = FakeWebApi::Resposta::json(200, QJsonObject());
            // The delay leaves 300 ms between the arrival of the request and its reply, and the
            // dialog is destroyed within that time.
            r.atrasoMs = 300;
            return r;
        });
        const int id = conta(0, QStringLiteral("Sicoob"), QStringLiteral("52998224725"), QStringLiteral("42"));
        // Created with new so that the test can destroy it while the reply is still on its way.
        auto *d = new BaixaAutomaticaDialog(id);
        d->show();
        QVERIFY(consultou(d));
        caixaDurante([&] { clicar(b(d, "Desligar")); }, QMessageBox::Yes);
        // The request must have reached the server first; destroying the dialog earlier could mean
        // that no DELETE was ever sent, and the test would prove nothing.
        QVERIFY(esperar([&] { return pedidosDe("DELETE", QStringLiteral("/v1/recebimentos/contas/42")) == 1; }));
        delete d;
        // The condition is never true, so this waits the full 500 ms, longer than the 300 ms
        // delay. A late reply would have had time to clear the number.
        esperar([] { return false; }, 500);
        QCOMPARE(contaServidor(id).toString(), QStringLiteral("42"));
    }

    // O número gravado falha: a conta no servidor não se perde, quem usa vê o número para anotar
    void numeroQueNaoGrava()
    {
        // Tests the storing function directly, without a dialog; ligarGravaONumero() covers what
        // the user sees when it fails.
        const int id = conta(0, QStringLiteral("Sicoob"));
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER trava_conta BEFORE UPDATE OF conta_servidor ON contas_recebimento "
                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        QString erro;
        QVERIFY(!ContasRecebimento::gravarContaServidor(id, QStringLiteral("77"), &erro));
        QVERIFY2(erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
        BancoTeste::exec(QStringLiteral("DROP TRIGGER trava_conta"));
        // No row has this id. An UPDATE that matches no row is not an SQL error, so the function
        // has to notice it and report failure with its own message.
        QVERIFY(!ContasRecebimento::gravarContaServidor(id + 1000, QStringLiteral("77"), &erro));
        QCOMPARE(erro, QStringLiteral("A conta de recebimento não existe mais neste computador."));
        QVERIFY(ContasRecebimento::gravarContaServidor(id, QStringLiteral("77")));
        QCOMPARE(contaServidor(id).toString(), QStringLiteral("77"));
        // An empty number clears the link and must be stored as NULL.
        QVERIFY(ContasRecebimento::gravarContaServidor(id, QString()));
        QVERIFY(contaServidor(id).isNull());
    }

    void ligarGravaONumero_data()
    {
        QTest::addColumn<bool>("trava");
        QTest::newRow("grava") << false;
        QTest::newRow("o banco recusa a gravação") << true;
    }

    // O cadastro no banco que dá certo deixa o número do serviço gravado na conta, e a consulta se repete
    void ligarGravaONumero()
    {
        QFETCH(bool, trava);
        const auto &pki = CertificadosTeste::pki();
        // These answers are what the registration dialog needs to get through: one available bank
        // whose production environment requires a certificate, the service's public key, and a
        // created account.
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/bancos"), 200,
                    QJsonObject{{"bancos", QJsonArray{QJsonObject{
                                               {"id", "sicoob"}, {"nome", "Sicoob"}, {"disponivel", true},
                                               {"ambientes", QJsonArray{QJsonObject{{"ambiente", "producao"},
                                                                                    {"exige_certificado", true}}}}}}}});
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/chave-publica"), 200,
                    QJsonObject{{"chave_publica", ApoioDosDialogos::chaveDoServico().base64()}});
        // The new account number comes as a JSON number and must end up stored as the text "77",
        // which the query answer below then matches.
        m_api->rota("POST", QStringLiteral("/v1/recebimentos/contas"), 201,
                    QJsonObject{{"conta_id", 77}, {"codigo_enviado_para", "a@b.com"},
                                {"certificado", QJsonObject{{"titular", "X"}, {"documento", "1"}}}});
        responderContas(QJsonArray{QJsonObject{{"conta_id", "77"}, {"status", "pendente_confirmacao"}}});
        const int id = conta(0, QStringLiteral("Sicoob"));
        // The trigger blocks just the update of the server number, so the registration on the
        // server succeeds and only the local save fails.
        if (trava)
            BancoTeste::exec(QStringLiteral("CREATE TRIGGER trava_conta BEFORE UPDATE OF conta_servidor ON "
                                            "contas_recebimento BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QString resultado;
        quandoModal<CadastroContaDialog>([&](CadastroContaDialog *c) {
            // The form is filled in once the bank box is enabled; sending before that would go
            // without a chosen bank.
            esperar([c] { return c->findChild<QComboBox *>(QStringLiteral("banco"))->isEnabled(); });
            c->findChild<QLineEdit *>(QStringLiteral("clientId"))->setText(QStringLiteral("app-1"));
            c->findChild<QLineEdit *>(QStringLiteral("arquivo"))->setText(pki.a1Cnpj);
            c->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(pki.senha);
            const auto q = caixaDurante([&] { clicar(botao(c, QStringLiteral("Enviar"))); }, QMessageBox::Yes);
            // QVERIFY leaves just this lambda when it fails. The guard closes the dialog on that
            // path too; otherwise the click that opened it would never return and the test would
            // hang.
            auto fecha = qScopeGuard([c] { c->reject(); });
            QVERIFY(q.apareceu);
            auto *estado = c->findChild<QLabel *>(QStringLiteral("situacao"));
            // Waits for either outcome, so a refused registration ends the wait at once and its
            // text shows up in the failure message.
            esperar([estado] { return estado->text().startsWith(QStringLiteral("✅")) || estado->text().startsWith(QStringLiteral("❌")); });
            resultado = estado->text();
        });
        // The box watched here is the one that may appear after the registration dialog has
        // closed. That dialog is closed with reject(), so the new number has to be kept because
        // the server created the account, not because the dialog was accepted.
        const auto aviso = caixaDurante([&] { clicar(b(&d, "Ligar no banco...")); });
        QVERIFY2(resultado.startsWith(QStringLiteral("✅")), qPrintable(resultado));
        if (trava) {
            QVERIFY(aviso.apareceu);
            QCOMPARE(aviso.titulo, QStringLiteral("Baixa automática"));
            // The account exists on the server although the save failed, so the message must give
            // both its number, to be written down, and the reason.
            QVERIFY2(aviso.texto.contains(QStringLiteral("nº 77")) && aviso.texto.contains(QStringLiteral("disco cheio")),
                     qPrintable(aviso.texto));
            // The message includes the database's error text, which plain format shows literally,
            // with no part of it read as tags.
            QCOMPARE(aviso.formato, Qt::PlainText);
            QVERIFY(contaServidor(id).toString().isEmpty());
        } else {
            QVERIFY(!aviso.apareceu);
            QCOMPARE(contaServidor(id).toString(), QStringLiteral("77"));
            QVERIFY(consultou(&d));
            QVERIFY(situacao(&d).startsWith(QStringLiteral("<b>✉ falta digitar o código")));
        }
    }

    // "Extrair o certificado público..." abre o diálogo do certificado, modal sobre este
    void extrairOCertificadoPublico()
    {
        const int id = conta(0, QStringLiteral("Sicoob"));
        BaixaAutomaticaDialog d(id);
        d.show();
        QWidget *pai = nullptr;
        bool modal = false;
        // Found by its window title, since the test does not use the dialog's class. The cast
        // below therefore relies on that window being a QDialog.
        quandoModal(QStringLiteral("Certificado público"), [&](QWidget *w) {
            pai = w->parentWidget();
            modal = w->isModal();
            static_cast<QDialog *>(w)->reject();
        });
        clicar(b(&d, "Extrair o certificado público..."));
        QCOMPARE(pai, &d);
        QVERIFY(modal);
    }
};

// Provides main() with an application object and runs the private slots. The .moc file is included
// after it because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstBaixaAutomaticaDialog)
#include "tst_baixaautomaticadialog.moc"

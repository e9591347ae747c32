/*
 * Drives CadastroContaDialog through its widgets and compares labels, enabled states and HTTP
 * traffic with expected values, with a FakeWebApi standing in for the server. Before each run,
 * init builds a fresh database, fake API and network manager, and abrir shows a dialog that uses
 * that manager. Routes are registered before abrir, because the dialog asks for the bank list as
 * it opens. A test then waits with bancosChegaram, fills the fields, clicks a button and reads the
 * outcome from the labels or from the requests the fake recorded. Message boxes are answered
 * inside caixaDurante, which receives the action that raises them.
 */
#include "ApoioDosDialogos.h"

#include "recebimentos/CadastroContaDialog.h"
#include "suporte/BancoTeste.h"
#include "suporte/CertificadosTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Interacao;
using ApoioDosDialogos::caixaDurante;

// Anota os endereços que iriam ao navegador
class NavegadorFalso : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival; a refused address shows up as an empty list.
    QList<QUrl> abertos;
public Q_SLOTS:
    // Invoked by name through the meta-object system, so renaming it or moving it out of the slots
    // section breaks setUrlHandler without a compile error.
    void abrir(const QUrl &url) { abertos << url; }
};

namespace {

// Builds one entry of the bank list as the server sends it. A portal or escopos left at its
// default is omitted from the object, while an empty string or an empty array is still inserted,
// so a missing key and an empty value can be tested apart.
QJsonObject banco(const QString &id, const QString &nome, bool disponivel, const QJsonArray &ambientes,
                  const QJsonValue &portal = QJsonValue(), const QJsonValue &escopos = QJsonValue())
{
    QJsonObject b{{"id", id}, {"nome", nome}, {"disponivel", disponivel}, {"ambientes", ambientes}};
    // A default QJsonValue is Null, not Undefined, so the null check is the one that catches an
    // argument left out.
    if (!portal.isUndefined() && !portal.isNull())
        b.insert(QStringLiteral("portal"), portal);
    if (!escopos.isUndefined() && !escopos.isNull())
        b.insert(QStringLiteral("escopos"), escopos);
    return b;
}

// The two flags decide which rows the form shows: certificado brings the file and its password,
// token brings the sandbox token.
QJsonObject ambiente(const QString &nome, bool certificado, bool token = false)
{
    return QJsonObject{{"ambiente", nome}, {"exige_certificado", certificado}, {"exige_token_sandbox", token}};
}

// Scopes expected in the client_id tooltip when the bank sends an empty list or none. It is
// compared as text, so order and separators count.
const QString kEscoposPadrao = QStringLiteral("cob.read, cob.write, pix.read, webhook.read, webhook.write");

} // namespace

// O cadastro da conta no serviço de recebimentos: a lista dos bancos do ambiente, o que falta preencher, a
// conferência antes de enviar, o envio selado (a senha e o token saem dos campos) e o código por e-mail.
class TstCadastroContaDialog : public QObject
{
    Q_OBJECT

private:
    // These three are created in this order by init and released in reverse by cleanup, so that no
    // run inherits requests or data from the one before.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<QNetworkAccessManager> m_rede;
    // Lives as long as the test object, so files written by arquivoDe stay there between tests and
    // are removed with the folder at the end.
    QTemporaryDir m_pasta;

    // The defaults describe a form whose PIX key is already valid, so a test that does not care
    // about the key never sees it in the missing list. A non-empty contaId turns the submission
    // into an update of that account, and soCodigo opens the dialog straight at the code step.
    std::unique_ptr<CadastroContaDialog> abrir(const QString &amb = QStringLiteral("producao"),
                                               const QString &contaId = QString(), bool soCodigo = false,
                                               const QString &tipo = QStringLiteral("cpf"),
                                               const QString &chave = QStringLiteral("52998224725"))
    {
        auto d = std::make_unique<CadastroContaDialog>(m_rede.get(), amb, contaId, false, QStringLiteral("Aluguéis - Sicoob"),
                                                       chave, tipo, soCodigo);
        // Shown with show and not exec, so control comes back to the test. The later isVisible
        // checks need the dialog to be really shown.
        d->show();
        return d;
    }
    void responderBancos(const QJsonArray &bancos)
    {
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/bancos"), 200, QJsonObject{{"bancos", bancos}});
    }
    // amb has to match the environment given to abrir. A bank that lacks that environment is
    // listed as "em breve" and disabled, and the form could then never be sent.
    void umBanco(bool certificado = true, bool token = false, const QString &amb = QStringLiteral("producao"))
    {
        responderBancos({banco("sicoob", "Sicoob", true, {ambiente(amb, certificado, token)})});
    }
    // Waits for the placeholder text to be replaced. A failed request replaces it too, so true
    // means "answered", not "answered with banks".
    static bool bancosChegaram(QWidget *d)
    {
        auto *c = combo(d, "banco");
        return esperar([c] { return !c->currentText().startsWith(QStringLiteral("Buscando")); });
    }
    // Finds a widget by objectName and type, giving null when either differs. Callers use the
    // result directly, so the object names in the dialog are part of what these tests depend on.
    template <class T = QLineEdit>
    static T *campo(QWidget *d, const char *nome)
    {
        return d->findChild<T *>(QLatin1String(nome));
    }
    static QComboBox *combo(QWidget *d, const char *nome) { return campo<QComboBox>(d, nome); }
    static QString texto(QWidget *d, const char *nome) { return campo<QLabel>(d, nome)->text(); }
    // The caption identifies the button, and "Enviar" becomes "Enviando..." during a submission.
    // Tests that look at it at that moment keep the pointer obtained before the click.
    static QPushButton *b(QWidget *d, const QString &t) { return qobject_cast<QPushButton *>(botao(d, t)); }
    // An empty string stands for a hidden label, meaning nothing is missing. isVisibleTo measures
    // visibility relative to the dialog, so the result does not depend on the dialog itself being
    // on screen.
    static QString falta(QWidget *d)
    {
        auto *l = campo<QLabel>(d, "falta");
        return l->isVisibleTo(d) ? l->text() : QString();
    }
    static bool linhaVisivel(QWidget *d, const char *nome) { return campo<QWidget>(d, nome)->isVisibleTo(d); }
    static QStringList itens(QComboBox *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // QComboBox has no query for a single item being enabled, so the flags are read from its
    // model. The combo as a whole is checked separately with isEnabled.
    static QList<bool> habilitados(QComboBox *c)
    {
        QList<bool> l;
        for (int i = 0; i < c->count(); ++i)
            l << c->model()->flags(c->model()->index(i, 0)).testFlag(Qt::ItemIsEnabled);
        return l;
    }
    // The size becomes part of the name: arquivoDe(65536) gives a1-65536.pfx, which the
    // confirmation text is later compared with. The same size overwrites the same file. The
    // content is filler, enough for checks on size and name; envioSelado takes its file from
    // CertificadosTeste.
    QString arquivoDe(qint64 tamanho)
    {
        const QString caminho = m_pasta.filePath(QStringLiteral("a1-%1.pfx").arg(tamanho));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(tamanho, 'x'));
        return caminho;
    }
    // The path has to match exactly, so a request to /contas/55 is not counted under /contas.
    // Mostly used to show that a request was not made or not repeated.
    int pedidosDe(const QByteArray &metodo, const QString &caminho) const
    {
        int n = 0;
        for (const FakeWebApi::Pedido &p : m_api->pedidos())
            if (p.metodo == metodo && p.caminho == caminho)
                ++n;
        return n;
    }
    // Preenche o que o banco pede para o envio sair
    static void preencher(QWidget *d, const QString &arquivo, const QString &senha, const QString &token = QString())
    {
        // The surrounding spaces exercise trimming: the confirmation text and the request body
        // must carry the value without them, while the field keeps what was entered.
        campo(d, "clientId")->setText(QStringLiteral("  app-tarvelo-01 "));
        // Set in code because the field is read-only for the user, who can fill it just through
        // "Escolher...".
        campo(d, "arquivo")->setText(arquivo);
        digitar(campo(d, "senha"), senha);
        // An empty token leaves the field untouched, for banks whose form does not show that row.
        if (!token.isEmpty())
            digitar(campo(d, "token"), token);
    }
    // The progress text starts with neither mark, so this waits for a final answer. It returns
    // true for success and failure alike, and the caller compares the text to tell them apart.
    static bool respondeu(QWidget *d)
    {
        return esperar([d] {
            const QString t = texto(d, "situacao");
            return t.startsWith(QStringLiteral("✅")) || t.startsWith(QStringLiteral("❌"));
        });
    }

private slots:
    void initTestCase()
    {
        ApoioDosDialogos::configurarCliente();
        // QTest runs no test function when initTestCase fails, so an unusable folder stops
        // everything here and does not surface later as odd file errors.
        QVERIFY(m_pasta.isValid());
    }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // Needs the folder of the database created just above, so it cannot move before m_banco.
        ApoioDosDialogos::configurarToken(m_banco->pasta());
        // This text lives outside the fixture and is overwritten by listaQueFalha and
        // envioQueFalha. Without the reset, their message would show up in the tests that follow.
        ApoioDosDialogos::textoProprioDoErro().clear();
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        // Has to happen before any dialog opens, since opening one already starts a request.
        m_api->usarComoApi();
        m_rede = std::make_unique<QNetworkAccessManager>();
    }
    // The dialogs are locals of the test functions, so they are gone by now, even after a check
    // that returned early, and none is left pointing at the network manager released here.
    void cleanup()
    {
        m_rede.reset();
        m_api.reset();
        m_banco.reset();
    }

    void tituloEAmbiente_data()
    {
        QTest::addColumn<QString>("amb");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("dica");
        QTest::newRow("teste") << "sandbox" << "Baixa automática: Aluguéis - Sicoob — TESTE"
                               << "Ambiente de teste: nenhum dinheiro de verdade.";
        QTest::newRow("produção") << "producao" << "Baixa automática: Aluguéis - Sicoob"
                                  << "Os bancos que aparecem apagados ainda não estão disponíveis (em breve).";
    }
    // No route is registered and nothing is waited for: the title and the tooltip must be right
    // before any answer about the banks.
    void tituloEAmbiente()
    {
        QFETCH(QString, amb);
        QFETCH(QString, titulo);
        QFETCH(QString, dica);
        auto d = abrir(amb);
        QCOMPARE(d->windowTitle(), titulo);
        QCOMPARE(combo(d.get(), "banco")->toolTip(), dica);
    }

    // Enquanto a lista não chega: o seletor espera, o certificado é pedido e o token não
    void enquantoBuscaOsBancos()
    {
        // The state checks below run without waiting on the event loop, so the reply has had no
        // chance to replace the waiting state.
        auto d = abrir();
        auto *c = combo(d.get(), "banco");
        QCOMPARE(itens(c), QStringList{QStringLiteral("Buscando os bancos no servidor...")});
        QVERIFY(!c->isEnabled());
        // The default PIX key is valid and the token row is hidden, which is why neither appears
        // in this sentence although both can be listed in other cases.
        QCOMPARE(falta(d.get()), QStringLiteral("Falta: a lista de bancos (buscando no servidor), o client_id, o certificado "
                                                "(.pfx), a senha do certificado."));
        QVERIFY(!b(d.get(), "Enviar")->isEnabled());
        QVERIFY(linhaVisivel(d.get(), "arquivo"));
        QVERIFY(linhaVisivel(d.get(), "senha"));
        QVERIFY(!linhaVisivel(d.get(), "token"));
        QVERIFY(!linhaVisivel(d.get(), "portal"));
        // Index 1 is the group of the e-mail code, hidden until the account has been sent. The
        // index relies on the order of the group boxes inside the dialog.
        QVERIFY(!d->findChildren<QGroupBox *>().at(1)->isVisibleTo(d.get()));
        QVERIFY(m_api->esperarPedidos(1));
        QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/recebimentos/bancos"));
        QCOMPARE(m_api->ultimo().metodo, QByteArray("GET"));
    }

    // podeEscolher describes each item, while usavel describes the outcome: the combo is enabled
    // and the form can be completed.
    void listaDeBancos_data()
    {
        QTest::addColumn<QString>("amb");
        QTest::addColumn<QJsonArray>("bancos");
        QTest::addColumn<QStringList>("rotulos");
        QTest::addColumn<QList<bool>>("podeEscolher");
        QTest::addColumn<int>("atual");
        QTest::addColumn<bool>("usavel");

        const QJsonArray producao{ambiente("producao", true)};
        QTest::newRow("um banco") << "producao" << QJsonArray{banco("sicoob", "Sicoob", true, producao)}
                                  << QStringList{"Sicoob"} << QList<bool>{true} << 0 << true;
        // Being available is not enough: this bank has disponivel true but offers just producao,
        // so opened in sandbox it is labelled "(em breve)" and disabled.
        QTest::newRow("disponível sem este ambiente")
            << "sandbox" << QJsonArray{banco("inter", "Inter", true, producao)} << QStringList{"Inter (em breve)"}
            << QList<bool>{false} << 0 << false;
        QTest::newRow("todos em breve")
            << "producao" << QJsonArray{banco("bb", "Banco do Brasil", false, producao), banco("inter", "Inter", false, producao)}
            << QStringList{"Banco do Brasil (em breve)", "Inter (em breve)"} << QList<bool>{false, false} << 0 << false;
        // Item 0 is disabled, so the selection has to skip to index 1. The usable bank at index 2
        // stays selectable but does not win.
        QTest::newRow("o primeiro disponível fica escolhido")
            << "producao"
            << QJsonArray{banco("bb", "Banco do Brasil", false, producao), banco("sicoob", "Sicoob", true, producao),
                          banco("inter", "Inter", true, producao)}
            << QStringList{"Banco do Brasil (em breve)", "Sicoob", "Inter"} << QList<bool>{false, true, true} << 1 << true;
        // The placeholder item keeps its enabled flag; it is the combo as a whole that gets
        // disabled. Hence true for the item and false for usavel.
        QTest::newRow("nenhum banco") << "producao" << QJsonArray() << QStringList{"(nenhum banco)"} << QList<bool>{true}
                                      << 0 << false;
    }
    void listaDeBancos()
    {
        QFETCH(QString, amb);
        QFETCH(QJsonArray, bancos);
        QFETCH(QStringList, rotulos);
        QFETCH(QList<bool>, podeEscolher);
        QFETCH(int, atual);
        QFETCH(bool, usavel);
        responderBancos(bancos);
        auto d = abrir(amb);
        QVERIFY(bancosChegaram(d.get()));
        auto *c = combo(d.get(), "banco");
        QCOMPARE(itens(c), rotulos);
        QCOMPARE(habilitados(c), podeEscolher);
        QCOMPARE(c->currentIndex(), atual);
        QCOMPARE(c->isEnabled(), usavel);
        campo(d.get(), "clientId")->setText(QStringLiteral("app"));
        if (usavel) {
            // The path does not have to exist here. The missing list asks just for some text, and
            // the file itself is examined when "Enviar" is clicked.
            campo(d.get(), "arquivo")->setText(QStringLiteral("/tmp/a.pfx"));
            campo(d.get(), "senha")->setText(QStringLiteral("x"));
            QCOMPARE(falta(d.get()), QString());
            QVERIFY(b(d.get(), "Enviar")->isEnabled());
        } else {
            // Only the start is compared, because fields left empty in this branch can add more
            // items after the bank.
            QVERIFY(falta(d.get()).startsWith(QStringLiteral("Falta: um banco liberado para este ambiente (ainda não há)")));
            QVERIFY(!b(d.get(), "Enviar")->isEnabled());
        }
    }

    // A lista que não vem: o motivo (escapado) e o pedido para abrir de novo; nada de tentar sozinho
    void listaQueFalha()
    {
        // Markup, an ampersand and a line break in one message: the first two must appear
        // literally and the newline must become a <br>.
        ApoioDosDialogos::textoProprioDoErro() = QStringLiteral("<b>fora</b> & cia\nvolte");
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/bancos"), 503, QJsonObject{{"erro", "x"}});
        auto d = abrir();
        QVERIFY(bancosChegaram(d.get()));
        auto *c = combo(d.get(), "banco");
        QCOMPARE(itens(c), QStringList{QStringLiteral("(não foi possível buscar os bancos)")});
        QVERIFY(!c->isEnabled());
        QCOMPARE(texto(d.get(), "situacao"), QStringLiteral("❌ &lt;b&gt;fora&lt;/b&gt; &amp; cia<br>volte<br><br>Feche esta "
                                                            "janela e abra de novo para tentar outra vez."));
        QVERIFY(falta(d.get()).startsWith(QStringLiteral("Falta: um banco liberado para este ambiente (ainda não há)")));
        // The condition never holds, so this just keeps the event loop running until the limit of
        // 100 is reached. An automatic retry would have time to show up in the count below.
        esperar([] { return false; }, 100);
        QCOMPARE(pedidosDe("GET", QStringLiteral("/v1/recebimentos/bancos")), 1);
    }

    void bancoEscolhido_data()
    {
        QTest::addColumn<QJsonObject>("dados");
        QTest::addColumn<QString>("portal"); // vazio: a linha do portal escondida
        QTest::addColumn<QString>("escopos");
        QTest::addColumn<bool>("certificado");
        QTest::addColumn<bool>("token");
        // The address contains characters that are special in HTML, and they must be escaped both
        // inside href and in the visible text.
        QTest::newRow("portal e escopos")
            << banco("sicoob", "Sicoob", true, {ambiente("sandbox", true, true)}, "https://dev.sicoob.com.br/?a=1&b=<2>",
                     QJsonArray{"cob.read", "pix.read"})
            << "O aplicativo da API PIX é criado em <a href=\"https://dev.sicoob.com.br/?a=1&amp;b=&lt;2&gt;\">"
               "https://dev.sicoob.com.br/?a=1&amp;b=&lt;2&gt;</a>."
            << "cob.read, pix.read" << true << true;
        // An empty scope list falls back to kEscoposPadrao, exactly like the missing list in the
        // next row.
        QTest::newRow("sem portal, escopos vazios") << banco("inter", "Inter", true, {ambiente("sandbox", false)}, QJsonValue(),
                                                             QJsonArray())
                                                    << "" << kEscoposPadrao << false << false;
        // An empty portal string hides the row in the same way as a missing one.
        QTest::newRow("portal vazio, sem escopos")
            << banco("bb", "BB", true, {ambiente("sandbox", true, false)}, "") << "" << kEscoposPadrao << true << false;
    }
    void bancoEscolhido()
    {
        QFETCH(QJsonObject, dados);
        QFETCH(QString, portal);
        QFETCH(QString, escopos);
        QFETCH(bool, certificado);
        QFETCH(bool, token);
        responderBancos({dados});
        auto d = abrir(QStringLiteral("sandbox"));
        QVERIFY(bancosChegaram(d.get()));
        QCOMPARE(linhaVisivel(d.get(), "portal"), !portal.isEmpty());
        QCOMPARE(texto(d.get(), "portal"), portal);
        QCOMPARE(campo(d.get(), "clientId")->toolTip(),
                 QStringLiteral("O client_id do aplicativo criado no portal de desenvolvedores do banco, só com os escopos ")
                     + escopos + QLatin1Char('.'));
        QCOMPARE(linhaVisivel(d.get(), "arquivo"), certificado);
        QCOMPARE(linhaVisivel(d.get(), "senha"), certificado);
        QCOMPARE(linhaVisivel(d.get(), "token"), token);
        // O que falta segue o banco: sem certificado pedido, nem arquivo nem senha
        campo(d.get(), "clientId")->setText(QStringLiteral("app"));
        // The expected sentence is built from the same flags as the rows. With certificado true
        // and token false it is "Falta: o certificado (.pfx), a senha do certificado."; with both
        // false it stays empty, because client_id was the last thing missing.
        QString esperado;
        QStringList l;
        if (certificado)
            l << QStringLiteral("o certificado (.pfx)") << QStringLiteral("a senha do certificado");
        if (token)
            l << QStringLiteral("o token do teste (sandbox)");
        if (!l.isEmpty())
            esperado = QStringLiteral("Falta: ") + l.join(QStringLiteral(", ")) + QLatin1Char('.');
        QCOMPARE(falta(d.get()), esperado);
    }

    // O endereço do portal do banco vem do servidor: o clique só leva ao navegador um endereço http ou https
    void portalSoAbreHttp_data()
    {
        QTest::addColumn<QString>("portal");
        QTest::addColumn<bool>("abre");
        QTest::newRow("https") << "https://dev.sicoob.com.br/pix" << true;
        QTest::newRow("arquivo") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void portalSoAbreHttp()
    {
        QFETCH(QString, portal);
        QFETCH(bool, abre);
        NavegadorFalso navegador;
        // The refused schemes get a handler too. If the dialog did open one of them, the address
        // would land in navegador and be counted, and not go to the desktop.
        const QStringList esquemas = {QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("javascript")};
        for (const QString &e : esquemas)
            QDesktopServices::setUrlHandler(e, &navegador, "abrir");
        // The handlers point to the local navegador, so they must be removed before it is
        // destroyed. Declared after it, the guard runs first, also when a check returns early.
        const auto solta = qScopeGuard([&esquemas] {
            for (const QString &e : esquemas)
                QDesktopServices::unsetUrlHandler(e);
        });
        responderBancos({banco("sicoob", "Sicoob", true, {ambiente("sandbox", true, true)}, portal)});
        auto d = abrir(QStringLiteral("sandbox"));
        QVERIFY(bancosChegaram(d.get()));
        auto *rotulo = campo<QLabel>(d.get(), "portal");
        // O próprio rótulo não abre nada: o clique passa pela conferência
        QVERIFY(!rotulo->openExternalLinks());
        // Emitting the signal replaces a mouse click on the rendered link and hands the dialog the
        // address exactly as the server sent it.
        Q_EMIT rotulo->linkActivated(portal);
        QCOMPARE(navegador.abertos.size(), abre ? 1 : 0);
        if (abre)
            QCOMPARE(navegador.abertos.first(), QUrl(portal));
    }

    // A troca de banco no seletor refaz as linhas e a dica
    void trocarDeBanco()
    {
        // The two banks differ in token, certificate, portal and scopes, so anything left over
        // from the first would be noticed after the switch.
        responderBancos({banco("sicoob", "Sicoob", true, {ambiente("sandbox", true, true)}, "https://a.b"),
                         banco("inter", "Inter", true, {ambiente("sandbox", false)}, QJsonValue(), QJsonArray{"pix.read"})});
        auto d = abrir(QStringLiteral("sandbox"));
        QVERIFY(bancosChegaram(d.get()));
        QVERIFY(linhaVisivel(d.get(), "token"));
        // Setting the index in code emits currentIndexChanged but not activated, so the checks
        // that follow need the dialog to react to the former, and at once.
        combo(d.get(), "banco")->setCurrentIndex(1);
        QVERIFY(!linhaVisivel(d.get(), "token"));
        QVERIFY(!linhaVisivel(d.get(), "arquivo"));
        QVERIFY(!linhaVisivel(d.get(), "portal"));
        QVERIFY(campo(d.get(), "clientId")->toolTip().endsWith(QStringLiteral("só com os escopos pix.read.")));
    }

    void chaveDaConta_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("e-mail") << "email" << "a@b.com" << "E-mail";
        QTest::newRow("celular") << "celular" << "+5511987654321" << "Celular";
        // A type that matches no item leaves the combo at index 0, and the key is still copied to
        // the field as given.
        QTest::newRow("tipo desconhecido fica no primeiro") << "pix" << "x" << "Chave aleatória";
        QTest::newRow("sem tipo") << "" << "" << "Chave aleatória";
    }
    void chaveDaConta()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, chave);
        QFETCH(QString, rotulo);
        auto d = abrir(QStringLiteral("producao"), QString(), false, tipo, chave);
        auto *t = combo(d.get(), "tipoChave");
        QCOMPARE(itens(t), (QStringList{"Chave aleatória", "CNPJ", "CPF", "E-mail", "Celular"}));
        // The item data holds the code of the type, in the same form abrir receives it
        // ("celular"), while the visible text is just a label. The first and last items are
        // checked.
        QCOMPARE(t->itemData(0).toString(), QStringLiteral("aleatoria"));
        QCOMPARE(t->itemData(4).toString(), QStringLiteral("celular"));
        QCOMPARE(t->currentText(), rotulo);
        QCOMPARE(campo(d.get(), "chavePix")->text(), chave);
        QCOMPARE(campo(d.get(), "chavePix")->maxLength(), 77);
    }

    // Most rows spoil a single value and keep the others valid, so exactly one item should be
    // listed. The token is always required here, because the bank is set up to ask for it.
    void itensQueFaltam_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("esperado");
        // The same CPF as the default, now with punctuation, must be accepted as valid.
        QTest::newRow("nada falta") << "cpf" << "529.982.247-25" << "app" << "/a.pfx" << "s" << "t" << "";
        QTest::newRow("chave de espaços") << "cpf" << "   " << "app" << "/a.pfx" << "s" << "t" << "Falta: a chave PIX.";
        QTest::newRow("chave que não é do tipo") << "cpf" << "123" << "app" << "/a.pfx" << "s" << "t"
                                                 << "Falta: uma chave PIX válida para o tipo escolhido.";
        QTest::newRow("client_id de espaços") << "cpf" << "52998224725" << "  " << "/a.pfx" << "s" << "t"
                                              << "Falta: o client_id.";
        // Spaces count as a password, since they may really be part of one, whereas the key,
        // client_id and token are judged after trimming.
        QTest::newRow("senha de espaços vale") << "cpf" << "52998224725" << "app" << "/a.pfx" << "   " << "t" << "";
        QTest::newRow("token de espaços não vale") << "cpf" << "52998224725" << "app" << "/a.pfx" << "s" << "   "
                                                   << "Falta: o token do teste (sandbox).";
        // Fixes the order of the items. An empty key is reported as missing, not as invalid for
        // its type.
        QTest::newRow("tudo, na ordem") << "email" << "" << "" << "" << "" << ""
                                        << "Falta: a chave PIX, o client_id, o certificado (.pfx), a senha do certificado, o "
                                           "token do teste (sandbox).";
    }
    void itensQueFaltam()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, chave);
        QFETCH(QString, clientId);
        QFETCH(QString, arquivo);
        QFETCH(QString, senha);
        QFETCH(QString, token);
        QFETCH(QString, esperado);
        umBanco(true, true, QStringLiteral("sandbox"));
        // Opened with an empty key because digitar adds to what the field already holds; the
        // default CPF would be joined to the key of the row.
        auto d = abrir(QStringLiteral("sandbox"), QString(), false, tipo, QString());
        QVERIFY(bancosChegaram(d.get()));
        digitar(campo(d.get(), "chavePix"), chave);
        campo(d.get(), "clientId")->setText(clientId);
        campo(d.get(), "arquivo")->setText(arquivo);
        digitar(campo(d.get(), "senha"), senha);
        digitar(campo(d.get(), "token"), token);
        QCOMPARE(falta(d.get()), esperado);
        // The button and the sentence must agree: "Enviar" is enabled exactly when nothing is
        // listed as missing.
        QCOMPARE(b(d.get(), "Enviar")->isEnabled(), esperado.isEmpty());
    }

    void arquivoDoCertificado_data()
    {
        QTest::addColumn<qint64>("tamanho"); // -1: arquivo que não existe
        QTest::addColumn<QString>("aviso");  // vazio: chega à conferência
        // The limit is inclusive: 64 * 1024 = 65536 bytes still reaches the question, and 65537 is
        // refused before it.
        QTest::newRow("64 KiB exatos") << qint64(65536) << "";
        QTest::newRow("um byte a mais") << qint64(65537) << "Esse arquivo é grande demais para ser um certificado .pfx.";
        QTest::newRow("não abre") << qint64(-1) << "Escolha o arquivo .pfx do certificado.";
    }
    // O arquivo é conferido antes da pergunta; "Não" na pergunta não manda nada e deixa a senha e o token
    void arquivoDoCertificado()
    {
        QFETCH(qint64, tamanho);
        QFETCH(QString, aviso);
        umBanco(true, true, QStringLiteral("sandbox"));
        auto d = abrir(QStringLiteral("sandbox"));
        QVERIFY(bancosChegaram(d.get()));
        // sumiu.pfx is never created, so this path cannot be opened. "Enviar" is enabled all the
        // same, since only the click looks at the file.
        const QString caminho = tamanho < 0 ? m_pasta.filePath(QStringLiteral("sumiu.pfx")) : arquivoDe(tamanho);
        preencher(d.get(), caminho, QStringLiteral("minha senha"), QStringLiteral("tok-sandbox"));
        QVERIFY(b(d.get(), "Enviar")->isEnabled());
        // Forgets the request for the bank list, so that the later count of zero speaks about the
        // click alone.
        m_api->limparPedidos();
        const auto caixa = caixaDurante([&] { clicar(b(d.get(), "Enviar")); }, QMessageBox::No);
        QVERIFY(caixa.apareceu);
        if (aviso.isEmpty()) {
            QCOMPARE(caixa.titulo, QStringLiteral("Enviar a conta"));
            // The summary shows the client_id trimmed and the file name without its folder. The
            // token is reduced to "(preenchido)" and the password is not mentioned, so neither
            // value appears on screen.
            QCOMPARE(caixa.texto, QStringLiteral("Conferir antes de enviar:\n\nBanco: Sicoob\nChave PIX (CPF): 52998224725\n"
                                                 "client_id: app-tarvelo-01\nCertificado: a1-65536.pfx\nToken do teste: "
                                                 "(preenchido)\n\nEstá tudo certo?"));
            QCOMPARE(caixa.padrao, QMessageBox::Yes);
        } else {
            QCOMPARE(caixa.titulo, QStringLiteral("Certificado"));
            QCOMPARE(caixa.texto, aviso);
        }
        // Lets pending events run, so a request started by mistake has a chance to be noticed
        // before the count.
        QCoreApplication::processEvents();
        QCOMPARE(m_api->pedidos().size(), 0);
        QCOMPARE(campo(d.get(), "senha")->text(), QStringLiteral("minha senha"));
        QCOMPARE(campo(d.get(), "token")->text(), QStringLiteral("tok-sandbox"));
        QVERIFY(b(d.get(), "Enviar")->isEnabled());
        QCOMPARE(b(d.get(), "Enviar")->text(), QStringLiteral("Enviar"));
    }

    // O envio que falha deixa a senha e o token fora dos campos: a pessoa digita de novo
    void envioQueFalha()
    {
        ApoioDosDialogos::textoProprioDoErro() = QStringLiteral("<i>banco</i> recusou:\ndetalhe & cia");
        umBanco(true, true, QStringLiteral("sandbox"));
        // The service key is fetched before the account is sent, so failing at this step must end
        // the submission with no POST to /contas, as the last check confirms.
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/chave-publica"), 503, QJsonObject{{"erro", "banco_recusou"}});
        auto d = abrir(QStringLiteral("sandbox"));
        QVERIFY(bancosChegaram(d.get()));
        preencher(d.get(), arquivoDe(2000), QStringLiteral("minha senha"), QStringLiteral("tok-sandbox"));
        caixaDurante([&] { clicar(b(d.get(), "Enviar")); }, QMessageBox::Yes);
        QVERIFY(respondeu(d.get()));
        QCOMPARE(campo(d.get(), "senha")->text(), QString());
        QCOMPARE(campo(d.get(), "token")->text(), QString());
        QCOMPARE(b(d.get(), "Enviar")->text(), QStringLiteral("Enviar"));
        // The file and the client_id survive the failure, so just the two cleared fields are
        // listed and a new attempt needs nothing else.
        QCOMPARE(falta(d.get()), QStringLiteral("Falta: a senha do certificado, o token do teste (sandbox)."));
        QCOMPARE(campo(d.get(), "clientId")->text(), QStringLiteral("  app-tarvelo-01 "));
        QCOMPARE(d->contaId(), QString());
        QCOMPARE(texto(d.get(), "situacao"), QStringLiteral("❌ &lt;i&gt;banco&lt;/i&gt; recusou:<br>detalhe &amp; cia"));
        QCOMPARE(pedidosDe("POST", QStringLiteral("/v1/recebimentos/contas")), 0);
    }

    void envioSelado_data()
    {
        QTest::addColumn<QString>("contaId");
        QTest::addColumn<bool>("certificado");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QJsonValue>("numeroNaResposta");
        QTest::addColumn<QString>("numero");
        // conta_id may come as a number or as text, and contaId() must return text in both cases:
        // 987 becomes "987".
        QTest::newRow("conta nova, número como número") << "" << true << true << QJsonValue(987) << "987";
        QTest::newRow("recadastro") << "55" << true << false << QJsonValue("55") << "55";
        QTest::newRow("banco sem certificado") << "" << false << true << QJsonValue("abc-1") << "abc-1";
        // A null value here means the reply carries no conta_id at all. The dialog must then keep
        // the id it was opened with, 55.
        QTest::newRow("resposta sem o número") << "55" << true << false << QJsonValue() << "55";
    }
    // O que sai no envio: o corpo da conta e, selado para a chave do serviço, o certificado, a senha e o token
    void envioSelado()
    {
        QFETCH(QString, contaId);
        QFETCH(bool, certificado);
        QFETCH(bool, token);
        QFETCH(QJsonValue, numeroNaResposta);
        QFETCH(QString, numero);
        const auto &pki = CertificadosTeste::pki();
        QVERIFY2(pki.ok, qPrintable(pki.erro));
        umBanco(certificado, token, QStringLiteral("sandbox"));
        // The dialog seals for the key served here. It has to be the pair of the one abrirSelo
        // uses, or the seal could not be opened further down.
        m_api->rota("GET", QStringLiteral("/v1/recebimentos/chave-publica"), 200,
                    QJsonObject{{"chave_publica", ApoioDosDialogos::chaveDoServico().base64()}});
        // Every row gets this reply, even the one that sends no certificate, because the final
        // text is built from the answer and not from what was sent.
        QJsonObject resposta{{"certificado", QJsonObject{{"titular", "CONDOMINIO <AURORA> & CIA"},
                                                         {"documento", "11222333000181"},
                                                         {"vence_em", "2027-05-01T12:00:00.000Z"},
                                                         {"alerta_vencimento", true},
                                                         {"dias_para_vencer", 12},
                                                         {"formato", "regravado"}}},
                             {"codigo_enviado_para", "dono<x>@imob.com.br"}};
        if (!numeroNaResposta.isUndefined() && !numeroNaResposta.isNull())
            resposta.insert(QStringLiteral("conta_id"), numeroNaResposta);
        // The method wildcard and the trailing asterisk let one route answer both the POST to
        // /contas and the PUT to /contas/55. The method and path actually used are checked
        // afterwards.
        m_api->rota("*", QStringLiteral("/v1/recebimentos/contas*"), [resposta](const FakeWebApi::Pedido &) {
            return FakeWebApi::Resposta::json(201, resposta);
        });
        auto d = abrir(QStringLiteral("sandbox"), contaId);
        QVERIFY(bancosChegaram(d.get()));
        // The non-ASCII letter would reveal a wrong encoding on the way through JSON and the seal.
        const QString senha = QStringLiteral("senha çom acento");
        preencher(d.get(), certificado ? pki.a1Cnpj : QString(), senha, token ? QStringLiteral("  tok-sandbox-1 ") : QString());
        QPushButton *enviar = b(d.get(), "Enviar");
        QVERIFY2(enviar->isEnabled(), qPrintable(falta(d.get())));
        const auto pergunta = caixaDurante([&] { clicar(enviar); }, QMessageBox::Yes);
        QCOMPARE(pergunta.texto.contains(QStringLiteral("\nCertificado: a1-cnpj.pfx")), certificado);
        QCOMPARE(pergunta.texto.contains(QStringLiteral("\nToken do teste: (preenchido)")), token);
        // Read right after the click, with no wait in between, so that the reply has not yet
        // changed the caption or the status text.
        QCOMPARE(enviar->text(), QStringLiteral("Enviando..."));
        QVERIFY(!enviar->isEnabled());
        QCOMPARE(texto(d.get(), "situacao"), QStringLiteral("Conferindo a chave do servidor e enviando o certificado selado..."));
        // The typed password and token leave the fields as soon as the submission starts, not when
        // the answer arrives, so a failure finds them already empty.
        if (certificado)
            QCOMPARE(campo(d.get(), "senha")->text(), QString());
        if (token)
            QCOMPARE(campo(d.get(), "token")->text(), QString());
        QVERIFY(respondeu(d.get()));

        // O corpo
        const bool nova = contaId.isEmpty();
        FakeWebApi::Pedido envio;
        // The prefix covers creation and update, and the last match is the one kept.
        for (const FakeWebApi::Pedido &p : m_api->pedidos())
            if (p.caminho.startsWith(QStringLiteral("/v1/recebimentos/contas")))
                envio = p;
        QCOMPARE(envio.metodo, nova ? QByteArray("POST") : QByteArray("PUT"));
        QCOMPARE(envio.caminho, nova ? QStringLiteral("/v1/recebimentos/contas") : QStringLiteral("/v1/recebimentos/contas/55"));
        const QJsonObject corpo = envio.json();
        QCOMPARE(corpo.value("banco").toString(), QStringLiteral("sicoob"));
        QCOMPARE(corpo.value("client_id").toString(), QStringLiteral("app-tarvelo-01"));
        QCOMPARE(corpo.value("chave_pix").toString(), QStringLiteral("52998224725"));
        QCOMPARE(corpo.value("apelido").toString(), QStringLiteral("Aluguéis - Sicoob"));
        // ambiente and da_empresa travel only when the account is created; an update must leave
        // them out.
        QCOMPARE(corpo.contains("ambiente"), nova);
        QCOMPARE(corpo.contains("da_empresa"), nova);
        if (nova) {
            QCOMPARE(corpo.value("ambiente").toString(), QStringLiteral("sandbox"));
            // Compared as a JSON value, so a missing key or a text "false" would not pass.
            QCOMPARE(corpo.value("da_empresa"), QJsonValue(false));
        }
        // O selo abre com a chave secreta do serviço e traz o arquivo inteiro, a senha como digitada e o token aparado
        const QByteArray aberto = ApoioDosDialogos::abrirSelo(corpo.value("credenciais_seladas").toString());
        QVERIFY(!aberto.isEmpty());
        const QJsonObject credenciais = QJsonDocument::fromJson(aberto).object();
        QCOMPARE(credenciais.contains("pfx_base64"), certificado);
        QCOMPARE(credenciais.contains("senha"), certificado);
        if (certificado) {
            QCOMPARE(QByteArray::fromBase64(credenciais.value("pfx_base64").toString().toLatin1()),
                     CertificadosTeste::ler(pki.a1Cnpj));
            QCOMPARE(credenciais.value("senha").toString(), senha);
        }
        // A missing key reads as an empty string, which is what the rows without a token expect.
        QCOMPARE(credenciais.value("token_sandbox").toString(), token ? QStringLiteral("tok-sandbox-1") : QString());
        // None of the credentials may also travel in clear beside the seal.
        QCOMPARE(corpo.contains("senha") || corpo.contains("pfx_base64") || corpo.contains("token_sandbox"), false);

        // A resposta
        QCOMPARE(d->contaId(), numero);
        // The dialog shows the date in local time, so the expected text is converted too. Noon UTC
        // on 01/05 is still 01/05 at UTC-3, but already 02/05 at UTC+13, and a fixed string would
        // fail there.
        const QString vence =
            QDateTime::fromString(QStringLiteral("2027-05-01T12:00:00.000Z"), Qt::ISODateWithMs).toLocalTime().toString("dd/MM/yyyy");
        // Each part follows a field of the reply: titular is escaped, alerta_vencimento with
        // dias_para_vencer 12 gives the warning, and formato "regravado" gives the sentence in
        // parentheses.
        QCOMPARE(texto(d.get(), "situacao"),
                 QStringLiteral("✅ Certificado aceito: <b>CONDOMINIO &lt;AURORA&gt; &amp; CIA</b> (11222333000181), válido até "
                                "%1.<br>⚠ Atenção: o certificado vence em 12 dias. Renove logo.<br>(O certificado estava num "
                                "formato antigo e foi convertido no servidor, com a mesma senha.)")
                     .arg(vence));
        auto grupos = d->findChildren<QGroupBox *>();
        // After success the first group is locked and the code group appears, while the dialog
        // stays open, because the account still has to be confirmed.
        QCOMPARE(grupos.at(0)->title(), QStringLiteral("1. Dados da conta no banco — ✅ enviados"));
        QVERIFY(!grupos.at(0)->isEnabled());
        QVERIFY(grupos.at(1)->isVisible());
        QCOMPARE(texto(d.get(), "explicaCodigo"),
                 QStringLiteral("Enviamos um código de 6 números para <b>dono&lt;x&gt;@imob.com.br</b>. Ele vale 15 minutos."));
        QCOMPARE(campo(d.get(), "codigo")->text(), QString());
        QVERIFY(d->isVisible());
    }

    void confirmarOCodigo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("caixa");  // vazio: nenhuma
        QTest::addColumn<bool>("aceito");
        // A success without status is treated like "ativa": the dialog closes with no message. Of
        // these rows, just "aguardando_equipe" brings a box.
        QTest::newRow("sem status") << 200 << QJsonObject() << "" << true;
        QTest::newRow("ativa") << 200 << QJsonObject{{"status", "ativa"}} << "" << true;
        QTest::newRow("em análise") << 200 << QJsonObject{{"status", "aguardando_equipe"}} << "Conta enviada" << true;
        QTest::newRow("código errado") << 400 << QJsonObject{{"erro", "codigo_incorreto"}, {"tentativas_restantes", 2}} << ""
                                       << false;
    }
    // No modo só do código: nada de bancos, e a confirmação vai para a conta dada por quem abriu
    void confirmarOCodigo()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, caixa);
        QFETCH(bool, aceito);
        m_api->rota("POST", QStringLiteral("/v1/recebimentos/contas/{id}/confirmar"), status, resposta);
        auto d = abrir(QStringLiteral("producao"), QStringLiteral("55"), true);
        auto grupos = d->findChildren<QGroupBox *>();
        QVERIFY(!grupos.at(0)->isVisibleTo(d.get()));
        QVERIFY(grupos.at(1)->isVisible());
        // In this mode the label is not merely hidden: it does not exist, so looking it up must
        // give null.
        QVERIFY(!d->findChild<QLabel *>(QStringLiteral("explicacao")));
        QCOMPARE(texto(d.get(), "explicaCodigo"),
                 QStringLiteral("Digite o código de 6 números enviado por e-mail (vale 15 minutos a partir do envio)."));
        QLineEdit *codigo = campo(d.get(), "codigo");
        QPushButton *confirmar = b(d.get(), "Confirmar");
        QVERIFY(!confirmar->isEnabled());
        // Letters are dropped while typing, so "12a3b4" leaves "1234", and four digits are not
        // enough to enable the button.
        digitar(codigo, QStringLiteral("12a3b4"));
        QCOMPARE(codigo->text(), QStringLiteral("1234"));
        QVERIFY(!confirmar->isEnabled());
        // Typing goes on after "1234": 5 and 6 fit, and 7 is discarded by the limit of six digits.
        digitar(codigo, QStringLiteral("567"));
        QCOMPARE(codigo->text(), QStringLiteral("123456"));
        QVERIFY(confirmar->isEnabled());

        // The wait happens inside the action so that the box of "aguardando_equipe", raised when
        // the reply arrives, is still caught. Acceptance is recognised by the dialog closing,
        // refusal by the mark in the status label. A failed check in here returns from the lambda
        // alone, and the test function carries on.
        const auto lida = caixaDurante([&] {
            clicar(confirmar);
            QCOMPARE(confirmar->text(), QStringLiteral("Confirmando..."));
            if (aceito)
                QVERIFY(esperar([&] { return !d->isVisible(); }));
            else
                QVERIFY(respondeu(d.get()));
        });
        QCOMPARE(lida.apareceu, !caixa.isEmpty());
        if (!caixa.isEmpty()) {
            QCOMPARE(lida.titulo, caixa);
            QCOMPARE(lida.texto, QStringLiteral("Tudo certo com o certificado e com o banco.\n\nAgora a conta passa pela análise "
                                                "da equipe do tarvelo (que confere se você pode receber por esta conta). Você "
                                                "recebe um e-mail quando ela for liberada."));
        }
        // Rejected is also the initial result of a QDialog, so in the refused row it means "not
        // accepted yet", which is why visibility is checked as well.
        QCOMPARE(d->result(), aceito ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (!aceito) {
            QVERIFY(d->isVisible());
            // The wording comes from mensagemDeErro, so what is checked is that the dialog uses
            // the status and body of the reply and escapes the result, not the sentence itself.
            QCOMPARE(texto(d.get(), "situacao"),
                     QStringLiteral("❌ ") + OndrelRecebimentos::mensagemDeErro(status, resposta, QString()).toHtmlEscaped());
            QVERIFY(confirmar->isEnabled());
            QCOMPARE(confirmar->text(), QStringLiteral("Confirmar"));
        }
        QCOMPARE(d->contaId(), QStringLiteral("55"));
        const FakeWebApi::Pedido p = m_api->ultimo();
        QCOMPARE(p.caminho, QStringLiteral("/v1/recebimentos/contas/55/confirmar"));
        // The whole object is compared, so an extra key in the body would fail too.
        QCOMPARE(p.json(), (QJsonObject{{"codigo", "123456"}}));
        QCOMPARE(pedidosDe("GET", QStringLiteral("/v1/recebimentos/bancos")), 0);
        // The confirmation is the only request of the whole session: no bank list before it and no
        // repeat after it.
        QCOMPARE(m_api->pedidos().size(), 1);
    }

    // "Escolher..." põe no campo o arquivo escolhido; cancelar não muda nada
    void escolherOArquivo()
    {
        umBanco();
        auto d = abrir();
        QVERIFY(bancosChegaram(d.get()));
        const QString caminho = arquivoDe(10);
        QString titulo;
        // Has to be armed before the click, because the file dialog is modal and the code after
        // clicar would come too late to answer it.
        quandoModal<QFileDialog>([&](QFileDialog *f) {
            // Copied out because the comparison happens after the file dialog has closed.
            titulo = f->windowTitle();
            // selectFile não escreve o nome quando o campo já tem o foco: escreve direto no campo
            f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
            // accept is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(f)->accept();
        });
        clicar(b(d.get(), "Escolher..."));
        QCOMPARE(titulo, QStringLiteral("Certificado digital (.pfx)"));
        QCOMPARE(campo(d.get(), "arquivo")->text(), caminho);
        QVERIFY(campo(d.get(), "arquivo")->isReadOnly());
        // Cancelling comes second, with a path already in the field, to show that it keeps the
        // earlier choice and does not blank it.
        quandoModal<QFileDialog>([&](QFileDialog *f) { f->reject(); });
        clicar(b(d.get(), "Escolher..."));
        QCOMPARE(campo(d.get(), "arquivo")->text(), caminho);
    }
};

QTEST_MAIN(TstCadastroContaDialog)
#include "tst_cadastrocontadialog.moc"

// O teste dos avisos com um produto montado aqui: a prévia pedida 500 ms depois da última edição (e só a
// resposta da última vale), os corpos de cada tipo e canal, os textos da prévia e do resultado, os campos
// de cada tipo e as entradas que não saem. O diálogo de verdade, dirigido por QTest contra a API falsa.
#include "suporte/BancoTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include "comum/avisos/TesteAviso.h"
#include "comum/avisos/TesteAvisoDialog.h"
#include "comum/cofre/TokenNoCofre.h"
#include "api/ApiHttp.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// init hands this value to TokenNoCofre through a provider lambda, and the tests expect it back in
// the Authorization header as "Bearer " plus these characters. semToken swaps the provider for one
// that returns an empty string.
const QString kToken = QStringLiteral("tok-teste-dos-avisos-7");
// Typed with punctuation on purpose: the request bodies must carry it normalised, so these eleven
// digits go out as 5549999990000.
const QString kCelular = QStringLiteral("(49) 99999-0000");
// The same address is written out inside kOkEmail and in the e-mail rows of oTextoDaPrevia_data,
// so a change here has to be repeated there.
const QString kEmail = QStringLiteral("eu@exemplo.com.br");
// The validation messages are kept without the "⚠ " mark, which entradasQueNaoSaem puts in front
// when it compares the preview.
const QString kMsgCelular = QStringLiteral("Preencha o celular para onde enviar, com DDD (ex.: (49) 99999-0000). De fora do "
                                           "Brasil: + e o código do país (ex.: +351 912 345 678).");
const QString kMsgEmail = QStringLiteral("Preencha o e-mail para onde enviar (ex.: voce@exemplo.com.br).");
const QString kMsgValor = QStringLiteral("Preencha um valor válido em \"Valor (R$)\" (ex.: 150,00 ou 1.500,00).");
// Ends in a blank line because the dialog puts it in front of the preview text. Warnings sent by
// the server go above it.
const QString kSemPix = QStringLiteral("⚠ Sem o PIX: não há conta de recebimento com chave PIX para esta cobrança "
                                       "(cadastre em Contas de recebimento).\n\n");
// Begins with a blank line because it is appended after the preview text, the opposite of kSemPix.
const QString kComPix = QStringLiteral("\n\n💠 Vai com o link \"Pagar com PIX\" (QR Code e copia e cola), gerado no envio.");
// Has no trailing newline: the extra lines of the result (number, ID, link, warnings) each bring
// their own "\n" in front.
const QString kOkWhatsApp = QStringLiteral("✅ Enviado! A Meta aceitou a mensagem (a entrega é confirmada depois, no servidor).");
const QString kOkEmail = QStringLiteral("✅ E-mail de teste enviado para eu@exemplo.com.br.\nConfira a caixa de entrada (se "
                                        "não aparecer em alguns minutos, olhe também a pasta de spam).");

// Text that does not parse, or that is not an object, becomes an empty object without any error,
// so a typo in a literal shows up later as a failed comparison.
QJsonObject json(const QByteArray &texto)
{
    return QJsonDocument::fromJson(texto).object();
}

// Expected dates are computed from today because the product's date field starts at a number of
// days after today. The format varies: ISO for the request body, dd/MM/yyyy for the preview.
QString hojeMais(int dias, const QString &formato)
{
    return QDate::currentDate().addDays(dias).toString(formato);
}

// O lado do produto: o que o diálogo pediu (na hora da chamada) e, quando retidas, as respostas que o teste
// entrega na ordem que quiser
struct Servidor
{
    // One entry is stored before its request leaves. That lets a test check chamadas right after a
    // click or a combo change, without waiting for the network.
    struct Chamada
    {
        QString caminho;
        QJsonObject corpo;
    };
    // A reply kept back together with the callback that delivers it. Tests overwrite status and
    // resposta before releasing it, so a plain {"ok":true} from the fake server can become an old
    // preview, a new one or an error.
    struct Retida
    {
        TesteAviso::FimDoServidor fim;
        int status = 0;
        QJsonObject resposta;
        QString erroRede;
    };
    // The manager belongs to Servidor and not to the dialog, so requests in flight survive when
    // the dialog is destroyed; fecharComOEnvioNoAr depends on this.
    QNetworkAccessManager rede;
    QList<Chamada> chamadas;
    QMap<int, Retida> retidas; // pelo número da chamada (as respostas podem chegar em qualquer ordem)
    // Looked at when the reply arrives, not when the request is sent. A test that wants the
    // opening preview delivered normally turns this on after waiting for the first arrival.
    bool reter = false;
    bool comPix = false;
    // Counts a reply before it is delivered or held. With reter on, an arrival therefore does not
    // mean that the dialog has seen the answer.
    int chegadas = 0; // respostas que voltaram do servidor falso
    // Placeholders such as {{1}} in it are filled in by the dialog. Other template names get an
    // empty text, and the preview then lists the values one by one.
    QString modelo;   // o texto do modelo "com_texto"

    // Delivers a held reply by calling the dialog's callback directly. The entry is copied and
    // stays in the map, so the same call can answer twice: aRespostaAtrasadaDeUmaPreviaAntiga
    // releases call 1 first as a success and later as a 500.
    void soltar(int i)
    {
        const Retida r = retidas.value(i);
        // An unknown number gives a default Retida whose callback is empty. It is reported in the
        // log instead of being called, and the test then fails on its next comparison.
        if (!r.fim) {
            qWarning("a chamada %d não está retida", i);
            return;
        }
        r.fim(r.status, r.resposta, r.erroRede);
    }
};

// Builds the product by hand, with callbacks that keep the raw pointer s. The Servidor must
// outlive the dialog's use of them, which holds here because the dialogs are locals of the test
// functions and cleanup destroys the Servidor afterwards.
TesteAviso::Produto produtoDeTeste(Servidor *s)
{
    TesteAviso::Produto p;
    p.nome = QStringLiteral("Produto X");
    // Each type has its key, its label and the names of the fields it shows. Those names must
    // match the keys in p.campos; "hora" is what tells a cobranca form from a lembrete form.
    p.tipos = {
        {QStringLiteral("lembrete"), QStringLiteral("Lembrete"),
         {QStringLiteral("nome"), QStringLiteral("valor"), QStringLiteral("data")}},
        {QStringLiteral("cobranca"), QStringLiteral("Cobrança"),
         {QStringLiteral("nome"), QStringLiteral("valor"), QStringLiteral("data"), QStringLiteral("hora")}},
    };
    // Key, label, kind, initial value, length limit and tooltip. The initial value is read
    // according to the kind: "2" in a date means two days from today, and an empty time opens at
    // 14:00. "obs" belongs to no type, so that osCamposDeCadaTipo can check that it stays hidden
    // and out of the body.
    p.campos = {
        {QStringLiteral("nome"), QStringLiteral("Nome de quem paga:"), TesteAviso::TipoCampo::Texto, QStringLiteral("Ana"), 10,
         QStringLiteral("Quem paga")},
        {QStringLiteral("valor"), QStringLiteral("Valor (R$):"), TesteAviso::TipoCampo::Valor, QStringLiteral("1.500,00"), 0,
         QString()},
        {QStringLiteral("data"), QStringLiteral("Vencimento:"), TesteAviso::TipoCampo::Data, QStringLiteral("2"), 0, QString()},
        {QStringLiteral("hora"), QStringLiteral("Hora:"), TesteAviso::TipoCampo::Hora, QString(), 0, QString()},
        {QStringLiteral("obs"), QStringLiteral("Obs:"), TesteAviso::TipoCampo::Texto, QStringLiteral("nenhum tipo usa"), 0,
         QString()},
    };
    // Turns the field values into the request data. The values arrive already converted by the
    // dialog: "1.500,00" reaches this point as "150000" and the date as yyyy-MM-dd, and they are
    // copied as they come. Returning false with *erro filled makes the preview show that text and
    // stops the request.
    p.montarDados = [s](const QString &tipo, const QString &, const QMap<QString, QString> &valores, QString *tipoDoAviso,
                        QJsonObject *dados, QJsonObject *referencia, QString *erro) {
        // The name "falha" is the trigger for the row "o produto recusa": it passes the dialog's
        // own check for an empty name and is refused only here.
        if (valores.value(QStringLiteral("nome")) == QLatin1String("falha")) {
            *erro = QStringLiteral("Nome recusado.");
            return false;
        }
        *tipoDoAviso = tipo;
        // Copies whatever it was given without filtering by type. A field of another type handed
        // over by the dialog would therefore appear in the body and break the comparisons.
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            dados->insert(it.key(), it.value());
        // Only a cobranca fills the reference; for a lembrete it stays empty and the body must not
        // have the key at all. The competencia is the first seven characters of the ISO date:
        // "2026-12-20" gives "2026-12".
        if (tipo == QLatin1String("cobranca")) {
            // The presence of this key decides which PIX text is expected: without it the preview
            // of a cobranca opens with kSemPix.
            if (s->comPix)
                dados->insert(QStringLiteral("pix_copia_cola"), QStringLiteral("000201PIX"));
            *referencia = QJsonObject{{QStringLiteral("id_paciente"), QStringLiteral("C-1")},
                                      {QStringLiteral("competencia"), valores.value(QStringLiteral("data")).left(7)}};
        }
        return true;
    };
    p.chamarServidor = [s](const QString &caminho, const QJsonObject &corpo, TesteAviso::FimDoServidor fim) {
        // Taken before the append, so it equals the index of this call in chamadas. The same
        // number is the key in retidas and the argument of soltar: 0 is the opening preview.
        const int numero = int(s->chamadas.size());
        // Must come before the request. Without a token the answer comes back at once, as semToken
        // shows, so the callback can run before requisitar returns.
        s->chamadas.append({caminho, corpo});
        // Goes through the program's own ApiHttp to the fake server, so the header, the JSON and
        // the handling of network errors are exercised as well, not just the dialog.
        ApiHttp::requisitar(&s->rede, QByteArrayLiteral("POST"), caminho, &corpo,
                            [s, fim, numero](int status, const QJsonObject &resposta, const QString &erroRede) {
                                // Also runs for a failed connection or a 401 given without network
                                // traffic, so esperarChegadas works for errors too.
                                ++s->chegadas;
                                // Either holds the reply for soltar or passes it on in the same
                                // step. In the second case the dialog is already updated once this
                                // callback ends.
                                if (s->reter)
                                    s->retidas.insert(numero, {fim, status, resposta, erroRede});
                                else
                                    fim(status, resposta, erroRede);
                            });
    };
    p.textoDoModelo = [s](const QString &modelo) {
        return modelo == QLatin1String("com_texto") ? s->modelo : QString();
    };
    // A message from the server comes first, then the missing connection, then the bare number. So
    // 400 with "Número inválido" gives "Recusado: Número inválido", and 422 without a message
    // gives "Recusado (422).".
    p.textoDoErro = [](int status, const QJsonObject &resposta, const QString &) {
        const QString mensagem = resposta.value(QStringLiteral("mensagem")).toString();
        if (!mensagem.isEmpty())
            return QStringLiteral("Recusado: ") + mensagem;
        // Status 0 means that no HTTP answer came; semConexao reaches this branch.
        if (status == 0)
            return QStringLiteral("Sem conexão.");
        return QStringLiteral("Recusado (%1).").arg(status);
    };
    // A reply without "avisos" gives an empty list, because a missing value converts to an empty
    // array. Server order is kept here; the preview ends up showing the last one on top, while the
    // send result lists them in order.
    p.avisosDaResposta = [](const QJsonObject &resposta) {
        QStringList avisos;
        for (const QJsonValue &v : resposta.value(QStringLiteral("avisos")).toArray())
            avisos << v.toString();
        return avisos;
    };
    return p;
}

} // namespace

// Drives the real dialog against a fake HTTP server. A change in a field makes the dialog call
// chamarServidor, which records the call and posts it through ApiHttp; the fake server answers
// with m_status, m_corpo and m_tipo, and Servidor counts the reply and delivers or holds it. Qt
// Test runs init and cleanup around each test and each data row, so servers and counters start
// fresh. The _data functions run before init, when m_servidor is still null, which is why settings
// such as comPix travel as columns.
class TstTesteAviso : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    // Rebuilt for every test, so chamadas, retidas, chegadas and the flags start empty. Numbers
    // passed to esperarChegadas and soltar are therefore counted from the start of the test.
    std::unique_ptr<Servidor> m_servidor;
    // O que o servidor falso responde a cada pedido de aviso
    int m_status = 200;
    // These three members belong to the test object and outlive a single test, so init sets them
    // back to the default success.
    QByteArray m_corpo = "{\"ok\":true}";
    QByteArray m_tipo = "application/json";

    // Shows the window without exec(), so control returns at once with the first preview already
    // requested and still unanswered. The caller owns the dialog; letting the pointer go out of
    // scope destroys it before cleanup runs.
    std::unique_ptr<TesteAvisoDialog> abrir(const QString &celular = kCelular, const QString &email = kEmail)
    {
        auto d = std::make_unique<TesteAvisoDialog>(produtoDeTeste(m_servidor.get()), celular, email);
        d->show();
        return d;
    }
    // Applies to requests the fake server handles from now on, including one already sent but not
    // yet served. To change the answer between preview and send, wait for the preview to arrive
    // first.
    void responder(int status, const QByteArray &corpo, const QByteArray &tipo = "application/json")
    {
        m_status = status;
        m_corpo = corpo;
        m_tipo = tipo;
    }
    // n is the total since the test began, with the opening preview included: after opening and
    // one send, wait for 2.
    bool esperarChegadas(int n)
    {
        return Interacao::esperar([this, n] { return m_servidor->chegadas >= n; }, 10000);
    }
    // Espera o temporizador da prévia disparar (ou não ter sido ligado)
    static bool esperarTemporizador(TesteAvisoDialog *d)
    {
        // If no timer has this name the function returns false, and the caller's QVERIFY reports
        // it instead of a null pointer being used.
        QTimer *t = d->findChild<QTimer *>(QStringLiteral("timerDaPrevia"));
        return t && Interacao::esperar([t] { return !t->isActive(); }, 5000);
    }

    // The lookups below depend on the object names set by the dialog. Renaming a widget there
    // makes the lookup return null here.
    static QComboBox *canal(QWidget *d) { return d->findChild<QComboBox *>(QStringLiteral("canal")); }
    static QComboBox *tipo(QWidget *d) { return d->findChild<QComboBox *>(QStringLiteral("tipo")); }
    // Product fields are found by their key in p.campos. "data" and "hora" are not reachable this
    // way, since the widgets with those names are a QDateEdit and a QTimeEdit.
    static QLineEdit *linha(QWidget *d, const QString &nome) { return d->findChild<QLineEdit *>(nome); }
    // Uses the widget without a null check, so it can be called only while the dialog exists and
    // has a box named "previa".
    static QString previa(QWidget *d) { return d->findChild<QPlainTextEdit *>(QStringLiteral("previa"))->toPlainText(); }
    static QPlainTextEdit *resultado(QWidget *d) { return d->findChild<QPlainTextEdit *>(QStringLiteral("resultado")); }
    static QPushButton *botaoEnviar(QWidget *d) { return d->findChild<QPushButton *>(QStringLiteral("enviarTeste")); }
    // O campo e o rótulo dele aparecem juntos
    static bool linhaVisivel(QWidget *d, QWidget *campo)
    {
        // Takes the first form layout found in the dialog and asks it for the label of the field;
        // a field outside that layout has no label and counts as not visible.
        auto *form = d->findChild<QFormLayout *>();
        QWidget *rotulo = form ? form->labelForField(campo) : nullptr;
        // isVisibleTo ignores whether the window itself is on screen and looks at what was hidden
        // inside it. A field and label that disagree leave a warning in the log, and the result is
        // false.
        if (!rotulo || rotulo->isVisibleTo(d) != campo->isVisibleTo(d))
            qWarning("o rótulo não acompanha o campo %s", qPrintable(campo->objectName()));
        return campo->isVisibleTo(d) && rotulo && rotulo->isVisibleTo(d);
    }

private slots:
    void init()
    {
        // Comes first because the token setup below needs its folder.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // The lambda supplies the token for this test. semToken repeats this pair of calls with an
        // empty provider to override it.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        // Has to happen before a dialog opens, because opening sends the first preview
        // immediately.
        m_api->usarComoApi();
        // Undoes what a previous test left in the three response members.
        responder(200, "{\"ok\":true}");
        // Reads the members through this at the moment of each request instead of copying them
        // now, so responder can be called in the middle of a test. Both routes share it.
        const auto tratador = [this](const FakeWebApi::Pedido &) {
            return FakeWebApi::Resposta::bytes(m_status, m_corpo, m_tipo);
        };
        m_api->rota("POST", QStringLiteral("/v1/avisos/whatsapp"), tratador);
        m_api->rota("POST", QStringLiteral("/v1/avisos/email"), tratador);
        m_servidor = std::make_unique<Servidor>();
    }

    void cleanup()
    {
        // Undone in the reverse order of init: the Servidor holds the network manager, so its
        // connections go before the fake server, and the folder goes last. Resetting a null
        // pointer does nothing, so a partly finished init causes no trouble here.
        m_servidor.reset();
        m_api.reset();
        m_banco.reset();
    }

    // Rows that must fail expect -1, the value the test puts in the variable beforehand, so they
    // also check that a refused text leaves the output alone.
    void valorParaCentavos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("centavos");
        QTest::newRow("milhar e centavos") << "1.500,00" << true << qint64(150000);
        QTest::newRow("com o R$") << "R$ 1.500,00" << true << qint64(150000);
        QTest::newRow("R$ colado") << "R$1.500,00" << true << qint64(150000);
        // The R$ is accepted before or after the number, and the outer spaces are dropped.
        QTest::newRow("R$ atrás") << " 1.500,00 R$ " << true << qint64(150000);
        QTest::newRow("só reais") << "1500" << true << qint64(150000);
        QTest::newRow("um dígito de centavos") << "1500,0" << true << qint64(150000);
        // A single digit after the comma counts as tens of cents: "12,3" is 12 reais and 30 cents,
        // 1230 and not 1203.
        QTest::newRow("R$ 12,3") << "R$ 12,3" << true << qint64(1230);
        // Dots are dropped wherever they stand, not only in groups of three: "12.50" becomes 1250
        // reais, which is 125000 cents.
        QTest::newRow("ponto é milhar") << "12.50" << true << qint64(125000);
        QTest::newRow("cinco centavos") << "0,05" << true << qint64(5);
        QTest::newRow("meio real") << "0,5" << true << qint64(50);
        // Zero is a valid number for the parser. Refusing it is the dialog's rule, checked by the
        // row "valor zero" in entradasQueNaoSaem_data.
        QTest::newRow("zero") << "0,00" << true << qint64(0);
        // The largest accepted value: nine digits of reais, 999999999 × 100 + 99 = 99999999999
        // cents. That does not fit in 32 bits, hence the qint64. Ten digits are refused below,
        // even without cents.
        QTest::newRow("nove dígitos") << "999.999.999,99" << true << qint64(99999999999);
        QTest::newRow("três depois da vírgula") << "1,234" << false << qint64(-1);
        QTest::newRow("letras") << "abc" << false << qint64(-1);
        QTest::newRow("vazio") << "" << false << qint64(-1);
        QTest::newRow("só o R$") << "R$" << false << qint64(-1);
        // A comma must be followed by one or two digits and preceded by at least one, so "12," and
        // ",50" both fail.
        QTest::newRow("vírgula sem centavos") << "12," << false << qint64(-1);
        QTest::newRow("sem reais") << ",50" << false << qint64(-1);
        // Spaces are tolerated at the ends and next to the R$, but not between digits.
        QTest::newRow("espaço no meio") << "1 500" << false << qint64(-1);
        QTest::newRow("negativo") << "-5" << false << qint64(-1);
        QTest::newRow("dez dígitos") << "1234567890" << false << qint64(-1);
        QTest::newRow("r$ minúsculo") << "r$ 10" << false << qint64(-1);
        QTest::newRow("duas vírgulas") << "1,2,3" << false << qint64(-1);
    }
    void valorParaCentavos()
    {
        QFETCH(QString, texto);
        QFETCH(bool, ok);
        QFETCH(qint64, centavos);
        qint64 lido = -1; // intocado quando não é um valor
        QCOMPARE(TesteAviso::valorParaCentavos(texto, &lido), ok);
        QCOMPARE(lido, centavos);
    }

    // The expected text is the number ready for the request, or empty when it is refused.
    // Punctuation is ignored and the digits are counted: ten or eleven without a leading + are
    // taken as a Brazilian number and get 55 in front.
    void numeroWhatsApp_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("numero");
        QTest::newRow("celular com DDD") << "(49) 99999-0000" << "5549999990000";
        // Ten digits, 4933330000, become 554933330000.
        QTest::newRow("fixo com DDD") << "(49) 3333-0000" << "554933330000";
        // Thirteen digits already carry the country code, so nothing is added.
        QTest::newRow("já com o 55") << "55 49 99999-0000" << "5549999990000";
        // Fifteen digits is the upper limit, with or without the +; sixteen gives an empty result.
        QTest::newRow("quinze dígitos") << "123456789012345" << "123456789012345";
        QTest::newRow("dezesseis dígitos") << "1234567890123456" << "";
        QTest::newRow("nove dígitos") << "99999-0000" << "";
        QTest::newRow("vazio") << "" << "";
        QTest::newRow("letras") << "sem número" << "";
        // A leading + says that the country code is present: the sign is kept and 55 is not added,
        // even with eleven or twelve digits.
        QTest::newRow("de fora") << "+351 912 345 678" << "+351912345678";
        QTest::newRow("do Brasil com +") << "+55 (49) 99999-0000" << "+5549999990000";
        QTest::newRow("+ e espaço antes") << "  +44 20 7946 0958" << "+442079460958";
        // With the + the minimum drops to eight digits, against ten without it; seven are refused
        // in the next row.
        QTest::newRow("+ e oito dígitos") << "+1234 5678" << "+12345678";
        QTest::newRow("+ e sete dígitos") << "+123 4567" << "";
        QTest::newRow("+ e dezesseis") << "+1234567890123456" << "";
        // Only a + at the start counts. Here it is dropped like punctuation, leaving eleven digits
        // that get the 55.
        QTest::newRow("+ no meio não conta") << "49 +99999-0000" << "5549999990000";
    }
    void numeroWhatsApp()
    {
        QFETCH(QString, texto);
        QFETCH(QString, numero);
        QCOMPARE(TesteAviso::numeroWhatsApp(texto), numero);
    }

    // A janela como abre: os campos de cada tipo com os seus valores iniciais e a primeira prévia na hora
    void aJanelaComoAbre()
    {
        auto d = abrir();
        QCOMPARE(d->windowTitle(), QStringLiteral("Teste dos avisos"));
        QCOMPARE(d->minimumWidth(), 580);
        // The label has no name, so it is looked for by its first words. The flag makes the test
        // fail when no label matches, which the loop alone would let pass.
        bool achou = false;
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->text().startsWith(QStringLiteral("A <b>prévia</b>"))) {
                achou = true;
                QCOMPARE(l->text(), QStringLiteral("A <b>prévia</b> mostra a mensagem como a pessoa vai receber, sem enviar "
                                                   "nada.<br><b>Enviar teste</b> manda de verdade para o seu celular ou "
                                                   "e-mail, marcado como teste no servidor (com dados de exemplo; não liga "
                                                   "a nenhuma cobrança real)."));
                QVERIFY(l->wordWrap());
            }
        QVERIFY(achou);

        QCOMPARE(canal(d.get())->count(), 2);
        QCOMPARE(canal(d.get())->itemText(0), QStringLiteral("WhatsApp"));
        QCOMPARE(canal(d.get())->itemData(0).toString(), QStringLiteral("whatsapp"));
        QCOMPARE(canal(d.get())->itemText(1), QStringLiteral("E-mail"));
        QCOMPARE(canal(d.get())->itemData(1).toString(), QStringLiteral("email"));
        QCOMPARE(canal(d.get())->currentIndex(), 0);
        QCOMPARE(tipo(d.get())->count(), 2);
        QCOMPARE(tipo(d.get())->itemText(1), QStringLiteral("Cobrança"));
        QCOMPARE(tipo(d.get())->itemData(1).toString(), QStringLiteral("cobranca"));
        QCOMPARE(tipo(d.get())->currentIndex(), 0);

        QLineEdit *nome = linha(d.get(), QStringLiteral("nome"));
        QVERIFY(nome);
        QCOMPARE(nome->text(), QStringLiteral("Ana"));
        // The limit comes from the 10 in the product's field description.
        QCOMPARE(nome->maxLength(), 10);
        QCOMPARE(nome->toolTip(), QStringLiteral("Quem paga"));
        QLineEdit *valor = linha(d.get(), QStringLiteral("valor"));
        QCOMPARE(valor->text(), QStringLiteral("1.500,00"));
        QCOMPARE(valor->placeholderText(), QStringLiteral("ex.: 1.500,00"));
        // A field described without a tooltip must not get one from the dialog.
        QVERIFY(valor->toolTip().isEmpty());
        auto *data = d->findChild<QDateEdit *>(QStringLiteral("data"));
        QVERIFY(data);
        // The "2" in the field description is read as days from today, not as a day of the month.
        QCOMPARE(data->date(), QDate::currentDate().addDays(2));
        QCOMPARE(data->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        QVERIFY(data->calendarPopup());
        auto *hora = d->findChild<QTimeEdit *>(QStringLiteral("hora"));
        QVERIFY(hora);
        // The field has no initial value, so the dialog's own default time is used.
        QCOMPARE(hora->time(), QTime(14, 0));
        // This format is for display: the preview shows 14h00, while the request body carries
        // 14:00.
        QCOMPARE(hora->displayFormat(), QStringLiteral("HH'h'mm"));

        QCOMPARE(linha(d.get(), QStringLiteral("celular"))->text(), kCelular);
        QCOMPARE(linha(d.get(), QStringLiteral("celular"))->placeholderText(),
                 QStringLiteral("(49) 99999-0000   ou   +351 912 345 678"));
        QCOMPARE(linha(d.get(), QStringLiteral("email"))->text(), kEmail);
        QCOMPARE(linha(d.get(), QStringLiteral("email"))->toolTip(),
                 QStringLiteral("Para onde vai o teste. Já vem com o seu e-mail do cadastro."));

        auto *caixa = d->findChild<QPlainTextEdit *>(QStringLiteral("previa"));
        QVERIFY(caixa->isReadOnly());
        // "Produto X" comes from p.nome, so this also checks that the product name reaches the
        // tooltip.
        QCOMPARE(caixa->toolTip(), QStringLiteral("O seu nome e os seus contatos vêm do cadastro no servidor do Produto X "
                                                  "(atualizados ao salvar as Configurações)."));
        QVERIFY(resultado(d.get())->isReadOnly());
        QCOMPARE(resultado(d.get())->placeholderText(), QStringLiteral("Nenhum envio ainda."));
        QCOMPARE(resultado(d.get())->height(), 95);

        // A primeira prévia sai na hora, e o botão só acende com a resposta
        QCOMPARE(m_servidor->chamadas.size(), 1);
        // Nothing has waited for the network yet, so the dialog must still be in its waiting
        // state: placeholder text shown and button off.
        QCOMPARE(previa(d.get()), QStringLiteral("Gerando a prévia..."));
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
        QCOMPARE(botaoEnviar(d.get())->toolTip(), QStringLiteral("Manda de verdade, marcado como teste"));
        QVERIFY(esperarChegadas(1));
        // The default answer, status 200 with "ok" true, is enough to enable the button.
        QVERIFY(botaoEnviar(d.get())->isEnabled());
        // Checked on the fake server's side as well: opening the window costs exactly one HTTP
        // request.
        QCOMPARE(m_api->pedidos().size(), 1);
        QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());

        // "Fechar" rejeita
        QSignalSpy rejeitado(d.get(), &QDialog::rejected);
        // The spy must exist before the click, or the signal would be missed.
        Interacao::clicar(Interacao::botao(d.get(), QStringLiteral("Fechar")));
        QCOMPARE(rejeitado.size(), 1);
    }

    // With quemRecebe left empty the sentence says "a pessoa", as aJanelaComoAbre checks; here the
    // product's own words replace it.
    void quemRecebeNaFrase()
    {
        TesteAviso::Produto p = produtoDeTeste(m_servidor.get());
        p.quemRecebe = QStringLiteral("o inquilino ou o condômino");
        TesteAvisoDialog d(p, kCelular, kEmail);
        bool achou = false;
        for (QLabel *l : d.findChildren<QLabel *>())
            achou = achou || l->text().startsWith(QStringLiteral("A <b>prévia</b> mostra a mensagem como o inquilino ou o "
                                                                 "condômino vai receber"));
        QVERIFY(achou);
        // The dialog was not shown in this test, so this also establishes that the first preview
        // leaves from construction and does not depend on show().
        QVERIFY(esperarChegadas(1));
    }

    // Cada tipo mostra só os seus campos (com os rótulos); o campo que nenhum tipo usa nunca aparece
    void osCamposDeCadaTipo()
    {
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        QWidget *nome = linha(d.get(), QStringLiteral("nome"));
        QWidget *hora = d->findChild<QTimeEdit *>(QStringLiteral("hora"));
        QWidget *obs = linha(d.get(), QStringLiteral("obs"));
        QVERIFY(linhaVisivel(d.get(), nome));
        QVERIFY(!linhaVisivel(d.get(), hora));
        QVERIFY(!linhaVisivel(d.get(), obs));
        // linhaVisivel is false as soon as one of the two is hidden, so the field and its label
        // are also checked one by one here.
        QVERIFY(!hora->isVisibleTo(d.get()));
        QVERIFY(!d->findChild<QFormLayout *>()->labelForField(hora)->isVisibleTo(d.get()));

        // The combo signal runs synchronously, so the fields are switched and the new call is
        // recorded before the next line.
        tipo(d.get())->setCurrentIndex(1);
        QCOMPARE(m_servidor->chamadas.size(), 2); // a troca pede a prévia na hora
        QVERIFY(linhaVisivel(d.get(), nome));
        QVERIFY(linhaVisivel(d.get(), hora));
        QVERIFY(!linhaVisivel(d.get(), obs));
        // O corpo leva só os campos do tipo: a hora na cobrança, nunca a observação
        QCOMPARE(m_servidor->chamadas.last().corpo.value(QStringLiteral("dados")).toObject().value(QStringLiteral("hora")),
                 QJsonValue(QStringLiteral("14:00")));
        QVERIFY(!m_servidor->chamadas.last().corpo.value(QStringLiteral("dados")).toObject().contains(QStringLiteral("obs")));

        tipo(d.get())->setCurrentIndex(0);
        QVERIFY(!linhaVisivel(d.get(), hora));
        // Back to lembrete: the hour is still in its hidden widget but must no longer be sent.
        QVERIFY(!m_servidor->chamadas.last().corpo.value(QStringLiteral("dados")).toObject().contains(QStringLiteral("hora")));
        // Three calls: the opening and the two changes of type.
        QVERIFY(esperarChegadas(3));
    }

    // Trocar para o e-mail: a linha do celular some, a do e-mail aparece, o título muda, o resultado se limpa e a
    // prévia sai na hora, sem esperar os 500 ms
    void trocarOCanal()
    {
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        QWidget *celular = linha(d.get(), QStringLiteral("celular"));
        QWidget *email = linha(d.get(), QStringLiteral("email"));
        QVERIFY(linhaVisivel(d.get(), celular));
        QVERIFY(!linhaVisivel(d.get(), email));
        // The title has to be read from the group box around the preview, which is reached as the
        // parent of that text box.
        auto *grupo = qobject_cast<QGroupBox *>(d->findChild<QPlainTextEdit *>(QStringLiteral("previa"))->parentWidget());
        QVERIFY(grupo);
        QCOMPARE(grupo->title(), QStringLiteral("Prévia da mensagem"));

        // Um envio deixa o resultado escrito
        Interacao::clicar(botaoEnviar(d.get()));
        // The second arrival is the send; the first was the opening preview. The written result is
        // needed so that the clearing below has something to clear.
        QVERIFY(esperarChegadas(2));
        QVERIFY(!resultado(d.get())->toPlainText().isEmpty());

        canal(d.get())->setCurrentIndex(1);
        // Counted with no wait in between: the preview for the new channel leaves inside
        // setCurrentIndex.
        QCOMPARE(m_servidor->chamadas.size(), 3);
        QCOMPARE(m_servidor->chamadas.last().caminho, QStringLiteral("/v1/avisos/email"));
        // Rules out a second preview still pending in the timer in addition to the immediate one.
        QVERIFY(!d->findChild<QTimer *>(QStringLiteral("timerDaPrevia"))->isActive());
        QVERIFY(!linhaVisivel(d.get(), celular));
        QVERIFY(linhaVisivel(d.get(), email));
        QCOMPARE(grupo->title(), QStringLiteral("Prévia do e-mail"));
        QVERIFY(resultado(d.get())->toPlainText().isEmpty());
        QCOMPARE(previa(d.get()), QStringLiteral("Gerando a prévia..."));
        QVERIFY(esperarChegadas(3));
    }

    // Três teclas seguidas: uma prévia só, 500 ms depois da última, e o botão apagado até a resposta
    void aPreviaEsperaAUltimaEdicao()
    {
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        QVERIFY(botaoEnviar(d.get())->isEnabled());
        // Turned on only after the opening preview was delivered, so the button starts enabled and
        // the next reply waits for soltar.
        m_servidor->reter = true;
        QTimer *temporizador = d->findChild<QTimer *>(QStringLiteral("timerDaPrevia"));
        QVERIFY(temporizador);
        QCOMPARE(temporizador->interval(), 500);
        QVERIFY(temporizador->isSingleShot());

        QLineEdit *valor = linha(d.get(), QStringLiteral("valor"));
        valor->setFocus();
        // Moves the cursor to the end without selecting, so the keys add to the text: "1.500,00"
        // becomes "1.500,00500".
        valor->end(false);
        Interacao::digitar(valor, QStringLiteral("5"));
        // The first key already turns the button off, before the timer fires. Otherwise the old
        // preview would authorise sending a text that has changed since.
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
        QVERIFY(temporizador->isActive());
        Interacao::digitar(valor, QStringLiteral("0"));
        Interacao::digitar(valor, QStringLiteral("0"));
        QCOMPARE(valor->text(), QStringLiteral("1.500,00500"));
        // Three edits and still only the opening call; each key leaves the timer running.
        QCOMPARE(m_servidor->chamadas.size(), 1);
        QVERIFY(temporizador->isActive());

        // O texto já não é um valor; volta a um que é, em mais três teclas
        Interacao::substituir(valor, QStringLiteral("2,5"));
        QCOMPARE(m_servidor->chamadas.size(), 1);
        // Waits for the request to leave, not for its reply, in order to see the state in between.
        QVERIFY(Interacao::esperar([this] { return m_servidor->chamadas.size() == 2; }, 5000));
        QVERIFY(!temporizador->isActive());
        QCOMPARE(m_servidor->chamadas.size(), 2);
        // "2,5" travels as 250 cents, in a JSON string.
        QCOMPARE(m_servidor->chamadas.last().corpo.value(QStringLiteral("dados")).toObject().value(QStringLiteral("valor")),
                 QJsonValue(QStringLiteral("250")));
        QCOMPARE(previa(d.get()), QStringLiteral("Gerando a prévia..."));
        QVERIFY(esperarChegadas(2));
        // The reply has reached the test but is still held, so the dialog has no answer yet and
        // the button must stay off.
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
        // Number 1 is the second call. Number 0 was delivered directly and is not in retidas.
        m_servidor->soltar(1);
        QVERIFY(botaoEnviar(d.get())->isEnabled());
        QCOMPARE(m_servidor->chamadas.size(), 2);
    }

    // Só a resposta da última prévia muda o diálogo, chegue antes ou depois da antiga
    void aRespostaAtrasadaDeUmaPreviaAntiga()
    {
        // Set before opening, so that the opening preview is held as well and can be delivered
        // late.
        m_servidor->reter = true;
        auto d = abrir();
        tipo(d.get())->setCurrentIndex(1);
        QCOMPARE(m_servidor->chamadas.size(), 2);
        QVERIFY(esperarChegadas(2));
        // Both replies must have arrived before this edit: operator[] on a missing key would
        // create an entry with no callback to call.
        m_servidor->retidas[0].resposta = json("{\"ok\":true,\"parametros\":{\"template\":\"antiga\"}}");
        m_servidor->retidas[1].resposta = json("{\"ok\":true,\"parametros\":{\"template\":\"nova\"}}");
        m_servidor->retidas[0].status = 200;
        m_servidor->retidas[1].status = 200;

        // A antiga chega primeiro: não conta
        m_servidor->soltar(0);
        QCOMPARE(previa(d.get()), QStringLiteral("Gerando a prévia..."));
        // The old answer was a success, yet it must not enable the button for the newer request.
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
        m_servidor->soltar(1);
        // The new preview is a cobranca without PIX data, so kSemPix comes first. With no
        // "valores" in the reply, only the template name and a blank line follow.
        QCOMPARE(previa(d.get()), QStringLiteral("⚠ Sem o PIX: não há conta de recebimento com chave PIX para esta cobrança "
                                                 "(cadastre em Contas de recebimento).\n\nModelo: nova\n\n"));
        QVERIFY(botaoEnviar(d.get())->isEnabled());

        // Uma terceira; a segunda volta a responder (com erro) depois dela: nada muda
        tipo(d.get())->setCurrentIndex(0);
        QVERIFY(esperarChegadas(3));
        m_servidor->retidas[2].resposta = json("{\"ok\":true,\"parametros\":{\"template\":\"terceira\"}}");
        m_servidor->soltar(2);
        QCOMPARE(previa(d.get()), QStringLiteral("Modelo: terceira\n\n"));
        // Uses the fact that soltar leaves the entry in the map: call 1 answers a second time, now
        // as an error, after the third preview has been shown.
        m_servidor->retidas[1].status = 500;
        m_servidor->retidas[1].resposta = json("{\"mensagem\":\"atrasada\"}");
        m_servidor->soltar(1);
        QCOMPARE(previa(d.get()), QStringLiteral("Modelo: terceira\n\n"));
        // An outdated failure must not turn off a button that the latest preview enabled.
        QVERIFY(botaoEnviar(d.get())->isEnabled());
    }

    // Os corpos de cada tipo e canal, na prévia (com "simular") e no envio (sem), como chegam ao servidor
    void osCorposDeCadaTipoECanal_data()
    {
        QTest::addColumn<int>("indiceCanal");
        QTest::addColumn<int>("indiceTipo");
        QTest::addColumn<bool>("comPix");
        QTest::addColumn<QString>("caminho");
        // Holds the body of the real send. The test adds "simular" to it for the preview, so the
        // two can differ only in that key.
        QTest::addColumn<QJsonObject>("esperado");
        // Dates go to the server in ISO form, whatever the field displays.
        const QString data = hojeMais(2, QStringLiteral("yyyy-MM-dd"));
        const QJsonObject dadosLembrete{{QStringLiteral("nome"), QStringLiteral("Ana")},
                                        {QStringLiteral("valor"), QStringLiteral("150000")},
                                        {QStringLiteral("data"), data}};
        // Each set of data extends the previous one, following the product: lembrete, then
        // cobranca with the hour, then the PIX code.
        QJsonObject dadosCobranca = dadosLembrete;
        dadosCobranca.insert(QStringLiteral("hora"), QStringLiteral("14:00"));
        QJsonObject dadosComPix = dadosCobranca;
        dadosComPix.insert(QStringLiteral("pix_copia_cola"), QStringLiteral("000201PIX"));
        const QJsonObject referencia{{QStringLiteral("id_paciente"), QStringLiteral("C-1")},
                                     {QStringLiteral("competencia"), data.left(7)}};
        const auto corpo = [](const QString &tipo, const QString &destino, const QJsonObject &dados,
                              const QJsonObject &ref) {
            QJsonObject c{{QStringLiteral("tipo"), tipo},
                          {QStringLiteral("destino"), destino},
                          {QStringLiteral("dados"), dados},
                          {QStringLiteral("teste"), true}};
            // An empty reference must leave the key out, not send an empty object.
            if (!ref.isEmpty())
                c.insert(QStringLiteral("referencia"), ref);
            return c;
        };
        QTest::newRow("lembrete pelo WhatsApp")
            << 0 << 0 << false << "/v1/avisos/whatsapp"
            << corpo(QStringLiteral("lembrete"), QStringLiteral("5549999990000"), dadosLembrete, {});
        QTest::newRow("lembrete por e-mail")
            << 1 << 0 << false << "/v1/avisos/email" << corpo(QStringLiteral("lembrete"), kEmail, dadosLembrete, {});
        QTest::newRow("cobrança pelo WhatsApp")
            << 0 << 1 << false << "/v1/avisos/whatsapp"
            << corpo(QStringLiteral("cobranca"), QStringLiteral("5549999990000"), dadosCobranca, referencia);
        QTest::newRow("cobrança com PIX por e-mail")
            << 1 << 1 << true << "/v1/avisos/email" << corpo(QStringLiteral("cobranca"), kEmail, dadosComPix, referencia);
    }
    void osCorposDeCadaTipoECanal()
    {
        QFETCH(int, indiceCanal);
        QFETCH(int, indiceTipo);
        QFETCH(bool, comPix);
        QFETCH(QString, caminho);
        QFETCH(QJsonObject, esperado);
        m_servidor->comPix = comPix;
        // O e-mail vai aparado
        auto d = abrir(kCelular, QStringLiteral("  ") + kEmail + QStringLiteral(" "));
        // Selecting an index that is already current emits no signal, so the number of previews
        // depends on the row: one for WhatsApp with lembrete, two when one combo changes, three
        // when both do.
        canal(d.get())->setCurrentIndex(indiceCanal);
        tipo(d.get())->setCurrentIndex(indiceTipo);
        // Taken from the recorded calls instead of a fixed number, because of that variation.
        const int antes = m_servidor->chamadas.size();
        QVERIFY(Interacao::esperar([this, antes] { return m_servidor->chegadas >= antes; }, 10000));
        // The button turning on is the sign that the latest preview has been accepted by the
        // dialog.
        QVERIFY(Interacao::esperar([&d] { return botaoEnviar(d.get())->isEnabled(); }, 5000));

        QJsonObject daPrevia = esperado;
        daPrevia.insert(QStringLiteral("simular"), true);
        QCOMPARE(m_servidor->chamadas.last().caminho, caminho);
        QCOMPARE(m_servidor->chamadas.last().corpo, daPrevia);
        // As prévias saem quase juntas e podem chegar em qualquer ordem
        bool chegou = false;
        // Searches the received requests instead of looking at the last one, since the order of
        // arrival at the server is not fixed.
        for (const FakeWebApi::Pedido &p : m_api->pedidos())
            chegou = chegou || (p.metodo == "POST" && p.caminho == caminho && p.json() == daPrevia);
        QVERIFY(chegou);

        const int pedidos = m_api->pedidos().size();
        Interacao::clicar(botaoEnviar(d.get()));
        // Waits for one request more than before the click, so ultimo() is the send and not a
        // preview.
        QVERIFY(m_api->esperarPedidos(pedidos + 1));
        QCOMPARE(m_api->ultimo().caminho, caminho);
        // The same data as the preview without "simular", still with "teste" set to true: this is
        // what makes it a real delivery marked as a test.
        QCOMPARE(m_api->ultimo().json(), esperado);
        QVERIFY(!m_api->ultimo().json().contains(QStringLiteral("simular")));
        QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        // Also waits for the reply to the send, so no request is left open when the test ends.
        QVERIFY(esperarChegadas(m_servidor->chamadas.size()));
    }

    // O que não serve não sai: a mensagem na prévia, nenhum pedido e o botão apagado
    void entradasQueNaoSaem_data()
    {
        QTest::addColumn<int>("indiceCanal");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("três depois da vírgula") << 0 << "valor" << "1,234" << kMsgValor;
        QTest::newRow("letras no valor") << 0 << "valor" << "mil reais" << kMsgValor;
        // valorParaCentavos accepts this text as 0; the dialog then refuses it, with the same
        // message as for a text that is not a number.
        QTest::newRow("valor zero") << 0 << "valor" << "0,00" << kMsgValor;
        QTest::newRow("valor vazio") << 0 << "valor" << "" << kMsgValor;
        // Spaces alone count as empty. The message is built from the field's label without its
        // final colon: "Nome de quem paga:" gives "Nome de quem paga".
        QTest::newRow("nome em branco") << 0 << "nome" << "   " << "Preencha \"Nome de quem paga\".";
        QTest::newRow("celular vazio") << 0 << "celular" << "" << kMsgCelular;
        // Eight digits, below the ten needed without a +.
        QTest::newRow("celular curto") << 0 << "celular" << "9999-0000" << kMsgCelular;
        // Five digits after the +, below the minimum of eight.
        QTest::newRow("+ com poucos dígitos") << 0 << "celular" << "+351 12" << kMsgCelular;
        QTest::newRow("e-mail sem domínio") << 1 << "email" << "fulano@" << kMsgEmail;
        QTest::newRow("e-mail sem ponto no domínio") << 1 << "email" << "fulano@exemplo" << kMsgEmail;
        QTest::newRow("e-mail sem @") << 1 << "email" << "fulano.exemplo.com" << kMsgEmail;
        QTest::newRow("e-mail com espaço") << 1 << "email" << "ful ano@exemplo.com" << kMsgEmail;
        QTest::newRow("e-mail vazio") << 1 << "email" << "" << kMsgEmail;
        // The text comes from montarDados, so this row covers the refusal by the product instead
        // of the dialog's own checks.
        QTest::newRow("o produto recusa") << 0 << "nome" << "falha" << "Nome recusado.";
    }
    void entradasQueNaoSaem()
    {
        QFETCH(int, indiceCanal);
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        auto d = abrir();
        canal(d.get())->setCurrentIndex(indiceCanal);
        // One call for WhatsApp, two for e-mail, since changing the channel asks for another
        // preview. They must be finished before the counts below are taken.
        QVERIFY(esperarChegadas(m_servidor->chamadas.size()));
        QVERIFY(Interacao::esperar([&d] { return botaoEnviar(d.get())->isEnabled(); }, 5000));
        // Baselines on both sides: calls made by the dialog and requests received by the fake
        // server.
        const int chamadas = m_servidor->chamadas.size();
        const int pedidos = m_api->pedidos().size();

        QLineEdit *alvo = linha(d.get(), campo);
        QVERIFY(alvo);
        alvo->setFocus();
        Interacao::substituir(alvo, texto);
        // The field is checked when the timer fires, so the message appears only then, and without
        // network traffic.
        QVERIFY(esperarTemporizador(d.get()));
        QCOMPARE(previa(d.get()), QStringLiteral("⚠ ") + mensagem);
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
        QCOMPARE(m_servidor->chamadas.size(), chamadas);
        // Clicar no botão apagado não manda nada
        Interacao::clicar(botaoEnviar(d.get()));
        QCOMPARE(m_servidor->chamadas.size(), chamadas);
        QCOMPARE(m_api->pedidos().size(), pedidos);
        // The refusal appears in the preview; the result box is reserved for sends.
        QVERIFY(resultado(d.get())->toPlainText().isEmpty());
    }

    // O vencimento digitado como nos campos de data do programa: com ou sem as barras, por cima da data
    // mostrada, chegando pelo clique, pelo Tab ou com Ctrl+A. A prévia acompanha o que se digita; a data que
    // não existe não sai (nem vira outra) e a prévia diz qual é
    void oVencimentoDigitado_data()
    {
        // Names how the field gets the focus. This matters because focus decides where the cursor
        // is and what is selected before the first key.
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("enviado"); // vazio: nada sai
        // Four ways in times three inputs gives twelve rows, each with its own name through the
        // %s.
        for (const char *como : {"clique no meio", "clique no começo", "tab", "ctrl+a"}) {
            QTest::addRow("%s, sem barras", como) << como << "20122026" << "20/12/2026" << "2026-12-20";
            QTest::addRow("%s, com barras", como) << como << "20/12/2026" << "20/12/2026" << "2026-12-20";
            // February has no 31st. The text must stay as typed, and the empty last column selects
            // the refusal branch of the test.
            QTest::addRow("%s, 31 de fevereiro", como) << como << "31022027" << "31/02/2027" << "";
        }
    }
    void oVencimentoDigitado()
    {
        QFETCH(QString, como);
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        QFETCH(QString, enviado);
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        QVERIFY(botaoEnviar(d.get())->isEnabled());
        auto *data = d->findChild<QDateEdit *>(QStringLiteral("data"));
        QVERIFY(data);
        // Kept to check later that a date that does not exist leaves the field's value as it was.
        const QDate antes = data->date();
        // The inner editor shows what was typed, while date() gives the last date the field
        // accepted. The two differ for 31/02/2027, so both are checked.
        QLineEdit *l = data->findChild<QLineEdit *>();
        QVERIFY(l);
        if (como == QLatin1String("tab")) {
            data->setFocus(Qt::TabFocusReason);
        } else {
            // Three pixels from the left edge puts the click on the day; half the width puts it
            // further into the text. Typing must replace the whole date from either place.
            const int x = como == QLatin1String("clique no começo") ? 3 : l->width() / 2;
            QTest::mouseClick(l, Qt::LeftButton, Qt::NoModifier, QPoint(x, l->height() / 2));
            // The click has already given the field the focus; the shortcut then selects the text.
            if (como == QLatin1String("ctrl+a"))
                QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
        }
        Interacao::digitar(data, digitado);
        // With or without typed slashes the field must show the same text: "20122026" becomes
        // "20/12/2026".
        QCOMPARE(l->text(), mostrado);
        QVERIFY(esperarTemporizador(d.get()));
        if (!enviado.isEmpty()) {
            QCOMPARE(data->date(), QDate::fromString(enviado, Qt::ISODate));
            // The opening call plus a single one for the whole date, although eight or ten keys
            // were typed.
            QCOMPARE(m_servidor->chamadas.size(), 2);
            QCOMPARE(m_servidor->chamadas.last().corpo.value(QStringLiteral("dados")).toObject().value(QStringLiteral("data")),
                     QJsonValue(enviado));
            QVERIFY(esperarChegadas(2));
            QVERIFY(botaoEnviar(d.get())->isEnabled());
            return;
        }
        // Uses the field's label and the text as typed, so the person sees which date was refused.
        const QString problema = QStringLiteral("Vencimento: a data %1 não existe. Confira o dia e o mês.").arg(mostrado);
        // The impossible date must not be rolled over to a nearby one such as 3 March.
        QCOMPARE(data->date(), antes);
        QCOMPARE(previa(d.get()), QStringLiteral("⚠ ") + problema);
        QCOMPARE(m_servidor->chamadas.size(), 1);
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
        // Enter diz o mesmo, e o campo fica com o que foi digitado
        Interacao::CaixaLida lida;
        // Prepared before the key press because the message box opens while that key is being
        // handled; the answer has to be waiting for it.
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QTest::keyClick(data, Qt::Key_Return);
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.texto, problema);
        QCOMPARE(l->text(), mostrado);
        // Enter in the date field must neither close the dialog nor leave the bad date behind.
        QVERIFY(d->isVisible());
        // Por cima, uma data que existe: a prévia volta e o botão acende com a resposta
        QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
        // Typed over the selection, 28022027 becomes 28/02/2027 and goes out as 2027-02-28.
        Interacao::digitar(data, QStringLiteral("28022027"));
        QVERIFY(esperarTemporizador(d.get()));
        // The refused date was not sent, not even after Enter, so this is just the second call.
        QCOMPARE(m_servidor->chamadas.size(), 2);
        QCOMPARE(m_servidor->chamadas.last().corpo.value(QStringLiteral("dados")).toObject().value(QStringLiteral("data")),
                 QJsonValue(QStringLiteral("2027-02-28")));
        QVERIFY(esperarChegadas(2));
        QVERIFY(botaoEnviar(d.get())->isEnabled());
    }

    // O que a prévia mostra para uma resposta boa
    void oTextoDaPrevia_data()
    {
        QTest::addColumn<int>("indiceCanal");
        QTest::addColumn<int>("indiceTipo");
        QTest::addColumn<bool>("comPix");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("texto");
        // The preview shows the date as a person reads it, unlike the ISO form in the body.
        const QString data = hojeMais(2, QStringLiteral("dd/MM/yyyy"));
        // Built from the product's labels and the converted values: 150000 cents are shown as R$
        // 1.500,00.
        const QString dadosDoEmail = QStringLiteral("Com os dados:\n  Nome de quem paga: Ana\n  Valor (R$): R$ 1.500,00\n"
                                                    "  Vencimento: ")
                                     + data;
        // No text is known for this template, so the values are listed, numbered from 1. A JSON
        // number such as 1500 is written like a string.
        QTest::newRow("modelo sem texto")
            << 0 << 0 << false << ""
            << QByteArray("{\"ok\":true,\"parametros\":{\"template\":\"aviso_v1\",\"valores\":[\"Ana\",\"R$ 1.500,00\",1500]}}")
            << "Modelo: aviso_v1\n\n{{1}} = Ana\n{{2}} = R$ 1.500,00\n{{3}} = 1500";
        // Do maior para o menor: o valor do 1 que traz uma marca não é trocado outra vez
        QTest::newRow("modelo com texto")
            << 0 << 0 << false << "Oi {{1}}, vence {{2}}; de novo {{1}}. {{3}}"
            << QByteArray("{\"ok\":true,\"parametros\":{\"template\":\"com_texto\",\"valores\":[\"{{2}}\",\"dia 5\"]}}")
            << "Oi {{2}}, vence dia 5; de novo {{2}}. {{3}}";
        QTest::newRow("e-mail com assunto")
            << 1 << 0 << false << "" << QByteArray("{\"ok\":true,\"assunto\":\"Seu aluguel vence logo\"}")
            << "✅ O servidor conferiu o pedido: o e-mail pode sair.\n\nPara: eu@exemplo.com.br\nAssunto: Seu aluguel vence "
               "logo\n\n"
                   + dadosDoEmail;
        // Without a subject that line is left out, and the cobranca adds its Hora line at the end.
        QTest::newRow("e-mail de cobrança sem assunto e sem PIX")
            << 1 << 1 << false << "" << QByteArray("{\"ok\":true}")
            << kSemPix + "✅ O servidor conferiu o pedido: o e-mail pode sair.\n\nPara: eu@exemplo.com.br\n\n" + dadosDoEmail
                   + "\n  Hora: 14h00";
        // An empty "pix" object is enough: its presence in the reply announces the link, since the
        // link itself is created on the real send.
        QTest::newRow("cobrança com PIX e o link")
            << 0 << 1 << true << ""
            << QByteArray("{\"ok\":true,\"parametros\":{\"template\":\"cob\",\"valores\":[\"x\"]},\"pix\":{}}")
            << "Modelo: cob\n\n{{1}} = x" + kComPix;
        // The request carried PIX data but the reply has no "pix", so neither the warning nor the
        // announcement appears.
        QTest::newRow("cobrança com PIX sem o link")
            << 0 << 1 << true << "" << QByteArray("{\"ok\":true,\"parametros\":{\"template\":\"cob\",\"valores\":[\"x\"]}}")
            << "Modelo: cob\n\n{{1}} = x";
        // Each warning is put in front of the text built so far, kSemPix included, so the last one
        // sent ends up first.
        QTest::newRow("dois avisos: o segundo em cima")
            << 0 << 1 << false << ""
            << QByteArray("{\"ok\":true,\"parametros\":{\"template\":\"cob\",\"valores\":[\"x\"]},\"avisos\":[\"um\",\"dois\"]}")
            << "⚠ dois\n\n⚠ um\n\n" + kSemPix + "Modelo: cob\n\n{{1}} = x";
        // "pix" in the reply is ignored for a lembrete. The blank line after the template name
        // stays even with no values.
        QTest::newRow("lembrete nunca fala do PIX")
            << 0 << 0 << false << "" << QByteArray("{\"ok\":true,\"parametros\":{\"template\":\"lem\"},\"pix\":{}}")
            << "Modelo: lem\n\n";
    }
    void oTextoDaPrevia()
    {
        QFETCH(int, indiceCanal);
        QFETCH(int, indiceTipo);
        QFETCH(bool, comPix);
        QFETCH(QString, modelo);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, texto);
        // All of this is set before opening. The intermediate previews receive the same reply, and
        // what is compared belongs to the last one.
        m_servidor->comPix = comPix;
        m_servidor->modelo = modelo;
        responder(200, resposta);
        auto d = abrir();
        canal(d.get())->setCurrentIndex(indiceCanal);
        tipo(d.get())->setCurrentIndex(indiceTipo);
        QVERIFY(esperarChegadas(m_servidor->chamadas.size()));
        QCOMPARE(previa(d.get()), texto);
        QVERIFY(botaoEnviar(d.get())->isEnabled());
    }

    // Respostas que não são sucesso: a frase do produto, como texto puro, e o botão apagado
    void respostasQueNaoSaoSucesso_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QByteArray>("tipo");
        QTest::addColumn<QString>("texto");
        // Tags and &amp; must appear character by character, which shows that the box treats the
        // message as plain text and not as HTML.
        QTest::newRow("mensagem com marcação")
            << 500 << QByteArray("{\"mensagem\":\"<b>Fora do ar</b> &amp; <i>volta</i>\"}") << QByteArray("application/json")
            << "⚠ Recusado: <b>Fora do ar</b> &amp; <i>volta</i>";
        // Status 200 is not enough. Without a readable object there is no message either, so the
        // product's text falls back to the number.
        QTest::newRow("não é JSON") << 200 << QByteArray("<html><body>ok</body></html>") << QByteArray("text/html")
                                    << "⚠ Recusado (200).";
        QTest::newRow("JSON que não é objeto") << 200 << QByteArray("[true]") << QByteArray("application/json")
                                               << "⚠ Recusado (200).";
        QTest::newRow("sem as chaves") << 200 << QByteArray("{}") << QByteArray("application/json") << "⚠ Recusado (200).";
        // "ok" must be the boolean true; the string "true" does not count.
        QTest::newRow("ok como texto") << 200 << QByteArray("{\"ok\":\"true\"}") << QByteArray("application/json")
                                       << "⚠ Recusado (200).";
        // The reverse case: a true "ok" does not make up for an error status.
        QTest::newRow("ok com outro status") << 422 << QByteArray("{\"ok\":true}") << QByteArray("application/json")
                                             << "⚠ Recusado (422).";
    }
    void respostasQueNaoSaoSucesso()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QByteArray, tipo);
        QFETCH(QString, texto);
        responder(status, corpo, tipo);
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        QCOMPARE(previa(d.get()), texto);
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
    }

    // The fake server drops the connection, which reaches the product's callback as status 0 and
    // becomes "Sem conexão.". It still counts as an arrival.
    void semConexao()
    {
        m_api->fecharSemResponder();
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        QCOMPARE(previa(d.get()), QStringLiteral("⚠ Sem conexão."));
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
    }

    // O resultado do envio, linha a linha
    void oResultadoDoEnvio_data()
    {
        QTest::addColumn<int>("indiceCanal");
        QTest::addColumn<int>("indiceTipo");
        QTest::addColumn<bool>("comPix");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("previaDepois"); // vazio: a do começo fica
        // The send reply carries the final parameters, and they replace the preview text. That is
        // why this row fills the last column.
        QTest::newRow("WhatsApp com número e ID da Meta")
            << 0 << 0 << false << 200
            << QByteArray("{\"ok\":true,\"aviso_id\":77,\"mensagem_id\":\"wamid.X1\",\"parametros\":{\"template\":\"lem\","
                          "\"valores\":[\"Ana\"]}}")
            << kOkWhatsApp + "\nNúmero do aviso no servidor: 77\nID da Meta: wamid.X1" << "Modelo: lem\n\n{{1}} = Ana";
        QTest::newRow("WhatsApp sem parâmetros: a prévia fica") << 0 << 0 << false << 200 << QByteArray("{\"ok\":true}")
                                                                  << kOkWhatsApp << "";
        QTest::newRow("e-mail de lembrete: só as duas linhas") << 1 << 0 << false << 200 << QByteArray("{\"ok\":true}")
                                                                 << kOkEmail << "";
        // The notice number may be text as well as a number. The expiry is shown as a day only;
        // 12:00 UTC on 10 March is the same day in Brazil.
        QTest::newRow("e-mail de cobrança com o link do PIX")
            << 1 << 1 << true << 200
            << QByteArray("{\"ok\":true,\"aviso_id\":\"A-9\",\"pix\":{\"link\":\"https://pix.exemplo/abc\",\"expira_em\":"
                          "\"2026-03-10T12:00:00.000Z\"}}")
            << kOkEmail + "\nNúmero do aviso no servidor: A-9\nLink do PIX: https://pix.exemplo/abc  (vale até 10/03/2026)"
            << "";
        // An expiry that cannot be read drops the part in brackets and keeps the link.
        QTest::newRow("validade que não se lê")
            << 0 << 1 << true << 200 << QByteArray("{\"ok\":true,\"pix\":{\"link\":\"L1\",\"expira_em\":\"amanhã\"}}")
            << kOkWhatsApp + "\nLink do PIX: L1" << "";
        // A "pix" object without a link is treated as sent without PIX, and the result says so for
        // a cobranca.
        QTest::newRow("cobrança sem o link") << 0 << 1 << false << 200 << QByteArray("{\"ok\":true,\"pix\":{}}")
                                             << kOkWhatsApp + "\nSaiu sem o link do PIX." << "";
        QTest::newRow("lembrete sem link não fala do PIX") << 1 << 0 << false << 200
                                                           << QByteArray("{\"ok\":true,\"avisos\":[\"Aviso A\"]}")
                                                           << kOkEmail + "\n⚠ Aviso A" << "";
        // A failure still lists the notice number and the warnings, here in the order of the
        // server.
        QTest::newRow("falha com número e avisos")
            << 0 << 0 << false << 400 << QByteArray("{\"mensagem\":\"Número inválido\",\"aviso_id\":5,\"avisos\":[\"um\",\"dois\"]}")
            << "❌ Recusado: Número inválido\nNúmero do aviso no servidor: 5\n⚠ um\n⚠ dois" << "";
        // With "ok" false the link in the reply is not shown, even though the status is 200.
        QTest::newRow("ok falso") << 1 << 1 << true << 200 << QByteArray("{\"ok\":false,\"pix\":{\"link\":\"L\"}}")
                                  << "❌ Recusado (200)." << "";
        QTest::newRow("mensagem com marcação") << 0 << 0 << false << 503 << QByteArray("{\"mensagem\":\"<b>Fora</b> <br>\"}")
                                               << "❌ Recusado: <b>Fora</b> <br>" << "";
        QTest::newRow("não é JSON") << 0 << 0 << false << 200 << QByteArray("ok") << "❌ Recusado (200)." << "";
    }
    void oResultadoDoEnvio()
    {
        QFETCH(int, indiceCanal);
        QFETCH(int, indiceTipo);
        QFETCH(bool, comPix);
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, texto);
        QFETCH(QString, previaDepois);
        m_servidor->comPix = comPix;
        // The previews get a template name that no send reply uses, so a change of the preview by
        // the send is easy to tell.
        responder(200, "{\"ok\":true,\"parametros\":{\"template\":\"da_previa\"}}");
        auto d = abrir();
        canal(d.get())->setCurrentIndex(indiceCanal);
        tipo(d.get())->setCurrentIndex(indiceTipo);
        QVERIFY(esperarChegadas(m_servidor->chamadas.size()));
        QVERIFY(botaoEnviar(d.get())->isEnabled());
        // Compared later: a send reply without parameters must leave exactly this text in place.
        const QString previaAntes = previa(d.get());

        // Changed only after every preview has been answered; earlier, a preview could have
        // received the reply meant for the send.
        responder(status, resposta);
        const int chamadas = m_servidor->chamadas.size();
        Interacao::clicar(botaoEnviar(d.get()));
        QCOMPARE(m_servidor->chamadas.size(), chamadas + 1);
        // Checked right after the click, before the reply is waited for, to see the state in which
        // a second send is blocked and the old result is gone.
        QCOMPARE(botaoEnviar(d.get())->text(), QStringLiteral("Enviando..."));
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
        QVERIFY(resultado(d.get())->toPlainText().isEmpty());
        QVERIFY(esperarChegadas(chamadas + 1));

        QCOMPARE(resultado(d.get())->toPlainText(), texto);
        // An empty column means that the preview is expected to stay as it was before the send.
        QCOMPARE(previa(d.get()), previaDepois.isEmpty() ? previaAntes : previaDepois);
        QCOMPARE(botaoEnviar(d.get())->text(), QStringLiteral("Enviar teste"));
        QVERIFY(botaoEnviar(d.get())->isEnabled()); // a última prévia foi boa
    }

    // Uma prévia que responde durante o envio muda a prévia e deixa o botão apagado; o envio é mostrado pelo
    // canal com que saiu
    void aPreviaDuranteOEnvio()
    {
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        m_servidor->reter = true;
        Interacao::clicar(botaoEnviar(d.get()));
        // Call 1 is the send, now held. Call 0 was the opening preview, delivered normally.
        QVERIFY(esperarChegadas(2));
        canal(d.get())->setCurrentIndex(1); // nova prévia, agora por e-mail
        QVERIFY(esperarChegadas(3));
        m_servidor->retidas[2].resposta = json("{\"ok\":true,\"assunto\":\"Teste\"}");
        // Answers the new preview while the send is still open, the reverse of the order in which
        // they left.
        m_servidor->soltar(2);
        QVERIFY(previa(d.get()).contains(QStringLiteral("Assunto: Teste")));
        // A good preview does not enable the button while a send is running; it is only remembered
        // for when the send ends.
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
        QCOMPARE(botaoEnviar(d.get())->text(), QStringLiteral("Enviando..."));
        Interacao::clicar(botaoEnviar(d.get())); // apagado: não sai outro
        QCOMPARE(m_servidor->chamadas.size(), 3);

        m_servidor->retidas[1].resposta = json("{\"ok\":true,\"aviso_id\":3}");
        m_servidor->soltar(1);
        // The combo now says E-mail, but the text is the WhatsApp one: the result depends on the
        // channel at the time of the click.
        QCOMPARE(resultado(d.get())->toPlainText(), kOkWhatsApp + QStringLiteral("\nNúmero do aviso no servidor: 3"));
        // The button takes the state of the latest preview, which succeeded.
        QVERIFY(botaoEnviar(d.get())->isEnabled());
        QCOMPARE(botaoEnviar(d.get())->text(), QStringLiteral("Enviar teste"));
    }

    // Depois de um envio, o botão só acende quando a última prévia tinha dado certo
    void oBotaoDepoisDoEnvioSegueAPrevia()
    {
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        m_servidor->reter = true;
        Interacao::clicar(botaoEnviar(d.get()));
        tipo(d.get())->setCurrentIndex(1); // a prévia nova falha
        QVERIFY(esperarChegadas(3));
        // Status 500 with an empty object, so the product has no message to quote and the preview
        // shows just the number.
        m_servidor->retidas[2].status = 500;
        m_servidor->retidas[2].resposta = QJsonObject();
        m_servidor->soltar(2);
        QCOMPARE(previa(d.get()), QStringLiteral("⚠ Recusado (500)."));
        // The send itself succeeds, with the server's original reply. The button must still stay
        // off, because the latest preview failed.
        m_servidor->soltar(1);
        QCOMPARE(botaoEnviar(d.get())->text(), QStringLiteral("Enviar teste"));
        QVERIFY(!botaoEnviar(d.get())->isEnabled());
    }

    // Fechar com um envio e uma prévia no ar: as respostas chegam depois e nada acontece
    void fecharComOEnvioNoAr()
    {
        auto d = abrir();
        QVERIFY(esperarChegadas(1));
        m_servidor->reter = true;
        Interacao::clicar(botaoEnviar(d.get()));
        tipo(d.get())->setCurrentIndex(1);
        // Destroys the dialog with calls 1 and 2 unanswered. The requests go on, because their
        // network manager belongs to m_servidor.
        d.reset();
        QVERIFY(esperarChegadas(3));
        // Calls the callbacks of a dialog that no longer exists. They have to notice this and do
        // nothing; touching its widgets here would be a use of freed memory.
        m_servidor->soltar(1);
        m_servidor->soltar(2);
        QCOMPARE(m_servidor->chamadas.size(), 3);
    }

    // Sem token, a API responde na hora com 401: a prévia mostra o erro do produto
    void semToken()
    {
        // Replaces the provider set in init with one that returns an empty token. It must happen
        // before opening, since the first preview leaves with the window.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QString(); }, {});
        TokenNoCofre::esquecer();
        auto d = abrir();
        // No wait before this check: the reply is already counted when abrir returns.
        QCOMPARE(m_servidor->chegadas, 1);
        QCOMPARE(previa(d.get()), QStringLiteral("⚠ Recusado (401)."));
        // The 401 is produced locally, so nothing reached the fake server.
        QVERIFY(m_api->pedidos().isEmpty());
    }
};

// Generates main with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TstTesteAviso)
#include "tst_testeaviso.moc"

/*
 * Tests the CEP lookup and the address block against a fake HTTP server on this machine. One
 * server serves the whole run: initTestCase puts its address in an environment variable, and init
 * clears its routes and notes and restores the good answer for 01001000. A test that needs another
 * outcome redefines the route first, then starts a search directly or with the button. Answers
 * arrive through the event loop, so the tests wait with Interacao::esperar and often a little
 * longer, to catch anything that should not happen.
 */
#include "comuns/CepLookup.h"
#include "comuns/EnderecoWidget.h"
#include "suporte/Interacao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include "FakeWebApi.h"
#include <QTest>

#include <memory>

namespace {

// O serviço de CEP no servidor falso comum dos testes: respostas por caminho e os pedidos anotados.
struct ServicoCepFalso
{
    // Responder sends the reply, Calar holds it back far beyond the client's time limit, and
    // Fechar drops the connection without replying.
    enum Modo { Responder, Calar, Fechar };

    FakeWebApi api;

    QString base() const { return api.endereco(); }
    bool isListening() const { return api.ouvindo(); }

    void definir(const QString &caminho, Modo modo, int status, const QByteArray &corpo)
    {
        // The lambda copies its values because the route is used long after definir has returned.
        // Tests call this again for the path init has already set, and count on the newer answer.
        api.rota("GET", caminho, [modo, status, corpo](const FakeWebApi::Pedido &) {
            FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(status, corpo, "application/json");
            if (modo == Calar)
                r.atrasoMs = 600000; // bem depois do tempo limite do cliente
            r.fecharSemResponder = modo == Fechar;
            return r;
        });
    }
    QStringList pedidos() const
    {
        QStringList caminhos;
        for (const FakeWebApi::Pedido &p : api.pedidos())
            caminhos << p.caminho;
        return caminhos;
    }
    void limpar()
    {
        // Routes and notes go together, so the request counts in a test cover that test alone.
        api.limparPedidos();
        api.limparRotas();
    }
};

// The complement in this body differs from the one typed in botaoPreencheOEndereco, which lets
// that test show that the typed one is kept.
const QByteArray corpoSe = R"({"cep":"01001-000","logradouro":"Praça da Sé","complemento":"lado ímpar",)"
                           R"("bairro":"Sé","localidade":"São Paulo","uf":"SP","ibge":"3550308"})";

// Held by shared_ptr in the tests, so a callback that arrives after a test has given up still
// writes to live memory.
struct Chamadas
{
    int vezes = 0;
    QJsonObject ultima;
};

} // namespace

// O bloco de endereço e a busca de CEP contra um serviço falso local.
class TstEnderecoWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void buscarRespondeUmaVez_data();
    void buscarRespondeUmaVez();
    void cepIncompletoNaoPergunta();
    void tempoEsgotado();
    void gerenciadorDestruidoDescarta();

    void montagem();
    void semComplemento();
    void valoresEDefinir();
    void campoInvalido();
    void mascaraDoCepEUfMaiuscula();
    void botaoComCepIncompleto();
    void botaoPreencheOEndereco();
    void botaoComCepDesconhecido();
    void botaoVoltaDepoisDoTempoEsgotado();
    void somenteLeituraDuranteABusca();
    void fichaFechadaDuranteABusca();

private:
    std::unique_ptr<ServicoCepFalso> m_servico;
};

void TstEnderecoWidget::initTestCase()
{
    // The server must be listening before its address is published below, and the address must be
    // set before the first lookup.
    m_servico = std::make_unique<ServicoCepFalso>();
    QVERIFY(m_servico->isListening());
    // A barra no fim do endereço configurado não dobra no caminho.
    qputenv("TARVELO_CEP", (m_servico->base() + "/").toUtf8());
}

void TstEnderecoWidget::init()
{
    m_servico->limpar();
    m_servico->definir("/ws/01001000/json/", ServicoCepFalso::Responder, 200, corpoSe);
}

void TstEnderecoWidget::buscarRespondeUmaVez_data()
{
    // The mode travels as an int, a type QtTest columns already know, and is cast back to Modo in
    // the test.
    QTest::addColumn<int>("modo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<bool>("achou");
    QTest::newRow("achou") << int(ServicoCepFalso::Responder) << 200 << corpoSe << true;
    QTest::newRow("CEP desconhecido") << int(ServicoCepFalso::Responder) << 200 << QByteArray(R"({"erro": true})")
                                      << false;
    // The body here is the good one, so only the status can make the lookup fail.
    QTest::newRow("erro do servidor") << int(ServicoCepFalso::Responder) << 500 << corpoSe << false;
    QTest::newRow("não é JSON") << int(ServicoCepFalso::Responder) << 200 << QByteArray("<html>oi</html>") << false;
    QTest::newRow("JSON que não é objeto") << int(ServicoCepFalso::Responder) << 200 << QByteArray("[1,2]") << false;
    // Status and body are placeholders, since no reply is sent in this mode.
    QTest::newRow("conexão fechada sem resposta") << int(ServicoCepFalso::Fechar) << 0 << QByteArray() << false;
}

void TstEnderecoWidget::buscarRespondeUmaVez()
{
    QFETCH(int, modo);
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    QFETCH(bool, achou);
    m_servico->definir("/ws/01001000/json/", ServicoCepFalso::Modo(modo), status, corpo);
    QNetworkAccessManager rede;
    auto chamadas = std::make_shared<Chamadas>();
    // The CEP is passed with its punctuation, and the request must still carry only the digits:
    // 01.001-000 asks for /ws/01001000/json/.
    CepLookup::buscar(&rede, "01.001-000", [chamadas](const QJsonObject &o) {
        ++chamadas->vezes;
        chamadas->ultima = o;
    });
    QCOMPARE(chamadas->vezes, 0); // volta na hora, a resposta chega depois
    QVERIFY(Interacao::esperar([&] { return chamadas->vezes > 0; }));
    // The extra wait gives a second call time to show up; without it the count below would prove
    // only that the first one came.
    QTest::qWait(100);
    QCOMPARE(chamadas->vezes, 1);
    // Conexão que cai antes da resposta o Qt tenta de novo por conta própria; a função, uma vez só.
    QVERIFY(!m_servico->pedidos().isEmpty());
    QCOMPARE(m_servico->pedidos().first(), QString("/ws/01001000/json/"));
    // Repeated requests are allowed, but the count for this path must equal the total, so none
    // went anywhere else.
    QCOMPARE(m_servico->pedidos().count(QString("/ws/01001000/json/")), m_servico->pedidos().size());
    if (achou) {
        QCOMPARE(chamadas->ultima.value("logradouro").toString(), QString("Praça da Sé"));
        QCOMPARE(chamadas->ultima.value("ibge").toString(), QString("3550308"));
    } else {
        // Every failure looks the same to the caller: one call with an empty object.
        QVERIFY(chamadas->ultima.isEmpty());
    }
}

void TstEnderecoWidget::cepIncompletoNaoPergunta()
{
    QNetworkAccessManager rede;
    int vezes = 0;
    // Seven digits, nine digits, nothing, and eight letters. The last shows that the right length
    // is not enough. In all four cases the callback is not called at all, not even with an empty
    // object.
    for (const QString &cep : {QString("0100100"), QString("010010001"), QString(), QString("abcdefgh")})
        CepLookup::buscar(&rede, cep, [&vezes](const QJsonObject &) { ++vezes; });
    QTest::qWait(200);
    QCOMPARE(vezes, 0);
    QVERIFY(m_servico->pedidos().isEmpty());
}

void TstEnderecoWidget::tempoEsgotado()
{
    m_servico->definir("/ws/01001000/json/", ServicoCepFalso::Calar, 0, QByteArray());
    QNetworkAccessManager rede;
    auto chamadas = std::make_shared<Chamadas>();
    QElapsedTimer relogio;
    relogio.start();
    CepLookup::buscar(
        &rede, "01001000",
        [chamadas](const QJsonObject &o) {
            ++chamadas->vezes;
            chamadas->ultima = o;
        },
        300);
    QVERIFY(Interacao::esperar([&] { return chamadas->vezes > 0; }, 5000));
    // Shows that the empty answer came from the 300 ms limit and not from an early failure. The 50
    // ms of slack allows for timers that fire slightly early.
    QVERIFY(relogio.elapsed() >= 250);
    QTest::qWait(100);
    QCOMPARE(chamadas->vezes, 1);
    QVERIFY(chamadas->ultima.isEmpty());
    // Reaching the limit ends the search; the request is not sent again.
    QCOMPARE(m_servico->pedidos().size(), 1);
}

void TstEnderecoWidget::gerenciadorDestruidoDescarta()
{
    m_servico->definir("/ws/01001000/json/", ServicoCepFalso::Calar, 0, QByteArray());
    int vezes = 0;
    {
        // The inner block destroys the manager with a request in flight. Waiting for the server to
        // note the request first makes sure there is one to abandon.
        QNetworkAccessManager rede;
        CepLookup::buscar(&rede, "01001000", [&vezes](const QJsonObject &) { ++vezes; }, 300);
        QVERIFY(Interacao::esperar([&] { return !m_servico->pedidos().isEmpty(); }));
    }
    // Longer than the 300 ms limit, so a timeout that still fired would have been counted.
    QTest::qWait(500);
    QCOMPARE(vezes, 0);
}

void TstEnderecoWidget::montagem()
{
    EnderecoWidget bloco(true);
    auto *form = qobject_cast<QFormLayout *>(bloco.layout());
    QVERIFY(form);
    QCOMPARE(form->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(form->fieldGrowthPolicy(), QFormLayout::AllNonFixedFieldsGrow);
    QStringList rotulos;
    for (int i = 0; i < form->rowCount(); ++i)
        rotulos << qobject_cast<QLabel *>(form->itemAt(i, QFormLayout::LabelRole)->widget())->text();
    // Five labelled rows hold seven fields: the complement and the UF have no row label of their
    // own.
    QCOMPARE(rotulos, QStringList({"CEP:", "Endereço:", "Número:", "Bairro:", "Cidade:"}));
    QCOMPARE(bloco.botaoBuscar()->text(), QString("Buscar endereço"));
    QCOMPARE(bloco.botaoBuscar()->toolTip(), QString("Preenche rua, bairro, cidade e UF pelo CEP (Correios)"));
    QCOMPARE(bloco.campoCep()->maximumWidth(), 120);
    QCOMPARE(bloco.campoNumero()->maximumWidth(), 90);
    QCOMPARE(bloco.campoUf()->maximumWidth(), 50);
    QCOMPARE(bloco.campoUf()->maxLength(), 2);
    QCOMPARE(bloco.campoUf()->placeholderText(), QString("UF"));
    QCOMPARE(bloco.campoComplemento()->placeholderText(), QString("ex.: apto 201, bloco B, sala 3"));
    bloco.definirExemploComplemento("ex.: sala 12");
    QCOMPARE(bloco.campoComplemento()->placeholderText(), QString("ex.: sala 12"));
    QVERIFY(bloco.vazio());
    // isVisibleTo asks whether the field would appear if the block were shown, so the block need
    // not be on screen.
    QVERIFY(bloco.campoComplemento()->isVisibleTo(&bloco));
    QVERIFY(Interacao::botao(&bloco, "Buscar endereço"));
}

void TstEnderecoWidget::semComplemento()
{
    EnderecoWidget bloco(false);
    QVERIFY(!bloco.campoComplemento()->isVisibleTo(&bloco));
    // Starts false so that the test also fails if no label with that text exists.
    bool rotuloEscondido = false;
    for (QLabel *l : bloco.findChildren<QLabel *>())
        if (l->text() == "Complemento:")
            rotuloEscondido = !l->isVisibleTo(&bloco);
    QVERIFY(rotuloEscondido);
    bloco.definir({{"complemento", "apto 3"}});
    // With the complement switched off, a value given to it does not come back, but its key stays
    // in the map with empty text, so callers still find all the keys.
    QCOMPARE(bloco.valores().value("complemento"), QString());
    QVERIFY(bloco.valores().contains("complemento"));
    QVERIFY(bloco.vazio());
}

void TstEnderecoWidget::valoresEDefinir()
{
    EnderecoWidget bloco(true);
    QSignalSpy mudou(&bloco, &EnderecoWidget::mudou);
    const QMap<QString, QString> dados = {{"cep", "01.001-000"}, {"endereco", "  Praça da Sé "}, {"nr", "100"},
                                          {"complemento", "sala 3"}, {"bairro", "Sé"},    {"cidade", "São Paulo"},
                                          {"uf", "sp"}};
    bloco.definir(dados);
    // One signal for each field that changed: seven fields went from empty to filled.
    QCOMPARE(mudou.count(), 7);
    // definir põe os textos como vieram; valores apara e põe a UF em maiúsculas.
    QCOMPARE(bloco.campoEndereco()->text(), QString("  Praça da Sé "));
    QCOMPARE(bloco.campoUf()->text(), QString("sp"));
    const QMap<QString, QString> v = bloco.valores();
    // QMap returns its keys sorted, so the expected list is alphabetical and not in screen order.
    QCOMPARE(v.keys(), QStringList({"bairro", "cep", "cidade", "complemento", "endereco", "nr", "uf"}));
    QCOMPARE(v.value("endereco"), QString("Praça da Sé"));
    QCOMPARE(v.value("uf"), QString("SP"));
    QCOMPARE(v.value("cep"), QString("01.001-000"));
    QVERIFY(!bloco.vazio());

    // Chave que falta esvazia o campo; campo que não muda não avisa.
    mudou.clear();
    QMap<QString, QString> semNumero = dados;
    semNumero.remove("nr");
    bloco.definir(semNumero);
    QCOMPARE(bloco.campoNumero()->text(), QString());
    QCOMPARE(mudou.count(), 1);

    bloco.limpar();
    QVERIFY(bloco.vazio());
    QCOMPARE(bloco.campoCidade()->text(), QString());
}

void TstEnderecoWidget::campoInvalido()
{
    EnderecoWidget bloco(true);
    // A marker text: finding it unchanged proves that a valid block leaves the caller's message
    // alone. An empty UF counts as valid.
    QString erro = "nada";
    QCOMPARE(bloco.campoInvalido(&erro), nullptr);
    QCOMPARE(erro, QString("nada"));
    bloco.definir({{"uf", "XX"}});
    QCOMPARE(bloco.campoInvalido(&erro), bloco.campoUf());
    QCOMPARE(erro, QString("A UF não existe (ex.: SC, PR, RS)."));
    // Lower case passes, since the UF is checked without regard to case.
    bloco.definir({{"uf", "sc"}});
    erro = "nada";
    QCOMPARE(bloco.campoInvalido(&erro), nullptr);
    QCOMPARE(erro, QString("nada"));
}

void TstEnderecoWidget::mascaraDoCepEUfMaiuscula()
{
    EnderecoWidget bloco(true);
    Interacao::digitar(bloco.campoCep(), "01001000");
    QCOMPARE(bloco.campoCep()->text(), QString("01.001-000"));
    QCOMPARE(bloco.valores().value("cep"), QString("01.001-000"));
    Interacao::digitar(bloco.campoUf(), "s");
    QCOMPARE(bloco.campoUf()->text(), QString("S"));
    Interacao::digitar(bloco.campoUf(), "c");
    QCOMPARE(bloco.campoUf()->text(), QString("SC"));
    QCOMPARE(bloco.campoUf()->cursorPosition(), 2);
    // A letter typed before an existing one must leave the cursor at 1. Putting the upper-case
    // text back with setText alone would send it to the end, at 2.
    bloco.campoUf()->setText("C");
    bloco.campoUf()->setCursorPosition(0);
    Interacao::digitar(bloco.campoUf(), "s");
    QCOMPARE(bloco.campoUf()->text(), QString("SC"));
    QCOMPARE(bloco.campoUf()->cursorPosition(), 1);
}

void TstEnderecoWidget::botaoComCepIncompleto()
{
    EnderecoWidget bloco(true);
    bloco.show();
    // Only seven digits, one short of a full CEP.
    bloco.campoCep()->setText("01.001-00");
    Interacao::CaixaLida lida;
    Interacao::responderCaixa("OK", &lida);
    Interacao::clicar(bloco.botaoBuscar());
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QString("CEP"));
    QCOMPARE(lida.texto, QString("Digite o CEP completo (8 números)."));
    QTest::qWait(100);
    QVERIFY(m_servico->pedidos().isEmpty());
    QVERIFY(bloco.botaoBuscar()->isEnabled());
}

void TstEnderecoWidget::botaoPreencheOEndereco()
{
    EnderecoWidget bloco(true);
    bloco.show();
    // The old street is there to be overwritten, while the number and complement must survive the
    // search.
    bloco.definir({{"cep", "01001-000"}, {"nr", "12"}, {"complemento", "fundos"}, {"endereco", "velha"}});
    Interacao::clicar(bloco.botaoBuscar());
    QCOMPARE(bloco.botaoBuscar()->text(), QString("Buscando..."));
    QVERIFY(!bloco.botaoBuscar()->isEnabled());
    // The button is disabled for as long as the search runs, so its return marks the end, when the
    // fields are already filled.
    QVERIFY(Interacao::esperar([&] { return bloco.botaoBuscar()->isEnabled(); }));
    QCOMPARE(bloco.botaoBuscar()->text(), QString("Buscar endereço"));
    const QMap<QString, QString> v = bloco.valores();
    QCOMPARE(v.value("endereco"), QString("Praça da Sé"));
    QCOMPARE(v.value("bairro"), QString("Sé"));
    QCOMPARE(v.value("cidade"), QString("São Paulo"));
    QCOMPARE(v.value("uf"), QString("SP"));
    QCOMPARE(v.value("cep"), QString("01001-000"));
    QCOMPARE(v.value("nr"), QString("12"));
    QCOMPARE(v.value("complemento"), QString("fundos"));
    // The cursor ends in the number, which the service does not supply and the user still has to
    // check.
    QCOMPARE(bloco.focusWidget(), bloco.campoNumero());
    QCOMPARE(m_servico->pedidos().size(), 1);
}

void TstEnderecoWidget::botaoComCepDesconhecido()
{
    // Here the error flag is the text "true", while the direct lookup test uses the boolean; both
    // must count as not found.
    m_servico->definir("/ws/99999999/json/", ServicoCepFalso::Responder, 200, R"({"erro": "true"})");
    EnderecoWidget bloco(true);
    bloco.show();
    bloco.definir({{"cep", "99999-999"}, {"endereco", "Rua que fica"}});
    Interacao::CaixaLida lida;
    Interacao::responderCaixa("OK", &lida);
    Interacao::clicar(bloco.botaoBuscar());
    QVERIFY(Interacao::esperar([&] { return lida.apareceu; }));
    QCOMPARE(lida.titulo, QString("CEP"));
    QCOMPARE(lida.texto, QString("CEP não encontrado. Preencha o endereço à mão."));
    QVERIFY(Interacao::esperar([&] { return bloco.botaoBuscar()->isEnabled(); }));
    QCOMPARE(bloco.botaoBuscar()->text(), QString("Buscar endereço"));
    // A failed search leaves what the user had typed.
    QCOMPARE(bloco.valores().value("endereco"), QString("Rua que fica"));
}

void TstEnderecoWidget::botaoVoltaDepoisDoTempoEsgotado()
{
    // O serviço aceita e não responde: o limite de tempo da busca devolve o botão e avisa.
    m_servico->definir("/ws/01001000/json/", ServicoCepFalso::Calar, 0, QByteArray());
    EnderecoWidget bloco(true);
    bloco.show();
    bloco.definir({{"cep", "01001-000"}});
    Interacao::CaixaLida lida;
    // The box appears only once the default limit runs out, so the answer has to stay ready beyond
    // it; 5000 ms is the margin.
    Interacao::responderCaixa("OK", &lida, CepLookup::tempoLimitePadraoMs + 5000);
    Interacao::clicar(bloco.botaoBuscar());
    QVERIFY(!bloco.botaoBuscar()->isEnabled());
    QVERIFY(Interacao::esperar([&] { return lida.apareceu; }, CepLookup::tempoLimitePadraoMs + 5000));
    QCOMPARE(lida.texto, QString("CEP não encontrado. Preencha o endereço à mão."));
    QVERIFY(Interacao::esperar([&] { return bloco.botaoBuscar()->isEnabled(); }));
    QCOMPARE(bloco.botaoBuscar()->text(), QString("Buscar endereço"));
}

void TstEnderecoWidget::somenteLeituraDuranteABusca()
{
    EnderecoWidget bloco(true);
    bloco.show();
    bloco.definir({{"cep", "01001000"}});
    Interacao::clicar(bloco.botaoBuscar());
    bloco.setSomenteLeitura(true);
    QVERIFY(bloco.campoUf()->isReadOnly());
    // Waits for the text and not for the enabled state, because in read-only mode the button stays
    // disabled after the search ends.
    QVERIFY(Interacao::esperar([&] { return bloco.botaoBuscar()->text() == "Buscar endereço"; }));
    QVERIFY(!bloco.botaoBuscar()->isEnabled());
    // Locking the block stops the user's edits but not the result of a search already under way.
    QCOMPARE(bloco.valores().value("cidade"), QString("São Paulo"));
    bloco.setSomenteLeitura(false);
    QVERIFY(bloco.botaoBuscar()->isEnabled());
    QVERIFY(!bloco.campoCep()->isReadOnly());
}

void TstEnderecoWidget::fichaFechadaDuranteABusca()
{
    m_servico->definir("/ws/01001000/json/", ServicoCepFalso::Calar, 0, QByteArray());
    Interacao::CaixaLida lida;
    Interacao::responderCaixaSeAparecer("OK", &lida, 1000);
    // Created with new because the test deletes it in the middle of the search.
    auto *bloco = new EnderecoWidget(true);
    bloco->show();
    bloco->definir({{"cep", "01001000"}});
    Interacao::clicar(bloco->botaoBuscar());
    // The request must have reached the server before the block is deleted, or there would be no
    // search to interrupt.
    QVERIFY(Interacao::esperar([&] { return !m_servico->pedidos().isEmpty(); }));
    delete bloco;
    // Outlasts the 1000 ms in which a box would have been answered, so lida is final when it is
    // checked and the pending answer is over before it goes out of scope.
    QTest::qWait(1200);
    QVERIFY(!lida.apareceu);
}

QTEST_MAIN(TstEnderecoWidget)
#include "tst_enderecowidget.moc"

/*
 * Tests the button that announces a new version, and the version comparison behind it, against a
 * fake site. init() starts the site, points ONDREL_DOWNLOADS at it and opens a window; a test then
 * publishes a version with rota() and calls buscar(), which waits for the answer. The update tests
 * put a shell script where the updater is expected, and the script writes its arguments to a file.
 * That file also tells whether the window had closed before the updater started.
 */
#include "FakeWebApi.h"
#include "Interacao.h"

#include "comum/versao/BotaoVersaoNova.h"
#include "comum/versao/OndrelVersao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// O botão de versão nova contra um site de downloads falso em 127.0.0.1.
namespace {

// Every comparison in these tests is against this 0.0.24.
OndrelVersao::Programa tarvelo()
{
    OndrelVersao::Programa p;
    p.nomeDownload = QStringLiteral("tarvelo");
    p.nomeExibicao = QStringLiteral("tarvelo");
    p.versaoAtual = QStringLiteral("0.0.24");
    return p;
}

// The platform is part of the name: on Linux this is "/baixar/tarvelo/ultima-linux.json".
QString caminhoDaUltima() { return QStringLiteral("/baixar/tarvelo/ultima-") + OndrelVersao::plataforma() + QStringLiteral(".json"); }

QJsonObject ultima(const QString &versao)
{
    return QJsonObject{{QStringLiteral("programa"), QStringLiteral("tarvelo")},
                       {QStringLiteral("sistema"), OndrelVersao::plataforma()},
                       {QStringLiteral("versao"), versao},
                       {QStringLiteral("notas"), QStringLiteral("Recibos mais rápidos.")}};
}

// Um atualizador de mentira ao lado do programa de testes; sai quando o objeto sai.
class AtualizadorFalso
{
public:
    AtualizadorFalso()
    {
        const QString exe = OndrelVersao::caminhoDoAtualizador();
        m_pasta = QFileInfo(exe).absolutePath();
        QDir().mkpath(m_pasta);
        QFile f(exe);
        f.open(QIODevice::WriteOnly);
        // Writes "janela-fechada" only if the marker file exists, then each argument on its own
        // line. The text goes to a .tmp file that is renamed at the end, so a test waiting for the
        // final name never reads half of it.
        f.write("#!/bin/sh\n"
                "{ [ -f \"$TARVELO_TESTE_MARCA\" ] && echo janela-fechada; printf '%s\\n' \"$@\"; } "
                "> \"$TARVELO_TESTE_SAIDA.tmp\" && mv \"$TARVELO_TESTE_SAIDA.tmp\" \"$TARVELO_TESTE_SAIDA\"\n");
        // Closed before anyone runs it, so that the whole script is on disk.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Takes the folder away too, so that semAtualizadorExplica finds no updater whatever the order
    // of the tests.
    ~AtualizadorFalso() { QDir(m_pasta).removeRecursively(); }

private:
    QString m_pasta;
};

} // namespace

class TstBotaoVersaoNova : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void comparaVersoes_data();
    void comparaVersoes();
    void apareceSoComVersaoMaisNova();
    void semAtualizadorExplica();
    void atualizaDepoisDeFechar_data();
    void atualizaDepoisDeFechar();

private:
    void buscar(OndrelVersao::BotaoVersaoNova &botao);

    FakeWebApi *m_site = nullptr;
    QNetworkAccessManager *m_rede = nullptr;
    QWidget *m_janela = nullptr;
};

void TstBotaoVersaoNova::init()
{
    m_site = new FakeWebApi;
    m_site->apontar("ONDREL_DOWNLOADS");
    m_rede = new QNetworkAccessManager;
    m_janela = new QWidget;
    m_janela->show();
}

void TstBotaoVersaoNova::cleanup()
{
    // The window goes first, and the site last, after the network manager that talks to it.
    delete m_janela;
    delete m_rede;
    delete m_site;
}

void TstBotaoVersaoNova::buscar(OndrelVersao::BotaoVersaoNova &botao)
{
    // The spy exists before the request starts, so the signal cannot be missed. Without an answer
    // in five seconds the check fails, but it only leaves this method: the calling test carries
    // on, already marked as failed.
    QSignalSpy fim(&botao, &OndrelVersao::BotaoVersaoNova::verificado);
    botao.verificar();
    QVERIFY(fim.wait(5000));
}

void TstBotaoVersaoNova::comparaVersoes_data()
{
    QTest::addColumn<QString>("versao");
    QTest::addColumn<bool>("maisNova");
    QTest::newRow("seguinte") << "0.0.25" << true;
    QTest::newRow("igual") << "0.0.24" << false;
    QTest::newRow("anterior") << "0.0.23" << false;
    // As numbers 3 is less than 24; compared as text, "0.0.3" would come after "0.0.24".
    QTest::newRow("número, não texto") << "0.0.3" << false;
    QTest::newRow("três dígitos") << "0.0.100" << true;
    QTest::newRow("maior") << "1.0" << true;
    QTest::newRow("mais um nível") << "0.0.24.1" << true;
    QTest::newRow("espaços") << " 0.0.25 " << true;
    QTest::newRow("vazia") << "" << false;
    QTest::newRow("lixo") << "nova" << false;
    // Uma versão é só dígitos e pontos: o que vem depois do número não faz dela uma versão nova
    QTest::newRow("com comando depois") << "0.0.25; rm -rf ~" << false;
    QTest::newRow("com letras depois") << "0.0.25abc" << false;
    QTest::newRow("com HTML na linha seguinte") << "0.0.25\n<b>x</b>" << false;
    QTest::newRow("com espaço no meio") << "0.0 .25" << false;
    QTest::newRow("ponto no fim") << "0.0.25." << false;
    QTest::newRow("dois pontos seguidos") << "0..25" << false;
    QTest::newRow("sinal") << "+0.0.25" << false;
    // Unicode counts these as digits too, so a check with QChar::isDigit would let them through.
    // Only 0 to 9 are accepted.
    QTest::newRow("dígitos de outra escrita") << QString::fromUtf8("٠.٠.٢٥") << false;
    // Número a número: os zeros do fim não fazem outra versão, os da frente não mudam o número
    QTest::newRow("zero a mais no fim") << "0.0.24.0" << false;
    QTest::newRow("zeros na frente") << "0.0.024" << false;
    // Far beyond what 64 bits can hold, so the comparison cannot depend on the number fitting in
    // an integer.
    QTest::newRow("número enorme") << "0.0.99999999999999999999999" << true;
}

void TstBotaoVersaoNova::comparaVersoes()
{
    QFETCH(QString, versao);
    QFETCH(bool, maisNova);
    QCOMPARE(OndrelVersao::eMaisNova(versao, QStringLiteral("0.0.24")), maisNova);
}

void TstBotaoVersaoNova::apareceSoComVersaoMaisNova()
{
    QVERIFY(QStringList({QStringLiteral("mac"), QStringLiteral("windows"), QStringLiteral("linux")})
                .contains(OndrelVersao::plataforma()));
    m_site->rota("GET", caminhoDaUltima(), 200, ultima(QStringLiteral("0.0.24")));
    // The button is a local with m_janela as its parent. It is destroyed when the test ends,
    // before cleanup() deletes the window, and so leaves its parent in time not to be deleted
    // twice. The same button serves the whole test, because each step depends on what the one
    // before left on show.
    OndrelVersao::BotaoVersaoNova botao(m_rede, tarvelo(), [] { return true; }, m_janela);
    QVERIFY(!botao.isVisible());

    buscar(botao);
    QCOMPARE(m_site->pedidos().size(), 1);
    QCOMPARE(m_site->ultimo().metodo, QByteArray("GET"));
    QCOMPARE(m_site->ultimo().caminho, caminhoDaUltima());
    QVERIFY(!botao.isVisible()); // a mesma versão

    m_site->rota("GET", caminhoDaUltima(), 200, ultima(QStringLiteral("0.0.25")));
    buscar(botao);
    QVERIFY(botao.isVisible());
    QCOMPARE(botao.versaoNova(), QStringLiteral("0.0.25"));
    QVERIFY2(botao.text().contains(QStringLiteral("0.0.25")), qPrintable(botao.text()));

    // site fora do ar: fica como estava
    m_site->rota("GET", caminhoDaUltima(), 503, QJsonObject());
    // A failed request says nothing about versions, so the 0.0.25 already announced stays.
    buscar(botao);
    QVERIFY(botao.isVisible());
    m_site->fecharSemResponder();
    buscar(botao);
    QVERIFY(botao.isVisible());
    // Makes the site answer again for the steps below.
    m_site->fecharSemResponder(false);

    // um texto que não é só a versão: não é versão nova, nada vai para o botão (nem para o atualizador)
    for (const char *torta : {"0.0.25; rm -rf ~", "0.0.25abc", "0.0.25\n<b>x</b>", "0.0.24.0"}) {
        m_site->rota("GET", caminhoDaUltima(), 200, ultima(QString::fromUtf8(torta)));
        buscar(botao);
        QVERIFY2(!botao.isVisible(), torta);
        QCOMPARE(botao.versaoNova(), QString());
        // The text is checked even with the button hidden, so that nothing from the refused
        // version is left in it for later.
        QVERIFY2(!botao.text().contains(QLatin1String("rm -rf")) && !botao.text().contains(QLatin1String("abc")),
                 qPrintable(botao.text()));
    }

    // a publicação voltou atrás: some
    m_site->rota("GET", caminhoDaUltima(), 200, ultima(QStringLiteral("0.0.20")));
    buscar(botao);
    QVERIFY(!botao.isVisible());
    QCOMPARE(botao.versaoNova(), QString());
}

void TstBotaoVersaoNova::semAtualizadorExplica()
{
    // The test only makes sense without an updater in place.
    QVERIFY(!QFileInfo::exists(OndrelVersao::caminhoDoAtualizador()));
    m_site->rota("GET", caminhoDaUltima(), 200, ultima(QStringLiteral("0.0.25")));
    int fechou = 0;
    OndrelVersao::BotaoVersaoNova botao(m_rede, tarvelo(), [&] { ++fechou; return true; }, m_janela);
    buscar(botao);
    QVERIFY(botao.isVisible());

    Interacao::CaixaLida lida;
    // Armed before the click, because the box holds the click until it is answered.
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    Interacao::clicar(&botao);
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Versão nova do tarvelo"));
    QVERIFY2(lida.texto.contains(QStringLiteral("o atualizador não veio junto com esta instalação")), qPrintable(lida.texto));
    QVERIFY(lida.texto.contains(QStringLiteral("0.0.25")));
    QCOMPARE(fechou, 0); // nada fecha quando não há como atualizar
}

void TstBotaoVersaoNova::atualizaDepoisDeFechar_data()
{
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<bool>("janelaFecha");
    QTest::addColumn<int>("fechamentos");
    QTest::addColumn<bool>("atualizadorAbre");
    // The columns are the button pressed in the box, what the closing function returns, how many
    // times that function is called, and whether the updater starts. It starts only if the user
    // agrees and the window really closes.
    QTest::newRow("confirma e fecha") << "Atualizar agora" << true << 1 << true;
    QTest::newRow("confirma, mas a janela não fecha") << "Atualizar agora" << false << 1 << false;
    QTest::newRow("depois") << "Depois" << true << 0 << false;
}

void TstBotaoVersaoNova::atualizaDepoisDeFechar()
{
    QFETCH(QString, resposta);
    QFETCH(bool, janelaFecha);
    QFETCH(int, fechamentos);
    QFETCH(bool, atualizadorAbre);

    AtualizadorFalso atualizador;
    QTemporaryDir tmp;
    const QString saida = tmp.filePath(QStringLiteral("saida.txt"));
    const QString marca = tmp.filePath(QStringLiteral("fechou"));
    // Set before the click, because the script gets these paths from the environment it inherits
    // from this program.
    qputenv("TARVELO_TESTE_SAIDA", saida.toUtf8());
    qputenv("TARVELO_TESTE_MARCA", marca.toUtf8());

    m_site->rota("GET", caminhoDaUltima(), 200, ultima(QStringLiteral("0.0.26")));
    int fechou = 0;
    OndrelVersao::BotaoVersaoNova botao(
        m_rede, tarvelo(),
        [&] {
            ++fechou;
            // The marker stands for the closed window. It is created inside the closing function,
            // so the script only finds it if the updater starts after that function has run.
            if (janelaFecha)
                QFile(marca).open(QIODevice::WriteOnly);
            return janelaFecha;
        },
        m_janela);
    buscar(botao);

    Interacao::CaixaLida lida;
    Interacao::responderCaixa(resposta, &lida);
    Interacao::clicar(&botao);
    QVERIFY(lida.apareceu);
    QVERIFY2(lida.texto.startsWith(QStringLiteral("Há uma versão nova do tarvelo: 0.0.26 (a deste computador é a 0.0.24).")),
             qPrintable(lida.texto));
    QVERIFY(lida.texto.contains(QStringLiteral("Recibos mais rápidos.")));
    QCOMPARE(fechou, fechamentos);
    if (atualizadorAbre) {
        QTRY_VERIFY(QFileInfo::exists(saida));
        QFile f(saida);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // One line for each fact: the window closed first, and the updater then got the download
        // name and the new version as two separate arguments.
        QCOMPARE(f.readAll(), QByteArray("janela-fechada\ntarvelo\n0.0.26\n"));
    } else {
        // There is no signal for something that does not happen, so an updater started by mistake
        // gets 300 ms to leave its file.
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(saida));
    }
}

QTEST_MAIN(TstBotaoVersaoNova)
#include "tst_botaoversaonova.moc"

/*
 * Drives the dialog for joining a network through its own widgets, with a fake HTTP server and a
 * temporary database behind it. The tests share a pattern: set up the fake and the saved state,
 * build a Tela, arm the answer to the coming message box, click, then wait on the event loop for
 * the result. What the user sees is checked against the widgets, and what was sent is checked
 * against the request log of the fake. The network state and the token vault are shared by the
 * whole process, so init prepares them again before each test and cleanup releases the vault
 * before the database goes away.
 */
#include "BancoTeste.h"
#include "FakeSync.h"
#include "FakeWebApi.h"
#include "Interacao.h"

#include "backup/BackupNuvem.h"
#include "cadastro/MeuCadastro.h"
#include "comum/cofre/TokenNoCofre.h"
#include "rede/EntrarRedeDialog.h"
#include "rede/SyncRede.h"

#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Compared whole, line break included, both right after the request and after the first poll,
// which is how a test sees that the screen did not change.
const QString kEsperando = QStringLiteral("⏳ Aguardando a aprovação no outro computador...\n(o pedido vale por 15 minutos)");
// This caption is also the lookup key for the button in Tela, so it has to match the dialog
// character for character.
const QString kLinkSenha = QStringLiteral("Nenhum computador da rede por perto? Entrar com a senha do backup");

// Gives a repeatable 32-byte key: byte i is semente + 11 * i, cut to one byte. With 42 the bytes
// start 42, 53, 64 and the last one is 42 + 341 = 383, which wraps to 127.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 11);
    return k;
}

// Inserts or overwrites, so a test can write the same chave twice and the last valor stays. The ON
// CONFLICT clause needs chave to be unique in the table.
void gravarEstado(const QString &chave, const QString &valor)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET "
                                    "valor = excluded.valor"),
                     {chave, valor});
}

// Counts by exact path and ignores the HTTP method. It goes over the whole log, so a test
// interested in new requests compares with a count taken earlier.
int pedidosPara(const FakeWebApi &api, const QString &caminho)
{
    int n = 0;
    for (const FakeWebApi::Pedido &p : api.pedidos())
        n += p.caminho == caminho ? 1 : 0;
    return n;
}

// Holds the dialog and shortcuts to its widgets. The pointers belong to the dialog and die with
// it, and findChild leaves a null pointer when an object name is not found; comoAbre checks them
// all. Saved state that should appear at opening must be written before a Tela is built.
struct Tela
{
    EntrarRedeDialog dialogo;
    QLineEdit *id = nullptr;
    QLineEdit *nome = nullptr;
    QLabel *codigo = nullptr;
    QLabel *situacao = nullptr;
    QAbstractButton *pedir = nullptr;
    QAbstractButton *link = nullptr;
    QTimer *espera = nullptr;

    Tela()
    {
        id = dialogo.findChild<QLineEdit *>(QStringLiteral("idSistema"));
        nome = dialogo.findChild<QLineEdit *>(QStringLiteral("nomeComputador"));
        codigo = dialogo.findChild<QLabel *>(QStringLiteral("codigo"));
        situacao = dialogo.findChild<QLabel *>(QStringLiteral("situacao"));
        pedir = Interacao::botao(&dialogo, QStringLiteral("Pedir para entrar"));
        link = Interacao::botao(&dialogo, kLinkSenha);
        // The lookup has no object name, so it is unambiguous only while the dialog and its
        // children hold a single QTimer.
        espera = dialogo.findChild<QTimer *>();
        // Uses show() and not exec(), so control returns to the test, which later reads result()
        // itself.
        dialogo.show();
    }
    void preencher(const QString &idSistema, const QString &nomeDoComputador)
    {
        Interacao::substituir(id, idSistema);
        Interacao::substituir(nome, nomeDoComputador);
    }
};

} // namespace

class TstEntrarRedeDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row. The database comes first because
    // the vault takes its folder, and the vault's token functions work on that database.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        TokenNoCofre::configurar(QStringLiteral("tarvelo-teste"), m_banco->pasta(), MeuCadastro::tokenDoBanco,
                                 MeuCadastro::gravarTokenDoBanco);
        // SyncRede is a single instance that outlives the tests, so a state left by one of them
        // would otherwise leak into the next.
        SyncRede::instancia().definirEstado(SyncRede::ForaDaRede);
    }
    // The vault is dropped before the database, since it was configured with that database's
    // folder.
    void cleanup()
    {
        TokenNoCofre::esquecer();
        m_banco.reset();
    }

    void comoAbre();
    // Qt Test pairs this slot with dadosQueFaltam by the _data suffix and runs the test once per
    // row.
    void dadosQueFaltam_data();
    void dadosQueFaltam();
    void esperaEAprovacao();
    void consultasSeguidas();
    void pedidoRecusadoVoltaAoInicio();
    void cancelarEsqueceOPedido();
    void fecharNaoEsqueceOPedido();
    void senhaSemOsDados();
    void senhaQueNaoServe();
    void chaveDeRecuperacaoComEspacos();

private:
    // Pede para entrar e espera o código aparecer
    bool pedirEChegarNaEspera(Tela &tela, FakeSync &sync)
    {
        // The ID is typed in lower case on purpose: esperaEAprovacao checks that it reaches the
        // server as ABCD-1234-EF.
        tela.preencher(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook da Conceição"));
        Interacao::clicar(tela.pedir);
        if (!Interacao::esperar([&tela]() { return tela.codigo->isVisibleTo(&tela.dialogo); }, 10000))
            return false;
        // Exactly one request must have reached the fake; a click that sent two would also return
        // false.
        return sync.pedidosDeEntrada.size() == 1;
    }

    std::unique_ptr<BancoTeste> m_banco;
};

void TstEntrarRedeDialog::comoAbre()
{
    gravarEstado(QStringLiteral("nome"), QStringLiteral("Recepção"));
    Tela tela;
    QCOMPARE(tela.dialogo.windowTitle(), QStringLiteral("Entrar na rede de uma imobiliária"));
    QCOMPARE(tela.dialogo.minimumWidth(), 460);
    QVERIFY(tela.id && tela.nome && tela.codigo && tela.situacao && tela.pedir && tela.link && tela.espera);
    QCOMPARE(tela.id->placeholderText(), QStringLiteral("Ex.: ABCD-1234-EF"));
    QCOMPARE(tela.id->maxLength(), 14);
    QCOMPARE(tela.nome->maxLength(), 60);
    QCOMPARE(tela.nome->text(), QStringLiteral("Recepção"));
    // isVisibleTo asks whether the widget would show if the dialog were shown, so the answer does
    // not depend on the window really being on screen.
    QVERIFY(!tela.codigo->isVisibleTo(&tela.dialogo));
    QVERIFY(tela.situacao->text().isEmpty());
    QVERIFY(tela.pedir->isVisibleTo(&tela.dialogo));
    QVERIFY(Interacao::botao(&tela.dialogo, QStringLiteral("Cancelar")));
    // In milliseconds: one poll every 4 s, and the timer stays stopped until there is a request to
    // follow.
    QCOMPARE(tela.espera->interval(), 4000);
    QVERIFY(!tela.espera->isActive());
}

// Each row breaks one rule. Five characters are one too few, as the six of "abcd12" pass and let
// the name check be reached. The eight spaces would be long enough if they were not trimmed.
void TstEntrarRedeDialog::dadosQueFaltam_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("ID de 5 caracteres") << "abcd1" << "Vendedor" << "Digite o ID Sistema do outro computador.";
    QTest::newRow("ID só de espaços") << "        " << "Vendedor" << "Digite o ID Sistema do outro computador.";
    QTest::newRow("nome só de espaços") << "abcd12" << "   " << "Dê um nome a este computador (ex.: Vendedor).";
}

void TstEntrarRedeDialog::dadosQueFaltam()
{
    QFETCH(QString, id);
    QFETCH(QString, nome);
    QFETCH(QString, mensagem);
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    Tela tela;
    tela.preencher(id, nome);
    Interacao::CaixaLida lida;
    // Armed before the click, because a modal message box can hold the click until somebody
    // answers it.
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    Interacao::clicar(tela.pedir);
    QTRY_VERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Rede"));
    QCOMPARE(lida.texto, mensagem);
    // Gives a stray request time to reach the fake; without the pause the empty log would prove
    // little.
    QTest::qWait(50);
    QVERIFY(api.pedidos().isEmpty());
    QVERIFY(tela.pedir->isEnabled());
    QVERIFY(tela.id->isEnabled());
}

void TstEntrarRedeDialog::esperaEAprovacao()
{
    // Este computador já é o 7 (o acesso caiu) e pede de novo; a aprovação devolve o mesmo número
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    sync.admitir(QStringLiteral("Recepção"), 1);
    sync.admitir(QStringLiteral("Notebook"), 7);
    // The old token is there to be replaced: the last check expects the one the fake holds for
    // computer 7.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, token_api) VALUES (1, 'token-velho')"));
    gravarEstado(QStringLiteral("computador"), QStringLiteral("7"));

    Tela tela;
    QVERIFY(pedirEChegarNaEspera(tela, sync));
    const FakeSync::PedidoDeEntrada pedido = sync.pedidosDeEntrada.first();
    QCOMPARE(pedido.idSistema, QStringLiteral("ABCD-1234-EF"));
    QCOMPARE(pedido.nome, QStringLiteral("Notebook da Conceição"));
    // The code is recomputed from the public key and id the server received, so it matches what
    // can be shown on the approving side.
    QCOMPARE(tela.codigo->text(), SyncRede::codigoDoPedido(pedido.chavePublica, pedido.id));
    QCOMPARE(tela.situacao->text(), kEsperando);
    QVERIFY(!tela.id->isEnabled());
    QVERIFY(!tela.nome->isEnabled());
    QVERIFY(!tela.pedir->isVisibleTo(&tela.dialogo));
    // The password route stays open while the request waits.
    QVERIFY(tela.link->isEnabled());
    QVERIFY(tela.espera->isActive());

    // A primeira consulta (4 s depois) ainda encontra o pedido esperando: a tela não muda
    const QString caminho = QStringLiteral("/v1/sync/pedidos/") + pedido.id;
    QTRY_VERIFY_WITH_TIMEOUT(pedidosPara(api, caminho) >= 1, 10000);
    // The count rises when the request arrives, not when the dialog has handled the reply, so the
    // reply gets 200 ms to take effect.
    QTest::qWait(200);
    QCOMPARE(tela.situacao->text(), kEsperando);

    // The last argument asks for number 7 and the returned number confirms it, so no new computer
    // number is given out.
    QCOMPARE(sync.aprovarPedidoDeEntrada(pedido.id, chaveDeTeste(42), QStringLiteral("Recepção"), 7), 7);
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QTRY_VERIFY_WITH_TIMEOUT(lida.apareceu, 15000);
    QCOMPARE(lida.titulo, QStringLiteral("Rede"));
    QCOMPARE(lida.texto, QStringLiteral("Pronto: este computador (nº 7) voltou a conversar com a rede. Os dados daqui ficaram "
                                        "como estavam.\n\n(Aprovado por \"Recepção\".)"));
    // The dialog closes after the box is answered, hence another wait instead of a direct
    // comparison.
    QTRY_COMPARE(tela.dialogo.result(), int(QDialog::Accepted));
    QVERIFY(!tela.dialogo.isVisible());
    QVERIFY(!tela.espera->isActive());
    QVERIFY(!SyncRede::instancia().temPedidoAberto());
    QCOMPARE(TokenNoCofre::ler(), QString::fromLatin1(sync.computador(7)->token));
}

void TstEntrarRedeDialog::consultasSeguidas()
{
    // O teste faz as consultas (sem esperar o relógio de 4 s): uma de cada vez, a última mensagem na tela
    FakeWebApi api;
    api.usarComoApi();
    // Shared with the route's lambda, which takes one reply off the queue per request.
    auto fila = std::make_shared<QList<FakeWebApi::Resposta>>();
    FakeWebApi::Resposta fechar;
    fechar.fecharSemResponder = true;
    *fila << FakeWebApi::Resposta::json(500, QJsonObject{{"erro", "um"}}) << FakeWebApi::Resposta::json(500, QJsonObject{{"erro", "dois"}})
          << fechar << fechar; // sem resposta, o Qt tenta uma segunda vez
    // Once the queue is empty the route keeps answering "aguardando", so further polls find a
    // request still pending.
    api.rota("GET", QStringLiteral("/v1/sync/pedidos/{id}"), [fila](const FakeWebApi::Pedido &) {
        return fila->isEmpty() ? FakeWebApi::Resposta::json(200, QJsonObject{{"estado", "aguardando"}}) : fila->takeFirst();
    });
    // The open request is planted in the saved state, and mostrarEspera puts up the waiting
    // screen, so no click or key exchange is needed.
    gravarEstado(QStringLiteral("pedido_id"), QStringLiteral("57"));
    gravarEstado(QStringLiteral("pedido_segredo"), QStringLiteral("s-57"));
    const QString caminho = QStringLiteral("/v1/sync/pedidos/57");

    Tela tela;
    tela.dialogo.mostrarEspera(QStringLiteral("123 456"));
    // With the timer stopped, polls come from the explicit calls below and the counts stay
    // predictable.
    tela.espera->stop();
    QCOMPARE(tela.codigo->text(), QStringLiteral("123 456"));

    tela.dialogo.consultar();
    tela.dialogo.consultar(); // com uma consulta fora, a outra não sai
    QTRY_COMPARE(tela.situacao->text(), QStringLiteral("⚠ O servidor respondeu 500 (um).\n(tentando de novo...)"));
    QCOMPARE(pedidosPara(api, caminho), 1);
    tela.dialogo.consultar();
    QTRY_COMPARE(tela.situacao->text(), QStringLiteral("⚠ O servidor respondeu 500 (dois).\n(tentando de novo...)"));
    tela.dialogo.consultar();
    QTRY_COMPARE_WITH_TIMEOUT(tela.situacao->text(), QStringLiteral("⏳ Sem conexão com o servidor (tentando de novo...)"), 20000);
    // Esperando, sem mensagem: fica a última; a consulta seguinte sai quando esta terminou
    const int antes = pedidosPara(api, caminho);
    tela.dialogo.consultar();
    // The comma expression calls consultar on every retry of the macro; calls made while a poll is
    // out send nothing. With two 500 replies and two closed connections, antes is 4, and the wait
    // ends at 6 or more, which needs the first poll to finish before the second leaves. The
    // comparison is >= because the macro may evaluate it again after it succeeds.
    QTRY_VERIFY((tela.dialogo.consultar(), pedidosPara(api, caminho) >= antes + 2));
    QCOMPARE(tela.situacao->text(), QStringLiteral("⏳ Sem conexão com o servidor (tentando de novo...)"));
    QVERIFY(tela.codigo->isVisibleTo(&tela.dialogo));
}

void TstEntrarRedeDialog::pedidoRecusadoVoltaAoInicio()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    Tela tela;
    QVERIFY(pedirEChegarNaEspera(tela, sync));
    // Changes the request inside the fake; the dialog finds out at its next poll, hence the 15 s
    // limit below.
    sync.pedidosDeEntrada.first().estado = QStringLiteral("recusado");

    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QTRY_VERIFY_WITH_TIMEOUT(lida.apareceu, 15000);
    QCOMPARE(lida.titulo, QStringLiteral("Rede"));
    QCOMPARE(lida.texto, QStringLiteral("O pedido foi recusado no outro computador."));
    QTRY_VERIFY(tela.pedir->isVisibleTo(&tela.dialogo));
    QVERIFY(tela.pedir->isEnabled());
    QVERIFY(tela.id->isEnabled());
    QVERIFY(tela.nome->isEnabled());
    QVERIFY(!tela.codigo->isVisibleTo(&tela.dialogo));
    QVERIFY(tela.situacao->text().isEmpty());
    QVERIFY(!tela.espera->isActive());
    // Unlike an approval, a refusal leaves the dialog open, with the fields ready for another try.
    QVERIFY(tela.dialogo.isVisible());
    QVERIFY(!SyncRede::instancia().temPedidoAberto());
}

void TstEntrarRedeDialog::cancelarEsqueceOPedido()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    Tela tela;
    QVERIFY(pedirEChegarNaEspera(tela, sync));
    QVERIFY(SyncRede::instancia().temPedidoAberto());
    Interacao::clicar(Interacao::botao(&tela.dialogo, QStringLiteral("Cancelar")));
    QCOMPARE(tela.dialogo.result(), int(QDialog::Rejected));
    QVERIFY(!tela.dialogo.isVisible());
    QVERIFY(!tela.espera->isActive());
    // Cancel forgets the request, while Escape in fecharNaoEsqueceOPedido keeps it. Both end as
    // Rejected, so this check is what tells them apart.
    QVERIFY(!SyncRede::instancia().temPedidoAberto());
}

void TstEntrarRedeDialog::fecharNaoEsqueceOPedido()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    Tela tela;
    QVERIFY(pedirEChegarNaEspera(tela, sync));
    QTest::keyClick(&tela.dialogo, Qt::Key_Escape);
    QCOMPARE(tela.dialogo.result(), int(QDialog::Rejected));
    QVERIFY(!tela.espera->isActive());
    // The request is still open after Escape, so closing the window does not give up a pending
    // approval.
    QVERIFY(SyncRede::instancia().temPedidoAberto());
}

void TstEntrarRedeDialog::senhaSemOsDados()
{
    Tela tela;
    // The ID is complete and the name is only spaces, so it is the blank name that brings the
    // message.
    tela.preencher(QStringLiteral("abcd-1234-ef"), QStringLiteral("  "));
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    Interacao::clicar(tela.link);
    QTRY_VERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Rede"));
    QCOMPARE(lida.texto, QStringLiteral("Digite antes o ID Sistema e o nome deste computador."));
}

void TstEntrarRedeDialog::senhaQueNaoServe()
{
    // A senha não chega a virar comprovante (o servidor não dá os parâmetros): aviso e tudo de volta
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    sync.admitir(QStringLiteral("Recepção"), 1);
    Tela tela;
    tela.preencher(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"));

    // Three windows come in order: the question about the lost computer, the password prompt and
    // the warning.
    Interacao::CaixaLida pergunta;
    Interacao::responderCaixa(QStringLiteral("No"), &pergunta);
    auto aviso = std::make_shared<Interacao::CaixaLida>();
    QString rotulo;
    Interacao::quandoModal<QInputDialog>([aviso, &rotulo](QInputDialog *d) {
        rotulo = d->labelText();
        QCOMPARE(d->textEchoMode(), QLineEdit::Password);
        QVERIFY(d->textValue().isEmpty());
        // The answer to the warning is armed inside the prompt's handler, before accept(), because
        // accepting is what leads to it.
        Interacao::responderCaixa(QStringLiteral("OK"), aviso.get());
        d->setTextValue(QStringLiteral("minha senha "));
        d->accept();
    });
    Interacao::clicar(tela.link);
    QTRY_VERIFY_WITH_TIMEOUT(aviso->apareceu, 20000);
    QCOMPARE(pergunta.titulo, QStringLiteral("Entrar com a senha do backup"));
    QVERIFY(pergunta.texto.startsWith(QStringLiteral("O computador RESPONSÁVEL da rede foi perdido (roubado, quebrado)?")));
    QCOMPARE(rotulo, QStringLiteral("Senha do backup na nuvem da imobiliária\n(ou a chave da folha de recuperação):"));
    QCOMPARE(aviso->titulo, QStringLiteral("Rede"));
    QVERIFY(!aviso->texto.isEmpty());
    QVERIFY(tela.situacao->text().isEmpty());
    QVERIFY(tela.link->isEnabled());
    QVERIFY(tela.pedir->isEnabled());
    QVERIFY(tela.dialogo.isVisible());
    // No proof was made from the password, so no entry request may have left.
    QCOMPARE(pedidosPara(api, QStringLiteral("/v1/sync/entrar")), 0);
}

void TstEntrarRedeDialog::chaveDeRecuperacaoComEspacos()
{
    // A chave da folha, digitada com espaços em volta, vai como chave de recuperação; "Sim" assume
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    sync.admitir(QStringLiteral("Recepção"), 1);
    // The fake refuses the entry with this error, and the dialog must turn it into the message
    // checked below.
    sync.erroDaEntrada = QStringLiteral("recuperacao_recusada");
    // With parameters available the flow goes on to the entry request, unlike in senhaQueNaoServe.
    api.rota("GET", QStringLiteral("/v1/backup/recuperacao/parametros"), 200, QJsonObject{{"parametros", QJsonObject()}});
    Tela tela;
    tela.preencher(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"));

    Interacao::responderCaixa(QStringLiteral("Yes"));
    auto aviso = std::make_shared<Interacao::CaixaLida>();
    Interacao::quandoModal<QInputDialog>([aviso](QInputDialog *d) {
        Interacao::responderCaixa(QStringLiteral("OK"), aviso.get());
        // Thirteen groups of four digits joined by twelve hyphens, 64 characters, plus two spaces
        // before and one after.
        d->setTextValue(QStringLiteral("  ") + QStringLiteral("0000-").repeated(12) + QStringLiteral("0000 "));
        d->accept();
    });
    Interacao::clicar(tela.link);
    QTRY_VERIFY_WITH_TIMEOUT(aviso->apareceu, 20000);
    QCOMPARE(aviso->titulo, QStringLiteral("Rede"));
    QCOMPARE(aviso->texto, QStringLiteral("A chave de recuperação não confere com esse ID Sistema."));
    // Keeps the last entry request found. If none was sent it stays empty and the comparison of
    // "tipo" fails.
    FakeWebApi::Pedido entrada;
    for (const FakeWebApi::Pedido &p : api.pedidos())
        if (p.caminho == QLatin1String("/v1/sync/entrar"))
            entrada = p;
    QCOMPARE(entrada.json().value("tipo").toString(), QStringLiteral("chave"));
    // Compared as a QJsonValue, so the text "true" would not pass for the boolean.
    QCOMPARE(entrada.json().value("assumir"), QJsonValue(true));
    QCOMPARE(entrada.json().value("id_sistema").toString(), QStringLiteral("ABCD-1234-EF"));
}

// Generates main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstEntrarRedeDialog)
#include "tst_entrarrededialog.moc"

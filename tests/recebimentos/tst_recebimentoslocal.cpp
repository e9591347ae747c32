/*
 * Tests how charges are created, reused and cancelled at the Pix service, using a test database
 * and a local fake of the web API. Each test prepares accounts and charge rows, tells the fake
 * what to answer, calls RecebimentosLocal and then compares three things: the result, the requests
 * the fake received and the rows left in recebimento_cobrancas. cobrar writes its intention with
 * an idempotency key before sending the request and stores the reply in the same row, so that the
 * next call can repeat the key. Replies arrive through the event loop, so the tests must wait for
 * them. init builds the database, the fake and the network manager again for each test, while the
 * log capture and the late-payment rule are set once.
 */
#include "suporte/BancoTeste.h"
#include "suporte/CapturaDeLog.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include "banco/CfgApp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "lancamentos/Cobrancas.h"
#include "recebimentos/RecebimentosLocal.h"
#include "recebimentos/RecebimentosTarvelo.h"
#include "recebimentos/RecebimentosVizinhos.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kToken = QStringLiteral("tok-cobrancas-5512");
const QString kCobrancas = QStringLiteral("/v1/recebimentos/cobrancas");

// Both helpers work from the current time in UTC, so the link of a row made with futuro stays
// valid for three days and that of passado is already sixty seconds old, whatever day the tests
// run.
QString futuro() { return QDateTime::currentDateTimeUtc().addDays(3).toString(Qt::ISODate); }
QString passado() { return QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate); }

// Uma conta de recebimento gravada direto, com o número no serviço
int conta(int grupo, const QString &tipo, const QString &contaServidor, int ativo = 1)
{
    // The counter keeps growing through the whole run, although init opens a new database for each
    // test. Tests must compare with the returned id and not with a fixed number.
    static int id = 0;
    ++id;
    // The Pix key is filled in and padrao is 1 in each row, so what sets the accounts apart is the
    // group, the type, the number at the service and whether they are active.
    BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id, id_grupo, nome, tipo, pix_tipo, pix_chave, "
                                    "conta_servidor, padrao, ativo) VALUES (?, ?, 'Banco', ?, 'cpf', '52998224725', ?, 1, ?)"),
                     {id, grupo, tipo, contaServidor, ativo});
    return id;
}

// A cota idCota da unidade idImovel, no grupo dado (0 = fora de condomínio)
void cota(int idCota, int idImovel, int grupo)
{
    // Both rows are needed: the quota knows only its unit, and the unit knows the group. That is
    // the path from a "U-" reference to the account that receives.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao) VALUES (?, ?, 'Apto')"), {idImovel, grupo});
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (?, ?, 1)"), {idCota, idImovel});
}

// Uma linha de recebimento_cobrancas já respondida
void cobrancaGravada(int id, const QString &referencia, const QString &competencia, qint64 valor, const QString &cobrancaId,
                     const QString &status, const QString &expira = QString(), const QString &contaId = QStringLiteral("77"),
                     const QString &ambiente = QStringLiteral("producao"))
{
    // The key is derived from the id, so row 1 holds "chave-1". qualIntencaoSeReaproveita
    // recognises a reused row by finding that text in the request.
    BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (id, referencia, competencia, valor_centavos, conta_id, "
                                    "ambiente, idempotencia, cobranca_id, status, link_expira_em) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, referencia, competencia, valor, contaId, ambiente, QStringLiteral("chave-%1").arg(id), cobrancaId,
                      status, expira});
}

QString situacaoDe(const QString &cobrancaId)
{
    // The lookup goes by the number at the service, not by the row id. It suits tests where one
    // row has that number; atualizarSituacao repeats a number and counts rows instead.
    return BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE cobranca_id = ?"), {cobrancaId})
        .toString();
}

QJsonObject respostaAtiva(const QString &id, const QString &status = QStringLiteral("ATIVA"))
{
    // The link ends in the charge number and expires in three days, so a stored reply can be told
    // apart by its link and stays reusable during the test. There is no "paga" field; a test that
    // needs it inserts it.
    return QJsonObject{{QStringLiteral("cobranca_id"), id},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("link"), QStringLiteral("https://pix.exemplo/") + id},
                       {QStringLiteral("link_expira_em"), futuro()}};
}

bool temNoLog(const QString &trecho)
{
    // A message matches when it contains the text, so tests can quote just the stable part of it.
    // init clears the list, which keeps messages of an earlier test from matching. as_const
    // prevents the loop from detaching the shared list.
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        if (m.contains(trecho))
            return true;
    return false;
}

} // namespace

// As cobranças no banco: a conta de cada referência, o ambiente, se vale buscar pagamentos, a intenção que
// se reaproveita com a mesma chave, a nova que cancela a mais velha, a resposta de cada situação com a
// segunda tentativa, a intenção que não se grava e os cancelamentos (com o aviso do PIX já pago).
class TstRecebimentosLocal : public QObject
{
    Q_OBJECT

private:
    // cleanup releases these in the opposite order of their creation: first the network manager,
    // then the fake it talks to, and last the database where replies are stored.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<QNetworkAccessManager> m_rede;

    // cobrar e a sua conclusão, que roda uma vez
    OndrelRecebimentos::Resultado cobrarEsperando(const QString &referencia, const QString &competencia, qint64 valor)
    {
        // The counter and the result live on the heap and the callback holds its own references to
        // them. If the wait below gives up, a callback that comes late still writes to valid
        // memory, not to the stack of a function that has returned.
        auto chamadas = std::make_shared<int>(0);
        auto resultado = std::make_shared<OndrelRecebimentos::Resultado>();
        RecebimentosLocal::cobrar(m_rede.get(), referencia, competencia, valor,
                                  [chamadas, resultado](const OndrelRecebimentos::Resultado &r) {
                                      ++*chamadas;
                                      *resultado = r;
                                  });
        // qWaitFor runs the event loop while it waits, which is what lets the reply arrive, and it
        // returns at once if cobrar has already called back. After 15 seconds there is only a
        // warning, since QVERIFY cannot be used in a function that returns a value.
        if (!QTest::qWaitFor([chamadas] { return *chamadas > 0; }, 15000))
            qWarning("a conclusão de cobrar não veio");
        // Uma conclusão só, também depois de a rede ter sossegado
        QCoreApplication::processEvents();
        // The event loop has just run once more, so a second call that was already queued is
        // counted here. It would also have replaced the result.
        if (*chamadas != 1)
            qWarning("a conclusão de cobrar rodou %d vezes", *chamadas);
        return *resultado;
    }

    // Keeps the order of arrival, so position 0 is the first attempt. The exact path leaves out
    // the cancellations, which go to the same address followed by the charge number.
    QList<FakeWebApi::Pedido> pedidosDeCobranca() const
    {
        QList<FakeWebApi::Pedido> l;
        for (const auto &p : m_api->pedidos())
            if (p.metodo == "POST" && p.caminho == kCobrancas)
                l << p;
        return l;
    }

    // Responde as criações na ordem da lista (a última se repete)
    void responderCriacoes(const QList<QJsonObject> &respostas, int status = 200)
    {
        // The handler and its copies share one counter. With three replies, requests 1, 2, 3 and 4
        // get replies 1, 2, 3 and 3. The list must not be empty, or the index would be -1. Each
        // call of this helper starts a new count, which lets a test change the replies halfway.
        auto n = std::make_shared<int>(0);
        m_api->rota("POST", kCobrancas, [respostas, status, n](const FakeWebApi::Pedido &) {
            const QJsonObject r = respostas.at(std::min<int>(*n, int(respostas.size()) - 1));
            ++*n;
            return FakeWebApi::Resposta::json(status, r);
        });
    }

private slots:
    void initTestCase()
    {
        CapturaDeLog::ligar();
        RecebimentosTarvelo::configurar();
        // The rule that finds due date, fine and interest comes from Cobrancas and is handed over
        // as a function. reaproveitaECancelaAMaisVelha depends on it for the charges it expects in
        // the request.
        RecebimentosLocal::definirRegraDoAtraso(&Cobrancas::regraDoAtrasoParaPix);
    }
    void cleanupTestCase() { CapturaDeLog::desligar(); }

    void init()
    {
        // The database comes first because the token setup below uses its folder. When a QVERIFY
        // here fails, Qt Test does not run the test function, so the tests can rely on an open
        // database and a listening fake.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
        m_rede = std::make_unique<QNetworkAccessManager>();
        // Cleared last, so that messages written during this setup are dropped too.
        CapturaDeLog::mensagens().clear();
    }

    void cleanup()
    {
        // The manager goes before the fake and the database, so nothing is left to send requests
        // or receive replies through it once those are gone.
        m_rede.reset();
        m_api.reset();
        m_banco.reset();
    }

    // A conta de cada referência: a da imobiliária para tudo que não começa com "U-", a do condomínio da cota,
    // e nenhuma quando a cota não existe ou está fora de condomínio (e então cobrar não pede nada)
    void contaDaReferencia_data()
    {
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<QString>("quem"); // "imobiliaria", "condominio" ou "nenhuma"
        QTest::newRow("contrato") << "C-5" << "imobiliaria";
        QTest::newRow("outra letra") << "X-3" << "imobiliaria";
        QTest::newRow("u minúsculo não é cota") << "u-3" << "imobiliaria";
        QTest::newRow("cota do condomínio 7") << "U-3" << "condominio";
        QTest::newRow("cota que não existe") << "U-99" << "nenhuma";
        // This unit has group 0, the same number the agency's account uses. Even so the quota gets
        // no account, so 0 on a unit must not be read as "use the agency's".
        QTest::newRow("cota fora de condomínio") << "U-4" << "nenhuma";
        QTest::newRow("cota sem número") << "U-abc" << "nenhuma";
    }
    void contaDaReferencia()
    {
        QFETCH(QString, referencia);
        QFETCH(QString, quem);
        const int daImobiliaria = conta(0, QStringLiteral("pix"), QString());
        const int doCondominio = conta(7, QStringLiteral("automatica"), QStringLiteral("900"));
        cota(3, 30, 7);
        cota(4, 40, 0);
        // The id 0 stands for "no account", which works because the helper conta starts counting
        // at 1.
        const int esperada = quem == QLatin1String("imobiliaria") ? daImobiliaria
                             : quem == QLatin1String("condominio") ? doCondominio
                                                                    : 0;
        QCOMPARE(RecebimentosLocal::contaDaReferencia(referencia).id, esperada);
        if (esperada == 0) {
            const OndrelRecebimentos::Resultado r = cobrarEsperando(referencia, QStringLiteral("2026-03"), 10000);
            QVERIFY(!r.ok);
            QCOMPARE(r.erro, QStringLiteral("sem_baixa_automatica"));
            QCOMPARE(r.mensagem, QStringLiteral("A conta desta cobrança não tem baixa automática ligada: vai o PIX simples."));
            // The refusal comes before anything leaves or is written: no request, and no intention
            // row that a later call could pick up.
            QCOMPARE(m_api->pedidos().size(), 0);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), 0);
        }
    }

    // Quando não há cobrança no banco: nada é gravado nem pedido
    void semBaixaAutomatica_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("contaServidor");
        QTest::addColumn<qint64>("valor");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QString>("erro");
        // This account does have a number at the service, so the refusal comes from its type. The
        // next row is the opposite case, the right type without a number.
        QTest::newRow("PIX simples") << "pix" << "900" << qint64(10000) << "2026-03" << "sem_baixa_automatica";
        QTest::newRow("automática ainda não ligada") << "automatica" << "" << qint64(10000) << "2026-03" << "sem_baixa_automatica";
        QTest::newRow("valor zero") << "automatica" << "900" << qint64(0) << "2026-03" << "sem_baixa_automatica";
        QTest::newRow("valor negativo") << "automatica" << "900" << qint64(-100) << "2026-03" << "sem_baixa_automatica";
        QTest::newRow("sem competência") << "automatica" << "900" << qint64(10000) << "" << "sem_baixa_automatica";
    }
    void semBaixaAutomatica()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, contaServidor);
        QFETCH(qint64, valor);
        QFETCH(QString, competencia);
        QFETCH(QString, erro);
        conta(0, tipo, contaServidor);
        // The fake is ready to accept the charge. If cobrar sent something by mistake, it would
        // come back as a success and fail the checks below, instead of hiding behind a network
        // error.
        responderCriacoes({respostaAtiva(QStringLiteral("1"))});
        const OndrelRecebimentos::Resultado r = cobrarEsperando(QStringLiteral("C-5"), competencia, valor);
        QVERIFY(!r.ok);
        QCOMPARE(r.erro, erro);
        // Zero shows that no HTTP reply exists, so callers can tell a local refusal from an answer
        // of the service.
        QCOMPARE(r.status, 0);
        QVERIFY(r.json.isEmpty());
        QCOMPARE(m_api->pedidos().size(), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), 0);
    }

    // Uma referência da conta da imobiliária que não é de contrato nem de cota nunca seria baixada
    void referenciaInvalidaNaoVaiAoBanco_data()
    {
        QTest::addColumn<QString>("referencia");
        QTest::newRow("sem número") << "C-abc";
        QTest::newRow("zero") << "C-0";
        // After "C-" comes "-4", which does read as a number, so the rule is not just "has digits"
        // but a number above zero.
        QTest::newRow("negativo") << "C--4";
        QTest::newRow("outra letra") << "X-4";
    }
    void referenciaInvalidaNaoVaiAoBanco()
    {
        QFETCH(QString, referencia);
        // The account is automatic and has its number, so the only thing left to refuse is the
        // form of the reference. "X-4" also leads to this account, as contaDaReferencia shows.
        conta(0, QStringLiteral("automatica"), QStringLiteral("900"));
        responderCriacoes({respostaAtiva(QStringLiteral("1"))});
        const OndrelRecebimentos::Resultado r = cobrarEsperando(referencia, QStringLiteral("2026-03"), 10000);
        QVERIFY(!r.ok);
        QCOMPARE(r.erro, QStringLiteral("referencia_invalida"));
        QVERIFY(r.mensagem.contains(referencia));
        QCOMPARE(m_api->pedidos().size(), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), 0);
    }

    void ambiente_data()
    {
        // An empty text cannot mean "do not call", because saving an empty value is itself one of
        // the cases; hence the "-". When both columns say nothing is saved, the test covers a
        // setting that does not exist.
        QTest::addColumn<QString>("gravar"); // "-": gravado direto, sem gravarAmbiente
        QTest::addColumn<QString>("direto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sem valor") << "-" << "" << "producao";
        QTest::newRow("sandbox") << "sandbox" << "" << "sandbox";
        QTest::newRow("Sandbox vira produção") << "Sandbox" << "" << "producao";
        QTest::newRow("texto qualquer") << "teste" << "" << "producao";
        QTest::newRow("vazio") << "" << "" << "producao";
        // These two rows go around gravarAmbiente to show that reading is strict too: only the
        // exact text "sandbox" selects it, and different case or an extra space falls back to
        // "producao".
        QTest::newRow("gravado em maiúsculas") << "-" << "SANDBOX" << "producao";
        QTest::newRow("gravado com espaço") << "-" << "sandbox " << "producao";
    }
    void ambiente()
    {
        QFETCH(QString, gravar);
        QFETCH(QString, direto);
        QFETCH(QString, esperado);
        if (gravar != QLatin1String("-")) {
            RecebimentosLocal::gravarAmbiente(gravar);
            // The value is corrected when saved, not just when read: "Sandbox" is already stored
            // as "producao".
            QCOMPARE(CfgApp::valor(QStringLiteral("recebimentos_ambiente")), esperado);
        } else if (!direto.isEmpty()) {
            CfgApp::salvar(QStringLiteral("recebimentos_ambiente"), direto);
        }
        QCOMPARE(RecebimentosLocal::ambienteEmUso(), esperado);
    }

    void valeBuscarPagamentos_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("vale");
        // Inside this function the name conta is this text and hides the helper conta. Each row
        // below completes one INSERT, so the database holds a single reason, or none, to look for
        // payments.
        const QString conta = QStringLiteral("INSERT INTO contas_recebimento (id_grupo, tipo, conta_servidor, ativo) VALUES (%1)");
        const QString cobranca = QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, valor_centavos, idempotencia, "
                                                "cobranca_id, status) VALUES ('C-1', 100, 'k', %1)");
        // The date is counted back from now. The rows with 89 and 91 days put the limit between
        // them with a day of slack on each side, so the time the test takes cannot change the
        // answer.
        const auto pago = [](int dias, const QString &situacao) {
            return QStringLiteral("INSERT INTO recebimento_pagamentos (pagamento_id, situacao, pago_em) VALUES ('p', '%1', '%2')")
                .arg(situacao, QDateTime::currentDateTimeUtc().addDays(-dias).toString(Qt::ISODateWithMs));
        };
        QTest::newRow("nada") << "" << false;
        QTest::newRow("conta automática ligada") << conta.arg(QStringLiteral("5, 'automatica', '900', 1")) << true;
        QTest::newRow("conta automática inativa") << conta.arg(QStringLiteral("5, 'automatica', '900', 0")) << false;
        QTest::newRow("conta automática sem número") << conta.arg(QStringLiteral("0, 'automatica', '', 1")) << false;
        QTest::newRow("conta PIX simples com número") << conta.arg(QStringLiteral("0, 'pix', '900', 1")) << false;
        QTest::newRow("cobrança ativa no serviço") << cobranca.arg(QStringLiteral("'55', 'ATIVA'")) << true;
        // A charge with a number but no status may still be paid, so it counts as open. The next
        // row has no number, and there is nothing at the service to ask about.
        QTest::newRow("cobrança respondida sem situação") << cobranca.arg(QStringLiteral("'55', ''")) << true;
        QTest::newRow("intenção sem número") << cobranca.arg(QStringLiteral("'', ''")) << false;
        QTest::newRow("cobrança paga") << cobranca.arg(QStringLiteral("'55', 'CONCLUIDA'")) << false;
        QTest::newRow("baixa de 89 dias") << pago(89, QStringLiteral("baixado")) << true;
        QTest::newRow("baixa de 91 dias") << pago(91, QStringLiteral("baixado")) << false;
        // Recent, yet it does not count: the age only matters for payments whose situation is
        // "baixado".
        QTest::newRow("sem aberto de ontem") << pago(1, QStringLiteral("sem_aberto")) << false;
    }
    void valeBuscarPagamentos()
    {
        QFETCH(QString, sql);
        QFETCH(bool, vale);
        if (!sql.isEmpty())
            BancoTeste::exec(sql);
        QCOMPARE(RecebimentosLocal::valeBuscarPagamentos(), vale);
    }

    // O mesmo pedido com a cobrança ativa: a mesma chave e nenhuma linha nova; outro valor: linha e chave
    // novas, e a cobrança mais velha do grupo é cancelada quando a nova volta ativa
    void reaproveitaECancelaAMaisVelha()
    {
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) VALUES (5, 1, 2, 1)"));
        // The table keeps the amount in reais, 1500, while cobrar takes centavos, 150000. The
        // third call below asks for 160000 and is accepted, so the amount comes from the caller;
        // this row provides the due date, and the contract the 2 percent fine.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_contrato, tipo, valor, vencimento) "
                                        "VALUES ('2026-03', 1, 5, 'aluguel', 1500, '2026-03-10')"));
        // The second reply repeats 101 because the second request carries the same key, and for a
        // known key the service gives back the same charge. Only the third request, with a new
        // key, gets 102.
        responderCriacoes({respostaAtiva(QStringLiteral("101")), respostaAtiva(QStringLiteral("101")),
                           respostaAtiva(QStringLiteral("102"))});
        m_api->rota("DELETE", kCobrancas + QStringLiteral("/{id}"), 200, QJsonObject{{QStringLiteral("status"), QStringLiteral("CANCELADA")}});

        OndrelRecebimentos::Resultado r = cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        // Same reference, month, amount and account, and the link is still valid: the request goes
        // out again, but with the key of the stored row.
        r = cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000);
        QVERIFY(r.ok);
        QList<FakeWebApi::Pedido> pedidos = pedidosDeCobranca();
        QCOMPARE(pedidos.size(), 2);
        const QJsonObject corpo = pedidos.at(0).json();
        QCOMPARE(corpo.value(QStringLiteral("valor_centavos")).toInteger(), 150000);
        QCOMPARE(corpo.value(QStringLiteral("conta_id")).toString(), QStringLiteral("77"));
        QCOMPARE(corpo.value(QStringLiteral("referencia")).toObject().value(QStringLiteral("id_paciente")).toString(), QStringLiteral("C-5"));
        QCOMPARE(corpo.value(QStringLiteral("referencia")).toObject().value(QStringLiteral("competencia")).toString(), QStringLiteral("2026-03"));
        // A regra de atraso do livro vai como encargos
        const QJsonObject encargos = corpo.value(QStringLiteral("encargos")).toObject();
        QCOMPARE(encargos.value(QStringLiteral("vencimento_iso")).toString(), QStringLiteral("2026-03-10"));
        QCOMPARE(encargos.value(QStringLiteral("multa_percentual")).toDouble(), 2.0);
        const QString chave = corpo.value(QStringLiteral("idempotencia")).toString();
        QCOMPARE(chave.size(), 36);
        QCOMPARE(pedidos.at(1).json().value(QStringLiteral("idempotencia")).toString(), chave);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), 1);
        QCOMPARE(situacaoDe(QStringLiteral("101")), QStringLiteral("ATIVA"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT link FROM recebimento_cobrancas WHERE cobranca_id = '101'")).toString(),
                 QStringLiteral("https://pix.exemplo/101"));
        // Nada a cancelar enquanto a única ativa é a própria
        QVERIFY(!m_api->pedidos().isEmpty());
        // The second call must not see its own charge as an older one to cancel, even though it
        // was already active before the call.
        for (const auto &p : m_api->pedidos())
            QVERIFY(p.metodo != "DELETE");

        // Only the amount changes, and that is enough for a new row and a new key. The old charge
        // would still accept the old amount, so it has to be cancelled.
        r = cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 160000);
        QVERIFY(r.ok);
        pedidos = pedidosDeCobranca();
        QCOMPARE(pedidos.size(), 3);
        QVERIFY(pedidos.at(2).json().value(QStringLiteral("idempotencia")).toString() != chave);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), 2);
        // cobrar reports its result without waiting for the cancellation, so row 101 changes some
        // time later. Reading it at once could still find ATIVA.
        QVERIFY(QTest::qWaitFor([] { return situacaoDe(QStringLiteral("101")) == QLatin1String("CANCELADA"); }, 15000));
        QCOMPARE(m_api->ultimo().metodo, QByteArray("DELETE"));
        QCOMPARE(m_api->ultimo().caminho, kCobrancas + QStringLiteral("/101"));
        QCOMPARE(situacaoDe(QStringLiteral("102")), QStringLiteral("ATIVA"));
    }

    // Qual linha se reaproveita: a ativa com o link valendo ou sem data, a intenção sem resposta; não a de link
    // vencido, a de outra situação, a de outra conta ou de outro ambiente
    void qualIntencaoSeReaproveita_data()
    {
        QTest::addColumn<QString>("status");
        // A word instead of a date, because the date has to be worked out when the test runs; the
        // test turns it into futuro, passado or an empty text.
        QTest::addColumn<QString>("expira"); // "futuro", "passado" ou vazio
        QTest::addColumn<QString>("contaId");
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<bool>("reaproveita");
        QTest::newRow("ativa valendo") << "ATIVA" << "futuro" << "77" << "producao" << true;
        QTest::newRow("ativa sem data") << "ATIVA" << "" << "77" << "producao" << true;
        QTest::newRow("intenção sem resposta") << "" << "" << "77" << "producao" << true;
        QTest::newRow("link vencido") << "ATIVA" << "passado" << "77" << "producao" << false;
        QTest::newRow("vencida sem pagamento") << "VENCIDA_SEM_PAGAMENTO" << "futuro" << "77" << "producao" << false;
        QTest::newRow("outra conta") << "ATIVA" << "futuro" << "78" << "producao" << false;
        QTest::newRow("outro ambiente") << "ATIVA" << "futuro" << "77" << "sandbox" << false;
    }
    void qualIntencaoSeReaproveita()
    {
        QFETCH(QString, status);
        QFETCH(QString, expira);
        QFETCH(QString, contaId);
        QFETCH(QString, ambiente);
        QFETCH(bool, reaproveita);
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        const QString data = expira == QLatin1String("futuro") ? futuro() : expira == QLatin1String("passado") ? passado() : QString();
        // An empty status also means an empty number here: the row of a request that was never
        // answered. Reference, month and amount equal those of the call below, so only the columns
        // of the table can prevent reuse.
        cobrancaGravada(1, QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000, status.isEmpty() ? QString() : QStringLiteral("101"),
                        status, data, contaId, ambiente);
        responderCriacoes({respostaAtiva(QStringLiteral("101"))});
        m_api->rota("DELETE", kCobrancas + QStringLiteral("/{id}"), 200, QJsonObject{{QStringLiteral("status"), QStringLiteral("CANCELADA")}});
        const OndrelRecebimentos::Resultado r = cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000);
        QVERIFY(r.ok);
        const QString chave = pedidosDeCobranca().value(0).json().value(QStringLiteral("idempotencia")).toString();
        // The stored row has the key "chave-1". Finding it in the request means reuse, anything
        // else means a new key, and the row count below has to agree: 1 when reused, 2 when not.
        QCOMPARE(chave == QLatin1String("chave-1"), reaproveita);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), reaproveita ? 1 : 2);
    }

    // A expiração do link guardada em UTC, sem milissegundos; o que não é data fica vazio
    void expiracaoDoLink_data()
    {
        QTest::addColumn<QString>("enviada");
        QTest::addColumn<QString>("guardada");
        QTest::newRow("UTC") << "2030-03-10T15:00:00Z" << "2030-03-10T15:00:00Z";
        // Noon at three hours behind UTC is 15:00 in UTC, and the .750 is dropped, so it ends up
        // equal to the row above.
        QTest::newRow("com milissegundos e fuso") << "2030-03-10T12:00:00.750-03:00" << "2030-03-10T15:00:00Z";
        QTest::newRow("não é data") << "amanhã" << "";
        QTest::newRow("vazia") << "" << "";
    }
    void expiracaoDoLink()
    {
        QFETCH(QString, enviada);
        QFETCH(QString, guardada);
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        QJsonObject resposta = respostaAtiva(QStringLiteral("101"));
        resposta.insert(QStringLiteral("link_expira_em"), enviada);
        responderCriacoes({resposta});
        QVERIFY(cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000).ok);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT link_expira_em FROM recebimento_cobrancas")).toString(), guardada);
        // Sem data ela continua reaproveitável
        if (guardada.isEmpty()) {
            QVERIFY(cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000).ok);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), 1);
        }
    }

    // A situação da resposta: paga, vencida, ou outra (uma segunda tentativa com chave e linha novas)
    void situacaoDaResposta_data()
    {
        // A row reads from left to right: the status of the first reply, whether it says paid, the
        // status of the second reply, the error expected and how many requests that takes. The
        // second status is empty where no second request may happen.
        QTest::addColumn<QString>("primeira");
        QTest::addColumn<bool>("primeiraPaga");
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<QString>("erro"); // vazio: ok
        QTest::addColumn<int>("pedidos");
        QTest::newRow("ativa") << "ATIVA" << false << "" << "" << 1;
        // A successful reply without a status is accepted like an active one and is not tried
        // again.
        QTest::newRow("sem situação") << "" << false << "" << "" << 1;
        QTest::newRow("concluída") << "CONCLUIDA" << false << "" << "cobranca_paga" << 1;
        QTest::newRow("vencida") << "VENCIDA_SEM_PAGAMENTO" << false << "" << "pix_vencido_sem_pagamento" << 1;
        // The paid flag is stronger than the status: an expired or unknown charge that was paid
        // reports cobranca_paga. It also prevents the second attempt, which would charge the
        // tenant twice.
        QTest::newRow("vencida mas paga") << "VENCIDA_SEM_PAGAMENTO" << true << "" << "cobranca_paga" << 1;
        QTest::newRow("outra, paga") << "EM_PROCESSAMENTO" << true << "" << "cobranca_paga" << 1;
        QTest::newRow("outra, depois ativa") << "CANCELADA" << false << "ATIVA" << "" << 2;
        // There are at most two attempts. If the second does not come back active either, cobrar
        // gives up instead of creating charge after charge.
        QTest::newRow("outra, depois outra") << "CANCELADA" << false << "EXPIRADA" << "cobranca_nao_ativa" << 2;
        QTest::newRow("outra, depois concluída") << "CANCELADA" << false << "CONCLUIDA" << "cobranca_paga" << 2;
    }
    void situacaoDaResposta()
    {
        QFETCH(QString, primeira);
        QFETCH(bool, primeiraPaga);
        QFETCH(QString, segunda);
        QFETCH(QString, erro);
        QFETCH(int, pedidos);
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        QJsonObject r1 = respostaAtiva(QStringLiteral("201"), primeira);
        r1.insert(QStringLiteral("paga"), primeiraPaga);
        // The second reply has another number, 202, so each row can be found by its own charge.
        // Where one request is enough, this reply is never used.
        responderCriacoes({r1, respostaAtiva(QStringLiteral("202"), segunda)});
        const OndrelRecebimentos::Resultado r = cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000);
        QCOMPARE(r.ok, erro.isEmpty());
        QCOMPARE(r.erro, erro);
        // The status stays 200 even when cobrar reports an error, because the service did answer;
        // the refusal comes from what the reply says.
        QCOMPARE(r.status, 200);
        if (erro == QLatin1String("cobranca_paga"))
            QCOMPARE(r.mensagem, QStringLiteral("Esta cobrança já foi PAGA pelo PIX. A baixa aparece em Cobranças na próxima busca "
                                                "dos pagamentos (até 5 minutos)."));
        if (erro == QLatin1String("pix_vencido_sem_pagamento"))
            QCOMPARE(r.mensagem, QStringLiteral("O PIX deste aluguel venceu sem pagamento (passou o prazo depois do vencimento). "
                                                "O inquilino paga pelo link pessoal do portal, em \"Pagar aluguel em atraso\"."));
        // The message names the status of the second reply, EXPIRADA, and not the CANCELADA that
        // caused the new attempt.
        if (erro == QLatin1String("cobranca_nao_ativa"))
            QCOMPARE(r.mensagem, QStringLiteral("Não foi possível criar uma cobrança ativa no banco (situação: EXPIRADA)."));
        const QList<FakeWebApi::Pedido> feitos = pedidosDeCobranca();
        QCOMPARE(feitos.size(), pedidos);
        // Each request has its own row, so the first charge keeps its number and status here even
        // after it was replaced.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), pedidos);
        QCOMPARE(situacaoDe(QStringLiteral("201")), primeira);
        if (pedidos == 2) {
            // The key has to change: repeating it would bring back the same inactive charge.
            QVERIFY(feitos.at(0).json().value(QStringLiteral("idempotencia")) != feitos.at(1).json().value(QStringLiteral("idempotencia")));
            QCOMPARE(situacaoDe(QStringLiteral("202")), segunda);
        }
    }

    // Falha do serviço: chega a quem chamou como veio, e a intenção fica para a próxima com a mesma chave
    void falhaDoServicoGuardaAIntencao()
    {
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        responderCriacoes({QJsonObject{{QStringLiteral("erro"), QStringLiteral("muitas_cobrancas")}}}, 429);
        const OndrelRecebimentos::Resultado r = cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000);
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 429);
        QCOMPARE(r.erro, QStringLiteral("muitas_cobrancas"));
        // The row exists but has no status, which is the mark of an intention without a reply and
        // what makes the next call pick it up.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QString());
        responderCriacoes({respostaAtiva(QStringLiteral("301"))});
        QVERIFY(cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000).ok);
        const QList<FakeWebApi::Pedido> feitos = pedidosDeCobranca();
        QCOMPARE(feitos.size(), 2);
        // After an error nobody here knows whether the charge was created. Repeating the key makes
        // the second request harmless in both cases, as it cannot create a second charge.
        QCOMPARE(feitos.at(1).json().value(QStringLiteral("idempotencia")), feitos.at(0).json().value(QStringLiteral("idempotencia")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")), 1);
        QCOMPARE(situacaoDe(QStringLiteral("301")), QStringLiteral("ATIVA"));
    }

    // A intenção que não se grava: nada é pedido ao banco (nada a cancelaria depois) e quem chama usa o PIX simples
    void intencaoNaoGravadaNaoPede()
    {
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        responderCriacoes({respostaAtiva(QStringLiteral("401"))});
        // The trigger makes just the INSERT fail and leaves the table readable, so the code goes
        // through its error path with a real SQLite error. The text inside it is looked for in the
        // log below.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_sem_intencao BEFORE INSERT ON recebimento_cobrancas "
                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio de teste'); END"));
        const OndrelRecebimentos::Resultado r = cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000);
        QVERIFY(!r.ok);
        QCOMPARE(r.erro, QStringLiteral("falha_intencao"));
        QCOMPARE(r.status, 0);
        QVERIFY(r.mensagem.contains(QStringLiteral("PIX simples")));
        // Proves the order: the row is written first, and without it the request is not sent,
        // although the fake was ready to answer.
        QCOMPARE(m_api->pedidos().size(), 0);
        QVERIFY(temNoLog(QStringLiteral("[Recebimentos] gravar a intenção de cobrança:")));
        QVERIFY(temNoLog(QStringLiteral("disco cheio de teste")));
    }

    // A cobrança criada no banco cuja resposta não se grava aqui: o link não sai (nada a cancelaria depois) e
    // quem chama usa o PIX simples; a próxima vez, a mesma intenção volta e o serviço devolve a mesma cobrança
    void respostaNaoGravadaNaoDaOLink()
    {
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        responderCriacoes({respostaAtiva(QStringLiteral("501"))});
        // It fires only when cobranca_id is updated. The intention is therefore stored and the
        // request sent, and the failure happens at the last step, with the charge already existing
        // at the service.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_sem_resposta BEFORE UPDATE OF cobranca_id ON recebimento_cobrancas "
                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio de teste'); END"));
        const OndrelRecebimentos::Resultado r = cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000);
        QVERIFY(!r.ok);
        QCOMPARE(r.erro, QStringLiteral("falha_intencao"));
        QVERIFY(r.mensagem.contains(QStringLiteral("PIX simples")));
        QVERIFY(temNoLog(QStringLiteral("[Recebimentos] gravar a resposta da cobrança:")));
        // With the trigger gone, the second call finds the row still without a reply and sends its
        // key again, so charge 501 is stored this time.
        BancoTeste::exec(QStringLiteral("DROP TRIGGER teste_sem_resposta"));
        QVERIFY(cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000).ok);
        const QList<FakeWebApi::Pedido> feitos = pedidosDeCobranca();
        QCOMPARE(feitos.size(), 2);
        QCOMPARE(feitos.at(1).json().value(QStringLiteral("idempotencia")), feitos.at(0).json().value(QStringLiteral("idempotencia")));
        QCOMPARE(situacaoDe(QStringLiteral("501")), QStringLiteral("ATIVA"));
    }

    // A resposta ok sem o número da cobrança: nada a cancelar, e a linha no registro
    void respostaSemNumero()
    {
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        // The amount differs from the one asked for, so this row is not reused. It is an older
        // active charge that would be cancelled if the new one had come with a number.
        cobrancaGravada(1, QStringLiteral("C-5"), QStringLiteral("2026-03"), 99900, QStringLiteral("100"), QStringLiteral("ATIVA"));
        responderCriacoes({QJsonObject{{QStringLiteral("status"), QStringLiteral("ATIVA")}}});
        QVERIFY(cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000).ok);
        QCOMPARE(situacaoDe(QStringLiteral("100")), QStringLiteral("ATIVA"));
        for (const auto &p : m_api->pedidos())
            QVERIFY(p.metodo != "DELETE");
        QVERIFY(temNoLog(QStringLiteral("sem cobranca_id")));
    }

    // O número da cobrança como número na resposta vira texto
    void numeroDaCobrancaComoNumero()
    {
        conta(0, QStringLiteral("automatica"), QStringLiteral("77"));
        QJsonObject resposta = respostaAtiva(QString());
        // Replaces the text by a JSON number. Reading it only as text would give an empty string,
        // and the charge could then be neither found nor cancelled later.
        resposta.insert(QStringLiteral("cobranca_id"), 98765);
        responderCriacoes({resposta});
        QVERIFY(cobrarEsperando(QStringLiteral("C-5"), QStringLiteral("2026-03"), 150000).ok);
        QCOMPARE(situacaoDe(QStringLiteral("98765")), QStringLiteral("ATIVA"));
    }

    // As respostas do cancelamento (a caixa do PIX já pago só quando ele veio concluído)
    void cancelarAbertas_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("caixa");
        QTest::addColumn<QString>("log");
        QTest::newRow("cancelada") << 200 << QJsonObject{{"status", "CANCELADA"}} << "CANCELADA" << false << "";
        QTest::newRow("já estava paga") << 200 << QJsonObject{{"status", "CONCLUIDA"}} << "CONCLUIDA" << true << "";
        // The service refuses the cancellation because the charge was paid. The row becomes
        // CONCLUIDA just as in the case above, but here without the warning box.
        QTest::newRow("erro cobranca_paga") << 409 << QJsonObject{{"erro", "cobranca_paga"}} << "CONCLUIDA" << false << "";
        // After a failure the row stays ATIVA, because the charge may still be payable; only the
        // log tells that the cancellation did not happen.
        QTest::newRow("erro do servidor") << 500 << QJsonObject{{"erro", "x"}} << "ATIVA" << false
                                          << "[Recebimentos] não foi possível cancelar a cobrança PIX 11: Erro no servidor";
        QTest::newRow("ok sem situação") << 200 << QJsonObject{} << "ATIVA" << false << "veio sem a situação";
    }
    void cancelarAbertas()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, situacao);
        QFETCH(bool, caixa);
        QFETCH(QString, log);
        // This is the only row the call may cancel. The ones that follow differ from it in one
        // respect each, so a condition missing from the selection would show up as an extra
        // request.
        cobrancaGravada(1, QStringLiteral("U-3"), QStringLiteral("2026-03"), 100, QStringLiteral("11"), QStringLiteral("ATIVA"));
        // Nenhuma destas é cancelada: a mantida, a de outro mês, a de outro grupo, a paga, a intenção sem número
        cobrancaGravada(2, QStringLiteral("U-3"), QStringLiteral("2026-03"), 100, QStringLiteral("12"), QStringLiteral("ATIVA"));
        cobrancaGravada(3, QStringLiteral("U-3"), QStringLiteral("2026-04"), 100, QStringLiteral("13"), QStringLiteral("ATIVA"));
        cobrancaGravada(4, QStringLiteral("C-3"), QStringLiteral("2026-03"), 100, QStringLiteral("14"), QStringLiteral("ATIVA"));
        cobrancaGravada(5, QStringLiteral("U-3"), QStringLiteral("2026-03"), 100, QStringLiteral("15"), QStringLiteral("CONCLUIDA"));
        cobrancaGravada(6, QStringLiteral("U-3"), QStringLiteral("2026-03"), 100, QString(), QString());
        m_api->rota("DELETE", kCobrancas + QStringLiteral("/{id}"), status, resposta);
        Interacao::CaixaLida lida;
        // Prepared before the call because a modal box runs its own event loop and holds the code
        // until somebody answers it. The handler reads the text, then presses Ok, and the test
        // goes on.
        if (caixa)
            Interacao::quandoModal(QStringLiteral("Atenção: PIX já pago"), [&lida](QWidget *w) {
                auto *m = qobject_cast<QMessageBox *>(w);
                QVERIFY(m);
                lida.apareceu = true;
                lida.texto = m->text();
                QCOMPARE(m->icon(), QMessageBox::Warning);
                Interacao::clicar(m->button(QMessageBox::Ok));
            });
        // The last argument is the charge to keep, so 12 survives although it has the same
        // reference and month. The return value counts the cancellations requested, not those that
        // succeeded.
        QCOMPARE(RecebimentosLocal::cancelarAbertas(QStringLiteral("U-3"), QStringLiteral("2026-03"), QStringLiteral("12")), 1);
        QVERIFY(m_api->esperarPedidos(1, 15000));
        // Where a log line is expected the row stays ATIVA, the status it already had. Waiting for
        // that status would end at once, before the reply was handled, so those cases wait for the
        // message instead.
        if (log.isEmpty())
            QVERIFY(QTest::qWaitFor([&situacao] { return situacaoDe(QStringLiteral("11")) == situacao; }, 15000));
        else
            QVERIFY(QTest::qWaitFor([&log] { return temNoLog(log); }, 15000));
        if (caixa) {
            QVERIFY(QTest::qWaitFor([&lida] { return lida.apareceu; }, 15000));
            QCOMPARE(lida.texto, QStringLiteral("A cobrança por PIX nº 11 já tinha sido PAGA.\n\nA baixa automática vai registrar esse "
                                                "pagamento também. Confira em Cobranças para não ficar pagamento em dobro."));
        }
        // Checked again after the waits, for the sake of the cases that waited for the log: there
        // it proves that the failed cancellation left the row alone.
        QCOMPARE(situacaoDe(QStringLiteral("11")), situacao);
        QCOMPARE(m_api->pedidos().size(), 1);
        QCOMPARE(m_api->ultimo().caminho, kCobrancas + QStringLiteral("/11"));
        for (const char *outra : {"12", "13", "14"})
            QCOMPARE(situacaoDe(QString::fromLatin1(outra)), QStringLiteral("ATIVA"));
    }

    void cancelarAbertasSemNadaAPedir()
    {
        cobrancaGravada(1, QStringLiteral("U-3"), QStringLiteral("2026-03"), 100, QStringLiteral("11"), QStringLiteral("ATIVA"));
        // The only active charge is the one to keep, so nothing is left to cancel. The next call
        // asks for a month without charges, and there an empty number to keep must not cause a
        // request either.
        QCOMPARE(RecebimentosLocal::cancelarAbertas(QStringLiteral("U-3"), QStringLiteral("2026-03"), QStringLiteral("11")), 0);
        QCOMPARE(RecebimentosLocal::cancelarAbertas(QStringLiteral("U-3"), QStringLiteral("2026-05"), QString()), 0);
        QCoreApplication::processEvents();
        QCOMPARE(m_api->pedidos().size(), 0);
    }

    // A situação gravada em toda linha da cobrança; sem número, em nenhuma (as intenções sem resposta ficam)
    void atualizarSituacao()
    {
        // Two rows with the same number are possible, for instance when a repeated request brings
        // back a charge that is already stored. Both must change, or the one left ATIVA would
        // still look open.
        cobrancaGravada(1, QStringLiteral("U-3"), QStringLiteral("2026-03"), 100, QStringLiteral("11"), QStringLiteral("ATIVA"));
        cobrancaGravada(2, QStringLiteral("U-3"), QStringLiteral("2026-03"), 200, QStringLiteral("11"), QStringLiteral("ATIVA"));
        cobrancaGravada(3, QStringLiteral("U-3"), QStringLiteral("2026-03"), 300, QString(), QString());
        RecebimentosLocal::atualizarSituacao(QStringLiteral("11"), QStringLiteral("CONCLUIDA"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas WHERE status = 'CONCLUIDA'")), 2);
        QVERIFY(!BancoTeste::valor(QStringLiteral("SELECT atualizado_em FROM recebimento_cobrancas WHERE id = 1")).toString().isEmpty());
        // Row 3 has no number either, so a plain comparison with the empty text would match it and
        // mark an unanswered intention as paid. An empty number must change nothing.
        RecebimentosLocal::atualizarSituacao(QString(), QStringLiteral("CONCLUIDA"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE id = 3")).toString(), QString());
    }
};

// Uses the full application instead of the version without a GUI, because the cancellation tests
// open a QMessageBox.
QTEST_MAIN(TstRecebimentosLocal)
#include "tst_recebimentoslocal.moc"

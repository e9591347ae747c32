// O caminho inteiro de um PIX com baixa automática, contra o serviço de recebimentos falso: a cobrança do
// aluguel do mês criada no banco (com o primeiro pedido fechado sem resposta, que o Qt manda de novo com a
// mesma idempotência), o pagamento que chega na busca e dá baixa nos lançamentos em aberto, e o recebimento
// à mão de outro mês, que cancela a cobrança que ficou aberta.
#include "suporte/BancoTeste.h"
#include "suporte/FakeRecebimentos.h"

#include "comum/cofre/TokenNoCofre.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Recebimento.h"
#include "recebimentos/RecebimentosLocal.h"
#include "recebimentos/RecebimentosSync.h"
#include "recebimentos/RecebimentosTarvelo.h"
#include "recebimentos/RecebimentosVizinhos.h"

#include <QDateTime>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("tok-caminho-do-pix-55");

// Inserts an open entry for person 1 and property 9 and returns its id. The type also serves as
// the description, which is why tipo appears twice in the bound values. MAX(id) gives the row just
// inserted as long as ids keep growing and nothing else inserts in between.
int lancamento(int contrato, const QString &competencia, const QString &tipo, double valor, const QString &vencimento)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, "
                                    "valor, vencimento, situacao) VALUES (?, 1, 9, ?, ?, ?, ?, ?, 'aberto')"),
                     {competencia, contrato, tipo, tipo, valor, vencimento});
    return BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM lancamentos")).toInt();
}

// Turns the callback style of RecebimentosLocal::cobrar into a plain return value, so the tests
// read from top to bottom. The amount is in centavos, while the entries hold reais.
OndrelRecebimentos::Resultado cobrar(QNetworkAccessManager *rede, const QString &referencia, const QString &competencia,
                                     qint64 centavos)
{
    std::optional<OndrelRecebimentos::Resultado> fim;
    RecebimentosLocal::cobrar(rede, referencia, competencia, centavos,
                              [&fim](const OndrelRecebimentos::Resultado &r) { fim = r; });
    // qWaitFor keeps the event loop running, which the network reply needs in order to arrive.
    // After 10 s without an answer a default-constructed result goes back, and the caller checks
    // its ok.
    if (!QTest::qWaitFor([&fim] { return fim.has_value(); }, 10000))
        return {};
    return *fim;
}

// A página do serviço com um pagamento do contrato 5, registrado dois segundos depois de pago (o cursor seguinte)
QJsonObject paginaDeUmPagamento(const QString &id, const QString &cobranca, qint64 centavos, const QString &pagoEm,
                                const QString &competencia, const QJsonObject &encargos = QJsonObject())
{
    // Two seconds apart, so a test can tell which of the two times became the cursor: paid at
    // 13:00:00.000Z gives registered at 13:00:02.000Z.
    const QString registrado = QDateTime::fromString(pagoEm, Qt::ISODateWithMs).addSecs(2).toString(Qt::ISODateWithMs);
    QJsonObject p{{QStringLiteral("pagamento_id"), id},
                  {QStringLiteral("cobranca_id"), cobranca},
                  {QStringLiteral("valor_centavos"), centavos},
                  {QStringLiteral("devolvido_centavos"), 0},
                  {QStringLiteral("ambiente"), QStringLiteral("producao")},
                  {QStringLiteral("pago_em"), pagoEm},
                  {QStringLiteral("registrado_em"), registrado},
                  {QStringLiteral("referencia"), QJsonObject{{QStringLiteral("id_paciente"), QStringLiteral("C-5")},
                                                             {QStringLiteral("competencia"), competencia}}}};
    // The encargos key is left out altogether when there are none, so the page for a payment on
    // time has no such field instead of an empty object.
    if (!encargos.isEmpty())
        p.insert(QStringLiteral("encargos"), encargos);
    return QJsonObject{{QStringLiteral("pagamentos"), QJsonArray{p}}, {QStringLiteral("proximo_desde"), registrado}};
}

} // namespace

// Each test starts from a new database and a new fake service, and talks to the app through its
// static entry points. Amounts go to the service in centavos and are read back from the database
// in reais, so 105000 there is 1050.00 here.
class TstCaminhoDoPix : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeRecebimentos> m_servico;
    // The id the fake service gave the account in init(); the local account row and the charges
    // created later have to carry this same id.
    QString m_conta;

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // The vault reads the token from this lambda and uses the test database's folder. This
        // comes before the service is configured, so the token source is in place for the first
        // request.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_servico = std::make_unique<FakeRecebimentos>();
        QVERIFY(m_servico->ouvindo());
        m_servico->usarComoApi();
        RecebimentosTarvelo::configurar();
        // The receivables code gets its late-payment rule as a function from the entries code. The
        // restante test depends on this hook, as it reads the resulting encargos in the charge
        // that reached the service.
        RecebimentosLocal::definirRegraDoAtraso(&Cobrancas::regraDoAtrasoParaPix);
        m_conta = m_servico->adicionarConta({{QStringLiteral("ambiente"), QStringLiteral("producao")}});
        // The local account is tied to the service's by conta_servidor. It is active and the
        // default, with group 0, so contract reference C-5 can resolve to it without a setting of
        // its own.
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome, tipo, pix_tipo, pix_chave, "
                                                "conta_servidor, padrao, ativo) VALUES (0, 'Banco', 'automatica', 'email', "
                                                "'pix@imobiliaria.com.br', ?, 1, 1)"),
                         {m_conta});
        // Checks the setup itself: if C-5 did not resolve to this account, the charges below would
        // fail for a reason that has nothing to do with what they test.
        QCOMPARE(RecebimentosLocal::contaDaReferencia(QStringLiteral("C-5")).contaServidor, m_conta);
    }

    void cleanup()
    {
        // The service goes first and the database last, the reverse of the order in init().
        m_servico.reset();
        m_banco.reset();
    }

    void daCobrancaABaixa()
    {
        const int aluguel = lancamento(5, QStringLiteral("2026-03"), QStringLiteral("aluguel"), 1000.00, QStringLiteral("2026-03-10"));
        const int taxa = lancamento(5, QStringLiteral("2026-03"), QStringLiteral("condominio"), 50.00, QStringLiteral("2026-03-10"));
        // The manager is local to the test and owns its replies, so the waits below have to finish
        // before the function ends and takes pending requests with it.
        QNetworkAccessManager rede;

        // A cobrança no banco: o primeiro pedido chega, mas fica sem resposta; o segundo é o mesmo, e há uma só
        m_servico->fecharPrimeiraCobranca();
        // 105000 centavos is the sum of the month's two entries, 1000.00 + 50.00, so one charge
        // covers both.
        const OndrelRecebimentos::Resultado r = cobrar(&rede, QStringLiteral("C-5"), QStringLiteral("2026-03"), 105000);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(m_servico->cobrancas().size(), 1);
        const QJsonObject noBanco = m_servico->cobrancas().first().toObject();
        const QString cobranca = noBanco.value(QStringLiteral("cobranca_id")).toString();
        QCOMPARE(r.json.value(QStringLiteral("cobranca_id")).toString(), cobranca);
        QCOMPARE(noBanco.value(QStringLiteral("conta_id")).toString(), m_conta);
        // Two POSTs reached the service yet the list above holds one charge: that is the proof
        // that the repeat was recognised. One POST would mean the closed connection was not
        // exercised, and three that something else also repeated the request.
        const QStringList postados = m_servico->chamadas().filter(QStringLiteral("POST /v1/recebimentos/cobrancas"));
        QVERIFY2(postados.size() == 2, qPrintable(m_servico->chamadas().join(QLatin1Char(','))));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")).toInt(), 1);
        // Three columns are compared in one string. The key stored locally must equal the one the
        // service received, and a NULL in any of them makes the whole SQL concatenation NULL,
        // which fails the comparison.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status || '|' || cobranca_id || '|' || idempotencia FROM recebimento_cobrancas")).toString(),
                 QStringLiteral("ATIVA|%1|%2").arg(cobranca, noBanco.value(QStringLiteral("idempotencia")).toString()));

        // O inquilino paga: a busca traz o pagamento, e os dois lançamentos do mês ficam pagos pelo PIX
        m_servico->enfileirarPagina(paginaDeUmPagamento(QStringLiteral("p-1"), cobranca, 105000, QStringLiteral("2026-03-09T13:00:00.000Z"),
                                                        QStringLiteral("2026-03")));
        // The spies exist before the sync starts because QSignalSpy records only what is emitted
        // after it is built.
        QSignalSpy baixas(RecebimentosSync::notificador(), &RecebimentosSync::Notificador::baixasFeitas);
        QSignalSpy avisos(RecebimentosSync::notificador(), &RecebimentosSync::Notificador::aviso);
        RecebimentosSync::sincronizar(&rede);
        QVERIFY(baixas.wait(10000));
        // One payment counts as 1 here even though it settles two entries.
        QCOMPARE(baixas.first().at(0).toInt(), 1);
        QCOMPARE(baixas.first().at(1).toBool(), false);
        QCOMPARE(avisos.size(), 0);
        for (const int id : {aluguel, taxa})
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || forma_pagamento FROM lancamentos WHERE id = ?"), {id}).toString(),
                     QStringLiteral("pago|pix_auto"));
        // The 1050.00 paid must be spread over the entries with nothing lost or added; this
        // payment came without encargos.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT SUM(valor_pago) FROM lancamentos")).toDouble(), 1050.00);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM recebimento_pagamentos WHERE pagamento_id = 'p-1'")).toString(),
                 QStringLiteral("baixado"));
        // The page carried just the payment, with no status for the charge, so CONCLUIDA results
        // from handling the payment itself.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QStringLiteral("CONCLUIDA"));
        // The stored cursor is the page's proximo_desde, the registration time (13:00:02), and not
        // the payment time (13:00:00).
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'recebimentos_desde'")).toString(),
                 QStringLiteral("2026-03-09T13:00:02.000Z"));

        // A mesma página listada de novo (o serviço repete o que está no cursor): nada é baixado duas vezes
        m_servico->enfileirarPagina(QJsonObject{{QStringLiteral("pagamentos"), QJsonArray()},
                                                {QStringLiteral("proximo_desde"), QStringLiteral("2026-03-09T13:00:02.000Z")}});
        // The spy still holds the first signal; without clearing it the size check below would see
        // 1.
        baixas.clear();
        RecebimentosSync::sincronizar(&rede);
        // There is no signal to wait for when nothing is expected, so a fixed pause runs the event
        // loop long enough for the sync to answer.
        QTest::qWait(300);
        QCOMPARE(baixas.size(), 0);
        // Still the two entries created at the start: neither sync added a remainder.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM lancamentos")).toInt(), 2);
    }

    // O restante de um parcial atrasado recebido à mão (R$ 1.234,56 com 31 dias, R$ 600,00 em 10/03) vai ao banco sem
    // outra multa: a regra da cobrança dele só tem os juros, desde o dia do pagamento. O PIX dele que chega curto dez
    // dias depois paga primeiro esses juros (2,24), e o que falta continua sem outra multa.
    void restanteVaiAoBancoSemOutraMulta()
    {
        // The contract supplies the rates: a 2% fine and 1% interest a month. The other tests
        // insert no contract.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) VALUES (5, 9, 2, 1)"));
        const int aluguel = lancamento(5, QStringLiteral("2026-02"), QStringLiteral("aluguel"), 1234.56, QStringLiteral("2026-02-07"));
        const QDate primeiro(2026, 3, 10);
        // On 10/03 the debt is 1234.56 + 24.69 (2% fine) + 12.76 (1% a month over 31 of 30 days) =
        // 1272.01. Taking off 600.00 leaves 672.01 in a new entry, whose id is kept here.
        const int resto = Recebimento::receber(aluguel, primeiro, 60000, QStringLiteral("dinheiro"), primeiro).idRestante;
        QVERIFY(resto > 0);
        QNetworkAccessManager rede;
        // 67201 centavos is the remainder worked out above, 672.01, charged under the original
        // month.
        const OndrelRecebimentos::Resultado r = cobrar(&rede, QStringLiteral("C-5"), QStringLiteral("2026-02"), 67201);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        const QJsonObject noBanco = m_servico->cobrancas().first().toObject();
        const QJsonObject regra = noBanco.value(QStringLiteral("encargos")).toObject();
        // The due date is the day of the partial payment and no longer 2026-02-07, so the interest
        // already collected for the first 31 days is not counted again.
        QCOMPARE(regra.value(QStringLiteral("vencimento_iso")).toString(), QStringLiteral("2026-03-10"));
        // The default of -1 makes an absent key fail: the rule has to state a fine of zero, not
        // merely omit it.
        QCOMPARE(regra.value(QStringLiteral("multa_percentual")).toDouble(-1), 0.0);
        QCOMPARE(regra.value(QStringLiteral("juros_mes_percentual")).toDouble(), 1.0);

        // The interest is 672.01 x 1% x 10/30 = 2.24, for the ten days from 10/03 to 20/03. The
        // payment of 300.00 is well below the debt.
        m_servico->enfileirarPagina(paginaDeUmPagamento(QStringLiteral("p-2"), noBanco.value(QStringLiteral("cobranca_id")).toString(),
                                                        30000, QStringLiteral("2026-03-20T15:00:00.000Z"), QStringLiteral("2026-02"),
                                                        QJsonObject{{QStringLiteral("multa_centavos"), 0},
                                                                    {QStringLiteral("juros_centavos"), 224},
                                                                    {QStringLiteral("dias_atraso"), 10}}));
        QSignalSpy baixas(RecebimentosSync::notificador(), &RecebimentosSync::Notificador::baixasFeitas);
        RecebimentosSync::sincronizar(&rede);
        QVERIFY(baixas.wait(10000));
        // The entry's due date is a local calendar day, so the expected text goes through the same
        // conversion from UTC and does not depend on the machine's time zone.
        const QString dia = QDateTime::fromString(QStringLiteral("2026-03-20T15:00:00.000Z"), Qt::ISODateWithMs)
                                .toLocalTime()
                                .date()
                                .toString(Qt::ISODate);
        // Of the 300.00 paid, 2.24 is interest and 297.76 reduces the debt, so the entry's value
        // shrinks to what was settled while valor_pago keeps the full amount.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|%.2f|', valor, valor_pago) || situacao FROM lancamentos "
                                                  "WHERE id = ?"),
                                   {resto})
                     .toString(),
                 QStringLiteral("297.76|300.00|pago"));
        // The new remainder is 672.01 - 297.76 = 374.25, due from the payment day. It points to
        // its parent by id_origem, and multa_cobrada = 1 carries on the fact that the fine was
        // already charged.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|', valor) || vencimento || '|' || multa_cobrada FROM "
                                                  "lancamentos WHERE id_origem = ?"),
                                   {resto})
                     .toString(),
                 QStringLiteral("374.25|%1|1").arg(dia));
    }

    // Um mês recebido à mão: a cobrança que ficou aberta no banco é cancelada, para o inquilino não pagar duas vezes
    void recebidoAMaoCancelaACobranca()
    {
        lancamento(5, QStringLiteral("2026-04"), QStringLiteral("aluguel"), 1000.00, QStringLiteral("2026-04-10"));
        QNetworkAccessManager rede;
        const OndrelRecebimentos::Resultado r = cobrar(&rede, QStringLiteral("C-5"), QStringLiteral("2026-04"), 100000);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        const QString cobranca = r.json.value(QStringLiteral("cobranca_id")).toString();
        // Returns at once with the number of open charges it set out to cancel; the request to the
        // service is still on its way, hence the waits that follow.
        QCOMPARE(RecebimentosLocal::cancelarAbertas(QStringLiteral("C-5"), QStringLiteral("2026-04"), QString()), 1);
        QVERIFY(QTest::qWaitFor([this] { return !m_servico->cancelamentos().isEmpty(); }, 10000));
        // Comparing the whole list shows that this charge was cancelled once and that no other was
        // touched.
        QCOMPARE(m_servico->cancelamentos(), QStringList{cobranca});
        // The local status changes after the service's reply is handled, which is later than the
        // request seen above, so it needs its own wait.
        QVERIFY(QTest::qWaitFor([] {
            return BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString() != QLatin1String("ATIVA");
        }, 10000));
        // Compared with the service's own status instead of a fixed word, so the two sides must
        // agree whatever the term is.
        QCOMPARE(m_servico->cobranca(cobranca).value(QStringLiteral("status")).toString(),
                 BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString());
    }
};

// The moc file is included below because a Q_OBJECT class declared in a .cpp has its meta-object
// code compiled in that same file.
QTEST_MAIN(TstCaminhoDoPix)
#include "tst_caminhodopix.moc"

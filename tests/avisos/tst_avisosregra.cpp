// A configuração, a regra do vencimento, o impedimento e o registro lido de volta (histórico, falhas e reenvio).
#include "suporte/BancoTeste.h"
#include "suporte/CapturaDeLog.h"

#include "avisos/Avisos.h"
#include "banco/CfgApp.h"

#include <QtTest>

#include <tuple>

namespace {

// The dates built by dia() and hora() count from this fixed day, so the expected results don't
// drift with the calendar. The lancamentos and controls use the competencia 2026-03 even when
// dia(-20) falls in February.
const QDate kHoje(2026, 3, 10);
// 10:00 lies inside the 7h to 21h window that impedimento() checks, so no test trips over the hour
// unless it sets its own clock.
const QDateTime kAgora(kHoje, QTime(10, 0, 0));

// The returned id is the MAX(id) of the table, which is the new row only while ids grow. Inserting
// a person with a higher explicit id first would make the caller get the wrong one.
int pessoa(const QString &nome, const QString &email, const QString &celular, int avisarEmail = 1, int avisarWhats = 1)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (nome, email, celular, avisar_email, avisar_whats) VALUES (?, ?, ?, ?, ?)"),
                     {nome, email, celular, avisarEmail, avisarWhats});
    return BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM pessoas")).toInt();
}

// The group an item belongs to comes from these ids: contrato 5 with cota 0 becomes "C-5", while
// cota 9 becomes "U-9" whatever the contrato. With imovel 0 the item gets a generic name such as
// "Aluguel".
void lancamento(int idPessoa, int contrato, int cota, const QString &vencimento, double valor, int imovel = 0,
                const QString &situacao = QStringLiteral("aberto"), const QString &competencia = QStringLiteral("2026-03"))
{
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, valor, "
                                    "vencimento, situacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {competencia, idPessoa, imovel, contrato, cota, valor, vencimento, situacao});
}

// The competencia is fixed at 2026-03, so the row matches the lancamentos made with the default
// one. ultimoEm goes in as raw text, which lets a test store an hour that can't be parsed.
void controle(const QString &tipo, const QString &referencia, const QString &ultimoEm)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO avisos_controle (tipo, referencia, competencia, ultimo_em) VALUES (?, ?, '2026-03', ?)"),
                     {tipo, referencia, ultimoEm});
}

// The id is given by the caller because several tests need ids that disagree with the order of
// time. The valor is fixed at 10, so an item worth 600 can only have got its amount from
// lancamentos, not from the log.
void logar(qint64 id, const QString &dataHora, const QString &canal, const QString &referencia, int idPessoa, int sucesso,
           const QString &tipo = QStringLiteral("cobranca"), const QString &detalhe = QStringLiteral("falhou"))
{
    BancoTeste::exec(QStringLiteral("INSERT INTO avisos_log (id, data_hora, tipo, canal, referencia, competencia, id_pessoa, destino, "
                                    "valor, sucesso, detalhe) VALUES (?, ?, ?, ?, ?, '2026-03', ?, 'x', 10, ?, ?)"),
                     {id, dataHora, tipo, canal, referencia, idPessoa, sucesso, detalhe});
}

// Negative values are in the past: dia(-3) is 2026-03-07. The zeros matter, since semAviso()
// expects a date such as "2026-3-11" to yield no item.
QString dia(int deslocamento) { return kHoje.addDays(deslocamento).toString(QStringLiteral("yyyy-MM-dd")); }
// Keeps the 10:00:00 of kAgora, so hora(-7) is 2026-03-03 10:00:00, exactly at the limit of a
// seven-day interval.
QString hora(int dias) { return kAgora.addDays(dias).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each function, so every
// row starts with a new database and the clock at kAgora. That is why rows can save settings, drop
// tables or create triggers without undoing them.
class TstAvisosRegra : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

private slots:
    // A failed QVERIFY here makes Qt Test skip the test function, so no test runs against a
    // database that didn't open.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        Avisos::definirRelogio([] { return kAgora; });
    }

    // Runs after a failed test too. The empty clock replaces the fixed one, so neither kAgora nor
    // the hour set by impedimento() outlives its test.
    void cleanup()
    {
        Avisos::definirRelogio({});
        m_banco.reset();
    }

    // The first row goes past the limits on both sides: 40 reminder days are stored as 15 and -2
    // charge days as 0. The second row shows that values within the limits, 5 and 30, are stored
    // unchanged.
    void configuracao_data()
    {
        QTest::addColumn<int>("lembrete");
        QTest::addColumn<int>("cobranca");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("presos") << 40 << -2 << "15|0";
        QTest::newRow("no meio") << 5 << 30 << "5|30";
    }

    void configuracao()
    {
        QFETCH(int, lembrete);
        QFETCH(int, cobranca);
        QFETCH(QString, gravado);
        // These checks must come before salvarConfig(): they cover the defaults of 3 days, 7 days
        // and active, which apply while nothing has been saved.
        QCOMPARE(Avisos::config().diasLembrete, 3);
        QCOMPARE(Avisos::config().diasCobranca, 7);
        QVERIFY(Avisos::config().ativo);
        QString erro;
        // The braces fill the settings by position: active, reminder days, charge days. The last
        // two are both int, so swapping them would still compile; the row with 5 and 30 would
        // catch it.
        QVERIFY(Avisos::salvarConfig({false, lembrete, cobranca}, &erro));
        QCOMPARE(CfgApp::valor(QStringLiteral("avisos_dias_lembrete")) + QLatin1Char('|') + CfgApp::valor(QStringLiteral("avisos_dias_cobranca")),
                 gravado);
        QCOMPARE(CfgApp::valor(QStringLiteral("avisos_ativo")), QStringLiteral("0"));
        QVERIFY(!Avisos::config().ativo);
        // Lidos como estão; o que não é número (ou não cabe) vale 0
        CfgApp::salvar(QStringLiteral("avisos_dias_lembrete"), QStringLiteral("abc"));
        // The number is above 2147483647, the largest 32-bit int, and so reads as 0. As
        // regraDoVencimento_data() shows, 0 days turns that kind of notice off.
        CfgApp::salvar(QStringLiteral("avisos_dias_cobranca"), QStringLiteral("99999999999"));
        // Even a word that means yes counts as off, as the last check of this test shows.
        CfgApp::salvar(QStringLiteral("avisos_ativo"), QStringLiteral("sim"));
        QCOMPARE(Avisos::config().diasLembrete, 0);
        QCOMPARE(Avisos::config().diasCobranca, 0);
        QVERIFY(!Avisos::config().ativo);
    }

    // A gravação que falha volta tudo e devolve o texto do banco
    void configuracaoQueNaoGrava()
    {
        // The trigger refuses just the charge-days key, so the other keys may already have been
        // written when the save fails. That makes the two checks at the end a test of the rollback
        // and not merely of a refused first write.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER trava_cfg BEFORE INSERT ON cfg_app WHEN NEW.chave = 'avisos_dias_cobranca' "
                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        QString erro;
        QVERIFY(!Avisos::salvarConfig({false, 9, 9}, &erro));
        QVERIFY2(erro.contains(QLatin1String("disco cheio")), qPrintable(erro));
        // The fallback "3" makes this pass whether the key is absent or still holds its default; a
        // 9 left behind by the failed save would fail it.
        QCOMPARE(CfgApp::valor(QStringLiteral("avisos_dias_lembrete"), QStringLiteral("3")), QStringLiteral("3"));
        QVERIFY(Avisos::config().ativo);
    }

    // The window includes 7:00 and excludes 21:00: 06:59:59 is blocked, 07:00 passes, 20:59:59
    // passes and 21:00 is blocked. A manual send ignores the hour, as the 23:00 row shows.
    void impedimento_data()
    {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("esperado");
        const QString fora = QStringLiteral("Os avisos só saem das 7h às 21h.");
        QTest::newRow("06:59") << QTime(6, 59, 59) << false << fora;
        QTest::newRow("07:00") << QTime(7, 0) << false << QString();
        QTest::newRow("20:59") << QTime(20, 59, 59) << false << QString();
        QTest::newRow("21:00") << QTime(21, 0) << false << fora;
        QTest::newRow("23:00 à mão") << QTime(23, 0) << true << QString();
    }

    // Each row is checked twice, first with the notices on and then off. Once off, the same
    // message is expected for every row, so being off takes precedence over both the hour and the
    // manual exemption.
    void impedimento()
    {
        QFETCH(QTime, hora);
        QFETCH(bool, manual);
        QFETCH(QString, esperado);
        // The hour is captured by value because the clock stays installed until cleanup(), when
        // this local variable no longer exists.
        Avisos::definirRelogio([hora] { return QDateTime(kHoje, hora); });
        QCOMPARE(Avisos::impedimento(manual), esperado);
        Avisos::salvarConfig({false, 3, 7});
        QCOMPARE(Avisos::impedimento(manual), QStringLiteral("Os avisos estão desligados (Configurações)."));
    }

    // A reminder goes out from the given number of days before the due date up to the day itself,
    // once. From the day after, it is a charge, repeated when the interval since the last one has
    // passed. Zero turns the respective kind off.
    void regraDoVencimento_data()
    {
        QTest::addColumn<int>("lembrete");
        QTest::addColumn<int>("cobranca");
        QTest::addColumn<int>("vence"); // dias a partir de hoje
        QTest::addColumn<QString>("controle"); // "tipo|dias atrás", "tipo|ilegível" ou vazio
        QTest::addColumn<QString>("esperado"); // tipo, ou vazio

        QTest::newRow("em 4 dias") << 3 << 7 << 4 << "" << "";
        QTest::newRow("em 3 dias") << 3 << 7 << 3 << "" << "lembrete";
        QTest::newRow("no dia") << 3 << 7 << 0 << "" << "lembrete";
        QTest::newRow("lembrete já mandado") << 3 << 7 << 2 << "lembrete|1" << "";
        // A control whose hour can't be read doesn't hold the reminder back: the expected result
        // is the same as with no control at all.
        QTest::newRow("lembrete com hora ilegível") << 3 << 7 << 2 << "lembrete|ilegível" << "lembrete";
        // Due today and still nothing: 0 means no reminders, not a reminder on the due date alone.
        QTest::newRow("sem lembretes") << 0 << 7 << 0 << "" << "";
        QTest::newRow("ontem, sem controle") << 3 << 7 << -1 << "" << "cobranca";
        QTest::newRow("ontem, sem cobranças") << 3 << 0 << -1 << "" << "";
        // The last charge was on 2026-03-04 at 10:00, six days before kAgora, one short of the
        // interval of 7. The next row moves it to 2026-03-03, and the charge is due again.
        QTest::newRow("cobrada há 6 dias") << 3 << 7 << -20 << "cobranca|6" << "";
        QTest::newRow("cobrada há 7 dias") << 3 << 7 << -20 << "cobranca|7" << "cobranca";
        QTest::newRow("o lembrete não conta para a cobrança") << 3 << 7 << -1 << "lembrete|1" << "cobranca";
    }

    // Three lancamentos share the group C-5, and the item must join the two open ones: 700 + 300 =
    // 1000, with the earlier of their due dates. The paid one is due a day before them, so
    // counting it would change results: in the row "em 4 dias" it would fall on day 3 and bring
    // out a reminder.
    void regraDoVencimento()
    {
        QFETCH(int, lembrete);
        QFETCH(int, cobranca);
        QFETCH(int, vence);
        QFETCH(QString, controle);
        QFETCH(QString, esperado);
        QVERIFY(Avisos::salvarConfig({true, lembrete, cobranca}));
        const int ana = pessoa(QStringLiteral(" Ana "), QStringLiteral("ana@exemplo.com"), QStringLiteral("11987654321"));
        lancamento(ana, 5, 0, dia(vence), 700.00);
        lancamento(ana, 5, 0, dia(vence + 5), 300.00);
        lancamento(ana, 5, 0, dia(vence - 1), 1.00, 0, QStringLiteral("pago")); // pago não conta
        // The fetched column hides the helper of the same name inside this function, hence the ::
        // in the call below.
        if (!controle.isEmpty()) {
            // "cobranca|6" splits into the type and a count of days that is negated, giving
            // hora(-6). For "ilegível" the word "ontem" is stored, which is not a date in the
            // expected format.
            const QString quando = controle.section(QLatin1Char('|'), 1) == QStringLiteral("ilegível")
                                       ? QStringLiteral("ontem")
                                       : hora(-controle.section(QLatin1Char('|'), 1).toInt());
            ::controle(controle.section(QLatin1Char('|'), 0, 0), QStringLiteral("C-5"), quando);
        }
        const QList<Avisos::Item> itens = Avisos::pendentes(kHoje);
        QCOMPARE(itens.size(), esperado.isEmpty() ? 0 : 1);
        // Leaves before first(), which must not be called on an empty list.
        if (esperado.isEmpty())
            return;
        const Avisos::Item &it = itens.first();
        QCOMPARE(it.tipo, esperado);
        QCOMPARE(it.referencia, QStringLiteral("C-5"));
        QCOMPARE(it.competencia, QStringLiteral("2026-03"));
        QCOMPARE(it.idPessoa, ana);
        // The name was stored as " Ana ", so this also checks that the spaces around it are
        // removed.
        QCOMPARE(it.nome, QStringLiteral("Ana"));
        QCOMPARE(it.whatsapp, QStringLiteral("5511987654321"));
        QVERIFY(it.porEmail && it.porWhatsApp);
        QCOMPARE(it.assunto, QStringLiteral("aluguel"));
        QCOMPARE(it.imovel, QStringLiteral("Aluguel"));
        QCOMPARE(it.vencimento, kHoje.addDays(vence));
        QCOMPARE(it.valor, 1000.00);
    }

    // Each row spoils one thing, or both channels at once, because a person who can still be
    // reached by one of them would get an item.
    void semAviso_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("celular");
        QTest::addColumn<int>("avisarEmail");
        QTest::addColumn<int>("avisarWhats");
        QTest::addColumn<QString>("vencimento");
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("pagador"); // 1 = a pessoa; 0 = nenhum; -1 = uma que não existe

        // Tomorrow is inside the default reminder window of 3 days, so the rows using it would
        // give an item if nothing else were wrong with them.
        const QString ok = dia(1);
        QTest::newRow("vencimento vazio") << "a@b.c" << "" << 1 << 1 << "" << 100.0 << 1;
        QTest::newRow("vencimento sem zeros") << "a@b.c" << "" << 1 << 1 << "2026-3-11" << 100.0 << 1;
        QTest::newRow("vencimento com hora") << "a@b.c" << "" << 1 << 1 << "2026-03-11 00:00:00" << 100.0 << 1;
        QTest::newRow("vencimento que não existe") << "a@b.c" << "" << 1 << 1 << "2026-02-30" << 100.0 << 1;
        // 0.004 rounds to 0.00, which leaves nothing to charge.
        QTest::newRow("soma abaixo de um centavo") << "a@b.c" << "" << 1 << 1 << ok << 0.004 << 1;
        QTest::newRow("soma negativa") << "a@b.c" << "" << 1 << 1 << ok << -50.0 << 1;
        QTest::newRow("sem pagador") << "a@b.c" << "" << 1 << 1 << ok << 100.0 << 0;
        QTest::newRow("pagador apagado") << "a@b.c" << "" << 1 << 1 << ok << 100.0 << -1;
        QTest::newRow("e-mail sem arroba, sem WhatsApp") << "ana.exemplo.com" << "11987654321" << 1 << 0 << ok << 100.0 << 1;
        // Nine digits without the area code don't make a WhatsApp number, and with the e-mail
        // empty no channel is left.
        QTest::newRow("celular curto, sem e-mail") << "" << "987654321" << 1 << 1 << ok << 100.0 << 1;
        QTest::newRow("não quer nenhum") << "a@b.c" << "11987654321" << 0 << 0 << ok << 100.0 << 1;
    }

    // O que não tem como sair não vira item (e não quebra os outros)
    void semAviso()
    {
        QFETCH(QString, email);
        QFETCH(QString, celular);
        QFETCH(int, avisarEmail);
        QFETCH(int, avisarWhats);
        QFETCH(QString, vencimento);
        QFETCH(double, valor);
        QFETCH(int, pagador);
        const int p = pessoa(QStringLiteral("Bia"), email, celular, avisarEmail, avisarWhats);
        // Maps the column to an id: 1 is the person just created, 0 is no payer, and -1 becomes
        // 999, an id that nobody has in this database.
        lancamento(pagador == 1 ? p : pagador == 0 ? 0 : 999, 5, 0, vencimento, valor);
        // A second person with a valid charge, C-6, is the control: it must come out in every row,
        // which shows that the bad record is skipped without stopping the rest.
        const int outra = pessoa(QStringLiteral("Outra"), QStringLiteral("outra@b.c"), QString());
        lancamento(outra, 6, 0, dia(1), 10.00);
        const QList<Avisos::Item> itens = Avisos::pendentes(kHoje);
        QCOMPARE(itens.size(), 1);
        QCOMPARE(itens.first().referencia, QStringLiteral("C-6"));
    }

    // Um grupo dividido dá um item por pagador; a cota vale mais que o contrato; o imóvel descrito
    void gruposECotas()
    {
        // Three items are expected from two people. Contrato 5 is split into 600 for Ana and 400
        // for Beto, and Ana's 250 has cota 9, so it becomes U-9 instead of raising her C-5 to 850.
        const int a = pessoa(QStringLiteral("Ana"), QStringLiteral("ana@b.c"), QString());
        const int b = pessoa(QStringLiteral("Beto"), QString(), QStringLiteral("+1 415 555 0100"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (4, 'sala', 'Sala 4')"));
        lancamento(a, 5, 0, dia(2), 600.00, 4);
        lancamento(b, 5, 0, dia(2), 400.00, 4);
        lancamento(a, 5, 9, dia(1), 250.00);
        QList<Avisos::Item> itens = Avisos::pendentes(kHoje);
        QCOMPARE(itens.size(), 3);
        // Sorting by referencia and then by person gives the checks below fixed positions, so the
        // test doesn't depend on the order pendentes() returns. Ana comes before Beto because her
        // id was created first.
        std::sort(itens.begin(), itens.end(), [](const Avisos::Item &x, const Avisos::Item &y) {
            return std::tie(x.referencia, x.idPessoa) < std::tie(y.referencia, y.idPessoa);
        });
        QCOMPARE(itens.at(0).referencia, QStringLiteral("C-5"));
        QCOMPARE(itens.at(0).idPessoa, a);
        QCOMPARE(itens.at(0).valor, 600.00);
        // Only the beginning is compared, so whatever else the description of the property adds is
        // left open.
        QVERIFY(itens.at(0).imovel.startsWith(QLatin1String("Sala 4")));
        QCOMPARE(itens.at(1).idPessoa, b);
        QCOMPARE(itens.at(1).whatsapp, QStringLiteral("+14155550100"));
        QVERIFY(!itens.at(1).porEmail && itens.at(1).porWhatsApp);
        QCOMPARE(itens.at(2).referencia, QStringLiteral("U-9"));
        QCOMPARE(itens.at(2).assunto, QStringLiteral("condominio"));
        QCOMPARE(itens.at(2).imovel, QStringLiteral("Condomínio"));
    }

    // Sem ler o controle, nada sai (um lembrete já entregue não se repete) e o porquê vai ao log
    void controleIlegivelNaoManda()
    {
        const int a = pessoa(QStringLiteral("Ana"), QStringLiteral("ana@b.c"), QString());
        lancamento(a, 5, 0, dia(1), 600.00);
        // Dropped after the lancamento is in place: it is due tomorrow and would yield a reminder,
        // so the empty list comes from the failed read and not from a lack of charges.
        BancoTeste::exec(QStringLiteral("DROP TABLE avisos_controle"));
        CapturaDeLog::ligar();
        // Clears earlier messages so that the filter below can't be satisfied by something logged
        // before pendentes() ran.
        CapturaDeLog::mensagens().clear();
        QVERIFY(Avisos::pendentes(kHoje).isEmpty());
        QVERIFY(!CapturaDeLog::mensagens().filter(QStringLiteral("[Avisos] ler os grupos em aberto e o controle")).isEmpty());
        CapturaDeLog::desligar();
    }

    // Without a plus sign, 10 or 11 digits get 55 in front. With +55 the plus is dropped, while
    // another country's number keeps it. A number that is too short gives an empty text, which
    // callers treat as having no WhatsApp.
    void numeroWhatsApp_data()
    {
        QTest::addColumn<QString>("celular");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("celular") << "(11) 98765-4321" << "5511987654321";
        QTest::newRow("fixo") << "11 3456-7890" << "551134567890";
        QTest::newRow("com +55") << "+55 11 98765-4321" << "5511987654321";
        QTest::newRow("estrangeiro") << "+1 415 555 0100" << "+14155550100";
        QTest::newRow("+55 curto") << "+55 1234" << "";
        QTest::newRow("8 dígitos") << "98765432" << "";
    }

    void numeroWhatsApp()
    {
        QFETCH(QString, celular);
        QFETCH(QString, esperado);
        QCOMPARE(Avisos::numeroWhatsApp(celular), esperado);
    }

    // Pela hora de cada tentativa, não pelo id (em rede, cada computador tem a sua faixa de ids)
    void historicoPelaHora()
    {
        const int a = pessoa(QStringLiteral("Ana"), QStringLiteral("ana@b.c"), QString());
        // The oldest attempt has the largest id, one that doesn't fit in 32 bits, so ordering by
        // id would put it first instead of last.
        logar(5000000001, QStringLiteral("2026-03-01 10:00:00"), QStringLiteral("email"), QStringLiteral("C-5"), a, 1);
        logar(7, QStringLiteral("2026-03-09 10:00:00"), QStringLiteral("email"), QStringLiteral("C-5"), a, 0);
        // Same second as the row before it, so the larger id decides: 8 comes ahead of 7. The
        // person 999 doesn't exist, and the row must still be listed.
        logar(8, QStringLiteral("2026-03-09 10:00:00"), QStringLiteral("whatsapp"), QStringLiteral("C-5"), 999, 1);
        const QList<Avisos::Registro> r = Avisos::historico(10);
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.at(0).canal, QStringLiteral("whatsapp"));
        QCOMPARE(r.at(0).nome, QString()); // a pessoa não existe mais
        QVERIFY(r.at(0).sucesso);
        QCOMPARE(r.at(1).canal, QStringLiteral("email"));
        QVERIFY(!r.at(1).sucesso);
        QCOMPARE(r.at(1).nome, QStringLiteral("Ana"));
        QCOMPARE(r.at(2).dataHora, QStringLiteral("2026-03-01 10:00:00"));
        QCOMPARE(r.at(2).valor, 10.0);
        QCOMPARE(Avisos::historico(1).size(), 1);
    }

    // As falhas que nada substituiu: outra tentativa depois, do mesmo canal, esconde; de outro canal, não
    void problemas()
    {
        const int a = pessoa(QStringLiteral("Ana"), QStringLiteral("ana@b.c"), QStringLiteral("11987654321"));
        lancamento(a, 5, 0, dia(-3), 600.00);
        lancamento(a, 6, 0, dia(-3), 100.00);
        // WhatsApp falhou e depois saiu (ids fora da ordem do tempo: a tentativa de depois tem o id menor)
        logar(900, hora(-1), QStringLiteral("whatsapp"), QStringLiteral("C-5"), a, 0);
        // Written ten minutes after the failure, at 2026-03-09 10:10:00, with id 10 against 900.
        // Comparing ids would leave the WhatsApp failure in the list, and the count of 4 below
        // would be wrong.
        BancoTeste::exec(QStringLiteral("INSERT INTO avisos_log (id, data_hora, tipo, canal, referencia, competencia, id_pessoa, sucesso) "
                                        "VALUES (10, ?, 'cobranca', 'whatsapp', 'C-5', '2026-03', ?, 1)"),
                         {kAgora.addDays(-1).addSecs(600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), a});
        // E-mail falhou; o WhatsApp de depois não conta
        logar(901, hora(-1), QStringLiteral("email"), QStringLiteral("C-5"), a, 0, QStringLiteral("lembrete"), QStringLiteral("503"));
        // Duas falhas na mesma hora: só a de id maior
        logar(902, hora(-2), QStringLiteral("email"), QStringLiteral("C-6"), a, 0, QStringLiteral("cobranca"), QStringLiteral("a"));
        // Both rows are at hora(-2), so the larger id wins the tie and "b" is the detail expected
        // below.
        logar(903, hora(-2), QStringLiteral("email"), QStringLiteral("C-6"), a, 0, QStringLiteral("cobranca"), QStringLiteral("b"));
        // Velha demais
        logar(904, hora(-40), QStringLiteral("email"), QStringLiteral("C-7"), a, 0);
        // Sem a cobrança de origem; já paga
        logar(905, hora(-3), QStringLiteral("email"), QStringLiteral("C-"), a, 0);
        // Contrato 8 has no lancamento in this test; that gives the same reason as a charge
        // already paid.
        logar(906, hora(-4), QStringLiteral("email"), QStringLiteral("C-8"), a, 0);

        // With a limit of 30 days, the attempt from 40 days ago is left out. The rest come newest
        // first: C-5 by e-mail, C-6, "C-" and C-8.
        const QList<Avisos::Problema> p = Avisos::problemas(30);
        QCOMPARE(p.size(), 4);
        QCOMPARE(p.at(0).registro.referencia, QStringLiteral("C-5"));
        QCOMPARE(p.at(0).registro.canal, QStringLiteral("email"));
        QCOMPARE(p.at(0).registro.detalhe, QStringLiteral("503"));
        QVERIFY(p.at(0).podeMandar);
        // O lembrete de antes do vencimento volta como cobrança, com o que está em aberto hoje
        QCOMPARE(p.at(0).item.tipo, QStringLiteral("cobranca"));
        QCOMPARE(p.at(0).item.valor, 600.00);
        // Ana has both an e-mail and a valid phone, but the resend covers just the channel that
        // failed; otherwise she would get the WhatsApp message twice.
        QVERIFY(p.at(0).item.porEmail && !p.at(0).item.porWhatsApp);
        QCOMPARE(p.at(1).registro.detalhe, QStringLiteral("b"));
        QVERIFY(p.at(1).podeMandar);
        QCOMPARE(p.at(1).item.valor, 100.00);
        // A failure that can't be sent again stays in the list, with podeMandar false and the
        // reason to show.
        QVERIFY(!p.at(2).podeMandar);
        QCOMPARE(p.at(2).motivo, QStringLiteral("Esta linha não tem a cobrança de origem."));
        QVERIFY(!p.at(3).podeMandar);
        QCOMPARE(p.at(3).motivo, QStringLiteral("Esta cobrança já foi paga (ou não está mais em aberto): não há o que mandar."));
    }

    // A manual resend ignores the person's wish not to get notices but still needs a usable
    // contact. The referencia must be C- followed by a whole number: "C-", "X-5" and "C-5a" are
    // refused with the same reason.
    void mandarDeNovo_data()
    {
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<QString>("canal");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("celular");
        QTest::addColumn<int>("avisarEmail");
        QTest::addColumn<bool>("pessoaExiste");
        QTest::addColumn<QString>("motivo"); // vazio = pode mandar

        QTest::newRow("e-mail, mesmo sem querer avisos") << "C-5" << "email" << "ana@b.c" << "" << 0 << true << "";
        QTest::newRow("WhatsApp") << "C-5" << "whatsapp" << "" << "11987654321" << 1 << true << "";
        QTest::newRow("sem arroba") << "C-5" << "email" << "ana.b.c" << "" << 1 << true << "Ana está sem e-mail na ficha (Pessoas).";
        QTest::newRow("celular curto") << "C-5" << "whatsapp" << "" << "9876" << 1 << true
                                       << "Ana está sem celular válido na ficha (Pessoas).";
        QTest::newRow("pessoa apagada") << "C-5" << "email" << "ana@b.c" << "" << 1 << false << "A pessoa não está mais no cadastro.";
        QTest::newRow("C- sozinho") << "C-" << "email" << "ana@b.c" << "" << 1 << true << "Esta linha não tem a cobrança de origem.";
        QTest::newRow("outra letra") << "X-5" << "email" << "ana@b.c" << "" << 1 << true << "Esta linha não tem a cobrança de origem.";
        QTest::newRow("id com letras") << "C-5a" << "email" << "ana@b.c" << "" << 1 << true << "Esta linha não tem a cobrança de origem.";
        QTest::newRow("paga") << "C-6" << "email" << "ana@b.c" << "" << 1 << true
                              << "Esta cobrança já foi paga (ou não está mais em aberto): não há o que mandar.";
    }

    void mandarDeNovo()
    {
        QFETCH(QString, referencia);
        QFETCH(QString, canal);
        QFETCH(QString, email);
        QFETCH(QString, celular);
        QFETCH(int, avisarEmail);
        QFETCH(bool, pessoaExiste);
        QFETCH(QString, motivo);
        // WhatsApp notices are turned off for every row, so the "WhatsApp" row also shows that the
        // preference doesn't block a resend.
        const int a = pessoa(QStringLiteral("Ana"), email, celular, avisarEmail, 0);
        lancamento(a, 5, 0, dia(2), 600.00);
        lancamento(a, 6, 0, dia(2), 600.00, 0, QStringLiteral("pago"));
        // Deleted after the charge was created, so C-5 is still open and the refusal must name the
        // missing person, not a paid charge.
        if (!pessoaExiste)
            BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = ?"), {a});
        Avisos::Registro r;
        r.referencia = referencia;
        r.competencia = QStringLiteral("2026-03");
        r.canal = canal;
        r.idPessoa = a;
        r.tipo = QStringLiteral("cobranca");
        Avisos::Item item;
        // A marker for the output parameters: a refusal must leave the item as it was, and a
        // success must leave the text as it was.
        item.nome = QStringLiteral("intacto");
        QString texto = QStringLiteral("intacto");
        const bool ok = Avisos::avisoParaMandarDeNovo(r, &item, &texto);
        QCOMPARE(ok, motivo.isEmpty());
        if (!ok) {
            QCOMPARE(texto, motivo);
            QCOMPARE(item.nome, QStringLiteral("intacto"));
            return;
        }
        QCOMPARE(texto, QStringLiteral("intacto"));
        QCOMPARE(item.tipo, QStringLiteral("lembrete")); // ainda não venceu
        QCOMPARE(item.valor, 600.00);
        QCOMPARE(item.vencimento, kHoje.addDays(2));
        // Exactly one channel is switched on, the one in the log row.
        QCOMPARE(item.porEmail, canal == QLatin1String("email"));
        QCOMPARE(item.porWhatsApp, canal == QLatin1String("whatsapp"));
        QCOMPARE(item.imovel, QStringLiteral("Aluguel"));
    }

    // O que a lista dos pendentes já cobre (mesmo grupo, mês, pessoa e canal) não volta como falha
    void falhadosParaMandar()
    {
        const int a = pessoa(QStringLiteral("Ana"), QStringLiteral("ana@b.c"), QStringLiteral("11987654321"));
        lancamento(a, 5, 0, dia(-3), 600.00);
        logar(900, QStringLiteral("2026-03-04 14:05:09"), QStringLiteral("whatsapp"), QStringLiteral("C-5"), a, 0,
              QStringLiteral("cobranca"), QStringLiteral("fora do ar"));
        // Stands for an entry of the pending list. It starts with e-mail only, so it doesn't cover
        // the WhatsApp failure of the same group, month and person, which must come back.
        Avisos::Item pendente;
        pendente.referencia = QStringLiteral("C-5");
        pendente.competencia = QStringLiteral("2026-03");
        pendente.idPessoa = a;
        pendente.porEmail = true;
        QList<Avisos::Falhado> f = Avisos::falhadosParaMandar({pendente}, 30);
        QCOMPARE(f.size(), 1);
        // The stored 2026-03-04 14:05:09 is shown without its seconds.
        QCOMPARE(f.first().quando, QStringLiteral("04/03/2026 14h05"));
        QCOMPARE(f.first().detalhe, QStringLiteral("fora do ar"));
        QVERIFY(f.first().item.porWhatsApp);
        // Now the pending item covers the failed channel too, and returning the failure would send
        // the same message twice.
        pendente.porWhatsApp = true;
        QVERIFY(Avisos::falhadosParaMandar({pendente}, 30).isEmpty());
    }
};

// Generates main(). The .moc include after it has to stay, because the class with Q_OBJECT is
// declared in this .cpp and not in a header.
QTEST_MAIN(TstAvisosRegra)
#include "tst_avisosregra.moc"

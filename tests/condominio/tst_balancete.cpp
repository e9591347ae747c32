/*
 * Checks the monthly accounts of a condominium against a fresh test database for each test:
 * expenses, unit quotas, opening balance, the assembled statement and its PDF. Fixtures write rows
 * straight to the tables by SQL, then the tests call Condominio functions and compare returned
 * structures, stored rows, HTML or text pulled from the PDF with amounts worked out by hand. The
 * init slot creates the database and its units before each test or data row, and the tests that
 * need money movements load them on top. Expected totals depend on those shared rows, so changing
 * one fixture amount shifts several tests.
 */
#include "suporte/BancoTeste.h"

#include "banco/CfgApp.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "condominio/Condominio.h"
#include "usuarios/Usuarios.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// As despesas do mês (gravar, recusar, excluir), as cotas das unidades (quem paga, cota fixa, cobrada), o saldo
// inicial e o balancete: o saldo levado de um mês a outro, as cotas recebidas, o rateio igual ao da geração do mês,
// os motivos de não haver rateio e o texto lido do PDF guardado em Documentos.
class TstBalancete : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

    // Condomínio 5 "Residencial Sol" com as unidades 51, 52, 53 (frações 0,2 / 0,3 / 0,5; donos 7, 8, 9) e as
    // cotas 501 (51) e 502 (52); a 53 ainda sem cota. O condomínio 6 com a unidade 61 e a cota 601.
    static void condominio()
    {
        // Two condominiums are created so that the tests can tell a query filtered by group from
        // one that sums everything: nothing of group 6 may show up in the results for group 5.
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Residencial Sol'), "
                                        "(6, 'condominio', 'Outro')"));
        // Five people for four units: 7, 8, 9 and 10 own one each, while 20 owns nothing and is
        // there to be a tenant in cotasDasUnidades.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (7, 'Ana'), (8, 'Bruno'), (9, 'Carla'), "
                                        "(10, 'Dora'), (20, 'Inquilino Edu')"));
        // The fractions of group 5 add up to 1 (0.2 + 0.3 + 0.5), so a division by fraction gives
        // round parts: 1000 becomes 200, 300 and 500.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal) VALUES "
                                        "(51, 5, 'Apto 101', 0.2), (52, 5, 'Apto 102', 0.3), (53, 5, 'Apto 103', 0.5), "
                                        "(61, 6, 'Casa 1', 1)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(51, 7, 100), (52, 8, 100), (53, 9, 100), (61, 10, 100)"));
        // A responsible of 0 means that no person is fixed on the quota, so the payer comes from
        // the unit itself: a tenant or an owner. Unit 53 is left without a row on purpose, as
        // several tests rely on a unit with no quota still being charged.
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (501, 51, 0), (502, 52, 0), "
                                        "(601, 61, 0)"));
    }

    // O movimento: saldo inicial de R$ 1.000,00 em 01/2026, cotas pagas antes e no mês, despesas pagas e a pagar
    static void movimento()
    {
        // The 10 percent reserve fund is charged on top of each part of the division: unit 53 pays
        // 500 and 50 more. Only this field differs from the defaults, so the way of dividing is
        // the default one, which balanceteDoMes expects to match a division by fraction.
        Condominio::Config regra;
        regra.fundo_reserva_pct = 10;
        QVERIFY(Condominio::salvarConfig(5, regra));
        QVERIFY(Condominio::salvarSaldoInicial(5, {QStringLiteral("2026-01"), 1000}));
        // Each row has a part in the sums. Row 2 was paid above its value, and the 410.50 counts,
        // not the 400. Row 4 is paid with valor_pago 0 and counts by its value, 30. Rows 5 (open),
        // 6 (rent, with no quota), 7 (the other condominium) and 9 (cancelled) must not count in
        // group 5. Row 8 is dated before the opening balance and counts only when that balance is
        // absent or December itself is asked for.
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_cota, tipo, valor, valor_pago, pago_em, situacao) VALUES "
            "(1, '2026-01', 7, 51, 501, 'condominio', 300, 300, '2026-01-10', 'pago'), "
            "(2, '2026-02', 8, 52, 502, 'condominio', 400, 410.50, '2026-02-15', 'pago'), "
            "(3, '2026-03', 7, 51, 501, 'condominio', 300, 300, '2026-03-05', 'pago'), "
            "(4, '2026-03', 7, 51, 501, 'fundo_reserva', 30, 0, '2026-03-05', 'pago'), "
            "(5, '2026-03', 8, 52, 502, 'condominio', 400, 0, '', 'aberto'), "
            "(6, '2026-03', 7, 51, 0, 'aluguel', 1500, 1500, '2026-03-05', 'pago'), "
            "(7, '2026-03', 10, 61, 601, 'condominio', 99, 99, '2026-03-07', 'pago'), "
            "(8, '2025-12', 7, 51, 501, 'condominio', 50, 50, '2025-12-20', 'pago'), "
            "(9, '2026-02', 8, 52, 502, 'condominio', 77, 77, '2026-02-20', 'cancelado')"));
        // An empty pago_em means still to be paid, so that expense stays out of the cash but
        // remains in the total of its month. March has 600 paid, with 234.56 and 400 open: total
        // 1234.56, of which 1000 is shared among the units, since the 234.56 has rateavel 0. The
        // 999 belongs to group 6 and must never reach group 5.
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO condominio_despesas (id_grupo, competencia, categoria, descricao, valor, pago_em, rateavel) VALUES "
            "(5, '2025-12', 'Outras', 'Antes', 500, '2025-12-28', 1), "
            "(5, '2026-01', 'Gás', 'Gás de janeiro', 200, '2026-01-20', 1), (5, '2026-01', 'Gás', 'A pagar', 100, '', 1), "
            "(5, '2026-02', 'Seguro', 'Seguro', 150.25, '2026-02-11', 0), "
            "(5, '2026-03', 'Água e esgoto', 'Água de março', 600, '2026-03-10', 1), "
            "(5, '2026-03', 'Obras e reformas', 'Portão', 234.56, '', 0), "
            "(5, '2026-03', 'Energia elétrica', 'Luz', 400, '', 1), "
            "(6, '2026-03', 'Outras', 'Do outro', 999, '2026-03-02', 1)"));
    }

    // Returns the PDF's text with each run of whitespace reduced to one space, so a phrase broken
    // over two lines is still found by contains. Any failure gives an empty string, which the
    // caller has to check before looking for text that must be absent.
    static QString textoDoPdf(const QByteArray &pdf)
    {
        // The folder is removed when this object leaves scope, on the early returns too, so no PDF
        // is left behind.
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("b.pdf"));
        QFile f(caminho);
        // A short write is treated as a failure, since pdftotext would otherwise read a truncated
        // file.
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
            return QString();
        // Closing flushes what QFile still holds in its buffer; the other process reads the file
        // from disk and would miss those bytes.
        f.close();
        QProcess p;
        // The dash as output name makes pdftotext write to standard output, which is read below,
        // so there is no second file to handle.
        p.start(QStringLiteral("/usr/bin/pdftotext"), {caminho, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }

    // Creates an active user who is not an administrator and logs in as that user. The same level
    // goes to both modules, despesas and cotas, so the tests do not show which of the two a given
    // function asks for. The session opened here lasts until cleanup.
    static void entrarComNivel(int nivel)
    {
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("despesas"), nivel},
                                                                  {QStringLiteral("cotas"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    }

private Q_SLOTS:
    // Runs once before all the tests. The default locale holds for the whole process and serves
    // whatever formats through a plain QLocale(), so the Brazilian dates and amounts compared
    // below do not depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Qt Test calls this before each test function and again before each data row, so rows never
    // see what an earlier row saved and the fixed ids (5, 51, 501) can be inserted again without a
    // clash.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        condominio();
    }
    // Runs after each row, also when the row failed. The session is closed while the database
    // still exists, and the next test starts with nobody logged in; apart from niveis, the tests
    // do their saving in that state.
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void despesaRecusada_data()
    {
        // Qt Test checks the type of each value against its column, so the amounts need a decimal
        // point to be double (0.0, not 0). Plain string literals are accepted for the QString
        // columns.
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<int>("grupo");
        QTest::addColumn<QString>("motivo");
        const QString semValor = QStringLiteral("Informe o valor da despesa (maior que zero).");
        const QString semMes = QStringLiteral("Escolha o condomínio e o mês da despesa.");
        QTest::newRow("zero") << 0.0 << "2026-03" << 5 << semValor;
        QTest::newRow("negativo") << -10.0 << "2026-03" << 5 << semValor;
        // The amount is judged after rounding to cents: 0.004 becomes 0.00 and is refused like a
        // zero, although it is greater than zero as typed.
        QTest::newRow("menos de meio centavo") << 0.004 << "2026-03" << 5 << semValor;
        // The text has the right shape, but there is no month 13, so a check of the pattern alone
        // would not be enough.
        QTest::newRow("mês inválido") << 10.0 << "2026-13" << 5 << semMes;
        QTest::newRow("sem condomínio") << 10.0 << "2026-03" << 0 << semMes;
    }
    void despesaRecusada()
    {
        QFETCH(double, valor);
        QFETCH(QString, competencia);
        QFETCH(int, grupo);
        QFETCH(QString, motivo);
        Condominio::Despesa d;
        d.id_grupo = grupo;
        d.competencia = competencia;
        d.valor = valor;
        QString erro;
        QVERIFY(!Condominio::salvarDespesa(d, &erro));
        QCOMPARE(erro, motivo);
        // A refusal must leave the caller's structure as it was: an id other than 0 would make the
        // next save look like a change to an existing expense. The count below shows that no row
        // was written either.
        QCOMPARE(d.id, qint64(0));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_despesas")), 0);
    }

    void despesaIdaEVolta()
    {
        Condominio::Despesa d;
        d.id_grupo = 5;
        d.competencia = QStringLiteral("2026-03");
        d.categoria = QStringLiteral("Manutenção");
        // The spaces around the text are there to be trimmed; the reading below expects just
        // "Bomba".
        d.descricao = QStringLiteral("  Bomba  ");
        d.valor = 1234.567;
        d.vencimento = QStringLiteral("2026-03-20");
        d.pago_em = QStringLiteral("não é data");
        d.rateavel = false;
        QString erro;
        QVERIFY2(Condominio::salvarDespesa(d, &erro), qPrintable(erro));
        QVERIFY(d.id > 0);
        // The cast to text shows what is really stored. 1234.567 has to be rounded to 1234.57
        // before the write, not merely when it is read or displayed, or sums over many rows would
        // drift from the printed cents.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT CAST(valor AS TEXT) FROM condominio_despesas WHERE id = ?"), {d.id})
                     .toString(),
                 QStringLiteral("1234.57"));
        // The creation time is kept to be compared after the change further down. Its shape is
        // checked as date, space and time with seconds.
        const QString criado = BancoTeste::valor(QStringLiteral("SELECT criado_em FROM condominio_despesas WHERE id = ?"), {d.id}).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(criado).hasMatch(), qPrintable(criado));
        QList<Condominio::Despesa> lidas = Condominio::despesasDoMes(5, QStringLiteral("2026-03"));
        QCOMPARE(int(lidas.size()), 1);
        QCOMPARE(lidas.at(0).descricao, QStringLiteral("Bomba"));
        QCOMPARE(lidas.at(0).valor, 1234.57);
        QCOMPARE(lidas.at(0).vencimento, QStringLiteral("2026-03-20"));
        QCOMPARE(lidas.at(0).pago_em, QString()); // data que não vale não vira pagamento
        QVERIFY(!lidas.at(0).rateavel);

        // Alterar mantém o id e a hora da criação
        Condominio::Despesa mudada = lidas.at(0);
        // The structure read from the database carries the id, and that is what turns this save
        // into a change instead of a new row.
        mudada.valor = 99.9;
        mudada.pago_em = QStringLiteral("2026-03-21");
        QVERIFY2(Condominio::salvarDespesa(mudada, &erro), qPrintable(erro));
        QCOMPARE(mudada.id, d.id);
        lidas = Condominio::despesasDoMes(5, QStringLiteral("2026-03"));
        QCOMPARE(int(lidas.size()), 1);
        QCOMPARE(lidas.at(0).valor, 99.9);
        QCOMPARE(lidas.at(0).pago_em, QStringLiteral("2026-03-21"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT criado_em FROM condominio_despesas WHERE id = ?"), {d.id}).toString(), criado);

        QVERIFY(Condominio::excluirDespesa(d.id, &erro));
        // Deleting the same expense again reports an error instead of quiet success, so the user
        // learns that somebody else had already removed it.
        QVERIFY(!Condominio::excluirDespesa(d.id, &erro));
        QCOMPARE(erro, QStringLiteral("A despesa não existe mais."));
        // Alterar uma que sumiu não cria outra
        QVERIFY(!Condominio::salvarDespesa(mudada, &erro));
        // The save just above used an id that no longer exists. Had it fallen back to an insert,
        // the deleted expense would be back and this count would be 1.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_despesas")), 0);
    }

    // O nível nos módulos: 1 só vê, 2 grava, 3 também exclui
    void niveis_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    void niveis()
    {
        QFETCH(int, nivel);
        entrarComNivel(nivel);
        Condominio::Despesa d;
        d.id_grupo = 5;
        d.competencia = QStringLiteral("2026-03");
        d.valor = 10;
        QString erro;
        // The return value itself is compared with the rule, so each row checks both sides: level
        // 1 must be refused and levels 2 and 3 must pass.
        QCOMPARE(Condominio::salvarDespesa(d, &erro), nivel >= 2);
        QCOMPARE(Condominio::salvarCota(53, 9, 100, true, &erro), nivel >= 2);
        QCOMPARE(Condominio::salvarSaldoInicial(5, {QStringLiteral("2026-01"), 5}, &erro), nivel >= 2);
        // The row goes in by SQL, without passing through the permission check, so that level 1
        // also has an expense to try to delete.
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id, id_grupo, competencia, valor) VALUES (900, 5, '2026-03', 1)"));
        QCOMPARE(Condominio::excluirDespesa(900, &erro), nivel >= 3);
        // The return value alone would not reveal a deletion that happened despite the refusal, so
        // the row is counted: it is gone at level 3 and still there at levels 1 and 2.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_despesas WHERE id = 900")), nivel >= 3 ? 0 : 1);
    }

    // Quem paga cada unidade lido de uma vez é o mesmo de quemPaga, unidade a unidade
    void cotasDasUnidades()
    {
        // Unit 54 is active but has neither owner nor quota, so it must be listed with payer 0 and
        // an empty name. Unit 55 is inactive and must not be listed, which leaves four units.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal, ativo) VALUES "
                                        "(54, 5, 'Apto 104', 0.1, 1), (55, 5, 'Inativo', 0.1, 0)"));
        // Only an active contract moves the payment to the tenant. The one on unit 53 has ended,
        // so its tenant 10 is ignored and the owner 9 pays.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 52, 'ativo'), (2, 53, 'encerrado')"));
        // Contract 1 lists a guarantor first and then two tenants. The expected payer is 20, the
        // tenant inserted first, so neither the guarantor 9 nor the tenant with the smaller id, 7,
        // may be picked.
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                                        "(1, 9, 'fiador'), (1, 20, 'locatario'), (1, 7, 'locatario'), (2, 10, 'locatario')"));
        // A person fixed on the quota comes before the owner: unit 51 belongs to 7, but 10 pays.
        // The quota is also switched off, to show that the list still brings it, with ativa false.
        BancoTeste::exec(QStringLiteral("UPDATE cotas SET id_responsavel = 10, valor_fixo = 350, ativo = 0 WHERE id = 501"));
        const QList<Condominio::CotaDaUnidade> cotas = Condominio::cotasDoCondominio(5);
        QCOMPARE(int(cotas.size()), 4);
        const QList<qint64> unidades{51, 52, 53, 54};
        const QList<qint64> pagadores{10, 20, 9, 0};
        const QStringList nomes{QStringLiteral("Dora"), QStringLiteral("Inquilino Edu"), QStringLiteral("Carla"), QString()};
        for (int i = 0; i < cotas.size(); ++i) {
            const Condominio::CotaDaUnidade &c = cotas.at(i);
            QCOMPARE(c.imovel, unidades.at(i));
            QCOMPARE(c.pagador, pagadores.at(i));
            // The list and quemPaga reach the payer separately, and this keeps them in step: the
            // rule for choosing who pays cannot change in one of them without failing here.
            QCOMPARE(qint64(Condominio::quemPaga(int(c.imovel), int(c.responsavel))), c.pagador);
            QCOMPARE(c.nomePagador, nomes.at(i));
        }
        QCOMPARE(cotas.at(0).cota, qint64(501));
        QCOMPARE(cotas.at(0).valor_fixo, 350.0);
        QVERIFY(!cotas.at(0).ativa);
        // Cota 0 marks a unit that has no row in the table. It has to come as active, otherwise a
        // new unit would be left out of the division until someone saved its quota.
        QCOMPARE(cotas.at(2).cota, qint64(0)); // sem cota ainda: conta como cobrada
        QVERIFY(cotas.at(2).ativa);
        QCOMPARE(cotas.at(2).fracao, 0.5);
    }

    void salvarCota()
    {
        QString erro;
        // A unidade sem cota ganha uma; a que tem é alterada, sem outra linha
        QVERIFY2(Condominio::salvarCota(53, 8, 420.5, false, &erro), qPrintable(erro));
        // Unit 51 already has quota 501, so this call must change that row. The count of 1 further
        // down would be 2 if it had inserted another.
        QVERIFY2(Condominio::salvarCota(51, 0, 0, true, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cotas WHERE id_imovel = 53 AND id_responsavel = 8 "
                                                   "AND valor_fixo = 420.5 AND ativo = 0")),
                 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cotas WHERE id_imovel = 51")), 1);
        QVERIFY(!Condominio::salvarCota(52, 0, -1, true, &erro));
        QCOMPARE(erro, QStringLiteral("A cota fixa não pode ser negativa."));
        const QList<Condominio::CotaDaUnidade> cotas = Condominio::cotasDoCondominio(5);
        // Index 2 is unit 53. Its owner is Carla, but the responsible saved above, 8, comes first,
        // so the name shown is Bruno.
        QCOMPARE(cotas.at(2).responsavel, qint64(8));
        QCOMPARE(cotas.at(2).nomePagador, QStringLiteral("Bruno"));
    }

    void saldoInicial()
    {
        // An empty month is how the absence of an opening balance is told; a value of zero could
        // not serve for that, since zero is a valid balance.
        QCOMPARE(Condominio::saldoInicial(5).competencia, QString());
        // The opening balance may be negative, unlike an expense or a fixed quota. It is rounded
        // to cents on saving, so -12.345 is kept as the text -12.35.
        QVERIFY(Condominio::salvarSaldoInicial(5, {QStringLiteral("2026-02"), -12.345}));
        QCOMPARE(CfgApp::valor(QStringLiteral("cond_saldo_mes_5")), QStringLiteral("2026-02"));
        QCOMPARE(CfgApp::valor(QStringLiteral("cond_saldo_valor_5")), QStringLiteral("-12.35"));
        QCOMPARE(Condominio::saldoInicial(5).valor, -12.35);
        // The keys end in the id of the condominium, so a balance saved for 5 must not be seen by
        // 6.
        QCOMPARE(Condominio::saldoInicial(6).competencia, QString());
        QString erro;
        QVERIFY(!Condominio::salvarSaldoInicial(5, {QStringLiteral("02/2026"), 1}, &erro));
        QCOMPARE(erro, QStringLiteral("O mês do saldo inicial não é válido."));
        // Saving an empty structure is the way to remove the opening balance. It is accepted,
        // unlike a filled month in the wrong format, and the stored value goes back to 0.
        QVERIFY(Condominio::salvarSaldoInicial(5, {}));
        QCOMPARE(Condominio::saldoInicial(5).competencia, QString());
        QCOMPARE(CfgApp::valor(QStringLiteral("cond_saldo_valor_5")), QStringLiteral("0"));
    }

    // O saldo levado: o inicial, mais as cotas pagas e menos as despesas pagas dos meses desde o inicial
    void saldos_data()
    {
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<bool>("comInicial");
        QTest::addColumn<double>("anterior");
        QTest::addColumn<double>("recebido");
        QTest::addColumn<double>("pagas");
        QTest::addColumn<double>("final");
        QTest::addColumn<bool>("antes");
        // 1000 + 300 + 410,50 (pago com multa) − 200 − 150,25; no mês: 300 + 30 de fundo; pagas 600
        QTest::newRow("março") << "2026-03" << true << 1360.25 << 330.0 << 600.0 << 1090.25 << false;
        // The opening balance is what was in hand before the movements of its own month, so
        // January's count on top of it: 1000 + 300 − 200 = 1100. The other January expense, of
        // 100, is unpaid and stays out, and so does everything from December.
        QTest::newRow("o mês do saldo inicial") << "2026-01" << true << 1000.0 << 300.0 << 200.0 << 1100.0 << false;
        // A month with no movement hands on what it received: April opens and closes with March's
        // 1090.25.
        QTest::newRow("abril, sem movimento") << "2026-04" << true << 1090.25 << 0.0 << 0.0 << 1090.25 << false;
        // The opening balance does not reach back to earlier months: December starts from 0 and
        // gives 0 + 50 − 500 = −450, with the flag raised so that the statement can tell this case
        // apart.
        QTest::newRow("antes do saldo inicial") << "2025-12" << true << 0.0 << 50.0 << 500.0 << -450.0 << true;
        // Sem saldo inicial, desde o primeiro movimento: 50 + 300 + 410,50 − 500 − 200 − 150,25
        QTest::newRow("sem saldo inicial") << "2026-03" << false << -89.75 << 330.0 << 600.0 << -359.75 << false;
    }
    void saldos()
    {
        QFETCH(QString, competencia);
        QFETCH(bool, comInicial);
        QFETCH(double, anterior);
        QFETCH(double, recebido);
        QFETCH(double, pagas);
        QFETCH(double, final);
        QFETCH(bool, antes);
        movimento();
        // The fixture always saves an opening balance, so the rows without one take it away again
        // here, before the statement is assembled.
        if (!comInicial)
            QVERIFY(Condominio::salvarSaldoInicial(5, {}));
        Condominio::Balancete b;
        QString erro;
        QVERIFY2(Condominio::montarBalancete(5, competencia, &b, &erro), qPrintable(erro));
        // QCOMPARE on doubles allows a tiny relative difference, which absorbs the binary residue
        // of sums such as 1360.25 + 330 − 600. When the expected amount is 0 there is no such
        // slack and the result has to be exactly 0.
        QCOMPARE(b.saldoAnterior, anterior);
        QCOMPARE(b.totalRecebido, recebido);
        QCOMPARE(b.despesasPagas, pagas);
        QCOMPARE(b.saldoFinal, final);
        QCOMPARE(b.antesDoSaldoInicial, antes);
    }

    // A leitura das despesas que falha (a do mês, a das pagas no mês) recusa o balancete com a razão: ele não sai
    // com as despesas ou o caixa do mês de menos. A falha vem de uma linha só, por uma visão que quebra nela
    void despesasQueNaoSeLeem_data()
    {
        QTest::addColumn<QString>("quebra");
        // The two rows target different readings. "Portão" is a March expense still unpaid, so
        // only the list of the month meets it; "Paga em março" is a February expense paid in
        // March, so only the reading of payments meets it.
        QTest::newRow("despesa do mês") << QStringLiteral("Portão");
        QTest::newRow("paga no mês, de outro") << QStringLiteral("Paga em março");
    }
    void despesasQueNaoSeLeem()
    {
        QFETCH(QString, quebra);
        movimento();
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, categoria, descricao, valor, pago_em, "
                                        "rateavel) VALUES (5, '2026-02', 'Outras', 'Paga em março', 80, '2026-03-15', 1)"));
        Condominio::Balancete b;
        QString erro;
        QVERIFY2(Condominio::montarBalancete(5, QStringLiteral("2026-03"), &b, &erro), qPrintable(erro));
        // The statement is first assembled with everything readable: 600 of March plus the 80 of
        // February paid in March make 680. This shows that the extra row does take part before it
        // is made to break.
        QCOMPARE(b.despesasPagas, 680.0);
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE condominio_despesas RENAME TO despesas_de_verdade")));
        // The view takes the table's name, so the queries run unchanged against it. For the chosen
        // description json('quebrado') raises a malformed JSON error in SQLite while the rows are
        // being read, not when the query is prepared. SQLite accepts no bound parameters in a
        // view, so the description is written into the text in place of the question mark.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE VIEW condominio_despesas AS SELECT id, id_grupo, competencia, categoria, "
                                                "descricao, fornecedor, CASE WHEN descricao = ? THEN json('quebrado') ELSE valor "
                                                "END AS valor, vencimento, pago_em, forma_pagamento, rateavel, observacoes FROM "
                                                "despesas_de_verdade").replace(QLatin1Char('?'), QLatin1Char('\'') + quebra + QLatin1Char('\''))));
        Condominio::Balancete recusado;
        QVERIFY(!Condominio::montarBalancete(5, QStringLiteral("2026-03"), &recusado, &erro));
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível ler as despesas do condomínio: ")), qPrintable(erro));
        // The view has to go before the table can take its name back. The statement assembled
        // afterwards shows that the refusal came from the broken row and that nothing else had
        // changed.
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP VIEW condominio_despesas")));
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE despesas_de_verdade RENAME TO condominio_despesas")));
        QVERIFY2(Condominio::montarBalancete(5, QStringLiteral("2026-03"), &b, &erro), qPrintable(erro));
    }

    // O caixa de cada mês pela data do pagamento, nas cotas e nas despesas: o fechamento de um balancete emitido não
    // muda quando uma despesa dele é paga no mês seguinte, é o saldo que o mês seguinte leva, e a despesa entra no
    // caixa do mês em que foi paga (listada nele, com o mês dela)
    void caixaPeloPagamento()
    {
        movimento();
        // This copy stands for a statement already sent out. It is assembled before the payments
        // below change, to be compared with March assembled again.
        Condominio::Balancete emitido;
        QVERIFY(Condominio::montarBalancete(5, QStringLiteral("2026-03"), &emitido));
        QCOMPARE(emitido.saldoFinal, 1090.25);
        QCOMPARE(emitido.despesasAPagar, 634.56); // a luz e o portão
        // A luz de março paga em 05/04 e uma despesa de abril paga em 02/05
        BancoTeste::exec(QStringLiteral("UPDATE condominio_despesas SET pago_em = '2026-04-05' WHERE descricao = 'Luz'"));
        // This expense belongs to April but is paid in May, so in April it counts in the total and
        // as still to pay, and it leaves the cash only in May.
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, categoria, descricao, valor, pago_em, "
                                        "rateavel) VALUES (5, '2026-04', 'Outras', 'Jardim de abril', 90.10, '2026-05-02', 1)"));

        Condominio::Balancete marco, abril, maio;
        QVERIFY(Condominio::montarBalancete(5, QStringLiteral("2026-03"), &marco));
        QVERIFY(Condominio::montarBalancete(5, QStringLiteral("2026-04"), &abril));
        QVERIFY(Condominio::montarBalancete(5, QStringLiteral("2026-05"), &maio));
        QCOMPARE(marco.despesasPagas, 600.0);
        QCOMPARE(marco.saldoFinal, emitido.saldoFinal);
        // The electricity bill is already paid in the database, but not by the end of March, so
        // March still shows 400 + 234.56 to pay. Judging by whether pago_em is filled would give
        // 234.56 and contradict the statement already sent.
        QCOMPARE(marco.despesasAPagar, 634.56);
        QCOMPARE(abril.saldoAnterior, marco.saldoFinal);
        // April's cash has only the electricity bill of March, 400, which is also the one entry
        // expected in pagasDeOutrosMeses. April's own total stays at 90.10: the cash follows the
        // payment date, the total follows the month of the expense.
        QCOMPARE(abril.despesasPagas, 400.0);
        QCOMPARE(abril.totalDespesas, 90.10); // as de abril, que o rateio divide
        QCOMPARE(abril.despesasAPagar, 90.10);
        QCOMPARE(abril.pagasDeOutrosMeses.size(), 1);
        // 1090.25 − 400 = 690.25, with no quotas received in April. May opens with this amount and
        // pays the 90.10, closing at 600.15, so no payment is lost or counted twice between
        // months.
        QCOMPARE(abril.saldoFinal, 690.25);
        QCOMPARE(maio.saldoAnterior, abril.saldoFinal);
        QCOMPARE(maio.despesasPagas, 90.10);
        QCOMPARE(maio.saldoFinal, 600.15);

        // No PDF: março tinha a luz a pagar (paga depois, no mês seguinte); abril lista a luz paga nele
        const QString html = Condominio::htmlDoBalancete(marco);
        QVERIFY2(html.contains(QStringLiteral("<td class='n'>a pagar<br><span class='cinza'>paga em 05/04/2026</span></td>")),
                 qPrintable(html));
        // The amounts use a non-breaking space in the HTML, so the expected text must have the
        // entity too. The 1000 to be shared is the paid 600 plus the unpaid 400: being paid or not
        // does not affect the division.
        QVERIFY(html.contains(QStringLiteral("Rateáveis: R$&nbsp;1.000,00 · pagas no mês: R$&nbsp;600,00 · a pagar: R$&nbsp;634,56")));
        const QString doMesSeguinte = Condominio::htmlDoBalancete(abril);
        QVERIFY2(doMesSeguinte.contains(QStringLiteral("Pagas neste mês, de outros meses:")), qPrintable(doMesSeguinte));
        QVERIFY(doMesSeguinte.contains(QStringLiteral("Luz<br><span class='cinza'>despesa de 03/2026 · rateável</span>")));
        QVERIFY(doMesSeguinte.contains(QStringLiteral("(−) Despesas pagas do mês</td><td align='right' class='n'>R$&nbsp;400,00")));
    }

    void balanceteDoMes()
    {
        movimento();
        Condominio::Balancete b;
        QVERIFY(Condominio::montarBalancete(5, QStringLiteral("2026-03"), &b));
        QCOMPARE(b.condominio, QStringLiteral("Residencial Sol"));
        // The three March expenses are listed whether paid or not. Only the two marked as shared,
        // 600 and 400, enter totalRateavel.
        QCOMPARE(int(b.despesas.size()), 3);
        QCOMPARE(b.totalDespesas, 1234.56);
        QCOMPARE(b.totalRateavel, 1000.0);
        // A cota e o fundo de reserva pagos juntos ficam numa linha
        QCOMPARE(int(b.recebimentos.size()), 1);
        QCOMPARE(b.recebimentos.at(0).unidade, QStringLiteral("Apto 101"));
        QCOMPARE(b.recebimentos.at(0).pagador, QStringLiteral("Ana"));
        QCOMPARE(b.recebimentos.at(0).cota, 300.0);
        // The reserve fund was recorded as paid with valor_pago 0, so the 30 here comes from the
        // value of the entry.
        QCOMPARE(b.recebimentos.at(0).fundo, 30.0);
        QCOMPARE(b.fundoRecebido, 30.0);
        // O rateio é o mesmo da geração do mês
        const QMap<qint64, double> geracao = Condominio::dividir(5, 1000, QStringLiteral("fracao"));
        QCOMPARE(b.rateio.size(), geracao.size());
        QList<double> valores;
        for (const Condominio::ParteDoRateio &p : b.rateio)
            valores << p.valor;
        // The map returns its values in order of unit id, so the statement must list the units in
        // that order here as well. Lists of doubles are compared element by element with no
        // tolerance, so the parts must be the exact same numbers.
        QCOMPARE(valores, geracao.values());
        QCOMPARE(valores, (QList<double>{200, 300, 500}));
        QCOMPARE(b.rateio.at(2).unidade, QStringLiteral("Apto 103"));
        QCOMPARE(b.rateio.at(2).pagador, QStringLiteral("Carla"));
        // 10 percent of 500. Over the three units the fund is 20 + 30 + 50 = 100, the sum checked
        // on the next line.
        QCOMPARE(b.rateio.at(2).fundo, 50.0);
        QCOMPARE(b.fundoDoRateio, 100.0);
        QString erro;
        QVERIFY(!Condominio::montarBalancete(77, QStringLiteral("2026-03"), &b, &erro));
        QCOMPARE(erro, QStringLiteral("O condomínio não existe mais."));
        QVERIFY(!Condominio::montarBalancete(5, QStringLiteral("março"), &b, &erro));
        QCOMPARE(erro, QStringLiteral("O mês do balancete não é válido."));
    }

    // Sem rateio: o motivo é o mesmo do rateio da geração
    void semRateio_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("divisao");
        // Dividing by fraction needs a sum above zero. With all the fractions at 0 there is no
        // proportion to apply, and the division must come back empty with a reason.
        QTest::newRow("frações zeradas") << "UPDATE imoveis SET fracao_ideal = 0" << "fracao";
        QTest::newRow("ninguém paga") << "DELETE FROM imovel_proprietarios" << "igual";
        // Switching off the existing rows is not enough: unit 53 has none and would count as
        // charged, taking the whole amount. It gets a switched-off quota of its own, so that no
        // unit is left to charge.
        QTest::newRow("cotas desligadas") << "UPDATE cotas SET ativo = 0; INSERT INTO cotas (id_imovel, id_responsavel, ativo) VALUES (53, 0, 0)"
                                          << "igual";
    }
    void semRateio()
    {
        QFETCH(QString, ajuste);
        QFETCH(QString, divisao);
        movimento();
        // An adjustment may hold two statements, so the text is cut at each semicolon and each
        // piece runs on its own.
        for (const QString &sql : ajuste.split(QLatin1Char(';')))
            BancoTeste::exec(sql.trimmed());
        // The saved configuration is read and changed in one field, so that the 10 percent fund
        // set by the fixture is kept.
        Condominio::Config regra = Condominio::config(5);
        regra.divisao = divisao;
        QVERIFY(Condominio::salvarConfig(5, regra));
        QString esperado;
        // The expected reason is asked of the division itself instead of being written out here,
        // so its wording can change without touching this test, as long as both places give the
        // same one.
        QVERIFY(Condominio::dividir(5, 1000, divisao, &esperado).isEmpty());
        QVERIFY(!esperado.isEmpty());
        Condominio::Balancete b;
        // A division that cannot be made does not stop the statement: it is still assembled, with
        // the list of parts empty and the reason in erroDoRateio.
        QVERIFY(Condominio::montarBalancete(5, QStringLiteral("2026-03"), &b));
        QVERIFY(b.rateio.isEmpty());
        QCOMPARE(b.erroDoRateio, esperado);
        QVERIFY(Condominio::htmlDoBalancete(b).contains(QStringLiteral("Sem rateio: ") + esperado.toHtmlEscaped()));
        // Sem rateio o total dividido guardado fica como estava
        CfgApp::salvar(QStringLiteral("cond_total_5"), QStringLiteral("12.00"));
        // The 12.00 saved above is a marker. Issuing the statement must succeed and leave it
        // there, since there is no divided total to put in its place.
        QVERIFY(Condominio::emitirBalancete(5, QStringLiteral("2026-03")) > 0);
        QCOMPARE(CfgApp::valor(QStringLiteral("cond_total_5")), QStringLiteral("12.00"));
    }

    void pdfDoMes_data()
    {
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QStringList>("trechos");
        QTest::addColumn<QString>("total");
        // The excerpts are checked in the text of the finished PDF. Carla's R$ 500,00 is her half
        // of the 1000 to be shared, and that 1000 is also the total expected to be stored after
        // issuing.
        QTest::newRow("março")
            << "2026-03" << "Balancete 03-2026 - Residencial Sol.pdf"
            << QStringList{"Balancete de março de 2026", "Residencial Sol", "Saldo anterior R$ 1.360,25",
                           "R$ 1.090,25", "Água de março", "Portão", "R$ 1.234,56", "Apto 103", "Carla", "R$ 500,00",
                           "Fundo de reserva", "10% sobre a cota", "Saldo inicial de 01/2026: R$ 1.000,00."}
            << "1000.00";
        // With nothing in April or May, the closing balance of March, 1090.25, is carried through
        // both months. There is nothing to share either, so the stored total stays empty instead
        // of turning into zero.
        QTest::newRow("mês sem despesas")
            << "2026-05" << "Balancete 05-2026 - Residencial Sol.pdf"
            << QStringList{"Balancete de maio de 2026", "Nenhuma despesa lançada neste mês.",
                           "Nenhuma cota recebida neste mês.", "Não há despesas rateáveis neste mês.", "R$ 1.090,25"}
            << "";
    }
    void pdfDoMes()
    {
        // A missing tool makes the test fail instead of being skipped, so that a machine without
        // it does not pass as if the PDF had been read.
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/pdftotext")), "falta o pdftotext (poppler-utils; ferramentas/testar.sh instala)");
        QFETCH(QString, competencia);
        QFETCH(QString, arquivo);
        QFETCH(QStringList, trechos);
        QFETCH(QString, total);
        movimento();
        QByteArray pdf;
        QString nome, erro;
        const qint64 id = Condominio::emitirBalancete(5, competencia, &pdf, &nome, &erro);
        QVERIFY2(id > 0, qPrintable(erro));
        QCOMPARE(nome, arquivo);
        QVERIFY(pdf.startsWith("%PDF"));
        // The id returned must point to a stored document tied to this condominium, and the stored
        // size must equal that of the bytes handed back, so the copy kept and the one the caller
        // receives agree in length.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE id = ? AND contexto = "
                                                   "'balancete' AND id_registro = 5 AND nome_arquivo = ? AND tamanho = ?"),
                                    {id, arquivo, pdf.size()}),
                 1);
        QCOMPARE(CfgApp::valor(QStringLiteral("cond_total_5")), total);
        const QString texto = textoDoPdf(pdf);
        // The check for text that must be absent, at the end, would pass on an empty string, so a
        // failed extraction has to stop the test here.
        QVERIFY(!texto.isEmpty());
        for (const QString &t : trechos)
            QVERIFY2(texto.contains(t), qPrintable(QStringLiteral("falta \"%1\" em: %2").arg(t, texto)));
        // "Do outro" is the March expense of condominium 6; finding it would mean that the reading
        // of expenses is not filtered by group.
        QVERIFY(!texto.contains(QStringLiteral("Do outro")));
    }

    // A categoria pelo nome da lista, também a gravada como código curto ou sem acento; a digitada fica como está
    void nomeDaCategoria_data()
    {
        QTest::addColumn<QString>("gravada");
        QTest::addColumn<QString>("nome");
        // A short code, a singular, a synonym or a spelling without accents leads to the full name
        // in the list. Case and outer spaces do not matter either, as in "  SALARIOS E ENCARGOS ".
        QTest::newRow("código") << "agua" << "Água e esgoto";
        QTest::newRow("código energia") << "energia" << "Energia elétrica";
        QTest::newRow("singular") << "elevador" << "Elevadores";
        QTest::newRow("sinônimo") << "obra" << "Obras e reformas";
        QTest::newRow("sem acento e maiúsculas") << "  SALARIOS E ENCARGOS " << "Salários e encargos";
        QTest::newRow("primeira palavra") << "manutencao" << "Manutenção";
        QTest::newRow("o nome") << "Gás" << "Gás";
        // A category that matches nothing in the list comes back exactly as typed, and an empty
        // one stays empty, so what the user wrote is never replaced by a near guess.
        QTest::newRow("digitada") << "Festa junina" << "Festa junina";
        QTest::newRow("vazia") << "" << "";
    }
    void nomeDaCategoria()
    {
        QFETCH(QString, gravada);
        QFETCH(QString, nome);
        QCOMPARE(Condominio::nomeDaCategoria(gravada), nome);
    }

    // O balancete vai aos condôminos: as categorias pelo nome (também as gravadas como código por outra versão ou
    // importação), e as colunas legíveis, cada despesa numa linha só do PDF, com o cabeçalho, a data e o valor
    // inteiros
    void pdfLegivelComAsCategorias()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
            QFAIL("sem o /usr/bin/pdftotext (poppler-utils) para ler o PDF");
        // Categories are saved as codes by SQL, as an import could leave them. The long supplier
        // names and the larger amounts press on the column widths, which is what would break a
        // date or a value over two lines.
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO condominio_despesas (id_grupo, competencia, categoria, descricao, fornecedor, valor, vencimento, pago_em, "
            "rateavel) VALUES "
            "(5, '2026-04', 'agua', 'Conta de abril das áreas comuns', 'Companhia de Saneamento do Estado', 1812, '2026-04-10', "
            "'2026-04-10', 1), "
            "(5, '2026-04', 'energia', 'Iluminação da garagem e do hall', 'Distribuidora Regional de Eletricidade', 12345.67, "
            "'2026-04-12', '', 1), "
            "(5, '2026-04', 'limpeza', 'Produtos e serviço mensal', 'Limpadora Brilho Total Serviços Gerais', 2730.5, "
            "'2026-04-15', '2026-04-16', 1), "
            "(5, '2026-04', 'obra', 'Reforma da fachada (parcela 3 de 10)', 'Construtora Alicerce Firme', 6000, '2026-04-20', "
            "'2026-04-20', 0)"));
        QByteArray pdf;
        QString nome, erro;
        QVERIFY2(Condominio::emitirBalancete(5, QStringLiteral("2026-04"), &pdf, &nome, &erro) > 0, qPrintable(erro));
        QTemporaryDir pasta;
        QFile f(pasta.filePath(QStringLiteral("b.pdf")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size());
        f.close();
        QProcess p;
        // The layout option keeps what is side by side on the page on the same line of text.
        // Without it the cells of a row could come out one after the other, and no line would hold
        // the category, date and amount together.
        p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        const QStringList linhas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        // True only if one single line contains all the parts. A cell broken in two on the page
        // fails here, even though its pieces are all present in the text.
        auto linhaCom = [&linhas](const QStringList &partes) {
            for (const QString &l : linhas) {
                bool todas = true;
                for (const QString &parte : partes)
                    todas = todas && l.contains(parte);
                if (todas)
                    return true;
            }
            return false;
        };
        const QString texto = linhas.join(QLatin1Char('\n'));
        QVERIFY2(linhaCom({QStringLiteral("Categoria"), QStringLiteral("Descrição"), QStringLiteral("Vencimento"),
                           QStringLiteral("Pago em"), QStringLiteral("Valor")}),
                 qPrintable(texto));
        // O fornecedor e o rateio de cada despesa também estão lá
        const QString corrido = texto.simplified();
        for (const QString &t : {QStringLiteral("Companhia de Saneamento do Estado · rateável"),
                                 QStringLiteral("Construtora Alicerce Firme · não rateável")})
            QVERIFY2(corrido.contains(t), qPrintable(t));
        QVERIFY2(linhaCom({QStringLiteral("Água e esgoto"), QStringLiteral("10/04/2026"), QStringLiteral("R$ 1.812,00")}), qPrintable(texto));
        // This expense has no payment date, so "a pagar" must appear on its line in the place of a
        // date.
        QVERIFY2(linhaCom({QStringLiteral("Energia elétrica"), QStringLiteral("12/04/2026"), QStringLiteral("a pagar"),
                           QStringLiteral("R$ 12.345,67")}),
                 qPrintable(texto));
        QVERIFY2(linhaCom({QStringLiteral("Limpeza e conservação"), QStringLiteral("15/04/2026"), QStringLiteral("16/04/2026"),
                           QStringLiteral("R$ 2.730,50")}),
                 qPrintable(texto));
        QVERIFY2(linhaCom({QStringLiteral("Obras e reformas"), QStringLiteral("20/04/2026"), QStringLiteral("R$ 6.000,00")}),
                 qPrintable(texto));
        // The codes are searched as whole words and with case, so "Energia elétrica" and "Limpeza
        // e conservação" do not count as the codes "energia" and "limpeza"; only a code printed
        // raw fails.
        for (const char *codigo : {"agua", "energia", "limpeza", "obra"})
            QVERIFY2(!QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(codigo))).match(texto).hasMatch(), codigo);
    }

    // O balancete que vai aos condôminos, de um condomínio de casas com nomes longos: a tabela das unidades na
    // letra do documento (nada de texto de largura fixa), as unidades na ordem das listas (Casa 2 antes de
    // Casa 10), quem paga com o nome inteiro (quebrando em linhas, sem reticências) e os rótulos e valores do
    // resumo cada um numa linha só
    void pdfDasUnidades()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")) || !QFile::exists(QStringLiteral("/usr/bin/pdffonts")))
            QFAIL("sem o /usr/bin/pdftotext e o /usr/bin/pdffonts (poppler-utils) para ler o PDF");
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (7, 'condominio', 'Jardim das Casas')"));
        // Ids fora da ordem dos números das casas: nem o id nem o texto dão a ordem certa
        const QList<int> numeros{10, 2, 1, 11, 3, 12, 9, 4, 8, 5, 7, 6};
        QStringList nomes;
        // Each house gets its own owner, quota and one payment in April, with ids built from the
        // same index: for i = 0, person 700, unit 7000 and quota 7100. The ranges stay apart from
        // one another and from the ids of the shared fixture.
        for (int i = 0; i < numeros.size(); ++i) {
            const int n = numeros.at(i);
            nomes << QStringLiteral("Maria Aparecida de Souza Albuquerque Cavalcanti Filha número %1").arg(n);
            BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {700 + i, nomes.last()});
            BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal) VALUES (?, 7, ?, ?)"),
                             {7000 + i, QStringLiteral("Casa %1").arg(n), 1.0 / 12});
            BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, 100)"),
                             {7000 + i, 700 + i});
            BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (?, ?, 0)"), {7100 + i, 7000 + i});
            BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_cota, tipo, valor, "
                                            "valor_pago, pago_em, situacao) VALUES ('2026-04', ?, ?, ?, 'condominio', 1234.56, "
                                            "1234.56, '2026-04-05', 'pago')"),
                             {700 + i, 7000 + i, 7100 + i});
        }
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, categoria, descricao, valor, pago_em, "
                                        "rateavel) VALUES (7, '2026-04', 'agua', 'Água de abril', 12345.67, '2026-04-10', 1)"));
        QByteArray pdf;
        QString nome, erro;
        QVERIFY2(Condominio::emitirBalancete(7, QStringLiteral("2026-04"), &pdf, &nome, &erro) > 0, qPrintable(erro));
        QTemporaryDir pasta;
        QFile f(pasta.filePath(QStringLiteral("b.pdf")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size());
        f.close();
        // Runs a tool and gives back its output, or an empty string when it does not finish in
        // time or ends with an error. The normalization also turns non-breaking spaces into
        // ordinary ones, so amounts can be compared with plain text.
        auto rodar = [](const QString &programa, const QStringList &argumentos) {
            QProcess p;
            p.start(programa, argumentos);
            // O texto como se lê (as ligaduras da letra, "ﬁ", como as duas letras)
            return p.waitForFinished(30000) && p.exitCode() == 0
                       ? QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC)
                       : QString();
        };
        const QString fontes = rodar(QStringLiteral("/usr/bin/pdffonts"), {f.fileName()});
        // An empty list of fonts would pass the check below, which only looks for names that must
        // not be there.
        QVERIFY(!fontes.isEmpty());
        QVERIFY2(!fontes.contains(QStringLiteral("Mono"), Qt::CaseInsensitive) && !fontes.contains(QStringLiteral("Courier")),
                 qPrintable(fontes));
        // The PDF is read twice because each form answers a different question. The layout form
        // shows whether a label or amount stays on one line; the plain form, with breaks turned
        // into spaces, lets a long name wrapped inside its cell be found whole, without text of
        // the neighbouring columns in between.
        const QString emLinhas = rodar(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
        const QString corrido = rodar(QStringLiteral("/usr/bin/pdftotext"), {f.fileName(), QStringLiteral("-")}).simplified();
        QVERIFY(!corrido.isEmpty());
        QVERIFY2(!corrido.contains(QChar(0x2026)), qPrintable(corrido));
        for (const QString &n : std::as_const(nomes))
            QVERIFY2(corrido.contains(n), qPrintable(QStringLiteral("falta \"%1\" em: %2").arg(n, corrido)));
        // Cada rótulo do resumo e cada valor numa linha só
        const QStringList linhas = emLinhas.split(QLatin1Char('\n'));
        // The received total is 12 × 1234.56 = 14814.72 and the paid expense is 12345.67, amounts
        // wide enough to wrap if the summary column were too narrow.
        for (const QString &rotulo : {QStringLiteral("Saldo anterior"), QStringLiteral("(+) Cotas recebidas no mês"),
                                      QStringLiteral("(−) Despesas pagas do mês"), QStringLiteral("Saldo do fim do mês"),
                                      QStringLiteral("R$ 12.345,67"), QStringLiteral("R$ 14.814,72"),
                                      QStringLiteral("R$ 0,00)."),
                                      QStringLiteral("Pago no mês R$ 1.234,56")})
            QVERIFY2(std::any_of(linhas.cbegin(), linhas.cend(), [&](const QString &l) { return l.contains(rotulo); }),
                     qPrintable(QStringLiteral("\"%1\" quebrado em: %2").arg(rotulo, emLinhas)));
        // As casas do rateio na ordem dos números
        const qsizetype inicio = corrido.indexOf(QStringLiteral("Rateio e cotas recebidas"));
        QVERIFY(inicio >= 0);
        QList<int> ordem;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("\\bCasa (\\d+)\\b")).globalMatch(corrido.mid(inicio));
        while (it.hasNext())
            ordem << it.next().captured(1).toInt();
        QList<int> esperada = numeros;
        std::sort(esperada.begin(), esperada.end());
        // Only the first twelve matches are compared, one for each house, so later mentions do not
        // matter. A house missing or repeated among them fails just as a wrong order does.
        QCOMPARE(ordem.mid(0, esperada.size()), esperada);
    }
};

// The class with Q_OBJECT is declared in this .cpp and not in a header, so the moc output has to
// be included after it; without that line the meta-object that lists the test slots would be
// missing at link time.
QTEST_MAIN(TstBalancete)
#include "tst_balancete.moc"

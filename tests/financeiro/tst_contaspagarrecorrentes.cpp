/*
 * Checks how two kinds of payable account are generated: the monthly ones that come from a
 * recurring record, and the ones that follow the repasses of a month. A test first puts rows in a
 * fresh database, through the model's own calls or plain SQL, then runs a generation once or more
 * and reads back the return value, the error text and the stored rows. The repasse tests mostly
 * share one small portfolio (contract 5, property 50, owner 7, tenant 8), which must exist before
 * the month is calculated. Where a value is expected to follow the repasse calculation, the test
 * asks Repasses for that line and compares it with the account. Failures are provoked with
 * triggers or a renamed table, to show that nothing is left half done.
 */
#include "suporte/BancoTeste.h"

#include "financeiro/ContasPagar.h"
#include "financeiro/FluxoCaixa.h"
#include "financeiro/Repasses.h"
#include "lancamentos/Recebimento.h"
#include "rede/SyncRede.h"

#include <QLocale>
#include <QtTest>

#include <memory>

// As contas de todo mês (uma por recorrente e mês, só no computador que roda as tarefas da imobiliária,
// e a apagada não volta) e as contas dos repasses do mês (uma por chave, vencendo no dia do repasse).
class TstContasPagarRecorrentes : public QObject
{
    Q_OBJECT

private:
    // Built in init and released in cleanup, so every test row starts from its own database. The
    // helpers below reach the data through BancoTeste's static functions, which is why they can be
    // static and take no database argument.
    std::unique_ptr<BancoTeste> m_banco;

    // Builds the record in memory only; the caller saves it. The value is fixed at 350, which
    // umaPorMes later expects on the generated account, and the id is left alone, so
    // salvarRecorrente treats the record as new. Empty desde and ate mean no limit on that side.
    static ContasPagar::Recorrente recorrente(const QString &descricao, int dia, const QString &desde = QString(),
                                              const QString &ate = QString(), bool ativo = true)
    {
        ContasPagar::Recorrente r;
        r.descricao = descricao;
        r.valor = 350;
        r.dia = dia;
        r.desde = desde;
        r.ate = ate;
        r.ativo = ativo;
        return r;
    }

    // The filter is pasted into the SQL as it stands, so callers pass fixed conditions written in
    // the test. The default "1" is true for any row and makes the query count the whole table.
    static int contas(const QString &filtro = QStringLiteral("1"))
    {
        return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE ") + filtro);
    }

    // Puts this computer in a network as number 2 and sets whether it is the one in charge: '1'
    // for yes, '0' for no. A test that doesn't call it runs outside a network.
    static void naRede(const QString &responsavel)
    {
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '2'), "
                                        "('responsavel', ?)"),
                         {responsavel});
    }

    // O aluguel pago no mês (1000,00 se não dito), do contrato 5 (casa 50, proprietária 7 com 100%, taxa de 10%)
    static void carteira(const QString &mes, double aluguel = 1000)
    {
        // OR IGNORE skips the rows whose fixed ids are already there, so the portfolio can be
        // asked for again without failing on them. The payment at the end is a plain insert and
        // adds a new receipt on each call.
        BancoTeste::exec(QStringLiteral("INSERT OR IGNORE INTO pessoas (id, nome) VALUES (7, 'Ana Prado'), (8, 'Bruno Lima')"));
        BancoTeste::exec(QStringLiteral("INSERT OR IGNORE INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                        "(50, 'casa', 'Casa 5', 'Rua do Sol', '5')"));
        BancoTeste::exec(QStringLiteral("INSERT OR IGNORE INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) "
                                        "VALUES (50, 7, 100)"));
        // The 10% fee is what the expected values rest on: 1000.00 received gives a fee of 100.00
        // and leaves 900.00 for owner 7, who holds the whole property.
        BancoTeste::exec(QStringLiteral("INSERT OR IGNORE INTO contratos (id, id_imovel, valor_aluguel, taxa_adm_pct, inicio) "
                                        "VALUES (5, 50, 1000, 10, '2024-01-01')"));
        BancoTeste::exec(QStringLiteral("INSERT OR IGNORE INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                                        "(5, 8, 'locatario')"));
        pagamento(mes, aluguel);
    }

    // O id do lançamento pago
    static int pagamento(const QString &mes, double valor)
    {
        // The counter lives as long as the process, not the test, so the first payment of a later
        // test doesn't get id 901. A test that needs the id has to query it. Some tests insert
        // entry 990 by hand, so the counter has to stay below that; the calls made here are far
        // from reaching it.
        static int id = 900;
        // The entry is born paid: due and received on day 10 of the month, with the amount
        // received equal to the amount due. The final 1 fills repassar, marking it as money to
        // pass on to the owner.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                        "descricao, valor, vencimento, situacao, pago_em, valor_pago, repassar) VALUES "
                                        "(?, ?, 8, 50, 5, 'aluguel', 'Aluguel', ?, ?, 'pago', ?, ?, 1)"),
                         {++id, mes, valor, mes + QStringLiteral("-10"), mes + QStringLiteral("-10"), valor});
        return id;
    }

    // A linha do repasse do mês; falso enquanto o cálculo do mês não existe (aluguel pago e nenhuma linha)
    static bool linhaDoMes(const QString &mes, Repasses::Linha *linha)
    {
        // Looks for contract 5 and person 7 together, since a month can hold lines of other
        // contracts. When nothing matches, *linha keeps what it had, so the result has to be
        // checked before the line is read.
        for (const Repasses::Linha &l : Repasses::doMes(mes))
            if (l.id_contrato == 5 && l.id_pessoa == 7) {
                *linha = l;
                return true;
            }
        return false;
    }

private slots:
    // The default locale belongs to the process and applies to QLocale objects created after the
    // call, so it is set once, before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        // When a check fails inside init, Qt Test skips the test function, so no test runs on a
        // database that didn't open.
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup() { m_banco.reset(); }

    void diaDaRecorrente_data()
    {
        QTest::addColumn<int>("dia");
        // One column carries both the expected stored day and the refusal: 0 can't be a stored
        // day, so it is free to mean that the save must fail.
        QTest::addColumn<int>("gravado"); // 0 = recusado
        QTest::newRow("dia 0") << 0 << 0;
        QTest::newRow("dia 32") << 32 << 0;
        QTest::newRow("negativo") << -5 << 0;
        QTest::newRow("dia 1") << 1 << 1;
        QTest::newRow("dia 28") << 28 << 28;
        // Days 29 to 31 are accepted but lowered to 28, a day that exists in every month. Without
        // that, a February account would have no valid due date.
        QTest::newRow("dia 29 vence no 28") << 29 << 28;
        QTest::newRow("dia 31 vence no 28") << 31 << 28;
    }
    void diaDaRecorrente()
    {
        QFETCH(int, dia);
        QFETCH(int, gravado);
        QString erro;
        const int id = ContasPagar::salvarRecorrente(recorrente(QStringLiteral("Contador"), dia), &erro);
        // A refused day must leave three signs: id 0, the message for the user and no row in the
        // table. The return keeps the refused cases away from the checks of a successful save.
        if (gravado == 0) {
            QCOMPARE(id, 0);
            QCOMPARE(erro, QStringLiteral("O dia do vencimento precisa ser de 1 a 31 (do dia 29 em diante a conta vence no "
                                          "dia 28)."));
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar_recorrentes")), 0);
            return;
        }
        QVERIFY2(id > 0, qPrintable(erro));
        // Reads the column itself, which shows that the day is already lowered when it is saved,
        // not later when an account is generated.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT dia FROM contas_pagar_recorrentes WHERE id = ?"), {id}).toInt(),
                 gravado);
    }

    void gravarEListar()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (3, 'Contabilidade Luz')"));
        // The spaces around the name are there to be trimmed. If they were kept, the first eight
        // characters compared further down would be "  Intern" and not "Internet".
        ContasPagar::Recorrente r = recorrente(QStringLiteral("  Internet  "), 15, QStringLiteral("2025-01"));
        // Has more than two decimals on purpose: the value must be rounded to cents when saved, so
        // 99.999 is read back as 100.0.
        r.valor = 99.999;
        r.id_pessoa = 3;
        const int internet = ContasPagar::salvarRecorrente(r);
        QVERIFY(internet > 0);
        // Saved as stopped. By name alone it would come first in the list, so its last place shows
        // that active records are listed before the stopped ones.
        QVERIFY(ContasPagar::salvarRecorrente(recorrente(QStringLiteral("Aluguel"), 5, QString(), QString(), false)) > 0);
        QVERIFY(ContasPagar::salvarRecorrente(recorrente(QStringLiteral("Contador"), 10)) > 0);
        // 130 characters, ten more than fit: the save cuts the description to 120 instead of
        // refusing it.
        QVERIFY(ContasPagar::salvarRecorrente(recorrente(QString(130, QLatin1Char('z')), 10)) > 0);

        const QList<ContasPagar::Recorrente> lista = ContasPagar::recorrentes();
        // Eight characters are enough to tell the names apart, and they keep the 120-letter one
        // readable in the comparison.
        QStringList ordem;
        for (const auto &x : lista)
            ordem << x.descricao.left(8);
        QCOMPARE(ordem, QStringList({"Contador", "Internet", "zzzzzzzz", "Aluguel"}));
        QCOMPARE(lista.at(2).descricao.size(), 120);
        const ContasPagar::Recorrente lida = lista.at(1);
        QCOMPARE(lida.id, internet);
        QCOMPARE(lida.valor, 100.0);
        QCOMPARE(lida.dia, 15);
        QCOMPARE(lida.desde, QStringLiteral("2025-01"));
        // The test never fills in the name. The list brings it from pessoas through id_pessoa = 3.
        QCOMPARE(lida.nome_pessoa, QStringLiteral("Contabilidade Luz"));
        QVERIFY(!lista.at(3).ativo);

        // The copy keeps the id it was read with, and that makes the save change the existing row:
        // the same id must come back, not a new one.
        ContasPagar::Recorrente mudada = lida;
        mudada.ativo = false;
        mudada.ate = QStringLiteral("2025-12");
        QCOMPARE(ContasPagar::salvarRecorrente(mudada), internet);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ate FROM contas_pagar_recorrentes WHERE id = ?"), {internet}).toString(),
                 QStringLiteral("2025-12"));

        QString erro;
        // An id that matches no row must be refused with a message. Falling back to an insert
        // would bring back a record that was deleted elsewhere.
        mudada.id = 777777;
        QCOMPARE(ContasPagar::salvarRecorrente(mudada, &erro), 0);
        QCOMPARE(erro, QStringLiteral("A conta recorrente não existe mais."));

        // Excluir a recorrente deixa as contas já geradas
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 3, 1)), 2);
        // March gave two accounts, for "Contador" and the long name, because "Internet" was
        // stopped above and "Aluguel" never was active. The list read earlier still has "Contador"
        // first. Deleting it takes the recurring records from four to three, while both accounts
        // stay.
        QVERIFY(ContasPagar::excluirRecorrente(lista.at(0).id));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar_recorrentes")), 3);
        QCOMPARE(contas(), 2);
    }

    // The limits are months, and both ends are included. March 31 counts for a start in 2025-03
    // and June 1 counts for an end in 2025-06, so the day of the date passed in doesn't matter.
    // The day before the start month or after the end month creates nothing.
    void janela_data()
    {
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<bool>("ativa");
        QTest::addColumn<QDate>("mes");
        QTest::addColumn<int>("criadas");
        QTest::newRow("antes do início") << "2025-03" << "" << true << QDate(2025, 2, 15) << 0;
        QTest::newRow("no início") << "2025-03" << "" << true << QDate(2025, 3, 31) << 1;
        QTest::newRow("no fim") << "" << "2025-06" << true << QDate(2025, 6, 1) << 1;
        QTest::newRow("depois do fim") << "" << "2025-06" << true << QDate(2025, 7, 1) << 0;
        QTest::newRow("sem limites") << "" << "" << true << QDate(2031, 1, 1) << 1;
        // No limit stands in the way here; the record is skipped just for being stopped.
        QTest::newRow("parada") << "" << "" << false << QDate(2025, 6, 1) << 0;
    }
    void janela()
    {
        QFETCH(QString, desde);
        QFETCH(QString, ate);
        QFETCH(bool, ativa);
        QFETCH(QDate, mes);
        QFETCH(int, criadas);
        QVERIFY(ContasPagar::salvarRecorrente(recorrente(QStringLiteral("Aluguel da sala"), 5, desde, ate, ativa)) > 0);
        // The returned number and the rows in the table are compared with the same expectation, so
        // a generation that counts an account without storing it would show up.
        QCOMPARE(ContasPagar::gerarRecorrentes(mes), criadas);
        QCOMPARE(contas(), criadas);
    }

    // Uma conta por recorrente e mês, com os dados dela; a apagada não volta naquele mês
    void umaPorMes()
    {
        // Day 31 is saved as 28, so the account generated for February 2025 is expected on the
        // 28th.
        ContasPagar::Recorrente r = recorrente(QStringLiteral("Contador"), 31);
        r.categoria = QStringLiteral("escritorio");
        r.id_pessoa = 0;
        const int id = ContasPagar::salvarRecorrente(r);
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 2, 10)), 1);
        // Another day of the same month: generation goes by month, so the account made on February
        // 10 is enough and the call returns 0.
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 2, 20)), 0);
        QCOMPARE(contas(), 1);
        // The null dates and the empty last argument leave the search open. The February 2025
        // account is found whatever the date on which the test runs.
        const QList<ContasPagar::Conta> lista = ContasPagar::listar(QStringLiteral("todas"), QDate(), QDate(), QString());
        QCOMPARE(lista.size(), 1);
        const ContasPagar::Conta c = lista.first();
        QCOMPARE(c.descricao, QStringLiteral("Contador"));
        QCOMPARE(c.vencimento, QDate(2025, 2, 28));
        QCOMPARE(c.competencia, QStringLiteral("2025-02"));
        QCOMPARE(c.id_recorrente, id);
        QCOMPARE(c.categoria, QStringLiteral("escritorio"));
        QCOMPARE(c.valor, 350.0);
        // An empty key is what sets this account apart from those of the repasses, which are found
        // again by their key.
        QVERIFY(c.chave_repasse.isEmpty());
        QVERIFY(!c.descontar_repasse);

        // O usuário apaga a de fevereiro: fevereiro não a cria de novo, março sim
        QVERIFY(ContasPagar::excluir(c.id));
        // The row is gone, yet February is still not created, so the answer can't come from
        // contas_pagar alone. The generated months are recorded apart, in the cfg_app key that
        // geradasQueNaoGravam blocks. March has no such record and gets its account.
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 2, 1)), 0);
        QCOMPARE(contas(), 0);
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 3, 1)), 1);
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 3, 1)), 0);
        QCOMPARE(contas(), 1);

        // A conta que chegou de outro computador também não volta depois de apagada
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, id_recorrente, competencia, vencimento) "
                                        "VALUES (8000, 'Contador', ?, '2025-04', '2025-04-28')"),
                         {id});
        // The April row was inserted by SQL, without this computer generating it. The generation
        // finds it and creates no second one. After the deletion April still gives 0, so by then
        // one of the two calls must have recorded the month.
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 4, 1)), 0);
        QVERIFY(ContasPagar::excluir(8000));
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 4, 1)), 0);
        QCOMPARE(contas(QStringLiteral("competencia = '2025-04'")), 0);
    }

    // Sem o registro do mês gerado gravado, nenhuma conta fica: a que o usuário apagasse depois voltaria. A
    // próxima geração, sem a falha, cria as contas de uma vez
    void geradasQueNaoGravam()
    {
        ContasPagar::salvarRecorrente(recorrente(QStringLiteral("Contador"), 10));
        // The trigger refuses the insert of that one key in cfg_app and lets the rest of the table
        // work. It stands for a failure that comes after the accounts could already have been
        // written.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON cfg_app WHEN NEW.chave = "
                                                "'contas_recorrentes_geradas' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 2, 1)), 0);
        // The accounts and the record of the month stand or fall together. An account kept without
        // its record would be created again after the user deleted it.
        QCOMPARE(contas(), 0);
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 2, 1)), 1);
        QCOMPARE(contas(), 1);
    }

    // O dia guardado fora da faixa (gravado por outro caminho) vence dentro dela
    void diaForaDaFaixa_data()
    {
        QTest::addColumn<int>("dia");
        QTest::addColumn<QDate>("vencimento");
        // Day 0 is raised to the 1st, while 31 and 40 come down to the 28th. The generation limits
        // the day again by itself and doesn't rely on the save having done it.
        QTest::newRow("dia 0") << 0 << QDate(2025, 2, 1);
        QTest::newRow("dia 31") << 31 << QDate(2025, 2, 28);
        QTest::newRow("dia 40") << 40 << QDate(2025, 2, 28);
    }
    void diaForaDaFaixa()
    {
        QFETCH(int, dia);
        QFETCH(QDate, vencimento);
        // Goes straight into the table because salvarRecorrente would refuse 0 and 40. The columns
        // not named take the table's defaults, and the account created below shows that such a
        // record counts as active.
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar_recorrentes (id, descricao, valor, dia) VALUES "
                                        "(12, 'Internet', 120, ?)"),
                         {dia});
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 2, 14)), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT vencimento FROM contas_pagar WHERE id_recorrente = 12")).toString(),
                 vencimento.toString(Qt::ISODate));
    }

    void soNoResponsavel_data()
    {
        QTest::addColumn<QString>("computador"); // vazio = fora de rede
        QTest::addColumn<QString>("responsavel");
        QTest::addColumn<int>("criadas");
        QTest::newRow("fora de rede") << "" << "" << 1;
        QTest::newRow("responsável da rede") << "2" << "1" << 1;
        QTest::newRow("outro computador da rede") << "2" << "0" << 0;
    }
    void soNoResponsavel()
    {
        QFETCH(QString, computador);
        QFETCH(QString, responsavel);
        QFETCH(int, criadas);
        QVERIFY(ContasPagar::salvarRecorrente(recorrente(QStringLiteral("Contador"), 10)) > 0);
        // Just the emptiness of the column is used: naRede writes the computer number itself. With
        // no call to it the database stays outside a network.
        if (!computador.isEmpty())
            naRede(responsavel);
        // Confirms that the setup gave the computer the intended role before the generation is
        // judged by it. Otherwise a wrong setup could look like a wrong generation.
        QCOMPARE(SyncRede::tarefaDesteComputador(), criadas == 1);
        QCOMPARE(ContasPagar::gerarRecorrentes(QDate(2025, 5, 1)), criadas);
        QCOMPARE(contas(), criadas);
        // Nem as contas dos repasses
        QString erro;
        const int repasses = ContasPagar::gerarDosRepasses(QStringLiteral("2025-05"), &erro);
        if (criadas == 0) {
            // -1 means the generation was refused and erro says why. The 0 in the other branch
            // means it ran and found nothing to create, as this database has no contract and no
            // receipt.
            QCOMPARE(repasses, -1);
            QCOMPARE(erro, SyncRede::textoSoResponsavel(QStringLiteral("Criar as contas dos repasses")));
        } else {
            QCOMPARE(repasses, 0);
        }
    }

    void diaDoRepasse_data()
    {
        QTest::addColumn<QString>("guardado"); // "-" = sem a configuração
        QTest::addColumn<int>("dia");
        // A missing setting and an unreadable one are different cases: with no row the day is 10,
        // while zero, text or a number too large for an int ends up as day 1. Day 31 comes down to
        // 28, as with the recurring accounts.
        QTest::newRow("sem a configuração") << "-" << 10;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("texto") << "dez" << 1;
        QTest::newRow("grande demais") << "99999999999" << 1;
        QTest::newRow("31") << "31" << 28;
        QTest::newRow("15") << "15" << 15;
    }
    void diaDoRepasse()
    {
        QFETCH(QString, guardado);
        QFETCH(int, dia);
        // The dash marks the case with no row at all, so that a stored text, whatever it is, can
        // still be tested as a value.
        if (guardado != QLatin1String("-"))
            BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO cfg_app (chave, valor) VALUES ('repasse_dia', ?)"),
                             {guardado});
        QCOMPARE(ContasPagar::diaDoRepasse(), dia);
    }

    void salvarDiaDoRepasse()
    {
        ContasPagar::salvarDiaDoRepasse(40);
        // Read from the table and not through diaDoRepasse, which limits the day by itself: this
        // way the 28 proves that 40 was lowered before being stored.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'repasse_dia'")).toString(),
                 QStringLiteral("28"));
        ContasPagar::salvarDiaDoRepasse(0);
        QCOMPARE(ContasPagar::diaDoRepasse(), 1);
        ContasPagar::salvarDiaDoRepasse(12);
        QCOMPARE(ContasPagar::diaDoRepasse(), 12);
        // O dia que não grava é dito, e o de antes continua
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON cfg_app BEGIN "
                                                "SELECT RAISE(ABORT, 'disco cheio'); END")));
        QString erro;
        // The trigger refuses updates, and the row already exists with 12 in it, so the save fails
        // while changing that row. The result is false, the database's own message reaches erro,
        // and the reader still gives 12.
        QVERIFY(!ContasPagar::salvarDiaDoRepasse(20, &erro));
        QVERIFY(erro.contains(QStringLiteral("disco cheio")));
        QCOMPARE(ContasPagar::diaDoRepasse(), 12);
    }

    void mesInvalido_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::newRow("mês 13") << "2025-13";
        // The month has to be exactly a year of four digits, a dash and two digits. The same text
        // is part of the key of each account and is cut by position for the description, so
        // "2025-1" can't be let through.
        QTest::newRow("um dígito") << "2025-1";
        QTest::newRow("vazio") << "";
        QTest::newRow("com dia") << "2025-01-01";
    }
    void mesInvalido()
    {
        QFETCH(QString, mes);
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro), -1);
        QCOMPARE(erro, QStringLiteral("Mês inválido."));
    }

    void contasDosRepasses_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::addColumn<int>("dia"); // dia do repasse guardado; 0 = o padrão
        QTest::addColumn<QDate>("vencimento");
        // The account of a month is due in the month after it: the repasses of May fall on June 10
        // when no day was saved. December shows the year turning, from 2025-12 to January 10,
        // 2026.
        QTest::newRow("padrão, dia 10 do mês seguinte") << "2025-05" << 0 << QDate(2025, 6, 10);
        QTest::newRow("dia 28") << "2025-01" << 28 << QDate(2025, 2, 28);
        QTest::newRow("dezembro vence em janeiro") << "2025-12" << 0 << QDate(2026, 1, 10);
    }
    // Uma conta por repasse do mês, com a chave; rodar de novo não cria outra e acompanha o valor
    void contasDosRepasses()
    {
        QFETCH(QString, mes);
        QFETCH(int, dia);
        QFETCH(QDate, vencimento);
        carteira(mes);
        Repasses::Linha linha;
        // Without a line for the contract there would be nothing to generate, and the test would
        // fail further on with a less clear reason.
        QVERIFY2(linhaDoMes(mes, &linha), "o cálculo dos repasses do mês não deu a linha do contrato");
        // Day 0 saves nothing, so those rows really go through the default day and not through a
        // stored 10.
        if (dia > 0)
            ContasPagar::salvarDiaDoRepasse(dia);
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro), 1);
        const QString chave = Repasses::chave(mes, 5, 7);
        const int id = BancoTeste::valor(QStringLiteral("SELECT id FROM contas_pagar WHERE chave_repasse = ?"), {chave}).toInt();
        QVERIFY(id > 0);
        const ContasPagar::Conta c = ContasPagar::carregar(id);
        // The month is turned around for the reader: from "2025-05", mid(5) gives "05" and left(4)
        // gives "2025", which makes "05/2025". The property's name follows, taken from the
        // calculated line.
        QCOMPARE(c.descricao, QStringLiteral("Repasse %1 - %2").arg(mes.mid(5) + QLatin1Char('/') + mes.left(4), linha.imovel));
        QCOMPARE(c.categoria, QStringLiteral("repasse"));
        QCOMPARE(c.id_pessoa, 7);
        QCOMPARE(c.id_contrato, 5);
        // The account points to the contract and the owner but not to the property, which appears
        // just in the description.
        QCOMPARE(c.id_imovel, 0);
        QCOMPARE(c.competencia, mes);
        QCOMPARE(c.vencimento, vencimento);
        QCOMPARE(c.valor, linha.valor);

        // De novo: nada novo; com mais recebido no mês, a conta em aberto acompanha
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro), 0);
        // A second receipt of 200.00 raises the month's line. The next generation returns 0, since
        // it counts new accounts, but it does bring the value of the open account up to the new
        // one.
        pagamento(mes, 200);
        Repasses::Linha maior;
        QVERIFY(linhaDoMes(mes, &maior));
        QVERIFY(maior.valor > linha.valor);
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro), 0);
        QCOMPARE(contas(), 1);
        QCOMPARE(ContasPagar::carregar(id).valor, maior.valor);

        // Paga (sem o repasse marcado), fica como está
        BancoTeste::exec(QStringLiteral("UPDATE contas_pagar SET pago_em = '2025-06-01', valor_pago = 5 WHERE id = ?"), {id});
        // The account was marked as paid by SQL, so no repasse was recorded and the month's line
        // is still open. Another 300.00 comes in, and the paid account must keep the value it had.
        pagamento(mes, 300);
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro), 0);
        QCOMPARE(ContasPagar::carregar(id).valor, maior.valor);

        // Apagada a conta em aberto, a próxima rodada cria outra (a chave é a mesma)
        BancoTeste::exec(QStringLiteral("DELETE FROM contas_pagar WHERE id = ?"), {id});
        // The row was removed and nothing holds its key back, so the same key is created again.
        // This is the opposite of the recurring accounts, where a deleted month stays deleted.
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro), 1);
        QCOMPARE(contas(QStringLiteral("chave_repasse <> ''")), 1);
    }

    // A conta do repasse feita quando o líquido era de R$ 500,00 e ainda em aberto: um desconto ou o recebimento
    // desfeito deixa o mês sem o que repassar; o desconto já tira a conta, e a rodada seguinte tira a do recebimento
    // desfeito (contando-a à parte). Nada mais mostra dinheiro indo à proprietária: nem as contas a pagar, nem o
    // previsto do caixa, nem o cartão do início. A conta já paga de outro contrato, no mesmo caso, fica como estava
    void repasseQueFicouSemValor_data()
    {
        // The text also decides which branch the test takes, so it has to match the comparisons in
        // the body word for word.
        QTest::addColumn<QString>("mudanca");
        QTest::addColumn<double>("liquido"); // o líquido do contrato 5 depois da mudança
        // The net of contract 5 starts at 500.00: a discount of 600 leaves -100, and one of 500
        // leaves exactly 0. Both have to count as nothing to pass on.
        QTest::newRow("desconto maior que o líquido") << "desconto de 600" << -100.0;
        QTest::newRow("desconto igual ao líquido") << "desconto de 500" << 0.0;
        QTest::newRow("recebimento desfeito") << "recebimento desfeito" << 0.0;
    }
    void repasseQueFicouSemValor()
    {
        QFETCH(QString, mudanca);
        QFETCH(double, liquido);
        const QString mes = QStringLiteral("2025-05");
        const QDate junho(2025, 6, 1);
        // 555,56 recebidos, 55,56 de taxa: R$ 500,00 a repassar
        carteira(mes, 555.56);
        // Read from the table because the counter in pagamento keeps running between tests. At
        // this point contract 5 has a single entry, so the query can't find another.
        const int recebido = BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE id_contrato = 5")).toInt();
        // O contrato 6 (casa 60, de Bruno), com a conta do repasse já paga
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (60, 'casa', 'Casa 6')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (60, 8, 100)"));
        // No fee is given for this contract, so its net depends on the table's default. That is
        // why the test later reads the account's value and doesn't write a number of its own.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel) VALUES (6, 60, 700)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                        "valor, vencimento, situacao, pago_em, valor_pago, repassar) VALUES "
                                        "(990, ?, 7, 60, 6, 'aluguel', 700, ?, 'pago', ?, 700, 1)"),
                         {mes, mes + QStringLiteral("-03"), mes + QStringLiteral("-03")});

        QString erro;
        // Starts at -1 so that the 0 checked below proves the call filled it in, even with nothing
        // removed.
        int removidas = -1;
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro, &removidas), 2);
        QCOMPARE(removidas, 0);
        const int emAberto =
            BancoTeste::valor(QStringLiteral("SELECT id FROM contas_pagar WHERE chave_repasse = ?"), {Repasses::chave(mes, 5, 7)}).toInt();
        const int paga =
            BancoTeste::valor(QStringLiteral("SELECT id FROM contas_pagar WHERE chave_repasse = ?"), {Repasses::chave(mes, 6, 8)}).toInt();
        QCOMPARE(ContasPagar::carregar(emAberto).valor, 500.0);
        const double valorDaPaga = ContasPagar::carregar(paga).valor;
        QVERIFY(valorDaPaga > 0);
        // Paid by SQL, without going through the repasse: the account is settled while the month's
        // line of contract 6 stays open, and generation could still be tempted to touch it.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contas_pagar SET pago_em = '2025-06-05', valor_pago = ? WHERE id = ?"),
                                 {valorDaPaga, paga}));

        if (mudanca == QLatin1String("recebimento desfeito")) {
            QVERIFY2(Recebimento::desfazer(recebido, &erro), qPrintable(erro));
            // Contract 6 goes through the same change as contract 5. In this way the paid account
            // also loses what backed it, and what is tested is that being paid protects it.
            QVERIFY2(Recebimento::desfazer(990, &erro), qPrintable(erro));
        } else {
            const double valor = mudanca == QLatin1String("desconto de 600") ? 600 : 500;
            QVERIFY2(Repasses::adicionarDesconto(mes, 5, QStringLiteral("conserto"), QStringLiteral("Conserto"), valor, &erro),
                     qPrintable(erro));
            // 2000 is more than the 700 received on contract 6, so its net also falls below zero.
            QVERIFY2(Repasses::adicionarDesconto(mes, 6, QStringLiteral("conserto"), QStringLiteral("Telhado"), 2000, &erro),
                     qPrintable(erro));
        }
        Repasses::Linha depois;
        if (linhaDoMes(mes, &depois))
            QCOMPARE(depois.valor, liquido);
        else
            QCOMPARE(liquido, 0.0); // sem nada recebido nem descontado, o contrato nem aparece no mês

        // The two paths clean up at different moments. Adding the discount removes the open
        // account at once, so none is left here and the next generation has none to remove.
        // Undoing the receipt leaves it in place, and the generation removes it and reports 1.
        const bool peloDesconto = mudanca != QLatin1String("recebimento desfeito");
        QCOMPARE(contas(QStringLiteral("chave_repasse <> '' AND pago_em = ''")), peloDesconto ? 0 : 1);
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro, &removidas), 0);
        QCOMPARE(erro, QString());
        QCOMPARE(removidas, peloDesconto ? 0 : 1);
        QCOMPARE(contas(QStringLiteral("chave_repasse <> '' AND pago_em = ''")), 0);
        // Loading an id that no longer exists gives back an account with id 0, which is how
        // callers can tell that it is gone.
        QCOMPARE(ContasPagar::carregar(emAberto).id, 0);
        // A paga não muda
        const ContasPagar::Conta p = ContasPagar::carregar(paga);
        QCOMPARE(p.valor, valorDaPaga);
        QCOMPARE(p.pago_em, QDate(2025, 6, 5));
        QCOMPARE(p.valor_pago, valorDaPaga);

        // Quem mostraria a conta: as contas a pagar, o previsto do caixa de junho e o cartão do início
        QVERIFY(ContasPagar::listar(QStringLiteral("apagar"), QDate(), QDate(2025, 6, 30), QString()).isEmpty());
        // Goes line by line so that a failure prints the description of the forecast that should
        // not be there. The sum after it checks the same thing as a total.
        for (const FluxoCaixa::LinhaFluxo &l : FluxoCaixa::linhasDoMes(junho, true))
            QVERIFY2(!l.previsto, qPrintable(l.descricao));
        QCOMPARE(FluxoCaixa::somar(FluxoCaixa::linhasDoMes(junho, true)).aPagar, 0.0);
        // Both start at -1, a value that neither a count nor a sum of open accounts would give
        // here, so the zeros must have been written by the call.
        int quantas = -1;
        double soma = -1;
        QVERIFY(ContasPagar::emAbertoAte(QDate(2025, 6, 30), &quantas, &soma));
        QCOMPARE(quantas, 0);
        QCOMPARE(soma, 0.0);

        // Mais uma rodada não tem o que tirar; com o mês de novo com o que repassar, a conta volta
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro, &removidas), 0);
        QCOMPARE(removidas, 0);
        pagamento(mes, 1000);
        // After the fee, the new 1000.00 adds 900.00: in the first case -100 becomes 800. Contract
        // 5 has something to pass on again and its account is created anew under the same key. The
        // paid account of contract 6 adds nothing to the count.
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro, &removidas), 1);
        QCOMPARE(removidas, 0);
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT valor FROM contas_pagar WHERE chave_repasse = ? AND pago_em = ''"),
                                  {Repasses::chave(mes, 5, 7)})
                    .toDouble()
                > 0);
    }

    // Sem conseguir ler o mês, nada das contas dos repasses muda: a conta em aberto não sai por engano
    void leituraDoMesQueFalha()
    {
        const QString mes = QStringLiteral("2025-05");
        carteira(mes);
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro), 1);
        // With the table renamed, the query for the discounts fails and the month can't be
        // calculated. The account created just above is still open and is what would be lost.
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE repasse_descontos RENAME TO repasse_descontos_fora")));
        int removidas = -1;
        QCOMPARE(ContasPagar::gerarDosRepasses(mes, &erro, &removidas), -1);
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível calcular os repasses do mês")), qPrintable(erro));
        QCOMPARE(removidas, 0);
        // A month that can't be read must not be taken for a month with nothing to pass on,
        // because in the second case the open accounts are removed.
        QCOMPARE(contas(QStringLiteral("chave_repasse <> '' AND pago_em = ''")), 1);
    }

    // Repasse já feito, sem proprietário ou sem valor: nenhuma conta
    void repassesSemConta()
    {
        carteira(QStringLiteral("2025-05"));
        Repasses::Linha linha;
        // Proves that contract 5 does have a line before the repasse is recorded. Without this,
        // the final 0 could just mean that the calculation found nothing.
        QVERIFY2(linhaDoMes(QStringLiteral("2025-05"), &linha), "o cálculo dos repasses do mês não deu a linha do contrato");
        // Um imóvel sem proprietário e um contrato só com desconto (valor negativo) no mesmo mês
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (60, 'casa', 'Casa 6'), "
                                        "(70, 'casa', 'Casa 7')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (70, 7, 100)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel) VALUES (6, 60, 500), (7, 70, 500)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                        "valor, situacao, pago_em, valor_pago, repassar) VALUES "
                                        "(990, '2025-05', 8, 60, 6, 'aluguel', 500, 'pago', '2025-05-03', 500, 1)"));
        // Contract 7 has no receipt, just this discount, so its line is 80.00 below zero. Contract
        // 6 is the other case: money came in, but its property has no owner to receive it.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor) VALUES "
                                        "(40, '2025-05', 7, 'Conserto', 80)"));
        // O do contrato 5 já foi feito
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, valor, repassado_em) "
                                        "VALUES (31, '2025-05', 5, 7, 900, '2025-06-01')"));
        QString erro;
        // 0 and not -1: the month was calculated without error and none of the three contracts
        // called for an account.
        QCOMPARE(ContasPagar::gerarDosRepasses(QStringLiteral("2025-05"), &erro), 0);
        QCOMPARE(contas(), 0);
    }
};

// Supplies the program's main function. The class is declared in a .cpp, so the .moc included
// after it is what brings in the code that Q_OBJECT needs.
QTEST_MAIN(TstContasPagarRecorrentes)
#include "tst_contaspagarrecorrentes.moc"

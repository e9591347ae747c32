/*
 * Checks the extra monthly charges of a contract against a test database that each database test
 * opens for itself. Sample rows go in through raw SQL, the code under test reads or saves a list,
 * and the outcome is read back as one joined text per row and as row counts. The save test driven
 * by failing triggers opens its own transaction, because a failed save leaves its earlier steps in
 * place until the caller rolls back. The instalment wording is checked on plain structs, with no
 * database.
 */
#include "suporte/BancoTeste.h"

#include "lancamentos/Lancamentos.h"

#include <QDate>
#include <QSqlDatabase>
#include <QtTest>

using Lancamentos::Encargo;

// As cobranças mensais a mais dos contratos: leitura, gravação dentro da transação de quem chama
// e o texto das parcelas.
class TstEncargos : public QObject
{
    Q_OBJECT

private:
    static Encargo encargo(qint64 id, const QString &tipo, const QString &descricao, double valor, const QString &inicio,
                           int parcelas, bool repassar)
    {
        Encargo e;
        e.id = id;
        e.tipo = tipo;
        e.descricao = descricao;
        e.valor = valor;
        e.inicio = inicio;
        e.parcelas = parcelas;
        e.repassar = repassar;
        return e;
    }
    // A linha gravada em texto, para comparar de uma vez
    static QString linha(qint64 id)
    {
        // The double goes through printf so that 35.5 compares as 35.50. In SQLite, joining with
        // || gives NULL as soon as one column is NULL, so a stray NULL spoils the whole text
        // instead of passing as an empty field.
        return BancoTeste::valor(QStringLiteral("SELECT id_contrato || '|' || tipo || '|' || descricao || '|' || "
                                                "printf('%.2f', valor) || '|' || inicio || '|' || parcelas || '|' || "
                                                "repassar FROM contrato_encargos WHERE id = ?"),
                                 {id})
            .toString();
    }
    static void gravadasDeExemplo()
    {
        // Rows 1 and 2 belong to contract 7, and row 3 belongs to contract 8 as the bystander. The
        // tests depend on 3 being the highest id and on these exact counts per contract.
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO contrato_encargos (id, id_contrato, tipo, descricao, valor, inicio, parcelas, repassar) VALUES "
            "(1, 7, 'iptu', 'Carnê', 120, '2027-03', 10, 1), "
            "(2, 7, 'seguro', '', 35.5, '', 0, 0), "
            "(3, 8, 'agua', 'Conta', 80, '2026-01', 0, 1)"));
    }

private slots:
    void encargosDoContratoPorId();
    void salvarDeixaIgualALista();
    void salvarListaVaziaApagaTudo();
    void falhaParaEDesfazComAChamadora_data();
    void falhaParaEDesfazComAChamadora();
    void descreverParcelas_data();
    void descreverParcelas();
    void ficaComProprietario();
};

void TstEncargos::encargosDoContratoPorId()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Ids are inserted as 30, 10, 15, 20, so reading in insertion order would fail the checks
    // below. Row 15 is of contract 9 and must not show up between 10 and 20.
    BancoTeste::exec(QStringLiteral(
        "INSERT INTO contrato_encargos (id, id_contrato, tipo, descricao, valor, inicio, parcelas, repassar) VALUES "
        "(30, 7, 'servico', 'Assistência', 19.9, '2026-05', 12, 0), "
        "(10, 7, 'iptu', 'Carnê', 120, '2027-03', 10, 2), "
        "(15, 9, 'agua', '', 50, '', 0, 1), "
        "(20, 7, 'extra', '', 5, '', 0, 1)"));
    const QList<Encargo> lidos = Lancamentos::encargosDoContrato(7);
    QCOMPARE(lidos.size(), 3);
    QCOMPARE(lidos.at(0).id, 10);
    QCOMPARE(lidos.at(1).id, 20);
    QCOMPARE(lidos.at(2).id, 30);
    const Encargo &a = lidos.at(2);
    QCOMPARE(a.tipo, QStringLiteral("servico"));
    QCOMPARE(a.descricao, QStringLiteral("Assistência"));
    // Compared in whole cents, since 19.9 has no exact binary form.
    QCOMPARE(qRound(a.valor * 100), 1990);
    QCOMPARE(a.inicio, QStringLiteral("2026-05"));
    QCOMPARE(a.parcelas, 12);
    QVERIFY(!a.repassar);
    QVERIFY(lidos.at(0).repassar); // qualquer valor diferente de zero
    QVERIFY(Lancamentos::encargosDoContrato(99).isEmpty());
}

void TstEncargos::salvarDeixaIgualALista()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    gravadasDeExemplo();
    // Fica a 1 (mudada), sai a 2, entra uma nova; a 3 é de outro contrato e não pode ser tocada
    QList<Encargo> lista;
    // Three cases in one list: id 1 exists in contract 7 and is updated, id 0 is a new charge, and
    // id 3 exists but under contract 8, so it has to be inserted as new instead of overwriting
    // that row.
    lista << encargo(1, QStringLiteral("despesa"), QStringLiteral("  Pintura "), 99.999, QStringLiteral("2027-04"), -3, false)
          << encargo(0, QStringLiteral("seguro"), QStringLiteral(" Porto   Seguro "), 42.1, QStringLiteral("2026-02"), 12, false)
          << encargo(3, QStringLiteral("luz"), QStringLiteral("   "), 1, QString(), 0, true);
    QString erro;
    QVERIFY2(Lancamentos::salvarEncargos(7, lista, &erro), qPrintable(erro));
    QVERIFY(erro.isEmpty());

    // Row 2 was absent from the list, and for a save that means deletion.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE id = 2")), 0);
    // Descrição sem espaços nas pontas, dinheiro com dois decimais, parcelas negativas viram 0
    QCOMPARE(linha(1), QStringLiteral("7|despesa|Pintura|100.00|2027-04|0|0"));
    QCOMPARE(linha(3), QStringLiteral("8|agua|Conta|80.00|2026-01|0|1"));
    const QList<Encargo> depois = Lancamentos::encargosDoContrato(7);
    QCOMPARE(depois.size(), 3);
    QCOMPARE(depois.at(0).id, 1);
    // As novas recebem números novos (a de outro contrato também: a de lá fica como estava)
    const qint64 nova = depois.at(1).id;
    // Ids 1 to 3 were taken before the save, so a new row must come after 3 even though 2 has just
    // been freed. The next check also fixes that new rows are numbered in list order.
    QVERIFY(nova > 3);
    QVERIFY(depois.at(2).id > nova);
    // Trimming touches the ends only: the three spaces inside the name survive.
    QCOMPARE(linha(nova), QStringLiteral("7|seguro|Porto   Seguro|42.10|2026-02|12|0"));
    // Descrição só de espaços e começo vazio gravados como texto vazio, nunca NULL
    QCOMPARE(linha(depois.at(2).id), QStringLiteral("7|luz||1.00||0|1"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE descricao IS NULL OR inicio IS NULL")), 0);
    // Four rows: the updated 1, the two new ones and the untouched 3 of contract 8.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 4);

    // Gravar de novo a lista lida não muda nada nem duplica
    QVERIFY(Lancamentos::salvarEncargos(7, depois, &erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 4);
    QCOMPARE(linha(nova), QStringLiteral("7|seguro|Porto   Seguro|42.10|2026-02|12|0"));
}

void TstEncargos::salvarListaVaziaApagaTudo()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    gravadasDeExemplo();
    QVERIFY(Lancamentos::salvarEncargos(7, {}));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE id_contrato = 7")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE id_contrato = 8")), 1);

    // Sem número de contrato nada é gravado
    QString erro;
    // Contract 0 is refused before anything is written; the one row counted afterwards is the one
    // of contract 8.
    QVERIFY(!Lancamentos::salvarEncargos(0, {encargo(0, QStringLiteral("extra"), QString(), 10, QString(), 0, true)}, &erro));
    QCOMPARE(erro, QStringLiteral("O contrato ainda não foi gravado."));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 1);
}

void TstEncargos::falhaParaEDesfazComAChamadora_data()
{
    // Each value is placed in the trigger text and names the kind of statement that will fail.
    QTest::addColumn<QString>("evento");
    QTest::newRow("apagar") << "DELETE";
    QTest::newRow("mudar") << "UPDATE";
    QTest::newRow("incluir") << "INSERT";
}

void TstEncargos::falhaParaEDesfazComAChamadora()
{
    // The three rows together fix the order of a save: delete what left the list, update what
    // stayed, insert what is new. Blocking DELETE leaves both rows of contract 7; blocking UPDATE
    // leaves row 1 alone and unchanged; blocking INSERT leaves row 1 alone but already changed.
    QFETCH(QString, evento);
    BancoTeste banco;
    QVERIFY(banco.ok());
    gravadasDeExemplo();
    const QString antes1 = linha(1), antes2 = linha(2);
    // Created after the sample rows, or the INSERT case would block them too. RAISE(ABORT) undoes
    // just the failing statement and keeps the transaction open with its earlier changes, which is
    // the half-done state examined below.
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE %1 ON contrato_encargos "
                                    "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")
                         .arg(evento));

    // The save runs inside a transaction opened here on the default connection, so undoing it is
    // up to this caller.
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.transaction());
    QList<Encargo> lista;
    lista << encargo(1, QStringLiteral("iptu"), QStringLiteral("Carnê novo"), 130, QStringLiteral("2027-03"), 10, true)
          << encargo(0, QStringLiteral("extra"), QStringLiteral("Nova"), 10, QString(), 0, true);
    QString erro;
    QVERIFY(!Lancamentos::salvarEncargos(7, lista, &erro));
    QVERIFY2(erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
    // Parou na primeira falha; o que veio antes dela só some com a transação desfeita
    if (evento == QLatin1String("DELETE"))
        QCOMPARE(linha(1), antes1);
    else
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE id = 2")), 0);
    if (evento == QLatin1String("INSERT"))
        QVERIFY(linha(1) != antes1);
    // Two rows if the delete of row 2 was blocked; otherwise that delete went through and row 1 is
    // left.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE id_contrato = 7")),
             evento == QLatin1String("DELETE") ? 2 : 1);
    // The trigger was created before the transaction and outlives the rollback; what follows only
    // reads, so it does not fire.
    QVERIFY(db.rollback());

    // Desfeita a transação de quem chamou, fica o que havia
    QCOMPARE(linha(1), antes1);
    QCOMPARE(linha(2), antes2);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 3);
}

void TstEncargos::descreverParcelas_data()
{
    QTest::addColumn<int>("parcelas");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("texto"); // "%mes+N" = o mês atual mais N meses
    QTest::newRow("zero") << 0 << "2027-03" << "enquanto durar o contrato";
    QTest::newRow("negativa") << -2 << "2027-03" << "enquanto durar o contrato";
    QTest::newRow("zero sem inicio") << 0 << "" << "enquanto durar o contrato";
    // The last month is the start plus the instalments minus one, so a single instalment ends in
    // its own starting month.
    QTest::newRow("uma") << 1 << "2027-03" << "1 parcela, até 03/2027";
    QTest::newRow("dez") << 10 << "2027-03" << "10 parcelas, até 12/2027";
    QTest::newRow("tres") << 3 << "2025-03" << "3 parcelas, até 05/2025";
    // November 2025 plus 11 months is October 2026.
    QTest::newRow("vira o ano") << 12 << "2025-11" << "12 parcelas, até 10/2026";
    // With an unreadable start the count is still written and the month stays blank, trailing
    // space included.
    QTest::newRow("mes invalido") << 3 << "2025-13" << "3 parcelas, até ";
    QTest::newRow("dez sem inicio") << 10 << "" << "10 parcelas, até %mes+9";
    QTest::newRow("uma sem inicio") << 1 << "" << "1 parcela, até %mes+0";
}

void TstEncargos::descreverParcelas()
{
    QFETCH(int, parcelas);
    QFETCH(QString, inicio);
    QFETCH(QString, texto);
    // Turns the marker into a real month: for "%mes+9" the five characters of "%mes+" are skipped
    // and the 9 is added to the current month. The number must end the text, because everything
    // after the marker is converted at once. Rows without a marker are compared as they stand.
    const int marca = texto.indexOf(QStringLiteral("%mes+"));
    if (marca >= 0) {
        const QDate hoje = QDate::currentDate();
        const int n = texto.mid(marca + 5).toInt();
        texto = texto.left(marca) + QDate(hoje.year(), hoje.month(), 1).addMonths(n).toString(QStringLiteral("MM/yyyy"));
    }
    Encargo e;
    e.parcelas = parcelas;
    e.inicio = inicio;
    QCOMPARE(Lancamentos::descreverParcelas(e), texto);
}

void TstEncargos::ficaComProprietario()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(Lancamentos::tipoFicaComProprietario(QStringLiteral("iptu")));
    QVERIFY(!Lancamentos::tipoFicaComProprietario(QStringLiteral("seguro")));
    QVERIFY(!Lancamentos::tipoFicaComProprietario(QStringLiteral("servico")));
    // An unknown type counts as staying with the owner, the same answer as for "iptu".
    QVERIFY(Lancamentos::tipoFicaComProprietario(QStringLiteral("nao_existe")));
}

// Runs without a GUI application, so tests added here cannot open widgets.
QTEST_GUILESS_MAIN(TstEncargos)
#include "tst_encargos.moc"

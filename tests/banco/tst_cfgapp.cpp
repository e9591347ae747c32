/*
 * Checks the settings that CfgApp keeps in cfg_app and the sort expression that DbLocal builds for
 * names. Tests that need a database create a local BancoTeste, so each data row starts from an
 * empty one. The test without a database closes the connection itself and expects the default
 * back.
 */
#include "BancoTeste.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"

#include <QSqlQuery>
#include <QTest>

class TstCfgApp : public QObject
{
    Q_OBJECT

private slots:
    void valoresEPadroes();
    void semBancoAberto();
    void tema();
    void ordemAlfabetica_data();
    void ordemAlfabetica();
};

void TstCfgApp::valoresEPadroes()
{
    BancoTeste b;
    QVERIFY(b.ok());
    QCOMPARE(CfgApp::valor(QStringLiteral("repasse_dia"), QStringLiteral("10")), QStringLiteral("10"));
    CfgApp::salvar(QStringLiteral("repasse_dia"), QStringLiteral("5"));
    // Saving the same key again replaces the value; the count below shows that no second row
    // appears.
    CfgApp::salvar(QStringLiteral("repasse_dia"), QStringLiteral("15"));
    QCOMPARE(CfgApp::valor(QStringLiteral("repasse_dia"), QStringLiteral("10")), QStringLiteral("15"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave = 'repasse_dia'")), 1);
    // vazio salvo é vazio, não o padrão; NULL também
    CfgApp::salvar(QStringLiteral("menu_posicao"), QString(""));
    // QCOMPARE treats null and empty strings as equal, so this shows only that "direita" was not
    // returned.
    QCOMPARE(CfgApp::valor(QStringLiteral("menu_posicao"), QStringLiteral("direita")), QString());
    BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('nulo', NULL)"));
    QCOMPARE(CfgApp::valor(QStringLiteral("nulo"), QStringLiteral("padrao")), QString());
    // chave com aspas não muda o SQL
    CfgApp::salvar(QStringLiteral("a'b"), QStringLiteral("x'); DROP TABLE cfg_app; --"));
    // Reading the text back also shows that cfg_app was not dropped.
    QCOMPARE(CfgApp::valor(QStringLiteral("a'b")), QStringLiteral("x'); DROP TABLE cfg_app; --"));
}

void TstCfgApp::semBancoAberto()
{
    DbLocal::fechar();
    // Must be registered before the calls. It also makes the test fail if no warning is issued at
    // all.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(CfgApp::valor(QStringLiteral("x"), QStringLiteral("padrão")), QStringLiteral("padrão"));
    // Nothing is returned to check; the call just has to come back without a database.
    CfgApp::salvar(QStringLiteral("x"), QStringLiteral("y"));
}

void TstCfgApp::tema()
{
    BancoTeste b;
    QVERIFY(b.ok());
    QCOMPARE(CfgApp::tema(), QString());
    CfgApp::salvarTema(QStringLiteral("escuro"));
    QCOMPARE(CfgApp::tema(), QStringLiteral("escuro"));
    QCOMPARE(CfgApp::valor(QStringLiteral("tema")), QStringLiteral("escuro"));
}

void TstCfgApp::ordemAlfabetica_data()
{
    QTest::addColumn<QStringList>("nomes");
    QTest::addColumn<QStringList>("ordem");
    // Leading spaces do not count: "  carla" falls between Bruno and Élida.
    QTest::newRow("acentos e caixa")
        << QStringList{QStringLiteral("Ana"), QStringLiteral("álvaro"), QStringLiteral("Bruno"), QStringLiteral("  carla"),
                       QStringLiteral("Élida"), QStringLiteral("ana")}
        << QStringList{QStringLiteral("álvaro"), QStringLiteral("Ana"), QStringLiteral("ana"), QStringLiteral("Bruno"),
                       QStringLiteral("  carla"), QStringLiteral("Élida")};
    // Mãe sorts beside Mae and ahead of maestro, while MÃE, with its capital accented letter
    // inside the word, comes after maestro.
    QTest::newRow("maiúscula acentuada no meio")
        << QStringList{QStringLiteral("MÃE"), QStringLiteral("maestro"), QStringLiteral("Mãe"), QStringLiteral("Mae")}
        << QStringList{QStringLiteral("Mae"), QStringLiteral("Mãe"), QStringLiteral("maestro"), QStringLiteral("MÃE")};
    QTest::newRow("vazio primeiro") << QStringList{QStringLiteral("Bia"), QString(""), QStringLiteral("Ângela")}
                                    << QStringList{QString(""), QStringLiteral("Ângela"), QStringLiteral("Bia")};
}

void TstCfgApp::ordemAlfabetica()
{
    QFETCH(QStringList, nomes);
    QFETCH(QStringList, ordem);
    BancoTeste b;
    QVERIFY(b.ok());
    int id = 1;
    for (const QString &n : nomes)
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {id++, n});
    // nome é NOT NULL DEFAULT '': o nome que falta chega vazio
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id) VALUES (?)"), {id++});
    QSqlQuery q(QStringLiteral("SELECT nome FROM pessoas ORDER BY ") + DbLocal::ordemAlfabetica(QStringLiteral("nome")));
    QStringList obtida;
    // Consumes the first row, which must be a nameless one, before the loop collects the rest.
    QVERIFY(q.next());
    QVERIFY(q.value(0).isNull() || q.value(0).toString().isEmpty()); // NULL e vazio primeiro
    while (q.next())
        obtida << q.value(0).toString();
    // Drops the other empty names, since QString() equals an empty string. In "vazio primeiro" two
    // rows are empty: one was consumed above, one goes here, and Ângela and Bia remain.
    obtida.removeAll(QString());
    QStringList esperada = ordem;
    esperada.removeAll(QString());
    QCOMPARE(obtida, esperada);
}

QTEST_MAIN(TstCfgApp)
#include "tst_cfgapp.moc"

/*
 * Feeds batches of texts to Agrupador and checks the resulting order against a QCollator set up in
 * the test. montar() fills a Chaves object first, and its comparar() then takes indexes into that
 * batch rather than texts; dasListas() compares two texts directly or returns positions. Data rows
 * cover chosen cases and a random batch covers combinations nobody listed. Tests that use Chaves
 * also check peloCollator(), so a batch that took the other path fails even when its order is
 * right.
 */
#include "comuns/Agrupador.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

// O agrupador das listas: as chaves montadas aqui dão sempre a ordem do QCollator pt_BR (sem caixa,
// números pelo valor), pelo caminho curto ou pelas chaves do próprio QCollator.
class TstAgrupador : public QObject
{
    Q_OBJECT

    static QCollator collator()
    {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }
    // Only the sign of a comparison carries meaning, so -7 and -1 both become -1 before results
    // from two sources are compared.
    static int sinal(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

    // Cada par da leva comparado pelas chaves e pelo QCollator
    static void conferirLeva(const QStringList &textos, bool peloCollator)
    {
        const QCollator c = collator();
        // The views point into the strings of textos, which must stay alive and unchanged while
        // they are in use.
        std::vector<QStringView> vistas(textos.cbegin(), textos.cend());
        Agrupador agrupador;
        Agrupador::Chaves chaves;
        agrupador.montar(vistas, &chaves);
        QCOMPARE(chaves.tamanho(), int(textos.size()));
        // Without this check, a batch that fell back to QCollator would be compared with QCollator
        // itself and prove nothing about the short path.
        QCOMPARE(chaves.peloCollator(), peloCollator);
        // Every ordered pair is visited, including a text with itself, so equality and both
        // directions are covered.
        for (int a = 0; a < textos.size(); ++a)
            for (int b = 0; b < textos.size(); ++b)
                if (sinal(chaves.comparar(a, b)) != sinal(c.compare(textos.at(a), textos.at(b))))
                    QFAIL(qPrintable(QStringLiteral("\"%1\" x \"%2\": chaves %3, QCollator %4")
                                         .arg(textos.at(a), textos.at(b))
                                         .arg(chaves.comparar(a, b))
                                         .arg(c.compare(textos.at(a), textos.at(b)))));
    }

private Q_SLOTS:
    void caminhoCurtoLigado() { QVERIFY(Agrupador::caminhoCurto()); }

    void ordem_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("esperado");
        QTest::newRow("número pelo valor") << "Apto 9" << "Apto 10" << -1;
        QTest::newRow("sem caixa") << "apto 1" << "Apto 1" << 0;
        QTest::newRow("zero à esquerda") << "Sala 01" << "Sala 1" << 0;
        QTest::newRow("acento depois da base") << "Joao" << "João" << -1;
        // The third letter decides, s before u. If the accent counted first, É would come after E
        // and the result would be 1.
        QTest::newRow("acento só no empate") << "Édson" << "Eduardo" << -1;
        QTest::newRow("cedilha") << "Conceicao" << "Conceição" << -1;
        QTest::newRow("espaço antes da letra") << "Casa 1" << "Casa1" << -1;
        QTest::newRow("vazio primeiro") << "" << "a" << -1;
        QTest::newRow("prefixo primeiro") << "Lote" << "Lote 2" << -1;
        QTest::newRow("número antes de letra") << "Bloco 2" << "Bloco A" << -1;
        // The first difference is the hyphen against the space, and the space sorts first, hence
        // 1.
        QTest::newRow("sinal antes de número") << "Rua-1" << "Rua 1" << 1;
    }
    void ordem()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, esperado);
        const std::vector<QStringView> textos = {a, b};
        Agrupador agrupador;
        Agrupador::Chaves chaves;
        agrupador.montar(textos, &chaves);
        QVERIFY(!chaves.peloCollator());
        QCOMPARE(sinal(chaves.comparar(0, 1)), esperado);
        QCOMPARE(sinal(chaves.comparar(1, 0)), -esperado);
        // Checks the expected value in the table itself against QCollator.
        QCOMPARE(sinal(collator().compare(a, b)), esperado);
        // Um a um, a mesma ordem
        QCOMPARE(Agrupador::dasListas().comparar(a, b), esperado);
        // No sinal() here: this comparar() has to return exactly -1, 0 or 1.
        QCOMPARE(Agrupador::dasListas().comparar(b, a), -esperado);
    }

    // A posição de cada texto na ordem: iguais (só a caixa muda) com a mesma, de 0 em diante, também fora do
    // caminho curto
    void posicoes_data()
    {
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QList<int>>("posicoes");
        // Sorted, the batch is "", A = a, Á, b. The tie shares 1 and the next text gets 2, with no
        // gap, so the input order reads 3, 1, 1, 2, 0.
        QTest::newRow("caixa, acento e vazio") << QStringList{"b", "A", "a", "Á", ""} << QList<int>{3, 1, 1, 2, 0};
        QTest::newRow("números pelo valor") << QStringList{"Apto 10", "apto 9", "Apto 9"} << QList<int>{1, 0, 0};
        QTest::newRow("fora do caminho curto") << QStringList{"⚠ b", "⚠ a", "⚠ A"} << QList<int>{1, 0, 0};
        QTest::newRow("nenhum") << QStringList{} << QList<int>{};
    }
    void posicoes()
    {
        QFETCH(QStringList, textos);
        QFETCH(QList<int>, posicoes);
        const std::vector<QStringView> vistas(textos.cbegin(), textos.cend());
        const std::vector<int> lidas = Agrupador::dasListas().posicoes(vistas);
        QCOMPARE(QList<int>(lidas.cbegin(), lidas.cend()), posicoes);
    }

    // Textos sorteados com as letras, acentos, algarismos e sinais do caminho curto: todos os pares
    void sorteadosPeloCaminhoCurto()
    {
        const QString letras = QStringLiteral("aAbBcCeEoOzZ áàâãäéêèíïóôõöúüçÇÁÃÉÍÓÕÚñÑýÿ0123456789 -./,()'&_#+");
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator sorteio(20240611);
        QStringList textos;
        for (int i = 0; i < 400; ++i) {
            QString t;
            // bounded(9) gives 0 to 8, so empty texts are drawn too.
            for (int n = int(sorteio.bounded(9)); n > 0; --n)
                t += letras.at(int(sorteio.bounded(quint32(letras.size()))));
            textos << t;
        }
        // Perto uns dos outros: mesmas letras com caixa, acento e zeros diferentes
        textos << QStringLiteral("Apto 010") << QStringLiteral("apto 10") << QStringLiteral("Ápto 10") << QStringLiteral("apto 1 0")
               << QStringLiteral("Açaí") << QStringLiteral("acai") << QStringLiteral("ACAÍ") << QStringLiteral("açai 2")
               << QStringLiteral("0") << QStringLiteral("00") << QStringLiteral("000001") << QStringLiteral("9999999999999999999999");
        // The 412 texts make 169744 pairs. The long run of nines exceeds 64 bits, so numbers
        // cannot be compared through a plain integer.
        conferirLeva(textos, false);
    }

    // Um texto fora do caminho curto leva a leva inteira ao QCollator, com a mesma ordem
    void foraDoCaminhoCurto_data()
    {
        QTest::addColumn<QString>("estranho");
        QTest::newRow("ß") << QStringLiteral("Straße");
        QTest::newRow("tabulação") << QStringLiteral("Apto\t1");
        QTest::newRow("espaço duro") << QStringLiteral("Apto\u00a01");
        QTest::newRow("acento solto") << QStringLiteral("Jose\u0301");
        QTest::newRow("fora do Latin-1") << QStringLiteral("Łódź");
        QTest::newRow("ordinal") << QStringLiteral("1ª vara");
    }
    void foraDoCaminhoCurto()
    {
        QFETCH(QString, estranho);
        // The companions resemble the odd texts: "José" pairs with the loose accent, "Strasse"
        // with ß and "1a vara" with the ordinal, where a difference in order is most likely to
        // show.
        conferirLeva({QStringLiteral("José"), estranho, QStringLiteral("Apto 2"), QStringLiteral("apto 10"), QStringLiteral("Strasse"),
                      QStringLiteral("1a vara")},
                     true);
    }
};

QTEST_GUILESS_MAIN(TstAgrupador)
#include "tst_agrupador.moc"

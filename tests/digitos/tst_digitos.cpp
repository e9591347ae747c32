/*
 * Checks the CPF and CNPJ validators and the digit filter with tables of one text and one expected
 * answer. Many rows start from a valid number and swap a single character through trocar(), so a
 * refusal can be traced to that character.
 */
#include "comum/digitos/OndrelDigitos.h"

#include <QTest>

namespace {
// Troca o caractere da posição por outro (código dado)
QString trocar(QString texto, int posicao, char16_t codigo)
{
    // The text was passed by value, so the caller's valid number stays intact for the next rows.
    // The position must lie inside the text.
    texto[posicao] = QChar(codigo);
    return texto;
}
} // namespace

class TstDigitos : public QObject
{
    Q_OBJECT

private slots:
    void cpf_data();
    void cpf();
    void cnpj_data();
    void cnpj();
    void soDigitos();
};

void TstDigitos::cpf_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("confere");
    const QString certo = QStringLiteral("52998224725");
    QTest::newRow("certo") << certo << true;
    QTest::newRow("verificador errado") << QStringLiteral("52998224724") << false;
    // The check digits do work out here: the first sum is 54, and 540 mod 11 is 1. Repeated digits
    // therefore need a rule of their own.
    QTest::newRow("todos iguais") << QStringLiteral("11111111111") << false;
    QTest::newRow("curto") << QStringLiteral("5299822472") << false;
    // The validator does not strip punctuation; soDigitos() turns this same text into the accepted
    // form.
    QTest::newRow("com pontos") << QStringLiteral("529.982.247-25") << false;
    // Códigos que a conta aceitaria: o do dígito mais 11 ('5' + 11 = '@') e os arábico-índicos
    QTest::newRow("dígito mais 11") << trocar(certo, 0, u'5' + 11) << false;
    // ';' is '0' + 11, so a plain code-minus-'0' sum modulo 11 would not notice the swap.
    QTest::newRow("';' no lugar do 0") << trocar(QStringLiteral("10000000019"), 1, u';') << false;
    QTest::newRow("arábico-índico") << trocar(certo, 2, 0x0660 + 9) << false;
    QTest::newRow("arábico-índico no verificador") << trocar(certo, 10, 0x0660 + 5) << false;
    QTest::newRow("largura total") << trocar(certo, 3, 0xFF10 + 9) << false;
}

void TstDigitos::cpf()
{
    QFETCH(QString, texto);
    QFETCH(bool, confere);
    QCOMPARE(OndrelDigitos::cpfConfere(texto), confere);
}

void TstDigitos::cnpj_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("confere");
    const QString certo = QStringLiteral("11222333000181");
    const QString alfa = QStringLiteral("12ABC34501DE35");
    QTest::newRow("certo") << certo << true;
    // Letters count as their code minus 48, so 'A' is 17. The first weighted sum is 459, which
    // leaves 8 modulo 11 and gives the check digit 3.
    QTest::newRow("alfanumérico") << alfa << true;
    QTest::newRow("verificador errado") << QStringLiteral("11222333000182") << false;
    QTest::newRow("todos iguais") << QStringLiteral("00000000000000") << false;
    QTest::newRow("minúscula") << QStringLiteral("12abc34501DE35") << false;
    // Letters are accepted in the body only; the last two positions must be digits.
    QTest::newRow("letra no verificador") << trocar(certo, 13, u'A') << false;
    QTest::newRow("dígito mais 11") << trocar(certo, 0, u'1' + 11) << false;
    QTest::newRow("arábico-índico") << trocar(certo, 4, 0x0660 + 3) << false;
    QTest::newRow("letra acentuada") << trocar(alfa, 2, u'Á') << false;
    QTest::newRow("largura total") << trocar(certo, 5, 0xFF10 + 3) << false;
    QTest::newRow("curto") << QStringLiteral("1122233300018") << false;
}

void TstDigitos::cnpj()
{
    QFETCH(QString, texto);
    QFETCH(bool, confere);
    QCOMPARE(OndrelDigitos::cnpjConfere(texto), confere);
}

void TstDigitos::soDigitos()
{
    QCOMPARE(OndrelDigitos::soDigitos(QStringLiteral("529.982.247-25")), QStringLiteral("52998224725"));
    // Only ASCII digits survive: the Arabic-Indic five, the ';' and the full-width three are
    // dropped, although Unicode classes two of them as digits.
    QCOMPARE(OndrelDigitos::soDigitos(QString(QChar(0x0665)) + QStringLiteral("1;2") + QChar(0xFF13)), QStringLiteral("12"));
}

QTEST_MAIN(TstDigitos)
#include "tst_digitos.moc"

/*
 * Checks the PIX key field from outside: the type selector and text box it exposes, what definir()
 * puts in them, what tipo() and chave() read back, and what validar() writes through its two
 * output pointers. The data-driven tests fill a fresh CampoPix through definir() and compare the
 * result with the row. The output strings start with old text where clearing them matters, so a
 * validar() that leaves them untouched fails. The last test counts mudou across changes made by
 * hand and by code.
 */
#include "comuns/CampoPix.h"
#include "suporte/Interacao.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// O campo de chave PIX: tipos, leitura e as mensagens da conferência.
class TstCampoPix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void montagem();
    void definirEscolheOTipo_data();
    void definirEscolheOTipo();
    void chaveEmBrancoQuerDizerSemPix();
    void validar_data();
    void validar();
    void avisaCadaMudanca();
};

void TstCampoPix::montagem()
{
    CampoPix campo;
    QComboBox *tipo = campo.seletorDeTipo();
    QCOMPARE(tipo->count(), 5);
    const QStringList nomes = {"CPF", "CNPJ", "Celular", "E-mail", "Chave aleatória"};
    const QStringList codigos = {"cpf", "cnpj", "celular", "email", "aleatoria"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(tipo->itemText(i), nomes.at(i));
        // The visible name and the stored code are paired by index, so reordering one list without
        // the other breaks the selection by code.
        QCOMPARE(tipo->itemData(i).toString(), codigos.at(i));
    }
    QCOMPARE(tipo->currentIndex(), 0);
    QCOMPARE(campo.campoChave()->placeholderText(), QString("deixe em branco para cobrar sem PIX"));
    QCOMPARE(campo.campoChave()->toolTip(),
             QString("A chave PIX da conta que recebe. Vai no botão \"Pagar com PIX\" dos avisos de cobrança."));
    QCOMPARE(campo.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

void TstCampoPix::definirEscolheOTipo_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nome");
    QTest::newRow("email") << "email" << "E-mail";
    QTest::newRow("aleatoria") << "aleatoria" << "Chave aleatória";
    // Codes match by exact case. One that is not found selects the first entry, CPF, instead of
    // keeping the earlier choice.
    QTest::newRow("maiúsculas não casam") << "EMAIL" << "CPF";
    QTest::newRow("desconhecido") << "boleto" << "CPF";
    QTest::newRow("vazio") << "" << "CPF";
}

void TstCampoPix::definirEscolheOTipo()
{
    QFETCH(QString, codigo);
    QFETCH(QString, nome);
    CampoPix campo;
    // Starts from CNPJ so that the rows expecting CPF prove a real move back to the first entry,
    // not the initial state of a new field.
    campo.definir("cnpj", "x");
    campo.definir(codigo, "  chave  ");
    QCOMPARE(campo.seletorDeTipo()->currentText(), nome);
    // The box keeps the spaces exactly as given; the trimming happens when chave() reads it.
    QCOMPARE(campo.campoChave()->text(), QString("  chave  "));
    QCOMPARE(campo.chave(), QString("chave"));
}

void TstCampoPix::chaveEmBrancoQuerDizerSemPix()
{
    CampoPix campo;
    campo.definir("email", "   ");
    // The selector was set to e-mail, yet tipo() answers empty while the key is blank: three
    // spaces count as no key.
    QVERIFY(campo.tipo().isEmpty());
    QString normalizada = "antiga";
    QString erro;
    // A blank key is accepted, with both outputs empty, so a true return does not mean there is a
    // key to use.
    QVERIFY(campo.validar(&normalizada, &erro));
    QVERIFY(normalizada.isEmpty());
    QVERIFY(erro.isEmpty());
    campo.definir("email", "ana@x.com");
    QCOMPARE(campo.tipo(), QString("email"));
}

void TstCampoPix::validar_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("normalizada");
    QTest::addColumn<QString>("erro");
    QTest::newRow("cpf") << "cpf" << "529.982.247-25" << "52998224725" << "";
    QTest::newRow("cpf errado") << "cpf" << "529.982.247-24" << "" << "CPF inválido. Confira os 11 números.";
    // Eleven equal digits satisfy the check-digit sum: for 111.111.111 the weighted sum is 54, 54
    // % 11 is 10, and 11 - 10 gives 1. They need a refusal of their own.
    QTest::newRow("cpf iguais") << "cpf" << "111.111.111-11" << "" << "CPF inválido. Confira os 11 números.";
    QTest::newRow("cnpj alfanumérico") << "cnpj" << "12.abc.345/01de-35" << "12ABC34501DE35" << "";
    // Same key as the accepted row with its last two digits swapped, 35 to 53, so the refusal
    // comes from the check digits and not from the length or the letters.
    QTest::newRow("cnpj errado") << "cnpj" << "12.ABC.345/01DE-53" << ""
                                 << "CNPJ inválido. Confira os 14 caracteres.";
    QTest::newRow("celular") << "celular" << "(49) 99999-0000" << "+5549999990000" << "";
    QTest::newRow("celular com 55") << "celular" << "+55 49 99999-0000" << "+5549999990000" << "";
    // Ten digits with no leading 9 after the area code: a landline, refused although the number is
    // well formed.
    QTest::newRow("fixo") << "celular" << "(49) 3333-4444" << ""
                          << "Celular inválido. Use DDD + número com o 9 (ex.: (49) 99999-0000).";
    QTest::newRow("email") << "email" << " Ana.Silva@Imob.COM.br " << "ana.silva@imob.com.br" << "";
    QTest::newRow("email errado") << "email" << "ana@imob" << "" << "E-mail inválido.";
    QTest::newRow("aleatória") << "aleatoria" << "123E4567-E89B-12D3-A456-426614174000"
                               << "123e4567-e89b-12d3-a456-426614174000" << "";
    QTest::newRow("aleatória curta") << "aleatoria" << "123e4567-e89b-12d3-a456" << ""
                                     << "Chave aleatória inválida. Ela tem 36 caracteres, no formato "
                                        "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (copie do app do banco).";
}

void TstCampoPix::validar()
{
    QFETCH(QString, codigo);
    QFETCH(QString, chave);
    QFETCH(QString, normalizada);
    QFETCH(QString, erro);
    CampoPix campo;
    campo.definir(codigo, chave);
    QString lida = "antiga";
    QString erroLido;
    // The row's error text also decides the expected return: an empty message means validar() must
    // accept.
    QCOMPARE(campo.validar(&lida, &erroLido), erro.isEmpty());
    // On refusal the expected key is empty, so the old text must be wiped and not left for a
    // caller to use.
    QCOMPARE(lida, normalizada);
    QCOMPARE(erroLido, erro);
}

void TstCampoPix::avisaCadaMudanca()
{
    CampoPix campo;
    QSignalSpy mudou(&campo, &CampoPix::mudou);
    campo.seletorDeTipo()->setCurrentIndex(3);
    QCOMPARE(mudou.count(), 1);
    Interacao::digitar(campo.campoChave(), "ané");
    // One signal for each character typed: 1 from the selector plus 3 makes 4.
    QCOMPARE(mudou.count(), 4);
    campo.definir("cpf", "123");
    // definir() changes both parts here, index 3 to 0 and the text to 123, and each change signals
    // once: 4 + 2 = 6.
    QCOMPARE(mudou.count(), 6);
}

QTEST_MAIN(TstCampoPix)
#include "tst_campopix.moc"

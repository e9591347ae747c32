#include "comum/pix/OndrelPix.h"

#include <QTest>

// Tipos e normalização das chaves PIX.
class TstOndrelPix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tipos();
    void normalizar_data();
    void normalizar();
    void erroFicaIntocadoNoSucesso();
};

void TstOndrelPix::tipos()
{
    QCOMPARE(OndrelPix::nomeDoTipo(OndrelPix::Aleatoria), QString("Chave aleatória"));
    QCOMPARE(OndrelPix::nomeDoTipo(OndrelPix::Email), QString("E-mail"));
    QVERIFY(OndrelPix::nomeDoTipo(static_cast<OndrelPix::TipoChave>(7)).isEmpty());
    QCOMPARE(OndrelPix::codigoDoTipo(OndrelPix::Celular), QString("celular"));
    QCOMPARE(OndrelPix::codigoDoTipo(static_cast<OndrelPix::TipoChave>(-1)), QString("cpf"));
    QCOMPARE(OndrelPix::tipoDoCodigo("aleatoria"), OndrelPix::Aleatoria);
    QCOMPARE(OndrelPix::tipoDoCodigo("email"), OndrelPix::Email);
    QCOMPARE(OndrelPix::tipoDoCodigo("CNPJ"), OndrelPix::Cpf);
    QCOMPARE(OndrelPix::tipoDoCodigo(""), OndrelPix::Cpf);
    QCOMPARE(int(OndrelPix::Cpf), 0);
    QCOMPARE(int(OndrelPix::Aleatoria), 4);
}

void TstOndrelPix::normalizar_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("erro");
    const QString cpf("CPF inválido. Confira os 11 números.");
    const QString cnpj("CNPJ inválido. Confira os 14 caracteres.");
    const QString cel("Celular inválido. Use DDD + número com o 9 (ex.: (49) 99999-0000).");
    const QString mail("E-mail inválido.");
    QTest::newRow("cpf pontuado") << 0 << " 529.982.247-25 " << "52998224725" << "";
    QTest::newRow("cpf iguais") << 0 << "11111111111" << "" << cpf;
    QTest::newRow("cpf 10 dígitos") << 0 << "5299822472" << "" << cpf;
    QTest::newRow("cnpj minúsculo") << 1 << "12.abc.345/01de-35" << "12ABC34501DE35" << "";
    QTest::newRow("cnpj numérico") << 1 << "11.222.333/0001-81" << "11222333000181" << "";
    QTest::newRow("cnpj letras no fim") << 1 << "12ABC34501DEAB" << "" << cnpj;
    QTest::newRow("cnpj iguais") << 1 << "00000000000000" << "" << cnpj;
    QTest::newRow("celular com 55") << 2 << "55 (49) 99999-0000" << "+5549999990000" << "";
    QTest::newRow("celular sem 55") << 2 << "49999990000" << "+5549999990000" << "";
    QTest::newRow("fixo de 10") << 2 << "4933334444" << "" << cel;
    QTest::newRow("12 começando com 55") << 2 << "559999990000" << "" << cel;
    QTest::newRow("11 sem o 9") << 2 << "49899990000" << "" << cel;
    QTest::newRow("email minúsculo") << 3 << "ANA@IMOB.COM" << "ana@imob.com" << "";
    QTest::newRow("email de 77") << 3 << QString(68, 'a') + "@imob.com" << QString(68, 'a') + "@imob.com" << "";
    QTest::newRow("email de 78") << 3 << QString(69, 'a') + "@imob.com" << "" << mail;
    QTest::newRow("email sem arroba") << 3 << "ana.imob.com" << "" << mail;
    QTest::newRow("aleatória maiúscula") << 4 << "123E4567-E89B-12D3-A456-426614174000"
                                         << "123e4567-e89b-12d3-a456-426614174000" << "";
    QTest::newRow("tipo desconhecido") << 9 << "x" << "" << "Tipo de chave desconhecido.";
}

void TstOndrelPix::normalizar()
{
    QFETCH(int, tipo);
    QFETCH(QString, chave);
    QFETCH(QString, esperado);
    QFETCH(QString, erro);
    QString lido;
    QCOMPARE(OndrelPix::normalizarChave(static_cast<OndrelPix::TipoChave>(tipo), chave, &lido), esperado);
    QCOMPARE(lido, erro);
    QCOMPARE(OndrelPix::normalizarChave(static_cast<OndrelPix::TipoChave>(tipo), chave), esperado);
}

void TstOndrelPix::erroFicaIntocadoNoSucesso()
{
    QString erro = "de antes";
    QCOMPARE(OndrelPix::normalizarChave(OndrelPix::Cpf, "52998224725", &erro), QString("52998224725"));
    QCOMPARE(erro, QString("de antes"));
}

QTEST_GUILESS_MAIN(TstOndrelPix)
#include "tst_ondrelpix.moc"

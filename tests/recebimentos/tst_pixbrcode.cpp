/*
 * Checks which Pix copy-and-paste code comes out for a charge, and when none does. Each test opens
 * its own BancoTeste, saves accounts through ContasRecebimento and asks PixBrCode for the code of
 * a reference, a month and an amount in centavos. A reference starting with "U-" leads to the
 * condominium of that quota, while the others used here lead to the agency, which is group 0. One
 * test pins the whole text; others build the expected text with OndrelPix, so they check which
 * key, name and city were chosen. An empty string means there is no Pix.
 */
#include "comum/pix/OndrelPix.h"
#include "recebimentos/ContasRecebimento.h"
#include "recebimentos/PixBrCode.h"
#include "suporte/BancoTeste.h"

#include <QTest>

// O PIX de uma cobrança: o grupo que recebe, a conta padrão dele e o nome e a cidade que valem.
class TstPixBrCode : public QObject
{
    Q_OBJECT

private:
    static int conta(int grupo, const QString &tipo, const QString &pixTipo, const QString &chave,
                     const QString &recebedor = QString(), const QString &cidade = QString())
    {
        ContasRecebimento::Conta c;
        c.idGrupo = grupo;
        c.tipo = tipo;
        c.pixTipo = pixTipo;
        c.pixChave = chave;
        c.recebedor = recebedor;
        c.cidade = cidade;
        // Only warns, because QVERIFY contains a bare return and does not compile in a function
        // that returns int. A failed save therefore shows up later, in the checks of the test that
        // needed the account.
        if (!ContasRecebimento::salvar(c))
            qWarning("conta não gravada");
        // The id is read from the same object that was given to salvar, and semPix needs it to
        // switch that account off.
        return c.id;
    }
    // A imobiliária, o condomínio 5 ("Condomínio Residencial Jardim das Flores", Florianópolis) com a
    // unidade 50 e a cota 500, e o grupo 6 sem nome nem cidade com a cota 600
    static void montar()
    {
        // The accents matter: the tests expect "Imobiliaria" and "Sao Paulo", so this row also
        // exercises the cleaning of the name and the city.
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, cidade) VALUES (1, 'Imobiliária Exemplo Ltda', 'São Paulo')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cidade) VALUES (5, 'condominio', "
                                        "'Condomínio Residencial Jardim das Flores', 'Florianópolis'), (6, 'condominio', '', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES (50, 5, 'apartamento', '101'), "
                                        "(60, 6, 'apartamento', '1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (500, 50, 0), (600, 60, 0)"));
    }

private slots:
    void contratoComAContaDaImobiliaria()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(0, QStringLiteral("pix"), QStringLiteral("cnpj"), QStringLiteral("12ABC34501DE35"));
        // Each field is a two-digit tag, a two-digit length and the value: 5407 announces the
        // seven characters of 1234.56, which is 123456 centavos, and 5924 the 24 characters of the
        // name. The identifier drops the hyphens and puts an M before the month, so "C-10" and
        // "2026-01" give C10M202601. The last four characters are a checksum over all that
        // precedes them, so any change in the text changes them too.
        QCOMPARE(PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-10"), QStringLiteral("2026-01"), 123456),
                 QStringLiteral("00020126360014br.gov.bcb.pix011412ABC34501DE3552040000530398654071234.565802BR5924Imobiliaria "
                                "Exemplo Ltda6009Sao Paulo62140510C10M2026016304B637"));
        // Um centavo leva "0.01"; zero ou menos não tem PIX
        QVERIFY(PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-10"), QStringLiteral("2026-01"), 1).contains(QStringLiteral("54040.01")));
        QVERIFY(PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-10"), QStringLiteral("2026-01"), 0).isEmpty());
        QVERIFY(PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-10"), QStringLiteral("2026-01"), -5).isEmpty());
        // O teste dos avisos ("C-0") também usa a conta da imobiliária
        QVERIFY(!PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-0"), QStringLiteral("2026-01"), 100).isEmpty());
        // A mesma cobrança dá sempre o mesmo código
        QCOMPARE(PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-10"), QStringLiteral("2026-02"), 500),
                 PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-10"), QStringLiteral("2026-02"), 500));
    }

    void recebedorECidadeDaConta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(0, QStringLiteral("automatica"), QStringLiteral("email"), QStringLiteral("ana@imob.com"),
              QStringLiteral("Ana Souza"), QStringLiteral("Lages"));
        // The name and city saved with the account win over those montar put in meu_cadastro,
        // "Imobiliária Exemplo Ltda" and "São Paulo".
        const QString esperado = OndrelPix::montarCopiaECola(QStringLiteral("ana@imob.com"), QStringLiteral("Ana Souza"),
                                                             QStringLiteral("Lages"), 9900, QStringLiteral("C7M202603"));
        QCOMPARE(PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-7"), QStringLiteral("2026-03"), 9900), esperado);
    }

    void cotaComAContaDoCondominio()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // The agency has a usable key as well, so the result proves that the quota takes its own
        // condominium's account and not this one.
        conta(0, QStringLiteral("pix"), QStringLiteral("cpf"), QStringLiteral("52998224725"));
        conta(5, QStringLiteral("pix"), QStringLiteral("email"), QStringLiteral("sindico@flores.com"));
        // Nome e cidade do grupo, limpos e cortados em 25 e 15
        const QString p = PixBrCode::copiaEColaDaCobranca(QStringLiteral("U-500"), QStringLiteral("2026-01"), 45000);
        QCOMPARE(p, OndrelPix::montarCopiaECola(QStringLiteral("sindico@flores.com"), QStringLiteral("Condominio Residencial Ja"),
                                                QStringLiteral("Florianopolis"), 45000, QStringLiteral("U500M202601")));
        // The cut falls inside "Jardim": "Condominio Residencial Ja" is exactly 25 characters.
        // "Florianopolis" has 13, below the limit of 15, and stays whole.
        QVERIFY(p.contains(QStringLiteral("5925Condominio Residencial Ja6013Florianopolis")));
    }

    void semPix_data()
    {
        QTest::addColumn<QString>("referencia");
        QTest::newRow("cota de condomínio só com caixa") << "U-500";
        // The "U-" prefix alone decides the route, so a quota that cannot be found gives no Pix
        // instead of falling back to the agency.
        QTest::newRow("U- com letras é a cota 0") << "U-abc";
        QTest::newRow("cota que não existe") << "U-999";
        QTest::newRow("u minúsculo é contrato, e a imobiliária não tem chave") << "u-500";
    }
    void semPix()
    {
        QFETCH(QString, referencia);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // A imobiliária com chave numa conta desativada e uma "caixa"; o condomínio 5 só com "caixa"
        const int desativada = conta(0, QStringLiteral("pix"), QStringLiteral("cpf"), QStringLiteral("52998224725"));
        conta(0, QStringLiteral("caixa"), QString(), QString());
        ContasRecebimento::alternarAtiva(desativada);
        // This account does carry a key, so it is the type "caixa" that rules it out, not a
        // missing key.
        conta(5, QStringLiteral("caixa"), QStringLiteral("cpf"), QStringLiteral("52998224725"));
        QVERIFY(PixBrCode::copiaEColaDaCobranca(referencia, QStringLiteral("2026-01"), 1000).isEmpty());
    }

    void grupoSemNomeNaoUsaOdaImobiliaria()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(0, QStringLiteral("pix"), QStringLiteral("cpf"), QStringLiteral("52998224725"));
        conta(6, QStringLiteral("pix"), QStringLiteral("celular"), QStringLiteral("+5549999990000"));
        // With the name and city of the group blank, the fixed texts RECEBEDOR and BRASIL fill the
        // fields. The agency's own name must not appear, since the money goes to the condominium's
        // key.
        QCOMPARE(PixBrCode::copiaEColaDaCobranca(QStringLiteral("U-600"), QStringLiteral("2026-01"), 100),
                 OndrelPix::montarCopiaECola(QStringLiteral("+5549999990000"), QStringLiteral("RECEBEDOR"),
                                             QStringLiteral("BRASIL"), 100, QStringLiteral("U600M202601")));
        // Um condomínio sem conta nenhuma vai sem PIX, mesmo com a imobiliária tendo a sua
        BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET ativo = 0 WHERE id_grupo = 6"));
        QVERIFY(PixBrCode::copiaEColaDaCobranca(QStringLiteral("U-600"), QStringLiteral("2026-01"), 100).isEmpty());
    }

    void semCadastroDaImobiliaria()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        conta(0, QStringLiteral("pix"), QStringLiteral("cpf"), QStringLiteral("52998224725"));
        // The account alone is not enough: without the row in meu_cadastro the agency's charge
        // gets no code, although its key is valid and active.
        BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro"));
        QVERIFY(PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-1"), QStringLiteral("2026-01"), 100).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstPixBrCode)
#include "tst_pixbrcode.moc"

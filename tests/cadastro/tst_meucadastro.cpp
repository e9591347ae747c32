#include "suporte/BancoTeste.h"

#include "cadastro/MeuCadastro.h"

#include <QDate>
#include <QTest>

Q_DECLARE_METATYPE(MeuCadastro::Campo)

class TstMeuCadastro : public QObject
{
    Q_OBJECT

private slots:
    void conferir_data();
    void conferir();
    void primeiraGravacaoCriaALinha();
    void gravaSempreALinhaDeMenorId();
};

void TstMeuCadastro::conferir_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("email");
    QTest::addColumn<MeuCadastro::Campo>("campo");
    QTest::addColumn<QString>("mensagem");
    const auto linha = [](const char *caso, const char *tipo, const char *nome, const char *doc, const char *email,
                          MeuCadastro::Campo campo, const char *msg) {
        QTest::newRow(caso) << QString::fromUtf8(tipo) << QString::fromUtf8(nome) << QString::fromUtf8(doc)
                            << QString::fromUtf8(email) << campo << QString::fromUtf8(msg);
    };
    using C = MeuCadastro::Campo;
    linha("PF sem documento", "PF", "Ana", "", "", C::Nenhum, "");
    linha("CPF com máscara", "PF", "Ana", "529.982.247-25", "", C::Nenhum, "");
    linha("CPF sem máscara", "PF", "Ana", "52998224725", "ana@x.com.br", C::Nenhum, "");
    linha("CPF errado", "PF", "Ana", "529.982.247-24", "", C::CpfCnpj, "CPF Inválido !");
    linha("CPF repetido", "PF", "Ana", "111.111.111-11", "", C::CpfCnpj, "CPF Inválido !");
    linha("CNPJ", "PJ", "Imob", "11.222.333/0001-81", "", C::Nenhum, "");
    linha("CNPJ alfanumérico", "PJ", "Imob", "12.abc.345/01de-35", "", C::Nenhum, "");
    linha("CNPJ errado", "PJ", "Imob", "11.222.333/0001-80", "", C::CpfCnpj, "CNPJ Inválido !");
    linha("CPF num PJ", "PJ", "Imob", "529.982.247-25", "", C::CpfCnpj, "CNPJ Inválido !");
    linha("e-mail", "PJ", "Imob", "", "imob@", C::Email, "E-mail Inválido !");
    linha("nome em branco", "PF", "   ", "529.982.247-24", "", C::Nome, "Preencha o nome da imobiliária.");
}

void TstMeuCadastro::conferir()
{
    QFETCH(QString, tipo);
    QFETCH(QString, nome);
    QFETCH(QString, documento);
    QFETCH(QString, email);
    QFETCH(MeuCadastro::Campo, campo);
    QFETCH(QString, mensagem);
    MeuCadastro::Dados d;
    d.tipoPessoa = tipo;
    d.nome = nome;
    d.cpfCnpj = documento;
    d.email = email;
    QString erro;
    QCOMPARE(MeuCadastro::conferir(d, &erro), campo);
    QCOMPARE(erro, mensagem);
}

void TstMeuCadastro::primeiraGravacaoCriaALinha()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QCOMPARE(MeuCadastro::carregar().id, 0);

    MeuCadastro::Dados d;
    d.tipoPessoa = QStringLiteral("PJ");
    d.nome = QStringLiteral("  Imobiliária  ");
    d.endereco.insert(QStringLiteral("uf"), QStringLiteral("SC"));
    QString erro;
    QVERIFY2(MeuCadastro::gravar(d, &erro), qPrintable(erro));
    QVERIFY(d.id > 0);
    const MeuCadastro::Dados lido = MeuCadastro::carregar();
    QCOMPARE(lido.id, d.id);
    QCOMPARE(lido.nome, QStringLiteral("Imobiliária"));
    QCOMPARE(lido.tipoPessoa, QStringLiteral("PJ"));
    QCOMPARE(lido.endereco.value(QStringLiteral("uf")), QStringLiteral("SC"));
    QCOMPARE(lido.inicioUso, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // Gravar de novo atualiza a mesma linha, sem mexer no início do uso
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET inicio_uso = '2020-01-02'"));
    d.nome = QStringLiteral("Outro nome");
    QVERIFY(MeuCadastro::gravar(d));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 1);
    QCOMPARE(MeuCadastro::carregar().inicioUso, QStringLiteral("2020-01-02"));
}

void TstMeuCadastro::gravaSempreALinhaDeMenorId()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, token_api) VALUES (9, 'Nove', ''), (4, 'Quatro', '')"));
    MeuCadastro::Dados d = MeuCadastro::carregar();
    QCOMPARE(d.id, 4);
    QCOMPARE(d.nome, QStringLiteral("Quatro"));

    // Uma linha menor chegou depois da carga (pela rede): a gravação vai para ela
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (2, 'Dois')"));
    d.nome = QStringLiteral("Gravado");
    QVERIFY(MeuCadastro::gravar(d));
    QCOMPARE(d.id, 2);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 2")).toString(), QStringLiteral("Gravado"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 4")).toString(), QStringLiteral("Quatro"));

    QVERIFY(MeuCadastro::gravarToken(d.id, QStringLiteral(" abc ")));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 2")).toString(), QStringLiteral("abc"));
    QString erro;
    QVERIFY(!MeuCadastro::gravarToken(77, QStringLiteral("x"), &erro));
    QCOMPARE(erro, QStringLiteral("Não foi possível guardar o token."));
}

QTEST_MAIN(TstMeuCadastro)
#include "tst_meucadastro.moc"

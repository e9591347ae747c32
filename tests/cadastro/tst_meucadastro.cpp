/*
 * Checks the registration record and the settings saved with it: validation of the data, choice of
 * the row to write, saving in one transaction, and the permission level that writing requires.
 * Tests that touch storage open a BancoTeste of their own first and stop if ok() fails. They write
 * through MeuCadastro and then read back through MeuCadastro, CfgApp and plain SQL, so a value is
 * confirmed by more than the call that stored it.
 */
#include "suporte/BancoTeste.h"

#include "banco/CfgApp.h"
#include "cadastro/MeuCadastro.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QTest>

// QTest columns and QFETCH carry values as QVariant, so the enum needs a metatype. The macro has
// to stand at global scope and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(MeuCadastro::Campo)

class TstMeuCadastro : public QObject
{
    Q_OBJECT

private slots:
    void conferir_data();
    void conferir();
    void primeiraGravacaoCriaALinha();
    void gravaSempreALinhaDeMenorId();
    void salvarGravaTudoNumaTransacao();
    void falhaNoMeioDesfazTudo_data();
    void falhaNoMeioDesfazTudo();
    void nivelNaPropriaOperacao_data();
    void nivelNaPropriaOperacao();
    // Qt Test runs this after every data row, even a failed one. The signed-in user outlives the
    // test body, so without signing out the level set by entrarCom would carry over to the next
    // row.
    void cleanup() { Usuarios::sair(); }
};

namespace {
// Document, e-mail and token stay at their defaults, which conferir() accepts as blank. Theme
// "oliva" and position "baixo" differ from the "ceu" and "esquerda" that other tests store
// beforehand, so a write or a rollback shows up in the comparison.
MeuCadastro::Ficha fichaValida()
{
    MeuCadastro::Ficha f;
    f.dados.nome = QStringLiteral("Imobiliária Sul");
    f.dados.endereco.cidade = QStringLiteral("Laguna");
    f.tema = QStringLiteral("oliva");
    f.posicaoMenu = QStringLiteral("baixo");
    return f;
}

// Entra com um usuário comum que tem o nível dado em "configuracoes"
bool entrarCom(int nivel)
{
    const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
    BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                    "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                     {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("configuracoes"), nivel}})});
    // The level is read back after sign-in, so a permission that did not survive the JSON stops
    // the test here and cannot pass as a refusal further on.
    return Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s")) && Usuarios::nivel(QStringLiteral("configuracoes")) == nivel;
}
} // namespace

void TstMeuCadastro::conferir_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("email");
    QTest::addColumn<MeuCadastro::Campo>("campo");
    QTest::addColumn<QString>("mensagem");
    // The texts have accents, so they go through fromUtf8; only the row name is handed to newRow
    // as it is.
    const auto linha = [](const char *caso, const char *tipo, const char *nome, const char *doc, const char *email,
                          MeuCadastro::Campo campo, const char *msg) {
        QTest::newRow(caso) << QString::fromUtf8(tipo) << QString::fromUtf8(nome) << QString::fromUtf8(doc)
                            << QString::fromUtf8(email) << campo << QString::fromUtf8(msg);
    };
    using C = MeuCadastro::Campo;
    linha("PF sem documento", "PF", "Ana", "", "", C::Nenhum, "");
    linha("CPF com máscara", "PF", "Ana", "529.982.247-25", "", C::Nenhum, "");
    linha("CPF sem máscara", "PF", "Ana", "52998224725", "ana@x.com.br", C::Nenhum, "");
    // The number accepted above with its last digit changed from 5 to 4, so the second check digit
    // no longer matches.
    linha("CPF errado", "PF", "Ana", "529.982.247-24", "", C::CpfCnpj, "CPF Inválido !");
    // Repeated ones satisfy the check digit arithmetic: 54 x 10 mod 11 is 1, and 65 x 10 mod 11 is
    // 1. Only a separate rule against repeated digits refuses this number.
    linha("CPF repetido", "PF", "Ana", "111.111.111-11", "", C::CpfCnpj, "CPF Inválido !");
    linha("CNPJ", "PJ", "Imob", "11.222.333/0001-81", "", C::Nenhum, "");
    // Letters in lower case must pass, so the check cannot depend on the user typing capitals.
    linha("CNPJ alfanumérico", "PJ", "Imob", "12.abc.345/01de-35", "", C::Nenhum, "");
    linha("CNPJ errado", "PJ", "Imob", "11.222.333/0001-80", "", C::CpfCnpj, "CNPJ Inválido !");
    // This CPF passes in a PF row. The person type picks the rule and the message, not the length
    // of the number.
    linha("CPF num PJ", "PJ", "Imob", "529.982.247-25", "", C::CpfCnpj, "CNPJ Inválido !");
    linha("e-mail", "PJ", "Imob", "", "imob@", C::Email, "E-mail Inválido !");
    // Two things are wrong here, the blank name and the CPF ending in 24. Expecting Nome fixes the
    // order: the name is checked before the document, and spaces alone count as blank.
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
    // For accepted rows the expected text is empty, so success must leave erro without a message.
    QCOMPARE(erro, mensagem);
}

void TstMeuCadastro::primeiraGravacaoCriaALinha()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Id 0 is how carregar() reports that there is no row yet.
    QCOMPARE(MeuCadastro::carregar().id, 0);

    MeuCadastro::Dados d;
    d.tipoPessoa = QStringLiteral("PJ");
    d.nome = QStringLiteral("  Imobiliária  ");
    d.endereco.uf = QStringLiteral("SC");
    QString erro;
    QVERIFY2(MeuCadastro::gravar(d, &erro), qPrintable(erro));
    // gravar() writes the id of the row back into its argument, which is why d is a variable that
    // the later calls reuse.
    QVERIFY(d.id > 0);
    const MeuCadastro::Dados lido = MeuCadastro::carregar();
    QCOMPARE(lido.id, d.id);
    QCOMPARE(lido.nome, QStringLiteral("Imobiliária"));
    QCOMPARE(lido.tipoPessoa, QStringLiteral("PJ"));
    QCOMPARE(lido.endereco.uf, QStringLiteral("SC"));
    QCOMPARE(lido.inicioUso, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // Gravar de novo atualiza a mesma linha, sem mexer no início do uso
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET inicio_uso = '2020-01-02'"));
    // The date was moved to 2020 by SQL, so a second save that stamped today's date again would be
    // noticed.
    d.nome = QStringLiteral("Outro nome");
    QVERIFY(MeuCadastro::gravar(d));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 1);
    QCOMPARE(MeuCadastro::carregar().inicioUso, QStringLiteral("2020-01-02"));
}

void TstMeuCadastro::gravaSempreALinhaDeMenorId()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Id 9 goes in before id 4, so picking the first inserted row would give "Nove" and fail.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, token_api) VALUES (9, 'Nove', ''), (4, 'Quatro', '')"));
    MeuCadastro::Dados d = MeuCadastro::carregar();
    QCOMPARE(d.id, 4);
    QCOMPARE(d.nome, QStringLiteral("Quatro"));

    // Uma linha menor chegou depois da carga (pela rede): a gravação vai para ela
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (2, 'Dois')"));
    d.nome = QStringLiteral("Gravado");
    QVERIFY(MeuCadastro::gravar(d));
    // d entered gravar() with id 4 and leaves with id 2: the target row is looked up at the time
    // of writing, not taken from the loaded id.
    QCOMPARE(d.id, 2);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 2")).toString(), QStringLiteral("Gravado"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 4")).toString(), QStringLiteral("Quatro"));

    QVERIFY(MeuCadastro::gravarToken(d.id, QStringLiteral(" abc ")));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 2")).toString(), QStringLiteral("abc"));
    QString erro;
    // No row has id 77. An update that reaches no row must count as a failure with a message, not
    // as a silent success.
    QVERIFY(!MeuCadastro::gravarToken(77, QStringLiteral("x"), &erro));
    QCOMPARE(erro, QStringLiteral("Não foi possível guardar o token."));
}

void TstMeuCadastro::salvarGravaTudoNumaTransacao()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    MeuCadastro::Ficha f = fichaValida();
    f.dados.logotipo = QStringLiteral("data:image/png;base64,AAAA");
    int chamadas = 0;
    QString erro;
    // Each callback in the list reports success by its return value. This one returns true on its
    // first call alone, so running it twice would also make the save fail.
    QVERIFY2(MeuCadastro::salvar(f, MeuCadastro::Ficha(), {[&chamadas](QString *) { return ++chamadas == 1; }}, &erro),
             qPrintable(erro));
    QCOMPARE(chamadas, 1);
    QVERIFY(f.dados.id > 0);
    QCOMPARE(MeuCadastro::nome(), QStringLiteral("Imobiliária Sul"));
    QCOMPARE(MeuCadastro::carregar().endereco.cidade, QStringLiteral("Laguna"));
    QCOMPARE(MeuCadastro::carregar().logotipo, QStringLiteral("data:image/png;base64,AAAA"));
    QCOMPARE(CfgApp::tema(), QStringLiteral("oliva"));
    QCOMPARE(CfgApp::valor(QStringLiteral("menu_posicao")), QStringLiteral("baixo"));
    const MeuCadastro::Ficha lida = MeuCadastro::carregarFicha();
    QCOMPARE(lida.tema, QStringLiteral("oliva"));
    QCOMPARE(lida.posicaoMenu, QStringLiteral("baixo"));

    // Dados que não conferem: nada se grava, com a mensagem da conferência
    MeuCadastro::Ficha ruim = lida;
    // The new name is valid by itself. If anything were written before the e-mail is checked,
    // nome() below would return "Outro".
    ruim.dados.nome = QStringLiteral("Outro");
    ruim.dados.email = QStringLiteral("sem-arroba");
    QVERIFY(!MeuCadastro::salvar(ruim, lida, {}, &erro));
    QCOMPARE(erro, QStringLiteral("E-mail Inválido !"));
    QCOMPARE(MeuCadastro::nome(), QStringLiteral("Imobiliária Sul"));
}

void TstMeuCadastro::falhaNoMeioDesfazTudo_data()
{
    QTest::addColumn<QString>("onde");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("assunto") << "assunto" << "O assunto recusou.";
    // An empty message means that the exact text is not compared, only that there is one.
    QTest::newRow("configurações do computador") << "cfg_app" << "";
    QTest::newRow("token") << "token" << "";
}

void TstMeuCadastro::falhaNoMeioDesfazTudo()
{
    QFETCH(QString, onde);
    QFETCH(QString, mensagem);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Both keys must exist beforehand: the trigger below fires on UPDATE, and the old values are
    // what the rollback has to bring back.
    CfgApp::salvarTema(QStringLiteral("ceu"));
    CfgApp::salvar(QStringLiteral("menu_posicao"), QStringLiteral("esquerda"));
    QList<MeuCadastro::Gravacao> assuntos;
    if (onde == QLatin1String("assunto"))
        assuntos.append([](QString *erro) {
            // The callback writes a row and then refuses. The row has to vanish with the rest,
            // which holds only if callbacks run inside the transaction of the save.
            BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('do_assunto', '1')"));
            *erro = QStringLiteral("O assunto recusou.");
            return false;
        });
    if (onde == QLatin1String("cfg_app"))
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON cfg_app BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    MeuCadastro::Ficha f = fichaValida();
    if (onde == QLatin1String("token")) {
        f.token = QStringLiteral("novo");
        // Limited to token_api, so the save is stopped at the token and not by an update of other
        // columns.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE OF token_api ON meu_cadastro BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    }
    QString erro;
    QVERIFY(!MeuCadastro::salvar(f, MeuCadastro::Ficha(), assuntos, &erro));
    QVERIFY(!erro.isEmpty());
    if (!mensagem.isEmpty())
        QCOMPARE(erro, mensagem);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave = 'do_assunto'")), 0);
    QCOMPARE(CfgApp::tema(), QStringLiteral("ceu"));
    QCOMPARE(CfgApp::valor(QStringLiteral("menu_posicao")), QStringLiteral("esquerda"));
}

void TstMeuCadastro::nivelNaPropriaOperacao_data()
{
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<int>("nivel");
    QTest::addColumn<bool>("grava");
    // Three operations by four levels give twelve rows. Writing starts at level 2, and each
    // operation must enforce that on its own.
    for (const char *op : {"salvar", "gravar", "gravarToken"}) {
        QTest::addRow("%s sem acesso", op) << QString::fromLatin1(op) << 0 << false;
        QTest::addRow("%s só ver", op) << QString::fromLatin1(op) << 1 << false;
        QTest::addRow("%s alterar", op) << QString::fromLatin1(op) << 2 << true;
        QTest::addRow("%s tudo", op) << QString::fromLatin1(op) << 3 << true;
    }
}

void TstMeuCadastro::nivelNaPropriaOperacao()
{
    QFETCH(QString, operacao);
    QFETCH(int, nivel);
    QFETCH(bool, grava);
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, token_api) VALUES (1, 'Antes', 'velho')"));
    CfgApp::salvarTema(QStringLiteral("ceu"));
    QVERIFY(entrarCom(nivel));

    QString erro;
    bool ok = false;
    if (operacao == QLatin1String("salvar")) {
        MeuCadastro::Ficha f = fichaValida();
        f.token = QStringLiteral("novo");
        bool assuntoRodou = false;
        // The lambda returns the value of the assignment, so it marks the run and reports success
        // at once.
        ok = MeuCadastro::salvar(f, MeuCadastro::Ficha(), {[&assuntoRodou](QString *) { return assuntoRodou = true; }},
                                 &erro);
        // With too low a level the callbacks must not run at all, so the check comes before any of
        // the work.
        QCOMPARE(assuntoRodou, grava);
        QCOMPARE(CfgApp::tema(), grava ? QStringLiteral("oliva") : QStringLiteral("ceu"));
    } else if (operacao == QLatin1String("gravar")) {
        MeuCadastro::Dados d = fichaValida().dados;
        ok = MeuCadastro::gravar(d, &erro);
    } else {
        ok = MeuCadastro::gravarToken(1, QStringLiteral("novo"), &erro);
    }
    QCOMPARE(ok, grava);
    if (grava) {
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    } else {
        QCOMPARE(erro, QStringLiteral("O seu usuário não pode alterar em Configurações. Fale com o administrador do tarvelo."));
        QCOMPARE(MeuCadastro::nome(), QStringLiteral("Antes"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro")).toString(), QStringLiteral("velho"));
    }
}

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included here for the
// link to succeed.
QTEST_MAIN(TstMeuCadastro)
#include "tst_meucadastro.moc"

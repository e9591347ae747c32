/*
 * Checks the start screen by filling the database, building an InicioView and looking up its cards
 * by object name. Each card is judged by its text, by whether it appears at all, and by the screen
 * name it sends through irPara when clicked. Several tests change rows afterwards and call
 * recarregar, since the view must then follow the database. Where access matters, a limited user
 * logs in before the view is built and logs out right after it. The last test measures the layout
 * of the cards at three window widths.
 */
#include "janela/VizinhosDaNota.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "cadastro/InicioView.h"
#include "cadastro/PainelInicio.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "financeiro/ContasPagar.h"
#include "lancamentos/Lancamentos.h"
#include "nfse/Nfse.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Names of the cards in the widget tree, sorted so that comparisons don't depend on creation
// order. A button that is only waiting for deleteLater would still be found, so after recarregar
// an old card must really be gone from the tree.
QStringList cartoesNaTela(InicioView &tela)
{
    QStringList nomes;
    for (const QPushButton *b : tela.findChildren<QPushButton *>())
        if (b->objectName().startsWith(QLatin1String("cartao_")))
            nomes.append(b->objectName());
    nomes.sort();
    return nomes;
}
} // namespace

// The tests read the screen only through object names, texts and the irPara signal, so renaming a
// card or a label breaks them even when the screen looks the same.
class TstInicioView : public QObject
{
    Q_OBJECT

private slots:
    // Como a partida: a nota fiscal recebe os condomínios e o livro pelos vizinhos
    void initTestCase() { Nfse::definirVizinhos(VizinhosDaNota::dasLinhas()); }
    // Runs before each data row as well, so each row starts with a new database and without the
    // users, contracts or bills of the row before.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    void cleanup() { m_banco.reset(); }

    void bancoNovoPedeOCadastro();
    void cartaoAbreATelaQueNomeia_data();
    void cartaoAbreATelaQueNomeia();
    void semNadaPendenteAvisa();
    void recarregarSegueOBanco();
    void milharesComOPonto();
    void cobrancasEmAtraso();
    void mesAGerar();
    void mesAGerarSoComQuemGera_data();
    void mesAGerarSoComQuemGera();
    void contasAPagar_data();
    void contasAPagar();
    void notasAEmitir_data();
    void notasAEmitir();
    void cartoesQuebramNaLargura_data();
    void cartoesQuebramNaLargura();

private:
    // Contratos ativos desde o ano passado, cada um com o seu locatário: um aluguel a gerar por contrato no mês
    static void contratos(int quantos)
    {
        // Contract 1 points to property 11 and person 101, contract 2 to 12 and 102. Those
        // properties and people are not inserted, so the cards that count them stay away and the
        // tests can expect an empty list in the end.
        for (int id = 1; id <= quantos; ++id) {
            BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, "
                                            "forma_aluguel, situacao) VALUES (?, ?, 1500, 10, ?, 'vencido', 'ativo')"),
                             {id, 10 + id, QDate::currentDate().addYears(-1).toString(QStringLiteral("yyyy-MM-01"))});
            BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"),
                             {id, 100 + id});
        }
    }
    // Declared as a member so that the database outlives the local views of a test; cleanup closes
    // it after they are destroyed.
    std::unique_ptr<BancoTeste> m_banco;
};

void TstInicioView::bancoNovoPedeOCadastro()
{
    InicioView tela;
    QCOMPARE(cartoesNaTela(tela), QStringList{QStringLiteral("cartao_cadastroPendente")});
    auto *cartao = tela.findChild<QPushButton *>(QStringLiteral("cartao_cadastroPendente"));
    QCOMPARE(cartao->text(), QStringLiteral("🏢 Complete o cadastro da imobiliária\nO nome, o CPF/CNPJ, o endereço e o "
                                            "logotipo vão nos recibos e documentos."));
    // The view was never shown, so isVisible would be false for any child. isHidden tells whether
    // the label itself was hidden, shown window or not.
    QVERIFY(tela.findChild<QLabel *>(QStringLiteral("semCartoes"))->isHidden());

    // Uma linha sem nome ainda é cadastro pendente
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('  ')"));
    tela.recarregar();
    // The name holds two spaces, so a row in meu_cadastro is not enough: a blank name keeps the
    // card.
    QCOMPARE(cartoesNaTela(tela), QStringList{QStringLiteral("cartao_cadastroPendente")});
}

// The counts take in active rows only. Three properties with one switched off give 2, and two
// people with one switched off give 1, which also covers the singular wording.
void TstInicioView::cartaoAbreATelaQueNomeia_data()
{
    QTest::addColumn<QString>("cartao");
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("texto");
    QTest::newRow("cadastro") << QStringLiteral("cartao_cadastroPendente") << QStringLiteral("Configurações")
                              << QStringLiteral("🏢 Complete o cadastro da imobiliária");
    QTest::newRow("imóveis") << QStringLiteral("cartao_imoveisCadastrados") << QStringLiteral("Imóveis")
                             << QStringLiteral("🏢 2 imóveis cadastrados");
    QTest::newRow("pessoas") << QStringLiteral("cartao_pessoasCadastradas") << QStringLiteral("Pessoas")
                             << QStringLiteral("👥 1 pessoa cadastrada");
}

void TstInicioView::cartaoAbreATelaQueNomeia()
{
    QFETCH(QString, cartao);
    QFETCH(QString, tela);
    QFETCH(QString, texto);
    // Dois imóveis ativos e um desativado; uma pessoa ativa e uma desativada
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, ativo) VALUES (1, 1), (2, 1), (3, 0)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, ativo) VALUES (1, 'Ana', 1), (2, 'Bia', 0)"));

    InicioView inicio;
    inicio.show();
    auto *b = inicio.findChild<QPushButton *>(cartao);
    QVERIFY(b);
    // Only the first line of the button is compared; the longer explanation comes after the line
    // break.
    QCOMPARE(b->text().section(QLatin1Char('\n'), 0, 0), texto);
    // The spy must be in place before the click, as it records only what is emitted from then on.
    // The first argument of irPara is the name of the screen to open.
    QSignalSpy pedidos(&inicio, &InicioView::irPara);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(pedidos.size(), 1);
    QCOMPARE(pedidos.at(0).at(0).toString(), tela);
}

// A filled-in name removes the registration card, and with no other rows no card is left. The
// label with the all-clear message must then show, and the greeting must begin with the name of
// the agency.
void TstInicioView::semNadaPendenteAvisa()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária Açoriana')"));
    InicioView tela;
    tela.show();
    QVERIFY(cartoesNaTela(tela).isEmpty());
    auto *vazio = tela.findChild<QLabel *>(QStringLiteral("semCartoes"));
    QVERIFY(vazio->isVisible());
    QCOMPARE(vazio->text(), QStringLiteral("Nada em atraso, vencendo ou pendente. ✅"));
    QVERIFY(tela.findChild<QLabel *>(QStringLiteral("saudacao"))->text().startsWith(QStringLiteral("Imobiliária Açoriana — ")));
}

void TstInicioView::recarregarSegueOBanco()
{
    // The view is built while the database is still empty, so it starts with the registration
    // card. The rows come later, and recarregar has to take that card out and put the property
    // card in.
    InicioView tela;
    tela.show();
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, ativo) VALUES (1, 1)"));
    tela.recarregar();
    QCOMPARE(cartoesNaTela(tela), QStringList{QStringLiteral("cartao_imoveisCadastrados")});
    QCOMPARE(tela.findChild<QPushButton *>(QStringLiteral("cartao_imoveisCadastrados"))->text().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("🏢 1 imóvel cadastrado"));
    QVERIFY(tela.findChild<QLabel *>(QStringLiteral("semCartoes"))->isHidden());
}

// Os cartões contam como o dinheiro se escreve: 4.000, não 4000
void TstInicioView::milharesComOPonto()
{
    // One recursive query numbers the rows, so thousands of them are inserted in a single
    // statement instead of one call per row.
    BancoTeste::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
                                    "INSERT INTO imoveis (id, ativo) SELECT i, 1 FROM n WHERE i <= 4000"));
    BancoTeste::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
                                    "INSERT INTO pessoas (id, nome, ativo) SELECT i, 'Pessoa ' || i, 1 FROM n"));
    InicioView tela;
    tela.show();
    // Returns an empty string when the card is missing, so the comparison fails with a readable
    // message instead of following a null pointer.
    const auto primeiraLinha = [&tela](const char *cartao) {
        auto *b = tela.findChild<QPushButton *>(QString::fromLatin1(cartao));
        return b ? b->text().section(QLatin1Char('\n'), 0, 0) : QString();
    };
    QCOMPARE(primeiraLinha("cartao_imoveisCadastrados"), QStringLiteral("🏢 4.000 imóveis cadastrados"));
    QCOMPARE(primeiraLinha("cartao_pessoasCadastradas"), QStringLiteral("👥 8.000 pessoas cadastradas"));
}

// Em aberto com vencimento antes de hoje: quantos e a soma sem multa e juros; leva às cobranças em atraso
void TstInicioView::cobrancasEmAtraso()
{
    // The amounts on the card are expected in Brazilian format. setDefault acts on the whole
    // process and cleanup does not undo it, so it also holds for the tests that run afterwards.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária')"));
    const QDate hoje = QDate::currentDate();
    // Dates go in as yyyy-MM-dd text and amounts as decimal text, the form used for both columns
    // here.
    const auto lancar = [](int id, const QString &vencimento, const QString &situacao, const QString &valor) {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, valor, vencimento, situacao) "
                                        "VALUES (?, '2025-01', 1, ?, ?, ?)"),
                         {id, valor, vencimento, situacao});
    };
    const auto iso = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    // Only ids 1 and 2 count: open and due before today. Their sum is 1000.00 + 234.50 = 1234.50,
    // shown as R$ 1.234,50.
    lancar(1, iso(hoje.addDays(-1)), QStringLiteral("aberto"), QStringLiteral("1000.00"));
    lancar(2, iso(hoje.addDays(-90)), QStringLiteral("aberto"), QStringLiteral("234.50"));
    lancar(3, iso(hoje), QStringLiteral("aberto"), QStringLiteral("50.00"));        // vence hoje: não atrasou
    lancar(4, QStringLiteral(""), QStringLiteral("aberto"), QStringLiteral("70.00")); // sem vencimento
    // Due five days ago but already paid; the next one is just as late but cancelled. Being past
    // the due date is not enough, the entry must still be open.
    lancar(5, iso(hoje.addDays(-5)), QStringLiteral("pago"), QStringLiteral("80.00"));
    lancar(6, iso(hoje.addDays(-5)), QStringLiteral("cancelado"), QStringLiteral("90.00"));
    InicioView tela;
    tela.show();
    auto *cartao = tela.findChild<QPushButton *>(QStringLiteral("cartao_lancamentosEmAtraso"));
    QVERIFY(cartao);
    QCOMPARE(cartao->text(), QStringLiteral("💳 2 cobranças em atraso\nR$ 1.234,50 sem multa e juros. Ver em Cobranças"));
    QSignalSpy pedidos(&tela, &InicioView::irPara);
    QTest::mouseClick(cartao, Qt::LeftButton);
    QCOMPARE(pedidos.size(), 1);
    QCOMPARE(pedidos.at(0).at(0).toString(), QStringLiteral("Cobranças em atraso"));

    // Recebidos os dois, o cartão sai
    BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago' WHERE id IN (1, 2)"));
    tela.recarregar();
    // No other card is left, because the person named in the entries was never inserted and the
    // agency has a name.
    QCOMPARE(cartoesNaTela(tela), QStringList());
}

// O que o "Gerar o mês" ainda lançaria no mês corrente: quantos, o mês, e leva aos lançamentos do mês
void TstInicioView::mesAGerar()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária')"));
    contratos(2);
    // Uma cobrança mensal do primeiro contrato também entra na conta
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id, id_contrato, tipo, descricao, valor, inicio, parcelas, "
                                    "repassar) VALUES (1, 1, 'iptu', 'IPTU', 80, '', 0, 1)"));
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const QList<Lancamentos::Proposta> propostas = Lancamentos::propostasDoMes(mes);
    // Two rents, one for each contract, plus the monthly charge of contract 1 make three
    // proposals. The card must reach the same number.
    QCOMPARE(propostas.size(), 3);

    InicioView tela;
    tela.show();
    auto *cartao = tela.findChild<QPushButton *>(QStringLiteral("cartao_propostasDoMes"));
    QVERIFY(cartao);
    QCOMPARE(cartao->text(), QStringLiteral("📅 3 lançamentos a gerar\n%1: confira e lance pelo Gerar o mês em Lançamentos do mês")
                                 .arg(Lancamentos::competenciaPorExtenso(mes)));
    QSignalSpy pedidos(&tela, &InicioView::irPara);
    QTest::mouseClick(cartao, Qt::LeftButton);
    QCOMPARE(pedidos.size(), 1);
    QCOMPARE(pedidos.at(0).at(0).toString(), QStringLiteral("Lançamentos do mês"));

    // Lançado só o aluguel do segundo: falta um contrato inteiro
    QCOMPARE(Lancamentos::gravar({propostas.at(2)}), 1);
    // One of the three proposals is now recorded, so the card has to drop to 2. It counts what is
    // still to be generated, not the contracts.
    tela.recarregar();
    QCOMPARE(tela.findChild<QPushButton *>(QStringLiteral("cartao_propostasDoMes"))->text().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("📅 2 lançamentos a gerar"));

    // Tudo lançado: o cartão sai
    QCOMPARE(Lancamentos::gravar(Lancamentos::propostasDoMes(mes)), 2);
    tela.recarregar();
    QCOMPARE(cartoesNaTela(tela), QStringList());
}

// Sem acesso aos lançamentos, ou num computador da rede que não gera o mês, o cartão não aparece
void TstInicioView::mesAGerarSoComQuemGera_data()
{
    QTest::addColumn<int>("nivel");
    QTest::addColumn<bool>("responsavel");
    QTest::addColumn<bool>("aparece");
    // Level 1 is enough to see the card and level 0 hides it. In the third row the level is fine,
    // but the computer is not the one that generates the month.
    QTest::newRow("só ver") << 1 << true << true;
    QTest::newRow("sem acesso") << 0 << true << false;
    QTest::newRow("outro computador da rede") << 1 << false << false;
}

void TstInicioView::mesAGerarSoComQuemGera()
{
    QFETCH(int, nivel);
    QFETCH(bool, responsavel);
    QFETCH(bool, aparece);
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária')"));
    contratos(1);
    // The state is written only for the computer that must not generate: number 2 with
    // 'responsavel' at 0. In the other rows the database keeps its initial state.
    if (!responsavel)
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '2'), "
                                        "('responsavel', '0')"));
    // The user is not an administrator, so the level in permissoes decides what can be seen. The
    // password is stored as a hash because entrar checks it against the plain "s".
    BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                    "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                     {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                      OndrelUsuarios::jsonDePermissoes({{QStringLiteral("lancamentos"), nivel}})});
    QString erro;
    QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    InicioView tela;
    // The access level matters while the view is being built, so the user can leave now. Logging
    // out before the check also keeps a failed comparison, which returns at once, from leaving
    // this user logged in for the next test.
    Usuarios::sair();
    QCOMPARE(cartoesNaTela(tela).contains(QStringLiteral("cartao_propostasDoMes")), aparece);
}

// As contas não pagas que vencem até daqui a 7 dias: quantas, a soma e quantas já venceram; leva ao Financeiro
void TstInicioView::contasAPagar_data()
{
    QTest::addColumn<QString>("contas"); // "dias a partir de hoje:valor[:paga]" separadas por ";"
    QTest::addColumn<int>("nivel");      // de "contas_pagar"; -1 = ninguém entrou
    QTest::addColumn<QString>("titulo"); // vazio = sem cartão
    QTest::addColumn<QString>("detalhe");
    QTest::addColumn<bool>("atraso");
    // The limit is today plus seven days, worked out when the data table is built and printed in
    // the text of the card.
    const QString ate = QDate::currentDate().addDays(7).toString(QStringLiteral("dd/MM/yyyy"));
    // The bills at -3, 7 and 0 days count: 1000.00 + 234.56 + 10.00 = 1244.56. The one at 8 days
    // is past the limit and the one at -1 is paid. Only the bill at -3 is overdue, since one due
    // today is not late yet.
    QTest::newRow("vencidas e a vencer") << QStringLiteral("-3:1000.00;7:234.56;0:10.00;8:50.00;-1:70.00:paga") << -1
                                         << QStringLiteral("🧾 3 contas a pagar")
                                         << QStringLiteral("R$ 1.244,56 até %1, 1 vencida. Ver em Financeiro").arg(ate) << true;
    QTest::newRow("duas vencidas") << QStringLiteral("-30:5.00;-1:5.50") << -1 << QStringLiteral("🧾 2 contas a pagar")
                                   << QStringLiteral("R$ 10,50 até %1, 2 vencidas. Ver em Financeiro").arg(ate) << true;
    // With nothing overdue the part about late bills is left out of the text, and the tone changes
    // from Atraso to Vence.
    QTest::newRow("uma a vencer, só ver") << QStringLiteral("7:234.56") << 1 << QStringLiteral("🧾 1 conta a pagar")
                                          << QStringLiteral("R$ 234,56 até %1. Ver em Financeiro").arg(ate) << false;
    // One bill falls a day after the limit and the other is overdue but paid, so there is nothing
    // to count and no card.
    QTest::newRow("nenhuma no prazo") << QStringLiteral("8:50.00;-2:70.00:paga") << -1 << QString() << QString() << false;
    QTest::newRow("sem acesso") << QStringLiteral("1:50.00") << 0 << QString() << QString() << false;
}

void TstInicioView::contasAPagar()
{
    QFETCH(QString, contas);
    QFETCH(int, nivel);
    QFETCH(QString, titulo);
    QFETCH(QString, detalhe);
    QFETCH(bool, atraso);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QDate hoje = QDate::currentDate();
    const auto iso = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    {
        // Uma conta em aberto que vence hoje tem de ser contada; sem isso as contas ainda não leem o banco
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, vencimento, valor) VALUES (999, 'teste', ?, 1)"),
                         {iso(hoje)});
        // Only the count is checked; soma is there because the call fills both.
        int n = 0;
        double soma = 0;
        ContasPagar::emAbertoAte(hoje, &n, &soma);
        // The trial bill is removed before the bills of the row go in, otherwise it would add 1 to
        // the count and 1,00 to the sum.
        BancoTeste::exec(QStringLiteral("DELETE FROM contas_pagar"));
        QVERIFY(n > 0);
    }
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária')"));
    int id = 0;
    // Each piece reads as days, amount and an optional third field. From "-1:70.00:paga" comes a
    // bill of 70.00 due yesterday, and the mere presence of the third field marks it as paid.
    for (const QString &c : contas.split(QLatin1Char(';'))) {
        const QStringList partes = c.split(QLatin1Char(':'));
        const bool paga = partes.size() > 2;
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, vencimento, valor, pago_em, valor_pago) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {++id, QStringLiteral("Conta %1").arg(id), iso(hoje.addDays(partes.at(0).toInt())), partes.at(1),
                          paga ? iso(hoje) : QStringLiteral(""), paga ? partes.at(1) : QStringLiteral("0")});
    }
    // With -1 nobody logs in and the card is expected as for full access. Any other value creates
    // a user whose only permission is that level on contas_pagar.
    if (nivel >= 0) {
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                          OndrelUsuarios::jsonDePermissoes({{QStringLiteral("contas_pagar"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    }
    InicioView tela;
    tela.show();
    // Asked for while the user is still logged in, because the answer depends on the access level.
    // It is fetched apart from the button to give the tone, which the text does not carry.
    const std::optional<PainelInicio::Cartao> cartao = PainelInicio::contasAPagar();
    Usuarios::sair();
    auto *botao = tela.findChild<QPushButton *>(QStringLiteral("cartao_contasAPagar"));
    // For the rows without a card, both the screen and the function behind it must agree that
    // there is none.
    if (titulo.isEmpty()) {
        QVERIFY(!botao);
        QVERIFY(!cartao);
        return;
    }
    QVERIFY(botao);
    QVERIFY(cartao);
    QCOMPARE(botao->text(), titulo + QLatin1Char('\n') + detalhe);
    QCOMPARE(cartao->tom, atraso ? PainelInicio::Tom::Atraso : PainelInicio::Tom::Vence);
    QSignalSpy pedidos(&tela, &InicioView::irPara);
    QTest::mouseClick(botao, Qt::LeftButton);
    QCOMPARE(pedidos.size(), 1);
    QCOMPARE(pedidos.at(0).at(0).toString(), QStringLiteral("Financeiro"));
}

// As unidades dos condomínios ativos com cota no mês e sem nota emitida (no ambiente de cada um); leva à Nota fiscal
void TstInicioView::notasAEmitir_data()
{
    QTest::addColumn<int>("nivel");      // de "nfse"; -1 = ninguém entrou
    QTest::addColumn<QString>("titulo"); // vazio = sem cartão
    QTest::addColumn<QString>("depois"); // o que mudou depois da nota da unidade 1
    // Three units of the active condominium have a fee this month and unit 1 already has its note,
    // so 2 are left. The unit of the inactive condominium does not count.
    QTest::newRow("administrador") << -1 << QStringLiteral("🧾 2 unidades sem nota fiscal") << QString();
    QTest::newRow("só ver") << 1 << QStringLiteral("🧾 2 unidades sem nota fiscal") << QString();
    QTest::newRow("sem acesso") << 0 << QString() << QString();
    // A multa lançada depois da nota pede a nota da diferença, como a tela da nota diz
    QTest::newRow("multa depois da nota") << -1 << QStringLiteral("🧾 3 unidades sem nota fiscal")
                                          << QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_cota, "
                                                            "tipo, descricao, valor, vencimento, situacao) SELECT competencia, "
                                                            "id_pessoa, id_imovel, id_cota, 'multa', 'Multa', 75, vencimento, "
                                                            "'aberto' FROM lancamentos WHERE id_cota = 1");
    // A última nota (uma diferença) cancelada: a nota de antes segue valendo e cobre a cota
    QTest::newRow("diferença cancelada") << -1 << QStringLiteral("🧾 2 unidades sem nota fiscal")
                                         << QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, competencia, ambiente, "
                                                           "valor, situacao) SELECT 7, 1, competencia, '2', 75, 'cancelada' "
                                                           "FROM nfse_notas");
}

void TstInicioView::notasAEmitir()
{
    QFETCH(int, nivel);
    QFETCH(QString, titulo);
    QFETCH(QString, depois);
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária')"));
    // Três unidades no ativo (uma já com a nota emitida no teste) e uma no inativo
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, ativo) VALUES (7, 'condominio', 'Aurora', 1), "
                                    "(8, 'condominio', 'Antigo', 0)"));
    // The same number serves as person, property and fee, so unit 1 is easy to follow through the
    // tables. Only unit 4 goes to group 8, the inactive one.
    for (int i = 1; i <= 4; ++i) {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, '52998224725')"),
                         {i, QStringLiteral("Condômino %1").arg(i)});
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES (?, ?, 'apartamento', ?)"),
                         {i, i == 4 ? 8 : 7, QStringLiteral("Apto %1").arg(100 + i)});
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (?, ?, ?)"), {i, i, i});
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_cota, tipo, descricao, "
                                        "valor, vencimento, situacao) VALUES (?, ?, ?, ?, 'condominio', 'Cota', 450, ?, 'aberto')"),
                         {mes, i, i, i, mes + QStringLiteral("-10")});
    }
    // The note of unit 1 has the same amount as its fee, 450, so nothing is left to invoice for it
    // until a row of the data table changes that.
    BancoTeste::exec(QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, competencia, ambiente, valor, situacao, "
                                    "chave_acesso) VALUES (7, 1, ?, '2', 450, 'emitida', ?)"),
                     {mes, QString(50, u'1')});
    // Runs after the fees and the note are in place because its SELECT copies from those very
    // rows; run earlier, it would insert nothing.
    if (!depois.isEmpty())
        QVERIFY(BancoTeste::exec(depois));
    // Makes sure that there are units to invoice in group 7. Without this, the row that expects no
    // card could pass just because the data was missing.
    QVERIFY(!Nfse::linhasDaCompetencia(7, mes, QStringLiteral("2")).isEmpty());
    if (nivel >= 0) {
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                          OndrelUsuarios::jsonDePermissoes({{QStringLiteral("nfse"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    }
    InicioView tela;
    tela.show();
    Usuarios::sair();
    auto *botao = tela.findChild<QPushButton *>(QStringLiteral("cartao_notasAEmitir"));
    // Without access the card must not exist at all; a hidden or disabled button would still be
    // found and fail here.
    if (titulo.isEmpty()) {
        QVERIFY(!botao);
        return;
    }
    QVERIFY(botao);
    // The second line names the current month in words, through the same function the screen of
    // entries uses.
    QCOMPARE(botao->text(), titulo + QLatin1Char('\n') + Lancamentos::competenciaPorExtenso(mes)
                                + QStringLiteral(": as cotas do condomínio ainda sem NFS-e. Emita em Nota fiscal"));
    QSignalSpy pedidos(&tela, &InicioView::irPara);
    QTest::mouseClick(botao, Qt::LeftButton);
    QCOMPARE(pedidos.size(), 1);
    QCOMPARE(pedidos.at(0).at(0).toString(), QStringLiteral("Nota fiscal"));
}

// With four cards, three columns give rows of 3 and 1, two columns give 2 and 2, and one column
// gives four rows of one.
void TstInicioView::cartoesQuebramNaLargura_data()
{
    QTest::addColumn<int>("largura");
    QTest::addColumn<int>("colunas");
    QTest::newRow("larga") << 1100 << 3;
    QTest::newRow("média") << 700 << 2;
    QTest::newRow("estreita") << 420 << 1;
}

// Cartões de texto comprido numa imobiliária sem cadastro: a fileira quebra na largura que a tela
// tem, e cada cartão mostra o texto inteiro, em linhas, dentro dele
void TstInicioView::cartoesQuebramNaLargura()
{
    QFETCH(int, largura);
    QFETCH(int, colunas);
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, ativo) VALUES (1, 1)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, ativo) VALUES (1, 'Ana', 1)"));
    // The urgent open request adds the fourth card, next to registration, properties and people.
    // No agency is registered, which is what keeps the registration card on the screen.
    BancoTeste::exec(QStringLiteral("INSERT INTO chamados (id_imovel, prioridade, situacao) VALUES (1, 'urgente', 'aberto')"));
    InicioView tela;
    // Nenhum cartão pede a largura da legenda inteira numa linha
    QVERIFY2(tela.minimumSizeHint().width() <= 420, qPrintable(QString::number(tela.minimumSizeHint().width())));
    // The minimum width was checked first, because a window cannot be made narrower than its
    // minimum and the row with 420 would then measure some other width.
    tela.resize(largura, 700);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    // Positions and heights are final only after the pending layout events have run, so they are
    // handled before anything is measured.
    QCoreApplication::processEvents();
    QCOMPARE(tela.width(), largura);

    QList<QPushButton *> cartoes;
    for (QPushButton *b : tela.findChildren<QPushButton *>())
        if (b->objectName().startsWith(QLatin1String("cartao_")))
            cartoes.append(b);
    QCOMPARE(cartoes.size(), 4);
    // The number of columns is the number of different left edges. The map keeps one height for
    // each top edge, which stands for one row of cards.
    QSet<int> xs;
    QMap<int, int> alturaDaFileira;
    for (QPushButton *b : cartoes) {
        // The position is converted to the coordinates of the view, as the cards may sit inside
        // nested widgets. Only then can rows be grouped by y and the rectangle be compared with
        // that of the view.
        const QRect r(b->mapTo(&tela, QPoint(0, 0)), b->size());
        xs.insert(r.x());
        // Os cartões de uma fileira com a mesma altura, a do mais alto
        QCOMPARE(alturaDaFileira.value(r.y(), r.height()), r.height());
        alturaDaFileira.insert(r.y(), r.height());
        QVERIFY2(tela.rect().contains(r), qPrintable(b->objectName()));
        // A altura comporta o texto quebrado na largura do cartão (recuo de 14 + borda de 5 e 1, 10 + 1 em cima e embaixo)
        const QRect texto = b->fontMetrics().boundingRect(QRect(0, 0, b->width() - 34, 10000), Qt::TextWordWrap, b->text());
        QVERIFY2(b->height() >= texto.height() + 22,
                 qPrintable(QStringLiteral("%1: %2 px para %3").arg(b->objectName()).arg(b->height()).arg(texto.height())));
    }
    QCOMPARE(xs.size(), colunas);
}

// The views are widgets, so a QApplication must exist before the first one is built; with Qt
// Widgets in the build, this macro creates it.
QTEST_MAIN(TstInicioView)
#include "tst_inicioview.moc"

/*
 * Describes to a shared test base how to seed the database and which financial writes to try, then
 * adds one test of its own about the monthly bills. The constructor hands over montar() as the
 * seeding step, and operacoes() returns the writes as a table of name, permission key, level and
 * callable. The callables refer to seeded rows by fixed id, so the rows in montar() and the ids in
 * operacoes() have to change together. The extra test compares a direct call, refused to a user
 * who only views, with the same generation done by building the screen.
 */
#include "financeiro/ContasPagar.h"
#include "financeiro/ContasPagarView.h"
#include "financeiro/Repasses.h"
#include "suporte/BancoTeste.h"
#include "suporte/NiveisDeTeste.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QFile>
#include <QTest>

using NiveisDeTeste::Operacao;
using NiveisDeTeste::Perfil;

// Os repasses e as contas a pagar (com as recorrentes e as contas dos repasses do mês): cada gravação do
// modelo confere o nível do usuário ela mesma. As contas do mês das recorrentes, que a tela gera ao abrir,
// são do sistema e saem também para quem só vê.
class TstFinanceiroNiveis : public NiveisDeTeste::TesteDasGravacoes
{
    Q_OBJECT

public:
    // montar() is static, so the lambda captures nothing and does not depend on an object still
    // under construction.
    TstFinanceiroNiveis() : TesteDasGravacoes([] { montar(); }) {}

private:
    static QDate hoje() { return QDate::currentDate(); }
    static QString mes() { return hoje().toString(QStringLiteral("yyyy-MM")); }
    // Goes back two months, not one: on 2024-05-20 it gives "2024-03" while mes() gives "2024-05".
    // The paid rent and the repasse of that month stay apart from the current ones.
    static QString mesPassado() { return hoje().addMonths(-2).toString(QStringLiteral("yyyy-MM")); }

    // Ana é a dona do Apto 101 (contrato 1, Beto): o aluguel deste mês foi pago e ainda não repassado; o de
    // dois meses atrás já foi (repasse 5). A conta 1 está em aberto, a 2 paga; a recorrente 1 é do
    // escritório, todo dia 10; o desconto 1 é do repasse deste mês.
    static void montar()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana Dona'), (2, 'Beto Inquilino'), (3, 'Luz S.A.')");
        BancoTeste::exec("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                         "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '12')");
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 1, 100)");
        BancoTeste::exec("INSERT INTO contratos (id, id_imovel, inicio, valor_aluguel, taxa_adm_pct, situacao) VALUES "
                         "(1, 10, '2024-01-10', 1500, 10, 'ativo')");
        BancoTeste::exec("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 2, 'locatario')");
        // The four placeholders fill in order: competence and payment date of rent 100, then of
        // rent 101. The "01" in the date format is copied literally, so rent 100 is paid on the
        // first of this month, never after today.
        BancoTeste::exec("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                         "valor_pago, pago_em, situacao, repassar) VALUES "
                         "(100, ?, 2, 10, 1, 'aluguel', 'Aluguel', 1500, 1500, ?, 'pago', 1), "
                         "(101, ?, 2, 10, 1, 'aluguel', 'Aluguel', 1500, 1500, ?, 'pago', 1)",
                         {mes(), hoje().toString(QStringLiteral("yyyy-MM-01")), mesPassado(),
                          mesPassado() + QStringLiteral("-10")});
        // The figures agree with each other: 10% of 1500 is 150, and 1500 - 150 - 0 leaves 1350.
        BancoTeste::exec("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, recebido, base_taxa, "
                         "taxa_pct, taxa_valor, descontos, valor, repassado_em, forma) VALUES "
                         "(5, ?, 1, 1, 100, 1500, 1500, 10, 150, 0, 1350, ?, 'pix')",
                         {mesPassado(), mesPassado() + QStringLiteral("-15")});
        // An empty pago_em with valor_pago 0 marks account 1 as open, which the payment operation
        // needs; account 2 has both filled in, so there is a payment to undo.
        BancoTeste::exec("INSERT INTO contas_pagar (id, descricao, id_pessoa, categoria, vencimento, valor, pago_em, valor_pago, "
                         "forma) VALUES (1, 'Luz do escritório', 3, 'escritorio', ?, 180, '', 0, ''), "
                         "(2, 'Material', 0, 'escritorio', ?, 40, ?, 40, 'pix')",
                         {hoje().toString(QStringLiteral("yyyy-MM-dd")), hoje().toString(QStringLiteral("yyyy-MM-01")),
                          hoje().toString(QStringLiteral("yyyy-MM-01"))});
        BancoTeste::exec("INSERT INTO contas_pagar_recorrentes (id, descricao, id_pessoa, categoria, valor, dia, ativo) VALUES "
                         "(1, 'Aluguel do escritório', 0, 'escritorio', 900, 10, 1)");
        BancoTeste::exec("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) VALUES "
                         "(1, ?, 1, 'Conserto da pia', 150, 'conserto')",
                         {mes()});
    }

    // Looks the line up by person and contract, since marcarRepassado() takes a whole Linha and
    // not an id. If nothing matches, the result is a default-constructed Linha.
    static Repasses::Linha linhaDaAna()
    {
        for (const Repasses::Linha &l : Repasses::doMes(mes()))
            if (l.id_pessoa == 1 && l.id_contrato == 1)
                return l;
        return {};
    }

    QString comprovante() const
    {
        // The file is written only when it is not there yet, so repeated calls reuse it. QFile
        // closes on leaving the function, so the content is flushed before the caller receives the
        // path.
        const QString caminho = pasta() + QStringLiteral("/comprovante.pdf");
        QFile f(caminho);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
        return caminho;
    }

    // Each callable reduces its result to a bool, true meaning the write succeeded, and passes on
    // the error text. Level 3 is listed for deleting an account or a recurring entry; the other
    // writes, including removing a discount, are listed with 2. Functions that return a number are
    // compared with > 0, so -1 and 0 both count as not written. The generating operations
    // therefore need seeded data that still has something to generate.
    QList<Operacao> operacoes() const override
    {
        const QString contas = QStringLiteral("contas_pagar");
        const QString repasses = QStringLiteral("repasses");
        return {
            {QStringLiteral("conta nova"), contas, 2,
             [](QString *erro) {
                 ContasPagar::Conta c;
                 c.descricao = QStringLiteral("Internet");
                 c.vencimento = hoje();
                 c.valor = 99.9;
                 return ContasPagar::salvar(c, erro) > 0;
             }},
            {QStringLiteral("excluir a conta"), contas, 3, [](QString *erro) { return ContasPagar::excluir(1, erro); }},
            {QStringLiteral("pagar a conta"), contas, 2,
             [](QString *erro) { return ContasPagar::pagar(1, hoje(), 180, QStringLiteral("pix"), erro); }},
            {QStringLiteral("desfazer o pagamento"), contas, 2,
             [](QString *erro) { return ContasPagar::desfazerPagamento(2, erro); }},
            {QStringLiteral("guardar o comprovante"), contas, 2,
             [this](QString *erro) { return ContasPagar::guardarComprovante(2, comprovante(), erro) > 0; }},
            {QStringLiteral("recorrente nova"), contas, 2,
             [](QString *erro) {
                 ContasPagar::Recorrente r;
                 r.descricao = QStringLiteral("Contador");
                 r.valor = 450;
                 r.dia = 5;
                 return ContasPagar::salvarRecorrente(r, erro) > 0;
             }},
            {QStringLiteral("excluir a recorrente"), contas, 3,
             [](QString *erro) { return ContasPagar::excluirRecorrente(1, erro); }},
            {QStringLiteral("contas do mês das recorrentes"), contas, 2,
             [](QString *erro) { return ContasPagar::gerarRecorrentes(hoje(), erro) > 0; }},
            {QStringLiteral("dia do repasse"), contas, 2, [](QString *erro) { return ContasPagar::salvarDiaDoRepasse(15, erro); }},
            {QStringLiteral("contas dos repasses do mês"), contas, 2,
             [](QString *erro) { return ContasPagar::gerarDosRepasses(mes(), erro) > 0; }},
            {QStringLiteral("repassar"), repasses, 2,
             [](QString *erro) {
                 // The line is fetched inside the callable, so it reflects the database at the
                 // moment the operation runs.
                 return Repasses::marcarRepassado(mes(), linhaDaAna(), hoje(), QStringLiteral("pix"), QString(), erro);
             }},
            {QStringLiteral("desfazer o repasse"), repasses, 2, [](QString *erro) { return Repasses::desfazer(5, erro); }},
            {QStringLiteral("desconto novo"), repasses, 2,
             [](QString *erro) {
                 return Repasses::adicionarDesconto(mes(), 1, QStringLiteral("conserto"), QStringLiteral("Torneira"), 60, erro);
             }},
            {QStringLiteral("excluir o desconto"), repasses, 2, [](QString *erro) { return Repasses::excluirDesconto(1, erro); }},
        };
    }

private slots:
    // A tela que abre o mês gera as contas das recorrentes como o sistema: quem só vê as contas a pagar
    // (ou é o modelo "Consulta") vê a conta do mês aparecer, e a chamada dele mesmo continua recusada
    void contasDoMesSaemParaQuemSoVe_data()
    {
        // The profile travels as int and is cast back in the test, which spares registering the
        // enum as a Qt metatype.
        QTest::addColumn<int>("perfil");
        QTest::newRow("Consulta") << int(Perfil::Consulta);
        QTest::newRow("Só ver") << int(Perfil::SoVer);
    }
    void contasDoMesSaemParaQuemSoVe()
    {
        QFETCH(int, perfil);
        QVERIFY(NiveisDeTeste::entrarComo(Perfil(perfil), QStringLiteral("contas_pagar")));
        QString erro;
        // A refusal is -1, distinct from a count of accounts created. The count below confirms
        // that no row was left behind by the refused call.
        QCOMPARE(ContasPagar::gerarRecorrentes(hoje(), &erro), -1);
        QVERIFY2(erro.contains(QStringLiteral("Contas a pagar e fluxo de caixa")), qPrintable(erro));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contas_pagar WHERE id_recorrente = 1"), 0);
        {
            // Building the screen is enough to trigger the generation; it is neither shown nor
            // loaded by hand. The inner block destroys it before the last check.
            ContasPagarView tela;
            // Seeded accounts 1 and 2 have no id_recorrente set, so they do not enter this count.
            // Exactly 1 also rules out a duplicate for the month.
            QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contas_pagar WHERE id_recorrente = 1 AND competencia = ?",
                                        {mes()}),
                     1);
        }
        // The system mode must be over once the screen is done, otherwise it would outlast the
        // generation it was meant for.
        QVERIFY(!Usuarios::peloSistema());
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included below, after the
// class.
QTEST_MAIN(TstFinanceiroNiveis)
#include "tst_financeironiveis.moc"

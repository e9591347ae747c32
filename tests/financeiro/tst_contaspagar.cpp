/*
 * Exercises accounts payable against a real test database: each test writes rows, calls
 * ContasPagar and then reads the tables directly, so that what was stored is checked apart from
 * what the class reports. The helpers at the top build accounts, save them, read single columns
 * and set up a paid rent whose repasse can be computed. init() opens a database before each test
 * or data row and cleanup() releases it, which lets the tests count whole tables and use fixed
 * ids. Triggers that raise an error in the middle of a write show that an account, its discount,
 * its repasse and its receipt change together or not at all. Tests with a _data companion run once
 * per row, with the expected result in the row.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/documentos/ModelosDocumento.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// As contas a pagar: gravar, ler e listar (situação, datas, categoria), o desconto ligado no repasse,
// pagar e desfazer (também a conta de um repasse, junto com o repasse), excluir, o comprovante conferido
// pelos bytes, os dados para pagar e o total em aberto do cartão do início.
class TstContasPagar : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() and released by cleanup(). Tests compare the row counts of whole tables,
    // so rows left by another test would break them.
    std::unique_ptr<BancoTeste> m_banco;
    // Lives as long as the test object, so files stay from one test to the next. Names such as
    // foto.png and nota.pdf repeat, and arquivo() overwrites them.
    QTemporaryDir m_pasta;

    // Fills an account in memory without saving it. The id keeps its default, which is what makes
    // salvar() insert a new row; tests that need a contract, a discount or a repasse key set those
    // fields afterwards.
    static ContasPagar::Conta conta(const QString &descricao, const QDate &vencimento, double valor,
                                    const QString &categoria = QStringLiteral("fornecedor"))
    {
        ContasPagar::Conta c;
        c.descricao = descricao;
        c.vencimento = vencimento;
        c.valor = valor;
        c.categoria = categoria;
        return c;
    }

    // Returns what salvar() returned: the id, or 0 on failure. A failure here only logs the reason
    // and does not stop the test, so callers must check the id when the rest depends on it.
    static int gravar(const ContasPagar::Conta &c)
    {
        QString erro;
        const int id = ContasPagar::salvar(c, &erro);
        if (id <= 0)
            qWarning("salvar falhou: %s", qPrintable(erro));
        return id;
    }

    // Reads one stored column as text straight from the table, without going through
    // ContasPagar::carregar(). This way a mistake in reading cannot hide a mistake in writing.
    static QString coluna(const QString &col, int id, const QString &tabela = QStringLiteral("contas_pagar"))
    {
        // Column and table names cannot be bound as SQL parameters, so they go in by arg(); the id
        // is bound.
        const QVariant v = BancoTeste::valor(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(col, tabela), {id});
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'f', 2);
        // NULL and the empty text both come out as an empty string here. Where the difference
        // matters, as with a missing due date, the tests count rows with IS NULL instead.
        return v.toString();
    }

    // Dinheiro como o banco guarda (DECIMAL: 150.00 vira o número 150), lido com duas casas
    static QString valorEm(const QString &col, int id, const QString &tabela = QStringLiteral("contas_pagar"))
    {
        return QString::number(
            BancoTeste::valor(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(col, tabela), {id}).toDouble(), 'f', 2);
    }

    // Counts the whole table, not the rows of one account, so it also catches an extra discount
    // left behind or linked to nothing.
    static int descontos() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos")); }
    static int documentos() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")); }

    // Writes the bytes under the given name and returns the full path, even if the write failed
    // (that only logs a warning). The QFile closes on leaving the function, so the content is on
    // disk before the caller opens the path.
    QString arquivo(const QString &nome, const QByteArray &bytes)
    {
        const QString caminho = m_pasta.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qWarning("não gravou %s", qPrintable(caminho));
        return caminho;
    }

    // Encodes a small real picture in memory, so the bytes begin with the true signature of the
    // format. The format must be passed to save() because a buffer has no file name to infer it
    // from.
    static QByteArray imagem(const char *formato)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, formato);
        return bytes;
    }

    // Um contrato de 2025-05 com o aluguel pago no mês (o que o repasse do proprietário 7 é feito)
    static void carteira()
    {
        // The ids are fixed because other helpers repeat them: contract 5, owner 7 and month
        // 2025-05 are what linhaDoMes() looks for and what the key in contaDoRepasse() names. The
        // owner holds 100%, so the month has a single line to pay.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (7, 'Ana Prado'), (8, 'Bruno Lima')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                        "(50, 'casa', 'Casa 5', 'Rua do Sol', '5')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (50, 7, 100)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, taxa_adm_pct, inicio) VALUES "
                                        "(5, 50, 1000, 10, '2025-04-01')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (5, 8, 'locatario')"));
        // Paid in full within its own month. With the 10% fee of the contract, 1000 − 100 leaves
        // 900, the amount contaDoRepasse() puts in the account.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                        "descricao, valor, vencimento, situacao, pago_em, valor_pago, repassar) VALUES "
                                        "(900, '2025-05', 8, 50, 5, 'aluguel', 'Aluguel', 1000, '2025-05-10', 'pago', "
                                        "'2025-05-10', 1000, 1)"));
    }

    // A linha do repasse de 2025-05, contrato 5, proprietário 7; pula o teste enquanto o cálculo do mês
    // não existe (o mês tem aluguel pago e nenhuma linha)
    static bool linhaDoMes(Repasses::Linha *linha)
    {
        // On a match it copies the line and returns true. Otherwise *linha is left untouched and
        // the result is false, which the callers turn into a test failure with QVERIFY2.
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2025-05")))
            if (l.id_contrato == 5 && l.id_pessoa == 7) {
                *linha = l;
                return true;
            }
        return false;
    }

    // Saves the account that stands for the repasse set up by carteira(), which must have run
    // first for the key to match a line of the month.
    static int contaDoRepasse()
    {
        ContasPagar::Conta c = conta(QStringLiteral("Repasse 05/2025 - Casa 5"), QDate(2025, 6, 10), 900,
                                     QStringLiteral("repasse"));
        c.id_pessoa = 7;
        c.id_contrato = 5;
        c.competencia = QStringLiteral("2025-05");
        // The key is month|contract|person, and it is what ties the account to its repasse.
        // Written out by hand here, it also pins the format: a change in the way keys are built
        // would make the repasse tests fail.
        c.chave_repasse = QStringLiteral("2025-05|5|7");
        return gravar(c);
    }

private slots:
    // Runs once, before the first init(), so the texts do not depend on the language of the
    // machine. QString::number() ignores the default locale, which is why the helpers give 150.00
    // with a point while the statement shows R$ 100,00.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Qt Test calls this before each test function and before each data row. If the check fails,
    // the test function is not run, so a database that did not open is reported here and not as a
    // wrong value later.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    // Also runs after a test that failed, so a trigger it left in place goes away with its
    // database.
    void cleanup() { m_banco.reset(); }

    // The codes are what the database stores, so renaming one would leave saved rows without a
    // label. QCOMPARE on the lists also fixes their order.
    void rotulos()
    {
        QStringList codigos;
        for (const auto &c : ContasPagar::categorias())
            codigos << c.first;
        QCOMPARE(codigos, QStringList({"repasse", "fornecedor", "escritorio", "imposto", "outros"}));
        codigos.clear();
        for (const auto &f : ContasPagar::formas())
            codigos << f.first;
        QCOMPARE(codigos, QStringList({"pix", "transferencia", "boleto", "dinheiro", "debito", "cartao"}));
        QCOMPARE(ContasPagar::nomeDaCategoria(QStringLiteral("escritorio")), QStringLiteral("Despesa do escritório"));
        QCOMPARE(ContasPagar::nomeDaForma(QStringLiteral("debito")), QStringLiteral("Débito automático"));
        // A code that is in neither list comes back as it is, so a row holding an unknown value
        // still shows something.
        QCOMPARE(ContasPagar::nomeDaForma(QStringLiteral("cheque")), QStringLiteral("cheque"));
        QCOMPARE(ContasPagar::nomeDaCategoria(QStringLiteral("cheque")), QStringLiteral("cheque"));
    }

    // O que vai e volta do banco; a sem vencimento guarda NULL (nenhuma data) e lê sem data
    void gravarELer()
    {
        // The person and the property must exist because carregar() also fills their name and
        // description.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (3, 'Hidráulica Silva')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                        "(20, 'apartamento', 'Apto 201', 'Rua A', '1')"));
        // Two spaces and 130 letters check the order of the steps: trimming first and then cutting
        // at 120 gives 120 letters, while cutting first would leave 118. The value 1234.567 checks
        // the rounding to cents, and the empty QDate the missing due date.
        ContasPagar::Conta c = conta(QStringLiteral("  ") + QString(130, QLatin1Char('x')), QDate(), 1234.567,
                                     QStringLiteral("imposto"));
        c.id_pessoa = 3;
        c.id_imovel = 20;
        c.competencia = QStringLiteral("2025-04");
        c.observacoes = QStringLiteral("  pagar até sexta  ");
        c.chave_repasse = QStringLiteral("2025-04|1|2");
        // No row 44 is created, nor the document 77 used further down. The test only needs to see
        // that the numbers are kept.
        c.id_recorrente = 44;
        const int id = gravar(c);
        QVERIFY(id > 0);
        // Checked in SQL because an empty text would read as an invalid date too, and would look
        // the same through coluna() or carregar().
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE id = ? AND vencimento IS NULL"), {id}), 1);
        QCOMPARE(valorEm("valor", id), QStringLiteral("1234.57"));
        QCOMPARE(coluna(QStringLiteral("descricao"), id), QString(120, QLatin1Char('x')));
        QVERIFY(!coluna(QStringLiteral("criado_em"), id).isEmpty());

        ContasPagar::Conta lida = ContasPagar::carregar(id);
        QCOMPARE(lida.id, id);
        QVERIFY(!lida.vencimento.isValid());
        QVERIFY(!lida.pago_em.isValid());
        QCOMPARE(lida.categoria, QStringLiteral("imposto"));
        QCOMPARE(lida.observacoes, QStringLiteral("pagar até sexta"));
        QCOMPARE(lida.nome_pessoa, QStringLiteral("Hidráulica Silva"));
        QCOMPARE(lida.descricao_imovel, Imoveis::descricao(20));
        // Without this, the comparison above would also pass if both descriptions were empty.
        QVERIFY(!lida.descricao_imovel.isEmpty());
        QCOMPARE(lida.chave_repasse, QStringLiteral("2025-04|1|2"));
        QCOMPARE(lida.id_recorrente, 44);
        // The account has no linked discount to read a type from, so the default shows up.
        QCOMPARE(lida.tipo_desconto, QStringLiteral("conserto"));

        // A alteração não mexe na chave, na recorrente, no pagamento nem no comprovante
        BancoTeste::exec(QStringLiteral("UPDATE contas_pagar SET pago_em = '2025-04-09', valor_pago = 10, forma = 'pix', "
                                        "id_doc_comprovante = 77 WHERE id = ?"), {id});
        // lida was loaded before the UPDATE above, so it is an outdated copy: in it the account is
        // unpaid and has no receipt. Saving it must change the description and the due date
        // without erasing the payment recorded meanwhile.
        lida.descricao = QStringLiteral("IPTU 2025");
        lida.vencimento = QDate(2025, 4, 30);
        // These three assignments try to change what salvar() must leave alone on an existing
        // account. The checks below expect the stored key, 44 and the payment date of 9 April.
        lida.chave_repasse = QStringLiteral("outra");
        lida.id_recorrente = 0;
        lida.pago_em = QDate();
        QCOMPARE(gravar(lida), id);
        const ContasPagar::Conta depois = ContasPagar::carregar(id);
        QCOMPARE(depois.descricao, QStringLiteral("IPTU 2025"));
        QCOMPARE(depois.vencimento, QDate(2025, 4, 30));
        QCOMPARE(depois.chave_repasse, QStringLiteral("2025-04|1|2"));
        QCOMPARE(depois.id_recorrente, 44);
        QCOMPARE(depois.pago_em, QDate(2025, 4, 9));
        QCOMPARE(depois.forma, QStringLiteral("pix"));
        QCOMPARE(depois.id_doc_comprovante, 77);

        // Sem a conta, o padrão; e uma conta apagada em outro computador não é "gravada" de novo
        QCOMPARE(ContasPagar::carregar(999999).id, 0);
        QCOMPARE(ContasPagar::carregar(999999).categoria, QStringLiteral("fornecedor"));
        // An id that matches no row must end in an error with 0 returned, not in a new insert. The
        // count of 1 at the end confirms that nothing was added.
        ContasPagar::Conta sumida = conta(QStringLiteral("Sumida"), QDate(2025, 1, 1), 5);
        sumida.id = 999999;
        QString erro;
        QCOMPARE(ContasPagar::salvar(sumida, &erro), 0);
        QCOMPARE(erro, QStringLiteral("A conta não existe mais."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 1);
    }

    // Names are listed in the expected order. With 15 March as today, the window is 1 to 31 May; A
    // and D are due on 3 February, C on 4 May, B on 6 May, F on 1 June and E has no due date. D is
    // paid on 2 May and C on 11 May.
    void listar_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("comJanela");
        QTest::addColumn<bool>("comInicio");
        QTest::addColumn<QString>("categoria");
        QTest::addColumn<QString>("esperadas");

        // A sem data não vence em mês nenhum: fica só na janela de hoje (e na lista sem janela)
        QTest::newRow("a pagar: o mês e as vencidas") << "apagar" << true << true << "" << "A,B";
        // F is also a fornecedor account, but it falls due one day after the window ends, so A
        // stands alone.
        QTest::newRow("a pagar de uma categoria") << "apagar" << true << true << "fornecedor" << "A";
        // Without a start there is no month to keep E out of, so the undated account appears,
        // ahead of the dated ones.
        QTest::newRow("a pagar sem início: até o fim do mês") << "apagar" << true << false << "" << "E,A,B";
        // The due date plays no part here: D was due long before the window but paid inside it. C
        // was paid nine days after D and so comes first.
        QTest::newRow("pagas pela data do pagamento, a mais nova antes") << "pagas" << true << true << "" << "C,D";
        QTest::newRow("pagas de uma categoria") << "pagas" << true << true << "imposto" << "D";
        // Paid or not, what counts is the due date: C is paid and B is open. Unlike the list to
        // pay, this one does not bring the overdue A.
        QTest::newRow("todas pelo vencimento no mês") << "todas" << true << true << "" << "C,B";
        QTest::newRow("situação desconhecida é todas") << "qualquer" << true << true << "" << "C,B";
        // Neither date is given, so nothing is filtered. The undated account comes first and the
        // others follow by due date, from the oldest to the newest.
        QTest::newRow("todas sem janela") << "todas" << false << false << "" << "E,A,D,C,B,F";
    }
    void listar()
    {
        QFETCH(QString, situacao);
        QFETCH(bool, comJanela);
        QFETCH(bool, comInicio);
        QFETCH(QString, categoria);
        QFETCH(QString, esperadas);

        const QDate hoje = QDate::currentDate();
        // Starting from day 1, two months ahead, keeps today outside the window whatever day the
        // test runs. That makes A overdue without being in the month, and E undated outside the
        // current month.
        const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(2);
        const QDate fim = inicio.addMonths(1).addDays(-1);
        const int a = gravar(conta("A", hoje.addDays(-40), 10));
        const int b = gravar(conta("B", inicio.addDays(5), 20, "escritorio"));
        const int c = gravar(conta("C", inicio.addDays(3), 30, "escritorio"));
        const int d = gravar(conta("D", hoje.addDays(-40), 40, "imposto"));
        gravar(conta("E", QDate(), 50, "outros"));
        gravar(conta("F", inicio.addMonths(1), 60));
        // c and d need no check here: paying an account that was not saved fails in the next two
        // lines.
        QVERIFY(a > 0 && b > 0);
        QVERIFY(ContasPagar::pagar(c, inicio.addDays(10), 30, QStringLiteral("pix")));
        QVERIFY(ContasPagar::pagar(d, inicio.addDays(1), 40, QStringLiteral("boleto")));

        QStringList nomes;
        // An invalid QDate means no limit on that side. comJanela controls only the end date and
        // comInicio only the start.
        const auto lista = ContasPagar::listar(situacao, comInicio ? inicio : QDate(), comJanela ? fim : QDate(), categoria);
        for (const ContasPagar::Conta &x : lista)
            nomes << x.descricao;
        QCOMPARE(nomes.join(QLatin1Char(',')), esperadas);
    }

    // One row per way of deriving the discount from the account. The test gives each account the
    // due date 20 April 2025, so 2025-04 is the month whenever the account names none.
    void desconto_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("mesDoDesconto"); // vazio = nenhum desconto
        QTest::addColumn<QString>("textoDoDesconto");
        QTest::addColumn<QString>("valorDoDesconto");

        QTest::newRow("mês do vencimento") << "Conserto do chuveiro" << "" << 150.0 << "conserto" << "2025-04"
                                           << "Conserto do chuveiro" << "150.00";
        // The month of the account wins over its due date: due in April with competencia 2025-06,
        // it is discounted in June.
        QTest::newRow("mês da conta") << "Troca do sifão" << "2025-06" << 80.5 << "conserto" << "2025-06"
                                      << "Troca do sifão" << "80.50";
        // The discount cannot go without a text, so it gets Conserto although the account itself
        // has no description.
        QTest::newRow("sem descrição") << "" << "" << 10.0 << "conserto" << "2025-04" << "Conserto" << "10.00";
        // One space and 130 letters cut at 120 give the space and 119 letters. The leading space
        // survives in the discount, while the description of the account is trimmed, as
        // gravarELer() checks.
        QTest::newRow("texto cortado sem aparar") << QStringLiteral(" ") + QString(130, QLatin1Char('y')) << "" << 10.0
                                                  << "conserto" << "2025-04"
                                                  << QStringLiteral(" ") + QString(119, QLatin1Char('y')) << "10.00";
        QTest::newRow("tipo desconhecido vira conserto") << "Reforma" << "" << 10.0 << "reforma" << "2025-04" << "Reforma"
                                                         << "10.00";
        // 0.004 rounds to 0.00, and a discount of zero is not written. The account is still saved
        // with its mark, as the test checks before it looks for the discount.
        QTest::newRow("valor de meio centavo não desconta") << "Quase nada" << "" << 0.004 << "conserto" << "" << ""
                                                            << "";
    }
    // A conta descontada do repasse tem uma linha ligada em repasse_descontos
    void desconto()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, competencia);
        QFETCH(double, valor);
        QFETCH(QString, tipo);
        QFETCH(QString, mesDoDesconto);
        QFETCH(QString, textoDoDesconto);
        QFETCH(QString, valorDoDesconto);

        ContasPagar::Conta c = conta(descricao, QDate(2025, 4, 20), valor);
        // The mark and the contract are what lead to a linked discount. carteira() is not called,
        // so contract 5 has no row here: the id alone is enough for the discount to be written.
        c.descontar_repasse = true;
        c.id_contrato = 5;
        c.competencia = competencia;
        c.tipo_desconto = tipo;
        const int id = gravar(c);
        QVERIFY(id > 0);
        const ContasPagar::Conta lida = ContasPagar::carregar(id);
        QVERIFY(lida.descontar_repasse);
        // An empty month in the row means that no discount is expected: the account then points to
        // 0 and the table stays empty.
        if (mesDoDesconto.isEmpty()) {
            QCOMPARE(lida.id_desconto, 0);
            QCOMPARE(descontos(), 0);
            return;
        }
        QVERIFY(lida.id_desconto > 0);
        QCOMPARE(descontos(), 1);
        QCOMPARE(coluna("competencia", lida.id_desconto, "repasse_descontos"), mesDoDesconto);
        QCOMPARE(coluna("id_contrato", lida.id_desconto, "repasse_descontos"), QStringLiteral("5"));
        QCOMPARE(coluna("descricao", lida.id_desconto, "repasse_descontos"), textoDoDesconto);
        QCOMPARE(valorEm("valor", lida.id_desconto, "repasse_descontos"), valorDoDesconto);
        QCOMPARE(coluna("tipo", lida.id_desconto, "repasse_descontos"), QStringLiteral("conserto"));
        QCOMPARE(lida.tipo_desconto, QStringLiteral("conserto"));
    }

    // Alterar a conta muda o mesmo desconto; apagado em outro lugar, nasce outro; sem a marca, sai
    void descontoAcompanhaAConta()
    {
        // Follows one account through the life of its discount: created, changed, recreated,
        // dropped with a tiny value, created again, unmarked and finally deleted. Each step
        // reloads the account, because the link in id_desconto may have changed in the save.
        ContasPagar::Conta c = conta(QStringLiteral("Conserto"), QDate(2025, 4, 20), 150);
        c.descontar_repasse = true;
        c.id_contrato = 5;
        const int id = gravar(c);
        ContasPagar::Conta lida = ContasPagar::carregar(id);
        const int primeiro = lida.id_desconto;
        QVERIFY(primeiro > 0);

        lida.valor = 175.25;
        // The account has no month of its own, so moving the due date from April to May must move
        // the discount to 2025-05 as well.
        lida.vencimento = QDate(2025, 5, 2);
        QCOMPARE(gravar(lida), id);
        lida = ContasPagar::carregar(id);
        QCOMPARE(lida.id_desconto, primeiro);
        QCOMPARE(descontos(), 1);
        QCOMPARE(valorEm("valor", primeiro, "repasse_descontos"), QStringLiteral("175.25"));
        QCOMPARE(coluna("competencia", primeiro, "repasse_descontos"), QStringLiteral("2025-05"));

        // lida still carries the id of the deleted discount. Saving must notice that the row is
        // gone and insert another, instead of updating nothing and keeping a dead link.
        BancoTeste::exec(QStringLiteral("DELETE FROM repasse_descontos WHERE id = ?"), {primeiro});
        QCOMPARE(gravar(lida), id);
        lida = ContasPagar::carregar(id);
        QVERIFY(lida.id_desconto > 0);
        // The table was empty after the delete, so this also requires that the id of a deleted
        // discount is not handed out again.
        QVERIFY(lida.id_desconto != primeiro);
        QCOMPARE(descontos(), 1);

        // Valor de meio centavo: o desconto sai, a marca fica
        lida.valor = 0.004;
        QCOMPARE(gravar(lida), id);
        QCOMPARE(descontos(), 0);
        QCOMPARE(ContasPagar::carregar(id).id_desconto, 0);
        // The mark records the choice of the user and the linked row records the effect. Keeping
        // the mark is what lets the discount come back below, when the value rises to 60.
        QCOMPARE(coluna("descontar_repasse", id), QStringLiteral("1"));

        lida = ContasPagar::carregar(id);
        lida.valor = 60;
        QCOMPARE(gravar(lida), id);
        QCOMPARE(descontos(), 1);
        lida = ContasPagar::carregar(id);
        lida.descontar_repasse = false;
        QCOMPARE(gravar(lida), id);
        QCOMPARE(descontos(), 0);
        QCOMPARE(ContasPagar::carregar(id).id_desconto, 0);

        // Excluir a conta tira o desconto junto
        lida = ContasPagar::carregar(id);
        // Marked again so that the account has a discount when it is deleted; the row must not
        // outlive the account, or it would go on reducing the repasse.
        lida.descontar_repasse = true;
        QCOMPARE(gravar(lida), id);
        QCOMPARE(descontos(), 1);
        QVERIFY(ContasPagar::excluir(id));
        QCOMPARE(descontos(), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 0);
    }

    // O tipo do desconto que o repasse conhece fica; lido de volta da linha ligada
    void tipoDoDesconto()
    {
        // Unknown types turn into conserto, so if iptu left the list the test would fail further
        // down with a puzzling value. This check names the cause first.
        QVERIFY2(!Repasses::nomeDoTipoDeDesconto(QStringLiteral("iptu")).isEmpty(), "os tipos de desconto do repasse sumiram");
        ContasPagar::Conta c = conta(QStringLiteral("IPTU pago pelo proprietário"), QDate(2025, 4, 20), 300);
        c.descontar_repasse = true;
        c.id_contrato = 5;
        c.tipo_desconto = QStringLiteral("iptu");
        const int id = gravar(c);
        const ContasPagar::Conta lida = ContasPagar::carregar(id);
        QCOMPARE(coluna("tipo", lida.id_desconto, "repasse_descontos"), QStringLiteral("iptu"));
        QCOMPARE(lida.tipo_desconto, QStringLiteral("iptu"));
    }

    // Each gatilho is the middle part of a CREATE TRIGGER and chooses which write fails. The two
    // cases on contas_pagar matter most: by then the discount has already been written and has to
    // be taken back.
    void gravacaoDesfeita_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<bool>("alteracao"); // a falha vem na alteração de uma conta que já tinha desconto
        QTest::newRow("o desconto não entra") << "BEFORE INSERT ON repasse_descontos" << false;
        QTest::newRow("a conta não entra depois do desconto") << "BEFORE INSERT ON contas_pagar" << false;
        QTest::newRow("a conta não muda depois do desconto") << "BEFORE UPDATE ON contas_pagar" << true;
        QTest::newRow("o desconto não sai") << "BEFORE DELETE ON repasse_descontos" << true;
    }
    // Conta e desconto entram, mudam e saem juntos: uma falha no meio volta tudo
    void gravacaoDesfeita()
    {
        QFETCH(QString, gatilho);
        QFETCH(bool, alteracao);
        ContasPagar::Conta c = conta(QStringLiteral("Conserto"), QDate(2025, 4, 20), 150);
        c.descontar_repasse = true;
        c.id_contrato = 5;
        // The account must be saved before the trigger exists, and reloaded to get id_desconto,
        // since the checks at the end read that same discount.
        if (alteracao) {
            c.id = gravar(c);
            c = ContasPagar::carregar(c.id);
            QVERIFY(c.id_desconto > 0);
            c.valor = 999;
            c.descricao = QStringLiteral("Mudou");
            // The discount is deleted only when the mark is taken off. With the mark on, it would
            // be updated and the DELETE trigger would never fire.
            if (gatilho.contains(QLatin1String("DELETE")))
                c.descontar_repasse = false;
        }
        // RAISE(ABORT) undoes just the statement that fired the trigger and leaves the transaction
        // open with the earlier writes. The rows disappear only if salvar() itself rolls the
        // transaction back.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_falha %1 BEGIN SELECT RAISE(ABORT, 'falha de teste'); END")
                             .arg(gatilho));
        QString erro;
        QCOMPARE(ContasPagar::salvar(c, &erro), 0);
        // The error must carry both parts: a sentence for the user and the reason given by the
        // database.
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível")), qPrintable(erro));
        QVERIFY(erro.contains(QLatin1String("falha de teste")));
        BancoTeste::exec(QStringLiteral("DROP TRIGGER teste_falha"));
        if (!alteracao) {
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 0);
            QCOMPARE(descontos(), 0);
        } else {
            // The old description and the old 150.00 must both be there: 999 in the discount or
            // Mudou in the account would mean that half of the change had stayed.
            QCOMPARE(coluna("descricao", c.id), QStringLiteral("Conserto"));
            QCOMPARE(descontos(), 1);
            QCOMPARE(valorEm("valor", c.id_desconto, "repasse_descontos"), QStringLiteral("150.00"));
        }
    }

    // The trigger stops the deletion of the account itself. The discount still being there shows
    // that its own removal, if it came first, was undone. The trigger is not dropped because the
    // database ends with the test.
    void excluirDesfeito()
    {
        ContasPagar::Conta c = conta(QStringLiteral("Conserto"), QDate(2025, 4, 20), 150);
        c.descontar_repasse = true;
        c.id_contrato = 5;
        const int id = gravar(c);
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_falha BEFORE DELETE ON contas_pagar "
                                        "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END"));
        QString erro;
        QVERIFY(!ContasPagar::excluir(id, &erro));
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível excluir a conta.")), qPrintable(erro));
        QCOMPARE(descontos(), 1);
        QCOMPARE(ContasPagar::carregar(id).id, id);
    }

    // Goes through paying, paying again and undoing for an ordinary account, with no repasse
    // behind it.
    void pagarEDesfazer()
    {
        const int id = gravar(conta(QStringLiteral("Internet"), QDate(2025, 4, 10), 99.9, QStringLiteral("escritorio")));
        // The amount paid is its own value and may differ from the 99.9 of the account, for
        // instance with interest. It is rounded to cents: 100.456 is stored as 100.46.
        QVERIFY(ContasPagar::pagar(id, QDate(2025, 4, 9), 100.456, QStringLiteral("debito")));
        QCOMPARE(coluna("pago_em", id), QStringLiteral("2025-04-09"));
        QCOMPARE(valorEm("valor_pago", id), QStringLiteral("100.46"));
        QCOMPARE(coluna("forma", id), QStringLiteral("debito"));
        QCOMPARE(ContasPagar::carregar(id).pago_em, QDate(2025, 4, 9));

        // Paga de novo: os valores novos valem
        QVERIFY(ContasPagar::pagar(id, QDate(2025, 4, 11), 99.9, QStringLiteral("pix")));
        QCOMPARE(coluna("pago_em", id), QStringLiteral("2025-04-11"));

        QString erro;
        // A paid account is money that has left, so it can be deleted only after the payment is
        // undone.
        QVERIFY(!ContasPagar::excluir(id, &erro));
        QCOMPARE(erro, QStringLiteral("Esta conta já foi paga. Desfaça o pagamento antes de excluir."));

        // Undoing clears the date, the amount and the form together; with the date empty the
        // account counts as open again, and the deletion refused above goes through.
        QVERIFY(ContasPagar::desfazerPagamento(id));
        QCOMPARE(coluna("pago_em", id), QString());
        QCOMPARE(valorEm("valor_pago", id), QStringLiteral("0.00"));
        QCOMPARE(coluna("forma", id), QString());
        QVERIFY(ContasPagar::excluir(id));
        // Deleting or undoing an account that is already gone counts as success, so repeating the
        // action, or doing it after someone else did, gives no error.
        QVERIFY(ContasPagar::excluir(id)); // o que não existe: nada a excluir
        QVERIFY(ContasPagar::desfazerPagamento(id));
    }

    // One row per refusal, each with a single thing wrong so that the message can have only one
    // cause. The negative value is one cent below zero, right at the limit.
    void pagarRecusado_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("conta que não existe") << false << QDate(2025, 4, 9) << 10.0 << "A conta não existe mais.";
        QTest::newRow("sem data") << true << QDate() << 10.0 << "Informe a data do pagamento.";
        QTest::newRow("valor negativo") << true << QDate(2025, 4, 9) << -0.01 << "O valor pago não pode ser negativo.";
    }
    void pagarRecusado()
    {
        QFETCH(bool, existe);
        QFETCH(QDate, data);
        QFETCH(double, valor);
        QFETCH(QString, mensagem);
        // 424242 is an id no row has in the new database.
        const int id = existe ? gravar(conta(QStringLiteral("Luz"), QDate(2025, 4, 10), 10)) : 424242;
        QString erro;
        QVERIFY(!ContasPagar::pagar(id, data, valor, QStringLiteral("pix"), &erro));
        QCOMPARE(erro, mensagem);
        if (existe)
            QCOMPARE(coluna("pago_em", id), QString());
    }

    // A conta de um repasse ainda não feito: pagar é repassar, com o valor do repasse; desfazer desfaz os dois
    void contaDoRepassePagaORepasse()
    {
        carteira();
        Repasses::Linha linha;
        QVERIFY2(linhaDoMes(&linha), "o cálculo dos repasses do mês não deu a linha do contrato");
        const int id = contaDoRepasse();
        // 1.23 is wrong on purpose. While the repasse is still to be made, the amount comes from
        // the computed line, so the check below expects linha.valor and not 1.23.
        QVERIFY(ContasPagar::pagar(id, QDate(2025, 6, 9), 1.23, QStringLiteral("pix")));
        // Finding the row by month, contract, person, date and note shows that the payment of the
        // account created the repasse, and that it took its date from the payment.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses WHERE competencia = '2025-05' AND "
                                                   "id_contrato = 5 AND id_pessoa = 7 AND observacao = 'Pelas contas a pagar' "
                                                   "AND repassado_em = '2025-06-09'")),
                 1);
        QCOMPARE(coluna("pago_em", id), QStringLiteral("2025-06-09"));
        QCOMPARE(valorEm("valor_pago", id), QString::number(linha.valor, 'f', 2));
        QCOMPARE(coluna("forma", id), QStringLiteral("pix"));

        // One call undoes both sides. If the repasse stayed, the month would show as passed on
        // while the account was open again.
        QVERIFY(ContasPagar::desfazerPagamento(id));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        QCOMPARE(coluna("pago_em", id), QString());
    }

    // O repasse já feito: pagar a conta só muda a conta, com os valores dados
    void repasseJaFeito()
    {
        carteira();
        Repasses::Linha linha;
        QVERIFY2(linhaDoMes(&linha), "o cálculo dos repasses do mês não deu a linha do contrato");
        // Written directly in the table, so the repasse exists before the account and was not made
        // through it.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, valor, repassado_em, "
                                        "forma) VALUES (31, '2025-05', 5, 7, 900, '2025-06-01', 'pix')"));
        const int id = contaDoRepasse();
        // With the repasse already there, nothing is left to compute or create: 1.23 is stored as
        // given and the count stays at 1. A second row would pay the owner twice.
        QVERIFY(ContasPagar::pagar(id, QDate(2025, 6, 9), 1.23, QStringLiteral("boleto")));
        QCOMPARE(valorEm("valor_pago", id), QStringLiteral("1.23"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 1);
        // Desfazer o pagamento de um repasse feito desfaz o repasse
        QVERIFY(ContasPagar::desfazerPagamento(id));
        // The repasse goes even though this account did not create it, because the link is the key
        // and not who recorded the row.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        QCOMPARE(coluna("pago_em", id), QString());
    }

    // A baixa da conta do repasse que falha no meio não deixa o repasse marcado
    void repasseDesfeitoComAConta()
    {
        carteira();
        Repasses::Linha linha;
        QVERIFY2(linhaDoMes(&linha), "o cálculo dos repasses do mês não deu a linha do contrato");
        const int id = contaDoRepasse();
        // UPDATE OF pago_em fires only for updates that set that column, so it hits the payment of
        // the account. The repasse recorded in the same operation must then be rolled back.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_falha BEFORE UPDATE OF pago_em ON contas_pagar "
                                        "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END"));
        QString erro;
        QVERIFY(!ContasPagar::pagar(id, QDate(2025, 6, 9), 1.23, QStringLiteral("pix"), &erro));
        QVERIFY(!erro.isEmpty());
        BancoTeste::exec(QStringLiteral("DROP TRIGGER teste_falha"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        QCOMPARE(coluna("pago_em", id), QString());
    }

    // The sufixo column is the ending expected in the stored name. It follows the content, while
    // nome is what the user's file is called; an empty one marks a refusal with its mensagem.
    void comprovante_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sufixo");   // vazio = recusado
        QTest::addColumn<QString>("mensagem");

        const QString tipo = QStringLiteral("O comprovante precisa ser um PDF ou uma foto (JPEG ou PNG); este arquivo não "
                                            "é nenhum deles. Nada foi guardado.");
        const QString grande = QStringLiteral("O arquivo tem mais de 5 MB. Use um PDF ou uma foto menor.");
        const QByteArray pdf = ModelosDocumento::gerarPdf(QStringLiteral("<p>Comprovante de pagamento</p>"));
        // The literal is split after \x7F because a hexadecimal escape takes as many hex digits as
        // it finds and would swallow the E. The length 8 is given because the text contains a zero
        // byte, where the array would otherwise end.
        QByteArray elf("\x7F" "ELF\x02\x01\x01\x00", 8);
        elf.append(QByteArray(4000, '\0'));
        // Starts as a PDF and is filled up to exactly maximoDoComprovante bytes: the size of the
        // header is subtracted from the filler. The next rows use it to show that the limit itself
        // is accepted and one more byte is not.
        QByteArray limite("%PDF-1.4\n");
        limite.append(QByteArray(ContasPagar::maximoDoComprovante - limite.size(), 'a'));

        QTest::newRow("PDF") << "recibo.PDF" << pdf << "pdf" << "";
        QTest::newRow("PNG") << "foto.png" << imagem("PNG") << "png" << "";
        QTest::newRow("JPEG") << "foto.JPEG" << imagem("JPEG") << "jpeg" << "";
        // The bytes decide, not the name: a picture called nota.pdf is stored as .png, so that it
        // opens with the right program.
        QTest::newRow("PNG chamado .pdf sai .png") << "nota.pdf" << imagem("PNG") << "png" << "";
        QTest::newRow("exatamente 5 MB") << "grande.pdf" << limite << "pdf" << "";
        QTest::newRow("um byte a mais") << "grande.pdf" << limite + "b" << "" << grande;
        QTest::newRow("executável chamado .pdf") << "nota.pdf" << elf << "" << tipo;
        QTest::newRow("texto") << "nota.png" << QByteArray("so um texto") << "" << tipo;
        // An empty file has no signature to recognise, so it gets the message about the type, not
        // one about the size.
        QTest::newRow("vazio") << "nada.pdf" << QByteArray() << "" << tipo;
    }
    // O comprovante entra em Documentos pela conta, só PDF, JPEG ou PNG (pelos bytes) de até 5 MB
    void comprovante()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sufixo);
        QFETCH(QString, mensagem);
        // If Qt could not encode one of the images, the bytes would be empty and the row would
        // fail with a misleading refusal. Only nada.pdf is meant to be empty.
        QVERIFY(!bytes.isEmpty() || nome == QLatin1String("nada.pdf"));

        // The slash in the description cannot stay in a file name, so 1/2 is expected as 1-2. The
        // account is due on the 10th and paid on the 12th, which shows that the name takes the
        // date of the payment.
        const int id = gravar(conta(QStringLiteral("Conserto 1/2 do portão"), QDate(2025, 4, 10), 80));
        QVERIFY(ContasPagar::pagar(id, QDate(2025, 4, 12), 80, QStringLiteral("pix")));
        QString erro;
        const int doc = ContasPagar::guardarComprovante(id, arquivo(nome, bytes), &erro);
        if (sufixo.isEmpty()) {
            QCOMPARE(doc, 0);
            QCOMPARE(erro, mensagem);
            QCOMPARE(documentos(), 0);
            // A refusal must leave no link either, or the account would point to a document that
            // was not stored.
            QCOMPARE(coluna("id_doc_comprovante", id), QStringLiteral("0"));
            return;
        }
        QVERIFY2(doc > 0, qPrintable(erro));
        QCOMPARE(coluna("id_doc_comprovante", id).toInt(), doc);
        QCOMPARE(coluna("contexto", doc, "documentos_emitidos"), QStringLiteral("conta_pagar"));
        QCOMPARE(coluna("id_registro", doc, "documentos_emitidos").toInt(), id);
        QCOMPARE(coluna("nome_arquivo", doc, "documentos_emitidos"),
                 QStringLiteral("Comprovante - Conserto 1-2 do portão - 12-04-2025.") + sufixo);
        QCOMPARE(coluna("tamanho", doc, "documentos_emitidos").toLongLong(), qint64(bytes.size()));
        // The stored content has to be identical to the file, so that the receipt stays exactly
        // what was received, with no conversion on the way.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos WHERE id = ?"), {doc}).toByteArray(),
                 bytes);
    }

    // A conta em aberto leva a data de hoje; um segundo comprovante fica sendo o da conta, o primeiro fica guardado
    void comprovanteDaContaEmAberto()
    {
        const int id = gravar(conta(QStringLiteral("Pintura"), QDate(2025, 4, 10), 80));
        const int primeiro = ContasPagar::guardarComprovante(id, arquivo("a.png", imagem("PNG")));
        QVERIFY(primeiro > 0);
        QCOMPARE(coluna("nome_arquivo", primeiro, "documentos_emitidos"),
                 QStringLiteral("Comprovante - Pintura - %1.png").arg(QDate::currentDate().toString("dd-MM-yyyy")));
        // The account points to one receipt, the latest. The count of 2 shows that replacing it
        // does not delete the earlier document.
        const int segundo = ContasPagar::guardarComprovante(id, arquivo("b.jpg", imagem("JPEG")));
        QVERIFY(segundo > primeiro);
        QCOMPARE(coluna("id_doc_comprovante", id).toInt(), segundo);
        QCOMPARE(documentos(), 2);

        // Sem a conta, ou sem poder ligá-lo à conta, nada fica guardado
        QString erro;
        QCOMPARE(ContasPagar::guardarComprovante(987654, arquivo("c.png", imagem("PNG")), &erro), 0);
        QCOMPARE(erro, QStringLiteral("A conta não existe mais."));
        // The document can be inserted but the link to the account fails. The count below must
        // stay at 2, otherwise a receipt that belongs to no account would remain.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_falha BEFORE UPDATE OF id_doc_comprovante ON contas_pagar "
                                        "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END"));
        QCOMPARE(ContasPagar::guardarComprovante(id, arquivo("d.png", imagem("PNG")), &erro), 0);
        QVERIFY2(erro.startsWith(QStringLiteral("Não consegui guardar o comprovante:\n")), qPrintable(erro));
        QCOMPARE(documentos(), 2);
        // The trigger is still active, yet the message is about the file: opening fails before
        // there is anything to link.
        QCOMPARE(ContasPagar::guardarComprovante(id, m_pasta.filePath("nao-existe.pdf"), &erro), 0);
        QCOMPARE(erro, QStringLiteral("Não consegui abrir o arquivo."));
    }

    // Pela janela: o arquivo escolhido é guardado; escolha cancelada não diz nada; recusa avisa "Comprovante"
    void anexarPelaJanela()
    {
        const int id = gravar(conta(QStringLiteral("Pintura"), QDate(2025, 4, 10), 80));
        QWidget pai;
        const QString foto = arquivo("foto.png", imagem("PNG"));
        QString titulo;
        // The reaction is registered before the call because the dialog blocks anexarComprovante()
        // until it closes. The lambda holds references to titulo and foto, which have to live
        // until then.
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
            titulo = d->windowTitle();
            // fileNameEdit is the name of the text field in Qt's own file dialog; a native dialog
            // of the system has no such child to find.
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(foto);
            // accept() is protected in QFileDialog but public in QDialog, so the cast is needed to
            // call it. Being virtual, it still runs the version of QFileDialog, which takes in the
            // typed name.
            static_cast<QDialog *>(d)->accept();
        });
        QVERIFY(ContasPagar::anexarComprovante(&pai, id));
        QCOMPARE(titulo, QStringLiteral("O comprovante do pagamento"));
        QCOMPARE(documentos(), 1);

        // No answer to a message box is prepared here, because cancelling is a choice and must not
        // open one.
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) { static_cast<QDialog *>(d)->reject(); });
        QVERIFY(!ContasPagar::anexarComprovante(&pai, id));
        QCOMPARE(documentos(), 1);

        // An executable header under a .pdf name, padded by 100 bytes: the dialog accepts the
        // choice and the refusal comes later, from the check of the content.
        QByteArray elf("\x7F" "ELF\x02\x01\x01\x00", 8);
        const QString falso = arquivo("nota.pdf", elf + QByteArray(100, '\1'));
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(falso);
            static_cast<QDialog *>(d)->accept();
        });
        Interacao::CaixaLida lida;
        // The answer to the box is prepared together with that of the dialog, since both windows
        // open within the same call: first the choice of the file, then the warning.
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!ContasPagar::anexarComprovante(&pai, id));
        QCOMPARE(lida.titulo, QStringLiteral("Comprovante"));
        QVERIFY(lida.texto.startsWith(QStringLiteral("O comprovante precisa ser um PDF")));
        QCOMPARE(documentos(), 1);
    }

    // Each linha holds seven fields separated by bars: type and key of the PIX, bank, branch,
    // account, holder and document of the holder. The empty ones keep their bars so that the
    // positions do not shift.
    void dadosParaPagar_data()
    {
        QTest::addColumn<QString>("linha"); // valores de pessoas_pagamento; vazio = sem linha
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("chave");
        QTest::newRow("sem dados") << "" << "" << "";
        QTest::newRow("só banco e conta") << "||Banco do Brasil||1234-5||" << "Banco do Brasil c/c 1234-5" << "";
        // Branch 0001 and account 99 say nothing without the bank, so the text is empty instead of
        // half a set of data.
        QTest::newRow("agência sem banco fica de fora") << "|||0001|99||" << "" << "";
        QTest::newRow("tudo")
            << "cpf_cnpj|111.444.777-35|Itaú|0001|99-1|Maria & Filhos|111.444.777-35"
            << "PIX (CPF/CNPJ): 111.444.777-35 · Itaú ag. 0001 c/c 99-1 · titular Maria & Filhos (111.444.777-35)"
            << "111.444.777-35";
        QTest::newRow("chave aleatória") << "aleatoria|abc-123|||||" << "PIX (chave aleatória): abc-123" << "abc-123";
        // The holder has no document, so the name comes without the parentheses seen in the
        // complete row.
        QTest::newRow("celular") << "celular|+5549999||||Ana|" << "PIX (celular): +5549999 · titular Ana" << "+5549999";
        QTest::newRow("e-mail") << "email|a@b.com|||||" << "PIX (e-mail): a@b.com" << "a@b.com";
        // A type that is not recognised does not hide the key: it gets the generic label chave and
        // can still be copied.
        QTest::newRow("tipo desconhecido") << "|k1|||||" << "PIX (chave): k1" << "k1";
    }
    void dadosParaPagar()
    {
        QFETCH(QString, linha);
        QFETCH(QString, esperado);
        QFETCH(QString, chave);
        if (!linha.isEmpty()) {
            // split() keeps the empty parts, so v[6] exists even when the last fields are blank.
            const QStringList v = linha.split(QLatin1Char('|'));
            BancoTeste::exec(QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, pix_tipo, pix_chave, banco, agencia, "
                                            "conta, titular, titular_doc) VALUES (3, ?, ?, ?, ?, ?, ?, ?)"),
                             {v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
        }
        // Filled beforehand to prove that the function overwrites it even when there is no key.
        // Otherwise the key of another person could remain in the caller's variable.
        QString pix = QStringLiteral("sobra de antes");
        QCOMPARE(ContasPagar::dadosParaPagar(3, &pix), esperado);
        QCOMPARE(pix, chave);
        // The pointer is optional, and the text must be the same without it.
        QCOMPARE(ContasPagar::dadosParaPagar(3), esperado);
    }

    // A conta sem vencimento não está em toda "a pagar": nem a gravada agora (NULL) nem a que o banco já tinha
    // com o texto vazio entram na lista de um mês qualquer, como janeiro de 2040; ficam só no mês de hoje
    void semVencimentoEmMesNenhum()
    {
        const QDate hoje = QDate::currentDate();
        const int nova = gravar(conta(QStringLiteral("Sem data nova"), QDate(), 70));
        QVERIFY(nova > 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE id = ? AND vencimento IS NULL"), {nova}),
                 1);
        // Inserted by SQL because salvar() writes NULL for a missing date. The empty text is also
        // a value that sorts before any date, so a plain comparison with the end of the month
        // would let it in.
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, categoria, vencimento, valor) VALUES "
                                        "(8001, 'Sem data antiga', 'outros', '', 80)"));
        QVERIFY(gravar(conta(QStringLiteral("Do mês"), hoje, 5)) > 0);
        QVERIFY(gravar(conta(QStringLiteral("Janeiro de 2040"), QDate(2040, 1, 20), 7)) > 0);
        // The empty category asks for all of them, leaving the situation and the two dates to
        // decide.
        const auto nomes = [](const QString &situacao, const QDate &de, const QDate &ate) {
            QStringList n;
            for (const ContasPagar::Conta &c : ContasPagar::listar(situacao, de, ate, QString()))
                n << c.descricao;
            return n.join(QLatin1Char(','));
        };
        const QDate mes(hoje.year(), hoje.month(), 1);
        // The account due today does not appear in January 2040 although its date is earlier.
        // Overdue is measured against today and not against the start of the window shown.
        QCOMPARE(nomes(QStringLiteral("apagar"), QDate(2040, 1, 1), QDate(2040, 1, 31)), QStringLiteral("Janeiro de 2040"));
        QCOMPARE(nomes(QStringLiteral("apagar"), mes.addMonths(1), mes.addMonths(2).addDays(-1)), QString());
        QCOMPARE(nomes(QStringLiteral("apagar"), mes.addMonths(-1), mes.addDays(-1)), QString());
        QCOMPARE(nomes(QStringLiteral("todas"), QDate(2040, 1, 1), QDate(2040, 1, 31)), QStringLiteral("Janeiro de 2040"));
        // In the current month both undated accounts appear, ahead of the dated one, and NULL and
        // the empty text are treated alike.
        QCOMPARE(nomes(QStringLiteral("apagar"), mes, mes.addMonths(1).addDays(-1)),
                 QStringLiteral("Sem data nova,Sem data antiga,Do mês"));
        // A antiga, lida, também é sem data; gravada de novo, fica NULL
        ContasPagar::Conta antiga = ContasPagar::carregar(8001);
        QVERIFY(!antiga.vencimento.isValid());
        // Loading gives an invalid date and saving writes that as NULL, so an old row is brought
        // to the new form the first time it is saved.
        QCOMPARE(gravar(antiga), 8001);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE id = 8001 AND vencimento IS NULL")), 1);
    }

    // A conta descontada do repasse de um mês já repassado fica como estava enquanto o repasse está de pé:
    // mudar o valor (100,00 para 300,00), pagar e excluir são recusados com a razão, e o extrato continua com o
    // desconto que entrou no líquido gravado. Desfeito o repasse, tudo volta a poder.
    void descontoDeRepasseFeito()
    {
        // The order matters: the account and its discount are saved first, then the line of the
        // month is computed with the 100 already taken off, and only then is the repasse recorded.
        // From there on the recorded net and the discount have to agree.
        carteira();
        ContasPagar::Conta c = conta(QStringLiteral("Conserto da pia"), QDate(2025, 5, 20), 100);
        c.id_imovel = 50;
        c.id_contrato = 5;
        c.competencia = QStringLiteral("2025-05");
        c.descontar_repasse = true;
        const int id = gravar(c);
        QVERIFY(id > 0);
        Repasses::Linha linha;
        QVERIFY2(linhaDoMes(&linha), "o cálculo dos repasses do mês não deu a linha do contrato");
        QCOMPARE(linha.descontos, 100.0);
        QString erro;
        QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2025-05"), linha, QDate(2025, 6, 10), QStringLiteral("pix"), QString(), &erro),
                 qPrintable(erro));
        // Kept to be searched for in the statement later. With these numbers it is 1000 − 100 of
        // fee − 100 of discount = 800; a net recomputed with 300 would no longer match.
        const QString liquido = Lancamentos::dinheiro(linha.valor);
        QVERIFY(Repasses::extratoHtml(7, QStringLiteral("2025-05")).contains(QStringLiteral("R$ 100,00")));

        // The three refusals share this text, and %1 takes the action that was tried.
        const QString razao = QStringLiteral("Esta conta é descontada do repasse de 05/2025, que já foi feito: para %1, "
                                             "desfaça o repasse antes (tela Repasses).");
        ContasPagar::Conta mudada = ContasPagar::carregar(id);
        mudada.valor = 300;
        erro.clear();
        QCOMPARE(ContasPagar::salvar(mudada, &erro), 0);
        QCOMPARE(erro, razao.arg(QStringLiteral("mudar o desconto")));
        // Sem o desconto também não: o repasse feito o levou
        mudada.valor = 100;
        // The value goes back to 100 so that the mark is the one difference. Taking the discount
        // off changes the recorded repasse as much as altering its value does.
        mudada.descontar_repasse = false;
        erro.clear();
        QCOMPARE(ContasPagar::salvar(mudada, &erro), 0);
        QCOMPARE(erro, razao.arg(QStringLiteral("mudar o desconto")));
        erro.clear();
        QVERIFY(!ContasPagar::pagar(id, QDate(2025, 6, 11), 100, QStringLiteral("pix"), &erro));
        QCOMPARE(erro, razao.arg(QStringLiteral("pagá-la")));
        erro.clear();
        QVERIFY(!ContasPagar::excluir(id, &erro));
        QCOMPARE(erro, razao.arg(QStringLiteral("excluí-la")));
        // Nada mudou: o desconto, a conta e o extrato
        QCOMPARE(valorEm("valor", id), QStringLiteral("100.00"));
        // Read from the table itself: the refusal must come before the linked discount is touched.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM repasse_descontos")).toDouble(), 100.0);
        QCOMPARE(coluna("pago_em", id), QString());
        const QString extrato = Repasses::extratoHtml(7, QStringLiteral("2025-05"));
        QVERIFY2(extrato.contains(QStringLiteral("R$ 100,00")) && !extrato.contains(QStringLiteral("R$ 300,00")), qPrintable(extrato));
        QVERIFY(extrato.contains(liquido));
        // Um desconto novo no mês repassado, por outra conta, também fica de fora
        ContasPagar::Conta outra = c;
        outra.descricao = QStringLiteral("Outro conserto");
        erro.clear();
        QCOMPARE(ContasPagar::salvar(outra, &erro), 0);
        QCOMPARE(erro, razao.arg(QStringLiteral("mudar o desconto")));
        QCOMPARE(descontos(), 1);
        // Gravar sem mexer no desconto pode (uma observação)
        ContasPagar::Conta observada = ContasPagar::carregar(id);
        observada.observacoes = QStringLiteral("pago ao encanador na sexta");
        QCOMPARE(gravar(observada), id);

        // Desfeito o repasse, a conta muda
        const int repasse = BancoTeste::valor(QStringLiteral("SELECT id FROM repasses")).toInt();
        QVERIFY(Repasses::desfazer(repasse));
        // Reloaded so that the change starts from what is stored. The same 300 refused above now
        // goes through and reaches the linked discount.
        mudada = ContasPagar::carregar(id);
        mudada.valor = 300;
        QCOMPARE(gravar(mudada), id);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM repasse_descontos")).toDouble(), 300.0);
        QVERIFY(ContasPagar::pagar(id, QDate(2025, 6, 11), 300, QStringLiteral("pix")));
    }

    // The dates sit on the edges. The limit is inclusive: on 10 March the account due that day
    // already counts, and on 1 April the three add up to 100 + 50.5 + 7 = 157.5.
    void emAbertoAte_data()
    {
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<int>("quantas");
        QTest::addColumn<double>("soma");
        QTest::newRow("antes de todas") << QDate(2025, 3, 9) << 0 << 0.0;
        QTest::newRow("no dia do vencimento") << QDate(2025, 3, 10) << 1 << 100.0;
        QTest::newRow("fim do mês") << QDate(2025, 3, 31) << 2 << 150.5;
        QTest::newRow("mês seguinte") << QDate(2025, 4, 1) << 3 << 157.5;
    }
    // O cartão do início: as em aberto com vencimento até a data (a paga e a sem data ficam de fora)
    void emAbertoAte()
    {
        QFETCH(QDate, ate);
        QFETCH(int, quantas);
        QFETCH(double, soma);
        gravar(conta("a", QDate(2025, 3, 10), 100));
        gravar(conta("b", QDate(2025, 3, 31), 50.5));
        gravar(conta("c", QDate(2025, 4, 1), 7));
        // The amount of 1000 stands out, so the sum would give it away if the undated account were
        // counted.
        gravar(conta("sem data", QDate(), 1000));
        // Due on 1 March, before each limit in the table. If paid accounts were counted, even the
        // first row would stop being zero.
        const int paga = gravar(conta("paga", QDate(2025, 3, 1), 30));
        QVERIFY(ContasPagar::pagar(paga, QDate(2025, 3, 1), 30, QStringLiteral("pix")));
        // Starting at −1 shows that the function writes both results, including the zeros of the
        // first row.
        int n = -1;
        double s = -1;
        QVERIFY(ContasPagar::emAbertoAte(ate, &n, &s));
        QCOMPARE(n, quantas);
        // Compared in whole cents, because a sum of doubles may differ in the last digits without
        // being wrong.
        QCOMPARE(qRound64(s * 100), qRound64(soma * 100));
    }
};

// Creates the application object that the widgets in anexarPelaJanela() need and runs the private
// slots as tests. The .moc included after it is required because the class with Q_OBJECT is
// declared in this .cpp and not in a header.
QTEST_MAIN(TstContasPagar)
#include "tst_contaspagar.moc"

/*
 * Records, refuses and undoes owner payouts in a test database, then reads the tables back to see
 * what changed. The database tests open their own BancoTeste, fill it with montar() and, where the
 * bill matters, add one with conta(), tied to the payout by its key text alone. linha() gives what
 * Repasses::marcarRepassado takes, and contaLida() shows whether the bill moved with the record.
 * Failures are provoked with SQLite triggers, to prove that record and bill change together or not
 * at all. Discounts are tested last, including their lock while the month's payout stands.
 */
#include "suporte/BancoTeste.h"

#include "banco/Transacao.h"
#include "financeiro/Repasses.h"

#include <QLocale>
#include <QtTest>

// O registro do repasse e a conta do repasse juntos (tudo ou nada, nunca em dobro), o desfazer, as
// recusas e os descontos do mês.
class TstRepassesRegistros : public QObject
{
    Q_OBJECT

private:
    // O contrato 1 do imóvel 10, dono 2 (Beatriz, 100%); em maio o aluguel 1000 pago, taxa 10%
    static void montar()
    {
        // Fixed ids can be inserted again in every test because the database starts empty each
        // time; the count of 1 after a single marking relies on that too.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Beatriz Lima'), (4, 'Daniel Rocha')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct) VALUES (1, 10, 10)"));
        // Paid in full, this gives the figures the tests expect: received 1000, fee 10% of 1000 =
        // 100, net 900 for the single owner at 100%.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, valor_pago, "
                                        "pago_em, situacao) VALUES (1, '2025-05', 4, 1, 'aluguel', 1000, 1000, '2025-05-05', 'pago')"));
    }
    // A conta do repasse (gravada aqui direto, como as contas a pagar a gravam)
    static void conta(int id, const QString &chave, const QString &pagoEm = QString(), double valorPago = 0,
                      const QString &forma = QString())
    {
        // A default QString() is null and would be bound as SQL NULL; COALESCE stores empty text
        // instead, and an empty pago_em is what marks a bill as still open. The amount is fixed at
        // 900, the same net that montar() leads to.
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, categoria, valor, chave_repasse, pago_em, "
                                        "valor_pago, forma) VALUES (?, 'Repasse', 'repasse', 900, ?, COALESCE(?, ''), ?, COALESCE(?, ''))"),
                         {id, chave, pagoEm, valorPago, forma});
    }
    // Reads the month again on every call, so after a marking it brings the recorded line, with
    // its id, and before it a line with id 0. value(0) gives a default Linha if the month has
    // none, instead of failing on an empty list.
    static Repasses::Linha linha() { return Repasses::doMes(QStringLiteral("2025-05")).value(0); }
    static QVariantList contaLida(int id)
    {
        // The order pago_em, valor_pago, forma is the one the expected lists are written in.
        // QVariant compares numbers by value and QString treats null and empty as equal, so
        // {QString(), 0, QString()} matches an open bill.
        QVariantList v;
        // A column name cannot be a bound parameter, so it goes in through arg(); the names come
        // from this fixed list, and the id is still bound.
        for (const char *c : {"pago_em", "valor_pago", "forma"})
            v << BancoTeste::valor(QStringLiteral("SELECT %1 FROM contas_pagar WHERE id = ?").arg(QLatin1String(c)), {id});
        return v;
    }

private slots:
    // Default-built QLocale objects follow this setting, so texts formatted through them do not
    // vary with the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Month, contract and person, in this order. The other tests write the key by hand
    // ('2025-05|1|2' is contract 1, owner 2), so a change of format here would leave their bills
    // unmatched.
    void chave() { QCOMPARE(Repasses::chave(QStringLiteral("2025-04"), 23, 7), QStringLiteral("2025-04|23|7")); }

    // Gravado com duas casas; a conta do repasse fica paga com o líquido, a data e a forma
    void marcar()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(50, QStringLiteral("2025-05|1|2"));
        // Same month and contract, but person 3: only the whole key may match, so this bill has to
        // stay open when owner 2 is paid.
        conta(51, QStringLiteral("2025-05|1|3"));
        Repasses::Linha l = linha();
        QCOMPARE(l.valor, 900.0);
        // Changed only to show the rounding: 33.333 is stored as 33.33. The amounts are not
        // recalculated from it, so the record still carries 1000 received and 900 net, as they
        // came in the line.
        l.percentual = 33.333;
        QString erro;
        QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2025-05"), l, QDate(2025, 6, 3), QStringLiteral("pix"),
                                           QStringLiteral("  pago na conta  "), &erro),
                 qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 1);
        // Joining the eleven columns into one text checks them in a single comparison. The last
        // one also shows that the spaces around the note were trimmed before saving.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s', competencia, id_contrato, "
                                                  "id_pessoa, percentual, recebido, base_taxa, taxa_pct, taxa_valor, valor, "
                                                  "repassado_em, observacao) FROM repasses"))
                     .toString(),
                 QStringLiteral("2025-05|1|2|33.33|1000|1000|10|100|900|2025-06-03|pago na conta"));
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT id FROM repasses")).toLongLong() > 0);
        QCOMPARE(contaLida(50), (QVariantList{QStringLiteral("2025-06-03"), 900.0, QStringLiteral("pix")}));
        QCOMPARE(contaLida(51), (QVariantList{QString(), 0, QString()}));
        // A linha agora é a gravada
        const Repasses::Linha depois = linha();
        // An id above zero tells a recorded line from a merely calculated one. The percentage read
        // back is still 100, the owner's share of the property, and not the 33.33 kept in the
        // record.
        QVERIFY(depois.id > 0);
        QCOMPARE(depois.repassado_em, QStringLiteral("2025-06-03"));
        QCOMPARE(depois.percentual, 100.0);
    }

    // A segunda vez é recusada com a frase, e nada muda: nem o registro, nem a conta
    void marcarDeNovo()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(50, QStringLiteral("2025-05|1|2"));
        // Read before the first marking and used in both, so the line itself does not know that
        // the month was recorded; the refusal has to come from what the database holds.
        const Repasses::Linha l = linha();
        QVERIFY(Repasses::marcarRepassado(QStringLiteral("2025-05"), l, QDate(2025, 6, 3), QStringLiteral("pix"), QString()));
        // Reopens the bill behind the model's back. Left paid, it would look the same whether or
        // not the second attempt had touched it; open, any payment written by the refused call
        // would show.
        BancoTeste::exec(QStringLiteral("UPDATE contas_pagar SET pago_em = '', valor_pago = 0, forma = ''"));
        QString erro;
        QVERIFY(!Repasses::marcarRepassado(QStringLiteral("2025-05"), l, QDate(2025, 6, 9), QStringLiteral("dinheiro"), QString(), &erro));
        // The date in the message is that of the marking already there, 03/06, not the 09/06 of
        // the refused attempt.
        QCOMPARE(erro, QStringLiteral("O repasse de 05/2025 a Beatriz Lima já está marcado (em 03/06/2025). Para marcar de novo, "
                                      "desfaça-o antes."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT repassado_em FROM repasses")).toString(), QStringLiteral("2025-06-03"));
        QCOMPARE(contaLida(50), (QVariantList{QString(), 0, QString()}));
    }

    // A conta já paga à mão fica como está
    void contaJaPaga()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Date, amount and form all differ from what the marking would write (03/06, 900, pix), so
        // overwriting any one of them would make the comparison fail.
        conta(50, QStringLiteral("2025-05|1|2"), QStringLiteral("2025-05-30"), 850, QStringLiteral("boleto"));
        QVERIFY(Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 3), QStringLiteral("pix"), QString()));
        QCOMPARE(contaLida(50), (QVariantList{QStringLiteral("2025-05-30"), 850, QStringLiteral("boleto")}));
        // Sem conta do repasse também grava
        BancoTeste::exec(QStringLiteral("DELETE FROM contas_pagar"));
        // The record has to go as well, or the next marking would be refused as already made and
        // the case without a bill would not be reached.
        BancoTeste::exec(QStringLiteral("DELETE FROM repasses"));
        QVERIFY(Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 3), QStringLiteral("pix"), QString()));
    }

    // As recusas antes de gravar: nada fica no banco
    void recusas_data()
    {
        QTest::addColumn<int>("idPessoa");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("mensagem");
        // Each row below spoils one value and keeps the others good, so the message can only come
        // from that value.
        const QDate dia(2025, 6, 3);
        QTest::newRow("sem dono") << 0 << 900.0 << "2025-05" << dia
                                  << "O imóvel não tem proprietário cadastrado (Imóveis → Proprietários).";
        // Comparisons such as < or > with NaN are false, so a plain range check would let it
        // through; it needs a refusal of its own.
        QTest::newRow("líquido que não é número") << 2 << qQNaN() << "2025-05" << dia
                                                  << "O líquido do repasse não é um valor válido.";
        QTest::newRow("sem data") << 2 << 900.0 << "2025-05" << QDate() << "Informe a data do repasse.";
        // The month needs two digits. The text goes into the key and the record as it is, so
        // '2025-5' would be another month than '2025-05'.
        QTest::newRow("mês inválido") << 2 << 900.0 << "2025-5" << dia << "O mês do repasse não é válido.";
    }
    void recusas()
    {
        QFETCH(int, idPessoa);
        QFETCH(double, valor);
        QFETCH(QString, competencia);
        QFETCH(QDate, data);
        QFETCH(QString, mensagem);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // The open bill is there so that a refusal coming after a partial write would be noticed:
        // it must still be open at the end, with no record beside it.
        conta(50, QStringLiteral("2025-05|1|2"));
        Repasses::Linha l = linha();
        l.id_pessoa = idPessoa;
        l.valor = valor;
        QString erro;
        QVERIFY(!Repasses::marcarRepassado(competencia, l, data, QStringLiteral("pix"), QString(), &erro));
        QCOMPARE(erro, mensagem);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        QCOMPARE(contaLida(50), (QVariantList{QString(), 0, QString()}));
    }

    // O mês sem o que repassar também se grava, com o líquido de zero ou negativo (o que o proprietário deve): a
    // conta do repasse ainda em aberto sai, nunca fica paga com R$ 0,00 e o valor antigo nem com um negativo
    void liquidoZeroOuNegativo_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("líquido zero") << 0.0 << "0.00";
        // Half a cent rounds to 0.00 and counts as nothing to pay, although 0.004 is greater than
        // zero. The printed value would be 0.00 in either case; it is the removal of the bill that
        // shows the rounded amount decides.
        QTest::newRow("meio centavo") << 0.004 << "0.00";
        QTest::newRow("líquido negativo") << -35.5 << "-35.50";
    }
    void liquidoZeroOuNegativo()
    {
        QFETCH(double, valor);
        QFETCH(QString, gravado);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(50, QStringLiteral("2025-05|1|2"));
        Repasses::Linha l = linha();
        l.valor = valor;
        QString erro;
        QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2025-05"), l, QDate(2025, 6, 3), QStringLiteral("pix"), QString(), &erro),
                 qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor) FROM repasses")).toString(), gravado);
        // A conta em aberto sai: nenhuma lista mostra uma conta "paga" com R$ 0,00 e o valor antigo
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE id = 50")), 0);
        // Desfeito, o mês volta a não estar registrado; a conta, se o mês voltar a ter o que pagar, a geração refaz
        QVERIFY(Repasses::desfazer(linha().id, &erro));
        // Undoing does not bring bill 50 back, so the paid bill 51 put in next is the only one
        // with this key.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        // A já paga à mão fica como está
        conta(51, QStringLiteral("2025-05|1|2"), QStringLiteral("2025-06-01"), 500, QStringLiteral("ted"));
        // The same line serves again because the undo cleared the record. Now the bill with its
        // key is paid, and nothing to pay does not remove it: only an open one goes.
        QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2025-05"), l, QDate(2025, 6, 3), QStringLiteral("pix"), QString(), &erro),
                 qPrintable(erro));
        QCOMPARE(contaLida(51), (QVariantList{QStringLiteral("2025-06-01"), 500.0, QStringLiteral("ted")}));
    }

    // Um comando recusado pelo banco no meio: nada fica, e a frase diz o que não foi feito e por quê
    void tudoOuNada_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("inicio");
        // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open with
        // what came before, so the cleanup checked here has to be done by marcarRepassado itself.
        // This row stops the record.
        QTest::newRow("o registro") << "CREATE TEMP TRIGGER recusa BEFORE INSERT ON repasses BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"
                                    << "Não foi possível gravar o repasse:\n";
        // Here the record is accepted and the bill's update is what fails, so a record left in the
        // table would mean that the two were not saved as one.
        QTest::newRow("a conta") << "CREATE TEMP TRIGGER recusa BEFORE UPDATE ON contas_pagar BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"
                                 << "Não foi possível pagar a conta do repasse:\n";
    }
    void tudoOuNada()
    {
        QFETCH(QString, gatilho);
        QFETCH(QString, inicio);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(50, QStringLiteral("2025-05|1|2"));
        // Counted after montar() and conta(), so that any rows they cause are already in; an
        // increase can then only come from the marking that failed.
        const int idsAntes = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_ids"));
        BancoTeste::exec(gatilho);
        QString erro;
        QVERIFY(!Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 3), QStringLiteral("pix"), QString(), &erro));
        QVERIFY2(erro.startsWith(inicio) && erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
        // A transaction left open would turn the next marking into a savepoint inside it, and that
        // marking would not be final.
        QVERIFY(!Transacao::emAndamento());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_ids")), idsAntes);
        QCOMPARE(contaLida(50), (QVariantList{QString(), 0, QString()}));
        // Tirada a recusa, grava
        BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa"));
        // The same call now passes, so the failed attempt left nothing that would count as a
        // payout already marked.
        QVERIFY(Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 3), QStringLiteral("pix"), QString(), &erro));
        QCOMPARE(contaLida(50).first().toString(), QStringLiteral("2025-06-03"));
    }

    // Dentro da transação de quem chama (o pagar das contas), é um ponto de salvamento dela
    void dentroDeOutraTransacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(50, QStringLiteral("2025-05|1|2"));
        {
            // The braces matter: fora is destroyed at the closing one without confirmar(), which
            // undoes the work. The checks after the block depend on that.
            Transacao fora;
            QVERIFY(fora.ok());
            QVERIFY(Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 3), QStringLiteral("pix"), QString()));
            // Success inside must not commit the caller's transaction. The row is already visible
            // to the count below because it is read within that same transaction.
            QVERIFY(Transacao::emAndamento());
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 1);
            // a de fora desfeita leva tudo junto
        }
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        QCOMPARE(contaLida(50), (QVariantList{QString(), 0, QString()}));
        {
            // The rollback above removed the first record, so this marking gets as far as the
            // trigger instead of being refused as a repetition.
            Transacao fora;
            BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER recusa BEFORE UPDATE ON contas_pagar BEGIN SELECT RAISE(ABORT, 'x'); END"));
            QVERIFY(!Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 3), QStringLiteral("pix"), QString()));
            // a falha volta só o ponto de salvamento; a transação de fora segue aberta
            QVERIFY(Transacao::emAndamento());
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
            // The outer transaction can still be committed after the inner failure, so a caller
            // may go on with its own work.
            QVERIFY(fora.confirmar());
        }
    }

    // Desfazer apaga o registro e reabre a conta (também a paga à mão); um id que não existe dá certo
    void desfazer()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        conta(50, QStringLiteral("2025-05|1|2"), QStringLiteral("2025-05-30"), 850, QStringLiteral("boleto"));
        // Paid bill of another person under the same contract and month: the undo must reopen only
        // the bill whose key belongs to the record removed.
        conta(51, QStringLiteral("2025-05|1|3"), QStringLiteral("2025-05-30"), 10, QStringLiteral("pix"));
        QVERIFY(Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 3), QStringLiteral("pix"), QString()));
        const int id = linha().id;
        QVERIFY(id > 0);
        // An unknown id reports success and changes nothing: the record and the bill's payment are
        // both still there.
        QVERIFY(Repasses::desfazer(id + 1000));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 1);
        QCOMPARE(contaLida(50).first().toString(), QStringLiteral("2025-05-30"));

        // Blocks the removal of the record, to show that the bill is not reopened on its own: an
        // open bill beside a standing record would ask for a second payment.
        BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER recusa BEFORE DELETE ON repasses BEGIN SELECT RAISE(ABORT, 'travado'); END"));
        QString erro;
        QVERIFY(!Repasses::desfazer(id, &erro));
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível desfazer o repasse:\ntravado")), qPrintable(erro));
        QCOMPARE(contaLida(50).first().toString(), QStringLiteral("2025-05-30"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 1);
        BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa"));

        QVERIFY(Repasses::desfazer(id, &erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        // Reopening clears the three fields, even though this payment (850 by boleto) was entered
        // by hand and not by the marking.
        QCOMPARE(contaLida(50), (QVariantList{QString(), 0, QString()}));
        QCOMPARE(contaLida(51), (QVariantList{QStringLiteral("2025-05-30"), 10, QStringLiteral("pix")}));
        QCOMPARE(linha().id, 0);
        // De novo, o mês pode ser marcado
        QVERIFY(Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 4), QStringLiteral("pix"), QString()));
    }

    // What is saved of a discount, in what order it is listed and which input is refused. The list
    // belongs to one month and one contract and comes in id order.
    void descontos()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Longer than the limit on purpose: of the 130 characters only the first 120 are kept.
        const QString longa = QString(130, QLatin1Char('x'));
        QVERIFY(Repasses::adicionarDesconto(QStringLiteral("2025-05"), 1, QStringLiteral("iptu"), QStringLiteral("  IPTU 2025  "), 120.5));
        QVERIFY(Repasses::adicionarDesconto(QStringLiteral("2025-05"), 1, QStringLiteral("reforma"), longa, 10));
        QVERIFY(Repasses::adicionarDesconto(QStringLiteral("2025-06"), 1, QStringLiteral("conserto"), QStringLiteral("Outro mês"), 5));
        QVERIFY(Repasses::adicionarDesconto(QStringLiteral("2025-05"), 2, QStringLiteral("conserto"), QStringLiteral("Outro contrato"), 5));
        // Inserted directly to have a row with no type, which reads back as 'outro', just like the
        // unknown 'reforma'. Its id is higher than the two created above, so it comes last.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) VALUES "
                                        "(9000000, '2025-05', 1, 'Antigo', 1, '')"));
        const QList<Repasses::Desconto> lista = Repasses::descontos(QStringLiteral("2025-05"), 1);
        // Three of the five rows: the June one and the one of contract 2 are left out.
        QCOMPARE(lista.size(), 3);
        QCOMPARE(lista.at(0).descricao, QStringLiteral("IPTU 2025"));
        QCOMPARE(lista.at(0).valor, 120.5);
        QCOMPARE(lista.at(0).tipo, QStringLiteral("iptu"));
        QCOMPARE(lista.at(1).descricao, longa.left(120));
        QCOMPARE(lista.at(1).tipo, QStringLiteral("outro"));
        QCOMPARE(lista.at(2).tipo, QStringLiteral("outro"));
        QVERIFY(lista.at(0).id < lista.at(1).id && lista.at(1).id < lista.at(2).id);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%s', valor) FROM repasse_descontos WHERE id = ?"), {lista.at(0).id})
                     .toString(),
                 QStringLiteral("120.5"));
        QVERIFY(Repasses::excluirDesconto(lista.at(1).id));
        // Deleting an id that does not exist also counts as success, as in desfazer(); the size
        // below drops by one only.
        QVERIFY(Repasses::excluirDesconto(123456));
        QCOMPARE(Repasses::descontos(QStringLiteral("2025-05"), 1).size(), 2);

        QString erro;
        // Spaces alone are trimmed to nothing and refused. The next two calls spoil the contract
        // and then the month, each with its own message.
        QVERIFY(!Repasses::adicionarDesconto(QStringLiteral("2025-05"), 1, QStringLiteral("outro"), QStringLiteral("   "), 10, &erro));
        QCOMPARE(erro, QStringLiteral("Escreva o que é o desconto."));
        QVERIFY(!Repasses::adicionarDesconto(QStringLiteral("2025-05"), 0, QStringLiteral("outro"), QStringLiteral("a"), 10, &erro));
        QCOMPARE(erro, QStringLiteral("O desconto precisa de um contrato."));
        QVERIFY(!Repasses::adicionarDesconto(QStringLiteral("maio"), 1, QStringLiteral("outro"), QStringLiteral("a"), 10, &erro));
        QCOMPARE(erro, QStringLiteral("O mês do desconto não é válido."));
    }

    // Feito o repasse do contrato no mês, os descontos dele no mês ficam como estavam, pela tela ou por
    // qualquer outro caminho do modelo; os de outro mês ou contrato, e os de depois de desfeito, mudam
    void descontosDoMesRepassado()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QVERIFY(Repasses::adicionarDesconto(QStringLiteral("2025-05"), 1, QStringLiteral("conserto"), QStringLiteral("Chuveiro"), 100));
        QString erro;
        QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2025-05"), linha(), QDate(2025, 6, 5), QStringLiteral("pix"), QString(), &erro),
                 qPrintable(erro));
        const QString travado = QStringLiteral("O repasse de 05/2025 deste contrato já foi feito, com os descontos de então. Para "
                                               "mudar os descontos, desfaça o repasse antes (tela Repasses).");
        QVERIFY(!Repasses::adicionarDesconto(QStringLiteral("2025-05"), 1, QStringLiteral("iptu"), QStringLiteral("IPTU"), 50, &erro));
        QCOMPARE(erro, travado);
        // Kept because the same discount is tried twice: refused while the payout stands, deleted
        // once it is undone.
        const int id = Repasses::descontos(QStringLiteral("2025-05"), 1).value(0).id;
        // The previous refusal left this very text in erro; without clearing it, the comparison
        // would pass even if excluirDesconto wrote no message.
        erro.clear();
        QVERIFY(!Repasses::excluirDesconto(id, &erro));
        QCOMPARE(erro, travado);
        QCOMPARE(Repasses::descontos(QStringLiteral("2025-05"), 1).size(), 1);
        // The lock covers the pair of month and contract: another month of contract 1, or the same
        // month for contract 2, still takes discounts.
        QVERIFY(Repasses::adicionarDesconto(QStringLiteral("2025-06"), 1, QStringLiteral("iptu"), QStringLiteral("IPTU"), 50));
        QVERIFY(Repasses::adicionarDesconto(QStringLiteral("2025-05"), 2, QStringLiteral("iptu"), QStringLiteral("IPTU"), 50));
        QVERIFY(Repasses::desfazer(BancoTeste::valor(QStringLiteral("SELECT id FROM repasses")).toInt()));
        QVERIFY(Repasses::excluirDesconto(id));
        QCOMPARE(Repasses::descontos(QStringLiteral("2025-05"), 1).size(), 0);
    }

    void nomes()
    {
        const auto tipos = Repasses::tiposDeDesconto();
        // Codes are checked by position as well as by name, so reordering or inserting a type
        // breaks this test even when the names stay right.
        QCOMPARE(tipos.size(), 4);
        QCOMPARE(tipos.at(0), qMakePair(QStringLiteral("conserto"), QStringLiteral("Conserto / manutenção")));
        QCOMPARE(tipos.at(2), qMakePair(QStringLiteral("condominio"), QStringLiteral("Condomínio pago pelo proprietário")));
        QCOMPARE(tipos.at(3), qMakePair(QStringLiteral("outro"), QStringLiteral("Outro")));
        const auto formas = Repasses::formas();
        QCOMPARE(formas.size(), 5);
        QCOMPARE(formas.at(1), qMakePair(QStringLiteral("transferencia"), QStringLiteral("Transferência / TED")));
        QCOMPARE(formas.at(4), qMakePair(QStringLiteral("cheque"), QStringLiteral("Cheque")));
        QCOMPARE(Repasses::nomeDaForma(QStringLiteral("deposito")), QStringLiteral("Depósito"));
        // The two lookups differ for a code without a name: the form comes back as it was given,
        // so a bill's 'boleto' can still be shown, while the discount type gives empty text.
        QCOMPARE(Repasses::nomeDaForma(QStringLiteral("boleto")), QStringLiteral("boleto"));
        QCOMPARE(Repasses::nomeDaForma(QStringLiteral("PIX")), QStringLiteral("PIX"));
        QCOMPARE(Repasses::nomeDoTipoDeDesconto(QStringLiteral("iptu")), QStringLiteral("IPTU pago pelo proprietário"));
        QCOMPARE(Repasses::nomeDoTipoDeDesconto(QStringLiteral("boleto")), QString());
        // Codes are matched in lower case only: 'IPTU' is not the code 'iptu', so it has no name
        // here and is not deductible below.
        QCOMPARE(Repasses::nomeDoTipoDeDesconto(QStringLiteral("IPTU")), QString());
        QVERIFY(Repasses::tipoDeDescontoDedutivel(QStringLiteral("iptu")));
        QVERIFY(Repasses::tipoDeDescontoDedutivel(QStringLiteral("condominio")));
        QVERIFY(!Repasses::tipoDeDescontoDedutivel(QStringLiteral("conserto")));
        QVERIFY(!Repasses::tipoDeDescontoDedutivel(QStringLiteral("IPTU")));
    }
};

// Qt Test runs the private slots as tests and takes the rows of each from the slot with the same
// name plus _data, so renaming one means renaming the other. The moc include below is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstRepassesRegistros)
#include "tst_repassesregistros.moc"

/*
 * Exercises the life of a maintenance ticket against a real test database: saving, notes,
 * conclusion, reopening, the home card and access levels. The flow checked most closely goes from
 * concluir, which turns a cost into a tenant charge or an owner discount, through the ledger and
 * transfer code, to reabrir, which takes it back. Tests that touch the database open a BancoTeste
 * first and fill it through montar, then compare both the returned records and the raw rows. The
 * logged-in user is state shared across tests, so those that log in also log out at the end.
 */
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"

#include "cadastro/PainelInicio.h"
#include "chamados/Chamados.h"
#include "financeiro/Repasses.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/Recebimento.h"
#include "usuarios/Usuarios.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

// O chamado, o andamento e a conclusão que lança o custo no livro ou no repasse, pelo livro e pelos
// repasses de verdade: a cobrança do inquilino vence com o aluguel e se recebe como qualquer outra; o
// desconto baixa o líquido do repasse; reabrir desfaz os dois, enquanto não pagos nem repassados.
class TstChamados : public QObject
{
    Q_OBJECT

private:
    // Imóvel 10 (Apto 101) com o contrato 1 ativo (vencimento dia 31, aluguel vencido) da inquilina 4 e
    // a dona 2 (100%); o imóvel 20 sem contrato
    static void montar()
    {
        // Ids are fixed because the rows below and the expected strings in the tests refer to
        // them. A failing QVERIFY here returns from montar only: the test is marked as failed, but
        // its caller still goes on.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Beatriz Lima'), (4, 'Daniel Rocha')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                                "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '20'), (20, 'casa', '', '', '')")));
        // Day 31 is chosen so that shorter months force the due date back to their last day. The
        // row gives no situacao, so it relies on the column default to count as the active
        // contract.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, dia_vencimento, taxa_adm_pct, "
                                                "valor_aluguel) VALUES (1, 10, '2024-01-01', 31, 10, 1000)")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')")));
        // With a single owner at 100 percent, a discount or a shortfall falls whole on one person,
        // which keeps the expected amounts simple.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)")));
    }
    // The id comes back through the record that salvar fills in. If the insert fails, the error is
    // only logged and 0 is returned, so the calling test fails later at its own checks.
    static qint64 novo(int imovel, const QString &descricao = QStringLiteral("Vazamento na pia"))
    {
        Chamados::Chamado c;
        c.id_imovel = imovel;
        c.descricao = descricao;
        QString erro;
        if (!Chamados::salvar(c, &erro))
            qWarning() << erro;
        return c.id;
    }
    // Months are taken from today because concluir posts to the current month, whatever conclusion
    // date it is given: cobrancaDoInquilino passes a date in 2020 and still expects this month.
    static QString mes() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }
    // addMonths cuts the day back to the length of the target month, so from January 31 it gives
    // the end of February and does not skip to March.
    static QString mesSeguinte() { return QDate::currentDate().addMonths(1).toString(QStringLiteral("yyyy-MM")); }

private slots:
    // Qt Test runs this once before the first test. Default-constructed QLocale objects then use
    // Brazilian Portuguese, whatever the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Follows one ticket through insert, update and load, to fix what salvar writes back into the
    // caller's record and what carregar replaces when a stored value is not usable.
    void cargaEGravacao()
    {
        // Opened before any data call. Exact counts further down, such as one ticket after two
        // saves, depend on the tables starting without tickets.
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // No ticket 999 exists. carregar reports that with id 0 and a record full of defaults, so
        // callers must test the id and not the other fields.
        const Chamados::Chamado vazio = Chamados::carregar(999);
        QCOMPARE(vazio.id, 0);
        QCOMPARE(vazio.categoria, QStringLiteral("outros"));
        QCOMPARE(vazio.quem_paga, QStringLiteral("proprietario"));

        Chamados::Chamado c;
        c.id_imovel = 10;
        c.descricao = QStringLiteral("  pia  ");
        c.prestador = QStringLiteral(" João ");
        QVERIFY(Chamados::salvar(c));
        QVERIFY(c.id > 0);
        // salvar takes the record by reference and fills in the id and the opening date. Trimming
        // applies only to what goes to the database, so the stored text and the one in memory can
        // differ.
        QCOMPARE(c.aberto_em, QDate::currentDate());
        QCOMPARE(c.descricao, QStringLiteral("  pia  ")); // o registro fica como estava
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT descricao || '|' || prestador FROM chamados WHERE id = ?"), {c.id}).toString(),
                 QStringLiteral("pia|João"));
        const qint64 id = c.id;
        c.situacao = QStringLiteral("agendado");
        QVERIFY(Chamados::salvar(c));
        // With an id already set, the second save updates the same row; the count of 1 shows that
        // no second ticket was inserted.
        QCOMPARE(c.id, id);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 1);

        // Prioridade com outra caixa e quem paga vazio
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET prioridade = 'Urgente', quem_paga = '' WHERE id = ?"), {id}));
        // Values are matched exactly, so 'Urgente' with a capital is not recognised and becomes
        // normal, and an empty payer becomes proprietario. The valid situacao passes through
        // unchanged.
        const Chamados::Chamado lido = Chamados::carregar(id);
        QCOMPARE(lido.prioridade, QStringLiteral("normal"));
        QCOMPARE(lido.quem_paga, QStringLiteral("proprietario"));
        QCOMPARE(lido.situacao, QStringLiteral("agendado"));

        // Uma alteração que não acha a linha falha (e não diz que gravou)
        Chamados::Chamado fantasma = lido;
        // An UPDATE that matches no row is not an SQL error, so salvar has to notice it by another
        // way and report it.
        fantasma.id = 777777;
        QString erro;
        QVERIFY(!Chamados::salvar(fantasma, &erro));
        QCOMPARE(erro, QStringLiteral("Chamado não encontrado."));
    }

    // O insert que falha não deixa o id no registro: a próxima gravação insere de novo
    void insertQueFalhaNaoGuardaId()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // RAISE(ABORT) makes SQLite refuse the insert with this text, which must reach the caller
        // through erro.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON chamados BEGIN "
                                                "SELECT RAISE(ABORT, 'recusado'); END")));
        Chamados::Chamado c;
        c.id_imovel = 10;
        c.descricao = QStringLiteral("x");
        QString erro;
        QVERIFY(!Chamados::salvar(c, &erro));
        QVERIFY(erro.contains(QStringLiteral("recusado")));
        // If an id were left here, the next save would take the update path and end in "Chamado
        // não encontrado.", as in cargaEGravacao.
        QCOMPARE(c.id, 0);
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        QVERIFY(Chamados::salvar(c));
        QVERIFY(c.id > 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados WHERE id = ?"), {c.id}), 1);
    }

    // Covers the limits on note text and then the count of open and urgent tickets, reusing the
    // first ticket as the urgent one.
    void andamentoEContagem()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        const qint64 id = novo(10);
        QVERIFY(Chamados::anotar(id, QString(1500, QLatin1Char('a'))));
        QVERIFY(Chamados::anotar(id, QStringLiteral("   ")));
        QVERIFY(Chamados::anotar(id, QStringLiteral(" segunda ")));
        const auto notas = Chamados::andamento(id);
        // Exactly three: creating the ticket writes no note of its own, and the blank note is kept
        // as an empty one. The list runs from oldest to newest, which is why other tests read
        // last() for the latest note.
        QCOMPARE(notas.size(), 3);
        // Long text is cut without an error: 1500 characters go in and 1000 are stored.
        QCOMPARE(notas.at(0).texto.size(), 1000);
        QCOMPARE(notas.at(1).texto, QString());
        QCOMPARE(notas.at(2).texto, QStringLiteral("segunda"));

        // Together with the first ticket this makes three open ones.
        for (int i = 0; i < 2; ++i)
            novo(10);
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET prioridade = 'urgente' WHERE id = ?"), {id}));
        const qint64 cancelado = novo(10);
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET prioridade = 'urgente', situacao = 'cancelado' WHERE id = ?"),
                                 {cancelado}));
        // The pair is open, then urgent. Four tickets exist; the cancelled one is also urgent but
        // counts in neither number, leaving 3 and 1.
        QCOMPARE(Chamados::abertos(), qMakePair(3, 1));
        // An unknown category code is shown as it is, while an empty payer is named as the owner,
        // the same default that carregar applies.
        QCOMPARE(Chamados::nomeDaCategoria(QStringLiteral("xyz")), QStringLiteral("xyz"));
        QCOMPARE(Chamados::nomeDeQuemPaga(QString()), QStringLiteral("o proprietário"));
        QCOMPARE(Chamados::pastaDasFotos(id), b.pasta() + QStringLiteral("/db/chamados/") + QString::number(id));
    }

    // Needs no database: the text is built from the record's fields alone.
    void descricaoDoConserto()
    {
        Chamados::Chamado c;
        c.id = 42;
        c.descricao = QString(100, QLatin1Char('x'));
        // The description part is held to 70 characters: 100 letters become the first 67 plus
        // three dots. The prefix with the ticket number is not counted in that limit.
        QCOMPARE(Chamados::descricaoDoConserto(c), QStringLiteral("Conserto (chamado nº 42): ") + QString(67, QLatin1Char('x')) + "...");
        // A description of only spaces counts as empty, so the category's display name takes its
        // place.
        c.descricao = QStringLiteral("  ");
        c.categoria = QStringLiteral("eletrica");
        QCOMPARE(Chamados::descricaoDoConserto(c), QStringLiteral("Conserto (chamado nº 42): Elétrica"));
    }

    // Qt Test pairs this table with resumos by the _data suffix and runs that test once per row.
    // In these rows exactly one of resumo and erro is filled: a refusal gives an empty summary and
    // a reason.
    void resumos_data()
    {
        QTest::addColumn<int>("imovel");
        QTest::addColumn<double>("custo");
        QTest::addColumn<QString>("quem");
        QTest::addColumn<QString>("resumo");
        QTest::addColumn<QString>("erro");
        const QString mesExtenso = Lancamentos::competenciaPorExtenso(QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
        // Cost is rounded to cents before anything else is decided: 0.004 becomes zero, so the
        // missing contract of property 20 does not matter even with the tenant as payer.
        QTest::newRow("0,004 sem contrato") << 20 << 0.004 << "inquilino" << "Sem custo: o chamado só fica como concluído." << "";
        QTest::newRow("0,0049") << 10 << 0.0049 << "proprietario" << "Sem custo: o chamado só fica como concluído." << "";
        // A cost borne by the agency posts nothing, so it is accepted without a contract too.
        QTest::newRow("imobiliaria") << 20 << 80.0 << "imobiliaria"
                                     << "Custo de R$ 80,00 por conta da imobiliária: só fica registrado." << "";
        QTest::newRow("sem contrato, inquilino") << 20 << 10.0 << "inquilino" << ""
                                                 << "O imóvel não tem contrato ativo: não há inquilino para cobrar.";
        QTest::newRow("sem contrato, dono")
            << 20 << 10.0 << "proprietario" << ""
            << "O imóvel não tem contrato ativo: não há repasse de onde descontar. Escolha \"a imobiliária\" e combine o "
               "pagamento com o proprietário por fora.";
        // The other side of the rounding limit: 0.005 goes up to R$ 0,01 and produces a charge,
        // while 0.0049 above counts as no cost.
        QTest::newRow("inquilino 0,005") << 10 << 0.005 << "inquilino"
                                         << QStringLiteral("Uma cobrança de R$ 0,01 para o inquilino, em %1, junto com o aluguel "
                                                           "(mesmo vencimento, aviso e PIX). O dinheiro fica com a imobiliária "
                                                           "(não vai no repasse).")
                                                .arg(mesExtenso)
                                         << "";
    }
    void resumos()
    {
        // QFETCH finds each column by name and type, so both must match the addColumn calls in
        // resumos_data.
        QFETCH(int, imovel);
        QFETCH(double, custo);
        QFETCH(QString, quem);
        QFETCH(QString, resumo);
        QFETCH(QString, erro);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        const Chamados::Chamado c = Chamados::carregar(novo(imovel));
        QString e;
        // e must stay empty on success, since the rows with a summary expect no error text.
        QCOMPARE(Chamados::resumoDaConclusao(c, custo, quem, &e), resumo);
        QCOMPARE(e, erro);
    }

    // O conserto por conta do dono que passa do que o mês tem a repassar: a conferência antes de concluir diz quanto
    // ele fica devendo; com o aluguel do mês recebido, cabe, e não diz nada
    void consertoQueDeixaDevendo()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        const Chamados::Chamado c = Chamados::carregar(novo(10));
        // No rent has been received yet, so the month has nothing to pass on and the whole 120.50
        // appears as the amount owed.
        const QString resumo = Chamados::resumoDaConclusao(c, 120.5, QStringLiteral("proprietario"));
        QVERIFY2(resumo.endsWith(QStringLiteral("\n\nCom este desconto, Beatriz Lima fica devendo R$ 120,50 no repasse de %1 (o "
                                                "líquido do mês fica negativo).")
                                     .arg(Lancamentos::competenciaBr(mes()))),
                 qPrintable(resumo));
        // A paid rent of 1000 marked with repassar 1 gives the month a balance well above 120.50,
        // so the same question no longer brings the warning.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, "
                                                "valor_pago, pago_em, situacao, repassar) VALUES (900, ?, 4, 1, 'aluguel', 1000, "
                                                "1000, ?, 'pago', 1)"),
                                 {mes(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}));
        QVERIFY(!Chamados::resumoDaConclusao(c, 120.5, QStringLiteral("proprietario")).contains(QStringLiteral("devendo")));
    }

    // A cobrança do inquilino: vence com o aluguel do mês (dia 31 vencido: o último dia do mês seguinte),
    // fica com a imobiliária, recebe-se como qualquer outra e trava a reabertura enquanto paga
    void cobrancaDoInquilino()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        const qint64 id = novo(10);
        QString erro;
        // A date far in the past makes it possible to tell the stored conclusion date apart from
        // today, and to see that it does not decide the month of the charge.
        QVERIFY2(Chamados::concluir(id, QDate(2020, 2, 10), 120.5, QStringLiteral("inquilino"), &erro), qPrintable(erro));
        const Chamados::Chamado c = Chamados::carregar(id);
        QCOMPARE(c.situacao, QStringLiteral("concluido"));
        QCOMPARE(c.concluido_em, QDate(2020, 2, 10));
        // A conclusion paid by the tenant links a ledger entry and leaves the discount id at 0;
        // these links are what reabrir later has to undo.
        QVERIFY(c.id_lancamento > 0);
        QCOMPARE(c.id_desconto, 0);
        const QDate seguinte = QDate::currentDate().addMonths(1);
        // Day 31 falls on the real end of next month: seen from January, that is February 28 or
        // 29.
        const QDate ultimo(seguinte.year(), seguinte.month(), seguinte.daysInMonth());
        QCOMPARE(Lancamentos::vencimento(mes(), 31, QStringLiteral("vencido")), ultimo);
        // Eight columns are joined into one string so that a single comparison covers the row. A
        // NULL in any of them makes the whole result NULL and fails the test. Person 4 is the
        // tenant, and repassar 0 keeps the money out of the owner's transfer.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT competencia || '|' || id_pessoa || '|' || tipo || '|' || printf('%.2f', valor) || '|' || "
                                                  "vencimento || '|' || situacao || '|' || repassar || '|' || descricao "
                                                  "FROM lancamentos WHERE id = ?"),
                                   {c.id_lancamento})
                     .toString(),
                 QStringLiteral("%1|4|extra|120.50|%2|aberto|0|Conserto (chamado nº %3): Vazamento na pia")
                     .arg(mes(), ultimo.toString(QStringLiteral("yyyy-MM-dd")), QString::number(id)));
        QCOMPARE(Chamados::andamento(id).last().texto, QStringLiteral("Concluído. Custo R$ 120,50; quem paga: o inquilino."));

        // Concluir de novo é recusado e não lança outra cobrança
        QVERIFY(!Chamados::concluir(id, QDate(), 50, QStringLiteral("inquilino"), &erro));
        QCOMPARE(erro, QStringLiteral("O chamado já está concluído."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")), 1);

        // Recebida: reabrir é recusado; desfeito o recebimento, reabrir apaga a cobrança
        const Recebimento::Gravacao g = Recebimento::receber(int(c.id_lancamento), QDate::currentDate(), 12050,
                                                             QStringLiteral("dinheiro"));
        // receber takes the amount in whole cents, 12050 for R$ 120,50, whereas concluir takes
        // reais as a double.
        QCOMPARE(int(g.resultado), int(Recebimento::Resultado::Gravado));
        QVERIFY(!Chamados::reabrir(id, &erro));
        QCOMPARE(erro, QStringLiteral("A cobrança deste conserto já foi paga pelo inquilino: desfaça o recebimento antes (Cobranças)."));
        // Quitada pelos créditos do acerto da rescisão, Cobranças não a desfaz: a razão manda reabrir o contrato
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET forma_pagamento = 'rescisao' WHERE id = ?"), {c.id_lancamento});
        // The entry is still paid; only the payment method has changed, and that alone selects a
        // different reason for the refusal.
        QVERIFY(!Chamados::reabrir(id, &erro));
        QCOMPARE(erro, QStringLiteral("A cobrança deste conserto foi quitada no acerto da rescisão do contrato: reabra o "
                                      "contrato antes (Contratos), o que desfaz o acerto no livro."));
        // The method is put back so that the entry is again an ordinary receipt, which desfazer
        // can undo. Only after that may reabrir delete the charge.
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET forma_pagamento = 'dinheiro' WHERE id = ?"), {c.id_lancamento});
        QVERIFY(Recebimento::desfazer(int(c.id_lancamento)));
        QVERIFY2(Chamados::reabrir(id, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")), 0);
        const Chamados::Chamado reaberto = Chamados::carregar(id);
        QCOMPARE(reaberto.situacao, QStringLiteral("aberto"));
        // Reopening clears the link and the conclusion date along with deleting the entry; a link
        // left behind would point to a row that no longer exists.
        QCOMPARE(reaberto.id_lancamento, 0);
        QVERIFY(!reaberto.concluido_em.isValid());
        QCOMPARE(Chamados::andamento(id).last().texto,
                 QStringLiteral("Reaberto (a cobrança ou o desconto gerado na conclusão foi desfeito)."));
    }

    // O desconto do proprietário baixa o líquido do repasse do mês pelo custo; com o repasse do mês já
    // feito, vai para o primeiro mês sem repasse, dito no resumo
    void descontoDoProprietario()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, "
                                                "valor_pago, pago_em, situacao, repassar) VALUES (900, ?, 4, 1, 'aluguel', 1000, "
                                                "1000, ?, 'pago', 1)"),
                                 {mes(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}));
        // Adds up the lines of contract 1 only, since doMes returns a list for the whole month.
        auto liquido = [](const QString &competencia) {
            double v = 0;
            for (const Repasses::Linha &l : Repasses::doMes(competencia))
                if (l.id_contrato == 1)
                    v += l.valor;
            return v;
        };
        const double antes = liquido(mes());
        // Makes sure the rent inserted above really counts in the transfer; otherwise the
        // comparison after the discount would start from nothing.
        QVERIFY(antes > 0);
        const qint64 id = novo(10);
        QString erro;
        QVERIFY2(Chamados::concluir(id, QDate(), 150, QStringLiteral("proprietario"), &erro), qPrintable(erro));
        Chamados::Chamado c = Chamados::carregar(id);
        QCOMPARE(c.competencia_desconto, mes());
        // The discount lowers the net by the full cost of 150. QCOMPARE on doubles allows for tiny
        // rounding differences.
        QCOMPARE(liquido(mes()), antes - 150);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT tipo || '|' || printf('%.2f', valor) FROM repasse_descontos WHERE id = ?"), {c.id_desconto})
                     .toString(),
                 QStringLiteral("conserto|150.00"));
        // Repassado o mês: reabrir é recusado; um repasse de outro mês não importa
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO repasses (competencia, id_contrato, id_pessoa) VALUES (?, 1, 2)"),
                                 {QStringLiteral("2001-01")}));
        // A row in repasses for this month and contract is what marks the month as passed on. The
        // one for 2001-01 must not block the reopening of a discount that belongs to the current
        // month.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO repasses (competencia, id_contrato, id_pessoa) VALUES (?, 1, 2)"), {mes()}));
        QVERIFY(!Chamados::reabrir(id, &erro));
        QCOMPARE(erro, QStringLiteral("O desconto deste conserto já entrou num repasse feito: desfaça o repasse antes (Repasses)."));

        // Outro conserto com o mês já repassado: vai para o mês seguinte
        const qint64 outro = novo(10, QStringLiteral("Portão"));
        // The summary shown beforehand and the conclusion must choose the same month, so both are
        // checked for the next one.
        const QString resumo = Chamados::resumoDaConclusao(Chamados::carregar(outro), 80, QStringLiteral("proprietario"));
        QVERIFY2(resumo.contains(Lancamentos::competenciaPorExtenso(mesSeguinte())), qPrintable(resumo));
        QVERIFY(Chamados::concluir(outro, QDate(), 80, QStringLiteral("proprietario"), &erro));
        QCOMPARE(Chamados::carregar(outro).competencia_desconto, mesSeguinte());
        // This ticket can be reopened although the current month is already passed on, because its
        // own discount sits in the next month, which has no transfer.
        QVERIFY2(Chamados::reabrir(outro, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos WHERE competencia = ?"), {mesSeguinte()}), 0);

        // Desfeito o repasse, reabrir apaga o desconto
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM repasses WHERE competencia = ?"), {mes()}));
        QVERIFY(Chamados::reabrir(id, &erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos")), 0);
        // The net returns to its first value, so nothing of either discount remains in the
        // calculation.
        QCOMPARE(liquido(mes()), antes);
    }

    // Sem custo, ou a imobiliária, nada se lança; reabrir escreve só "Reaberto."
    void semLancamento()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        const qint64 id = novo(20);
        // Property 20 has no contract, yet the conclusion succeeds, because 0.004 rounds to zero
        // and there is nobody to charge.
        QVERIFY(Chamados::concluir(id, QDate(), 0.004, QStringLiteral("inquilino")));
        const Chamados::Chamado c = Chamados::carregar(id);
        QCOMPARE(c.id_lancamento + c.id_desconto, 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', custo) FROM chamados WHERE id = ?"), {id}).toString(), QStringLiteral("0.00"));
        QCOMPARE(Chamados::andamento(id).last().texto, QStringLiteral("Concluído. Custo R$ 0,00; quem paga: o inquilino."));
        QVERIFY(Chamados::reabrir(id));
        // The longer text in cobrancaDoInquilino appears when a charge or discount was undone;
        // here there was none.
        QCOMPARE(Chamados::andamento(id).last().texto, QStringLiteral("Reaberto."));
        // O contrato encerrado do chamado cede ao ativo do imóvel
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (5, 10, 'encerrado')")));
        // Never saved: contratoDoChamado works from the record's own fields. Contract 5 is closed,
        // so the property's active contract 1 is returned instead.
        Chamados::Chamado velho;
        velho.id_imovel = 10;
        velho.id_contrato = 5;
        QCOMPARE(Chamados::contratoDoChamado(velho), 1);
    }

    // Falha no meio da conclusão desfaz tudo: nem lançamento, nem nota, nem chamado concluído
    void conclusaoNumaTransacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        const qint64 id = novo(10);
        // Makes the note insert fail within concluir, while the ticket and its charge are
        // otherwise valid.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON chamado_andamento BEGIN "
                                                "SELECT RAISE(ABORT, 'sem nota'); END")));
        QString erro;
        QVERIFY(!Chamados::concluir(id, QDate(), 99, QStringLiteral("inquilino"), &erro));
        QVERIFY(erro.contains(QStringLiteral("sem nota")));
        // The charge for 99 must be gone together with the note, or the tenant would owe for a
        // ticket that still shows as open.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")), 0);
        QCOMPARE(Chamados::carregar(id).situacao, QStringLiteral("aberto"));
    }

    // O cartão da tela inicial: abertos e urgentes, e nos do portal as respostas e os pedidos pendentes
    void cartaoDoInicio()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // With no open tickets there is no card at all, rather than one showing zero.
        QVERIFY(!PainelInicio::chamadosAbertos());
        const qint64 a = novo(10);
        const qint64 c = novo(10);
        const qint64 fechado = novo(10);
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET prioridade = 'urgente' WHERE id = ?"), {a}));
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET situacao = 'concluido' WHERE id = ?"), {fechado}));
        // One portal row for each case: a waits for an answer, c has been answered with a refusal,
        // and fechado has an approval but is concluded.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO chamados_portal (id_chamado, id_portal, autorizacao) VALUES "
                                                "(?, 'P1', 'pendente'), (?, 'P2', 'nao_autorizo'), (?, 'P3', 'autorizo')"),
                                 {a, c, fechado}));
        const auto cartao = PainelInicio::chamadosAbertos();
        QVERIFY(cartao);
        // Only a and c are open. The closed ticket drops out of every figure, so its 'autorizo'
        // does not raise the number of answers to 2.
        QCOMPARE(cartao->titulo, QStringLiteral("2 chamados abertos"));
        QCOMPARE(cartao->detalhe, QStringLiteral("1 urgente · 1 resposta do proprietário · 1 autorização esperando o proprietário · "
                                                 "Ver em Chamados"));
        QCOMPARE(cartao->destino, QStringLiteral("Chamados"));
        QCOMPARE(int(cartao->tom), int(PainelInicio::Tom::Atraso));
        QVERIFY(PainelInicio::cartoes().size() >= 1);
        // Until here no one has logged in, and the calls are allowed. Once a user is in, that
        // user's levels apply, and this one has a level only for "imoveis".
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("imoveis"), 3));
        QVERIFY(!PainelInicio::chamadosAbertos()); // sem nível em "chamados"
        // The session outlives this test's database, so it must be ended or the next test would
        // run with these levels.
        Usuarios::sair();
    }

    // Quem só vê não grava, não anota, não conclui nem reabre
    void soVer()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Created before the login, since a user with level 1 would be refused by salvar.
        const qint64 id = novo(10);
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("chamados"), 1));
        // Loading still works at level 1; only changes are refused.
        Chamados::Chamado c = Chamados::carregar(id);
        QString erro;
        QVERIFY(!Chamados::salvar(c, &erro));
        QVERIFY(erro.contains(QStringLiteral("não pode")));
        QVERIFY(!Chamados::anotar(id, QStringLiteral("x")));
        // Even with the agency as payer, which posts nothing, concluding counts as a change to the
        // ticket and needs the higher level.
        QVERIFY(!Chamados::concluir(id, QDate(), 10, QStringLiteral("imobiliaria")));
        QVERIFY(!Chamados::reabrir(id));
        // The callbacks set this flag by reference and it is read right after each call, so a
        // refusal has to answer before the function returns. It is reset between calls so that an
        // earlier answer cannot pass for a later one.
        bool respondeu = false;
        Chamados::criarAcesso(QStringLiteral("locador"), 2, 0, QStringLiteral("nenhum"), [&](bool ok, const QString &m, const QString &) {
            respondeu = !ok && m.contains(QStringLiteral("não pode"));
        });
        QVERIFY(respondeu);
        respondeu = false;
        Chamados::revogarAcesso(QStringLiteral("A1"), [&](bool ok, const QString &) { respondeu = !ok; });
        QVERIFY(respondeu);
        respondeu = false;
        Chamados::pedirAutorizacao(id, 2, QStringLiteral("x"), 1, QString(), QStringLiteral("proprietario"), QStringLiteral("email"),
                                   [&](bool ok, const QString &) { respondeu = !ok; });
        QVERIFY(respondeu);
        // No refused call left a note behind, including the request for authorisation.
        QCOMPARE(Chamados::andamento(id).size(), 0);
        Usuarios::sair();
    }
};

// Generates main and runs the private slots as tests. As the Q_OBJECT class is declared in a .cpp,
// the moc output has to be included after it.
QTEST_MAIN(TstChamados)
#include "tst_chamados.moc"

/*
 * Qt Test slots check the contract functions: the text snapshot, validation, saving, deletion and
 * reopening. The slots that touch the database open a BancoTeste first, call cadastro() for the
 * people and the property, and start from contratoBasico(), which is valid, so that the one thing
 * each test changes decides the outcome. Results are mostly read back with SQL, because the struct
 * alone would not show whether a transaction was undone. Slots ending in _data feed rows to the
 * slot of the same name without that ending.
 */
#include "contratos/Contratos.h"
#include "banco/Linha.h"
#include "suporte/BancoTeste.h"

#include <QTest>

// O modelo dos contratos num banco novo: a fotografia da ficha, a gravação numa transação só
// (contrato, partes e cobranças mensais) e a exclusão com as suas recusas.
class TstContratos : public QObject
{
    Q_OBJECT

private:
    // The ids are fixed because contratoBasico() and the expected values refer to them: property
    // 5, people 11, 12 and 13. A BancoTeste has to be open before this runs. The names also
    // matter, since carregar() returns the parties in name order.
    static void cadastro()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, 'Ana'), (12, 'Bia'), (13, 'Caio')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (5, 'Casa 5')"));
    }
    // Builds a contract that conferir() accepts once cadastro() has run. It has no id yet, so
    // salvar() inserts it, giving one row in contratos and three in contrato_pessoas (two tenants
    // and one guarantor).
    static Contratos::Contrato contratoBasico()
    {
        Contratos::Contrato c;
        c.idImovel = 5;
        c.inicio = QDate(2027, 4, 1);
        c.prazoMeses = 30;
        c.valorAluguel = 1500;
        c.mesReajuste = 4;
        // The order 12, 11 is the reverse of both id order and name order. That makes it visible
        // that ficha() keeps the order of the list ("12,11") while carregar() gives back 11, 12.
        c.locatarios = {12, 11};
        c.fiadores = {13};
        // This guarantee type requires a non-empty fiadores list. Clearing the list without
        // changing the type makes conferir() refuse the contract.
        c.garantiaTipo = QStringLiteral("fiador");
        return c;
    }

private slots:
    // No database is opened here: ficha() is exercised with just the contract and the list of
    // charges it receives.
    void fotografiaTemAs24ChavesComOsValoresEmTexto()
    {
        Contratos::Contrato c = contratoBasico();
        c.garantiaTipo = QStringLiteral("seguro");
        c.garantiaDescricao = QStringLiteral("  apólice 7  ");
        c.garantiaValor = 3600.5;
        // With the index "nenhum" the adjustment month has no use, so the month 4 from
        // contratoBasico() must come out as "0" in mes_reajuste.
        c.indiceReajuste = QStringLiteral("nenhum");
        c.corretorPct = 5; // sem corretor não conta
        c.observacoes = QStringLiteral(" nota ");
        Lancamentos::Encargo e;
        e.id = 9;
        e.tipo = QStringLiteral("iptu");
        e.descricao = QStringLiteral("IPTU 2027");
        e.valor = 120;
        e.inicio = QStringLiteral("2027-03");
        e.parcelas = 10;
        e.repassar = false;
        // The second, default-built charge shows that an empty entry is not dropped from the
        // snapshot and what its defaults look like in text.
        const Contratos::Ficha f = Contratos::ficha(c, {e, Lancamentos::Encargo()});
        QCOMPARE(f.size(), 24);
        // The keys are kept sorted and '#' comes before the letters, so the three list keys come
        // ahead of the column names, with "#encargos" first.
        QCOMPARE(f.firstKey(), QStringLiteral("#encargos"));
        // Charges are joined with ';' and their fields with '|', in the order id, tipo, descricao,
        // valor, inicio, parcelas, repassar. The last field is 0 for the first charge because
        // repassar was set to false, and 1 for the default one.
        QCOMPARE(f.value(QStringLiteral("#encargos")), QStringLiteral("9|iptu|IPTU 2027|120.00|2027-03|10|0;0|extra||0.00||0|1"));
        QCOMPARE(f.value(QStringLiteral("#locatarios")), QStringLiteral("12,11"));
        QCOMPARE(f.value(QStringLiteral("#fiadores")), QStringLiteral("13"));
        QCOMPARE(f.value(QStringLiteral("valor_aluguel")), QStringLiteral("1500.00"));
        // The end is the day before the start plus the term: 2027-04-01 plus 30 months is
        // 2029-10-01, less one day is 2029-09-30.
        QCOMPARE(f.value(QStringLiteral("fim")), QStringLiteral("2029-09-30"));
        QCOMPARE(f.value(QStringLiteral("mes_reajuste")), QStringLiteral("0"));
        QCOMPARE(f.value(QStringLiteral("garantia_descricao")), QStringLiteral("apólice 7"));
        QCOMPARE(f.value(QStringLiteral("garantia_valor")), QStringLiteral("3600.50"));
        QCOMPARE(f.value(QStringLiteral("garantia_vence")), QString()); // sem validade
        QCOMPARE(f.value(QStringLiteral("corretor_pct")), QStringLiteral("0.00"));
        QCOMPARE(f.value(QStringLiteral("observacoes")), QStringLiteral("nota"));

        // Garantia sem detalhes: o que ficou nos campos escondidos não entra
        c.garantiaTipo = QStringLiteral("fiador");
        // garantiaDescricao and garantiaValor still hold the "seguro" values from above, and a
        // date is added here. With the type back to "fiador", all three must come out as if they
        // had never been filled in.
        c.garantiaVence = QDate(2028, 1, 1);
        const Contratos::Ficha g = Contratos::ficha(c, {});
        QCOMPARE(g.value(QStringLiteral("garantia_descricao")), QString());
        QCOMPARE(g.value(QStringLiteral("garantia_valor")), QStringLiteral("0.00"));
        QCOMPARE(g.value(QStringLiteral("garantia_vence")), QString());
        QCOMPARE(g.value(QStringLiteral("#encargos")), QString());
        // 31 January plus one month falls on 28 February, the last day that exists in 2027, and
        // one day less gives the 27th. In the next case 2026-08-01 plus 30 months is 2029-02-01,
        // so the end is 2029-01-31.
        QCOMPARE(Contratos::fimDoPrazo(QDate(2027, 1, 31), 1), QDate(2027, 2, 27));
        QCOMPARE(Contratos::fimDoPrazo(QDate(2026, 8, 1), 30), QDate(2029, 1, 31));
    }

    void novoContratoGravaPartesECobrancasNaMesmaTransacao()
    {
        // The static helpers of BancoTeste never mention this object, but it has to be created
        // before the first of them is used and stay in scope until the last.
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        Contratos::Contrato c = contratoBasico();
        // Both start at -1 so that a callback that was never called cannot be mistaken for one
        // that saw id 0 or counted no rows.
        qint64 idVisto = -1;
        int linhasDeContratoVistas = -1;
        // salvar() hands the charges to this function instead of writing them itself. The return
        // value decides the outcome: true lets the save finish, false undoes it. Here it is true
        // only if the single charge arrived.
        auto gravar = [&](qint64 id, const QList<Lancamentos::Encargo> &lista, QString *) {
            idVisto = id;
            // Roda dentro da transação: o contrato já está lá
            linhasDeContratoVistas = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos WHERE id = ?"), {id});
            return lista.size() == 1;
        };
        Lancamentos::Encargo e;
        e.valor = 50;
        QString erro;
        // The contract is passed by pointer because salvar() writes the new id into it. The
        // callback already receives that same id, so the row must be inserted before the call.
        QVERIFY2(Contratos::salvar(&c, {e}, &erro, gravar), qPrintable(erro));
        QVERIFY(c.id > 0);
        QCOMPARE(idVisto, qint64(c.id));
        QCOMPARE(linhasDeContratoVistas, 1);
        // Nothing in contratoBasico() sets a situation: a new contract starts out as 'ativo'.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM contratos WHERE id = ?"), {c.id}).toString(),
                 QStringLiteral("ativo"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fim FROM contratos WHERE id = ?"), {c.id}).toString(),
                 QStringLiteral("2029-09-30"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ? AND papel = 'locatario'"),
                                    {c.id}),
                 2);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ? AND papel = 'fiador'"),
                                    {c.id}),
                 1);

        // Relido: as partes em ordem de nome; a atualização não mexe no que não é da ficha
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET ultimo_reajuste = '2028-04-01', situacao = 'encerrado', "
                                        "encerrado_em = '2028-05-01' WHERE id = ?"),
                         {c.id});
        Contratos::Contrato lido;
        QVERIFY(Contratos::carregar(c.id, &lido));
        // The contract was saved with 12, 11. Reading it back gives Ana (11) before Bia (12).
        QCOMPARE(lido.locatarios, (QList<int>{11, 12}));
        QCOMPARE(lido.fiadores, (QList<int>{13}));
        QCOMPARE(lido.valorAluguel, 1500.0);
        // Removing tenant 12 leaves tenant 11 and guarantor 13, hence the 2 rows expected below.
        // If the second save added parties without clearing the old ones, the count would be
        // higher.
        lido.locatarios = {11};
        lido.valorAluguel = 1650;
        QVERIFY2(Contratos::salvar(&lido, {}, &erro, [](qint64, const QList<Lancamentos::Encargo> &, QString *) { return true; }),
                 qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ?"), {c.id}), 2);
        // In SQL a NULL in any part of a || makes the whole result NULL, so this one comparison
        // covers all three columns. An update that reset the situation to 'ativo' or blanked a
        // date would fail here.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao || ' ' || encerrado_em || ' ' || ultimo_reajuste FROM contratos WHERE id = ?"),
                                   {c.id})
                     .toString(),
                 QStringLiteral("encerrado 2028-05-01 2028-04-01"));
    }

    // The two rows fail at different stages: one while the parties are being written, the other
    // later, inside the callback that writes the charges.
    void falhaDeUmaParteOuDasCobrancasDesfazTudo_data()
    {
        QTest::addColumn<bool>("falhaNasPartes");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("parte") << true << QStringLiteral("Não foi possível gravar as pessoas do contrato.");
        // The text after the line break is what the callback puts in *erro. The message for the
        // parties, in the row above, ends without any such detail.
        QTest::newRow("cobrancas") << false << QStringLiteral("Não foi possível gravar as cobranças mensais do contrato:\nsem espaço");
    }
    void falhaDeUmaParteOuDasCobrancasDesfazTudo()
    {
        QFETCH(bool, falhaNasPartes);
        QFETCH(QString, mensagem);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        // The trigger refuses only rows with papel 'fiador', so the tenants are not what makes the
        // save fail.
        if (falhaNasPartes)
            BancoTeste::exec(QStringLiteral("CREATE TRIGGER sem_fiador BEFORE INSERT ON contrato_pessoas "
                                            "WHEN NEW.papel = 'fiador' BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        bool chamou = false;
        auto gravar = [&](qint64 id, const QList<Lancamentos::Encargo> &, QString *erro) {
            chamou = true;
            // This row is written successfully before the callback reports failure, so it is there
            // to be undone. The empty contrato_encargos at the end shows that the callback works
            // inside the transaction of salvar().
            BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id_contrato, valor) VALUES (?, 10)"), {id});
            *erro = QStringLiteral("sem espaço");
            return false;
        };
        Contratos::Contrato c = contratoBasico();
        QString erro;
        QVERIFY(!Contratos::salvar(&c, {}, &erro, gravar));
        QCOMPARE(erro, mensagem);
        // The parties come before the charges: when a party fails, the callback must not be
        // reached at all.
        QCOMPARE(chamou, !falhaNasPartes);
        // The id stays 0 after a failure. An id left over from the undone insert would point to a
        // row that does not exist, and the next save would be taken for an update.
        QCOMPARE(c.id, 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 0);
    }

    void conferenciaRecusaEntradaRuim_data()
    {
        // caso selects a branch in the if chain of the test, so a new row here needs its own
        // branch there. Without one the contract stays valid and the comparison of the message
        // fails. campo is the name conferir() gives to the field at fault.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem imovel") << "sem imovel" << "imovel" << "Escolha o imóvel do contrato.";
        QTest::newRow("imovel apagado") << "imovel apagado" << "imovel"
                                        << "O imóvel escolhido não está mais no cadastro: escolha o imóvel do contrato de novo.";
        QTest::newRow("sem locatario") << "sem locatario" << "locatarios" << "Adicione pelo menos um locatário (quem aluga).";
        QTest::newRow("aluguel zero") << "aluguel zero" << "aluguel" << "Preencha o valor do aluguel.";
        QTest::newRow("aluguel negativo") << "aluguel negativo" << "aluguel" << "Preencha o valor do aluguel.";
        QTest::newRow("fiador sem fiador") << "fiador sem fiador" << "fiadores" << "A garantia é \"Fiador\": adicione o fiador.";
        // Both repeated-person cases share one message and differ in the field: a repeat among the
        // tenants points to "locatarios", a tenant who is also guarantor points to "fiadores".
        QTest::newRow("locatario duas vezes")
            << "locatario duas vezes" << "locatarios"
            << "A mesma pessoa está mais de uma vez no contrato (como locatário ou fiador): tire a repetida.";
        QTest::newRow("locatario e fiador")
            << "locatario e fiador" << "fiadores"
            << "A mesma pessoa está mais de uma vez no contrato (como locatário ou fiador): tire a repetida.";
        QTest::newRow("sem inicio") << "sem inicio" << "inicio" << "Preencha a data de início do contrato.";
        QTest::newRow("prazo") << "prazo" << "prazo" << "O prazo do contrato vai de 1 a 360 meses.";
        QTest::newRow("dia") << "dia" << "vencimento" << "O dia de vencimento vai de 1 a 28.";
        // The date is one day short: valid until 31/03/2027 for a contract that starts on
        // 01/04/2027.
        QTest::newRow("validade antes do inicio")
            << "validade antes do inicio" << "garantia_vence"
            << "A garantia vale até 31/03/2027, antes do início do contrato (01/04/2027): confira a data em \"Válida até:\".";
        QTest::newRow("multa") << "multa" << "multa" << "A multa por atraso vai de 0 a 20%.";
    }
    void conferenciaRecusaEntradaRuim()
    {
        QFETCH(QString, caso);
        QFETCH(QString, campo);
        QFETCH(QString, mensagem);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        Contratos::Contrato c = contratoBasico();
        // The untouched contract has to pass first, otherwise a refusal further down could come
        // from something other than the change made for the case. The property must be in the
        // database, since conferir() also refuses one that is no longer registered.
        QVERIFY(Contratos::conferir(c).mensagem.isEmpty());
        if (caso == QLatin1String("sem imovel"))
            c.idImovel = 0;
        else if (caso == QLatin1String("imovel apagado"))
            c.idImovel = 77;
        else if (caso == QLatin1String("sem locatario"))
            c.locatarios.clear();
        else if (caso == QLatin1String("aluguel zero"))
            c.valorAluguel = 0;
        else if (caso == QLatin1String("aluguel negativo"))
            c.valorAluguel = -10;
        else if (caso == QLatin1String("fiador sem fiador"))
            c.fiadores.clear();
        else if (caso == QLatin1String("locatario duas vezes"))
            c.locatarios = {11, 11};
        else if (caso == QLatin1String("locatario e fiador"))
            c.fiadores = {11};
        else if (caso == QLatin1String("sem inicio"))
            c.inicio = QDate();
        else if (caso == QLatin1String("prazo"))
            c.prazoMeses = 0;
        else if (caso == QLatin1String("dia"))
            c.diaVencimento = 31;
        else if (caso == QLatin1String("validade antes do inicio")) {
            // The type changes along with the date because an expiry date does not count for a
            // "fiador" guarantee in the snapshot either.
            c.garantiaTipo = QStringLiteral("seguro");
            c.garantiaVence = QDate(2027, 3, 31);
        } else if (caso == QLatin1String("multa"))
            c.multaAtrasoPct = 25;
        const Contratos::Problema p = Contratos::conferir(c);
        QCOMPARE(p.mensagem, mensagem);
        QCOMPARE(p.campo, campo);
        QString erro;
        // salvar() does not rely on the caller having called conferir(): it refuses the same
        // contract with the same message and leaves the table empty.
        QVERIFY(!Contratos::salvar(&c, {}, &erro));
        QCOMPARE(erro, mensagem);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
    }

    void exclusaoLevaTudoDoContratoOuNada()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        Contratos::Contrato c = contratoBasico();
        QString erro;
        QVERIFY2(Contratos::salvar(&c, {}, &erro), qPrintable(erro));
        const int id = c.id;
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id_contrato, valor) VALUES (?, 10)"), {id});
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_reajustes (id, id_contrato, data) VALUES (1, ?, '2028-04-01')"), {id});
        // Outro contrato não é tocado
        Contratos::Contrato outro = contratoBasico();
        // The second contract is for the same property and the same people as the first, and
        // salvar() accepts it. Only the contract id tells their rows apart, which is what the
        // deletion has to go by.
        QVERIFY2(Contratos::salvar(&outro, {}, &erro), qPrintable(erro));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id_contrato, valor) VALUES (?, 20)"), {outro.id});

        // Um comando que falha desfaz os que vieram antes e diz o que falhou
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER guarda_reajustes BEFORE DELETE ON contrato_reajustes "
                                        "BEGIN SELECT RAISE(ABORT, 'preso'); END"));
        // The trigger blocks the deletion of the adjustment history, so excluir() has to fail as a
        // whole. The counts below are the full original set: 3 parties, 1 charge and the contract
        // itself.
        QVERIFY(!Contratos::excluir(id, &erro));
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível apagar o histórico de reajustes do contrato:\n")), qPrintable(erro));
        QVERIFY(erro.contains(QStringLiteral("preso")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ?"), {id}), 3);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE id_contrato = ?"), {id}), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos WHERE id = ?"), {id}), 1);

        // The trigger has to go before the second attempt, which would otherwise fail in the same
        // way.
        BancoTeste::exec(QStringLiteral("DROP TRIGGER guarda_reajustes"));
        QVERIFY2(Contratos::excluir(id, &erro), qPrintable(erro));
        for (const char *sql : {"SELECT COUNT(*) FROM contratos WHERE id = ?", "SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ?",
                                "SELECT COUNT(*) FROM contrato_encargos WHERE id_contrato = ?",
                                "SELECT COUNT(*) FROM contrato_reajustes WHERE id_contrato = ?"})
            QCOMPARE(BancoTeste::contar(QString::fromLatin1(sql), {id}), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE id_contrato = ?"), {outro.id}), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ?"), {outro.id}), 3);
    }

    void exclusaoRecusada_data()
    {
        // ligacao is an INSERT with a single placeholder for the contract id, motivo is the short
        // reason and recusa is the whole text shown for it. Plain literals are enough for these
        // QString columns because QTest converts them.
        QTest::addColumn<QString>("ligacao");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("lancamento") << "INSERT INTO lancamentos (id, id_contrato, competencia, id_pessoa) VALUES (1, ?, '2027-04', 11)"
                                    << "já tem aluguéis lançados"
                                    << "Este contrato já tem aluguéis lançados, então não pode ser apagado: o histórico de "
                                       "cobranças ficaria sem contrato.\n\nUse \"Encerrar contrato\".";
        // Documents are tied to the contract by the pair contexto = 'contrato' and id_registro,
        // not by an id_contrato column as in the other two cases.
        QTest::newRow("documento") << "INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo) VALUES (1, 'contrato', ?, 'a.pdf')"
                                   << "tem documentos emitidos"
                                   << "Este contrato tem documentos emitidos, então não pode ser apagado: os documentos "
                                      "ficariam sem contrato.\n\nUse \"Encerrar contrato\".";
        QTest::newRow("vistoria") << "INSERT INTO vistorias (id, id_contrato) VALUES (1, ?)"
                                  << "tem vistorias"
                                  << "Este contrato tem vistorias, então não pode ser apagado: as vistorias ficariam sem "
                                     "contrato.\n\nUse \"Encerrar contrato\".";
    }
    void exclusaoRecusada()
    {
        QFETCH(QString, ligacao);
        QFETCH(QString, motivo);
        QFETCH(QString, recusa);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        Contratos::Contrato c = contratoBasico();
        QString erro;
        QVERIFY2(Contratos::salvar(&c, {}, &erro), qPrintable(erro));
        // There is no reason to refuse until the linked row exists, so the refusal below can only
        // come from the INSERT that follows.
        QCOMPARE(Contratos::motivoParaNaoExcluir(c.id), QString());
        BancoTeste::exec(ligacao, {c.id});
        QCOMPARE(Contratos::motivoParaNaoExcluir(c.id), motivo);
        QCOMPARE(Contratos::recusaDaExclusao(c.id), recusa);
        // excluir() makes the check itself and returns the same text as recusaDaExclusao(). The
        // contract and its 3 parties must still be there afterwards.
        QVERIFY(!Contratos::excluir(c.id, &erro));
        QCOMPARE(erro, recusa);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas")), 3);
    }

    void reabrirVoltaParaAtivo()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        Contratos::Contrato c = contratoBasico();
        QString erro;
        QVERIFY(Contratos::salvar(&c, {}, &erro));
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'encerrado', encerrado_em = '2028-01-10' WHERE id = ?"), {c.id});
        QVERIFY(Contratos::reabrir(c.id, &erro));
        // The closing date must become an empty text, not NULL: a NULL would turn the whole
        // concatenation into NULL and the result would not be "ativo|".
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || encerrado_em FROM contratos WHERE id = ?"), {c.id}).toString(),
                 QStringLiteral("ativo|"));
        // Apagado em outro computador: reabrir não é sucesso
        BancoTeste::exec(QStringLiteral("DELETE FROM contratos WHERE id = ?"), {c.id});
        // An UPDATE that matches no row is not an error in SQL, so success of the command is not
        // enough: reabrir() has to notice that no contract was changed.
        QVERIFY(!Contratos::reabrir(c.id, &erro));
        QCOMPARE(erro, QStringLiteral("Não foi possível reabrir o contrato:\n") + Linha::textoDoRegistroQueSumiu());
    }

    // Apagado em outro computador enquanto a ficha estava aberta: gravar falha com o motivo, e nem as partes
    // nem as cobranças mensais ficam órfãs
    void gravarContratoQueFoiApagadoNaoGravaNada()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        Contratos::Contrato c = contratoBasico();
        QString erro;
        QVERIFY(Contratos::salvar(&c, {}, &erro));
        const int id = c.id;
        // The parties are removed by hand because this bypasses excluir(). Rows left here would
        // spoil the final count of contrato_pessoas.
        BancoTeste::exec(QStringLiteral("DELETE FROM contrato_pessoas WHERE id_contrato = ?"), {id});
        BancoTeste::exec(QStringLiteral("DELETE FROM contratos WHERE id = ?"), {id});
        bool chamou = false;
        // If it were called, this function would leave a charge for a contract that no longer
        // exists. Both the flag and the count of contrato_encargos would then show it.
        auto gravar = [&](qint64 idContrato, const QList<Lancamentos::Encargo> &, QString *) {
            chamou = true;
            return BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id_contrato, valor) VALUES (?, 10)"), {idContrato});
        };
        c.valorAluguel = 1700;
        // c still has the id from the first save, so this is an update of a row that is gone, and
        // it must not turn into a new insert.
        QVERIFY(!Contratos::salvar(&c, {Lancamentos::Encargo()}, &erro, gravar));
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar:\n") + Linha::textoDoRegistroQueSumiu());
        QVERIFY(!chamou);
        // Unlike a failed first save, which leaves the id at 0, a failed update keeps the id the
        // contract already had.
        QCOMPARE(c.id, id);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 0);
    }
};

// This variant starts a QCoreApplication, so the tests run without a graphical environment. Code
// that needs widgets or other GUI classes cannot be tested under it.
QTEST_GUILESS_MAIN(TstContratos)
#include "tst_contratos.moc"

// A saída julgada pela entrada: itens piores, os reparos que vão para o acerto da rescisão, e o resumo.
#include "vistorias/Vistorias.h"

#include "contratos/Rescisao.h"

#include "BancoTeste.h"
#include "VistoriasDeTeste.h"

#include <QtTest>

#include <tuple>

#include <memory>

using namespace VistoriasDeTeste;

// The scenario is one contract with an entrance and an exit based on it, both with a "Sala". Items
// and photo points are filled in by the test, then read three ways: as a list of worse items, as
// repair lines for the settlement and as the counts of the summary.
class TstVistoriaReparos : public QObject
{
    Q_OBJECT
    std::unique_ptr<BancoTeste> banco;
    // The contract id is kept because reparosParaAcerto() starts from the contract and finds the
    // exit by itself, while piorou() and resumoDaSaida() take the inspection id.
    int contratoId = 0, entrada = 0, saida = 0, salaE = 0, salaS = 0;

private Q_SLOTS:
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        contratoId = contrato(imovel(QStringLiteral("casa")));
        entrada = vistoria(contratoId, QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        // The entrance must be created first, since its id goes in as the base of the exit.
        saida = vistoria(contratoId, QStringLiteral("saida"), QStringLiteral("2025-01-10"), entrada);
        salaE = comodo(entrada, QStringLiteral("Sala"), 1);
        salaS = comodo(saida, QStringLiteral("Sala"), 1);
    }
    void cleanup() { banco.reset(); }

    void piorou_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("agora");
        QTest::addColumn<double>("reparo");
        // "listado" is whether the item shows up in piorou(), "piores" is how many the summary
        // counts as worse. They differ when an item is listed just for its repair value.
        QTest::addColumn<bool>("listado");
        QTest::addColumn<int>("piores");
        QTest::newRow("bom → ruim") << "bom" << "ruim" << 0.0 << true << 1;
        QTest::newRow("bom → novo") << "bom" << "novo" << 0.0 << false << 0;
        // "nao_tem" has grade 0, so something that existed at the entrance and is gone at the exit
        // counts as worse.
        QTest::newRow("bom → não tem") << "bom" << "nao_tem" << 0.0 << true << 1;
        QTest::newRow("não tem → não tem") << "nao_tem" << "nao_tem" << 0.0 << false << 0;
        // An empty state also has grade 0, but it means that nobody has judged the item yet, so it
        // must not count as a drop from "bom".
        QTest::newRow("bom → sem avaliar") << "bom" << "" << 0.0 << false << 0;
        // The repair value alone puts the item on the list; the state is still not judged, so the
        // count of worse items stays at 0.
        QTest::newRow("bom → sem avaliar, com reparo") << "bom" << "" << 50.0 << true << 0;
        QTest::newRow("igual com reparo") << "bom" << "bom" << 120.0 << true << 0;
        // Values are kept with two decimals: 0.004 becomes 0.00 and is no repair, while 0.01 in
        // the next row is the smallest one that counts.
        QTest::newRow("reparo de 0,004 não conta") << "bom" << "bom" << 0.004 << false << 0;
        QTest::newRow("reparo de 0,01 conta") << "bom" << "bom" << 0.01 << true << 0;
        QTest::newRow("sem estado na entrada, pior não conta") << "" << "ruim" << 0.0 << false << 0;
    }
    void piorou()
    {
        QFETCH(QString, antes);
        QFETCH(QString, agora);
        QFETCH(double, reparo);
        QFETCH(bool, listado);
        QFETCH(int, piores);
        // The entrance item needs the same room name and item name as the exit one, because that
        // is how the two are matched.
        item(salaE, QStringLiteral("Piso"), antes, 1);
        const int it = item(salaS, QStringLiteral("Piso"), agora, 1);
        Vistorias::Item i;
        i.id = it;
        i.nome = QStringLiteral("Piso");
        i.estado = agora;
        i.observacao = QStringLiteral("riscos");
        i.valorReparo = reparo;
        // The exit item already exists with its state; saving it again by id adds the note and the
        // repair value, rounded on the way in.
        QVERIFY(Vistorias::salvarItem(i));
        const QList<Vistorias::ItemPiorado> lista = Vistorias::piorou(saida);
        QCOMPARE(lista.size(), listado ? 1 : 0);
        // The list may be empty, and first() on an empty list is not allowed, so the fields are
        // read just when the row expects an entry.
        if (listado) {
            QCOMPARE(lista.first().comodo, QStringLiteral("Sala"));
            QCOMPARE(lista.first().estadoBase, antes);
            QCOMPARE(lista.first().estado, agora);
            QCOMPARE(lista.first().observacao, QStringLiteral("riscos"));
        }
        const Vistorias::ResumoSaida r = Vistorias::resumoDaSaida(saida);
        QCOMPARE(r.itensPiores, piores);
        // The settlement looks at the value and not at the state: "bom → ruim" without a value is
        // listed as worse but gives no line, while an unchanged item with 120 gives one.
        QCOMPARE(Vistorias::reparosParaAcerto(contratoId).size(), reparo > 0.004 ? 1 : 0);
    }

    // Com cômodos e itens de mesmo nome na base, vale o primeiro na ordem dos cômodos e dos itens
    void estadoNaBasePrimeiroNaOrdem()
    {
        // This room is created after salaE but has order 0, so going by id would pick the wrong
        // one.
        const int outraSala = comodo(entrada, QStringLiteral("Sala"), 0); // vem antes pela ordem
        item(salaE, QStringLiteral("Piso"), QStringLiteral("ruim"), 1);
        item(outraSala, QStringLiteral("Piso"), QStringLiteral("regular"), 2);
        // Inserted last but with order 1, so it comes before "regular". The expected "novo" needs
        // both sorts: first room by order, then first item by order.
        item(outraSala, QStringLiteral("Piso"), QStringLiteral("novo"), 1);
        QCOMPARE(Vistorias::estadoNaBase(entrada, QStringLiteral("Sala"), QStringLiteral("Piso")), QStringLiteral("novo"));
        // Names are compared exactly, so "sala" does not find "Sala". No match and no base (id 0)
        // both give an empty state.
        QCOMPARE(Vistorias::estadoNaBase(entrada, QStringLiteral("sala"), QStringLiteral("Piso")), QString());
        QCOMPARE(Vistorias::estadoNaBase(0, QStringLiteral("Sala"), QStringLiteral("Piso")), QString());
        item(salaS, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        // piorou() must pick the same base item. Against "novo" the state "bom" is a drop and is
        // listed; against the "ruim" in salaE it would be an improvement and the list would be
        // empty.
        QCOMPARE(Vistorias::piorou(saida).first().estadoBase, QStringLiteral("novo"));
    }

    void comodoRenomeadoESemBase()
    {
        item(salaE, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        // "Living" has no room of that name at the entrance, so its floor has no earlier state to
        // fall from and is not listed, even though "ruim" is worse than the "bom" in Sala.
        const int living = comodo(saida, QStringLiteral("Living"), 2);
        item(living, QStringLiteral("Piso"), QStringLiteral("ruim"), 1);
        QVERIFY(Vistorias::piorou(saida).isEmpty());
        // An inspection without a base is accepted too. Nothing can be worse there, so the floor
        // is left out and the ceiling enters just for its 30 of repair, with an empty base state.
        const int semBase = vistoria(contratoId, QStringLiteral("entrada"), QStringLiteral("2024-02-01"));
        const int c = comodo(semBase, QStringLiteral("Sala"), 1);
        item(c, QStringLiteral("Piso"), QStringLiteral("ruim"), 1);
        item(c, QStringLiteral("Teto"), QStringLiteral("ruim"), 2, 30);
        const QList<Vistorias::ItemPiorado> l = Vistorias::piorou(semBase);
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.first().item, QStringLiteral("Teto"));
        QVERIFY(l.first().estadoBase.isEmpty());
    }

    void reparosParaAcerto()
    {
        item(salaE, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        // The state is the same as at the entrance, yet the 120 goes to the settlement: the line
        // depends on the value.
        item(salaS, QStringLiteral("Piso"), QStringLiteral("bom"), 1, 120);
        item(salaS, QStringLiteral("Teto"), QStringLiteral("ruim"), 2, 0); // pior, mas sem valor: fora do acerto
        const int cozinhaE = comodo(entrada, QStringLiteral("Cozinha"), 2);
        comodo(saida, QStringLiteral("Cozinha"), 2);
        foto(entrada, salaE, QStringLiteral("aaaaaaaaaaaaaaaa"), 1);
        foto(entrada, salaE, QStringLiteral("bbbbbbbbbbbbbbbb"), 2);
        foto(entrada, cozinhaE, QStringLiteral("cccccccccccccccc"), 1);
        // These points have no exit photo at all; the value and the note saved for the entrance
        // photo are enough for a repair line.
        Vistorias::Par p;
        p.fotoEntrada = QStringLiteral("cccccccccccccccc");
        p.valorReparo = 90;
        p.observacao = QStringLiteral("azulejo trincado");
        QVERIFY(Vistorias::salvarPar(saida, p));
        p.fotoEntrada = QStringLiteral("bbbbbbbbbbbbbbbb");
        p.valorReparo = 15;
        // The same Par is used for both points, so the note has to be cleared or "azulejo
        // trincado" would also be saved for photo b.
        p.observacao.clear();
        QVERIFY(Vistorias::salvarPar(saida, p));

        // Items come first and photo points after, the latter by point number and not by the order
        // of saving: c was saved before b but appears last.
        const QList<Vistorias::Reparo> linhas = Vistorias::reparosParaAcerto(contratoId);
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas.at(0).texto, QStringLiteral("Reparo: Sala - Piso"));
        QCOMPARE(linhas.at(0).valor, 120.0);
        QCOMPARE(linhas.at(1).texto, QStringLiteral("Reparo: Sala (foto 2)"));
        QCOMPARE(linhas.at(1).valor, 15.0);
        // The number is that of the point in the whole inspection: c is the one photo of Cozinha
        // but comes after two in Sala, so it is 3. The note is added after a dash when there is
        // one.
        QCOMPARE(linhas.at(2).texto, QStringLiteral("Reparo: Cozinha (foto 3) - azulejo trincado"));
        QCOMPARE(linhas.at(2).valor, 90.0);

        // Uma saída mais nova (mesma data, id maior) é a que vale; sem saída, nada
        const int nova = vistoria(contratoId, QStringLiteral("saida"), QStringLiteral("2025-01-10"), entrada);
        // From here on the three lines of the older exit no longer count; just the 40 of the newer
        // one is left, so repairs of two exits are not added together.
        item(comodo(nova, QStringLiteral("Sala"), 1), QStringLiteral("Porta"), QStringLiteral("ruim"), 1, 40);
        QCOMPARE(Vistorias::reparosParaAcerto(contratoId).size(), 1);
        QCOMPARE(Vistorias::reparosParaAcerto(contratoId).first().texto, QStringLiteral("Reparo: Sala - Porta"));
        QVERIFY(Vistorias::reparosParaAcerto(contrato(imovel(QStringLiteral("casa")))).isEmpty());

        // A rescisão põe cada linha como débito do inquilino
        const Rescisao::Acerto a = Rescisao::acertoInicial(contratoId, Vistorias::reparosParaAcerto(contratoId));
        QCOMPARE(a.itens.size(), 1);
        QCOMPARE(a.itens.first().descricao, QStringLiteral("Reparo: Sala - Porta"));
        QCOMPARE(a.itens.first().valor, 40.0);
        // A repair is owed by the tenant, so the line must not be marked as credit; the total of
        // debits then equals the single line, 40.
        QVERIFY(!a.itens.first().credito);
        QCOMPARE(a.totalDebitos(), 40.0);
    }

    void texto_data()
    {
        // The counts are matched by position with the assignments in texto(), so a new count has
        // to be added in both places.
        QTest::addColumn<QList<int>>("contas"); // pontos, iguais, mudaram, semAvaliar, semFotoSaida, itensPiores
        QTest::addColumn<double>("reparos");
        QTest::addColumn<QString>("esperado");
        // With zero points the text says that there is nothing to compare instead of claiming the
        // same state, and the 300 of repairs does not appear in it.
        QTest::newRow("nada a comparar") << QList<int>{0, 0, 0, 0, 0, 0} << 300.0
                                         << "A vistoria de entrada não tem fotos para comparar; nenhum item piorou.";
        // The check mark needs all points equal and no worse item; here 12 of 12 are equal.
        QTest::newRow("tudo igual") << QList<int>{12, 12, 0, 0, 0, 0} << 0.0 << "✅ Entregue no mesmo estado da entrada.";
        // The parts come in a fixed order: differences, repairs, what is missing. The counts add
        // up too, 3 changed and 1 without a photo making the 4 points.
        QTest::newRow("diferenças, reparos e falta")
            << QList<int>{4, 0, 3, 0, 1, 2} << 350.0
            << "⚠️ 3 ponto(s) com diferença nas fotos e 2 item(ns) pior(es) que na entrada. Reparos: R$ 350,00. "
               "Falta: 1 ponto(s) sem a foto da saída.";
        // Four of five points are equal, but one without a judgement is enough to hold back the
        // sentence about the same state.
        QTest::newRow("só falta") << QList<int>{5, 4, 0, 1, 0, 0} << 0.0 << "Falta: 1 ponto(s) sem avaliar.";
        // Money is written the Brazilian way, with a dot for thousands, a comma and two decimals.
        // Repairs do not cancel the sentence about the same state.
        QTest::newRow("milhar") << QList<int>{1, 1, 0, 0, 0, 0} << 1234.5
                                << "✅ Entregue no mesmo estado da entrada. Reparos: R$ 1.234,50.";
        // The missing photo is named before the missing judgement, although the two counts are
        // stored the other way round in the list.
        QTest::newRow("reparo sem mais nada") << QList<int>{2, 1, 0, 1, 1, 0} << 10.0
                                              << "Reparos: R$ 10,00. Falta: 1 ponto(s) sem a foto da saída, 1 ponto(s) sem avaliar.";
    }
    void texto()
    {
        QFETCH(QList<int>, contas);
        QFETCH(double, reparos);
        QFETCH(QString, esperado);
        // The summary is filled by hand, so the wording is tested apart from how the counts are
        // worked out; resumoDaSaida() below covers the counting.
        Vistorias::ResumoSaida r;
        r.pontos = contas[0];
        r.iguais = contas[1];
        r.mudaram = contas[2];
        r.semAvaliar = contas[3];
        r.semFotoSaida = contas[4];
        r.itensPiores = contas[5];
        r.reparos = reparos;
        QCOMPARE(r.texto(), esperado);
    }

    void resumoDaSaida()
    {
        foto(entrada, salaE, QStringLiteral("aaaaaaaaaaaaaaaa"), 1);
        foto(entrada, salaE, QStringLiteral("bbbbbbbbbbbbbbbb"), 2);
        foto(entrada, salaE, QStringLiteral("cccccccccccccccc"), 3);
        foto(entrada, salaE, QStringLiteral("dddddddddddddddd"), 4);
        // Three exit photos for four entrance ones: by order a, b and c get one each and d is left
        // without.
        foto(saida, salaS, QStringLiteral("1111111111111111"), 1);
        foto(saida, salaS, QStringLiteral("2222222222222222"), 2);
        foto(saida, salaS, QStringLiteral("3333333333333333"), 3);
        item(salaE, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        item(salaS, QStringLiteral("Piso"), QStringLiteral("regular"), 1, 0.004);
        // Point c is left out on purpose of the judgements, so it has an exit photo but no result.
        // The tuples must all have the same element types for the braced list to compile.
        for (const auto &[e, r, v] : {std::tuple{"aaaaaaaaaaaaaaaa", "igual", 0.0}, std::tuple{"bbbbbbbbbbbbbbbb", "mudou", 0.003},
                                      std::tuple{"dddddddddddddddd", "mudou", 20.0}}) {
            Vistorias::Par p;
            p.fotoEntrada = QString::fromLatin1(e);
            p.resultado = QString::fromLatin1(r);
            p.valorReparo = v;
            QVERIFY(Vistorias::salvarPar(saida, p));
        }
        const Vistorias::ResumoSaida r = Vistorias::resumoDaSaida(saida);
        QCOMPARE(r.pontos, 4);
        QCOMPARE(r.iguais, 1);
        // The two "mudou" give 1, because d has no exit photo and is counted there instead. A
        // point falls in a single group, so 1 + 1 + 1 + 1 makes the 4 points.
        QCOMPARE(r.mudaram, 1);
        QCOMPARE(r.semAvaliar, 1);
        QCOMPARE(r.semFotoSaida, 1); // o ponto d (guardado "mudou") ficou sem foto da saída
        QCOMPARE(r.itensPiores, 1);
        // The 20 of point d is added even though it has no exit photo; the 0.004 of the item adds
        // nothing either.
        QCOMPARE(r.reparos, 20.0); // os 0,003 guardados em centavos viram 0,00
    }
};

QTEST_MAIN(TstVistoriaReparos)
#include "tst_vistoriareparos.moc"

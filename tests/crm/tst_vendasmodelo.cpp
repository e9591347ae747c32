/*
 * Runs the sale operations of Vendas against a real database and checks both what the calls return
 * and what the tables hold afterwards. Each test, and each data row, gets a new BancoTeste holding
 * a few properties and people, and tests that need more rows insert them with plain SQL. Sales
 * usually come into being through Vendas::salvar and then go through mudarEtapa,
 * registrarComissaoRecebida and anotar, which leave notes in venda_andamento. Refused calls are
 * checked twice: for the message, and for tables left as they were. The last tests look at the
 * same sales through Loteamentos, Repasses and Nfse, which read them for their own purposes.
 */
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"

#include "crm/Vendas.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "janela/VizinhosDaNota.h"
#include "loteamentos/Loteamentos.h"
#include "nfse/Nfse.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/Usuarios.h"

#include <QSqlQuery>
#include <QtTest>

// O modelo das vendas: gravar, as etapas e a comissão com as suas anotações, os direitos, a lista, o lote
// com a sua venda, e quem lê a venda de fora (repasses e nota fiscal) sobre vendas de verdade.
class TstVendasModelo : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around every test function and, in data-driven tests, around
    // every row. That is why a test may count the rows of a whole table without a filter.
    void init();
    void cleanup();

    void proximaEtapa_data();
    void proximaEtapa();
    void carregarSemLinha();
    void carregarNormaliza();
    void salvarNova();
    void salvarAtualiza();
    void inclusaoRecusadaContinuaNova();
    void vendaQueSumiu();
    void mudarEtapa();
    void mudarEtapaTudoOuNada();
    void comissaoRecebidaEDesfeita();
    void pagador_data();
    void pagador();
    void anotacoes();
    void regrasDaComissao_data();
    void regrasDaComissao();
    void entradasRuins_data();
    void entradasRuins();
    void sinalAteOPreco();
    void soVer();
    void listar();
    void loteComAVenda();
    void leitoresDeFora();

private:
    // The defaults matter to the callers: soVer expects to read 350000 back after a refused
    // change.
    static qint64 novaVenda(qint64 imovel = 10, double valor = 350000);
    // Owned by this class: created in init, deleted and set back to null in cleanup.
    BancoTeste *m_banco = nullptr;
};

void TstVendasModelo::init()
{
    m_banco = new BancoTeste;
    QVERIFY(m_banco->ok());
    // Property 10 has an identification and 11 has none. Neither has an owner yet, so the tests
    // that need a seller add rows to imovel_proprietarios themselves.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, ativo) VALUES "
                                    "(10, 'casa', 'Casa azul', 'Rua A', '5', 1), (11, 'apartamento', '', 'Rua B', '7', 1)"));
    // The ids are used as literals further down: 1 and 5 are buyers, 2 and 3 owners, 4 the broker.
    // The name of person 5 contains " (" on purpose, for the shortening checked in listar.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, tipo_pessoa) VALUES (1, 'Ana Compra', "
                                    "'11144477735', 'PF'), (2, 'Davi Dono', '', 'PF'), (3, 'Eva Dona', '', 'PF'), "
                                    "(4, 'Caio Corretor', '', 'PF'), (5, 'Bia (Bia) Souza', '52998224725', 'PF')"));
}

void TstVendasModelo::cleanup()
{
    // soVer logs in a user with restricted access. Logging out here keeps that user from carrying
    // over into the next test, where saving would be refused.
    Usuarios::sair();
    delete m_banco;
    m_banco = nullptr;
}

// Saves through the real operation rather than SQL, so the sale starts in proposta with its date
// filled in. A refused save only prints a warning and returns 0, the id of a sale that was not
// stored.
qint64 TstVendasModelo::novaVenda(qint64 imovel, double valor)
{
    Vendas::Venda v;
    v.id_imovel = imovel;
    v.valor = valor;
    QString erro;
    if (!Vendas::salvar(v, &erro))
        qWarning() << erro;
    return v.id;
}

void TstVendasModelo::proximaEtapa_data()
{
    QTest::addColumn<QString>("etapa");
    QTest::addColumn<QString>("proxima");
    QTest::newRow("proposta") << "proposta" << "aceita";
    QTest::newRow("aceita") << "aceita" << "sinal";
    QTest::newRow("sinal") << "sinal" << "contrato";
    QTest::newRow("contrato") << "contrato" << "escritura";
    QTest::newRow("escritura") << "escritura" << "concluida";
    // The two closed stages have no successor and give an empty string. So does a name that
    // matches no stage, and the match is case-sensitive: "Proposta" is not "proposta".
    QTest::newRow("concluida") << "concluida" << "";
    QTest::newRow("desistencia") << "desistencia" << "";
    QTest::newRow("maiúscula") << "Proposta" << "";
    QTest::newRow("vazia") << "" << "";
}

void TstVendasModelo::proximaEtapa()
{
    QFETCH(QString, etapa);
    QFETCH(QString, proxima);
    QCOMPARE(Vendas::proximaEtapa(etapa), proxima);
}

// Loading an id that does not exist is not an error: the result is a sale with the default values.
// Callers tell it apart by id 0, and the same defaults are what a new sale starts with.
void TstVendasModelo::carregarSemLinha()
{
    const Vendas::Venda v = Vendas::carregar(999);
    QCOMPARE(v.id, qint64(0));
    QCOMPARE(v.etapa, QStringLiteral("proposta"));
    QCOMPARE(v.forma_pagamento, QStringLiteral("avista"));
    QCOMPARE(v.comissao_pct, 6.0);
    QCOMPARE(v.comissao_paga_por, QStringLiteral("vendedor"));
    QCOMPARE(v.id_corretor, qint64(0));
    // The first member of each pair is the stage name that dataDaEtapa accepts, so a stage added
    // to the list is covered here without a change.
    for (const auto &e : Vendas::etapas())
        QVERIFY(!v.dataDaEtapa(e.first).isValid());
    QVERIFY(!v.comissaoRecebidaEm().isValid());
}

// Quem paga em maiúsculas ou vazio é o vendedor; data que não se lê vale como etapa não alcançada
void TstVendasModelo::carregarNormaliza()
{
    // Sale 1 mixes a good ISO date with one in day/month/year order and a NULL. Sale 2 has a
    // well-formed date that is not in the calendar, 30 February. Sale 3 shows that the exact
    // lowercase text is kept.
    BancoTeste::exec(QStringLiteral("INSERT INTO vendas (id, id_imovel, comissao_paga_por, sinal_em, contrato_em, "
                                    "comissao_recebida_em) VALUES (1, 10, 'COMPRADOR', '2026-03-05', '05/03/2026', NULL), "
                                    "(2, 10, '', '', '', '2026-02-30'), (3, 10, 'comprador', '', '', '')"));
    const Vendas::Venda a = Vendas::carregar(1);
    QCOMPARE(a.comissao_paga_por, QStringLiteral("vendedor"));
    QCOMPARE(a.dataDaEtapa(QStringLiteral("sinal")), QDate(2026, 3, 5));
    QVERIFY(!a.dataDaEtapa(QStringLiteral("contrato")).isValid());
    // The stage name is matched exactly here too: sinal_em is filled, yet "Sinal" finds no date.
    QVERIFY(!a.dataDaEtapa(QStringLiteral("Sinal")).isValid());
    QVERIFY(!a.comissaoRecebidaEm().isValid());
    const Vendas::Venda b = Vendas::carregar(2);
    QCOMPARE(b.comissao_paga_por, QStringLiteral("vendedor"));
    QVERIFY(!b.comissaoRecebidaEm().isValid());
    QCOMPARE(Vendas::carregar(3).comissao_paga_por, QStringLiteral("comprador"));
}

void TstVendasModelo::salvarNova()
{
    Vendas::Venda v;
    v.id_imovel = 10;
    v.id_comprador = 1;
    v.valor = 350000;
    v.sinal_valor = 20000.5;
    v.forma_pagamento = QStringLiteral("financiamento");
    v.comissao_pct = 5.5;
    v.corretor_pct = 30; // sem corretor: grava 0.00, o registro fica com o seu
    // A new sale cannot choose its stage, completion date or commission date. The checks below
    // expect these three values to be replaced or dropped on insertion.
    v.etapa = QStringLiteral("escritura");
    v.concluida_em = QStringLiteral("2020-01-01");
    v.comissao_recebida_em = QStringLiteral("2020-01-01");
    v.observacoes = QStringLiteral("  à vista com desconto \n");
    QString erro;
    // salvar also writes to its argument: after success v carries the new id, the stage proposta
    // and today's date as the proposal date.
    QVERIFY2(Vendas::salvar(v, &erro), qPrintable(erro));
    QVERIFY(v.id > 0);
    QCOMPARE(v.etapa, QStringLiteral("proposta"));
    QCOMPARE(v.dataDaEtapa(QStringLiteral("proposta")), QDate::currentDate());
    // The record in memory keeps 30 although the table gets 0, so the percentage typed is still
    // there if a broker is chosen later and the sale is saved again.
    QCOMPARE(v.corretor_pct, 30.0);

    // Reads the columns directly, because carregar normalises what it reads and could hide a badly
    // stored value. No WHERE is needed, as this is the only sale in the table.
    QSqlQuery q(QStringLiteral("SELECT valor, sinal_valor, comissao_pct, corretor_pct, etapa, proposta_em, concluida_em, "
                               "comissao_recebida_em, observacoes, criado_em, forma_pagamento FROM vendas"));
    QVERIFY(q.next());
    // Amounts are compared as text, so a column that gave back 350000.00 would fail here.
    QCOMPARE(q.value(0).toString(), QStringLiteral("350000"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("20000.5"));
    QCOMPARE(q.value(2).toDouble(), 5.5);
    QCOMPARE(q.value(3).toDouble(), 0.0);
    QCOMPARE(q.value(4).toString(), QStringLiteral("proposta"));
    QCOMPARE(q.value(5).toString(), QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(q.value(6).toString(), QString());
    QCOMPARE(q.value(7).toString(), QString());
    QCOMPARE(q.value(8).toString(), QStringLiteral("à vista com desconto"));
    QVERIFY(QDateTime::fromString(q.value(9).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    QCOMPARE(q.value(10).toString(), QStringLiteral("financiamento"));
    // One save makes one row.
    QVERIFY(!q.next());
    // A data da proposta que veio fica
    Vendas::Venda w;
    // The second sale gives its own proposal date, and only an empty one is replaced by today's.
    w.id_imovel = 11;
    w.valor = 1;
    w.proposta_em = QStringLiteral("2026-03-05");
    QVERIFY(Vendas::salvar(w));
    QCOMPARE(Vendas::carregar(w.id).dataDaEtapa(QStringLiteral("proposta")), QDate(2026, 3, 5));
    // Uma inclusão não escreve anotação
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM venda_andamento")), 0);
}

// A atualização só mexe nos campos editáveis
void TstVendasModelo::salvarAtualiza()
{
    const qint64 id = novaVenda();
    // Moves the sale on first, so that the stage and its date differ from those of a new sale and
    // an unwanted reset by the update would show.
    QVERIFY(Vendas::mudarEtapa(id, QStringLiteral("sinal"), QDate(2026, 3, 5)));
    Vendas::Venda v = Vendas::carregar(id);
    v.valor = 1234.56;
    // With a broker set the share is stored as given; without one it would be written as 0, as
    // salvarNova shows.
    v.id_corretor = 4;
    v.corretor_pct = 33.33;
    v.comissao_paga_por = QStringLiteral("comprador");
    // The stage and the commission date are changed in the record but must not reach the table.
    // They have their own operations, mudarEtapa and registrarComissaoRecebida, which also write a
    // note; an update through salvar would leave no trace in the notes.
    v.etapa = QStringLiteral("concluida");
    v.comissao_recebida_em = QStringLiteral("2026-01-01");
    QVERIFY(Vendas::salvar(v));
    const Vendas::Venda lida = Vendas::carregar(id);
    QCOMPARE(lida.valor, 1234.56);
    QCOMPARE(lida.corretor_pct, 33.33);
    QCOMPARE(lida.comissao_paga_por, QStringLiteral("comprador"));
    QCOMPARE(lida.etapa, QStringLiteral("sinal"));
    QVERIFY(!lida.comissaoRecebidaEm().isValid());
    QCOMPARE(lida.dataDaEtapa(QStringLiteral("sinal")), QDate(2026, 3, 5));
}

// Uma inclusão recusada pelo banco deixa a venda nova: o próximo "Salvar" inclui, não atualiza o nada
void TstVendasModelo::inclusaoRecusadaContinuaNova()
{
    // A TEMP trigger in SQLite belongs to the connection that created it, so it works here because
    // the insert in salvar goes through that same connection. The text given to RAISE comes back
    // as the database error, which salvar must pass on.
    BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER recusa BEFORE INSERT ON vendas BEGIN SELECT RAISE(ABORT, "
                                    "'disco cheio'); END"));
    Vendas::Venda v;
    v.id_imovel = 10;
    v.valor = 100;
    QString erro;
    QVERIFY(!Vendas::salvar(v, &erro));
    QVERIFY2(erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
    // A refused save must leave the record as it was, with neither the id nor the proposal date
    // filled in. The second call below uses the same record and depends on that.
    QCOMPARE(v.id, qint64(0));
    QVERIFY(v.proposta_em.isEmpty());
    BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa"));
    QVERIFY2(Vendas::salvar(v, &erro), qPrintable(erro));
    QVERIFY(v.id > 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE id = ?"), {v.id}), 1);
}

// Uma venda apagada em outro computador: nem salvar, nem mudar a etapa, nem a comissão dizem que gravaram
void TstVendasModelo::vendaQueSumiu()
{
    const qint64 id = novaVenda();
    // The record is loaded before the row is deleted, so it still carries a nonzero id and salvar
    // takes the update path. In SQL an UPDATE that matches no row succeeds, so success has to be
    // judged by the rows affected or by looking the sale up.
    Vendas::Venda v = Vendas::carregar(id);
    BancoTeste::exec(QStringLiteral("DELETE FROM vendas"));
    QString erro;
    QVERIFY(!Vendas::salvar(v, &erro));
    QCOMPARE(erro, QStringLiteral("Venda não encontrada."));
    // Cleared between calls because the expected text is the same each time; otherwise a message
    // left from the previous call would satisfy the next comparison.
    erro.clear();
    QVERIFY(!Vendas::mudarEtapa(id, QStringLiteral("aceita"), QDate(), &erro));
    QCOMPARE(erro, QStringLiteral("Venda não encontrada."));
    erro.clear();
    QVERIFY(!Vendas::registrarComissaoRecebida(id, QDate(2026, 3, 5), &erro));
    QCOMPARE(erro, QStringLiteral("Venda não encontrada."));
    erro.clear();
    QVERIFY(!Vendas::anotar(id, QStringLiteral("oi"), &erro));
    QCOMPARE(erro, QStringLiteral("Venda não encontrada."));
    // The notes table must stay empty, since a note here would belong to no sale. The sales count
    // also shows that salvar did not insert the deleted sale again.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM venda_andamento")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vendas")), 0);
}

void TstVendasModelo::mudarEtapa()
{
    const qint64 id = novaVenda();
    // From proposta straight to sinal, then back to aceita: stages may be skipped and reversed.
    // Each change fills only the date of its own stage, so the 05/03/2026 of sinal survives the
    // step back. An invalid QDate stands for today.
    QVERIFY(Vendas::mudarEtapa(id, QStringLiteral("sinal"), QDate(2026, 3, 5)));
    QVERIFY(Vendas::mudarEtapa(id, QStringLiteral("aceita"), QDate()));
    const Vendas::Venda v = Vendas::carregar(id);
    QCOMPARE(v.etapa, QStringLiteral("aceita"));
    QCOMPARE(v.dataDaEtapa(QStringLiteral("aceita")), QDate::currentDate());
    QCOMPARE(v.dataDaEtapa(QStringLiteral("sinal")), QDate(2026, 3, 5));
    const QList<Vendas::Andamento> notas = Vendas::andamento(id);
    QCOMPARE(notas.size(), 2);
    // The oldest note comes first. It uses the label of the stage, "Sinal pago", not its name, and
    // the date in day/month/year form.
    QCOMPARE(notas.at(0).texto, QStringLiteral("Etapa: Sinal pago em 05/03/2026."));
    QCOMPARE(notas.at(1).texto,
             QStringLiteral("Etapa: Proposta aceita em %1.").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    QCOMPARE(notas.at(0).login, AuthSistema::loginAtual());

    QString erro;
    QVERIFY(!Vendas::mudarEtapa(id, QStringLiteral("Concluida"), QDate(), &erro));
    QCOMPARE(erro, QStringLiteral("Etapa desconhecida."));
    // The stage must be one of the known names before anything is written. Text that merely looks
    // like a piece of SQL is refused like any other unknown name, and the stage and the two notes
    // stay.
    QVERIFY(!Vendas::mudarEtapa(id, QStringLiteral("etapa = 'x', id"), QDate(), &erro));
    QCOMPARE(Vendas::carregar(id).etapa, QStringLiteral("aceita"));
    QCOMPARE(Vendas::andamento(id).size(), 2);
}

// A etapa e a anotação juntas: a anotação recusada desfaz a etapa, e a comissão também
void TstVendasModelo::mudarEtapaTudoOuNada()
{
    const qint64 id = novaVenda();
    // RAISE(ABORT) undoes the failing statement but leaves the transaction open, with earlier
    // statements still in it. An update of vendas made before the note therefore disappears only
    // if the operation itself rolls back.
    BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER recusa BEFORE INSERT ON venda_andamento BEGIN SELECT "
                                    "RAISE(ABORT, 'sem espaço'); END"));
    QString erro;
    QVERIFY(!Vendas::mudarEtapa(id, QStringLiteral("aceita"), QDate(2026, 3, 5), &erro));
    QVERIFY2(erro.contains(QStringLiteral("sem espaço")), qPrintable(erro));
    QVERIFY(!Vendas::registrarComissaoRecebida(id, QDate(2026, 3, 5), &erro));
    const Vendas::Venda v = Vendas::carregar(id);
    QCOMPARE(v.etapa, QStringLiteral("proposta"));
    QVERIFY(!v.dataDaEtapa(QStringLiteral("aceita")).isValid());
    QVERIFY(!v.comissaoRecebidaEm().isValid());
    QVERIFY(!Vendas::anotar(id, QStringLiteral("oi"), &erro));
    // anotar answers with its own fixed message, whereas mudarEtapa passes on the text of the
    // database.
    QCOMPARE(erro, QStringLiteral("Não foi possível anotar."));
}

void TstVendasModelo::comissaoRecebidaEDesfeita()
{
    const qint64 id = novaVenda();
    // A sale that was given up can still have its commission recorded, so the stage does not block
    // this operation.
    QVERIFY(Vendas::mudarEtapa(id, QStringLiteral("desistencia"), QDate(2026, 3, 1)));
    QVERIFY(Vendas::registrarComissaoRecebida(id, QDate(2026, 3, 5)));
    QCOMPARE(Vendas::carregar(id).comissaoRecebidaEm(), QDate(2026, 3, 5));
    // An invalid date means undo, unlike in mudarEtapa, where it means today. The column goes back
    // to NULL, not to an empty string, and the undoing gets a note of its own.
    QVERIFY(Vendas::registrarComissaoRecebida(id, QDate()));
    QVERIFY(BancoTeste::valor(QStringLiteral("SELECT comissao_recebida_em FROM vendas WHERE id = ?"), {id}).isNull());
    QVERIFY(!Vendas::carregar(id).comissaoRecebidaEm().isValid());
    const QList<Vendas::Andamento> notas = Vendas::andamento(id);
    // Three notes: the change of stage, the receipt and its undoing. The earlier receipt note is
    // kept.
    QCOMPARE(notas.size(), 3);
    QCOMPARE(notas.at(1).texto, QStringLiteral("Comissão recebida em 05/03/2026."));
    QCOMPARE(notas.at(2).texto, QStringLiteral("Recebimento da comissão desfeito."));
}

void TstVendasModelo::pagador_data()
{
    QTest::addColumn<QString>("pagaPor");
    QTest::addColumn<qint64>("comprador");
    QTest::addColumn<qint64>("imovel");
    QTest::addColumn<int>("pagador");
    QTest::newRow("comprador escolhido") << "comprador" << qint64(1) << qint64(10) << 1;
    // Without a chosen buyer the result is 0, although property 10 has owners: the charge does not
    // fall back to the seller.
    QTest::newRow("comprador a definir") << "comprador" << qint64(0) << qint64(10) << 0;
    // Owner 2 holds 40 and owner 3 holds 60, so 3 is the payer. Person 2 comes first in the
    // insert, so taking the first row would fail.
    QTest::newRow("vendedor: a maior parte") << "vendedor" << qint64(1) << qint64(10) << 3;
    QTest::newRow("vendedor sem dono") << "vendedor" << qint64(1) << qint64(11) << 0;
}

void TstVendasModelo::pagador()
{
    QFETCH(QString, pagaPor);
    QFETCH(qint64, comprador);
    QFETCH(qint64, imovel);
    QFETCH(int, pagador);
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                    "(10, 2, 40), (10, 3, 60)"));
    // The sale is never saved: the payer is worked out from the fields of the record, plus the
    // owners stored for the property.
    Vendas::Venda v;
    v.comissao_paga_por = pagaPor;
    v.id_comprador = comprador;
    v.id_imovel = imovel;
    QCOMPARE(Vendas::pagadorDaComissao(v), pagador);
}

void TstVendasModelo::anotacoes()
{
    const qint64 id = novaVenda();
    // 1504 characters, 1500 after trimming, cut to 1000. The order matters: cutting first would
    // leave two spaces and 998 letters, and the comparison with 1000 letters below would fail.
    const QString longa = QStringLiteral("  ") + QString(1499, QLatin1Char('a')) + QStringLiteral("b  ");
    QVERIFY(Vendas::anotar(id, longa));
    // Um caractere de dois códigos na divisa não é partido ao meio
    QVERIFY(Vendas::anotar(id, QString(999, QLatin1Char('c')) + QStringLiteral("😀fim")));
    QString erro;
    // A text that is empty after trimming is refused and adds no row.
    QVERIFY(!Vendas::anotar(id, QStringLiteral(" \n "), &erro));
    const QList<Vendas::Andamento> notas = Vendas::andamento(id);
    QCOMPARE(notas.size(), 2);
    QCOMPARE(notas.at(0).texto, QString(1000, QLatin1Char('a')));
    QCOMPARE(notas.at(1).texto, QString(999, QLatin1Char('c')));
    QCOMPARE(notas.at(0).login, AuthSistema::loginAtual());
    QVERIFY(QDateTime::fromString(notas.at(0).em, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    // Mesmo segundo: a ordem é a da gravação
    BancoTeste::exec(QStringLiteral("UPDATE venda_andamento SET em = '2026-01-01 10:00:00'"));
    QCOMPARE(Vendas::andamento(id).at(0).texto, QString(1000, QLatin1Char('a')));
}

void TstVendasModelo::regrasDaComissao_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("pct");
    QTest::addColumn<bool>("corretor");
    QTest::addColumn<double>("resultado");
    QTest::newRow("350 mil a 6%") << 350000.0 << 6.0 << false << 21000.0;
    // 1234.56 × 5.5 / 100 = 67.9008, which must be rounded to 67.90. QCOMPARE allows doubles only
    // a tiny relative difference, so a result left unrounded fails.
    QTest::newRow("1234,56 a 5,5%") << 1234.56 << 5.5 << false << 67.90;
    QTest::newRow("corretor 30%") << 21000.0 << 30.0 << true << 6300.0;
    QTest::newRow("corretor 33,33%") << 21000.0 << 33.33 << true << 6999.30;
    // 0.25 × 10 / 100 = 0.025, exactly half a cent, which goes up to 0.03.
    QTest::newRow("meio centavo sobe") << 0.25 << 10.0 << false << 0.03;
    // O meio centavo que o double guarda um fio abaixo (8,20 × 7,5 = 61,4999...) sobe como no Dinheiro
    QTest::newRow("7,5% de 8,20") << 8.20 << 7.5 << false << 0.62;
    // 1.23 × 50 / 100 = 0.615, so parteDoCorretor must round halves up in the same way as
    // comissao.
    QTest::newRow("corretor 50% de 1,23") << 1.23 << 50.0 << true << 0.62;
}

void TstVendasModelo::regrasDaComissao()
{
    QFETCH(double, base);
    QFETCH(double, pct);
    QFETCH(bool, corretor);
    QFETCH(double, resultado);
    // The base differs by case: the sale price for the commission, the commission itself for the
    // broker's share. A sale of 350000 at 6% gives 21000, and 30% of that is 6300.
    QCOMPARE(corretor ? Vendas::parteDoCorretor(base, pct) : Vendas::comissao(base, pct), resultado);
}

void TstVendasModelo::entradasRuins_data()
{
    QTest::addColumn<qint64>("imovel");
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("sinal");
    QTest::addColumn<double>("pct");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QString>("erro");
    const QString semValor = QStringLiteral("Escolha o imóvel e digite o valor da venda.");
    const QString valores =
        QStringLiteral("Confira os valores: o sinal não pode ser negativo e as porcentagens ficam entre 0 e 100.");
    // Each row breaks a single rule, so the expected message does not depend on the order in which
    // salvar checks them.
    QTest::newRow("valor 0") << qint64(10) << 0.0 << 0.0 << 6.0 << "avista" << semValor;
    // 0.004 is above zero but becomes 0.00 in cents, so it counts as no value at all.
    QTest::newRow("menos de meio centavo") << qint64(10) << 0.004 << 0.0 << 6.0 << "avista" << semValor;
    QTest::newRow("sem imóvel") << qint64(0) << 100.0 << 0.0 << 6.0 << "avista" << semValor;
    QTest::newRow("sinal negativo") << qint64(10) << 100.0 << -1.0 << 6.0 << "avista" << valores;
    QTest::newRow("comissão acima de 100") << qint64(10) << 100.0 << 0.0 << 101.0 << "avista" << valores;
    QTest::newRow("forma desconhecida") << qint64(10) << 100.0 << 0.0 << 6.0 << "troca"
                                        << QStringLiteral("Forma de pagamento desconhecida.");
    // O sinal é parte do preço: acima dele (nem que por um centavo) não grava
    QTest::newRow("sinal acima do preço") << qint64(10) << 150000.0 << 200000.0 << 6.0 << "financiamento"
                                          << QStringLiteral("O sinal (R$ 200.000,00) não pode passar do valor da venda "
                                                            "(R$ 150.000,00).");
    QTest::newRow("sinal um centavo acima") << qint64(10) << 1234.56 << 1234.57 << 6.0 << "avista"
                                            << QStringLiteral("O sinal (R$ 1.234,57) não pode passar do valor da venda "
                                                              "(R$ 1.234,56).");
}

void TstVendasModelo::entradasRuins()
{
    QFETCH(qint64, imovel);
    QFETCH(double, valor);
    QFETCH(double, sinal);
    QFETCH(double, pct);
    QFETCH(QString, forma);
    QFETCH(QString, erro);
    Vendas::Venda v;
    v.id_imovel = imovel;
    v.valor = valor;
    v.sinal_valor = sinal;
    v.comissao_pct = pct;
    v.forma_pagamento = forma;
    QString lido;
    // Besides the message, a refused sale must keep id 0 and leave the table empty.
    QVERIFY(!Vendas::salvar(v, &lido));
    QCOMPARE(lido, erro);
    QCOMPARE(v.id, qint64(0));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vendas")), 0);
}

// O sinal igual ao preço grava; baixar o preço de uma venda gravada para menos que o sinal é recusado e a
// venda fica como estava
void TstVendasModelo::sinalAteOPreco()
{
    const qint64 id = novaVenda(10, 150000);
    Vendas::Venda v = Vendas::carregar(id);
    v.sinal_valor = 150000;
    QString erro;
    QVERIFY2(Vendas::salvar(v, &erro), qPrintable(erro));
    // One cent below the down payment. The rule must hold on updates as well as on insertion,
    // because here it is the price that moves and not the down payment.
    v.valor = 149999.99;
    QVERIFY(!Vendas::salvar(v, &erro));
    QCOMPARE(erro, QStringLiteral("O sinal (R$ 150.000,00) não pode passar do valor da venda (R$ 149.999,99)."));
    // Both amounts are read in one string straight from the table, so the refused 149999.99 must
    // not have been written even in part.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor || '|' || sinal_valor FROM vendas WHERE id = %1").arg(id)).toString(),
             QStringLiteral("150000|150000"));
}

// Quem só vê as vendas não grava nada por nenhuma das operações
void TstVendasModelo::soVer()
{
    // The sale has to be created before the login, since afterwards salvar is refused.
    const qint64 id = novaVenda();
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("vendas"), 1));
    const QString recusa = QStringLiteral("O seu usuário não pode alterar em Vendas. Fale com o administrador do tarvelo.");
    // Reading remains allowed at this level; only the writing operations are refused.
    Vendas::Venda v = Vendas::carregar(id);
    v.valor = 1;
    QString erro;
    QVERIFY(!Vendas::salvar(v, &erro));
    QCOMPARE(erro, recusa);
    // Tried with a new sale as well as a stored one, so that both the insert and the update path
    // are covered.
    Vendas::Venda nova;
    nova.id_imovel = 10;
    nova.valor = 5;
    QVERIFY(!Vendas::salvar(nova, &erro));
    QVERIFY(!Vendas::mudarEtapa(id, QStringLiteral("aceita"), QDate(), &erro));
    QCOMPARE(erro, recusa);
    QVERIFY(!Vendas::registrarComissaoRecebida(id, QDate(2026, 3, 5), &erro));
    QCOMPARE(erro, recusa);
    QVERIFY(!Vendas::anotar(id, QStringLiteral("oi"), &erro));
    QCOMPARE(erro, recusa);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vendas")), 1);
    QCOMPARE(Vendas::carregar(id).valor, 350000.0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM venda_andamento")), 0);
}

void TstVendasModelo::listar()
{
    // Written with SQL to get combinations that the operations would not produce, such as a stage
    // without its date and a sale whose property and buyer do not exist.
    BancoTeste::exec(QStringLiteral(
        "INSERT INTO vendas (id, id_imovel, id_comprador, valor, etapa, proposta_em, sinal_em, concluida_em, "
        "comissao_pct, comissao_recebida_em) VALUES "
        "(1, 10, 1, '350000.00', 'sinal', '2026-03-01', '2026-03-05', '', '6.00', ''), "
        "(2, 11, 0, '100000.00', 'proposta', '2026-03-02', '', '', '5.00', ''), "
        "(3, 10, 5, '1234.56', 'concluida', '2026-03-09', '', '2026-04-01', '5.50', '2026-04-02'), "
        "(4, 999, 77, '10.00', 'desistencia', '2026-03-10', '', '', '6.00', ''), "
        "(5, 10, 1, '20.00', 'contrato', '2026-03-01', '', '', '6.00', '')"));
    bool ok = false;
    const QList<Vendas::Linha> todas = Vendas::listar(QStringLiteral("todas"), &ok);
    QVERIFY(ok);
    QList<qint64> ids;
    for (const auto &l : todas)
        ids << l.id;
    // Abertas primeiro; depois a proposta mais nova e o id maior
    QCOMPARE(ids, QList<qint64>({2, 5, 1, 4, 3}));
    // The date shown is that of the current stage, 5 March for sinal, not the proposal date of 1
    // March. The commission is worked out for the row: 6% of 350000 is 21000.
    const Vendas::Linha &sinal = todas.at(2);
    QCOMPARE(sinal.imovel, Imoveis::descricao(10));
    QCOMPARE(sinal.comprador, QStringLiteral("Ana Compra"));
    QCOMPARE(sinal.dataDaEtapa, QDate(2026, 3, 5));
    QCOMPARE(sinal.comissao, 21000.0);
    QVERIFY(!todas.at(1).dataDaEtapa.isValid()); // o contrato sem data
    QCOMPARE(todas.at(0).imovel, Imoveis::descricao(11));
    QCOMPARE(todas.at(4).comprador, QStringLiteral("Bia")); // antes do primeiro " (", como nomeComDocumento
    QCOMPARE(todas.at(4).comissao, 67.90);
    QCOMPARE(todas.at(4).comissaoRecebidaEm, QDate(2026, 4, 2));
    // Sale 4 points to property 999 and person 77, which are not in the tables. It must still be
    // listed, with empty names, instead of dropping out.
    QCOMPARE(todas.at(3).imovel, QString()); // o imóvel sumiu
    QCOMPARE(todas.at(3).comprador, QString());

    const auto idsDe = [](const QString &filtro) {
        QList<qint64> r;
        for (const auto &l : Vendas::listar(filtro))
            r << l.id;
        return r;
    };
    // "andamento" is not a stage: it gathers the sales that are neither concluded nor given up.
    // The other filters are stage names.
    QCOMPARE(idsDe(QStringLiteral("andamento")), QList<qint64>({2, 5, 1}));
    QCOMPARE(idsDe(QStringLiteral("concluida")), QList<qint64>({3}));
    QCOMPARE(idsDe(QStringLiteral("desistencia")), QList<qint64>({4}));
    QCOMPARE(idsDe(QStringLiteral("sinal")), QList<qint64>({1}));
    // An unknown filter gives an empty list, not the whole table.
    QCOMPARE(idsDe(QStringLiteral("' OR 1 = 1 --")), QList<qint64>());
}

// O valor do lote para a venda nova e a situação que segue a venda
void TstVendasModelo::loteComAVenda()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, ativo) VALUES (50, 'loteamento', 'Jardim', 1)"));
    // Lot 62 gets no row in lote_dados, and 63 is inactive.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, ativo) VALUES "
                                    "(60, 50, 'terreno', 'L1', 1), (61, 50, 'terreno', 'L2', 1), (62, 50, 'terreno', 'L3', 1), "
                                    "(63, 50, 'terreno', 'L4', 0), (64, 50, 'terreno', 'L5', 1)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, valor, situacao) VALUES "
                                    "(60, 'A', '1', '85000.50', 'reservado'), (61, 'A', '2', 90000, 'disponivel'), "
                                    "(63, 'A', '4', 70000, 'indisponivel'), (64, 'A', '5', 1, 'indisponivel')"));
    // Higher ids are newer sales. Lot 60 has a concluded sale older than an open one, 61 has two
    // open ones followed by one given up, 64 has only one given up, and 62 has none.
    BancoTeste::exec(QStringLiteral("INSERT INTO vendas (id, id_imovel, id_comprador, etapa) VALUES "
                                    "(1, 60, 1, 'concluida'), (2, 60, 5, 'sinal'), (3, 61, 1, 'aceita'), (4, 61, 5, 'proposta'), "
                                    "(5, 61, 1, 'desistencia'), (6, 64, 1, 'desistencia'), (7, 63, 1, 'contrato')"));

    QCOMPARE(Loteamentos::carregar(60).valor, 85000.50);
    // A property without lot data still loads, with its own id and value 0. An id that matches no
    // property gives id 0.
    QCOMPARE(Loteamentos::carregar(62).valor, 0.0); // sem dados de lote
    QCOMPARE(Loteamentos::carregar(62).id, 62);
    QCOMPARE(Loteamentos::carregar(10).valor, 0.0);
    QCOMPARE(Loteamentos::carregar(999).id, 0);
    // An inactive lot can be loaded by id, with its value and its sale, but lotes below leaves it
    // out: 60, 61, 62 and 64 make the four.
    const Loteamentos::Lote inativo = Loteamentos::carregar(63);
    QCOMPARE(inativo.id, 63);
    QCOMPARE(inativo.valor, 70000.0);
    QCOMPARE(inativo.idVenda, qint64(7));
    QCOMPARE(Loteamentos::carregar(60).idVenda, qint64(1));

    QHash<int, Loteamentos::Lote> porId;
    for (const Loteamentos::Lote &l : Loteamentos::lotes(50))
        porId.insert(l.id, l);
    QCOMPARE(porId.size(), 4);
    // A concluída vale mais que a mais nova
    QCOMPARE(porId.value(60).idVenda, qint64(1));
    QCOMPARE(porId.value(60).etapaVenda, QStringLiteral("concluida"));
    QCOMPARE(porId.value(60).idComprador, 1);
    // The sale overrides the stored situation, which is reservado for this lot.
    QCOMPARE(porId.value(60).situacao(), QStringLiteral("vendido"));
    // Sem concluída: a mais nova que não é desistência
    QCOMPARE(porId.value(61).idVenda, qint64(4));
    QCOMPARE(porId.value(61).idComprador, 5);
    // The stored situation is disponivel; an open sale turns it into negociacao. Sale 5 is newer
    // than 4 but was given up, so it does not count.
    QCOMPARE(porId.value(61).situacao(), QStringLiteral("negociacao"));
    QCOMPARE(porId.value(62).idVenda, qint64(0));
    QCOMPARE(porId.value(62).situacao(), QStringLiteral("disponivel"));
    // Só desistência: a situação guardada volta
    QCOMPARE(porId.value(64).idVenda, qint64(0));
    QCOMPARE(porId.value(64).situacao(), QStringLiteral("indisponivel"));
}

// Os repasses (comissão do corretor) e a nota fiscal (intermediação) leem vendas gravadas por aqui
void TstVendasModelo::leitoresDeFora()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 3, 100)"));
    // Sale v keeps the default commission of 6% paid by the seller, who is person 3 as sole owner.
    // Sale w has no broker, and its commission falls on the buyer, person 5.
    Vendas::Venda v;
    v.id_imovel = 10;
    v.id_comprador = 1;
    v.valor = 350000;
    v.id_corretor = 4;
    v.corretor_pct = 30;
    QVERIFY(Vendas::salvar(v));
    Vendas::Venda w;
    w.id_imovel = 11;
    w.id_comprador = 5;
    w.valor = 1234.56;
    w.comissao_pct = 5.5;
    w.comissao_paga_por = QStringLiteral("comprador");
    QVERIFY(Vendas::salvar(w));
    QVERIFY(Vendas::registrarComissaoRecebida(v.id, QDate(2026, 3, 5)));
    QVERIFY(Vendas::registrarComissaoRecebida(w.id, QDate(2026, 3, 20)));

    const QList<Repasses::Comissao> comissoes = Repasses::comissoesDoMes(QStringLiteral("2026-03"));
    // Both commissions were received in March, but only v has a broker to pay: 30% of 21000 is
    // 6300. The month is that of the receipt, so April is empty.
    QCOMPARE(comissoes.size(), 1);
    QCOMPARE(comissoes.at(0).id_corretor, 4);
    QCOMPARE(comissoes.at(0).intermediacao, 21000.0);
    QCOMPARE(comissoes.at(0).valor, 6300.0);
    QCOMPARE(Repasses::comissoesDoMes(QStringLiteral("2026-04")).size(), 0);

    Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
    QList<Nfse::Linha> linhas = Nfse::linhasDaCompetencia(-1, QStringLiteral("2026-03"), QStringLiteral("2"));
    // definirVizinhos sets state that outlives the call, so it is cleared right after reading. It
    // comes before the checks because a failed QCOMPARE leaves the function at once and would skip
    // the clearing.
    Nfse::definirVizinhos({});
    QHash<int, double> porPagador;
    for (const Nfse::Linha &l : linhas)
        porPagador.insert(l.id_pessoa, l.total);
    QCOMPARE(porPagador.value(3), 21000.0); // o dono paga
    QCOMPARE(porPagador.value(5), 67.90);   // o comprador paga
    // Desistida, sai da nota
    QVERIFY(Vendas::mudarEtapa(w.id, QStringLiteral("desistencia"), QDate()));
    Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
    linhas = Nfse::linhasDaCompetencia(-1, QStringLiteral("2026-03"), QStringLiteral("2"));
    Nfse::definirVizinhos({});
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas.at(0).id_pessoa, 3);
}

// Provides a main with a QCoreApplication, so the tests run without a display. The include of the
// moc output after it is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TstVendasModelo)
#include "tst_vendasmodelo.moc"

/*
 * Exercises the subdivision operations directly, without windows, and checks each one both by what
 * it returns and by the rows left in the database. init() gives each test a new database with one
 * subdivision, whose id in m_grupo is the starting point of nearly all the helpers and queries.
 * Failures inside an operation are provoked with SQLite triggers, which show whether the writes
 * made before the failure were undone. The sheet import is tested in two ways: called directly,
 * and in the background with the result delivered to a callback. Slots ending in _data supply the
 * rows of the test with the same name.
 */
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/TravaDeFundo.h"

#include "banco/LeituraDireta.h"
#include "comuns/TrabalhoDeFundo.h"
#include "loteamentos/Loteamentos.h"
#include "usuarios/Usuarios.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QtTest>

#include <algorithm>

#include <sqlite3.h>

// Os loteamentos e os lotes: situações, ordem, formas canônicas, gravar (com a recusa do repetido), criar
// numa transação, a planta, a planilha (cada linha inteira ou nada), a limpeza que confere de novo cada
// lote e o nível de alterar conferido dentro de cada gravação.
class TstLoteamentos : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ordemFracaEstrita();
    void ordemDosLotes_data();
    void ordemDosLotes();
    void formasCanonicas_data();
    void formasCanonicas();
    void situacaoEfetiva();
    void salvarCanonicoERepetido();
    void salvarLimpaPessoaEData();
    void salvarNaoMexeNaMarca();
    void criarNumaTransacao();
    void listaEInteressados();
    void planta();
    void plantaGrandeDemais();
    void plantaMenorNaoAumenta();
    void marcarSemDadosDeLote();
    void salvarLoteQueSumiu();
    void planilha_data();
    void planilha();
    void planilhaLinhaInteiraOuNada();
    void planilhaDuasVezes();
    void planilhaCabecalho_data();
    void planilhaCabecalho();
    void planilhaComoEscrita_data();
    void planilhaComoEscrita();
    void planilhaLeUmaVez();
    void planilhaAoFundo();
    void planilhaAoFundoCancelada();
    void ordemNaturalDosLotes();
    void apagarConfereDeNovo();
    void limparTudo();
    void semNivelNadaGrava();

private:
    // Created in init() and deleted in cleanup(), so no test sees rows of another one. This is
    // also why some tests can count whole tables without filtering by subdivision.
    BancoTeste *m_banco = nullptr;
    // Changes at each init(); the subdivisions that tests insert by hand use fixed high ids such
    // as 900 to stay clear of it.
    int m_grupo = 0;
    int novoLote(const QString &quadra, const QString &lote, const QString &situacao = QStringLiteral("disponivel"));
    // A planilha gravada como a tela grava: fora da linha da janela, esperando o fim
    bool importarAoFundo(const QString &texto, int dono, Loteamentos::ImportacaoDaPlanilha *r);
    // O lote gravado com os números esperados: "quadra|lote|área|declividade|frente|valor", ou com os fundos antes
    // do valor (sete partes)
    void conferirLote(const QString &esperado) const;
};

// Reads the lots back from the database and compares one of them with the text. A failed check
// returns only from this helper, so it must stay the last step of the tests that call it.
void TstLoteamentos::conferirLote(const QString &esperado) const
{
    const QStringList p = esperado.split('|');
    Loteamentos::Lote l;
    for (const Loteamentos::Lote &gravado : Loteamentos::lotes(m_grupo))
        if (gravado.quadra == p.at(0) && gravado.lote == p.at(1))
            l = gravado;
    // The record starts with id 0 and keeps it when no saved lot has that block and number, so a
    // missing lot is reported by its expected text instead of as a wrong area.
    QVERIFY2(l.id > 0, qPrintable(esperado));
    // Seven parts mean that the back measure comes at position 5 and pushes the value to position
    // 6. With six parts the back measure is not checked.
    const bool comFundos = p.size() == 7;
    QCOMPARE(l.area, p.at(2).toDouble());
    QCOMPARE(l.declividade, p.at(3).toDouble());
    QCOMPARE(l.frente, p.at(4).toDouble());
    if (comFundos)
        QCOMPARE(l.fundos, p.at(5).toDouble());
    QCOMPARE(l.valor, p.at(comFundos ? 6 : 5).toDouble());
}

// Turns the background import into a call that waits. True means only that the final callback
// arrived within 30 seconds; whether the import worked is in r->ok. qWaitFor keeps the event loop
// running while it waits.
bool TstLoteamentos::importarAoFundo(const QString &texto, int dono, Loteamentos::ImportacaoDaPlanilha *r)
{
    bool acabou = false;
    Loteamentos::importarCsvAoFundo(nullptr, m_grupo, texto, dono, {}, [&](const Loteamentos::ImportacaoDaPlanilha &fim) {
        *r = fim;
        acabou = true;
    });
    // The callback writes into a local variable of this function, which is alive only until here.
    // The wait must therefore come before the return.
    return QTest::qWaitFor([&] { return acabou; }, 30000);
}

// The extra spaces and the lower-case "sc" are on purpose: other tests later expect "Jardim das
// Flores", "SC" and "12.345", and new lots take the city and state from this subdivision.
void TstLoteamentos::init()
{
    m_banco = new BancoTeste;
    QVERIFY(m_banco->ok());
    QString erro;
    m_grupo = Loteamentos::criar(QStringLiteral("  Jardim   das Flores "), QStringLiteral("Joinville"), QStringLiteral(" sc "),
                                 QStringLiteral(" 12.345 "), &erro);
    QVERIFY2(m_grupo > 0, qPrintable(erro));
}

void TstLoteamentos::cleanup()
{
    // The login survives a change of database, so a test that entered with a restricted level must
    // not pass it on: without this, the next init() could be refused when creating its
    // subdivision.
    Usuarios::sair();
    delete m_banco;
    m_banco = nullptr;
}

// Saves a lot of 300 m² and returns the id that salvar() puts in the record. On failure the id
// stays 0 and the reason goes to the log, which is why callers that depend on it check for more
// than 0.
int TstLoteamentos::novoLote(const QString &quadra, const QString &lote, const QString &situacao)
{
    Loteamentos::Lote l;
    l.idGrupo = m_grupo;
    l.quadra = quadra;
    l.lote = lote;
    l.area = 300;
    l.situacaoManual = situacao;
    QString erro;
    if (!Loteamentos::salvar(l, &erro))
        qWarning() << erro;
    return l.id;
}

// Números e textos misturados numa quadra: a ordem tem de ser transitiva (o sort não pode ler fora da lista)
void TstLoteamentos::ordemFracaEstrita()
{
    // For each i there are three names, for instance "7", "7A" and "07", so the 120 names mix
    // plain numbers, texts and different spellings of one number.
    QStringList nomes;
    for (int i = 0; i < 40; ++i)
        nomes << QString::number(i) << QString::number(i) + QStringLiteral("A") << QStringLiteral("0") + QString::number(i);
    for (const QString &a : nomes)
        for (const QString &b : nomes) {
            // No pair may be before each other in both directions. As the loops also pair each
            // name with itself, this covers the rule that nothing comes before itself.
            QVERIFY(!(Loteamentos::antes(QStringLiteral("A"), a, QStringLiteral("A"), b)
                      && Loteamentos::antes(QStringLiteral("A"), b, QStringLiteral("A"), a)));
            for (const QString &c : {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("1A")})
                if (Loteamentos::antes(QStringLiteral("A"), a, QStringLiteral("A"), b)
                    && Loteamentos::antes(QStringLiteral("A"), b, QStringLiteral("A"), c))
                    QVERIFY2(Loteamentos::antes(QStringLiteral("A"), a, QStringLiteral("A"), c), qPrintable(a + b + c));
        }
    // These three would form a circle if numbers were compared by value and everything else as
    // text: 9 < 10 by value, "10" < "1A" as text and "1A" < "9" as text. Putting all pure numbers
    // before the texts breaks it.
    QVERIFY(Loteamentos::antes(QStringLiteral("A"), QStringLiteral("9"), QStringLiteral("A"), QStringLiteral("10")));
    QVERIFY(Loteamentos::antes(QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("A"), QStringLiteral("1A")));
    QVERIFY(!Loteamentos::antes(QStringLiteral("A"), QStringLiteral("1A"), QStringLiteral("A"), QStringLiteral("9")));
}

void TstLoteamentos::ordemDosLotes_data()
{
    QTest::addColumn<QStringList>("gravados"); // quadra|lote
    QTest::addColumn<QStringList>("esperados");
    // Blocks and lots follow opposite rules: block letters come before block numbers, so A, B, 10,
    // while among lots the pure numbers come first, so 2, 10, 2A.
    QTest::newRow("quadras") << QStringList{"10|1", "B|1", "A|1"} << QStringList{"A|1", "B|1", "10|1"};
    QTest::newRow("numeros e textos") << QStringList{"A|10", "A|2A", "A|2"} << QStringList{"A|2", "A|10", "A|2A"};
    QTest::newRow("misturados") << QStringList{"A|1A", "A|10", "A|9", "AB|1", "A|B"} << QStringList{"A|9", "A|10", "A|1A", "A|B", "AB|1"};
}

void TstLoteamentos::ordemDosLotes()
{
    QFETCH(QStringList, gravados);
    QFETCH(QStringList, esperados);
    for (const QString &g : gravados)
        QVERIFY(novoLote(g.section('|', 0, 0), g.section('|', 1, 1)) > 0);
    // Nothing is sorted here: the list is read in the order lotes() returns, which is what the
    // expected column describes.
    QStringList lidos;
    for (const Loteamentos::Lote &l : Loteamentos::lotes(m_grupo))
        lidos << l.quadra + QLatin1Char('|') + l.lote;
    QCOMPARE(lidos, esperados);
}

void TstLoteamentos::formasCanonicas_data()
{
    QTest::addColumn<QString>("quadra");
    QTest::addColumn<QString>("lote");
    QTest::addColumn<QString>("quadraCanonica");
    QTest::addColumn<QString>("loteCanonico");
    QTest::newRow("palavras") << " Quadra 3 " << "Lote 12" << "3" << "12";
    // Leading zeros are dropped only from the lot number: "007" becomes "7", while the block "01"
    // below stays "01". Blocks 1 and 01 are therefore two different blocks.
    QTest::newRow("abreviada") << "qd. a" << "007" << "A" << "7";
    QTest::newRow("colada") << "QD5" << "12a" << "5" << "12A";
    // Removing zeros must stop at the last digit, otherwise lot 0 would end up empty and be
    // refused as not filled in.
    QTest::newRow("zeros da quadra ficam") << "01" << "lote 0" << "01" << "0";
    QTest::newRow("fora de 32 bits") << "B" << "99999999999" << "B" << "99999999999";
}

void TstLoteamentos::formasCanonicas()
{
    QFETCH(QString, quadra);
    QFETCH(QString, lote);
    QFETCH(QString, quadraCanonica);
    QFETCH(QString, loteCanonico);
    QCOMPARE(Loteamentos::normalizarQuadra(quadra), quadraCanonica);
    QCOMPARE(Loteamentos::normalizarLote(lote), loteCanonico);
}

// The situation shown is worked out from the sales first, then from the one chosen by hand, and a
// reservation also depends on its date. The first half tests the sales through the database, the
// second the date on a record in memory.
void TstLoteamentos::situacaoEfetiva()
{
    const int vendido = novoLote("A", "1"), negocio = novoLote("A", "2"), desistiu = novoLote("A", "3", "indisponivel");
    QVERIFY(vendido > 0 && negocio > 0 && desistiu > 0);
    // Lot 1 has a completed sale and a newer one still at the deposit: the completed one decides,
    // giving buyer 7 and sale 1. The sale that was given up does not count, so lot 3 keeps its
    // manual "indisponivel".
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vendas (id, id_imovel, id_comprador, etapa) VALUES (1, ?, 7, 'concluida'), "
                                            "(2, ?, 8, 'sinal'), (3, ?, 9, 'sinal'), (4, ?, 9, 'desistencia')"),
                             {vendido, vendido, negocio, desistiu}));
    QHash<int, Loteamentos::Lote> porId;
    for (const Loteamentos::Lote &l : Loteamentos::lotes(m_grupo))
        porId.insert(l.id, l);
    QCOMPARE(porId.value(vendido).situacao(), QStringLiteral("vendido"));
    QCOMPARE(porId.value(vendido).idComprador, 7);
    QCOMPARE(porId.value(negocio).situacao(), QStringLiteral("negociacao"));
    QCOMPARE(porId.value(desistiu).situacao(), QStringLiteral("indisponivel"));
    QCOMPARE(Loteamentos::carregar(vendido).idVenda, qint64(1));

    Loteamentos::Lote r;
    r.situacaoManual = QStringLiteral("reservado");
    // The last day is included: a reservation until today still holds and one until yesterday
    // makes the lot available again. Without a date it does not expire.
    r.reservadoAte = QDate::currentDate();
    QCOMPARE(r.situacao(), QStringLiteral("reservado"));
    r.reservadoAte = QDate::currentDate().addDays(-1);
    QCOMPARE(r.situacao(), QStringLiteral("disponivel"));
    r.reservadoAte = QDate();
    QCOMPARE(r.situacao(), QStringLiteral("reservado"));
    // An unknown key falls back to "disponivel" instead of giving an empty situation, so an
    // unexpected text in the database still has something to show.
    QCOMPARE(Loteamentos::situacao(QStringLiteral("xyz")).chave, QStringLiteral("disponivel"));
    QCOMPARE(Loteamentos::situacoesManuais().size(), 5);
}

// "qd 3"/"lote 007" é o lote 3/7: o segundo é recusado como repetido, e nada muda no banco
void TstLoteamentos::salvarCanonicoERepetido()
{
    Loteamentos::Lote l;
    l.idGrupo = m_grupo;
    l.quadra = QStringLiteral("  qd 3 ");
    l.lote = QStringLiteral("lote 007");
    l.area = 250;
    QString erro;
    QVERIFY2(Loteamentos::salvar(l, &erro), qPrintable(erro));
    // On success salvar() also writes the canonical form back into the record, so the caller sees
    // the same "3" and "7" that went to the database. The property's title is built from them.
    QCOMPARE(l.quadra, QStringLiteral("3"));
    QCOMPARE(l.lote, QStringLiteral("7"));
    QCOMPARE(BancoTeste::valor("SELECT identificacao FROM imoveis WHERE id = ?", {l.id}).toString(), QStringLiteral("Quadra 3 - Lote 7"));
    QCOMPARE(BancoTeste::valor("SELECT cidade || '/' || uf FROM imoveis WHERE id = ?", {l.id}).toString(), QStringLiteral("Joinville/SC"));

    const int antes = BancoTeste::contar("SELECT COUNT(*) FROM imoveis");
    // Three spellings of the same lot. All must meet the saved 3/7, so the comparison has to be
    // made on the canonical forms and not on the typed text.
    for (const auto &[quadra, lote] : {std::pair{"3", "7"}, std::pair{"Quadra 3", "07"}, std::pair{"QD. 3", "LOTE 7"}}) {
        Loteamentos::Lote outro;
        outro.idGrupo = m_grupo;
        outro.quadra = QString::fromLatin1(quadra);
        outro.lote = QString::fromLatin1(lote);
        outro.area = 100;
        QVERIFY(!Loteamentos::salvar(outro, &erro));
        QCOMPARE(erro, QStringLiteral("Já existe este lote (Quadra 3 - Lote 7) no loteamento."));
        // Id 0 shows that a refused record is not taken as saved; the block typed by the user also
        // stays, as in "QD. 3".
        QCOMPARE(outro.id, 0);
        QCOMPARE(outro.quadra, QString::fromLatin1(quadra)); // o registro volta como estava
    }
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis"), antes);
    // O próprio lote salva de novo sem ser repetido de si mesmo
    l.area = 260;
    QVERIFY2(Loteamentos::salvar(l, &erro), qPrintable(erro));
    // Vazio depois da forma canônica ("qd" sozinho) é recusado
    Loteamentos::Lote vazio;
    vazio.idGrupo = m_grupo;
    vazio.quadra = QStringLiteral("qd");
    vazio.lote = QStringLiteral("1");
    QVERIFY(!Loteamentos::salvar(vazio, &erro));
    QCOMPARE(erro, QStringLiteral("Preencha a quadra e o número do lote."));
}

// The person and the date belong to situations such as a reservation. For a plain new lot they are
// dropped on the way to the database, while the record in memory keeps them: the second save only
// changes the situation, and both are then stored.
void TstLoteamentos::salvarLimpaPessoaEData()
{
    Loteamentos::Lote l;
    l.idGrupo = m_grupo;
    l.quadra = QStringLiteral("A");
    l.lote = QStringLiteral("1");
    l.idInteressado = 5;
    l.reservadoAte = QDate(2030, 1, 2);
    QString erro;
    QVERIFY(Loteamentos::salvar(l, &erro));
    QCOMPARE(BancoTeste::valor("SELECT id_interessado FROM lote_dados WHERE id_imovel = ?", {l.id}).toInt(), 0);
    QVERIFY(BancoTeste::valor("SELECT reservado_ate FROM lote_dados WHERE id_imovel = ?", {l.id}).isNull());
    l.situacaoManual = QStringLiteral("reservado");
    QVERIFY(Loteamentos::salvar(l, &erro));
    QCOMPARE(BancoTeste::valor("SELECT reservado_ate FROM lote_dados WHERE id_imovel = ?", {l.id}).toString(), QStringLiteral("2030-01-02"));
    QCOMPARE(Loteamentos::carregar(l.id).idInteressado, 5);
    // A slope nobody filled in is stored as NULL, which differs from a flat lot with slope 0. In
    // memory the unfilled slope is -1.
    QVERIFY(BancoTeste::valor("SELECT declividade_pct FROM lote_dados WHERE id_imovel = ?", {l.id}).isNull());
}

void TstLoteamentos::salvarNaoMexeNaMarca()
{
    const int id = novoLote("A", "1");
    QString erro;
    // Positions are fractions of the image from 0 to 1. Above the range the value is held at the
    // edge, so 1.7 becomes 1.0; a negative one counts as no position and is stored as NULL.
    QVERIFY(Loteamentos::marcarNoMapa(id, 1.7, -0.2, &erro));
    QCOMPARE(BancoTeste::valor("SELECT mapa_x FROM lote_dados WHERE id_imovel = ?", {id}).toDouble(), 1.0);
    QVERIFY(BancoTeste::valor("SELECT mapa_y FROM lote_dados WHERE id_imovel = ?", {id}).isNull());
    QVERIFY(Loteamentos::marcarNoMapa(id, 0.25, 0.5, &erro));
    Loteamentos::Lote l = Loteamentos::carregar(id);
    // The record carries another position into salvar(), which must ignore it. A form that was
    // opened before the mark was moved therefore cannot put the old position back.
    l.mapaX = 0.9;
    l.mapaY = 0.9;
    QVERIFY(Loteamentos::salvar(l, &erro));
    QCOMPARE(Loteamentos::carregar(id).mapaX, 0.25);
    QCOMPARE(Loteamentos::carregar(id).mapaY, 0.5);
}

// As duas linhas do loteamento novo juntas: sem a tabela da planta, nem o grupo fica
void TstLoteamentos::criarNumaTransacao()
{
    const Loteamentos::Loteamento g = Loteamentos::carregarLoteamento(m_grupo);
    QCOMPARE(g.nome, QStringLiteral("Jardim das Flores"));
    QCOMPARE(g.uf, QStringLiteral("SC"));
    QCOMPARE(g.matricula, QStringLiteral("12.345"));
    QString erro;
    // A name made only of spaces is empty after trimming; the return value 0 means that nothing
    // was created.
    QCOMPARE(Loteamentos::criar(QStringLiteral("  "), {}, {}, {}, &erro), 0);
    QCOMPARE(erro, QStringLiteral("Dê um nome ao loteamento."));
    const int grupos = BancoTeste::contar("SELECT COUNT(*) FROM grupos");
    // RAISE(ABORT) undoes only the statement that fired the trigger, not the earlier insert into
    // grupos. The unchanged count of groups below thus needs an explicit rollback in criar().
    QVERIFY(BancoTeste::exec("CREATE TRIGGER recusa BEFORE INSERT ON loteamento_planta BEGIN SELECT RAISE(ABORT, 'sem planta'); END"));
    QCOMPARE(Loteamentos::criar(QStringLiteral("Outro"), {}, {}, {}, &erro), 0);
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o loteamento: ")) && erro.contains("sem planta"), qPrintable(erro));
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM grupos"), grupos);
}

void TstLoteamentos::listaEInteressados()
{
    // One group of another type and one subdivision that is inactive: both must stay out of the
    // list and also be refused by id, where a record with id 0 stands for not found.
    QVERIFY(BancoTeste::exec("INSERT INTO grupos (id, tipo, nome, ativo) VALUES (900, 'predio', 'Torre', 1), (901, 'loteamento', 'Antigo', 0)"));
    QCOMPARE(Loteamentos::lista().size(), 1);
    QCOMPARE(Loteamentos::carregarLoteamento(900).id, 0);
    QCOMPARE(Loteamentos::carregarLoteamento(901).id, 0);
    QVERIFY(BancoTeste::exec("INSERT INTO crm_interessados (id, nome, etapa) VALUES (1, 'Zeca', 'novo'), (2, 'Ana', 'perdido'), (3, 'Bia', 'novo')"));
    const auto lista = Loteamentos::interessados();
    // Closed contacts are not left out; they go to the end with a suffix. By name alone Ana would
    // be first, but the order is Bia, Zeca, Ana (encerrado).
    QCOMPARE(lista.size(), 3);
    QCOMPARE(lista.at(0).second, QStringLiteral("Bia"));
    QCOMPARE(lista.at(2).second, QStringLiteral("Ana (encerrado)"));
    QCOMPARE(Loteamentos::nomeDoInteressado(1), QStringLiteral("Zeca"));
    QCOMPARE(Loteamentos::nomeDoInteressado(0), QString());
}

void TstLoteamentos::planta()
{
    // The longest side is limited to 4000 pixels with the proportion kept, so 6000 x 3000 becomes
    // 4000 x 2000. The half-transparent fill checks that the stored image comes back without an
    // alpha channel.
    QImage img(6000, 3000, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30, 128));
    QString erro;
    QVERIFY2(Loteamentos::salvarPlanta(m_grupo, img, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::valor("SELECT largura || 'x' || altura FROM loteamento_planta WHERE id_grupo = ?", {m_grupo}).toString(),
             QStringLiteral("4000x2000"));
    // Saving the plan must not wipe the registration number given when the subdivision was
    // created.
    QCOMPARE(Loteamentos::carregarLoteamento(m_grupo).matricula, QStringLiteral("12.345"));
    QVERIFY(!Loteamentos::planta(m_grupo).hasAlphaChannel());
    const int marcado = novoLote("A", "1"), semMarca = novoLote("A", "2");
    QVERIFY(Loteamentos::marcarNoMapa(marcado, 0.25, 0.1, &erro));
    // Turning the plan a quarter clockwise must turn the marks with it: the new x is 1 - y and the
    // new y is the old x, so (0.25, 0.1) becomes (0.9, 0.25).
    QVERIFY2(Loteamentos::girarPlanta(m_grupo, &erro), qPrintable(erro));
    QCOMPARE(Loteamentos::planta(m_grupo).size(), QSize(2000, 4000));
    QVERIFY(qAbs(Loteamentos::carregar(marcado).mapaX - 0.9) < 1e-9);
    QVERIFY(qAbs(Loteamentos::carregar(marcado).mapaY - 0.25) < 1e-9);
    // An unmarked lot reads as -1 and must be skipped by the rotation; the same formula would give
    // 1 - (-1) = 2.
    QCOMPARE(Loteamentos::carregar(semMarca).mapaX, -1.0);

    QVERIFY(!Loteamentos::salvarPlanta(m_grupo, QImage(), &erro));
    QCOMPARE(erro, QStringLiteral("A imagem da planta está vazia."));
    // Text that does not decode to an image counts as no plan at all, and the rotation gives the
    // same message as for a subdivision that never had one.
    QVERIFY(BancoTeste::exec("UPDATE loteamento_planta SET imagem_b64 = '***não é base64' WHERE id_grupo = ?", {m_grupo}));
    QVERIFY(Loteamentos::planta(m_grupo).isNull());
    QVERIFY(!Loteamentos::girarPlanta(m_grupo, &erro));
    QCOMPARE(erro, QStringLiteral("O loteamento ainda não tem planta."));
}

// Uma imagem de 30.000 px: guardada com 4000 no lado maior; a que não cabe nem em qualidade 50 cai para 3000
void TstLoteamentos::plantaGrandeDemais()
{
    // A very long image checks the short side too: 600 x 4000 / 30000 = 80 pixels.
    QImage longa(30000, 600, QImage::Format_RGB32);
    longa.fill(Qt::white);
    QString erro;
    QVERIFY2(Loteamentos::salvarPlanta(m_grupo, longa, &erro), qPrintable(erro));
    QCOMPARE(Loteamentos::planta(m_grupo).width(), 4000);
    QCOMPARE(Loteamentos::planta(m_grupo).height(), 80);

    QImage ruido(4000, 4000, QImage::Format_RGB32);
    // Random pixels hardly compress, which forces the JPEG past the size target even in low
    // quality. The fixed seed gives the same image on every run.
    QRandomGenerator gerador(7);
    for (int y = 0; y < ruido.height(); ++y) {
        // The format has 32 bits per pixel, so a row can be filled as an array of quint32. The
        // mask sets the top byte to 0xff, the value that Format_RGB32 expects there.
        auto *linha = reinterpret_cast<quint32 *>(ruido.scanLine(y));
        for (int x = 0; x < ruido.width(); ++x)
            linha[x] = gerador.generate() | 0xff000000u;
    }
    QVERIFY2(Loteamentos::salvarPlanta(m_grupo, ruido, &erro), qPrintable(erro));
    QCOMPARE(Loteamentos::planta(m_grupo).width(), 3000);
}

namespace {

// A square image of repeatable noise, for tests that need a JPEG too large for the target. Its
// pixels do not change between runs, so the compressed size stays stable with the same encoder.
QImage ruido(int lado)
{
    QImage img(lado, lado, QImage::Format_RGB32);
    QRandomGenerator gerador(11);
    for (int y = 0; y < img.height(); ++y) {
        auto *linha = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            linha[x] = gerador.generate() | 0xff000000u;
    }
    return img;
}

} // namespace

// Uma planta de 2700 px que nem em qualidade 50 cabe no alvo: fica com 2700 px (nunca aumentada para 3000) e
// não maior que o JPEG de qualidade 50 dela
void TstLoteamentos::plantaMenorNaoAumenta()
{
    const QImage img = ruido(2700);
    // The test makes its own JPEG of quality 50 in memory, to know how large that file would be.
    // It serves as proof that the case is the intended one and later as the upper limit for the
    // stored image.
    QByteArray q50;
    QBuffer b(&q50);
    QVERIFY(b.open(QIODevice::WriteOnly));
    QVERIFY(img.save(&b, "JPG", 50));
    // If the noise compressed better than expected, the path for oversized images would not run
    // and the checks below would prove nothing; the test stops here instead.
    QVERIFY2(q50.size() > 2560000, "a imagem de teste precisa passar do alvo em qualidade 50");
    QString erro;
    QVERIFY2(Loteamentos::salvarPlanta(m_grupo, img, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::valor("SELECT largura || 'x' || altura FROM loteamento_planta WHERE id_grupo = ?", {m_grupo}).toString(),
             QStringLiteral("2700x2700"));
    QCOMPARE(Loteamentos::planta(m_grupo).size(), QSize(2700, 2700));
    // The column holds the JPEG as base64, which is a third longer than the bytes, so it is
    // decoded before the sizes are compared.
    const QByteArray guardado = QByteArray::fromBase64(
        BancoTeste::valor("SELECT imagem_b64 FROM loteamento_planta WHERE id_grupo = ?", {m_grupo}).toString().toLatin1());
    QVERIFY2(guardado.size() <= q50.size(), qPrintable(QString::number(guardado.size())));
}

// Marcar na planta um imóvel do loteamento que ainda não tem os dados de lote: o número e o título continuam
// os dele; um imóvel que não existe não ganha linha nenhuma
void TstLoteamentos::marcarSemDadosDeLote()
{
    // Two properties inside the subdivision but outside the usual form: 7001 has no row in
    // lote_dados and 7002 gets one holding only a position. In both, the lot number has to fall
    // back to the property's identification.
    QVERIFY(BancoTeste::exec("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, area_terreno_m2, ativo) VALUES (7001, ?, 'terreno', "
                             "'Casa 9', 200, 1), (7002, ?, 'terreno', 'Casa 10', 200, 1)",
                             {m_grupo, m_grupo}));
    // Uma linha vazia de outro tempo (só a marca) também mostra o número do imóvel
    QVERIFY(BancoTeste::exec("INSERT INTO lote_dados (id_imovel, mapa_x, mapa_y) VALUES (7002, 0.1, 0.1)"));
    QString erro;
    // Marking 7001 has to create the missing row. If that row hid the identification behind an
    // empty number, the lot would lose its name on the plan, which the next checks exclude.
    QVERIFY2(Loteamentos::marcarNoMapa(7001, 0.4, 0.6, &erro), qPrintable(erro));
    QHash<int, Loteamentos::Lote> porId;
    for (const Loteamentos::Lote &l : Loteamentos::lotes(m_grupo))
        porId.insert(l.id, l);
    QCOMPARE(porId.value(7001).lote, QStringLiteral("Casa 9"));
    QCOMPARE(porId.value(7001).titulo(), QStringLiteral("Casa 9"));
    QCOMPARE(porId.value(7001).mapaX, 0.4);
    QCOMPARE(porId.value(7001).mapaY, 0.6);
    QCOMPARE(porId.value(7002).titulo(), QStringLiteral("Casa 10"));
    QCOMPARE(Loteamentos::carregar(7001).titulo(), QStringLiteral("Casa 9"));
    // Mudar a marca de novo não mexe no número
    QVERIFY2(Loteamentos::marcarNoMapa(7001, 0.5, 0.5, &erro), qPrintable(erro));
    QCOMPARE(Loteamentos::carregar(7001).lote, QStringLiteral("Casa 9"));

    // The count is taken now because the marks above already added a row. The error text is
    // cleared as well, so that a message found after the failed call can only come from it.
    const int linhas = BancoTeste::contar("SELECT COUNT(*) FROM lote_dados");
    erro.clear();
    QVERIFY(!Loteamentos::marcarNoMapa(99999, 0.5, 0.5, &erro));
    QVERIFY(!erro.isEmpty());
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM lote_dados"), linhas);
}

// O lote apagado em outro computador enquanto a ficha estava aberta: salvar falha e não deixa os dados de
// lote de um imóvel que não existe
void TstLoteamentos::salvarLoteQueSumiu()
{
    const int id = novoLote("A", "1");
    // The record is loaded before the rows disappear, so it has a valid-looking id that no longer
    // matches anything. salvar() must notice this and neither recreate the lot nor leave a row in
    // lote_dados.
    Loteamentos::Lote l = Loteamentos::carregar(id);
    QVERIFY(BancoTeste::exec("DELETE FROM lote_dados WHERE id_imovel = ?", {id}));
    QVERIFY(BancoTeste::exec("DELETE FROM imoveis WHERE id = ?", {id}));
    l.area = 450;
    QString erro;
    QVERIFY(!Loteamentos::salvar(l, &erro));
    QCOMPARE(erro, QStringLiteral("Não foi possível gravar o lote: ele não existe mais (foi apagado em outro computador?)."));
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM lote_dados WHERE id_imovel = ?", {id}), 0);
    // The id stays in the record after the failure, so the record does not turn into a new lot
    // that a second attempt would insert.
    QCOMPARE(l.id, id);
}

void TstLoteamentos::planilha_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<bool>("resultado");
    QTest::addColumn<int>("criados");
    QTest::addColumn<QString>("erro");
    QTest::addColumn<QString>("conferir"); // quadra|lote|area|declividade|frente|valor
    // The header is recognized and not counted as a lot. With the semicolon as separator, the
    // comma in 300,5 is a decimal one, and the % sign in the slope is accepted.
    QTest::newRow("cabeçalho") << QByteArray("Quadra;Lote;Área (m²);Declividade (%)\nA;1;300,5;12%\n") << true << 1 << QString()
                               << "A|1|300.5|12|0|0";
    // A line starting with # is skipped, and the header is still recognized although it is no
    // longer the first line of the file.
    QTest::newRow("comentário e cabeçalho") << QByteArray("# lotes da loteadora\nQuadra;Lote;Área\nA;1;300\n") << true << 1 << QString()
                                            << "A|1|300|-1|0|0";
    // The separator is chosen line by line. With commas "A,1,300,5" gives area 300 and slope 5;
    // with semicolons 300,5 is one area; with tabs the empty cells keep their place, so 12 is the
    // front and the last cell the value.
    QTest::newRow("separadores misturados") << QByteArray("A,1,300,5\nA;2;300,5\nA\t3\t1.250,75\t\t12\t\t1.000.000,50\n") << true << 3
                                            << QString() << "A|3|1250.75|-1|12|1000000.5";
    QTest::newRow("vírgula de milhar") << QByteArray("A,1,300,5\n") << true << 1 << QString() << "A|1|300|5|0|0";
    // A file with nothing but the header is a failure, not an import of zero lots.
    QTest::newRow("só cabeçalho") << QByteArray("Quadra;Lote;Área\n") << false << 0 << "Não achei nenhum lote no arquivo." << QString();
    // When no line can be read the result is false and the report starts with "Nenhum lote foi
    // lido". If even one lot gets in, the result is true and the same text only lists the lines
    // with a problem.
    QTest::newRow("nada lido") << QByteArray("A;1\nB;2;x\n;3;300\n") << false << 0
                               << "Nenhum lote foi lido:\nlinha 1: faltam colunas\nlinha 2: a área não é um número\nlinha 3: falta a quadra ou o lote"
                               << QString();
    // O que passa do que a ficha do lote mostra não entra (a ficha cortaria calada ao salvar)
    QTest::newRow("números além da ficha")
        << QByteArray("A;1;10.000.000,00\nA;2;300;1500\nA;3;300;;100.000,00\nA;4;300;;;100000,5\nA;5;300;;;;1.000.000.000,00\nA;6;300;1000;99999;"
                      "99999;999.999.999,99\n")
        << true << 1
        << "5 linha(s) com problema:\nlinha 1: a área passa do máximo (9.999.999 m²)\nlinha 2: a declividade passa do máximo (1.000%)\n"
           "linha 3: a frente passa do máximo (99.999 m)\nlinha 4: os fundos passam do máximo (99.999 m)\nlinha 5: o valor passa do "
           "máximo (R$ 999.999.999,99)"
        << "A|6|300|1000|99999|999999999.99";
    // No valor em reais, os pontos entre grupos de três dígitos são de milhar (120.000 é cento e vinte mil)
    QTest::newRow("valor com R$ e milhar") << QByteArray("A;1;300;;;;R$ 120.000\n") << true << 1 << QString() << "A|1|300|-1|0|120000";
    // Two dots with groups of three digits leave a single reading, so this is 1250000 in any
    // column.
    QTest::newRow("valor em milhões") << QByteArray("A;1;300;;;;1.250.000\n") << true << 1 << QString() << "A|1|300|-1|0|1250000";
    // In the value column one dot followed by three digits is a thousands mark: R$ 1.250 is 1250.
    // The same text in the area column is refused by the case further down.
    QTest::newRow("valor de mil") << QByteArray("A;1;300;;;;R$ 1.250\n") << true << 1 << QString() << "A|1|300|-1|0|1250";
    // Two digits after the dot cannot be a thousands group, so here the dot separates the
    // decimals: 120.50 is 120.5.
    QTest::newRow("valor com ponto decimal") << QByteArray("A;1;300;;;;120.50\n") << true << 1 << QString() << "A|1|300|-1|0|120.5";
    // Nas outras colunas, "1.250" se lê dos dois jeitos: a linha diz, não adivinha, e não entra
    QTest::newRow("área que se lê dos dois jeitos")
        << QByteArray("A;1;1.250\nA;2;300\n") << true << 1
        << "1 linha(s) com problema:\nlinha 1: a área \"1.250\" pode ser 1250 ou 1,25; escreva um dos dois (a vírgula separa os decimais)"
        << "A|2|300|-1|0|0";
    // One digit after the dot, as in 2.5 and 12.5, has a single reading and is accepted, while
    // 12.500 has two. The trailing "m" does not change the rule.
    QTest::newRow("frente e fundos que se leem dos dois jeitos")
        << QByteArray("A;1;300;;12.500\nA;2;300;;;360.000 m\nA;3;300;2.5;12.5\n") << true << 1
        << "2 linha(s) com problema:\nlinha 1: a frente \"12.500\" pode ser 12500 ou 12,5; escreva um dos dois (a vírgula separa os "
           "decimais)\nlinha 2: os fundos \"360.000 m\" podem ser 360000 ou 360; escreva um dos dois (a vírgula separa os decimais)"
        << "A|3|300|2.5|12.5|0";
    QTest::newRow("área em milhares com dois pontos") << QByteArray("A;1;1.250.000\n") << true << 1 << QString() << "A|1|1250000|-1|0|0";
    // The byte order mark, the quotes and the \r before each line break must not reach the cells:
    // with any of them left, the header or the area would not be recognized. Block "02" keeps its
    // zero and lot "007" loses both.
    QTest::newRow("BOM e aspas") << QByteArray("\xef\xbb\xbf\"Quadra\";\"Lote\";\"Área\"\r\n\"QD. 02\";\"LOTE 007\";\"360\"\r\n") << true << 1
                                 << QString() << "02|7|360|-1|0|0";
}

void TstLoteamentos::planilha()
{
    QFETCH(QByteArray, texto);
    QFETCH(bool, resultado);
    QFETCH(int, criados);
    QFETCH(QString, erro);
    QFETCH(QString, conferir);
    // The counters start at -1 to show that importarCsv() sets them also when it returns false; a
    // value left alone would not match the expected 0.
    int c = -1, a = -1;
    QString e;
    QCOMPARE(Loteamentos::importarCsv(m_grupo, QString::fromUtf8(texto), 0, &c, &a, &e), resultado);
    QCOMPARE(c, criados);
    QCOMPARE(a, 0);
    QCOMPARE(e, erro);
    // Rows in which nothing is imported leave this column empty, as there is no lot to look for.
    if (conferir.isEmpty())
        return;
    conferirLote(conferir);
}

// Uma linha que falha no meio (o imóvel gravado, os dados do lote recusados) não deixa nada dela
void TstLoteamentos::planilhaLinhaInteiraOuNada()
{
    // The trigger refuses only block X and only in the second table, when the property of that
    // line has already been inserted. The lines before and after it must still get in.
    QVERIFY(BancoTeste::exec("CREATE TRIGGER recusa BEFORE INSERT ON lote_dados WHEN NEW.quadra = 'X' BEGIN SELECT RAISE(ABORT, 'quadra X'); END"));
    QVERIFY(BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (3, 'Loteadora')"));
    int c = 0, a = 0;
    QString e;
    QVERIFY(Loteamentos::importarCsv(m_grupo, QStringLiteral("A;1;300\nX;1;300\nA;2;300\n"), 3, &c, &a, &e));
    QCOMPARE(c, 2);
    QVERIFY2(e.startsWith(QStringLiteral("1 linha(s) com problema:\nlinha 2: Não foi possível gravar o lote: ")), qPrintable(e));
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis WHERE id_grupo = ?", {m_grupo}), 2);
    // Looks for properties without lot data, which is what a line saved by half would leave
    // behind.
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis i LEFT JOIN lote_dados l ON l.id_imovel = i.id WHERE l.id_imovel IS NULL"), 0);
    // The owner given to the import receives 100% of each created lot, and the failed line must
    // not leave an ownership row either.
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imovel_proprietarios WHERE id_pessoa = 3 AND percentual = 100"), 2);
}

void TstLoteamentos::planilhaDuasVezes()
{
    const QString texto = QStringLiteral("A;1;300;0\nA;2;300\nÁ;3;400\n");
    int c = 0, a = 0;
    QString e;
    QVERIFY(Loteamentos::importarCsv(m_grupo, texto, 0, &c, &a, &e));
    QCOMPARE(c, 3);
    // The second import finds each lot by block and number and updates it, so the counts go from 3
    // created to 0 created and 3 updated, with no duplicates.
    QVERIFY(Loteamentos::importarCsv(m_grupo, texto, 0, &c, &a, &e));
    QCOMPARE(c, 0);
    QCOMPARE(a, 3);
    QCOMPARE(Loteamentos::lotes(m_grupo).size(), 3);
    // A slope of 0 in the sheet is a real value and must not be confused with an empty cell, which
    // reads as -1.
    QCOMPARE(Loteamentos::lotes(m_grupo).first().declividade, 0.0);
    // 15 linhas ruins e 3 boas: o relatório conta as 15 e mostra as 10 primeiras
    QString ruim;
    for (int i = 0; i < 15; ++i)
        ruim += QStringLiteral("B;%1\n").arg(i);
    QVERIFY(Loteamentos::importarCsv(m_grupo, ruim + texto, 0, &c, &a, &e));
    QVERIFY(e.startsWith(QStringLiteral("15 linha(s) com problema:\n")));
    // One title and ten listed problems make eleven lines of text, thus ten line breaks. The title
    // still gives the full number, 15.
    QCOMPARE(e.count('\n'), 10);
}

// A lista dos lotes livres é feita antes da pergunta; na hora de apagar, o lote que ganhou venda,
// interessado ou um registro fica
void TstLoteamentos::apagarConfereDeNovo()
{
    const int livre = novoLote("A", "1"), ganhouVenda = novoLote("A", "2"), ganhouPessoa = novoLote("A", "3"),
              ganhouAnuncio = novoLote("A", "4"), reservadoOntem = novoLote("A", "5", "reservado"), vendidoAMao = novoLote("A", "6", "vendido");
    // A reservation that ended yesterday makes the lot free, so it enters the list. The lot marked
    // as sold by hand stays out although it has no row in vendas.
    QVERIFY(BancoTeste::exec("UPDATE lote_dados SET reservado_ate = ? WHERE id_imovel = ?",
                             {QDate::currentDate().addDays(-1).toString("yyyy-MM-dd"), reservadoOntem}));
    QString erro;
    QVERIFY(BancoTeste::exec("INSERT INTO lote_contorno (id_imovel, pontos) VALUES (?, '[[0,0],[1,0],[1,1]]')", {livre}));
    const QList<int> ids = Loteamentos::lotesSemVenda(m_grupo);
    QCOMPARE(ids, QList<int>({livre, ganhouVenda, ganhouPessoa, ganhouAnuncio, reservadoOntem}));
    Q_UNUSED(vendidoAMao);
    // From here on the list is out of date. Even a sale that was given up protects the lot, since
    // deleting it would take away the property this record refers to.
    QVERIFY(BancoTeste::exec("INSERT INTO vendas (id, id_imovel, etapa) VALUES (1, ?, 'desistencia')", {ganhouVenda}));
    QVERIFY(BancoTeste::exec("UPDATE lote_dados SET id_interessado = 4, situacao = 'aguardando' WHERE id_imovel = ?", {ganhouPessoa}));
    QVERIFY(BancoTeste::exec("INSERT INTO anuncios (id_imovel) VALUES (?)", {ganhouAnuncio}));
    int apagados = -1, mantidos = -1;
    QVERIFY2(Loteamentos::apagarLotes(ids, &apagados, &erro, &mantidos), qPrintable(erro));
    // Only the free lot and the one with the expired reservation are deleted; the three that
    // changed are counted as kept, and that is not treated as an error.
    QCOMPARE(apagados, 2);
    QCOMPARE(mantidos, 3);
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis WHERE id IN (?, ?)", {livre, reservadoOntem}), 0);
    // The contour of the deleted lot must go with it, otherwise it would point to a property that
    // no longer exists.
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM lote_contorno"), 0);
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis WHERE id IN (?, ?, ?)", {ganhouVenda, ganhouPessoa, ganhouAnuncio}), 3);
    // An empty list is a success with 0 deleted, so a caller need not treat it as a special case.
    QVERIFY(Loteamentos::apagarLotes({}, &apagados, &erro));
    QCOMPARE(apagados, 0);
    // Um comando que falha desfaz todos os da chamada
    const int outro = novoLote("B", "1"), mais = novoLote("B", "2");
    // The trigger stops the second of the two lots. The first had already been deleted in the same
    // call, so finding both afterwards, and a count of 0, shows the rollback.
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE DELETE ON imoveis WHEN OLD.id = %1 BEGIN SELECT RAISE(ABORT, 'não'); END").arg(mais)));
    QVERIFY(!Loteamentos::apagarLotes({outro, mais}, &apagados, &erro));
    QCOMPARE(apagados, 0);
    QVERIFY(erro.startsWith(QStringLiteral("Não foi possível apagar o lote: ")));
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis WHERE id IN (?, ?)", {outro, mais}), 2);
}

void TstLoteamentos::limparTudo()
{
    Loteamentos::ResumoLimpeza r;
    QString erro;
    // One lot that must survive and one that may go. Both have a contour, and the sold one also
    // has a mark, so the test can tell what is removed from a lot that is kept.
    const int vendido = novoLote("A", "1", "vendido"), livre = novoLote("A", "2");
    QVERIFY(Loteamentos::marcarNoMapa(vendido, 0.5, 0.5, &erro));
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(Loteamentos::salvarPlanta(m_grupo, img, &erro));
    QVERIFY(BancoTeste::exec("INSERT INTO lote_contorno (id_imovel, pontos) VALUES (?, '[[0,0],[1,0],[1,1]]'), (?, '[[0,0],[2,0],[2,2]]')",
                             {vendido, livre}));
    QVERIFY2(Loteamentos::limparTudo(m_grupo, &r, &erro), qPrintable(erro));
    QCOMPARE(r.contornos, 2);
    // The sold lot stays as a property but loses its contour and its mark, which reads as -1
    // again. The registration number of the subdivision is not part of the drawing and remains.
    QCOMPARE(r.lotesApagados, 1);
    QCOMPARE(r.lotesMantidos, 1);
    QVERIFY(r.plantaApagada);
    QCOMPARE(Loteamentos::carregar(vendido).mapaX, -1.0);
    QCOMPARE(Loteamentos::carregarLoteamento(m_grupo).matricula, QStringLiteral("12.345"));
    // Running it again with nothing left to remove is not an error: it reports zeros and the lot
    // it keeps.
    QVERIFY(Loteamentos::limparTudo(m_grupo, &r, &erro));
    QCOMPARE(r.lotesMantidos, 1);
    QCOMPARE(r.contornos + r.lotesApagados, 0);
    QVERIFY(!r.plantaApagada);
}

// Quem só pode ver os imóveis não grava nada, também chamando as operações direto
void TstLoteamentos::semNivelNadaGrava()
{
    // The lot is created before the login with level 1, because afterwards novoLote() would be
    // refused as well.
    const int id = novoLote("A", "1");
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("imoveis"), 1));
    const QString texto = QStringLiteral("O seu usuário pode só ver os imóveis (e os loteamentos).");
    QString erro;
    Loteamentos::Lote l = Loteamentos::carregar(id);
    l.area = 999;
    QVERIFY(!Loteamentos::salvar(l, &erro));
    QCOMPARE(erro, texto);
    // The text is cleared before the next call, otherwise the message of the previous refusal
    // would satisfy the check even if this call gave none.
    erro.clear();
    QCOMPARE(Loteamentos::criar(QStringLiteral("Novo"), {}, {}, {}, &erro), 0);
    QCOMPARE(erro, texto);
    erro.clear();
    QVERIFY(!Loteamentos::marcarNoMapa(id, 0.5, 0.5, &erro));
    QCOMPARE(erro, texto);
    int c = 0, a = 0;
    QVERIFY(!Loteamentos::importarCsv(m_grupo, QStringLiteral("A;2;300"), 0, &c, &a, &erro));
    int n = 0;
    QVERIFY(!Loteamentos::apagarLotes({id}, &n, &erro));
    QVERIFY(!Loteamentos::limparDesenho(m_grupo, &n, &erro));
    QImage img(10, 10, QImage::Format_RGB32);
    QVERIFY(!Loteamentos::salvarPlanta(m_grupo, img, &erro));
    Loteamentos::ResumoLimpeza r;
    QVERIFY(!Loteamentos::limparTudo(m_grupo, &r, &erro));
    QCOMPARE(erro, texto);
    // The area is still the 300 given by novoLote() and not the 999 attempted, and the sheet with
    // A;2 added no second property.
    QCOMPARE(Loteamentos::carregar(id).area, 300.0);
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis"), 1);
}

void TstLoteamentos::planilhaCabecalho_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("erro"); // vazio: importa
    QTest::addColumn<double>("declividade");
    QTest::addColumn<double>("valor");
    // The three arguments are passed in a single arg() call, which replaces the marks in one pass.
    // The (%) in the text is no mark, since no digit follows it.
    const QString recusa = QStringLiteral("A primeira linha da planilha não tem as colunas na ordem que o tarvelo lê: a coluna %1 é \"%2\", "
                                          "e ali vem %3.\n\nAs colunas, nesta ordem: Quadra; Lote; Área (m²); Declividade (%); "
                                          "Frente (m); Fundos (m); Valor (R$). As quatro últimas podem ficar vazias ou faltar. Arrume a "
                                          "planilha e importe de novo: nada foi gravado.");
    // Read by position, the 90.000 would land in the slope column. The refusal names the first
    // column out of place and the name expected there.
    QTest::newRow("valor no lugar da declividade") << QStringLiteral("Quadra;Lote;Área;Valor\nA;1;300;90.000\n")
                                                    << recusa.arg(QStringLiteral("4"), QStringLiteral("Valor"), QStringLiteral("Declividade (%)"))
                                                    << -1.0 << 0.0;
    QTest::newRow("área com unidade e valor fora do lugar")
        << QStringLiteral("Quadra;Lote;Área m2;Valor\nA;1;300;90.000\n")
        << recusa.arg(QStringLiteral("4"), QStringLiteral("Valor"), QStringLiteral("Declividade (%)")) << -1.0 << 0.0;
    // Names that are not recognized count as out of place too, so this header is refused at column
    // 1 and not read as a lot.
    QTest::newRow("outra língua") << QStringLiteral("Block;Lot;Area\nA;1;300\n")
                                  << recusa.arg(QStringLiteral("1"), QStringLiteral("Block"), QStringLiteral("Quadra")) << -1.0 << 0.0;
    // Common short forms and synonyms are accepted when they are in the right position, and a
    // column after the seventh is ignored.
    QTest::newRow("nomes abreviados") << QStringLiteral("Qd.;Nº;Área (m²);Decliv.;Testada;Fundo;Preço (R$);Obs\nA;1;300;5;12;30;90.000,00;x\n")
                                      << QString() << 5.0 << 90000.0;
    // A header cell without a name is accepted where it stands, so only the names that are written
    // have to match their position.
    QTest::newRow("coluna sem nome") << QStringLiteral("QUADRA;LOTE;ÁREA;;;;VALOR\nA;1;300;;;;90.000,00\n") << QString() << -1.0 << 90000.0;
    QTest::newRow("sem cabeçalho") << QStringLiteral("A;1;300;7,5\n") << QString() << 7.5 << 0.0;
}

// As colunas vão pela posição: o cabeçalho com os nomes fora da ordem é recusado inteiro, com a ordem certa
void TstLoteamentos::planilhaCabecalho()
{
    QFETCH(QString, texto);
    QFETCH(QString, erro);
    QFETCH(double, declividade);
    QFETCH(double, valor);
    int c = -1, a = -1;
    QString e;
    // An empty expected error means that the import must work. In the refused cases the lot below
    // the header is valid, so the zero properties counted next show that nothing is imported under
    // a wrong header.
    QCOMPARE(Loteamentos::importarCsv(m_grupo, texto, 0, &c, &a, &e), erro.isEmpty());
    if (!erro.isEmpty()) {
        QCOMPARE(e, erro);
        QCOMPARE(c, 0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis WHERE id_grupo = ?", {m_grupo}), 0);
        return;
    }
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QCOMPARE(c, 1);
    const QList<Loteamentos::Lote> lotes = Loteamentos::lotes(m_grupo);
    QCOMPARE(lotes.size(), 1);
    QCOMPARE(lotes.at(0).area, 300.0);
    QCOMPARE(lotes.at(0).declividade, declividade);
    QCOMPARE(lotes.at(0).valor, valor);
}

void TstLoteamentos::planilhaComoEscrita_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("criados");
    QTest::addColumn<QString>("relatorio");
    QTest::addColumn<QString>("conferir"); // quadra|lote|area|declividade|frente|fundos|valor
    const QString duas = QStringLiteral("; escreva um dos dois (a vírgula separa os decimais)");
    // Uma planilha em inglês escreve 120,000 para cento e vinte mil: o valor que se lê de dois jeitos é dito
    QTest::newRow("valor em inglês") << QStringLiteral("A;1;300;;;;120,000\nA;2;300;;;;120.000\n") << 1
                                     << "1 linha(s) com problema:\nlinha 1: o valor \"120,000\" pode ser 120000 ou 120" + duas
                                     << "A|2|300|-1|0|0|120000";
    // The dot and the comma together leave only one reading, 1250.555, but money has at most two
    // decimals. The line is refused instead of being rounded.
    QTest::newRow("centavos demais") << QStringLiteral("A;1;300;;;;R$ 1.250,555\nA;2;300;;;;R$ 1.250,50\n") << 1
                                     << "1 linha(s) com problema:\nlinha 1: o valor \"R$ 1.250,555\" tem mais de dois decimais (os centavos)"
                                     << "A|2|300|-1|0|0|1250.5";
    // With the comma before the dot, two readings remain: thousands and decimals as in English, or
    // a decimal comma with the dot marking thousands. Both appear in the message, and the line
    // does not get in.
    QTest::newRow("vírgula de milhar e ponto decimal")
        << QStringLiteral("A;1;1,250.75\nA;2;300;;;;1,250.75\nA;3;300\n") << 1
        << "2 linha(s) com problema:\nlinha 1: a área \"1,250.75\" pode ser 1250,75 ou 1,25075" + duas
               + "\nlinha 2: o valor \"1,250.75\" pode ser 1250,75 ou 1,25075" + duas
        << "A|3|300|-1|0|0|0";
    // Each column accepts its own unit, with or without a space, and the area takes both m2 and
    // m². An m2 in the front column is refused by the next case.
    QTest::newRow("com as unidades") << QStringLiteral("A;1;360 m2;12%;12 m;30m;R$ 90.000,00\nA;2;360m²\n") << 2 << QString()
                                     << "A|1|360|12|12|30|90000";
    // Nada é tirado da célula para sobrar dígitos: "360 m2" na frente seria 3.602
    QTest::newRow("palavras e contas")
        << QStringLiteral("A;1;300;;12x30\nA;2;300;;;12 a 15\nA;3;300;;;;1e5\nA;4;300;;;;a combinar\nA;5;360 metros\nA;6;300;;360 m2\nA;7;300\n")
        << 1
        << "6 linha(s) com problema:\nlinha 1: a frente \"12x30\" não é um número\nlinha 2: os fundos \"12 a 15\" não são um número\n"
           "linha 3: o valor \"1e5\" não é um número\nlinha 4: o valor \"a combinar\" não é um número\nlinha 5: a área não é um número\n"
           "linha 6: a frente \"360 m2\" não é um número"
        << "A|7|300|-1|0|0|0";
    // The limit is at zero and zero itself is valid, as the last lot shows. The message agrees in
    // gender and number with the name of the column, so each column has its own text.
    QTest::newRow("negativos") << QStringLiteral("A;1;300;;;;R$ -5.000\nA;2;300;-5\nA;3;300;;;-3\nA;4;300;;-2,5\nA;5;300;0;0;0;0\n") << 1
                               << "4 linha(s) com problema:\nlinha 1: o valor \"R$ -5.000\" não pode ser negativo\nlinha 2: a declividade "
                                  "\"-5\" não pode ser negativa\nlinha 3: os fundos \"-3\" não podem ser negativos\nlinha 4: a frente "
                                  "\"-2,5\" não pode ser negativa"
                               << "A|5|300|0|0|0|0";
    // A planilha em português com o formato de moeda e de área escreve o espaço inseparável entre o número e a unidade
    // ("R$ 90.000,00", "360 m²"): a unidade da coluna, como o espaço comum
    QTest::newRow("unidades com o espaço inseparável")
        << QStringLiteral("A;1;360\u00a0m²;12\u00a0%;12\u00a0m;30\u00a0m;R$\u00a090.000,00\n") << 1 << QString()
        << "A|1|360|12|12|30|90000";
    // As aspas guardam o separador: a área "360,5" de uma planilha de vírgulas é um número só
    QTest::newRow("aspas numa planilha de vírgulas") << QStringLiteral("A,1,\"360,5\",,12,30\n") << 1 << QString() << "A|1|360.5|-1|12|30|0";
    // A separator inside quotes is part of the cell: the block is really called A;B.
    QTest::newRow("aspas com o ponto e vírgula") << QStringLiteral("\"A;B\";1;300\n") << 1 << QString() << "A;B|1|300|-1|0|0|0";
    // O primeiro lote com a área em branco ou errada é um lote, não o cabeçalho: a linha dele diz, as outras entram
    QTest::newRow("primeiro lote sem área") << QStringLiteral("A;1;;\nA;2;300\n") << 1
                                           << "1 linha(s) com problema:\nlinha 1: a área não é um número" << "A|2|300|-1|0|0|0";
    QTest::newRow("primeiro lote com área errada") << QStringLiteral("A;1;x;5\nA;2;300\n") << 1
                                                  << "1 linha(s) com problema:\nlinha 1: a área não é um número" << "A|2|300|-1|0|0|0";
}

// A planilha lida como foi escrita, pela importação que a tela usa (fora da linha da janela)
void TstLoteamentos::planilhaComoEscrita()
{
    QFETCH(QString, texto);
    QFETCH(int, criados);
    QFETCH(QString, relatorio);
    QFETCH(QString, conferir);
    Loteamentos::ImportacaoDaPlanilha r;
    QVERIFY(importarAoFundo(texto, 0, &r));
    // Lines with a problem do not make the import fail: ok is true while at least one lot gets in,
    // and the refused lines are in the text, compared below.
    QVERIFY2(r.ok, qPrintable(r.texto));
    QCOMPARE(r.criados, criados);
    QCOMPARE(r.texto, relatorio);
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis WHERE id_grupo = ?", {m_grupo}), criados);
    conferirLote(conferir);
}

namespace {

// Callback for sqlite3_trace_v2: for the statement event the last argument is the SQL text and the
// second the pointer given at registration, here an int. Only texts starting with SELECT are
// counted, in upper or lower case.
int contarLeituras(unsigned, void *contador, void *, void *sql)
{
    if (qstrnicmp(static_cast<const char *>(sql), "SELECT", 6) == 0)
        ++*static_cast<int *>(contador);
    return 0;
}

} // namespace

// A planilha cresce com as linhas: os lotes do loteamento, a cidade dele e os ids dos novos lidos uma vez,
// nunca uma consulta por linha (as leituras de 10 e de 300 linhas, novas ou de novo, são as mesmas)
void TstLoteamentos::planilhaLeUmaVez()
{
    // The trace belongs to one SQLite connection, so it needs the native handle behind Qt's
    // default one. The import is called directly here because the background version uses a
    // connection of its own, which this trace would not see.
    sqlite3 *c = LeituraDireta::conexao(QSqlDatabase::database());
    QVERIFY(c);
    // Imports the given number of lines, starting at lot number primeiro, and returns how many
    // reads were made. If the import fails or does not account for each line, it returns -1.
    auto leituras = [&](int linhas, int primeiro) {
        QString texto;
        for (int i = 0; i < linhas; ++i)
            texto += QStringLiteral("Q;%1;300;;12;30;90.000,00\n").arg(primeiro + i);
        int contador = 0, criados = 0, atualizados = 0;
        QString erro;
        sqlite3_trace_v2(c, SQLITE_TRACE_STMT, contarLeituras, &contador);
        const bool ok = Loteamentos::importarCsv(m_grupo, texto, 0, &criados, &atualizados, &erro);
        // The trace holds a pointer to a local counter, so it must be switched off before the
        // lambda returns.
        sqlite3_trace_v2(c, 0, nullptr, nullptr);
        return ok && criados + atualizados == linhas ? contador : -1;
    };
    const int novas = leituras(10, 1);
    // Needed before the comparison: two failed runs would both give -1, or two zeros if the trace
    // were not working, and would look equal.
    QVERIFY(novas > 0);
    // Lots 11 to 310 do not exist yet, so this is again a run of insertions only. Thirty times
    // more lines must not cost a single extra read.
    QCOMPARE(leituras(300, 11), novas);
    // De novo, as mesmas linhas só atualizam
    const int deNovo = leituras(10, 1);
    QVERIFY(deNovo > 0);
    QCOMPARE(leituras(300, 11), deNovo);
}

// A tela grava fora da linha da janela, numa conexão própria: os lotes e os donos ficam, e a tela os lê depois;
// quem só vê recebe a recusa na hora, sem nada começar
void TstLoteamentos::planilhaAoFundo()
{
    QVERIFY(BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (3, 'Loteadora')"));
    Loteamentos::ImportacaoDaPlanilha r;
    // Lot A1 appears twice in the same sheet. The second line has to find the lot created by the
    // first, still inside the same import, and update it: 2 created, 1 updated, and the last area,
    // 320, stays.
    QVERIFY(importarAoFundo(QStringLiteral("Quadra;Lote;Área\nA;1;300\nA;2;310,5\nA;1;320\n"), 3, &r));
    QVERIFY2(r.ok, qPrintable(r.texto));
    QCOMPARE(r.criados, 2);
    QCOMPARE(r.atualizados, 1);
    QCOMPARE(r.texto, QString());
    const QList<Loteamentos::Lote> lotes = Loteamentos::lotes(m_grupo);
    QCOMPARE(lotes.size(), 2);
    QCOMPARE(lotes.at(0).area, 320.0);
    QCOMPARE(BancoTeste::valor("SELECT cidade || '/' || uf FROM imoveis WHERE id = ?", {lotes.at(1).id}).toString(), QStringLiteral("Joinville/SC"));
    // Two ownership rows and not three: the line that updates A1 does not add its owner again.
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imovel_proprietarios WHERE id_pessoa = 3 AND percentual = 100"), 2);
    // Os ids dos lotes são os deste computador, e o próximo imóvel cadastrado aqui vem depois deles
    const int depois = novoLote("B", "1");
    QVERIFY(depois > lotes.at(0).id && depois > lotes.at(1).id);

    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("imoveis"), 1));
    bool veio = false;
    // Nothing waits for the callback here: veio is checked right after the call, so the refusal
    // has to arrive before importarCsvAoFundo() returns. The empty return value shows that there
    // is no job to follow or cancel.
    const auto andamento = Loteamentos::importarCsvAoFundo(nullptr, m_grupo, QStringLiteral("A;9;300"), 0, {},
                                                           [&](const Loteamentos::ImportacaoDaPlanilha &fim) {
                                                               veio = true;
                                                               r = fim;
                                                           });
    QVERIFY(!andamento);
    QVERIFY(veio);
    QVERIFY(!r.ok);
    QCOMPARE(r.texto, QStringLiteral("O seu usuário pode só ver os imóveis (e os loteamentos)."));
    // The two lots of the sheet plus B1; the refused A9 is not among them.
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis WHERE id_grupo = ?", {m_grupo}), 3);
}

// Cancelada no meio: nenhum lote fica, nem o dono, e o resultado diz isso
void TstLoteamentos::planilhaAoFundoCancelada()
{
    QString texto;
    for (int i = 1; i <= 50; ++i)
        texto += QStringLiteral("A;%1;300\n").arg(i);
    bool acabou = false;
    Loteamentos::ImportacaoDaPlanilha r;
    // The first argument names the step in which to cancel, the second starts the import and
    // passes on what it returns, and the third tells when the final callback has run.
    QVERIFY(TravaDeFundo::cancelarNoPasso(
        QStringLiteral("gravando os lotes"),
        [&] {
            return Loteamentos::importarCsvAoFundo(nullptr, m_grupo, texto, 0, {}, [&](const Loteamentos::ImportacaoDaPlanilha &fim) {
                r = fim;
                acabou = true;
            });
        },
        [&] { return acabou; }));
    // A cancelled import is marked apart from a failed one: ok is false in both, and only
    // cancelada tells that the user stopped it.
    QVERIFY(r.cancelada);
    QVERIFY(!r.ok);
    QCOMPARE(r.criados, 0);
    QCOMPARE(r.texto, QStringLiteral("Importação cancelada: nenhum lote foi gravado."));
    // The step chosen is the one that writes the lots, so the empty tables show that whatever had
    // been written was undone. The subdivision itself is in another table and is not counted here.
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis"), 0);
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM lote_dados"), 0);
}

// Os números dentro de um lote que não é só número vão pelo valor, como nas unidades: Lote 2 antes de Lote 10
void TstLoteamentos::ordemNaturalDosLotes()
{
    QVERIFY(BancoTeste::exec("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, ativo) VALUES (7001, ?, 'terreno', 'Lote 10', 1), "
                             "(7002, ?, 'terreno', 'Lote 2', 1), (7003, ?, 'terreno', 'lote 1', 1), (7004, ?, 'terreno', 'Lote 02', 1)",
                             {m_grupo, m_grupo, m_grupo, m_grupo}));
    // These have a block and the four above have none, which puts the four first. Inside block A,
    // the pure number 12 comes before 9B and 10B.
    QVERIFY(novoLote(QStringLiteral("A"), QStringLiteral("10B")) > 0);
    QVERIFY(novoLote(QStringLiteral("A"), QStringLiteral("9B")) > 0);
    QVERIFY(novoLote(QStringLiteral("A"), QStringLiteral("12")) > 0);
    QStringList lidos;
    for (const Loteamentos::Lote &l : Loteamentos::lotes(m_grupo))
        lidos << l.quadra + QLatin1Char('|') + l.lote;
    // The numbers inside the text are compared by value, so Lote 2 is before Lote 10 and 9B before
    // 10B. Case does not separate them, since "lote 1" leads; "02" and "2" have the same value,
    // yet their order is still fixed.
    QCOMPARE(lidos, (QStringList{"|lote 1", "|Lote 02", "|Lote 2", "|Lote 10", "A|12", "A|9B", "A|10B"}));
    QVERIFY(Loteamentos::antes(QString(), QStringLiteral("Lote 9"), QString(), QStringLiteral("Lote 10")));
    QVERIFY(!Loteamentos::antes(QString(), QStringLiteral("Lote 10"), QString(), QStringLiteral("Lote 9")));
}

// As the class has its Q_OBJECT in this .cpp, the code generated by moc has to be included after
// it; otherwise the program would not link.
QTEST_MAIN(TstLoteamentos)
#include "tst_loteamentos.moc"

/*
 * Checks that write operations of Imoveis and Condominio compare the logged-in user's level with
 * the level they need. A table maps an operation's name to its required level and a callable; the
 * data function crosses those names with three user levels, and the test finds the callable again
 * by name. Each row opens its own BancoTeste, inserts rows with the fixed ids the callables use,
 * logs in, and only then runs the operation. A text snapshot of the affected tables, taken before
 * and after, tells a real write from a refusal.
 */
#include "condominio/Condominio.h"
#include "imoveis/Imoveis.h"
#include "suporte/BancoTeste.h"
#include "usuarios/Usuarios.h"

#include <QTest>

#include <functional>

// Cada gravação do modelo dos imóveis confere o nível do usuário por conta própria, sem contar com a
// tela: quem só vê e quem não tem acesso são recusados sem nada gravado; quem pode, grava.
class TstImoveisNiveis : public QObject
{
    Q_OBJECT

private:
    using Operacao = std::function<bool(QString *)>;

    // Building the map runs none of the lambdas, so the data function can call this with no
    // database open. The number is the lowest level accepted: 2 for altering, 3 for deleting, and
    // inactivating counts with deleting.
    static QMap<QString, QPair<int, Operacao>> operacoes()
    {
        // nome → (nível pedido, a operação)
        return {
            {QStringLiteral("unidade nova"), {2, [](QString *erro) {
                 Imoveis::Unidade u;
                 u.identificacao = QStringLiteral("Casa 9");
                 int id = 0;
                 return Imoveis::gravarImovel(&id, u, erro);
             }}},
            {QStringLiteral("unidade existente"), {2, [](QString *erro) {
                 Imoveis::Unidade u;
                 // The record is loaded so that only the identification differs when it is written
                 // back. Loading has to work even at level 0: returning false here leaves erro
                 // empty, and the refused rows compare its full text.
                 if (!Imoveis::carregarUnidade(1, &u))
                     return false;
                 u.identificacao = QStringLiteral("Sala 9");
                 int id = 1;
                 return Imoveis::gravarImovel(&id, u, erro);
             }}},
            {QStringLiteral("grupo"), {2, [](QString *erro) {
                 Imoveis::Grupo g;
                 if (!Imoveis::carregarGrupo(5, &g))
                     return false;
                 g.nome = QStringLiteral("Solar II");
                 int id = 5;
                 return Imoveis::gravarGrupo(&id, g, erro);
             }}},
            {QStringLiteral("inativar unidade"), {3, [](QString *erro) { return Imoveis::definirAtivo(false, 1, false, erro); }}},
            {QStringLiteral("inativar grupo"), {3, [](QString *erro) { return Imoveis::definirAtivo(true, 5, false, erro); }}},
            {QStringLiteral("excluir unidade"), {3, [](QString *erro) { return Imoveis::excluir(false, 1, erro); }}},
            {QStringLiteral("excluir grupo"), {3, [](QString *erro) { return Imoveis::excluir(true, 7, erro); }}},
            {QStringLiteral("catálogo de características"), {2, [](QString *erro) {
                 QList<Imoveis::Caracteristica> lista = Imoveis::listaDeCaracteristicas();
                 if (lista.isEmpty())
                     return false;
                 // Changing a name that the snapshot includes makes the write visible; the empty
                 // check above keeps first() from being called on an empty list.
                 lista.first().nome = QStringLiteral("Varanda gourmet");
                 return Imoveis::salvarCaracteristicas(lista, erro);
             }}},
            {QStringLiteral("matrícula do loteamento"), {2, [](QString *erro) {
                 return Imoveis::gravarMatriculaDoLoteamento(6, QStringLiteral("12.345"), erro);
             }}},
            {QStringLiteral("cobrança do condomínio"), {2, [](QString *erro) {
                 Condominio::Config c;
                 c.multa_pct = 1;
                 return Condominio::salvarConfig(5, c, erro);
             }}},
        };
    }

    // Tudo o que essas operações mudam, num texto só
    static QString retrato()
    {
        // group_concat over no rows gives NULL, and NULL joined with || would wipe out the whole
        // text, hence a COALESCE around each part. An active unit 1 called "Sala 1" appears as
        // "1Sala 11": id, name, ativo.
        return BancoTeste::valor(QStringLiteral(
                   "SELECT COALESCE((SELECT group_concat(id || identificacao || ativo) FROM imoveis), '') || '|' || "
                   "COALESCE((SELECT group_concat(id || nome || ativo) FROM grupos), '') || '|' || "
                   "COALESCE((SELECT group_concat(codigo || nome || ativo) FROM imovel_caracteristicas), '') || '|' || "
                   "COALESCE((SELECT group_concat(id_grupo || matricula) FROM loteamento_planta), '') || '|' || "
                   "COALESCE((SELECT group_concat(id_grupo || modo || multa_pct) FROM condominio_config), '')"))
            .toString();
    }

private slots:
    // Runs after each data row, failed ones included, so that vera's session doesn't reach the
    // setup of the next row.
    void cleanup() { Usuarios::sair(); }

    void cadaGravacaoConfereONivel_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<int>("nivel");
        // Ten operations at three levels give 30 rows. Level 3 satisfies both required levels,
        // while 1 and 0 fall short of both.
        const QStringList nomes = operacoes().keys();
        for (const QString &nome : nomes) {
            QTest::newRow(qPrintable(nome + QStringLiteral(", só ver"))) << nome << 1;
            QTest::newRow(qPrintable(nome + QStringLiteral(", sem acesso"))) << nome << 0;
            QTest::newRow(qPrintable(nome + QStringLiteral(", tudo"))) << nome << 3;
        }
    }
    void cadaGravacaoConfereONivel()
    {
        QFETCH(QString, operacao);
        QFETCH(int, nivel);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'sala', 'Sala 1')"));
        // The ids are the ones written in the callables: 5 takes the edits, the inactivation and
        // the condominium charge, 6 the subdivision's registration, and 7 is there to be deleted.
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Solar'), "
                                        "(6, 'loteamento', 'Palmeiras'), (7, 'predio', 'Aurora')"));
        QVERIFY(!Imoveis::listaDeCaracteristicas().isEmpty()); // semeia o catálogo antes de entrar
        Usuarios::Usuario u;
        u.login = QStringLiteral("vera");
        u.permissoes = {{QStringLiteral("imoveis"), nivel}};
        QVERIFY(Usuarios::salvar(u, QStringLiteral("s3nha")));
        QVERIFY(Usuarios::entrar(QStringLiteral("vera"), QStringLiteral("s3nha")));

        // value() returns a copy of the pair, so the callable stays valid after the temporary map
        // is gone.
        const auto [pedido, fazer] = operacoes().value(operacao);
        const QString antes = retrato();
        QString erro;
        const bool ok = fazer(&erro);
        if (nivel >= pedido) {
            QVERIFY2(ok, qPrintable(erro));
            QVERIFY(retrato() != antes);
            return;
        }
        QVERIFY(!ok);
        // Comparing the whole message proves that the refusal came from the level check and not
        // from some other failure that also returns false.
        QCOMPARE(erro, QStringLiteral("O seu usuário não pode %1 em Imóveis. Fale com o administrador do tarvelo.")
                           .arg(pedido == 2 ? QStringLiteral("alterar") : QStringLiteral("excluir")));
        QCOMPARE(retrato(), antes);
    }
};

QTEST_MAIN(TstImoveisNiveis)
#include "tst_imoveisniveis.moc"

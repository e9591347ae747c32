// O laço da emissão contra a Sefin falsa (TLS mútuo com o e-CNPJ de teste): uma linha por vez, a numeração
// por ambiente, as novas tentativas, o número usado, a consulta antes de reenviar e as gravações que falham.
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "CertificadoDeTeste.h"
#include "ConferirXml.h"
#include "FakeSefin.h"
#include "NfseDeTeste.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "nfse/Emissor.h"
#include "usuarios/Usuarios.h"
#include "nfse/Nfse.h"

namespace {

const QString kCompetencia = QStringLiteral("2026-03");
const int kGrupo = 7;

bool exec(const QString &sql, const QVariantList &valores = {}) { return BancoTeste::exec(sql, valores); }

QVariant valor(const QString &sql, const QVariantList &valores = {}) { return BancoTeste::valor(sql, valores); }

// O condomínio do e-CNPJ de teste com `unidades` unidades, cada uma com quem paga, endereço e a cota do mês.
// Devolve os ids das cotas, na ordem das unidades.
QList<int> condominio(int unidades)
{
    const QList<int> cotas = NfseDeTeste::condominioComCotas(kGrupo, unidades, kCompetencia);
    Nfse::Config c = Nfse::config(kGrupo);
    c.cod_municipio = QStringLiteral("4205407");
    if (!Nfse::salvarConfig(c))
        qWarning("a configuração do condomínio não se gravou");
    return cotas;
}

struct Rodada
{
    QList<std::tuple<int, QString, QString>> passos; // chave, situação, mensagem
    int emitidas = -1, comProblema = -1;
};

// Roda o emissor nas chaves dadas até o fim
bool rodar(const QList<int> &chaves, Rodada *r)
{
    Nfse::Emissor e(certificadoDeTeste(), kGrupo, kCompetencia);
    QObject::connect(&e, &Nfse::Emissor::progresso, [r](int chave, const QString &situacao, const QString &mensagem) {
        r->passos << std::make_tuple(chave, situacao, mensagem);
    });
    bool fim = false;
    QObject::connect(&e, &Nfse::Emissor::terminou, [r, &fim](int emitidas, int comProblema) {
        r->emitidas = emitidas;
        r->comProblema = comProblema;
        fim = true;
    });
    e.emitir(chaves);
    QElapsedTimer t;
    t.start();
    while (!fim && t.elapsed() < 60000)
        QTest::qWait(5);
    return fim;
}

QStringList situacoes(const Rodada &r)
{
    QStringList s;
    for (const auto &p : r.passos)
        s << std::get<1>(p);
    return s;
}

} // namespace

class TstEmissor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        confiarNaRaizDeTeste();
        Nfse::Emissor::definirMsPorSegundo(1); // as esperas de 10 a 40 s viram milissegundos
    }

    void listaVaziaTerminaLogo()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        Rodada r;
        QVERIFY(rodar({}, &r));
        QCOMPARE(r.emitidas, 0);
        QCOMPARE(r.comProblema, 0);
        QVERIFY(r.passos.isEmpty());
    }

    // Duas unidades emitidas, uma por vez, com os números 1 e 2 do teste; a DPS que chega à Sefin vale pelo
    // esquema e pela assinatura; a segunda rodada não manda nada de novo
    void emiteUmaPorVezENumera()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(2);
        QCOMPARE(cotas.size(), 2);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, kCompetencia, QStringLiteral("2")).isEmpty());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        int n = 0;
        sefin.rota("POST", QStringLiteral("/nfse"), [&n](const FakeSefin::Pedido &) {
            ++n;
            return FakeSefin::emitida(FakeSefin::chave(n), FakeSefin::nfseXml(FakeSefin::chave(n)));
        });

        Rodada r;
        QVERIFY(rodar(cotas, &r));
        QCOMPARE(r.emitidas, 2);
        QCOMPARE(r.comProblema, 0);
        QCOMPARE(situacoes(r), (QStringList{"enviando", "emitida", "enviando", "emitida"}));
        QCOMPARE(sefin.dps().size(), 2);
        for (const QByteArray &dps : sefin.dps()) {
            QVERIFY2(ConferirXml::esquemaDps(dps).isEmpty(), qPrintable(ConferirXml::esquemaDps(dps)));
            QVERIFY2(ConferirXml::assinatura(dps, QStringLiteral("infDPS")).isEmpty(),
                     qPrintable(ConferirXml::assinatura(dps, QStringLiteral("infDPS"))));
        }
        QCOMPARE(valor(QStringLiteral("SELECT group_concat(n_dps, ',') FROM (SELECT n_dps FROM nfse_notas ORDER BY id)")).toString(),
                 QStringLiteral("1,2"));
        QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM nfse_notas WHERE situacao = 'emitida' AND chave_acesso <> '' "
                                      "AND nfse_xml_gz_b64 <> '' AND dps_xml <> '' AND emitida_em <> ''"))
                     .toInt(),
                 2);
        QCOMPARE(Nfse::config(kGrupo).proximo_teste, 3);
        QCOMPARE(Nfse::config(kGrupo).proximo_producao, 1);

        Rodada outra;
        QVERIFY(rodar(cotas, &outra));
        QCOMPARE(outra.emitidas, 2);
        QCOMPARE(std::get<2>(outra.passos.value(0)), QStringLiteral("Já emitida."));
        QCOMPARE(sefin.dps().size(), 2);
    }

    // Cinco respostas sem definição: esperas de 10, 20, 30 e 40 s, tentativas 2 a 5, e a nota fica pendente; a
    // rodada seguinte consulta antes e, achada a nota, a confirma sem uma DPS nova
    void cincoPendentesEDepoisAConsulta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, kCompetencia, QStringLiteral("2")).isEmpty());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::erro(503, QStringLiteral("E999"), QStringLiteral("fora do ar")));
        sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("não há")));

        Rodada r;
        QVERIFY(rodar(cotas, &r));
        QCOMPARE(r.emitidas, 0);
        QCOMPARE(r.comProblema, 1);
        QStringList esperas;
        for (const auto &p : r.passos)
            if (std::get<1>(p) == QLatin1String("aguardando"))
                esperas << std::get<2>(p).section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(esperas, (QStringList{
                              "A Sefin não respondeu direito; tentando de novo em 10 s (tentativa 2 de 5).",
                              "A Sefin não respondeu direito; tentando de novo em 20 s (tentativa 3 de 5).",
                              "A Sefin não respondeu direito; tentando de novo em 30 s (tentativa 4 de 5).",
                              "A Sefin não respondeu direito; tentando de novo em 40 s (tentativa 5 de 5).",
                          }));
        QCOMPARE(situacoes(r).last(), QStringLiteral("pendente"));
        QCOMPARE(sefin.pedidos("POST", QStringLiteral("/nfse")).size(), 5);
        // o primeiro envio sem consulta; cada novo envio consulta antes (a nota estava pendente)
        QCOMPARE(sefin.pedidos("GET", QStringLiteral("/dps/")).size(), 4);
        QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM nfse_notas")).toInt(), 1);
        QCOMPARE(valor(QStringLiteral("SELECT situacao || '|' || n_dps FROM nfse_notas")).toString(), QStringLiteral("pendente|1"));

        // A Sefin tinha gerado a nota: a consulta a acha e a busca traz o XML
        sefin.limparRotas();
        sefin.limparPedidos();
        const QString chave = FakeSefin::chave(77);
        sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::dpsEncontrada(chave));
        sefin.rota("GET", QStringLiteral("/nfse/{chave}"), FakeSefin::nfse(FakeSefin::nfseXml(chave)));
        Rodada depois;
        QVERIFY(rodar(cotas, &depois));
        QCOMPARE(depois.emitidas, 1);
        QCOMPARE(std::get<2>(depois.passos.last()), QStringLiteral("Emitida (confirmada depois)."));
        QVERIFY(sefin.pedidos("POST", QStringLiteral("/nfse")).isEmpty());
        QCOMPARE(valor(QStringLiteral("SELECT situacao || '|' || n_dps || '|' || chave_acesso FROM nfse_notas")).toString(),
                 QStringLiteral("emitida|1|") + chave);
        QCOMPARE(Nfse::config(kGrupo).proximo_teste, 2);
    }

    // 409 e a consulta que diz 404: o número estava usado; a nota fica rejeitada sem número e a rodada
    // seguinte pega um número novo numa nota nova
    void numeroUsadoTrocaNaProxima()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, kCompetencia, QStringLiteral("2")).isEmpty());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::erro(409, QStringLiteral("E0014"), QStringLiteral("DPS já usada")));
        sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("não há")));
        Rodada r;
        QVERIFY(rodar(cotas, &r));
        QCOMPARE(r.comProblema, 1);
        QCOMPARE(situacoes(r).last(), QStringLiteral("rejeitada"));
        QVERIFY(std::get<2>(r.passos.last()).contains(QStringLiteral("O número da DPS já tinha sido usado")));
        QCOMPARE(valor(QStringLiteral("SELECT situacao || '|' || n_dps FROM nfse_notas")).toString(), QStringLiteral("rejeitada|"));

        sefin.limparRotas();
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(FakeSefin::chave(5), FakeSefin::nfseXml(FakeSefin::chave(5))));
        Rodada depois;
        QVERIFY(rodar(cotas, &depois));
        QCOMPARE(depois.emitidas, 1);
        QCOMPARE(valor(QStringLiteral("SELECT group_concat(situacao || ':' || n_dps, ',') FROM (SELECT * FROM nfse_notas ORDER BY id)"))
                     .toString(),
                 QStringLiteral("rejeitada:,emitida:2"));
    }

    // Uma nota cancelada fica; a linha é emitida de novo com outro número, numa nota nova
    void canceladaGanhaNotaNova()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, kCompetencia, QStringLiteral("2")).isEmpty());
        QVERIFY(exec(QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, competencia, ambiente, n_dps, situacao, "
                                    "chave_acesso) VALUES (?, ?, ?, '2', '1', 'cancelada', ?)"),
                     {kGrupo, cotas.at(0), kCompetencia, FakeSefin::chave(1)}));
        Nfse::Config c = Nfse::config(kGrupo);
        c.proximo_teste = 2;
        QVERIFY(Nfse::salvarConfig(c));
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(FakeSefin::chave(2), FakeSefin::nfseXml(FakeSefin::chave(2))));
        Rodada r;
        QVERIFY(rodar(cotas, &r));
        QCOMPARE(r.emitidas, 1);
        QCOMPARE(valor(QStringLiteral("SELECT group_concat(situacao || ':' || n_dps, ',') FROM (SELECT * FROM nfse_notas ORDER BY id)"))
                     .toString(),
                 QStringLiteral("cancelada:1,emitida:2"));
    }

    // A cota de 450 tem a nota nº 1 emitida, e depois dela entrou a multa de 75. A nota da diferença (nº 2) que foi
    // cancelada, recusada ou ficou sem resposta: a emissão seguinte manda de novo só os 75 (a nota nº 1 segue
    // valendo), nunca a linha inteira de 525, que cobraria os 450 duas vezes. Sem a multa, a linha volta a bater
    // com a nota nº 1 e nada sai.
    void diferencaQueNaoSaiuSegueSoADiferenca_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("comMulta");
        QTest::addColumn<QString>("notas"); // valor:situação:número de cada nota, na ordem
        QTest::addColumn<int>("enviadas");
        QTest::newRow("cancelada") << "cancelada" << "2" << true << "450:emitida:1 75:cancelada:2 75:emitida:3" << 1;
        QTest::newRow("recusada sem o número") << "rejeitada" << "" << true << "450:emitida:1 75:rejeitada: 75:emitida:3" << 1;
        QTest::newRow("recusada com o número") << "rejeitada" << "2" << true << "450:emitida:1 75:emitida:2" << 1;
        QTest::newRow("sem resposta") << "pendente" << "2" << true << "450:emitida:1 75:emitida:2" << 1;
        QTest::newRow("cancelada, a multa tirada") << "cancelada" << "2" << false << "450:emitida:1 75:cancelada:2" << 0;
    }
    void diferencaQueNaoSaiuSegueSoADiferenca()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, numero);
        QFETCH(bool, comMulta);
        QFETCH(QString, notas);
        QFETCH(int, enviadas);
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        QVERIFY(NfseDeTeste::notaEDiferenca(kGrupo, cotas.at(0), kCompetencia, situacao, numero, comMulta));
        Nfse::Config c = Nfse::config(kGrupo);
        c.proximo_teste = 3;
        QVERIFY(Nfse::salvarConfig(c));
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(FakeSefin::chave(3), FakeSefin::nfseXml(FakeSefin::chave(3))));
        sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("não há")));

        Rodada r;
        QVERIFY(rodar(cotas, &r));
        QCOMPARE(r.emitidas, 1);
        QCOMPARE(r.comProblema, 0);
        QCOMPARE(sefin.dps().size(), enviadas);
        if (enviadas > 0) {
            const QByteArray dps = sefin.dps().constFirst();
            QVERIFY2(dps.contains("<vServ>75.00</vServ>"), dps.constData());
            const QString descricao = valor(QStringLiteral("SELECT descricao FROM nfse_notas WHERE situacao = 'emitida' "
                                                           "ORDER BY id DESC LIMIT 1"))
                                          .toString();
            QVERIFY2(descricao.contains(QStringLiteral("Diferença da nota nº 1 (emitida com R$ 450,00; o mês soma R$ 525,00)")),
                     qPrintable(descricao));
        } else {
            QCOMPARE(std::get<2>(r.passos.value(0)), QStringLiteral("Já emitida."));
        }
        QCOMPARE(valor(QStringLiteral("SELECT group_concat(CAST(valor AS TEXT) || ':' || situacao || ':' || n_dps, ' ') FROM "
                                      "(SELECT * FROM nfse_notas ORDER BY id)"))
                     .toString(),
                 notas);
    }

    // As gravações que falham: o contador que não se grava recusa a linha antes de tudo (sem nota e sem envio);
    // a DPS que não se guarda não é enviada
    void gravacoesQueFalham()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, kCompetencia, QStringLiteral("2")).isEmpty());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(FakeSefin::chave(3), FakeSefin::nfseXml(FakeSefin::chave(3))));

        QVERIFY(exec(QStringLiteral("CREATE TRIGGER sem_contador BEFORE INSERT ON nfse_config BEGIN "
                                    "SELECT RAISE(ABORT, 'contador travado'); END")));
        Rodada r;
        QVERIFY(rodar(cotas, &r));
        QCOMPARE(r.comProblema, 1);
        QCOMPARE(situacoes(r), QStringList{"rejeitada"});
        QVERIFY(std::get<2>(r.passos.last()).startsWith(QStringLiteral("Erro ao gravar no banco: ")));
        QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM nfse_notas")).toInt(), 0);
        QVERIFY(sefin.pedidos().isEmpty());
        QVERIFY(exec(QStringLiteral("DROP TRIGGER sem_contador")));

        QVERIFY(exec(QStringLiteral("CREATE TRIGGER sem_dps BEFORE UPDATE OF dps_xml ON nfse_notas BEGIN "
                                    "SELECT RAISE(ABORT, 'disco cheio'); END")));
        Rodada dps;
        QVERIFY(rodar(cotas, &dps));
        QCOMPARE(dps.comProblema, 1);
        QCOMPARE(situacoes(dps).last(), QStringLiteral("rejeitada"));
        QVERIFY2(std::get<2>(dps.passos.last()).contains(QStringLiteral("disco cheio")), qPrintable(std::get<2>(dps.passos.last())));
        QVERIFY(sefin.pedidos("POST", QStringLiteral("/nfse")).isEmpty());
    }

    // A Sefin emite, mas o resultado não grava aqui: a linha não diz "emitida" (a nota não estaria na tela nem
    // no e-mail), fica pendente com o número, e a rodada seguinte consulta a Sefin e a guarda sem uma DPS nova
    void emitidaQueNaoGravaFicaPendente()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        const QString chave = FakeSefin::chave(5);
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::emitida(chave, FakeSefin::nfseXml(chave)));
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER sem_resultado BEFORE UPDATE OF situacao ON nfse_notas "
                                    "WHEN NEW.situacao = 'emitida' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        Rodada r;
        QVERIFY(rodar(cotas, &r));
        QCOMPARE(r.emitidas, 0);
        QCOMPARE(r.comProblema, 1);
        QCOMPARE(situacoes(r), (QStringList{"enviando", "pendente"}));
        const QString texto = std::get<2>(r.passos.last());
        QVERIFY2(texto.startsWith(QStringLiteral("A Sefin emitiu a nota, mas ela não ficou gravada neste computador: ")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("disco cheio")));
        QVERIFY(texto.endsWith(QStringLiteral("\nEmita de novo: antes de mandar, a nota é consultada na Sefin e guardada.")));
        QCOMPARE(valor(QStringLiteral("SELECT situacao || '|' || n_dps || '|' || chave_acesso FROM nfse_notas")).toString(),
                 QStringLiteral("pendente|1|"));

        QVERIFY(exec(QStringLiteral("DROP TRIGGER sem_resultado")));
        sefin.limparRotas();
        sefin.limparPedidos();
        sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::dpsEncontrada(chave));
        sefin.rota("GET", QStringLiteral("/nfse/{chave}"), FakeSefin::nfse(FakeSefin::nfseXml(chave)));
        Rodada depois;
        QVERIFY(rodar(cotas, &depois));
        QCOMPARE(depois.emitidas, 1);
        QVERIFY(sefin.pedidos("POST", QStringLiteral("/nfse")).isEmpty());
        QCOMPARE(valor(QStringLiteral("SELECT situacao || '|' || n_dps || '|' || chave_acesso FROM nfse_notas")).toString(),
                 QStringLiteral("emitida|1|") + chave);
    }

    // Depois de um 409, a consulta traz a chave de outra nota deste programa: o número estava usado por ela;
    // a chave não é copiada e o número sai da nota
    void chaveDeOutraNotaEhNumeroUsado()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(2);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, kCompetencia, QStringLiteral("2")).isEmpty());
        const QString chave = FakeSefin::chave(9);
        QVERIFY(exec(QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, competencia, ambiente, n_dps, situacao, "
                                    "chave_acesso) VALUES (?, ?, ?, '2', '1', 'emitida', ?)"),
                     {kGrupo, cotas.at(0), kCompetencia, chave}));
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::erro(409, QStringLiteral("E0014"), QStringLiteral("DPS já usada")));
        sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::dpsEncontrada(chave));
        sefin.rota("GET", QStringLiteral("/nfse/{chave}"), FakeSefin::nfse(FakeSefin::nfseXml(chave)));
        Rodada r;
        QVERIFY(rodar({cotas.at(1)}, &r));
        QCOMPARE(r.comProblema, 1);
        QCOMPARE(situacoes(r).last(), QStringLiteral("rejeitada"));
        QCOMPARE(valor(QStringLiteral("SELECT situacao || '|' || n_dps || '|' || chave_acesso FROM nfse_notas WHERE id_cota = ?"),
                       {cotas.at(1)})
                     .toString(),
                 QStringLiteral("rejeitada||"));
    }

    // Emitir pede o nível de alterar da nota fiscal: com o de ver, cada linha sai recusada sem nota nem envio
    void emitirPedeNivelDeAlterar()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(2);
        QCOMPARE(cotas.size(), 2);
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("nfse"), 1));
        Rodada r;
        QVERIFY(rodar(cotas, &r));
        QCOMPARE(r.emitidas, 0);
        QCOMPARE(r.comProblema, 2);
        QCOMPARE(situacoes(r), (QStringList{"rejeitada", "rejeitada"}));
        QCOMPARE(std::get<2>(r.passos.value(0)),
                 QStringLiteral("O seu usuário não pode alterar em Nota fiscal. Fale com o administrador do tarvelo."));
        QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM nfse_notas")).toInt(), 0);
        QCOMPARE(sefin.conexoesCifradas(), 0);
        QCOMPARE(Nfse::config(kGrupo).proximo_teste, 1);
        Usuarios::sair();
    }
};

QTEST_MAIN(TstEmissor)
#include "tst_emissor.moc"

// Vários computadores da mesma imobiliária, cada um no seu processo (o computador_rede, com a
// biblioteca de verdade e pasta e casa próprias), contra um serviço de sincronização falso só. Depois
// de editarem em ordem sorteada e sincronizarem até assentar, todas as tabelas sincronizadas têm de
// estar iguais em todos, lidas pelo sqlite3 da linha de comando.
#include "FakeSync.h"

#include "banco/SyncLocal.h"
#include "rede/SyncLotes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QByteArray kChave = QByteArray::fromHex("00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210");
constexpr int kFaixa = 10000000; // as linhas do computador n começam em n * 10.000.000
constexpr int kAluguel = kFaixa + 2;
const QString kRotuloDoAluguel = QStringLiteral("Lançamento \"Aluguel 11/2026\"");

// Um computador da rede: o processo, a pasta de dados e a casa dele
class Computador
{
public:
    Computador(int numero, const QString &raiz, const FakeWebApi &api)
        : numero(numero)
        , pasta(raiz + QStringLiteral("/computador-%1").arg(numero))
        , m_endereco(api.endereco())
    {
        QDir().mkpath(pasta + QStringLiteral("/casa/run"));
        QFile::setPermissions(pasta + QStringLiteral("/casa/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Computador() { matar(); }

    bool iniciar()
    {
        m_saida.clear();
        m_processo = std::make_unique<QProcess>();
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("TARVELO_API"), m_endereco);
        amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        amb.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/tarvelo-sem-dbus"));
        amb.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta + QStringLiteral("/casa/config"));
        amb.insert(QStringLiteral("XDG_DATA_HOME"), pasta + QStringLiteral("/casa/dados"));
        amb.insert(QStringLiteral("XDG_CACHE_HOME"), pasta + QStringLiteral("/casa/cache"));
        amb.insert(QStringLiteral("XDG_RUNTIME_DIR"), pasta + QStringLiteral("/casa/run"));
        m_processo->setProcessEnvironment(amb);
        m_processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo->start(QStringLiteral(TARVELO_COMPUTADOR_REDE), {pasta});
        return resposta(60000) == QLatin1String("pronto");
    }

    // Manda um comando e espera a linha da resposta, atendendo o serviço falso enquanto isso
    QString comando(const QString &linha, int limiteMs = 120000)
    {
        mandar(linha);
        return resposta(limiteMs);
    }
    void mandar(const QString &linha) { m_processo->write(linha.toUtf8() + '\n'); }
    QString resposta(int limiteMs = 120000)
    {
        (void)QTest::qWaitFor(
            [this] {
                m_saida += m_processo->readAllStandardOutput();
                return m_saida.contains('\n') || m_processo->state() == QProcess::NotRunning;
            },
            limiteMs);
        const qsizetype fim = m_saida.indexOf('\n');
        if (fim < 0)
            return QStringLiteral("<sem resposta>");
        const QString linha = QString::fromUtf8(m_saida.left(fim));
        m_saida.remove(0, fim + 1);
        return linha;
    }

    void matar()
    {
        if (m_processo && m_processo->state() != QProcess::NotRunning) {
            m_processo->kill(); // SIGKILL: nada se fecha direito
            m_processo->waitForFinished(10000);
        }
    }
    bool sair()
    {
        const bool ok = comando(QStringLiteral("sair")) == QLatin1String("ok");
        m_processo->waitForFinished(30000);
        return ok;
    }

    // ultima_seq, mudanças não empacotadas e lotes não confirmados
    QList<long long> estado()
    {
        const QStringList partes = comando(QStringLiteral("estado")).split(QLatin1Char(' '));
        if (partes.size() != 4 || partes.first() != QLatin1String("ok"))
            return {};
        return {partes.at(1).toLongLong(), partes.at(2).toLongLong(), partes.at(3).toLongLong()};
    }

    QString banco() const { return pasta + QStringLiteral("/db/tarvelo.db"); }

    const int numero;
    const QString pasta;

private:
    QString m_endereco;
    std::unique_ptr<QProcess> m_processo;
    QByteArray m_saida;
};

// O conteúdo canônico das tabelas sincronizadas de um banco, pelo sqlite3: linhas ordenadas por tabela
QString despejo(const QString &banco)
{
    QString script = QStringLiteral(".mode quote\n");
    for (const QString &tabela : SyncLocal::tabelasSincronizadas()) {
        script += QStringLiteral(".print '== %1'\n").arg(tabela);
        if (tabela == QLatin1String("meu_cadastro"))
            script += QStringLiteral("SELECT %1 FROM meu_cadastro ORDER BY id;\n")
                          .arg(SyncLocal::colunasDoMeuCadastro().join(QStringLiteral(", ")));
        else
            script += QStringLiteral("SELECT * FROM %1;\n").arg(tabela);
    }
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), banco});
    sqlite.write(script.toUtf8());
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
        return QStringLiteral("<sqlite3 falhou: ") + QString::fromUtf8(sqlite.readAllStandardError()) + QLatin1Char('>');
    // Cada tabela com as linhas em ordem (a ordem física pode diferir de um banco para outro)
    QString saida;
    QStringList linhas;
    const auto fecharTabela = [&] {
        linhas.sort();
        saida += linhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
        linhas.clear();
    };
    for (const QString &linha : QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (linha.startsWith(QLatin1String("== "))) {
            fecharTabela();
            saida += linha + QLatin1Char('\n');
        } else if (!linha.isEmpty()) {
            linhas.append(linha);
        }
    }
    fecharTabela();
    return saida;
}

// A primeira diferença entre dois despejos, para a mensagem da falha
// A saída do sqlite3 (somente leitura) para os comandos dados
QString consultar(const QString &banco, const QString &sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), banco, sql});
    if (!sqlite.waitForFinished(30000) || sqlite.exitCode() != 0)
        return QStringLiteral("<sqlite3 falhou: ") + QString::fromUtf8(sqlite.readAllStandardError()) + QLatin1Char('>');
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

QString primeiraDiferenca(const QString &a, const QString &b)
{
    const QStringList la = a.split(QLatin1Char('\n'));
    const QStringList lb = b.split(QLatin1Char('\n'));
    QString tabela;
    for (int i = 0; i < qMax(la.size(), lb.size()); ++i) {
        const QString x = la.value(i), y = lb.value(i);
        if (x.startsWith(QLatin1String("== ")))
            tabela = x;
        if (x != y)
            return QStringLiteral("%1, linha %2:\n  %3\n  %4").arg(tabela).arg(i).arg(x.left(300), y.left(300));
    }
    return QString();
}

} // namespace

class TstVariosComputadores : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void assentam_data();
    void assentam();
    void mortoNoMeioDaAplicacao();
    void doisRecebemOMesmoAluguel_data();
    void doisRecebemOMesmoAluguel();
    void recebimentoEValor_data();
    void recebimentoEValor();
    void valorMudadoEmDoisERecebidoEmUm_data();
    void valorMudadoEmDoisERecebidoEmUm();
    void restanteDeRecebimentoQueNaoValeu();
    void acertoDaRescisaoChegaInteiro_data();
    void acertoDaRescisaoChegaInteiro();
    void acertoERecebimentoForaDoAr_data();
    void acertoERecebimentoForaDoAr();
    void acertoDesfeitoNaReabertura_data();
    void acertoDesfeitoNaReabertura();
    void mudancaDoRecebimentoQueNaoValeu_data();
    void mudancaDoRecebimentoQueNaoValeu();
    void loteGrandeDemaisSaiEmPartes_data();
    void loteGrandeDemaisSaiEmPartes();
    void revogadoVoltaPorPedido();
    void fotoComMudancasNaoEnviadas_data();
    void fotoComMudancasNaoEnviadas();

private:
    void montar(int quantos);
    // Montados, com o aluguel de R$ 1.000,00 (kAluguel) de uma inquilina criado no 1 e já em todos
    void montarComUmAluguel(int quantos);
    // Os despejos de todos os computadores (que saem) iguais ao do primeiro; devolve o do primeiro
    QString todosIguais();
    // Os dois, fora do ar, tentam sincronizar sem conexão; de volta, sincroniza primeiro um, depois o
    // outro, e todos assentam
    void voltarNaOrdem(Computador &antes, Computador &depois);
    // O contrato 7 do acerto da rescisão, criado no 1 e já em todos: aluguel de R$ 1.730,00, junho (kFaixa + 10) e
    // julho (kFaixa + 11) em aberto, agosto (kFaixa + 12) pago
    void montarOContratoDoAcerto(Computador &um);
    // Montados, com uma pessoa "Base" (kFaixa + 1) criada no 1 e já em todos
    void montarComUmaPessoa(int quantos);
    // Os computadores dados ficam sem conexão (os pedidos deles caem no caminho) até a próxima chamada
    void foraDoAr(const QSet<int> &numeros);
    // Ciclos em todos, em ordem sorteada, até todos estarem no último número do servidor, sem nada a mandar
    bool assentar(QString *porque);
    QString editar(Computador &c, int passo);

    std::unique_ptr<QTemporaryDir> m_raiz;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeSync> m_sync;
    QList<std::shared_ptr<Computador>> m_computadores;
    QRandomGenerator m_sorte;
    int m_proximaLinha = 1;
};

void TstVariosComputadores::init()
{
    m_raiz = std::make_unique<QTemporaryDir>();
    QVERIFY(m_raiz->isValid());
    m_api = std::make_unique<FakeWebApi>();
    QVERIFY(m_api->ouvindo());
    m_sync = std::make_unique<FakeSync>(*m_api);
    m_proximaLinha = 1;
}

void TstVariosComputadores::cleanup()
{
    // Os ganchos de falha olham variáveis do teste que já acabou
    if (m_api)
        m_api->descartarPedidos({});
    if (m_sync)
        m_sync->mexerNosLotes = {};
    m_computadores.clear();
    m_sync.reset();
    m_api.reset();
    m_raiz.reset();
}

void TstVariosComputadores::montar(int quantos)
{
    m_computadores.clear();
    m_sync->computadores.clear();
    for (int n = 1; n <= quantos; ++n) {
        const QByteArray token = "tok-" + QByteArray::number(n);
        m_sync->computadores.append({n, QStringLiteral("Computador %1").arg(n), token, true, {}});
        auto c = std::make_shared<Computador>(n, m_raiz->path(), *m_api);
        QVERIFY2(c->iniciar(), "o computador_rede não partiu");
        const QString r = c->comando(QStringLiteral("entrar %1 %2 %3 Computador %1").arg(n).arg(QString::fromLatin1(token),
                                                                                                  QString::fromLatin1(kChave.toHex())));
        QCOMPARE(r, QStringLiteral("ok ") + QString::fromLatin1(token));
        m_computadores.append(c);
    }
    m_sync->responsavel = 1;
}

void TstVariosComputadores::montarComUmaPessoa(int quantos)
{
    montar(quantos);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_computadores.first()->comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Base')").arg(kFaixa + 1)),
             QStringLiteral("ok 1"));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
}

void TstVariosComputadores::montarComUmAluguel(int quantos)
{
    montar(quantos);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.first();
    QCOMPARE(um.comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Inquilina')").arg(kFaixa + 1)),
             QStringLiteral("ok 1"));
    // Sem multa nem juros: o aluguel vence antes do dia do recebimento, e o restante de um parcial fica no valor
    QCOMPARE(um.comando(QStringLiteral("sql INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) "
                                       "VALUES (7, 0, 0, 0)")),
             QStringLiteral("ok 1"));
    QCOMPARE(um.comando(QStringLiteral("sql INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, "
                                       "valor, vencimento, situacao) VALUES (%1, '2026-11', %2, 7, 'aluguel', "
                                       "'Aluguel 11/2026', 1000, '2026-12-10', 'aberto')")
                         .arg(kAluguel)
                         .arg(kFaixa + 1)),
             QStringLiteral("ok 1"));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
}

QString TstVariosComputadores::todosIguais()
{
    QStringList despejos;
    for (const auto &c : std::as_const(m_computadores)) {
        if (!c->sair()) {
            QTest::qFail(qPrintable(QStringLiteral("o computador %1 não saiu").arg(c->numero)), __FILE__, __LINE__);
            return QString();
        }
        despejos << despejo(c->banco());
    }
    for (int i = 1; i < despejos.size(); ++i)
        if (despejos.at(i) != despejos.first()) {
            QTest::qFail(qPrintable(QStringLiteral("computador %1 difere do 1: ").arg(i + 1)
                                    + primeiraDiferenca(despejos.first(), despejos.at(i))),
                         __FILE__, __LINE__);
            return QString();
        }
    return despejos.first();
}

void TstVariosComputadores::voltarNaOrdem(Computador &antes, Computador &depois)
{
    for (Computador *c : {&antes, &depois}) {
        const QString semConexao = c->comando(QStringLiteral("ciclo"));
        QVERIFY2(semConexao.startsWith(QStringLiteral("falha Sem conexão")), qPrintable(semConexao));
    }
    foraDoAr({});
    QCOMPARE(antes.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QCOMPARE(depois.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
}

bool TstVariosComputadores::assentar(QString *porque)
{
    for (int rodada = 0; rodada < 12; ++rodada) {
        QList<std::shared_ptr<Computador>> ordem = m_computadores;
        std::shuffle(ordem.begin(), ordem.end(), m_sorte);
        QHash<int, QString> ciclos;
        for (const auto &c : std::as_const(ordem))
            ciclos.insert(c->numero, c->comando(QStringLiteral("ciclo")));
        bool todos = true;
        for (const auto &c : std::as_const(m_computadores)) {
            const QList<long long> e = c->estado();
            if (e != QList<long long>{m_sync->ultimaSeq, 0, 0}) {
                todos = false;
                *porque = QStringLiteral("computador %1: ultima_seq, mudanças e não confirmados = %2 %3 %4 (servidor em %5); "
                                         "o último ciclo: %6")
                              .arg(c->numero)
                              .arg(e.value(0))
                              .arg(e.value(1))
                              .arg(e.value(2))
                              .arg(m_sync->ultimaSeq)
                              .arg(ciclos.value(c->numero));
            }
        }
        if (todos)
            return true;
    }
    return false;
}

// Uma edição sorteada: inclusão na faixa do computador, troca do nome ou da cidade de uma pessoa
// qualquer, ou a exclusão dela
QString TstVariosComputadores::editar(Computador &c, int passo)
{
    const quint32 sorteio = m_sorte.bounded(100);
    const quint32 qual = m_sorte.bounded(1000);
    const QString alguem =
        QStringLiteral("(SELECT id FROM pessoas ORDER BY id LIMIT 1 OFFSET (%1 % MAX(1, (SELECT COUNT(*) FROM pessoas))))").arg(qual);
    if (sorteio < 35)
        return QStringLiteral("sql INSERT INTO pessoas (id, nome, cidade) VALUES (%1, 'Pessoa %1', 'Cidade %2')")
            .arg(c.numero * kFaixa + m_proximaLinha++)
            .arg(passo);
    if (sorteio < 60)
        return QStringLiteral("sql UPDATE pessoas SET nome = 'Nome %1 do %2' WHERE id = %3").arg(passo).arg(c.numero).arg(alguem);
    if (sorteio < 85)
        return QStringLiteral("sql UPDATE pessoas SET cidade = 'Cidade %1 do %2' WHERE id = %3").arg(passo).arg(c.numero).arg(alguem);
    return QStringLiteral("sql DELETE FROM pessoas WHERE id = %1").arg(alguem);
}

void TstVariosComputadores::assentam_data()
{
    QTest::addColumn<int>("quantos");
    QTest::addColumn<bool>("falhas");
    QTest::addColumn<quint32>("semente");

    QTest::newRow("dois computadores") << 2 << false << 17u;
    QTest::newRow("três computadores") << 3 << false << 29u;
    QTest::newRow("três, com conexões caindo") << 3 << true << 43u;
}

void TstVariosComputadores::assentam()
{
    QFETCH(int, quantos);
    QFETCH(bool, falhas);
    QFETCH(quint32, semente);
    // TARVELO_SEMENTE troca as sementes, para procurar outros casos à mão
    m_sorte.seed(semente + qEnvironmentVariableIntValue("TARVELO_SEMENTE"));
    montar(quantos);
    if (QTest::currentTestFailed())
        return;

    // Uma base comum: o primeiro cria, todos recebem
    Computador &primeiro = *m_computadores.first();
    for (int i = 0; i < 12; ++i)
        QCOMPARE(primeiro.comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Base %2')")
                                      .arg(kFaixa + m_proximaLinha++)
                                      .arg(i)),
                 QStringLiteral("ok 1"));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));

    // Os choques de propósito: o mesmo login e o mesmo repasse criados em dois computadores, o
    // cadastro da imobiliária mudado em dois
    for (int i = 0; i < 2; ++i) {
        Computador &c = *m_computadores.at(i);
        QCOMPARE(c.comando(QStringLiteral("sql INSERT INTO usuarios (id, login, nome) VALUES (%1, 'ana', 'Ana do %2')")
                               .arg(c.numero * kFaixa + m_proximaLinha++)
                               .arg(c.numero))
                     .left(2),
                 QStringLiteral("ok"));
        QCOMPARE(c.comando(QStringLiteral("sql INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, valor) "
                                          "VALUES (%1, '2026-12', 7, 9, %2)")
                               .arg(c.numero * kFaixa + m_proximaLinha++)
                               .arg(100 * c.numero))
                     .left(2),
                 QStringLiteral("ok"));
        QCOMPARE(c.comando(QStringLiteral("sql UPDATE meu_cadastro SET nome = 'Imobiliária do %1', cidade = 'Cidade %1'").arg(c.numero))
                     .left(2),
                 QStringLiteral("ok"));
    }

    int caidos = 0, perdidos = 0, cortados = 0;
    int envios = 0, guardados = 0, descidas = 0;
    if (falhas) {
        // Envios que caem no caminho (um em três), respostas que se perdem depois de guardadas (um em
        // três dos que chegam), lotes que descem pela metade (um em três)
        m_api->descartarPedidos([&](const FakeWebApi::Pedido &p) {
            const bool cai = p.metodo == "POST" && p.caminho == QLatin1String("/v1/sync/lotes") && ++envios % 3 == 1;
            caidos += cai;
            return cai;
        });
        m_sync->mexerNosLotes = [&](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r) {
            if (p.metodo == "POST" && p.caminho == QLatin1String("/v1/sync/lotes") && ++guardados % 3 == 1) {
                r->fecharSemResponder = true;
                ++perdidos;
            } else if (p.metodo == "GET" && p.caminho.startsWith(QLatin1String("/v1/sync/lotes/")) && ++descidas % 3 == 1) {
                r->cortarCorpoEm = r->corpo.size() / 3;
                ++cortados;
            }
        };
    }

    // Rodadas de edição em ordem sorteada, com ciclos no meio
    for (int rodada = 1; rodada <= 6; ++rodada) {
        QList<std::shared_ptr<Computador>> ordem = m_computadores;
        std::shuffle(ordem.begin(), ordem.end(), m_sorte);
        for (const auto &c : std::as_const(ordem)) {
            const int edicoes = 1 + int(m_sorte.bounded(5));
            for (int e = 0; e < edicoes; ++e) {
                const QString r = c->comando(editar(*c, rodada * 10 + e));
                QVERIFY2(r.startsWith(QLatin1String("ok")), qPrintable(r));
            }
            if (m_sorte.bounded(3) != 0)
                c->comando(QStringLiteral("ciclo"));
        }
    }

    m_api->descartarPedidos({});
    m_sync->mexerNosLotes = {};
    if (falhas)
        QVERIFY2(caidos > 0 && perdidos > 0 && cortados > 0,
                 qPrintable(QStringLiteral("caídos %1, perdidos %2, cortados %3").arg(caidos).arg(perdidos).arg(cortados)));
    QVERIFY2(assentar(&porque), qPrintable(porque));

    // Cada lote guardado uma vez só
    QSet<QString> ids;
    for (const FakeSync::Lote &l : std::as_const(m_sync->lotes))
        QVERIFY2(!ids.contains(l.loteId) || l.loteId.isEmpty(), qPrintable(l.loteId));

    QStringList despejos;
    for (const auto &c : std::as_const(m_computadores)) {
        QVERIFY(c->sair());
        despejos << despejo(c->banco());
    }
    QVERIFY2(despejos.first().count(QLatin1Char('\n')) > 60, qPrintable(despejos.first().left(500)));
    // As duas Anas ficam, uma com o login trocado; o repasse feito em dois fica um só
    const QString &d = despejos.first();
    const QString usuarios = d.mid(d.indexOf(QStringLiteral("== usuarios\n")));
    QVERIFY2(usuarios.contains(QStringLiteral("'ana'")) && usuarios.contains(QStringLiteral("'ana (")), qPrintable(usuarios.left(400)));
    QCOMPARE(d.count(QStringLiteral(",'2026-12',7,9,")), 1);
    for (int i = 1; i < despejos.size(); ++i)
        QVERIFY2(despejos.at(i) == despejos.first(),
                 qPrintable(QStringLiteral("computador %1 difere do 1: ").arg(i + 1) + primeiraDiferenca(despejos.first(), despejos.at(i))));
}

// Um computador morto (kill -9) enquanto aplica um lote grande: ao voltar, cada mudança está lá uma vez
// e o último número aplicado é o último do servidor
void TstVariosComputadores::mortoNoMeioDaAplicacao()
{
    m_sorte.seed(7);
    montar(2);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    constexpr int kLinhas = 20000;
    QCOMPARE(um.comando(QStringLiteral("sql WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                       "INSERT INTO pessoas (id, nome, observacoes) SELECT %2 + x, 'Grande ' || x, "
                                       "printf('%.300c', 'o') FROM n")
                            .arg(kLinhas)
                            .arg(kFaixa)),
             QStringLiteral("ok %1").arg(kLinhas));
    QCOMPARE(um.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QVERIFY(m_sync->lotes.size() >= 2);

    // O 2 morre logo depois de receber o primeiro lote grande, no meio da aplicação (ou perto dela)
    bool morto = false;
    m_sync->mexerNosLotes = [&](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *) {
        if (!morto && p.metodo == "GET" && p.caminho.startsWith(QLatin1String("/v1/sync/lotes/")) && p.cabecalho("X-Computador") == "2") {
            morto = true;
            QTimer::singleShot(50, [&dois] { dois.matar(); });
        }
    };
    dois.mandar(QStringLiteral("ciclo"));
    QVERIFY(QTest::qWaitFor([&morto] { return morto; }, 60000));
    dois.resposta(30000);
    m_sync->mexerNosLotes = {};

    QVERIFY2(dois.iniciar(), "o computador_rede não voltou");
    // Morto no meio, o banco tem exatamente os lotes até o último número aplicado: nenhum lote pela metade
    const long long aplicado = dois.estado().value(0, -1);
    QVERIFY(aplicado >= 0 && aplicado < m_sync->ultimaSeq);
    int esperadas = 0;
    for (const FakeSync::Lote &l : std::as_const(m_sync->lotes))
        if (l.seq <= aplicado)
            esperadas += int(QJsonDocument::fromJson(SyncLotes::decifrar(l.corpo, kChave)).object().value("mudancas").toArray().size());
    QProcess contar;
    contar.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), dois.banco(), QStringLiteral("SELECT COUNT(*) FROM pessoas")});
    QVERIFY(contar.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(contar.readAllStandardOutput()).trimmed(), QString::number(esperadas));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
    const QString contagem = QStringLiteral("sql SELECT 1");
    QCOMPARE(dois.comando(contagem).left(2), QStringLiteral("ok"));
    const QString a = (um.sair(), despejo(um.banco()));
    const QString b = (dois.sair(), despejo(dois.banco()));
    QVERIFY2(a == b, qPrintable(primeiraDiferenca(a, b)));
    QCOMPARE(a.count(QStringLiteral("'Grande ")), kLinhas);
}

void TstVariosComputadores::foraDoAr(const QSet<int> &numeros)
{
    if (numeros.isEmpty()) {
        m_api->descartarPedidos({});
        return;
    }
    m_api->descartarPedidos([numeros](const FakeWebApi::Pedido &p) {
        return numeros.contains(p.cabecalho("X-Computador").toInt());
    });
}

// O mesmo aluguel de R$ 1.000,00 recebido em dois computadores fora do ar: no 1 inteiro, no 2 em parte
// (R$ 600,00, com R$ 400,00 que ficam em aberto como restante). Vale inteiro o recebimento que chega
// primeiro ao servidor, nos três computadores; o outro sai com o restante dele (nunca R$ 1.400,00
// cobrados), e quem o fez fica sabendo qual ficou e quanto devolver ou conferir.
void TstVariosComputadores::doisRecebemOMesmoAluguel_data()
{
    QTest::addColumn<int>("primeiro"); // quem sincroniza primeiro

    QTest::newRow("o parcial chega antes") << 2;
    QTest::newRow("o inteiro chega antes") << 1;
}

void TstVariosComputadores::doisRecebemOMesmoAluguel()
{
    QFETCH(int, primeiro);
    m_sorte.seed(11);
    montarComUmAluguel(3);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    Computador &tres = *m_computadores.at(2);
    const int aluguel = kAluguel;

    // Fora do ar, cada um recebe o aluguel do seu jeito (e tenta sincronizar, sem conexão)
    foraDoAr({1, 2});
    const QDate dia1 = QDate::currentDate().addDays(-1), dia2 = QDate::currentDate().addDays(-2);
    QCOMPARE(um.comando(QStringLiteral("receber %1 %2 100000 pix").arg(aluguel).arg(dia1.toString(Qt::ISODate))),
             QStringLiteral("ok 0"));
    const QString r2 = dois.comando(QStringLiteral("receber %1 %2 60000 dinheiro").arg(aluguel).arg(dia2.toString(Qt::ISODate)));
    QVERIFY2(r2.startsWith(QLatin1String("ok ")) && r2 != QLatin1String("ok 0"), qPrintable(r2));
    Computador &antes = primeiro == 1 ? um : dois;
    Computador &depois = primeiro == 1 ? dois : um;
    voltarNaOrdem(antes, depois);
    if (QTest::currentTestFailed())
        return;

    // Quem perdeu sabe qual recebimento ficou e quanto devolver ou conferir
    const QString rotulo = QStringLiteral("Lançamento \"Aluguel 11/2026\"");
    const QString pix = QStringLiteral("R$ 1.000,00 em ") + dia1.toString(QStringLiteral("dd/MM/yyyy"));
    const QString dinheiro = QStringLiteral("R$ 600,00 em ") + dia2.toString(QStringLiteral("dd/MM/yyyy"));
    const QString desfeito =
        primeiro == 2
            ? rotulo + QStringLiteral(": recebido também no computador \"Computador 2\", que sincronizou antes. Ficou o "
                                      "recebimento de lá (") + dinheiro + QStringLiteral(", com R$ 400,00 ainda em aberto). "
                                      "O recebimento feito aqui (") + pix + QStringLiteral(") foi desfeito: devolva ou "
                                      "confira os R$ 1.000,00 recebidos aqui.")
            : rotulo + QStringLiteral(": recebido também no computador \"Computador 1\", que sincronizou antes. Ficou o "
                                      "recebimento de lá (") + pix + QStringLiteral("). O recebimento feito aqui (")
                  + dinheiro + QStringLiteral(") foi desfeito: devolva ou confira os R$ 600,00 recebidos aqui.");
    const QString disse = depois.comando(QStringLiteral("avisos"));
    QVERIFY2(disse == QStringLiteral("ok ") + desfeito, qPrintable(disse + QLatin1Char('\n') + desfeito));
    // O recebimento desfeito não chegou a sair: os outros dois não têm o que contar
    QCOMPARE(antes.comando(QStringLiteral("avisos")), QStringLiteral("ok "));
    QCOMPARE(tres.comando(QStringLiteral("avisos")), QStringLiteral("ok "));

    // Os três iguais, com um recebimento só de pé: R$ 1.000,00 cobrados ao todo
    todosIguais();
    if (QTest::currentTestFailed())
        return;
    const QString linhas =
        consultar(um.banco(), QStringLiteral("SELECT printf('%.2f|%.2f|%s|%s|%s', valor, valor_pago, situacao, forma_pagamento, "
                                             "pago_em) FROM lancamentos WHERE id = %1; SELECT count(*), printf('%.2f', "
                                             "total(valor)) FROM lancamentos WHERE id_origem = %1 AND situacao = 'aberto'")
                                  .arg(aluguel));
    if (primeiro == 2)
        QCOMPARE(linhas, QStringLiteral("600.00|600.00|pago|dinheiro|%1\n1|400.00").arg(dia2.toString(Qt::ISODate)));
    else
        QCOMPARE(linhas, QStringLiteral("1000.00|1000.00|pago|pix|%1\n0|0.00").arg(dia1.toString(Qt::ISODate)));

    // O recebimento que ficou foi numa mudança só do lançamento (o pago e o valor juntos), com o restante
    // logo atrás no mesmo lote; o que saiu nem chegou a ir
    int recebimentos = 0;
    for (const FakeSync::Lote &l : std::as_const(m_sync->lotes)) {
        const QJsonArray mudancas = QJsonDocument::fromJson(SyncLotes::decifrar(l.corpo, kChave)).object().value("mudancas").toArray();
        for (qsizetype i = 0; i < mudancas.size(); ++i) {
            const QJsonObject m = mudancas.at(i).toObject();
            if (m.value("t") != QLatin1String("lancamentos") || m.value("o") != QLatin1String("u")
                || m.value("k").toObject().value("id").toInt() != aluguel)
                continue;
            ++recebimentos;
            QCOMPARE(l.computador, primeiro);
            const QJsonObject c = m.value("c").toObject();
            QCOMPARE(c.value("situacao").toString(), QStringLiteral("pago"));
            QCOMPARE(c.value("valor_pago").toDouble(), primeiro == 2 ? 600.0 : 1000.0);
            if (primeiro == 1) {
                QVERIFY(!c.contains("valor"));
                continue;
            }
            QCOMPARE(c.value("valor").toDouble(), 600.0);
            const QJsonObject resto = mudancas.at(i + 1).toObject();
            QCOMPARE(resto.value("o").toString(), QStringLiteral("i"));
            QCOMPARE(resto.value("c").toObject().value("id_origem").toInt(), aluguel);
            QCOMPARE(resto.value("c").toObject().value("valor").toDouble(), 400.0);
        }
    }
    QCOMPARE(recebimentos, 1);
}

// Um recebimento e uma mudança do valor do mesmo aluguel de R$ 1.000,00, cada um num computador fora do ar
// (o 1 recebe, o 2 muda o valor): o recebido fica recebido, o que falta do valor novo fica em aberto num
// restante, o recebido a mais é dito para devolver ou conferir, os três terminam iguais e cada um dos dois
// fica sabendo como o lançamento ficou (o terceiro não tem o que saber)
void TstVariosComputadores::recebimentoEValor_data()
{
    QTest::addColumn<int>("valor");          // o valor novo, mudado no 2
    QTest::addColumn<int>("recebido");       // o recebido no 1, em reais
    QTest::addColumn<int>("primeiro");       // quem sincroniza primeiro
    QTest::addColumn<QString>("lancamento"); // valor|valor_pago|situacao
    QTest::addColumn<QString>("emAberto");   // quantos restantes ficam em aberto e quanto
    QTest::addColumn<QString>("aviso1");
    QTest::addColumn<QString>("aviso2");

    const QString dia = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString um = QStringLiteral("computador \"Computador 1\""), dois = QStringLiteral("computador \"Computador 2\"");
    const QString antes = QStringLiteral("sincronizou antes"), depois = QStringLiteral("sincronizou depois");
    const auto recebidoLa = [&](const QString &recebido, const QString &quando, const QString &valor) {
        return kRotuloDoAluguel + QStringLiteral(": recebido no ") + um + QStringLiteral(" (") + recebido + QStringLiteral(" em ")
               + dia + QStringLiteral("), que ") + quando + QStringLiteral(", sem ver o valor mudado aqui para ") + valor
               + QLatin1Char('.');
    };
    const auto valorLa = [&](const QString &valor, const QString &quando, const QString &recebido) {
        return kRotuloDoAluguel + QStringLiteral(": o valor foi mudado para ") + valor + QStringLiteral(" no ") + dois
               + QStringLiteral(", que ") + quando + QStringLiteral(", sem ver o recebimento feito aqui (") + recebido
               + QStringLiteral(" em ") + dia + QStringLiteral(").");
    };
    const auto emAberto = [](const QString &recebido, const QString &aberto) {
        return QStringLiteral(" Agora o lançamento tem ") + recebido + QStringLiteral(" recebidos e ") + aberto
               + QStringLiteral(" ainda em aberto (vale para todos os computadores).");
    };
    const auto aMais = [](const QString &recebido, const QString &valor, const QString &mais) {
        return QStringLiteral(" Agora o lançamento tem ") + recebido + QStringLiteral(" recebidos para um valor de ") + valor
               + QStringLiteral(": os ") + mais + QStringLiteral(" recebidos a mais devem ser devolvidos ou conferidos.");
    };
    const QString r200 = QStringLiteral("R$ 200,00"), r600 = QStringLiteral("R$ 600,00"), r800 = QStringLiteral("R$ 800,00");
    const QString r1000 = QStringLiteral("R$ 1.000,00"), r1200 = QStringLiteral("R$ 1.200,00");

    // Recebido inteiro e o valor subiu: os R$ 200,00 que faltam ficam em aberto
    QTest::newRow("1.200 depois do recebido inteiro")
        << 1200 << 1000 << 1 << "1000.00|1000.00|pago" << "1|200.00" << QString()
        << recebidoLa(r1000, antes, r1200) + emAberto(r1000, r200);
    QTest::newRow("1.200 antes do recebido inteiro")
        << 1200 << 1000 << 2 << "1000.00|1000.00|pago" << "1|200.00" << valorLa(r1200, antes, r1000) + emAberto(r1000, r200)
        << recebidoLa(r1000, depois, r1200) + emAberto(r1000, r200);
    // Recebido inteiro e o valor desceu: os R$ 200,00 recebidos a mais são ditos nos dois
    QTest::newRow("800 depois do recebido inteiro")
        << 800 << 1000 << 1 << "800.00|1000.00|pago" << "0|0.00" << valorLa(r800, depois, r1000) + aMais(r1000, r800, r200)
        << recebidoLa(r1000, antes, r800) + aMais(r1000, r800, r200);
    QTest::newRow("800 antes do recebido inteiro")
        << 800 << 1000 << 2 << "800.00|1000.00|pago" << "0|0.00" << valorLa(r800, antes, r1000) + aMais(r1000, r800, r200)
        << recebidoLa(r1000, depois, r800) + aMais(r1000, r800, r200);
    // Recebido em parte: o restante fica com o que falta do valor novo (R$ 200,00, não R$ 400,00)
    QTest::newRow("800 antes de 600 recebidos")
        << 800 << 600 << 2 << "600.00|600.00|pago" << "1|200.00" << valorLa(r800, antes, r600) + emAberto(r600, r200)
        << recebidoLa(r600, depois, r800) + emAberto(r600, r200);
    QTest::newRow("800 depois de 600 recebidos")
        << 800 << 600 << 1 << "600.00|600.00|pago" << "1|200.00" << QString() << recebidoLa(r600, antes, r800) + emAberto(r600, r200);
}

void TstVariosComputadores::recebimentoEValor()
{
    QFETCH(int, valor);
    QFETCH(int, recebido);
    QFETCH(int, primeiro);
    QFETCH(QString, lancamento);
    QFETCH(QString, emAberto);
    QFETCH(QString, aviso1);
    QFETCH(QString, aviso2);
    m_sorte.seed(23);
    montarComUmAluguel(3);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    Computador &tres = *m_computadores.at(2);

    foraDoAr({1, 2});
    const QString r1 = um.comando(QStringLiteral("receber %1 %2 %3 pix")
                                      .arg(kAluguel)
                                      .arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate))
                                      .arg(recebido * 100));
    QVERIFY2(r1.startsWith(QLatin1String("ok ")), qPrintable(r1));
    QCOMPARE(dois.comando(QStringLiteral("sql UPDATE lancamentos SET valor = %1 WHERE id = %2").arg(valor).arg(kAluguel)),
             QStringLiteral("ok 1"));
    voltarNaOrdem(primeiro == 1 ? um : dois, primeiro == 1 ? dois : um);
    if (QTest::currentTestFailed())
        return;

    const QString disse1 = um.comando(QStringLiteral("avisos")), disse2 = dois.comando(QStringLiteral("avisos"));
    QVERIFY2(disse1 == QStringLiteral("ok ") + aviso1, qPrintable(disse1 + QLatin1Char('\n') + aviso1));
    QVERIFY2(disse2 == QStringLiteral("ok ") + aviso2, qPrintable(disse2 + QLatin1Char('\n') + aviso2));
    QCOMPARE(tres.comando(QStringLiteral("avisos")), QStringLiteral("ok "));

    todosIguais();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(consultar(um.banco(), QStringLiteral("SELECT printf('%.2f|%.2f|%s', valor, valor_pago, situacao) FROM "
                                                         "lancamentos WHERE id = %1; SELECT count(*) || '|' || "
                                                         "printf('%.2f', total(valor)) FROM lancamentos WHERE id <> %1 AND "
                                                         "situacao = 'aberto'")
                                               .arg(kAluguel)),
             lancamento + QLatin1Char('\n') + emAberto);
}

// O acerto da rescisão feito no 1 (aluguel de R$ 1.730,00, junho e julho em aberto, agosto pago, saída em 19/08 com
// reparos de R$ 412,35 e a caução) chega inteiro aos outros: as cobranças quitadas pelos créditos, o restante do que
// ficou coberto em parte (o recebimento parcial de sempre: a mudança do lançamento e o restante logo atrás, com a marca
// da multa) e o aluguel negativo dos dias pagos e não usados. Nos três, a tela Cobranças e o previsto do caixa pedem o
// saldo do termo; o inquilino paga esse saldo no 2, e os três ficam sem nada em aberto, com os repasses de agosto no
// aluguel devido (junho, julho e os 19 dias de agosto) e os reparos, e iguais
void TstVariosComputadores::acertoDaRescisaoChegaInteiro_data()
{
    QTest::addColumn<int>("caucao");       // em centavos
    QTest::addColumn<qint64>("saldo");      // o do termo, em centavos
    QTest::addColumn<QString>("emAberto");  // o que a tela Cobranças lista: quantos e a soma em centavos
    QTest::addColumn<QString>("julho");     // valor|valor_pago|situacao|forma_pagamento do aluguel de julho

    QTest::newRow("caução de R$ 2.500,00") << 250000 << qint64(70267) << "2 70267" << "1439.68|1439.68|pago|rescisao";
    QTest::newRow("caução de R$ 6.000,00") << 600000 << qint64(-279733) << "0 0" << "1730.00|1730.00|pago|rescisao";
}

void TstVariosComputadores::acertoDaRescisaoChegaInteiro()
{
    QFETCH(int, caucao);
    QFETCH(qint64, saldo);
    QFETCH(QString, emAberto);
    QFETCH(QString, julho);
    m_sorte.seed(37);
    montar(3);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    const int julhoId = kFaixa + 11;
    montarOContratoDoAcerto(um);
    if (QTest::currentTestFailed())
        return;
    QString porque;
    const int lotesAntes = int(m_sync->lotes.size());

    QCOMPARE(um.comando(QStringLiteral("acerto 7 2024-08-19 2024-08-24 d:41235:Reparos_da_vistoria c:%1:Devolução_da_caução")
                            .arg(caucao)),
             QStringLiteral("ok %1").arg(saldo));
    QVERIFY2(assentar(&porque), qPrintable(porque));

    // O acerto foi aos outros como os recebimentos de sempre: o pago e, no coberto em parte, o valor numa mudança só,
    // com o restante logo atrás
    bool julhoFoi = false;
    for (qsizetype n = lotesAntes; n < m_sync->lotes.size(); ++n) {
        const FakeSync::Lote &l = m_sync->lotes.at(n);
        const QJsonArray mudancas = QJsonDocument::fromJson(SyncLotes::decifrar(l.corpo, kChave)).object().value("mudancas").toArray();
        for (qsizetype i = 0; i < mudancas.size(); ++i) {
            const QJsonObject m = mudancas.at(i).toObject();
            if (m.value("t") != QLatin1String("lancamentos") || m.value("o") != QLatin1String("u")
                || m.value("k").toObject().value("id").toInt() != julhoId)
                continue;
            julhoFoi = true;
            QCOMPARE(l.computador, 1);
            const QJsonObject c = m.value("c").toObject();
            QCOMPARE(c.value("situacao").toString(), QStringLiteral("pago"));
            QCOMPARE(c.value("forma_pagamento").toString(), QStringLiteral("rescisao"));
            if (saldo < 0) {
                QVERIFY(!c.contains("valor"));
                continue;
            }
            QCOMPARE(c.value("valor").toDouble(), 1439.68);
            const QJsonObject resto = mudancas.at(i + 1).toObject();
            QCOMPARE(resto.value("o").toString(), QStringLiteral("i"));
            QCOMPARE(resto.value("c").toObject().value("id_origem").toInt(), julhoId);
            QCOMPARE(resto.value("c").toObject().value("valor").toDouble(), 290.32);
            QCOMPARE(resto.value("c").toObject().value("vencimento").toString(), QStringLiteral("2024-08-24"));
            QVERIFY(resto.value("c").toObject().contains("multa_cobrada"));
        }
    }
    QVERIFY(julhoFoi);

    // Em cada computador, o livro, a tela Cobranças e o previsto dizem o que o termo diz
    const QString livro = QStringLiteral(
        "valor SELECT group_concat(x, ' ') FROM (SELECT competencia || ':' || printf('%.2f', valor) || ':' || situacao AS x FROM "
        "lancamentos WHERE id_contrato = 7 ORDER BY competencia, valor)");
    const QString livroDoUm = um.comando(livro);
    QVERIFY2(livroDoUm.contains(QStringLiteral("2024-08:-669.68:pago")), qPrintable(livroDoUm));
    for (const auto &c : std::as_const(m_computadores)) {
        QCOMPARE(c->comando(livro), livroDoUm);
        QCOMPARE(c->comando(QStringLiteral("valor SELECT printf('%.2f|%.2f|%s|%s', valor, valor_pago, situacao, forma_pagamento) "
                                           "FROM lancamentos WHERE id = %1")
                                .arg(julhoId)),
                 QStringLiteral("ok ") + julho);
        QCOMPARE(c->comando(QStringLiteral("cobrancas 2024-08-24")), QStringLiteral("ok ") + emAberto);
        QCOMPARE(c->comando(QStringLiteral("previsto 2024-08")), QStringLiteral("ok %1").arg(std::max<qint64>(saldo, 0)));
    }

    // O inquilino paga o saldo do termo no 2, no vencimento do acerto
    const QString abertos = dois.comando(QStringLiteral(
        "valor SELECT group_concat(id || ':' || CAST(round(valor * 100) AS INTEGER), ' ') FROM lancamentos WHERE "
        "id_contrato = 7 AND situacao = 'aberto'"));
    for (const QString &aberto : abertos.mid(3).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QCOMPARE(dois.comando(QStringLiteral("receber %1 2024-08-24 %2 pix").arg(aberto.section(QLatin1Char(':'), 0, 0),
                                                                                aberto.section(QLatin1Char(':'), 1, 1))),
                 QStringLiteral("ok 0"));
    QVERIFY2(assentar(&porque), qPrintable(porque));
    for (const auto &c : std::as_const(m_computadores)) {
        QCOMPARE(c->comando(QStringLiteral("cobrancas 2024-08-24")), QStringLiteral("ok 0 0"));
        QCOMPARE(c->comando(QStringLiteral("previsto 2024-08")), QStringLiteral("ok 0"));
        QCOMPARE(c->comando(QStringLiteral("repassado 2024-08")), QStringLiteral("ok 493267"));
        QCOMPARE(c->comando(QStringLiteral("avisos")), QStringLiteral("ok "));
    }
    todosIguais();
}

void TstVariosComputadores::montarOContratoDoAcerto(Computador &um)
{
    const int inquilino = kFaixa + 1, imovel = kFaixa + 4, junho = kFaixa + 10, julhoId = kFaixa + 11, agosto = kFaixa + 12;
    for (const QString &sql :
         {QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (%1, 'Bruno'), (%2, 'Carla'), (%3, 'Davi')")
              .arg(inquilino)
              .arg(kFaixa + 2)
              .arg(kFaixa + 3),
          QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (%1, 'casa', 'Casa 1')").arg(imovel),
          QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (%1, %2, 60), (%1, %3, 40)")
              .arg(imovel)
              .arg(kFaixa + 2)
              .arg(kFaixa + 3),
          QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, valor_aluguel) VALUES (7, %1, '2024-01-01', 1730)").arg(imovel),
          QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (7, %1, 'locatario')").arg(inquilino),
          QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                         "vencimento, situacao, pago_em, valor_pago, forma_pagamento) VALUES "
                         "(%1, '2024-06', %4, %5, 7, 'aluguel', 'Aluguel 06/2024', 1730, '2024-07-10', 'aberto', '', 0, ''), "
                         "(%2, '2024-07', %4, %5, 7, 'aluguel', 'Aluguel 07/2024', 1730, '2024-08-10', 'aberto', '', 0, ''), "
                         "(%3, '2024-08', %4, %5, 7, 'aluguel', 'Aluguel 08/2024', 1730, '2024-09-10', 'pago', '2024-08-05', "
                         "1730, 'pix')")
              .arg(junho)
              .arg(julhoId)
              .arg(agosto)
              .arg(inquilino)
              .arg(imovel)})
        QVERIFY2(um.comando(QStringLiteral("sql ") + sql).startsWith(QLatin1String("ok ")), qPrintable(sql));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
}

// O acerto da rescisão feito no 1 (caução de R$ 2.500,00: junho inteiro e R$ 1.439,68 de julho quitados, R$ 290,32
// de julho em aberto) e o aluguel de julho recebido inteiro no 2 (R$ 1.730,00 por PIX), os dois fora do ar. Vale o que
// chega primeiro ao servidor, como entre dois recebimentos: o recebido fica recebido, julho é pago uma vez só, igual
// nos três, e quem perdeu fica sabendo quanto devolver ou conferir (no 1, o que a caução pagaria de julho)
void TstVariosComputadores::acertoERecebimentoForaDoAr_data()
{
    QTest::addColumn<int>("primeiro");
    QTest::addColumn<QString>("julho");    // valor|valor_pago|situacao|forma_pagamento
    QTest::addColumn<QString>("emAberto"); // o que a tela Cobranças lista: quantos e a soma em centavos
    QTest::addColumn<QString>("aviso");    // o que o que perdeu diz, depois do rótulo

    QTest::newRow("o acerto chega antes")
        << 1 << "1439.68|1439.68|pago|rescisao" << "2 70267"
        << ": recebido também no computador \"Computador 1\", que sincronizou antes. Ficou o recebimento de lá (R$ 1.439,68 "
           "em 19/08/2024, com R$ 290,32 ainda em aberto). O recebimento feito aqui (R$ 1.730,00 em 15/08/2024) foi "
           "desfeito: devolva ou confira os R$ 1.730,00 recebidos aqui.";
    QTest::newRow("o recebimento chega antes")
        << 2 << "1730.00|1730.00|pago|pix" << "1 41235"
        << ": recebido também no computador \"Computador 2\", que sincronizou antes. Ficou o recebimento de lá (R$ 1.730,00 "
           "em 15/08/2024). O recebimento feito aqui (R$ 1.439,68 em 19/08/2024) foi desfeito: "
           "devolva ou confira os R$ 1.439,68 recebidos aqui.";
}

void TstVariosComputadores::acertoERecebimentoForaDoAr()
{
    QFETCH(int, primeiro);
    QFETCH(QString, julho);
    QFETCH(QString, emAberto);
    QFETCH(QString, aviso);
    m_sorte.seed(41);
    montar(3);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    Computador &tres = *m_computadores.at(2);
    const int julhoId = kFaixa + 11;
    montarOContratoDoAcerto(um);
    if (QTest::currentTestFailed())
        return;

    foraDoAr({1, 2});
    QCOMPARE(um.comando(QStringLiteral("acerto 7 2024-08-19 2024-08-24 d:41235:Reparos_da_vistoria c:250000:Devolução_da_caução")),
             QStringLiteral("ok 70267"));
    QCOMPARE(dois.comando(QStringLiteral("receber %1 2024-08-15 173000 pix").arg(julhoId)), QStringLiteral("ok 0"));
    Computador &antes = primeiro == 1 ? um : dois;
    Computador &depois = primeiro == 1 ? dois : um;
    voltarNaOrdem(antes, depois);
    if (QTest::currentTestFailed())
        return;

    const QString disse = depois.comando(QStringLiteral("avisos"));
    QVERIFY2(disse.endsWith(aviso), qPrintable(disse));
    QCOMPARE(antes.comando(QStringLiteral("avisos")), QStringLiteral("ok "));
    QCOMPARE(tres.comando(QStringLiteral("avisos")), QStringLiteral("ok "));
    for (const auto &c : std::as_const(m_computadores)) {
        QCOMPARE(c->comando(QStringLiteral("valor SELECT printf('%.2f|%.2f|%s|%s', valor, valor_pago, situacao, forma_pagamento) "
                                           "FROM lancamentos WHERE id = %1")
                                .arg(julhoId)),
                 QStringLiteral("ok ") + julho);
        QCOMPARE(c->comando(QStringLiteral("cobrancas 2024-08-24")), QStringLiteral("ok ") + emAberto);
    }
    todosIguais();
}

// O acerto da rescisão feito no 1 (caução de R$ 2.500,00) e o contrato reaberto depois, num dos computadores: em todos,
// junho e julho voltam a ser devidos inteiros (sem o restante de julho), o negativo dos dias não usados sai, os reparos
// ficam, e ninguém tem o que avisar
void TstVariosComputadores::acertoDesfeitoNaReabertura_data()
{
    QTest::addColumn<int>("quem");
    QTest::newRow("reaberto no 1") << 1;
    QTest::newRow("reaberto no 2") << 2;
}

void TstVariosComputadores::acertoDesfeitoNaReabertura()
{
    QFETCH(int, quem);
    m_sorte.seed(43);
    montar(3);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    montarOContratoDoAcerto(um);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(um.comando(QStringLiteral("acerto 7 2024-08-19 2024-08-24 d:41235:Reparos_da_vistoria c:250000:Devolução_da_caução")),
             QStringLiteral("ok 70267"));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
    QCOMPARE(m_computadores.at(quem - 1)->comando(QStringLiteral("reabrir 7")), QStringLiteral("ok"));
    QVERIFY2(assentar(&porque), qPrintable(porque));

    const QString livro = QStringLiteral(
        "valor SELECT group_concat(x, ' ') FROM (SELECT competencia || ':' || printf('%.2f', valor) || ':' || situacao AS x FROM "
        "lancamentos WHERE id_contrato = 7 ORDER BY competencia, valor)");
    for (const auto &c : std::as_const(m_computadores)) {
        QCOMPARE(c->comando(livro),
                 QStringLiteral("ok 2024-06:1730.00:aberto 2024-07:1730.00:aberto 2024-08:412.35:aberto 2024-08:1730.00:pago"));
        QCOMPARE(c->comando(QStringLiteral("valor SELECT situacao FROM contratos WHERE id = 7")), QStringLiteral("ok ativo"));
        QCOMPARE(c->comando(QStringLiteral("repassado 2024-08")), QStringLiteral("ok 173000"));
        QCOMPARE(c->comando(QStringLiteral("avisos")), QStringLiteral("ok "));
    }
    todosIguais();
}

// O aluguel de R$ 1.000,00 recebido inteiro no 1 e com o valor mudado no 2 (para R$ 1.200,00) e no 3 (para
// R$ 900,00), os três fora do ar e de volta numa ordem. Vale o valor que vem por último na ordem do servidor,
// com o recebido de pé: R$ 900,00 com R$ 100,00 recebidos a mais (sem o restante de R$ 200,00 que o 2 abriu
// para o valor dele), ou R$ 1.200,00 com R$ 200,00 em aberto; os três iguais
void TstVariosComputadores::valorMudadoEmDoisERecebidoEmUm_data()
{
    QTest::addColumn<QList<int>>("ordem");   // quem volta primeiro, segundo e terceiro
    QTest::addColumn<QString>("lancamento"); // valor|valor_pago|situacao
    QTest::addColumn<QString>("emAberto");   // quantos restantes ficam em aberto e quanto

    QTest::newRow("o 900 por último, depois do restante do 1.200") << QList<int>{1, 2, 3} << "900.00|1000.00|pago" << "0|0.00";
    QTest::newRow("o 900 por último, o recebimento no fim") << QList<int>{2, 3, 1} << "900.00|1000.00|pago" << "0|0.00";
    QTest::newRow("o 900 por último, o 1.200 primeiro") << QList<int>{2, 1, 3} << "900.00|1000.00|pago" << "0|0.00";
    QTest::newRow("o 1.200 por último") << QList<int>{1, 3, 2} << "1000.00|1000.00|pago" << "1|200.00";
    QTest::newRow("o 1.200 por último, o recebimento no fim") << QList<int>{3, 2, 1} << "1000.00|1000.00|pago" << "1|200.00";
}

void TstVariosComputadores::valorMudadoEmDoisERecebidoEmUm()
{
    QFETCH(QList<int>, ordem);
    QFETCH(QString, lancamento);
    QFETCH(QString, emAberto);
    m_sorte.seed(41);
    montarComUmAluguel(3);
    if (QTest::currentTestFailed())
        return;
    foraDoAr({1, 2, 3});
    const QString r1 = m_computadores.at(0)->comando(QStringLiteral("receber %1 %2 100000 pix")
                                                         .arg(kAluguel)
                                                         .arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate)));
    QCOMPARE(r1, QStringLiteral("ok 0"));
    QCOMPARE(m_computadores.at(1)->comando(QStringLiteral("sql UPDATE lancamentos SET valor = 1200 WHERE id = %1").arg(kAluguel)),
             QStringLiteral("ok 1"));
    QCOMPARE(m_computadores.at(2)->comando(QStringLiteral("sql UPDATE lancamentos SET valor = 900 WHERE id = %1").arg(kAluguel)),
             QStringLiteral("ok 1"));
    for (const auto &c : std::as_const(m_computadores)) {
        const QString semConexao = c->comando(QStringLiteral("ciclo"));
        QVERIFY2(semConexao.startsWith(QStringLiteral("falha Sem conexão")), qPrintable(semConexao));
    }
    foraDoAr({});
    for (const int n : ordem)
        QCOMPARE(m_computadores.at(n - 1)->comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));

    todosIguais();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(consultar(m_computadores.first()->banco(),
                       QStringLiteral("SELECT printf('%.2f|%.2f|%s', valor, valor_pago, situacao) FROM lancamentos WHERE id = %1; "
                                      "SELECT count(*) || '|' || printf('%.2f', total(valor)) FROM lancamentos WHERE id <> %1 "
                                      "AND situacao = 'aberto'")
                           .arg(kAluguel)),
             lancamento + QLatin1Char('\n') + emAberto);
}

// O recebimento que não vale (R$ 700,00 com o restante de R$ 300,00 no 2, depois que o 1 recebeu os
// R$ 1.000,00) com o restante recebido de novo no 2 num lote seguinte (R$ 200,00, com o restante de R$
// 100,00), tudo mandado antes de o 2 ver o recebimento do 1: o que saiu do restante que não entrou também
// não entra, em nenhum lote, e os três terminam iguais, sem nada em aberto
void TstVariosComputadores::restanteDeRecebimentoQueNaoValeu()
{
    m_sorte.seed(31);
    montarComUmAluguel(3);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    Computador &tres = *m_computadores.at(2);
    const QDate dia1 = QDate::currentDate().addDays(-1), dia2 = QDate::currentDate().addDays(-2);

    foraDoAr({1, 2});
    QCOMPARE(um.comando(QStringLiteral("receber %1 %2 100000 pix").arg(kAluguel).arg(dia1.toString(Qt::ISODate))),
             QStringLiteral("ok 0"));
    const QString r = dois.comando(QStringLiteral("receber %1 %2 70000 dinheiro").arg(kAluguel).arg(dia2.toString(Qt::ISODate)));
    QVERIFY2(r.startsWith(QLatin1String("ok ")) && r != QLatin1String("ok 0"), qPrintable(r));
    const QString restante = r.mid(3);
    foraDoAr({});
    QCOMPARE(um.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));

    // A lista que o 2 recebe ainda não tem o lote do 1: ele manda os dele sem vê-lo
    m_sync->mexerNosLotes = [](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *resposta) {
        if (p.metodo == "GET" && p.caminho == QLatin1String("/v1/sync/lotes") && p.cabecalho("X-Computador") == "2")
            *resposta = FakeWebApi::Resposta::json(
                200, QJsonObject{{"lotes", QJsonArray()}, {"mais", false}, {"comecar_pela_foto", false}});
    };
    QCOMPARE(dois.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    const QString r2 = dois.comando(QStringLiteral("receber %1 %2 20000 dinheiro").arg(restante, dia2.toString(Qt::ISODate)));
    QVERIFY2(r2.startsWith(QLatin1String("ok ")) && r2 != QLatin1String("ok 0"), qPrintable(r2));
    QCOMPARE(dois.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QCOMPARE(m_sync->lotes.size() >= 3 ? m_sync->lotes.last().computador : 0, 2);
    m_sync->mexerNosLotes = {};
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));

    // O 2 sabe tudo o que devolver ou conferir (os R$ 700,00 e os R$ 200,00 do restante); os outros, o que
    // chegou do recebimento que não entrou
    const QString aqui = dia1.toString(QStringLiteral("dd/MM/yyyy")), la = dia2.toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(dois.comando(QStringLiteral("avisos")),
             QStringLiteral("ok ") + kRotuloDoAluguel
                 + QStringLiteral(": recebido também no computador \"Computador 1\", que sincronizou antes. Ficou o "
                                  "recebimento de lá (R$ 1.000,00 em %1). O recebimento feito aqui (R$ 900,00 em %2) foi "
                                  "desfeito: devolva ou confira os R$ 900,00 recebidos aqui.")
                       .arg(aqui, la));
    const QString descartado = QStringLiteral("ok ") + kRotuloDoAluguel
                               + QStringLiteral(": o computador \"Computador 2\" também recebeu este lançamento (R$ 700,00 em "
                                                "%1) sem ver o recebimento que já estava aqui (R$ 1.000,00 em %2). Ficou o que "
                                                "já estava; o de lá não foi registrado: os R$ 700,00 recebidos lá devem ser "
                                                "devolvidos ou conferidos.")
                                     .arg(la, aqui);
    QCOMPARE(um.comando(QStringLiteral("avisos")), descartado);
    QCOMPARE(tres.comando(QStringLiteral("avisos")), descartado);

    const QString d = todosIguais();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!d.contains(QStringLiteral("(restante)")), qPrintable(d.mid(d.indexOf(QStringLiteral("== lancamentos")), 600)));
    QCOMPARE(consultar(tres.banco(), QStringLiteral("SELECT printf('%.2f|%.2f|%s|%s', valor, valor_pago, situacao, "
                                                           "pago_em) FROM lancamentos WHERE id = %1; SELECT count(*) FROM "
                                                           "lancamentos WHERE situacao = 'aberto'")
                                                 .arg(kAluguel)),
             QStringLiteral("1000.00|1000.00|pago|%1\n0").arg(dia1.toString(Qt::ISODate)));
}

// Como acima, mas o que o 2 faz no lote seguinte, ainda sem ver o recebimento do 1, é outra mudança do
// recebimento que não vale ou do restante dele: o desfazer do recebimento, o restante com outro vencimento ou
// outro valor, apagado ou cancelado. Nada disso entra nos outros (o recebimento do 1 fica de pé, sem nada em
// aberto, em vez de voltar a aberto pelo desfazer de lá), e os três terminam iguais (no 2, o lançamento com o
// valor de antes do recebimento que não valeu, também sem o restante)
void TstVariosComputadores::mudancaDoRecebimentoQueNaoValeu_data()
{
    QTest::addColumn<QString>("depois"); // o comando do 2 no lote seguinte, com o aluguel ou o restante
    // O 3 e o 2 começam pela foto que o 1 manda depois de deixar de fora o recebimento do 2 (o servidor já
    // não tem os lotes até ali): a marca do recebimento que não valeu vem na foto, e o 2 recebe o próprio
    // desfazer depois dela como um lote de outro
    QTest::addColumn<bool>("pelaFoto");

    QTest::newRow("o recebimento desfeito lá") << QStringLiteral("desfazer <aluguel>") << false;
    QTest::newRow("o recebimento desfeito lá, o 2 e o 3 pela foto") << QStringLiteral("desfazer <aluguel>") << true;
    QTest::newRow("o restante com outro vencimento")
        << QStringLiteral("sql UPDATE lancamentos SET vencimento = '2027-01-15' WHERE id = <restante>") << false;
    QTest::newRow("o restante com outro valor")
        << QStringLiteral("sql UPDATE lancamentos SET valor = 250 WHERE id = <restante>") << false;
    QTest::newRow("o restante apagado") << QStringLiteral("sql DELETE FROM lancamentos WHERE id = <restante>") << false;
    QTest::newRow("o restante apagado, o 2 e o 3 pela foto") << QStringLiteral("sql DELETE FROM lancamentos WHERE id = <restante>")
                                                       << true;
    QTest::newRow("o restante cancelado")
        << QStringLiteral("sql UPDATE lancamentos SET situacao = 'cancelado' WHERE id = <restante>") << false;
}

void TstVariosComputadores::mudancaDoRecebimentoQueNaoValeu()
{
    QFETCH(QString, depois);
    QFETCH(bool, pelaFoto);
    m_sorte.seed(47);
    montarComUmAluguel(3);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    Computador &tres = *m_computadores.at(2);
    const QDate dia1 = QDate::currentDate().addDays(-1), dia2 = QDate::currentDate().addDays(-2);

    foraDoAr({1, 2});
    QCOMPARE(um.comando(QStringLiteral("receber %1 %2 100000 pix").arg(kAluguel).arg(dia1.toString(Qt::ISODate))),
             QStringLiteral("ok 0"));
    const QString r = dois.comando(QStringLiteral("receber %1 %2 70000 dinheiro").arg(kAluguel).arg(dia2.toString(Qt::ISODate)));
    QVERIFY2(r.startsWith(QLatin1String("ok ")) && r != QLatin1String("ok 0"), qPrintable(r));
    const QString restante = r.mid(3);
    foraDoAr({});
    QCOMPARE(um.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));

    m_sync->mexerNosLotes = [](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *resposta) {
        if (p.metodo == "GET" && p.caminho == QLatin1String("/v1/sync/lotes") && p.cabecalho("X-Computador") == "2")
            *resposta = FakeWebApi::Resposta::json(
                200, QJsonObject{{"lotes", QJsonArray()}, {"mais", false}, {"comecar_pela_foto", false}});
    };
    QCOMPARE(dois.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    if (pelaFoto) {
        QCOMPARE(um.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
        QCOMPARE(um.comando(QStringLiteral("foto")), QStringLiteral("ok "));
        m_sync->lotesDescartadosAte = m_sync->lotes.last().seq;
    }
    const QString feito = dois.comando(QString(depois)
                                           .replace(QStringLiteral("<aluguel>"), QString::number(kAluguel))
                                           .replace(QStringLiteral("<restante>"), restante));
    QVERIFY2(feito.startsWith(QLatin1String("ok")), qPrintable(feito));
    QCOMPARE(dois.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QCOMPARE(m_sync->lotes.size() >= 4 ? m_sync->lotes.at(m_sync->lotes.size() - 2).computador : 0, 2);
    QCOMPARE(m_sync->lotes.last().computador, 2);
    m_sync->mexerNosLotes = {};
    // O 3 recebe os três lotes (ou a foto e o último) antes de o 2 ver o do 1
    QCOMPARE(tres.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    if (pelaFoto)
        QCOMPARE(consultar(tres.banco(), QStringLiteral("SELECT count(*) FROM sync_recebimentos_descartados")),
                 QStringLiteral("1"));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
    // O 2, que desfez aqui o recebimento que não valeu, fica sabendo que o aluguel está pago pelo do 1
    if (!pelaFoto && depois.startsWith(QLatin1String("desfazer")))
        QCOMPARE(dois.comando(QStringLiteral("avisos")),
                 QStringLiteral("ok ") + kRotuloDoAluguel
                     + QStringLiteral(": recebido no computador \"Computador 1\", que sincronizou antes (R$ 1.000,00 em %1). "
                                      "O recebimento feito aqui, já desfeito aqui, não valeu: o lançamento fica com o "
                                      "recebimento de lá.")
                           .arg(dia1.toString(QStringLiteral("dd/MM/yyyy"))));

    const QString d = todosIguais();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!d.contains(QStringLiteral("(restante)")), qPrintable(d.mid(d.indexOf(QStringLiteral("== lancamentos")), 600)));
    QCOMPARE(consultar(tres.banco(), QStringLiteral("SELECT printf('%.2f|%.2f|%s|%s', valor, valor_pago, situacao, "
                                                           "pago_em) FROM lancamentos WHERE id = %1; SELECT count(*) FROM "
                                                           "lancamentos WHERE situacao = 'aberto'")
                                                 .arg(kAluguel)),
             QStringLiteral("1000.00|1000.00|pago|%1\n0").arg(dia1.toString(Qt::ISODate)));
}

// O servidor só aceita lotes até um tamanho: o lote maior sai em partes menores, que todos recebem; a
// mudança sozinha maior que o limite não dá para dividir, fica guardada e o ciclo diz por quê
void TstVariosComputadores::loteGrandeDemaisSaiEmPartes_data()
{
    QTest::addColumn<int>("pessoas");  // quantas pessoas o 2 cria fora do ar
    QTest::addColumn<int>("tamanho");  // o tamanho das observações de cada uma (bytes aleatórios, em hexadecimal)
    QTest::addColumn<bool>("divide");

    QTest::newRow("quarenta pessoas num lote grande demais") << 40 << 150 << true;
    QTest::newRow("uma pessoa só, grande demais") << 1 << 6000 << false;
}

void TstVariosComputadores::loteGrandeDemaisSaiEmPartes()
{
    QFETCH(int, pessoas);
    QFETCH(int, tamanho);
    QFETCH(bool, divide);
    m_sorte.seed(37);
    montar(2);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    foraDoAr({2});
    QCOMPARE(dois.comando(QStringLiteral("sql WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                         "INSERT INTO pessoas (id, nome, observacoes) SELECT %2 + x, 'Do 2 ' || x, "
                                         "hex(randomblob(%3)) FROM n")
                              .arg(pessoas)
                              .arg(2 * kFaixa)
                              .arg(tamanho)),
             QStringLiteral("ok %1").arg(pessoas));
    foraDoAr({});
    m_sync->maiorLote = 4000;

    const QString contar = QStringLiteral("valor SELECT count(*) FROM pessoas");
    if (divide) {
        QCOMPARE(dois.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
        QVERIFY2(m_sync->lotes.size() > 2, qPrintable(QString::number(m_sync->lotes.size())));
        for (const FakeSync::Lote &l : std::as_const(m_sync->lotes))
            QVERIFY2(l.corpo.size() <= 4000, qPrintable(QString::number(l.corpo.size())));
    } else {
        QCOMPARE(dois.comando(QStringLiteral("ciclo")),
                 QStringLiteral("falha O servidor não aceitou o lote por ser grande demais (O servidor respondeu 413 "
                                "(lote_grande_demais)), e ele não dá para dividir mais."));
        QCOMPARE(m_sync->lotes.size(), 0);
        QCOMPARE(dois.estado(), (QList<long long>{0, 0, 1}));
        QCOMPARE(um.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
        QCOMPARE(um.comando(contar), QStringLiteral("ok 0"));
        // O servidor que passa a aceitar recebe a mudança que esperava
        m_sync->maiorLote = 0;
    }
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
    QCOMPARE(um.comando(contar), QStringLiteral("ok %1").arg(pessoas));
    QCOMPARE(um.comando(QStringLiteral("avisos")), QStringLiteral("ok "));
    todosIguais();
}

// O computador 2 é tirado da rede com uma mudança ainda não enviada: cada gravação feita enquanto isso
// diz que fica só nele; ao entrar de novo por pedido, com número novo, os dados da rede tomam o lugar e a
// conclusão conta todas as mudanças que ficaram de fora, com os registros delas (o apagado aqui pelo nome
// que tinha; o criado e apagado enquanto fora não conta: nada dele se perde)
void TstVariosComputadores::revogadoVoltaPorPedido()
{
    m_sorte.seed(5);
    montarComUmaPessoa(2);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    const int base = kFaixa + 1;
    QCOMPARE(um.comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Outra base'), (%2, 'Terceira base')")
                            .arg(kFaixa + 2)
                            .arg(kFaixa + 3)),
             QStringLiteral("ok 2"));
    QString porque;
    QVERIFY2(assentar(&porque), qPrintable(porque));
    QCOMPARE(um.comando(QStringLiteral("foto")), QStringLiteral("ok "));

    QCOMPARE(dois.comando(QStringLiteral("sql UPDATE pessoas SET nome = 'Antes de sair' WHERE id = %1").arg(base)),
             QStringLiteral("ok 1"));
    m_sync->computador(2)->ativo = false;
    QCOMPARE(dois.comando(QStringLiteral("ciclo")),
             QStringLiteral("falha Este computador foi tirado da rede (revogado). Peça a quem administra para reativar."));
    QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok "));

    // Revogado: cada gravação diz que fica só aqui; o que não grava nada não diz nada
    const QString soAqui = QStringLiteral("Salvo só neste computador: ele foi tirado da rede (revogado), e o que se salva aqui "
                                          "não vai para os outros computadores.");
    for (int i = 1; i <= 2; ++i) {
        QCOMPARE(dois.comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Enquanto fora %2')")
                                  .arg(2 * kFaixa + i)
                                  .arg(i)),
                 QStringLiteral("ok 1"));
        QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok ") + soAqui);
    }
    QCOMPARE(dois.comando(QStringLiteral("sql DELETE FROM pessoas WHERE id = %1").arg(kFaixa + 2)), QStringLiteral("ok 1"));
    QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok ") + soAqui);
    QCOMPARE(dois.comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Criada e apagada')").arg(2 * kFaixa + 3)),
             QStringLiteral("ok 1"));
    QCOMPARE(dois.comando(QStringLiteral("sql DELETE FROM pessoas WHERE id = %1").arg(2 * kFaixa + 3)), QStringLiteral("ok 1"));
    QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok ") + soAqui + QStringLiteral(" ¦ ") + soAqui);
    // Mudado e apagado aqui: o nome é o que ele tinha aqui por último
    QCOMPARE(dois.comando(QStringLiteral("sql UPDATE pessoas SET nome = 'Terceira mudada' WHERE id = %1").arg(kFaixa + 3)),
             QStringLiteral("ok 1"));
    QCOMPARE(dois.comando(QStringLiteral("sql DELETE FROM pessoas WHERE id = %1").arg(kFaixa + 3)), QStringLiteral("ok 1"));
    QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok ") + soAqui + QStringLiteral(" ¦ ") + soAqui);
    QCOMPARE(dois.comando(QStringLiteral("sql UPDATE pessoas SET nome = 'Ninguém' WHERE id = 999")), QStringLiteral("ok 0"));
    QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok "));
    QCOMPARE(dois.comando(QStringLiteral("ciclo")).left(6), QStringLiteral("falha "));
    QCOMPARE(m_sync->lotes.size(), 2);
    for (const FakeSync::Lote &l : std::as_const(m_sync->lotes))
        QCOMPARE(l.computador, 1);

    // Entra de novo por pedido, aprovado no computador 1 com um número novo
    const QString codigo = dois.comando(QStringLiteral("pedir abcd-1234-ef Notebook"));
    QVERIFY2(codigo.startsWith(QLatin1String("ok ")), qPrintable(codigo));
    QCOMPARE(m_sync->pedidosDeEntrada.size(), 1);
    QCOMPARE(m_sync->aprovarPedidoDeEntrada(m_sync->pedidosDeEntrada.first().id, kChave, QStringLiteral("Computador 1")), 3);
    QCOMPARE(dois.comando(QStringLiteral("consultar")),
             QStringLiteral("ok 1 Pronto! Este é o computador 3 da rede e já está com os dados da imobiliária.  6 alteração(ões) "
                            "feita(s) neste computador sem chegar à rede ficaram de fora: os dados daqui agora são os da rede. "
                            "Estavam em: Pessoa \"Antes de sair\", Pessoa \"Enquanto fora 1\", Pessoa \"Enquanto fora 2\", "
                            "Pessoa \"Outra base\", Pessoa \"Terceira mudada\".  (Aprovado por \"Computador 1\".)"));
    QCOMPARE(dois.comando(QStringLiteral("valor SELECT group_concat(nome, '|') FROM (SELECT nome FROM pessoas ORDER BY id)")),
             QStringLiteral("ok Base|Outra base|Terceira base"));
    QCOMPARE(dois.comando(QStringLiteral("valor SELECT count(*) FROM sync_mudancas")), QStringLiteral("ok 0"));

    // De volta, o que se grava vai para a rede e não é mais dito
    QCOMPARE(dois.comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Depois de voltar')").arg(3 * kFaixa + 1)),
             QStringLiteral("ok 1"));
    QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok "));
    QCOMPARE(dois.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QCOMPARE(m_sync->lotes.last().computador, 3);
    QCOMPARE(um.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QCOMPARE(um.comando(QStringLiteral("valor SELECT group_concat(nome, '|') FROM (SELECT nome FROM pessoas ORDER BY id)")),
             QStringLiteral("ok Base|Outra base|Terceira base|Depois de voltar"));
}

// O computador 2 fica fora do ar com duas mudanças; enquanto isso o servidor deixa de ter os lotes
// de antes da foto do banco e pede que ele recomece por ela. As mudanças vão antes da foto quando o
// servidor as aceita; quando ele as recusa, a foto entra e o computador diz quantas ficaram de fora e onde.
// O acesso negado e o lote grande demais não são recusa das mudanças: com o acesso negado elas ficam
// guardadas, a foto espera e o ciclo diz isso; o lote grande demais sai em partes
void TstVariosComputadores::fotoComMudancasNaoEnviadas_data()
{
    QTest::addColumn<int>("resposta"); // ao lote do 2: 0 (aceito), 409 (recusado), 401 (acesso), 413 (com as duas juntas)

    QTest::newRow("o servidor aceita as mudanças antes da foto") << 0;
    QTest::newRow("o servidor recusa as mudanças") << 409;
    QTest::newRow("o servidor não aceita o acesso no envio") << 401;
    QTest::newRow("o servidor não aceita o lote inteiro") << 413;
}

void TstVariosComputadores::fotoComMudancasNaoEnviadas()
{
    QFETCH(int, resposta);
    m_sorte.seed(9);
    montarComUmaPessoa(2);
    if (QTest::currentTestFailed())
        return;
    Computador &um = *m_computadores.at(0);
    Computador &dois = *m_computadores.at(1);
    const int base = kFaixa + 1;
    QString porque;

    foraDoAr({2});
    QCOMPARE(dois.comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Feita fora do ar')").arg(2 * kFaixa + 1)),
             QStringLiteral("ok 1"));
    QCOMPARE(dois.comando(QStringLiteral("sql UPDATE pessoas SET nome = 'Base mudada no 2' WHERE id = %1").arg(base)),
             QStringLiteral("ok 1"));
    const QString semConexao = dois.comando(QStringLiteral("ciclo"));
    QVERIFY2(semConexao.startsWith(QStringLiteral("falha Sem conexão")), qPrintable(semConexao));
    QCOMPARE(um.comando(QStringLiteral("sql INSERT INTO pessoas (id, nome) VALUES (%1, 'Do 1')").arg(kFaixa + 2)), QStringLiteral("ok 1"));
    // Dois ciclos: o segundo já vê o próprio lote, e a foto vai até ele
    for (int i = 0; i < 2; ++i)
        QCOMPARE(um.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    QCOMPARE(um.comando(QStringLiteral("foto")), QStringLiteral("ok "));
    QCOMPARE(m_sync->fotos.size(), 1);
    m_sync->lotesDescartadosAte = m_sync->fotos.first().ateSeq;
    QVERIFY(m_sync->lotesDescartadosAte > 1);
    // O lote do 2 não fica no servidor: a recusa, o acesso negado ou, com as duas mudanças juntas, grande demais
    int envios = 0;
    if (resposta != 0)
        m_sync->mexerNosLotes = [this, resposta, &envios](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r) {
            if (p.metodo != "POST" || p.caminho != QLatin1String("/v1/sync/lotes") || p.cabecalho("X-Computador") != "2")
                return;
            ++envios;
            const int mudancas =
                int(QJsonDocument::fromJson(SyncLotes::decifrar(p.corpo, kChave)).object().value("mudancas").toArray().size());
            if (resposta == 413 && mudancas < 2)
                return;
            if (!m_sync->lotes.isEmpty() && m_sync->lotes.last().computador == 2) {
                m_sync->lotes.removeLast();
                --m_sync->ultimaSeq;
            }
            *r = FakeWebApi::Resposta::json(resposta, QJsonObject{{"erro", resposta == 409   ? "comecar_pela_foto"
                                                                          : resposta == 401 ? "token_invalido"
                                                                                            : "lote_grande_demais"}});
        };
    foraDoAr({});

    const QString pessoas = QStringLiteral("valor SELECT group_concat(nome, '|') FROM (SELECT nome FROM pessoas ORDER BY id)");
    if (resposta == 401) {
        // Nada se perde: a foto espera, e o ciclo diz que as mudanças continuam aqui
        QCOMPARE(dois.comando(QStringLiteral("ciclo")),
                 QStringLiteral("falha O servidor não aceita mais o acesso deste computador (ele caiu: outro computador "
                                "recuperou o backup, por exemplo). Em Configurações → Usuários e rede, clique em \"Entrar numa "
                                "rede\" e peça para o computador responsável aprovar de novo: o número e os dados daqui "
                                "continuam. A foto do banco pedida pelo servidor fica para depois: 2 alteração(ões) feita(s) "
                                "neste computador sem chegar à rede continuam guardadas aqui."));
        QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok "));
        QCOMPARE(dois.comando(pessoas), QStringLiteral("ok Base mudada no 2|Feita fora do ar"));
        QCOMPARE(m_sync->fotos.size(), 1);
        // O acesso de volta: as mudanças vão, e depois vem a foto
        m_sync->mexerNosLotes = {};
    }
    QCOMPARE(dois.comando(QStringLiteral("ciclo")), QStringLiteral("ok Sincronizado."));
    if (resposta == 409) {
        QCOMPARE(dois.comando(QStringLiteral("avisos")),
                 QStringLiteral("ok O servidor pediu que este computador recomeçasse pela foto do banco da rede e não aceitou "
                                "antes as mudanças daqui (O servidor respondeu 409 (comecar_pela_foto)). 2 alteração(ões) "
                                "feita(s) neste computador sem chegar à rede ficaram de fora: os dados daqui agora são os da "
                                "rede. Estavam em: Pessoa \"Feita fora do ar\", Pessoa \"Base mudada no 2\"."));
        QCOMPARE(dois.comando(pessoas), QStringLiteral("ok Base|Do 1"));
    } else {
        QCOMPARE(dois.comando(QStringLiteral("avisos")), QStringLiteral("ok "));
        QCOMPARE(dois.comando(pessoas), QStringLiteral("ok Base mudada no 2|Do 1|Feita fora do ar"));
    }
    // Grande demais, o lote das duas saiu em dois, uma mudança em cada
    if (resposta == 413)
        QCOMPARE(envios, 3);
    m_sync->mexerNosLotes = {};
    QVERIFY2(assentar(&porque), qPrintable(porque));
    QCOMPARE(um.comando(pessoas), dois.comando(pessoas));
}

QTEST_MAIN(TstVariosComputadores)
#include "tst_varioscomputadores.moc"

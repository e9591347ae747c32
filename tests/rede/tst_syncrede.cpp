/*
 * Exercises SyncRede through Qt Test tables: each row writes the state it needs, calls the
 * singleton and compares the result with the expected value. The database is created anew before
 * each row and dropped after it, whereas the SyncRede instance lives as long as the process, so
 * the in-memory fields these tests change are put back by hand. State reaches the code under test
 * by three routes: rows in the database, an environment variable, and fields set directly on the
 * instance. The last test has no table and needs the event loop, since it checks a delayed signal.
 */
#include "BancoTeste.h"

#include "rede/SyncRede.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Marker for "no row at all", kept apart from an empty string, which is a legitimate stored value.
// gravarEstado turns it into a delete, and usarNome turns a failed lookup back into it, so one
// column can describe both cases.
const QString kSemLinha = QStringLiteral("<sem linha>");

void gravarEstado(const QString &chave, const QString &valor)
{
    // Deleting instead of just skipping the insert makes the absence hold even if the database
    // already came with that key.
    if (valor == kSemLinha)
        BancoTeste::exec(QStringLiteral("DELETE FROM sync_estado WHERE chave = ?"), {chave});
    else
        BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE "
                                        "SET valor = excluded.valor"),
                         {chave, valor});
}

QVariant lerEstado(const QString &chave)
{
    // Handed back as a QVariant so that the caller can tell a missing row (invalid) from stored
    // text.
    return BancoTeste::valor(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = ?"), {chave});
}

// Gives a repeatable pattern: 1, 8, 15 and so on, up to 218 for the 32nd byte. The values don't
// wrap below 38 bytes, so they are all different and a reversed copy can't equal the original.
QByteArray bytes(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(i * 7 + 1));
    return b;
}

} // namespace

// Qt Test pairs a slot with its table by name: identidade_data feeds identidade. Renaming one
// without the other leaves QFETCH with no data to read.
class TstSyncRede : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every row, not just once per test function.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        // On failure the macro returns from init, and Qt Test then skips the test body for that
        // row.
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        SyncRede &s = SyncRede::instancia();
        // The fields are assigned directly instead of through definirEstado, which emits mudou.
        // Without this reset, a state, message or time left by one row would be seen by the next.
        s.m_estado = SyncRede::ForaDaRede;
        s.m_mensagem.clear();
        s.m_ultimaSincronizacao = QDateTime();
    }
    // Destroying the database here means the old one is gone before init builds its successor; the
    // assignment there would otherwise create the new one first.
    void cleanup() { m_banco.reset(); }

    void identidade_data();
    void identidade();
    void redeVisivel_data();
    void redeVisivel();
    void usarNome_data();
    void usarNome();
    void chave_data();
    void chave();
    void textoDoEstado_data();
    void textoDoEstado();
    void textoDoErro_data();
    void textoDoErro();
    void dadosRecebidosUmaVezPorRajada();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

// The expected rule for tarefa: true when outside the network, or when inside it and responsible.
// A missing, non-numeric or negative number counts as outside, just like "0".
void TstSyncRede::identidade_data()
{
    QTest::addColumn<QString>("computador");
    QTest::addColumn<QString>("responsavel");
    QTest::addColumn<bool>("tarefa");
    QTest::addColumn<QByteArray>("cabecalho"); // vazio: lista sem cabeçalho

    QTest::newRow("fora de rede") << "0" << "0" << true << QByteArray();
    QTest::newRow("sem a linha do número") << kSemLinha << kSemLinha << true << QByteArray();
    QTest::newRow("número que não é número") << "abc" << "0" << true << QByteArray();
    QTest::newRow("número negativo") << "-3" << "0" << true << QByteArray();
    QTest::newRow("em rede, não responsável") << "5" << "0" << false << QByteArray("5");
    QTest::newRow("em rede, responsável") << "5" << "1" << true << QByteArray("5");
    // Only the exact text "1" makes a computer responsible; there is no trimming and no reading of
    // boolean words.
    QTest::newRow("responsável 'true' não vale") << "12" << "true" << false << QByteArray("12");
    QTest::newRow("responsável ' 1' não vale") << "12" << " 1" << false << QByteArray("12");
    QTest::newRow("sem a linha do responsável") << "7" << kSemLinha << false << QByteArray("7");
}

void TstSyncRede::identidade()
{
    QFETCH(QString, computador);
    QFETCH(QString, responsavel);
    QFETCH(bool, tarefa);
    QFETCH(QByteArray, cabecalho);
    gravarEstado(QStringLiteral("computador"), computador);
    gravarEstado(QStringLiteral("responsavel"), responsavel);

    // init already touched the instance before these rows were written, so the getters must
    // reflect what the table holds now, not values read at construction.
    const SyncRede &s = SyncRede::instancia();
    QCOMPARE(SyncRede::tarefaDesteComputador(), tarefa);
    QCOMPARE(s.emRede(), !cabecalho.isEmpty());
    QCOMPARE(s.responsavel(), responsavel == QLatin1String("1"));
    const SyncRede::Cabecalhos lista = s.cabecalhos();
    if (cabecalho.isEmpty()) {
        QVERIFY(lista.isEmpty());
    } else {
        // The size is checked first because QCOMPARE leaves the function on failure, and first()
        // must not be called on an empty list.
        QCOMPARE(lista.size(), 1);
        QCOMPARE(lista.first().first, QByteArray("X-Computador"));
        QCOMPARE(lista.first().second, cabecalho);
    }
}

void TstSyncRede::redeVisivel_data()
{
    QTest::addColumn<QString>("computador");
    QTest::addColumn<QByteArray>("variavel"); // vazio: sem a variável
    QTest::addColumn<bool>("visivel");

    // Visible means being in the network or having the variable equal to "1". The "01" row rules
    // out a numeric comparison, which would accept it.
    QTest::newRow("fora de rede, sem variável") << "0" << QByteArray() << false;
    QTest::newRow("fora de rede, 1") << "0" << QByteArray("1") << true;
    QTest::newRow("fora de rede, true") << "0" << QByteArray("true") << false;
    QTest::newRow("fora de rede, 01") << "0" << QByteArray("01") << false;
    QTest::newRow("em rede, sem variável") << "3" << QByteArray() << true;
}

void TstSyncRede::redeVisivel()
{
    QFETCH(QString, computador);
    QFETCH(QByteArray, variavel);
    QFETCH(bool, visivel);
    gravarEstado(QStringLiteral("computador"), computador);
    // Unsetting explicitly keeps a value inherited from the shell from changing the result.
    if (variavel.isEmpty())
        qunsetenv("TARVELO_REDE_TESTE");
    else
        qputenv("TARVELO_REDE_TESTE", variavel);
    const bool visto = SyncRede::redeVisivel();
    // Cleared before the comparison, because a failing QCOMPARE returns at once and would leave
    // the variable set for later rows.
    qunsetenv("TARVELO_REDE_TESTE");
    QCOMPARE(visto, visivel);
}

void TstSyncRede::usarNome_data()
{
    QTest::addColumn<QString>("antes"); // o nome já guardado
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("guardado");

    // The phrase has 23 characters, so four copies give 92, cut to 70.
    const QString setenta = QStringLiteral("Computador da recepção ").repeated(4).left(70);
    QTest::newRow("só espaços não grava") << kSemLinha << "   " << kSemLinha;
    QTest::newRow("só espaços mantém o anterior") << "Vendas" << "  \t " << "Vendas";
    QTest::newRow("aparado") << kSemLinha << "  Recepção  " << "Recepção";
    // Trimming comes before the cut: were it the other way round, the two leading spaces would use
    // up part of the 60 and only 58 characters would remain. The 60th character is itself a space
    // (46 from two copies, then "Computador da "), so the expected name keeps it and isn't trimmed
    // again after the cut.
    QTest::newRow("70 caracteres: os 60 primeiros") << kSemLinha << QStringLiteral("  ") + setenta << setenta.left(60);
    QTest::newRow("troca o anterior") << "Vendas" << "Financeiro" << "Financeiro";
}

void TstSyncRede::usarNome()
{
    QFETCH(QString, antes);
    QFETCH(QString, nome);
    QFETCH(QString, guardado);
    gravarEstado(QStringLiteral("nome"), antes);

    SyncRede::instancia().usarNome(nome);
    const QVariant lido = lerEstado(QStringLiteral("nome"));
    QCOMPARE(lido.isValid() ? lido.toString() : kSemLinha, guardado);
    // With no name stored, the getter is expected to give an empty string, never the marker.
    QCOMPARE(SyncRede::instancia().nomeDesteComputador(), guardado == kSemLinha ? QString() : guardado);
}

void TstSyncRede::chave_data()
{
    QTest::addColumn<bool>("linha");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QByteArray>("esperada");

    const QByteArray chave = bytes(32);
    // Base64 of 31, 32 and 33 bytes is 44 characters long in each case, so these three rows can
    // only be told apart by the decoded length.
    QTest::newRow("base64 de 32 bytes") << true << QString::fromLatin1(chave.toBase64()) << chave;
    QTest::newRow("base64 de 31 bytes") << true << QString::fromLatin1(bytes(31).toBase64()) << QByteArray();
    QTest::newRow("base64 de 33 bytes") << true << QString::fromLatin1(bytes(33).toBase64()) << QByteArray();
    QTest::newRow("campo vazio") << true << QString() << QByteArray();
    QTest::newRow("não é base64") << true << QStringLiteral("isto não é base64 de chave alguma!!!!!!!!!") << QByteArray();
    QTest::newRow("sem cadastro") << false << QString() << QByteArray();
}

void TstSyncRede::chave()
{
    QFETCH(bool, linha);
    QFETCH(QString, campo);
    QFETCH(QByteArray, esperada);
    // Starts from an empty table, which the "sem cadastro" row depends on.
    BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro"));
    if (linha) {
        // Vale a primeira linha pelo id (a segunda tem outra chave boa)
        QByteArray outra = bytes(32);
        std::reverse(outra.begin(), outra.end());
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, backup_chave_dados) VALUES (2, ?)"),
                         {QString::fromLatin1(outra.toBase64())});
        // Inserted after id 2 so that insertion order and id order disagree. In the rows where
        // campo is unusable the expected key is still empty, so there must be no falling back to
        // the good key in the second row.
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, backup_chave_dados) VALUES (1, ?)"), {campo});
    }
    QCOMPARE(SyncRede::instancia().chave(), esperada);
}

void TstSyncRede::textoDoEstado_data()
{
    // States travel as plain integers and are cast back to Estado in the test, so renumbering that
    // enum shifts the meaning of these rows.
    QTest::addColumn<int>("estado");
    QTest::addColumn<QDateTime>("ultima");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<int>("pendentes");
    QTest::addColumn<QString>("texto");

    // The 31 seconds are there to show that the text stops at the minutes: 14:05.
    const QDateTime as1405(QDate(2026, 3, 9), QTime(14, 5, 31));
    QTest::newRow("fora de rede") << 0 << as1405 << "x" << 0 << "";
    QTest::newRow("em dia sem ciclo bom") << 1 << QDateTime() << "" << 0 << "🔄 Rede: em dia";
    QTest::newRow("em dia com hora") << 1 << as1405 << "" << 0 << "🔄 Rede: em dia (14:05)";
    QTest::newRow("sincronizando") << 2 << as1405 << "" << 0 << "🔄 Rede: sincronizando...";
    QTest::newRow("a enviar, contadas agora") << 3 << QDateTime() << "" << 3 << "⏳ Rede: 3 mudança(s) a enviar";
    QTest::newRow("sem conexão sem ciclo bom") << 4 << QDateTime() << "" << 0 << "⚠ Rede: sem conexão";
    QTest::newRow("sem conexão desde") << 4 << as1405 << "" << 0 << "⚠ Rede: sem conexão desde 14:05";
    QTest::newRow("erro") << 5 << as1405 << "O servidor respondeu 500." << 0 << "⚠ Rede: O servidor respondeu 500.";
    QTest::newRow("revogado") << 6 << as1405 << "" << 0 << "⛔ Rede: computador revogado";
}

void TstSyncRede::textoDoEstado()
{
    QFETCH(int, estado);
    QFETCH(QDateTime, ultima);
    QFETCH(QString, mensagem);
    QFETCH(int, pendentes);
    QFETCH(QString, texto);
    // With pendentes at 3 the table ends up with four rows, ids 1 to 3 without lote_id and id 99
    // with one, and the text must still say 3.
    for (int i = 0; i < pendentes; ++i)
        BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao) VALUES ('pessoas', ?, 'd')"),
                         {QStringLiteral("{\"id\":%1}").arg(i + 1)});
    // Uma já empacotada não conta
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao, lote_id) VALUES ('pessoas', "
                                    "'{\"id\":99}', 'd', 'lote')"));

    SyncRede &s = SyncRede::instancia();
    s.m_ultimaSincronizacao = ultima;
    // The spy must exist before the change, as it records only later emissions. The count is read
    // without running the event loop, so the signal has to come out within definirEstado.
    QSignalSpy mudou(&s, &SyncRede::mudou);
    s.definirEstado(SyncRede::Estado(estado), mensagem);
    QCOMPARE(mudou.count(), 1);
    QCOMPARE(int(s.estadoAtual()), estado);
    QCOMPARE(s.mensagem(), mensagem);
    QCOMPARE(s.textoDoEstado(), texto);
}

// The rows also fix the order of precedence: no response (status 0) beats any code, the revoked
// code beats 401, and 401 beats the remaining codes.
void TstSyncRede::textoDoErro_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("erro"); // vazio: resposta sem "erro"
    QTest::addColumn<QString>("erroDeRede");
    QTest::addColumn<QString>("frase");

    const QString revogado = QStringLiteral("Este computador foi tirado da rede (revogado). Peça a quem administra para reativar.");
    const QString s401 = QStringLiteral(
        "O servidor não aceita mais o acesso deste computador (ele caiu: outro computador recuperou o backup, por exemplo). "
        "Em Configurações → Usuários e rede, clique em \"Entrar numa rede\" e peça para o computador responsável aprovar de "
        "novo: o número e os dados daqui continuam.");
    const QString soResponsavel = QStringLiteral("Só o computador RESPONSÁVEL da rede pode fazer isso.");

    QTest::newRow("sem resposta, sem detalhe") << 0 << "" << "" << "Sem conexão com o servidor do tarvelo.";
    QTest::newRow("sem resposta, com detalhe")
        << 0 << "computador_revogado" << "Connection refused" << "Sem conexão com o servidor do tarvelo. (Connection refused)";
    QTest::newRow("revogado vence o 401") << 401 << "computador_revogado" << "" << revogado;
    QTest::newRow("revogado") << 403 << "computador_revogado" << "" << revogado;
    QTest::newRow("não registrado") << 404 << "computador_nao_registrado" << ""
                                    << "Este computador não está registrado na rede.";
    QTest::newRow("401") << 401 << "" << "" << s401;
    QTest::newRow("401 vence o código seguinte") << 401 << "so_responsavel" << "" << s401;
    QTest::newRow("revogar o responsável")
        << 409 << "revogar_responsavel" << ""
        << "Esse computador é o responsável: passe a responsabilidade para outro antes de tirá-lo da rede.";
    QTest::newRow("só administrador") << 403 << "so_administrador" << "" << soResponsavel;
    QTest::newRow("só responsável") << 403 << "so_responsavel" << "" << soResponsavel;
    QTest::newRow("responsável ativo")
        << 409 << "responsavel_ativo" << ""
        << "O servidor não aceitou a troca do computador responsável agora. Tente de novo em alguns minutos.";
    // An unknown code falls into the generic sentence with the code in brackets; the next row
    // shows that matching is case-sensitive.
    QTest::newRow("outro código") << 409 << "x" << "" << "O servidor respondeu 409 (x).";
    QTest::newRow("caixa diferente não é o código") << 403 << "Computador_Revogado" << ""
                                                    << "O servidor respondeu 403 (Computador_Revogado).";
    // Once there is a status, the network error text is left out: "falha" doesn't appear in the
    // sentence.
    QTest::newRow("sem código") << 500 << "" << "falha" << "O servidor respondeu 500.";
}

void TstSyncRede::textoDoErro()
{
    QFETCH(int, status);
    QFETCH(QString, erro);
    QFETCH(QString, erroDeRede);
    QFETCH(QString, frase);
    QJsonObject resposta;
    // An empty column leaves the key out of the object, so those rows test a missing "erro" rather
    // than an empty one.
    if (!erro.isEmpty())
        resposta.insert(QStringLiteral("erro"), erro);
    QCOMPARE(SyncRede::instancia().textoDoErro(status, resposta, erroDeRede), frase);
}

// Five calls in a row must collapse into a single signal, delivered later by a timer.
void TstSyncRede::dadosRecebidosUmaVezPorRajada()
{
    SyncRede &s = SyncRede::instancia();
    QSignalSpy dados(&s, &SyncRede::dadosRecebidos);
    for (int i = 0; i < 5; ++i)
        s.avisarDadosRecebidos();
    // Nothing may be emitted during the calls themselves; wait then runs the event loop until the
    // first signal, for at most five seconds.
    QCOMPARE(dados.count(), 0);
    QVERIFY(dados.wait(5000));
    QCOMPARE(dados.count(), 1);
    // An idle timer shows that no second signal is pending, which a count taken right after the
    // first one couldn't prove by itself.
    QVERIFY(!s.m_temporizadorDados->isActive());
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the definition.
QTEST_MAIN(TstSyncRede)
#include "tst_syncrede.moc"

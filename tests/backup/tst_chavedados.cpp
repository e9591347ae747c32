/*
 * Checks where the 32-byte backup data key is kept and what switching cloud backup on changes.
 * Every test starts from a fresh database with one meu_cadastro row, acts through BackupNuvem,
 * then looks behind it: at the raw column, at an in-memory vault, or at the requests a fake server
 * received. The vault double is plugged in with usarCofre and the token comes from a member the
 * tests set, so both can be changed in mid-test. The network calls are asynchronous, so those
 * tests wait on a callback counter while the event loop runs. Tests that handle keys in the clear
 * also search the captured log for them.
 */
#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeBackup.h"
#include "FakeWebApi.h"

#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "rede/SyncRede.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Builds a repeatable 32-byte key. Byte 0 is the seed itself, so different seeds give different
// keys. With seed 1 the bytes run 1, 14, 27 and so on; byte 20 would be 261 and wraps to 5.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 13);
    return k;
}

// Base64 is plain ASCII, so the Latin-1 conversion loses nothing. A 32-byte key becomes 44
// characters.
QString b64(const QByteArray &b) { return QString::fromLatin1(b.toBase64()); }

// Reads the stored text directly, without going through BackupNuvem, so reading it cannot trigger
// a move or a reseal. A NULL comes back as an empty string, which is how the tests recognise a
// cleared column.
QString coluna(const QString &nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM meu_cadastro WHERE id = 1").arg(nome)).toString();
}

// The column name is pasted into the SQL because a placeholder can stand only for a value, while
// the value itself is bound. A failing QVERIFY here marks the test as failed but returns only from
// this helper.
void gravarColuna(const QString &nome, const QVariant &valor)
{
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET %1 = ? WHERE id = 1").arg(nome), {valor}));
}

// Um cofre de credenciais na memória, com as respostas que os testes escolhem
struct CofreDeTeste
{
    QHash<QString, QString> itens; // serviço + "|" + conta
    // Two different failures: semCofre means the system has no vault, recusar means there is one
    // that refuses. Only a write tells them apart, through its last argument; a read answers
    // SemCofre for both.
    bool semCofre = false;
    bool recusar = false;
    // The counters go up before any refusal is decided, so they count attempts and not successes.
    int leituras = 0;
    int gravacoes = 0;

    // The returned functions hold a pointer to this object, so it must outlive every call made
    // through them and must not be moved. Changing itens or a flag later takes effect at once,
    // even after usarCofre received the functions.
    BackupNuvem::AcessoAoCofre acesso()
    {
        BackupNuvem::AcessoAoCofre a;
        a.ler = [this](const QString &servico, const QString &conta, QString *valor) {
            ++leituras;
            if (semCofre || recusar)
                return Cofre::Leitura::SemCofre;
            const auto it = itens.constFind(servico + QLatin1Char('|') + conta);
            if (it == itens.constEnd())
                return Cofre::Leitura::NaoEncontrado;
            *valor = *it;
            return Cofre::Leitura::Encontrado;
        };
        a.gravar = [this](const QString &servico, const QString &conta, const QString &valor, bool *sem) {
            ++gravacoes;
            // The out pointer is optional. It is filled before the refusal is returned, so a
            // caller that gets false can still learn which kind of failure it was.
            if (sem)
                *sem = semCofre;
            if (semCofre || recusar)
                return false;
            itens.insert(servico + QLatin1Char('|') + conta, valor);
            return true;
        };
        return a;
    }
    // Builds the account name at the moment of the call, and that name depends on the current data
    // folder. With no such item the result is an empty string.
    QString daChave() const { return itens.value(TokenNoCofre::servico() + QLatin1Char('|') + BackupNuvem::contaNoCofre()); }
};

} // namespace

// A chave dos dados (cofre, ou a coluna onde não há cofre), o estado do backup e a ativação.
class TstChaveDados : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase and cleanupTestCase once, but init and cleanup around every test
    // function and every data row. Rows therefore share no database, vault or token.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void semCofreFicaNaColuna();
    void linhaDaImobiliariaEAdeMenorId();
    void copiaDoBancoNaoAbreNada();
    void contaNoCofreDaPastaDeDados();
    void comCofreVaiParaOCofre();
    void colunaAntigaVaiParaOCofre_data();
    void colunaAntigaVaiParaOCofre();
    void cofreQueRecusaNaoDeixaAChaveNoBanco();
    void redeUsaAMesmaChave();
    void ativo_data();
    void ativo();
    void textoErroServidor_data();
    void textoErroServidor();
    void ativarLigaEAbreComOsDoisSegredos_data();
    void ativarLigaEAbreComOsDoisSegredos();
    void ativarDesatualizadoTentaUmaVez();
    void ativarQueFalhaNaoMudaNada_data();
    void ativarQueFalhaNaoMudaNada();

private:
    std::unique_ptr<BancoTeste> m_banco;
    // The token that the function given to TokenNoCofre::configurar returns. A test that changes
    // it then calls TokenNoCofre::esquecer, so that the new value is asked for.
    QString m_token;
};

void TstChaveDados::initTestCase() { CapturaDeLog::ligar(); }

void TstChaveDados::cleanupTestCase() { CapturaDeLog::desligar(); }

void TstChaveDados::init()
{
    // The old database has to be gone before the new one is built. The assignment alone would
    // construct the new object first and destroy the old one afterwards.
    m_banco.reset();
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    // O cadastro da imobiliária (a linha 1, onde ficam os dados do backup)
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id) VALUES (1)")));
    m_token.clear();
    // The reader looks at m_token on every call instead of capturing its current value. The writer
    // reports success and stores nothing.
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [this] { return m_token; },
        [](const QString &, QString *) { return true; });
    BackupNuvem::usarCofre({});
    // Cleared last, so messages logged by the setup do not count in the test's own search.
    CapturaDeLog::mensagens().clear();
}

void TstChaveDados::cleanup()
{
    // By now a CofreDeTeste that was local to the test is already destroyed, so the functions
    // pointing to it must be dropped before anything else asks for the key.
    BackupNuvem::usarCofre({});
    m_banco.reset();
}

void TstChaveDados::semCofreFicaNaColuna()
{
    // O cofre de verdade, sem D-Bus: o sistema não tem cofre. A chave vai para a coluna selada sob a
    // chave deste computador (que fica nas configurações do usuário, fora do banco)
    QVERIFY(BackupNuvem::chaveDados().isEmpty());
    const QByteArray chave = chaveDeTeste(1);
    QVERIFY(BackupNuvem::gravarChaveDados(chave));
    const QString guardada = coluna(QStringLiteral("backup_chave_dados"));
    QVERIFY2(guardada.startsWith(QLatin1String("sl1:")), qPrintable(guardada));
    // The prefix alone would not prove the sealing: the key's own text must not appear anywhere in
    // the stored value.
    QVERIFY(!guardada.contains(b64(chave)));
    QCOMPARE(BackupNuvem::chaveDados(), chave);

    // Uma chave que não tem 32 bytes não entra
    QVERIFY(!BackupNuvem::gravarChaveDados(chave.left(31)));
    QVERIFY(!BackupNuvem::gravarChaveDados(QByteArray()));
    // The refused writes must leave the earlier key in place, not just return false.
    QCOMPARE(BackupNuvem::chaveDados(), chave);

    const QByteArray nova = chaveDeTeste(2);
    QVERIFY(BackupNuvem::gravarChaveDados(nova));
    QCOMPARE(BackupNuvem::chaveDados(), nova);

    // Texto que não é uma chave de 32 bytes: não há chave
    gravarColuna(QStringLiteral("backup_chave_dados"), b64(QByteArray(31, 'x')));
    QVERIFY(BackupNuvem::chaveDados().isEmpty());
    gravarColuna(QStringLiteral("backup_chave_dados"), QStringLiteral("não é base64!"));
    QVERIFY(BackupNuvem::chaveDados().isEmpty());

    // std::as_const keeps the loop from detaching the shared Qt list, which a range-for over a
    // non-const container may do.
    for (const QString &m : std::as_const(CapturaDeLog::mensagens())) {
        QVERIFY2(!m.contains(b64(chave)) && !m.contains(b64(nova)), qPrintable(m));
    }
}

void TstChaveDados::linhaDaImobiliariaEAdeMenorId()
{
    // O cadastro com o id da faixa de um computador da rede, e outra linha que chegou depois
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro")));
    // The larger id goes in first, so taking the first inserted row would pick the wrong one. Both
    // ids are also above 2147483647, the limit of a signed 32-bit integer. The coluna helper is no
    // use here because it reads id 1.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id) VALUES (3000000007), (3000000002)")));
    const QByteArray chave = chaveDeTeste(12);
    QVERIFY(BackupNuvem::gravarChaveDados(chave));
    QVERIFY(BancoTeste::valor(QStringLiteral("SELECT backup_chave_dados FROM meu_cadastro WHERE id = 3000000002"))
                .toString()
                .startsWith(QLatin1String("sl1:")));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT backup_chave_dados FROM meu_cadastro WHERE id = 3000000007")).toString(),
             QString());
    QCOMPARE(BackupNuvem::chaveDados(), chave);
    // The network side must find the key in the same row.
    QCOMPARE(SyncRede::instancia().chave(), chave);

    // Sem cadastro nenhum: nada a gravar
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro")));
    // An UPDATE that matches no row is not an SQL error, so the write has to report failure for
    // another reason than a failed statement.
    QVERIFY(!BackupNuvem::gravarChaveDados(chave));
    QVERIFY(BackupNuvem::chaveDados().isEmpty());
}

// Sem cofre, uma cópia do banco sozinha (levada para outro computador, outra pasta de dados) não abre
// a chave dos dados; a chave pura de um banco antigo passa a ficar selada na primeira leitura
void TstChaveDados::copiaDoBancoNaoAbreNada()
{
    const QByteArray chave = chaveDeTeste(9);
    QVERIFY(BackupNuvem::gravarChaveDados(chave));
    QTemporaryDir fora;
    const QString copia = fora.filePath(QStringLiteral("copia.db"));
    // VACUUM INTO has SQLite write a complete, consistent database to a new file while the
    // original stays open. A plain file copy could miss pages still in a write-ahead log.
    QVERIFY(BancoTeste::exec(QStringLiteral("VACUUM INTO ?"), {copia}));
    QFile bruto(copia);
    QVERIFY(bruto.open(QIODevice::ReadOnly));
    // Searches the bytes of the whole file, not just the column, so the key text would also be
    // found in any other table or page.
    QVERIFY(!bruto.readAll().contains(b64(chave).toLatin1()));

    BancoTeste outro(false);
    QVERIFY(QDir().mkpath(QFileInfo(outro.caminhoDb()).absolutePath()));
    // QFile::copy does not overwrite, so this also needs the second data folder to have no
    // database file yet.
    QVERIFY(QFile::copy(copia, outro.caminhoDb()));
    QString erro;
    QVERIFY2(outro.reabrir(&erro), qPrintable(erro));
    // The sealed text came along with the copy but cannot be opened from this data folder. The
    // answer is an empty key, the same as for a missing one.
    QVERIFY(BackupNuvem::chaveDados().isEmpty());
    QVERIFY(SyncRede::instancia().chave().isEmpty());

    // Um banco antigo com a chave pura: ela vale e passa a ficar selada
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ?"), {b64(chave)}));
    // This read has a side effect: it replaces the bare key in the column with its sealed form.
    // The next check sees the change in the raw text.
    QCOMPARE(BackupNuvem::chaveDados(), chave);
    const QString depois = BancoTeste::valor(QStringLiteral("SELECT backup_chave_dados FROM meu_cadastro")).toString();
    QVERIFY2(depois.startsWith(QLatin1String("sl1:")), qPrintable(depois));
    QCOMPARE(BackupNuvem::chaveDados(), chave);
}

void TstChaveDados::contaNoCofreDaPastaDeDados()
{
    QCOMPARE(BackupNuvem::contaNoCofre(),
             QStringLiteral("backup_chave_dados@") + TokenNoCofre::codigoDaPasta(DbLocal::pastaDeDados()));
    // The part before the code, with its @, has 19 characters, so the whole account name has 35.
    QCOMPARE(BackupNuvem::contaNoCofre().size(), int(strlen("backup_chave_dados@")) + 16);
    // A mesma pasta da conta do token
    QCOMPARE(BackupNuvem::contaNoCofre().section(QLatin1Char('@'), 1), TokenNoCofre::conta().section(QLatin1Char('@'), 1));
}

void TstChaveDados::comCofreVaiParaOCofre()
{
    CofreDeTeste cofre;
    BackupNuvem::usarCofre(cofre.acesso());
    QVERIFY(BackupNuvem::chaveDados().isEmpty());

    const QByteArray chave = chaveDeTeste(3);
    // Something already in the column must be removed by the write. A leftover there matters,
    // because a valid key in the column takes precedence over the one in the vault.
    gravarColuna(QStringLiteral("backup_chave_dados"), QStringLiteral("lixo"));
    QVERIFY(BackupNuvem::gravarChaveDados(chave));
    QCOMPARE(cofre.daChave(), b64(chave));
    QCOMPARE(cofre.itens.size(), 1);
    QCOMPARE(coluna(QStringLiteral("backup_chave_dados")), QString());
    QCOMPARE(BackupNuvem::chaveDados(), chave);

    // A chave lida fica na memória: o cofre não é perguntado a cada leitura
    const int leituras = cofre.leituras;
    QCOMPARE(BackupNuvem::chaveDados(), chave);
    QCOMPARE(cofre.leituras, leituras);

    // Outra pasta de dados (outro banco): outra conta no cofre, que não tem chave
    BancoTeste outro;
    QVERIFY(outro.ok());
    QVERIFY(BackupNuvem::chaveDados().isEmpty());
}

void TstChaveDados::colunaAntigaVaiParaOCofre_data()
{
    QTest::addColumn<bool>("cofreTinha");
    QTest::newRow("cofre vazio (banco antigo)") << false;
    QTest::newRow("cofre com outra chave (banco restaurado)") << true;
}

void TstChaveDados::colunaAntigaVaiParaOCofre()
{
    QFETCH(bool, cofreTinha);
    CofreDeTeste cofre;
    BackupNuvem::usarCofre(cofre.acesso());
    const QByteArray antiga = chaveDeTeste(4);
    const QByteArray doBanco = chaveDeTeste(5);
    if (cofreTinha) {
        QVERIFY(BackupNuvem::gravarChaveDados(antiga));
        // Reading it puts the old key in memory too. The later read must still notice the new text
        // in the column rather than answer from memory.
        QCOMPARE(BackupNuvem::chaveDados(), antiga);
    }
    // A chave que veio com o banco (restauração, entrada na rede, banco de antes do cofre)
    gravarColuna(QStringLiteral("backup_chave_dados"), b64(doBanco) + QLatin1Char('\n'));
    // The read itself moves the key: it takes it from the column, writes it to the vault over any
    // older one, and empties the column.
    QCOMPARE(BackupNuvem::chaveDados(), doBanco);
    QCOMPARE(cofre.daChave(), b64(doBanco));
    QCOMPARE(coluna(QStringLiteral("backup_chave_dados")), QString());
    QCOMPARE(BackupNuvem::chaveDados(), doBanco);
}

void TstChaveDados::cofreQueRecusaNaoDeixaAChaveNoBanco()
{
    CofreDeTeste cofre;
    cofre.recusar = true;
    BackupNuvem::AcessoAoCofre acesso = cofre.acesso();
    // Recusa que não é falta de cofre: o gravar diz semCofre = false
    acesso.gravar = [&cofre](const QString &, const QString &, const QString &, bool *sem) {
        ++cofre.gravacoes;
        if (sem)
            *sem = false;
        return false;
    };
    BackupNuvem::usarCofre(acesso);
    // A leitura recusada chega como "sem cofre" (Cofre::ler não separa os dois): nem assim a chave
    // vai para a coluna, porque a gravação disse que há cofre
    QVERIFY(BackupNuvem::chaveDados().isEmpty());
    QVERIFY(!BackupNuvem::gravarChaveDados(chaveDeTeste(6)));
    QVERIFY(!BackupNuvem::gravarChaveDados(chaveDeTeste(6)));
    // Two writes, two attempts: the first refusal does not stop the second call from asking again,
    // and the read before them attempted no write.
    QCOMPARE(cofre.gravacoes, 2);
    QCOMPARE(coluna(QStringLiteral("backup_chave_dados")), QString());
    QVERIFY(BackupNuvem::chaveDados().isEmpty());

    // A chave que já estava no banco continua valendo (e lá) enquanto o cofre recusa
    gravarColuna(QStringLiteral("backup_chave_dados"), b64(chaveDeTeste(7)));
    // Here too the read tries to move the key to the vault. As that is refused, the column must
    // keep its text exactly as it was, because it is the only copy.
    QCOMPARE(BackupNuvem::chaveDados(), chaveDeTeste(7));
    QCOMPARE(coluna(QStringLiteral("backup_chave_dados")), b64(chaveDeTeste(7)));
}

void TstChaveDados::redeUsaAMesmaChave()
{
    CofreDeTeste cofre;
    BackupNuvem::usarCofre(cofre.acesso());
    // Asking once before the key exists also shows that SyncRede does not hold on to the empty
    // answer: the next call must see the key just written.
    QVERIFY(SyncRede::instancia().chave().isEmpty());
    QVERIFY(BackupNuvem::gravarChaveDados(chaveDeTeste(8)));
    QCOMPARE(SyncRede::instancia().chave(), chaveDeTeste(8));
    QCOMPARE(coluna(QStringLiteral("backup_chave_dados")), QString());
}

void TstChaveDados::ativo_data()
{
    QTest::addColumn<QString>("ligado");
    QTest::addColumn<bool>("comChave");
    QTest::addColumn<bool>("comToken");
    QTest::addColumn<bool>("esperado");
    QTest::newRow("tudo") << "1" << true << true << true;
    QTest::newRow("desligado") << "0" << true << true << false;
    // Only the exact text 1 switches the backup on; another non-zero number does not.
    QTest::newRow("2 não é ligado") << "2" << true << true << false;
    QTest::newRow("sem chave") << "1" << false << true << false;
    QTest::newRow("sem token") << "1" << true << false << false;
}

void TstChaveDados::ativo()
{
    QFETCH(QString, ligado);
    QFETCH(bool, comChave);
    QFETCH(bool, comToken);
    QFETCH(bool, esperado);
    gravarColuna(QStringLiteral("backup_nuvem_ativo"), ligado);
    if (comChave)
        QVERIFY(BackupNuvem::gravarChaveDados(chaveDeTeste(9)));
    m_token = comToken ? QStringLiteral("token-x") : QString();
    // Makes TokenNoCofre ask the reader again, so the row's token is used and not a remembered
    // one.
    TokenNoCofre::esquecer();
    QCOMPARE(BackupNuvem::ativo(), esperado);

    QCOMPARE(BackupNuvem::ultimoEnvio(), QString());
    // The time must come back character for character, with its milliseconds and Z, and not
    // reparsed or reformatted.
    gravarColuna(QStringLiteral("backup_ultimo_envio"), QStringLiteral("2025-03-07T21:05:09.123Z"));
    QCOMPARE(BackupNuvem::ultimoEnvio(), QStringLiteral("2025-03-07T21:05:09.123Z"));
}

void TstChaveDados::textoErroServidor_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("erro");
    QTest::addColumn<QString>("texto");

    const QString desconectado = QStringLiteral("Este computador não está mais conectado a este cadastro (o ID pode ter sido "
                                                "recuperado em outro computador). Verifique em \"Meu Cadastro\".");
    const QString maior = QStringLiteral("O backup ficou maior que o limite permitido. Fale com o suporte do tarvelo.");
    const QString incompleto = QStringLiteral("O envio chegou incompleto (a conexão pode ter caído). Tente de novo.");
    const QString muitas = QStringLiteral("Muitas tentativas em pouco tempo. Tente mais tarde.");
    // Status 0 stands for no answer at all. Only this text includes the network error passed as
    // the last argument.
    QTest::newRow("sem resposta") << 0 << "" << "Sem conexão com o servidor do tarvelo (Connection refused).";
    QTest::newRow("401") << 401 << "" << desconectado;
    // For 401 the status decides and the code in the body is ignored.
    QTest::newRow("401 vence o código") << 401 << "consultorio_inativo" << desconectado;
    QTest::newRow("inativo") << 403 << "consultorio_inativo" << "Este cadastro está inativo no servidor.";
    // For 429 it is the other way round: a known code wins, and the bare status gives the more
    // general text tested further down.
    QTest::newRow("limite diário") << 429 << "limite_diario_envios"
                                   << "O limite de backups por dia foi atingido. O próximo envio fica para amanhã.";
    QTest::newRow("grande demais") << 413 << "arquivo_grande_demais" << maior;
    QTest::newRow("limite técnico") << 413 << "limite_tecnico_excedido" << maior;
    QTest::newRow("tamanho") << 400 << "tamanho_divergente" << incompleto;
    QTest::newRow("sha256") << 400 << "sha256_divergente" << incompleto;
    QTest::newRow("sem espaço") << 507 << "servidor_sem_espaco" << "O servidor está temporariamente sem espaço. Tente mais tarde.";
    QTest::newRow("chaveiro") << 409 << "chaveiro_desatualizado"
                              << "A configuração do backup foi alterada em outro computador. Tente de novo.";
    QTest::newRow("não configurado") << 503 << "backup_nao_configurado"
                                     << "O backup na nuvem está temporariamente indisponível no servidor.";
    QTest::newRow("429") << 429 << "" << muitas;
    QTest::newRow("muitas requisições") << 400 << "muitas_requisicoes" << muitas;
    // Codes are compared with case. An unknown one falls back to the general text with the status
    // number.
    QTest::newRow("código em maiúsculas") << 403 << "CONSULTORIO_INATIVO" << "Erro no servidor (código 403).";
    QTest::newRow("500 sem código") << 500 << "" << "Erro no servidor (código 500).";
}

void TstChaveDados::textoErroServidor()
{
    QFETCH(int, status);
    QFETCH(QString, erro);
    QFETCH(QString, texto);
    QJsonObject resposta;
    // An empty code means the field is absent from the answer, not present with an empty value.
    if (!erro.isEmpty())
        resposta.insert(QStringLiteral("erro"), erro);
    QCOMPARE(BackupNuvem::textoErroServidor(status, resposta, QStringLiteral("Connection refused")), texto);
}

void TstChaveDados::ativarLigaEAbreComOsDoisSegredos_data()
{
    QTest::addColumn<bool>("emRede");
    QTest::newRow("fora da rede: cada ativação, uma chave nova") << false;
    QTest::newRow("em rede: a chave da rede continua") << true;
}

void TstChaveDados::ativarLigaEAbreComOsDoisSegredos()
{
    QFETCH(bool, emRede);
    if (emRede)
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '3' WHERE chave = 'computador'")));
    FakeWebApi api;
    api.usarComoApi();
    FakeBackup backup(api);
    backup.contaSemBackup(QStringLiteral("ABCD1234EFGH"), "tok-ativar");
    m_token = QStringLiteral("tok-ativar");
    TokenNoCofre::esquecer();
    // The old hash is there to be cleared: activation must empty it. Only the first round starts
    // with a value in it.
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET id_sistema = 'ABCD1234EFGH', backup_ultimo_hash = 'abc' WHERE id = 1"));
    QNetworkAccessManager rede;

    QByteArray chaves[2];
    QByteArray recuperacoes[2];
    QByteArray sais[2];
    // The second round activates again on top of the first, so it has a previous key and version
    // 1. Whether the key survives depends on emRede.
    for (int vez = 0; vez < 2; ++vez) {
        int chamadas = 0;
        bool ok = false;
        QString erro;
        // A tela diz antes o que acontece com a chave de antes
        const QString aviso = BackupNuvem::avisoDaAtivacao();
        if (vez == 0)
            QCOMPARE(aviso, QString());
        else if (emRede)
            QVERIFY2(aviso.contains(QStringLiteral("a senha de backup e a folha de recuperação de antes continuam abrindo "
                                                   "os backups")),
                     qPrintable(aviso));
        else
            QVERIFY2(aviso.startsWith(QStringLiteral("Uma chave nova dos dados é criada")), qPrintable(aviso));
        // Being in the network is not enough: in the first round there is no key yet to keep.
        QCOMPARE(BackupNuvem::mantemAChaveAoAtivar(), emRede && vez == 1);
        BackupNuvem::ativar(&rede, QStringLiteral(" senha nova "),
                            [&](bool sucesso, const QString &texto, const QByteArray &recuperacao) {
                                ++chamadas;
                                ok = sucesso;
                                erro = texto;
                                recuperacoes[vez] = recuperacao;
                            });
        // Runs the event loop until the callback arrives, for at most 20 seconds. The callback
        // writes to locals of this round by reference, so the round must not end before it.
        QVERIFY(QTest::qWaitFor([&] { return chamadas > 0; }, 20000));
        QVERIFY2(ok, qPrintable(erro));
        QCOMPARE(erro, QString());
        QCOMPARE(recuperacoes[vez].size(), 32);

        // Taken before the test opens the keychain below, which sends requests of its own. It also
        // shows that the PUT is the last request of an activation.
        const FakeWebApi::Pedido pedido = api.ultimo();
        QCOMPARE(pedido.metodo, QByteArray("PUT"));
        QCOMPARE(pedido.caminho, QStringLiteral("/v1/backup/chaveiro"));
        QCOMPARE(pedido.cabecalho("Authorization"), QByteArray("Bearer tok-ativar"));
        const QJsonObject corpo = pedido.json();
        // Primeira ativação: versao_anterior null; a segunda leva a versão que este computador tem
        if (vez == 0)
            QVERIFY(corpo.value(QStringLiteral("versao_anterior")).isNull());
        else
            QCOMPARE(corpo.value(QStringLiteral("versao_anterior")).toInt(), 1);
        const QJsonObject chaveiro = corpo.value(QStringLiteral("chaveiro")).toObject();
        QCOMPARE(chaveiro.value(QStringLiteral("formato")).toString(), QStringLiteral("kruv-chaveiro-1"));
        const QJsonObject parametros = chaveiro.value(QStringLiteral("parametros")).toObject();
        // The password and the recovery key use the same derivation parameters, salt included.
        QCOMPARE(corpo.value(QStringLiteral("recuperacao")).toObject().value(QStringLiteral("parametros")).toObject(),
                 parametros);
        QCOMPARE(parametros.value(QStringLiteral("memlimit")).toInteger(), 268435456);
        QCOMPARE(parametros.value(QStringLiteral("opslimit")).toInteger(), 3);
        sais[vez] = parametros.value(QStringLiteral("sal")).toString().toLatin1();
        // O segredo não vai ao servidor, nem a chave dos dados às claras
        chaves[vez] = BackupNuvem::chaveDados();
        QCOMPARE(chaves[vez].size(), 32);
        // Searched without the outer spaces, so it is found whether or not the password was
        // trimmed before sending.
        QVERIFY(!pedido.corpo.contains("senha nova"));
        QVERIFY(!pedido.corpo.contains(chaves[vez].toBase64()));
        QVERIFY(!pedido.corpo.contains(recuperacoes[vez].toBase64()));

        QCOMPARE(coluna(QStringLiteral("backup_nuvem_ativo")), QStringLiteral("1"));
        QCOMPARE(coluna(QStringLiteral("backup_chaveiro_versao")), QString::number(vez + 1));
        QCOMPARE(coluna(QStringLiteral("backup_ultimo_hash")), QString());
        QVERIFY(BackupNuvem::ativo());
        // Gives the event loop one more turn, so that a second callback already queued would be
        // counted.
        QTest::qWait(0);
        QCOMPARE(chamadas, 1);

        // O chaveiro do servidor abre a mesma chave com a senha (como digitada) e com a chave de recuperação
        const QString textoChave = BackupCripto::chaveRecuperacaoParaTexto(recuperacoes[vez]);
        const QString senhaComo = QStringLiteral(" senha nova ");
        // The server holds a proof derived from the recovery key, never the key itself, which the
        // search above confirmed is not in the request.
        QVERIFY(backup.confere(QStringLiteral("ABCD1234EFGH"), QStringLiteral("chave"),
                               QString::fromLatin1(BackupCripto::comprovanteDaChave(recuperacoes[vez]).toBase64())));
        for (bool eSenha : {true, false}) {
            QByteArray aberta;
            // Success is reported with an empty error text, so empty cannot also mean still
            // waiting. This starting text marks that state.
            QString erroAbrir = QStringLiteral("sem resposta");
            BackupNuvem::chaveDaVersao(
                &rede, QString(), QString(), 0, eSenha, eSenha ? senhaComo : textoChave,
                [&](const QByteArray &k, const QString &e) {
                    aberta = k;
                    erroAbrir = e;
                },
                true);
            QVERIFY(QTest::qWaitFor([&] { return erroAbrir != QLatin1String("sem resposta"); }, 20000));
            QCOMPARE(erroAbrir, QString());
            QCOMPARE(aberta, chaves[vez]);
        }
    }
    // Em rede, a segunda ativação tranca no chaveiro novo a chave que este computador já tem (a da
    // rede); fora dela, a chave é nova. Senha, sal e chave de recuperação são sempre novos
    QCOMPARE(chaves[1] == chaves[0], emRede);
    QVERIFY(recuperacoes[0] != recuperacoes[1]);
    QVERIFY(sais[0] != sais[1]);
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(b64(chaves[0])) && !m.contains(b64(chaves[1])) && !m.contains(QStringLiteral("senha nova")),
                 qPrintable(m));
}

void TstChaveDados::ativarDesatualizadoTentaUmaVez()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeBackup backup(api);
    // Outro computador já ativou duas vezes: o servidor está no chaveiro 7, este computador no 4
    FakeBackup::Conta &conta = backup.contaSemBackup(QStringLiteral("ABCD1234EFGH"), "tok-a");
    conta.versaoAtual = 7;
    m_token = QStringLiteral("tok-a");
    TokenNoCofre::esquecer();
    gravarColuna(QStringLiteral("backup_chaveiro_versao"), 4);
    QNetworkAccessManager rede;

    int chamadas = 0;
    bool ok = false;
    QString erro;
    BackupNuvem::ativar(&rede, QStringLiteral("senha"), [&](bool s, const QString &t, const QByteArray &) {
        ++chamadas;
        ok = s;
        erro = t;
    });
    QVERIFY(QTest::qWaitFor([&] { return chamadas > 0; }, 20000));
    QVERIFY2(ok, qPrintable(erro));
    // The first PUT claims version 4 and gets a 409 that names 7; the second claims 7 and is
    // accepted, which makes the version 8.
    QCOMPARE(api.pedidos().size(), 2);
    QCOMPARE(api.pedidos().at(0).json().value(QStringLiteral("versao_anterior")).toInt(), 4);
    QCOMPARE(api.pedidos().at(1).json().value(QStringLiteral("versao_anterior")).toInt(), 7);
    // The retry sends the same keychain again and changes only the version it claims to replace.
    QCOMPARE(api.pedidos().at(1).json().value(QStringLiteral("chaveiro")), api.pedidos().at(0).json().value(QStringLiteral("chaveiro")));
    QCOMPARE(coluna(QStringLiteral("backup_chaveiro_versao")), QStringLiteral("8"));

    // Um segundo 409 encerra com a frase, sem terceira tentativa
    api.limparPedidos();
    // This fixed answer refuses every PUT. The version sent is 8, then 9 as the answer says, and
    // then it stops.
    api.rota("PUT", "/v1/backup/chaveiro", 409, QJsonObject{{"erro", "chaveiro_desatualizado"}, {"versao_atual", 9}});
    chamadas = 0;
    BackupNuvem::ativar(&rede, QStringLiteral("senha"), [&](bool s, const QString &t, const QByteArray &r) {
        ++chamadas;
        ok = s;
        erro = t;
        QVERIFY(r.isEmpty());
    });
    QVERIFY(QTest::qWaitFor([&] { return chamadas > 0; }, 20000));
    QVERIFY(!ok);
    QCOMPARE(erro, QStringLiteral("A configuração do backup foi alterada em outro computador. Tente de novo."));
    QCOMPARE(api.pedidos().size(), 2);
    QCOMPARE(api.pedidos().at(1).json().value(QStringLiteral("versao_anterior")).toInt(), 9);
    // The 9 learned from the refusal served only for the retry. It is not stored, since no
    // keychain of this computer was accepted.
    QCOMPARE(coluna(QStringLiteral("backup_chaveiro_versao")), QStringLiteral("8"));
    QTest::qWait(0);
    QCOMPARE(chamadas, 1);
}

void TstChaveDados::ativarQueFalhaNaoMudaNada_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("erro");
    QTest::addColumn<bool>("semToken");
    QTest::addColumn<QString>("texto");
    QTest::newRow("sem token") << 0 << "" << true
                               << "Este computador não está mais conectado a este cadastro (o ID pode ter sido recuperado "
                                  "em outro computador). Verifique em \"Meu Cadastro\".";
    QTest::newRow("500") << 500 << "" << false << "Erro no servidor (código 500).";
    QTest::newRow("inativo") << 403 << "consultorio_inativo" << false << "Este cadastro está inativo no servidor.";
    // O servidor aceitou, mas o cofre não guardou a chave nova
    QTest::newRow("cofre recusou") << 201 << "" << false
                                   << "Não foi possível guardar a chave do backup neste computador. Tente de novo.";
    // O servidor aceitou e a chave ficou, mas a configuração não foi gravada
    QTest::newRow("configuração não gravou") << 201 << "gatilho" << false
                                             << "Não foi possível gravar a configuração do backup neste computador. "
                                                "Tente de novo.";
}

void TstChaveDados::ativarQueFalhaNaoMudaNada()
{
    QFETCH(int, status);
    QFETCH(QString, erro);
    QFETCH(bool, semToken);
    QFETCH(QString, texto);
    FakeWebApi api;
    api.usarComoApi();
    // Without a token no route is needed, because the activation must fail before it sends
    // anything. The request count at the end confirms it.
    if (!semToken)
        api.rota("PUT", "/v1/backup/chaveiro", status,
                 status == 201 ? QJsonObject{{"versao", 4}}
                 : erro.isEmpty() ? QJsonObject()
                                  : QJsonObject{{"erro", erro}});
    m_token = semToken ? QString() : QStringLiteral("tok");
    TokenNoCofre::esquecer();
    const QByteArray antiga = chaveDeTeste(10);
    CofreDeTeste cofre;
    BackupNuvem::usarCofre(cofre.acesso());
    QVERIFY(BackupNuvem::gravarChaveDados(antiga));
    // Set only after the old key is in the vault, otherwise the setup would be refused too. It is
    // true just for the row with status 201 and no code.
    cofre.recusar = status == 201 && erro != QLatin1String("gatilho");
    gravarColuna(QStringLiteral("backup_nuvem_ativo"), 1);
    gravarColuna(QStringLiteral("backup_chaveiro_versao"), 3);
    gravarColuna(QStringLiteral("backup_ultimo_hash"), QStringLiteral("abc"));
    // Created after the columns were filled, since the trigger would also abort the setup's own
    // UPDATE of the version. RAISE(ABORT) undoes the whole statement, so no column changes
    // halfway.
    if (erro == QLatin1String("gatilho"))
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER sem_config BEFORE UPDATE OF backup_chaveiro_versao ON "
                                                "meu_cadastro BEGIN SELECT RAISE(ABORT, 'sem gravar'); END")));
    QNetworkAccessManager rede;

    int chamadas = 0;
    QString mensagem;
    BackupNuvem::ativar(&rede, QStringLiteral("senha"), [&](bool s, const QString &t, const QByteArray &r) {
        ++chamadas;
        QVERIFY(!s);
        QVERIFY(r.isEmpty());
        mensagem = t;
    });
    QVERIFY(QTest::qWaitFor([&] { return chamadas > 0; }, 20000));
    QCOMPARE(mensagem, texto);
    // In the trigger row the new key had already been stored, so the old one has to be put back.
    // In the row where the vault refuses, reads are refused as well and the column is empty, so
    // the old key can come only from memory.
    QCOMPARE(BackupNuvem::chaveDados(), antiga);
    QCOMPARE(coluna(QStringLiteral("backup_nuvem_ativo")), QStringLiteral("1"));
    // Stays at 3 even in the rows where the server accepted and answered version 4.
    QCOMPARE(coluna(QStringLiteral("backup_chaveiro_versao")), QStringLiteral("3"));
    QCOMPARE(coluna(QStringLiteral("backup_ultimo_hash")), QStringLiteral("abc"));
    // One request per row: unlike an outdated version, these failures are not retried.
    QCOMPARE(api.pedidos().size(), semToken ? 0 : 1);
    QTest::qWait(0);
    QCOMPARE(chamadas, 1);
}

// Creates the application object that the event loop and the network calls need. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TstChaveDados)
#include "tst_chavedados.moc"

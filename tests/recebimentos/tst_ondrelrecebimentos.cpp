/*
 * Exercises the client of the payment service from end to end against a fake local service, from
 * the error texts to the sealing of credentials and the wiping of secrets in memory. For each
 * test, init builds a new database, service and network manager and configures the client to
 * accept that service's key; cleanup takes them down in the reverse direction. Calls are
 * asynchronous, so a test passes the callback of an Espera and waits on it, then compares the
 * result with the requests the service recorded. The enviar helper carries most of the account
 * submissions and checks that the caller's secrets are wiped before any reply. The sealed text is
 * opened again by Python, by libsodium and by the fake service, and conferirSemVazamento then
 * searches files and log for the secrets.
 */
#include "suporte/BancoTeste.h"
#include "suporte/CapturaDeLog.h"
#include "suporte/FakeRecebimentos.h"

#include "api/ApiHttp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/recebimentos/OndrelRecebimentos.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

#include <optional>

using OndrelRecebimentos::Resultado;

namespace {

// As datas de vencimento em hora local: um fuso fixo, sem horário de verão, antes de o Qt ler o fuso
const bool g_fuso = [] {
    // POSIX writes the offset with the sign reversed: the zone is named "-03" and its 3 means
    // three hours behind UTC. Being the initializer of a global, it runs before main and so before
    // the application object exists.
    qputenv("TZ", "<-03>3");
    return true;
}();

const QString kToken = QStringLiteral("tok-api-recebimentos-4410");
const QString kNome = QStringLiteral("tarvelo");
const QString kChaveNaoConferida = QStringLiteral("Não foi possível conferir a chave do servidor. Nada foi enviado.\n\n"
                                                  "Se o problema continuar, atualize o tarvelo ou fale com o suporte.");
// Read by the function given to TokenNoCofre in init each time that function is called, so a test
// can change the API token just by assigning here.
QString g_token;

// O texto próprio do produto de teste: só para os códigos abaixo
QString textoDoProduto(int, const QJsonObject &resposta)
{
    // Three codes get a product text, and each tests a different precedence: one unknown to the
    // table, one that the access message must override, and one that the table also covers.
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (erro == QLatin1String("do_produto") || erro == QLatin1String("roraz_ivarodo")
        || erro == QLatin1String("cobranca_paga"))
        return QStringLiteral("Texto do produto.");
    // An empty string means the product has nothing to say about this code, and the client goes on
    // to its own table.
    return QString();
}

// Builds the configuration the client needs: a name for the messages, the accepted key
// fingerprints, the function that sends requests and the product's error texts. Tests vary the
// fingerprints and the name and keep the rest.
OndrelRecebimentos::Programa programaDeTeste(const QStringList &impressoes, const QString &nome = kNome)
{
    OndrelRecebimentos::Programa p;
    p.nome = nome;
    p.impressoesAceitas = impressoes;
    // The client does not send by itself; it goes through this function. Here it hands everything
    // to the real API layer, so that the token, the headers and the network path are tested too.
    p.requisitar = [](QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                      const QJsonObject *corpo, OndrelRecebimentos::RespostaHttp fim) {
        ApiHttp::requisitar(rede, verbo, caminho, corpo, std::move(fim));
    };
    p.textoDoErro = textoDoProduto;
    return p;
}

// Uma chamada que espera a conclusão (o estado é dividido: a conclusão pode chegar depois da espera)
struct Espera
{
    // Lives on the heap and is shared between the Espera and its callback, so it exists as long as
    // either of them does.
    struct Estado
    {
        // Empty until the callback runs, which separates "no answer yet" from an answer that holds
        // default values.
        std::optional<Resultado> r;
        // Counts the calls, because a second one would overwrite the first result and go
        // unnoticed.
        int vezes = 0;
    };
    std::shared_ptr<Estado> e = std::make_shared<Estado>();

    OndrelRecebimentos::Fim fim()
    {
        // Captures the shared state and not the Espera itself. If the wait times out and the
        // Espera goes out of scope, a late reply still writes to valid memory.
        return [estado = e](const Resultado &res) {
            ++estado->vezes;
            estado->r = res;
        };
    }
    bool veio() const { return e->r.has_value(); }
    int vezes() const { return e->vezes; }
    // Runs the event loop while it waits, which the network needs to make progress. Gives false
    // after 15 seconds, so callers have to test the return value.
    bool esperar() { return QTest::qWaitFor([this] { return veio(); }, 15000); }
    // Without an answer it returns a default Resultado instead of throwing.
    Resultado resultado() const { return e->r.value_or(Resultado()); }
};

// Holds the same certificate and key exported in two .pfx flavours, plus the name expected inside.
// A text in erro means that the generation stopped halfway.
struct Pfx
{
    QByteArray atual, legado;
    QString cn;
    QString erro;
};

// Um A1 autoassinado de verdade, feito pelo openssl de linha de comando, nos dois sabores do .pfx
Pfx fazerPfx(const QString &pasta, const QString &senha)
{
    Pfx r;
    r.cn = QStringLiteral("IMOBILIARIA DE TESTE LTDA:11222333000181");
    // Runs one openssl command in the folder and reports whether it ended well. Output and errors
    // are merged, so the text kept in erro has whatever openssl printed.
    auto openssl = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(pasta);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        // Covers three failures: not finishing within 60 seconds (or not starting), crashing, and
        // ending with a nonzero code.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            r.erro = args.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return true;
    };
    const QString passe = QStringLiteral("pass:") + senha;
    // The order matters: the first command writes the key and the certificate that both exports
    // read. With -nodes the key file has no password, so the exports do not stop to ask for one.
    // The first failure skips the rest and returns with erro filled in. The third command uses
    // -legacy to get a file with the older algorithms.
    if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "chave.pem", "-out", "cert.pem", "-subj",
                  QStringLiteral("/CN=") + r.cn, "-days", "30"})
        || !openssl({"pkcs12", "-export", "-in", "cert.pem", "-inkey", "chave.pem", "-passout", passe, "-out", "atual.pfx"})
        || !openssl({"pkcs12", "-export", "-legacy", "-in", "cert.pem", "-inkey", "chave.pem", "-passout", passe, "-out",
                     "legado.pfx"}))
        return r;
    // A file that cannot be opened gives an empty array, which initTestCase rejects.
    auto ler = [&](const char *nome) {
        QFile f(pasta + QLatin1Char('/') + QLatin1String(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    r.atual = ler("atual.pfx");
    r.legado = ler("legado.pfx");
    // a chave do certificado não fica por aí
    QFile::remove(pasta + QStringLiteral("/chave.pem"));
    return r;
}

// O python do Debian abre a caixa com a chave secreta do serviço (PyNaCl) e lê o .pfx com a senha que veio
// dentro dela (cryptography): devolve {"texto_b64", "cn"} ou {"falha"}
const char *kAbrirEmPython = R"PY(
import base64, json, sys
import nacl.public
d = json.load(sys.stdin)
sk = nacl.public.PrivateKey(base64.b64decode(d["sk"]))
texto = nacl.public.SealedBox(sk).decrypt(base64.b64decode(d["caixa"]))
saida = {"texto_b64": base64.b64encode(texto).decode("ascii"), "cn": ""}
cred = json.loads(texto.decode("utf-8"))
if "pfx_base64" in cred:
    from cryptography.hazmat.primitives.serialization import pkcs12
    from cryptography.x509.oid import NameOID
    _, cert, _ = pkcs12.load_key_and_certificates(base64.b64decode(cred["pfx_base64"]), cred["senha"].encode("utf-8"))
    saida["cn"] = cert.subject.get_attributes_for_oid(NameOID.COMMON_NAME)[0].value
print(json.dumps(saida))
)PY";

// A full path instead of a search in PATH, so that the system's Python is used, the one where the
// Debian packages are installed.
const QString kPython = QStringLiteral("/usr/bin/python3");

bool pythonComNacl()
{
    QProcess p;
    // Python ends with a nonzero code when either import fails, so one run checks both packages.
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import nacl.public, cryptography")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Opens a sealed box with an implementation that shares no code with the client. Key and box go in
// as JSON through standard input and the answer comes back as JSON through standard output. On
// failure it returns an empty object and leaves the reason in erro.
QJsonObject abrirEmPython(const QByteArray &secreta, const QString &caixa, QString *erro)
{
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QString::fromLatin1(kAbrirEmPython)});
    if (!p.waitForStarted(30000)) {
        *erro = QStringLiteral("python não começou");
        return QJsonObject();
    }
    const QJsonObject entrada{{QStringLiteral("sk"), QString::fromLatin1(secreta.toBase64())}, {QStringLiteral("caixa"), caixa}};
    p.write(QJsonDocument(entrada).toJson(QJsonDocument::Compact));
    // The script reads its input until the end, so without closing the channel it would wait for
    // more and this call would run into the 60 second limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *erro = QString::fromLocal8Bit(p.readAllStandardError());
        return QJsonObject();
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Um dado novo com o mesmo conteúdo: o apagar alcança quem divide o dado, e o original tem que sobreviver
QByteArray proprio(const QByteArray &b) { return QByteArray(b.constData(), b.size()); }
// Building from pointer and size copies the characters, while a plain assignment would only share
// them and let the wipe reach the original.
QString proprio(const QString &s) { return QString(s.constData(), s.size()); }

// Also true for an empty array, so a check that something was wiped has to compare the size as
// well.
bool tudoZero(const QByteArray &b)
{
    for (const char c : b)
        if (c != '\0')
            return false;
    return true;
}

// The counterpart for strings, whose wipe leaves spaces instead of zero bytes. An empty string
// passes here too.
bool tudoEspaco(const QString &s)
{
    for (const QChar c : s)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

// O cliente do serviço de recebimentos: a tabela dos erros, a impressão da chave, o selo das credenciais
// aberto por fora (python), o que o envio manda em cada caso e o apagar que alcança as cópias de quem chamou.
class TstOndrelRecebimentos : public QObject
{
    Q_OBJECT

private:
    // Created anew in init for each test and released in cleanup, after the service and the
    // network manager.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeRecebimentos> m_servico;
    // A plain pointer deleted by hand in cleanup, so that it goes before the service it talks to,
    // and set to null afterwards.
    QNetworkAccessManager *m_rede = nullptr;
    QTemporaryDir m_pastaPfx;
    // Generated once and shared by all tests, so it must never be handed to the client directly:
    // the wipe would destroy it for the tests that follow. The tests pass a copy made by proprio.
    Pfx m_pfx;
    const QString m_senha = QStringLiteral("senha-pfx-88317");
    const QString m_tokenSandbox = QStringLiteral("tok-sandbox-55190-segredo");

    // Needs m_servico to exist already, because the accepted fingerprint is the one of that
    // service's own key.
    void configurarComAChave() { OndrelRecebimentos::configurar(programaDeTeste({m_servico->impressao()})); }

    // O envio de uma conta nova com cópias de quem chama, que depois têm que estar apagadas
    Resultado enviar(const QByteArray &certificado, const QString &senha, const QString &token,
                     const QString &apelido = QString(), const QString &contaId = QString())
    {
        // Own buffers, separate from the parameters, since the client will overwrite them and the
        // fixture's originals have to survive.
        QByteArray cert = proprio(certificado);
        QString s = proprio(senha);
        QString t = proprio(token);
        // These copies share their buffer with the variables above, as Qt's implicit sharing does.
        // They stand for a copy the caller kept: if the client detached before wiping, the
        // variable would be clean but the copy would still hold the secret, and the checks below
        // would fail.
        QByteArray copiaCert = cert;
        QString copiaSenha = s;
        QString copiaToken = t;
        Espera e;
        // Most arguments are fixed, so the tests differ just in certificate, password, token,
        // nickname and account id. An empty contaId registers a new account and a filled one
        // updates that account.
        OndrelRecebimentos::enviarConta(m_rede, contaId, QStringLiteral("sandbox"), true, apelido, QStringLiteral("inter"),
                                        QStringLiteral("client-77"), QStringLiteral("11222333000181"), cert, s, t, e.fim());
        // o que quem chamou guardava já foi apagado, antes de qualquer resposta
        if (!certificado.isEmpty())
            QTest::qVerify(copiaCert.size() == certificado.size() && tudoZero(copiaCert) && tudoZero(cert), "cert",
                           "certificado apagado", __FILE__, __LINE__);
        // Calls the function behind QVERIFY because the macro returns without a value, which does
        // not compile in a method that returns a Resultado. A failure is recorded and the method
        // carries on. The size is compared since an emptied string would pass tudoEspaco.
        QTest::qVerify(copiaSenha.size() == senha.size() && tudoEspaco(copiaSenha) && tudoEspaco(s), "senha",
                       "senha apagada", __FILE__, __LINE__);
        QTest::qVerify(copiaToken.size() == token.size() && tudoEspaco(copiaToken) && tudoEspaco(t), "token",
                       "token apagado", __FILE__, __LINE__);
        // On a timeout the caller gets a default Resultado, and its own checks on status or
        // message are what point to the problem.
        if (!e.esperar())
            return Resultado();
        QTest::qCompare(e.vezes(), 1, "vezes", "1", __FILE__, __LINE__);
        return e.resultado();
    }

    // Nenhum arquivo da pasta de dados (banco e -wal) e nenhuma linha do registro têm os segredos
    void conferirSemVazamento()
    {
        // Confirms first that the originals are intact. If an earlier wipe had reached them, the
        // search would look for zeros or spaces and its result would mean nothing.
        QVERIFY(!tudoZero(m_pfx.atual) && !tudoZero(m_pfx.legado) && !m_senha.trimmed().isEmpty());
        // Each secret is searched in the forms in which it could end up on disk: the plain text of
        // password and token, and the two .pfx files both raw and in base64.
        QList<QByteArray> segredos{m_senha.toUtf8(), m_tokenSandbox.toUtf8(), m_pfx.atual.toBase64(), m_pfx.legado.toBase64(),
                                   m_pfx.atual, m_pfx.legado};
        // A separate list to walk through, because the loop appends to segredos and that could
        // invalidate the iteration.
        const QList<QByteArray> utf8 = segredos;
        for (const QByteArray &s : utf8) {
            // Picks the short entries, the password and the token, and adds their UTF-16 form, the
            // one QString uses in memory. A password of 15 characters becomes 30 bytes there. The
            // .pfx entries are longer than 64 bytes and stay as they are.
            if (s.size() < 64 && s.size() > 0) {
                const QString t = QString::fromUtf8(s);
                segredos << QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
            }
        }
        // Besides the test database folder, the user's configuration, data and cache folders are
        // searched when their variables are set.
        QStringList pastas{m_banco->pasta()};
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            if (qEnvironmentVariableIsSet(v))
                pastas << qEnvironmentVariable(v);
        int arquivos = 0;
        for (const QString &pasta : std::as_const(pastas)) {
            // Hidden and system files and subfolders are included, because a leftover or temporary
            // file may well be one of those.
            QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString caminho = it.next();
                QFile f(caminho);
                // Files that cannot be read are skipped and not counted, so the total below stands
                // for files whose content was really searched.
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                ++arquivos;
                const QByteArray tudo = f.readAll();
                for (const QByteArray &s : std::as_const(segredos)) {
                    // Searches the raw bytes, so binary files such as the database are covered
                    // too. A failure reports the position of the secret in the list and in the
                    // file, not the secret itself.
                    const qsizetype onde = tudo.indexOf(s);
                    QVERIFY2(onde < 0, qPrintable(caminho + QStringLiteral(": segredo %1 em %2").arg(segredos.indexOf(s)).arg(onde)));
                }
            }
        }
        // Without these checks an empty or wrong folder would pass. The -wal file matters because
        // SQLite keeps recent writes there before they reach the main file.
        QVERIFY(arquivos > 0);
        QVERIFY(QFile::exists(m_banco->caminhoDb()));
        QVERIFY(QFile::exists(m_banco->caminhoDb() + QStringLiteral("-wal")));
        // The log is searched for the password, the token and the first 40 characters of the
        // base64 certificate; a prefix also catches a line that was cut short.
        for (const QString &linha : std::as_const(CapturaDeLog::mensagens()))
            for (const QString &s : {m_senha, m_tokenSandbox, QString::fromLatin1(m_pfx.atual.toBase64().left(40))})
                QVERIFY2(!linha.contains(s), qPrintable(linha));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(g_fuso);
        // Points the session bus to a path that does not exist, so the tests do not depend on the
        // key store of the desktop they run on.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-sem-dbus");
        CapturaDeLog::ligar();
        QVERIFY(m_pastaPfx.isValid());
        // Done once for the whole run, because creating an RSA key and starting openssl three
        // times is slow.
        m_pfx = fazerPfx(m_pastaPfx.path(), m_senha);
        QVERIFY2(m_pfx.erro.isEmpty(), qPrintable(m_pfx.erro));
        // The two files also have to differ, otherwise the legacy case would just repeat the
        // current one.
        QVERIFY(!m_pfx.atual.isEmpty() && !m_pfx.legado.isEmpty() && m_pfx.atual != m_pfx.legado);
    }
    void cleanupTestCase() { CapturaDeLog::desligar(); }

    void init()
    {
        // The database comes first because the token store configured below uses its folder.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        g_token = kToken;
        // The third argument is a function, so the token is looked up when needed and not fixed
        // here. It reads g_token, which was reset just before in case the previous test emptied
        // it.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return g_token; }, {});
        // Whatever was remembered from the previous test is dropped, so the next request starts
        // from the current g_token. The test without a token makes the same call after emptying
        // it.
        TokenNoCofre::esquecer();
        m_servico = std::make_unique<FakeRecebimentos>();
        QVERIFY(m_servico->ouvindo());
        // Makes the API layer send its requests to this local service, and so has to happen before
        // any test makes a call.
        m_servico->usarComoApi();
        m_rede = new QNetworkAccessManager(this);
        configurarComAChave();
        // Comes last, so that the log holds just the lines of the test itself.
        CapturaDeLog::mensagens().clear();
    }

    void cleanup()
    {
        // Client side first, then the service, then the database. Deleting the manager before the
        // service keeps a pending request from being left talking to a server that is gone.
        delete m_rede;
        m_rede = nullptr;
        m_servico.reset();
        m_banco.reset();
        // The configuration is global to the client. An empty one keeps this test's fingerprints
        // and functions from leaking into the next.
        OndrelRecebimentos::configurar(OndrelRecebimentos::Programa());
    }

    // The rows also fix the order in which a message is chosen: no connection, then the refused
    // access, then the product's text, then the table, and at last the general phrase with the
    // status number.
    void mensagemDeErro_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("esperada");
        QTest::addColumn<bool>("comTextoDoProduto");

        const QString semAcesso = QStringLiteral("O servidor do tarvelo não reconheceu este computador: sem um token da API "
                                                 "web aceito, este computador não tem acesso ao servidor.");
        const QString t = kNome;
        // Status 0 means that no reply came, so the body must be ignored, even though it holds a
        // code that the table knows.
        QTest::newRow("sem resposta") << t << 0 << QByteArray(R"({"erro":"banco_recusou"})")
                                      << QStringLiteral("Sem conexão com o servidor do tarvelo (Connection refused).") << true;
        // With no program name configured, the sentence uses "programa" in its place.
        QTest::newRow("sem resposta, sem nome") << QString() << 0 << QByteArray()
                                                << QStringLiteral("Sem conexão com o servidor do programa (Connection refused).") << true;
        QTest::newRow("401") << t << 401 << QByteArray() << semAcesso << true;
        // A 401 wins over the code in the body: the wrong code message would mislead when the real
        // problem is the access of this computer.
        QTest::newRow("401 com erro da tabela") << t << 401 << QByteArray(R"({"erro":"codigo_incorreto"})") << semAcesso << true;
        QTest::newRow("401 antes do texto do produto") << t << 401 << QByteArray(R"({"erro":"do_produto"})") << semAcesso << true;
        // This code gives the access message with any status, here 403, and even though
        // textoDoProduto has a text for it.
        QTest::newRow("roraz_ivarodo com 403") << t << 403 << QByteArray(R"({"erro":"roraz_ivarodo"})") << semAcesso << true;
        QTest::newRow("401 sem nome")
            << QString() << 401 << QByteArray()
            << QStringLiteral("O servidor do programa não reconheceu este computador: sem um token da API web aceito, este "
                              "computador não tem acesso ao servidor.") << true;
        // The table has its own phrase for this code, and the product's text must come first. A
        // later row repeats it without product texts and expects the table's phrase.
        QTest::newRow("texto do produto antes da tabela") << t << 409 << QByteArray(R"({"erro":"cobranca_paga"})")
                                                          << QStringLiteral("Texto do produto.") << true;
        QTest::newRow("texto do produto") << t << 400 << QByteArray(R"({"erro":"do_produto"})") << QStringLiteral("Texto do produto.") << true;

        // As frases fixas, uma linha por código
        const QList<QPair<const char *, const char *>> fixas{
            {"consultorio_inativo", "Este cadastro está inativo no servidor."},
            {"muitas_requisicoes", "Muitas chamadas ao servidor em pouco tempo. Aguarde alguns minutos."},
            {"recebimentos_nao_configurado", "O recebimento por PIX está temporariamente indisponível no servidor."},
            {"payload_invalido", "Dados inválidos no pedido ao servidor."},
            {"ambiente_nao_permitido", "Este ambiente ainda não está liberado no servidor (produção ou teste)."},
            {"certificado_obrigatorio", "Faltou o certificado (.pfx) ou a senha."},
            {"token_sandbox_obrigatorio", "Faltou o token do ambiente de teste do banco."},
            {"certificado_senha_incorreta", "A senha não abre o certificado. Confira a senha do arquivo .pfx."},
            {"certificado_ilegivel", "O arquivo não é um certificado válido (.pfx corrompido ou de outro tipo)."},
            {"certificado_sem_documento", "O certificado não tem CNPJ nem CPF da ICP-Brasil. Use o e-CNPJ ou e-CPF."},
            {"certificado_documento_divergente", "O documento no nome do certificado é diferente do documento oficial dele."},
            {"certificado_ainda_nao_valido", "O certificado ainda não começou a valer (data de início no futuro)."},
            {"chave_pix_outro_cnpj", "A chave PIX é um CNPJ diferente do CNPJ da empresa."},
            {"somente_dono", "Só o responsável pela empresa pode cadastrar ou desativar a conta da empresa."},
            {"sem_empresa", "Este cadastro não faz parte de uma empresa."},
            {"chave_pix_em_outra_conta", "Esta chave PIX já está em outra conta com baixa automática. Desative a outra (e "
                                         "espere ela encerrar) ou use outra chave."},
            {"conta_ja_desativada", "Esta conta já estava desativada."},
            {"muitas_trocas_de_conta", "Limite de envios de certificado por hoje atingido. Tente amanhã."},
            {"nada_a_confirmar", "Não há envio esperando código. Envie o certificado de novo."},
            {"codigo_expirado", "O código venceu (vale 15 minutos). Envie o certificado de novo para receber outro."},
            {"muitas_tentativas", "Código errado muitas vezes. O envio foi cancelado; envie o certificado de novo."},
            {"conta_nao_encontrada", "Conta não encontrada no servidor (desativada, ou de outro cadastro)."},
            {"sem_permissao_receber", "Você não tem permissão para receber PIX na conta da empresa."},
            {"conta_nao_ativa", "A conta escolhida ainda não está ativa."},
            {"conta_nao_escolhida", "Nenhuma conta escolhida para receber: será usado o PIX simples."},
            {"idempotencia_conflito", "Conflito na identificação da cobrança (erro interno do desktop)."},
            {"prazo_do_pix_vencido", "O prazo deste PIX já terminou."},
            {"muitas_cobrancas", "Muitas cobranças em pouco tempo. Aguarde alguns minutos."},
            {"cobranca_nao_encontrada", "Cobrança não encontrada."},
            {"desde_obrigatorio", "Faltou a data inicial na busca dos pagamentos (erro interno do desktop)."},
            {"periodo_invalido", "Período inválido."},
            {"periodo_longo_demais", "O período pode ter no máximo um ano."},
            {"simulado_recusou", "O banco simulado recusou (cobrança já paga, cancelada ou sem pagamento)."},
            {"nao_encontrado", "Modo de teste não disponível para este cadastro."},
        };
        // The code itself names the row. Each body also carries a detail saying it must not
        // appear, because these phrases are complete and the detail is kept for other errors.
        for (const auto &[codigo, frase] : fixas)
            QTest::newRow(codigo) << t << 400
                                  << QByteArray("{\"erro\":\"") + codigo + "\",\"detalhes\":\"não aparece\"}"
                                  << QString::fromUtf8(frase) << true;
        // cobranca_paga com um programa sem textos próprios
        QTest::newRow("cobranca_paga sem texto do produto")
            << t << 409 << QByteArray(R"({"erro":"cobranca_paga"})") << QStringLiteral("Essa cobrança já foi paga.") << false;

        // The same code has two meanings, told apart by the status: 503 is a temporary outage and
        // 409 a bank that is not offered yet.
        QTest::newRow("banco indisponível 503") << t << 503 << QByteArray(R"({"erro":"banco_nao_disponivel"})")
                                                << QStringLiteral("O banco desta conta está temporariamente indisponível.") << true;
        QTest::newRow("banco indisponível 409") << t << 409 << QByteArray(R"({"erro":"banco_nao_disponivel"})")
                                                << QStringLiteral("Este banco ainda não está disponível no tarvelo.") << true;
        QTest::newRow("banco indisponível sem nome") << QString() << 409 << QByteArray(R"({"erro":"banco_nao_disponivel"})")
                                                     << QStringLiteral("Este banco ainda não está disponível no programa.") << true;
        QTest::newRow("selo inválido") << t << 400 << QByteArray(R"({"erro":"selo_invalido"})")
                                       << QStringLiteral("O servidor não conseguiu abrir o certificado enviado. Tente de "
                                                         "novo; se continuar, atualize o tarvelo.") << true;
        QTest::newRow("vencido sem data") << t << 422 << QByteArray(R"({"erro":"certificado_vencido"})")
                                          << QStringLiteral("O certificado está vencido.") << true;
        // An empty date counts as a missing one, so the sentence does not end in "venceu em" with
        // nothing after it.
        QTest::newRow("vencido data vazia") << t << 422 << QByteArray(R"({"erro":"certificado_vencido","vence_em":""})")
                                            << QStringLiteral("O certificado está vencido.") << true;
        // 01:30 UTC do dia 11 ainda é dia 10 em hora local (UTC-3)
        QTest::newRow("vencido UTC vira hora local")
            << t << 422 << QByteArray(R"({"erro":"certificado_vencido","vence_em":"2026-03-11T01:30:00Z"})")
            << QStringLiteral("O certificado venceu em 10/03/2026.") << true;
        // Fractions of a second have to be accepted. Noon UTC is 09:00 in the fixed zone, so the
        // day stays 31/12/2025.
        QTest::newRow("vencido com milissegundos")
            << t << 422 << QByteArray(R"({"erro":"certificado_vencido","vence_em":"2025-12-31T12:00:00.250Z"})")
            << QStringLiteral("O certificado venceu em 31/12/2025.") << true;
        // 23:30 at five hours behind UTC is 04:30 UTC of the next day, and 01:30 in the fixed
        // zone: the date shown is 06/01, not the 05/01 written in the text.
        QTest::newRow("vencido com fuso")
            << t << 422 << QByteArray(R"({"erro":"certificado_vencido","vence_em":"2026-01-05T23:30:00-05:00"})")
            << QStringLiteral("O certificado venceu em 06/01/2026.") << true;
        // A text that cannot be read as a date is shown as it came instead of being dropped.
        QTest::newRow("vencido data que não é data")
            << t << 422 << QByteArray(R"({"erro":"certificado_vencido","vence_em":"fim de março"})")
            << QStringLiteral("O certificado venceu em fim de março.") << true;
        QTest::newRow("outro cnpj com documento")
            << t << 422 << QByteArray(R"({"erro":"certificado_outro_cnpj","documento_do_certificado":"11.444.777/0001-61"})")
            << QStringLiteral("O certificado é de outro CNPJ (11.444.777/0001-61). Na conta da empresa, o certificado tem que "
                              "ser do CNPJ da empresa.") << true;
        // Without the document the parentheses disappear as well, so the sentence has no empty
        // pair.
        QTest::newRow("outro cnpj sem documento")
            << t << 422 << QByteArray(R"({"erro":"certificado_outro_cnpj"})")
            << QStringLiteral("O certificado é de outro CNPJ. Na conta da empresa, o certificado tem que ser do CNPJ da empresa.") << true;
        QTest::newRow("limite de contas") << t << 409 << QByteArray(R"({"erro":"limite_contas","limite":3})")
                                          << QStringLiteral("Limite de contas com baixa automática atingido (3). Desative "
                                                            "uma antes de cadastrar outra.") << true;
        // A missing limit is read as the number 0 and still shown, unlike the missing attempts
        // further down, which remove their sentence.
        QTest::newRow("limite de contas sem limite") << t << 409 << QByteArray(R"({"erro":"limite_contas"})")
                                                     << QStringLiteral("Limite de contas com baixa automática atingido (0). "
                                                                       "Desative uma antes de cadastrar outra.") << true;
        // Zero attempts left is real information and has to be shown. What decides is the presence
        // of the key, not whether its value is zero.
        QTest::newRow("código incorreto 0") << t << 400 << QByteArray(R"({"erro":"codigo_incorreto","tentativas_restantes":0})")
                                            << QStringLiteral("Código incorreto. Tentativas restantes: 0.") << true;
        QTest::newRow("código incorreto 2") << t << 400 << QByteArray(R"({"erro":"codigo_incorreto","tentativas_restantes":2})")
                                            << QStringLiteral("Código incorreto. Tentativas restantes: 2.") << true;
        QTest::newRow("código incorreto sem tentativas") << t << 400 << QByteArray(R"({"erro":"codigo_incorreto"})")
                                                         << QStringLiteral("Código incorreto.") << true;
        // This phrase does take the detail of the reply, after a blank line; the next row shows
        // that nothing is added when there is none.
        QTest::newRow("banco recusou com detalhe")
            << t << 502 << QByteArray(R"({"erro":"banco_recusou","detalhes":"client_id inválido"})")
            << QStringLiteral("O banco recusou a operação.\n\nDetalhe: client_id inválido") << true;
        QTest::newRow("banco recusou sem detalhe") << t << 502 << QByteArray(R"({"erro":"banco_recusou"})")
                                                   << QStringLiteral("O banco recusou a operação.") << true;
        const QString escopoFim = QStringLiteral("). Crie o aplicativo só com: cob.read, cob.write, pix.read, webhook.read e "
                                                 "webhook.write.");
        const QString escopoIni = QStringLiteral("O aplicativo no portal do banco tem permissões que movem dinheiro (");
        // The scopes are joined with a comma and a space in the order received. An empty list and
        // a missing one both leave the parentheses empty, as the two rows after this one expect.
        QTest::newRow("escopo perigoso") << t << 422
                                         << QByteArray(R"({"erro":"escopo_perigoso","escopos":["pix.write","payloadlocation.write"]})")
                                         << escopoIni + QStringLiteral("pix.write, payloadlocation.write") + escopoFim << true;
        QTest::newRow("escopo perigoso vazio") << t << 422 << QByteArray(R"({"erro":"escopo_perigoso","escopos":[]})")
                                               << escopoIni + escopoFim << true;
        QTest::newRow("escopo perigoso sem escopos") << t << 422 << QByteArray(R"({"erro":"escopo_perigoso"})")
                                                     << escopoIni + escopoFim << true;
        // A code that neither the product nor the table knows: the general phrase with the status,
        // plus the detail if there is one.
        QTest::newRow("500 com detalhe") << t << 500 << QByteArray(R"({"erro":"falha_interna","detalhes":"timeout no banco"})")
                                         << QStringLiteral("Erro no servidor (código 500).\n\nDetalhe: timeout no banco") << true;
        QTest::newRow("500 sem detalhe") << t << 500 << QByteArray(R"({"erro":"falha_interna"})")
                                         << QStringLiteral("Erro no servidor (código 500).") << true;
        QTest::newRow("sem erro") << t << 404 << QByteArray() << QStringLiteral("Erro no servidor (código 404).") << true;
        // Codes are compared with exact case, so this one is not recognised and falls to the
        // general phrase.
        QTest::newRow("código com outra caixa") << t << 409 << QByteArray(R"({"erro":"Conta_Ja_Desativada"})")
                                                << QStringLiteral("Erro no servidor (código 409).") << true;
    }

    void mensagemDeErro()
    {
        QFETCH(QString, nome);
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, esperada);
        QFETCH(bool, comTextoDoProduto);
        // The fingerprint list stays empty because building a message does not involve the key.
        OndrelRecebimentos::Programa p = programaDeTeste({}, nome);
        if (!comTextoDoProduto)
            p.textoDoErro = nullptr;
        OndrelRecebimentos::configurar(p);
        // An empty body parses to an empty object, which is how the rows without a reply body
        // reach the function.
        const QJsonObject json = QJsonDocument::fromJson(resposta).object();
        // The last argument is the text of the network error. It is expected in the rows with
        // status 0 and in no other.
        QCOMPARE(OndrelRecebimentos::mensagemDeErro(status, json, QStringLiteral("Connection refused")), esperada);
    }

    void impressaoDigital_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("esperada");
        // SHA-256 de 32 bytes zero
        const QString zeros = QStringLiteral("66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925");
        // 32 bytes give 44 base64 characters, the last one an equals sign. The following rows
        // damage this text in ways that should not change the decoded bytes.
        const QString b64 = QString::fromLatin1(QByteArray(32, '\0').toBase64());
        QTest::newRow("32 zeros") << b64 << zeros;
        // Cut after 10 and after 30 characters, with both kinds of line ending, as in a key pasted
        // from a file.
        QTest::newRow("com quebras de linha") << b64.left(10) + "\n" + b64.mid(10, 20) + "\r\n" + b64.mid(30) + "\n" << zeros;
        QTest::newRow("com espaços e tabulação") << "  " + b64.left(7) + " \t" + b64.mid(7) << zeros;
        QTest::newRow("sem o sinal de igual") << b64.left(b64.size() - 1) << zeros;
        // Characters outside the base64 alphabet are skipped, including one that does not even fit
        // in Latin-1.
        QTest::newRow("fora do latin-1 e acentos") << b64.left(5) + QStringLiteral("€é") + b64.mid(5) << zeros;
        const QByteArray bytes = QByteArray::fromHex("00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210");
        // The expected value is computed here from the raw bytes, which shows that the fingerprint
        // is taken over the decoded key and not over its base64 text.
        QTest::newRow("outros bytes") << QString::fromLatin1(bytes.toBase64())
                                      << QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    void impressaoDigital()
    {
        QFETCH(QString, chave);
        QFETCH(QString, esperada);
        const QString i = OndrelRecebimentos::impressaoDigital(chave);
        QCOMPARE(i, esperada);
        // SHA-256 has 32 bytes, so its hexadecimal form has 64 digits.
        QCOMPARE(i.size(), 64);
        QCOMPARE(i, i.toLower());
        QCOMPARE(OndrelRecebimentos::impressaoDigital(chave), i); // sempre a mesma
    }

    void impressaoAceita_data()
    {
        QTest::addColumn<QStringList>("aceitas");
        QTest::addColumn<QString>("impressao");
        QTest::addColumn<bool>("aceita");
        const QString i = QStringLiteral("66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925");
        QTest::newRow("igual") << QStringList{i} << i << true;
        // The comparison ignores case, so a fingerprint configured in capitals still matches the
        // lower case one that the client computes.
        QTest::newRow("em maiúsculas") << QStringList{i.toUpper()} << i << true;
        // Any entry of the list may match, which allows more than one key to be accepted at a
        // time.
        QTest::newRow("a segunda") << QStringList{QString(64, QLatin1Char('a')), i} << i << true;
        QTest::newRow("outra") << QStringList{QString(64, QLatin1Char('a'))} << i << false;
        // An empty list accepts nothing: forgetting to configure it blocks the sending instead of
        // letting every key through.
        QTest::newRow("lista vazia") << QStringList() << i << false;
        // Two empty strings are equal, but must not count as a match, or a blank entry would
        // accept a missing fingerprint.
        QTest::newRow("entrada vazia não casa com vazio") << QStringList{QString()} << QString() << false;
        QTest::newRow("entrada vazia e a certa") << QStringList{QString(), i} << i << true;
    }

    void impressaoAceita()
    {
        QFETCH(QStringList, aceitas);
        QFETCH(QString, impressao);
        QFETCH(bool, aceita);
        OndrelRecebimentos::configurar(programaDeTeste(aceitas));
        QCOMPARE(OndrelRecebimentos::impressaoAceita(impressao), aceita);
    }

    // Nunca configurado: tudo termina na hora, sem nada enviado nem selado
    void semConfigurar()
    {
        // An empty Programa has no function to send requests. The client has to notice that and
        // finish with a message instead of calling it.
        OndrelRecebimentos::configurar(OndrelRecebimentos::Programa());
        const QString esperada = QStringLiteral("Sem conexão com o servidor do programa (recebimentos sem configurar).");
        Espera e;
        OndrelRecebimentos::listarBancos(m_rede, e.fim());
        QVERIFY(e.veio()); // antes de voltar
        Resultado r = e.resultado();
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.mensagem, esperada);
        QVERIFY(r.json.isEmpty());

        QByteArray cert = proprio(m_pfx.atual);
        QString senha = proprio(m_senha);
        QString token = proprio(m_tokenSandbox);
        // Shares the buffer with cert, so it shows whether the bytes themselves were overwritten
        // and not just the variable emptied.
        const QByteArray copiaCert = cert;
        const QString copiaSenha = senha;
        Espera e2;
        OndrelRecebimentos::enviarConta(m_rede, QString(), QStringLiteral("sandbox"), false, QStringLiteral("x"),
                                        QStringLiteral("inter"), QStringLiteral("c"), QStringLiteral("k"), cert, senha, token,
                                        e2.fim());
        // The callback has run before enviarConta returned. The wipe must happen on this early
        // exit too, as the two checks on the copies show.
        QVERIFY(e2.veio());
        QCOMPARE(e2.vezes(), 1);
        r = e2.resultado();
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.mensagem, esperada);
        QVERIFY(tudoZero(copiaCert));
        QVERIFY(tudoEspaco(copiaSenha));
        QVERIFY(!OndrelRecebimentos::impressaoAceita(m_servico->impressao()));
        // Gives the event loop a moment to deliver a request sent by mistake; checking at once
        // would pass even if one were on its way.
        QTest::qWait(50);
        QVERIFY(m_servico->pedidos().isEmpty());
    }

    // Success depends on the status alone, and the body just fills json. The rows cover replies
    // without a body, with a body that is not an object and with an error code.
    void resultados_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("jsonVazio");
        QTest::newRow("200") << 200 << QByteArray(R"({"bancos":[{"id":"inter"}]})") << true << QString() << QString() << false;
        // The body has an "erro" key but the status is 200, so the result is ok and erro and
        // mensagem stay empty; the object is still handed over in json.
        QTest::newRow("200 com erro no corpo não conta") << 200 << QByteArray(R"({"erro":"x","ok":true})") << true << QString()
                                                          << QString() << false;
        QTest::newRow("204") << 204 << QByteArray() << true << QString() << QString() << true;
        // A valid JSON array is not an object, so json comes out empty without turning the reply
        // into a failure.
        QTest::newRow("200 que não é objeto") << 200 << QByteArray("[1,2]") << true << QString() << QString() << true;
        QTest::newRow("500 com detalhe") << 500 << QByteArray(R"({"erro":"quebrou","detalhes":"fila cheia"})") << false
                                         << QStringLiteral("quebrou")
                                         << QStringLiteral("Erro no servidor (código 500).\n\nDetalhe: fila cheia") << false;
        QTest::newRow("500 sem corpo") << 500 << QByteArray() << false << QString()
                                       << QStringLiteral("Erro no servidor (código 500).") << true;
        QTest::newRow("429") << 429 << QByteArray(R"({"erro":"muitas_requisicoes"})") << false << QStringLiteral("muitas_requisicoes")
                             << QStringLiteral("Muitas chamadas ao servidor em pouco tempo. Aguarde alguns minutos.") << false;
    }

    void resultados()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(bool, ok);
        QFETCH(QString, erro);
        QFETCH(QString, mensagem);
        QFETCH(bool, jsonVazio);
        // Fixes the raw reply of this route, so the client sees exactly this status and body.
        m_servico->api().rotaBruta("GET", "/v1/recebimentos/bancos", status, corpo, "application/json");
        Espera e;
        OndrelRecebimentos::listarBancos(m_rede, e.fim());
        QVERIFY(e.esperar());
        QCOMPARE(e.vezes(), 1);
        const Resultado r = e.resultado();
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.status, status);
        QCOMPARE(r.erro, erro);
        QCOMPARE(r.mensagem, mensagem);
        QCOMPARE(r.json.isEmpty(), jsonVazio);
        // When there is an object it must arrive unchanged, in failures as well, since callers
        // read extra keys from it.
        if (!jsonVazio)
            QCOMPARE(r.json, QJsonDocument::fromJson(corpo).object());
    }

    // Sem conclusão a resposta é descartada; o pedido sai do mesmo jeito
    void semConclusao()
    {
        OndrelRecebimentos::listarBancos(m_rede, nullptr);
        // Neither certificate nor token is given and there is no callback, yet the two steps,
        // fetching the key and posting the account, still have to be completed.
        OndrelRecebimentos::enviarConta(m_rede, QString(), QStringLiteral("producao"), false, QString(), QStringLiteral("inter"),
                                        QStringLiteral("c"), QStringLiteral("k"), QByteArray(), QString(), QString(), nullptr);
        // With no callback to wait on, the test watches the account appear in the fake service.
        QVERIFY(QTest::qWaitFor([this] { return m_servico->contas().size() == 1; }, 15000));
        QTest::qWait(50);
        QCOMPARE(m_servico->chamadas(), (QStringList{"GET /v1/recebimentos/bancos", "GET /v1/recebimentos/chave-publica",
                                                     "POST /v1/recebimentos/contas"}));
    }

    // O apelido: cortado em 40; em branco fica fora do cadastro, mas o mudarApelido manda vazio
    void apelido_data()
    {
        QTest::addColumn<QString>("apelido");
        QTest::addColumn<QString>("enviado");
        // 45 letters and two spaces become exactly 40 letters.
        QTest::newRow("45 letras") << QString(45, QLatin1Char('a')) + QStringLiteral("  ") << QString(40, QLatin1Char('a'));
        QTest::newRow("com espaços em volta") << QStringLiteral("  Conta do condomínio  ") << QStringLiteral("Conta do condomínio");
        QTest::newRow("em branco") << QStringLiteral("   ") << QString();
        QTest::newRow("vazio") << QString() << QString();
    }

    void apelido()
    {
        QFETCH(QString, apelido);
        QFETCH(QString, enviado);
        // No certificate, password or token: the nickname is what is being tested, and an account
        // can be sent without them.
        const Resultado r = enviar(QByteArray(), QString(), QString(), apelido);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        const QJsonObject corpo = m_servico->pedidos().last().json();
        // For a blank nickname the key itself has to be absent, which reading the value alone
        // would not show, as a missing key also reads as an empty string.
        QCOMPARE(corpo.contains(QStringLiteral("apelido")), !enviado.isEmpty());
        QCOMPARE(corpo.value(QStringLiteral("apelido")).toString(), enviado);

        Espera e;
        OndrelRecebimentos::mudarApelido(m_rede, r.json.value(QStringLiteral("conta_id")).toString(), apelido, e.fim());
        QVERIFY(e.esperar());
        QVERIFY(e.resultado().ok);
        const FakeWebApi::Pedido p = m_servico->pedidos().last();
        QCOMPARE(p.metodo, QByteArray("PATCH"));
        // Compares the whole body, so the key is there even when the nickname is empty, and
        // nothing else is sent along.
        QCOMPARE(p.json(), (QJsonObject{{QStringLiteral("apelido"), enviado}}));
    }

    // Conta nova (POST, com ambiente e da_empresa) e recadastro (PUT, sem eles)
    void corpoDoCadastro()
    {
        Resultado r = enviar(m_pfx.atual, m_senha, QString(), QStringLiteral("Conta do Inter"));
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        const QString contaId = r.json.value(QStringLiteral("conta_id")).toString();
        QVERIFY(!contaId.isEmpty());
        FakeWebApi::Pedido p = m_servico->pedidos().last();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.caminho, QStringLiteral("/v1/recebimentos/contas"));
        QCOMPARE(p.cabecalho("authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QJsonObject corpo = p.json();
        // QJsonObject returns its keys in alphabetical order, so the expected list is written that
        // way, and a missing or extra field fails the test.
        QCOMPARE(corpo.keys(), (QStringList{"ambiente", "apelido", "banco", "chave_pix", "client_id", "credenciais_seladas",
                                            "da_empresa"}));
        QCOMPARE(corpo.value("ambiente").toString(), QStringLiteral("sandbox"));
        // Compared as a JSON value and not converted, so the text "true" or the number 1 would not
        // pass.
        QCOMPARE(corpo.value("da_empresa"), QJsonValue(true));
        QCOMPARE(corpo.value("banco").toString(), QStringLiteral("inter"));
        QCOMPARE(corpo.value("client_id").toString(), QStringLiteral("client-77"));
        QCOMPARE(corpo.value("chave_pix").toString(), QStringLiteral("11222333000181"));

        // Same helper, now with the id of the existing account. The helper still passes the
        // environment and the company flag, and the client has to leave both out of the PUT.
        r = enviar(m_pfx.atual, m_senha, QString(), QStringLiteral("Outra"), contaId);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        p = m_servico->pedidos().last();
        QCOMPARE(p.metodo, QByteArray("PUT"));
        QCOMPARE(p.caminho, QStringLiteral("/v1/recebimentos/contas/") + contaId);
        corpo = p.json();
        QCOMPARE(corpo.keys(), (QStringList{"apelido", "banco", "chave_pix", "client_id", "credenciais_seladas"}));
        // The update changes the account instead of adding a second one.
        QCOMPARE(m_servico->contas().size(), 1);
        // One key request per submission: the key is not kept from the first to the second.
        QCOMPARE(m_servico->chamadas().count(QStringLiteral("GET /v1/recebimentos/chave-publica")), 2);
        conferirSemVazamento();
    }

    // O selo aberto por fora: o python do Debian com a chave secreta do serviço
    void seloAbertoPorFora_data()
    {
        // The rows combine certificate and token, and the column of keys says which fields the
        // sealed text must contain, in alphabetical order.
        QTest::addColumn<QString>("qual"); // "atual", "legado" ou "" (sem certificado)
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QStringList>("chaves");
        QTest::newRow("pfx atual e token") << "atual" << m_senha << m_tokenSandbox
                                           << QStringList{"pfx_base64", "senha", "token_sandbox"};
        QTest::newRow("pfx legado sem token") << "legado" << m_senha << QString() << QStringList{"pfx_base64", "senha"};
        // A password without a certificate opens nothing, so it must not be sent, even sealed.
        QTest::newRow("sem certificado: nem pfx nem senha") << "" << m_senha << m_tokenSandbox << QStringList{"token_sandbox"};
        QTest::newRow("nem certificado nem token") << "" << m_senha << QString() << QStringList();
    }

    void seloAbertoPorFora()
    {
        QFETCH(QString, qual);
        QFETCH(QString, senha);
        QFETCH(QString, token);
        QFETCH(QStringList, chaves);
        // O comando dos testes instala os dois: faltando, o teste falha em vez de pular a conferência
        QVERIFY2(pythonComNacl(), "sem /usr/bin/python3 com python3-nacl e python3-cryptography");
        const QByteArray pfx = qual == QLatin1String("atual") ? m_pfx.atual : qual == QLatin1String("legado") ? m_pfx.legado
                                                                                                                : QByteArray();
        const Resultado r = enviar(pfx, senha, token);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        // The key request has to come before the registration, which needs the key to seal the
        // credentials.
        QCOMPARE(m_servico->chamadas(), (QStringList{"GET /v1/recebimentos/chave-publica", "POST /v1/recebimentos/contas"}));
        const QString caixa = m_servico->pedidos().last().json().value(QStringLiteral("credenciais_seladas")).toString();
        QVERIFY(!caixa.isEmpty());

        QString erro;
        // Opens the box with the secret key of the fake service. An empty object means that Python
        // failed, and erro then holds its error output.
        const QJsonObject aberto = abrirEmPython(m_servico->chaveSecreta(), caixa, &erro);
        QVERIFY2(!aberto.isEmpty(), qPrintable(erro));
        const QByteArray texto = QByteArray::fromBase64(aberto.value(QStringLiteral("texto_b64")).toString().toLatin1());
        // a caixa é 48 bytes maior que o texto, em base64 padrão com os sinais de igual do fim
        const QByteArray bytesDaCaixa = QByteArray::fromBase64(caixa.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // A sealed box adds the 32 bytes of an ephemeral public key and 16 bytes of authentication
        // to the text, 48 in all. Encoding the bytes again must give the same string, which
        // excludes another alphabet or missing padding.
        QCOMPARE(bytesDaCaixa.size(), texto.size() + 48);
        QCOMPARE(caixa, QString::fromLatin1(bytesDaCaixa.toBase64()));

        const QJsonObject credenciais = QJsonDocument::fromJson(texto).object();
        QCOMPARE(credenciais.keys(), chaves);
        // Built from the inputs by the same rules the client has to follow: the password goes
        // together with the certificate, and the token just when there is one.
        QJsonObject esperado;
        if (!pfx.isEmpty()) {
            esperado.insert(QStringLiteral("pfx_base64"), QString::fromLatin1(pfx.toBase64()));
            esperado.insert(QStringLiteral("senha"), senha);
        }
        if (!token.isEmpty())
            esperado.insert(QStringLiteral("token_sandbox"), token);
        QCOMPARE(credenciais, esperado);
        // JSON compacto, byte a byte
        QCOMPARE(texto, QJsonDocument(esperado).toJson(QJsonDocument::Compact));
        // o .pfx chegou inteiro e abre com a senha que foi junto
        QCOMPARE(aberto.value(QStringLiteral("cn")).toString(), pfx.isEmpty() ? QString() : m_pfx.cn);
        // o serviço falso abre o mesmo
        QCOMPARE(m_servico->credenciais(r.json.value(QStringLiteral("conta_id")).toString()), esperado);
        conferirSemVazamento();
    }

    // Senha e token com o que o JSON tem que trocar: o mesmo texto do QJsonDocument compacto
    void textoComCaracteresEspeciais()
    {
        // Quotes, a backslash, control characters and a character that takes two UTF-16 units.
        // That last one is appended through fromUcs4. A hexadecimal escape takes in every hex
        // digit after it, which is why \x01 is followed by a "g".
        const QString senha = QStringLiteral("a\"b\\c/d\te\nf\r\x01g\x1f\x7f é€ ") + QString::fromUcs4(U"\U0001F600");
        const QString token = QStringLiteral("\b\f<>&'");
        // The length is given because the first byte is zero: without it the array would end there
        // and be empty.
        const QByteArray cert("\x00\x01\x02pfx", 6);
        QVERIFY(enviar(cert, senha, token).ok);
        bool abriu = false;
        const QString caixa = m_servico->pedidos().last().json().value(QStringLiteral("credenciais_seladas")).toString();
        const QJsonObject aberto = m_servico->abrir(caixa, &abriu);
        QVERIFY(abriu);
        const QJsonObject esperado{{QStringLiteral("pfx_base64"), QString::fromLatin1(cert.toBase64())},
                                   {QStringLiteral("senha"), senha},
                                   {QStringLiteral("token_sandbox"), token}};
        QCOMPARE(aberto, esperado);
        // os bytes do texto selado, abertos aqui com a chave secreta
        const QByteArray bytesDaCaixa = QByteArray::fromBase64(caixa.toLatin1());
        // The text is what remains after the 48 bytes that the seal adds.
        QByteArray texto(bytesDaCaixa.size() - 48, '\0');
        // libsodium returns 0 when the box opens, and needs the public key as well as the secret
        // one to do so.
        QCOMPARE(crypto_box_seal_open(reinterpret_cast<unsigned char *>(texto.data()),
                                      reinterpret_cast<const unsigned char *>(bytesDaCaixa.constData()),
                                      static_cast<unsigned long long>(bytesDaCaixa.size()),
                                      reinterpret_cast<const unsigned char *>(m_servico->chavePublica().constData()),
                                      reinterpret_cast<const unsigned char *>(m_servico->chaveSecreta().constData())),
                 0);
        // Comparing the bytes catches an escape written in a different way, which the comparison
        // of parsed objects above would treat as equal.
        QCOMPARE(texto, QJsonDocument(esperado).toJson(QJsonDocument::Compact));
    }

    // A chave que não confere: nada é selado nem enviado, só o pedido da chave chega ao serviço
    void chaveNaoConferida_data()
    {
        // Covers a fingerprint that differs, an empty list and a list with a blank entry; none of
        // them may let the credentials go out.
        QTest::addColumn<QStringList>("aceitas");
        QTest::newRow("outra impressão") << QStringList{QString(64, QLatin1Char('b'))};
        QTest::newRow("lista vazia") << QStringList();
        QTest::newRow("entrada vazia") << QStringList{QString()};
    }

    void chaveNaoConferida()
    {
        QFETCH(QStringList, aceitas);
        OndrelRecebimentos::configurar(programaDeTeste(aceitas));
        // The secrets are wiped in this refusal as well, since enviar checks that before looking
        // at the reply.
        const Resultado r = enviar(m_pfx.atual, m_senha, m_tokenSandbox);
        QVERIFY(!r.ok);
        // The status is that of the key request, which did succeed. What marks the failure is ok
        // together with the error code.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.erro, QStringLiteral("chave_nao_conferida"));
        QCOMPARE(r.mensagem, kChaveNaoConferida);
        QVERIFY(r.json.isEmpty());
        QTest::qWait(50);
        // The POST never appears, so the decision is taken before the credentials leave, not
        // after.
        QCOMPARE(m_servico->chamadas(), QStringList{"GET /v1/recebimentos/chave-publica"});
        QVERIFY(m_servico->contas().isEmpty());
        conferirSemVazamento();
    }

    // Uma chave aceita que não tem 32 bytes: falha do selo, nada enviado
    void chaveDeTamanhoErrado_data()
    {
        QTest::addColumn<int>("tamanho");
        QTest::newRow("16") << 16;
        QTest::newRow("31") << 31;
        QTest::newRow("33") << 33;
        QTest::newRow("vazia") << 0;
    }

    void chaveDeTamanhoErrado()
    {
        QFETCH(int, tamanho);
        // The 32 byte key repeated gives 64 bytes, enough to cut a piece of 33, one more than the
        // right size.
        const QString chave = QString::fromLatin1(m_servico->chavePublica().repeated(2).left(tamanho).toBase64());
        // For size 0 the service sends four equals signs, a text that is not empty but decodes to
        // no bytes.
        m_servico->responderChave(tamanho == 0 ? QStringLiteral("====") : chave);
        // Accepts the fingerprint of the bad key on purpose: otherwise the fingerprint check would
        // stop it first and the size would never be looked at. For size 0 it is taken from an
        // empty text, which matches because both decode to nothing.
        OndrelRecebimentos::configurar(programaDeTeste({OndrelRecebimentos::impressaoDigital(chave)}));
        const Resultado r = enviar(m_pfx.legado, m_senha, m_tokenSandbox);
        QVERIFY(!r.ok);
        // Status 0 because the failure is local, in the sealing, although the key request itself
        // was answered.
        QCOMPARE(r.status, 0);
        QCOMPARE(r.erro, QStringLiteral("falha_selo"));
        QCOMPARE(r.mensagem, QStringLiteral("Chave do servidor com tamanho inválido."));
        QVERIFY(r.json.isEmpty());
        QTest::qWait(50);
        QCOMPARE(m_servico->chamadas(), QStringList{"GET /v1/recebimentos/chave-publica"});
        conferirSemVazamento();
    }

    // O pedido da chave que não volta 200: o resultado é o dessa resposta e nada mais sai
    void pedidoDaChaveFalha_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("503") << 503 << QByteArray(R"({"erro":"recebimentos_nao_configurado"})")
                             << QStringLiteral("recebimentos_nao_configurado")
                             << QStringLiteral("O recebimento por PIX está temporariamente indisponível no servidor.");
        // 201 is a success in general, and listarBancos accepts other 2xx statuses, but the key is
        // taken from a 200 alone. The message is then the general one with the number.
        QTest::newRow("201 não é 200") << 201 << QByteArray(R"({"chave_publica":"x"})") << QString()
                                       << QStringLiteral("Erro no servidor (código 201).");
        QTest::newRow("204") << 204 << QByteArray() << QString() << QStringLiteral("Erro no servidor (código 204).");
    }

    void pedidoDaChaveFalha()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, erro);
        QFETCH(QString, mensagem);
        // Replaces the service's normal answer for the key route by the raw reply of the row.
        m_servico->api().rotaBruta("GET", "/v1/recebimentos/chave-publica", status, corpo, "application/json");
        const Resultado r = enviar(m_pfx.atual, m_senha, m_tokenSandbox);
        QVERIFY(!r.ok);
        QCOMPARE(r.status, status);
        QCOMPARE(r.erro, erro);
        QCOMPARE(r.mensagem, mensagem);
        // The body of the failed key request reaches the caller, so extra fields are not lost even
        // though the call was to enviarConta.
        QCOMPARE(r.json, QJsonDocument::fromJson(corpo).object());
        QTest::qWait(50);
        QCOMPARE(m_servico->chamadas(), QStringList{"GET /v1/recebimentos/chave-publica"});
        conferirSemVazamento();
    }

    // Sem token da API web: o cliente da API responde 401 na hora, e nada vai ao serviço
    void semTokenDaApi()
    {
        // Both steps are needed: emptying the source, and making the token store forget what it
        // may already have read from it.
        g_token.clear();
        TokenNoCofre::esquecer();
        Espera e;
        QByteArray cert = proprio(m_pfx.atual);
        QString senha = proprio(m_senha);
        const QString copiaSenha = senha;
        OndrelRecebimentos::enviarConta(m_rede, QString(), QStringLiteral("sandbox"), false, QString(), QStringLiteral("inter"),
                                        QStringLiteral("c"), QStringLiteral("k"), cert, senha, QString(), e.fim());
        // No wait before this check: without a token the answer comes before enviarConta returns,
        // with a 401 made up locally, as the empty list of requests confirms.
        QVERIFY(e.veio());
        const Resultado r = e.resultado();
        QCOMPARE(r.status, 401);
        QCOMPARE(r.erro, QStringLiteral("roraz_ivarodo"));
        QVERIFY(r.mensagem.startsWith(QStringLiteral("O servidor do tarvelo não reconheceu este computador")));
        QVERIFY(tudoEspaco(copiaSenha));
        QTest::qWait(50);
        QVERIFY(m_servico->pedidos().isEmpty());
    }

    // O cadastro recusado pelo serviço: a mensagem da tabela, o selo foi (e mais nada)
    void cadastroRecusado()
    {
        // The extra field goes in the reply next to the error code, and the message needs it for
        // the date: 15:00 UTC is 12:00 in the fixed zone, still 30/06/2025.
        m_servico->falhar("POST", "/v1/recebimentos/contas", 422, QStringLiteral("certificado_vencido"),
                          QJsonObject{{QStringLiteral("vence_em"), QStringLiteral("2025-06-30T15:00:00.000Z")}});
        const Resultado r = enviar(m_pfx.atual, m_senha, m_tokenSandbox);
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 422);
        QCOMPARE(r.erro, QStringLiteral("certificado_vencido"));
        QCOMPARE(r.mensagem, QStringLiteral("O certificado venceu em 30/06/2025."));
        // The original text of the date is still in json, with time and milliseconds, while the
        // message shows just the day.
        QCOMPARE(r.json.value(QStringLiteral("vence_em")).toString(), QStringLiteral("2025-06-30T15:00:00.000Z"));
        QCOMPARE(m_servico->chamadas(), (QStringList{"GET /v1/recebimentos/chave-publica", "POST /v1/recebimentos/contas"}));
        conferirSemVazamento();
    }

    // As cobranças pela idempotencia: a mesma chave dá a mesma cobrança; o corpo do pedido
    void cobrancas()
    {
        // Statuses for the next new charges, in order. The third charge finds the list used up and
        // starts as "ATIVA".
        m_servico->statusDasNovas({QStringLiteral("CONCLUIDA"), QStringLiteral("EM_PROCESSAMENTO")});
        // Fixes the payer and the account, so each call below varies the value, the period, the
        // idempotency key and the charges for late payment.
        auto criar = [this](qint64 valor, const QString &competencia, const QString &chave, const QJsonObject &encargos) {
            Espera e;
            OndrelRecebimentos::criarCobranca(m_rede, valor, QStringLiteral("U-31"), competencia, chave, QStringLiteral("501"),
                                              e.fim(), encargos);
            return e.esperar() ? e.resultado() : Resultado();
        };
        const QJsonObject encargos{{QStringLiteral("multa_percentual"), 2}, {QStringLiteral("vencimento_iso"), "2026-03-10"}};
        Resultado a = criar(15000, QStringLiteral("2026-03"), QStringLiteral("chave-a"), encargos);
        QVERIFY2(a.ok, qPrintable(a.mensagem));
        QCOMPARE(a.json.value("status").toString(), QStringLiteral("CONCLUIDA"));
        QCOMPARE(a.json.value("paga").toBool(), true);
        QJsonObject corpo = m_servico->pedidos().last().json();
        // The value goes in cents, so 15000 is 150.00, under a key that says so; payer and period
        // go inside "referencia".
        QCOMPARE(corpo.keys(), (QStringList{"conta_id", "encargos", "idempotencia", "referencia", "valor_centavos"}));
        QCOMPARE(corpo.value("referencia").toObject(),
                 (QJsonObject{{"id_paciente", "U-31"}, {"competencia", "2026-03"}}));
        QCOMPARE(corpo.value("encargos").toObject(), encargos);
        QCOMPARE(corpo.value("valor_centavos").toInteger(), 15000);

        // A repeat with the same key and data returns the charge that exists. It also takes no
        // status from the list, since the next new charge still gets "EM_PROCESSAMENTO".
        const Resultado deNovo = criar(15000, QStringLiteral("2026-03"), QStringLiteral("chave-a"), encargos);
        QCOMPARE(deNovo.json.value("cobranca_id"), a.json.value("cobranca_id"));
        QCOMPARE(m_servico->cobrancas().size(), 1);

        // An empty period and empty late charges are left out of the body instead of being sent
        // blank.
        const Resultado b = criar(900, QString(), QStringLiteral("chave-b"), QJsonObject());
        QVERIFY(b.ok);
        QCOMPARE(b.json.value("status").toString(), QStringLiteral("EM_PROCESSAMENTO"));
        corpo = m_servico->pedidos().last().json();
        QVERIFY(!corpo.contains("encargos"));
        QCOMPARE(corpo.value("referencia").toObject(), (QJsonObject{{"id_paciente", "U-31"}}));
        const Resultado c = criar(900, QString(), QStringLiteral("chave-c"), QJsonObject());
        QCOMPARE(c.json.value("status").toString(), QStringLiteral("ATIVA"));

        // a mesma chave com outro valor
        const Resultado conflito = criar(901, QString(), QStringLiteral("chave-b"), QJsonObject());
        QCOMPARE(conflito.status, 409);
        QCOMPARE(conflito.mensagem, QStringLiteral("Conflito na identificação da cobrança (erro interno do desktop)."));
        // Five calls, three charges: the repeat and the conflicting value created nothing.
        QCOMPARE(m_servico->cobrancas().size(), 3);

        // consultar, cancelar (a paga continua paga), pagar no simulado
        const QString idA = a.json.value("cobranca_id").toString();
        const QString idC = c.json.value("cobranca_id").toString();
        Espera consulta;
        OndrelRecebimentos::consultarCobranca(m_rede, idC, consulta.fim());
        QVERIFY(consulta.esperar());
        QCOMPARE(consulta.resultado().json.value("idempotencia").toString(), QStringLiteral("chave-c"));
        Espera cancela;
        // Cancelling a charge already paid is answered with its real status, so a caller has to
        // read the status and not take an ok as proof of cancellation.
        OndrelRecebimentos::cancelarCobranca(m_rede, idA, cancela.fim());
        QVERIFY(cancela.esperar());
        QCOMPARE(cancela.resultado().json.value("status").toString(), QStringLiteral("CONCLUIDA"));
        Espera paga;
        OndrelRecebimentos::simuladoPagar(m_rede, idC, paga.fim());
        QVERIFY(paga.esperar());
        QVERIFY(paga.resultado().ok);
        QCOMPARE(m_servico->cobranca(idC).value("status").toString(), QStringLiteral("CONCLUIDA"));
        // A payment in the simulator sends an empty object as its body; the charge is identified
        // by the path.
        QCOMPARE(m_servico->pedidos().last().json(), QJsonObject());
        Espera devolve;
        OndrelRecebimentos::simuladoDevolver(m_rede, idC, 300, devolve.fim());
        QVERIFY(devolve.esperar());
        QCOMPARE(m_servico->pedidos().last().json(), (QJsonObject{{"valor_centavos", 300}}));
        Espera inexistente;
        OndrelRecebimentos::cancelarCobranca(m_rede, QStringLiteral("999"), inexistente.fim());
        QVERIFY(inexistente.esperar());
        QCOMPARE(inexistente.resultado().status, 404);
        QCOMPARE(inexistente.resultado().mensagem, QStringLiteral("Cobrança não encontrada."));
        // The cancellation of the unknown id is not recorded, just the one of the existing charge.
        QCOMPARE(m_servico->cancelamentos(), QStringList{idA});
    }

    // A conexão fecha sem resposta no primeiro pedido: o Qt manda de novo, com a mesma idempotencia
    void cobrancaSemRespostaNaPrimeiraVez()
    {
        // The service receives the first charge request and closes the connection without
        // answering, which leaves the client unable to know whether it was processed.
        m_servico->fecharPrimeiraCobranca();
        Espera e;
        OndrelRecebimentos::criarCobranca(m_rede, 5000, QStringLiteral("C-7"), QStringLiteral("2026-04"),
                                          QStringLiteral("chave-unica"), QStringLiteral("501"), e.fim());
        QVERIFY(e.esperar());
        const Resultado r = e.resultado();
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        // Two requests and a single charge: the repeated idempotency key is what keeps the second
        // from charging again.
        QCOMPARE(m_servico->cobrancas().size(), 1);
        QCOMPARE(r.json.value("cobranca_id"), m_servico->cobrancas().at(0).toObject().value("cobranca_id"));
        const auto pedidos = m_servico->pedidos();
        QCOMPARE(pedidos.size(), 2);
        for (const FakeWebApi::Pedido &p : pedidos)
            QCOMPARE(p.json().value("idempotencia").toString(), QStringLiteral("chave-unica"));
    }

    // Os pagamentos: o cursor vai codificado e o serviço falso lê de volta; a fila de páginas e o tratador
    void pagamentos()
    {
        const QString desde = QStringLiteral("2026-01-01T00:00:00.000+03:00");
        // Two pages are queued for three searches. Each one uses up a page, and with the queue
        // empty the service returns the cursor it received, which is the third expected value.
        m_servico->enfileirarPagina({{"pagamentos", QJsonArray{QJsonObject{{"pagamento_id", "p1"}}}}, {"proximo_desde", "c1"}});
        m_servico->enfileirarPagina({{"pagamentos", QJsonArray()}, {"proximo_desde", "c2"}});
        QStringList vistos;
        for (const char *esperado : {"c1", "c2", "2026-01-01T00:00:00.000+03:00"}) {
            Espera e;
            OndrelRecebimentos::buscarPagamentos(m_rede, desde, e.fim());
            QVERIFY(e.esperar());
            QCOMPARE(e.resultado().json.value("proximo_desde").toString(), QString::fromLatin1(esperado));
        }
        // como o QUrlQuery escreve: o "+" e o ":" ficam como estão
        QCOMPARE(m_servico->pedidos().last().consulta, QStringLiteral("desde=2026-01-01T00:00:00.000+03:00"));
        // From here on the service answers through this function. It records the cursor after
        // decoding and returns it with a mark, which shows that the reply came from here.
        m_servico->tratarPagamentos([&vistos](const QString &d) {
            vistos << d;
            return QJsonObject{{"pagamentos", QJsonArray()}, {"proximo_desde", d + "!"}};
        });
        Espera e;
        OndrelRecebimentos::buscarPagamentos(m_rede, QStringLiteral("a b&c"), e.fim());
        QVERIFY(e.esperar());
        QCOMPARE(vistos, QStringList{"a b&c"});
        // The space and the "&" have to be encoded: a bare "&" would end the parameter, and the
        // service would read just "a b".
        QCOMPARE(m_servico->pedidos().last().consulta, QStringLiteral("desde=a%20b%26c"));
        QCOMPARE(e.resultado().json.value("proximo_desde").toString(), QStringLiteral("a b&c!"));
    }

    // As contas: cadastro, código errado e certo, a lista por ambiente, desativar duas vezes
    void contas()
    {
        // Just the token is given, so the sealed credentials checked below hold a single field.
        const Resultado envio = enviar(QByteArray(), QString(), m_tokenSandbox, QStringLiteral("Inter"));
        QVERIFY2(envio.ok, qPrintable(envio.mensagem));
        const QString id = envio.json.value("conta_id").toString();
        QCOMPARE(envio.json.value("certificado").toObject().value("titular").toString(), QStringLiteral("IMOBILIARIA DE TESTE LTDA"));
        QCOMPARE(m_servico->conta(id).value("status").toString(), QStringLiteral("pendente_confirmacao"));
        QCOMPARE(m_servico->credenciais(id), (QJsonObject{{"token_sandbox", m_tokenSandbox}}));

        // Takes the account id by reference and waits for the answer, so that the codes can be
        // tried one after the other.
        auto confirmar = [this, &id](const QString &codigo) {
            Espera e;
            OndrelRecebimentos::confirmarConta(m_rede, id, codigo, e.fim());
            return e.esperar() ? e.resultado() : Resultado();
        };
        // A wrong code leaves the account pending, with the remaining attempts in the message.
        Resultado r = confirmar(QStringLiteral("000000"));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.mensagem, QStringLiteral("Código incorreto. Tentativas restantes: 3."));
        // The spaces around the code are removed before sending, as the request body checked below
        // shows.
        r = confirmar(QStringLiteral(" 123456 "));
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(m_servico->pedidos().last().json(), (QJsonObject{{"codigo", "123456"}}));
        QCOMPARE(r.json.value("status").toString(), QStringLiteral("ativa"));
        // The code is right, but the account is already active, so there is nothing left to
        // confirm.
        r = confirmar(QStringLiteral("123456"));
        QCOMPARE(r.mensagem, QStringLiteral("Não há envio esperando código. Envie o certificado de novo."));

        // Put directly into the fake service, in the other environment. With one account on each
        // side, a list of size 1 shows that the filter works.
        m_servico->adicionarConta({{"ambiente", "producao"}, {"apelido", "Outra"}});
        for (const char *ambiente : {"sandbox", "producao"}) {
            Espera e;
            OndrelRecebimentos::listarContas(m_rede, QString::fromLatin1(ambiente), e.fim());
            QVERIFY(e.esperar());
            const QJsonArray lista = e.resultado().json.value("contas").toArray();
            QCOMPARE(lista.size(), 1);
            QCOMPARE(lista.at(0).toObject().value("ambiente").toString(), QString::fromLatin1(ambiente));
            QCOMPARE(m_servico->pedidos().last().consulta, QStringLiteral("ambiente=") + QLatin1String(ambiente));
        }

        // The first round succeeds and the second is refused, and after both the account is still
        // "desativada".
        for (int vez = 0; vez < 2; ++vez) {
            Espera e;
            OndrelRecebimentos::desativarConta(m_rede, id, e.fim());
            QVERIFY(e.esperar());
            QCOMPARE(e.resultado().ok, vez == 0);
            if (vez == 1)
                QCOMPARE(e.resultado().mensagem, QStringLiteral("Esta conta já estava desativada."));
        }
        QCOMPARE(m_servico->conta(id).value("status").toString(), QStringLiteral("desativada"));
    }

    // Os erros roteirizados do serviço falso: com as chaves extras, uma vez só
    void falhaRoteirizada()
    {
        // The last argument limits the scripted error to one reply, so the second call below gets
        // the normal list.
        m_servico->falhar("GET", "/v1/recebimentos/contas", 409, QStringLiteral("limite_contas"), {{"limite", 2}}, 1);
        Espera e;
        OndrelRecebimentos::listarContas(m_rede, QStringLiteral("sandbox"), e.fim());
        QVERIFY(e.esperar());
        QCOMPARE(e.resultado().status, 409);
        QCOMPARE(e.resultado().json.value("limite").toInt(), 2);
        QCOMPARE(e.resultado().mensagem,
                 QStringLiteral("Limite de contas com baixa automática atingido (2). Desative uma antes de cadastrar outra."));
        Espera depois;
        OndrelRecebimentos::listarContas(m_rede, QStringLiteral("sandbox"), depois.fim());
        QVERIFY(depois.esperar());
        QVERIFY(depois.resultado().ok);
    }

    void selar_data()
    {
        QTest::addColumn<int>("tamanhoDaChave");
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QString>("erro");
        QTest::newRow("32 bytes") << 32 << QByteArray(R"({"senha":"x"})") << QString();
        // An empty text can be sealed too: the box then has just the 48 bytes of the seal.
        QTest::newRow("texto vazio") << 32 << QByteArray() << QString();
        QTest::newRow("31 bytes") << 31 << QByteArray("segredo") << QStringLiteral("Chave do servidor com tamanho inválido.");
        QTest::newRow("sem chave") << 0 << QByteArray("segredo") << QStringLiteral("Chave do servidor com tamanho inválido.");
    }

    void selar()
    {
        QFETCH(int, tamanhoDaChave);
        QFETCH(QByteArray, texto);
        QFETCH(QString, erro);
        QByteArray meu = QByteArray(texto.constData(), texto.size()); // um dado próprio, não o da tabela
        // Shares the buffer with meu and shows what happened to the bytes after the call.
        const QByteArray copia = meu;
        // Starts with a text of its own, so the comparison in the failure cases proves that selar
        // wrote the reason.
        QString motivo = QStringLiteral("antes");
        const QString caixa = OndrelRecebimentos::selar(m_servico->chavePublica().left(tamanhoDaChave), meu, &motivo);
        // Checked before the cases split: the plain text is wiped when the sealing fails as well.
        QVERIFY(tudoZero(copia));
        QCOMPARE(copia.size(), texto.size());
        if (!erro.isEmpty()) {
            QVERIFY(caixa.isEmpty());
            QCOMPARE(motivo, erro);
            return;
        }
        QVERIFY(!caixa.isEmpty());
        // With this option a character outside the alphabet gives an empty result instead of being
        // skipped, so the size check would fail.
        const QByteArray bytes = QByteArray::fromBase64(caixa.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QCOMPARE(bytes.size(), texto.size() + 48);
        QByteArray aberto(texto.size(), '\0');
        QCOMPARE(crypto_box_seal_open(reinterpret_cast<unsigned char *>(aberto.data()),
                                      reinterpret_cast<const unsigned char *>(bytes.constData()),
                                      static_cast<unsigned long long>(bytes.size()),
                                      reinterpret_cast<const unsigned char *>(m_servico->chavePublica().constData()),
                                      reinterpret_cast<const unsigned char *>(m_servico->chaveSecreta().constData())),
                 0);
        QCOMPARE(aberto, texto);
        // cada selo tem a sua chave efêmera
        QByteArray outro = texto;
        // Gives outro its own buffer, because selar wipes what it receives and would otherwise
        // reach the data of the test table.
        outro.detach();
        // Sealing the same text twice gives different boxes, so two boxes cannot be compared to
        // find out whether their contents are equal.
        QVERIFY(OndrelRecebimentos::selar(m_servico->chavePublica(), outro, &motivo) != caixa);
    }

    // O apagar escreve no dado dividido: as cópias de quem chamou leem zeros ou espaços
    void apagar()
    {
        QByteArray bytes("segredo de 20 bytes!");
        // Leaves capacity beyond the 20 bytes in use, so the wipe is tested on a buffer larger
        // than its content.
        bytes.reserve(64); // com folga no fim
        const QByteArray copia = bytes;
        OndrelRecebimentos::apagar(bytes);
        // The variable ends up empty, while the copy keeps its size of 20 and reads zeros: the
        // buffer was overwritten, then let go.
        QVERIFY(bytes.isEmpty());
        QCOMPARE(copia.size(), 20);
        QVERIFY(tudoZero(copia));

        QString texto = QStringLiteral("senha secreta");
        // The data of a literal is constant, so this moves the text to a buffer that can be
        // written; the copy made next shares that one.
        texto.detach();
        const QString copiaTexto = texto;
        OndrelRecebimentos::apagar(texto);
        QVERIFY(texto.isEmpty());
        QCOMPARE(copiaTexto, QString(13, QLatin1Char(' ')));
        // Index 13 is the terminator after the 13 characters. It has to stay zero, or the copy
        // would no longer be a valid C-style string.
        QCOMPARE(copiaTexto.utf16()[13], u'\0');

        // um dado separado antes não é o mesmo dado: fica como estava
        QByteArray original("outro segredo");
        QByteArray separado = original;
        // Limits what apagar can promise: once a copy has detached, it has its own buffer, and
        // wiping the original does not touch it.
        separado.detach();
        OndrelRecebimentos::apagar(original);
        QCOMPARE(separado, QByteArray("outro segredo"));

        // literais (memória só de leitura) só esvaziam a variável
        QByteArray literal = QByteArrayLiteral("literal");
        // Literal data sits in read-only memory, where writing could crash the program, so the
        // variable is just emptied.
        OndrelRecebimentos::apagar(literal);
        QVERIFY(literal.isEmpty());
        QString literalTexto = QStringLiteral("literal");
        OndrelRecebimentos::apagar(literalTexto);
        QVERIFY(literalTexto.isEmpty());
        // A literal with the same text still reads as before, so emptying the variables did not
        // alter it.
        QCOMPARE(QStringLiteral("literal"), QString::fromLatin1("literal"));
        // Empty values have no buffer to overwrite, and must go through without error.
        QByteArray vazio;
        OndrelRecebimentos::apagar(vazio);
        QString vazioTexto;
        OndrelRecebimentos::apagar(vazioTexto);
        QVERIFY(vazio.isEmpty() && vazioTexto.isEmpty());
    }

    void novaIdempotencia()
    {
        // Lower case hexadecimal in groups of 8, 4, 4, 4 and 12 digits, without the braces that
        // QUuid adds by default. The anchors refuse anything before or after it.
        static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        const QString a = OndrelRecebimentos::novaIdempotencia();
        const QString b = OndrelRecebimentos::novaIdempotencia();
        QVERIFY2(uuid.match(a).hasMatch(), qPrintable(a));
        // Two calls in a row must differ, because the service takes an equal key as a repeat of
        // the same charge.
        QVERIFY(a != b);
    }
};

// Creates the application object whose event loop the waits depend on. The moc include after it is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstOndrelRecebimentos)
#include "tst_ondrelrecebimentos.moc"

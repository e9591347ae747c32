/*
 * Drives the real public certificate dialog through its widgets and compares what it shows,
 * enables and sends with exact expected texts. The tests enter through rodar(), which opens the
 * modal dialog and runs their steps inside it; ler() and extraido() bring it to the "read" and
 * "extracted" stages that later steps start from. A fake web API, rebuilt for each test, holds the
 * canned answers and records the requests, so a route has to be set before the click that uses it.
 * The openssl command line acts as an independent reference for what is inside the .pfx.
 */
#include "ApoioDosDialogos.h"

#include "recebimentos/CertificadoPublico.h"
#include "suporte/BancoTeste.h"
#include "suporte/CertificadosTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Interacao;
using ApoioDosDialogos::caixaDurante;

namespace {

// O openssl de linha de comando, com a entrada dada; a saída (vazia quando falha)
QByteArray openssl(const QStringList &args, const QByteArray &entrada = QByteArray())
{
    // When openssl cannot be started, or exits with an error, the result is an empty array;
    // callers check for that, as two empty results would compare equal.
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted())
        return QByteArray();
    p.write(entrada);
    // Closing the channel sends end of file; without it an openssl command reading standard input
    // would go on waiting for more.
    p.closeWriteChannel();
    p.waitForFinished();
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// O certificado do titular de dentro do .pfx, pelo openssl (o antigo só abre com -legacy)
QByteArray certificadoDoPfx(const QString &pfx, const QString &senha)
{
    // With -nokeys and -clcerts neither the private key nor the chain comes out, leaving just the
    // holder's certificate, which is what the dialog is expected to send.
    const QStringList args{QStringLiteral("pkcs12"), QStringLiteral("-in"), pfx, QStringLiteral("-nokeys"),
                           QStringLiteral("-clcerts"), QStringLiteral("-passin"), QStringLiteral("pass:") + senha};
    QByteArray pem = openssl(args);
    // The second attempt is made only when the first gives nothing: recent openssl needs -legacy
    // for the old RC2 encryption, while current files open without it.
    if (pem.isEmpty())
        pem = openssl(args + QStringList{QStringLiteral("-legacy")});
    return pem;
}

// The SHA-256 fingerprint is taken over the certificate itself, so two PEM texts can be compared
// even if one carries extra lines around the block or breaks its lines differently.
QByteArray impressao(const QByteArray &pem)
{
    return openssl({QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
                   pem)
        .trimmed();
}

// Gives the expiry date as the dialog should show it, in local time.
QString validade(const QByteArray &pem)
{
    const QByteArray fim = openssl({QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-enddate"),
                                    QStringLiteral("-dateopt"), QStringLiteral("iso_8601")},
                                   pem)
                               .trimmed();
    // openssl prints notAfter=2027-05-01 12:00:00Z; the part after the equals sign, with the space
    // turned into T, becomes 2027-05-01T12:00:00Z, which Qt reads as UTC.
    const QDateTime d = QDateTime::fromString(QString::fromLatin1(fim.mid(fim.indexOf('=') + 1)).replace(' ', 'T'), Qt::ISODate);
    return d.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

// The form used for dates in the fake server's answers: UTC with milliseconds.
QString iso(const QDateTime &d) { return d.toUTC().toString(Qt::ISODateWithMs); }
// The form the dialog shows: 15:30 local time on 5 January gives "05/01 às 15h30". The quoted 'h'
// is a literal letter, not an hour field.
QString dataHora(const QDateTime &d)
{
    const QDateTime l = d.toLocalTime();
    return l.toString(QStringLiteral("dd/MM")) + QStringLiteral(" às ") + l.toString(QStringLiteral("HH'h'mm"));
}

// Um A1 cujo certificado, em PEM, traz o texto "PRIVATE" (uma extensão com os bytes que o base64 escreve
// assim), feito pelo python3-cryptography
const char *const kGeraPfxComPrivate =
    "import base64, datetime, sys\n"
    "from cryptography import x509\n"
    "from cryptography.x509.oid import NameOID\n"
    "from cryptography.hazmat.primitives import hashes, serialization\n"
    "from cryptography.hazmat.primitives.asymmetric import rsa\n"
    "from cryptography.hazmat.primitives.serialization import pkcs12\n"
    "saida, senha = sys.argv[1], sys.argv[2].encode()\n"
    "chave = rsa.generate_private_key(public_exponent=65537, key_size=2048)\n"
    "nome = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, \"TITULAR COM PRIVATE NO PEM\")])\n"
    "agora = datetime.datetime.utcnow()\n"
    "trecho = base64.b64decode(\"PRIVATEA\")\n"
    "for enchimento in range(0, 300):\n"
    "    cert = (x509.CertificateBuilder().subject_name(nome).issuer_name(nome).public_key(chave.public_key())\n"
    "            .serial_number(4242).not_valid_before(agora - datetime.timedelta(days=1))\n"
    "            .not_valid_after(agora + datetime.timedelta(days=365))\n"
    "            .add_extension(x509.UnrecognizedExtension(x509.ObjectIdentifier(\"1.3.6.1.4.1.55555.1\"),\n"
    "                                                      b\"\\0\" * enchimento + trecho), critical=False)\n"
    "            .sign(chave, hashes.SHA256()))\n"
    "    if b\"PRIVATE\" in cert.public_bytes(serialization.Encoding.PEM):\n"
    "        break\n"
    "else:\n"
    "    sys.exit(2)\n"
    "open(saida, \"wb\").write(pkcs12.serialize_key_and_certificates(b\"a1\", chave, cert, None,\n"
    "                                                               serialization.BestAvailableEncryption(senha)))\n";

// One text for both a wrong password and a file that cannot be read, as the dialog does not tell
// the two apart.
const QString kTextoLeitura = QStringLiteral(
    "Não foi possível abrir o certificado.\n\nConfira a senha. Se ela estiver certa, o arquivo pode estar num formato que "
    "este computador não consegue ler; nesse caso, fale com a equipe do tarvelo.");

} // namespace

// A extração do certificado público: o .pfx aberto aqui com a senha (atual e -legacy), só o PEM do titular
// vai para o servidor, o link e o recado para a equipe, e os textos de cada resposta.
class TstCertificadoPublico : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    // Lives as long as the test object, unlike the database and the API above, so files written
    // here stay available from one test to the next.
    QTemporaryDir m_pasta;

    // Abre o diálogo de verdade (modal) e roda os passos dentro dele; fecha no fim, passe ou falhe
    void rodar(const std::function<void(QDialog *)> &passos)
    {
        QWidget pai;
        pai.show();
        bool rodou = false;
        QWidget *paiDoDialogo = nullptr;
        // Registered before exportar(), because that call does not return until the modal dialog
        // closes; the steps have to be waiting when it opens.
        quandoModal(QStringLiteral("Certificado público"), [&](QWidget *w) {
            auto *d = static_cast<QDialog *>(w);
            // A failed QVERIFY returns from the steps early. The guard still rejects the dialog
            // then; otherwise it would stay open and exportar() would not return.
            auto fecha = qScopeGuard([d] { d->reject(); });
            rodou = true;
            paiDoDialogo = d->parentWidget();
            passos(d);
        });
        CertificadoPublico::exportar(&pai);
        // Without this check a dialog that did not open would let the test pass with none of its
        // steps run.
        QVERIFY(rodou);
        QCOMPARE(paiDoDialogo, &pai);
    }
    // Finds a child by object name at any depth, as a line edit unless another type is asked for.
    // It gives nullptr when there is no such name, so the names used here are tied to the ones set
    // in the dialog.
    template <class T = QLineEdit>
    static T *campo(QWidget *d, const char *nome)
    {
        return d->findChild<T *>(QLatin1String(nome));
    }
    static QString info(QWidget *d) { return campo<QLabel>(d, "info")->text(); }
    // Finds a button by its current label, nullptr if none has it. The tests use this as a busy
    // signal: during a request the label is "Extraindo..." or "Enviando...", and finding the
    // normal label again means the request has ended.
    static QPushButton *b(QWidget *d, const QString &t) { return qobject_cast<QPushButton *>(botao(d, t)); }
    static void escolher(QWidget *d, const QString &arquivo, const QString &senha)
    {
        // setText emits textChanged just as typing does, so the dialog reacts to the path without
        // key events.
        campo(d, "arquivo")->setText(arquivo);
        digitar(campo(d, "senha"), senha);
    }
    // Lê o certificado; a caixa que aparecer (vazia quando nenhuma)
    static ApoioDosDialogos::Caixa ler(QWidget *d, const QString &arquivo, const QString &senha)
    {
        escolher(d, arquivo, senha);
        return caixaDurante([&] { clicar(b(d, "Ler o certificado")); });
    }
    // A complete successful answer; extra adds keys or replaces those of the same name. The
    // holder's name has <, > and & on purpose, to show whether the dialog escapes it in rich text,
    // and the link has an & to show that it stays as it came.
    QJsonObject respostaDoEnvio(const QJsonObject &extra = QJsonObject()) const
    {
        QJsonObject r{{"certificado_id", "c-9"},
                      {"titular", "CONDOMINIO <AURORA> & CIA"},
                      {"documento", "11222333000181"},
                      {"valido_ate", "2027-05-01T12:00:00.000Z"},
                      {"alerta_vencimento", false},
                      {"dias_para_vencer", 480},
                      {"link_expira_em", "2027-01-05T15:30:00.000Z"},
                      {"link", "https://tarvelo.com.br/c/abc?x=1&y=2"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            r.insert(it.key(), it.value());
        return r;
    }
    // Lê o e-CNPJ e extrai, com a resposta dada para o envio
    bool extraido(QWidget *d, int status = 200, const QJsonObject &extra = QJsonObject())
    {
        // Set before reading so the answer is ready by the time Extrair is clicked. Reading the
        // certificate itself makes no use of it.
        m_api->rota("POST", QStringLiteral("/v1/certificado-publico"), status, respostaDoEnvio(extra));
        const auto &pki = CertificadosTeste::pki();
        // False here means the reading failed: either a box appeared or the button stayed
        // disabled.
        if (ler(d, pki.a1Cnpj, pki.senha).apareceu || !b(d, "Extrair")->isEnabled())
            return false;
        clicar(b(d, "Extrair"));
        // The label returns after an error too, so the visible message area is what tells success
        // from failure.
        return esperar([d] { return b(d, "Extrair") != nullptr; }) && campo<QWidget>(d, "areaRecado")->isVisible();
    }
    static QString data(const QString &isoTexto)
    {
        return QDateTime::fromString(isoTexto, Qt::ISODateWithMs).toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    }
    // Writes a file of exactly this many bytes that is no valid .pfx. The size is part of the
    // name, so files of different sizes do not overwrite one another.
    QString arquivoDe(qint64 tamanho)
    {
        const QString caminho = m_pasta.filePath(QStringLiteral("lixo-%1.pfx").arg(tamanho));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(tamanho, 'x'));
        return caminho;
    }

private slots:
    // Runs once before the tests: if the temporary folder or the test certificates cannot be made,
    // QtTest runs none of them.
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        const auto &pki = CertificadosTeste::pki();
        QVERIFY2(pki.ok, qPrintable(pki.erro));
    }
    // The token is configured in the new database's folder before the fake API is put in place,
    // since requests are expected to carry it.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        ApoioDosDialogos::configurarToken(m_banco->pasta());
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
    }
    void cleanup()
    {
        m_api.reset();
        m_banco.reset();
    }

    // The holder is written as name, colon and document number, for both company and person
    // certificates. The row without the chain expects the same holder, so a .pfx holding no
    // issuing certificates must still be read.
    void lerEExtrair_data()
    {
        QTest::addColumn<QString>("pfx");
        QTest::addColumn<QString>("titular");
        const auto &pki = CertificadosTeste::pki();
        const QString cnpj = pki.nomeCnpj + QLatin1Char(':') + pki.cnpj;
        QTest::newRow("e-CNPJ atual") << pki.a1Cnpj << cnpj;
        QTest::newRow("e-CNPJ -legacy (RC2)") << pki.a1CnpjLegado << cnpj;
        QTest::newRow("e-CPF -legacy (RC2)") << pki.a1CpfLegado << pki.nomeCpf + QLatin1Char(':') + pki.cpf;
        QTest::newRow("sem a cadeia") << pki.a1SemCadeia << cnpj;
    }
    // O .pfx abre aqui; a senha sai do campo; só o certificado do titular, em PEM, vai para o servidor
    void lerEExtrair()
    {
        QFETCH(QString, pfx);
        QFETCH(QString, titular);
        const auto &pki = CertificadosTeste::pki();
        // What openssl finds in the same file is fetched first, so the comparison at the end does
        // not rest on the dialog's own reading.
        const QByteArray esperado = certificadoDoPfx(pfx, pki.senha);
        QVERIFY(!esperado.isEmpty());
        m_api->rota("POST", QStringLiteral("/v1/certificado-publico"), 201, respostaDoEnvio());
        rodar([&](QDialog *d) {
            // On opening nothing can be done yet: reading needs a path and a password, extracting
            // needs a certificate, and notifying the team needs an extraction.
            QVERIFY(!b(d, "Ler o certificado")->isEnabled());
            QVERIFY(!b(d, "Extrair")->isEnabled());
            QVERIFY(!b(d, "Enviar para a equipe")->isEnabled());
            const auto caixa = ler(d, pfx, pki.senha);
            QVERIFY2(!caixa.apareceu, qPrintable(caixa.texto));
            QCOMPARE(info(d), QStringLiteral("<b>Titular:</b> %1<br><b>Emitido por:</b> AC Intermediaria de Teste<br><b>Válido "
                                             "até:</b> %2<br><br>Confira os dados e clique em <b>Extrair</b>.")
                                  .arg(titular, validade(esperado)));
            // The password leaves the field as soon as the file is read, and since reading
            // requires one, the read button goes off with it.
            QCOMPARE(campo(d, "senha")->text(), QString());
            QVERIFY(!b(d, "Ler o certificado")->isEnabled());
            QVERIFY(b(d, "Extrair")->isEnabled());
            // The focus moves on to the next step, so Enter or the space bar continues from there.
            QVERIFY(b(d, "Extrair")->hasFocus());

            clicar(b(d, "Extrair"));
            // Looked up right after the click, with no wait: the label and the disabled state have
            // to change before the reply arrives, which is what stops a second click.
            QCOMPARE(b(d, "Extraindo...")->isEnabled(), false);
            QVERIFY(esperar([d] { return campo<QWidget>(d, "areaRecado")->isVisible(); }));
            const FakeWebApi::Pedido p = m_api->ultimo();
            QCOMPARE(p.metodo, QByteArray("POST"));
            QCOMPARE(p.caminho, QStringLiteral("/v1/certificado-publico"));
            QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + ApoioDosDialogos::kToken.toUtf8());
            const QJsonObject corpo = p.json();
            // The body has a single key. Neither the password nor the .pfx nor its name is sent
            // along.
            QCOMPARE(corpo.keys(), QStringList{QStringLiteral("pem")});
            const QByteArray pem = corpo.value("pem").toString().toLatin1();
            QVERIFY(pem.startsWith("-----BEGIN CERTIFICATE-----"));
            QVERIFY(!pem.contains("PRIVATE"));
            // One BEGIN means one block: the chain inside the .pfx is not sent with the holder's
            // certificate.
            QCOMPARE(pem.count("BEGIN"), 1);
            // Guards the next comparison: openssl gives an empty result for a PEM it cannot read,
            // and empty against empty would pass.
            QVERIFY(!impressao(pem).isEmpty());
            QCOMPARE(impressao(pem), impressao(esperado));
        });
    }

    // The same expired case in both encryptions, since the two files may be opened by different
    // paths but have to end in the same warning.
    void vencido_data()
    {
        QTest::addColumn<QString>("pfx");
        QTest::newRow("atual") << CertificadosTeste::pki().a1Vencido;
        QTest::newRow("-legacy") << CertificadosTeste::pki().a1VencidoLegado;
    }
    // O vencido mostra a linha vermelha e não deixa extrair, sem caixa
    void vencido()
    {
        QFETCH(QString, pfx);
        rodar([&](QDialog *d) {
            const auto caixa = ler(d, pfx, CertificadosTeste::pki().senha);
            QVERIFY2(!caixa.apareceu, qPrintable(caixa.texto));
            // Only the end of the text is compared, the expiry and the warning; the holder and
            // issuer lines before it are covered by the test above.
            QVERIFY2(info(d).endsWith(QStringLiteral("<b>Válido até:</b> 01/01/2021<br><span style='color:#d64545;'><b>Este "
                                                     "certificado está VENCIDO.</b> Renove-o antes de continuar.</span>")),
                     qPrintable(info(d)));
            QVERIFY(!b(d, "Extrair")->isEnabled());
            // The reading itself worked, so the password is cleared just as for a valid
            // certificate.
            QCOMPARE(campo(d, "senha")->text(), QString());
        });
    }

    void leituraQueFalha_data()
    {
        QTest::addColumn<QString>("arquivo"); // "65536"/"65537": um arquivo desse tamanho
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<bool>("senhaFica");
        const auto &pki = CertificadosTeste::pki();
        // For both encryptions a wrong password ends in the general reading text, and the field is
        // cleared so that the password must be typed again.
        QTest::newRow("senha errada") << pki.a1Cnpj << "outra" << kTextoLeitura << false;
        QTest::newRow("senha errada no -legacy") << pki.a1CnpjLegado << "outra" << kTextoLeitura << false;
        // The name is in the temporary folder but no test creates it. The password was not at
        // fault here, so it stays and the user just picks another file.
        QTest::newRow("arquivo que não abre") << m_pasta.filePath("nao-existe.pfx") << "x"
                                              << "Não foi possível abrir o arquivo escolhido." << true;
        // The limit is inclusive: 65536 bytes (64 x 1024) are read and fail as a certificate,
        // which gives the reading text. With 65537 the size itself is refused, under a different
        // message.
        QTest::newRow("64 KiB exatos são lidos") << "65536" << "x" << kTextoLeitura << false;
        QTest::newRow("um byte a mais não é lido") << "65537" << "x"
                                                   << "Esse arquivo é grande demais para ser um certificado .pfx." << false;
    }
    void leituraQueFalha()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, senha);
        QFETCH(QString, aviso);
        QFETCH(bool, senhaFica);
        // The two numbers are turned into real files here, when the row runs; other values are
        // already paths.
        if (arquivo == QLatin1String("65536") || arquivo == QLatin1String("65537"))
            arquivo = arquivoDe(arquivo.toLongLong());
        rodar([&](QDialog *d) {
            const auto caixa = ler(d, arquivo, senha);
            QVERIFY(caixa.apareceu);
            QCOMPARE(caixa.titulo, QStringLiteral("Certificado"));
            QCOMPARE(caixa.texto, aviso);
            QCOMPARE(campo(d, "senha")->text(), senhaFica ? senha : QString());
            // The button depends on both fields, so whether it is still enabled follows from
            // whether the password was kept.
            QCOMPARE(b(d, "Ler o certificado")->isEnabled(), senhaFica);
            QVERIFY(!b(d, "Extrair")->isEnabled());
            // No details are left on screen after a failed reading.
            QCOMPARE(info(d), QString());
        });
    }

    // Um PEM com "PRIVATE" em qualquer lugar não sai
    void pemComPrivate()
    {
        const QString script = m_pasta.filePath(QStringLiteral("gera.py"));
        const QString pfx = m_pasta.filePath(QStringLiteral("private.pfx"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script tries 0 to 299 padding bytes before the marked ones. Base64 turns 3 bytes
        // into 4 characters and PEM wraps its lines, so the word comes out whole only at certain
        // positions; the loop stops at the first one.
        f.write(kGeraPfxComPrivate);
        // Closing writes out the buffer; python would otherwise find an empty or partial script.
        f.close();
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {script, pfx, QStringLiteral("s3nha")});
        QVERIFY(py.waitForFinished(60000));
        // The script exits with 2 when no padding worked, and its error output becomes the failure
        // message.
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        // Makes sure the premise holds in the file as saved: without the word in the PEM, the
        // refusal below would not be put to the test.
        QVERIFY(certificadoDoPfx(pfx, QStringLiteral("s3nha")).contains("PRIVATE"));
        rodar([&](QDialog *d) {
            const auto caixa = ler(d, pfx, QStringLiteral("s3nha"));
            QVERIFY(caixa.apareceu);
            QCOMPARE(caixa.titulo, QStringLiteral("Certificado"));
            QCOMPARE(caixa.texto, QStringLiteral("Não foi possível preparar a parte pública do certificado."));
            // The holder is shown because the file did open; it is the public part that is
            // refused, so the details appear while Extrair stays disabled.
            QVERIFY(info(d).startsWith(QStringLiteral("<b>Titular:</b> TITULAR COM PRIVATE NO PEM<br>")));
            QVERIFY(!b(d, "Extrair")->isEnabled());
            QCOMPARE(campo(d, "senha")->text(), QString());
        });
    }

    // The path is judged without its surrounding spaces and the password exactly as typed, because
    // a space may belong to a password. /a.pfx does not have to exist: enabling the button does
    // not look at the disk.
    void regraDoLer_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("caminho e senha") << "/a.pfx" << "s" << true;
        QTest::newRow("senha de espaços vale") << "/a.pfx" << "  " << true;
        QTest::newRow("caminho de espaços") << "   " << "s" << false;
        QTest::newRow("sem senha") << "/a.pfx" << "" << false;
    }
    void regraDoLer()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, senha);
        QFETCH(bool, habilitado);
        rodar([&](QDialog *d) {
            escolher(d, arquivo, senha);
            QCOMPARE(b(d, "Ler o certificado")->isEnabled(), habilitado);
        });
    }

    // Each row gives the server's status, the fields of its answer and the box text expected. An
    // empty text marks success, where both 200 and 201 count.
    void envio_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("aviso"); // vazio: deu certo
        QTest::newRow("200") << 200 << QJsonObject() << "";
        QTest::newRow("201") << 201 << QJsonObject() << "";
        QTest::newRow("vencido no servidor")
            << 422 << QJsonObject{{"erro", "certificado_vencido"}}
            << "Este certificado está vencido. Renove-o antes de continuar (o banco não aceita certificado vencido).";
        QTest::newRow("ainda não vale") << 422 << QJsonObject{{"erro", "certificado_ainda_nao_valido"}}
                                        << "Este certificado ainda não começou a valer. Confira a data do seu computador "
                                           "ou aguarde.";
        QTest::newRow("de autoridade") << 422 << QJsonObject{{"erro", "certificado_de_autoridade"}}
                                       << "Este arquivo é de uma autoridade certificadora, não o seu certificado. Escolha "
                                          "o .pfx da sua empresa (e-CNPJ) ou o seu (e-CPF).";
        // Two error codes share this text: no document in the certificate, and a document that
        // does not match.
        const QString semDocumento = QStringLiteral("O certificado não traz um CNPJ ou CPF válido do padrão ICP-Brasil. Ele "
                                                    "precisa ser um e-CNPJ ou e-CPF do tipo A1.");
        QTest::newRow("sem documento") << 422 << QJsonObject{{"erro", "certificado_sem_documento"}} << semDocumento;
        QTest::newRow("documento divergente") << 422 << QJsonObject{{"erro", "certificado_documento_divergente"}}
                                              << semDocumento;
        QTest::newRow("formato inválido") << 400 << QJsonObject{{"erro", "formato_invalido"}}
                                          << "O servidor não conseguiu ler o certificado. Tente de novo; se continuar, "
                                             "fale com a equipe.";
        QTest::newRow("grande") << 413 << QJsonObject{{"erro", "certificado_grande"}}
                                << "O certificado é maior do que o esperado. Fale com a equipe do tarvelo.";
        // This code has a text of its own and wins over the general one for status 429, which
        // shows up two rows below.
        QTest::newRow("muitos certificados") << 429 << QJsonObject{{"erro", "muitos_certificados"}}
                                             << "Muitos certificados diferentes extraídos hoje. Tente de novo amanhã.";
        // The server's own message is shown as it came, tags and all; the test also checks that
        // the box is plain text, so <b> appears as written.
        QTest::newRow("smtp com mensagem, como veio")
            << 502 << QJsonObject{{"erro", "smtp_recusou"}, {"mensagem", "<b>caixa</b> cheia & fora"}}
            << "<b>caixa</b> cheia & fora";
        QTest::newRow("smtp sem mensagem, 429") << 429 << QJsonObject{{"erro", "smtp_recusou"}}
                                                << "Muitas tentativas em pouco tempo. Aguarde alguns minutos.";
        // An empty message counts as none, and the text falls back to the one for the status.
        QTest::newRow("smtp sem mensagem, 500") << 500 << QJsonObject{{"erro", "smtp_recusou"}, {"mensagem", ""}}
                                                << "Erro no servidor (código 500).";
        // Sent with 400 to show that the error code decides, not the status: the text is the same
        // one that a bare 429 gets.
        QTest::newRow("muitas requisições") << 400 << QJsonObject{{"erro", "muitas_requisicoes"}}
                                            << "Muitas tentativas em pouco tempo. Aguarde alguns minutos.";
        QTest::newRow("inativo") << 403 << QJsonObject{{"erro", "consultorio_inativo"}}
                                 << "Este cadastro está inativo no servidor.";
        QTest::newRow("401") << 401 << QJsonObject() << "Este computador não tem acesso ao servidor do tarvelo: o token da "
                                                        "API web está faltando ou foi recusado.";
        // For a code the dialog does not know, what is left to show is the status number.
        QTest::newRow("outro") << 418 << QJsonObject{{"erro", "bule"}} << "Erro no servidor (código 418).";
    }
    // O envio: 200 e 201 dão certo (o link, o recado e o texto do extraído); o resto, o texto do erro
    void envio()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, extra);
        QFETCH(QString, aviso);
        // A success needs the full answer with the row's changes; an error answer is just the
        // row's fields, without link or holder.
        m_api->rota("POST", QStringLiteral("/v1/certificado-publico"), status,
                    aviso.isEmpty() ? respostaDoEnvio(extra) : extra);
        rodar([&](QDialog *d) {
            const auto &pki = CertificadosTeste::pki();
            QVERIFY(!ler(d, pki.a1Cnpj, pki.senha).apareceu);
            // Kept so that the error case can show that the certificate's details stay as they
            // were.
            const QString lido = info(d);
            // The wait is inside the watched block because the box opens when the reply arrives,
            // after the click has returned.
            const auto caixa = caixaDurante([&] {
                clicar(b(d, "Extrair"));
                QVERIFY(esperar([d] { return b(d, "Extrair") != nullptr; }));
            });
            // Repeated out here because a QVERIFY failing inside the inner lambda leaves just that
            // lambda, and the pointer is used below.
            QVERIFY(b(d, "Extrair"));
            if (!aviso.isEmpty()) {
                QVERIFY(caixa.apareceu);
                QCOMPARE(caixa.titulo, QStringLiteral("Certificado"));
                QCOMPARE(caixa.texto, aviso);
                QCOMPARE(caixa.formato, Qt::PlainText);
                // After an error the certificate is still loaded, so another attempt needs neither
                // the file nor the password.
                QVERIFY(b(d, "Extrair")->isEnabled());
                QCOMPARE(info(d), lido);
                QVERIFY(!campo<QWidget>(d, "areaRecado")->isVisible());
                QVERIFY(!b(d, "Enviar para a equipe")->isEnabled());
                return;
            }
            QVERIFY(!caixa.apareceu);
            // The holder arrives as CONDOMINIO <AURORA> & CIA and must show up escaped, since this
            // label is rich text. The dates come in UTC and are compared as local days.
            QCOMPARE(info(d), QStringLiteral("<b style='color:#2f9e44;'>✅ Certificado extraído.</b> Copie o link abaixo e passe "
                                             "para quem for configurar a API PIX do banco, ou clique em <b>Enviar para a "
                                             "equipe</b>.<br><br><b>Titular:</b> CONDOMINIO &lt;AURORA&gt; &amp; CIA<br><b>"
                                             "Documento:</b> 11222333000181<br><b>Válido até:</b> %1<br><br>O link vale até "
                                             "%2:")
                                  .arg(data("2027-05-01T12:00:00.000Z"), data("2027-01-05T15:30:00.000Z")));
            // In the field the link is plain text and stays unescaped: an &amp; here would be
            // copied along and break it.
            QCOMPARE(campo(d, "link")->text(), QStringLiteral("https://tarvelo.com.br/c/abc?x=1&y=2"));
            QVERIFY(campo(d, "link")->isVisible());
            QVERIFY(campo<QWidget>(d, "areaRecado")->isVisible());
            QVERIFY(!campo<QLabel>(d, "avisos")->isVisible());
            // The extraction is done, so its button goes off while the one for the team comes on.
            QVERIFY(!b(d, "Extrair")->isEnabled());
            QVERIFY(b(d, "Enviar para a equipe")->isEnabled());
        });
    }

    // Sem resposta: o erro da rede entre parênteses
    void envioSemResposta()
    {
        m_api->fecharSemResponder();
        rodar([&](QDialog *d) {
            const auto &pki = CertificadosTeste::pki();
            QVERIFY(!ler(d, pki.a1Cnpj, pki.senha).apareceu);
            const auto caixa = caixaDurante([&] {
                clicar(b(d, "Extrair"));
                // A longer limit than the default, as the outcome depends on when the network
                // layer gives up on the closed connection.
                QVERIFY(esperar([d] { return b(d, "Extrair") != nullptr; }, 20000));
            });
            QVERIFY(caixa.apareceu);
            // The fixed text around the network error takes 41 characters, so more than 45 means
            // at least five characters of real error between the parentheses.
            QVERIFY2(caixa.texto.startsWith(QStringLiteral("Sem conexão com o servidor do tarvelo (")) &&
                         caixa.texto.endsWith(QStringLiteral(")."))
                         && caixa.texto.size() > 45,
                     qPrintable(caixa.texto));
            QVERIFY(b(d, "Extrair")->isEnabled());
        });
    }

    void avisoDoEnvio_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("avisos"); // vazio: o rótulo escondido
        QTest::addColumn<bool>("podeEnviar");
        // One day back and two days ahead keep the rows clearly on either side of now while the
        // tests run. The same values build both the server's answer and the expected text.
        const QDateTime antes = QDateTime::currentDateTimeUtc().addDays(-1);
        const QDateTime depois = QDateTime::currentDateTimeUtc().addDays(2);
        const QString span = QStringLiteral("<br><span style='color:#b08900;'>Você poderá enviar novamente em %1.</span>");
        QTest::newRow("nunca enviado") << QJsonObject() << "" << true;
        // The expiry alert belongs to the details text, so the notices label stays hidden even
        // though there is something to warn about.
        QTest::newRow("alerta de vencimento")
            << QJsonObject{{"alerta_vencimento", true}, {"dias_para_vencer", 12}} << "" << true;
        QTest::newRow("já enviado") << QJsonObject{{"ultimo_aviso_equipe_em", iso(antes)}}
                                    << "Último envio para a equipe: " + dataHora(antes) + "." << true;
        QTest::newRow("espera para enviar de novo")
            << QJsonObject{{"ultimo_aviso_equipe_em", iso(antes)}, {"pode_avisar_equipe_em", iso(depois)}}
            << "Último envio para a equipe: " + dataHora(antes) + "." + span.arg(dataHora(depois)) << false;
        // A waiting time already in the past is ignored: no text, and the button is enabled.
        QTest::newRow("espera que já passou") << QJsonObject{{"pode_avisar_equipe_em", iso(antes)}} << "" << true;
        // The waiting text starts with a line break even when no earlier sending comes before it.
        QTest::newRow("espera sem envio anterior")
            << QJsonObject{{"pode_avisar_equipe_em", iso(depois)}} << span.arg(dataHora(depois)) << false;
        // An unreadable date is treated as if it had not come, instead of showing a broken line.
        QTest::newRow("data que não se lê") << QJsonObject{{"ultimo_aviso_equipe_em", "ontem"}} << "" << true;
    }
    void avisoDoEnvio()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, avisos);
        QFETCH(bool, podeEnviar);
        rodar([&](QDialog *d) {
            QVERIFY(extraido(d, 200, extra));
            auto *rotulo = campo<QLabel>(d, "avisos");
            QCOMPARE(rotulo->isVisible(), !avisos.isEmpty());
            if (!avisos.isEmpty())
                QCOMPARE(rotulo->text(), avisos);
            QCOMPARE(b(d, "Enviar para a equipe")->isEnabled(), podeEnviar);
            // The 12-day warning must appear in the one row that sets alerta_vencimento and be
            // absent in the others, so a single comparison covers both cases.
            QCOMPARE(info(d).contains(QStringLiteral("<br><span style='color:#b08900;'><b>Atenção:</b> este certificado "
                                                     "vence em 12 dias. Lembre-se de renová-lo.</span><br><br>O link")),
                     extra.contains("alerta_vencimento"));
        });
    }

    void recado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("contador");
        QTest::addColumn<bool>("vermelho");
        QTest::addColumn<bool>("envia");
        QTest::addColumn<QJsonObject>("corpo");
        const QString q500 = QString(500, QLatin1Char('a'));
        // Exactly 500 characters is within the limit, and 501 in the next row is not.
        QTest::newRow("500") << q500 << "500/500" << false << true << QJsonObject{{"observacao", q500}};
        QTest::newRow("501") << q500 + "b" << "501/500" << true << false << QJsonObject();
        // The counter counts the 501 characters in the box and turns red, but the text sent is
        // trimmed to 500 and goes through.
        QTest::newRow("501 com espaço que sai") << q500 + " " << "501/500" << true << true
                                                << QJsonObject{{"observacao", q500}};
        // After trimming nothing is left, so the request has an empty body, without the observacao
        // key.
        QTest::newRow("só espaços") << "    " << "4/500" << false << true << QJsonObject();
        // The box holds 2 spaces, 13 letters and spaces of text, a line break and a space, 17 in
        // all; the 13 in the middle are sent.
        QTest::newRow("aparado") << "  liga pro João\n " << "17/500" << false << true
                                 << QJsonObject{{"observacao", "liga pro João"}};
    }
    // O recado para a equipe: o contador conta o que está na caixa; o envio, o texto aparado até 500
    void recado()
    {
        QFETCH(QString, texto);
        QFETCH(QString, contador);
        QFETCH(bool, vermelho);
        QFETCH(bool, envia);
        QFETCH(QJsonObject, corpo);
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        m_api->rota("POST", QStringLiteral("/v1/certificado-publico/{id}/avisar-equipe"), 200,
                    QJsonObject{{"ultimo_aviso_equipe_em", iso(agora)}});
        rodar([&](QDialog *d) {
            QVERIFY(extraido(d));
            auto *caixaDoRecado = campo<QPlainTextEdit>(d, "recado");
            auto *conta = campo<QLabel>(d, "contador");
            QCOMPARE(conta->text(), QStringLiteral("0/500"));
            QCOMPARE(caixaDoRecado->height(), 70);
            caixaDoRecado->setPlainText(texto);
            QCOMPARE(conta->text(), contador);
            QCOMPARE(conta->styleSheet(), vermelho ? QStringLiteral("color: #d64545; font-size: small;")
                                                   : QStringLiteral("color: gray; font-size: small;"));
            // Clears the extraction's request, so the checks below see only what this click sends.
            m_api->limparPedidos();
            const auto caixa = caixaDurante([&] {
                clicar(b(d, "Enviar para a equipe"));
                // When the message is refused there is no request and no busy label, so there is
                // nothing to wait for.
                if (envia)
                    QVERIFY(esperar([d] { return b(d, "Enviar para a equipe") != nullptr; }));
            });
            if (!envia) {
                QVERIFY(caixa.apareceu);
                QCOMPARE(caixa.titulo, QStringLiteral("Recado"));
                QCOMPARE(caixa.texto, QStringLiteral("O recado pode ter até 500 caracteres."));
                // Gives a request sent by mistake the chance to reach the fake API before the
                // count is checked.
                QCoreApplication::processEvents();
                QCOMPARE(m_api->pedidos().size(), 0);
                // The refused text stays in the box for the user to shorten.
                QCOMPARE(caixaDoRecado->toPlainText(), texto);
                return;
            }
            QVERIFY2(!caixa.apareceu, qPrintable(caixa.texto));
            // c-9 is the certificado_id from the extraction's answer, so the id has to be kept
            // from one request to the next.
            QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/certificado-publico/c-9/avisar-equipe"));
            QCOMPARE(m_api->ultimo().json(), corpo);
            // Once sent, the message is cleared, so a second click does not repeat it.
            QCOMPARE(caixaDoRecado->toPlainText(), QString());
            QCOMPARE(campo<QLabel>(d, "avisos")->text(),
                     QStringLiteral("<b style='color:#2f9e44;'>✅ Enviado para a equipe do tarvelo.</b><br>Último envio para a "
                                    "equipe: %1.")
                         .arg(dataHora(agora)));
            // The answer brought no waiting time, so sending again is allowed straight away.
            QVERIFY(b(d, "Enviar para a equipe")->isEnabled());
        });
    }

    void avisarEquipe_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("aviso");
        // Names the state the dialog should be left in: message cleared, ready to retry, back to
        // extracting, or waiting for a later time.
        QTest::addColumn<QString>("estado"); // "enviado", "de novo", "ler", "espera"
        const QDateTime depois = QDateTime::currentDateTimeUtc().addSecs(3 * 3600);
        // An empty answer still counts as success; the confirmation then simply has no line with
        // the date.
        QTest::newRow("200") << 200 << QJsonObject() << "" << "enviado";
        // Only 200 is accepted here, unlike the extraction, where 201 is a success as well.
        QTest::newRow("201 não é o esperado") << 201 << QJsonObject() << "Erro no servidor (código 201)." << "de novo";
        // An expired link and an unknown certificate both leave nothing to notify about, so either
        // sends the user back to extracting.
        QTest::newRow("link vencido") << 410 << QJsonObject{{"erro", "link_vencido"}}
                                      << "O prazo de 7 dias terminou. Extraia o certificado de novo." << "ler";
        QTest::newRow("não encontrado") << 404 << QJsonObject{{"erro", "certificado_nao_encontrado"}}
                                        << "Certificado não encontrado. Extraia o certificado de novo." << "ler";
        // The time comes in the error answer itself and is used twice: in the box and in the label
        // that stays in the dialog.
        QTest::newRow("muitos avisos")
            << 429 << QJsonObject{{"erro", "muitos_avisos"}, {"pode_avisar_equipe_em", iso(depois)}}
            << "O certificado já foi enviado para a equipe muitas vezes hoje. Você poderá enviar novamente em "
                   + dataHora(depois) + "."
            << "espera";
        QTest::newRow("recado grande no servidor") << 400 << QJsonObject{{"erro", "payload_invalido"}}
                                                   << "O recado pode ter até 500 caracteres." << "de novo";
        QTest::newRow("sem e-mail configurado") << 503 << QJsonObject{{"erro", "certificado_nao_configurado"}}
                                                << "Não foi possível enviar para a equipe agora. Tente mais tarde."
                                                << "de novo";
    }
    void avisarEquipe()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, aviso);
        QFETCH(QString, estado);
        m_api->rota("POST", QStringLiteral("/v1/certificado-publico/{id}/avisar-equipe"), status, resposta);
        rodar([&](QDialog *d) {
            QVERIFY(extraido(d));
            campo<QPlainTextEdit>(d, "recado")->setPlainText(QStringLiteral("oi"));
            const auto caixa = caixaDurante([&] {
                clicar(b(d, "Enviar para a equipe"));
                // As with the extraction, the button is already disabled under its busy label when
                // the click returns.
                QCOMPARE(b(d, "Enviando...")->isEnabled(), false);
                QVERIFY(esperar([d] { return b(d, "Enviar para a equipe") != nullptr; }));
            });
            QCOMPARE(caixa.apareceu, !aviso.isEmpty());
            if (!aviso.isEmpty()) {
                QCOMPARE(caixa.titulo, QStringLiteral("Enviar para a equipe"));
                QCOMPARE(caixa.texto, aviso);
            }
            QPushButton *enviar = b(d, "Enviar para a equipe");
            auto *avisos = campo<QLabel>(d, "avisos");
            if (estado == QLatin1String("enviado")) {
                QCOMPARE(avisos->text(), QStringLiteral("<b style='color:#2f9e44;'>✅ Enviado para a equipe do tarvelo.</b>"));
                QVERIFY(avisos->isVisible());
                QVERIFY(enviar->isEnabled());
                QCOMPARE(campo<QPlainTextEdit>(d, "recado")->toPlainText(), QString());
            } else if (estado == QLatin1String("de novo")) {
                QVERIFY(enviar->isEnabled());
                QVERIFY(campo<QWidget>(d, "areaRecado")->isVisible());
                // The message is kept after the failure, so the user can retry without typing it
                // again.
                QCOMPARE(campo<QPlainTextEdit>(d, "recado")->toPlainText(), QStringLiteral("oi"));
            } else if (estado == QLatin1String("ler")) {
                // O PEM continua: dá para extrair de novo sem ler o certificado
                QVERIFY(!campo<QWidget>(d, "areaRecado")->isVisible());
                QVERIFY(!campo(d, "link")->isVisible());
                QVERIFY(!avisos->isVisible());
                QVERIFY(!enviar->isEnabled());
                QVERIFY(b(d, "Extrair")->isEnabled());
                // Clears the earlier requests, so the last one can only come from the new
                // extraction.
                m_api->limparPedidos();
                // No file or password is entered again; the route set in extraido() is still there
                // and answers as before.
                clicar(b(d, "Extrair"));
                QVERIFY(esperar([d] { return campo<QWidget>(d, "areaRecado")->isVisible(); }));
                QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/certificado-publico"));
            } else {
                // The button stays disabled and the label gives the reason, so it is still
                // readable after the box is closed.
                QVERIFY(!enviar->isEnabled());
                QVERIFY(avisos->isVisible());
                QVERIFY(avisos->text().startsWith(QStringLiteral("<br><span style='color:#b08900;'>Você poderá enviar "
                                                                 "novamente em ")));
            }
        });
    }

    // Trocar o arquivo depois de extrair começa de novo
    void trocarOArquivo()
    {
        rodar([&](QDialog *d) {
            // The answer includes an earlier sending so that the notices label is visible;
            // otherwise its hiding further down would prove nothing.
            QVERIFY(extraido(d, 200, QJsonObject{{"ultimo_aviso_equipe_em", iso(QDateTime::currentDateTimeUtc())}}));
            QVERIFY(campo<QLabel>(d, "avisos")->isVisible());
            // A change in the path is enough to drop the extraction: link, message area and
            // notices go away together, as they belong to the previous certificate.
            digitar(campo(d, "arquivo"), QStringLiteral("x"));
            QCOMPARE(info(d), QString());
            QVERIFY(!campo(d, "link")->isVisible());
            QVERIFY(!campo<QWidget>(d, "areaRecado")->isVisible());
            QVERIFY(!campo<QLabel>(d, "avisos")->isVisible());
            QVERIFY(!b(d, "Extrair")->isEnabled());
            QVERIFY(!b(d, "Enviar para a equipe")->isEnabled());
            // The password was cleared when the first file was read, so reading stays off until
            // one is typed again.
            QVERIFY(!b(d, "Ler o certificado")->isEnabled());
            digitar(campo(d, "senha"), QStringLiteral("s"));
            QVERIFY(b(d, "Ler o certificado")->isEnabled());
        });
    }

    void copiarOLink()
    {
        rodar([&](QDialog *d) {
            QVERIFY(extraido(d));
            // Emptied first, so that a link left over from something else cannot make the
            // comparison pass.
            QApplication::clipboard()->clear();
            clicar(b(d, "Copiar"));
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://tarvelo.com.br/c/abc?x=1&y=2"));
            // The button's label is the feedback that the copy was made.
            QVERIFY(b(d, "Copiado!"));
        });
    }

    void escolherOArquivo()
    {
        // A real file, so that a file dialog which checks for existence accepts it; its content
        // does not matter, as nothing is read here.
        const QString caminho = arquivoDe(3);
        rodar([&](QDialog *d) {
            QString titulo;
            // A second handler, this time for the file dialog opened on top of the first one. It
            // is registered before the click, which blocks while that dialog is open.
            quandoModal<QFileDialog>([&](QFileDialog *f) {
                titulo = f->windowTitle();
                // fileNameEdit is the object name inside Qt's own file dialog, so this depends on
                // the system's native dialog not being used.
                f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
                // accept() is protected in QFileDialog and public in QDialog. Going through the
                // base class makes it callable, and being virtual it still runs the file dialog's
                // version.
                static_cast<QDialog *>(f)->accept();
            });
            clicar(b(d, "Escolher..."));
            QCOMPARE(titulo, QStringLiteral("Certificado digital (.pfx)"));
            QCOMPARE(campo(d, "arquivo")->text(), caminho);
        });
    }
};

// Supplies main() with the Qt application that the widgets and the clipboard need.
QTEST_MAIN(TstCertificadoPublico)
#include "tst_certificadopublico.moc"

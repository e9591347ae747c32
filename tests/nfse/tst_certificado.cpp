#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"
#include "suporte/CapturaDeLog.h"
#include "suporte/CertificadosTeste.h"

#include <QDateTime>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <thread>

namespace {

using CertificadosTeste::ler;

// A data (hora local) de um instante UTC, como o certificado a mostra
QDate dataLocal(const QDateTime &utc) { return utc.toLocalTime().date(); }

// A chave PEM confere com o certificado PEM?
bool chaveDoCertificado(const std::string &chavePem, const std::string &certificadoPem)
{
    BIO *bk = BIO_new_mem_buf(chavePem.data(), int(chavePem.size()));
    BIO *bc = BIO_new_mem_buf(certificadoPem.data(), int(certificadoPem.size()));
    EVP_PKEY *k = PEM_read_bio_PrivateKey(bk, nullptr, nullptr, nullptr);
    X509 *x = PEM_read_bio_X509(bc, nullptr, nullptr, nullptr);
    const bool ok = k && x && X509_check_private_key(x, k) == 1;
    X509_free(x);
    EVP_PKEY_free(k);
    BIO_free(bc);
    BIO_free(bk);
    ERR_clear_error();
    return ok;
}

QList<QSslCertificate> certificados(const std::string &pem)
{
    return QSslCertificate::fromData(QByteArray::fromStdString(pem), QSsl::Pem);
}

QList<QSslCertificate> certificadosDoArquivo(const QString &arquivo)
{
    return QSslCertificate::fromData(ler(arquivo), QSsl::Pem);
}

} // namespace

class TstCertificado : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString gravar(const QString &nome, const QByteArray &conteudo);

private slots:
    void initTestCase();
    void abreEmVariasLinhas();
    void abre_data();
    void abre();
    void titularEntreVariosCertificados();
    void recusa_data();
    void recusa();
    void saidaDeErroOpcional();
    void aindaNaoVale();
    void caminhoVazioComOndeEscolher();
    void arquivoQueNaoAbreComDica();
    void errosDoOpenSslSoNoLog();
    void apagarChave();
};

QString TstCertificado::gravar(const QString &nome, const QByteArray &conteudo)
{
    QFile f(m_dir.filePath(nome));
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        return QString();
    return f.fileName();
}

void TstCertificado::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const auto &pki = CertificadosTeste::pki();
    QVERIFY2(pki.ok, qPrintable(pki.erro));
    OndrelNfse::configurar(OndrelNfse::Programa());
}

// A primeira abertura carrega os provedores do OpenSSL: várias linhas ao mesmo tempo, todas abrem o antigo
void TstCertificado::abreEmVariasLinhas()
{
    const auto &pki = CertificadosTeste::pki();
    std::vector<std::string> documentos(4);
    std::vector<std::thread> linhas;
    for (size_t i = 0; i < documentos.size(); ++i)
        linhas.emplace_back([&, i] {
            const auto c = OndrelNfse::abrirCertificado(i % 2 ? pki.a1CnpjLegado : pki.a1CpfLegado, pki.senha);
            if (c)
                documentos[i] = c->documento;
        });
    for (std::thread &t : linhas)
        t.join();
    for (size_t i = 0; i < documentos.size(); ++i)
        QCOMPARE(QString::fromStdString(documentos[i]), i % 2 ? pki.cnpj : pki.cpf);
}

void TstCertificado::abre_data()
{
    const auto &pki = CertificadosTeste::pki();
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<bool>("comCadeia");
    // O e-CNPJ traz também o CPF do responsável (2.16.76.1.3.4): o documento é o CNPJ
    QTest::newRow("e-CNPJ") << pki.a1Cnpj << pki.nomeCnpj << pki.cnpj << true;
    QTest::newRow("e-CNPJ antigo (RC2-40)") << pki.a1CnpjLegado << pki.nomeCnpj << pki.cnpj << true;
    QTest::newRow("e-CPF") << pki.a1Cpf << pki.nomeCpf << pki.cpf << true;
    QTest::newRow("e-CPF antigo (RC2-40)") << pki.a1CpfLegado << pki.nomeCpf << pki.cpf << true;
    QTest::newRow("só o CN") << pki.a1SoCn << QStringLiteral("IMOBILIARIA MODELO LTDA") << pki.cnpjDoCn << true;
    QTest::newRow("só o CN, antigo") << pki.a1SoCnLegado << QStringLiteral("IMOBILIARIA MODELO LTDA") << pki.cnpjDoCn
                                     << true;
    QTest::newRow("sem a cadeia") << pki.a1SemCadeia << pki.nomeCnpj << pki.cnpj << false;
}

void TstCertificado::abre()
{
    QFETCH(QString, arquivo);
    QFETCH(QString, nome);
    QFETCH(QString, documento);
    QFETCH(bool, comCadeia);
    const auto &pki = CertificadosTeste::pki();

    QString erro = QStringLiteral("sobra de antes");
    const auto c = OndrelNfse::abrirCertificado(arquivo, pki.senha, &erro);
    QVERIFY2(c, qPrintable(erro));
    QVERIFY(erro.isEmpty());
    QCOMPARE(QString::fromStdString(c->nome), nome);
    QCOMPARE(QString::fromStdString(c->documento), documento);
    // Os A1 de teste valem até 31/12/2045 23:59:59 UTC
    QCOMPARE(c->validade,
             dataLocal(QDateTime(QDate(2045, 12, 31), QTime(23, 59, 59), Qt::UTC)).toString(QStringLiteral("yyyy-MM-dd")));

    QVERIFY(QByteArray::fromStdString(c->chavePem).startsWith("-----BEGIN PRIVATE KEY-----"));
    QVERIFY(chaveDoCertificado(c->chavePem, c->certificadoPem));
    const QList<QSslCertificate> titular = certificados(c->certificadoPem);
    QCOMPARE(titular.size(), 1);
    QCOMPARE(titular.first().subjectInfo(QSslCertificate::CommonName).value(0).section(QLatin1Char(':'), 0, 0), nome);
    if (comCadeia)
        QCOMPARE(certificados(c->cadeiaPem), certificadosDoArquivo(pki.intermediariaPem));
    else
        QVERIFY(c->cadeiaPem.empty());
}

// Sem o certificado marcado no arquivo, o titular é o que confere com a chave; o resto é a cadeia
void TstCertificado::titularEntreVariosCertificados()
{
    const auto &pki = CertificadosTeste::pki();
    QString erro;
    const auto c = OndrelNfse::abrirCertificado(pki.a1ForaDeOrdem, pki.senha, &erro);
    QVERIFY2(c, qPrintable(erro));
    QCOMPARE(certificados(c->certificadoPem), certificadosDoArquivo(pki.a1CnpjCertPem));
    QCOMPARE(QString::fromStdString(c->documento), pki.cnpj);
    QCOMPARE(certificados(c->cadeiaPem), certificadosDoArquivo(pki.raizPem) + certificadosDoArquivo(pki.intermediariaPem));
    QVERIFY(chaveDoCertificado(c->chavePem, c->certificadoPem));
}

void TstCertificado::recusa_data()
{
    const auto &pki = CertificadosTeste::pki();
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("mensagem");

    const QString senhaErrada = QStringLiteral("A senha do certificado está errada.");
    const QString naoEPfx = QStringLiteral("O arquivo escolhido não é um certificado A1 (.pfx ou .p12) ou está danificado.");
    const QString vencido = QStringLiteral("O certificado venceu em ")
                            + dataLocal(QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC)).toString(QStringLiteral("dd/MM/yyyy"))
                            + QStringLiteral(". Renove o certificado A1.");
    QTest::newRow("senha errada") << pki.a1Cnpj << QStringLiteral("senha-errada") << senhaErrada;
    QTest::newRow("senha errada, antigo") << pki.a1CnpjLegado << QStringLiteral("senha-errada") << senhaErrada;
    QTest::newRow("senha vazia") << pki.a1Cnpj << QString() << senhaErrada;
    QTest::newRow("arquivo vazio") << gravar(QStringLiteral("vazio.pfx"), QByteArray()) << pki.senha << naoEPfx;
    const QByteArray inteiro = ler(pki.a1Cnpj);
    QTest::newRow("cortado") << gravar(QStringLiteral("cortado.pfx"), inteiro.left(inteiro.size() / 2)) << pki.senha
                             << naoEPfx;
    QTest::newRow("PEM") << pki.a1CnpjCertPem << pki.senha << naoEPfx;
    QTest::newRow("texto") << gravar(QStringLiteral("texto.pfx"), "isto não é um certificado\n") << pki.senha << naoEPfx;
    QTest::newRow("grande demais")
        << gravar(QStringLiteral("grande.pfx"), inteiro + QByteArray(64 * 1024, '\0')) << pki.senha
        << QStringLiteral("O arquivo escolhido é grande demais para ser um certificado A1 (tem mais de 64 KB). Confira "
                          "se é o arquivo .pfx do certificado.");
    QTest::newRow("sem chave") << pki.a1SemChave << pki.senha
                               << QStringLiteral("O arquivo não tem a chave privada do certificado. Exporte o "
                                                 "certificado A1 de novo, marcando a opção de incluir a chave privada.");
    QTest::newRow("chave de outro") << pki.a1ChaveTrocada << pki.senha
                                    << QStringLiteral("A chave privada do arquivo não é a do certificado. Exporte o "
                                                      "certificado A1 de novo, com a chave privada.");
    QTest::newRow("chave EC") << pki.a1Ec << pki.senha
                              << QStringLiteral("A chave do certificado não é RSA. A NFS-e nacional só aceita "
                                                "certificado A1 com chave RSA.");
    QTest::newRow("vencido") << pki.a1Vencido << pki.senha << vencido;
    QTest::newRow("vencido, antigo") << pki.a1VencidoLegado << pki.senha << vencido;
    QTest::newRow("sem documento") << pki.a1SemDocumento << pki.senha
                                   << QStringLiteral("Não foi possível ler o CNPJ do certificado. Ele é um A1 "
                                                     "ICP-Brasil (e-CNPJ)?");
    QTest::newRow("caminho vazio") << QString() << pki.senha << QStringLiteral("Escolha o arquivo do certificado (.pfx).");
    QTest::newRow("caminho em branco") << QStringLiteral("  ") << pki.senha
                                       << QStringLiteral("Escolha o arquivo do certificado (.pfx).");
    const QString inexistente = m_dir.filePath(QStringLiteral("não existe.pfx"));
    QTest::newRow("não existe") << inexistente << pki.senha
                                << QStringLiteral("Não foi possível abrir o arquivo do certificado:\n") + inexistente;
    QTest::newRow("pasta") << m_dir.path() << pki.senha
                           << QStringLiteral("Não foi possível abrir o arquivo do certificado:\n") + m_dir.path();
}

void TstCertificado::recusa()
{
    QFETCH(QString, arquivo);
    QFETCH(QString, senha);
    QFETCH(QString, mensagem);
    QString erro;
    const auto c = OndrelNfse::abrirCertificado(arquivo, senha, &erro);
    QVERIFY(!c);
    QCOMPARE(erro, mensagem);
    QCOMPARE(ERR_peek_error(), 0UL); // nada sobra na fila de erros do OpenSSL para quem vier depois
}

void TstCertificado::saidaDeErroOpcional()
{
    const auto &pki = CertificadosTeste::pki();
    QVERIFY(!OndrelNfse::abrirCertificado(pki.a1Cnpj, QStringLiteral("errada"), nullptr));
    QVERIFY(!OndrelNfse::abrirCertificado(QString(), pki.senha));
    QVERIFY(!OndrelNfse::abrirCertificado(pki.a1Ec, pki.senha));
    QVERIFY(OndrelNfse::abrirCertificado(pki.a1Cnpj, pki.senha, nullptr));
}

// O que ainda não vale: a data de início vem do próprio certificado (um ano depois de a ICP ser feita)
void TstCertificado::aindaNaoVale()
{
    const auto &pki = CertificadosTeste::pki();
    QString erro;
    QVERIFY(!OndrelNfse::abrirCertificado(pki.a1Futuro, pki.senha, &erro));
    const QList<QSslCertificate> futuro =
        QSslCertificate::fromData(ler(pki.pasta + QStringLiteral("/futuro.pem")), QSsl::Pem);
    QCOMPARE(futuro.size(), 1);
    QCOMPARE(erro, QStringLiteral("O certificado só começa a valer em ")
                       + dataLocal(futuro.first().effectiveDate()).toString(QStringLiteral("dd/MM/yyyy"))
                       + QStringLiteral(". Confira a data e a hora do computador."));
}

void TstCertificado::caminhoVazioComOndeEscolher()
{
    OndrelNfse::Programa p;
    p.ondeEscolherCertificado = QStringLiteral("na configuração da nota");
    OndrelNfse::configurar(p);
    QString erro;
    QVERIFY(!OndrelNfse::abrirCertificado(QString(), QStringLiteral("x"), &erro));
    OndrelNfse::configurar(OndrelNfse::Programa());
    QCOMPARE(erro, QStringLiteral("Escolha o arquivo do certificado (.pfx) na configuração da nota."));
}

void TstCertificado::arquivoQueNaoAbreComDica()
{
    OndrelNfse::Programa p;
    p.dicaCertificadoInvalido = QStringLiteral("Confira o caminho na configuração da nota.");
    OndrelNfse::configurar(p);
    const QString inexistente = m_dir.filePath(QStringLiteral("sumiu.pfx"));
    QString erro, erroPfx;
    QVERIFY(!OndrelNfse::abrirCertificado(inexistente, QStringLiteral("x"), &erro));
    // A dica é só do arquivo que não abre
    QVERIFY(!OndrelNfse::abrirCertificado(CertificadosTeste::pki().a1CnpjCertPem, QStringLiteral("x"), &erroPfx));
    OndrelNfse::configurar(OndrelNfse::Programa());
    QCOMPARE(erro, QStringLiteral("Não foi possível abrir o arquivo do certificado:\n") + inexistente
                       + QStringLiteral("\nConfira o caminho na configuração da nota."));
    QCOMPARE(erroPfx, QStringLiteral("O arquivo escolhido não é um certificado A1 (.pfx ou .p12) ou está danificado."));
}

// O texto do OpenSSL vai para o log, nunca para a mensagem
void TstCertificado::errosDoOpenSslSoNoLog()
{
    const auto &pki = CertificadosTeste::pki();
    CapturaDeLog::ligar();
    QString erroPem, erroSenha;
    const bool abriuPem = bool(OndrelNfse::abrirCertificado(pki.a1CnpjCertPem, pki.senha, &erroPem));
    const bool abriuSenha = bool(OndrelNfse::abrirCertificado(pki.a1CnpjLegado, QStringLiteral("errada"), &erroSenha));
    const QString log = CapturaDeLog::mensagens().join(QLatin1Char('\n'));
    CapturaDeLog::desligar();
    QVERIFY(!abriuPem && !abriuSenha);
    QCOMPARE(erroPem, QStringLiteral("O arquivo escolhido não é um certificado A1 (.pfx ou .p12) ou está danificado."));
    QCOMPARE(erroSenha, QStringLiteral("A senha do certificado está errada."));
    QVERIFY2(log.contains(QLatin1String("asn1 encoding routines")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("a senha não confere")), qPrintable(log));
}

void TstCertificado::apagarChave()
{
    const auto &pki = CertificadosTeste::pki();
    const auto c = OndrelNfse::abrirCertificado(pki.a1Cnpj, pki.senha);
    QVERIFY(c);
    QVERIFY(c->chavePem.size() > 1000);
    const std::string certificado = c->certificadoPem;
    c->apagarChave();
    QVERIFY(c->chavePem.empty());
    QCOMPARE(c->chavePem.capacity(), std::string().capacity());
    // O resto continua: dá para mostrar de quem é, mas não assina mais
    QCOMPARE(c->certificadoPem, certificado);
    QCOMPARE(QString::fromStdString(c->documento), pki.cnpj);
    c->apagarChave(); // de novo não faz mal
    QVERIFY(c->chavePem.empty());
}

QTEST_GUILESS_MAIN(TstCertificado)
#include "tst_certificado.moc"

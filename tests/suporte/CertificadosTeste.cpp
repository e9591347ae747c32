/*
 * Builds a complete throwaway PKI in a temporary folder: a root, an intermediate, a server
 * certificate, several holder certificates and the .pfx files that pack them in normal and awkward
 * forms. Most steps run the openssl command-line tool, which must be on the PATH; two packages are
 * made through the OpenSSL library instead. The first call to pki() does all the work, and later
 * calls return the same result. Steps build on files left by earlier ones, and the first failure
 * stops the build with its reason in the erro field.
 */
#include "CertificadosTeste.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace CertificadosTeste {

namespace {

// Holds the result and the folder together, so the paths in p stay valid as long as this object
// lives. Each bool method returns false on failure and leaves the reason in p.erro.
struct Construtor
{
    Pki p;
    // Working folder of the openssl runs and home of the generated files; it is deleted with the
    // object.
    QTemporaryDir dir;

    QString caminho(const QString &nome) const { return dir.filePath(nome); }

    // A short write counts as a failure too, not just a file that would not open.
    bool gravar(const QString &nome, const QByteArray &conteudo)
    {
        QFile f(caminho(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) {
            p.erro = QStringLiteral("não gravou ") + nome;
            return false;
        }
        return true;
    }

    // Runs inside dir, so the arguments and the configuration files can use bare file names. Both
    // output channels are merged so that the tool's own error text ends up in p.erro.
    bool openssl(const QStringList &args)
    {
        QProcess pr;
        pr.setWorkingDirectory(dir.path());
        pr.setProcessChannelMode(QProcess::MergedChannels);
        pr.start(QStringLiteral("openssl"), args);
        // waitForFinished is also false when the program could not start or is still running after
        // 60 seconds. A crash and a non-zero exit code are checked separately.
        if (!pr.waitForFinished(60000) || pr.exitStatus() != QProcess::NormalExit || pr.exitCode() != 0) {
            p.erro = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(pr.readAll()));
            return false;
        }
        return true;
    }

    bool chaveRsa(const QString &nome)
    {
        return openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                        QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"), nome});
    }

    // Emite `nome`.pem para a chave `chave` pela AC dada, com as extensões da seção `secao` de ext.cnf
    bool emitir(const QString &nome, const QString &chave, const QString &assunto, const QString &secao,
                const QString &acCert, const QString &acChave, const QString &inicio, const QString &fim)
    {
        // The request supplies the subject and the public key; extensions come from ext.cnf in the
        // next step, because ca.cnf sets copy_extensions to none.
        if (!openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), chave, QStringLiteral("-subj"),
                      assunto, QStringLiteral("-utf8"), QStringLiteral("-out"), nome + QStringLiteral(".csr")}))
            return false;
        // The ca command takes explicit start and end dates, which is what makes the expired and
        // future certificates possible. Without -preserveDN the O part of the subject would be
        // dropped, since the policy names only commonName. -batch avoids a confirmation prompt
        // that would hang the process.
        return openssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), QStringLiteral("ca.cnf"),
                        QStringLiteral("-cert"), acCert, QStringLiteral("-keyfile"), acChave, QStringLiteral("-in"),
                        nome + QStringLiteral(".csr"), QStringLiteral("-out"), nome + QStringLiteral(".pem"),
                        QStringLiteral("-startdate"), inicio, QStringLiteral("-enddate"), fim, QStringLiteral("-extfile"),
                        QStringLiteral("ext.cnf"), QStringLiteral("-extensions"), secao, QStringLiteral("-notext"),
                        QStringLiteral("-preserveDN"), QStringLiteral("-utf8")});
    }

    // An empty chave packs the certificate without a private key, and an empty cadeia leaves the
    // chain out.
    bool pfx(const QString &saida, const QString &cert, const QString &chave, const QString &cadeia, bool legado)
    {
        QStringList a{QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"), cert,
                      QStringLiteral("-passout"), QStringLiteral("pass:") + p.senha, QStringLiteral("-out"), saida};
        if (!chave.isEmpty())
            a << QStringLiteral("-inkey") << chave;
        else
            a << QStringLiteral("-nokeys");
        if (!cadeia.isEmpty())
            a << QStringLiteral("-certfile") << cadeia;
        // Makes openssl encrypt the package with its older PKCS#12 algorithms.
        if (legado)
            a << QStringLiteral("-legacy");
        return openssl(a);
    }

    // The order matters: configuration files, root, intermediate, issued certificates, then the
    // packages. A path in p is filled only after its file exists.
    bool montar()
    {
        if (!dir.isValid()) {
            p.erro = QStringLiteral("sem pasta temporária");
            return false;
        }
        p.pasta = dir.path();
        // The ca command stores a copy of each issued certificate here and fails if the folder is
        // missing.
        QDir().mkpath(caminho(QStringLiteral("novos")));
        // unique_subject = no is required because cnpj, vencido, futuro and ec are issued with the
        // same subject.
        const QByteArray ca = "[ ca ]\ndefault_ca = ac\n[ ac ]\ndir = .\ndatabase = ./index.txt\n"
                              "new_certs_dir = ./novos\nserial = ./serial\ndefault_md = sha256\npolicy = politica\n"
                              "unique_subject = no\ncopy_extensions = none\n[ politica ]\ncommonName = supplied\n";
        // O e-CPF: nascimento (8) + CPF (11) + NIS (11) + RG (15) + órgão e UF (6)
        const QByteArray dadosCpf = "01011980" + p.cpf.toLatin1() + "00000000000" + "000000001234567" + "SSPSC ";
        // Same layout as the e-CPF block: 8 + 11 + 11 + 15 + 6 = 51 characters for an 11-digit
        // CPF. The space after SSPSC pads the last part to 6.
        const QByteArray dadosResponsavel = "15051975" + p.cpfResponsavel.toLatin1() + "00000000000" + "000000007654321"
                                            + "SSPSC ";
        const QByteArray ext =
            "[ v3_ac ]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
            "subjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid\n"
            "[ servidor ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature,keyEncipherment\n"
            "extendedKeyUsage = serverAuth\nsubjectAltName = IP:127.0.0.1,DNS:localhost\n"
            "[ a1_cnpj ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature,nonRepudiation,keyEncipherment\n"
            "extendedKeyUsage = clientAuth,emailProtection\nsubjectAltName = @san_cnpj\n"
            "[ san_cnpj ]\notherName.1 = 2.16.76.1.3.4;PRINTABLESTRING:" + dadosResponsavel + "\n"
            "otherName.2 = 2.16.76.1.3.2;PRINTABLESTRING:JOSE RESPONSAVEL\n"
            "otherName.3 = 2.16.76.1.3.3;PRINTABLESTRING:" + p.cnpj.toLatin1() + "\n"
            "otherName.4 = 2.16.76.1.3.7;PRINTABLESTRING:000000000000\n"
            "[ a1_cpf ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature,nonRepudiation,keyEncipherment\n"
            "extendedKeyUsage = clientAuth,emailProtection\nsubjectAltName = @san_cpf\n"
            "[ san_cpf ]\notherName.1 = 2.16.76.1.3.1;PRINTABLESTRING:" + dadosCpf + "\n"
            "otherName.2 = 2.16.76.1.3.6;PRINTABLESTRING:000000000000\n"
            "[ a1_simples ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature,keyEncipherment\n"
            "extendedKeyUsage = clientAuth\n";
        // The ca command needs index.txt to exist, even empty, and reads the next serial number
        // from the serial file. It advances that number itself, from 1000 to 1001 and so on, so
        // certificates of the same issuer get different serials.
        if (!gravar(QStringLiteral("ca.cnf"), ca) || !gravar(QStringLiteral("ext.cnf"), ext)
            || !gravar(QStringLiteral("index.txt"), QByteArray()) || !gravar(QStringLiteral("serial"), "1000\n"))
            return false;

        // Dates in the form year, month, day, time and Z for UTC: from the start of 2020 to the
        // last second of 2045.
        const QString antes = QStringLiteral("20200101000000Z"), depois = QStringLiteral("20451231235959Z");
        // Raiz (autoassinada) e intermediária
        if (!chaveRsa(QStringLiteral("raiz.key"))
            || !openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new"), QStringLiteral("-key"),
                         QStringLiteral("raiz.key"), QStringLiteral("-subj"), QStringLiteral("/O=Teste/CN=Raiz de Teste"),
                         QStringLiteral("-days"), QStringLiteral("9000"), QStringLiteral("-sha256"), QStringLiteral("-config"),
                         QStringLiteral("ext.cnf"), QStringLiteral("-extensions"), QStringLiteral("v3_ac"),
                         QStringLiteral("-out"), QStringLiteral("raiz.pem")})
            || !chaveRsa(QStringLiteral("inter.key"))
            || !emitir(QStringLiteral("inter"), QStringLiteral("inter.key"), QStringLiteral("/O=Teste/CN=AC Intermediaria de Teste"),
                       QStringLiteral("v3_ac"), QStringLiteral("raiz.pem"), QStringLiteral("raiz.key"), antes, depois))
            return false;
        // From here on the intermediate signs, so a verifier that trusts only the root needs
        // inter.pem in the chain.
        const QString ac = QStringLiteral("inter.pem"), acChave = QStringLiteral("inter.key");

        // O servidor falso
        if (!chaveRsa(QStringLiteral("servidor.key"))
            || !emitir(QStringLiteral("servidor"), QStringLiteral("servidor.key"), QStringLiteral("/O=Teste/CN=127.0.0.1"),
                       QStringLiteral("servidor"), ac, acChave, antes, depois))
            return false;

        // Os titulares
        struct A1
        {
            QString nome, assunto, secao, inicio, fim;
        };
        // Computed from today so that it never becomes valid with age: a run in 2030 gives a
        // certificate valid from 2031 to 2033. The time must be UTC because the text ends in a
        // literal Z.
        const QString futuroInicio = QDateTime::currentDateTimeUtc().addYears(1).toString(QStringLiteral("yyyyMMddHHmmss'Z'"));
        const QString futuroFim = QDateTime::currentDateTimeUtc().addYears(3).toString(QStringLiteral("yyyyMMddHHmmss'Z'"));
        // cnpj, vencido and futuro differ only in their dates; vencido ended on 1 January 2021.
        // socn has its number in the common name and nowhere else, and semdoc has no number at
        // all.
        const QList<A1> titulares = {
            {QStringLiteral("cnpj"), QStringLiteral("/O=ICP-Brasil/CN=") + p.nomeCnpj + QLatin1Char(':') + p.cnpj,
             QStringLiteral("a1_cnpj"), antes, depois},
            {QStringLiteral("cpf"), QStringLiteral("/O=ICP-Brasil/CN=") + p.nomeCpf + QLatin1Char(':') + p.cpf,
             QStringLiteral("a1_cpf"), antes, depois},
            {QStringLiteral("socn"), QStringLiteral("/O=ICP-Brasil/CN=IMOBILIARIA MODELO LTDA:") + p.cnpjDoCn,
             QStringLiteral("a1_simples"), antes, depois},
            {QStringLiteral("vencido"), QStringLiteral("/O=ICP-Brasil/CN=") + p.nomeCnpj + QLatin1Char(':') + p.cnpj,
             QStringLiteral("a1_cnpj"), antes, QStringLiteral("20210101000000Z")},
            {QStringLiteral("futuro"), QStringLiteral("/O=ICP-Brasil/CN=") + p.nomeCnpj + QLatin1Char(':') + p.cnpj,
             QStringLiteral("a1_cnpj"), futuroInicio, futuroFim},
            {QStringLiteral("semdoc"), QStringLiteral("/O=ICP-Brasil/CN=TITULAR SEM DOCUMENTO"), QStringLiteral("a1_simples"),
             antes, depois},
        };
        // File names come from nome: cnpj gives cnpj.key, cnpj.csr and cnpj.pem, and the packages
        // below rely on that pattern.
        for (const A1 &t : titulares) {
            if (!chaveRsa(t.nome + QStringLiteral(".key"))
                || !emitir(t.nome, t.nome + QStringLiteral(".key"), t.assunto, t.secao, ac, acChave, t.inicio, t.fim))
                return false;
        }
        // Curva elíptica
        if (!openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                      QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-out"), QStringLiteral("ec.key")})
            || !emitir(QStringLiteral("ec"), QStringLiteral("ec.key"), QStringLiteral("/O=ICP-Brasil/CN=") + p.nomeCnpj
                           + QLatin1Char(':') + p.cnpj, QStringLiteral("a1_cnpj"), ac, acChave, antes, depois)
            || !chaveRsa(QStringLiteral("outra.key")))
            return false;

        // Os .pfx
        const QString cadeia = QStringLiteral("inter.pem");
        // One package to export. titular is the base name of the certificate and key files, so
        // several packages can reuse one holder.
        struct Saida
        {
            // Points at the field of p that receives the path once the export has worked; after a
            // failure it keeps its earlier value.
            QString *destino;
            QString arquivo, titular;
            bool comChave, comCadeia, legado;
        };
        const QList<Saida> saidas = {
            {&p.a1Cnpj, QStringLiteral("a1-cnpj.pfx"), QStringLiteral("cnpj"), true, true, false},
            {&p.a1CnpjLegado, QStringLiteral("a1-cnpj-legado.pfx"), QStringLiteral("cnpj"), true, true, true},
            {&p.a1Cpf, QStringLiteral("a1-cpf.pfx"), QStringLiteral("cpf"), true, true, false},
            {&p.a1CpfLegado, QStringLiteral("a1-cpf-legado.pfx"), QStringLiteral("cpf"), true, true, true},
            {&p.a1SoCn, QStringLiteral("a1-socn.pfx"), QStringLiteral("socn"), true, true, false},
            {&p.a1SoCnLegado, QStringLiteral("a1-socn-legado.pfx"), QStringLiteral("socn"), true, true, true},
            {&p.a1SemCadeia, QStringLiteral("a1-sem-cadeia.pfx"), QStringLiteral("cnpj"), true, false, false},
            {&p.a1Vencido, QStringLiteral("a1-vencido.pfx"), QStringLiteral("vencido"), true, true, false},
            {&p.a1VencidoLegado, QStringLiteral("a1-vencido-legado.pfx"), QStringLiteral("vencido"), true, true, true},
            {&p.a1Futuro, QStringLiteral("a1-futuro.pfx"), QStringLiteral("futuro"), true, true, false},
            {&p.a1SemDocumento, QStringLiteral("a1-semdoc.pfx"), QStringLiteral("semdoc"), true, true, false},
            {&p.a1Ec, QStringLiteral("a1-ec.pfx"), QStringLiteral("ec"), true, true, false},
            {&p.a1SemChave, QStringLiteral("a1-sem-chave.pfx"), QStringLiteral("cnpj"), false, true, false},
        };
        for (const Saida &s : saidas) {
            // For a1-sem-cadeia.pfx this passes cnpj.pem and cnpj.key with an empty chain, so
            // -certfile is not used. For a1-sem-chave.pfx the key name is empty, so -nokeys is
            // used instead.
            if (!pfx(s.arquivo, s.titular + QStringLiteral(".pem"), s.comChave ? s.titular + QStringLiteral(".key") : QString(),
                     s.comCadeia ? cadeia : QString(), s.legado))
                return false;
            *s.destino = caminho(s.arquivo);
        }

        p.raizPem = caminho(QStringLiteral("raiz.pem"));
        p.intermediariaPem = caminho(QStringLiteral("inter.pem"));
        p.servidorPem = caminho(QStringLiteral("servidor.pem"));
        p.servidorChavePem = caminho(QStringLiteral("servidor.key"));
        // The server's own certificate goes first and its issuer second, the order TLS expects in
        // a chain file.
        if (!gravar(QStringLiteral("servidor-cadeia.pem"), ler(p.servidorPem) + ler(p.intermediariaPem)))
            return false;
        p.servidorCadeiaPem = caminho(QStringLiteral("servidor-cadeia.pem"));
        p.a1CnpjCertPem = caminho(QStringLiteral("cnpj.pem"));
        p.a1CnpjChavePem = caminho(QStringLiteral("cnpj.key"));
        p.a1OutraChavePem = caminho(QStringLiteral("outra.key"));
        // Runs last because it reads outra.key, cnpj.pem, inter.pem and raiz.pem from the folder.
        return montarPelaApi();
    }

    // Um .pfx montado pela API: a chave e os certificados dados (sem marcar qual é o do titular)
    bool pfxPelaApi(const QString &saida, const QString &chave, const QStringList &certificados)
    {
        // Stays null when the file cannot be opened or parsed, which the ok check below picks up.
        EVP_PKEY *k = nullptr;
        if (FILE *f = fopen(QFile::encodeName(caminho(chave)).constData(), "rb")) {
            k = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
            fclose(f);
        }
        STACK_OF(X509) *pilha = sk_X509_new_null();
        bool ok = k && pilha;
        for (const QString &c : certificados) {
            X509 *x = nullptr;
            if (FILE *f = fopen(QFile::encodeName(caminho(c)).constData(), "rb")) {
                x = PEM_read_X509(f, nullptr, nullptr, nullptr);
                fclose(f);
            }
            // A successful push hands x to the stack. Once ok is false nothing more is pushed, so
            // x still belongs to this loop and is freed here; X509_free accepts null.
            ok = ok && x && sk_X509_push(pilha, x) > 0;
            if (!ok)
                X509_free(x);
        }
        QByteArray der;
        if (ok) {
            // Kept in a named variable because constData points into it during the call below.
            const QByteArray senha = p.senha.toUtf8();
            // Sem o certificado do titular, o PKCS12_create não confere a chave contra ele
            PKCS12 *p12 = PKCS12_create(senha.constData(), nullptr, k, nullptr, pilha, 0, 0, 0, 0, 0);
            unsigned char *bytes = nullptr;
            // With bytes null, i2d_PKCS12 allocates the buffer itself and returns its length, or
            // zero or less on failure. The content is copied into der before the buffer is
            // released.
            const int n = p12 ? i2d_PKCS12(p12, &bytes) : -1;
            if (n > 0)
                der = QByteArray(reinterpret_cast<const char *>(bytes), n);
            OPENSSL_free(bytes);
            PKCS12_free(p12);
        }
        // Frees the stack along with the certificates in it. PKCS12_create did not take over the
        // key or the stack, so both are released here whether or not it worked.
        sk_X509_pop_free(pilha, X509_free);
        EVP_PKEY_free(k);
        // der is still empty after any earlier failure, whether reading a file, filling the stack
        // or encoding, so this one check reports them all.
        if (der.isEmpty()) {
            p.erro = QStringLiteral("PKCS12_create não montou ") + saida;
            return false;
        }
        return gravar(saida, der);
    }

    // Makes the two packages that need free choice of contents. The first pairs outra.key with the
    // cnpj certificate, which do not match. The second has the right key but puts the root before
    // the holder's certificate, so code that takes the first certificate as the holder's picks the
    // wrong one.
    bool montarPelaApi()
    {
        if (!pfxPelaApi(QStringLiteral("a1-chave-trocada.pfx"), QStringLiteral("outra.key"),
                        {QStringLiteral("cnpj.pem"), QStringLiteral("inter.pem")})
            || !pfxPelaApi(QStringLiteral("a1-fora-de-ordem.pfx"), QStringLiteral("cnpj.key"),
                           {QStringLiteral("raiz.pem"), QStringLiteral("cnpj.pem"), QStringLiteral("inter.pem")}))
            return false;
        p.a1ChaveTrocada = caminho(QStringLiteral("a1-chave-trocada.pfx"));
        p.a1ForaDeOrdem = caminho(QStringLiteral("a1-fora-de-ordem.pfx"));
        return true;
    }
};

} // namespace

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Does not throw or fail the test by itself: callers should check ok and read erro before using
// the paths.
const Pki &pki()
{
    static Construtor c; // vive até o fim do processo; a pasta some com ele
    // A static initializer runs once, even with several threads calling, so the slow build happens
    // a single time. A failed build is not retried, and later calls see the same ok and erro.
    static const bool feito = [] {
        c.p.ok = c.montar();
        return true;
    }();
    Q_UNUSED(feito);
    return c.p;
}

} // namespace CertificadosTeste

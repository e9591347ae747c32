/*
 * Runs xmllint and xmlsec1 as child processes over a temporary copy of the XML and turns their
 * outcome into text: an empty string for success, a message otherwise. The schema checks differ
 * just in the schema file they hand to rodar, while the signature check first needs the test PKI
 * and gives back its error if that could not be built.
 */
#include "ConferirXml.h"
#include "CertificadosTeste.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryFile>

namespace ConferirXml {

namespace {
QString rodar(const QString &programa, const QStringList &args, const QByteArray &xml)
{
    QTemporaryFile arquivo;
    arquivo.setFileTemplate(QDir::tempPath() + QStringLiteral("/conferir-XXXXXX.xml"));
    // flush matters because the tool opens the file by name in another process; bytes still in
    // Qt's buffer would be missing there.
    if (!arquivo.open() || arquivo.write(xml) != xml.size() || !arquivo.flush())
        return QStringLiteral("não gravou o XML temporário");
    QProcess p;
    // Merged so that readAll below also brings stderr, where these tools write their diagnostics.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args + QStringList{arquivo.fileName()});
    if (!p.waitForStarted(10000))
        return programa + QStringLiteral(" não está instalado");
    if (!p.waitForFinished(60000))
        return programa + QStringLiteral(" não terminou");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return programa + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    return QString();
}

QString esquema(const QString &arquivo) { return QStringLiteral(TARVELO_ESQUEMAS "/") + arquivo; }
} // namespace

QString esquemaDps(const QByteArray &xml)
{
    return rodar(QStringLiteral("xmllint"),
                 {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"), esquema(QStringLiteral("dps/DPS_v1.01.xsd"))},
                 xml);
}

QString esquemaEvento(const QByteArray &xml)
{
    return rodar(QStringLiteral("xmllint"),
                 {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                  esquema(QStringLiteral("eventos/pedRegEvento_v1.01.xsd"))},
                 xml);
}

QString esquemaNfse(const QByteArray &xml)
{
    return rodar(QStringLiteral("xmllint"),
                 {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"), esquema(QStringLiteral("dps/NFSe_v1.01.xsd"))},
                 xml);
}

QString assinatura(const QByteArray &xml, const QString &elementoId)
{
    const auto &pki = CertificadosTeste::pki();
    if (!pki.ok)
        return pki.erro;
    // Without a DTD, Id is an ordinary attribute, so --id-attr names the element carrying it;
    // otherwise the signature's reference to that id can't be resolved.
    return rodar(QStringLiteral("xmlsec1"),
                 {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), pki.raizPem, QStringLiteral("--untrusted-pem"),
                  pki.intermediariaPem, QStringLiteral("--id-attr:Id"), elementoId},
                 xml);
}

} // namespace ConferirXml

/*
 * Turns the files made by CertificadosTeste::pki() into an opened certificate object and into a
 * trusted root for Qt's SSL. The first call to either function may therefore build the whole test
 * PKI.
 */
#include "CertificadoDeTeste.h"
#include "CertificadosTeste.h"

#include <QSslCertificate>
#include <QSslConfiguration>

std::shared_ptr<NfseCore::Certificado> certificadoDeTeste(bool comCadeia)
{
    const auto &pki = CertificadosTeste::pki();
    auto c = std::make_shared<NfseCore::Certificado>();
    c->nome = pki.nomeCnpj.toStdString();
    c->documento = pki.cnpj.toStdString();
    // Matches the end date given to the cnpj certificate when it is issued.
    c->validade = QStringLiteral("2045-12-31");
    c->certificadoPem = CertificadosTeste::ler(pki.a1CnpjCertPem).toStdString();
    c->chavePem = CertificadosTeste::ler(pki.a1CnpjChavePem).toStdString();
    if (comCadeia)
        c->cadeiaPem = CertificadosTeste::ler(pki.intermediariaPem).toStdString();
    return c;
}

void confiarNaRaizDeTeste()
{
    const auto &pki = CertificadosTeste::pki();
    // This is a copy, so the change takes effect only when it is set back as the default.
    QSslConfiguration padrao = QSslConfiguration::defaultConfiguration();
    padrao.addCaCertificates(QSslCertificate::fromData(CertificadosTeste::ler(pki.raizPem), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(padrao);
}

#pragma once

#include <QString>

// Uma ICP de teste feita com o openssl de linha de comando, uma vez por processo, numa pasta temporária:
// raiz → intermediária → certificados A1 (e-CNPJ, e-CPF, vencido, ainda não válido, sem documento...) e o
// certificado do servidor falso (127.0.0.1). Nenhuma chave fica no repositório.
//
//     const auto &pki = CertificadosTeste::pki();
//     QVERIFY2(pki.ok, qPrintable(pki.erro));
//     auto c = OndrelNfse::abrirCertificado(pki.a1Cnpj, pki.senha);
//
// Cada .pfx existe em dois sabores: o atual (AES-256, sem "-legacy") e o antigo (RC2-40/3DES, "-legacy").
namespace CertificadosTeste {

struct Pki
{
    bool ok = false;
    QString erro;
    QString pasta;

    QString senha = QStringLiteral("senha-do-a1");
    QString cnpj = QStringLiteral("11222333000181");           // do e-CNPJ (2.16.76.1.3.3)
    QString nomeCnpj = QStringLiteral("CONDOMINIO EDIFICIO AURORA");
    QString cpfResponsavel = QStringLiteral("39053344705");    // o responsável do e-CNPJ (2.16.76.1.3.4)
    QString cpf = QStringLiteral("52998224725");               // do e-CPF (2.16.76.1.3.1, posições 9 a 19)
    QString nomeCpf = QStringLiteral("MARIA DA SILVA");
    QString cnpjDoCn = QStringLiteral("11444777000161");       // o que só tem o documento no CN "NOME:CNPJ"

    // A ICP (PEM)
    QString raizPem, intermediariaPem;
    QString servidorPem, servidorChavePem; // 127.0.0.1, emitido pela intermediária
    QString servidorCadeiaPem;             // servidor + intermediária

    // Os A1 (.pfx), todos com `senha`
    QString a1Cnpj, a1CnpjLegado;          // e-CNPJ com a cadeia (intermediária)
    QString a1Cpf, a1CpfLegado;            // e-CPF com a cadeia
    QString a1SoCn, a1SoCnLegado;          // sem otherName; o CNPJ só depois do ":" no CN
    QString a1SemCadeia;                   // o e-CNPJ sem a intermediária dentro
    QString a1Vencido, a1VencidoLegado;    // venceu em 2021
    QString a1Futuro;                      // só vale daqui a um ano
    QString a1SemDocumento;                // nem otherName nem ":" no CN
    QString a1Ec;                          // chave de curva elíptica (não RSA)
    QString a1SemChave;                    // só o certificado, sem chave

    // O e-CNPJ em PEM (para montar um NfseCore::Certificado sem abrir o .pfx)
    QString a1CnpjCertPem, a1CnpjChavePem;
    QString a1OutraChavePem;               // uma chave RSA que não é a do e-CNPJ

    // Montados pela API do OpenSSL (o "openssl pkcs12 -export" recusa a chave que não é do certificado)
    QString a1ChaveTrocada;   // a outra chave com o certificado do e-CNPJ e a intermediária
    QString a1ForaDeOrdem;    // chave do e-CNPJ; certificados raiz, titular e intermediária, nessa ordem
};

const Pki &pki();

// Lê um arquivo inteiro (vazio se não abrir)
QByteArray ler(const QString &arquivo);

} // namespace CertificadosTeste

#pragma once

#include <QString>

// Cliente da NFS-e nacional: configuração dada pelo programa que o hospeda.
namespace OndrelNfse {

struct Programa
{
    QString nome = QStringLiteral("programa");        // nas mensagens e como autor dos PDFs
    QString ondeEscolherCertificado;                  // onde o usuário escolhe o certificado
    QString dicaCertificadoInvalido;                  // dica após "não abre o certificado"
    QString donoDoCertificado;                        // de quem é o certificado exigido
    QString versaoAplicativo;                         // versão gravada em cada DPS (até 20 caracteres)
};

void configurar(const Programa &programa);
const Programa &programa();

} // namespace OndrelNfse

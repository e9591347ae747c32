#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// O DANFSe: a impressão de uma NFS-e guardada, uma página A4 com o QR Code da consulta pública.
namespace Danfse {

struct Cobranca
{
    QString tipo;      // "01".."05", "99"
    QString descricao; // o nome do tipo ou o texto da cobrança
    double valor = 0;
    QString texto;     // o xTpCobranca da nota, quando veio
};

struct Nota
{
    int id = 0;
    QString competencia;    // como gravada ("yyyy-MM")
    QString unidade;        // a unidade da cota, ou o rótulo fixo das notas de taxa e aluguel
    bool teste = false;     // emitida no ambiente de teste
    bool cancelada = false;
    QString chaveAcesso;
    QString numero;         // o número da NFS-e
    QString nDps;           // o número da DPS (gravado na nota)
    QString serie;
    QString emitente;       // o nome do prestador, da NFS-e
    QString emitenteDocumento;
    QString emitenteEndereco;
    QString municipio;      // o município da emissão (nome, da NFS-e; o código quando não vier o nome)
    QString tomador;
    QString tomadorDocumento;
    QString enderecoImovel; // rua - número - complemento - bairro - CEP do imóvel
    QString descricao;      // a discriminação do serviço
    QString codigoServico;  // cTribNac
    QString dataEmissao;    // "dd/MM/yyyy HH:mm"
    QString dataCompetencia; // "dd/MM/yyyy"
    QString vencimento;     // "dd/MM/yyyy" (cota)
    QList<Cobranca> cobrancas;
    double valorServico = 0;
    double valorLiquido = 0;
    QString issqn;          // a tributação do ISSQN, em texto

    // Também da NFS-e, para a impressão
    QString ambienteNfse;        // o tpAmb da DPS ("1" produção, "2" teste)
    QString emitenteInscricao;   // a inscrição municipal do prestador
    QString emitenteTelefone;
    QString emitenteEmail;
    QString tomadorEmail;
    QString localPrestacao;      // o município da prestação (nome)
    QString tributacaoNacional;  // a descrição do cTribNac
    double valorIssqn = 0;
};

// "NFS-e 12 (teste) - Apto 101 - março-2026.pdf", sem \ / : * ? " < > |
QString nomeArquivo(const Nota &nota);

// O nome de um tipo de cobrança da cota: "01" Cota ordinária ... "05" Fundo de reserva; outro código "Outra"
QString nomeDoTipoCobranca(const QString &codigo);

// O PDF (bytes); vazio quando não foi possível montar
QByteArray pdf(const Nota &nota);

// Preenche os campos que vêm da NFS-e (o XML como a Sefin devolveu) sem mexer nos da nota gravada;
// falso com o motivo quando o XML não é uma NFS-e que se leia
bool lerXmlNfse(const QByteArray &xml, Nota *nota, QString *erro = nullptr);

} // namespace Danfse

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// NFS-e de mentira para os testes: o XML como a Sefin devolve (válido pelo NFSe_v1.01.xsd, com uma
// ds:Signature só de forma, que nenhuma conferência de assinatura aceitaria) e a linha de nfse_notas que o
// guarda em gzip + base64. A DPS de dentro não é assinada e não depende da montagem de verdade.
namespace NfseDeTeste {

struct Cobranca
{
    QString tipo;  // "01".."05", "99"
    double valor = 0;
    QString texto; // xTpCobranca; vazio = sem o elemento
};

struct Valores
{
    QString numero = QStringLiteral("12");     // nNFSe
    QString chave;                             // 50 dígitos; vazia = chave(número)
    QString ambiente = QStringLiteral("2");    // tpAmb da DPS e ambiente da linha
    QString competencia = QStringLiteral("2026-03");
    QString serie = QStringLiteral("1");
    QString nDps = QStringLiteral("7");
    QString dhProc = QStringLiteral("2026-04-02T09:41:00-03:00");
    QString codMunicipio = QStringLiteral("3550308");
    QString municipio = QStringLiteral("São Paulo");

    QString prestadorNome = QStringLiteral("Condomínio Residencial Sol");
    QString prestadorDocumento = QStringLiteral("11222333000181"); // 14 = CNPJ, 11 = CPF
    QString prestadorIm = QStringLiteral("12345");
    QString prestadorTelefone = QStringLiteral("1133334444");
    QString prestadorEmail = QStringLiteral("sindico@sol.com.br");

    QString tomadorNome = QStringLiteral("Maria Souza");
    QString tomadorDocumento = QStringLiteral("52998224725");

    QString descricao = QStringLiteral("Cota condominial de 03/2026 - Apto 101 - Residencial Sol");
    QString cTribNac = QStringLiteral("990501");
    QString xTribNac = QStringLiteral("Condomínio edilício: rateio das despesas comuns");
    double valor = 1234.56;      // vServ
    double valorLiquido = -1;    // vLiq; negativo = o mesmo do serviço
    QString vencimento = QStringLiteral("2026-03-10"); // dVencOrig (só com cobranças)
    QList<Cobranca> cobrancas = {{QStringLiteral("01"), 1122.33, {}}, {QStringLiteral("05"), 112.23, {}}};

    // O imóvel (grupo imovel do IBSCBS); sem logradouro, sem o grupo
    QString imovelCep = QStringLiteral("01001000");
    QString imovelLogradouro = QStringLiteral("Rua das Acácias");
    QString imovelNumero = QStringLiteral("100");
    QString imovelComplemento = QStringLiteral("Apto 101");
    QString imovelBairro = QStringLiteral("Centro");
};

// Uma chave de acesso de 50 dígitos que termina no número dado
QString chave(int n);

// O XML da NFS-e (UTF-8)
QByteArray xml(const Valores &v);

// A NFS-e em gzip + base64, como fica em nfse_notas.nfse_xml_gz_b64
QString guardada(const QByteArray &xml);

// Grava uma nota em nfse_notas com a NFS-e de `v` guardada e devolve o id (0 quando falhou). Com
// idGrupo > 0 cria (quando faltam) o condomínio, a unidade `unidade` e a cota dela.
int inserirNota(const Valores &v, int idGrupo, const QString &unidade = QStringLiteral("Apto 101"),
                const QString &situacao = QStringLiteral("emitida"));

// O condomínio do e-CNPJ de teste (CNPJ 11.222.333/0001-81, CEP e endereço no grupo) com `unidades` unidades:
// cada uma com quem paga (CPF válido) e a cota de 450 da competência, vencendo no dia 10. Devolve os ids das
// cotas, na ordem das unidades; vazio quando uma gravação falhou.
QList<int> condominioComCotas(int idGrupo, int unidades, const QString &competencia);

// A cota `idCota` com a nota nº 1 (450, emitida, com a NFS-e guardada) e, depois dela, a da diferença (75, id 2,
// com o número `numero`) na `situacao` (cancelada, rejeitada, pendente), com o motivo "E0312 recusada"; com
// `comMulta`, a multa de 75 lançada na cota depois da nota. Falso quando uma gravação falhou.
bool notaEDiferenca(int idGrupo, int idCota, const QString &competencia, const QString &situacao, const QString &numero,
                    bool comMulta);

} // namespace NfseDeTeste

#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "comum/nfse/NfseCore.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Notas fiscais de serviço (NFS-e nacional). O emissor é um inteiro (id_grupo): acima de 0 um condomínio
// (notas das cotas), 0 a imobiliária (taxa de administração), −1 a imobiliária (taxa de intermediação, que usa
// o certificado, o ambiente, a série e a numeração da 0) e −(id da pessoa) − 10 um proprietário PJ (aluguel).
namespace Nfse {

// --- A configuração de um emissor
struct Config
{
    int id_grupo = 0;
    QString ambiente = QStringLiteral("2"); // "1" produção, "2" teste (produção restrita)
    QString certificado_arquivo;
    QString cod_municipio;
    QString serie = QStringLiteral("1");
    qint64 proximo_teste = 1;
    qint64 proximo_producao = 1;
    QString descricao_modelo;
    QString ctrib_nac = QStringLiteral("990501");
    QString cst = QStringLiteral("410");
    QString c_class_trib = QStringLiteral("410012");
    QString inscricao_municipal;
    QString op_simp_nac = QStringLiteral("1");
    QString reg_ap_trib_sn = QStringLiteral("1");
    QString reg_esp_trib = QStringLiteral("0");
    QString aliquota_iss;
    QString p_tot_trib_sn;
    bool ibscbs = true;
    QString nbs_res;
    QString nbs_nres;
    QString cindop = QStringLiteral("020301");
    QString cst_servico = QStringLiteral("200");
    QString cclass_servico = QStringLiteral("200046");
    QString trib_issqn = QStringLiteral("1");
    bool piscofins = true;
};

Config config(int grupoEmissor);
// Grava a configuração (nfse_config e, para a imobiliária e os proprietários, nfse_prestador) numa
// transação só; falso quando não gravou (nada fica pela metade)
bool salvarConfig(const Config &c);

QString descricaoPadrao();             // "Cota condominial de {competencia} - {unidade} - {condominio}"
QString descricaoPadraoImobiliaria();  // "Taxa de administração de imóveis - {imoveis}"
QString descricaoPadraoIntermediacao(); // "Taxa de intermediação de locação de {competencia} - {imoveis}"
QString descricaoPadraoAluguel();      // "Aluguel de {competencia} - {imoveis}"

QString nomeDoAmbiente(const QString &ambiente);
// O endereço da consulta pública da nota no portal nacional
QString urlConsultaPublica(const QString &chaveAcesso);
// O código do tipo de cobrança de um item do livro ("condominio" "01", "iptu" "04", "fundo_reserva" "05",
// o resto "99")
QString tipoCobranca(const QString &tipoDoItem);
// O nome de um tipo de cobrança da cota ("01" Cota ordinária ... "05" Fundo de reserva; outro código "Outra")
QString nomeDoTipoCobranca(const QString &codigo);
// O nome de quem emite: o proprietário PJ, a imobiliária (−10 a 0) ou o condomínio; vazio sem a linha
QString nomeDoEmitente(int grupoEmissor);
// "Tarvelo 0.0.24", no máximo 20 caracteres
QString versaoDoAplicativo();

// --- As linhas (notas candidatas) de um mês
struct Cobranca
{
    QString tipo;      // "01", "04", "05" ou "99"
    QString descricao; // vazia nas cobranças da cota que não são "99"
    double valor = 0;
};

struct Linha
{
    int id_cota = 0;
    int id_imovel = 0;
    int id_pessoa = 0;
    QString unidade;
    QString nome;
    QString documento;      // só dígitos
    QString tipo_documento; // "CNPJ" (14 dígitos) ou "CPF"
    QList<Cobranca> cobrancas;
    double total = 0;
    QList<int> lancamentos; // lançamentos contados (cota, aluguel) ou repasses (imobiliária)
    QDate vencimento;
    QStringList competencias;
    QStringList detalhes;
    bool com_repasse = false;
    double base_taxa = 0;
    QString cep;
    QString endereco;
    QString nr;
    QString complemento;
    QString bairro;
    QString inscricao_iptu;
    // A última nota guardada do ambiente
    int id_nota = 0;
    QString situacao;
    QString chave_acesso;
    QString mensagens;
    QString n_dps;
    double valor_nota = 0;
};

struct NotaGravada
{
    int id = 0;
    int id_cota = 0;
    QString competencia;
    QString ambiente;
    QString unidade;
    QString nome;
    double valor = 0;
    QString situacao;
    QString chave_acesso;
    QString n_dps;
    QString emitida_em;
    QString mensagens;
};

QList<Linha> linhasDaCompetencia(int grupoEmissor, const QString &competencia, const QString &ambiente);
// Os proprietários cujo CPF/CNPJ tem 14 dígitos (podem ter a nota do aluguel no seu nome)
QList<QPair<int, QString>> proprietariosPJ();
// As notas guardadas do emissor, da mais nova para a mais velha; competência vazia = todas
QList<NotaGravada> notasDoCondominio(int grupoEmissor, const QString &competencia);

// --- Problemas e descrição de uma linha
QString problemaDaLinha(const Linha &linha);
QString montarDescricao(const QString &modelo, const Linha &linha, const QString &competencia,
                        const QString &nomeCondominio);
QString textoParaNota(const QString &texto, bool variasLinhas, int tamanhoMaximo);

// --- A DPS de uma linha
NfseCore::Dados dadosDaNota(const Linha &linha, const Config &config, const std::string &documentoCertificado,
                            const QString &numero, const QString &competencia, const QString &nomeCondominio);
NfseCore::DadosServico dadosDaNotaServico(const Linha &linha, const Config &config,
                                          const std::string &documentoCertificado, const QString &numero,
                                          const QString &competencia);

// --- O certificado, o teste da conexão e o cancelamento
std::shared_ptr<NfseCore::Certificado> abrirCertificado(const QString &arquivo, const QString &senha,
                                                        QString *erro = nullptr);
// Vazio quando o certificado é do emissor; senão a mensagem pronta para mostrar
QString conferirCertificado(const NfseCore::Certificado &certificado, int grupoEmissor);
void testarConexao(const QString &ambiente, const std::shared_ptr<NfseCore::Certificado> &certificado,
                   std::function<void(bool aceito, const QString &mensagem)> concluir);
// A conclusão roda uma vez só: na hora para as recusas locais, depois para a resposta da Sefin
void cancelarNota(int idNota, const std::shared_ptr<NfseCore::Certificado> &certificado, const QString &codigoMotivo,
                  const QString &motivo, std::function<void(bool cancelada, const QString &mensagem)> concluir);
// Um cancelamento aceito pela Sefin que não se gravou aqui fica guardado na memória para gravar de novo
bool temCancelamentoPorGravar(int idNota);
bool gravarCancelamentoDeNovo(int idNota, QString *erro = nullptr);

QByteArray gzip(const QByteArray &dados);

// --- A fila de e-mails das notas emitidas (a impressão vai para quem paga, pela API web)
class FilaEmail : public QObject
{
    Q_OBJECT
public:
    static FilaEmail *instancia();
    // Uma passada pela fila agora (a passada de 5 em 5 minutos roda desde a criação)
    void retomar();

    // O envio só funciona com o token da API web
    static bool ativado();
    // O endereço de quem paga a nota; falso com o motivo quando não há um que sirva
    static bool emailDaNota(int idNota, QString *email = nullptr, QString *erro = nullptr);
    // Põe a nota na fila de novo (prazo e chave novos), a pedido de quem usa: pede o nível de alterar as notas;
    // falso com a recusa ou o texto do banco em *erro quando ela não entrou na fila (a linha fica como estava)
    bool adicionar(int idNota, QString *erro = nullptr);
    // Depois da emissão: entra na fila quando há token, quem paga quer avisos por e-mail e tem endereço
    void depoisDaEmissao(int idNota);
    bool naFila(int idNota) const;
    // O texto da situação do e-mail da nota, para o usuário; vazio quando não há
    QString situacao(int idNota) const;
    // Grava um resultado (situação, texto, identificador do aviso) e avisa `mudou`
    void gravar(int idNota, const QString &situacao, const QString &texto, const QString &avisoId);
    // Uma passada: uma nota por vez, no computador responsável
    void processar();

Q_SIGNALS:
    void mudou();

private:
    FilaEmail();
    QNetworkAccessManager *m_rede = nullptr;
    // Pôr na fila, sem perguntar por quem: a pedido do usuário (adicionar) ou do sistema (depoisDaEmissao)
    bool porNaFila(int idNota, QString *erro);
    QTimer *m_timer = nullptr;
    bool m_ocupado = false;

    // A resposta do pedido de e-mail da nota (status, corpo, aviso_id, conselho do servidor)
    void tratarResposta(QNetworkReply *resposta, int idNota);
    // O POST do corpo pronto, com o token lido na passada; ocupado até a resposta ser tratada
    void postar(int idNota, const QByteArray &corpo, const QByteArray &token);
};

// --- O que a nota pede a outros subsistemas (o livro, os imóveis, as vendas). Esses subsistemas mostram a
// nota fiscal nas suas fichas, e a inclusão de volta fecharia um ciclo: quem enxerga todos (a partida, por
// janela/VizinhosDaNota) os entrega. Sem a função, todo tipo de imóvel conta como residencial, o item sai pelo
// código, só o aluguel soma na nota do aluguel, o aluguel e a multa entram na base da taxa, a descrição do
// imóvel fica vazia, não há venda e a cota sem responsável fica sem quem paga.
struct VendaDaNota
{
    qint64 id_imovel = 0;
    int pagador = 0; // quem paga a comissão (Vendas::pagadorDaComissao); 0 sem ninguém
    double valor = 0;
    double comissao_pct = 0;
};
struct Vizinhos
{
    std::function<bool(const QString &tipo)> tipoComercial;       // Imoveis::tipoComercial
    std::function<QString(const QString &tipo)> nomeDoTipo;       // Lancamentos::nomeDoTipo
    std::function<QString(const QString &mes)> competenciaBr;     // Lancamentos::competenciaBr
    std::function<bool(const QString &tipo)> somaNaNotaDoAluguel; // Lancamentos::tipoSomaNaNotaDoAluguel
    std::function<bool(const QString &tipo)> naBaseDaTaxa;        // Lancamentos::tipoNaBaseDaTaxa
    std::function<QString(int idImovel)> descricaoDoImovel;       // Imoveis::descricao
    // Imoveis::comporDescricao: a mesma descrição a partir das colunas lidas de uma vez para muitos imóveis
    std::function<QString(const QString &identificacao, const QString &tipo, const QString &nomeGrupo,
                          const QString &endereco, const QString &nr)>
        comporDescricao;
    std::function<VendaDaNota(qint64 idVenda)> venda; // Vendas::carregar e Vendas::pagadorDaComissao
    std::function<QList<QPair<int, QString>>()> condominiosAtivos; // Condominio::condominiosAtivos
    // Condominio::pagadoresAutomaticos do condomínio: quem paga a cota sem responsável (unidade -> pessoa), a
    // mesma regra da aba das cotas e da geração do mês
    std::function<QHash<qint64, qint64>(int idGrupo)> pagadoresAutomaticos;
};
void definirVizinhos(const Vizinhos &vizinhos);
const Vizinhos &vizinhos();

// Os condomínios ativos (id, nome), pelo nome: os emissores acima de 0 (os do modelo do condomínio)
QList<QPair<int, QString>> condominiosAtivos();
// O CEP de quem emite (o proprietário, o Meu Cadastro ou o condomínio), aparado; vazio quando não há
QString cepDoEmitente(int grupoEmissor);

// A mesma gravação, com o motivo pronto para mostrar em *erro quando não gravou
bool salvarConfig(const Config &c, QString *erro);
// O município (código do IBGE) vazio ou com os 7 dígitos: vazio quando serve, senão o que dizer. Um código de 6
// dígitos gravado calado só aparecia nas notas do mês, como "Falta o código IBGE"
QString recusaDoMunicipio(const QString &codigo);

} // namespace Nfse

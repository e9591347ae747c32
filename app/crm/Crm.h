#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// Interessados (quem procura imóvel para alugar ou comprar): o cadastro, o histórico de contatos
// e visitas, a agenda, os imóveis que combinam com o perfil e os interessados dos formulários do site.
// Funções livres sobre a conexão padrão, na thread da interface. Quem grava confere o nível do
// usuário em "crm" antes (a busca do site, que roda para quem abre a lista, grava sem conferir).
namespace Crm {

using Pares = QList<QPair<QString, QString>>;

// --- Catálogos (código, rótulo), na ordem das caixas ---
Pares etapas();
// O rótulo da etapa; um código desconhecido volta como veio
QString nomeDaEtapa(const QString &etapa);
Pares origens();
Pares negocios();
// A etapa encerra o interessado ("fechado" ou "perdido")?
bool etapaFechada(const QString &etapa);

// O texto de comparação das buscas e do perfil: decomposto (NFD), sem as marcas não espaçadas
// (acentos, cedilha), em minúsculas e com os brancos simplificados
QString normalizar(const QString &texto);
// Os dígitos decimais do texto, na ordem
QString digitos(const QString &texto);

struct Interessado
{
    int id = 0; // 0 = ainda não gravado
    QString nome, celular, email;
    QString contato_preferido = QStringLiteral("whatsapp");
    QString origem = QStringLiteral("balcao");
    QString negocio = QStringLiteral("aluguel");
    QString etapa = QStringLiteral("novo");
    int id_corretor = 0, id_pessoa = 0, id_imovel_interesse = 0;
    QStringList tipos; // códigos de Imoveis::tipos; vazio = qualquer tipo
    QString cidade, uf, bairros; // bairros separados por vírgula
    double valor_min = 0, valor_max = 0; // 0 = sem limite
    int quartos = 0, vagas = 0;          // mínimos; 0 = qualquer
    QString observacoes, motivo_perda;
    QDateTime consentimento_em; // inválida = sem consentimento registrado
    QString consentimento_texto, id_servidor;
    QDateTime criado_em, atualizado_em;
    // Só a lista preenche: o último contato feito e o próximo compromisso em aberto de agora em diante
    QDateTime ultimo_contato, proximo_compromisso;
};

// Os interessados da etapa dada (ela vence o soAbertos), ou só os em aberto, ou todos; a busca olha
// o nome, o e-mail, os dígitos do celular e os bairros. O alterado por último primeiro.
QList<Interessado> listar(const QString &etapa, const QString &busca, bool soAbertos);
// A busca da lista já preparada: os textos normalizados do interessado, para filtrar na memória uma
// lista já lida (a tela filtra a cada tecla sem ler o banco de novo)
struct TextosDaBusca
{
    QString nome, email, digitosDoCelular, bairros;
};
TextosDaBusca textosDaBusca(const Interessado &interessado);
// Os mesmos quatro testes de listar: nome, e-mail, dígitos do celular (só quando a busca tem dígitos), bairros
bool casaNaBusca(const TextosDaBusca &textos, const QString &buscaNormalizada, const QString &digitosDaBusca);
// O interessado; o registro padrão (id 0) quando não existe
Interessado carregar(int id);
// Grava (inclui quando o id é 0) e devolve o id; 0 na falha, com o motivo em *erro
int salvar(const Interessado &interessado, QString *erro = nullptr);
// Apaga o interessado e todo o histórico dele, numa transação
bool excluir(int id, QString *erro = nullptr);
// Liga o interessado a uma pessoa do cadastro (a do mesmo celular ou e-mail, ou uma nova) e devolve
// o id dela; 0 na falha
int virarPessoa(int id, QString *erro = nullptr);

// --- Histórico e agenda ---
struct Atividade
{
    int id = 0;
    int id_interessado = 0;
    QDateTime em; // quando foi registrada
    QString tipo = QStringLiteral("nota");
    QString descricao;
    int id_imovel = 0;
    QDateTime agendado_para; // inválida = não é compromisso
    bool feito = true;
    QString login;
};
// Uma linha da agenda: a atividade e o nome do interessado
struct Compromisso : Atividade
{
    QString nome;
};

Pares tiposDeAtividade();
QString nomeDaAtividade(const QString &tipo);
// O histórico do interessado, o mais recente primeiro (o compromisso pela hora marcada)
QList<Atividade> atividades(int idInteressado);
// Registra (com a hora de agora e o login do usuário) e devolve o id; 0 na falha
int registrar(const Atividade &atividade, QString *erro = nullptr);
bool marcarFeito(int idAtividade, bool feito, QString *erro = nullptr);
bool excluirAtividade(int idAtividade, QString *erro = nullptr);
// Os compromissos em aberto marcados entre as duas horas (inclusive), pela hora marcada
QList<Compromisso> agenda(const QDateTime &de, const QDateTime &ate);

// --- Imóveis que combinam ---
struct Sugestao
{
    int id_imovel = 0;
    QString descricao;
    QString bairro;
    QString cidade;
    QString tipo;    // o nome do tipo, não o código
    QString negocio; // "aluguel" ou "venda"
    double valor = 0;
    int quartos = 0;
    int vagas = 0;
    QString url; // a página do anúncio quando está no ar
    int pontos = 0;
};
// Os imóveis vagos para alugar e os com anúncio de venda que cabem no perfil, os que mais combinam primeiro
QList<Sugestao> imoveisQueCombinam(const Interessado &interessado);
// A mensagem do WhatsApp com os imóveis escolhidos
QString textoDaSugestao(const Interessado &interessado, const QList<Sugestao> &sugestoes);
// O endereço do clique-para-conversar: TARVELO_WHATSAPP quando definida, senão o de sempre
QString enderecoDoWhatsApp();
// O link que abre o WhatsApp de quem usa com a mensagem para o número dado
QString linkWhatsApp(const QString &telefone, const QString &mensagem);

// --- Formulários do site ---
using FimDaBusca = std::function<void(bool ok, int novos, const QString &mensagem)>;
// Traz os interessados novos do site, página a página; o fim é chamado uma vez (na hora quando uma
// busca já está em andamento)
void buscarDoSite(FimDaBusca fim);

} // namespace Crm

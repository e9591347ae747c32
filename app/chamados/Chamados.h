#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Chamados de conserto: o pedido, o andamento, a conclusão que lança o custo em quem paga, e o
// portal do inquilino e do proprietário (pelos pedidos à API web do fabricante). Tudo na thread da
// interface, na conexão padrão; o que grava confere o nível "chamados" do usuário (alterar), fora
// o que chega do portal, que entra para quem abre a lista.
namespace Chamados {

using Pares = QList<QPair<QString, QString>>;

// Um chamado na memória
struct Chamado
{
    qint64 id = 0; // 0 ou menos: ainda não gravado
    // 64 bits: os ids também vêm do portal e de outros computadores
    qint64 id_imovel = 0;
    qint64 id_contrato = 0;
    qint64 id_solicitante = 0;
    QDate aberto_em;
    QString categoria = QStringLiteral("outros");
    QString prioridade = QStringLiteral("normal");
    QString descricao;
    QString situacao = QStringLiteral("aberto");
    QDate agendado_para;
    QString prestador;
    QDate concluido_em;
    double custo = 0;
    QString quem_paga = QStringLiteral("proprietario");
    qint64 id_lancamento = 0;
    qint64 id_desconto = 0;
    QString competencia_desconto;
};

// Uma anotação do andamento
struct Andamento
{
    QString em;
    QString login;
    QString texto;
};

// Um acesso ao portal dado a uma pessoa
struct AcessoPortal
{
    QString id_acesso;
    QString papel; // 'inquilino' ou 'locador'
    QString link;
    QString expira_em; // data e hora ISO 8601
    int id_pessoa = 0;
    int id_contrato = 0;
    bool revogado = false;
};

// O que o portal sabe de um chamado aberto lá
struct ChamadoPortal
{
    QString id_portal;
    QStringList fotos;
    QString id_autorizacao;
    QString autorizacao; // '', 'pendente', 'autorizo', 'nao_autorizo'
    QString autorizacao_comentario;
    QString autorizacao_em;
};

// --- Vocabulário ---
Pares categorias();
QString nomeDaCategoria(const QString &chave);
QString nomeDaSituacao(const QString &chave);
QString nomeDeQuemPaga(const QString &chave);
bool situacaoAberta(const QString &situacao); // "aberto" ou "agendado"

// --- O chamado e o andamento ---
Chamado carregar(qint64 id);
// Novo (id <= 0): o id só fica no registro depois de gravado; alteração que não acha a linha falha
bool salvar(Chamado &chamado, QString *erro = nullptr);
QList<Andamento> andamento(qint64 idChamado);
bool anotar(qint64 idChamado, const QString &texto, QString *erro = nullptr);
// (abertos, dos quais urgentes)
QPair<int, int> abertos();
QString pastaDasFotos(qint64 idChamado);
// As fotos .jpg (sem caixa) da pasta do chamado
int quantasFotos(qint64 idChamado);

// --- Contrato, conclusão e reabertura ---
qint64 contratoAtivo(qint64 idImovel);
qint64 inquilinoDoContrato(qint64 idContrato);
// O contrato em que a conclusão lança: o do chamado se ativo, senão o ativo do imóvel (0 quando nenhum)
qint64 contratoDoChamado(const Chamado &chamado);
QString descricaoDoConserto(const Chamado &chamado);
// O mês do desconto no repasse: o primeiro a partir do mês corrente cujo repasse do contrato ainda não foi feito
QString competenciaDoDesconto(qint64 idContrato);
QString resumoDaConclusao(const Chamado &chamado, double custo, const QString &quemPaga, QString *erro = nullptr);
bool concluir(qint64 id, const QDate &data, double custo, const QString &quemPaga, QString *erro = nullptr);
bool reabrir(qint64 id, QString *erro = nullptr);

// Os proprietários do imóvel (id, nome), maior parte primeiro
QList<QPair<int, QString>> proprietariosDoImovel(int idImovel);

// --- A lista ---
// Uma linha da lista de chamados, com a descrição do imóvel já composta
struct Linha
{
    qint64 id = 0;
    QDate aberto_em;
    int id_imovel = 0;
    QString imovel;
    QString categoria;
    QString descricao;
    QString prioridade;
    QString situacao;
    QDate agendado_para;
    double custo = 0;
    QString quem_paga;
};
// filtro: "abertos", "concluido", "cancelado" ou "todos"; na ordem da lista (abertos, urgentes, mais novos)
std::vector<Linha> lista(const QString &filtro);
// A consulta da lista, sem filtro nem ordem (a medição lê as mesmas linhas pelo sqlite3)
QString sqlDaLista();
// Nos chamados abertos do portal: (pedidos de autorização esperando o locador, respostas do locador)
QPair<int, int> autorizacoesNosAbertos();
// Há algum acesso ao portal não revogado?
bool temAcessoAtivo();

// --- O portal ---
// Os acessos da pessoa, os mais novos primeiro
QList<AcessoPortal> acessosDaPessoa(int idPessoa);
using FimDoAcesso = std::function<void(bool ok, const QString &mensagem, const QString &link)>;
using Fim = std::function<void(bool ok, const QString &mensagem)>;
void criarAcesso(const QString &papel, int idPessoa, int idContrato, const QString &enviar, FimDoAcesso fim);
void revogarAcesso(const QString &idAcesso, Fim fim);

ChamadoPortal noPortal(qint64 idChamado);
using FimDaBusca = std::function<void(bool ok, int novos, const QString &mensagem)>;
// Grava o que chegou do portal: pede o nível de alterar em chamados (a busca automática da tela vai
// como o próprio sistema, Usuarios::PeloSistema)
void buscarDoPortal(FimDaBusca fim);

void enviarAndamento(qint64 idChamado, const QString &mensagem, Fim fim);
void pedirAutorizacao(qint64 idChamado, int idLocador, const QString &descricao, double valor,
                      const QString &prestador, const QString &quemPaga, const QString &enviar, Fim fim);

} // namespace Chamados

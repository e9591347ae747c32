#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// As vendas de imóveis com intermediação da imobiliária: a venda, as etapas do funil com a data de cada
// uma, a comissão e quem a paga, e o andamento anotado. Toda gravação confere o nível do usuário em
// "vendas" (alterar) e põe o motivo da recusa em *erro.
namespace Vendas {

// As etapas, na ordem do funil, como (código, rótulo); "desistencia" por último
QList<QPair<QString, QString>> etapas();
// O rótulo da etapa; outro texto volta como veio
QString nomeDaEtapa(const QString &etapa);
// A etapa seguinte do funil; vazio para "concluida", "desistencia" e qualquer outro texto
QString proximaEtapa(const QString &etapa);
// Aberta (em negociação): etapa que não é "concluida" nem "desistencia"
bool aberta(const QString &etapa);
// As formas de pagamento como (código, rótulo)
QList<QPair<QString, QString>> formasDePagamento();
QString nomeDaForma(const QString &forma);
// "Venda nº %1", com " - " e a descrição do imóvel quando há
QString titulo(qint64 idVenda);

// Uma venda como gravada (datas "yyyy-MM-dd", vazias quando a etapa não chegou ou a data não se lê)
struct Venda
{
    qint64 id = 0;
    qint64 id_imovel = 0;
    qint64 id_comprador = 0;
    double valor = 0; // o preço
    QString forma_pagamento = QStringLiteral("avista");
    double sinal_valor = 0;
    QString etapa = QStringLiteral("proposta");
    QString proposta_em, aceita_em, sinal_em, contrato_em, escritura_em, concluida_em, desistencia_em;
    double comissao_pct = 6; // a comissão da imobiliária, % do preço
    QString comissao_paga_por = QStringLiteral("vendedor");
    qint64 id_corretor = 0;
    double corretor_pct = 0; // a parte do corretor na comissão, %
    QString comissao_recebida_em;
    QString observacoes;

    // A data em que a etapa foi alcançada; inválida para etapa não alcançada ou código desconhecido
    QDate dataDaEtapa(const QString &codigo) const;
    // O dia em que a comissão foi recebida; inválida enquanto não foi
    QDate comissaoRecebidaEm() const;
};

// A venda gravada; a que não existe (ou não se deixa ler) volta com os valores padrão (id 0)
Venda carregar(qint64 idVenda);
// Insere a venda nova (id 0 ou menos: nasce em "proposta", com a data da proposta de hoje quando não veio)
// ou atualiza os campos editáveis. O id, a etapa e a data da proposta só mudam no registro quando a
// inclusão foi gravada; uma atualização que não acha a venda é falha ("Venda não encontrada.").
bool salvar(Venda &venda, QString *erro = nullptr);
// A etapa, a data dela (hoje quando inválida) e a anotação juntas, numa transação
bool mudarEtapa(qint64 idVenda, const QString &etapa, const QDate &data, QString *erro = nullptr);
// O dia em que a comissão foi recebida (inválido desfaz) e a anotação juntos, numa transação
bool registrarComissaoRecebida(qint64 idVenda, const QDate &data, QString *erro = nullptr);
// Quem paga a comissão: o comprador ("comprador") ou o dono do imóvel vendido com a maior parte; 0 sem nenhum
int pagadorDaComissao(const Venda &venda);

// Uma anotação do andamento
struct Andamento
{
    QString em; // "yyyy-MM-dd HH:mm:ss" como gravado
    QString login;
    QString texto;
};
// As anotações da venda, da mais antiga à mais nova
QList<Andamento> andamento(qint64 idVenda);
// Uma anotação no andamento (sem brancos nas pontas, até 1000 caracteres)
bool anotar(qint64 idVenda, const QString &texto, QString *erro = nullptr);

// A comissão em reais: valor × %, arredondado ao inteiro (metade para longe do zero), dividido por 100
double comissao(double valor, double pct);
// A parte do corretor em reais, pela mesma regra sobre a comissão
double parteDoCorretor(double comissao, double pct);

// Uma comissão que a imobiliária recebeu: o dinheiro que entra no caixa no dia do recebimento
struct ComissaoRecebida
{
    qint64 idVenda = 0;
    QDate data;       // comissao_recebida_em
    double valor = 0; // comissao(valor, comissao_pct)
    QString titulo;   // Vendas::titulo
    QString pagador;  // o nome de quem paga a comissão; vazio sem ninguém
};
// As comissões recebidas de `de` a `ate`, na ordem do dia e do número da venda (as acima de meio centavo).
// Falso em *ok quando a consulta falhou (a lista volta vazia).
QList<ComissaoRecebida> comissoesRecebidas(const QDate &de, const QDate &ate, bool *ok = nullptr);

// Uma linha da lista de vendas, com os textos já lidos numa consulta só
struct Linha
{
    qint64 id = 0;
    qint64 id_imovel = 0;
    QString imovel;    // Imoveis::descricao
    qint64 id_comprador = 0;
    QString comprador; // o nome, sem o documento
    double valor = 0;
    QString etapa;
    QDate dataDaEtapa; // a data da etapa atual
    double comissao = 0;
    QDate comissaoRecebidaEm;
};
// As vendas do filtro ("andamento", "concluida", "desistencia", "todas"; outro código: a etapa igual a
// ele): as abertas primeiro, depois a proposta mais nova e o id maior. Falso em *ok quando a consulta falhou.
QList<Linha> listar(const QString &filtro, bool *ok = nullptr);

} // namespace Vendas

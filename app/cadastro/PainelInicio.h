#pragma once

#include <QList>
#include <QString>
#include <optional>

// Os cartões da tela inicial: o que está em atraso, o que vence logo e o que está pendente.
// Cada cartão é uma função que diz se há o que mostrar; sem dado (ou sem acesso), nada aparece.
namespace PainelInicio {

// Atraso em vermelho, vencendo em amarelo, pendente e informativo em cinza.
enum class Tom { Atraso, Vence, Pendente, Informa };

struct Cartao
{
    QString chave;   // nome do cartão, também o nome do botão na tela ("cartao_" + chave)
    QString icone;
    QString titulo;
    QString detalhe;
    QString destino; // a tela que o cartão abre: legenda do menu ou "Cobranças em atraso"
    Tom tom = Tom::Informa;
};

// --- Em atraso ---
// Lançamentos em aberto com vencimento passado; chegam com os lançamentos.
std::optional<Cartao> lancamentosEmAtraso();
// Contas a pagar sem pagamento, por vencimento; chegam com o financeiro.
std::optional<Cartao> contasAPagar();

// --- Vencendo ---
// O que "Gerar o mês" ainda tem a lançar no mês; chega com os lançamentos.
std::optional<Cartao> propostasDoMes();
// Seguro ou título de contrato ativo que vence nos próximos 45 dias; chega com os contratos.
std::optional<Cartao> garantiasVencendo();
// Visitas e contatos marcados para hoje e amanhã; chega com os interessados.
std::optional<Cartao> agendaDeHoje();
// As unidades dos condomínios ativos com cobrança no mês corrente e ainda sem nota fiscal emitida.
std::optional<Cartao> notasAEmitir();

// --- Pendente ---
// Chamados abertos ou agendados (e os urgentes); chega com os chamados.
std::optional<Cartao> chamadosAbertos();
// A imobiliária ainda sem o seu cadastro (sem linha ou sem nome).
std::optional<Cartao> cadastroPendente();

// --- O que já existe ---
std::optional<Cartao> imoveisCadastrados();
std::optional<Cartao> pessoasCadastradas();

// Os cartões a mostrar, na ordem da tela.
QList<Cartao> cartoes();

// "#rrggbb" da faixa do cartão
QString cor(Tom tom);

} // namespace PainelInicio

/*
 * Lists the writes of the month's book, the receipts and the receiving accounts, each with the
 * permission area it belongs to, the level it asks for and a lambda that performs it. The base
 * class gets the starting data through its constructor and the list through operacoes(). Each
 * lambda reports success through its bool and hands the model's message back in erro. The fixed
 * ids in the lambdas, such as 60, 61 and account 2, are rows created by montar(), so the two must
 * change together.
 */
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Fatura.h"
#include "lancamentos/ItensDeCobranca.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/Recebimento.h"
#include "recebimentos/ContasRecebimento.h"
#include "recebimentos/RecebimentosLocal.h"
#include "suporte/BancoTeste.h"
#include "suporte/NiveisDeTeste.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QTest>

using NiveisDeTeste::Operacao;
using NiveisDeTeste::Perfil;

// O livro do mês, os recebimentos e as contas de recebimento (Lançamentos do mês e Cobranças), com a
// validade do PIX que fica nas configurações: cada gravação do modelo confere o nível do usuário ela
// mesma, e quem não o tem é recusado com o banco inteiro igual.
class TstLancamentosNiveis : public NiveisDeTeste::TesteDasGravacoes
{
    Q_OBJECT

public:
    // The setup is handed over while the base part is being constructed, before this class's own
    // part exists. That works because montar() is static and the lambda captures nothing.
    TstLancamentosNiveis() : TesteDasGravacoes([] { montar(); }) {}

private:
    // Shared by the setup and the operations, so that entries inserted and entries proposed refer
    // to the same current month.
    static QString mes() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

    // Beto aluga o Apto 101 (contrato 1, sem nada lançado no mês: a geração tem o que propor); o
    // lançamento 60 é um avulso em aberto, o 61 um aluguel do mês passado já pago; a imobiliária tem
    // duas contas de recebimento (a 1, padrão, e a 2)
    static void montar()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana Dona'), (2, 'Beto Inquilino')");
        BancoTeste::exec("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                         "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '12')");
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 1, 100)");
        // The end date is the start plus 60 months, less one day: 2024-01-10 to 2029-01-09.
        BancoTeste::exec("INSERT INTO contratos (id, id_imovel, inicio, prazo_meses, fim, valor_aluguel, dia_vencimento, "
                         "situacao) VALUES (1, 10, '2024-01-10', 60, '2029-01-09', 1500, 10, 'ativo')");
        BancoTeste::exec("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 2, 'locatario')");
        // addMonths shortens the day when the target month lacks it, so even on the 31st the
        // result falls in the previous month.
        const QString anterior = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
        // Bound values keep the entry in the running month and due today, whatever day the test
        // runs. It has no contract and stays open, which receiving and cancelling both depend on.
        BancoTeste::exec("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                         "vencimento, situacao) VALUES (60, ?, 2, 10, 0, 'extra', 'Chave nova', 80, ?, 'aberto')",
                         {mes(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        // Already paid, in full and on the 10th of last month: this is the entry that undoing a
        // receipt and building the invoice work on.
        BancoTeste::exec("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                         "vencimento, situacao, pago_em, valor_pago, forma_pagamento) VALUES "
                         "(61, ?, 2, 10, 1, 'aluguel', 'Aluguel', 1500, ?, 'pago', ?, 1500, 'pix')",
                         {anterior, anterior + QStringLiteral("-10"), anterior + QStringLiteral("-10")});
        // Account 1 alone starts as the default and both start active, so making account 2 the
        // default, or switching it off, is a real change.
        BancoTeste::exec("INSERT INTO contas_recebimento (id, nome, tipo, pix_tipo, pix_chave, recebedor, cidade, id_grupo, "
                         "padrao, ativo) VALUES (1, 'Banco A', 'pix', 'cpf', '52998224725', 'Imobiliaria', 'Curitiba', 0, 1, 1), "
                         "(2, 'Banco B', 'pix', 'cpf', '52998224725', 'Imobiliaria', 'Curitiba', 0, 0, 1)");
    }

    // Each entry holds a label, the permission area, the minimum level and the action. Within one
    // area the levels differ: in cobrancas, storing an invoice asks for 1, receiving for 2 and
    // undoing a receipt for 3.
    QList<Operacao> operacoes() const override
    {
        const QString lancamentos = QStringLiteral("lancamentos");
        const QString cobrancas = QStringLiteral("cobrancas");
        return {
            {QStringLiteral("gerar o mês"), lancamentos, 2,
             [](QString *erro) {
                 const QList<Lancamentos::Proposta> propostas = Lancamentos::propostasDoMes(mes());
                 // With nothing to propose, the write would never be tried and the failure could
                 // pass for a refusal. The distinct message tells the two apart.
                 if (propostas.isEmpty()) {
                     *erro = QStringLiteral("(o teste não tem o que propor)");
                     return false;
                 }
                 // gravar returns a count, so zero written entries is a failure.
                 return Lancamentos::gravar(propostas, erro) > 0;
             }},
            {QStringLiteral("vencimento das cotas"), lancamentos, 2,
             [](QString *erro) { return Lancamentos::salvarVenceNoMesSeguinte(false, erro); }},
            {QStringLiteral("avulso"), lancamentos, 2,
             [](QString *erro) {
                 // The id is left untouched, which makes this a new entry and not a change to an
                 // existing one.
                 Lancamentos::Lancamento l;
                 l.competencia = mes();
                 l.id_pessoa = 2;
                 l.tipo = QStringLiteral("extra");
                 l.descricao = QStringLiteral("Cópia da chave");
                 l.valor = 25;
                 return Lancamentos::salvarAvulso(l, erro);
             }},
            {QStringLiteral("cancelar o lançamento"), lancamentos, 3,
             [](QString *erro) { return Lancamentos::cancelarEmAberto(60, erro); }},
            {QStringLiteral("receber"), cobrancas, 2,
             [](QString *erro) {
                 // The amount is in cents: 8000 is the 80 of entry 60. This call returns a
                 // structure instead of filling erro, so its message is copied across.
                 const Recebimento::Gravacao g =
                     Recebimento::receber(60, QDate::currentDate(), 8000, QStringLiteral("dinheiro"));
                 *erro = g.mensagem;
                 // Any result other than Gravado counts as not written.
                 return g.resultado == Recebimento::Resultado::Gravado;
             }},
            {QStringLiteral("desfazer o recebimento"), cobrancas, 3,
             [](QString *erro) { return Recebimento::desfazer(61, erro); }},
            {QStringLiteral("guardar a fatura"), cobrancas, 1,
             [](QString *erro) {
                 // Two steps: the content is first assembled from paid entry 61, then stored. If
                 // assembling fails, its message is already in erro and nothing is stored.
                 Fatura::Conteudo c;
                 if (!Fatura::montar(61, &c, erro))
                     return false;
                 // The bytes are just a PDF header and an end marker, enough to have something to
                 // store without rendering a page.
                 return Fatura::guardar(c, QByteArrayLiteral("%PDF-1.4\n%%EOF\n"), erro) > 0;
             }},
            {QStringLiteral("conta de recebimento nova"), cobrancas, 2,
             [](QString *erro) {
                 // A cash account needs no PIX data here, so name and type are all that is filled
                 // in.
                 ContasRecebimento::Conta c;
                 c.nome = QStringLiteral("Caixa do balcão");
                 c.tipo = QStringLiteral("caixa");
                 return ContasRecebimento::salvar(c, erro);
             }},
            {QStringLiteral("tornar padrão"), cobrancas, 2,
             [](QString *erro) { return ContasRecebimento::tornarPadrao(2, 0, erro); }},
            {QStringLiteral("desativar a conta"), cobrancas, 3,
             [](QString *erro) { return ContasRecebimento::alternarAtiva(2, erro); }},
            {QStringLiteral("ligar a baixa automática"), cobrancas, 2,
             [](QString *erro) { return ContasRecebimento::gravarContaServidor(1, QStringLiteral("cr_123"), erro); }},
            {QStringLiteral("ambiente dos recebimentos"), cobrancas, 2,
             [](QString *erro) { return RecebimentosLocal::gravarAmbiente(QStringLiteral("sandbox"), erro); }},
            {QStringLiteral("validade do PIX"), QStringLiteral("configuracoes"), 2,
             [](QString *erro) { return Cobrancas::salvarValidadePixDias(30, erro); }},
            {QStringLiteral("item de cobrança"), QStringLiteral("configuracoes"), 2,
             [](QString *erro) {
                 // Charge items and the PIX validity are checked against the configuracoes area,
                 // not cobrancas, even though they serve the billing.
                 ItensCobranca::Item item;
                 item.nome = QStringLiteral("Taxa de limpeza");
                 return ItensCobranca::salvar(item, erro);
             }},
        };
    }

};

// Unlike a guiless runner, this macro creates a GUI-capable application object before running the
// slots.
QTEST_MAIN(TstLancamentosNiveis)
#include "tst_lancamentosniveis.moc"

/*
 * Fills the set of functions through which the invoice lines reach properties, condominiums,
 * ledger entries and sales. Most fields point straight at an existing function; the sale needs a
 * lambda that reduces the record to what the invoice uses.
 */
#include "janela/VizinhosDaNota.h"

#include "condominio/Condominio.h"
#include "crm/Vendas.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"

Nfse::Vizinhos VizinhosDaNota::dasLinhas()
{
    Nfse::Vizinhos v;
    v.tipoComercial = &Imoveis::tipoComercial;
    v.condominiosAtivos = &Condominio::condominiosAtivos;
    v.pagadoresAutomaticos = &Condominio::pagadoresAutomaticos;
    v.nomeDoTipo = Lancamentos::nomeDoTipo;
    v.competenciaBr = Lancamentos::competenciaBr;
    v.somaNaNotaDoAluguel = Lancamentos::tipoSomaNaNotaDoAluguel;
    v.naBaseDaTaxa = Lancamentos::tipoNaBaseDaTaxa;
    v.descricaoDoImovel = Imoveis::descricao;
    v.comporDescricao = Imoveis::comporDescricao;
    v.venda = [](qint64 idVenda) {
        // Loaded once, so the payer and the values come from the same reading of the sale.
        const Vendas::Venda venda = Vendas::carregar(idVenda);
        Nfse::VendaDaNota n;
        n.id_imovel = venda.id_imovel;
        n.pagador = Vendas::pagadorDaComissao(venda);
        n.valor = venda.valor;
        n.comissao_pct = venda.comissao_pct;
        return n;
    };
    return v;
}

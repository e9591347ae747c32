/*
 * Builds two sets of functions for the documents: one for the values written in them, the other
 * for their screen. Lambdas appear where the screen's call differs from the real function's.
 */
#include "janela/VizinhosDosDocumentos.h"

#include "assinatura/Assinatura.h"
#include "contratos/Contratos.h"
#include "crm/Vendas.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Lancamentos.h"
#include "pessoas/EscolherPessoa.h"

ValoresDocumento::Vizinhos VizinhosDosDocumentos::dosValores()
{
    // Filled by position, so the order must follow the fields of ValoresDocumento::Vizinhos;
    // swapping two functions of the same type would still compile.
    return {Imoveis::descricao,    Imoveis::enderecoCompleto, Lancamentos::nomeDoTipo, Lancamentos::competenciaBr,
            Cobrancas::nomeDaForma, Vendas::nomeDaForma,       Vendas::titulo,          Vendas::nomeDaEtapa,
            Contratos::nomeDaGarantia};
}

DocumentosView::Vizinhos VizinhosDosDocumentos::daTela()
{
    DocumentosView::Vizinhos v;
    v.escolherPessoa = [](QWidget *dono, const QString &titulo) { return EscolherPessoa::escolher(dono, titulo, 0, QString()); };
    v.nomeComDocumento = &EscolherPessoa::nomeComDocumento;
    v.textoDaAssinatura = [](const QString &situacao, int assinados, int total, bool teste) {
        Assinatura::Situacao s;
        s.situacao = situacao;
        s.assinados = assinados;
        s.total = total;
        s.teste = teste;
        return s.texto();
    };
    v.situacaoDaAssinatura = [](qint64 id) { return Assinatura::situacaoDoDocumento(id).situacao; };
    v.enviarParaAssinar = &Assinatura::enviarDialogo;
    v.configurarAssinatura = &Assinatura::configurar;
    v.conferirAssinaturas = [](QObject *dono, std::function<void(const QString &)> concluir) {
        // On the heap because the answer arrives by callback; the owner frees it if it goes first.
        auto *cliente = new Assinatura::Cliente(dono);
        cliente->conferirPendentes(
            [cliente, concluir](int, const QString &texto) {
                // deleteLater() and not delete, since the client may still be running the call
                // that led here.
                cliente->deleteLater();
                concluir(texto);
            },
            0);
    };
    return v;
}

/*
 * Gives the lot screen its way into the CRM and sales forms. Each opening lambda creates the form,
 * puts it in a dialog, applies the permissions, loads the data and only then sets title and size,
 * which depend on what was loaded.
 */
#include "janela/VizinhosDosLoteamentos.h"

#include "comuns/FichaDialog.h"
#include "crm/CrmFicha.h"
#include "crm/VendaFicha.h"
#include "crm/Vendas.h"
#include "usuarios/PermissoesTela.h"

namespace VizinhosDosLoteamentos {

LoteamentosTela::Vizinhos dasFichas()
{
    LoteamentosTela::Vizinhos v;
    v.novoInteressado = [](QWidget *pai) {
        auto *ficha = new CrmFicha;
        FichaDialog dlg(pai, ficha, QSize(860, 760));
        PermissoesTela::aplicar(ficha, QStringLiteral("crm"));
        ficha->comecarNovo();
        const QString titulo = ficha->tituloDaFicha();
        dlg.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Novo interessado") : titulo);
        // Como a ficha aberta pelos Interessados: da altura do que mostra, sem a faixa vazia embaixo
        dlg.ajustarAoConteudo(true);
        dlg.vigiarConteudo();
        dlg.exec();
        // Read while dlg is still in scope, because the form was handed to it.
        return ficha->idInteressado();
    };
    v.abrirVenda = [](QWidget *pai, int idImovel, double valor, qint64 idVenda) {
        auto *ficha = new VendaFicha;
        FichaDialog dlg(pai, ficha, QSize(780, 820));
        PermissoesTela::aplicar(ficha, QStringLiteral("vendas"));
        // An idVenda of 41 opens that sale and leaves idImovel and valor unused; zero or less
        // starts a new sale from those two.
        if (idVenda > 0)
            ficha->abrir(idVenda);
        else
            ficha->abrirNova(idImovel, valor);
        dlg.setWindowTitle(ficha->titulo());
        dlg.ajustarAoConteudo(true);
        dlg.vigiarConteudo();
        dlg.exec();
    };
    v.tituloDaVenda = &Vendas::titulo;
    v.nomeDaEtapa = &Vendas::nomeDaEtapa;
    return v;
}

} // namespace VizinhosDosLoteamentos

#pragma once

#include "loteamentos/Loteamentos.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;
class QWidget;

// As telas e diálogos dos loteamentos (funções estáticas), chamados da ficha e da lista de imóveis e da
// tela do loteamento.
class LoteamentosTela
{
public:
    // A ficha do interessado e a da venda são de Interessados/Vendas, que enxergam os loteamentos: a
    // partida entrega aqui as funções que as abrem (sem elas, os botões avisam e não abrem nada).
    struct Vizinhos
    {
        // Abre a ficha de um interessado novo, modal sobre o pai; o id do interessado salvo (0 sem)
        std::function<int(QWidget *pai)> novoInteressado;
        // Abre a venda do lote, modal sobre o pai: uma nova (idVenda 0) com o valor, ou a existente
        std::function<void(QWidget *pai, int idImovel, double valor, qint64 idVenda)> abrirVenda;
        std::function<QString(qint64 idVenda)> tituloDaVenda;
        std::function<QString(const QString &etapa)> nomeDaEtapa;
    };
    static void definirVizinhos(Vizinhos vizinhos);

    // Os prazos da conversão do DWG: para começar, para terminar, para morrer depois de morto, e quanto
    // esperar antes de mostrar o progresso (ms; também o da gravação da planilha)
    struct LimitesDaConversao
    {
        int inicioMs = 5000;
        int totalMs = 300000;
        int morteMs = 3000;
        int mostrarMs = 300;
    };
    static void definirLimitesDaConversao(const LimitesDaConversao &limites);
    static LimitesDaConversao limitesDaConversao();

    static bool ehLoteamento(int idGrupo);
    static bool podeAlterarImoveis(QWidget *pai);
    static bool abrirLote(QWidget *pai, int idImovel, int idGrupo, bool paraAlterar);
    static bool abrirFichaDoLote(QWidget *pai, Loteamentos::Lote &lote, bool paraAlterar);
    static void abrirPlanta(QWidget *pai, int idGrupo);
    static bool importarLotes(QWidget *pai, int idGrupo);
    static bool importarDesenho(QWidget *pai, int idGrupo);
    static bool limparDesenho(QWidget *pai, int idGrupo);
    static bool limparTudo(QWidget *pai, int idGrupo);
    static bool temAlgoParaLimpar(int idGrupo);

    // A planilha lida do arquivo: UTF-16 ou UTF-32 quando a marca do começo o diz, UTF-8 (sem a marca do começo), ou
    // Latin-1 quando não é UTF-8 válido
    static QString textoDaPlanilha(const QByteArray &bytes);
    // Espera, com o andamento à vista (modal sobre o pai, "Cancelar" pede ao trabalho para parar e mostra
    // `cancelando`), o trabalho que `comecar` põe para andar fora da linha da janela: a janela segue pintando e
    // respondendo. `comecar` recebe o dono do trabalho (a caixa do andamento), o que chamar ao andar (0 a 100) e
    // ao terminar, e devolve o andamento dele (nulo quando já terminou). Verdadeiro quando o trabalho terminou sem
    // ninguém cancelar
    using ComecarTrabalho = std::function<std::shared_ptr<TrabalhoDeFundo::Andamento>(QObject *dono, std::function<void(int porcento)> aoAndar,
                                                                                      std::function<void()> aoTerminar)>;
    static bool esperarComAndamento(QWidget *pai, const QString &titulo, const QString &rotulo, const QString &cancelando,
                                    const ComecarTrabalho &comecar);
    // A planilha já lida, gravada fora da linha da janela com o andamento à vista ("Cancelar" para e nada fica);
    // volta com o fim da gravação
    static Loteamentos::ImportacaoDaPlanilha gravarPlanilha(QWidget *pai, int idGrupo, const QString &texto, int idProprietario);
    // O mesmo para o documento de contornos (o arquivo do tarvelo ou o que o diálogo do DXF monta)
    static Loteamentos::ImportacaoDoDesenho gravarDesenho(QWidget *pai, int idGrupo, const QByteArray &dados);
    // Converte o DWG em pasta/desenho.dxf com o conversor de fora (sem shell: cada argumento inteiro);
    // o caminho do DXF, ou vazio com o motivo em erro (vazio quando não há o que dizer)
    static QString converterDwg(QWidget *pai, const QString &dwg, const QString &pasta, QString *erro);
    // O conversor: TARVELO_DWG2DXF (o caminho do programa) ou o "dwg2dxf" ao lado do programa; vazio sem ele
    static QString conversor();
};

#pragma once

class QWidget;

// As telas e diálogos dos loteamentos, chamados da ficha e da lista de imóveis.
class LoteamentosTela
{
public:
    static bool ehLoteamento(int idGrupo);
    static bool abrirLote(QWidget *pai, int idImovel, int idGrupo, bool paraAlterar);
    static void abrirPlanta(QWidget *pai, int idGrupo);
    static bool importarLotes(QWidget *pai, int idGrupo);
    static bool importarDesenho(QWidget *pai, int idGrupo);
    static bool limparDesenho(QWidget *pai, int idGrupo);
    static bool limparTudo(QWidget *pai, int idGrupo);
    static bool temAlgoParaLimpar(int idGrupo);
};

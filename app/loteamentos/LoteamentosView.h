#pragma once

#include "comuns/TelaBase.h"
#include "loteamentos/Loteamentos.h"

class MapaLotes;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// A tela do loteamento: a planta (ou o desenho) com os lotes na cor da situação, a lista dos lotes com os
// filtros e o resumo, e as ações (planta, planilha, desenho, lotes, marcar na planta).
class LoteamentosView : public TelaBase
{
    Q_OBJECT

public:
    explicit LoteamentosView(QWidget *parent = nullptr);

    void escolherLoteamento(int idGrupo);
    void moverBotoesDaPlanta(QPushButton *extra);
    void novoLoteamento();
    void importarPlanta();
    void importarLotes();
    void marcar(bool ligar);
    void carregarLoteamentos(int idGrupo);
    int idLoteamento() const;
    int loteSelecionado() const;
    void carregarLotes(int idSelecionar);
    void atualizarBotoes();
    void abrirLote(int idImovel);

    MapaLotes *mapaDosLotes() const { return mapa; }

private:
    QLabel *titulo;
    QLabel *rotuloLoteamento;
    QComboBox *comboLoteamento;
    QComboBox *filtroQuadra;
    QComboBox *filtroSituacao;
    QTableWidget *tabela;
    QLabel *resumo;
    QLabel *dica;
    MapaLotes *mapa;
    QPushButton *botaoNovoLoteamento;
    QPushButton *botaoPlanta;
    QPushButton *botaoDesenho;
    QPushButton *botaoLimparDesenho;
    QCheckBox *desenhoDosLotes;
    QPushButton *botaoGirar;
    QPushButton *botaoVerInteira;
    QVBoxLayout *colunaDaPlanta;
    QWidget *colunaDaLista;
    QPushButton *botaoImportarLotes;
    QPushButton *botaoNovoLote;
    QPushButton *botaoAbrirLote;
    QPushButton *botaoMarcar;
    QList<Loteamentos::Lote> lotes;
    bool marcando = false;

    void seguirSelecao();
    void girarPlanta();
    void marcarPonto(double x, double y);
    void recarregarDesenho();
    bool temLugar(const Loteamentos::Lote &l) const;
    void acomodarLista();
};

#pragma once

#include "comuns/Agrupador.h"
#include "comuns/TelaBase.h"

#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;

class ImoveisListaModelo;

// Tela "Imóveis": unidades agrupadas sob prédio, condomínio ou loteamento. As linhas vêm do modelo
// Imoveis em poucas consultas (a tabela compacta dos rótulos), são ordenadas uma vez (chaves do
// agrupador feitas uma vez por linha) e a tabela as lê por um QAbstractTableModel, sem um item nem um
// texto guardado por célula: o texto sai dos rótulos na hora de pintar.
class ImoveisListaView : public TelaBase
{
    Q_OBJECT
public:
    explicit ImoveisListaView(QWidget *parent = nullptr);

    struct Selecao
    {
        bool grupo = false;
        int id = 0;
        int idGrupo = 0;
        bool ativo = true;
    };

    // Uma linha da tabela: o grupo ou a unidade, com o que a seleção, a ordem e a pintura precisam. Os
    // textos não ficam aqui: saem dos rótulos (ou do grupo) na hora de pintar.
    struct Linha
    {
        bool grupo = false;
        int id = 0;
        int idGrupo = 0;
        bool ativo = true;
        bool lote = false;
        bool aberto = false;
        int ordemDoLote = -1;
        int unidade = -1;        // posição nos rótulos
        int doGrupo = -1;        // posição do grupo: o da linha, ou o da unidade dentro dele
        int situacaoDoLote = -1; // posição em Loteamentos::situacoes()
    };

    void carregar();
    void ordenarPor(int coluna);
    void atualizarBotoes();
    bool aberto(int idGrupo, bool fechadoPorPadrao) const;
    void abrirFechar(int idGrupo, bool abrir);
    void abrirFecharTodos(bool abrir);
    Selecao selecionado() const;
    void selecionar(bool grupo, int id);
    void abrirFicha(bool grupo, int id, bool paraAlterar, int idGrupo);

    bool eventFilter(QObject *observado, QEvent *evento) override;

signals:
    // Ao fim de cada recarga da lista
    void listaMudou();

private:
    struct GrupoCarregado
    {
        int id = 0;
        bool loteamento = false;
    };

    void cliqueNaCelula(const QModelIndex &indice);
    void duploClique(const QModelIndex &indice);
    bool naSetinha(int linha) const;
    void inativar();
    void apagar();
    void guardarGrupos() const;

    QSet<int> abertos;
    QSet<int> fechados;
    QList<GrupoCarregado> gruposCarregados;
    int ordemColuna = 0;
    Qt::SortOrder ordemDecrescente = Qt::AscendingOrder;
    QPoint m_ultimoClique;
    // A ordem do português das colunas (sem caixa, números pelo valor)
    Agrupador m_agrupador;

    QLineEdit *m_busca = nullptr;
    QCheckBox *m_inativos = nullptr;
    QTableView *m_tabela = nullptr;
    ImoveisListaModelo *m_modelo = nullptr;
    QLabel *m_contagem = nullptr;
    QPushButton *m_novoImovel = nullptr;
    QPushButton *m_novoGrupo = nullptr;
    QPushButton *m_exibir = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_inativar = nullptr;
    QPushButton *m_excluir = nullptr;
};

#pragma once

#include "comuns/TelaBase.h"

#include <QCollator>
#include <QColor>
#include <QHash>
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
// Imoveis em poucas consultas, são ordenadas uma vez (chaves do agrupador feitas uma vez por linha) e
// a tabela as lê por um QAbstractTableModel, sem um item por célula.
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

    struct Linha
    {
        bool grupo = false;
        int id = 0;
        int idGrupo = 0;
        bool ativo = true;
        bool lote = false;
        bool aberto = false;
        int ordemDoLote = -1;
        QString nome;
        QString tipo;
        QString nomeDoGrupo;
        QString endereco;
        QString proprietarios;
        QString situacao;
        QColor cor;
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
    // O agrupador do português e as chaves dele já feitas, por texto: uma recarga só faz as dos textos novos
    QCollator m_agrupador;
    QHash<QString, int> m_indiceDaChave;
    std::vector<QCollatorSortKey> m_chaves;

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

#pragma once

#include "comuns/TelaBase.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ModeloListaVendas;

// Tela "Vendas": as vendas com intermediação da imobiliária sob um filtro, o total em negociação e as
// comissões a receber; abre a ficha da venda.
class VendasView : public TelaBase
{
    Q_OBJECT
public:
    explicit VendasView(QWidget *parent = nullptr);

    // O id da venda selecionada; 0 sem linha atual ou sem seleção
    qint64 selecionada() const;
    // A ficha da venda num diálogo modal: a venda gravada (id acima de 0), ou uma nova do imóvel, com o
    // valor guardado do lote quando é um lote
    void abrirFicha(qint64 idVenda, int idImovel);

public slots:
    void carregar();

private:
    void novaVenda();
    void atualizarAbrir();

    QComboBox *filtro = nullptr;
    QTableView *tabela = nullptr;
    ModeloListaVendas *modelo = nullptr;
    QLabel *totais = nullptr;
    QPushButton *btAbrir = nullptr;
};

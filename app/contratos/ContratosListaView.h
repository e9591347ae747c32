#pragma once

#include "comuns/TelaBase.h"

class ModeloListaContratos;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Tela "Contratos": a lista dos contratos de locação (os ativos, ou todos) com busca; abre a ficha
// num diálogo, emite documentos, abre as vistorias e os reajustes, encerra, reabre e exclui pela ficha.
class ContratosListaView : public TelaBase
{
    Q_OBJECT
public:
    explicit ContratosListaView(QWidget *parent = nullptr);

    // (Re)lê a tabela do banco, com a busca e "Mostrar também os encerrados"
    void carregar();
    void atualizarBotoes();
    // O contrato da linha atual; 0 sem linha atual ou sem seleção
    int idSelecionado() const;
    bool selecionadoAtivo() const;
    // Seleciona e mostra a linha do contrato; nada quando ele não está na lista
    void selecionar(int id);
    // Abre a ficha num diálogo modal (id 0 = contrato novo)
    void abrirFicha(int id, bool liberar);

private:
    void emitirDocumento();
    void abrirVistorias();
    void encerrarOuReabrir();
    void excluir();
    void abrirReajustes();

    bool m_carregando = false;
    QLineEdit *busca = nullptr;
    QCheckBox *mostrarEncerrados = nullptr;
    QTableView *tabela = nullptr;
    ModeloListaContratos *modelo = nullptr;
    QLabel *contagem = nullptr;
    QPushButton *btNovo = nullptr;
    QPushButton *btExibir = nullptr;
    QPushButton *btAlterar = nullptr;
    QPushButton *btExcluir = nullptr;
    QPushButton *btDocumento = nullptr;
    QPushButton *btVistoria = nullptr;
    QPushButton *btEncerrar = nullptr;
    QPushButton *btReajustes = nullptr;
};

#pragma once

#include "lancamentos/ItensDeCobranca.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTableWidget;

// A página "Itens de cobrança" das configurações: a lista de todos os itens, ativos ou não, com
// incluir, alterar o nome e as marcas, desativar e reativar. Grava sozinha, pelo catálogo (módulo
// "configuracoes"); não participa do "Salvar" da ficha.
class ItensCobrancaConfig : public QWidget
{
    Q_OBJECT
public:
    explicit ItensCobrancaConfig(QWidget *parent = nullptr);

    // Lê a lista de novo, ficando na mesma linha
    void carregar();
    void atualizarBotoes();
    void ativarDesativar();
    // O diálogo do item: o novo ou o da linha atual
    void editar(bool novo);

private:
    bool linhaValida() const;

    QTableWidget *m_tabela = nullptr;
    QPushButton *m_novo = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_desativar = nullptr;
    QList<ItensCobranca::Item> m_itens; // a linha i da tabela é o item i
};

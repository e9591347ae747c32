/*
 * Declares a screen and the table model it points to. The model owns the rows in a vector and
 * answers Qt's table queries, while the screen offers loading, selection and portal actions.
 */
#pragma once

#include "chamados/Chamados.h"
#include "comuns/TelaBase.h"

#include <QAbstractTableModel>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// As linhas da lista de chamados; os textos das células são feitos na hora de pintar
class ModeloChamados : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void definir(std::vector<Chamados::Linha> linhas);
    // Returns a reference to the model's own vector, not a copy, so it must not outlive the model.
    const std::vector<Chamados::Linha> &linhas() const { return m_linhas; }

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    // No default for `papel`, unlike the Qt base: calls through a ModeloChamados pointer must pass
    // the role.
    QVariant data(const QModelIndex &indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

private:
    std::vector<Chamados::Linha> m_linhas;
};

// Tela "Chamados": os pedidos de conserto nos imóveis.
class ChamadosView : public TelaBase
{
    Q_OBJECT
public:
    explicit ChamadosView(QWidget *parent = nullptr);

    void carregar();
    qint64 selecionado() const;
    void abrirFicha(qint64 id);
    void buscarDoPortal(bool pedidaPeloUsuario);
    void darAcessoAoPortal();

private:
    void atualizarBotoes();

    // These pointers start null, so they must be assigned before use.
    QComboBox *m_filtro = nullptr;
    QTableView *m_tabela = nullptr;
    ModeloChamados *m_modelo = nullptr;
    QLabel *m_contador = nullptr;
    QPushButton *m_abrir = nullptr;
};

#pragma once

#include "lancamentos/Lancamentos.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Gerar o mês": as propostas da competência para conferir, marcadas; o vencimento das cotas.
class GerarMesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GerarMesDialog(const QString &competencia, QWidget *parent = nullptr);

    // Grava a escolha do vencimento das cotas e refaz a lista, tudo marcado de novo
    void preencher();
    const QList<Lancamentos::Proposta> &propostas() const { return m_propostas; }
    // As propostas marcadas, na ordem das linhas
    QList<Lancamentos::Proposta> marcadas() const;
    void atualizarContagem();

private:
    QString m_competencia;
    QList<Lancamentos::Proposta> m_propostas;
    QRadioButton *m_seguinte = nullptr;
    QRadioButton *m_proprio = nullptr;
    QTableWidget *m_tabela = nullptr;
    QLabel *m_contagem = nullptr;
    QPushButton *m_lancar = nullptr;
};

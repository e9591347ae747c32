#pragma once

#include <QWidget>

// As contas de recebimento de um grupo (a imobiliária é o grupo 0), com os botões de cada uma.
class ContasRecebimentoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ContasRecebimentoWidget(int idGrupo, QWidget *parent = nullptr);

signals:
    void mudou();

private:
    int m_idGrupo;
};

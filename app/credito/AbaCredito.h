#pragma once

#include <QWidget>

// A aba "Crédito" da ficha da pessoa: as consultas de crédito guardadas e uma consulta nova.
class AbaCredito : public QWidget
{
    Q_OBJECT
public:
    explicit AbaCredito(QWidget *parent = nullptr);

    // A pessoa cujas consultas a aba mostra (recarrega na hora)
    void definirPessoa(int idPessoa);

private:
    int m_idPessoa = 0;
};

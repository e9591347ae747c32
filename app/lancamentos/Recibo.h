#pragma once

class QWidget;

// O recibo em PDF de um lançamento recebido e a fatura do mês do grupo do lançamento.
class Recibo
{
public:
    static void emitir(QWidget *parent, int idLancamento);
    static void emitirFatura(QWidget *parent, int idLancamento);
};

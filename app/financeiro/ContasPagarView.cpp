#include "financeiro/ContasPagarView.h"

#include "lancamentos/Lancamentos.h"

#include <QTableWidgetItem>

QString ContasPagarView::dinheiro(double valor) { return Lancamentos::dinheiro(valor); }

QTableWidgetItem *ContasPagarView::itemDeTabela(const QString &texto, bool alinhado)
{
    auto *item = new QTableWidgetItem(texto);
    if (alinhado)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

ContasPagarView::ContasPagarView(QWidget *parent)
    : TelaBase(parent),
      m_mes(QDate::currentDate().addDays(1 - QDate::currentDate().day()))
{
}

void ContasPagarView::carregar() {}
void ContasPagarView::atualizarBotoes() {}
void ContasPagarView::mudarMes(int meses) { m_mes = m_mes.addMonths(meses); }
int ContasPagarView::idSelecionado() const { return 0; }
void ContasPagarView::editar(int) {}
void ContasPagarView::pagar() {}
void ContasPagarView::desfazer() {}
void ContasPagarView::comprovante() {}
void ContasPagarView::excluir() {}

#include "financeiro/RepassesView.h"

RepassesView::RepassesView(QWidget *parent)
    : TelaBase(parent),
      m_mes(QDate::currentDate().addDays(1 - QDate::currentDate().day()))
{
}

void RepassesView::carregar() {}
void RepassesView::atualizarBotoes() {}
QString RepassesView::competencia() const { return m_mes.toString(QStringLiteral("yyyy-MM")); }
void RepassesView::mudarMes(int meses) { m_mes = m_mes.addMonths(meses); }
int RepassesView::linhaSelecionada() const { return -1; }
void RepassesView::editarDescontos() {}
void RepassesView::repassar() {}
void RepassesView::desfazer() {}
void RepassesView::extrato() {}
void RepassesView::mandarExtrato(int) {}
void RepassesView::comissoes() {}

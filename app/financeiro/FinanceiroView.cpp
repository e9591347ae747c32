#include "financeiro/FinanceiroView.h"

#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "financeiro/ContasPagarView.h"
#include "financeiro/FluxoCaixaView.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

FinanceiroView::FinanceiroView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->addWidget(criarTituloTela(QStringLiteral("Financeiro"), this));

    m_abas = new QTabWidget(this);
    m_abas->setObjectName(QStringLiteral("abas"));
    lay->addWidget(m_abas, 1);

    m_contas = new ContasPagarView(m_abas);
    embutirTela(m_contas);
    m_abas->addTab(m_contas, QStringLiteral("Contas a pagar"));

    m_fluxo = new FluxoCaixaView(m_abas);
    embutirTela(m_fluxo);
    m_abas->addTab(m_fluxo, QStringLiteral("Fluxo de caixa"));

    // O fluxo de caixa é lido de novo a cada vez que a aba dele é escolhida; a volta às contas não recarrega
    connect(m_abas, &QTabWidget::currentChanged, this, [this](int) {
        if (m_abas->currentWidget() == m_fluxo)
            m_fluxo->carregar();
    });
    TecladoDaTela::preparar(this);
}

bool FinanceiroView::podeSair() { return m_contas->podeSair() && m_fluxo->podeSair(); }

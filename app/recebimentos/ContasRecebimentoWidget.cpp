#include "recebimentos/ContasRecebimentoWidget.h"

#include "comuns/TelaIndisponivel.h"

#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: a lista e os botões das contas chegam com o recebimento de pagamentos.
ContasRecebimentoWidget::ContasRecebimentoWidget(int idGrupo, QWidget *parent)
    : QWidget(parent), m_idGrupo(idGrupo)
{
    auto *lay = new QVBoxLayout(this);
    auto *texto = new QLabel(TelaIndisponivel::texto(), this);
    texto->setWordWrap(true);
    lay->addWidget(texto);
    lay->addStretch();
}

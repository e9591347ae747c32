#include "recebimentos/BaixaAutomaticaDialog.h"

#include "comuns/TelaIndisponivel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Ponto de extensão: a ligação com o serviço de recebimentos chega com a baixa automática.
BaixaAutomaticaDialog::BaixaAutomaticaDialog(int idConta, QWidget *parent)
    : QDialog(parent), m_idConta(idConta)
{
    setWindowTitle(QStringLiteral("Baixa automática"));
    auto *lay = new QVBoxLayout(this);
    auto *texto = new QLabel(TelaIndisponivel::texto(), this);
    texto->setWordWrap(true);
    lay->addWidget(texto);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(fechar, 0, Qt::AlignRight);
}

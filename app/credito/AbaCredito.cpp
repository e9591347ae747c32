#include "credito/AbaCredito.h"

#include "comuns/TelaIndisponivel.h"

#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: as consultas de crédito chegam com o subsistema de crédito.
AbaCredito::AbaCredito(QWidget *parent)
    : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    auto *aviso = new QLabel(TelaIndisponivel::texto(), this);
    aviso->setObjectName(QStringLiteral("avisoIndisponivel"));
    aviso->setWordWrap(true);
    lay->addWidget(aviso);
    lay->addStretch();
}

void AbaCredito::definirPessoa(int idPessoa) { m_idPessoa = idPessoa; }

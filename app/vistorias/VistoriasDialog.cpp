#include "vistorias/VistoriasDialog.h"

#include "comuns/TelaIndisponivel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: a tela chega com as vistorias.
VistoriasDialog::VistoriasDialog(QWidget *parent, int)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Vistorias"));
    auto *coluna = new QVBoxLayout(this);
    auto *aviso = new QLabel(TelaIndisponivel::texto(), this);
    aviso->setWordWrap(true);
    coluna->addWidget(aviso);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    coluna->addWidget(botoes);
}

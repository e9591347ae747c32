#include "comum/avisos/TesteAvisoDialog.h"

// Provisório: o diálogo chega com os avisos.
TesteAvisoDialog::TesteAvisoDialog(const TesteAviso::Produto &produto, const QString &, const QString &, QWidget *parent)
    : QDialog(parent), m_produto(produto)
{
    setWindowTitle(QStringLiteral("Teste dos avisos"));
}
TesteAvisoDialog::~TesteAvisoDialog() = default;

/*
 * Builds the decimal fields and form layouts shared by the property sheets, and selects combo
 * items by their stored data.
 */
#include "imoveis/CamposDaFicha.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace CamposDaFicha {

QDoubleSpinBox *novoDecimal(QWidget *pai, double maximo, int casas, const QString &sufixo, int larguraMax)
{
    auto *s = new QDoubleSpinBox(pai);
    s->setRange(0, maximo);
    s->setDecimals(casas);
    s->setSuffix(sufixo);
    if (larguraMax > 0)
        s->setMaximumWidth(larguraMax);
    return s;
}

QFormLayout *novoForm()
{
    auto *f = new QFormLayout;
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return f;
}

void selecionarPorDado(QComboBox *combo, const QVariant &dado)
{
    const int i = combo->findData(dado);
    // findData() gives -1 when nothing matches; on an empty combo, index 0 selects nothing.
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace CamposDaFicha

#include "comuns/SufixoDaContagem.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <functional>

namespace {

template <class Campo>
void ligarEm(Campo *campo, const QString &singular, const QString &plural, const std::function<bool()> &ehUm)
{
    const auto acertar = [campo, singular, plural, ehUm]() {
        const QString sufixo = ehUm() ? singular : plural;
        if (campo->suffix() != sufixo)
            campo->setSuffix(sufixo);
    };
    acertar();
    QObject::connect(campo, &Campo::valueChanged, campo, acertar);
    // A carga de uma ficha põe o valor com os sinais do campo bloqueados: o texto refeito avisa assim mesmo
    if (auto *linha = campo->template findChild<QLineEdit *>())
        QObject::connect(linha, &QLineEdit::textChanged, campo, acertar);
}

} // namespace

namespace SufixoDaContagem {

void ligar(QSpinBox *campo, const QString &singular, const QString &plural)
{
    ligarEm(campo, singular, plural, [campo]() { return campo->value() == 1; });
}

void ligar(QDoubleSpinBox *campo, const QString &singular, const QString &plural)
{
    // O valor como aparece, nas casas do campo: 1,0 é um; 1,5 já não é
    ligarEm(campo, singular, plural, [campo]() {
        const double escala = std::pow(10.0, campo->decimals());
        return std::llround(campo->value() * escala) == std::llround(escala);
    });
}

} // namespace SufixoDaContagem

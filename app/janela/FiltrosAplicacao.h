#pragma once

#include <QObject>

// A roda do mouse sobre uma caixa de escolha ou campo numérico sem foco rola a página,
// nunca muda o valor.
class RodaDoMouse : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override;
};

// Célula de tabela com texto cortado mostra o texto inteiro na dica.
class TextoCortado : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override;
};

/*
 * Draws an arrow button as a filled triangle over the normal push button, and builds the month
 * navigation row from two of them with a label between.
 */
#include "condominio/BotaoSeta.h"

#include <QBoxLayout>
#include <QLabel>

#include <QPainter>
#include <QPainterPath>

// A value other than Direita becomes Esquerda, so painting has just two cases to handle.
BotaoSeta::BotaoSeta(QWidget *parent, int direcao)
    : QPushButton(parent), m_direcao(direcao == Direita ? Direita : Esquerda)
{
    setFixedWidth(36);
}

void BotaoSeta::paintEvent(QPaintEvent *evento)
{
    // The base class paints first and ends its own painter; painting it later would cover the
    // triangle.
    QPushButton::paintEvent(evento);

    // Uns 9 px de largura, centrado; na cor do texto do botão (a apagada quando desabilitado)
    const double largura = 9;
    const double altura = 10;
    // QRectF keeps half pixels that QRect::center would round: at width 36 the centre is 18 and
    // the triangle runs from 13.5 to 22.5.
    const QPointF centro = QRectF(rect()).center();
    const double x0 = centro.x() - largura / 2;
    const double x1 = centro.x() + largura / 2;
    QPainterPath triangulo;
    if (m_direcao == Direita) {
        triangulo.moveTo(x0, centro.y() - altura / 2);
        triangulo.lineTo(x1, centro.y());
        triangulo.lineTo(x0, centro.y() + altura / 2);
    } else {
        triangulo.moveTo(x1, centro.y() - altura / 2);
        triangulo.lineTo(x0, centro.y());
        triangulo.lineTo(x1, centro.y() + altura / 2);
    }
    triangulo.closeSubpath();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawPath(triangulo);
}

BotaoSeta::SetasDoMes BotaoSeta::criarSetasDoMes(QWidget *pai, QBoxLayout *linha)
{
    SetasDoMes s;
    s.anterior = new BotaoSeta(pai, Esquerda);
    s.anterior->setObjectName(QStringLiteral("mesAnterior"));
    // Overrides the 36 set by the constructor.
    s.anterior->setFixedWidth(34);
    s.anterior->setToolTip(QStringLiteral("Mês anterior"));
    s.rotulo = new QLabel(pai);
    s.rotulo->setObjectName(QStringLiteral("rotuloMes"));
    s.rotulo->setAlignment(Qt::AlignCenter);
    s.rotulo->setMinimumWidth(150);
    s.rotulo->setStyleSheet(QStringLiteral("font-weight: 600;"));
    s.proximo = new BotaoSeta(pai, Direita);
    s.proximo->setObjectName(QStringLiteral("proximoMes"));
    s.proximo->setFixedWidth(34);
    s.proximo->setToolTip(QStringLiteral("Próximo mês"));
    linha->addWidget(s.anterior);
    linha->addWidget(s.rotulo);
    linha->addWidget(s.proximo);
    return s;
}

#include "comuns/FocoVisivel.h"

#include "comuns/EstiloDasAbas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/Tema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Das cores da paleta, a que mais se destaca da cor dada
QColor maisDistante(const QPalette &paleta, const QColor &de, std::initializer_list<QPalette::ColorRole> papeis)
{
    QColor melhor = paleta.color(QPalette::Active, *papeis.begin());
    double maior = 0;
    for (const QPalette::ColorRole papel : papeis) {
        const QColor c = paleta.color(QPalette::Active, papel);
        const double r = Tema::contraste(c, de);
        if (r > maior) {
            maior = r;
            melhor = c;
        }
    }
    return melhor;
}

// Duas linhas: 2 px na cor de texto que mais se destaca do fundo e, por dentro, 1 px na cor que mais se
// destaca dela. Onde o fundo tem meio-tom (a face dos botões de vários temas, com o degradê), uma das duas
// sempre aparece.
void desenharAnel(QPainter *p, const QRect &r, const QPalette &paleta, const QColor &fundo)
{
    if (r.width() < 6 || r.height() < 6)
        return;
    const QColor fora = maisDistante(paleta, fundo, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                                     QPalette::HighlightedText});
    const QColor dentro = maisDistante(paleta, fora, {QPalette::Window, QPalette::Base, QPalette::ButtonText,
                                                      QPalette::WindowText, QPalette::HighlightedText});
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setBrush(Qt::NoBrush);
    QPen caneta(fora, 2);
    caneta.setJoinStyle(Qt::MiterJoin);
    p->setPen(caneta);
    // A caneta de 2 px fica toda dentro do retângulo
    p->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    caneta.setColor(dentro);
    caneta.setWidth(1);
    p->setPen(caneta);
    p->drawRect(QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5));
    p->restore();
}

// O fundo sobre o qual a marca do foco é desenhada
QColor fundoDoFoco(const QStyleOption *opcao, const QWidget *widget)
{
    if (const auto *f = qstyleoption_cast<const QStyleOptionFocusRect *>(opcao); f && f->backgroundColor.isValid()
                                                                                   && f->backgroundColor.alpha() > 0)
        return f->backgroundColor;
    if (const auto *b = qobject_cast<const QPushButton *>(widget); b && !b->isFlat())
        return opcao->palette.color(QPalette::Button);
    return opcao->palette.color(QPalette::Window);
}

} // namespace

FocoVisivel::FocoVisivel(QStyle *base)
    : QProxyStyle(base)
{
}

void FocoVisivel::drawPrimitive(PrimitiveElement elemento, const QStyleOption *opcao, QPainter *p,
                                const QWidget *widget) const
{
    if (elemento == PE_FrameFocusRect) {
        // Sempre que há o foco, não só depois de uma tecla: o controle focado à vista em qualquer tema.
        // O do botão sai no desenho do botão.
        if (!qobject_cast<const QPushButton *>(widget))
            desenharAnel(p, opcao->rect, opcao->palette, fundoDoFoco(opcao, widget));
        return;
    }
    QProxyStyle::drawPrimitive(elemento, opcao, p, widget);
    if (elemento == PE_FrameLineEdit && (opcao->state & State_HasFocus) && (opcao->state & State_Enabled))
        desenharAnel(p, opcao->rect, opcao->palette, opcao->palette.color(QPalette::Base));
}

void FocoVisivel::drawControl(ControlElement elemento, const QStyleOption *opcao, QPainter *p,
                              const QWidget *widget) const
{
    // A letra da tecla Alt do botão sai sublinhada, sem mudar a legenda dele
    if (elemento == CE_PushButtonLabel) {
        const QChar letra = TecladoDaTela::letraDoBotao(widget);
        const auto *botao = qstyleoption_cast<const QStyleOptionButton *>(opcao);
        if (!letra.isNull() && botao && QKeySequence::mnemonic(botao->text).isEmpty()) {
            QStyleOptionButton comLetra(*botao);
            comLetra.text = TecladoDaTela::comLetraSublinhada(botao->text, letra);
            QProxyStyle::drawControl(elemento, &comLetra, p, widget);
            return;
        }
    }
    QProxyStyle::drawControl(elemento, opcao, p, widget);
    if (elemento == CE_PushButton && (opcao->state & State_HasFocus) && (opcao->state & State_Enabled)) {
        QStyleOptionFocusRect foco;
        foco.QStyleOption::operator=(*opcao);
        foco.rect = subElementRect(SE_PushButtonFocusRect, opcao, widget);
        desenharAnel(p, foco.rect, opcao->palette, fundoDoFoco(&foco, widget));
    }
}

void FocoVisivel::drawComplexControl(ComplexControl controle, const QStyleOptionComplex *opcao, QPainter *p,
                                     const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(controle, opcao, p, widget);
    if ((controle == CC_ComboBox || controle == CC_SpinBox) && (opcao->state & State_HasFocus)
        && (opcao->state & State_Enabled)) {
        const QColor fundo = opcao->palette.color(controle == CC_SpinBox ? QPalette::Base : QPalette::Button);
        desenharAnel(p, opcao->rect, opcao->palette, fundo);
    }
}

void FocoVisivel::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Quem anda com Tab ficava preso célula a célula nas tabelas das telas que não passam por TecladoDaTela,
    // e nas caixas de várias linhas (o Tab escrevia uma tabulação)
    if (auto *v = qobject_cast<QAbstractItemView *>(widget))
        v->setTabKeyNavigation(false);
    TecladoDaTela::prepararCaixaDeTexto(widget);
    // Os diálogos do programa ganham as teclas Alt+letra dos botões, como as telas de lista. As caixas de
    // mensagem ficam de fora (nelas a letra sozinha já aperta o botão que tem tecla) e os diálogos prontos do
    // Qt também (os botões deles já trazem as suas)
    if (widget->isWindow() && qobject_cast<QDialog *>(widget) && !qobject_cast<QMessageBox *>(widget)) {
        const QByteArray classe = widget->metaObject()->className();
        if (!classe.startsWith('Q') || classe == "QDialog")
            TecladoDaTela::prepararAoMostrar(widget);
    }
}

void FocoVisivel::usarNaAplicacao()
{
    // O estilo instalado por aqui some quando outro toma o lugar dele: então volta
    static QPointer<QStyle> instalado;
    if (instalado && QApplication::instance())
        return;
    auto *estilo = new FocoVisivel(new EstiloDasAbas(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setStyle(estilo);
    instalado = estilo;
}

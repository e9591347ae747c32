#include "comuns/FocoVisivel.h"

#include "comuns/EstiloDasAbas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/Tema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Das cores da paleta, a que mais se destaca da cor dada. A transparente não conta (o "background:
// transparent" da folha de estilo do botão do menu deixa a cor da janela transparente na paleta dele): ela não
// desenha nada
QColor maisDistante(const QPalette &paleta, const QColor &de, std::initializer_list<QPalette::ColorRole> papeis)
{
    QColor melhor = paleta.color(QPalette::Active, *papeis.begin());
    double maior = 0;
    for (const QPalette::ColorRole papel : papeis) {
        const QColor c = paleta.color(QPalette::Active, papel);
        if (c.alpha() < 255)
            continue;
        const double r = Tema::contraste(c, de);
        if (r > maior) {
            maior = r;
            melhor = c;
        }
    }
    return melhor;
}

// O botão de ferramenta com o foco que está sendo desenhado (AnelDepois) e se o desenho dele já trouxe o anel
const QWidget *g_vigiado = nullptr;
bool g_anelFeito = false;
// Dentro do desenho do botão pelo próprio FocoVisivel, que põe o anel no fim (drawControl)
int g_desenhandoBotao = 0;

// Duas linhas: 2 px na cor de texto que mais se destaca do fundo e, por dentro, 1 px na cor que mais se
// destaca dela. Onde o fundo tem meio-tom (a face dos botões de vários temas, com o degradê), uma das duas
// sempre aparece.
void desenharAnel(QPainter *p, const QRect &r, const QPalette &paleta, const QColor &fundo, const QWidget *widget)
{
    if (r.width() < 6 || r.height() < 6)
        return;
    if (widget && widget == g_vigiado)
        g_anelFeito = true;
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
    QColor fundo = opcao->palette.color(QPalette::Window);
    if (const auto *b = qobject_cast<const QPushButton *>(widget); b && !b->isFlat())
        fundo = opcao->palette.color(QPalette::Button);
    // O botão de fundo transparente (pela folha de estilo) está sobre a janela
    if (fundo.alpha() < 255 && widget)
        fundo = widget->window()->palette().color(QPalette::Window);
    return fundo;
}

// O botão com folha de estilo própria (os do menu de cima, os cartões do início) é desenhado pela folha, que sem
// a borda nativa não chama a marca do foco do estilo, e a barra de abas não a desenha: com o foco e sem o anel no
// desenho, o anel vem por cima, depois dele
class AnelDepois final : public QObject
{
public:
    using QObject::QObject;

    static AnelDepois *instancia()
    {
        static QPointer<AnelDepois> unica;
        if (!unica)
            unica = new AnelDepois(qApp);
        return unica;
    }

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() != QEvent::Paint || g_vigiado)
            return false;
        auto *w = qobject_cast<QWidget *>(alvo);
        if (!w || !w->hasFocus() || !w->isEnabled())
            return false;
        g_vigiado = w;
        g_anelFeito = false;
        // Pelo caminho de sempre, com os outros filtros do controle (a guarda da tecla Alt do botão): este, já
        // vigiando, deixa passar
        QCoreApplication::sendEvent(alvo, evento);
        g_vigiado = nullptr;
        if (!g_anelFeito) {
            QPainter p(w);
            QStyleOption opcao;
            opcao.initFrom(w);
            // Na barra de abas, em volta da aba atual (a que as setas trocam)
            QRect onde = w->rect();
            if (const auto *abas = qobject_cast<const QTabBar *>(w); abas && abas->currentIndex() >= 0)
                onde = abas->tabRect(abas->currentIndex());
            desenharAnel(&p, onde, w->palette(), fundoDoFoco(&opcao, w), nullptr);
        }
        return true;
    }
};

// O anel em volta de uma lista, tabela ou caixa de várias linhas com o foco: a marca do item atual, a única
// que as listas desenham, não aparece na lista vazia nem na que ainda não tem linha atual, e numa célula só quase
// não se vê; a caixa de texto só mostra o cursor. Uma moldura por cima da área, só na borda (o resto deixa ver o
// que há nela) e transparente para o mouse, à vista enquanto a área tem o foco
class AnelDaArea final : public QWidget
{
public:
    static constexpr int kLargura = 3;

    explicit AnelDaArea(QAbstractScrollArea *area)
        : QWidget(area), m_area(area)
    {
        setObjectName(QLatin1String(kNome));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        area->installEventFilter(this);
        acertar();
    }

    static void ligar(QWidget *widget)
    {
        auto *area = qobject_cast<QAbstractScrollArea *>(widget);
        const bool lista = qobject_cast<QAbstractItemView *>(widget) && !qobject_cast<QHeaderView *>(widget);
        const bool texto = qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget);
        if (area && (lista || texto) && !area->findChild<QObject *>(QLatin1String(kNome), Qt::FindDirectChildrenOnly))
            new AnelDaArea(area);
    }

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (alvo == m_area) {
            switch (evento->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::EnabledChange:
            case QEvent::ChildAdded: // uma barra de rolagem nova por cima
                acertar();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        desenharAnel(&p, rect(), m_area->palette(), m_area->palette().color(QPalette::Base), nullptr);
    }

private:
    static constexpr const char *kNome = "tarveloAnelDaArea";

    void acertar()
    {
        // A lista de um menu que se abre (a de uma caixa de escolha, a do calendário) já é o que está à vista
        const bool mostrar = m_area->hasFocus() && m_area->isEnabled() && m_area->window()->windowType() != Qt::Popup;
        if (!mostrar) {
            hide();
            return;
        }
        if (geometry() != m_area->rect()) {
            setGeometry(m_area->rect());
            setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(kLargura, kLargura, -kLargura, -kLargura))));
        }
        show();
        raise();
    }

    QAbstractScrollArea *const m_area;
};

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
        // O do botão desenhado aqui sai no fim do desenho do botão; o do botão com folha de estilo, aqui.
        if (!g_desenhandoBotao || !qobject_cast<const QPushButton *>(widget))
            desenharAnel(p, opcao->rect, opcao->palette, fundoDoFoco(opcao, widget), widget);
        return;
    }
    QProxyStyle::drawPrimitive(elemento, opcao, p, widget);
    if (elemento == PE_FrameLineEdit && (opcao->state & State_HasFocus) && (opcao->state & State_Enabled))
        desenharAnel(p, opcao->rect, opcao->palette, opcao->palette.color(QPalette::Base), widget);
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
    if (elemento == CE_PushButton)
        ++g_desenhandoBotao;
    QProxyStyle::drawControl(elemento, opcao, p, widget);
    if (elemento != CE_PushButton)
        return;
    --g_desenhandoBotao;
    if ((opcao->state & State_HasFocus) && (opcao->state & State_Enabled)) {
        QStyleOptionFocusRect foco;
        foco.QStyleOption::operator=(*opcao);
        foco.rect = subElementRect(SE_PushButtonFocusRect, opcao, widget);
        desenharAnel(p, foco.rect, opcao->palette, fundoDoFoco(&foco, widget), widget);
    }
}

void FocoVisivel::drawComplexControl(ComplexControl controle, const QStyleOptionComplex *opcao, QPainter *p,
                                     const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(controle, opcao, p, widget);
    if ((controle == CC_ComboBox || controle == CC_SpinBox) && (opcao->state & State_HasFocus)
        && (opcao->state & State_Enabled)) {
        const QColor fundo = opcao->palette.color(controle == CC_SpinBox ? QPalette::Base : QPalette::Button);
        desenharAnel(p, opcao->rect, opcao->palette, fundo, widget);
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
    // O botão desenhado pela folha de estilo ou por conta própria (os cartões do início) e a barra de abas não
    // desenham a marca do foco: o anel vem depois, por cima
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QTabBar *>(widget))
        widget->installEventFilter(AnelDepois::instancia());
    AnelDaArea::ligar(widget);
    // A área de rolagem não mostra o foco (o que se vê é o que está dentro dela): o Tab não para nela, vai
    // direto aos controles de dentro, e ela rola até o que ganhou o foco
    if (auto *area = qobject_cast<QScrollArea *>(widget); area && (area->focusPolicy() & Qt::TabFocus))
        area->setFocusPolicy(Qt::ClickFocus);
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
    // O controle que ganha o foco pelo teclado dentro de uma área de rolagem (o "Sair" no fim do menu, vindo
    // da barra de status) entra à vista: a área só rola sozinha quando o Tab sai de um controle de dentro dela.
    // O clique fica como está: o que se clica já está à vista
    QObject::connect(qApp, &QApplication::focusChanged, estilo, [](QWidget *, QWidget *agora) {
        if (!agora || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        for (QWidget *w = agora->parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(agora))
                area->ensureWidgetVisible(agora, 0, 0);
    });
}

#include "comuns/TecladoDaTela.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

const char *const kLetra = "tarveloTeclaAlt";
const char *const kTabDaCaixa = "tarveloTabDaCaixa";
const char *const kAoMostrar = "tarveloTecladoAoMostrar";
const char *const kGuarda = "tarveloGuardaDasTeclas";

bool letraDeTecla(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QKeySequence teclaDa(QChar letra) { return QKeySequence(QStringLiteral("Alt+") + letra.toUpper()); }

// A página (de um QStackedWidget, como as abas) em que o botão está, a de fora quando há páginas dentro de
// páginas; nula fora delas. Botões de páginas diferentes nunca estão à vista juntos: podem ter a mesma letra.
const QWidget *paginaDe(const QWidget *botao, const QWidget *tela)
{
    const QWidget *pagina = nullptr;
    for (const QWidget *w = botao->parentWidget(); w && w != tela; w = w->parentWidget())
        if (qobject_cast<const QStackedWidget *>(w->parentWidget()))
            pagina = w;
    return pagina;
}

// A legenda trocada depois (setText) leva junto a tecla do botão: ela volta antes de o botão ser desenhado
// de novo, e a letra continua a mesma
class GuardaDasTeclas final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        switch (evento->type()) {
        case QEvent::Paint:
        case QEvent::Show:
        case QEvent::EnabledChange:
            if (auto *b = qobject_cast<QAbstractButton *>(alvo)) {
                const QChar letra = TecladoDaTela::letraDoBotao(b);
                if (!letra.isNull() && b->shortcut() != teclaDa(letra))
                    b->setShortcut(teclaDa(letra));
            }
            break;
        default:
            break;
        }
        return false;
    }
};

// O Ctrl+Tab numa caixa de várias linhas escreveria uma tabulação: ele segue para quem a contém (as abas)
class TabDaCaixa final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if ((tecla->key() != Qt::Key_Tab && tecla->key() != Qt::Key_Backtab) || !(tecla->modifiers() & Qt::ControlModifier))
            return false;
        tecla->ignore();
        return true;
    }
};

// Prepara a janela de novo cada vez que ela aparece
class AoMostrar final : public QObject
{
public:
    explicit AoMostrar(QWidget *janela)
        : QObject(janela)
    {
        setObjectName(QLatin1String(kAoMostrar));
        janela->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && alvo == parent())
            TecladoDaTela::preparar(static_cast<QWidget *>(alvo));
        return false;
    }
};

} // namespace

void TecladoDaTela::prepararCaixaDeTexto(QWidget *caixa)
{
    if (auto *texto = qobject_cast<QTextEdit *>(caixa))
        texto->setTabChangesFocus(true);
    else if (auto *simples = qobject_cast<QPlainTextEdit *>(caixa))
        simples->setTabChangesFocus(true);
    else
        return;
    if (caixa->property(kTabDaCaixa).toBool())
        return;
    caixa->setProperty(kTabDaCaixa, true);
    caixa->installEventFilter(new TabDaCaixa(caixa));
}

void TecladoDaTela::prepararAoMostrar(QWidget *janela)
{
    if (!janela || janela->findChild<QObject *>(QLatin1String(kAoMostrar), Qt::FindDirectChildrenOnly))
        return;
    new AoMostrar(janela);
    if (janela->isVisible())
        preparar(janela);
}

QChar TecladoDaTela::escolherLetra(const QString &legenda, const QSet<QChar> &usadas)
{
    // As iniciais das palavras primeiro, depois as outras letras, na ordem da legenda
    QList<QChar> candidatas;
    for (qsizetype i = 0; i < legenda.size(); ++i)
        if (letraDeTecla(legenda.at(i)) && (i == 0 || !legenda.at(i - 1).isLetterOrNumber()))
            candidatas.append(legenda.at(i).toLower());
    for (const QChar c : legenda)
        if (letraDeTecla(c))
            candidatas.append(c.toLower());
    for (const QChar c : std::as_const(candidatas))
        if (!usadas.contains(c))
            return c;
    return QChar();
}

QString TecladoDaTela::comLetraSublinhada(const QString &legenda, QChar letra)
{
    QString r;
    r.reserve(legenda.size() + 2);
    bool marcada = letra.isNull();
    for (const QChar c : legenda) {
        if (c == QLatin1Char('&')) {
            r += QStringLiteral("&&");
            continue;
        }
        if (!marcada && c.toLower() == letra) {
            r += QLatin1Char('&');
            marcada = true;
        }
        r += c;
    }
    return r;
}

QChar TecladoDaTela::letraDoBotao(const QWidget *botao)
{
    return botao ? botao->property(kLetra).value<QChar>() : QChar();
}

void TecladoDaTela::preparar(QWidget *tela)
{
    if (!tela)
        return;
    for (QAbstractItemView *v : tela->findChildren<QAbstractItemView *>())
        v->setTabKeyNavigation(false);
    for (QAbstractScrollArea *caixa : tela->findChildren<QAbstractScrollArea *>())
        prepararCaixaDeTexto(caixa);

    // Os botões por página; os de fora das páginas valem em todas. As letras que já estão tomadas (um botão
    // preparado antes, uma legenda com o seu "&") ficam com quem as tem.
    QList<const QWidget *> paginas;
    QHash<const QWidget *, QList<QPushButton *>> semLetra;
    QHash<const QWidget *, QSet<QChar>> tomadas;
    for (QPushButton *b : tela->findChildren<QPushButton *>()) {
        if (b->text().isEmpty())
            continue;
        const QWidget *p = paginaDe(b, tela);
        if (!semLetra.contains(p) && !tomadas.contains(p))
            paginas.append(p);
        const QChar ja = letraDoBotao(b);
        const QString mnemonico = QKeySequence::mnemonic(b->text()).toString();
        if (!ja.isNull())
            tomadas[p].insert(ja);
        else if (!mnemonico.isEmpty())
            tomadas[p].insert(mnemonico.back().toLower());
        else
            semLetra[p].append(b);
    }
    // Uma guarda por tela, também quando ela é preparada de novo (a janela que aparece outra vez)
    auto *guarda = static_cast<GuardaDasTeclas *>(tela->findChild<QObject *>(QLatin1String(kGuarda), Qt::FindDirectChildrenOnly));
    if (!guarda) {
        guarda = new GuardaDasTeclas(tela);
        guarda->setObjectName(QLatin1String(kGuarda));
    }
    const auto dar = [guarda](const QList<QPushButton *> &lista, QSet<QChar> *usadas) {
        for (QPushButton *b : lista) {
            const QChar letra = escolherLetra(b->text(), *usadas);
            if (letra.isNull())
                continue;
            usadas->insert(letra);
            b->setProperty(kLetra, letra);
            b->setShortcut(teclaDa(letra));
            b->installEventFilter(guarda);
            b->update();
        }
    };
    QSet<QChar> daTela = tomadas.value(nullptr);
    for (const QWidget *p : std::as_const(paginas))
        if (p)
            daTela |= tomadas.value(p);
    dar(semLetra.value(nullptr), &daTela);
    for (const QWidget *p : std::as_const(paginas)) {
        if (!p)
            continue;
        QSet<QChar> usadas = daTela;
        dar(semLetra.value(p), &usadas);
    }
}

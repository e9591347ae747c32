/*
 * Turns a theme key into a palette, style sheets, a font list and readable text colours, from a
 * table built into the code. Colour lookups end in Tema::cor, which has a fallback for an unknown
 * theme or an undefined role, so the palette and style builders do no checks of their own.
 * aplicarNaAplicacao records the current theme, repaints the widgets marked by usarTextoSecundario
 * and then sets palette, font and style sheet on the application. The current theme and the
 * original font sit in function-local statics without a lock, so these calls belong on the GUI
 * thread.
 */
#include "comuns/Tema.h"

#include "banco/CfgApp.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Dados
{
    // Keeps the table order, which a QHash does not; seguinte walks the themes in this order.
    QStringList chaves;
    QHash<QString, QString> nomes;
    // Theme key, then role, then "#RRGGBB". A role the theme leaves undefined has no entry, and
    // cor relies on that absence to choose a fallback.
    QHash<QString, QHash<QString, QString>> cores;
};

const Dados &dados()
{
    static const Dados d = [] {
        Dados r;
        // The order must match the columns of Linha::cores, since only the index joins them: the
        // fourth colour of "verde_agua", "#2F9C82", is stored as botao_primario.
        const QStringList papeis = {QStringLiteral("texto"),          QStringLiteral("fundo_principal"),
                                    QStringLiteral("fundo_widget"),   QStringLiteral("botao_primario"),
                                    QStringLiteral("botao_primario_letra"), QStringLiteral("botao_secundario"),
                                    QStringLiteral("link")};
        struct Linha
        {
            const char *chave;
            const char *nome;
            const char *cores[7];
        };
        // Um traço na tabela é papel que o tema não define (nullptr aqui).
        static const Linha linhas[] = {
            {"verde_agua", "Verde-água", {"#2F3E3A", "#EAF6F3", "#D3ECE4", "#2F9C82", "#FFFFFF", "#6FBFA8", nullptr}},
            {"terracota", "Terracota", {"#4A3B2E", "#FAF3EC", "#F0E3D3", "#C97B4A", "#FFFFFF", "#E0A876", nullptr}},
            {"lavanda", "Lavanda", {"#362F4A", "#F3F0FA", "#E4DEF3", "#7C6BB0", "#FFFFFF", "#A395CE", nullptr}},
            {"ardosia", "Ardósia", {"#2B333A", "#F0F2F4", "#E1E5E9", "#2C6E8C", "#FFFFFF", "#4A93B5", nullptr}},
            {"rose", "Rosé", {"#4A2F38", "#FAF1F3", "#F1DFE4", "#B5677A", "#FFFFFF", "#D597A8", nullptr}},
            {"oliva", "Oliva", {"#343A26", "#F4F5EC", "#E5E8D3", "#6E7F3A", "#FFFFFF", "#9BAA63", nullptr}},
            {"ceu", "Céu", {"#23364A", "#EEF5FC", "#DCEAF8", "#3B7DC4", "#FFFFFF", "#79A9DD", nullptr}},
            {"grafite", "Grafite (escuro)", {"#E6E8EA", "#1F2326", "#2A2F33", "#3E8E90", "#FFFFFF", "#4C7A7C", "#7FD0D2"}},
            {"alto_contraste", "Alto contraste", {"#000000", "#FFFFFF", "#F2F2F2", "#003A8C", "#FFFFFF", "#1E5BC6", "#003A8C"}},
            {"carnaval", "Carnaval (o maluco)", {"#3A0F4D", "#FFF6D6", "#FFD6EC", "#E6286F", "#FFFFFF", "#00A99B", "#7A1FA2"}},
            {"gibi", "Gibi (o mais maluco)", {"#1B2A6B", "#F1FFD1", "#FFE3B3", "#E85D00", "#FFFFFF", "#2E6FE0", "#C2185B"}},
            {"terminal", "Terminal retrô (escuro)", {"#33FF66", "#0B0F0B", "#121A12", "#1F7A3A", "#D9FFE3", "#2E9E52", "#7CFF9E"}},
            {"festa_junina", "Festa junina", {"#4A2A10", "#FBF3DC", "#FFE38A", "#D62828", "#FFFFFF", "#1D5FBF", "#1D5FBF"}},
            {"praia", "Praia", {"#1F3B4D", "#FBF4E4", "#D7EEF6", "#E8705A", "#FFFFFF", "#2BAE9E", "#1F7BA8"}},
            {"doce", "Doce", {"#4A3550", "#FFF5FA", "#E3F7F0", "#A07BD1", "#FFFFFF", "#F2A7C3", "#8A5CC2"}},
        };
        for (const Linha &l : linhas) {
            const QString chave = QString::fromUtf8(l.chave);
            r.chaves.append(chave);
            r.nomes.insert(chave, QString::fromUtf8(l.nome));
            QHash<QString, QString> cores;
            // The 7 is the length of both papeis and Linha::cores; a new role has to change all
            // three together.
            for (int i = 0; i < 7; ++i)
                if (l.cores[i])
                    cores.insert(papeis.at(i), QString::fromLatin1(l.cores[i]));
            r.cores.insert(chave, cores);
        }
        return r;
    }();
    return d;
}

// Blends channel by channel, and the result is opaque. The weights are expected to add up to 1:
// black at 0.6 with white at 0.4 gives 0.4 in each channel, "#666666".
QColor misturar(const QColor &a, double pa, const QColor &b, double pb)
{
    return QColor::fromRgbF(static_cast<float>(pa * a.redF() + pb * b.redF()),
                            static_cast<float>(pa * a.greenF() + pb * b.greenF()),
                            static_cast<float>(pa * a.blueF() + pb * b.blueF()));
}

QColor corDe(const QString &tema, const char *papel) { return QColor(Tema::cor(tema, QString::fromLatin1(papel))); }

// Shared by paleta and folhaDeEstilo, so a disabled combo box gets the same text colour as other
// disabled text.
QColor textoDesabilitado(const QString &tema)
{
    return misturar(corDe(tema, "texto"), 0.6, corDe(tema, "fundo_principal"), 0.4);
}

} // namespace

QStringList Tema::nomesTemas() { return dados().chaves; }

QString Tema::nomeExibicao(const QString &tema) { return dados().nomes.value(tema, tema); }

QString Tema::temaPadrao() { return QStringLiteral("verde_agua"); }

QString Tema::cor(const QString &tema, const QString &papel)
{
    const auto t = dados().cores.constFind(tema);
    if (t != dados().cores.constEnd()) {
        const auto c = t->constFind(papel);
        if (c != t->constEnd())
            return *c;
    }
    // An undefined link is black, even for an unknown theme. This test has to come before the next
    // fallback, or "ceu" would get its button colour "#3B7DC4" as link.
    if (papel == QLatin1String("link"))
        return QStringLiteral("#000000");
    if (t != dados().cores.constEnd())
        return t->value(QStringLiteral("botao_primario"));
    // Unknown theme: the primary button colour of the default theme, whatever role was asked for.
    return QStringLiteral("#2F9C82");
}

// Families in order of preference. An empty list means the theme has no font of its own, and
// aplicarNaAplicacao then goes back to the original font.
QStringList Tema::fontes(const QString &tema)
{
    if (tema == QLatin1String("gibi"))
        return {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("Comic Relief"),
                QStringLiteral("Chalkboard SE"), QStringLiteral("Comic Sans")};
    if (tema == QLatin1String("terminal"))
        return {QStringLiteral("Courier New"), QStringLiteral("Courier Prime"), QStringLiteral("Liberation Mono"),
                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")};
    if (tema == QLatin1String("festa_junina"))
        return {QStringLiteral("Segoe Print"), QStringLiteral("Patrick Hand"), QStringLiteral("Comic Neue"),
                QStringLiteral("Comic Sans MS")};
    return {};
}

bool Tema::existe(const QString &tema) { return dados().chaves.contains(tema); }

QString Tema::temaSalvo()
{
    const QString salvo = CfgApp::tema();
    return existe(salvo) ? salvo : temaPadrao();
}

QString Tema::seguinte(const QString &atual)
{
    const QStringList chaves = nomesTemas();
    // indexOf gives -1 for an unknown key, so the sum is 0 and the first theme comes out. For the
    // last of the 15, (14 + 1) % 15 is also 0.
    return chaves.at((chaves.indexOf(atual) + 1) % chaves.size());
}

QPalette Tema::paleta(const QString &tema)
{
    const QColor texto = corDe(tema, "texto");
    const QColor fundo = corDe(tema, "fundo_principal");
    const QColor campo = corDe(tema, "fundo_widget");
    const QColor botao = corDe(tema, "botao_primario");
    const QColor letra = corDe(tema, "botao_primario_letra");
    const QColor link = corDe(tema, "link");

    QPalette p;
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Base, campo);
    p.setColor(QPalette::AlternateBase, fundo);
    p.setColor(QPalette::Text, texto);
    p.setColor(QPalette::Button, botao);
    p.setColor(QPalette::ButtonText, letra);
    p.setColor(QPalette::Highlight, corDe(tema, "botao_secundario"));
    p.setColor(QPalette::HighlightedText, letra);
    p.setColor(QPalette::PlaceholderText, misturar(texto, 0.5, campo, 0.5));
    p.setColor(QPalette::Link, link);
    p.setColor(QPalette::LinkVisited, link);
    // setColor without a group writes the active, inactive and disabled groups at once, so the
    // Disabled colours must come after the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Button, misturar(botao, 0.35, fundo, 0.65));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, misturar(letra, 0.45, fundo, 0.55));
    p.setColor(QPalette::Disabled, QPalette::Text, textoDesabilitado(tema));
    p.setColor(QPalette::Disabled, QPalette::WindowText, textoDesabilitado(tema));
    p.setColor(QPalette::Mid, misturar(texto, 0.55, fundo, 0.45));
    p.setColor(QPalette::ToolTipBase, QColor(QStringLiteral("#2b2b2b")));
    p.setColor(QPalette::ToolTipText, QColor(QStringLiteral("#f0f0f0")));
    return p;
}

QPalette Tema::paletaDaBarraDeStatus(const QString &tema)
{
    // Botões da barra de status desenham o texto na cor do texto, não na letra do botão.
    QPalette p = paleta(tema);
    p.setColor(QPalette::ButtonText, corDe(tema, "texto"));
    return p;
}

QString Tema::estiloDaAreaConteudo(const QString &tema)
{
    // The selector names one QFrame by its object name, so the background does not spread to the
    // widgets inside it.
    return QStringLiteral("QFrame#areaConteudo { background-color: %1; }").arg(corDe(tema, "fundo_widget").name());
}

QString Tema::folhaDeEstilo(const QString &tema)
{
    return QStringLiteral("QComboBox { background: palette(base); color: palette(text); }"
                          "QComboBox:disabled { background: palette(window); color: %1; }"
                          "QToolTip { background-color: #2b2b2b; color: #f0f0f0; border: 1px solid #555555; "
                          "padding: 4px; }")
        .arg(textoDesabilitado(tema).name());
}

namespace {
// Starts at the default theme, so usarTextoSecundario has a colour to use before a theme is first
// applied.
QString &temaDaAplicacao()
{
    static QString tema = Tema::temaPadrao();
    return tema;
}

double luminancia(const QColor &cor)
{
    // Undoes the sRGB curve, because the weights below hold only for linear light. Black gives 0
    // and white gives 1.
    auto canal = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) + 0.0722 * canal(cor.blueF());
}

// The property is both the mark that finds the widget again on a theme change and the store for
// its extra style.
const char *const kPropriedadeSecundario = "tarveloTextoSecundario";

// Replaces the widget's whole style sheet, so other rules must come in through the extra style.
// That part is placed after the colour, so a "color" given there wins.
void pintarSecundario(QWidget *w, const QString &tema)
{
    w->setStyleSheet(QStringLiteral("color: %1; %2")
                         .arg(Tema::corSecundaria(tema).name(), w->property(kPropriedadeSecundario).toString()));
}
} // namespace

QString Tema::temaAplicado() { return temaDaAplicacao(); }

// The order of the arguments does not matter. Black and white give 1.05 / 0.05 = 21; equal colours
// give 1.
double Tema::contraste(const QColor &a, const QColor &b)
{
    const double la = luminancia(a);
    const double lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Tema::corSecundaria(const QString &tema)
{
    const QColor texto = corDe(tema, "texto");
    const QColor janela = corDe(tema, "fundo_principal");
    const QColor campo = corDe(tema, "fundo_widget");
    // Da "mid" (0,55 do texto) em direção ao texto, em passos de 5%
    for (int i = 55; i < 100; i += 5) {
        // The first blend that passes on both backgrounds wins. In "alto_contraste", 55% black
        // reaches about 4.76 on the white window but only 4.25 on the "#F2F2F2" field, so the 60%
        // step, "#666666", is returned.
        const QColor c = misturar(texto, i / 100.0, janela, 1.0 - i / 100.0);
        if (contraste(c, janela) >= 4.5 && contraste(c, campo) >= 4.5)
            return c;
    }
    // No step up to 95% was enough: the pure text colour is used without testing its own contrast.
    return texto;
}

void Tema::usarTextoSecundario(QWidget *widget, const QString &estiloExtra)
{
    // Must be stored before painting, which reads it back. An empty extra style is still a valid
    // property value, so the widget counts as marked.
    widget->setProperty(kPropriedadeSecundario, estiloExtra);
    pintarSecundario(widget, temaDaAplicacao());
}

void Tema::aplicarNaAplicacao(const QString &tema)
{
    temaDaAplicacao() = tema;
    // Os textos secundários já na tela seguem o tema novo
    for (QWidget *w : QApplication::allWidgets())
        if (w->property(kPropriedadeSecundario).isValid())
            pintarSecundario(w, tema);
    QApplication::setPalette(paleta(tema));
    // A fonte de antes do primeiro tema volta quando se sai de um tema com fonte própria.
    static std::optional<QFont> fonteOriginal;
    // Captured once, before the first setFont below. Captured later, it could hold a theme's font,
    // and leaving "gibi" would not bring the original back.
    if (!fonteOriginal)
        fonteOriginal = QApplication::font();
    // Starts from the original each time, so only the families change and nothing carries over
    // from the previous theme.
    QFont fonte = *fonteOriginal;
    const QStringList familias = fontes(tema);
    if (!familias.isEmpty())
        fonte.setFamilies(familias);
    QApplication::setFont(fonte);
    if (qApp)
        qApp->setStyleSheet(folhaDeEstilo(tema));
}

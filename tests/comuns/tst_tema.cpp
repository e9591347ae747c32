/*
 * Checks the theme table against literal values and the effect of a theme on the running
 * application. Some tests compare what Tema returns for a key; others call aplicarNaAplicacao and
 * read the font, palette and style sheet back from QApplication. That state belongs to the whole
 * process, so cleanup restores the default theme before the next test starts. Expected colours,
 * names and counts are written out by hand, so a change to the themes has to be repeated here.
 */
#include "banco/CfgApp.h"
#include "comuns/Tema.h"
#include "suporte/BancoTeste.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QSet>
#include <QTest>

// Os temas de cores: tabela, papéis, quedas para o padrão e o efeito na aplicação.
class TstTema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // O tema da aplicação é de todos os testes: volta ao padrão depois de cada um
    void cleanup() { Tema::aplicarNaAplicacao(Tema::temaPadrao()); }

    void quinzeTemasNaOrdem();
    // Qt Test pairs this with cores by the _data suffix and calls cores once for each row, with
    // cleanup after each row too. Renaming one of the two alone breaks the pairing.
    void cores_data();
    void cores();
    void todasAsCoresNaForma();
    void fontes();
    void temaSalvo_data();
    void temaSalvo();
    void seguinteDaAVoltaCompleta();
    void paleta();
    void folhaDeEstiloEAreaConteudo();
    void fonteVoltaAoSairDoTemaComFonte();
    void contraste();
    void legibilidade_data();
    void legibilidade();
    void textoSecundarioAcompanhaOTema();
};

namespace {
// Uma cor translúcida (o destaque do menu) sobre um fundo opaco
QColor sobre(const QColor &fundo, int cinza, double alfa)
{
    // Alpha blending channel by channel, with the grey scaled from 0..255 to 0..1. On white, grey
    // 128 with alpha 0.32 gives 1 × 0.68 + 0.502 × 0.32, about 0.84; on black it gives about 0.16.
    // The result is opaque because a contrast ratio needs one solid colour on each side.
    return QColor::fromRgbF(fundo.redF() * (1 - alfa) + cinza / 255.0 * alfa, fundo.greenF() * (1 - alfa) + cinza / 255.0 * alfa,
                            fundo.blueF() * (1 - alfa) + cinza / 255.0 * alfa);
}
} // namespace

void TstTema::quinzeTemasNaOrdem()
{
    // Order counts as well as content: the test of seguinte expects terracota right after
    // verde_agua, and doce, the last key, to lead back to the first. Adding a theme also means
    // revising the literal 15s below.
    const QStringList chaves = {"verde_agua", "terracota", "lavanda",  "ardosia",      "rose",
                                "oliva",      "ceu",       "grafite",  "alto_contraste", "carnaval",
                                "gibi",       "terminal",  "festa_junina", "praia",    "doce"};
    QCOMPARE(Tema::nomesTemas(), chaves);
    const QStringList nomes = {"Verde-água", "Terracota", "Lavanda", "Ardósia", "Rosé", "Oliva", "Céu",
                               "Grafite (escuro)", "Alto contraste", "Carnaval (o maluco)", "Gibi (o mais maluco)",
                               "Terminal retrô (escuro)", "Festa junina", "Praia", "Doce"};
    // Keys and names are paired by index, so both lists need the same length and order: index 7
    // ties grafite to "Grafite (escuro)".
    for (int i = 0; i < chaves.size(); ++i)
        QCOMPARE(Tema::nomeExibicao(chaves.at(i)), nomes.at(i));
    QCOMPARE(Tema::temaPadrao(), QString("verde_agua"));
    // An unknown key comes back unchanged as its own display name. The lookup is case-sensitive,
    // so VERDE_AGUA counts as unknown.
    QCOMPARE(Tema::nomeExibicao("VERDE_AGUA"), QString("VERDE_AGUA"));
    QCOMPARE(Tema::nomeExibicao("inexistente"), QString("inexistente"));
}

void TstTema::cores_data()
{
    QTest::addColumn<QString>("tema");
    QTest::addColumn<QString>("papel");
    QTest::addColumn<QString>("cor");
    QTest::newRow("verde_agua texto") << "verde_agua" << "texto" << "#2F3E3A";
    // A missing link colour gives black, not the fallback used for roles outside the table.
    QTest::newRow("verde_agua sem link") << "verde_agua" << "link" << "#000000";
    QTest::newRow("grafite link") << "grafite" << "link" << "#7FD0D2";
    QTest::newRow("terminal letra do botão") << "terminal" << "botao_primario_letra" << "#D9FFE3";
    QTest::newRow("doce secundário") << "doce" << "botao_secundario" << "#F2A7C3";
    QTest::newRow("praia fundo widget") << "praia" << "fundo_widget" << "#D7EEF6";
    // A role outside the table falls back to a colour that depends on the theme: borda gives
    // #2F9C82 in verde_agua and #C97B4A in terracota. An unknown theme gives the verde_agua
    // fallback even for a known role such as texto, while link still gives black.
    QTest::newRow("papel fora da tabela") << "verde_agua" << "borda" << "#2F9C82";
    QTest::newRow("terracota papel fora") << "terracota" << "borda" << "#C97B4A";
    QTest::newRow("tema fora, texto") << "neon" << "texto" << "#2F9C82";
    QTest::newRow("tema fora, link") << "neon" << "link" << "#000000";
    // Case matters in theme keys too: GRAFITE gets the same answer as the unknown neon.
    QTest::newRow("chave em maiúsculas") << "GRAFITE" << "texto" << "#2F9C82";
}

void TstTema::cores()
{
    QFETCH(QString, tema);
    QFETCH(QString, papel);
    QFETCH(QString, cor);
    QCOMPARE(Tema::cor(tema, papel), cor);
}

void TstTema::todasAsCoresNaForma()
{
    // Six upper-case digits, anchored at both ends: #d3ece4, #FFF or an empty string would fail.
    // The theme and role go into the failure message, since one loop covers all the pairs.
    const QRegularExpression forma("^#[0-9A-F]{6}$");
    const QStringList papeis = {"texto", "fundo_principal", "fundo_widget", "botao_primario",
                                "botao_primario_letra", "botao_secundario", "link"};
    // A set drops duplicates, so ending with 15 entries proves that no two themes share a main
    // background. A copied theme whose background was left as it was would give 14.
    QSet<QString> fundos;
    for (const QString &t : Tema::nomesTemas()) {
        for (const QString &p : papeis)
            QVERIFY2(forma.match(Tema::cor(t, p)).hasMatch(), qPrintable(t + " " + p));
        fundos.insert(Tema::cor(t, "fundo_principal"));
    }
    QCOMPARE(fundos.size(), 15);
}

void TstTema::fontes()
{
    QCOMPARE(Tema::fontes("terminal"), QStringList({"Courier New", "Courier Prime", "Liberation Mono",
                                                    "DejaVu Sans Mono", "Monospace"}));
    QCOMPARE(Tema::fontes("gibi").first(), QString("Comic Sans MS"));
    QCOMPARE(Tema::fontes("gibi").size(), 5);
    QCOMPARE(Tema::fontes("festa_junina"), QStringList({"Segoe Print", "Patrick Hand", "Comic Neue", "Comic Sans MS"}));
    // Three themes bring fonts of their own (terminal, gibi and festa_junina), which leaves 15 − 3
    // = 12 with an empty list. An empty list is how a theme says that it keeps the application's
    // font.
    int semFonte = 0;
    for (const QString &t : Tema::nomesTemas())
        semFonte += Tema::fontes(t).isEmpty() ? 1 : 0;
    QCOMPARE(semFonte, 12);
}

void TstTema::temaSalvo_data()
{
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("nada guardado") << QString() << "verde_agua";
    QTest::newRow("tema válido") << "praia" << "praia";
    QTest::newRow("chave desconhecida") << "neon" << "verde_agua";
    QTest::newRow("maiúsculas não valem") << "PRAIA" << "verde_agua";
}

void TstTema::temaSalvo()
{
    QFETCH(QString, guardado);
    QFETCH(QString, esperado);
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    // A null string stands for "nothing saved", so that row skips the write and reads the setting
    // from a database where this test stored no theme. The other rows write first, even an invalid
    // key such as neon, because the fallback under test happens on reading.
    if (!guardado.isNull())
        CfgApp::salvarTema(guardado);
    QCOMPARE(Tema::temaSalvo(), esperado);
}

void TstTema::seguinteDaAVoltaCompleta()
{
    // The last key wraps to the first, and an unknown key also leads to the first instead of
    // failing.
    QCOMPARE(Tema::seguinte("doce"), QString("verde_agua"));
    QCOMPARE(Tema::seguinte("neon"), QString("verde_agua"));
    QCOMPARE(Tema::seguinte("verde_agua"), QString("terracota"));
    QString t = "ceu";
    QSet<QString> vistos;
    // Both checks after the loop are needed. Returning to ceu after 15 steps would also happen
    // with a cycle of 3 or 5 themes; 15 different keys seen rules that out.
    for (int i = 0; i < 15; ++i) {
        t = Tema::seguinte(t);
        vistos.insert(t);
    }
    QCOMPARE(t, QString("ceu"));
    QCOMPARE(vistos.size(), 15);
}

void TstTema::paleta()
{
    const QPalette p = Tema::paleta("terminal");
    QCOMPARE(p.color(QPalette::Active, QPalette::Window), QColor("#0B0F0B"));
    QCOMPARE(p.color(QPalette::Inactive, QPalette::WindowText), QColor("#33FF66"));
    QCOMPARE(p.color(QPalette::Active, QPalette::Base), QColor("#121A12"));
    QCOMPARE(p.color(QPalette::Active, QPalette::AlternateBase), QColor("#0B0F0B"));
    QCOMPARE(p.color(QPalette::Active, QPalette::Button), QColor("#1F7A3A"));
    QCOMPARE(p.color(QPalette::Active, QPalette::ButtonText), QColor("#D9FFE3"));
    QCOMPARE(p.color(QPalette::Active, QPalette::Highlight), QColor("#2E9E52"));
    QCOMPARE(p.color(QPalette::Active, QPalette::HighlightedText), QColor("#D9FFE3"));
    QCOMPARE(p.color(QPalette::Active, QPalette::Link), QColor("#7CFF9E"));
    QCOMPARE(p.color(QPalette::Active, QPalette::LinkVisited), QColor("#7CFF9E"));
    // The tooltip pair is the same that the style sheet test expects in each theme, so the two
    // places have to change together.
    QCOMPARE(p.color(QPalette::Active, QPalette::ToolTipBase), QColor("#2b2b2b"));
    QCOMPARE(p.color(QPalette::Active, QPalette::ToolTipText), QColor("#f0f0f0"));

    // Alto contraste: texto desabilitado 0,6 × preto + 0,4 × branco, um cinza de 40% de branco.
    const QPalette a = Tema::paleta("alto_contraste");
    // Blends are compared through name(), which reduces each channel to 8 bits; QColor equality
    // compares finer components and could tell apart two colours that print the same. Here 0.4 ×
    // 255 = 102, which is 66 in hexadecimal.
    QCOMPARE(a.color(QPalette::Disabled, QPalette::Text).name(), QString("#666666"));
    QCOMPARE(a.color(QPalette::Disabled, QPalette::WindowText).name(), QString("#666666"));
    QCOMPARE(a.color(QPalette::Active, QPalette::Text).name(), QString("#000000"));
    // Mistura do placeholder: metade texto, metade fundo dos campos (#000000 e #F2F2F2).
    QCOMPARE(a.color(QPalette::Active, QPalette::PlaceholderText).name(), QString("#797979"));
    // Botão desabilitado 0,35 × #003A8C + 0,65 × branco; letra 0,45 × branco + 0,55 × branco.
    QCOMPARE(a.color(QPalette::Disabled, QPalette::Button).name(), QString("#a6bad7"));
    // White blended with white stays white whatever the weights, so this checks the two colours
    // that go into the blend and not their proportion.
    QCOMPARE(a.color(QPalette::Disabled, QPalette::ButtonText).name(), QString("#ffffff"));
    // Meio: 0,55 × preto + 0,45 × branco.
    QCOMPARE(a.color(QPalette::Active, QPalette::Mid).name(), QString("#737373"));

    // Buttons on the status bar take the window text colour, #33FF66, instead of the #D9FFE3 that
    // buttons have in the normal palette, and keep it when disabled.
    const QPalette barra = Tema::paletaDaBarraDeStatus("terminal");
    QCOMPARE(barra.color(QPalette::Active, QPalette::ButtonText), QColor("#33FF66"));
    QCOMPARE(barra.color(QPalette::Disabled, QPalette::ButtonText), QColor("#33FF66"));
    QCOMPARE(barra.color(QPalette::Active, QPalette::Window), QColor("#0B0F0B"));
}

void TstTema::folhaDeEstiloEAreaConteudo()
{
    // Compared character by character, so spacing and rule order in the sheet count too. The
    // literal #666666 equals the disabled text blend tested in paleta.
    QCOMPARE(Tema::folhaDeEstilo("alto_contraste"),
             QString("QComboBox { background: palette(base); color: palette(text); }"
                     "QComboBox:disabled { background: palette(window); color: #666666; }"
                     "QToolTip { background-color: #2b2b2b; color: #f0f0f0; border: 1px solid #555555; "
                     "padding: 4px; }"));
    QCOMPARE(Tema::estiloDaAreaConteudo("verde_agua"), QString("QFrame#areaConteudo { background-color: #d3ece4; }"));
    for (const QString &t : Tema::nomesTemas())
        QVERIFY(Tema::folhaDeEstilo(t).contains("QToolTip { background-color: #2b2b2b; color: #f0f0f0; "
                                                "border: 1px solid #555555;"));
}

void TstTema::fonteVoltaAoSairDoTemaComFonte()
{
    // Taken before any theme is applied in this test, as it is the font that must come back at the
    // end.
    const QFont original = QApplication::font();
    Tema::aplicarNaAplicacao("terminal");
    QCOMPARE(QApplication::font().families(), Tema::fontes("terminal"));
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor("#0B0F0B"));
    QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor("#33FF66"));
    QCOMPARE(qApp->styleSheet(), Tema::folhaDeEstilo("terminal"));
    // Going from one theme with fonts straight to another is the delicate step: if the font to
    // restore were saved again here, it would be the one from terminal, and ceu, which has no
    // fonts, would bring that back instead of the original.
    Tema::aplicarNaAplicacao("gibi");
    QCOMPARE(QApplication::font().families(), Tema::fontes("gibi"));
    Tema::aplicarNaAplicacao("ceu");
    QCOMPARE(QApplication::font(), original);
    QCOMPARE(QApplication::palette().color(QPalette::Base), QColor("#DCEAF8"));
    QCOMPARE(qApp->styleSheet(), Tema::folhaDeEstilo("ceu"));
}

void TstTema::contraste()
{
    // The ends of the scale: (1 + 0.05) / (0 + 0.05) = 21 for black on white, and 1 for a colour
    // on itself.
    QCOMPARE(Tema::contraste(Qt::black, Qt::white), 21.0);
    QCOMPARE(Tema::contraste(Qt::white, Qt::white), 1.0);
    // Simétrico; o cinza #767676 é o mais claro que passa de 4,5:1 no branco
    QCOMPARE(Tema::contraste(QColor("#767676"), Qt::white), Tema::contraste(Qt::white, QColor("#767676")));
    QVERIFY(Tema::contraste(QColor("#767676"), Qt::white) >= 4.5);
    QVERIFY(Tema::contraste(QColor("#777777"), Qt::white) < 4.5);
}

void TstTema::legibilidade_data()
{
    QTest::addColumn<QString>("tema");
    // Rows come from the theme list itself, so a new theme is measured without touching this test.
    for (const QString &t : Tema::nomesTemas())
        QTest::newRow(qPrintable(t)) << t;
}

// Onde nenhuma regra fixa a cor, o que se lê fica em pelo menos 4,5:1 no seu fundo, em cada tema.
// (As misturas que as regras dos temas fixam, como a dica dos campos e a "mid", ficam como são.)
void TstTema::legibilidade()
{
    QFETCH(QString, tema);
    // Applied for real, so the palette measured below is the one that widgets receive and not just
    // the one that paleta builds.
    Tema::aplicarNaAplicacao(tema);
    const QPalette p = QApplication::palette();
    const QColor janela = p.color(QPalette::Window);
    const QColor campo = p.color(QPalette::Base);
    const QColor texto = QColor(Tema::cor(tema, "texto"));
    // QVERIFY2 returns from the lambda alone, so a pair that fails does not stop the later pairs
    // from being measured. The message gives both colours and the ratio with two decimals, as in
    // "4.31:1".
    auto exigir = [&](const char *oque, const QColor &cor, const QColor &fundo) {
        const double r = Tema::contraste(cor, fundo);
        QVERIFY2(r >= 4.5, qPrintable(QStringLiteral("%1: %2 em %3 dá %4:1")
                                          .arg(QLatin1String(oque), cor.name(), fundo.name())
                                          .arg(r, 0, 'f', 2)));
    };
    // Texto, também o dos campos só de leitura (o texto da paleta no fundo dos campos)
    exigir("texto na janela", p.color(QPalette::WindowText), janela);
    exigir("texto nos campos", p.color(QPalette::Text), campo);
    exigir("texto no painel", texto, QColor(Tema::cor(tema, "fundo_widget")));
    // Texto secundário das telas (avisos, dicas, pasta e versão)
    exigir("secundário na janela", Tema::corSecundaria(tema), janela);
    exigir("secundário nos painéis", Tema::corSecundaria(tema), campo);
    // Ícones do menu: os emojis sem cor própria saem na cor do texto, no fundo do menu, também
    // sob o destaque da entrada marcada
    exigir("ícone no menu", texto, janela);
    // The highlight is translucent, so the real background is the window colour blended with it.
    // It pulls light and dark windows alike towards mid grey, which lowers the contrast of the
    // text.
    exigir("ícone marcado", texto, sobre(janela, 128, 0.32));
}

void TstTema::textoSecundarioAcompanhaOTema()
{
    Tema::aplicarNaAplicacao("terracota");
    // The label is destroyed when the test returns, and cleanup applies another theme after that,
    // so whatever keeps labels up to date must not reach a label that is gone.
    QLabel rotulo;
    Tema::usarTextoSecundario(&rotulo, "font-size: 11px;");
    QCOMPARE(rotulo.styleSheet(), QStringLiteral("color: %1; font-size: 11px;").arg(Tema::corSecundaria("terracota").name()));
    Tema::aplicarNaAplicacao("grafite");
    // The theme change alone has to rewrite the sheet: usarTextoSecundario is not called again,
    // and the extra font-size rule must survive. The check that follows confirms that the two
    // themes differ here, without which an unchanged label would pass.
    QCOMPARE(rotulo.styleSheet(), QStringLiteral("color: %1; font-size: 11px;").arg(Tema::corSecundaria("grafite").name()));
    QVERIFY(Tema::corSecundaria("grafite") != Tema::corSecundaria("terracota"));
}

// Creates the QApplication that fonts, palettes and widgets need, then runs the slots. The moc
// include is required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstTema)
#include "tst_tema.moc"

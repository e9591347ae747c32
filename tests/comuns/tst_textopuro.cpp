/*
 * Checks that data containing markup reaches the screen exactly as typed, in message boxes,
 * dialogs, labels and tooltips, and that web addresses are told apart from other schemes. Modal
 * calls block, so each test first arms a callback through Interacao, then opens the box; the
 * callback reads it, answers it and lets the call return. What was read is kept in a Vista, or a
 * local, and compared afterwards with the original string. Several tests share the rows of
 * dadosComMarcacao, so a row added there reaches all of them.
 */
#include "comuns/TextoPuro.h"
#include "suporte/Interacao.h"
#include "suporte/TextoNaTela.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <functional>

namespace {

// Dados como chegam de um cadastro, do portal ou de um servidor: marcação, imagem, estilo, quebras de linha
void dadosComMarcacao()
{
    // Each row stresses something different: tags that would vanish, a size that would distort the
    // box, line breaks, a false tag such as <Cia> beside a loose <, a link, and runs of spaces
    // that HTML would collapse.
    QTest::addColumn<QString>("dado");
    QTest::newRow("negrito e imagem") << QStringLiteral("<b>Sol</b> <img src=x>");
    QTest::newRow("título grande") << QStringLiteral("<h1 style='font-size:60px'>FALSO</h1>");
    QTest::newRow("quebra de linha") << QStringLiteral("<i>primeira</i> linha\nsegunda <u>linha</u>");
    QTest::newRow("sinais soltos") << QStringLiteral("Água & Luz <Cia> \"ME\" 5 < 7");
    QTest::newRow("link") << QStringLiteral("<a href='file:///etc/passwd'>clique</a>");
    QTest::newRow("espaços") << QStringLiteral("<b>a</b>   b  \n  c");
}

// What a box showed, copied while it was open, because the box may be gone by the time the test
// compares.
struct Vista
{
    // Stays false if the callback never ran, which separates "no box appeared" from "the box
    // showed the wrong thing".
    bool apareceu = false;
    QString titulo;
    QString lido;
    // None of the expected icons is NoIcon, so an unread box cannot match by chance.
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QStringList botoes;
    // Stays empty when the box has no default button.
    QString padrao;
};

// Quando a próxima caixa aparecer: lê o que ela mostra e clica no botão dado (vazio: Escape)
void lerEResponder(Vista *vista, const QString &botao)
{
    // This only arms the callback and returns at once, so it has to come before the call that
    // opens the box; armed afterwards, it would never get the chance to run. The Vista is held by
    // pointer and must outlive the box, while the button text is copied.
    Interacao::quandoModal<QMessageBox>([vista, botao](QMessageBox *c) {
        vista->apareceu = true;
        vista->titulo = c->windowTitle();
        vista->lido = TextoNaTela::lidoDaCaixa(c);
        vista->icone = c->icon();
        // Labels may carry a mnemonic mark, as in "&Yes"; without it they compare equal to what
        // textoDe returns.
        for (QAbstractButton *b : c->buttons())
            vista->botoes << b->text().remove(QLatin1Char('&'));
        // Button order varies with the platform, so the list is sorted and the expected lists must
        // be in sorted order as well.
        vista->botoes.sort();
        if (QPushButton *p = c->defaultButton())
            vista->padrao = p->text().remove(QLatin1Char('&'));
        if (botao.isEmpty()) {
            // Escape goes to the box as a real key press, so it is QMessageBox that decides which
            // button it stands for.
            QTest::keyClick(c, Qt::Key_Escape);
            return;
        }
        QAbstractButton *b = Interacao::botao(c, botao);
        QVERIFY2(b, qPrintable(botao));
        b->click();
    });
}

// Asks Qt for the label of a standard button, on a box that is never shown, so the expected texts
// follow the style and translation in use instead of being fixed in one language.
QString textoDe(QMessageBox::StandardButton b)
{
    QMessageBox c;
    return c.addButton(b)->text().remove(QLatin1Char('&'));
}

} // namespace

class TstTextoPuro : public QObject
{
    Q_OBJECT

private slots:
    // Cada caixa mostra o dado como foi digitado, com o ícone, os botões e o padrão das caixas prontas do Qt
    void caixas_data()
    {
        QTest::addColumn<QString>("dado");
        QTest::addColumn<int>("qual");
        // The position in this list is the value of qual, which caixas uses as an index into
        // casos, so both lists must keep the same order.
        const QStringList nomes = {QStringLiteral("informar"), QStringLiteral("avisar"), QStringLiteral("erro"),
                                   QStringLiteral("resultado ok"), QStringLiteral("resultado falha"),
                                   QStringLiteral("perguntar"), QStringLiteral("confirmar"), QStringLiteral("caixa")};
        const QStringList dados = {QStringLiteral("<b>Sol</b> <img src=x>"),
                                   QStringLiteral("<h1 style='font-size:60px'>FALSO</h1>"),
                                   QStringLiteral("<i>primeira</i> linha\nsegunda <u>linha</u>")};
        // Every kind of box with every text: 8 × 3 = 24 rows. With q = 5 and d = 1 the row is
        // called "perguntar 1" and shows the large heading.
        for (int q = 0; q < nomes.size(); ++q)
            for (int d = 0; d < dados.size(); ++d)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(nomes.at(q)).arg(d))) << dados.at(d) << q;
    }
    void caixas()
    {
        QFETCH(QString, dado);
        QFETCH(int, qual);
        // Plain words surround the data, as in a real message. Left to guess the format, Qt can
        // still take such a text for HTML because of a tag in the middle.
        const QString texto = QStringLiteral("O cadastro de ") + dado + QStringLiteral(" mudou.");
        struct Caso
        {
            // Gives all the functions one signature: those that return nothing are wrapped to
            // return 0, and those that return a button or a bool are converted to int. The lambdas
            // hold dado and texto by reference, so a Caso must not outlive this function.
            std::function<int()> chamar;
            QMessageBox::Icon icone;
            QStringList botoes;
            QString clicar;
            int esperado;
        };
        const QString ok = textoDe(QMessageBox::Ok), sim = textoDe(QMessageBox::Yes), nao = textoDe(QMessageBox::No),
                      cancelar = textoDe(QMessageBox::Cancel);
        // Expected buttons are listed in sorted order, No before Yes and Cancel before OK, to
        // match the sort in lerEResponder.
        const QList<Caso> casos = {
            {[&] { TextoPuro::informar(nullptr, dado, texto); return 0; }, QMessageBox::Information, {ok}, ok, 0},
            {[&] { TextoPuro::avisar(nullptr, dado, texto); return 0; }, QMessageBox::Warning, {ok}, ok, 0},
            {[&] { TextoPuro::erro(nullptr, dado, texto); return 0; }, QMessageBox::Critical, {ok}, ok, 0},
            {[&] { TextoPuro::resultado(nullptr, true, dado, texto); return 0; }, QMessageBox::Information, {ok}, ok, 0},
            {[&] { TextoPuro::resultado(nullptr, false, dado, texto); return 0; }, QMessageBox::Warning, {ok}, ok, 0},
            {[&] { return int(TextoPuro::perguntar(nullptr, dado, texto)); }, QMessageBox::Question, {nao, sim}, sim,
             int(QMessageBox::Yes)},
            {[&] { return int(TextoPuro::confirmar(nullptr, dado, texto)); }, QMessageBox::Question, {nao, sim}, sim, 1},
            {[&] {
                 // Clicks Cancel although OK is offered too, so the returned value has to come
                 // from the click and not from a default.
                 return int(TextoPuro::caixa(nullptr, QMessageBox::Warning, dado, texto, QMessageBox::Ok | QMessageBox::Cancel));
             },
             QMessageBox::Warning, {cancelar, ok}, cancelar, int(QMessageBox::Cancel)},
        };
        const Caso &caso = casos.at(qual);
        Vista vista;
        lerEResponder(&vista, caso.clicar);
        // Blocks here until the armed callback has clicked, so vista is already filled in when the
        // next line runs.
        const int devolvido = caso.chamar();
        QVERIFY(vista.apareceu);
        QCOMPARE(vista.titulo, dado); // o título da janela é sempre texto
        QCOMPARE(vista.lido, texto);
        QCOMPARE(vista.icone, caso.icone);
        QCOMPARE(vista.botoes, caso.botoes);
        QCOMPARE(devolvido, caso.esperado);
    }

    // O botão padrão (o do Enter): o pedido; sem pedido, o primeiro de aceitar, como nas caixas prontas
    void botaoPadrao_data()
    {
        // Buttons travel through the table as plain int and are cast back to the Qt types when
        // perguntar is called.
        QTest::addColumn<int>("botoes");
        QTest::addColumn<int>("padrao");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sim ou não, padrão não") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
                                               << textoDe(QMessageBox::No);
        QTest::newRow("sim ou não, padrão sim") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes)
                                               << textoDe(QMessageBox::Yes);
        // NoButton means that no default was requested; OK is then expected, being the first
        // button that accepts.
        QTest::newRow("ok ou cancelar, sem pedido") << int(QMessageBox::Ok | QMessageBox::Cancel)
                                                   << int(QMessageBox::NoButton) << textoDe(QMessageBox::Ok);
        QTest::newRow("ok ou cancelar, padrão cancelar")
            << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel) << textoDe(QMessageBox::Cancel);
    }
    void botaoPadrao()
    {
        QFETCH(int, botoes);
        QFETCH(int, padrao);
        QFETCH(QString, esperado);
        Vista vista;
        QString enter;
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
            vista.apareceu = true;
            if (QPushButton *p = c->defaultButton())
                vista.padrao = p->text().remove(QLatin1Char('&'));
            // Return is sent to the box and not to a button, so the value returned below shows
            // which button Qt really triggers, besides the one that defaultButton reports.
            QTest::keyClick(c, Qt::Key_Return);
        });
        const QMessageBox::StandardButton devolvido =
            TextoPuro::perguntar(nullptr, QStringLiteral("Pergunta"), QStringLiteral("Seguir?"),
                                 QMessageBox::StandardButtons(botoes), QMessageBox::StandardButton(padrao));
        QVERIFY(vista.apareceu);
        QCOMPARE(vista.padrao, esperado);
        QCOMPARE(textoDe(devolvido), esperado);
    }

    // Escape numa pergunta de Sim ou Não é o Não
    void escapeEhNao()
    {
        Vista vista;
        lerEResponder(&vista, QString());
        // No buttons are passed, so this also relies on the defaults of perguntar, which offer Yes
        // and No. Qt lets Escape stand for No when it is the one button that declines.
        QCOMPARE(TextoPuro::perguntar(nullptr, QStringLiteral("Excluir"), QStringLiteral("Apagar?")), QMessageBox::No);
        QVERIFY(vista.apareceu);
        // The first box used up its callback, so the second one needs its own. With confirmar the
        // same No arrives as false.
        lerEResponder(&vista, QString());
        QVERIFY(!TextoPuro::confirmar(nullptr, QStringLiteral("Excluir"), QStringLiteral("Apagar?")));
    }

    // Uma caixa montada à mão: o texto e o informativo (posto antes ou depois de preparar) como digitados
    // O título inteiro: a caixa fica larga o bastante para o título em negrito (como os gerenciadores de janela o
    // desenham) e os botões da moldura, mesmo com um texto curto; também quando o título muda com ela aberta
    void tituloInteiro_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("avisos que não saíram") << QStringLiteral("Avisos aos inquilinos e condôminos")
                                               << QStringLiteral("141 avisos não foram enviados.");
        QTest::newRow("texto de uma palavra") << QStringLiteral("Rede: confira estes dados") << QStringLiteral("Ok.");
    }
    void tituloInteiro()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, texto);
        // The title is drawn by the window manager, outside the widget, so its width is estimated
        // with Qt's title bar font.
        QFont fonte = QApplication::font("QMdiSubWindowTitleBar");
        fonte.setBold(true);
        // Width of the title in bold plus 150 pixels for the buttons of the frame: a title that
        // measures 220 pixels asks for a box of at least 370.
        const auto precisa = [&fonte](const QString &t) { return QFontMetrics(fonte).horizontalAdvance(t) + 150; };
        QMessageBox caixa(QMessageBox::Warning, titulo, texto, QMessageBox::Ok);
        TextoPuro::prepararCaixa(&caixa);
        caixa.show();
        // The box settles its size when it is shown, so the width is read after the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&caixa));
        QVERIFY2(caixa.width() >= precisa(titulo), qPrintable(QStringLiteral("%1 < %2").arg(caixa.width()).arg(precisa(titulo))));
        caixa.hide();
        // A longer title asks for more width than the one already checked. The box is hidden while
        // the title changes, so the second measurement belongs to a new showing.
        const QString maior = titulo + QStringLiteral(" — e mais um pedaço do título");
        caixa.setWindowTitle(maior);
        caixa.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caixa));
        QVERIFY2(caixa.width() >= precisa(maior), qPrintable(QStringLiteral("%1 < %2").arg(caixa.width()).arg(precisa(maior))));
        // As caixas prontas do TextoPuro também
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
            // Runs while avisar is blocked on its box; accept closes the box and lets avisar
            // return.
            QVERIFY(c->width() >= precisa(titulo));
            c->accept();
        });
        TextoPuro::avisar(nullptr, titulo, texto);
    }

    void caixaMontada_data() { dadosComMarcacao(); }
    void caixaMontada()
    {
        QFETCH(QString, dado);
        // Both orders are tried because an informative text set after prepararCaixa must be shown
        // literally too, not just the text that was there when the box was prepared.
        for (const bool informativoAntes : {true, false}) {
            QMessageBox caixa(QMessageBox::Question, QStringLiteral("Pergunta"), dado, QMessageBox::Yes | QMessageBox::No);
            if (informativoAntes)
                caixa.setInformativeText(QStringLiteral("Informativo: ") + dado);
            TextoPuro::prepararCaixa(&caixa);
            TextoPuro::prepararCaixa(&caixa); // preparar de novo não muda nada
            if (!informativoAntes)
                caixa.setInformativeText(QStringLiteral("Informativo: ") + dado);
            Vista vista;
            lerEResponder(&vista, textoDe(QMessageBox::No));
            // exec blocks until the callback clicks No, then returns the code of that standard
            // button.
            QCOMPARE(caixa.exec(), int(QMessageBox::No));
            QVERIFY(vista.apareceu);
            // Text and informative text are read as one string with a line break between them,
            // each still showing its tags.
            QCOMPARE(vista.lido, dado + QStringLiteral("\nInformativo: ") + dado);
        }
    }

    // O HTML do programa vale; o dado escapado dentro dele aparece como foi digitado, com as quebras
    void caixaHtml_data() { dadosComMarcacao(); }
    void caixaHtml()
    {
        QFETCH(QString, dado);
        // Leaves out the row with three spaces in a row, whose spacing could not come back
        // unchanged from HTML.
        if (dado.contains(QLatin1String("   ")))
            return; // o HTML junta espaços seguidos: o caso das dicas e dos rótulos puros, não deste
        Vista vista;
        lerEResponder(&vista, textoDe(QMessageBox::Yes));
        // The bold tag and the two breaks belong to the message and take effect; the data passes
        // through escapar before it enters the template. Read back, <b> is gone, <br><br> has
        // become an empty line, and a line break inside the data is a line break again.
        const auto r = TextoPuro::caixaHtml(nullptr, QMessageBox::Question, QStringLiteral("Excluir"),
                                            QStringLiteral("Apagar <b>%1</b>?<br><br>Isso não tem volta.").arg(TextoPuro::escapar(dado)),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(r, QMessageBox::Yes);
        QCOMPARE(vista.lido, QStringLiteral("Apagar ") + dado + QStringLiteral("?\n\nIsso não tem volta."));
        // The default was No and the click was on Yes, so the result and the default are checked
        // independently.
        QCOMPARE(vista.padrao, textoDe(QMessageBox::No));
    }

    // O rótulo de um diálogo pronto do Qt (a pergunta de um QInputDialog) mostra o dado como texto
    void dialogoPronto_data() { dadosComMarcacao(); }
    void dialogoPronto()
    {
        QFETCH(QString, dado);
        QInputDialog pedido;
        pedido.setLabelText(QStringLiteral("Senha do certificado (") + dado + QStringLiteral("):"));
        // Comes after the label text is set and before exec, so the label exists and is changed
        // before anyone sees it.
        TextoPuro::prepararDialogo(&pedido);
        QString lido;
        Interacao::quandoModal<QInputDialog>([&lido](QInputDialog *d) {
            // Joins the text of all the labels in the dialog, so the comparison below also fails
            // if another label shows something. Rejecting the dialog ends the exec.
            for (QLabel *r : d->findChildren<QLabel *>())
                lido += TextoNaTela::lido(r);
            d->reject();
        });
        pedido.exec();
        QCOMPARE(lido, QStringLiteral("Senha do certificado (") + dado + QStringLiteral("):"));
    }

    // Um rótulo que já mostrou HTML (ou que é rico) passa a mostrar o dado como texto
    void rotulo_data() { dadosComMarcacao(); }
    void rotulo()
    {
        QFETCH(QString, dado);
        QLabel r;
        // The worst starting point: with RichText already set, a plain setText would render the
        // tags, so rotulo has to change the format as well.
        r.setTextFormat(Qt::RichText);
        r.setText(QStringLiteral("<b>antes</b>"));
        TextoPuro::rotulo(&r, dado);
        QCOMPARE(TextoNaTela::lido(&r), dado);
        // The stored text is the raw data, with nothing escaped. Code that reads text() back gets
        // what was typed.
        QCOMPARE(r.text(), dado);
        QWidget pai;
        QLabel *novo = TextoPuro::novoRotulo(dado, &pai);
        // The new label belongs to the parent passed in, which deletes it; the caller must not.
        QCOMPARE(novo->parentWidget(), &pai);
        QCOMPARE(TextoNaTela::lido(novo), dado);
    }

    void escapar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("vazio") << QString() << QString();
        QTest::newRow("sem sinais") << QStringLiteral("Rua das Flores, 12") << QStringLiteral("Rua das Flores, 12");
        // The ampersand has to be replaced before the other signs. In the reverse order, < would
        // become &lt; and then &amp;lt;, and the reader would see the entity instead of the sign.
        QTest::newRow("sinais") << QStringLiteral("<b>a & \"b\"</b>") << QStringLiteral("&lt;b&gt;a &amp; &quot;b&quot;&lt;/b&gt;");
        // A Windows line ending counts as one break: \r\n gives a single <br>, not two.
        QTest::newRow("quebras") << QStringLiteral("um\ndois\r\ntrês") << QStringLiteral("um<br>dois<br>três");
        // Text that already looks like an entity is still data, so its ampersand is escaped and
        // the screen shows &lt; as typed.
        QTest::newRow("entidade já escrita") << QStringLiteral("&lt;") << QStringLiteral("&amp;lt;");
    }
    void escapar()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(TextoPuro::escapar(texto), esperado);
    }

    // A dica lida é o dado inteiro, espaços e quebras incluídos; a que já é texto fica como está
    void dica_data() { dadosComMarcacao(); }
    void dica()
    {
        QFETCH(QString, dado);
        QCOMPARE(TextoNaTela::lidoDaDica(TextoPuro::dica(dado)), dado);
        // Plain text, with or without line breaks, and the empty string come back identical, so
        // nothing is wrapped in HTML without need.
        for (const QString &puro : {QStringLiteral("Rua das Flores, 12"), QStringLiteral("linha 1\nlinha 2"), QString()})
            QCOMPARE(TextoPuro::dica(puro), puro);
    }

    // O texto de uma célula cortada seguido da dica que ela já tinha: o dado como texto, a dica como era
    void juntarDica_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("pronta");
        QTest::addColumn<QString>("lido");
        const QString sol = QStringLiteral("<b>Sol</b> <img src=x>");
        // With no earlier tooltip there is no separator either: the result reads as the cell text
        // alone.
        QTest::newRow("sem dica") << sol << QString() << sol;
        QTest::newRow("dica de texto") << sol << QStringLiteral("dica própria") << sol + QStringLiteral("\n\ndica própria");
        // The earlier tooltip was built by dica, so it is already in display form. Escaping it a
        // second time would show entities on the screen.
        QTest::newRow("dica feita por dica") << sol << TextoPuro::dica(QStringLiteral("<i>x</i>\ny"))
                                             << sol + QStringLiteral("\n\n<i>x</i>\ny");
        // HTML written by the program keeps its effect, so the tags disappear on reading and just
        // the word remains, after an empty line.
        QTest::newRow("dica em HTML do programa") << QStringLiteral("curto") << QStringLiteral("<b>Negrito</b> do programa")
                                                  << QStringLiteral("curto\n\nNegrito do programa");
        QTest::newRow("tudo texto") << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("a\n\nb");
    }
    void juntarDica()
    {
        QFETCH(QString, texto);
        QFETCH(QString, pronta);
        QFETCH(QString, lido);
        QCOMPARE(TextoNaTela::lidoDaDica(TextoPuro::juntarDica(texto, pronta)), lido);
    }

    // A dica de verdade, mostrada pelo Qt ao passar o mouse, mostra o dado como foi digitado
    void dicaNaTela_data() { dadosComMarcacao(); }
    void dicaNaTela()
    {
        QFETCH(QString, dado);
        QWidget alvo;
        alvo.resize(200, 60);
        alvo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alvo));
        TextoPuro::dica(&alvo, dado);
        // Sends the tooltip event directly instead of moving the mouse and waiting for the hover
        // delay. The event needs the same point twice, in widget and in screen coordinates.
        QHelpEvent evento(QEvent::ToolTip, QPoint(10, 10), alvo.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&alvo, &evento);
        QLabel *rotuloDaDica = nullptr;
        // The tooltip is a separate top-level window, so it is looked for repeatedly until it is
        // visible. QTipLabel is internal to Qt and has no public header, hence the check by class
        // name; a QLabel cast alone could pick another window.
        QVERIFY(Interacao::esperar([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *l = qobject_cast<QLabel *>(w); l && l->isVisible() && w->inherits("QTipLabel"))
                    rotuloDaDica = l;
            return rotuloDaDica != nullptr;
        }));
        QCOMPARE(TextoNaTela::lido(rotuloDaDica), dado);
        // Asks Qt to take the tooltip down, because the search above would accept one left over
        // from an earlier row.
        QToolTip::hideText();
    }

    void enderecoWeb_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<bool>("abre");
        QTest::newRow("https") << QStringLiteral("https://www.exemplo.com.br/imovel/12") << true;
        // Spaces around the address are tolerated, and the next row shows that the scheme may be
        // in upper case.
        QTest::newRow("http com espaços") << QStringLiteral("  http://exemplo.com/a?b=1  ") << true;
        QTest::newRow("maiúsculas") << QStringLiteral("HTTPS://exemplo.com") << true;
        QTest::newRow("arquivo") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("programa") << QStringLiteral("/usr/bin/xterm") << false;
        // An accepted scheme is not enough: with three slashes the host is empty and the address
        // is refused.
        QTest::newRow("sem servidor") << QStringLiteral("http:///caminho") << false;
        QTest::newRow("outro esquema") << QStringLiteral("smb://servidor/pasta") << false;
        QTest::newRow("vazio") << QString() << false;
    }
    void enderecoWeb()
    {
        QFETCH(QString, endereco);
        QFETCH(bool, abre);
        // abrirEndereco is called just for the refused rows, where it must return false. The
        // accepted rows stop at the check, so they open no browser during the tests.
        QCOMPARE(TextoPuro::enderecoWeb(endereco), abre);
        if (!abre)
            QVERIFY(!TextoPuro::abrirEndereco(endereco));
    }
};

// Creates the QApplication that the boxes and tooltips need. The tests show real windows, so a Qt
// platform able to expose them must be available.
QTEST_MAIN(TstTextoPuro)
#include "tst_textopuro.moc"

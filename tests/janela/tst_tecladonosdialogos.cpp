/*
 * Drives MainWindow and the dialogs its screens open with simulated key presses, and checks the
 * Alt shortcuts, the Tab order and that the focus can be seen. For each data row, init builds a
 * database with sample rows, the test opens a window over it, and cleanup destroys the window
 * before the database. Dialogs are modal, so a test first arms a handler with quandoModal, then
 * clicks the button that opens the dialog, and judges afterwards what the handler left in captured
 * locals. Visible focus is measured by comparing two grabs, before and after a Tab, inside the
 * rectangle of the focused control.
 */
#include "BancoTeste.h"
#include "Interacao.h"
#include "janela/TelaOffscreen.h"

#include "comuns/TecladoDaTela.h"
#include "janela/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

// O teclado nos diálogos e na janela principal, como quem não usa o mouse: cada botão dos diálogos com a sua
// tecla Alt+letra (Alt+S salva a pessoa nova), Tab sai das caixas de várias linhas e Ctrl+Tab troca a aba
// com o foco nelas, e cada parada do Tab na janela principal se vê.
namespace {

// The person and the property go in first, because the rent entry refers to their ids 1 and 11.
// This one open entry gives the lists a row to select.
void preencher()
{
    // Taken from today's clock rather than fixed, so the entry is always in the current month and
    // due today when the test runs.
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const QString dia = QDate::currentDate().toString(Qt::ISODate);
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, ativo) VALUES (1, 'Ana Souza', 1)")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, ativo) VALUES "
                                            "(11, 0, 'casa', 'Casa 1', 1)")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, tipo, descricao, "
                                            "valor, vencimento, situacao) VALUES (?, 1, 11, 'aluguel', 'Aluguel', "
                                            "1500, ?, 'aberto')"),
                             {mes, dia}));
}

// Label for the failure messages: the class name, then the text of a button in quotes or the
// object name of another widget. A QPushButton reading Salvar gives QPushButton "Salvar".
QString nomeDe(const QWidget *w)
{
    // Lets callers pass QApplication::focusWidget() as it comes, since it is null when nothing has
    // the focus.
    if (!w)
        return QStringLiteral("(nenhum)");
    QString t = QString::fromLatin1(w->metaObject()->className());
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        t += QStringLiteral(" \"%1\"").arg(b->text());
    else if (!w->objectName().isEmpty())
        t += QStringLiteral(" %1").arg(w->objectName());
    return t;
}

} // namespace

// The window and the database are members, not locals, so that cleanup can release them in the
// right order even when a QVERIFY returns early from a test.
class TstTecladoNosDialogos : public QObject
{
    Q_OBJECT

private slots:
    // If a check fails here, Qt Test skips the test function for that row, so a test does not run
    // over a database that did not open.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        preencher();
    }
    void cleanup()
    {
        // The order matters: the window goes while its database still exists, the pending work is
        // settled, and the database goes last.
        m_janela.reset();
        Interacao::assentarTelas();
        m_banco.reset();
    }

    void cadaBotaoComASuaTecla_data();
    void cadaBotaoComASuaTecla();
    void altSSalvaAPessoaNova();
    void tabSaiDasObservacoes();
    void cadaParadaDoTabSeVe_data();
    void cadaParadaDoTabSeVe();
    void cadaParadaDoTabSeVeNosDialogos_data();
    void cadaParadaDoTabSeVeNosDialogos();

private:
    // The menu position is stored before MainWindow is constructed, so that the window finds it in
    // place when it is built. INSERT OR REPLACE takes the place of a row that already has the key.
    void abrirJanela(const QString &posicaoDoMenu = QStringLiteral("direita"))
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO cfg_app (chave, valor) VALUES ('menu_posicao', ?)"),
                                 {posicaoDoMenu}));
        m_janela = std::make_unique<MainWindow>();
        m_janela->showMaximized();
        m_janela->activateWindow();
        // Without an active window setFocus is only remembered for later and focusWidget() may be
        // null, so the keys sent by the tests would have no target.
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
        Interacao::assentarTelas();
        // O tamanho novo, dito por um instante no meio da janela depois de maximizar, não é parada do Tab
        if (QWidget *tamanho = m_janela->findChild<QWidget *>(QStringLiteral("avisoTamanho")))
            tamanho->hide();
    }

    // Returns null when the window does not report the requested caption as current, so the screen
    // that was already showing is not mistaken for the one asked for.
    QWidget *abrir(const QString &legenda)
    {
        m_janela->abrirTela(legenda);
        Interacao::assentarTelas();
        return m_janela->nomeTelaAtual() == legenda ? m_janela->telaAtual() : nullptr;
    }

    // O botão que abre o diálogo na tela, com a primeira linha da lista escolhida (Receber pede uma)
    QAbstractButton *botaoDaTela(const QString &tela, const QString &botao)
    {
        // Opens its own window, with the menu on the right, so a test that starts here does not
        // call abrirJanela itself.
        abrirJanela();
        QWidget *t = abrir(tela);
        if (!t)
            return nullptr;
        // A screen without a list, or with an empty one, goes on with nothing selected; whether
        // the button then works is for the caller to check.
        if (QAbstractItemView *lista = Interacao::maiorLista(t); lista && lista->model()->rowCount() > 0) {
            const QModelIndex i = lista->model()->index(0, 0);
            // Both the click and visualRect use the coordinates of the viewport, which is the
            // widget that receives the mouse in an item view.
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, lista->visualRect(i).center());
        }
        return Interacao::botao(t, botao, true);
    }

    // Declared before the window: members are destroyed in reverse order, so the window would go
    // first here too.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<MainWindow> m_janela;
};

// The captions must be exactly those of the window, since abrir compares the name of the current
// screen with them. Qt Test converts the plain literals to QString for these columns.
void TstTecladoNosDialogos::cadaBotaoComASuaTecla_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("botao");
    QTest::newRow("Nova pessoa") << "Pessoas" << "Nova pessoa";
    QTest::newRow("Novo contrato") << "Contratos" << "Novo contrato";
    QTest::newRow("Receber") << "Cobranças" << "Receber...";
    QTest::newRow("Novo lançamento") << "Lançamentos do mês" << "Novo lançamento...";
    QTest::newRow("Novo chamado") << "Chamados" << "Novo chamado";
}

// A ficha num diálogo e os diálogos montados pelas telas: cada botão à vista com a sua tecla Alt+letra,
// nenhuma repetida, e a tecla aperta o botão
void TstTecladoNosDialogos::cadaBotaoComASuaTecla()
{
    QFETCH(QString, tela);
    QFETCH(QString, botao);
    QAbstractButton *abre = botaoDaTela(tela, botao);
    // A disabled button would ignore the click and no dialog would come, so the test stops here
    // with the screen and button named.
    QVERIFY2(abre && abre->isEnabled(), qPrintable(tela + QStringLiteral(" → ") + botao));

    // Problems are collected instead of asserted inside the handler: one run names each button at
    // fault, and the dialog still gets closed.
    QStringList problemas;
    bool abriu = false;
    bool fechouPelaTecla = false;
    // Armed before the click, because a modal dialog can hold clicar until it closes. For the same
    // reason each path through the handler has to close the dialog.
    Interacao::quandoModal<QDialog>([&](QDialog *d) {
        abriu = true;
        Interacao::assentarTelas();
        // From the shortcut to the caption of the button that has it. If Salvar is stored under
        // Alt+S and Sair comes with Alt+S too, the lookup finds Salvar and the message names both.
        QHash<QString, QString> letras;
        QAbstractButton *sair = nullptr;
        for (QPushButton *b : d->findChildren<QPushButton *>()) {
            // isVisible() is also false for a button on a tab page that is not showing, so buttons
            // on hidden pages are not judged.
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            // Noted before the shortcut is examined, so the closing button is known even when it
            // has no key.
            if (b->text() == QLatin1String("Fechar") || b->text() == QLatin1String("Cancelar"))
                sair = b;
            const QKeySequence tecla = b->shortcut();
            // toString() gives the portable form by default, so the prefix is Alt+ whatever the
            // language of the system.
            if (tecla.isEmpty() || !tecla.toString().startsWith(QLatin1String("Alt+"))) {
                problemas << QStringLiteral("\"%1\" sem a tecla Alt+letra").arg(b->text());
                continue;
            }
            if (letras.contains(tecla.toString()))
                problemas << QStringLiteral("\"%1\" e \"%2\" com %3").arg(letras.value(tecla.toString()), b->text(), tecla.toString());
            letras.insert(tecla.toString(), b->text());
        }
        if (!sair || sair->shortcut().isEmpty()) {
            problemas << QStringLiteral("sem \"Fechar\" nem \"Cancelar\" com a tecla Alt");
            d->reject();
            return;
        }
        QTest::keySequence(d, sair->shortcut());
        // If the key does not work, the wait runs out and reject() closes the dialog, so the test
        // ends with a failure instead of hanging.
        fechouPelaTecla = Interacao::esperar([d]() { return !d->isVisible(); }, 3000);
        if (!fechouPelaTecla)
            d->reject();
    });
    Interacao::clicar(abre);
    // Checked first: if the handler had not run, problemas would be empty and the next check would
    // pass for nothing.
    QVERIFY(Interacao::esperar([&abriu]() { return abriu; }));
    QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(QStringLiteral("; "))));
    QVERIFY2(fechouPelaTecla, "a tecla Alt de \"Fechar\"/\"Cancelar\" não fechou o diálogo");
}

// "Nova pessoa": o nome digitado e Alt+S, sem o mouse; a letra do "Salvar" sai sublinhada
void TstTecladoNosDialogos::altSSalvaAPessoaNova()
{
    abrirJanela();
    QWidget *t = abrir(QStringLiteral("Pessoas"));
    QVERIFY(t);
    bool abriu = false;
    QString letra;
    Interacao::quandoModal<QDialog>([&](QDialog *d) {
        abriu = true;
        Interacao::assentarTelas();
        auto *nome = d->findChild<QLineEdit *>(QStringLiteral("nome"));
        QVERIFY(nome);
        nome->setFocus(Qt::TabFocusReason);
        Interacao::digitar(nome, QStringLiteral("Bruna Tavares"));
        QAbstractButton *salvar = Interacao::botao(d, QStringLiteral("Salvar"), true);
        QVERIFY(salvar);
        // Read before the key is pressed, since saving may close the dialog and take the button
        // with it.
        letra = TecladoDaTela::letraDoBotao(salvar);
        // The key goes to the focused field, as from a real keyboard; QTest offers it to the
        // shortcuts first, which is how Alt+S can reach Salvar from inside a text field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        // The result of the wait is not used: it gives the save time to reach the table, and the
        // count at the end of the test decides.
        Interacao::esperar([]() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE nome = "
                                                                           "'Bruna Tavares'")) == 1; },
                           3000);
        d->reject();
    });
    // Sem salvar, fechar pergunta das mudanças: descarta
    Interacao::responderCaixaSeAparecer(QStringLiteral("Descartar"), nullptr, 10000);
    Interacao::clicar(Interacao::botao(t, QStringLiteral("Nova pessoa"), true));
    QVERIFY(Interacao::esperar([&abriu]() { return abriu; }));
    QCOMPARE(letra, QStringLiteral("s"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE nome = 'Bruna Tavares'")), 1);
}

// "Observações" da pessoa: Tab sai da caixa para o campo seguinte (sem escrever uma tabulação), Shift+Tab
// volta a ela, e Ctrl+Tab com o foco nela troca a aba da ficha
void TstTecladoNosDialogos::tabSaiDasObservacoes()
{
    abrirJanela();
    QWidget *t = abrir(QStringLiteral("Pessoas"));
    QVERIFY(t);
    bool abriu = false;
    QString texto;
    QString saiuPara;
    bool voltou = false;
    // -1 is no tab index. If the handler stops before reaching the tabs both stay at -1, and the
    // last check fails because -1 is not -1 + 1.
    int abaAntes = -1;
    int abaDepois = -1;
    Interacao::quandoModal<QDialog>([&](QDialog *d) {
        abriu = true;
        Interacao::assentarTelas();
        auto *obs = d->findChild<QPlainTextEdit *>(QStringLiteral("observacoes"));
        QVERIFY(obs);
        obs->setFocus(Qt::TabFocusReason);
        Interacao::digitar(obs, QStringLiteral("Prefere WhatsApp"));
        // A QPlainTextEdit writes a tab character on this key by default, so both the new focus
        // and the text are recorded.
        QTest::keyClick(obs, Qt::Key_Tab);
        QWidget *foco = QApplication::focusWidget();
        saiuPara = foco == obs ? QStringLiteral("(ficou na caixa)") : nomeDe(foco);
        texto = obs->toPlainText();
        // Shift+Tab is sent only when the focus has moved. If it stayed, voltou is true without a
        // return, so it counts only together with saiuPara; if it was lost, voltou is false.
        if (foco && foco != obs)
            QTest::keyClick(foco, Qt::Key_Backtab, Qt::ShiftModifier);
        voltou = QApplication::focusWidget() == obs;
        auto *abas = d->findChild<QTabWidget *>();
        QVERIFY(abas);
        // Put back in the box so that the Ctrl+Tab step does not depend on how Shift+Tab ended.
        obs->setFocus(Qt::TabFocusReason);
        abaAntes = abas->currentIndex();
        QTest::keyClick(obs, Qt::Key_Tab, Qt::ControlModifier);
        abaDepois = abas->currentIndex();
        // The text after Tab and the text after Ctrl+Tab, joined by a bar: a tab character written
        // by either key shows on its own side.
        texto += QStringLiteral("|") + obs->toPlainText();
        d->reject();
    });
    // Text was typed, so reject() may raise the question about changes. The answer is armed before
    // the click because the dialog runs inside it.
    Interacao::responderCaixaSeAparecer(QStringLiteral("Descartar"), nullptr, 5000);
    Interacao::clicar(Interacao::botao(t, QStringLiteral("Nova pessoa"), true));
    QVERIFY(Interacao::esperar([&abriu]() { return abriu; }));
    QVERIFY2(saiuPara != QLatin1String("(ficou na caixa)"), qPrintable(saiuPara));
    QCOMPARE(texto, QStringLiteral("Prefere WhatsApp|Prefere WhatsApp"));
    QVERIFY(voltou);
    // This expects the box to be on a page that is not the last, since from the last one Ctrl+Tab
    // wraps to index 0.
    QCOMPARE(abaDepois, abaAntes + 1);
}

// Twenty rows: Configurações with two menu positions and two directions makes four, and sixteen
// other screens go with the menu on the right and Tab alone.
void TstTecladoNosDialogos::cadaParadaDoTabSeVe_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("paraTras");
    for (const char *menu : {"direita", "cima"})
        for (const bool tras : {false, true})
            QTest::addRow("Configurações, menu %s, %s", menu == QByteArray("cima") ? "em cima" : "à direita",
                          tras ? "Shift+Tab" : "Tab")
                << QStringLiteral("Configurações") << menu << tras;
    // As outras telas: os cartões do início, as abas, as listas (com linhas, sem a linha atual, vazias)
    for (const char *tela : {"Início", "Imóveis", "Pessoas", "Contratos", "Lançamentos do mês", "Cobranças", "Repasses",
                             "Financeiro", "Interessados", "Vendas", "Chamados", "Anúncios", "Condomínio", "Nota fiscal",
                             "Documentos", "Informe para o IR"})
        QTest::addRow("%s, menu à direita, Tab", tela) << QString::fromUtf8(tela) << QStringLiteral("direita") << false;
}

// A partir do botão do tema na barra de status, a volta inteira do Tab pela janela em cada tela: cada parada
// muda o controle que ganhou o foco (a marca do foco se vê), nenhuma é invisível; nas Configurações com o menu
// em cima, a lista dos assuntos é uma das paradas
void TstTecladoNosDialogos::cadaParadaDoTabSeVe()
{
    QFETCH(QString, tela);
    QFETCH(QString, menu);
    QFETCH(bool, paraTras);
    abrirJanela(menu);
    QVERIFY(abrir(tela));
    auto *tema = m_janela->findChild<QPushButton *>(QStringLiteral("botaoTema"));
    QVERIFY(tema);
    // The theme button is both start and finish. It is focused before the first grab, so that
    // image already shows its mark and the next comparison starts from a settled window.
    tema->setFocus(Qt::TabFocusReason);
    Interacao::assentarTelas();
    QStringList invisiveis;
    bool passouPelaLista = false;
    int paradas = 0;
    QImage antes = m_janela->grab().toImage();
    // Leaving through break keeps paradas below 80; only a round that never comes back reaches 80,
    // which the check after the loop reports.
    for (; paradas < 80; ++paradas) {
        QTest::keyClick(QApplication::focusWidget(), paraTras ? Qt::Key_Backtab : Qt::Key_Tab,
                        paraTras ? Qt::ShiftModifier : Qt::NoModifier);
        Interacao::assentarTelas();
        QWidget *foco = QApplication::focusWidget();
        const QImage depois = m_janela->grab().toImage();
        // The next press needs a focused control inside the window, so the round ends here and the
        // message goes to the final check.
        if (!foco || !m_janela->isAncestorOf(foco)) {
            invisiveis << QStringLiteral("o foco saiu da janela");
            break;
        }
        // Position in the window's coordinates, those of the grab. Comparing just this rectangle
        // leaves out the previous control, which changes too when it loses its mark.
        const QRect onde(foco->mapTo(m_janela.get(), QPoint(0, 0)), foco->size());
        const int destacados = Interacao::pontosQueSeDestacam(antes.copy(onde), depois.copy(onde));
        // The shorter side is the minimum. A 120 × 30 button needs 30 changed points: an outline
        // one point thick changes about 296, while a text cursor of 1 × 16 changes 16 and is not
        // enough.
        if (destacados < std::min(foco->width(), foco->height()))
            invisiveis << QStringLiteral("%1 (%2 pontos)").arg(nomeDe(foco)).arg(destacados);
        if (qobject_cast<QListWidget *>(foco) && foco->objectName() == QLatin1String("listaDeAssuntos"))
            passouPelaLista = true;
        antes = depois;
        // Tested after the comparison, so the theme button is judged as a stop as well when the
        // round comes back to it.
        if (foco == tema)
            break;
    }
    QVERIFY2(paradas < 80, "o Tab não voltou ao botão do tema");
    QVERIFY2(invisiveis.isEmpty(), qPrintable(invisiveis.join(QStringLiteral("; "))));
    if (tela == QLatin1String("Configurações") && menu == QLatin1String("cima"))
        QVERIFY(passouPelaLista);
}

// Same two columns as cadaBotaoComASuaTecla_data, because both tests reach the dialog through
// botaoDaTela. Imóveis appears twice, with a different button each time.
void TstTecladoNosDialogos::cadaParadaDoTabSeVeNosDialogos_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("botao");
    QTest::newRow("Nova pessoa") << "Pessoas" << "Nova pessoa";
    QTest::newRow("Novo contrato") << "Contratos" << "Novo contrato";
    QTest::newRow("Receber") << "Cobranças" << "Receber...";
    QTest::newRow("Novo chamado") << "Chamados" << "Novo chamado";
    QTest::newRow("Novo prédio") << "Imóveis" << "Novo prédio / condomínio / loteamento";
    QTest::newRow("Nova conta") << "Financeiro" << "Nova conta...";
    QTest::newRow("Novo lançamento") << "Lançamentos do mês" << "Novo lançamento...";
    QTest::newRow("Novo imóvel") << "Imóveis" << "Novo imóvel";
    QTest::newRow("Nova venda") << "Vendas" << "Nova venda";
    QTest::newRow("Novo anúncio") << "Anúncios" << "Novo anúncio";
}

// Nos diálogos, a volta inteira do Tab a partir do controle que abre com o foco: cada parada se vê, também as
// caixas de várias linhas (observações, o problema do chamado), que só mostravam o cursor
void TstTecladoNosDialogos::cadaParadaDoTabSeVeNosDialogos()
{
    QFETCH(QString, tela);
    QFETCH(QString, botao);
    QAbstractButton *abre = botaoDaTela(tela, botao);
    QVERIFY2(abre && abre->isEnabled(), qPrintable(tela + QStringLiteral(" → ") + botao));
    bool abriu = false;
    bool voltou = false;
    QStringList invisiveis;
    Interacao::quandoModal<QDialog>([&](QDialog *d) {
        abriu = true;
        Interacao::assentarTelas();
        // The dialog's own choice of first focus is the start. The first grab already shows it
        // marked, so it is judged only when the round returns to it.
        QWidget *primeiro = QApplication::focusWidget();
        QImage antes = d->grab().toImage();
        // At most 150 presses, so a dialog whose Tab order never returns to the start ends in a
        // failure and not in an endless loop.
        for (int paradas = 0; paradas < 150 && !voltou; ++paradas) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            Interacao::assentarTelas();
            QWidget *foco = QApplication::focusWidget();
            if (!foco || !d->isAncestorOf(foco)) {
                invisiveis << QStringLiteral("o foco saiu do diálogo");
                break;
            }
            const QImage depois = d->grab().toImage();
            const QRect onde(foco->mapTo(d, QPoint(0, 0)), foco->size());
            if (Interacao::pontosQueSeDestacam(antes.copy(onde), depois.copy(onde)) < std::min(foco->width(), foco->height()))
                invisiveis << nomeDe(foco);
            antes = depois;
            voltou = foco == primeiro;
        }
        d->reject();
    });
    Interacao::responderCaixaSeAparecer(QStringLiteral("Descartar"), nullptr, 10000);
    Interacao::clicar(abre);
    QVERIFY(Interacao::esperar([&abriu]() { return abriu; }));
    QVERIFY2(voltou, "o Tab não voltou ao primeiro controle do diálogo");
    QVERIFY2(invisiveis.isEmpty(), qPrintable(invisiveis.join(QStringLiteral("; "))));
}

// Runs on a screen of fixed size, so the maximized window and its grabs do not depend on the
// monitor of the machine.
int main(int argc, char *argv[]) { return rodarNaTela<TstTecladoNosDialogos>(argc, argv, 1366, 768); }

#include "tst_tecladonosdialogos.moc"

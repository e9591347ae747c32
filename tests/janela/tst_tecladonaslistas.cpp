/*
 * Drives the list screens of the main window by keyboard against a freshly filled database. Each
 * data row gets its own database and window from init(), and cleanup() takes them down in reverse
 * order. The tests open a screen by its caption, find its largest list and then send keys,
 * comparing what opens, where the focus goes or how a control is painted. Window activation and
 * settling come before each step, because keys and focus only behave as for a user when the window
 * is active.
 */
#include "BancoTeste.h"
#include "Interacao.h"
#include "janela/TelaOffscreen.h"

#include "comuns/Tema.h"
#include "janela/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// O teclado nas telas de lista da janela principal, como quem não usa o mouse: Tab sai da tabela e chega
// aos botões, cada botão tem a sua tecla Alt+letra, Enter abre a linha que se vê selecionada, e o controle
// com o foco se vê em todos os temas.
namespace {

// Uma imobiliária com algumas linhas em cada lista
void preencher()
{
    // Contracts start on the first day of the month one year back, so they are already running in
    // the current month, to which the charges below belong.
    const QString inicio = QDate::currentDate().addYears(-1).toString(QStringLiteral("yyyy-MM-01"));
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const QString dia = QDate::currentDate().toString(Qt::ISODate);
    const QStringList nomes = {QStringLiteral("Ana Souza"),  QStringLiteral("Bruno Lima"), QStringLiteral("Carla Dias"),
                               QStringLiteral("Diego Reis"), QStringLiteral("Elisa Melo"), QStringLiteral("Fábio Nunes")};
    // People get ids 1 to 6 and properties 11 to 16. The loop below relies on this: contract 2
    // joins property 12 and person 2. Changing one range means changing the other.
    for (int i = 0; i < nomes.size(); ++i) {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, celular, ativo) VALUES (?, ?, ?, 1)"),
                                 {i + 1, nomes.at(i), QStringLiteral("(11) 9999%1-0000").arg(i)}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, ativo) VALUES "
                                                "(?, 0, 'casa', ?, 1)"),
                                 {11 + i, QStringLiteral("Casa %1").arg(i + 1)}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO crm_interessados (nome, celular, etapa) VALUES (?, ?, 'novo')"),
                                 {QStringLiteral("Interessado ") + nomes.at(i), QStringLiteral("1199990000%1").arg(i)}));
    }
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, "
                                                "forma_aluguel, situacao) VALUES (?, ?, 1500, 10, ?, 'vencido', 'ativo')"),
                                 {i, 10 + i, inicio}));
        QVERIFY(BancoTeste::exec(
            QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"), {i, i}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_contrato, id_pessoa, id_imovel, tipo, "
                                                "descricao, valor, vencimento, situacao) VALUES (?, ?, ?, ?, 'aluguel', "
                                                "'Aluguel', 1500, ?, 'aberto')"),
                                 {mes, i, i, 10 + i, dia}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO chamados (id_imovel, prioridade, situacao, descricao) VALUES "
                                                "(?, 'normal', 'aberto', ?)"),
                                 {10 + i, QStringLiteral("Conserto %1").arg(i)}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (descricao, vencimento, valor) VALUES (?, ?, 100)"),
                                 {QStringLiteral("Conta %1").arg(i), dia}));
    }
}

// Selects with a real click, so the screen reacts as it does to a user. Scrolling comes first
// because a row out of view has no point in the viewport to click. A failing QVERIFY leaves only
// this helper: the failure is recorded, but the caller continues.
void selecionarLinha(QAbstractItemView *t, int linha)
{
    const QModelIndex i = t->model()->index(linha, 0);
    t->scrollTo(i);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(i).center());
    QVERIFY(t->selectionModel()->isRowSelected(linha, QModelIndex()));
}

// O título da janela que a ação abre (a ficha), fechada em seguida; a janela principal volta a ser a ativa
QString tituloDoQueAbre(QWidget *janela, const std::function<void()> &acao)
{
    // Shared rather than local because the handler is armed to act later and may outlive this call
    // when nothing opens. The initial text is also the sign that no dialog came up, and callers
    // compare against it.
    auto titulo = std::make_shared<QString>(QStringLiteral("(nada abriu)"));
    Interacao::quandoModal<QDialog>(
        [titulo](QDialog *d) {
            *titulo = d->windowTitle();
            // The dialog has to be closed from inside the handler, since an action that opens it
            // modally doesn't return until it is gone.
            d->reject();
        },
        3000);
    acao();
    // A tecla Alt clica o botão como o mouse, um instante depois (o botão aparece apertado)
    Interacao::esperar([titulo]() { return *titulo != QStringLiteral("(nada abriu)"); }, 2000);
    Interacao::assentarTelas();
    // Closing a dialog doesn't guarantee that the main window is active again, and the next keys
    // depend on it. Failing here gives a text of its own, so the comparison in the caller shows
    // the cause.
    janela->activateWindow();
    if (!QTest::qWaitForWindowActive(janela))
        return QStringLiteral("(a janela não voltou a ser a ativa)");
    return *titulo;
}

const QStringList &telasDeLista()
{
    static const QStringList lista = {
        QStringLiteral("Imóveis"),     QStringLiteral("Pessoas"),           QStringLiteral("Contratos"),
        QStringLiteral("Lançamentos do mês"), QStringLiteral("Cobranças"), QStringLiteral("Repasses"),
        QStringLiteral("Financeiro"),  QStringLiteral("Interessados"),       QStringLiteral("Vendas"),
        QStringLiteral("Chamados"),    QStringLiteral("Anúncios"),          QStringLiteral("Nota fiscal"),
        QStringLiteral("Documentos"),  QStringLiteral("Informe para o IR")};
    return lista;
}

} // namespace

class TstTecladoNasListas : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        preencher();
        // The window is built after the rows are in place, so its screens find them when they
        // load.
        m_janela = std::make_unique<MainWindow>();
        m_janela->showMaximized();
        m_janela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
        Interacao::assentarTelas();
    }
    void cleanup()
    {
        // The window goes before the database it reads from.
        m_janela.reset();
        Interacao::assentarTelas();
        m_banco.reset();
    }

    void tabSaiDaTabelaEChegaAosBotoes_data();
    void tabSaiDaTabelaEChegaAosBotoes();
    void enterEAltAbremALinhaSelecionada_data();
    void enterEAltAbremALinhaSelecionada();
    void focoSeVeEmTodoTema_data();
    void focoSeVeEmTodoTema();

private:
    // Returns null when the window ends up on a screen other than the one asked for, so callers
    // check the result before using it.
    QWidget *abrir(const QString &legenda)
    {
        m_janela->abrirTela(legenda);
        Interacao::assentarTelas();
        if (m_janela->nomeTelaAtual() != legenda)
            return nullptr;
        return m_janela->telaAtual();
    }

    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<MainWindow> m_janela;
};

void TstTecladoNasListas::tabSaiDaTabelaEChegaAosBotoes_data()
{
    QTest::addColumn<QString>("tela");
    for (const QString &t : telasDeLista())
        QTest::newRow(qPrintable(t)) << t;
}

void TstTecladoNasListas::tabSaiDaTabelaEChegaAosBotoes()
{
    QFETCH(QString, tela);
    QWidget *t = abrir(tela);
    QVERIFY2(t, qPrintable(tela));
    QAbstractItemView *tabela = Interacao::maiorLista(t);
    QVERIFY2(tabela, "a tela não tem tabela à vista");
    // Some lists may be empty with this data; the Tab check still applies to them, just without a
    // selected row.
    if (tabela->model()->rowCount() > 0)
        selecionarLinha(tabela, 0);
    tabela->setFocus(Qt::TabFocusReason);
    QVERIFY(tabela->hasFocus());
    const QModelIndex antes = tabela->currentIndex();

    QPushButton *chegou = nullptr;
    // Each Tab goes to whichever widget has the focus at that moment, so the loop follows the real
    // focus chain, for at most 15 steps. The table's current cell must stay put throughout: item
    // views can be set to use Tab for moving between cells, which would trap the focus.
    for (int i = 0; i < 15 && !chegou; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(tabela->currentIndex() == antes, qPrintable(QStringLiteral("o Tab %1 andou na tabela").arg(i + 1)));
        auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget());
        // Only buttons inside the screen count; one elsewhere in the main window doesn't end the
        // search.
        if (b && t->isAncestorOf(b))
            chegou = b;
    }
    QVERIFY2(chegou, "Tab não chegou a um botão da tela");

    // Cada botão à vista com a sua tecla Alt+letra, nenhuma repetida, a letra sublinhada na legenda
    QHash<QString, QString> letras;
    // Qt derives a button's shortcut from the & in its caption, so "&Exibir" gives Alt+E. The
    // table maps each shortcut to its caption so that a clash can name both buttons. Hidden
    // buttons are skipped and may share a letter.
    for (QPushButton *b : t->findChildren<QPushButton *>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        const QKeySequence tecla = b->shortcut();
        QVERIFY2(!tecla.isEmpty(), qPrintable(QStringLiteral("\"%1\" sem a tecla Alt+letra").arg(b->text())));
        const QString nome = tecla.toString();
        QVERIFY2(!letras.contains(nome), qPrintable(QStringLiteral("\"%1\" e \"%2\" com %3")
                                                        .arg(letras.value(nome), b->text(), nome)));
        letras.insert(nome, b->text());
    }
}

void TstTecladoNasListas::enterEAltAbremALinhaSelecionada_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("botao"); // o que Enter faz e a tecla Alt também
    QTest::newRow("Pessoas") << "Pessoas" << "Exibir";
    QTest::newRow("Imóveis") << "Imóveis" << "Exibir";
    QTest::newRow("Contratos") << "Contratos" << "Exibir";
    QTest::newRow("Interessados") << "Interessados" << "Exibir";
    QTest::newRow("Chamados") << "Chamados" << "Abrir...";
}

// A linha 1 selecionada e o cursor deixado na 3 (como as teclas podem deixar): Enter, a tecla Alt do
// botão e o duplo clique abrem todos a ficha da linha 1, a que se vê selecionada
void TstTecladoNasListas::enterEAltAbremALinhaSelecionada()
{
    QFETCH(QString, tela);
    QFETCH(QString, botao);
    QWidget *t = abrir(tela);
    QVERIFY(t);
    QAbstractItemView *tabela = Interacao::maiorLista(t);
    // Rows 1 and 3, counted from 0, are used below, so at least four are needed.
    QVERIFY(tabela->model()->rowCount() >= 4);
    int linha = 1;
    // Nos imóveis a primeira linha pode ser um cabeçalho de grupo: a primeira que abre um imóvel
    selecionarLinha(tabela, linha);
    // The title opened by the double click is the reference that Enter and Alt are compared with.
    const QString certa = tituloDoQueAbre(m_janela.get(), [&]() {
        QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, Qt::NoModifier,
                           tabela->visualRect(tabela->model()->index(linha, 0)).center());
    });
    QVERIFY2(certa != QStringLiteral("(nada abriu)"), "o duplo clique não abriu a ficha");

    // NoUpdate moves the current index without touching the selection: row 1 stays highlighted
    // while row 3 is current. An action that went by the current index would open the wrong record
    // and give another title. It is redone before each key, as opening a record may disturb this
    // state.
    const auto desviarCursor = [&]() {
        selecionarLinha(tabela, linha);
        tabela->selectionModel()->setCurrentIndex(tabela->model()->index(3, 0), QItemSelectionModel::NoUpdate);
        QVERIFY(tabela->selectionModel()->isRowSelected(linha, QModelIndex()));
        tabela->setFocus();
    };
    desviarCursor();
    QCOMPARE(tituloDoQueAbre(m_janela.get(), [&]() { QTest::keyClick(tabela, Qt::Key_Return); }), certa);

    desviarCursor();
    QAbstractButton *b = Interacao::botao(t, botao, true);
    QVERIFY(b);
    const QKeySequence tecla = b->shortcut();
    QVERIFY2(!tecla.isEmpty(), qPrintable(b->text()));
    // Sent to the window rather than to the button, so the shortcut has to be found from wherever
    // the focus is, here the table.
    QCOMPARE(tituloDoQueAbre(m_janela.get(), [&]() { QTest::keySequence(m_janela.get(), tecla); }), certa);
}

void TstTecladoNasListas::focoSeVeEmTodoTema_data()
{
    QTest::addColumn<QString>("tema");
    for (const QString &t : Tema::nomesTemas())
        QTest::newRow(qPrintable(t)) << t;
}

// O botão, a caixa de marcar e a busca, com o foco: uma marca que se destaca do que havia ali
void TstTecladoNasListas::focoSeVeEmTodoTema()
{
    QFETCH(QString, tema);
    m_janela->aplicarTema(tema);
    QWidget *t = abrir(QStringLiteral("Contratos"));
    QVERIFY(t);
    QAbstractItemView *tabela = Interacao::maiorLista(t);
    QList<QWidget *> controles = {Interacao::botao(t, QStringLiteral("Novo contrato"), true),
                                  t->findChild<QCheckBox *>(), t->findChild<QLineEdit *>(QStringLiteral("busca"))};
    for (QWidget *c : std::as_const(controles)) {
        // findChild gives null when nothing matches, so the pointer is tested here, before its
        // first use.
        QVERIFY(c && c->isVisible() && c->isEnabled());
        // Focus is parked on the table before each first picture, so that the two images differ
        // only by the focus mark, and the previous control no longer has it.
        tabela->setFocus(Qt::TabFocusReason);
        Interacao::assentarTelas();
        const QImage antes = c->grab().toImage();
        c->setFocus(Qt::TabFocusReason);
        Interacao::assentarTelas();
        QVERIFY(c->hasFocus());
        const QImage depois = c->grab().toImage();
        const int destacados = Interacao::pontosQueSeDestacam(antes, depois);
        // The minimum is about half the outline: a control of 100 × 30 needs 130 points, while a
        // full one-pixel frame around it has 256. A faint or partial mark falls short, and a
        // larger control needs a larger one.
        QVERIFY2(destacados >= c->width() + c->height(),
                 qPrintable(QStringLiteral("%1: %2 pontos de marca num controle de %3 × %4")
                                .arg(QString::fromLatin1(c->metaObject()->className()))
                                .arg(destacados)
                                .arg(c->width())
                                .arg(c->height())));
    }
}

int main(int argc, char *argv[]) { return rodarNaTela<TstTecladoNasListas>(argc, argv, 1366, 768); }

#include "tst_tecladonaslistas.moc"

#include "comuns/FocoVisivel.h"
#include "comuns/TecladoDaTela.h"

#include "suporte/Interacao.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

// As teclas Alt+letra dos botões das telas de lista e o Tab que sai da tabela: as letras escolhidas, as
// páginas que podem repetir letras, a legenda que troca e a letra sublinhada no desenho.
class TstTecladoDaTela : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FocoVisivel::usarNaAplicacao(); }
    void letras_data();
    void letras();
    void paginasETabela();
    void tabelaDeQualquerTela();
    void legendaTrocadaGuardaATecla();
    void letraSublinhada();
    void caixaDeVariasLinhasNaoPrendeOTab_data();
    void caixaDeVariasLinhasNaoPrendeOTab();
    void dialogoPreparadoAoAparecer();
};

void TstTecladoDaTela::letras_data()
{
    QTest::addColumn<QStringList>("legendas");
    QTest::addColumn<QString>("esperadas");
    QTest::newRow("contratos") << QStringList{"Novo contrato", "Exibir", "Alterar", "Excluir", "Documento...", "Vistoria...",
                                              "Encerrar contrato", "Reajustes..."}
                               << "neaxdvcr";
    // Sem iniciais livres, outra letra; acentos e símbolos não entram; sem letra livre, nenhuma
    QTest::newRow("acentos e símbolos") << QStringList{"Ótimo", "+ Item", "▾ Abrir todos", "▲", "Órgão"} << "tia?r";
    QTest::newRow("esgotadas") << QStringList{"ab", "ba", "a b"} << "ab?";
}

void TstTecladoDaTela::letras()
{
    QFETCH(QStringList, legendas);
    QFETCH(QString, esperadas);
    QWidget tela;
    auto *lay = new QHBoxLayout(&tela);
    QList<QPushButton *> botoes;
    for (const QString &l : legendas) {
        botoes << new QPushButton(l, &tela);
        lay->addWidget(botoes.last());
    }
    TecladoDaTela::preparar(&tela);
    QString obtidas;
    for (QPushButton *b : std::as_const(botoes)) {
        const QChar c = TecladoDaTela::letraDoBotao(b);
        obtidas += c.isNull() ? QLatin1Char('?') : c;
        // A legenda continua a mesma: a regra das permissões e quem procura pelo texto a leem igual
        QCOMPARE(b->text(), legendas.at(botoes.indexOf(b)));
        QCOMPARE(b->shortcut(), c.isNull() ? QKeySequence() : QKeySequence(QStringLiteral("Alt+") + c.toUpper()));
    }
    QCOMPARE(obtidas, esperadas);
}

// Botões de abas diferentes podem ter a mesma letra (nunca estão à vista juntos), nunca a de um botão de
// fora das abas; a tabela não prende o Tab
void TstTecladoDaTela::paginasETabela()
{
    QWidget tela;
    auto *lay = new QVBoxLayout(&tela);
    auto *tabela = new QTableWidget(3, 3, &tela);
    lay->addWidget(tabela);
    auto *fora = new QPushButton(QStringLiteral("Salvar"), &tela);
    lay->addWidget(fora);
    auto *abas = new QTabWidget(&tela);
    lay->addWidget(abas);
    QList<QPushButton *> daAba;
    for (int i = 0; i < 2; ++i) {
        auto *pagina = new QWidget;
        auto *l = new QVBoxLayout(pagina);
        for (const QString &t : {QStringLiteral("Novo"), QStringLiteral("Salvar cópia")}) {
            daAba << new QPushButton(t, pagina);
            l->addWidget(daAba.last());
        }
        abas->addTab(pagina, QStringLiteral("aba %1").arg(i));
    }
    QVERIFY(tabela->tabKeyNavigation());
    TecladoDaTela::preparar(&tela);
    QVERIFY(!tabela->tabKeyNavigation());
    QCOMPARE(TecladoDaTela::letraDoBotao(fora), QLatin1Char('s'));
    QCOMPARE(TecladoDaTela::letraDoBotao(daAba.at(0)), QLatin1Char('n'));
    QCOMPARE(TecladoDaTela::letraDoBotao(daAba.at(1)), QLatin1Char('c'));
    QCOMPARE(TecladoDaTela::letraDoBotao(daAba.at(2)), QLatin1Char('n'));
    QCOMPARE(TecladoDaTela::letraDoBotao(daAba.at(3)), QLatin1Char('c'));
}

// Com o estilo do programa, a tabela de uma tela que não foi preparada (um diálogo, uma lista de escolha)
// também não prende o Tab: ao aparecer ela solta, e Tab leva ao botão
void TstTecladoDaTela::tabelaDeQualquerTela()
{
    QWidget tela;
    auto *lay = new QVBoxLayout(&tela);
    auto *tabela = new QTableWidget(3, 3, &tela);
    lay->addWidget(tabela);
    auto *botao = new QPushButton(QStringLiteral("Abrir"), &tela);
    lay->addWidget(botao);
    QVERIFY(tabela->tabKeyNavigation());
    tela.show();
    tela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tela));
    QVERIFY(!tabela->tabKeyNavigation());
    tabela->setCurrentCell(1, 0);
    tabela->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabela, Qt::Key_Tab);
    QCOMPARE(tabela->currentColumn(), 0);
    QCOMPARE(QApplication::focusWidget(), botao);
}

// A tela troca a legenda ("Inativar" vira "Reativar"): o Qt tira a tecla junto, ela volta antes do desenho
void TstTecladoDaTela::legendaTrocadaGuardaATecla()
{
    QWidget tela;
    auto *lay = new QVBoxLayout(&tela);
    auto *b = new QPushButton(QStringLiteral("Inativar"), &tela);
    lay->addWidget(b);
    int cliques = 0;
    connect(b, &QPushButton::clicked, [&cliques]() { ++cliques; });
    TecladoDaTela::preparar(&tela);
    tela.show();
    QVERIFY(QTest::qWaitForWindowActive(&tela));
    b->setText(QStringLiteral("Reativar"));
    QVERIFY(b->shortcut().isEmpty());
    QTRY_COMPARE(b->shortcut(), QKeySequence(QStringLiteral("Alt+I")));
    QTest::keyClick(&tela, Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(cliques, 1);
}

void TstTecladoDaTela::letraSublinhada()
{
    QCOMPARE(TecladoDaTela::comLetraSublinhada(QStringLiteral("Salvar & sair"), QLatin1Char('s')),
             QStringLiteral("&Salvar && sair"));
    QCOMPARE(TecladoDaTela::comLetraSublinhada(QStringLiteral("Excluir"), QLatin1Char('x')), QStringLiteral("E&xcluir"));
    QCOMPARE(TecladoDaTela::comLetraSublinhada(QStringLiteral("Reativar"), QLatin1Char('n')), QStringLiteral("Reativar"));

    // O botão preparado desenha a letra sublinhada: a imagem dele difere da de um botão igual sem a tecla
    QWidget tela;
    auto *lay = new QHBoxLayout(&tela);
    auto *com = new QPushButton(QStringLiteral("Exibir"), &tela);
    lay->addWidget(com);
    TecladoDaTela::preparar(&tela);
    auto *sem = new QPushButton(QStringLiteral("Exibir"), &tela);
    lay->addWidget(sem);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    sem->resize(com->size());
    QVERIFY(com->grab().toImage() != sem->grab().toImage());
}

void TstTecladoDaTela::caixaDeVariasLinhasNaoPrendeOTab_data()
{
    QTest::addColumn<bool>("simples");
    QTest::newRow("QPlainTextEdit") << true;
    QTest::newRow("QTextEdit") << false;
}

// Tab sai da caixa de várias linhas para o campo seguinte e Shift+Tab volta, sem escrever tabulações;
// Ctrl+Tab com o foco nela troca a aba. A tela preparada já a deixa assim; o estilo do programa, toda caixa
void TstTecladoDaTela::caixaDeVariasLinhasNaoPrendeOTab()
{
    QFETCH(bool, simples);
    QWidget tela;
    auto *lay = new QVBoxLayout(&tela);
    auto *abas = new QTabWidget(&tela);
    lay->addWidget(abas);
    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(pagina);
    auto *antes = new QLineEdit(pagina);
    l->addWidget(antes);
    QAbstractScrollArea *caixa = nullptr;
    if (simples)
        caixa = new QPlainTextEdit(pagina);
    else
        caixa = new QTextEdit(pagina);
    l->addWidget(caixa);
    auto *depois = new QLineEdit(pagina);
    l->addWidget(depois);
    abas->addTab(pagina, QStringLiteral("Dados"));
    abas->addTab(new QLineEdit, QStringLiteral("Mais"));
    const auto textoDa = [caixa, simples]() {
        return simples ? static_cast<QPlainTextEdit *>(caixa)->toPlainText() : static_cast<QTextEdit *>(caixa)->toPlainText();
    };
    TecladoDaTela::preparar(&tela);
    QVERIFY(simples ? static_cast<QPlainTextEdit *>(caixa)->tabChangesFocus() : static_cast<QTextEdit *>(caixa)->tabChangesFocus());
    tela.show();
    QVERIFY(QTest::qWaitForWindowActive(&tela));
    caixa->setFocus(Qt::TabFocusReason);
    Interacao::digitar(caixa, QStringLiteral("Chave com o zelador"));
    QTest::keyClick(caixa, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), depois);
    QTest::keyClick(depois, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), caixa);
    QTest::keyClick(caixa, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), antes);
    caixa->setFocus(Qt::TabFocusReason);
    QTest::keyClick(caixa, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(abas->currentIndex(), 1);
    QCOMPARE(textoDa(), QStringLiteral("Chave com o zelador"));
}

// Um diálogo do programa ganha as teclas ao aparecer, também os botões feitos depois da primeira vez; uma
// caixa de mensagem não (nela a letra sozinha apertaria o botão)
void TstTecladoDaTela::dialogoPreparadoAoAparecer()
{
    QDialog dialogo;
    auto *lay = new QVBoxLayout(&dialogo);
    lay->addWidget(new QLineEdit(&dialogo));
    auto *salvar = new QPushButton(QStringLiteral("Salvar"), &dialogo);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), &dialogo);
    lay->addWidget(salvar);
    lay->addWidget(cancelar);
    int salvou = 0;
    connect(salvar, &QPushButton::clicked, [&salvou]() { ++salvou; });
    dialogo.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    QCOMPARE(salvar->shortcut(), QKeySequence(QStringLiteral("Alt+S")));
    QCOMPARE(cancelar->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(salvou, 1);
    auto *excluir = new QPushButton(QStringLiteral("Excluir"), &dialogo);
    lay->addWidget(excluir);
    dialogo.hide();
    dialogo.show();
    QCOMPARE(excluir->shortcut(), QKeySequence(QStringLiteral("Alt+E")));
    QCOMPARE(salvar->shortcut(), QKeySequence(QStringLiteral("Alt+S")));

    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Pessoas"), QStringLiteral("Salvar?"));
    QAbstractButton *sim = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.show();
    QVERIFY(QTest::qWaitForWindowExposed(&caixa));
    QVERIFY(sim->shortcut().isEmpty());
    caixa.reject();
}

QTEST_MAIN(TstTecladoDaTela)
#include "tst_tecladodatela.moc"

/*
 * Opens tabbed record dialogs from their list screens and measures them: size and position while
 * the tabs change, empty bands around the form, and whole rows in the owners table. The tests
 * share one pattern: show a list, register a callback for the next modal FichaDialog, then click
 * the button that opens it. The callback waits for the layout to settle, notes its findings in
 * local variables of the test and closes the dialog. The click returns after that, and the final
 * assertions read those variables.
 */
#include "BancoTeste.h"
#include "Interacao.h"
#include "janela/TelaOffscreen.h"

#include "comuns/FichaDialog.h"
#include "contratos/ContratosListaView.h"
#include "crm/CrmView.h"
#include "imoveis/ImoveisListaView.h"
#include "pessoas/PessoasListaView.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QLayout>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

void esperarAjustes()
{
    // O ajuste ao conteúdo roda numa volta seguinte do laço de eventos, depois de cada pedido de layout
    for (int i = 0; i < 4; ++i) {
        // A null receiver delivers the pending layout requests of all widgets, before the
        // remaining events are processed. The loop repeats this because one adjustment can post
        // another request.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

// Os botões à vista fora das abas (a fileira da ficha com o "Fechar"), pelo texto, no lugar do diálogo
QMap<QString, QRect> botoesForaDasAbas(QWidget *dialogo)
{
    // The caption is the key, so two visible buttons with the same text would share one entry.
    QMap<QString, QRect> r;
    for (QPushButton *b : dialogo->findChildren<QPushButton *>()) {
        if (!b->isVisible())
            continue;
        // Climbs from the button to the dialog. A QTabWidget at any level on the way marks the
        // button as part of a tab, however deeply it is nested in the page.
        bool naAba = false;
        for (QWidget *w = b->parentWidget(); w && w != dialogo; w = w->parentWidget())
            naAba = naAba || qobject_cast<QTabWidget *>(w);
        // Mapping to the dialog makes positions comparable whatever the button's own parent is.
        if (!naAba)
            r.insert(b->text(), QRect(b->mapTo(dialogo, QPoint(0, 0)), b->size()));
    }
    return r;
}

// Conta os pedidos de layout que chegam aos conteúdos das áreas de rolagem da ficha
class ContaPedidos : public QObject
{
public:
    using QObject::QObject;
    int pedidos = 0;

protected:
    // Just counts: the event goes on to its target, so watching the layout does not change it.
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() == QEvent::LayoutRequest)
            ++pedidos;
        return QObject::eventFilter(alvo, evento);
    }
};

std::unique_ptr<QWidget> listaDe(const QString &qual)
{
    if (qual == QLatin1String("contratos"))
        return std::make_unique<ContratosListaView>();
    if (qual == QLatin1String("pessoas"))
        return std::make_unique<PessoasListaView>();
    if (qual == QLatin1String("interessados"))
        return std::make_unique<CrmView>();
    // Any other name ends here, which is how the two "imoveis" rows get their list.
    return std::make_unique<ImoveisListaView>();
}

} // namespace

// As fichas com abas, abertas pela lista como o usuário abre, numa tela de 1366 × 768: trocar de aba
// não muda o tamanho nem o lugar do diálogo, e o clique seguinte cai onde o usuário mirou.
class TstFichasNasAbas : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new one for each test and data row, because the tests below insert records with fixed
        // ids.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    void cleanup() { m_banco.reset(); }

    void abasNaoMexemNaFicha_data();
    void abasNaoMexemNaFicha();
    void interessadoSemFaixasVazias();
    void interessadoSemFaixaEmbaixo_data();
    void interessadoSemFaixaEmbaixo();
    void proprietariosEmLinhasInteiras();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstFichasNasAbas::abasNaoMexemNaFicha_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("botao");
    // The first value goes to listaDe and the second is the caption of the button to click.
    // "imoveis" appears twice because the same list opens two different records, the unit and the
    // building.
    QTest::newRow("contrato") << "contratos" << "Novo contrato";
    QTest::newRow("pessoa") << "pessoas" << "Nova pessoa";
    QTest::newRow("unidade") << "imoveis" << "Novo imóvel";
    QTest::newRow("prédio ou condomínio") << "imoveis" << "Novo prédio / condomínio / loteamento";
    QTest::newRow("interessado") << "interessados" << "Novo interessado";
}

void TstFichasNasAbas::abasNaoMexemNaFicha()
{
    QFETCH(QString, lista);
    QFETCH(QString, botao);
    std::unique_ptr<QWidget> tela = listaDe(lista);
    tela->resize(1000, 700);
    tela->show();
    QVERIFY(QTest::qWaitForWindowExposed(tela.get()));

    // Without this flag, a click that opened nothing would leave the list of movements empty and
    // the test would pass.
    bool abriu = false;
    QStringList mexeram;
    Interacao::quandoModal<FichaDialog>([&](QWidget *dialogo) {
        abriu = true;
        esperarAjustes();
        // Taken after the adjustments, so the reference is the size at which the dialog came to
        // rest and not the one it had when it first appeared.
        const QRect inicial = dialogo->geometry();
        const QMap<QString, QRect> botoes = botoesForaDasAbas(dialogo);
        if (!botoes.contains(QStringLiteral("Fechar")))
            mexeram << QStringLiteral("sem o \"Fechar\" à vista");
        // Todas as abas visíveis, da primeira à última e de volta à primeira
        for (QTabWidget *abas : dialogo->findChildren<QTabWidget *>()) {
            if (!abas->isVisible())
                continue;
            // Holds the tabs a user can reach. If tabs 0, 1 and 3 are visible and enabled, the
            // visiting order becomes 0, 1, 3, 0, so the way back to the first tab is measured too.
            QList<int> ordem;
            for (int i = 0; i < abas->count(); ++i)
                if (abas->isTabVisible(i) && abas->isTabEnabled(i))
                    ordem << i;
            ordem << ordem.first();
            for (int i : ordem) {
                QTabBar *barra = abas->tabBar();
                // A real click in the middle of the tab, in the coordinates of the tab bar,
                // follows the path of the user instead of setting the index directly.
                QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->tabRect(i).center());
                esperarAjustes();
                // The measures below are reported under tab i, so the click must really have
                // brought that page to the front.
                QCOMPARE(abas->currentIndex(), i);
                // The geometry holds both position and size, so a dialog that moves without
                // growing is caught as well.
                if (dialogo->geometry() != inicial)
                    mexeram << QStringLiteral("\"%1\": %2,%3 %4 × %5 (era %6,%7 %8 × %9)")
                                   .arg(abas->tabText(i))
                                   .arg(dialogo->x())
                                   .arg(dialogo->y())
                                   .arg(dialogo->width())
                                   .arg(dialogo->height())
                                   .arg(inicial.x())
                                   .arg(inicial.y())
                                   .arg(inicial.width())
                                   .arg(inicial.height());
                // Nenhum rótulo de uma linha esticado em faixa vazia (o que sobra da aba fica embaixo)
                for (QLabel *l : abas->widget(i)->findChildren<QLabel *>()) {
                    // Leaves out labels that can rightly be taller than one line: wrapped text,
                    // explicit line breaks and pictures. Hidden labels have no height that matters
                    // here.
                    if (!l->isVisible() || l->wordWrap() || l->text().contains(QLatin1Char('\n'))
                        || l->text().contains(QStringLiteral("<br"), Qt::CaseInsensitive) || !l->pixmap().isNull())
                        continue;
                    // Allows twice the font height plus 8 px. With a font 16 px high, a label of
                    // 40 px passes and one of 41 px is reported as stretched.
                    if (l->height() > l->fontMetrics().height() * 2 + 8)
                        mexeram << QStringLiteral("\"%1\" em \"%2\" com %3 px de altura")
                                       .arg(l->text(), abas->tabText(i))
                                       .arg(l->height());
                }
                // A fileira de botões da ficha fica no mesmo lugar em toda aba
                const QMap<QString, QRect> agora = botoesForaDasAbas(dialogo);
                // Goes through the buttons seen at the start. One that has vanished yields an
                // empty rectangle from value(), which differs from the old one, so it is reported
                // too, at position 0,0.
                for (auto it = botoes.cbegin(); it != botoes.cend(); ++it)
                    if (agora.value(it.key()) != it.value())
                        mexeram << QStringLiteral("\"%1\" em \"%2\": %3,%4 (era %5,%6)")
                                       .arg(it.key(), abas->tabText(i))
                                       .arg(agora.value(it.key()).x())
                                       .arg(agora.value(it.key()).y())
                                       .arg(it.value().x())
                                       .arg(it.value().y());
            }
        }
        // Parado, o diálogo não se mede de novo sem fim (cada medida pedindo outra)
        esperarAjustes();
        // Created after the dialog has settled, so requests caused by the last tab change are not
        // counted. It lives until the end of the callback, and Qt drops an event filter when its
        // object is destroyed.
        ContaPedidos conta;
        for (QScrollArea *sa : dialogo->findChildren<QScrollArea *>())
            if (sa->widget())
                sa->widget()->installEventFilter(&conta);
        // Two more waits with no interaction give a layout that keeps asking for itself the time
        // to show up. A single request is enough to fail the comparison.
        esperarAjustes();
        esperarAjustes();
        QCOMPARE(conta.pedidos, 0);
        // O interessado novo pergunta se salva ao fechar, mesmo sem nada digitado
        Interacao::CaixaLida pergunta;
        // The answer must be registered before the click on "Fechar", because the question opens
        // during that click.
        if (lista == QLatin1String("interessados"))
            Interacao::responderCaixa(QStringLiteral("Discard"), &pergunta);
        Interacao::clicar(Interacao::botao(dialogo, QStringLiteral("Fechar"), true));
    });
    // The dialog runs inside the click below, so the callback has finished and both variables are
    // filled when the click returns.
    QAbstractButton *b = Interacao::botao(tela.get(), botao, true);
    QVERIFY2(b, qPrintable(botao));
    Interacao::clicar(b);
    QVERIFY(abriu);
    QVERIFY2(mexeram.isEmpty(), qPrintable(mexeram.join(QStringLiteral("; "))));
}

// A ficha do interessado na altura que o diálogo lhe dá: o que sobra fica embaixo do formulário, não em faixas
// vazias entre as linhas (em volta de "O que procura")
void TstFichasNasAbas::interessadoSemFaixasVazias()
{
    CrmView tela;
    tela.resize(1000, 700);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    QStringList faixas;
    bool abriu = false;
    Interacao::quandoModal<FichaDialog>([&](QWidget *dialogo) {
        abriu = true;
        esperarAjustes();
        // Found by its exact text, tags included, because text() returns the markup as it was set.
        QLabel *procura = nullptr;
        for (QLabel *l : dialogo->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("<b>O que procura</b>"))
                procura = l;
        auto *observacoes = dialogo->findChild<QPlainTextEdit *>();
        auto *tipos = dialogo->findChild<QListWidget *>();
        if (!procura || !observacoes || !tipos) {
            faixas << QStringLiteral("sem os campos");
        } else {
            auto *form = qobject_cast<QFormLayout *>(procura->parentWidget()->layout());
            // Uses the spacing of the form itself, and 6 when the label's parent has no form
            // layout or the form reports a negative spacing.
            const int espaco = form && form->verticalSpacing() >= 0 ? form->verticalSpacing() : 6;
            // The three fields are mapped to the dialog so that their edges can be subtracted from
            // one another.
            const QRect o(observacoes->mapTo(dialogo, QPoint(0, 0)), observacoes->size());
            const QRect p(procura->mapTo(dialogo, QPoint(0, 0)), procura->size());
            const QRect t(tipos->mapTo(dialogo, QPoint(0, 0)), tipos->size());
            // O rótulo da altura do seu texto, colado nas linhas de cima e de baixo
            const int texto = procura->fontMetrics().height();
            if (p.height() > texto + 8)
                faixas << QStringLiteral("\"O que procura\" com %1 px de altura para %2 de texto").arg(p.height()).arg(texto);
            // QRect::bottom() is the last row of pixels inside the rectangle, hence the extra 1. A
            // field ending at 199 and a label starting at 206 leave 206 - 199 - 1 = 6 px. With a
            // spacing of 6, up to 10 px is accepted.
            if (p.top() - o.bottom() - 1 > espaco + 4)
                faixas << QStringLiteral("%1 px vazios acima").arg(p.top() - o.bottom() - 1);
            if (t.top() - p.bottom() - 1 > espaco + 4)
                faixas << QStringLiteral("%1 px vazios abaixo").arg(t.top() - p.bottom() - 1);
        }
        // Closing a new record brings up a question, so its answer is prepared before the click.
        Interacao::responderCaixa(QStringLiteral("Discard"));
        Interacao::clicar(Interacao::botao(dialogo, QStringLiteral("Fechar"), true));
    });
    Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Novo interessado"), true));
    QVERIFY(abriu);
    QVERIFY2(faixas.isEmpty(), qPrintable(faixas.join(QStringLiteral("; "))));
}

void TstFichasNasAbas::interessadoSemFaixaEmbaixo_data()
{
    // The same measure is made for a new record and for one already stored, which reach the dialog
    // through different buttons.
    QTest::addColumn<bool>("novo");
    QTest::newRow("novo") << true;
    QTest::newRow("gravado, pelo Exibir") << false;
}

// A ficha do interessado abre da altura do que mostra: nenhuma faixa vazia embaixo do formulário da primeira aba
void TstFichasNasAbas::interessadoSemFaixaEmbaixo()
{
    QFETCH(bool, novo);
    if (!novo)
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO crm_interessados (id, nome) VALUES (1, 'Zeca Souza')")));
    CrmView tela;
    tela.resize(1000, 700);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    // Stays at -1 if the dialog does not open or the form is not found, so a missing measure
    // cannot pass as a gap of zero.
    int sobra = -1;
    QString onde;
    Interacao::quandoModal<FichaDialog>([&](QWidget *dialogo) {
        esperarAjustes();
        auto *abas = dialogo->findChild<QTabWidget *>();
        // Measures the first page, index 0. Each step down to the form allows for a null result,
        // and then nothing is measured.
        QWidget *pagina = abas ? abas->widget(0) : nullptr;
        auto *form = pagina ? pagina->findChild<QFormLayout *>() : nullptr;
        if (form) {
            const int margem = pagina->layout()->contentsMargins().bottom();
            // What remains of the page below the form, without the bottom margin. A page 600 px
            // high with a margin of 9 and a form whose last pixel is 579 leaves 600 - 9 - 580 = 11
            // px, within the 12 accepted below.
            sobra = pagina->height() - margem - (form->geometry().bottom() + 1);
            onde = QStringLiteral("diálogo de %1 px, aba de %2, formulário até %3")
                       .arg(dialogo->height())
                       .arg(pagina->height())
                       .arg(form->geometry().bottom());
        }
        Interacao::responderCaixaSeAparecer(QStringLiteral("Discard"), nullptr, 1000);
        // Ends the dialog with the value of QDialog::Rejected, so the click that opened it can
        // return.
        static_cast<QDialog *>(dialogo)->done(0);
    });
    if (novo) {
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Novo interessado"), true));
    } else {
        auto *lista = Interacao::maiorLista(&tela);
        QVERIFY(lista);
        // Selects the first row, the record inserted above, before "Exibir" is clicked.
        lista->setCurrentIndex(lista->model()->index(0, 0));
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Exibir"), true));
    }
    // Fails for a missing measure and also for a form that runs past the end of the page, which
    // gives a negative number.
    QVERIFY2(sobra >= 0, qPrintable(onde));
    QVERIFY2(sobra <= 12, qPrintable(QStringLiteral("%1 px vazios embaixo (%2)").arg(sobra).arg(onde)));
}

// A ficha do imóvel aberta pela lista: a tabela dos proprietários mostra as linhas inteiras (não uma e meia), com o
// cabeçalho, também quando a ficha não cabe na altura e rola
void TstFichasNasAbas::proprietariosEmLinhasInteiras()
{
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, 'Ana Souza'), (12, 'Bruno Lima'), "
                                            "(13, 'Carla Dias')")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'casa', 'Casa Azul')")));
    // Three owners, whose shares add up to 100, give the table enough rows to show whether any is
    // cut.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                            "(1, 11, 50), (1, 12, 30), (1, 13, 20)")));
    ImoveisListaView lista;
    lista.resize(1000, 700);
    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    // The house inserted above has id 1, and it is selected before "Exibir" is clicked.
    lista.selecionar(false, 1);
    QStringList cortadas;
    int linhas = 0;
    Interacao::quandoModal<FichaDialog>([&](QWidget *dialogo) {
        esperarAjustes();
        // Looked up by object name as well as type, so another table in the dialog cannot be taken
        // for it.
        auto *t = dialogo->findChild<QTableWidget *>(QStringLiteral("tabelaProprietarios"));
        if (!t) {
            cortadas << QStringLiteral("sem a tabela");
        } else {
            linhas = t->rowCount();
            for (int r = 0; r < t->rowCount(); ++r) {
                // The rectangle is in viewport coordinates and must lie wholly inside the view. In
                // a view 90 px high, which covers 0 to 89, a row at 60..89 passes and one at
                // 70..99 is reported as cut.
                const QRect celula = t->visualRect(t->model()->index(r, 0));
                if (!t->viewport()->rect().contains(celula))
                    cortadas << QStringLiteral("linha %1 em %2..%3 numa vista de %4 px")
                                    .arg(r + 1)
                                    .arg(celula.top())
                                    .arg(celula.bottom())
                                    .arg(t->viewport()->height());
            }
            if (!t->horizontalHeader()->isVisible())
                cortadas << QStringLiteral("sem o cabeçalho");
        }
        static_cast<QDialog *>(dialogo)->done(0);
    });
    Interacao::clicar(Interacao::botao(&lista, QStringLiteral("Exibir"), true));
    // Stays at 0 if the dialog or the table is missing. It also makes sure the loop above really
    // looked at the three rows.
    QCOMPARE(linhas, 3);
    QVERIFY2(cortadas.isEmpty(), qPrintable(cortadas.join(QStringLiteral("; "))));
}

int main(int argc, char *argv[]) { return rodarNaTela<TstFichasNasAbas>(argc, argv, 1366, 768); }

#include "tst_fichasnasabas.moc"

/*
 * Drives the month-generation dialog through its real widgets against a database made anew for
 * each test, then compares what the screen shows with what the tables hold. Tests that start from
 * the main view insert rows by SQL, open the view, register what to do when a modal window or
 * message box appears, and only then click the button that opens it. The others build the dialog
 * directly and inspect its table, labels and radio buttons. The database and the view are fixture
 * members shared by the tests, and the view is released before the database.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "imoveis/Imoveis.h"
#include "janela/VizinhosDoLivro.h"
#include "lancamentos/GerarMesDialog.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/LancamentosView.h"
#include "rede/SyncRede.h"

#include <QApplication>
#include <QDate>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Month key such as "2024-05". The tests use it both as input to the dialog and to build expected
// texts, so the two sides agree whatever day the tests run.
QString mesAtual() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

// Takes the first table found among the descendants, or null if there is none; callers use the
// result without checking it.
QTableView *tabelaDe(QWidget *w) { return w->findChild<QTableView *>(); }

// A célula como a tabela a mostra
QModelIndex celula(QTableView *t, int linha, int coluna) { return t->model()->index(linha, coluna); }
// Column 0 carries the check mark. A cell without that role gives an invalid QVariant, whose
// toInt() is 0, and so reads as Qt::Unchecked.
Qt::CheckState marca(QTableView *t, int linha) { return Qt::CheckState(celula(t, linha, 0).data(Qt::CheckStateRole).toInt()); }
QString texto(QTableView *t, int linha, int coluna) { return celula(t, linha, coluna).data().toString(); }

// As linhas da tabela da tela do mês
int linhasDaTela(QWidget *tela) { return tela->findChild<QTableView *>()->model()->rowCount(); }

// Finds the counting label by its wording, so changing "marcado(s)" in the dialog makes this
// return null. The text it holds includes HTML, which is why expected values contain <b>.
QLabel *contagemDe(QWidget *w)
{
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->text().contains(QStringLiteral("marcado(s)")))
            return l;
    return nullptr;
}

// Chama `aoPintar` a cada pintura do objeto olhado (a pintura feita na hora, sem o laço de eventos)
class FiltroDePintura : public QObject
{
public:
    // Installs itself on the watched object at once, so paints are reported from construction
    // until this filter is destroyed.
    FiltroDePintura(QObject *olhado, std::function<void()> aoPintar)
        : m_olhado(olhado), m_aoPintar(std::move(aoPintar))
    {
        olhado->installEventFilter(this);
    }
    // The filter may outlive the watched widget: tests keep it in a unique_ptr declared outside
    // the dialog's callback. The QPointer turns null when the widget dies, which avoids touching a
    // deleted object here.
    ~FiltroDePintura() override
    {
        if (m_olhado)
            m_olhado->removeEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // An event filter runs before the widget handles the event, so the callback reads the
        // state that is about to be painted.
        if (o == m_olhado && e->type() == QEvent::Paint)
            m_aoPintar();
        // Returning false lets the event continue to the widget; returning true would swallow it
        // and the bar would never be drawn.
        return false;
    }

private:
    QPointer<QObject> m_olhado;
    std::function<void()> m_aoPintar;
};

} // namespace

// "Gerar o mês": conferir, desmarcar e lançar só o marcado, nunca em dobro; o vencimento das cotas.
class TstGerarMesDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<LancamentosView> tela;

    // Replaces any view from before and lets the pending show and layout events run before a test
    // clicks. The returned pointer is still owned by `tela`.
    LancamentosView *abrir()
    {
        tela = std::make_unique<LancamentosView>();
        tela->resize(1100, 700);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    // Contratos ativos desde 2020, cada um com o seu locatário: um aluguel proposto por contrato
    static void carteira(int quantos)
    {
        // Contract i joins person i to property 100 + i at a rent of 1000 * i. The rents differ so
        // that a total reveals which rows are marked: contracts 2 and 4 give 2000 + 4000 = 6000.
        for (int i = 1; i <= quantos; ++i) {
            BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {i, QStringLiteral("Pessoa %1").arg(i)});
            BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (?, ?)"), {100 + i, QStringLiteral("Casa %1").arg(i)});
            BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, "
                                            "forma_aluguel, situacao) VALUES (?, ?, ?, 10, '2020-01-01', 'vencido', 'ativo')"),
                             {i, 100 + i, 1000.0 * i});
            BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"),
                             {i, i});
        }
    }
    // Counts the whole table with no filter, so the expected numbers hold only because init()
    // makes a new database for each test.
    static int lancados() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")); }
    // Goes through the model's setData(), which must return true. A failed QVERIFY here leaves
    // this helper, not the calling test, though the failure is still recorded.
    static void desmarcar(QTableView *t, int linha) { QVERIFY(t->model()->setData(celula(t, linha, 0), Qt::Unchecked, Qt::CheckStateRole)); }

private slots:
    // Expected texts use Brazilian separators, as in "6.000,00" and "1.200". The default locale is
    // fixed before any test creates a widget, so the machine's own settings do not decide it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        // When a check in init() fails, Qt Test does not run the test function, so no test works
        // on a database that did not open.
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup()
    {
        // The view goes first, so that no widget is left alive after the database it was reading.
        tela.reset();
        // Releasing here also matters for the next init(): assigning from make_unique builds the
        // new object before destroying the old one, and two databases would otherwise exist for a
        // moment.
        banco.reset();
    }

    // Lança dois de cinco; a próxima geração propõe só os outros três
    void lancaSoOsMarcados()
    {
        carteira(5);
        abrir();
        // Declared outside the callback because the dialog is gone by the time the list is
        // compared.
        QList<qint64> lancadosContratos;
        // Must be registered before the click that opens the dialog: the lines after that click
        // already count on the dialog having been answered and closed.
        Interacao::quandoModal(QStringLiteral("Gerar o mês"), [&](QWidget *d) {
            QTableView *t = tabelaDe(d);
            QCOMPARE(t->model()->rowCount(), 5);
            for (int r = 0; r < 5; ++r)
                QCOMPARE(marca(t, r), Qt::Checked);
            // Rows 0, 2 and 4 are contracts 1, 3 and 5. What stays marked is contracts 2 and 4,
            // hence the total of R$ 6.000,00.
            desmarcar(t, 0);
            desmarcar(t, 2);
            desmarcar(t, 4);
            QCOMPARE(contagemDe(d)->text(), QStringLiteral("2 marcado(s), total <b>R$ 6.000,00</b>"));
            auto *g = static_cast<GerarMesDialog *>(d);
            for (const auto &p : g->marcadas())
                lancadosContratos << p.id_contrato;
            // The answer to the closing message box is prepared before the click, for the same
            // reason as the dialog's callback.
            Interacao::responderCaixa(QStringLiteral("OK"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Lançar os marcados")));
        });
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        // Compares order as well as content: marcadas() follows the rows of the table.
        QCOMPARE(lancadosContratos, (QList<qint64>{2, 4}));
        QCOMPARE(lancados(), 2);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_contrato IN (2, 4) "
                                                   "AND situacao = 'aberto' AND competencia = ?"),
                                    {mesAtual()}),
                 2);
        QCOMPARE(linhasDaTela(tela.get()), 2); // a tela relida

        Interacao::quandoModal(QStringLiteral("Gerar o mês"), [&](QWidget *d) {
            // Five contracts less the two already launched leaves three. Cancelling then must keep
            // the count at 2.
            QCOMPARE(tabelaDe(d)->model()->rowCount(), 3);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
        });
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        QCOMPARE(lancados(), 2);
    }

    // Outro computador lançou enquanto a lista era conferida: nada sai em dobro; depois, só a informação
    void nadaEmDobro()
    {
        carteira(3);
        abrir();
        Interacao::CaixaLida fim;
        Interacao::quandoModal(QStringLiteral("Gerar o mês"), [&](QWidget *d) {
            // Writes the same three proposals behind the open dialog's back, so its list is
            // already stale when the button is clicked.
            QCOMPARE(Lancamentos::gravar(Lancamentos::propostasDoMes(mesAtual())), 3);
            Interacao::responderCaixa(QStringLiteral("OK"), &fim);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Lançar os marcados")));
        });
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        QCOMPARE(lancados(), 3);
        // The message counts what was really written, not what was marked: three rows were marked,
        // but all three already existed, so it says 0.
        QCOMPARE(fim.texto, QStringLiteral("✅ 0 lançamento(s) feito(s) em %1.").arg(Lancamentos::competenciaPorExtenso(mesAtual())));

        // With nothing left to propose, a message box takes the place of the dialog, so only a box
        // answer is registered and no modal callback.
        Interacao::CaixaLida nada;
        Interacao::responderCaixa(QStringLiteral("OK"), &nada);
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        QCOMPARE(nada.titulo, QStringLiteral("Gerar o mês"));
        QCOMPARE(nada.texto, QStringLiteral("Não há nada a lançar em %1: todos os contratos ativos e as cotas já estão lançados "
                                            "(ou ainda não há contratos).")
                                 .arg(Lancamentos::competenciaPorExtenso(mesAtual())));
        QCOMPARE(lancados(), 3);
    }

    // Tudo desmarcado: nada a lançar; trocar o vencimento refaz a lista marcada e grava já, mesmo cancelando
    void desmarcadosEVencimentoDasCotas()
    {
        carteira(2);
        // With no choice stored yet the answer is true, so picking "no próprio mês" below is a
        // real change and not a repeat of the current state.
        QVERIFY(Lancamentos::venceNoMesSeguinte());
        // Built without being executed, so no modal callback is needed; marks and enabled states
        // can be read without showing it.
        GerarMesDialog d(mesAtual());
        QTableView *t = tabelaDe(&d);
        auto *lancar = qobject_cast<QPushButton *>(Interacao::botao(&d, QStringLiteral("Lançar os marcados")));
        QVERIFY(lancar->isEnabled());
        desmarcar(t, 0);
        desmarcar(t, 1);
        QCOMPARE(contagemDe(&d)->text(), QStringLiteral("0 marcado(s), total <b>R$ 0,00</b>"));
        QVERIFY(!lancar->isEnabled());
        QVERIFY(d.marcadas().isEmpty());
        auto *proprio = qobject_cast<QRadioButton *>(Interacao::botao(&d, QStringLiteral("no próprio mês")));
        // setChecked() emits toggled() but not clicked(), so the toggle alone has to save the
        // choice and rebuild the list.
        proprio->setChecked(true);
        QVERIFY(!Lancamentos::venceNoMesSeguinte());
        // The rebuild discards the two marks removed above: both rows return marked, and with them
        // the button becomes enabled again.
        QCOMPARE(marca(t, 0), Qt::Checked);
        QCOMPARE(marca(t, 1), Qt::Checked);
        QVERIFY(lancar->isEnabled());
        // Rejecting drops the proposals but not the due-month choice, which was stored at the
        // moment of the toggle.
        d.reject();
        QVERIFY(!Lancamentos::venceNoMesSeguinte());
        QCOMPARE(lancados(), 0);
        // A próxima abertura segue a escolha gravada
        GerarMesDialog outro(mesAtual());
        QVERIFY(qobject_cast<QRadioButton *>(Interacao::botao(&outro, QStringLiteral("no próprio mês")))->isChecked());
    }

    // A unidade de condomínio sem quem pague fica fora da lista e dita acima dela, com a sua parte do rateio,
    // que as outras não pagam: R$ 300,00 em três de fração igual dá R$ 100,00 a cada uma
    void unidadeSemQuemPagueDita()
    {
        // The expense goes in the month before the generated one, since that is the month whose
        // costs this charge divides. On a 31st, addMonths() falls back to the last day of a
        // shorter month, so the key is still the previous month.
        const QString anterior = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, dia_vencimento, ativo) VALUES "
                                        "(1, 'condominio', 'Residencial Sol', 5, 1)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_config (id_grupo, modo, divisao, fundo_reserva_pct, cota_padrao) "
                                        "VALUES (1, 'rateio', 'fracao', 0, 0)"));
        // The angle brackets in the name are deliberate test data: they show whether the notice
        // escapes text before putting it in a rich-text label.
        for (int i = 1; i <= 3; ++i)
            BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal, ativo) VALUES (?, 1, ?, 1, 1)"),
                             {i, QStringLiteral("Apto <%1>").arg(i)});
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, 'Ana'), (12, 'Bia')"));
        // Unit 3 has 0 as its responsible person, which is how this case represents a unit with
        // nobody to pay.
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (1, 1, 11), (2, 2, 12), (3, 3, 0)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, valor, rateavel) VALUES (1, ?, 300, 1)"),
                         {anterior});
        GerarMesDialog d(mesAtual());
        d.show();
        QTableView *t = tabelaDe(&d);
        QCOMPARE(t->model()->rowCount(), 2);
        QCOMPARE(texto(t, 0, 4), QStringLiteral("R$ 100,00"));
        QCOMPARE(texto(t, 1, 4), QStringLiteral("R$ 100,00"));
        // R$ 200,00 and not R$ 300,00: if unit 3's share were passed on, the two remaining rows
        // would show R$ 150,00 each.
        QCOMPARE(contagemDe(&d)->text(), QStringLiteral("2 marcado(s), total <b>R$ 200,00</b>"));
        QLabel *aviso = d.findChild<QLabel *>(QStringLiteral("semQuemPague"));
        // isVisible() is true only when the parent window is shown too, which is why this test
        // calls show().
        QVERIFY(aviso && aviso->isVisible());
        // Confirms that the raw description really holds "<3>", so that the next check, which
        // looks for the escaped form, proves something.
        QVERIFY(Imoveis::descricao(3).contains(QStringLiteral("Apto <3>")));
        QVERIFY2(aviso->text().contains(QStringLiteral("Sem quem pague, fora desta geração: %1 (R$ 100,00).")
                                            .arg(Imoveis::descricao(3).toHtmlEscaped())),
                 qPrintable(aviso->text()));
    }

    // A marca se tira e se põe com o mouse, na caixinha da linha: a contagem e o que será lançado seguem
    void marcaPeloMouse()
    {
        carteira(3);
        GerarMesDialog d(mesAtual());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTableView *t = tabelaDe(&d);
        // Asks the table's style where it draws the check box instead of guessing pixels. The
        // option must declare the check indicator and carry the cell's text, because the style
        // lays out the cell from them.
        const auto clicarNaMarca = [t](int linha) {
            const QModelIndex i = celula(t, linha, 0);
            QStyleOptionViewItem opcao;
            opcao.initFrom(t->viewport());
            opcao.rect = t->visualRect(i);
            opcao.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            opcao.text = i.data().toString();
            const QRect caixa = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, t);
            // visualRect() is in viewport coordinates, so the click goes to the viewport and not
            // to the table itself.
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, caixa.center());
        };
        clicarNaMarca(1);
        QCOMPARE(marca(t, 1), Qt::Unchecked);
        // Row 1 is the contract of R$ 2.000,00, so the total falls from 6000 to 4000; the second
        // click restores it.
        QCOMPARE(contagemDe(&d)->text(), QStringLiteral("2 marcado(s), total <b>R$ 4.000,00</b>"));
        QCOMPARE(d.marcadas().size(), 2);
        clicarNaMarca(1);
        QCOMPARE(marca(t, 1), Qt::Checked);
        QCOMPARE(contagemDe(&d)->text(), QStringLiteral("3 marcado(s), total <b>R$ 6.000,00</b>"));
    }

    // A escolha do vencimento que não fica gravada é dita, e a escolha volta à gravada: a prévia e o que será
    // lançado seguem o que a tela mostra
    void escolhaDoVencimentoQueNaoGrava()
    {
        carteira(1);
        QVERIFY(Lancamentos::venceNoMesSeguinte());
        // Two triggers, because the setting may be saved by an INSERT or by an UPDATE. The WHEN
        // clause limits the refusal to this key, so other settings can still be written.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa_i BEFORE INSERT ON cfg_app WHEN NEW.chave = 'vencimento_mes' "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa_u BEFORE UPDATE ON cfg_app WHEN NEW.chave = 'vencimento_mes' "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        GerarMesDialog d(mesAtual());
        d.show();
        auto *proprio = qobject_cast<QRadioButton *>(Interacao::botao(&d, QStringLiteral("no próprio mês")));
        auto *seguinte = qobject_cast<QRadioButton *>(Interacao::botao(&d, QStringLiteral("no mês seguinte")));
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        proprio->setChecked(true);
        // Waits for the box to be seen instead of assuming that it has already come and gone when
        // setChecked() returns.
        QVERIFY(Interacao::esperar([&] { return lida.apareceu; }));
        QCOMPARE(lida.titulo, QStringLiteral("Gerar o mês"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível guardar quando as cotas vencem:\n")), qPrintable(lida.texto));
        QVERIFY(lida.texto.contains(QStringLiteral("disco cheio")));
        // All three must agree after the failure: the two radio buttons on screen and the stored
        // choice, which never changed.
        QVERIFY(seguinte->isChecked());
        QVERIFY(!proprio->isChecked());
        QVERIFY(Lancamentos::venceNoMesSeguinte());
    }

    // Nomes e descrições longos: a coluna "Valor" (a que o texto pede para conferir) aparece inteira, a janela cabe
    // na tela e pode ser maximizada
    void previaCabeComOValor()
    {
        for (int i = 1; i <= 3; ++i) {
            BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, '111.444.777-35')"),
                             {i, QStringLiteral("Maria Aparecida dos Santos Oliveira de Albuquerque Cavalcanti %1").arg(i)});
            BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, 'predio', ?)"),
                             {i, QStringLiteral("Condomínio Residencial Jardim das Orquídeas e das Bromélias %1").arg(i)});
            BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao) VALUES (?, ?, ?)"),
                             {100 + i, i, QStringLiteral("Apartamento 1204 do Bloco Sul %1").arg(i)});
            BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, "
                                            "forma_aluguel, situacao) VALUES (?, ?, 12345.67, 10, '2020-01-01', 'vencido', 'ativo')"),
                             {i, 100 + i});
            BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"),
                             {i, i});
        }
        GerarMesDialog d(mesAtual());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTableView *t = tabelaDe(&d);
        QHeaderView *h = t->horizontalHeader();
        const int valor = 4;
        // Ties the fixed index 4 to its heading, so that moving the columns fails here instead of
        // measuring the wrong one.
        QCOMPARE(t->model()->headerData(valor, Qt::Horizontal).toString(), QStringLiteral("Valor"));
        // Right edge of the column in viewport coordinates. A negative start would mean it is
        // scrolled off to the left, and an end beyond the viewport width that it is cut on the
        // right.
        const int fim = h->sectionViewportPosition(valor) + h->sectionSize(valor);
        QVERIFY2(h->sectionViewportPosition(valor) >= 0 && fim <= t->viewport()->width(),
                 qPrintable(QStringLiteral("a coluna Valor vai até %1, a tabela mostra %2").arg(fim).arg(t->viewport()->width())));
        // The cast is needed to compile: sizeHintForColumn() is public in QAbstractItemView but
        // protected in QTableView.
        QVERIFY(h->sectionSize(valor) >= static_cast<QAbstractItemView *>(t)->sizeHintForColumn(valor));
        QVERIFY(h->sectionSize(3) >= static_cast<QAbstractItemView *>(t)->sizeHintForColumn(3));
        // availableGeometry() leaves out areas such as the taskbar and frameGeometry() includes
        // the window's frame, so the comparison covers what the user really sees.
        const QRect tela = d.screen()->availableGeometry();
        QVERIFY2(d.frameGeometry().width() <= tela.width() && d.frameGeometry().height() <= tela.height(),
                 qPrintable(QStringLiteral("%1x%2 na tela de %3x%4, mínimo %5x%6")
                                .arg(d.frameGeometry().width()).arg(d.frameGeometry().height())
                                .arg(tela.width()).arg(tela.height()).arg(d.minimumSizeHint().width()).arg(d.minimumSizeHint().height())));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Maior, a descrição cresce e o valor continua inteiro
        d.resize(d.width() + 200, d.height());
        // Lets the layout react to the new width before the column is measured again.
        QApplication::processEvents();
        QVERIFY(h->sectionViewportPosition(valor) + h->sectionSize(valor) <= t->viewport()->width());
    }

    // Os reajustes do mês ainda não aplicados: o diálogo diz quantos e abre os reajustes antes de lançar; aplicados,
    // o aviso some e o aluguel proposto já é o novo
    void reajustesPendentesDoMes()
    {
        // This hook is static and outlasts any one dialog, so the test sets it before opening and
        // clears it at the end.
        GerarMesDialog::definirReajustes(VizinhosDoLivro::reajustesDoMes());
        const QDate hoje = QDate::currentDate();
        // First day of the current month two years ago, so the contract's anniversary falls in the
        // month being generated.
        const QString inicio = QDate(hoje.year() - 2, hoje.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
        for (int i = 1; i <= 3; ++i) {
            BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {i, QStringLiteral("Pessoa %1").arg(i)});
            BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (?, ?)"), {100 + i, QStringLiteral("Casa %1").arg(i)});
            // Contract 3 starts in the following month, so its adjustment is not due: month 5
            // gives 5 % 12 + 1 = 6, and December gives 12 % 12 + 1 = 1. It shares the IGP-M index
            // with contract 1, which shows that the index alone does not select a contract.
            BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, "
                                            "forma_aluguel, situacao, indice_reajuste, mes_reajuste) VALUES (?, ?, 1000, 10, ?, "
                                            "'antecipado', 'ativo', ?, 0)"),
                             {i, 100 + i, i == 3 ? QDate(2020, hoje.month() % 12 + 1, 1).toString(QStringLiteral("yyyy-MM-dd")) : inicio,
                              i == 2 ? QStringLiteral("IVAR") : QStringLiteral("IGP-M")});
            BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"),
                             {i, i});
        }
        abrir();
        bool reajustou = false;
        Interacao::quandoModal(QStringLiteral("Gerar o mês"), [&](QWidget *d) {
            QLabel *aviso = d->findChild<QLabel *>(QStringLiteral("reajustesPendentes"));
            QVERIFY(aviso && aviso->isVisible());
            QVERIFY2(aviso->text().contains(QStringLiteral("2 contratos")), qPrintable(aviso->text()));
            QVERIFY(aviso->text().contains(Lancamentos::competenciaPorExtenso(mesAtual())));
            // Registered from inside the first dialog's callback, because this second window opens
            // on top of it when the button below is clicked.
            Interacao::quandoModal(QStringLiteral("Reajustes do mês"), [&](QWidget *r) {
                QCOMPARE(r->findChild<QTableWidget *>()->rowCount(), 2);
                r->findChild<QDoubleSpinBox *>(QStringLiteral("percentual_IGP-M"))->setValue(10);
                r->findChild<QDoubleSpinBox *>(QStringLiteral("percentual_IVAR"))->setValue(5);
                Interacao::responderCaixa(QStringLiteral("Yes"));
                Interacao::clicar(Interacao::botao(r, QStringLiteral("Aplicar os 2 marcados")));
                // The result is kept in a flag checked at the end, which also fails the test if
                // this window never opened at all.
                reajustou = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_reajustes")) == 2;
                Interacao::clicar(Interacao::botao(r, QStringLiteral("Fechar")));
            });
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Abrir os reajustes do mês...")));
            QVERIFY(!aviso->isVisible());
            auto *g = static_cast<GerarMesDialog *>(d);
            QStringList valores;
            for (const Lancamentos::Proposta &p : g->propostas())
                valores << QStringLiteral("%1:%2").arg(p.id_contrato).arg(p.valor, 0, 'f', 2);
            // 1000 plus 10% is 1100 and 1000 plus 5% is 1050, while contract 3 keeps 1000. The
            // same open dialog must have recalculated its proposals.
            QCOMPARE(valores, (QStringList{QStringLiteral("1:1100.00"), QStringLiteral("2:1050.00"), QStringLiteral("3:1000.00")}));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
        });
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        QVERIFY(reajustou);
        // Cancelling launches nothing, even though the adjustments applied in the other window
        // were stored.
        QCOMPARE(lancados(), 0);
        GerarMesDialog::definirReajustes({});
    }

    // Computador da rede que não é o responsável: só a explicação, nada proposto nem gravado
    void soOResponsavel()
    {
        carteira(2);
        // The computer's number, 2, differs from the responsible one, 0, which is what makes this
        // machine a non-responsible one.
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '2'), "
                                        "('responsavel', '0')"));
        abrir();
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        QCOMPARE(lida.titulo, QStringLiteral("Gerar o mês"));
        QCOMPARE(lida.texto, SyncRede::textoSoResponsavel(QStringLiteral("Gerar o mês")));
        QCOMPARE(lancados(), 0);
        // The refusal must come before anything is saved: not even the due-month setting may have
        // a row.
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'vencimento_mes'")).isNull());
    }

    // A observação da proposta é a dica da descrição; sem ela, nenhuma dica
    void observacaoNaDica()
    {
        carteira(1);
        QList<Lancamentos::Proposta> ps = Lancamentos::propostasDoMes(mesAtual());
        // Without this check an empty list would let the loop below pass without comparing
        // anything.
        QVERIFY(!ps.isEmpty());
        GerarMesDialog d(mesAtual());
        QTableView *t = tabelaDe(&d);
        // Row r of the table matches proposal r. A cell without a tooltip converts to an empty
        // string, which equals an empty observation, so both cases fit one comparison.
        for (int r = 0; r < t->model()->rowCount(); ++r)
            QCOMPARE(celula(t, r, 2).data(Qt::ToolTipRole).toString(), d.propostas().at(r).observacao);
        QCOMPARE(texto(t, 0, 4), Lancamentos::dinheiro(d.propostas().at(0).valor));
        QCOMPARE(texto(t, 0, 3), d.propostas().at(0).vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    }

    // "Lançar os marcados" com muitos marcados: enquanto grava, o diálogo fica à vista, travado, com o cursor de
    // espera e a barra do andamento pintada a cada passo; no fim o cursor volta e tudo está gravado
    void lancarMostraOAndamento()
    {
        carteira(240);
        abrir();
        struct Pintura
        {
            int valor;
            int maximo;
            bool espera;
            bool travado;
        };
        QList<Pintura> pinturas;
        Interacao::CaixaLida fim;
        // Declared after `pinturas`, so it is destroyed first and the filter never holds a
        // reference to a dead list.
        std::unique_ptr<QObject> olheiro;
        Interacao::quandoModal(QStringLiteral("Gerar o mês"), [&](QWidget *d) {
            QVERIFY(QTest::qWaitForWindowExposed(d)); // como o usuário: vê o diálogo antes de clicar
            auto *barra = d->findChild<QProgressBar *>();
            QVERIFY(barra);
            QVERIFY(!barra->isVisible());
            QTableView *t = tabelaDe(d);
            QAbstractButton *lancar = Interacao::botao(d, QStringLiteral("Lançar os marcados"));
            // The widget pointers are captured by value because they are locals of this callback,
            // while the filter lives on until the test function ends.
            olheiro.reset(new FiltroDePintura(barra, [&, barra, t, lancar] {
                pinturas.append({barra->value(), barra->maximum(),
                                 QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor,
                                 !t->isEnabled() && !lancar->isEnabled()});
            }));
            Interacao::responderCaixa(QStringLiteral("OK"), &fim);
            Interacao::clicar(lancar);
        });
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        QCOMPARE(lancados(), 240);
        QCOMPARE(fim.texto, QStringLiteral("✅ 240 lançamento(s) feito(s) em %1.").arg(Lancamentos::competenciaPorExtenso(mesAtual())));
        // The exact number of repaints is not fixed, so only a minimum is required; the checks
        // below look at what each paint showed.
        QVERIFY2(pinturas.size() >= 3, qPrintable(QString::number(pinturas.size())));
        bool noMeio = false;
        for (const Pintura &p : pinturas) {
            QCOMPARE(p.maximo, 240);
            QVERIFY(p.espera);
            QVERIFY(p.travado);
            // Requires a paint strictly between 0 and 240, since a bar that jumped from empty to
            // full would show no progress.
            noMeio = noMeio || (p.valor > 0 && p.valor < 240);
        }
        QVERIFY(noMeio);
        QCOMPARE(pinturas.last().valor, 240);
        // A null override cursor means that each cursor set during the launch was restored.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(linhasDaTela(tela.get()), 240);
    }

    // Com milhares de marcados, a barra conta como o dinheiro se escreve: "Lançando 1.200 de 1.200...", pintada
    void andamentoComMilhares()
    {
        // A recursive query creates the 1200 people in one statement; carteira() would need four
        // statements per contract, 4800 in all.
        QVERIFY(BancoTeste::exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
            "INSERT INTO pessoas (id, nome) SELECT i, 'Pessoa ' || i FROM n")));
        QVERIFY(BancoTeste::exec(QStringLiteral(
            "INSERT INTO imoveis (id, identificacao) SELECT 100 + id, 'Casa ' || id FROM pessoas")));
        QVERIFY(BancoTeste::exec(QStringLiteral(
            "INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, forma_aluguel, situacao) "
            "SELECT id, 100 + id, 1000, 10, '2020-01-01', 'vencido', 'ativo' FROM pessoas")));
        QVERIFY(BancoTeste::exec(QStringLiteral(
            "INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) SELECT id, id, 'locatario' FROM pessoas")));
        abrir();
        QStringList textos;
        std::unique_ptr<QObject> olheiro;
        Interacao::quandoModal(QStringLiteral("Gerar o mês"), [&](QWidget *d) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            auto *barra = d->findChild<QProgressBar *>();
            QVERIFY(barra);
            olheiro.reset(new FiltroDePintura(barra, [&textos, barra] { textos.append(barra->text()); }));
            Interacao::responderCaixa(QStringLiteral("OK"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Lançar os marcados")));
        });
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        QCOMPARE(lancados(), 1200);
        QVERIFY(!textos.isEmpty());
        QCOMPARE(textos.last(), QStringLiteral("Lançando 1.200 de 1.200..."));
        // Accepts one to three digits, or 1 followed by a dot and three digits: "400" and "1.050"
        // match, while "1050" without its separator fails.
        const QRegularExpression forma(QStringLiteral("^Lançando (\\d{1,3}|1\\.\\d{3}) de 1\\.200\\.\\.\\.$"));
        bool milhar = false;
        for (const QString &t : std::as_const(textos)) {
            QVERIFY2(forma.match(t).hasMatch(), qPrintable(t));
            // The dot after the 1 tells thousands apart from values such as 1 or 150, so at least
            // one paint must have used the separator.
            milhar = milhar || t.startsWith(QStringLiteral("Lançando 1."));
        }
        QVERIFY(milhar);
    }

    // O banco recusa a gravação: a caixa crítica com o motivo, nada gravado
    void falhaAoLancar()
    {
        carteira(2);
        // Only contract 2 is refused. Contract 1 could be written by itself, so a final count of 0
        // shows that its row was undone too.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON lancamentos WHEN NEW.id_contrato = 2 "
                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        abrir();
        Interacao::CaixaLida lida;
        Interacao::quandoModal(QStringLiteral("Gerar o mês"), [&](QWidget *d) {
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Lançar os marcados")));
        });
        Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Gerar o mês...")));
        QCOMPARE(lida.titulo, QStringLiteral("Gerar o mês"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível lançar:\n")), qPrintable(lida.texto));
        QVERIFY(lida.texto.contains(QStringLiteral("disco cheio")));
        QCOMPARE(lancados(), 0); // tudo ou nada
    }
};

// Generates main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(TstGerarMesDialog)
#include "tst_gerarmesdialog.moc"

/*
 * Drives the sales list as a user would and checks what the table, the totals label and the
 * buttons show. The tests that need sales insert them with vendas() before abrir() builds the
 * view, because choosing a filter that is already current signals no change that could reload the
 * list. Dialogs and message boxes are answered by handlers registered before the click that opens
 * them, since that click returns only once the dialog is done.
 */
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comuns/CampoValor.h"
#include "crm/VendaFicha.h"
#include "crm/Vendas.h"
#include "crm/VendasView.h"
#include "imoveis/Imoveis.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

// A lista de vendas: os filtros, as linhas com as cores e as dicas, os totais, a seleção que volta, a venda
// nova (com o valor do lote) e quem só vê.
class TstVendasView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void vazia();
    void linhas();
    void totais_data();
    void totais();
    void selecaoVolta();
    void novaVendaDoLote_data();
    void novaVendaDoLote();
    void soVerNaoComeca();

private:
    // Owns the open view and looks its parts up on each call. The unique_ptr makes it move-only,
    // and as a local of the test it destroys the view before cleanup() deletes the database.
    struct Tela
    {
        std::unique_ptr<VendasView> view;
        // Searching by type alone takes the first table under the view, so a second one added
        // there could make the tests read the wrong widget. The same holds for the combo box
        // below.
        QTableView *tabela() const { return view->findChild<QTableView *>(); }
        QComboBox *filtro() const { return view->findChild<QComboBox *>(); }
        QString totais() const { return view->findChild<QLabel *>(QStringLiteral("totais"))->text(); }
        QPushButton *botao(const QString &t) const { return qobject_cast<QPushButton *>(Interacao::botao(view.get(), t)); }
        QVariant dado(int linha, int coluna, int papel = Qt::DisplayRole) const
        {
            return tabela()->model()->index(linha, coluna).data(papel);
        }
    };
    static Tela abrir(const QString &filtro = QString());
    static void vendas();

    // Created by init() and deleted by cleanup() around each data row, so every row can insert the
    // same fixed ids again.
    BancoTeste *m_banco = nullptr;
};

// The expected texts are written the Brazilian way, as in "R$ 100.000,00", so the default locale
// is set before any widget exists and not left to the machine.
void TstVendasView::initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

void TstVendasView::init()
{
    m_banco = new BancoTeste;
    QVERIFY(m_banco->ok());
    // Id 10 here and person 1 below are what vendas() refers to. The picker in novaVendaDoLote()
    // also expects this to be the only property.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, ativo) VALUES "
                                    "(10, 'casa', 'Casa azul', 'Rua A', '5', 1)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, tipo_pessoa) VALUES "
                                    "(1, 'Ana Compra', '11144477735', 'PF')"));
}

void TstVendasView::cleanup()
{
    // Ends the session that soVerNaoComeca() opens, so its view-only level does not reach the next
    // test.
    Usuarios::sair();
    delete m_banco;
    m_banco = nullptr;
}

TstVendasView::Tela TstVendasView::abrir(const QString &filtro)
{
    Tela t;
    t.view = std::make_unique<VendasView>();
    t.view->resize(1000, 700);
    t.view->show();
    // An empty filter keeps the view's own default. The label must match an entry exactly:
    // findText() gives -1 otherwise, which would leave the combo box with nothing selected.
    if (!filtro.isEmpty())
        t.filtro()->setCurrentIndex(t.filtro()->findText(filtro));
    return t;
}

void TstVendasView::vendas()
{
    // Each sale covers one case: 2 has no buyer (id 0), 3 is concluded with its commission
    // received, 4 is concluded and still owed, 5 was given up, and 6 has its commission received
    // before it is concluded. Changing a value or date here alters the expectations in linhas()
    // and totais_data().
    BancoTeste::exec(QStringLiteral(
        "INSERT INTO vendas (id, id_imovel, id_comprador, valor, etapa, proposta_em, sinal_em, concluida_em, comissao_pct, "
        "comissao_recebida_em) VALUES "
        "(1, 10, 1, 350000, 'sinal', '2026-03-01', '2026-03-05', '', 6, ''), "
        "(2, 10, 0, 100000, 'proposta', '2026-03-05', '', '', 5, ''), "
        "(3, 10, 1, 200000, 'concluida', '2026-01-01', '', '2026-02-01', 6, '2026-02-10'), "
        "(4, 10, 1, 300000, 'concluida', '2026-01-02', '', '2026-02-02', 6, ''), "
        "(5, 10, 1, 900000, 'desistencia', '2026-03-09', '', '', 6, ''), "
        "(6, 10, 1, 50000, 'contrato', '2026-02-01', '', '', 6, '2026-03-01')"));
}

void TstVendasView::vazia()
{
    Tela t = abrir();
    QCOMPARE(t.filtro()->currentText(), QStringLiteral("Em andamento"));
    QCOMPARE(t.tabela()->model()->rowCount(), 0);
    QCOMPARE(t.totais(), QStringLiteral("Nenhuma venda nesta lista."));
    QVERIFY(!t.botao(QStringLiteral("Abrir..."))->isEnabled());
    // Dois cliques sem linha não abrem nada
    Interacao::CaixaLida lida;
    Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &lida, 300);
    // Without a position the double click lands in the centre of the viewport, the widget that
    // receives mouse events for the rows.
    QTest::mouseDClick(t.tabela()->viewport(), Qt::LeftButton);
    // Waits longer than the 300 ms given to the helper above, so a late box would still be noticed
    // before the checks.
    QTest::qWait(400);
    QVERIFY(!lida.apareceu);
    QVERIFY(!QApplication::activeModalWidget());
}

void TstVendasView::linhas()
{
    vendas();
    Tela t = abrir(QStringLiteral("Todas"));
    QAbstractItemModel *m = t.tabela()->model();
    QCOMPARE(m->rowCount(), 6);
    QStringList cabecalhos;
    for (int c = 0; c < m->columnCount(); ++c)
        cabecalhos << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(cabecalhos, QStringList({"Nº", "Imóvel", "Comprador", "Valor", "Etapa", "Comissão"}));
    QList<qint64> ids;
    for (int r = 0; r < m->rowCount(); ++r)
        ids << t.dado(r, 0, Qt::UserRole).toLongLong();
    // Open sales come before closed ones, and within each group the latest proposal comes first.
    // Sale 5 has the newest proposal of all (9 March) but was given up, so it follows sale 6,
    // proposed on 1 February.
    QCOMPARE(ids, QList<qint64>({2, 1, 6, 5, 4, 3}));
    // A proposta sem comprador, com a data da etapa
    QCOMPARE(t.dado(0, 0).toString(), QStringLiteral("2"));
    QCOMPARE(t.dado(0, 0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(t.dado(0, 1).toString(), Imoveis::descricao(10));
    QCOMPARE(t.dado(0, 2).toString(), QStringLiteral("(a definir)"));
    QCOMPARE(t.dado(0, 3).toString(), QStringLiteral("R$ 100.000,00"));
    QCOMPARE(t.dado(0, 4).toString(), QStringLiteral("Proposta (05/03)"));
    QCOMPARE(t.dado(0, 4, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#b08900")));
    QCOMPARE(t.dado(0, 5).toString(), QStringLiteral("R$ 5.000,00"));
    QCOMPARE(t.dado(0, 5, Qt::ToolTipRole).toString(), QStringLiteral("Ainda não recebida"));
    QCOMPARE(t.dado(1, 2).toString(), QStringLiteral("Ana Compra"));
    // The date belongs to the current stage: sale 1 was proposed on 1 March, but its deposit is
    // dated 5 March.
    QCOMPARE(t.dado(1, 4).toString(), QStringLiteral("Sinal pago (05/03)"));
    // 6% of 350,000 is 21,000.
    QCOMPARE(t.dado(1, 5).toString(), QStringLiteral("R$ 21.000,00"));
    // A etapa atual sem data mostra só o nome; a comissão recebida, a marca e a dica
    QCOMPARE(t.dado(2, 4).toString(), QStringLiteral("Contrato assinado"));
    QCOMPARE(t.dado(2, 5).toString(), QStringLiteral("R$ 3.000,00 ✅"));
    QCOMPARE(t.dado(2, 5, Qt::ToolTipRole).toString(), QStringLiteral("Recebida em 01/03/2026"));
    // Row 3 is sale 5, the one given up, and row 5 below is sale 3, a concluded one.
    QCOMPARE(t.dado(3, 4, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#888888")));
    QCOMPARE(t.dado(5, 4, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#2f9e44")));
    QCOMPARE(t.dado(5, 4).toString(), QStringLiteral("Concluída (01/02)"));
}

void TstVendasView::totais_data()
{
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<int>("linhas");
    QTest::addColumn<QString>("totais");
    // Sales 1, 2 and 6 add up to 350,000 + 100,000 + 50,000 = 500,000. Only 1 and 2 still owe
    // commission: 21,000 + 5,000 = 26,000.
    QTest::newRow("em andamento") << "Em andamento" << 3
                                  << "Em negociação: <b>R$ 500.000,00</b> · comissões a receber: <b>R$ 26.000,00</b>";
    // Concluded sales no longer count as under negotiation. Sale 3 has its commission received,
    // which leaves 6% of 300,000 from sale 4.
    QTest::newRow("concluídas") << "Concluídas" << 2
                                << "Em negociação: <b>R$ 0,00</b> · comissões a receber: <b>R$ 18.000,00</b>";
    // The 6% of the 900,000 sale given up is not owed, so both totals are zero although a row is
    // listed.
    QTest::newRow("desistências") << "Desistências" << 1
                                  << "Em negociação: <b>R$ 0,00</b> · comissões a receber: <b>R$ 0,00</b>";
    // The sums follow the stage of each sale and not just the filter: 26,000 + 18,000 = 44,000,
    // with sale 5 left out again.
    QTest::newRow("todas") << "Todas" << 6
                           << "Em negociação: <b>R$ 500.000,00</b> · comissões a receber: <b>R$ 44.000,00</b>";
}

void TstVendasView::totais()
{
    QFETCH(QString, filtro);
    QFETCH(int, linhas);
    QFETCH(QString, totais);
    vendas();
    Tela t = abrir(filtro);
    QCOMPARE(t.tabela()->model()->rowCount(), linhas);
    QCOMPARE(t.totais(), totais);
}

// Gravar na ficha recarrega a lista com a mesma venda selecionada
void TstVendasView::selecaoVolta()
{
    vendas();
    Tela t = abrir(QStringLiteral("Todas"));
    QTableView *tabela = t.tabela();
    // Row 2 holds sale 6 in the order that linhas() checks.
    tabela->selectRow(2);
    QCOMPARE(t.view->selecionada(), qint64(6));
    QVERIFY(t.botao(QStringLiteral("Abrir..."))->isEnabled());
    Interacao::quandoModal(Vendas::titulo(6), [](QWidget *w) {
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Alterar")));
        auto *valor = w->findChild<CampoValor *>(QStringLiteral("valor"));
        // The field takes typed digits as cents, so 6000000 becomes 60,000.00.
        Interacao::substituir(valor, QStringLiteral("6000000"));
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Salvar")));
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Fechar")));
    });
    Interacao::clicar(t.botao(QStringLiteral("Abrir...")));
    QCOMPARE(Vendas::carregar(6).valor, 60000.0);
    QCOMPARE(t.view->selecionada(), qint64(6));
    // The row is read from the table again, so the check follows the selection wherever the reload
    // puts it.
    const int linha = tabela->currentIndex().row();
    QCOMPARE(t.dado(linha, 3).toString(), QStringLiteral("R$ 60.000,00"));
}

void TstVendasView::novaVendaDoLote_data()
{
    QTest::addColumn<bool>("lote");
    QTest::addColumn<QString>("valor");
    QTest::newRow("lote") << true << "R$ 85.000,50";
    QTest::newRow("imóvel que não é lote") << false << "R$ 0,00";
}

// "Nova venda": o imóvel escolhido abre a ficha com o valor guardado do lote (0 sem lote)
void TstVendasView::novaVendaDoLote()
{
    QFETCH(bool, lote);
    QFETCH(QString, valor);
    // The property stays a 'casa' in both cases; only the lote_dados row differs, so the price
    // depends on that row and not on the type.
    if (lote)
        BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, valor) VALUES (10, 'A', '1', 85000.50)"));
    Tela t = abrir();
    QString lido, etapa;
    Interacao::quandoModal(QStringLiteral("Escolher o imóvel à venda"), [](QWidget *w) {
        auto *tabela = w->findChild<QTableView *>();
        QVERIFY(tabela && tabela->model()->rowCount() == 1);
        tabela->selectRow(0);
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Escolher")));
    });
    // The lambda writes to locals by reference, which works because they outlive the click below
    // that runs the dialog.
    Interacao::quandoModal(QStringLiteral("Nova venda"), [&lido, &etapa](QWidget *w) {
        lido = w->findChild<CampoValor *>(QStringLiteral("valor"))->text();
        etapa = w->findChild<QLabel *>(QStringLiteral("etapa"))->text();
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Cancelar")));
    });
    Interacao::clicar(t.botao(QStringLiteral("Nova venda")));
    QCOMPARE(lido, valor);
    QCOMPARE(etapa, QStringLiteral("Começa como proposta."));
    // No sale was inserted beforehand, so zero shows that cancelling the form stores nothing.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vendas")), 0);
}

// Quem só vê recebe o aviso em "Nova venda" e nenhum escolhedor; abrir uma venda continua valendo
void TstVendasView::soVerNaoComeca()
{
    vendas();
    // Level 1 allows viewing only. The login comes before the view is created, so the view opens
    // under that user.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("vendas"), 1));
    Tela t = abrir();
    Interacao::CaixaLida aviso;
    Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
    Interacao::clicar(t.botao(QStringLiteral("Nova venda")));
    QCOMPARE(aviso.titulo, QStringLiteral("Vendas"));
    QCOMPARE(aviso.texto, QStringLiteral("O seu usuário pode só ver as vendas."));
    t.tabela()->selectRow(0);
    bool abriu = false;
    // The title is computed when the handler is registered, so the row has to be selected first.
    Interacao::quandoModal(Vendas::titulo(t.view->selecionada()), [&abriu](QWidget *w) {
        abriu = true;
        QVERIFY(!Interacao::botao(w, QStringLiteral("Alterar"))->isVisible());
        static_cast<QDialog *>(w)->reject();
    });
    Interacao::clicar(t.botao(QStringLiteral("Abrir...")));
    // Without this flag the test could pass with the dialog never opened, as the check on
    // "Alterar" runs only inside the handler.
    QVERIFY(abriu);
}

QTEST_MAIN(TstVendasView)
#include "tst_vendasview.moc"

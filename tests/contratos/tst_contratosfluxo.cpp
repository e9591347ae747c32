/*
 * Drives the contract list the way a user does, with clicks and typed text, and then compares the
 * screen with the rows left in the database. A handler for a modal dialog is registered before the
 * click that opens it, because the checks after that click rely on what the handler captured. init
 * gives each test a new database with the same people and properties, so the tests do not depend
 * on one another. Documents opened through "file" URLs go to a recorder object, where the test can
 * count them.
 */
#include "comum/documentos/ModelosDocumento.h"
#include "comuns/CampoValor.h"
#include "comuns/FichaDialog.h"
#include "contratos/ContratosListaView.h"
#include "contratos/ContratosView.h"
#include "contratos/ReajustesDialog.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Interacao;

namespace {

// QDesktopServices calls the handler by method name with a QUrl, so this must be a QObject with a
// matching slot. Renaming abrir means changing the string given to setUrlHandler too.
class Visualizador : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the test object, so init has to empty it or URLs from one test would be
    // counted in the next.
    QList<QUrl> abertos;
public Q_SLOTS:
    void abrir(const QUrl &url) { abertos.append(url); }
};

// qFatal ends the whole run, which is why callers use the result without a null check. A widget
// that has the text but is not a QPushButton ends up in the same branch, since the cast gives
// null.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

// Num escolhedor (de imóvel ou de pessoa), a primeira linha com o texto e "Escolher"
void escolherNaLista(QWidget *dialogo, const QString &texto)
{
    // With no table in the dialog, m is null, the loop never starts and the failure below is
    // reported.
    auto *tabela = dialogo->findChild<QTableView *>();
    QAbstractItemModel *m = tabela ? tabela->model() : nullptr;
    for (int r = 0; m && r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString().contains(texto)) {
                tabela->selectRow(r);
                clicar(botao(dialogo, QStringLiteral("Escolher")));
                return;
            }
    // qFail records the failure but does not leave the function. The click on "Cancelar" still has
    // to follow, to dismiss the picker so that the click that opened it can return.
    QTest::qFail(qPrintable(QStringLiteral("\"%1\" não está no escolhedor").arg(texto)), __FILE__, __LINE__);
    clicar(botao(dialogo, QStringLiteral("Cancelar")));
}

QTableView *tabela(QWidget *v) { return v->findChild<QTableView *>(); }

// The id is read from Qt::UserRole of column 0, not from the visible number. The result is a row
// of the view's model, so it goes stale after a sort or a reload; -1 means the contract is not
// listed.
int linhaDoId(QWidget *v, int id)
{
    auto *m = tabela(v)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(Qt::UserRole).toInt() == id)
            return r;
    return -1;
}

QStringList linha(QWidget *v, int r)
{
    QStringList t;
    auto *m = tabela(v)->model();
    for (int c = 0; c < m->columnCount(); ++c)
        t << m->index(r, c).data().toString();
    return t;
}

// Joins the entries of a contract in id order, separated by spaces: an open rent of 500 becomes
// "aluguel:aberto:500.00". The inner SELECT is there to feed group_concat in that order. No
// entries and a failed query both give an empty string.
QString lancamentosDo(int idContrato)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT group_concat(tipo || ':' || situacao || ':' || printf('%.2f', valor), ' ') FROM "
                             "(SELECT * FROM lancamentos WHERE id_contrato = ? ORDER BY id)"));
    q.addBindValue(idContrato);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

} // namespace

// Da lista de contratos, como o usuário faz: o contrato novo pela ficha com os escolhedores de verdade,
// o encerramento com o acerto pela ficha escondida e os reajustes do mês.
class TstContratosFluxo : public QObject
{
    Q_OBJECT

    Visualizador visualizador;
    std::unique_ptr<BancoTeste> banco;

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts use Brazilian formats such as "R$ 1.500,00", so the default locale is
        // set before any window exists.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir");
    }
    // The handler registration is global to the process and points to a member of this object, so
    // it is removed before the object goes away.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        visualizador.abertos.clear();
        // Clara (13) owns both properties. Ana (11) and "Apto 101" serve the new contract test,
        // while Bruno (12) and "Casa 4" serve the adjustments test.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (11, 'Ana Souza', '111.222.333-44'), "
                                        "(12, 'Bruno Lima', ''), (13, 'Dona Clara', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                        "(3, 'apartamento', 'Apto 101', 'Rua das Flores', '10'), (4, 'casa', 'Casa 4', '', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (3, 13), (4, 13)"));
    }
    // Releasing here keeps one database at a time: in init, make_unique builds the new object
    // before the assignment would destroy an old one.
    void cleanup() { banco.reset(); }

    void contratoNovoEncerradoComOAcerto()
    {
        // The settlement further down is expected to issue and open a document. Checking the PDF
        // engine first gives a clear message instead of a puzzling count mismatch at the end.
        if (ModelosDocumento::gerarPdf(QStringLiteral("<p>x</p>")).isEmpty())
            QFAIL("o motor não fez PDF neste ambiente");
        ContratosListaView v;
        v.resize(1100, 700);
        v.show();
        QApplication::processEvents();

        // "Novo contrato": a ficha no diálogo, o imóvel e o locatário pelos escolhedores, o aluguel digitado
        int novo = 0;
        // QVERIFY and QCOMPARE inside the lambda return from the lambda alone. abriu and novo
        // therefore tell the outer test whether the dialog appeared and whether a contract was
        // saved.
        bool abriu = false;
        quandoModal<FichaDialog>([&](QWidget *d) {
            abriu = true;
            auto *ficha = d->findChild<ContratosView *>();
            QVERIFY(ficha);
            QCOMPARE(d->windowTitle(), QStringLiteral("Novo contrato"));
            // The picker opens from inside the form's own handler, so its handler is nested and
            // registered just before the click.
            quandoModal(QStringLiteral("Escolher o imóvel do contrato"), [](QWidget *e) { escolherNaLista(e, QStringLiteral("Apto 101")); });
            clicar(bt(ficha, QStringLiteral("Escolher...")));
            quandoModal(QStringLiteral("Escolher o locatário"), [](QWidget *e) { escolherNaLista(e, QStringLiteral("Ana Souza")); });
            clicar(bt(ficha, QStringLiteral("Adicionar locatário")));
            ficha->findChild<QDateEdit *>(QStringLiteral("inicio"))->setDate(QDate(2024, 1, 1));
            // The field takes the digits as cents: "150000" is 1500.00, the value checked in the
            // table below.
            digitar(ficha->findChild<CampoValor *>(QStringLiteral("aluguel")), QStringLiteral("150000"));
            clicar(bt(ficha, QStringLiteral("Salvar")));
            novo = ficha->idContrato();
            QVERIFY(!ficha->emEdicao());
            // Salvo, o título da janela segue o cabeçalho do contrato, como nas fichas de pessoa e de imóvel
            const QString cabecalho = ficha->findChild<QLabel *>(QStringLiteral("cabecalho"))->text();
            QVERIFY2(cabecalho.startsWith(QStringLiteral("Contrato nº ")), qPrintable(cabecalho));
            QCOMPARE(d->windowTitle(), cabecalho);
            clicar(bt(d, QStringLiteral("Fechar")));
        });
        clicar(bt(&v, QStringLiteral("Novo contrato")));
        QVERIFY(abriu);
        QVERIFY(novo > 0);
        // Only the start date was entered. The end comes from the form: 2024-01-01 to 2026-06-30
        // is 30 months.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_imovel || '|' || printf('%.2f', valor_aluguel) || '|' || inicio || "
                                                  "'|' || fim || '|' || situacao FROM contratos WHERE id = ?"),
                                   {novo})
                     .toString(),
                 QStringLiteral("3|1500.00|2024-01-01|2026-06-30|ativo"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ? AND "
                                                   "id_pessoa = 11 AND papel = 'locatario'"),
                                    {novo}),
                 1);

        // A lista relida com o contrato novo, escolhido
        const int r = linhaDoId(&v, novo);
        QVERIFY(r >= 0);
        const QStringList textos = linha(&v, r);
        QVERIFY2(textos.at(1).startsWith(QStringLiteral("Apto 101")), qPrintable(textos.join('|')));
        // mid(2) skips the number and the property. The status depends on the day of the run: up
        // to and including 30/06/2026 it is "ativo", afterwards "prazo vencido", although the
        // stored situation stays the same.
        QCOMPARE(textos.mid(2), QStringList({QStringLiteral("Ana Souza"), QStringLiteral("R$ 1.500,00"), QStringLiteral("dia 10"),
                                             QStringLiteral("01/01/2024 a 30/06/2026"),
                                             QDate::currentDate() > QDate(2026, 6, 30) ? QStringLiteral("prazo vencido")
                                                                                      : QStringLiteral("ativo")}));
        QCOMPARE(v.idSelecionado(), novo);

        // "Encerrar contrato": o acerto pela ficha escondida, com o que o diálogo mostra lançado como mostrou
        QString proporcional;
        QString multa;
        CaixaLida confirmacao;
        // The amounts are captured as the dialog shows them after the new date has been processed.
        // The test thus compares them with the entries created and does not repeat the
        // calculation.
        quandoModal(QStringLiteral("Encerrar contrato: rescisão e acerto"), [&](QWidget *d) {
            d->findChild<QDateEdit *>(QStringLiteral("dataSaida"))->setDate(QDate(2024, 6, 10));
            QApplication::processEvents();
            proporcional = d->findChild<CampoValor *>(QStringLiteral("aluguelProporcional"))->text();
            multa = d->findChild<CampoValor *>(QStringLiteral("valorMulta"))->text();
            // Registered before the click, because the confirmation box appears during it; its
            // title and text are left in confirmacao.
            responderCaixa(QStringLiteral("Yes"), &confirmacao);
            clicar(bt(d, QStringLiteral("Encerrar com o acerto")));
        });
        clicar(bt(&v, QStringLiteral("Encerrar contrato")));
        QCOMPARE(confirmacao.titulo, QStringLiteral("Encerrar com o acerto"));
        QVERIFY2(confirmacao.texto.contains(QStringLiteral("o aluguel do mês da saída fica em ") + proporcional),
                 qPrintable(confirmacao.texto + QStringLiteral(" / ") + proporcional));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || encerrado_em FROM contratos WHERE id = ?"), {novo})
                     .toString(),
                 QStringLiteral("encerrado|2024-06-10"));
        // Turns screen text into the format of lancamentosDo: "R$ 1.500,00" loses the symbol and
        // the thousands dot, the comma becomes a point, and the result is "1500.00". The dots must
        // go before the comma is replaced, or the decimal point would be removed too.
        const auto emReais = [](const QString &t) {
            QString s = t;
            s.remove(QStringLiteral("R$")).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
            return QString::number(s.trimmed().toDouble(), 'f', 2);
        };
        // The whole string is compared, so an extra entry, a missing one or the fine created
        // before the rent would fail.
        QCOMPARE(lancamentosDo(novo), QStringLiteral("aluguel:aberto:%1 multa:aberto:%2").arg(emReais(proporcional), emReais(multa)));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato' AND "
                                                   "id_registro = ?"),
                                    {novo}),
                 1);
        QCOMPARE(visualizador.abertos.size(), 1);
        QVERIFY(visualizador.abertos.first().isLocalFile());
        // The settlement runs through a form that is never shown as a screen; none may remain as a
        // child of the list afterwards.
        QVERIFY(v.findChildren<ContratosView *>().isEmpty());

        // Encerrado, só aparece com "Mostrar também os encerrados"
        QCOMPARE(linhaDoId(&v, novo), -1);
        clicar(v.findChild<QCheckBox *>());
        QVERIFY(linhaDoId(&v, novo) >= 0);
        QCOMPARE(linha(&v, linhaDoId(&v, novo)).last(), QStringLiteral("encerrado"));
    }

    // "Reajustes...": o diálogo do mês corrente, com o contrato que faz aniversário nele
    void reajustesDoMes()
    {
        const QDate hoje = QDate::currentDate();
        // Starting on day 1 gives a valid date in any month, and two full years back puts the
        // contract's anniversary in the current month.
        const QDate inicio = QDate(hoje.year() - 2, hoje.month(), 1);
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel, "
                                        "indice_reajuste, mes_reajuste, situacao) VALUES (7, 4, ?, '2099-12-31', 36, 1000, "
                                        "'IGP-M', ?, 'ativo')"),
                         {inicio.toString(QStringLiteral("yyyy-MM-dd")), hoje.month()});
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (7, 12, 'locatario')"));
        ContratosListaView v;
        v.show();
        QString mes;
        QStringList imoveis;
        quandoModal<ReajustesDialog>([&](QWidget *d) {
            mes = d->findChild<QLabel *>(QStringLiteral("rotuloMes"))->text();
            auto *t = d->findChild<QTableWidget *>();
            // A cell without an item still adds an empty string, so the size of the list equals
            // the number of rows.
            for (int r = 0; t && r < t->rowCount(); ++r)
                imoveis << (t->item(r, 1) ? t->item(r, 1)->text() : QString());
            static_cast<QDialog *>(d)->reject();
        });
        clicar(bt(&v, QStringLiteral("Reajustes...")));
        QCOMPARE(mes, ReajustesDialog::textoDoMes(QDate(hoje.year(), hoje.month(), 1)));
        // The database holds a single contract, so one row is expected, and it must be the
        // property of contract 7.
        QCOMPARE(imoveis.size(), 1);
        QVERIFY2(imoveis.first().startsWith(QStringLiteral("Casa 4")), qPrintable(imoveis.join('|')));
    }
};

QTEST_MAIN(TstContratosFluxo)
#include "tst_contratosfluxo.moc"

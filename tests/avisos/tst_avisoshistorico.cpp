/*
 * Checks the window that lists the notices already sent and sends them again, by opening it from
 * AvisosConfigBox and driving it with clicks. The tests fill a fresh test database through
 * AvisosTelas, start the fake server where sending matters, and hand a step to abrir(), which
 * opens the window, finds its widgets and runs the step while the window is modal. Data, server,
 * login and settings must therefore be ready before abrir(). Dates count back from today, and
 * init() stops the application clock at 10:00.
 */
#include "suporte/AvisosTelas.h"
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"
#include "suporte/TextoNaTela.h"

#include "avisos/Avisos.h"
#include "avisos/AvisosConfigBox.h"
#include "banco/CfgApp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "usuarios/Usuarios.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

using AvisosTelas::celula;
using Interacao::botao;
using Interacao::clicar;

namespace {

// Serves two ends: abrir() waits for a modal window with this title, and registroVazio() compares
// the title with it.
const QString kTitulo = QStringLiteral("Avisos enviados");
// Both send buttons must give this same text as their tooltip when the user's level is too low.
const QString kSemNivel = QStringLiteral("O seu usuário não pode alterar em Cobranças. Fale com o administrador do tarvelo.");


// Asks the system for the date at each call. The stopped clock is itself set from this value, so
// the seeded rows and the application agree on what today is.
QDate hoje() { return QDate::currentDate(); }
// Log time in the form the tests write to the database. If today is 2025-03-10, quando(3,
// "09:00:00") gives "2025-03-07 09:00:00".
QString quando(int diasAtras, const QString &hora)
{
    return hoje().addDays(-diasAtras).toString(Qt::ISODate) + QLatin1Char(' ') + hora;
}
// The same moment as the table shows it. If today is 2025-03-10, quandoBr(3, "09h00") gives
// "07/03/2025 09h00"; the caller passes the hour already in the screen's form.
QString quandoBr(int diasAtras, const QString &hora)
{
    return hoje().addDays(-diasAtras).toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + hora;
}
// Month as stored ("2025-03"); mesBr() gives the same month as shown on screen ("03/2025").
// Seeding takes the first, expected texts the second.
QString mes(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM")); }
QString mesBr(const QDate &d) { return d.toString(QStringLiteral("MM/yyyy")); }

// Pointers to the widgets of the open window, filled in by abrir(). It owns none of them, and they
// must not be kept after the step ends, because the window is closed right then.
struct Janela
{
    QDialog *dialogo = nullptr;
    QLabel *topo = nullptr;
    QLabel *situacao = nullptr;
    QCheckBox *modo = nullptr;
    QCheckBox *todos = nullptr;
    QTableWidget *tabela = nullptr;
    QPushButton *selecionados = nullptr;
    QPushButton *deNovo = nullptr;

    // Sends a real mouse click, so the selection changes as it would for a user. visualItemRect()
    // is in viewport coordinates, which is why the click goes to the viewport and not to the
    // table. Column 0 keeps the click away from the check box in column 2.
    void escolher(int linha) const
    {
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, tabela->visualItemRect(tabela->item(linha, 0)).center());
    }
    // Changes the item directly, without the mouse. Qt accepts this even on an item the user can't
    // check, so call it only for rows where marcavel() is true.
    void marcar(int linha, bool sim) const { tabela->item(linha, 2)->setCheckState(sim ? Qt::Checked : Qt::Unchecked); }
    // An item with no check state at all also reads as Unchecked, so false doesn't prove that a
    // box is there. Use marcavel() or the raw CheckStateRole to tell the two apart.
    bool marcada(int linha) const { return tabela->item(linha, 2)->checkState() == Qt::Checked; }
    // A new QTableWidgetItem has ItemIsUserCheckable on by default, so false here means the window
    // took the flag away for that row.
    bool marcavel(int linha) const { return tabela->item(linha, 2)->flags() & Qt::ItemIsUserCheckable; }
    // Compares the text of column 2 and returns the first match, so names must be unique among the
    // seeded rows. Gives -1 when the name isn't listed; the other helpers dereference the item, so
    // -1 must not be passed on to them.
    int linhaDe(const QString &nome) const
    {
        for (int r = 0; r < tabela->rowCount(); ++r)
            if (celula(tabela, r, 2) == nome)
                return r;
        return -1;
    }
};

} // namespace

class TstAvisosHistorico : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test: a QLocale built without arguments takes this default, and
    // the expected texts use Brazilian forms such as "R$ 1.500,00".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // QtTest calls this before each test function, and before each data row of mandarDeNovo, so no
    // log rows carry over from one run to the next.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // With the clock held at 10:00, a row seeded for 09:00 yesterday is 25 hours old whatever
        // the time of the run.
        AvisosTelas::pararRelogio(QDateTime(hoje(), QTime(10, 0)));
    }
    // Also runs after a test that failed, so the login and the stopped clock don't reach the next
    // one. The server goes before the database, the reverse of the order in which they were made.
    void cleanup()
    {
        Usuarios::sair();
        AvisosTelas::relogioDoSistema();
        m_api.reset();
        m_banco.reset();
    }

    void registroVazio();
    void linhasNaOrdemDoRegistro();
    void modoDosQueFalharam();
    void mandarSelecionados();
    void cancelarNaoMandaNada();
    void mandarDeNovo_data();
    void mandarDeNovo();
    void mandarDeNovoDesligados();
    void mandarDeNovoJaPago();
    void semNivelNaoMandam();
    void causaDeCadaFalha();

private:
    // Opens the window, runs passo inside it and closes it. It returns only after the window has
    // closed, so passo may capture the test's locals by reference.
    void abrir(const std::function<void(Janela &)> &passo);
    // Starts the fake server and points the application at it. E-mail is always accepted; WhatsApp
    // answers with statusWhats, where 200 brings an id and another value brings a refusal that
    // says not to try again. With servidor(400), one batch can thus hold a success and a failure.
    void servidor(int statusWhats)
    {
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
        // The token setup takes the test database's folder, so init() must have created m_banco
        // before this point.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        TokenNoCofre::esquecer();
        m_api->rota("POST", QStringLiteral("/v1/avisos/email"), 200, QJsonObject{{"ok", true}, {"id", "e1"}});
        m_api->rota("POST", QStringLiteral("/v1/avisos/whatsapp"), statusWhats,
                    statusWhats == 200 ? QJsonObject{{"ok", true}, {"id", "w1"}}
                                       : QJsonObject{{"ok", false}, {"erro", "recusado"}, {"tentar_de_novo", "nao"}});
    }
    // Três falhas dos últimos dias: duas que podem ir de novo (Ana por e-mail, Bruno por WhatsApp) e uma de
    // cobrança já paga (Dora)
    void tresFalhas();

    std::unique_ptr<BancoTeste> m_banco;
    // Null in the tests that don't call servidor(); only those that do may read pedidos().
    std::unique_ptr<FakeWebApi> m_api;
    // Set and used within tresFalhas(). QtTest keeps one object for all the tests, so these hold
    // the ids of the last call and say nothing about the current database until it runs again.
    int m_ana = 0;
    int m_bruno = 0;
    int m_dora = 0;
};

void TstAvisosHistorico::abrir(const std::function<void(Janela &)> &passo)
{
    AvisosConfigBox caixa;
    caixa.show();
    bool abriu = false;
    // Registered before verHistorico() because that call doesn't come back while the window is
    // open; the step has to run from inside it.
    Interacao::quandoModal(kTitulo, [&](QWidget *w) {
        abriu = true;
        auto *d = static_cast<QDialog *>(w);
        // A failed QVERIFY or QCOMPARE returns from the lambda at once. The guard closes the
        // window on that path too; otherwise verHistorico() would stay blocked.
        const auto fecha = qScopeGuard([d] { d->reject(); });
        Janela j;
        j.dialogo = d;
        j.topo = d->findChild<QLabel *>(QStringLiteral("topoHistorico"));
        j.situacao = d->findChild<QLabel *>(QStringLiteral("situacaoHistorico"));
        j.tabela = d->findChild<QTableWidget *>(QStringLiteral("tabelaHistorico"));
        // The check boxes and buttons are told apart by their text. Those whose text carries a
        // count, such as "Só os que falharam (3)", are matched by prefix; the others must match in
        // full, which keeps "Mandar de novo" from matching a longer label.
        for (QCheckBox *c : d->findChildren<QCheckBox *>()) {
            if (c->text().startsWith(QStringLiteral("Só os que falharam")))
                j.modo = c;
            if (c->text() == QStringLiteral("Selecionar todos"))
                j.todos = c;
        }
        for (QPushButton *b : d->findChildren<QPushButton *>()) {
            if (b->text().startsWith(QStringLiteral("Mandar os selecionados")))
                j.selecionados = b;
            if (b->text() == QStringLiteral("Mandar de novo"))
                j.deNovo = b;
        }
        // Stops here if a widget was not found, since the steps use these pointers without
        // checking them.
        QVERIFY(j.topo && j.situacao && j.tabela && j.modo && j.todos && j.selecionados && j.deNovo);
        QCOMPARE(d->parentWidget(), &caixa);
        passo(j);
    });
    caixa.verHistorico();
    // If the window never opened, passo never ran and none of its checks were made; without this
    // line such a test would pass.
    QVERIFY(abriu);
}

// The newest row is Ana's (1 day ago), then Bruno's (2), then Dora's (3), so they come out as rows
// 0, 1 and 2. Several tests rely on row 0 being Ana's.
void TstAvisosHistorico::tresFalhas()
{
    const QDate venceu = hoje().addDays(-5);
    m_ana = AvisosTelas::pessoa(QStringLiteral("Ana"), QStringLiteral("ana@exemplo.com"), QStringLiteral("(11) 98888-7777"));
    // This open entry is what lets Ana's notice go again, with 1500.0 as the amount. Bruno gets
    // one too, but Dora doesn't, and the window then treats her charge as paid.
    AvisosTelas::lancamento(m_ana, 1, mes(venceu), venceu, 1500.0);
    // Bruno has a phone and no e-mail, so WhatsApp is his only way out. The log keeps the number
    // with the country code and no punctuation: (21) 97777-6666 becomes 5521977776666.
    m_bruno = AvisosTelas::pessoa(QStringLiteral("Bruno"), QString(), QStringLiteral("(21) 97777-6666"));
    AvisosTelas::lancamento(m_bruno, 2, mes(venceu), venceu, 800.5);
    m_dora = AvisosTelas::pessoa(QStringLiteral("Dora"), QStringLiteral("dora@exemplo.com"), QString());
    AvisosTelas::registro(101, quando(3, QStringLiteral("09:00:00")), QStringLiteral("cobranca"), QStringLiteral("email"),
                          QStringLiteral("C-4"), mes(venceu), m_dora, QStringLiteral("dora@exemplo.com"), 300.0, false,
                          QStringLiteral("O servidor recusou (código 500)."));
    AvisosTelas::registro(102, quando(2, QStringLiteral("09:00:00")), QStringLiteral("cobranca"), QStringLiteral("whatsapp"),
                          QStringLiteral("C-2"), mes(venceu), m_bruno, QStringLiteral("5521977776666"), 800.5, false,
                          QStringLiteral("O WhatsApp está fora do ar agora; o envio é tentado de novo."));
    AvisosTelas::registro(103, quando(1, QStringLiteral("09:00:00")), QStringLiteral("cobranca"), QStringLiteral("email"),
                          QStringLiteral("C-1"), mes(venceu), m_ana, QStringLiteral("ana@exemplo.com"), 1500.0, false,
                          QStringLiteral("Sem conexão com o servidor (recusada)."));
}

// Registro vazio: o texto do topo, a tabela vazia, "Mandar de novo" desligado e a legenda do modo com 0
void TstAvisosHistorico::registroVazio()
{
    abrir([](Janela &j) {
        QCOMPARE(j.dialogo->windowTitle(), kTitulo);
        QCOMPARE(j.dialogo->size(), QSize(980, 520));
        QVERIFY(j.dialogo->isModal());
        QCOMPARE(j.topo->text(), QStringLiteral("Nenhum aviso foi mandado ainda."));
        QCOMPARE(j.tabela->rowCount(), 0);
        QCOMPARE(j.tabela->columnCount(), 7);
        QVERIFY(!j.modo->isChecked());
        QCOMPARE(j.modo->text(), QStringLiteral("Só os que falharam (0)"));
        // isVisibleTo() asks whether the widget would show if the dialog did, so the answer
        // depends on the mode and not on the dialog being on screen yet.
        QVERIFY(j.deNovo->isVisibleTo(j.dialogo));
        QVERIFY(!j.deNovo->isEnabled());
        QVERIFY(!j.selecionados->isVisibleTo(j.dialogo));
        QVERIFY(!j.todos->isVisibleTo(j.dialogo));
        clicar(j.modo);
        QCOMPARE(j.topo->text(), QStringLiteral("Nenhum aviso falhou nos últimos 30 dias."));
        QVERIFY(!j.deNovo->isVisibleTo(j.dialogo));
        QVERIFY(j.selecionados->isVisibleTo(j.dialogo));
        QVERIFY(!j.selecionados->isEnabled());
        QVERIFY(!j.todos->isEnabled());
    });
}

// O registro como o modelo o dá, o mais novo primeiro (pela hora, e na mesma hora o de id maior), mesmo
// quando os ids não seguem as horas; as células de cada coluna
void TstAvisosHistorico::linhasNaOrdemDoRegistro()
{
    const int ana = AvisosTelas::pessoa(QStringLiteral("Ana"), QStringLiteral("ana@exemplo.com"), QString());
    // The ids run against the times on purpose. Id 900 is the oldest and must come last; 5 and 7
    // share the same second, so 7 comes first. The expected order is 7, 5, 900, which neither
    // insertion order nor id order alone would give.
    AvisosTelas::registro(900, quando(5, QStringLiteral("14:30:00")), QStringLiteral("lembrete"), QStringLiteral("email"),
                          QStringLiteral("C-1"), QStringLiteral("2025-03"), ana, QStringLiteral("ana@exemplo.com"), 1500.0,
                          true, QStringLiteral("(já tinha saído)"));
    AvisosTelas::registro(5, quando(1, QStringLiteral("09:00:00")), QStringLiteral("cobranca"), QStringLiteral("whatsapp"),
                          QStringLiteral("C-1"), QStringLiteral("2025-03"), ana, QStringLiteral("5511988887777"), 1500.0,
                          false, QStringLiteral("O servidor recusou (código 400)."));
    AvisosTelas::registro(7, quando(1, QStringLiteral("09:00:00")), QStringLiteral("cobranca"), QStringLiteral("email"),
                          QStringLiteral("C-1"), QStringLiteral("2025-03"), ana, QStringLiteral("ana@exemplo.com"), 1500.0,
                          true, QString());
    abrir([&](Janela &j) {
        QCOMPARE(j.topo->text(), QStringLiteral("Os últimos avisos (os mais novos primeiro). A pessoa diz que não recebeu? "
                                                "Escolha a linha e clique em <b>Mandar de novo</b>."));
        QCOMPARE(j.tabela->rowCount(), 3);
        QCOMPARE(celula(j.tabela, 0, 0), quandoBr(1, QStringLiteral("09h00")));
        QCOMPARE(celula(j.tabela, 0, 3), QStringLiteral("e-mail"));
        QCOMPARE(celula(j.tabela, 1, 0), quandoBr(1, QStringLiteral("09h00")));
        QCOMPARE(celula(j.tabela, 1, 3), QStringLiteral("WhatsApp"));
        QCOMPARE(celula(j.tabela, 2, 0), quandoBr(5, QStringLiteral("14h30")));

        QCOMPARE(celula(j.tabela, 2, 1), QStringLiteral("Lembrete do vencimento"));
        QCOMPARE(celula(j.tabela, 1, 1), QStringLiteral("Cobrança em aberto"));
        QCOMPARE(celula(j.tabela, 1, 2), QStringLiteral("Ana"));
        // The tooltip is the destination stored in the log row. Ana was created without a phone,
        // so the number can't have come from her record.
        QCOMPARE(j.tabela->item(1, 2)->toolTip(), QStringLiteral("5511988887777"));
        // In the full log no row can be marked, not even a failed one; marks belong to the
        // failures mode.
        QVERIFY(!(j.tabela->item(1, 2)->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(celula(j.tabela, 1, 4), QStringLiteral("03/2025"));
        QCOMPARE(celula(j.tabela, 1, 5), QStringLiteral("R$ 1.500,00"));
        QCOMPARE(j.tabela->item(1, 5)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        // The cell puts the mark before the stored detail, while the tooltip has the detail alone.
        // This row was stored without a cause; causaDeCadaFalha() covers those that have one.
        QCOMPARE(celula(j.tabela, 1, 6), QStringLiteral("❌ O servidor recusou (código 400)."));
        QCOMPARE(j.tabela->item(1, 6)->foreground().color(), QColor(QStringLiteral("#d64545")));
        QCOMPARE(j.tabela->item(1, 6)->toolTip(), QStringLiteral("O servidor recusou (código 400)."));
        QCOMPARE(celula(j.tabela, 2, 6), QStringLiteral("✅ Saiu (já tinha saído)"));
        QCOMPARE(j.tabela->item(2, 6)->foreground().color(), QColor(QStringLiteral("#2f9e44")));
        // A falha do WhatsApp é a última tentativa daquele canal: conta
        QCOMPARE(j.modo->text(), QStringLiteral("Só os que falharam (1)"));

        // Escolher uma linha liga "Mandar de novo"
        QVERIFY(!j.deNovo->isEnabled());
        j.escolher(1);
        QCOMPARE(j.tabela->currentRow(), 1);
        QVERIFY(j.deNovo->isEnabled());
        QCOMPARE(j.deNovo->toolTip(),
                 QStringLiteral("Manda outra vez o aviso da linha escolhida, pelo mesmo canal, com os dados de hoje (o "
                                "e-mail/celular da ficha da pessoa e o valor ainda em aberto)"));
    });
}

// Só os que falharam: as marcas só nas que dão para mandar, "Selecionar todos" e a legenda com a contagem
void TstAvisosHistorico::modoDosQueFalharam()
{
    tresFalhas();
    abrir([&](Janela &j) {
        QCOMPARE(j.modo->text(), QStringLiteral("Só os que falharam (3)"));
        QCOMPARE(j.tabela->rowCount(), 3); // o registro todo
        // Plants a text so that the check after the click proves the mode change clears it.
        // Without it the label could be empty simply because nothing had been written.
        j.situacao->setText(QStringLiteral("resto de antes"));
        clicar(j.modo);
        QCOMPARE(j.situacao->text(), QString());
        QCOMPARE(j.topo->text(), QStringLiteral("Os avisos que falharam nos últimos 30 dias. Marque os que devem ir de novo "
                                                "e clique em <b>Mandar os selecionados</b>."));
        QCOMPARE(j.tabela->rowCount(), 3);
        const int ana = j.linhaDe(QStringLiteral("Ana"));
        const int bruno = j.linhaDe(QStringLiteral("Bruno"));
        const int dora = j.linhaDe(QStringLiteral("Dora"));
        QCOMPARE(ana, 0); // o mais novo primeiro
        QCOMPARE(dora, 2);
        // Dora's row is still listed, because it did fail, but it can't be marked: its charge is
        // no longer open, and the tooltip gives that reason.
        QVERIFY(j.marcavel(ana) && j.marcavel(bruno) && !j.marcavel(dora));
        QVERIFY(!j.marcada(ana) && !j.marcada(bruno));
        QCOMPARE(j.tabela->item(ana, 2)->toolTip(), QStringLiteral("ana@exemplo.com\nPode mandar de novo."));
        QCOMPARE(j.tabela->item(dora, 2)->toolTip(),
                 QStringLiteral("dora@exemplo.com\nNão dá para mandar de novo: Esta cobrança já foi paga (ou não está mais "
                                "em aberto): não há o que mandar."));
        QVERIFY(!j.deNovo->isVisibleTo(j.dialogo));
        QVERIFY(j.selecionados->isVisibleTo(j.dialogo));
        QVERIFY(!j.selecionados->isEnabled());
        QCOMPARE(j.selecionados->text(), QStringLiteral("Mandar os selecionados"));
        QVERIFY(j.todos->isEnabled());
        QVERIFY(!j.todos->isChecked());

        clicar(j.todos);
        QVERIFY(j.marcada(ana) && j.marcada(bruno));
        // Qt draws a check box whenever this role holds a value, even Unchecked. The role must be
        // empty for Dora's row to show no box, and marcada() couldn't tell the difference.
        QCOMPARE(j.tabela->item(dora, 2)->data(Qt::CheckStateRole), QVariant());
        QCOMPARE(j.selecionados->text(), QStringLiteral("Mandar os selecionados (2)"));
        QVERIFY(j.selecionados->isEnabled());
        j.marcar(bruno, false);
        QVERIFY(!j.todos->isChecked());
        QVERIFY(j.marcada(ana));
        QCOMPARE(j.selecionados->text(), QStringLiteral("Mandar os selecionados (1)"));
        j.marcar(bruno, true);
        QVERIFY(j.todos->isChecked());

        // De volta ao registro: sem marcas
        clicar(j.modo);
        QVERIFY(j.deNovo->isVisibleTo(j.dialogo));
        QVERIFY(!j.todos->isVisibleTo(j.dialogo));
    });
}

// Dois mandados de novo, um falhando outra vez: a pergunta lista os dois, o resultado conta e a falha fica
void TstAvisosHistorico::mandarSelecionados()
{
    // WhatsApp refuses and e-mail accepts, so of the two marked rows Ana's goes out and Bruno's
    // fails again.
    servidor(400);
    tresFalhas();
    abrir([&](Janela &j) {
        clicar(j.modo);
        clicar(j.todos);
        QString texto, informativo;
        // The answer has to be set up before the click, because the question box blocks until it
        // is closed. The texts are copied out here, as the box can't be relied on after that.
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
            texto = c->text();
            informativo = c->informativeText();
            botao(c, QStringLiteral("Mandar"))->click();
        });
        clicar(j.selecionados);
        QCOMPARE(texto, QStringLiteral("Mandar de novo os 2 avisos marcados?"));
        const QString m = mesBr(hoje().addDays(-5));
        QCOMPARE(informativo, QStringLiteral("• Cobrança em aberto de %1 para Ana, por e-mail: R$ 1.500,00\n"
                                             "• Cobrança em aberto de %1 para Bruno, por WhatsApp: R$ 800,50\n\n"
                                             "Vão com o valor em aberto de hoje e o contato da ficha da pessoa. O lembrete "
                                             "que já venceu sai como cobrança.")
                                  .arg(m));
        // The hourglass marks a send in progress. Waits up to 10 seconds for it to go, since the
        // reply comes through the event loop.
        QVERIFY(Interacao::esperar([&j] { return !j.situacao->text().startsWith(QStringLiteral("⏳")); }, 10000));
        QCOMPARE(j.situacao->text(), QStringLiteral("1 enviado; 1 não saiu de novo (continua na lista)."));
        // Recarregada no modo que está: a de Bruno continua, a de Ana saiu da lista
        QVERIFY(j.modo->isChecked());
        QCOMPARE(j.linhaDe(QStringLiteral("Ana")), -1);
        QVERIFY(j.linhaDe(QStringLiteral("Bruno")) >= 0);
        QCOMPARE(j.modo->text(), QStringLiteral("Só os que falharam (2)"));
        QVERIFY(j.todos->isEnabled());
    });
}

// "Cancelar" na pergunta: nada sai
void TstAvisosHistorico::cancelarNaoMandaNada()
{
    servidor(200);
    tresFalhas();
    abrir([&](Janela &j) {
        clicar(j.modo);
        j.marcar(j.linhaDe(QStringLiteral("Ana")), true);
        QString texto;
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
            texto = c->text();
            botao(c, QStringLiteral("Cancelar"))->click();
        });
        clicar(j.selecionados);
        QCOMPARE(texto, QStringLiteral("Mandar de novo o aviso marcado?"));
        // Gives a request sent by mistake time to reach the server; checking at once could pass
        // before it arrived.
        QTest::qWait(500);
        QVERIFY(m_api->pedidos().isEmpty());
        QCOMPARE(j.situacao->text(), QString());
        QVERIFY(j.selecionados->isEnabled());
    });
}

void TstAvisosHistorico::mandarDeNovo_data()
{
    QTest::addColumn<QString>("destinoAntes");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("e-mail mudou") << "velho@exemplo.com"
                                  << "<br><br>Atenção: o e-mail mudou na ficha da pessoa (antes: velho@exemplo.com).";
    QTest::newRow("sem destino antes") << "" << "";
    QTest::newRow("mesmo e-mail") << "ana@exemplo.com" << "";
}

// Um lembrete que venceu no meio tempo volta como cobrança; a pergunta mostra o contato de hoje (e o de
// antes quando mudou); o que sai fica na primeira linha, mesmo com ids maiores nas linhas antigas
void TstAvisosHistorico::mandarDeNovo()
{
    QFETCH(QString, destinoAntes);
    QFETCH(QString, aviso);
    servidor(200);
    // The due date was 2 days ago and the reminders went out 4 and 6 days ago, so they were sent
    // before it and are repeated after it. That is what turns the reminder into a charge.
    const QDate venceu = hoje().addDays(-2);
    // The name has characters with a meaning in HTML. The question is rich text, so they must
    // appear escaped there, as "Ana &lt;A&amp;B&gt;".
    const int ana = AvisosTelas::pessoa(QStringLiteral("Ana <A&B>"), QStringLiteral("ana@exemplo.com"), QString());
    AvisosTelas::lancamento(ana, 1, mes(venceu), venceu, 1500.0);
    AvisosTelas::registro(999000, quando(4, QStringLiteral("08:00:00")), QStringLiteral("lembrete"), QStringLiteral("email"),
                          QStringLiteral("C-1"), mes(venceu), ana, destinoAntes, 1500.0, true, QString());
    AvisosTelas::registro(999001, quando(6, QStringLiteral("08:00:00")), QStringLiteral("lembrete"), QStringLiteral("email"),
                          QStringLiteral("C-1"), mes(venceu), ana, destinoAntes, 1500.0, true, QString());
    abrir([&](Janela &j) {
        QCOMPARE(j.tabela->rowCount(), 2);
        j.escolher(0);
        QString texto;
        QString titulo;
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
            texto = c->text();
            titulo = c->windowTitle();
            // "No" is the default, so pressing Enter by reflex doesn't send anything.
            QCOMPARE(c->defaultButton(), c->button(QMessageBox::No));
            c->button(QMessageBox::Yes)->click();
        });
        clicar(j.deNovo);
        QCOMPARE(titulo, QStringLiteral("Mandar de novo"));
        QCOMPARE(texto, QStringLiteral("Mandar de novo a cobrança de <b>%1</b> para <b>Ana &lt;A&amp;B&gt;</b>, por e-mail "
                                       "(<b>ana@exemplo.com</b>)?<br><br>Valor em aberto hoje: <b>R$ 1.500,00</b> "
                                       "(vencimento %2).<br><br>Como o vencimento já passou, sai como <b>cobrança</b> "
                                       "(com o PIX), não como lembrete.")
                                .arg(mesBr(venceu), venceu.toString(QStringLiteral("dd/MM/yyyy")))
                            + aviso);
        QVERIFY(Interacao::esperar([&j] { return !j.situacao->text().startsWith(QStringLiteral("⏳")); }, 10000));
        QCOMPARE(j.situacao->text(), QStringLiteral("✅ Aviso mandado de novo (está na primeira linha)."));
        // Sending again adds a row and leaves the two old ones as they were, so the log goes from
        // 2 rows to 3.
        QCOMPARE(j.tabela->rowCount(), 3);
        QCOMPARE(celula(j.tabela, 0, 1), QStringLiteral("Cobrança em aberto"));
        QCOMPARE(j.tabela->item(0, 2)->toolTip(), QStringLiteral("ana@exemplo.com"));
        QVERIFY(celula(j.tabela, 0, 6).startsWith(QStringLiteral("✅ Saiu")));
        // One click, one request: a second one would mean the person got the notice twice.
        QCOMPARE(m_api->pedidos().size(), 1);
    });
}

// Desligados num computador fora de rede: "Mandar de novo" continua ligado, mas o clique só explica
void TstAvisosHistorico::mandarDeNovoDesligados()
{
    servidor(200);
    tresFalhas();
    // Saved before the window opens. The server is running and would accept the send, so an empty
    // list of requests at the end can only come from the setting.
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_ativo"), QStringLiteral("0")));
    abrir([&](Janela &j) {
        j.escolher(0);
        QVERIFY(j.deNovo->isEnabled());
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        clicar(j.deNovo);
        QCOMPARE(lida.titulo, QStringLiteral("Mandar de novo"));
        QCOMPARE(lida.texto, QStringLiteral("Não dá para mandar agora: Os avisos estão desligados (Configurações)."));
        clicar(j.modo);
        j.marcar(0, true);
        // Each prepared answer serves one box, so it is set again before the second click. lida is
        // reused and then holds the second box, whose title follows the other button.
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        clicar(j.selecionados);
        QCOMPARE(lida.titulo, QStringLiteral("Mandar os selecionados"));
        QCOMPARE(lida.texto, QStringLiteral("Não dá para mandar agora: Os avisos estão desligados (Configurações)."));
        QTest::qWait(300);
        QVERIFY(m_api->pedidos().isEmpty());
    });
}

// Uma linha que não dá mais para refazer: a caixa diz o motivo do modelo
void TstAvisosHistorico::mandarDeNovoJaPago()
{
    tresFalhas();
    abrir([&](Janela &j) {
        // Dora has no open entry. The button still works for her row, and the reason appears only
        // after the click, with the same wording as the tooltip in the failures mode.
        j.escolher(j.linhaDe(QStringLiteral("Dora")));
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        clicar(j.deNovo);
        QCOMPARE(lida.titulo, QStringLiteral("Mandar de novo"));
        QCOMPARE(lida.texto,
                 QStringLiteral("Esta cobrança já foi paga (ou não está mais em aberto): não há o que mandar."));
    });
}

// Sem o nível de alterar em Cobranças: os dois botões de mandar ficam desligados e dizem por quê
void TstAvisosHistorico::semNivelNaoMandam()
{
    tresFalhas();
    // Logs in before the window is opened, because the buttons' state and tooltips are checked as
    // soon as it appears. cleanup() logs out.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("cobrancas"), 1));
    abrir([](Janela &j) {
        QCOMPARE(j.deNovo->toolTip(), kSemNivel);
        QCOMPARE(j.selecionados->toolTip(), kSemNivel);
        // In an empty table item(0, 0) is null and escolher() would dereference it.
        if (j.tabela->rowCount() > 0) {
            j.escolher(0);
            QVERIFY(!j.deNovo->isEnabled());
        }
        clicar(j.modo);
        if (j.tabela->rowCount() > 0) {
            // Rows can still be marked without the level; it is the send button that stays off,
            // even with marks in place.
            clicar(j.todos);
            QVERIFY(j.marcada(0));
        }
        QVERIFY(!j.selecionados->isEnabled());
    });
}

// Cada falha diz a sua causa, nos dois modos, seguida do detalhe gravado (o texto do servidor aparece como
// veio, também na dica); a linha antiga, gravada sem a causa, mostra só o detalhe
void TstAvisosHistorico::causaDeCadaFalha()
{
    const QDate venceu = hoje().addDays(-5);
    const int ana = AvisosTelas::pessoa(QStringLiteral("Ana"), QStringLiteral("ana@exemplo.com"), QStringLiteral("(11) 98888-7777"));
    AvisosTelas::lancamento(ana, 1, mes(venceu), venceu, 1500.0);
    // Holds tags so the test can tell text shown as it came from text read as HTML. Inside this
    // function the name hides the method servidor(), which isn't needed here since nothing is
    // sent.
    const QString servidor = QStringLiteral("<b>Número</b> bloqueado");
    // One log row to store (canal, referencia, detalhe, causa) together with situacao, the exact
    // text its cell must show.
    struct Linha
    {
        const char *canal;
        const char *referencia;
        QString detalhe;
        QString causa;
        QString situacao;
    };
    // The list is in the order the table must show. Each pair of channel and reference appears
    // once, so no row is a later attempt at another one, and all six also count in the failures
    // mode.
    const QList<Linha> linhas = {
        {"email", "C-1", QStringLiteral("Sem conexão com o servidor (recusada). Tenta de novo depois."),
         QStringLiteral("sem_conexao"),
         QStringLiteral("❌ Sem conexão com a internet ou com o servidor — Sem conexão com o servidor (recusada). Tenta de "
                        "novo depois.")},
        {"whatsapp", "C-1", servidor, QStringLiteral("recusado"), QStringLiteral("❌ Recusado pelo servidor — ") + servidor},
        // A conta sem acesso diz o que é e o que fazer, sem o código da recusa (a linha antiga gravou só ele)
        {"email", "C-2", QStringLiteral("O servidor recusou (código 401, roraz_ivarodo). Tenta de novo depois."),
         QStringLiteral("sem_cadastro"),
         QStringLiteral("❌ A imobiliária não está cadastrada neste computador (falta o token da API): o aviso não foi "
                        "mandado. Ponha o token da API, que vem da Ondrel Tec, em Configurações → Sistema (\"Conta no "
                        "servidor do tarvelo\").")},
        {"whatsapp", "C-4", QStringLiteral("O servidor recusou (código 403, consultorio_inativo). Tenta de novo depois."),
         QStringLiteral("acesso_recusado"),
         QStringLiteral("❌ O servidor não aceitou o acesso deste computador (o token ou a conta): o aviso não foi mandado. "
                        "Confira o token da API em Configurações → Sistema; se ele estiver certo, fale com a Ondrel Tec "
                        "sobre a conta da imobiliária.")},
        {"whatsapp", "C-2", QStringLiteral("O WhatsApp do tarvelo ainda não está configurado no servidor (foi só o e-mail)."),
         QStringLiteral("whatsapp_nao_configurado"),
         QStringLiteral("❌ O WhatsApp da imobiliária não está configurado no servidor — O WhatsApp do tarvelo ainda não "
                        "está configurado no servidor (foi só o e-mail).")},
        {"email", "C-3", QStringLiteral("O servidor recusou (código 500)."), QString(),
         QStringLiteral("❌ O servidor recusou (código 500).")},
    };
    // The seconds go down as i goes up: the first of six gets 09:00:06 and the last 09:00:01,
    // while the ids rise from 200 to 205. The time has a single digit for the seconds, so the list
    // can hold at most nine entries.
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha &l = linhas.at(i);
        // A primeira da lista é a mais nova
        AvisosTelas::registro(200 + i, quando(1, QStringLiteral("09:00:0%1").arg(linhas.size() - i)),
                              QStringLiteral("cobranca"), QLatin1String(l.canal), QLatin1String(l.referencia), mes(venceu),
                              ana, QStringLiteral("ana@exemplo.com"), 1500.0, false, l.detalhe, l.causa);
    }
    abrir([&](Janela &j) {
        // The full log comes first because the window opens in that mode; one click then moves to
        // the failures, and the same checks run again.
        for (const bool soFalhas : {false, true}) {
            if (soFalhas)
                clicar(j.modo);
            QCOMPARE(j.modo->isChecked(), soFalhas);
            QCOMPARE(j.tabela->rowCount(), int(linhas.size()));
            for (int r = 0; r < linhas.size(); ++r) {
                QCOMPARE(celula(j.tabela, r, 6), linhas.at(r).situacao);
                // mid(2) drops the mark and the space after it, one QChar each, since the tooltip
                // has the text without the mark.
                QCOMPARE(TextoNaTela::lidoDaDica(j.tabela->item(r, 6)->toolTip()), linhas.at(r).situacao.mid(2));
                // A célula mostra o texto inteiro: a linha tem a altura do texto quebrado na largura da coluna
                QStyleOptionViewItem opcao;
                opcao.initFrom(j.tabela->viewport());
                opcao.font = j.tabela->font();
                opcao.features |= QStyleOptionViewItem::WrapText;
                // Only the width matters: the delegate wraps the text to it and sizeHint() gives
                // the height needed, which the row must reach or the end of the text would be cut
                // off.
                opcao.rect = QRect(0, 0, j.tabela->columnWidth(6), 0);
                const QModelIndex indice = j.tabela->model()->index(r, 6);
                const int precisa = j.tabela->itemDelegateForIndex(indice)->sizeHint(opcao, indice).height();
                QVERIFY2(j.tabela->rowHeight(r) >= precisa,
                         qPrintable(QStringLiteral("linha %1: %2 px de %3").arg(r).arg(j.tabela->rowHeight(r)).arg(precisa)));
                // The last column must end inside the visible area, so that the cause can be read
                // without scrolling sideways.
                QVERIFY(j.tabela->columnViewportPosition(6) + j.tabela->columnWidth(6) <= j.tabela->viewport()->width());
            }
            QCOMPARE(TextoNaTela::deformados(j.dialogo, QStringLiteral("bloqueado"), servidor), QStringList());
        }
    });
}

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstAvisosHistorico)
#include "tst_avisoshistorico.moc"

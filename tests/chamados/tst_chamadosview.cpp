/*
 * Drives the chamados list, the portal access dialog and the portal tab of a person as live
 * widgets, then reads back cells, labels and message boxes. Every test starts on a new database
 * from init, seeds it with plain SQL that goes past the widgets, and builds the widget afterwards
 * or calls carregar. Where the portal takes part, a FakeChamados is created before the widget:
 * evento queues what a search will bring, while confirmados, revogados and api.pedidos record what
 * reached the portal. A test that expects a box arms its responder before the click or show that
 * leads to it.
 */
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/FakeChamados.h"
#include "suporte/Interacao.h"

#include "chamados/ChamadoFicha.h"
#include "chamados/Chamados.h"
#include "chamados/ChamadosTela.h"
#include "chamados/ChamadosView.h"
#include "comum/cofre/TokenNoCofre.h"
#include "pessoas/PessoasView.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace Interacao;

// A lista dos chamados (ordem, cores, contador, filtro, a busca sozinha no portal), o diálogo do acesso ao
// portal e a aba "Portal" da ficha da pessoa, nos widgets de verdade.
class TstChamadosView : public QObject
{
    Q_OBJECT

private:
    // Replaced in init and released in cleanup, so rows and triggers never pass from one test to
    // the next. The tests reach the open database through the static functions of BancoTeste, not
    // through this pointer.
    std::unique_ptr<BancoTeste> m_banco;

    // Callers use the result without checking it, so the text has to belong to a QPushButton; for
    // another kind of button the cast gives null.
    static QPushButton *bt(QWidget *w, const QString &texto) { return qobject_cast<QPushButton *>(botao(w, texto)); }
    // findChild returns the first match, so this relies on the table under test being the first
    // QTableView of the widget.
    static QTableView *tabela(QWidget *v) { return v->findChild<QTableView *>(); }
    // Reads through the model attached to the table, so linha is the row as displayed after order
    // and filter, not an id. Everything comes back as text, which is why ids are compared with
    // QString::number; a brush has no text form, so colour checks read the model directly.
    static QString celula(QWidget *v, int linha, int coluna, int papel = Qt::DisplayRole)
    {
        return tabela(v)->model()->index(linha, coluna).data(papel).toString();
    }
    // Inserts a chamado on property 10 from init and returns its id. Cost 12.5, payer inquilino
    // and category hidraulica are the same for all rows, and the expected cost and category texts
    // depend on them.
    static qint64 chamado(const QString &situacao, const QString &prioridade, const QString &aberto, const QString &descricao,
                          const QString &agendado = QString())
    {
        // MAX over an empty table is NULL, so COALESCE makes the first id 0 + 1 = 1. Later calls
        // get 2, 3 and so on, and the tie between equal dates is checked against that growing
        // order.
        const qint64 id = BancoTeste::valor(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM chamados")).toLongLong();
        BancoTeste::exec(QStringLiteral("INSERT INTO chamados (id, id_imovel, situacao, prioridade, aberto_em, descricao, "
                                        "agendado_para, custo, quem_paga, categoria) VALUES (?, 10, ?, ?, ?, ?, ?, 12.5, "
                                        "'inquilino', 'hidraulica')"),
                         {id, situacao, prioridade, aberto, descricao, agendado});
        return id;
    }

private slots:
    // Pins the default locale so that text formatted with it does not vary with the machine
    // running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // The token comes from a lambda instead of a table, and no function to write it back is
        // given. The forget that follows drops a token kept in memory by the previous test, so the
        // next read goes through this configuration.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        TokenNoCofre::esquecer();
        // These ids appear as literals in the tests: person 2 owns property 10, and person 4 is
        // the tenant in contract 1 on that same property.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email) VALUES (2, 'Beatriz Lima', 'b@x.com'), "
                                                "(4, 'Daniel Rocha', 'd@x.com')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                                "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '20')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio) VALUES (1, 10, '2024-01-01')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)")));
    }
    void cleanup()
    {
        // Two tests log in with level 1, and that session lives outside m_banco. Leaving here
        // keeps the next test from starting with a user who can only view.
        Usuarios::sair();
        m_banco.reset();
    }

    // Creates ids 1 to 4 and expects the open ones as 2, 4, 1: the urgent one leads, then the two
    // of the same day with the higher id first. Id 3 is concluded and only shows up once the
    // filter lets it in.
    void ordemCoresEContador()
    {
        const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The uneven spaces are deliberate: the cell has to show them collapsed to "pia pingando",
        // while the tooltip keeps the text as typed.
        const qint64 velho = chamado("aberto", "normal", "2024-01-05", "  pia   pingando ");
        // The tags have to reach the cell as plain characters, since the description is user text
        // and not markup.
        const qint64 urgente = chamado("agendado", "urgente", hoje, "<b>sem luz</b>", "2025-03-10");
        const qint64 concluido = chamado("concluido", "urgente", hoje, "");
        const qint64 mesmoDia1 = chamado("aberto", "normal", "2024-01-05", "a");
        // Scheduled with an empty date is the edge case here: the status cell must read just
        // "Agendado", without a dangling "para".
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE chamados SET situacao = 'agendado', agendado_para = '' WHERE id = ?"), {mesmoDia1}));
        ChamadosView v;
        v.show();
        QCOMPARE(tabela(&v)->model()->rowCount(), 3);
        QCOMPARE(celula(&v, 0, 0), QString::number(urgente));
        QCOMPARE(celula(&v, 1, 0), QString::number(mesmoDia1)); // mesmo dia: o id maior primeiro
        QCOMPARE(celula(&v, 2, 0), QString::number(velho));
        // The id also travels in UserRole of the first column, apart from the displayed text.
        QCOMPARE(celula(&v, 0, 0, Qt::UserRole), QString::number(urgente));
        QCOMPARE(celula(&v, 0, 4), QStringLiteral("⚠ Urgente"));
        QCOMPARE(tabela(&v)->model()->index(0, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#d64545"));
        // The stored 2025-03-10 is shown as day and month only, 10/03.
        QCOMPARE(celula(&v, 0, 5), QStringLiteral("Agendado para 10/03"));
        QCOMPARE(celula(&v, 1, 5), QStringLiteral("Agendado"));
        QCOMPARE(celula(&v, 2, 3), QStringLiteral("Hidráulica (vazamento, entupimento): pia pingando"));
        QCOMPARE(celula(&v, 2, 3, Qt::ToolTipRole), QStringLiteral("  pia   pingando "));
        QCOMPARE(celula(&v, 0, 3), QStringLiteral("Hidráulica (vazamento, entupimento): <b>sem luz</b>"));
        QCOMPARE(celula(&v, 2, 1), QStringLiteral("05/01/2024"));
        QCOMPARE(celula(&v, 2, 2), QStringLiteral("Apto 101 - Rua das Flores, 20"));
        // The row does hold a cost of 12.5, but the cell stays empty while the chamado is open.
        // The concluded row further down shows R$ 12,50 from the same value.
        QCOMPARE(celula(&v, 2, 6), QString());
        // Counts ids 1, 2 and 4 as open. Id 3 is urgent too, but being concluded it adds to
        // neither number, so the urgent count is 1.
        QCOMPARE(v.findChild<QLabel *>(QStringLiteral("contadorChamados"))->text(),
                 QStringLiteral("<b>3</b> chamados abertos, <span style='color:#d64545'>1 urgente</span>."));

        // Selecionado fica selecionado; o filtro que o esconde tira a seleção e apaga "Abrir..."
        tabela(&v)->selectRow(2);
        QCOMPARE(v.selecionado(), velho);
        QVERIFY(bt(&v, "Abrir...")->isEnabled());
        // Reloading must bring the selection back to the same chamado, otherwise any refresh would
        // make the user lose their place.
        v.carregar();
        QCOMPARE(v.selecionado(), velho);
        auto *filtro = v.findChild<QComboBox *>();
        // Index 1 leaves only the concluded chamado and index 3 lists all four. The filter is
        // found as the first combo box of the view.
        filtro->setCurrentIndex(1);
        QCOMPARE(tabela(&v)->model()->rowCount(), 1);
        // 0 stands for no selection, which works because the ids used here start at 1.
        QCOMPARE(v.selecionado(), 0);
        QVERIFY(!bt(&v, "Abrir...")->isEnabled());
        QCOMPARE(celula(&v, 0, 0), QString::number(concluido));
        QCOMPARE(celula(&v, 0, 6), QStringLiteral("R$ 12,50"));
        QCOMPARE(celula(&v, 0, 6, Qt::ToolTipRole), QStringLiteral("Quem pagou: o inquilino"));
        QCOMPARE(tabela(&v)->model()->index(0, 5).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#2f9e44"));
        // The counter ignores the filter: the table has one concluded row at this point, yet the
        // label still reports three open.
        QVERIFY(v.findChild<QLabel *>(QStringLiteral("contadorChamados"))->text().startsWith(QStringLiteral("<b>3</b>")));
        filtro->setCurrentIndex(3);
        QCOMPARE(tabela(&v)->model()->rowCount(), 4);
        QCOMPARE(celula(&v, 3, 0), QString::number(concluido)); // concluído urgente depois dos abertos
    }

    // The view is never shown, so the first comparison also proves that construction alone loads
    // the data. With no urgent chamado the whole urgent part of the sentence disappears, instead
    // of reading as zero.
    void contadorSingular()
    {
        chamado("aberto", "normal", "2024-01-05", "x");
        ChamadosView v;
        QCOMPARE(v.findChild<QLabel *>(QStringLiteral("contadorChamados"))->text(), QStringLiteral("<b>1</b> chamado aberto."));
        BancoTeste::exec(QStringLiteral("UPDATE chamados SET situacao = 'cancelado'"));
        // The status was changed by SQL behind the view, so the label only follows after this
        // explicit reload.
        v.carregar();
        QCOMPARE(v.findChild<QLabel *>(QStringLiteral("contadorChamados"))->text(), QStringLiteral("Nenhum chamado aberto. ✅"));
    }

    // Sem acesso de pé, nada se pede ao portal; com acesso, a busca sozinha só fala quando chegou chamado
    void buscaSozinha()
    {
        FakeChamados portal;
        {
            ChamadosView v;
            v.show();
            // An absence cannot be waited for, so the test gives the view 700 ms in which a
            // request could have gone out.
            QTest::qWait(700);
            QCOMPARE(portal.api.pedidos().size(), 0);
        }
        // One access that is not revoked is what makes the next view search by itself.
        BancoTeste::exec(QStringLiteral("INSERT INTO portal_acessos (id_acesso, papel, id_pessoa, revogado) VALUES ('A', 'inquilino', 4, 0)"));
        {
            CaixaLida caixa;
            // Armed before the view exists and watching for 1500 ms. The later wait of 1600 ms
            // outlasts it, so by then apareceu can no longer change.
            responderCaixaSeAparecer(QStringLiteral("OK"), &caixa, 1500);
            ChamadosView v;
            v.show();
            // No event was queued, so an entry in confirmados is the sign that the silent search
            // really ran; without it, the missing box would prove nothing.
            QVERIFY(esperar([&]() { return !portal.confirmados.isEmpty(); }));
            QTest::qWait(1600); // o prazo da caixa que não pode vir
            QVERIFY(!caixa.apareceu);
            // O botão sempre responde
            CaixaLida botaoCaixa;
            responderCaixa(QStringLiteral("OK"), &botaoCaixa);
            clicar(bt(&v, "Buscar do portal"));
            QVERIFY(esperar([&]() { return botaoCaixa.apareceu; }, 20000));
            QCOMPARE(botaoCaixa.texto, QStringLiteral("Nada novo no portal."));
        }
        // Queued only after the previous view is gone, so the next view is the one that finds it.
        // The property is the one from init, and the category code telhado must come out as its
        // full label in the cell.
        portal.evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", "P1"}, {"id_imovel", 10}, {"descricao", "goteira"},
                                  {"categoria", "telhado"}});
        {
            CaixaLida caixa;
            responderCaixa(QStringLiteral("OK"), &caixa);
            ChamadosView v;
            v.show();
            QVERIFY(esperar([&]() { return caixa.apareceu; }, 20000));
            QCOMPARE(caixa.titulo, QStringLiteral("Portal"));
            QCOMPARE(caixa.texto, QStringLiteral("1 chamado(s) novo(s) pelo portal."));
            QCOMPARE(tabela(&v)->model()->rowCount(), 1);
            QCOMPARE(celula(&v, 0, 3), QStringLiteral("Telhado e infiltração: goteira"));
        }
    }

    // O chamado do portal que não grava aqui: o botão diz o que faltou, em vez de "Nada novo no portal."
    void buscaQueNaoGravaAvisa()
    {
        FakeChamados portal;
        // The trigger makes every insert into chamados fail with a recognisable message. No row is
        // added to portal_acessos in this test, so the search comes from the button and not from
        // the view on its own.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON chamados BEGIN "
                                                "SELECT RAISE(ABORT, 'disco cheio'); END")));
        portal.evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", "P1"}, {"id_imovel", 10}, {"descricao", "goteira"}});
        ChamadosView v;
        v.show();
        CaixaLida caixa;
        responderCaixa(QStringLiteral("OK"), &caixa);
        clicar(bt(&v, "Buscar do portal"));
        QVERIFY(esperar([&]() { return caixa.apareceu; }, 20000));
        QCOMPARE(caixa.titulo, QStringLiteral("Portal"));
        QVERIFY2(caixa.texto.startsWith(QStringLiteral("Não consegui gravar neste computador um chamado novo aberto pelo inquilino "
                                                       "que veio do portal:\n")),
                 qPrintable(caixa.texto));
        // The cause given by the database has to reach the user after the fixed sentence.
        QVERIFY(caixa.texto.contains(QStringLiteral("disco cheio")));
        // An event that could not be stored must not be confirmed, or the portal would take it as
        // delivered while no copy exists here.
        QVERIFY(portal.confirmados.isEmpty());
        QCOMPARE(tabela(&v)->model()->rowCount(), 0);
    }

    // Quem só vê os chamados não busca do portal pela própria conta (a chamada é recusada e nada se pede ao
    // portal); a busca sozinha da tela é do sistema e grava o chamado que o inquilino abriu
    void buscaSozinhaParaQuemSoVe()
    {
        FakeChamados portal;
        BancoTeste::exec(QStringLiteral("INSERT INTO portal_acessos (id_acesso, papel, id_pessoa, revogado) VALUES ('A', 'inquilino', 4, 0)"));
        portal.evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", "P1"}, {"id_imovel", 10}, {"descricao", "goteira"},
                                  {"categoria", "telhado"}});
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("chamados"), 1));
        bool respondeu = false;
        QString recusa;
        // QVERIFY and QCOMPARE inside a lambda return from the lambda only: they record the
        // failure but do not stop the test. The message is therefore copied out and compared
        // outside.
        Chamados::buscarDoPortal([&](bool ok, int novos, const QString &mensagem) {
            respondeu = true;
            QVERIFY(!ok);
            QCOMPARE(novos, 0);
            recusa = mensagem;
        });
        // Checked with no event loop in between, so the refusal has to arrive before
        // buscarDoPortal returns.
        QVERIFY(respondeu);
        QCOMPARE(recusa, QStringLiteral("O seu usuário não pode alterar em Chamados. Fale com o administrador do tarvelo."));
        QCOMPARE(portal.api.pedidos().size(), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 0);

        CaixaLida caixa;
        responderCaixa(QStringLiteral("OK"), &caixa);
        ChamadosView v;
        // The same user is still logged in, yet this search stores the chamado, because the view
        // runs it on behalf of the system and not of the user.
        v.show();
        QVERIFY(esperar([&]() { return caixa.apareceu; }, 20000));
        QCOMPARE(caixa.texto, QStringLiteral("1 chamado(s) novo(s) pelo portal."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM chamados")), 1);
        // The system mode must be over once the search ends; if it stayed on, later actions of
        // this user would skip the permission check.
        QVERIFY(!Usuarios::peloSistema());
    }

    // Só ver: os botões que gravam ou falam com o portal somem
    void soVerEscondeBotoes()
    {
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("chamados"), 1));
        ChamadosView v;
        // Has to be shown first: isVisible is false for every child of a hidden window, so the
        // three negative checks would pass for the wrong reason.
        v.show();
        PermissoesTela::aplicar(&v, QStringLiteral("chamados"));
        QVERIFY(!bt(&v, "Novo chamado")->isVisible());
        QVERIFY(!bt(&v, "Portal...")->isVisible());
        QVERIFY(!bt(&v, "Buscar do portal")->isVisible());
        QVERIFY(bt(&v, "Abrir...")->isVisible());
        // Um chamado do portal, aberto: o botão que a ficha mostraria fica escondido
        const qint64 id = chamado("aberto", "normal", "2024-01-05", "x");
        // The link to a portal id is what makes the form offer the request for the owner's
        // authorisation.
        BancoTeste::exec(QStringLiteral("INSERT INTO chamados_portal (id_chamado, id_portal) VALUES (?, 'P')"), {id});
        ChamadoFicha ficha;
        ficha.show();
        // Applied before abrir on purpose, since opening a chamado sets the buttons again and the
        // lock has to win over that. isHidden is used below because it looks at the widget's own
        // state, not at its parents.
        PermissoesTela::aplicar(&ficha, QStringLiteral("chamados"));
        ficha.abrir(id);
        QApplication::processEvents(); // a trava esconde de novo no laço seguinte
        QVERIFY(botao(&ficha, QStringLiteral("Pedir autorização ao locador..."))->isHidden());
        QVERIFY(botao(&ficha, QStringLiteral("Anotar..."))->isHidden());
        // The caption carries a count, and viewing photos writes nothing, so the button must not
        // be classed with the ones the lock hides.
        QCOMPARE(PermissoesTela::tipoDoBotao(QStringLiteral("Fotos do inquilino (3)")), int(PermissoesTela::Nenhum));
    }

    void dialogoDaLista()
    {
        FakeChamados portal;
        AcessoPortalDialog d;
        d.show();
        // The first radio button is the tenant and the second, reached further on with at(1), is
        // the owner; the order of creation matters here.
        auto *inquilino = d.findChild<QRadioButton *>();
        QVERIFY(inquilino->isChecked());
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("pessoaDoAcesso"))->text(), QStringLiteral("(ninguém escolhido)"));
        QVERIFY(!bt(&d, "Revogar o acesso desta pessoa")->isEnabled());
        QVERIFY(!bt(&d, "Copiar o link")->isEnabled());
        CaixaLida caixa;
        responderCaixa(QStringLiteral("OK"), &caixa);
        clicar(bt(&d, "Dar o acesso"));
        // Read right after the click, without waiting: a missing person is refused on the spot.
        QCOMPARE(caixa.texto, QStringLiteral("Escolha quem vai ter o acesso."));

        // Dar o acesso sem mandar: o link aparece e "Copiar o link" liga
        d.predefinir(4, 1, true);
        d.findChild<QComboBox *>()->setCurrentIndex(2);
        CaixaLida ok;
        responderCaixa(QStringLiteral("OK"), &ok);
        clicar(bt(&d, "Dar o acesso"));
        // The button goes off while the request is under way, which prevents a second access from
        // a double click, and is back on once the answer has been shown.
        QVERIFY(!bt(&d, "Dar o acesso")->isEnabled());
        QVERIFY(esperar([&]() { return ok.apareceu; }, 20000));
        QCOMPARE(ok.texto, QStringLiteral("✅ Acesso criado. Copie o link e mande à pessoa."));
        QCOMPARE(d.findChild<QLineEdit *>()->text(), QStringLiteral("https://portal.exemplo/p/1"));
        QVERIFY(bt(&d, "Copiar o link")->isEnabled());
        QVERIFY(bt(&d, "Dar o acesso")->isEnabled());
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("acessosAtivos"))->text(), QStringLiteral("Acesso de inquilino ativo (vale até 31/12/2027)"));
        clicar(bt(&d, "Copiar o link"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://portal.exemplo/p/1"));

        // Trocar o papel limpa a pessoa
        d.findChildren<QRadioButton *>().at(1)->setChecked(true);
        // Tenant and owner are chosen among different people, so a person picked for one role must
        // not survive the change; 0 means nobody.
        QCOMPARE(d.pessoa(), 0);
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("acessosAtivos"))->text(), QString());
    }

    // Revogar uma pessoa com dois acessos ativos: dois pedidos, a lista vazia no fim
    void revogarDois()
    {
        FakeChamados portal;
        // Person 2 holds one access in each role plus a revoked one, V1. The expiry dates come
        // with and without milliseconds, and both forms must be accepted.
        BancoTeste::exec(QStringLiteral("INSERT INTO portal_acessos (id_acesso, papel, id_pessoa, id_contrato, expira_em, criado_em, "
                                        "revogado) VALUES ('I1', 'inquilino', 2, 1, '2027-01-01T00:00:00Z', '2025-01-01', 0), "
                                        "('L1', 'locador', 2, 0, '2027-02-01T10:00:00.000Z', '2025-01-02', 0), "
                                        "('V1', 'locador', 2, 0, '2026-01-01T00:00:00Z', '2024-01-02', 1)"));
        AcessoPortalDialog d;
        d.show();
        d.predefinir(2, 0, false);
        QVERIFY(d.findChildren<QRadioButton *>().at(1)->isChecked());
        // Two active accesses are joined by a single line break, so one <br> means two lines. V1
        // would have added a second break.
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("acessosAtivos"))->text().count(QStringLiteral("<br>")), 1);
        QVERIFY(bt(&d, "Revogar o acesso desta pessoa")->isEnabled());
        // Answers the confirmation that comes before anything is revoked.
        responderCaixa(QStringLiteral("Yes"));
        clicar(bt(&d, "Revogar o acesso desta pessoa"));
        QVERIFY(esperar([&]() { return portal.revogados.size() == 2; }, 20000));
        // A separate wait, because the fake records the second request before the dialog has
        // handled its answer and emptied the list.
        QVERIFY(esperar([&]() { return d.findChild<QLabel *>(QStringLiteral("acessosAtivos"))->text().isEmpty(); }));
        QVERIFY(!bt(&d, "Revogar o acesso desta pessoa")->isEnabled());
    }

    // Fechado antes da resposta: nada aparece
    void fechadoAntesDaResposta()
    {
        FakeChamados portal;
        // Holds the answer back for 400 ms, so the dialog is destroyed at the end of the inner
        // block while its request is still pending.
        portal.api.atrasar(400);
        CaixaLida caixa;
        {
            AcessoPortalDialog d;
            d.predefinir(2, 0, false);
            d.findChild<QComboBox *>()->setCurrentIndex(2);
            clicar(bt(&d, "Dar o acesso"));
        }
        responderCaixaSeAparecer(QStringLiteral("OK"), &caixa, 1200);
        QVERIFY(!caixa.apareceu);
    }

    // A aba "Portal" da pessoa lista os acessos ativos e abre o diálogo com a pessoa e o contrato
    void abaDaPessoa()
    {
        // Static hook through which the person view gets its portal tab. It is set before the view
        // is built and cleared at the end, so it does not stay on for views created later.
        PessoasView::definirPortal(ChamadosTela::portalDaPessoa());
        // I0 is revoked and must leave no trace in the text. Noon UTC on 31/12 is still the same
        // day in Brazilian time, so the date shown is 31/12/2027 either way.
        BancoTeste::exec(QStringLiteral("INSERT INTO portal_acessos (id_acesso, papel, id_pessoa, id_contrato, expira_em, criado_em, "
                                        "revogado) VALUES ('I1', 'inquilino', 4, 1, '2027-12-31T12:00:00.000Z', '2025-01-01', 0), "
                                        "('I0', 'inquilino', 4, 1, '2026-01-01T12:00:00Z', '2024-01-01', 1)"));
        PessoasView v;
        v.resize(1200, 800);
        v.show();
        v.abrirPessoa(4, false);
        QCOMPARE(v.findChild<QLabel *>(QStringLiteral("textoPortal"))->text(),
                 QStringLiteral("No <b>portal</b> (pelo celular), o inquilino abre chamados de conserto com fotos e acompanha; o "
                                "proprietário autoriza (ou não) os consertos. O link é pessoal e vale 12 meses.<br><br>"
                                "✅ Acesso de inquilino (abre chamados), vale até 31/12/2027"));
        bool viu = false;
        // Registered before the click, because the click opens a modal dialog and only returns
        // after accept closes it.
        quandoModal(QStringLiteral("Acesso ao portal"), [&](QWidget *w) {
            auto *d = qobject_cast<AcessoPortalDialog *>(w);
            QVERIFY(d);
            QCOMPARE(d->pessoa(), 4);
            QCOMPARE(d->contrato(), 1);
            QVERIFY(d->findChild<QRadioButton *>()->isChecked());
            QVERIFY(d->findChild<QLabel *>(QStringLiteral("pessoaDoAcesso"))->text().startsWith(QStringLiteral("Daniel Rocha")));
            QCOMPARE(d->findChild<QLabel *>(QStringLiteral("acessosAtivos"))->text(),
                     QStringLiteral("Acesso de inquilino ativo (vale até 31/12/2027)"));
            viu = true;
            d->accept();
        });
        clicar(bt(&v, "Dar acesso ao portal..."));
        // Failures inside the handler do not stop the test, so this flag, set after the last
        // check, proves that the dialog opened and every check passed.
        QVERIFY(viu);
        PessoasView::definirPortal({});
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included here for the
// slots to be found and run, in the order of declaration.
QTEST_MAIN(TstChamadosView)
#include "tst_chamadosview.moc"

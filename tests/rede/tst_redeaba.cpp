/*
 * Drives the network tab of the program against a fake server, clicking its buttons, answering its
 * message boxes and comparing labels, table cells and recorded requests with exact texts. Each
 * test gets a fresh fake network in init() and loses it in cleanup(), while the SyncRede singleton
 * lives on and has its state set by hand. Tests of a computer outside the network build the tab on
 * the stack; the others go through abrirEmRede(), which waits for the first list. Answers to modal
 * boxes are armed before the click that opens them, and results that arrive later are polled with
 * Interacao::esperar().
 */
#include "AcessoTeste.h"
#include "Interacao.h"
#include "RedeDeTeste.h"

#include "banco/SyncLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "documentos/DocumentosEmitidos.h"
#include "rede/EntrarRedeDialog.h"
#include "rede/RedeAba.h"
#include "rede/SyncArquivos.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTableWidget>
#include <QTest>

namespace {

// The widgets are found by object name, so renaming one in the tab makes findChild return null
// here, and the callers use the pointer without checking it.
QTableWidget *tabela(QWidget *aba) { return aba->findChild<QTableWidget *>(QStringLiteral("computadoresDaRede")); }
QLabel *situacao(QWidget *aba) { return aba->findChild<QLabel *>(QStringLiteral("situacaoRede")); }
QLineEdit *nome(QWidget *aba) { return aba->findChild<QLineEdit *>(QStringLiteral("nomeDoComputador")); }
// Buttons are found by their visible label, so a changed label must be changed here too. The cast
// gives null when what was found is not a QPushButton.
QPushButton *botao(QWidget *aba, const QString &texto) { return qobject_cast<QPushButton *>(Interacao::botao(aba, texto)); }
// isVisibleTo() tells whether the button would show if the tab itself were shown, so the answer
// does not depend on the tab being on screen. False covers both a hidden button and a label that
// was not found.
bool visivel(QWidget *aba, const QString &texto)
{
    QPushButton *b = botao(aba, texto);
    return b && b->isVisibleTo(aba);
}
// Says nothing about visibility: a hidden button can still be enabled, and some tests check both.
bool habilitado(QWidget *aba, const QString &texto)
{
    QPushButton *b = botao(aba, texto);
    return b && b->isEnabled();
}
// The "<nada>" marker tells a cell without an item from a cell with empty text. It is also what
// row -1 gives, so a wait that combines this with linhaDo() just goes on polling until the row
// exists.
QString celula(QWidget *aba, int linha, int coluna)
{
    const QTableWidgetItem *item = tabela(aba)->item(linha, coluna);
    return item ? item->text() : QStringLiteral("<nada>");
}
// Turns a computer number into a table row by comparing the text of column 0. The two differ: with
// computers 1 and 2 listed, computer 2 is in row 1.
int linhaDo(QWidget *aba, int numero)
{
    for (int i = 0; i < tabela(aba)->rowCount(); ++i)
        if (celula(aba, i, 0) == QString::number(numero))
            return i;
    // Row -1 means that the number is not listed.
    return -1;
}

// Responde a caixa seguinte e guarda o que ela mostrou (com os botões e o padrão)
struct Caixa
{
    // The flag the tests poll: it turns true when the handler runs, and the other fields are
    // filled in that same run.
    bool apareceu = false;
    // padrao holds the label of the default button without its mnemonic mark, or stays empty when
    // the box has no default button.
    QString titulo, texto, padrao;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botoes;
    // Kept just to compare with the tab; the pointer is not owned.
    QWidget *pai = nullptr;
};
// Arms the answer for the next message box and returns at once, so it has to be called before the
// click that opens the box. The handler writes through the pointer later, which means the Caixa
// must stay alive until the box has been answered. The label is copied into the lambda because the
// argument is often a temporary.
void responder(Caixa *lida, const QString &clicar)
{
    Interacao::quandoModal<QMessageBox>([lida, clicar](QMessageBox *c) {
        lida->apareceu = true;
        lida->titulo = c->windowTitle();
        lida->texto = c->text();
        lida->icone = c->icon();
        lida->botoes = c->standardButtons();
        // A label may carry a mnemonic, as in "&No"; without the ampersand the comparison with
        // "No" holds in either case.
        lida->padrao = c->defaultButton() ? c->defaultButton()->text().remove(QLatin1Char('&')) : QString();
        lida->pai = c->parentWidget();
        // The click comes last because it closes the box, and everything above has to be read
        // while the box is still open.
        Interacao::clicar(Interacao::botao(c, clicar));
    });
}

} // namespace

class TstRedeAba : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a route or
    // computer changed in one row is gone in the next. If a check here fails, the test function
    // itself is not run.
    void init()
    {
        m_rede = std::make_unique<RedeDeTeste>();
        QVERIFY2(m_rede->ok(), qPrintable(m_rede->erro()));
        m_rede->gravarChave(RedeDeTeste::chaveDeTeste());
        // SyncRede is a singleton that outlives the fake network, so the state left by the
        // previous test has to be put back by hand.
        SyncRede::instancia().definirEstado(SyncRede::ForaDaRede);
    }
    // Runs after each test or row, also after a failed one. It logs out the user that a test may
    // have logged in, then destroys the tab before the fake network the tab talks to.
    void cleanup()
    {
        Usuarios::sair();
        m_aba.reset();
        m_rede.reset();
    }

    void foraDaRede();
    void foraDaRedeSemAChaveDosDados();
    void ligarPedeNomeEConfirmacao();
    void ligarQueFalhaMostraOAviso();
    void entrarNumaRede_data();
    void entrarNumaRede();
    void sincronizarAgoraQueFalha();
    void emRedeMostraOsComputadores();
    void estadoOnline_data();
    void estadoOnline();
    void botoesPelaSelecao();
    void naoResponsavelTrazAResponsabilidade();
    void passarAResponsabilidade();
    void tirarEReativar();
    void falhasDasAcoes();
    void semAdministradorSemOsBotoes();
    void entrarAparecePeloEstado_data();
    void entrarAparecePeloEstado();
    void listaQueFalhaFicaVermelha();
    void historico_data();
    void historico();
    void pularOLoteComErro();
    void arquivoQueNaoSobeAparece();

private:
    // A aba em rede como o computador dado; volta depois que a lista chegou
    RedeAba *abrirEmRede(int numero = 1)
    {
        m_rede->serComputador(numero);
        SyncRede::instancia().definirEstado(SyncRede::EmDia);
        // The tab is built inside the callback because it asks for the list while being created,
        // and that answer is the one being waited for. The computer number and the state are set
        // earlier so that the tab already starts inside the network. Null means that the answer
        // did not come, which is why callers check the result before using it.
        if (!RedeDeTeste::esperarRespostas(1, [this] { m_aba = std::make_unique<RedeAba>(); }))
            return nullptr;
        m_aba->resize(900, 500);
        m_aba->show();
        // The tab remains owned by m_aba; callers get a plain pointer that is valid until
        // cleanup() or another call to this method.
        return m_aba.get();
    }
    // Selects by computer number instead of by row, so the tests do not depend on the order of the
    // list. A failed check returns from this helper and marks the test as failed.
    void selecionar(int numero)
    {
        const int linha = linhaDo(m_aba.get(), numero);
        QVERIFY(linha >= 0);
        tabela(m_aba.get())->selectRow(linha);
    }
    // Gives the recorded requests in order of arrival as method, space and path, for example "GET
    // /v1/sync/computadores".
    QStringList caminhos() const
    {
        QStringList lista;
        for (const FakeWebApi::Pedido &p : m_rede->api().pedidos())
            lista << QString::fromLatin1(p.metodo) + QLatin1Char(' ') + p.caminho;
        return lista;
    }

    // Declared before m_aba so that, in the destructor as in cleanup(), the tab goes first and the
    // network after it.
    std::unique_ptr<RedeDeTeste> m_rede;
    std::unique_ptr<RedeAba> m_aba;
};

void TstRedeAba::foraDaRede()
{
    // Outside the network no list is requested, so the tab is built directly, without waiting for
    // an answer.
    RedeAba aba;
    aba.show();
    QCOMPARE(situacao(&aba)->text(), QStringLiteral("Este computador ainda não está em rede."));
    QCOMPARE(situacao(&aba)->styleSheet(), QStringLiteral("font-weight: 600;"));
    QVERIFY(nome(&aba)->isEnabled());
    // The suggested name is the machine's host name, cut to the 60 characters that the field
    // accepts.
    QCOMPARE(nome(&aba)->text(), QSysInfo::machineHostName().left(60));
    QCOMPARE(nome(&aba)->maxLength(), 60);
    QCOMPARE(nome(&aba)->width(), 260);
    QVERIFY(nome(&aba)->placeholderText().startsWith(QStringLiteral("Ex.:")));

    QVERIFY(visivel(&aba, "Ligar a rede"));
    QVERIFY(habilitado(&aba, "Ligar a rede"));
    QVERIFY(visivel(&aba, "Entrar numa rede"));
    QCOMPARE(botao(&aba, "Entrar numa rede")->toolTip(),
             QStringLiteral("A imobiliária já usa o tarvelo em rede em outro computador: peça para entrar"));
    QVERIFY(!visivel(&aba, "Sincronizar agora"));
    // Outside the network these two stay in view but disabled, unlike the ones below, which are
    // hidden.
    for (const char *b : {"Atualizar a lista", "Histórico..."}) {
        QVERIFY2(visivel(&aba, b), b);
        QVERIFY2(!habilitado(&aba, b), b);
    }
    for (const char *b : {"Trazer a responsabilidade para cá", "Tirar da rede", "Reativar", "Pular o lote com erro..."})
        QVERIFY2(!visivel(&aba, b), b);
    QCOMPARE(botao(&aba, "Reativar")->toolTip(),
             QStringLiteral("Desfaz o \"Tirar da rede\" (tirado por engano): depois o computador pede para entrar de novo e "
                            "alguém aprova"));
    QCOMPARE(tabela(&aba)->rowCount(), 0);
    QCOMPARE(tabela(&aba)->columnCount(), 7);
    QStringList cabecalhos;
    for (int i = 0; i < 7; ++i)
        cabecalhos << tabela(&aba)->horizontalHeaderItem(i)->text();
    QCOMPARE(cabecalhos, (QStringList{"Nº", "Computador", "Nome", "Estado", "Responsável", "Último contato", "Situação"}));
    // Lets the event loop run once, so that a request queued while the tab was being built would
    // be recorded before the next check.
    QTest::qWait(0);
    QVERIFY(m_rede->api().pedidos().isEmpty());
}

void TstRedeAba::foraDaRedeSemAChaveDosDados()
{
    // Has to come before the tab is built, because the status line compared below is already
    // filled in when the constructor returns.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ''")));
    const QString impedimento = SyncRede::instancia().impedimentoParaLigar();
    QVERIFY(!impedimento.isEmpty());
    RedeAba aba;
    // The label holds rich text, so the reason is escaped before it goes inside the colored span.
    QCOMPARE(situacao(&aba)->text(),
             QStringLiteral("<span style='color:#b08900'>") + impedimento.toHtmlEscaped() + QStringLiteral("</span>"));
    QVERIFY(!habilitado(&aba, "Ligar a rede"));
    // The impediment holds back turning the network on, but not joining an existing one.
    QVERIFY(habilitado(&aba, "Entrar numa rede"));
}

void TstRedeAba::ligarPedeNomeEConfirmacao()
{
    RedeAba aba;
    aba.show();
    // A name made of spaces counts as no name: the box asks for one and the question about turning
    // on the network is not reached.
    Interacao::substituir(nome(&aba), QStringLiteral("   "));
    Caixa semNome;
    responder(&semNome, QStringLiteral("OK"));
    Interacao::clicar(botao(&aba, "Ligar a rede"));
    QVERIFY(Interacao::esperar([&] { return semNome.apareceu; }));
    QCOMPARE(semNome.titulo, QStringLiteral("Rede"));
    QCOMPARE(semNome.texto, QStringLiteral("Dê um nome a este computador (ex.: Recepção)."));
    QCOMPARE(semNome.pai, static_cast<QWidget *>(&aba));

    Interacao::substituir(nome(&aba), QStringLiteral("Recepcao"));
    Caixa pergunta;
    responder(&pergunta, QStringLiteral("No"));
    Interacao::clicar(botao(&aba, "Ligar a rede"));
    QVERIFY(Interacao::esperar([&] { return pergunta.apareceu; }));
    QCOMPARE(pergunta.titulo, QStringLiteral("Rede"));
    // The beginning and the end are compared separately, leaving out the part in parentheses
    // between them.
    QVERIFY(pergunta.texto.startsWith(
        QStringLiteral("Ligar a rede neste computador?\n\nSe ele for o primeiro, os dados DELE passam a ser os da rede.\nSe a "
                       "rede já existe (outro computador ligou antes), os dados da imobiliária DESTE computador são trocados "
                       "pelos da rede (")));
    QVERIFY(pergunta.texto.endsWith(QStringLiteral(").")));
    QCOMPARE(pergunta.botoes, QMessageBox::Yes | QMessageBox::No);
    // With "No" as the default, pressing Enter by accident does not start something that may
    // replace this computer's data.
    QCOMPARE(pergunta.padrao, QStringLiteral("No"));
    // Refusing leaves the tab as it was, ready for another try.
    QVERIFY(habilitado(&aba, "Ligar a rede"));
    QCOMPARE(situacao(&aba)->text(), QStringLiteral("Este computador ainda não está em rede."));
}

void TstRedeAba::ligarQueFalhaMostraOAviso()
{
    // Sem servidor nenhum: ligar só pode falhar, e a aba mostra o aviso e volta ao que era
    qputenv("TARVELO_API", "http://127.0.0.1:9");
    RedeAba aba;
    aba.show();
    Interacao::substituir(nome(&aba), QStringLiteral("Recepcao"));
    Caixa sim, falha;
    QString durante;
    // Starts as true so that the check further down passes only if the handler ran and really
    // found the button disabled.
    bool ligarDuranteHabilitado = true;
    // The handlers are nested to follow the order of the boxes: the one for the failure is armed
    // before "Yes" is clicked, so it is already waiting when the question closes. Arming both at
    // the start would have two handlers waiting for the same kind of box.
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
        // A pergunta já fechou: esta é a resposta de ligar
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *f) {
            falha.apareceu = true;
            falha.titulo = f->windowTitle();
            falha.icone = f->icon();
            falha.pai = f->parentWidget();
            // Read while the failure box is still open, since the progress text and the disabled
            // button last only until the tab returns to its usual state.
            durante = situacao(&aba)->text();
            ligarDuranteHabilitado = habilitado(&aba, "Ligar a rede");
            f->accept();
        });
        sim.apareceu = true;
        Interacao::clicar(Interacao::botao(c, QStringLiteral("Yes")));
    });
    aba.ligar();
    QVERIFY(Interacao::esperar([&] { return falha.apareceu; }, 15000));
    // The address is put back before the remaining checks, because a comparison that fails leaves
    // the function immediately.
    qputenv("TARVELO_API", m_rede->api().endereco().toUtf8());
    QCOMPARE(falha.titulo, QStringLiteral("Rede"));
    QCOMPARE(falha.icone, QMessageBox::Warning);
    QCOMPARE(falha.pai, static_cast<QWidget *>(&aba));
    QCOMPARE(durante, QStringLiteral("Ligando a rede... (pode levar alguns minutos na primeira vez)"));
    QVERIFY(!ligarDuranteHabilitado);
    // Polled because the usual line returns only after the failure box has been closed.
    QVERIFY(Interacao::esperar([&] { return situacao(&aba)->text() == QStringLiteral("Este computador ainda não está em rede."); }));
    QVERIFY(habilitado(&aba, "Ligar a rede"));
}

void TstRedeAba::entrarNumaRede_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("resposta"); // à pergunta; vazio: não há pergunta
    QTest::addColumn<bool>("abreODialogo");
    // An empty token means that the computer has no registration of its own, so there is nothing
    // to replace and the dialog opens without a question.
    QTest::newRow("sem token: direto") << "" << "" << true;
    QTest::newRow("com cadastro próprio, Sim") << "tok-proprio" << "Yes" << true;
    QTest::newRow("com cadastro próprio, Não") << "tok-proprio" << "No" << false;
}

void TstRedeAba::entrarNumaRede()
{
    QFETCH(QString, token);
    QFETCH(QString, resposta);
    QFETCH(bool, abreODialogo);
    // The token is captured by value, so the function handed over remains usable even after this
    // test returns. All of this happens before the tab exists, so the tab works with the token of
    // the current row.
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_rede->banco().pasta(), [token] { return token; }, {});
    TokenNoCofre::esquecer();
    RedeAba aba;
    aba.show();
    Caixa pergunta;
    bool abriu = false;
    QWidget *paiDoDialogo = nullptr;
    // Notes that the dialog opened and under which parent, then rejects it. Nothing is joined,
    // which is why the status line at the end is the same in the three rows.
    auto noDialogo = [&](EntrarRedeDialog *d) {
        abriu = true;
        paiDoDialogo = d->parentWidget();
        d->reject();
    };
    if (!resposta.isEmpty()) {
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
            pergunta.apareceu = true;
            pergunta.titulo = c->windowTitle();
            pergunta.texto = c->text();
            pergunta.padrao = c->defaultButton() ? c->defaultButton()->text().remove(QLatin1Char('&')) : QString();
            // The dialog is expected only after "Yes". In the "No" row no handler is armed, so
            // none is left waiting for a dialog that does not come.
            if (abreODialogo)
                Interacao::quandoModal<EntrarRedeDialog>(noDialogo);
            Interacao::clicar(Interacao::botao(c, resposta));
        });
    } else {
        Interacao::quandoModal<EntrarRedeDialog>(noDialogo);
    }
    Interacao::clicar(botao(&aba, "Entrar numa rede"));
    // Compared without polling: the test relies on the click returning only after the question and
    // the dialog have been closed. In the "No" row, for instance, the question has appeared and
    // abriu is still false.
    QCOMPARE(abriu, abreODialogo);
    QCOMPARE(pergunta.apareceu, !resposta.isEmpty());
    if (abriu)
        QCOMPARE(paiDoDialogo, static_cast<QWidget *>(&aba));
    if (pergunta.apareceu) {
        QCOMPARE(pergunta.titulo, QStringLiteral("Entrar numa rede"));
        QCOMPARE(pergunta.texto, QStringLiteral("Este computador já tem um cadastro próprio.\n\nAo entrar na rede de outra "
                                                "imobiliária, os dados DESTE computador são trocados pelos da rede (o login e a "
                                                "senha ficam). Continuar?"));
        QCOMPARE(pergunta.padrao, QStringLiteral("No"));
    }
    QCOMPARE(situacao(&aba)->text(), QStringLiteral("Este computador ainda não está em rede."));
}

void TstRedeAba::sincronizarAgoraQueFalha()
{
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    QVERIFY(visivel(aba, "Sincronizar agora"));
    // The address changes only after the first list has arrived, so the tab already has two rows
    // when the server goes away.
    qputenv("TARVELO_API", "http://127.0.0.1:9");
    Caixa falha;
    responder(&falha, QStringLiteral("OK"));
    Interacao::clicar(botao(aba, "Sincronizar agora"));
    QVERIFY(Interacao::esperar([&] { return falha.apareceu; }, 15000));
    QCOMPARE(falha.titulo, QStringLiteral("Rede"));
    QCOMPARE(falha.icone, QMessageBox::Warning);
    QVERIFY(habilitado(aba, "Sincronizar agora"));
    // Depois a lista é pedida de novo (e, sem servidor, a linha do estado fica vermelha)
    QVERIFY(Interacao::esperar([&] { return situacao(aba)->text().startsWith(QStringLiteral("<span style='color:#d64545'>")); },
                               15000));
    // Restored only after the red line was seen, because the list request that follows the failed
    // synchronization must fail as well.
    qputenv("TARVELO_API", m_rede->api().endereco().toUtf8());
    // A list that fails to load does not clear the table: the two computers from the first answer
    // are still there.
    QCOMPARE(tabela(aba)->rowCount(), 2);
}

void TstRedeAba::emRedeMostraOsComputadores()
{
    // "notebook" é o login de uma usuária: o nome dela aparece na linha do computador "Notebook"
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, administrador) VALUES ('notebook', 'Ana Souza', 1)")));
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("0")); // a lista corrige
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    // Loading the list also writes the local flag that says whether this computer is the
    // responsible one, here turning the wrong "0" into "1".
    QCOMPARE(SyncLocal::estado(QStringLiteral("responsavel")), QStringLiteral("1"));
    // The same table widget is used until the end of the test; a reload replaces its rows, not the
    // widget.
    QTableWidget *t = tabela(aba);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(celula(aba, 0, 0), QStringLiteral("1"));
    QCOMPARE(celula(aba, 0, 1), QStringLiteral("Recepção (este)"));
    // No user has a login matching this computer, so the cell is empty but does exist; a missing
    // item would read "<nada>".
    QCOMPARE(celula(aba, 0, 2), QString());
    QCOMPARE(celula(aba, 0, 3), QStringLiteral("● On-line"));
    QCOMPARE(t->item(0, 3)->foreground().color(), QColor(QStringLiteral("#2e9e5b")));
    QCOMPARE(celula(aba, 0, 4), QStringLiteral("✔"));
    QCOMPARE(celula(aba, 0, 6), QStringLiteral("Ativo"));
    QCOMPARE(celula(aba, 1, 1), QStringLiteral("Notebook"));
    QCOMPARE(celula(aba, 1, 2), QStringLiteral("Ana Souza"));
    QCOMPARE(celula(aba, 1, 3), QStringLiteral("○ Off-line"));
    QCOMPARE(t->item(1, 3)->foreground().color(), QColor(QStringLiteral("#888888")));
    QCOMPARE(celula(aba, 1, 4), QString());
    // The expected text is taken from the fake server's own time and converted to local time, so
    // the check holds in whatever time zone the test runs.
    QCOMPARE(celula(aba, 1, 5),
             m_rede->sync().computador(2)->ultimoContato.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // Só a cor do estado: as outras células não têm cor própria nem se editam
    QVERIFY(!t->item(1, 1)->data(Qt::ForegroundRole).isValid());
    QVERIFY(!(t->item(1, 1)->flags() & Qt::ItemIsEditable));
    // The column adapts to the names but is kept between 160 and 320 pixels.
    QVERIFY(t->columnWidth(2) >= 160 && t->columnWidth(2) <= 320);

    // Only the state text is escaped; the bold number is markup put there by the tab.
    QCOMPARE(situacao(aba)->text(), QStringLiteral("Este é o computador <b>1</b> (o responsável). ")
                                        + SyncRede::instancia().textoDoEstado().toHtmlEscaped());
    QVERIFY(!nome(aba)->isEnabled());
    QVERIFY(!visivel(aba, "Ligar a rede"));
    QVERIFY(!visivel(aba, "Entrar numa rede"));
    QVERIFY(visivel(aba, "Sincronizar agora"));
    QVERIFY(habilitado(aba, "Atualizar a lista"));
    QVERIFY(habilitado(aba, "Histórico..."));
    QVERIFY(visivel(aba, "Passar a responsabilidade"));
    QCOMPARE(botao(aba, "Passar a responsabilidade")->toolTip(),
             QStringLiteral("Escolha na lista o computador que passa a ser o responsável"));

    // A lista nova (o botão) reconstrói a tabela: um terceiro computador, a seleção perdida
    FakeSync::Computador tres;
    tres.numero = 3;
    tres.nome = QStringLiteral("Caixa");
    m_rede->sync().computadores.append(tres);
    selecionar(2);
    QCOMPARE(aba->selecionado(), 2);
    // The click goes inside the callback so that the answer to this very request is the one being
    // waited for.
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { Interacao::clicar(botao(aba, "Atualizar a lista")); }));
    QCOMPARE(t->rowCount(), 3);
    // Rebuilding the rows drops the selection, and 0 means that no computer is selected. Tests
    // that act on a row therefore select it again after a reload.
    QCOMPARE(aba->selecionado(), 0);
    QCOMPARE(celula(aba, 2, 5), QString()); // sem contato nenhum
    QCOMPARE(celula(aba, 2, 3), QStringLiteral("○ Off-line"));

    // Uma lista vazia esvazia a tabela
    m_rede->api().rota("GET", QStringLiteral("/v1/sync/computadores"), 200, QJsonObject{{"computadores", QJsonArray()}});
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { aba->carregarComputadores(); }));
    QCOMPARE(t->rowCount(), 0);
}

void TstRedeAba::estadoOnline_data()
{
    QTest::addColumn<QJsonValue>("contato"); // segundos atrás (número) ou o texto como vem
    QTest::addColumn<bool>("revogado");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<bool>("temContato");
    QTest::newRow("agora") << QJsonValue(0) << false << "● On-line" << true;
    // This row and the next mark the limit: a contact 119 seconds old is still on-line, and at 120
    // seconds the computer is off-line.
    QTest::newRow("119 s") << QJsonValue(119) << false << "● On-line" << true;
    QTest::newRow("120 s") << QJsonValue(120) << false << "○ Off-line" << true;
    // A negative age is a time ahead of this clock, here ten minutes, as happens when two clocks
    // disagree. It counts as on-line.
    QTest::newRow("no futuro") << QJsonValue(-600) << false << "● On-line" << true;
    // Being removed outweighs a recent contact: the state is off-line, yet the time of the contact
    // is still displayed.
    QTest::newRow("revogado, contato agora") << QJsonValue(0) << true << "○ Off-line" << true;
    QTest::newRow("contato ilegível") << QJsonValue("ontem às 3") << false << "○ Off-line" << false;
    QTest::newRow("contato vazio") << QJsonValue("") << false << "○ Off-line" << false;
    // Undefined matches none of the branches in the test, so the field is left out of the answer
    // altogether.
    QTest::newRow("sem contato") << QJsonValue(QJsonValue::Undefined) << false << "○ Off-line" << false;
    // A number in this column already means seconds ago, so Null is used to mark the row in which
    // the server sends the field as a bare number.
    QTest::newRow("contato em número") << QJsonValue(QJsonValue::Null) << false << "○ Off-line" << false;
}

void TstRedeAba::estadoOnline()
{
    QFETCH(QJsonValue, contato);
    QFETCH(bool, revogado);
    QFETCH(QString, estado);
    QFETCH(bool, temContato);
    QDateTime quando;
    QJsonObject outro{{"computador", 7}, {"nome", "Filial"}, {"responsavel", false}, {"revogado", revogado}};
    if (contato.isDouble()) {
        // The sign is inverted because the column counts backwards: 119 becomes 119 seconds before
        // now, and -600 becomes 600 seconds after now.
        quando = QDateTime::currentDateTimeUtc().addSecs(-contato.toInt());
        outro.insert("ultimo_contato_em", quando.toString(Qt::ISODate));
    } else if (contato.isString()) {
        outro.insert("ultimo_contato_em", contato);
    } else if (contato.isNull()) {
        // The number goes out as it is, not as ISO text, and the tab treats it as no contact at
        // all.
        outro.insert("ultimo_contato_em", 1773147900);
    }
    // The route has to be set before the tab is opened, because the tab asks for the list while it
    // is being built.
    m_rede->api().rota("GET", QStringLiteral("/v1/sync/computadores"), 200, QJsonObject{{"computadores", QJsonArray{outro}}});
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    QCOMPARE(celula(aba, 0, 3), estado);
    QCOMPARE(tabela(aba)->item(0, 3)->foreground().color(),
             QColor(estado.startsWith(QStringLiteral("●")) ? QStringLiteral("#2e9e5b") : QStringLiteral("#888888")));
    // In the rows without a readable contact quando is not a valid date, and temContato keeps it
    // out of the comparison.
    QCOMPARE(celula(aba, 0, 5), temContato ? quando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString());
    QCOMPARE(celula(aba, 0, 6), revogado ? QStringLiteral("Tirado da rede") : QStringLiteral("Ativo"));
}

void TstRedeAba::botoesPelaSelecao()
{
    // The list counts from zero, so index 1 is computer 2. The change is made before opening so
    // that the first list already brings it.
    m_rede->sync().computadores[1].ativo = false; // o 2 foi tirado
    FakeSync::Computador tres;
    tres.numero = 3;
    tres.nome = QStringLiteral("Caixa");
    m_rede->sync().computadores.append(tres);
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("1"));
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    const QString passar = QStringLiteral("Passar a responsabilidade");

    // Sem seleção
    QCOMPARE(aba->selecionado(), 0);
    QVERIFY(visivel(aba, passar));
    QVERIFY(!habilitado(aba, passar));
    QVERIFY(visivel(aba, "Tirar da rede"));
    QVERIFY(!habilitado(aba, "Tirar da rede"));
    QVERIFY(!visivel(aba, "Reativar"));

    struct Caso
    {
        int numero;
        bool passarHabilitado, tirarHabilitado, reativar;
    };
    // Computer 3 is active and is not this one, so it can receive the responsibility or be
    // removed. Computer 1 is this one and already responsible, so nothing applies. Computer 2 was
    // removed, so it can only be reactivated.
    for (const Caso &c : {Caso{3, true, true, false}, Caso{1, false, false, false}, Caso{2, false, false, true}}) {
        selecionar(c.numero);
        QCOMPARE(aba->selecionado(), c.numero);
        QCOMPARE(habilitado(aba, passar), c.passarHabilitado);
        QCOMPARE(habilitado(aba, "Tirar da rede"), c.tirarHabilitado);
        QCOMPARE(visivel(aba, "Reativar"), c.reativar);
        QCOMPARE(habilitado(aba, "Reativar"), c.reativar);
    }
    // Seleção limpa: volta ao estado sem seleção
    tabela(aba)->clearSelection();
    QCOMPARE(aba->selecionado(), 0);
    QVERIFY(!habilitado(aba, "Tirar da rede"));
    // Um número que não se lê não é seleção
    tabela(aba)->item(0, 0)->setText(QStringLiteral("1a"));
    tabela(aba)->selectRow(0);
    // "1a" does not convert to a number and gives 0, the same answer as having no row selected.
    QCOMPARE(aba->selecionado(), 0);
}

void TstRedeAba::naoResponsavelTrazAResponsabilidade()
{
    m_rede->sync().responsavel = 1;
    RedeAba *aba = abrirEmRede(2);
    QVERIFY(aba);
    // The list names computer 1 as responsible and this one is number 2, so the local flag becomes
    // "0" and the button offers to bring the responsibility here.
    QCOMPARE(SyncLocal::estado(QStringLiteral("responsavel")), QStringLiteral("0"));
    const QString trazer = QStringLiteral("Trazer a responsabilidade para cá");
    QVERIFY(visivel(aba, trazer));
    QVERIFY(habilitado(aba, trazer));
    QCOMPARE(botao(aba, trazer)->toolTip(), QStringLiteral("Este computador passa a ser o responsável, na hora"));
    QVERIFY(situacao(aba)->text().startsWith(QStringLiteral("Este é o computador <b>2</b>. ")));

    // "Não": nada sai
    Caixa nao;
    responder(&nao, QStringLiteral("No"));
    Interacao::clicar(botao(aba, trazer));
    QVERIFY(Interacao::esperar([&] { return nao.apareceu; }));
    QCOMPARE(nao.titulo, QStringLiteral("Responsável pela rede"));
    QCOMPARE(nao.texto, QStringLiteral("Trazer a responsabilidade para este computador?\n\nO computador responsável é o que "
                                       "envia os avisos, emite as notas, faz a baixa do PIX, o Gerar o mês e o backup na "
                                       "nuvem (um só, para não sair nada em dobro)."));
    QCOMPARE(nao.padrao, QStringLiteral("No"));
    QCOMPARE(nao.pai, static_cast<QWidget *>(aba));
    QCOMPARE(m_rede->sync().responsavel, 1);

    // "Sim": vai forçando, a caixa do resultado e a lista de novo
    m_rede->api().limparPedidos();
    Caixa sim, resultado;
    responder(&sim, QStringLiteral("Yes"));
    Interacao::clicar(botao(aba, trazer));
    QVERIFY(Interacao::esperar([&] { return sim.apareceu; }));
    // Armed only after the question was seen, so that two handlers are not waiting for a message
    // box at the same time. The same order is used in the other tests that have a question
    // followed by a result.
    responder(&resultado, QStringLiteral("OK"));
    QVERIFY(Interacao::esperar([&] { return resultado.apareceu; }));
    QCOMPARE(resultado.titulo, QStringLiteral("Rede"));
    QCOMPARE(resultado.icone, QMessageBox::Information);
    QCOMPARE(resultado.texto, QStringLiteral("O computador 2 passou a ser o responsável."));
    // The body is compared byte by byte. QJsonObject keeps its keys sorted, so "computador" comes
    // before "forcar" regardless of the order in which they were inserted.
    QCOMPARE(m_rede->api().pedidos().first().corpo, QByteArray("{\"computador\":2,\"forcar\":true}"));
    // The list is requested after the change, so the second entry has to exist before it is read.
    QVERIFY(Interacao::esperar([&] { return m_rede->api().pedidos().size() >= 2; }));
    QCOMPARE(caminhos().at(1), QStringLiteral("GET /v1/sync/computadores"));
    QCOMPARE(m_rede->sync().responsavel, 2);
    // The buttons and the check mark depend on the new list, which is still on its way when the
    // result box closes, so both are polled.
    QVERIFY(Interacao::esperar([&] { return visivel(aba, "Passar a responsabilidade"); }));
    QVERIFY(Interacao::esperar([&] { return celula(aba, linhaDo(aba, 2), 4) == QStringLiteral("✔"); }));
}

void TstRedeAba::passarAResponsabilidade()
{
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("1"));
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    selecionar(2);
    Caixa sim, resultado;
    responder(&sim, QStringLiteral("Yes"));
    Interacao::clicar(botao(aba, "Passar a responsabilidade"));
    QVERIFY(Interacao::esperar([&] { return sim.apareceu; }));
    // The question uses the computer's name, while the result box uses its number.
    QVERIFY(sim.texto.startsWith(QStringLiteral("Passar a responsabilidade para Notebook?\n\n")));
    responder(&resultado, QStringLiteral("OK"));
    QVERIFY(Interacao::esperar([&] { return resultado.apareceu; }));
    QCOMPARE(resultado.texto, QStringLiteral("O computador 2 passou a ser o responsável."));
    // Read without polling: by the time the result box has been answered, this computer must
    // already have given up the role, so that its tasks do not run in two places.
    QCOMPARE(SyncLocal::estado(QStringLiteral("responsavel")), QStringLiteral("0"));
    QVERIFY(!SyncRede::tarefaDesteComputador());
    QVERIFY(Interacao::esperar([&] { return visivel(aba, "Trazer a responsabilidade para cá"); }));
}

void TstRedeAba::tirarEReativar()
{
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    selecionar(2);

    Caixa nao;
    responder(&nao, QStringLiteral("No"));
    Interacao::clicar(botao(aba, "Tirar da rede"));
    QVERIFY(Interacao::esperar([&] { return nao.apareceu; }));
    QCOMPARE(nao.titulo, QStringLiteral("Tirar da rede"));
    QCOMPARE(nao.texto, QStringLiteral("Tirar o computador 2 da rede?\n\nEle deixa de receber e de enviar as mudanças. Use para "
                                       "computador perdido, vendido ou que não deve mais ver os dados."));
    QCOMPARE(nao.botoes, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(nao.padrao, QStringLiteral("No"));
    // After "No" the server still has the computer as active.
    QVERIFY(m_rede->sync().computador(2)->ativo);

    Caixa sim, resultado;
    responder(&sim, QStringLiteral("Yes"));
    Interacao::clicar(botao(aba, "Tirar da rede"));
    QVERIFY(Interacao::esperar([&] { return sim.apareceu; }));
    responder(&resultado, QStringLiteral("OK"));
    QVERIFY(Interacao::esperar([&] { return resultado.apareceu; }));
    QCOMPARE(resultado.texto, QStringLiteral("O computador 2 foi tirado da rede."));
    QVERIFY(!m_rede->sync().computador(2)->ativo);
    // Besides checking the text, this waits for the reloaded list. A row selected before that
    // would lose its selection when the table is rebuilt.
    QVERIFY(Interacao::esperar([&] { return celula(aba, linhaDo(aba, 2), 6) == QStringLiteral("Tirado da rede"); }));

    // Reativar vai na hora, sem pergunta
    selecionar(2);
    QVERIFY(visivel(aba, "Reativar"));
    Caixa reativado;
    responder(&reativado, QStringLiteral("OK"));
    Interacao::clicar(botao(aba, "Reativar"));
    QVERIFY(Interacao::esperar([&] { return reativado.apareceu; }));
    QCOMPARE(reativado.titulo, QStringLiteral("Rede"));
    QVERIFY(reativado.texto.startsWith(QStringLiteral("O computador 2 foi reativado.")));
    QVERIFY(m_rede->sync().computador(2)->ativo);
    // The row goes back to active only when the reloaded list arrives, and with it the button for
    // reactivating is hidden again.
    QVERIFY(Interacao::esperar([&] { return celula(aba, linhaDo(aba, 2), 6) == QStringLiteral("Ativo"); }));
    QVERIFY(!visivel(aba, "Reativar"));
}

void TstRedeAba::falhasDasAcoes()
{
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    // This answer replaces the normal one for the revoke route, whatever the computer number. The
    // error code in the body is what the tab turns into the readable sentence checked below.
    m_rede->api().rota("POST", QStringLiteral("/v1/sync/computadores/{n}/revogar"), 403,
                       QJsonObject{{"erro", "so_responsavel"}});
    selecionar(2);
    // Without this, the list request made while opening would satisfy the last check, which is
    // meant for the one made after the failure.
    m_rede->api().limparPedidos();
    Caixa sim, falha;
    responder(&sim, QStringLiteral("Yes"));
    Interacao::clicar(botao(aba, "Tirar da rede"));
    QVERIFY(Interacao::esperar([&] { return sim.apareceu; }));
    responder(&falha, QStringLiteral("OK"));
    QVERIFY(Interacao::esperar([&] { return falha.apareceu; }));
    QCOMPARE(falha.titulo, QStringLiteral("Rede"));
    QCOMPARE(falha.icone, QMessageBox::Warning);
    QCOMPARE(falha.texto, QStringLiteral("Só o computador RESPONSÁVEL da rede pode fazer isso."));
    QCOMPARE(falha.pai, static_cast<QWidget *>(aba));
    // A lista vem de novo também depois de uma falha
    QVERIFY(Interacao::esperar([&] { return caminhos().contains(QStringLiteral("GET /v1/sync/computadores")); }));
}

void TstRedeAba::semAdministradorSemOsBotoes()
{
    // The login happens before the tab is built, and cleanup() undoes it for the next test.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("pessoas"), 3));
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    QCOMPARE(tabela(aba)->rowCount(), 2);
    // With computer 2 selected an administrator would have actions available, so the hidden
    // buttons below come from the access level and not from a missing selection.
    selecionar(2);
    for (const char *b : {"Passar a responsabilidade", "Trazer a responsabilidade para cá", "Tirar da rede", "Reativar",
                          "Pular o lote com erro..."})
        QVERIFY2(!visivel(aba, b), b);
    QVERIFY(habilitado(aba, "Atualizar a lista"));
    QVERIFY(habilitado(aba, "Histórico..."));
}

void TstRedeAba::entrarAparecePeloEstado_data()
{
    // The enum travels as an int, which Qt Test already knows how to store, and is converted back
    // when used.
    QTest::addColumn<int>("estado");
    QTest::addColumn<bool>("entrar");
    QTest::newRow("em dia") << int(SyncRede::EmDia) << false;
    QTest::newRow("sem conexão") << int(SyncRede::SemConexao) << false;
    // In the error and revoked states the way to join is offered again, even though the computer
    // already has its number in the network.
    QTest::newRow("erro") << int(SyncRede::Erro) << true;
    QTest::newRow("revogado") << int(SyncRede::Revogado) << true;
}

void TstRedeAba::entrarAparecePeloEstado()
{
    QFETCH(int, estado);
    QFETCH(bool, entrar);
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    // The state changes with the tab already open, and the checks follow without waiting, so the
    // tab has to update within this call. The angle brackets in the message show whether the text
    // is escaped.
    SyncRede::instancia().definirEstado(SyncRede::Estado(estado), QStringLiteral("falhou <x>"));
    QCOMPARE(visivel(aba, "Entrar numa rede"), entrar);
    QVERIFY(habilitado(aba, "Entrar numa rede"));
    // A linha do estado acompanha o "mudou", com o texto escapado
    QCOMPARE(situacao(aba)->text(), QStringLiteral("Este é o computador <b>1</b> (o responsável). ")
                                        + SyncRede::instancia().textoDoEstado().toHtmlEscaped());
}

void TstRedeAba::listaQueFalhaFicaVermelha()
{
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    QCOMPARE(tabela(aba)->rowCount(), 2);
    // A page that is not JSON counts as a failure even with status 200, as when a network portal
    // answers in place of the server. The rows already loaded are kept.
    m_rede->api().rotaBruta("GET", QStringLiteral("/v1/sync/computadores"), 200, "<html>portal da rede</html>", "text/html");
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { Interacao::clicar(botao(aba, "Atualizar a lista")); }));
    QCOMPARE(situacao(aba)->text(), QStringLiteral("<span style='color:#d64545'>O servidor respondeu 200.</span>"));
    QCOMPARE(tabela(aba)->rowCount(), 2);

    m_rede->api().rota("GET", QStringLiteral("/v1/sync/computadores"), 500, QJsonObject{{"erro", "a<b"}});
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { aba->carregarComputadores(); }));
    // The server's error code is escaped too: "a<b" reaches the label as "a&lt;b" and is displayed
    // as text.
    QCOMPARE(situacao(aba)->text(), QStringLiteral("<span style='color:#d64545'>O servidor respondeu 500 (a&lt;b).</span>"));
    // O próximo atualizar() volta a linha de sempre
    SyncRede::instancia().definirEstado(SyncRede::EmDia);
    QVERIFY(situacao(aba)->text().startsWith(QStringLiteral("Este é o computador <b>1</b>")));
}

void TstRedeAba::historico_data()
{
    QTest::addColumn<int>("eventos");
    QTest::addColumn<bool>("falha");
    QTest::newRow("três") << 3 << false;
    QTest::newRow("nenhum") << 0 << false;
    QTest::newRow("falha") << 0 << true;
}

void TstRedeAba::historico()
{
    QFETCH(int, eventos);
    QFETCH(bool, falha);
    FakeSync &f = m_rede->sync();
    // The three events are written out one by one, so the 3 in the data row only tells that there
    // are some. They are recorded before the tab opens.
    if (eventos > 0) {
        f.evento(1, QStringLiteral("registrou"));
        f.evento(1, QStringLiteral("revogou"), 2);
        f.evento(1, QStringLiteral("reativou"), 2);
    }
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    // Only the events route fails; the list has already loaded normally.
    if (falha)
        m_rede->api().rota("GET", QStringLiteral("/v1/sync/eventos"), 500, QJsonObject());

    QString titulo, texto;
    QSize tamanho;
    bool soLeitura = false;
    Caixa aviso;
    if (falha) {
        responder(&aviso, QStringLiteral("OK"));
    } else {
        // The history window is recognized by its title, while the failure arrives as an ordinary
        // message box, so each row arms only the handler it needs.
        Interacao::quandoModal(QStringLiteral("Histórico da rede"), [&](QWidget *w) {
            titulo = w->windowTitle();
            tamanho = w->size();
            auto *caixa = w->findChild<QPlainTextEdit *>();
            texto = caixa->toPlainText();
            soLeitura = caixa->isReadOnly();
            // Closed only after the text, the size and the read-only flag have been copied, since
            // the window may be gone afterwards.
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Close")));
        });
    }
    Interacao::clicar(botao(aba, "Histórico..."));
    if (falha) {
        QVERIFY(Interacao::esperar([&] { return aviso.apareceu; }));
        QCOMPARE(aviso.titulo, QStringLiteral("Rede"));
        QCOMPARE(aviso.icone, QMessageBox::Warning);
        QCOMPARE(aviso.texto, QStringLiteral("O servidor respondeu 500."));
        return;
    }
    // titulo is filled in by the handler, so a non-empty title also means that the window was
    // opened.
    QVERIFY(Interacao::esperar([&] { return !titulo.isEmpty(); }));
    // The history is requested from the beginning, at most 500 events at a time.
    QCOMPARE(m_rede->api().ultimo().consulta, QStringLiteral("depois=0&limite=500"));
    QCOMPARE(tamanho, QSize(640, 420));
    QVERIFY(soLeitura);
    if (eventos == 0) {
        QCOMPARE(texto, QStringLiteral("Nada registrado ainda."));
        return;
    }
    // Do último para o primeiro
    QStringList esperadas;
    // The fake server keeps the events in the order they happened and the window shows the newest
    // first, so the expected lines are built from index 2 down to 0.
    for (int i = f.eventos.size() - 1; i >= 0; --i) {
        const FakeSync::Evento &e = f.eventos.at(i);
        // The lines are made with the same function that formats events in the program, so the
        // full comparison checks order and line breaks. A target of 0 means that the event has
        // none and goes as null, as in the first event.
        esperadas << SyncRede::textoDoEvento(QJsonObject{{"id", e.id}, {"computador", e.computador}, {"nome", e.nome},
                                                         {"acao", e.acao},
                                                         {"alvo", e.alvo ? QJsonValue(e.alvo) : QJsonValue(QJsonValue::Null)},
                                                         {"alvo_nome", e.alvoNome}, {"em", e.em.toString(Qt::ISODate)}});
    }
    QCOMPARE(texto, esperadas.join(QLatin1Char('\n')));
    QVERIFY(texto.startsWith(esperadas.first()));
    // Fixes the actual wording of one line, which the comparison above cannot do because both
    // sides could change together.
    QVERIFY(esperadas.first().endsWith(QStringLiteral("\"Recepção\" reativou \"Notebook\"")));
}

void TstRedeAba::pularOLoteComErro()
{
    // Sets up a computer stopped at batch 41: the last one applied is 40 and the next has failed
    // twice.
    SyncLocal::gravarEstado(QStringLiteral("falha_seq"), QStringLiteral("41"));
    SyncLocal::gravarEstado(QStringLiteral("falha_vezes"), QStringLiteral("2"));
    SyncLocal::gravarEstado(QStringLiteral("falha_erro"), QStringLiteral("UNIQUE constraint failed: pessoas.cpf"));
    SyncLocal::gravarEstado(QStringLiteral("ultima_seq"), QStringLiteral("40"));
    QCOMPARE(SyncLotes::loteComFalha(), 41);
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    // Two failures are not enough to offer the skip; the button appears at the third.
    QVERIFY(!visivel(aba, "Pular o lote com erro..."));

    SyncLocal::gravarEstado(QStringLiteral("falha_vezes"), QStringLiteral("3"));
    // Writing the stored state does not by itself refresh the tab, so the update is called by
    // hand.
    aba->atualizar();
    QVERIFY(visivel(aba, "Pular o lote com erro..."));

    Caixa nao;
    responder(&nao, QStringLiteral("No"));
    Interacao::clicar(botao(aba, "Pular o lote com erro..."));
    QVERIFY(Interacao::esperar([&] { return nao.apareceu; }));
    QCOMPARE(nao.titulo, QStringLiteral("Pular o lote com erro"));
    QCOMPARE(nao.icone, QMessageBox::Warning);
    QCOMPARE(nao.texto,
             QStringLiteral("A rede deste computador está parada no lote 41, que falhou 3 vezes:\n\nUNIQUE constraint failed: "
                            "pessoas.cpf\n\nPular faz a rede voltar a andar, mas o que vinha nesse lote (alterações de outro "
                            "computador) NÃO entra aqui, e os computadores podem ficar diferentes nesses dados. Antes, se "
                            "puder, fale com o suporte.\n\nPular mesmo assim?"));
    QCOMPARE(nao.padrao, QStringLiteral("No"));
    // After "No" the position is still 40, so batch 41 will be tried again.
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 40LL);

    Caixa sim;
    responder(&sim, QStringLiteral("Yes"));
    Interacao::clicar(botao(aba, "Pular o lote com erro..."));
    QVERIFY(Interacao::esperar([&] { return sim.apareceu; }));
    // Skipping moves the position from 40 to 41 without applying the batch, and from there the
    // following ones can come in.
    QVERIFY(Interacao::esperar([&] { return SyncLotes::ultimaSeqAplicada() == 41; }));
    QVERIFY(Interacao::esperar([&] { return !visivel(aba, "Pular o lote com erro..."); }));
}

// Um documento que o servidor recusa ciclo após ciclo: na terceira vez a aba diz qual e por quê
void TstRedeAba::arquivoQueNaoSobeAparece()
{
    QString erro;
    // The document is stored before the tab opens, so it is already waiting to be sent in the
    // first cycle.
    const qint64 id = DocumentosEmitidos::gravar(QStringLiteral("pessoa"), 1, QStringLiteral("Recibo.pdf"),
                                                 QByteArray("%PDF-1.4 recibo"), &erro);
    QVERIFY2(id > 0, qPrintable(erro));
    // The refusal is tied to the key of this one file. Its message contains markup on purpose, to
    // check later how the label displays it.
    m_rede->sync().recusarArquivo.insert(SyncArquivos::arquivoDoDocumento(id).chave, {415, QStringLiteral("<b>tipo</b>")});
    RedeAba *aba = abrirEmRede(1);
    QVERIFY(aba);
    QLabel *parado = aba->findChild<QLabel *>(QStringLiteral("arquivoParado"));
    QVERIFY(parado);
    // The markup appears here unescaped, because this sentence is compared as plain text.
    const QString frase =
        QStringLiteral("Não consegui mandar o arquivo documento %1: O servidor respondeu 415 (<b>tipo</b>).").arg(id);
    for (int vez = 1; vez <= 3; ++vez) {
        // Checked at the start of each round, that is, after zero, one and two failures; the
        // warning may appear only after the third.
        QVERIFY(!parado->isVisibleTo(aba));
        bool veio = false;
        QString texto;
        // The callback writes to variables of this round, so the wait below has to see it finish
        // before they go out of scope. A failed check inside it returns only from the callback.
        SyncRede::instancia().sincronizar([&](bool ok, const QString &t) {
            veio = true;
            QVERIFY(!ok);
            texto = t;
        });
        QVERIFY(Interacao::esperar([&] { return veio; }, 20000));
        QCOMPARE(texto, frase);
    }
    // With the third failure in a row the warning becomes visible, and its text carries the same
    // sentence that the callback received.
    QVERIFY(Interacao::esperar([&] { return parado->isVisibleTo(aba); }));
    // The sentence includes text sent by the server, so the label must not interpret it as rich
    // text; the tags are displayed literally.
    QCOMPARE(parado->textFormat(), Qt::PlainText);
    QCOMPARE(parado->text(), QStringLiteral("⚠ Um arquivo guardado não sobe para o servidor (3 tentativas seguidas), e as "
                                            "mudanças deste computador esperam por ele:\n")
                                 + frase);

    // Aceito, o aviso some no ciclo seguinte
    m_rede->sync().recusarArquivo.clear();
    bool veio = false;
    SyncRede::instancia().sincronizar([&](bool ok, const QString &t) {
        veio = true;
        QVERIFY2(ok, qPrintable(t));
    });
    QVERIFY(Interacao::esperar([&] { return veio; }, 20000));
    QVERIFY(Interacao::esperar([&] { return !parado->isVisibleTo(aba); }));
}

// Creates the application object and runs the tests. The class with Q_OBJECT is declared in a
// .cpp, so its generated moc code has to be included at the end, after the declaration.
QTEST_MAIN(TstRedeAba)
#include "tst_redeaba.moc"

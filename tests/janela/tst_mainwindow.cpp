/*
 * Drives a real MainWindow on an offscreen screen and checks what the user would see and what ends
 * up stored. Most tests follow one path: seed the database or the settings, log a user in if
 * rights matter, build the window, act through menu clicks, keys or emitted signals, then read
 * widgets, settings and activity rows back. Seeding comes before the window because it reads
 * position, theme and rights while being built. A blocking box stops the test inside the click, so
 * its answer is scheduled beforehand. Replaced screens die later in the event loop, so tests flush
 * deletions before counting widgets.
 */
#include "AcessoTeste.h"
#include "AvisosTelas.h"
#include "BancoTeste.h"
#include "FakeBackup.h"
#include "FakeChamados.h"
#include "FakeCrm.h"
#include "FakeWebApi.h"
#include "Interacao.h"
#include "TravaDeFundo.h"
#include "janela/TelaOffscreen.h"

#include "backup/BackupNuvem.h"
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "cadastro/InicioView.h"
#include "cadastro/MeuCadastroView.h"
#include "imoveis/ImoveisListaView.h"
#include "imoveis/ImoveisView.h"
#include "janela/AvisosNaBarra.h"
#include "janela/MainWindow.h"
#include "comuns/TelaBase.h"
#include "recebimentos/RecebimentosSync.h"
#include "rede/SyncRede.h"
#include "usuarios/Atividades.h"
#include "api/ApiHttp.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/Usuarios.h"

#include "comum/acesso/OndrelAcesso.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QJsonObject>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QTabWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Uma ficha como as de verdade: com mudanças não salvas, pergunta antes de deixar sair.
class FichaTeste : public TelaBase
{
    Q_OBJECT
public:
    // Listens to textEdited and not textChanged: Qt emits the former for typing but not for
    // setText, so filling the field from code leaves the form clean and typing marks it as
    // changed.
    explicit FichaTeste(QWidget *parent = nullptr)
        : TelaBase(parent)
    {
        auto *lay = new QVBoxLayout(this);
        campo = new QLineEdit(this);
        lay->addWidget(campo);
        connect(campo, &QLineEdit::textEdited, this, [this]() { mudou = true; });
    }

    // Counts the call before looking at mudou, so perguntas records how often the window asked to
    // leave, even when no box appears. A clean form lets go at once. A changed one blocks in the
    // box and lets go only for Descartar; Salvar and Cancelar both keep the form in place.
    bool podeSair() override
    {
        ++perguntas;
        if (!mudou)
            return true;
        // The box lives on the stack and runs its own event loop in exec, which is what lets a
        // scheduled answer reach it. clickedButton has to be read before the function returns,
        // while the box and its buttons still exist.
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Pessoas"),
                          QStringLiteral("A ficha tem mudanças que não foram salvas."), QMessageBox::NoButton, this);
        caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
        QAbstractButton *descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
        caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        caixa.exec();
        return caixa.clickedButton() == descartar;
    }

    QLineEdit *campo = nullptr;
    // Set by typing; a test may put it back to false by hand to let the form go without a
    // question.
    bool mudou = false;
    // Number of podeSair calls, not of boxes shown. Zero proves that the window replaced or closed
    // the form without consulting it.
    int perguntas = 0;
};

// Builds the window from whatever the database, the settings and the current user hold at this
// moment, so call it after seeding. Showing it matters because isVisible is false for children of
// a window that is not shown. The caller owns the result, and a local one is destroyed when the
// test returns, before cleanup drops the database.
std::unique_ptr<MainWindow> novaJanela()
{
    auto janela = std::make_unique<MainWindow>();
    janela->show();
    QApplication::processEvents();
    return janela;
}

// As telas trocadas saem numa volta seguinte do laço de eventos
void removerTelasTrocadas()
{
    // Deferred deletions are sent explicitly because processEvents alone may leave them pending
    // when the test did not come from an event loop of its own. The second call then lets layouts
    // settle without the removed widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Finds a menu button by its label, trying the plain text first and then the two arrow forms.
// Hidden buttons are found too, so callers can tell two cases apart: a null result means that the
// entry was not created, while a button with isVisible false was created and is folded away or not
// applicable now.
QAbstractButton *entrada(MainWindow *janela, const QString &legenda)
{
    auto *area = janela->findChild<QScrollArea *>(QStringLiteral("areaMenu"));
    if (!area)
        return nullptr;
    QAbstractButton *b = Interacao::botao(area->widget(), legenda);
    // No menu lateral, "Configurações" leva a seta dos assuntos
    if (!b)
        b = Interacao::botao(area->widget(), legenda + QStringLiteral("  ▸"));
    if (!b)
        b = Interacao::botao(area->widget(), legenda + QStringLiteral("  ▾"));
    return b;
}

// Os botões dos assuntos das Configurações no menu lateral, na ordem
QList<QPushButton *> botoesDeAssunto(MainWindow *janela)
{
    // A subject is recognised by two things together: a label listed in MeuCadastroView::assuntos
    // and the 30 px left indent in its style sheet, which separates it from an ordinary entry with
    // the same text. The match is on the exact padding text, so a restyled menu gives an empty
    // list; loops over it would then pass without checking anything, which is why
    // configuracoesNoMenuLateral compares the size first.
    QList<QPushButton *> botoes;
    auto *area = janela->findChild<QScrollArea *>(QStringLiteral("areaMenu"));
    const auto assuntos = MeuCadastroView::assuntos();
    for (QPushButton *b : area->widget()->findChildren<QPushButton *>())
        for (const auto &a : assuntos)
            if (b->text() == a.second && b->styleSheet().contains(QStringLiteral("padding: 5px 10px 5px 30px")))
                botoes.append(b);
    return botoes;
}

// Gives null when the subject has no button, as happens once the menu moves to the top or bottom
// and the subject buttons are gone.
QPushButton *assunto(MainWindow *janela, const QString &legenda)
{
    for (QPushButton *b : botoesDeAssunto(janela))
        if (b->text() == legenda)
            return b;
    return nullptr;
}

// Looks for the open arrow first and the closed one next, so the same call works before and after
// a click that folds the section.
QAbstractButton *cabecalho(MainWindow *janela, const QString &secao)
{
    QAbstractButton *b = entrada(janela, QStringLiteral("▾ ") + secao);
    return b ? b : entrada(janela, QStringLiteral("▸ ") + secao);
}

// Um usuário comum, já logado, com os níveis dados (os módulos que faltam ficam em 0)
void entrarComo(const QString &login, const QMap<QString, int> &niveis)
{
    // Saves the user, logs in with the password just set and opens an activity session under the
    // same login, which is the name saidasRegistradas counts by later. Call it before novaJanela,
    // so that the menu is built with these levels. The password is repeated in the unlock test, so
    // the two must change together.
    Usuarios::Usuario u;
    u.login = login;
    u.nome = login;
    u.permissoes = niveis;
    QString erro;
    QVERIFY2(Usuarios::salvar(u, QStringLiteral("senha-123"), &erro), qPrintable(erro));
    QVERIFY(Usuarios::entrar(login, QStringLiteral("senha-123"), &erro));
    Atividades::iniciarSessao(login, login);
}

// Todos os módulos no nível dado, menos as exceções
QMap<QString, int> niveis(int nivel, const QMap<QString, int> &excecoes)
{
    // The exceptions go in last, and QMap::insert replaces an existing key, so they win over the
    // general level. For example, niveis(3, {pessoas: 1}) gives 3 to the listed modules and 1 to
    // pessoas.
    QMap<QString, int> m;
    for (const auto &modulo : Usuarios::modulos())
        m.insert(modulo.first, nivel);
    for (auto it = excecoes.cbegin(); it != excecoes.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// Counts the exit rows of one login, so a test can prove both that closing recorded the exit once
// and that a refused close recorded none.
int saidasRegistradas(const QString &login)
{
    return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'saiu' AND login = ?"), {login});
}

// Returns bare file names, not paths. A db-backup folder that does not exist yet gives an empty
// list, so the same call serves to prove that no copy was made.
QStringList copiasDoBanco()
{
    return QDir(DbLocal::pastaDeDados() + QStringLiteral("/db-backup")).entryList({QStringLiteral("db-*.db")}, QDir::Files);
}

// Looks only at boxes that descend from the window and are visible now. A box already closed but
// still waiting for its deferred deletion is left out.
QList<QMessageBox *> caixasAbertas(QWidget *janela)
{
    QList<QMessageBox *> abertas;
    for (QMessageBox *c : janela->findChildren<QMessageBox *>())
        if (c->isVisible())
            abertas.append(c);
    return abertas;
}

// Closing a box marked to delete itself only queues the deletion, so the queue is flushed here as
// well. The later check that the window has no QMessageBox child left depends on that.
void fecharCaixas(QWidget *janela)
{
    for (QMessageBox *c : janela->findChildren<QMessageBox *>())
        c->close();
    removerTelasTrocadas();
}

} // namespace

// A janela principal de verdade, sem tela: despacho, menu, barra de status, temas, avisos e fechamento.
class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test function, and again for each data row,
    // so no row sees the database rows or the login of the one before it.
    void init();
    void cleanup();

    void construcao();
    void abreCadaLegenda_data();
    void abreCadaLegenda();
    void legendaDesconhecidaMostraProvisoria();
    void mesmaLegendaRefazSemPerguntar();
    void fichaComMudancasNaoDeixaSair();
    void navegacaoDoInicio();
    void recusaSemAcesso();
    void botoesEscondidosPeloNivel();

    void menuNovoBanco();
    void condominioApareceComCondominioAtivo();
    void fichaDoCondominioNaCobranca();
    void secaoFechadaLembrada();
    void menuHorizontal();
    void trocaDePosicaoMantemTela();
    void posicaoDoMenu_data();
    void posicaoDoMenu();
    void ligacoesDasConfiguracoes();
    void configuracoesNoMenuLateral();

    void idSistema();
    void ordemDaBarraDeStatus();
    void temaDaVoltaCompleta();
    void temaGuardadoInvalidoViraPadrao();
    void aparenciaAcompanhaOBotaoDoTema();

    void timers();
    void backupAutomaticoMostraOPasso();
    void textoAlteracoes_data();
    void textoAlteracoes();
    void textoEventos();
    void textoBaixas_data();
    void textoBaixas();
    void avisosAparecem();
    void checagemDosAvisosNaoTomaOClique();
    void buscaSozinhaDaTelaNaoTomaOClique_data();
    void buscaSozinhaDaTelaNaoTomaOClique();

    void tamanhoAoRedimensionar();
    void fecharRegistraSaidaEFazCopiaDoDia();
    void sairMostraACopiaEmAndamento();
    void bloqueioImpedeFechar();
    void fecharPeloBloqueioNaoPerguntaATela();

private:
    // The database of the running test: created in init and released in cleanup, after the test's
    // own window has gone out of scope.
    std::unique_ptr<BancoTeste> m_banco;
};

// Ends the session kept in the process before the new database exists, so a test starts with
// nobody logged in unless it calls entrarComo.
void TstMainWindow::init()
{
    Usuarios::sair();
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
}

// The order matters: leftover boxes are closed, their deletions are flushed, the user leaves, and
// the database goes last, since the earlier steps may still need it. A failed check returns from
// the test at once, so this is where a box left open by it gets closed. Iterating while closing
// works because topLevelWidgets returns a list of its own.
void TstMainWindow::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(w))
            w->close();
    removerTelasTrocadas();
    Usuarios::sair();
    m_banco.reset();
}

// The state of a first start with an empty database: the initial screen is selected, the default
// theme is applied, and with no registration row the ID is pending and its copy button is hidden.
// The 1200 × 760 size holds because the screen given in main is larger than that.
void TstMainWindow::construcao()
{
    auto janela = novaJanela();
    QCOMPARE(janela->windowTitle(), QStringLiteral("tarvelo — versão de teste"));
    QCOMPARE(janela->size(), QSize(1200, 760));
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Início"));
    QVERIFY(qobject_cast<InicioView *>(janela->telaAtual()));
    QVERIFY(entrada(janela.get(), QStringLiteral("Início"))->isChecked());
    QVERIFY(janela->rede());

    auto *pasta = janela->findChild<QLabel *>(QStringLiteral("rotuloPastaDeDados"));
    QCOMPARE(pasta->text(), QStringLiteral("💾 Dados em ") + QDir::toNativeSeparators(DbLocal::pastaDeDados()));
    QCOMPARE(janela->findChild<QLabel *>(QStringLiteral("rotuloVersao"))->text(), QStringLiteral("tarvelo 0.0.24"));
    QCOMPARE(janela->findChild<QLabel *>(QStringLiteral("rotuloId"))->text(),
             QStringLiteral("ID Sistema: (cadastro pendente)"));
    QVERIFY(!janela->findChild<QToolButton *>(QStringLiteral("botaoCopiarId"))->isVisible());
    // Fora de rede o estado da rede não tem texto: o botão fica escondido
    QVERIFY(!janela->findChild<QPushButton *>(QStringLiteral("botaoRede"))->isVisible());
    QVERIFY(!janela->findChild<QPushButton *>(QStringLiteral("botaoVersaoNova"))->isVisible());

    QCOMPARE(janela->temaAtual(), QStringLiteral("verde_agua"));
    QCOMPARE(janela->findChild<QFrame *>(QStringLiteral("areaConteudo"))->styleSheet(),
             QStringLiteral("QFrame#areaConteudo { background-color: #d3ece4; }"));
}

// Pairs a menu label with the class name of the screen it has to create. The name is compared as
// text through the meta-object, so the test needs no header for these views, but renaming a class
// means changing its row here.
void TstMainWindow::abreCadaLegenda_data()
{
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QString>("classe");
    QTest::newRow("Início") << "Início" << "InicioView";
    QTest::newRow("Imóveis") << "Imóveis" << "ImoveisListaView";
    QTest::newRow("Pessoas") << "Pessoas" << "PessoasListaView";
    QTest::newRow("Contratos") << "Contratos" << "ContratosListaView";
    QTest::newRow("Lançamentos do mês") << "Lançamentos do mês" << "LancamentosView";
    QTest::newRow("Cobranças") << "Cobranças" << "CobrancasView";
    QTest::newRow("Informe para o IR") << "Informe para o IR" << "InformeIrView";
    QTest::newRow("Repasses") << "Repasses" << "RepassesView";
    QTest::newRow("Financeiro") << "Financeiro" << "FinanceiroView";
    QTest::newRow("Interessados") << "Interessados" << "CrmView";
    QTest::newRow("Anúncios") << "Anúncios" << "AnunciosView";
    QTest::newRow("Chamados") << "Chamados" << "ChamadosView";
    QTest::newRow("Vendas") << "Vendas" << "VendasView";
    QTest::newRow("Configurações") << "Configurações" << "MeuCadastroView";
    QTest::newRow("Condomínio") << "Condomínio" << "CondominioView";
    QTest::newRow("Documentos") << "Documentos" << "DocumentosView";
    QTest::newRow("Nota fiscal") << "Nota fiscal" << "NfseView";
}

// Starts from a different screen, since asking for the label already shown takes another path (see
// mesmaLegendaRefazSemPerguntar). Condomínio opens here although no condominium exists: the
// label's menu entry is hidden in that case, but the screen can still be reached.
void TstMainWindow::abreCadaLegenda()
{
    QFETCH(QString, legenda);
    QFETCH(QString, classe);
    auto janela = novaJanela();
    // Sai do início primeiro, para que a legenda seja outra
    janela->abrirTela(legenda == QStringLiteral("Pessoas") ? QStringLiteral("Contratos") : QStringLiteral("Pessoas"));
    janela->abrirTela(legenda);
    // Without this flush the screen just replaced could still be a direct child of the content
    // area, and the count of one further down would fail.
    removerTelasTrocadas();

    QCOMPARE(janela->nomeTelaAtual(), legenda);
    QVERIFY(janela->telaAtual());
    QCOMPARE(QString::fromLatin1(janela->telaAtual()->metaObject()->className()), classe);
    QCOMPARE(janela->telaAtual()->parentWidget(), janela->findChild<QFrame *>(QStringLiteral("areaConteudo")));
    QVERIFY(janela->telaAtual()->isVisible());
    // Na área de conteúdo fica só a tela mostrada
    auto *area = janela->findChild<QFrame *>(QStringLiteral("areaConteudo"));
    QCOMPARE(area->layout()->count(), 1);
    QCOMPARE(area->findChildren<TelaBase *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    if (QAbstractButton *b = entrada(janela.get(), legenda))
        QVERIFY(b->isChecked());
}

// An unknown label still becomes the current name, but what is shown is a plain placeholder and
// not a TelaBase. telaAtual is therefore null here, and code that uses it has to allow for that.
void TstMainWindow::legendaDesconhecidaMostraProvisoria()
{
    auto janela = novaJanela();
    janela->abrirTela(QStringLiteral("Vistorias"));
    removerTelasTrocadas();
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Vistorias"));
    QVERIFY(!janela->telaAtual());
    auto *area = janela->findChild<QFrame *>(QStringLiteral("areaConteudo"));
    auto *titulo = area->findChild<QLabel *>(QStringLiteral("tituloTela"));
    QVERIFY(titulo);
    QCOMPARE(titulo->text(), QStringLiteral("Vistorias"));
    bool achou = false;
    for (QLabel *l : area->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("<br><br><i>Esta tela está sendo construída.</i>"))
            achou = true;
    QVERIFY(achou);
    // Nenhuma entrada do menu fica marcada
    for (QAbstractButton *b : janela->findChild<QScrollArea *>(QStringLiteral("areaMenu"))->findChildren<QAbstractButton *>())
        QVERIFY2(!b->isChecked(), qPrintable(b->text()));
}

void TstMainWindow::mesmaLegendaRefazSemPerguntar()
{
    auto janela = novaJanela();
    janela->abrirTela(QStringLiteral("Pessoas"));
    auto *ficha = new FichaTeste;
    janela->exibirNaAreaConteudo(ficha);
    // A QPointer turns null when its object is destroyed, which proves that the old form was
    // really deleted and not merely hidden.
    QPointer<FichaTeste> guarda(ficha);
    Interacao::digitar(ficha->campo, QStringLiteral("João"));
    QVERIFY(ficha->mudou);

    // The form was put in the content area under the label Pessoas, so this click asks for the
    // label already current. That path rebuilds the screen without calling podeSair, and the typed
    // text is lost.
    Interacao::clicar(entrada(janela.get(), QStringLiteral("Pessoas")));
    // Read before the flush on purpose: the form has been replaced but is deleted later, so its
    // counter can still be read here and not after the next step.
    QCOMPARE(ficha->perguntas, 0);
    removerTelasTrocadas();
    QVERIFY(!guarda);
    QCOMPARE(QString::fromLatin1(janela->telaAtual()->metaObject()->className()), QStringLiteral("PessoasListaView"));
}

void TstMainWindow::fichaComMudancasNaoDeixaSair()
{
    auto janela = novaJanela();
    janela->abrirTela(QStringLiteral("Pessoas"));
    auto *ficha = new FichaTeste;
    janela->exibirNaAreaConteudo(ficha);
    Interacao::digitar(ficha->campo, QStringLiteral("Ação"));

    // Outra entrada do menu: a ficha pergunta, o usuário cancela
    Interacao::CaixaLida lida;
    // Scheduled before the click, because the click does not return until the box has been
    // answered. The same order applies wherever a blocking box is expected.
    Interacao::responderCaixa(QStringLiteral("Cancelar"), &lida);
    Interacao::clicar(entrada(janela.get(), QStringLiteral("Contratos")));
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.texto, QStringLiteral("A ficha tem mudanças que não foram salvas."));
    // A cancelled exit must undo nothing and change nothing: the same form, the same name and the
    // same highlighted entry. The check on Contratos matters because a checkable button may mark
    // itself on the click, before the window learns that the exit was refused.
    QCOMPARE(janela->telaAtual(), ficha);
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Pessoas"));
    QVERIFY(entrada(janela.get(), QStringLiteral("Pessoas"))->isChecked());
    QVERIFY(!entrada(janela.get(), QStringLiteral("Contratos"))->isChecked());

    // Fechar a janela: a ficha também segura, nada se grava
    Interacao::responderCaixa(QStringLiteral("Cancelar"), &lida);
    // close returns false when the window refuses the close event. The missing copy shows that the
    // form is consulted before any closing step runs.
    QVERIFY(!janela->close());
    QVERIFY(janela->isVisible());
    QVERIFY(copiasDoBanco().isEmpty());
    QCOMPARE(ficha->campo->text(), QStringLiteral("Ação"));

    // Descartando, a tela nova entra
    Interacao::responderCaixa(QStringLiteral("Descartar"), &lida);
    Interacao::clicar(entrada(janela.get(), QStringLiteral("Contratos")));
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Contratos"));
    QCOMPARE(QString::fromLatin1(janela->telaAtual()->metaObject()->className()), QStringLiteral("ContratosListaView"));
}

void TstMainWindow::navegacaoDoInicio()
{
    auto janela = novaJanela();
    auto *inicio = qobject_cast<InicioView *>(janela->telaAtual());
    QVERIFY(inicio);
    // The signal is emitted by hand in place of a click on the initial screen, so what is tested
    // is the window's connection and not the view's own buttons.
    emit inicio->irPara(QStringLiteral("Contratos"));
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Contratos"));

    janela->mostrarInicio();
    // The pointer is fetched again because mostrarInicio builds a new view; the first one was
    // replaced when Contratos opened.
    inicio = qobject_cast<InicioView *>(janela->telaAtual());
    QVERIFY(inicio);
    QVERIFY(entrada(janela.get(), QStringLiteral("Início"))->isChecked());
    // This name is not a menu entry. The window has to translate it to the Cobranças screen and
    // record that label as the current one.
    emit inicio->irPara(QStringLiteral("Cobranças em atraso"));
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Cobranças"));
    QCOMPARE(QString::fromLatin1(janela->telaAtual()->metaObject()->className()), QStringLiteral("CobrancasView"));
}

void TstMainWindow::recusaSemAcesso()
{
    // General level 2, with contratos and cotas at 0 and despesas at 1. This one user covers both
    // cases: a screen refused for lack of its module, and Condomínio, which opens with one module
    // at 0 and the other at 1.
    entrarComo(QStringLiteral("bia"), niveis(2, {{QStringLiteral("contratos"), 0},
                                                 {QStringLiteral("cotas"), 0},
                                                 {QStringLiteral("despesas"), 1}}));
    auto janela = novaJanela();
    // Sem acesso, a entrada nem existe; a seção continua com o seu título
    QVERIFY(!entrada(janela.get(), QStringLiteral("Contratos")));
    QVERIFY(cabecalho(janela.get(), QStringLiteral("Cadastros")));
    QVERIFY(entrada(janela.get(), QStringLiteral("Pessoas")));
    // Only existence is tested: no condominium is registered, so the entry was created for this
    // user but need not be visible.
    QVERIFY(entrada(janela.get(), QStringLiteral("Condomínio")));

    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    janela->abrirTela(QStringLiteral("Contratos"));
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Contratos"));
    QCOMPARE(lida.texto, QStringLiteral("O seu usuário não tem acesso a esta parte do tarvelo. Fale com o administrador."));
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Início"));
    QVERIFY(qobject_cast<InicioView *>(janela->telaAtual()));
    QVERIFY(entrada(janela.get(), QStringLiteral("Início"))->isChecked());

    // Pelo início, com uma ficha alterada no lugar: primeiro a pergunta da ficha, depois a recusa
    auto *ficha = new FichaTeste;
    janela->exibirNaAreaConteudo(ficha);
    Interacao::digitar(ficha->campo, QStringLiteral("x"));
    QStringList caixas;
    // Two boxes would follow each other, so the answer to the refusal is scheduled from inside the
    // first box, before Descartar is clicked; once that click returns, the refusal may already be
    // open. The list collects the text of the first box alone, hence the single expected item.
    Interacao::quandoModal<QMessageBox>([&caixas](QMessageBox *caixa) {
        caixas << caixa->text();
        Interacao::responderCaixa(QStringLiteral("OK"), nullptr);
        Interacao::clicar(Interacao::botao(caixa, QStringLiteral("Descartar")));
    });
    janela->abrirTela(QStringLiteral("Contratos"));
    QCOMPARE(ficha->perguntas, 1);
    QCOMPARE(caixas, QStringList{QStringLiteral("A ficha tem mudanças que não foram salvas.")});
    // Agreeing to discard does not remove the form by itself. The refusal comes after the question
    // and stops the change, so the same object stays on screen under the same name.
    QCOMPARE(janela->telaAtual(), ficha);
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Início"));

    // "Condomínio" basta um dos dois módulos
    ficha->mudou = false;
    janela->abrirTela(QStringLiteral("Condomínio"));
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Condomínio"));
    QCOMPARE(QString::fromLatin1(janela->telaAtual()->metaObject()->className()), QStringLiteral("CondominioView"));
}

void TstMainWindow::botoesEscondidosPeloNivel()
{
    // Level 1 in pessoas and 3 elsewhere, so what disappears on the Pessoas screen is due to that
    // one module.
    entrarComo(QStringLiteral("caio"), niveis(3, {{QStringLiteral("pessoas"), 1}}));
    auto janela = novaJanela();
    // Builds a bare screen with one button that alters, one that excludes and one that does
    // neither. It is created without a parent: the window takes it in through exibirNaAreaConteudo
    // and destroys it when another screen replaces it.
    auto novaTela = []() {
        auto *tela = new TelaBase;
        auto *lay = new QHBoxLayout(tela);
        lay->addWidget(new QPushButton(QStringLiteral("Salvar"), tela));
        lay->addWidget(new QPushButton(QStringLiteral("Excluir"), tela));
        lay->addWidget(new QPushButton(QStringLiteral("Imprimir"), tela));
        return tela;
    };
    // Na tela de Pessoas, só ver: some o que altera e o que exclui
    janela->abrirTela(QStringLiteral("Pessoas"));
    TelaBase *tela = novaTela();
    janela->exibirNaAreaConteudo(tela);
    QVERIFY(!Interacao::botao(tela, QStringLiteral("Salvar"))->isVisible());
    QVERIFY(!Interacao::botao(tela, QStringLiteral("Excluir"))->isVisible());
    QVERIFY(Interacao::botao(tela, QStringLiteral("Imprimir"))->isVisible());
    // Numa legenda sem módulo (o início), nada se esconde
    janela->mostrarInicio();
    tela = novaTela();
    janela->exibirNaAreaConteudo(tela);
    QVERIFY(Interacao::botao(tela, QStringLiteral("Salvar"))->isVisible());
    QVERIFY(Interacao::botao(tela, QStringLiteral("Excluir"))->isVisible());
}

// The menu with nothing stored: on the right, sections open, Condomínio created but hidden until a
// condominium is active. The position checks compare x or y of widgets that share a parent, since
// those coordinates are relative to it.
void TstMainWindow::menuNovoBanco()
{
    auto janela = novaJanela();
    QCOMPARE(janela->posicaoMenu(), QStringLiteral("direita"));
    auto *area = janela->findChild<QScrollArea *>(QStringLiteral("areaMenu"));
    auto *conteudo = janela->findChild<QFrame *>(QStringLiteral("areaConteudo"));
    // A largura de partida, ou a que a legenda mais comprida pede
    QVERIFY(area->width() >= 210);
    QVERIFY(area->x() > conteudo->x());
    for (const QString &secao : {QStringLiteral("Cadastros"), QStringLiteral("Dia a dia"), QStringLiteral("Documentos")}) {
        QAbstractButton *c = entrada(janela.get(), QStringLiteral("▾ ") + secao);
        QVERIFY2(c, qPrintable(secao));
        QCOMPARE(c->toolTip(), QStringLiteral("Clique para fechar esta parte do menu (os itens dela ficam escondidos)"));
    }
    QVERIFY(!entrada(janela.get(), QStringLiteral("Condomínio"))->isVisible());
    QVERIFY(entrada(janela.get(), QStringLiteral("Repasses"))->isVisible());
    QCOMPARE(entrada(janela.get(), QStringLiteral("Contratos"))->toolTip(),
             QStringLiteral("Contratos de locação: valor, vencimento, reajuste, garantia"));
    // Sair closes the window and opens no screen, so it must not stay highlighted like an entry.
    QVERIFY(!entrada(janela.get(), QStringLiteral("Sair"))->isCheckable());
    // "Configurações" e "Sair" na ponta de baixo do menu lateral
    QVERIFY(entrada(janela.get(), QStringLiteral("Sair"))->y() > entrada(janela.get(), QStringLiteral("Configurações"))->y());
    QVERIFY(entrada(janela.get(), QStringLiteral("Configurações"))->y()
            > entrada(janela.get(), QStringLiteral("Informe para o IR"))->y());
}

void TstMainWindow::condominioApareceComCondominioAtivo()
{
    // Registered but inactive (ativo 0): the row alone must not bring the entry up.
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, ativo) VALUES (1, 'condominio', 'Ed. Sol', 0)"));
    auto janela = novaJanela();
    QVERIFY(!entrada(janela.get(), QStringLiteral("Condomínio"))->isVisible());

    janela->abrirTela(QStringLiteral("Imóveis"));
    auto *imoveis = qobject_cast<ImoveisListaView *>(janela->telaAtual());
    QVERIFY(imoveis);
    // Changing the row directly in the database tells the window nothing. The listaMudou signal
    // that follows is what makes it read the groups again and show the entry, without building the
    // menu anew from a second window.
    BancoTeste::exec(QStringLiteral("UPDATE grupos SET ativo = 1 WHERE id = 1"));
    emit imoveis->listaMudou();
    QVERIFY(entrada(janela.get(), QStringLiteral("Condomínio"))->isVisible());
}

// A tela do condomínio abre a ficha do grupo sem edição, na aba da cobrança das cotas
void TstMainWindow::fichaDoCondominioNaCobranca()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (1, 'condominio', 'Ed. Sol')"));
    auto janela = novaJanela();
    janela->abrirTela(QStringLiteral("Condomínio"));
    QVERIFY(janela->telaAtual());
    // A QVERIFY inside the callback returns from the callback alone. The flag turns true after the
    // last check there, so a dialog that did not open, or a check that stopped halfway, leaves it
    // false and fails the test outside.
    bool conferiu = false;
    Interacao::quandoModal<QDialog>([&conferiu](QDialog *dlg) {
        auto *ficha = dlg->findChild<ImoveisView *>();
        QVERIFY(ficha);
        QCOMPARE(ficha->modoAtual(), ImoveisView::Grupo);
        QCOMPARE(ficha->idDaFicha(), 1);
        QVERIFY(!ficha->emEdicao());
        bool naCobranca = false;
        // The form may hold several tab widgets, so the right one is picked by the title of its
        // second tab (index 1); it passes when that tab is also the current one.
        for (QTabWidget *abas : ficha->findChildren<QTabWidget *>())
            if (abas->count() > 1 && abas->tabText(1) == QStringLiteral("Cobrança das cotas"))
                naCobranca = abas->currentIndex() == 1;
        QVERIFY(naCobranca);
        conferiu = true;
        // Ends the modal dialog, so the click that opened it can return and the test can go on.
        dlg->reject();
    });
    Interacao::clicar(Interacao::botao(janela->telaAtual(), QStringLiteral("Regra de cobrança...")));
    QVERIFY(conferiu);
}

void TstMainWindow::secaoFechadaLembrada()
{
    {
        // The inner scope destroys this window at its end. The second window then has nothing to
        // go by except what was stored, like a new start of the program.
        auto janela = novaJanela();
        janela->abrirTela(QStringLiteral("Cobranças"));
        Interacao::clicar(cabecalho(janela.get(), QStringLiteral("Dia a dia")));
        QAbstractButton *c = cabecalho(janela.get(), QStringLiteral("Dia a dia"));
        QCOMPARE(c->text(), QStringLiteral("▸ Dia a dia"));
        QCOMPARE(c->toolTip(), QStringLiteral("Clique para abrir esta parte do menu"));
        // A closed section still shows the entry of the current screen: Cobranças stays while
        // Repasses and Lançamentos do mês, from the same section, go away. Cadastros is untouched,
        // so Contratos is visible.
        QVERIFY(entrada(janela.get(), QStringLiteral("Cobranças"))->isVisible());
        QVERIFY(!entrada(janela.get(), QStringLiteral("Repasses"))->isVisible());
        QVERIFY(!entrada(janela.get(), QStringLiteral("Lançamentos do mês"))->isVisible());
        QVERIFY(entrada(janela.get(), QStringLiteral("Contratos"))->isVisible());
        QCOMPARE(CfgApp::valor(QStringLiteral("menu_secoes_fechadas")), QStringLiteral("Dia a dia"));

        Interacao::clicar(cabecalho(janela.get(), QStringLiteral("Cadastros")));
        // The names are stored in one value separated by a vertical bar. They are compared as a
        // set so that the order in which sections were closed does not matter.
        const QStringList fechadas = CfgApp::valor(QStringLiteral("menu_secoes_fechadas")).split(QLatin1Char('|'));
        QCOMPARE(QSet<QString>(fechadas.cbegin(), fechadas.cend()),
                 (QSet<QString>{QStringLiteral("Dia a dia"), QStringLiteral("Cadastros")}));
        Interacao::clicar(cabecalho(janela.get(), QStringLiteral("Cadastros")));
        QCOMPARE(CfgApp::valor(QStringLiteral("menu_secoes_fechadas")), QStringLiteral("Dia a dia"));
    }
    removerTelasTrocadas();
    // Outra partida: a seção continua fechada; longe de Cobranças a entrada some também
    auto janela = novaJanela();
    QCOMPARE(cabecalho(janela.get(), QStringLiteral("Dia a dia"))->text(), QStringLiteral("▸ Dia a dia"));
    QVERIFY(!entrada(janela.get(), QStringLiteral("Cobranças"))->isVisible());
    Interacao::clicar(cabecalho(janela.get(), QStringLiteral("Dia a dia")));
    QVERIFY(entrada(janela.get(), QStringLiteral("Cobranças"))->isVisible());
    // The fallback "x" separates two cases that would otherwise look alike: an empty list that was
    // stored gives an empty text, while a key missing from the settings would give "x".
    QCOMPARE(CfgApp::valor(QStringLiteral("menu_secoes_fechadas"), QStringLiteral("x")), QString());
}

void TstMainWindow::menuHorizontal()
{
    // Stored before the window is built, since the position is read during construction.
    CfgApp::salvar(QStringLiteral("menu_posicao"), QStringLiteral("baixo"));
    auto janela = novaJanela();
    QCOMPARE(janela->posicaoMenu(), QStringLiteral("baixo"));
    auto *area = janela->findChild<QScrollArea *>(QStringLiteral("areaMenu"));
    auto *conteudo = janela->findChild<QFrame *>(QStringLiteral("areaConteudo"));
    QVERIFY(area->y() > conteudo->y());
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The horizontal menu uses shorter labels (Lançamentos, Informe IR, NFS-e), so the button is
    // searched by the short one, while the full name moves to the first line of the tooltip.
    auto *lancamentos = qobject_cast<QToolButton *>(entrada(janela.get(), QStringLiteral("Lançamentos")));
    QVERIFY(lancamentos);
    QCOMPARE(lancamentos->toolTip(),
             QStringLiteral("<b>Lançamentos do mês</b><br>Gerar o mês: aluguéis, condomínio, IPTU, água, luz e extras"));
    QCOMPARE(lancamentos->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(entrada(janela.get(), QStringLiteral("Informe IR")));
    QVERIFY(entrada(janela.get(), QStringLiteral("NFS-e")));
    QVERIFY(!entrada(janela.get(), QStringLiteral("Nota fiscal")));

    // Aqui "Configurações" abre a tela direto, que mantém a sua lista de assuntos
    Interacao::clicar(entrada(janela.get(), QStringLiteral("Configurações")));
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Configurações"));
    auto *cfg = qobject_cast<MeuCadastroView *>(janela->telaAtual());
    QVERIFY(cfg);
    // With the menu at the bottom there are no subject buttons, so the screen keeps its own list.
    // isHidden is asked instead of isVisible because it tells whether this widget itself was
    // hidden, whatever its parents do.
    QVERIFY(!cfg->findChild<QWidget *>(QStringLiteral("listaDeAssuntos"))->isHidden());
    QVERIFY(entrada(janela.get(), QStringLiteral("Configurações"))->isChecked());

    // Lançamentos pelo botão curto abre a tela da legenda inteira
    Interacao::clicar(lancamentos);
    // The short label must not leak into the window's state: the current name is the full one, the
    // same that abrirTela takes.
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Lançamentos do mês"));
    QVERIFY(lancamentos->isChecked());
}

void TstMainWindow::trocaDePosicaoMantemTela()
{
    CfgApp::salvar(QStringLiteral("menu_posicao"), QStringLiteral("esquerda"));
    auto janela = novaJanela();
    auto *area = janela->findChild<QScrollArea *>(QStringLiteral("areaMenu"));
    auto *conteudo = janela->findChild<QFrame *>(QStringLiteral("areaConteudo"));
    QVERIFY(area->x() < conteudo->x());
    janela->abrirTela(QStringLiteral("Contratos"));
    TelaBase *tela = janela->telaAtual();

    // Moves the menu of the running window without touching the settings. The menu widgets are
    // rebuilt as another kind of button, but the screen is kept: the pointer compared below is the
    // same object, so nothing typed in it would be lost.
    janela->mostrarMenuEm(QStringLiteral("baixo"));
    removerTelasTrocadas();
    QCOMPARE(janela->posicaoMenu(), QStringLiteral("baixo"));
    QCOMPARE(janela->telaAtual(), tela);
    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Contratos"));
    auto *contratos = qobject_cast<QToolButton *>(entrada(janela.get(), QStringLiteral("Contratos")));
    QVERIFY(contratos);
    QVERIFY(contratos->isChecked());
    // O menu antigo se foi: só um menu na janela, e nada foi guardado
    QCOMPARE(janela->findChildren<QScrollArea *>(QStringLiteral("areaMenu")).size(), 1);
    QCOMPARE(CfgApp::valor(QStringLiteral("menu_posicao")), QStringLiteral("esquerda"));
}

void TstMainWindow::posicaoDoMenu_data()
{
    // A null text stands for nothing stored. The last row, "Esquerda" with a capital, shows that
    // the match is exact: an unrecognised value falls back to the right and is not corrected.
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<QString>("posicao");
    QTest::newRow("nada guardado") << QString() << "direita";
    QTest::newRow("esquerda") << "esquerda" << "esquerda";
    QTest::newRow("cima") << "cima" << "cima";
    QTest::newRow("baixo") << "baixo" << "baixo";
    QTest::newRow("direita") << "direita" << "direita";
    QTest::newRow("outro valor") << "Esquerda" << "direita";
}

void TstMainWindow::posicaoDoMenu()
{
    QFETCH(QString, guardada);
    QFETCH(QString, posicao);
    // The null row skips saving, so the missing key itself is tested and not an empty stored
    // value.
    if (!guardada.isNull())
        CfgApp::salvar(QStringLiteral("menu_posicao"), guardada);
    QCOMPARE(MainWindow::posicaoDoMenu(), posicao);
}

void TstMainWindow::ligacoesDasConfiguracoes()
{
    auto janela = novaJanela();
    janela->abrirTela(QStringLiteral("Configurações"));
    auto *cfg = qobject_cast<MeuCadastroView *>(janela->telaAtual());
    QVERIFY(cfg);

    // A escolha muda o menu numa volta seguinte, sem guardar
    emit cfg->posicaoMenuEscolhida(QStringLiteral("esquerda"));
    // Right after the signal the menu is still where it was: the change is queued for a later turn
    // of the event loop. The next check spins the loop until it happens or times out.
    QCOMPARE(janela->posicaoMenu(), QStringLiteral("direita"));
    QTRY_COMPARE(janela->posicaoMenu(), QStringLiteral("esquerda"));
    QCOMPARE(CfgApp::valor(QStringLiteral("menu_posicao")), QString());

    // The second signal both stores and applies. The setting is already written when emit returns,
    // while the menu moves later, so the two are checked differently. Choosing alone, as above,
    // previews the position and leaves the setting empty.
    emit cfg->posicaoMenuSalva(QStringLiteral("cima"));
    QCOMPARE(CfgApp::valor(QStringLiteral("menu_posicao")), QStringLiteral("cima"));
    QTRY_COMPARE(janela->posicaoMenu(), QStringLiteral("cima"));
    QCOMPARE(janela->telaAtual(), cfg);

    // Themes follow the same split between choosing and saving, but are applied immediately: after
    // temaEscolhido the window is in the new theme with nothing stored, and after temaSalvo both
    // agree.
    emit cfg->temaEscolhido(QStringLiteral("ceu"));
    QCOMPARE(janela->temaAtual(), QStringLiteral("ceu"));
    QCOMPARE(CfgApp::tema(), QString());
    emit cfg->temaSalvo(QStringLiteral("oliva"));
    QCOMPARE(janela->temaAtual(), QStringLiteral("oliva"));
    QCOMPARE(CfgApp::tema(), QStringLiteral("oliva"));

    // Cadastro preenchido na tela: o ID aparece quando se sai dela
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, id_sistema) VALUES (1, 'TRV123456789')"));
    // Leaving the settings makes the status bar read the registration again, so the ID inserted
    // behind the screen's back shows up without a new window.
    janela->abrirTela(QStringLiteral("Pessoas"));
    removerTelasTrocadas();
    QCOMPARE(janela->findChild<QLabel *>(QStringLiteral("rotuloId"))->text(), QStringLiteral("ID Sistema: TRV123456789"));
}

void TstMainWindow::configuracoesNoMenuLateral()
{
    auto janela = novaJanela();
    const auto assuntos = MeuCadastroView::assuntos();
    // The test needs a first subject, another at index 2 and a last one, so the list must have at
    // least three.
    QVERIFY(assuntos.size() > 2);
    const QString primeiro = assuntos.first().second;
    const QString outro = assuntos.at(2).second;
    // Guards the loops below: with no button found they would pass without checking anything.
    QCOMPARE(botoesDeAssunto(janela.get()).size(), assuntos.size());
    for (QPushButton *b : botoesDeAssunto(janela.get()))
        QVERIFY(!b->isVisible());
    QAbstractButton *config = entrada(janela.get(), QStringLiteral("Configurações"));
    QCOMPARE(config->text(), QStringLiteral("Configurações  ▸"));
    QVERIFY(config->toolTip().startsWith(QStringLiteral("Clique para mostrar os assuntos das Configurações (")));

    // O primeiro clique abre a tela no primeiro assunto e desdobra os assuntos no menu
    Interacao::clicar(config);
    auto *cfg = qobject_cast<MeuCadastroView *>(janela->telaAtual());
    QVERIFY(cfg);
    QVERIFY(config->isChecked());
    QCOMPARE(config->text(), QStringLiteral("Configurações  ▾"));
    QCOMPARE(config->toolTip(), QStringLiteral("Clique para esconder os assuntos das Configurações"));
    QCOMPARE(cfg->assuntoAtual(), primeiro);
    // While the side menu shows the subjects, the screen's own list is hidden, so the same choice
    // is not offered twice.
    QVERIFY(cfg->findChild<QWidget *>(QStringLiteral("listaDeAssuntos"))->isHidden());
    for (QPushButton *b : botoesDeAssunto(janela.get())) {
        QVERIFY(b->isVisible());
        QCOMPARE(b->isChecked(), b->text() == primeiro);
    }

    // Um assunto, na mesma tela
    Interacao::clicar(assunto(janela.get(), outro));
    QCOMPARE(janela->telaAtual(), cfg);
    QCOMPARE(cfg->assuntoAtual(), outro);
    QVERIFY(assunto(janela.get(), outro)->isChecked());
    QVERIFY(!assunto(janela.get(), primeiro)->isChecked());

    // O segundo clique, já na tela, dobra os assuntos sem refazê-la
    Interacao::clicar(config);
    QCOMPARE(janela->telaAtual(), cfg);
    QVERIFY(config->isChecked());
    QCOMPARE(config->text(), QStringLiteral("Configurações  ▸"));
    for (QPushButton *b : botoesDeAssunto(janela.get()))
        QVERIFY(!b->isVisible());

    // De outra tela, "Configurações" volta no assunto escolhido por último
    janela->abrirTela(QStringLiteral("Pessoas"));
    // The subjects were folded by the previous click, so this one opens the screen and unfolds
    // them again. The screen is new, yet it returns to the subject chosen last and not to the
    // first.
    Interacao::clicar(config);
    cfg = qobject_cast<MeuCadastroView *>(janela->telaAtual());
    QVERIFY(cfg);
    QCOMPARE(cfg->assuntoAtual(), outro);

    // Assuntos à vista numa outra tela: nenhum marcado; um clique abre a tela nele
    janela->abrirTela(QStringLiteral("Pessoas"));
    for (QPushButton *b : botoesDeAssunto(janela.get())) {
        QVERIFY(b->isVisible());
        QVERIFY(!b->isChecked());
    }
    const QString ultimo = assuntos.last().second;
    Interacao::clicar(assunto(janela.get(), ultimo));
    cfg = qobject_cast<MeuCadastroView *>(janela->telaAtual());
    QVERIFY(cfg);
    QCOMPARE(cfg->assuntoAtual(), ultimo);
    QVERIFY(assunto(janela.get(), ultimo)->isChecked());

    // Menu em baixo: a tela volta a mostrar a sua lista; de volta ao lado, o menu a substitui
    janela->mostrarMenuEm(QStringLiteral("baixo"));
    removerTelasTrocadas();
    // The current screen has to follow a menu move while it stays open: its list returns when the
    // subject buttons disappear and hides again when the menu goes back to the side, with the last
    // subject still marked.
    QVERIFY(!cfg->findChild<QWidget *>(QStringLiteral("listaDeAssuntos"))->isHidden());
    QVERIFY(botoesDeAssunto(janela.get()).isEmpty());
    janela->mostrarMenuEm(QStringLiteral("esquerda"));
    removerTelasTrocadas();
    QVERIFY(cfg->findChild<QWidget *>(QStringLiteral("listaDeAssuntos"))->isHidden());
    QVERIFY(assunto(janela.get(), ultimo)->isVisible());
    QVERIFY(assunto(janela.get(), ultimo)->isChecked());
}

void TstMainWindow::idSistema()
{
    // The ID is stored with spaces around it on purpose: the label, the property and the clipboard
    // must all get the trimmed text, K7X2ABCD.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, id_sistema) VALUES (1, '  K7X2ABCD  ')"));
    auto janela = novaJanela();
    auto *rotulo = janela->findChild<QLabel *>(QStringLiteral("rotuloId"));
    auto *copiar = janela->findChild<QToolButton *>(QStringLiteral("botaoCopiarId"));
    QCOMPARE(rotulo->text(), QStringLiteral("ID Sistema: K7X2ABCD"));
    QCOMPARE(rotulo->toolTip(), QStringLiteral("A identificação deste tarvelo (para o suporte e para recuperar o backup)"));
    QCOMPARE(rotulo->property("idSistema").toString(), QStringLiteral("K7X2ABCD"));
    QVERIFY(copiar->isVisible());
    // Emptied first, so that text left from before cannot make the comparison pass.
    QGuiApplication::clipboard()->clear();
    Interacao::clicar(copiar);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("K7X2ABCD"));

    // An ID made of spaces counts as missing once trimmed, so the label returns to the pending
    // text and the copy button hides. atualizarSituacao is called because the window does not
    // notice a change made straight in the database.
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET id_sistema = '   '"));
    janela->atualizarSituacao();
    QCOMPARE(rotulo->text(), QStringLiteral("ID Sistema: (cadastro pendente)"));
    QCOMPARE(rotulo->toolTip(), QStringLiteral("O ID nasce ao preencher o cadastro em Configurações"));
    QVERIFY(!copiar->isVisible());
}

void TstMainWindow::ordemDaBarraDeStatus()
{
    auto janela = novaJanela();
    const QStringList nomes = {QStringLiteral("botaoVersaoNova"), QStringLiteral("rotuloVersao"),
                               QStringLiteral("botaoTema"),       QStringLiteral("rotuloId"),
                               QStringLiteral("botaoCopiarId"),   QStringLiteral("botaoRede")};
    QList<QWidget *> widgets;
    for (const QString &nome : nomes) {
        auto *w = janela->statusBar()->findChild<QWidget *>(nome);
        QVERIFY2(w, qPrintable(nome));
        // Some of these widgets start hidden, and a hidden widget takes no place in the layout.
        // They are all shown and the events processed before positions are compared.
        w->show();
        widgets.append(w);
    }
    QApplication::processEvents();
    // Compares neighbours, each one strictly to the left of the next, which is enough to fix the
    // whole order.
    for (int i = 1; i < widgets.size(); ++i)
        QVERIFY2(widgets.at(i - 1)->x() < widgets.at(i)->x(), qPrintable(nomes.at(i)));
    auto *pasta = janela->statusBar()->findChild<QWidget *>(QStringLiteral("rotuloPastaDeDados"));
    QVERIFY(pasta->x() < widgets.first()->x());
    auto *tema = qobject_cast<QPushButton *>(widgets.at(2));
    QCOMPARE(tema->text(), QStringLiteral("🎨"));
    QCOMPARE(tema->toolTip(), QStringLiteral("Trocar o tema (cores)"));
}

void TstMainWindow::temaDaVoltaCompleta()
{
    CfgApp::salvarTema(QStringLiteral("praia"));
    auto janela = novaJanela();
    QCOMPARE(janela->temaAtual(), QStringLiteral("praia"));
    auto *botao = janela->findChild<QPushButton *>(QStringLiteral("botaoTema"));
    // The order of one full turn starting from praia, which is number 14 of 15: the first click
    // gives doce (15), the second wraps round to verde_agua (1), and the fifteenth is back at
    // praia.
    const QStringList esperado = {"doce",    "verde_agua", "terracota",      "lavanda",  "ardosia",
                                  "rose",    "oliva",      "ceu",            "grafite",  "alto_contraste",
                                  "carnaval", "gibi",      "terminal",       "festa_junina", "praia"};
    QSet<QString> mensagens;
    for (const QString &tema : esperado) {
        Interacao::clicar(botao);
        QCOMPARE(janela->temaAtual(), tema);
        // The button stores the theme on the click itself, unlike a choice made on the settings
        // page, which waits for saving.
        QCOMPARE(CfgApp::tema(), tema);
        mensagens.insert(janela->statusBar()->currentMessage());
    }
    // Fifteen different messages for fifteen clicks: a repeated name or number would make the set
    // smaller.
    QCOMPARE(mensagens.size(), 15);
    QVERIFY(mensagens.contains(QStringLiteral("Tema: Verde-água (1 de 15)")));
    QVERIFY(mensagens.contains(QStringLiteral("Tema: Doce (15 de 15)")));
    QCOMPARE(janela->statusBar()->currentMessage(), QStringLiteral("Tema: Praia (14 de 15)"));
    QCOMPARE(janela->findChild<QFrame *>(QStringLiteral("areaConteudo"))->styleSheet(),
             QStringLiteral("QFrame#areaConteudo { background-color: #d7eef6; }"));
    // Os botões do menu com a cor de texto do tema, e a barra de status com o texto nos botões
    QVERIFY(entrada(janela.get(), QStringLiteral("Pessoas"))->styleSheet().contains(QStringLiteral("color: #1f3b4d;")));
    // Colours are checked in three places because the theme reaches them by different ways: the
    // style sheet of the menu buttons, the palette of the status bar and the palette of the
    // application.
    QCOMPARE(janela->statusBar()->palette().color(QPalette::ButtonText), QColor(QStringLiteral("#1F3B4D")));
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#FBF4E4")));
}

void TstMainWindow::temaGuardadoInvalidoViraPadrao()
{
    // An unknown theme falls back to the default for display only. The stored value stays as it
    // was, as the last check shows, since starting the program is not a choice made by the user.
    CfgApp::salvarTema(QStringLiteral("neon"));
    auto janela = novaJanela();
    QCOMPARE(janela->temaAtual(), QStringLiteral("verde_agua"));
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#EAF6F3")));
    QVERIFY(entrada(janela.get(), QStringLiteral("Início"))->styleSheet().contains(QStringLiteral("color: #2f3e3a;")));
    QCOMPARE(CfgApp::tema(), QStringLiteral("neon"));
}

void TstMainWindow::aparenciaAcompanhaOBotaoDoTema()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imobiliária')"));
    // Starts at ceu, so the button's next two themes are grafite and alto_contraste, which the
    // checks below expect in that order.
    CfgApp::salvarTema(QStringLiteral("ceu"));
    auto janela = novaJanela();
    janela->abrirAssuntoConfig(QStringLiteral("Aparência"));
    auto *tela = qobject_cast<MeuCadastroView *>(janela->telaAtual());
    QVERIFY(tela);
    QCOMPARE(tela->assuntoAtual(), QStringLiteral("Aparência"));
    auto *campoTema = tela->findChild<QComboBox *>(QStringLiteral("campoTema"));
    auto *botao = janela->findChild<QPushButton *>(QStringLiteral("botaoTema"));
    QCOMPARE(campoTema->currentData().toString(), QStringLiteral("ceu"));

    // Ficha travada: a página mostra o tema que o botão acabou de guardar
    Interacao::clicar(botao);
    QCOMPARE(janela->temaAtual(), QStringLiteral("grafite"));
    QCOMPARE(campoTema->currentData().toString(), QStringLiteral("grafite"));

    // Ficha aberta sem mudanças: acompanha também, e isso não conta como mudança a salvar
    Interacao::clicar(Interacao::botao(tela, QStringLiteral("Alterar"), true));
    QVERIFY(!tela->travado());
    // The page follows the button even with the form unlocked, and the followed value becomes the
    // new reference: nothing counts as changed and Salvar stays disabled.
    Interacao::clicar(botao);
    QCOMPARE(campoTema->currentData().toString(), QStringLiteral("alto_contraste"));
    QVERIFY(!tela->temMudancas());
    QVERIFY(!Interacao::botao(tela, QStringLiteral("Salvar"), true)->isEnabled());
    // Salvar depois guarda o que a página mostra, não o tema de antes
    Interacao::clicar(Interacao::botao(tela, QStringLiteral("Cancelar"), true));
    QCOMPARE(janela->temaAtual(), QStringLiteral("alto_contraste"));
    QCOMPARE(CfgApp::tema(), QStringLiteral("alto_contraste"));
}

void TstMainWindow::timers()
{
    auto janela = novaJanela();
    // Intervals in milliseconds: 300000 is 5 minutes, 1800000 is 30 minutes and 21600000 is 6
    // hours.
    const QList<QPair<QString, int>> esperados = {{QStringLiteral("timerPix"), 300000},
                                                  {QStringLiteral("timerAvisos"), 1800000},
                                                  {QStringLiteral("timerChecagemAvisos"), 300000},
                                                  {QStringLiteral("timerBackupNuvem"), 21600000}};
    for (const auto &e : esperados) {
        // Searches direct children of the window only, so a timer with the same name inside some
        // screen cannot be taken for it.
        auto *t = janela->findChild<QTimer *>(e.first, Qt::FindDirectChildrenOnly);
        QVERIFY2(t, qPrintable(e.first));
        QCOMPARE(t->interval(), e.second);
        QVERIFY(t->isActive());
        QVERIFY(!t->isSingleShot());
        // A primeira vez é um intervalo depois da construção
        QVERIFY(t->remainingTime() > e.second - 5000);
    }
}

// O envio das 6 horas anda fora da linha da janela enquanto o usuário trabalha: o passo aparece na barra de
// status e some quando o envio termina
void TstMainWindow::backupAutomaticoMostraOPasso()
{
    // The backup has several preconditions, and all are set before the window exists: a
    // registration with the backup switched on, an access token, a key kept in the vault and an
    // account on the fake service with the same ID and key.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, id_sistema, backup_nuvem_ativo, "
                                            "backup_chaveiro_versao) VALUES (1, 'Imobiliária Farol', 'FAROL1234567', 1, 1)")));
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [] { return QStringLiteral("token-farol"); },
        [](const QString &, QString *) { return true; });
    // Drops a token that may be remembered in the process from an earlier test, so that the one
    // configured here is read.
    TokenNoCofre::esquecer();
    QString guardada;
    // A vault held in one local variable, so the test does not touch the system's own. Both
    // functions capture it by reference, so they must be removed with an empty AcessoAoCofre
    // before the variable goes out of scope, which the last statement does.
    BackupNuvem::AcessoAoCofre cofre;
    cofre.ler = [&guardada](const QString &, const QString &, QString *valor) {
        if (guardada.isEmpty())
            return Cofre::Leitura::NaoEncontrado;
        *valor = guardada;
        return Cofre::Leitura::Encontrado;
    };
    cofre.gravar = [&guardada](const QString &, const QString &, const QString &valor, bool *semCofre) {
        // The flag pointer may be null, so it is written only when the caller asked for it.
        if (semCofre)
            *semCofre = false;
        guardada = valor;
        return true;
    };
    BackupNuvem::usarCofre(cofre);
    const QByteArray chave(32, 'k');
    QVERIFY(BackupNuvem::gravarChaveDados(chave));
    FakeWebApi api;
    api.usarComoApi();
    FakeBackup servico(api);
    servico.criarConta(QStringLiteral("FAROL1234567"), QStringLiteral("senha do farol"), chave, "token-farol");

    auto janela = novaJanela();
    auto *rotulo = janela->statusBar()->findChild<QLabel *>(QStringLiteral("rotuloBackupNuvem"));
    QVERIFY(rotulo);
    QVERIFY(!rotulo->isVisible());
    {
        // Holds the background work at this step. Without the hold the step could pass before the
        // test reads the label, and the text comparison would depend on timing.
        TravaDeFundo trava(QStringLiteral("Compactando e cifrando"));
        // As 6 horas passam já (uma vez só)
        auto *seisHoras = janela->findChild<QTimer *>(QStringLiteral("timerBackupNuvem"), Qt::FindDirectChildrenOnly);
        // Single shot is set before the start, because with an interval of 1 ms a repeating timer
        // would keep asking for new backups during the test.
        seisHoras->setSingleShot(true);
        seisHoras->start(1);
        QVERIFY(trava.esperarChegar());
        QTRY_COMPARE(rotulo->text(), QStringLiteral("☁️ Backup na nuvem: Compactando e cifrando... 0%"));
        QVERIFY(rotulo->isVisible());
        trava.soltar();
        // The label goes away when the sending ends, so waiting for it also waits for the
        // background work; the count of versions on the service is read after that.
        QTRY_VERIFY_WITH_TIMEOUT(!rotulo->isVisible(), 30000);
    }
    QCOMPARE(servico.contas[QStringLiteral("FAROL1234567")].versoes.size(), 1);
    // A janela fecha (a entrada e a saída de quem usa registradas) sem mandar de novo: nada mudou desde o envio
    Atividades::iniciarSessao(QStringLiteral("farol"), QStringLiteral("farol"));
    // Clears the requests of the first sending, so the empty list checked after closing refers to
    // the closing alone. The session rows written on entry and exit do not count as a change worth
    // sending.
    api.limparPedidos();
    QVERIFY(janela->close());
    QCOMPARE(servico.contas[QStringLiteral("FAROL1234567")].versoes.size(), 1);
    QVERIFY(api.pedidos().isEmpty());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'saiu'")), 1);
    BackupNuvem::usarCofre({});
}

void TstMainWindow::textoAlteracoes_data()
{
    QTest::addColumn<int>("quantos");
    QTest::addColumn<QString>("final");
    // Ten items are listed at most: with 12, the text goes up to t10 and adds "... e mais 2.";
    // with exactly 10 there is no such line. The last row starts its expected ending at the
    // heading, to show that a single item has nothing else around it.
    QTest::newRow("12 textos") << 12 << "\n• t10\n... e mais 2.\n\nSe o certo era o outro valor, é só alterar de novo.";
    QTest::newRow("10 textos") << 10 << "\n• t10\n\nSe o certo era o outro valor, é só alterar de novo.";
    QTest::newRow("1 texto") << 1
                             << "último):\n\n• t1\n\nSe o certo era o outro valor, é só alterar de novo.";
}

void TstMainWindow::textoAlteracoes()
{
    QFETCH(int, quantos);
    QFETCH(QString, final);
    QStringList avisos;
    for (int i = 1; i <= quantos; ++i)
        avisos << QStringLiteral("t%1").arg(i);
    const QString texto = MainWindow::textoAlteracoesSubstituidas(avisos);
    QVERIFY(texto.startsWith(QStringLiteral("Ao juntar os dados com os outros computadores da rede (quando um mesmo "
                                            "dado é mudado em dois computadores, vale o que sincronizou por último):\n\n• t1")));
    QVERIFY2(texto.endsWith(final), qPrintable(texto));
    // Holds for the three rows: with 12 items t11 is cut, and with 10 or 1 it does not exist.
    QVERIFY(!texto.contains(QStringLiteral("t11")));
}

void TstMainWindow::textoEventos()
{
    QStringList avisos;
    // Twenty events go in and the first fifteen come out. The whole text is compared, so it also
    // shows that, unlike the replaced changes, this one has no line saying how many were left out.
    for (int i = 1; i <= 20; ++i)
        avisos << QStringLiteral("e%1").arg(i);
    const QString texto = MainWindow::textoEventosDaRede(avisos);
    QStringList primeiros;
    for (int i = 1; i <= 15; ++i)
        primeiros << QStringLiteral("e%1").arg(i);
    QCOMPARE(texto, QStringLiteral("Na administração da rede:\n\n• ") + primeiros.join(QStringLiteral("\n• "))
                        + QStringLiteral("\n\nO histórico completo fica em Configurações → Meu Cadastro → Rede → Histórico."));
}

void TstMainWindow::textoBaixas_data()
{
    QTest::addColumn<int>("quantidade");
    QTest::addColumn<bool>("teste");
    QTest::addColumn<QStringList>("detalhes");
    QTest::addColumn<QString>("texto");
    // The rows cover the singular and plural wording and the mark added when the payments are test
    // ones. The details go in as they come, one per line.
    QTest::newRow("um") << 1 << false << QStringList{"Ana: R$ 1.200,00"}
                        << "✅ 1 PIX recebido com baixa automática:\n\nAna: R$ 1.200,00\n\nJá está em Cobranças → Recebidos.";
    QTest::newRow("três com teste") << 3 << true << QStringList{"a", "b", "c"}
                                    << "✅ 3 PIX recebidos com baixa automática (TESTE):\n\na\nb\nc\n\nJá está em Cobranças → "
                                       "Recebidos.";
}

void TstMainWindow::textoBaixas()
{
    QFETCH(int, quantidade);
    QFETCH(bool, teste);
    QFETCH(QStringList, detalhes);
    QFETCH(QString, texto);
    QCOMPARE(MainWindow::textoBaixasFeitas(quantidade, teste, detalhes), texto);
}

// Os avisos das tarefas de fundo (PIX e rede) nunca abrem uma caixa sozinhos: esperam na barra de status, com o
// título inteiro, e o clique do usuário abre a caixa de sempre (a do PIX modal na janela, as da rede soltas)
void TstMainWindow::avisosAparecem()
{
    auto janela = novaJanela();
    AvisosNaBarra *barra = janela->avisosNaBarra();
    QVERIFY(barra);
    QVERIFY(!barra->isVisible());
    // A button that does not take the focus cannot pull the keyboard away from the field in which
    // the user is typing, neither when it appears nor when it is clicked.
    QCOMPARE(barra->focusPolicy(), Qt::NoFocus);

    // The signals are emitted directly on the shared notifiers, so the window's reaction is tested
    // without any network or payment search.
    emit RecebimentosSync::notificador()->baixasFeitas(1, false, {QStringLiteral("Ana: R$ 10,00")});
    QApplication::processEvents();
    QVERIFY(caixasAbertas(janela.get()).isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(barra->isVisible());
    QCOMPARE(barra->text(), QStringLiteral("🔔 PIX recebido"));
    // These boxes are shown without blocking, so the click returns with the box open and the test
    // can inspect it, with no answer scheduled beforehand.
    QTest::mouseClick(barra, Qt::LeftButton);
    auto abertas = caixasAbertas(janela.get());
    QCOMPARE(abertas.size(), 1);
    QCOMPARE(abertas.first()->windowTitle(), QStringLiteral("PIX recebido"));
    QCOMPARE(abertas.first()->text(), MainWindow::textoBaixasFeitas(1, false, {QStringLiteral("Ana: R$ 10,00")}));
    QCOMPARE(abertas.first()->icon(), QMessageBox::Information);
    QCOMPARE(abertas.first()->windowModality(), Qt::WindowModal);
    // The box deletes itself when closed. The check further down that the window has no message
    // box left relies on it.
    QVERIFY(abertas.first()->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!barra->isVisible());
    fecharCaixas(janela.get());

    emit RecebimentosSync::notificador()->aviso(QStringLiteral("Um PIX sem lançamento em aberto."));
    QApplication::processEvents();
    QVERIFY(caixasAbertas(janela.get()).isEmpty());
    QCOMPARE(barra->text(), QStringLiteral("🔔 PIX: confira"));
    QTest::mouseClick(barra, Qt::LeftButton);
    abertas = caixasAbertas(janela.get());
    QCOMPARE(abertas.size(), 1);
    QCOMPARE(abertas.first()->windowTitle(), QStringLiteral("PIX: confira"));
    QCOMPARE(abertas.first()->icon(), QMessageBox::Warning);
    QCOMPARE(abertas.first()->text(), QStringLiteral("Um PIX sem lançamento em aberto."));
    fecharCaixas(janela.get());

    // Dois na fila: o mais antigo primeiro, o botão diz quantos esperam depois dele
    emit SyncRede::instancia().alteracoesSubstituidas({QStringLiteral("Pessoa Ana: telefone")});
    emit SyncRede::instancia().eventosDaRede({QStringLiteral("Entrou o computador Vendas.")});
    QApplication::processEvents();
    QVERIFY(caixasAbertas(janela.get()).isEmpty());
    QCOMPARE(barra->text(), QStringLiteral("🔔 Rede: confira estes dados (e mais 1)"));
    QCOMPARE(barra->titulos(), (QStringList{QStringLiteral("Rede: confira estes dados"), QStringLiteral("Rede: o que mudou")}));
    QTest::mouseClick(barra, Qt::LeftButton);
    QCOMPARE(barra->text(), QStringLiteral("🔔 Rede: o que mudou"));
    QTest::mouseClick(barra, Qt::LeftButton);
    QVERIFY(!barra->isVisible());
    abertas = caixasAbertas(janela.get());
    QCOMPARE(abertas.size(), 2);
    for (QMessageBox *c : abertas)
        QCOMPARE(c->windowModality(), Qt::NonModal);
    QSet<QString> titulos;
    // Compared as a set, because the order in which findChildren gives the two boxes is not what
    // is being tested.
    for (QMessageBox *c : abertas)
        titulos.insert(c->windowTitle());
    QCOMPARE(titulos, (QSet<QString>{QStringLiteral("Rede: confira estes dados"), QStringLiteral("Rede: o que mudou")}));
    fecharCaixas(janela.get());
    QVERIFY(janela->findChildren<QMessageBox *>().isEmpty());

    // O pedido de outro computador para entrar na rede também espera o clique
    emit SyncRede::instancia().pedidoDeEntrada(QStringLiteral("p-1"), QStringLiteral("Vendas"), QByteArray(32, 'k'),
                                                QString());
    QApplication::processEvents();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(barra->text(), QStringLiteral("🔔 Pedido para entrar na rede"));
    QString pergunta;
    // Unlike the earlier notices, this box blocks until it is answered, so the answer is scheduled
    // before the click.
    Interacao::quandoModal(QStringLiteral("Pedido para entrar na rede"), [&pergunta](QWidget *w) {
        auto *c = static_cast<QMessageBox *>(w);
        pergunta = c->text();
        Interacao::clicar(Interacao::botao(c, QStringLiteral("Decidir depois")));
    });
    QTest::mouseClick(barra, Qt::LeftButton);
    QVERIFY2(pergunta.contains(QStringLiteral("quer entrar na rede da imobiliária")), qPrintable(pergunta));
    QVERIFY(!barra->isVisible());

    // A gravação que fica só neste computador é dita na barra de status, sem caixa por cima do trabalho
    const QString soAqui = QStringLiteral("Salvo só neste computador: ele foi tirado da rede (revogado), e o que se salva aqui "
                                          "não vai para os outros computadores.");
    emit SyncRede::instancia().salvoSoNesteComputador(soAqui);
    QApplication::processEvents();
    QCOMPARE(janela->statusBar()->currentMessage(), soAqui);
    QVERIFY(caixasAbertas(janela.get()).isEmpty());
}

// A checagem dos avisos que não saíram chega no meio do trabalho: nenhuma caixa toma o clique nem as teclas do
// usuário; a oferta espera na barra de status com o título inteiro, e o clique nela abre a caixa de sempre
void TstMainWindow::checagemDosAvisosNaoTomaOClique()
{
    // The clock is stopped so that the due dates below keep their distance from today: one charge
    // falls due in two days and the other is five days late, and each gives one unsent notice.
    AvisosTelas::pararRelogio(QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
    // The mark of the day's check lives in QSettings, outside the test database, so init does not
    // clear it. Left in place, it could make the check believe it had already run.
    QSettings().remove(QStringLiteral("avisos/checagem_dia"));
    // Runs on leaving the function, even when a failed check returns early, so the next tests find
    // the real clock and no mark.
    const auto relogio = qScopeGuard([] {
        AvisosTelas::relogioDoSistema();
        QSettings().remove(QStringLiteral("avisos/checagem_dia"));
    });
    const int ana = AvisosTelas::pessoa(QStringLiteral("Ana"), QStringLiteral("ana@exemplo.com"), QStringLiteral("(11) 98888-7777"));
    AvisosTelas::lancamento(ana, 1, QStringLiteral("2025-03"), QDate(2025, 3, 12), 1500.0);
    const int bruno = AvisosTelas::pessoa(QStringLiteral("Bruno"), QStringLiteral("bruno@exemplo.com"), QString());
    AvisosTelas::lancamento(bruno, 2, QStringLiteral("2025-03"), QDate(2025, 3, 5), 800.5);

    auto janela = novaJanela();
    QApplication::setActiveWindow(janela.get());
    // Focus and key checks make sense only in the active window, so the test waits for it before
    // touching the field.
    QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    janela->abrirTela(QStringLiteral("Pessoas"));
    removerTelasTrocadas();
    auto *busca = janela->telaAtual()->findChild<QLineEdit *>();
    QVERIFY(busca);
    busca->setFocus();
    Interacao::digitar(busca, QStringLiteral("An"));

    // A checagem das 5 em 5 minutos roda agora; uma caixa que abrisse sozinha é anotada (e fechada)
    auto *timer = janela->findChild<QTimer *>(QStringLiteral("timerChecagemAvisos"), Qt::FindDirectChildrenOnly);
    QVERIFY(timer);
    Interacao::CaixaLida sozinha;
    // A watcher for a box that should not appear: it looks for 1000 ms, and if one opens it is
    // noted and closed, so the test fails with a message and does not hang. The wait further down
    // lasts 1200 ms to outlive it.
    Interacao::responderCaixaSeAparecer(QStringLiteral("Agora não"), &sozinha, 1000);
    // Interval 0 makes the real timer fire on the next turn of the loop, and the normal 5 minutes
    // are put back right after. It may fire several times within the 50 ms, but the mark of the
    // day lets only the first one make the offer.
    timer->start(0);
    QTest::qWait(50);
    timer->start(300000);
    Interacao::esperar([&sozinha]() { return sozinha.apareceu; }, 1200); // além do prazo do vigia
    QVERIFY2(!sozinha.apareceu, qPrintable(QStringLiteral("a caixa \"%1\" abriu sozinha").arg(sozinha.titulo)));
    // Proves that the check really ran; without it, the absence of a box could simply mean that
    // nothing had happened.
    QCOMPARE(QSettings().value(QStringLiteral("avisos/checagem_dia")).toString(), QStringLiteral("2025-03-10"));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(caixasAbertas(janela.get()).isEmpty());
    // O usuário segue digitando e clicando na tela: tudo chega lá
    Interacao::digitar(busca, QStringLiteral("a"));
    // "An" was typed before the check and "a" after it; "Ana" in the same field shows that no key
    // was lost or diverted.
    QCOMPARE(busca->text(), QStringLiteral("Ana"));
    QTest::mouseClick(busca, Qt::LeftButton, {}, QPoint(2, busca->height() / 2));
    QVERIFY(busca->hasFocus());
    QVERIFY(!QApplication::activeModalWidget());

    AvisosNaBarra *barra = janela->avisosNaBarra();
    QVERIFY(barra->isVisible());
    QCOMPARE(barra->text(), QStringLiteral("🔔 Avisos aos inquilinos e condôminos"));
    const QRect naBarra(barra->mapTo(janela.get(), QPoint(0, 0)), barra->size());
    QVERIFY(janela->rect().contains(naBarra));
    // The text must fit in the inner width of the button, so that the title is read whole and not
    // cut.
    QCOMPARE(barra->fontMetrics().horizontalAdvance(barra->text()) <= barra->contentsRect().width(), true);

    QString titulo, texto;
    int largura = 0;
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
        titulo = c->windowTitle();
        texto = c->text();
        largura = c->width();
        Interacao::clicar(Interacao::botao(c, QStringLiteral("Agora não")));
    });
    QTest::mouseClick(barra, Qt::LeftButton);
    QCOMPARE(titulo, QStringLiteral("Avisos aos inquilinos e condôminos"));
    QCOMPARE(texto, QStringLiteral("2 avisos não foram enviados."));
    // Measures the title in the bold font of a title bar and asks for 150 px beyond it, so the box
    // must be wide enough for its title and not just for its short text.
    QFont fonte = QApplication::font("QMdiSubWindowTitleBar");
    fonte.setBold(true);
    QVERIFY2(largura >= QFontMetrics(fonte).horizontalAdvance(titulo) + 150, qPrintable(QString::number(largura)));
    QVERIFY(!barra->isVisible());
    // No mesmo dia a checagem não oferece de novo
    timer->start(0);
    QTest::qWait(50);
    timer->start(300000);
    QVERIFY(!barra->isVisible());
}

void TstMainWindow::buscaSozinhaDaTelaNaoTomaOClique_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("chamados do portal") << "Chamados" << "Portal" << "1 chamado(s) novo(s) pelo portal.";
    QTest::newRow("interessados do site") << "Interessados" << "Interessados" << "1 interessado(s) novo(s) do site.";
}

// A busca que a tela faz sozinha ao abrir (os chamados do portal, os interessados do site) responde enquanto o
// usuário já digita na tela: o que ela trouxe espera na barra de status, nenhuma caixa toma as teclas
void TstMainWindow::buscaSozinhaDaTelaNaoTomaOClique()
{
    QFETCH(QString, tela);
    QFETCH(QString, titulo);
    QFETCH(QString, texto);
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
    TokenNoCofre::esquecer();
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                            "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '20')")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (4, 'Daniel Rocha')")));
    // Both services are declared before the window, so they are destroyed after it and are still
    // there for a request made while the window closes.
    FakeChamados portal;
    FakeCrm site;
    // Gives the two rows one common condition. Each service is asked whether the program has
    // confirmed what it received, which happens after the search has brought it in.
    std::function<bool()> chegou;
    if (tela == QLatin1String("Chamados")) {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO portal_acessos (id_acesso, papel, id_pessoa, revogado) VALUES "
                                                "('A', 'inquilino', 4, 0)")));
        // The event refers to property 10 and to the access of person 4, both inserted above, so
        // the new ticket has something to be attached to.
        portal.evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", "P1"}, {"id_imovel", 10}, {"descricao", "goteira"}});
        chegou = [&portal]() { return !portal.confirmados.isEmpty(); };
    } else {
        site.usarComoApi();
        site.acrescentar({{QStringLiteral("id"), QStringLiteral("w1")}, {QStringLiteral("nome"), QStringLiteral("Do site")},
                          {QStringLiteral("email"), QStringLiteral("site@exemplo.com")}});
        // The search on the site depends on this setting, so it is saved before the screen opens.
        QVERIFY(CfgApp::salvar(QStringLiteral("anuncio_formularios"), QStringLiteral("1")));
        chegou = [&site]() { return !site.confirmacoes().isEmpty(); };
    }

    auto janela = novaJanela();
    QApplication::setActiveWindow(janela.get());
    QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    Interacao::CaixaLida sozinha;
    // The watcher starts before the screen opens, because the search starts with it. It looks for
    // 1500 ms and the later wait lasts 1600, so a late box would still be caught.
    Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &sozinha, 1500);
    janela->abrirTela(tela);
    removerTelasTrocadas();
    // O usuário já está na lista da tela
    QAbstractItemView *lista = Interacao::maiorLista(janela->telaAtual());
    QVERIFY(lista);
    // Clicks near the top left corner of the list's viewport to give it the focus, as a user
    // already at work would. The same list must still have it after the answer arrives.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(lista->hasFocus());
    QVERIFY(Interacao::esperar(chegou, 20000));
    Interacao::esperar([&sozinha]() { return sozinha.apareceu; }, 1600); // além do prazo do vigia
    QVERIFY2(!sozinha.apareceu, qPrintable(QStringLiteral("a caixa \"%1\" abriu sozinha").arg(sozinha.titulo)));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(lista));
    // A lista já tem o que a busca trouxe
    QCOMPARE(lista->model()->rowCount(), 1);

    AvisosNaBarra *barra = janela->avisosNaBarra();
    QVERIFY(barra->isVisible());
    QCOMPARE(barra->titulos(), QStringList{titulo});
    QVERIFY(caixasAbertas(janela.get()).isEmpty());
    // O clique do usuário no botão abre o aviso com o texto de sempre
    QTest::mouseClick(barra, Qt::LeftButton);
    // Waits for the box and does not read it at once, since it may open in a later turn of the
    // event loop after the click.
    QVERIFY(Interacao::esperar([&janela]() { return caixasAbertas(janela.get()).size() == 1; }));
    QMessageBox *caixa = caixasAbertas(janela.get()).constFirst();
    QCOMPARE(caixa->windowTitle(), titulo);
    QCOMPARE(caixa->text(), texto);
    fecharCaixas(janela.get());
}

void TstMainWindow::tamanhoAoRedimensionar()
{
    auto janela = novaJanela();
    // The window must be exposed first, so that its initial size event is over and does not mix
    // with the resize made below.
    QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
    // O primeiro tamanho, ao aparecer, não mostra nada
    QVERIFY(!janela->findChild<QLabel *>(QStringLiteral("avisoTamanho")));

    janela->resize(1000, 700);
    // The label does not exist until the first resize by the user, so it is looked up again until
    // it appears, and the pointer is taken afterwards.
    QTRY_VERIFY(janela->findChild<QLabel *>(QStringLiteral("avisoTamanho")));
    auto *aviso = janela->findChild<QLabel *>(QStringLiteral("avisoTamanho"));
    // Compares with the size the window really has, not with the 1000 × 700 requested, since a
    // minimum size may change it.
    QTRY_COMPARE(aviso->text(), QStringLiteral("%1 × %2").arg(janela->width()).arg(janela->height()));
    QVERIFY(aviso->isVisible());
    // The label sits over the middle of the window, so clicks have to pass through it to the
    // screen below.
    QVERIFY(aviso->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Centred with integer division: a label 101 px wide in a window of 1000 would be at x = 449.
    QCOMPARE(aviso->x(), (janela->width() - aviso->width()) / 2);
    QCOMPARE(aviso->y(), (janela->height() - aviso->height()) / 2);
    QTRY_VERIFY_WITH_TIMEOUT(!aviso->isVisible(), 3000);
}

void TstMainWindow::fecharRegistraSaidaEFazCopiaDoDia()
{
    entrarComo(QStringLiteral("dora"), niveis(3, {}));
    auto janela = novaJanela();
    QVERIFY(copiasDoBanco().isEmpty());
    // The click runs the whole closing before it returns: the exit is recorded, the copy of the
    // day is made and the window closes.
    Interacao::clicar(entrada(janela.get(), QStringLiteral("Sair")));
    QVERIFY(!janela->isVisible());
    QCOMPARE(saidasRegistradas(QStringLiteral("dora")), 1);
    const QStringList copias = copiasDoBanco();
    QCOMPARE(copias.size(), 1);
    const QString dia = QDate::currentDate().toString(QStringLiteral("dd"));
    // The name carries the day of the month, the hour and the minute, so a copy made on day 7 at
    // 14:05 is db-07-14h05.db. The time is matched by pattern because the test cannot know the
    // exact minute.
    QVERIFY2(QRegularExpression(QStringLiteral("^db-%1-\\d\\dh\\d\\d\\.db$").arg(dia)).match(copias.first()).hasMatch(),
             qPrintable(copias.first()));
    // A saída é registrada antes da cópia: a cópia já a tem
    {
        // The copy is opened through a connection of its own, apart from the program's. The block
        // around it destroys the query and the database object before removeDatabase, which Qt
        // requires for the connection not to be in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia"));
        db.setDatabaseName(DbLocal::pastaDeDados() + QStringLiteral("/db-backup/") + copias.first());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'saiu' AND login = 'dora'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copia"));
    // Um segundo pedido de fechar não refaz os passos
    QVERIFY(janela->close());
    QCOMPARE(copiasDoBanco(), copias);
    QCOMPARE(saidasRegistradas(QStringLiteral("dora")), 1);
}

// A cópia do dia de um banco grande leva segundos: ela roda fora da linha da janela, com o cursor de espera e
// o aviso do que está acontecendo, e a janela fecha quando ela termina
void TstMainWindow::sairMostraACopiaEmAndamento()
{
    entrarComo(QStringLiteral("gil"), niveis(3, {}));
    auto janela = novaJanela();
    // Holds the copy in the background until released, so the waiting state lasts long enough to
    // be observed even with a tiny test database.
    TravaDeFundo trava(QStringLiteral("cópia do dia"));
    QString aviso;
    bool espera = false;
    bool modal = false;
    QTimer olhar;
    // The click on Sair does not return while the copy runs, so the observation is made by a timer
    // that fires inside that wait. It looks once: it skips until the copy has reached the hold and
    // the dialog is visible, and a filled aviso stops later passes.
    QObject::connect(&olhar, &QTimer::timeout, [&] {
        if (!trava.chegou() || !aviso.isEmpty())
            return;
        auto *dialogo = janela->findChild<QDialog *>(QStringLiteral("avisoFechando"));
        if (!dialogo || !dialogo->isVisible())
            return;
        for (QLabel *l : dialogo->findChildren<QLabel *>())
            aviso += l->text();
        espera = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        modal = QApplication::activeModalWidget() == dialogo || dialogo->windowModality() == Qt::ApplicationModal;
        // A janela não fechou enquanto a cópia não terminou
        if (janela->isVisible())
            trava.soltar();
    });
    olhar.start(20);
    Interacao::clicar(entrada(janela.get(), QStringLiteral("Sair")));
    olhar.stop();
    QVERIFY(trava.chegou());
    QVERIFY(!trava.algumNaJanela());
    QCOMPARE(aviso, QStringLiteral("Guardando a cópia de segurança do banco de dados (pasta db-backup)...\nO tarvelo fecha "
                                   "assim que ela terminar."));
    QVERIFY(espera);
    QVERIFY(modal);
    QVERIFY(!janela->isVisible());
    QCOMPARE(copiasDoBanco().size(), 1);
    QCOMPARE(saidasRegistradas(QStringLiteral("gil")), 1);
    // The wait cursor is a stack shared by the whole application, so it must have been removed by
    // the end; otherwise it would stay for whatever runs next.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TstMainWindow::bloqueioImpedeFechar()
{
    // The lock belongs to a shared access module, which is given its way to post requests here,
    // before the login and the window that use it.
    AuthSistema::configurarModuloAcesso(ApiHttp::postar);
    entrarComo(QStringLiteral("eva"), niveis(3, {}));
    auto janela = novaJanela();
    auto *atalho = janela->findChild<QShortcut *>();
    // The lock is fired through the shortcut's signal, so its key and scope are checked apart:
    // Ctrl+L, valid within this window.
    QVERIFY(atalho);
    QCOMPARE(atalho->key(), QKeySequence(QStringLiteral("Ctrl+L")));
    QCOMPARE(atalho->context(), Qt::WindowShortcut);

    bool recusou = false;
    bool bloqueado = false;
    QPointer<MainWindow> guarda(janela.get());
    // Runs inside the lock dialog. It notes that the program is locked, tries to close the window,
    // which must refuse and stay visible, and then types the password given by entrarComo.
    // Unlocking ends the dialog, and only then does the emit below return.
    Interacao::quandoModal<QDialog>([&](QDialog *dialogo) {
        bloqueado = OndrelAcesso::BloqueioInatividade::instancia().bloqueado();
        recusou = !guarda->close() && guarda->isVisible();
        Interacao::digitar(dialogo->findChild<QLineEdit *>(QStringLiteral("campoSenha")), QStringLiteral("senha-123"));
        Interacao::clicar(Interacao::botao(dialogo, QStringLiteral("Desbloquear")));
    });
    emit atalho->activated();
    QVERIFY(bloqueado);
    QVERIFY(recusou);
    QVERIFY(!OndrelAcesso::BloqueioInatividade::instancia().bloqueado());
    // A refused close leaves no trace: no exit row and no copy. Both come later, when the unlocked
    // window really closes.
    QCOMPARE(saidasRegistradas(QStringLiteral("eva")), 0);
    QVERIFY(copiasDoBanco().isEmpty());

    // Desbloqueado, fecha como sempre
    QVERIFY(janela->close());
    QCOMPARE(saidasRegistradas(QStringLiteral("eva")), 1);
}

void TstMainWindow::fecharPeloBloqueioNaoPerguntaATela()
{
    AuthSistema::configurarModuloAcesso(ApiHttp::postar);
    entrarComo(QStringLiteral("fabi"), niveis(3, {}));
    auto janela = novaJanela();
    janela->abrirTela(QStringLiteral("Pessoas"));
    auto *ficha = new FichaTeste;
    janela->exibirNaAreaConteudo(ficha);
    Interacao::digitar(ficha->campo, QStringLiteral("não salvo"));

    // Quem está diante do bloqueio não provou ser o usuário: a ficha não pergunta se salva
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [](QWidget *d) {
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Fechar o tarvelo")));
    });
    // Blocks until the lock dialog is over; in this test it ends by closing the program and not by
    // unlocking.
    OndrelAcesso::BloqueioInatividade::instancia().bloquearAgora();
    QVERIFY(!janela->isVisible());
    // The form had unsaved text and was still not consulted, so that text is lost by this path.
    // The exit row and the copy of the day are made as in a normal close. The form can be read
    // here because the window that owns it still exists.
    QCOMPARE(ficha->perguntas, 0);
    QCOMPARE(saidasRegistradas(QStringLiteral("fabi")), 1);
    QCOMPARE(copiasDoBanco().size(), 1);
}

// Uma tela folgada: o tamanho de partida da janela cabe inteiro
int main(int argc, char *argv[]) { return rodarNaTela<TstMainWindow>(argc, argv, 1600, 1000); }
#include "tst_mainwindow.moc"

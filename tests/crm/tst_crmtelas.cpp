/*
 * Drives the list of interessados, the ficha and the agenda card on the start screen as a user
 * would, against a database made anew for each test. The helpers write records or log a user in,
 * the tests then press buttons and keys, and results are read back from the widgets and from Crm.
 * Because message boxes and dialogs block their caller, the answer to one is armed before the
 * action that opens it. Links opened over https end up in a list that the tests can inspect, so no
 * browser is started. Widgets are mostly found by type, text or position, so a changed label or
 * field order in the screens shows up here as a failure.
 */
#include "suporte/BancoTeste.h"
#include "suporte/FakeCrm.h"
#include "suporte/Interacao.h"

#include "banco/CfgApp.h"
#include "cadastro/PainelInicio.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "comuns/CampoValor.h"
#include "comuns/FichaDialog.h"
#include "crm/Crm.h"
#include "crm/CrmFicha.h"
#include "crm/CrmView.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QListWidget>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUrlQuery>
#include <QSpinBox>
#include <QtTest>

#include <memory>

// Receives the https links that the screens open. QDesktopServices calls the handler by its name,
// so abrir has to stay a slot that takes one QUrl.
class AbridorDeLinks : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void abrir(const QUrl &url) { urls << url; }
};

// A lista "Interessados", a ficha do interessado e o cartão da agenda na tela inicial.
class TstCrmTelas : public QObject
{
    Q_OBJECT

private slots:
    // The locale is set before any widget exists, because QLocale objects and widgets take the
    // default that is in force when they are built. The expected texts use Brazilian formats, such
    // as R$ 1.002,00.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_abridor, "abrir");
    }
    // Gives https links back to the system once the last test has run.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // QtTest runs this before each test function and before each data row, so row counts and the
    // number of opened links start from zero. If the database can't be prepared, the QVERIFY2
    // fails here and the test body is skipped.
    void init()
    {
        m_abridor.urls.clear();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    // Also runs after a failed test. Logging out here keeps the user left by entrarCom from
    // restricting the next test.
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void listaVaziaEUm();
    void colunasDaLista();
    void filtroTiraASelecao();
    void novoInteressadoPelaFicha();
    void minimoMaiorQueMaximo();
    void quartosEVagasComoOSite();
    void contatoMoveAEtapa_data();
    void contatoMoveAEtapa();
    void contatoComEtapaQueNaoGrava();
    void mandarOitoNaOrdemDasLinhas();
    void perguntaAoSair();
    void fecharPerguntaSoComMudanca_data();
    void fecharPerguntaSoComMudanca();
    void quemSoVe();
    void cadastrarEmPessoasPedeOsDoisNiveis();
    void excluirPelaLista();
    void cartaoDaAgenda();
    void agendarPelaLista();
    void buscaDoSiteAoAbrir();

private:
    // Saves a minimal record and returns the id that Crm::salvar gives it. The default stage is
    // novo, and the phone is passed as bare digits.
    static int interessado(const QString &nome, const QString &etapa = QStringLiteral("novo"),
                           const QString &celular = QStringLiteral("11987654321"))
    {
        Crm::Interessado i;
        i.nome = nome;
        i.etapa = etapa;
        i.celular = celular;
        return Crm::salvar(i);
    }
    // Reads through the model the view is using, so linha is the row as shown with the current
    // filter and not a record id.
    static QString celula(QTableView *t, int linha, int coluna, int papel = Qt::DisplayRole)
    {
        return t->model()->index(linha, coluna).data(papel).toString();
    }
    // The cast gives null when the widget found isn't a QPushButton.
    static QPushButton *botao(QWidget *w, const QString &texto)
    {
        return qobject_cast<QPushButton *>(Interacao::botao(w, texto));
    }
    // Inserts an active user without administrator rights and logs in with the same password that
    // was hashed. The map gives a level per area: in these tests crm at 0 hides the agenda card, 1
    // lets the user look and 3 lets the user change. The login is tried only if the insert worked.
    static bool entrarCom(const QMap<QString, int> &niveis)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                 "VALUES ('u', 'Usuária', ?, 0, 1, ?)"));
        q.addBindValue(OndrelUsuarios::hashDaSenha(QStringLiteral("s")));
        q.addBindValue(OndrelUsuarios::jsonDePermissoes(niveis));
        return q.exec() && Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"));
    }

    // Lives for the whole run, as the handler is registered once; init just empties its list. The
    // database below is replaced for each test.
    AbridorDeLinks m_abridor;
    std::unique_ptr<BancoTeste> m_banco;
};

void TstCrmTelas::listaVaziaEUm()
{
    {
        // The inner block destroys this view before a record is added. The second view is built
        // afterwards and nobody calls carregar on it, so its count shows that the constructor
        // loads the list by itself.
        CrmView tela;
        QCOMPARE(tela.findChild<QLabel *>(QString(), Qt::FindChildrenRecursively) != nullptr, true);
        bool achou = false;
        // The count label has no name to search by, so it is found by its exact text. That also
        // checks the plural: 0 interessados, but 1 interessado.
        for (QLabel *l : tela.findChildren<QLabel *>())
            achou = achou || l->text() == QStringLiteral("0 interessados");
        QVERIFY(achou);
        // These buttons act on the chosen row, and an empty list has none. The two checked after
        // the loop work without a row and stay enabled.
        for (const QString &b : {QStringLiteral("Exibir"), QStringLiteral("Alterar"), QStringLiteral("Agendar visita..."),
                                 QStringLiteral("Cadastrar em Pessoas"), QStringLiteral("Excluir")})
            QVERIFY2(!botao(&tela, b)->isEnabled(), qPrintable(b));
        QVERIFY(botao(&tela, QStringLiteral("Novo interessado"))->isEnabled());
        QVERIFY(botao(&tela, QStringLiteral("Buscar do site"))->isEnabled());
    }
    interessado(QStringLiteral("Ana"));
    CrmView tela;
    bool achou = false;
    for (QLabel *l : tela.findChildren<QLabel *>())
        achou = achou || l->text() == QStringLiteral("1 interessado");
    QVERIFY(achou);
}

void TstCrmTelas::colunasDaLista()
{
    // The same struct is saved three times with some fields changed in between, so what isn't
    // changed carries over: the second keeps Curitiba and the third keeps only the negocio and the
    // stage. Each save adds a record, as the row count of 3 confirms.
    Crm::Interessado a;
    a.nome = QStringLiteral("Com bairros");
    a.negocio = QStringLiteral("venda");
    a.bairros = QStringLiteral("Centro, Batel");
    a.cidade = QStringLiteral("Curitiba");
    a.origem = QStringLiteral("indicacao");
    a.etapa = QStringLiteral("contato");
    const int idA = Crm::salvar(a);
    a.nome = QStringLiteral("Só cidade");
    a.bairros.clear();
    const int idB = Crm::salvar(a);
    a.nome = QStringLiteral("Nada");
    a.cidade.clear();
    a.origem = QStringLiteral("xyz");
    const int idC = Crm::salvar(a);
    // One visit falls tomorrow and one in two days, to land on both sides of the limit for the
    // highlight colour. The third record gets no visit.
    const QDateTime amanha(QDate::currentDate().addDays(1), QTime(23, 0));
    const QDateTime depois(QDate::currentDate().addDays(2), QTime(9, 0));
    for (const auto &par : {qMakePair(idA, amanha), qMakePair(idB, depois)}) {
        Crm::Atividade v;
        v.id_interessado = par.first;
        v.tipo = QStringLiteral("visita");
        v.feito = false;
        v.agendado_para = par.second;
        QVERIFY(Crm::registrar(v) > 0);
    }
    CrmView tela;
    auto *t = tela.findChild<QTableView *>();
    QCOMPARE(t->model()->rowCount(), 3);
    // Maps each id, kept in Qt::UserRole of column 0, to its row, so the checks below don't depend
    // on how the list is sorted.
    QHash<int, int> linhaDo;
    for (int r = 0; r < 3; ++r)
        linhaDo.insert(t->model()->index(r, 0).data(Qt::UserRole).toInt(), r);
    // Bairros win over the city, the city is used when there are no bairros, and with neither the
    // separator disappears too.
    QCOMPARE(celula(t, linhaDo[idA], 2), QStringLiteral("Comprar · Centro, Batel"));
    QCOMPARE(celula(t, linhaDo[idB], 2), QStringLiteral("Comprar · Curitiba"));
    QCOMPARE(celula(t, linhaDo[idC], 2), QStringLiteral("Comprar"));
    QCOMPARE(celula(t, linhaDo[idA], 3), QStringLiteral("Em contato"));
    QCOMPARE(celula(t, linhaDo[idA], 6), QStringLiteral("Indicação"));
    // An origin without a known label is shown as it was stored, while indicacao gets its readable
    // form.
    QCOMPARE(celula(t, linhaDo[idC], 6), QStringLiteral("xyz"));
    QCOMPARE(celula(t, linhaDo[idA], 5), amanha.toString(QStringLiteral("dd/MM 'às' HH'h'mm")));
    // Tomorrow's visit is coloured. For the one in two days the model returns no colour at all,
    // which leaves the choice to the view's palette.
    QCOMPARE(t->model()->index(linhaDo[idA], 5).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(QStringLiteral("#b08900")));
    QVERIFY(!t->model()->index(linhaDo[idB], 5).data(Qt::ForegroundRole).isValid());
    QCOMPARE(celula(t, linhaDo[idC], 5), QString());
    QCOMPARE(t->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Próxima visita"));
}

void TstCrmTelas::filtroTiraASelecao()
{
    const int id = interessado(QStringLiteral("Perdida"), QStringLiteral("perdido"));
    interessado(QStringLiteral("Aberta"));
    CrmView tela;
    auto *t = tela.findChild<QTableView *>();
    auto *filtro = tela.findChild<QComboBox *>();
    // The first filter is the one in force on opening and leaves out the stage perdido, so one of
    // the two records shows.
    QCOMPARE(filtro->currentText(), QStringLiteral("Em andamento"));
    QCOMPARE(t->model()->rowCount(), 1);
    filtro->setCurrentIndex(filtro->count() - 1); // Todos
    QCOMPARE(t->model()->rowCount(), 2);
    // Loads the list again and selects this record, which is possible here because the filter now
    // lets it through.
    tela.carregar(id);
    QCOMPARE(tela.idSelecionado(), id);
    QVERIFY(botao(&tela, QStringLiteral("Excluir"))->isEnabled());
    // Back to the first filter, the selected record is no longer listed. The selection has to drop
    // to 0 with it, or Excluir would act on someone who isn't on the screen.
    filtro->setCurrentIndex(0);
    QCOMPARE(tela.idSelecionado(), 0);
    QVERIFY(!botao(&tela, QStringLiteral("Excluir"))->isEnabled());
    // Busca pelo campo
    filtro->setCurrentIndex(filtro->count() - 1);
    // The text typed in lower case finds Perdida, so the search ignores case, and Aberta drops
    // out.
    Interacao::digitar(tela.findChild<QLineEdit *>(), QStringLiteral("perd"));
    QCOMPARE(t->model()->rowCount(), 1);
}

void TstCrmTelas::novoInteressadoPelaFicha()
{
    CrmFicha ficha;
    bool mudou = false;
    connect(&ficha, &CrmFicha::mudou, [&mudou]() { mudou = true; });
    ficha.comecarNovo();
    QCOMPARE(ficha.tituloDaFicha(), QStringLiteral("Novo interessado"));
    Interacao::CaixaLida lida;
    // Armed before salvar, which doesn't return until the box is answered. When it does return,
    // lida already holds the text that was shown.
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QVERIFY(!ficha.salvar());
    QCOMPARE(lida.texto, QStringLiteral("Preencha o nome."));
    // Fields are taken in the order findChildren returns them: 0 is the name and 1 the phone. A
    // new line edit placed ahead of them in the ficha shifts both indexes.
    auto *nome = ficha.findChildren<QLineEdit *>().at(0);
    // The spaces at the ends and the repeated ones are there to be cleaned up, and the tags to be
    // kept as typed. The saved name becomes Ana <b>Paula</b>.
    nome->setText(QStringLiteral("  Ana   <b>Paula</b> "));
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QVERIFY(!ficha.salvar());
    QCOMPARE(lida.texto, QStringLiteral("Preencha o celular ou o e-mail (como falar com ele)."));
    // The two refused saves must not announce a change, or whoever listens would reload for
    // nothing.
    QVERIFY(!mudou);
    auto *celular = ficha.findChildren<QLineEdit *>().at(1);
    // Typed key by key so that the field formats the number as a user would see it: 11 digits
    // become (11) 98765-4321.
    Interacao::digitar(celular, QStringLiteral("11987654321"));
    QCOMPARE(celular->text(), QStringLiteral("(11) 98765-4321"));
    QVERIFY(ficha.salvar());
    QVERIFY(mudou);
    QVERIFY(ficha.idInteressado() > 0);
    QCOMPARE(ficha.tituloDaFicha(), QStringLiteral("Ana <b>Paula</b>"));
    auto *titulo = ficha.findChildren<QLabel *>().at(0);
    QCOMPARE(titulo->text(), QStringLiteral("Ana <b>Paula</b>  ·  Novo"));
    // With plain text the tags in a name appear as characters; rich text would turn part of the
    // name bold.
    QCOMPARE(titulo->textFormat(), Qt::PlainText);
    QVERIFY(botao(&ficha, QStringLiteral("Registrar contato..."))->isEnabled());
    QVERIFY(!ficha.editando());
}

void TstCrmTelas::minimoMaiorQueMaximo()
{
    const int id = interessado(QStringLiteral("Valores"));
    CrmFicha ficha;
    ficha.abrir(id, true);
    QVERIFY(ficha.editando());
    const auto campos = ficha.findChildren<QLineEdit *>();
    QLineEdit *minimo = nullptr, *maximo = nullptr;
    // Takes the value fields by class name. The first one found fills minimo and a later one fills
    // maximo, so the ficha has to create the minimum first.
    for (QLineEdit *e : campos)
        if (e->inherits("CampoValor"))
            (minimo ? maximo : minimo) = e;
    QVERIFY(minimo && maximo);
    static_cast<CampoValor *>(minimo)->definirValor(500);
    QVERIFY(ficha.salvar()); // sem teto, qualquer piso
    QCOMPARE(Crm::carregar(id).valor_min, 500.0);
    // A successful save locks the ficha, so it has to be unlocked before the maximum can be
    // changed. With 500 against 400 the save is refused and the ficha stays in edit mode, with
    // what was typed still there.
    ficha.liberarEdicao();
    static_cast<CampoValor *>(maximo)->definirValor(400);
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QVERIFY(!ficha.salvar());
    QCOMPARE(lida.texto, QStringLiteral("O valor mínimo está maior que o máximo."));
    QVERIFY(ficha.editando());
}

// Quartos e vagas vindos do site (até 99) aparecem e ficam como estão: a ficha não corta em 10
void TstCrmTelas::quartosEVagasComoOSite()
{
    const int id = interessado(QStringLiteral("Família grande"));
    // Written straight to the table, so the numbers get there without passing through the ficha's
    // own limits.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE crm_interessados SET quartos = 25, vagas = 99 WHERE id = ?"), {id}));
    CrmFicha ficha;
    ficha.abrir(id, true);
    QList<QSpinBox *> campos;
    // Picks the two fields by their range, leaving out spin boxes with a smaller or much larger
    // maximum. One capped at 10 would still be picked and then fail the comparison with 99.
    for (QSpinBox *c : ficha.findChildren<QSpinBox *>())
        if (c->maximum() >= 10 && c->maximum() <= 100)
            campos << c;
    QCOMPARE(campos.size(), 2);
    for (QSpinBox *c : campos) {
        QCOMPARE(c->minimum(), 0);
        QCOMPARE(c->maximum(), 99);
    }
    // Saved without touching anything. A spin box clamps what it is given, so a maximum of 10
    // would turn 25 into 10 and this save would write the loss to the database.
    QVERIFY(ficha.salvar());
    QCOMPARE(Crm::carregar(id).quartos, 25);
    QCOMPARE(Crm::carregar(id).vagas, 99);
}

// The rows set out how a contact moves the stage. A proposal on a novo goes just to contato, from
// visita or perdido it goes to proposta, and fechado stays put. A note changes nothing on a
// contato, and a visit doesn't pull a proposta back.
void TstCrmTelas::contatoMoveAEtapa_data()
{
    QTest::addColumn<QString>("tipo"); // "visita" agenda
    QTest::addColumn<QString>("oQue");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("depois");
    QTest::newRow("proposta no novo") << QStringLiteral("contato") << QStringLiteral("proposta") << QStringLiteral("novo")
                                      << QStringLiteral("contato");
    QTest::newRow("proposta na visita") << QStringLiteral("contato") << QStringLiteral("proposta") << QStringLiteral("visita")
                                        << QStringLiteral("proposta");
    QTest::newRow("proposta no perdido") << QStringLiteral("contato") << QStringLiteral("proposta") << QStringLiteral("perdido")
                                         << QStringLiteral("proposta");
    QTest::newRow("proposta no fechado") << QStringLiteral("contato") << QStringLiteral("proposta") << QStringLiteral("fechado")
                                         << QStringLiteral("fechado");
    QTest::newRow("nota no contato") << QStringLiteral("contato") << QStringLiteral("nota") << QStringLiteral("contato")
                                     << QStringLiteral("contato");
    QTest::newRow("visita no contato") << QStringLiteral("visita") << QStringLiteral("visita") << QStringLiteral("contato")
                                       << QStringLiteral("visita");
    QTest::newRow("visita na proposta") << QStringLiteral("visita") << QStringLiteral("visita") << QStringLiteral("proposta")
                                        << QStringLiteral("proposta");
}

void TstCrmTelas::contatoMoveAEtapa()
{
    QFETCH(QString, tipo);
    QFETCH(QString, oQue);
    QFETCH(QString, antes);
    QFETCH(QString, depois);
    const int id = interessado(QStringLiteral("Etapa"), antes);
    // Puts the last change far in the past. Without this, the date from the creation a moment ago
    // would already be today's and the check further down would prove nothing.
    BancoTeste::exec(QStringLiteral("UPDATE crm_interessados SET atualizado_em = '2020-01-01 00:00:00' WHERE id = ?"), {id});
    CrmFicha ficha;
    ficha.mostrar(id);
    int mudancas = 0;
    connect(&ficha, &CrmFicha::mudou, [&mudancas]() { ++mudancas; });
    const QString titulo = tipo == QLatin1String("visita") ? QStringLiteral("Agendar visita") : QStringLiteral("Registrar contato");
    // Has to be registered before registrar, which blocks while its dialog is open. The strings
    // are captured by value because the function runs later, from inside the dialog's event loop.
    Interacao::quandoModal(titulo, [oQue, tipo](QWidget *d) {
        auto *combo = d->findChild<QComboBox *>();
        // The item is chosen by its stored code and not by the visible label, and that code is
        // what the history is expected to hold as tipo.
        combo->setCurrentIndex(combo->findData(oQue));
        Interacao::clicar(Interacao::botao(d, tipo == QLatin1String("visita") ? QStringLiteral("Agendar")
                                                                             : QStringLiteral("Registrar")));
    });
    ficha.registrar(tipo);
    QCOMPARE(Crm::carregar(id).etapa, depois);
    // One notice per contact, although the history and the record are both written.
    QCOMPARE(mudancas, 1);
    // Gravado de novo mesmo sem mudar de etapa
    QVERIFY(Crm::carregar(id).atualizado_em.date() == QDate::currentDate());
    const auto historico = Crm::atividades(id);
    QCOMPARE(historico.size(), 1);
    QCOMPARE(historico.first().tipo, oQue);
    // A contact enters the history as done. A visit enters as pending, and since the test leaves
    // the date alone, the dialog's default of tomorrow at 10:00 is what gets saved.
    QCOMPARE(historico.first().feito, tipo != QLatin1String("visita"));
    if (tipo == QLatin1String("visita"))
        QCOMPARE(historico.first().agendado_para, QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)));
    QCOMPARE(ficha.findChild<QTabWidget *>()->currentIndex(), 1);
}

// O contato registrado cuja etapa não grava: o usuário sabe que a etapa não mudou
void TstCrmTelas::contatoComEtapaQueNaoGrava()
{
    const int id = interessado(QStringLiteral("Etapa"), QStringLiteral("novo"));
    // The trigger aborts updates that set etapa, while inserts into the history still go through.
    // That makes the second half of the registration fail with a message the test can recognise.
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE OF etapa ON crm_interessados BEGIN "
                                            "SELECT RAISE(ABORT, 'disco cheio'); END")));
    CrmFicha ficha;
    ficha.mostrar(id);
    Interacao::CaixaLida aviso;
    Interacao::quandoModal(QStringLiteral("Registrar contato"), [&aviso](QWidget *d) {
        // O aviso vem depois deste diálogo fechar
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Registrar")));
    });
    ficha.registrar(QStringLiteral("contato"));
    // The warning may come after registrar has returned, so the test waits up to 10 seconds for
    // it.
    QVERIFY(Interacao::esperar([&aviso] { return aviso.apareceu; }, 10000));
    QVERIFY2(aviso.texto.startsWith(QStringLiteral("O contato ficou no histórico, mas a etapa não mudou:\n")), qPrintable(aviso.texto));
    QVERIFY(aviso.texto.contains(QStringLiteral("disco cheio")));
    // The stage stays as it was but the contact is kept: the failure of one doesn't undo the
    // other.
    QCOMPARE(Crm::carregar(id).etapa, QStringLiteral("novo"));
    QCOMPARE(Crm::atividades(id).size(), 1);
}

void TstCrmTelas::mandarOitoNaOrdemDasLinhas()
{
    // Twelve homes, more than the eight that go in one message. Home k has id 200 + k and a rent
    // of 1000 + k, so a price in the message tells which row it came from.
    for (int k = 0; k < 12; ++k) {
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, bairro, cidade, quartos, ativo) "
                                        "VALUES (?, 'casa', ?, ?, 'Lins', 2, 1)"),
                         {200 + k, QStringLiteral("Casa %1").arg(k), QStringLiteral("Bairro %1").arg(k)});
        BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, negocio, valor_aluguel) VALUES (?, 'rascunho', "
                                        "'aluguel', ?)"),
                         {200 + k, 1000 + k});
    }
    const int id = interessado(QStringLiteral("Zeca Souza"), QStringLiteral("contato"), QStringLiteral("(11) 98765-4321"));
    CrmFicha ficha;
    ficha.mostrar(id);
    ficha.findChild<QTabWidget *>()->setCurrentIndex(2);
    // Among the tables of the ficha, the one with six columns is the list of homes.
    QTableWidget *tabela = nullptr;
    for (QTableWidget *t : ficha.findChildren<QTableWidget *>())
        if (t->columnCount() == 6)
            tabela = t;
    QVERIFY(tabela);
    QCOMPARE(tabela->rowCount(), 12);
    QCOMPARE(tabela->item(0, 4)->text(), QStringLiteral("R$ 1.000,00"));

    // Sem linha escolhida: as 8 primeiras
    Interacao::clicar(botao(&ficha, QStringLiteral("Mandar pelo meu WhatsApp")));
    QCOMPARE(m_abridor.urls.size(), 1);
    // The message travels percent-encoded in the link, so it is fully decoded before the bullets
    // and accents are compared.
    const QString texto = QUrlQuery(m_abridor.urls.first()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    QCOMPARE(texto.count(QStringLiteral("• Casa")), 8);
    // The number was stored as (11) 98765-4321. The link needs digits alone with the country code
    // 55 in front, which gives 5511987654321.
    QVERIFY(m_abridor.urls.first().path().endsWith(QLatin1String("5511987654321")));
    // The history comes newest first, so first() is the message just sent. The same check after
    // the second message finds 2 in place of 8.
    QCOMPARE(Crm::atividades(id).first().descricao, QStringLiteral("Mandei 8 imóvel(is) pelo WhatsApp"));
    QCOMPARE(Crm::carregar(id).etapa, QStringLiteral("contato"));

    // Linhas 5 e depois 2: a 2 vai primeiro
    tabela->clearSelection();
    // Select without Clear adds to the selection, so both rows stay chosen, and row 5 was chosen
    // before row 2.
    tabela->selectionModel()->select(tabela->model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tabela->selectionModel()->select(tabela->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Interacao::clicar(botao(&ficha, QStringLiteral("Mandar pelo meu WhatsApp")));
    QCOMPARE(m_abridor.urls.size(), 2);
    const QString dois = QUrlQuery(m_abridor.urls.last()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    QCOMPARE(dois.split(QLatin1Char('\n')).mid(1, 2),
             (QStringList{QStringLiteral("• Casa no Bairro 2, 2 quarto(s) — aluguel R$ 1.002,00"),
                          QStringLiteral("• Casa no Bairro 5, 2 quarto(s) — aluguel R$ 1.005,00")}));
    QCOMPARE(Crm::atividades(id).first().descricao, QStringLiteral("Mandei 2 imóvel(is) pelo WhatsApp"));
}

void TstCrmTelas::perguntaAoSair()
{
    const int id = interessado(QStringLiteral("Sair"));
    CrmFicha ficha;
    ficha.mostrar(id);
    // Leaving is free while the ficha is locked, and also once it is unlocked but unchanged. The
    // question depends on a change, not on the edit mode.
    QVERIFY(ficha.podeSair());
    ficha.liberarEdicao();
    QVERIFY(ficha.podeSair());
    ficha.findChildren<QLineEdit *>().at(0)->setText(QStringLiteral("Saiu"));
    int mudancas = 0;
    connect(&ficha, &CrmFicha::mudou, [&mudancas]() { ++mudancas; });
    Interacao::CaixaLida lida;
    // Cancel keeps the user in the ficha, and the change is still pending for the next question.
    // Discard lets the user leave and ends the edit mode. Neither saves, so the count of changes
    // stays at 0.
    Interacao::responderCaixa(QStringLiteral("Cancel"), &lida);
    QVERIFY(!ficha.podeSair());
    QCOMPARE(lida.texto, QStringLiteral("A ficha foi alterada e não foi salva. Salvar agora?"));
    Interacao::responderCaixa(QStringLiteral("Discard"), &lida);
    QVERIFY(ficha.podeSair());
    QVERIFY(!ficha.editando());
    QCOMPARE(mudancas, 0);
}

// O que se faz na ficha antes de fechar, só pelo teclado
enum class Gesto { Tab, Nome, NomeEVolta, EtapaEVolta, ValorEVolta, Quartos, TipoEVolta, Consentimento };
// Lets Gesto travel inside a QVariant, which is how QtTest carries the data columns to QFETCH. It
// must stand at file level, after the enum and before its first use in a column.
Q_DECLARE_METATYPE(Gesto)

void TstCrmTelas::fecharPerguntaSoComMudanca_data()
{
    QTest::addColumn<bool>("novo");
    QTest::addColumn<Gesto>("gesto");
    QTest::addColumn<bool>("pergunta");
    // Eight gestures, tried on a blank ficha and on a saved record, give 16 rows. Those that end
    // where they began expect no question, because the ficha must compare values and not count
    // keystrokes.
    for (const bool novo : {true, false}) {
        const QByteArray q = novo ? "novo: " : "gravado: ";
        QTest::newRow(q + "só Tab pelos campos") << novo << Gesto::Tab << false;
        QTest::newRow(q + "nome digitado") << novo << Gesto::Nome << true;
        QTest::newRow(q + "nome digitado e apagado") << novo << Gesto::NomeEVolta << false;
        QTest::newRow(q + "etapa trocada e voltada") << novo << Gesto::EtapaEVolta << false;
        QTest::newRow(q + "valor digitado e apagado") << novo << Gesto::ValorEVolta << false;
        QTest::newRow(q + "quartos") << novo << Gesto::Quartos << true;
        QTest::newRow(q + "tipo marcado e desmarcado") << novo << Gesto::TipoEVolta << false;
        QTest::newRow(q + "consentimento") << novo << Gesto::Consentimento << true;
    }
}

void TstCrmTelas::fecharPerguntaSoComMudanca()
{
    QFETCH(bool, novo);
    QFETCH(Gesto, gesto);
    QFETCH(bool, pergunta);
    // Saved in both modes. With a blank ficha it is the one record that should exist at the end,
    // so a blank saved by mistake would make the count 2. Phone digits without a mask, a
    // lower-case uf and a price with cents are included because showing them in another form must
    // not count as a change.
    Crm::Interessado gravado;
    gravado.nome = QStringLiteral("Márcia Conceição");
    gravado.celular = QStringLiteral("11987654321");
    gravado.email = QStringLiteral("marcia@exemplo.com.br");
    gravado.etapa = QStringLiteral("contato");
    gravado.tipos = {QStringLiteral("casa")};
    gravado.cidade = QStringLiteral("São Paulo");
    gravado.uf = QStringLiteral("sp");
    gravado.valor_min = 1500.5;
    gravado.valor_max = 3000;
    gravado.quartos = 2;
    gravado.observacoes = QStringLiteral("Quer perto do metrô");
    const int id = Crm::salvar(gravado);
    QVERIFY(id > 0);

    auto *ficha = new CrmFicha;
    FichaDialog dialogo(nullptr, ficha, QSize(860, 760));
    if (novo) {
        ficha->comecarNovo();
    } else {
        ficha->mostrar(id);
        ficha->liberarEdicao();
    }
    QVERIFY(ficha->editando());
    dialogo.show();
    dialogo.activateWindow();
    // Keys and Tab depend on the window having the focus. Until it is active,
    // QApplication::focusWidget() can be null or belong to another window.
    QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    const auto linhas = ficha->findChildren<QLineEdit *>();
    QLineEdit *nome = linhas.at(0);
    nome->setFocus();
    // Puts the cursor at the end with nothing selected. Typed letters are then added after the
    // name, and each Backspace removes one of them; with the name selected, the first key would
    // replace it whole.
    nome->end(false);
    QApplication::processEvents();
    const auto teclar = [](QWidget *w, Qt::Key tecla) { QTest::keyClick(w, tecla); };
    switch (gesto) {
    case Gesto::Tab: {
        // O Tab passa por todos os campos, até o último da ficha (as caixas de várias linhas não o prendem)
        QSet<QWidget *> visitados;
        // The focused widget is asked for again on each turn, as every Tab may move it. Reaching
        // the last spin box shows that no field on the way kept the Tab for itself.
        for (int i = 0; i < 30; ++i) {
            QWidget *foco = QApplication::focusWidget();
            QVERIFY(foco);
            visitados << foco;
            teclar(foco, Qt::Key_Tab);
        }
        QVERIFY(visitados.contains(ficha->findChildren<QSpinBox *>().last()));
        break;
    }
    case Gesto::Nome:
        Interacao::digitar(nome, QStringLiteral("é"));
        break;
    case Gesto::NomeEVolta:
        Interacao::digitar(nome, QStringLiteral("Zé"));
        teclar(nome, Qt::Key_Backspace);
        teclar(nome, Qt::Key_Backspace);
        break;
    case Gesto::EtapaEVolta: {
        // The stage is the fourth combo in findChildren order. Down and then Up returns to the
        // start as long as the starting stage isn't the last item, where Down would do nothing.
        QComboBox *etapa = ficha->findChildren<QComboBox *>().at(3);
        etapa->setFocus();
        teclar(etapa, Qt::Key_Down);
        teclar(etapa, Qt::Key_Up);
        break;
    }
    case Gesto::ValorEVolta: {
        auto *valor = ficha->findChild<CampoValor *>();
        valor->setFocus();
        Interacao::digitar(valor, QStringLiteral("7"));
        teclar(valor, Qt::Key_Backspace);
        // Leaves the field, so whatever it does to its text on losing the focus has happened
        // before the dialog is closed.
        teclar(valor, Qt::Key_Tab);
        break;
    }
    case Gesto::Quartos: {
        auto *quartos = ficha->findChild<QSpinBox *>();
        quartos->setFocus();
        // On the saved record this takes the rooms from 2 to 3, and the database must still say 2
        // after the discard.
        teclar(quartos, Qt::Key_Up);
        break;
    }
    case Gesto::TipoEVolta: {
        auto *tipos = ficha->findChild<QListWidget *>();
        tipos->setFocus();
        // Row 0 has to start unticked even on the record saved with casa; the two checks below
        // confirm it goes to ticked and back.
        tipos->setCurrentRow(0);
        teclar(tipos->viewport(), Qt::Key_Space);
        QCOMPARE(tipos->item(0)->checkState(), Qt::Checked);
        teclar(tipos->viewport(), Qt::Key_Space);
        QCOMPARE(tipos->item(0)->checkState(), Qt::Unchecked);
        break;
    }
    case Gesto::Consentimento: {
        auto *consentimento = ficha->findChild<QCheckBox *>();
        consentimento->setFocus();
        teclar(consentimento, Qt::Key_Space);
        break;
    }
    }
    // Cancel is the answer if a question appears. The dialog then stays open, and without a
    // question Esc closes it, so being visible and having asked must agree in both cases.
    const Interacao::CaixaLida lida = Interacao::fecharComEsc(&dialogo, QStringLiteral("Cancel"));
    QCOMPARE(lida.apareceu, pergunta);
    QCOMPARE(dialogo.isVisible(), pergunta);
    if (pergunta) {
        QCOMPARE(lida.texto, QStringLiteral("A ficha foi alterada e não foi salva. Salvar agora?"));
        // The second Esc finds the change still pending and asks again; this time Discard closes
        // the dialog.
        QVERIFY(Interacao::fecharComEsc(&dialogo, QStringLiteral("Discard")).apareceu);
        QVERIFY(!dialogo.isVisible());
    }
    // Fechar não grava nada: nem o interessado em branco, nem o que se mexeu no gravado
    QCOMPARE(Crm::listar(QString(), QString(), false).size(), 1);
    const Crm::Interessado depois = Crm::carregar(id);
    QCOMPARE(depois.nome, gravado.nome);
    QCOMPARE(depois.quartos, gravado.quartos);
}

void TstCrmTelas::quemSoVe()
{
    // Created before the login, because changes in Interessados are refused to a user with crm at
    // level 1, as the message checked below says.
    const int id = interessado(QStringLiteral("Só ver"));
    QVERIFY(entrarCom({{QStringLiteral("crm"), 1}, {QStringLiteral("pessoas"), 3}}));
    CrmFicha ficha;
    PermissoesTela::aplicar(&ficha, QStringLiteral("crm"));
    ficha.mostrar(id);
    // isVisible is also false while a parent is hidden, so the window must be on the screen before
    // the buttons are checked.
    ficha.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ficha));
    for (int aba : {0, 1, 2}) {
        ficha.findChild<QTabWidget *>()->setCurrentIndex(aba);
        QApplication::processEvents();
    }
    for (const QString &b : {QStringLiteral("Alterar"), QStringLiteral("Salvar"), QStringLiteral("Escolher..."),
                             QStringLiteral("Registrar contato..."), QStringLiteral("Agendar visita..."), QStringLiteral("Feito"),
                             QStringLiteral("Apagar"), QStringLiteral("Mandar pelo meu WhatsApp")})
        QVERIFY2(!botao(&ficha, b)->isVisible(), qPrintable(b));
    QVERIFY(botao(&ficha, QStringLiteral("Abrir no site"))->isVisible());
    // Mesmo chamado direto, o registro é recusado e a etapa não anda
    Interacao::quandoModal(QStringLiteral("Registrar contato"),
                           [](QWidget *d) { Interacao::clicar(Interacao::botao(d, QStringLiteral("Registrar"))); });
    // Two answers are armed, one for the dialog and one for the refusal. The call skips the hidden
    // buttons, which shows that the refusal doesn't rest on hiding them.
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    ficha.registrar(QStringLiteral("contato"));
    QCOMPARE(lida.texto, QStringLiteral("Não foi possível gravar:\nO seu usuário não pode alterar em Interessados. Fale com o "
                                        "administrador do tarvelo."));
    QVERIFY(Crm::atividades(id).isEmpty());
    QCOMPARE(Crm::carregar(id).etapa, QStringLiteral("novo"));
}

void TstCrmTelas::cadastrarEmPessoasPedeOsDoisNiveis()
{
    interessado(QStringLiteral("Pessoa"));
    // Full level in crm but just viewing in pessoas. The button that writes to Pessoas disappears,
    // while Excluir, which depends on crm, remains.
    QVERIFY(entrarCom({{QStringLiteral("crm"), 3}, {QStringLiteral("pessoas"), 1}}));
    {
        CrmView tela;
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        QVERIFY(!botao(&tela, QStringLiteral("Cadastrar em Pessoas"))->isVisible());
        QVERIFY(botao(&tela, QStringLiteral("Excluir"))->isVisible());
    }
    // From here on no user is logged in, and the new view has no restriction on the button.
    Usuarios::sair();
    CrmView tela;
    auto *t = tela.findChild<QTableView *>();
    t->selectRow(0);
    QPushButton *cadastrar = botao(&tela, QStringLiteral("Cadastrar em Pessoas"));
    QVERIFY(cadastrar->isEnabled());
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    Interacao::clicar(cadastrar);
    QCOMPARE(lida.texto, QStringLiteral("✅ Pessoa está em Pessoas (complete o CPF e o endereço lá)."));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
    // After a successful registration the button goes off, so a second click can't repeat it.
    QVERIFY(!cadastrar->isEnabled());
}

void TstCrmTelas::excluirPelaLista()
{
    const int id = interessado(QStringLiteral("Apagar <i>eu</i>"));
    // Gives the record a history, so that the count of crm_atividades at the end shows it goes
    // away along with its owner.
    Crm::Atividade a;
    a.id_interessado = id;
    Crm::registrar(a);
    CrmView tela;
    tela.carregar(id);
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("Yes"), &lida);
    Interacao::clicar(botao(&tela, QStringLiteral("Excluir")));
    // The first Apagar belongs to the question and the second to the name, whose tags must come
    // through as plain characters.
    QCOMPARE(lida.texto, QStringLiteral("Apagar Apagar <i>eu</i> e todo o histórico dele?\n\nIsso não tem volta."));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_atividades")), 0);
    QCOMPARE(tela.idSelecionado(), 0);
}

void TstCrmTelas::cartaoDaAgenda()
{
    // With nothing scheduled there is no card at all, rather than one that says zero.
    QVERIFY(!PainelInicio::agendaDeHoje());
    const int id = interessado(QStringLiteral("Rita"));
    const QDate hoje = QDate::currentDate();
    // The dates sit on the edges of the two days: the last second of tomorrow counts, midnight of
    // the day after doesn't, and midnight today counts although it has passed. That leaves 2 of
    // the 3. The earliest is registered last, so the card can't just show the first one it was
    // given.
    for (const QDateTime &quando : {QDateTime(hoje.addDays(1), QTime(23, 59, 59)), QDateTime(hoje.addDays(2), QTime(0, 0, 0)),
                                    QDateTime(hoje, QTime(0, 0, 0))}) {
        Crm::Atividade v;
        v.id_interessado = id;
        v.tipo = QStringLiteral("visita");
        v.feito = false;
        v.agendado_para = quando;
        QVERIFY(Crm::registrar(v) > 0);
    }
    const auto cartao = PainelInicio::agendaDeHoje();
    QVERIFY(cartao);
    QCOMPARE(cartao->titulo, QStringLiteral("2 compromissos hoje e amanhã"));
    QCOMPARE(cartao->detalhe, QStringLiteral("Hoje às 00h00: Visita com Rita. Ver em Interessados"));
    QCOMPARE(cartao->destino, QStringLiteral("Interessados"));
    QVERIFY(PainelInicio::cartoes().size() >= 1);
    // The visits are still there, but a user with crm at level 0 must not learn of them from the
    // start screen.
    QVERIFY(entrarCom({{QStringLiteral("crm"), 0}, {QStringLiteral("pessoas"), 3}}));
    QVERIFY(!PainelInicio::agendaDeHoje());
}

void TstCrmTelas::agendarPelaLista()
{
    const int id = interessado(QStringLiteral("Agenda"));
    CrmView tela;
    tela.carregar(id);
    bool travada = false;
    // A ficha abre travada e a visita por cima dela; agendada, a ficha fecha
    Interacao::quandoModal(QStringLiteral("Agendar visita"), [&travada](QWidget *d) {
        // The ficha's window is found by the record's name, Agenda, while the visit dialog is
        // still open above it. If it isn't found, travada stays false and the test fails.
        if (QWidget *ficha = Interacao::janelaAberta(QStringLiteral("Agenda")))
            if (auto *f = ficha->findChild<CrmFicha *>())
                travada = !f->editando();
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Agendar")));
        // Runs once control is back in an event loop and rejects the ficha if it is still open. If
        // it has closed by itself, the cast gives null and nothing is done. An open ficha would
        // otherwise hold up the click below.
        QTimer::singleShot(0, [] {
            if (auto *ficha = qobject_cast<QDialog *>(Interacao::janelaAberta(QStringLiteral("Agenda"))))
                ficha->reject();
        });
    });
    Interacao::clicar(botao(&tela, QStringLiteral("Agendar visita...")));
    QVERIFY(travada);
    QCOMPARE(Crm::carregar(id).etapa, QStringLiteral("visita"));
    // A lista recarregou com a próxima visita e o mesmo interessado escolhido
    auto *t = tela.findChild<QTableView *>();
    QCOMPARE(tela.idSelecionado(), id);
    // Nobody touched the date, so the list shows the dialog's default of tomorrow at 10:00.
    QCOMPARE(celula(t, 0, 5), QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)).toString(QStringLiteral("dd/MM 'às' HH'h'mm")));
    QCOMPARE(celula(t, 0, 3), QStringLiteral("Visita"));
}

void TstCrmTelas::buscaDoSiteAoAbrir()
{
    // The token is supplied by the lambda, so the search has something to present to the fake
    // site.
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
    TokenNoCofre::esquecer();
    // Declared outside the blocks, so it outlives the three views and keeps what it received from
    // one to the next.
    FakeCrm site;
    site.usarComoApi();
    site.acrescentar({{QStringLiteral("id"), QStringLiteral("w1")}, {QStringLiteral("nome"), QStringLiteral("Do site")},
                      {QStringLiteral("email"), QStringLiteral("site@exemplo.com")}});
    {
        // Sem os formulários ligados, abrir não busca
        CrmView tela;
        Interacao::CaixaLida nada;
        // Unlike responderCaixa, this one accepts that no box appears within the time given. The
        // wait that follows lasts as long, so a late search would still be noticed.
        Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &nada, 1000);
        QTest::qWait(1000);
        QVERIFY(!nada.apareceu);
        QVERIFY(site.depois().isEmpty());
    }
    // Turns the search on opening on. It is saved before the next view is built, as building the
    // view is what starts the search.
    QVERIFY(CfgApp::salvar(QStringLiteral("anuncio_formularios"), QStringLiteral("1")));
    {
        CrmView tela;
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        // The search runs in the background after the constructor returns, so the box is waited
        // for.
        QVERIFY(Interacao::esperar([&lida] { return lida.apareceu; }, 15000));
        QCOMPARE(lida.titulo, QStringLiteral("Interessados"));
        QCOMPARE(lida.texto, QStringLiteral("1 interessado(s) novo(s) do site."));
        QCOMPARE(tela.findChild<QTableView *>()->model()->rowCount(), 1);
    }
    {
        // Nada novo: a busca ao abrir fica calada; o botão sempre responde
        CrmView tela;
        Interacao::CaixaLida nada;
        Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &nada, 1500);
        // One confirmation came from the previous view and the second comes from this one, even
        // with nothing new. Waiting for it proves that the search did run; a missing box alone
        // could mean it hadn't started.
        QVERIFY(Interacao::esperar([&site] { return site.confirmacoes().size() == 2; }, 15000));
        // A resposta da confirmação encerra a busca; ela chega logo depois
        QTest::qWait(1500);
        QVERIFY(!nada.apareceu);
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        // Same empty result, now asked for by the user, so it has to be answered with a message.
        Interacao::clicar(botao(&tela, QStringLiteral("Buscar do site")));
        QVERIFY(Interacao::esperar([&lida] { return lida.apareceu; }, 15000));
        QCOMPARE(lida.texto, QStringLiteral("Nenhum interessado novo do site."));
    }
}

// Creates the QApplication that widgets need and runs the private slots. The moc file is included
// after it because the classes with Q_OBJECT are declared in this .cpp and not in a header.
QTEST_MAIN(TstCrmTelas)
#include "tst_crmtelas.moc"

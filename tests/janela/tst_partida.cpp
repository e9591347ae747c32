/*
 * Runs the program's startup steps one at a time and also whole, through Partida::rodar, inside a
 * single QApplication. That call returns only when startup gives up or the main window closes, so
 * whatever must answer a box, fill in the login or close the window is armed beforehand and acts
 * from inside the event loop. Afterwards the tests look at what startup left behind: its exit
 * code, the text of the box, the database file, permission modes and settings. Translators and
 * event filters act on the shared application object, so the tests that install them also take
 * them out again.
 */
#include "cadastro/MeuCadastro.h"
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "Interacao.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "comuns/TrabalhoDeFundo.h"
#include "janela/FiltrosAplicacao.h"
#include "janela/MainWindow.h"
#include "janela/Partida.h"
#include "comum/nfse/OndrelNfse.h"
#include "nfse/Nfse.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLockFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <atomic>
#include <sys/stat.h>

namespace {

// Fecha a janela principal assim que ela aparecer
void fecharJanelaQuandoAparecer()
{
    // Polling is needed because the window is created later, inside Partida::rodar, which the
    // caller enters right after arming this. While a modal dialog is open the tick does nothing,
    // so a login or message box is dealt with first and the window is closed on a later tick.
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<MainWindow *>(w) && w->isVisible() && !QApplication::activeModalWidget()) {
                // deleteLater() only takes effect back in the event loop, so the timer is stopped
                // first; a further tick could otherwise arrive while close() is still working.
                timer->stop();
                timer->deleteLater();
                w->close();
                return;
            }
        }
    });
    timer->start(20);
}

// O modo (as nove permissões) de um caminho, sem seguir atalho
int modo(const QString &caminho)
{
    // The mask drops the file type bits, so a regular file with st_mode 0100644 gives 0644. A path
    // that can't be read gives -1, which equals no real mode and therefore shows up as a mismatch
    // in foraDoModo.
    struct stat st;
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Cada pasta e arquivo abaixo da pasta dada com um modo diferente do esperado (o caminho e o modo)
QStringList foraDoModo(const QString &pasta, int modoDasPastas, int modoDosArquivos)
{
    // The iterator yields what is below the folder, not the folder itself, so a caller that cares
    // about the top folder has to check it with modo(). Modes are written in octal: a photo left
    // at 0644 appears as its path followed by 644. An empty list means everything matched.
    QStringList fora;
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString c = it.next();
        const int m = modo(c);
        if (m != (QFileInfo(c).isDir() ? modoDasPastas : modoDosArquivos))
            fora << QStringLiteral("%1 %2").arg(c).arg(m, 0, 8);
    }
    return fora;
}

// Sends one wheel notch downwards (-120 in angle delta) to the centre of the widget. Going through
// QApplication::sendEvent matters: filters installed on the application see the event before the
// widget does, and the effect can be checked as soon as this returns.
void rodaSobre(QWidget *alvo)
{
    const QPoint centro = alvo->rect().center();
    QWheelEvent roda(centro, alvo->mapToGlobal(centro), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(alvo, &roda);
}

} // namespace

// Qt Test runs these slots in the order they are declared, all in one process, so a translator,
// filter or watcher left behind by one would still act in the next ones.
class TstPartida : public QObject
{
    Q_OBJECT

private slots:
    void traducao();
    void traducaoAusente();
    void tokenNoBanco();
    void versaoDaNfse();
    void rodaSobreCampoSemFoco();
    void rodaSemAreaDeRolagem();
    void dicaDeCelulaCortada();

    void bancoMaisNovoSaiComCodigo1();
    void bancoMaisNovoFeitoAMaoFicaIntacto();
    void restauracaoAvisaAntesDoLogin();
    void restauracaoFalhaAvisaESegue();
    void reiniciadaAvisaEnquantoEspera();
    void pastaAntigaFicaSoDoDonoDepoisDaJanela();
};

void TstPartida::traducao()
{
    // arquivo só na pasta do Qt: é ele o usado
    QTemporaryDir vazia;
    QTranslator t;
    // The first folder passed to the loader has no "translations" subfolder here, which is what
    // makes it fall through to Qt's own folder.
    const QString pastaQt = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QVERIFY2(QFile::exists(pastaQt + QStringLiteral("/qtbase_pt_BR.qm")),
             "falta a tradução do Qt (qt6-translations-l10n; ferramentas/testar.sh instala)");
    const QString usado = Partida::carregarTraducao(*qApp, t, vazia.path(), pastaQt);
    QVERIFY2(usado.startsWith(pastaQt), qPrintable(usado));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // Without this, "Cancel" would still be translated when traducaoAusente expects the
    // untranslated source text.
    QApplication::removeTranslator(&t);

    // na pasta "translations" do programa: vem antes
    QTemporaryDir programa;
    // QFile::copy doesn't create missing folders, so the subfolder has to exist before the copy.
    // Both places now hold the file, and the returned path tells which one won.
    QDir().mkpath(programa.filePath(QStringLiteral("translations")));
    QVERIFY(QFile::copy(pastaQt + QStringLiteral("/qtbase_pt_BR.qm"), programa.filePath(QStringLiteral("translations/qtbase_pt_BR.qm"))));
    QTranslator t2;
    QCOMPARE(Partida::carregarTraducao(*qApp, t2, programa.path(), pastaQt),
             programa.filePath(QStringLiteral("translations/qtbase_pt_BR.qm")));
    QApplication::removeTranslator(&t2);
}

void TstPartida::traducaoAusente()
{
    // With the file in neither folder the result is an empty path and an empty translator, and the
    // program goes on with Qt's source texts instead of failing.
    QTemporaryDir a, b;
    QTranslator t;
    QCOMPARE(Partida::carregarTraducao(*qApp, t, a.path(), b.path()), QString());
    QVERIFY(t.isEmpty());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

void TstPartida::tokenNoBanco()
{
    BancoTeste b;
    QVERIFY(b.ok());
    QCOMPARE(MeuCadastro::tokenDoBanco(), QString());
    // Saving a token updates an existing row and never creates one: with the table empty, the
    // count stays at zero.
    MeuCadastro::gravarTokenDoBanco(QStringLiteral("sem linha"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 0);
    // Id 7 goes in before id 3 on purpose. The token must land on the lowest id, and with this
    // order, picking the first row inserted would give a different answer.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (7, 'segunda')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (3, 'primeira')"));
    MeuCadastro::gravarTokenDoBanco(QStringLiteral("tok-123"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 3")).toString(), QStringLiteral("tok-123"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 7")).toString(), QString());
    QCOMPARE(MeuCadastro::tokenDoBanco(), QStringLiteral("tok-123"));
}

void TstPartida::versaoDaNfse()
{
    // The result holds at most 20 characters and doesn't end in a space. "Tarvelo 0.0.24" has 14
    // and passes whole; the second case is cut after "-beta-", exactly 20. In the third, the cut
    // at 20 leaves one trailing space, which is removed, giving 19; in the fourth it leaves two,
    // giving 18.
    QCOMPARE(Partida::versaoParaNfse(QStringLiteral("Tarvelo 0.0.24")), QStringLiteral("Tarvelo 0.0.24"));
    QCOMPARE(Partida::versaoParaNfse(QStringLiteral("Tarvelo 0.0.24-beta-long-x")), QStringLiteral("Tarvelo 0.0.24-beta-"));
    QCOMPARE(Partida::versaoParaNfse(QStringLiteral("Tarvelo 0.0.24 beta  x")), QStringLiteral("Tarvelo 0.0.24 beta"));
    QCOMPARE(Partida::versaoParaNfse(QStringLiteral("Tarvelo 1234567890  x")), QStringLiteral("Tarvelo 1234567890"));
}

void TstPartida::rodaSobreCampoSemFoco()
{
    auto *filtro = new RodaDoMouse(qApp);
    qApp->installEventFilter(filtro);

    QScrollArea area;
    auto *conteudo = new QWidget;
    auto *lay = new QVBoxLayout(conteudo);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")});
    lay->addWidget(combo);
    // The gap makes the content far taller than the 200 pixel area, so the scroll bar has a range
    // to move in; otherwise its value could not rise above 0.
    lay->addSpacing(3000);
    auto *outro = new QSpinBox;
    lay->addWidget(outro);
    area.setWidget(conteudo);
    area.resize(300, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus); // o polimento tira o foco pela roda

    // Focus goes to the other field, so the wheel over the combo must scroll the area and leave
    // the choice alone.
    outro->setFocus();
    rodaSobre(combo);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(area.verticalScrollBar()->value() > 0);

    // Back to the top, with the focus on the combo this time: the same notch now belongs to it and
    // moves the choice from 0 to 1.
    area.verticalScrollBar()->setValue(0);
    combo->setFocus();
    QApplication::processEvents();
    rodaSobre(combo);
    QCOMPARE(combo->currentIndex(), 1);
    // Destroying a QObject also removes it as an event filter, so the next tests run without it.
    delete filtro;
}

void TstPartida::rodaSemAreaDeRolagem()
{
    RodaDoMouse filtro;
    qApp->installEventFilter(&filtro);
    QWidget janela;
    auto *lay = new QVBoxLayout(&janela);
    auto *spin = new QSpinBox;
    auto *foco = new QSpinBox;
    lay->addWidget(spin);
    lay->addWidget(foco);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    // Focus is placed on the second box so that the wheel arrives at a field without focus, in a
    // window that has no scroll area to hand it to.
    foco->setFocus();
    rodaSobre(spin);
    QCOMPARE(spin->value(), 0);
    qApp->removeEventFilter(&filtro);
}

void TstPartida::dicaDeCelulaCortada()
{
    TextoCortado filtro;
    qApp->installEventFilter(&filtro);
    QTableView tabela;
    QStandardItemModel modelo(2, 1);
    modelo.setItem(0, 0, new QStandardItem(QStringLiteral("curto")));
    auto *longo = new QStandardItem(QStringLiteral("Um texto bem comprido que não cabe de jeito nenhum na coluna"));
    longo->setToolTip(QStringLiteral("dica própria"));
    modelo.setItem(1, 0, longo);
    tabela.setModel(&modelo);
    // At 80 pixels "curto" fits in the column and the long text doesn't, which is the difference
    // the two rows are there to show.
    tabela.setColumnWidth(0, 80);
    tabela.resize(200, 200);
    tabela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabela));

    // Asks for the tip of one row as a resting mouse would: a help event at the centre of its
    // cell, sent to the viewport, where an item view receives its mouse and tip events. The tip is
    // hidden after reading, so text from one row can't be taken for that of the next.
    const auto dica = [&tabela](int linha) {
        const QRect r = tabela.visualRect(tabela.model()->index(linha, 0));
        QHelpEvent e(QEvent::ToolTip, r.center(), tabela.viewport()->mapToGlobal(r.center()));
        const bool consumido = !QApplication::sendEvent(tabela.viewport(), &e) || QToolTip::isVisible();
        QString texto = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return qMakePair(consumido, texto);
    };
    QCOMPARE(dica(0).second, QString());
    // A cut cell shows its whole text first, then a blank line, then the tip the item already had;
    // neither replaces the other. The short cell above gets no tip at all.
    QCOMPARE(dica(1).second, QStringLiteral("Um texto bem comprido que não cabe de jeito nenhum na coluna\n\ndica própria"));
    qApp->removeEventFilter(&filtro);
}

void TstPartida::bancoMaisNovoSaiComCodigo1()
{
    BancoTeste b;
    QVERIFY(b.ok());
    // The program's own schema is version 19, as the tests below check, so 21 stands for a
    // database written by a newer release.
    BancoTeste::exec(QStringLiteral("PRAGMA user_version = 21"));
    b.fechar();
    Interacao::CaixaLida lida;
    // Armed before rodar because the box appears inside that call. No login helper and no window
    // closer are needed: startup gives up with code 1 before reaching either.
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QCOMPARE(Partida::rodar(*qApp), 1);
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("tarvelo"));
    QVERIFY(lida.texto.startsWith(QStringLiteral("Não foi possível abrir o banco de dados:\n\nEste banco de dados é de uma versão mais nova")));
}

void TstPartida::bancoMaisNovoFeitoAMaoFicaIntacto()
{
    // Um banco de outro programa mais novo, sem o nosso esquema e sem WAL: a partida recusa sem mexer
    BancoTeste b(false);
    const QString banco = DbLocal::caminhoDb();
    {
        // A named connection separate from the program's, inside its own block, so that no
        // QSqlDatabase copy is left when removeDatabase is called; Qt warns when a connection is
        // removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("a_mao"));
        db.setDatabaseName(banco);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE contas (x TEXT)")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 20")));
        // Replacing the query with an empty one releases its hold on the connection, so that the
        // close below can really let go of the file.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("a_mao"));
    QFile f(banco);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole content is kept, byte for byte, because refusing the database must not alter it
    // even slightly; setting a version or switching the journal mode would rewrite the header.
    const QByteArray antes = f.readAll();
    f.close();

    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QCOMPARE(Partida::rodar(*qApp), 1);
    QVERIFY(lida.texto.contains(QStringLiteral("(banco v20, sistema v19)")));
    // The connection is closed before the file is read again, so the comparison sees its final
    // state on disk.
    DbLocal::fechar();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == antes);
    // SQLite keeps these two files beside a database in WAL mode. Finding neither shows that the
    // refused database wasn't left in that mode.
    QVERIFY(!QFileInfo::exists(banco + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(banco + QStringLiteral("-shm")));
}

void TstPartida::restauracaoAvisaAntesDoLogin()
{
    BancoTeste b(false);
    const QString banco = DbLocal::caminhoDb();
    {
        // A restore is picked up at startup from a file beside the database, with the same name
        // plus ".restaurar". This one is a valid SQLite file with a single table and no version
        // set.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prep"));
        db.setDatabaseName(banco + QStringLiteral(".restaurar"));
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (x)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prep"));

    Interacao::CaixaLida lida;
    // The three helpers follow the order of startup: the notice about the restore, then creating
    // the first access, then the main window. They are all armed now because rodar doesn't return
    // in between.
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    AcessoTeste::criarAcessoQuandoAparecer(QStringLiteral("chefe"), QStringLiteral("senha"));
    fecharJanelaQuandoAparecer();
    QCOMPARE(Partida::rodar(*qApp), 0);
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Restauração do backup"));
    QCOMPARE(lida.texto, QStringLiteral("Backup restaurado com sucesso.\n\nPara entrar, use o login e a senha do tarvelo que eram "
                                        "usados quando o backup foi feito."));
    // The restored file had no version, so reaching 19 means that startup also brought it up to
    // the current schema.
    QCOMPARE(DbLocal::versaoBanco(), 19);
    // These values are process-wide and filled in by startup, which is why they are checked after
    // rodar. The version has 14 characters, under the limit tested in versaoDaNfse, so it arrives
    // whole.
    QCOMPARE(OndrelNfse::programa().versaoAplicativo, QStringLiteral("Tarvelo 0.0.24"));
    QCOMPARE(OndrelNfse::programa().nome, QStringLiteral("tarvelo"));
    QCOMPARE(OndrelNfse::programa().donoDoCertificado, QStringLiteral("de quem emite a nota (o condomínio ou a imobiliária)."));
    // A nota fiscal recebe dos imóveis quais tipos são comerciais
    QVERIFY(Nfse::vizinhos().tipoComercial);
    QVERIFY(Nfse::vizinhos().tipoComercial(QStringLiteral("loja")));
    QVERIFY(!Nfse::vizinhos().tipoComercial(QStringLiteral("apartamento")));
}

void TstPartida::restauracaoFalhaAvisaESegue()
{
    BancoTeste b(false);
    QFile f(DbLocal::caminhoDb() + QStringLiteral(".restaurar"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Four bytes that are not an SQLite database. The restore is refused with a message, but
    // startup carries on to the login and the window and ends with 0, unlike the case of a newer
    // database.
    f.write("lixo");
    f.close();
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    AcessoTeste::criarAcessoQuandoAparecer(QStringLiteral("chefe"), QStringLiteral("senha"));
    fecharJanelaQuandoAparecer();
    QCOMPARE(Partida::rodar(*qApp), 0);
    QCOMPARE(lida.titulo, QStringLiteral("Restauração do backup"));
    QVERIFY(lida.texto.startsWith(QStringLiteral("A restauração do backup não foi feita:")));
}

void TstPartida::reiniciadaAvisaEnquantoEspera()
{
    // A outra cópia ainda segura a pasta de dados
    BancoTeste b(false);
    // The lock is a file next to the database. Holding it from this same process is enough to play
    // the other copy, because QLockFile refuses a second holder wherever it is.
    QLockFile outra(DbLocal::caminhoDb() + QStringLiteral(".lock"));
    QVERIFY(outra.tryLock(0));
    QString erro;
    // Without the restart argument there is no waiting: the folder is refused and the reason goes
    // into erro.
    QVERIFY(!Partida::reservarPasta({QStringLiteral("tarvelo")}, &erro));
    QVERIFY2(erro.startsWith(QStringLiteral("O tarvelo já está aberto com a pasta de dados")), qPrintable(erro));

    // A cópia reiniciada espera com um aviso na tela e o cursor de espera; a outra fecha, e a pasta fica com ela
    QString lido;
    bool cursorDeEspera = false;
    QTimer vigia;
    vigia.setInterval(10);
    // The wait happens inside reservarPasta, so this timer can only fire if that call keeps
    // processing events. On seeing the notice it records the text and the cursor, then releases
    // the lock, which is what lets the wait end.
    connect(&vigia, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *aviso = qobject_cast<QLabel *>(w);
            if (!aviso || aviso->objectName() != QLatin1String("esperaDaOutraCopia") || !aviso->isVisible())
                continue;
            lido = aviso->text();
            // overrideCursor() is null when no cursor is set, so it is tested before its shape is
            // read.
            cursorDeEspera = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            outra.unlock();
            vigia.stop();
        }
    });
    vigia.start();
    QVERIFY2(Partida::reservarPasta({QStringLiteral("tarvelo"), QStringLiteral("--reiniciando")}, &erro, 20000),
             qPrintable(erro));
    QCOMPARE(lido, QStringLiteral("Esperando a outra cópia do tarvelo fechar…"));
    QVERIFY(cursorDeEspera);
    // Once the folder is obtained, both signs of waiting must be gone: an override cursor left on
    // the stack would stay over the whole application.
    QVERIFY(!QApplication::overrideCursor());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("esperaDaOutraCopia"));
}

void TstPartida::pastaAntigaFicaSoDoDonoDepoisDaJanela()
{
    // As fotos das vistorias e as cópias que uma versão anterior deixou abertas a todas as contas (pastas 755,
    // arquivos 644): a partida não as percorre antes do login (numa imobiliária de anos são centenas de milhares);
    // depois que a janela aparece, fora da linha dela, tudo fica só do dono
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    const QString dados = b.pasta();
    QStringList fotos;
    // Integer division spreads the photos over three folders of twenty: photo 0 goes to folder 1,
    // photo 20 to folder 2 and photo 59 to folder 3.
    for (int i = 0; i < 60; ++i) {
        const QString foto = dados + QStringLiteral("/db/vistorias/%1/foto-%2.jpg").arg(1 + i / 20).arg(i);
        QVERIFY(QDir().mkpath(QFileInfo(foto).absolutePath()));
        QFile f(foto);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("jpeg") == 4);
        fotos << foto;
    }
    const QString copia = dados + QStringLiteral("/db-backup/db-07-10h30.db");
    QVERIFY(QDir().mkpath(dados + QStringLiteral("/db-backup")));
    QVERIFY(QFile(copia).open(QIODevice::WriteOnly));
    b.fechar();
    // Modes are loosened only after every file exists, since new ones would get theirs from the
    // umask. This too covers only what is below the two folders.
    for (const QString &pasta : {dados + QStringLiteral("/db"), dados + QStringLiteral("/db-backup")}) {
        QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString c = it.next();
            QVERIFY(::chmod(QFile::encodeName(c).constData(), QFileInfo(c).isDir() ? 0755 : 0644) == 0);
        }
    }

    QStringList noLogin;
    // The modes are read while the login dialog is still open and before it is filled in, because
    // entering lets startup go on to the window and the background pass.
    Interacao::quandoModal(QStringLiteral("Criar acesso ao sistema"), [&](QWidget *d) {
        noLogin = foraDoModo(dados + QStringLiteral("/db/vistorias"), 0755, 0644);
        AcessoTeste::preencherEEntrar(d, {{QStringLiteral("campoLogin"), QStringLiteral("chefe")},
                                          {QStringLiteral("campoSenha"), QStringLiteral("senha")},
                                          {QStringLiteral("campoConfirmar"), QStringLiteral("senha")}});
    });
    // Atomic because the watcher may be called from a worker thread while the window's thread is
    // running.
    std::atomic<bool> naLinhaDaJanela{false}, passou{false};
    QThread *const daJanela = qApp->thread();
    TrabalhoDeFundo::vigiarPassos([&](const QString &) {
        passou = true;
        if (QThread::currentThread() == daJanela)
            naLinhaDaJanela = true;
    });
    // A janela fecha quando a passada terminou (ou, sem ela, depois de um prazo que só segura um teste travado)
    auto *vigia = new QTimer(qApp);
    QElapsedTimer relogio;
    relogio.start();
    connect(vigia, &QTimer::timeout, vigia, [vigia, relogio]() {
        // Both conditions are needed: no work in progress is also true before the pass has begun,
        // and the setting shows that it reached its end.
        const bool terminou = TrabalhoDeFundo::emAndamento() == 0
                              && CfgApp::valor(QStringLiteral("pasta_protegida")) == QLatin1String("1");
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow *>(w) && w->isVisible() && !QApplication::activeModalWidget()
                && (terminou || relogio.elapsed() > 20000)) {
                vigia->deleteLater();
                w->close();
                return;
            }
    });
    vigia->start(20);
    const int fim = Partida::rodar(*qApp);
    // The watcher holds references to local variables, so it is removed before they go away. It
    // also comes before the first check, because a failing QCOMPARE returns from the function at
    // once.
    TrabalhoDeFundo::vigiarPassos({});
    QCOMPARE(fim, 0);
    // No login ainda estava tudo como a versão anterior deixou
    QCOMPARE(noLogin, QStringList());
    // Shows that the pass really reported steps; without it, the next check would hold even if
    // nothing had run.
    QVERIFY(passou);
    QVERIFY(!naLinhaDaJanela);
    QCOMPARE(foraDoModo(dados + QStringLiteral("/db"), 0700, 0600), QStringList());
    QCOMPARE(foraDoModo(dados + QStringLiteral("/db-backup"), 0700, 0600), QStringList());
    // Checked on its own because foraDoModo doesn't report the folder it is given.
    QCOMPARE(modo(dados + QStringLiteral("/db-backup")), 0700);
    QCOMPARE(CfgApp::valor(QStringLiteral("pasta_protegida")), QStringLiteral("1"));
}

// Builds the QApplication that qApp refers to in the tests. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TstPartida)
#include "tst_partida.moc"

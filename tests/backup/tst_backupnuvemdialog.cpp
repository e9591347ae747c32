/*
 * Drives the cloud backup window through real clicks and typed text against a fake backup server
 * and a throwaway database, then checks what the window shows, what reached the server and what
 * stayed on disk. init() builds the database, the fake API and the fake backup service anew for
 * each test row, and ligar() adds the state of a computer with backup already on. Modal boxes are
 * answered by handlers armed before the click that opens them, each handler arming the next when a
 * box leads to another. Lists, sends and restores finish asynchronously, so the checks wait for a
 * visible change before they compare.
 */
#include "BancoTeste.h"
#include "FakeBackup.h"
#include "FakeWebApi.h"
#include "Interacao.h"
#include "TravaDeFundo.h"

#include "api/ApiHttp.h"
#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "backup/BackupNuvemDialog.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QDir>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using Interacao::botao;
using Interacao::clicar;
using Interacao::digitar;

namespace {

// Ties the two sides together: init() writes this id into meu_cadastro and the fake service files
// its account under the same id. With different values the account would not be found.
const QString kId = QStringLiteral("ABCD1234EFGH");
// The password that opens the account made by ligar(). Tests that need a refusal type something
// else.
const QString kSenha = QStringLiteral("senha do backup 2026");
const QString kToken = QStringLiteral("token-da-conta");
// Compared whole with the label, markup included, so any change of wording in the window has to be
// made here too.
const QString kTextoDesligado = QStringLiteral(
    "Guarde uma cópia do banco do tarvelo <b>fora deste computador</b>. Se o computador estragar, for roubado ou for "
    "atingido por um vírus, você recupera tudo num computador novo.<br><br>• Os backups são <b>cifrados aqui, antes de "
    "sair</b>: nem a equipe do tarvelo consegue abri-los.<br>• O envio é <b>automático</b>, ao fechar o sistema (e de "
    "madrugada, se ele ficar aberto), sempre que algo mudou.<br>• Você cria uma <b>senha de backup</b> e recebe uma "
    "<b>folha de recuperação</b> para imprimir e guardar.");

// The text expected while backup is on, with the date already formatted by the caller. An empty
// date leaves an empty bold pair after "Último envio:", which is what the unreadable date row
// expects.
QString textoLigado(const QString &quando)
{
    return QStringLiteral("✅ <b>Backup na nuvem ativo.</b><br><br>Último envio: <b>%1</b><br><br>O backup é enviado "
                          "automaticamente ao fechar o sistema (e de madrugada, se ele ficar aberto), sempre que algo "
                          "mudou.")
        .arg(quando);
}

// Builds a repeatable 32-byte key with no two bytes alike: the step of 11 is odd, so 32 steps
// cannot meet again modulo 256. With seed 3 the bytes run 3, 14, 25 and so on; the last is 3 + 31
// * 11 = 344, which is kept as 88.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 11);
    return k;
}

// Finds the label by its object name, so the name set in the window is part of what these tests
// depend on. The callers use the result without a null check.
QLabel *situacao(QWidget *d) { return d->findChild<QLabel *>(QStringLiteral("situacao")); }
QListWidget *lista(QWidget *d) { return d->findChild<QListWidget *>(QStringLiteral("listaVersoes")); }
QAbstractButton *ativar(QWidget *d) { return botao(d, QStringLiteral("Ativar backup na nuvem")); }
// Os dois botões mudam de legenda enquanto o pedido anda: acha-se o botão pelas duas
QAbstractButton *botaoDeDuasLegendas(QWidget *d, const QString &parado, const QString &andando)
{
    // Compares the captions exactly and takes the first match. Searching for both captions lets a
    // test hold on to the same button before, during and after the request.
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
        if (b->text() == parado || b->text() == andando)
            return b;
    return nullptr;
}
QAbstractButton *agora(QWidget *d)
{
    return botaoDeDuasLegendas(d, QStringLiteral("Fazer backup agora"), QStringLiteral("Enviando..."));
}
QAbstractButton *restaurar(QWidget *d)
{
    return botaoDeDuasLegendas(d, QStringLiteral("Restaurar a versão selecionada"), QStringLiteral("Restaurando..."));
}

// Makes a stored version whose content is filler of the given size; it serves for listing, not for
// restoring. The creation time is the same for all, 17:30 UTC, so the lines in the list differ
// only in size and kind.
FakeBackup::Versao versao(const QString &id, int bytes, const QString &mantida, int chaveiro = 1)
{
    FakeBackup::Versao v;
    v.id = id;
    v.arquivo = QByteArray(bytes, 'x');
    v.criadoEm = QStringLiteral("2026-03-05T17:30:00.000Z");
    v.mantidaComo = mantida;
    v.chaveiroVersao = chaveiro;
    return v;
}

} // namespace

// A janela do backup na nuvem: desligado e ligado, a ativação com a senha e a folha, as versões e a
// restauração da escolhida, contra o serviço de backup falso.
class TstBackupNuvemDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data only supplies rows to
    // the slot of the same name, and init() and cleanup() run around each row, not once per test.
    void initTestCase();
    void init();
    void cleanup();

    void desligadoECompacto();
    void ligadoMostraOUltimoEnvio_data();
    void ligadoMostraOUltimoEnvio();
    void versoesNaLista();
    void listaVaziaOuComErro_data();
    void listaVaziaOuComErro();
    void restaurarSemVersaoNaoFazNada();
    void naoOuSenhaVaziaNaoMudaNada_data();
    void naoOuSenhaVaziaNaoMudaNada();
    void senhaErradaDevolveOBotao();
    void preparoRecusadoDevolveOBotao();
    void quemSoVeNaoMexe();
    void ativarPedeSenhaMostraAFolhaEEnvia();
    void ativacaoRecusada();
    void ativarSemCadastroDizOndeVaiOToken();
    void ativarDeNovoDizOQueValeParaAChave_data();
    void ativarDeNovoDizOQueValeParaAChave();
    void fazerBackupAgoraEnviaMesmoSemMudanca();
    void fecharDuranteOEnvio();
    void envioMostraOAndamento();
    void restauracaoPreparadaForaDaJanela();
    void fotosForaDaNuvem_data();
    void fotosForaDaNuvem();

private:
    void ligar();

    // The order of these three matters: the fake backup is built on the fake API, so it is
    // declared after it and goes away before it, both here and in the explicit resets.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeBackup> m_backup;
    // Read through a lambda each time the token is asked for, so a test changes the computer's
    // token by changing this field, with no new configuration.
    QString m_token;
    // The data key shared by the account on the fake server and the local store; the two have to
    // match for a version to be opened here.
    QByteArray m_chaveDados;
};

void TstBackupNuvemDialog::initTestCase()
{
    // The expected texts hold local times, so the zone is fixed before any date is converted.
    // tzset() makes the C library read the variable again. In March 2026 São Paulo is three hours
    // behind UTC, so 17:30Z shows as 14h30.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
}

void TstBackupNuvemDialog::init()
{
    // Releases the old objects before the new ones exist. Assigning a new unique_ptr directly
    // would build the second database while the first was still open.
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    // Row 1 of meu_cadastro is the one the later UPDATE statements aim at; without it they would
    // change nothing and the backup would not count as on.
    QVERIFY(BancoTeste::exec(
        QStringLiteral("INSERT INTO meu_cadastro (id, nome, id_sistema) VALUES (1, 'Imobiliária Horizonte', ?)"), {kId}));
    m_token = kToken;
    // Replaces the real token storage. The first lambda hands out m_token as it is at that moment;
    // the second reports success and stores nothing, so a test leaves no token behind.
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [this] { return m_token; },
        [](const QString &, QString *) { return true; });
    TokenNoCofre::esquecer();
    BackupNuvem::usarCofre({});
    // The fake API is put in place of the real one first, and the backup service is then built on
    // top of it.
    m_api = std::make_unique<FakeWebApi>();
    m_api->usarComoApi();
    m_backup = std::make_unique<FakeBackup>(*m_api);
    m_chaveDados = chaveDeTeste(3);
}

void TstBackupNuvemDialog::cleanup()
{
    // quemSoVeNaoMexe() signs in a user with few rights. Signing out here keeps that session from
    // deciding what the next test may do.
    Usuarios::sair();
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
}

// O backup ligado neste computador, com a conta no servidor (a senha kSenha abre o chaveiro 1)
void TstBackupNuvemDialog::ligar()
{
    // Three things make up the "on" state: the account on the server, the data key on this
    // computer and the flags in row 1. The keyring version written below is 1, the same number the
    // tests give to guardarVersao(), so that the stored versions and the account agree.
    m_backup->criarConta(kId, kSenha, m_chaveDados, kToken.toUtf8());
    QVERIFY(BackupNuvem::gravarChaveDados(m_chaveDados));
    QVERIFY(BancoTeste::exec(
        QStringLiteral("UPDATE meu_cadastro SET backup_nuvem_ativo = 1, backup_chaveiro_versao = 1 WHERE id = 1")));
    // Confirms that the pieces together count as active before any window is built on them.
    QVERIFY(BackupNuvem::ativo());
}

void TstBackupNuvemDialog::desligadoECompacto()
{
    BackupNuvemDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Backup na nuvem"));
    d.show();
    // Gives the layout a turn of the event loop, since the size is measured below and a window
    // just shown may not have its final one yet.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(situacao(&d)->text(), kTextoDesligado);
    QVERIFY(ativar(&d)->isVisible());
    QVERIFY(!agora(&d)->isVisible());
    QVERIFY(!lista(&d)->isVisible());
    QVERIFY(!restaurar(&d)->isVisible());
    QVERIFY(botao(&d, QStringLiteral("Fechar"))->isVisible());
    // Compacta: a largura de sempre e a altura do que mostra
    QCOMPARE(d.width(), 640);
    // The height depends on fonts and text wrapping, so only a range is required: from 200 up to
    // 599. The upper limit keeps it well under the 680 of the window when backup is on.
    QVERIFY2(d.height() >= 200 && d.height() < 600, qPrintable(QString::number(d.height())));

    const auto rotulos = d.findChildren<QLabel *>();
    // Takes the first label found, so the title has to stay the first QLabel created in the
    // window.
    QLabel *titulo = rotulos.value(0);
    QCOMPARE(titulo->text(), QStringLiteral("☁️ Backup na nuvem"));
    QCOMPARE(titulo->font().weight(), QFont::Bold);
    // Measured against the application font rather than as a fixed size, so the check holds
    // whatever font the machine uses.
    QCOMPARE(titulo->font().pointSizeF(), QApplication::font().pointSizeF() + 4);
    auto *aviso = d.findChild<QLabel *>(QStringLiteral("avisoResponsavel"));
    QVERIFY(aviso->isVisible());
    QVERIFY(aviso->text().startsWith(QStringLiteral("<b>O usuário é o responsável pela cópia dos dados.</b>")));
    QVERIFY(aviso->styleSheet().contains(QStringLiteral("rgba(230, 170, 0, 0.14)")));
    // Nenhum pedido enquanto desligado
    QTest::qWait(50);
    // The wait before this gives a request started late, through a timer or a queued call, the
    // time to show up.
    QVERIFY(m_api->pedidos().isEmpty());
}

void TstBackupNuvemDialog::ligadoMostraOUltimoEnvio_data()
{
    QTest::addColumn<QString>("gravado");
    QTest::addColumn<QString>("mostrado");
    QTest::newRow("nunca") << QString() << QStringLiteral("ainda nenhum");
    QTest::newRow("UTC com milissegundos") << QStringLiteral("2026-03-05T17:30:00.000Z") << QStringLiteral("05/03/2026 às 14h30");
    // This time falls on the next day in UTC: 02:05 on the 6th is 23h05 on the 5th in São Paulo,
    // so the date has to be converted along with the hour.
    QTest::newRow("UTC sem milissegundos") << QStringLiteral("2026-03-06T02:05:00Z") << QStringLiteral("05/03/2026 às 23h05");
    // Text that is not a date shows as nothing, neither repeated as it is nor replaced by "ainda
    // nenhum", which belongs to the empty value.
    QTest::newRow("ilegível") << QStringLiteral("ontem") << QString();
}

void TstBackupNuvemDialog::ligadoMostraOUltimoEnvio()
{
    QFETCH(QString, gravado);
    QFETCH(QString, mostrado);
    ligar();
    // Written before the window is created, because the text is compared right after show(), with
    // no wait for a refresh.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_envio = ? WHERE id = 1"), {gravado}));
    BackupNuvemDialog d;
    d.show();
    QCOMPARE(situacao(&d)->text(), textoLigado(mostrado));
    QVERIFY(!ativar(&d)->isVisible());
    QVERIFY(agora(&d)->isVisible());
    QVERIFY(lista(&d)->isVisible());
    QVERIFY(restaurar(&d)->isVisible());
    // The size is waited for, not read at once, as the growth to 640 by 680 may come after the
    // window is shown.
    QVERIFY(Interacao::esperar([&] { return d.size() == QSize(640, 680); }));
}

void TstBackupNuvemDialog::versoesNaLista()
{
    ligar();
    // The sizes probe the rounding to KB. 0 and 500 bytes must still show 1 KB, 1535 bytes are
    // just under 1.5 KB and show 1, and 1572864 / 1024 = 1536 shows as 1.536 with the Brazilian
    // thousands separator.
    m_backup->contas[kId].versoes = {versao(QStringLiteral("v5"), 0, QStringLiteral("diaria"), 2),
                                     versao(QStringLiteral("v4"), 500, QStringLiteral("mais_recente"), 2),
                                     versao(QStringLiteral("v3"), 1535, QStringLiteral("semanal"), 1),
                                     versao(QStringLiteral("v2"), 1572864, QStringLiteral("trimestral"), 1)};
    BackupNuvemDialog d;
    d.show();
    QListWidget *l = lista(&d);
    QCOMPARE(l->count(), 1);
    QCOMPARE(l->item(0)->text(), QStringLiteral("Carregando..."));
    // The loading line carries no id. The other tests rely on this: a valid Qt::UserRole on the
    // first item means that real versions have arrived.
    QVERIFY(!l->item(0)->data(Qt::UserRole).isValid());
    QVERIFY(Interacao::esperar([&] { return l->count() == 4; }, 20000));
    QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
    const QStringList textos = {QStringLiteral("05/03/2026 às 14h30  ·  1 KB  ·  diária"),
                                QStringLiteral("05/03/2026 às 14h30  ·  1 KB  ·  a mais recente"),
                                QStringLiteral("05/03/2026 às 14h30  ·  1 KB  ·  semanal"),
                                QStringLiteral("05/03/2026 às 14h30  ·  1.536 KB  ·  trimestral")};
    const QStringList ids = {QStringLiteral("v5"), QStringLiteral("v4"), QStringLiteral("v3"), QStringLiteral("v2")};
    // The keyring number travels with each item in Qt::UserRole + 1, since versions of one account
    // may need different keyrings. Here v5 and v4 use 2, v3 and v2 use 1.
    const QList<int> chaveiros = {2, 2, 1, 1};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(l->item(i)->text(), textos.at(i));
        QCOMPARE(l->item(i)->data(Qt::UserRole).toString(), ids.at(i));
        QCOMPARE(l->item(i)->data(Qt::UserRole + 1).toInt(), chaveiros.at(i));
    }
    // The first line is selected without a click, so the restore button has something to act on as
    // soon as the list loads.
    QCOMPARE(l->currentRow(), 0);
}

void TstBackupNuvemDialog::listaVaziaOuComErro_data()
{
    QTest::addColumn<bool>("tokenRecusado");
    QTest::addColumn<QString>("item");
    QTest::newRow("sem versão") << false << QStringLiteral("Nenhuma versão guardada ainda.");
    // The expected message is built with the same function that words server errors, so this row
    // checks that the window passes the reason on, not the wording of the reason itself.
    QTest::newRow("token recusado") << true
                                    << QStringLiteral("Não foi possível carregar as versões: ")
                                           + BackupNuvem::textoErroServidor(401, {{"erro", "token_invalido"}}, QString());
}

void TstBackupNuvemDialog::listaVaziaOuComErro()
{
    QFETCH(bool, tokenRecusado);
    QFETCH(QString, item);
    ligar();
    // Done after ligar(), which registers the token. With the list of tokens emptied the account
    // still exists, but the request is refused.
    if (tokenRecusado)
        m_backup->contas[kId].tokens.clear();
    BackupNuvemDialog d;
    d.show();
    QListWidget *l = lista(&d);
    // The count alone would not do: the loading line, the empty notice and the error are each a
    // single item, so the text tells when the answer has come.
    QVERIFY(Interacao::esperar([&] { return l->count() == 1 && l->item(0)->text() != QLatin1String("Carregando..."); },
                               20000));
    QCOMPARE(l->item(0)->text(), item);
    QVERIFY(!l->item(0)->data(Qt::UserRole).isValid());
    // Nada a restaurar
    Interacao::CaixaLida caixa;
    Interacao::responderCaixaSeAparecer(QStringLiteral("No"), &caixa, 300);
    // Selects the notice explicitly, so that the missing confirmation box is due to the line
    // having no id and not to having nothing selected.
    l->setCurrentRow(0);
    clicar(restaurar(&d));
    // Waits longer than the 300 given to the box handler, so a box that opened late would still be
    // noticed.
    QTest::qWait(400);
    QVERIFY(!caixa.apareceu);
}

void TstBackupNuvemDialog::restaurarSemVersaoNaoFazNada()
{
    ligar();
    m_backup->guardarVersao(kId, QStringLiteral("v1"), QByteArray(3000, 'x'), 1);
    // Holds the answer back for 500 ms, so the click below lands while the loading line is still
    // the only item.
    m_api->atrasar(500);
    BackupNuvemDialog d;
    d.show();
    QCOMPARE(lista(&d)->item(0)->text(), QStringLiteral("Carregando..."));
    lista(&d)->setCurrentRow(0);
    Interacao::CaixaLida caixa;
    Interacao::responderCaixaSeAparecer(QStringLiteral("No"), &caixa, 300);
    clicar(restaurar(&d));
    QTest::qWait(400);
    QVERIFY(!caixa.apareceu);
    // The ignored click must not disturb the loading: the version still arrives and replaces the
    // placeholder.
    QVERIFY(Interacao::esperar([&] { return lista(&d)->count() == 1 && lista(&d)->item(0)->data(Qt::UserRole).isValid(); },
                               20000));
}

void TstBackupNuvemDialog::naoOuSenhaVaziaNaoMudaNada_data()
{
    QTest::addColumn<QString>("resposta");
    // Only read when the answer is "Yes". In the "não" row no password box opens, so its 0 has no
    // effect.
    QTest::addColumn<int>("senha"); // 0: cancela, 1: vazia
    QTest::newRow("não") << QStringLiteral("No") << 0;
    QTest::newRow("senha vazia") << QStringLiteral("Yes") << 1;
    QTest::newRow("senha cancelada") << QStringLiteral("Yes") << 0;
}

void TstBackupNuvemDialog::naoOuSenhaVaziaNaoMudaNada()
{
    QFETCH(QString, resposta);
    QFETCH(int, senha);
    ligar();
    m_backup->guardarVersao(kId, QStringLiteral("v1"), QByteArray(3000, 'x'), 1);
    BackupNuvemDialog d;
    d.show();
    QVERIFY(Interacao::esperar([&] { return lista(&d)->item(0)->data(Qt::UserRole).isValid(); }, 20000));
    // Counted after the list has loaded, so that any increase can only come from the restore.
    const int antes = m_api->pedidos().size();

    Interacao::CaixaLida caixa;
    bool pediuSenha = false;
    // Armed before the click because the box is modal: the checks right after clicar() expect the
    // whole exchange to be over by then.
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *w) {
        caixa.apareceu = true;
        caixa.titulo = w->windowTitle();
        caixa.texto = w->text();
        // "No" is the default, so pressing Enter by habit does not replace the database.
        QCOMPARE(w->defaultButton(), w->button(QMessageBox::No));
        // The password handler is set before "Yes" is pressed, since the password box opens as a
        // result of that press. With "No" it is not set, and pediuSenha stays false.
        if (resposta == QLatin1String("Yes"))
            Interacao::quandoModal<QInputDialog>([&](QInputDialog *entrada) {
                pediuSenha = true;
                QCOMPARE(entrada->windowTitle(), QStringLiteral("Restaurar backup"));
                QCOMPARE(entrada->labelText(), QStringLiteral("Senha de backup:"));
                QCOMPARE(entrada->textEchoMode(), QLineEdit::Password);
                // Accepting without typing gives an empty password and rejecting gives none; both
                // must end in the same way, with nothing done.
                if (senha == 1)
                    entrada->accept();
                else
                    entrada->reject();
            });
        w->button(resposta == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    clicar(restaurar(&d));
    QVERIFY(caixa.apareceu);
    QCOMPARE(caixa.titulo, QStringLiteral("Restaurar backup"));
    // The question repeats the chosen line exactly as the list shows it, so the user confirms the
    // date and size of the version and not just its position.
    QCOMPARE(caixa.texto, QStringLiteral("Restaurar esta versão?\n\n") + lista(&d)->item(0)->text()
                              + QStringLiteral("\n\nTudo o que foi feito depois dela será substituído por ela. O banco "
                                               "atual fica guardado na pasta db-backup, e o sistema será reiniciado."));
    QCOMPARE(pediuSenha, resposta == QLatin1String("Yes"));
    QTest::qWait(50);
    // No new request means that neither the keyring nor the version was asked for. The button and
    // cursor checks below cover the early exits, which must not leave the window looking busy.
    QCOMPARE(m_api->pedidos().size(), antes);
    QVERIFY(restaurar(&d)->isEnabled());
    QCOMPARE(restaurar(&d)->text(), QStringLiteral("Restaurar a versão selecionada"));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Uma senha errada: o aviso da versão que não abre e o botão de volta; o chaveiro é pedido ao
// servidor mesmo com a chave da versão neste computador
void TstBackupNuvemDialog::senhaErradaDevolveOBotao()
{
    ligar();
    m_backup->guardarVersao(kId, QStringLiteral("v1"), QByteArray(3000, 'x'), 1);
    BackupNuvemDialog d;
    d.show();
    QVERIFY(Interacao::esperar([&] { return lista(&d)->item(0)->data(Qt::UserRole).isValid(); }, 20000));

    Interacao::CaixaLida aviso;
    bool duranteOcupado = false;
    // Three boxes in a row: the confirmation, the password and the warning. Each handler arms the
    // next one before it returns, so no box is left waiting for an answer that nobody gives.
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *w) {
        Interacao::quandoModal<QInputDialog>([&](QInputDialog *entrada) {
            entrada->setTextValue(QStringLiteral("não é esta"));
            entrada->accept();
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
                duranteOcupado = true;
                aviso.apareceu = true;
                aviso.titulo = caixa->windowTitle();
                aviso.texto = caixa->text();
                caixa->accept();
            });
        });
        w->button(QMessageBox::Yes)->click();
    });
    clicar(restaurar(&d));
    QVERIFY(Interacao::esperar([&] { return aviso.apareceu; }, 20000));
    QVERIFY(duranteOcupado);
    QCOMPARE(aviso.titulo, QStringLiteral("Restaurar backup"));
    QCOMPARE(aviso.texto, QStringLiteral("A senha de backup não abre este backup."));
    QVERIFY(Interacao::esperar([&] { return restaurar(&d)->isEnabled(); }));
    QCOMPARE(restaurar(&d)->text(), QStringLiteral("Restaurar a versão selecionada"));
    // The keyring being the last request shows that the process stopped at the password: the
    // version itself was not downloaded afterwards.
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/backup/chaveiro"));
    QCOMPARE(m_api->ultimo().query().queryItemValue(QStringLiteral("versao")), QStringLiteral("1"));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// A senha certa abre a chave e a versão desce, mas o arquivo não é um backup deste cadastro: o
// preparo recusa, o arquivo baixado some, nada fica para restaurar e o botão volta
void TstBackupNuvemDialog::preparoRecusadoDevolveOBotao()
{
    ligar();
    // 3000 bytes of filler, stored as if they were an encrypted backup. The download works and
    // only the preparation can refuse them.
    m_backup->guardarVersao(kId, QStringLiteral("v1"), QByteArray(3000, 'x'), 1);
    BackupNuvemDialog d;
    d.show();
    QVERIFY(Interacao::esperar([&] { return lista(&d)->item(0)->data(Qt::UserRole).isValid(); }, 20000));

    Interacao::CaixaLida depois;
    bool legendaDeVolta = false;
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *w) {
        Interacao::quandoModal<QInputDialog>([&](QInputDialog *entrada) {
            entrada->setTextValue(kSenha);
            entrada->accept();
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
                // Read while the box is still open, to make sure the caption is restored before
                // the message and not only after it is closed.
                legendaDeVolta = restaurar(&d)->text() == QStringLiteral("Restaurar a versão selecionada");
                depois.apareceu = true;
                depois.titulo = caixa->windowTitle();
                depois.texto = caixa->text();
                caixa->accept();
            });
        });
        w->button(QMessageBox::Yes)->click();
    });
    clicar(restaurar(&d));
    QVERIFY(Interacao::esperar([&] { return depois.apareceu; }, 20000));
    // The last request is for the version file, so the password was accepted and the refusal came
    // from the preparation, unlike in senhaErradaDevolveOBotao().
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/backup/versoes/v1"));
    QCOMPARE(depois.titulo, QStringLiteral("Restaurar backup"));
    // Only asks for some explanation, leaving the wording free.
    QVERIFY(!depois.texto.isEmpty());
    QVERIFY(legendaDeVolta);
    QVERIFY(Interacao::esperar([&] { return restaurar(&d)->isEnabled(); }));
    // The download is kept in the database's own folder and the replacement would be the database
    // path plus ".restaurar". If either stayed, a refused restore would leave traces beside the
    // live data.
    QVERIFY(!QFile::exists(QFileInfo(DbLocal::caminhoDb()).absolutePath() + QStringLiteral("/.backup-baixado.bin")));
    QVERIFY(!QFile::exists(DbLocal::caminhoDb() + QStringLiteral(".restaurar")));
    QVERIFY(!BackupNuvem::reinicioPendente());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Quem só pode ver as Configurações vê a situação e as versões, e nada muda por esta janela
void TstBackupNuvemDialog::quemSoVeNaoMexe()
{
    ligar();
    // An active user who is not an administrator, with level 1 in "configuracoes". The
    // exigirNivel() call further down confirms that level 2 is refused and collects the reason,
    // which must be the tooltip of the buttons.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                            "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                             {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                              OndrelUsuarios::jsonDePermissoes({{QStringLiteral("configuracoes"), 1}})}));
    QVERIFY(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s")));
    QString recusa;
    QVERIFY(!Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, &recusa));
    BackupNuvemDialog d;
    d.show();
    // The activation button is hidden while backup is on but is checked too, because being hidden
    // does not disable it.
    for (QAbstractButton *b : {agora(&d), restaurar(&d), ativar(&d)}) {
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->toolTip(), recusa);
    }
    QVERIFY(botao(&d, QStringLiteral("Fechar"))->isEnabled());
    QVERIFY(Interacao::esperar([&] { return lista(&d)->item(0)->text() != QLatin1String("Carregando..."); }, 20000));
}

// Ativar: a senha nova, a folha que só sai confirmada, a janela ligada e o primeiro envio
void TstBackupNuvemDialog::ativarPedeSenhaMostraAFolhaEEnvia()
{
    // The server knows the id and the token but holds no backup yet, which is the starting point
    // of a first activation.
    m_backup->contaSemBackup(kId, kToken.toUtf8());
    BackupNuvemDialog d;
    d.show();
    // Waits for the compact size first, so that reaching 680 later proves the window grew.
    QVERIFY(Interacao::esperar([&] { return d.height() < 600; }));

    QString textoNaFolha;
    QString idNaFolha;
    bool reabriu = false;
    bool concluirTravado = false;
    QString situacaoDuranteAtivacao;
    Interacao::quandoModal(QStringLiteral("Senha de backup"), [&](QWidget *senha) {
        digitar(senha->findChild<QLineEdit *>(QStringLiteral("campoSenha")), kSenha);
        digitar(senha->findChild<QLineEdit *>(QStringLiteral("campoRepetir")), kSenha);
        // Armed before "Continuar" is pressed, because the sheet comes only after the password
        // step. What is read here is kept in outer variables and compared after the click, when
        // the boxes have closed.
        Interacao::quandoModal(QStringLiteral("Folha de recuperação"), [&](QWidget *folha) {
            situacaoDuranteAtivacao = situacao(&d)->text();
            idNaFolha = folha->findChild<QLabel *>(QStringLiteral("idSistema"))->text();
            textoNaFolha = folha->findChild<QLabel *>(QStringLiteral("chaveRecuperacao"))->text();
            // Esc abre a folha de novo, do mesmo jeito
            QTest::keyClick(folha, Qt::Key_Escape);
            // Runs after the Esc key has been handled. The sheet is copied into the lambda because
            // the parameter is gone by then, and it is also the timer's context, so nothing runs
            // if the sheet has been destroyed.
            QTimer::singleShot(50, folha, [&, folha]() {
                reabriu = folha->isVisible();
                auto *guardei = folha->findChild<QCheckBox *>();
                QAbstractButton *concluir = botao(folha, QStringLiteral("Concluir"));
                // Recorded before the key is copied: until then neither the checkbox nor
                // "Concluir" may be used. The steps after it follow the order the sheet demands:
                // copy, tick, finish.
                concluirTravado = !guardei->isEnabled() && !concluir->isEnabled();
                clicar(botao(folha, QStringLiteral("Copiar a chave")));
                guardei->setChecked(true);
                clicar(concluir);
            });
        });
        clicar(botao(senha, QStringLiteral("Continuar")));
    });
    Interacao::CaixaLida envio;
    // The first send starts without a click of its own, so the handler for its result box has to
    // be waiting before the activation begins.
    Interacao::responderCaixa(QStringLiteral("OK"), &envio, 30000);
    clicar(ativar(&d));
    QVERIFY(Interacao::esperar([&] { return BackupNuvem::ativo() && situacao(&d)->text().startsWith(QStringLiteral("✅")); },
                               30000));
    QCOMPARE(situacaoDuranteAtivacao, QStringLiteral("Preparando a criptografia e enviando a configuração..."));
    QCOMPARE(idNaFolha, kId);
    QVERIFY(reabriu);
    QVERIFY(concluirTravado);
    // The clipboard gets the system id together with the key, so that what is pasted elsewhere
    // tells which account the key belongs to.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ID Sistema: %1\nChave de recuperação: %2").arg(kId, textoNaFolha));

    // A chave da folha abre no servidor a chave dos dados que ficou aqui
    QByteArray aberta;
    // On success the error is empty, so a value that cannot be a result marks that the callback
    // has not run yet.
    QString erro = QStringLiteral("sem resposta");
    QNetworkAccessManager rede;
    BackupNuvem::chaveDaVersao(
        &rede, QString(), QString(), 0, false, textoNaFolha,
        [&](const QByteArray &k, const QString &e) {
            aberta = k;
            erro = e;
        },
        true);
    QVERIFY(Interacao::esperar([&] { return erro != QLatin1String("sem resposta"); }, 20000));
    QCOMPARE(erro, QString());
    // Compared with the key now stored on this computer and not with m_chaveDados, which this test
    // does not store: the key in use came from the activation.
    QCOMPARE(aberta, BackupNuvem::chaveDados());

    // Ligada: cresce e mostra as versões e o envio (que pode ainda estar andando)
    QVERIFY(!ativar(&d)->isVisible());
    QVERIFY(agora(&d)->isVisible() && lista(&d)->isVisible());
    QVERIFY(Interacao::esperar([&] { return d.size() == QSize(640, 680); }));
    // O primeiro envio sai logo depois da folha; com a resposta, o botão e o cursor voltam
    QVERIFY(Interacao::esperar([&] { return envio.apareceu; }, 30000));
    QCOMPARE(envio.titulo, QStringLiteral("Backup na nuvem"));
    // Exactly one version: activation sends once, and nothing repeats the send while the window
    // grows and fills its list.
    QCOMPARE(m_backup->contas[kId].versoes.size(), 1);
    QCOMPARE(agora(&d)->text(), QStringLiteral("Fazer backup agora"));
    QVERIFY(agora(&d)->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TstBackupNuvemDialog::ativacaoRecusada()
{
    // O servidor não conhece o token deste computador
    m_backup->contaSemBackup(kId, "outro-token");
    BackupNuvemDialog d;
    d.show();
    Interacao::CaixaLida caixa;
    Interacao::quandoModal(QStringLiteral("Senha de backup"), [&](QWidget *senha) {
        digitar(senha->findChild<QLineEdit *>(QStringLiteral("campoSenha")), kSenha);
        digitar(senha->findChild<QLineEdit *>(QStringLiteral("campoRepetir")), kSenha);
        // Armed from inside the password step, since the refusal arrives only after the password
        // has been accepted and sent on.
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa, 30000);
        clicar(botao(senha, QStringLiteral("Continuar")));
    });
    clicar(ativar(&d));
    QVERIFY(Interacao::esperar([&] { return caixa.apareceu; }, 30000));
    QCOMPARE(caixa.titulo, QStringLiteral("Backup na nuvem"));
    QCOMPARE(caixa.texto, QStringLiteral("Não foi possível ativar:\n")
                              + BackupNuvem::textoErroServidor(401, {{"erro", "token_invalido"}}, QString()));
    // The label shows a progress text during the attempt, so the return to the text of the off
    // state is waited for. The button has to be usable again for another try.
    QVERIFY(Interacao::esperar([&] { return situacao(&d)->text() == kTextoDesligado; }));
    QVERIFY(ativar(&d)->isVisible() && ativar(&d)->isEnabled());
    QVERIFY(!BackupNuvem::ativo());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Um computador que nunca teve conta (sem o token da API): antes de pedir a senha, a caixa diz que a imobiliária
// não está cadastrada aqui e onde vai o token; nada vai ao servidor e nada muda
void TstBackupNuvemDialog::ativarSemCadastroDizOndeVaiOToken()
{
    m_token.clear();
    // Confirms that clearing the field reached the code that reads the token; otherwise the test
    // would go down the normal activation path.
    QVERIFY(ApiHttp::tokenApi().isEmpty());
    BackupNuvemDialog d;
    d.show();
    // A senha pedida antes da caixa (o que não deve acontecer) é anotada e recusada, para o teste seguir
    bool pediuSenha = false;
    QTimer vigia;
    // Polls every 20 ms, and timers also fire inside the loop of a modal window, so an unexpected
    // password window is closed instead of stopping the test. The flag makes the check below fail
    // in that case.
    connect(&vigia, &QTimer::timeout, &d, [&pediuSenha]() {
        if (QWidget *senha = Interacao::janelaAberta(QStringLiteral("Senha de backup"))) {
            pediuSenha = true;
            if (auto *dialogo = qobject_cast<QDialog *>(senha))
                dialogo->reject();
        }
    });
    vigia.start(20);
    Interacao::CaixaLida caixa;
    Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
    QTest::mouseClick(ativar(&d), Qt::LeftButton);
    QVERIFY(Interacao::esperar([&] { return caixa.apareceu; }));
    QCOMPARE(caixa.titulo, QStringLiteral("Backup na nuvem"));
    QCOMPARE(caixa.texto, QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): o "
                                         "backup na nuvem não foi ativado. Ponha o token da API, que vem da Ondrel Tec, em "
                                         "Configurações → Sistema (\"Conta no servidor do tarvelo\")."));
    QVERIFY(!pediuSenha);
    // The lack of a token is found on this computer, without a request that could only be refused.
    QVERIFY(m_api->pedidos().isEmpty());
    QCOMPARE(situacao(&d)->text(), kTextoDesligado);
    QVERIFY(ativar(&d)->isVisible() && ativar(&d)->isEnabled());
    QVERIFY(!BackupNuvem::ativo());
}

void TstBackupNuvemDialog::ativarDeNovoDizOQueValeParaAChave_data()
{
    QTest::addColumn<bool>("comChave");
    QTest::addColumn<bool>("emRede");
    // Holds only the beginning of the notice, so the rest of the text may change without touching
    // these rows.
    QTest::addColumn<QString>("inicio"); // vazio: nenhum aviso
    QTest::newRow("primeira vez") << false << false << QString();
    QTest::newRow("de novo, fora da rede") << true << false << QStringLiteral("Uma chave nova dos dados é criada");
    QTest::newRow("de novo, em rede")
        << true << true
        << QStringLiteral("Este computador está na rede da imobiliária, e a chave dos dados dos backups é também a chave da "
                          "rede: ela continua a mesma. Por isso a senha de backup e a folha de recuperação de antes "
                          "continuam abrindo os backups");
}

// Ativar de novo, num computador que já tem a chave dos dados: a tela da senha diz antes se a senha e
// a folha de antes continuam abrindo os backups
void TstBackupNuvemDialog::ativarDeNovoDizOQueValeParaAChave()
{
    QFETCH(bool, comChave);
    QFETCH(bool, emRede);
    QFETCH(QString, inicio);
    // Stores the key but leaves the active flag alone: a computer that had backup once and has it
    // off now.
    if (comChave)
        QVERIFY(BackupNuvem::gravarChaveDados(m_chaveDados));
    // Changes the row that identifies the computer to 2, which is what makes this one count as
    // part of a network. It is an UPDATE, so the row must already be in the test database.
    if (emRede)
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '2' WHERE chave = 'computador'")));
    QVERIFY(!BackupNuvem::ativo());
    BackupNuvemDialog d;
    d.show();
    // Stands for "no such label". The label's own text could be empty, so an empty string here
    // could not tell the two cases apart.
    QString aviso = QStringLiteral("<nenhum>");
    // Starts with a value other than the expected one, so the later check passes only if the
    // format was really read from the label.
    Qt::TextFormat formato = Qt::RichText;
    Interacao::quandoModal(QStringLiteral("Senha de backup"), [&](QWidget *senha) {
        if (auto *rotulo = senha->findChild<QLabel *>(QStringLiteral("avisoDaChave"))) {
            aviso = rotulo->text();
            formato = rotulo->textFormat();
        }
        // Cancelling stops the activation before it touches the key, which is why the stored key
        // can still be compared with the original at the end.
        clicar(botao(senha, QStringLiteral("Cancelar")));
    });
    clicar(ativar(&d));
    if (inicio.isEmpty()) {
        QCOMPARE(aviso, QStringLiteral("<nenhum>"));
        return;
    }
    QVERIFY2(aviso.startsWith(inicio), qPrintable(aviso));
    QCOMPARE(formato, Qt::PlainText);
    QCOMPARE(BackupNuvem::chaveDados(), m_chaveDados);
}

void TstBackupNuvemDialog::fazerBackupAgoraEnviaMesmoSemMudanca()
{
    ligar();
    BackupNuvemDialog d;
    d.show();
    // Um primeiro envio e, sem mudar nada, o segundo também sobe
    for (int vez = 1; vez <= 2; ++vez) {
        Interacao::CaixaLida caixa;
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa, 30000);
        clicar(agora(&d));
        QVERIFY(Interacao::esperar([&] { return caixa.apareceu; }, 30000));
        QCOMPARE(caixa.titulo, QStringLiteral("Backup na nuvem"));
        QVERIFY(Interacao::esperar([&] { return agora(&d)->isEnabled(); }));
        QCOMPARE(agora(&d)->text(), QStringLiteral("Fazer backup agora"));
        QCOMPARE(m_backup->contas[kId].versoes.size(), vez);
    }
    // The list is refreshed by the window itself after a send, with no action from the user.
    QVERIFY(Interacao::esperar([&] { return lista(&d)->count() == 2; }, 20000));
}

// Enquanto o envio anda, o botão fica desligado com "Enviando..." e o cursor de espera; a janela
// fechada nesse meio tira o cursor, e a resposta que o servidor manda depois não acha mais ninguém
void TstBackupNuvemDialog::fecharDuranteOEnvio()
{
    ligar();
    auto d = std::make_unique<BackupNuvemDialog>();
    d->show();
    // Lets the first listing finish, so that the send is the only thing pending when the window
    // closes.
    QVERIFY(Interacao::esperar([&] { return lista(d.get())->item(0)->text() != QLatin1String("Carregando..."); }, 20000));

    // O servidor recebe o envio com a janela aberta, ela fecha antes da resposta sair
    bool recebeu = false;
    QString legenda;
    // Starts as true, the opposite of what is expected, so a handler that did not run cannot make
    // the check pass.
    bool ligado = true;
    bool comCursor = false;
    // Takes over the answer to the upload, because the handler runs exactly between the arrival of
    // the request and the departure of the response. It notes the state of the window and destroys
    // it there; the test on d keeps a repeated request from using a window that is gone.
    m_api->rota("POST", QStringLiteral("/v1/backup/versoes"), [&](const FakeWebApi::Pedido &) {
        if (d) {
            recebeu = true;
            QAbstractButton *b = agora(d.get());
            legenda = b ? b->text() : QString();
            ligado = b && b->isEnabled();
            comCursor = QGuiApplication::overrideCursor() != nullptr;
            d.reset();
        }
        // A normal success is still returned, so the response does arrive after the window has
        // been destroyed.
        return FakeWebApi::Resposta::json(201, QJsonObject{{QStringLiteral("id"), QStringLiteral("versao-1")}});
    });
    Interacao::CaixaLida caixa;
    Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &caixa, 300);
    clicar(agora(d.get()));
    QVERIFY(Interacao::esperar([&] { return recebeu; }, 20000));
    QCOMPARE(legenda, QStringLiteral("Enviando..."));
    QVERIFY(!ligado);
    QVERIFY(comCursor);
    // The cursor belongs to the whole application, so closing the window has to restore it or the
    // wait cursor would stay over every other window.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // A resposta e o que mais vier dela: nenhuma caixa, nenhum cursor
    QTest::qWait(400);
    QVERIFY(!caixa.apareceu);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// "Fazer backup agora" num banco grande: a janela segue viva enquanto o preparo anda, com o passo à vista;
// no fim o passo some e o resultado aparece
void TstBackupNuvemDialog::envioMostraOAndamento()
{
    ligar();
    BackupNuvemDialog d;
    d.show();
    auto *andamento = d.findChild<QLabel *>(QStringLiteral("andamentoDoEnvio"));
    QVERIFY(andamento);
    QVERIFY(!andamento->isVisible());
    Interacao::CaixaLida caixa;
    {
        // Holds the background work at the named step, so the state in between can be examined
        // without depending on how fast the machine is. The block limits its life to the part that
        // needs it.
        TravaDeFundo trava(QStringLiteral("Compactando e cifrando"));
        // Armed before the click, though the box can only open after the step is released further
        // down.
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa, 30000);
        clicar(agora(&d));
        QVERIFY(trava.esperarChegar());
        // O passo chega à janela pela fila de eventos, um pouco depois de o trabalho parar na trava
        QTRY_COMPARE(andamento->text(), QStringLiteral("Compactando e cifrando... 0%"));
        QVERIFY(andamento->isVisible());
        QCOMPARE(agora(&d)->text(), QStringLiteral("Enviando..."));
        QVERIFY(!agora(&d)->isEnabled());
        QVERIFY(!trava.algumNaJanela());
        // Has to come before the wait for the box: while the step is held the send cannot finish,
        // and the wait would run out.
        trava.soltar();
        QVERIFY(Interacao::esperar([&] { return caixa.apareceu; }, 30000));
    }
    QVERIFY(caixa.texto.startsWith(QStringLiteral("Backup enviado (")));
    // The progress label must be hidden again at the end, just as it was before the click.
    QVERIFY(!andamento->isVisible());
    QCOMPARE(agora(&d)->text(), QStringLiteral("Fazer backup agora"));
    QCOMPARE(m_backup->contas[kId].versoes.size(), 1);
}

// A decifra e a conferência da versão baixada rodam fora da linha da janela, com o botão em "Restaurando...";
// a janela fechada nesse meio não deixa uma troca preparada para a próxima partida
void TstBackupNuvemDialog::restauracaoPreparadaForaDaJanela()
{
    ligar();
    const QString copia = m_banco->pasta() + QStringLiteral("/versao.db");
    const QString cifrado = m_banco->pasta() + QStringLiteral("/versao.bin");
    // VACUUM INTO writes a complete copy of the open database to a new file, which must not exist
    // yet with content. The copy is then encrypted with the account's data key, so this version,
    // unlike the filler ones, can really be opened and prepared.
    QVERIFY(BancoTeste::exec(QStringLiteral("VACUUM INTO ?"), {copia}));
    QVERIFY(BackupCripto::cifrarArquivo(copia, cifrado, m_chaveDados));
    QFile f(cifrado);
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_backup->guardarVersao(kId, QStringLiteral("v1"), f.readAll(), 1);
    f.close();

    auto d = std::make_unique<BackupNuvemDialog>();
    d->show();
    QVERIFY(Interacao::esperar([&] { return lista(d.get())->item(0)->data(Qt::UserRole).isValid(); }, 20000));
    // Stops the restore at its preparation, after the password and the download, so the window can
    // be closed at precisely that point.
    TravaDeFundo trava(QStringLiteral("Preparando a restauração"));
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *w) {
        Interacao::quandoModal<QInputDialog>([&](QInputDialog *entrada) {
            entrada->setTextValue(kSenha);
            entrada->accept();
        });
        w->button(QMessageBox::Yes)->click();
    });
    clicar(restaurar(d.get()));
    QVERIFY(trava.esperarChegar());
    QCOMPARE(restaurar(d.get())->text(), QStringLiteral("Restaurando..."));
    QVERIFY(!restaurar(d.get())->isEnabled());
    QVERIFY(!trava.algumNaJanela());
    // The window goes first and the work is released afterwards, so the preparation finishes with
    // nobody left to receive it.
    d.reset();
    trava.soltar();
    // Waits for the background work to end. Without it the file checks below could run too early
    // and pass before a file had been written.
    QVERIFY(TravaDeFundo::esperarTodos());
    QVERIFY(!QFile::exists(DbLocal::caminhoDb() + QStringLiteral(".restaurar")));
    QVERIFY(!QFile::exists(QFileInfo(DbLocal::caminhoDb()).absolutePath() + QStringLiteral("/.backup-baixado.bin")));
    // With no restart pending and no ".restaurar" file, the next start opens the current database,
    // and closing the window amounts to giving up the restore.
    QVERIFY(!BackupNuvem::reinicioPendente());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TstBackupNuvemDialog::fotosForaDaNuvem_data()
{
    QTest::addColumn<bool>("ligado");
    QTest::newRow("desligado") << false;
    QTest::newRow("ligado") << true;
}

// As fotos são arquivos ao lado do banco e o backup na nuvem leva só o banco: a janela diz isso às claras,
// com a pasta onde elas estão, ligado ou não
void TstBackupNuvemDialog::fotosForaDaNuvem()
{
    QFETCH(bool, ligado);
    // Only the "on" row prepares an account. The rest of the test is the same for both, since the
    // notice must not depend on the state of the backup.
    if (ligado)
        ligar();
    BackupNuvemDialog d;
    d.show();
    auto *fotos = d.findChild<QLabel *>(QStringLiteral("avisoFotos"));
    QVERIFY(fotos);
    QVERIFY(fotos->isVisible());
    const QString texto = fotos->text();
    QVERIFY2(texto.contains(QStringLiteral("<b>As fotos não vão para a nuvem.</b>")), qPrintable(texto));
    // Each folder name has to appear in bold on its own, so dropping one of them from the text
    // fails with the whole text in the message.
    for (const char *pasta : {"vistorias", "anuncios", "chamados"})
        QVERIFY2(texto.contains(QStringLiteral("<b>%1</b>").arg(QLatin1String(pasta))), qPrintable(texto));
    // The path is compared as the label holds it: with the separators of the platform and escaped
    // for HTML, since the text has markup and a character such as & in a folder name would
    // otherwise be read as part of it.
    QVERIFY2(texto.contains(QDir::toNativeSeparators(DbLocal::pastaDeDados() + QStringLiteral("/db")).toHtmlEscaped()),
             qPrintable(texto));
}

// Supplies main(), with the application object that widgets need, and runs the slots of the class.
// The .moc include after it is needed because the Q_OBJECT class is declared in a .cpp file and
// not in a header.
QTEST_MAIN(TstBackupNuvemDialog)
#include "tst_backupnuvemdialog.moc"

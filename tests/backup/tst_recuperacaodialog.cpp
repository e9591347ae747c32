/*
 * Tests the recovery dialog end to end by driving its real widgets: text is typed, buttons are
 * clicked, and then widget state and the HTTP requests recorded by a fake server are checked.
 * Before each test a new database, fake API and fake backup service are built, with one account
 * already registered, and all three are torn down afterwards. Most tests first recover the account
 * and wait for the version list, because restoring depends on it. Requests finish asynchronously,
 * so outcomes are polled for with a time limit, while checks placed right after a click cover what
 * the dialog does at once.
 */
#include "BancoTeste.h"
#include "FakeBackup.h"
#include "FakeWebApi.h"
#include "Interacao.h"

#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "backup/RecuperacaoDialog.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Interacao::botao;
using Interacao::clicar;
using Interacao::digitar;

namespace {

const QString kId = QStringLiteral("ABCD1234EFGH");
// The spaces at both ends are part of the password given to criarConta, so the dialog has to send
// it exactly as typed.
const QString kSenha = QStringLiteral("  a senha do backup ");
// The same text is expected for a wrong password and for a well-formed key of another account, so
// the user isn't told which part failed.
const QString kRecusada = QStringLiteral("Não foi possível recuperar: confira o ID Sistema e a senha de backup (ou a chave "
                                         "de recuperação). Lembre que só é possível recuperar um cadastro que já tinha o "
                                         "backup na nuvem ativado.");
const QString kMalFormada =
    QStringLiteral("A chave de recuperação está incompleta ou tem caracteres inválidos. Confira com a folha de recuperação.");
// Failures are shown in this style, while informative messages are expected to have an empty style
// sheet. A retry that works must therefore clear it.
const QString kVermelho = QStringLiteral("color: #C0392B;");

// Builds a repeatable 32-byte key in which byte i is semente + 7 * i, so seed 5 gives 5, 12, 19
// and so on. Two seeds such as 5 and 9 differ in every byte, which makes their keys clearly
// distinct.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 7);
    return k;
}

// These lookups go by objectName, so renaming a widget in the dialog makes findChild return null
// here and the tests must be changed with it.
QLineEdit *campoId(QWidget *d) { return d->findChild<QLineEdit *>(QStringLiteral("campoIdSistema")); }
QLineEdit *campoSegredo(QWidget *d) { return d->findChild<QLineEdit *>(QStringLiteral("campoSegredo")); }
QLabel *situacao(QWidget *d) { return d->findChild<QLabel *>(QStringLiteral("situacao")); }
// Found by type alone, without a name, so adding another combo box to the dialog would make this
// lookup ambiguous.
QComboBox *escolha(QWidget *d) { return d->findChild<QComboBox *>(); }
QWidget *grupoRestaurar(QWidget *d) { return d->findChild<QWidget *>(QStringLiteral("grupoRestaurar")); }
QAbstractButton *recuperar(QWidget *d) { return botao(d, QStringLiteral("Recuperar")); }
QAbstractButton *restaurar(QWidget *d) { return botao(d, QStringLiteral("Restaurar o backup escolhido")); }
QRadioButton *porChave(QWidget *d)
{
    // The cast is unchecked: it holds only while the button with this label is a radio button.
    // Changing the label in the dialog also breaks the lookup.
    return static_cast<QRadioButton *>(botao(d, QStringLiteral("Chave de recuperação (da folha impressa)")));
}

// A versão como o servidor a descreve, com um arquivo do tamanho dado
FakeBackup::Versao versao(const QString &id, int bytes, const QString &criadoEm, const QString &mantida, int chaveiro = 1)
{
    FakeBackup::Versao v;
    v.id = id;
    // The content is plain filler, not an encrypted backup, so these versions are good for listing
    // but not for restoring.
    v.arquivo = QByteArray(bytes, 'x');
    v.criadoEm = criadoEm;
    v.mantidaComo = mantida;
    v.chaveiroVersao = chaveiro;
    return v;
}

// O arquivo cifrado de um banco do tarvelo de verdade (uma cópia do banco do teste), com a chave dada
QByteArray arquivoCifrado(const QByteArray &chave)
{
    // The folder and both files in it are deleted when this goes out of scope, so the encrypted
    // bytes are read into memory before returning.
    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("copia.db"));
    const QString cifrado = pasta.filePath(QStringLiteral("copia.bin"));
    QSqlQuery q;
    // VACUUM INTO writes a consistent copy of the open database to a new file, which is then
    // encrypted. If either step fails the result is an empty array, and the caller has to check
    // for that.
    if (!q.exec(QStringLiteral("VACUUM INTO '%1'").arg(copia)) || !BackupCripto::cifrarArquivo(copia, cifrado, chave))
        return {};
    QFile ler(cifrado);
    return ler.open(QIODevice::ReadOnly) ? ler.readAll() : QByteArray();
}

} // namespace

// A recuperação num computador novo: o ID Sistema e a senha (ou a chave da folha), o token da conta,
// a lista das versões e a restauração da escolhida, contra o serviço de backup falso.
class TstRecuperacaoDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase runs once, while init and cleanup run around
    // every test function and around each row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();

    void montagemEAlternarOSegredo();
    void campoDoIdSoAceitaDozeLetrasOuNumeros();
    void entradasRecusadasNaHora_data();
    void entradasRecusadasNaHora();
    void recuperaComOIdEmMinusculasEListaAsVersoes();
    void segredoRecusadoDeixaTentarDeNovo_data();
    void segredoRecusadoDeixaTentarDeNovo();
    void contaSemVersoes();
    void respostaSemTokenNaoListaAsDaqui();
    void naoNaConfirmacaoNaoPedeNada();
    void quemSoVeNaoRestaura();
    void fecharNoMeioDoPedido();
    void chaveQueNaoAbreEDepoisRestaura();
    void avisaQueAsFotosNaoVem();

private:
    // Digita o ID e o segredo, clica em Recuperar e espera a lista (ou a falha)
    void recuperarCom(RecuperacaoDialog &d, const QString &id, const QString &segredo, bool chave = false);

    // The order matters: m_backup is built on *m_api, and members are destroyed in reverse order
    // of declaration, so the backup service goes before the API it refers to.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeBackup> m_backup;
    // The data key given to the account, also used to encrypt a real backup file for the restore
    // test.
    QByteArray m_chaveDados;
    // The recovery key as text, as returned by criarConta. Tests type it in when they recover by
    // key instead of by password.
    QString m_textoChave;
};

void TstRecuperacaoDialog::initTestCase()
{
    // Horário de Brasília (UTC−3, sem horário de verão): as versões aparecem na hora local
    qputenv("TZ", "America/Sao_Paulo");
    // Makes the C library take up the TZ value just set, so that it applies to the local times
    // checked later.
    tzset();
}

void TstRecuperacaoDialog::init()
{
    // Old objects are released first, users before what they use. Assigning a new make_unique
    // alone would construct the new object while the old one was still alive.
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
    m_banco = std::make_unique<BancoTeste>();
    // A failed check inside init makes Qt Test skip the test function, so no test runs on a
    // database that didn't open.
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id) VALUES (1)")));
    // Computador novo: nenhum token
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [] { return QString(); },
        [](const QString &, QString *) { return true; });
    BackupNuvem::usarCofre({});
    m_api = std::make_unique<FakeWebApi>();
    m_api->usarComoApi();
    m_backup = std::make_unique<FakeBackup>(*m_api);
    m_chaveDados = chaveDeTeste(5);
    // Each test starts with this account in place but without versions. Those that need one add it
    // themselves.
    m_textoChave = m_backup->criarConta(kId, kSenha, m_chaveDados);
}

void TstRecuperacaoDialog::cleanup()
{
    // Ends the session opened by the test that logs in as a restricted user, while the database
    // still exists, so that the login doesn't reach the next test.
    Usuarios::sair();
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
}

// Returns right after the click, usually with a request still under way, so a caller that needs
// the outcome must wait for it. With chave false the radio buttons are left alone, which relies on
// a new dialog starting in password mode.
void TstRecuperacaoDialog::recuperarCom(RecuperacaoDialog &d, const QString &id, const QString &segredo, bool chave)
{
    if (chave)
        porChave(&d)->setChecked(true);
    digitar(campoId(&d), id);
    digitar(campoSegredo(&d), segredo);
    clicar(recuperar(&d));
}

void TstRecuperacaoDialog::montagemEAlternarOSegredo()
{
    RecuperacaoDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Já possuo um ID"));
    QCOMPARE(d.minimumSize(), QSize(580, 600));
    QCOMPARE(d.size(), QSize(620, 660));
    // Must come before the visibility checks: isVisible is false for every child of a hidden
    // window, so they would pass without proving anything.
    d.show();
    QCOMPARE(d.focusWidget(), campoId(&d));
    QVERIFY(static_cast<QPushButton *>(recuperar(&d))->isDefault());
    QVERIFY(!grupoRestaurar(&d)->isVisible());
    QVERIFY(!d.findChild<QProgressBar *>()->isVisible());
    QVERIFY(situacao(&d)->text().isEmpty());
    QCOMPARE(campoId(&d)->font().family(), QStringLiteral("monospace"));

    // A senha fica escondida; a chave da folha, à vista, com o modelo; o texto digitado fica
    QLineEdit *segredo = campoSegredo(&d);
    QVERIFY(static_cast<QRadioButton *>(botao(&d, QStringLiteral("Senha de backup")))->isChecked());
    QCOMPARE(segredo->echoMode(), QLineEdit::Password);
    // This text must survive both switches below, since changing the type of secret alters only
    // how the field is displayed.
    digitar(segredo, QStringLiteral("abc"));
    porChave(&d)->setChecked(true);
    QCOMPARE(segredo->echoMode(), QLineEdit::Normal);
    QCOMPARE(segredo->placeholderText(), QStringLiteral("XXXX-XXXX-XXXX-... (com ou sem traços)"));
    QCOMPARE(segredo->text(), QStringLiteral("abc"));
    static_cast<QRadioButton *>(botao(&d, QStringLiteral("Senha de backup")))->setChecked(true);
    QCOMPARE(segredo->echoMode(), QLineEdit::Password);
    QVERIFY(segredo->placeholderText().isEmpty());
    QCOMPARE(segredo->text(), QStringLiteral("abc"));
}

void TstRecuperacaoDialog::campoDoIdSoAceitaDozeLetrasOuNumeros()
{
    RecuperacaoDialog d;
    QLineEdit *id = campoId(&d);
    // Of these 16 characters the hyphen, the space, the accented letter and the underscore are
    // dropped, leaving exactly 12. The case is kept in the field; the ID is put in capitals only
    // when sent.
    digitar(id, QStringLiteral("ab-cd é1234_efgh"));
    QCOMPARE(id->text(), QStringLiteral("abcd1234efgh"));
    // The field already holds 12 characters, so one more is ignored and doesn't replace anything.
    digitar(id, QStringLiteral("X"));
    QCOMPARE(id->text(), QStringLiteral("abcd1234efgh"));
}

void TstRecuperacaoDialog::entradasRecusadasNaHora_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("segredo");
    QTest::addColumn<QString>("aviso");
    // Says which field must receive the focus once the warning is closed: the ID when true, the
    // secret when false.
    QTest::addColumn<bool>("focoNoId");
    // The valid ID without its last letter, 11 characters, is the closest length below the limit.
    // The secret is valid, so only the ID can cause the warning.
    QTest::newRow("id de 11") << QStringLiteral("ABCD1234EFG") << kSenha
                              << QStringLiteral("O ID Sistema tem 12 letras ou números.") << true;
    QTest::newRow("sem id") << QString() << kSenha << QStringLiteral("O ID Sistema tem 12 letras ou números.") << true;
    QTest::newRow("sem segredo") << kId << QString()
                                 << QStringLiteral("Informe a senha de backup ou a chave de recuperação.") << false;
}

void TstRecuperacaoDialog::entradasRecusadasNaHora()
{
    QFETCH(QString, id);
    QFETCH(QString, segredo);
    QFETCH(QString, aviso);
    QFETCH(bool, focoNoId);
    RecuperacaoDialog d;
    d.show();
    digitar(campoId(&d), id);
    digitar(campoSegredo(&d), segredo);
    // O foco começa no outro campo: o aviso o leva ao que precisa de correção
    if (focoNoId)
        campoSegredo(&d)->setFocus();
    else
        campoId(&d)->setFocus();
    Interacao::CaixaLida caixa;
    // The answer is set up before the click because the box is handled while clicar is still
    // running. The lines after the click already read what was captured in caixa.
    Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
    clicar(recuperar(&d));
    QVERIFY(caixa.apareceu);
    QCOMPARE(caixa.titulo, QStringLiteral("Já possuo um ID"));
    QCOMPARE(caixa.texto, aviso);
    QCOMPARE(d.focusWidget(), focoNoId ? campoId(&d) : campoSegredo(&d));
    // Input that can be refused locally must not reach the server, and the button stays enabled so
    // the user can correct it at once.
    QVERIFY(m_api->pedidos().isEmpty());
    QVERIFY(recuperar(&d)->isEnabled());
}

void TstRecuperacaoDialog::recuperaComOIdEmMinusculasEListaAsVersoes()
{
    FakeBackup::Conta &conta = m_backup->contas[kId];
    conta.nome = QStringLiteral("Imobiliária Horizonte");
    // Listed from newest to oldest, as the dialog's text promises. The label follows mantidaComo
    // and not the position: here the first item is the daily one, and the second is the one marked
    // as most recent.
    conta.versoes = {versao(QStringLiteral("v3"), 1500, QStringLiteral("2026-03-05T17:30:00.000Z"), QStringLiteral("diaria")),
                     versao(QStringLiteral("v2"), 5000, QStringLiteral("2026-02-28T02:05:09.123Z"), QStringLiteral("mais_recente")),
                     versao(QStringLiteral("v1"), 0, QStringLiteral("2026-01-31T12:00:00.000Z"), QStringLiteral("trimestral"))};

    RecuperacaoDialog d;
    d.show();
    // O segredo vai como digitado, com os espaços; o id, em maiúsculas
    recuperarCom(d, kId.toLower(), kSenha);
    QVERIFY(Interacao::esperar([&] { return escolha(&d)->count() > 0; }, 20000));

    const QList<FakeWebApi::Pedido> pedidos = m_api->pedidos();
    // The ID travels in two places, the query of the first request and the JSON body of the
    // recovery, and both must carry it in capitals although it was typed in lower case.
    QCOMPARE(pedidos.first().query().queryItemValue(QStringLiteral("id_sistema")), kId);
    // Without this flag the test would pass even if no recovery request had been sent, as the loop
    // would simply compare nothing.
    bool recuperou = false;
    for (const FakeWebApi::Pedido &p : pedidos)
        if (p.caminho == QLatin1String("/v1/backup/recuperacao")) {
            recuperou = true;
            QCOMPARE(p.json().value(QStringLiteral("id_sistema")).toString(), kId);
            QCOMPARE(p.json().value(QStringLiteral("tipo")).toString(), QStringLiteral("senha"));
        }
    QVERIFY(recuperou);
    // A lista vem com o token recuperado
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/backup/versoes"));
    // The vault was set up without a token, so this header can only match if the dialog uses the
    // one issued by the recovery.
    QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + m_backup->contas[kId].tokens.value(0));

    QComboBox *combo = escolha(&d);
    QCOMPARE(combo->count(), 3);
    // Times are UTC minus 3 hours: 17:30 becomes 14h30, and 02:05 on 28 February becomes 23h05 on
    // the 27th. Sizes are divided by 1024 and rounded down, so 1500 bytes give 1 KB and 5000 give
    // 4 KB, but never less than 1 KB, as the empty file shows.
    const QStringList textos = {QStringLiteral("05/03/2026 às 14h30  ·  1 KB  ·  diária"),
                                QStringLiteral("27/02/2026 às 23h05  ·  4 KB  ·  a mais recente"),
                                QStringLiteral("31/01/2026 às 09h00  ·  1 KB  ·  trimestral")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(combo->itemText(i), textos.at(i));
        // The item data is the position in the list of versions, which ties the chosen text to its
        // version.
        QCOMPARE(combo->itemData(i).toInt(), i);
    }
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(grupoRestaurar(&d)->isVisible());
    QCOMPARE(situacao(&d)->text(),
             QStringLiteral("Escolha o backup (o primeiro da lista é o mais recente) e clique em Restaurar."));
    QVERIFY(situacao(&d)->styleSheet().isEmpty());
    // Com o token, o ID não muda mais e o botão principal fica desligado de vez
    QVERIFY(campoId(&d)->isReadOnly());
    QVERIFY(!recuperar(&d)->isEnabled());
    QVERIFY(restaurar(&d)->isEnabled());
    // The secret stays editable after the recovery because an older version may need a different
    // password from the one that recovered the account.
    QVERIFY(campoSegredo(&d)->isEnabled() && !campoSegredo(&d)->isReadOnly());
}

void TstRecuperacaoDialog::segredoRecusadoDeixaTentarDeNovo_data()
{
    QTest::addColumn<bool>("chave");
    QTest::addColumn<QString>("segredo");
    QTest::addColumn<QString>("erro");
    // Whether the attempt should cause any request: a malformed key is refused locally, while a
    // wrong but well-formed secret goes out.
    QTest::addColumn<bool>("pediu");
    QTest::newRow("senha errada") << false << QStringLiteral("outra senha qualquer") << kRecusada << true;
    // 13 grupos de 4 com os traços são 64; sem traços, 52: um a menos ou a mais não é chave
    QTest::newRow("chave de 51") << true << QStringLiteral("0").repeated(51) << kMalFormada << false;
    QTest::newRow("chave de 53") << true << QStringLiteral("0").repeated(53) << kMalFormada << false;
    // The account was created with seed 5, so this key of seed 9 has a valid format and passes the
    // local check, but doesn't belong to the account.
    QTest::newRow("chave de outra conta")
        << true << BackupCripto::chaveRecuperacaoParaTexto(chaveDeTeste(9)) << kRecusada << true;
}

void TstRecuperacaoDialog::segredoRecusadoDeixaTentarDeNovo()
{
    QFETCH(bool, chave);
    QFETCH(QString, segredo);
    QFETCH(QString, erro);
    QFETCH(bool, pediu);
    // One stored version is enough for the second attempt to be recognised by a list with exactly
    // one item.
    m_backup->guardarVersao(kId, QStringLiteral("v1"), QByteArray(3000, 'x'), 1);

    RecuperacaoDialog d;
    d.show();
    recuperarCom(d, kId, segredo, chave);
    // The button is enabled again only after a failure; after a success it stays off. For a
    // malformed key it is already enabled here, so the wait ends at once.
    QVERIFY(Interacao::esperar([&] { return recuperar(&d)->isEnabled(); }, 20000));
    QCOMPARE(situacao(&d)->text(), erro);
    QCOMPARE(situacao(&d)->styleSheet(), kVermelho);
    QCOMPARE(m_api->pedidos().isEmpty(), !pediu);
    // The ID is locked only once a recovery is accepted, so after a refusal it can still be
    // corrected.
    QVERIFY(!campoId(&d)->isReadOnly());
    QVERIFY(!grupoRestaurar(&d)->isVisible());

    // O segredo certo, no mesmo diálogo
    Interacao::substituir(campoSegredo(&d), chave ? m_textoChave.toLower().remove(QLatin1Char('-')) : kSenha);
    // In the key rows the right key was entered in lower case and without hyphens, so this attempt
    // also shows that both variations are accepted.
    clicar(recuperar(&d));
    QVERIFY(Interacao::esperar([&] { return escolha(&d)->count() == 1; }, 20000));
    QVERIFY(situacao(&d)->styleSheet().isEmpty());
}

void TstRecuperacaoDialog::contaSemVersoes()
{
    RecuperacaoDialog d;
    d.show();
    recuperarCom(d, kId, m_textoChave, true);
    QVERIFY(Interacao::esperar(
        [&] { return situacao(&d)->text() == QStringLiteral("Este cadastro ainda não tem nenhum backup na nuvem."); },
        20000));
    // An account without versions is not a failure: the recovery itself worked, so the text isn't
    // red and the main button stays off, but there is nothing to restore.
    QVERIFY(situacao(&d)->styleSheet().isEmpty());
    QVERIFY(!grupoRestaurar(&d)->isVisible());
    QVERIFY(!recuperar(&d)->isEnabled());
}

// Uma recuperação aceita sem o token: os pedidos seguintes iriam com o token deste computador (de
// outra conta) e listariam as versões dela como se fossem da recuperada. A resposta é recusada
void TstRecuperacaoDialog::respostaSemTokenNaoListaAsDaqui()
{
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [] { return QStringLiteral("token-desta-outra-conta"); },
        [](const QString &, QString *) { return true; });
    TokenNoCofre::esquecer();
    // The account does have a version, so an empty list at the end comes from the refused reply
    // and not from a lack of backups.
    m_backup->guardarVersao(kId, QStringLiteral("v1"), QByteArray(3000, 'x'), 1);
    // Overrides the recovery reply with a 200 that has the account's name but no token, so the
    // status code alone would look like a success.
    m_api->rota("POST", QStringLiteral("/v1/backup/recuperacao"), 200,
                QJsonObject{{"consultorio", QJsonObject{{"nome", "Imobiliária Recuperada"}}}});

    RecuperacaoDialog d;
    d.show();
    recuperarCom(d, kId, kSenha);
    QVERIFY(Interacao::esperar([&] { return recuperar(&d)->isEnabled(); }, 20000));
    QCOMPARE(situacao(&d)->text(), QStringLiteral("O servidor respondeu sem o acesso da conta recuperada (o token). Tente de novo."));
    QCOMPARE(situacao(&d)->styleSheet(), kVermelho);
    // Every recorded request is checked, not just the last, since a single listing sent with this
    // computer's token would already be the mistake.
    for (const FakeWebApi::Pedido &p : m_api->pedidos())
        QVERIFY2(!p.caminho.startsWith(QLatin1String("/v1/backup/versoes")), qPrintable(p.caminho));
    QCOMPARE(escolha(&d)->count(), 0);
    QVERIFY(!grupoRestaurar(&d)->isVisible());
    QVERIFY(!campoId(&d)->isReadOnly());
}

void TstRecuperacaoDialog::naoNaConfirmacaoNaoPedeNada()
{
    m_backup->guardarVersao(kId, QStringLiteral("v1"), QByteArray(3000, 'x'), 1);
    RecuperacaoDialog d;
    d.show();
    recuperarCom(d, kId, kSenha);
    QVERIFY(Interacao::esperar([&] { return escolha(&d)->count() == 1; }, 20000));
    // Counted after the list has arrived, so that any increase can only come from the restore
    // button.
    const int antes = m_api->pedidos().size();

    Interacao::CaixaLida caixa;
    Interacao::responderCaixa(QStringLiteral("No"), &caixa);
    clicar(restaurar(&d));
    QVERIFY(caixa.apareceu);
    QCOMPARE(caixa.titulo, QStringLiteral("Já possuo um ID"));
    // The question must repeat the item's text exactly as listed, so the user confirms the same
    // date and size that were chosen.
    QCOMPARE(caixa.texto, QStringLiteral("Restaurar este backup neste computador?\n\n") + escolha(&d)->itemText(0)
                              + QStringLiteral("\n\nO sistema será reiniciado. Se houver dados neste computador, eles "
                                               "ficam guardados na pasta db-backup antes da troca."));
    // Gives a request sent late, from the event loop, time to appear before counting again.
    QTest::qWait(50);
    QCOMPARE(m_api->pedidos().size(), antes);
    QVERIFY(restaurar(&d)->isEnabled());
}

// Aberto das Configurações por quem só pode ver: a troca do banco é recusada antes de qualquer pedido
void TstRecuperacaoDialog::quemSoVeNaoRestaura()
{
    m_backup->guardarVersao(kId, QStringLiteral("v1"), QByteArray(3000, 'x'), 1);
    // A user who isn't an administrator, with level 1 in configuracoes, one below the level 2
    // checked further down.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                            "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                             {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                              OndrelUsuarios::jsonDePermissoes({{QStringLiteral("configuracoes"), 1}})}));
    QVERIFY(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s")));
    QString esperado;
    // Called directly to confirm the refusal and to obtain its message, so the dialog is compared
    // with the real text instead of a copy kept here.
    QVERIFY(!Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, &esperado));

    RecuperacaoDialog d;
    d.show();
    recuperarCom(d, kId, kSenha);
    QVERIFY(Interacao::esperar([&] { return escolha(&d)->count() == 1; }, 20000));
    const int antes = m_api->pedidos().size();
    // No answer to a box is set up, because the refusal must come before the confirmation
    // question. The message is read right after the click, so it must be shown without waiting for
    // anything.
    clicar(restaurar(&d));
    QCOMPARE(situacao(&d)->text(), esperado);
    QCOMPARE(situacao(&d)->styleSheet(), kVermelho);
    QTest::qWait(50);
    QCOMPARE(m_api->pedidos().size(), antes);
}

// Fechado com um pedido no caminho: a resposta não chega a um diálogo que já não existe
void TstRecuperacaoDialog::fecharNoMeioDoPedido()
{
    // The 300 ms delay keeps the reply pending while the dialog is closed and destroyed at the end
    // of the inner block.
    m_api->atrasar(300);
    {
        RecuperacaoDialog d;
        d.show();
        recuperarCom(d, kId, kSenha);
        QCOMPARE(situacao(&d)->text(), QStringLiteral("Conferindo com o servidor..."));
        QVERIFY(!recuperar(&d)->isEnabled());
        // Campos e Fechar continuam à mão
        QVERIFY(campoSegredo(&d)->isEnabled() && botao(&d, QStringLiteral("Fechar"))->isEnabled());
        // Makes sure that the request has reached the server; closing earlier might test a dialog
        // with nothing in progress.
        QVERIFY(m_api->esperarPedidos(1));
        clicar(botao(&d, QStringLiteral("Fechar")));
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    // Well over the 300 ms delay, with the event loop running, so the late reply arrives after the
    // dialog is gone. There is nothing to compare: the test passes if nothing touches the
    // destroyed object.
    QTest::qWait(800);
}

// Uma versão feita com o chaveiro de antes (outra senha): a senha de hoje não a abre; com a de
// antes, a versão desce e a restauração é preparada
void TstRecuperacaoDialog::chaveQueNaoAbreEDepoisRestaura()
{
    const QString senhaAntiga = QStringLiteral("a senha de antes, 2025");
    // The order builds the scenario: the account gets the old password, the version is stored
    // under keyring 1, and only then does novoChaveiro switch to today's password. The data key is
    // the same throughout, so only the password decides which keyring opens.
    m_backup->criarConta(kId, senhaAntiga, m_chaveDados);
    // A really encrypted database is needed here, unlike the filler of other tests, because this
    // version is restored to the end.
    const QByteArray arquivo = arquivoCifrado(m_chaveDados);
    QVERIFY(!arquivo.isEmpty());
    m_backup->guardarVersao(kId, QStringLiteral("v-antiga"), arquivo, 1);
    m_backup->novoChaveiro(kId, kSenha, m_chaveDados);

    RecuperacaoDialog d;
    d.show();
    recuperarCom(d, kId, kSenha);
    QVERIFY(Interacao::esperar([&] { return escolha(&d)->count() == 1; }, 20000));

    Interacao::responderCaixa(QStringLiteral("Yes"));
    clicar(restaurar(&d));
    QCOMPARE(situacao(&d)->text(), QStringLiteral("Abrindo o chaveiro..."));
    QVERIFY(!restaurar(&d)->isEnabled());
    QVERIFY(Interacao::esperar([&] { return restaurar(&d)->isEnabled(); }, 20000));
    QCOMPARE(situacao(&d)->text(), QStringLiteral("A senha de backup não abre este backup."));
    QCOMPARE(situacao(&d)->styleSheet(), kVermelho);
    // The last request being the keyring shows that the backup file isn't downloaded when the
    // password fails to open it. The version asked for is 1, the one stored with the backup, not
    // the newer one.
    const FakeWebApi::Pedido chaveiro = m_api->ultimo();
    QCOMPARE(chaveiro.caminho, QStringLiteral("/v1/backup/chaveiro"));
    QCOMPARE(chaveiro.query().queryItemValue(QStringLiteral("versao")), QStringLiteral("1"));
    QCOMPARE(chaveiro.cabecalho("Authorization"), QByteArray("Bearer ") + m_backup->contas[kId].tokens.value(0));

    // The temporary download sits beside the database, and nothing may remain there once the
    // restore has been prepared.
    const QString baixado = QFileInfo(DbLocal::caminhoDb()).absolutePath() + QStringLiteral("/.backup-baixado.bin");

    // A senha de antes, no mesmo diálogo
    Interacao::substituir(campoSegredo(&d), senhaAntiga);
    bool informou = false;
    QString textoDoFim;
    // O programa reinicia num programa que não faz nada
    qputenv("APPIMAGE", "/bin/true");
    // Two boxes appear in sequence, so the handler for the second is set up inside the first, just
    // after answering Yes. The lambdas write to local variables by reference, so the test must
    // wait for them before going on.
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
        if (caixa->text().startsWith(QLatin1String("Restaurar este backup"))) {
            caixa->button(QMessageBox::Yes)->click();
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *pronto) {
                informou = pronto->text().startsWith(QLatin1String("Backup pronto para restaurar. O sistema vai "
                                                                   "reiniciar agora.\n\nPara entrar depois"));
                // As fotos não vêm com o banco: a última palavra diz onde pôr a cópia delas
                textoDoFim = pronto->text();
                pronto->accept();
            });
        }
    });
    clicar(restaurar(&d));
    // Ends on either outcome: a failure enables the button again, and a success sets informou. A
    // failure is thus reported by the checks below instead of using up the whole limit.
    QVERIFY(Interacao::esperar([&] { return restaurar(&d)->isEnabled() || informou; }, 20000));
    // informou is set while the final box is still open, so this pause lets the dialog finish what
    // it does after the box closes.
    QTest::qWait(50);
    QVERIFY2(!QFile::exists(baixado), "o arquivo baixado fica para trás");
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/backup/versoes/v-antiga"));
    QVERIFY(!d.findChild<QProgressBar *>()->isVisible());

    QVERIFY(informou);
    QVERIFY2(textoDoFim.endsWith(QStringLiteral("As fotos das vistorias, dos anúncios e dos chamados não vêm com o backup na "
                                                "nuvem: ele traz só o banco de dados. Se você guardou as pastas vistorias, "
                                                "anuncios e chamados do computador antigo (na pasta db dos dados do "
                                                "tarvelo), copie-as para %1 depois da recuperação.")
                                     .arg(QDir::toNativeSeparators(DbLocal::pastaDeDados() + QStringLiteral("/db")))),
             qPrintable(textoDoFim));
    // The restore is only prepared at this point: the new database waits beside the current one
    // under the .restaurar suffix, with a restart marked as pending.
    QVERIFY(QFile::exists(DbLocal::caminhoDb() + QStringLiteral(".restaurar")));
    QVERIFY(BackupNuvem::reinicioPendente());
    // The variable belongs to the whole process and would otherwise carry over into the next
    // tests.
    qunsetenv("APPIMAGE");
}

// A recuperação traz o banco, não as fotos (arquivos que nunca foram para a nuvem): a tela diz isso antes
// de começar, como texto, com a pasta onde pôr a cópia delas
void TstRecuperacaoDialog::avisaQueAsFotosNaoVem()
{
    RecuperacaoDialog d;
    d.show();
    auto *aviso = d.findChild<QLabel *>(QStringLiteral("avisoFotos"));
    QVERIFY(aviso);
    QVERIFY(aviso->isVisible());
    // Plain text keeps Qt from reading characters of the folder path as markup, which its
    // automatic format detection could do.
    QCOMPARE(aviso->textFormat(), Qt::PlainText);
    QVERIFY2(aviso->text().contains(QStringLiteral("não vêm com o backup na nuvem")), qPrintable(aviso->text()));
    QVERIFY2(aviso->text().contains(QDir::toNativeSeparators(DbLocal::pastaDeDados() + QStringLiteral("/db"))),
             qPrintable(aviso->text()));
}

// Generates a main with a QApplication, which widgets require. The .moc include after it is needed
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstRecuperacaoDialog)
#include "tst_recuperacaodialog.moc"

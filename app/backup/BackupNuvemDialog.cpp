/*
 * Builds a dialog that switches cloud backup on, sends a copy on demand, lists stored versions and
 * restores one of them. The network work is handed to BackupNuvem with callbacks, and
 * atualizarTela redraws the window from BackupNuvem's state when it opens and after an activation
 * or a send. Each callback holds a QPointer to the dialog, because the window may be closed before
 * the answer arrives. The callbacks also share a count of wait cursors and the permission text in
 * m_semNivel, which decides whether the action buttons may be enabled again.
 */
#include "backup/BackupNuvemDialog.h"

#include "backup/BackupNuvem.h"
#include "backup/TextosBackup.h"
#include "banco/DbLocal.h"
#include "comuns/FichaDialog.h"
#include "comuns/TextoPuro.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Backup na nuvem");
const QString kTituloRestaurar = QStringLiteral("Restaurar backup");
const QString kAgora = QStringLiteral("Fazer backup agora");
const QString kRestaurar = QStringLiteral("Restaurar a versão selecionada");

} // namespace

BackupNuvemDialog::BackupNuvemDialog(QWidget *parent)
    : QDialog(parent), m_rede(new QNetworkAccessManager(this))
{
    setWindowTitle(kTitulo);
    // 640 × 680, dentro da tela (numa tela baixa, a barra do título ficava acima dela)
    dimensionarNaTela(this, QSize(640, 680), QSize(0, 0));
    // m_semNivel stays empty when the user may change things; otherwise it holds the text shown as
    // tooltip and warning. It is filled before the buttons exist because the rest of the
    // constructor, liberar and podeAlterar read it instead of asking again.
    Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, &m_semNivel);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(12);

    auto *titulo = new QLabel(QStringLiteral("☁️ Backup na nuvem"), this);
    QFont fonte = titulo->font();
    fonte.setWeight(QFont::Bold);
    // A font sized in pixels reports a point size of -1, so adding 4 to that would give a wrong
    // size; such a font grows by 5 pixels instead. A 9 pt font becomes 13 pt.
    if (fonte.pointSizeF() > 0)
        fonte.setPointSizeF(fonte.pointSizeF() + 4);
    else
        fonte.setPixelSize(fonte.pixelSize() + 5);
    titulo->setFont(fonte);
    lay->addWidget(titulo);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    m_situacao->setTextFormat(Qt::RichText);
    m_situacao->setWordWrap(true);
    lay->addWidget(m_situacao);

    auto *responsavel = new QLabel(
        QStringLiteral("<b>O usuário é o responsável pela cópia dos dados.</b><br>Mesmo com o backup na nuvem "
                       "ativado, confira de tempos em tempos que as cópias estão sendo feitas: a situação e a data da "
                       "última cópia aparecem nesta tela."),
        this);
    responsavel->setObjectName(QStringLiteral("avisoResponsavel"));
    responsavel->setTextFormat(Qt::RichText);
    responsavel->setWordWrap(true);
    responsavel->setStyleSheet(QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid "
                                              "rgba(230, 170, 0, 0.5); border-radius: 4px; padding: 6px; }"));
    lay->addWidget(responsavel);

    // O que a cópia na nuvem não leva, e onde está, para o usuário guardar por conta própria
    auto *fotos = new QLabel(TextosBackup::fotosForaDaNuvem(QFileInfo(DbLocal::caminhoDb()).absolutePath()), this);
    fotos->setObjectName(QStringLiteral("avisoFotos"));
    fotos->setTextFormat(Qt::RichText);
    fotos->setWordWrap(true);
    fotos->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fotos->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 4px; padding: 6px; }"));
    lay->addWidget(fotos);

    m_versoes = new QListWidget(this);
    m_versoes->setObjectName(QStringLiteral("listaVersoes"));
    // The list and the restore button start hidden and appear when atualizarTela finds the backup
    // active. The stretch of 1 given to the list below makes it take the spare height when it is
    // visible.
    m_versoes->hide();
    lay->addWidget(m_versoes, 1);

    m_restaurar = new QPushButton(kRestaurar, this);
    // Push buttons in a QDialog are auto-default, so Enter could trigger one of them. Turning that
    // off here and for the bottom row makes starting a restore or a send a deliberate click.
    m_restaurar->setAutoDefault(false);
    m_restaurar->hide();
    lay->addWidget(m_restaurar);

    auto *botoes = new QHBoxLayout;
    m_ativar = new QPushButton(QStringLiteral("Ativar backup na nuvem"), this);
    m_agora = new QPushButton(kAgora, this);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    for (QPushButton *b : {m_ativar, m_agora, fechar})
        b->setAutoDefault(false);
    botoes->addWidget(m_ativar);
    botoes->addWidget(m_agora);
    botoes->addStretch();
    botoes->addWidget(fechar);
    lay->addLayout(botoes);

    // O passo do envio em andamento (a cópia, a cifra, o envio): a janela segue respondendo enquanto ele anda
    m_andamento = new QLabel(this);
    m_andamento->setObjectName(QStringLiteral("andamentoDoEnvio"));
    m_andamento->setStyleSheet(QStringLiteral("color: palette(mid);"));
    m_andamento->hide();
    lay->addWidget(m_andamento);

    // These three buttons stay disabled for the life of the window, since the callbacks re-enable
    // them through liberar, which checks the same text. Fechar is left out so that the window can
    // still be closed.
    if (!m_semNivel.isEmpty())
        for (QPushButton *b : {m_ativar, m_agora, m_restaurar}) {
            b->setEnabled(false);
            b->setToolTip(m_semNivel);
        }

    connect(m_ativar, &QPushButton::clicked, this, &BackupNuvemDialog::ativar);
    connect(m_agora, &QPushButton::clicked, this, &BackupNuvemDialog::fazerBackupAgora);
    connect(m_restaurar, &QPushButton::clicked, this, &BackupNuvemDialog::restaurarSelecionada);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    // Has to come last: it touches the label, the buttons and the list created above, and with the
    // backup active it also starts the request for the versions.
    atualizarTela();
}

BackupNuvemDialog::~BackupNuvemDialog()
{
    // Um pedido abandonado com a janela não volta para tirar o cursor de espera
    while (m_esperas > 0)
        pararDeEsperar();
}

// Checked again inside each action even though the buttons are disabled, because a slot can also
// be reached from code: ativar calls fazerBackupAgora directly. It shows the warning itself, so
// callers just return on false.
bool BackupNuvemDialog::podeAlterar()
{
    if (m_semNivel.isEmpty())
        return true;
    TextoPuro::avisar(this, kTitulo, m_semNivel);
    return false;
}

// Used in place of setEnabled(true) when a request ends, so that finishing a request never unlocks
// a button for a user without the required level.
void BackupNuvemDialog::liberar(QPushButton *botao) { botao->setEnabled(m_semNivel.isEmpty()); }

// Qt keeps override cursors on a stack shared by the whole application, so every push needs
// exactly one pop. The counter records how many pushes belong to this window, which lets the
// destructor undo the ones whose callbacks will no longer do it.
void BackupNuvemDialog::esperar()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_esperas;
}

void BackupNuvemDialog::pararDeEsperar()
{
    // With the count at zero there is nothing of this window's left on the stack, and a further
    // restore could remove a cursor set by other code.
    if (m_esperas <= 0)
        return;
    --m_esperas;
    QApplication::restoreOverrideCursor();
}

// Chooses between two layouts. Active shows the last send, the send button and the versions, and
// reloads the list each time, so a copy just sent can appear in it. Inactive shows the explanation
// and the activation button in a compact window.
void BackupNuvemDialog::atualizarTela()
{
    if (BackupNuvem::ativo()) {
        const QString ultimo = BackupNuvem::ultimoEnvio();
        // A blank value means that no send is recorded, and the label then reads "ainda nenhum".
        // The result is escaped before display because m_situacao renders rich text.
        const QString quando = ultimo.trimmed().isEmpty() ? QStringLiteral("ainda nenhum") : TextosBackup::momentoLocal(ultimo);
        m_situacao->setText(
            QStringLiteral("✅ <b>Backup na nuvem ativo.</b><br><br>Último envio: <b>%1</b><br><br>O backup é enviado "
                           "automaticamente ao fechar o sistema (e de madrugada, se ele ficar aberto), sempre que algo "
                           "mudou.")
                .arg(quando.toHtmlEscaped()));
        m_ativar->hide();
        m_agora->show();
        m_versoes->show();
        m_restaurar->show();
        ajustarTamanho(true);
        carregarVersoes();
        return;
    }
    m_situacao->setText(
        QStringLiteral("Guarde uma cópia do banco do tarvelo <b>fora deste computador</b>. Se o computador estragar, for "
                       "roubado ou for atingido por um vírus, você recupera tudo num computador novo.<br><br>• Os backups "
                       "são <b>cifrados aqui, antes de sair</b>: nem a equipe do tarvelo consegue abri-los.<br>• O envio "
                       "é <b>automático</b>, ao fechar o sistema (e de madrugada, se ele ficar aberto), sempre que algo "
                       "mudou.<br>• Você cria uma <b>senha de backup</b> e recebe uma <b>folha de recuperação</b> para "
                       "imprimir e guardar."));
    m_ativar->show();
    m_agora->hide();
    ajustarTamanho(false);
}

void BackupNuvemDialog::ajustarTamanho(bool grande)
{
    // Depois que o layout viu o que aparece e o que some
    // O novo tamanho fica centrado onde o diálogo estava e inteiro na tela: encolher pelo canto deixava o diálogo
    // compacto lá no alto, onde o de 680 abriu
    QTimer::singleShot(0, this, [this, grande]() {
        // Growing happens only below 600 pixels of height. A compact window of 430 goes to 680,
        // while one the user has set to 620 keeps its size when a later refresh passes here again.
        if (grande) {
            if (height() <= 599)
                redimensionarNaTela(this, QSize(640, 680));
            return;
        }
        QLayout *lay = layout();
        lay->activate();
        // The word-wrapped labels make the needed height depend on the width, so it is computed
        // for the 640 the window will have. The minimum size is then cleared so that it doesn't
        // hold the window taller, and the result has a floor of 200: 150 becomes 200, 430 stays
        // 430.
        const int altura = lay->hasHeightForWidth() ? lay->totalHeightForWidth(640) : lay->totalSizeHint().height();
        setMinimumSize(0, 0);
        redimensionarNaTela(this, QSize(640, qMax(200, altura)));
    });
}

void BackupNuvemDialog::ativar()
{
    if (!podeAlterar())
        return;
    // Antes da senha: num computador sem cadastro a ativação não teria para onde ir
    const QString semConta = BackupNuvem::semContaParaAtivar();
    // An empty text means activation can go on; any other text is the reason to show the user.
    if (!semConta.isEmpty()) {
        TextoPuro::avisar(this, kTitulo, semConta);
        return;
    }
    QString senha;
    if (!pedirSenhaNova(&senha))
        return;

    m_ativar->setEnabled(false);
    m_situacao->setText(QStringLiteral("Preparando a criptografia e enviando a configuração..."));
    esperar();
    // O texto e o cursor aparecem antes da derivação da senha, que trava esta linha de execução
    QCoreApplication::processEvents();

    // The callback may run after the window is gone, and QPointer turns null when the dialog is
    // destroyed. It is tested again after each message box or dialog, because those run their own
    // event loop, during which the window can be destroyed.
    QPointer<BackupNuvemDialog> eu(this);
    BackupNuvem::ativar(m_rede, senha, [eu](bool ok, const QString &erro, const QByteArray &recuperacao) {
        if (!eu)
            return;
        eu->pararDeEsperar();
        eu->liberar(eu->m_ativar);
        if (!ok) {
            TextoPuro::avisar(eu, kTitulo, QStringLiteral("Não foi possível ativar:\n") + erro);
            if (eu)
                eu->atualizarTela();
            return;
        }
        // The recovery sheet comes before anything else, while the key is at hand in this
        // callback. Then the screen switches to the active layout and the first copy is sent at
        // once. The activation's cursor has already been removed, so fazerBackupAgora starts its
        // own wait from a balanced count.
        eu->mostrarFolhaRecuperacao(recuperacao);
        if (!eu)
            return;
        eu->atualizarTela();
        eu->fazerBackupAgora();
    });
}

void BackupNuvemDialog::fazerBackupAgora()
{
    if (!podeAlterar())
        return;
    m_agora->setEnabled(false);
    m_agora->setText(QStringLiteral("Enviando..."));
    esperar();
    QPointer<BackupNuvemDialog> eu(this);
    // Takes two callbacks: the first runs with the outcome and puts the button, cursor and
    // progress label back; the second receives the text of each step and shows it in m_andamento.
    // On a result other than Erro, an empty text means there is nothing to tell the user.
    BackupNuvem::enviar(
        m_rede, true,
        [eu](BackupNuvem::ResultadoEnvio resultado, const QString &texto) {
            if (!eu)
                return;
            eu->pararDeEsperar();
            eu->liberar(eu->m_agora);
            eu->m_agora->setText(kAgora);
            eu->m_andamento->hide();
            // O motivo pode trazer o texto do servidor ou da rede: texto puro
            if (resultado == BackupNuvem::Erro)
                TextoPuro::avisar(eu, kTitulo, QStringLiteral("O backup não foi enviado:\n") + texto);
            else if (!texto.isEmpty())
                TextoPuro::informar(eu, kTitulo, texto);
            if (eu)
                eu->atualizarTela();
        },
        [eu](const QString &passo) {
            if (!eu)
                return;
            eu->m_andamento->setText(passo);
            eu->m_andamento->show();
        });
}

void BackupNuvemDialog::carregarVersoes()
{
    m_versoes->clear();
    // This row, like the error and "no versions" rows further down, carries no id in its data.
    // restaurarSelecionada relies on that to ignore them when one is selected.
    m_versoes->addItem(QStringLiteral("Carregando..."));
    QPointer<BackupNuvemDialog> eu(this);
    BackupNuvem::listarVersoes(m_rede, QString(), [eu](const QJsonArray &versoes, const QString &erro) {
        if (!eu)
            return;
        QListWidget *lista = eu->m_versoes;
        lista->clear();
        if (!erro.isEmpty()) {
            lista->addItem(QStringLiteral("Não foi possível carregar as versões: ") + erro);
            return;
        }
        if (versoes.isEmpty()) {
            lista->addItem(QStringLiteral("Nenhuma versão guardada ainda."));
            return;
        }
        for (const QJsonValue &valor : versoes) {
            const QJsonObject versao = valor.toObject();
            // Passing the list as parent appends the item and gives the list its ownership, so the
            // next clear() deletes it. The id and the keyring number travel in the item's data,
            // and a missing number becomes 0.
            auto *item = new QListWidgetItem(TextosBackup::versao(versao), lista);
            item->setData(Qt::UserRole, versao.value(QStringLiteral("id")).toString());
            item->setData(Qt::UserRole + 1, versao.value(QStringLiteral("chaveiro_versao")).toInt());
        }
        lista->setCurrentRow(0);
    });
}

// Runs a chain in which each step starts from the previous one's callback: get the key from the
// password, download the encrypted file, prepare the swap in the background, restart. A failure at
// any step ends in terminarRestauracao, and the restart is reached only after preparation
// succeeds.
void BackupNuvemDialog::restaurarSelecionada()
{
    QListWidgetItem *item = m_versoes->currentItem();
    if (!item)
        return;
    // The id, keyring number and text are copied out now, because the dialogs below run an event
    // loop in which the list may be reloaded and the item deleted.
    const QString idVersao = item->data(Qt::UserRole).toString();
    if (idVersao.isEmpty())
        return;
    const int chaveiroVersao = item->data(Qt::UserRole + 1).toInt();
    const QString texto = item->text();
    if (!podeAlterar())
        return;

    if (TextoPuro::perguntar(this, kTituloRestaurar,
                              QStringLiteral("Restaurar esta versão?\n\n") + texto
                                  + QStringLiteral("\n\nTudo o que foi feito depois dela será substituído por ela. O "
                                                   "banco atual fica guardado na pasta db-backup, e o sistema será "
                                                   "reiniciado."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;

    bool ok = false;
    const QString senha = QInputDialog::getText(this, kTituloRestaurar, QStringLiteral("Senha de backup:"),
                                                QLineEdit::Password, QString(), &ok);
    if (!ok || senha.isEmpty())
        return;

    esperar();
    m_restaurar->setEnabled(false);
    m_restaurar->setText(QStringLiteral("Restaurando..."));

    QPointer<BackupNuvemDialog> eu(this);
    BackupNuvem::chaveDaVersao(
        m_rede, QString(), QString(), chaveiroVersao, true, senha,
        [eu, idVersao, chaveiroVersao](const QByteArray &chave, const QString &erro) {
            if (!eu)
                return;
            // An empty key is how failure is signalled here; erro then carries the reason.
            if (chave.isEmpty()) {
                eu->terminarRestauracao(erro);
                return;
            }
            // The download goes to a temporary file beside the database. Each later way out of the
            // chain removes it, whether the download fails, the window closes or the preparation
            // ends.
            const QString destino =
                QFileInfo(DbLocal::caminhoDb()).absolutePath() + QStringLiteral("/.backup-baixado.bin");
            BackupNuvem::baixarVersao(
                eu->m_rede, QString(), idVersao, destino, {},
                [eu, destino, chave, chaveiroVersao](bool baixou, const QString &erroDescida) {
                    if (!baixou) {
                        // Removed before looking at the window, so that a partial download doesn't
                        // stay on disk when the dialog has already been closed.
                        QFile::remove(destino);
                        if (eu)
                            eu->terminarRestauracao(erroDescida);
                        return;
                    }
                    if (!eu) {
                        QFile::remove(destino);
                        return;
                    }
                    BackupNuvem::prepararRestauracaoDeFundo(
                        destino, chave, QString(), chaveiroVersao, [eu, destino](bool pronto, const QString &erroPreparo) {
                            QFile::remove(destino);
                            // A janela fechada no meio: a troca não fica preparada para uma partida que ninguém pediu
                            if (!eu) {
                                if (pronto)
                                    QFile::remove(DbLocal::caminhoDb() + QStringLiteral(".restaurar"));
                                return;
                            }
                            // On success the empty text makes terminarRestauracao just put the
                            // button and cursor back. On failure it opens a warning, which is why
                            // eu is tested again before going on.
                            eu->terminarRestauracao(pronto ? QString() : erroPreparo);
                            if (!pronto || !eu)
                                return;
                            TextoPuro::informar(eu, kTituloRestaurar,
                                                     QStringLiteral("Backup pronto para restaurar. O sistema vai reiniciar agora."));
                            BackupNuvem::reiniciarSistema();
                        });
                });
        },
        true);
}

// Common end of the restore, for success and failure alike. It undoes the single esperar made in
// restaurarSelecionada, so it must run once per attempt.
void BackupNuvemDialog::terminarRestauracao(const QString &erro)
{
    pararDeEsperar();
    liberar(m_restaurar);
    m_restaurar->setText(kRestaurar);
    if (!erro.isEmpty())
        TextoPuro::avisar(this, kTituloRestaurar, erro);
}

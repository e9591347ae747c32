/*
 * Runs a recovery as two user steps made of chained asynchronous calls. recuperar() trades the ID
 * and the secret for a token and fills the list of backups; restaurarEscolhida() takes the picked
 * entry through opening the key, downloading to a temporary file, preparing the swap and
 * restarting. The steps share m_token, which also marks that access was obtained, and m_versoes,
 * whose positions the combo box entries carry. The secret stays in its field between the steps
 * because opening the key needs it again. Each callback checks that the dialog still exists before
 * touching it.
 */
#include "backup/RecuperacaoDialog.h"

#include "comuns/FichaDialog.h"
#include "comuns/TextoPuro.h"

#include "backup/BackupNuvem.h"
#include "backup/TextosBackup.h"
#include "banco/DbLocal.h"
#include "comuns/TextoPuro.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Builds every widget up front; the restore group and the progress bar start hidden, and the later
// steps only fill and show them.
RecuperacaoDialog::RecuperacaoDialog(QWidget *parent)
    : QDialog(parent), m_rede(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Já possuo um ID"));
    // Dentro da tela, também numa mais baixa que ele
    dimensionarNaTela(this, QSize(620, 660), QSize(580, 600));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(10);

    auto *intro = new QLabel(
        QStringLiteral("Recupere um cadastro que já tinha o <b>backup na nuvem</b> ativado. Informe o <b>ID Sistema</b> "
                       "(está na folha de recuperação) e a <b>senha de backup</b> ou a <b>chave de recuperação</b>."
                       "<br><br>O backup escolhido será restaurado neste computador, e o computador antigo perde o "
                       "acesso a este cadastro."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    // With Minimum as the vertical policy the size hint becomes the floor, so a low window cannot
    // squash the wrapped text and cut its last lines.
    intro->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    lay->addWidget(intro);

    // O backup na nuvem traz só o banco: as fotos, arquivos ao lado dele, vêm de uma cópia do usuário
    auto *fotos = new QLabel(this);
    fotos->setObjectName(QStringLiteral("avisoFotos"));
    // This text carries the database folder path unescaped, so it goes through TextoPuro::rotulo
    // instead of a rich text label like the introduction above.
    TextoPuro::rotulo(fotos, QStringLiteral("📷 ")
                                 + TextosBackup::fotosNaRecuperacao(QFileInfo(DbLocal::caminhoDb()).absolutePath()));
    fotos->setWordWrap(true);
    fotos->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A altura mínima de um rótulo que quebra linhas é medida na largura mínima dele: sem ela, uma coluna estreita
    fotos->setMinimumWidth(540);
    fotos->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    lay->addWidget(fotos);

    auto *form = new QFormLayout;
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("campoIdSistema"));
    m_id->setMaxLength(12);
    // The pattern accepts from 0 to 12 characters so that a half-typed ID is still valid input;
    // recuperar() is what demands exactly 12. Lower case is let in here and raised by idSistema().
    m_id->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,12}")), m_id));
    QFont fonteId = m_id->font();
    fonteId.setFamily(QStringLiteral("monospace"));
    m_id->setFont(fonteId);
    form->addRow(QStringLiteral("ID Sistema:"), m_id);

    auto *usar = new QVBoxLayout;
    usar->setSpacing(6);
    m_usarSenha = new QRadioButton(QStringLiteral("Senha de backup"), this);
    m_usarChave = new QRadioButton(QStringLiteral("Chave de recuperação (da folha impressa)"), this);
    m_usarSenha->setChecked(true);
    usar->addWidget(m_usarSenha);
    usar->addWidget(m_usarChave);
    form->addRow(QStringLiteral("Usar:"), usar);

    m_segredo = new QLineEdit(this);
    m_segredo->setObjectName(QStringLiteral("campoSegredo"));
    // Matches the initial choice of the password. The toggled connection is made further down,
    // after setChecked(true), so nothing else would set this starting mode.
    m_segredo->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Senha / chave:"), m_segredo);
    lay->addLayout(form);

    m_recuperar = new QPushButton(QStringLiteral("Recuperar"), this);
    // Enter in one of the text fields triggers this button.
    m_recuperar->setDefault(true);
    lay->addWidget(m_recuperar);

    m_grupoRestaurar = new QWidget(this);
    m_grupoRestaurar->setObjectName(QStringLiteral("grupoRestaurar"));
    auto *layRestaurar = new QVBoxLayout(m_grupoRestaurar);
    layRestaurar->setContentsMargins(0, 0, 0, 0);
    layRestaurar->addWidget(new QLabel(QStringLiteral("Backup a restaurar:"), m_grupoRestaurar));
    m_escolha = new QComboBox(m_grupoRestaurar);
    layRestaurar->addWidget(m_escolha);
    m_restaurar = new QPushButton(QStringLiteral("Restaurar o backup escolhido"), m_grupoRestaurar);
    layRestaurar->addWidget(m_restaurar);
    // Stays hidden until recuperar() has at least one version to offer.
    m_grupoRestaurar->hide();
    lay->addWidget(m_grupoRestaurar);

    m_progresso = new QProgressBar(this);
    m_progresso->hide();
    lay->addWidget(m_progresso);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    // Mostra respostas do servidor (o nome do titular, as frases de erro) como vieram
    m_situacao->setTextFormat(Qt::PlainText);
    m_situacao->setWordWrap(true);
    lay->addWidget(m_situacao);
    lay->addStretch();

    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    // Push buttons in a QDialog are auto-default, so without this the close button could become
    // the one that Enter presses.
    fechar->setAutoDefault(false);
    rodape->addWidget(fechar);
    lay->addLayout(rodape);

    // One connection covers both directions: the radio buttons share a parent and exclude each
    // other, so choosing the password emits toggled(false) here. The key is shown in clear because
    // it is copied from paper in long groups, while the password goes back to being masked. The
    // text already typed is kept.
    connect(m_usarChave, &QRadioButton::toggled, this, [this](bool chave) {
        m_segredo->setEchoMode(chave ? QLineEdit::Normal : QLineEdit::Password);
        m_segredo->setPlaceholderText(chave ? QStringLiteral("XXXX-XXXX-XXXX-... (com ou sem traços)") : QString());
    });
    connect(m_recuperar, &QPushButton::clicked, this, &RecuperacaoDialog::recuperar);
    connect(m_restaurar, &QPushButton::clicked, this, &RecuperacaoDialog::restaurarEscolhida);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    m_id->setFocus();
}

bool RecuperacaoDialog::porSenha() const { return m_usarSenha->isChecked(); }

// The single reading of the ID for both steps: "ab12cd34ef56" becomes "AB12CD34EF56".
QString RecuperacaoDialog::idSistema() const { return m_id->text().trimmed().toUpper(); }

// Switches the window between waiting and idle and replaces the status text. Each call also drops
// the red left by an earlier error.
void RecuperacaoDialog::ocupado(bool sim, const QString &texto)
{
    // Once there is a token the recover button stays off even when idle, since the access was
    // already obtained and the ID is locked to it.
    m_recuperar->setEnabled(!sim && m_token.isEmpty());
    m_restaurar->setEnabled(!sim);
    m_situacao->setStyleSheet(QString());
    TextoPuro::rotulo(m_situacao, texto);
}

void RecuperacaoDialog::mostrarErro(const QString &erro)
{
    // Has to come first: ocupado() clears both the colour and the text that the next two lines
    // set.
    ocupado(false, QString());
    m_situacao->setStyleSheet(QStringLiteral("color: #C0392B;"));
    TextoPuro::rotulo(m_situacao, erro);
}

void RecuperacaoDialog::recuperar()
{
    const QString id = idSistema();
    // The validator lets shorter IDs through while typing, so the exact length is enforced here,
    // before the server is asked.
    if (id.size() != 12) {
        TextoPuro::avisar(this, windowTitle(), QStringLiteral("O ID Sistema tem 12 letras ou números."));
        m_id->setFocus();
        return;
    }
    if (m_segredo->text().isEmpty()) {
        TextoPuro::avisar(this, windowTitle(), QStringLiteral("Informe a senha de backup ou a chave de recuperação."));
        m_segredo->setFocus();
        return;
    }

    // Disables both action buttons, so a second click cannot start a parallel request while this
    // one is pending.
    ocupado(true, QStringLiteral("Conferindo com o servidor..."));
    // The callbacks hold a QPointer and not a bare this: it turns null when the dialog is
    // destroyed, and each answer tests it before use.
    QPointer<RecuperacaoDialog> eu(this);
    BackupNuvem::recuperar(
        m_rede, id, porSenha(), m_segredo->text(),
        [eu](bool ok, const QString &erro, const QString &token, const QString &nome) {
            if (!eu)
                return;
            if (!ok) {
                eu->mostrarErro(erro);
                return;
            }
            // Kept for the restore step, which sends it with the key and download requests.
            eu->m_token = token;
            // restaurarEscolhida() reads the ID from this field again, so it must remain the one
            // the token was issued for. The secret and its type stay editable.
            eu->m_id->setReadOnly(true);
            eu->ocupado(true, QStringLiteral("Acesso recuperado: %1. Buscando os backups...").arg(nome));
            BackupNuvem::listarVersoes(eu->m_rede, token, [eu](const QJsonArray &versoes, const QString &erroLista) {
                if (!eu)
                    return;
                eu->ocupado(false, QString());
                if (!erroLista.isEmpty()) {
                    eu->mostrarErro(erroLista);
                    return;
                }
                if (versoes.isEmpty()) {
                    eu->m_situacao->setText(QStringLiteral("Este cadastro ainda não tem nenhum backup na nuvem."));
                    return;
                }
                // Stored before the list is filled, because the entries refer to positions in this
                // array.
                eu->m_versoes = versoes;
                eu->m_escolha->clear();
                // Each entry carries its position in m_versoes as data, and that number, not the
                // visible text, is what selects the version later.
                for (int i = 0; i < versoes.size(); ++i)
                    eu->m_escolha->addItem(TextosBackup::versao(versoes.at(i).toObject()), i);
                eu->m_grupoRestaurar->show();
                eu->m_situacao->setText(
                    QStringLiteral("Escolha o backup (o primeiro da lista é o mais recente) e clique em Restaurar."));
            });
        });
}

void RecuperacaoDialog::restaurarEscolhida()
{
    // toInt() returns 0 when the combo box has no data, and 0 is also the first valid position;
    // only the flag tells the two apart. The range check then protects the access to m_versoes.
    bool temIndice = false;
    const int indice = m_escolha->currentData().toInt(&temIndice);
    if (m_escolha->currentIndex() < 0 || !temIndice || indice < 0 || indice >= m_versoes.size())
        return;

    // Chamado das Configurações por um usuário que só pode ver: a troca do banco é uma alteração
    QString semNivel;
    if (!Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, &semNivel)) {
        mostrarErro(semNivel);
        return;
    }

    const QString item = m_escolha->currentText();
    if (TextoPuro::perguntar(this, windowTitle(),
                             QStringLiteral("Restaurar este backup neste computador?\n\n") + item
                                 + QStringLiteral("\n\nO sistema será reiniciado. Se houver dados neste computador, "
                                                  "eles ficam guardados na pasta db-backup antes da troca."),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;

    const QJsonObject versao = m_versoes.at(indice).toObject();
    // A missing or non-numeric value counts as 0. The same number is used twice: to open the key
    // and, after the download, to prepare the restore.
    const int chaveiroVersao = versao.value(QStringLiteral("chaveiro_versao")).toInt(0);
    const QString idVersao = versao.value(QStringLiteral("id")).toString();

    ocupado(true, QStringLiteral("Abrindo o chaveiro..."));
    QPointer<RecuperacaoDialog> eu(this);
    // The secret is read from the field again at this point, so a value corrected after a failed
    // attempt is the one used.
    BackupNuvem::chaveDaVersao(
        m_rede, m_token, idSistema(), chaveiroVersao, porSenha(), m_segredo->text(),
        [eu, chaveiroVersao, idVersao](const QByteArray &chave, const QString &erro) {
            if (!eu)
                return;
            // An empty key is the sign of failure here, and erro then holds the text to show.
            if (chave.isEmpty()) {
                eu->mostrarErro(erro);
                return;
            }
            // The download goes next to the database under a fixed name. Every way out after this
            // point has to delete it, which is why destino is captured by value and outlives the
            // dialog.
            const QString destino =
                QFileInfo(DbLocal::caminhoDb()).absolutePath() + QStringLiteral("/.backup-baixado.bin");
            eu->ocupado(true, QStringLiteral("Baixando o backup..."));
            eu->m_progresso->setValue(0);
            eu->m_progresso->show();
            BackupNuvem::baixarVersao(
                eu->m_rede, eu->m_token, idVersao, destino,
                [eu](qint64 recebidos, qint64 total) {
                    // With an unknown total there is no percentage to compute, and a zero would
                    // divide by zero.
                    if (!eu || total <= 0)
                        return;
                    eu->m_progresso->setMaximum(100);
                    // The multiplication is done in 64 bits and only the result is narrowed:
                    // 3,000,000 of 12,000,000 bytes gives 300,000,000 / 12,000,000 = 25.
                    eu->m_progresso->setValue(int(recebidos * 100 / total));
                },
                [eu, destino, chave, chaveiroVersao](bool ok, const QString &erroDescida) {
                    if (!eu) {
                        // Nobody is left to see a message, but the downloaded file still has to
                        // go.
                        QFile::remove(destino);
                        return;
                    }
                    eu->m_progresso->hide();
                    if (!ok) {
                        eu->ocupado(false, QString());
                        QFile::remove(destino);
                        eu->mostrarErro(erroDescida);
                        return;
                    }
                    eu->ocupado(true, QStringLiteral("Preparando a restauração..."));
                    BackupNuvem::prepararRestauracaoDeFundo(
                        destino, chave, eu->m_token, chaveiroVersao, [eu, destino](bool pronto, const QString &erroPreparo) {
                            // Done before any test, so the file disappears on success, on failure
                            // and with the dialog closed.
                            QFile::remove(destino);
                            // O diálogo fechado no meio: a troca não fica preparada para uma partida que ninguém pediu
                            if (!eu) {
                                if (pronto)
                                    QFile::remove(DbLocal::caminhoDb() + QStringLiteral(".restaurar"));
                                return;
                            }
                            eu->ocupado(false, QString());
                            if (!pronto) {
                                eu->mostrarErro(erroPreparo);
                                return;
                            }
                            TextoPuro::informar(
                                eu, eu->windowTitle(),
                                QStringLiteral("Backup pronto para restaurar. O sistema vai reiniciar agora.\n\nPara entrar "
                                               "depois, use o login e a senha do sistema do tarvelo (os mesmos que eram "
                                               "usados no computador antigo).\n\n")
                                    + TextosBackup::fotosNaRecuperacao(QFileInfo(DbLocal::caminhoDb()).absolutePath()));
                            // Comes last, after the message with the login instructions, since the
                            // restart ends this session and the swap only happens on the next
                            // start.
                            BackupNuvem::reiniciarSistema();
                        });
                });
        });
}

/*
 * Shows a modal dialog in which the logged-in user confirms the current password and types a new
 * one twice. The login is read once at the start, so the check and the change concern the same
 * account. The confirm button tests the current password, then an empty new one, then the
 * repetition, and hands over to Usuarios::trocarSenha. A failed step shows a message and leaves
 * the dialog open with its fields as typed; success informs the user and closes it.
 */
#include "usuarios/TrocarSenha.h"

#include "comuns/TextoPuro.h"
#include "usuarios/Usuarios.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace TrocarSenha {

void abrir(QWidget *parent)
{
    const QString titulo = QStringLiteral("Trocar a minha senha");
    QDialog d(parent);
    d.setWindowTitle(titulo);
    d.setMinimumWidth(380);
    auto *layout = new QVBoxLayout(&d);
    const QString login = Usuarios::atual().login;
    // QLabel detects rich text by itself, so the login is escaped: one such as a<b would otherwise
    // be read as markup.
    layout->addWidget(new QLabel(QStringLiteral("Usuário: <b>%1</b>").arg(login.toHtmlEscaped()), &d));

    auto *form = new QFormLayout;
    auto novoCampo = [&d](const char *nome) {
        auto *c = new QLineEdit(&d);
        c->setObjectName(QLatin1String(nome));
        c->setEchoMode(QLineEdit::Password);
        return c;
    };
    QLineEdit *atual = novoCampo("campoSenhaAtual");
    QLineEdit *nova = novoCampo("campoSenhaNova");
    QLineEdit *repetida = novoCampo("campoRepetida");
    form->addRow(QStringLiteral("Senha atual:"), atual);
    form->addRow(QStringLiteral("Senha nova:"), nova);
    form->addRow(QStringLiteral("Repita a nova:"), repetida);
    layout->addLayout(form);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Trocar a senha"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Capturing locals by reference works because d.exec() below blocks until the dialog closes,
    // so they outlive every click. The Ok button is not tied to accept directly; d.accept() is
    // reached after all the steps pass.
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, [&]() {
        if (!Usuarios::senhaConfere(login, atual->text())) {
            TextoPuro::avisar(&d, titulo, QStringLiteral("A senha atual não confere."));
            atual->setFocus();
            atual->selectAll();
            return;
        }
        if (nova->text().isEmpty()) {
            TextoPuro::avisar(&d, titulo, QStringLiteral("Digite a senha nova."));
            return;
        }
        if (nova->text() != repetida->text()) {
            TextoPuro::avisar(&d, titulo, QStringLiteral("A senha nova e a repetição estão diferentes."));
            return;
        }
        QString erro;
        if (!Usuarios::trocarSenha(login, nova->text(), &erro)) {
            TextoPuro::avisar(&d, titulo, erro);
            return;
        }
        TextoPuro::informar(&d, titulo, QStringLiteral("Senha trocada. Vale em todos os computadores da rede."));
        d.accept();
    });
    atual->setFocus();
    d.exec();
}

} // namespace TrocarSenha

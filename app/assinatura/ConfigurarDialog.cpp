/*
 * Shows the modal dialog where the user enters the service key, can try it against the service,
 * and sets test mode. Checking uses the text in the field and stores nothing; only "Salvar"
 * writes, first the key and then the mode. The widgets and the client belong to a dialog on the
 * stack, so all of them end when the function returns.
 */
#include "assinatura/Assinatura.h"

#include "comuns/TextoPuro.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Assinatura {

void configurar(QWidget *pai)
{
    QDialog dialogo(pai);
    dialogo.setWindowTitle(QStringLiteral("Assinatura digital (Autentique)"));
    auto *lay = new QVBoxLayout(&dialogo);
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    // The address can come from an environment variable and is placed in a rich text label, so it
    // is escaped to appear as plain characters.
    const QString site = enderecoDoSite().toHtmlEscaped();
    auto *explica = new QLabel(
        QStringLiteral("A assinatura digital é feita pela <b>Autentique</b>, com a conta da imobiliária (o plano grátis "
                       "tem 10 documentos por mês). Crie a conta em ")
            + site
            + QStringLiteral(" e copie a <b>chave da API</b> (Configurações → API, no site deles).<br><br><b>Custo "
                             "(11/2026):</b> R$ 0,06 por documento + R$ 0,013 por convite por e-mail (R$ 0,12 pelo "
                             "WhatsApp). No <b>modo de teste</b> não há custo, mas o documento não vale e é apagado em "
                             "poucos dias."),
        &dialogo);
    explica->setTextFormat(Qt::RichText);
    explica->setWordWrap(true);
    explica->setMinimumWidth(480);
    lay->addWidget(explica);

    auto *aviso = new QLabel(
        QStringLiteral("🔒 A chave fica só neste computador: não vai para o banco, para a rede nem para o backup."), &dialogo);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(
        QStringLiteral("background: rgba(47,158,68,0.15); border: 1px solid #2f9e44; border-radius: 4px; padding: 6px;"));
    lay->addWidget(aviso);

    auto *form = new QFormLayout;
    auto *campo = new QLineEdit(token(), &dialogo);
    campo->setObjectName(QStringLiteral("campoChave"));
    campo->setEchoMode(QLineEdit::Password);
    campo->setPlaceholderText(QStringLiteral("a chave da API da Autentique"));
    form->addRow(QStringLiteral("Chave (token):"), campo);
    auto *teste = new QCheckBox(QStringLiteral("Modo de teste (sem custo; o documento não vale)"), &dialogo);
    teste->setChecked(modoTeste());
    form->addRow(QString(), teste);
    lay->addLayout(form);

    auto *situacao = new QLabel(&dialogo);
    situacao->setObjectName(QStringLiteral("situacaoChave"));
    situacao->setTextFormat(Qt::PlainText); // o nome da conta vem do serviço: nunca como HTML
    situacao->setWordWrap(true);
    lay->addWidget(situacao);

    auto *botoes = new QDialogButtonBox(&dialogo);
    // ActionRole emits neither accepted nor rejected, so checking the key leaves the dialog open.
    QPushButton *conferir = botoes->addButton(QStringLiteral("Conferir a chave"), QDialogButtonBox::ActionRole);
    botoes->addButton(QStringLiteral("Salvar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    lay->addWidget(botoes);

    // As a child of the dialog, the client is destroyed with it, and a check still in progress
    // then ends without calling back.
    auto *cliente = new Cliente(&dialogo);
    // Turns null when the label is destroyed, so the callback tests it before writing the result.
    QPointer<QLabel> rotulo(situacao);
    QObject::connect(conferir, &QPushButton::clicked, &dialogo, [campo, situacao, cliente, rotulo] {
        const QString chave = campo->text().trimmed();
        if (chave.isEmpty())
            return;
        situacao->setText(QStringLiteral("Conferindo..."));
        cliente->conferirChave(chave, [rotulo](bool ok, const QString &texto) {
            if (rotulo)
                rotulo->setText(ok ? QStringLiteral("✅ ") + texto : texto);
        });
    });
    // "Salvar" grava antes de fechar: uma chave que não ficou guardada é dita, e o diálogo continua
    // aberto com o que foi digitado
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&dialogo, campo, teste] {
        QString erro;
        // An empty field is valid here: salvarToken then erases the stored key. On failure the
        // return comes before salvarModoTeste, so the test mode is left unchanged too.
        if (!salvarToken(campo->text(), &erro)) {
            TextoPuro::erro(&dialogo, dialogo.windowTitle(), erro);
            return;
        }
        salvarModoTeste(teste->isChecked());
        dialogo.accept();
    });
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);

    // exec blocks until the dialog closes, which keeps the reference to dialogo captured by the
    // save handler valid.
    dialogo.exec();
}

} // namespace Assinatura

// Os dois pedidos da ativação do backup na nuvem: a senha nova (duas vezes, com as dicas enquanto
// digita) e a folha de recuperação, que só sai com "Concluir".
#include "backup/BackupCripto.h"
#include "backup/BackupNuvemDialog.h"

#include "backup/BackupNuvem.h"
#include "comuns/TextoPuro.h"
#include "backup/FolhaRecuperacao.h"
#include "comuns/TextoPuro.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shared by the introduction text and dicaDaSenha(), so the number shown and the number enforced
// cannot drift apart.
constexpr int kMinimoSenha = 10;

// A dica sob os campos e se dá para continuar
QString dicaDaSenha(const QString &primeira, const QString &segunda, bool *pode)
{
    *pode = false;
    // Counts UTF-16 units, not visible characters: an emoji outside the basic plane counts as 2.
    const int n = primeira.size();
    // The order of the tests decides which hint appears: nothing typed, too short, not repeated,
    // different. Only a pair that passes all four sets *pode to true.
    if (n == 0)
        return QString();
    // With 7 characters typed the hint says that 10 - 7 = 3 are missing, whatever the second field
    // holds.
    if (n < kMinimoSenha)
        return QStringLiteral("<span style='color:#b08900;'>Faltam %1 caractere(s).</span>").arg(kMinimoSenha - n);
    // Tested before the comparison, so a user who has not reached the second field is not told
    // that the passwords differ.
    if (segunda.isEmpty())
        return QStringLiteral("<span style='color:gray;'>Agora repita a senha no segundo campo.</span>");
    if (primeira != segunda)
        return QStringLiteral("<span style='color:#d64545;'>As senhas não são iguais.</span>");
    *pode = true;
    return QStringLiteral("<span style='color:#2f9e44;'>✓ As senhas conferem.</span>");
}

// The system's fixed-width font, enlarged for reading and copying the ID and the key by hand. A
// QFont has its size in points or in pixels, and the unit not in use reads as -1, so each case is
// enlarged in its own unit: 10 pt becomes 13 pt, 12 px becomes 16 px.
QFont fonteFixa()
{
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (fonte.pointSizeF() > 0)
        fonte.setPointSizeF(fonte.pointSizeF() + 3);
    else if (fonte.pixelSize() > 0)
        fonte.setPixelSize(fonte.pixelSize() + 4);
    return fonte;
}

} // namespace

// Blocks until the user continues or cancels. On true, *senha holds the new password; on false it
// is left untouched. The pointer is written without a test, so it must not be null.
bool BackupNuvemDialog::pedirSenhaNova(QString *senha)
{
    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Senha de backup"));
    auto *lay = new QVBoxLayout(&dialogo);
    // Keeps the window from being made smaller than its contents need, also when the optional
    // notice below adds height.
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    auto *intro = new QLabel(QStringLiteral("Crie uma <b>senha de backup</b>, com pelo menos %1 caracteres.<br><br>Ela (ou "
                                            "a folha de recuperação, que vem a seguir) será pedida para abrir os backups "
                                            "num computador novo.")
                                 .arg(kMinimoSenha),
                             &dialogo);
    intro->setWordWrap(true);
    intro->setMinimumWidth(520);
    lay->addWidget(intro);

    // De novo, num computador que já tem a chave dos dados: o que vale para a senha e a folha antigas
    const QString reativacao = BackupNuvem::avisoDaAtivacao();
    // An empty notice adds no box at all, so the coloured frame never appears without text.
    if (!reativacao.isEmpty()) {
        auto *antes = new QLabel(&dialogo);
        antes->setObjectName(QStringLiteral("avisoDaChave"));
        antes->setWordWrap(true);
        antes->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 120, 215, 0.10); border: 1px solid rgba(0, 120, "
                                            "215, 0.45); border-radius: 4px; padding: 8px; }"));
        TextoPuro::rotulo(antes, reativacao);
        lay->addWidget(antes);
    }

    auto *aviso = new QLabel(QStringLiteral("⚠ <b>Esta não é a senha do sistema.</b> Se você perder a senha de backup "
                                            "<b>e</b> a folha de recuperação, ninguém (nem a equipe do tarvelo) consegue "
                                            "abrir os backups. Anote-a em lugar seguro."),
                             &dialogo);
    aviso->setTextFormat(Qt::RichText);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid rgba(230, 170, "
                                        "0, 0.5); border-radius: 8px; padding: 8px 10px; }"));
    lay->addWidget(aviso);

    auto *form = new QFormLayout;
    auto *primeira = new QLineEdit(&dialogo);
    primeira->setObjectName(QStringLiteral("campoSenha"));
    auto *segunda = new QLineEdit(&dialogo);
    segunda->setObjectName(QStringLiteral("campoRepetir"));
    for (QLineEdit *campo : {primeira, segunda})
        campo->setEchoMode(QLineEdit::Password);
    auto *mostrar = new QCheckBox(QStringLiteral("Mostrar a senha"), &dialogo);
    form->addRow(QStringLiteral("Senha de backup:"), primeira);
    form->addRow(QStringLiteral("Repita a senha:"), segunda);
    form->addRow(QString(), mostrar);
    lay->addLayout(form);

    auto *dica = new QLabel(&dialogo);
    dica->setObjectName(QStringLiteral("dicaSenha"));
    dica->setTextFormat(Qt::RichText);
    lay->addWidget(dica);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    // Reuses the standard OK button under another label, so it keeps the accept role that emits
    // accepted below.
    QPushButton *continuar = botoes->button(QDialogButtonBox::Ok);
    continuar->setText(QStringLiteral("Continuar"));
    // Both fields start empty and textChanged has not fired yet, so the button has to be turned
    // off by hand.
    continuar->setEnabled(false);
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    lay->addWidget(botoes);

    // Runs on each change in either field, because editing the first one can break a pair that
    // already matched. The hint and the button come from the same call and so always agree.
    const auto conferir = [primeira, segunda, dica, continuar]() {
        bool pode = false;
        dica->setText(dicaDaSenha(primeira->text(), segunda->text(), &pode));
        continuar->setEnabled(pode);
    };
    connect(primeira, &QLineEdit::textChanged, &dialogo, conferir);
    connect(segunda, &QLineEdit::textChanged, &dialogo, conferir);
    // Both fields switch together, so the pair can be compared by eye. The mode changes only the
    // display, not the text.
    connect(mostrar, &QCheckBox::toggled, &dialogo, [primeira, segunda](bool claro) {
        for (QLineEdit *campo : {primeira, segunda})
            campo->setEchoMode(claro ? QLineEdit::Normal : QLineEdit::Password);
    });

    // A senha vai como digitada (espaços nas pontas contam) e não fica nos campos
    QString escolhida;
    // Captures by reference are fine because the handler only runs inside exec(), while dialogo
    // and escolhida are alive. The rule is checked again here, so acceptance does not depend on
    // the button state alone.
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&]() {
        bool pode = false;
        dicaDaSenha(primeira->text(), segunda->text(), &pode);
        if (!pode)
            return;
        // Copied before the fields are cleared. Each clear() fires conferir, which disables the
        // button, but accept() is called directly and still closes the dialog.
        escolhida = primeira->text();
        primeira->clear();
        segunda->clear();
        dialogo.accept();
    });
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);

    // Cancel and Esc both end here, with the caller's string unchanged.
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    *senha = escolhida;
    return true;
}

// Shows the key until the user confirms having kept it. The controls open in a chain: saving or
// copying enables the checkbox, the checkbox enables "Concluir", and that button is what accepts
// the dialog.
void BackupNuvemDialog::mostrarFolhaRecuperacao(const QByteArray &chave)
{
    const QString id = FolhaRecuperacao::idSistema();
    // The text form is made once and captured by value, so the screen, the clipboard and the PDF
    // all carry the same key.
    const QString textoChave = BackupCripto::chaveRecuperacaoParaTexto(chave);

    QDialog folha(this);
    folha.setWindowTitle(QStringLiteral("Folha de recuperação"));
    // Qt only honours the removal of the close button when CustomizeWindowHint is set; the title
    // hint is then added so that the title bar remains. This does not stop Esc, which the loop at
    // the end handles.
    folha.setWindowFlags((folha.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                         & ~Qt::WindowCloseButtonHint);
    auto *lay = new QVBoxLayout(&folha);
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    auto *aviso = new QLabel(QStringLiteral("⚠ <b>Guarde estes dados agora.</b> A chave de recuperação aparece <b>só esta "
                                            "vez</b>: ela não fica guardada em lugar nenhum, nem neste computador, nem no "
                                            "servidor."),
                             &folha);
    aviso->setTextFormat(Qt::RichText);
    aviso->setWordWrap(true);
    aviso->setMinimumWidth(560);
    aviso->setStyleSheet(QStringLiteral("QLabel { background: rgba(214, 69, 69, 0.10); border: 1px solid rgba(214, 69, "
                                        "69, 0.45); border-radius: 8px; padding: 8px 10px; }"));
    lay->addWidget(aviso);

    auto *passos = new QLabel(QStringLiteral("<b>1.</b> Salve a folha em PDF e imprima (ou copie a chave).<br><b>2.</b> "
                                             "Guarde num lugar seguro, <b>fora deste computador</b> (se ele quebrar ou for "
                                             "roubado, é a folha que traz os seus dados de volta).<br><b>3.</b> Confirme "
                                             "abaixo."),
                              &folha);
    passos->setTextFormat(Qt::RichText);
    passos->setWordWrap(true);
    lay->addWidget(passos);

    const QFont fixa = fonteFixa();
    lay->addWidget(new QLabel(QStringLiteral("ID Sistema:"), &folha));
    auto *rotuloId = new QLabel(id, &folha);
    rotuloId->setObjectName(QStringLiteral("idSistema"));
    rotuloId->setTextFormat(Qt::PlainText);
    rotuloId->setFont(fixa);
    rotuloId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(rotuloId);
    lay->addWidget(new QLabel(QStringLiteral("Chave de recuperação:"), &folha));
    auto *rotuloChave = new QLabel(textoChave, &folha);
    rotuloChave->setObjectName(QStringLiteral("chaveRecuperacao"));
    rotuloChave->setTextFormat(Qt::PlainText);
    rotuloChave->setFont(fixa);
    rotuloChave->setWordWrap(true);
    rotuloChave->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(rotuloChave);

    auto *linha = new QHBoxLayout;
    auto *salvar = new QPushButton(QStringLiteral("Salvar a folha em PDF (para imprimir)"), &folha);
    auto *copiar = new QPushButton(QStringLiteral("Copiar a chave"), &folha);
    linha->addWidget(salvar);
    linha->addWidget(copiar);
    linha->addStretch();
    lay->addLayout(linha);

    auto *guardei = new QCheckBox(QStringLiteral("Guardei a folha de recuperação em lugar seguro"), &folha);
    // Cannot be ticked until guardada runs, that is, after a copy or a PDF that was written.
    guardei->setEnabled(false);
    guardei->setToolTip(QStringLiteral("Primeiro salve a folha em PDF ou copie a chave."));
    lay->addWidget(guardei);

    auto *concluir = new QPushButton(QStringLiteral("Concluir"), &folha);
    concluir->setEnabled(false);
    lay->addWidget(concluir);

    // The common end of both ways of keeping the key. It only unlocks the checkbox; ticking it is
    // still up to the user.
    const auto guardada = [guardei]() {
        guardei->setEnabled(true);
        guardei->setToolTip(QString());
    };
    // Passes the checkbox state straight on, so unticking it disables "Concluir" again.
    connect(guardei, &QCheckBox::toggled, concluir, &QPushButton::setEnabled);
    connect(concluir, &QPushButton::clicked, &folha, &QDialog::accept);
    connect(copiar, &QPushButton::clicked, &folha, [copiar, guardada, id, textoChave]() {
        QGuiApplication::clipboard()->setText(FolhaRecuperacao::textoParaCopiar(id, textoChave));
        copiar->setText(QStringLiteral("Copiado!"));
        guardada();
    });
    connect(salvar, &QPushButton::clicked, &folha, [&folha, guardada, id, textoChave]() {
        const QString proposto = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                     .filePath(FolhaRecuperacao::nomeDoArquivo(id));
        const QString caminho = QFileDialog::getSaveFileName(&folha, QStringLiteral("Salvar a folha de recuperação"),
                                                             proposto, QStringLiteral("PDF (*.pdf)"));
        // An empty path means the file dialog was cancelled: no message, and the checkbox stays as
        // it was.
        if (caminho.isEmpty())
            return;
        const QString html = FolhaRecuperacao::html(FolhaRecuperacao::nomeDaImobiliaria(),
                                                    QDateTime::currentDateTime(), id, textoChave);
        // The checkbox is unlocked only if the writer reports success and the file is really
        // there. Opening the PDF is a convenience, and its result does not affect the unlocking.
        if (FolhaRecuperacao::gravarPdf(caminho, html) && QFileInfo::exists(caminho)) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
            guardada();
            return;
        }
        TextoPuro::avisar(&folha, QStringLiteral("Folha de recuperação"), QStringLiteral("Não foi possível gerar o PDF."));
    });

    // Esc (ou outro jeito de fechar) abre a folha de novo: só sai com "Concluir". Um laço que
    // termina sem ninguém fechar a folha é o programa saindo, e aí ela não volta.
    bool fechada = false;
    // This signal tells a user closing the sheet from an event loop that simply ended, since
    // exec() returns the same rejected result for both.
    connect(&folha, &QDialog::rejected, &folha, [&fechada]() { fechada = true; });
    for (;;) {
        // Reset on every round. If an earlier Esc left it true, a later exit of the program would
        // look like another Esc and the sheet would open again. Traced: Esc sets it and the loop
        // repeats; "Concluir" returns Accepted and leaves; a loop ended from outside leaves it
        // false and also leaves.
        fechada = false;
        if (folha.exec() == QDialog::Accepted || !fechada)
            break;
    }
}

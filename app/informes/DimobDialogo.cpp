/*
 * Shows a modal window where the user picks the year, the responsible person's CPF and the
 * rectification data, then checks the DIMOB and saves it to disk. The generation itself is done by
 * gerar; here its Resultado becomes readable text and decides whether saving is allowed. The last
 * result lives in one local variable that the check fills and the save reads. Saving runs the
 * check again first, so the bytes written match what is in the fields at that moment.
 */
#include "informes/Dimob.h"

#include "comuns/Arquivos.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "informes/InformeIr.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Errors win over the rest: with one or more of them the text lists just those and returns early,
// leaving count and warnings out. Otherwise it gives the number of rentals, a note when that is
// zero, and the warnings after a blank line.
QString textoDoResultado(const Dimob::Resultado &r, int ano)
{
    QStringList linhas;
    if (!r.erros.isEmpty()) {
        linhas << QStringLiteral("❌ Falta isto para gerar o arquivo:");
        for (const QString &e : r.erros)
            linhas << QStringLiteral("  • ") + e;
        return linhas.join(QLatin1Char('\n'));
    }
    const QString quantas = Fmt::contagem(r.locacoes, QStringLiteral("locação"), QStringLiteral("locações"));
    linhas << QStringLiteral("✅ %1 no arquivo de %2.").arg(quantas).arg(ano);
    if (r.locacoes == 0)
        linhas << QStringLiteral("Nenhum aluguel recebido no ano: a DIMOB sai sem locações.");
    if (!r.avisos.isEmpty()) {
        linhas << QString() << QStringLiteral("⚠ Confira antes (o programa da Receita vai apontar):");
        for (const QString &a : r.avisos)
            linhas << QStringLiteral("  • ") + a;
    }
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

void Dimob::abrirDialogo(QWidget *pai, int ano)
{
    // Lives on the stack and owns the widgets created below. The lambdas capture locals by
    // reference, which holds because exec() keeps this function running while the window is open.
    QDialog dlg(pai);
    dlg.setWindowTitle(QStringLiteral("DIMOB"));
    auto *layout = new QVBoxLayout(&dlg);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *explicacao = new QLabel(
        QStringLiteral("A <b>DIMOB</b> é a declaração anual das <b>imobiliárias e administradoras (pessoa jurídica)</b> à Receita, "
                       "com os aluguéis que passaram por elas. O tarvelo gera o <b>arquivo para importar</b> no programa da Receita "
                       "(PGD DIMOB, menu Declaração → Importar); lá você confere, completa se precisar e transmite pelo Receitanet "
                       "até o último dia útil de fevereiro.<br><br>Vai o aluguel pago em cada mês (com a multa e os juros) e a taxa "
                       "de administração, um registro por proprietário. O <b>imposto retido</b> (inquilino pessoa jurídica) não é "
                       "controlado aqui: vai zero."),
        &dlg);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    explicacao->setMinimumWidth(560);
    layout->addWidget(explicacao);

    auto *form = new QFormLayout;
    auto *campoAno = new QSpinBox(&dlg);
    campoAno->setObjectName(QStringLiteral("ano"));
    campoAno->setRange(2005, InformeIr::hoje().year());
    // A year outside the range is pulled to the nearest end: 1999 becomes 2005, and next year
    // becomes the current one. The change signal is connected further down, so setting the value
    // here runs no check.
    campoAno->setValue(qBound(2005, ano, InformeIr::hoje().year()));
    form->addRow(QStringLiteral("Ano-calendário:"), campoAno);
    // The unqualified call finds Dimob::cpfResponsavel, since the body of a function defined as
    // Dimob::... looks names up in that namespace.
    auto *campoCpf = new QLineEdit(cpfResponsavel(), &dlg);
    campoCpf->setObjectName(QStringLiteral("cpf"));
    campoCpf->setPlaceholderText(QStringLiteral("000.000.000-00"));
    campoCpf->setToolTip(QStringLiteral("O CPF de quem responde pela empresa perante a Receita (o do cartão CNPJ)"));
    form->addRow(QStringLiteral("CPF do responsável:"), campoCpf);
    auto *retificadora = new QCheckBox(QStringLiteral("É retificadora (corrige uma DIMOB já entregue)"), &dlg);
    form->addRow(retificadora);
    auto *campoRecibo = new QLineEdit(&dlg);
    campoRecibo->setObjectName(QStringLiteral("recibo"));
    campoRecibo->setPlaceholderText(QStringLiteral("número do recibo da entregue"));
    // Starts off to match the unticked box; the toggled signal then keeps both in step. Unticking
    // disables the field but does not clear it, so its text still goes to gerar, together with a
    // false flag.
    campoRecibo->setEnabled(false);
    form->addRow(QStringLiteral("Recibo:"), campoRecibo);
    layout->addLayout(form);
    QObject::connect(retificadora, &QCheckBox::toggled, campoRecibo, &QWidget::setEnabled);

    auto *caixa = new QPlainTextEdit(&dlg);
    caixa->setObjectName(QStringLiteral("resultado"));
    caixa->setReadOnly(true);
    caixa->setMinimumHeight(170);
    layout->addWidget(caixa);

    auto *botoes = new QDialogButtonBox(&dlg);
    auto *conferirBt = botoes->addButton(QStringLiteral("Conferir"), QDialogButtonBox::ActionRole);
    auto *salvarBt = botoes->addButton(QStringLiteral("Salvar o arquivo..."), QDialogButtonBox::AcceptRole);
    // Stays off until a check ends without errors.
    salvarBt->setEnabled(false);
    botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);
    // Salvar não fecha o diálogo: o botão de aceitar só salva
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);

    // Shared by both lambdas: conferir replaces it, salvarArquivo reads its errors and its bytes.
    Resultado ultimo;
    auto conferir = [&]() {
        ultimo = gerar(campoAno->value(), campoCpf->text(), retificadora->isChecked(), campoRecibo->text());
        caixa->setPlainText(textoDoResultado(ultimo, campoAno->value()));
        salvarBt->setEnabled(ultimo.erros.isEmpty());
    };
    // Checks again because editing the CPF, the box or the receipt triggers no check by itself;
    // without this, the file could carry values from before the last edit.
    auto salvarArquivo = [&]() {
        conferir();
        if (!ultimo.erros.isEmpty())
            return;
        // O CPF fica guardado para o ano que vem; quem só vê gera o arquivo, mas não muda a configuração
        QString naoGuardou;
        // Compared without outer spaces, so an unchanged CPF asks for no write and no permission.
        // A refusal shows a message and the saving goes on. This happens before the file name is
        // asked, so the CPF stays stored even if the user cancels there.
        if (campoCpf->text().trimmed() != cpfResponsavel().trimmed()
            && !salvarCpfResponsavel(campoCpf->text(), &naoGuardou))
            TextoPuro::avisar(&dlg, QStringLiteral("DIMOB"),
                              QStringLiteral("O CPF do responsável não ficou guardado para a próxima vez:\n") + naoGuardou);
        const QString proposto = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                     .filePath(QStringLiteral("DIMOB-%1.txt").arg(campoAno->value()));
        const QString caminho = QFileDialog::getSaveFileName(&dlg, QStringLiteral("Salvar o arquivo da DIMOB"), proposto,
                                                             QStringLiteral("Arquivo de texto (*.txt)"));
        // An empty path means the user cancelled the file dialog: leave quietly.
        if (caminho.isEmpty())
            return;
        // Grava num arquivo à parte e só troca no fim: um arquivo que já existia nunca fica pela metade
        QString erro;
        if (Arquivos::gravarInteiro(caminho, ultimo.arquivo, &erro)) {
            TextoPuro::informar(
                &dlg, QStringLiteral("DIMOB"),
                QStringLiteral("✅ Arquivo gravado:\n") + QDir::toNativeSeparators(caminho) +
                    QStringLiteral("\n\nAgora, no programa da Receita (PGD DIMOB): Declaração → Importar, e escolha este arquivo. "
                                   "Ele mostra o que precisar de correção.\n\n⚠ Depois de importar, abra a Ficha Dados Iniciais e "
                                   "marque a declaração de que as informações são verdadeiras: ela não vai no arquivo, e sem ela a "
                                   "Receita não deixa gravar a declaração para entrega."));
        } else {
            TextoPuro::erro(&dlg, QStringLiteral("DIMOB"), QStringLiteral("Não foi possível gravar o arquivo:\n") + erro);
        }
    };
    QObject::connect(conferirBt, &QPushButton::clicked, &dlg, conferir);
    QObject::connect(salvarBt, &QPushButton::clicked, &dlg, salvarArquivo);
    // A new year refreshes the text and the save button at once, so they don't keep showing the
    // previous year.
    QObject::connect(campoAno, &QSpinBox::valueChanged, &dlg, conferir);

    // First check before the window appears, so it opens with the box filled and the save button
    // in the right state.
    conferir();
    dlg.exec();
}

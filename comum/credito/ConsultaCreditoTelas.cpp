/*
 * Shows the credit query dialog, the stored report with its PDF export, and the settings panel,
 * leaving the network protocol and the parsing of replies to ConsultaCredito. A query goes from
 * the confirmation dialog to ConsultaCredito::consultar, and its callback hands an ok reply to the
 * caller's gravar function. The dialog closes as accepted once gravar returns a non-zero id; until
 * then the reply stays in memory for another attempt. Reports are rebuilt from the stored raw
 * bytes through interpretar and html, and the PDF is printed from that same HTML. The settings
 * panel switches between a locked and an unlocked state and reaches storage through the functions
 * in m_armazem.
 */
#include "comum/credito/ConsultaCreditoTelas.h"

#include "comum/datas/OndrelDatas.h"
#include "comum/texto/OndrelTexto.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace ConsultaCreditoTelas {

namespace {

const QString kVermelho = QStringLiteral("#d64545");
const QString kVerde = QStringLiteral("#2f9e44");
const QString kAmarelo = QStringLiteral("#b08900");
const QString kTitulo = QStringLiteral("Consulta de crédito");

// Used for values that go into rich text labels, so that a name such as "A & B <C>" is shown as
// typed instead of being read as markup.
QString esc(const QString &t) { return t.toHtmlEscaped(); }

// Troca %1..%9 de uma vez só: um valor que traz "%1" não é trocado de novo
QString preencher(const QString &modelo, const QStringList &valores)
{
    // One pass over the template, copying to a separate string, is what keeps inserted values from
    // being scanned. With "%1 - %2" and the values "a%2" and "b" the result is "a%2 - b", where
    // chained QString::arg calls could replace the "%2" that came in with the first value.
    QString saida;
    saida.reserve(modelo.size() + 256);
    for (qsizetype i = 0; i < modelo.size(); ++i) {
        const QChar c = modelo.at(i);
        // One digit is read, so "%10" means the first value followed by "0". A "%" at the end of
        // the template, "%0" and a number above valores.size() fall through and are copied as they
        // stand.
        if (c == QLatin1Char('%') && i + 1 < modelo.size() && modelo.at(i + 1).isDigit()) {
            const int n = modelo.at(i + 1).digitValue();
            if (n >= 1 && n <= valores.size()) {
                saida += valores.at(n - 1);
                ++i;
                continue;
            }
        }
        saida += c;
    }
    return saida;
}

// O diálogo da consulta: não fecha com a consulta no SPC, e pergunta antes de fechar com uma resposta
// que ainda não foi guardada (foi cobrada: sem ela, só outra consulta mostra o resultado)
class DialogoConsulta : public QDialog
{
public:
    using QDialog::QDialog;

    // True from the click on Consultar until the callback runs. It is never true together with
    // pendente: the callback clears it before trying to save, and a pending reply blocks a new
    // query.
    bool emCurso = false;
    bool pendente = false; // uma resposta ok que não foi guardada
    QString protocoloPendente;
    // Filled in by consultar once the label exists, which is why reject tests it for null. The
    // label belongs to the dialog.
    QLabel *status = nullptr;

    // Cancel, Esc and the window's close button all end here, so this one override guards each way
    // of dismissing the dialog. With a query running it explains and stays open; with an unsaved
    // reply it asks; otherwise it closes normally. A successful save leaves through accept
    // instead.
    void reject() override
    {
        // Checked first because closing now would lose a reply to a query that has already been
        // sent.
        if (emCurso) {
            if (status)
                status->setText(QStringLiteral("Consultando o SPC... (pode levar até um minuto)<br><b>Aguarde a resposta:</b> a "
                                               "consulta já foi enviada e não pode ser interrompida."));
            return;
        }
        if (pendente) {
            QMessageBox caixa(QMessageBox::Question, kTitulo,
                              QStringLiteral("A consulta foi feita (protocolo %1), mas ainda não está no histórico.\n\nFechar "
                                             "sem gravar? O resultado só poderá ser visto de novo com outra consulta, cobrada "
                                             "de novo pela CDL.")
                                  .arg(protocoloPendente),
                              QMessageBox::NoButton, this);
            OndrelTexto::prepararCaixa(&caixa);
            QPushButton *fechar = caixa.addButton(QStringLiteral("Fechar sem gravar"), QMessageBox::DestructiveRole);
            caixa.addButton(QStringLiteral("Voltar"), QMessageBox::RejectRole);
            caixa.exec();
            // Only the explicit "Fechar sem gravar" button lets the dialog close. Voltar, Esc or
            // closing the box itself gives another button or none, and the reply is kept.
            if (caixa.clickedButton() != fechar)
                return;
        }
        QDialog::reject();
    }
};

} // namespace

// Runs the whole query modally and returns the id given by gravar. Zero means that nothing was
// stored: the user cancelled, no attempt succeeded, or the dialog was closed without saving. Each
// failed query leaves the dialog open for another try, so one call may send several requests but
// stores at most one result.
qint64 consultar(QWidget *parent, const ConsultaCredito::Config &config, const Alvo &alvo,
                 const ConsultaCredito::Consulta &consulta, Gravar gravar)
{
    // A rede vive até depois do diálogo: é destruída por último
    auto rede = std::make_unique<QNetworkAccessManager>();
    // Shared with tentarGravar, which writes it. It lives outside the dialog's block so that the
    // value can still be read after the dialog is destroyed.
    auto id = std::make_shared<qint64>(0);
    const bool empresa = alvo.tipo == QLatin1String("J");
    const QString produto = empresa ? config.produtoPj : config.produtoPf;
    {
        // This inner block destroys the dialog before rede. From then on guarda is null, and the
        // lambdas that hold it return before touching a widget.
        DialogoConsulta dlg(parent);
        dlg.setWindowTitle(QStringLiteral("Consultar crédito no SPC"));
        auto *lay = new QVBoxLayout(&dlg);
        // The status label grows from nothing to several lines. With this constraint the dialog's
        // minimum size follows its content, so the window is enlarged instead of cutting the text.
        lay->setSizeConstraint(QLayout::SetMinimumSize);

        // Already HTML, so the name is escaped here and the piece goes into the template as it is.
        // A blank name leaves an empty string, and the whole line disappears, including its line
        // break.
        const QString pessoa = alvo.nome.trimmed().isEmpty()
                                   ? QString()
                                   : QStringLiteral("<b>Pessoa:</b> ") + esc(alvo.nome) + QStringLiteral("<br>");
        // Any value other than exactly "producao" gets the test text, the same rule that
        // enderecoDoAmbiente states for choosing the address.
        const QString custo = config.ambiente == QLatin1String("producao")
                                  ? QStringLiteral("<span style='color:%1'><b>Esta consulta é cobrada pela CDL.</b></span>").arg(kAmarelo)
                                  : QStringLiteral("Teste: sem custo, com dados de mentira.");
        auto *conferir = new QLabel(&dlg);
        conferir->setObjectName(QStringLiteral("conferir"));
        conferir->setTextFormat(Qt::RichText);
        conferir->setWordWrap(true);
        conferir->setMinimumWidth(460);
        // O código do produto pode vir da rede sem passar pelos validadores: vai escapado como o resto
        conferir->setText(preencher(QStringLiteral("<b>Conferir antes de consultar</b><br><br>%1<b>%2:</b> %3<br><b>Produto do "
                                                   "SPC:</b> %4<br><b>Operador:</b> %5<br><b>Ambiente:</b> %6<br><br>%7"),
                                    {pessoa, empresa ? QStringLiteral("CNPJ") : QStringLiteral("CPF"),
                                     esc(ConsultaCredito::documentoFormatado(alvo.documento)), esc(produto), esc(config.operador),
                                     esc(ConsultaCredito::nomeDoAmbiente(config.ambiente)), custo}));
        lay->addWidget(conferir);

        auto *form = new QFormLayout;
        auto *autorizou = new QCheckBox(QStringLiteral("A pessoa autorizou esta consulta"), &dlg);
        autorizou->setToolTip(QStringLiteral("Obrigatório (LGPD e regras do SPC): guarde a autorização assinada ou a mensagem"));
        form->addRow(autorizou);
        auto *data = new QDateEdit(QDate::currentDate(), &dlg);
        data->setObjectName(QStringLiteral("autorizouEm"));
        data->setCalendarPopup(true);
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // An authorization cannot be later than the query it allows, so today is the limit.
        data->setMaximumDate(QDate::currentDate());
        OndrelDatas::digitarComoData(data);
        form->addRow(QStringLiteral("Autorizou em:"), data);
        auto *como = new QComboBox(&dlg);
        como->setObjectName(QStringLiteral("como"));
        // The visible text is the second of the pair and the item's data is the first, the code.
        // The code is what goes into autorizacaoForma, so rewording a label does not affect stored
        // records.
        for (const auto &f : ConsultaCredito::formasDeAutorizacao())
            como->addItem(f.second, f.first);
        form->addRow(QStringLiteral("Como:"), como);
        auto *senha = new QLineEdit(&dlg);
        senha->setObjectName(QStringLiteral("senha"));
        senha->setEchoMode(QLineEdit::Password);
        senha->setToolTip(QStringLiteral("A senha de WebService do operador (não é a do site). Não fica gravada."));
        form->addRow(QStringLiteral("Senha de WebService:"), senha);
        lay->addLayout(form);

        auto *nota = new QLabel(QStringLiteral("🔒 A senha é usada só nesta consulta e apagada em seguida; não fica gravada."), &dlg);
        nota->setWordWrap(true);
        nota->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 4px; padding: 6px;").arg(kVerde));
        lay->addWidget(nota);

        auto *status = new QLabel(&dlg);
        status->setObjectName(QStringLiteral("status"));
        status->setTextFormat(Qt::RichText);
        status->setWordWrap(true);
        lay->addWidget(status);
        dlg.status = status;

        auto *botoes = new QDialogButtonBox(&dlg);
        QPushButton *consultarBt = botoes->addButton(QStringLiteral("Consultar"), QDialogButtonBox::AcceptRole);
        QPushButton *gravarDeNovo = botoes->addButton(QStringLiteral("Gravar no histórico"), QDialogButtonBox::ActionRole);
        gravarDeNovo->setToolTip(QStringLiteral("Tenta de novo guardar a resposta que já chegou, sem fazer outra consulta"));
        // Hidden until a save fails; tentarGravar shows it, and it stays visible because a pending
        // reply can only be saved or abandoned.
        gravarDeNovo->setVisible(false);
        botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
        lay->addWidget(botoes);
        // reject is virtual, so this connection reaches the override in DialogoConsulta and not
        // the plain QDialog version.
        QObject::connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);

        QPointer<DialogoConsulta> guarda(&dlg);
        // The single rule for the Consultar button: no query running, no unsaved reply,
        // authorization ticked and a password typed. It runs on each change of the box or the
        // password and again after each outcome. The password field stays editable during a query,
        // and the emCurso test is what keeps typing there from enabling the button.
        auto aplicarRegra = [guarda, consultarBt, autorizou, senha]() {
            if (!guarda)
                return;
            consultarBt->setEnabled(!guarda->emCurso && !guarda->pendente && autorizou->isChecked() && !senha->text().isEmpty());
        };
        aplicarRegra();
        QObject::connect(autorizou, &QCheckBox::toggled, &dlg, aplicarRegra);
        QObject::connect(senha, &QLineEdit::textChanged, &dlg, aplicarRegra);

        // A resposta guardada à espera de uma nova tentativa de gravar
        auto registroPendente = std::make_shared<ConsultaCredito::Consulta>();
        // Held by shared pointers because the reply callback fills them and a later click on
        // gravarDeNovo reads them, long after the callback has returned.
        auto respostaPendente = std::make_shared<QByteArray>();

        // Saves the reply kept in registroPendente and respostaPendente. It is called first by the
        // reply callback and then by each click on gravarDeNovo, and it never sends a new query.
        // The callback must therefore fill both holders before calling it.
        auto tentarGravar = [guarda, gravar, id, registroPendente, respostaPendente, gravarDeNovo, status, aplicarRegra]() {
            if (!guarda)
                return;
            QString motivo;
            // Zero is the failure signal. A missing gravar function counts as a failure too, with
            // an empty reason, so a reply that was paid for is not dropped silently.
            const qint64 novo = gravar ? gravar(*registroPendente, *respostaPendente, &motivo) : 0;
            *id = novo;
            if (novo != 0) {
                // Cleared before accept so that the dialog no longer counts as holding an unsaved
                // reply when it closes.
                guarda->pendente = false;
                respostaPendente->clear();
                guarda->accept();
                return;
            }
            // From here reject asks before closing and aplicarRegra keeps Consultar disabled, so
            // that the user is led to save this reply and not to pay for a second one. The
            // protocol is copied because reject has no access to registroPendente.
            guarda->pendente = true;
            guarda->protocoloPendente = registroPendente->protocolo;
            gravarDeNovo->setVisible(true);
            status->setText(QStringLiteral("<span style='color:%1'>A consulta foi feita, mas ainda não está no histórico.</span><br>"
                                           "Clique em <b>Gravar no histórico</b> para tentar de novo (sem outra consulta).")
                                .arg(kVermelho));
            aplicarRegra();
            OndrelTexto::erro(guarda, kTitulo,
                                  QStringLiteral("A consulta foi feita (protocolo ") + registroPendente->protocolo +
                                      QStringLiteral("), mas não foi possível gravar no histórico:\n") + motivo);
        };
        QObject::connect(gravarDeNovo, &QPushButton::clicked, &dlg, tentarGravar);

        // Captures the locals by reference, which holds because dlg.exec runs inside the same
        // block and the connection ends with dlg. The callback passed on below captures by value
        // instead, since it runs after this handler has returned.
        QObject::connect(consultarBt, &QPushButton::clicked, &dlg, [&, guarda]() {
            // Repeats the conditions at the moment of the click, so that one click cannot start a
            // second paid query while another is running or a reply is waiting to be saved.
            if (!consultarBt->isEnabled() || dlg.emCurso || dlg.pendente)
                return;
            // A data digitada que não é data (ou passa de hoje) é dita antes: nada sai, e a senha fica
            if (!OndrelDatas::conferirDatas(&dlg))
                return;
            // The field is emptied as soon as its content is in senhaBytes, so the password does
            // not stay on screen during the wait. After a failed query it has to be typed again,
            // as the error message says.
            QByteArray senhaBytes = senha->text().toUtf8();
            senha->clear();
            // Set before the request starts. If it were set afterwards, a callback that ran inside
            // the call would clear it too early and the dialog would remain stuck as busy.
            dlg.emCurso = true;
            consultarBt->setEnabled(false);
            autorizou->setEnabled(false);
            status->setText(QStringLiteral("Consultando o SPC... (pode levar até um minuto)"));

            // Starts from what the caller supplied and overwrites the fields that describe this
            // request, so the record matches what was actually asked. The date and the form of
            // authorization are read now: both fields stay editable during the wait, and later
            // changes do not reach the record.
            ConsultaCredito::Consulta preparado = consulta;
            preparado.documento = alvo.documento;
            preparado.tipo = alvo.tipo;
            preparado.produto = produto;
            preparado.ambiente = config.ambiente;
            preparado.autorizacaoData = data->date().toString(QStringLiteral("yyyy-MM-dd"));
            preparado.autorizacaoForma = como->currentData().toString();

            ConsultaCredito::consultar(
                rede.get(), config, alvo.tipo, alvo.documento, senhaBytes,
                [guarda, autorizou, status, config, preparado, registroPendente, respostaPendente, tentarGravar,
                 aplicarRegra](const ConsultaCredito::Resultado &r, const QByteArray &resposta) {
                    // The dialog may no longer exist when the reply arrives, and the widget
                    // pointers captured here would then be dangling. This test has to come before
                    // any use of them.
                    if (!guarda)
                        return;
                    // Cleared for success and failure alike, before anything else, because reject
                    // and aplicarRegra both depend on it.
                    guarda->emCurso = false;
                    autorizou->setEnabled(true);
                    if (!r.ok) {
                        // Escaping comes before the line breaks are turned into <br>; the other
                        // way round, the tags would be escaped and shown as text. With preencher,
                        // an error text that happens to contain "%3" is not replaced by the
                        // operator.
                        status->setText(preencher(QStringLiteral("<span style='color:%1'>❌ %2</span><br>Tentativa com o operador %3, "
                                                                 "no ambiente %4.<br>Digite a senha de novo para tentar outra vez."),
                                                  {kVermelho, esc(r.erro).replace(QLatin1Char('\n'), QStringLiteral("<br>")),
                                                   esc(config.operador),
                                                   config.ambiente == QLatin1String("producao") ? QStringLiteral("Produção")
                                                                                                : QStringLiteral("Treinamento")}));
                        // The password was cleared at the click, so this leaves Consultar disabled
                        // until a new one is typed.
                        aplicarRegra();
                        return;
                    }
                    ConsultaCredito::Consulta feito = preparado;
                    feito.protocolo = r.protocolo;
                    feito.restricao = r.restricao;
                    // The name supplied by the caller wins; the one in the reply fills in only
                    // when that is blank.
                    if (feito.nome.trimmed().isEmpty())
                        feito.nome = r.nome;
                    // The date in the reply is preferred and converted to local time: 13:20 UTC is
                    // stored as 10:20 on a machine at UTC-3. When the reply has no valid date, the
                    // computer's clock is used. The year-first format sorts correctly as plain
                    // text.
                    feito.consultadoEm = (r.data.isValid() ? r.data.toLocalTime() : QDateTime::currentDateTime())
                                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    *registroPendente = feito;
                    *respostaPendente = resposta;
                    status->clear();
                    tentarGravar();
                });
            // A cópia da senha já foi zerada pelo cliente; por garantia, nada sobra aqui
            senhaBytes.fill('\0');
            senhaBytes.clear();
        });

        dlg.exec();
    }
    rede.reset();
    // Still the initial zero unless a save succeeded, since a failed attempt also writes zero.
    return *id;
}

// Suggests a file name, removing the characters that Windows forbids in one. The date uses hyphens
// because slashes would be removed as well. For a person called "A/B: Ltda" the name part becomes
// "AB Ltda".
QString nomeDoPdf(const QString &nome, const QDate &hoje)
{
    QString n = preencher(QStringLiteral("Consulta SPC - %1 - %2.pdf"), {nome, hoje.toString(QStringLiteral("dd-MM-yyyy"))});
    n.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
    return n;
}

// Builds the whole PDF in memory and only then touches the disk, so a report that cannot be
// produced does not affect an existing file. Returns false with a reason in erro, which may be
// null. The reason completes a sentence begun by the caller, hence the lower-case start.
bool gravarPdf(const QString &caminho, const QString &html, QString *erro)
{
    QByteArray bytes;
    {
        // The inner block destroys the document, the writer and the buffer, in that order, before
        // bytes is examined, so the data is complete and nothing still points to it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setTitle(kTitulo);
        pdf.setCreator(ConsultaCredito::programa().nome);
        QTextDocument doc;
        doc.setHtml(html);
        doc.print(&pdf);
    }
    if (bytes.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("o relatório não pôde ser montado.");
        return false;
    }
    QSaveFile arquivo(caminho);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a full disk
    // or a short write leaves an earlier PDF intact. The conditions run from left to right and
    // stop at the first failure, so commit is not reached after an incomplete write.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.flush() || !arquivo.commit()) {
        if (erro)
            *erro = arquivo.errorString();
        // Comes after errorString has been read, so that the message describes the original
        // failure.
        arquivo.cancelWriting();
        return false;
    }
    return true;
}

// Reads the stored bytes again instead of keeping a finished report, so an old query is shown with
// the current parser and layout. A reply that can no longer be read gives a short notice and a
// disabled PDF button.
void mostrarResultado(QWidget *parent, const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, const QString &nome)
{
    // The HTTP status is not stored with the reply. Passing 200 fits because consultar hands over
    // raw bytes only when the result was ok.
    const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(200, resposta);
    const QString relatorio = ConsultaCredito::html(r, consulta, nome);

    QDialog janela(parent);
    janela.setWindowTitle(QStringLiteral("Consulta de crédito — ") + nome);
    janela.resize(760, 680);
    auto *lay = new QVBoxLayout(&janela);
    auto *leitor = new QTextBrowser(&janela);
    leitor->setObjectName(QStringLiteral("relatorio"));
    leitor->setReadOnly(true);
    leitor->setHtml(r.ok ? relatorio : QStringLiteral("<p>Não foi possível ler a resposta guardada.</p>"));
    lay->addWidget(leitor, 1);
    auto *botoes = new QDialogButtonBox(&janela);
    QPushButton *pdf = botoes->addButton(QStringLiteral("Salvar PDF..."), QDialogButtonBox::ActionRole);
    pdf->setEnabled(r.ok);
    botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    lay->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    // Copies the report and the name, so the PDF is printed from the same HTML that the window
    // shows.
    QObject::connect(pdf, &QPushButton::clicked, &janela, [&janela, relatorio, nome]() {
        const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString caminho = QFileDialog::getSaveFileName(&janela, QStringLiteral("Salvar a consulta"),
                                                             QDir(pasta).filePath(nomeDoPdf(nome, QDate::currentDate())),
                                                             QStringLiteral("PDF (*.pdf)"));
        // An empty path means that the user cancelled the file dialog, which is not an error.
        if (caminho.isEmpty())
            return;
        QString motivo;
        if (!gravarPdf(caminho, relatorio, &motivo)) {
            OndrelTexto::avisar(&janela, kTitulo, QStringLiteral("Não foi possível gravar o PDF: ") + motivo);
            return;
        }
        // Opens the file in the system's viewer. It is already saved by then, so a machine without
        // a PDF viewer still keeps the document.
        QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    });
    janela.exec();
}

// --- O bloco das configurações ------------------------------------------------------------------------

Configuracao::Configuracao(const Armazem &armazem, const QString &explicacao, QWidget *parent)
    : QWidget(parent)
    , m_armazem(armazem)
{
    // Creates the widgets, connects them and finally calls carregar, which fills the fields and
    // locks them. That order matters: filling a field fires textChanged, whose handlers use
    // m_produtos, m_salvar and the other fields, so they must all exist by then.
    auto *lay = new QVBoxLayout(this);
    auto *explica = new QLabel(explicacao, this);
    explica->setObjectName(QStringLiteral("explicacao"));
    explica->setTextFormat(Qt::RichText);
    explica->setWordWrap(true);
    lay->addWidget(explica);

    auto *nota = new QLabel(QStringLiteral("🔒 A senha de WebService é pedida a cada consulta e <b>nunca fica gravada</b>. O resultado "
                                           "não vai ao servidor da Ondrel."),
                            this);
    nota->setTextFormat(Qt::RichText);
    nota->setWordWrap(true);
    nota->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 4px; padding: 6px;").arg(kVerde));
    // The height in the size hint becomes the maximum, so spare vertical space does not stretch
    // the bordered box.
    nota->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    lay->addWidget(nota);

    auto *form = new QFormLayout;
    m_operador = new QLineEdit(this);
    m_operador->setObjectName(QStringLiteral("operador"));
    m_operador->setMaximumWidth(200);
    // The validators here and below restrict typing; text placed with setText is not checked by
    // them. None of them admits "|", which atualizarSalvar uses as a separator.
    m_operador->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]{0,30}")), m_operador));
    m_operador->setToolTip(QStringLiteral("O código do operador que a CDL liberou (só números, em geral)"));
    form->addRow(QStringLiteral("Código do operador:"), m_operador);
    m_produtoPf = new QLineEdit(this);
    m_produtoPf->setObjectName(QStringLiteral("produtoPf"));
    m_produtoPf->setMaximumWidth(100);
    m_produtoPf->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_produtoPf));
    m_produtoPf->setPlaceholderText(QStringLiteral("ex.: 325"));
    m_produtoPf->setToolTip(QStringLiteral("O código do produto do SPC para consultar CPF, o que a CDL liberou (no treinamento, 325 "
                                           "funciona)"));
    form->addRow(QStringLiteral("Produto para CPF:"), m_produtoPf);
    m_produtoPj = new QLineEdit(this);
    m_produtoPj->setObjectName(QStringLiteral("produtoPj"));
    m_produtoPj->setMaximumWidth(100);
    m_produtoPj->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_produtoPj));
    m_produtoPj->setPlaceholderText(QStringLiteral("ex.: 325"));
    m_produtoPj->setToolTip(QStringLiteral("O código do produto do SPC para consultar CNPJ (pode ser o mesmo do CPF)"));
    form->addRow(QStringLiteral("Produto para CNPJ:"), m_produtoPj);
    m_ambiente = new QComboBox(this);
    m_ambiente->setObjectName(QStringLiteral("ambiente"));
    // The item's data holds the code that is saved and compared, while the visible text comes from
    // nomeDoAmbiente. Production is added first, which makes it the fallback in carregar.
    m_ambiente->addItem(ConsultaCredito::nomeDoAmbiente(QStringLiteral("producao")), QStringLiteral("producao"));
    m_ambiente->addItem(ConsultaCredito::nomeDoAmbiente(QStringLiteral("treinamento")), QStringLiteral("treinamento"));
    m_ambiente->setToolTip(QStringLiteral("Treinamento: o ambiente de teste do SPC (o operador de teste é outro, pedido à CDL)"));
    form->addRow(QStringLiteral("Ambiente:"), m_ambiente);
    lay->addLayout(form);

    auto *linhaProdutos = new QHBoxLayout;
    m_produtos = new QPushButton(QStringLiteral("Ver os produtos liberados..."), this);
    m_produtos->setToolTip(QStringLiteral("Pergunta ao SPC quais produtos este operador pode usar (não é cobrado; o SPC só responde "
                                          "no ambiente de produção) e deixa escolher o de CPF e o de CNPJ"));
    linhaProdutos->addWidget(m_produtos);
    auto *usa = new QLabel(QStringLiteral("usa o operador e o ambiente escolhidos acima"), this);
    usa->setEnabled(false);
    linhaProdutos->addWidget(usa);
    linhaProdutos->addStretch();
    lay->addLayout(linhaProdutos);

    auto *linhaBotoes = new QHBoxLayout;
    m_alterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    linhaBotoes->addWidget(m_alterar);
    linhaBotoes->addWidget(m_cancelar);
    linhaBotoes->addWidget(m_salvar);
    linhaBotoes->addStretch();
    lay->addLayout(linhaBotoes);

    // The operator's code has two effects: without one there is nobody to ask about, so the
    // products button goes off, and like the other fields it decides whether there is something to
    // save.
    connect(m_operador, &QLineEdit::textChanged, this, [this]() {
        m_produtos->setEnabled(!m_pedindoProdutos && !m_operador->isReadOnly() && !m_operador->text().trimmed().isEmpty());
        atualizarSalvar();
    });
    connect(m_produtoPf, &QLineEdit::textChanged, this, &Configuracao::atualizarSalvar);
    connect(m_produtoPj, &QLineEdit::textChanged, this, &Configuracao::atualizarSalvar);
    connect(m_ambiente, &QComboBox::currentIndexChanged, this, &Configuracao::atualizarSalvar);
    connect(m_produtos, &QPushButton::clicked, this, &Configuracao::verProdutos);
    connect(m_alterar, &QPushButton::clicked, this, [this]() { travar(false); });
    // Cancelling is simply loading again: the stored values replace the edits and the fields are
    // locked.
    connect(m_cancelar, &QPushButton::clicked, this, &Configuracao::carregar);
    connect(m_salvar, &QPushButton::clicked, this, &Configuracao::salvar);

    carregar();
}

Configuracao::~Configuracao() = default;

// Puts the panel back to the stored configuration and locks it. It serves the constructor,
// Cancelar and a successful save. Without a config function the defaults apply: empty codes and
// production.
void Configuracao::carregar()
{
    const ConsultaCredito::Config c = m_armazem.config ? m_armazem.config() : ConsultaCredito::Config();
    m_operador->setText(c.operador);
    m_produtoPf->setText(c.produtoPf);
    m_produtoPj->setText(c.produtoPj);
    const int i = m_ambiente->findData(c.ambiente, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An unknown environment gives -1 and shows the first item. m_estadoSalvo below keeps the
    // stored text, so in that case the panel counts as changed and Salvar becomes available once
    // it is unlocked.
    m_ambiente->setCurrentIndex(i >= 0 ? i : 0);
    // Must use the same order and separator as atualizarSalvar, and must be set before travar,
    // which ends by comparing against it. The comparisons triggered by the setText calls above
    // still used the previous value and are corrected there.
    m_estadoSalvo = c.operador + QLatin1Char('|') + c.produtoPf + QLatin1Char('|') + c.produtoPj + QLatin1Char('|') + c.ambiente;
    travar(true);
}

// Switches between viewing, with Alterar visible, and editing, with Cancelar visible. The
// read-only flag of m_operador also serves as the record of the current state: the other methods
// ask isReadOnly to know whether the panel is locked.
void Configuracao::travar(bool trava)
{
    for (QLineEdit *e : {m_operador, m_produtoPf, m_produtoPj}) {
        e->setReadOnly(trava);
        e->setEnabled(!trava);
    }
    m_ambiente->setEnabled(!trava);
    // The request in progress is taken into account too, otherwise cancelling and unlocking again
    // during the wait would allow a second one.
    m_produtos->setEnabled(!m_pedindoProdutos && !trava && !m_operador->text().trimmed().isEmpty());
    m_alterar->setVisible(trava);
    // Sem a guarda do produto ninguém destrava (uma guarda esquecida não deixa todos alterarem)
    m_alterar->setEnabled(m_armazem.podeAlterar && m_armazem.podeAlterar());
    m_cancelar->setVisible(!trava);
    atualizarSalvar();
}

// Enables Salvar while the panel is unlocked and differs from what is stored. With
// "123|325|325|producao" stored, changing the CPF product to 326 gives "123|326|325|producao" and
// enables the button; typing 325 again disables it.
void Configuracao::atualizarSalvar()
{
    const QString atual = m_operador->text().trimmed() + QLatin1Char('|') + m_produtoPf->text().trimmed() + QLatin1Char('|') +
                          m_produtoPj->text().trimmed() + QLatin1Char('|') + m_ambiente->currentData().toString();
    m_salvar->setEnabled(!m_operador->isReadOnly() && atual != m_estadoSalvo);
}

// Validates, stores and, on success, loads again, so the fields show what the storage returns and
// not what was typed. On failure the panel stays unlocked with the typed text, ready for another
// attempt.
void Configuracao::salvar()
{
    ConsultaCredito::Config c;
    c.operador = m_operador->text().trimmed();
    c.produtoPf = m_produtoPf->text().trimmed();
    c.produtoPj = m_produtoPj->text().trimmed();
    c.ambiente = m_ambiente->currentData().toString();
    // Production needs the operator and both products, because consultar picks one or the other
    // according to the type of document. Training can be saved with blanks, so it can be filled in
    // step by step.
    if (c.ambiente == QLatin1String("producao") && (c.operador.isEmpty() || c.produtoPf.isEmpty() || c.produtoPj.isEmpty())) {
        OndrelTexto::avisar(this, kTitulo, QStringLiteral("Para usar a produção, preencha o código do operador e os dois produtos."));
        return;
    }
    QString erro;
    // A missing salvarConfig function takes the same path as a failed save, with an empty reason.
    if (m_armazem.salvarConfig && m_armazem.salvarConfig(c, &erro)) {
        carregar();
        return;
    }
    OndrelTexto::erro(this, kTitulo, QStringLiteral("Não foi possível salvar:\n") + erro);
}

// Asks for the list using the operator and environment on screen, saved or not, so a new operator
// can be tried before saving. The reply arrives later in the callback, which restores the button
// and then shows either the error or the list.
void Configuracao::verProdutos()
{
    ConsultaCredito::Config pedido;
    pedido.operador = m_operador->text().trimmed();
    pedido.ambiente = m_ambiente->currentData().toString();
    // The request carries no product codes, since finding them out is its purpose.
    pedido.produtoPf.clear();
    pedido.produtoPj.clear();
    // O operador é o da configuração: no rótulo, como texto
    QInputDialog pedirSenha(this);
    pedirSenha.setWindowTitle(QStringLiteral("Produtos liberados"));
    pedirSenha.setLabelText(QStringLiteral("Senha de WebService do operador %1 (não fica gravada):").arg(pedido.operador));
    pedirSenha.setTextEchoMode(QLineEdit::Password);
    OndrelTexto::prepararDialogo(&pedirSenha);
    const bool ok = pedirSenha.exec() == QDialog::Accepted;
    const QString senha = ok ? pedirSenha.textValue() : QString();
    // Cancelling or leaving the password blank sends nothing and leaves the panel as it was.
    if (!ok || senha.isEmpty())
        return;
    QByteArray senhaBytes = senha.toUtf8();
    // Besides disabling the button here, the flag stops travar and the textChanged handler from
    // enabling it again while the request is running.
    m_pedindoProdutos = true;
    m_produtos->setEnabled(false);
    m_produtos->setText(QStringLiteral("Perguntando ao SPC..."));
    // A child of the panel, so it goes away with the panel if that is destroyed during the wait.
    auto *rede = new QNetworkAccessManager(this);
    QPointer<Configuracao> guarda(this);
    ConsultaCredito::listarProdutos(rede, pedido, senhaBytes, [guarda, rede](const QList<ConsultaCredito::Produto> &produtos, const QString &erro) {
        // deleteLater, because this callback may be running on behalf of a reply that belongs to
        // rede, and destroying it on the spot would pull that reply away in the middle of its
        // work. Using rede before testing guarda relies on the header's promise that the callback
        // never runs once the network object is gone.
        rede->deleteLater();
        if (!guarda)
            return;
        Configuracao *w = guarda.data();
        w->m_pedindoProdutos = false;
        w->m_produtos->setText(QStringLiteral("Ver os produtos liberados..."));
        // The user may have pressed Cancelar during the wait, so a locked panel keeps the button
        // disabled.
        w->m_produtos->setEnabled(!w->m_operador->isReadOnly());
        if (!erro.isEmpty()) {
            const bool producao = w->m_ambiente->currentData().toString() == QLatin1String("producao");
            OndrelTexto::avisar(w, QStringLiteral("Produtos liberados"),
                                 erro + preencher(QStringLiteral("\n\nTentativa com o operador %1, no ambiente %2."),
                                                  {w->m_operador->text().trimmed(),
                                                   producao ? QStringLiteral("Produção")
                                                            : QStringLiteral("Treinamento (o operador de produção não funciona aqui)")}));
            return;
        }
        w->abrirListaDeProdutos(produtos);
    });
    senhaBytes.fill('\0');
    senhaBytes.clear();
}

// Lets the user copy a product code into the CPF or CNPJ field. Nothing is stored here: the choice
// only changes the fields, and Salvar still has to be pressed. The window stays open after a
// choice, so both products can be set in one visit.
void Configuracao::abrirListaDeProdutos(const QList<ConsultaCredito::Produto> &produtos)
{
    QDialog janela(this);
    janela.setWindowTitle(QStringLiteral("Produtos liberados para o operador"));
    janela.resize(520, 480);
    auto *lay = new QVBoxLayout(&janela);
    auto *explica = new QLabel(QStringLiteral("Escolha na lista e clique em \"Usar para CPF\" ou \"Usar para CNPJ\". O preço de cada um é "
                                              "informado pela CDL."),
                               &janela);
    explica->setWordWrap(true);
    lay->addWidget(explica);
    auto *tabela = new QTableWidget(int(produtos.size()), 2, &janela);
    tabela->setObjectName(QStringLiteral("produtos"));
    tabela->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto")});
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->setVisible(false);
    tabela->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < produtos.size(); ++i) {
        tabela->setItem(i, 0, new QTableWidgetItem(produtos.at(i).codigo));
        tabela->setItem(i, 1, new QTableWidgetItem(produtos.at(i).nome));
    }
    // Done after the rows are filled, because the width is measured from their content; the name
    // column takes the rest.
    tabela->resizeColumnToContents(0);
    lay->addWidget(tabela, 1);
    auto *botoes = new QDialogButtonBox(&janela);
    QPushButton *usarPf = botoes->addButton(QStringLiteral("Usar para CPF"), QDialogButtonBox::ActionRole);
    QPushButton *usarPj = botoes->addButton(QStringLiteral("Usar para CNPJ"), QDialogButtonBox::ActionRole);
    botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    lay->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    // Asked once, when the window opens, and then reused for each selection. Without the function
    // the answer is no, as in travar.
    const bool pode = m_armazem.podeAlterar && m_armazem.podeAlterar();
    usarPf->setEnabled(false);
    usarPj->setEnabled(false);
    // Both buttons need a current row as well as permission, so they start disabled and wait for
    // the first selection.
    connect(tabela, &QTableWidget::itemSelectionChanged, &janela, [tabela, usarPf, usarPj, pode]() {
        const bool linha = tabela->currentRow() >= 0;
        usarPf->setEnabled(pode && linha);
        usarPj->setEnabled(pode && linha);
    });
    auto usar = [this, tabela](QLineEdit *campo) {
        const int r = tabela->currentRow();
        // Covers the cases without a current row or without a code cell, where there is nothing to
        // copy.
        if (r < 0 || !tabela->item(r, 0))
            return;
        // The panel may have been locked again while the request was running. It is unlocked so
        // that the chosen code can be seen as an edit and saved; the buttons that lead here are
        // already disabled for those without permission.
        if (m_operador->isReadOnly())
            travar(false);
        // Fires textChanged, so atualizarSalvar runs and Salvar reflects the new code. The code is
        // placed as the bureau sent it, without passing through the field's validator.
        campo->setText(tabela->item(r, 0)->text());
    };
    connect(usarPf, &QPushButton::clicked, &janela, [usar, this]() { usar(m_produtoPf); });
    connect(usarPj, &QPushButton::clicked, &janela, [usar, this]() { usar(m_produtoPj); });
    janela.exec();
}

} // namespace ConsultaCreditoTelas

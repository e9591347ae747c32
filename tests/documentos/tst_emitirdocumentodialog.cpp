/*
 * Drives the dialog that issues a document the way a user would: it finds widgets by object name
 * or caption, clicks them, and compares texts, button states and the bytes handed over. A test
 * loads three models into the test database, opens the dialog with a fake keeper or with none, and
 * reads what the keeper recorded. The product configuration, the list of value requests and the
 * handler for file links are process-wide, so init and cleanup reset them around each test.
 * Answers to modal boxes are scheduled before the click that opens them, because that click does
 * not return until the box is closed.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/documentos/EmitirDocumentoDialog.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comum/documentos/ModelosDocumentoDialog.h"

#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <memory>

#include <csignal>
#include <sys/resource.h>

using namespace Interacao;

// Faz as vezes do visualizador de PDF do desktop: só anota o que pediram para abrir
class VisualizadorFalso : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> abertos;
public slots:
    // QDesktopServices finds this slot by the name "abrir" given to setUrlHandler, so renaming it
    // or changing its QUrl parameter breaks the link at run time, not at compile time.
    void abrir(const QUrl &url) { abertos << url; }
};

namespace {

// One call to the keeper: the file name the dialog proposed and the PDF bytes that came with it.
struct Guardado
{
    QString nome;
    QByteArray pdf;
};

// Quem guarda, de mentira: anota cada chamada e recusa quando mandado
struct GuardaFalsa
{
    // Refused calls are recorded too, so the size counts attempts: one accepted and one refused
    // call leave 2 entries.
    QList<Guardado> chamadas;
    // Both the switch and the message: empty accepts the document, and other text refuses it and
    // is handed back as the reason.
    QString recusarCom;

    // The returned function holds a pointer to this object, so the GuardaFalsa must outlive the
    // dialog. The tests declare guarda before d, and locals are destroyed in reverse order.
    EmitirDocumentoDialog::Guardar funcao()
    {
        return [this](const QString &nome, const QByteArray &pdf, QString *erro) {
            chamadas << Guardado{nome, pdf};
            if (recusarCom.isEmpty())
                return true;
            // The error pointer is optional, as in the functions of ModelosDocumento; the refusal
            // is still reported by the false result.
            if (erro)
                *erro = recusarCom;
            return false;
        };
    }
};

// Each (context, id) pair for which the dialog asked values, in order. It is global because the
// lambda in produtoDeTeste writes to it while the tests read it; init empties it.
QList<QPair<QString, int>> g_pedidosDeValores;

// The values have traps on purpose: "nome" comes with blanks around it, to show that they are
// trimmed, and "referencia" is absent, so a model using it gets the [preencher] mark.
ModelosDocumento::Produto produtoDeTeste()
{
    ModelosDocumento::Produto p;
    p.nome = QStringLiteral("Teste");
    p.contextos = {QStringLiteral("contrato"), QStringLiteral("pessoa")};
    p.nomeDoContexto = [](const QString &c) {
        if (c == QLatin1String("contrato"))
            return QStringLiteral("Contrato");
        if (c == QLatin1String("pessoa"))
            return QStringLiteral("Pessoa");
        return c;
    };
    // Returns the same values for whatever id it gets; the id matters only in the recorded
    // request, where a test can check that 42 reached this point.
    p.valores = [](const QString &contexto, int id) {
        g_pedidosDeValores << qMakePair(contexto, id);
        return QMap<QString, QString>{{QStringLiteral("nome"), QStringLiteral("  Ana Souza ")},
                                      {QStringLiteral("valor"), QStringLiteral("1.500,00")}};
    };
    return p;
}

// Dois modelos de pessoa (a Declaração tem todos os campos; ao Recibo falta a referência) e um de venda
void modelos()
{
    // The ids are fixed because tests rely on them: 3 is expected as the item data of Declaração,
    // and "id = 5" deletes Recibo. The venda model must never show up in a dialog opened for
    // pessoa.
    BancoTeste::exec(QStringLiteral(
        "INSERT INTO documento_modelos (id, nome, contexto, html) VALUES "
        "(5, 'Recibo', 'pessoa', '<p>Recebi de {nome} o valor de R$ {valor}, referente a {referencia}.</p>'), "
        "(3, 'Declaração', 'pessoa', '<p>Declaro que <b>{nome}</b> mora aqui.</p>'), "
        "(8, 'Proposta', 'venda', '<p>Proposta de {nome}</p>')"));
}

// Same format as the date at the end of the proposed name, so 5 January 2026 gives "Recibo - Ana -
// 05-01-2026.pdf".
QString hoje() { return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")); }

// Aborts the whole run when the button is missing. QVERIFY cannot be used here, since it expands
// to a return without a value and this function returns a pointer.
QPushButton *bt(QWidget *d, const char *texto)
{
    auto *b = qobject_cast<QPushButton *>(botao(d, QString::fromUtf8(texto)));
    if (!b)
        qFatal("botão %s não achado", texto);
    return b;
}
// These three lookups depend on the object names "modelo", "texto" and "situacao" set inside the
// dialog; renaming one there makes findChild return null here.
QComboBox *combo(QWidget *d) { return d->findChild<QComboBox *>(QStringLiteral("modelo")); }
QTextEdit *texto(QWidget *d) { return d->findChild<QTextEdit *>(QStringLiteral("texto")); }
QString situacao(QWidget *d) { return d->findChild<QLabel *>(QStringLiteral("situacao"))->text(); }

// Edits through a cursor at the end, as typing would, so the filled-in text and its formatting
// stay and the new text is added after them.
void acrescentar(QTextEdit *t, const QString &s)
{
    QTextCursor c = t->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(s);
    t->setTextCursor(c);
}

// Responde o diálogo de salvar com o caminho dado (vazio = cancela); devolve o título e o nome proposto
void responderSalvar(const QString &caminho, QString *titulo, QString *proposto)
{
    // Copies the path and the two pointers, because the lambda runs after this function has
    // returned. The strings behind titulo and proposto must therefore live until the dialog has
    // been answered.
    quandoModal<QFileDialog>([=](QFileDialog *fd) {
        // "fileNameEdit" is the name Qt gives the name field of its own file dialog; a native
        // dialog of the desktop would not have this child.
        auto *campo = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        *titulo = fd->windowTitle();
        *proposto = campo ? campo->text() : QString();
        // Title and proposed name were already copied above, so a cancelled dialog can still be
        // checked for them.
        if (caminho.isEmpty()) {
            fd->reject();
            return;
        }
        // selectFile não escreve o nome quando o campo já tem o foco: escreve direto no campo
        campo->setText(caminho);
        // QFileDialog makes accept protected while QDialog has it public. The cast only gets past
        // that access rule: the call is virtual, so the QFileDialog version still runs.
        static_cast<QDialog *>(fd)->accept();
    });
}

// A file that cannot be opened reads as empty, so comparing the result with a non-empty PDF also
// proves that the file exists.
QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// O PDF sai do motor; sem ele estas emissões não têm o que guardar
#define EXIGIR_PDF()                                                                                                   \
    do {                                                                                                               \
        if (ModelosDocumento::gerarPdf(QStringLiteral("<p>x</p>")).isEmpty())                                          \
            QFAIL("o motor não fez PDF neste ambiente");                                                               \
    } while (false)

// Qt Test runs init and cleanup around each test function, and around each data row when there are
// rows. Functions ending in _data supply the rows of the test with the same name.
class TstEmitirDocumentoDialog : public QObject
{
    Q_OBJECT

    // Fica registrado como o que abre arquivos enquanto o teste roda (o cleanup o tira)
    VisualizadorFalso visualizador;

    // Uses show instead of exec, so control returns at once and the test can click on the open
    // dialog. A null guarda passes an empty function, which is the case of nobody keeping the
    // document. "em Documentos" is the phrase that later appears in the tooltip and in the status
    // line.
    std::unique_ptr<EmitirDocumentoDialog> abrir(const QString &contexto, const QString &titulo, GuardaFalsa *guarda,
                                                 int id = 42)
    {
        auto d = std::make_unique<EmitirDocumentoDialog>(contexto, id, titulo,
                                                         guarda ? guarda->funcao() : EmitirDocumentoDialog::Guardar(),
                                                         QStringLiteral("em Documentos"));
        d->show();
        return d;
    }

private slots:
    // The product has to be configured before a dialog is created, since the dialog asks it for
    // values as soon as a model is selected.
    void init()
    {
        ModelosDocumento::configurar(produtoDeTeste());
        g_pedidosDeValores.clear();
        visualizador.abertos.clear();
    }
    // Qt Test calls this even when a check has failed halfway, so a failing test does not leave
    // its handler or its product to the next one.
    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ModelosDocumento::configurar(ModelosDocumento::Produto{});
    }

    // Sem modelo do contexto não há o que gerar, e o texto diz como criar um
    void contextoSemModelos()
    {
        // Declared before the dialog in each test, so that the database is still there when the
        // dialog is destroyed.
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        // modelos() has entries for pessoa and venda but none for contrato, which makes this list
        // empty.
        auto d = abrir(QStringLiteral("contrato"), QStringLiteral("Apto 101 - Ana"), &guarda);
        QCOMPARE(d->windowTitle(), QStringLiteral("Emitir documento — Apto 101 - Ana"));
        QCOMPARE(combo(d.get())->count(), 0);
        QVERIFY(!bt(d.get(), "Gerar PDF")->isEnabled());
        QVERIFY(!bt(d.get(), "Abrir PDF")->isEnabled());
        QVERIFY(!bt(d.get(), "Salvar cópia...")->isEnabled());
        QCOMPARE(texto(d.get())->toPlainText(),
                 QStringLiteral("Nenhum modelo de documento de contrato. Use \"Editar modelos...\" para criar um."));
        // With no model selected there is nothing to fill in, so the product is not asked for
        // values.
        QVERIFY(g_pedidosDeValores.isEmpty());
        QCOMPARE(bt(d.get(), "Gerar PDF")->toolTip(), QStringLiteral("Gera o PDF e guarda em Documentos"));

        clicar(bt(d.get(), "Fechar"));
        // Closing counts as Accepted even though no document was issued; the keeper's record, not
        // the result code, tells whether something was kept.
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(guarda.chamadas.isEmpty());
    }

    // Os modelos do contexto por nome; o escolhido vem preenchido com os valores do registro
    void modeloPreenchidoComOsValores()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), nullptr, 42);
        QComboBox *c = combo(d.get());
        QCOMPARE(c->count(), 2);
        QCOMPARE(c->itemText(0), QStringLiteral("Declaração"));
        // The item carries the model's id from the table, which is 3 here, not its position in the
        // list.
        QCOMPARE(c->itemData(0).toInt(), 3);
        QCOMPARE(c->itemText(1), QStringLiteral("Recibo"));
        QCOMPARE(c->currentIndex(), 0);
        QVERIFY(bt(d.get(), "Gerar PDF")->isEnabled());
        QCOMPARE(texto(d.get())->toPlainText(), QStringLiteral("Declaro que Ana Souza mora aqui."));
        // toPlainText drops formatting, so the bold of <b>{nome}</b> is checked in the HTML, where
        // Qt writes it as a font-weight.
        QVERIFY(texto(d.get())->toHtml().contains(QLatin1String("font-weight")));
        // Exactly one request on opening, for the context and id given to the dialog.
        QCOMPARE(g_pedidosDeValores, (QList<QPair<QString, int>>{{QStringLiteral("pessoa"), 42}}));

        c->setCurrentIndex(1);
        // {referencia} has no entry among the values, so the mark takes its place, while {nome}
        // and {valor} are filled in.
        QCOMPARE(texto(d.get())->toPlainText(),
                 QStringLiteral("Recebi de Ana Souza o valor de R$ 1.500,00, referente a [preencher]."));
        // Choosing another model asks for the values again instead of reusing the earlier ones.
        QCOMPARE(g_pedidosDeValores.size(), 2);
    }

    // Com "[preencher" no texto pergunta antes; Não não faz PDF nem chama quem guarda
    void marcaAPreencherPergunta_data()
    {
        QTest::addColumn<int>("modelo");
        QTest::addColumn<QString>("digitado");
        // Index 1 is Recibo, which already has the mark because of {referencia}. Index 0 is
        // Declaração, which is complete, so there the typed text alone triggers the question. It
        // lacks the closing bracket, so the opening part is enough.
        QTest::newRow("campo sem valor") << 1 << QString();
        QTest::newRow("marca digitada") << 0 << QStringLiteral(" [preencher");
    }
    void marcaAPreencherPergunta()
    {
        QFETCH(int, modelo);
        QFETCH(QString, digitado);
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        combo(d.get())->setCurrentIndex(modelo);
        if (!digitado.isEmpty())
            acrescentar(texto(d.get()), digitado);
        // Taken after the typing, so the comparison at the end shows that answering No keeps the
        // user's edits too.
        const QString antes = texto(d.get())->toPlainText();

        CaixaLida lida;
        // Scheduled before the click: the question blocks inside the click, so a line after it
        // would never get the chance to answer.
        responderCaixa(QStringLiteral("No"), &lida);
        clicar(bt(d.get(), "Gerar PDF"));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Campos em branco"));
        QCOMPARE(lida.texto, QStringLiteral("Ainda há informações a preencher ([preencher]) no documento.\n\nGerar assim mesmo?"));
        QVERIFY(guarda.chamadas.isEmpty());
        QVERIFY(!bt(d.get(), "Abrir PDF")->isEnabled());
        QVERIFY(situacao(d.get()).isEmpty());
        QCOMPARE(texto(d.get())->toPlainText(), antes);
    }

    // Só a marca exata pergunta; Sim gera assim mesmo
    void soAMarcaExataPergunta()
    {
        // The macro's QFAIL returns from the function in which it stands, so it has to be used
        // directly in the test body and not inside a helper.
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        // Sem pergunta: uma caixa que aparecesse travaria o clique até o vigia das modais
        acrescentar(texto(d.get()), QStringLiteral(" [Preencher]"));
        // "[Preencher]" with a capital P passes without a question, which shows that the search is
        // case-sensitive.
        clicar(bt(d.get(), "Gerar PDF"));
        QCOMPARE(guarda.chamadas.size(), 1);

        // Selecting Recibo replaces the edited text with a freshly filled model, and that one has
        // the real mark.
        combo(d.get())->setCurrentIndex(1);
        CaixaLida lida;
        responderCaixa(QStringLiteral("Yes"), &lida);
        clicar(bt(d.get(), "Gerar PDF"));
        QCOMPARE(lida.titulo, QStringLiteral("Campos em branco"));
        QCOMPARE(guarda.chamadas.size(), 2);
        QCOMPARE(guarda.chamadas.at(1).nome, QStringLiteral("Recibo - Ana - %1.pdf").arg(hoje()));
    }

    // Cada clique guarda mais um documento, com o mesmo nome no mesmo dia
    void doisPdfsNoMesmoDia()
    {
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana Souza"), &guarda);
        clicar(bt(d.get(), "Gerar PDF"));
        clicar(bt(d.get(), "Gerar PDF"));
        QCOMPARE(guarda.chamadas.size(), 2);
        const QString nome = QStringLiteral("Declaração - Ana Souza - %1.pdf").arg(hoje());
        QCOMPARE(guarda.chamadas.at(0).nome, nome);
        QCOMPARE(guarda.chamadas.at(1).nome, nome);
        // Checks the signature, so an empty or wrong buffer would not pass as a document that was
        // kept.
        QVERIFY(guarda.chamadas.at(0).pdf.startsWith("%PDF"));
        QCOMPARE(situacao(d.get()), QStringLiteral("✅ PDF gerado e guardado em Documentos: ") + nome);
        QVERIFY(bt(d.get(), "Abrir PDF")->isEnabled());
        QVERIFY(bt(d.get(), "Salvar cópia...")->isEnabled());
    }

    // O título entra no nome do arquivo sem o que nome de arquivo não aceita
    void nomeDoArquivoSeguro_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("nome");
        // Forbidden characters are removed, not replaced: "1/2:" becomes "12". In the next row the
        // removed bar leaves two blanks side by side, and these shrink to one.
        QTest::newRow("barras e dois-pontos") << QStringLiteral("Apto 1/2: Bloco\\B") << QStringLiteral("Apto 12 BlocoB");
        QTest::newRow("aspas e sinais") << QStringLiteral("\"Ana\" <sócia> | *nova*?") << QStringLiteral("Ana sócia nova");
        QTest::newRow("espaços") << QStringLiteral("  Ana    Souza  ") << QStringLiteral("Ana Souza");
    }
    void nomeDoArquivoSeguro()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, nome);
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), titulo, &guarda);
        // The window title keeps the text exactly as given; the cleaning applies to the file name
        // alone.
        QCOMPARE(d->windowTitle(), QStringLiteral("Emitir documento — ") + titulo);
        clicar(bt(d.get(), "Gerar PDF"));
        QCOMPARE(guarda.chamadas.size(), 1);
        QCOMPARE(guarda.chamadas.at(0).nome, QStringLiteral("Declaração - %1 - %2.pdf").arg(nome, hoje()));
    }

    // Sem quem guarde, o documento conta como guardado
    void semQuemGuardeContaComoGuardado()
    {
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), nullptr);
        clicar(bt(d.get(), "Gerar PDF"));
        QCOMPARE(situacao(d.get()),
                 QStringLiteral("✅ PDF gerado e guardado em Documentos: Declaração - Ana - %1.pdf").arg(hoje()));
        QVERIFY(bt(d.get(), "Abrir PDF")->isEnabled());
    }

    // Quem guarda recusou: a razão aparece e o PDF anterior (se havia) continua o último
    void guardarQueFalha_data()
    {
        QTest::addColumn<bool>("comAnterior");
        QTest::newRow("primeiro") << false;
        QTest::newRow("depois de um guardado") << true;
    }
    void guardarQueFalha()
    {
        QFETCH(bool, comAnterior);
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        if (comAnterior)
            clicar(bt(d.get(), "Gerar PDF"));
        // Taken before the refused attempt. The status line must come out of it unchanged, whether
        // or not a document was kept earlier.
        const QString situacaoAntes = situacao(d.get());

        // The extra sentence makes the second PDF differ from the first, so the copy saved below
        // reveals which of the two the dialog still holds.
        acrescentar(texto(d.get()), QStringLiteral(" Outra versão."));
        // Set only now, so the earlier click of the second row was accepted and this one is
        // refused.
        guarda.recusarCom = QStringLiteral("database is locked");
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        clicar(bt(d.get(), "Gerar PDF"));
        QCOMPARE(lida.titulo, QStringLiteral("Documento"));
        QCOMPARE(lida.texto, QStringLiteral("O PDF foi gerado, mas não foi possível guardar:\ndatabase is locked"));
        QCOMPARE(guarda.chamadas.size(), comAnterior ? 2 : 1);
        QCOMPARE(situacao(d.get()), situacaoAntes);
        QCOMPARE(bt(d.get(), "Abrir PDF")->isEnabled(), comAnterior);
        QCOMPARE(bt(d.get(), "Salvar cópia...")->isEnabled(), comAnterior);
        // In the first row nothing was ever kept, so the copy button is disabled and there is
        // nothing more to compare.
        if (!comAnterior)
            return;

        // A cópia é a do PDF guardado, não a do recusado
        QVERIFY(guarda.chamadas.at(0).pdf != guarda.chamadas.at(1).pdf);
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(QStringLiteral("copia.pdf"));
        QString titulo, proposto;
        responderSalvar(destino, &titulo, &proposto);
        clicar(bt(d.get(), "Salvar cópia..."));
        QCOMPARE(conteudo(destino), guarda.chamadas.at(0).pdf);
    }

    // Outro modelo esquece o PDF feito
    void outroModeloEsqueceOPdf()
    {
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        clicar(bt(d.get(), "Gerar PDF"));
        QVERIFY(bt(d.get(), "Abrir PDF")->isEnabled());

        // Mexer no texto não muda nada: o PDF guardado continua o que se abre e se copia
        acrescentar(texto(d.get()), QStringLiteral(" Mais."));
        QVERIFY(bt(d.get(), "Abrir PDF")->isEnabled());

        combo(d.get())->setCurrentIndex(1);
        QVERIFY(!bt(d.get(), "Abrir PDF")->isEnabled());
        QVERIFY(!bt(d.get(), "Salvar cópia...")->isEnabled());
        // Forgetting the PDF affects opening and copying; the new model can be issued straight
        // away.
        QVERIFY(bt(d.get(), "Gerar PDF")->isEnabled());
        QVERIFY(situacao(d.get()).isEmpty());
    }

    // A cópia vai para onde o usuário escolheu, com os bytes do PDF guardado
    void salvarCopia()
    {
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        clicar(bt(d.get(), "Gerar PDF"));
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(QStringLiteral("minha cópia.pdf"));
        QString titulo, proposto;
        responderSalvar(destino, &titulo, &proposto);
        clicar(bt(d.get(), "Salvar cópia..."));
        QCOMPARE(titulo, QStringLiteral("Salvar cópia do PDF"));
        // The save dialog proposes the same name that the keeper received, not a second one built
        // at that moment.
        QCOMPARE(proposto, guarda.chamadas.at(0).nome);
        QCOMPARE(conteudo(destino), guarda.chamadas.at(0).pdf);
        QCOMPARE(situacao(d.get()), QStringLiteral("✅ Cópia salva em: ") + destino);
        // Saving a copy writes the bytes already held and does not call the keeper again.
        QCOMPARE(guarda.chamadas.size(), 1);
    }

    // Uma cópia que não coube toda no disco é dita, não dada por salva
    void copiaQueNaoCabe()
    {
        EXIGIR_PDF();
        // /dev/full opens normally and fails on writing as a full disk does. Its absence makes the
        // test fail instead of being skipped.
        QVERIFY2(QFileInfo::exists(QStringLiteral("/dev/full")), "falta o /dev/full (o disco cheio de mentira do Linux)");
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        clicar(bt(d.get(), "Gerar PDF"));
        const QString antes = situacao(d.get());

        CaixaLida falha;
        // Three boxes follow one another: file dialog, overwrite question, failure message. Each
        // handler prepares the answer to the next box before it closes its own. Capturing falha by
        // reference works because the click on the copy button blocks until the last box is gone.
        quandoModal<QFileDialog>([&falha](QFileDialog *fd) {
            // O arquivo já existe: confirma a troca e espera a caixa da falha
            quandoModal<QMessageBox>([&falha](QMessageBox *troca) {
                responderCaixa(QStringLiteral("OK"), &falha);
                // Looks for the button by role, not by caption, so the test does not depend on the
                // language of the box.
                for (QAbstractButton *b : troca->buttons())
                    if (troca->buttonRole(b) == QMessageBox::YesRole) {
                        b->click();
                        return;
                    }
                // If there is no Yes button the question is still closed, so the click can end and
                // the checks below report the failure.
                troca->reject();
            });
            fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("/dev/full"));
            static_cast<QDialog *>(fd)->accept();
        });
        clicar(bt(d.get(), "Salvar cópia..."));
        QVERIFY(falha.apareceu);
        QCOMPARE(falha.titulo, QStringLiteral("Documento"));
        QVERIFY2(falha.texto.startsWith(QStringLiteral("Não foi possível salvar o arquivo:\n")), qPrintable(falha.texto));
        // The message must go on after the fixed prefix, that is, it must give a reason.
        QVERIFY2(falha.texto.size() > QStringLiteral("Não foi possível salvar o arquivo:\n").size(), qPrintable(falha.texto));
        QCOMPARE(situacao(d.get()), antes);
    }

    // A gravação da cópia que para no meio (aqui, o limite de tamanho de arquivo do processo) não
    // deixa cortado o arquivo que já existia com aquele nome, nem um temporário ao lado
    void copiaQueParaNoMeioNaoCortaOQueExistia()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        QVERIFY2(!ModelosDocumento::gerarPdf(QStringLiteral("<p>x</p>")).isEmpty(), "o motor de PDF não gerou nada");
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        clicar(bt(d.get(), "Gerar PDF"));
        QCOMPARE(guarda.chamadas.size(), 1);
        const QByteArray pdf = guarda.chamadas.at(0).pdf;
        // The PDF must be clearly larger than the 2048 bytes allowed below, otherwise the copy
        // would fit and nothing would be interrupted.
        QVERIFY2(pdf.size() > 4096, qPrintable(QString::number(pdf.size())));
        const QString antes = situacao(d.get());

        QTemporaryDir pasta;
        const QString destino = pasta.filePath(QStringLiteral("contrato.pdf"));
        // A 40-byte sentence repeated 20 times gives 800 bytes. That is under the limit and
        // differs from the start of any PDF, so a truncated or partly replaced file would be
        // noticed.
        const QByteArray velho = QByteArray("o contrato assinado que já estava aqui ").repeated(20);
        {
            // The inner block closes the file, which flushes it to disk before the dialog works on
            // the same path.
            QFile f(destino);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(velho), velho.size());
        }
        CaixaLida falha;
        // Lowers the file size limit just before the dialog is accepted. The signal must be
        // ignored first: by default SIGXFSZ ends the process, and when ignored the write simply
        // fails with an error the dialog can show.
        quandoModal<QFileDialog>([&falha, destino](QFileDialog *fd) {
            responderCaixa(QStringLiteral("OK"), &falha);
            // Removes the overwrite question, so the failure message is the next box to appear and
            // the answer scheduled above goes to it.
            fd->setOption(QFileDialog::DontConfirmOverwrite);
            fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(destino);
            // A partir daqui nenhum arquivo do processo passa de 2 KiB (o PDF tem mais)
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limite{};
            getrlimit(RLIMIT_FSIZE, &limite);
            rlimit curto = limite;
            // Lowers only the soft limit. The hard limit stays, which is what allows an ordinary
            // process to raise the soft one again afterwards.
            curto.rlim_cur = 2048;
            setrlimit(RLIMIT_FSIZE, &curto);
            static_cast<QDialog *>(fd)->accept();
            // Restores the limit when the event loop next runs. Doing it right after accept could
            // lift the limit before the copy is written, as accept may merely close the dialog.
            QTimer::singleShot(0, [limite] { setrlimit(RLIMIT_FSIZE, &limite); });
        });
        clicar(bt(d.get(), "Salvar cópia..."));
        QVERIFY(falha.apareceu);
        QCOMPARE(falha.titulo, QStringLiteral("Documento"));
        QVERIFY2(falha.texto.startsWith(QStringLiteral("Não foi possível salvar o arquivo:\n")), qPrintable(falha.texto));
        QCOMPARE(conteudo(destino), velho);
        // Hidden files are listed as well, because a leftover temporary file might have a name
        // starting with a dot.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("contrato.pdf")});
        QCOMPARE(situacao(d.get()), antes);
    }

    // Cancelar o diálogo de salvar não muda nada, nem a linha de situação
    void cancelarCopia()
    {
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        clicar(bt(d.get(), "Gerar PDF"));
        const QString antes = situacao(d.get());
        QString titulo, proposto;
        // The empty path makes the helper reject the dialog.
        responderSalvar(QString(), &titulo, &proposto);
        clicar(bt(d.get(), "Salvar cópia..."));
        QCOMPARE(titulo, QStringLiteral("Salvar cópia do PDF"));
        QCOMPARE(situacao(d.get()), antes);
        QVERIFY(bt(d.get(), "Salvar cópia...")->isEnabled());
        QCOMPARE(guarda.chamadas.size(), 1);
    }

    // Abrir entrega ao desktop o arquivo com os bytes guardados, com o nome dado
    void abrirPdf()
    {
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        // From here on, opening a link with the file scheme calls the slot "abrir" of visualizador
        // instead of starting a program. The member outlives the test, and cleanup removes the
        // registration.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir");
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        clicar(bt(d.get(), "Gerar PDF"));
        clicar(bt(d.get(), "Abrir PDF"));
        QCOMPARE(visualizador.abertos.size(), 1);
        const QString arquivo = visualizador.abertos.at(0).toLocalFile();
        QCOMPARE(QFileInfo(arquivo).fileName(), guarda.chamadas.at(0).nome);
        QCOMPARE(conteudo(arquivo), guarda.chamadas.at(0).pdf);
    }

    // Depois do editor de modelos a lista é refeita: o mesmo modelo quando ainda existe, senão o primeiro
    void depoisDeEditarOsModelos_data()
    {
        QTest::addColumn<QString>("apagar");
        QTest::addColumn<QString>("escolhido");
        // The first column is a condition pasted after WHERE, and empty means that nothing is
        // deleted. Recibo is selected beforehand, so the second row deletes the selected model,
        // and the third leaves only the venda one in the table.
        QTest::newRow("continua") << QString() << QStringLiteral("Recibo");
        QTest::newRow("apagado") << QStringLiteral("id = 5") << QStringLiteral("Declaração");
        QTest::newRow("nenhum sobrou") << QStringLiteral("contexto = 'pessoa'") << QString();
    }
    void depoisDeEditarOsModelos()
    {
        QFETCH(QString, apagar);
        QFETCH(QString, escolhido);
        BancoTeste banco;
        QVERIFY(banco.ok());
        modelos();
        GuardaFalsa guarda;
        auto d = abrir(QStringLiteral("pessoa"), QStringLiteral("Ana"), &guarda);
        combo(d.get())->setCurrentIndex(1);
        // Unsaved typing, used as a marker: its absence afterwards proves that the text was filled
        // in again, even when the same model stays selected.
        acrescentar(texto(d.get()), QStringLiteral(" xyz"));

        QWidget *pai = nullptr;
        quandoModal<ModelosDocumentoDialog>([&](ModelosDocumentoDialog *editor) {
            pai = editor->parentWidget();
            if (!apagar.isEmpty())
                BancoTeste::exec(QStringLiteral("DELETE FROM documento_modelos WHERE ") + apagar);
            // The editor is closed with reject, so the list has to be rebuilt whatever result the
            // editor returns.
            editor->reject();
        });
        clicar(bt(d.get(), "Editar modelos..."));
        QCOMPARE(pai, d.get());
        QCOMPARE(combo(d.get())->currentText(), escolhido);
        QVERIFY(!texto(d.get())->toPlainText().contains(QLatin1String("xyz")));
        QCOMPARE(bt(d.get(), "Gerar PDF")->isEnabled(), !escolhido.isEmpty());
        if (escolhido.isEmpty())
            QCOMPARE(texto(d.get())->toPlainText(),
                     QStringLiteral("Nenhum modelo de documento de pessoa. Use \"Editar modelos...\" para criar um."));
        QVERIFY(guarda.chamadas.isEmpty());
    }
};

// Needs the .moc include after it: the classes with Q_OBJECT are defined in this .cpp, so their
// generated code has to be compiled together with it.
QTEST_MAIN(TstEmitirDocumentoDialog)
#include "tst_emitirdocumentodialog.moc"

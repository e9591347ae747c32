/*
 * Drives the document template dialog as a user would and checks both what the window shows and
 * what reaches the database. Before each test, init installs a fake product made of lambdas that
 * read the globals at the top. The test then opens a BancoTeste, inserts any templates it needs
 * with SQL and builds a Tela, which finds the real widgets and clicks on them. Rows and logo go in
 * before the Tela, because its list is expected to be filled as soon as it exists. Answers to
 * modal boxes are armed before the click or trigger that opens them, since that call returns only
 * once the box is closed.
 */
#include "comum/documentos/EditorDeModelo.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comum/documentos/ModelosDocumentoDialog.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

using namespace Interacao;

namespace {

// As linhas que os cabeçalhos de mentira entregam
QList<QString> g_linhas;
// Next id handed out by the fake product. It starts well above the ids the tests get from plain
// inserts, so a row with id 500 can be recognised as one the dialog created.
qint64 g_proximoId = 500;
// init does not reset this one, so a test has to compare it with a value read beforehand and not
// with zero.
int g_cabecalhosEntregues = 0; // quantas vezes o cabeçalho "Depois" entregou as linhas

// Produto de mentira: dois contextos, um catálogo com o grupo "Locatário" partido por outro grupo,
// um cabeçalho que responde na hora e um que responde depois, pelo laço de eventos
ModelosDocumento::Produto produtoFalso()
{
    ModelosDocumento::Produto p;
    p.nome = QStringLiteral("teste");
    p.contextos = {QStringLiteral("contrato"), QStringLiteral("pessoa")};
    // Any key other than "contrato" is named "Pessoa", even one that is not in contextos.
    p.nomeDoContexto = [](const QString &c) {
        return c == QLatin1String("contrato") ? QStringLiteral("Contrato") : QStringLiteral("Pessoa");
    };
    p.campos = [](const QString &c) {
        // The three strings are key, label and group. The key is what ends up between braces in
        // the text, so choosing "CPF do locatário" inserts {locatario_cpf}.
        if (c == QLatin1String("contrato"))
            return QList<ModelosDocumento::Campo>{
                {QStringLiteral("locatario_nome"), QStringLiteral("Nome do locatário"), QStringLiteral("Locatário")},
                {QStringLiteral("imovel_endereco"), QStringLiteral("Endereço"), QStringLiteral("Imóvel")},
                {QStringLiteral("locatario_cpf"), QStringLiteral("CPF do locatário"), QStringLiteral("Locatário")},
            };
        return QList<ModelosDocumento::Campo>{{QStringLiteral("pessoa_nome"), QStringLiteral("Nome"), QStringLiteral("Pessoa")}};
    };
    p.cabecalhos = {
        {QStringLiteral("Na hora"), [](QWidget *, std::function<void(const QList<QString> &)> concluir) { concluir(g_linhas); }},
        {QStringLiteral("Depois"),
         [](QWidget *, std::function<void(const QList<QString> &)> concluir) {
             // concluir is captured by copy because this lambda returns before the timer fires.
             // g_linhas is read when the timer fires, not when the header was asked for.
             QTimer::singleShot(0, [concluir] {
                 concluir(g_linhas);
                 // Counted after concluir has returned, so a test that sees the new value knows
                 // the dialog's callback has already run to its end.
                 ++g_cabecalhosEntregues;
             });
         }},
    };
    p.avisoAoExcluir = QStringLiteral("Os documentos já emitidos com ele continuam guardados em Documentos.");
    // Post-increment: the first new template of a test gets 500 and the next one 501.
    p.novoId = [](const QString &) { return g_proximoId++; };
    p.podeMudarModelos = [](int, QString *) { return true; };
    return p;
}

// Puts a template straight into the table, without the dialog knowing, and reads its id back as
// the highest one. That holds while no row with a higher id exists, so it is called before the
// dialog hands out ids from 500.
int inserir(const QString &nome, const QString &contexto, const QString &html)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (nome, contexto, html) VALUES (?, ?, ?)"),
                     {nome, contexto, html});
    return BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM documento_modelos")).toInt();
}

// A plain picture of one colour. Format_RGB32 has no alpha channel, so it is opaque throughout.
QImage figura(int largura, int altura, QColor cor = Qt::darkBlue)
{
    QImage img(largura, altura, QImage::Format_RGB32);
    img.fill(cor);
    return img;
}

// Creates the office record and stores the picture in it as a data URI. A QVERIFY that fails in
// here marks the test as failed but returns only from this helper, so the calling test goes on to
// its next line.
void guardarLogotipo(const QImage &img)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imobiliária')"));
    QVERIFY(ModelosDocumento::salvarLogotipo(ModelosDocumento::imagemEmbutida(img)));
}

// Os widgets da janela, achados como um usuário os acharia: pelos textos e nomes
struct Tela
{
    // Must stay the first member: members are initialised in declaration order, and every pointer
    // below is looked up inside d. The widgets belong to the dialog, so the pointers are good only
    // as long as this Tela lives.
    ModelosDocumentoDialog d;
    QListWidget *lista = d.findChild<QListWidget *>(QStringLiteral("listaModelos"));
    QLineEdit *nome = d.findChild<QLineEdit *>(QStringLiteral("nomeModelo"));
    QComboBox *contexto = d.findChild<QComboBox *>(QStringLiteral("contexto"));
    EditorDeModelo *editor = d.findChild<EditorDeModelo *>(QStringLiteral("editor"));
    QToolButton *campo = d.findChild<QToolButton *>(QStringLiteral("inserirCampo"));
    QToolButton *logo = d.findChild<QToolButton *>(QStringLiteral("inserirLogomarca"));
    QToolButton *cabecalho = d.findChild<QToolButton *>(QStringLiteral("inserirCabecalho"));
    QComboBox *tamanho = d.findChild<QComboBox *>(QStringLiteral("tamanho"));

    Tela()
    {
        // show() and not exec(), so that control comes back to the test while the window is open.
        d.show();
        if (!QTest::qWaitForWindowExposed(&d))
            qWarning("a janela não apareceu");
    }
    // Looks the button up by its visible text on each call, so changing a caption in the dialog
    // breaks the tests that use it.
    QAbstractButton *bt(const QString &texto) { return botao(&d, texto); }
    void editar() { clicar(bt(QStringLiteral("Editar"))); }
    bool salvarLigado() { return bt(QStringLiteral("Salvar"))->isEnabled(); }
    // Sends a real mouse click, so that the dialog goes through its own change of selection,
    // including the question about unsaved changes. visualItemRect gives viewport coordinates,
    // which is why the click goes to the viewport and not to the list itself.
    void clicarItem(int linha)
    {
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(linha)).center());
        QApplication::processEvents();
    }
    // Compares the whole text and gives nullptr when no action has it. Triggering the action found
    // here does not need the popup menu to be open.
    QAction *acaoDoCabecalho(const QString &texto)
    {
        for (QAction *a : cabecalho->menu()->actions())
            if (a->text() == texto)
                return a;
        return nullptr;
    }
    // "Na hora" calls concluir inside the trigger, so the header is in the document, or the
    // warning has been answered, when this returns.
    void colocarCabecalho() { acaoDoCabecalho(QStringLiteral("Na hora"))->trigger(); }
};

// Collects the image formats in document order. Going from block to block also enters table cells,
// so a logo inside the header table is found just like one in the body.
QList<QTextImageFormat> figurasDo(QTextDocument *doc)
{
    QList<QTextImageFormat> figuras;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                figuras << it.fragment().charFormat().toImageFormat();
    return figuras;
}

// Looks only at the direct children of the root frame: a table nested in a cell is not counted,
// and a frame that is not a table adds zero.
int tabelasDo(QTextDocument *doc)
{
    int n = 0;
    for (QTextFrame *f : doc->rootFrame()->childFrames())
        n += qobject_cast<QTextTable *>(f) ? 1 : 0;
    return n;
}

// A rule has no text of its own. Qt keeps an hr as a property of the block format, so that
// property is what has to be searched for.
bool temLinhaHorizontal(QTextDocument *doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            return true;
    return false;
}

// Decodes what follows the comma of a data URI: in "data:image/png;base64,AAAA" only "AAAA" is
// decoded. Without a comma indexOf gives -1, mid starts at 0 and the whole string is decoded. Data
// that is not a picture gives a null image, which then fails the size comparison.
QImage imagemDoUri(const QString &uri)
{
    return QImage::fromData(QByteArray::fromBase64(uri.mid(uri.indexOf(QLatin1Char(',')) + 1).toLatin1()));
}

// A header as it could sit in a stored template, in the form without logo: one column, the text in
// the first row and the rule in the second.
const char *const kCabecalhoGuardado =
    "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"0\"><tr><td valign=\"middle\">"
    "<span style=\"font-size:10pt;\">Imobiliária Modelo<br>Rua A, 1</span></td></tr><tr><td colspan=\"1\"><hr></td></tr></table>";

} // namespace

// Qt Test runs the private slots as tests, apart from init, cleanup and those ending in _data. The
// _data ones supply the rows for the test of the same name, which runs once per row.
class TstModelosDocumentoDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. The lines have to be set again because
    // cabecalhoSemLinhasNaoMuda empties them, and the id because the tests that create templates
    // expect 500.
    void init()
    {
        g_linhas = {QStringLiteral("<b>Imobiliária Modelo</b>"), QStringLiteral("Rua A, 1"), QStringLiteral("CRECI 123")};
        g_proximoId = 500;
        ModelosDocumento::configurar(produtoFalso());
    }
    // Puts an empty product in place, so none of the fake lambdas stays configured between tests.
    void cleanup() { ModelosDocumento::configurar(ModelosDocumento::Produto{}); }

    void tabelaVaziaENovo();
    void visualizacaoSoLeEditarLiberaSalvar();
    void trocarDeModeloAlterado_data();
    void trocarDeModeloAlterado();
    void fecharAlteradoPergunta();
    void nomeEmBrancoRecusado();
    void duplicarFazCopia();
    void excluirPerguntaEMostraOPrimeiro();
    void contextoDesconhecidoMostraOPrimeiro();
    void camposPorGrupo();
    void formatacao();
    void modeloApagadoNoutroComputador();
    void produtoVazio();

    void cabecalhoDuasVezesFicaUm();
    void tamanhoDoLogotipoNoCabecalho_data();
    void tamanhoDoLogotipoNoCabecalho();
    void cabecalhoSemLogotipoAvisa();
    void cabecalhoSemLinhasNaoMuda();
    void cabecalhoQueChegaDepois();
    void cabecalhoDepoisDeFechadoNaoFazNada();
    void removerCabecalho_data();
    void removerCabecalho();

    void logomarcaNoCursor_data();
    void logomarcaNoCursor();
    void logomarcaDeArquivo_data();
    void logomarcaDeArquivo();

    void imagemColadaGrandeFicaLimitada();
    void htmlColadoNaoBuscaNaRede();
    void arquivosColados_data();
    void arquivosColados();
};

void TstModelosDocumentoDialog::tabelaVaziaENovo()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    Tela t;
    QCOMPARE(t.lista->count(), 0);
    // Sem modelo: nada se edita nem se salva
    QVERIFY(!t.nome->isEnabled());
    // Disabled and read-only are separate states: with no template both hold, while a template
    // that is merely being viewed is enabled and read-only.
    QVERIFY(t.nome->isReadOnly());
    QVERIFY(!t.editor->isEnabled());
    QVERIFY(t.editor->isReadOnly());
    QVERIFY(!t.contexto->isEnabled());
    // The caption doubles as the failure message, so a failing run tells which of the seven
    // buttons was left enabled.
    for (const char *b : {"Editar", "Duplicar", "Excluir", "Salvar", "N", "I", "S"})
        QVERIFY2(!t.bt(QString::fromUtf8(b))->isEnabled(), b);
    QVERIFY(!t.campo->isEnabled() && !t.logo->isEnabled() && !t.cabecalho->isEnabled() && !t.tamanho->isEnabled());
    QVERIFY(t.bt(QStringLiteral("Novo"))->isEnabled());

    clicar(t.bt(QStringLiteral("Novo")));
    QCOMPARE(t.lista->count(), 1);
    QCOMPARE(t.lista->currentRow(), 0);
    // The label is the name, a dash with two spaces on either side, and the display name of the
    // context, not its key.
    QCOMPARE(t.lista->item(0)->text(), QStringLiteral("Novo modelo  —  Contrato"));
    // The item carries the template id in Qt::UserRole, which is what ties a list row to its
    // database row.
    QCOMPARE(t.lista->item(0)->data(Qt::UserRole).toInt(), 500);
    // "Novo" writes the row at once: it is already in the table here, although "Salvar" has not
    // been clicked yet. The context is the first one the product offers.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT contexto FROM documento_modelos WHERE id = 500")).toString(),
             QStringLiteral("contrato"));
    // Editando, com o nome selecionado: digitar troca "Novo modelo"
    QVERIFY(!t.nome->isReadOnly());
    QVERIFY(!t.editor->isReadOnly());
    QVERIFY(t.contexto->isEnabled() && t.campo->isEnabled());
    QVERIFY(!t.bt(QStringLiteral("Editar"))->isEnabled());
    // Being in edit mode does not count as a change, so there is nothing to save until something
    // is typed.
    QVERIFY(!t.salvarLigado());
    QCOMPARE(t.nome->selectedText(), QStringLiteral("Novo modelo"));
    digitar(t.nome, QStringLiteral("Recibo simples"));
    QCOMPARE(t.nome->text(), QStringLiteral("Recibo simples"));
    QVERIFY(t.salvarLigado());

    clicar(t.bt(QStringLiteral("Salvar")));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM documento_modelos WHERE id = 500")).toString(),
             QStringLiteral("Recibo simples"));
    QCOMPARE(t.lista->item(0)->text(), QStringLiteral("Recibo simples  —  Contrato"));
    // Saving also ends the editing: the dialog goes back to viewing and "Editar" is offered again.
    QVERIFY(t.editor->isReadOnly());
    QVERIFY(!t.salvarLigado());
    QVERIFY(t.bt(QStringLiteral("Editar"))->isEnabled());
}

void TstModelosDocumentoDialog::visualizacaoSoLeEditarLiberaSalvar()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Recibo"), QStringLiteral("contrato"), QStringLiteral("<p>Recebi de {locatario_nome}</p>"));
    Tela t;
    QCOMPARE(t.nome->text(), QStringLiteral("Recibo"));
    // Viewing keeps the fields enabled but read-only. The context box is switched off instead, as
    // a combo box has no read-only mode.
    QVERIFY(t.nome->isEnabled() && t.nome->isReadOnly());
    QVERIFY(t.editor->isEnabled() && t.editor->isReadOnly());
    QVERIFY(!t.contexto->isEnabled());
    QVERIFY(!t.bt(QStringLiteral("N"))->isEnabled());
    QVERIFY(t.bt(QStringLiteral("Duplicar"))->isEnabled() && t.bt(QStringLiteral("Excluir"))->isEnabled());

    // What is typed while viewing has to be dropped, and it must not mark the template as changed
    // either.
    digitar(t.editor, QStringLiteral("xyz"));
    digitar(t.nome, QStringLiteral("xyz"));
    QCOMPARE(t.editor->toPlainText(), QStringLiteral("Recebi de {locatario_nome}"));
    QCOMPARE(t.nome->text(), QStringLiteral("Recibo"));
    QVERIFY(!t.salvarLigado());

    t.editar();
    QVERIFY(!t.editor->isReadOnly());
    QVERIFY(!t.salvarLigado());
    // Duplicating is not offered during an edit.
    QVERIFY(!t.bt(QStringLiteral("Duplicar"))->isEnabled());
    // Without this the "!" would go in wherever the cursor happens to be and not after the closing
    // brace.
    t.editor->moveCursor(QTextCursor::End);
    digitar(t.editor, QStringLiteral("!"));
    QVERIFY(t.salvarLigado());
    QCOMPARE(t.editor->toPlainText(), QStringLiteral("Recebi de {locatario_nome}!"));
}

void TstModelosDocumentoDialog::trocarDeModeloAlterado_data()
{
    QTest::addColumn<QString>("resposta");
    // The answers are the names of the standard buttons in English, while the text of the box
    // itself is in Portuguese.
    QTest::newRow("cancelar fica") << QStringLiteral("Cancel");
    QTest::newRow("descartar troca") << QStringLiteral("Discard");
    QTest::newRow("salvar grava e troca") << QStringLiteral("Save");
}

void TstModelosDocumentoDialog::trocarDeModeloAlterado()
{
    QFETCH(QString, resposta);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The ids differ from run to run only through the database, so Alfa's is kept to read the
    // right row after the switch.
    const int alfa = inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>um</p>"));
    inserir(QStringLiteral("Beta"), QStringLiteral("pessoa"), QStringLiteral("<p>dois</p>"));
    Tela t;
    QCOMPARE(t.nome->text(), QStringLiteral("Alfa"));
    t.editar();
    t.editor->moveCursor(QTextCursor::End);
    digitar(t.editor, QStringLiteral(" mudou"));
    // Both the text and the name are changed, so that the checks below can follow each of them
    // separately.
    digitar(t.nome, QStringLiteral(" 2"));

    CaixaLida lida;
    responderCaixa(resposta, &lida);
    t.clicarItem(1);
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Modelo alterado"));
    // The question quotes the name as it stands in the field, "Alfa 2", and not the stored "Alfa".
    QCOMPARE(lida.texto, QStringLiteral("O modelo \"Alfa 2\" foi alterado. Salvar?"));

    // Read after the box was answered, so this is what the chosen answer left in the table.
    const QString htmlGuardado =
        BancoTeste::valor(QStringLiteral("SELECT html FROM documento_modelos WHERE id = ?"), {alfa}).toString();
    // The click was on row 1, so staying means that the selection goes back to row 0, with the
    // typed changes and edit mode intact.
    if (resposta == QLatin1String("Cancel")) {
        QCOMPARE(t.lista->currentRow(), 0);
        QCOMPARE(t.nome->text(), QStringLiteral("Alfa 2"));
        QCOMPARE(t.editor->toPlainText(), QStringLiteral("um mudou"));
        QVERIFY(!t.editor->isReadOnly());
        QVERIFY(t.salvarLigado());
        QCOMPARE(htmlGuardado, QStringLiteral("<p>um</p>"));
        return;
    }
    // From here on the answer was Discard or Save. Both end on Beta in view mode and differ only
    // in what became of Alfa.
    QCOMPARE(t.lista->currentRow(), 1);
    QCOMPARE(t.nome->text(), QStringLiteral("Beta"));
    QCOMPARE(t.editor->toPlainText(), QStringLiteral("dois"));
    QVERIFY(t.editor->isReadOnly());
    QCOMPARE(t.contexto->currentData().toString(), QStringLiteral("pessoa"));
    QVERIFY(!t.salvarLigado());
    if (resposta == QLatin1String("Discard")) {
        QCOMPARE(htmlGuardado, QStringLiteral("<p>um</p>"));
        // The list never showed the typed name, so after discarding it still has the stored one.
        QCOMPARE(t.lista->item(0)->text(), QStringLiteral("Alfa  —  Contrato"));
    } else {
        // Only the words are looked for, because the saved HTML is the editor's own and its markup
        // differs from the inserted paragraph.
        QVERIFY(htmlGuardado.contains(QStringLiteral("um mudou")));
        // O item renomeado é o do modelo gravado, não o recém-escolhido
        QCOMPARE(t.lista->item(0)->text(), QStringLiteral("Alfa 2  —  Contrato"));
        QCOMPARE(t.lista->item(1)->text(), QStringLiteral("Beta  —  Pessoa"));
    }
}

// Tries three ways out of the window: the button, the Escape key and close(). All of them have to
// pass through the same question while there are unsaved changes.
void TstModelosDocumentoDialog::fecharAlteradoPergunta()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>um</p>"));
    Tela t;
    t.editar();
    digitar(t.editor, QStringLiteral("x"));

    CaixaLida lida;
    responderCaixa(QStringLiteral("Cancel"), &lida);
    clicar(t.bt(QStringLiteral("Fechar")));
    QCOMPARE(lida.titulo, QStringLiteral("Modelo alterado"));
    QVERIFY(t.d.isVisible());

    // Cleared so that apareceu speaks for the second box. Left as it was, the first box would make
    // the check pass even if Escape asked nothing.
    lida = {};
    responderCaixa(QStringLiteral("Cancel"), &lida);
    QTest::keyClick(t.editor, Qt::Key_Escape);
    QVERIFY(lida.apareceu);
    QVERIFY(t.d.isVisible());

    responderCaixa(QStringLiteral("Discard"));
    t.d.close();
    QVERIFY(!t.d.isVisible());
    QCOMPARE(t.d.result(), int(QDialog::Rejected));
    // No WHERE is needed, as this test has a single template. The stored text shows that
    // discarding wrote nothing.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT html FROM documento_modelos")).toString(), QStringLiteral("<p>um</p>"));
}

void TstModelosDocumentoDialog::nomeEmBrancoRecusado()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>um</p>"));
    Tela t;
    t.editar();
    // Three spaces are a change, so "Salvar" is enabled, but they count as no name. The refusal
    // therefore comes when saving and not while typing.
    substituir(t.nome, QStringLiteral("   "));
    QVERIFY(t.salvarLigado());
    CaixaLida lida;
    responderCaixa(QStringLiteral("OK"), &lida);
    clicar(t.bt(QStringLiteral("Salvar")));
    QCOMPARE(lida.titulo, QStringLiteral("Modelo"));
    QCOMPARE(lida.texto, QStringLiteral("Dê um nome ao modelo antes de salvar."));
    // After the refusal the dialog is still editing and still has something to save, so the user
    // can correct the name and try again.
    QVERIFY(!t.nome->isReadOnly());
    QVERIFY(t.salvarLigado());
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM documento_modelos")).toString(), QStringLiteral("Alfa"));
}

void TstModelosDocumentoDialog::duplicarFazCopia()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    const QString html = QStringLiteral("<p>Locação de {pessoa_nome}</p>");
    const int original = inserir(QStringLiteral("Contrato de locação residencial"), QStringLiteral("pessoa"), html);
    Tela t;
    clicar(t.bt(QStringLiteral("Duplicar")));
    QCOMPARE(t.lista->count(), 2);
    // One query for id, name, context and text together: it gives 1 only if the same row has them
    // all. The HTML is compared for equality, so the copy must hold the stored text as it was and
    // not a version rewritten by the editor.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos WHERE id = 500 AND nome = ? "
                                               "AND contexto = 'pessoa' AND html = ?"),
                                {QStringLiteral("Contrato de locação residencial (cópia)"), html}),
             1);
    QCOMPARE(t.lista->currentItem()->data(Qt::UserRole).toInt(), 500);
    QCOMPARE(t.lista->currentItem()->text(), QStringLiteral("Contrato de locação residencial (cópia)  —  Pessoa"));
    QCOMPARE(t.nome->text(), QStringLiteral("Contrato de locação residencial (cópia)"));
    // The copy opens ready for editing, as a new template does.
    QVERIFY(!t.editor->isReadOnly());
    // Makes sure the row with id 500 checked above is the copy and not the source.
    QVERIFY(original != 500);
}

void TstModelosDocumentoDialog::excluirPerguntaEMostraOPrimeiro()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral(""));
    const int beta = inserir(QStringLiteral("Beta"), QStringLiteral("contrato"), QStringLiteral(""));
    Tela t;
    // Moves to the second template, so that going back to the first one after the deletion is a
    // visible change.
    t.clicarItem(1);
    QCOMPARE(t.nome->text(), QStringLiteral("Beta"));

    CaixaLida lida;
    responderCaixa(QStringLiteral("No"), &lida);
    clicar(t.bt(QStringLiteral("Excluir")));
    QCOMPARE(lida.titulo, QStringLiteral("Excluir modelo"));
    // The question is followed by a blank line and the avisoAoExcluir of the product, so this text
    // changes along with produtoFalso.
    QCOMPARE(lida.texto, QStringLiteral("Excluir o modelo \"Beta\"?\n\nOs documentos já emitidos com ele continuam "
                                        "guardados em Documentos."));
    QCOMPARE(t.lista->count(), 2);

    responderCaixa(QStringLiteral("Yes"));
    clicar(t.bt(QStringLiteral("Excluir")));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos WHERE id = ?"), {beta}), 0);
    QCOMPARE(t.lista->count(), 1);
    QCOMPARE(t.nome->text(), QStringLiteral("Alfa"));
    // The template shown after a deletion is only being viewed, even though the user did not pick
    // it.
    QVERIFY(t.editor->isReadOnly());
}

// The stored key "sumido" matches no context of the product. The box falls back to index 0, and
// saving then writes what the box shows, so "sumido" becomes "contrato" in the table.
void TstModelosDocumentoDialog::contextoDesconhecidoMostraOPrimeiro()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    const int id = inserir(QStringLiteral("Antigo"), QStringLiteral("sumido"), QStringLiteral("<p>a</p>"));
    Tela t;
    QCOMPARE(t.contexto->currentIndex(), 0);
    QCOMPARE(t.contexto->currentText(), QStringLiteral("Contrato"));
    t.editar();
    // Some change is needed before "Salvar" can be clicked. The context shown by the fallback is
    // not relied on for that.
    digitar(t.editor, QStringLiteral("b"));
    clicar(t.bt(QStringLiteral("Salvar")));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT contexto FROM documento_modelos WHERE id = ?"), {id}).toString(),
             QStringLiteral("contrato"));
}

void TstModelosDocumentoDialog::camposPorGrupo()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Sr. </p>"));
    Tela t;
    // The hint uses a real key as its example, here the first field of the catalogue.
    QVERIFY(t.d.findChild<QLabel *>(QStringLiteral("dica"))->text().contains(QStringLiteral("<b>{locatario_nome}</b>")));
    const QList<QAction *> grupos = t.campo->menu()->actions();
    // Three fields give two groups: "Locatário" comes first and third in the catalogue and has to
    // end up in one submenu. The groups keep the order in which they first appear.
    QCOMPARE(grupos.size(), 2);
    QCOMPARE(grupos.at(0)->text(), QStringLiteral("Locatário"));
    QCOMPARE(grupos.at(1)->text(), QStringLiteral("Imóvel"));
    const QList<QAction *> locatario = grupos.at(0)->menu()->actions();
    QCOMPARE(locatario.size(), 2);
    QCOMPARE(locatario.at(0)->text(), QStringLiteral("Nome do locatário"));
    QCOMPARE(locatario.at(1)->text(), QStringLiteral("CPF do locatário"));
    QCOMPARE(locatario.at(1)->toolTip(), QStringLiteral("{locatario_cpf}"));

    t.editar();
    t.editor->moveCursor(QTextCursor::End);
    // These actions were fetched before editar(), so the test also relies on the menu surviving
    // the switch to edit mode.
    locatario.at(1)->trigger();
    QCOMPARE(t.editor->toPlainText(), QStringLiteral("Sr. {locatario_cpf}"));
    QVERIFY(t.salvarLigado());

    // Outro contexto, outro catálogo
    t.contexto->setCurrentIndex(1);
    QApplication::processEvents();
    // The menu is read again through t.campo, since grupos and locatario hold actions of the
    // previous catalogue.
    QCOMPARE(t.campo->menu()->actions().size(), 1);
    QCOMPARE(t.campo->menu()->actions().at(0)->text(), QStringLiteral("Pessoa"));
}

void TstModelosDocumentoDialog::formatacao()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Texto</p>"));
    Tela t;
    t.editar();
    QTextCursor c = t.editor->textCursor();
    // With everything selected, the buttons act on the whole text and not just on what would be
    // typed next.
    c.select(QTextCursor::Document);
    t.editor->setTextCursor(c);
    clicar(t.bt(QStringLiteral("N")));
    QCOMPARE(t.editor->fontWeight(), int(QFont::Bold));
    QVERIFY(t.salvarLigado());
    // The second click has to take the bold off again: the button toggles with the state of the
    // selection.
    clicar(t.bt(QStringLiteral("N")));
    QCOMPARE(t.editor->fontWeight(), int(QFont::Normal));
    clicar(t.bt(QStringLiteral("I")));
    QVERIFY(t.editor->fontItalic());
    clicar(t.bt(QStringLiteral("S")));
    QVERIFY(t.editor->fontUnderline());
    clicar(t.bt(QStringLiteral("≡")));
    // The mask leaves only the horizontal part, so vertical flags cannot upset the comparison.
    QCOMPARE(t.editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    clicar(t.bt(QStringLiteral("☰")));
    QCOMPARE(t.editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    QCOMPARE(t.tamanho->currentText(), QStringLiteral("12"));
    t.tamanho->setCurrentIndex(t.tamanho->findData(18));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    Q_EMIT t.tamanho->activated(t.tamanho->currentIndex());
    QCOMPARE(t.editor->fontPointSize(), 18.0);

    clicar(t.bt(QStringLiteral("Salvar")));
    const QString html = BancoTeste::valor(QStringLiteral("SELECT html FROM documento_modelos")).toString();
    // The formatting has to survive the trip to the table, not just show in the editor.
    QVERIFY(html.contains(QStringLiteral("font-size:18pt")));
    QVERIFY(html.contains(QStringLiteral("font-style:italic")));
    QVERIFY(html.contains(QStringLiteral("align=\"justify\"")));
}

void TstModelosDocumentoDialog::modeloApagadoNoutroComputador()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    const int alfa = inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>um</p>"));
    const int beta = inserir(QStringLiteral("Beta"), QStringLiteral("contrato"), QStringLiteral("<p>dois</p>"));
    Tela t;
    t.editar();
    digitar(t.editor, QStringLiteral("x"));
    // Deletes the row directly, as another computer on the same database would. The open dialog is
    // not told and still lists the template.
    BancoTeste::exec(QStringLiteral("DELETE FROM documento_modelos WHERE id = ?"), {alfa});
    // Gravar num modelo que sumiu não passa por sucesso
    CaixaLida lida;
    responderCaixa(QStringLiteral("OK"), &lida);
    clicar(t.bt(QStringLiteral("Salvar")));
    QCOMPARE(lida.titulo, QStringLiteral("Modelo"));
    QCOMPARE(lida.texto, QStringLiteral("Erro ao salvar o modelo:\nO modelo não existe mais."));
    // Editing goes on after the failure, so what was typed is not lost.
    QVERIFY(!t.editor->isReadOnly());

    // Alfa still has unsaved changes, so clicking on another item asks first. Without this answer
    // the click below would wait on the box.
    responderCaixa(QStringLiteral("Discard"));
    BancoTeste::exec(QStringLiteral("DELETE FROM documento_modelos WHERE id = ?"), {beta});
    t.clicarItem(1);
    // O que já não existe aparece como nenhum modelo
    QCOMPARE(t.nome->text(), QString());
    QVERIFY(!t.editor->isEnabled());
    QVERIFY(!t.bt(QStringLiteral("Editar"))->isEnabled());
    QVERIFY(!t.salvarLigado());
}

void TstModelosDocumentoDialog::produtoVazio()
{
    // Só a guarda (sem ela nada se grava): nenhum contexto, catálogo nem cabeçalho do produto
    ModelosDocumento::Produto soAGuarda;
    soAGuarda.podeMudarModelos = [](int, QString *) { return true; };
    // Replaces the product that init installed. It has to happen before the Tela is built, as the
    // menus are checked right after that.
    ModelosDocumento::configurar(soAGuarda);
    BancoTeste banco;
    QVERIFY(banco.ok());
    Tela t;
    QCOMPARE(t.contexto->count(), 0);
    QVERIFY(t.campo->menu()->actions().isEmpty());
    QStringList cabecalhos;
    // Separators are actions too, with no text worth comparing, so they are skipped.
    for (QAction *a : t.cabecalho->menu()->actions())
        if (!a->isSeparator())
            cabecalhos << a->text();
    QCOMPARE(cabecalhos, QStringList{QStringLiteral("Remover cabeçalho")});

    // The product has no novoId here, and "Novo" must still manage to add a row.
    clicar(t.bt(QStringLiteral("Novo")));
    QCOMPARE(t.lista->count(), 1);
    // toString() turns a NULL into an empty string, so this accepts either way of storing "no
    // context".
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT contexto FROM documento_modelos")).toString(), QString());
    // With no name for the context, the label simply ends after the dash and its two spaces.
    QCOMPARE(t.lista->item(0)->text(), QStringLiteral("Novo modelo  —  "));
}

void TstModelosDocumentoDialog::cabecalhoDuasVezesFicaUm()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // With a logo stored there is no warning about a missing one, so no answer is armed for the
    // two insertions below.
    guardarLogotipo(figura(400, 200));
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p align=\"center\"><b>CONTRATO</b></p>"));
    Tela t;
    t.editar();
    t.colocarCabecalho();
    t.colocarCabecalho();
    QTextDocument *doc = t.editor->document();
    // The second insertion has to replace the first. Table, picture and text are counted
    // separately, so a leftover of any of them shows up.
    QCOMPARE(tabelasDo(doc), 1);
    QCOMPARE(figurasDo(doc).size(), 1);
    QCOMPARE(t.editor->toPlainText().count(QStringLiteral("CRECI 123")), 1);
    QVERIFY(t.editor->toPlainText().endsWith(QStringLiteral("CONTRATO")));
    QVERIFY(t.salvarLigado());
    QVERIFY(t.cabecalho->isEnabled());
    // O cursor fica no parágrafo novo, entre o cabeçalho e o título
    QVERIFY(!t.editor->textCursor().currentTable());
    QCOMPARE(t.editor->textCursor().block().next().text(), QStringLiteral("CONTRATO"));

    // Guardado e lido de novo, continua sendo um só
    clicar(t.bt(QStringLiteral("Salvar")));
    // Saving went back to view mode, so editing has to be switched on again. The header must now
    // be recognised in the HTML that was saved.
    t.editar();
    t.colocarCabecalho();
    QCOMPARE(tabelasDo(t.editor->document()), 1);
    // O título depois do cabeçalho continua centrado
    QCOMPARE(t.editor->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void TstModelosDocumentoDialog::tamanhoDoLogotipoNoCabecalho_data()
{
    QTest::addColumn<int>("larguraLogo");
    QTest::addColumn<int>("alturaLogo");
    QTest::addColumn<int>("largura");
    QTest::addColumn<int>("altura");
    QTest::addColumn<int>("celula");
    // At 58 high, a 400 x 200 logo is 58 x 400 / 200 = 116 wide. The cell is 12 wider than the
    // picture: 128.
    QTest::newRow("400x200, três linhas") << 400 << 200 << 116 << 58 << 128;
    // At 58 high this one would be 464 wide, so the width is held at 220. The height follows as
    // 220 x 100 / 800 = 27.5, rounded to 28, and the cell is 220 + 12 = 232.
    QTest::newRow("800x100, largura no limite") << 800 << 100 << 220 << 28 << 232;
}

void TstModelosDocumentoDialog::tamanhoDoLogotipoNoCabecalho()
{
    QFETCH(int, larguraLogo);
    QFETCH(int, alturaLogo);
    QFETCH(int, largura);
    QFETCH(int, altura);
    QFETCH(int, celula);
    BancoTeste banco;
    QVERIFY(banco.ok());
    guardarLogotipo(figura(larguraLogo, alturaLogo));
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    Tela t;
    t.editar();
    t.colocarCabecalho();

    const QList<QTextImageFormat> figuras = figurasDo(t.editor->document());
    QCOMPARE(figuras.size(), 1);
    // The image name is the stored data URI itself: the logo is shown smaller through width and
    // height, and its data is not encoded again.
    QCOMPARE(figuras.at(0).name(), ModelosDocumento::logotipo());
    QCOMPARE(qRound(figuras.at(0).width()), largura);
    QCOMPARE(qRound(figuras.at(0).height()), altura);
    // value(0) gives a null pointer when there is no frame at all, so a missing table fails the
    // next check instead of reading past the end of the list.
    auto *tabela = qobject_cast<QTextTable *>(t.editor->document()->rootFrame()->childFrames().value(0));
    QVERIFY(tabela);
    // Two rows, the content and the rule below it, and two columns, the logo and the text.
    QCOMPARE(tabela->rows(), 2);
    QCOMPARE(tabela->columns(), 2);
    const QList<QTextLength> colunas = tabela->format().columnWidthConstraints();
    QVERIFY(!colunas.isEmpty());
    // The logo column has a fixed width and not a percentage, so it does not grow with the page.
    QCOMPARE(colunas.at(0), QTextLength(QTextLength::FixedLength, celula));
    QVERIFY(temLinhaHorizontal(t.editor->document()));
}

void TstModelosDocumentoDialog::cabecalhoSemLogotipoAvisa()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    Tela t;
    t.editar();
    CaixaLida lida;
    responderCaixa(QStringLiteral("OK"), &lida);
    t.colocarCabecalho();
    QCOMPARE(lida.titulo, QStringLiteral("Cabeçalho"));
    QCOMPARE(lida.texto, QStringLiteral("Cabeçalho inserido sem logotipo.\nPara ter o logotipo, escolha a imagem no seu "
                                        "cadastro (aba Dados)."));
    auto *tabela = qobject_cast<QTextTable *>(t.editor->document()->rootFrame()->childFrames().value(0));
    QVERIFY(tabela);
    // Without a logo its column is left out altogether, not kept empty.
    QCOMPARE(tabela->columns(), 1);
    QVERIFY(figurasDo(t.editor->document()).isEmpty());
}

void TstModelosDocumentoDialog::cabecalhoSemLinhasNaoMuda()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    Tela t;
    t.editar();
    // Emptied just before the header is asked for, as the product reads g_linhas only when
    // triggered.
    g_linhas.clear();
    CaixaLida lida;
    responderCaixa(QStringLiteral("OK"), &lida);
    t.colocarCabecalho();
    // No logo is stored either, but the lack of lines comes first: the box is about the data, and
    // the text is left untouched.
    QCOMPARE(lida.texto, QStringLiteral("Não há dados para o cabeçalho (preencha o seu cadastro)."));
    QCOMPARE(tabelasDo(t.editor->document()), 0);
    QVERIFY(!t.salvarLigado());
}

void TstModelosDocumentoDialog::cabecalhoQueChegaDepois()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    guardarLogotipo(figura(400, 200));
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    Tela t;
    t.editar();
    t.acaoDoCabecalho(QStringLiteral("Depois"))->trigger();
    // Enquanto as linhas não chegam, não dá para pedir outro
    QVERIFY(!t.cabecalho->isEnabled());
    QCOMPARE(tabelasDo(t.editor->document()), 0);
    // esperar lets the event loop run, which is when the timer delivers the lines and the dialog
    // inserts the table.
    QVERIFY(esperar([&] { return tabelasDo(t.editor->document()) == 1; }));
    QVERIFY(t.cabecalho->isEnabled());
    QVERIFY(t.salvarLigado());
}

void TstModelosDocumentoDialog::cabecalhoDepoisDeFechadoNaoFazNada()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    guardarLogotipo(figura(400, 200));
    const int id = inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    // Joins the templates and the office record into one string, so a single comparison before and
    // after shows whether anything in them was written.
    auto linhasGuardadas = [] {
        return BancoTeste::valor(QStringLiteral("SELECT group_concat(id || '|' || nome || '|' || contexto || '|' || html, '#') "
                                                "FROM documento_modelos"))
                   .toString()
               + BancoTeste::valor(QStringLiteral("SELECT group_concat(nome || '|' || logotipo, '#') FROM meu_cadastro")).toString();
    };
    const QString antes = linhasGuardadas();
    const int entreguesAntes = g_cabecalhosEntregues;
    // On the heap, so that the window can be destroyed in the middle of the test while the header
    // is still on its way.
    auto *t = new Tela;
    // The spies are objects of the test and outlive the dialog. They can still be asked for their
    // counts after the delete.
    QSignalSpy terminou(&t->d, &QDialog::finished);
    QSignalSpy destruida(&t->d, &QObject::destroyed);
    t->editar();
    t->acaoDoCabecalho(QStringLiteral("Depois"))->trigger();
    QCOMPARE(g_cabecalhosEntregues, entreguesAntes); // as linhas ainda não chegaram
    // The dialog is a member of Tela and goes with it. It is destroyed without being closed, so
    // finished is not emitted.
    delete t;
    QCOMPARE(destruida.size(), 1);
    // A conclusão chega com a janela já destruída: as linhas são jogadas fora. "Nada" quer dizer: nenhuma
    // caixa, nenhum sinal da janela, nenhuma janela nova e nada gravado
    Interacao::CaixaLida caixa;
    // Armed for a box that should not come: if one does, it is answered and recorded instead of
    // blocking the test.
    Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &caixa, 300);
    // Shows that the late callback did run. Otherwise the checks below would pass simply because
    // nothing had happened yet.
    QVERIFY(Interacao::esperar([&] { return g_cabecalhosEntregues == entreguesAntes + 1; }));
    QTest::qWait(400); // o prazo da caixa que não pode vir passa inteiro
    QVERIFY2(!caixa.apareceu, qPrintable(caixa.texto));
    QCOMPARE(terminou.size(), 0);
    // Other top-level widgets may exist. Only a visible window of this dialog class counts as a
    // failure.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || !qobject_cast<ModelosDocumentoDialog *>(w), qPrintable(w->windowTitle()));
    QCOMPARE(linhasGuardadas(), antes);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT html FROM documento_modelos WHERE id = ?"), {id}).toString(),
             QStringLiteral("<p>Corpo</p>"));
}

void TstModelosDocumentoDialog::removerCabecalho_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("tinha");
    QTest::addColumn<QString>("textoDepois");
    // An empty paragraph before the table does not hide the header, and the empty ones around it
    // go away with it, leaving "Corpo" alone.
    QTest::newRow("parágrafo em branco antes") << QStringLiteral("<p> </p>") + QLatin1String(kCabecalhoGuardado)
                                                       + QStringLiteral("<p></p><p>Corpo</p>")
                                               << true << QStringLiteral("Corpo");
    // With text ahead of it, the table is not at the beginning and must stay. textoDepois is not
    // used in the rows where tinha is false.
    QTest::newRow("texto antes da tabela") << QStringLiteral("<p>Prezado</p>") + QLatin1String(kCabecalhoGuardado)
                                                   + QStringLiteral("<p>Corpo</p>")
                                           << false << QString();
    // A rule at the top with no table is treated as a header too, and removed.
    QTest::newRow("linha que sobrou") << QStringLiteral("<hr><p>Corpo</p>") << true << QStringLiteral("Corpo");
    // Three columns, while the headers inserted in these tests have one or two, so this is taken
    // as a table of the template itself.
    QTest::newRow("tabela grande não é cabeçalho")
        << QStringLiteral("<table><tr><td>a</td><td>b</td><td>c</td></tr></table><p>Corpo</p>") << false << QString();
}

void TstModelosDocumentoDialog::removerCabecalho()
{
    QFETCH(QString, html);
    QFETCH(bool, tinha);
    QFETCH(QString, textoDepois);
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), html);
    Tela t;
    t.editar();
    // Taken from the editor and not from the inserted HTML, as the text is compared in the form
    // the editor gives it.
    const QString antes = t.editor->toPlainText();
    const int tabelasAntes = tabelasDo(t.editor->document());
    CaixaLida lida;
    // The box is expected only when there is no header to remove, so only then is an answer armed.
    if (!tinha)
        responderCaixa(QStringLiteral("OK"), &lida);
    t.acaoDoCabecalho(QStringLiteral("Remover cabeçalho"))->trigger();
    if (!tinha) {
        QCOMPARE(lida.titulo, QStringLiteral("Cabeçalho"));
        QCOMPARE(lida.texto, QStringLiteral("Este modelo não tem cabeçalho no começo."));
        QCOMPARE(t.editor->toPlainText(), antes);
        QCOMPARE(tabelasDo(t.editor->document()), tabelasAntes);
        QVERIFY(!t.salvarLigado());
        return;
    }
    QCOMPARE(tabelasDo(t.editor->document()), 0);
    QVERIFY(!temLinhaHorizontal(t.editor->document()));
    // Nothing may be left over from the header, not even an empty line before the body.
    QCOMPARE(t.editor->toPlainText(), textoDepois);
    QVERIFY(t.salvarLigado());
    // Um só passo para desfazer
    t.editor->undo();
    QCOMPARE(t.editor->toPlainText(), antes);
}

void TstModelosDocumentoDialog::logomarcaNoCursor_data()
{
    QTest::addColumn<int>("posicao");
    QTest::addColumn<int>("blocos");
    // "AntesDepois" has 5 + 6 = 11 characters. Position 5 falls between the two words and splits
    // the paragraph, while 11 is its end, where no empty paragraph may be added after the picture.
    QTest::newRow("meio do parágrafo quebra") << 5 << 2;
    QTest::newRow("fim do parágrafo não quebra") << 11 << 1;
}

void TstModelosDocumentoDialog::logomarcaNoCursor()
{
    QFETCH(int, posicao);
    QFETCH(int, blocos);
    BancoTeste banco;
    QVERIFY(banco.ok());
    guardarLogotipo(figura(100, 40));
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>AntesDepois</p>"));
    Tela t;
    t.editar();
    QTextCursor c = t.editor->textCursor();
    c.setPosition(posicao);
    t.editor->setTextCursor(c);

    CaixaLida lida;
    // This box has its own buttons, so the answer is the caption of the button to press.
    responderCaixa(QStringLiteral("O logotipo do Meu Cadastro"), &lida);
    QString rotulo;
    QString escolhido;
    // The size is asked after the source of the picture, within the same click, so both answers
    // must be in place beforehand. Accepting without choosing keeps the size offered first.
    quandoModal<QInputDialog>([&](QInputDialog *d) {
        rotulo = d->labelText();
        escolhido = d->textValue();
        d->accept();
    });
    clicar(botao(&t.d, QStringLiteral("Inserir logomarca...")));
    QCOMPARE(lida.titulo, QStringLiteral("Logomarca"));
    QCOMPARE(lida.texto, QStringLiteral("Qual imagem colocar no modelo?"));
    QCOMPARE(rotulo, QStringLiteral("Tamanho no documento:"));
    QCOMPARE(escolhido, QStringLiteral("Média (cerca de 5 cm)"));

    QTextDocument *doc = t.editor->document();
    QCOMPARE(doc->blockCount(), blocos);
    const QList<QTextImageFormat> figuras = figurasDo(doc);
    QCOMPARE(figuras.size(), 1);
    QCOMPARE(figuras.at(0).name(), ModelosDocumento::logotipo());
    // The 100 x 40 logo is enlarged to the width of the chosen size, not left at its own.
    QCOMPARE(qRound(figuras.at(0).width()), 189);
    QCOMPARE(qRound(figuras.at(0).height()), 76); // 189 x 40 / 100 = 75,6
    // In the text of a document, a picture takes the place of one character, this one.
    const QString imagem(QChar::ObjectReplacementCharacter);
    QCOMPARE(doc->firstBlock().text(), blocos == 1 ? QStringLiteral("AntesDepois") + imagem : QStringLiteral("Antes") + imagem);
    if (blocos == 2)
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("Depois"));
    // The picture fills one position and the cursor stays right behind it. When splitting at 5,
    // the picture is at 5 and the cursor at 6, still in the first paragraph, and "Depois" starts
    // at 7.
    QCOMPARE(t.editor->textCursor().position(), posicao + 1);
    QVERIFY(t.salvarLigado());
}

void TstModelosDocumentoDialog::logomarcaDeArquivo_data()
{
    QTest::addColumn<bool>("imagem");
    QTest::newRow("figura entra sem virar o logotipo") << true;
    QTest::newRow("arquivo que não é figura") << false;
}

void TstModelosDocumentoDialog::logomarcaDeArquivo()
{
    QFETCH(bool, imagem);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The record exists but has no logo, so the box asking which picture to use has nothing to
    // offer and is not shown.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imobiliária')"));
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(imagem ? QStringLiteral("logo.png") : QStringLiteral("logo.txt"));
    if (imagem) {
        QVERIFY(figura(300, 150, Qt::darkRed).save(arquivo));
    } else {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma figura");
    }
    Tela t;
    t.editar();

    // Sem logotipo guardado, vai direto ao arquivo
    QString tituloDoArquivo;
    quandoModal<QFileDialog>([&](QFileDialog *d) {
        tituloDoArquivo = d->windowTitle();
        // fileNameEdit is the name field inside Qt's own file dialog. A native dialog has no such
        // child widget.
        d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(arquivo);
        // accept is protected in QFileDialog and public in QDialog. The call is virtual, so going
        // through the base class still runs the version of the file dialog.
        static_cast<QDialog *>(d)->accept(); // o accept do QFileDialog confere o arquivo escolhido
    });
    CaixaLida lida;
    // What follows the file dialog depends on the file: a picture leads to the question about
    // size, anything else to an error box.
    if (imagem)
        quandoModal<QInputDialog>([](QInputDialog *d) { d->accept(); });
    else
        responderCaixa(QStringLiteral("OK"), &lida);
    clicar(t.logo);
    QCOMPARE(tituloDoArquivo, QStringLiteral("Escolher a logomarca"));
    if (!imagem) {
        QCOMPARE(lida.titulo, QStringLiteral("Logomarca"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível abrir esta imagem:\n")), qPrintable(lida.texto));
        QVERIFY(figurasDo(t.editor->document()).isEmpty());
        QVERIFY(!t.salvarLigado());
        return;
    }
    const QList<QTextImageFormat> figuras = figurasDo(t.editor->document());
    QCOMPARE(figuras.size(), 1);
    // The PNG is embedded as JPEG, so the template holds the picture itself and no path to the
    // file.
    QVERIFY(figuras.at(0).name().startsWith(QStringLiteral("data:image/jpeg;base64,")));
    QCOMPARE(qRound(figuras.at(0).width()), 189);
    // The picture goes into this template only. The logo of the office record stays empty.
    QCOMPARE(ModelosDocumento::logotipo(), QString());
}

void TstModelosDocumentoDialog::imagemColadaGrandeFicaLimitada()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    Tela t;
    t.editar();
    t.editor->moveCursor(QTextCursor::End);
    // ARGB32 has an alpha channel, but the fill makes every pixel opaque. Choosing JPEG here has
    // to come from the pixels and not from the format.
    QImage enorme(4000, 2000, QImage::Format_ARGB32);
    enorme.fill(Qt::darkGreen);
    QApplication::clipboard()->setImage(enorme);
    QTest::keyClick(t.editor, Qt::Key_V, Qt::ControlModifier);

    const QList<QTextImageFormat> figuras = figurasDo(t.editor->document());
    QCOMPARE(figuras.size(), 1);
    // Toda opaca: vira JPEG, dentro de 800 x 400 sem deformar
    QVERIFY(figuras.at(0).name().startsWith(QStringLiteral("data:image/jpeg;base64,")));
    // Both sides are divided by 5: 4000 x 2000 becomes 800 x 400. The data itself is reduced, not
    // just the size at which it is shown.
    QCOMPARE(imagemDoUri(figuras.at(0).name()).size(), QSize(800, 400));
    QCOMPARE(qRound(figuras.at(0).width()), 800);
    QCOMPARE(qRound(figuras.at(0).height()), 400);
    QVERIFY(t.salvarLigado());
    clicar(t.bt(QStringLiteral("Salvar")));
    // The stored text includes the picture in base64, which is a third longer than the binary
    // data, so this limits what one pasted image adds to a row.
    QVERIFY(BancoTeste::valor(QStringLiteral("SELECT length(html) FROM documento_modelos")).toInt() < 200000);
}

void TstModelosDocumentoDialog::htmlColadoNaoBuscaNaRede()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    QTcpServer servidor;
    // Listens on the local machine, on a free port picked by the system. An attempt to fetch the
    // image would show up here as a connection.
    QVERIFY(servidor.listen(QHostAddress::LocalHost));
    Tela t;
    t.editar();
    t.editor->moveCursor(QTextCursor::End);

    // 1600 x 1600 is over the limit in both directions. The height decides: 400 / 1600 is a
    // quarter, which gives 400 x 400.
    const QString enorme = ModelosDocumento::imagemEmbutida(figura(1600, 1600));
    auto *mime = new QMimeData;
    // The second tag is in capitals with single quotes, both valid in HTML, so the images must be
    // found without depending on how the tag is written.
    mime->setHtml(QStringLiteral("<p>Olá <img src=\"http://127.0.0.1:%1/x.png\" width=\"50\"> e "
                                 "<IMG SRC='%2'> fim</p>")
                      .arg(servidor.serverPort())
                      .arg(enorme));
    mime->setText(QStringLiteral("Olá e fim"));
    // The clipboard takes ownership of mime, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(t.editor, Qt::Key_V, Qt::ControlModifier);
    t.d.grab(); // desenha o texto, como na tela

    QVERIFY(t.editor->toPlainText().contains(QStringLiteral("Olá")));
    const QList<QTextImageFormat> figuras = figurasDo(t.editor->document());
    // Of the two images, the one with a network address is dropped and the embedded one stays.
    QCOMPARE(figuras.size(), 1);
    QVERIFY(figuras.at(0).name().startsWith(QStringLiteral("data:image/")));
    QCOMPARE(imagemDoUri(figuras.at(0).name()).size(), QSize(400, 400));
    QVERIFY(!t.editor->toHtml().contains(QStringLiteral("127.0.0.1")));
    // Here running out of time is the good result: in 300 ms nobody connected to the server.
    QVERIFY(!esperar([&] { return servidor.hasPendingConnections(); }, 300));
}

void TstModelosDocumentoDialog::arquivosColados_data()
{
    QTest::addColumn<bool>("imagem");
    QTest::newRow("arquivo de figura entra limitado") << true;
    QTest::newRow("arquivo que não é figura é recusado") << false;
}

void TstModelosDocumentoDialog::arquivosColados()
{
    QFETCH(bool, imagem);
    BancoTeste banco;
    QVERIFY(banco.ok());
    inserir(QStringLiteral("Alfa"), QStringLiteral("contrato"), QStringLiteral("<p>Corpo</p>"));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(imagem ? QStringLiteral("foto.png") : QStringLiteral("planilha.csv"));
    if (imagem) {
        // Taller than wide, so the height is what limits it: 2000 is divided by 5 to give 400, and
        // the width follows as 200.
        QVERIFY(figura(1000, 2000).save(arquivo));
    } else {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a;b;c\n");
    }
    Tela t;
    t.editar();
    auto *mime = new QMimeData;
    // The clipboard has only the address of the file and no picture data, as when a file is copied
    // in a file manager, so the editor has to open the file itself.
    mime->setUrls({QUrl::fromLocalFile(arquivo)});
    QApplication::clipboard()->setMimeData(mime);
    CaixaLida lida;
    if (!imagem)
        responderCaixa(QStringLiteral("OK"), &lida);
    QTest::keyClick(t.editor, Qt::Key_V, Qt::ControlModifier);

    const QList<QTextImageFormat> figuras = figurasDo(t.editor->document());
    if (!imagem) {
        QCOMPARE(lida.titulo, QStringLiteral("Colar imagem"));
        // The message gives the file name alone, without its folder.
        QCOMPARE(lida.texto, QStringLiteral("Não foi possível colar \"planilha.csv\": o arquivo não é uma imagem que o "
                                            "sistema consiga ler."));
        QVERIFY(figuras.isEmpty());
        // A refused file leaves nothing behind, not even its address as text.
        QCOMPARE(t.editor->toPlainText(), QStringLiteral("Corpo"));
        return;
    }
    QCOMPARE(figuras.size(), 1);
    QCOMPARE(imagemDoUri(figuras.at(0).name()).size(), QSize(200, 400));
}

// Creates the QApplication and runs the slots of the class. The moc file is included below because
// a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TstModelosDocumentoDialog)
#include "tst_modelosdocumentodialog.moc"

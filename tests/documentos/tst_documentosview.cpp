/*
 * Drives the documents screen, DocumentosView, the way a user does: rows are put in the tables
 * with SQL, the view is opened, its buttons are clicked, and the list, the message boxes and the
 * files are read back. Each test gets a new database in init(), and cleanup() destroys the view
 * before it. A modal window blocks the click that opens it, so answers are armed beforehand,
 * through Interacao or FechaModais. Files meant for the desktop's viewer go to a fake URL handler.
 * The emission tests share helpers that read the record chooser, pick a row and wait for the
 * emission dialog.
 */
#include "assinatura/Assinatura.h"
#include "comum/documentos/ModelosDocumento.h"
#include "crm/Vendas.h"
#include "documentos/DocumentosTarvelo.h"
#include "documentos/DocumentosView.h"
#include "documentos/ValoresDocumento.h"
#include "janela/VizinhosDosDocumentos.h"
#include "lancamentos/Lancamentos.h"
#include "pessoas/EscolherPessoa.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using Interacao::CaixaLida;

// O visualizador falso: anota cada arquivo que a tela mandaria o desktop abrir
class VisualizadorFalso : public QObject
{
    Q_OBJECT
public:
    // One object serves the whole class, so init() empties this list before each test; otherwise a
    // file opened by one test would count in the next.
    QList<QUrl> abertos;
public Q_SLOTS:
    // Found by its name at run time, through the text given to setUrlHandler in initTestCase(). It
    // must remain a slot with a single QUrl parameter, and a rename here has to be made there too,
    // as the compiler would not complain.
    void abrir(const QUrl &url) { abertos << url; }
};

namespace {

// The PDF header at the start matters: the view refuses to open stored bytes that are not a PDF,
// as abrirSemOsBytes() checks.
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n");

// Aborts the whole run when the button is missing, so callers can use the result without testing
// it for null. Buttons are looked up by their visible text, which makes a changed caption fail
// loudly.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

// Um documento guardado; conteudo nulo = os bytes ainda não chegaram a este computador
void documento(qint64 id, const QString &contexto, const QString &nome, const QString &criadoEm = QString(),
               const QVariant &conteudo = QVariant(kPdf))
{
    // A document whose bytes are absent still records a size, 5000 here, because the size column
    // is filled even when the content is null.
    const qint64 tamanho = conteudo.isNull() ? 5000 : conteudo.toByteArray().size();
    // isNull() and not isEmpty(): a creation time passed as empty text is stored as given, and
    // just an omitted one gets the default date.
    BancoTeste::exec(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, "
                                    "conteudo, criado_em) VALUES (?, ?, 1, ?, ?, ?, ?)"),
                     {id, contexto, nome, tamanho, conteudo, criadoEm.isNull() ? QStringLiteral("2025-03-15 14:05:09") : criadoEm});
}

// An idAssinado of 0 means that there is no signed copy yet. assinados and total are the
// signatures obtained and requested, and teste marks a request made in test mode.
void assinatura(int id, qint64 idDocumento, qint64 idAssinado, const QString &situacao, int assinados = 0, int total = 2,
                int teste = 0)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO assinaturas (id, id_documento, id_documento_assinado, situacao, assinados, "
                                    "total, teste) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {id, idDocumento, idAssinado, situacao, assinados, total, teste});
}

// Fecha toda janela modal que abrir, anotando o título; responde as caixas pelo botão dado ao título
class FechaModais
{
public:
    // As janelas com um título de deixarPara ficam para quem as espera (Interacao::quandoModal)
    explicit FechaModais(QMap<QString, QString> respostas = {}, QStringList deixarPara = {})
        : m_respostas(std::move(respostas)), m_deixar(std::move(deixarPara))
    {
        m_timer = new QTimer;
        // A timer does the work because the test's own code is stuck inside the click while a
        // modal window is open, whereas that window's event loop still delivers timer events.
        // Passing m_timer as context ties the connection to it, so nothing runs after the
        // destructor deletes it.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this]() {
            QWidget *w = QApplication::activeModalWidget();
            // m_ultima keeps a window that takes longer than one tick to close from being noted
            // and answered twice. As a QPointer it turns null once the window is destroyed, so a
            // later window at the same address still counts as new.
            if (!w || w == m_ultima || m_deixar.contains(w->windowTitle()))
                return;
            m_ultima = w;
            titulos << w->windowTitle();
            if (auto *caixa = qobject_cast<QMessageBox *>(w)) {
                textos << caixa->text();
                const QString resposta = m_respostas.value(w->windowTitle());
                // Button texts may hold a mnemonic mark, so "&Yes" is compared as "Yes". Without a
                // configured answer for the title no button matches, and the box falls through to
                // its escape button.
                for (QAbstractButton *b : caixa->buttons())
                    if (!resposta.isEmpty() && b->text().remove(QLatin1Char('&')) == resposta) {
                        b->click();
                        return;
                    }
                // The escape button is what pressing Esc would trigger; in a box with OK alone it
                // is that OK. Boxes without one are rejected below like other dialogs.
                if (caixa->escapeButton()) {
                    caixa->escapeButton()->click();
                    return;
                }
            }
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        });
        // Every 20 ms, which is short enough for a chain of windows, one opening after another, to
        // be closed within a single click.
        m_timer->start(20);
    }
    ~FechaModais() { delete m_timer; }
    // Copying is forbidden because the object owns the timer through a raw pointer and a copy
    // would delete it a second time.
    FechaModais(const FechaModais &) = delete;
    FechaModais &operator=(const FechaModais &) = delete;

    // Titles in the order the windows were handled, noted before each one is answered. An empty
    // list is how several tests show that nothing opened.
    QStringList titulos;
    QStringList textos; // das caixas de mensagem

private:
    // Window title to button text. It is consulted for message boxes; other dialogs are rejected
    // whatever it says.
    QMap<QString, QString> m_respostas;
    QStringList m_deixar;
    QTimer *m_timer = nullptr;
    QPointer<QWidget> m_ultima;
};

} // namespace

// A tela "Documentos": a lista dos documentos guardados, a assinatura de cada um, as ações sobre um
// documento e as cinco emissões com o escolhedor de registro.
class TstDocumentosView : public QObject
{
    Q_OBJECT

private:
    // Declared before the view so that it is destroyed after it, the same order that cleanup()
    // follows explicitly.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<DocumentosView> tela;
    VisualizadorFalso visualizador;

    // Call it after inserting the rows the test wants listed; rows added later show up when the
    // view reloads. The pointer belongs to tela and is valid until tela.reset() or the next
    // abrir(). Showing the view and processing events gives the table real geometry, which the
    // mouse tests need.
    DocumentosView *abrir()
    {
        tela = std::make_unique<DocumentosView>();
        tela->resize(1100, 700);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    static QTableView *tabela(QWidget *v) { return v->findChild<QTableView *>(); }
    // Reads one column as text, row by row. With Qt::UserRole on column 0 it gives the document
    // ids instead of the dates shown there.
    static QStringList coluna(QWidget *v, int c, int papel = Qt::DisplayRole)
    {
        QStringList n;
        auto *m = tabela(v)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            n << m->index(r, c).data(papel).toString();
        return n;
    }
    static void selecionarLinha(QWidget *v, int linha)
    {
        tabela(v)->setCurrentIndex(tabela(v)->model()->index(linha, 0));
        tabela(v)->selectRow(linha);
        QApplication::processEvents();
    }
    // Finds the row by id and not by position, so tests do not depend on the order of the list.
    // The ids are compared as text because coluna() returns strings.
    static void selecionarId(QWidget *v, qint64 id)
    {
        const int linha = int(coluna(v, 0, Qt::UserRole).indexOf(QString::number(id)));
        QVERIFY2(linha >= 0, "o documento não está na lista");
        selecionarLinha(v, linha);
    }
    // Chooses by the context code stored in the item and not by the name shown, so the accents in
    // the captions do not matter.
    static void filtrar(QWidget *v, const QString &contexto)
    {
        auto *f = v->findChild<QComboBox *>();
        f->setCurrentIndex(f->findData(contexto));
        QApplication::processEvents();
    }
    // A entrada do menu "Emitir um documento" (0 contrato ... 4 venda)
    static void emitirPelaEntrada(QWidget *v, int entrada)
    {
        // The index follows the menu order that montagem() verifies. The chooser and the emission
        // dialog run inside trigger(), so by the time this returns they have been answered and
        // closed, and their handlers must be armed earlier.
        bt(v, QStringLiteral("Emitir um documento"))->menu()->actions().at(entrada)->trigger();
        QApplication::processEvents();
    }
    // Lê o escolhedor aberto: cabeçalhos, textos por linha e ids
    struct Escolhedor
    {
        // A plain copy of what the chooser showed, because its widgets cannot be counted on once
        // the dialog closes and the tests compare afterwards.
        QString titulo;
        QString pergunta;
        QStringList cabecalhos;
        QList<QStringList> linhas;
        QList<int> ids;
        bool escolherHabilitado = false;
        QSize tamanho;
    };
    static Escolhedor ler(QWidget *w)
    {
        Escolhedor e;
        e.titulo = w->windowTitle();
        e.tamanho = w->size();
        // Takes the first label found in the window as the question, so a label added before it
        // would change what the tests read.
        e.pergunta = w->findChild<QLabel *>()->text();
        auto *t = w->findChild<QTableWidget *>();
        for (int c = 0; c < t->columnCount(); ++c)
            e.cabecalhos << t->horizontalHeaderItem(c)->text();
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList textos;
            // A cell without an item reads as empty text, so each row keeps one entry per column.
            for (int c = 0; c < t->columnCount(); ++c)
                textos << (t->item(r, c) ? t->item(r, c)->text() : QString());
            e.linhas << textos;
            // The record id travels in the first column's UserRole; escolher() looks it up in the
            // same place.
            e.ids << t->item(r, 0)->data(Qt::UserRole).toInt();
        }
        e.escolherHabilitado = bt(w, QStringLiteral("Escolher"))->isEnabled();
        return e;
    }
    // Escolhe no escolhedor a linha do id dado (0 = cancela)
    static void escolher(QWidget *w, int id)
    {
        auto *t = w->findChild<QTableWidget *>();
        if (id <= 0) {
            bt(w, QStringLiteral("Cancelar"))->click();
            return;
        }
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->data(Qt::UserRole).toInt() == id) {
                // Making the row current is what the Escolher button then acts on.
                t->setCurrentCell(r, 0);
                break;
            }
        bt(w, QStringLiteral("Escolher"))->click();
    }
    // Espera o diálogo de emissão com o título dado; antes de fechá-lo, guarda um documento (a
    // lista recarregada depois tem de mostrá-lo)
    static void esperarEmissao(const QString &titulo, bool *apareceu)
    {
        // The new row is inserted while the dialog is open and the dialog is then rejected.
        // Finding "Recém emitido.pdf" afterwards therefore proves that the view reloads when the
        // dialog closes, even if it was not accepted. apareceu has to outlive the wait.
        Interacao::quandoModal(QStringLiteral("Emitir documento — ") + titulo, [apareceu](QWidget *w) {
            *apareceu = true;
            documento(9000, QStringLiteral("contrato"), QStringLiteral("Recém emitido.pdf"));
            static_cast<QDialog *>(w)->reject();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Os contextos do produto (os códigos e os nomes) sem depender do adaptador
        ModelosDocumento::Produto p;
        p.nome = QStringLiteral("tarvelo");
        p.contextos = {QStringLiteral("contrato"), QStringLiteral("lancamento"), QStringLiteral("pessoa"),
                       QStringLiteral("condominio"), QStringLiteral("venda")};
        p.nomeDoContexto = [](const QString &c) {
            static const QMap<QString, QString> nomes = {
                {QStringLiteral("contrato"), QStringLiteral("Contrato")},
                {QStringLiteral("lancamento"), QStringLiteral("Lançamento")},
                {QStringLiteral("pessoa"), QStringLiteral("Pessoa")},
                {QStringLiteral("condominio"), QStringLiteral("Condomínio")},
                {QStringLiteral("venda"), QStringLiteral("Venda")},
                {QStringLiteral("balancete"), QStringLiteral("Balancete")}};
            // A code without a name is returned unchanged, which is why filtroPorContexto()
            // expects "informe_ir" and "repasse" in the list as they are.
            return nomes.value(c, c);
        };
        ModelosDocumento::configurar(p);
        // Como a janela principal faz ao abrir a tela
        DocumentosView::definirVizinhos(VizinhosDosDocumentos::daTela());
        ValoresDocumento::definirVizinhos(VizinhosDosDocumentos::dosValores());
        // From here on, QDesktopServices::openUrl with a file URL calls the fake instead of
        // starting a program. It is removed in cleanupTestCase(), before the object receiving the
        // calls is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        // Runs again for each row of a data-driven test, so those rows do not see one another's
        // records.
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        visualizador.abertos.clear();
    }
    void cleanup()
    {
        // The view goes first because it reads from the database, which must still be open while
        // the view exists.
        tela.reset();
        banco.reset();
    }

    // Fixes the texts and orders that the other tests lean on: the menu positions used by
    // emitirPelaEntrada(), the filter codes used by filtrar() and the captions by which bt() finds
    // buttons.
    void montagem()
    {
        DocumentosView *v = abrir();
        QStringList cabecalhos;
        for (int c = 0; c < tabela(v)->model()->columnCount(); ++c)
            cabecalhos << tabela(v)->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(cabecalhos, QStringList({"Emitido em", "Documento", "De", "Assinatura"}));
        auto *f = v->findChild<QComboBox *>();
        QStringList filtros;
        QStringList dados;
        for (int i = 0; i < f->count(); ++i) {
            filtros << f->itemText(i);
            dados << f->itemData(i).toString();
        }
        QCOMPARE(filtros, QStringList({"Todos", "Contrato", "Lançamento", "Pessoa", "Condomínio", "Venda"}));
        QCOMPARE(dados, QStringList({"", "contrato", "lancamento", "pessoa", "condominio", "venda"}));
        QStringList entradas;
        for (QAction *a : bt(v, "Emitir um documento")->menu()->actions())
            entradas << a->text();
        QCOMPARE(entradas, QStringList({"De um contrato (contrato de locação...)", "De um lançamento pago (recibo...)",
                                        "Para uma pessoa (declaração, notificação...)",
                                        "Para um condomínio (convocação de assembleia, comunicado...)",
                                        "De uma venda (autorização, proposta, recibo de sinal, promessa...)"}));
        QCOMPARE(bt(v, "Modelos de documentos...")->toolTip(),
                 QStringLiteral("Criar e alterar os modelos (o texto, os campos, a logomarca)"));
        QCOMPARE(bt(v, "Assinatura digital...")->toolTip(),
                 QStringLiteral("A conta da Autentique (a chave) e o modo de teste"));
        QCOMPARE(bt(v, "Enviar para assinar...")->toolTip(),
                 QStringLiteral("Manda o PDF para as partes assinarem pela Autentique (e-mail ou WhatsApp)"));
        // Sorting by clicking a header is off, so the order decided when loading, highest id
        // first, is the one the user sees.
        QVERIFY(!tabela(v)->isSortingEnabled());
        QCOMPARE(tabela(v)->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(tabela(v)->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        // A tabela de modelos existe desde a abertura da tela
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'documento_modelos'"), 1);
    }

    // "Contrato" mostra só os de contrato; os dos outros subsistemas, só "Todos"; sempre do id maior ao menor
    void filtroPorContexto()
    {
        // Ids and dates disagree on purpose. 20000007 is dated 2020 and 10000002 is dated 2026,
        // yet 20000007 must come first, which shows that the order follows the id and not the
        // date.
        documento(3, "contrato", "Contrato de locação.pdf", "2025-01-01 08:00:00");
        documento(20000007, "balancete", "Balancete 03-2025.pdf", "2020-01-01 08:00:00");
        documento(10000002, "contrato", "Termo de rescisão.pdf", "2026-01-01 08:00:00");
        documento(5, "repasse", "Repasse.pdf");
        documento(6, "conta_pagar", "Comprovante.png");
        documento(7, "informe_ir", "Informe.pdf");
        documento(8, "lancamento", "Recibo.pdf");
        DocumentosView *v = abrir();
        QCOMPARE(coluna(v, 0, Qt::UserRole), QStringList({"20000007", "10000002", "8", "7", "6", "5", "3"}));
        QCOMPARE(coluna(v, 2), QStringList({"Balancete", "Contrato", "Lançamento", "informe_ir", "conta_pagar", "repasse",
                                            "Contrato"}));
        filtrar(v, "contrato");
        QCOMPARE(coluna(v, 1), QStringList({"Termo de rescisão.pdf", "Contrato de locação.pdf"}));
        QCOMPARE(coluna(v, 0, Qt::UserRole), QStringList({"10000002", "3"}));
        filtrar(v, "venda");
        QCOMPARE(tabela(v)->model()->rowCount(), 0);
        filtrar(v, "");
        // Going back to the first entry must bring back all seven, including those that no
        // specific filter shows.
        QCOMPARE(tabela(v)->model()->rowCount(), 7);
    }

    // A valid time loses its seconds, 14:05:09 becoming 14h05. Anything that does not parse as a
    // full date and time gives an empty cell, not the raw text: a date alone, 30 February, hour 25
    // or another format.
    void emitidoEm_data()
    {
        QTest::addColumn<QString>("criadoEm");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("hora") << "2025-03-15 14:05:09" << "15/03/2025 14h05";
        QTest::newRow("meia-noite") << "2024-12-31 00:00:00" << "31/12/2024 00h00";
        QTest::newRow("vazio") << "" << "";
        QTest::newRow("só a data") << "2025-03-15" << "";
        QTest::newRow("dia que não existe") << "2025-02-30 10:00:00" << "";
        QTest::newRow("hora que não existe") << "2025-03-15 25:00:00" << "";
        QTest::newRow("outro formato") << "15/03/2025 14:05:09" << "";
    }
    void emitidoEm()
    {
        QFETCH(QString, criadoEm);
        QFETCH(QString, mostrado);
        documento(1, "pessoa", "Declaração.pdf", criadoEm);
        DocumentosView *v = abrir();
        QCOMPARE(coluna(v, 0), QStringList({mostrado}));
    }

    // Sem linha escolhida, as quatro ações de linha apagadas; "Conferir assinaturas" segue só os pedidos
    void botoesSeguemASelecao()
    {
        documento(1, "contrato", "A.pdf");
        documento(2, "contrato", "B.pdf");
        DocumentosView *v = abrir();
        const QStringList daLinha = {"Abrir / imprimir", "Salvar cópia...", "Enviar para assinar...", "Excluir"};
        for (const QString &b : daLinha)
            QVERIFY2(!bt(v, b)->isEnabled(), qPrintable(b));
        QVERIFY(!bt(v, "Conferir assinaturas")->isEnabled());
        // Zero stands for no selection.
        QCOMPARE(v->idSelecionado(), 0);
        // The list runs from the highest id down, so row 0 is document 2 and row 1 is document 1.
        selecionarLinha(v, 1);
        QCOMPARE(v->idSelecionado(), 1);
        for (const QString &b : daLinha)
            QVERIFY2(bt(v, b)->isEnabled(), qPrintable(b));
        QVERIFY(!bt(v, "Conferir assinaturas")->isEnabled());

        // Um pedido aguardando, de um documento que nem está na lista filtrada
        documento(3, "venda", "Proposta.pdf");
        // The pending request belongs to a sale document while the filter is set to contracts. The
        // button must follow pending requests in the whole table and not those of the rows shown.
        assinatura(1, 3, 0, "aguardando");
        filtrar(v, "contrato");
        QVERIFY(bt(v, "Conferir assinaturas")->isEnabled());
        // Filtering reloads the list and drops the selection, so the row actions go back to
        // disabled even though a document had been chosen.
        QCOMPARE(v->idSelecionado(), 0);
        for (const QString &b : daLinha)
            QVERIFY2(!bt(v, b)->isEnabled(), qPrintable(b));
    }

    // O texto e a cor da assinatura saem do último pedido em que o documento é o enviado ou a cópia assinada
    void colunaDaAssinatura()
    {
        for (int id = 1; id <= 6; ++id)
            documento(id, "contrato", QStringLiteral("Doc %1.pdf").arg(id));
        // With 1 of 3 signed the text counts who is still missing: 3 - 1 gives "Aguardando 2 de
        // 3".
        assinatura(1, 1, 0, "aguardando", 1, 3);
        assinatura(2, 2, 0, "erro");
        assinatura(3, 2, 3, "assinado", 2, 2); // o 3 é a cópia assinada do 2
        // The last argument marks a test-mode request, which adds "(teste)" to the text.
        assinatura(4, 4, 0, "recusado", 0, 2, 1);
        assinatura(5, 6, 0, "assinado", 2, 2);
        assinatura(6, 6, 0, "aguardando", 0, 1, 1); // reenviado depois de assinado: vale o último
        DocumentosView *v = abrir();
        const QStringList textos = coluna(v, 3);
        // Top row is document 6 and bottom row document 1. Document 5 has no request and stays
        // blank; document 2 had an error first and was signed later, so the later request wins;
        // document 3 takes its state from the request in which it is the signed copy.
        QCOMPARE(textos, QStringList({"⏳ Aguardando 1 de 1 (teste)", "", "❌ Recusado (teste)", "✅ Assinado",
                                      "✅ Assinado", "⏳ Aguardando 2 de 3"}));
        const QStringList cores = {"#b08900", "", "#d64545", "#2f9e44", "#2f9e44", "#b08900"};
        auto *m = tabela(v)->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QVariant cor = m->index(r, 3).data(Qt::ForegroundRole);
            // A row without a request has no foreground value at all, and the invalid variant is
            // compared as empty text.
            QCOMPARE(cor.isValid() ? cor.value<QBrush>().color().name() : QString(), cores.at(r));
            // A leitura de uma vez dá o mesmo que o pedido documento a documento
            const qint64 id = m->index(r, 0).data(Qt::UserRole).toLongLong();
            // The list reads the states together, while situacaoDoDocumento() reads one document.
            // Comparing them row by row keeps the two ways from drifting apart.
            QCOMPARE(textos.at(r), Assinatura::situacaoDoDocumento(id).texto());
        }
        BancoTeste::exec("UPDATE assinaturas SET situacao = 'erro' WHERE id = 3");
        // The UPDATE goes straight to the database, so the view has to be told to read again. The
        // model pointer m is used after this, which relies on the view refilling the same model.
        v->carregar();
        // Row 3 is document 3, whose request was just changed, so the error must reach the signed
        // copy as well.
        QCOMPARE(coluna(v, 3).at(3), QStringLiteral("⚠ Erro"));
        QCOMPARE(m->index(3, 3).data(Qt::ForegroundRole).value<QBrush>().color().name(), QStringLiteral("#d64545"));
    }

    // Conferindo... apagado enquanto confere; depois a legenda volta e o botão segue os pedidos que aguardam
    void conferirAssinaturas()
    {
        documento(1, "contrato", "A.pdf");
        assinatura(1, 1, 0, "aguardando");
        DocumentosView *v = abrir();
        QPushButton *conferir = bt(v, "Conferir assinaturas");
        QVERIFY(conferir->isEnabled());
        CaixaLida lida;
        // Armed before the click because the result comes later, in a box that opens while
        // esperar() is processing events.
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        conferir->click();
        // The click returns before the check is finished, so the busy caption and the disabled
        // button can be observed here, before any event is processed.
        QCOMPARE(conferir->text(), QStringLiteral("Conferindo..."));
        QVERIFY(!conferir->isEnabled());
        QVERIFY(Interacao::esperar([&]() { return lida.apareceu; }));
        QCOMPARE(lida.titulo, QStringLiteral("Assinaturas"));
        // What the box says depends on the outcome of the consultation, so the test just requires
        // that it says something.
        QVERIFY(!lida.texto.isEmpty());
        QCOMPARE(conferir->text(), QStringLiteral("Conferir assinaturas"));
        // The request is still waiting, so there is something left to check and the button comes
        // back enabled.
        QVERIFY(conferir->isEnabled());

        // Ninguém mais aguardando: a caixa diz o que o cliente disse e o botão fica apagado
        BancoTeste::exec("UPDATE assinaturas SET situacao = 'assinado'");
        v->carregar();
        QVERIFY(!conferir->isEnabled());
    }

    // A tela fechada no meio da conferência: a resposta só descarta o cliente, nenhuma caixa
    void conferirComATelaFechada()
    {
        documento(1, "contrato", "A.pdf");
        assinatura(1, 1, 0, "aguardando");
        DocumentosView *v = abrir();
        bt(v, "Conferir assinaturas")->click();
        // Destroys the view right after the click, while the check is still pending. A reply that
        // touched the view or opened a box from it would show up in the loop below.
        tela.reset();
        FechaModais modais;
        for (int i = 0; i < 10; ++i) {
            // Deferred deletions are sent explicitly because processing events outside a running
            // event loop can leave deleteLater() requests waiting. Ten rounds of 30 ms give the
            // late reply about 300 ms to arrive.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(30);
        }
        QCOMPARE(modais.titulos, QStringList());
    }

    void excluirPergunta_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("fica");
        QTest::newRow("não") << "No" << true;
        QTest::newRow("sim") << "Yes" << false;
    }
    void excluirPergunta()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, fica);
        // The second document is there to show that deleting touches the selected row alone; it is
        // counted again at the end.
        documento(1, "contrato", "Outro.pdf");
        documento(2, "contrato", "Contrato Ana.pdf");
        DocumentosView *v = abrir();
        selecionarId(v, 2);
        CaixaLida lida;
        Interacao::responderCaixa(resposta, &lida);
        Interacao::clicar(bt(v, "Excluir"));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Excluir documento"));
        QCOMPARE(lida.texto, QStringLiteral("Excluir o documento \"Contrato Ana.pdf\"?\n\nO PDF guardado aqui é apagado "
                                            "(as cópias que você salvou em outras pastas continuam)."));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM documentos_emitidos WHERE id = 2"), fica ? 1 : 0);
        // After "No" the list is as before, highest id first; after "Yes" the row must be gone
        // without reopening the view.
        QCOMPARE(coluna(v, 1), fica ? QStringList({"Contrato Ana.pdf", "Outro.pdf"}) : QStringList({"Outro.pdf"}));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM documentos_emitidos WHERE id = 1"), 1);
    }

    // A exclusão que o banco recusa diz por quê, e o documento continua na lista
    void excluirQueFalha()
    {
        // The tags in the name must reach the message exactly as typed, not dropped or altered on
        // the way.
        documento(1, "contrato", "Contrato <b>Ana</b>.pdf");
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER nao_apaga BEFORE DELETE ON documentos_emitidos "
                                                "BEGIN SELECT RAISE(ABORT, 'documento preso'); END")));
        DocumentosView *v = abrir();
        selecionarId(v, 1);
        CaixaLida pergunta;
        CaixaLida falha;
        // Waits by type and not by title, since the question and the failure share the title
        // "Excluir documento". The second answer is armed inside the first handler, before Yes is
        // clicked, because that click runs the deletion and opens the failure box.
        Interacao::quandoModal<QMessageBox>([&pergunta, &falha](QMessageBox *caixa) {
            // A primeira é a pergunta; a segunda, a falha
            pergunta.apareceu = true;
            Interacao::responderCaixa(QStringLiteral("OK"), &falha);
            Interacao::clicar(Interacao::botao(caixa, QStringLiteral("Yes")));
        });
        Interacao::clicar(bt(v, "Excluir"));
        QVERIFY(pergunta.apareceu);
        QVERIFY(falha.apareceu);
        QCOMPARE(falha.titulo, QStringLiteral("Excluir documento"));
        QVERIFY2(falha.texto.startsWith(QStringLiteral("O documento \"Contrato <b>Ana</b>.pdf\" não foi excluído:\n")),
                 qPrintable(falha.texto));
        QVERIFY2(falha.texto.contains(QStringLiteral("documento preso")), qPrintable(falha.texto));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM documentos_emitidos WHERE id = 1"), 1);
        // The refused row is still in the table, so the list must keep showing it.
        QCOMPARE(coluna(v, 1), QStringList({"Contrato <b>Ana</b>.pdf"}));
    }

    // Aguardando assinatura: pergunta antes de mandar de novo; recusado ou assinado vai sem perguntar
    void enviarDeNovo_data()
    {
        // pergunta tells whether the confirmation is expected, and envia whether any window of the
        // sending itself should follow it.
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("pergunta");
        QTest::addColumn<bool>("envia");
        QTest::newRow("aguardando, não") << "aguardando" << "No" << true << false;
        QTest::newRow("aguardando, sim") << "aguardando" << "Yes" << true << true;
        QTest::newRow("recusado") << "recusado" << "" << false << true;
        QTest::newRow("assinado") << "assinado" << "" << false << true;
        QTest::newRow("sem pedido") << "" << "" << false << true;
    }
    void enviarDeNovo()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, resposta);
        QFETCH(bool, pergunta);
        QFETCH(bool, envia);
        documento(1, "contrato", "A.pdf");
        if (!situacao.isEmpty())
            assinatura(1, 1, 0, situacao);
        DocumentosView *v = abrir();
        selecionarId(v, 1);
        // O envio em si (a conta do serviço, os signatários) é do subsistema de assinatura: aqui
        // só se confere se a tela pergunta e se passa adiante
        FechaModais modais({{QStringLiteral("Enviar para assinar"), resposta}});
        bt(v, "Enviar para assinar...")->click();
        QApplication::processEvents();
        // The confirmation can be recognised because it would be the first window to open. An
        // empty resposta leaves its entry without effect in FechaModais.
        const bool perguntou = modais.titulos.value(0) == QLatin1String("Enviar para assinar");
        QCOMPARE(perguntou, pergunta);
        // Takes the confirmation out of the count, and what is left belongs to the sending.
        // Answering "Yes" with two windows gives 2 - 1 = 1, so it went on; answering "No" gives 1
        // - 1 = 0.
        const qsizetype depois = modais.titulos.size() - (perguntou ? 1 : 0);
        QCOMPARE(depois > 0, envia);
    }

    void abrirSemOsBytes_data()
    {
        QTest::addColumn<QVariant>("conteudo");
        QTest::addColumn<QString>("motivo"); // vazio: qualquer motivo
        // Os bytes de um documento de outro computador ainda não chegaram: não é um arquivo vazio
        QTest::newRow("ainda não chegou") << QVariant(QMetaType::fromType<QByteArray>())
                                          << QStringLiteral("O PDF deste documento ainda não está neste computador (talvez "
                                                            "ainda venha pela rede).");
        // An empty motivo means that the exact wording is not checked, just that some reason
        // follows the fixed opening.
        QTest::newRow("não é PDF") << QVariant(QByteArrayLiteral("isto não é um PDF")) << QString();
    }
    void abrirSemOsBytes()
    {
        QFETCH(QVariant, conteudo);
        QFETCH(QString, motivo);
        documento(1, "contrato", "Contrato.pdf", QString(), conteudo);
        DocumentosView *v = abrir();
        // A document is listed even when its bytes are missing; the refusal comes on opening it.
        QCOMPARE(coluna(v, 1), QStringList({"Contrato.pdf"}));
        selecionarId(v, 1);
        CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(bt(v, "Abrir / imprimir"));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Documentos"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível abrir o PDF:\n")), qPrintable(lida.texto));
        // Being longer than the prefix means that a reason was given and the message does not end
        // at the colon.
        QVERIFY(lida.texto.size() > QStringLiteral("Não foi possível abrir o PDF:\n").size());
        if (!motivo.isEmpty())
            QCOMPARE(lida.texto, QStringLiteral("Não foi possível abrir o PDF:\n") + motivo);
        // Dois cliques fazem o mesmo
        CaixaLida outra;
        // A fresh answer is needed for each box, and this one has to be ready before the double
        // click.
        Interacao::responderCaixa(QStringLiteral("OK"), &outra);
        const QModelIndex celula = tabela(v)->model()->index(0, 1);
        // Mouse events go to the viewport, whose coordinates are those of visualRect(). A single
        // click comes before the double click, as with a real mouse.
        const QPoint ponto = tabela(v)->visualRect(celula).center();
        QTest::mouseClick(tabela(v)->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(tabela(v)->viewport(), Qt::LeftButton, {}, ponto);
        QApplication::processEvents();
        QVERIFY(outra.apareceu);
        QCOMPARE(outra.texto, lida.texto);
        // Neither attempt may hand a file to the viewer, so the list stays empty.
        QCOMPARE(visualizador.abertos, QList<QUrl>());
    }

    // A pasta dos documentos abertos feita por uma versão anterior (755, os PDFs 644): a cada abertura ela volta a
    // ser só do dono, e os arquivos também, os de antes e o de agora; um atalho lá dentro não é seguido
    void pastaDosAbertosSoDoDono()
    {
        QTemporaryDir temporaria;
        QVERIFY(temporaria.isValid());
        const QByteArray tmpAntes = qgetenv("TMPDIR");
        // QDir::tempPath() follows TMPDIR on Unix, so the view's folder of opened files lands
        // inside this test's directory and the real one is left alone.
        qputenv("TMPDIR", temporaria.path().toUtf8());
        // The guard restores the variable even when a QVERIFY leaves the test early. It is
        // declared after the temporary directory, so it runs before that directory is removed.
        const auto voltar = qScopeGuard([&tmpAntes]() {
            if (tmpAntes.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpAntes);
        });
        // canonicalPath() resolves links in the temporary path, so the folder built here matches
        // the URL the view produces.
        const QString pasta = QDir(temporaria.path()).canonicalPath() + QStringLiteral("/tarvelo");
        QVERIFY(QDir().mkpath(pasta));
        const auto todos = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                           | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        // Starts from 755 for the folder and 644 for the files, so the stricter modes checked at
        // the end can come from nothing but the view.
        QVERIFY(QFile::setPermissions(pasta, todos));
        const QString antigo = pasta + QStringLiteral("/Contrato antigo.pdf");
        QFile f(antigo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kPdf);
        f.close();
        const auto legivel = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(antigo, legivel));
        // Um atalho para um arquivo de fora: o modo do alvo não muda
        const QString fora = temporaria.path() + QStringLiteral("/de-outro.txt");
        QFile alvo(fora);
        QVERIFY(alvo.open(QIODevice::WriteOnly));
        alvo.close();
        QVERIFY(QFile::setPermissions(fora, legivel));
        // Changing permissions through a symbolic link acts on its target. If the view did not
        // pass over links, the outside file would lose its 644.
        QVERIFY(QFile::link(fora, pasta + QStringLiteral("/atalho.pdf")));

        documento(1, "contrato", "Contrato.pdf");
        DocumentosView *v = abrir();
        selecionarId(v, 1);
        Interacao::clicar(bt(v, "Abrir / imprimir"));
        // Exactly one file is opened, in the folder prepared above and under the document's own
        // name.
        QCOMPARE(visualizador.abertos, QList<QUrl>{QUrl::fromLocalFile(pasta + QStringLiteral("/Contrato.pdf"))});

        const auto soDoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto modo = [](const QString &caminho) {
            // Qt also reports what the current user may do, in separate flags. The mask leaves
            // just owner, group and others, so the comparison does not depend on who runs the
            // test.
            return QFileInfo(caminho).permissions()
                   & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                      | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                      | QFileDevice::ExeOther);
        };
        // The folder ends at 700 and the files at 600: the owner needs the execute bit to enter a
        // folder, while a PDF has no use for it.
        QCOMPARE(modo(pasta), soDoDono | QFileDevice::ExeOwner);
        QCOMPARE(modo(pasta + QStringLiteral("/Contrato.pdf")), soDoDono);
        // This file was not the one being opened, so its new mode shows that the whole folder is
        // gone over and not just the file written now.
        QCOMPARE(modo(antigo), soDoDono);
        QCOMPARE(modo(fora), legivel);
    }

    // A cópia escreve os bytes guardados (troca um arquivo que já existia) e diz onde ficou
    void salvarCopia()
    {
        documento(1, "contrato", "Contrato Ana.pdf");
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("copia.pdf"));
        {
            QFile velho(caminho);
            QVERIFY(velho.open(QIODevice::WriteOnly));
            // Far longer than the PDF that replaces it. If the copy wrote over the start without
            // truncating, the remaining x characters would make the final comparison fail.
            velho.write(QByteArray(100000, 'x'));
        }
        DocumentosView *v = abrir();
        selecionarId(v, 1);
        QString titulo;
        QString proposto;
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
            titulo = d->windowTitle();
            proposto = d->selectedFiles().value(0);
            // The target exists, so without this option the dialog would open its own overwrite
            // question, which nothing here answers.
            d->setOption(QFileDialog::DontConfirmOverwrite);
            // "fileNameEdit" is the object name of the field in Qt's own file dialog; a native
            // system dialog has no such child, so the view must not be showing one here.
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
            // QFileDialog overrides accept() as protected, hence the call through QDialog. It
            // still runs QFileDialog's version, since the method is virtual.
            static_cast<QDialog *>(d)->accept();
        });
        CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(bt(v, "Salvar cópia..."));
        QCOMPARE(titulo, QStringLiteral("Salvar cópia do PDF"));
        // The dialog must start with the document's stored name. Just the end is compared, because
        // the folder depends on the machine.
        QVERIFY2(proposto.endsWith(QStringLiteral("/Contrato Ana.pdf")), qPrintable(proposto));
        QCOMPARE(lida.titulo, QStringLiteral("Documentos"));
        QCOMPARE(lida.texto, QStringLiteral("✅ Cópia salva em:\n") + caminho);
        QFile copia(caminho);
        QVERIFY(copia.open(QIODevice::ReadOnly));
        QCOMPARE(copia.readAll(), kPdf);
    }

    // Sem caminho escolhido nada acontece; um caminho onde não se grava dá o erro do arquivo
    void salvarCopiaQueNaoGrava()
    {
        documento(1, "contrato", "Contrato.pdf");
        DocumentosView *v = abrir();
        selecionarId(v, 1);
        {
            // Cancelling the dialog must end the action with no message.
            Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) { static_cast<QDialog *>(d)->reject(); });
            Interacao::clicar(bt(v, "Salvar cópia..."));
            FechaModais depois;
            QApplication::processEvents();
            QCOMPARE(depois.titulos, QStringList());
        }
        // Em /proc nem o administrador cria arquivos
        const QString caminho = QStringLiteral("/proc/tarvelo-copia.pdf");
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
            static_cast<QDialog *>(d)->accept();
        });
        CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(bt(v, "Salvar cópia..."));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Documentos"));
        // The fixed opening comes from the view and the rest is the file's own error, so only its
        // presence is checked, by length.
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível salvar:\n")), qPrintable(lida.texto));
        QVERIFY(lida.texto.size() > QStringLiteral("Não foi possível salvar:\n").size());
        QVERIFY(!QFile::exists(caminho));
    }

    // Sem os bytes aqui, a cópia diz que o PDF ainda não chegou e não grava nada
    void salvarCopiaSemOsBytes()
    {
        documento(1, "contrato", "Contrato.pdf", QString(), QVariant(QMetaType::fromType<QByteArray>()));
        DocumentosView *v = abrir();
        selecionarId(v, 1);
        FechaModais modais;
        // FechaModais answers whatever opens, so a file dialog would have been closed as well and
        // its title would appear in the list compared below.
        Interacao::clicar(bt(v, "Salvar cópia..."));
        // Uma caixa só, sem o diálogo de arquivo
        QCOMPARE(modais.titulos, QStringList({"Documentos"}));
        const QString texto = modais.textos.value(0);
        QVERIFY2(texto.contains(QStringLiteral("ainda não está neste computador")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("rede")));
        QVERIFY(texto.contains(QStringLiteral("Nenhuma cópia foi salva")));
    }

    // --- As emissões ---

    // Um só condomínio ativo vai sem perguntar; os inativos e os que não são condomínio nunca entram
    void condominioUnico()
    {
        // One row passes both conditions, being a condominium and active; each of the others fails
        // exactly one of them, so both conditions are exercised.
        BancoTeste::exec("INSERT INTO grupos (id, tipo, nome, cidade, ativo) VALUES (1, 'condominio', 'Cond. Sol', "
                         "'Joinville', 1), (2, 'condominio', 'Cond. Lua', 'Joinville', 0), (3, 'predio', 'Ed. Mar', '', 1)");
        DocumentosView *v = abrir();
        bool emitiu = false;
        // The wait is on the title made from the active condominium's name. No answer is armed for
        // the chooser, since it should not appear.
        esperarEmissao(QStringLiteral("Cond. Sol"), &emitiu);
        emitirPelaEntrada(v, 3);
        QVERIFY(emitiu);
        // A lista foi recarregada depois do diálogo
        QCOMPARE(coluna(v, 1), QStringList({"Recém emitido.pdf"}));
    }

    void condominiosAtivos()
    {
        BancoTeste::exec("INSERT INTO grupos (id, tipo, nome, cidade, ativo) VALUES (1, 'condominio', 'Cond. Sol', "
                         "'Joinville', 1), (2, 'condominio', 'Cond. Lua', 'Blumenau', 0), (3, 'condominio', "
                         "'Cond. Aurora', 'Itajaí', 1)");
        DocumentosView *v = abrir();
        Escolhedor e;
        bool emitiu = false;
        // Two waits are armed before the single trigger: the chooser comes first and, once a row
        // is picked in it, the emission dialog.
        Interacao::quandoModal(QStringLiteral("Documento de um condomínio"), [&](QWidget *w) {
            e = ler(w);
            // Picks the second row, so the emission title proves that the choice was followed and
            // not simply the first row taken.
            escolher(w, 1);
        });
        esperarEmissao(QStringLiteral("Cond. Sol"), &emitiu);
        emitirPelaEntrada(v, 3);
        QCOMPARE(e.pergunta, QStringLiteral("Escolha o condomínio:"));
        QCOMPARE(e.cabecalhos, QStringList({"Condomínio", "Cidade"}));
        QCOMPARE(e.linhas, QList<QStringList>({{"Cond. Aurora", "Itajaí"}, {"Cond. Sol", "Joinville"}}));
        // Ordered by name and not by id: Aurora, with id 3, comes before Sol, with id 1.
        QCOMPARE(e.ids, QList<int>({3, 1}));
        QCOMPARE(e.tamanho, QSize(720, 440));
        QVERIFY(emitiu);
    }

    void semCondominioNemVenda_data()
    {
        QTest::addColumn<int>("entrada");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("condomínio") << 3 << "Documento de um condomínio" << "Nenhum condomínio cadastrado (em Imóveis).";
        QTest::newRow("venda") << 4 << "Documento de uma venda" << "Nenhuma venda cadastrada (menu Vendas).";
    }
    void semCondominioNemVenda()
    {
        QFETCH(int, entrada);
        QFETCH(QString, titulo);
        QFETCH(QString, texto);
        // The condominium exists but is inactive, and must count as none. The same row has no
        // bearing on the sale case, where the table is empty.
        BancoTeste::exec("INSERT INTO grupos (id, tipo, nome, ativo) VALUES (2, 'condominio', 'Cond. Lua', 0)");
        DocumentosView *v = abrir();
        FechaModais modais;
        emitirPelaEntrada(v, entrada);
        // Exactly one window is expected: the message, with neither a chooser nor an emission
        // dialog after it.
        QCOMPARE(modais.titulos, QStringList({titulo}));
        QCOMPARE(modais.textos, QStringList({texto}));
    }

    // Uma venda só ainda pergunta; as concluídas e as desistências vão para o fim
    void vendas()
    {
        BancoTeste::exec("INSERT INTO vendas (id, id_imovel, etapa) VALUES (1, 1, 'proposta'), (2, 1, 'concluida'), "
                         "(3, 1, 'desistencia'), (4, 1, 'documentacao'), (5, 1, 'concluida')");
        DocumentosView *v = abrir();
        Escolhedor e;
        bool emitiu = false;
        Interacao::quandoModal(QStringLiteral("Documento de uma venda"), [&](QWidget *w) {
            e = ler(w);
            escolher(w, 4);
        });
        esperarEmissao(Vendas::titulo(4), &emitiu);
        emitirPelaEntrada(v, 4);
        QCOMPARE(e.pergunta, QStringLiteral("Escolha a venda:"));
        QCOMPARE(e.cabecalhos, QStringList({"Venda", "Etapa"}));
        // Open sales come first, 4 and 1. Concluded and abandoned ones then form a single group,
        // 5, 3 and 2, not separated by stage. Ids go down within each group.
        QCOMPARE(e.ids, QList<int>({4, 1, 5, 3, 2}));
        QCOMPARE(e.linhas.at(0), QStringList({Vendas::titulo(4), Vendas::nomeDaEtapa("documentacao")}));
        QVERIFY(emitiu);

        // Leaves one concluded sale. A condominium alone is used without asking, but a sale alone
        // must still show the chooser.
        BancoTeste::exec("DELETE FROM vendas WHERE id <> 2");
        Interacao::quandoModal(QStringLiteral("Documento de uma venda"), [&](QWidget *w) {
            e = ler(w);
            escolher(w, 0);
        });
        // The chooser is left for the handler above, and anything else that opened would be noted.
        // With the choice cancelled there should be nothing.
        FechaModais depois({}, {QStringLiteral("Documento de uma venda")});
        emitirPelaEntrada(v, 4);
        QCOMPARE(e.ids, QList<int>({2}));
        QCOMPARE(depois.titulos, QStringList());
    }

    // Os ativos primeiro, cada grupo do id maior ao menor; início que não é data fica vazio
    void contratos()
    {
        BancoTeste::exec("INSERT INTO contratos (id, id_imovel, situacao, inicio) VALUES (1, 1, 'ativo', '2024-02-01'), "
                         "(2, 1, 'encerrado', '2023-01-10'), (3, 1, 'ativo', ''), (4, 1, 'encerrado', '2024-13-01'), "
                         "(5, 1, 'ativo', '2025-06-30')");
        DocumentosView *v = abrir();
        Escolhedor e;
        bool emitiu = false;
        Interacao::quandoModal(QStringLiteral("Documento de um contrato"), [&](QWidget *w) {
            e = ler(w);
            // Picks an ended contract, to show that being at the bottom of the list does not stop
            // a document from being emitted for it.
            escolher(w, 2);
        });
        esperarEmissao(DocumentosTarvelo::tituloDoContrato(2), &emitiu);
        emitirPelaEntrada(v, 0);
        QCOMPARE(e.pergunta, QStringLiteral("Escolha o contrato:"));
        QCOMPARE(e.cabecalhos, QStringList({"Contrato", "Início", "Situação"}));
        // Active contracts give 5, 3, 1 and ended ones 4, 2.
        QCOMPARE(e.ids, QList<int>({5, 3, 1, 4, 2}));
        QCOMPARE(e.linhas.at(0), QStringList({DocumentosTarvelo::tituloDoContrato(5), "30/06/2025", "ativo"}));
        QCOMPARE(e.linhas.at(1).at(1), QString());
        // The start of contract 4 has month 13 and is shown blank, like the empty one of contract
        // 3, while the contract itself stays in the list.
        QCOMPARE(e.linhas.at(3), QStringList({DocumentosTarvelo::tituloDoContrato(4), "", "encerrado"}));
        QVERIFY(emitiu);
        QCOMPARE(coluna(v, 1), QStringList({"Recém emitido.pdf"}));
    }

    // O teclado do escolhedor do contrato: Enter toma o contrato selecionado ou o único da lista; com vários e
    // nenhum escolhido, Enter não fecha
    void contratoPeloTeclado_data()
    {
        QTest::addColumn<int>("contratos");
        QTest::addColumn<QList<int>>("teclas");
        // Id of the contract that the keys should pick, or 0 when the chooser must stay open.
        QTest::addColumn<int>("escolhido");
        const int baixo = Qt::Key_Down, enter = Qt::Key_Return;
        QTest::newRow("um só, Enter") << 1 << QList<int>{enter} << 1;
        // Three contracts are listed as 3, 2, 1, and Down followed by Enter must take the second
        // row, contract 2.
        QTest::newRow("para baixo e Enter") << 3 << QList<int>{baixo, enter} << 2;
        QTest::newRow("vários sem escolher") << 3 << QList<int>{enter} << 0;
    }
    void contratoPeloTeclado()
    {
        QFETCH(int, contratos);
        QFETCH(QList<int>, teclas);
        QFETCH(int, escolhido);
        for (int i = 1; i <= contratos; ++i)
            BancoTeste::exec("INSERT INTO contratos (id, id_imovel, situacao, inicio) VALUES (?, 1, 'ativo', '2024-02-01')",
                             {i});
        DocumentosView *v = abrir();
        bool aberto = false;
        bool emitiu = false;
        Interacao::quandoModal(QStringLiteral("Documento de um contrato"), [&](QWidget *w) {
            auto *t = w->findChild<QTableWidget *>();
            // The keys are sent to the table, so the test covers how Enter behaves while the list
            // has the focus and not the button's own handling.
            t->setFocus();
            for (const int tecla : teclas)
                QTest::keyClick(t, Qt::Key(tecla));
            // Still visible means that Enter did not close it. The chooser is then cancelled,
            // otherwise emitirPelaEntrada() would not return.
            aberto = w->isVisible();
            if (aberto)
                escolher(w, 0);
        });
        // Armed just when a choice is expected; with 0 no emission dialog should open for it to
        // answer.
        if (escolhido > 0)
            esperarEmissao(DocumentosTarvelo::tituloDoContrato(escolhido), &emitiu);
        emitirPelaEntrada(v, 0);
        QCOMPARE(aberto, escolhido == 0);
        QCOMPARE(emitiu, escolhido > 0);
    }

    // Sem contrato: "(nenhum por enquanto)" e "Escolher" apagado; cancelar não emite nem recarrega
    void semContrato()
    {
        DocumentosView *v = abrir();
        Escolhedor e;
        Interacao::quandoModal(QStringLiteral("Documento de um contrato"), [&](QWidget *w) {
            e = ler(w);
            escolher(w, 0);
        });
        FechaModais depois({}, {QStringLiteral("Documento de um contrato")});
        emitirPelaEntrada(v, 0);
        // The chooser still opens with nothing to choose, unlike the condominium and sale cases,
        // which show a message in its place.
        QCOMPARE(e.pergunta, QStringLiteral("Escolha o contrato:\n\n(nenhum por enquanto)"));
        QVERIFY(!e.escolherHabilitado);
        QVERIFY(e.linhas.isEmpty());
        QCOMPARE(depois.titulos, QStringList());
    }

    // No máximo os 300 pagos mais recentes; sem pessoa, "Quem pagou" vazio; sem descrição, o nome do tipo
    void lancamentosPagos()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana Souza')");
        // One transaction around the loop avoids a separate commit for each of the 305 inserts.
        QSqlDatabase::database().transaction();
        // Payment i falls i days after 2024-01-01, so a higher id is a later payment: number 305
        // is paid on 2024-11-01.
        for (int i = 1; i <= 305; ++i)
            BancoTeste::exec("INSERT INTO lancamentos (id, competencia, id_pessoa, tipo, descricao, valor, vencimento, "
                             "situacao, pago_em, valor_pago) VALUES (?, '2025-03', 1, 'aluguel', 'Aluguel de março', "
                             "1000, '2025-03-10', 'pago', ?, 1000)",
                             {i, QDate(2024, 1, 1).addDays(i).toString("yyyy-MM-dd")});
        QSqlDatabase::database().commit();
        // O mais recente de todos, sem pessoa e sem descrição; um aberto e um cancelado que nunca entram
        BancoTeste::exec("INSERT INTO lancamentos (id, competencia, id_pessoa, tipo, descricao, valor, vencimento, "
                         "situacao, pago_em, valor_pago) VALUES (400, '2025-04', 77, 'multa', '  ', 10, '2025-04-10', "
                         "'pago', '2026-01-05', 1234.5), (401, '2025-04', 1, 'aluguel', 'x', 10, '2025-04-10', 'aberto', "
                         "'2026-02-01', 0), (402, '2025-04', 1, 'aluguel', 'y', 10, '2025-04-10', 'cancelado', "
                         "'2026-02-01', 0), (403, '2025-04', 1, 'aluguel', 'Mesmo dia', 10, '2025-04-10', 'pago', "
                         "'2026-01-05', 10)");
        DocumentosView *v = abrir();
        Escolhedor e;
        bool emitiu = false;
        Interacao::quandoModal(QStringLiteral("Documento de um lançamento pago"), [&](QWidget *w) {
            e = ler(w);
            escolher(w, 400);
        });
        esperarEmissao(DocumentosTarvelo::tituloDoLancamento(400), &emitiu);
        emitirPelaEntrada(v, 1);
        QCOMPARE(e.pergunta, QStringLiteral("Escolha o lançamento pago (para o recibo, por exemplo):"));
        QCOMPARE(e.cabecalhos, QStringList({"Quem pagou", "O quê", "Mês", "Valor pago", "Pago em"}));
        QCOMPARE(e.linhas.size(), 300);
        // 403 and 400 were paid on the same day, the latest of all, and the higher id goes first.
        // The others follow by payment date.
        QCOMPARE(e.ids.mid(0, 3), QList<int>({403, 400, 305}));
        // There are 307 paid entries: 305 from the loop plus 400 and 403. After those two, 298
        // places remain, filled from 305 down to 8.
        QCOMPARE(e.ids.last(), 8);
        // Person 77 does not exist, so the name is blank, and a description made of spaces counts
        // as none. The amount is the 1234.5 actually paid, not the 10 charged, and is formatted
        // with the default locale so that the test passes whatever the machine uses.
        QCOMPARE(e.linhas.at(1), QStringList({"", Lancamentos::nomeDoTipo("multa"), "04/2025",
                                              "R$ " + QLocale().toString(1234.5, 'f', 2), "05/01/2026"}));
        QCOMPARE(e.linhas.at(2), QStringList({"Ana Souza", "Aluguel de março", "03/2025",
                                              "R$ " + QLocale().toString(1000.0, 'f', 2), "01/11/2024"}));
        // 401 and 402 have a later date in pago_em than all the others, so they would head the
        // list if the situation were not checked.
        QVERIFY(!e.ids.contains(401));
        QVERIFY(!e.ids.contains(402));
        QVERIFY(emitiu);
    }

    // O documento da pessoa leva só o nome, sem o CPF ou CNPJ entre parênteses
    void pessoa()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome, tipo_pessoa, cpf_cnpj, ativo) VALUES "
                         "(1, 'Ana Souza', 'PF', '123.456.789-09', 1), (2, 'Imobiliária X', 'PJ', '', 0)");
        DocumentosView *v = abrir();
        bool emitiu = false;
        int linhas = -1;
        Interacao::quandoModal(QStringLiteral("Documento para uma pessoa"), [&](QWidget *w) {
            // This chooser shows a model in a QTableView and not a QTableWidget, so ler() and
            // escolher() do not apply and the row is picked by hand.
            auto *t = w->findChild<QTableView *>();
            linhas = t->model()->rowCount();
            t->selectRow(0);
            bt(w, QStringLiteral("Escolher"))->click();
        });
        esperarEmissao(QStringLiteral("Ana Souza"), &emitiu);
        emitirPelaEntrada(v, 2);
        // The inactive person is left out, which leaves one row, the one selected above.
        QCOMPARE(linhas, 1);
        QVERIFY(emitiu);
        // Shows that the person does have a document number that another text includes, so its
        // absence from the awaited title is not for lack of data.
        QCOMPARE(EscolherPessoa::nomeComDocumento(1), QStringLiteral("Ana Souza (CPF 123.456.789-09)"));
        QCOMPARE(coluna(v, 1), QStringList({"Recém emitido.pdf"}));
    }
};

// QTEST_MAIN creates a QApplication, which widgets need. The .moc include after it is required
// because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TstDocumentosView)
#include "tst_documentosview.moc"

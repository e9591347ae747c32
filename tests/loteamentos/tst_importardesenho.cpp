// O diálogo que liga o DXF do topógrafo aos lotes cadastrados, dirigido de verdade (offscreen): as camadas
// sugeridas, o resumo, a escolha à mão e a gravação com a latitude e a longitude de cada lote.
#include "BancoTeste.h"
#include "Interacao.h"
#include "comuns/TrabalhoDeFundo.h"
#include "loteamentos/ImportarDesenhoDialog.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// Every test here prepares its answers before calling the import: the lambdas given to Interacao
// run while that call is still open. A QVERIFY or QCOMPARE that fails inside a lambda leaves only
// the lambda, so the tests check again afterwards, through flags, captured boxes and the database.
class TstImportarDesenho : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The tests reach the database through static BancoTeste calls, so this pointer exists only to
    // decide its lifetime: created in init(), gone in cleanup(). The folder above lives for the
    // whole run instead, because the generated drawings are only read.
    std::unique_ptr<BancoTeste> m_banco;

    // Finds a row by the text in column 1, since the dialog puts lots without a contour first and
    // the row number does not follow the lot number. Gives -1 when the lot is not listed; item()
    // has no cell for that row, so callers must ask for a lot that is in the table.
    static int linhaDoLote(QTableWidget *t, const QString &lote)
    {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 1)->text() == lote)
                return r;
        return -1;
    }

private slots:
    // Runs once, before the first init(): a Python script writes the drawings into the temporary
    // folder and the tests share them. A failure here makes Qt Test skip every test function, so
    // none of them has to check that its DXF exists.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("loteamentos/dxf_de_teste.py"), QStringLiteral("gerar"), m_dir.path()});
        // Also false when the interpreter cannot be started, so a machine without it stops here
        // and not at the exit code below. The limit is two minutes.
        QVERIFY(py.waitForFinished(120000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    }

    // Gives every test the same start: subdivision 5 with lots A1 to A4, ids 101 to 104, 360 m²
    // each, and subdivision 6 with no lots. No contour, front or coordinate is filled in, so
    // whatever a test finds there came from its own import.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'loteamento', 'Jardim'), "
                                                "(6, 'loteamento', 'Vazio')")));
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, area_terreno_m2) "
                                                    "VALUES (?, 5, 'terreno', ?, 360)"),
                                     {100 + i, QStringLiteral("L%1").arg(i)}));
            // The block and the lot number live in this second table, tied to the property by id.
            // The dialog shows these numbers, not the L1 to L4 written as the property's
            // identification.
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote) VALUES (?, 'A', ?)"),
                                     {100 + i, QString::number(i)}));
        }
    }
    void cleanup() { m_banco.reset(); }

    // Follows one import from the suggested layers to the saved rows. The choice by hand in the
    // middle is undone before saving, so the database must end with the three automatic matches
    // and lot 4 without a contour.
    void importaComLatitudeELongitude()
    {
        bool abriu = false;
        Interacao::CaixaLida aviso;
        Interacao::quandoModal<ImportarDesenhoDialog>([&](ImportarDesenhoDialog *d) {
            abriu = true;
            // The combo boxes carry the bare layer name as data, while the visible text adds a
            // count, as in "Lotes  (3 contornos fechados)". That is why most checks below use
            // currentData().
            QCOMPARE(d->windowTitle(), QStringLiteral("Desenho dos lotes - Jardim"));
            auto *lotes = d->findChild<QComboBox *>(QStringLiteral("comboLotes"));
            auto *numeros = d->findChild<QComboBox *>(QStringLiteral("comboNumeros"));
            auto *fundo = d->findChild<QComboBox *>(QStringLiteral("comboFundo"));
            auto *eixos = d->findChild<QComboBox *>(QStringLiteral("comboEixos"));
            auto *resumo = d->findChild<QLabel *>(QStringLiteral("rotuloResumo"));
            auto *tabela = d->findChild<QTableWidget *>(QStringLiteral("tabela"));
            QPushButton *gravar = qobject_cast<QPushButton *>(Interacao::botao(d, QStringLiteral("Gravar o desenho")));
            QVERIFY(lotes && numeros && fundo && eixos && resumo && tabela && gravar);
            QCOMPARE(lotes->currentData().toString(), QStringLiteral("Lotes"));
            QCOMPARE(lotes->currentText(), QStringLiteral("Lotes  (3 contornos fechados)"));
            QCOMPARE(numeros->currentData().toString(), QStringLiteral("Numeros"));
            QCOMPARE(fundo->currentData().toString(), QStringLiteral("Lotes"));
            QCOMPARE(eixos->currentData().toString(), QStringLiteral("EIXO_RUAS"));
            QVERIFY2(resumo->text().startsWith(QStringLiteral("<b>3 de 4 lotes</b> com o contorno do desenho. 1 sem contorno.<br>Frente e "
                                                              "fundos: <b>3</b> lote(s) do meio da quadra;")),
                     qPrintable(resumo->text()));
            QVERIFY(gravar->isEnabled());
            // O lote sem contorno vem primeiro
            QCOMPARE(tabela->rowCount(), 4);
            QCOMPARE(tabela->item(0, 1)->text(), QStringLiteral("4"));
            QCOMPARE(tabela->item(0, 7)->text(), QStringLiteral("⚠ não achado no desenho"));
            // Looked up again by number because lot 4 took row 0. The combo box of each row sits
            // in column 3 as a cell widget, so it is reached with cellWidget() and not item().
            const int r2 = linhaDoLote(tabela, QStringLiteral("2"));
            QCOMPARE(tabela->item(r2, 2)->text(), QStringLiteral("360,00 m²"));
            QCOMPARE(tabela->item(r2, 4)->text(), QStringLiteral("360,00 m²"));
            QCOMPARE(tabela->item(r2, 5)->text(), QStringLiteral("12,00 m"));
            QCOMPARE(tabela->item(r2, 6)->text(), QStringLiteral("12,00 m"));
            QCOMPARE(tabela->item(r2, 7)->text(), QStringLiteral("pelo número e a área"));

            // À mão: o contorno do lote 2 também para o 4 é repetido e trava a gravação; nenhum destrava
            auto *lista4 = qobject_cast<QComboBox *>(tabela->cellWidget(0, 3));
            auto *lista2 = qobject_cast<QComboBox *>(tabela->cellWidget(r2, 3));
            QVERIFY(lista4 && lista2);
            QCOMPARE(lista4->itemText(0), QStringLiteral("(nenhum)"));
            // Four entries: "(nenhum)" plus the three closed contours of the layer. Every list
            // offers all the contours, also those already taken by another lot, and that is what
            // makes the repeated choice possible.
            QCOMPARE(lista4->count(), 4);
            // Picks in lot 4's list the entry with the same data as lot 2's current choice.
            // Changing the index updates the summary, the button and column 7 at once, so the
            // checks that follow need no waiting.
            lista4->setCurrentIndex(lista4->findData(lista2->currentData()));
            QVERIFY(resumo->text().contains(QStringLiteral("1 contorno(s) escolhido(s) para mais de um lote.")));
            QVERIFY(!gravar->isEnabled());
            QCOMPARE(tabela->item(0, 7)->text(), QStringLiteral("escolhido à mão"));
            lista4->setCurrentIndex(0);
            QCOMPARE(tabela->item(0, 7)->text(), QStringLiteral("sem contorno (escolhido à mão)"));
            QVERIFY(gravar->isEnabled());

            // The reply must be waiting before the click, because the click saves and opens the
            // final box. With the two lines swapped, nobody would be there to press OK.
            Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
            Interacao::clicar(gravar);
        });
        const QString dxf = m_dir.filePath(QStringLiteral("loteamento_utm.dxf"));
        QVERIFY(ImportarDesenhoDialog::importar(nullptr, 5, dxf, QString()));
        // Without this flag a dialog that never opened would leave all the checks in the lambda
        // unrun and the test could still look good.
        QVERIFY(abriu);
        QVERIFY(aviso.apareceu);
        QCOMPARE(aviso.titulo, QStringLiteral("Desenho dos lotes"));
        QCOMPARE(aviso.texto, QStringLiteral("✅ 3 lote(s) com o contorno do desenho. Na planta, cada lote aparece pintado inteiro na cor da "
                                             "situação.\n\nSem contorno novo (fica o de antes, se havia): A4."));
        // O lote do meio está em (700000, 7000000) do fuso 22 sul
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT latitude FROM imoveis WHERE id = 102")).toDouble(), -27.1079795);
        // QCOMPARE on doubles accepts only a relative difference of about one in 10^12, so these
        // values also fix the rounding: the database must hold seven decimals, not the longer
        // result of the conversion.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT longitude FROM imoveis WHERE id = 102")).toDouble(), -48.9824943);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT frente_m FROM imoveis WHERE id = 102")).toDouble(), 12.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fundos_m FROM lote_dados WHERE id_imovel = 102")).toDouble(), 12.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT origem FROM loteamento_desenho WHERE id_grupo = 5")).toString(),
                 QStringLiteral("loteamento_utm.dxf (camada Lotes)"));
        // The contours are keyed by property id and stay in the metres of the drawing. Lot 102 is
        // 12 m by 30 m around (700000, 7000000), so its first corner is 700000 - 6 = 699994 and
        // 7000000 - 15 = 6999985.
        const Loteamentos::Desenho d = Loteamentos::desenho(5);
        QCOMPARE(d.contornos.size(), 3);
        QVERIFY(!d.contornos.contains(104));
        QCOMPARE(d.contornos.value(102).at(0), QPointF(699994, 6999985));
        // O fundo: os contornos da camada dos lotes, fechados com o primeiro ponto de novo
        QCOMPARE(d.fundo.size(), 3);
        // Four corners and the first one repeated make five points, so the background can be drawn
        // as an open line and still close.
        QCOMPARE(d.fundo.at(0).size(), 5);
        QCOMPARE(d.fundo.at(0).first(), d.fundo.at(0).last());
    }

    // O DXF é lido e o desenho gravado fora da linha da janela: cada caixa do andamento aparece e é lida com o
    // trabalho parado no meio, em outra linha; "Cancelar" na leitura volta sem abrir nada e sem caixa
    void lerEGravarForaDaJanela()
    {
        // With 0 ms the progress dialog shows at once; otherwise a fast read could finish before
        // any window appeared. The limits are kept outside this test, so they are put back at the
        // end.
        LoteamentosTela::LimitesDaConversao prazo;
        prazo.mostrarMs = 0;
        LoteamentosTela::definirLimitesDaConversao(prazo);
        // The semaphore starts empty and holds the worker at each watched step until the window
        // side has read the progress dialog. The counter is atomic because the worker raises it
        // while the window's thread reads it.
        QSemaphore seguir;
        std::atomic<int> parados{0};
        TrabalhoDeFundo::vigiarPassos([&](const QString &passo) {
            if (passo != QLatin1String("lendo o desenho") && passo != QLatin1String("gravando o desenho"))
                return;
            ++parados;
            // The time limit keeps a failed test from hanging: if nobody releases the semaphore,
            // the worker goes on by itself after 15 seconds.
            seguir.tryAcquire(1, 15000);
        });
        QStringList rotulos;
        int trabalhos = 0;
        // Arms one reading of the progress dialog. The lambda waits until the worker has stopped
        // for the vez-th time, notes title, label and running jobs, and only then lets the worker
        // continue, so the label cannot change while it is read.
        auto lerAndamento = [&](int vez) {
            // The variable vez is captured by value because this lambda runs after lerAndamento()
            // has returned, when a reference to its parameter would be dangling. The other
            // captures belong to the test itself.
            Interacao::quandoModal<QProgressDialog>([&, vez](QProgressDialog *d) {
                QVERIFY(Interacao::esperar([&] { return parados.load() == vez; }, 15000));
                rotulos << d->windowTitle() + QStringLiteral(": ") + d->labelText();
                trabalhos += TrabalhoDeFundo::emAndamento();
                seguir.release();
            });
        };
        Interacao::CaixaLida aviso;
        lerAndamento(1);
        Interacao::quandoModal<ImportarDesenhoDialog>([&](ImportarDesenhoDialog *d) {
            // Armed from inside the drawing dialog, when the progress of the read is already over,
            // so this reading can only meet the progress of the save that the click below starts.
            lerAndamento(2);
            Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Gravar o desenho")));
        });
        QVERIFY(ImportarDesenhoDialog::importar(nullptr, 5, m_dir.filePath(QStringLiteral("loteamento_utm.dxf")), QString()));
        QCOMPARE(rotulos, QStringList({QStringLiteral("Desenho dos lotes: Lendo o desenho..."),
                                       QStringLiteral("Desenho dos lotes: Gravando os contornos dos lotes...")}));
        // Adds two samples, one taken during the read and one during the save. The expected value
        // of one running job at each makes 2.
        QCOMPARE(trabalhos, 2);
        QVERIFY2(aviso.texto.startsWith(QStringLiteral("✅ 3 lote(s) com o contorno do desenho.")), qPrintable(aviso.texto));
        QCOMPARE(Loteamentos::desenho(5).contornos.size(), 3);

        // Cancelada a leitura: nem o diálogo do desenho nem caixa nenhuma
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM lote_contorno")));
        // The count starts again because the cancelled read waits for the value 1. The contours
        // were deleted just before, so the empty drawing checked at the end cannot be confused
        // with the one saved above.
        parados = 0;
        Interacao::CaixaLida nenhuma;
        Interacao::quandoModal<QProgressDialog>([&](QProgressDialog *d) {
            QVERIFY(Interacao::esperar([&] { return parados.load() == 1; }, 15000));
            Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &nenhuma, 300);
            // Cancel is pressed while the worker is still held, and the release comes after it. In
            // the other order the read could finish first and the drawing dialog would open.
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
            seguir.release();
        });
        QVERIFY(!ImportarDesenhoDialog::importar(nullptr, 5, m_dir.filePath(QStringLiteral("loteamento_utm.dxf")), QString()));
        // The watcher refers to the semaphore and the counter of this function, so it must be
        // removed before they go out of scope; a later step in another test would otherwise use
        // dead variables.
        TrabalhoDeFundo::vigiarPassos({});
        LoteamentosTela::definirLimitesDaConversao({});
        QTest::qWait(400); // o prazo de quem responderia a caixa passa aqui, antes do próximo teste
        QVERIFY(!nenhuma.apareceu);
        QVERIFY(Loteamentos::desenho(5).contornos.isEmpty());
    }

    void semFrenteQuandoDesmarcado()
    {
        Interacao::quandoModal<ImportarDesenhoDialog>([&](ImportarDesenhoDialog *d) {
            auto *caixa = d->findChild<QCheckBox *>(QStringLiteral("caixaFrenteFundos"));
            QVERIFY(caixa);
            caixa->setChecked(false);
            // The summary still shows the front and back measures, with a note that they will not
            // be saved, so unticking the box changes what is written and not what is matched.
            QVERIFY(d->findChild<QLabel *>(QStringLiteral("rotuloResumo"))->text().contains(QStringLiteral("(não serão gravados)")));
            Interacao::responderCaixa(QStringLiteral("OK"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Gravar o desenho")));
        });
        // The fourth argument is the name recorded as the origin: the row ends with "desenho.dwg
        // (camada Lotes)" although the file read was the DXF.
        QVERIFY(ImportarDesenhoDialog::importar(nullptr, 5, m_dir.filePath(QStringLiteral("loteamento_utm.dxf")), QStringLiteral("desenho.dwg")));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT frente_m FROM imoveis WHERE id = 102")).toDouble(), 0.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT origem FROM loteamento_desenho WHERE id_grupo = 5")).toString(),
                 QStringLiteral("desenho.dwg (camada Lotes)"));
    }

    void arquivoDeContornosPelaTela()
    {
        // O .json escolhido na tela vai direto para a gravação, sem o diálogo do DXF
        const QString caminho = m_dir.filePath(QStringLiteral("contornos.json"));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two cases in one file: lot "01" of block A must find the registered "1", and lot 1 of
        // block B has no registration and must only be reported. The file has to be closed before
        // the import opens it.
        f.write("{\"formato\":\"tarvelo-loteamento\",\"origem\":\"c.json\",\"lotes\":[{\"quadra\":\"A\",\"lote\":\"01\","
                "\"pontos\":[[0,0],[10,0],[10,10]]},{\"quadra\":\"B\",\"lote\":\"1\",\"pontos\":[[0,0],[10,0],[10,10]]}]}");
        f.close();
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
            // selectFile não escreve o nome quando o campo já tem o foco (com a máquina ocupada, às vezes tem):
            // escreve direto no campo do nome
            auto *campo = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(campo);
            campo->setText(caminho);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system. The field name used above belongs to Qt's own dialog, not to the
            // one of the operating system.
            QMetaObject::invokeMethod(d, "accept");
        });
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(LoteamentosTela::importarDesenho(nullptr, 5));
        QCOMPARE(lida.titulo, QStringLiteral("Desenho dos lotes"));
        // O arquivo não traz latitude nem longitude: o aviso não diz que elas foram para o cadastro
        QCOMPARE(lida.texto, QStringLiteral("✅ 1 lote(s) com o contorno do desenho. Na planta, cada lote aparece pintado inteiro na cor da "
                                            "situação. O arquivo não traz a localização (latitude e longitude) dos lotes: o cadastro dos "
                                            "imóveis ficou como estava.\n\n"
                                            "Sem contorno no desenho (continuam com o marcador na imagem da planta): A2, A3, A4.\n\n"
                                            "No desenho, mas não cadastrados (Importar lotes / Novo lote): B1."));
        // Only A1, id 101, received a contour; the unknown B1 did not create a property.
        QCOMPARE(Loteamentos::desenho(5).contornos.keys(), QList<int>({101}));
    }

    // Both refusals happen before the drawing dialog: one from the content of the file, the other
    // from the subdivision. The same record receives both messages, so each must be checked before
    // the next reply is armed.
    void recusas()
    {
        // Um DXF que não lê: o aviso com a mensagem da leitura, sem diálogo e sem nada gravado
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!ImportarDesenhoDialog::importar(nullptr, 5, m_dir.filePath(QStringLiteral("binario.dxf")), QString()));
        QCOMPARE(lida.titulo, QStringLiteral("Desenho dos lotes"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Este DXF está no formato binário.")), qPrintable(lida.texto));
        // Um loteamento sem lotes: o aviso de cadastrar primeiro
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!ImportarDesenhoDialog::importar(nullptr, 6, m_dir.filePath(QStringLiteral("loteamento_utm.dxf")), QString()));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Este loteamento ainda não tem lotes cadastrados.")), qPrintable(lida.texto));
        // Counted after both refusals and over the whole tables, so neither attempt may leave a
        // contour or a background behind.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lote_contorno")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM loteamento_desenho")), 0);
    }
};

// Creates the application, runs the private slots in the order they are declared and returns the
// number of failures. The .moc include below is needed because the Q_OBJECT class is declared in a
// .cpp.
QTEST_MAIN(TstImportarDesenho)
#include "tst_importardesenho.moc"

// Os loteamentos numa tela de 1366 × 768: a lista da planta com cada coluna inteira, os filtros e os botões
// sem corte, a caixa de marcar do desenho com a legenda inteira, e o cabeçalho da ficha do loteamento que
// conta os lotes que entraram.
#include "BancoTeste.h"
#include "Interacao.h"
#include "janela/TelaOffscreen.h"

#include "comuns/FichaDialog.h"
#include "imoveis/ImoveisView.h"
#include "loteamentos/ImportarDesenhoDialog.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "loteamentos/LoteamentosView.h"
#include "loteamentos/MapaLotes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// init() and cleanup() run around each test and each data row, so no row sees the lots of another.
// m_dir is the exception: initTestCase() fills it once with the generated drawings and the tests
// share it.
class TstLoteamentosNaTela : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<BancoTeste> m_banco;
    int m_grupo = 0;

    // Lotes de números largos, como os de verdade: 1.250,75 m², R$ 185.000,00
    void lotes(int quantos)
    {
        // The quadra letter is 'A' + i % 4, so i = 1, 2, 3, 4 gives B, C, D, A, and 40 lots spread
        // evenly, ten in each quadra. A failed check in this helper returns from the helper alone;
        // the calling test goes on.
        QString csv = QStringLiteral("Quadra;Lote;Área;Declividade;Frente;Fundos;Valor\n");
        for (int i = 1; i <= quantos; ++i)
            csv += QStringLiteral("%1;%2;1250,75;12,5;12;30;185000,00\n").arg(QChar(QLatin1Char('A').unicode() + i % 4)).arg(i);
        int criados = 0, atualizados = 0;
        QString erro;
        QVERIFY2(Loteamentos::importarCsv(m_grupo, csv, 0, &criados, &atualizados, &erro), qPrintable(erro));
        QCOMPARE(criados, quantos);
    }

private slots:
    void initTestCase()
    {
        // The default locale decides how numbers are written in the widgets, and so how wide the
        // columns need to be. It has to be set before the first screen is built.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(m_dir.isValid());
        QProcess py;
        // The script writes its DXF files into m_dir, and caixaDoDesenhoInteira() later opens
        // loteamento_utm.dxf from there. Waiting up to 120 s and checking the exit code makes a
        // script failure show here with its stderr.
        py.start(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("loteamentos/dxf_de_teste.py"), QStringLiteral("gerar"), m_dir.path()});
        QVERIFY(py.waitForFinished(120000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        QString erro;
        m_grupo = Loteamentos::criar(QStringLiteral("Jardim das Palmeiras"), QStringLiteral("Joinville"), QStringLiteral("SC"),
                                     QString(), &erro);
        QVERIFY2(m_grupo > 0, qPrintable(erro));
    }
    void cleanup() { m_banco.reset(); }

    void listaDaPlantaSemCorte();
    void caixaDoDesenhoInteira();
    void cabecalhoContaOsLotes_data();
    void cabecalhoContaOsLotes();
};

void TstLoteamentosNaTela::listaDaPlantaSemCorte()
{
    lotes(40);
    QStringList cortes;
    bool abriu = false;
    // The handler is registered first because abrirPlanta() blocks while the dialog is open.
    // Problems are gathered in cortes rather than checked one by one, so a single run reports
    // every clipped widget it finds.
    Interacao::quandoModal<QDialog>([&](QDialog *d) {
        abriu = true;
        auto *tela = d->findChild<LoteamentosView *>();
        auto *tabela = tela->findChild<QTableWidget *>();
        // A horizontal range above zero means the columns together are wider than the viewport,
        // even if each one fits its own content.
        if (tabela->horizontalScrollBar()->maximum() > 0)
            cortes << QStringLiteral("a lista rola de lado");
        for (int c = 0; c < tabela->columnCount(); ++c) {
            // sizeHintForColumn() is protected in QTableView but public in QAbstractItemView,
            // hence the cast. The needed width is the larger of the widest cell and the header, so
            // neither may be cut.
            const int precisa = std::max(static_cast<QAbstractItemView *>(tabela)->sizeHintForColumn(c), tabela->horizontalHeader()->sectionSizeHint(c));
            if (tabela->columnWidth(c) < precisa)
                cortes << QStringLiteral("coluna \"%1\": %2 de %3 px")
                              .arg(tabela->horizontalHeaderItem(c)->text())
                              .arg(tabela->columnWidth(c))
                              .arg(precisa);
        }
        const QRect lista(tabela->mapTo(d, QPoint(0, 0)), tabela->size());
        for (QComboBox *c : tela->findChildren<QComboBox *>())
            if (c->isVisible() && c->width() < c->sizeHint().width())
                cortes << QStringLiteral("filtro \"%1\": %2 de %3 px").arg(c->currentText()).arg(c->width()).arg(c->sizeHint().width());
        for (QPushButton *b : tela->findChildren<QPushButton *>())
            if (b->isVisible() && b->width() < b->sizeHint().width())
                cortes << QStringLiteral("botão \"%1\": %2 de %3 px").arg(b->text()).arg(b->width()).arg(b->sizeHint().width());
        // A planta fica com o resto, e o resto é a maior parte
        if (tela->mapaDosLotes()->width() < lista.width())
            cortes << QStringLiteral("a planta ficou com %1 px").arg(tela->mapaDosLotes()->width());
        // Closing the dialog here is what lets abrirPlanta() return; without it the test would
        // stay in the modal loop.
        d->reject();
    });
    QWidget pai;
    LoteamentosTela::abrirPlanta(&pai, m_grupo);
    // Without this check, a dialog that did not open would leave cortes empty and the test would
    // pass having measured nothing.
    QVERIFY(abriu);
    QVERIFY2(cortes.isEmpty(), qPrintable(cortes.join(QStringLiteral("; "))));
}

void TstLoteamentosNaTela::caixaDoDesenhoInteira()
{
    lotes(3);
    int largura = 0, pede = 0, janela = 0;
    Interacao::quandoModal<ImportarDesenhoDialog>([&](ImportarDesenhoDialog *d) {
        auto *caixa = d->findChild<QCheckBox *>(QStringLiteral("caixaFrenteFundos"));
        largura = caixa->width();
        pede = caixa->sizeHint().width();
        janela = d->width();
        d->reject();
    });
    ImportarDesenhoDialog::importar(nullptr, m_grupo, m_dir.filePath(QStringLiteral("loteamento_utm.dxf")), QString());
    // pede starts at 0 and changes only inside the handler, so this also proves that the import
    // dialog appeared and was measured.
    QVERIFY(pede > 0);
    QVERIFY2(largura >= pede, qPrintable(QStringLiteral("a caixa tem %1 px, a legenda pede %2 (janela de %3)").arg(largura).arg(pede).arg(janela)));
    // In integer arithmetic the limit is 1366 * 9 / 10 = 1229 px.
    QVERIFY(janela <= 1366 * 9 / 10);
}

void TstLoteamentosNaTela::cabecalhoContaOsLotes_data()
{
    QTest::addColumn<bool>("importando");
    QTest::newRow("um lote pela ficha vista") << false;
    QTest::newRow("a planilha com a ficha em edição") << true;
}

// Os lotes que entram pela ficha do loteamento entram na conta do cabeçalho: um lote cadastrado com a ficha
// vista, e a planilha importada com a ficha em edição (que continua em edição)
void TstLoteamentosNaTela::cabecalhoContaOsLotes()
{
    QFETCH(bool, importando);
    // Three lots plus the one registered by hand give 4, and the import starts from none and
    // brings 4. Both rows therefore end on the same count and share the final checks.
    if (!importando)
        lotes(3);
    auto *ficha = new ImoveisView;
    ficha->usarComoFicha();
    FichaDialog dialogo(nullptr, ficha, QSize(900, 720));
    ficha->abrirGrupo(m_grupo, importando);
    dialogo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
    auto *subtitulo = ficha->findChild<QLabel *>(QStringLiteral("subtituloFicha"));
    QCOMPARE(subtitulo->text(), QStringLiteral("Loteamento · %1 imóvel(is) cadastrado(s)").arg(importando ? 0 : 3));

    if (importando) {
        const QString caminho = m_dir.filePath(QStringLiteral("lotes.csv"));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The heading's Á is written as its two UTF-8 bytes. The file is closed before the button
        // is clicked, so the import finds the full content on disk.
        f.write("Quadra;Lote;\xc3\x81rea\nA;1;300\nA;2;300\nB;1;250\nB;2;250\n");
        f.close();
        Interacao::quandoModal<QFileDialog>([caminho](QFileDialog *d) {
            // fileNameEdit is the name of the line edit inside Qt's own file dialog, so the path
            // can be set without a native dialog.
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
            // O dono dos lotes: nenhum; depois, o resumo
            Interacao::quandoModal<QMessageBox>([](QMessageBox *m) {
                // The answer to the summary is queued before "No" is clicked, because that click
                // lets the import run on to the next box.
                Interacao::responderCaixa(QStringLiteral("OK"));
                m->button(QMessageBox::No)->click();
            });
            // QFileDialog::accept() is protected, while the same virtual is public in QDialog; the
            // cast reaches it and still runs the file dialog's version.
            static_cast<QDialog *>(d)->accept();
        });
        Interacao::clicar(Interacao::botao(ficha, QStringLiteral("Importar lotes...")));
    } else {
        Interacao::quandoModal<QDialog>([](QDialog *d) {
            const QList<QLineEdit *> linhas = d->findChildren<QLineEdit *>();
            Interacao::digitar(linhas.at(0), QStringLiteral("Z"));
            Interacao::digitar(linhas.at(1), QStringLiteral("99"));
            d->findChildren<QDoubleSpinBox *>().first()->setValue(300);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar"), true));
            // Saving may leave the dialog open, for instance to take another lot. It is then
            // closed by hand so that the click that opened it can return.
            if (d->isVisible())
                Interacao::clicar(Interacao::botao(d, QStringLiteral("Fechar"), true));
        });
        Interacao::clicar(Interacao::botao(ficha, QStringLiteral("Cadastrar um lote neste loteamento")));
    }
    QCOMPARE(Loteamentos::lotes(m_grupo).size(), 4);
    QCOMPARE(subtitulo->text(), QStringLiteral("Loteamento · 4 imóvel(is) cadastrado(s)"));
    QCOMPARE(ficha->emEdicao(), importando);
    dialogo.done(QDialog::Rejected);
}

int main(int argc, char *argv[]) { return rodarNaTela<TstLoteamentosNaTela>(argc, argv, 1366, 768); }

#include "tst_loteamentosnatela.moc"

/*
 * Drives the subdivision screens through their real dialogs and checks the texts shown, the values
 * returned and what reached the database. Each test starts in init() with a new database, a
 * temporary folder and one subdivision, m_grupo. Because the screen functions block in modal
 * dialogs, a test first queues the answers with Interacao, then makes the call, and reads
 * afterwards what the handlers captured. The DWG converter is replaced by a fake program chosen
 * through an environment variable, which logs its arguments and process id to a file that the
 * tests read back. Conversion limits, neighbour callbacks, the signed-in user and the image reader
 * limit are global to the process, so a test that changes them can affect the next unless they are
 * put back.
 */
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/FakeDwg2Dxf.h"
#include "suporte/Interacao.h"
#include "suporte/TravaDeFundo.h"

#include "comuns/TrabalhoDeFundo.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "loteamentos/LoteamentosView.h"
#include "loteamentos/MapaLotes.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QDoubleSpinBox>
#include <QtTest>


using Interacao::CaixaLida;

namespace {

// Responde a próxima pergunta com o botão dado e, depois dela, a caixa que vier com "OK"
void responderEDepois(QMessageBox::StandardButton botao, CaixaLida *pergunta, CaixaLida *depois)
{
    // The pointers are copied into the handler and written when the box appears, after this
    // function has returned. The caller's CaixaLida objects must therefore outlive the screen
    // call. The answer to the second box is queued before the click, since the click lets the
    // screen go on to it.
    Interacao::quandoModal<QMessageBox>([=](QMessageBox *m) {
        pergunta->titulo = m->windowTitle();
        pergunta->texto = m->text();
        pergunta->apareceu = true;
        Interacao::responderCaixa(QStringLiteral("OK"), depois);
        m->button(botao)->click();
    });
}

} // namespace

// As telas dos loteamentos de verdade, sem tela (offscreen): a conversão do DWG pelo conversor de mentira,
// a planilha em Latin-1 e com BOM, a ficha do lote que recusa o repetido pela forma canônica, a planta de
// PDF quebrado e a imagem de 30.000 px, o mapa e a tela do loteamento marcando os lotes.
class TstLoteamentosTelas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void conversor_data();
    void conversor();
    void conversorQueTravaMorre();
    void conversorCancelado();
    void desenhoDwgPelaTela();
    void planilhaPelaTela_data();
    void planilhaPelaTela();
    void planilhaQueNaoETexto();
    void fichaRecusaRepetido();
    void fichaComVenda();
    void fichaSemNivel();
    void mapaZoomECliques();
    void telaSemLoteamento();
    void telaMarcandoLotes();
    void plantaRuim_data();
    void plantaRuim();
    void plantaDePdf();
    void limparDesenhoPelaTela();
    void contornosPelaTela();
    void contornosSemLocalizacao();
    void plantaDeLoteamentoInativo();
    void plantaDevolveOLimiteDoLeitor();
    void planilhaDizAsColunas();
    void planilhaComAndamento();
    void planilhaCanceladaNaTela();
    void contagensDoResumo_data();
    void contagensDoResumo();

private:
    BancoTeste *m_banco = nullptr;
    QTemporaryDir *m_pasta = nullptr;
    int m_grupo = 0;
    // Log written by the fake converter. Besides giving the arguments and the process id, its
    // absence shows that the program was not started.
    QString registro() const { return m_pasta->path() + QStringLiteral("/registro.txt"); }
    QString planilha(int lotes) const;
    // The optional function runs while the file dialog is still open, just before it is accepted.
    // That is the place to queue answers for the boxes that follow the choice of file.
    void escolherArquivo(const QString &caminho, std::function<void()> depois = {});
};

void TstLoteamentosTelas::init()
{
    // The expected texts carry Brazilian numbers such as 1.300,00, so the locale is set before any
    // widget or message is made.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_banco = new BancoTeste;
    QVERIFY(m_banco->ok());
    m_pasta = new QTemporaryDir;
    // The converter runs as a child process and inherits the environment, which is how it learns
    // where to write its log.
    qputenv("FAKE_DWG2DXF_REGISTRO", registro().toUtf8());
    // Removes the converter path left by the previous test; a test that needs the fake sets the
    // variable itself.
    qunsetenv("TARVELO_DWG2DXF");
    QString erro;
    m_grupo = Loteamentos::criar(QStringLiteral("Jardim"), QStringLiteral("Joinville"), QStringLiteral("SC"), QString(), &erro);
    QVERIFY(m_grupo > 0);
    // Puts the default limits back, as some tests shorten the deadline or make the progress dialog
    // appear at once.
    LoteamentosTela::definirLimitesDaConversao({});
}

void TstLoteamentosTelas::cleanup()
{
    // fichaSemNivel() signs in a user with few rights; signing out here keeps those rights from
    // reaching the next test.
    Usuarios::sair();
    delete m_pasta;
    delete m_banco;
    m_banco = nullptr;
}

void TstLoteamentosTelas::escolherArquivo(const QString &caminho, std::function<void()> depois)
{
    // The path and the function are captured by value because the handler runs later, when the
    // parameters of escolherArquivo() are already gone.
    Interacao::quandoModal<QFileDialog>([caminho, depois](QFileDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
        // An empty std::function throws when called, so the default argument has to be tested
        // first.
        if (depois)
            depois();
        // accept() is protected in QFileDialog and public in QDialog, so it is called through the
        // base class.
        static_cast<QDialog *>(d)->accept();
    });
}

void TstLoteamentosTelas::conversor_data()
{
    QTest::addColumn<QByteArray>("modo");
    QTest::addColumn<QString>("instalacao"); // ok, falta, sem_execucao
    QTest::addColumn<QString>("erro");
    // Second line of the message, expected when the converter ran and failed. The rows where it
    // could not be started do not carry it, since there the advice is to reinstall.
    const QString segunda = QStringLiteral("\nPode ser uma versão do AutoCAD que ele ainda não lê, ou o arquivo danificado.");
    QTest::newRow("converte") << FakeDwg2Dxf::kDxf << "ok" << QString();
    QTest::newRow("sem conversor") << FakeDwg2Dxf::kDxf << "falta"
                                   << "O conversor de DWG (dwg2dxf) não está junto do tarvelo. Reinstale o tarvelo.";
    QTest::newRow("não executável") << FakeDwg2Dxf::kDxf << "sem_execucao"
                                    << "O conversor de DWG (dwg2dxf) não está junto do tarvelo. Reinstale o tarvelo.";
    // With an ERROR line in the converter's output the message quotes it; the two rows below have
    // none to quote and expect the plain sentence.
    QTest::newRow("saída 1") << FakeDwg2Dxf::kErro << "ok"
                             << "O conversor não conseguiu ler este DWG: ERROR 0x40: versao R2035 nao suportada." + segunda;
    QTest::newRow("só avisos") << FakeDwg2Dxf::kAvisos << "ok" << "O conversor não conseguiu ler este DWG." + segunda;
    // Finishing without an error is not enough: an empty DXF counts as a failed conversion too.
    QTest::newRow("DXF vazio") << FakeDwg2Dxf::kVazio << "ok" << "O conversor não conseguiu ler este DWG." + segunda;
}

// Cada argumento inteiro, sem shell: o conversor e o DWG em pastas com espaços e aspas
void TstLoteamentosTelas::conversor()
{
    QFETCH(QByteArray, modo);
    QFETCH(QString, instalacao);
    QFETCH(QString, erro);
    // Spaces, both kinds of quote and a $(...) command are all valid in a folder name here. Had
    // the path gone through a shell, it would be split or the command would run.
    const QString pastaEstranha = m_pasta->path() + QStringLiteral("/meu \"conversor\" $(touch x) 'a'");
    QVERIFY(QDir().mkpath(pastaEstranha));
    const QString programa = FakeDwg2Dxf::instalar(pastaEstranha);
    // Leaves the file in place but without the execute bit, so this row differs from "falta",
    // where the path does not exist. Both must end in the same message.
    if (instalacao == QLatin1String("sem_execucao"))
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("TARVELO_DWG2DXF", instalacao == QLatin1String("falta") ? QByteArray("/nao/existe/dwg2dxf") : programa.toUtf8());
    // The third argument is the DXF text that the fake is to deliver; the end of the test compares
    // the converted file with it. The name also has an upper-case extension, a semicolon and an
    // ampersand.
    const QString dwg = FakeDwg2Dxf::dwg(pastaEstranha + QStringLiteral("/Planta; \"final\" & v2.DWG"), modo, "0\nSECTION\n0\nEOF\n");
    QTemporaryDir saida;
    QString e;
    QWidget pai;
    const QString dxf = LoteamentosTela::converterDwg(&pai, dwg, saida.path(), &e);
    QCOMPARE(e, erro);
    // The path and the error exclude each other: an error comes with an empty path, and a success
    // with a path and no error text.
    QCOMPARE(dxf.isEmpty(), !erro.isEmpty());
    if (instalacao != QLatin1String("ok")) {
        // With the converter missing or not executable there must be no log at all, which shows
        // that the failure was found without running the fake.
        QVERIFY(!QFile::exists(registro()));
        return;
    }
    // Compares the whole list, so an extra, split or re-quoted argument fails. The strange DWG
    // path has to arrive as one single item.
    QCOMPARE(FakeDwg2Dxf::argumentos(registro()), QStringList({"-y", "-o", saida.path() + "/desenho.dxf", dwg}));
    // The file x would be the trace left by the $(touch x) in the folder name, had it been
    // executed in the temporary folder.
    QVERIFY(!QFile::exists(m_pasta->path() + QStringLiteral("/x")));
    if (erro.isEmpty()) {
        QFile f(dxf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("0\nSECTION\n0\nEOF\n"));
    }
}

// Um conversor que trava: o prazo o mata (e não sobra processo)
void TstLoteamentosTelas::conversorQueTravaMorre()
{
    qputenv("TARVELO_DWG2DXF", FakeDwg2Dxf::instalar(m_pasta->path()).toUtf8());
    LoteamentosTela::LimitesDaConversao prazo;
    // Cuts the total deadline to 1.5 s so that the test does not wait for the normal one. The
    // expected text still speaks of 5 minutes, as the wording does not follow the limit.
    prazo.totalMs = 1500;
    LoteamentosTela::definirLimitesDaConversao(prazo);
    QTemporaryDir saida;
    QString e;
    QWidget pai;
    const QString dxf = LoteamentosTela::converterDwg(&pai, FakeDwg2Dxf::dwg(m_pasta->path() + "/a.dwg", FakeDwg2Dxf::kDorme), saida.path(), &e);
    QVERIFY(dxf.isEmpty());
    QCOMPARE(e, QStringLiteral("A conversão do DWG demorou demais (mais de 5 minutos)."));
    // The process id comes from the fake's own log, so a value above zero also proves that the
    // converter had started before the deadline ended it.
    const qint64 pid = FakeDwg2Dxf::pid(registro());
    QVERIFY(pid > 0);
    // The process may take a moment to disappear after being killed, so the check polls for up to
    // 5 s.
    QVERIFY(Interacao::esperar([pid] { return !FakeDwg2Dxf::vivo(pid); }, 5000));
}

void TstLoteamentosTelas::conversorCancelado()
{
    qputenv("TARVELO_DWG2DXF", FakeDwg2Dxf::instalar(m_pasta->path()).toUtf8());
    LoteamentosTela::LimitesDaConversao prazo;
    // With 0 ms the progress dialog appears at once. The handler needs that dialog, as its
    // Cancelar button is the only way this test ends the conversion.
    prazo.mostrarMs = 0;
    LoteamentosTela::definirLimitesDaConversao(prazo);
    QString titulo, texto;
    Interacao::quandoModal<QProgressDialog>([&](QProgressDialog *d) {
        titulo = d->windowTitle();
        texto = d->labelText();
        // Waits until the fake has logged its id before cancelling. Cancelling earlier could pass
        // without a running process, and the check at the end would have no id to follow.
        QVERIFY(Interacao::esperar([this] { return FakeDwg2Dxf::pid(registro()) > 0; }));
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
    });
    QTemporaryDir saida;
    QString e;
    QWidget pai;
    pai.show();
    const QString dxf = LoteamentosTela::converterDwg(&pai, FakeDwg2Dxf::dwg(m_pasta->path() + "/a.dwg", FakeDwg2Dxf::kDorme), saida.path(), &e);
    QVERIFY(dxf.isEmpty());
    QCOMPARE(e, QStringLiteral("Conversão cancelada."));
    QCOMPARE(titulo, QStringLiteral("Desenho dos lotes (DWG)"));
    QCOMPARE(texto, QStringLiteral("Convertendo o DWG em DXF..."));
    // Cancelling must also end the child process, not merely close the dialog, so its id is
    // followed until it is gone.
    const qint64 pid = FakeDwg2Dxf::pid(registro());
    QVERIFY(Interacao::esperar([pid] { return !FakeDwg2Dxf::vivo(pid); }, 5000));
}

// Pela tela: o DWG escolhido vai ao conversor; a falha avisa com o conselho, e a pasta temporária some
void TstLoteamentosTelas::desenhoDwgPelaTela()
{
    qputenv("TARVELO_DWG2DXF", FakeDwg2Dxf::instalar(m_pasta->path()).toUtf8());
    const QString dwg = FakeDwg2Dxf::dwg(m_pasta->path() + "/planta.DWG", FakeDwg2Dxf::kErro);
    QWidget pai;
    CaixaLida lida;
    // The file is accepted and the conversion fails inside the same call, so the answer to the
    // error box has to be queued while the file dialog is open.
    escolherArquivo(dwg, [&lida] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    QVERIFY(!LoteamentosTela::importarDesenho(&pai, m_grupo));
    QCOMPARE(lida.titulo, QStringLiteral("Desenho dos lotes (DWG)"));
    QVERIFY2(lida.texto.startsWith(QStringLiteral("O conversor não conseguiu ler este DWG: ERROR 0x40")), qPrintable(lida.texto));
    QVERIFY(lida.texto.endsWith(QStringLiteral("\"Salvar como\" → DXF e importe o DXF aqui.")));
    const QStringList args = FakeDwg2Dxf::argumentos(registro());
    // The arguments are -y, -o, the output and the input, so index 2 is the output file. Its
    // folder is the temporary one made for the conversion, and it must be gone after a failure as
    // well.
    QCOMPARE(args.size(), 4);
    QVERIFY(!QFileInfo::exists(QFileInfo(args.at(2)).path()));
}

void TstLoteamentosTelas::planilhaPelaTela_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The Á is the single byte C1 here and the pair C3 81 in the UTF-8 row. Both rows must give
    // the same two lots, one of them in quadra Á.
    QTest::newRow("Latin-1") << QByteArray("Quadra;Lote;\xc1rea\n\xc1;1;300\nB;2;250,5\n");
    QTest::newRow("UTF-8 com BOM") << QByteArray("\xef\xbb\xbfQuadra;Lote;\xc3\x81rea\n\xc3\x81;1;300\nB;2;250,5\n");
    // "Texto Unicode" do Excel: UTF-16 com a marca do começo, colunas por tabulação
    const QString unicode = QStringLiteral("\ufeffQuadra\tLote\tÁrea\r\nÁ\t1\t300\r\nB\t2\t250,5\r\n");
    // QStringEncoder writes no byte order mark by default; the one in the file comes from the
    // U+FEFF at the start of the text. It is encoded as FF FE here and FE FF in the next row,
    // which tells the reader the byte order.
    QTest::newRow("UTF-16 do Excel") << QByteArray(QStringEncoder(QStringEncoder::Utf16LE)(unicode));
    QTest::newRow("UTF-16 de ordem grande") << QByteArray(QStringEncoder(QStringEncoder::Utf16BE)(unicode));
}

// A planilha em Latin-1 lida certa, a em UTF-8 sem decodificar duas vezes, a em UTF-16 pela marca do começo; recusar o
// dono ainda importa
void TstLoteamentosTelas::planilhaPelaTela()
{
    QFETCH(QByteArray, bytes);
    const QString caminho = m_pasta->path() + QStringLiteral("/lotes.csv");
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QWidget pai;
    CaixaLida pergunta, fim;
    // The "No" answers the question about the owner of the lots, and the box read into fim is the
    // final summary.
    escolherArquivo(caminho, [&] { responderEDepois(QMessageBox::No, &pergunta, &fim); });
    QVERIFY(LoteamentosTela::importarLotes(&pai, m_grupo));
    QCOMPARE(pergunta.titulo, QStringLiteral("Importar lotes"));
    QCOMPARE(fim.texto, QStringLiteral("✅ 2 lote(s) novo(s), 0 atualizado(s)."));
    QStringList quadras;
    for (const Loteamentos::Lote &l : Loteamentos::lotes(m_grupo))
        quadras << l.quadra;
    // The list must hold Á as one character; UTF-8 bytes read as Latin-1 would give two. B comes
    // before Á, so this order follows the character codes rather than the alphabet.
    QCOMPARE(quadras, QStringList({QStringLiteral("B"), QStringLiteral("Á")}));
}

// A pasta de trabalho do Excel (.xlsx, um zip) escolhida no lugar do CSV: a caixa diz o que fazer, antes de perguntar
// pelo dono, em vez de "faltam colunas" em cada pedaço do binário; nada é gravado
void TstLoteamentosTelas::planilhaQueNaoETexto()
{
    const QString caminho = m_pasta->path() + QStringLiteral("/lotes.xlsx");
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The length is given because the data has zero bytes; without it the array would stop at the
    // first one, after five bytes. The last line looks like a valid lot, so a reader that skipped
    // the bad lines and kept the good ones would import it and fail the test.
    f.write(QByteArray("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00b\xee\x9dh^\x01\x00\x00\x90\x04\x00\x00\x13\x00"
                       "\x08\x02[Content_Types].xml \xa2\x04\x02(\xa0\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\n"
                       "A;1;300\n",
                       77));
    f.close();
    QWidget pai;
    CaixaLida lida;
    // A single answer is queued, for the refusal. The question about the owner must not come
    // first, or its text would be the one captured.
    escolherArquivo(caminho, [&] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    QVERIFY(!LoteamentosTela::importarLotes(&pai, m_grupo));
    QCOMPARE(lida.titulo, QStringLiteral("Importar lotes"));
    QCOMPARE(lida.texto, QStringLiteral("O arquivo não é uma planilha em texto (CSV): é de outro tipo, como a pasta de trabalho do Excel "
                                        "(.xlsx) ou do LibreOffice (.ods).\n\nNa planilha, use \"Salvar como\" → CSV e importe o "
                                        "CSV. Nada foi gravado."));
    QVERIFY(Loteamentos::lotes(m_grupo).isEmpty());
}

// "qd 3"/"lote 007" ao lado do 3/7 gravado: a ficha recusa, e nada é gravado duas vezes
void TstLoteamentosTelas::fichaRecusaRepetido()
{
    // The stored lot is 3/7. The form then types " qd 3 " and "lote 007", which differ as text and
    // match only after prefixes, spaces and leading zeros are dropped.
    Loteamentos::Lote l;
    l.idGrupo = m_grupo;
    l.quadra = QStringLiteral("3");
    l.lote = QStringLiteral("7");
    l.area = 300;
    QString erro;
    QVERIFY(Loteamentos::salvar(l, &erro));
    QWidget pai;
    CaixaLida lida;
    Interacao::quandoModal(QStringLiteral("Novo lote"), [&](QWidget *d) {
        const auto edits = d->findChildren<QLineEdit *>();
        Interacao::digitar(edits.at(0), QStringLiteral(" qd 3 "));
        Interacao::digitar(edits.at(1), QStringLiteral("lote 007"));
        d->findChildren<QDoubleSpinBox *>().at(0)->setValue(250);
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
        // Waits for the refusal to be shown before looking at the form. The form must still be
        // open afterwards, so that the user can correct what was typed.
        QVERIFY(Interacao::esperar([&] { return lida.apareceu; }));
        QVERIFY(d->isVisible());
        // Closing with unsaved values brings up a question; the "Yes" is queued before Fechar is
        // clicked so that the form can close.
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Fechar")));
    });
    // The result is false because the form was closed with nothing saved, and the database still
    // holds the one lot from the start.
    QVERIFY(!LoteamentosTela::abrirLote(&pai, 0, m_grupo, false));
    QCOMPARE(lida.titulo, QStringLiteral("Lote"));
    QCOMPARE(lida.texto, QStringLiteral("Já existe este lote (Quadra 3 - Lote 7) no loteamento."));
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis"), 1);
}

// Um lote com venda mostra a situação da venda, sem reserva nem pessoa; "Abrir a venda" usa a função recebida
void TstLoteamentosTelas::fichaComVenda()
{
    Loteamentos::Lote l;
    l.idGrupo = m_grupo;
    l.quadra = QStringLiteral("A");
    l.lote = QStringLiteral("1");
    l.area = 300;
    l.valor = 120000;
    // The lot is also marked as reserved by hand. The form must still show "Em negociação", so the
    // sale wins over the manual status.
    l.situacaoManual = QStringLiteral("reservado");
    QString erro;
    QVERIFY(Loteamentos::salvar(l, &erro));
    // Uses the id that salvar() wrote into l, so the sale can be inserted only after the lot has
    // been saved.
    QVERIFY(BancoTeste::exec("INSERT INTO vendas (id, id_imovel, etapa) VALUES (9, ?, 'sinal')", {l.id}));
    int aberta = 0;
    qint64 venda = 0;
    LoteamentosTela::Vizinhos v;
    // Stands in for the sales screen: it records which property and sale the button passed on, and
    // the test compares them with l.id and 9.
    v.abrirVenda = [&](QWidget *, int idImovel, double, qint64 idVenda) {
        aberta = idImovel;
        venda = idVenda;
    };
    v.tituloDaVenda = [](qint64 id) { return QStringLiteral("Venda nº %1").arg(id); };
    v.nomeDaEtapa = [](const QString &) { return QStringLiteral("Sinal pago"); };
    LoteamentosTela::definirVizinhos(v);
    QString situacao;
    // Starts as true so that the test also fails if the "Reservado até:" label is not found; it
    // has to exist and be hidden.
    bool reservaVisivel = true;
    Interacao::quandoModal(QStringLiteral("Quadra A - Lote 1"), [&](QWidget *d) {
        for (QLabel *rotulo : d->findChildren<QLabel *>())
            if (rotulo->text().contains(QStringLiteral("Venda nº 9")))
                situacao = rotulo->text();
            else if (rotulo->text() == QStringLiteral("Reservado até:"))
                reservaVisivel = rotulo->isVisible();
        QVERIFY(Interacao::botao(d, QStringLiteral("Abrir a venda"), true));
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Abrir a venda")));
    });
    QWidget pai;
    QVERIFY(LoteamentosTela::abrirLote(&pai, l.id, m_grupo, false));
    // The callbacks hold references to local variables of this test, so they are removed before
    // the checks. A failed check returns at once and would leave them pointing at a dead stack
    // frame.
    LoteamentosTela::definirVizinhos({});
    QCOMPARE(situacao, QStringLiteral("<b style='color:#1c7ed6'>Em negociação</b> — Venda nº 9 (Sinal pago)"));
    QVERIFY(!reservaVisivel);
    QCOMPARE(aberta, l.id);
    QCOMPARE(venda, qint64(9));
}

void TstLoteamentosTelas::fichaSemNivel()
{
    // Level 1 on "imoveis" lets the user look but not change. Opening a new lot must then end in
    // the warning, with a false result and no form.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("imoveis"), 1));
    QWidget pai;
    CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QVERIFY(!LoteamentosTela::abrirLote(&pai, 0, m_grupo, false));
    QCOMPARE(lida.titulo, QStringLiteral("Loteamentos"));
    QCOMPARE(lida.texto, QStringLiteral("O seu usuário pode só ver os imóveis (e os loteamentos)."));
}

void TstLoteamentosTelas::mapaZoomECliques()
{
    MapaLotes mapa;
    // An 800 px image in a 400 px square fits at half size, so the fraction 0.5 lands on pixel 200
    // in both directions. The positions below rely on this.
    mapa.resize(400, 400);
    mapa.show();
    QImage img(800, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    mapa.definirPlanta(img);
    Loteamentos::Lote a;
    a.id = 11;
    a.lote = QStringLiteral("1");
    a.mapaX = 0.5;
    a.mapaY = 0.5;
    Loteamentos::Lote b = a;
    b.id = 12; // por cima do primeiro: ganha quem vem antes
    mapa.definirLotes({a, b});
    // The marker has a radius of 9 at the fitted scale, yet a click 11 px from the centre still
    // hits and one at 12 px misses: the clickable area is a little larger than the drawing.
    QCOMPARE(mapa.raio(), 9.0);
    QCOMPARE(mapa.loteEm(QPointF(200 + 11, 200)), 11);
    QCOMPARE(mapa.loteEm(QPointF(200 + 12, 200)), 0);
    auto roda = [&](int delta) {
        QWheelEvent e(QPointF(200, 200), mapa.mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&mapa, &e);
    };
    // Each notch multiplies the scale by 1.2, and the radius follows: 9 × 1.2³ = 15.552. A fourth
    // notch would give about 18.7, but the radius stops at 16.
    for (int i = 0; i < 3; ++i)
        roda(120);
    QVERIFY(qAbs(mapa.raio() - 15.552) < 1e-9);
    roda(120);
    QCOMPARE(mapa.raio(), 16.0);
    mapa.ajustar();
    roda(0); // a rodinha de lado afasta um passo
    // One step out from the fitted view is 9 / 1.2 = 7.5, so a wheel event with a vertical delta
    // of 0 counts as zooming out.
    QCOMPARE(mapa.raio(), 7.5);
    // With the step above, six steps out would reach 1 / 1.2⁶, about 0.33 of the fitted scale; the
    // zoom stops at half of it.
    for (int i = 0; i < 5; ++i)
        roda(-120);
    QCOMPARE(mapa.escalaAtual(), 0.5 * mapa.escalaInteira());
    mapa.ajustar();
    QSignalSpy clicados(&mapa, &MapaLotes::loteClicado);
    QSignalSpy pontos(&mapa, &MapaLotes::pontoClicado);
    // Moving 3 px between press and release still counts as a click, so a slightly unsteady hand
    // can select a lot.
    QTest::mousePress(&mapa, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(&mapa, QPoint(203, 200));
    QTest::mouseRelease(&mapa, Qt::LeftButton, {}, QPoint(203, 200));
    QCOMPARE(clicados.size(), 1);
    QCOMPARE(clicados.at(0).at(0).toInt(), 11);
    // 3 para a direita e 2 para baixo: é arrastar, não clique
    QTest::mousePress(&mapa, Qt::LeftButton, {}, QPoint(200, 200));
    // The pointer comes back to where it was pressed before the release. The gesture stays a drag
    // because it once went past the threshold, and the click count must not change.
    QTest::mouseMove(&mapa, QPoint(203, 202));
    QTest::mouseMove(&mapa, QPoint(200, 200));
    QTest::mouseRelease(&mapa, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(clicados.size(), 1);
    // Undoes the drag, so that the next position can again be computed from the fitted view.
    mapa.ajustar();
    mapa.modoMarcar(true);
    QTest::mouseClick(&mapa, Qt::LeftButton, {}, QPoint(399, 399));
    QCOMPARE(pontos.size(), 1);
    // The signal carries fractions of the plan and not pixels: 399 / 400 = 0.9975. The stored mark
    // therefore does not depend on the zoom or the window size.
    QVERIFY(qAbs(pontos.at(0).at(0).toDouble() - 399.0 / 400) < 1e-9);
    // O desenho: y para cima; o clique num contorno avisa o lote mesmo marcando
    Loteamentos::Desenho d;
    // A 20 by 30 rectangle in large metric coordinates, as in a surveyed drawing. The map has to
    // bring them to the screen by itself.
    d.contornos.insert(21, QPolygonF({QPointF(700000, 7000000), QPointF(700020, 7000000), QPointF(700020, 7000030), QPointF(700000, 7000030)}));
    mapa.definirDesenho(d);
    QVERIFY(mapa.modoDesenho());
    const QPointF centro = mapa.mundoParaTela(QPointF(700010, 7000015));
    // A larger y in the drawing must come out higher on the screen, where y grows downwards;
    // without the flip the plan would appear mirrored.
    QVERIFY(mapa.mundoParaTela(QPointF(700010, 7000029)).y() < centro.y());
    QTest::mouseClick(&mapa, Qt::LeftButton, {}, centro.toPoint());
    QCOMPARE(clicados.size(), 2);
    QCOMPARE(clicados.at(1).at(0).toInt(), 21);
    // Turning the drawing off returns to the image with its markers; the drawing set above is just
    // no longer the one in use.
    mapa.usarDesenho(false);
    QVERIFY(!mapa.modoDesenho());
}

void TstLoteamentosTelas::telaSemLoteamento()
{
    // Deactivates the subdivision from init(), so the list has none to offer and holds just the
    // placeholder text.
    QVERIFY(BancoTeste::exec("UPDATE grupos SET ativo = 0"));
    LoteamentosView tela;
    tela.show();
    auto *combo = tela.findChildren<QComboBox *>().at(0);
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("(nenhum: clique em \"Novo loteamento...\")"));
    // Each of these actions needs a subdivision to work on, so with none chosen all seven buttons
    // must be disabled.
    for (const char *b : {"Planta...", "Desenho (DWG ou DXF)...", "Importar lotes...", "Novo lote", "Abrir lote", "Marcar na planta", "Limpar o desenho..."})
        QVERIFY2(!Interacao::botao(&tela, QString::fromUtf8(b))->isEnabled(), b);
    QVERIFY(!tela.findChild<QCheckBox *>()->isVisible());
}

// Marcar na planta a partir do primeiro lote sem marca: cada clique passa ao próximo sem marca, e o último fica
void TstLoteamentosTelas::telaMarcandoLotes()
{
    QString erro;
    int c = 0, a = 0;
    // There is no heading line, and the first three rows stop after the area; both are accepted.
    // The full row of B;1 supplies the value checked in the table.
    QVERIFY(Loteamentos::importarCsv(m_grupo, QStringLiteral("A;1;300\nA;2;300\nA;3;300\nB;1;400;5;12;30;90000\n"), 0, &c, &a, &erro));
    QImage img(1000, 500, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QVERIFY(Loteamentos::salvarPlanta(m_grupo, img, &erro));
    const QList<Loteamentos::Lote> lotes = Loteamentos::lotes(m_grupo);
    // Marks A2 beforehand, so that the sequence below has a lot to skip.
    QVERIFY(Loteamentos::marcarNoMapa(lotes.at(1).id, 0.1, 0.1, &erro));
    LoteamentosView tela;
    tela.resize(1200, 800);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    QCOMPARE(tela.findChild<QTableWidget *>()->rowCount(), 4);
    QVERIFY(tela.findChild<QTableWidget *>()->item(3, 4)->text().startsWith(QStringLiteral("R$ 90.000,00")));
    auto *marcar = Interacao::botao(&tela, QStringLiteral("Marcar na planta"));
    QVERIFY(marcar->isEnabled());
    Interacao::clicar(marcar);
    QCOMPARE(tela.loteSelecionado(), lotes.at(0).id);
    MapaLotes *mapa = tela.mapaDosLotes();
    auto clicarNaPlanta = [&](double x, double y) {
        // paraTela() turns fractions of the plan into widget pixels, so the clicks hit the
        // intended place whatever the zoom and margins are.
        QTest::mouseClick(mapa, Qt::LeftButton, {}, mapa->paraTela(x, y).toPoint());
    };
    // This click marks A1. The selection then goes to index 2, since index 1 already has its mark.
    clicarNaPlanta(0.2, 0.3);
    QCOMPARE(tela.loteSelecionado(), lotes.at(2).id); // o 2 já tinha marca: pula
    clicarNaPlanta(0.5, 0.5);
    QCOMPARE(tela.loteSelecionado(), lotes.at(3).id);
    clicarNaPlanta(0.7, 0.5);
    QCOMPARE(tela.loteSelecionado(), lotes.at(3).id); // o último fica
    // By now all four lots must be marked: one before the screen opened and three by the clicks. A
    // negative mapaX would mean a lot without a mark.
    for (const Loteamentos::Lote &l : Loteamentos::lotes(m_grupo))
        QVERIFY(l.mapaX >= 0);
    // The click was rounded to a whole pixel, so the stored fraction can differ slightly from 0.2;
    // 0.01 leaves room for that.
    QVERIFY(qAbs(Loteamentos::carregar(lotes.at(0).id).mapaX - 0.2) < 0.01);
    // O filtro da quadra sobrevive à recarga
    auto *quadra = tela.findChildren<QComboBox *>().at(1);
    quadra->setCurrentIndex(quadra->findData(QStringLiteral("B")));
    QCOMPARE(tela.findChild<QTableWidget *>()->rowCount(), 1);
    // Reloading fills the quadra list again, which could move it back to its first entry; the
    // chosen B has to be restored.
    tela.carregarLotes(0);
    QCOMPARE(quadra->currentData().toString(), QStringLiteral("B"));
    bool achouResumo = false;
    // The quadra filter still shows one row, but the summary counts the whole subdivision: 3 × 300
    // + 400 = 1.300,00 m² in 4 lots.
    for (QLabel *l : tela.findChildren<QLabel *>())
        if (l->text().startsWith(QStringLiteral("<b>4 lotes</b> (1.300,00 m²)")))
            achouResumo = true;
    QVERIFY(achouResumo);
}

namespace {

// The checksum that PNG requires for each chunk, computed bit by bit: start with all bits set,
// fold in each byte, invert at the end. The byte is cast to quint8 because a negative char would
// spread its sign over the upper bits. The expression 0 - (c & 1) is a mask, all ones when the low
// bit is set and zero otherwise, so the constant is applied without a branch.
quint32 crc32(const QByteArray &dados)
{
    quint32 c = 0xffffffffu;
    for (const char ch : dados) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// Builds one PNG chunk: length, type, data and checksum. The length counts the data alone, while
// the checksum covers type and data. QDataStream writes big-endian by default, which is the order
// PNG uses.
QByteArray pedaco(const QByteArray &tipo, const QByteArray &dados)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << quint32(dados.size());
    b += tipo + dados;
    QByteArray crc;
    QDataStream sc(&crc, QIODevice::WriteOnly);
    sc << crc32(tipo + dados);
    return b + crc;
}

// Um PNG de 30.000 x 30.000 (RGBA) que diz o tamanho no cabeçalho: o leitor recusa antes de alocar
QByteArray pngEnorme()
{
    QByteArray ihdr;
    QDataStream s(&ihdr, QIODevice::WriteOnly);
    // The 13 bytes of the image header: width, height, 8 bits per channel, colour type 6 (RGBA)
    // and three zero bytes. At four bytes per pixel the declared size is 3.6 billion bytes, while
    // the file itself stays tiny.
    s << quint32(30000) << quint32(30000) << quint8(8) << quint8(6) << quint8(0) << quint8(0) << quint8(0);
    // qCompress() puts a four-byte length before the zlib stream; mid(4) removes it, as PNG
    // expects the bare stream. The 16 bytes inside are far fewer than the header promises, which
    // does not matter as long as the size is refused first.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pedaco("IHDR", ihdr) + pedaco("IDAT", qCompress(QByteArray(16, 0)).mid(4))
           + pedaco("IEND", {});
}

} // namespace

void TstLoteamentosTelas::plantaRuim_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("texto");
    QTest::newRow("PDF quebrado") << "planta.pdf" << QByteArray("%PDF-1.4\n1 0 obj <<") << "Não consegui abrir este PDF.";
    // This file has a catalogue but a page count of 0, and gets the same message as the truncated
    // one. The upper-case extension must be taken as a PDF too.
    QTest::newRow("PDF sem página") << "vazio.PDF"
                                    << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages "
                                                  "/Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")
                                    << "Não consegui abrir este PDF.";
    QTest::newRow("imagem de 30.000 px") << "enorme.png" << pngEnorme()
                                         << "Não consegui abrir este arquivo (a imagem é grande demais: 30000 × 30000 pixels). "
                                            "Tente uma imagem JPG ou PNG.";
    // The extension says JPEG but the bytes are plain text, so the answer has to come from the
    // content and not from the name.
    QTest::newRow("não é imagem") << "texto.jpg" << QByteArray("isto não é uma imagem")
                                  << "Não consegui abrir este arquivo (não é uma imagem que este computador lê; use JPEG, PNG, "
                                     "WebP ou BMP). Tente uma imagem JPG ou PNG.";
}

void TstLoteamentosTelas::plantaRuim()
{
    QFETCH(QString, nome);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, texto);
    const QString caminho = m_pasta->path() + QLatin1Char('/') + nome;
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // No subdivision is chosen here: the screen starts on the one created by init(), which is also
    // the one the last check reads.
    LoteamentosView tela;
    CaixaLida lida;
    escolherArquivo(caminho, [&lida] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    tela.importarPlanta();
    QCOMPARE(lida.titulo, QStringLiteral("Planta"));
    QCOMPARE(lida.texto, texto);
    // A refused file must leave the subdivision without a plan, not with an empty or partly read
    // one.
    QVERIFY(Loteamentos::planta(m_grupo).isNull());
}

// Uma página A4 em pé (595 x 842 pontos) vira uma planta de 2826 x 4000; de várias páginas, a primeira
void TstLoteamentosTelas::plantaDePdf()
{
    const QString caminho = m_pasta->path() + QStringLiteral("/planta.pdf");
    {
        // The writer and the painter live in a block of their own, so the PDF is finished and
        // closed before the screen reads it.
        QPdfWriter pdf(caminho);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        p.fillRect(QRect(0, 0, 500, 500), Qt::red);
        // The new size is set before newPage(), so it applies to the second page; the first one
        // stays A4.
        pdf.setPageSize(QPageSize(QPageSize::A3));
        pdf.newPage();
        p.end();
    }
    LoteamentosView tela;
    CaixaLida lida;
    escolherArquivo(caminho, [&lida] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    tela.importarPlanta();
    QVERIFY2(lida.texto.startsWith(QStringLiteral("Planta guardada.")), qPrintable(lida.texto));
    const QImage planta = Loteamentos::planta(m_grupo);
    // The longer side is brought to 4000 px and the other follows the page: 4000 × 595 / 842 is
    // about 2826.6. The tolerance of one pixel covers rounding either way.
    QCOMPARE(planta.height(), 4000);
    QVERIFY2(qAbs(planta.width() - 2826) <= 1, qPrintable(QString::number(planta.width())));
}

void TstLoteamentosTelas::limparDesenhoPelaTela()
{
    QString erro;
    int c = 0, a = 0;
    QVERIFY(Loteamentos::importarCsv(m_grupo, QStringLiteral("A;1;300\nA;2;300\nA;3;300\n"), 0, &c, &a, &erro));
    const QList<Loteamentos::Lote> lotes = Loteamentos::lotes(m_grupo);
    // Marks the third lot as sold directly in the database. This splits the three lots into two
    // that can be erased and one that has to stay, the counts given in the question.
    QVERIFY(BancoTeste::exec("UPDATE lote_dados SET situacao = 'vendido' WHERE id_imovel = ?", {lotes.at(2).id}));
    QWidget pai;
    CaixaLida pergunta, fim;
    responderEDepois(QMessageBox::Yes, &pergunta, &fim);
    QVERIFY(LoteamentosTela::limparDesenho(&pai, m_grupo));
    QCOMPARE(pergunta.titulo, QStringLiteral("Limpar o desenho"));
    QCOMPARE(pergunta.texto, QStringLiteral("Este loteamento não tem desenho importado.\n\nApagar os 2 lote(s) sem venda, para importar a planilha "
                                            "de novo? Isso não tem volta.\n\nFicam sempre os 1 lote(s) com venda, reserva, interessado ou outro "
                                            "registro ligado."));
    QCOMPARE(fim.texto, QStringLiteral("✅ 2 lote(s) apagado(s). Agora dá para importar a planilha de novo (\"Importar lotes...\")."));
    QCOMPARE(Loteamentos::lotes(m_grupo).size(), 1);
    // Only the sold lot is left, so there is nothing to erase. No answer is queued for this call:
    // it has to return false by itself.
    QVERIFY(!LoteamentosTela::limparDesenho(&pai, m_grupo)); // nada mais: sem caixa
}

// O arquivo de contornos escolhido (sem extensão de desenho): "001" e o número 7 casam com os lotes 1 e 7
void TstLoteamentosTelas::contornosPelaTela()
{
    QString erro;
    int c = 0, a = 0;
    QVERIFY(Loteamentos::importarCsv(m_grupo, QStringLiteral("A;1;300\nA;2;300\nA;7;300\n"), 0, &c, &a, &erro));
    const QString caminho = m_pasta->path() + QStringLiteral("/contornos.json");
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Four entries, each with its own case: "qd a"/"001" must match A1, the number 7 must match
    // A7, A2 has two points and so no area, and Z9 is not registered. Two contours are stored and
    // the other two entries are named in the message.
    f.write(R"j({"formato":"tarvelo-loteamento","versao":1,"origem":"planta.dxf (camada LOTES)","lotes":[)j"
            R"j({"quadra":"qd a","lote":"001","pontos":[[0,0],[10,0],[10,20],[0,20]],"lat":-27.1,"lon":-48.9,"frente":12.5,"fundos":30},)j"
            R"j({"quadra":"A","lote":7,"pontos":[[10,0],[20,0],[20,20]]},{"quadra":"A","lote":"2","pontos":[[0,0],[1,1]]},)j"
            R"j({"quadra":"Z","lote":"9","pontos":[[0,0],[1,0],[1,1]]}],"fundo":[[[0,0],[50,0]]]})j");
    f.close();
    QWidget pai;
    CaixaLida lida;
    escolherArquivo(caminho, [&lida] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    QVERIFY(LoteamentosTela::importarDesenho(&pai, m_grupo));
    QCOMPARE(lida.titulo, QStringLiteral("Desenho dos lotes"));
    QVERIFY2(lida.texto.startsWith(QStringLiteral("✅ 2 lote(s) com o contorno do desenho.")), qPrintable(lida.texto));
    QVERIFY(lida.texto.endsWith(QStringLiteral("\n\nSem contorno no desenho (continuam com o marcador na imagem da planta): A2.\n\n"
                                               "No desenho, mas não cadastrados (Importar lotes / Novo lote): Z9.")));
    const Loteamentos::Desenho d = Loteamentos::desenho(m_grupo);
    QCOMPARE(d.contornos.size(), 2);
    QCOMPARE(d.fundo.size(), 1);
    // A1 comes first in the list. Its frontage, depth and latitude were not in the spreadsheet, so
    // these checks show that the drawing file fills in the registration.
    const Loteamentos::Lote um = Loteamentos::lotes(m_grupo).first();
    QCOMPARE(um.frente, 12.5);
    QCOMPARE(um.fundos, 30.0);
    QCOMPARE(BancoTeste::valor("SELECT latitude FROM imoveis WHERE id = ?", {um.id}).toDouble(), -27.1);
    // Outro "formato": recusado, nada muda
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The format name differs from the accepted one only in its capital letters, and that is
    // enough to be refused.
    f.write(R"j({"formato":"Tarvelo-Loteamento","lotes":[]})j");
    f.close();
    escolherArquivo(caminho, [&lida] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    QVERIFY(!LoteamentosTela::importarDesenho(&pai, m_grupo));
    QCOMPARE(lida.texto, QStringLiteral("Este arquivo não é um desenho de loteamento do tarvelo (o arquivo de contornos gerado do DWG/DXF)."));
    // The refused file must leave the earlier drawing in place, with its two contours.
    QCOMPARE(Loteamentos::desenho(m_grupo).contornos.size(), 2);
}

// Um arquivo de contornos sem latitude e longitude: o aviso não diz que a localização foi para o cadastro
void TstLoteamentosTelas::contornosSemLocalizacao()
{
    QString erro;
    int c = 0, a = 0;
    QVERIFY(Loteamentos::importarCsv(m_grupo, QStringLiteral("A;1;300\nA;2;300\n"), 0, &c, &a, &erro));
    const QString caminho = m_pasta->path() + QStringLiteral("/contornos.json");
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Same format as in the previous test but without "versao", "origem" and "fundo", which must
    // not stop the import.
    f.write(R"j({"formato":"tarvelo-loteamento","lotes":[{"quadra":"A","lote":"1","pontos":[[0,0],[10,0],[10,20]]},)j"
            R"j({"quadra":"A","lote":"2","pontos":[[10,0],[20,0],[20,20]]}]})j");
    f.close();
    QWidget pai;
    CaixaLida lida;
    escolherArquivo(caminho, [&lida] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    QVERIFY(LoteamentosTela::importarDesenho(&pai, m_grupo));
    // Compares the whole text and not just its start, because the point is what the message says
    // about the location when there is none.
    QCOMPARE(lida.texto, QStringLiteral("✅ 2 lote(s) com o contorno do desenho. Na planta, cada lote aparece pintado inteiro na cor da situação. "
                                        "O arquivo não traz a localização (latitude e longitude) dos lotes: o cadastro dos imóveis ficou como "
                                        "estava."));
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis WHERE latitude <> 0 OR longitude <> 0"), 0);

    // Só um com a localização: o aviso diz qual ficou sem ela
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Imports over the contours stored above. A1 now has a location and A2 still has none, so the
    // message must speak of the others in general and name A2 as the exception.
    f.write(R"j({"formato":"tarvelo-loteamento","lotes":[{"quadra":"A","lote":"1","pontos":[[0,0],[10,0],[10,20]],"lat":-27.1,"lon":-48.9},)j"
            R"j({"quadra":"A","lote":"2","pontos":[[10,0],[20,0],[20,20]]}]})j");
    f.close();
    escolherArquivo(caminho, [&lida] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    QVERIFY(LoteamentosTela::importarDesenho(&pai, m_grupo));
    QCOMPARE(lida.texto, QStringLiteral("✅ 2 lote(s) com o contorno do desenho. Na planta, cada lote aparece pintado inteiro na cor da situação; "
                                        "a localização (latitude e longitude) dos outros foi para o cadastro do imóvel.\n\nSem a localização "
                                        "no arquivo (o cadastro ficou como estava): A2."));

    // A gravação da localização recusada: avisa e nada fica
    QVERIFY(BancoTeste::exec("UPDATE imoveis SET latitude = 0, longitude = 0"));
    // Removes the contours of the earlier imports. Otherwise the final check could not tell old
    // contours from ones left by the failed import.
    QVERIFY(BancoTeste::exec("DELETE FROM lote_contorno"));
    // Makes the database refuse any change to a latitude, as a write failure in the middle of the
    // import would. The file on disk still has the location of A1, so the import does reach this
    // update.
    QVERIFY(BancoTeste::exec("CREATE TRIGGER recusa BEFORE UPDATE OF latitude ON imoveis BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    escolherArquivo(caminho, [&lida] { Interacao::responderCaixa(QStringLiteral("OK"), &lida); });
    QVERIFY(!LoteamentosTela::importarDesenho(&pai, m_grupo));
    QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível gravar a localização do lote A1: ")) && lida.texto.contains("disco cheio"),
             qPrintable(lida.texto));
    // The contours belong to the same operation as the location, so a failure in one must leave
    // neither behind.
    QVERIFY(Loteamentos::desenho(m_grupo).contornos.isEmpty());
}

// "Planta e lotes..." de um loteamento inativo não abre outro no lugar dele: recusa dizendo por quê
void TstLoteamentosTelas::plantaDeLoteamentoInativo()
{
    QString erro;
    // A second, active subdivision gives the screen something it could wrongly fall back to; with
    // m_grupo alone, that mistake would not show.
    const int alfa = Loteamentos::criar(QStringLiteral("Alfa"), QString(), QString(), QString(), &erro);
    QVERIFY(alfa > 0);
    QVERIFY(BancoTeste::exec("UPDATE grupos SET ativo = 0 WHERE id = ?", {m_grupo}));
    QWidget pai;
    CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    LoteamentosTela::abrirPlanta(&pai, m_grupo);
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Planta e lotes"));
    QCOMPARE(lida.texto, QStringLiteral("Este loteamento está inativo: a planta e os lotes dele não abrem. Para mexer neles, ative o loteamento "
                                        "de novo."));
    // A tela posta nele não fica com o outro: nada a gravar, em nenhum dos dois
    LoteamentosView tela;
    tela.escolherLoteamento(m_grupo);
    // The id becomes 0, meaning none chosen, instead of staying on the one the screen had opened
    // with.
    QCOMPARE(tela.idLoteamento(), 0);
    for (const char *b : {"Planta...", "Importar lotes...", "Novo lote", "Desenho (DWG ou DXF)..."})
        QVERIFY2(!Interacao::botao(&tela, QString::fromUtf8(b))->isEnabled(), b);
    // Calls the actions directly, past the disabled buttons. No dialog answer is queued, so each
    // has to return by itself without opening anything or writing to either subdivision.
    tela.importarPlanta();
    tela.abrirLote(0);
    QVERIFY(Loteamentos::planta(alfa).isNull());
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis"), 0);
}

// O limite de memória do leitor de imagens sobe só para ler a planta e volta ao que era
void TstLoteamentosTelas::plantaDevolveOLimiteDoLeitor()
{
    const int antes = 200;
    // The limit is shared by the whole process. Setting a value of its own lets the test tell a
    // restored limit from one that was merely reset to a default.
    QImageReader::setAllocationLimit(antes);
    const QString caminho = m_pasta->path() + QStringLiteral("/planta.png");
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QVERIFY(img.save(caminho));
    LoteamentosView tela;
    CaixaLida lida;
    QStringList filtros;
    Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
        // Read while the dialog is open, since the filters can no longer be asked for once it has
        // closed.
        filtros = d->nameFilters();
        d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        static_cast<QDialog *>(d)->accept();
    });
    tela.importarPlanta();
    QVERIFY2(lida.texto.startsWith(QStringLiteral("Planta guardada.")), qPrintable(lida.texto));
    QCOMPARE(QImageReader::allocationLimit(), antes);
    // A caixa oferece o PDF e só as imagens que este computador lê
    QString esperado = QStringLiteral("Planta (*.pdf");
    // The list depends on the image plugins installed, so the expected filter is built from what
    // the reader reports. The order of the extensions counts, as the text is compared exactly.
    for (const char *f : {"jpg", "jpeg", "png", "webp", "bmp", "tif", "tiff"})
        if (QImageReader::supportedImageFormats().contains(QByteArray(f)))
            esperado += QStringLiteral(" *.") + QLatin1String(f);
    QCOMPARE(filtros, QStringList{esperado + QLatin1Char(')')});
}

// O diálogo da planilha diz as colunas antes de o arquivo ser escolhido; o cabeçalho fora da ordem é recusado
void TstLoteamentosTelas::planilhaDizAsColunas()
{
    const QString caminho = m_pasta->path() + QStringLiteral("/lotes.csv");
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Valor stands fourth, where the slope is expected. Read by position alone, the price of
    // 90.000,00 would be stored as a slope, so the heading has to be checked.
    f.write("Quadra;Lote;\xc3\x81rea;Valor\nA;1;300;90.000,00\n");
    f.close();
    QWidget pai;
    QString filtros;
    CaixaLida pergunta, fim;
    Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
        filtros = d->nameFilters().join(QStringLiteral(";;"));
        d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
        responderEDepois(QMessageBox::No, &pergunta, &fim);
        static_cast<QDialog *>(d)->accept();
    });
    // The owner question is still answered, because the heading is refused after it; the reason
    // comes in the second box, and no lot is stored.
    QVERIFY(!LoteamentosTela::importarLotes(&pai, m_grupo));
    QVERIFY2(filtros.contains(QStringLiteral("Quadra; Lote; Área (m²); Declividade (%); Frente (m); Fundos (m); Valor (R$)")), qPrintable(filtros));
    QCOMPARE(fim.titulo, QStringLiteral("Importar lotes"));
    QVERIFY2(fim.texto.contains(QStringLiteral("a coluna 4 é \"Valor\", e ali vem Declividade (%)")), qPrintable(fim.texto));
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis"), 0);
}

// Uma planilha de lotes no disco, com o cabeçalho e `lotes` lotes da quadra A
QString TstLoteamentosTelas::planilha(int lotes) const
{
    // The name is the same for each call, so a second spreadsheet in one test would replace the
    // first. If the file cannot be opened, the result is an empty path.
    const QString caminho = m_pasta->path() + QStringLiteral("/lotes.csv");
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("Quadra;Lote;\xc3\x81rea;Declividade;Frente;Fundos;Valor\n");
    for (int i = 1; i <= lotes; ++i)
        f.write(QStringLiteral("A;%1;300;5;12;25;R$ 90.000,00\n").arg(i).toUtf8());
    return caminho;
}

// "Importar lotes..." da tela do loteamento: a gravação anda fora da linha da janela, que mostra o andamento e
// segue respondendo (a caixa do andamento aparece e é lida enquanto a gravação está parada no meio); no fim, o
// resultado e os lotes na lista
void TstLoteamentosTelas::planilhaComAndamento()
{
    const QString caminho = planilha(300);
    QVERIFY(!caminho.isEmpty());
    LoteamentosTela::LimitesDaConversao prazo;
    // Shows the progress dialog from the start; with a delay, a quick import could end before it
    // appeared and the handler would not run.
    prazo.mostrarMs = 0;
    LoteamentosTela::definirLimitesDaConversao(prazo);
    // Holds the background work at the step with this name until soltar() is called. It has to
    // exist before the import starts, or the step could pass unheld.
    TravaDeFundo trava(QStringLiteral("gravando os lotes"));
    LoteamentosView tela;
    tela.resize(1200, 800);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    QString titulo, rotulo;
    // Starting at -1, a value outside what the dialog and the job counter should report, shows up
    // as a failure if the handler does not run.
    int maximo = -1, maiorValor = -1, trabalhos = -1;
    bool pintou = false;
    Interacao::quandoModal<QProgressDialog>([&](QProgressDialog *d) {
        // From here until soltar() the write stands still, so the dialog can be read without
        // racing against the end of the import.
        QVERIFY(trava.esperarChegar());
        // A gravação está parada no meio, fora desta linha: a janela responde, pinta e lê a caixa do andamento
        trabalhos = TrabalhoDeFundo::emAndamento();
        titulo = d->windowTitle();
        rotulo = d->labelText();
        maximo = d->maximum();
        tela.repaint();
        pintou = true;
        // Connected before the release so that no step of the bar is missed. The dialog is the
        // context object, so the connection ends with it, before the local variables it refers to
        // are gone.
        QObject::connect(d->findChild<QProgressBar *>(), &QProgressBar::valueChanged, d, [&](int v) { maiorValor = std::max(maiorValor, v); });
        // Without this release the write would stay held and the import could not finish.
        trava.soltar();
    });
    CaixaLida pergunta, fim;
    escolherArquivo(caminho, [&] { responderEDepois(QMessageBox::No, &pergunta, &fim); });
    Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Importar lotes...")));
    // No step may have run in the window's thread, where it would freeze the interface; the next
    // check fixes the order, reading first and writing after.
    QVERIFY(!trava.algumNaJanela());
    QCOMPARE(trava.passos(), QStringList({QStringLiteral("lendo a planilha"), QStringLiteral("gravando os lotes")}));
    QVERIFY(fim.apareceu);
    QCOMPARE(titulo, QStringLiteral("Importar lotes"));
    QCOMPARE(rotulo, QStringLiteral("Gravando os lotes da planilha..."));
    QCOMPARE(maximo, 100);
    QCOMPARE(trabalhos, 1);
    QVERIFY(pintou);
    QCOMPARE(maiorValor, 100);
    QCOMPARE(fim.titulo, QStringLiteral("Importar lotes"));
    QCOMPARE(fim.texto, QStringLiteral("✅ 300 lote(s) novo(s), 0 atualizado(s)."));
    QCOMPARE(tela.findChild<QTableWidget *>()->rowCount(), 300);
    // The value is written as "R$ 90.000,00" in the file and must come back as the number 90000,
    // with the currency sign and the thousands point removed.
    QCOMPARE(Loteamentos::lotes(m_grupo).at(299).valor, 90000.0);
    bool resumo = false;
    for (QLabel *l : tela.findChildren<QLabel *>())
        resumo = resumo || l->text().startsWith(QStringLiteral("<b>300 lotes</b> (90.000,00 m²)"));
    QVERIFY(resumo);
}

// "Cancelar" no andamento: nenhum lote fica gravado, e a caixa diz isso
void TstLoteamentosTelas::planilhaCanceladaNaTela()
{
    const QString caminho = planilha(200);
    LoteamentosTela::LimitesDaConversao prazo;
    prazo.mostrarMs = 0;
    LoteamentosTela::definirLimitesDaConversao(prazo);
    TravaDeFundo trava(QStringLiteral("gravando os lotes"));
    QWidget pai;
    pai.show();
    Interacao::quandoModal<QProgressDialog>([&](QProgressDialog *d) {
        QVERIFY(trava.esperarChegar());
        // Cancels while the write is held, then lets it go. In the opposite order a small import
        // could finish before the click, and the lots would already be stored.
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
        trava.soltar();
    });
    CaixaLida pergunta, fim;
    escolherArquivo(caminho, [&] { responderEDepois(QMessageBox::No, &pergunta, &fim); });
    QVERIFY(!LoteamentosTela::importarLotes(&pai, m_grupo));
    QCOMPARE(fim.titulo, QStringLiteral("Importar lotes"));
    QCOMPARE(fim.texto, QStringLiteral("Importação cancelada: nenhum lote foi gravado."));
    // All 200 lots must be absent, including any that were written before the cancellation was
    // noticed.
    QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM imoveis"), 0);
}

void TstLoteamentosTelas::contagensDoResumo_data()
{
    QTest::addColumn<int>("disponiveis");
    QTest::addColumn<int>("vendidos");
    QTest::addColumn<QString>("resumo");
    // Builds the full expected label, colours included. Four parts vary; the statuses this test
    // does not use stay fixed at 0, which takes the plural.
    auto texto = [](const QString &lotes, const QString &area, const QString &disponiveis, const QString &vendidos) {
        return QStringLiteral("<b>%1</b> (%2 m²): <span style='color:#2f9e44'>●</span> %3 · <span style='color:#b08900'>●</span> 0 reservados · "
                              "<span style='color:#e8590c'>●</span> 0 aguardando resposta · <span style='color:#1c7ed6'>●</span> 0 em "
                              "negociação · <span style='color:#d64545'>●</span> %4 · <span style='color:#868e96'>●</span> 0 indisponíveis")
            .arg(lotes, area, disponiveis, vendidos);
    };
    QTest::newRow("um lote") << 1 << 0 << texto("1 lote", "300,00", "1 disponível", "0 vendidos");
    QTest::newRow("um de cada") << 1 << 1 << texto("2 lotes", "600,00", "1 disponível", "1 vendido");
    // The area follows from 300 m² per lot: 27 × 300 = 8.100,00 here and 1002 × 300 = 300.600,00
    // in the next row, where the counts need the thousands point too.
    QTest::newRow("plural") << 25 << 2 << texto("27 lotes", "8.100,00", "25 disponíveis", "2 vendidos");
    QTest::newRow("milhares") << 1001 << 1 << texto("1.002 lotes", "300.600,00", "1.001 disponíveis", "1 vendido");
}

// As contagens do resumo do loteamento com o ponto de milhar e no plural certo
void TstLoteamentosTelas::contagensDoResumo()
{
    QFETCH(int, disponiveis);
    QFETCH(int, vendidos);
    QFETCH(QString, resumo);
    QString csv;
    for (int i = 1; i <= disponiveis + vendidos; ++i)
        csv += QStringLiteral("A;%1;300\n").arg(i);
    int c = 0, a = 0;
    QString erro;
    QVERIFY2(Loteamentos::importarCsv(m_grupo, csv, 0, &c, &a, &erro), qPrintable(erro));
    // The lots are numbered from 1, so those above the number of available ones become sold: with
    // 25 and 2, lots 26 and 27. The cast makes the comparison numeric, as lot numbers are kept as
    // text.
    QVERIFY(BancoTeste::exec("UPDATE lote_dados SET situacao = 'vendido' WHERE CAST(lote AS INTEGER) > ?", {disponiveis}));
    LoteamentosView tela;
    tela.show();
    QStringList textos;
    for (QLabel *l : tela.findChildren<QLabel *>())
        if (l->text().startsWith(QStringLiteral("<b>")))
            textos << l->text();
    // Compares the list and not one label, so the test also fails if the summary is missing or if
    // a second label starts in bold.
    QCOMPARE(textos, QStringList{resumo});
}

QTEST_MAIN(TstLoteamentosTelas)
#include "tst_loteamentostelas.moc"

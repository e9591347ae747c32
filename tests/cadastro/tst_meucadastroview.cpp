/*
 * Drives the settings screen as a user does, by typing, clicking and answering message boxes, then
 * checks the widgets, the signals and the stored rows. Each test starts from a new database held
 * by the fixture, with the token store pointed at it. A screen built over an existing record opens
 * locked, so the usual path is "Alterar", an edit and "Salvar", which locks it again; without a
 * record it opens ready for editing. Answers to dialogs are arranged before the click that opens
 * them.
 */
#include "cadastro/MeuCadastro.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "avisos/AvisosConfigBox.h"
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "cadastro/MeuCadastroView.h"
#include "usuarios/UsuariosAba.h"
#include "rede/RedeAba.h"
#include "lancamentos/ItensCobrancaConfig.h"
#include "recebimentos/ContasRecebimento.h"
#include "recebimentos/ContasRecebimentoWidget.h"

#include <QMessageBox>
#include <QSpinBox>
#include "comum/cofre/TokenNoCofre.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"
#include "comuns/EnderecoWidget.h"
#include "comuns/TelaIndisponivel.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Interacao::botao;
using Interacao::clicar;
using Interacao::digitar;
using Interacao::substituir;

namespace {

// Searches the whole tree below the screen by object name and type, so a widget with the right
// name but another class also counts as missing. Callers use the result without testing it; the
// warning therefore names the field before a null pointer stops the run.
template <typename T>
T *campo(QWidget *tela, const char *nome)
{
    T *w = tela->findChild<T *>(QLatin1String(nome));
    if (!w)
        qWarning("campo %s não encontrado", nome);
    return w;
}

QLineEdit *linha(QWidget *tela, const char *nome) { return campo<QLineEdit>(tela, nome); }

// Escolha do usuário num combo: muda e avisa como o clique avisa
void escolher(QComboBox *combo, const QString &dado)
{
    // The lookup goes by the data of the item, not by its caption, so tests do not depend on the
    // visible text. Data that is not in the list gives -1, which leaves the combo without a
    // selection.
    const int i = combo->findData(dado);
    combo->setCurrentIndex(i);
    // Qt emits activated only for a choice made by the user, never for setCurrentIndex. Without
    // this line the code that listens for the user's choice would not run and no preview signal
    // would follow.
    emit combo->activated(i);
    QApplication::processEvents();
}

// Tells the pages apart by the label named "avisoIndisponivel": a page that contains it is only a
// notice. The words returned serve the comparisons in cadaAssuntoMostraSuaPagina and are never
// shown on the screen.
QString pagina(MeuCadastroView *tela)
{
    return tela->findChild<QStackedWidget *>()->currentWidget()->findChildren<QLabel *>(QStringLiteral("avisoIndisponivel")).isEmpty()
               ? QStringLiteral("propria")
               : QStringLiteral("indisponivel");
}

// Linha da imobiliária pronta, para as telas que abrem com cadastro
void gravarLinha(qint64 id, const QString &nome)
{
    // The caller gives the id because some tests depend on which one is the smallest. Type PF with
    // an empty document passes the validation, so a screen opened on this row can be saved after
    // changing any other field.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, tipo_pessoa, cpf_cnpj) VALUES (?, ?, 'PF', '')"),
                     {id, nome});
}

// Draws a red block of 260 by 60 pixels inside a transparent image of 300 by 100, which leaves a
// margin of 20 on every side. The file lives in the caller's temporary folder and disappears with
// it, so the folder must outlast the use of the path.
QString salvarPng(const QTemporaryDir &dir)
{
    QImage imagem(300, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the margin would hold random content without this
    // fill.
    imagem.fill(Qt::transparent);
    for (int x = 20; x < 280; ++x)
        for (int y = 20; y < 80; ++y)
            imagem.setPixelColor(x, y, QColor(200, 30, 30));
    const QString caminho = dir.filePath(QStringLiteral("logo.png"));
    imagem.save(caminho);
    return caminho;
}

} // namespace

// Qt Test runs the slots in the order declared, with init() and cleanup() around each one and
// around each row of those that have a _data slot. Tests must therefore not count on anything
// stored by an earlier one.
class TstMeuCadastroView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup()
    {
        Usuarios::sair();
        // Two tests set this variable. Clearing it here also covers the case where one of them
        // fails halfway and returns early.
        qunsetenv("TARVELO_REDE_TESTE");
        m_banco.reset();
    }

    void assuntosNaOrdem();
    void cadaAssuntoMostraSuaPagina();
    void legendaDesconhecidaNaoMudaNada();
    void listaSeEscondeParaOMenu();
    void modelosDeDocumentosAbreOEditor();
    void notaFiscalDaImobiliaria();
    void contasDeRecebimentoDaImobiliaria();

    void salvaERecarregaTodosOsCampos();
    void documentoPontuado_data();
    void documentoPontuado();
    void corrigeALinhaDeMenorId();
    void recusaDadosInvalidos_data();
    void recusaDadosInvalidos();
    void perguntaAntesDeSairComMudancas();
    void temaEMenuPreviaCancelarESalvar();
    void tokenTrocadoNuncaVolta();
    void minutosDoBloqueioComOSalvar();
    void minutoNoSingular();
    void paginaDosUsuarios();
    void nivelDoUsuario_data();
    void nivelDoUsuario();

private:
    // Held by the fixture and not by each test, so the database outlives every screen that a test
    // creates as a local. The screens are destroyed when the test returns, and only then does
    // cleanup() release it.
    std::unique_ptr<BancoTeste> m_banco;
};

void TstMeuCadastroView::init()
{
    m_banco = std::make_unique<BancoTeste>();
    // When init() fails, Qt Test skips the test itself, so no screen is ever built over a database
    // that did not open.
    QVERIFY(m_banco->ok());
    // Needs m_banco already created, because it takes the folder from it. The two functions read
    // and write the token in the database, and repeating the call for each test keeps the store
    // from pointing at the folder of the one before.
    TokenNoCofre::configurar(QStringLiteral("tarvelo-teste"), m_banco->pasta(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);
    // The value may also come from the environment that started the program. With it set, the
    // fifth subject has another caption and the lookups of "Usuários" would fail.
    qunsetenv("TARVELO_REDE_TESTE");
}

void TstMeuCadastroView::assuntosNaOrdem()
{
    // Order counts as much as content, because the list on the screen is also addressed by row:
    // counting from zero, the users are at 4 and the appearance at 6.
    const QList<QPair<QString, QString>> esperados = {
        {QStringLiteral("🏢"), QStringLiteral("Imobiliária")},
        {QStringLiteral("💳"), QStringLiteral("Cobrança e avisos")},
        {QStringLiteral("📋"), QStringLiteral("Itens de cobrança")},
        {QStringLiteral("🧾"), QStringLiteral("Nota fiscal")},
        {QStringLiteral("👥"), QStringLiteral("Usuários")},
        {QStringLiteral("🔒"), QStringLiteral("Segurança")},
        {QStringLiteral("🎨"), QStringLiteral("Aparência")},
        {QStringLiteral("📄"), QStringLiteral("Modelos de documentos")},
        {QStringLiteral("🔎"), QStringLiteral("Consulta de crédito")},
        {QStringLiteral("✍️"), QStringLiteral("Assinatura digital")},
        {QStringLiteral("🖥️"), QStringLiteral("Sistema")},
    };
    QCOMPARE(MeuCadastroView::assuntos(), esperados);

    // Com a rede à vista, a página dos usuários também é a da rede
    qputenv("TARVELO_REDE_TESTE", "1");
    // The list is worked out on each call, so the changed variable takes effect inside the same
    // process.
    QCOMPARE(MeuCadastroView::assuntos().at(4).second, QStringLiteral("Usuários e rede"));
    // Built only after the variable is set, so that its own list of subjects has the longer
    // caption.
    MeuCadastroView tela;
    tela.mostrarAssunto(QStringLiteral("Usuários e rede"));
    QCOMPARE(tela.assuntoAtual(), QStringLiteral("Usuários e rede"));
}

void TstMeuCadastroView::cadaAssuntoMostraSuaPagina()
{
    MeuCadastroView tela;
    QCOMPARE(tela.assuntoAtual(), QStringLiteral("Imobiliária"));
    auto *paginas = tela.findChild<QStackedWidget *>();
    QCOMPARE(paginas->count(), MeuCadastroView::assuntos().size());

    // Holds the eleven captions that exist without the network. A subject added later is expected
    // to show the notice of unavailability until its caption is included here.
    const QStringList proprias = {QStringLiteral("Imobiliária"), QStringLiteral("Cobrança e avisos"),
                                  QStringLiteral("Itens de cobrança"), QStringLiteral("Nota fiscal"),
                                  QStringLiteral("Usuários"), QStringLiteral("Segurança"),
                                  QStringLiteral("Aparência"), QStringLiteral("Modelos de documentos"),
                                  QStringLiteral("Assinatura digital"), QStringLiteral("Sistema"),
                                  QStringLiteral("Consulta de crédito")};
    // Collects the address of each page shown. A set drops repeats, so reaching the number of
    // subjects at the end proves that no two of them share a page.
    QSet<QWidget *> vistas;
    for (const auto &assunto : MeuCadastroView::assuntos()) {
        tela.mostrarAssunto(assunto.second);
        QCOMPARE(tela.assuntoAtual(), assunto.second);
        vistas.insert(paginas->currentWidget());
        const QString esperado = proprias.contains(assunto.second) ? QStringLiteral("propria") : QStringLiteral("indisponivel");
        if (assunto.second == QLatin1String("Sistema")) {
            // A conta e o backup na nuvem (fora da rede, a janela dele abre daqui)
            QVERIFY(paginas->currentWidget()->findChild<QLineEdit *>(QStringLiteral("campoIdSistema")));
            auto *backup = paginas->currentWidget()->findChild<QGroupBox *>(QStringLiteral("grupoBackupNuvem"));
            QVERIFY(backup);
            QCOMPARE(backup->title(), QStringLiteral("Backup na nuvem"));
            // The screen was never shown, so isVisible() would be false for everything.
            // isVisibleTo(backup) asks instead whether the label would appear once the group does,
            // which is what separates a hidden label from one merely not displayed yet.
            QVERIFY(!backup->findChild<QLabel *>(QStringLiteral("backupSoResponsavel"))->isVisibleTo(backup));
            QVERIFY(backup->findChild<QPushButton *>(QStringLiteral("botaoBackupNuvem"))->isVisibleTo(backup));
            QVERIFY(botao(backup, QStringLiteral("Já possuo um ID")));
            QCOMPARE(backup->findChild<QLabel *>(QStringLiteral("situacaoBackup"))->text(),
                     QStringLiteral("O backup na nuvem não está ativado neste computador."));
        }
        QCOMPARE(pagina(&tela), esperado);
        if (assunto.second == QLatin1String("Itens de cobrança"))
            QVERIFY(paginas->currentWidget()->findChild<ItensCobrancaConfig *>());
        if (esperado == QLatin1String("indisponivel")) {
            const QLabel *aviso = paginas->currentWidget()->findChild<QLabel *>(QStringLiteral("avisoIndisponivel"));
            QCOMPARE(aviso->text(), TelaIndisponivel::texto());
        }
    }
    QCOMPARE(vistas.size(), MeuCadastroView::assuntos().size());

    // A página da imobiliária mostra a pasta de dados e a versão do banco
    const QLabel *pasta = tela.findChild<QLabel *>(QStringLiteral("pastaEVersao"));
    // The screen shows the path with the separators of the platform, while Qt works with slashes;
    // without the conversion the comparison would fail on Windows.
    QVERIFY(pasta->text().contains(QDir::toNativeSeparators(DbLocal::pastaDeDados())));
    QVERIFY(pasta->text().contains(QStringLiteral("Versão do banco de dados: %1").arg(DbLocal::versaoAtual)));
}

// O assunto dos modelos explica e abre o editor dos modelos, modal sobre a tela
void TstMeuCadastroView::modelosDeDocumentosAbreOEditor()
{
    MeuCadastroView tela;
    tela.show();
    tela.mostrarAssunto(QStringLiteral("Modelos de documentos"));
    QWidget *pagina = tela.findChild<QStackedWidget *>()->currentWidget();
    auto *grupo = pagina->findChild<QGroupBox *>();
    QVERIFY(grupo);
    QCOMPARE(grupo->title(), QStringLiteral("Modelos de documentos"));
    // The wording of the explanation is left free; it only has to exist.
    QVERIFY(!grupo->findChild<QLabel *>()->text().isEmpty());
    QAbstractButton *abrir = botao(pagina, QStringLiteral("Modelos de documentos..."));
    QVERIFY(abrir);
    bool modal = false;
    QWidget *pai = nullptr;
    // The handler must be in place before the click, since it is what closes the dialog. It only
    // copies what it sees into the locals, and the checks come after the click. If no such dialog
    // opens, modal stays false and the test fails.
    Interacao::quandoModal(QStringLiteral("Modelos de documentos"), [&](QWidget *w) {
        modal = w->isModal();
        pai = w->parentWidget();
        static_cast<QDialog *>(w)->reject();
    });
    clicar(abrir);
    QVERIFY(modal);
    // The parent matters because it keeps the modal editor above this screen and ties its lifetime
    // to it.
    QCOMPARE(pai, &tela);
}

// Cobrança e avisos: as contas onde a imobiliária recebe os aluguéis (grupo 0) numa lista de verdade e,
// abaixo, a caixa dos avisos
void TstMeuCadastroView::contasDeRecebimentoDaImobiliaria()
{
    ContasRecebimento::Conta imobiliaria;
    imobiliaria.nome = QStringLiteral("Sicoob aluguéis");
    imobiliaria.tipo = QStringLiteral("pix");
    imobiliaria.pixTipo = QStringLiteral("cpf");
    imobiliaria.pixChave = QStringLiteral("52998224725");
    QVERIFY(ContasRecebimento::salvar(imobiliaria));
    ContasRecebimento::Conta condominio = imobiliaria;
    // The copy was taken after the first account was saved, so the id goes back to 0 to make it a
    // new account and not a change to that one.
    condominio.id = 0;
    condominio.idGrupo = 7;
    condominio.nome = QStringLiteral("PIX do condomínio");
    QVERIFY(ContasRecebimento::salvar(condominio));

    MeuCadastroView tela;
    tela.show();
    tela.mostrarAssunto(QStringLiteral("Cobrança e avisos"));
    QWidget *pagina = tela.findChild<QStackedWidget *>()->currentWidget();
    const auto listas = pagina->findChildren<ContasRecebimentoWidget *>();
    QCOMPARE(listas.size(), 1);
    ContasRecebimentoWidget *contas = listas.first();
    // A floor for the height, so that the boxes below cannot squeeze the list until its rows no
    // longer fit.
    QCOMPARE(contas->minimumHeight(), 260);
    QVERIFY(contas->isVisible());
    auto *tabela = contas->findChild<QTableWidget *>();
    // Two accounts were saved and one row is expected: the one with group 7 must stay out of the
    // list of group 0.
    QCOMPARE(tabela->rowCount(), 1);
    QCOMPARE(tabela->item(0, 0)->text(), QStringLiteral("Sicoob aluguéis"));

    QStringList caixas;
    for (const QGroupBox *g : pagina->findChildren<QGroupBox *>())
        caixas << g->title();
    // Comparing the whole list fixes the number of boxes and their order as well as their titles,
    // so an extra box on the page also fails here.
    QCOMPARE(caixas, (QStringList{QStringLiteral("Contas de recebimento (PIX)"),
                                  QStringLiteral("Avisos aos inquilinos e condôminos")}));
    // Os avisos: a caixa de verdade, abaixo das contas
    QVERIFY(pagina->findChildren<QLabel *>(QStringLiteral("avisoIndisponivel")).isEmpty());
    const auto avisos = pagina->findChildren<AvisosConfigBox *>();
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos.first()->title(), QStringLiteral("Avisos aos inquilinos e condôminos"));
}

// A nota fiscal da imobiliária: o resumo da configuração e as duas configurações (administração e
// intermediação), cada uma no seu diálogo, sobre a tela
void TstMeuCadastroView::notaFiscalDaImobiliaria()
{
    MeuCadastroView tela;
    tela.show();
    tela.mostrarAssunto(QStringLiteral("Nota fiscal"));
    QWidget *pagina = tela.findChild<QStackedWidget *>()->currentWidget();
    const QLabel *resumo = pagina->findChild<QLabel *>(QStringLiteral("resumoNotaFiscal"));
    QVERIFY(resumo);
    // Compares the rich text with its markup, colour included, so a change in the styling of the
    // warning has to be repeated here. With nothing configured, the summary must still show a dash
    // for the city and 1 for both the series and the next number.
    QVERIFY2(resumo->text().contains(QStringLiteral("<b>Certificado:</b> <span style='color:#d64545'>ainda não escolhido</span>")),
             qPrintable(resumo->text()));
    QVERIFY(resumo->text().contains(QStringLiteral("<b>Município (IBGE):</b> —")));
    QVERIFY(resumo->text().contains(QStringLiteral("<b>Série:</b> 1 · <b>próximo número:</b> 1")));
    // Each pair holds the object name of a button and the title of the window it must open. The
    // title is used twice, to pick the window to answer and as the expected value.
    const QList<QPair<QString, QString>> botoes = {
        {QStringLiteral("botaoNotaAdministracao"), QStringLiteral("Configurar a nota - Imobiliária: taxa de administração")},
        {QStringLiteral("botaoNotaIntermediacao"), QStringLiteral("Configurar a nota - Imobiliária: intermediação")}};
    for (const auto &[nome, titulo] : botoes) {
        auto *b = pagina->findChild<QPushButton *>(nome);
        QVERIFY(b);
        // Starts empty, so a click that opens no window with that title fails in the comparison
        // below.
        QString titulo_lido;
        Interacao::quandoModal(titulo, [&titulo_lido](QWidget *w) {
            titulo_lido = w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        });
        clicar(b);
        QCOMPARE(titulo_lido, titulo);
    }
    // O teste do certificado sem arquivo escolhido diz onde escolher
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    clicar(pagina->findChild<QPushButton *>(QStringLiteral("botaoNotaTestar")));
    // The box is waited for, not checked right after the click, so the test also holds if it
    // appears only after the click has returned.
    QVERIFY(Interacao::esperar([&lida]() { return lida.apareceu; }));
    QCOMPARE(lida.texto, QStringLiteral("Escolha antes o certificado A1 da imobiliária em \"Configurar a nota\"."));
}

void TstMeuCadastroView::legendaDesconhecidaNaoMudaNada()
{
    MeuCadastroView tela;
    // Starts away from the first subject on purpose: a fallback to the first page would go
    // unnoticed if the screen were already there.
    tela.mostrarAssunto(QStringLiteral("Aparência"));
    auto *paginas = tela.findChild<QStackedWidget *>();
    auto *lista = tela.findChild<QListWidget *>(QStringLiteral("listaDeAssuntos"));
    const int pagina = paginas->currentIndex();
    const int linhaDaLista = lista->currentRow();
    // An unknown caption, a null string and a known caption with a small initial. The last one
    // shows that the comparison is exact, including upper and lower case.
    for (const QString &legenda : {QStringLiteral("Não existe"), QString(), QStringLiteral("aparência")}) {
        tela.mostrarAssunto(legenda);
        QCOMPARE(tela.assuntoAtual(), QStringLiteral("Aparência"));
        QCOMPARE(paginas->currentIndex(), pagina);
        QCOMPARE(lista->currentRow(), linhaDaLista);
    }
}

void TstMeuCadastroView::listaSeEscondeParaOMenu()
{
    MeuCadastroView tela;
    // isVisible() is true only when the parents are visible too, so without show() the first check
    // would fail whatever esconderLista() does.
    tela.show();
    auto *lista = tela.findChild<QListWidget *>(QStringLiteral("listaDeAssuntos"));
    QVERIFY(lista->isVisible());
    tela.esconderLista(true);
    QVERIFY(!lista->isVisible());
    tela.esconderLista(false);
    QVERIFY(lista->isVisible());

    // Um clique na lista da própria tela também troca o assunto
    lista->setCurrentRow(6);
    // Row 6 counting from zero: Imobiliária is 0, Usuários is 4, Segurança is 5 and Aparência is
    // 6. Inserting a subject before it moves this number.
    QCOMPARE(tela.assuntoAtual(), QStringLiteral("Aparência"));
}

void TstMeuCadastroView::documentoPontuado_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("guardado"); // o que o banco tinha, só os dígitos
    QTest::addColumn<QString>("naTela");   // como a tela o mostra
    QTest::addColumn<QString>("digitado"); // o documento novo, digitado sem pontuação
    QTest::addColumn<QString>("pontuado"); // como ele fica no campo e é gravado
    // The mask cuts the fourteen characters as 2, 3, 3, 4 and 2 and raises the letters:
    // 12abc34501de35 becomes 12.ABC.345/01DE-35. The CPF below is cut as 3, 3, 3 and 2.
    QTest::newRow("CNPJ") << "PJ" << "11222333000181" << "11.222.333/0001-81" << "12abc34501de35" << "12.ABC.345/01DE-35";
    QTest::newRow("CPF") << "PF" << "52998224725" << "529.982.247-25" << "11144477735" << "111.444.777-35";
}

// O CPF ou o CNPJ da imobiliária aparece pontuado: o guardado só com os dígitos (sem contar como mudança) e
// o que se digita, enquanto se digita; o salvar grava o pontuado, que é o que vai para os documentos
void TstMeuCadastroView::documentoPontuado()
{
    QFETCH(QString, tipo);
    QFETCH(QString, guardado);
    QFETCH(QString, naTela);
    QFETCH(QString, digitado);
    QFETCH(QString, pontuado);
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, tipo_pessoa, cpf_cnpj) VALUES (1, "
                                            "'Imobiliária Sol', ?, ?)"),
                             {tipo, guardado}));
    {
        MeuCadastroView tela;
        tela.show();
        QCOMPARE(linha(&tela, "campoDocumento")->text(), naTela);
        // The field shows 18 characters for the CNPJ while the row holds 14, so the test for
        // changes cannot simply compare the field with the stored text. Otherwise leaving an
        // untouched screen would ask about unsaved changes.
        QVERIFY(!tela.temMudancas());
        clicar(botao(&tela, QStringLiteral("Alterar"), true));
        substituir(linha(&tela, "campoDocumento"), digitado);
        QCOMPARE(linha(&tela, "campoDocumento")->text(), pontuado);
        QPushButton *salvar = qobject_cast<QPushButton *>(botao(&tela, QStringLiteral("Salvar"), true));
        QVERIFY(salvar && salvar->isEnabled());
        clicar(salvar);
        QVERIFY(tela.travado());
    }
    // Read with SQL after the screen is gone, so the punctuation has to be in the row itself and
    // cannot come from formatting done when loading.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT cpf_cnpj FROM meu_cadastro WHERE id = 1")).toString(), pontuado);
}

// A round trip in three stages: type everything and save, compare each column of the row, then
// open a second screen and compare what it loads. A new field on the form needs an entry in each
// of the lists below to be covered.
void TstMeuCadastroView::salvaERecarregaTodosOsCampos()
{
    QTemporaryDir dir;
    const QString png = salvarPng(dir);
    {
        MeuCadastroView tela;
        tela.show();
        // Sem cadastro a ficha já vem aberta
        QVERIFY(!tela.travado());
        auto *tipo = campo<QComboBox>(&tela, "campoTipo");
        // The type comes before the document, because it decides whether the number is treated as
        // a CPF or as a CNPJ.
        tipo->setCurrentIndex(tipo->findData(QStringLiteral("PJ")));
        digitar(linha(&tela, "campoNome"), QStringLiteral("Imobiliária Açoriana Ltda"));
        digitar(linha(&tela, "campoDocumento"), QStringLiteral("11.222.333/0001-81"));
        digitar(linha(&tela, "campoCreci"), QStringLiteral("J-1234"));
        digitar(linha(&tela, "campoTelefone"), QStringLiteral("4833334444"));
        digitar(linha(&tela, "campoCelular"), QStringLiteral("48999998888"));
        digitar(linha(&tela, "campoEmail"), QStringLiteral("contato@acoriana.com.br"));
        auto *end = tela.findChild<EnderecoWidget *>();
        digitar(end->campoCep(), QStringLiteral("88010000"));
        digitar(end->campoEndereco(), QStringLiteral("Rua Felipe Schmidt"));
        digitar(end->campoNumero(), QStringLiteral("515"));
        digitar(end->campoComplemento(), QStringLiteral("sala 3"));
        digitar(end->campoBairro(), QStringLiteral("Centro"));
        digitar(end->campoCidade(), QStringLiteral("Florianópolis"));
        // Typed in small letters on purpose; the list of expected values has "SC".
        digitar(end->campoUf(), QStringLiteral("sc"));
        QVERIFY(tela.definirLogotipoDoArquivo(png));
        digitar(linha(&tela, "campoIdSistema"), QStringLiteral("AB12CD34EF56"));
        digitar(linha(&tela, "campoToken"), QStringLiteral("tok-segredo-123"));
        escolher(campo<QComboBox>(&tela, "campoTema"), QStringLiteral("oliva"));
        escolher(campo<QComboBox>(&tela, "campoPosicaoMenu"), QStringLiteral("esquerda"));

        // O que o usuário vê enquanto digita: as máscaras
        QCOMPARE(linha(&tela, "campoTelefone")->text(), QStringLiteral("(48) 3333-4444"));
        // Only digits were typed. The mobile number has eleven and is cut as 2, 5 and 4, while the
        // landline above has ten and is cut as 2, 4 and 4.
        QCOMPARE(linha(&tela, "campoCelular")->text(), QStringLiteral("(48) 99999-8888"));
        QCOMPARE(end->campoCep()->text(), QStringLiteral("88.010-000"));

        // A spy records only what is emitted after it is created, so both have to exist before the
        // click on "Salvar". Exactly one signal of each kind is expected for one save.
        QSignalSpy tema(&tela, &MeuCadastroView::temaSalvo);
        QSignalSpy menu(&tela, &MeuCadastroView::posicaoMenuSalva);
        QPushButton *salvar = qobject_cast<QPushButton *>(botao(&tela, QStringLiteral("Salvar"), true));
        QVERIFY(salvar && salvar->isEnabled());
        clicar(salvar);
        QVERIFY(tela.travado());
        QCOMPARE(tema.size(), 1);
        QCOMPARE(tema.at(0).at(0).toString(), QStringLiteral("oliva"));
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu.at(0).at(0).toString(), QStringLiteral("esquerda"));
    }

    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 1);
    // Paired by position with esperados below, so an entry added to one list needs its counterpart
    // at the same place in the other. The start date stays last because the comparison with the
    // screen stops before it.
    const QStringList colunas = {"tipo_pessoa", "nome",        "cpf_cnpj", "creci",  "telefone", "celular",
                                 "email",       "cep",         "endereco", "nr",     "complemento", "bairro",
                                 "cidade",      "uf",          "id_sistema", "inicio_uso"};
    const QStringList esperados = {"PJ",
                                   "Imobiliária Açoriana Ltda",
                                   "11.222.333/0001-81",
                                   "J-1234",
                                   "(48) 3333-4444",
                                   "(48) 99999-8888",
                                   "contato@acoriana.com.br",
                                   "88.010-000",
                                   "Rua Felipe Schmidt",
                                   "515",
                                   "sala 3",
                                   "Centro",
                                   "Florianópolis",
                                   "SC",
                                   "AB12CD34EF56",
                                   QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))};
    for (int i = 0; i < colunas.size(); ++i)
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT %1 FROM meu_cadastro").arg(colunas.at(i))).toString(),
                 esperados.at(i));
    const QString logo = BancoTeste::valor(QStringLiteral("SELECT logotipo FROM meu_cadastro")).toString();
    // Only the prefix is checked here, since the encoded image depends on how the picture is
    // written; the full text is compared later with what the second screen loads.
    QVERIFY(logo.startsWith(QStringLiteral("data:image/png;base64,")));
    QCOMPARE(CfgApp::tema(), QStringLiteral("oliva"));
    QCOMPARE(CfgApp::valor(QStringLiteral("menu_posicao")), QStringLiteral("esquerda"));
    // Sem cofre no sistema o token fica no banco; o cofre do token o entrega a quem pede
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-segredo-123"));

    // Uma tela nova mostra tudo de volta, travada
    MeuCadastroView tela;
    QVERIFY(tela.travado());
    QCOMPARE(campo<QComboBox>(&tela, "campoTipo")->currentData().toString(), QStringLiteral("PJ"));
    // The record is collected from the widgets, so the comparisons below test what was loaded into
    // the fields and not just what the database returns.
    const MeuCadastro::Ficha ficha = tela.fichaDaTela();
    // d and e are references into ficha, which has to stay in scope while they are used.
    const MeuCadastro::Dados &d = ficha.dados;
    const MeuCadastro::Endereco &e = d.endereco;
    const QStringList naTela = {d.tipoPessoa, d.nome, d.cpfCnpj, d.creci,   d.telefone, d.celular, d.email,
                                e.cep,        e.endereco, e.nr, e.complemento, e.bairro, e.cidade, e.uf,
                                d.idSistema};
    // naTela has 15 entries and esperados 16; the loop follows the shorter list, so the start
    // date, which was compared in the database, is left out.
    for (int i = 0; i < naTela.size(); ++i)
        QCOMPARE(naTela.at(i), esperados.at(i));
    QCOMPARE(linha(&tela, "campoNome")->text(), QStringLiteral("Imobiliária Açoriana Ltda"));
    QCOMPARE(tela.findChild<EnderecoWidget *>()->campoCidade()->text(), QStringLiteral("Florianópolis"));
    QCOMPARE(d.logotipo, logo);
    QVERIFY(!tela.findChild<QLabel *>(QStringLiteral("previaLogotipo"))->pixmap().isNull());
    QCOMPARE(campo<QComboBox>(&tela, "campoTema")->currentData().toString(), QStringLiteral("oliva"));
    QCOMPARE(campo<QComboBox>(&tela, "campoPosicaoMenu")->currentData().toString(), QStringLiteral("esquerda"));
    QCOMPARE(linha(&tela, "campoIdSistema")->text(), QStringLiteral("AB12CD34EF56"));
    // The saved token is never put back into the field. The label beside it is the only sign that
    // one exists.
    QCOMPARE(linha(&tela, "campoToken")->text(), QString());
    QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("situacaoToken"))->text(),
             QStringLiteral("✅ Há um token guardado neste computador."));
    QCOMPARE(linha(&tela, "campoToken")->echoMode(), QLineEdit::Password);
    // Travada: nada se edita, só "Alterar" aparece
    QVERIFY(!linha(&tela, "campoNome")->isEnabled());
    QVERIFY(botao(&tela, QStringLiteral("Alterar"), true));
    QVERIFY(!botao(&tela, QStringLiteral("Salvar"), true));
}

void TstMeuCadastroView::corrigeALinhaDeMenorId()
{
    // Duas linhas (uma chegou por engano de outro computador): vale a de menor id
    gravarLinha(7, QStringLiteral("Outra"));
    // Id 7 was inserted first, so a screen that took the first row stored would show "Outra".
    gravarLinha(3, QStringLiteral("Imobiliária Certa"));
    MeuCadastroView tela;
    QVERIFY(tela.travado());
    QCOMPARE(linha(&tela, "campoNome")->text(), QStringLiteral("Imobiliária Certa"));

    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    QVERIFY(!tela.travado());
    // The same button is looked at before and after the edit, so what changes is its state:
    // disabled while the form equals what was loaded, enabled after the first difference.
    auto *salvar = botao(&tela, QStringLiteral("Salvar"), true);
    QVERIFY(!salvar->isEnabled()); // nada mudou ainda
    substituir(linha(&tela, "campoNome"), QStringLiteral("Imobiliária Certa Ltda"));
    QVERIFY(salvar->isEnabled());
    clicar(salvar);
    QVERIFY(tela.travado());

    // Saving corrects the chosen row and leaves the other one alone; it neither removes the
    // duplicate nor creates a third.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 2);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 3")).toString(),
             QStringLiteral("Imobiliária Certa Ltda"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 7")).toString(),
             QStringLiteral("Outra"));
}

void TstMeuCadastroView::recusaDadosInvalidos_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("mensagem");
    // Object name of the field that must receive the focus. It is empty for the UF, whose field
    // belongs to the address widget and is reached through campoUf().
    QTest::addColumn<QString>("foco");

    auto linha = [](const char *nome, const char *tipo, const char *nomeImob, const char *documento,
                    const char *email, const char *uf, const char *mensagem, const char *foco) {
        QTest::newRow(nome) << QString::fromUtf8(tipo) << QString::fromUtf8(nomeImob) << QString::fromUtf8(documento)
                            << QString::fromUtf8(email) << QString::fromUtf8(uf) << QString::fromUtf8(mensagem)
                            << QString::fromUtf8(foco);
    };
    // The valid number ends in 81; with 82 only the last check digit is wrong.
    linha("CNPJ", "PJ", "Imobiliária", "11.222.333/0001-82", "", "SC", "CNPJ Inválido !", "campoDocumento");
    linha("CPF", "PF", "Corretor", "52998224724", "", "SC", "CPF Inválido !", "campoDocumento");
    // A correct CNPJ under type PF is still refused, and with the CPF message, because the type
    // chosen on the form decides the rule.
    linha("CNPJ num cadastro de PF", "PF", "Corretor", "11.222.333/0001-81", "", "", "CPF Inválido !",
          "campoDocumento");
    // There is an at sign and text on both sides, but the domain has no dot, which is enough to
    // refuse it.
    linha("e-mail", "PF", "Corretor", "", "contato@acoriana", "", "E-mail Inválido !", "campoEmail");
    linha("UF", "PF", "Corretor", "", "", "XX", "A UF não existe (ex.: SC, PR, RS).", "");
    linha("sem nome", "PF", "", "", "", "", "Preencha o nome da imobiliária.", "campoNome");
}

void TstMeuCadastroView::recusaDadosInvalidos()
{
    QFETCH(QString, tipo);
    QFETCH(QString, nome);
    QFETCH(QString, documento);
    QFETCH(QString, email);
    QFETCH(QString, uf);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    MeuCadastroView tela;
    tela.show();
    // Leaves the page of the fields before saving, so that the test can see the screen return by
    // itself to the subject where the wrong field is.
    tela.mostrarAssunto(QStringLiteral("Sistema"));
    auto *tipoCombo = campo<QComboBox>(&tela, "campoTipo");
    tipoCombo->setCurrentIndex(tipoCombo->findData(tipo));
    digitar(linha(&tela, "campoNome"), nome);
    digitar(linha(&tela, "campoDocumento"), documento);
    digitar(linha(&tela, "campoEmail"), email);
    digitar(tela.findChild<EnderecoWidget *>()->campoUf(), uf);

    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    clicar(botao(&tela, QStringLiteral("Salvar"), true));
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Configurações"));
    QCOMPARE(lida.texto, mensagem);
    // Nada gravado, a ficha continua aberta no cadastro, com o foco no campo errado
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 0);
    QVERIFY(!tela.travado());
    QCOMPARE(tela.assuntoAtual(), QStringLiteral("Imobiliária"));
    QWidget *esperado = foco.isEmpty() ? tela.findChild<EnderecoWidget *>()->campoUf()
                                       : static_cast<QWidget *>(linha(&tela, foco.toLatin1().constData()));
    // focusWidget() gives the child that would hold the focus of this screen even when the window
    // is not the active one. hasFocus() would depend on the window system running the test.
    QCOMPARE(tela.focusWidget(), esperado);
}

void TstMeuCadastroView::perguntaAntesDeSairComMudancas()
{
    gravarLinha(1, QStringLiteral("Imobiliária"));
    MeuCadastroView tela;
    // Travada ou sem mudanças: sai sem perguntar
    QVERIFY(tela.podeSair());
    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    QVERIFY(tela.podeSair());

    substituir(linha(&tela, "campoNome"), QStringLiteral("Nome Novo"));
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("Cancelar"), &lida);
    // "Cancelar" means staying: the answer is false, the typed name is kept and the form remains
    // open for editing.
    QVERIFY(!tela.podeSair());
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Configurações"));
    QCOMPARE(lida.texto, QStringLiteral("A ficha tem mudanças que não foram salvas."));
    QCOMPARE(linha(&tela, "campoNome")->text(), QStringLiteral("Nome Novo"));
    QVERIFY(!tela.travado());

    Interacao::responderCaixa(QStringLiteral("Descartar"));
    // "Descartar" allows leaving, but the form must also go back to the stored values, since the
    // same screen object can be shown again.
    QVERIFY(tela.podeSair());
    QCOMPARE(linha(&tela, "campoNome")->text(), QStringLiteral("Imobiliária"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro")).toString(), QStringLiteral("Imobiliária"));

    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    substituir(linha(&tela, "campoNome"), QStringLiteral("Nome Novo"));
    Interacao::responderCaixa(QStringLiteral("Salvar"));
    // With "Salvar" the answer depends on the save: true here because the data passes, false in
    // the last case, where the e-mail does not.
    QVERIFY(tela.podeSair());
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro")).toString(), QStringLiteral("Nome Novo"));

    // Salvar que não passa na conferência: fica na tela
    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    substituir(linha(&tela, "campoEmail"), QStringLiteral("sem-arroba"));
    Interacao::quandoModal<QMessageBox>([](QMessageBox *caixa) {
        // primeiro a pergunta, depois o aviso do e-mail
        Interacao::responderCaixa(QStringLiteral("OK"));
        // The answer to the second box is arranged before this click, because the click is what
        // lets podeSair() go on to the save and its warning. Doing it the other way round would
        // leave the warning waiting for an answer.
        for (QAbstractButton *b : caixa->findChildren<QAbstractButton *>())
            if (b->text() == QLatin1String("Salvar"))
                b->click();
    });
    QVERIFY(!tela.podeSair());
    QVERIFY(BancoTeste::valor(QStringLiteral("SELECT email FROM meu_cadastro")).toString().isEmpty());
}

void TstMeuCadastroView::temaEMenuPreviaCancelarESalvar()
{
    gravarLinha(1, QStringLiteral("Imobiliária"));
    // Both settings are stored before the screen is built, so they are the values that cancelling
    // must bring back.
    CfgApp::salvarTema(QStringLiteral("ceu"));
    CfgApp::salvar(QStringLiteral("menu_posicao"), QStringLiteral("baixo"));
    MeuCadastroView tela;
    // There are two kinds of signal: the "escolhido" ones announce a preview at each choice, and
    // the "salvo" ones come only after the value is stored. Mixing them up would make a cancelled
    // choice look permanent.
    QSignalSpy temaEscolhido(&tela, &MeuCadastroView::temaEscolhido);
    QSignalSpy posicaoEscolhida(&tela, &MeuCadastroView::posicaoMenuEscolhida);
    QSignalSpy temaSalvo(&tela, &MeuCadastroView::temaSalvo);
    QCOMPARE(campo<QComboBox>(&tela, "campoTema")->currentData().toString(), QStringLiteral("ceu"));
    QCOMPARE(campo<QComboBox>(&tela, "campoPosicaoMenu")->currentData().toString(), QStringLiteral("baixo"));

    // Carregar e destravar não mostram prévia nenhuma
    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    QCOMPARE(temaEscolhido.size(), 0);
    QCOMPARE(posicaoEscolhida.size(), 0);

    // escolher() also emits activated, as a real choice does; changing the index alone would not
    // set off the preview that is counted below.
    escolher(campo<QComboBox>(&tela, "campoTema"), QStringLiteral("terminal"));
    escolher(campo<QComboBox>(&tela, "campoPosicaoMenu"), QStringLiteral("cima"));
    QCOMPARE(temaEscolhido.size(), 1);
    QCOMPARE(temaEscolhido.at(0).at(0).toString(), QStringLiteral("terminal"));
    QCOMPARE(posicaoEscolhida.at(0).at(0).toString(), QStringLiteral("cima"));
    // A prévia não grava
    QCOMPARE(CfgApp::tema(), QStringLiteral("ceu"));
    QVERIFY(botao(&tela, QStringLiteral("Salvar"), true)->isEnabled());

    // Cancelar volta a prévia ao que está guardado
    clicar(botao(&tela, QStringLiteral("Cancelar"), true));
    // The count goes from 1 to 2 because cancelling emits the same signal once more, now with the
    // stored theme. Whoever applied the preview can undo it without knowing about the cancel.
    QCOMPARE(temaEscolhido.size(), 2);
    QCOMPARE(temaEscolhido.at(1).at(0).toString(), QStringLiteral("ceu"));
    QCOMPARE(posicaoEscolhida.size(), 2);
    QCOMPARE(posicaoEscolhida.at(1).at(0).toString(), QStringLiteral("baixo"));
    QCOMPARE(temaSalvo.size(), 0);
    QCOMPARE(campo<QComboBox>(&tela, "campoTema")->currentData().toString(), QStringLiteral("ceu"));

    // Um tema guardado que não existe mais aparece como o padrão
    CfgApp::salvarTema(QStringLiteral("sumiu"));
    // A second screen is needed for the stored theme to be loaded again; the first one already has
    // its values.
    MeuCadastroView outra;
    QCOMPARE(campo<QComboBox>(&outra, "campoTema")->currentData().toString(), QStringLiteral("verde_agua"));
}

void TstMeuCadastroView::tokenTrocadoNuncaVolta()
{
    gravarLinha(1, QStringLiteral("Imobiliária"));
    {
        MeuCadastroView tela;
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("situacaoToken"))->text(),
                 QStringLiteral("Nenhum token guardado neste computador."));
        clicar(botao(&tela, QStringLiteral("Alterar"), true));
        digitar(linha(&tela, "campoToken"), QStringLiteral("primeiro"));
        // Só o token mudou: já dá para salvar
        QVERIFY(botao(&tela, QStringLiteral("Salvar"), true)->isEnabled());
        clicar(botao(&tela, QStringLiteral("Salvar"), true));
        QCOMPARE(TokenNoCofre::ler(), QStringLiteral("primeiro"));
        QCOMPARE(linha(&tela, "campoToken")->text(), QString());

        // Salvar sem digitar token guarda o que havia
        clicar(botao(&tela, QStringLiteral("Alterar"), true));
        // The token field is left empty here. An empty field means keeping the current token, not
        // erasing it, so another field has to change for "Salvar" to be enabled.
        substituir(linha(&tela, "campoCreci"), QStringLiteral("123"));
        clicar(botao(&tela, QStringLiteral("Salvar"), true));
        // Despite the name, the stored token survives this call, as the next line shows. Reading
        // after it makes sure that the value was not merely remembered.
        TokenNoCofre::esquecer();
        QCOMPARE(TokenNoCofre::ler(), QStringLiteral("primeiro"));

        clicar(botao(&tela, QStringLiteral("Alterar"), true));
        // The spaces around the text must not reach the store; "segundo" is compared without them,
        // both through the token store and in the column.
        digitar(linha(&tela, "campoToken"), QStringLiteral("  segundo "));
        clicar(botao(&tela, QStringLiteral("Salvar"), true));
    }
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("segundo"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro")).toString(), QStringLiteral("segundo"));

    // Nenhum texto da tela traz o token de volta
    MeuCadastroView tela;
    // Goes through every text field and label, not just the token's own, so that a new widget
    // showing the token would also be caught.
    for (const QLineEdit *e : tela.findChildren<QLineEdit *>())
        QVERIFY(!e->text().contains(QStringLiteral("segundo")));
    for (const QLabel *l : tela.findChildren<QLabel *>())
        QVERIFY(!l->text().contains(QStringLiteral("segundo")));
}

void TstMeuCadastroView::minutosDoBloqueioComOSalvar()
{
    gravarLinha(1, QStringLiteral("Imobiliária"));
    CfgApp::salvar(QStringLiteral("bloqueio_minutos"), QStringLiteral("25"));
    MeuCadastroView tela;
    tela.mostrarAssunto(QStringLiteral("Segurança"));
    auto *minutos = campo<QSpinBox>(&tela, "campoBloqueioMinutos");
    QCOMPARE(minutos->value(), 25);
    // The spin box follows the lock of the whole form, although its value is kept in the settings
    // and not in the record.
    QVERIFY(!minutos->isEnabled()); // ficha travada até "Alterar"
    QVERIFY(botao(&tela, QStringLiteral("Alterar login e senha..."), false));

    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    // setValue() brings a value outside the range to the nearest limit, so 130 becomes 120. As 120
    // differs from the stored 25, the form counts as changed and 120 is what gets saved.
    minutos->setValue(130); // a caixa não passa de 120
    QVERIFY(botao(&tela, QStringLiteral("Salvar"), true)->isEnabled());
    clicar(botao(&tela, QStringLiteral("Salvar"), true));
    QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_minutos")), QStringLiteral("120"));
}

// "1 minuto sem uso", no singular, também quando é o guardado; com a seta o sufixo acompanha o valor
void TstMeuCadastroView::minutoNoSingular()
{
    gravarLinha(1, QStringLiteral("Imobiliária"));
    CfgApp::salvar(QStringLiteral("bloqueio_minutos"), QStringLiteral("1"));
    MeuCadastroView tela;
    tela.show();
    tela.mostrarAssunto(QStringLiteral("Segurança"));
    auto *minutos = campo<QSpinBox>(&tela, "campoBloqueioMinutos");
    QCOMPARE(minutos->text(), QStringLiteral("1 minuto sem uso"));
    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    minutos->setFocus();
    // One step up goes from 1 to 2 and the suffix becomes plural; the step down must bring the
    // singular back, so the suffix is chosen again at each change.
    QTest::keyClick(minutos, Qt::Key_Up);
    QCOMPARE(minutos->text(), QStringLiteral("2 minutos sem uso"));
    QTest::keyClick(minutos, Qt::Key_Down);
    QCOMPARE(minutos->text(), QStringLiteral("1 minuto sem uso"));
    // Digitado: apagado tudo e o número novo
    QTest::keyClick(minutos, Qt::Key_A, Qt::ControlModifier);
    // The keys arrive one at a time, so the value is 1 before it becomes 15. The suffix changes
    // from singular to plural in the middle of the typing, and that change must not disturb the
    // digits or the place where the next one goes.
    QTest::keyClicks(minutos, QStringLiteral("15"));
    QCOMPARE(minutos->value(), 15);
    QCOMPARE(minutos->text(), QStringLiteral("15 minutos sem uso"));
    clicar(botao(&tela, QStringLiteral("Salvar"), true));
    QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_minutos")), QStringLiteral("15"));
}

void TstMeuCadastroView::paginaDosUsuarios()
{
    gravarLinha(1, QStringLiteral("Imobiliária"));
    MeuCadastroView tela;
    tela.mostrarAssunto(QStringLiteral("Usuários"));
    QVERIFY(tela.findChild<QStackedWidget *>()->currentWidget()->findChild<UsuariosAba *>());
    // The search covers the whole screen, not just the current page, so without the network the
    // tab must not exist anywhere, not even hidden.
    QVERIFY(!tela.findChild<RedeAba *>());

    // Com a rede à vista, a aba da rede num grupo próprio, abaixo do grupo dos usuários
    qputenv("TARVELO_REDE_TESTE", "1");
    // A new screen, because the one above was built while the variable was not set.
    MeuCadastroView comRede;
    comRede.mostrarAssunto(QStringLiteral("Usuários e rede"));
    QWidget *pagina = comRede.findChild<QStackedWidget *>()->currentWidget();
    auto *aba = pagina->findChild<RedeAba *>();
    QVERIFY(aba);
    // The cast succeeds only if the direct parent is a group box, so it also proves that the tab
    // sits straight inside its own group.
    auto *grupo = qobject_cast<QGroupBox *>(aba->parentWidget());
    QVERIFY(grupo);
    QCOMPARE(grupo->title(), QStringLiteral("Rede (vários computadores)"));
    QVERIFY(!grupo->findChild<QLabel *>(QStringLiteral("avisoIndisponivel")));
    auto *usuarios = qobject_cast<QGroupBox *>(pagina->findChild<UsuariosAba *>()->parentWidget());
    QVERIFY(usuarios);
    QLayout *conteudo = grupo->parentWidget()->layout();
    // indexOf() gives -1 for a widget that is not in the layout, and -1 is smaller than any
    // position. Without this check the comparison of order below could pass with the users' group
    // missing.
    QVERIFY(conteudo && conteudo->indexOf(usuarios) >= 0);
    QVERIFY(conteudo->indexOf(usuarios) < conteudo->indexOf(grupo));
}

void TstMeuCadastroView::nivelDoUsuario_data()
{
    QTest::addColumn<int>("nivel");
    QTest::newRow("sem acesso") << 0;
    QTest::newRow("só ver") << 1;
    QTest::newRow("tudo") << 3;
}

void TstMeuCadastroView::nivelDoUsuario()
{
    QFETCH(int, nivel);
    gravarLinha(1, QStringLiteral("Imobiliária"));
    // Written straight to the table as an active user who is not an administrator, so that the
    // level in the permissions is what decides.
    BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                    "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                     {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                      OndrelUsuarios::jsonDePermissoes({{QStringLiteral("configuracoes"), nivel}})});
    QVERIFY(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s")));
    const QString semNivel = QStringLiteral(
        "O seu usuário só pode ver as Configurações. Para mudar alguma coisa, fale com o administrador.");

    MeuCadastroView tela;
    QVERIFY(tela.travado());
    Interacao::CaixaLida lida;
    // Below level 2 the box has to appear. Otherwise none is expected, and the tolerant variant is
    // used: it gives up after its limit, yet would still close an unexpected box and record it in
    // lida, so the test fails instead of hanging.
    if (nivel < 2)
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    else
        Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &lida, 300);
    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    if (nivel < 2) {
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.texto, semNivel);
        QVERIFY(tela.travado());
        // Nem chamando o salvar direto: a recusa vem e nada se grava
        Interacao::CaixaLida recusa;
        Interacao::responderCaixa(QStringLiteral("OK"), &recusa);
        // The buttons are bypassed here: salvar() has to make the check itself, since it can be
        // called without going through "Alterar". It must return false and show the same message.
        QVERIFY(!tela.salvar());
        QVERIFY(recusa.apareceu);
        QCOMPARE(recusa.texto, semNivel);
    } else {
        QVERIFY(!lida.apareceu);
        QVERIFY(!tela.travado());
        substituir(linha(&tela, "campoNome"), QStringLiteral("Nome Novo"));
        clicar(botao(&tela, QStringLiteral("Salvar"), true));
        QVERIFY(tela.travado());
    }
    // One query closes both cases: a refused user leaves the first name in the row, and a user
    // with level 3 replaces it.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
             nivel < 2 ? QStringLiteral("Imobiliária") : QStringLiteral("Nome Novo"));
}

// Screens need a QApplication before any widget is created, and this macro builds one when the Qt
// Widgets module is in use.
QTEST_MAIN(TstMeuCadastroView)
#include "tst_meucadastroview.moc"

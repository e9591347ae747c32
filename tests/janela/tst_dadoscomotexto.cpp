// As telas de verdade com dados que parecem marcação (um nome "<b>Sol</b> <img src=x>", uma descrição do
// portal, um nome de computador, uma mensagem de servidor): cada caixa, rótulo e dica que mostra o dado
// mostra o que foi digitado, sem negrito, sem imagem, com as quebras de linha. E um endereço que veio de
// dados só vai ao navegador quando é http ou https.
#include "suporte/AvisosTelas.h"
#include "suporte/BancoTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"
#include "suporte/RedeDeTeste.h"
#include "suporte/TextoNaTela.h"

#include "avisos/AvisosConfigBox.h"
#include "banco/SyncLocal.h"
#include "chamados/ChamadoFicha.h"
#include "chamados/Chamados.h"
#include "chamados/ChamadosTela.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comuns/CampoValor.h"
#include "comuns/FichaDialog.h"
#include "comuns/TextoPuro.h"
#include "contratos/ContratosView.h"
#include "crm/Crm.h"
#include "crm/CrmFicha.h"
#include "documentos/DocumentosView.h"
#include "financeiro/ContasPagarView.h"
#include "financeiro/Repasses.h"
#include "financeiro/RepassesView.h"
#include "imoveis/Imoveis.h"
#include "imoveis/ImoveisView.h"
#include "janela/FiltrosAplicacao.h"
#include "janela/VizinhosDaNota.h"
#include "lancamentos/ItensCobrancaConfig.h"
#include "loteamentos/ImportarDesenhoDialog.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "loteamentos/LoteamentosView.h"
#include "nfse/Nfse.h"
#include "nfse/NfseTabelaModelo.h"
#include "pessoas/PessoasView.h"
#include "rede/RedeAba.h"
#include "rede/SyncRede.h"
#include "usuarios/Atividades.h"
#include "usuarios/AtividadesDialog.h"
#include "usuarios/Usuarios.h"
#include "usuarios/UsuariosAba.h"
#include "vistorias/VistoriaDialog.h"
#include "vistorias/Vistorias.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QDesktopServices>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

using Interacao::CaixaLida;
using Interacao::botao;
using Interacao::clicar;
using Interacao::responderCaixa;

// Anota os endereços que iriam ao navegador, por esquema
class Navegador : public QObject
{
    Q_OBJECT
public:
    // Each address handed to the desktop, in order. A refused address leaves no trace here, so the
    // size tells opened from refused.
    QList<QUrl> abertos;
public Q_SLOTS:
    // Called by name through the string "abrir" passed to setUrlHandler, so the name and the
    // parameter stay in step with that call.
    void abrir(const QUrl &url) { abertos << url; }
};

namespace {

// O dado com marcação e o trecho dele que sobra quando o Qt o lê como HTML
const QString kDado = QStringLiteral("<b>Sol</b> <img src=x>");
// Contains no tags, so it is still there when a label reads kDado as HTML and drops the markup.
// That makes it usable for finding the places that show the data, while kDado says how they should
// read.
const QString kMarca = QStringLiteral("Sol");
// Uma descrição de várias linhas, como vem do portal
const QString kLinhas = QStringLiteral("<h1 style='font-size:60px'>FALSO</h1>\n<i>segunda</i> linha");

// The same date form that the inserts below write as text in the database.
QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// SQLite gives the id of the latest insert on this connection, so it is read right after the
// insert it refers to, before any other statement adds a row.
int ultimoId() { return BancoTeste::valor(QStringLiteral("SELECT last_insert_rowid()")).toInt(); }

// Nenhum rótulo nem dica da janela mostra o dado deformado
#define SEM_DEFORMADOS(janela, marca, dado)                                                                            \
    do {                                                                                                               \
        const QStringList achados = TextoNaTela::deformados(janela, marca, dado);                                      \
        QVERIFY2(achados.isEmpty(), qPrintable(achados.join(QLatin1Char('\n'))));                                      \
    } while (false)

// A caixa lida tem o dado como foi digitado
#define LEU(lida, trecho)                                                                                              \
    do {                                                                                                               \
        QVERIFY((lida).apareceu);                                                                                      \
        QVERIFY2((lida).lido.contains(trecho), qPrintable(QStringLiteral("lido: \"%1\"").arg((lida).lido)));          \
    } while (false)

// Gives null when the text is not found on a QPushButton, for instance when it belongs to a check
// box.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    return qobject_cast<QPushButton *>(botao(raiz, texto));
}

} // namespace

// Each test puts text that looks like markup into the database or into an object, opens the real
// window, and checks its labels and tooltips with SEM_DEFORMADOS and its message boxes with LEU.
// Questions are mostly answered with "No" or cancelled, since the wording matters and not the
// action. Answers are armed before the click, because a modal box holds the click until it is
// closed.
class TstDadosComoTexto : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

private Q_SLOTS:
    // Amounts and percentages are expected in Brazilian form, such as 60,00%, whatever the locale
    // of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        // A new database for each test, so fixed ids such as 1, 5 or 10 can be reused without
        // clashing.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup()
    {
        // Logs out while the database is still there, as usuarioDesativar leaves a user logged in.
        Usuarios::sair();
        m_banco.reset();
    }

    // A descrição da conta na tabela e na pergunta de "Excluir"
    void contaAPagar()
    {
        // The description goes in as a bound value, so its quotes and angle brackets reach the
        // table exactly as written.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, valor, vencimento, categoria) "
                                                "VALUES (1, ?, '10.00', ?, 'escritorio')"),
                                 {kDado, iso(QDate::currentDate())}));
        ContasPagarView tela;
        tela.resize(1200, 700);
        tela.show();
        QApplication::processEvents();
        auto *t = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
        QCOMPARE(t->rowCount(), 1);
        // Clicking the description cell selects the account that "Excluir" will ask about.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(0, 1)).center());
        SEM_DEFORMADOS(&tela, kMarca, kDado);
        CaixaLida lida;
        // "No" keeps the account. The answer is prepared before the click, which returns after the
        // question has closed.
        responderCaixa(QStringLiteral("No"), &lida);
        clicar(tela.findChild<QPushButton *>(QStringLiteral("excluir")));
        LEU(lida, QStringLiteral("Apagar a conta \"") + kDado + QStringLiteral("\"?"));
    }

    // Os nomes do proprietário e do imóvel e o texto do desconto nas dicas do repasse, na pergunta das partes que
    // não somam 100% e na de excluir o desconto
    void repasse()
    {
        const QDate hoje = QDate::currentDate();
        const QDate primeiro(hoje.year(), hoje.month(), 1);
        // Repeats the month the screen opens on: up to day 15 the previous one, afterwards the
        // current one. On 10 March the data goes to February, on 20 March to March, and on 5
        // January to December of the year before. In another month the table would not have the
        // one row expected below.
        const QDate mesDaTela = hoje.day() <= 15 ? primeiro.addMonths(-1) : primeiro;
        const QString mes = mesDaTela.toString(QStringLiteral("yyyy-MM"));
        const QString desconto = QStringLiteral("<i>Conserto</i> do <img src=x> chuveiro");
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, ?), (3, 'Carla Dias')"), {kDado}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (10, ?)"), {kDado}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct) VALUES (1, 10, 10)")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 3, 'locatario')")));
        // Just 60% of the property has an owner. The missing 40% is what makes the screen ask
        // about the parts before the transfer.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 1, 60)")));
        // The rent is paid on the 5th of that month, four days after the first, and marked for
        // transfer, so the month has something to pass on to the owner.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, valor, "
                                                "situacao, pago_em, valor_pago, repassar) VALUES (101, ?, 3, 1, 'aluguel', '', '600.00', "
                                                "'pago', ?, '600.00', 1)"),
                                 {mes, mesDaTela.addDays(4).toString(QStringLiteral("yyyy-MM-dd"))}));
        // The discount has markup of its own and is looked for by the word "chuveiro", so it is
        // not confused with the owner's and the property's name.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) "
                                                "VALUES (201, ?, 1, ?, '150.00', 'conserto')"),
                                 {mes, desconto}));
        // Confirms that the data yields a transfer before the screen is opened, which separates a
        // mistake in the inserts from one in the window.
        QVERIFY(!Repasses::doMes(mes).isEmpty());
        RepassesView tela;
        tela.resize(1200, 700);
        tela.show();
        QApplication::processEvents();
        auto *t = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
        QCOMPARE(t->rowCount(), 1);
        SEM_DEFORMADOS(&tela, kMarca, kDado);
        SEM_DEFORMADOS(&tela, QStringLiteral("chuveiro"), desconto);
        // Selects the row, as the two buttons pressed below act on the chosen transfer.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 1)).center());
        QApplication::processEvents();

        CaixaLida partes;
        responderCaixa(QStringLiteral("No"), &partes);
        clicar(tela.findChild<QPushButton *>(QStringLiteral("repassar")));
        // The question may come up after the click has returned, so the test waits for it before
        // reading its text.
        QVERIFY(Interacao::esperar([&] { return partes.apareceu; }));
        // The property's part of the sentence comes from Imoveis::descricao, so this check follows
        // the program's own way of describing property 10.
        LEU(partes, QStringLiteral("As partes dos proprietários de ") + Imoveis::descricao(10));
        LEU(partes, kDado + QStringLiteral(" fica com 60,00%"));

        CaixaLida excluir;
        bool abriu = false;
        // Armed before the "descontos" button is clicked, because that click holds until the
        // dialog closes.
        Interacao::quandoModal(QStringLiteral("Descontos do repasse"), [&](QWidget *w) {
            abriu = true;
            // Closes the dialog on every way out of the handler, including a check that fails
            // halfway. Without it the dialog would stay open and the test would hang.
            const auto fecha = qScopeGuard([w] { static_cast<QDialog *>(w)->reject(); });
            SEM_DEFORMADOS(w, kMarca, kDado);
            SEM_DEFORMADOS(w, QStringLiteral("chuveiro"), desconto);
            auto *lista = w->findChild<QTableWidget *>(QStringLiteral("lista"));
            // "Excluir" asks about the selected discount, so the row is chosen first.
            lista->selectRow(0);
            responderCaixa(QStringLiteral("No"), &excluir);
            clicar(bt(w, QStringLiteral("Excluir")));
            Interacao::esperar([&] { return excluir.apareceu; });
        });
        clicar(tela.findChild<QPushButton *>(QStringLiteral("descontos")));
        // If the dialog had not opened, the checks inside the handler would have been skipped in
        // silence. This turns that into a failure.
        QVERIFY(abriu);
        LEU(excluir, QStringLiteral("Excluir o desconto \"") + desconto + QStringLiteral("\"?"));
    }

    // O nome do loteamento em "Limpar tudo"
    void loteamentoLimparTudo()
    {
        QString erro;
        // The id of the new subdivision is positive on success. On failure the reason is in erro
        // and is printed.
        const int g = Loteamentos::criar(kDado, QStringLiteral("Joinville"), QStringLiteral("SC"), QString(), &erro);
        QVERIFY2(g > 0, qPrintable(erro));
        int c = 0, a = 0;
        // One line of CSV creates a single lot, so the subdivision is not empty when "Limpar tudo"
        // is asked for.
        QVERIFY(Loteamentos::importarCsv(g, QStringLiteral("A;1;300\n"), 0, &c, &a, &erro));
        QWidget pai;
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        // Answering "No" makes limparTudo return false.
        QVERIFY(!LoteamentosTela::limparTudo(&pai, g));
        QCOMPARE(lida.titulo, QStringLiteral("Limpar tudo"));
        LEU(lida, QStringLiteral("Limpar tudo do loteamento \"") + kDado + QStringLiteral("\""));
    }

    // O título do lote repetido em "Já existe este lote" (a quadra cabe em 10 letras)
    void loteRepetido()
    {
        // Eight characters in all, within the limit of ten, so the tags are stored whole and not
        // cut.
        const QString quadra = QStringLiteral("<u>B</u>");
        QString erro;
        const int g = Loteamentos::criar(QStringLiteral("Jardim"), QStringLiteral("Joinville"), QStringLiteral("SC"), QString(), &erro);
        Loteamentos::Lote l;
        l.idGrupo = g;
        l.quadra = quadra;
        l.lote = QStringLiteral("7");
        l.area = 300;
        // This first lot, B 7, has to be in the database before the dialog tries to save another
        // with the same block and number.
        QVERIFY2(Loteamentos::salvar(l, &erro), qPrintable(erro));
        QWidget pai;
        CaixaLida lida;
        Interacao::quandoModal(QStringLiteral("Novo lote"), [&](QWidget *d) {
            // The fields are taken by position: the first text field is the block, the second the
            // lot number, and the first decimal field the area. Reordering them in the dialog
            // breaks this test.
            const auto edits = d->findChildren<QLineEdit *>();
            edits.at(0)->setText(quadra);
            edits.at(1)->setText(QStringLiteral("7"));
            // A different area, 250 against 300, so block and number alone make the lot a repeated
            // one.
            d->findChildren<QDoubleSpinBox *>().at(0)->setValue(250);
            responderCaixa(QStringLiteral("OK"), &lida);
            clicar(bt(d, QStringLiteral("Salvar")));
            Interacao::esperar([&] { return lida.apareceu; });
            // The dialog still holds the values that were refused, so an answer is ready in case
            // closing asks about them.
            responderCaixa(QStringLiteral("Yes"));
            clicar(bt(d, QStringLiteral("Fechar")));
        });
        // Returns false, as nothing new was saved.
        QVERIFY(!LoteamentosTela::abrirLote(&pai, 0, g, false));
        const QString titulo = Loteamentos::lotes(g).value(0).titulo();
        // Confirms that the title really contains the tags. If it had lost them, the comparison
        // below would pass without testing any markup.
        QVERIFY2(titulo.contains(QStringLiteral(">B</")), qPrintable(titulo));
        LEU(lida, QStringLiteral("Já existe este lote (") + titulo + QStringLiteral(") no loteamento."));
    }

    // O nome do interessado na dica da situação do lote
    void loteDicaDoInteressado()
    {
        QString erro;
        const int g = Loteamentos::criar(QStringLiteral("Jardim"), QStringLiteral("Joinville"), QStringLiteral("SC"), QString(), &erro);
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO crm_interessados (nome) VALUES (?)"), {kDado}));
        // Read at once, since saving the lot further down inserts another row.
        const int interessado = ultimoId();
        Loteamentos::Lote l;
        l.idGrupo = g;
        l.quadra = QStringLiteral("A");
        l.lote = QStringLiteral("1");
        l.area = 300;
        // The waiting status, set by hand, together with the interested person's id gives the
        // tooltip a name to show.
        l.situacaoManual = QStringLiteral("aguardando");
        l.idInteressado = interessado;
        QVERIFY2(Loteamentos::salvar(l, &erro), qPrintable(erro));
        LoteamentosView tela;
        tela.resize(1200, 800);
        tela.show();
        QApplication::processEvents();
        auto *t = tela.findChild<QTableWidget *>();
        QCOMPARE(t->rowCount(), 1);
        // Column 5 holds the status. The tooltip is compared as a person would read it, with the
        // prefix and the name exactly as typed.
        QCOMPARE(TextoNaTela::lidoDaDica(t->item(0, 5)->toolTip()), QStringLiteral("Aguardando: ") + kDado);
        SEM_DEFORMADOS(&tela, kMarca, kDado);
    }

    // O nome do arquivo na linha "Arquivo:" da importação do desenho
    void desenhoNomeDoArquivo()
    {
        QString erro;
        const int g = Loteamentos::criar(QStringLiteral("Jardim"), QStringLiteral("Joinville"), QStringLiteral("SC"), QString(), &erro);
        const QString nome = QStringLiteral("<img src=x><u>Zebrinha</u>.dxf");
        // The dialog receives the already read drawing as an argument, here an empty one, so the
        // path may point to a file that does not exist. The test is about the name shown.
        ImportarDesenhoDialog d(nullptr, g, QStringLiteral("/tmp/nao-existe.dxf"), nome, DesenhoDxf::Arquivo{});
        d.show();
        QApplication::processEvents();
        // Looks for a label whose visible text equals the whole name, which also proves that the
        // name is displayed. SEM_DEFORMADOS alone would pass if no label mentioned it.
        bool achou = false;
        for (QLabel *r : d.findChildren<QLabel *>())
            achou = achou || TextoNaTela::lido(r) == nome;
        QVERIFY(achou);
        SEM_DEFORMADOS(&d, QStringLiteral("Zebrinha"), nome);
    }

    // A descrição do chamado (vinda do portal) em "Conferir antes de concluir"
    void chamadoConferir()
    {
        // Gives a fixed token through a function, so the test does not depend on one stored on the
        // machine.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (3, 'Carlos Dono', ''), "
                                                "(4, 'Daniel Rocha', '')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'apartamento', 'Apto 101')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio) VALUES (1, 10, '2024-01-01')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 3, 100)")));
        // Saving fills in the id of c, which the form and the last check of this test use.
        Chamados::Chamado c;
        c.id_imovel = 10;
        c.descricao = kDado;
        c.situacao = QStringLiteral("aberto");
        QVERIFY(Chamados::salvar(c));
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(c.id);
        dialogo.show();
        QApplication::processEvents();
        // Checked before the conclusion starts, so this covers the form itself. The confirmation
        // box is checked separately further down.
        SEM_DEFORMADOS(&dialogo, kMarca, kDado);
        // One click on "Concluir..." brings two windows in a row: first this one, which asks for
        // the cost, then the box that repeats the description. Both are prepared before the click.
        Interacao::quandoModal(QStringLiteral("Concluir o chamado"), [](QWidget *d) {
            Interacao::digitar(d->findChild<CampoValor *>(QStringLiteral("custo")), QStringLiteral("15000"));
            clicar(bt(d, QStringLiteral("Continuar")));
        });
        CaixaLida conferir;
        responderCaixa(QStringLiteral("No"), &conferir);
        clicar(bt(ficha, QStringLiteral("Concluir...")));
        QCOMPARE(conferir.titulo, QStringLiteral("Conferir antes de concluir"));
        // The description is expected between the end of a bracket and the closing quote, so a tag
        // removed at either edge would show.
        LEU(conferir, QStringLiteral("): ") + kDado + QStringLiteral("\")."));
        // With "No", the request stays open in the database.
        QCOMPARE(Chamados::carregar(c.id).situacao, QStringLiteral("aberto"));
    }

    // O nome da pessoa em "... não tem e-mail no cadastro", ao dar o acesso ao portal
    void portalSemEmail()
    {
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        // The empty e-mail makes the dialog refuse and name the person, which is the message under
        // test.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email) VALUES (3, ?, '')"), {kDado}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 10')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 3, 100)")));
        CaixaLida lida;
        bool abriu = false;
        Interacao::quandoModal(QStringLiteral("Acesso ao portal"), [&](QWidget *d) {
            abriu = true;
            // The refusal leaves the dialog open, so it is closed on leaving the handler, which
            // lets darAcessoAoPortal return.
            const auto fecha = qScopeGuard([d] { static_cast<QDialog *>(d)->reject(); });
            SEM_DEFORMADOS(d, kMarca, kDado);
            responderCaixa(QStringLiteral("OK"), &lida);
            clicar(bt(d, QStringLiteral("Dar o acesso")));
            // Waits inside the handler while the dialog is still there, so the guard does not
            // close it before the message has appeared.
            Interacao::esperar([&] { return lida.apareceu; });
        });
        ChamadosTela::darAcessoAoPortal(nullptr, 3, 0, false);
        QVERIFY(abriu);
        LEU(lida, kDado + QStringLiteral(" não tem e-mail no cadastro (Pessoas)."));
    }

    // O login na pergunta de desativar
    void usuarioDesativar()
    {
        Usuarios::Usuario adm;
        adm.login = QStringLiteral("adm");
        adm.nome = QStringLiteral("Chefe");
        // The administrator is created first and is the user who logs in below. The second user is
        // the target of the question.
        Usuarios::aplicarModelo(adm, Usuarios::Administrador);
        QString erro;
        QVERIFY2(Usuarios::salvar(adm, QStringLiteral("s"), &erro), qPrintable(erro));
        Usuarios::Usuario outro;
        outro.login = QStringLiteral("bia");
        outro.nome = kDado;
        Usuarios::aplicarModelo(outro, Usuarios::Atendente);
        QVERIFY2(Usuarios::salvar(outro, QStringLiteral("s"), &erro), qPrintable(erro));
        // The login with markup is written straight into the table and does not go through
        // Usuarios::salvar, which received the plain one. The id used here was filled in by that
        // save.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE usuarios SET login = ? WHERE id = ?"), {kDado, outro.id}));
        QVERIFY(Usuarios::entrar(QStringLiteral("adm"), QStringLiteral("s")));
        UsuariosAba aba;
        aba.show();
        QApplication::processEvents();
        auto *t = aba.findChild<QTableWidget *>();
        // Looks for the row by the login in column 1, since the table also lists the
        // administrator. The value -1 means it was not found, and the check below stops the test
        // there.
        int linha = -1;
        for (int i = 0; i < t->rowCount(); ++i)
            if (t->item(i, 1)->text() == kDado)
                linha = i;
        QVERIFY(linha >= 0);
        t->selectRow(linha);
        SEM_DEFORMADOS(&aba, kMarca, kDado);
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        clicar(bt(&aba, QStringLiteral("Desativar")));
        // The question has to show the login with its tags, quoted.
        LEU(lida, QStringLiteral("Desativar \"") + kDado + QStringLiteral("\"?"));
    }

    // O nome do registro restaurado da lixeira, na pergunta e no aviso de que voltou
    void lixeiraRestaurar()
    {
        // The session is open before the person is inserted and deleted, so both actions happen
        // under a known user and computer.
        Atividades::iniciarSessao(QStringLiteral("adm"), QStringLiteral("PC-1"));
        // Ends the session even when a check fails, so it does not reach the next test.
        const auto fim = qScopeGuard([] { Atividades::encerrarSessao(); });
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (7, ?)"), {kDado}));
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 7")));
        // The deleted person has to be in the bin before the window is opened to restore it.
        QVERIFY(!Atividades::lixeira(10).isEmpty());
        CaixaLida pergunta, voltou;
        bool abriu = false;
        Interacao::quandoModal(QStringLiteral("Lixeira"), [&](QWidget *d) {
            abriu = true;
            const auto fecha = qScopeGuard([d] { static_cast<QDialog *>(d)->reject(); });
            SEM_DEFORMADOS(d, kMarca, kDado);
            d->findChild<QTableWidget *>()->selectRow(0);
            // The question is handled by hand because its "Yes" leads straight to a second box.
            // The answer to that one must be armed after the question is up and before the click.
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                pergunta.apareceu = true;
                // Read before clicking, while the box still exists.
                pergunta.lido = TextoNaTela::lidoDaCaixa(m);
                responderCaixa(QStringLiteral("OK"), &voltou);
                m->button(QMessageBox::Yes)->click();
            });
            clicar(bt(d, QStringLiteral("Restaurar")));
            // Waits for the notice that the record is back while the bin window is still open.
            QVERIFY(Interacao::esperar([&] { return voltou.apareceu; }));
        });
        // The list arrives as a function, so the window can read the bin again after a restore.
        mostrarAtividades(nullptr, QStringLiteral("Lixeira"), QStringLiteral("%1"), [] { return Atividades::lixeira(100); }, true);
        QVERIFY(abriu);
        LEU(pergunta, kDado);
        LEU(voltou, QStringLiteral("\"") + kDado + QStringLiteral("\" está de volta."));
        // The person comes back with the same id, 7, and just once.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE id = 7")), 1);
    }

    // O nome do arquivo na pergunta de excluir o documento
    void documentoExcluir()
    {
        // Markup around part of a file name. The word "Zebrinha" serves as the piece to look for.
        const QString nome = QStringLiteral("<img src=x><u>Zebrinha</u> Ana.pdf");
        // The size of 4 agrees with the four bytes stored as content.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, "
                                                "conteudo, criado_em) VALUES (2, 'contrato', 1, ?, 4, 'abcd', '2025-03-15 14:05:09')"),
                                 {nome}));
        DocumentosView tela;
        tela.resize(1100, 700);
        tela.show();
        QApplication::processEvents();
        auto *t = tela.findChild<QTableView *>();
        QCOMPARE(t->model()->rowCount(), 1);
        // Sets both the current row and the selection, so the button finds the document whichever
        // of the two it consults.
        t->setCurrentIndex(t->model()->index(0, 0));
        t->selectRow(0);
        QApplication::processEvents();
        SEM_DEFORMADOS(&tela, QStringLiteral("Zebrinha"), nome);
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        clicar(bt(&tela, QStringLiteral("Excluir")));
        QCOMPARE(lida.titulo, QStringLiteral("Excluir documento"));
        // Answered with "No", so the document stays and the wording is what gets compared.
        LEU(lida, QStringLiteral("Excluir o documento \"") + nome + QStringLiteral("\"?"));
    }

    // O nome da pessoa no cabeçalho da ficha e nas perguntas de inativar e excluir
    void pessoaNaFicha()
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (5, ?)"), {kDado}));
        PessoasView tela;
        tela.resize(1200, 800);
        tela.show();
        tela.abrirPessoa(5, false);
        QApplication::processEvents();
        // The heading holds the name and nothing else, so the comparison is exact.
        QCOMPARE(TextoNaTela::lido(tela.findChild<QLabel *>(QStringLiteral("cabecalho"))), kDado);
        SEM_DEFORMADOS(&tela, kMarca, kDado);
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        tela.pedirExcluir(5);
        LEU(lida, QStringLiteral("Apagar ") + kDado + QStringLiteral(" do cadastro?"));
        // The same variable receives the second answer, so it is armed again after the first text
        // has been checked.
        responderCaixa(QStringLiteral("No"), &lida);
        tela.pedirInativar(5);
        LEU(lida, QStringLiteral("Inativar ") + kDado + QStringLiteral("?"));
    }

    // A identificação do imóvel no cabeçalho da ficha e na pergunta de excluir
    void imovelNaFicha()
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (5, 'casa', ?)"), {kDado}));
        ImoveisView tela;
        tela.resize(1200, 800);
        tela.show();
        tela.abrirImovel(5, false);
        QApplication::processEvents();
        // Compared with contains, because the heading may have more than the name of the property.
        QVERIFY(TextoNaTela::lido(tela.findChild<QLabel *>(QStringLiteral("tituloFicha"))).contains(kDado));
        SEM_DEFORMADOS(&tela, kMarca, kDado);
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        tela.pedirExcluir(false, 5);
        // Here just the presence of the name as typed is required, not the whole sentence.
        LEU(lida, kDado);
    }

    // A descrição do imóvel no rótulo e no cabeçalho da ficha do contrato
    void contratoNaFicha()
    {
        // The same person is owner and tenant, and the property has the markup in its name and in
        // its address, so whichever of them the contract form shows is covered.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, ?)"), {kDado}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco) VALUES (5, 'casa', ?, ?)"),
                                 {kDado, kDado}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (5, 11, 100)")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, prazo_meses, valor_aluguel, situacao) "
                                                "VALUES (1, 5, '2024-01-01', 12, 1000, 'ativo')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 11, 'locatario')")));
        ContratosView tela;
        tela.resize(1300, 900);
        tela.show();
        tela.abrirContrato(1, false);
        QApplication::processEvents();
        // No box is opened here: the check covers the labels and tooltips of the contract form.
        SEM_DEFORMADOS(&tela, kMarca, kDado);
    }

    // Os nomes das pessoas no resumo de "Mandar os selecionados" e a mensagem do servidor na dica da falha
    void avisosMandarDeNovo()
    {
        FakeWebApi api;
        QVERIFY(api.ouvindo());
        // Requests to the service go to the local fake server from here on.
        api.usarComoApi();
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        // Forgets a token remembered from earlier, so the one configured just above is the one in
        // use.
        TokenNoCofre::esquecer();
        // The clock stands still at 10:00 today, so the result does not depend on the hour at
        // which the test runs.
        AvisosTelas::pararRelogio(QDateTime(QDate::currentDate(), QTime(10, 0)));
        // Gives the clock back on leaving, even after a failed check.
        const auto relogio = qScopeGuard([] { AvisosTelas::relogioDoSistema(); });
        // Five days overdue, which gives the charge notice a reason to exist.
        const QDate venceu = QDate::currentDate().addDays(-5);
        const int ana = AvisosTelas::pessoa(kDado, QStringLiteral("ana@exemplo.com"), QStringLiteral("(11) 98888-7777"));
        AvisosTelas::lancamento(ana, 1, venceu.toString(QStringLiteral("yyyy-MM")), venceu, 1500.0);
        // A notice recorded yesterday as not sent, with the server's message in two lines. It
        // feeds both the failure tooltip and the filter for the ones that failed.
        AvisosTelas::registro(103, QDate::currentDate().addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 09:00:00"),
                              QStringLiteral("cobranca"), QStringLiteral("email"), QStringLiteral("C-1"),
                              venceu.toString(QStringLiteral("yyyy-MM")), ana, QStringLiteral("ana@exemplo.com"), 1500.0, false,
                              kLinhas);
        AvisosConfigBox caixa;
        caixa.show();
        bool abriu = false;
        Interacao::quandoModal(QStringLiteral("Avisos enviados"), [&](QWidget *w) {
            abriu = true;
            auto *d = static_cast<QDialog *>(w);
            const auto fecha = qScopeGuard([d] { d->reject(); });
            SEM_DEFORMADOS(d, kMarca, kDado);
            SEM_DEFORMADOS(d, QStringLiteral("FALSO"), kLinhas);
            // The two boxes are told apart by their texts and start as null, so a changed text is
            // caught by the check after the loop.
            QCheckBox *modo = nullptr, *todos = nullptr;
            for (QCheckBox *c : d->findChildren<QCheckBox *>()) {
                if (c->text().startsWith(QStringLiteral("Só os que falharam")))
                    modo = c;
                if (c->text() == QStringLiteral("Selecionar todos"))
                    todos = c;
            }
            QVERIFY(modo && todos);
            clicar(modo);
            clicar(todos);
            // Checked again, because the filter changes what the list shows.
            SEM_DEFORMADOS(d, kMarca, kDado);
            CaixaLida lida;
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                lida.apareceu = true;
                lida.lido = TextoNaTela::lidoDaCaixa(m);
                // Cancelling ends the question, so the summary is read without confirming the
                // sending.
                clicar(botao(m, QStringLiteral("Cancelar")));
            });
            // Matched by the beginning of the text, which allows for something more after it.
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text().startsWith(QStringLiteral("Mandar os selecionados")))
                    clicar(b);
            // The summary has to show the name between " para " and the channel, with its tags
            // visible.
            LEU(lida, QStringLiteral(" para ") + kDado + QStringLiteral(", por e-mail"));
        });
        // Holds until the handler closes the dialog, so abriu already has its final value on the
        // next line.
        caixa.verHistorico();
        QVERIFY(abriu);
    }

    // O nome que o outro computador escolheu, na lista e na pergunta de passar a responsabilidade
    void redePassarAResponsabilidade()
    {
        // The database made by init is released before RedeDeTeste sets up its own. The reset in
        // cleanup then finds an empty pointer, which has no effect.
        m_banco.reset();
        RedeDeTeste rede;
        QVERIFY2(rede.ok(), qPrintable(rede.erro()));
        // Position 1 is the second computer, the one listed with the number 2 further down.
        rede.sync().computadores[1].nome = kDado;
        // Computer 1 is the one responsible and, two lines below, the one this program acts as, so
        // it has a responsibility to hand over.
        SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("1"));
        rede.serComputador(1);
        // The network is put in the up-to-date state before the tab is built, so the tab finds it
        // ready.
        SyncRede::instancia().definirEstado(SyncRede::EmDia);
        std::unique_ptr<RedeAba> aba;
        // The tab is created inside the function, so the request it makes on being built is the
        // one waited for.
        QVERIFY(RedeDeTeste::esperarRespostas(1, [&aba] { aba = std::make_unique<RedeAba>(); }));
        aba->resize(900, 500);
        aba->show();
        auto *t = aba->findChild<QTableWidget *>();
        int linha = -1;
        // An item may be absent from a cell, so it is tested before its text is read. The loop
        // looks for computer number 2.
        for (int i = 0; i < t->rowCount(); ++i)
            if (t->item(i, 0) && t->item(i, 0)->text() == QStringLiteral("2"))
                linha = i;
        QVERIFY(linha >= 0);
        t->selectRow(linha);
        SEM_DEFORMADOS(aba.get(), kMarca, kDado);
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        clicar(bt(aba.get(), QStringLiteral("Passar a responsabilidade")));
        // Waits for the question, as it may not be there yet when the click returns.
        QVERIFY(Interacao::esperar([&] { return lida.apareceu; }));
        LEU(lida, QStringLiteral("Passar a responsabilidade para ") + kDado + QStringLiteral("?"));
        // The tab goes away while the test network it talks to still exists.
        aba.reset();
    }

    // O nome do item do catálogo de cobrança na pergunta de desativar
    void itemDeCobrancaDesativar()
    {
        // A high order, 90, places it away from other items in the catalogue. The row is still
        // searched by name, not assumed.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO itens_cobranca (id, codigo, nome, ordem) VALUES (90, 'sol', ?, 90)"), {kDado}));
        ItensCobrancaConfig pagina;
        pagina.show();
        QApplication::processEvents();
        auto *t = pagina.findChild<QTableWidget *>(QStringLiteral("tabelaItensCobranca"));
        int linha = -1;
        for (int i = 0; i < t->rowCount(); ++i)
            if (t->item(i, 0)->text() == kDado)
                linha = i;
        // Stops here when the item is not listed, instead of going on with row -1.
        QVERIFY(linha >= 0);
        t->selectRow(linha);
        SEM_DEFORMADOS(&pagina, kMarca, kDado);
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        clicar(botao(&pagina, QStringLiteral("Desativar")));
        // The item's name appears in quotes, tags included.
        LEU(lida, QStringLiteral("Desativar \"") + kDado + QStringLiteral("\"?"));
    }

    // O nome do cômodo (vindo do celular) no editor e na pergunta de tirar
    void vistoriaComodo()
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (5, 'apartamento', 'Apto 101')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel) "
                                                "VALUES (3, 5, '2024-01-01', '2024-12-31', 12, 1000)")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data, id_base, vistoriador, chaves, "
                                                "criado_em) VALUES (10, 3, 'entrada', '2024-01-10', 0, 'Rui', '2', '2024-01-01 10:00:00')")));
        // The room has the markup in its name, and its only item has it in the name and in the
        // note, so both levels of the editor are covered.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_comodos (id, id_vistoria, ordem, nome) VALUES (101, 10, 1, ?)"), {kDado}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_itens (id, id_comodo, ordem, nome, estado, observacao, valor_reparo) "
                                                "VALUES (1001, 101, 1, ?, 'bom', ?, '0.00')"),
                                 {kDado, kLinhas}));
        VistoriaDialog e(nullptr, 10);
        e.show();
        QApplication::processEvents();
        auto *lista = e.findChild<QListWidget *>(QStringLiteral("comodos"));
        // The list is tested before its count, and one room is expected, the one inserted above.
        QVERIFY(lista && lista->count() == 1);
        // Choosing the room brings its items into the editor. Without this step, the check for the
        // two-line note could find nothing to look at.
        lista->setCurrentRow(0);
        QApplication::processEvents();
        SEM_DEFORMADOS(&e, kMarca, kDado);
        SEM_DEFORMADOS(&e, QStringLiteral("FALSO"), kLinhas);
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        // "Tirar" asks before removing the selected room, and "No" keeps it.
        clicar(bt(&e, QStringLiteral("Tirar")));
        LEU(lida, QStringLiteral("Tirar o cômodo \"") + kDado + QStringLiteral("\""));
        // Closes the editor explicitly before it goes out of scope.
        e.reject();
    }

    // O nome do cômodo (vindo do celular) na tela "Entrada × Saída" e na informação de trocar a foto
    void vistoriaComparacao()
    {
        // The temporary folder holds the picture and disappears with the test.
        QTemporaryDir pasta;
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (5, 'casa', 'Casa 1')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel) "
                                                "VALUES (3, 5, '2024-01-01', '2024-12-31', 12, 1000)")));
        // Inspection 11, the exit, points to 10, the entry, as its base. That link is what the
        // comparison window puts side by side.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data, id_base, concluida, criado_em) "
                                                "VALUES (10, 3, 'entrada', '2024-01-10', 0, 0, '2024-01-01 10:00:00'), "
                                                "(11, 3, 'saida', '2024-01-10', 10, 0, '2024-01-01 10:00:00')")));
        // The entry has the room with markup and the exit has just "Copa", so no room of the exit
        // matches and the message has to name the missing one.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_comodos (id, id_vistoria, ordem, nome) VALUES (101, 10, 1, ?), "
                                                "(111, 11, 1, 'Copa')"),
                                 {kDado}));
        // A real picture is generated and saved, because acrescentarFoto receives a path. Room 101
        // then has an entry photo to compare.
        QImage imagem(640, 480, QImage::Format_RGB32);
        imagem.fill(QColor(Qt::darkCyan));
        const QString arquivo = pasta.filePath(QStringLiteral("sala.png"));
        QVERIFY(imagem.save(arquivo, "PNG"));
        QString erro;
        QVERIFY2(!Vistorias::acrescentarFoto(10, 101, arquivo, &erro).isEmpty(), qPrintable(erro));
        // Opened on the exit inspection, the side where the photo would be replaced.
        VistoriaDialog editor(nullptr, 11);
        CaixaLida lida;
        bool abriu = false;
        Interacao::quandoModal(QStringLiteral("Entrada × Saída"), [&](QWidget *w) {
            abriu = true;
            const auto fecha = qScopeGuard([w] { static_cast<QDialog *>(w)->reject(); });
            // Lets the window finish building before its labels are examined.
            QApplication::processEvents();
            SEM_DEFORMADOS(w, kMarca, kDado);
            responderCaixa(QStringLiteral("OK"), &lida);
            clicar(bt(w, QStringLiteral("Trocar a foto da saída...")));
            Interacao::esperar([&] { return lida.apareceu; });
        });
        // Returns after the handler closes the comparison, so the checks below see the final
        // values.
        editor.abrirComparacao();
        QVERIFY(abriu);
        LEU(lida, QStringLiteral("Na saída não há um cômodo chamado \"") + kDado + QStringLiteral("\"."));
    }

    // A mensagem do servidor e o nome do proprietário nas dicas da tabela das notas
    void notasDicasDaTabela()
    {
        // The notes get their neighbours from VizinhosDaNota, and the guard below hands back an
        // empty set, so the setting does not stay for the next test.
        Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
        const auto fim = qScopeGuard([] { Nfse::definirVizinhos({}); });
        // A rejected note with the server's message in two lines. Its plain name and complete
        // document leave the message as the text under test.
        Nfse::Linha recusada;
        recusada.id_pessoa = 5;
        recusada.unidade = QStringLiteral("Casa 5");
        recusada.nome = QStringLiteral("Dono 5");
        recusada.documento = QStringLiteral("11222333000181");
        recusada.tipo_documento = QStringLiteral("CNPJ");
        recusada.total = 50;
        recusada.situacao = QStringLiteral("rejeitada");
        recusada.mensagens = kLinhas;
        // Starts as a copy of the rejected note. Clearing the document, status and message leaves
        // a row whose special text is the owner's name.
        Nfse::Linha semDocumento = recusada;
        semDocumento.id_pessoa = 6;
        semDocumento.nome = kDado;
        semDocumento.documento.clear();
        semDocumento.situacao.clear();
        semDocumento.mensagens.clear();
        NfseTabelaModelo m;
        m.carregar({QStringLiteral("Imóveis"), QStringLiteral("Proprietário"), QStringLiteral("CPF/CNPJ"),
                    QStringLiteral("Taxa por imóvel"), QStringLiteral("Valor"), QStringLiteral("Situação")},
                   {recusada, semDocumento});
        QCOMPARE(m.rowCount(), 2);
        QTableView vista;
        vista.setModel(&m);
        // The view is not shown: the tooltips are examined through the model attached to it.
        SEM_DEFORMADOS(&vista, QStringLiteral("FALSO"), kLinhas);
        SEM_DEFORMADOS(&vista, kMarca, kDado);
        bool achou = false;
        // Either row may hold the message, so both are read. Counting from zero, column 6 is the
        // seventh, while six headings were given: the number follows the model's own columns.
        for (int r = 0; r < 2; ++r)
            achou = achou || TextoNaTela::lidoDaDica(m.index(r, 6).data(Qt::ToolTipRole).toString()) == kLinhas;
        QVERIFY(achou);
    }

    // A dica que o programa mostra numa célula cortada: o texto da célula como foi digitado, e a dica dela
    void celulaCortada()
    {
        TextoCortado filtro;
        // The filter acts on the whole application, as it would in the program. The guard removes
        // it before the local object is destroyed.
        qApp->installEventFilter(&filtro);
        const auto solta = qScopeGuard([&filtro] { qApp->removeEventFilter(&filtro); });
        QTableView tabela;
        QStandardItemModel modelo(2, 1);
        // Far longer than the 80 pixels given to the column below, so the cell is cut and the
        // tooltip has a reason to appear.
        const QString longo = kDado + QStringLiteral(" e um texto bem comprido que não cabe de jeito nenhum na coluna");
        modelo.setItem(0, 0, new QStandardItem(longo));
        auto *comDica = new QStandardItem(longo);
        // This row has a tooltip of its own, built from the two lines, to test how it is combined
        // with the cut text.
        comDica->setToolTip(TextoPuro::dica(kLinhas));
        modelo.setItem(1, 0, comDica);
        tabela.setModel(&modelo);
        tabela.setColumnWidth(0, 80);
        tabela.resize(200, 200);
        tabela.show();
        // The position of the cells is needed for the events below, so the table has to be on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&tabela));
        // Sends the tooltip event straight to the cell instead of waiting for the mouse to rest on
        // it. It returns an empty text when no tooltip came up, and hides the tooltip so the next
        // row starts afresh.
        const auto lerDica = [&tabela](int linha) {
            const QRect r = tabela.visualRect(tabela.model()->index(linha, 0));
            QHelpEvent e(QEvent::ToolTip, r.center(), tabela.viewport()->mapToGlobal(r.center()));
            QApplication::sendEvent(tabela.viewport(), &e);
            const QString texto = QToolTip::isVisible() ? TextoNaTela::lidoDaDica(QToolTip::text()) : QString();
            QToolTip::hideText();
            return texto;
        };
        // With no tooltip of its own, the cell shows its full text, tags included.
        QCOMPARE(lerDica(0), longo);
        // With one, the full text comes first, then a blank line, then the cell's own tooltip with
        // its line break kept.
        QCOMPARE(lerDica(1), longo + QStringLiteral("\n\n") + kLinhas);
    }

    // "Abrir no site" da sugestão só leva ao navegador um endereço http ou https
    void interessadoAbrirNoSite_data()
    {
        // One address that should open and three that should not. The refused ones use schemes
        // that would reach a local file, a script or a network folder.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("abre");
        QTest::newRow("https") << QStringLiteral("https://site.exemplo.com.br/imovel/7") << true;
        QTest::newRow("arquivo") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("outro esquema") << QStringLiteral("smb://servidor/pasta") << false;
    }
    void interessadoAbrirNoSite()
    {
        QFETCH(QString, url);
        QFETCH(bool, abre);
        Navegador navegador;
        // Handlers cover the refused schemes as well as the accepted ones. If one of those were
        // opened, it would be noted by navegador instead of starting a program on the machine.
        const QStringList esquemas = {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file"),
                                      QStringLiteral("javascript"), QStringLiteral("smb")};
        for (const QString &e : esquemas)
            QDesktopServices::setUrlHandler(e, &navegador, "abrir");
        // Declared after navegador and the list, so it runs before they are destroyed and no
        // handler is left pointing at an object that is gone.
        const auto solta = qScopeGuard([&esquemas] {
            for (const QString &e : esquemas)
                QDesktopServices::unsetUrlHandler(e);
        });
        // An active property with a published rental advert, which is what the suggestion of the
        // interested person comes from. The advert carries the address under test.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, bairro, cidade, quartos, ativo) "
                                                "VALUES (7, 'casa', 'Casa 7', 'Centro', 'Lins', 2, 1)")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, negocio, valor_aluguel, url) "
                                                "VALUES (7, 'publicado', 'aluguel', 1000, ?)"),
                                 {url}));
        Crm::Interessado i;
        i.nome = kDado;
        i.etapa = QStringLiteral("novo");
        i.celular = QStringLiteral("11987654321");
        // Returns the id of the new record, positive when it was saved.
        const int id = Crm::salvar(i);
        QVERIFY(id > 0);
        CrmFicha ficha;
        ficha.resize(1000, 800);
        ficha.show();
        ficha.mostrar(id);
        SEM_DEFORMADOS(&ficha, kMarca, kDado);
        // The suggestions are on the third tab, so its position among the tabs matters here.
        ficha.findChild<QTabWidget *>()->setCurrentIndex(2);
        // The suggestions table is recognised by its six columns, as no object name is used. The
        // check after the loop catches a change in that number.
        QTableWidget *tabela = nullptr;
        for (QTableWidget *t : ficha.findChildren<QTableWidget *>())
            if (t->columnCount() == 6)
                tabela = t;
        QVERIFY(tabela);
        QCOMPARE(tabela->rowCount(), 1);
        // "Abrir no site" acts on the selected suggestion, so the single row is chosen first.
        tabela->selectRow(0);
        clicar(bt(&ficha, QStringLiteral("Abrir no site")));
        // The refused addresses must leave the list empty. The accepted one must be opened once,
        // unchanged, which the next comparison confirms.
        QCOMPARE(navegador.abertos.size(), abre ? 1 : 0);
        if (abre)
            QCOMPARE(navegador.abertos.first(), QUrl(url));
    }
};

// Supplies the main that creates the application and runs each private slot. The generated moc is
// included after it because the Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TstDadosComoTexto)
#include "tst_dadoscomotexto.moc"

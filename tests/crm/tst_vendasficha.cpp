/*
 * Drives the sale form through its real dialog, clicking buttons and answering the modal windows,
 * and then compares the labels on screen with what Vendas reads back from the database. Each test
 * starts on a fresh database filled by init, opens the form through abrir and reads it through the
 * Tela that abrir returns. Answers to modal windows are registered before the click that opens
 * them, because that click does not return while the window is open. Sales that must already exist
 * are written by vendaGravada, which bypasses the form.
 */
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comuns/CampoValor.h"
#include "comuns/FichaDialog.h"
#include "crm/VendaFicha.h"
#include "crm/Vendas.h"
#include "documentos/DocumentosTarvelo.h"
#include "documentos/RegistrosParaDocumento.h"
#include "documentos/ValoresDocumento.h"
#include "imoveis/Imoveis.h"
#include "janela/VizinhosDosDocumentos.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A ficha da venda como o usuário a usa: a venda nova do lote, a primeira gravação, o funil com as datas, a
// desistência, a comissão recebida e desfeita, as anotações, a pergunta ao sair, os direitos e o documento.
class TstVendasFicha : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void novaDoLote();
    void primeiraGravacao();
    void inclusaoRecusadaGravaNaSegunda();
    void avancarSemComprador();
    void avancarComData_data();
    void avancarComData();
    void botoesNoFimDoFunil();
    void desistencia_data();
    void desistencia();
    void valorDaComissao();
    void comissaoArredondada_data();
    void comissaoArredondada();
    void desfazerComissao();
    void digitarDeVoltaNaoPergunta();
    void formaForaDaLista();
    void textosComMarcacao();
    void soVer();
    void documentoDaVenda();

private:
    // Keeps the dialog and the form of one test together. Only the dialog is owned here; ficha is
    // a plain pointer for calling the form directly, and Tela never deletes it.
    struct Tela
    {
        std::unique_ptr<FichaDialog> dialogo;
        VendaFicha *ficha = nullptr;
        // Looks the button up by its current text on each call. Some texts change with the state
        // of the sale ("Avançar para: Proposta aceita...", "Avançar..."), so finding a button also
        // proves what it says at that moment.
        QPushButton *botao(const QString &texto) const
        {
            return qobject_cast<QPushButton *>(Interacao::botao(dialogo.get(), texto));
        }
        template <class T>
        T *campo(const QString &nome) const
        {
            // Searches by object name and type. The result is null when nothing matches, and
            // callers use it without checking, so renaming a widget in the form breaks these
            // tests.
            return dialogo->findChild<T *>(nome);
        }
        QString etapa() const { return campo<QLabel>(QStringLiteral("etapa"))->text(); }
        QStringList notas() const
        {
            QStringList r;
            auto *lista = campo<QListWidget>(QStringLiteral("andamento"));
            for (int i = 0; i < lista->count(); ++i)
                r << lista->item(i)->text();
            return r;
        }
    };
    // A positive idImovelNovo opens a new sale of that property with the given valor, and idVenda
    // is then ignored; otherwise the stored sale idVenda is opened.
    static Tela abrir(qint64 idVenda, int idImovelNovo = 0, double valor = 0);
    static qint64 vendaGravada(qint64 comprador = 1, const QString &etapa = QStringLiteral("proposta"));
    // An invalid date means "press Cancelar". When mensagem is given, it receives the texts of the
    // window's labels joined with "|".
    static void responderData(const QString &titulo, const QDate &data, QString *mensagem = nullptr);

    BancoTeste *m_banco = nullptr;
};

// Runs once, before the other tests. The expected texts use Brazilian formats such as "R$
// 85.000,50", so the result must not depend on the locale of the machine.
void TstVendasFicha::initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

void TstVendasFicha::init()
{
    // A new database for each test lets the fixed ids below be inserted again and keeps sales from
    // one test out of the counts of the next.
    m_banco = new BancoTeste;
    QVERIFY(m_banco->ok());
    // Property 10 gets an owner further down and property 11 gets none; novaDoLote relies on that
    // difference.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, ativo) VALUES "
                                    "(10, 'casa', 'Casa azul', 'Rua A', '5', 1), (11, 'terreno', 'Lote 3', '', '', 1)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, tipo_pessoa) VALUES (1, 'Ana Compra', "
                                    "'11144477735', 'PF'), (2, 'Davi Dono', '', 'PF'), (4, 'Caio Corretor', '', 'PF')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)"));
}

void TstVendasFicha::cleanup()
{
    // soVer logs in a user with a restricted level, which must not carry over into the next test.
    // The dialogs are already gone here, since each Tela is a local variable of its test.
    Usuarios::sair();
    delete m_banco;
    m_banco = nullptr;
}

TstVendasFicha::Tela TstVendasFicha::abrir(qint64 idVenda, int idImovelNovo, double valor)
{
    Tela t;
    t.ficha = new VendaFicha;
    t.dialogo = std::make_unique<FichaDialog>(nullptr, t.ficha, QSize(780, 820));
    // Applies the rights of the logged-in user to the form before a sale is loaded. soVer depends
    // on this step, so its login has to come before abrir.
    PermissoesTela::aplicar(t.ficha, QStringLiteral("vendas"));
    if (idImovelNovo > 0)
        t.ficha->abrirNova(idImovelNovo, valor);
    else
        t.ficha->abrir(idVenda);
    t.dialogo->setWindowTitle(t.ficha->titulo());
    t.dialogo->show();
    QCoreApplication::processEvents(); // os botões escondidos pelo nível somem depois de aparecer
    return t;
}

// Stores a sale of property 10 for R$ 350.000,00 directly through Vendas and returns its id, or 0
// if a step fails. Because the form is not involved, the note "Venda registrada (proposta)." is
// not written; tests that expect it save through the form instead.
qint64 TstVendasFicha::vendaGravada(qint64 comprador, const QString &etapa)
{
    Vendas::Venda v;
    v.id_imovel = 10;
    v.id_comprador = comprador;
    v.valor = 350000;
    if (!Vendas::salvar(v))
        return 0;
    // salvar has put the new id into v by now. A new sale already starts as "proposta", so only
    // another stage needs a change, dated 5 March 2026 to tell it apart from today.
    if (etapa != QLatin1String("proposta") && !Vendas::mudarEtapa(v.id, etapa, QDate(2026, 3, 5)))
        return 0;
    return v.id;
}

// Prepares the answer to the date window with this title and must be called before the click that
// opens it. The text is written to mensagem only when the window appears, so that variable has to
// outlive the click.
void TstVendasFicha::responderData(const QString &titulo, const QDate &data, QString *mensagem)
{
    Interacao::quandoModal(titulo, [data, mensagem](QWidget *w) {
        if (mensagem) {
            QStringList textos;
            for (QLabel *l : w->findChildren<QLabel *>())
                textos << l->text();
            *mensagem = textos.join(QLatin1Char('|'));
        }
        auto *editor = w->findChild<QDateEdit *>();
        QVERIFY(editor);
        // The window has to suggest today; the tests then set a different date, which proves that
        // the chosen one is stored.
        QCOMPARE(editor->date(), QDate::currentDate());
        QCOMPARE(editor->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid()) {
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Cancelar")));
            return;
        }
        editor->setDate(data);
        Interacao::clicar(Interacao::botao(w, QStringLiteral("OK")));
    });
}

// O lote abre com o valor dele, sem comprador, e só "Salvar" (e "Cancelar") servem; valor 0 não salva
void TstVendasFicha::novaDoLote()
{
    Tela t = abrir(0, 11, 85000.50);
    QCOMPARE(t.dialogo->windowTitle(), QStringLiteral("Nova venda"));
    QCOMPARE(t.campo<CampoValor>(QStringLiteral("valor"))->text(), QStringLiteral("R$ 85.000,50"));
    bool achou = false;
    for (QLabel *l : t.dialogo->findChildren<QLabel *>()) {
        // "(a definir)" stands in for the missing buyer. The text checked on the next line would
        // mean that the property given to abrir had not reached the form.
        achou = achou || l->text() == QLatin1String("(a definir)");
        QVERIFY(l->text() != QStringLiteral("(escolha o imóvel)"));
    }
    QVERIFY(achou);
    QCOMPARE(t.etapa(), QStringLiteral("Começa como proposta."));
    // These actions need a stored sale, so they stay disabled until the first save.
    for (const QString &b : {QStringLiteral("Avançar para: Proposta aceita..."), QStringLiteral("Registrar desistência..."),
                             QStringLiteral("Comissão recebida..."), QStringLiteral("Documento..."), QStringLiteral("Anotar...")})
        QVERIFY2(!t.botao(b)->isEnabled(), qPrintable(b));
    QVERIFY(t.botao(QStringLiteral("Salvar"))->isEnabled());
    QVERIFY(!t.botao(QStringLiteral("Alterar"))->isVisible());
    QVERIFY(t.botao(QStringLiteral("Cancelar"))->isVisible());
    // O lote sem dono
    QStringList rotulos;
    for (QLabel *l : t.dialogo->findChildren<QLabel *>())
        rotulos << l->text();
    QVERIFY2(rotulos.contains(QStringLiteral("(o imóvel não tem proprietário cadastrado: cadastre em Imóveis)")),
             qPrintable(rotulos.join(QLatin1Char('|'))));

    // An emptied field counts as 0 centavos, and that alone turns "Salvar" off.
    Interacao::substituir(t.campo<CampoValor>(QStringLiteral("valor")), QString());
    QCOMPARE(t.campo<CampoValor>(QStringLiteral("valor"))->centavos(), qint64(0));
    QVERIFY(!t.botao(QStringLiteral("Salvar"))->isEnabled());
    // Fechar pergunta; "Salvar" sem valor avisa e a ficha fica aberta
    QString pergunta;
    Interacao::CaixaLida aviso;
    // The warning opens on top of this question, during the click on "Salvar". Its answer is
    // therefore registered inside the handler, before that click; afterwards would be too late.
    Interacao::quandoModal<QMessageBox>([&pergunta, &aviso](QMessageBox *m) {
        pergunta = m->text();
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        Interacao::clicar(Interacao::botao(m, QStringLiteral("Salvar")));
    });
    QVERIFY(!t.ficha->podeSair());
    QCOMPARE(pergunta, QStringLiteral("A ficha tem mudanças que não foram salvas."));
    QCOMPARE(aviso.texto, QStringLiteral("Escolha o imóvel e digite o valor da venda."));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vendas")), 0);
    // "Cancelar" numa venda nova fecha sem perguntar
    Interacao::clicar(t.botao(QStringLiteral("Cancelar")));
    QVERIFY(!t.dialogo->isVisible());
}

// A primeira gravação: proposta de hoje e uma anotação só, a de registro; a ficha fica travada
void TstVendasFicha::primeiraGravacao()
{
    Tela t = abrir(0, 10, 0);
    QSignalSpy mudou(t.ficha, &VendaFicha::mudou);
    // The field reads typed digits as centavos: 35000000 becomes R$ 350.000,00. The commission
    // shown before saving is already 6% of that, R$ 21.000,00.
    Interacao::substituir(t.campo<CampoValor>(QStringLiteral("valor")), QStringLiteral("35000000"));
    QCOMPARE(t.campo<CampoValor>(QStringLiteral("valor"))->centavos(), qint64(35000000));
    QCOMPARE(t.campo<QLabel>(QStringLiteral("valorDaComissao"))->text(), QStringLiteral("= R$ 21.000,00"));
    Interacao::clicar(t.botao(QStringLiteral("Salvar")));
    // One save must announce itself exactly once.
    QCOMPARE(mudou.size(), 1);
    const qint64 id = t.ficha->venda().id;
    QVERIFY(id > 0);
    QCOMPARE(t.dialogo->windowTitle(), Vendas::titulo(id));
    const Vendas::Venda v = Vendas::carregar(id);
    QCOMPARE(v.valor, 350000.0);
    QCOMPARE(v.etapa, QStringLiteral("proposta"));
    QCOMPARE(v.dataDaEtapa(QStringLiteral("proposta")), QDate::currentDate());
    const QList<Vendas::Andamento> notas = Vendas::andamento(id);
    QCOMPARE(notas.size(), 1);
    QCOMPARE(notas.at(0).texto, QStringLiteral("Venda registrada (proposta)."));
    QVERIFY(t.notas().at(0).endsWith(QStringLiteral("\nVenda registrada (proposta).")));
    // The stage label is HTML: the current stage in bold, then the dated stages in a muted colour.
    // A sale just registered has one date, today's.
    QCOMPARE(t.etapa(), QStringLiteral("Agora: <b>Proposta</b><br><span style='color:palette(mid)'>Proposta %1</span>")
                            .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    QVERIFY(t.botao(QStringLiteral("Alterar"))->isVisible());
    QVERIFY(!t.campo<CampoValor>(QStringLiteral("valor"))->isEnabled());
    QVERIFY(t.ficha->podeSair());
}

// O banco recusa a primeira gravação: a venda continua nova e o segundo "Salvar" inclui de verdade
void TstVendasFicha::inclusaoRecusadaGravaNaSegunda()
{
    Tela t = abrir(0, 10, 1000);
    // The trigger aborts each INSERT on vendas with this message, so the form meets a real
    // database error. It is dropped later to let the second attempt through.
    BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER recusa BEFORE INSERT ON vendas BEGIN SELECT RAISE(ABORT, "
                                    "'disco cheio'); END"));
    Interacao::CaixaLida erro;
    Interacao::responderCaixa(QStringLiteral("OK"), &erro);
    QVERIFY(!t.ficha->salvar());
    QVERIFY2(erro.texto.startsWith(QStringLiteral("Não foi possível gravar:\ndisco cheio")), qPrintable(erro.texto));
    QCOMPARE(t.ficha->venda().id, qint64(0));
    QCOMPARE(t.ficha->titulo(), QStringLiteral("Nova venda"));
    QVERIFY(t.botao(QStringLiteral("Salvar"))->isEnabled());
    BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa"));
    QVERIFY(t.ficha->salvar());
    // One row and one note show that the refused attempt left nothing behind that the second one
    // would duplicate.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE id = ?"), {t.ficha->venda().id}), 1);
    QCOMPARE(Vendas::andamento(t.ficha->venda().id).size(), 1);
}

void TstVendasFicha::avancarSemComprador()
{
    // Buyer 0 means that none was chosen.
    const qint64 id = vendaGravada(0);
    Tela t = abrir(id);
    QPushButton *avancar = t.botao(QStringLiteral("Avançar para: Proposta aceita..."));
    // The button is enabled even without a buyer; the refusal comes as a warning after the click.
    QVERIFY(avancar && avancar->isEnabled());
    Interacao::CaixaLida aviso;
    Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
    Interacao::clicar(avancar);
    QCOMPARE(aviso.titulo, QStringLiteral("Venda"));
    QCOMPARE(aviso.texto, QStringLiteral("Escolha antes o comprador (Alterar → Escolher comprador)."));
    QCOMPARE(Vendas::carregar(id).etapa, QStringLiteral("proposta"));
    // vendaGravada writes no note for a sale left at "proposta", so a note here could only come
    // from the refused step.
    QCOMPARE(Vendas::andamento(id).size(), 0);
}

void TstVendasFicha::avancarComData_data()
{
    QTest::addColumn<QString>("etapa");
    QTest::addColumn<bool>("recebida");
    QTest::addColumn<QString>("pergunta");
    QTest::newRow("proposta") << "proposta" << false << "Passar a venda para <b>Proposta aceita</b>.";
    // The reminder about the commission belongs to the step into "Concluída" while no receipt is
    // registered. The first row leads to another stage and the last one already has the receipt,
    // so both expect the short question.
    QTest::newRow("escritura sem comissão")
        << "escritura" << false
        << "Passar a venda para <b>Concluída</b>. Depois, registre quando a comissão foi recebida (\"Comissão recebida...\").";
    QTest::newRow("escritura com comissão") << "escritura" << true << "Passar a venda para <b>Concluída</b>.";
}

void TstVendasFicha::avancarComData()
{
    QFETCH(QString, etapa);
    QFETCH(bool, recebida);
    QFETCH(QString, pergunta);
    const qint64 id = vendaGravada(1, etapa);
    // Registered before the form opens, so that the sale is loaded with its receipt date.
    if (recebida)
        QVERIFY(Vendas::registrarComissaoRecebida(id, QDate(2026, 3, 6)));
    Tela t = abrir(id);
    const QString proxima = Vendas::proximaEtapa(etapa);
    QSignalSpy mudou(t.ficha, &VendaFicha::mudou);
    // Cancelar a data não muda nada
    responderData(Vendas::nomeDaEtapa(proxima), QDate());
    // The next stage appears in both the button text and the window title, so proximaEtapa
    // supplies both.
    Interacao::clicar(t.botao(QStringLiteral("Avançar para: %1...").arg(Vendas::nomeDaEtapa(proxima))));
    QCOMPARE(Vendas::carregar(id).etapa, etapa);
    QCOMPARE(mudou.size(), 0);

    QString mensagem;
    responderData(Vendas::nomeDaEtapa(proxima), QDate(2026, 4, 10), &mensagem);
    Interacao::clicar(t.botao(QStringLiteral("Avançar para: %1...").arg(Vendas::nomeDaEtapa(proxima))));
    // Compares whole labels, not a part of the text. "Passar a venda para <b>Concluída</b>." is
    // also the beginning of the longer question, so a plain search would accept the reminder where
    // it should be absent.
    QVERIFY2(mensagem.split(QLatin1Char('|')).contains(pergunta), qPrintable(mensagem));
    // The spy has been listening since before the cancelled attempt, so 1 means that only the
    // confirmed step announced a change.
    QCOMPARE(mudou.size(), 1);
    const Vendas::Venda v = Vendas::carregar(id);
    QCOMPARE(v.etapa, proxima);
    QCOMPARE(v.dataDaEtapa(proxima), QDate(2026, 4, 10));
    QCOMPARE(Vendas::andamento(id).last().texto,
             QStringLiteral("Etapa: %1 em 10/04/2026.").arg(Vendas::nomeDaEtapa(proxima)));
    QVERIFY(t.etapa().startsWith(QStringLiteral("Agora: <b>%1</b>").arg(Vendas::nomeDaEtapa(proxima))));
    QVERIFY(t.etapa().contains(QStringLiteral("%1 10/04/2026").arg(Vendas::nomeDaEtapa(proxima))));
}

void TstVendasFicha::botoesNoFimDoFunil()
{
    const qint64 concluida = vendaGravada(1, QStringLiteral("concluida"));
    {
        // The block closes this dialog before the second sale is opened.
        Tela t = abrir(concluida);
        // With no stage left to go to, the button loses the stage name and is disabled.
        QPushButton *avancar = t.botao(QStringLiteral("Avançar..."));
        QVERIFY(avancar);
        QVERIFY(!avancar->isEnabled());
        QVERIFY(!t.botao(QStringLiteral("Registrar desistência..."))->isEnabled());
        // A concluded sale can still receive its commission, while a withdrawn one, checked below,
        // cannot.
        QVERIFY(t.botao(QStringLiteral("Comissão recebida..."))->isEnabled());
    }
    const qint64 desistida = vendaGravada(1, QStringLiteral("desistencia"));
    Tela t = abrir(desistida);
    QVERIFY(!t.botao(QStringLiteral("Avançar..."))->isEnabled());
    QVERIFY(!t.botao(QStringLiteral("Registrar desistência..."))->isEnabled());
    QVERIFY(!t.botao(QStringLiteral("Comissão recebida..."))->isEnabled());
    QVERIFY(t.botao(QStringLiteral("Documento..."))->isEnabled());
    QVERIFY(t.botao(QStringLiteral("Anotar..."))->isEnabled());
    // Em edição, o funil para
    Interacao::clicar(t.botao(QStringLiteral("Alterar")));
    QVERIFY(!t.botao(QStringLiteral("Documento..."))->isEnabled());
    QVERIFY(!t.botao(QStringLiteral("Anotar..."))->isEnabled());
    // Nothing was changed since "Alterar", so there is nothing to save yet.
    QVERIFY(!t.botao(QStringLiteral("Salvar"))->isEnabled());
}

void TstVendasFicha::desistencia_data()
{
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<QStringList>("notas");
    const QString etapa =
        QStringLiteral("Etapa: Desistência em %1.").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Only spaces and line breaks count as no reason, and no third note is written. In the next
    // row the reason is stored without the blanks around it.
    QTest::newRow("sem motivo") << "  \n " << QStringList({QStringLiteral("Venda registrada (proposta)."), etapa});
    QTest::newRow("com motivo") << " o banco negou \n"
                                << QStringList({QStringLiteral("Venda registrada (proposta)."), etapa,
                                                QStringLiteral("Motivo da desistência: o banco negou")});
}

void TstVendasFicha::desistencia()
{
    QFETCH(QString, motivo);
    QFETCH(QStringList, notas);
    // Saved through the form and not through vendaGravada, because the expected list starts with
    // the registration note that the form writes.
    Tela t = abrir(0, 10, 5000);
    QVERIFY(t.ficha->salvar());
    const qint64 id = t.ficha->venda().id;
    Interacao::quandoModal(QStringLiteral("Registrar desistência"), [motivo](QWidget *w) {
        auto *texto = w->findChild<QPlainTextEdit *>();
        QVERIFY(texto);
        texto->setPlainText(motivo);
        Interacao::clicar(Interacao::botao(w, QStringLiteral("OK")));
    });
    Interacao::clicar(t.botao(QStringLiteral("Registrar desistência...")));
    const Vendas::Venda v = Vendas::carregar(id);
    QCOMPARE(v.etapa, QStringLiteral("desistencia"));
    QCOMPARE(v.dataDaEtapa(QStringLiteral("desistencia")), QDate::currentDate());
    QStringList lidas;
    for (const auto &a : Vendas::andamento(id))
        lidas << a.texto;
    // Comparing the whole list also fixes the order of the notes and rules out extra ones.
    QCOMPARE(lidas, notas);
}

// 350 mil a 6% com corretor a 30%; sem corretor, a parte some; a parte digitada sem corretor não aparece
void TstVendasFicha::valorDaComissao()
{
    const qint64 id = vendaGravada();
    Vendas::Venda v = Vendas::carregar(id);
    v.id_corretor = 4;
    // The broker gets a share of the commission, not of the price: 6% of 350.000 is 21.000, and
    // 30% of that is 6.300.
    v.corretor_pct = 30;
    QVERIFY(Vendas::salvar(v));
    Tela t = abrir(id);
    auto *valor = t.campo<QLabel>(QStringLiteral("valorDaComissao"));
    QCOMPARE(valor->text(), QStringLiteral("= R$ 21.000,00 (corretor: R$ 6.300,00)"));
    QCOMPARE(t.campo<QLabel>(QStringLiteral("corretor"))->text(), QStringLiteral("Caio Corretor"));
    Interacao::clicar(t.botao(QStringLiteral("Alterar")));
    Interacao::clicar(t.botao(QStringLiteral("Sem corretor")));
    QCOMPARE(valor->text(), QStringLiteral("= R$ 21.000,00"));
    QCOMPARE(t.campo<QLabel>(QStringLiteral("corretor"))->text(), QStringLiteral("(nenhum)"));
    // The share can still be typed with no broker chosen, but the label ignores it.
    t.campo<QDoubleSpinBox>(QStringLiteral("parteDoCorretor"))->setValue(40);
    QCOMPARE(valor->text(), QStringLiteral("= R$ 21.000,00"));
    // The label follows the percentage at once: 5,5% of 350.000 is 19.250.
    t.campo<QDoubleSpinBox>(QStringLiteral("comissao"))->setValue(5.5);
    QCOMPARE(valor->text(), QStringLiteral("= R$ 19.250,00"));
    QVERIFY(t.ficha->salvar());
    QCOMPARE(Vendas::carregar(id).id_corretor, qint64(0));
    // The 40 typed above is not stored: without a broker the share is saved as 0.
    QCOMPARE(Vendas::carregar(id).corretor_pct, 0.0);
}

// A comissão da ficha é a das notas e dos repasses: o meio centavo sobe (7,5% de R$ 8,20 é R$ 0,615, R$ 0,62)
void TstVendasFicha::comissaoArredondada_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("comissao");
    QTest::addColumn<QString>("texto");
    QTest::newRow("7,5% de 8,20") << 8.20 << 7.5 << "= R$ 0,62";
    // 5% of R$ 0,30 is R$ 0,015, another half centavo that goes up. Values such as 0,30 and 8,20
    // have no exact binary form, so a plain product may land just below the half; the last row
    // needs no rounding and serves as a control.
    QTest::newRow("5% de 0,30") << 0.30 << 5.0 << "= R$ 0,02";
    QTest::newRow("6% de 350 mil") << 350000.0 << 6.0 << "= R$ 21.000,00";
}

void TstVendasFicha::comissaoArredondada()
{
    QFETCH(double, valor);
    QFETCH(double, comissao);
    QFETCH(QString, texto);
    Tela t = abrir(0, 11, valor);
    // The sale is never saved here: the label is calculated from what is on the form.
    t.campo<QDoubleSpinBox>(QStringLiteral("comissao"))->setValue(comissao);
    QCOMPARE(t.campo<QLabel>(QStringLiteral("valorDaComissao"))->text(), texto);
}

void TstVendasFicha::desfazerComissao()
{
    const qint64 id = vendaGravada();
    Tela t = abrir(id);
    QString mensagem;
    responderData(QStringLiteral("Comissão recebida"), QDate(2026, 3, 7), &mensagem);
    Interacao::clicar(t.botao(QStringLiteral("Comissão recebida...")));
    QVERIFY2(mensagem.contains(QStringLiteral("A comissão de R$ 21.000,00 foi recebida em que dia?")), qPrintable(mensagem));
    QCOMPARE(Vendas::carregar(id).comissaoRecebidaEm(), QDate(2026, 3, 7));
    // The receipt is the last line of the stage label, after the dated stages.
    QVERIFY(t.etapa().endsWith(QStringLiteral("<br>✅ Comissão recebida em 07/03/2026.")));
    QPushButton *desfazer = t.botao(QStringLiteral("Desfazer a comissão recebida"));
    QVERIFY(desfazer);
    // "No" (o padrão) não muda nada
    Interacao::quandoModal<QMessageBox>([](QMessageBox *m) {
        QCOMPARE(m->text(), QStringLiteral("Desfazer o recebimento da comissão?"));
        // With "No" as the default, pressing Enter by reflex keeps the receipt.
        QCOMPARE(m->defaultButton(), m->button(QMessageBox::No));
        m->button(QMessageBox::No)->click();
    });
    Interacao::clicar(desfazer);
    QCOMPARE(Vendas::carregar(id).comissaoRecebidaEm(), QDate(2026, 3, 7));
    Interacao::responderCaixa(QStringLiteral("Yes"));
    Interacao::clicar(desfazer);
    // Reads the column itself, to prove that undoing leaves NULL and not an empty text.
    QVERIFY(BancoTeste::valor(QStringLiteral("SELECT comissao_recebida_em FROM vendas WHERE id = ?"), {id}).isNull());
    QCOMPARE(Vendas::andamento(id).last().texto, QStringLiteral("Recebimento da comissão desfeito."));
    // The original button text is back, so the receipt can be registered again.
    QVERIFY(t.botao(QStringLiteral("Comissão recebida...")));
}

// Mudar e digitar de volta: "Salvar" apaga de novo e o diálogo fecha sem pergunta
void TstVendasFicha::digitarDeVoltaNaoPergunta()
{
    const qint64 id = vendaGravada();
    Tela t = abrir(id);
    Interacao::clicar(t.botao(QStringLiteral("Alterar")));
    auto *valor = t.campo<CampoValor>(QStringLiteral("valor"));
    auto *obs = t.dialogo->findChild<QPlainTextEdit *>();
    // Entering edit mode is not a change by itself.
    QVERIFY(!t.botao(QStringLiteral("Salvar"))->isEnabled());
    Interacao::substituir(valor, QStringLiteral("36000000"));
    obs->setPlainText(QStringLiteral("nota"));
    QVERIFY(t.botao(QStringLiteral("Salvar"))->isEnabled());
    QVERIFY(t.ficha->fichaMudou());
    Interacao::substituir(valor, QStringLiteral("35000000"));
    // Spaces alone count as an empty note, so the form equals the stored sale again.
    obs->setPlainText(QStringLiteral("  "));
    QVERIFY(!t.botao(QStringLiteral("Salvar"))->isEnabled());
    QVERIFY(!t.ficha->fichaMudou());
    // No answer is prepared for a question, so the dialog has to close on its own.
    t.dialogo->reject();
    QVERIFY(!t.dialogo->isVisible());
}

void TstVendasFicha::formaForaDaLista()
{
    const qint64 id = vendaGravada();
    // Written by SQL because the list on the form does not offer this code.
    BancoTeste::exec(QStringLiteral("UPDATE vendas SET forma_pagamento = 'troca' WHERE id = ?"), {id});
    Tela t = abrir(id);
    auto *forma = t.dialogo->findChild<QComboBox *>();
    // An unknown code falls back to "À vista", the first form in the list.
    QCOMPARE(forma->currentText(), QStringLiteral("À vista"));
    Interacao::clicar(t.botao(QStringLiteral("Alterar")));
    // Only the note is edited, yet saving also writes the payment form on display, which replaces
    // "troca".
    t.dialogo->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("x"));
    QVERIFY(t.ficha->salvar());
    QCOMPARE(Vendas::carregar(id).forma_pagamento, QStringLiteral("avista"));
}

// Nomes e descrições com marcação aparecem como texto
void TstVendasFicha::textosComMarcacao()
{
    BancoTeste::exec(QStringLiteral("UPDATE imoveis SET identificacao = '<b>Casa</b> & <i>cia</i>' WHERE id = 10"));
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = '<img src=x>Ana' WHERE id = 1"));
    Tela t = abrir(vendaGravada());
    int simples = 0;
    for (QLabel *l : t.dialogo->findChildren<QLabel *>()) {
        if (l->text().contains(QLatin1String("<b>Casa</b>")) || l->text().contains(QLatin1String("<img src=x>"))) {
            // In this format Qt shows the tags as characters instead of interpreting them.
            QCOMPARE(l->textFormat(), Qt::PlainText);
            ++simples;
        }
    }
    // Without the count the loop would also pass if no label matched. The description of the
    // property and the name of the buyer should give at least two.
    QVERIFY(simples >= 2);
    Vendas::Venda v = Vendas::carregar(t.ficha->venda().id);
    // Unlike those labels, the stage label is HTML, so an unknown stage has to be escaped before
    // it is put inside. Only the etapa column changes, so the date of "Proposta" is still shown.
    BancoTeste::exec(QStringLiteral("UPDATE vendas SET etapa = '<b>x</b>' WHERE id = ?"), {v.id});
    t.ficha->abrir(v.id);
    QCOMPARE(t.etapa(), QStringLiteral("Agora: <b>&lt;b&gt;x&lt;/b&gt;</b><br><span style='color:palette(mid)'>Proposta %1</span>")
                            .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

// Quem só vê: os botões que alteram somem; "Avançar" fica e responde com o aviso
void TstVendasFicha::soVer()
{
    const qint64 id = vendaGravada();
    // Has to come before abrir, which applies the rights when the form is built.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("vendas"), 1));
    Tela t = abrir(id);
    for (const QString &b : {QStringLiteral("Escolher comprador..."), QStringLiteral("Escolher corretor..."),
                             QStringLiteral("Sem corretor"), QStringLiteral("Registrar desistência..."),
                             QStringLiteral("Comissão recebida..."), QStringLiteral("Documento..."),
                             QStringLiteral("Anotar..."), QStringLiteral("Alterar"), QStringLiteral("Salvar")})
        QVERIFY2(!t.botao(b)->isVisible(), qPrintable(b));
    QPushButton *avancar = t.botao(QStringLiteral("Avançar para: Proposta aceita..."));
    QVERIFY(avancar->isVisible());
    QVERIFY(t.botao(QStringLiteral("Fechar"))->isVisible());
    Interacao::CaixaLida aviso;
    Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
    Interacao::clicar(avancar);
    QCOMPARE(aviso.titulo, QStringLiteral("Vendas"));
    QCOMPARE(aviso.texto, QStringLiteral("O seu usuário pode só ver as vendas."));
    // The warning alone is not enough: the stage must also be unchanged in the database.
    QCOMPARE(Vendas::carregar(id).etapa, QStringLiteral("proposta"));
}

// O documento sai pelo motor de documentos com os campos da venda de verdade, conferido pelo pdftotext
void TstVendasFicha::documentoDaVenda()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The test fails, and is not skipped, when the tool is missing.
    QVERIFY2(!pdftotext.isEmpty(), "falta o pdftotext (poppler-utils; ferramentas/testar.sh instala)");
    // This setting is static and outlives the form. It is in place before the document is issued
    // and emptied again right after.
    ValoresDocumento::definirVizinhos(VizinhosDosDocumentos::dosValores());
    DocumentosTarvelo::configurar();
    Vendas::Venda v;
    v.id_imovel = 10;
    v.id_comprador = 1;
    v.valor = 350000;
    v.sinal_valor = 35000;
    v.forma_pagamento = QStringLiteral("financiamento");
    QVERIFY(Vendas::salvar(v));
    QVERIFY(Vendas::mudarEtapa(v.id, QStringLiteral("sinal"), QDate(2026, 3, 5)));
    // O escolhedor da tela de documentos mostra a etapa da venda
    const auto registros = RegistrosParaDocumento::vendas();
    QCOMPARE(registros.size(), 1);
    QCOMPARE(registros.at(0).colunas, QStringList({Vendas::titulo(v.id), QStringLiteral("Sinal pago")}));

    Tela t = abrir(v.id);
    // This handler works through the whole issuing window and closes it at the end; only then does
    // the click on "Documento..." return.
    Interacao::quandoModal(QStringLiteral("Emitir documento — ") + Vendas::titulo(v.id), [](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>();
        QVERIFY(combo);
        const int i = combo->findText(QStringLiteral("Proposta de compra"));
        QVERIFY(i >= 0);
        combo->setCurrentIndex(i);
        Interacao::CaixaLida lida;
        // The confirmation may or may not appear, so its answer is optional, and it is prepared
        // before the click that could open it.
        Interacao::responderCaixaSeAparecer(QStringLiteral("Yes"), &lida, 5000);
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Gerar PDF")));
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Fechar")));
    });
    Interacao::clicar(t.botao(QStringLiteral("Documento...")));
    ValoresDocumento::definirVizinhos({});

    QSqlQuery q;
    // The issued PDF is read from the database, where it is stored under the context 'venda' and
    // the id of the sale.
    q.prepare(QStringLiteral("SELECT nome_arquivo, conteudo FROM documentos_emitidos WHERE contexto = 'venda' AND id_registro = ?"));
    q.addBindValue(v.id);
    QVERIFY(q.exec() && q.next());
    QVERIFY2(q.value(0).toString().startsWith(QStringLiteral("Proposta de compra - Venda nº %1").arg(v.id)),
             qPrintable(q.value(0).toString()));
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("venda.pdf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(q.value(1).toByteArray());
    // Closing writes out what is still buffered, so that pdftotext reads a complete file.
    f.close();
    QProcess p;
    // The final "-" sends the text to standard output, and the encoding matches the fromUtf8
    // below.
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), f.fileName(), QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    // simplified turns line breaks and runs of spaces into single spaces, so a phrase that the
    // layout splits over two lines is still found.
    const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    QVERIFY2(texto.contains(QStringLiteral("Financiamento bancário")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("350.000,00")), qPrintable(texto));
    // "35.000,00" is not contained in "350.000,00", so this really finds the deposit and not the
    // price.
    QVERIFY2(texto.contains(QStringLiteral("35.000,00")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Ana Compra")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Casa azul")), qPrintable(texto));
}

// The form uses widgets, so a full GUI application object is needed here.
QTEST_MAIN(TstVendasFicha)
#include "tst_vendasficha.moc"

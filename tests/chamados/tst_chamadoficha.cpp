/*
 * Drives ChamadoFicha inside a FichaDialog with clicks and typing, then compares labels, button
 * states and the record that Chamados reads back from the database. Before each test, init builds
 * a fresh database with the same few people, properties and one contract; a test then opens the
 * form with id 0 for a new record or with the id that gravado returns. A modal window blocks the
 * click that opens it, so its answer is armed beforehand with quandoModal or responderCaixa. The
 * portal test also runs against FakeChamados and waits for requests that arrive later.
 */
#include "suporte/BancoTeste.h"
#include "suporte/FakeChamados.h"
#include "suporte/Interacao.h"

#include "chamados/ChamadoFicha.h"
#include "chamados/Chamados.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comuns/CampoValor.h"
#include "comuns/FichaDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace Interacao;

// A ficha do chamado nos widgets de verdade: os modos, a regra dos botões, os escolhedores, a conclusão,
// a reabertura, o pedido de autorização, o andamento, as fotos e a pergunta ao sair.
class TstChamadoFicha : public QObject
{
    Q_OBJECT

private:
    // Made in init and dropped in cleanup, so ids and rows from one test cannot reach the next.
    // The dialogs are locals of the test functions and are gone before the database is.
    std::unique_ptr<BancoTeste> m_banco;

    // The cast gives null when the button found is not a QPushButton. Callers use the result
    // directly, so the text has to name a push button that exists in the form.
    static QPushButton *bt(QWidget *w, const QString &texto) { return qobject_cast<QPushButton *>(botao(w, texto)); }
    // Matches only the start of the label, for a button whose text ends in a number, such as
    // "Fotos do inquilino (3)". The first match in findChildren order wins, and null means there
    // is none.
    static QPushButton *btComeco(QWidget *w, const QString &comeco)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text().startsWith(comeco))
                return b;
        return nullptr;
    }
    // Finds a child by type and object name together; a widget with the right name but another
    // type gives null.
    template <class T> static T *achar(QWidget *w, const char *nome) { return w->findChild<T *>(QString::fromLatin1(nome)); }
    // Runs inside an open picker: scans the cells row by row, selects the row of the first cell
    // that contains the text and confirms. A part is enough, so "Casa Sem" finds "Casa Sem
    // Contrato", but it must not also occur in an earlier row.
    static void escolherNaLista(QWidget *dialogo, const QString &texto)
    {
        auto *tabela = dialogo->findChild<QTableView *>();
        // Without a table the model stays null, the loops are skipped and the code falls through
        // to the failure below.
        QAbstractItemModel *m = tabela ? tabela->model() : nullptr;
        for (int r = 0; m && r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString().contains(texto)) {
                    tabela->selectRow(r);
                    clicar(botao(dialogo, QStringLiteral("Escolher")));
                    return;
                }
        // qFail records the failure but does not leave the function. The Cancelar click after it
        // closes the picker, otherwise the click that opened it would never return and the test
        // would hang.
        QTest::qFail(qPrintable(QStringLiteral("\"%1\" não está no escolhedor").arg(texto)), __FILE__, __LINE__);
        clicar(botao(dialogo, QStringLiteral("Cancelar")));
    }
    // Saves a record directly through Chamados::salvar, without the form, on property 10 from
    // init. The id is read from the same object after saving, so this relies on salvar filling it
    // in.
    static qint64 gravado(const QString &situacao = QStringLiteral("aberto"))
    {
        Chamados::Chamado c;
        c.id_imovel = 10;
        c.descricao = QStringLiteral("Vazamento");
        c.situacao = situacao;
        Chamados::salvar(c);
        return c.id;
    }
    // Reads the history as the list shows it. An entry has a line break before its text, so tests
    // compare with endsWith("\n...") and leave the part above it unchecked. An empty history is
    // one placeholder row, not an empty list.
    static QStringList notas(QWidget *f)
    {
        QStringList l;
        auto *lista = achar<QListWidget>(f, "andamento");
        for (int i = 0; i < lista->count(); ++i)
            l << lista->item(i)->text();
        return l;
    }

private slots:
    // Code that formats through the default QLocale then gives the same text whatever the language
    // of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // Takes the folder of the new database, so it must come after m_banco is built, and it is
        // repeated for each test because that object is new each time.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        TokenNoCofre::esquecer();
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (2, 'Beatriz Lima', ''), "
                                                "(3, 'Carlos Dono', ''), (4, 'Daniel Rocha', '')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'apartamento', 'Apto 101'), "
                                                "(20, 'casa', 'Casa Sem Contrato')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio) VALUES (1, 10, '2024-01-01')")));
        // Person 4 is the tenant of contract 1 on property 10. Choosing that property should
        // therefore bring contract 1 and requester 4, while property 20 has no contract to offer.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')")));
        // The smaller share goes in first on purpose: person 3 has 30 and person 2 has 70, so a
        // list that starts with person 2 shows ordering by share and not by insertion.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                                "(10, 3, 30), (10, 2, 70)")));
    }
    // QtTest calls this after a failed test too, so the next init starts without the old database.
    void cleanup() { m_banco.reset(); }

    // Novo: destravado, só "Salvar" com imóvel e problema; a primeira gravação anota "Chamado aberto."
    void novoChamado()
    {
        // Created without a parent and not deleted here; the dialog that receives it is left in
        // charge of its lifetime.
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(0);
        // isVisible is false for children of a window that is not shown, so the checks for visible
        // buttons only mean something after this call.
        dialogo.show();
        QVERIFY(!bt(ficha, "Alterar")->isVisible());
        QVERIFY(bt(ficha, "Cancelar")->isVisible());
        QVERIFY(!bt(ficha, "Anotar...")->isEnabled());
        QVERIFY(!bt(ficha, "Concluir...")->isEnabled());
        QVERIFY(!bt(ficha, "Reabrir")->isVisible());
        QVERIFY(!bt(ficha, "Salvar")->isEnabled());
        QCOMPARE(achar<QLabel>(ficha, "tituloChamado")->text(), QStringLiteral("Novo chamado: escolha o imóvel e descreva o problema"));
        QCOMPARE(notas(ficha), QStringList{"(nenhuma anotação)"});
        QCOMPARE(ficha->titulo(), QStringLiteral("Novo chamado"));

        // Imóvel com contrato: quem pediu vira a inquilina; sem contrato, o aviso no rótulo
        quandoModal(QStringLiteral("Escolher o imóvel do chamado"), [](QWidget *d) { escolherNaLista(d, QStringLiteral("Casa Sem")); });
        clicar(bt(ficha, "Escolher imóvel..."));
        QVERIFY(achar<QLabel>(ficha, "imovelDoChamado")->text().endsWith(QStringLiteral(" (sem contrato ativo)")));
        // Zero stands for no contract. The property is accepted all the same, and only the label
        // carries the warning.
        QCOMPARE(ficha->chamado().id_contrato, 0);
        quandoModal(QStringLiteral("Escolher o imóvel do chamado"), [](QWidget *d) { escolherNaLista(d, QStringLiteral("Apto 101")); });
        clicar(bt(ficha, "Escolher imóvel..."));
        QCOMPARE(ficha->chamado().id_contrato, 1);
        // No requester had been chosen yet, so the tenant of the contract fills the field.
        QCOMPARE(ficha->chamado().id_solicitante, 4);
        QVERIFY(achar<QLabel>(ficha, "quemPediu")->text().startsWith(QStringLiteral("Daniel Rocha")));
        // Property, contract and requester are set, but the problem is still empty, and that alone
        // keeps saving blocked.
        QVERIFY(!bt(ficha, "Salvar")->isEnabled());
        // The tags are typed as plain text; the reload further down expects exactly the same
        // characters, neither escaped nor interpreted.
        digitar(achar<QPlainTextEdit>(ficha, "problema"), QStringLiteral("Pia <b>vazando</b>"));
        QVERIFY(bt(ficha, "Salvar")->isEnabled());

        // Agendado sem data: amanhã
        achar<QComboBox>(ficha, "situacao")->setCurrentIndex(1);
        QCOMPARE(achar<QDateEdit>(ficha, "agendado")->date(), QDate::currentDate().addDays(1));
        QSignalSpy mudou(ficha, &ChamadoFicha::mudou);
        clicar(bt(ficha, "Salvar"));
        // One save emits the signal once, even though it both creates the record and adds the
        // opening note.
        QCOMPARE(mudou.count(), 1);
        const qint64 id = ficha->chamado().id;
        QVERIFY(id > 0);
        QCOMPARE(dialogo.windowTitle(), QStringLiteral("Chamado nº %1").arg(id));
        QCOMPARE(achar<QLabel>(ficha, "tituloChamado")->text(),
                 QStringLiteral("Chamado nº %1 · aberto em %2").arg(id).arg(QDate::currentDate().toString("dd/MM/yyyy")));
        QVERIFY(notas(ficha).first().endsWith(QStringLiteral("\nChamado aberto.")));
        const Chamados::Chamado c = Chamados::carregar(id);
        QCOMPARE(c.situacao, QStringLiteral("agendado"));
        QCOMPARE(c.agendado_para, QDate::currentDate().addDays(1));
        QCOMPARE(c.descricao, QStringLiteral("Pia <b>vazando</b>"));
        QVERIFY(!ficha->editando());

        // Salvar como aberto apaga o dia agendado
        clicar(bt(ficha, "Alterar"));
        QVERIFY(!bt(ficha, "Salvar")->isEnabled()); // nada mudou
        achar<QComboBox>(ficha, "situacao")->setCurrentIndex(0);
        clicar(bt(ficha, "Salvar"));
        QVERIFY(!Chamados::carregar(id).agendado_para.isValid());
    }

    // Quem pediu escolhido antes fica quando o imóvel com contrato é escolhido depois
    void escolhedores()
    {
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(0);
        dialogo.show();
        quandoModal(QStringLiteral("Quem pediu o conserto"), [](QWidget *d) { escolherNaLista(d, QStringLiteral("Beatriz")); });
        clicar(bt(ficha, "Escolher quem pediu..."));
        QCOMPARE(ficha->chamado().id_solicitante, 2);
        quandoModal(QStringLiteral("Escolher o imóvel do chamado"), [](QWidget *d) { escolherNaLista(d, QStringLiteral("Apto 101")); });
        clicar(bt(ficha, "Escolher imóvel..."));
        QCOMPARE(ficha->chamado().id_contrato, 1);
        // Property 10 would suggest its tenant, person 4, but a requester already chosen is not
        // replaced, so 2 stays.
        QCOMPARE(ficha->chamado().id_solicitante, 2);
        QVERIFY(achar<QLabel>(ficha, "quemPediu")->text().startsWith(QStringLiteral("Beatriz Lima")));
        // Cancelar o escolhedor não muda nada
        quandoModal(QStringLiteral("Quem pediu o conserto"), [](QWidget *d) { clicar(botao(d, QStringLiteral("Cancelar"))); });
        clicar(bt(ficha, "Escolher quem pediu..."));
        QCOMPARE(ficha->chamado().id_solicitante, 2);
    }

    void cancelarNovoFechaSemPerguntar()
    {
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(0);
        dialogo.show();
        digitar(achar<QPlainTextEdit>(ficha, "problema"), QStringLiteral("algo"));
        CaixaLida caixa;
        // No box is expected, so this watcher gives up after 300 ms instead of insisting on one.
        // It writes to caixa through a pointer, and the 400 ms wait below outlasts it, so apareceu
        // is final when read.
        responderCaixaSeAparecer(QStringLiteral("Cancelar"), &caixa, 300);
        clicar(bt(ficha, "Cancelar"));
        QVERIFY(!dialogo.isVisible());
        QTest::qWait(400); // o prazo da caixa que não pode vir
        QVERIFY(!caixa.apareceu);
    }

    // A pergunta ao sair: Descartar fecha, Cancelar fica, Salvar com problema vazio mostra o aviso e fica
    void perguntaAoSair()
    {
        const qint64 id = gravado();
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(id);
        dialogo.show();
        QVERIFY(ficha->podeSair());
        clicar(bt(ficha, "Alterar"));
        QVERIFY(ficha->podeSair()); // sem mudança, nada a perguntar
        // A single space serves two steps: it differs from "Vazamento", so the form counts as
        // changed, and it still counts as an empty problem when saving is tried.
        substituir(achar<QPlainTextEdit>(ficha, "problema"), QStringLiteral(" "));
        CaixaLida caixa;
        responderCaixa(QStringLiteral("Cancelar"), &caixa);
        QVERIFY(!ficha->podeSair());
        QCOMPARE(caixa.texto, QStringLiteral("A ficha tem mudanças que não foram salvas."));
        CaixaLida aviso;
        // The warning opens from within the click on Salvar, so its answer has to be armed inside
        // this handler before that click. Saving fails, and podeSair then returns false to keep
        // the form open.
        quandoModal<QMessageBox>([&aviso](QMessageBox *m) {
            responderCaixa(QStringLiteral("OK"), &aviso);
            for (QAbstractButton *b : m->buttons())
                if (b->text() == QStringLiteral("Salvar"))
                    b->click();
        });
        QVERIFY(!ficha->podeSair());
        QCOMPARE(aviso.texto, QStringLiteral("Descreva o problema."));
        responderCaixa(QStringLiteral("Descartar"));
        QVERIFY(ficha->podeSair());
    }

    // Um id que não existe mais: título de novo, tudo travado e sem ação
    void idQueSumiu()
    {
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        // The database is new and holds no records, so this id cannot exist.
        ficha->abrir(987654);
        dialogo.show();
        QCOMPARE(achar<QLabel>(ficha, "tituloChamado")->text(), QStringLiteral("Novo chamado: escolha o imóvel e descreva o problema"));
        // Both halves matter: the button is shown but disabled, unlike a new record opened with id
        // 0, where Alterar is hidden.
        QVERIFY(bt(ficha, "Alterar")->isVisible() && !bt(ficha, "Alterar")->isEnabled());
        QVERIFY(bt(ficha, "Concluir...")->isVisible() && !bt(ficha, "Concluir...")->isEnabled());
        QVERIFY(!bt(ficha, "Anotar...")->isEnabled());
    }

    // Concluir pelo diálogo (custo zero, sem lançamento), a linha de conclusão e a reabertura
    void concluirEReabrir()
    {
        const qint64 id = gravado();
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(id);
        dialogo.show();
        QSignalSpy mudou(ficha, &ChamadoFicha::mudou);
        // "Não" na conferência não conclui
        quandoModal(QStringLiteral("Concluir o chamado"), [](QWidget *d) { clicar(botao(d, QStringLiteral("Continuar"))); });
        // One click leads to two modal windows in a row, the conclusion dialog and then the
        // confirmation box, so both answers are armed before it. "No" and "Yes" are the
        // untranslated labels of Qt's standard buttons.
        CaixaLida conferir;
        responderCaixa(QStringLiteral("No"), &conferir);
        clicar(bt(ficha, "Concluir..."));
        QCOMPARE(conferir.titulo, QStringLiteral("Conferir antes de concluir"));
        QCOMPARE(conferir.texto, QStringLiteral("Sem custo: o chamado só fica como concluído.\n\nConcluir o chamado?"));
        // Read again from the database, so it shows that nothing was written and not merely that
        // the form looks unchanged.
        QCOMPARE(Chamados::carregar(id).situacao, QStringLiteral("aberto"));

        // R$ 150,00 do proprietário: desconto no repasse
        quandoModal(QStringLiteral("Concluir o chamado"), [](QWidget *d) {
            // The field takes the typed digits as cents: 15000 becomes the R$ 150,00 expected in
            // the conclusion line below.
            digitar(d->findChild<CampoValor *>(QStringLiteral("custo")), QStringLiteral("15000"));
            clicar(botao(d, QStringLiteral("Continuar")));
        });
        responderCaixa(QStringLiteral("Yes"));
        clicar(bt(ficha, "Concluir..."));
        // Still one signal after two attempts, because the one refused at the confirmation emitted
        // none.
        QCOMPARE(mudou.count(), 1);
        const Chamados::Chamado c = Chamados::carregar(id);
        QCOMPARE(c.situacao, QStringLiteral("concluido"));
        // A cost paid by the owner creates a discount on the transfer, and the record keeps its
        // id. The payer is not chosen in this test, so the owner is the dialog's default.
        QVERIFY(c.id_desconto > 0);
        QCOMPARE(achar<QLabel>(ficha, "conclusao")->text(),
                 QStringLiteral("✅ Concluído em %1. Custo <b>R$ 150,00</b>; quem paga: <b>o proprietário</b>. Descontado no repasse de %2.")
                     .arg(QDate::currentDate().toString("dd/MM/yyyy"), QDate::currentDate().toString("MM/yyyy")));
        QVERIFY(!achar<QComboBox>(ficha, "situacao")->isVisible());
        QVERIFY(!bt(ficha, "Concluir...")->isVisible());
        QVERIFY(!bt(ficha, "Alterar")->isEnabled());
        QCOMPARE(bt(ficha, "Alterar")->toolTip(), QStringLiteral("Chamado concluído: reabra para mudar"));
        QVERIFY(bt(ficha, "Reabrir")->isVisible());

        CaixaLida pergunta;
        responderCaixa(QStringLiteral("Yes"), &pergunta);
        clicar(bt(ficha, "Reabrir"));
        QCOMPARE(pergunta.texto, QStringLiteral("Voltar o chamado para aberto?\n\nO desconto no repasse ou a cobrança do inquilino "
                                                "lançados na conclusão são desfeitos (se ainda não foram repassados ou pagos)."));
        QCOMPARE(Chamados::carregar(id).situacao, QStringLiteral("aberto"));
        // Reopening has to delete the discount row itself, not only the link to it; a row left
        // behind would still charge the owner for a record that is open again.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos")), 0);
        QCOMPARE(mudou.count(), 2);
    }

    void canceladoReabre()
    {
        const qint64 id = gravado(QStringLiteral("cancelado"));
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(id);
        dialogo.show();
        // A cancelled record keeps Concluir visible but disabled, while a concluded one hides it.
        QVERIFY(bt(ficha, "Concluir...")->isVisible() && !bt(ficha, "Concluir...")->isEnabled());
        QVERIFY(bt(ficha, "Reabrir")->isEnabled());
        CaixaLida pergunta;
        responderCaixa(QStringLiteral("Yes"), &pergunta);
        clicar(bt(ficha, "Reabrir"));
        // Nothing was posted for a cancelled record, so the question lacks the paragraph about
        // undoing the discount or charge.
        QCOMPARE(pergunta.texto, QStringLiteral("Voltar o chamado para aberto?"));
        QCOMPARE(Chamados::carregar(id).situacao, QStringLiteral("aberto"));
        QVERIFY(notas(ficha).last().endsWith(QStringLiteral("\nReaberto.")));
    }

    void anotar()
    {
        const qint64 id = gravado();
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(id);
        dialogo.show();
        quandoModal(QStringLiteral("Anotar no andamento"), [](QWidget *d) {
            // The text is set on the dialog directly, with spaces at both ends, to show that the
            // note is trimmed before it is stored and listed.
            auto *dlg = qobject_cast<QInputDialog *>(d);
            dlg->setTextValue(QStringLiteral("  liguei para o encanador  "));
            dlg->accept();
        });
        clicar(bt(ficha, "Anotar..."));
        QCOMPARE(Chamados::andamento(id).last().texto, QStringLiteral("liguei para o encanador"));
        QVERIFY(notas(ficha).last().endsWith(QStringLiteral("\nliguei para o encanador")));
    }

    // O portal: a linha com o comentário escapado, as fotos .jpg (sem caixa), o pedido de autorização
    // em edição mantém o que foi digitado, e cada mudança empurra o estado ao portal
    void portal()
    {
        // Declared before the form, so it is destroyed after it and is there for as long as the
        // form can send requests.
        FakeChamados fake;
        const qint64 id = gravado();
        // This row is what links the record to the portal: "PX" is the id that appears in the
        // request paths checked below.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO chamados_portal (id_chamado, id_portal, autorizacao, "
                                                "autorizacao_comentario) VALUES (?, 'PX', 'nao_autorizo', '<i>caro</i>')"),
                                 {id}));
        const QString pasta = Chamados::pastaDasFotos(id);
        // Creates a folder whose name ends in .jpg. It must not be counted: a.jpg, b.jpg and C.JPG
        // make the 3 on the button, and d.png stays out although it holds the same JPEG bytes, so
        // the extension decides and not the content.
        QVERIFY(QDir().mkpath(pasta + QStringLiteral("/sub.jpg")));
        for (const char *nome : {"a.jpg", "b.jpg", "C.JPG", "d.png"}) {
            QFile f(pasta + QLatin1Char('/') + QLatin1String(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(FakeChamados::jpeg());
        }
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(id);
        dialogo.show();
        QCOMPARE(achar<QLabel>(ficha, "linhaPortal")->text(),
                 QStringLiteral("🌐 Aberto pelo inquilino no portal. <span style='color:#d64545'>❌ O locador não autorizou</span>: "
                                "&lt;i&gt;caro&lt;/i&gt;"));
        QVERIFY(bt(ficha, "Fotos do inquilino (3)")->isVisible());
        QVERIFY(bt(ficha, "Pedir autorização ao locador...")->isVisible());

        // Em edição, com o problema mudado
        clicar(bt(ficha, "Alterar"));
        substituir(achar<QPlainTextEdit>(ficha, "problema"), QStringLiteral("mudado e não salvo"));
        CaixaLida resposta;
        quandoModal(QStringLiteral("Pedir autorização ao locador"), [&resposta](QWidget *d) {
            auto *locador = d->findChild<QComboBox *>(QStringLiteral("locador"));
            QCOMPARE(locador->itemText(0), QStringLiteral("Beatriz Lima")); // a maior parte primeiro
            QCOMPARE(locador->count(), 2);
            // Sem orçamento: recusado no próprio diálogo
            responderCaixa(QStringLiteral("OK"));
            clicar(botao(d, QStringLiteral("Pedir a autorização")));
            // The refusal leaves the same dialog open, so the amount can be typed into it and the
            // request sent again.
            QVERIFY(d->isVisible());
            digitar(d->findChild<CampoValor *>(QStringLiteral("orcamento")), QStringLiteral("25000"));
            clicar(botao(d, QStringLiteral("Pedir a autorização")));
            // A resposta do portal chega depois, numa caixa
            responderCaixa(QStringLiteral("OK"), &resposta);
        });
        clicar(bt(ficha, "Pedir autorização ao locador..."));
        // The reply arrives after the dialog has closed, so the test waits up to 20 seconds for
        // its box. The handler fills resposta by reference, which is why that variable lives
        // outside it.
        QVERIFY(esperar([&]() { return resposta.apareceu; }, 20000));
        QCOMPARE(resposta.texto, QStringLiteral("✅ Pedido mandado: o locador recebe o aviso e responde no portal."));
        QVERIFY(ficha->editando());
        QCOMPARE(achar<QPlainTextEdit>(ficha, "problema")->toPlainText(), QStringLiteral("mudado e não salvo"));
        QVERIFY(achar<QLabel>(ficha, "linhaPortal")->text().contains(QStringLiteral("⏳ Esperando a autorização do locador.")));
        const QJsonObject corpo = fake.pedidosA("POST", QStringLiteral("/v1/portal/chamados/PX/autorizacao")).last().json();
        // JSON numbers come back as doubles, hence the cast before comparing cents. The typed
        // 25000 must arrive unscaled.
        QCOMPARE(qint64(corpo.value("valor_centavos").toDouble()), 25000);
        // The test never changes the selected owner, so the request carries the first in the list,
        // person 2 with the larger share.
        QCOMPARE(corpo.value("id_pessoa_locador").toInt(), 2);
        // O mudou da autorização empurrou o estado ao portal
        QVERIFY(esperar([&]() { return !fake.pedidosA("PUT", QStringLiteral("/v1/portal/chamados/PX")).isEmpty(); }));
        // The state goes out in a separate request, so last() is read only after the wait above
        // has seen at least one; on an empty list it would not be valid.
        QCOMPARE(fake.pedidosA("PUT", QStringLiteral("/v1/portal/chamados/PX")).last().json().value("situacao").toString(),
                 QStringLiteral("aguardando_locador"));
    }

    // The record has no row in chamados_portal, so the portal line and both portal buttons stay
    // hidden.
    void semPortalSemLinha()
    {
        const qint64 id = gravado();
        auto *ficha = new ChamadoFicha;
        FichaDialog dialogo(nullptr, ficha, QSize(760, 760));
        ficha->abrir(id);
        dialogo.show();
        QVERIFY(!achar<QLabel>(ficha, "linhaPortal")->isVisible());
        // Searched by the start of the label because the number after it is not what this test is
        // about.
        QVERIFY(!btComeco(ficha, "Fotos do inquilino")->isVisible());
        QVERIFY(!bt(ficha, "Pedir autorização ao locador...")->isVisible());
    }
};

// Supplies main with an application object, which widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TstChamadoFicha)
#include "tst_chamadoficha.moc"

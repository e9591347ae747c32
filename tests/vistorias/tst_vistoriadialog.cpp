/*
 * Drives the inspection editor through its widgets and checks the screen and the database after
 * each action. For every test, init creates a database and montar fills it with an entry
 * inspection and an exit inspection compared with it; the test then builds its own VistoriaDialog
 * and finds widgets by object name or button text. A modal box holds up the click that opens it,
 * so its answer is scheduled through Interacao before the action. Files the dialog would open go
 * to a fake viewer for the whole run.
 */
#include "assinatura/Assinatura.h"
#include "comuns/CampoValor.h"
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "usuarios/Usuarios.h"
#include "vistorias/VistoriaCampo.h"
#include "vistorias/VistoriaDialog.h"
#include "vistorias/Vistorias.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Interacao::CaixaLida;

// O visualizador falso: anota cada arquivo que a tela mandaria o desktop abrir
class VisualizadorFalso : public QObject
{
    Q_OBJECT
public:
    // Emptied in init, so a test sees only the files opened during its own run.
    QList<QUrl> abertos;
public Q_SLOTS:
    // Has to be a slot, because QDesktopServices calls the handler by the name given in
    // initTestCase.
    void abrir(const QUrl &url) { abertos << url; }
};

namespace {

// Fixed ids, so that the tests can write SQL against known rows. The contract number also appears
// in the report's file name, checked in laudoGravaOCabecalhoAntes.
constexpr int kContrato = 3;
constexpr int kEntrada = 10;
constexpr int kSaida = 11;

// Texts of the buttons that change the inspection. The lock must disable them and read-only access
// must hide them. They have to match the screen exactly, because bt stops the run on a text it
// can't find.
const QStringList kTravaveis = {"+ Cômodo", "Renomear", "Tirar", "▲", "▼", "+ Item", "Tirar o item", "Pôr fotos...",
                                "Tirar a foto"};

// qFatal ends the whole program, not just the current test, so callers can use the returned
// pointer without checking it.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

// idBase 0 means that there is no entry to compare with. The result of the INSERT isn't checked
// here nor in the next two helpers; modeloPronto does that afterwards by reading the rows back.
void vistoria(int id, const QString &tipo, int idBase, const QString &data = QStringLiteral("2024-01-10"))
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data, id_base, vistoriador, chaves, "
                                    "criado_em) VALUES (?, ?, ?, ?, ?, 'Rui', '2 chaves', '2024-01-01 10:00:00')"),
                     {id, kContrato, tipo, data, idBase});
}

// ordem gives the place in the list: Sala with 1 comes before Cozinha with 2, and the tests count
// on row 0 being Sala.
void comodo(int id, int idVistoria, int ordem, const QString &nome)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_comodos (id, id_vistoria, ordem, nome) VALUES (?, ?, ?, ?)"),
                     {id, idVistoria, ordem, nome});
}

// The repair value is bound as text with two decimals, so 1234.5 would go in as "1234.50".
void item(int id, int idComodo, int ordem, const QString &nome, const QString &estado, double reparo = 0)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_itens (id, id_comodo, ordem, nome, estado, observacao, "
                                    "valor_reparo) VALUES (?, ?, ?, ?, ?, '', ?)"),
                     {id, idComodo, ordem, nome, estado, QString::number(reparo, 'f', 2)});
}

// Entrada 10 e saída 11 (base 10), cada uma com Sala (Piso, Teto) e Cozinha (Pia)
void montar()
{
    // Parents go in before children: property, contract, inspections, rooms, items.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (5, 'apartamento', 'Apto 101')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel) "
                                    "VALUES (?, 5, '2024-01-01', '2024-12-31', 12, 1000)"),
                     {kContrato});
    vistoria(kEntrada, QStringLiteral("entrada"), 0);
    // The empty date is deliberate: dataVaziaAbreComHojeEGravaAoFechar needs it, and
    // somenteLeitura checks that it stays empty.
    vistoria(kSaida, QStringLiteral("saida"), kEntrada, QString());
    comodo(101, kEntrada, 1, QStringLiteral("Sala"));
    comodo(102, kEntrada, 2, QStringLiteral("Cozinha"));
    item(1001, 101, 1, QStringLiteral("Piso"), QStringLiteral("bom"));
    item(1002, 101, 2, QStringLiteral("Teto"), QStringLiteral("bom"));
    item(1003, 102, 1, QStringLiteral("Pia"), QStringLiteral("regular"));
    // The exit repeats the rooms, items and states of the entry, so the comparison starts with
    // nothing worse and each test brings in its own difference.
    comodo(111, kSaida, 1, QStringLiteral("Sala"));
    comodo(112, kSaida, 2, QStringLiteral("Cozinha"));
    item(1101, 111, 1, QStringLiteral("Piso"), QStringLiteral("bom"));
    item(1102, 111, 2, QStringLiteral("Teto"), QStringLiteral("bom"));
    item(1103, 112, 1, QStringLiteral("Pia"), QStringLiteral("regular"));
}

// Uma foto de teste: cada semente dá um desenho diferente
QString foto(const QString &pasta, const QString &nome, int semente)
{
    QImage imagem(640, 480, QImage::Format_RGB32);
    // The hue turns with the seed and wraps at 360: seed 1 gives 47 and seed 9 gives 423 - 360 =
    // 63. The pictures have to differ, because the inspection refuses a photo it already has.
    imagem.fill(QColor::fromHsv((semente * 47) % 360, 120, 200));
    QPainter p(&imagem);
    p.setBrush(QColor::fromHsv((semente * 91) % 360, 255, 90));
    p.drawEllipse(40 + semente * 30, 60, 200, 180);
    // The painter must let go of the image before it is saved.
    p.end();
    const QString caminho = pasta + QLatin1Char('/') + nome;
    imagem.save(caminho, "JPG");
    return caminho;
}

// Reads the sample back through Vistorias, so that a failed INSERT in montar stops the test here
// and not in some later check about the dialog.
bool modeloPronto() { return Vistorias::carregar(kSaida).id == kSaida && !Vistorias::comodos(kSaida).isEmpty(); }

} // namespace

// O editor de vistoria com os painéis: o cabeçalho gravado ao fechar, o modo de comparação, a trava, os
// cômodos com as fotos, o estado pior em vermelho, os reparos, a recusa das fotos e a linha da aprovação.
class TstVistoriaDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> banco;
    // A member rather than a local, because it must live for as long as it is registered as the
    // handler, from initTestCase to cleanupTestCase.
    VisualizadorFalso visualizador;

    // These finders go by object name, so renaming a widget in the dialog makes them return null.
    static QTableWidget *itens(VistoriaDialog &e) { return e.findChild<QTableWidget *>(QStringLiteral("itens")); }
    static QListWidget *comodos(VistoriaDialog &e) { return e.findChild<QListWidget *>(QStringLiteral("comodos")); }
    static QListWidget *fotos(VistoriaDialog &e) { return e.findChild<QListWidget *>(QStringLiteral("fotos")); }
    static QLabel *linhaResultado(VistoriaDialog &e) { return e.findChild<QLabel *>(QStringLiteral("linhaResultado")); }
    // The check box is found by type alone: this is the first QCheckBox in the dialog, and adding
    // another one could change which is returned.
    static QCheckBox *concluida(VistoriaDialog &e) { return e.findChild<QCheckBox *>(); }

    // Asks the database directly, so the answer doesn't depend on what the dialog shows.
    static QString estadoNoBanco(int idItem)
    {
        return BancoTeste::valor(QStringLiteral("SELECT estado FROM vistoria_itens WHERE id = ?"), {idItem}).toString();
    }

private Q_SLOTS:
    // Registered once for the whole run; from here on, file URLs opened through QDesktopServices
    // go to the fake and no desktop program starts.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        montar();
        visualizador.abertos.clear();
    }
    void cleanup()
    {
        // Signs out the user that somenteLeitura signs in, or the next test would run with that
        // user's limited access.
        Usuarios::sair();
        banco.reset();
    }

    // A data vazia abre com hoje; o digitado e a data vão ao banco ao fechar com Esc
    void dataVaziaAbreComHojeEGravaAoFechar()
    {
        QVERIFY(modeloPronto());
        VistoriaDialog e(nullptr, kSaida);
        // The stored date is empty, so today can only have been filled in by the dialog.
        QCOMPARE(e.findChild<QDateEdit *>(QStringLiteral("data"))->date(), QDate::currentDate());
        QCOMPARE(e.findChild<QLineEdit *>(QStringLiteral("vistoriador"))->text(), QStringLiteral("Rui"));
        QCOMPARE(e.findChild<QPlainTextEdit *>(QStringLiteral("chaves"))->toPlainText(), QStringLiteral("2 chaves"));
        auto *agua = e.findChild<QLineEdit *>(QStringLiteral("agua"));
        Interacao::digitar(agua, QStringLiteral("1234"));
        e.show();
        // Shown just before, so that the check below proves that Esc closed the dialog and not
        // that it was never open.
        QTest::keyClick(&e, Qt::Key_Escape);
        QVERIFY(!e.isVisible());
        const Vistorias::Vistoria v = Vistorias::carregar(kSaida);
        // Nobody touched the date field, yet the date it offered is stored on closing, together
        // with the typed water reading.
        QCOMPARE(v.data, QDate::currentDate());
        QCOMPARE(v.leituraAgua, QStringLiteral("1234"));
        QCOMPARE(v.vistoriador, QStringLiteral("Rui"));
    }

    // Só a saída com base compara: colunas, botões e a linha debaixo dos painéis
    void modoDeComparacao_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("colunas");
        QTest::addColumn<bool>("compara");
        const QStringList simples = {"Item", "Estado", "Observação"};
        QTest::newRow("entrada") << kEntrada << simples << false;
        // Inspection 12 isn't in the common sample; the test creates it with base 0.
        QTest::newRow("saída sem base") << 12 << simples << false;
        QTest::newRow("saída com base") << kSaida
                                        << QStringList{"Item", "Na entrada", "Estado", "Observação", "Reparo (R$)"} << true;
    }
    void modoDeComparacao()
    {
        QFETCH(int, id);
        QFETCH(QStringList, colunas);
        QFETCH(bool, compara);
        // Created for every row of the table, though only one opens it; the other two must not be
        // affected by it.
        vistoria(12, QStringLiteral("saida"), 0);
        comodo(121, 12, 1, QStringLiteral("Sala"));
        item(1201, 121, 1, QStringLiteral("Piso"), QStringLiteral("ruim"));
        QVERIFY(modeloPronto());
        VistoriaDialog e(nullptr, id);
        QTableWidget *t = itens(e);
        QStringList cabecalho;
        for (int c = 0; c < t->columnCount(); ++c)
            cabecalho << t->horizontalHeaderItem(c)->text();
        QCOMPARE(cabecalho, colunas);
        // isHidden is used because the dialog is never shown here: isVisible would be false for
        // every button and prove nothing.
        QCOMPARE(!bt(&e, "Entrada × Saída...")->isHidden(), compara);
        QCOMPARE(!bt(&e, "Assinar o laudo...")->isHidden(), !compara);
        QCOMPARE(e.modoComparacao(), compara);
        // The first room is already selected on opening, so the item table has rows to check.
        QCOMPARE(comodos(e)->currentItem()->text(), QStringLiteral("Sala"));
        if (compara) {
            // Column 1 is "Na entrada" and takes the state from the entry's Piso, which is stored
            // as bom and shown as "Bom".
            QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Bom"));
            QCOMPARE(linhaResultado(e)->text(), QStringLiteral("Comparada com a entrada: nada pior até agora."));
        } else {
            QVERIFY(linhaResultado(e)->text().contains(QStringLiteral("Marque o estado de cada item")));
        }
    }

    // A trava: marca e desmarca, grava concluida, e tudo o que muda fica parado (a lista de cômodos não)
    void travaEDestrava()
    {
        QVERIFY(modeloPronto());
        VistoriaDialog e(nullptr, kSaida);
        // Locks and then unlocks the same dialog, so the second pass proves that everything the
        // lock stopped comes back.
        for (bool trava : {true, false}) {
            concluida(e)->setChecked(trava);
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT concluida FROM vistorias WHERE id = ?"), {kSaida}).toInt(),
                     trava ? 1 : 0);
            QCOMPARE(e.findChild<QLineEdit *>(QStringLiteral("vistoriador"))->isReadOnly(), trava);
            QCOMPARE(e.findChild<QPlainTextEdit *>(QStringLiteral("observacoes"))->isReadOnly(), trava);
            QCOMPARE(e.findChild<QDateEdit *>(QStringLiteral("data"))->isEnabled(), !trava);
            for (const QString &b : kTravaveis)
                QVERIFY2(bt(&e, b)->isEnabled() == !trava, qPrintable(b));
            QTableWidget *t = itens(e);
            QCOMPARE(t->rowCount(), 2);
            // Item and Observação (columns 0 and 3) are text cells, locked through their flags;
            // state and repair (2 and 4) are widgets inside cells, locked by being disabled.
            QCOMPARE(bool(t->item(0, 0)->flags() & Qt::ItemIsEditable), !trava);
            QCOMPARE(bool(t->item(0, 3)->flags() & Qt::ItemIsEditable), !trava);
            QCOMPARE(t->cellWidget(0, 2)->isEnabled(), !trava);
            QCOMPARE(t->cellWidget(0, 4)->isEnabled(), !trava);
            QVERIFY(comodos(e)->isEnabled());
            // Reading and printing stay possible on a locked inspection; only changes stop.
            QVERIFY(bt(&e, "Laudo (PDF)")->isEnabled());
        }
    }

    // Concluir com o link do celular aberto pergunta; "No" conclui sem buscar, "Yes" busca e, sem
    // resposta do retransmissor, avisa que o link continua aberto (concluída do mesmo jeito)
    void concluirComCelularAberto_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::newRow("não") << "No";
        QTest::newRow("sim") << "Yes";
    }
    void concluirComCelularAberto()
    {
        QFETCH(QString, resposta);
        QVERIFY(modeloPronto());
        // The session is written straight into the table, so no relay takes part. Without this row
        // the dialog would have no open link to ask about.
        BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_campo (id_vistoria, codigo, chave, link_base, expira_em) "
                                        "VALUES (?, 'c0d1g0', 'AAAA', 'http://127.0.0.1:9/v', '2099-01-01T00:00:00Z')"),
                         {kSaida});
        QVERIFY(VistoriaCampo::sessaoDa(kSaida).existe);
        VistoriaDialog e(nullptr, kSaida);
        CaixaLida pergunta;
        CaixaLida aviso;
        // Has to be scheduled before setChecked, which doesn't return while the question is open.
        Interacao::quandoModal(QStringLiteral("Vistoria concluída"), [&](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            pergunta.apareceu = true;
            pergunta.texto = caixa->text();
            // The button is picked by its standard role, so its caption doesn't matter.
            caixa->button(resposta == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // Only "Yes" starts a fetch and so brings a second box; with "No" nothing more is
        // expected.
        if (resposta == QLatin1String("Yes"))
            Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        concluida(e)->setChecked(true);
        QVERIFY(pergunta.apareceu);
        QCOMPARE(pergunta.texto, QStringLiteral("Esta vistoria ainda está aberta no celular.\n\nBuscar agora o que o "
                                                "vistoriador mandou e encerrar o link do celular?"));
        // True for both answers: the question is only about the phone and never stops the
        // conclusion.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT concluida FROM vistorias WHERE id = ?"), {kSaida}).toInt(), 1);
        QVERIFY(e.findChild<QLineEdit *>(QStringLiteral("vistoriador"))->isReadOnly());
        if (resposta == QLatin1String("Yes")) {
            // Waited for, because the notice comes only when the fetch has given up, which may be
            // after setChecked returned.
            QVERIFY(Interacao::esperar([&]() { return aviso.apareceu; }, 15000));
            QCOMPARE(aviso.titulo, QStringLiteral("Celular"));
            QVERIFY2(aviso.texto.endsWith(QStringLiteral("\n\nO link do celular continua aberto.")), qPrintable(aviso.texto));
            // The failed fetch must leave the session in place, so that fetching and closing can
            // be tried again later.
            QVERIFY(VistoriaCampo::sessaoDa(kSaida).existe);
        }
    }

    // Quem só vê os contratos não muda nada: os botões que alteram somem e a tabela fica travada
    void somenteLeitura()
    {
        QVERIFY(modeloPronto());
        // Signs in before the dialog is built, so that it opens with the limited access already in
        // force.
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("contratos"), 1));
        VistoriaDialog e(nullptr, kSaida);
        for (const QString &b : kTravaveis)
            QVERIFY2(bt(&e, b)->isHidden(), qPrintable(b));
        QVERIFY(!concluida(e)->isEnabled());
        QVERIFY(!(itens(e)->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(!itens(e)->cellWidget(0, 2)->isEnabled());
        // For a user who can edit, closing would store today's date in this inspection, as the
        // first test shows. Here the column must stay empty.
        e.reject();
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT data FROM vistorias WHERE id = ?"), {kSaida}).toString(), QString());
    }

    // O estado pior que na entrada fica em vermelho e vai ao resumo; o reparo grava e soma a cada mudança
    void estadoPiorEReparo()
    {
        QVERIFY(modeloPronto());
        VistoriaDialog e(nullptr, kSaida);
        // State is column 2 here because "Na entrada" takes column 1 in comparison mode.
        auto *estado = qobject_cast<QComboBox *>(itens(e)->cellWidget(0, 2));
        QVERIFY(estado);
        QCOMPARE(estado->currentText(), QStringLiteral("Bom"));
        QVERIFY(estado->styleSheet().isEmpty());
        // findData looks for the stored key ("regular"), not for the text on screen ("Regular").
        estado->setCurrentIndex(estado->findData(QStringLiteral("regular")));
        QCOMPARE(estadoNoBanco(1101), QStringLiteral("regular"));
        // The change makes the dialog replace the row's widgets, and not necessarily at once. The
        // old pointer is only compared, never used again; the next line fetches the new combo box.
        QVERIFY(Interacao::esperar([&]() { return itens(e)->cellWidget(0, 2) != estado; }));
        estado = qobject_cast<QComboBox *>(itens(e)->cellWidget(0, 2));
        QCOMPARE(estado->currentText(), QStringLiteral("Regular"));
        QCOMPARE(estado->styleSheet(), QStringLiteral("color: #d64545; font-weight: bold;"));
        // Bom became regular, so one item counts as worse, while the repairs are still zero.
        QCOMPARE(linhaResultado(e)->text(),
                 QStringLiteral("Comparada com a entrada: <span style='color:#d64545'><b>1 item(ns) pior(es)</b></span> ou "
                                "com reparo. Reparos: <b>R$ 0,00</b> (vão para o acerto da rescisão)."));
        // Melhor que na entrada não marca
        estado->setCurrentIndex(estado->findData(QStringLiteral("novo")));
        QVERIFY(Interacao::esperar([&]() { return itens(e)->cellWidget(0, 2) != estado; }));
        QVERIFY(qobject_cast<QComboBox *>(itens(e)->cellWidget(0, 2))->styleSheet().isEmpty());

        auto *reparo = qobject_cast<CampoValor *>(itens(e)->cellWidget(1, 4));
        QVERIFY(reparo);
        // The digits fill the field from the cents: 123450 reads as 1.234,50 and is stored as
        // 1234.5.
        Interacao::digitar(reparo, QStringLiteral("123450"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_reparo FROM vistoria_itens WHERE id = 1102")).toDouble(),
                 1234.5);
        // Unlike the state, a change of repair must keep the same widget, otherwise the field
        // would be swapped under the user's typing.
        QCOMPARE(itens(e)->cellWidget(1, 4), reparo);
        // No mention of worse items any more, because Piso was set to novo above; only the repair
        // of Teto is left to add up.
        QCOMPARE(linhaResultado(e)->text(),
                 QStringLiteral("Reparos desta saída: <b>R$ 1.234,50</b> (vão para o acerto da rescisão)."));
        // O texto da observação grava a linha inteira
        itens(e)->item(1, 3)->setText(QStringLiteral("manchado"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT observacao FROM vistoria_itens WHERE id = 1102")).toString(),
                 QStringLiteral("manchado"));
        // The observation saves the whole row, so the state that nobody touched must come out
        // unchanged.
        QCOMPARE(estadoNoBanco(1102), QStringLiteral("bom"));
    }

    // Uma gravação dos painéis que não acontece (um gatilho recusa, ou a linha sumiu em outro computador) avisa
    // e a tela mostra o que está gravado; antes, a mudança parecia gravada
    void gravacaoDosPaineisQueFalha_data()
    {
        // acao chooses what the user does, and gatilho is the SQL run just before it: either a
        // trigger that aborts the write or a DELETE that makes the row vanish. The notice must
        // begin with comeco and contain motivo.
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("comeco");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("observação recusada") << "observacao" << "CREATE TRIGGER recusa BEFORE UPDATE ON vistoria_itens BEGIN "
                                                                "SELECT RAISE(ABORT, 'disco cheio'); END"
                                             << "Não foi possível gravar o item:\n" << "disco cheio";
        // Item 1002 is Teto, the second row of Sala, the same one the action edits.
        QTest::newRow("item que sumiu") << "observacao" << "DELETE FROM vistoria_itens WHERE id = 1002"
                                        << "Não foi possível gravar o item:\n"
                                        << "O item não existe mais (foi tirado, talvez em outro computador da rede).";
        QTest::newRow("renomear recusado") << "renomear" << "CREATE TRIGGER recusa BEFORE UPDATE ON vistoria_comodos BEGIN "
                                                            "SELECT RAISE(ABORT, 'disco cheio'); END"
                                           << "Não foi possível renomear o cômodo:\n" << "disco cheio";
        // Room 101 is Sala, the one selected when the dialog opens.
        QTest::newRow("cômodo que sumiu") << "renomear" << "DELETE FROM vistoria_comodos WHERE id = 101"
                                          << "Não foi possível renomear o cômodo:\n"
                                          << "O cômodo não existe mais (foi tirado, talvez em outro computador da rede).";
        QTest::newRow("item novo recusado") << "novoItem" << "CREATE TRIGGER recusa BEFORE INSERT ON vistoria_itens BEGIN "
                                                             "SELECT RAISE(ABORT, 'disco cheio'); END"
                                            << "Não foi possível acrescentar o item:\n" << "disco cheio";
        QTest::newRow("tirar item recusado") << "tirarItem" << "CREATE TRIGGER recusa BEFORE DELETE ON vistoria_itens BEGIN "
                                                               "SELECT RAISE(ABORT, 'disco cheio'); END"
                                             << "Não foi possível tirar o item:\n" << "disco cheio";
        QTest::newRow("tirar cômodo recusado") << "tirarComodo" << "CREATE TRIGGER recusa BEFORE DELETE ON vistoria_comodos BEGIN "
                                                                   "SELECT RAISE(ABORT, 'disco cheio'); END"
                                               << "Não foi possível tirar o cômodo:\n" << "disco cheio";
        QTest::newRow("cômodo novo recusado") << "novoComodo" << "CREATE TRIGGER recusa BEFORE INSERT ON vistoria_comodos BEGIN "
                                                                 "SELECT RAISE(ABORT, 'disco cheio'); END"
                                              << "Não foi possível acrescentar o cômodo:\n" << "disco cheio";
    }
    void gravacaoDosPaineisQueFalha()
    {
        QFETCH(QString, acao);
        QFETCH(QString, gatilho);
        QFETCH(QString, comeco);
        QFETCH(QString, motivo);
        QVERIFY(modeloPronto());
        VistoriaDialog e(nullptr, kEntrada);
        e.show();
        QCOMPARE(e.nomeDoComodo(), QStringLiteral("Sala"));
        // Runs after the dialog has loaded, so the screen still shows a row that the database no
        // longer has or will refuse to change.
        QVERIFY(BancoTeste::exec(gatilho));
        CaixaLida aviso;
        if (acao == QLatin1String("tirarComodo"))
            // A pergunta antes de tirar; o aviso vem depois dela
            Interacao::quandoModal<QMessageBox>([&aviso](QMessageBox *pergunta) {
                // Scheduled from inside the question's handler, and before its "Yes" is clicked.
                // Set up earlier, it could be spent on the question, since both are message boxes.
                Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
                pergunta->button(QMessageBox::Yes)->click();
            });
        else
            Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        // Schedules the name for the next input box. It must be called before the click that opens
        // the box, and it copies nome because the handler runs later.
        auto nomeado = [](const QString &nome) {
            Interacao::quandoModal<QInputDialog>([nome](QInputDialog *d) {
                d->setTextValue(nome);
                d->accept();
            });
        };
        if (acao == QLatin1String("observacao")) {
            // In the entry the table has three columns, so Observação is column 2; in the exit it
            // is column 3.
            itens(e)->item(1, 2)->setText(QStringLiteral("trincado"));
        } else if (acao == QLatin1String("renomear")) {
            nomeado(QStringLiteral("Living"));
            Interacao::clicar(bt(&e, "Renomear"));
        } else if (acao == QLatin1String("novoItem")) {
            nomeado(QStringLiteral("Cortina"));
            Interacao::clicar(bt(&e, "+ Item"));
        } else if (acao == QLatin1String("novoComodo")) {
            nomeado(QStringLiteral("Varanda"));
            Interacao::clicar(bt(&e, "+ Cômodo"));
        } else if (acao == QLatin1String("tirarItem")) {
            // "Tirar o item" works on the current row, so Piso has to be made current first.
            itens(e)->setCurrentCell(0, 0);
            Interacao::clicar(bt(&e, "Tirar o item"));
        } else {
            Interacao::clicar(bt(&e, "Tirar"));
        }
        QVERIFY(Interacao::esperar([&]() { return aviso.apareceu; }, 10000));
        QVERIFY2(aviso.texto.startsWith(comeco), qPrintable(aviso.texto));
        QVERIFY2(aviso.texto.contains(motivo), qPrintable(aviso.texto));
        // O que a tela mostra é o que está no banco
        QTest::qWait(50);
        // Only the refused write is compared, because in the "item que sumiu" case there is no row
        // left to read.
        if (acao == QLatin1String("observacao") && motivo.contains(QStringLiteral("disco"))) {
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT observacao FROM vistoria_itens WHERE id = 1002")).toString(), QString());
            QCOMPARE(itens(e)->item(1, 2)->text(), QString());
        } else if (acao == QLatin1String("novoItem")) {
            // Cortina must not stay on the screen after its INSERT was refused.
            QCOMPARE(itens(e)->rowCount(), 2);
        } else if (acao == QLatin1String("tirarItem")) {
            QCOMPARE(itens(e)->rowCount(), 2);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens WHERE id_comodo = 101")), 2);
        } else if (acao == QLatin1String("tirarComodo")) {
            QCOMPARE(comodos(e)->count(), 2);
            // Taking out a room also takes its items, so a refusal at the room must leave both of
            // them in the database.
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens WHERE id_comodo = 101")), 2);
        } else if (acao == QLatin1String("novoComodo")) {
            QCOMPARE(comodos(e)->count(), 2);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos WHERE id_vistoria = ?"), {kEntrada}), 2);
        }
    }

    // Cômodos: o novo fica escolhido com os itens do tipo, o renomeado continua escolhido, tirar pergunta
    void comodosNovoRenomearTirar()
    {
        QVERIFY(modeloPronto());
        VistoriaDialog e(nullptr, kEntrada);
        Interacao::quandoModal<QInputDialog>([](QInputDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Novo cômodo"));
            // The spaces around the name are there to be trimmed; the next checks expect "Banheiro
            // social".
            d->setTextValue(QStringLiteral("  Banheiro social "));
            d->accept();
        });
        Interacao::clicar(bt(&e, "+ Cômodo"));
        QCOMPARE(comodos(e)->count(), 3);
        QCOMPARE(e.nomeDoComodo(), QStringLiteral("Banheiro social"));
        // The 13 rows are the items suggested for a bathroom, so a change to that list changes
        // this number.
        QCOMPARE(itens(e)->rowCount(), 13);

        Interacao::quandoModal<QInputDialog>([](QInputDialog *d) {
            QCOMPARE(d->textValue(), QStringLiteral("Banheiro social"));
            d->setTextValue(QStringLiteral("Lavabo"));
            d->accept();
        });
        Interacao::clicar(bt(&e, "Renomear"));
        QCOMPARE(e.nomeDoComodo(), QStringLiteral("Lavabo"));

        Interacao::clicar(bt(&e, "▲"));
        // Moved from row 2 to row 1, with the selection following the room and not staying on the
        // old row.
        QCOMPARE(comodos(e)->currentRow(), 1);
        QCOMPARE(e.nomeDoComodo(), QStringLiteral("Lavabo"));

        CaixaLida pergunta;
        Interacao::responderCaixa(QStringLiteral("Yes"), &pergunta);
        Interacao::clicar(bt(&e, "Tirar"));
        QCOMPARE(pergunta.titulo, QStringLiteral("Tirar"));
        QCOMPARE(pergunta.texto, QStringLiteral("Tirar o cômodo \"Lavabo\" da vistoria, com os itens e as fotos dele?"));
        QCOMPARE(comodos(e)->count(), 2);
        // The selected room was removed from row 1, and the selection falls on the room above it.
        QCOMPARE(comodos(e)->currentRow(), 0);
        QCOMPARE(e.nomeDoComodo(), QStringLiteral("Sala"));

        // Item novo e item tirado (sem perguntar)
        Interacao::quandoModal<QInputDialog>([](QInputDialog *d) {
            d->setTextValue(QStringLiteral("Cortina"));
            d->accept();
        });
        Interacao::clicar(bt(&e, "+ Item"));
        QCOMPARE(itens(e)->rowCount(), 3);
        // A new item goes to the end: after Piso and Teto, it takes row 2.
        QCOMPARE(itens(e)->item(2, 0)->text(), QStringLiteral("Cortina"));
        itens(e)->setCurrentCell(0, 0);
        Interacao::clicar(bt(&e, "Tirar o item"));
        QCOMPARE(itens(e)->rowCount(), 2);
        // With Piso gone, Teto moves up to row 0.
        QCOMPARE(itens(e)->item(0, 0)->text(), QStringLiteral("Teto"));
    }

    // Cinco arquivos, dois recusados: três entram, o cômodo mostra a contagem e uma caixa lista os dois
    void fotosComRecusasEContagem()
    {
        QVERIFY(modeloPronto());
        QTemporaryDir pasta;
        QFile texto(pasta.path() + QStringLiteral("/nota.jpg"));
        QVERIFY(texto.open(QIODevice::WriteOnly));
        // Named .jpg but holding plain text, so the refusal must come from the contents and not
        // from the extension.
        texto.write("isto não é uma foto");
        texto.close();
        const QString a = foto(pasta.path(), QStringLiteral("a.jpg"), 1);
        // The path a appears twice: the first one enters and the last one is refused as a repeat.
        // With the text file that makes two refusals out of five.
        const QStringList arquivos = {a, foto(pasta.path(), QStringLiteral("b.jpg"), 2), texto.fileName(),
                                      foto(pasta.path(), QStringLiteral("c.jpg"), 3), a};
        VistoriaDialog e(nullptr, kEntrada);
        // Put into Cozinha without going through the dialog, to see that its count appears too
        // when the list is refreshed.
        QVERIFY(!Vistorias::acrescentarFoto(kEntrada, 102, foto(pasta.path(), QStringLiteral("z.jpg"), 9)).isEmpty());
        CaixaLida aviso;
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        // The files go to the selected room, which is Sala because the dialog has just opened.
        e.porArquivosDeFoto(arquivos);
        QCOMPARE(aviso.titulo, QStringLiteral("Fotos"));
        const QStringList linhas = aviso.texto.split(QLatin1Char('\n'));
        // One heading and one line per refused file, all in a single box; a box for each file
        // would fail here.
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas.at(0), QStringLiteral("Não entraram:"));
        // Only the beginning is compared, because what follows in brackets is the reason, which
        // may vary.
        QVERIFY2(linhas.at(1).startsWith(QStringLiteral("nota.jpg: Não consegui abrir a imagem (")), qPrintable(linhas.at(1)));
        QCOMPARE(linhas.at(2), QStringLiteral("a.jpg: Esta foto já está na vistoria."));
        QCOMPARE(comodos(e)->item(0)->text(), QStringLiteral("Sala  📷 3"));
        QCOMPARE(comodos(e)->item(1)->text(), QStringLiteral("Cozinha  📷 1"));
        QCOMPARE(fotos(e)->count(), 3);
        QVERIFY(!fotos(e)->item(0)->icon().isNull());

        // Dois cliques abrem a grande
        const QString primeira = fotos(e)->item(0)->data(Qt::UserRole).toString();
        // The signal is emitted directly, so no real mouse clicks on a visible list are needed.
        emit fotos(e)->itemDoubleClicked(fotos(e)->item(0));
        QCOMPARE(visualizador.abertos,
                 QList<QUrl>{QUrl::fromLocalFile(Vistorias::arquivoFoto(kEntrada, primeira, true))});

        // Tirar a foto pergunta; com "Yes" a contagem cai
        fotos(e)->item(0)->setSelected(true);
        CaixaLida pergunta;
        Interacao::responderCaixa(QStringLiteral("Yes"), &pergunta);
        Interacao::clicar(bt(&e, "Tirar a foto"));
        QCOMPARE(pergunta.texto, QStringLiteral("Tirar a foto da vistoria?"));
        QCOMPARE(comodos(e)->item(0)->text(), QStringLiteral("Sala  📷 2"));
        QCOMPARE(fotos(e)->count(), 2);
        // Taking the photo out must also delete its large file from the disk, not only its line in
        // the list.
        QVERIFY(!QFile::exists(Vistorias::arquivoFoto(kEntrada, primeira, true)));
    }

    // O laudo sai com o que acabou de ser digitado: o cabeçalho grava antes; sem a assinatura
    // configurada, "Assinar o laudo..." avisa e gera o laudo para assinar no papel
    void laudoGravaOCabecalhoAntes()
    {
        QVERIFY(modeloPronto());
        VistoriaDialog e(nullptr, kEntrada);
        Interacao::substituir(e.findChild<QLineEdit *>(QStringLiteral("vistoriador")), QStringLiteral("Ana Lima"));
        Interacao::clicar(bt(&e, "Laudo (PDF)"));
        // Nobody saved or closed the dialog: asking for the report is what stored the new name.
        QCOMPARE(Vistorias::carregar(kEntrada).vistoriador, QStringLiteral("Ana Lima"));
        const int laudos = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos"));
        QCOMPARE(laudos, 1);
        // The 3 in the name is kContrato. The rest of the name isn't compared.
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT nome_arquivo FROM documentos_emitidos")).toString()
                    .startsWith(QStringLiteral("Vistoria de entrada - contrato 3 - ")));

        Interacao::substituir(e.findChild<QLineEdit *>(QStringLiteral("acompanhante")), QStringLiteral("Bia"));
        CaixaLida aviso;
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        Interacao::clicar(bt(&e, "Assinar o laudo..."));
        QCOMPARE(aviso.titulo, QStringLiteral("Assinar o laudo"));
        QVERIFY(aviso.texto.startsWith(QStringLiteral("A assinatura digital ainda não está configurada")));
        // This path must store the header first as well, even though the signing itself can't go
        // ahead.
        QCOMPARE(Vistorias::carregar(kEntrada).acompanhante, QStringLiteral("Bia"));
        // One from "Laudo (PDF)" and one from this click: the notice doesn't stop the report from
        // being generated.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 2);
    }

    // Com a chave da assinatura neste computador, o laudo guardado vai direto ao envio para assinar
    void assinarComAssinaturaConfigurada()
    {
        QVERIFY(modeloPronto());
        Assinatura::salvarToken(QStringLiteral("chave-de-teste"));
        VistoriaDialog e(nullptr, kEntrada);
        bool enviou = false;
        Interacao::quandoModal(QStringLiteral("Enviar para assinar"), [&](QWidget *w) {
            enviou = true;
            // Rejected, so the test ends at the sending window and nothing is sent.
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt(&e, "Assinar o laudo..."));
        // Cleared before the checks, because a failing QVERIFY leaves the function and later tests
        // would find a signature configured.
        Assinatura::salvarToken(QString());
        QVERIFY(enviou);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato'")), 1);
    }

    // A linha da aprovação do laudo comparativo, pela situação do último pedido
    void aprovacao_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("dica");
        // The text comes from the row inserted in aprovacao, with 1 signed out of 2: 2 - 1 = 1
        // still missing.
        QTest::newRow("aguardando") << "aguardando" << "<span style='color:#b08900'>⏳ Aprovação: falta(m) 1 de 2</span>"
                                    << "";
        QTest::newRow("assinado") << "assinado" << "<span style='color:#2f9e44'>✅ Laudo comparativo aprovado</span>" << "";
        QTest::newRow("recusado") << "recusado" << "<span style='color:#d64545'>❌ Laudo comparativo contestado</span>"
                                  << "Alguém recusou assinar o laudo comparativo. O motivo está na Autentique (e no "
                                     "e-mail dela).";
        // A request that ended in error shows nothing, neither text nor tooltip.
        QTest::newRow("erro") << "erro" << "" << "";
    }
    void aprovacao()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, texto);
        QFETCH(QString, dica);
        QVERIFY(modeloPronto());
        // 77 is what ties the two rows together: the inspection's comparison report and the
        // document of the signature request.
        BancoTeste::exec(QStringLiteral("UPDATE vistorias SET id_doc_comparativo = 77 WHERE id = ?"), {kSaida});
        BancoTeste::exec(QStringLiteral("INSERT INTO assinaturas (id, id_documento, situacao, assinados, total) "
                                        "VALUES (1, 77, ?, 1, 2)"),
                         {situacao});
        VistoriaDialog e(nullptr, kSaida);
        auto *rotulo = e.findChild<QLabel *>(QStringLiteral("aprovacao"));
        QCOMPARE(rotulo->text(), texto);
        QCOMPARE(rotulo->toolTip(), dica);
        // A entrada nunca mostra a linha
        VistoriaDialog entrada(nullptr, kEntrada);
        // The entry has no comparison report of its own, so its label must stay empty even while
        // the exit compared with it has a request.
        QCOMPARE(entrada.findChild<QLabel *>(QStringLiteral("aprovacao"))->text(), QString());
    }
};

// Creates the application object that the widgets need and runs the slots. The .moc below covers
// both Q_OBJECT classes declared in this .cpp.
QTEST_MAIN(TstVistoriaDialog)
#include "tst_vistoriadialog.moc"

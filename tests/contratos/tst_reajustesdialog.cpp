/*
 * Drives the monthly rent adjustment dialog as a user would and checks what the screen shows
 * against what ends up in the database. Before a test runs, a fresh test database and a fake web
 * API are created, and the API's address is saved in the settings so the dialog's searches go
 * there. The tests insert contracts, register canned answers for the index series, open the
 * dialog, and then click, type and answer message boxes. Expected texts are built from the same
 * month and period helpers that produce the fake data, so they hold whatever day the tests run.
 * Contracts, routes and logins have to be in place before the action that reads them.
 */
#include "banco/CfgApp.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "condominio/BotaoSeta.h"
#include "contratos/Reajustes.h"
#include "contratos/ReajustesDialog.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "usuarios/Usuarios.h"
#include "FakeWebApi.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <memory>

using Interacao::CaixaLida;

namespace {

// Read once at program start, so the tests share one date. It must stay above esteMes, which is
// computed from it: objects in the same file are initialized in the order they are written.
const QDate hoje = QDate::currentDate();
// The first day of the current month. Starting from day 1 keeps addMonths() from shortening a
// date, as it would from the 31st to a 30-day month.
const QDate esteMes(hoje.year(), hoje.month(), 1);

// Um contrato que faz aniversário no mês dado (começou dois anos antes, no dia 1º)
void contrato(int id, const QDate &mes, const QString &indice, double valor, const QString &identificacao)
{
    // The property and its contract share the same id, so a test can use one number for both. The
    // property goes in first because the contract row refers to it through id_imovel.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (?, ?)"), {id, identificacao});
    // mes_reajuste stays at 0, so the anniversary month has to come from inicio. For mes =
    // 2025-03-01 the contract starts on 2023-03-01.
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, mes_reajuste, indice_reajuste, "
                                    "valor_aluguel, situacao) VALUES (?, ?, ?, 0, ?, ?, 'ativo')"),
                     {id, id, mes.addYears(-2).toString(QStringLiteral("yyyy-MM-dd")), indice, valor});
}

// Os doze meses publicados até o mês anterior ao do reajuste
QByteArray doze(const QDate &mes, double valor, int quantos = 12)
{
    // With quantos below 12 the oldest months are the ones left out. For March 2025, 12 values run
    // from 01/03/2024 to 01/02/2025; with 11 the loop starts at i = 1 and the first date is
    // 01/04/2024.
    QJsonArray a;
    // QString::number ignores the default locale, so the value goes out as "0.50" with a point
    // even though the tests run in Brazilian Portuguese.
    for (int i = 12 - quantos; i < 12; ++i)
        a.append(QJsonObject{{QStringLiteral("data"), mes.addMonths(i - 12).toString(QStringLiteral("dd/MM/yyyy"))},
                             {QStringLiteral("valor"), QString::number(valor, 'f', 2)}});
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// The period text expected for a full twelve-month accumulation: for March 2025 it gives "03/2024
// a 02/2025", the same first and last months that doze() generates.
QString periodoDe(const QDate &mes)
{
    return mes.addMonths(-12).toString(QStringLiteral("MM/yyyy")) + QStringLiteral(" a ")
           + mes.addMonths(-1).toString(QStringLiteral("MM/yyyy"));
}

// Finds a child widget by object name, or ends the run naming what was missing. qFatal is used
// because QVERIFY does a bare return, which does not compile in a function that returns a value;
// the result can therefore be used without a null check.
template <class T>
T *achar(QWidget *raiz, const QString &nome)
{
    T *w = raiz->findChild<T *>(nome);
    if (!w)
        qFatal("sem %s", qPrintable(nome));
    return w;
}

// The checkbox is a widget placed in column 0, not a checkable item, hence cellWidget(). Ask for
// it again after the list is reloaded instead of keeping the pointer, since the table may have
// other widgets by then.
QCheckBox *marca(QTableWidget *t, int linha) { return qobject_cast<QCheckBox *>(t->cellWidget(linha, 0)); }

// Looks a button up by its caption and ends the run if there is none. For the apply button the
// caption carries the number of marked contracts, so asking for "Aplicar os 3 marcados" also
// checks the count.
QPushButton *botao(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

} // namespace

// A tela dos reajustes do mês dirigida como o usuário: setas do mês, busca no Banco Central (falso),
// marcas, percentuais digitados e a aplicação só dos marcados.
class TstReajustesDialog : public QObject
{
    Q_OBJECT

private:
    // Both are replaced for each test, so rows, settings and recorded requests do not pass from
    // one to the next.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<FakeWebApi> bc;

    // Searches by type alone, so it counts on the dialog having a single table; a second one would
    // make the result depend on the order of the children.
    QTableWidget *tabela(QWidget *d) { return d->findChild<QTableWidget *>(); }
    // Returns the label's raw text, markup included. That is why the expected strings below
    // contain the span and br tags, and why escaping can be checked here.
    QString situacao(QWidget *d) { return achar<QLabel>(d, QStringLiteral("rotuloSituacao"))->text(); }
    // The spin boxes are named after the index code, as in percentual_IGP-M, so a change to the
    // codes or to the prefix breaks this lookup.
    QDoubleSpinBox *campo(QWidget *d, const QString &codigo)
    {
        return achar<QDoubleSpinBox>(d, QStringLiteral("percentual_") + codigo);
    }
    // Registers the answer for one series. The lambda copies status, body and delay because it
    // runs later, when the request arrives and these arguments no longer exist. The request itself
    // is ignored, so the same body is served whatever dates are asked for.
    void servir(int serie, int status, const QByteArray &corpo, int atrasoMs = 0)
    {
        bc->rota("GET", QStringLiteral("/dados/serie/bcdata.sgs.%1/dados").arg(serie), [=](const FakeWebApi::Pedido &) {
            FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(status, corpo, "application/json");
            r.atrasoMs = atrasoMs;
            return r;
        });
    }

private Q_SLOTS:
    // Must run before any widget is created: spin boxes take the default locale, and typing "4,5"
    // is read as 4.5 only where the comma is the decimal separator.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // The server's address is known only once it is listening, so it is saved last, and still
    // before the test opens its dialog. If a check fails here, Qt Test does not run the test
    // function.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        bc = std::make_unique<FakeWebApi>();
        QVERIFY(bc->ouvindo());
        QVERIFY(CfgApp::salvar(QString::fromLatin1(Reajustes::kChaveEndereco), bc->endereco()));
    }
    // Runs after failed tests too. The logout matters for aplicarSemNivel(), whose restricted user
    // would otherwise still be logged in for the next test, where applying must be allowed.
    void cleanup()
    {
        Usuarios::sair();
        bc.reset();
        banco.reset();
    }

    void textos()
    {
        // Day 9 shows that only month and year count in the text.
        QCOMPARE(ReajustesDialog::textoDoMes(QDate(2025, 3, 9)), QStringLiteral("março de 2025"));
        QCOMPARE(ReajustesDialog::textoDoMes(QDate(2024, 12, 1)), QStringLiteral("dezembro de 2024"));
        QCOMPARE(ReajustesDialog::textoEmReais(1567.5), QStringLiteral("R$ 1.567,50"));
        QCOMPARE(ReajustesDialog::textoEmReais(0), QStringLiteral("R$ 0,00"));
    }

    void botaoSeta()
    {
        BotaoSeta esquerda(nullptr, BotaoSeta::Esquerda);
        BotaoSeta direita(nullptr, BotaoSeta::Direita);
        QCOMPARE(esquerda.width(), 36);
        QVERIFY(esquerda.text().isEmpty());
        // O triângulo na cor do texto: do lado da ponta há tinta só no meio da altura
        for (BotaoSeta *b : {&esquerda, &direita}) {
            // Fixes the size, so the pixel positions below are known: 36 wide and 30 high, with
            // the middle row at 15.
            b->resize(36, 30);
            // A pure red text color cannot be confused with the button's background or border, and
            // it proves that the arrow follows the palette instead of a fixed color.
            QPalette pal = b->palette();
            pal.setColor(QPalette::ButtonText, Qt::red);
            b->setPalette(pal);
            const QImage img = b->grab().toImage();
            // The limits leave room for slightly blended edge pixels instead of asking for exact
            // red.
            auto vermelho = [&img](int x, int y) {
                const QColor c = img.pixelColor(x, y);
                return c.red() > 200 && c.green() < 80 && c.blue() < 80;
            };
            const int meio = 15;
            // The two columns mirror each other across the 36 pixels: 15 for the right arrow and
            // 36 - 15 = 21 for the left one. There the triangle is tall enough to be red three
            // pixels above and below the middle, while columns 3 and 33 must stay unpainted in
            // both directions.
            const int base = b->direcao() == BotaoSeta::Direita ? 15 : 21; // perto do lado largo
            QVERIFY(vermelho(base, meio));
            QVERIFY(vermelho(base, meio - 3));
            QVERIFY(vermelho(base, meio + 3));
            QVERIFY(!vermelho(3, meio));
            QVERIFY(!vermelho(33, meio));
        }
    }

    // Walks two months forward and back with one contract in each of the first two months, which
    // covers the list, the month label, the typed percentage, the empty month and the apply button
    // along the way.
    void setasDoMes()
    {
        contrato(1, esteMes, QStringLiteral("IGP-M"), 1000, QStringLiteral("Casa deste mês"));
        contrato(2, esteMes.addMonths(1), QStringLiteral("IPCA"), 2000, QStringLiteral("Casa do mês que vem"));
        ReajustesDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Reajustes do mês"));
        QLabel *rotulo = achar<QLabel>(&d, QStringLiteral("rotuloMes"));
        QCOMPARE(rotulo->text(), ReajustesDialog::textoDoMes(esteMes));
        QCOMPARE(tabela(&d)->rowCount(), 1);
        QCOMPARE(tabela(&d)->item(0, 1)->text(), QStringLiteral("Casa deste mês"));
        QCOMPARE(tabela(&d)->item(0, 4)->text(), QStringLiteral("R$ 1.000,00"));

        // No contract of the month on screen uses the IPCA; the value has to wait in its field
        // until the next month brings one that does.
        campo(&d, QStringLiteral("IPCA"))->setValue(3.25);
        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesSeguinte")));
        QCOMPARE(rotulo->text(), ReajustesDialog::textoDoMes(esteMes.addMonths(1)));
        QCOMPARE(tabela(&d)->rowCount(), 1);
        QCOMPARE(tabela(&d)->item(0, 1)->text(), QStringLiteral("Casa do mês que vem"));
        // O percentual digitado fica ao trocar de mês
        QCOMPARE(tabela(&d)->item(0, 5)->text(), QStringLiteral("3,2500 %"));
        // 2000 × 1.0325 = 2065, computed from the percentage typed before the month changed.
        QCOMPARE(tabela(&d)->item(0, 6)->text(), QStringLiteral("R$ 2.065,00"));

        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesSeguinte")));
        QCOMPARE(tabela(&d)->rowCount(), 0);
        QCOMPARE(situacao(&d), QStringLiteral("Nenhum contrato faz aniversário em %1 (ou já foi reajustado).")
                                   .arg(ReajustesDialog::textoDoMes(esteMes.addMonths(2))));
        // The pointer is kept and checked again after returning to the first month, so the dialog
        // has to update this same button instead of creating another.
        QPushButton *aplicar = botao(&d, QStringLiteral("Aplicar os 0 marcados"));
        QVERIFY(!aplicar->isEnabled());

        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesAnterior")));
        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesAnterior")));
        QCOMPARE(rotulo->text(), ReajustesDialog::textoDoMes(esteMes));
        QCOMPARE(tabela(&d)->item(0, 1)->text(), QStringLiteral("Casa deste mês"));
        // The IGP-M is still at 0 here and the button is enabled all the same: it depends on the
        // number of marked contracts, and a missing percentage is dealt with at the click.
        QVERIFY(aplicar->isEnabled());
        QCOMPARE(aplicar->text(), QStringLiteral("Aplicar o marcado"));
    }

    // A search with two good answers and one incomplete one, followed by what makes the dialog
    // forget where a percentage came from: typing over it or changing the month.
    void buscaPreencheOsTresCampos()
    {
        contrato(1, esteMes, QStringLiteral("IGP-M"), 1500, QStringLiteral("Apto 1"));
        contrato(2, esteMes, QStringLiteral("IPCA"), 1000, QStringLiteral("Apto 2"));
        servir(189, 200, doze(esteMes, 0.5));
        servir(433, 200, doze(esteMes, 0.4));
        servir(188, 200, doze(esteMes, 0.3, 11)); // falta um mês
        ReajustesDialog d;
        // A value set beforehand, so that a failed INPC search can be told apart from one that
        // clears the field or writes 0.
        campo(&d, QStringLiteral("INPC"))->setValue(1.25);

        QPushButton *buscar = botao(&d, QStringLiteral("Buscar no Banco Central"));
        Interacao::clicar(buscar);
        // The button is disabled during the search and enabled again at its end, which is the
        // signal the tests wait for.
        QVERIFY(!buscar->isEnabled());
        QCOMPARE(situacao(&d), QStringLiteral("⏳ Buscando no Banco Central..."));
        QVERIFY(Interacao::esperar([buscar]() { return buscar->isEnabled(); }));

        // Twelve months of 0.5% compound: 1.005 to the 12th power is 1.061678, so 6.1678 with four
        // decimals and not 12 × 0.5 = 6. The IPCA's 0.4% gives 4.9070 in the same way.
        QCOMPARE(campo(&d, QStringLiteral("IGP-M"))->value(), 6.1678);
        QCOMPARE(campo(&d, QStringLiteral("IPCA"))->value(), 4.907);
        QCOMPARE(campo(&d, QStringLiteral("INPC"))->value(), 1.25); // o que falhou fica como estava
        QCOMPARE(tabela(&d)->item(0, 5)->text(), QStringLiteral("6,1678 %"));
        // 1500 × 1.061678 = 1592.517, shown rounded to cents.
        QCOMPARE(tabela(&d)->item(0, 6)->text(), QStringLiteral("R$ 1.592,52"));
        QCOMPARE(tabela(&d)->item(1, 6)->text(), QStringLiteral("R$ 1.049,07"));
        const QString periodo = periodoDe(esteMes);
        const QString limite = esteMes.addMonths(-1).toString(QStringLiteral("MM/yyyy"));
        // This arg() overload takes both texts at once and fills the two %1 places with the same
        // period, since both indexes cover the same twelve months.
        QCOMPARE(situacao(&d), QStringLiteral("Do Banco Central (acumulado de IGP-M: %1 · IPCA: %1).<br>"
                                              "<span style='color:#d64545'>INPC: O Banco Central ainda não tem 12 meses "
                                              "do INPC até %2.</span>")
                                   .arg(periodo, limite));
        QCOMPARE(bc->pedidos().size(), 3);

        // Digitar no IPCA tira o IPCA do período do Banco Central
        campo(&d, QStringLiteral("IPCA"))->selectAll();
        // Typed after selectAll(), so the 5 replaces the old number instead of being inserted into
        // it.
        QTest::keyClicks(campo(&d, QStringLiteral("IPCA")), QStringLiteral("5"));
        QCOMPARE(campo(&d, QStringLiteral("IPCA"))->value(), 5.0);
        // The typed IPCA leaves the period list, and the INPC error line from the search
        // disappears as well.
        QCOMPARE(situacao(&d), QStringLiteral("Do Banco Central (acumulado de IGP-M: %1).").arg(periodo));
        // Trocar de mês esquece os períodos e guarda os valores
        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesSeguinte")));
        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesAnterior")));
        QVERIFY(!situacao(&d).contains(QStringLiteral("Banco Central")));
        QCOMPARE(campo(&d, QStringLiteral("IGP-M"))->value(), 6.1678);
    }

    // Erro HTTP e sem resposta: a linha em vermelho com o índice e o texto escapado; nada gravado
    void buscaComFalhas()
    {
        // Its index is the one that will fail, so the field stays at 0 and the warning about a
        // missing percentage has to appear together with the search errors.
        contrato(1, esteMes, QStringLiteral("IGP-M"), 1500, QStringLiteral("Apto 1"));
        servir(189, 500, QByteArray("{}"));
        // A successful status whose body is an object instead of a list of months. The dialog
        // reports it as twelve months not being available yet, unlike the HTTP error above, which
        // is reported as no answer.
        servir(433, 200, QByteArray(R"({"erro":"Value(s) not found"})"));
        servir(188, 200, doze(esteMes, 0.5));
        ReajustesDialog d;
        QPushButton *buscar = botao(&d, QStringLiteral("Buscar no Banco Central"));
        Interacao::clicar(buscar);
        QVERIFY(Interacao::esperar([buscar]() { return buscar->isEnabled(); }));
        const QString s = situacao(&d);
        const QString limite = esteMes.addMonths(-1).toString(QStringLiteral("MM/yyyy"));
        // O contrato marcado com o IGP-M em 0 ainda traz o aviso, antes do período e dos erros
        QVERIFY2(s.startsWith(QStringLiteral("<span style='color:#b08900'>Falta o percentual de algum índice marcado (está em 0).</span>"
                                             "<br>Do Banco Central (acumulado de INPC: %1).<br><span style='color:#d64545'>")
                                  .arg(periodoDe(esteMes))),
                 qPrintable(s));
        QVERIFY2(s.contains(QStringLiteral("IGP-M: Sem resposta do Banco Central (")), qPrintable(s));
        // O endereço do pedido no texto do erro traz "&": aparece escapado, não como marcação
        QVERIFY2(s.contains(QStringLiteral("&amp;")) && !s.contains(QStringLiteral("&dataFinal")), qPrintable(s));
        QVERIFY2(s.contains(QStringLiteral("IPCA: O Banco Central ainda não tem 12 meses do IPCA até %1.").arg(limite)),
                 qPrintable(s));
        QCOMPARE(campo(&d, QStringLiteral("IGP-M"))->value(), 0.0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 1").toDouble(), 1500.0);
    }

    // Recalculation touches only the rows of the index that changed, and the marks decide both the
    // button's caption and the missing percentage warning.
    void marcasERecalculo()
    {
        contrato(1, esteMes, QStringLiteral("IGP-M"), 1500, QStringLiteral("Apto 1"));
        contrato(2, esteMes, QStringLiteral("IVAR"), 1000, QStringLiteral("Apto 2"));
        contrato(3, esteMes, QStringLiteral("IGP-M"), 800, QStringLiteral("Apto 3"));
        ReajustesDialog d;
        QTableWidget *t = tabela(&d);
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->columnCount(), 7);
        // Contracts come up already marked when the dialog opens, so all three count here.
        QPushButton *aplicar = botao(&d, QStringLiteral("Aplicar os 3 marcados"));
        const QString aviso = QStringLiteral("<span style='color:#b08900'>Falta o percentual de algum índice marcado (está em 0).</span>");
        QCOMPARE(situacao(&d), aviso);

        campo(&d, QStringLiteral("IGP-M"))->selectAll();
        QTest::keyClicks(campo(&d, QStringLiteral("IGP-M")), QStringLiteral("4,5"));
        QCOMPARE(campo(&d, QStringLiteral("IGP-M"))->value(), 4.5);
        QCOMPARE(t->item(0, 5)->text(), QStringLiteral("4,5000 %"));
        // 1500 × 1.045 = 1567.50; row 2 has the same index and becomes 800 × 1.045 = 836. The IVAR
        // row between them keeps its rent.
        QCOMPARE(t->item(0, 6)->text(), QStringLiteral("R$ 1.567,50"));
        QCOMPARE(t->item(0, 6)->font().weight(), QFont::Bold);
        QCOMPARE(t->item(2, 6)->text(), QStringLiteral("R$ 836,00"));
        QCOMPARE(t->item(1, 5)->text(), QStringLiteral("0,0000 %"));
        QCOMPARE(t->item(1, 6)->text(), QStringLiteral("R$ 1.000,00"));
        QCOMPARE(situacao(&d), aviso); // o IVAR marcado está em 0

        Interacao::clicar(marca(t, 1));
        QVERIFY(!marca(t, 1)->isChecked());
        // The only index still at 0 belongs to a row that is no longer marked, so the warning goes
        // away although the percentage is still missing.
        QCOMPARE(situacao(&d), QString());
        QCOMPARE(aplicar->text(), QStringLiteral("Aplicar os 2 marcados"));
        Interacao::clicar(marca(t, 0));
        QCOMPARE(aplicar->text(), QStringLiteral("Aplicar o marcado"));
        QVERIFY(aplicar->isEnabled());
        Interacao::clicar(marca(t, 2));
        QCOMPARE(aplicar->text(), QStringLiteral("Aplicar os 0 marcados"));
        QVERIFY(!aplicar->isEnabled());
        // All three are unmarked at this point, so one click on each marks them again.
        for (int i = 0; i < 3; ++i)
            Interacao::clicar(marca(t, i));
        QCOMPARE(aplicar->text(), QStringLiteral("Aplicar os 3 marcados"));
    }

    void aplicaSoOsMarcados()
    {
        contrato(1, esteMes, QStringLiteral("IGP-M"), 1500, QStringLiteral("Apto 1"));
        contrato(2, esteMes, QStringLiteral("IVAR"), 1000, QStringLiteral("Apto 2"));
        contrato(3, esteMes, QStringLiteral("IGP-M"), 800, QStringLiteral("Apto 3"));
        servir(189, 200, doze(esteMes, 0.5));
        servir(433, 200, doze(esteMes, 0.5));
        servir(188, 200, doze(esteMes, 0.5));
        ReajustesDialog d;
        QPushButton *buscar = botao(&d, QStringLiteral("Buscar no Banco Central"));
        Interacao::clicar(buscar);
        QVERIFY(Interacao::esperar([buscar]() { return buscar->isEnabled(); }));
        // The search does not fill the IVAR, so it is set by hand. The negative value shows that a
        // rent can go down: 1000 × 0.988 = 988.
        campo(&d, QStringLiteral("IVAR"))->setValue(-1.2);
        QTableWidget *t = tabela(&d);
        Interacao::clicar(marca(t, 2));

        // "Não" não muda nada
        CaixaLida lida;
        // The answer has to be arranged before the click, because the modal box holds the click
        // until someone replies.
        Interacao::responderCaixa(QStringLiteral("No"), &lida);
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar os 2 marcados")));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Aplicar os reajustes"));
        QCOMPARE(lida.texto, QStringLiteral("Reajustar estes 2 contratos?\n\n"
                                            "Apto 1: R$ 1.500,00 → R$ 1.592,52 (IGP-M 6,1678%)\n"
                                            "Apto 2: R$ 1.000,00 → R$ 988,00 (IVAR -1,2000%)\n\n"
                                            "O novo aluguel vale a partir do próximo \"Gerar o mês\" (o que já foi lançado não muda)."));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
        // After a "No" the list stays complete as well, including the unmarked contract.
        QCOMPARE(t->rowCount(), 3);

        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar os 2 marcados")));
        QCOMPARE(situacao(&d), QStringLiteral("✅ 2 contratos reajustados. Para avisar o inquilino: Contratos → Documento... → "
                                              "\"Comunicado de reajuste do aluguel\"."));
        // Só o desmarcado continua na lista, marcado de novo
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Apto 3"));
        QVERIFY(marca(t, 0)->isChecked());

        const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
        // The inner ORDER BY fixes the order in which rows are joined. Contract 3 must show an
        // empty ultimo_reajuste, not NULL: NULL would make its whole text NULL and group_concat
        // would leave the row out.
        QCOMPARE(BancoTeste::valor("SELECT group_concat(id || ':' || CAST(valor_aluguel AS TEXT) || ':' || ultimo_reajuste, ' ') "
                                   "FROM (SELECT * FROM contratos ORDER BY id)")
                     .toString(),
                 QStringLiteral("1:1592.52:%1 2:988:%1 3:800:").arg(dia));
        // The IVAR row has an empty period between the two colons because its percentage was
        // typed, while the IGP-M row keeps the twelve months found by the search.
        QCOMPARE(BancoTeste::valor("SELECT group_concat(id_contrato || ':' || indice || ':' || periodo || ':' || data, ' ') "
                                   "FROM (SELECT * FROM contrato_reajustes ORDER BY id_contrato)")
                     .toString(),
                 QStringLiteral("1:IGP-M:%1:%2 2:IVAR::%2").arg(periodoDe(esteMes), dia));
    }

    // Muitos contratos no mês: a confirmação cabe na tela, com a lista rolando e os botões à vista, e traz todos
    void confirmacaoDeMuitosCabeNaTela()
    {
        // Rents run from 1001 to 1080, so each line of the confirmation is different and the last
        // one can be recognized: 1080 × 1.045 = 1128.60.
        for (int i = 1; i <= 80; ++i)
            contrato(i, esteMes, QStringLiteral("IGP-M"), 1000 + i, QStringLiteral("Apartamento número %1").arg(i));
        ReajustesDialog d;
        campo(&d, QStringLiteral("IGP-M"))->setValue(4.5);
        bool viu = false;
        QString titulo, texto;
        QRect tela, caixaNaTela;
        QList<QRect> botoes;
        // Runs while the box is open and only collects values. The checks come after the click
        // returns, since a failed QVERIFY in here would leave just the lambda, with the box still
        // open. The variables captured by reference outlive it.
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
            viu = true;
            titulo = caixa->windowTitle();
            texto = caixa->text();
            tela = caixa->screen()->availableGeometry();
            caixaNaTela = caixa->frameGeometry();
            // Positions are converted to screen coordinates to compare them with the available
            // area; a hidden button is recorded as a null rectangle so that the check below
            // rejects it.
            for (QAbstractButton *b : caixa->buttons())
                botoes << (b->isVisible() ? QRect(b->mapToGlobal(QPoint(0, 0)), b->size()) : QRect());
            caixa->button(QMessageBox::No)->click();
        });
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar os 80 marcados")));
        QVERIFY(viu);
        QCOMPARE(titulo, QStringLiteral("Aplicar os reajustes"));
        QVERIFY(texto.startsWith(QStringLiteral("Reajustar estes 80 contratos?\n\n")));
        QVERIFY(texto.contains(QStringLiteral("Apartamento número 80: R$ 1.080,00 → R$ 1.128,60 (IGP-M 4,5000%)")));
        QVERIFY2(caixaNaTela.height() <= tela.height(), qPrintable(QStringLiteral("%1 > %2").arg(caixaNaTela.height()).arg(tela.height())));
        QCOMPARE(botoes.size(), 2);
        for (const QRect &r : std::as_const(botoes))
            QVERIFY2(!r.isNull() && tela.contains(r), "um botão fora da tela");
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
    }

    // Aplicar 0% a um índice que ficou sem percentual é recusado antes de perguntar, com a razão; desmarcados
    // os contratos desse índice, o resto se aplica
    void zeroPorCentoERecusado()
    {
        contrato(1, esteMes, QStringLiteral("IGP-M"), 1500, QStringLiteral("Apto 1"));
        contrato(2, esteMes, QStringLiteral("IVAR"), 1000, QStringLiteral("Apto 2"));
        contrato(3, esteMes, QStringLiteral("IVAR"), 900, QStringLiteral("Apto 3"));
        ReajustesDialog d;
        campo(&d, QStringLiteral("IGP-M"))->setValue(4.5);
        CaixaLida lida;
        // Prepared for a box that should not appear. If the dialog did ask, the question would be
        // answered and recorded in lida instead of blocking the test.
        Interacao::responderCaixaSeAparecer(QStringLiteral("Yes"), &lida, 1500);
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar os 3 marcados")));
        QVERIFY(!lida.apareceu);
        const QString s = situacao(&d);
        QVERIFY2(s.contains(QStringLiteral("Falta o percentual do IVAR")), qPrintable(s));
        QVERIFY2(s.contains(QStringLiteral("Apto 2")) && s.contains(QStringLiteral("Apto 3")), qPrintable(s));
        // The refusal covers the whole batch: Apto 1 had a valid 4.5% and was not adjusted either.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 2").toDouble(), 1000.0);

        QTableWidget *t = tabela(&d);
        // After the refusal the rows and their marks are as before, so one click on each IVAR
        // contract is enough to take it out.
        Interacao::clicar(marca(t, 1));
        Interacao::clicar(marca(t, 2));
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar o marcado")));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 1);
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 1").toDouble(), 1567.5);
    }

    // Outro computador reajustou um dos contratos com a tela aberta: esse não é reajustado de novo
    void jaReajustadoEmOutroComputador()
    {
        contrato(1, esteMes, QStringLiteral("IVAR"), 1000, QStringLiteral("Apto 1"));
        contrato(2, esteMes, QStringLiteral("IVAR"), 2000, QStringLiteral("Apto 2"));
        ReajustesDialog d;
        campo(&d, QStringLiteral("IVAR"))->setValue(10);
        QString erro;
        // Writes the adjustment directly, behind the open dialog, whose list was loaded earlier
        // and still counts two contracts.
        QVERIFY2(Reajustes::aplicar(1, QStringLiteral("IVAR"), 10, QString(), hoje, &erro), qPrintable(erro));
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar os 2 marcados")));
        const QString s = situacao(&d);
        QVERIFY2(s.startsWith(QStringLiteral("✅ 1 contrato reajustado.")), qPrintable(s));
        QVERIFY2(s.contains(QStringLiteral("Apto 1: já foi reajustado")), qPrintable(s));
        // 1000 with a single 10% is 1100; a second application would have given 1210.
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 1").toDouble(), 1100.0);
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 2").toDouble(), 2200.0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes WHERE id_contrato = 1"), 1);
    }

    // A data gravada é a de hoje, também quando a tela mostra outro mês; uma falha não para os outros
    void aplicaNoutroMesComFalha()
    {
        const QDate seguinte = esteMes.addMonths(1);
        contrato(1, seguinte, QStringLiteral("IVAR"), 1000, QStringLiteral("Apto 1"));
        // The angle brackets in the name, and the & in the trigger's message, have to reach the
        // status label escaped, since that label is read as rich text.
        contrato(2, seguinte, QStringLiteral("IVAR"), 2000, QStringLiteral("Apto <2>"));
        // Makes the database itself refuse the new rent of contract 2, a failure that the dialog
        // cannot foresee before it writes.
        BancoTeste::exec("CREATE TRIGGER falha BEFORE UPDATE OF valor_aluguel ON contratos WHEN OLD.id = 2 "
                         "BEGIN SELECT RAISE(ABORT, 'recusado & guardado'); END");
        ReajustesDialog d;
        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesSeguinte")));
        campo(&d, QStringLiteral("IVAR"))->setValue(10);
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar os 2 marcados")));
        const QString s = situacao(&d);
        QVERIFY2(s.startsWith(QStringLiteral("✅ 1 contrato reajustado. Para avisar o inquilino:")), qPrintable(s));
        QVERIFY2(s.contains(QStringLiteral("<br><span style='color:#d64545'>Apto &lt;2&gt;: ")), qPrintable(s));
        QVERIFY2(s.contains(QStringLiteral("recusado &amp; guardado")), qPrintable(s));
        // The adjusted contract leaves the list and the refused one stays, so it can be tried
        // again.
        QCOMPARE(tabela(&d)->rowCount(), 1);
        QCOMPARE(BancoTeste::valor("SELECT ultimo_reajuste FROM contratos WHERE id = 1").toString(),
                 hoje.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 2").toDouble(), 2000.0);
    }

    // O reajuste de dois meses atrás, aplicado hoje, fica no mês dele: o do ano seguinte vence no aniversário
    void reajusteAtrasadoFicaNoMesDele()
    {
        const QDate atrasado = esteMes.addMonths(-2);
        contrato(1, atrasado, QStringLiteral("IVAR"), 1000, QStringLiteral("Apto 1"));
        ReajustesDialog d;
        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesAnterior")));
        Interacao::clicar(achar<BotaoSeta>(&d, QStringLiteral("mesAnterior")));
        QCOMPARE(tabela(&d)->rowCount(), 1);
        campo(&d, QStringLiteral("IVAR"))->setValue(10);
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar o marcado")));
        QVERIFY2(situacao(&d).startsWith(QStringLiteral("✅ 1 contrato reajustado.")), qPrintable(situacao(&d)));
        // The last day of the late month, which is the date expected in place of today's. From
        // 2025-01-01, one month forward and one day back gives 2025-01-31.
        const QString ultimoDia = atrasado.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(BancoTeste::valor("SELECT ultimo_reajuste || '|' || CAST(valor_aluguel AS TEXT) FROM contratos").toString(),
                 ultimoDia + QStringLiteral("|1100"));
        QCOMPARE(BancoTeste::valor("SELECT data FROM contrato_reajustes").toString(), ultimoDia);
        // The contract is listed again exactly one year after the late month, and the late month
        // itself no longer lists it.
        QCOMPARE(Reajustes::doMes(atrasado.addYears(1)).size(), 1);
        QVERIFY(Reajustes::doMes(atrasado).isEmpty());
    }

    // Só ver em Contratos: aplicar recusa antes de perguntar e nada muda
    void aplicarSemNivel()
    {
        contrato(1, esteMes, QStringLiteral("IVAR"), 1000, QStringLiteral("Apto 1"));
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        // The hash comes from the application's own function so that the login below accepts the
        // password. The permission level given for contratos lets the user view but not change.
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("contratos"), 1}})});
        QString erro;
        // The login comes before the dialog is opened, and cleanup() undoes it.
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
        ReajustesDialog d;
        campo(&d, QStringLiteral("IVAR"))->setValue(5);
        CaixaLida lida;
        Interacao::responderCaixaSeAparecer(QStringLiteral("Yes"), &lida, 1500);
        Interacao::clicar(botao(&d, QStringLiteral("Aplicar o marcado")));
        QVERIFY(!lida.apareceu); // uma pergunta teria segurado o clique até ser respondida
        QCOMPARE(situacao(&d), QStringLiteral("<span style='color:#d64545'>O seu usuário não pode alterar em Contratos. "
                                              "Fale com o administrador do tarvelo.</span>"));
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 1").toDouble(), 1000.0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
    }

    // Fechar a tela com a busca no ar: as respostas atrasadas não encontram a tela
    void fecharDuranteABusca()
    {
        contrato(1, esteMes, QStringLiteral("IGP-M"), 1500, QStringLiteral("Apto 1"));
        servir(189, 200, doze(esteMes, 0.5));
        // The first series answers at once and the other two are held back 200 ms, which leaves a
        // moment with one result on screen and two requests still open.
        servir(433, 200, doze(esteMes, 0.5), 200);
        servir(188, 200, doze(esteMes, 0.5), 200);
        // Created on the heap because the test has to destroy it halfway through, with requests
        // pending.
        auto *d = new ReajustesDialog;
        QPushButton *buscar = botao(d, QStringLiteral("Buscar no Banco Central"));
        Interacao::clicar(buscar);
        // Makes sure all three requests reached the server; otherwise the dialog could be
        // destroyed before the delayed ones had even been sent.
        QVERIFY(bc->esperarPedidos(3));
        QVERIFY(Interacao::esperar([d]() { return d->findChild<QDoubleSpinBox *>(QStringLiteral("percentual_IGP-M"))->value() > 0; }));
        delete d;
        // As duas que faltavam terminam (canceladas) sem tocar na tela destruída
        QTest::qWait(400);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
    }
};

// Creates the application object and runs the private slots as tests. The .moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstReajustesDialog)
#include "tst_reajustesdialog.moc"

/*
 * Fills the test database with 1,200 rows per table, opens the real screens and checks that their
 * counts are written with the thousands dot. Each run gets its own database, created in init() and
 * dropped in cleanup(), and the screens are built after the rows are inserted so that they find
 * them on loading. The last test needs no screen: it builds the input structures by hand and looks
 * for the formatted number in the finished text.
 */
#include "suporte/BancoTeste.h"

#include "contratos/ContratosListaView.h"
#include "contratos/Rescisao.h"
#include "crm/CrmView.h"
#include "imoveis/ImoveisListaView.h"
#include "janela/MainWindow.h"
#include "lancamentos/CobrancasView.h"
#include "pessoas/PessoasListaView.h"
#include "rede/SyncRede.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

// As contagens das listas com milhares de linhas, como o dinheiro se escreve: 1.200, não 1200.
class TstContagens : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

    // 1.200 linhas de uma tabela, pelo SQLite mesmo (colunas e valores dados; i é o número da linha)
    static void linhas(const QString &tabela, const QString &colunas, const QString &valores)
    {
        // The recursive query counts i from 1 to 1200 and the INSERT evaluates the given
        // expressions once per number. With "i, 'Casa ' || i" the third row is 3, 'Casa 3'. One
        // statement replaces 1,200 separate inserts. The three arguments go into the SQL as they
        // are, so they must be valid SQL text.
        QVERIFY(BancoTeste::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                                                "INSERT INTO %1 (%2) SELECT %3 FROM n")
                                     .arg(tabela, colunas, valores)));
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each data row too, so the ids 1 to 1200 can be inserted
        // again without meeting those of the previous row.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup() { m_banco.reset(); }

    void listas_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("contagem");
        QTest::newRow("pessoas") << "pessoas" << "1.200 pessoas";
        // This label joins two counts. The data fills just the property table, so the second one
        // has to be 0.
        QTest::newRow("imóveis") << "imoveis" << "1.200 imóveis · 0 prédios/condomínios";
        QTest::newRow("contratos") << "contratos" << "1.200 contratos";
        QTest::newRow("interessados") << "interessados" << "1.200 interessados";
    }
    void listas()
    {
        QFETCH(QString, lista);
        QFETCH(QString, contagem);
        std::unique_ptr<QWidget> tela;
        if (lista == QLatin1String("pessoas")) {
            linhas(QStringLiteral("pessoas"), QStringLiteral("id, nome"), QStringLiteral("i, 'Pessoa ' || i"));
            tela = std::make_unique<PessoasListaView>();
        } else if (lista == QLatin1String("imoveis")) {
            linhas(QStringLiteral("imoveis"), QStringLiteral("id, identificacao"), QStringLiteral("i, 'Casa ' || i"));
            tela = std::make_unique<ImoveisListaView>();
        } else if (lista == QLatin1String("contratos")) {
            // The contracts point to a property by id_imovel = i, so the 1,200 properties are
            // created first and each contract gets its own.
            linhas(QStringLiteral("imoveis"), QStringLiteral("id, identificacao"), QStringLiteral("i, 'Casa ' || i"));
            linhas(QStringLiteral("contratos"), QStringLiteral("id, id_imovel, inicio, situacao"), QStringLiteral("i, i, '2025-01-01', 'ativo'"));
            tela = std::make_unique<ContratosListaView>();
        } else {
            linhas(QStringLiteral("crm_interessados"), QStringLiteral("id, nome"), QStringLiteral("i, 'Interessado ' || i"));
            tela = std::make_unique<CrmView>();
        }
        tela->resize(1200, 700);
        tela->show();
        // Lets the events queued by show() run before the labels are read.
        QApplication::processEvents();
        QStringList vistos;
        for (const QLabel *l : tela->findChildren<QLabel *>())
            vistos << l->text();
        // contains() on a string list compares whole entries, so a label with 1200, or with extra
        // words around the count, does not pass. On failure the message lists the texts that were
        // found.
        QVERIFY2(vistos.contains(contagem), qPrintable(vistos.join(QStringLiteral(" | "))));
    }

    // Os totais das cobranças de uma imobiliária grande: os em aberto, os em atraso e os recebidos do mês
    void cobrancas()
    {
        // All the rows are open and were due on 2025-01-10, already past, so the same 1,200 must
        // appear both as open and as overdue.
        linhas(QStringLiteral("lancamentos"), QStringLiteral("id, competencia, id_pessoa, id_contrato, descricao, valor, vencimento, situacao"),
               QStringLiteral("i, '2025-01', 1, 1, 'Aluguel', 100, '2025-01-10', 'aberto'"));
        CobrancasView tela;
        tela.resize(1200, 700);
        tela.show();
        QApplication::processEvents();
        auto *todos = tela.findChild<QPushButton *>(QStringLiteral("todosEmAberto"));
        QVERIFY(todos);
        // The totals are read after this click and another round of events, when the label
        // reflects the chosen filter.
        todos->click();
        QApplication::processEvents();
        const QString totais = tela.findChild<QLabel *>(QStringLiteral("totais"))->text();
        QVERIFY2(totais.startsWith(QStringLiteral("1.200 em aberto, ")), qPrintable(totais));
        QVERIFY2(totais.contains(QStringLiteral("1.200 em atraso: ")), qPrintable(totais));
    }

    // As contagens escritas nos textos: a multa de um contrato longo, o que a rede descartou, os PIX do dia
    void textos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("trecho");
        // Qt Test runs the _data function before init(), so no test database is open here; the
        // texts are made from these values alone.
        Rescisao::Acerto a;
        a.fimDoPrazo = QDate(2029, 6, 30);
        a.diasDoPrazo = 1096;
        // Both day counts are above 999, so the sentence must place the dot in each: 1.095 de
        // 1.096.
        a.diasQueFaltam = 1095;
        QTest::newRow("multa da rescisão") << Rescisao::textoDaMulta(a) << "faltam 1.095 de 1.096 dias";
        SyncRede::Descarte d;
        d.quantidade = 1500;
        d.registros = {QStringLiteral("Pessoa \"Ana\"")};
        // One record is named and 1,200 are just counted. This figure is separate from quantidade,
        // and the two rows below check each in the same text.
        d.outrosRegistros = 1200;
        const QString descarte = SyncRede::textoDoDescarte(d);
        QTest::newRow("descarte da rede") << descarte << "1.500 alteração(ões)";
        QTest::newRow("registros do descarte") << descarte << "e mais 1.200 registro(s)";
        QTest::newRow("PIX do dia") << MainWindow::textoBaixasFeitas(1500, false, {}) << "1.500 PIX recebidos";
    }
    void textos()
    {
        QFETCH(QString, texto);
        QFETCH(QString, trecho);
        // Looks for the fragment only, so the rest of the sentence can change without breaking the
        // test.
        QVERIFY2(texto.contains(trecho), qPrintable(texto));
    }
};

QTEST_MAIN(TstContagens)
#include "tst_contagens.moc"

/*
 * Checks the yearly rent adjustment from end to end: which contracts are due in a month, the
 * twelve-month index fetched over HTTP, the new rent, and the saving of contract and history
 * together. Each test function and each data row runs on a fresh BancoTeste made by init and
 * dropped by cleanup, and the helpers insert rows straight into it. Index tests point the
 * configured address at a local FakeWebApi and then wait for a callback that records its
 * arguments. Saving tests call Reajustes::aplicar and read the tables back with SQL, so they
 * verify what was stored and not only the return value.
 */
#include "banco/CfgApp.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "contratos/Reajustes.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "usuarios/Usuarios.h"
#include "FakeWebApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

namespace {

// Creates a property and its contract under the same id, the property first because the contract
// refers to it. A mesReajuste of 0 leaves the anniversary to the start date, while 1 to 12 names
// the month. Dates go in as raw text so that tests can store unreadable ones.
void contrato(int id, const QString &inicio, int mesReajuste, const QString &ultimo, const QString &indice,
              double valor = 1000, const QString &situacao = QStringLiteral("ativo"))
{
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao, endereco, nr) VALUES (?, ?, 'Rua A', '10')"),
                     {id, QStringLiteral("Apto %1").arg(id)});
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, mes_reajuste, ultimo_reajuste, "
                                    "indice_reajuste, valor_aluguel, situacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, id, inicio, mesReajuste, ultimo, indice, valor, situacao});
}

// Os meses publicados: "data" dd/MM/yyyy do 1º de cada mês a partir de `de`, "valor" como texto
QJsonArray serie(const QDate &de, const QList<double> &valores)
{
    // Twelve values from 01/03/2024 end at 01/02/2025, and 0.5 is sent as the text "0.50".
    QJsonArray a;
    for (int i = 0; i < valores.size(); ++i)
        a.append(QJsonObject{{QStringLiteral("data"), de.addMonths(i).toString(QStringLiteral("dd/MM/yyyy"))},
                             {QStringLiteral("valor"), QString::number(valores.at(i), 'f', 2)}});
    return a;
}

// The parentheses matter: with braces the list would hold the two numbers n and v instead of n
// copies of v.
QList<double> repetir(double v, int n) { return QList<double>(n, v); }

QByteArray json(const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }

// What the callback received. The percentage starts at -1 so that the 0 reported on failure can be
// told from a callback that did not run, and the counter exposes a second call.
struct Retorno
{
    int chamadas = 0;
    bool ok = false;
    double percentual = -1;
    QString periodo;
    QString erro;
};

// The lambda holds its own shared_ptr, so the record stays alive even if an answer arrives after
// the test function has returned.
Reajustes::RetornoIndice anotar(std::shared_ptr<Retorno> r)
{
    return [r](bool ok, double p, const QString &periodo, const QString &erro) {
        ++r->chamadas;
        r->ok = ok;
        r->percentual = p;
        r->periodo = periodo;
        r->erro = erro;
    };
}

// The complete refusal expected from aplicar when the user's level in contracts is below 2.
const QString naoAltera = QStringLiteral("O seu usuário não pode alterar em Contratos. Fale com o administrador do tarvelo.");

} // namespace

// O reajuste anual: quem faz aniversário no mês, o acumulado do Banco Central (num servidor falso),
// o aluguel novo e a gravação com o histórico, numa transação e só para quem pode alterar.
class TstReajustes : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> banco;

private Q_SLOTS:
    // Qt Test calls this before each data row as well as each plain test, so rows cannot see one
    // another's contracts.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup()
    {
        // The session is not part of the banco object, so a user logged in by one row would
        // otherwise carry over to the next test. It ends before the database goes away.
        Usuarios::sair();
        banco.reset();
    }

    void doMes_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<int>("mesReajuste");
        QTest::addColumn<QString>("ultimo");
        QTest::addColumn<QString>("indice");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QDate>("mes");
        QTest::addColumn<bool>("devido");

        const QString ativo = QStringLiteral("ativo");
        const QString igpm = QStringLiteral("IGP-M");
        // Doze meses completos até o último dia do mês
        QTest::newRow("fim de mês: 12 meses no último dia") << "2024-03-31" << 0 << "" << igpm << ativo << QDate(2025, 3, 1) << true;
        // In the starting month itself no year has passed yet.
        QTest::newRow("no mês do início ainda não") << "2024-03-31" << 0 << "" << igpm << ativo << QDate(2024, 3, 1) << false;
        // Only the month and year of the argument count: the 17th gives the same answer as the
        // 1st.
        QTest::newRow("o dia do mês não conta") << "2024-03-31" << 0 << "" << igpm << ativo << QDate(2025, 3, 17) << true;
        // Twelve months after 29/02/2024 Qt gives 28/02/2025, which still falls inside February.
        QTest::newRow("29 de fevereiro faz aniversário no dia 28") << "2024-02-29" << 0 << "" << igpm << ativo << QDate(2025, 2, 1) << true;
        // By the end of March 2025 a contract begun on 01/04/2024 has eleven full months, so its
        // own month has to wait for 2026, as the next row shows.
        QTest::newRow("mês próprio antes dos 12 meses") << "2024-04-01" << 3 << "" << igpm << ativo << QDate(2025, 3, 1) << false;
        QTest::newRow("mês próprio depois dos 12 meses") << "2024-04-01" << 3 << "" << igpm << ativo << QDate(2026, 3, 1) << true;
        // Once a month is set on the contract, the month of the start date no longer makes it due.
        QTest::newRow("mês próprio: outro mês não") << "2023-04-01" << 3 << "" << igpm << ativo << QDate(2025, 4, 1) << false;
        // The last adjustment plus ten months has to fall before the first day of the month.
        // 01/05/2024 gives exactly 01/03/2025 and is too recent, while 30/04/2024 in the next row
        // gives 28/02/2025 and passes.
        QTest::newRow("reajustado há 10 meses exatos") << "2023-03-10" << 0 << "2024-05-01" << igpm << ativo << QDate(2025, 3, 1) << false;
        QTest::newRow("reajustado há mais de 10 meses") << "2023-03-10" << 0 << "2024-04-30" << igpm << ativo << QDate(2025, 3, 1) << true;
        // Read as a date this would be under eleven months old and block the adjustment, but text
        // that is not yyyy-MM-dd is treated as no adjustment at all.
        QTest::newRow("reajuste ilegível conta como nenhum") << "2023-03-10" << 0 << "30/04/2025" << igpm << ativo << QDate(2025, 3, 1) << true;
        QTest::newRow("sem início e mês 0") << "" << 0 << "" << igpm << ativo << QDate(2025, 3, 1) << false;
        // A month of its own does not replace the start date, without which twelve months cannot
        // be counted.
        QTest::newRow("sem início e mês 3") << "" << 3 << "" << igpm << ativo << QDate(2025, 3, 1) << false;
        // The month lacks its leading zero, so the start is unreadable and gives the same result
        // as an empty one.
        QTest::newRow("início ilegível") << "2023-3-10" << 3 << "" << igpm << ativo << QDate(2025, 3, 1) << false;
        QTest::newRow("índice nenhum") << "2023-03-10" << 0 << "" << "nenhum" << ativo << QDate(2025, 3, 1) << false;
        QTest::newRow("índice vazio") << "2023-03-10" << 0 << "" << "" << ativo << QDate(2025, 3, 1) << false;
        // It has no Central Bank series, yet the contract is still listed, as its percentage can
        // be typed by hand.
        QTest::newRow("IVAR entra como os outros") << "2023-03-10" << 0 << "" << "IVAR" << ativo << QDate(2025, 3, 1) << true;
        QTest::newRow("encerrado não") << "2023-03-10" << 0 << "" << igpm << "encerrado" << QDate(2025, 3, 1) << false;
    }
    void doMes()
    {
        QFETCH(QString, inicio);
        QFETCH(int, mesReajuste);
        QFETCH(QString, ultimo);
        QFETCH(QString, indice);
        QFETCH(QString, situacao);
        QFETCH(QDate, mes);
        QFETCH(bool, devido);
        contrato(7, inicio, mesReajuste, ultimo, indice, 1000, situacao);
        const QList<Reajustes::Item> itens = Reajustes::doMes(mes);
        // Comparing the size first also protects first() below, which needs a list that is not
        // empty.
        QCOMPARE(itens.size(), devido ? 1 : 0);
        if (devido)
            QCOMPARE(itens.first().idContrato, 7);
    }

    void itemDoMes()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Carla'), (2, 'Bruno'), (3, 'Abel')");
        BancoTeste::exec("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Residencial Ipê')");
        // Contract 20 is inserted before 10, yet 10 is expected first, so insertion order does not
        // decide the list.
        contrato(20, "2023-03-05", 0, "", "IPCA", 1234.56);
        contrato(10, "2023-03-05", 0, "", "IGP-M", 900);
        // With a group set, the property text shows the group's name in place of street and
        // number.
        BancoTeste::exec("UPDATE imoveis SET id_grupo = 5 WHERE id = 20");
        // Only tenants are named, so the guarantor of contract 20 stays out. Carla has the lower
        // id but Bruno comes first, because the names are sorted.
        BancoTeste::exec("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                         "(20, 1, 'locatario'), (20, 2, 'locatario'), (20, 3, 'fiador'), (10, 3, 'locatario')");
        const QList<Reajustes::Item> itens = Reajustes::doMes(QDate(2025, 3, 1));
        QCOMPARE(itens.size(), 2);
        QCOMPARE(itens.at(0).idContrato, 10);
        QCOMPARE(itens.at(0).imovel, QStringLiteral("Apto 10 - Rua A, 10"));
        QCOMPARE(itens.at(0).locatarios, QStringLiteral("Abel"));
        QCOMPARE(itens.at(0).indice, QStringLiteral("IGP-M"));
        QCOMPARE(itens.at(0).valorAtual, 900.0);
        QCOMPARE(itens.at(1).idContrato, 20);
        QCOMPARE(itens.at(1).imovel, QStringLiteral("Apto 20 - Residencial Ipê"));
        QCOMPARE(itens.at(1).locatarios, QStringLiteral("Bruno e Carla"));
        QCOMPARE(itens.at(1).indice, QStringLiteral("IPCA"));
        QCOMPARE(itens.at(1).valorAtual, 1234.56);
    }

    void temNoBancoCentral_data()
    {
        QTest::addColumn<QString>("indice");
        QTest::addColumn<bool>("tem");
        QTest::newRow("IGP-M") << "IGP-M" << true;
        QTest::newRow("IPCA") << "IPCA" << true;
        QTest::newRow("INPC") << "INPC" << true;
        QTest::newRow("IVAR") << "IVAR" << false;
        QTest::newRow("nenhum") << "nenhum" << false;
        // The index name is matched exactly, capitals included.
        QTest::newRow("minúsculas") << "ipca" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void temNoBancoCentral()
    {
        QFETCH(QString, indice);
        QFETCH(bool, tem);
        QCOMPARE(Reajustes::temNoBancoCentral(indice), tem);
    }

    void novoValor_data()
    {
        QTest::addColumn<double>("atual");
        QTest::addColumn<double>("percentual");
        QTest::addColumn<double>("novo");
        QTest::newRow("4,5%") << 1500.0 << 4.5 << 1567.5;
        // 1234.56 plus 3.3333% is about 1275.7116, which rounds down to 1275.71.
        QTest::newRow("quatro casas") << 1234.56 << 3.3333 << 1275.71;
        // A negative index lowers the rent; it is not held at zero.
        QTest::newRow("negativo") << 2000.0 << -1.2 << 1976.0;
        QTest::newRow("zero") << 987.65 << 0.0 << 987.65;
        // 1.00 plus 0.5% is 1.005, and the half centavo goes up.
        QTest::newRow("meio centavo sobe") << 1.0 << 0.5 << 1.01;
        // The exact result is 2654.195, another half centavo that has to end at 2654.20.
        QTest::newRow("acumulado do IGP-M") << 2500.0 << 6.1678 << 2654.2;
        // 1.024,60 + 2,5% = 1.050,215: o meio centavo que o double guarda um fio abaixo sobe, como no Dinheiro
        QTest::newRow("meio centavo guardado abaixo") << 1024.6 << 2.5 << 1050.22;
        // 1026.60 times 1.075 is 1103.595, so this half centavo must also go up.
        QTest::newRow("7,5% de 1.026,60") << 1026.6 << 7.5 << 1103.6;
    }
    void novoValor()
    {
        QFETCH(double, atual);
        QFETCH(double, percentual);
        QFETCH(double, novo);
        // QCOMPARE allows doubles a tiny relative difference, enough for binary noise but far less
        // than one centavo.
        QCOMPARE(Reajustes::novoValor(atual, percentual), novo);
    }

    // O servidor falso faz o papel do Banco Central: uma resposta por caso
    void buscarIndice_data()
    {
        QTest::addColumn<QString>("indice");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("percentual");
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<QString>("erro"); // com "(" no fim: só o começo da frase

        const QDate de(2024, 3, 1); // doze meses até 01/02/2025, o limite de março de 2025
        // The months are compounded, not added: 1.005 to the twelfth power is 1.061678, so 6.1678
        // and not 6. The comparison is tight enough that the result must come rounded to four
        // decimals.
        QTest::newRow("doze meses de 0,5") << "IPCA" << 200 << json(serie(de, repetir(0.5, 12))) << true << 6.1678
                                           << "03/2024 a 02/2025" << "";
        // A plain sum of these months would give 4.32; compounding them gives 4.3987. Zero and
        // negative months take part like the others.
        QTest::newRow("valores diferentes")
            << "IGP-M" << 200
            << json(serie(de, {0.3, -0.2, 0.45, 1.1, 0.0, 0.25, 0.33, 0.5, 0.62, -0.1, 0.8, 0.27})) << true << 4.3987
            << "03/2024 a 02/2025" << "";
        // January and February 2024 carry 3% each, so letting either into the product would move
        // the result well away from 6.1678.
        QJsonArray quatorze = serie(QDate(2024, 1, 1), QList<double>{3.0, 3.0} + repetir(0.5, 12));
        QTest::newRow("quatorze: só os doze últimos") << "INPC" << 200 << json(quatorze) << true << 6.1678
                                                       << "03/2024 a 02/2025" << "";
        // The thirteenth entry is March 2025, the adjustment month itself. Its 9% must be ignored
        // even though the server sent it.
        QJsonArray comMarco = serie(de, repetir(0.5, 13));
        comMarco[12] = QJsonObject{{"data", "01/03/2025"}, {"valor", "9.00"}};
        QTest::newRow("o mês do reajuste fica de fora") << "IPCA" << 200 << json(comMarco) << true << 6.1678
                                                         << "03/2024 a 02/2025" << "";
        // The series starts in April 2024, so it reaches 02/2025 with one month short, and a
        // partial total is refused instead of returned.
        QTest::newRow("onze meses") << "IPCA" << 200 << json(serie(QDate(2024, 4, 1), repetir(0.5, 11))) << false
                                    << 0.0 << "" << "O Banco Central ainda não tem 12 meses do IPCA até 02/2025.";
        // Entry 5 is August 2024. Its value comes as a JSON number instead of text, so the month
        // is dropped and eleven remain.
        QJsonArray numero = serie(de, repetir(0.5, 12));
        numero[5] = QJsonObject{{"data", "01/08/2024"}, {"valor", 0.5}};
        QTest::newRow("valor como número não conta") << "IGP-M" << 200 << json(numero) << false << 0.0 << ""
                                                     << "O Banco Central ainda não tem 12 meses do IGP-M até 02/2025.";
        // The same outcome through the date: an ISO date is not accepted where dd/MM/yyyy is
        // expected, leaving eleven months.
        QJsonArray dataRuim = serie(de, repetir(0.5, 12));
        dataRuim[0] = QJsonObject{{"data", "2024-03-01"}, {"valor", "0.5"}};
        QTest::newRow("data em outro formato não conta") << "INPC" << 200 << json(dataRuim) << false << 0.0 << ""
                                                         << "O Banco Central ainda não tem 12 meses do INPC até 02/2025.";
        // A successful status with an unexpected body is reported as missing months, not as a
        // failed connection.
        QTest::newRow("objeto em vez de lista")
            << "IPCA" << 200 << QByteArray(R"({"erro":"Value(s) not found","mensagem":"x"})") << false << 0.0 << ""
            << "O Banco Central ainda não tem 12 meses do IPCA até 02/2025.";
        QTest::newRow("nem JSON") << "INPC" << 200 << QByteArray("<html>manutenção</html>") << false << 0.0 << ""
                                  << "O Banco Central ainda não tem 12 meses do INPC até 02/2025.";
        // The body is a complete valid series, so it is the status alone that makes this an error.
        QTest::newRow("erro HTTP") << "IPCA" << 500 << json(serie(de, repetir(0.5, 12))) << false << 0.0 << ""
                                   << "Sem resposta do Banco Central (";
    }
    void buscarIndice()
    {
        QFETCH(QString, indice);
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(bool, ok);
        QFETCH(double, percentual);
        QFETCH(QString, periodo);
        QFETCH(QString, erro);

        FakeWebApi bc;
        QVERIFY(bc.ouvindo());
        // The address is saved with a final slash on purpose: the path checked below must not come
        // out with a double one. It has to be saved before buscarIndice runs.
        QVERIFY(CfgApp::salvar(QString::fromLatin1(Reajustes::kChaveEndereco), bc.endereco() + QStringLiteral("/")));
        bc.rotaBruta("GET", QStringLiteral("/dados/serie/*"), status, corpo, "application/json");
        contrato(1, "2023-03-01", 0, "", indice, 1500);

        QNetworkAccessManager rede;
        auto r = std::make_shared<Retorno>();
        Reajustes::buscarIndice(&rede, indice, QDate(2025, 3, 20), anotar(r));
        // With a request to make, the callback must not run inside the call itself.
        QCOMPARE(r->chamadas, 0);
        QVERIFY(Interacao::esperar([r]() { return r->chamadas > 0; }));
        // One more turn of the event loop gives a repeated callback the chance to show up before
        // the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(r->chamadas, 1);
        QCOMPARE(r->ok, ok);
        QCOMPARE(r->percentual, percentual);
        QCOMPARE(r->periodo, periodo);
        // The text between the parentheses comes from the network error, so only the sentence
        // around it is compared.
        if (erro.endsWith(QLatin1Char('(')))
            QVERIFY2(r->erro.startsWith(erro) && r->erro.endsWith(QStringLiteral(") para o %1 de 03/2025.").arg(indice)),
                     qPrintable(r->erro));
        else
            QCOMPARE(r->erro, erro);

        // O pedido: a série do índice, a janela de 24 meses até o fim do mês anterior, sem cabeçalhos nossos
        const FakeWebApi::Pedido p = bc.ultimo();
        const QString numero = indice == QLatin1String("IGP-M") ? "189" : indice == QLatin1String("IPCA") ? "433" : "188";
        QCOMPARE(p.metodo, QByteArray("GET"));
        QCOMPARE(p.caminho, QStringLiteral("/dados/serie/bcdata.sgs.%1/dados").arg(numero));
        // For March 2025 the window runs from 01/03/2023 to 28/02/2025. It is wider than the
        // twelve months needed, which is why extra months may arrive and have to be cut.
        QCOMPARE(p.consulta, QStringLiteral("formato=json&dataInicial=01/03/2023&dataFinal=28/02/2025"));
        QVERIFY(!p.tem("authorization"));
        // Buscar não mexe em aluguel nenhum
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 1").toDouble(), 1500.0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
    }

    // Sem resposta: o prazo (curto no teste) acaba; a conexão fechada sem resposta também é erro
    void semResposta_data()
    {
        QTest::addColumn<bool>("calar");
        QTest::newRow("servidor calado até o prazo") << true;
        QTest::newRow("conexão fechada") << false;
    }
    void semResposta()
    {
        QFETCH(bool, calar);
        FakeWebApi bc;
        QVERIFY(CfgApp::salvar(QString::fromLatin1(Reajustes::kChaveEndereco), bc.endereco()));
        // The prepared answer is a full, valid series, so the failure can only come from the delay
        // or the closed connection.
        bc.rota("GET", QStringLiteral("/dados/serie/*"), [calar](const FakeWebApi::Pedido &) {
            FakeWebApi::Resposta r = FakeWebApi::Resposta::json(200, serie(QDate(2024, 3, 1), repetir(0.5, 12)));
            if (calar)
                r.atrasoMs = 600000;
            else
                r.fecharSemResponder = true;
            return r;
        });
        QNetworkAccessManager rede;
        auto r = std::make_shared<Retorno>();
        // The last argument shortens the time limit to 300 ms, against an answer held back for
        // 600000 ms. The wait below allows 15 seconds, so a slow machine does not fail the test.
        Reajustes::buscarIndice(&rede, QStringLiteral("IGP-M"), QDate(2025, 3, 1), anotar(r), 300);
        QVERIFY(Interacao::esperar([r]() { return r->chamadas > 0; }, 15000));
        QCoreApplication::processEvents();
        QCOMPARE(r->chamadas, 1);
        QVERIFY(!r->ok);
        // Zero rather than the initial -1 shows that the failure reported its own percentage.
        QCOMPARE(r->percentual, 0.0);
        QVERIFY(r->periodo.isEmpty());
        // Nomeia o índice e o mês do reajuste
        QVERIFY2(r->erro.startsWith(QStringLiteral("Sem resposta do Banco Central ("))
                     && r->erro.endsWith(QStringLiteral(") para o IGP-M de 03/2025.")),
                 qPrintable(r->erro));
    }

    void indiceSemSerieRespondeNaHora()
    {
        QNetworkAccessManager rede;
        auto r = std::make_shared<Retorno>();
        Reajustes::buscarIndice(&rede, QStringLiteral("IVAR"), QDate(2025, 3, 1), anotar(r));
        // Here the answer comes before buscarIndice returns, unlike the cases that go to the
        // network. Callers must be ready for both.
        QCOMPARE(r->chamadas, 1);
        QVERIFY(!r->ok);
        QCOMPARE(r->erro, QStringLiteral("IVAR não está no Banco Central: digite o percentual."));
    }

    // O gerenciador destruído com o pedido no ar: a função ainda vem uma vez, depois, com erro
    void gerenciadorDestruidoNoMeio()
    {
        FakeWebApi bc;
        QVERIFY(CfgApp::salvar(QString::fromLatin1(Reajustes::kChaveEndereco), bc.endereco()));
        bc.atrasar(600000);
        auto r = std::make_shared<Retorno>();
        // A plain pointer, because the test itself destroys the manager halfway through.
        auto *rede = new QNetworkAccessManager;
        Reajustes::buscarIndice(rede, QStringLiteral("IPCA"), QDate(2025, 3, 1), anotar(r));
        // Waits until the server has the request. Deleting earlier could catch it before it was
        // sent, which is a different case.
        QVERIFY(bc.esperarPedidos(1));
        delete rede;
        // The callback must not run from inside the destructor, when its receiver could still be
        // in the middle of tearing things down; it comes on a later turn of the event loop.
        QCOMPARE(r->chamadas, 0);
        QVERIFY(Interacao::esperar([r]() { return r->chamadas > 0; }));
        QCOMPARE(r->chamadas, 1);
        QCOMPARE(r->erro, QStringLiteral("Sem resposta do Banco Central (pedido cancelado) para o IPCA de 03/2025."));
    }

    void aplicarGravaContratoEHistorico()
    {
        // No user is logged in here, and the adjustment is still accepted; the permission levels
        // have their own test further down.
        contrato(3, "2023-03-01", 0, "", "IGP-M", 1500);
        QString erro;
        QVERIFY2(Reajustes::aplicar(3, QStringLiteral("IGP-M"), 4.5, QStringLiteral("03/2024 a 02/2025"), QDate(2025, 3, 7), &erro),
                 qPrintable(erro));
        // Reading the value as text shows exactly what was stored: 1500 plus 4.5% is 1567.5, with
        // no trailing binary digits.
        QCOMPARE(BancoTeste::valor("SELECT CAST(valor_aluguel AS TEXT) FROM contratos WHERE id = 3").toString(),
                 QStringLiteral("1567.5"));
        QCOMPARE(BancoTeste::valor("SELECT ultimo_reajuste FROM contratos WHERE id = 3").toString(), QStringLiteral("2025-03-07"));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 1);
        // Joins the whole history row into one string to compare it at once. The two typeof
        // results at the end show that the percentage and the new value were stored as numbers and
        // not as text.
        QCOMPARE(BancoTeste::valor("SELECT id_contrato || '|' || data || '|' || indice || '|' || CAST(percentual AS TEXT) "
                                   "|| '|' || periodo || '|' || CAST(valor_anterior AS TEXT) || '|' || CAST(valor_novo AS TEXT) "
                                   "|| '|' || typeof(percentual) || typeof(valor_novo) FROM contrato_reajustes")
                     .toString(),
                 QStringLiteral("3|2025-03-07|IGP-M|4.5|03/2024 a 02/2025|1500|1567.5|realreal"));
        // O número vem do intervalo deste computador, não do autoincremento
        const qint64 id = BancoTeste::valor("SELECT id FROM contrato_reajustes").toLongLong();
        QVERIFY(id >= 1 && id <= 9999999);
        const QDateTime criado = QDateTime::fromString(BancoTeste::valor("SELECT criado_em FROM contrato_reajustes").toString(),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(criado.isValid());
        // The creation time is written in local time, so it is compared with the local clock, with
        // two minutes of tolerance either way.
        QVERIFY(qAbs(criado.secsTo(QDateTime::currentDateTime())) < 120);
        // Reajustado: sai da lista do mês, e só volta 11 meses depois
        QVERIFY(Reajustes::doMes(QDate(2025, 3, 1)).isEmpty());
        // Ten months after 07/03/2025 is 07/01/2026, before the first of March 2026, so the
        // contract is due again.
        QVERIFY(Reajustes::doMes(QDate(2026, 3, 1)).size() == 1);

        // Um segundo reajuste é outra linha, com o aluguel anterior já reajustado
        QVERIFY(Reajustes::aplicar(3, QStringLiteral("IVAR"), -1.2, QString(), QDate(2026, 3, 2), &erro));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 2);
        // 1567.5 less 1.2% is 1548.69. The string ends in a bar because the period is stored as
        // empty text: a NULL there would turn the whole joined result into NULL.
        QCOMPARE(BancoTeste::valor("SELECT CAST(valor_anterior AS TEXT) || '|' || CAST(valor_novo AS TEXT) || '|' || periodo "
                                   "FROM contrato_reajustes WHERE data = '2026-03-02'")
                     .toString(),
                 QStringLiteral("1567.5|1548.69|"));
    }

    // O reajuste aplicado com atraso fica no mês dele: o do ano seguinte vence no mesmo mês de aniversário
    void reajusteAtrasadoVenceNoAnoSeguinte_data()
    {
        QTest::addColumn<QDate>("mes");
        QTest::addColumn<QDate>("aplicadoEm");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("em dia") << QDate(2025, 1, 1) << QDate(2025, 1, 15) << "2025-01-15";
        // The date kept is the earlier of the day it was applied and the last day of the month it
        // belongs to, here 31/01/2025 instead of 1 March.
        QTest::newRow("dois meses atrasado") << QDate(2025, 1, 1) << QDate(2025, 3, 1) << "2025-01-31";
        // Stored as 20/12/2025, the date plus ten months would reach October 2026 and the January
        // 2026 adjustment would be skipped. Stored as 31/01/2025 it ends in November 2025 and
        // January is due.
        QTest::newRow("onze meses atrasado") << QDate(2025, 1, 1) << QDate(2025, 12, 20) << "2025-01-31";
        // The last day follows the calendar, so a leap February gives the 29th.
        QTest::newRow("fevereiro bissexto") << QDate(2024, 2, 1) << QDate(2024, 4, 30) << "2024-02-29";
        // Applied ahead of time, the real day is kept. Ten months later is 20/12/2025, which keeps
        // March 2025 off the list and lets March 2026 in.
        QTest::newRow("adiantado") << QDate(2025, 3, 1) << QDate(2025, 2, 20) << "2025-02-20";
    }
    void reajusteAtrasadoVenceNoAnoSeguinte()
    {
        QFETCH(QDate, mes);
        QFETCH(QDate, aplicadoEm);
        QFETCH(QString, gravado);
        // Starting two years earlier puts the twelve-month rule out of play, so only the date of
        // the last adjustment decides.
        contrato(1, mes.addYears(-2).toString(QStringLiteral("yyyy-MM-dd")), mes.month(), "", "IVAR", 1000);
        QCOMPARE(Reajustes::doMes(mes).size(), 1);
        QString erro;
        QVERIFY2(Reajustes::aplicar(1, QStringLiteral("IVAR"), 5, QString(), Reajustes::dataDoReajuste(mes, aplicadoEm), &erro),
                 qPrintable(erro));
        // The inner SELECT needs no filter, since this row has one contract and one history entry.
        // Contract and history must carry the same date.
        QCOMPARE(BancoTeste::valor("SELECT ultimo_reajuste || '|' || (SELECT data FROM contrato_reajustes) FROM contratos")
                     .toString(),
                 gravado + QLatin1Char('|') + gravado);
        QVERIFY(Reajustes::doMes(mes).isEmpty());
        QCOMPARE(Reajustes::doMes(mes.addYears(1)).size(), 1);
    }

    // O último reajuste gravado antes (o dia em que foi aplicado) segue a mesma conta dos dez meses
    void reajusteGuardadoSegueValendo_data()
    {
        QTest::addColumn<QString>("ultimo");
        QTest::addColumn<bool>("vence");
        QTest::newRow("aplicado no mês") << "2025-01-20" << true;
        // 05/11/2024 plus ten months is 05/09/2025, well before January 2026, so an older date
        // does not hold the contract back.
        QTest::newRow("aplicado dois meses antes") << "2024-11-05" << true;
        // 01/04/2025 plus ten months is 01/02/2026, later than the first of January, so the
        // contract waits.
        QTest::newRow("aplicado há menos de dez meses") << "2025-04-01" << false;
    }
    void reajusteGuardadoSegueValendo()
    {
        QFETCH(QString, ultimo);
        QFETCH(bool, vence);
        contrato(1, "2023-01-10", 1, ultimo, "IGP-M", 1000);
        QCOMPARE(Reajustes::doMes(QDate(2026, 1, 1)).size(), vence ? 1 : 0);
    }

    void aplicarContratoQueNaoExiste()
    {
        QString erro;
        QVERIFY(!Reajustes::aplicar(99, QStringLiteral("IPCA"), 3, QString(), QDate(2025, 3, 1), &erro));
        QCOMPARE(erro, QStringLiteral("contrato não encontrado"));
        // A missing contract must not leave a history row that belongs to nothing.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
    }

    // Uma das duas gravações falha: nenhuma fica
    void aplicarDesfazNaFalha_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("motivo");
        // RAISE(ABORT) undoes only the failing statement and leaves the SQLite transaction open,
        // so aplicar has to roll back by itself for the other write to disappear.
        QTest::newRow("histórico falha")
            << "CREATE TRIGGER falha BEFORE INSERT ON contrato_reajustes BEGIN SELECT RAISE(ABORT, 'histórico recusado'); END"
            << "histórico recusado";
        QTest::newRow("contrato falha")
            << "CREATE TRIGGER falha BEFORE UPDATE OF valor_aluguel ON contratos BEGIN SELECT RAISE(ABORT, 'contrato recusado'); END"
            << "contrato recusado";
    }
    void aplicarDesfazNaFalha()
    {
        QFETCH(QString, gatilho);
        QFETCH(QString, motivo);
        // Starts with an earlier adjustment date, so that a date left untouched can be told from
        // one that was cleared.
        contrato(4, "2023-03-01", 0, "2024-01-15", "IPCA", 1200);
        BancoTeste::exec(gatilho);
        QString erro;
        QVERIFY(!Reajustes::aplicar(4, QStringLiteral("IPCA"), 5, QString(), QDate(2025, 3, 1), &erro));
        // The trigger's message must survive inside the error handed to the caller, whatever text
        // surrounds it.
        QVERIFY2(erro.contains(motivo), qPrintable(erro));
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 4").toDouble(), 1200.0);
        QCOMPARE(BancoTeste::valor("SELECT ultimo_reajuste FROM contratos WHERE id = 4").toString(), QStringLiteral("2024-01-15"));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), 0);
        // A conexão não ficou presa numa transação aberta
        BancoTeste::exec("DROP TRIGGER falha");
        // SQLite refuses to begin a transaction inside another, so this second call succeeds only
        // if the failed one was closed. 1200 plus 5% gives 1260.
        QVERIFY2(Reajustes::aplicar(4, QStringLiteral("IPCA"), 5, QString(), QDate(2025, 3, 1), &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 4").toDouble(), 1260.0);
    }

    void aplicarPedeNivelDeAlterar_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::newRow("sem acesso") << 0;
        QTest::newRow("só ver") << 1;
        QTest::newRow("alterar") << 2;
        QTest::newRow("excluir") << 3;
    }
    void aplicarPedeNivelDeAlterar()
    {
        QFETCH(int, nivel);
        contrato(5, "2023-03-01", 0, "", "IGP-M", 1000);
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        // The user is active and not an administrator, so the level stored for contracts is what
        // counts. The check after login confirms that it was read back.
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("contratos"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
        QCOMPARE(Usuarios::nivel(QStringLiteral("contratos")), nivel);

        QCOMPARE(Reajustes::podeAplicar(&erro), nivel >= 2);
        // podeAplicar writes to the same string, so it is cleared to make sure the message checked
        // next comes from aplicar itself.
        erro.clear();
        const bool ok = Reajustes::aplicar(5, QStringLiteral("IGP-M"), 10, QString(), QDate(2025, 3, 1), &erro);
        QCOMPARE(ok, nivel >= 2);
        QCOMPARE(erro, nivel >= 2 ? QString() : naoAltera);
        // At level 2 or 3 the 10% takes 1000 to 1100 and leaves one history row. Below that,
        // neither table may change.
        QCOMPARE(BancoTeste::valor("SELECT valor_aluguel FROM contratos WHERE id = 5").toDouble(), nivel >= 2 ? 1100.0 : 1000.0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM contrato_reajustes"), nivel >= 2 ? 1 : 0);
    }
};

// Supplies main with the application object whose event loop the network requests and waits depend
// on.
QTEST_MAIN(TstReajustes)
#include "tst_reajustes.moc"

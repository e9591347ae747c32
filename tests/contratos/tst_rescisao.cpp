#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "banco/SyncLocal.h"
#include "comum/documentos/ModelosDocumento.h"
#include "avisos/Avisos.h"
#include "comuns/Dinheiro.h"
#include "financeiro/FluxoCaixa.h"
#include "financeiro/Repasses.h"
#include "informes/InformeIr.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Recebimento.h"
#include "contratos/Contratos.h"
#include "contratos/ContratosView.h"
#include "contratos/Rescisao.h"
#include "lancamentos/Fatura.h"
#include "imoveis/Imoveis.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Interacao;

namespace {

constexpr int kContrato = 7;
constexpr int kImovel = 3;

// O visualizador de mentira: guarda o que pediram para abrir, nunca abre nada
class Visualizador : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> abertos;
public Q_SLOTS:
    void abrir(const QUrl &url) { abertos.append(url); }
};

struct Contrato
{
    QString inicio = QStringLiteral("2020-01-01");
    QString fim;
    int prazo = 0;
    double aluguel = 1000;
    QString garantia;
    double garantiaValor = 0;
};

// Um contrato com imóvel, dois donos e dois locatários (Bruno entrou primeiro na lista)
void montar(const Contrato &c, bool comLocatarios = true)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (11, 'Ana Souza', '111.222.333-44'), "
                                    "(12, 'Bruno Lima', ''), (21, 'Carla Dona', '999'), (22, 'Davi Dono', '')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, cidade, uf) "
                                    "VALUES (?, 'apartamento', 'Apto 101', 'Rua das Flores', '10', 'Campinas', 'SP')"),
                     {kImovel});
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                    "(?, 22, 40), (?, 21, 60)"),
                     {kImovel, kImovel});
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel, "
                                    "garantia_tipo, garantia_valor) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {kContrato, kImovel, c.inicio, c.fim, c.prazo, c.aluguel, c.garantia, c.garantiaValor});
    if (comLocatarios)
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                                        "(?, 12, 'locatario'), (?, 11, 'locatario'), (?, 21, 'fiador')"),
                         {kContrato, kContrato, kContrato});
}

// "id|competencia|tipo|descricao|valor|vencimento|situacao|valor_pago"
void lancar(const QStringList &linhas)
{
    for (const QString &l : linhas) {
        const QStringList c = l.split(QLatin1Char('|'));
        QVERIFY2(c.size() == 8, qPrintable(l));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                        "descricao, valor, vencimento, situacao, valor_pago) "
                                        "VALUES (?, ?, 12, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {c[0].toLongLong(), c[1], kImovel, kContrato, c[2], c[3], c[4].toDouble(), c[5], c[6],
                          c[7].toDouble()});
    }
}

// Os lançamentos do contrato, por id: "tipo|situacao|valor|descricao|vencimento|competencia"
QStringList lancamentos()
{
    QStringList linhas;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tipo, situacao, valor, descricao, vencimento, competencia FROM lancamentos "
                             "WHERE id_contrato = ? ORDER BY id"));
    q.addBindValue(kContrato);
    if (!q.exec())
        return {QStringLiteral("(a consulta falhou)")};
    while (q.next())
        linhas << QStringLiteral("%1|%2|%3|%4|%5|%6")
                      .arg(q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toDouble(), 'f', 2),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    return linhas;
}

QString situacaoDoContrato()
{
    return BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || encerrado_em FROM contratos WHERE id = ?"), {kContrato})
        .toString();
}

Rescisao::Acerto acertoEm(const QDate &saida, bool dispensar = true)
{
    Rescisao::Acerto a(kContrato);
    a.dataSaida = saida;
    a.vencimento = saida.addDays(5);
    a.dispensarMulta = dispensar;
    Rescisao::calcular(a);
    return a;
}

const QDate kDez(2024, 6, 10);

// O acerto de 10/06/2024 como uma versão de antes o gravava: os débitos dados lançados (o aluguel do mês fica de fora) e
// os créditos só com o contrato, repartidos pelos meses anteriores como em `meses`, nada quitado no livro. O id do
// primeiro débito lançado
int acertoDeAntes(const QList<Rescisao::ItemAcerto> &debitos, const QList<Rescisao::ItemAcerto> &creditos,
                  const QVariantMap &meses = {})
{
    Rescisao::Acerto a = acertoEm(kDez);
    a.aluguelProporcional = a.aluguelPago ? a.valorPago : 0;
    a.itens = debitos;
    QString erro;
    if (!Rescisao::gravarAcerto(a, &erro))
        qWarning("acerto: %s", qPrintable(erro));
    QJsonArray itens;
    for (const Rescisao::ItemAcerto &c : creditos)
        itens.append(QJsonObject{{QStringLiteral("descricao"), c.descricao}, {QStringLiteral("valor"), c.valor}});
    QJsonObject gravado{{QStringLiteral("competencia"), QStringLiteral("2024-06")}, {QStringLiteral("id_pessoa"), 12},
                        {QStringLiteral("itens"), itens}};
    if (!meses.isEmpty())
        gravado.insert(QStringLiteral("meses"), QJsonObject::fromVariantMap(meses));
    BancoTeste::exec(QStringLiteral("UPDATE contratos SET rescisao_creditos = ? WHERE id = ?"),
                     {QString::fromUtf8(QJsonDocument(gravado).toJson(QJsonDocument::Compact)), kContrato});
    return debitos.isEmpty() ? 0
                             : BancoTeste::valor(QStringLiteral("SELECT MIN(id) FROM lancamentos WHERE tipo = 'extra' AND "
                                                                "id_contrato = ? AND descricao = ?"),
                                                 {kContrato, debitos.first().descricao})
                                   .toInt();
}

} // namespace

Q_DECLARE_METATYPE(Rescisao::ItemAcerto)

class TstRescisao : public QObject
{
    Q_OBJECT

    Visualizador visualizador;
    std::unique_ptr<BancoTeste> banco;

    // Responde as caixas que vierem, uma depois da outra, com os botões dados
    static void responderEmSequencia(QStringList botoes, QList<CaixaLida> *lidas)
    {
        if (botoes.isEmpty())
            return;
        quandoModal<QMessageBox>([botoes, lidas](QMessageBox *caixa) mutable {
            lidas->append({caixa->windowTitle(), caixa->text(), true});
            const QString texto = botoes.takeFirst();
            responderEmSequencia(botoes, lidas);
            for (QAbstractButton *b : caixa->buttons())
                if (b->text().remove(QLatin1Char('&')) == texto) {
                    b->click();
                    return;
                }
            QFAIL(qPrintable(QStringLiteral("sem o botão %1 em: %2").arg(texto, caixa->text())));
        });
    }

private Q_SLOTS:
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        visualizador.abertos.clear();
    }
    void cleanup() { banco.reset(); }

    // O aluguel do mês da saída pelos dias usados
    void aluguelProporcional_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QDate>("saida");
        QTest::addColumn<double>("aluguel");
        QTest::addColumn<int>("diasUsados");
        QTest::addColumn<int>("diasDoMes");
        QTest::addColumn<double>("proporcional");
        QTest::newRow("começou bem antes") << "2020-01-01" << kDez << 1000.0 << 10 << 30 << 333.33;
        QTest::newRow("começou no mês da saída") << "2024-03-20" << QDate(2024, 3, 25) << 1000.0 << 6 << 31 << 193.55;
        QTest::newRow("saída antes do início") << "2024-03-20" << QDate(2024, 3, 15) << 1000.0 << 0 << 31 << 0.0;
        QTest::newRow("último dia de fevereiro") << "2020-01-01" << QDate(2024, 2, 29) << 1500.0 << 29 << 29 << 1500.0;
        QTest::newRow("empate vai para cima") << "2020-01-01" << QDate(2024, 6, 1) << 0.15 << 1 << 30 << 0.01;
    }
    void aluguelProporcional()
    {
        QFETCH(QString, inicio);
        QFETCH(QDate, saida);
        QFETCH(double, aluguel);
        Contrato c;
        c.inicio = inicio;
        c.aluguel = aluguel;
        montar(c);
        const Rescisao::Acerto a = acertoEm(saida);
        QCOMPARE(a.valorAluguel, aluguel);
        QTEST(a.diasUsados, "diasUsados");
        QTEST(a.diasDoMes, "diasDoMes");
        QTEST(a.aluguelProporcional, "proporcional");
        QCOMPARE(a.idAluguelDoMes, qint64(0));
        QCOMPARE(a.totalDebitos(), a.aluguelProporcional);
    }

    // A multa proporcional ao que falta do prazo: dias que faltam × (aluguel × multa) / dias do prazo
    void multa_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<int>("prazo");
        QTest::addColumn<QDate>("saida");
        QTest::addColumn<double>("alugueis");
        QTest::addColumn<bool>("dispensar");
        QTest::addColumn<QDate>("fimDoPrazo");
        QTest::addColumn<int>("diasDoPrazo");
        QTest::addColumn<int>("diasQueFaltam");
        QTest::addColumn<double>("valorMulta");
        const QDate fimDe30 (2025, 7, 14);
        QTest::newRow("399 de 912 dias, 3 aluguéis")
            << "2023-01-15" << "" << 30 << kDez << 3.0 << false << fimDe30 << 912 << 399 << 1312.50;
        QTest::newRow("dispensada, prazo ainda contado")
            << "2023-01-15" << "" << 30 << kDez << 3.0 << true << fimDe30 << 912 << 399 << 0.0;
        QTest::newRow("2,5 aluguéis") << "2023-01-15" << "" << 30 << kDez << 2.5 << false << fimDe30 << 912 << 399 << 1093.75;
        QTest::newRow("saída no último dia") << "2023-01-15" << "" << 30 << fimDe30 << 3.0 << false << fimDe30 << 912 << 0 << 0.0;
        QTest::newRow("saída depois do prazo")
            << "2023-01-15" << "" << 30 << QDate(2025, 9, 1) << 3.0 << false << fimDe30 << 912 << 0 << 0.0;
        QTest::newRow("fim escrito no contrato")
            << "2024-01-01" << "2024-12-31" << 12 << QDate(2024, 7, 1) << 2.0 << false << QDate(2024, 12, 31) << 366 << 183
            << 1000.0;
        QTest::newRow("sem prazo") << "2023-01-15" << "" << 0 << kDez << 3.0 << false << QDate() << 0 << 0 << 0.0;
        QTest::newRow("fim no mês mais curto")
            << "2023-08-31" << "" << 6 << QDate(2024, 2, 1) << 3.0 << false << QDate(2024, 2, 28) << 182 << 27 << 445.05;
    }
    void multa()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(int, prazo);
        QFETCH(QDate, saida);
        QFETCH(double, alugueis);
        QFETCH(bool, dispensar);
        Contrato c;
        c.inicio = inicio;
        c.fim = fim;
        c.prazo = prazo;
        montar(c);
        Rescisao::Acerto a(kContrato);
        a.dataSaida = saida;
        a.multaAlugueis = alugueis;
        a.dispensarMulta = dispensar;
        Rescisao::calcular(a);
        QTEST(a.fimDoPrazo, "fimDoPrazo");
        QTEST(a.diasDoPrazo, "diasDoPrazo");
        QTEST(a.diasQueFaltam, "diasQueFaltam");
        QTEST(a.valorMulta, "valorMulta");
    }

    // Sem contrato ou com data inválida, o acerto fica como estava
    void semContratoNadaMuda()
    {
        Rescisao::Acerto a(99);
        a.aluguelProporcional = 12.34;
        Rescisao::calcular(a);
        QCOMPARE(a.aluguelProporcional, 12.34);
        QCOMPARE(a.diasDoMes, 0);
        montar(Contrato{});
        Rescisao::Acerto b(kContrato);
        b.dataSaida = QDate();
        Rescisao::calcular(b);
        QCOMPARE(b.diasDoMes, 0);
        QCOMPARE(b.valorAluguel, 0.0);
    }

    // As cobranças em aberto: até o mês da saída são débitos; depois dele, só canceladas
    void cobrancasEmAberto()
    {
        montar(Contrato{});
        lancar({"1|2024-05|condominio||350|2024-05-10|aberto|0", "2|2024-04|extra|Conserto do portão|120.5||aberto|0",
                "3|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|aberto|0", "4|2024-07|aluguel||1000|2024-07-10|aberto|0",
                "5|2024-08|iptu|IPTU 08/2024|80|2024-08-10|aberto|0", "6|2024-05|agua|Água|90|2024-05-10|pago|90",
                "7|2024-05|luz|Luz|70|2024-05-10|cancelado|0"});
        const Rescisao::Acerto a = acertoEm(kDez);
        QStringList descricoes;
        for (const Rescisao::ItemAcerto &i : a.emAberto) {
            QVERIFY(!i.credito);
            descricoes << i.descricao + QStringLiteral(" = ") + QString::number(i.valor, 'f', 2);
        }
        QCOMPARE(descricoes, QStringList({"Conserto do portão = 120.50", "Condomínio 05/2024 · vencimento 10/05/2024 = 350.00"}));
        QCOMPARE(a.totalEmAberto, 470.5);
        QCOMPARE(a.idsACancelar, QList<qint64>({4, 5}));
        QCOMPARE(a.aCancelar, QStringLiteral("Aluguel 07/2024, IPTU 08/2024"));
        QCOMPARE(a.idAluguelDoMes, qint64(3));
        // O aluguel de junho entra pelos dias usados, não como cobrança em aberto
        QCOMPARE(a.totalDebitos(), 470.5 + 333.33);
    }

    // O aluguel do mês da saída: todos os lançamentos de aluguel do mês que não foram cancelados
    // contam juntos, e do que foi pago só a parte de aluguel (sem a multa e os juros de atraso)
    void aluguelDoMes_data()
    {
        QTest::addColumn<QStringList>("fixos");
        QTest::addColumn<QDate>("saida");
        QTest::addColumn<qint64>("idDoMes");
        QTest::addColumn<bool>("pago");
        QTest::addColumn<double>("valorPago");
        QTest::addColumn<double>("aPagar");
        QTest::addColumn<double>("aDevolver");
        QTest::addColumn<double>("debitos");
        QTest::addColumn<double>("creditos");
        QTest::newRow("não lançado") << QStringList() << kDez << qint64(0) << false << 0.0 << 333.33 << 0.0 << 333.33 << 0.0;
        QTest::newRow("lançado e em aberto") << QStringList{"4|2024-06|aluguel||1000|2024-06-10|aberto|0"} << kDez << qint64(4)
                                             << false << 0.0 << 333.33 << 0.0 << 333.33 << 0.0;
        QTest::newRow("pago sem valor pago") << QStringList{"4|2024-06|aluguel||1000|2024-06-10|pago|0"} << kDez << qint64(4)
                                             << true << 1000.0 << 0.0 << 666.67 << 0.0 << 666.67;
        QTest::newRow("pago com multa de atraso: a multa não volta")
            << QStringList{"4|2024-06|aluguel||1000|2024-06-10|pago|1120"} << kDez << qint64(4) << true << 1000.0 << 0.0
            << 666.67 << 0.0 << 666.67;
        QTest::newRow("pago com desconto conta o que entrou")
            << QStringList{"4|2024-06|aluguel||1000|2024-06-10|pago|900"} << kDez << qint64(4) << true << 900.0 << 0.0
            << 566.67 << 0.0 << 566.67;
        QTest::newRow("um cancelado é ignorado")
            << QStringList{"4|2024-06|aluguel||1000|2024-06-10|cancelado|0", "5|2024-06|aluguel||1000|2024-06-10|aberto|0"}
            << kDez << qint64(5) << false << 0.0 << 333.33 << 0.0 << 333.33 << 0.0;
        // Metade paga com atraso (600 de aluguel + 60 de multa e juros), metade em aberto
        const QStringList emParte{"4|2024-06|aluguel|Aluguel 06/2024 (1ª parte)|600|2024-06-05|pago|660",
                                  "5|2024-06|aluguel|Aluguel 06/2024 (2ª parte)|400|2024-06-10|aberto|0"};
        QTest::newRow("pago em parte, saída no dia 10: devolve o que passou, sem a multa")
            << emParte << kDez << qint64(4) << false << 600.0 << 0.0 << 266.67 << 0.0 << 266.67;
        QTest::newRow("pago em parte, saída no dia 24: paga só o que falta")
            << emParte << QDate(2024, 6, 24) << qint64(4) << false << 600.0 << 200.0 << 0.0 << 200.0 << 0.0;
        QTest::newRow("o aberto antes do pago")
            << QStringList{"4|2024-06|aluguel||400|2024-06-10|aberto|0", "5|2024-06|aluguel||600|2024-06-05|pago|660"}
            << QDate(2024, 6, 24) << qint64(4) << false << 600.0 << 200.0 << 0.0 << 200.0 << 0.0;
        QTest::newRow("dois em aberto") << QStringList{"4|2024-06|aluguel||600|2024-06-05|aberto|0",
                                                       "5|2024-06|aluguel||400|2024-06-10|aberto|0"}
                                        << kDez << qint64(4) << false << 0.0 << 333.33 << 0.0 << 333.33 << 0.0;
    }
    void aluguelDoMes()
    {
        QFETCH(QStringList, fixos);
        QFETCH(QDate, saida);
        montar(Contrato{});
        lancar(fixos);
        const Rescisao::Acerto a = acertoEm(saida);
        QTEST(a.idAluguelDoMes, "idDoMes");
        QTEST(a.aluguelPago, "pago");
        QTEST(a.valorPago, "valorPago");
        QTEST(a.aluguelAPagar(), "aPagar");
        QTEST(a.aluguelADevolver(), "aDevolver");
        QTEST(a.totalDebitos(), "debitos");
        QTEST(a.totalCreditos(), "creditos");
        // Nenhum aluguel do mês da saída vira cobrança em aberto: seria cobrado duas vezes
        QVERIFY(a.emAberto.isEmpty());
        QCOMPARE(a.totalEmAberto, 0.0);
    }

    // O acerto novo: reparos como débitos, a caução como crédito
    void acertoInicial_data()
    {
        QTest::addColumn<QString>("garantia");
        QTest::addColumn<QStringList>("itens");
        QTest::newRow("caução") << "caucao"
                                << QStringList{"Reparo: pintura|450.00|D", "Reparo: torneira|80.50|D",
                                               "Devolução da caução|2000.00|C"};
        QTest::newRow("fiador") << "fiador" << QStringList{"Reparo: pintura|450.00|D", "Reparo: torneira|80.50|D"};
    }
    void acertoInicial()
    {
        QFETCH(QString, garantia);
        Contrato c;
        c.garantia = garantia;
        c.garantiaValor = 2000;
        montar(c);
        const Rescisao::Acerto a =
            Rescisao::acertoInicial(kContrato, {{QStringLiteral("Reparo: pintura"), 450}, {QStringLiteral("Reparo: torneira"), 80.5}});
        QStringList itens;
        for (const Rescisao::ItemAcerto &i : a.itens)
            itens << QStringLiteral("%1|%2|%3").arg(i.descricao, QString::number(i.valor, 'f', 2), i.credito ? "C" : "D");
        QTEST(itens, "itens");
        QCOMPARE(a.idContrato, kContrato);
        QCOMPARE(a.dataSaida, QDate::currentDate());
        QCOMPARE(a.vencimento, QDate::currentDate().addDays(5));
        QCOMPARE(a.multaAlugueis, 3.0);
        QVERIFY(!a.dispensarMulta);
        QVERIFY(!a.fimDoPrazo.isValid());
    }

    // O saldo com a folga de 0,004: o sentido e os textos do resumo, da pergunta e do termo
    void saldo_data()
    {
        QTest::addColumn<double>("debito");
        QTest::addColumn<double>("credito");
        QTest::addColumn<double>("saldo");
        QTest::addColumn<QString>("resumo");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<QString>("termo");
        QTest::newRow("a pagar") << 1500.5 << 300.0 << 1200.5 << "<b>Saldo a pagar pelo inquilino: R$ 1.200,50</b>"
                                 << "Saldo a pagar pelo inquilino: R$ 1.200,50"
                                 << "A pagar pelo(a) locatário(a): R$ 1.200,50</b>, até 15/06/2024.";
        QTest::newRow("a devolver") << 450.0 << 2000.0 << -1550.0 << "<b>Saldo a devolver ao inquilino: R$ 1.550,00</b>"
                                    << "Saldo a devolver ao inquilino: R$ 1.550,00"
                                    << "A devolver ao(à) locatário(a): R$ 1.550,00</b>.";
        QTest::newRow("zero") << 100.0 << 100.0 << 0.0 << "<b>Sem saldo.</b>" << "Sem saldo."
                              << "Sem saldo: as contas estão acertadas.</b>";
        QTest::newRow("0,003 a mais de débito") << 100.003 << 100.0 << 0.0 << "<b>Sem saldo.</b>" << "Sem saldo."
                                                << "Sem saldo: as contas estão acertadas.</b>";
        QTest::newRow("0,003 a mais de crédito") << 100.0 << 100.003 << 0.0 << "<b>Sem saldo.</b>" << "Sem saldo."
                                                 << "Sem saldo: as contas estão acertadas.</b>";
        QTest::newRow("um centavo") << 100.01 << 100.0 << 0.01 << "<b>Saldo a pagar pelo inquilino: R$ 0,01</b>"
                                    << "Saldo a pagar pelo inquilino: R$ 0,01" << "A pagar pelo(a) locatário(a): R$ 0,01</b>";
    }
    void saldo()
    {
        QFETCH(double, debito);
        QFETCH(double, credito);
        QFETCH(QString, resumo);
        QFETCH(QString, pergunta);
        QFETCH(QString, termo);
        montar(Contrato{});
        Rescisao::Acerto a(kContrato);
        a.dataSaida = kDez;
        a.vencimento = QDate(2024, 6, 15);
        a.aluguelPago = true; // só os itens contam
        a.itens = {{QStringLiteral("Pintura"), debito, false}, {QStringLiteral("Caução"), credito, true}};
        QTEST(a.saldo(), "saldo");
        const QString r = Rescisao::resumoHtml(a);
        QVERIFY2(r.endsWith(resumo), qPrintable(r));
        QVERIFY2(Rescisao::confirmacao(a).endsWith(QStringLiteral("\n\n") + pergunta), qPrintable(Rescisao::confirmacao(a)));
        const QString t = Rescisao::termoHtml(a);
        QVERIFY2(t.contains(QStringLiteral("<h3>Saldo</h3><p><b>") + termo), qPrintable(t));
    }

    // A pergunta antes de gravar diz o que os créditos fazem no livro: quitam os débitos do termo (a gravação os quita
    // assim) e o que sobra volta ao inquilino; só o contrato sem inquilino, de quem nada se quita, pede o acerto à mão
    void confirmacaoDosCreditos_data()
    {
        QTest::addColumn<bool>("comLocatarios");
        QTest::addColumn<double>("debito");
        QTest::addColumn<double>("credito");
        QTest::addColumn<QString>("linha");
        QTest::newRow("cobrem parte dos débitos")
            << true << 450.0 << 200.0
            << "• os créditos (R$ 200,00) quitam R$ 200,00 das cobranças em aberto até a saída, das mais antigas às mais novas;";
        QTest::newRow("passam dos débitos")
            << true << 450.0 << 2000.0
            << "• os créditos (R$ 2.000,00) quitam R$ 450,00 das cobranças em aberto até a saída, das mais antigas às mais novas;";
        QTest::newRow("sem débito") << true << 0.0 << 300.0
                                    << "• os créditos (R$ 300,00) não têm cobrança em aberto a quitar: são devolvidos ao inquilino;";
        QTest::newRow("sem inquilino")
            << false << 450.0 << 200.0
            << "• os créditos (R$ 200,00) não viram cobrança: acerte na hora (devolva ou desconte do saldo);";
    }
    void confirmacaoDosCreditos()
    {
        QFETCH(bool, comLocatarios);
        QFETCH(double, debito);
        QFETCH(double, credito);
        QFETCH(QString, linha);
        montar(Contrato{}, comLocatarios);
        Rescisao::Acerto a = acertoEm(kDez);
        a.aluguelProporcional = 0; // só os itens contam
        a.itens = {{QStringLiteral("Pintura"), debito, false}, {QStringLiteral("Devolução da caução"), credito, true}};
        const QStringList linhas = Rescisao::confirmacao(a).split(QLatin1Char('\n'));
        QVERIFY2(linhas.contains(linha), qPrintable(linhas.join(QLatin1Char('\n'))));
        // Gravado, o livro quita o que a pergunta disse
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', total(valor_pago)) FROM lancamentos WHERE forma_pagamento = "
                                                  "'rescisao'"))
                     .toString(),
                 QString::number(comLocatarios ? qMin(debito, credito) : 0.0, 'f', 2));
    }

    // O que a gravação lança, muda e cancela, com o contrato encerrado, tudo numa transação; a caução de R$ 2.000,00
    // quita o que o inquilino deve do acerto (o mais antigo antes; o que ela cobre em parte fica em aberto no que
    // falta), e os dias pagos e não usados voltam num aluguel negativo
    void gravarAcerto_data()
    {
        QTest::addColumn<QStringList>("fixos");
        QTest::addColumn<QDate>("saida");
        QTest::addColumn<double>("proporcional"); // < 0: o calculado
        QTest::addColumn<bool>("comMulta");
        QTest::addColumn<bool>("comLocatarios");
        QTest::addColumn<QStringList>("esperado");
        const QStringList depois{"1|2024-07|aluguel|Aluguel 07/2024|1000|2024-07-10|aberto|0",
                                 "2|2024-08|aluguel|Aluguel 08/2024|1000|2024-08-10|aberto|0",
                                 "3|2024-08|condominio|Condomínio 08/2024|300|2024-08-10|pago|300"};
        const QStringList depoisCancelados{"aluguel|cancelado|1000.00|Aluguel 07/2024|2024-07-10|2024-07",
                                           "aluguel|cancelado|1000.00|Aluguel 08/2024|2024-08-10|2024-08",
                                           "condominio|pago|300.00|Condomínio 08/2024|2024-08-10|2024-08"};
        const QString pintura = "extra|pago|450.00|Pintura & massa <sala>|2024-06-15|2024-06";
        const QString diasNaoUsados = "aluguel|pago|%1|Aluguel de 06/2024 já pago: 20 dias não usados (rescisão)|2024-06-15|2024-06";
        QTest::newRow("aluguel não lançado, multa, débito; o que vence depois cancelado")
            << depois << kDez << -1.0 << true << true
            << depoisCancelados
                   + QStringList{"aluguel|pago|333.33|Aluguel 06/2024 (proporcional: 10 dias, rescisão)|2024-06-15|2024-06",
                                 "multa|pago|1312.50|Multa rescisória (devolução antes do prazo)|2024-06-15|2024-06",
                                 "extra|pago|354.17|Pintura & massa <sala>|2024-06-15|2024-06",
                                 "extra|aberto|95.83|Pintura & massa <sala> (restante)|2024-06-15|2024-06"};
        QTest::newRow("aluguel lançado e em aberto passa ao proporcional")
            << QStringList{"4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|aberto|0"} << kDez << -1.0 << false << true
            << QStringList{"aluguel|pago|333.33|Aluguel 06/2024 (proporcional: 10 dias, rescisão)|2024-06-15|2024-06", pintura};
        QTest::newRow("proporcional zerado no diálogo cancela o aluguel")
            << QStringList{"4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|aberto|0"} << kDez << 0.0 << false << true
            << QStringList{"aluguel|cancelado|1000.00|Aluguel 06/2024|2024-06-10|2024-06", pintura};
        QTest::newRow("aluguel pago fica como está")
            << QStringList{"4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|pago|1000"} << kDez << -1.0 << false << true
            << QStringList{"aluguel|pago|1000.00|Aluguel 06/2024|2024-06-10|2024-06", pintura, diasNaoUsados.arg("-666.67")};
        const QStringList emParte{"4|2024-06|aluguel|Aluguel 06/2024 (1ª parte)|600|2024-06-05|pago|660",
                                  "5|2024-06|aluguel|Aluguel 06/2024 (2ª parte)|400|2024-06-10|aberto|0"};
        QTest::newRow("pago em parte, saída no dia 10: o aberto é cancelado")
            << emParte << kDez << -1.0 << false << true
            << QStringList{"aluguel|pago|600.00|Aluguel 06/2024 (1ª parte)|2024-06-05|2024-06",
                           "aluguel|cancelado|400.00|Aluguel 06/2024 (2ª parte)|2024-06-10|2024-06", pintura,
                           diasNaoUsados.arg("-266.67")};
        QTest::newRow("pago em parte, saída no dia 24: o aberto fica com o que falta")
            << emParte << QDate(2024, 6, 24) << -1.0 << false << true
            << QStringList{"aluguel|pago|600.00|Aluguel 06/2024 (1ª parte)|2024-06-05|2024-06",
                           "aluguel|pago|200.00|Aluguel 06/2024 (proporcional: 24 dias, menos o já pago, rescisão)|"
                           "2024-06-29|2024-06",
                           "extra|pago|450.00|Pintura & massa <sala>|2024-06-29|2024-06"};
        QTest::newRow("dois em aberto: o primeiro fica com o proporcional, o outro é cancelado")
            << QStringList{"4|2024-06|aluguel|A|600|2024-06-05|aberto|0", "5|2024-06|aluguel|B|400|2024-06-10|aberto|0"}
            << kDez << -1.0 << false << true
            << QStringList{"aluguel|pago|333.33|Aluguel 06/2024 (proporcional: 10 dias, rescisão)|2024-06-15|2024-06",
                           "aluguel|cancelado|400.00|B|2024-06-10|2024-06", pintura};
        QTest::newRow("sem locatário: encerra, ajusta e cancela, mas não lança")
            << depois + QStringList{"4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|aberto|0"} << kDez << -1.0 << true
            << false
            << depoisCancelados
                   + QStringList{"aluguel|aberto|333.33|Aluguel 06/2024 (proporcional: 10 dias, rescisão)|2024-06-15|2024-06"};
    }
    void gravarAcerto()
    {
        QFETCH(QStringList, fixos);
        QFETCH(QDate, saida);
        QFETCH(double, proporcional);
        QFETCH(bool, comMulta);
        QFETCH(bool, comLocatarios);
        Contrato c;
        c.inicio = QStringLiteral("2023-01-15");
        c.prazo = 30;
        montar(c, comLocatarios);
        lancar(fixos);
        Rescisao::Acerto a = acertoEm(saida, !comMulta);
        if (proporcional >= 0)
            a.aluguelProporcional = proporcional;
        a.itens = {{QStringLiteral("Pintura & massa <sala>"), 450, false},
                   {QStringLiteral("Devolução da caução"), 2000, true},
                   {QStringLiteral("Linha sem valor"), 0.003, false}};
        const QString antes = QDateTime::currentDateTime().addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        const QString depois = QDateTime::currentDateTime().addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QTEST(lancamentos(), "esperado");
        QCOMPARE(situacaoDoContrato(), QStringLiteral("encerrado|") + saida.toString(Qt::ISODate));
        // Os lançados: do primeiro locatário, do imóvel, sem cota, id da faixa deste computador, hora única
        QSqlQuery q;
        QStringList fixados{QStringLiteral("0")};
        for (const QString &l : fixos)
            fixados << l.section(QLatin1Char('|'), 0, 0);
        QVERIFY(q.exec(QStringLiteral("SELECT id, id_pessoa, id_imovel, id_cota, criado_em FROM lancamentos WHERE id NOT IN (%1)")
                           .arg(fixados.join(QLatin1Char(',')))));
        const qint64 n = SyncLocal::computador();
        QSet<QString> horas;
        while (q.next()) {
            QVERIFY(q.value(0).toLongLong() >= (n > 0 ? n * 10000000LL : 1));
            QCOMPARE(q.value(1).toInt(), 12);
            QCOMPARE(q.value(2).toInt(), kImovel);
            QCOMPARE(q.value(3).toInt(), 0);
            const QString criado = q.value(4).toString();
            QVERIFY2(criado >= antes && criado <= depois, qPrintable(criado));
            horas.insert(criado);
        }
        QVERIFY(horas.size() <= 1);
        // A caução não vira lançamento: quita o que ele deve, no dia da saída
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE descricao LIKE '%caução%'")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE forma_pagamento = 'rescisao' AND pago_em <> ?"),
                                    {saida.toString(Qt::ISODate)}),
                 0);
    }

    // Os créditos do inquilino se acertam no livro ao gravar o acerto: quitam o que ele deve, o mais antigo antes, e o
    // coberto em parte fica em aberto só no que falta; os dias pagos e não usados voltam como um aluguel negativo do mês
    // da saída. Quem lê o livro diz o que o termo diz: o que fica em aberto, a fatura de cada mês, os avisos, o previsto
    // do caixa, os repasses (o aluguel que entra é o devido, o mês da saída pelos dias usados) e o informe do IR.
    // Aluguel de R$ 1.730,00; junho e julho em aberto, agosto pago; saída em 19/08 com reparos de R$ 412,35
    void creditosQuitamNoLivro_data()
    {
        QTest::addColumn<double>("caucao");
        QTest::addColumn<QString>("saldoDoTermo");
        QTest::addColumn<QStringList>("emAberto");  // "tipo|valor|descricao|vencimento|competencia"
        QTest::addColumn<QStringList>("quitados");  // pelo acerto: "competencia|tipo|valor|valor_pago|pago_em"
        QTest::addColumn<qint64>("pedeJulho");
        QTest::addColumn<qint64>("pedeAgosto");
        const QString diasNaoUsados = QStringLiteral("2026-08|aluguel|-669.68|-669.68|2026-08-19");
        QTest::newRow("caução de R$ 2.500,00") << 2500.0 << "A pagar pelo(a) locatário(a): R$ 702,67"
                                               << QStringList{"aluguel|290.32|Aluguel 07/2026 (restante)|2026-08-24|2026-07",
                                                              "extra|412.35|Reparos da vistoria|2026-08-24|2026-08"}
                                               << QStringList{"2026-06|aluguel|1730.00|1730.00|2026-08-19",
                                                              "2026-07|aluguel|1439.68|1439.68|2026-08-19", diasNaoUsados}
                                               << qint64(29032) << qint64(41235);
        QTest::newRow("caução de R$ 6.000,00") << 6000.0 << "A devolver ao(à) locatário(a): R$ 2.797,33" << QStringList()
                                               << QStringList{"2026-06|aluguel|1730.00|1730.00|2026-08-19",
                                                              "2026-07|aluguel|1730.00|1730.00|2026-08-19",
                                                              "2026-08|extra|412.35|412.35|2026-08-19", diasNaoUsados}
                                               << qint64(0) << qint64(0);
    }
    void creditosQuitamNoLivro()
    {
        QFETCH(double, caucao);
        QFETCH(QString, saldoDoTermo);
        QFETCH(QStringList, emAberto);
        QFETCH(QStringList, quitados);
        QFETCH(qint64, pedeJulho);
        QFETCH(qint64, pedeAgosto);
        Contrato c;
        c.aluguel = 1730;
        montar(c);
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'bruno@exemplo.com.br' WHERE id = 12"));
        lancar({"1|2026-06|aluguel|Aluguel 06/2026|1730|2026-07-10|aberto|0", "2|2026-07|aluguel|Aluguel 07/2026|1730|2026-08-10|aberto|0",
                "3|2026-08|aluguel|Aluguel 08/2026|1730|2026-09-10|pago|1730"});
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET pago_em = '2026-08-05', forma_pagamento = 'pix' WHERE id = 3"));
        Rescisao::Acerto a = acertoEm(QDate(2026, 8, 19));
        QCOMPARE(a.aluguelProporcional, 1060.32);
        a.itens = {{QStringLiteral("Reparos da vistoria"), 412.35, false}, {QStringLiteral("Devolução da caução"), caucao, true}};
        QVERIFY2(Rescisao::termoHtml(a).contains(saldoDoTermo), qPrintable(Rescisao::termoHtml(a)));
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));

        // O livro: o que segue em aberto soma o saldo do termo, e o que o acerto quitou
        QStringList abertos, pelosCreditos;
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT tipo, valor, descricao, vencimento, competencia FROM lancamentos WHERE id_contrato = 7 "
                                      "AND situacao = 'aberto' ORDER BY competencia, id")));
        while (q.next())
            abertos << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), QString::number(q.value(1).toDouble(), 'f', 2),
                                                           q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
        QCOMPARE(abertos, emAberto);
        QVERIFY(q.exec(QStringLiteral("SELECT competencia, tipo, valor, valor_pago, pago_em FROM lancamentos WHERE id_contrato = 7 "
                                      "AND situacao = 'pago' AND forma_pagamento = 'rescisao' ORDER BY competencia, valor DESC")));
        while (q.next())
            pelosCreditos << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(),
                                                                 QString::number(q.value(2).toDouble(), 'f', 2),
                                                                 QString::number(q.value(3).toDouble(), 'f', 2), q.value(4).toString());
        QCOMPARE(pelosCreditos, quitados);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE descricao LIKE '%caução%'")), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT rescisao_creditos FROM contratos WHERE id = 7")).toString(), QString());
        QCOMPARE(Cobrancas::nomeDaForma(QStringLiteral("rescisao")), QStringLiteral("Acerto da rescisão"));

        // As faturas pedem o que está em aberto, sem abater nada por conta própria
        const qint64 reparos = BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE tipo = 'extra' AND id_contrato = 7"))
                                   .toLongLong();
        Fatura::Conteudo julho, agosto;
        QVERIFY(Fatura::montar(2, &julho));
        QVERIFY(Fatura::montar(int(reparos), &agosto));
        QCOMPARE(julho.centavos, pedeJulho);
        QCOMPARE(agosto.centavos, pedeAgosto);
        for (const Fatura::Conteudo *f : {&julho, &agosto})
            QVERIFY2(!f->html.contains(QStringLiteral("Crédito da rescisão")), qPrintable(f->html));
        QVERIFY2(agosto.html.contains(QStringLiteral("Aluguel de 08/2026 já pago: 12 dias não usados (rescisão)")), qPrintable(agosto.html));

        // Os avisos e o previsto do caixa esperam o mesmo que o termo
        qint64 nosAvisos = 0;
        for (const Avisos::Item &it : Avisos::pendentes(a.vencimento.addDays(-1)))
            nosAvisos += Dinheiro::centavos(it.valor);
        QCOMPARE(nosAvisos, pedeJulho + pedeAgosto);
        const FluxoCaixa::Totais caixa = FluxoCaixa::somar(FluxoCaixa::linhasDoMes(QDate(2026, 8, 1), true));
        QCOMPARE(Dinheiro::centavos(caixa.aReceber), pedeJulho + pedeAgosto);

        // O inquilino paga o saldo no vencimento do acerto: os repasses de agosto levam aos donos o aluguel devido (junho,
        // julho e os 19 dias de agosto) e os reparos, o mesmo com qualquer caução; o informe do IR conta só o aluguel
        QVERIFY(q.exec(QStringLiteral("SELECT id, valor FROM lancamentos WHERE id_contrato = 7 AND situacao = 'aberto'")));
        QList<QPair<int, qint64>> aPagar;
        while (q.next())
            aPagar.append({q.value(0).toInt(), Dinheiro::centavos(q.value(1).toDouble())});
        for (const auto &[id, centavos] : aPagar) {
            const Recebimento::Gravacao g = Recebimento::receber(id, a.vencimento, centavos, QStringLiteral("pix"), a.vencimento);
            QCOMPARE(int(g.resultado), int(Recebimento::Resultado::Gravado));
        }
        double recebido = 0;
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2026-08")))
            recebido += l.recebido;
        QCOMPARE(QString::number(recebido, 'f', 2), QStringLiteral("4932.67"));
        const QList<InformeIr::Resumo> informes = InformeIr::doAno(2026, true, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        double bruto = 0;
        for (const InformeIr::Resumo &r : informes)
            bruto += r.totalBruto;
        QCOMPARE(QString::number(bruto, 'f', 2), QStringLiteral("4520.32"));

        // O que o acerto quitou não se desfaz na tela Cobranças: voltaria a pedir ao inquilino o que a caução pagou (e o
        // aluguel negativo dos dias não usados ficaria em aberto, abatendo o que se espera receber)
        QVERIFY(q.exec(QStringLiteral("SELECT id FROM lancamentos WHERE id_contrato = 7 AND forma_pagamento = 'rescisao'")));
        QList<int> doAcerto;
        while (q.next())
            doAcerto << q.value(0).toInt();
        QCOMPARE(doAcerto.size(), quitados.size());
        for (int id : doAcerto) {
            QString motivo;
            QVERIFY(!Recebimento::desfazer(id, &motivo));
            QVERIFY2(motivo.contains(QStringLiteral("foi acertado na rescisão")), qPrintable(motivo));
            QVERIFY2(motivo.endsWith(QStringLiteral("Para desfazer o acerto, reabra o contrato (Contratos).")), qPrintable(motivo));
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM lancamentos WHERE id = ?"), {id}).toString(),
                     QStringLiteral("pago"));
        }
    }

    // Só as cobranças de quem paga o acerto levam os créditos: a de outro pagador do contrato fica em aberto como estava,
    // e o que o crédito cobria dele fica com o inquilino
    void creditosSoDoPagadorDoAcerto()
    {
        montar(Contrato());
        lancar({"9|2024-05|aluguel|Aluguel 05/2024|1000|2024-05-10|aberto|0"});
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, "
                                        "valor, vencimento, situacao) VALUES (8, '2024-04', 11, ?, ?, 'extra', 'Conserto do portão', "
                                        "200, '2024-04-10', 'aberto')"),
                         {kImovel, kContrato});
        Rescisao::Acerto a = acertoEm(kDez);
        a.aluguelProporcional = 0;
        a.itens = {{QStringLiteral("Pintura"), 300, false}, {QStringLiteral("Devolução da caução"), 1300, true}};
        // O termo conta o conserto da Ana entre os débitos: o saldo é o que ela deve
        QVERIFY(Rescisao::termoHtml(a).contains(QStringLiteral("A pagar pelo(a) locatário(a): R$ 200,00")));
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        // O da Ana segue em aberto; o aluguel de maio e a pintura do Bruno, quitados: nada mais a cobrar dele
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || printf('%.2f', valor) FROM lancamentos WHERE id = 8"))
                     .toString(),
                 QStringLiteral("aberto|200.00"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_pessoa = 12 AND situacao = 'aberto'")), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', SUM(valor_pago)) FROM lancamentos WHERE forma_pagamento = "
                                                  "'rescisao'"))
                     .toString(),
                 QStringLiteral("1300.00"));
    }

    // O termo conta entre os débitos todas as cobranças em aberto do contrato, também a de outro pagador (o conserto da
    // Ana): o crédito que sobra das do Bruno a quita, em vez de sumir sem ir ao termo nem ao livro. As do pagador do
    // acerto levam o crédito antes (o conserto de abril é mais antigo que o aluguel de maio), e o que fica em aberto
    // no contrato é sempre o saldo a pagar do termo
    void creditosCobremOQueOTermoConta_data()
    {
        QTest::addColumn<double>("caucao");
        QTest::addColumn<QString>("saldoDoTermo");
        QTest::addColumn<QString>("conserto"); // situacao|valor|valor_pago do conserto da Ana
        QTest::addColumn<QString>("emAberto"); // o que fica em aberto no contrato: quantos|soma
        QTest::newRow("só cobre as do Bruno") << 1300.0 << "A pagar pelo(a) locatário(a): R$ 200,00" << "aberto|200.00|0.00"
                                              << "1|200.00";
        QTest::newRow("cobre parte do conserto") << 1400.0 << "A pagar pelo(a) locatário(a): R$ 100,00" << "pago|100.00|100.00"
                                                 << "1|100.00";
        QTest::newRow("cobre tudo") << 1500.0 << "Sem saldo: as contas estão acertadas." << "pago|200.00|200.00" << "0|0.00";
        QTest::newRow("passa de tudo") << 1700.0 << "A devolver ao(à) locatário(a): R$ 200,00" << "pago|200.00|200.00"
                                       << "0|0.00";
    }
    void creditosCobremOQueOTermoConta()
    {
        QFETCH(double, caucao);
        QFETCH(QString, saldoDoTermo);
        QFETCH(QString, conserto);
        QFETCH(QString, emAberto);
        montar(Contrato());
        lancar({"9|2024-05|aluguel|Aluguel 05/2024|1000|2024-05-10|aberto|0"});
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, "
                                        "valor, vencimento, situacao) VALUES (8, '2024-04', 11, ?, ?, 'extra', 'Conserto do portão', "
                                        "200, '2024-04-10', 'aberto')"),
                         {kImovel, kContrato});
        Rescisao::Acerto a = acertoEm(kDez);
        a.aluguelProporcional = 0;
        a.itens = {{QStringLiteral("Pintura"), 300, false}, {QStringLiteral("Devolução da caução"), caucao, true}};
        QVERIFY2(Rescisao::termoHtml(a).contains(saldoDoTermo), qPrintable(Rescisao::termoHtml(a)));
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_pessoa = 12 AND situacao = 'aberto'")), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || printf('%.2f|%.2f', valor, valor_pago) FROM lancamentos "
                                                  "WHERE id = 8"))
                     .toString(),
                 conserto);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT count(*) || '|' || printf('%.2f', total(valor)) FROM lancamentos WHERE "
                                                  "id_contrato = ? AND situacao = 'aberto'"),
                                   {kContrato})
                     .toString(),
                 emAberto);
        // O previsto do caixa espera o mesmo que o termo (o conserto vence em abril, o restante dele com o acerto)
        double previsto = 0;
        for (int mes = 4; mes <= 6; ++mes)
            previsto += FluxoCaixa::somar(FluxoCaixa::linhasDoMes(QDate(2024, mes, 1), true)).aReceber;
        QCOMPARE(QString::number(previsto, 'f', 2), emAberto.section(QLatin1Char('|'), 1));
    }

    // O restante de um parcial atrasado já teve a multa cobrada: o que dele fica em aberto depois do acerto (o acerto
    // quita uma parte) guarda a marca, e pago depois do vencimento do acerto rende só os juros, como o restante do
    // recebimento à mão. O restante do acerto tem a forma do restante de todo recebimento (o id de origem, a marca)
    void restanteMultadoNaoMultaDeNovo()
    {
        Contrato c;
        c.aluguel = 1730;
        montar(c);
        lancar({"2|2026-07|aluguel|Aluguel 07/2026|1730|2026-07-10|aberto|0"});
        const Recebimento::Gravacao g = Recebimento::receber(2, QDate(2026, 7, 20), 100000, QStringLiteral("pix"), QDate(2026, 7, 20));
        QCOMPARE(int(g.resultado), int(Recebimento::Resultado::Gravado));
        QVERIFY(g.idRestante > 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|%d', valor, multa_cobrada) FROM lancamentos WHERE id = ?"),
                                   {g.idRestante})
                     .toString(),
                 QStringLiteral("908.77|1"));
        Rescisao::Acerto a = acertoEm(QDate(2026, 8, 19));
        a.aluguelProporcional = 0;
        a.itens = {{QStringLiteral("Devolução da caução"), 500, true}};
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        const int resto = BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE id_origem = ? AND situacao = 'aberto'"),
                                            {g.idRestante})
                              .toInt();
        QVERIFY(resto > 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|%s|%d|%s', valor, vencimento, multa_cobrada, descricao) FROM "
                                                  "lancamentos WHERE id = ?"),
                                   {resto})
                     .toString(),
                 QStringLiteral("408.77|2026-08-24|1|Aluguel 07/2026 (restante) (restante)"));
        // Pago 31 dias depois do vencimento do acerto: só os juros de 1% ao mês
        const Cobrancas::Calculo depois = Cobrancas::calcular(resto, QDate(2026, 9, 24));
        QCOMPARE(depois.multa, 0.0);
        QCOMPARE(depois.juros, 4.22);
        QCOMPARE(depois.total, 412.99);
    }

    // O acerto gravado depois de registrado o repasse do mês da saída (a vistoria e o acerto vêm dias depois das chaves):
    // os créditos se acertam no dia em que o acerto é gravado, não no da saída. No dia da saída, cairiam num mês já
    // repassado e nenhum repasse os levaria: o proprietário não receberia junho e julho, pagos pela caução, nem
    // devolveria os dias não usados
    void creditosDepoisDoRepasseDoMesDaSaida()
    {
        Contrato c;
        c.inicio = QStringLiteral("2024-01-01");
        c.aluguel = 1730;
        montar(c);
        lancar({"1|2024-06|aluguel|Aluguel 06/2024|1730|2024-07-10|aberto|0", "2|2024-07|aluguel|Aluguel 07/2024|1730|2024-08-10|aberto|0",
                "3|2024-08|aluguel|Aluguel 08/2024|1730|2024-09-10|pago|1730"});
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET pago_em = '2024-08-05', forma_pagamento = 'pix' WHERE id = 3"));
        QString erro;
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2024-08")))
            QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2024-08"), l, QDate(2024, 9, 10), QStringLiteral("pix"), QString(), &erro),
                     qPrintable(erro));
        Rescisao::Acerto a = acertoEm(QDate(2024, 8, 19));
        a.itens = {{QStringLiteral("Devolução da caução"), 2500, true}};
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        const QString hoje = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE forma_pagamento = 'rescisao' AND pago_em = ?"),
                                    {hoje}),
                 3);
        // Agosto fica como foi repassado; o mês de hoje leva aos donos junho, o que a caução cobriu de julho e devolve
        // os dias não usados
        double recebido = 0;
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2024-08"))) {
            QCOMPARE(l.valorCalculado, l.valor);
            recebido += l.recebido;
        }
        QCOMPARE(QString::number(recebido, 'f', 2), QStringLiteral("1730.00"));
        recebido = 0;
        for (const Repasses::Linha &l : Repasses::doMes(QDate::currentDate().toString(QStringLiteral("yyyy-MM"))))
            recebido += l.recebido;
        QCOMPARE(QString::number(recebido, 'f', 2), QStringLiteral("2500.00"));
    }

    // Só os dias pagos e não usados, sem nada a quitar: o aluguel negativo do mês da saída os devolve, o mês de junho
    // do proprietário fica com os dias usados e o caixa mostra o que saiu
    void diasNaoUsadosVoltam()
    {
        montar(Contrato());
        lancar({"4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|pago|1000"});
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET pago_em = '2024-06-03', forma_pagamento = 'pix' WHERE id = 4"));
        Rescisao::Acerto a = acertoEm(kDez);
        QVERIFY(Rescisao::termoHtml(a).contains(QStringLiteral("A devolver ao(à) locatário(a): R$ 666,67")));
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        QCOMPARE(lancamentos(), QStringList({"aluguel|pago|1000.00|Aluguel 06/2024|2024-06-10|2024-06",
                                             "aluguel|pago|-666.67|Aluguel de 06/2024 já pago: 20 dias não usados (rescisão)|"
                                             "2024-06-15|2024-06"}));
        double recebido = 0;
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2024-06")))
            recebido += l.recebido;
        QCOMPARE(QString::number(recebido, 'f', 2), QStringLiteral("333.33"));
        const FluxoCaixa::Totais junho = FluxoCaixa::somar(FluxoCaixa::linhasDoMes(QDate(2024, 6, 1), false));
        QCOMPARE(junho.entrou, 1000.0);
        QCOMPARE(junho.saiu, 666.67);
        QVERIFY(Avisos::pendentes(a.vencimento.addDays(-1)).isEmpty());
    }

    // O acerto de antes: a fatura do mês da saída mostra cada crédito e pede o que o termo diz, no PIX também; com
    // créditos maiores, nada a pagar e o que devolver (e o aviso do mês pede o mesmo)
    void faturaDoAcertoDeAntes_data()
    {
        QTest::addColumn<QStringList>("fixos");
        QTest::addColumn<QList<Rescisao::ItemAcerto>>("itens");
        QTest::addColumn<QStringList>("trechos");
        QTest::addColumn<qint64>("centavos");
        QTest::newRow("a caução abate os débitos")
            << QStringList()
            << QList<Rescisao::ItemAcerto>{{QStringLiteral("Reparos da vistoria"), 6188.90, false},
                                           {QStringLiteral("Devolução da caução"), 5550, true}}
            << QStringList{QStringLiteral("<td>Crédito da rescisão</td><td>Devolução da caução</td><td align='right' class='n'>"
                                          "R$&nbsp;-5.550,00</td>"),
                           QStringLiteral("Total do mês: R$&nbsp;6.188,90<br>Créditos da rescisão: R$&nbsp;-5.550,00<br><span "
                                          "class='total'>A pagar: R$&nbsp;638,90</span>")}
            << qint64(63890);
        QTest::newRow("os dias pagos e não usados passam dos débitos")
            << QStringList{"4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|pago|1000"}
            << QList<Rescisao::ItemAcerto>{{QStringLiteral("Pintura"), 450, false}}
            << QStringList{QStringLiteral("<td>Crédito da rescisão</td><td>Aluguel de 06/2024 já pago: 20 dias não usados</td>"),
                           QStringLiteral("<span class='total'>A pagar: R$&nbsp;0,00</span>"),
                           QStringLiteral("<p><b>A devolver ao(à) locatário(a): R$&nbsp;216,67.</b></p>")}
            << qint64(0);
    }
    void faturaDoAcertoDeAntes()
    {
        QFETCH(QStringList, fixos);
        QFETCH(QList<Rescisao::ItemAcerto>, itens);
        QFETCH(QStringList, trechos);
        QFETCH(qint64, centavos);
        montar(Contrato());
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'bruno@exemplo.com.br' WHERE id = 12"));
        lancar(fixos);
        Rescisao::Acerto a = acertoEm(kDez);
        if (!a.aluguelPago)
            a.aluguelProporcional = 0; // o aluguel do mês fica de fora: só os itens
        a.itens = itens;
        const QString termo = Rescisao::termoHtml(a);
        QList<Rescisao::ItemAcerto> debitos;
        for (const Rescisao::ItemAcerto &i : itens)
            if (!i.credito)
                debitos.append(i);
        // Os créditos como a versão de antes os guardava: as linhas de crédito do acerto
        const int lancado = acertoDeAntes(debitos, a.linhasDeCredito());
        QVERIFY(lancado > 0);
        Fatura::Conteudo f;
        QVERIFY(Fatura::montar(lancado, &f));
        for (const QString &t : trechos)
            QVERIFY2(f.html.contains(t), qPrintable(t + QStringLiteral("\n\n") + f.html));
        QCOMPARE(f.centavos, centavos);
        const QList<Avisos::Item> avisos = Avisos::pendentes(kDez.addDays(4));
        if (centavos > 0) {
            QVERIFY(termo.contains(QStringLiteral("A pagar pelo(a) locatário(a): R$ 638,90")));
            QCOMPARE(avisos.size(), 1);
            QCOMPARE(avisos.first().valor, 638.90);
        } else {
            QVERIFY(termo.contains(QStringLiteral("A devolver ao(à) locatário(a): R$ 216,67")));
            QVERIFY(!f.html.contains(QStringLiteral("Este mês está pago")));
            QVERIFY(avisos.isEmpty());
        }
        // Em outro mês do contrato, a fatura não abate nada
        lancar({"9|2024-05|aluguel|Aluguel 05/2024|1000|2024-05-10|aberto|0"});
        Fatura::Conteudo maio;
        QVERIFY(Fatura::montar(9, &maio));
        QVERIFY(!maio.html.contains(QStringLiteral("Crédito da rescisão")));
        QCOMPARE(maio.centavos, qint64(100000));
    }

    // Os créditos do acerto de antes são do inquilino que paga o acerto: a fatura de outro pagador do mesmo mês do
    // contrato não os abate, como os avisos (cada um pede o que o seu grupo deve)
    void creditosDeAntesSoNaFaturaDoPagadorDoAcerto()
    {
        montar(Contrato());
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'pessoa' || id || '@exemplo.com.br' WHERE id IN (11, 12)"));
        const int pintura = acertoDeAntes({{QStringLiteral("Pintura"), 300, false}}, {{QStringLiteral("Devolução da caução"), 600, true}});
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                                "descricao, valor, vencimento, situacao) VALUES (20, '2024-06', 11, ?, ?, 'extra', "
                                                "'Conserto do portão', 200, '2024-06-15', 'aberto')"),
                                 {kImovel, kContrato}));
        Fatura::Conteudo daAna, doBruno;
        QVERIFY(Fatura::montar(20, &daAna));
        QVERIFY(Fatura::montar(pintura, &doBruno));
        QVERIFY2(daAna.html.contains(QStringLiteral("Ana Souza")), qPrintable(daAna.html));
        QVERIFY2(!daAna.html.contains(QStringLiteral("Crédito da rescisão")), qPrintable(daAna.html));
        QCOMPARE(daAna.centavos, qint64(50000));
        QVERIFY2(doBruno.html.contains(QStringLiteral("<td>Crédito da rescisão</td><td>Devolução da caução</td>")),
                 qPrintable(doBruno.html));
        QCOMPARE(doBruno.centavos, qint64(0));
        QStringList pedidos;
        for (const Avisos::Item &it : Avisos::pendentes(kDez.addDays(4)))
            pedidos << QStringLiteral("%1:%2").arg(it.idPessoa).arg(Dinheiro::centavos(it.valor));
        QCOMPARE(pedidos, QStringList{QStringLiteral("11:20000")});
    }

    // O acerto gravado por uma versão de antes (os créditos com o contrato, nada quitado no livro) se lê como antes:
    // a fatura e os avisos de cada mês os abatem. Só o que está em aberto do inquilino do acerto leva a parte de um mês
    // anterior: a de um mês em que só outro pagador deve volta ao mês da saída
    void acertoDeAntesAbateComoAntes_data()
    {
        QTest::addColumn<double>("caucao");
        QTest::addColumn<QVariantMap>("meses");
        QTest::addColumn<qint64>("pedeMaio");
        QTest::addColumn<qint64>("pedeJunho");
        QTest::addColumn<QString>("devolverEmJunho"); // vazio: nada a devolver
        QTest::newRow("a caução cobre o aluguel atrasado")
            << 1000.0 << QVariantMap{{"2024-05", 1000}} << qint64(0) << qint64(30000) << QString();
        QTest::newRow("a caução cobre parte do atrasado")
            << 600.0 << QVariantMap{{"2024-05", 600}} << qint64(40000) << qint64(30000) << QString();
        QTest::newRow("a caução passa de tudo") << 1500.0 << QVariantMap{{"2024-05", 1000}} << qint64(0) << qint64(0)
                                                << "A devolver ao(à) locatário(a): R$&nbsp;200,00";
        QTest::newRow("a parte de abril, em que só a Ana deve, volta a junho")
            << 600.0 << QVariantMap{{"2024-04", 200}, {"2024-05", 400}} << qint64(60000) << qint64(10000) << QString();
    }
    void acertoDeAntesAbateComoAntes()
    {
        QFETCH(double, caucao);
        QFETCH(QVariantMap, meses);
        QFETCH(qint64, pedeMaio);
        QFETCH(qint64, pedeJunho);
        QFETCH(QString, devolverEmJunho);
        montar(Contrato());
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'pessoa' || id || '@exemplo.com.br' WHERE id IN (11, 12)"));
        lancar({"9|2024-05|aluguel|Aluguel 05/2024|1000|2024-05-10|aberto|0"});
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, "
                                        "valor, vencimento, situacao) VALUES (8, '2024-04', 11, ?, ?, 'extra', 'Conserto do portão', "
                                        "200, '2024-04-10', 'aberto')"),
                         {kImovel, kContrato});
        const int pintura = acertoDeAntes({{QStringLiteral("Pintura"), 300, false}},
                                          {{QStringLiteral("Devolução da caução"), caucao, true}}, meses);
        Fatura::Conteudo junho, maio, abril;
        QVERIFY(Fatura::montar(pintura, &junho));
        QVERIFY(Fatura::montar(9, &maio));
        QVERIFY(Fatura::montar(8, &abril));
        QCOMPARE(maio.centavos, pedeMaio);
        QCOMPARE(junho.centavos, pedeJunho);
        // A da Ana pede o que ela deve, sem crédito do inquilino
        QCOMPARE(abril.centavos, qint64(20000));
        QVERIFY2(!abril.html.contains(QStringLiteral("Crédito da rescisão")), qPrintable(abril.html));
        if (devolverEmJunho.isEmpty())
            QVERIFY2(!junho.html.contains(QStringLiteral("A devolver")), qPrintable(junho.html));
        else
            QVERIFY2(junho.html.contains(devolverEmJunho), qPrintable(junho.html));
        QVERIFY(!maio.html.contains(QStringLiteral("A devolver")));
        // Os avisos do dia antes do vencimento do acerto: cada grupo do Bruno com a sua parte, e o da Ana inteiro
        qint64 doBruno = 0, daAna = 0;
        for (const Avisos::Item &it : Avisos::pendentes(kDez.addDays(4)))
            (it.idPessoa == 12 ? doBruno : daAna) += Dinheiro::centavos(it.valor);
        QCOMPARE(doBruno, pedeMaio + pedeJunho);
        QCOMPARE(daAna, qint64(20000));
        // O inquilino pagou maio inteiro depois: o crédito que o abatia volta para o mês da saída, a devolver
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago', valor_pago = valor WHERE id = 9")));
        Fatura::Conteudo depois;
        QVERIFY(Fatura::montar(pintura, &depois));
        QCOMPARE(depois.centavos, qint64(0));
        QVERIFY2(depois.html.contains(QStringLiteral("A devolver ao(à) locatário(a): ") + Dinheiro::reaisHtml(caucao - 300)),
                 qPrintable(depois.html));
    }

    // O contrato do acerto de antes reaberto não tem mais créditos da rescisão: a fatura e o aviso pedem tudo o que está
    // em aberto. Nem o encerrado só com a data (sem acerto) herda os de um acerto de antes
    void reabertoSemOsCreditos_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("reaberto") << "reabrir";
        QTest::newRow("reaberto e encerrado sem acerto") << "encerrar";
    }
    void reabertoSemOsCreditos()
    {
        QFETCH(QString, como);
        montar(Contrato());
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'bruno@exemplo.com.br' WHERE id = 12"));
        lancar({"9|2024-05|aluguel|Aluguel 05/2024|1000|2024-05-10|aberto|0"});
        const int pintura = acertoDeAntes({{QStringLiteral("Pintura"), 300, false}},
                                          {{QStringLiteral("Devolução da caução"), 600, true}}, {{QStringLiteral("2024-05"), 600}});
        Fatura::Conteudo antes;
        QVERIFY(Fatura::montar(9, &antes));
        QCOMPARE(antes.centavos, qint64(40000));
        QString erro;
        if (como == QLatin1String("reabrir")) {
            QVERIFY2(Contratos::reabrir(kContrato, &erro), qPrintable(erro));
        } else {
            QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'ativo', encerrado_em = '' WHERE id = ?"),
                                     {kContrato}));
            QVERIFY2(Rescisao::encerrarSemAcerto(kContrato, kDez, &erro), qPrintable(erro));
        }
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT rescisao_creditos FROM contratos WHERE id = ?"), {kContrato}).toString(),
                 QString());
        Fatura::Conteudo maio, junho;
        QVERIFY(Fatura::montar(9, &maio));
        QVERIFY(Fatura::montar(pintura, &junho));
        QCOMPARE(maio.centavos, qint64(100000));
        QCOMPARE(junho.centavos, qint64(30000));
        for (const Fatura::Conteudo *f : {&maio, &junho})
            QVERIFY2(!f->html.contains(QStringLiteral("Crédito da rescisão")), qPrintable(f->html));
        qint64 pedidoNosAvisos = 0;
        for (const Avisos::Item &it : Avisos::pendentes(kDez.addDays(4)))
            pedidoNosAvisos += Dinheiro::centavos(it.valor);
        QCOMPARE(pedidoNosAvisos, qint64(130000));
    }

    // O acerto desta versão, reaberto o contrato: o que os créditos quitaram volta a ser devido como se o acerto não
    // tivesse sido gravado (cada cobrança em aberto de novo, inteira, sem o restante), o aluguel negativo dos dias não
    // usados sai, e os débitos do acerto ficam como ficam num acerto de antes. Tudo vai para a rede como qualquer
    // mudança. Aluguel de R$ 1.730,00; junho e julho em aberto, agosto pago; saída em 19/08 com reparos de R$ 412,35
    void reabertoDesfazOAcertoDosCreditos_data()
    {
        QTest::addColumn<double>("caucao");
        QTest::addColumn<int>("restantes");   // os restantes que o acerto separou e que a reabertura junta de volta
        QTest::addColumn<QString>("agostoAntes"); // o recebido dos repasses de agosto com o acerto de pé
        const QStringList livro{"aluguel|aberto|1730.00|Aluguel 06/2026|2026-07-10|2026-06",
                                "aluguel|aberto|1730.00|Aluguel 07/2026|2026-08-10|2026-07",
                                "aluguel|pago|1730.00|Aluguel 08/2026|2026-09-10|2026-08",
                                "extra|aberto|412.35|Reparos da vistoria|2026-08-24|2026-08"};
        QTest::addColumn<QStringList>("depois");
        // 1.730,00 + 1.439,68 (julho, em parte) + 1.730,00 (agosto) − 669,68 (dias não usados)
        QTest::newRow("caução de R$ 2.500,00") << 2500.0 << 1 << "4230.00" << livro;
        // 1.730,00 + 1.730,00 + 412,35 + 1.730,00 − 669,68
        QTest::newRow("caução de R$ 6.000,00") << 6000.0 << 0 << "4932.67" << livro;
        // Só os dias não usados: 669,68 de junho, 1.730,00 − 669,68
        QTest::newRow("sem caução") << 0.0 << 1 << "1730.00" << livro;
    }
    void reabertoDesfazOAcertoDosCreditos()
    {
        QFETCH(double, caucao);
        QFETCH(int, restantes);
        QFETCH(QString, agostoAntes);
        QFETCH(QStringList, depois);
        Contrato c;
        c.aluguel = 1730;
        montar(c);
        lancar({"1|2026-06|aluguel|Aluguel 06/2026|1730|2026-07-10|aberto|0", "2|2026-07|aluguel|Aluguel 07/2026|1730|2026-08-10|aberto|0",
                "3|2026-08|aluguel|Aluguel 08/2026|1730|2026-09-10|pago|1730"});
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET pago_em = '2026-08-05', forma_pagamento = 'pix' WHERE id = 3"));
        Rescisao::Acerto a = acertoEm(QDate(2026, 8, 19));
        a.itens = {{QStringLiteral("Reparos da vistoria"), 412.35, false}};
        if (caucao > 0)
            a.itens.append({QStringLiteral("Devolução da caução"), caucao, true});
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        const auto recebidoEmAgosto = [] {
            double recebido = 0;
            for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2026-08")))
                recebido += l.recebido;
            return QString::number(recebido, 'f', 2);
        };
        QCOMPARE(recebidoEmAgosto(), agostoAntes);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_origem > 0")), restantes);
        const int doAcerto = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE forma_pagamento = 'rescisao'"));

        SyncLocal::ligarCaptura(true);
        QVERIFY2(Contratos::reabrir(kContrato, &erro), qPrintable(erro));
        SyncLocal::ligarCaptura(false);
        QCOMPARE(situacaoDoContrato(), QStringLiteral("ativo|"));
        QCOMPARE(lancamentos(), depois);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE forma_pagamento = 'rescisao' OR "
                                                   "valor_pago <> 0 AND situacao = 'aberto'")),
                 0);
        // Os donos recebem em agosto só o aluguel que o inquilino pagou, sem o negativo dos dias
        QCOMPARE(recebidoEmAgosto(), QStringLiteral("1730.00"));
        // A rede leva cada cobrança de volta em aberto e a saída do negativo e dos restantes
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE tabela = 'lancamentos' AND "
                                                   "operacao = 'd'")),
                 restantes + 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(DISTINCT chave) FROM sync_mudancas WHERE tabela = 'lancamentos' "
                                                   "AND operacao = 'u' AND json_extract(colunas, '$.situacao') = 'aberto'")),
                 doAcerto - 1);
        // Encerrado de novo, o acerto é o mesmo de antes da primeira vez
        Rescisao::Acerto outra = acertoEm(QDate(2026, 8, 19));
        QCOMPARE(outra.totalEmAberto, a.totalEmAberto + 412.35);
    }

    // Com o repasse do mês em que o acerto quitou já feito (o negativo dos dias e o que a caução pagou estão nele), a
    // reabertura é recusada e diz qual repasse desfazer antes; nada muda. Desfeito o repasse, o contrato reabre
    void reabrirComORepasseDoAcertoFeito()
    {
        montar(Contrato());
        lancar({"4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|pago|1000"});
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET pago_em = '2024-06-03', forma_pagamento = 'pix' WHERE id = 4"));
        Rescisao::Acerto a = acertoEm(kDez);
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2024-06")))
            QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2024-06"), l, QDate(2024, 7, 10), QStringLiteral("pix"), QString(), &erro),
                     qPrintable(erro));
        const QStringList antes = lancamentos();
        QCOMPARE(antes.size(), 2);
        // Na ficha: "Reabrir" mostra a razão e o contrato segue encerrado
        {
            ContratosView v;
            v.show();
            v.abrirContrato(kContrato, false);
            CaixaLida lida;
            responderCaixa(QStringLiteral("OK"), &lida);
            v.pedirEncerrarOuReabrir(kContrato);
            QCOMPARE(lida.titulo, QStringLiteral("Contratos"));
            QCOMPARE(lida.texto, QStringLiteral("O repasse de 06/2024 deste contrato já foi feito com o acerto da rescisão (o que "
                                                "os créditos quitaram e os dias não usados devolvidos). Para reabrir o "
                                                "contrato, desfaça o repasse antes (tela Repasses)."));
            QVERIFY(!v.ativo());
        }
        QCOMPARE(situacaoDoContrato(), QStringLiteral("encerrado|2024-06-10"));
        QCOMPARE(lancamentos(), antes);

        QSqlQuery q(QStringLiteral("SELECT id FROM repasses WHERE id_contrato = 7"));
        while (q.next())
            QVERIFY2(Repasses::desfazer(q.value(0).toInt(), &erro), qPrintable(erro));
        QVERIFY2(Contratos::reabrir(kContrato, &erro), qPrintable(erro));
        QCOMPARE(lancamentos(), QStringList{"aluguel|pago|1000.00|Aluguel 06/2024|2024-06-10|2024-06"});
    }

    // Um comando da reabertura que falha desfaz tudo: o acerto fica de pé como estava
    void reabrirQueFalhaNaoMudaNada()
    {
        Contrato c;
        c.aluguel = 1730;
        montar(c);
        lancar({"1|2026-06|aluguel|Aluguel 06/2026|1730|2026-07-10|aberto|0", "2|2026-07|aluguel|Aluguel 07/2026|1730|2026-08-10|aberto|0"});
        Rescisao::Acerto a = acertoEm(QDate(2026, 7, 19));
        a.itens = {{QStringLiteral("Devolução da caução"), 2000, true}};
        QString erro;
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        const QStringList antes = lancamentos();
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE OF situacao ON contratos BEGIN "
                                        "SELECT RAISE(ABORT, 'disco cheio'); END"));
        QVERIFY(!Contratos::reabrir(kContrato, &erro));
        QVERIFY2(erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
        QCOMPARE(lancamentos(), antes);
        QCOMPARE(situacaoDoContrato(), QStringLiteral("encerrado|2026-07-19"));
    }

    // Qualquer comando que falha desfaz tudo: o contrato segue aberto e nada foi lançado nem cancelado
    void gravarAcertoDesfazTudo_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("razao");
        QTest::newRow("a multa") << "CREATE TRIGGER falha BEFORE INSERT ON lancamentos WHEN NEW.tipo = 'multa' "
                                    "BEGIN SELECT RAISE(ABORT, 'multa recusada'); END"
                                 << "multa recusada";
        QTest::newRow("um débito") << "CREATE TRIGGER falha BEFORE INSERT ON lancamentos WHEN NEW.tipo = 'extra' "
                                      "BEGIN SELECT RAISE(ABORT, 'extra recusado'); END"
                                   << "extra recusado";
        QTest::newRow("um cancelamento") << "CREATE TRIGGER falha BEFORE UPDATE ON lancamentos WHEN NEW.situacao = "
                                            "'cancelado' BEGIN SELECT RAISE(ABORT, 'não cancela'); END"
                                         << "não cancela";
        QTest::newRow("o contrato") << "CREATE TRIGGER falha BEFORE UPDATE ON contratos "
                                       "BEGIN SELECT RAISE(ABORT, 'contrato travado'); END"
                                    << "contrato travado";
        QTest::newRow("o aluguel do mês") << "CREATE TRIGGER falha BEFORE UPDATE OF valor ON lancamentos "
                                             "BEGIN SELECT RAISE(ABORT, 'aluguel travado'); END"
                                          << "aluguel travado";
        QTest::newRow("a quitação pela caução") << "CREATE TRIGGER falha BEFORE UPDATE ON lancamentos WHEN NEW.forma_pagamento = "
                                                   "'rescisao' BEGIN SELECT RAISE(ABORT, 'quitação recusada'); END"
                                                << "quitação recusada";
        QTest::newRow("o que falta da cobrança quitada em parte")
            << "CREATE TRIGGER falha BEFORE INSERT ON lancamentos WHEN NEW.id_origem > 0 "
               "BEGIN SELECT RAISE(ABORT, 'restante recusado'); END"
            << "restante recusado";
    }
    void gravarAcertoDesfazTudo()
    {
        QFETCH(QString, gatilho);
        QFETCH(QString, razao);
        Contrato c;
        c.inicio = QStringLiteral("2023-01-15");
        c.prazo = 30;
        montar(c);
        lancar({"4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|aberto|0",
                "5|2024-07|aluguel|Aluguel 07/2024|1000|2024-07-10|aberto|0"});
        Rescisao::Acerto a = acertoEm(kDez, false);
        a.itens = {{QStringLiteral("Pintura"), 450, false}, {QStringLiteral("Devolução da caução"), 100, true}};
        const QStringList antes = lancamentos();
        BancoTeste::exec(gatilho);
        QString erro;
        QVERIFY(!Rescisao::gravarAcerto(a, &erro));
        QVERIFY2(erro.contains(razao), qPrintable(erro));
        QCOMPARE(lancamentos(), antes);
        QCOMPARE(situacaoDoContrato(), QStringLiteral("ativo|"));
        // E a transação não ficou aberta: a gravação seguinte funciona
        BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
        QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
        QCOMPARE(situacaoDoContrato(), QStringLiteral("encerrado|2024-06-10"));
    }

    // Entre o cálculo e a gravação, outro computador mexeu no contrato ou no aluguel do mês da saída: o acerto
    // não grava por cima (nada muda) e pede para calcular de novo; o que vence depois e foi pago enquanto isso só
    // fica como está
    void gravarAcertoDesatualizado_data()
    {
        QTest::addColumn<QStringList>("fixos");
        QTest::addColumn<QString>("enquantoIsso");
        QTest::addColumn<QString>("recusa"); // vazia: grava
        const QString aberto = QStringLiteral("4|2024-06|aluguel|Aluguel 06/2024|1000|2024-06-10|aberto|0");
        QTest::newRow("o aluguel do mês foi recebido")
            << QStringList{aberto} << "UPDATE lancamentos SET situacao = 'pago', valor_pago = 1000, pago_em = '2024-06-09' WHERE id = 4"
            << "calcule o acerto de novo";
        QTest::newRow("o aluguel do mês foi cancelado")
            << QStringList{aberto} << "UPDATE lancamentos SET situacao = 'cancelado' WHERE id = 4" << "calcule o acerto de novo";
        QTest::newRow("o aluguel do mês foi lançado")
            << QStringList{} << "INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, situacao) VALUES "
                                "(9, '2024-06', 12, 7, 'aluguel', 1000, 'aberto')"
            << "calcule o acerto de novo";
        QTest::newRow("o contrato já foi encerrado")
            << QStringList{aberto} << "UPDATE contratos SET situacao = 'encerrado', encerrado_em = '2024-06-05' WHERE id = 7"
            << "já está encerrado";
        QTest::newRow("o de depois foi pago: fica pago, o resto grava")
            << QStringList{aberto, QStringLiteral("5|2024-07|aluguel|Aluguel 07/2024|1000|2024-07-10|aberto|0")}
            << "UPDATE lancamentos SET situacao = 'pago', valor_pago = 1000, pago_em = '2024-06-09' WHERE id = 5" << "";
    }
    void gravarAcertoDesatualizado()
    {
        QFETCH(QStringList, fixos);
        QFETCH(QString, enquantoIsso);
        QFETCH(QString, recusa);
        Contrato c;
        c.inicio = QStringLiteral("2023-01-15");
        c.prazo = 30;
        montar(c);
        lancar(fixos);
        Rescisao::Acerto a = acertoEm(kDez, false);
        a.itens = {{QStringLiteral("Pintura"), 450, false}};
        QVERIFY(BancoTeste::exec(enquantoIsso));
        const QStringList antes = lancamentos();
        const QString contratoAntes = situacaoDoContrato();
        QString erro;
        bool desatualizado = false;
        if (recusa.isEmpty()) {
            QVERIFY2(Rescisao::gravarAcerto(a, &erro, &desatualizado), qPrintable(erro));
            QVERIFY(!desatualizado);
            QCOMPARE(situacaoDoContrato(), QStringLiteral("encerrado|2024-06-10"));
            QVERIFY(lancamentos().contains(QStringLiteral("aluguel|pago|1000.00|Aluguel 07/2024|2024-07-10|2024-07")));
            return;
        }
        QVERIFY(!Rescisao::gravarAcerto(a, &erro, &desatualizado));
        QVERIFY(desatualizado);
        QVERIFY2(erro.contains(recusa), qPrintable(erro));
        QCOMPARE(lancamentos(), antes);
        QCOMPARE(situacaoDoContrato(), contratoAntes);
        // Calculado de novo sobre o que está no banco, o acerto grava (menos no contrato já encerrado)
        Rescisao::calcular(a);
        if (contratoAntes.startsWith(QLatin1String("encerrado"))) {
            QVERIFY(!Rescisao::gravarAcerto(a, &erro));
            QCOMPARE(situacaoDoContrato(), contratoAntes);
        } else {
            QVERIFY2(Rescisao::gravarAcerto(a, &erro), qPrintable(erro));
            QCOMPARE(situacaoDoContrato(), QStringLiteral("encerrado|2024-06-10"));
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE tipo = 'aluguel' AND competencia = "
                                                       "'2024-06' AND situacao = 'aberto'")),
                     a.aluguelPago ? 0 : 1);
        }
    }

    // "Só encerrar" muda só o contrato
    void encerrarSemAcerto()
    {
        montar(Contrato{});
        lancar({"4|2024-07|aluguel|Aluguel 07/2024|1000|2024-07-10|aberto|0"});
        const QStringList antes = lancamentos();
        QString erro;
        QVERIFY2(Rescisao::encerrarSemAcerto(kContrato, kDez, &erro), qPrintable(erro));
        QCOMPARE(situacaoDoContrato(), QStringLiteral("encerrado|2024-06-10"));
        QCOMPARE(lancamentos(), antes);
        QVERIFY(!Rescisao::encerrarSemAcerto(99, kDez, &erro));
        QVERIFY(!erro.isEmpty());
        // Já encerrado (por outro computador, digamos): não encerra de novo nem muda a data
        erro.clear();
        QVERIFY(!Rescisao::encerrarSemAcerto(kContrato, kDez.addDays(3), &erro));
        QVERIFY2(erro.contains(QStringLiteral("já está encerrado")), qPrintable(erro));
        QCOMPARE(situacaoDoContrato(), QStringLiteral("encerrado|2024-06-10"));
    }

    // Os textos do termo, na ordem, com os valores do acerto
    void termo()
    {
        Contrato c;
        c.inicio = QStringLiteral("2023-01-15");
        c.prazo = 30;
        montar(c);
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, nome, cpf_cnpj, cidade) VALUES "
                                        "(1, 'Imobiliária Sol', '12.345.678/0001-90', 'Campinas')"));
        lancar({"1|2024-05|condominio||350|2024-05-10|aberto|0", "2|2024-05|extra|Taxa zero|0||aberto|0"});
        Rescisao::Acerto a = acertoEm(kDez, false);
        a.vencimento = QDate(2024, 6, 15);
        a.itens = {{QStringLiteral("Reparo: pintura"), 450, false}, {QStringLiteral("Devolução da caução"), 2000, true},
                   {QStringLiteral("Nada"), 0, false}};
        const QString h = Rescisao::termoHtml(a);
        const QString endereco = Imoveis::enderecoCompleto(kImovel);
        QVERIFY(!endereco.isEmpty());
        const QStringList partes{
            "<style>body { font-size: 10.5pt; }",
            "<table width='100%'><tr><td><h2>Termo de rescisão e acerto de contas</h2><span class='cinza'>Contrato de "
            "locação nº 7, iniciado em 15/01/2023</span></td></tr></table>",
            "<p><b>Locador(a):</b> Carla Dona (999); Davi Dono<br>",
            "<b>Administradora:</b> Imobiliária Sol (12.345.678/0001-90)<br>",
            "<b>Locatário(a):</b> Bruno Lima; Ana Souza (111.222.333-44)<br><b>Imóvel:</b> "
                + ModelosDocumento::escaparHtml(Imoveis::descricao(kImovel)) + " · " + ModelosDocumento::escaparHtml(endereco),
            "<br><b>Entrega das chaves:</b> 10/06/2024</p>",
            "<h3>Débitos do(a) locatário(a)</h3>",
            "<tr><td>Condomínio 05/2024 · vencimento 10/05/2024 (em aberto)</td><td class='v'>R$ 350,00</td></tr>"
            "<tr><td>Taxa zero (em aberto)</td><td class='v'>R$ 0,00</td></tr>",
            "<tr><td>Aluguel de 06/2024, proporcional: 10 de 30 dias</td><td class='v'>R$ 333,33</td></tr>",
            "<tr><td>Multa por devolução antes do prazo (Lei 8.245/91, art. 4º): 3 aluguéis, proporcional a 399 de 912 "
            "dias que faltavam (prazo até 14/07/2025)</td><td class='v'>R$ 1.312,50</td></tr>",
            "<tr><td>Reparo: pintura</td><td class='v'>R$ 450,00</td></tr>",
            "<tr class='total'><td>Total dos débitos</td><td class='v'>R$ 2.445,83</td></tr></table>",
            "<h3>Créditos do(a) locatário(a)</h3>",
            "<tr><td>Devolução da caução</td><td class='v'>R$ 2.000,00</td></tr>",
            "<tr class='total'><td>Total dos créditos</td><td class='v'>R$ 2.000,00</td></tr></table>",
            "<h3>Saldo</h3><p><b>A pagar pelo(a) locatário(a): R$ 445,83</b>, até 15/06/2024.</p>",
            "<p align='justify'>O(A) LOCATÁRIO(A) devolve o imóvel e as chaves nesta data",
            "<p><br></p><p align='right'>Campinas, 10 de junho de 2024.</p>",
            "<td width='50%' align='center'>______________________________<br>Locador(a) / Administradora</td>",
            "<td align='center'>______________________________<br>Testemunha</td></tr></table>"};
        int desde = 0;
        for (const QString &p : partes) {
            const int i = h.indexOf(p, desde);
            QVERIFY2(i >= 0, qPrintable(QStringLiteral("falta, na ordem: %1\n\nem: %2").arg(p, h)));
            desde = i + p.size();
        }
        QVERIFY(!h.contains(QStringLiteral(">Nada<")));
        QVERIFY(!h.contains(QStringLiteral("<html")));
    }

    // O termo do aluguel já pago e do que falta quando foi pago em parte
    void termoDoAluguel_data()
    {
        QTest::addColumn<QStringList>("fixos");
        QTest::addColumn<QDate>("saida");
        QTest::addColumn<QString>("debito");
        QTest::addColumn<QString>("credito");
        QTest::newRow("pago inteiro") << QStringList{"4|2024-06|aluguel||1500|2024-06-10|pago|1500"} << kDez << ""
                                      << "<tr><td>Aluguel de 06/2024 já pago: 20 dias não usados</td><td class='v'>"
                                         "R$ 1.000,00</td></tr>";
        const QStringList emParte{"4|2024-06|aluguel||900|2024-06-05|pago|990", "5|2024-06|aluguel||600|2024-06-10|aberto|0"};
        QTest::newRow("pago em parte, sobra crédito")
            << emParte << kDez << "" << "<tr><td>Aluguel de 06/2024 já pago: 20 dias não usados</td><td class='v'>R$ 400,00</td></tr>";
        QTest::newRow("pago em parte, falta pagar")
            << emParte << QDate(2024, 6, 24) << "<tr><td>Aluguel de 06/2024, proporcional: 24 de 30 dias (R$ 1.200,00), "
                                                "menos R$ 900,00 já pago</td><td class='v'>R$ 300,00</td></tr>"
            << "";
    }
    void termoDoAluguel()
    {
        QFETCH(QStringList, fixos);
        QFETCH(QDate, saida);
        QFETCH(QString, debito);
        QFETCH(QString, credito);
        Contrato c;
        c.aluguel = 1500;
        montar(c);
        lancar(fixos);
        const QString h = Rescisao::termoHtml(acertoEm(saida));
        if (debito.isEmpty())
            QVERIFY2(!h.contains(QStringLiteral("proporcional:")), qPrintable(h));
        else
            QVERIFY2(h.contains(debito), qPrintable(h));
        if (credito.isEmpty())
            QVERIFY2(!h.contains(QStringLiteral("Créditos do(a)")), qPrintable(h));
        else
            QVERIFY2(h.contains(QStringLiteral("<h3>Créditos do(a) locatário(a)</h3>")) && h.contains(credito), qPrintable(h));
    }

    // Nomes, endereços e linhas digitadas com < e & vão escapados; sem cadastro nem donos, sem as linhas deles
    void termoEscapa()
    {
        montar(Contrato{}, false);
        BancoTeste::exec(QStringLiteral("DELETE FROM imovel_proprietarios"));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (30, 'Eva <b>& Cia', '1\"2')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, 30, 'locatario')"),
                         {kContrato});
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET identificacao = 'Sala <1> & 2', endereco = 'Rua A & B <x>'"));
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, nome, cpf_cnpj, cidade) VALUES (1, 'Sol & Lua', '', '')"));
        Rescisao::Acerto a = acertoEm(kDez);
        a.itens = {{QStringLiteral("Pintura <sala> & cozinha"), 100, false}, {QStringLiteral("Volta </td>"), 10, true}};
        const QString h = Rescisao::termoHtml(a);
        for (const char *bruto : {"<b>& Cia", "Sala <1>", "Rua A & B", "<sala>", "Volta </td>"})
            QVERIFY2(!h.contains(QString::fromUtf8(bruto)), bruto);
        for (const char *escapado : {"<b>Locatário(a):</b> Eva &lt;b&gt;&amp; Cia (1&quot;2)<br>", "Sala &lt;1&gt; &amp; 2",
                                        "Rua A &amp; B &lt;x&gt;", "<tr><td>Pintura &lt;sala&gt; &amp; cozinha</td>",
                                        "<tr><td>Volta &lt;/td&gt;</td>", "<b>Administradora:</b> Sol &amp; Lua<br>"})
            QVERIFY2(h.contains(QString::fromUtf8(escapado)), qPrintable(QString::fromUtf8(escapado) + "\n\n" + h));
        QVERIFY(!h.contains(QStringLiteral("Locador(a):</b>")));
        // A cidade vazia deixa só a data
        QVERIFY(h.contains(QStringLiteral("<p align='right'>10 de junho de 2024.</p>")));
        // Sem início válido não há "iniciado em"
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET inicio = ''"));
        QVERIFY(!Rescisao::termoHtml(a).contains(QStringLiteral("iniciado em")));
    }

    // O termo guardado em Documentos sob o contrato, com o nome do primeiro locatário
    void guardarTermo()
    {
        montar(Contrato{});
        const Rescisao::Acerto a = acertoEm(kDez);
        QCOMPARE(Rescisao::nomeDoTermo(a), QStringLiteral("Rescisao contrato 7 - Bruno Lima.pdf"));
        const QByteArray pdf("%PDF-1.4\n% termo\n%%EOF\n");
        QString erro;
        const qint64 id = Rescisao::guardarTermo(a, pdf, &erro);
        QVERIFY2(id > 0, qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT contexto || '|' || id_registro || '|' || nome_arquivo || '|' || "
                                                  "tamanho FROM documentos_emitidos WHERE id = ?"),
                                   {id})
                     .toString(),
                 QStringLiteral("contrato|7|Rescisao contrato 7 - Bruno Lima.pdf|%1").arg(pdf.size()));
        BancoTeste::exec(QStringLiteral("DELETE FROM contrato_pessoas"));
        QCOMPARE(Rescisao::nomeDoTermo(a), QStringLiteral("Rescisao contrato 7 - locatario.pdf"));
    }

    // Depois do acerto gravado: o termo que não entrou em Documentos é dito, com a razão, e pode ser
    // tentado de novo; nunca se diz que foi guardado quando não foi
    void emitirTermo_data()
    {
        QTest::addColumn<QStringList>("respostas"); // às perguntas de tentar de novo
        QTest::addColumn<bool>("voltaAGravar");     // o banco volta a aceitar antes da última resposta
        QTest::addColumn<bool>("abreMal");          // a pasta temporária não aceita o arquivo
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("ultimaCaixa");
        QTest::newRow("guardado e aberto") << QStringList() << false << false << 1 << "";
        QTest::newRow("falha, tenta de novo e guarda") << QStringList{"Yes"} << true << false << 1 << "";
        QTest::newRow("falha duas vezes e desiste") << QStringList{"Yes", "No"} << false << false << 0 << "";
        QTest::newRow("guardado, mas não abriu") << QStringList() << false << true << 1
                                                 << "O termo foi guardado em Documentos, mas não abriu:\n";
        QTest::newRow("nem guardado nem aberto") << QStringList{"No"} << false << true << 0
                                                 << "O termo não foi guardado em Documentos e também não abriu:\n";
    }
    void emitirTermo()
    {
        QFETCH(QStringList, respostas);
        QFETCH(bool, voltaAGravar);
        QFETCH(bool, abreMal);
        QFETCH(int, linhas);
        QFETCH(QString, ultimaCaixa);
        if (ModelosDocumento::gerarPdf(QStringLiteral("<p>x</p>")).isEmpty())
            QFAIL("o motor não fez PDF neste ambiente");
        montar(Contrato{});
        const Rescisao::Acerto a = acertoEm(kDez);
        if (!respostas.isEmpty())
            BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON documentos_emitidos "
                                            "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        QTemporaryDir dir;
        const QByteArray tmpAntes = qgetenv("TMPDIR");
        if (abreMal) {
            // A pasta temporária é um arquivo: o PDF não tem onde ser gravado para abrir
            QFile arquivo(dir.filePath(QStringLiteral("nao-e-pasta")));
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.close();
            qputenv("TMPDIR", arquivo.fileName().toLocal8Bit());
        }
        QList<CaixaLida> lidas;
        QStringList botoes = respostas;
        if (!ultimaCaixa.isEmpty())
            botoes << QStringLiteral("OK");
        if (voltaAGravar) {
            // Na última pergunta o banco já aceita de novo
            quandoModal<QMessageBox>([&lidas](QMessageBox *caixa) {
                lidas.append({caixa->windowTitle(), caixa->text(), true});
                BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
                caixa->button(QMessageBox::Yes)->click();
            });
        } else {
            responderEmSequencia(botoes, &lidas);
        }
        const bool guardado = Rescisao::emitirTermo(nullptr, a);
        if (abreMal) {
            if (tmpAntes.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpAntes);
        }
        QCOMPARE(guardado, linhas == 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato' "
                                                   "AND id_registro = 7")),
                 linhas);
        QCOMPARE(lidas.size(), respostas.size() + (ultimaCaixa.isEmpty() ? 0 : 1));
        for (int i = 0; i < respostas.size(); ++i) {
            QCOMPARE(lidas.at(i).titulo, QStringLiteral("Rescisão"));
            QVERIFY2(lidas.at(i).texto.startsWith(QStringLiteral("O acerto foi gravado, mas o termo não foi guardado em "
                                                                 "Documentos:\ndisco cheio")),
                     qPrintable(lidas.at(i).texto));
            QVERIFY(lidas.at(i).texto.contains(QStringLiteral("Tentar guardar de novo?")));
        }
        if (!ultimaCaixa.isEmpty()) {
            QVERIFY2(lidas.last().texto.startsWith(ultimaCaixa), qPrintable(lidas.last().texto));
            QVERIFY(visualizador.abertos.isEmpty());
        } else {
            // O termo abre, guardado ou não, sem nenhuma mensagem de "guardado"
            QCOMPARE(visualizador.abertos.size(), 1);
            QVERIFY(visualizador.abertos.first().toLocalFile().endsWith(QStringLiteral("Rescisao contrato 7 - Bruno Lima.pdf")));
            for (const CaixaLida &l : lidas)
                QVERIFY(!l.texto.contains(QStringLiteral("foi guardado em Documentos, mas")));
        }
        if (linhas == 1) {
            const QByteArray pdf = BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos")).toByteArray();
            QVERIFY(pdf.startsWith("%PDF"));
        }
    }
};

QTEST_MAIN(TstRescisao)
#include "tst_rescisao.moc"

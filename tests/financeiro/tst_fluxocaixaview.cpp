#include "suporte/BancoTeste.h"

#include "condominio/BotaoSeta.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/FluxoCaixa.h"
#include "financeiro/FluxoCaixaView.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

const QString kAmbar = QStringLiteral("#b08900");

QDate primeiroDoMes() { return QDate::currentDate().addDays(1 - QDate::currentDate().day()); }
// Um dia do mês corrente, como o banco guarda
QString diaDoMes(int dia) { return primeiroDoMes().addDays(dia - 1).toString(QStringLiteral("yyyy-MM-dd")); }
QString br(const QString &iso) { return QDate::fromString(iso, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy")); }

void pessoa(int id, const QString &nome) { BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {id, nome}); }

// Um lançamento com tudo dado; o de cota tem id_cota acima de 0
void lancamento(int id, const QString &descricao, int idPessoa, const QString &valor, const QString &vencimento,
                const QString &situacao, const QString &pagoEm = QString(), const QString &valorPago = QStringLiteral("0"),
                int idCota = 0)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, id_cota, descricao, valor, "
                                    "vencimento, situacao, pago_em, valor_pago) VALUES (?, '2025-01', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, idPessoa, idCota > 0 ? 0 : 1, idCota, descricao, valor, vencimento, situacao,
                      pagoEm.isNull() ? QStringLiteral("") : pagoEm, valorPago});
}

// Uma conta a pagar direto na tabela (paga quando pagoEm não é vazio)
void conta(int id, const QString &descricao, int idPessoa, const QString &vencimento, const QString &valor,
           const QString &pagoEm = QStringLiteral(""), const QString &valorPago = QStringLiteral("0"))
{
    BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, id_pessoa, categoria, vencimento, valor, pago_em, "
                                    "valor_pago) VALUES (?, ?, ?, 'repasse', ?, ?, ?, ?)"),
                     {id, descricao, idPessoa, vencimento, valor, pagoEm, valorPago});
}

bool semCategorias() { return ContasPagar::categorias().isEmpty(); }

// O mês passado, como o banco guarda ("yyyy-MM")
QString mesPassado() { return primeiroDoMes().addMonths(-1).toString(QStringLiteral("yyyy-MM")); }

// O apartamento 10 de Carlos Dono (60%) e Dora Dona (40%), alugado pelo contrato 1 sem taxa, com o aluguel de
// R$ 1.000,00 pago no dia 5 do mês passado: os repasses do mês passado são R$ 600,00 e R$ 400,00
void aluguelDoMesPassado()
{
    pessoa(1, QStringLiteral("Gisele Inquilina"));
    pessoa(2, QStringLiteral("Carlos Dono"));
    pessoa(3, QStringLiteral("Dora Dona"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                    "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '10')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 60), (10, 3, 40)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, taxa_adm_pct) VALUES (1, 10, 1000, 0)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 1, 'locatario')"));
    const QString dia5 = primeiroDoMes().addMonths(-1).addDays(4).toString(QStringLiteral("yyyy-MM-dd"));
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, "
                                    "valor, vencimento, situacao, pago_em, valor_pago, repassar) VALUES (50, ?, 1, 10, 1, "
                                    "'aluguel', 'Aluguel', 1000, ?, 'pago', ?, 1000, 1)"),
                     {mesPassado(), dia5, dia5});
}

// A linha do repasse do mês passado do dono; id_contrato 0 quando não há
Repasses::Linha repasseDe(int idPessoa)
{
    for (const Repasses::Linha &l : Repasses::doMes(mesPassado()))
        if (l.id_pessoa == idPessoa)
            return l;
    return {};
}

// O texto de um repasse do mês passado, como a sua conta a pagar mostra com o favorecido
QString textoDoRepasse(const QString &dono)
{
    return QStringLiteral("Repasse %1 - %2 - %3").arg(Lancamentos::competenciaBr(mesPassado()), Imoveis::descricao(10), dono);
}

} // namespace

// A tela do fluxo de caixa: as linhas do mês (o realizado e o previsto), o saldo corrido e o resumo.
class TstFluxoCaixaView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<FluxoCaixaView> tela;

    FluxoCaixaView *abrir()
    {
        tela = std::make_unique<FluxoCaixaView>();
        tela->resize(1000, 600);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    QAbstractItemModel *modelo() { return tela->findChild<QTableView *>()->model(); }
    QString celula(int linha, int coluna) { return modelo()->index(linha, coluna).data().toString(); }
    QStringList linha(int l)
    {
        QStringList cells;
        for (int c = 0; c < modelo()->columnCount(); ++c)
            cells << celula(l, c);
        return cells;
    }
    bool ambar(int l)
    {
        for (int c = 0; c < modelo()->columnCount(); ++c)
            if (modelo()->index(l, c).data(Qt::ForegroundRole).value<QColor>() != QColor(kAmbar))
                return false;
        return true;
    }
    QString resumo() { return tela->findChild<QLabel *>(QStringLiteral("resumo"))->text(); }
    QString mes() { return tela->findChild<QLabel *>(QStringLiteral("mes"))->text(); }
    QCheckBox *previsto() { return tela->findChild<QCheckBox *>(); }
    BotaoSeta *seta(int direcao)
    {
        for (BotaoSeta *b : tela->findChildren<BotaoSeta *>())
            if (b->direcao() == direcao)
                return b;
        return nullptr;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup()
    {
        tela.reset();
        banco.reset();
    }

    // A comissão de venda recebida entra no dia do recebimento, pelo valor da venda × a porcentagem, com quem a
    // pagou; a recebida em outro mês e a ainda não recebida ficam de fora
    void comissoesDeVendaEntram()
    {
        pessoa(1, QStringLiteral("Gisele Inquilina"));
        pessoa(2, QStringLiteral("Carlos Dono"));
        pessoa(3, QStringLiteral("Ana Compra"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                        "(10, 'casa', 'Casa azul', 'Rua A', '5'), (11, 'casa', 'Casa verde', 'Rua B', '7')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)"));
        lancamento(1, QStringLiteral("Aluguel"), 1, QStringLiteral("2000.00"), diaDoMes(10), QStringLiteral("pago"), diaDoMes(10),
                   QStringLiteral("2000.00"));
        const QString antes = primeiroDoMes().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        BancoTeste::exec(QStringLiteral("INSERT INTO vendas (id, id_imovel, id_comprador, valor, comissao_pct, comissao_paga_por, "
                                        "etapa, comissao_recebida_em) VALUES "
                                        "(1, 10, 3, '350000.00', '6.00', 'vendedor', 'concluida', ?), "
                                        "(2, 11, 3, '1234.56', '5.50', 'comprador', 'escritura', ?), "
                                        "(3, 11, 3, '90000.00', '6.00', 'comprador', 'concluida', ?), "
                                        "(4, 11, 3, '80000.00', '6.00', 'comprador', 'contrato', '')"),
                         {diaDoMes(20), diaDoMes(3), antes});
        abrir();
        QCOMPARE(modelo()->rowCount(), 3);
        QCOMPARE(linha(0), (QStringList{br(diaDoMes(3)), QStringLiteral("Comissão - Venda nº 2 - %1 - Ana Compra").arg(Imoveis::descricao(11)),
                                        QStringLiteral("R$ 67,90"), QString(), QStringLiteral("R$ 67,90")}));
        QCOMPARE(linha(1), (QStringList{br(diaDoMes(10)), QStringLiteral("Aluguel - Gisele Inquilina"), QStringLiteral("R$ 2.000,00"),
                                        QString(), QStringLiteral("R$ 2.067,90")}));
        QCOMPARE(linha(2), (QStringList{br(diaDoMes(20)), QStringLiteral("Comissão - Venda nº 1 - %1 - Carlos Dono").arg(Imoveis::descricao(10)),
                                        QStringLiteral("R$ 21.000,00"), QString(), QStringLiteral("R$ 23.067,90")}));
        QVERIFY(resumo().startsWith(QStringLiteral("Entrou: <b>R$ 23.067,90</b> · Saiu: <b>R$ 0,00</b> · Saldo do mês: "
                                                   "<b>R$ 23.067,90</b>")));
        // Desfeito o recebimento (a data vira NULL), a comissão sai do caixa
        BancoTeste::exec(QStringLiteral("UPDATE vendas SET comissao_recebida_em = NULL WHERE id = 1"));
        tela->carregar();
        QCOMPARE(modelo()->rowCount(), 2);
        QVERIFY(resumo().startsWith(QStringLiteral("Entrou: <b>R$ 2.067,90</b>")));
    }

    // Mês sem nada: tabela vazia e tudo R$ 0,00; o título, as colunas e a caixa do previsto marcada
    void mesSemMovimento()
    {
        abrir();
        QCOMPARE(modelo()->rowCount(), 0);
        QCOMPARE(modelo()->columnCount(), 5);
        QStringList legendas;
        for (int c = 0; c < 5; ++c)
            legendas << modelo()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(legendas, (QStringList{QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("Entrada"),
                                        QStringLiteral("Saída"), QStringLiteral("Saldo")}));
        QCOMPARE(tela->findChild<QLabel *>(QStringLiteral("tituloTela"))->text(), QStringLiteral("Fluxo de caixa"));
        QCOMPARE(mes(), Lancamentos::competenciaPorExtenso(primeiroDoMes().toString(QStringLiteral("yyyy-MM"))));
        QVERIFY(previsto()->isChecked());
        QCOMPARE(previsto()->text(), QStringLiteral("Mostrar o previsto (a receber e a pagar)"));
        QCOMPARE(resumo(), QStringLiteral("Entrou: <b>R$ 0,00</b> · Saiu: <b>R$ 0,00</b> · Saldo do mês: <b>R$ 0,00</b>"
                                          "<br><span style='color:#b08900'>Previsto: a receber R$ 0,00 · a pagar R$ 0,00 · "
                                          "saldo previsto R$ 0,00</span>"));
    }

    // O pago conta pelo valor pago e pelo dia do pagamento; a cota de condomínio fica de fora; sem pagador,
    // o nome vazio; no mesmo dia o recebido vem antes do previsto, e o saldo corrido leva o previsto, o do mês não
    void recebidoEPrevistoNoMesmoDia()
    {
        pessoa(1, QStringLiteral("Ana Souza"));
        pessoa(2, QStringLiteral("Bruno Ávila"));
        lancamento(1, QStringLiteral("Aluguel"), 1, QStringLiteral("1500.00"), diaDoMes(5), QStringLiteral("pago"), diaDoMes(5),
                   QStringLiteral("1530.25"));
        lancamento(2, QStringLiteral("Aluguel"), 2, QStringLiteral("900.00"), diaDoMes(5), QStringLiteral("aberto"));
        lancamento(3, QStringLiteral("IPTU"), 99, QStringLiteral("80.00"), diaDoMes(1), QStringLiteral("pago"), diaDoMes(3),
                   QStringLiteral("80.00"));
        lancamento(4, QStringLiteral("Condomínio"), 1, QStringLiteral("600.00"), diaDoMes(2), QStringLiteral("pago"), diaDoMes(2),
                   QStringLiteral("600.00"), 7);
        lancamento(5, QStringLiteral("Condomínio"), 2, QStringLiteral("600.00"), diaDoMes(6), QStringLiteral("aberto"), QString(),
                   QStringLiteral("0"), 8);
        abrir();
        QCOMPARE(modelo()->rowCount(), 3);
        QCOMPARE(linha(0), (QStringList{br(diaDoMes(3)), QStringLiteral("IPTU - "), QStringLiteral("R$ 80,00"), QString(),
                                        QStringLiteral("R$ 80,00")}));
        QCOMPARE(linha(1), (QStringList{br(diaDoMes(5)), QStringLiteral("Aluguel - Ana Souza"), QStringLiteral("R$ 1.530,25"),
                                        QString(), QStringLiteral("R$ 1.610,25")}));
        QCOMPARE(linha(2), (QStringList{br(diaDoMes(5)), QStringLiteral("(a receber) Aluguel - Bruno Ávila"),
                                        QStringLiteral("R$ 900,00"), QString(), QStringLiteral("R$ 2.510,25")}));
        QVERIFY(!ambar(0));
        QVERIFY(!ambar(1));
        QVERIFY(ambar(2));
        const int direita = int(Qt::AlignRight | Qt::AlignVCenter);
        for (int c : {2, 3, 4})
            QCOMPARE(modelo()->index(1, c).data(Qt::TextAlignmentRole).toInt(), direita);
        QCOMPARE(resumo(), QStringLiteral("Entrou: <b>R$ 1.610,25</b> · Saiu: <b>R$ 0,00</b> · Saldo do mês: <b>R$ 1.610,25</b>"
                                          "<br><span style='color:#b08900'>Previsto: a receber R$ 900,00 · a pagar R$ 0,00 · "
                                          "saldo previsto R$ 2.510,25</span>"));

        // Sem o previsto: as linhas e a linha do previsto saem na hora, e voltam
        previsto()->setChecked(false);
        QCOMPARE(modelo()->rowCount(), 2);
        QCOMPARE(celula(1, 4), QStringLiteral("R$ 1.610,25"));
        QCOMPARE(resumo(), QStringLiteral("Entrou: <b>R$ 1.610,25</b> · Saiu: <b>R$ 0,00</b> · Saldo do mês: <b>R$ 1.610,25</b>"));
        previsto()->setChecked(true);
        QCOMPARE(modelo()->rowCount(), 3);
    }

    // O que ainda entra: nem pago nem cancelado (qualquer outra situação), com resto acima de R$ 0,004
    void oQueFaltaReceber_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("valorPago");
        QTest::addColumn<QString>("entrada"); // vazia = não aparece
        QTest::newRow("em aberto") << QStringLiteral("aberto") << QStringLiteral("250.00") << QStringLiteral("0")
                                   << QStringLiteral("R$ 250,00");
        QTest::newRow("parte paga") << QStringLiteral("aberto") << QStringLiteral("100.00") << QStringLiteral("60.00")
                                    << QStringLiteral("R$ 40,00");
        QTest::newRow("resto de um centavo") << QStringLiteral("aberto") << QStringLiteral("100.00") << QStringLiteral("99.99")
                                             << QStringLiteral("R$ 0,01");
        QTest::newRow("resto de 0,004") << QStringLiteral("aberto") << QStringLiteral("0.004") << QStringLiteral("0")
                                        << QString();
        QTest::newRow("cancelado") << QStringLiteral("cancelado") << QStringLiteral("100.00") << QStringLiteral("0") << QString();
        QTest::newRow("outra situação") << QStringLiteral("renegociado") << QStringLiteral("70.00") << QStringLiteral("0")
                                        << QStringLiteral("R$ 70,00");
        QTest::newRow("pago em outro mês") << QStringLiteral("pago") << QStringLiteral("100.00") << QStringLiteral("0") << QString();
    }
    void oQueFaltaReceber()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, valor);
        QFETCH(QString, valorPago);
        QFETCH(QString, entrada);
        pessoa(1, QStringLiteral("Célia"));
        const QString fora = primeiroDoMes().addMonths(-2).toString(QStringLiteral("yyyy-MM-dd"));
        lancamento(1, QStringLiteral("Aluguel"), 1, valor, diaDoMes(12), situacao,
                   situacao == QLatin1String("pago") ? fora : QString(), valorPago);
        abrir();
        if (entrada.isEmpty()) {
            QCOMPARE(modelo()->rowCount(), 0);
            return;
        }
        QCOMPARE(modelo()->rowCount(), 1);
        QCOMPARE(linha(0), (QStringList{br(diaDoMes(12)), QStringLiteral("(a receber) Aluguel - Célia"), entrada, QString(), entrada}));
        QVERIFY(ambar(0));
    }

    // Só o que cai dentro do mês: o primeiro e o último dia entram, os vizinhos não; uma data guardada que
    // não é data fica na frente, sem texto
    void bordasDoMes()
    {
        pessoa(1, QStringLiteral("Diego"));
        const QDate primeiro = primeiroDoMes();
        const QDate ultimo = primeiro.addMonths(1).addDays(-1);
        const auto iso = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
        const auto pago = [&](int id, const QString &pagoEm) {
            lancamento(id, QStringLiteral("L%1").arg(id), 1, QStringLiteral("10.00"), iso(primeiro), QStringLiteral("pago"), pagoEm,
                       QStringLiteral("10.00"));
        };
        pago(1, iso(primeiro.addDays(-1)));
        pago(2, iso(primeiro));
        pago(3, iso(ultimo));
        pago(4, iso(ultimo.addDays(1)));
        pago(5, primeiro.toString(QStringLiteral("yyyy-MM-1x")));
        // Em aberto que vencem fora do mês não são previstos nele
        lancamento(6, QStringLiteral("antes"), 1, QStringLiteral("10.00"), iso(primeiro.addDays(-1)), QStringLiteral("aberto"));
        lancamento(7, QStringLiteral("depois"), 1, QStringLiteral("10.00"), iso(ultimo.addDays(1)), QStringLiteral("aberto"));
        abrir();
        QCOMPARE(modelo()->rowCount(), 3);
        QCOMPARE(linha(0), (QStringList{QString(), QStringLiteral("L5 - Diego"), QStringLiteral("R$ 10,00"), QString(),
                                        QStringLiteral("R$ 10,00")}));
        QCOMPARE(celula(1, 1), QStringLiteral("L2 - Diego"));
        QCOMPARE(celula(1, 0), primeiro.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(celula(2, 1), QStringLiteral("L3 - Diego"));
        QCOMPARE(celula(2, 4), QStringLiteral("R$ 30,00"));
    }

    // As setas andam de mês em mês; antes de janeiro vem o dezembro do ano anterior, com as suas linhas
    void deJaneiroParaDezembro()
    {
        pessoa(1, QStringLiteral("Élida"));
        const int ano = QDate::currentDate().year();
        lancamento(1, QStringLiteral("Dezembro"), 1, QStringLiteral("10.00"), QStringLiteral("%1-12-10").arg(ano - 1),
                   QStringLiteral("pago"), QStringLiteral("%1-12-10").arg(ano - 1), QStringLiteral("10.00"));
        lancamento(2, QStringLiteral("Janeiro"), 1, QStringLiteral("20.00"), QStringLiteral("%1-01-10").arg(ano),
                   QStringLiteral("pago"), QStringLiteral("%1-01-10").arg(ano), QStringLiteral("20.00"));
        abrir();
        for (int i = 1; i < QDate::currentDate().month(); ++i)
            seta(BotaoSeta::Esquerda)->click();
        QCOMPARE(mes(), Lancamentos::competenciaPorExtenso(QStringLiteral("%1-01").arg(ano)));
        QCOMPARE(modelo()->rowCount(), 1);
        QCOMPARE(celula(0, 1), QStringLiteral("Janeiro - Élida"));
        seta(BotaoSeta::Esquerda)->click();
        QCOMPARE(mes(), Lancamentos::competenciaPorExtenso(QStringLiteral("%1-12").arg(ano - 1)));
        QCOMPARE(modelo()->rowCount(), 1);
        QCOMPARE(celula(0, 1), QStringLiteral("Dezembro - Élida"));
        seta(BotaoSeta::Direita)->click();
        QCOMPARE(mes(), Lancamentos::competenciaPorExtenso(QStringLiteral("%1-01").arg(ano)));
        QCOMPARE(celula(0, 1), QStringLiteral("Janeiro - Élida"));
    }

    // O modelo só lê: carregar o mês não muda o banco
    void soLe()
    {
        pessoa(1, QStringLiteral("Fábio"));
        lancamento(1, QStringLiteral("Aluguel"), 1, QStringLiteral("10.00"), diaDoMes(2), QStringLiteral("aberto"));
        const int mudancas = BancoTeste::contar(QStringLiteral("SELECT total_changes()"));
        QCOMPARE(FluxoCaixa::linhasDoMes(primeiroDoMes(), true).size(), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT total_changes()")), mudancas);
    }

    // Com as contas: a paga no mesmo dia do recebido vem depois dele; a que não venceu no mês não é prevista nele
    void contasDoMes()
    {
        QVERIFY2(!semCategorias(), "as contas a pagar não têm categorias");
        pessoa(1, QStringLiteral("Gisele"));
        pessoa(2, QStringLiteral("Carlos Dono"));
        lancamento(1, QStringLiteral("Aluguel"), 1, QStringLiteral("1500.00"), diaDoMes(10), QStringLiteral("pago"), diaDoMes(10),
                   QStringLiteral("1500.00"));
        conta(1, QStringLiteral("Repasse"), 2, diaDoMes(10), QStringLiteral("1200.00"), diaDoMes(10), QStringLiteral("1200.00"));
        conta(2, QStringLiteral("Internet"), 0, diaDoMes(3), QStringLiteral("99.90"), diaDoMes(4), QStringLiteral("99.90"));
        conta(3, QStringLiteral("Contador"), 0, diaDoMes(20), QStringLiteral("300.00"));
        conta(4, QStringLiteral("Vencida antes"), 0, primeiroDoMes().addDays(-3).toString(QStringLiteral("yyyy-MM-dd")),
              QStringLiteral("55.00"));
        abrir();
        QCOMPARE(modelo()->rowCount(), 4);
        QCOMPARE(linha(0), (QStringList{br(diaDoMes(4)), QStringLiteral("Internet"), QString(), QStringLiteral("R$ 99,90"),
                                        QStringLiteral("R$ -99,90")}));
        QCOMPARE(linha(1), (QStringList{br(diaDoMes(10)), QStringLiteral("Aluguel - Gisele"), QStringLiteral("R$ 1.500,00"),
                                        QString(), QStringLiteral("R$ 1.400,10")}));
        QCOMPARE(linha(2), (QStringList{br(diaDoMes(10)), QStringLiteral("Repasse - Carlos Dono"), QString(),
                                        QStringLiteral("R$ 1.200,00"), QStringLiteral("R$ 200,10")}));
        QCOMPARE(linha(3), (QStringList{br(diaDoMes(20)), QStringLiteral("(a pagar) Contador"), QString(),
                                        QStringLiteral("R$ 300,00"), QStringLiteral("R$ -99,90")}));
        QVERIFY(ambar(3));
        QCOMPARE(resumo(), QStringLiteral("Entrou: <b>R$ 1.500,00</b> · Saiu: <b>R$ 1.299,90</b> · Saldo do mês: <b>R$ 200,10</b>"
                                          "<br><span style='color:#b08900'>Previsto: a receber R$ 0,00 · a pagar R$ 300,00 · "
                                          "saldo previsto R$ -99,90</span>"));
    }

    // Todo repasse feito no mês é dinheiro que sai, no dia dele, uma vez: o marcado na tela Repasses (sem conta
    // a pagar) e o pago pela conta do repasse (que também fica paga, e não sai de novo)
    void repassesFeitosSaem()
    {
        aluguelDoMesPassado();
        QString erro;
        const Repasses::Linha carlos = repasseDe(2);
        QCOMPARE(carlos.valor, 600.0);
        QVERIFY2(Repasses::marcarRepassado(mesPassado(), carlos, QDate::fromString(diaDoMes(8), Qt::ISODate),
                                           QStringLiteral("pix"), QString(), &erro),
                 qPrintable(erro));
        // A de Dora pela conta do repasse
        QCOMPARE(ContasPagar::gerarDosRepasses(mesPassado(), &erro), 1);
        const int conta = BancoTeste::valor(QStringLiteral("SELECT id FROM contas_pagar WHERE chave_repasse <> ''")).toInt();
        QVERIFY2(ContasPagar::pagar(conta, QDate::fromString(diaDoMes(12), Qt::ISODate), 400, QStringLiteral("pix"), &erro),
                 qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 2);

        abrir();
        QCOMPARE(modelo()->rowCount(), 2);
        QCOMPARE(linha(0), (QStringList{br(diaDoMes(8)), textoDoRepasse(QStringLiteral("Carlos Dono")), QString(),
                                        QStringLiteral("R$ 600,00"), QStringLiteral("R$ -600,00")}));
        QCOMPARE(linha(1), (QStringList{br(diaDoMes(12)), textoDoRepasse(QStringLiteral("Dora Dona")), QString(),
                                        QStringLiteral("R$ 400,00"), QStringLiteral("R$ -1.000,00")}));
        QCOMPARE(resumo(), QStringLiteral("Entrou: <b>R$ 0,00</b> · Saiu: <b>R$ 1.000,00</b> · Saldo do mês: <b>R$ -1.000,00</b>"
                                          "<br><span style='color:#b08900'>Previsto: a receber R$ 0,00 · a pagar R$ 0,00 · "
                                          "saldo previsto R$ -1.000,00</span>"));
        // No mês do aluguel, o que entrou; nenhum repasse saiu nele
        seta(BotaoSeta::Esquerda)->click();
        QCOMPARE(modelo()->rowCount(), 1);
        QVERIFY(resumo().startsWith(QStringLiteral("Entrou: <b>R$ 1.000,00</b> · Saiu: <b>R$ 0,00</b>")));
    }

    // O previsto leva os repasses que vencem no mês (o que entrou no mês passado, no dia do repasse) e ainda não
    // foram feitos; o que já tem conta a pagar entra pela conta, uma vez; o feito sai do previsto
    void repassesAPagarNoPrevisto()
    {
        aluguelDoMesPassado();
        const QString dia = diaDoMes(ContasPagar::diaDoRepasse());
        abrir();
        QCOMPARE(modelo()->rowCount(), 2);
        QCOMPARE(linha(0), (QStringList{br(dia), QStringLiteral("(a pagar) ") + textoDoRepasse(QStringLiteral("Carlos Dono")),
                                        QString(), QStringLiteral("R$ 600,00"), QStringLiteral("R$ -600,00")}));
        QCOMPARE(linha(1), (QStringList{br(dia), QStringLiteral("(a pagar) ") + textoDoRepasse(QStringLiteral("Dora Dona")),
                                        QString(), QStringLiteral("R$ 400,00"), QStringLiteral("R$ -1.000,00")}));
        QVERIFY(ambar(0) && ambar(1));
        const QString previsto = QStringLiteral("Entrou: <b>R$ 0,00</b> · Saiu: <b>R$ 0,00</b> · Saldo do mês: <b>R$ 0,00</b>"
                                                "<br><span style='color:#b08900'>Previsto: a receber R$ 0,00 · a pagar "
                                                "R$ 1.000,00 · saldo previsto R$ -1.000,00</span>");
        QCOMPARE(resumo(), previsto);

        // Com as contas dos repasses criadas: as mesmas linhas (agora as contas), nada em dobro
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(mesPassado(), &erro), 2);
        tela->carregar();
        QCOMPARE(modelo()->rowCount(), 2);
        QCOMPARE(celula(0, 1), QStringLiteral("(a pagar) ") + textoDoRepasse(QStringLiteral("Carlos Dono")));
        QCOMPARE(resumo(), previsto);

        // O de Carlos feito: sai no dia, e só o de Dora fica previsto
        QVERIFY(Repasses::marcarRepassado(mesPassado(), repasseDe(2), QDate::fromString(diaDoMes(3), Qt::ISODate),
                                          QStringLiteral("pix"), QString(), &erro));
        tela->carregar();
        QCOMPARE(modelo()->rowCount(), 2);
        QCOMPARE(linha(0).mid(0, 4), (QStringList{br(diaDoMes(3)), textoDoRepasse(QStringLiteral("Carlos Dono")), QString(),
                                                  QStringLiteral("R$ 600,00")}));
        QCOMPARE(celula(1, 1), QStringLiteral("(a pagar) ") + textoDoRepasse(QStringLiteral("Dora Dona")));
        QCOMPARE(resumo(), QStringLiteral("Entrou: <b>R$ 0,00</b> · Saiu: <b>R$ 600,00</b> · Saldo do mês: <b>R$ -600,00</b>"
                                          "<br><span style='color:#b08900'>Previsto: a receber R$ 0,00 · a pagar R$ 400,00 · "
                                          "saldo previsto R$ -1.000,00</span>"));
        // No mês que vem nada disso vence
        seta(BotaoSeta::Direita)->click();
        QCOMPARE(modelo()->rowCount(), 0);
    }
};

QTEST_MAIN(TstFluxoCaixaView)
#include "tst_fluxocaixaview.moc"

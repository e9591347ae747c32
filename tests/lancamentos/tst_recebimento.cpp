#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comuns/CampoValor.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/ReceberDialog.h"
#include "lancamentos/Recebimento.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Recebimento::Resultado)

// O recebimento à mão: inteiro com multa e juros, parcial com o restante (mesmo encargo e repasse),
// as recusas sem nada gravado, o lançamento já recebido em outro computador, o grupo do mês quitado
// e o desfazer; e o diálogo "Receber" de verdade.
class TstRecebimento : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> m_banco;
    // Hoje fixo para o modelo: 10/03/2026, um dia depois do vencimento
    const QDate m_hoje{2026, 3, 10};

    // O aluguel 100 de 03/2026 (R$ 1.000,00, vence 09/03, contrato 3 com 2% de multa e 1% de juros ao
    // mês, encargo 5, fora do repasse) e, quando pedido, o condomínio 101 do mesmo contrato e mês
    static void lancamento(int id, double valor, const QString &vencimento, int idCota = 0)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, "
                                        "id_cota, tipo, descricao, valor, vencimento, situacao, id_encargo, repassar) "
                                        "VALUES (?, ?, 7, 20, 3, ?, 'aluguel', 'Aluguel', ?, ?, 'aberto', 5, 0)"),
                         {id, vencimento.left(7), idCota, valor, vencimento});
    }

    static QString texto(const QString &coluna, int id)
    {
        const QVariant v = BancoTeste::valor(QStringLiteral("SELECT %1 FROM lancamentos WHERE id = ?").arg(coluna), {id});
        return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
            ? QString::number(v.toDouble(), 'f', 2)
            : v.toString();
    }

    static int total() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, tipo_pessoa) VALUES "
                                        "(7, 'Maria Lima', '111.444.777-35', 'PF')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, cidade) VALUES "
                                        "(20, 'casa', 'Casa 1', 'Rua das Flores', '10', 'Lages')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, multa_atraso_pct, "
                                        "juros_mes_pct) VALUES (3, 20, 1000, 2, 1)"));
    }
    void cleanup() { m_banco.reset(); }

    void receber_data()
    {
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QDate>("pagoEm");
        QTest::addColumn<Recebimento::Resultado>("resultado");
        QTest::addColumn<QString>("valor");     // o valor do lançamento depois
        QTest::addColumn<QString>("valorPago");
        QTest::addColumn<QString>("restante");  // vazio = nenhum lançamento novo
        QTest::addColumn<QString>("mensagem");  // começo da recusa

        const auto ok = Recebimento::Resultado::Gravado;
        const auto nao = Recebimento::Resultado::Recusado;
        const QDate dia(2026, 3, 10);
        QTest::newRow("inteiro com multa e juros") << qint64(102033) << dia << ok << "1000.00" << "1020.33" << "" << "";
        QTest::newRow("sem a multa e os juros") << qint64(100000) << dia << ok << "1000.00" << "1000.00" << "" << "";
        // Um dia de atraso: o recebido paga primeiro a multa (20,00) e os juros (0,33); o restante é o que o dia
        // ainda deve (1.020,33 − recebido)
        QTest::newRow("parcial") << qint64(60000) << dia << ok << "579.67" << "600.00" << "420.33" << "";
        QTest::newRow("um centavo a menos") << qint64(99999) << dia << ok << "979.66" << "999.99" << "20.34" << "";
        QTest::newRow("em dia no vencimento") << qint64(100000) << QDate(2026, 3, 9) << ok << "1000.00" << "1000.00"
                                              << "" << "";
        // Mais que o devido: grava o que entrou, sem resto
        QTest::newRow("acima do devido") << qint64(102034) << dia << ok << "1000.00" << "1020.34" << "" << "";
        QTest::newRow("acima do devido em dia") << qint64(100001) << QDate(2026, 3, 1) << ok << "1000.00" << "1000.01"
                                                << "" << "";
        QTest::newRow("zero") << qint64(0) << dia << nao << "1000.00" << "0.00" << "" << "Preencha o valor recebido.";
        // O aluguel de março pago adiantado em fevereiro: a data é a do dinheiro
        QTest::newRow("antes do mês") << qint64(100000) << QDate(2026, 2, 28) << ok << "1000.00" << "1000.00" << "" << "";
        QTest::newRow("meses antes e parcial") << qint64(40000) << QDate(2025, 12, 20) << ok << "400.00" << "400.00"
                                               << "600.00" << "";
        QTest::newRow("no futuro") << qint64(100000) << QDate(2026, 3, 11) << nao << "1000.00" << "0.00" << ""
                                   << "A data do pagamento não pode ser no futuro.";
    }
    void receber()
    {
        QFETCH(qint64, centavos);
        QFETCH(QDate, pagoEm);
        QFETCH(Recebimento::Resultado, resultado);
        QFETCH(QString, valor);
        QFETCH(QString, valorPago);
        QFETCH(QString, restante);
        QFETCH(QString, mensagem);
        lancamento(100, 1000, QStringLiteral("2026-03-09"));

        const Recebimento::Gravacao g = Recebimento::receber(100, pagoEm, centavos, QStringLiteral("pix"), m_hoje);
        QCOMPARE(g.resultado, resultado);
        QVERIFY2(mensagem.isEmpty() ? g.mensagem.isEmpty() : g.mensagem.startsWith(mensagem), qPrintable(g.mensagem));
        QCOMPARE(texto(QStringLiteral("valor"), 100), valor);
        QCOMPARE(texto(QStringLiteral("valor_pago"), 100), valorPago);
        const bool gravou = resultado == Recebimento::Resultado::Gravado;
        QCOMPARE(texto(QStringLiteral("situacao"), 100), gravou ? QStringLiteral("pago") : QStringLiteral("aberto"));
        QCOMPARE(texto(QStringLiteral("pago_em"), 100), gravou ? pagoEm.toString(Qt::ISODate) : QString());
        QCOMPARE(texto(QStringLiteral("forma_pagamento"), 100), gravou ? QStringLiteral("pix") : QString());
        QCOMPARE(total(), restante.isEmpty() ? 1 : 2);
        QCOMPARE(g.idRestante > 0, !restante.isEmpty());
        if (restante.isEmpty())
            return;
        // O restante: o mesmo mês, pagador, imóvel, contrato, tipo, encargo e repasse; o do atrasado vence no
        // dia do pagamento (a multa e os juros até ali já estão nele)
        const int r = g.idRestante;
        const QString vencimento = pagoEm > QDate(2026, 3, 9) ? pagoEm.toString(Qt::ISODate) : QStringLiteral("2026-03-09");
        QCOMPARE(texto(QStringLiteral("valor"), r), restante);
        QCOMPARE(texto(QStringLiteral("situacao"), r), QStringLiteral("aberto"));
        QCOMPARE(texto(QStringLiteral("descricao"), r), QStringLiteral("Aluguel (restante)"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id = ? AND competencia = "
                                                   "'2026-03' AND id_pessoa = 7 AND id_imovel = 20 AND id_contrato = 3 "
                                                   "AND id_cota = 0 AND tipo = 'aluguel' AND vencimento = ? "
                                                   "AND id_encargo = 5 AND repassar = 0 AND valor_pago = 0 AND pago_em = '' "
                                                   "AND criado_em <> ''"),
                                    {r, vencimento}),
                 1);
    }

    // O parcial de um atrasado não perdoa a multa e os juros da parte paga: o recebido paga primeiro a multa e os
    // juros, e o restante custa no dia o que o recebido não cobriu. R$ 1.234,56 com 31 dias de atraso (2% de multa,
    // 1% ao mês): multa 24,69, juros 12,76, devido 1.272,01
    void parcialAtrasadoLevaAMultaEOsJuros_data()
    {
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QDate>("pagoEm");
        QTest::addColumn<QString>("valor");      // o valor que fica no pago: a parte do valor que o recebido pagou
        QTest::addColumn<QString>("restante");
        QTest::addColumn<QString>("vencimento"); // do restante
        QTest::addColumn<QString>("devidoDoRestante"); // o restante pago no mesmo dia
        const QDate dia(2026, 3, 10);
        // 600,00 − 37,45 de multa e juros = 562,55 do valor; falta 1.272,01 − 600,00 = 672,01
        QTest::newRow("600 de 1.272,01") << qint64(60000) << dia << "562.55" << "672.01" << "2026-03-10" << "672.01";
        // Menos que a multa e os juros: nada do valor pago, o restante é o devido menos o recebido
        QTest::newRow("menos que a multa e os juros") << qint64(2000) << dia << "0.00" << "1252.01" << "2026-03-10" << "1252.01";
        QTest::newRow("só a multa e os juros") << qint64(3745) << dia << "0.00" << "1234.56" << "2026-03-10" << "1234.56";
        // Em dia: sem multa nem juros, o restante é o valor menos o recebido, com o vencimento de antes
        QTest::newRow("em dia") << qint64(60000) << QDate(2026, 2, 7) << "600.00" << "634.56" << "2026-02-07" << "634.56";
    }
    void parcialAtrasadoLevaAMultaEOsJuros()
    {
        QFETCH(qint64, centavos);
        QFETCH(QDate, pagoEm);
        QFETCH(QString, valor);
        QFETCH(QString, restante);
        QFETCH(QString, vencimento);
        QFETCH(QString, devidoDoRestante);
        lancamento(100, 1234.56, QStringLiteral("2026-02-07"));
        QCOMPARE(Cobrancas::calcular(100, QDate(2026, 3, 10)).total, 1272.01);
        const Recebimento::Gravacao g = Recebimento::receber(100, pagoEm, centavos, QStringLiteral("pix"), m_hoje);
        QCOMPARE(g.resultado, Recebimento::Resultado::Gravado);
        QCOMPARE(texto(QStringLiteral("valor"), 100), valor);
        QCOMPARE(texto(QStringLiteral("valor_pago"), 100), QString::number(centavos / 100.0, 'f', 2));
        QVERIFY(g.idRestante > 0);
        QCOMPARE(texto(QStringLiteral("valor"), g.idRestante), restante);
        QCOMPARE(texto(QStringLiteral("vencimento"), g.idRestante), vencimento);
        QCOMPARE(QString::number(Cobrancas::calcular(g.idRestante, pagoEm).total, 'f', 2), devidoDoRestante);
    }

    // A multa de uma dívida é cobrada uma vez: o restante do parcial atrasado (672,01, vencendo em 10/03, com a
    // multa já paga pelo primeiro recebimento) rende só os juros de 1% ao mês dali em diante, sem outros 2%
    // (13,44). Recebido inteiro no dia, fecha sem restante; o lançamento de que saiu não leva a marca.
    void restanteNaoPagaOutraMulta_data()
    {
        QTest::addColumn<int>("dias"); // depois do primeiro recebimento
        QTest::addColumn<QString>("juros");
        QTest::addColumn<QString>("devido");
        // 672,01 × 1% ÷ 30 = 0,224 por dia
        QTest::newRow("no mesmo dia") << 0 << "0.00" << "672.01";
        QTest::newRow("10 dias depois") << 10 << "2.24" << "674.25";   // com outra multa: 687,69
        QTest::newRow("40 dias depois") << 40 << "8.96" << "680.97";   // com outra multa: 694,41
    }
    void restanteNaoPagaOutraMulta()
    {
        QFETCH(int, dias);
        QFETCH(QString, juros);
        QFETCH(QString, devido);
        lancamento(100, 1234.56, QStringLiteral("2026-02-07"));
        const Recebimento::Gravacao g = Recebimento::receber(100, m_hoje, 60000, QStringLiteral("pix"), m_hoje);
        QCOMPARE(g.resultado, Recebimento::Resultado::Gravado);
        const int resto = g.idRestante;
        QCOMPARE(texto(QStringLiteral("valor"), resto), QStringLiteral("672.01"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT multa_cobrada FROM lancamentos WHERE id = ?"), {resto}).toInt(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT multa_cobrada FROM lancamentos WHERE id = 100")).toInt(), 0);

        const QDate dia = m_hoje.addDays(dias);
        const Cobrancas::Calculo c = Cobrancas::calcular(resto, dia);
        QCOMPARE(c.dias, dias);
        QCOMPARE(c.multa, 0.0);
        QCOMPARE(QString::number(c.juros, 'f', 2), juros);
        QCOMPARE(QString::number(c.total, 'f', 2), devido);
        const Recebimento::Gravacao r =
            Recebimento::receber(resto, dia, qRound64(devido.toDouble() * 100), QStringLiteral("dinheiro"), dia);
        QCOMPARE(r.resultado, Recebimento::Resultado::Gravado);
        QCOMPARE(r.idRestante, 0);
        QCOMPARE(texto(QStringLiteral("valor"), resto), QStringLiteral("672.01"));
        QCOMPARE(texto(QStringLiteral("valor_pago"), resto), devido);
        QCOMPARE(total(), 2);
    }

    // O restante de um restante guarda a marca, atrasado ou em dia: 300,00 dez dias depois pagam primeiro os juros
    // (2,24) e o que falta (374,25) vence nesse dia; 100,00 no próprio vencimento deixam 572,01 com o mesmo
    // vencimento. Pagos 40 dias depois do vencimento deles, só os juros: 4,99 e 7,63 (sem 7,49 e 11,44 de multa).
    void restanteDoRestanteGuardaAMarca_data()
    {
        QTest::addColumn<int>("dias");          // do primeiro restante pago em parte, depois de 10/03
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("valorPago"); // a parte do valor que ficou no restante pago
        QTest::addColumn<QString>("restante");
        QTest::addColumn<QString>("vencimento");
        QTest::addColumn<QString>("devido40");  // o restante do restante 40 dias depois do vencimento dele
        QTest::newRow("atrasado") << 10 << qint64(30000) << "297.76" << "374.25" << "2026-03-20" << "379.24";
        QTest::newRow("em dia") << 0 << qint64(10000) << "100.00" << "572.01" << "2026-03-10" << "579.64";
    }
    void restanteDoRestanteGuardaAMarca()
    {
        QFETCH(int, dias);
        QFETCH(qint64, centavos);
        QFETCH(QString, valorPago);
        QFETCH(QString, restante);
        QFETCH(QString, vencimento);
        QFETCH(QString, devido40);
        lancamento(100, 1234.56, QStringLiteral("2026-02-07"));
        const int resto = Recebimento::receber(100, m_hoje, 60000, QStringLiteral("pix"), m_hoje).idRestante;
        QVERIFY(resto > 0);
        const QDate dia = m_hoje.addDays(dias);
        const Recebimento::Gravacao g = Recebimento::receber(resto, dia, centavos, QStringLiteral("pix"), dia);
        QCOMPARE(g.resultado, Recebimento::Resultado::Gravado);
        QVERIFY(g.idRestante > 0);
        QCOMPARE(texto(QStringLiteral("valor"), resto), valorPago);
        QCOMPARE(texto(QStringLiteral("valor"), g.idRestante), restante);
        QCOMPARE(texto(QStringLiteral("vencimento"), g.idRestante), vencimento);
        QCOMPARE(texto(QStringLiteral("descricao"), g.idRestante), QStringLiteral("Aluguel (restante) (restante)"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT multa_cobrada FROM lancamentos WHERE id = ?"), {g.idRestante}).toInt(), 1);
        const Cobrancas::Calculo c = Cobrancas::calcular(g.idRestante, QDate::fromString(vencimento, Qt::ISODate).addDays(40));
        QCOMPARE(c.dias, 40);
        QCOMPARE(c.multa, 0.0);
        QCOMPARE(QString::number(c.total, 'f', 2), devido40);
    }

    // Outro computador recebeu enquanto o diálogo estava aberto: nada se grava, nada se separa
    void jaRecebidoEmOutroComputador()
    {
        lancamento(100, 1000, QStringLiteral("2026-03-09"));
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago', pago_em = '2026-03-09', "
                                        "valor_pago = 1000, forma_pagamento = 'dinheiro' WHERE id = 100"));
        const Recebimento::Gravacao g =
            Recebimento::receber(100, m_hoje, 60000, QStringLiteral("pix"), m_hoje);
        QCOMPARE(g.resultado, Recebimento::Resultado::JaRecebido);
        QVERIFY2(g.mensagem.contains(QStringLiteral("já foi recebido")), qPrintable(g.mensagem));
        QCOMPARE(total(), 1);
        QCOMPARE(texto(QStringLiteral("valor"), 100), QStringLiteral("1000.00"));
        QCOMPARE(texto(QStringLiteral("forma_pagamento"), 100), QStringLiteral("dinheiro"));
        QCOMPARE(texto(QStringLiteral("pago_em"), 100), QStringLiteral("2026-03-09"));
        QVERIFY(g.grupoQuitado.isEmpty());
    }

    // O grupo do mês fica quitado só quando nada mais dele está em aberto; a cota vale antes do contrato
    void grupoQuitado()
    {
        lancamento(100, 1000, QStringLiteral("2026-03-09"));
        lancamento(101, 200, QStringLiteral("2026-03-09"));
        lancamento(102, 300, QStringLiteral("2026-03-09"), 17);
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, tipo, valor, vencimento) "
                                        "VALUES (103, '2026-03', 7, 'avulso', 50, '2026-03-09')"));
        QCOMPARE(Recebimento::receber(100, m_hoje, 60000, QStringLiteral("pix"), m_hoje).grupoQuitado, QString());
        QCOMPARE(Recebimento::receber(101, m_hoje, 20000, QStringLiteral("pix"), m_hoje).grupoQuitado, QString());
        // A cota do mesmo contrato: o grupo é o da cota, e ela ainda contava como aberta no contrato
        QCOMPARE(Recebimento::receber(102, m_hoje, 30000, QStringLiteral("pix"), m_hoje).grupoQuitado, QStringLiteral("U-17"));
        // O restante do aluguel com um dia de atraso: 1.020,33 − 600,00, vencendo no dia do pagamento
        const int resto = BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE descricao = 'Aluguel (restante)'")).toInt();
        QCOMPARE(Recebimento::receber(resto, m_hoje, 42033, QStringLiteral("pix"), m_hoje).grupoQuitado, QStringLiteral("C-3"));
        const Recebimento::Gravacao avulso = Recebimento::receber(103, m_hoje, 5000, QStringLiteral("pix"), m_hoje);
        QCOMPARE(avulso.resultado, Recebimento::Resultado::Gravado);
        QCOMPARE(avulso.grupoQuitado, QString());
    }

    // O desfazer de um parcial: aberto de novo com a parte do valor que o recebido pagou (600,00 menos a multa e os
    // juros de um dia, 20,33), o restante intocado; só o que está pago volta
    void desfazer()
    {
        lancamento(100, 1000, QStringLiteral("2026-03-09"));
        const Recebimento::Gravacao g = Recebimento::receber(100, m_hoje, 60000, QStringLiteral("pix"), m_hoje);
        QCOMPARE(g.resultado, Recebimento::Resultado::Gravado);
        QVERIFY(Recebimento::desfazer(100));
        QCOMPARE(texto(QStringLiteral("situacao"), 100), QStringLiteral("aberto"));
        QCOMPARE(texto(QStringLiteral("valor"), 100), QStringLiteral("579.67"));
        QCOMPARE(texto(QStringLiteral("valor_pago"), 100), QStringLiteral("0.00"));
        QCOMPARE(texto(QStringLiteral("pago_em"), 100), QString());
        QCOMPARE(texto(QStringLiteral("forma_pagamento"), 100), QString());
        QCOMPARE(texto(QStringLiteral("valor"), g.idRestante), QStringLiteral("420.33"));
        QCOMPARE(texto(QStringLiteral("situacao"), g.idRestante), QStringLiteral("aberto"));

        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'cancelado' WHERE id = ?"), {g.idRestante});
        QVERIFY(Recebimento::desfazer(g.idRestante));
        QCOMPARE(texto(QStringLiteral("situacao"), g.idRestante), QStringLiteral("cancelado"));
    }

    // O desfazer de um parcial atrasado devolve ao restante o que o recebimento desfeito tinha pago por ele: o
    // vencimento de antes e a multa ainda por cobrar. Juntos, os dois custam no dia o que o lançamento custava
    // (1.272,01, com um centavo da multa e dos juros arredondados em duas partes); o restante já mudado fica como está
    void desfazerDevolveAMultaAoRestante()
    {
        lancamento(100, 1234.56, QStringLiteral("2026-02-07"));
        const int resto = Recebimento::receber(100, m_hoje, 60000, QStringLiteral("pix"), m_hoje).idRestante;
        lancamento(110, 1234.56, QStringLiteral("2026-02-07"));
        const int outro = Recebimento::receber(110, m_hoje, 60000, QStringLiteral("pix"), m_hoje).idRestante;
        QVERIFY(resto > 0 && outro > 0);
        // O restante do segundo teve o vencimento mudado à mão: é do usuário, o desfazer não o toca
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET vencimento = '2026-03-15' WHERE id = ?"), {outro});
        QVERIFY(Recebimento::desfazer(100));
        QVERIFY(Recebimento::desfazer(110));
        const auto linha = [](int id) {
            return BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|', valor) || situacao || '|' || vencimento || '|' || "
                                                    "multa_cobrada FROM lancamentos WHERE id = ?"),
                                     {id})
                .toString();
        };
        QCOMPARE(linha(100), QStringLiteral("562.55|aberto|2026-02-07|0"));
        QCOMPARE(linha(resto), QStringLiteral("672.01|aberto|2026-02-07|0"));
        QCOMPARE(linha(outro), QStringLiteral("672.01|aberto|2026-03-15|1"));
        // 562,55 + 11,25 + 5,81 e 672,01 + 13,44 + 6,94
        QCOMPARE(Cobrancas::calcular(100, m_hoje).total, 579.61);
        QCOMPARE(Cobrancas::calcular(resto, m_hoje).total, 692.39);
    }

    // Desfazer o parcial que não passou da multa e dos juros: o restante trazia, além do valor, a multa e os juros
    // que o recebido não cobriu; de volta ao vencimento e à multa do lançamento, ele volta ao valor (o reaberto
    // fica com o que pagou do valor, nada), e os dois somam o que o lançamento valia. R$ 1.234,56 com 31 dias:
    // multa 24,69 e juros 12,76; do restante de um parcial (a multa já cobrada), R$ 672,01 com juros de 6,94
    void desfazerOParcialDaMultaEDosJuros_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("multaCobrada");
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("restanteAntes"); // o devido no dia menos o recebido
        QTest::addColumn<QString>("devido");        // o do restante reaberto, no dia: o do lançamento antes
        QTest::newRow("menos que a multa e os juros") << 1234.56 << false << qint64(2000) << "1252.01" << "1272.01";
        QTest::newRow("só a multa e os juros") << 1234.56 << false << qint64(3745) << "1234.56" << "1272.01";
        QTest::newRow("um centavo") << 1234.56 << false << qint64(1) << "1272.00" << "1272.01";
        QTest::newRow("restante, menos que os juros") << 672.01 << true << qint64(500) << "673.95" << "678.95";
    }
    void desfazerOParcialDaMultaEDosJuros()
    {
        QFETCH(double, valor);
        QFETCH(bool, multaCobrada);
        QFETCH(qint64, centavos);
        QFETCH(QString, restanteAntes);
        QFETCH(QString, devido);
        lancamento(100, valor, QStringLiteral("2026-02-07"));
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET multa_cobrada = ? WHERE id = 100"), {multaCobrada ? 1 : 0});
        QCOMPARE(QString::number(Cobrancas::calcular(100, m_hoje).total, 'f', 2), devido);
        const int resto = Recebimento::receber(100, m_hoje, centavos, QStringLiteral("pix"), m_hoje).idRestante;
        QVERIFY(resto > 0);
        QCOMPARE(texto(QStringLiteral("valor"), 100), QStringLiteral("0.00"));
        QCOMPARE(texto(QStringLiteral("valor"), resto), restanteAntes);
        QVERIFY(Recebimento::desfazer(100));
        QCOMPARE(texto(QStringLiteral("situacao"), 100), QStringLiteral("aberto"));
        QCOMPARE(texto(QStringLiteral("valor"), resto), QString::number(valor, 'f', 2));
        QCOMPARE(texto(QStringLiteral("vencimento"), resto), QStringLiteral("2026-02-07"));
        QCOMPARE(QString::number(Cobrancas::calcular(resto, m_hoje).total, 'f', 2), devido);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', SUM(valor)) FROM lancamentos")).toString(),
                 QString::number(valor, 'f', 2));
    }

    // O campo do valor só lê dígitos (os dois últimos são os centavos) e mostra na hora o que leu: o que foi
    // digitado de outro jeito aparece como foi entendido, com a dica do que fica em aberto; sem nenhum dígito
    // o recebimento é recusado. Nada é gravado enquanto o diálogo não é confirmado.
    void valorDigitado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("dicaOuAviso");
        // Vencido ontem: o que falta conta a multa e os juros do dia (1.020,33 − o recebido)
        QTest::newRow("com ponto e vírgula") << "1.000,5" << "R$ 100,05" << "o que falta nessa data (R$ 920,28";
        QTest::newRow("com ponto decimal") << "1000.50" << "R$ 1.000,50" << "(R$ 19,83 a menos)";
        QTest::newRow("negativo") << "-3" << "R$ 0,03" << "o que falta nessa data (R$ 1.020,30";
        QTest::newRow("letras") << "abc" << "R$ 0,00" << "Preencha o valor recebido.";
    }
    void valorDigitado()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        QFETCH(QString, dicaOuAviso);
        lancamento(100, 1000, QDate::currentDate().addDays(-1).toString(Qt::ISODate));
        QWidget tela;
        tela.show();
        QString visto, dica;
        QStringList avisos;
        Interacao::quandoModal(QStringLiteral("Receber"), [&](QWidget *d) {
            auto *valor = d->findChild<CampoValor *>(QStringLiteral("valorRecebido"));
            valor->selectAll();
            QTest::keyClick(valor, Qt::Key_Backspace);
            Interacao::digitar(valor, digitado);
            visto = valor->text();
            dica = d->findChild<QLabel *>(QStringLiteral("dica"))->text();
            if (valor->centavos() == 0) {
                Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                    avisos << m->text();
                    m->accept();
                });
                Interacao::clicar(Interacao::botao(d, QStringLiteral("Receber")));
            }
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
        });
        QVERIFY(!ReceberDialog::receber(&tela, 100));
        QCOMPARE(visto, mostrado);
        QVERIFY2((dica + avisos.join(QLatin1Char(' '))).contains(dicaOuAviso), qPrintable(dica + avisos.join(QLatin1Char(' '))));
        QCOMPARE(total(), 1);
        QCOMPARE(texto(QStringLiteral("situacao"), 100), QStringLiteral("aberto"));
        QCOMPARE(texto(QStringLiteral("valor"), 100), QStringLiteral("1000.00"));
    }

    // A dica do que se recebe: com o campo vazio falta o valor inteiro (nem um centavo a mais); a mais que o
    // devido diz quanto a mais, e recebe assim mesmo; antes do mês do lançamento também recebe
    void dicasDoValor_data()
    {
        QTest::addColumn<QString>("digitado"); // vazio = o campo apagado
        QTest::addColumn<QString>("dica");
        QTest::newRow("vazio") << "" << "<span style='color:#b08900'>Recebendo menos que o valor original: o que falta "
                                        "(R$ 3.500,00) continua em aberto como um lançamento novo.</span>";
        QTest::newRow("um centavo") << "1" << "<span style='color:#b08900'>Recebendo menos que o valor original: o que falta "
                                              "(R$ 3.499,99) continua em aberto como um lançamento novo.</span>";
        QTest::newRow("o devido") << "350000" << "";
        QTest::newRow("a mais") << "350250" << "<span style='color:#b08900'>Recebendo mais que o devido nessa data (R$ 2,50 a "
                                                "mais): o lançamento fica pago com o valor recebido. Confira antes de receber."
                                                "</span>";
    }
    void dicasDoValor()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, dica);
        // O aluguel do mês que vem, em dia hoje
        const QDate vence = QDate::currentDate().addMonths(1);
        lancamento(100, 3500, vence.toString(Qt::ISODate));
        QWidget tela;
        tela.show();
        QString vista;
        Interacao::CaixaLida pergunta;
        Interacao::quandoModal(QStringLiteral("Receber"), [&](QWidget *d) {
            auto *valor = d->findChild<CampoValor *>(QStringLiteral("valorRecebido"));
            valor->selectAll();
            QTest::keyClick(valor, Qt::Key_Backspace);
            if (!digitado.isEmpty())
                Interacao::digitar(valor, digitado);
            vista = d->findChild<QLabel *>(QStringLiteral("dica"))->text();
            if (digitado.isEmpty()) {
                Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
                return;
            }
            Interacao::responderCaixa(QStringLiteral("No"), &pergunta);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Receber")));
        });
        const bool recebeu = ReceberDialog::receber(&tela, 100);
        QCOMPARE(vista, dica);
        QCOMPARE(recebeu, !digitado.isEmpty());
        if (!recebeu)
            return;
        const qint64 centavos = digitado.toLongLong();
        QCOMPARE(pergunta.texto, QStringLiteral("✅ Recebido: %1.\n\nGerar o recibo agora?").arg(Recebimento::dinheiro(centavos / 100.0)));
        QCOMPARE(texto(QStringLiteral("situacao"), 100), QStringLiteral("pago"));
        QCOMPARE(texto(QStringLiteral("valor_pago"), 100), QString::number(centavos / 100.0, 'f', 2));
        QCOMPARE(texto(QStringLiteral("pago_em"), 100), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(total(), centavos < 350000 ? 2 : 1);
    }

    void tabDaDataParaOValor_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::newRow("a data do vencimento") << true;
        QTest::newRow("31 de fevereiro") << false;
    }
    // Só com o teclado, como o caixa recebe: em "Pago em", Ctrl+A, a data sem as barras, Tab, o valor em
    // dígitos e Enter. O Tab sai da data e o valor digitado é o recebido; a data que não existe não vira
    // outra no Tab e é recusada, sem nada gravado
    void tabDaDataParaOValor()
    {
        QFETCH(bool, existe);
        const QDate vencimento = QDate::currentDate().addDays(-3);
        lancamento(100, 1000, vencimento.toString(Qt::ISODate));
        QWidget tela;
        tela.show();
        const QString digitada = existe ? vencimento.toString(QStringLiteral("ddMMyyyy")) : QStringLiteral("31022026");
        QString valorVisto;
        Interacao::CaixaLida caixa;
        Interacao::quandoModal(QStringLiteral("Receber"), [&](QWidget *d) {
            // O diálogo abre com o foco em "Pago em", o primeiro campo
            auto *data = d->findChild<QWidget *>(QStringLiteral("pagoEm"));
            QCOMPARE(QApplication::focusWidget(), data);
            QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
            Interacao::digitar(data, digitada);
            QTest::keyClick(data, Qt::Key_Tab);
            Interacao::digitar(QApplication::focusWidget(), QStringLiteral("60000"));
            valorVisto = d->findChild<CampoValor *>(QStringLiteral("valorRecebido"))->text();
            Interacao::responderCaixa(existe ? QStringLiteral("No") : QStringLiteral("OK"), &caixa);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (!existe) {
                QVERIFY(Interacao::esperar([&caixa]() { return caixa.apareceu; }));
                QVERIFY(d->isVisible());
                Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
            }
        });
        const bool recebeu = ReceberDialog::receber(&tela, 100);
        QCOMPARE(valorVisto, QStringLiteral("R$ 600,00"));
        QVERIFY(caixa.apareceu);
        if (existe) {
            QVERIFY(recebeu);
            QCOMPARE(caixa.texto, QStringLiteral("✅ Recebido: R$ 600,00.\n\nGerar o recibo agora?"));
            QCOMPARE(texto(QStringLiteral("valor_pago"), 100), QStringLiteral("600.00"));
            QCOMPARE(texto(QStringLiteral("pago_em"), 100), vencimento.toString(Qt::ISODate));
        } else {
            QVERIFY(!recebeu);
            QCOMPARE(caixa.titulo, QStringLiteral("Data"));
            QCOMPARE(caixa.texto, QStringLiteral("Pago em: a data 31/02/2026 não existe. Confira o dia e o mês."));
            QCOMPARE(texto(QStringLiteral("situacao"), 100), QStringLiteral("aberto"));
            QCOMPARE(total(), 1);
        }
    }

    // O parcial de hoje de R$ 1.234,56 vencido há 31 dias: a dica diz a multa e os juros que o recebido paga e o
    // que falta com eles; recebido, o restante custa hoje exatamente isso
    void dicaDoParcialAtrasado()
    {
        const QDate hoje = QDate::currentDate();
        lancamento(100, 1234.56, hoje.addDays(-31).toString(Qt::ISODate));
        QWidget tela;
        tela.show();
        QString devido, dica;
        Interacao::quandoModal(QStringLiteral("Receber"), [&](QWidget *d) {
            devido = d->findChild<QLabel *>(QStringLiteral("devido"))->text();
            auto *valor = d->findChild<CampoValor *>(QStringLiteral("valorRecebido"));
            valor->selectAll();
            QTest::keyClick(valor, Qt::Key_Backspace);
            Interacao::digitar(valor, QStringLiteral("60000"));
            dica = d->findChild<QLabel *>(QStringLiteral("dica"))->text();
            Interacao::responderCaixa(QStringLiteral("No"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Receber")));
        });
        QVERIFY(ReceberDialog::receber(&tela, 100));
        QCOMPARE(devido, QStringLiteral("<b>R$ 1.272,01</b> (31 dias de atraso: multa R$ 24,69 + juros R$ 12,76)"));
        QCOMPARE(dica, QStringLiteral("<span style='color:#b08900'>Recebendo menos que o devido: o recebido paga primeiro a "
                                      "multa e os juros (R$ 37,45), depois o valor; o que falta nessa data (R$ 672,01, com "
                                      "a multa e os juros que o recebido não cobre) continua em aberto como um lançamento "
                                      "novo, com vencimento em %1.</span>")
                           .arg(hoje.toString(QStringLiteral("dd/MM/yyyy"))));
        const int resto = BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE id <> 100")).toInt();
        QCOMPARE(texto(QStringLiteral("valor"), 100), QStringLiteral("562.55"));
        QCOMPARE(texto(QStringLiteral("valor_pago"), 100), QStringLiteral("600.00"));
        QCOMPARE(texto(QStringLiteral("valor"), resto), QStringLiteral("672.01"));
        QCOMPARE(Cobrancas::calcular(resto, hoje).total, 672.01);
    }

    // O restante do parcial atrasado de dez dias atrás: o diálogo pede só os juros desses dias, sem outra multa,
    // e recebido assim ele fecha, sem restante
    void dialogoDoRestanteSemOutraMulta()
    {
        const QDate hoje = QDate::currentDate();
        lancamento(100, 1234.56, hoje.addDays(-41).toString(Qt::ISODate));
        const int resto = Recebimento::receber(100, hoje.addDays(-10), 60000, QStringLiteral("pix")).idRestante;
        QVERIFY(resto > 0);
        QCOMPARE(texto(QStringLiteral("valor"), resto), QStringLiteral("672.01"));
        QWidget tela;
        tela.show();
        QString devido;
        qint64 oferecido = -1;
        Interacao::quandoModal(QStringLiteral("Receber"), [&](QWidget *d) {
            devido = d->findChild<QLabel *>(QStringLiteral("devido"))->text();
            oferecido = d->findChild<CampoValor *>(QStringLiteral("valorRecebido"))->centavos();
            Interacao::responderCaixa(QStringLiteral("No"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Receber")));
        });
        QVERIFY(ReceberDialog::receber(&tela, resto));
        QCOMPARE(devido, QStringLiteral("<b>R$ 674,25</b> (10 dias de atraso: multa R$ 0,00 + juros R$ 2,24)"));
        QCOMPARE(oferecido, qint64(67425));
        QCOMPARE(texto(QStringLiteral("valor_pago"), resto), QStringLiteral("674.25"));
        QCOMPARE(total(), 2);
    }

    // O diálogo: o devido de hoje com a multa e os juros, a dica do parcial, a recusa do valor vazio
    // e do lançamento recebido em outro computador enquanto estava aberto
    void dialogo()
    {
        const QDate ontem = QDate::currentDate().addDays(-1);
        lancamento(100, 1000, ontem.toString(Qt::ISODate));
        QWidget tela;
        tela.show();
        QString devido;
        QString dicaParcial;
        QStringList avisos;
        Interacao::quandoModal(QStringLiteral("Receber"), [&](QWidget *d) {
            devido = d->findChild<QLabel *>(QStringLiteral("devido"))->text();
            auto *valor = d->findChild<CampoValor *>(QStringLiteral("valorRecebido"));
            QCOMPARE(valor->centavos(), qint64(102033));
            QVERIFY(d->findChild<QLabel *>(QStringLiteral("dica"))->text().isEmpty());
            // Vazio: avisa e fica aberto com o foco no valor
            valor->selectAll();
            QTest::keyClick(valor, Qt::Key_Backspace);
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                avisos << m->text();
                m->accept();
            });
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Receber")));
            QVERIFY(d->isVisible());
            QCOMPARE(d->focusWidget(), static_cast<QWidget *>(valor));
            Interacao::digitar(valor, QStringLiteral("60000"));
            dicaParcial = d->findChild<QLabel *>(QStringLiteral("dica"))->text();
            // Outro computador recebe agora
            BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago' WHERE id = 100"));
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                avisos << m->text();
                m->accept();
            });
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Receber")));
        });
        ReceberDialog::receber(&tela, 100);
        QCOMPARE(devido, QStringLiteral("<b>R$ 1.020,33</b> (1 dia de atraso: multa R$ 20,00 + juros R$ 0,33)"));
        // Um dia de atraso: os 600,00 pagam a multa e os juros (20,33) e 579,67 do valor; faltam 1.020,33 − 600,00
        QCOMPARE(dicaParcial, QStringLiteral("<span style='color:#b08900'>Recebendo menos que o devido: o recebido paga "
                                             "primeiro a multa e os juros (R$ 20,33), depois o valor; o que falta nessa "
                                             "data (R$ 420,33, com a multa e os juros que o recebido não cobre) continua "
                                             "em aberto como um lançamento novo, com vencimento em %1.</span>")
                                  .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
        QCOMPARE(avisos.size(), 2);
        QCOMPARE(avisos.value(0), QStringLiteral("Preencha o valor recebido."));
        QVERIFY2(avisos.value(1).contains(QStringLiteral("já foi recebido")), qPrintable(avisos.value(1)));
        QCOMPARE(total(), 1);
        QCOMPARE(texto(QStringLiteral("valor"), 100), QStringLiteral("1000.00"));

        // Recebido de verdade: a pergunta do recibo (Não) e o pago gravado
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'aberto' WHERE id = 100"));
        Interacao::CaixaLida pergunta;
        Interacao::quandoModal(QStringLiteral("Receber"), [&](QWidget *d) {
            Interacao::responderCaixa(QStringLiteral("No"), &pergunta);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Receber")));
        });
        QVERIFY(ReceberDialog::receber(&tela, 100));
        QCOMPARE(pergunta.texto, QStringLiteral("✅ Recebido: R$ 1.020,33.\n\nGerar o recibo agora?"));
        QCOMPARE(texto(QStringLiteral("valor_pago"), 100), QStringLiteral("1020.33"));
        QCOMPARE(texto(QStringLiteral("situacao"), 100), QStringLiteral("pago"));
    }
};

QTEST_MAIN(TstRecebimento)
#include "tst_recebimento.moc"

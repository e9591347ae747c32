// O mesmo lançamento recebido aqui e em outro computador sem um ver o outro: vale inteiro o recebimento
// que o servidor pôs primeiro (o restante dele junto), o outro sai inteiro (o restante dele junto), e quem
// fez o que saiu fica sabendo qual ficou e quanto devolver ou conferir.
#include "BancoTeste.h"
#include "LoteRecebido.h"

#include "banco/SyncLocal.h"
#include "lancamentos/Recebimento.h"
#include "rede/SyncLotes.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QTest>

namespace {

constexpr qint64 kSeq = 100; // o seq do lote recebido
constexpr int kAluguel = 100;
constexpr int kRestanteDeLa = 50000001;
const QString kRotulo = QStringLiteral("Lançamento \"Aluguel 11/2026\"");
const QString kOrigem = QStringLiteral("computador \"Sala\"");

void gravarEstado(const QString &chave, const QString &valor)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET "
                                    "valor = excluded.valor"),
                     {chave, valor});
}

bool semCaptura(const QString &sql)
{
    gravarEstado(QStringLiteral("captura"), QStringLiteral("0"));
    const bool ok = BancoTeste::exec(sql);
    gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
    return ok;
}

QString dia(int diasAtras) { return QDate::currentDate().addDays(-diasAtras).toString(Qt::ISODate); }
QString diaBr(int diasAtras) { return QDate::currentDate().addDays(-diasAtras).toString(QStringLiteral("dd/MM/yyyy")); }

const QString kDiaLa = dia(3);
const QString kDiaAqui = dia(1);

QString desfeitoAqui(const QString &la, const QString &emAberto, const QString &aqui)
{
    return kRotulo + QStringLiteral(": recebido também no computador \"Sala\", que sincronizou antes. Ficou o recebimento de lá (")
           + la + QStringLiteral(" em ") + diaBr(3) + emAberto + QStringLiteral("). O recebimento feito aqui (") + aqui
           + QStringLiteral(" em ") + diaBr(1) + QStringLiteral(") foi desfeito: devolva ou confira os ") + aqui
           + QStringLiteral(" recebidos aqui.");
}

QString descartado(const QString &la, const QString &aqui, int diasAquiAtras = 1)
{
    return kRotulo + QStringLiteral(": o computador \"Sala\" também recebeu este lançamento (") + la + QStringLiteral(" em ")
           + diaBr(3) + QStringLiteral(") sem ver o recebimento que já estava aqui (") + aqui + QStringLiteral(" em ")
           + diaBr(diasAquiAtras) + QStringLiteral("). Ficou o que já estava; o de lá não foi registrado: os ") + la
           + QStringLiteral(" recebidos lá devem ser devolvidos ou conferidos.");
}

} // namespace

class TstDoisRecebimentos : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        gravarEstado(QStringLiteral("computador"), QStringLiteral("3"));
        gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
        SyncLotes::tirarSubstituicoes();
    }
    void cleanup() { m_banco.reset(); }

    void umRecebimentoFica_data();
    void umRecebimentoFica();
    void valorMudadoAquiERecebidoLa_data();
    void valorMudadoAquiERecebidoLa();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstDoisRecebimentos::umRecebimentoFica_data()
{
    QTest::addColumn<QString>("daqui");      // o recebimento feito aqui: "", "pago por outro", "<centavos> <situação do lote>"
    QTest::addColumn<QString>("recebido");   // o que o lote traz: "inteiro", "parcial", "parcial na ordem antiga", "refeito"
    QTest::addColumn<QString>("lancamento"); // valor|valor_pago|situacao|forma_pagamento|pago_em
    QTest::addColumn<QString>("restantes");  // quantos e quanto ficam em aberto
    QTest::addColumn<int>("mudancasDaqui");  // mudanças daqui de lançamentos que ainda vão para a rede
    QTest::addColumn<QStringList>("avisos");

    const QString inteiroDeLa = QStringLiteral("1000.00|1000.00|pago|pix|") + kDiaLa;
    const QString parcialDeLa = QStringLiteral("600.00|600.00|pago|dinheiro|") + kDiaLa;
    const QString r1000 = QStringLiteral("R$ 1.000,00"), r600 = QStringLiteral("R$ 600,00"), r700 = QStringLiteral("R$ 700,00");
    const QString comRestante = QStringLiteral(", com R$ 400,00 ainda em aberto");

    // O daqui ainda sem lugar na ordem do servidor antes do lote: sai inteiro, e o de lá fica inteiro
    QTest::newRow("parcial daqui pendente, inteiro de lá")
        << "60000 pendente" << "inteiro" << inteiroDeLa << "0|0.00" << 0 << QStringList{desfeitoAqui(r1000, {}, r600)};
    // O que se devolve ou confere é tudo o que entrou aqui: o parcial e o recebido do restante dele
    QTest::newRow("parcial daqui com o restante recebido em parte, inteiro de lá")
        << "60000+10000 pendente" << "inteiro" << inteiroDeLa << "0|0.00" << 0 << QStringList{desfeitoAqui(r1000, {}, r700)};
    QTest::newRow("inteiro daqui pendente, parcial de lá com o restante recebido em parte")
        << "100000 pendente" << "parcial com o restante recebido em parte" << parcialDeLa << "1|300.00" << 0
        << QStringList{desfeitoAqui(r700, QStringLiteral(", com R$ 300,00 ainda em aberto"), r1000)};
    QTest::newRow("inteiro daqui pendente, parcial de lá")
        << "100000 pendente" << "parcial" << parcialDeLa << "1|400.00" << 0
        << QStringList{desfeitoAqui(r600, comRestante, r1000)};
    QTest::newRow("parcial daqui num lote sem resposta, inteiro de lá")
        << "60000 sem resposta" << "inteiro" << inteiroDeLa << "0|0.00" << 0 << QStringList{desfeitoAqui(r1000, {}, r600)};
    QTest::newRow("parcial daqui confirmado depois, parcial de lá")
        << "60000 depois" << "parcial" << parcialDeLa << "1|400.00" << 0
        << QStringList{desfeitoAqui(r600, comRestante, r600)};
    QTest::newRow("inteiro daqui pendente, parcial de lá na ordem antiga")
        << "100000 pendente" << "parcial na ordem antiga" << parcialDeLa << "1|400.00" << 0
        << QStringList{desfeitoAqui(r600, comRestante, r1000)};
    // O daqui já tinha lugar antes do lote: fica, e o de lá sai inteiro, com o restante dele
    QTest::newRow("parcial daqui confirmado antes, inteiro de lá")
        << "60000 antes" << "inteiro" << QStringLiteral("600.00|600.00|pago|dinheiro|") + kDiaAqui << "1|400.00" << 2
        << QStringList{descartado(r1000, r600)};
    QTest::newRow("inteiro daqui confirmado antes, parcial de lá")
        << "100000 antes" << "parcial" << QStringLiteral("1000.00|1000.00|pago|pix|") + kDiaAqui << "0|0.00" << 1
        << QStringList{descartado(r600, r1000)};
    // O restante que o de lá separou, recebido em parte lá no mesmo lote, sai com ele (e o restante dele)
    QTest::newRow("inteiro daqui confirmado antes, parcial de lá com o restante recebido em parte")
        << "100000 antes" << "parcial com o restante recebido em parte" << QStringLiteral("1000.00|1000.00|pago|pix|") + kDiaAqui
        << "0|0.00" << 1 << QStringList{descartado(r700, r1000)};
    QTest::newRow("pago por outro computador antes, parcial de lá")
        << "pago por outro" << "parcial" << QStringLiteral("1000.00|1000.00|pago|pix|") + dia(2) << "0|0.00" << 0
        << QStringList{descartado(r600, r1000, 2)};
    // Sem outro recebimento aqui, o recebido entra como veio; o desfazer seguido de outro recebimento também
    QTest::newRow("em aberto aqui") << "" << "parcial" << parcialDeLa << "1|400.00" << 0 << QStringList{};
    QTest::newRow("desfeito e recebido de novo lá") << "pago por outro" << "refeito" << parcialDeLa << "1|400.00" << 0
                                                    << QStringList{};
}

void TstDoisRecebimentos::umRecebimentoFica()
{
    QFETCH(QString, daqui);
    QFETCH(QString, recebido);
    QFETCH(QString, lancamento);
    QFETCH(QString, restantes);
    QFETCH(int, mudancasDaqui);
    QFETCH(QStringList, avisos);

    QVERIFY(semCaptura(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Inquilina')")));
    // Sem multa nem juros: o aluguel vence antes do dia do recebimento, e o restante de um parcial fica no valor
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) VALUES (7, 0, 0, 0)")));
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, valor, "
                                      "vencimento, situacao) VALUES (%1, '2026-11', 1, 7, 'aluguel', 'Aluguel 11/2026', 1000, "
                                      "'2026-12-10', 'aberto')")
                           .arg(kAluguel)));
    if (daqui == QLatin1String("pago por outro")) {
        QVERIFY(semCaptura(QStringLiteral("UPDATE lancamentos SET situacao = 'pago', pago_em = '%1', valor_pago = 1000, "
                                          "forma_pagamento = 'pix' WHERE id = %2")
                               .arg(dia(2))
                               .arg(kAluguel)));
    } else if (!daqui.isEmpty()) {
        const QString recebidos = daqui.section(QLatin1Char(' '), 0, 0);
        const qint64 centavos = recebidos.section(QLatin1Char('+'), 0, 0).toLongLong();
        const QString lote = daqui.section(QLatin1Char(' '), 1);
        const Usuarios::PeloSistema sistema;
        const Recebimento::Gravacao g = Recebimento::receber(kAluguel, QDate::fromString(kDiaAqui, Qt::ISODate), centavos,
                                                             centavos == 100000 ? QStringLiteral("pix") : QStringLiteral("dinheiro"));
        QVERIFY2(g.resultado == Recebimento::Resultado::Gravado, qPrintable(g.mensagem));
        // O recebimento daqui é uma mudança do lançamento só, e o restante vem logo atrás
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(operacao || ':' || mudaram, ' ') FROM (SELECT operacao, "
                                                  "mudaram FROM sync_mudancas WHERE tabela = 'lancamentos' ORDER BY id)"))
                     .toString(),
                 centavos == 100000 ? QStringLiteral("u:situacao,pago_em,valor_pago,forma_pagamento")
                                    : QStringLiteral("u:valor,situacao,pago_em,valor_pago,forma_pagamento i:*"));
        // O restante recebido em parte aqui também, com o restante dele
        if (recebidos.contains(QLatin1Char('+'))) {
            const Recebimento::Gravacao r = Recebimento::receber(g.idRestante, QDate::fromString(kDiaAqui, Qt::ISODate),
                                                                 recebidos.section(QLatin1Char('+'), 1).toLongLong(),
                                                                 QStringLiteral("dinheiro"));
            QVERIFY2(r.resultado == Recebimento::Resultado::Gravado && r.idRestante > 0, qPrintable(r.mensagem));
        }
        const qint64 seq = lote == QLatin1String("pendente") ? -1 : lote == QLatin1String("sem resposta") ? 0
                                                                 : lote == QLatin1String("antes")        ? 80
                                                                                                         : 150;
        if (seq >= 0) {
            QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_mudancas SET lote_id = 'L'")));
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES ('L', ?, "
                                                    "datetime('now', 'localtime'))"),
                                     {seq}));
        }
    }

    // O lote do outro computador, que não viu nada do que foi feito aqui (base 50)
    const QString inteiro = QStringLiteral(R"({"situacao":"pago","pago_em":"%1","valor_pago":1000,"forma_pagamento":"pix"})")
                                .arg(kDiaLa);
    const QString parcial =
        QStringLiteral(R"({"situacao":"pago","pago_em":"%1","valor_pago":600,"forma_pagamento":"dinheiro","valor":600})")
            .arg(kDiaLa);
    const QString resto = QStringLiteral(R"x({"id":%1,"competencia":"2026-11","id_pessoa":1,"id_contrato":7,"tipo":"aluguel",)x"
                                         R"x("descricao":"Aluguel 11/2026 (restante)","valor":400,"vencimento":"2026-12-10",)x"
                                         R"x("situacao":"aberto","id_origem":%2})x")
                              .arg(kRestanteDeLa)
                              .arg(kAluguel);
    LoteRecebido lote(5, QStringLiteral("Sala"));
    const QString l = QStringLiteral("lancamentos");
    if (recebido == QLatin1String("inteiro")) {
        lote.alteracao(l, kAluguel, inteiro, 50);
    } else if (recebido == QLatin1String("parcial")) {
        lote.alteracao(l, kAluguel, parcial, 50).inclusao(l, resto, 50);
    } else if (recebido == QLatin1String("parcial com o restante recebido em parte")) {
        // Lá o restante de R$ 400,00 também recebeu R$ 100,00, e os R$ 300,00 ficaram num restante dele
        const QString restoDoResto =
            QStringLiteral(R"x({"id":%1,"competencia":"2026-11","id_pessoa":1,"id_contrato":7,"tipo":"aluguel",)x"
                           R"x("descricao":"Aluguel 11/2026 (restante) (restante)","valor":300,"vencimento":"2026-12-10",)x"
                           R"x("situacao":"aberto","id_origem":%2})x")
                .arg(kRestanteDeLa + 1)
                .arg(kRestanteDeLa);
        lote.alteracao(l, kAluguel, parcial, 50)
            .inclusao(l, resto, 50)
            .alteracao(l, kRestanteDeLa,
                       QStringLiteral(R"({"situacao":"pago","pago_em":"%1","valor_pago":100,"forma_pagamento":"dinheiro","valor":100})")
                           .arg(kDiaLa),
                       50)
            .inclusao(l, restoDoResto, 50);
    } else if (recebido == QLatin1String("parcial na ordem antiga")) {
        // Como um tarvelo antigo gravava: o restante, o valor e depois o pago, cada um numa mudança
        lote.inclusao(l, resto, 50)
            .alteracao(l, kAluguel, QStringLiteral(R"({"valor":600})"), 50)
            .alteracao(l, kAluguel,
                       QStringLiteral(R"({"situacao":"pago","pago_em":"%1","valor_pago":600,"forma_pagamento":"dinheiro"})")
                           .arg(kDiaLa),
                       50);
    } else {
        lote.alteracao(l, kAluguel, QStringLiteral(R"({"situacao":"aberto","pago_em":"","valor_pago":0,"forma_pagamento":""})"), 50)
            .alteracao(l, kAluguel, parcial, 50)
            .inclusao(l, resto, 50);
    }
    QString erro;
    QVERIFY2(SyncLotes::aplicar(lote.json(), kSeq, &erro), qPrintable(erro));

    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|%.2f|%s|%s|%s', valor, valor_pago, situacao, forma_pagamento, "
                                              "pago_em) FROM lancamentos WHERE id = ?"),
                               {kAluguel})
                 .toString(),
             lancamento);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT count(*) || '|' || printf('%.2f', total(valor)) FROM lancamentos WHERE "
                                              "id <> ? AND situacao = 'aberto'"),
                               {kAluguel})
                 .toString(),
             restantes);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE tabela = 'lancamentos'")), mudancasDaqui);
    QCOMPARE(SyncLotes::tirarSubstituicoes(), avisos);
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), kSeq);
}

// O valor do aluguel mudado aqui para R$ 1.200,00 e o recebimento inteiro (R$ 1.000,00) que chega de lá:
// pendente aqui, este computador acerta o lançamento para todos (o pago fica com os R$ 1.000,00 e os R$
// 200,00 vão para um restante, gravados para a rede depois de ver o lote, e a mudança do valor que ainda
// não saiu dá lugar ao acerto); confirmado antes e sem que quem recebeu o tivesse visto, só diz como o
// lançamento vai ficar (quem acerta é o outro); visto por quem recebeu, não há o que acertar nem dizer
void TstDoisRecebimentos::valorMudadoAquiERecebidoLa_data()
{
    QTest::addColumn<QString>("daqui");      // o estado da mudança do valor daqui
    QTest::addColumn<qint64>("base");        // a base do recebimento de lá (-1: sem base)
    QTest::addColumn<QString>("lancamento"); // valor|valor_pago|situacao
    QTest::addColumn<QString>("restantes");
    QTest::addColumn<QString>("mudancasDaqui"); // as mudanças de lancamentos que ainda vão para a rede
    QTest::addColumn<QStringList>("avisos");

    const QString recebidoLa = kRotulo + QStringLiteral(": recebido no computador \"Sala\" (R$ 1.000,00 em ") + diaBr(3)
                               + QStringLiteral("), que sincronizou %1, sem ver o valor mudado aqui para R$ 1.200,00. Agora o "
                                                "lançamento tem R$ 1.000,00 recebidos e R$ 200,00 ainda em aberto (vale para "
                                                "todos os computadores).");
    QTest::newRow("pendente") << "pendente" << qint64(50) << "1000.00|1000.00|pago" << "1|200.00"
                              << "u:valor:100 i:*:100" << QStringList{recebidoLa.arg(QStringLiteral("antes"))};
    QTest::newRow("confirmado antes, sem ser visto") << "antes" << qint64(50) << "1200.00|1000.00|pago" << "0|0.00"
                                                     << "u:valor:0" << QStringList{recebidoLa.arg(QStringLiteral("depois"))};
    QTest::newRow("confirmado antes e visto") << "antes" << qint64(90) << "1200.00|1000.00|pago" << "0|0.00" << "u:valor:0"
                                              << QStringList{};
    // Sem base, vale a hora: o que foi mudado aqui há menos de 15 minutos não foi visto
    QTest::newRow("sem base, mudado agora") << "antes" << qint64(-1) << "1200.00|1000.00|pago" << "0|0.00" << "u:valor:0"
                                            << QStringList{recebidoLa.arg(QStringLiteral("depois"))};
    QTest::newRow("sem base, mudado há uma hora") << "antes uma hora" << qint64(-1) << "1200.00|1000.00|pago" << "0|0.00"
                                                  << "u:valor:0" << QStringList{};
}

void TstDoisRecebimentos::valorMudadoAquiERecebidoLa()
{
    QFETCH(QString, daqui);
    QFETCH(qint64, base);
    QFETCH(QString, lancamento);
    QFETCH(QString, restantes);
    QFETCH(QString, mudancasDaqui);
    QFETCH(QStringList, avisos);

    QVERIFY(semCaptura(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Inquilina')")));
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, tipo, descricao, valor, vencimento, "
                                      "situacao) VALUES (%1, '2026-11', 1, 'aluguel', 'Aluguel 11/2026', 1000, '2026-12-10', "
                                      "'aberto')")
                           .arg(kAluguel)));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET valor = 1200 WHERE id = ?"), {kAluguel}));
    if (daqui.startsWith(QLatin1String("antes"))) {
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_mudancas SET lote_id = 'L'")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES ('L', 80, "
                                                "datetime('now', 'localtime'))")));
        if (daqui.endsWith(QLatin1String("uma hora")))
            QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_mudancas SET criada_em = datetime('now', 'localtime', '-1 hour')")));
    }

    LoteRecebido lote(5, QStringLiteral("Sala"));
    lote.alteracao(QStringLiteral("lancamentos"), kAluguel,
                   QStringLiteral(R"({"situacao":"pago","pago_em":"%1","valor_pago":1000,"forma_pagamento":"pix"})").arg(kDiaLa),
                   base);
    QString erro;
    QVERIFY2(SyncLotes::aplicar(lote.json(), kSeq, &erro), qPrintable(erro));

    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|%.2f|%s', valor, valor_pago, situacao) FROM lancamentos "
                                              "WHERE id = ?"),
                               {kAluguel})
                 .toString(),
             lancamento);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT count(*) || '|' || printf('%.2f', total(valor)) FROM lancamentos WHERE "
                                              "id <> ? AND situacao = 'aberto' AND id_origem = ?"),
                               {kAluguel, kAluguel})
                 .toString(),
             restantes);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT operacao || ':' || mudaram || ':' || "
                                              "base_seq AS x FROM sync_mudancas WHERE tabela = 'lancamentos' ORDER BY id)"))
                 .toString(),
             mudancasDaqui);
    QCOMPARE(SyncLotes::tirarSubstituicoes(), avisos);
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), kSeq);
}

QTEST_MAIN(TstDoisRecebimentos)
#include "tst_doisrecebimentos.moc"

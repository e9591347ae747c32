/*
 * Walks one repair ticket through its whole life, once with the owner paying and once with the
 * tenant paying. The local database and the fake portal share the test: events and photos are
 * queued on the fake, a search brings them into the database, and later calls send state back,
 * which is checked on the fake's last request. The steps depend on one another, since each one
 * starts from the ticket state the previous step saved. Money is checked as a difference in the
 * owner's transfer before and after the ticket is concluded.
 */
#include "suporte/BancoTeste.h"
#include "suporte/FakeChamados.h"
#include "suporte/Interacao.h"

#include "chamados/Chamados.h"
#include "chamados/PortalApoio.h"
#include "comum/cofre/TokenNoCofre.h"
#include "financeiro/Repasses.h"
#include "lancamentos/Lancamentos.h"

#include <QDir>
#include <QJsonArray>
#include <QLocale>
#include <QtTest>
#include <memory>

// Do portal ao repasse: a inquilina abre o chamado com fotos no portal, a imobiliária agenda, pede a
// autorização ao proprietário, ele autoriza, o conserto é concluído e o custo aparece no repasse do
// proprietário (ou na próxima cobrança da inquilina, com o vencimento do aluguel).
class TstChamadosFluxo : public QObject
{
    Q_OBJECT

private:
    // The flag is shared by value with the callback, so an answer that arrives after the 20-second
    // wait still writes to live memory. Callers store ok in it, so a refused request looks the
    // same as one that never answered: the flag stays false and the wait runs out.
    template <class F> static void esperarFim(F iniciar)
    {
        auto veio = std::make_shared<bool>(false);
        iniciar(veio);
        QVERIFY(Interacao::esperar([veio]() { return *veio; }, 20000));
    }
    // The result starts at -1 for "no answer yet" and becomes -2 on failure, so a failed search
    // ends the wait at once and then fails the comparison instead of passing for zero new tickets.
    static void buscar(int novosEsperados)
    {
        auto r = std::make_shared<int>(-1);
        Chamados::buscarDoPortal([r](bool ok, int novos, const QString &) { *r = ok ? novos : -2; });
        QVERIFY(Interacao::esperar([r]() { return *r != -1; }, 20000));
        QCOMPARE(*r, novosEsperados);
    }
    // Sums the lines of contract 1 for the month; without a line for it the result is 0.
    static double liquido(const QString &competencia)
    {
        double v = 0;
        for (const Repasses::Linha &l : Repasses::doMes(competencia))
            if (l.id_contrato == 1)
                v += l.valor;
        return v;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void doPortalAoRepasse_data()
    {
        QTest::addColumn<QString>("quemPaga");
        QTest::newRow("proprietário") << "proprietario";
        QTest::newRow("inquilina") << "inquilino";
    }
    void doPortalAoRepasse()
    {
        QFETCH(QString, quemPaga);
        BancoTeste banco;
        QVERIFY(banco.ok());
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), banco.pasta(), [] { return QStringLiteral("tok"); }, {});
        TokenNoCofre::esquecer();
        const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Beatriz Lima'), (4, 'Daniel Rocha')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'apartamento', 'Apto 101')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, dia_vencimento, taxa_adm_pct, "
                                                "valor_aluguel) VALUES (1, 10, '2024-01-01', 5, 10, 1000)")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)")));
        // The rent is already paid and marked for transfer in the current month, which gives the
        // owner's transfer an amount to take the repair from. Month and payment date come from
        // today, so the test holds on any date.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, "
                                                "valor_pago, pago_em, situacao, repassar) VALUES (900, ?, 4, 1, 'aluguel', 1000, "
                                                "1000, ?, 'pago', 1)"),
                                 {mes, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO portal_acessos (id_acesso, papel, id_pessoa, id_contrato) "
                                                "VALUES ('A1', 'inquilino', 4, 1), ('A2', 'locador', 2, 0)")));
        FakeChamados portal;

        // 1. A inquilina abre pelo portal, com duas fotos
        portal.foto(QStringLiteral("f1"), FakeChamados::jpeg());
        portal.foto(QStringLiteral("f2"), FakeChamados::png());
        // The event names no contract. The check for id_contrato 1 further down shows that it is
        // worked out from property 10 and person 4.
        portal.evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", "PT-1"}, {"id_imovel", 10}, {"id_pessoa", 4},
                                  {"categoria", "hidraulica"}, {"descricao", "Sifão quebrado"},
                                  {"fotos", QJsonArray{QJsonObject{{"id", "f1"}}, QJsonObject{{"id", "f2"}}}}});
        buscar(1);
        const qint64 id = BancoTeste::valor(QStringLiteral("SELECT id_chamado FROM chamados_portal WHERE id_portal = 'PT-1'")).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(Chamados::quantasFotos(id), 2);
        QCOMPARE(Chamados::carregar(id).id_contrato, 1);

        // 2. A imobiliária agenda; o portal fica sabendo do dia
        Chamados::Chamado c = Chamados::carregar(id);
        c.situacao = QStringLiteral("agendado");
        c.agendado_para = QDate::currentDate().addDays(2);
        c.prestador = QStringLiteral("João Encanador");
        // enviarAndamento receives just the ticket id, so the new state must be in the database
        // before it is called.
        QVERIFY(Chamados::salvar(c));
        esperarFim([id](std::shared_ptr<bool> veio) {
            Chamados::enviarAndamento(id, QString(), [veio](bool ok, const QString &) { *veio = ok; });
        });
        QCOMPARE(portal.api.ultimo().json().value("agendado_para").toString(),
                 Chamados::Portal::agendadoPara(QDate::currentDate().addDays(2)));

        // 3. Pede a autorização ao proprietário, que autoriza pelo portal
        esperarFim([id](std::shared_ptr<bool> veio) {
            Chamados::pedirAutorizacao(id, 2, QStringLiteral("Troca do sifão"), 180, QStringLiteral("João Encanador"),
                                       QStringLiteral("proprietario"), QStringLiteral("email"),
                                       [veio](bool ok, const QString &) { *veio = ok; });
        });
        QCOMPARE(Chamados::noPortal(id).autorizacao, QStringLiteral("pendente"));
        portal.evento(QJsonObject{{"tipo", "autorizacao"}, {"id_chamado", "PT-1"}, {"id_pessoa", 2}, {"resposta", "autorizo"}});
        // Zero is expected because an answer to an authorisation belongs to a known ticket and
        // does not count as a new one.
        buscar(0);
        QCOMPARE(Chamados::noPortal(id).autorizacao, QStringLiteral("autorizo"));

        // 4. Concluído: o custo vai para quem paga
        const double antes = liquido(mes);
        QString erro;
        // The owner's total is read just before this call, so the 180 is the one thing that can
        // move it.
        QVERIFY2(Chamados::concluir(id, QDate::currentDate(), 180, quemPaga, &erro), qPrintable(erro));
        c = Chamados::carregar(id);
        if (quemPaga == QLatin1String("proprietario")) {
            QCOMPARE(liquido(mes), antes - 180);
        } else {
            QCOMPARE(liquido(mes), antes); // a cobrança fica com a imobiliária
            // The tenant's charge is compared as one string: person 4, this month, the due date
            // worked out from day 5 of the contract, and still open.
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_pessoa || '|' || competencia || '|' || vencimento || '|' || situacao "
                                                      "FROM lancamentos WHERE id = ?"),
                                       {c.id_lancamento})
                         .toString(),
                     QStringLiteral("4|%1|%2|aberto")
                         .arg(mes, Lancamentos::vencimento(mes, 5, QStringLiteral("vencido")).toString(QStringLiteral("yyyy-MM-dd"))));
        }
        esperarFim([id](std::shared_ptr<bool> veio) {
            Chamados::enviarAndamento(id, QString(), [veio](bool ok, const QString &) { *veio = ok; });
        });
        QCOMPARE(portal.api.ultimo().json().value("situacao").toString(), QStringLiteral("concluido"));
        // The state last sent is stored locally once the portal has accepted it.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_situacao FROM chamados_portal")).toString(), QStringLiteral("concluido"));
    }
};

QTEST_MAIN(TstChamadosFluxo)
#include "tst_chamadosfluxo.moc"

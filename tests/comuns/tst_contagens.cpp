#include "suporte/BancoTeste.h"

#include "contratos/ContratosListaView.h"
#include "crm/CrmView.h"
#include "imoveis/ImoveisListaView.h"
#include "pessoas/PessoasListaView.h"

#include <QApplication>
#include <QLabel>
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
        QVERIFY(BancoTeste::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                                                "INSERT INTO %1 (%2) SELECT %3 FROM n")
                                     .arg(tabela, colunas, valores)));
    }

private Q_SLOTS:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup() { m_banco.reset(); }

    void listas_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("contagem");
        QTest::newRow("pessoas") << "pessoas" << "1.200 pessoas";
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
            linhas(QStringLiteral("imoveis"), QStringLiteral("id, identificacao"), QStringLiteral("i, 'Casa ' || i"));
            linhas(QStringLiteral("contratos"), QStringLiteral("id, id_imovel, inicio, situacao"), QStringLiteral("i, i, '2025-01-01', 'ativo'"));
            tela = std::make_unique<ContratosListaView>();
        } else {
            linhas(QStringLiteral("crm_interessados"), QStringLiteral("id, nome"), QStringLiteral("i, 'Interessado ' || i"));
            tela = std::make_unique<CrmView>();
        }
        tela->resize(1200, 700);
        tela->show();
        QApplication::processEvents();
        QStringList vistos;
        for (const QLabel *l : tela->findChildren<QLabel *>())
            vistos << l->text();
        QVERIFY2(vistos.contains(contagem), qPrintable(vistos.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TstContagens)
#include "tst_contagens.moc"

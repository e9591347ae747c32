#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "cadastro/InicioView.h"
#include "cadastro/PainelInicio.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
QStringList cartoesNaTela(InicioView &tela)
{
    QStringList nomes;
    for (const QPushButton *b : tela.findChildren<QPushButton *>())
        if (b->objectName().startsWith(QLatin1String("cartao_")))
            nomes.append(b->objectName());
    nomes.sort();
    return nomes;
}
} // namespace

class TstInicioView : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    void cleanup() { m_banco.reset(); }

    void bancoNovoPedeOCadastro();
    void cartaoAbreATelaQueNomeia_data();
    void cartaoAbreATelaQueNomeia();
    void semNadaPendenteAvisa();
    void recarregarSegueOBanco();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstInicioView::bancoNovoPedeOCadastro()
{
    InicioView tela;
    QCOMPARE(cartoesNaTela(tela), QStringList{QStringLiteral("cartao_cadastroPendente")});
    auto *cartao = tela.findChild<QPushButton *>(QStringLiteral("cartao_cadastroPendente"));
    QCOMPARE(cartao->text(), QStringLiteral("🏢 Complete o cadastro da imobiliária\nO nome, o CPF/CNPJ, o endereço e o "
                                            "logotipo vão nos recibos e documentos."));
    QVERIFY(tela.findChild<QLabel *>(QStringLiteral("semCartoes"))->isHidden());

    // Uma linha sem nome ainda é cadastro pendente
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('  ')"));
    tela.recarregar();
    QCOMPARE(cartoesNaTela(tela), QStringList{QStringLiteral("cartao_cadastroPendente")});
}

void TstInicioView::cartaoAbreATelaQueNomeia_data()
{
    QTest::addColumn<QString>("cartao");
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("texto");
    QTest::newRow("cadastro") << QStringLiteral("cartao_cadastroPendente") << QStringLiteral("Configurações")
                              << QStringLiteral("🏢 Complete o cadastro da imobiliária");
    QTest::newRow("imóveis") << QStringLiteral("cartao_imoveisCadastrados") << QStringLiteral("Imóveis")
                             << QStringLiteral("🏢 2 imóveis cadastrados");
    QTest::newRow("pessoas") << QStringLiteral("cartao_pessoasCadastradas") << QStringLiteral("Pessoas")
                             << QStringLiteral("👥 1 pessoa cadastrada");
}

void TstInicioView::cartaoAbreATelaQueNomeia()
{
    QFETCH(QString, cartao);
    QFETCH(QString, tela);
    QFETCH(QString, texto);
    // Dois imóveis ativos e um desativado; uma pessoa ativa e uma desativada
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, ativo) VALUES (1, 1), (2, 1), (3, 0)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, ativo) VALUES (1, 'Ana', 1), (2, 'Bia', 0)"));

    InicioView inicio;
    inicio.show();
    auto *b = inicio.findChild<QPushButton *>(cartao);
    QVERIFY(b);
    QCOMPARE(b->text().section(QLatin1Char('\n'), 0, 0), texto);
    QSignalSpy pedidos(&inicio, &InicioView::irPara);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(pedidos.size(), 1);
    QCOMPARE(pedidos.at(0).at(0).toString(), tela);
}

void TstInicioView::semNadaPendenteAvisa()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária Açoriana')"));
    InicioView tela;
    tela.show();
    QVERIFY(cartoesNaTela(tela).isEmpty());
    auto *vazio = tela.findChild<QLabel *>(QStringLiteral("semCartoes"));
    QVERIFY(vazio->isVisible());
    QCOMPARE(vazio->text(), QStringLiteral("Nada em atraso, vencendo ou pendente. ✅"));
    QVERIFY(tela.findChild<QLabel *>(QStringLiteral("saudacao"))->text().startsWith(QStringLiteral("Imobiliária Açoriana — ")));
}

void TstInicioView::recarregarSegueOBanco()
{
    InicioView tela;
    tela.show();
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, ativo) VALUES (1, 1)"));
    tela.recarregar();
    QCOMPARE(cartoesNaTela(tela), QStringList{QStringLiteral("cartao_imoveisCadastrados")});
    QCOMPARE(tela.findChild<QPushButton *>(QStringLiteral("cartao_imoveisCadastrados"))->text().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("🏢 1 imóvel cadastrado"));
    QVERIFY(tela.findChild<QLabel *>(QStringLiteral("semCartoes"))->isHidden());
}

QTEST_MAIN(TstInicioView)
#include "tst_inicioview.moc"

#include "BancoTeste.h"

#include "anuncios/Anuncios.h"
#include "api/ApiHttp.h"
#include "chamados/PortalApoio.h"
#include "comum/cofre/TokenNoCofre.h"
#include "crm/Crm.h"
#include "financeiro/RepassesApoio.h"
#include "vistorias/VistoriaCampoInterno.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <functional>
#include <memory>

// Num computador em que a imobiliária não está cadastrada (sem o token da API), o próprio cliente da API
// recusa na hora, sem chamar servidor nenhum. Cada lugar que manda algo ao servidor diz a causa como ela é e
// o que fazer, sem o código da recusa; com o token, a mesma recusa é a do servidor e não vira "não cadastrada".
namespace {

QString g_token;

using Texto = std::function<QString(int status, const QJsonObject &resposta, const QString &erroRede)>;

QString doEmailDoExtrato(int s, const QJsonObject &r, const QString &e)
{
    QString t;
    RepassesApoio::respostaDoEmail(s, r, e, QStringLiteral("dono@exemplo.com.br"), &t);
    return t;
}

QString doWhatsAppDoExtrato(int s, const QJsonObject &r, const QString &e)
{
    QString t;
    RepassesApoio::respostaDoWhatsApp(s, r, e, QStringLiteral("Ana"), &t);
    return t;
}

QString dosAnuncios(int s, const QJsonObject &r, const QString &e)
{
    return Anuncios::textoDoErro(s, r.value(QStringLiteral("erro")).toString(), e);
}

} // namespace

Q_DECLARE_METATYPE(Texto)

class TstSemCadastro : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recusaDadaAqui_data();
    void recusaDadaAqui();
    void recusaDoServidor_data() { recusaDadaAqui_data(); }
    void recusaDoServidor();
    void buscaDoSite();

private:
    // O que o cliente da API responde a um pedido deste computador
    void pedir(int *status, QJsonObject *resposta, QString *erroRede);

    std::unique_ptr<BancoTeste> m_banco;
};

void TstSemCadastro::init()
{
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    g_token.clear();
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return g_token; }, {});
    TokenNoCofre::esquecer();
    // Um pedido que escapasse iria a um endereço que não responde, nunca à API de verdade
    qputenv("TARVELO_API", "http://127.0.0.1:9");
}

void TstSemCadastro::cleanup()
{
    m_banco.reset();
    TokenNoCofre::esquecer();
}

void TstSemCadastro::pedir(int *status, QJsonObject *resposta, QString *erroRede)
{
    QNetworkAccessManager rede;
    int vezes = 0;
    const QJsonObject corpo{{QStringLiteral("tipo"), QStringLiteral("repasse")}};
    ApiHttp::requisitar(&rede, "POST", QStringLiteral("/v1/avisos/email"), &corpo,
                        [&](int s, const QJsonObject &r, const QString &e) {
                            ++vezes;
                            *status = s;
                            *resposta = r;
                            *erroRede = e;
                        });
    QCOMPARE(vezes, 1);
}

void TstSemCadastro::recusaDadaAqui_data()
{
    QTest::addColumn<Texto>("texto");
    QTest::addColumn<QString>("consequencia");
    QTest::newRow("extrato por e-mail") << Texto(doEmailDoExtrato) << QStringLiteral("o e-mail do extrato não foi mandado");
    QTest::newRow("extrato pelo WhatsApp") << Texto(doWhatsAppDoExtrato)
                                           << QStringLiteral("o aviso pelo WhatsApp não foi mandado");
    QTest::newRow("anúncios") << Texto(dosAnuncios) << QStringLiteral("nada foi mandado ao site");
    QTest::newRow("portal") << Texto(Chamados::Portal::textoDoErroDoPortal) << QStringLiteral("nada foi mandado ao portal");
    QTest::newRow("celular da vistoria") << Texto(VistoriaCampo::Interno::textoDoErroDoCelular)
                                         << QStringLiteral("nada foi mandado ao celular");
}

void TstSemCadastro::recusaDadaAqui()
{
    QFETCH(Texto, texto);
    QFETCH(QString, consequencia);
    int status = -1;
    QJsonObject resposta;
    QString erroRede;
    pedir(&status, &resposta, &erroRede);
    QCOMPARE(status, 401);
    const QString t = texto(status, resposta, erroRede);
    QCOMPARE(t, QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): ") + consequencia
                    + QStringLiteral(". Ponha o token da API, que vem da Ondrel Tec, em Configurações → Sistema "
                                     "(\"Conta no servidor do tarvelo\")."));
    QVERIFY2(!t.contains(QLatin1String("401")) && !t.contains(QLatin1String("roraz")), qPrintable(t));
}

void TstSemCadastro::recusaDoServidor()
{
    QFETCH(Texto, texto);
    // Com o token, o 401 veio do servidor: a conta ou o token foram recusados lá, não falta cadastro aqui
    g_token = QStringLiteral("tok-recusado");
    TokenNoCofre::esquecer();
    const QString t = texto(401, QJsonObject{{QStringLiteral("erro"), QStringLiteral("roraz_ivarodo")}}, QString());
    QVERIFY2(!t.isEmpty() && !t.contains(QStringLiteral("não está cadastrada")), qPrintable(t));
}

void TstSemCadastro::buscaDoSite()
{
    bool acabou = false, ok = true;
    QString mensagem;
    Crm::buscarDoSite([&](bool certo, int, const QString &m) {
        acabou = true;
        ok = certo;
        mensagem = m;
    });
    QVERIFY(acabou);
    QVERIFY(!ok);
    QCOMPARE(mensagem, ApiHttp::textoSemCadastro(QStringLiteral("os interessados do site não foram buscados")));
    QVERIFY(mensagem.startsWith(QStringLiteral("A imobiliária não está cadastrada neste computador")));
}

QTEST_MAIN(TstSemCadastro)
#include "tst_semcadastro.moc"

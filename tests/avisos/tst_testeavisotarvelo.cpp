// O teste dos avisos do tarvelo: os quatro tipos e os quatro campos, os dados de cada tipo, o PIX de exemplo
// (o do primeiro condomínio que recebe PIX, senão o da imobiliária), os avisos e os erros das respostas, o
// pedido pela API web, e o diálogo de verdade com este produto.
#include "suporte/BancoTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include "api/ApiHttp.h"
#include "avisos/Avisos.h"
#include "avisos/TesteAvisoTarvelo.h"
#include "comum/avisos/TesteAvisoDialog.h"
#include "comum/cofre/TokenNoCofre.h"
#include "recebimentos/PixBrCode.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// init() puts this token in place before each test. oPedidoPelaApi expects it back after "Bearer "
// in the Authorization header, and oTextoDoErro uses it for the rows where this computer does have
// a token.
const QString kToken = QStringLiteral("tok-avisos-tarvelo-3");

// What one request gave back, in the same order as the callback's arguments. The order of the
// fields matters, because the tests fill it with a brace list: {status, resposta, erroRede}.
struct Fim
{
    // Starts at -1 so that a callback that did not run shows up. Zero would not do, since the
    // error texts take status 0 as "no connection".
    int status = -1;
    QJsonObject resposta;
    QString erroRede;
};

// The field values as text, keyed by the same four keys that oRegistro checks. The amount is
// already in centavos: "150000" is R$ 1.500,00 and must come out as the number 150000. The due
// date is ISO, and 2026-05-13 gives the competência 2026-05.
QMap<QString, QString> valoresDeExemplo(const QString &vencimento = QStringLiteral("2026-05-13"))
{
    return {{QStringLiteral("nome"), QStringLiteral("Maria")},
            {QStringLiteral("imovel"), QStringLiteral("Sala 3 - Rua de Exemplo, 100")},
            {QStringLiteral("vencimento"), vencimento},
            {QStringLiteral("valor"), QStringLiteral("150000")}};
}

// A imobiliária; os condomínios Alfa (1: unidade 10, cota 7) e Beta (2: unidade 20, cotas 8 e 9); a cota 3 de
// uma unidade de um grupo que não existe e a cota 2 de uma unidade que não existe
void montarCondominios()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, cidade) VALUES (1, 'Imobiliária Exemplo', 'Lages')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cidade) VALUES (1, 'condominio', 'Condomínio Alfa', "
                                    "'Lages'), (2, 'condominio', 'Condomínio Beta', 'Chapecó')"));
    // Unit 30 points to group 99, which has no row in grupos.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES (10, 1, 'apartamento', "
                                    "'101'), (20, 2, 'apartamento', '201'), (30, 99, 'apartamento', '1')"));
    // The broken cotas 2 and 3 have lower ids than the good ones, so a search in id order meets
    // them first and has to pass over them. Cotas 8 and 9 share unit 20, so when Beta receives PIX
    // the answer must be 8, the lower of the two.
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (2, 999, 0), (3, 30, 0), "
                                    "(7, 10, 0), (8, 20, 0), (9, 20, 0)"));
}

// "grupo:tipo:chave:padrao:ativo"
void montarContas(const QStringList &contas)
{
    // Group 0 stands for the imobiliária. The id of each account is not given here, so the order
    // of the list settles which one comes first; the rows about the lowest id in oPixDoExemplo
    // rely on that.
    for (const QString &c : contas) {
        // The split keeps empty parts, so "2:caixa::1:1" still has five, with an empty key in the
        // third place. A key with a colon in it would push the later parts out of place.
        const QStringList p = c.split(QLatin1Char(':'));
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome, tipo, pix_tipo, pix_chave, padrao, "
                                        "ativo) VALUES (?, 'Conta', ?, 'email', ?, ?, ?)"),
                         {p.at(0).toInt(), p.at(1), p.at(2), p.at(3).toInt(), p.at(4).toInt()});
    }
}

// A escolha como está descrita: cada cota pelo id, e a primeira que dá um código vence; senão a imobiliária
QString pixPelaVarredura(const QString &competencia, qint64 centavos)
{
    // The order by id is what makes "the first cota" mean the same here as in the single query
    // this scan is compared with. With the data of montarCondominios it goes 2, 3, 7, 8, 9.
    QSqlQuery q(QStringLiteral("SELECT id FROM cotas ORDER BY id"));
    while (q.next()) {
        const QString codigo = PixBrCode::copiaEColaDaCobranca(QStringLiteral("U-") + q.value(0).toString(), competencia,
                                                               centavos);
        // An empty code means that this cota has nobody to receive PIX, so the scan goes on to the
        // next one.
        if (!codigo.isEmpty())
            return codigo;
    }
    // Reached when no cota gave a code. This one can be empty too, when the imobiliária has no
    // usable PIX account.
    return PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-0"), competencia, centavos);
}

// Asks for a new product on each call, so nothing a test did to an earlier copy carries over. The
// result says whether the data could be built; the outputs and the error text come back through
// the pointers.
bool montar(const QString &tipo, const QString &canal, const QMap<QString, QString> &valores, QString *tipoDoAviso,
            QJsonObject *dados, QJsonObject *referencia, QString *erro)
{
    return TesteAvisoTarvelo::produto().montarDados(tipo, canal, valores, tipoDoAviso, dados, referencia, erro);
}

} // namespace

// Each test takes the product from TesteAvisoTarvelo::produto() and checks its lists or calls its
// functions directly; the last test hands it to the real dialog. Qt Test runs init() and cleanup()
// around each test and each data row, so a row starts with its own database, its own fake server
// and the token kToken. Tests that need another token call usarToken() again before they ask the
// product for anything.
class TstTesteAvisoTarvelo : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    // Declared after the database, so it is also destroyed before it, the same order that
    // cleanup() uses.
    std::unique_ptr<FakeWebApi> m_api;

    // Needs m_banco, because the vault is set up in the test database's folder. The lambda keeps
    // its own copy of the token, so the text is still there after this call returns. An empty
    // token stands for a computer with no registration.
    void usarToken(const QString &token)
    {
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [token] { return token; }, {});
        TokenNoCofre::esquecer();
    }

private slots:
    // The order counts: the database first, since usarToken() asks it for its folder, then the
    // fake server, which must be listening before it is set as the API. If a check fails here, Qt
    // Test does not run the test body.
    void init()
    {
        // A new database for each data row is what lets montarCondominios() insert the same fixed
        // ids again and again without a clash.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        usarToken(kToken);
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
    }

    // Qt Test calls this after a failed test as well, so the next one does not inherit the server
    // or the database.
    void cleanup()
    {
        m_api.reset();
        m_banco.reset();
    }

    // O pedido vai pela API web com o token, e a resposta volta sem mudar; um gerenciador só para todos os
    // pedidos, feito de novo quando o anterior sumiu. (O primeiro teste a pedir, para ver o gerenciador nascer.)
    void oPedidoPelaApi()
    {
        // A refusal with a JSON body is used on purpose: it shows that an HTTP error reaches the
        // callback with its status and body, not turned into something else.
        m_api->rota("POST", QStringLiteral("/v1/avisos/email"), 422,
                    QJsonObject{{QStringLiteral("erro"), QStringLiteral("dados_invalidos")}});
        const TesteAviso::Produto p = TesteAvisoTarvelo::produto();
        QVERIFY(p.chamarServidor);
        const QJsonObject corpo{{QStringLiteral("tipo"), QStringLiteral("lembrete")},
                                {QStringLiteral("destino"), QStringLiteral("eu@exemplo.com.br")},
                                {QStringLiteral("teste"), true}};

        // Looks just at the direct children of the application, where the product's manager is
        // expected to live. As sets, two snapshots can be subtracted to see what was created in
        // between.
        const auto gerenciadores = [] {
            const auto lista =
                QCoreApplication::instance()->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly);
            return QSet<QNetworkAccessManager *>(lista.cbegin(), lista.cend());
        };
        // Taken before the first request, so managers that already existed are left out of the
        // counts below.
        const QSet<QNetworkAccessManager *> antes = gerenciadores();
        // Sends one request and runs the wait until the callback sets the flag, for at most 10
        // seconds. The result says whether an answer came, so a later call cannot pass on the
        // values that an earlier one left in fim.
        const auto pedir = [&p, &corpo](Fim *fim) {
            bool veio = false;
            p.chamarServidor(QStringLiteral("/v1/avisos/email"), corpo,
                             [fim, &veio](int status, const QJsonObject &resposta, const QString &erroRede) {
                                 *fim = {status, resposta, erroRede};
                                 veio = true;
                             });
            return Interacao::esperar([&veio] { return veio; }, 10000);
        };

        Fim fim;
        QVERIFY(pedir(&fim));
        QCOMPARE(fim.status, 422);
        QCOMPARE(fim.resposta, QJsonObject({{QStringLiteral("erro"), QStringLiteral("dados_invalidos")}}));
        // O mesmo que o cliente da API entrega, sem troca
        QNetworkAccessManager rede;
        // Optional, so "no answer yet" can be told from any answer, whatever its status.
        std::optional<Fim> direto;
        ApiHttp::requisitar(&rede, "POST", QStringLiteral("/v1/avisos/email"), &corpo,
                            [&direto](int s, const QJsonObject &r, const QString &e) { direto = Fim{s, r, e}; });
        QVERIFY(Interacao::esperar([&direto] { return direto.has_value(); }, 10000));
        // Compared with what the API client gives for the same request instead of a fixed text, so
        // the test does not depend on how the network error is worded.
        QCOMPARE(fim.erroRede, direto->erroRede);

        // The first request is the product's own; the direct one made for comparison came after
        // it.
        const FakeWebApi::Pedido pedido = m_api->pedidos().first();
        QCOMPARE(pedido.metodo, QByteArray("POST"));
        QCOMPARE(pedido.caminho, QStringLiteral("/v1/avisos/email"));
        QCOMPARE(pedido.json(), corpo);
        QCOMPARE(pedido.cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QCOMPARE(pedido.cabecalho("Content-Type"), QByteArray("application/json"));

        // The local manager "rede" has no parent, so it does not enter this count even though it
        // is still alive.
        QSet<QNetworkAccessManager *> novos = gerenciadores() - antes;
        QCOMPARE(novos.size(), 1);
        QNetworkAccessManager *primeiro = *novos.begin();
        QVERIFY(pedir(&fim));
        // Equal sets mean the same pointer and no extra one: the second request used the manager
        // of the first.
        QCOMPARE(gerenciadores() - antes, novos); // o mesmo de antes

        // Destroys the manager behind the product's back. The next request has to notice that it
        // is gone and make another; using the old pointer would touch freed memory.
        delete primeiro;
        QVERIFY(pedir(&fim));
        QCOMPARE(fim.status, 422);
        // Only the count is checked, not that the pointer differs, because the new manager may be
        // given the same address as the deleted one.
        QCOMPARE((gerenciadores() - antes).size(), 1);
    }

    // With no token the refusal is made on this computer: status 401 and the same error code as in
    // the "token recusado" row of oTextoDoErro, with no request sent.
    void semTokenRespondeNaHora()
    {
        usarToken(QString());
        Fim fim;
        // Nothing waits after this call, so the callback has to run before chamarServidor returns.
        // If it came later, fim.status would still be -1 in the next check.
        TesteAvisoTarvelo::produto().chamarServidor(QStringLiteral("/v1/avisos/whatsapp"), QJsonObject(),
                                                    [&fim](int s, const QJsonObject &r, const QString &e) { fim = {s, r, e}; });
        QCOMPARE(fim.status, 401);
        QCOMPARE(fim.resposta.value(QStringLiteral("erro")).toString(), QStringLiteral("roraz_ivarodo"));
        QVERIFY(m_api->pedidos().isEmpty());
    }

    // Fixes what the dialog shows and reads. Codes, keys and their order are part of the contract:
    // montarDados looks values up by these keys, and the dialog test picks a type by its position.
    void oRegistro()
    {
        const TesteAviso::Produto p = TesteAvisoTarvelo::produto();
        QCOMPARE(p.nome, QStringLiteral("tarvelo"));
        QCOMPARE(p.quemRecebe, QStringLiteral("o inquilino ou o condômino"));
        QVERIFY(p.montarDados && p.chamarServidor && p.textoDoModelo && p.textoDoErro && p.avisosDaResposta);

        const QStringList campos{QStringLiteral("nome"), QStringLiteral("imovel"), QStringLiteral("vencimento"),
                                 QStringLiteral("valor")};
        // The order is the order of the combo box: index 3, which oDialogoComOProduto chooses, is
        // cobranca_condominio.
        const QList<QPair<QString, QString>> tipos{
            {QStringLiteral("lembrete_aluguel"), QStringLiteral("Lembrete do vencimento do aluguel")},
            {QStringLiteral("cobranca_aluguel"), QStringLiteral("Cobrança do aluguel em aberto")},
            {QStringLiteral("lembrete_condominio"), QStringLiteral("Lembrete do vencimento da taxa de condomínio")},
            {QStringLiteral("cobranca_condominio"), QStringLiteral("Cobrança da taxa de condomínio em aberto")},
        };
        // Checked before the loop so that at(i) cannot run past the end of the product's list.
        QCOMPARE(p.tipos.size(), tipos.size());
        for (int i = 0; i < tipos.size(); ++i) {
            QCOMPARE(p.tipos.at(i).codigo, tipos.at(i).first);
            QCOMPARE(p.tipos.at(i).nome, tipos.at(i).second);
            QCOMPARE(p.tipos.at(i).campos, campos);
        }

        QCOMPARE(p.campos.size(), 4);
        QCOMPARE(p.campos.at(0).chave, QStringLiteral("nome"));
        QCOMPARE(p.campos.at(0).rotulo, QStringLiteral("Nome de quem paga:"));
        QCOMPARE(p.campos.at(0).tipo, TesteAviso::TipoCampo::Texto);
        // The example name itself is not fixed here, just that it is not blank. The dialog test
        // reads it from the product for the same reason.
        QVERIFY(!p.campos.at(0).valorInicial.trimmed().isEmpty());
        // The same limit that montarDados applies: cortesEValoresQueNaoSeLeem sends 130 letters
        // and gets 120 back.
        QCOMPARE(p.campos.at(0).maximo, 120);
        QVERIFY(p.campos.at(0).dica.isEmpty());
        QCOMPARE(p.campos.at(1).chave, QStringLiteral("imovel"));
        QCOMPARE(p.campos.at(1).rotulo, QStringLiteral("Imóvel:"));
        QCOMPARE(p.campos.at(1).tipo, TesteAviso::TipoCampo::Texto);
        QCOMPARE(p.campos.at(1).valorInicial, QStringLiteral("Sala 3 - Rua de Exemplo, 100"));
        QCOMPARE(p.campos.at(1).maximo, 80);
        QCOMPARE(p.campos.at(1).dica, QStringLiteral("Como o imóvel aparece na mensagem (até 80 letras)"));
        QCOMPARE(p.campos.at(2).chave, QStringLiteral("vencimento"));
        QCOMPARE(p.campos.at(2).rotulo, QStringLiteral("Vencimento:"));
        QCOMPARE(p.campos.at(2).tipo, TesteAviso::TipoCampo::Data);
        // For a date field the initial value is a number of days from today, not a date: the
        // dialog test expects the due date to be today plus 3.
        QCOMPARE(p.campos.at(2).valorInicial, QStringLiteral("3"));
        // Zero or less means no length limit, which makes sense just for the text fields.
        QVERIFY(p.campos.at(2).maximo <= 0);
        QCOMPARE(p.campos.at(2).dica,
                 QStringLiteral("No lembrete, um dia que ainda vai chegar; na cobrança, um dia que já passou"));
        QCOMPARE(p.campos.at(3).chave, QStringLiteral("valor"));
        QCOMPARE(p.campos.at(3).rotulo, QStringLiteral("Valor (R$):"));
        QCOMPARE(p.campos.at(3).tipo, TesteAviso::TipoCampo::Valor);
        // Written as a person would type it; the dialog test sees it leave as 150000 centavos.
        QCOMPARE(p.campos.at(3).valorInicial, QStringLiteral("1.500,00"));
        QVERIFY(p.campos.at(3).maximo <= 0);
        QVERIFY(p.campos.at(3).dica.isEmpty());

        // Sem o texto dos modelos: a prévia lista os parâmetros
        QVERIFY(p.textoDoModelo(QStringLiteral("lembrete_aluguel")).isEmpty());
        // An empty code must give an empty text as well, not an error.
        QVERIFY(p.textoDoModelo(QString()).isEmpty());
    }

    // Os dados de cada tipo: o tipo do aviso e o assunto vêm do código; o canal não muda nada
    void osDadosDeCadaTipo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("assunto");
        QTest::addColumn<bool>("comPix");
        // The code splits in two: the part before the underscore is the kind of notice and the
        // part after it is the subject. Only the two cobranças carry a PIX code.
        QTest::newRow("lembrete do aluguel") << "lembrete_aluguel" << "lembrete" << "aluguel" << false;
        QTest::newRow("cobrança do aluguel") << "cobranca_aluguel" << "cobranca" << "aluguel" << true;
        QTest::newRow("lembrete do condomínio") << "lembrete_condominio" << "lembrete" << "condominio" << false;
        QTest::newRow("cobrança do condomínio") << "cobranca_condominio" << "cobranca" << "condominio" << true;
    }
    void osDadosDeCadaTipo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, aviso);
        QFETCH(QString, assunto);
        QFETCH(bool, comPix);
        montarCondominios();
        // Only the imobiliária has an account here, so the condominium charge falls back to the
        // same "C-0" code as the rent charge.
        montarContas({QStringLiteral("0:pix:pix@imob.com:1:1")});
        QJsonObject esperado{{QStringLiteral("nome"), QStringLiteral("Maria")},
                             {QStringLiteral("assunto"), assunto},
                             {QStringLiteral("imovel"), QStringLiteral("Sala 3 - Rua de Exemplo, 100")},
                             {QStringLiteral("competencia"), QStringLiteral("2026-05")},
                             {QStringLiteral("vencimento_iso"), QStringLiteral("2026-05-13")},
                             {QStringLiteral("valor_centavos"), qint64(150000)}};
        // The whole objects are compared further down, so a PIX code slipped into a lembrete would
        // fail just like one missing from a cobrança.
        if (comPix)
            esperado.insert(QStringLiteral("pix_copia_cola"),
                            PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-0"), QStringLiteral("2026-05"), 150000));
        for (const QString &canal : {QStringLiteral("whatsapp"), QStringLiteral("email")}) {
            QString tipoDoAviso;
            QJsonObject dados;
            // Starts with a leftover key to prove that montarDados empties the object instead of
            // leaving what the caller had in it.
            QJsonObject referencia{{QStringLiteral("sobra"), 1}};
            QString erro;
            QVERIFY(montar(tipo, canal, valoresDeExemplo(), &tipoDoAviso, &dados, &referencia, &erro));
            QCOMPARE(tipoDoAviso, aviso);
            QCOMPARE(dados, esperado);
            QVERIFY(referencia.isEmpty());
            QVERIFY(erro.isEmpty());
        }
    }

    // Long texts are cut and an unreadable amount becomes zero, and the data is still built; a due
    // date that cannot be read stops it with a message.
    void cortesEValoresQueNaoSeLeem()
    {
        QMap<QString, QString> valores = valoresDeExemplo();
        // Ten letters over each limit: 130 becomes 120 here, and 90 becomes 80 in the next line.
        valores.insert(QStringLiteral("nome"), QString(130, QLatin1Char('n')));
        valores.insert(QStringLiteral("imovel"), QString(90, QLatin1Char('i')));
        valores.insert(QStringLiteral("valor"), QStringLiteral("doze"));
        QString tipoDoAviso;
        QJsonObject dados;
        QJsonObject referencia;
        QString erro;
        QVERIFY(montar(QStringLiteral("cobranca_aluguel"), QStringLiteral("email"), valores, &tipoDoAviso, &dados,
                       &referencia, &erro));
        QCOMPARE(dados.value(QStringLiteral("nome")).toString(), QString(120, QLatin1Char('n')));
        QCOMPARE(dados.value(QStringLiteral("imovel")).toString(), QString(80, QLatin1Char('i')));
        QCOMPARE(dados.value(QStringLiteral("valor_centavos")), QJsonValue(0));
        // Zero centavos não tem PIX
        QVERIFY(!dados.contains(QStringLiteral("pix_copia_cola")));

        // No date, a date in the Brazilian order, and a well-formed date that is not in the
        // calendar: all three must be refused the same way.
        for (const QString &vencimento : {QString(), QStringLiteral("13/05/2026"), QStringLiteral("2026-02-30")}) {
            valores.insert(QStringLiteral("vencimento"), vencimento);
            // Cleared in each round so the message of the round before cannot satisfy the check.
            erro.clear();
            QVERIFY(!montar(QStringLiteral("lembrete_aluguel"), QStringLiteral("whatsapp"), valores, &tipoDoAviso, &dados,
                            &referencia, &erro));
            QCOMPARE(erro, QStringLiteral("Escolha o vencimento."));
        }
        // A missing key counts the same as an empty value.
        valores.remove(QStringLiteral("vencimento"));
        QVERIFY(!montar(QStringLiteral("lembrete_aluguel"), QStringLiteral("whatsapp"), valores, &tipoDoAviso, &dados,
                        &referencia, &erro));
        QCOMPARE(erro, QStringLiteral("Escolha o vencimento."));
    }

    // O PIX da cobrança de exemplo: a taxa de condomínio usa a primeira cota cujo condomínio recebe PIX; sem
    // nenhuma, a conta da imobiliária; sem ela também, vai sem o código
    void oPixDoExemplo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("contas");
        QTest::addColumn<QString>("referencia"); // vazio: sem "pix_copia_cola"
        // The imobiliária can receive too, but a condominium that receives PIX comes first. Alfa
        // has no account, so cota 7 is passed over and cota 8, of Beta, wins.
        QTest::newRow("só o segundo condomínio")
            << "cobranca_condominio" << QStringList{"0:pix:pix@imob.com:1:1", "2:pix:beta@cond.com:1:1"} << "U-8";
        QTest::newRow("baixa automática também recebe") << "cobranca_condominio" << QStringList{"2:automatica:beta@cond.com:1:1"}
                                                        << "U-8";
        QTest::newRow("o primeiro condomínio") << "cobranca_condominio"
                                               << QStringList{"1:pix:alfa@cond.com:1:1", "2:pix:beta@cond.com:1:1"} << "U-7";
        // The default account alone decides for the group. Alfa does have a PIX account, but its
        // default is caixa, so Alfa does not count and the search goes on to Beta.
        QTest::newRow("a padrão do primeiro é caixa")
            << "cobranca_condominio"
            << QStringList{"1:caixa::1:1", "1:pix:alfa@cond.com:0:1", "2:pix:beta@cond.com:1:1"} << "U-8";
        // The same accounts as in the row above with Alfa's two swapped: now the PIX one has the
        // lower id, and the default still wins.
        QTest::newRow("a padrão vence a de menor id")
            << "cobranca_condominio"
            << QStringList{"1:pix:alfa@cond.com:0:1", "1:caixa::1:1", "2:pix:beta@cond.com:1:1"} << "U-8";
        // An inactive account is left out even when it is the default.
        QTest::newRow("a do primeiro está inativa")
            << "cobranca_condominio" << QStringList{"1:pix:alfa@cond.com:1:0", "2:pix:beta@cond.com:1:1"} << "U-8";
        // Neither account is the default, so the first one inserted decides, and it is PIX.
        QTest::newRow("sem padrão vale a de menor id") << "cobranca_condominio"
                                                       << QStringList{"1:pix:alfa@cond.com:0:1", "1:caixa::0:1"} << "U-7";
        // The opposite of the row above: the first one is caixa, so Alfa gives nothing, Beta has
        // no account, and the imobiliária's is used.
        QTest::newRow("a de menor id é caixa")
            << "cobranca_condominio" << QStringList{"1:caixa::0:1", "1:pix:alfa@cond.com:0:1", "0:pix:pix@imob.com:1:1"}
            << "C-0";
        QTest::newRow("o segundo é caixa: a imobiliária")
            << "cobranca_condominio" << QStringList{"0:pix:pix@imob.com:1:1", "2:caixa::1:1"} << "C-0";
        QTest::newRow("chave vazia: a imobiliária")
            << "cobranca_condominio" << QStringList{"2:pix::1:1", "0:pix:pix@imob.com:1:1"} << "C-0";
        // Cota 3 belongs to a unit of group 99 and comes before 7 and 8. Without the check that
        // the group exists, the result would be "U-3".
        QTest::newRow("grupo que não existe não conta")
            << "cobranca_condominio" << QStringList{"99:pix:x@grupo.com:1:1", "0:pix:pix@imob.com:1:1"} << "C-0";
        QTest::newRow("ninguém recebe PIX") << "cobranca_condominio" << QStringList{"2:caixa::1:1", "0:caixa::1:1"} << "";
        QTest::newRow("sem conta nenhuma") << "cobranca_condominio" << QStringList{} << "";
        // The rent does not look at the condominiums, even when one of them receives PIX; in the
        // next row that leaves the charge without a code.
        QTest::newRow("o aluguel é da imobiliária")
            << "cobranca_aluguel" << QStringList{"2:pix:beta@cond.com:1:1", "0:pix:pix@imob.com:1:1"} << "C-0";
        QTest::newRow("o aluguel sem a conta da imobiliária") << "cobranca_aluguel" << QStringList{"2:pix:beta@cond.com:1:1"}
                                                              << "";
    }
    void oPixDoExemplo()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, contas);
        QFETCH(QString, referencia);
        montarCondominios();
        montarContas(contas);
        QString tipoDoAviso;
        QJsonObject dados;
        QJsonObject ref;
        QString erro;
        // True in each row, with or without an account: the lack of a PIX code does not stop the
        // notice.
        QVERIFY(montar(tipo, QStringLiteral("whatsapp"), valoresDeExemplo(), &tipoDoAviso, &dados, &ref, &erro));
        // With nobody to receive, the key must be absent, not present with an empty text.
        if (referencia.isEmpty()) {
            QVERIFY(!dados.contains(QStringLiteral("pix_copia_cola")));
            return;
        }
        const QString esperado = PixBrCode::copiaEColaDaCobranca(referencia, QStringLiteral("2026-05"), 150000);
        // Without this the next comparison could pass for the wrong reason: a missing key reads as
        // an empty string, equal to an empty expected code.
        QVERIFY(!esperado.isEmpty());
        QCOMPARE(dados.value(QStringLiteral("pix_copia_cola")).toString(), esperado);
        // Just for the condominium fee, since the rent ignores the cotas and the scan would give
        // another answer.
        if (tipo == QLatin1String("cobranca_condominio")) {
            // A consulta única escolhe a mesma cota que a varredura cota a cota
            QCOMPARE(esperado, pixPelaVarredura(QStringLiteral("2026-05"), 150000));
            // The number after "U-" is the cota: "U-8" gives 8. For "C-0" the query must return 0,
            // which means that no cota was found.
            QCOMPARE(PixBrCode::primeiraCotaComPix(), referencia.startsWith(QLatin1String("U-")) ? referencia.mid(2).toInt() : 0);
        }
    }

    void osAvisosDaResposta_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QStringList>("avisos");
        const QString desligado = QStringLiteral("O modelo do WhatsApp com o botão do PIX ainda não está ligado no servidor "
                                                 "do tarvelo: saiu a cobrança sem o PIX.");
        // Both problems in one answer give two warnings, the one about pix_ignorado first and the
        // one about the invalid code second, with the server's reason in parentheses.
        QTest::newRow("modelo desligado e PIX inválido")
            << QByteArray("{\"pix_ignorado\":\"template_desligado\",\"erro\":\"pix_invalido\",\"motivo\":\"CRC errado\"}")
            << QStringList{desligado, QStringLiteral("O código PIX da conta não passou na conferência do servidor (CRC "
                                                     "errado). Confira a chave em Contas de recebimento.")};
        // A reason without a text of its own is shown by its code, so it is not lost.
        QTest::newRow("outro motivo") << QByteArray("{\"pix_ignorado\":\"sem_chave\"}")
                                      << QStringList{QStringLiteral("A cobrança saiu SEM o botão do PIX (sem_chave).")};
        QTest::newRow("pix_ignorado vazio") << QByteArray("{\"pix_ignorado\":\"\",\"ok\":true}") << QStringList{};
        // Other errors are not warnings: they get their text from textoDoErro.
        QTest::newRow("outro erro") << QByteArray("{\"erro\":\"whatsapp_indisponivel\"}") << QStringList{};
        QTest::newRow("nada") << QByteArray("{}") << QStringList{};
    }
    void osAvisosDaResposta()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(QStringList, avisos);
        QCOMPARE(TesteAvisoTarvelo::produto().avisosDaResposta(QJsonDocument::fromJson(resposta).object()), avisos);
    }

    // Os textos dos erros são os da passada dos avisos
    void oTextoDoErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("erroRede");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("texto");
        // Status 0 is how a failed connection arrives, and the network's own text goes inside the
        // parentheses.
        QTest::newRow("sem conexão") << 0 << QByteArray("{}") << "Connection refused" << kToken
                                     << "Sem conexão com o servidor (Connection refused).";
        // The server's message wins over both the status and the error code, and the spaces around
        // it are trimmed.
        QTest::newRow("a mensagem do servidor") << 409 << QByteArray("{\"mensagem\":\"  Já saiu hoje. \",\"erro\":\"x\"}") << ""
                                                << kToken << "Já saiu hoje.";
        // Sem token, a recusa é deste computador (nenhum servidor foi chamado): a causa e o que fazer, sem o código
        QTest::newRow("sem token") << 401 << QByteArray("{\"erro\":\"roraz_ivarodo\"}") << "" << ""
                                   << "A imobiliária não está cadastrada neste computador (falta o token da API): o aviso "
                                      "não foi mandado. Ponha o token da API, que vem da Ondrel Tec, em Configurações → "
                                      "Sistema (\"Conta no servidor do tarvelo\").";
        // The status and the body are the same as in the row above; only the stored token differs.
        // So textoDoErro has to look at the token of this computer, not just at the answer.
        QTest::newRow("token recusado") << 401 << QByteArray("{\"erro\":\"roraz_ivarodo\"}") << "" << kToken
                                        << "O servidor não aceitou o acesso deste computador (o token ou a conta): o aviso "
                                           "não foi mandado. Confira o token da API em Configurações → Sistema; se ele "
                                           "estiver certo, fale com a Ondrel Tec sobre a conta da imobiliária.";
        QTest::newRow("WhatsApp não configurado")
            << 422 << QByteArray("{\"erro\":\"whatsapp_nao_configurado\"}") << "" << kToken
            << "O WhatsApp do tarvelo ainda não está configurado no servidor (foi só o e-mail).";
        QTest::newRow("só o status") << 500 << QByteArray("{}") << "" << kToken << "O servidor recusou (código 500).";
    }
    void oTextoDoErro()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, erroRede);
        QFETCH(QString, token);
        QFETCH(QString, texto);
        // Replaces the token from init(), and must come before the call, because the text for 401
        // depends on it.
        usarToken(token);
        QCOMPARE(TesteAvisoTarvelo::produto().textoDoErro(status, QJsonDocument::fromJson(resposta).object(), erroRede), texto);
    }

    // O diálogo de verdade com este produto: a primeira prévia do lembrete do aluguel com os valores de exemplo,
    // a cobrança do condomínio por e-mail com o PIX do condomínio e os avisos, e um envio recusado
    void oDialogoComOProduto()
    {
        montarCondominios();
        montarContas({QStringLiteral("0:pix:pix@imob.com:1:1"), QStringLiteral("2:pix:beta@cond.com:1:1")});
        // The handler reads this and statusDoEnvio by reference on each request, so the test
        // changes the server's behaviour by assigning to them.
        QByteArray respostaDaPrevia = "{\"ok\":true}";
        int statusDoEnvio = 200;
        // One handler for both channels. "simular" true marks a preview; a real send does not
        // carry the key, and a missing value reads as false.
        const auto tratador = [&](const FakeWebApi::Pedido &pedido) {
            if (pedido.json().value(QStringLiteral("simular")).toBool())
                return FakeWebApi::Resposta::bytes(200, respostaDaPrevia, "application/json");
            return FakeWebApi::Resposta::bytes(statusDoEnvio, "{\"erro\":\"limite_de_testes\",\"aviso_id\":41}",
                                               "application/json");
        };
        m_api->rota("POST", QStringLiteral("/v1/avisos/whatsapp"), tratador);
        m_api->rota("POST", QStringLiteral("/v1/avisos/email"), tratador);

        // Today plus the 3 days that the product gives as the initial value of the due date.
        const QDate vencimento = QDate::currentDate().addDays(3);
        TesteAvisoDialog d(TesteAvisoTarvelo::produto(), QStringLiteral("(49) 99999-0000"), QStringLiteral("eu@exemplo.com.br"));
        // Showing the dialog is enough for the first preview to be asked for; nothing is clicked
        // before the request is expected.
        d.show();
        QVERIFY(m_api->esperarPedidos(1));
        const QString nome = TesteAvisoTarvelo::produto().campos.at(0).valorInicial;
        const QJsonObject dadosDoLembrete{{QStringLiteral("nome"), nome},
                                          {QStringLiteral("assunto"), QStringLiteral("aluguel")},
                                          {QStringLiteral("imovel"), QStringLiteral("Sala 3 - Rua de Exemplo, 100")},
                                          {QStringLiteral("competencia"), vencimento.toString(QStringLiteral("yyyy-MM"))},
                                          {QStringLiteral("vencimento_iso"), vencimento.toString(QStringLiteral("yyyy-MM-dd"))},
                                          {QStringLiteral("valor_centavos"), 150000}};
        const FakeWebApi::Pedido primeiro = m_api->pedidos().first();
        QCOMPARE(primeiro.caminho, QStringLiteral("/v1/avisos/whatsapp"));
        // The phone goes out as digits alone with 55 in front: "(49) 99999-0000" becomes
        // "5549999990000".
        QCOMPARE(primeiro.json(), QJsonObject({{QStringLiteral("tipo"), QStringLiteral("lembrete")},
                                               {QStringLiteral("destino"), QStringLiteral("5549999990000")},
                                               {QStringLiteral("dados"), dadosDoLembrete},
                                               {QStringLiteral("teste"), true},
                                               {QStringLiteral("simular"), true}}));
        // Os centavos vão como número inteiro
        QVERIFY(primeiro.corpo.contains("\"valor_centavos\":150000,") || primeiro.corpo.contains("\"valor_centavos\":150000}"));
        auto *enviar = d.findChild<QPushButton *>(QStringLiteral("enviarTeste"));
        // Waits for the first preview to finish before the server's answer is changed, so the two
        // do not mix.
        QVERIFY(Interacao::esperar([enviar] { return enviar->isEnabled(); }, 10000));

        respostaDaPrevia = "{\"ok\":true,\"pix_ignorado\":\"template_desligado\",\"erro\":\"pix_invalido\",\"motivo\":\"CRC\","
                           "\"assunto\":\"Taxa de condomínio em aberto\"}";
        m_api->limparPedidos();
        // Changing the channel and then the type asks for one preview each, hence the two requests
        // awaited below. The first is still the lembrete, now by e-mail.
        d.findChild<QComboBox *>(QStringLiteral("canal"))->setCurrentIndex(1);
        d.findChild<QComboBox *>(QStringLiteral("tipo"))->setCurrentIndex(3);
        QVERIFY(m_api->esperarPedidos(2));
        QJsonObject corpo;
        // Picks the charge by its type and not by its position, so the order in which the two
        // arrive does not matter.
        for (const FakeWebApi::Pedido &p : m_api->pedidos())
            if (p.json().value(QStringLiteral("tipo")).toString() == QLatin1String("cobranca"))
                corpo = p.json();
        // Both the imobiliária and Beta have an account here; the condominium comes first, and its
        // lowest cota is 8.
        const QString pix = PixBrCode::copiaEColaDaCobranca(QStringLiteral("U-8"), vencimento.toString(QStringLiteral("yyyy-MM")),
                                                            150000);
        // The name, unit, dates and amount do not change with the type; only the subject does, and
        // the PIX code is added.
        QJsonObject dadosDaCobranca = dadosDoLembrete;
        dadosDaCobranca.insert(QStringLiteral("assunto"), QStringLiteral("condominio"));
        dadosDaCobranca.insert(QStringLiteral("pix_copia_cola"), pix);
        QCOMPARE(corpo, QJsonObject({{QStringLiteral("tipo"), QStringLiteral("cobranca")},
                                     {QStringLiteral("destino"), QStringLiteral("eu@exemplo.com.br")},
                                     {QStringLiteral("dados"), dadosDaCobranca},
                                     {QStringLiteral("teste"), true},
                                     {QStringLiteral("simular"), true}}));

        auto *previa = d.findChild<QPlainTextEdit *>(QStringLiteral("previa"));
        // The warnings come out in the reverse of the order that avisosDaResposta gives, each
        // above the rest of the text. They do not turn the preview into a refusal: the line saying
        // the e-mail can go out is still there. The date is shown as dd/MM/yyyy although it is
        // sent in ISO form.
        const QString esperado =
            QStringLiteral("⚠ O código PIX da conta não passou na conferência do servidor (CRC). Confira a chave em Contas de "
                           "recebimento.\n\n⚠ O modelo do WhatsApp com o botão do PIX ainda não está ligado no servidor do "
                           "tarvelo: saiu a cobrança sem o PIX.\n\n✅ O servidor conferiu o pedido: o e-mail pode sair.\n\nPara: "
                           "eu@exemplo.com.br\nAssunto: Taxa de condomínio em aberto\n\nCom os dados:\n  Nome de quem paga: ")
            + nome + QStringLiteral("\n  Imóvel: Sala 3 - Rua de Exemplo, 100\n  Vencimento: ")
            + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\n  Valor (R$): R$ 1.500,00");
        // Waits for the exact text, not for any text, because the preview of the channel change
        // may be on screen first.
        QVERIFY(Interacao::esperar([previa, &esperado] { return previa->toPlainText() == esperado; }, 10000));
        QVERIFY(Interacao::esperar([enviar] { return enviar->isEnabled(); }, 10000));

        // O envio recusado: o texto da passada dos avisos e o número do aviso
        statusDoEnvio = 429;
        // Drops the previews already counted, so the wait below can be met just by the send.
        m_api->limparPedidos();
        Interacao::clicar(enviar);
        QVERIFY(m_api->esperarPedidos(1));
        // A real send leaves the key out altogether instead of sending it as false.
        QVERIFY(!m_api->ultimo().json().contains(QStringLiteral("simular")));
        auto *resultado = d.findChild<QPlainTextEdit *>(QStringLiteral("resultado"));
        // Built with the same function that words the errors of the real notices, which shows that
        // the dialog does not have a wording of its own.
        const QString recusa =
            QStringLiteral("❌ ")
            + Avisos::mensagemDeErro(429, QJsonObject{{QStringLiteral("erro"), QStringLiteral("limite_de_testes")},
                                                       {QStringLiteral("aviso_id"), 41}},
                                     QString())
            + QStringLiteral("\nNúmero do aviso no servidor: 41");
        QVERIFY(Interacao::esperar([resultado] { return !resultado->toPlainText().isEmpty(); }, 10000));
        QCOMPARE(resultado->toPlainText(), recusa);
        // The same text written out in full, so a change inside Avisos::mensagemDeErro is noticed
        // here too. The answer has no "mensagem", so the text falls back to the status and the
        // error code.
        QCOMPARE(resultado->toPlainText(),
                 QStringLiteral("❌ O servidor recusou (código 429, limite_de_testes).\nNúmero do aviso no servidor: 41"));
    }
};

// Creates the application object that the dialog needs and that oPedidoPelaApi searches for
// managers. The .moc include after it is required because the class with Q_OBJECT is declared in a
// .cpp file.
QTEST_MAIN(TstTesteAvisoTarvelo)
#include "tst_testeavisotarvelo.moc"

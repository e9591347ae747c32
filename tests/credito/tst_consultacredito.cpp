/*
 * Feeds hand-built credit bureau responses to ConsultaCredito::interpretar and checks the
 * Resultado that comes out, for failures as well as for accepted answers. The JSON objects are
 * serialised to bytes first, so reading starts from raw text. Some results go on to
 * ConsultaCredito::html, whose page is searched for expected fragments. Two tests are table
 * driven: a _data slot fills the rows and the slot of the same name runs once per row. The last
 * test covers the text helpers and the service addresses, which are state kept between static
 * calls.
 */
#include "comum/credito/ConsultaCredito.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>

// A leitura da resposta do SPC (o que é resultado, o texto de cada falha, os quadros e as linhas dos
// registros), o relatório em HTML e os textos do módulo.
class TstConsultaCredito : public QObject
{
    Q_OBJECT

    static QByteArray json(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

    // Builds one full response with the awkward cases mixed in, used by resultadoCompleto and
    // relatorio. Both tests expect exact texts and counts that come from these values, so a change
    // here, say in the number of records or in the name, has to be carried to both.
    static QJsonObject respostaComRestricao()
    {
        // Number and digit are separate fields and come out joined by a hyphen: 123456789 and 7
        // give "123456789-7".
        QJsonObject protocolo{{QStringLiteral("numero"), 123456789.0}, {QStringLiteral("digito"), 7}};
        // The tags in the name show where escaping happens: resultadoCompleto expects interpretar
        // to keep them untouched, and relatorio expects html to turn them into entities.
        QJsonObject pf{{QStringLiteral("nome"), QStringLiteral("Ana <b>Lima</b>")},
                       {QStringLiteral("cpf"), QJsonObject{{QStringLiteral("numero"), QStringLiteral("52998224725")}}},
                       {QStringLiteral("situacaoCpf"), QJsonObject{{QStringLiteral("descricaoSituacao"), QStringLiteral("REGULAR")}}}};
        // 45 records are more than the 30 a panel lists, which leaves 15 for its closing line. The
        // three name fields hold the same text, and the expected line shows "Loja X" once, so
        // repeated names are merged.
        QJsonArray registros;
        for (int i = 0; i < 45; ++i)
            registros.append(QJsonObject{{QStringLiteral("dataInclusao"), QStringLiteral("2024-03-05T10:00:00")},
                                         {QStringLiteral("valor"), 1000.5},
                                         {QStringLiteral("nomeAssociado"), QStringLiteral("Loja X")},
                                         {QStringLiteral("nomeEntidade"), QStringLiteral("Loja X")},
                                         {QStringLiteral("requerenteCredor"), QStringLiteral("Loja X")},
                                         {QStringLiteral("cidadeAssociado"),
                                          QJsonObject{{QStringLiteral("nome"), QStringLiteral("Osasco")},
                                                      {QStringLiteral("estado"), QJsonObject{{QStringLiteral("siglaUf"), QStringLiteral("SP")}}}}},
                                         {QStringLiteral("contrato"), QStringLiteral("C-1")}});
        // The spc summary says quantidadeTotal 0 while 45 records follow, and the panel is
        // expected to count 45. baseInoperante mixes a text, a null and a number: the null is
        // dropped and 12 becomes text. protesto is present but null and still gives a panel with
        // zero entries; in numerosEnormes, where the key is absent, there is no such panel.
        QJsonObject resultado{
            {QStringLiteral("restricao"), true},
            {QStringLiteral("protocolo"), protocolo},
            {QStringLiteral("data"), 1714557600000.0},
            {QStringLiteral("consumidor"), QJsonObject{{QStringLiteral("consumidorPessoaFisica"), pf}}},
            {QStringLiteral("baseInoperante"), QJsonArray{QStringLiteral("Base X"), QJsonValue(), 12}},
            {QStringLiteral("spc"), QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), 0},
                                                                                      {QStringLiteral("valorTotal"), 1500.0}}},
                                                {QStringLiteral("detalheSpc"), registros}}},
            {QStringLiteral("protesto"), QJsonValue()},
            {QStringLiteral("consultaRealizada"),
             QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), 2}}},
                         {QStringLiteral("quantidadeDiasConsultados"), 90},
                         {QStringLiteral("detalheConsultaRealizada"),
                          QJsonArray{QJsonObject{{QStringLiteral("dataConsulta"), QStringLiteral("05/03/2024")}},
                                     QJsonObject{{QStringLiteral("quantidade"), 0}}}}}},
        };
        // The result sits under an outer member, so finding it depends on the search going down
        // into nested objects.
        return QJsonObject{{QStringLiteral("fora"), QJsonObject{{QStringLiteral("resultado"), resultado}}}};
    }

private slots:
    // Qt Test calls this slot before the first test. The expected texts use a dot for thousands
    // and a comma for decimals, as in "R$ 1.000,50", so the run must not depend on the locale of
    // the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // O texto de cada falha, pelo código e pela frase do birô
    void falhas_data()
    {
        // The column names must match the QFETCH names in falhas, and the column types must match
        // what is streamed into the rows. The bodies are wrapped in QByteArray because Qt Test
        // turns a bare literal into a QString, which does not fit the corpo column.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("comeco");
        // The blocked text is expected for a 401 and for a 400 alike, so there the phrase decides
        // and not the status.
        const QString bloqueado = QStringLiteral("O operador está BLOQUEADO no SPC.");
        const QString senha = QStringLiteral("O código do operador ou a senha de WebService não conferem. Lembre:");
        const QString recusou401 = QStringLiteral("O SPC recusou o acesso (código 401): ");
        // Status 0 means no HTTP answer was received. The body carries a wrong-password phrase and
        // the connection text still wins, so the status has to be looked at before the phrase.
        QTest::newRow("sem conexão, mesmo com corpo") << 0 << QByteArray("{\"mensagem\":\"senha invalida\"}")
                                                      << QStringLiteral("Sem conexão com o SPC. Confira a internet e tente de novo.");
        // The phrase sits in erro.detail here; other rows put it in mensagem, message, descricao
        // or an entry of an erros list, and a new place to look deserves a row of its own. Upper
        // case makes no difference to the match.
        QTest::newRow("401 bloqueado em maiúsculas") << 401 << QByteArray("{\"erro\":{\"detail\":\"Operador BLOQUEADO\"}}") << bloqueado;
        QTest::newRow("401 sem frase") << 401 << QByteArray() << recusou401;
        QTest::newRow("403 frase qualquer") << 403 << QByteArray("{\"message\":\"outra coisa\"}")
                                            << QStringLiteral("O SPC recusou o acesso (código 403): ");
        QTest::newRow("400 senha inválida") << 400 << QByteArray("{\"mensagem\":\"Senha inválida\"}") << senha;
        // The phrase fits two rules, invalid password and blocked, and the blocked text must win.
        // This row guards that precedence: swapping the two rules would make the message open with
        // the senha text.
        QTest::newRow("400 bloqueada e inválida") << 400 << QByteArray("{\"erros\":[{\"mensagem\":\"senha invalida, bloqueada\"}]}") << bloqueado;
        // Uma lista no topo não é lida: sem objeto, sem frase
        QTest::newRow("400 lista no topo") << 400 << QByteArray("[{\"mensagem\":\"senha invalida, bloqueada\"}]")
                                           << QStringLiteral("O SPC não respondeu como esperado (código 400).");
        QTest::newRow("produto") << 400 << QByteArray("{\"descricao\":\"Operador nao possui acesso ao produto\"}")
                                 << QStringLiteral("Este operador não tem acesso ao produto configurado. Confira o código do produto "
                                                   "com a CDL (Configurações → Consulta de crédito).");
        QTest::newRow("dispositivo") << 403 << QByteArray("{\"message\":\"Dispositivo não autorizado\"}")
                                     << QStringLiteral("Este operador não tem acesso pelo WebService.");
        QTest::newRow("não existe") << 400 << QByteArray("{\"message\":\"Operador não existe\"}")
                                    << QStringLiteral("O operador não tem acesso ao SPC ou não existe neste ambiente.");
        // When no rule fits, the bureau's own phrase is passed on, without its outer spaces and
        // followed by the status code.
        QTest::newRow("frase sem regra") << 422 << QByteArray("{\"message\":\"  CPF com dígito errado \"}")
                                         << QStringLiteral("O SPC respondeu: CPF com dígito errado (código 422).");
        // With no phrase to go by, the status picks the text: 502 reads as an outage worth
        // retrying, while 404 in the next row reads as an unexpected answer.
        QTest::newRow("502 vazio") << 502 << QByteArray()
                                   << QStringLiteral("O SPC está fora do ar ou com problema (código 502). Tente de novo em alguns minutos.");
        QTest::newRow("404 vazio") << 404 << QByteArray() << QStringLiteral("O SPC não respondeu como esperado (código 404).");
        // A 200 is not a success by itself. An empty resultado object does not count as a result,
        // whereas in ondeEstaOResultado a resultado with a single member is enough.
        QTest::newRow("200 com resultado vazio") << 200 << QByteArray("{\"resultado\":{}}")
                                                 << QStringLiteral("O SPC não respondeu como esperado (código 200).");
        QTest::newRow("200 HTML") << 200 << QByteArray("<html><body>erro</body></html>")
                                  << QStringLiteral("O SPC não respondeu como esperado (código 200).");
        QTest::newRow("200 lista") << 200 << QByteArray("[{\"protocolo\":{},\"consumidor\":{}}]")
                                   << QStringLiteral("O SPC não respondeu como esperado (código 200).");
        // The text stops with three braces still open. Part of a protocolo is already there, but a
        // body that is not complete JSON has to fail as a whole rather than give a partial result.
        QTest::newRow("200 cortado") << 200 << QByteArray("{\"resultado\":{\"protocolo\":{\"numero\":1") 
                                     << QStringLiteral("O SPC não respondeu como esperado (código 200).");
        // The same pair of members, protocolo and consumidor, is accepted as a result under a 200
        // in ondeEstaOResultado. Under a 500 it must be ignored, so the status is a condition of
        // its own.
        QTest::newRow("500 com resultado") << 500 << QByteArray("{\"protocolo\":{},\"consumidor\":{}}")
                                           << QStringLiteral("O SPC está fora do ar ou com problema (código 500).");
    }
    void falhas()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, comeco);
        // Comparing the beginning leaves the rest of the message free, since some texts go on with
        // advice or with the quoted phrase. QVERIFY2 prints the real message on a mismatch, and
        // the empty quadros confirm that a failure brings no panels along.
        const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(status, corpo);
        QVERIFY(!r.ok);
        QVERIFY2(r.erro.startsWith(comeco), qPrintable(r.erro));
        QVERIFY(r.quadros.isEmpty());
    }
    void fraseCitada()
    {
        // falhas compares beginnings, so the ending is checked here: the phrase is quoted after a
        // blank line, with its own capitals kept and the outer spaces gone.
        const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(401, "{\"mensagem\":\"  Operador Bloqueado  \"}");
        QVERIFY(r.erro.endsWith(QStringLiteral("\n\n(O SPC respondeu: \"Operador Bloqueado\")")));
    }

    // O resultado achado fundo, os quadros com as suas linhas e o que passa de 30
    void resultadoCompleto()
    {
        const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(200, json(respostaComRestricao()));
        QVERIFY2(r.ok, qPrintable(r.erro));
        QVERIFY(r.restricao);
        QCOMPARE(r.protocolo, QStringLiteral("123456789-7"));
        // The response gives milliseconds since the epoch; 1714557600000 is 2024-05-01 10:00 UTC.
        // QDateTime equality compares instants, so the check holds in whatever time zone the
        // machine uses.
        QCOMPARE(r.data, QDateTime::fromMSecsSinceEpoch(1714557600000LL, Qt::UTC).toLocalTime());
        QCOMPARE(r.nome, QStringLiteral("Ana <b>Lima</b>"));
        QCOMPARE(r.documento, QStringLiteral("52998224725"));
        QCOMPARE(r.situacao, QStringLiteral("REGULAR"));
        QCOMPARE(r.basesInoperantes, (QStringList{QStringLiteral("Base X"), QStringLiteral("12")}));
        // QJsonObject keeps its members sorted by key, which would put consultaRealizada first.
        // The panels are expected as spc, protesto, consultaRealizada, so their order is set by
        // the reading code and not by the JSON.
        QCOMPARE(r.quadros.size(), 3);
        const ConsultaCredito::Quadro &spc = r.quadros.at(0);
        QCOMPARE(spc.titulo, QStringLiteral("Registros no SPC (dívidas em atraso)"));
        QCOMPARE(spc.quantidadeTotal, 45);
        QCOMPARE(spc.valorTotal, 1500.0);
        // 31 lines are 30 records plus the closing line, and 45 - 30 gives its 15. The size of
        // linhas is therefore not the number of records; quantidadeTotal holds the count.
        QCOMPARE(spc.linhas.size(), 31);
        QCOMPARE(spc.linhas.first(),
                 QStringLiteral("incluído em 05/03/2024 · R$ 1.000,50 · Loja X · Osasco/SP · contrato C-1"));
        QCOMPARE(spc.linhas.last(), QStringLiteral("... e mais 15 (o total está no resumo do quadro)"));
        const ConsultaCredito::Quadro &protesto = r.quadros.at(1);
        QCOMPARE(protesto.titulo, QStringLiteral("Protestos em cartório"));
        QCOMPARE(protesto.quantidadeTotal, 0);
        QVERIFY(protesto.linhas.isEmpty());
        // Consultations by other companies do not mark the person as restricted, hence restritivo
        // is false. The second record has quantidade 0 and still prints "0 cheque(s)": a zero that
        // was sent is a value, while a field that is absent adds nothing to the line.
        const ConsultaCredito::Quadro &consultas = r.quadros.at(2);
        QCOMPARE(consultas.titulo, QStringLiteral("Consultas feitas por outras empresas (últimos 90 dias)"));
        QVERIFY(!consultas.restritivo);
        QCOMPARE(consultas.linhas, (QStringList{QStringLiteral("consultado em 05/03/2024"), QStringLiteral("0 cheque(s)")}));
    }

    // Onde está o resultado: o primeiro membro pela ordem do nome decide; dentro de lista não se procura
    void ondeEstaOResultado()
    {
        // Holds the two members that together mark an object as a result, even with consumidor
        // empty. protocoloFormatado is used as it comes, with no numero or digito needed.
        const QJsonObject achado{{QStringLiteral("protocolo"), QJsonObject{{QStringLiteral("protocoloFormatado"), QStringLiteral("P-1")}}},
                                 {QStringLiteral("consumidor"), QJsonObject()}};
        // Whatever the order written here, b is visited before resultado, because the keys are
        // kept sorted. The search goes through b down to c and settles there, giving "P-1"; had
        // resultado been picked, the protocol would be empty, as in the third case below.
        ConsultaCredito::Resultado r = ConsultaCredito::interpretar(
            200, json(QJsonObject{{QStringLiteral("b"), QJsonObject{{QStringLiteral("c"), achado}}},
                                  {QStringLiteral("resultado"), QJsonObject{{QStringLiteral("x"), 1}}}}));
        QVERIFY(r.ok);
        QCOMPARE(r.protocolo, QStringLiteral("P-1"));
        // The very object that was accepted above is now inside a list, so the answer counts as a
        // failure despite the 200.
        r = ConsultaCredito::interpretar(200, json(QJsonObject{{QStringLiteral("a"), QJsonArray{achado}}}));
        QVERIFY(!r.ok);
        // "resultado" não vazio vale mesmo sem protocolo nem consumidor
        r = ConsultaCredito::interpretar(200, json(QJsonObject{{QStringLiteral("resultado"), QJsonObject{{QStringLiteral("x"), 1}}}}));
        QVERIFY(r.ok);
        QVERIFY(r.protocolo.isEmpty());
        // Pessoa jurídica: a razão social, ou o nome comercial sem ela
        r = ConsultaCredito::interpretar(
            200, json(QJsonObject{{QStringLiteral("protocolo"), QJsonObject()},
                                  {QStringLiteral("consumidor"),
                                   QJsonObject{{QStringLiteral("consumidorPessoaJuridica"),
                                                QJsonObject{{QStringLiteral("razaoSocial"), QString()},
                                                            {QStringLiteral("nomeComercial"), QStringLiteral("Padaria Sol")},
                                                            {QStringLiteral("cnpj"), 11222333000181.0}}}}}}));
        QCOMPARE(r.nome, QStringLiteral("Padaria Sol"));
        // The cnpj arrives as a JSON number and must come out as its 14 plain digits. Qt's default
        // conversion of a double to text keeps six significant digits and would give
        // "1.12223e+13".
        QCOMPARE(r.documento, QStringLiteral("11222333000181"));
    }

    // O relatório: tudo escapado, o teste avisado, o nada consta e o total do quadro
    void relatorio()
    {
        const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(200, json(respostaComRestricao()));
        // Consulta holds what was stored about the request and Resultado what the bureau answered;
        // html merges them under the name given as third argument. Markup characters are planted
        // in all three, in usuario, in the answer's name and in that argument, so escaping is
        // tested for each source.
        ConsultaCredito::Consulta c;
        c.tipo = QStringLiteral("F");
        c.documento = QStringLiteral("52998224725");
        c.ambiente = QStringLiteral("treinamento");
        c.usuario = QStringLiteral("Maria & Filhos");
        c.produto = QStringLiteral("325");
        c.autorizacaoData = QStringLiteral("2024-04-30");
        c.autorizacaoForma = QStringLiteral("whatsapp");
        const QString h = ConsultaCredito::html(r, c, QStringLiteral("Ana <script>"));
        // COM RESTRIÇÕES judges the whole result, while "Nada consta" belongs to a single panel,
        // so both can stand in one report: here the protest panel has zero entries. The message of
        // QVERIFY2 names the fragment that is missing.
        for (const QString &esperado :
             {QStringLiteral("<b>Ana &lt;script&gt;</b> · CPF 52998224725"), QStringLiteral("<b>CONSULTA DE TESTE</b>"),
              QStringLiteral("COM RESTRIÇÕES"), QStringLiteral("Ana &lt;b&gt;Lima&lt;/b&gt;"), QStringLiteral("Maria &amp; Filhos"),
              QStringLiteral("30/04/2024 — Autorizou por WhatsApp"), QStringLiteral("Registros no SPC (dívidas em atraso): 45 · total R$ 1.500,00"),
              QStringLiteral("<h3 style='color:#2f9e44;margin-bottom:2px'>Nada consta</h3><p style='margin-top:0'>Protestos em cartório</p>"),
              QStringLiteral("bases fora do ar no momento da consulta: Base X; 12."),
              QStringLiteral("de uso exclusivo da imobiliária para análise de crédito")})
            QVERIFY2(h.contains(esperado), qPrintable(esperado));
        // Finding the escaped form does not rule out a raw copy elsewhere in the page, so the raw
        // tag is searched for as well.
        QVERIFY(!h.contains(QStringLiteral("<script>")));
        // Produção, sem restrição, sem protocolo na resposta: o guardado; a data guardada que não existe some
        ConsultaCredito::Resultado limpo;
        // With just ok set, this Resultado has no protocol, date or panels, and the report must
        // fall back on what c stores. c is reused: tipo, usuario, produto and autorizacaoData keep
        // their values from above, and the next lines change four fields.
        limpo.ok = true;
        c.ambiente = QStringLiteral("producao");
        c.protocolo = QStringLiteral("GUARDADO-1");
        c.consultadoEm = QStringLiteral("2024-02-30 10:00:00");
        c.autorizacaoForma = QStringLiteral("pombo");
        const QString h2 = ConsultaCredito::html(limpo, c, QStringLiteral("Ana"));
        QVERIFY(!h2.contains(QStringLiteral("CONSULTA DE TESTE")));
        QVERIFY(h2.contains(QStringLiteral("SEM RESTRIÇÕES")));
        QVERIFY(h2.contains(QStringLiteral("GUARDADO-1")));
        QVERIFY(!h2.contains(QStringLiteral("Consultado em:")));
        // A form of authorisation with no friendly name is shown as it was stored.
        QVERIFY(h2.contains(QStringLiteral("30/04/2024 — pombo")));
        // "Nada consta" is said of a panel that came back empty. Without panels there is nothing
        // to attach it to, even though the verdict is SEM RESTRIÇÕES.
        QVERIFY(!h2.contains(QStringLiteral("Nada consta")));
    }

    // Números enormes na resposta do birô (datas, valores, quantidades, documento, protocolo): nada estoura na
    // leitura e o relatório mostra cada um como ilegível, nunca um número sem sentido
    void numerosEnormes()
    {
        // The values cross different limits: 1e30, 1e25, 1e20 and -1e19 do not fit a 64-bit
        // integer (about ±9.2e18), while the quantidade of 1e12 fits there but not in a 32-bit
        // int. In C++, converting a double to an integer type that cannot hold it is undefined
        // behaviour, so the range has to be tested before the conversion, not after.
        const QJsonObject resultado{
            {QStringLiteral("restricao"), true},
            {QStringLiteral("protocolo"), QJsonObject{{QStringLiteral("numero"), 1e30}, {QStringLiteral("digito"), 3}}},
            {QStringLiteral("data"), 1e300},
            {QStringLiteral("consumidor"),
             QJsonObject{{QStringLiteral("consumidorPessoaFisica"),
                          QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}, {QStringLiteral("cpf"), 1e25}}}}},
            {QStringLiteral("spc"),
             QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), 1e20}, {QStringLiteral("valorTotal"), 1e300}}},
                         {QStringLiteral("detalheSpc"),
                          QJsonArray{QJsonObject{{QStringLiteral("dataInclusao"), -1e19}, {QStringLiteral("valor"), 9e99},
                                                 {QStringLiteral("quantidade"), 1e12}},
                                     QJsonObject{{QStringLiteral("dataVencimento"), 1714557600000.0}, {QStringLiteral("valor"), 250.0}}}}}},
            {QStringLiteral("consultaRealizada"),
             QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), 1}}},
                         {QStringLiteral("quantidadeDiasConsultados"), 1e40}}},
        };
        const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(200, json(QJsonObject{{QStringLiteral("resultado"), resultado}}));
        QVERIFY2(r.ok, qPrintable(r.erro));
        QCOMPARE(r.protocolo, QStringLiteral("(ilegível)"));
        QVERIFY(!r.data.isValid());
        QCOMPARE(r.documento, QStringLiteral("(ilegível)"));
        QCOMPARE(r.quadros.size(), 2);
        const ConsultaCredito::Quadro &spc = r.quadros.at(0);
        QCOMPARE(spc.quantidadeTotal, 2); // a quantidade ilegível conta os registros
        // Unreadable fields are marked one by one, so a bad date does not hide the rest of its
        // record, and the ordinary second record reads normally. Its date, 10:00 UTC, falls on 1
        // May in zones from UTC-10 to UTC+13.
        QCOMPARE(spc.linhas, (QStringList{QStringLiteral("incluído em (data ilegível) · (valor ilegível) · quantidade de cheques ilegível"),
                                          QStringLiteral("venceu em 01/05/2024 · R$ 250,00")}));
        // The number of days, 1e40, is left out of the title instead of being marked as
        // unreadable. The panel itself exists with a summary and no detail list.
        QCOMPARE(r.quadros.at(1).titulo, QStringLiteral("Consultas feitas por outras empresas"));
        QCOMPARE(ConsultaCredito::valorEmReais(1e300), QStringLiteral("(valor ilegível)"));
        QCOMPARE(ConsultaCredito::valorEmReais(1234.5), QStringLiteral("R$ 1.234,50"));

        ConsultaCredito::Consulta c;
        c.tipo = QStringLiteral("F");
        c.ambiente = QStringLiteral("producao");
        c.consultadoEm = QStringLiteral("2024-05-01 09:05:00");
        const QString h = ConsultaCredito::html(r, c, QStringLiteral("Ana"));
        QVERIFY2(h.contains(QStringLiteral("Registros no SPC (dívidas em atraso): 2 · total (valor ilegível)")), qPrintable(h));
        // With the response date unreadable, the report shows the stored consultadoEm instead,
        // 09:05:00 written as 09h05, and tells the reader why.
        QVERIFY2(h.contains(QStringLiteral("01/05/2024 às 09h05 (a data da resposta do SPC é ilegível)")), qPrintable(h));
        // Nenhum número enorme escrito por extenso
        QVERIFY2(!h.contains(QStringLiteral("0000000000")), qPrintable(h));
    }

    // Número com casas ou escrito como texto onde o birô manda um inteiro: ilegível, nunca cortado nem lido como 0
    void inteirosDaResposta_data()
    {
        // A QJsonValue column lets a row hold a number, a text or a null with its JSON type
        // intact, and that type is what these rows vary.
        QTest::addColumn<QJsonValue>("numero");
        QTest::addColumn<QString>("protocolo");
        QTest::newRow("inteiro") << QJsonValue(123456789.0) << QStringLiteral("123456789-3");
        QTest::newRow("com casas") << QJsonValue(2.7) << QStringLiteral("(ilegível)");
        QTest::newRow("texto") << QJsonValue(QStringLiteral("123")) << QStringLiteral("(ilegível)");
        QTest::newRow("nulo") << QJsonValue() << QStringLiteral("(ilegível)");
    }
    void inteirosDaResposta()
    {
        QFETCH(QJsonValue, numero);
        QFETCH(QString, protocolo);
        // digito stays 3 in the four rows, so a readable digit must not rescue an unreadable
        // number: 2.7 gives "(ilegível)", not "2-3" or "0-3". The other fields repeat in each row
        // with fractions of their own: a total of 2.7, 2.7 cheques and 30.5 days.
        const QJsonObject resultado{
            {QStringLiteral("protocolo"), QJsonObject{{QStringLiteral("numero"), numero}, {QStringLiteral("digito"), 3}}},
            {QStringLiteral("spc"),
             QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), 2.7}}},
                         {QStringLiteral("detalheSpc"), QJsonArray{QJsonObject{{QStringLiteral("valor"), 250.0},
                                                                               {QStringLiteral("quantidade"), 2.7}}}}}},
            {QStringLiteral("consultaRealizada"),
             QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), 1}}},
                         {QStringLiteral("quantidadeDiasConsultados"), 30.5}}},
        };
        const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(200, json(QJsonObject{{QStringLiteral("resultado"), resultado}}));
        QVERIFY2(r.ok, qPrintable(r.erro));
        QCOMPARE(r.protocolo, protocolo);
        QCOMPARE(r.quadros.size(), 2);
        QCOMPARE(r.quadros.at(0).quantidadeTotal, 1); // a quantidade com casas conta os registros
        QCOMPARE(r.quadros.at(0).linhas, QStringList{QStringLiteral("R$ 250,00 · quantidade de cheques ilegível")});
        // 30.5 days is neither rounded nor cut to 30: the title drops the period altogether.
        QCOMPARE(r.quadros.at(1).titulo, QStringLiteral("Consultas feitas por outras empresas"));
    }

    // As contagens dos quadros com o separador de milhar
    void contagensComMilhar()
    {
        QJsonArray registros;
        // 30 records are listed and 1030 are left over, enough for the closing line to need the
        // thousands separator. There is no resumo here, and the panel is still made from the
        // records.
        for (int i = 0; i < 1030 + 30; ++i)
            registros.append(QJsonObject{{QStringLiteral("dataConsulta"), QStringLiteral("05/03/2024")}});
        const QJsonObject resultado{
            {QStringLiteral("consultaRealizada"),
             QJsonObject{{QStringLiteral("quantidadeDiasConsultados"), 1500}, {QStringLiteral("detalheConsultaRealizada"), registros}}},
        };
        const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(200, json(QJsonObject{{QStringLiteral("resultado"), resultado}}));
        QVERIFY2(r.ok, qPrintable(r.erro));
        QCOMPARE(r.quadros.size(), 1);
        QCOMPARE(r.quadros.at(0).titulo, QStringLiteral("Consultas feitas por outras empresas (últimos 1.500 dias)"));
        QCOMPARE(r.quadros.at(0).linhas.last(), QStringLiteral("... e mais 1.030 (o total está no resumo do quadro)"));
    }

    void textos()
    {
        QCOMPARE(ConsultaCredito::documentoFormatado(QStringLiteral("52998224725")), QStringLiteral("529.982.247-25"));
        QCOMPARE(ConsultaCredito::documentoFormatado(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
        // The number of digits picks the mask: 11 for a CPF, 14 for a CNPJ. 13 digits fit neither
        // and come back unchanged, with nothing padded or cut.
        QCOMPARE(ConsultaCredito::documentoFormatado(QStringLiteral("1234567890123")), QStringLiteral("1234567890123"));
        QCOMPARE(ConsultaCredito::nomeDaForma(QStringLiteral("ficha")), QStringLiteral("Assinou a ficha cadastral / proposta"));
        QCOMPARE(ConsultaCredito::nomeDaForma(QStringLiteral("xyz")), QStringLiteral("xyz"));
        // The match is exact, so "Producao" with a capital is not "producao" and gets the training
        // text.
        QCOMPARE(ConsultaCredito::nomeDoAmbiente(QStringLiteral("Producao")), QStringLiteral("Treinamento (teste: dados de mentira, sem custo)"));
        QCOMPARE(ConsultaCredito::valorEmReais(1234.5), QStringLiteral("R$ 1.234,50"));
        // The minus sign goes between the currency symbol and the digits.
        QCOMPARE(ConsultaCredito::valorEmReais(-3), QStringLiteral("R$ -3,00"));
        // Só https
        QVERIFY(!ConsultaCredito::definirEnderecos(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("https://127.0.0.1:9")));
        // Both addresses must qualify: the pair above was refused with one of them on plain http.
        // This accepted call has to come before the next two checks, which read back what it
        // stored. The first argument serves "producao"; its final slash is dropped and the port is
        // kept.
        QVERIFY(ConsultaCredito::definirEnderecos(QStringLiteral("https://127.0.0.1:9/"), QStringLiteral("https://localhost:8443")));
        QCOMPARE(ConsultaCredito::enderecoDoAmbiente(QStringLiteral("producao")), QStringLiteral("https://127.0.0.1:9"));
        QCOMPARE(ConsultaCredito::enderecoDoAmbiente(QString()), QStringLiteral("https://localhost:8443"));
    }
};

// Generates the main function that runs the slots. The class with Q_OBJECT is declared in a .cpp,
// so the moc output has to be included at the end, under the name of this source file; without it
// the meta-object code would be missing at link time.
QTEST_MAIN(TstConsultaCredito)
#include "tst_consultacredito.moc"

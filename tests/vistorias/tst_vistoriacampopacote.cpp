/*
 * Checks the JSON package that montarPacote builds from the database for the phone to show: its
 * keys, its order, and the fields that appear just in an exit inspection linked to an entry one.
 * init gives each test a new BancoTeste with one property and one contract, and the tests insert
 * inspections, rooms, items and photos through the fixture helpers before asking for the package.
 * The first test also looks at the raw bytes; the others go through pacote, which parses the
 * package back into an object. No network takes part: the data goes from the tables to the package
 * and from there to the comparisons.
 */
#include "vistorias/VistoriaCampo.h"
#include "vistorias/Vistorias.h"

#include "imoveis/Imoveis.h"

#include "BancoTeste.h"
#include "FakeVistoriaCampo.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace VistoriaDeTeste;

namespace {

// Parses the package back into an object. A parse error is just logged and the object comes back
// empty, so the warning in the output tells a malformed package from a wrong field.
QJsonObject pacote(int idVistoria)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(VistoriaCampo::montarPacote(idVistoria), &erro);
    if (erro.error != QJsonParseError::NoError)
        qWarning().noquote() << "pacote sem JSON:" << erro.errorString();
    return doc.object();
}

} // namespace

// O pacote que o celular mostra: o cabeçalho, os estados, os cômodos e, na saída com entrada, os
// pontos com miniaturas e o estado de cada item na entrada.
class TstVistoriaCampoPacote : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    // Contract that the inspections hang from. textoDoImovel makes its own instead, because there
    // the property itself changes from row to row.
    int m_contrato = 0;

private slots:
    // Qt Test runs this before each test function and again before each data row, so rows inserted
    // by one case don't reach the next.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        m_contrato = novoContrato(novoImovel(QStringLiteral("Apto 302"), QStringLiteral("Rua das Flores"), QStringLiteral("12"),
                                             QStringLiteral("Curitiba")));
    }

    // Also runs when a QVERIFY has left the test body early, so the database goes away on failure
    // too.
    void cleanup() { m_banco.reset(); }

    // An entry has nothing to compare with. The exact key lists below prove it: the room has a
    // photo but no "pontos" key, and its item has no "estado_entrada".
    void entradaSemPontos()
    {
        // The 0 stands for no linked inspection, and the empty last argument is the date, which
        // has to come back as an empty string in "data".
        const int v = novaVistoria(m_contrato, QStringLiteral("entrada"), 0, QString());
        // The update leaves the gas and light readings alone, yet the header is expected to carry
        // both keys: header fields are sent whether or not they were filled in.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE vistorias SET leitura_agua = '0012', chaves = '2 chaves', "
                                                "acompanhante = 'Rui', observacoes = 'ok' WHERE id = ?"), {v}));
        const int sala = novoComodo(v, QStringLiteral("Sala"), 1);
        // Inserted first but with order 2, while Janela comes second with order 1. The two orders
        // disagree on purpose: Janela at position 0 below shows that the order column decides, not
        // the insertion.
        novoItem(sala, QStringLiteral("Piso"), 2, QStringLiteral("bom"), QStringLiteral("sem riscos"));
        novoItem(sala, QStringLiteral("Janela"), 1, QString());
        novoComodo(v, QStringLiteral("Área de serviço"), 2);
        QVERIFY(novaFoto(v, sala, QStringLiteral("aaaaaaaaaaaaaaaa"), 1, jpeg(640, 480, 1), jpeg(480, 360, 1)));

        const QByteArray bytes = VistoriaCampo::montarPacote(v);
        // Compacto, as chaves em ordem
        QVERIFY(bytes.startsWith("{\"comodos\":["));
        // Indented JSON from Qt has line breaks and a space after the colon of each key, so ruling
        // out both pins the compact form.
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(!bytes.contains("\": "));
        const QJsonObject p = QJsonDocument::fromJson(bytes).object();
        // QJsonObject returns its keys sorted, so the expected list must be alphabetical too. The
        // comparison is exact: a new field in the format fails here until the list is updated.
        QCOMPARE(p.keys(), (QStringList{"comodos", "estados", "formato", "vistoria"}));
        QCOMPARE(p.value("formato").toInt(), 1);
        const QJsonObject cab = p.value("vistoria").toObject();
        QCOMPARE(cab.keys(), (QStringList{"chaves", "data", "imovel", "leitura_agua", "leitura_gas", "leitura_luz",
                                          "observacoes", "tipo", "vistoriador"}));
        QCOMPARE(cab.value("tipo").toString(), QStringLiteral("entrada"));
        QCOMPARE(cab.value("data").toString(), QString());
        QCOMPARE(cab.value("leitura_agua").toString(), QStringLiteral("0012"));
        QCOMPARE(cab.value("chaves").toString(), QStringLiteral("2 chaves"));
        QCOMPARE(cab.value("vistoriador").toString(), QStringLiteral("Marta Vistoriadora"));
        // Just the shape of the text is checked here, the identification first and then the
        // separator. textoDoImovel compares the whole text.
        QVERIFY(cab.value("imovel").toString().startsWith(QStringLiteral("Apto 302")));
        QVERIFY(cab.value("imovel").toString().contains(QStringLiteral(" - ")));

        // Compared as an array, so the order of the states counts as much as the pairs. The codes
        // are what an item stores, such as "bom" in Piso; the names are for display.
        QJsonArray estados;
        for (const auto &[codigo, nome] : {qMakePair("novo", "Novo"), qMakePair("bom", "Bom"), qMakePair("regular", "Regular"),
                                           qMakePair("ruim", "Ruim"), qMakePair("nao_tem", "Não tem")})
            estados.append(QJsonObject{{"codigo", codigo}, {"nome", QString::fromUtf8(nome)}});
        QCOMPARE(p.value("estados").toArray(), estados);

        const QJsonArray comodos = p.value("comodos").toArray();
        QCOMPARE(comodos.size(), 2);
        const QJsonObject c0 = comodos.at(0).toObject();
        QCOMPARE(c0.keys(), (QStringList{"fotos", "id", "itens", "nome"}));
        // The room id is the one from the database, not a position in the list, so it still
        // identifies the room whatever the order.
        QCOMPARE(c0.value("id").toInt(), sala);
        QCOMPARE(c0.value("fotos").toInt(), 1);
        const QJsonArray itens = c0.value("itens").toArray();
        QCOMPARE(itens.size(), 2);
        QCOMPARE(itens.at(0).toObject().value("nome").toString(), QStringLiteral("Janela")); // pela ordem
        QCOMPARE(itens.at(1).toObject().keys(), (QStringList{"estado", "id", "nome", "observacao"}));
        QCOMPARE(itens.at(1).toObject().value("estado").toString(), QStringLiteral("bom"));
        QCOMPARE(comodos.at(1).toObject().value("itens").toArray(), QJsonArray());
        QCOMPARE(comodos.at(1).toObject().value("nome").toString(), QStringLiteral("Área de serviço"));
    }

    // A point is an entry photo. Numbering runs through the rooms without restarting: Sala has two
    // entry photos and holds points 1 and 2, so the single photo of Quarto is point 3.
    void saidaComPontosEMiniaturas()
    {
        const int entrada = novaVistoria(m_contrato, QStringLiteral("entrada"));
        const int eSala = novoComodo(entrada, QStringLiteral("Sala"), 1);
        novoItem(eSala, QStringLiteral("Piso"), 1, QStringLiteral("novo"));
        const int eQuarto = novoComodo(entrada, QStringLiteral("Quarto"), 2);
        QVERIFY(novaFoto(entrada, eSala, QStringLiteral("1111111111111111"), 1, jpeg(1600, 1200, 2), jpeg(480, 360, 2)));
        QVERIFY(novaFoto(entrada, eSala, QStringLiteral("2222222222222222"), 2, jpeg(1600, 1200, 3), QByteArray())); // sem a pequena
        QVERIFY(novaFoto(entrada, eQuarto, QStringLiteral("3333333333333333"), 1, jpeg(1200, 1600, 4), jpeg(360, 480, 4)));

        const int saida = novaVistoria(m_contrato, QStringLiteral("saida"), entrada);
        const int sSala = novoComodo(saida, QStringLiteral("Sala"), 1);
        novoItem(sSala, QStringLiteral("Piso"), 1, QStringLiteral("ruim"));
        // This item has no counterpart in the entry, so its "estado_entrada" reads as empty, while
        // Piso brings "novo" from there.
        novoItem(sSala, QStringLiteral("Rodapé"), 2, QStringLiteral("bom"));
        const int sQuarto = novoComodo(saida, QStringLiteral("Quarto"), 2);
        // Exists just in the exit, so it has no entry photos and its object must come without
        // "pontos".
        const int sVaranda = novoComodo(saida, QStringLiteral("Varanda"), 3);
        // The last argument names the entry photo that this one repeats. That link makes
        // "tem_foto_saida" true for point 3; point 1, which no exit photo names, stays false.
        QVERIFY(novaFoto(saida, sQuarto, QStringLiteral("4444444444444444"), 1, jpeg(1600, 1200, 5), jpeg(480, 360, 5),
                         QStringLiteral("3333333333333333")));

        const QJsonObject p = pacote(saida);
        const QJsonArray comodos = p.value("comodos").toArray();
        QCOMPARE(comodos.size(), 3);
        const QJsonObject sala = comodos.at(0).toObject();
        QCOMPARE(sala.value("itens").toArray().at(0).toObject().value("estado_entrada").toString(), QStringLiteral("novo"));
        QCOMPARE(sala.value("itens").toArray().at(1).toObject().value("estado_entrada").toString(), QString());
        const QJsonArray pontos = sala.value("pontos").toArray();
        QCOMPARE(pontos.size(), 2);
        const QJsonObject p1 = pontos.at(0).toObject();
        QCOMPARE(p1.keys(), (QStringList{"foto_entrada", "miniatura", "ponto", "tem_foto_saida"}));
        QCOMPARE(p1.value("ponto").toInt(), 1);
        QCOMPARE(p1.value("foto_entrada").toString(), QStringLiteral("1111111111111111"));
        QCOMPARE(p1.value("tem_foto_saida").toBool(), false);
        const QString url = p1.value("miniatura").toString();
        QVERIFY(url.startsWith(QLatin1String("data:image/jpeg;base64,")));
        // The prefix "data:image/jpeg;base64," has 23 characters, so mid(23) leaves the base64
        // text alone. The small 480x360 photo is reduced by 2/3 to 320x240; the portrait one,
        // 360x480, becomes 240x320, so the longer side is 320 in both.
        const QImage mini = QImage::fromData(QByteArray::fromBase64(url.mid(23).toLatin1()), "JPEG");
        QCOMPARE(mini.size(), QSize(320, 240));
        // A foto pequena que falta dá um ponto sem miniatura
        QCOMPARE(pontos.at(1).toObject().value("miniatura").toString(), QString());
        QCOMPARE(pontos.at(1).toObject().value("ponto").toInt(), 2);

        const QJsonObject quarto = comodos.at(1).toObject();
        QCOMPARE(quarto.value("itens").toArray(), QJsonArray());
        const QJsonObject p3 = quarto.value("pontos").toArray().at(0).toObject();
        QCOMPARE(p3.value("ponto").toInt(), 3);
        QCOMPARE(p3.value("tem_foto_saida").toBool(), true);
        QCOMPARE(QImage::fromData(QByteArray::fromBase64(p3.value("miniatura").toString().mid(23).toLatin1())).size(),
                 QSize(240, 320));
        QCOMPARE(quarto.value("fotos").toInt(), 1);
        // Cômodo sem pontos: sem a chave
        QVERIFY(!comodos.at(2).toObject().contains("pontos"));
        QCOMPARE(comodos.at(2).toObject().value("id").toInt(), sVaranda);
    }

    // The comparison data needs the exact type "saida" and a linked entry. The first row lacks the
    // link; the other two have it but fail on the type, one of them just by a capital letter.
    void saidaQueNaoManda_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("comBase");
        QTest::newRow("saída sem base") << QStringLiteral("saida") << false;
        QTest::newRow("Saida com maiúscula") << QStringLiteral("Saida") << true;
        QTest::newRow("intermediária com base") << QStringLiteral("intermediaria") << true;
    }

    void saidaQueNaoManda()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, comBase);
        // The entry has an item state and a photo that could be sent, so their absence from the
        // package comes from the type or the link, not from a lack of data.
        const int entrada = novaVistoria(m_contrato, QStringLiteral("entrada"));
        const int eSala = novoComodo(entrada, QStringLiteral("Sala"), 1);
        novoItem(eSala, QStringLiteral("Piso"), 1, QStringLiteral("novo"));
        QVERIFY(novaFoto(entrada, eSala, QStringLiteral("1111111111111111"), 1, jpeg(640, 480, 2), jpeg(480, 360, 2)));
        const int v = novaVistoria(m_contrato, tipo, comBase ? entrada : 0);
        novoItem(novoComodo(v, QStringLiteral("Sala"), 1), QStringLiteral("Piso"), 1, QStringLiteral("bom"));
        const QJsonObject p = pacote(v);
        // The type goes out as stored: "Saida" keeps its capital, even though it doesn't count as
        // an exit for the comparison.
        QCOMPARE(p.value("vistoria").toObject().value("tipo").toString(), tipo);
        QCOMPARE(p.value("vistoria").toObject().value("data").toString(), QStringLiteral("2026-12-01"));
        const QJsonObject sala = p.value("comodos").toArray().at(0).toObject();
        QVERIFY(!sala.contains("pontos"));
        QVERIFY(!sala.value("itens").toArray().at(0).toObject().contains("estado_entrada"));
    }

    // A descrição e o endereço, sem repetir o endereço que a descrição já traz; vistoria que não
    // existe dá o pacote de uma vistoria vazia
    void textoDoImovel_data()
    {
        QTest::addColumn<QString>("identificacao");
        QTest::addColumn<QString>("rua");
        QTest::addColumn<QString>("cidade");
        QTest::newRow("com endereço") << QStringLiteral("Apto 302") << QStringLiteral("Rua das Flores") << QStringLiteral("Curitiba");
        QTest::newRow("sem endereço") << QStringLiteral("Casa") << QString() << QString();
        QTest::newRow("só a cidade") << QStringLiteral("Galpão") << QString() << QStringLiteral("Itu");
    }

    void textoDoImovel()
    {
        QFETCH(QString, identificacao);
        QFETCH(QString, rua);
        QFETCH(QString, cidade);
        // The number is passed just when there is a street, so the row with a city alone tests an
        // address made of nothing else.
        const int imovel = novoImovel(identificacao, rua, rua.isEmpty() ? QString() : QStringLiteral("12"), cidade);
        const QString descricao = Imoveis::descricao(imovel);
        const QString endereco = Imoveis::enderecoCompleto(imovel);
        // The rule is rebuilt from the same two functions. With an empty address, or one already
        // inside the description, the result is the description alone; otherwise both are joined
        // by " - ".
        const QString esperado =
            !endereco.isEmpty() && !descricao.contains(endereco) ? descricao + QStringLiteral(" - ") + endereco : descricao;
        // Without this check, an empty description and an empty text in the package could match
        // each other and prove nothing.
        QVERIFY(!descricao.isEmpty());
        QCOMPARE(pacote(novaVistoria(novoContrato(imovel))).value("vistoria").toObject().value("imovel").toString(), esperado);

        // An id without a row must still give a package that the phone can read: the format number
        // is there, the room list is empty and the type falls back to "entrada".
        const QJsonObject vazio = pacote(987654);
        QCOMPARE(vazio.value("formato").toInt(), 1);
        QCOMPARE(vazio.value("comodos").toArray(), QJsonArray());
        QCOMPARE(vazio.value("vistoria").toObject().value("tipo").toString(), QStringLiteral("entrada"));
        QCOMPARE(vazio.value("vistoria").toObject().value("imovel").toString(), QString());
    }
};

// The class with Q_OBJECT lives in a .cpp, so the generated .moc has to be included after it, in
// this same file.
QTEST_MAIN(TstVistoriaCampoPacote)
#include "tst_vistoriacampopacote.moc"

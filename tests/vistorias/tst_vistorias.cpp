// O modelo das vistorias: vocabulário, leitura e gravação, criação (pelo imóvel e copiando a base),
// cômodos e itens, exclusão numa transação com os arquivos só depois, e os níveis de acesso.
#include "vistorias/Vistorias.h"
#include "usuarios/Usuarios.h"

#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "VistoriasDeTeste.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace VistoriasDeTeste;

// Unlike a fixed scenario, each test here starts from a database without inspections and creates
// its own rows. Rows that must exist beforehand are written by the helpers, and the result is read
// back through Vistorias or directly by SQL when the stored value itself matters.
class TstVistorias : public QObject
{
    Q_OBJECT
    std::unique_ptr<BancoTeste> banco;

    // Keeps the order in which comodos() returns the rooms, so comparing this list checks the
    // sequence as well as the names.
    static QStringList nomesDosComodos(int idVistoria)
    {
        QStringList nomes;
        for (const Vistorias::Comodo &c : Vistorias::comodos(idVistoria))
            nomes << c.nome;
        return nomes;
    }

private Q_SLOTS:
    // Runs before each test and each data row; counts over whole tables, such as zero inspections
    // after a failure, depend on this fresh start.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup() { banco.reset(); }

    void vocabulario()
    {
        const auto e = Vistorias::estados();
        QCOMPARE(e.size(), 6);
        // The empty code comes first and stands for "not judged yet"; it is shown as a dash, while
        // "nao_tem" is a judgement of its own at the end of the list.
        QCOMPARE(e.first().first, QString());
        QCOMPARE(e.last().second, QStringLiteral("Não tem"));
        QCOMPARE(Vistorias::nomeDoEstado(QString()), QStringLiteral("—"));
        QCOMPARE(Vistorias::nomeDoEstado(QStringLiteral("ruim")), QStringLiteral("Ruim"));
        QCOMPARE(Vistorias::nomeDoEstado(QStringLiteral("Bom")), QStringLiteral("Bom"));
        QCOMPARE(Vistorias::nomeDoTipo(QStringLiteral("saida")), QStringLiteral("Saída"));
        // The type is compared exactly, so "Saida" is unknown, and unknown or empty types are
        // shown as "Entrada". Creating an inspection is stricter and refuses such a type, as
        // criarRecusaTipoDesconhecido shows.
        QCOMPARE(Vistorias::nomeDoTipo(QStringLiteral("Saida")), QStringLiteral("Entrada"));
        QCOMPARE(Vistorias::nomeDoTipo(QString()), QStringLiteral("Entrada"));
        QCOMPARE(Vistorias::nomeDoTipo(QStringLiteral("intermediaria")), QStringLiteral("Intermediária"));
        // "Does not exist" and "not judged" share grade 0, so code that compares grades must look
        // at the state as well to tell them apart.
        QCOMPARE(Vistorias::nota(QStringLiteral("nao_tem")), 0);
        QCOMPARE(Vistorias::nota(QString()), 0);
        QCOMPARE(Vistorias::nota(QStringLiteral("regular")), 2);
        QCOMPARE(Vistorias::nota(QStringLiteral("novo")), 4);
    }

    void carregarESalvar()
    {
        // A missing id gives an inspection with default values, not an error; id 0 is what tells
        // the caller that nothing was found.
        const Vistorias::Vistoria nada = Vistorias::carregar(999);
        QCOMPARE(nada.id, 0);
        QCOMPARE(nada.tipo, QStringLiteral("entrada"));
        QVERIFY(nada.data.isNull());
        QVERIFY(nada.vistoriador.isEmpty());

        const int c = contrato(imovel(QStringLiteral("apartamento")));
        // QString("") is empty but not null, and Qt sends a null string to the database as NULL,
        // so this writes an empty text in the date column.
        const int v = vistoria(c, QStringLiteral("entrada"), QString(""));
        Vistorias::Vistoria lida = Vistorias::carregar(v);
        QCOMPARE(lida.idContrato, c);
        QVERIFY(lida.data.isNull());
        // An inspection without a date can be saved as it was read: the null date goes back as
        // empty text and does not become some day.
        QVERIFY(Vistorias::salvarCabecalho(lida));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT data FROM vistorias WHERE id = ?"), {v}).toString(), QString(""));

        lida.data = QDate(2024, 3, 5);
        // Spaces at both ends are cut on saving. The water reading is text, so " 00123 " becomes
        // "00123" and keeps its zeros, and the line break inside the keys is kept too.
        lida.vistoriador = QStringLiteral("  Rui Lima ");
        lida.leituraAgua = QStringLiteral(" 00123 ");
        lida.chaves = QStringLiteral("2 chaves da porta\n1 do portão");
        lida.concluida = true;
        lida.idBase = 77; // nunca muda depois de criada
        QVERIFY(Vistorias::salvarCabecalho(lida));
        const Vistorias::Vistoria deNovo = Vistorias::carregar(v);
        QCOMPARE(deNovo.data, QDate(2024, 3, 5));
        QCOMPARE(deNovo.vistoriador, QStringLiteral("Rui Lima"));
        QCOMPARE(deNovo.leituraAgua, QStringLiteral("00123"));
        QCOMPARE(deNovo.chaves, QStringLiteral("2 chaves da porta\n1 do portão"));
        QVERIFY(deNovo.concluida);
        // The 77 set above was ignored: saving the header leaves the base alone, so an exit cannot
        // be moved to another entrance by this path.
        QCOMPARE(deNovo.idBase, 0);
        // Apagada em outro computador: gravar o cabeçalho não é sucesso
        BancoTeste::exec(QStringLiteral("DELETE FROM vistorias WHERE id = ?"), {v});
        QString erro;
        QVERIFY(!Vistorias::salvarCabecalho(lida, &erro));
        QCOMPARE(erro, QStringLiteral("A vistoria não existe mais (foi apagada, talvez em outro computador da rede)."));
    }

    void salvarItem_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("guardado");
        // Two decimals are kept: 12.3456 becomes 12.35.
        QTest::newRow("arredonda") << 12.3456 << 12.35;
        QTest::newRow("zero") << 0.0 << 0.0;
        // 0.125 has an exact binary form, so it is a true half and shows the rule: half goes up to
        // 0.13, where rounding to even would give 0.12.
        QTest::newRow("metade para cima") << 0.125 << 0.13;
        // The stored text must have no thousands separator, or the number would not come back as
        // 1234.5.
        QTest::newRow("milhar") << 1234.5 << 1234.5;
    }
    void salvarItem()
    {
        QFETCH(double, valor);
        QFETCH(double, guardado);
        const int v = vistoria(contrato(imovel(QStringLiteral("casa"))), QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        const int c = comodo(v, QStringLiteral("Sala"), 1);
        Vistorias::Item it;
        // The row must exist first, since salvarItem() finds it by id; the fields set below then
        // replace its name, state, note and value.
        it.id = item(c, QStringLiteral("Piso"), QString(), 1);
        it.nome = QStringLiteral("  Piso de taco  ");
        it.estado = QStringLiteral("bom");
        it.observacao = QStringLiteral(" riscado ");
        it.valorReparo = valor;
        QVERIFY(Vistorias::salvarItem(it));
        // Gravado como o texto de duas casas; a coluna decimal do SQLite guarda o número dele
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_reparo FROM vistoria_itens WHERE id = ?"), {it.id}).toDouble(), guardado);
        // Reading through comodos() checks the other half of the way: name and note come back
        // without the spaces at the ends.
        const Vistorias::Item lido = Vistorias::comodos(v).first().itens.first();
        QCOMPARE(lido.nome, QStringLiteral("Piso de taco"));
        QCOMPARE(lido.observacao, QStringLiteral("riscado"));
        QCOMPARE(lido.estado, QStringLiteral("bom"));
    }

    void doContratoPorDataEId()
    {
        const int c = contrato(imovel(QStringLiteral("casa")));
        const int a = vistoria(c, QStringLiteral("entrada"), QStringLiteral("2024-03-05"));
        const int b = vistoria(c, QStringLiteral("saida"), QStringLiteral("2024-03-05"));
        // Created last but listed first, because an empty date sorts before any written one.
        const int vazia = vistoria(c, QStringLiteral("intermediaria"), QString(""));
        // Belongs to another contract and must not appear; by its date it would otherwise fall
        // between the empty one and a.
        vistoria(contrato(imovel(QStringLiteral("casa"))), QStringLiteral("entrada"), QStringLiteral("2020-01-01"));
        QList<int> ids;
        for (const auto &v : Vistorias::doContrato(c))
            ids << v.id;
        // The two with the same date are ordered by id. The extra parentheses keep the commas
        // inside the braces from being taken as separate arguments of the macro.
        QCOMPARE(ids, (QList<int>{vazia, a, b}));
    }

    void comodosDoImovel_data()
    {
        QTest::addColumn<QString>("tipo");
        // The four counts are bedrooms, suites, bathrooms and garage spaces, in the order in which
        // imovel() receives them.
        QTest::addColumn<QList<int>>("contagens");
        QTest::addColumn<QStringList>("comodos");
        // The bathrooms of suites are part of the total: 2 bathrooms and 1 suite give one
        // "Banheiro da suíte" and one common "Banheiro". Numbers are added just when there is more
        // than one of a kind, so there are three numbered bedrooms and no "Banheiro 1".
        QTest::newRow("casa") << "casa" << QList<int>{3, 1, 2, 1}
                              << QStringList{"Sala", "Cozinha", "Quarto 1", "Quarto 2", "Quarto 3", "Banheiro da suíte", "Banheiro",
                                             "Área de serviço", "Garagem", "Área externa"};
        // Counts of zero are taken as not filled in: the flat still gets one bedroom and one
        // bathroom. The garage is different, and zero leaves it out.
        QTest::newRow("apartamento vazio") << "apartamento" << QList<int>{0, 0, 0, 0}
                                           << QStringList{"Sala", "Cozinha", "Quarto", "Banheiro", "Área de serviço"};
        // Both bathrooms belong to suites, which would leave 2 - 2 = 0 common ones, but one
        // "Banheiro" is still listed. The suites are numbered because there are two.
        QTest::newRow("duas suítes") << "kitnet" << QList<int>{2, 2, 2, 0}
                                     << QStringList{"Sala", "Cozinha", "Quarto 1", "Quarto 2", "Banheiro da suíte 1",
                                                    "Banheiro da suíte 2", "Banheiro", "Área de serviço"};
        // A shop has no bedrooms or kitchen, but its bathrooms still follow the count.
        QTest::newRow("loja") << "loja" << QList<int>{0, 0, 3, 0} << QStringList{"Salão", "Banheiro 1", "Banheiro 2", "Banheiro 3", "Depósito"};
        // "sobrado" follows the list of a house, including the outdoor area; one bedroom has no
        // number and a zero in the last count leaves out the garage.
        QTest::newRow("sobrado é casa") << "sobrado" << QList<int>{1, 0, 1, 0}
                                        << QStringList{"Sala", "Cozinha", "Quarto", "Banheiro", "Área de serviço", "Área externa"};
        // A rural property follows the list of a plot of land, which is one fixed room, so the
        // counts can be left empty.
        QTest::newRow("rural é terreno") << "rural" << QList<int>{} << QStringList{"Terreno"};
        QTest::newRow("prédio é sala") << "predio" << QList<int>{0, 0, 0, 0} << QStringList{"Sala", "Banheiro", "Copa"};
        QTest::newRow("barracão") << "barracao" << QList<int>{0, 0, 2, 0}
                                  << QStringList{"Galpão", "Escritório", "Banheiro 1", "Banheiro 2", "Área externa"};
        QTest::newRow("vaga") << "vaga" << QList<int>{} << QStringList{"Vaga de garagem"};
    }
    void comodosDoImovel()
    {
        QFETCH(QString, tipo);
        QFETCH(QList<int>, contagens);
        QFETCH(QStringList, comodos);
        // Some rows give an empty list; resize() fills it with zeros up to four, and without it
        // the indexes below would go past the end.
        contagens.resize(4);
        const int c = contrato(imovel(tipo, contagens[0], contagens[1], contagens[2], contagens[3]));
        QString erro;
        // Creation goes through the real function and not the helper, because it is what turns the
        // type and the counts of the property into rooms.
        const int v = Vistorias::criar(c, QStringLiteral("entrada"), &erro);
        QVERIFY2(v > 0, qPrintable(erro));
        QCOMPARE(nomesDosComodos(v), comodos);
        const Vistorias::Vistoria lida = Vistorias::carregar(v);
        // A new inspection takes the date of today and, as an entrance, has no base.
        QCOMPARE(lida.data, QDate::currentDate());
        QCOMPARE(lida.idBase, 0);
        // 19 characters is the length of a date with the time to the second, as in "2024-01-10
        // 08:30:00".
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT length(criado_em) FROM vistorias WHERE id = ?"), {v}).toInt(), 19);
    }

    void semImovelSalaEBanheiro()
    {
        // The contract points to a property that does not exist in this database, so neither type
        // nor counts are available and a minimum of two rooms is used.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id_imovel) VALUES (4242)"));
        // ultimoId() has to come right after the insert, before another row takes its place as the
        // last one.
        const int v = Vistorias::criar(ultimoId(), QStringLiteral("intermediaria"));
        QVERIFY(v > 0);
        QCOMPARE(nomesDosComodos(v), (QStringList{"Sala", "Banheiro"}));
    }

    void itensPadrao_data()
    {
        QTest::addColumn<QString>("comodo");
        QTest::addColumn<int>("quantos");
        QTest::addColumn<QString>("ultimo");
        // The room type is recognised inside the name, so the suite wording and the number at the
        // end do not prevent it from getting the items of a bathroom.
        QTest::newRow("banheiro da suíte") << "Banheiro da suíte 2" << 13 << "Espelho e acessórios";
        QTest::newRow("copa") << "Copa" << 10 << "Azulejos";
        QTest::newRow("vaga") << "Vaga de garagem" << 3 << "Iluminação";
        QTest::newRow("terreno") << "Terreno" << 5 << "Iluminação";
        QTest::newRow("galpão") << "Galpão" << 6 << "Iluminação";
        QTest::newRow("escritório") << "Escritório" << 7 << "Iluminação";
        // Together with the bathroom row this shows that a "Lavabo" has its own shorter list: 7
        // items against 13.
        QTest::newRow("lavabo") << "Lavabo" << 7 << "Iluminação";
        // Recognition ignores case, accented letters included, so "Á" and "Ç" must be lowered
        // properly too; an ASCII-only conversion would miss this name.
        QTest::newRow("área de serviço maiúscula") << "ÁREA DE SERVIÇO" << 9 << "Azulejos";
    }
    void itensPadrao()
    {
        QFETCH(QString, comodo);
        QFETCH(int, quantos);
        QFETCH(QString, ultimo);
        const int v = vistoria(contrato(imovel(QStringLiteral("casa"))), QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        // The name goes in with spaces around it, and true asks for the standard items to be
        // created with the room.
        const int c = Vistorias::acrescentarComodo(v, QStringLiteral("  ") + comodo + QStringLiteral(" "), true);
        QVERIFY(c > 0);
        const Vistorias::Comodo lido = Vistorias::comodos(v).first();
        // The spaces are cut but the case is kept: "ÁREA DE SERVIÇO" is recognised without being
        // rewritten.
        QCOMPARE(lido.nome, comodo);
        QCOMPARE(lido.itens.size(), quantos);
        QCOMPARE(lido.itens.last().nome, ultimo);
        for (const Vistorias::Item &it : lido.itens) {
            // Standard items start without a state and without a repair value, so a new room adds
            // nothing to the worse items or to the settlement.
            QVERIFY(it.estado.isEmpty());
            QCOMPARE(it.valorReparo, 0.0);
        }
    }

    void saidaCopiaAUltimaEntrada()
    {
        const int c = contrato(imovel(QStringLiteral("casa"), 2));
        const int velha = vistoria(c, QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        // This room and "Errada" below are markers: if the wrong entrance were chosen as the base,
        // one of them would appear among the copied rooms.
        comodo(velha, QStringLiteral("Velha"), 1);
        const int e1 = vistoria(c, QStringLiteral("entrada"), QStringLiteral("2024-03-05"));
        const int e2 = vistoria(c, QStringLiteral("entrada"), QStringLiteral("2024-03-05")); // mesma data, id maior
        // Newer than both entrances, but an entrance is preferred over an intermediate inspection
        // whatever the dates.
        vistoria(c, QStringLiteral("intermediaria"), QStringLiteral("2024-06-01"));
        comodo(e1, QStringLiteral("Errada"), 1);
        // Sala is created first but has order 2, so the copy has to follow the order and not the
        // ids to give Cozinha and then Sala.
        const int sala = comodo(e2, QStringLiteral("Sala"), 2);
        const int cozinha = comodo(e2, QStringLiteral("Cozinha"), 1);
        item(sala, QStringLiteral("Piso"), QStringLiteral("bom"), 1, 80, QStringLiteral("taco novo"));
        item(sala, QStringLiteral("Teto"), QStringLiteral("regular"), 2);
        item(cozinha, QStringLiteral("Pia"), QStringLiteral("ruim"), 1);
        foto(e2, sala, QStringLiteral("0123456789abcdef"), 1);

        QString erro;
        const int s = Vistorias::criar(c, QStringLiteral("saida"), &erro);
        QVERIFY2(s > 0, qPrintable(erro));
        // The date ties between e1 and e2 and the larger id decides. The chosen base is also
        // recorded, which is what later allows the comparison of photos and items.
        QCOMPARE(Vistorias::carregar(s).idBase, e2);
        const QList<Vistorias::Comodo> cs = Vistorias::comodos(s);
        QCOMPARE(cs.size(), 2);
        QCOMPARE(cs.at(0).nome, QStringLiteral("Cozinha"));
        QCOMPARE(cs.at(1).nome, QStringLiteral("Sala"));
        QCOMPARE(cs.at(1).itens.size(), 2);
        QCOMPARE(cs.at(1).itens.at(0).estado, QStringLiteral("bom"));
        QCOMPARE(cs.at(1).itens.at(0).observacao, QStringLiteral("taco novo"));
        // State and note are copied, but the 80 is not: repair values of the exit go to the
        // settlement, so a copied one would be charged to the tenant.
        QCOMPARE(cs.at(1).itens.at(0).valorReparo, 0.0);
        // Photos stay with the entrance; the exit starts with none and its points remain without
        // an exit photo until new ones are added.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_fotos WHERE id_vistoria = ?"), {s}), 0);
    }

    void saidaSemEntradaCopiaAIntermediariaOuSaiDoImovel()
    {
        const int c = contrato(imovel(QStringLiteral("vaga")));
        // With no earlier inspection the exit is still created: base 0 and the rooms taken from
        // the property, as for an entrance.
        const int s0 = Vistorias::criar(c, QStringLiteral("saida"));
        QCOMPARE(Vistorias::carregar(s0).idBase, 0);
        QCOMPARE(nomesDosComodos(s0), QStringList{"Vaga de garagem"});

        const int c2 = contrato(imovel(QStringLiteral("vaga")));
        // With no entrance, the intermediate inspection is the next choice for a base, and its
        // "Box 7" is copied in place of the standard "Vaga de garagem".
        const int meio = vistoria(c2, QStringLiteral("intermediaria"), QStringLiteral("2024-02-02"));
        comodo(meio, QStringLiteral("Box 7"), 1);
        const int s = Vistorias::criar(c2, QStringLiteral("saida"));
        QCOMPARE(Vistorias::carregar(s).idBase, meio);
        QCOMPARE(nomesDosComodos(s), QStringList{"Box 7"});
    }

    // Um cômodo que não entra desfaz a vistoria inteira, com o texto do banco
    void criarQueFalhaNoMeioNaoDeixaNada()
    {
        const int c = contrato(imovel(QStringLiteral("casa"), 2));
        // The trigger refuses the second bedroom, which comes after Sala, Cozinha and Quarto 1.
        // Those are already written when the failure happens, so the empty tables below need a
        // real rollback.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON vistoria_comodos WHEN NEW.nome = 'Quarto 2' "
                                                "BEGIN SELECT RAISE(ABORT, 'cômodo recusado'); END")));
        const int antes = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens"));
        QString erro;
        // Zero is the answer for failure, and the message of the trigger must reach the caller
        // through the error text.
        QCOMPARE(Vistorias::criar(c, QStringLiteral("entrada"), &erro), 0);
        QVERIFY2(erro.contains(QStringLiteral("cômodo recusado")), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistorias")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens")), antes);

        // E um item recusado na cópia da base também
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        const int e = vistoria(c, QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        const int sala = comodo(e, QStringLiteral("Sala"), 1);
        item(sala, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        item(sala, QStringLiteral("Lustre"), QStringLiteral("bom"), 2);
        // Created after the entrance has its items, since the trigger would refuse the helper's
        // "Lustre" as well. In the copy Piso goes in first and Lustre is refused, so the failure
        // falls in the middle of a room.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON vistoria_itens WHEN NEW.nome = 'Lustre' "
                                                "BEGIN SELECT RAISE(ABORT, 'item recusado'); END")));
        QCOMPARE(Vistorias::criar(c, QStringLiteral("saida"), &erro), 0);
        QVERIFY2(erro.contains(QStringLiteral("item recusado")), qPrintable(erro));
        // What is left is the entrance and its single room; the exit and the room copied for it
        // are undone.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistorias")), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos")), 1);
    }

    void criarRecusaTipoDesconhecido()
    {
        QString erro;
        // The capital letter is enough for a refusal, and it happens without leaving a row behind.
        QCOMPARE(Vistorias::criar(contrato(imovel(QStringLiteral("casa"))), QStringLiteral("Saida"), &erro), 0);
        QVERIFY(erro.contains(QStringLiteral("Tipo de vistoria")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistorias")), 0);
    }

    void niveis_data()
    {
        // The levels build on one another: 1 sees, 2 also creates and changes, 3 also deletes.
        QTest::addColumn<int>("nivel");
        QTest::addColumn<bool>("cria");
        QTest::addColumn<bool>("exclui");
        QTest::newRow("ver") << 1 << false << false;
        QTest::newRow("alterar") << 2 << true << false;
        QTest::newRow("excluir") << 3 << true << true;
    }
    void niveis()
    {
        QFETCH(int, nivel);
        QFETCH(bool, cria);
        QFETCH(bool, exclui);
        const int c = contrato(imovel(QStringLiteral("casa")));
        const int v = vistoria(c, QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        // The sign-in comes after the contract and the inspection are written, so that the limited
        // level applies just to the two calls under test.
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("contratos"), nivel));
        QString erro;
        // criar() returns an id, so the comparison with zero turns it into the yes or no that the
        // row expects.
        QCOMPARE(Vistorias::criar(c, QStringLiteral("entrada"), &erro) > 0, cria);
        if (!cria)
            QVERIFY2(erro.contains(QStringLiteral("alterar")), qPrintable(erro));
        // Without this the text left by a refused creation could still be there when the deletion
        // error is checked.
        erro.clear();
        QCOMPARE(Vistorias::excluir(v, &erro), exclui);
        if (!exclui) {
            QVERIFY2(erro.contains(QStringLiteral("excluir")), qPrintable(erro));
            // A refusal must leave the inspection where it was, not just return false.
            QCOMPARE(Vistorias::carregar(v).id, v);
        }
        // Ends the session opened for this row, so the next row signs in from a clean start.
        Usuarios::sair();
    }

    void moverComodo()
    {
        const int v = vistoria(contrato(imovel(QStringLiteral("casa"))), QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        // The orders 1, 4 and 9 have gaps, so a move cannot rely on adding or subtracting one.
        const int a = comodo(v, QStringLiteral("A"), 1);
        comodo(v, QStringLiteral("B"), 4);
        const int c = comodo(v, QStringLiteral("C"), 9);
        // The first room cannot go up, the last cannot go down and an unknown id moves nothing;
        // all three return false and leave the order as it was.
        QVERIFY(!Vistorias::moverComodo(a, -1));
        QVERIFY(!Vistorias::moverComodo(c, 1));
        QVERIFY(!Vistorias::moverComodo(9999, 1));
        QCOMPARE(nomesDosComodos(v), (QStringList{"A", "B", "C"}));
        QVERIFY(Vistorias::moverComodo(c, -1));
        QCOMPARE(nomesDosComodos(v), (QStringList{"A", "C", "B"}));
        // A plain swap of 9 and 4 would leave 1, 4, 9. The expected 1, 2, 3 means that the move
        // numbers the whole list again. The inner SELECT sorts the rows before group_concat joins
        // them.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(ordem) FROM (SELECT ordem FROM vistoria_comodos "
                                                  "WHERE id_vistoria = ? ORDER BY ordem)"),
                                   {v})
                     .toString(),
                 QStringLiteral("1,2,3"));
        // A name made just of spaces is empty after trimming and is refused with 0, so no order
        // number is used up.
        QCOMPARE(Vistorias::acrescentarComodo(v, QStringLiteral("   "), false), 0);
        const int d = Vistorias::acrescentarComodo(v, QStringLiteral("D"), false);
        // A new room goes to the end, one past the largest order: 3 + 1 = 4.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ordem FROM vistoria_comodos WHERE id = ?"), {d}).toInt(), 4);
        QVERIFY(Vistorias::renomearComodo(d, QStringLiteral("  Depósito ")));
        QCOMPARE(nomesDosComodos(v).last(), QStringLiteral("Depósito"));
        const int i1 = Vistorias::acrescentarItem(d, QStringLiteral("Piso"));
        const int i2 = Vistorias::acrescentarItem(d, QStringLiteral("Teto"));
        QVERIFY(i1 > 0 && i2 > 0);
        QVERIFY(Vistorias::excluirItem(i1));
        // Room D was created without standard items, so the two added here were the only ones and
        // one is left.
        QCOMPARE(Vistorias::comodos(v).last().itens.size(), 1);
    }

    // Exclusões: as linhas numa transação, os arquivos das fotos só depois de confirmadas
    void excluirComodoEVistoria()
    {
        const int c = contrato(imovel(QStringLiteral("casa")));
        const int v = vistoria(c, QStringLiteral("saida"), QStringLiteral("2024-01-10"), 1);
        const int sala = comodo(v, QStringLiteral("Sala"), 1);
        const int quarto = comodo(v, QStringLiteral("Quarto"), 2);
        item(sala, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        item(quarto, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        const QString f1 = QStringLiteral("aaaaaaaaaaaaaaaa"), f2 = QStringLiteral("bbbbbbbbbbbbbbbb");
        foto(v, sala, f1, 1);
        foto(v, quarto, f2, 1);
        // QFile creates files but not folders, so the folder has to exist before the loop below.
        QDir().mkpath(Vistorias::pastaDasFotos(v));
        for (const QString &f : {f1, f2})
            for (bool g : {true, false}) {
                QFile arq(Vistorias::arquivoFoto(v, f, g));
                QVERIFY(arq.open(QIODevice::WriteOnly));
                arq.write("x");
            }
        // A judgement without an exit photo, so that the table of points also has a row to be
        // cleaned when the inspection is deleted.
        BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_pares (id_vistoria, foto_entrada) VALUES (?, 'cccccccccccccccc')"), {v});
        QCOMPARE(Vistorias::pastaDasFotos(v), banco->pasta() + QStringLiteral("/db/vistorias/%1").arg(v));
        QCOMPARE(Vistorias::arquivoFoto(v, f1, false), Vistorias::pastaDasFotos(v) + QStringLiteral("/aaaaaaaaaaaaaaaa-m.jpg"));

        // O apagar das fotos falha: nada sai, nem linha nem arquivo
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER trava BEFORE DELETE ON vistoria_itens BEGIN SELECT RAISE(ABORT, 'travado'); END")));
        QVERIFY(!Vistorias::excluirComodo(sala));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_fotos WHERE id_comodo = ?"), {sala}), 1);
        // The files cannot be rolled back like rows. Deleting them before the transaction is
        // confirmed would leave photo rows pointing to files that no longer exist.
        QVERIFY(QFile::exists(Vistorias::arquivoFoto(v, f1, true)));
        QString erro;
        // The same rule holds for the whole inspection, which must keep both photo rows and also
        // hand the database message to the caller.
        QVERIFY(!Vistorias::excluir(v, &erro));
        QVERIFY2(erro.contains(QStringLiteral("travado")), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_fotos")), 2);
        QVERIFY(QFile::exists(Vistorias::arquivoFoto(v, f2, false)));
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER trava")));

        // With the lock gone the same call works: both files of the photo in Sala go, and those of
        // the other room stay.
        QVERIFY(Vistorias::excluirComodo(sala));
        QVERIFY(!QFile::exists(Vistorias::arquivoFoto(v, f1, true)));
        QVERIFY(!QFile::exists(Vistorias::arquivoFoto(v, f1, false)));
        QVERIFY(QFile::exists(Vistorias::arquivoFoto(v, f2, true)));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens WHERE id_comodo = ?"), {sala}), 0);

        QVERIFY2(Vistorias::excluir(v, &erro), qPrintable(erro));
        // All five tables are checked because a leftover row in a child table would not show up in
        // any list of inspections. The names are fixed in the code, so they can be put straight
        // into the SQL text.
        for (const char *t : {"vistorias", "vistoria_comodos", "vistoria_itens", "vistoria_fotos", "vistoria_pares"})
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0);
        QVERIFY(!QFile::exists(Vistorias::arquivoFoto(v, f2, true)));
        // The last photo files are gone, so the folder is empty and is removed as well.
        QVERIFY(!QDir(Vistorias::pastaDasFotos(v)).exists());
    }

    void excluirSemFotosNemPasta()
    {
        const int v = vistoria(contrato(imovel(QStringLiteral("casa"))), QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        // No folder was ever created for this inspection, and its absence must not turn the
        // deletion into a failure.
        QVERIFY(Vistorias::excluir(v));
        // A pasta com outra coisa dentro fica
        const int w = vistoria(contrato(imovel(QStringLiteral("casa"))), QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        QDir().mkpath(Vistorias::pastaDasFotos(w));
        // This file belongs to no photo row. The deletion takes the files it knows from the rows,
        // so this one stays and keeps the folder from being removed, yet the result is still
        // success.
        QFile outro(Vistorias::pastaDasFotos(w) + QStringLiteral("/campo-x.jpg"));
        QVERIFY(outro.open(QIODevice::WriteOnly));
        outro.close();
        QVERIFY(Vistorias::excluir(w));
        QVERIFY(QFile::exists(outro.fileName()));
    }
};

QTEST_MAIN(TstVistorias)
#include "tst_vistorias.moc"

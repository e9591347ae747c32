#include "imoveis/Imoveis.h"
#include "suporte/BancoTeste.h"

#include <QSqlQuery>
#include <QTest>

// O modelo dos imóveis: vocabulários, características, rótulos e conferências de exclusão.
class TstImoveis : public QObject
{
    Q_OBJECT

private:
    static int pessoa(const QString &nome)
    {
        static int proximo = 100;
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {++proximo, nome});
        return proximo;
    }
    static void imovel(int id, const QString &ident, int grupo = 0, const QString &rua = QString(), const QString &compl_ = QString())
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, complemento, bairro, "
                                        "cidade, uf) VALUES (?, ?, 'casa', ?, ?, ?, ?, ?, ?, ?)"),
                         {id, grupo, ident.isNull() ? QStringLiteral("") : ident, rua, rua.isEmpty() ? QString() : QStringLiteral("120"), compl_,
                          rua.isEmpty() ? QString() : QStringLiteral("Centro"), rua.isEmpty() ? QString() : QStringLiteral("Joaçaba"),
                          rua.isEmpty() ? QString() : QStringLiteral("SC")});
    }

private slots:
    void tipos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("comercial");
        QTest::newRow("geminado") << "geminado" << "Casa geminada" << "casa" << false;
        QTest::newRow("vazio") << "" << "" << "" << false;
        QTest::newRow("Casa maiúsculo") << "Casa" << "Casa" << "Casa" << false;
        QTest::newRow("predio") << "predio" << "Prédio inteiro" << "sala" << true;
        QTest::newRow("vaga") << "vaga" << "Vaga de garagem" << "vaga" << false;
        QTest::newRow("chacara") << "chacara" << "Chácara / sítio" << "casa" << false;
        QTest::newRow("rural") << "rural" << "Fazenda / área rural" << "terreno" << false;
        QTest::newRow("barracao") << "barracao" << "Barracão / galpão" << "barracao" << true;
    }
    void tipos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, base);
        QFETCH(bool, comercial);
        QCOMPARE(Imoveis::nomeDoTipo(tipo), nome);
        QCOMPARE(Imoveis::tipoBase(tipo), base);
        QCOMPARE(Imoveis::tipoComercial(tipo), comercial);
    }

    void coordenadas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::newRow("vírgula") << "-23.5505, -46.6333" << true << -23.5505 << -46.6333;
        QTest::newRow("ponto e vírgula") << "-23.5505;-46.6333" << true << -23.5505 << -46.6333;
        QTest::newRow("vírgulas repetidas") << "-23.5505 ,, -46.6333" << true << -23.5505 << -46.6333;
        QTest::newRow("limites") << "90, -180" << true << 90.0 << -180.0;
        QTest::newRow("vírgula decimal") << "-23,5505, -46,6333" << false << 0.0 << 0.0;
        QTest::newRow("latitude 91") << "91, 10" << false << 0.0 << 0.0;
        QTest::newRow("longitude -180.5") << "10, -180.5" << false << 0.0 << 0.0;
        QTest::newRow("um número") << "-23.5" << false << 0.0 << 0.0;
        QTest::newRow("vazio") << "" << false << 0.0 << 0.0;
        QTest::newRow("só espaço") << "-23.5 -46.6" << false << 0.0 << 0.0;
    }
    void coordenadas()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valida);
        QFETCH(double, lat);
        QFETCH(double, lon);
        double la = 7, lo = 7;
        QCOMPARE(Imoveis::lerCoordenadas(texto, &la, &lo), valida);
        QCOMPARE(la, valida ? lat : 7.0);
        QCOMPARE(lo, valida ? lon : 7.0);
    }
    void textoQueNaoEPosicao()
    {
        double lat = 7, lon = 7;
        QVERIFY(!Imoveis::lerCoordenadas(QStringLiteral("perto da praça"), &lat, &lon));
        QCOMPARE(lon, 7.0);
    }

    void caracteristicasSemeadasUmaVez()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const auto lista = Imoveis::caracteristicas(false);
        QCOMPARE(lista.size(), 24);
        QCOMPARE(lista.first().first, QStringLiteral("sacada"));
        QCOMPARE(lista.last().second, QStringLiteral("Energia elétrica"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_caracteristicas")), 24);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ordem FROM imovel_caracteristicas WHERE codigo = 'energia'")).toInt(), 24);
        Imoveis::listaDeCaracteristicas();
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_caracteristicas")), 24);
        // Todas escondidas: a leitura das ativas cai nas 24 de fábrica
        BancoTeste::exec(QStringLiteral("UPDATE imovel_caracteristicas SET ativo = 0"));
        QCOMPARE(Imoveis::caracteristicas(false).size(), 24);
        QCOMPARE(Imoveis::listaDeCaracteristicas().first().ativo, false);
    }

    void codigosDasCaracteristicas()
    {
        QSet<QString> usados;
        QCOMPARE(Imoveis::codigoDaCaracteristica(QStringLiteral("Sala de jogos"), &usados), QStringLiteral("sala_de_jogos"));
        QCOMPARE(Imoveis::codigoDaCaracteristica(QStringLiteral("Água quente 24h"), &usados), QStringLiteral("agua_quente_h"));
        QCOMPARE(Imoveis::codigoDaCaracteristica(QStringLiteral("Sala de Jogos!"), &usados), QStringLiteral("sala_de_jogos_b"));
        QCOMPARE(Imoveis::codigoDaCaracteristica(QStringLiteral("X"), &usados), QStringLiteral("carac_x"));
        // 26 nomes que dão a mesma base: o código continua único
        QSet<QString> cheio;
        for (int i = 0; i < 27; ++i)
            Imoveis::codigoDaCaracteristica(QStringLiteral("Piscina"), &cheio);
        QCOMPARE(cheio.size(), 27);
    }

    void salvarCaracteristicasReordenaENaoSobrescreve()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        QList<Imoveis::Caracteristica> lista = Imoveis::listaDeCaracteristicas();
        lista.move(23, 0);
        lista << Imoveis::Caracteristica{QString(), QStringLiteral("  Sala   de jogos  "), true};
        lista << Imoveis::Caracteristica{QString(), QStringLiteral("Um nome comprido que passa de quarenta letras"), false};
        // Uma linha que outro computador gravou depois de o editor abrir, com o código que o nome daria
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES ('sala_de_jogos', 'Da rede', 99, 1)"));
        QString erro;
        QVERIFY2(Imoveis::salvarCaracteristicas(lista, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM imovel_caracteristicas WHERE codigo = 'sala_de_jogos'")).toString(),
                 QStringLiteral("Da rede"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM imovel_caracteristicas WHERE codigo = 'sala_de_jogos_b'")).toString(),
                 QStringLiteral("Sala de jogos"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM imovel_caracteristicas WHERE ordem = 26")).toString(),
                 QStringLiteral("Um nome comprido que passa de quarenta l"));
        QCOMPARE(Imoveis::caracteristicas(true).first().first, QStringLiteral("energia"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ordem FROM imovel_caracteristicas WHERE codigo = 'sacada'")).toInt(), 2);
    }

    void rotulos()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, complemento, bairro, cidade, uf) VALUES "
                                        "(5, 'predio', 'Edifício Aurora', 'Rua A', '10', 'bloco B', 'Centro', 'Curitiba', 'PR')"));
        imovel(1, QStringLiteral("Apto 101"), 5, QString(), QStringLiteral(" apto 3 "));
        imovel(2, QString(), 0, QStringLiteral("Rua das Flores"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (3, 'sala', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, complemento, cidade) VALUES (4, 'xyz', '', ' fundos ', 'Lages')"));
        QCOMPARE(Imoveis::descricao(1), QStringLiteral("Apto 101 - Edifício Aurora"));
        QCOMPARE(Imoveis::descricao(2), QStringLiteral("Casa - Rua das Flores, 120"));
        QCOMPARE(Imoveis::descricao(3), QStringLiteral("Sala comercial"));
        QCOMPARE(Imoveis::descricao(4), QStringLiteral("xyz"));
        QCOMPARE(Imoveis::descricao(0), QString());
        QCOMPARE(Imoveis::enderecoCompleto(1), QStringLiteral("Rua A, 10, bloco B, apto 3 - Centro - Curitiba/PR"));
        QCOMPARE(Imoveis::enderecoCompleto(2), QStringLiteral("Rua das Flores, 120 - Centro - Joaçaba/SC"));
        QCOMPARE(Imoveis::enderecoCompleto(4), QStringLiteral("fundos"));
        QCOMPARE(Imoveis::enderecoCompleto(0), QString());

        const int ana = pessoa(QStringLiteral("Ana")), bia = pessoa(QStringLiteral("Bia")), caio = pessoa(QStringLiteral("Caio"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios VALUES (1, ?, 25), (1, ?, 50), (1, ?, 25), (2, ?, 100)"),
                         {caio, bia, ana, ana});
        QCOMPARE(Imoveis::proprietarios(1), QStringLiteral("Bia, Ana e Caio"));
        QCOMPARE(Imoveis::proprietarios(2), QStringLiteral("Ana"));
        QCOMPARE(Imoveis::proprietarios(3), QString());
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 1, 'ativo'), (2, 2, 'encerrado')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas VALUES (1, ?, 'locatario'), (1, ?, 'locatario'), (1, ?, 'fiador'), "
                                        "(2, ?, 'locatario')"),
                         {caio, bia, ana, ana});
        QCOMPARE(Imoveis::situacao(1), QStringLiteral("Alugado para Bia e Caio"));
        QCOMPARE(Imoveis::situacao(2), QStringLiteral("Disponível"));
        QCOMPARE(Imoveis::situacao(0), QStringLiteral("Disponível"));

        // Os rótulos de todas de uma vez dão os mesmos textos
        const auto todos = Imoveis::rotulos(false);
        QCOMPARE(todos.size(), 4);
        for (const Imoveis::Rotulo &r : todos) {
            QCOMPARE(r.descricao, Imoveis::descricao(r.id));
            QCOMPARE(r.enderecoCompleto, Imoveis::enderecoCompleto(r.id));
            QCOMPARE(r.situacao, Imoveis::situacao(r.id));
            QCOMPARE(Imoveis::textoDosProprietarios(r.donos), Imoveis::proprietarios(r.id));
        }
    }

    void motivos_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("nada") << "" << "";
        QTest::newRow("contrato encerrado") << "INSERT INTO contratos (id_imovel, situacao) VALUES (1, 'encerrado')"
                                            << "já teve contrato de locação";
        QTest::newRow("anúncio rascunho") << "INSERT INTO anuncios (id_imovel) VALUES (1)" << "tem anúncio (Anúncios)";
        QTest::newRow("lote sem interessado") << "INSERT INTO lote_dados (id_imovel, id_interessado) VALUES (1, 0)" << "";
        QTest::newRow("lote com interessado") << "INSERT INTO lote_dados (id_imovel, id_interessado) VALUES (1, 7)"
                                              << "é um lote aguardando a resposta de um interessado";
        QTest::newRow("documento") << "INSERT INTO documentos_emitidos (contexto, id_registro, nome_arquivo) VALUES ('imovel', 1, 'x.pdf')"
                                   << "tem documentos emitidos";
    }
    void motivos()
    {
        QFETCH(QString, sql);
        QFETCH(QString, motivo);
        BancoTeste b;
        QVERIFY(b.ok());
        imovel(1, QStringLiteral("Sala 1"));
        if (!sql.isEmpty())
            BancoTeste::exec(sql);
        QCOMPARE(Imoveis::motivoParaNaoExcluir(1), motivo);
    }

    void motivosDoGrupoEConferenciaQueFalha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome) VALUES (5, 'Ed. Sol')"));
        QCOMPARE(Imoveis::motivoParaNaoExcluirGrupo(5), QString());
        imovel(1, QStringLiteral("Apto 1"), 5);
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET ativo = 0"));
        QCOMPARE(Imoveis::motivoParaNaoExcluirGrupo(5), QStringLiteral("tem imóveis (ou lotes) dentro dele"));
        BancoTeste::exec(QStringLiteral("DELETE FROM imoveis"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome) VALUES (5, 'PIX')"));
        QCOMPARE(Imoveis::motivoParaNaoExcluirGrupo(5), QStringLiteral("tem contas de recebimento (PIX)"));
        // Uma conferência que não roda bloqueia com o seu próprio motivo (antes: liberava a exclusão)
        imovel(2, QStringLiteral("Sala 2"));
        BancoTeste::exec(QStringLiteral("DROP TABLE cotas"));
        QVERIFY(Imoveis::motivoParaNaoExcluir(2).startsWith(QStringLiteral("não deu para conferir o que está ligado a ele")));
        QVERIFY(!Imoveis::excluir(false, 2));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis WHERE id = 2")), 1);
    }

    void excluirEmUmaTransacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        imovel(1, QStringLiteral("Lote 1"));
        const int ana = pessoa(QStringLiteral("Ana"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios VALUES (1, ?, 100)"), {ana});
        BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel) VALUES (1)"));
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE DELETE ON lote_dados BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        QString erro;
        QVERIFY(!Imoveis::excluir(false, 1, &erro));
        QVERIFY(erro.startsWith(QStringLiteral("Não foi possível apagar:\n")));
        QVERIFY(erro.contains(QStringLiteral("disco cheio")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis")), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios")), 1);
        BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
        QVERIFY(Imoveis::excluir(false, 1, &erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lote_dados")), 0);

        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome) VALUES (5, 'Cond')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_config (id_grupo) VALUES (5)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO loteamento_planta (id_grupo) VALUES (5)"));
        QVERIFY(Imoveis::definirAtivo(true, 5, false, &erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ativo FROM grupos WHERE id = 5")).toInt(), 0);
        QVERIFY(Imoveis::excluir(true, 5, &erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_config")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM loteamento_planta")), 0);
    }

    void partesIguais_data()
    {
        QTest::addColumn<int>("quantos");
        for (int n : {1, 2, 3, 6, 7, 9, 10})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void partesIguais()
    {
        QFETCH(int, quantos);
        const QList<double> partes = Imoveis::partesIguais(quantos);
        QCOMPARE(partes.size(), quantos);
        double soma = 0;
        for (double p : partes)
            soma += p;
        QVERIFY(std::abs(soma - 100.0) <= 0.01);
        if (quantos == 3)
            QCOMPARE(partes, (QList<double>{33.33, 33.33, 33.34}));
    }

    void gravarMarcaOAnuncioNaMesmaTransacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (5, 'Dona')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (9, 'casa', 'Casa 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, alterado_em) VALUES (9, 'publicado', '2000-01-01 00:00:00')"));
        int id = 9;
        QString erro;
        Imoveis::Unidade u;
        QVERIFY(Imoveis::carregarUnidade(id, &u));
        u.identificacao = QStringLiteral("Casa 1A");
        u.proprietarios = {{5, 100.0}};
        QVERIFY2(Imoveis::gravarImovel(&id, u, &erro), qPrintable(erro));
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT alterado_em FROM anuncios WHERE id_imovel = 9")).toString()
                > QStringLiteral("2020"));

        // O anúncio que não grava desfaz a unidade e os proprietários
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON anuncios BEGIN SELECT RAISE(ABORT, 'travado'); END"));
        u.identificacao = QStringLiteral("Casa 1B");
        u.proprietarios.clear();
        QVERIFY(!Imoveis::gravarImovel(&id, u, &erro));
        QVERIFY(erro.contains(QStringLiteral("travado")));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT identificacao FROM imoveis WHERE id = 9")).toString(), QStringLiteral("Casa 1A"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios WHERE id_imovel = 9")), 1);
    }
};

QTEST_MAIN(TstImoveis)
#include "tst_imoveis.moc"

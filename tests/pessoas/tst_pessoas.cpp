#include "pessoas/Pessoas.h"
#include "banco/DbLocal.h"
#include "suporte/BancoTeste.h"

#include <QCollator>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

// A gravação de uma pessoa (linha, dados para pagar, papéis, foto), a inativação e a exclusão.
class TstPessoas : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> banco;

    // Uma ficha como a tela dá para uma pessoa nova com só o nome
    static Pessoas::Ficha ficha()
    {
        Pessoas::Ficha f;
        f.dados.nome = "Fulana de Tal";
        return f;
    }
    static QStringList papeis(int id)
    {
        QSqlQuery q;
        q.prepare("SELECT papel || '=' || COALESCE(registro, '<nulo>') FROM pessoa_papeis WHERE id_pessoa = ? ORDER BY papel");
        q.addBindValue(id);
        q.exec();
        QStringList l;
        while (q.next())
            l << q.value(0).toString();
        return l;
    }

private Q_SLOTS:
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup() { banco.reset(); }

    void gravaPessoaNovaEAlteraDepois()
    {
        Pessoas::Ficha v = ficha();
        v.dados.nascimento = "05/03/1980";
        v.dados.uf = "SC";
        v.pagamento.pixTipo = "email";
        v.pagamento.pixChave = "a@b.com.br";
        Pessoas::Gravacao g;
        QString erro;
        QVERIFY2(Pessoas::gravar(0, v, &g, &erro), qPrintable(erro));
        QVERIFY(g.id > 0);
        QCOMPARE(BancoTeste::valor("SELECT nascimento FROM pessoas WHERE id = ?", {g.id}).toString(), "1980-03-05");
        QVERIFY(!BancoTeste::valor("SELECT criado_em FROM pessoas WHERE id = ?", {g.id}).toString().isEmpty());
        // Nada fica NULL: as colunas vazias guardam ''
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas WHERE cpf_cnpj = '' AND rg_ie = '' AND telefone = ''"), 1);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento WHERE id_pessoa = ? AND pix_tipo = 'email' "
                                    "AND banco = '' AND fornecedor = 0",
                                    {g.id}),
                 1);

        // Empresa: nascimento, estado civil, profissão e nacionalidade saem vazios
        v.dados.tipoPessoa = "PJ";
        v.dados.estadoCivil = "casado(a)";
        v.dados.profissao = "x";
        QVERIFY(Pessoas::gravar(g.id, v, &g, &erro));
        QSqlQuery q;
        q.prepare("SELECT * FROM pessoas WHERE id = ?");
        q.addBindValue(g.id);
        QVERIFY(q.exec() && q.next());
        for (const char *c : {"nascimento", "estado_civil", "profissao", "nacionalidade"})
            QCOMPARE(q.record().value(c).toString(), QString(""));
        QCOMPARE(q.record().value("tipo_pessoa").toString(), QString("PJ"));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
    }

    // O que se grava volta igual na leitura: a ficha da tela é comparada com a lida para acender "Salvar"
    void fichaGravadaVoltaIgual()
    {
        Pessoas::Ficha v = ficha();
        Pessoas::Dados &d = v.dados;
        d.cpfCnpj = "529.982.247-25";
        d.nascimento = "05/03/1980";
        d.estadoCivil = "casado(a)";
        d.cidade = "Joinville";
        d.uf = "SC";
        d.celular = "(47) 99999-0000";
        d.avisarEmail = false;
        d.observacoes = "linha 1\nlinha 2";
        v.pagamento = {true, "Encanador", "email", "a@b.com.br", "Banco do Brasil, 001", "1234", "5678-9", "Outra", ""};
        v.papeis.manuais = {"corretor", "vistoriador"};
        v.papeis.creci = "SC 12345";
        v.papeis.cadastroAMao = true;
        v.papeis.cadastro = {true, false, false, true, false};
        v.foto = {"QUJD", true};
        Pessoas::Gravacao g;
        QString erro;
        QVERIFY2(Pessoas::gravar(0, v, &g, &erro), qPrintable(erro));
        Pessoas::Ficha lida;
        bool ativa = false;
        QVERIFY(Pessoas::ler(g.id, &lida, &ativa));
        QVERIFY(ativa);
        QVERIFY(lida == v);
        // Sem a pessoa: falso com o motivo, e nada muda no que foi passado
        QVERIFY(!Pessoas::ler(g.id + 1, &lida, nullptr, &erro));
        QCOMPARE(erro, QStringLiteral("A pessoa não está mais no cadastro."));
        QVERIFY(lida == v);
    }

    // A ordem das listas, calculada aqui, é a mesma do ORDER BY da expressão alfabética do banco,
    // com os empates pelo id
    void ordemAlfabeticaIgualADoBanco()
    {
        const QStringList nomes = {"ana", "Ana", "ÁNA", "Ána", "  Bruno", "bruno", "Álvaro", "alvaro", "Élida", "elida",
                                   "ÉLIDA", "JOÃO", "João", "joao", "Joáo", "Çésar", "cesar", "Ülla", "ulla", "Zé",
                                   "ze", "Ômega", "omega", "Ìtalo", "italo", "", " ", "1 Ana", "_x", "Ñandu", "nandu",
                                   "Àgata", "agata", "ágata", "Ana", "ana"};
        for (int i = 0; i < nomes.size(); ++i)
            BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (?, ?)", {100 - i, nomes.at(i)});
        QList<int> doBanco;
        QSqlQuery q(QStringLiteral("SELECT id FROM pessoas ORDER BY ") + DbLocal::ordemAlfabetica("nome")
                    + QStringLiteral(", id"));
        while (q.next())
            doBanco << q.value(0).toInt();
        QList<int> daqui;
        for (const Pessoas::ItemDaLista &i : Pessoas::lista(QString(), true, QString(), true))
            daqui << i.id;
        QCOMPARE(daqui, doBanco);
        QList<int> doEscolhedor;
        for (const Pessoas::ItemDoEscolhedor &i : Pessoas::paraEscolher(QString(), 0, QString()))
            doEscolhedor << i.id;
        QCOMPARE(doEscolhedor, doBanco);
    }

    // A chave da ordem da tela dá, par a par, a mesma ordem do colador pt-BR sem caixa e com números
    void chaveDeColacaoComoOColador()
    {
        const QStringList textos = {"Ana", "ana", "Ána", "ÁNA", "Ãna", "Âna", "Àna", "Ana Maria", "Ana  Maria", "Anabela",
                                    "Élida", "elida", "Eduardo", "èlida", "êlida", "ëlida", "zeca", "Zé", "ze", "Çésar",
                                    "cesar", "César", "joão", "João", "joao", "JOÃO", "Joana", "Ítalo", "italo", "Ülla",
                                    "Ñandu", "nandu", "Ômega", "omega", "Õmega", "", " ", "  Bruno", "bruno", "1 Ana",
                                    "Ana 2", "Ana 10", "Ana 010", "Ana 9", "11210", "112", "119", "0", "007", "7",
                                    "/SC", "Blumenau", "Joinville/SC", "Joinville", "Joinville-SC", "a@b.com.br",
                                    "a.b@c.com", "ab@c.com", "a_b@c.com", "a-b@c.com", "(11) 9", "proprietária de 1 imóvel",
                                    "proprietária de 2 imóveis", "inquilina", "fornecedora (Encanador)",
                                    "corretora (CRECI SC 12345)", "O'Brien", "D'Ávila", "d'avila", "Davila", "Ávila", "Ana-Maria", "AnaMaria", "Maria José", "Maria Jose", "MARIA", "Mária", "ação", "acao", "açaí", "Ação 2", "Lúcia", "Lucia", "Lucía", "Luz"};
        QCollator colador{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        colador.setCaseSensitivity(Qt::CaseInsensitive);
        colador.setNumericMode(true);
        const auto sinal = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
        for (const QString &a : textos)
            for (const QString &b : textos) {
                const int esperado = sinal(colador.compare(a, b));
                const int obtido = sinal(Pessoas::chaveDeColacao(a).compare(Pessoas::chaveDeColacao(b)));
                if (esperado != obtido)
                    QFAIL(qPrintable(QStringLiteral("\"%1\" x \"%2\": colador %3, chave %4").arg(a, b).arg(esperado).arg(obtido)));
            }
    }

    void papeisEMarcacaoAMao()
    {
        Pessoas::Ficha v = ficha();
        v.papeis.manuais = {"corretor", "advogado", "socio"};
        v.papeis.creci = "SC 12345";
        v.papeis.oab = "12345-F";
        v.papeis.cadastroAMao = true;
        v.papeis.cadastro = {false, true, false, false, false};
        Pessoas::Gravacao g;
        QVERIFY(Pessoas::gravar(0, v, &g));
        QCOMPARE(papeis(g.id), QStringList({"advogado=12345-F", "cadastro_manual=", "corretor=SC 12345", "inquilino=",
                                            "socio=<nulo>"}));
        // Só o marcador: nenhum papel do cadastro
        v.papeis.cadastro = {false, false, false, false, false};
        v.papeis.manuais.remove("advogado");
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QCOMPARE(papeis(g.id), QStringList({"cadastro_manual=", "corretor=SC 12345", "socio=<nulo>"}));
        // De volta ao automático: marcador e papéis do cadastro saem juntos
        v.papeis.cadastroAMao = false;
        v.papeis.cadastro.clear();
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QCOMPARE(papeis(g.id), QStringList({"corretor=SC 12345", "socio=<nulo>"}));
    }

    void fotoSoDeCorretorEDataSoQuandoMuda()
    {
        Pessoas::Ficha v = ficha();
        v.papeis.manuais = {"corretor"};
        v.foto.jpegBase64 = "QUJD";
        v.foto.noSite = true;
        Pessoas::Gravacao g;
        QVERIFY(Pessoas::gravar(0, v, &g));
        BancoTeste::exec("UPDATE pessoa_foto SET alterado_em = '2000-01-01 00:00:00'");
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QCOMPARE(BancoTeste::valor("SELECT alterado_em FROM pessoa_foto").toString(), "2000-01-01 00:00:00");
        v.foto.noSite = false;
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QVERIFY(BancoTeste::valor("SELECT alterado_em FROM pessoa_foto").toString() != "2000-01-01 00:00:00");
        QCOMPARE(BancoTeste::contar("SELECT mostrar_no_site FROM pessoa_foto"), 0);
        // Deixou de ser corretor: a foto sai, mesmo guardada na ficha
        v.papeis.manuais.clear();
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoa_foto"), 0);
    }

    void falhaDepoisDaPessoaDesfazTudo_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("dados para pagar") << "pessoas_pagamento" << "pagar recusado";
        QTest::newRow("papéis") << "pessoa_papeis" << "papel recusado";
        QTest::newRow("foto") << "pessoa_foto" << "foto recusada";
    }

    void falhaDepoisDaPessoaDesfazTudo()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, motivo);
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                             .arg(tabela, motivo));
        Pessoas::Ficha v = ficha();
        v.papeis.manuais = {"corretor"};
        v.foto.jpegBase64 = "QUJD";
        Pessoas::Gravacao g;
        QString erro;
        QVERIFY(!Pessoas::gravar(0, v, &g, &erro));
        QVERIFY(erro.startsWith("Não foi possível gravar (nada foi gravado):\n"));
        QVERIFY(erro.contains(motivo));
        QCOMPARE(g.id, 0);
        for (const char *t : {"pessoas", "pessoas_pagamento", "pessoa_papeis", "pessoa_foto"})
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0);
    }

    void falhaNaLinhaDaPessoaNaoGravaNada()
    {
        BancoTeste::exec("CREATE TRIGGER falha BEFORE INSERT ON pessoas BEGIN SELECT RAISE(ABORT, 'sem espaço'); END");
        Pessoas::Gravacao g;
        QString erro;
        QVERIFY(!Pessoas::gravar(0, ficha(), &g, &erro));
        QVERIFY(erro.startsWith("Não foi possível gravar (nada foi gravado):\n"));
        QVERIFY(erro.contains("sem espaço"));
        QCOMPARE(g.id, 0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento"), 0);
    }

    void documentoRepetido()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome, cpf_cnpj, ativo) VALUES (1, 'Ana', '529.982.247-25', 0)");
        QCOMPARE(Pessoas::nomeComOMesmoDocumento("529.982.247-25", 0), QString("Ana"));
        QCOMPARE(Pessoas::nomeComOMesmoDocumento("529.982.247-25", 1), QString());
        QCOMPARE(Pessoas::nomeComOMesmoDocumento("52998224725", 0), QString());
    }

    void inativarEReativar()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')");
        QVERIFY(Pessoas::definirAtiva(1, false));
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), 0);
        QVERIFY(Pessoas::definirAtiva(1, true));
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), 1);
        BancoTeste::exec("CREATE TRIGGER falha BEFORE UPDATE ON pessoas BEGIN SELECT RAISE(ABORT, 'travado'); END");
        QString erro;
        QVERIFY(!Pessoas::definirAtiva(1, false, &erro));
        QVERIFY(erro.startsWith("Não foi possível gravar:\n"));
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), 1);
    }

    void excluirApagaTudoDelaNumaVez()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana'), (2, 'Bia')");
        for (int id : {1, 2}) {
            BancoTeste::exec("INSERT INTO pessoas_pagamento (id_pessoa) VALUES (?)", {id});
            BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (?, 'corretor')", {id});
            BancoTeste::exec("INSERT INTO pessoa_foto (id_pessoa, foto_b64) VALUES (?, 'x')", {id});
        }
        QString erro;
        QVERIFY2(Pessoas::excluir(1, &erro), qPrintable(erro));
        for (const char *t : {"pessoas WHERE id", "pessoas_pagamento WHERE id_pessoa", "pessoa_papeis WHERE id_pessoa",
                              "pessoa_foto WHERE id_pessoa"}) {
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1 = 1").arg(t)), 0);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1 = 2").arg(t)), 1);
        }
    }

    // Um comando que falha no meio desfaz os anteriores: ou apaga tudo da pessoa, ou nada
    void excluirQueFalhaNoMeioNaoApagaNada()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')");
        BancoTeste::exec("INSERT INTO pessoas_pagamento (id_pessoa) VALUES (1)");
        BancoTeste::exec("INSERT INTO pessoa_foto (id_pessoa, foto_b64) VALUES (1, 'x')");
        BancoTeste::exec("CREATE TRIGGER falha BEFORE DELETE ON pessoa_foto BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
        QString erro;
        QVERIFY(!Pessoas::excluir(1, &erro));
        QVERIFY2(erro.startsWith("Não foi possível apagar a pessoa (nada foi apagado):\n"), qPrintable(erro));
        QVERIFY(erro.contains("disco cheio"));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento"), 1);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoa_foto"), 1);
        // E o banco segue usável depois do desfazer
        QVERIFY(Pessoas::definirAtiva(1, false));
    }

    void excluirRecusaQuemTemVinculo()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')");
        BancoTeste::exec("INSERT INTO credito_consultas (id, id_pessoa) VALUES (1, 1)");
        QString erro;
        QVERIFY(!Pessoas::excluir(1, &erro));
        QCOMPARE(erro, QStringLiteral("Esta pessoa não pode ser apagada: tem consultas de crédito guardadas."));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
    }
};

QTEST_MAIN(TstPessoas)
#include "tst_pessoas.moc"

/*
 * Qt Test suite for the Pessoas functions, run against a new test database for each test function
 * and data row. It saves a Ficha through Pessoas::gravar and reads the tables directly, so an
 * error in saving can't be hidden by the matching error in reading. The ordering tests rebuild the
 * expected order with a plain std::sort over the assembled texts and compare it with what the
 * lists return. Failures are provoked with SQLite triggers that abort a statement, after which the
 * tests check that nothing was left half done and that the message carries the cause.
 */
#include "pessoas/Pessoas.h"
#include "banco/DbLocal.h"
#include "banco/Linha.h"
#include "pessoas/PapeisPessoa.h"
#include "suporte/BancoTeste.h"

#include <QCollator>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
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
        // The fields not set here keep the defaults of the struct, so each test changes just what
        // it is about.
        Pessoas::Ficha f;
        f.dados.nome = "Fulana de Tal";
        return f;
    }
    // Reads the roles straight from the table, one "papel=registro" text per row, sorted by role
    // so the result can be compared with a literal list.
    static QStringList papeis(int id)
    {
        QSqlQuery q;
        // In SQL, joining text with NULL gives NULL, which would wipe out the whole entry.
        // COALESCE prevents that and also keeps a NULL registration, shown as <nulo>, apart from
        // an empty one.
        q.prepare("SELECT papel || '=' || COALESCE(registro, '<nulo>') FROM pessoa_papeis WHERE id_pessoa = ? ORDER BY papel");
        q.addBindValue(id);
        q.exec();
        QStringList l;
        while (q.next())
            l << q.value(0).toString();
        return l;
    }

    // Pessoas de textos variados: acentos, brancos nas pontas (também os que não são ASCII), nomes
    // longos de começo igual, números, símbolos, marcas soltas, vazios e nulos, inativas e papéis
    static void povoarTextosVariados()
    {
        // An invalid QVariant is bound as SQL NULL, which lets the list mix NULL and empty text.
        const QVariant nulo;
        struct P
        {
            QString nome;
            // QVariant rather than QString, so that these columns can also receive NULL.
            QVariant cpf, celular, email, cidade, uf;
            int ativo;
        };
        const QList<P> pessoas = {
            {"Ana", "529.982.247-25", "(47) 9 1234-5678", "ana@x.com", "Joinville", "SC", 1},
            {"ana", "", "", " ana@y.com ", " Blumenau ", " sc ", 1},
            {"Ána", nulo, nulo, nulo, nulo, nulo, 1},
            {"  Bruno", "11.222.333/0001-81", "47 3333-0000", "", "", "SC", 1},
            {"Bruno  ", "abc", "+55 (47) 99999", "b@x.com", "Chapecó", "", 0},
            {QString(QChar(0x00A0)) + "Carla", "000.000.001-91", nulo, "c@x.com", QString(QChar(0x00A0)) + "Itajaí", "SC", 1},
            {"Carla" + QString(QChar(0x3000)), "1", "1", "C@x.com", "São\tJosé", QString(QChar(0x2003)) + "SC", 1},
            {"Ítalo", "", "", "", "Florianópolis", "SC", 1},
            {"italo", "9", "90", "", "florianopolis", "sc", 1},
            {"João 10", "", "", "", nulo, "SC", 1},
            {"João 9", "", "", "", "", "", 1},
            {"João 010", "", "", "", "", "", 1},
            {"Zé", "", "", "zé@x.com", "Blumenau", "SC", 1},
            {"", "", "", "", "", "", 1},
            {"   ", "", "", "", "", "", 1},
            {"\tTabulação", "", "", "", "", "", 1},
            {"Çésar", "", "", "", "", "", 1},
            {"Ελένη Παπαδοπούλου", "", "", "", "Αθήνα", "", 1},
            {"a" + QString(QChar(0x0301)) + "na", "", "", "", "", "", 1},
            {"O'Brien", "", "", "", "", "", 1},
            {QString::fromUtf8("\xF0\x9F\x98\x80 Sorriso"), "", "", "", "", "", 1},
            {"Maria José da Silva Pereira dos Santos", "", "", "", "", "", 1},
            {"Maria José da Silva Pereira dos Anjos", "", "", "", "", "", 1},
            {"MARIA JOSE DA SILVA PEREIRA", "", "", "", "", "", 1},
            {"maria jose da silva pereira", "", "", "", "", "", 0},
            {"Zacarias Albuquerque de Oliveira Neto", "", "", "", "", "", 1},
            {"Ana", "529.982.247-25", "", "", "Joinville", "SC", 1},
            // Iguais nos dezesseis primeiros bytes das chaves, ou mais
            {"Abcdefghijklmnopb", "", "", "", "", "", 1},
            {"Abcdefghijklmnopa", "", "", "", "", "", 1},
            {"Abcdefghijklmnopqrstuvwxyz1", "", "", "", "", "", 1},
            {"Abcdefghijklmnopqrstuvwxyz0", "", "", "", "", "", 1},
        };
        // Ids go down from 100 while the rows go in, so the 31 people get 100 to 70. Insertion
        // order and id order are therefore opposite, and a tie left in insertion order instead of
        // settled by id shows up. The ids used below and in the tests depend on this numbering:
        // adding a person anywhere but at the end shifts them.
        int id = 100;
        for (const P &p : pessoas)
            BancoTeste::exec("INSERT INTO pessoas (id, nome, cpf_cnpj, celular, email, cidade, uf, ativo) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                             {id--, p.nome, p.cpf, p.celular, p.email, p.cidade, p.uf, p.ativo});
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 100), (2, 100), (3, 97)");
        // Person 96 is a broker but inactive, so the chooser must leave them out, while 99 and 75
        // are the active brokers. The registrations cover blanks at the ends, empty text and NULL.
        BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (99, 'corretor', ' SC 1 '), "
                         "(96, 'corretor', ''), (80, 'advogado', '1-F'), (75, 'corretor', NULL)");
        BancoTeste::exec("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (98, 1, 'Pintura')");
    }

    // A chave da coluna como a regra da tela a descreve, sobre os textos montados
    static QString chaveDaColuna(const Pessoas::ItemDaLista &i, int coluna)
    {
        // Keeps just the ASCII digits, so punctuation doesn't weigh in the order: "(47) 9
        // 1234-5678" becomes 47912345678. A text without digits, such as "abc", gives an empty key
        // and is sorted as if the column were blank.
        const auto digitos = [](const QString &t) {
            QString d;
            for (const QChar c : t)
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                    d += c;
            return d;
        };
        switch (coluna) {
        case 1: return digitos(i.cpfCnpj);
        case 2: return digitos(i.celular);
        case 3: return i.email.trimmed();
        // Not trimmed here because the item already brings the city trimmed and joined to the
        // state. Someone with a state and no city has the key "/SC", which is not empty.
        case 4: return i.cidade;
        case 5: return i.vinculos.trimmed();
        // Column 0 is the name, and any number without a case of its own is treated the same way.
        default: return i.nome.trimmed();
        }
    }

private Q_SLOTS:
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup() { banco.reset(); }

    // Saving with id 0 creates the person and returns the new id in g.id; saving again with that
    // id changes the same row. The table must therefore still hold one person at the end.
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
        // The form uses day/month/year and the table year-month-day: 05/03/1980 is stored as
        // 1980-03-05.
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
        // Filled in on purpose, as the birth date already was: the blanks checked below have to
        // come from the saving rule for companies, not from an empty form.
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
        // Filled by position, so a field inserted in the middle of the struct would shift the
        // values after it.
        v.pagamento = {true, "Encanador", "email", "a@b.com.br", "Banco do Brasil, 001", "1234", "5678-9", "Outra", ""};
        v.papeis.manuais = {"corretor", "vistoriador"};
        v.papeis.creci = "SC 12345";
        v.papeis.cadastroAMao = true;
        // One flag per role in the order of PapeisPessoa::chavesDoCadastro: in papeisEMarcacaoAMao
        // the second flag is the one that writes inquilino. They are stored because cadastroAMao
        // is on.
        v.papeis.cadastro = {true, false, false, true, false};
        // The photo comes back only because corretor is among the roles above; without that role
        // saving drops it and the comparison would fail.
        v.foto = {"QUJD", true};
        Pessoas::Gravacao g;
        QString erro;
        QVERIFY2(Pessoas::gravar(0, v, &g, &erro), qPrintable(erro));
        Pessoas::Ficha lida;
        // Starts false so that the true checked below has to come from the reading.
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
        // Groups of names that differ only in accent, case or blanks, plus exact repeats such as
        // "Ana" and "ana" later in the list. The repeats tie on any key, so they are what
        // exercises the order by id.
        const QStringList nomes = {"ana", "Ana", "ÁNA", "Ána", "  Bruno", "bruno", "Álvaro", "alvaro", "Élida", "elida",
                                   "ÉLIDA", "JOÃO", "João", "joao", "Joáo", "Çésar", "cesar", "Ülla", "ulla", "Zé",
                                   "ze", "Ômega", "omega", "Ìtalo", "italo", "", " ", "1 Ana", "_x", "Ñandu", "nandu",
                                   "Àgata", "agata", "ágata", "Ana", "ana", "Maria José da Silva Pereira",
                                   "MARIA JOSE DA SILVA PEREIRA", "maria jose da silva pereira", "Zacarias Albuquerque Neto",
                                   "ZACARIAS ALBUQUERQUE NETO", "Ana Beatriz Ávila Costa", "  Espaços  no fim   ",
                                   "Élida [ABCDEFGHIJ] @{}", "joão ÉLIDA ÀGATA", "Zacarias ALBUQUERQUE Xavier",
                                   "Zacarias albuquerque Antunes", "ANTONIO CARLOS Z", "antonio carlos a",
                                   "Beatriz de CARVALHO MENDES Zanetti", "Beatriz de carvalho mendes Abreu"};
        // Ids go down as the list advances, so of two identical names the later one has the
        // smaller id and must come out first.
        for (int i = 0; i < nomes.size(); ++i)
            BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (?, ?)", {100 - i, nomes.at(i)});
        QList<int> doBanco;
        // The reference is sorted by the database itself, with the expression from DbLocal. That
        // expression and the keys computed in Pessoas have to change together, or this test fails.
        QSqlQuery q(QStringLiteral("SELECT id FROM pessoas ORDER BY ") + DbLocal::ordemAlfabetica("nome")
                    + QStringLiteral(", id"));
        while (q.next())
            doBanco << q.value(0).toInt();
        QList<int> daqui;
        for (const Pessoas::ItemDaLista &i : Pessoas::lista(QString(), true, QString(), true))
            daqui << i.id;
        QCOMPARE(daqui, doBanco);
        QList<int> doEscolhedor;
        // With no role and nobody left out, the chooser has a single group and must follow the
        // same order as the list.
        for (const Pessoas::ItemDoEscolhedor &i : Pessoas::paraEscolher(QString(), 0, QString()))
            doEscolhedor << i.id;
        QCOMPARE(doEscolhedor, doBanco);
    }

    // A ordem da tela por coluna, calculada sobre os bytes lidos, é a da regra aplicada aos textos
    // montados com as chaves uma a uma (chaveDeColacao e, no empate, chaveAlfabetica e o id)
    void ordemDaTelaComoAsChaves_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<bool>("decrescente");
        // Six columns in two directions give twelve rows, each with a database of its own.
        for (int c = 0; c <= 5; ++c)
            for (const bool d : {false, true})
                QTest::addRow("coluna %d %s", c, d ? "decrescente" : "crescente") << c << d;
    }
    void ordemDaTelaComoAsChaves()
    {
        QFETCH(int, coluna);
        QFETCH(bool, decrescente);
        povoarTextosVariados();
        QVector<Pessoas::ItemDaLista> itens = Pessoas::lista(QString(), true, QString(), true);
        // Guards against a comparison of two nearly empty lists, which would pass without proving
        // anything.
        QVERIFY(itens.size() > 20);
        std::sort(itens.begin(), itens.end(), [&](const Pessoas::ItemDaLista &x, const Pessoas::ItemDaLista &y) {
            const QString kx = chaveDaColuna(x, coluna);
            const QString ky = chaveDaColuna(y, coluna);
            // Decided before the direction is looked at, so people with an empty key go to the end
            // both ascending and descending.
            if (kx.isEmpty() != ky.isEmpty())
                return !kx.isEmpty();
            // When both keys are empty the column says nothing, and the name decides.
            int c = kx.isEmpty() ? 0 : Pessoas::chaveDeColacao(kx).compare(Pessoas::chaveDeColacao(ky));
            if (c == 0)
                c = Pessoas::chaveDeColacao(x.nome).compare(Pessoas::chaveDeColacao(y.nome));
            // The direction reverses the column and the name alike, since both comparisons arrive
            // here in c.
            if (c != 0)
                return decrescente ? c > 0 : c < 0;
            const QByteArray ax = Pessoas::chaveAlfabetica(x.nome);
            const QByteArray ay = Pessoas::chaveAlfabetica(y.nome);
            // The last tie-breaks ignore the direction. Persons 100 and 74 are both "Ana" with the
            // same document, so in column 1 they tie on everything but the id: 74 comes before 100
            // in either direction.
            return ax != ay ? ax < ay : x.id < y.id;
        });
        QList<int> esperado;
        for (const Pessoas::ItemDaLista &i : std::as_const(itens))
            esperado << i.id;
        QList<int> obtido;
        for (const Pessoas::ItemDaLista &i : Pessoas::lista(QString(), true, QString(), true, coluna, decrescente))
            obtido << i.id;
        QCOMPARE(obtido, esperado);
        // A ordenação dos itens já montados dá a mesma
        QVector<Pessoas::ItemDaLista> montados = Pessoas::lista(QString(), true, QString(), true);
        // Sorts the vector in place, so the starting order must not matter: here it receives the
        // alphabetical one.
        Pessoas::ordenarParaATela(montados, coluna, decrescente);
        QList<int> reordenado;
        for (const Pessoas::ItemDaLista &i : std::as_const(montados))
            reordenado << i.id;
        QCOMPARE(reordenado, esperado);
    }

    // Os textos da lista guardada como lida são os do banco: a cidade aparada e com a UF aparada
    // depois da barra, os vínculos de cada pessoa, o nulo como nulo; o tamanho de cada um sem montá-lo
    void textosDaListaComoOsDoBanco()
    {
        povoarTextosVariados();
        // Sorted by city, descending, to make row positions differ from ids and insertion order.
        // The checks look each person up by id, so they don't depend on the order itself.
        const Pessoas::Lista lista = Pessoas::listar(QString(), true, QString(), true, 4, true);
        // The 31 include the two inactive people, 96 and 76, because the second argument is true.
        QCOMPARE(lista.tamanho(), 31);
        QSqlQuery q;
        // Prepared once and run for each row: after every exec the positional binding starts over,
        // so the next addBindValue fills the same marker.
        q.prepare("SELECT nome, cpf_cnpj, celular, email, cidade, uf, ativo FROM pessoas WHERE id = ?");
        for (int linha = 0; linha < lista.tamanho(); ++linha) {
            const Pessoas::ItemDaLista i = lista.item(linha);
            QCOMPARE(i.id, lista.id(linha));
            q.addBindValue(i.id);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(i.nome, q.value(0).toString());
            // Needed besides the next line, because Qt considers a null QString equal to an empty
            // one and the comparison of texts alone would let a lost NULL through.
            QCOMPARE(i.cpfCnpj.isNull(), q.value(1).isNull());
            QCOMPARE(i.cpfCnpj, q.value(1).toString());
            QCOMPARE(i.celular, q.value(2).toString());
            QCOMPARE(i.email, q.value(3).toString());
            const QString uf = q.value(5).toString().trimmed();
            // The bar appears only if something is left of the state after trimming. " Blumenau "
            // with " sc " gives "Blumenau/sc", with the case kept, and a null city with "SC" gives
            // "/SC".
            QCOMPARE(i.cidade, q.value(4).toString().trimmed() + (uf.isEmpty() ? QString() : "/" + uf));
            QCOMPARE(i.ativo, q.value(6).toInt() == 1);
            QCOMPARE(i.vinculos, PapeisPessoa::vinculos(i.id));
            QCOMPARE(i.chaveAlfabetica, Pessoas::chaveAlfabetica(i.nome));
            // The position in this list is the column number that texto and tamanhoDoTexto take.
            const QStringList textos = {i.nome, i.cpfCnpj, i.celular, i.email, i.cidade, i.vinculos};
            for (int c = 0; c < textos.size(); ++c) {
                QCOMPARE(lista.texto(linha, c), textos.at(c));
                // The size is that of a QString, in UTF-16 units, not bytes or visible characters.
                // The name with the emoji measures 10: two units for the emoji, one for the blank
                // and seven for "Sorriso".
                QCOMPARE(lista.tamanhoDoTexto(linha, c), textos.at(c).size());
            }
            QCOMPARE(lista.linhaDoId(i.id), linha);
        }
        // The ids run from 70 to 100, so 1 belongs to nobody and the answer is -1 instead of a
        // row.
        QCOMPARE(lista.linhaDoId(1), -1);
    }

    // O escolhedor: só as ativas, menos a deixada de fora; as do papel antes e cada grupo na ordem
    // alfabética do banco (empates pelo id)
    void ordemDoEscolhedorComoAsChaves_data()
    {
        QTest::addColumn<QString>("papel");
        QTest::addColumn<int>("deixarDeFora");
        QTest::newRow("sem papel") << QString() << 0;
        QTest::newRow("corretor") << QStringLiteral("corretor") << 0;
        // Person 99 is one of the two active brokers: without them, only 75 is left in the first
        // group.
        QTest::newRow("corretor, um de fora") << QStringLiteral("corretor") << 99;
        QTest::newRow("papel de ninguém") << QStringLiteral("vistoriador") << 100;
    }
    void ordemDoEscolhedorComoAsChaves()
    {
        QFETCH(QString, papel);
        QFETCH(int, deixarDeFora);
        povoarTextosVariados();
        // May contain people who aren't in the chooser, such as the inactive 96. That does no
        // harm, since the set is only consulted for those in ativas.
        QSet<int> comPapel;
        QSqlQuery p;
        p.prepare("SELECT id_pessoa FROM pessoa_papeis WHERE papel = ?");
        p.addBindValue(papel);
        QVERIFY(p.exec());
        while (p.next())
            comPapel << p.value(0).toInt();
        QVector<Pessoas::ItemDaLista> ativas;
        // False as the second argument leaves the inactive out, so 29 of the 31 people remain
        // before the exclusion below.
        for (const Pessoas::ItemDaLista &i : Pessoas::lista(QString(), false, QString(), true))
            if (i.id != deixarDeFora)
                ativas << i;
        std::sort(ativas.begin(), ativas.end(), [&](const Pessoas::ItemDaLista &x, const Pessoas::ItemDaLista &y) {
            // When just one of the two has the role, that one goes first, whatever the names. Only
            // within the same group do the alphabetical key and the id decide.
            if (comPapel.contains(x.id) != comPapel.contains(y.id))
                return comPapel.contains(x.id);
            const QByteArray ax = Pessoas::chaveAlfabetica(x.nome);
            const QByteArray ay = Pessoas::chaveAlfabetica(y.nome);
            return ax != ay ? ax < ay : x.id < y.id;
        });
        const QVector<Pessoas::ItemDoEscolhedor> escolhedor = Pessoas::paraEscolher(QString(), deixarDeFora, papel);
        QCOMPARE(escolhedor.size(), ativas.size());
        // The chooser exists as a vector of items and as a list read by row and column. Both are
        // checked against the same expected order, so they can't drift apart.
        const Pessoas::ListaDoEscolhedor lista = Pessoas::listarParaEscolher(QString(), deixarDeFora, papel);
        QCOMPARE(lista.tamanho(), ativas.size());
        for (int i = 0; i < ativas.size(); ++i) {
            const Pessoas::ItemDoEscolhedor &e = escolhedor.at(i);
            QCOMPARE(e.id, ativas.at(i).id);
            QCOMPARE(e.nome, ativas.at(i).nome);
            QCOMPARE(e.cpfCnpj, ativas.at(i).cpfCnpj);
            QCOMPARE(e.celular, ativas.at(i).celular);
            QCOMPARE(e.temPapel, comPapel.contains(e.id));
            QCOMPARE(lista.id(i), e.id);
            QCOMPARE(lista.temPapel(i), e.temPapel);
            QCOMPARE(lista.texto(i, 0), e.nome);
            QCOMPARE(lista.texto(i, 1), e.cpfCnpj);
            QCOMPARE(lista.texto(i, 2), e.celular);
        }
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
        // The collator is the reference for chaveDeColacao: the byte order of two keys must give
        // the result the collator gives for the two texts. The locale is fixed, so the result
        // doesn't depend on the machine's language.
        QCollator colador{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        colador.setCaseSensitivity(Qt::CaseInsensitive);
        // Runs of digits are compared by value, so "Ana 9" comes before "Ana 10".
        colador.setNumericMode(true);
        // Both comparisons promise only the sign of the result, not its size, so they are reduced
        // to -1, 0 or 1 before being compared.
        const auto sinal = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
        // Every text is compared with every other in both directions and also with itself, so a
        // key that breaks symmetry or equality is caught too.
        for (const QString &a : textos)
            for (const QString &b : textos) {
                const int esperado = sinal(colador.compare(a, b));
                const int obtido = sinal(Pessoas::chaveDeColacao(a).compare(Pessoas::chaveDeColacao(b)));
                // Fails with the two texts and both signs in the message; a plain comparison of
                // numbers would not say which pair disagrees.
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
        // Each registration goes to its own role, creci to corretor and oab to advogado, while
        // socio, which has none, gets NULL. The second flag of cadastro becomes the inquilino row,
        // next to the marker.
        QCOMPARE(papeis(g.id), QStringList({"advogado=12345-F", "cadastro_manual=", "corretor=SC 12345", "inquilino=",
                                            "socio=<nulo>"}));
        // Só o marcador: nenhum papel do cadastro
        v.papeis.cadastro = {false, false, false, false, false};
        // The form still carries the OAB number, but without the role the advogado row goes away
        // along with its registration.
        v.papeis.manuais.remove("advogado");
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QCOMPARE(papeis(g.id), QStringList({"cadastro_manual=", "corretor=SC 12345", "socio=<nulo>"}));
        // De volta ao automático: marcador e papéis do cadastro saem juntos
        v.papeis.cadastroAMao = false;
        v.papeis.cadastro.clear();
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QCOMPARE(papeis(g.id), QStringList({"corretor=SC 12345", "socio=<nulo>"}));
    }

    // Follows one photo through four saves: created, saved unchanged, changed only in the site
    // flag, and removed with the role.
    void fotoSoDeCorretorEDataSoQuandoMuda()
    {
        Pessoas::Ficha v = ficha();
        v.papeis.manuais = {"corretor"};
        v.foto.jpegBase64 = "QUJD";
        v.foto.noSite = true;
        Pessoas::Gravacao g;
        QVERIFY(Pessoas::gravar(0, v, &g));
        // An old date put in by hand makes any rewrite visible. Without it, two saves within the
        // same second would carry the same time and the test would prove nothing.
        BancoTeste::exec("UPDATE pessoa_foto SET alterado_em = '2000-01-01 00:00:00'");
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QCOMPARE(BancoTeste::valor("SELECT alterado_em FROM pessoa_foto").toString(), "2000-01-01 00:00:00");
        // The image stays the same: changing just the site flag is enough to renew the date.
        v.foto.noSite = false;
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QVERIFY(BancoTeste::valor("SELECT alterado_em FROM pessoa_foto").toString() != "2000-01-01 00:00:00");
        QCOMPARE(BancoTeste::contar("SELECT mostrar_no_site FROM pessoa_foto"), 0);
        // Deixou de ser corretor: a foto sai, mesmo guardada na ficha
        v.papeis.manuais.clear();
        QVERIFY(Pessoas::gravar(g.id, v, &g));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoa_foto"), 0);
    }

    // The three tables are written along with pessoas in one save. Each row makes a different one
    // fail, and the whole save has to be undone in every case.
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
        // RAISE(ABORT) makes the insert fail with the given text, which is then looked for in the
        // message shown to the user.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                             .arg(tabela, motivo));
        Pessoas::Ficha v = ficha();
        // The role and the photo make the save write to all the tables; without them the triggers
        // on the photo and role tables would never fire.
        v.papeis.manuais = {"corretor"};
        v.foto.jpegBase64 = "QUJD";
        Pessoas::Gravacao g;
        QString erro;
        QVERIFY(!Pessoas::gravar(0, v, &g, &erro));
        QVERIFY(erro.startsWith("Não foi possível gravar (nada foi gravado):\n"));
        QVERIFY(erro.contains(motivo));
        // The id must not leak out of a save that was undone, or the caller would go on with a
        // person who doesn't exist.
        QCOMPARE(g.id, 0);
        for (const char *t : {"pessoas", "pessoas_pagamento", "pessoa_papeis", "pessoa_foto"})
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0);
    }

    void falhaNaLinhaDaPessoaNaoGravaNada()
    {
        // Here the first insert is the one that fails, so there is no id for the other tables to
        // use and nothing may be written to them.
        BancoTeste::exec("CREATE TRIGGER falha BEFORE INSERT ON pessoas BEGIN SELECT RAISE(ABORT, 'sem espaço'); END");
        Pessoas::Gravacao g;
        QString erro;
        QVERIFY(!Pessoas::gravar(0, ficha(), &g, &erro));
        QVERIFY(erro.startsWith("Não foi possível gravar (nada foi gravado):\n"));
        QVERIFY(erro.contains("sem espaço"));
        QCOMPARE(g.id, 0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento"), 0);
    }

    // Apagada em outro computador enquanto a ficha estava aberta: a gravação falha com o motivo e nada
    // mais se grava em nome dela (sem dados para pagar, papéis ou foto de uma pessoa que não existe)
    void gravarQuemFoiApagadaNaoGravaNada()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (7, 'Ana'), (8, 'Bia')");
        BancoTeste::exec("DELETE FROM pessoas WHERE id = 7");
        // Every part of the form is filled, so each of the three tables checked below would
        // receive a row if saving went ahead.
        Pessoas::Ficha v = ficha();
        v.pagamento.fornecedor = true;
        v.pagamento.pixChave = "ana@x.com";
        v.papeis.manuais = {"corretor"};
        v.papeis.creci = "123";
        v.papeis.cadastroAMao = true;
        v.foto.jpegBase64 = "QUJD";
        Pessoas::Gravacao g;
        QString erro;
        // In SQL an UPDATE that finds no row is not an error, so saving has to notice by itself
        // that person 7 is gone.
        QVERIFY(!Pessoas::gravar(7, v, &g, &erro));
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar (nada foi gravado):\n") + Linha::textoDoRegistroQueSumiu());
        QCOMPARE(g.id, 0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas WHERE id = 7"), 0);
        for (const char *t : {"pessoas_pagamento", "pessoa_papeis", "pessoa_foto"})
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0);
        // A outra segue gravando
        QVERIFY(Pessoas::gravar(8, v, &g, &erro));
        QCOMPARE(g.id, 8);
    }

    // O nome com o documento de muitas pessoas de uma vez é o mesmo de uma por uma (com CPF, CNPJ, sem documento,
    // documento nulo); o id que não existe não vem
    void nomesComDocumentoDeUmaVez()
    {
        povoarTextosVariados();
        // Only the CNPJ has a bar in its mask, so this marks the right people as companies. The
        // text then says CNPJ instead of CPF, as in the Bruno entry checked below.
        BancoTeste::exec("UPDATE pessoas SET tipo_pessoa = 'PJ' WHERE cpf_cnpj LIKE '%/%'");
        QList<qint64> ids;
        QSqlQuery q("SELECT id FROM pessoas");
        while (q.next())
            ids << q.value(0).toLongLong();
        QVERIFY(ids.size() > 10);
        const QHash<qint64, QString> nomes = Pessoas::nomesComDocumento(ids + QList<qint64>{987654});
        QCOMPARE(nomes.size(), ids.size());
        for (const qint64 id : std::as_const(ids))
            QCOMPARE(nomes.value(id), Pessoas::nomeComDocumento(int(id)));
        // The two blanks before the name are kept: this text uses the name as stored, not trimmed.
        QVERIFY(nomes.values().contains(QStringLiteral("  Bruno (CNPJ 11.222.333/0001-81)")));
        QVERIFY(Pessoas::nomesComDocumento({}).isEmpty());
    }

    // The search also finds inactive people. The second argument is the id being edited, so that a
    // person doesn't collide with their own document; 0 leaves nobody out.
    void documentoRepetido()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome, cpf_cnpj, ativo) VALUES (1, 'Ana', '529.982.247-25', 0)");
        QCOMPARE(Pessoas::nomeComOMesmoDocumento("529.982.247-25", 0), QString("Ana"));
        QCOMPARE(Pessoas::nomeComOMesmoDocumento("529.982.247-25", 1), QString());
        // The document is compared as written, mask included: the same digits without punctuation
        // don't match.
        QCOMPARE(Pessoas::nomeComOMesmoDocumento("52998224725", 0), QString());
    }

    void inativarEReativar()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')");
        QVERIFY(Pessoas::definirAtiva(1, false));
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), 0);
        QVERIFY(Pessoas::definirAtiva(1, true));
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), 1);
        // Makes the next update fail, to check that the old value stays and that the cause reaches
        // the message.
        BancoTeste::exec("CREATE TRIGGER falha BEFORE UPDATE ON pessoas BEGIN SELECT RAISE(ABORT, 'travado'); END");
        QString erro;
        QVERIFY(!Pessoas::definirAtiva(1, false, &erro));
        QVERIFY(erro.startsWith("Não foi possível gravar:\n"));
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), 1);
        // Apagada em outro computador: inativar não é sucesso
        BancoTeste::exec("DROP TRIGGER falha");
        BancoTeste::exec("DELETE FROM pessoas WHERE id = 1");
        // The update runs without an SQL error but touches no row, and that has to be reported as
        // a failure too.
        QVERIFY(!Pessoas::definirAtiva(1, false, &erro));
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar:\n") + Linha::textoDoRegistroQueSumiu());
    }

    void excluirApagaTudoDelaNumaVez()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana'), (2, 'Bia')");
        // Both people receive the same rows, so a deletion that forgot the filter by person would
        // be caught by the counts for person 2.
        for (int id : {1, 2}) {
            BancoTeste::exec("INSERT INTO pessoas_pagamento (id_pessoa) VALUES (?)", {id});
            BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (?, 'corretor')", {id});
            BancoTeste::exec("INSERT INTO pessoa_foto (id_pessoa, foto_b64) VALUES (?, 'x')", {id});
            // Um aviso ainda saindo para ela
            BancoTeste::exec("INSERT INTO avisos_enviando (chave, tipo, canal, referencia, competencia, criado_em, id_pessoa) "
                             "VALUES (?, 'lembrete', 'email', 'C-9', '2026-12', '2026-12-01 10:00:00', ?)",
                             {QStringLiteral("chave-%1").arg(id), id});
        }
        QString erro;
        QVERIFY2(Pessoas::excluir(1, &erro), qPrintable(erro));
        // Each text is the table plus the column that holds the person; the loop completes it with
        // "= 1" or "= 2" to count what is left of each.
        for (const char *t : {"pessoas WHERE id", "pessoas_pagamento WHERE id_pessoa", "pessoa_papeis WHERE id_pessoa",
                              "pessoa_foto WHERE id_pessoa", "avisos_enviando WHERE id_pessoa"}) {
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
        // The photo's deletion is the one that fails. Whatever was deleted before it has to come
        // back, so the three counts below must still be 1.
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
        // A credit query is one of the links that PapeisPessoa::motivoParaNaoExcluir looks for, so
        // the refusal comes before any deletion.
        BancoTeste::exec("INSERT INTO credito_consultas (id, id_pessoa) VALUES (1, 1)");
        QString erro;
        QVERIFY(!Pessoas::excluir(1, &erro));
        // The message is the opening sentence, the reason exactly as PapeisPessoa gives it, and
        // the final period.
        QCOMPARE(erro, QStringLiteral("Esta pessoa não pode ser apagada: tem consultas de crédito guardadas."));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
    }
};

QTEST_MAIN(TstPessoas)
#include "tst_pessoas.moc"

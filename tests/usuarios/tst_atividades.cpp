/*
 * Tests the activity log kept by database triggers and the trash built on it: what a login,
 * insert, update or delete leaves in atividades, and how Atividades::restaurar brings a deleted
 * row back with its dependents. Rows written before Atividades::iniciarSessao are not logged, so
 * setup goes there and the changes under test come after it. The helpers fetch the newest
 * 'excluiu' entry, whose id is what restaurar takes, and a text snapshot of a person to compare
 * before and after.
 */
#include "BancoTeste.h"

#include "banco/Transacao.h"
#include "usuarios/Atividades.h"
#include "usuarios/Usuarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Counts entries of any action, including the 'entrou' written by iniciarSessao: a session and one
// logged change make 2.
int linhas() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")); }

// Newest by rowid, the order of insertion, because tests rewrite em. Text that is not a JSON
// object gives an empty QJsonObject, so the failure shows up in the caller's comparison and not
// here.
QJsonObject dadosDaUltimaExclusao()
{
    return QJsonDocument::fromJson(
               BancoTeste::valor(QStringLiteral("SELECT dados FROM atividades WHERE acao = 'excluiu' ORDER BY rowid DESC LIMIT 1"))
                   .toString()
                   .toUtf8())
        .object();
}

// Call it right after the deletion of interest, since a later 'excluiu' entry takes its place. A
// restore does not: it writes 'restaurou', so the same id is still returned afterwards.
QString idDaUltimaExclusao()
{
    return BancoTeste::valor(QStringLiteral("SELECT id FROM atividades WHERE acao = 'excluiu' ORDER BY rowid DESC LIMIT 1"))
        .toString();
}

// Tudo de uma pessoa numa linha de texto, para comparar antes e depois
QString fotoDaPessoa(qint64 id)
{
    // Four parts joined by '|', in fixed order: person, payment data, roles and photo. A person
    // with no rows left gives "|||".
    QStringList partes;
    // quote() turns NULL into the word NULL; without it one NULL column would make the whole
    // concatenation NULL and hide the others. The roles come from an ordered subquery so that the
    // order in which a restore inserts them does not count.
    for (const char *sql :
         {"SELECT quote(id)||quote(nome)||quote(cpf_cnpj)||quote(email)||quote(nascimento)||quote(ativo)||quote(criado_em) FROM pessoas WHERE id = ?",
          "SELECT group_concat(quote(fornecedor)||quote(servico)||quote(pix_tipo)||quote(pix_chave)||quote(banco)||quote(agencia)||quote(conta)||quote(titular)||quote(titular_doc), ';') FROM pessoas_pagamento WHERE id_pessoa = ?",
          "SELECT group_concat(papel||'='||registro, ';') FROM (SELECT * FROM pessoa_papeis WHERE id_pessoa = ? ORDER BY papel)",
          "SELECT quote(foto_b64)||quote(mostrar_no_site)||quote(alterado_em) FROM pessoa_foto WHERE id_pessoa = ?"})
        partes << BancoTeste::valor(QString::fromLatin1(sql), {id}).toString();
    return partes.join(QLatin1Char('|'));
}

} // namespace

// Each test has its own BancoTeste. The log and the session row live in the database, so a shared
// one would carry entries and an active session from one test into the next, and the exact counts
// would depend on the order of the tests.
class TstAtividades : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // restaurarPedeNivel logs in through Usuarios::entrar; leaving here and in cleanup keeps
        // that user's permission levels out of the other tests.
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void antesDoLoginNadaEntra();
    void entradaESaida();
    void inclusao();
    void alteracaoContaSoColunasQueValem();
    void exclusaoGuardaALinha();
    void exclusaoDeImovelGuardaProprietarios();
    void blobNuncaEntra();
    void tabelasSemIdFicamDeFora();
    void pausaCalaOsGatilhos();
    void pausaVoltaEmTodoCaminho();
    void reabrirRecriaSemErro();
    void meuCadastroSoColunasSincronizadas();

    void descricoes();
    void historicoIgnoraCaixaAscii();
    void historicoDeixaDeForaAlteracaoIgnorada();
    void lixeiraSoRestauraveis();
    void limiteAntesDoFiltro();
    void restaurarPessoaInteira();
    void restaurarImovelComProprietarios();
    void restaurarPredioComConfiguracaoEPlanta();
    void restaurarUsuarioComLoginOcupado();
    void restaurarRecusas();
    void restaurarPedeNivel();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

// Takes one row through insert, update and delete with no session, so each kind of trigger has its
// chance to write and none may.
void TstAtividades::antesDoLoginNadaEntra()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"));
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'a@b.c' WHERE id = 1"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 1"));
    QCOMPARE(linhas(), 0);
    // The session row exists even before a login, with an empty login and ativo 0, which is what
    // "/0" spells.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login || '/' || ativo FROM atividade_sessao WHERE id = 1")).toString(),
             QStringLiteral("/0"));
}

void TstAtividades::entradaESaida()
{
    Atividades::iniciarSessao(QStringLiteral("ana"), QStringLiteral("PC-1"));
    Atividades::encerrarSessao();
    QSqlQuery q(QStringLiteral("SELECT acao, login, computador, tabela, registro, length(id) FROM atividades ORDER BY rowid"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("entrou"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("ana"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("PC-1"));
    // Logging in concerns no record, so the table name is empty.
    QCOMPARE(q.value(3).toString(), QString());
    // Besides the rowid each entry has a text id, here 32 characters long; it is the one restaurar
    // receives.
    QCOMPARE(q.value(5).toInt(), 32);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("saiu"));
    QVERIFY(!q.next());
    // Depois da saída nada entra, nem depois de uma pausa: ela devolve o registro desligado
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"));
    QCOMPARE(linhas(), 2);
    {
        const Atividades::Pausa pausa;
    }
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Bia')"));
    QCOMPARE(linhas(), 2);
}

void TstAtividades::inclusao()
{
    // Login and computer are given once, here. The insert below names neither, and its entry still
    // has L and K, taken from the session.
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (77, 'Ana Lima')"));
    QSqlQuery q(QStringLiteral("SELECT acao, tabela, registro, rotulo, login, computador, colunas, dados FROM atividades "
                               "WHERE acao = 'incluiu'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("incluiu"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("pessoas"));
    QCOMPARE(q.value(2).toLongLong(), 77);
    QCOMPARE(q.value(3).toString(), QStringLiteral("Ana Lima"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("L"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("K"));
    // An insert keeps no column list and no data, only what identifies the record: table, id and
    // label. The data is saved on deletion, when the row is about to disappear.
    QCOMPARE(q.value(6).toString(), QString());
    QCOMPARE(q.value(7).toString(), QString());
    QVERIFY(!q.next());
}

void TstAtividades::alteracaoContaSoColunasQueValem()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email) VALUES (1, 'Ana', 'a@a')"));
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // Taken after iniciarSessao, so the 'entrou' entry is already in the count.
    const int antes = linhas();
    // Neither update may leave an entry: the first touches a column that does not count, the
    // second writes the value already there. What matters is a changed value, not a column being
    // named in the SET.
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET criado_em = '2020-01-01 00:00:00' WHERE id = 1"));
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = 'Ana' WHERE id = 1"));
    QCOMPARE(linhas(), antes);
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'b@b', cpf_cnpj = '1', criado_em = 'x' WHERE id = 1"));
    // Three columns change and two are listed: criado_em is left out even beside others that
    // count. The list does not follow the order of the SET, where email came first.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT colunas FROM atividades WHERE acao = 'alterou'")).toString(),
             QStringLiteral("cpf_cnpj,email"));
    // Para NULL também conta
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET rg_ie = NULL WHERE id = 1"));
    // rg_ie was not given in the insert, so there is a change to log only because its default is
    // not NULL. A plain <> against NULL yields NULL in SQL, not true, so the trigger's comparison
    // has to cover that case. The newest entry is asked for because the earlier update left one
    // too.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT colunas FROM atividades WHERE acao = 'alterou' ORDER BY rowid DESC LIMIT 1"))
                 .toString(),
             QStringLiteral("rg_ie"));
}

void TstAtividades::exclusaoGuardaALinha()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email) VALUES (5, 'Ana', NULL)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (9, 'Casa')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (3, 9)"));
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 5"));
    const QJsonObject d = dadosDaUltimaExclusao();
    QCOMPARE(d.value(QStringLiteral("id")).toInt(), 5);
    QCOMPARE(d.value(QStringLiteral("nome")).toString(), QStringLiteral("Ana"));
    // email was NULL and its key is in the JSON with a null: isNull() is false for a missing key,
    // so this tells the two apart.
    QVERIFY(d.value(QStringLiteral("email")).isNull());
    // The insert named neither criado_em nor nacionalidade. Finding both shows that the whole row
    // is saved, with the values the defaults gave it.
    QVERIFY(d.contains(QStringLiteral("criado_em")));
    QCOMPARE(d.value(QStringLiteral("nacionalidade")).toString(), QStringLiteral("brasileira"));
    // The deletion of a contract is logged, but with neither data nor label. lixeiraSoRestauraveis
    // checks the other half, that such an entry cannot be restored.
    BancoTeste::exec(QStringLiteral("DELETE FROM contratos WHERE id = 3"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT dados FROM atividades WHERE tabela = 'contratos'")).toString(), QString());
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT rotulo FROM atividades WHERE tabela = 'contratos'")).toString(), QString());
}

void TstAtividades::exclusaoDeImovelGuardaProprietarios()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (9, 'Apto 101')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (9, 1, 60), (9, 2, 40)"));
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // Only the property is deleted. Its owners are in another table and still there when the
    // trigger runs, which gathers them into _proprietarios; had they been deleted first, there
    // would be nothing to gather.
    BancoTeste::exec(QStringLiteral("DELETE FROM imoveis WHERE id = 9"));
    const QJsonValue v = dadosDaUltimaExclusao().value(QStringLiteral("_proprietarios"));
    // Takes either shape of the field: JSON kept as text inside a string, or a real array. For an
    // array toString() is empty, parsing it gives no items, and the second form is read.
    QJsonArray donos = QJsonDocument::fromJson(v.toString().toUtf8()).array();
    if (donos.isEmpty())
        donos = v.toArray();
    QCOMPARE(donos.size(), 2);
    // Position matters here: person 1, with 60, was inserted first and must be first in the list.
    QCOMPARE(donos.at(0).toObject().value(QStringLiteral("percentual")).toDouble(), 60.0);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT rotulo FROM atividades WHERE acao = 'excluiu'")).toString(),
             QStringLiteral("Apto 101"));
}

void TstAtividades::blobNuncaEntra()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, nome_arquivo, conteudo) VALUES (1, 'x', 'a.pdf', X'0102')"));
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // The blob is the only column that changes, from 0102 to 0304, and that alone is not an
    // alteration worth an entry.
    BancoTeste::exec(QStringLiteral("UPDATE documentos_emitidos SET conteudo = X'0304' WHERE id = 1"));
    QCOMPARE(linhas(), 1); // só a entrada
    // Blob and size change together, and just the size is listed.
    BancoTeste::exec(QStringLiteral("UPDATE documentos_emitidos SET conteudo = X'05', tamanho = 9 WHERE id = 1"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT colunas FROM atividades WHERE acao = 'alterou'")).toString(),
             QStringLiteral("tamanho"));
    BancoTeste::exec(QStringLiteral("DELETE FROM documentos_emitidos"));
    // The label followed by nothing: the row's data is not saved for this table. dados must be an
    // empty string and not NULL, since NULL would make the whole concatenation NULL and the
    // comparison would fail.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT rotulo || '|' || dados FROM atividades WHERE acao = 'excluiu'")).toString(),
             QStringLiteral("a.pdf|"));
}

void TstAtividades::tabelasSemIdFicamDeFora()
{
    // Trigger names are atividade_, the table and a suffix such as _i for insert or _u for update.
    // anuncios has none, pessoas has its update one. The last pattern escapes the underscores,
    // which LIKE would take as any single character. Its 17 is a fixed number: a new table that
    // gets an insert trigger changes it, and the test has to follow.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'atividade_anuncios_%'")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = 'atividade_pessoas_u'")), 1);
    // 17 tabelas com id: insert e delete em todas, update nas que têm coluna que conta
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'atividade\\_%\\_i' ESCAPE '\\'")), 17);
}

void TstAtividades::pausaCalaOsGatilhos()
{
    {
        const Atividades::Pausa pausa; // sem login: nada liga ao sair
    }
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'A')"));
    // Zero, not even an 'entrou': the pause above came and went with no session, and its end did
    // not turn logging on.
    QCOMPARE(linhas(), 0);
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    {
        const Atividades::Pausa pausa;
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'B')"));
        // A pause silences the triggers, not registrarAcao. This is the pattern
        // restaurarPessoaInteira sees from outside: several rows inserted, a single 'restaurou'
        // entry.
        Atividades::registrarAcao(QStringLiteral("restaurou"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'incluiu'")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'restaurou'")), 1);
    }
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (3, 'C')"));
    // The 1 is person 3. Person 2, inserted during the pause, is not logged later either.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'incluiu'")), 1);
}

void TstAtividades::pausaVoltaEmTodoCaminho()
{
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // Counts just the inserts, so the 'entrou' entry stays out of the numbers below.
    const auto incluidas = [] {
        return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'incluiu'"));
    };
    // Transação desfeita com a pausa dentro: o registro volta ligado
    {
        Transacao tr;
        QVERIFY(tr.ok());
        // The rollback comes while the pause is still alive, and the pause ends after it, outside
        // the transaction. Logging must be on at the end all the same: person 1 is gone with the
        // rollback, and person 2, inserted next, is the 1 counted below.
        const Atividades::Pausa pausa;
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'A')"));
        tr.desfazer();
    }
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'B')"));
    QCOMPARE(incluidas(), 1);
    // Saída antecipada de uma função, sem desfazer nem confirmar: a guarda e a transação se desfazem
    const auto gravarEDesistir = [] {
        // Locals are destroyed in reverse order of declaration, so the pause ends first, still
        // inside the transaction, and then Transacao rolls back because nobody confirmed it. That
        // is why person 3 is not in the table.
        Transacao tr;
        const Atividades::Pausa pausa;
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (3, 'C')"));
        return false;
    };
    QVERIFY(!gravarEDesistir());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE id = 3")), 0);
    // Pausas uma dentro da outra: só a de fora religa
    {
        const Atividades::Pausa fora;
        {
            // The inner pause found logging already off and must leave it off. Person 4 comes
            // after it ends but inside the outer one, so the count stays at 1; it goes to 2 with
            // person 5, when both are gone.
            const Atividades::Pausa dentro;
        }
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (4, 'D')"));
    }
    QCOMPARE(incluidas(), 1);
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (5, 'E')"));
    QCOMPARE(incluidas(), 2);
}

void TstAtividades::reabrirRecriaSemErro()
{
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    QString erro;
    // Opening sets up the log again on a database that already has it, and doing it twice shows
    // that what is already there causes no error.
    QVERIFY2(m_banco->reabrir(&erro), qPrintable(erro));
    QVERIFY2(m_banco->reabrir(&erro), qPrintable(erro));
    // The session started above does not survive reopening: the login is empty and ativo is 0. A
    // database closed without a logout therefore does not go on logging under the last login.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login || '/' || ativo FROM atividade_sessao WHERE id = 1")).toString(),
             QStringLiteral("/0"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'A')"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'incluiu'")), 0);
}

void TstAtividades::meuCadastroSoColunasSincronizadas()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imob')"));
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // Neither column counts for the log, so an update that touches just these two leaves no entry.
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET token_api = 'segredo', backup_ultimo_hash = 'h' WHERE id = 1"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'alterou'")), 0);
    // With a column that counts in the same update there is an entry, but it names nome alone.
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET nome = 'Imob 2', token_api = 'outro' WHERE id = 1"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT colunas FROM atividades WHERE acao = 'alterou'")).toString(),
             QStringLiteral("nome"));
    // Checking the column names is not enough, as the value could be in the saved data; the text
    // of both is searched across the log.
    QVERIFY(!BancoTeste::valor(QStringLiteral("SELECT group_concat(colunas || dados) FROM atividades")).toString().contains(QStringLiteral("segredo")));
}

void TstAtividades::descricoes()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (4, 1, 1)"));
    Atividades::iniciarSessao(QStringLiteral("ana"), QStringLiteral("K"));
    // The SET gives email, cpf_cnpj, nr; the description has them as CPF/CNPJ, número, e-mail,
    // turned into readable names and in another order.
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'x', cpf_cnpj = 'y', nr = '10' WHERE id = 1"));
    BancoTeste::exec(QStringLiteral("DELETE FROM cotas WHERE id = 4"));
    // Linha sem rótulo guardado: o rótulo vem do registro vivo
    BancoTeste::exec(QStringLiteral("INSERT INTO atividades (id, em, login, acao, tabela, registro, rotulo) VALUES ('z1', '2000-01-01 00:00:00', 'ana', 'alterou', 'pessoas', 1, '')"));
    // Neither the action nor the table has a readable name, so the description falls back to the
    // raw words, "mexeu outra", with no record number.
    BancoTeste::exec(QStringLiteral("INSERT INTO atividades (id, em, login, acao, tabela, registro) VALUES ('z2', '1999-01-01 00:00:00', 'ana', 'mexeu', 'outra', 1)"));
    const auto lista = Atividades::doUsuario(QStringLiteral("ana"), 1000);
    QStringList textos;
    for (const auto &a : lista)
        textos << a.descricao;
    // Login, update and deletion from the session, plus the two entries inserted by hand.
    QCOMPARE(textos.size(), 5);
    QVERIFY(textos.contains(QStringLiteral("alterou Pessoa \"Ana\" (CPF/CNPJ, número, e-mail)")));
    // A quota has no label and its row is gone, so the number stands in for the name.
    QVERIFY(textos.contains(QStringLiteral("excluiu Cota nº 4")));
    QVERIFY(textos.contains(QStringLiteral("entrou no tarvelo")));
    // The list goes from newest to oldest by em, which puts the hand-made entries of 2000 and 1999
    // last, at 3 and 4. The other three were written almost at the same moment, so they are looked
    // up with contains and not by position.
    QCOMPARE(textos.at(3), QStringLiteral("alterou Pessoa \"Ana\""));
    QCOMPARE(textos.at(4), QStringLiteral("mexeu outra"));
    // The search counts on the entry being there: the check for "excluiu Cota nº 4" above would
    // already have ended the test.
    const auto &cota = *std::find_if(lista.begin(), lista.end(), [](const auto &a) { return a.tabela == QLatin1String("cotas"); });
    QVERIFY(cota.restauravel);
    QCOMPARE(cota.registro, 4);
    QCOMPARE(cota.login, QStringLiteral("ana"));
}

void TstAtividades::historicoIgnoraCaixaAscii()
{
    Atividades::iniciarSessao(QStringLiteral("José"), QStringLiteral("K"));
    // Case is ignored for ASCII letters only, as in SQLite's own NOCASE. "JoSé" differs from
    // "José" in the s and finds the 'entrou' entry; "JOSÉ" also changes the é, which is outside
    // ASCII, and finds nothing.
    QCOMPARE(Atividades::doUsuario(QStringLiteral("JoSé"), 10).size(), 1);
    QCOMPARE(Atividades::doUsuario(QStringLiteral("JOSÉ"), 10).size(), 0);
    QCOMPARE(Atividades::doUsuario(QStringLiteral("ninguem"), 10).size(), 0);
}

void TstAtividades::historicoDeixaDeForaAlteracaoIgnorada()
{
    // Written straight into the table, since the triggers would not list these columns. Entry a
    // has nothing but columns that do not count and disappears from the history; entry b has one
    // of each kind and stays, reduced to email. So the filter works when reading too, not just in
    // the triggers.
    BancoTeste::exec(QStringLiteral("INSERT INTO atividades (id, em, login, acao, tabela, registro, colunas) VALUES "
                                    "('a', '2024-01-01 10:00:00', 'x', 'alterou', 'meu_cadastro', 1, 'token_api,backup_nuvem_ativo'), "
                                    "('b', '2024-01-01 10:00:01', 'x', 'alterou', 'pessoas', 1, 'criado_em,email')"));
    const auto lista = Atividades::doUsuario(QStringLiteral("x"), 10);
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista.first().colunas, QStringLiteral("email"));
    // No person 1 exists here and the entry has no label, so the number is used. In descricoes the
    // same kind of entry got its name from the live record.
    QCOMPARE(lista.first().descricao, QStringLiteral("alterou Pessoa nº 1 (e-mail)"));
}

void TstAtividades::lixeiraSoRestauraveis()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana'), (2, 'Bia')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (9, 'Casa')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (3, 9)"));
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // One statement removes two people, and the trigger runs once per row: two entries, each
    // restorable by itself.
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas"));
    BancoTeste::exec(QStringLiteral("DELETE FROM contratos"));
    const auto lixo = Atividades::lixeira(500);
    // Three deletions were logged and two are listed; the contract is left out.
    QCOMPARE(lixo.size(), 2);
    for (const auto &a : lixo) {
        QVERIFY(a.restauravel);
        QCOMPARE(a.tabela, QStringLiteral("pessoas"));
    }
    // O contrato não volta
    QString msg;
    const QString idContrato = BancoTeste::valor(QStringLiteral("SELECT id FROM atividades WHERE tabela = 'contratos'")).toString();
    // Being out of the list is not the only barrier: asking for the entry by its id is refused
    // too, with a message for the user.
    QVERIFY(!Atividades::restaurar(idContrato, &msg));
    QCOMPARE(msg, QStringLiteral("Este tipo de registro ainda não pode ser restaurado."));
    // Uma pessoa que voltou sai da lixeira
    QVERIFY(Atividades::restaurar(lixo.first().id, &msg));
    // The trash is worked out from the records that exist now, so bringing one person back leaves
    // the other alone in it.
    QCOMPARE(Atividades::lixeira(500).size(), 1);
}

void TstAtividades::limiteAntesDoFiltro()
{
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Velha')"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 1"));
    // Moves this deletion to 2000 so that it is older than the one dated 2030 inserted below.
    BancoTeste::exec(QStringLiteral("UPDATE atividades SET em = '2000-01-01 00:00:00' WHERE acao = 'excluiu'"));
    // Uma exclusão mais nova que já voltou (o registro existe)
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Nova')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO atividades (id, em, login, acao, tabela, registro, dados) VALUES ('n', '2030-01-01 00:00:00', 'L', 'excluiu', 'pessoas', 2, '{\"id\":2}')"));
    // The limit cuts the list of deletions before those already back are taken out. With 1, only
    // the 2030 entry is looked at; person 2 exists, so nothing is left. With 2, the deletion from
    // 2000 is reached and shown. An empty result with a small limit does not mean that there is
    // nothing to restore.
    QCOMPARE(Atividades::lixeira(1).size(), 0);
    QCOMPARE(Atividades::lixeira(2).size(), 1);
}

void TstAtividades::restaurarPessoaInteira()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, email, nascimento, criado_em) VALUES "
                                    "(10, 'Ana Lima', '123.456.789-09', 'ana@x.com', '1980-05-01', '2024-01-02 03:04:05')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico, pix_tipo, pix_chave, banco, agencia, "
                                    "conta, titular, titular_doc) VALUES (10, 1, 'pintura', 'email', 'ana@x.com', 'Banco X', '0001', "
                                    "'123-4', 'Ana Lima', '123.456.789-09')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (10, 'proprietario', ''), "
                                    "(10, 'corretor', 'CRECI 123')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoa_foto (id_pessoa, foto_b64, mostrar_no_site, alterado_em) VALUES "
                                    "(10, 'aGVsbG8=', 1, '2024-02-02 00:00:00')"));
    // Taken before the deletion and compared whole at the end. criado_em is part of it, so the
    // restore has to write back the saved date and not let the column take the current one.
    const QString antes = fotoDaPessoa(10);

    Atividades::iniciarSessao(QStringLiteral("ana"), QStringLiteral("K"));
    {
        // A exclusão apaga a linha principal primeiro (o gatilho guarda as dependentes) e depois as dependentes
        Transacao tr;
        BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 10"));
        // The dependents are deleted one table at a time. The table name is put into the text
        // because SQL parameters stand for values, not names.
        for (const char *t : {"pessoas_pagamento", "pessoa_papeis", "pessoa_foto"})
            BancoTeste::exec(QStringLiteral("DELETE FROM %1 WHERE id_pessoa = 10").arg(QLatin1String(t)));
        // Without this the end of the block would roll back the deletion, and its log entry with
        // it.
        QVERIFY(tr.confirmar());
    }
    QCOMPARE(fotoDaPessoa(10), QStringLiteral("|||"));
    // Counted with the deletion already logged, so that the difference below belongs to the
    // restore alone.
    const int antesDaRestauracao = linhas();

    QString msg;
    QVERIFY2(Atividades::restaurar(idDaUltimaExclusao(), &msg), qPrintable(msg));
    QCOMPARE(msg, QStringLiteral("\"Ana Lima\" está de volta."));
    QCOMPARE(fotoDaPessoa(10), antes);
    // Uma linha só no registro: 'restaurou', com tabela, registro e rótulo
    QCOMPARE(linhas(), antesDaRestauracao + 1);
    QSqlQuery q(QStringLiteral("SELECT acao, tabela, registro, rotulo, login FROM atividades ORDER BY rowid DESC LIMIT 1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("restaurou"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("pessoas"));
    QCOMPARE(q.value(2).toLongLong(), 10);
    QCOMPARE(q.value(3).toString(), QStringLiteral("Ana Lima"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("ana"));
    QCOMPARE(Atividades::doUsuario(QStringLiteral("ana"), 1).first().descricao, QStringLiteral("restaurou Pessoa \"Ana Lima\""));
    // O registro continua valendo depois: os gatilhos voltaram a gravar
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'z' WHERE id = 10"));
    QCOMPARE(linhas(), antesDaRestauracao + 2);

    // The newest 'excluiu' entry is still the same one, as a restore does not erase it. With
    // person 10 in the table again, a second attempt is refused and does not duplicate or
    // overwrite the row.
    QVERIFY(!Atividades::restaurar(idDaUltimaExclusao(), &msg));
    QCOMPARE(msg, QStringLiteral("Esse registro já está de volta."));
    QCOMPARE(Atividades::lixeira(500).size(), 0);
}

void TstAtividades::restaurarImovelComProprietarios()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao, area_m2, quartos) VALUES (20, 'Lote 7', 360.5, 0)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (20, 1, 70), (20, 2, 30)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, declividade_pct, valor, situacao, mapa_x, mapa_y) "
                                    "VALUES (20, 'B', '7', NULL, 85000.5, 'reservado', 0.25, 0.75)"));
    // The lot as one text, to compare after the restore. It holds a NULL, declividade_pct, that
    // must come back as NULL, and fractions that must come back with the same value.
    const QString lote = BancoTeste::valor(QStringLiteral("SELECT quote(quadra)||quote(lote)||quote(declividade_pct)||quote(valor)||"
                                                          "quote(situacao)||quote(mapa_x)||quote(mapa_y) FROM lote_dados")).toString();
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // The property goes before its owners and its lot, for the same reason as in
    // exclusaoDeImovelGuardaProprietarios: the trigger has to find them still in place.
    BancoTeste::exec(QStringLiteral("DELETE FROM imoveis WHERE id = 20"));
    BancoTeste::exec(QStringLiteral("DELETE FROM imovel_proprietarios WHERE id_imovel = 20"));
    BancoTeste::exec(QStringLiteral("DELETE FROM lote_dados WHERE id_imovel = 20"));
    // Kept because the same entry is edited below before being restored.
    const QString id = idDaUltimaExclusao();
    // Um proprietário guardado sem percentual volta com 100; o que não tem o número de uma pessoa fica de fora
    BancoTeste::exec(QStringLiteral("UPDATE atividades SET dados = json_set(dados, '$._proprietarios', "
                                    "json('[{\"id_pessoa\":1,\"percentual\":70},{\"id_pessoa\":3},"
                                    "{\"id_pessoa\":\"dois\",\"percentual\":30},{\"percentual\":10},"
                                    "{\"id_pessoa\":2.5},{\"id_pessoa\":-4}]')) WHERE id = ?"),
                     {id});
    QString msg;
    QVERIFY2(Atividades::restaurar(id, &msg), qPrintable(msg));
    QCOMPARE(msg, QStringLiteral("\"Lote 7\" está de volta."));
    // Of the six owners in the edited list two come back: person 1 with 70, and person 3 with 100
    // for lack of a percentage. The text "dois", the missing id, the fraction 2.5 and the negative
    // -4 are dropped one by one without stopping the restore. Person 2, an owner with 30 at first,
    // is not in the edited list and so does not return.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(id_pessoa || '=' || percentual, ';') FROM "
                                              "(SELECT * FROM imovel_proprietarios WHERE id_imovel = 20 ORDER BY id_pessoa)"))
                 .toString(),
             QStringLiteral("1=70;3=100"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT area_m2 FROM imoveis WHERE id = 20")).toDouble(), 360.5);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT quote(quadra)||quote(lote)||quote(declividade_pct)||quote(valor)||"
                                              "quote(situacao)||quote(mapa_x)||quote(mapa_y) FROM lote_dados")).toString(),
             lote);
    // The rows a restore inserts are not logged as inclusions, in the main table or in the
    // dependents.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'incluiu'")), 0);
}

void TstAtividades::restaurarPredioComConfiguracaoEPlanta()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (30, 'loteamento', 'Jardim Sol')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO condominio_config (id_grupo, modo, fundo_reserva_pct, cota_padrao) VALUES (30, 'rateio', 5, 320.1)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO loteamento_planta (id_grupo, matricula, imagem_b64, largura, altura) VALUES (30, 'M-1', 'iVBOR', 800, 600)"));
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // The group goes first here too, while the rows of the other two tables can still be saved
    // with it.
    BancoTeste::exec(QStringLiteral("DELETE FROM grupos WHERE id = 30"));
    BancoTeste::exec(QStringLiteral("DELETE FROM condominio_config"));
    BancoTeste::exec(QStringLiteral("DELETE FROM loteamento_planta"));
    QString msg;
    QVERIFY2(Atividades::restaurar(idDaUltimaExclusao(), &msg), qPrintable(msg));
    // The numbers have been through JSON and must read the same: 5 with no decimals, and 320.1,
    // which has no exact binary form, with no digits added.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT modo || '/' || fundo_reserva_pct || '/' || cota_padrao FROM condominio_config WHERE id_grupo = 30")).toString(),
             QStringLiteral("rateio/5/320.1"));
    // The image travels as base64 text inside the saved data, next to the size, and both have to
    // return together.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT matricula || imagem_b64 || largura || 'x' || altura FROM loteamento_planta WHERE id_grupo = 30")).toString(),
             QStringLiteral("M-1iVBOR800x600"));
}

void TstAtividades::restaurarUsuarioComLoginOcupado()
{
    Usuarios::Usuario u;
    u.login = QStringLiteral("bia");
    QVERIFY(Usuarios::salvar(u, QStringLiteral("s")));
    Atividades::iniciarSessao(QStringLiteral("L"), QStringLiteral("K"));
    // u.id is filled in by salvar above; the object was created without one.
    BancoTeste::exec(QStringLiteral("DELETE FROM usuarios WHERE id = ?"), {u.id});
    Usuarios::Usuario outro;
    // Same login in another case. It is accepted because the first user is already deleted, and
    // from then on it occupies "bia" as well.
    outro.login = QStringLiteral("BIA");
    QVERIFY(Usuarios::salvar(outro, QStringLiteral("s")));
    const int antes = linhas();
    QString msg;
    QVERIFY(!Atividades::restaurar(idDaUltimaExclusao(), &msg));
    QCOMPARE(msg, QStringLiteral("Já existe outro registro igual (o mesmo login, o mesmo lançamento...): não dá para restaurar este."));
    // A refused restore leaves nothing half done: no 'restaurou' entry, and still one user.
    QCOMPARE(linhas(), antes);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
    // E o registro continua ligado depois da falha
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'A')"));
    QCOMPARE(linhas(), antes + 1);
}

void TstAtividades::restaurarRecusas()
{
    QString msg;
    QVERIFY(!Atividades::restaurar(QStringLiteral("nao-existe"), &msg));
    QCOMPARE(msg, QStringLiteral("Não achei esse registro na lixeira."));
    // The entry exists and belongs to a table that can be restored, but its data is not JSON. It
    // gets the same answer as a type without restore, not an error about reading the data.
    BancoTeste::exec(QStringLiteral("INSERT INTO atividades (id, acao, tabela, registro, dados) VALUES ('v', 'excluiu', 'pessoas', 5, 'lixo')"));
    QVERIFY(!Atividades::restaurar(QStringLiteral("v"), &msg));
    QCOMPARE(msg, QStringLiteral("Este tipo de registro ainda não pode ser restaurado."));
    // The id exists but the action is not 'excluiu', so the answer is the one given for an unknown
    // id.
    BancoTeste::exec(QStringLiteral("INSERT INTO atividades (id, acao, tabela, registro, dados) VALUES ('e', 'entrou', '', 0, '')"));
    QVERIFY(!Atividades::restaurar(QStringLiteral("e"), &msg));
    QCOMPARE(msg, QStringLiteral("Não achei esse registro na lixeira."));
    // Uma coluna que não existe mais fica de fora, e a restauração passa
    BancoTeste::exec(QStringLiteral("INSERT INTO atividades (id, acao, tabela, registro, rotulo, dados) VALUES ('c', 'excluiu', 'pessoas', 6, '', "
                                    "'{\"id\":6,\"nome\":\"Zé\",\"coluna_velha\":1}')"));
    QVERIFY(Atividades::restaurar(QStringLiteral("c"), &msg));
    // The label is empty, so the message names nobody, even with the name present in the saved
    // data.
    QCOMPARE(msg, QStringLiteral("Restaurado."));
    // nacionalidade was not in the saved data and comes back with the column's default. A column
    // missing from the JSON is thus left for the database to fill in, not written as NULL.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome || nacionalidade FROM pessoas WHERE id = 6")).toString(),
             QStringLiteral("Zébrasileira"));
}

void TstAtividades::restaurarPedeNivel()
{
    Usuarios::Usuario adm;
    adm.login = QStringLiteral("adm");
    Usuarios::aplicarModelo(adm, Usuarios::Administrador);
    QVERIFY(Usuarios::salvar(adm, QStringLiteral("a")));
    Usuarios::Usuario ver;
    ver.login = QStringLiteral("ver");
    // The two levels mark the boundary: further down, 1 in pessoas is not enough to restore a
    // person, and 2 in imoveis is enough for a property.
    ver.permissoes.insert(QStringLiteral("pessoas"), 1);
    ver.permissoes.insert(QStringLiteral("imoveis"), 2);
    QVERIFY(Usuarios::salvar(ver, QStringLiteral("v")));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (2, 'Casa')"));
    // This only says whose name goes into the log. The permissions checked further down come from
    // Usuarios::entrar, and the deletions in raw SQL ask for none.
    Atividades::iniciarSessao(QStringLiteral("adm"), QStringLiteral("K"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas"));
    // Each id is read right after its own deletion, before the next one becomes the newest.
    const QString pessoa = idDaUltimaExclusao();
    BancoTeste::exec(QStringLiteral("DELETE FROM imoveis"));
    const QString imovel = idDaUltimaExclusao();
    BancoTeste::exec(QStringLiteral("DELETE FROM usuarios WHERE login = 'adm'"));
    const QString usuario = idDaUltimaExclusao();

    QVERIFY(Usuarios::entrar(QStringLiteral("ver"), QStringLiteral("v")));
    QString msg;
    QVERIFY(!Atividades::restaurar(pessoa, &msg));
    QCOMPARE(msg, QStringLiteral("O seu usuário não pode alterar em Pessoas. Fale com o administrador do tarvelo."));
    // Users do not follow the levels by area: the refusal speaks of being an administrator, which
    // this user is not.
    QVERIFY(!Atividades::restaurar(usuario, &msg));
    QCOMPARE(msg, QStringLiteral("Só um administrador do tarvelo cadastra e altera usuários."));
    // The permission is checked before anything is written, so the person is still missing.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 0);
    QVERIFY(Atividades::restaurar(imovel, &msg));
}

// The class with Q_OBJECT is declared in a .cpp, so the file moc generates for it has to be
// included here, after the class.
QTEST_MAIN(TstAtividades)
#include "tst_atividades.moc"

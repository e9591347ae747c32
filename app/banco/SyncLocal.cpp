/*
 * Records changes to a fixed list of tables in a queue inside the same SQLite database. preparar
 * creates the support tables and hands over one set of triggers per table; from then on a write to
 * such a table makes SQLite itself add a row to sync_mudancas. The triggers look up the mode in
 * sync_estado each time they fire, so the C++ side turns capture on or off just by changing that
 * row. preparar has to come first, since the other functions read or update what it creates. State
 * reads share one prepared query on the default connection, which esquecerConsultas must drop
 * before that connection closes.
 */
#include "banco/SyncLocal.h"

#include "banco/Desenho.h"
#include "banco/ErroDoBanco.h"
#include "banco/Gatilhos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

namespace {

// What the trigger text needs to know of a column: keys identify the row, and blobs stay out of
// the JSON.
struct ColunaTabela
{
    QString nome;
    bool chave;
    bool blob;
};

// Runs one statement; on failure the message carries the database error and, on a new line, at
// most the first 300 characters of the SQL, enough to tell which step stopped.
bool passo(QSqlQuery &q, const QString &sql, QString *erro)
{
    if (q.exec(sql))
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError()) + QLatin1Char('\n') + (sql.size() > 300 ? sql.left(300) : sql);
    return false;
}

// Builds SQL text, not a value: the json_object is evaluated inside the trigger. With a key id and
// a column nome, x = NEW gives json_object('id', NEW.id, 'nome', NEW.nome), or just
// json_object('id', NEW.id) when soChaves is true.
QString expressaoLinha(const QList<ColunaTabela> &cols, const QString &x, bool soChaves)
{
    QStringList pares;
    for (const ColunaTabela &c : cols) {
        // SQLite's json_object raises an error on a BLOB value, and an error inside a trigger
        // would make the user's own write fail.
        if (c.blob || (soChaves && !c.chave))
            continue;
        pares << QStringLiteral("'%1', %2.%1").arg(c.nome, x);
    }
    // With no usable column the row is identified by its rowid, so the JSON is not left empty.
    if (pares.isEmpty())
        pares << QStringLiteral("'rowid', %1.rowid").arg(x);
    return QStringLiteral("json_object(") + pares.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// A name added here gets its triggers the next time preparar runs. Names go into the SQL unquoted,
// so they must be plain identifiers.
const QStringList &SyncLocal::tabelasSincronizadas()
{
    static const QStringList lista = {
        QStringLiteral("pessoas"), QStringLiteral("grupos"), QStringLiteral("imoveis"),
        QStringLiteral("imovel_proprietarios"), QStringLiteral("contratos"), QStringLiteral("contrato_pessoas"),
        QStringLiteral("contrato_reajustes"), QStringLiteral("contrato_encargos"), QStringLiteral("chamados"),
        QStringLiteral("chamado_andamento"), QStringLiteral("assinaturas"), QStringLiteral("vendas"),
        QStringLiteral("venda_andamento"), QStringLiteral("cotas"), QStringLiteral("lancamentos"),
        QStringLiteral("condominio_config"), QStringLiteral("condominio_despesas"), QStringLiteral("contas_recebimento"),
        QStringLiteral("recebimento_cobrancas"), QStringLiteral("recebimento_pagamentos"), QStringLiteral("repasses"),
        QStringLiteral("repasse_descontos"), QStringLiteral("nfse_config"), QStringLiteral("nfse_prestador"),
        QStringLiteral("nfse_notas"), QStringLiteral("avisos_log"), QStringLiteral("avisos_controle"),
        QStringLiteral("documento_modelos"), QStringLiteral("documentos_emitidos"), QStringLiteral("anuncios"),
        QStringLiteral("anuncio_fotos"), QStringLiteral("vistorias"), QStringLiteral("vistoria_comodos"),
        QStringLiteral("vistoria_itens"), QStringLiteral("vistoria_fotos"), QStringLiteral("vistoria_pares"),
        QStringLiteral("pessoas_pagamento"), QStringLiteral("contas_pagar"), QStringLiteral("contas_pagar_recorrentes"),
        QStringLiteral("crm_interessados"), QStringLiteral("crm_atividades"), QStringLiteral("portal_acessos"),
        QStringLiteral("chamados_portal"), QStringLiteral("imovel_caracteristicas"), QStringLiteral("meu_cadastro"),
        QStringLiteral("usuarios"), QStringLiteral("atividades"), QStringLiteral("pessoa_papeis"),
        QStringLiteral("pessoa_foto"), QStringLiteral("lote_dados"), QStringLiteral("loteamento_planta"),
        QStringLiteral("lote_contorno"), QStringLiteral("loteamento_desenho"), QStringLiteral("credito_config"),
        QStringLiteral("credito_consultas"), QStringLiteral("itens_cobranca")};
    return lista;
}

// Apart from the key, only these columns of meu_cadastro are compared and copied to the queue; an
// update that touches just other columns leaves no row there.
const QStringList &SyncLocal::colunasDoMeuCadastro()
{
    static const QStringList lista = {
        QStringLiteral("tipo_pessoa"), QStringLiteral("nome"), QStringLiteral("cpf_cnpj"), QStringLiteral("creci"),
        QStringLiteral("endereco"), QStringLiteral("nr"), QStringLiteral("complemento"), QStringLiteral("bairro"),
        QStringLiteral("cep"), QStringLiteral("cidade"), QStringLiteral("uf"), QStringLiteral("telefone"),
        QStringLiteral("celular"), QStringLiteral("email"), QStringLiteral("logotipo"), QStringLiteral("pix_tipo"),
        QStringLiteral("pix_chave")};
    return lista;
}

// Can run again on a prepared database: existing objects are skipped and stored settings kept. The
// order matters: the queue must exist before its columns are read, and needs base_seq before
// triggers that write to it are installed. The first failing step returns false.
bool SyncLocal::preparar(QSqlDatabase &db, QString *erro)
{
    QSqlQuery q(db);
    // O que já existe sai de uma leitura só do sqlite_master; se ela falhar, tudo é criado
    // com IF NOT EXISTS, como se faltasse
    const Desenho::Objetos existentes = Desenho::lerObjetos(db);
    // nome must match the name inside sql, because it alone decides whether the statement runs;
    // indice says which set of existing names to search.
    struct Criacao
    {
        bool indice;
        const char *nome;
        QString sql;
    };
    // Run from top to bottom, so each index comes after the table it covers.
    const Criacao criar[] = {
        {false, "sync_ids",
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_ids (tabela VARCHAR(40) PRIMARY KEY, proximo INTEGER NOT NULL)")},
        {false, "sync_estado",
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_estado (chave VARCHAR(40) PRIMARY KEY, valor TEXT DEFAULT '')")},
        {false, "sync_mudancas",
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_mudancas (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "tabela VARCHAR(40) NOT NULL, chave TEXT NOT NULL, operacao CHAR(1) NOT NULL, "
                        "colunas TEXT DEFAULT '', mudaram TEXT DEFAULT '', criada_em DATETIME DEFAULT '', "
                        "lote_id VARCHAR(36) DEFAULT '', base_seq INTEGER DEFAULT 0)")},
        {true, "sync_mudancas_lote",
         QStringLiteral("CREATE INDEX IF NOT EXISTS sync_mudancas_lote ON sync_mudancas (lote_id)")},
        {true, "sync_mudancas_chave",
         QStringLiteral("CREATE INDEX IF NOT EXISTS sync_mudancas_chave ON sync_mudancas (tabela, chave)")},
        {false, "sync_lotes_enviados",
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_lotes_enviados (lote_id VARCHAR(36) PRIMARY KEY, "
                        "seq INTEGER DEFAULT 0, criado_em DATETIME DEFAULT '')")},
        // Os lançamentos (restantes) que um recebimento que não valeu na rede levou, com o lote em que
        // saíram: o que chegar depois saindo deles também fica de fora
        {false, "sync_lancamentos_descartados",
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_lancamentos_descartados (id INTEGER PRIMARY KEY, "
                        "seq INTEGER DEFAULT 0)")},
        // Os recebimentos que não valeram na rede (o lançamento, o computador que o fez e o lote em que
        // chegou): o desfazer dele e as outras mudanças do recebimento que chegarem depois, feitas lá antes de
        // ver o recebimento que valeu, também ficam de fora
        {false, "sync_recebimentos_descartados",
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_recebimentos_descartados (id INTEGER NOT NULL, "
                        "computador INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (id, computador))")},
    };
    for (const Criacao &c : criar)
        if (!(c.indice ? existentes.indices : existentes.tabelas).contains(QLatin1String(c.nome)) && !passo(q, c.sql, erro))
            return false;
    // OR IGNORE keeps the values of a database already in use. The captura row has to exist
    // because usarCaptura only updates it.
    if (!passo(q, QStringLiteral("INSERT OR IGNORE INTO sync_estado (chave, valor) VALUES ('captura', '0'), ('computador', '0')"),
               erro))
        return false;

    // As colunas de todas as tabelas capturadas (e da fila), lidas direto do SQLite
    // (sem elas os gatilhos sairiam todos: a falha para a abertura)
    QHash<QString, QList<Desenho::Coluna>> colunas;
    QString detalhe;
    if (!Desenho::lerColunas(db, QStringList(tabelasSincronizadas()) << QStringLiteral("sync_mudancas"), &colunas,
                             &detalhe)) {
        if (erro)
            *erro = QStringLiteral("Erro ao ler as colunas das tabelas: %1").arg(detalhe);
        return false;
    }

    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a queue without this column
    // gets it here. Otherwise the triggers would name a missing column and writes to the captured
    // tables would fail.
    bool temBaseSeq = false;
    for (const Desenho::Coluna &c : colunas.value(QStringLiteral("sync_mudancas")))
        if (c.nome == QLatin1String("base_seq"))
            temBaseSeq = true;
    if (!temBaseSeq && !passo(q, QStringLiteral("ALTER TABLE sync_mudancas ADD COLUMN base_seq INTEGER DEFAULT 0"), erro))
        return false;

    // Com a captura só deste computador a mudança é anotada num lote que nunca sai
    const QString w = QStringLiteral("(SELECT valor FROM sync_estado WHERE chave = 'captura') IN ('1', '2')");
    // Evaluated at each firing: mode '2' stores '-', mode '1' stores an empty lote_id, which is
    // what pendentes counts.
    const QString lote = QStringLiteral("CASE (SELECT valor FROM sync_estado WHERE chave = 'captura') WHEN '2' THEN '%1' "
                                        "ELSE '' END")
                             .arg(QLatin1String(kLoteSoAqui));
    // The value of ultima_seq at the moment of the change, kept with it in base_seq. valor is
    // text, hence the cast; without that row the result is 0.
    const QString b = QStringLiteral("COALESCE((SELECT CAST(valor AS INTEGER) FROM sync_estado WHERE chave = 'ultima_seq'), 0)");
    const QStringList &doMeuCadastro = colunasDoMeuCadastro();
    Gatilhos::Lista gatilhos;

    for (const QString &t : tabelasSincronizadas()) {
        QList<ColunaTabela> cols;
        for (const Desenho::Coluna &d : colunas.value(t)) {
            // Decided by the declared type, in any letter case, not by what a given row holds.
            ColunaTabela c{d.nome, d.chave, d.tipo.toUpper().contains(QLatin1String("BLOB"))};
            if (t == QLatin1String("meu_cadastro") && !c.chave && !doMeuCadastro.contains(c.nome))
                continue;
            cols << c;
        }
        // With no columns there is nothing to build a trigger from, so the table is passed over.
        if (cols.isEmpty())
            continue;

        // Both lists cover the same columns: testes decides whether an update is recorded, marcas
        // names what changed.
        QStringList testes, marcas;
        bool temId = false;
        for (const ColunaTabela &c : cols) {
            if (c.chave && c.nome == QLatin1String("id"))
                temId = true;
            if (c.chave || c.blob)
                continue;
            // IS NOT also compares nulls: NULL to 'x' counts as a change and NULL to NULL does
            // not, whereas <> would yield NULL in both cases.
            testes << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c.nome);
            // If nome and uf changed, the joined pieces give 'nome,uf,' and the rtrim in the
            // trigger leaves 'nome,uf'.
            marcas << QStringLiteral("CASE WHEN OLD.%1 IS NOT NEW.%1 THEN '%1,' ELSE '' END").arg(c.nome);
        }

        // Inserts and updates take the key from NEW; a delete has only OLD. tudoNew holds the
        // whole row without blobs, even when a single column changed.
        const QString chaveNew = expressaoLinha(cols, QStringLiteral("NEW"), true);
        const QString chaveOld = expressaoLinha(cols, QStringLiteral("OLD"), true);
        const QString tudoNew = expressaoLinha(cols, QStringLiteral("NEW"), false);

        // The '*' in mudaram stands for the whole row, as an insert has no earlier values to
        // compare.
        gatilhos.append({QStringLiteral("sync_%1_i").arg(t),
                   QStringLiteral("CREATE TRIGGER sync_%1_i AFTER INSERT ON %1 WHEN %2 BEGIN INSERT INTO sync_mudancas "
                                  "(tabela, chave, operacao, colunas, mudaram, criada_em, base_seq, lote_id) VALUES ('%1', "
                                  "%3, 'i', %4, '*', datetime('now', 'localtime'), %5, %6); END")
                       .arg(t, w, chaveNew, tudoNew, b, lote)});
        // A table with only keys and blobs has no tests, and an empty pair of parentheses in WHEN
        // would be invalid SQL.
        if (!testes.isEmpty())
            gatilhos.append({QStringLiteral("sync_%1_u").arg(t),
                      QStringLiteral("CREATE TRIGGER sync_%1_u AFTER UPDATE ON %1 WHEN %2 AND (%3) BEGIN INSERT INTO "
                                     "sync_mudancas (tabela, chave, operacao, colunas, mudaram, criada_em, base_seq, lote_id) "
                                     "VALUES ('%1', %4, 'u', %5, rtrim(%6, ','), datetime('now', 'localtime'), %7, %8); END")
                          .arg(t, w, testes.join(QStringLiteral(" OR ")), chaveNew, tudoNew,
                               marcas.join(QStringLiteral(" || ")), b, lote)});
        // colunas and mudaram are left at their empty defaults; the key is all a delete records.
        gatilhos.append({QStringLiteral("sync_%1_d").arg(t),
                   QStringLiteral("CREATE TRIGGER sync_%1_d AFTER DELETE ON %1 WHEN %2 BEGIN INSERT INTO sync_mudancas "
                                  "(tabela, chave, operacao, criada_em, base_seq, lote_id) VALUES ('%1', %3, 'd', "
                                  "datetime('now', 'localtime'), %4, %5); END")
                       .arg(t, w, chaveOld, b, lote)});
        // Must run before the insert, since afterwards SQLite would already have filled in a
        // missing id by itself. ABORT undoes the statement but leaves an open transaction open.
        // With capture off the check does not apply.
        if (temId && t != QLatin1String("meu_cadastro"))
            gatilhos.append({QStringLiteral("sync_%1_semid").arg(t),
                      QStringLiteral("CREATE TRIGGER sync_%1_semid BEFORE INSERT ON %1 WHEN %2 AND (NEW.id IS NULL OR "
                                     "NEW.id < 0) BEGIN SELECT RAISE(ABORT, 'tarvelo em rede: inclusão em %1 sem "
                                     "DbLocal::novoId'); END")
                          .arg(t, w)});
    }
    // The trigger names built above all begin with this prefix; a new one must do so too.
    return Gatilhos::sincronizar(db, {QStringLiteral("sync_")}, gatilhos, erro);
}

namespace {
// A leitura do estado roda a cada novoId (o número do computador): fica preparada, e é
// descartada quando a conexão padrão fecha (esquecerConsultas).
std::optional<QSqlQuery> &consultaDeEstado()
{
    // Empty until the first read, and again after esquecerConsultas.
    static std::optional<QSqlQuery> q;
    return q;
}

// Gives empty text both for a missing key and for a failed read; achou tells whether a row came
// back.
QString lerEstado(const QString &chave, bool *achou = nullptr)
{
    std::optional<QSqlQuery> &q = consultaDeEstado();
    if (!q) {
        q.emplace();
        q->setForwardOnly(true);
        q->prepare(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = ?"));
    }
    q->bindValue(0, chave);
    const bool ok = q->exec() && q->next();
    // Taken before finish, after which the row can no longer be read.
    const QString valor = ok ? q->value(0).toString() : QString();
    // Ends the read but keeps the statement prepared, so no open SELECT lingers on the connection
    // between calls.
    q->finish();
    if (achou)
        *achou = ok;
    return valor;
}
} // namespace

// The next read prepares the query again on whatever default connection exists then.
void SyncLocal::esquecerConsultas() { consultaDeEstado().reset(); }

// Returns 0 for the initial value, a missing row, a failed read or text that is not a number.
int SyncLocal::computador()
{
    bool ok = false;
    const int n = lerEstado(QStringLiteral("computador")).toInt(&ok);
    return ok ? n : 0;
}

QString SyncLocal::estado(const QString &chave) { return lerEstado(chave); }

// The upsert relies on chave being the primary key. Unlike usarCaptura, it creates the row when it
// is missing.
bool SyncLocal::gravarEstado(const QString &chave, const QString &valor, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor"));
    q.addBindValue(chave);
    q.addBindValue(valor);
    if (q.exec())
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// False for SoNesteComputador too, although the triggers still record changes in that mode.
bool SyncLocal::capturaLigada() { return captura() == Captura::Ligada; }

// Anything but '1' or '2', a failed read included, counts as off, matching the condition in the
// triggers.
SyncLocal::Captura SyncLocal::captura()
{
    const QString valor = lerEstado(QStringLiteral("captura"));
    if (valor == QLatin1String("1"))
        return Captura::Ligada;
    if (valor == QLatin1String("2"))
        return Captura::SoNesteComputador;
    return Captura::Desligada;
}

// Passing false also ends SoNesteComputador, since it writes '0'.
bool SyncLocal::ligarCaptura(bool ligar, QString *erro)
{
    return usarCaptura(ligar ? Captura::Ligada : Captura::Desligada, erro);
}

// SQLite counts matched rows even if the value stays the same, so choosing the current mode again
// succeeds.
bool SyncLocal::usarCaptura(Captura modo, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE sync_estado SET valor = ? WHERE chave = 'captura'"));
    // These texts must stay equal to the ones the triggers compare.
    q.addBindValue(modo == Captura::Ligada              ? QStringLiteral("1")
                   : modo == Captura::SoNesteComputador ? QStringLiteral("2")
                                                        : QStringLiteral("0"));
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // Sem a linha (um banco mexido) nada muda: conta como falha, a captura ficaria como estava
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("a linha da captura não existe neste banco");
        return false;
    }
    return true;
}

// Rows marked '-' or already given a batch are not counted. A failed query also gives 0.
int SyncLocal::pendentes()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = ''")) && q.next())
        return q.value(0).toInt();
    return 0;
}

// Splits at seven digits: 9999999 stays as it is, 10000000 becomes 1-0 and 30000042 becomes 3-42,
// with no zeros filled in after the dash.
QString SyncLocal::numeroVisivel(qint64 id)
{
    if (id <= 9999999)
        return QString::number(id);
    return QStringLiteral("%1-%2").arg(id / 10000000).arg(id % 10000000);
}

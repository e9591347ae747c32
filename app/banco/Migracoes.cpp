/*
 * Upgrades an existing database step by step and makes the copy that should precede it.
 * montarLista holds the numbered steps, built from small factories (colunas, sql, emSequencia)
 * that return functions; aplicarMigracoes runs those numbered above the current version, each in
 * its own transaction together with the new user_version. The copy is not made from
 * aplicarMigracoes, yet its failure text mentions one, so the caller has to run
 * copiaAntesDaAtualizacao first. No step creates a table: the tables they touch must already
 * exist.
 */
#include "banco/Migracoes.h"

#include "banco/DbLocal.h"
#include "banco/Desenho.h"
#include "banco/ErroDoBanco.h"
#include "banco/PastaSegura.h"
#include "banco/Segredos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace {

// One column for a step to add. The pointers are not owned, so they must point to text that lives
// as long as the program, such as the literals in montarLista. This is a different type from
// Desenho::Coluna, which describes a column read from the database.
struct Coluna
{
    const char *tabela;
    const char *coluna;
    const char *definicao;
};

// Um passo feito só de colunas: cada uma acrescentada quando falta, parando na primeira falha.
std::function<bool(QSqlDatabase &, QString *)> colunas(std::initializer_list<Coluna> lista)
{
    // The array behind an initializer_list does not outlive the call, so the items are copied into
    // a QList that the returned function keeps for itself.
    QList<Coluna> itens(lista);
    return [itens](QSqlDatabase &db, QString *erro) {
        for (const Coluna &c : itens)
            if (!garantirColuna(db, QLatin1String(c.tabela), QLatin1String(c.coluna), QString::fromUtf8(c.definicao), erro))
                return false;
        return true;
    };
}

// Runs the commands in order and stops at the first failure. It opens no transaction: what already
// ran is undone by the ROLLBACK in aplicarMigracoes.
bool comandos(QSqlDatabase &db, const QStringList &sqls, QString *erro)
{
    QSqlQuery q(db);
    for (const QString &sql : sqls) {
        if (!q.exec(sql)) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
    }
    return true;
}

// Joins several parts into one step, run in the order given and stopped at the first failure.
// Order matters when a part uses what the previous one made, as in step 12, where the index needs
// the new column.
template<typename... F>
std::function<bool(QSqlDatabase &, QString *)> emSequencia(F... partes)
{
    QList<std::function<bool(QSqlDatabase &, QString *)>> lista{partes...};
    return [lista](QSqlDatabase &db, QString *erro) {
        for (const auto &p : lista)
            if (!p(db, erro))
                return false;
        return true;
    };
}

// Wraps a list of commands as a step. The list is captured by value, since the step runs long
// after this call returned.
std::function<bool(QSqlDatabase &, QString *)> sql(QStringList sqls)
{
    return [sqls](QSqlDatabase &db, QString *erro) { return comandos(db, sqls, erro); };
}

// Keep the numbers ascending and add new steps at the end. aplicarMigracoes walks the list in
// order and skips what is not above the version reached: if 9 stood after 10, a database at 8
// would run 10 and then skip 9. Changing a step has no effect on databases that are already past
// it, so a correction needs a new number.
QList<Migracao> montarLista()
{
    QList<Migracao> m;
    // ADD COLUMN gives the existing rows the DEFAULT, so old notes read '' in these columns and
    // not NULL. The same holds for the other column steps.
    m << Migracao{2, QStringLiteral("situação do e-mail da nota fiscal"),
                  colunas({{"nfse_notas", "email_situacao", "VARCHAR(10) DEFAULT ''"},
                           {"nfse_notas", "email_mensagem", "TEXT DEFAULT ''"},
                           {"nfse_notas", "email_enviado_em", "DATETIME DEFAULT ''"},
                           {"nfse_notas", "email_aviso_id", "VARCHAR(20) DEFAULT ''"},
                           {"nfse_notas", "email_prazo", "DATETIME DEFAULT ''"},
                           {"nfse_notas", "email_chave", "VARCHAR(36) DEFAULT ''"}})};
    // Step 5 reads these columns from both tables, so this step has to come before it.
    m << Migracao{3, QStringLiteral("chave PIX de quem recebe"),
                  colunas({{"meu_cadastro", "pix_tipo", "VARCHAR(10) DEFAULT ''"},
                           {"meu_cadastro", "pix_chave", "VARCHAR(80) DEFAULT ''"},
                           {"grupos", "pix_tipo", "VARCHAR(10) DEFAULT ''"},
                           {"grupos", "pix_chave", "VARCHAR(80) DEFAULT ''"}})};
    m << Migracao{4, QStringLiteral("backup na nuvem"),
                  colunas({{"meu_cadastro", "backup_nuvem_ativo", "INTEGER DEFAULT 0"},
                           {"meu_cadastro", "backup_chave_dados", "TEXT DEFAULT ''"},
                           {"meu_cadastro", "backup_chaveiro_versao", "INTEGER DEFAULT 0"},
                           {"meu_cadastro", "backup_ultimo_hash", "VARCHAR DEFAULT ''"},
                           {"meu_cadastro", "backup_ultimo_envio", "VARCHAR DEFAULT ''"}})};
    // Turns the PIX keys from step 3 into rows of contas_recebimento. The first command takes only
    // the meu_cadastro row with the lowest id and adds nothing if its key is empty; the second
    // adds one row per grupo of type 'condominio' that has a key. A NULL key is left out too,
    // because NULL <> '' is not true. These are plain INSERTs that would duplicate rows if
    // repeated; what prevents that is user_version being saved in the same transaction.
    m << Migracao{5, QStringLiteral("contas de recebimento"),
                  sql({QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome, tipo, pix_tipo, pix_chave, padrao, ativo) "
                                      "SELECT 0, 'PIX', 'pix', pix_tipo, pix_chave, 1, 1 FROM meu_cadastro "
                                      "WHERE pix_chave <> '' AND id = (SELECT MIN(id) FROM meu_cadastro)"),
                       QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome, tipo, pix_tipo, pix_chave, padrao, ativo) "
                                      "SELECT id, 'PIX do condomínio', 'pix', pix_tipo, pix_chave, 1, 1 FROM grupos "
                                      "WHERE pix_chave <> '' AND tipo = 'condominio'")})};
    // The defaults act on existing data: condominiums already configured receive 2 and 1. SQLite
    // does not enforce the digits in DECIMAL(5,2); it only treats the column as numeric.
    m << Migracao{6, QStringLiteral("multa e juros do condomínio"),
                  colunas({{"condominio_config", "multa_pct", "DECIMAL(5,2) DEFAULT 2"},
                           {"condominio_config", "juros_mes_pct", "DECIMAL(5,2) DEFAULT 1"}})};
    // Contracts that already exist receive 10 here, not 0.
    m << Migracao{7, QStringLiteral("taxa de administração do contrato"),
                  colunas({{"contratos", "taxa_adm_pct", "DECIMAL(5,2) DEFAULT 10"}})};
    m << Migracao{8, QStringLiteral("características do imóvel"),
                  colunas({{"imoveis", "quartos", "INTEGER DEFAULT 0"},
                           {"imoveis", "suites", "INTEGER DEFAULT 0"},
                           {"imoveis", "banheiros", "INTEGER DEFAULT 0"},
                           {"imoveis", "vagas", "INTEGER DEFAULT 0"},
                           {"imoveis", "mobiliado", "INTEGER DEFAULT 0"}})};
    m << Migracao{9, QStringLiteral("valor e validade da garantia"),
                  colunas({{"contratos", "garantia_valor", "DECIMAL(12,2) DEFAULT 0"},
                           {"contratos", "garantia_vence", "DATE DEFAULT ''"}})};
    m << Migracao{10, QStringLiteral("cota padrão do condomínio"),
                  colunas({{"condominio_config", "cota_padrao", "DECIMAL(12,2) DEFAULT 0"}})};
    // The index on email_situacao depends on the column from step 2. IF NOT EXISTS lets the step
    // pass where an index of the same name is already there, without comparing its columns.
    m << Migracao{11, QStringLiteral("índices das consultas"),
                  sql({QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_contrato ON lancamentos(id_contrato, competencia)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_cota ON lancamentos(id_cota, competencia)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_imovel ON lancamentos(id_imovel)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_vencimento ON lancamentos(situacao, vencimento)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_pago ON lancamentos(situacao, pago_em)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS contratos_situacao ON contratos(situacao)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS contrato_pessoas_pessoa ON contrato_pessoas(id_pessoa)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS imovel_proprietarios_pessoa ON imovel_proprietarios(id_pessoa)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS cotas_responsavel ON cotas(id_responsavel)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS nfse_notas_email ON nfse_notas(email_situacao)"),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS atividades_acao ON atividades(acao, em)")})};
    // The columns come first because CREATE INDEX fails on a column that does not exist. Existing
    // entries get repassar = 1.
    m << Migracao{12, QStringLiteral("cobranças mensais do contrato"),
                  emSequencia(colunas({{"lancamentos", "id_encargo", "INTEGER DEFAULT 0"},
                                       {"lancamentos", "repassar", "INTEGER DEFAULT 1"}}),
                              sql({QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_encargo ON lancamentos(id_encargo, competencia)")}))};
    // Covers two tables, contratos and repasses; a failure in the last column also undoes the
    // first three, since they share a transaction.
    m << Migracao{13, QStringLiteral("taxa de intermediação do contrato"),
                  colunas({{"contratos", "intermediacao_valor", "DECIMAL(12,2) DEFAULT 0"},
                           {"contratos", "id_corretor", "INTEGER DEFAULT 0"},
                           {"contratos", "corretor_pct", "DECIMAL(5,2) DEFAULT 0"},
                           {"repasses", "intermediacao", "DECIMAL(12,2) DEFAULT 0"}})};
    m << Migracao{14, QStringLiteral("imóvel para venda"),
                  colunas({{"imoveis", "salas", "INTEGER DEFAULT 0"},
                           {"imoveis", "area_total_m2", "DECIMAL(12,2) DEFAULT 0"},
                           {"imoveis", "area_terreno_m2", "DECIMAL(12,2) DEFAULT 0"},
                           {"imoveis", "frente_m", "DECIMAL(10,2) DEFAULT 0"},
                           {"imoveis", "situacao_obra", "VARCHAR(10) DEFAULT ''"},
                           {"imoveis", "obra_pct", "INTEGER DEFAULT 0"},
                           {"imoveis", "entrega", "CHAR(7) DEFAULT ''"},
                           {"imoveis", "aceita", "VARCHAR DEFAULT ''"},
                           {"imoveis", "caracteristicas", "TEXT DEFAULT ''"},
                           {"imoveis", "latitude", "DECIMAL(10,7) DEFAULT 0"},
                           {"imoveis", "longitude", "DECIMAL(10,7) DEFAULT 0"},
                           {"imoveis", "id_captador", "INTEGER DEFAULT 0"},
                           {"imoveis", "exclusividade_ate", "DATE DEFAULT ''"},
                           {"imoveis", "comissao_venda_pct", "DECIMAL(5,2) DEFAULT 0"}})};
    m << Migracao{15, QStringLiteral("comparação da vistoria de saída"),
                  colunas({{"vistoria_fotos", "id_foto_base", "CHAR(16) DEFAULT ''"},
                           {"vistorias", "id_doc_comparativo", "INTEGER DEFAULT 0"},
                           {"vistoria_campo_fotos", "foto_entrada", "CHAR(16) DEFAULT ''"}})};
    // Existing ads become 'aluguel' through the default, with a sale value of 0.
    m << Migracao{16, QStringLiteral("anúncio à venda"),
                  colunas({{"anuncios", "negocio", "VARCHAR(14) DEFAULT 'aluguel'"},
                           {"anuncios", "valor_venda", "DECIMAL(14,2) DEFAULT 0"},
                           {"anuncios", "pacote_venda", "VARCHAR(120) DEFAULT ''"},
                           {"anuncios", "id_corretor", "INTEGER DEFAULT 0"},
                           {"anuncios", "corretor_creci", "VARCHAR(20) DEFAULT ''"},
                           {"anuncios", "destaque", "INTEGER DEFAULT 0"}})};
    m << Migracao{17, QStringLiteral("complemento do prédio/condomínio"),
                  colunas({{"grupos", "complemento", "VARCHAR DEFAULT ''"}})};
    // Existing contracts take 'vencido' from the default.
    m << Migracao{18, QStringLiteral("forma do aluguel do contrato (vencido ou antecipado)"),
                  colunas({{"contratos", "forma_aluguel", "VARCHAR(12) DEFAULT 'vencido'"}})};
    // All discounts start as 'outro' and are then sorted by description, the first match winning
    // through the tipo = 'outro' test. "Reparo no condomínio" becomes 'condominio', and the
    // 'conserto' command that follows leaves it alone. The link from chamados has no such test, so
    // it overrides the description, while the link from contas_pagar fills in only what is still
    // 'outro'. The patterns stop before accented letters because SQLite's LIKE ignores case only
    // for ASCII.
    m << Migracao{19, QStringLiteral("tipo do desconto do repasse"),
                  emSequencia(colunas({{"repasse_descontos", "tipo", "VARCHAR(12) DEFAULT 'outro'"}}),
                              sql({QStringLiteral("UPDATE repasse_descontos SET tipo = 'iptu' WHERE descricao LIKE '%iptu%'"),
                                   QStringLiteral("UPDATE repasse_descontos SET tipo = 'condominio' WHERE tipo = 'outro' "
                                                  "AND descricao LIKE '%condom%'"),
                                   QStringLiteral("UPDATE repasse_descontos SET tipo = 'conserto' WHERE tipo = 'outro' AND "
                                                  "(descricao LIKE '%consert%' OR descricao LIKE '%reparo%' OR descricao LIKE '%manuten%')"),
                                   QStringLiteral("UPDATE repasse_descontos SET tipo = 'conserto' WHERE id IN "
                                                  "(SELECT id_desconto FROM chamados WHERE id_desconto > 0)"),
                                   QStringLiteral("UPDATE repasse_descontos SET tipo = 'conserto' WHERE tipo = 'outro' AND id IN "
                                                  "(SELECT id_desconto FROM contas_pagar WHERE id_desconto > 0)")}))};
    return m;
}

} // namespace

const QList<Migracao> &migracoes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<Migracao> lista = montarLista();
    return lista;
}

// Can be repeated: a column that already exists counts as success, even if its definition differs
// from the one asked for. The names and the definition go into the SQL as they are, so they must
// come from the program's own text and never from typed data.
bool garantirColuna(QSqlDatabase &db, const QString &tabela, const QString &coluna, const QString &definicao, QString *erro)
{
    // Se a leitura das colunas falhar, o ALTER diz o porquê
    QHash<QString, QList<Desenho::Coluna>> colunas;
    // The name comparison is case-sensitive. A table absent from the result gives an empty list,
    // so the code goes on to the ALTER.
    if (Desenho::lerColunas(db, {tabela}, &colunas))
        for (const Desenho::Coluna &c : colunas.value(tabela))
            if (c.nome == coluna)
                return true;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabela, coluna, definicao))) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

// Writes a full copy of the database to the db-backup folder beside the one that holds the
// database, naming it with v. Call it outside a transaction, since SQLite refuses VACUUM inside
// one. On false no upgrade should follow; *erro carries the text for the user.
bool copiaAntesDaAtualizacao(QSqlDatabase &db, const QString &caminhoBanco, int v, QString *erro)
{
    // For /dados/banco/x.db the folder is /dados/db-backup: one level up from the file's folder,
    // with the ".." resolved by cleanPath.
    const QString pasta = QDir::cleanPath(QFileInfo(caminhoBanco).absolutePath() + QStringLiteral("/../db-backup"));
    // A pasta das cópias como atalho para outro lugar levaria a cópia (com os dados de todos) para lá
    if (PastaSegura::passaPorAtalho(pasta)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: ")
                    + PastaSegura::recusaDeAtalho(pasta);
        return false;
    }
    // Folder problems are caught here so that the message can name the folder and the likely
    // owner, instead of a bare SQLite error later.
    if (!PastaSegura::criar(pasta) || !QFileInfo(pasta).isWritable()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: a pasta \n")
                    + QDir::toNativeSeparators(pasta)
                    + QStringLiteral("\nnão existe ou não é gravável para este usuário (se ela foi criada por um programa "
                                     "aberto com sudo, o dono é o root).");
        return false;
    }
    // Com os milissegundos, duas atualizações no mesmo segundo não disputam o mesmo nome
    const QString copia = QDir::cleanPath(pasta + QStringLiteral("/antes-da-atualizacao-v%1-%2.db")
                                                      .arg(v)
                                                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss-zzz"))));
    // A cópia nasce com outro nome e só o ganha depois de perder o token e a chave dos dados
    const QString temporaria = copia + QStringLiteral(".tmp");
    // Clears a leftover of the same name; if there is none, the failed removal does not matter.
    QFile::remove(temporaria);
    QString literal = temporaria;
    // The path goes inside a quoted SQL text, so an apostrophe is doubled: d'agua becomes d''agua.
    // The file calls keep using temporaria, with the real name.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Used from here on for failures, because a temporary file may now exist. Removing it keeps a
    // copy that still holds the token and the key from staying on disk.
    auto falhar = [&](const QString &motivo) {
        QFile::remove(temporaria);
        if (erro)
            *erro = QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: ") + motivo;
        return false;
    };
    // O arquivo da cópia nasce aqui, só do dono e nunca um atalho; o VACUUM INTO grava nele
    QString motivoArquivo;
    if (!PastaSegura::criarVazio(temporaria, &motivoArquivo))
        return falhar(motivoArquivo);
    QSqlQuery q(db);
    // VACUUM INTO accepts an existing target only if it is empty, which is why the file was just
    // created with no content.
    if (!q.exec(QStringLiteral("VACUUM INTO '%1'").arg(literal)))
        return falhar(ErroDoBanco::texto(q.lastError()));
    QString motivo;
    // Must stay before the rename: a file with the final name has then already been through
    // limparCopia.
    if (!Segredos::limparCopia(temporaria, &motivo))
        return falhar(motivo);
    // QFile::rename does not overwrite, so an existing file with the final name makes this fail
    // and stays untouched.
    if (!QFile::rename(temporaria, copia))
        return falhar(QStringLiteral("não foi possível gravar ") + QDir::toNativeSeparators(copia) + QStringLiteral("."));
    return true;
}

// Applies the pending steps in list order; v is the version the database has now. From 17 it runs
// 18 and 19, and with nothing pending it returns true without opening a transaction. Each step
// commits by itself: if 8 fails when starting from 5, steps 6 and 7 stay, user_version is 7 and
// the next run resumes at 8.
bool aplicarMigracoes(QSqlDatabase &db, int v, QString *erro)
{
    for (const Migracao &m : migracoes()) {
        if (m.versao <= v)
            continue;
        // The description and the detail are filled in by a single arg call, so a percent sign
        // followed by a digit in one of them is not taken for a placeholder.
        auto falhar = [&](const QString &detalhe) {
            if (erro)
                *erro = QStringLiteral("Falha ao atualizar o banco para a versão %1 (%2): %3\n\n"
                                       "Nada foi alterado. Uma cópia do banco foi guardada em db-backup.")
                            .arg(m.versao)
                            .arg(m.descricao, detalhe);
            return false;
        };
        QSqlQuery q(db);
        // Sem a trava de escrita nenhum passo roda: nunca fora da sua transação.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return falhar(ErroDoBanco::texto(q.lastError()));
        QString erroPasso;
        // The step runs inside the transaction opened above, so it must not issue BEGIN, COMMIT or
        // ROLLBACK itself.
        bool ok = m.passo(db, &erroPasso);
        // user_version lives in the database file and obeys the transaction, so the step and its
        // number are saved or undone together.
        if (ok)
            ok = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(m.versao));
        // A COMMIT can fail and leave the transaction open, so this case also goes through the
        // ROLLBACK below.
        if (ok && !q.exec(QStringLiteral("COMMIT"))) {
            erroPasso = ErroDoBanco::texto(q.lastError());
            ok = false;
        }
        if (ok) {
            qInfo().noquote() << "[DbLocal] banco atualizado para a versão" << m.versao << "-" << m.descricao;
            v = m.versao;
        } else {
            // The error text was stored in erroPasso beforehand, so this command cannot replace
            // the cause being reported.
            q.exec(QStringLiteral("ROLLBACK"));
            return falhar(erroPasso);
        }
    }
    return true;
}

/*
 * Keeps an audit trail through SQLite triggers and turns it into readable history, a recycle bin
 * and restoration. At opening, preparar resets the single atividade_sessao row and builds one set
 * of triggers per audited table; the triggers and registrar take login and computer from that row,
 * so a session has to be started before changes can be attributed to anybody. A delete on a
 * restorable table also stores the old row and its dependents as JSON in dados. consultar reads
 * the trail back for display, and restaurar reinserts that JSON in one transaction while a Pausa
 * silences the triggers.
 */
#include "usuarios/Atividades.h"

#include "banco/Desenho.h"
#include "banco/ErroDoBanco.h"
#include "banco/Gatilhos.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "usuarios/Usuarios.h"

#include "comum/json/OndrelJson.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

namespace {

// Order matters in consultar, which tries these names from first to last. preparar uses the list
// only as a set and takes the first match in the table's own column order.
const QStringList &nomesDeRotulo()
{
    static const QStringList nomes = {QStringLiteral("nome"), QStringLiteral("descricao"), QStringLiteral("nome_arquivo"),
                                      QStringLiteral("login"), QStringLiteral("identificacao")};
    return nomes;
}

// Linhas de outras tabelas que só existem junto do registro principal: a exclusão as guarda em
// dados (sob "_" + tabela) e a restauração as devolve, para a pessoa, o imóvel ou o prédio
// voltarem inteiros. Os proprietários do imóvel ficam sob "_proprietarios".
struct Dependente
{
    // Also names the key in the saved JSON: "pessoa_papeis" is stored under "_pessoa_papeis".
    // preparar writes that key and restaurar looks it up, so both sides must keep deriving it the
    // same way.
    const char *tabela;
    // Column of the dependent table that holds the main record's id.
    const char *ligacao;
};

// Shared by the delete trigger and by restaurar, so a table added here is both saved and brought
// back. Rows are reinserted in the order given here; a table without dependents yields an empty
// list.
QList<Dependente> dependentesDe(const QString &tabela)
{
    if (tabela == QLatin1String("pessoas"))
        return {{"pessoas_pagamento", "id_pessoa"}, {"pessoa_papeis", "id_pessoa"}, {"pessoa_foto", "id_pessoa"}};
    if (tabela == QLatin1String("imoveis"))
        return {{"lote_dados", "id_imovel"}};
    if (tabela == QLatin1String("grupos"))
        return {{"condominio_config", "id_grupo"}, {"loteamento_planta", "id_grupo"}};
    return {};
}

// O módulo que precisa do nível "Alterar" para trazer de volta cada tipo de registro
QString moduloDaTabela(const QString &tabela)
{
    // A restorable table needs an entry here, otherwise restaurar would ask for permission on an
    // empty module name. "usuarios" has none because restaurar sends it to the administrator check
    // instead.
    static const QHash<QString, QString> mapa = {
        {QStringLiteral("pessoas"), QStringLiteral("pessoas")},
        {QStringLiteral("imoveis"), QStringLiteral("imoveis")},
        {QStringLiteral("grupos"), QStringLiteral("imoveis")},
        {QStringLiteral("lancamentos"), QStringLiteral("lancamentos")},
        {QStringLiteral("cotas"), QStringLiteral("cotas")},
        {QStringLiteral("condominio_despesas"), QStringLiteral("despesas")},
        {QStringLiteral("documento_modelos"), QStringLiteral("documentos")},
        {QStringLiteral("contas_recebimento"), QStringLiteral("cobrancas")},
    };
    return mapa.value(tabela);
}

struct Coluna
{
    QString nome;
    QString tipo; // em maiúsculas
};

QList<Coluna> colunasDe(QSqlDatabase &db, const QString &tabela)
{
    QList<Coluna> cols;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela)))
        return cols;
    while (q.next())
        cols << Coluna{q.value(1).toString(), q.value(2).toString().toUpper()};
    return cols;
}

// Must keep the same format as SQLite's datetime('now', 'localtime') used in the triggers:
// consultar sorts em as text, and mixed formats would break the chronological order.
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Columns missing from the map fall back to their own name with underscores turned into spaces, so
// "id_pessoa" shows as "id pessoa".
QString rotuloDaColuna(const QString &coluna)
{
    static const QHash<QString, QString> rotulos = {
        {QStringLiteral("email"), QStringLiteral("e-mail")},
        {QStringLiteral("cpf_cnpj"), QStringLiteral("CPF/CNPJ")},
        {QStringLiteral("uf"), QStringLiteral("UF")},
        {QStringLiteral("cep"), QStringLiteral("CEP")},
        {QStringLiteral("nr"), QStringLiteral("número")},
        {QStringLiteral("rg_ie"), QStringLiteral("RG")},
        {QStringLiteral("valor_aluguel"), QStringLiteral("valor do aluguel")},
        {QStringLiteral("obs"), QStringLiteral("observações")},
        {QStringLiteral("senha_hash"), QStringLiteral("senha")},
        {QStringLiteral("pix_chave"), QStringLiteral("chave PIX")},
        {QStringLiteral("pix_tipo"), QStringLiteral("tipo da chave PIX")},
    };
    const auto it = rotulos.constFind(coluna);
    if (it != rotulos.constEnd())
        return *it;
    QString t = coluna;
    return t.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Um valor guardado como lista JSON: às vezes vem como texto com a lista dentro
QJsonArray comoLista(const QJsonValue &v)
{
    // toString() gives an empty string when the value is not text, so parsing yields an empty
    // array and the real array is tried next. A missing key ends as an empty list, and the restore
    // loops then do nothing.
    QJsonArray lista = QJsonDocument::fromJson(v.toString().toUtf8()).array();
    if (lista.isEmpty())
        lista = v.toArray();
    return lista;
}

// Converts a saved JSON value back into something to bind. Null and missing values become a typed
// null, so the column receives NULL and not an empty string.
QVariant valorSql(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant(QMetaType::fromType<QString>());
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has a single number type, so integers are told apart by a round trip: 3.0 becomes 3
        // and equals the original, so it is bound as an integer; 2.5 becomes 2, differs, and stays
        // a double.
        const qint64 i = static_cast<qint64>(d);
        if (static_cast<double>(i) == d)
            return i;
        return d;
    }
    case QJsonValue::String:
        return v.toString();
    default:
        return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
}

// Runs one statement and, on failure, fills erro with the prefixed database message. erro may be
// null.
bool rodar(QSqlQuery &q, const QString &sql, QString *erro)
{
    if (q.exec(sql))
        return true;
    if (erro)
        *erro = QStringLiteral("atividades: ") + ErroDoBanco::texto(q.lastError());
    return false;
}

} // namespace

// Drives the triggers built in preparar and the names shown by consultar. A table left out of this
// list gets no trigger, and its rows in the history show the raw table name.
const QList<QPair<QString, QString>> &Atividades::tabelasAuditadas()
{
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("pessoas"), QStringLiteral("Pessoa")},
        {QStringLiteral("imoveis"), QStringLiteral("Imóvel")},
        {QStringLiteral("grupos"), QStringLiteral("Prédio/condomínio")},
        {QStringLiteral("contratos"), QStringLiteral("Contrato")},
        {QStringLiteral("contrato_encargos"), QStringLiteral("Cobrança mensal do contrato")},
        {QStringLiteral("chamados"), QStringLiteral("Chamado")},
        {QStringLiteral("vendas"), QStringLiteral("Venda")},
        {QStringLiteral("lancamentos"), QStringLiteral("Lançamento")},
        {QStringLiteral("cotas"), QStringLiteral("Cota")},
        {QStringLiteral("condominio_despesas"), QStringLiteral("Despesa do condomínio")},
        {QStringLiteral("anuncios"), QStringLiteral("Anúncio")},
        {QStringLiteral("vistorias"), QStringLiteral("Vistoria")},
        {QStringLiteral("documentos_emitidos"), QStringLiteral("Documento")},
        {QStringLiteral("repasses"), QStringLiteral("Repasse")},
        {QStringLiteral("contas_recebimento"), QStringLiteral("Conta de recebimento")},
        {QStringLiteral("usuarios"), QStringLiteral("Usuário")},
        {QStringLiteral("meu_cadastro"), QStringLiteral("Cadastro da imobiliária")},
        {QStringLiteral("documento_modelos"), QStringLiteral("Modelo de documento")},
    };
    return lista;
}

// Each name here must also be in tabelasAuditadas, since only the delete trigger of an audited
// table writes the snapshot that restaurar needs.
const QStringList &Atividades::tabelasRestauraveis()
{
    static const QStringList lista = {
        QStringLiteral("pessoas"),     QStringLiteral("imoveis"),           QStringLiteral("grupos"),
        QStringLiteral("lancamentos"), QStringLiteral("cotas"),             QStringLiteral("condominio_despesas"),
        QStringLiteral("documento_modelos"), QStringLiteral("contas_recebimento"), QStringLiteral("usuarios")};
    return lista;
}

bool Atividades::colunaIgnorada(const QString &tabela, const QString &coluna)
{
    // The rule is reversed for this table: only the columns SyncLocal lists count as a change, and
    // the rest are ignored.
    if (tabela == QLatin1String("meu_cadastro"))
        return !SyncLocal::colunasDoMeuCadastro().contains(coluna);
    // Decides by name pattern. Only the tracking of updates depends on it; the snapshot taken on
    // delete still includes these columns.
    return coluna.endsWith(QLatin1String("_em")) || coluna.endsWith(QLatin1String("_json"))
           || coluna.startsWith(QLatin1String("token")) || coluna.startsWith(QLatin1String("backup_"))
           || coluna.startsWith(QLatin1String("ultimo_")) || coluna.startsWith(QLatin1String("ultima_"))
           || coluna == QLatin1String("id_sistema");
}

bool Atividades::preparar(QSqlDatabase &db, QString *erro)
{
    // A tabela vem da passada do esquema; aqui ela só volta a "ninguém entrou"
    QSqlQuery q(db);
    // The insert guarantees that row 1 exists, and the update then clears whatever an earlier run
    // left there. Without the row, the triggers' condition would be NULL and they would never
    // fire.
    if (!rodar(q, QStringLiteral("INSERT OR IGNORE INTO atividade_sessao (id) VALUES (1)"), erro)
        || !rodar(q, QStringLiteral("UPDATE atividade_sessao SET ativo = 0, login = '' WHERE id = 1"), erro))
        return false;

    // Evaluated each time a trigger is about to fire, so iniciarSessao, encerrarSessao and Pausa
    // switch the audit on and off by changing one value, without touching the triggers.
    const QString condicao = QStringLiteral("(SELECT ativo FROM atividade_sessao WHERE id = 1) = 1");
    // Common start of the three trigger bodies. Each trigger appends the remaining values in the
    // order of this column list: acao, tabela, registro, rotulo, colunas, dados.
    const QString inicio =
        QStringLiteral("INSERT INTO atividades (id, em, login, computador, acao, tabela, registro, rotulo, colunas, dados) "
                       "VALUES (lower(hex(randomblob(16))), datetime('now', 'localtime'), ")
        + QStringLiteral("(SELECT login FROM atividade_sessao WHERE id = 1), (SELECT computador FROM atividade_sessao WHERE id = 1)")
        + QStringLiteral(", ");
    const QStringList &restauraveis = tabelasRestauraveis();
    Gatilhos::Lista gatilhos;

    // As colunas das tabelas auditadas e das que vão junto, lidas direto do SQLite (sem elas os
    // gatilhos sairiam todos: a falha para a abertura)
    QStringList nomes;
    for (const auto &auditada : tabelasAuditadas()) {
        nomes << auditada.first;
        for (const Dependente &d : dependentesDe(auditada.first))
            nomes << QLatin1String(d.tabela);
    }
    QHash<QString, QList<Desenho::Coluna>> colunas;
    QString detalhe;
    if (!Desenho::lerColunas(db, nomes, &colunas, &detalhe)) {
        if (erro)
            *erro = QStringLiteral("atividades: ") + detalhe;
        return false;
    }
    // Adapts the columns already read to the local type, with the type in capitals so that the
    // BLOB test works however the table was declared. An unread table gives an empty list.
    const auto colunasLidas = [&colunas](const QString &tabela) {
        QList<Coluna> cols;
        for (const Desenho::Coluna &c : colunas.value(tabela))
            cols << Coluna{c.nome, c.tipo.toUpper()};
        return cols;
    };

    for (const auto &auditada : tabelasAuditadas()) {
        const QString &t = auditada.first;
        QString rotulo;
        QStringList dados;
        QStringList mudancas;
        bool temId = false;
        for (const Coluna &c : colunasLidas(t)) {
            if (c.nome == QLatin1String("id"))
                temId = true;
            // Keeps the first matching column, in table order, as the label copied into the
            // history.
            if (rotulo.isEmpty() && nomesDeRotulo().contains(c.nome))
                rotulo = c.nome;
            // json_object raises an error on BLOB values, and an error inside a trigger would make
            // the user's delete fail. BLOB columns are therefore kept out of the snapshot and out
            // of the change tracking.
            const bool blob = c.tipo.contains(QLatin1String("BLOB"));
            if (!blob)
                dados << QStringLiteral("'%1', OLD.%1").arg(c.nome);
            // IS NOT compares nulls as ordinary values, so going from NULL to a value counts as a
            // change; with <> the result would be NULL and the change would be missed. Each
            // changed column contributes its name and a comma.
            if (c.nome != QLatin1String("id") && !blob && !colunaIgnorada(t, c.nome))
                mudancas << QStringLiteral("CASE WHEN OLD.%1 IS NOT NEW.%1 THEN '%1,' ELSE '' END").arg(c.nome);
        }
        // The triggers refer to NEW.id and OLD.id, so a table without that column, or one with no
        // columns read, gets none.
        if (!temId)
            continue;

        // COALESCE turns a null label into empty text, which consultar then treats as having no
        // label.
        const QString rotuloNovo = rotulo.isEmpty() ? QStringLiteral("''") : QStringLiteral("COALESCE(NEW.%1, '')").arg(rotulo);
        const QString rotuloVelho = rotulo.isEmpty() ? QStringLiteral("''") : QStringLiteral("COALESCE(OLD.%1, '')").arg(rotulo);

        // Empty text marks a deletion with nothing to restore: lixeira filters these rows out and
        // consultar never flags them as restorable.
        QString textoDados = QStringLiteral("''");
        if (restauraveis.contains(t)) {
            if (t == QLatin1String("imoveis"))
                dados << QStringLiteral("'_proprietarios', (SELECT json_group_array(json_object('id_pessoa', id_pessoa, "
                                        "'percentual', percentual)) FROM imovel_proprietarios WHERE id_imovel = OLD.id)");
            // Each dependent table becomes one more key holding a list of its rows. The subselects
            // run when the trigger fires, after the main row is gone, so they contain only the
            // dependent rows still present at that moment.
            for (const Dependente &d : dependentesDe(t)) {
                const QString dep = QLatin1String(d.tabela);
                QStringList campos;
                for (const Coluna &c : colunasLidas(dep))
                    if (!c.tipo.contains(QLatin1String("BLOB")))
                        campos << QStringLiteral("'%1', %1").arg(c.nome);
                if (campos.isEmpty())
                    continue;
                dados << QStringLiteral("'_%1', (SELECT json_group_array(json_object(%2)) FROM %1 WHERE %3 = OLD.id)")
                             .arg(dep, campos.join(QStringLiteral(", ")), QLatin1String(d.ligacao));
            }
            textoDados = QStringLiteral("json_object(") + dados.join(QStringLiteral(", ")) + QStringLiteral(")");
        }

        gatilhos.append({QStringLiteral("atividade_%1_i").arg(t),
                         QStringLiteral("CREATE TRIGGER atividade_%1_i AFTER INSERT ON %1 WHEN %2 BEGIN %3'incluiu', '%1', "
                                        "NEW.id, %4, '', ''); END")
                             .arg(t, condicao, inicio, rotuloNovo)});
        // Uses OLD because the row no longer exists. The label is copied here, so the history can
        // still name the record after it is deleted.
        gatilhos.append({QStringLiteral("atividade_%1_d").arg(t),
                         QStringLiteral("CREATE TRIGGER atividade_%1_d AFTER DELETE ON %1 WHEN %2 BEGIN %3'excluiu', '%1', "
                                        "OLD.id, %4, '', %5); END")
                             .arg(t, condicao, inicio, rotuloVelho, textoDados)});
        if (!mudancas.isEmpty()) {
            // Joins the pieces and drops the final comma: if email and cep changed, 'email,cep,'
            // becomes 'email,cep'. With no tracked change the result is empty, and the trigger's
            // <> '' condition keeps the update out of the history.
            const QString x = QStringLiteral("rtrim(") + mudancas.join(QStringLiteral(" || ")) + QStringLiteral(", ',')");
            gatilhos.append({QStringLiteral("atividade_%1_u").arg(t),
                             QStringLiteral("CREATE TRIGGER atividade_%1_u AFTER UPDATE ON %1 WHEN %2 AND %3 <> '' BEGIN "
                                            "%4'alterou', '%1', NEW.id, %5, %3, ''); END")
                                 .arg(t, condicao, x, inicio, rotuloNovo)});
        }
    }
    // The "atividade_" prefix must match the names given to the triggers above, as it identifies
    // this group to Gatilhos.
    if (!Gatilhos::sincronizar(db, {QStringLiteral("atividade_")}, gatilhos, &detalhe)) {
        if (erro)
            *erro = QStringLiteral("atividades: ") + detalhe;
        return false;
    }
    return true;
}

// The session row is updated before registrarAcao because registrar copies login and computer from
// it; in the opposite order the entry would be lost or carry the previous login.
void Atividades::iniciarSessao(const QString &login, const QString &computador)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE atividade_sessao SET login = ?, computador = ?, ativo = 1 WHERE id = 1"));
    q.addBindValue(login);
    q.addBindValue(computador);
    // Sem a sessão gravada, as mudanças desta sessão ficam no histórico sem quem as fez
    if (!q.exec())
        qWarning().noquote() << "[Atividades] começar a sessão:" << ErroDoBanco::texto(q.lastError());
    registrarAcao(QStringLiteral("entrou"));
}

void Atividades::encerrarSessao()
{
    // Recorded before the session is switched off. The login itself stays in the row until
    // preparar clears it, so only the triggers go quiet here.
    registrarAcao(QStringLiteral("saiu"));
    QSqlQuery q;
    q.exec(QStringLiteral("UPDATE atividade_sessao SET ativo = 0 WHERE id = 1"));
}

namespace {
// O estado do registro, para a pausa devolver exatamente o que achou; -1 quando não leu
int estadoDoRegistro()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT ativo FROM atividade_sessao WHERE id = 1")) && q.next())
        return q.value(0).toInt();
    return -1;
}

bool gravarEstado(int ativo)
{
    QSqlQuery q;
    // With no login the row is left alone, so the triggers cannot be switched on while nobody is
    // in. The statement still succeeds in that case, with zero rows changed.
    q.prepare(QStringLiteral("UPDATE atividade_sessao SET ativo = ? WHERE id = 1 AND login <> ''"));
    q.addBindValue(ativo);
    return q.exec();
}
} // namespace

Atividades::Pausa::Pausa()
    : m_anterior(estadoDoRegistro())
{
    // Only a pause that found the audit on turns it off and later back on. In nested pauses the
    // inner one reads 0 and does nothing, so the audit stays silent until the outer one ends.
    if (m_anterior == 1)
        gravarEstado(0);
}

Atividades::Pausa::~Pausa()
{
    // Dentro de uma transação desfeita a pausa já voltou sozinha; gravar o mesmo valor não faz mal
    if (m_anterior == 1)
        gravarEstado(1);
}

void Atividades::registrarAcao(const QString &acao) { registrar(acao, QString(), 0, QString()); }

// Inserts from a SELECT on the session row, so with an empty login no row is selected and nothing
// is written, without an error. The test is on login and not on ativo, so a Pausa does not stop
// entries made through here.
void Atividades::registrar(const QString &acao, const QString &tabela, qint64 registro, const QString &rotulo)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO atividades (id, em, login, computador, acao, tabela, registro, rotulo) "
                             "SELECT lower(hex(randomblob(16))), ?, login, computador, ?, ?, ?, ? FROM atividade_sessao "
                             "WHERE id = 1 AND login <> ''"));
    q.addBindValue(agora());
    q.addBindValue(acao);
    q.addBindValue(tabela);
    q.addBindValue(registro);
    q.addBindValue(rotulo);
    // O histórico não segura o que o usuário fez: a falha fica no registro do programa
    if (!q.exec())
        qWarning().noquote() << "[Atividades] registrar" << acao << ":" << ErroDoBanco::texto(q.lastError());
}

// Inserts with VALUES instead of reading the session row, which is what lets the entry exist when
// nobody is logged in. The account whose password changed is stored both as login and as label.
void Atividades::registrarSenhaRedefinida(const QString &login, const QString &tabela, qint64 registro)
{
    // Quem estava no tarvelo quando a senha foi redefinida (o bloqueio de outro usuário, ou ninguém na tela de
    // entrada): o histórico diz as duas contas, a redefinida e a de quem estava
    QString computador, quemEstava;
    QSqlQuery s;
    if (s.exec(QStringLiteral("SELECT computador, login FROM atividade_sessao WHERE id = 1 AND login <> ''")) && s.next()) {
        computador = s.value(0).toString();
        quemEstava = s.value(1).toString();
    }
    // Nobody logged in means no session row was read, so the machine's own name is used.
    if (computador.isEmpty())
        computador = QSysInfo::machineHostName();
    // The key is written even when its value is empty: consultar reads an empty value as nobody
    // logged in, and a missing key as unknown.
    const QString dados = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("quem_estava"), quemEstava}}).toJson(QJsonDocument::Compact));
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO atividades (id, em, login, computador, acao, tabela, registro, rotulo, colunas, dados) "
                             "VALUES (lower(hex(randomblob(16))), ?, ?, ?, 'redefiniu', ?, ?, ?, 'senha_hash', ?)"));
    q.addBindValue(agora());
    q.addBindValue(login);
    q.addBindValue(computador);
    q.addBindValue(tabela);
    q.addBindValue(registro);
    q.addBindValue(login);
    q.addBindValue(dados);
    if (!q.exec())
        qWarning().noquote() << "[Atividades] registrar a senha redefinida de" << login << ":" << ErroDoBanco::texto(q.lastError());
}

// The table name goes into the SQL text because names cannot be bound; both callers first check it
// against tabelasRestauraveis. A failed query returns false, the same as a missing record.
bool Atividades::registroExiste(const QString &tabela, qint64 id)
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT 1 FROM %1 WHERE id = %2").arg(tabela).arg(id)) && q.next();
}

// filtro is SQL text written by the callers below, with user values passed separately in valores,
// in the order of its question marks. limite applies to the rows read, before the filters in the
// loop: with a limit of 50 and 3 rows skipped, 47 are returned. A failed query returns an empty
// list.
QList<Atividades::Atividade> Atividades::consultar(const QString &filtro, const QVariantList &valores, int limite,
                                                   bool soRestauraveis)
{
    QHash<QString, QString> rotulos;
    for (const auto &t : tabelasAuditadas())
        rotulos.insert(t.first, t.second);
    const QStringList &restauraveis = tabelasRestauraveis();

    QList<Atividade> lista;
    QSqlQuery q;
    // em has a resolution of one second, so rowid decides the order of entries written within the
    // same second. The snapshot itself is not fetched, only whether there is one, except for
    // 'redefiniu', whose dados is needed for the description.
    q.prepare(QStringLiteral("SELECT em, login, computador, acao, tabela, registro, colunas, rotulo, id, dados <> '', "
                             "CASE WHEN acao = 'redefiniu' THEN dados ELSE '' END FROM atividades WHERE ")
              + filtro + QStringLiteral(" ORDER BY em DESC, rowid DESC LIMIT ?"));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    q.addBindValue(limite);
    if (!q.exec())
        return lista;
    while (q.next()) {
        Atividade a;
        a.em = q.value(0).toString();
        a.login = q.value(1).toString();
        a.computador = q.value(2).toString();
        a.acao = q.value(3).toString();
        a.tabela = q.value(4).toString();
        a.registro = q.value(5).toLongLong();
        a.colunas = q.value(6).toString();
        const QString rotuloGuardado = q.value(7).toString();
        a.id = q.value(8).toString();
        const bool temDados = q.value(9).toBool();

        // The lookup in the table comes last so that it runs only for deletions that have a
        // snapshot. A record that is already back is no longer restorable.
        a.restauravel = a.acao == QLatin1String("excluiu") && temDados && restauraveis.contains(a.tabela)
                        && !registroExiste(a.tabela, a.registro);
        if (soRestauraveis && !a.restauravel)
            continue;

        // Applies today's ignore rule to the stored names as well: "email,visto_em" is shown as
        // "email". When no column remains, the whole entry is skipped.
        if (a.acao == QLatin1String("alterou") && !a.colunas.isEmpty()) {
            QStringList restam;
            for (const QString &c : a.colunas.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!colunaIgnorada(a.tabela, c))
                    restam << c;
            if (restam.isEmpty())
                continue;
            a.colunas = restam.join(QLatin1Char(','));
        }

        if (a.acao == QLatin1String("entrou")) {
            a.descricao = QStringLiteral("entrou no tarvelo");
        } else if (a.acao == QLatin1String("saiu")) {
            a.descricao = QStringLiteral("saiu do tarvelo");
        } else if (a.acao == QLatin1String("redefiniu")) {
            a.descricao = QStringLiteral("redefiniu a senha de \"%1\" com um código enviado por e-mail").arg(rotuloGuardado);
            // As redefinições gravadas antes de anotar quem estava no tarvelo não dizem nada a mais
            const QJsonObject extra = QJsonDocument::fromJson(q.value(10).toString().toUtf8()).object();
            if (extra.contains(QLatin1String("quem_estava"))) {
                const QString quem = extra.value(QLatin1String("quem_estava")).toString();
                a.descricao += quem.isEmpty()
                                   ? QStringLiteral(" (quem estava no tarvelo: ninguém, foi na tela de entrada)")
                                   : QStringLiteral(" (quem estava no tarvelo: \"%1\")").arg(quem);
            }
        } else if (!rotulos.contains(a.tabela)) {
            a.descricao = a.acao + QLatin1Char(' ') + a.tabela;
        } else {
            QString rotulo = rotuloGuardado.trimmed();
            // Without a stored label, the current record is consulted. A column the table lacks
            // makes the query fail and the loop moves to the next name; the first one that returns
            // a row ends the search, even if its value is empty. A deleted record returns no row
            // and ends up shown by number.
            if (rotulo.isEmpty()) {
                for (const QString &col : nomesDeRotulo()) {
                    QSqlQuery r;
                    if (r.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = %3").arg(col, a.tabela).arg(a.registro)) && r.next()) {
                        rotulo = r.value(0).toString().trimmed();
                        break;
                    }
                }
            }
            // Builds texts such as: alterou Imóvel "Casa 3" (CEP, valor do aluguel). Without a
            // label it becomes: alterou Imóvel nº 12 (CEP, valor do aluguel).
            a.descricao = a.acao + QLatin1Char(' ') + rotulos.value(a.tabela);
            if (!rotulo.isEmpty())
                a.descricao += QStringLiteral(" \"%1\"").arg(rotulo);
            else
                a.descricao += QStringLiteral(" nº %1").arg(a.registro);
            if (!a.colunas.isEmpty()) {
                QStringList nomes;
                for (const QString &c : a.colunas.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    nomes << rotuloDaColuna(c);
                a.descricao += QStringLiteral(" (") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
        }
        lista << a;
    }
    return lista;
}

QList<Atividades::Atividade> Atividades::doUsuario(const QString &login, int limite)
{
    // NOCASE makes the login match whatever the case of its ASCII letters.
    return consultar(QStringLiteral("login = ? COLLATE NOCASE"), {login}, limite, false);
}

QList<Atividades::Atividade> Atividades::lixeira(int limite)
{
    // The SQL filter already demands a deletion with a snapshot; passing true also drops records
    // that are back and tables that cannot be restored.
    return consultar(QStringLiteral("acao = 'excluiu' AND dados <> ''"), {}, limite, true);
}

bool Atividades::restaurar(const QString &id, QString *mensagem)
{
    // Sets the message, if one was requested, and returns false, so that each refusal fits in one
    // return.
    auto falha = [mensagem](const QString &texto) {
        if (mensagem)
            *mensagem = texto;
        return false;
    };
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tabela, registro, dados, rotulo FROM atividades WHERE id = ? AND acao = 'excluiu'"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return falha(QStringLiteral("Não achei esse registro na lixeira."));
    const QString tabela = q.value(0).toString();
    const qint64 registro = q.value(1).toLongLong();
    // Text that is not a valid JSON object gives an empty object, which is refused just below.
    const QJsonObject dados = QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object();
    const QString rotulo = q.value(3).toString();

    if (!tabelasRestauraveis().contains(tabela) || dados.isEmpty())
        return falha(QStringLiteral("Este tipo de registro ainda não pode ser restaurado."));
    if (registroExiste(tabela, registro))
        return falha(QStringLiteral("Esse registro já está de volta."));

    // Restaurar é incluir de novo: pede o nível de alterar no módulo (usuários, só o administrador)
    QString recusa;
    const bool permitido = tabela == QLatin1String("usuarios")
                               ? Usuarios::exigirAdministrador(&recusa)
                               : Usuarios::exigirNivel(moduloDaTabela(tabela), 2, &recusa);
    if (!permitido)
        return falha(recusa);

    QSqlDatabase db = QSqlDatabase::database();
    // Saved keys are checked against the columns the table has now. Columns that no longer exist
    // are dropped, as are the "_" keys of dependents, which are handled later; columns missing
    // from the snapshot take their defaults. The saved id is reinserted too, so the record returns
    // under its old number.
    QSet<QString> nomesDaTabela;
    for (const Coluna &c : colunasDe(db, tabela))
        nomesDaTabela.insert(c.nome);
    QStringList colunas, marcas;
    QVariantList valores;
    for (auto it = dados.begin(); it != dados.end(); ++it) {
        if (!nomesDaTabela.contains(it.key()))
            continue;
        // The three lists grow together, so the nth mark always receives the value of the nth
        // column.
        colunas << it.key();
        marcas << QStringLiteral("?");
        valores << valorSql(it.value());
    }

    // SQLite names the broken constraint in its message, so the word UNIQUE is enough to recognize
    // a clash with an existing record.
    auto traduzirErro = [](const QString &texto) {
        if (texto.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
            return QStringLiteral("Já existe outro registro igual (o mesmo login, o mesmo lançamento...): não dá para "
                                  "restaurar este.");
        return QStringLiteral("Não consegui restaurar: ") + texto;
    };

    QString erroSql;
    {
        // The block sets the lifetimes: pausa is destroyed before tr, and both are gone before the
        // final registrar. While it lasts the triggers are silent, so the restoration appears as
        // one 'restaurou' entry and not as a series of 'incluiu'.
        Transacao tr(db);
        Pausa pausa;
        auto inserir = [&erroSql](const QString &sql, const QVariantList &vals) {
            QSqlQuery ins;
            if (!ins.prepare(sql)) {
                erroSql = ErroDoBanco::texto(ins.lastError());
                return false;
            }
            for (const QVariant &v : vals)
                ins.addBindValue(v);
            if (!ins.exec()) {
                erroSql = ErroDoBanco::texto(ins.lastError());
                return false;
            }
            return true;
        };

        // From here on ok carries the first failure forward: later steps are skipped, and erroSql
        // keeps the message for the end.
        bool ok = tr.ok();
        if (!ok)
            erroSql = tr.erro();
        if (ok)
            ok = inserir(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(tabela, colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                         valores);
        if (ok && tabela == QLatin1String("imoveis")) {
            for (const QJsonValue &v : comoLista(dados.value(QStringLiteral("_proprietarios")))) {
                const QJsonObject dono = v.toObject();
                // Sem o número de uma pessoa (ausente, texto, com casas, zero ou negativo) não há dono para voltar
                const std::optional<qint64> pessoa = OndrelJson::inteiro(dono.value(QStringLiteral("id_pessoa")));
                if (!pessoa || *pessoa <= 0)
                    continue;
                // A missing percentage counts as full ownership: {"id_pessoa": 7} returns as 100,
                // and {"id_pessoa": 7, "percentual": 40} as 40.
                const QJsonValue pct = dono.value(QStringLiteral("percentual"));
                // OR IGNORE skips an owner that would duplicate an existing row, while errors it
                // does not cover still stop the restoration.
                ok = inserir(QStringLiteral("INSERT OR IGNORE INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) "
                                            "VALUES (?, ?, ?)"),
                             {registro, *pessoa, pct.isUndefined() ? 100.0 : pct.toDouble()});
                if (!ok)
                    break;
            }
        }
        for (const Dependente &d : dependentesDe(tabela)) {
            if (!ok)
                break;
            const QString dep = QLatin1String(d.tabela);
            QSet<QString> nomesDep;
            for (const Coluna &c : colunasDe(db, dep))
                nomesDep.insert(c.nome);
            for (const QJsonValue &v : comoLista(dados.value(QLatin1Char('_') + dep))) {
                const QJsonObject linha = v.toObject();
                // The link column is filled with the restored record's id, and the saved copy of
                // it is skipped in the loop below, otherwise the column would appear twice in the
                // INSERT.
                QStringList cols{QLatin1String(d.ligacao)}, ms{QStringLiteral("?")};
                QVariantList vals{registro};
                for (auto it = linha.begin(); it != linha.end(); ++it) {
                    if (it.key() == QLatin1String(d.ligacao) || !nomesDep.contains(it.key()))
                        continue;
                    cols << it.key();
                    ms << QStringLiteral("?");
                    vals << valorSql(it.value());
                }
                ok = inserir(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                 .arg(dep, cols.join(QStringLiteral(", ")), ms.join(QStringLiteral(", "))),
                             vals);
                if (!ok)
                    break;
            }
        }
        // Committed only if every insert worked. A failed commit is handled like any other
        // failure, so the main record never comes back without its dependents because of an error
        // halfway.
        if (ok && !tr.confirmar()) {
            ok = false;
            erroSql = tr.erro();
        }
        if (!ok) {
            tr.desfazer();
            return falha(traduzirErro(erroSql));
        }
    }

    // Runs after the commit, so the history mentions a restoration only once it is in the
    // database. If writing this entry fails, the restoration still stands.
    registrar(QStringLiteral("restaurou"), tabela, registro, rotulo);
    if (mensagem)
        *mensagem = rotulo.isEmpty() ? QStringLiteral("Restaurado.") : QStringLiteral("\"%1\" está de volta.").arg(rotulo);
    return true;
}

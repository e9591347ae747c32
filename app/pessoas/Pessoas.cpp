/*
 * Reads, saves, searches, deactivates and deletes the people of the register through SQL on an
 * SQLite database. One person is spread over four tables: a main row, payment data, role keys and
 * a photo. ler gathers them into one Ficha and gravar writes that Ficha back in one transaction,
 * so a field added to one side needs its pair on the other. Role keys come from PapeisPessoa,
 * whose lists decide which rows count as hand-marked and in what order. The search methods only
 * build a condition and its values. Methods that write check the user's level before they touch
 * the database.
 */
#include "pessoas/Pessoas.h"
#include "comum/digitos/OndrelDigitos.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Linha.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "pessoas/PapeisPessoa.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace {

// Texto nulo iria ao banco como NULL; as colunas de texto guardam '' quando vazias
QString texto(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Local time, not UTC, written so that comparing the texts also compares the moments.
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Prepares, binds by position and executes, so the values must come in the order of the "?" marks.
// False covers both a refused prepare and a failed execution; the cause stays in q.lastError()
// until q is used again, so callers read it at once.
bool rodar(QSqlQuery &q, const QString &sql, const QVariantList &valores)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// As colunas de pessoas que a ficha grava, na ordem do comando
Linha::Valores valoresDaPessoa(const Pessoas::Dados &d)
{
    // For a company the four personal fields below go out as '' even when the Ficha carries text
    // in them. Turning a PF into a PJ and saving therefore clears what was stored.
    const bool pj = d.tipoPessoa == QLatin1String("PJ");
    // Empresa não tem nascimento, estado civil, profissão nem nacionalidade
    const QString nascimento = pj || d.nascimento.isEmpty() ? QString() : Fmt::dataBrParaSql(d.nascimento);
    // The ativo column is left out on purpose of the shared list: saving a Ficha doesn't change
    // whether the person is active, which goes through definirAtiva.
    return {
        {QStringLiteral("tipo_pessoa"), texto(d.tipoPessoa)},
        {QStringLiteral("nome"), texto(d.nome)},
        {QStringLiteral("cpf_cnpj"), texto(d.cpfCnpj)},
        {QStringLiteral("rg_ie"), texto(d.rgIe)},
        {QStringLiteral("nascimento"), texto(nascimento)},
        {QStringLiteral("estado_civil"), texto(pj ? QString() : d.estadoCivil)},
        {QStringLiteral("profissao"), texto(pj ? QString() : d.profissao)},
        {QStringLiteral("nacionalidade"), texto(pj ? QString() : d.nacionalidade)},
        {QStringLiteral("cep"), texto(d.cep)},
        {QStringLiteral("endereco"), texto(d.endereco)},
        {QStringLiteral("nr"), texto(d.nr)},
        {QStringLiteral("complemento"), texto(d.complemento)},
        {QStringLiteral("bairro"), texto(d.bairro)},
        {QStringLiteral("cidade"), texto(d.cidade)},
        {QStringLiteral("uf"), texto(d.uf)},
        {QStringLiteral("telefone"), texto(d.telefone)},
        {QStringLiteral("celular"), texto(d.celular)},
        {QStringLiteral("email"), texto(d.email)},
        {QStringLiteral("avisar_email"), d.avisarEmail ? 1 : 0},
        {QStringLiteral("avisar_whats"), d.avisarWhats ? 1 : 0},
        {QStringLiteral("observacoes"), texto(d.observacoes)},
    };
}

} // namespace

// Runs four queries in turn and stops at the first that fails. The result is built in a local
// Ficha and handed over only at the end, so on false neither *ficha nor *ativa has been touched.
// Each of the three pointers may be null when the caller doesn't want that answer.
bool Pessoas::ler(int id, Ficha *ficha, bool *ativa, QString *erro)
{
    const auto falhar = [erro](const QString &motivo) {
        if (erro)
            *erro = motivo;
        return false;
    };
    QSqlQuery q;
    // Has to be set before the query runs. The rows are read once, from first to last, so Qt
    // needn't keep the ones already passed.
    q.setForwardOnly(true);
    if (!rodar(q,
               QStringLiteral("SELECT tipo_pessoa, nome, cpf_cnpj, rg_ie, nascimento, estado_civil, profissao, "
                              "nacionalidade, cep, endereco, nr, complemento, bairro, cidade, uf, telefone, celular, "
                              "email, avisar_email, avisar_whats, observacoes, ativo FROM pessoas WHERE id = ?"),
               {id}))
        return falhar(ErroDoBanco::texto(q.lastError()));
    // No row means the id is gone, which is a failure here; a missing row in the payment or photo
    // table is normal and leaves the defaults.
    if (!q.next())
        return falhar(QStringLiteral("A pessoa não está mais no cadastro."));
    Ficha f;
    Dados &d = f.dados;
    // The indexes below follow the column order of the SELECT, from 0 for tipo_pessoa to 21 for
    // ativo. A column put in the middle shifts every index after it.
    const auto t = [&q](int i) { return q.value(i).toString(); };
    // Anything other than exactly "PJ", including an empty or null column, is read as "PF", so the
    // rest of the code deals with two values only.
    d.tipoPessoa = t(0) == QLatin1String("PJ") ? QStringLiteral("PJ") : QStringLiteral("PF");
    d.nome = t(1);
    d.cpfCnpj = t(2);
    d.rgIe = t(3);
    // The reverse of the conversion in valoresDaPessoa: the table holds the SQL form and the Ficha
    // the Brazilian one.
    d.nascimento = Fmt::dataSqlBr(t(4));
    d.estadoCivil = t(5);
    d.profissao = t(6);
    d.nacionalidade = t(7);
    d.cep = t(8);
    d.endereco = t(9);
    d.nr = t(10);
    d.complemento = t(11);
    d.bairro = t(12);
    d.cidade = t(13);
    d.uf = t(14);
    d.telefone = t(15);
    d.celular = t(16);
    d.email = t(17);
    d.avisarEmail = q.value(18).toInt() == 1;
    d.avisarWhats = q.value(19).toInt() == 1;
    d.observacoes = t(20);
    const bool estaAtiva = q.value(21).toInt() == 1;

    // Dados para pagar
    QSqlQuery pg;
    pg.setForwardOnly(true);
    if (!rodar(pg,
               QStringLiteral("SELECT fornecedor, servico, pix_tipo, pix_chave, banco, agencia, conta, titular, "
                              "titular_doc FROM pessoas_pagamento WHERE id_pessoa = ?"),
               {id}))
        return falhar(ErroDoBanco::texto(pg.lastError()));
    if (pg.next()) {
        Pagamento &p = f.pagamento;
        p.fornecedor = pg.value(0).toInt() == 1;
        p.servico = pg.value(1).toString();
        p.pixTipo = pg.value(2).toString();
        p.pixChave = pg.value(3).toString();
        p.banco = pg.value(4).toString();
        p.agencia = pg.value(5).toString();
        p.conta = pg.value(6).toString();
        p.titular = pg.value(7).toString();
        p.titularDoc = pg.value(8).toString();
    }

    // Papéis guardados: os manuais, os registros e os do cadastro marcados à mão
    QSqlQuery pp;
    pp.setForwardOnly(true);
    if (!rodar(pp, QStringLiteral("SELECT papel, registro FROM pessoa_papeis WHERE id_pessoa = ?"), {id}))
        return falhar(ErroDoBanco::texto(pp.lastError()));
    QSet<QString> guardados;
    // The same table holds hand-marked roles, register roles and the marker 'cadastro_manual'.
    // This set separates the first kind, so that the other keys don't end up in f.papeis.manuais.
    QSet<QString> chavesManuais;
    for (const PapeisPessoa::Papel &p : PapeisPessoa::manuais())
        chavesManuais.insert(p.chave);
    while (pp.next()) {
        const QString papel = pp.value(0).toString();
        guardados.insert(papel);
        if (chavesManuais.contains(papel))
            f.papeis.manuais.insert(papel);
        if (papel == QLatin1String("corretor"))
            f.papeis.creci = pp.value(1).toString();
        else if (papel == QLatin1String("advogado"))
            f.papeis.oab = pp.value(1).toString();
    }
    // Decided only after all the rows are in: the SELECT has no ORDER BY, so the marker may come
    // after the keys that depend on it.
    f.papeis.cadastroAMao = guardados.contains(QStringLiteral("cadastro_manual"));
    // With the marker, cadastro gets one flag per key, in the order of chavesDoCadastro(); without
    // it the list stays empty. gravar relies on that same order to turn positions back into keys.
    if (f.papeis.cadastroAMao)
        for (const QString &chave : PapeisPessoa::chavesDoCadastro())
            f.papeis.cadastro << guardados.contains(chave);

    // Foto
    QSqlQuery pf;
    pf.setForwardOnly(true);
    if (!rodar(pf, QStringLiteral("SELECT foto_b64, mostrar_no_site FROM pessoa_foto WHERE id_pessoa = ?"), {id}))
        return falhar(ErroDoBanco::texto(pf.lastError()));
    if (pf.next()) {
        f.foto.jpegBase64 = pf.value(0).toString();
        f.foto.noSite = pf.value(1).toInt() == 1;
    }

    if (ficha)
        *ficha = std::move(f);
    if (ativa)
        *ativa = estaAtiva;
    return true;
}

// Creates the person when idAtual is 0 or less and updates otherwise. The result is cleared on
// entry and its id is filled in only after the commit, so a caller that gets false never sees the
// id of a row that wasn't kept.
bool Pessoas::gravar(int idAtual, const Ficha &ficha, Gravacao *resultado, QString *erro)
{
    Gravacao local;
    // A null resultado is allowed: the local object takes its place and the code below needs no
    // further test.
    Gravacao &r = resultado ? *resultado : local;
    r = Gravacao();
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, erro))
        return false;

    // A pessoa, os dados para pagar, os papéis e a foto vão juntos ou nada vai
    Transacao transacao;
    auto falhar = [erro](const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar (nada foi gravado):\n") + motivo;
        return false;
    };
    if (!transacao.ok())
        return falhar(transacao.erro());

    QString motivo;
    // All the later statements use this id, not idAtual. For a new person it only has its value
    // after the insert, which is why the main row is written before the other tables.
    qint64 id = idAtual;
    if (idAtual > 0) {
        if (!Linha::atualizar(QStringLiteral("pessoas"), valoresDaPessoa(ficha.dados), QStringLiteral("id"), idAtual,
                              &motivo))
            return falhar(motivo);
    } else {
        id = 0;
        Linha::Valores v = valoresDaPessoa(ficha.dados);
        // Set only on insertion, so later saves keep the first date.
        v.append({QStringLiteral("criado_em"), agora()});
        // Um id novo que não saiu (0 ou menos) é falha: inserir recusa e nada fica gravado
        if (!Linha::inserir(QStringLiteral("pessoas"), v, &id, &motivo) || id <= 0)
            return falhar(motivo);
    }

    QSqlQuery q;
    // Dados para pagar: toda gravação reescreve a linha, mesmo vazia
    const Pagamento &pg = ficha.pagamento;
    if (!rodar(q,
               QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico, pix_tipo, pix_chave, "
                              "banco, agencia, conta, titular, titular_doc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT(id_pessoa) DO UPDATE SET fornecedor = excluded.fornecedor, "
                              "servico = excluded.servico, pix_tipo = excluded.pix_tipo, "
                              "pix_chave = excluded.pix_chave, banco = excluded.banco, "
                              "agencia = excluded.agencia, conta = excluded.conta, "
                              "titular = excluded.titular, titular_doc = excluded.titular_doc"),
               {id, pg.fornecedor ? 1 : 0, texto(pg.servico), texto(pg.pixTipo), texto(pg.pixChave), texto(pg.banco),
                texto(pg.agencia), texto(pg.conta), texto(pg.titular), texto(pg.titularDoc)}))
        return falhar(ErroDoBanco::texto(q.lastError()));

    // Papéis marcados à mão
    const Papeis &papeis = ficha.papeis;
    // Each manual role ends as either a written row or a deleted one, so the table matches the
    // Ficha whatever was there before. Unmarking 'corretor' also drops its stored CRECI, since
    // both live in the same row.
    for (const PapeisPessoa::Papel &p : PapeisPessoa::manuais()) {
        bool ok = false;
        if (papeis.manuais.contains(p.chave)) {
            // Stays an invalid QVariant for roles without a registration number and is bound as
            // NULL. For 'corretor' and 'advogado' an empty number goes in as ''.
            QVariant registro;
            if (p.chave == QLatin1String("corretor"))
                registro = texto(papeis.creci);
            else if (p.chave == QLatin1String("advogado"))
                registro = texto(papeis.oab);
            ok = rodar(q,
                       QStringLiteral("INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (?, ?, ?) "
                                      "ON CONFLICT(id_pessoa, papel) DO UPDATE SET registro = excluded.registro"),
                       {id, p.chave, registro});
        } else {
            ok = rodar(q, QStringLiteral("DELETE FROM pessoa_papeis WHERE id_pessoa = ? AND papel = ?"), {id, p.chave});
        }
        if (!ok)
            return falhar(ErroDoBanco::texto(q.lastError()));
    }

    // Papéis do cadastro marcados à mão: o marcador e as chaves vão e voltam juntos
    if (!rodar(q,
               QStringLiteral("DELETE FROM pessoa_papeis WHERE id_pessoa = ? AND papel IN ('cadastro_manual', "
                              "'proprietario', 'inquilino', 'fiador', 'condomino', 'sindico')"),
               {id}))
        return falhar(ErroDoBanco::texto(q.lastError()));
    // The rows were all removed just above, so when cadastroAMao is false nothing remains and ler
    // goes back to an empty list.
    if (papeis.cadastroAMao) {
        // The marker is written even when no key is marked. That is how ler tells "set by hand to
        // no role at all" from "not set by hand".
        QStringList marcados{QStringLiteral("cadastro_manual")};
        const QStringList &chaves = PapeisPessoa::chavesDoCadastro();
        // Stops at the shorter of the two lists, so a short or empty cadastro counts as unmarked
        // for the rest. With {true, false, true}, positions 0 and 2 are added and three rows are
        // written, counting the marker.
        for (int i = 0; i < chaves.size() && i < papeis.cadastro.size(); ++i)
            if (papeis.cadastro.at(i))
                marcados << chaves.at(i);
        for (const QString &papel : marcados)
            if (!rodar(q,
                       QStringLiteral("INSERT OR REPLACE INTO pessoa_papeis (id_pessoa, papel, registro) "
                                      "VALUES (?, ?, '')"),
                       {id, papel}))
                return falhar(ErroDoBanco::texto(q.lastError()));
    }

    // A foto só fica para corretor com foto; consentimento e data mudam só quando algo mudou
    bool fotoOk = true;
    // Unmarking 'corretor' or emptying the image deletes the photo row, along with the consent to
    // show it. When neither image nor consent differs, the WHERE of the upsert skips the update;
    // SQLite counts that as success, and alterado_em keeps its old value. IS NOT is used because,
    // unlike <>, it also gives a true or false answer when a column is NULL.
    const Foto &foto = ficha.foto;
    if (papeis.manuais.contains(QStringLiteral("corretor")) && !foto.jpegBase64.isEmpty())
        fotoOk = rodar(q,
                       QStringLiteral("INSERT INTO pessoa_foto (id_pessoa, foto_b64, mostrar_no_site, alterado_em) "
                                      "VALUES (?, ?, ?, ?) ON CONFLICT(id_pessoa) DO UPDATE SET "
                                      "foto_b64 = excluded.foto_b64, mostrar_no_site = excluded.mostrar_no_site, "
                                      "alterado_em = excluded.alterado_em "
                                      "WHERE pessoa_foto.foto_b64 IS NOT excluded.foto_b64 "
                                      "OR pessoa_foto.mostrar_no_site IS NOT excluded.mostrar_no_site"),
                       {id, foto.jpegBase64, foto.noSite ? 1 : 0, agora()});
    else
        fotoOk = rodar(q, QStringLiteral("DELETE FROM pessoa_foto WHERE id_pessoa = ?"), {id});
    if (!fotoOk)
        return falhar(ErroDoBanco::texto(q.lastError()));
    if (!transacao.confirmar())
        return falhar(transacao.erro());
    r.id = int(id);
    return true;
}

// ---------------------------------------------------------------- buscas das listas

namespace {

// O texto digitado entra no LIKE como foi digitado: "%" e "_" são letras da busca, não curingas ("_"
// listava todo mundo). O "\" escapa os três; cada LIKE com texto do usuário leva ESCAPE '\'.
QString contendo(const QString &texto)
{
    // The backslash must be escaped first; done last, it would double the ones just added before
    // "%" and "_". For example, 50%_a becomes %50\%\_a%.
    QString t = texto;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

} // namespace

// Builds the condition for the lists without running it. Blank text gives an empty Condicao,
// meaning no filter. The caller must bind valores in the order given, as they are matched to the
// "?" marks by position.
Pessoas::Condicao Pessoas::buscaDaLista(const QString &busca, bool naCidade)
{
    const QString t = busca.trimmed();
    if (t.isEmpty())
        return {};
    const QString digitos = OndrelDigitos::soDigitos(t);
    const QString padrao = contendo(t);
    // Without digits in the search the pattern would be "%%", which matches every non-null
    // document and phone, and the whole list would come back. A lone control character, with no
    // wildcards, takes its place and in practice matches nothing, leaving the other columns to
    // decide.
    const QString padraoDigitos = digitos.isEmpty() ? QString(QChar(0x0001)) : QLatin1Char('%') + digitos + QLatin1Char('%');
    Condicao c;
    // The document is compared twice: as typed, and with its punctuation removed against the
    // digits alone, so it is found with or without dots and dashes. Only the fixed city clause
    // goes in through %1; the user's text goes in as bound values.
    c.sql = QStringLiteral("(nome LIKE ? ESCAPE '\\' OR cpf_cnpj LIKE ? ESCAPE '\\' "
                           "OR REPLACE(REPLACE(REPLACE(REPLACE(cpf_cnpj, '.', ''), '-', ''), '/', ''), ' ', '') LIKE ? "
                           "OR REPLACE(REPLACE(REPLACE(REPLACE(celular, '(', ''), ')', ''), '-', ''), ' ', '') LIKE ? "
                           "OR email LIKE ? ESCAPE '\\'%1)")
                .arg(naCidade ? QStringLiteral(" OR cidade LIKE ? ESCAPE '\\'") : QString());
    // Same order as the marks: name, document as typed, document digits, mobile digits, e-mail.
    // The city, when asked for, is last in both the SQL and the list.
    c.valores = {padrao, padrao, padraoDigitos, padraoDigitos, padrao};
    if (naCidade)
        c.valores << padrao;
    return c;
}

// A narrower search than buscaDaLista: name, document digits and mobile digits, with no e-mail,
// city or document as typed. It follows the same rules for blank text and for text without digits.
Pessoas::Condicao Pessoas::buscaDoEscolhedor(const QString &busca)
{
    const QString t = busca.trimmed();
    if (t.isEmpty())
        return {};
    const QString digitos = OndrelDigitos::soDigitos(t);
    const QString padraoDigitos = digitos.isEmpty() ? QString(QChar(0x0001)) : QLatin1Char('%') + digitos + QLatin1Char('%');
    Condicao c;
    c.sql = QStringLiteral("(nome LIKE ? ESCAPE '\\' "
                           "OR REPLACE(REPLACE(REPLACE(cpf_cnpj, '.', ''), '-', ''), '/', '') LIKE ? "
                           "OR REPLACE(REPLACE(REPLACE(REPLACE(celular, '(', ''), ')', ''), '-', ''), ' ', '') LIKE ?)");
    c.valores = {contendo(t), padraoDigitos, padraoDigitos};
    return c;
}

namespace {

// Shared by the single and the bulk lookup so both give the same text: "Ana", "123" and "PF"
// become "Ana (CPF 123)". Any type other than "PJ" is labelled CPF. The three values go in one
// arg() call, so a "%2" inside a name isn't taken for a placeholder.
QString comporNomeComDocumento(const QString &nome, const QString &doc, const QString &tipo)
{
    if (doc.isEmpty())
        return nome;
    return QStringLiteral("%1 (%2 %3)").arg(nome, tipo == QLatin1String("PJ") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), doc);
}

} // namespace

// Empty both when the person doesn't exist and when the query fails; the caller can't tell the two
// apart.
QString Pessoas::nomeComDocumento(int idPessoa)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!rodar(q, QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id = ?"), {idPessoa})
        || !q.next())
        return QString();
    return comporNomeComDocumento(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
}

// One query for the whole list. An id with no person gets no entry, so look names up with value()
// or contains() and don't expect as many entries as ids.
QHash<qint64, QString> Pessoas::nomesComDocumento(const QList<qint64> &ids)
{
    QHash<qint64, QString> nomes;
    if (ids.isEmpty())
        return nomes;
    // The ids travel as a single JSON array in one parameter, so the SQL text stays the same for
    // any number of ids and doesn't meet SQLite's limit on bound variables. An id repeated in the
    // list still yields one row.
    LeituraDireta q(QStringLiteral("SELECT id, nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id IN (SELECT value FROM json_each(?))"));
    q.ligar(1, DbLocal::listaJson(ids));
    nomes.reserve(ids.size());
    while (q.proxima())
        nomes.insert(q.inteiro(0), comporNomeComDocumento(q.texto(1), q.texto(2), q.texto(3)));
    return nomes;
}

// Returns the id of an active contract in which the person is 'locatario', or 0 when there is none
// or the query fails. With several, which one comes back is not defined, as the query has no ORDER
// BY.
int Pessoas::contratoAtivoComoInquilina(int idPessoa)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!rodar(q,
               QStringLiteral("SELECT c.id FROM contratos c JOIN contrato_pessoas cp ON cp.id_contrato = c.id "
                              "WHERE c.situacao = 'ativo' AND cp.id_pessoa = ? AND cp.papel = 'locatario' LIMIT 1"),
               {idPessoa})
        || !q.next())
        return 0;
    return q.value(0).toInt();
}

// Compares the document exactly as stored, so the same number with different punctuation doesn't
// match, while an empty one matches people saved with ''. idAtual keeps a person being edited from
// being reported as their own duplicate. Among several matches the lowest id wins.
QString Pessoas::nomeComOMesmoDocumento(const QString &documento, int idAtual)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome FROM pessoas WHERE cpf_cnpj = ? AND id <> ? ORDER BY id LIMIT 1"));
    q.addBindValue(documento);
    q.addBindValue(idAtual);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

bool Pessoas::definirAtiva(int idPessoa, bool ativa, QString *erro)
{
    // Inativar é como excluir (tira da lista); reativar é só uma alteração
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), ativa ? 2 : 3, erro))
        return false;
    QSqlQuery q;
    if (!rodar(q, QStringLiteral("UPDATE pessoas SET ativo = ? WHERE id = ?"), {ativa ? 1 : 0, idPessoa})) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + ErroDoBanco::texto(q.lastError());
        return false;
    }
    // SQLite counts the rows the WHERE reached, even if the value was already the same. Setting
    // the current state again is therefore a success, and zero means the id no longer exists.
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + Linha::textoDoRegistroQueSumiu();
        return false;
    }
    return true;
}

// Needs level 3, the same as deactivating. The check for links runs after the transaction opens
// and before the first DELETE, so a refusal leaves with nothing written and the deletions belong
// to the same unit as the check.
bool Pessoas::excluir(int idPessoa, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 3, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível apagar a pessoa:\n") + t.erro();
        return false;
    }
    // Any text here blocks the deletion. It is expected in lower case and without a final stop,
    // because it is placed in the middle of the sentence built below.
    const QString motivo = PapeisPessoa::motivoParaNaoExcluir(idPessoa);
    if (!motivo.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Esta pessoa não pode ser apagada: ") + motivo + QLatin1Char('.');
        return false;
    }
    // Each command has exactly one "?", for the person's id, which lets the loop bind the same
    // single value to all of them. A new command in the list must keep to that.
    QSqlQuery q;
    // Os avisos que ainda estavam saindo para ela também vão: sem a pessoa, não têm para quem ir
    for (const char *sql : {"DELETE FROM pessoas WHERE id = ?", "DELETE FROM pessoas_pagamento WHERE id_pessoa = ?",
                            "DELETE FROM pessoa_papeis WHERE id_pessoa = ?",
                            "DELETE FROM pessoa_foto WHERE id_pessoa = ?",
                            "DELETE FROM avisos_enviando WHERE id_pessoa = ?"}) {
        if (!rodar(q, QString::fromLatin1(sql), {idPessoa})) {
            // The text is taken before the rollback, so the message speaks of the statement that
            // failed and not of what desfazer does afterwards.
            const QString motivoFalha = ErroDoBanco::texto(q.lastError());
            t.desfazer();
            if (erro)
                *erro = QStringLiteral("Não foi possível apagar a pessoa (nada foi apagado):\n") + motivoFalha;
            return false;
        }
    }
    // A failed commit is treated like a failed DELETE: keep the reason, undo, report. Until
    // confirmar returns true, none of the deletions count as done.
    if (!t.confirmar()) {
        const QString motivoFalha = t.erro();
        t.desfazer();
        if (erro)
            *erro = QStringLiteral("Não foi possível apagar a pessoa (nada foi apagado):\n") + motivoFalha;
        return false;
    }
    return true;
}

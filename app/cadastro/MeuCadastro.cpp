/*
 * Reads, checks and writes the agency's own record in meu_cadastro, together with the theme and
 * the menu position that the settings screen saves with it. Reads take the row with the smallest
 * id, and gravar looks that row up again before it writes. A full save goes through salvar: the
 * user's level, the data check, one transaction around all the writes, and then the hand-over of a
 * new token to the vault. gravar and gravarToken open no transaction of their own, so whoever
 * calls them directly must hold one if both are to stand or fall together. Failures come back as
 * false, with a phrase in erro when the caller gave one.
 */
#include "cadastro/MeuCadastro.h"

#include "banco/CfgApp.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comuns/Fmt.h"
#include "comuns/Tema.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// carregar reads these columns by position, from 0 (id) to 17 (inicio_uso). A column put in the
// middle shifts each index after it, so a new one belongs at the end.
const char *const kColunas = "id, tipo_pessoa, nome, cpf_cnpj, creci, telefone, celular, email, cep, endereco, nr, "
                             "complemento, bairro, cidade, uf, logotipo, id_sistema, inicio_uso";
}

const QStringList &MeuCadastro::posicoesDoMenu()
{
    static const QStringList lista = {QStringLiteral("direita"), QStringLiteral("esquerda"), QStringLiteral("cima"),
                                      QStringLiteral("baixo")};
    return lista;
}

QString MeuCadastro::posicaoDoMenu()
{
    const QString p = CfgApp::valor(QStringLiteral("menu_posicao"), QStringLiteral("direita"));
    // A stored value that is not in the list, such as "topo", comes back as "direita", so callers
    // can use the result without testing it.
    return posicoesDoMenu().contains(p) ? p : QStringLiteral("direita");
}

MeuCadastro::Dados MeuCadastro::carregar()
{
    Dados d;
    QSqlQuery q;
    // An empty table and a failed query end the same way: the default Dados, with id 0 and
    // tipoPessoa "PF".
    if (!q.exec(QStringLiteral("SELECT %1 FROM meu_cadastro ORDER BY id LIMIT 1").arg(QLatin1String(kColunas)))
        || !q.next())
        return d;
    d.id = q.value(0).toLongLong();
    // Whatever is not exactly "PJ", null and empty included, becomes "PF". conferir and gravar
    // split the types the same way, so the document rule and the stored type agree.
    d.tipoPessoa = q.value(1).toString() == QLatin1String("PJ") ? QStringLiteral("PJ") : QStringLiteral("PF");
    d.nome = q.value(2).toString();
    d.cpfCnpj = q.value(3).toString();
    d.creci = q.value(4).toString();
    d.telefone = q.value(5).toString();
    d.celular = q.value(6).toString();
    d.email = q.value(7).toString();
    d.endereco.cep = q.value(8).toString();
    d.endereco.endereco = q.value(9).toString();
    d.endereco.nr = q.value(10).toString();
    d.endereco.complemento = q.value(11).toString();
    d.endereco.bairro = q.value(12).toString();
    d.endereco.cidade = q.value(13).toString();
    d.endereco.uf = q.value(14).toString();
    d.logotipo = q.value(15).toString();
    d.idSistema = q.value(16).toString().trimmed();
    d.inicioUso = q.value(17).toString();
    return d;
}

MeuCadastro::Ficha MeuCadastro::carregarFicha()
{
    Ficha f;
    // The token is left empty on purpose of the contract with salvar, where an empty token means
    // keep the stored one.
    f.dados = carregar();
    f.tema = Tema::temaSalvo();
    f.posicaoMenu = posicaoDoMenu();
    return f;
}

namespace {
QString primeiroValor(const char *sql)
{
    // An empty result covers a failed query, a table with no row and a blank column; the caller
    // can't tell them apart.
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QLatin1String(sql)) && q.next())
        return q.value(0).toString().trimmed();
    return QString();
}
} // namespace

QString MeuCadastro::nome() { return primeiroValor("SELECT nome FROM meu_cadastro ORDER BY id LIMIT 1"); }

QString MeuCadastro::idSistema() { return primeiroValor("SELECT id_sistema FROM meu_cadastro ORDER BY id LIMIT 1"); }

bool MeuCadastro::haTokenGuardado() { return !TokenNoCofre::ler().isEmpty(); }

bool MeuCadastro::podeAlterar(QString *erro) { return Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, erro); }

MeuCadastro::Campo MeuCadastro::conferir(const Dados &dados, QString *erro)
{
    auto falha = [erro](Campo campo, const QString &texto) {
        if (erro)
            *erro = texto;
        return campo;
    };
    if (dados.nome.trimmed().isEmpty())
        return falha(Campo::Nome, QStringLiteral("Preencha o nome da imobiliária."));
    // A blank document passes. A filled one is tested by the rule of its type alone, so a CPF
    // typed under "PJ" goes to validarCnpj.
    const QString doc = dados.cpfCnpj.trimmed();
    if (!doc.isEmpty()) {
        if (dados.tipoPessoa == QLatin1String("PJ") && !Fmt::validarCnpj(doc))
            return falha(Campo::CpfCnpj, QStringLiteral("CNPJ Inválido !"));
        if (dados.tipoPessoa != QLatin1String("PJ") && !Fmt::validarCpf(doc))
            return falha(Campo::CpfCnpj, QStringLiteral("CPF Inválido !"));
    }
    // Tested even when blank, so Fmt::validEmail decides whether the address may be left out.
    if (!Fmt::validEmail(dados.email.trimmed()))
        return falha(Campo::Email, QStringLiteral("E-mail Inválido !"));
    return Campo::Nenhum;
}

bool MeuCadastro::gravar(Dados &dados, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    // A imobiliária é a linha de menor id na hora de gravar (outra pode ter chegado pela rede).
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT MIN(id) FROM meu_cadastro"))) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // MIN over an empty table still returns one row, holding null; that null becomes 0 and leads
    // to the INSERT. The id the caller brought is overwritten here.
    dados.id = q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
    if (dados.id <= 0) {
        // The new row gets its start date alone and the UPDATE below fills the rest, so first and
        // later saves share one list of columns. inicio_uso is not in that UPDATE, so later saves
        // leave it as it was.
        q.prepare(QStringLiteral("INSERT INTO meu_cadastro (inicio_uso) VALUES (?)"));
        q.addBindValue(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        if (!q.exec()) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
        dados.id = q.lastInsertId().toLongLong();
        dados.inicioUso = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }

    // The marks are filled by position: seven personal fields, seven address fields, id_sistema
    // and then the id. A new column needs its addBindValue at the same place in the sequence.
    q.prepare(QStringLiteral("UPDATE meu_cadastro SET tipo_pessoa = ?, nome = ?, cpf_cnpj = ?, creci = ?, telefone = ?, "
                             "celular = ?, email = ?, cep = ?, endereco = ?, nr = ?, complemento = ?, bairro = ?, "
                             "cidade = ?, uf = ?, id_sistema = ? WHERE id = ?"));
    q.addBindValue(dados.tipoPessoa == QLatin1String("PJ") ? QStringLiteral("PJ") : QStringLiteral("PF"));
    q.addBindValue(dados.nome.trimmed());
    q.addBindValue(dados.cpfCnpj.trimmed());
    q.addBindValue(dados.creci.trimmed());
    q.addBindValue(dados.telefone.trimmed());
    q.addBindValue(dados.celular.trimmed());
    q.addBindValue(dados.email.trimmed());
    const Endereco &e = dados.endereco;
    for (const QString &valor : {e.cep, e.endereco, e.nr, e.complemento, e.bairro, e.cidade, e.uf})
        q.addBindValue(valor.trimmed());
    q.addBindValue(dados.idSistema.trimmed());
    q.addBindValue(dados.id);
    // Zero rows without an SQL error means that the row is gone; the fixed phrase serves that
    // case, and also an error whose text comes out empty.
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (erro)
            *erro = q.lastError().isValid() && !ErroDoBanco::texto(q.lastError()).isEmpty()
                        ? ErroDoBanco::texto(q.lastError())
                        : QStringLiteral("A linha do cadastro da imobiliária não foi encontrada.");
        return false;
    }
    return true;
}

bool MeuCadastro::gravarToken(qint64 id, const QString &token, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = ?"));
    q.addBindValue(token.trimmed());
    q.addBindValue(id);
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (erro)
            *erro = QStringLiteral("Não foi possível guardar o token.");
        return false;
    }
    return true;
}

bool MeuCadastro::salvar(Ficha &ficha, const Ficha &carregada, const QList<Gravacao> &assuntos, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    QString motivo;
    if (conferir(ficha.dados, &motivo) != Campo::Nenhum) {
        if (erro)
            *erro = motivo;
        return false;
    }
    const QString token = ficha.token.trimmed();
    {
        // ok turns false at the first failure and the tests that follow skip the remaining steps,
        // so motivo keeps the reason of the step that failed.
        Transacao t;
        bool ok = t.ok();
        if (!ok)
            motivo = t.erro();
        // Must run before gravarToken: it fills ficha.dados.id, which on a first save is the id
        // just inserted.
        ok = ok && gravar(ficha.dados, &motivo);
        if (ok && !token.isEmpty())
            ok = gravarToken(ficha.dados.id, token, &motivo);
        // O logotipo é do motor de documentos: só vai quando o usuário o mudou (outro computador
        // pode ter posto um novo enquanto a ficha estava aberta)
        if (ok && ficha.dados.logotipo != carregada.dados.logotipo
            && !ModelosDocumento::salvarLogotipo(ficha.dados.logotipo)) {
            ok = false;
            motivo = QStringLiteral("O logotipo não foi gravado.");
        }
        ok = ok && CfgApp::salvarTema(ficha.tema, &motivo);
        ok = ok && CfgApp::salvar(QStringLiteral("menu_posicao"), ficha.posicaoMenu, &motivo);
        for (const Gravacao &gravacao : assuntos)
            if (ok && gravacao)
                ok = gravacao(&motivo);
        if (ok && !t.confirmar()) {
            ok = false;
            motivo = t.erro();
        }
        if (!ok) {
            t.desfazer();
            if (erro)
                *erro = motivo;
            return false;
        }
    }
    // O token novo está na linha do cadastro: o cofre o recolhe (e apaga a cópia do banco quando
    // há cofre no sistema).
    if (!token.isEmpty()) {
        // Done after the transaction's block, so the vault finds a token that is already
        // committed. ler is called for its effect; its result is dropped.
        TokenNoCofre::esquecer();
        TokenNoCofre::ler();
    }
    return true;
}

QString MeuCadastro::tokenDoBanco()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT token_api FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

bool MeuCadastro::gravarTokenDoBanco(const QString &token, QString *erro)
{
    QSqlQuery q;
    // The subquery picks the same row that tokenDoBanco reads. When prepare fails, exec is skipped
    // and lastError still holds the reason.
    if (q.prepare(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = (SELECT MIN(id) FROM meu_cadastro)"))) {
        q.addBindValue(token);
        if (q.exec())
            return true;
    }
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

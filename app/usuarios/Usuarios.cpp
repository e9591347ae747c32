/*
 * Holds the rules for users, logins and permissions on top of the usuarios table. entrar checks
 * the password and copies the user into a static that lasts for the session; nivel and the
 * questions built on it read that copy, not the database. salvar and trocarSenha write inside a
 * transaction together with the first-access login in cfg_acesso, and salvar refreshes the session
 * copy when the stored user is the one logged in. exigirNivel and exigirAdministrador turn a
 * refusal into a message for the caller.
 */
#include "usuarios/Usuarios.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "comum/usuarios/OndrelUsuarios.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The order is a contract with lerUsuario, which reads positions 0 to 6. entrar appends senha_hash
// after these seven, hence its position 7; a column added here shifts that too.
const char *const kColunas = "id, login, nome, administrador, ativo, publicar_anuncios, permissoes";

// Built on first use and then shared by everything in this file that asks about the session.
// Whether it holds a real person is told by haUsuarioLogado, not by its contents.
Usuarios::Usuario &usuarioAtual()
{
    static Usuarios::Usuario u;
    return u;
}

// Quem entrou, à parte do id: um usuário gravado com id 0 (de um banco antigo) continua sendo alguém
bool &haUsuarioLogado()
{
    static bool logado = false;
    return logado;
}

// Quantos trechos do próprio sistema estão abertos nesta linha de execução
thread_local int g_peloSistema = 0;

Usuarios::Usuario lerUsuario(const QSqlQuery &q)
{
    Usuarios::Usuario u;
    u.id = q.value(0).toLongLong();
    u.login = q.value(1).toString();
    u.nome = q.value(2).toString();
    // Only the value 1 counts as true; a NULL or any other number turns the flag off, here and in
    // the next two flags.
    u.administrador = q.value(3).toInt() == 1;
    u.ativo = q.value(4).toInt() == 1;
    u.publicarAnuncios = q.value(5).toInt() == 1;
    u.permissoes = OndrelUsuarios::permissoesDeJson(q.value(6).toString());
    return u;
}

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Um login que não existe custa o mesmo que uma senha errada: assim o tempo da resposta não
// conta quais logins existem.
void gastarComoUmaVerificacao(const QString &senha)
{
    // The hash is made once and kept. The result of the check below is dropped on purpose, since
    // only its cost matters.
    static const QString hashDeNinguem = OndrelUsuarios::hashDaSenha(QStringLiteral("ninguém tem esta senha"));
    OndrelUsuarios::senhaConfere(hashDeNinguem, senha);
}

const QString kLoginOuSenha = QStringLiteral("Login ou senha incorretos.");

// O login único do primeiro acesso acompanha a senha do usuário que nasceu dele: a senha trocada nunca
// volta a abrir o programa pelo cfg_acesso
bool acompanharLoginUnico(const QString &login, const QString &hash, QString *erro)
{
    QSqlQuery q;
    // Touches the single row only if its login is the same, ignoring surrounding spaces and ASCII
    // case, and it already has a hash. When nothing matches, the update changes no row and still
    // counts as success, because a user need not be tied to that login.
    q.prepare(QStringLiteral("UPDATE cfg_acesso SET senha_hash = ? WHERE id = 1 AND TRIM(login) = ? COLLATE NOCASE "
                             "AND senha_hash <> ''"));
    q.addBindValue(hash);
    q.addBindValue(login);
    if (q.exec())
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

} // namespace

// The first text is the key stored in the permissions, the second the label on screen. The list
// order gives the rows in the user form, and exigirNivel cuts a label at its parenthesis. Renaming
// a key would leave stored permissions unmatched, and they would then read as level 0.
const QList<QPair<QString, QString>> &Usuarios::modulos()
{
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("imoveis"), QStringLiteral("Imóveis")},
        {QStringLiteral("pessoas"), QStringLiteral("Pessoas")},
        {QStringLiteral("contratos"), QStringLiteral("Contratos (e vistorias, rescisão)")},
        {QStringLiteral("cotas"), QStringLiteral("Cotas de condomínio")},
        {QStringLiteral("lancamentos"), QStringLiteral("Lançamentos do mês")},
        {QStringLiteral("cobrancas"), QStringLiteral("Cobranças (receber, PIX, avisos)")},
        {QStringLiteral("repasses"), QStringLiteral("Repasses")},
        {QStringLiteral("contas_pagar"), QStringLiteral("Contas a pagar e fluxo de caixa")},
        {QStringLiteral("crm"), QStringLiteral("Interessados (CRM)")},
        {QStringLiteral("chamados"), QStringLiteral("Chamados (consertos)")},
        {QStringLiteral("vendas"), QStringLiteral("Vendas")},
        {QStringLiteral("anuncios"), QStringLiteral("Anúncios")},
        {QStringLiteral("despesas"), QStringLiteral("Despesas do condomínio")},
        {QStringLiteral("nfse"), QStringLiteral("Nota fiscal")},
        {QStringLiteral("documentos"), QStringLiteral("Documentos")},
        {QStringLiteral("informe_ir"), QStringLiteral("Informe para o IR (e DIMOB)")},
        {QStringLiteral("credito"), QStringLiteral("Consulta de crédito (SPC)")},
        {QStringLiteral("configuracoes"), QStringLiteral("Configurações (Meu Cadastro, avisos, contas...)")},
    };
    return lista;
}

// Matches the menu caption exactly, accents included. A caption not listed gives an empty key,
// which nivel treats as unrestricted, so a restricted menu item needs an entry here. The key may
// differ from the caption: "Financeiro" is governed by contas_pagar.
QString Usuarios::moduloDoMenu(const QString &legenda)
{
    static const QHash<QString, QString> mapa = {
        {QStringLiteral("Imóveis"), QStringLiteral("imoveis")},
        {QStringLiteral("Pessoas"), QStringLiteral("pessoas")},
        {QStringLiteral("Contratos"), QStringLiteral("contratos")},
        {QStringLiteral("Lançamentos do mês"), QStringLiteral("lancamentos")},
        {QStringLiteral("Cobranças"), QStringLiteral("cobrancas")},
        {QStringLiteral("Repasses"), QStringLiteral("repasses")},
        {QStringLiteral("Financeiro"), QStringLiteral("contas_pagar")},
        {QStringLiteral("Interessados"), QStringLiteral("crm")},
        {QStringLiteral("Chamados"), QStringLiteral("chamados")},
        {QStringLiteral("Vendas"), QStringLiteral("vendas")},
        {QStringLiteral("Anúncios"), QStringLiteral("anuncios")},
        {QStringLiteral("Nota fiscal"), QStringLiteral("nfse")},
        {QStringLiteral("Documentos"), QStringLiteral("documentos")},
        {QStringLiteral("Informe para o IR"), QStringLiteral("informe_ir")},
        {QStringLiteral("Configurações"), QStringLiteral("configuracoes")},
    };
    return mapa.value(legenda);
}

// Counts active users, while existemUsuarios counts all of them: with three users, all
// deactivated, this is false and the other true.
bool Usuarios::temUsuarios()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE ativo = 1")) && q.next() && q.value(0).toInt() > 0;
}

bool Usuarios::existemUsuarios()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM usuarios")) && q.next() && q.value(0).toInt() > 0;
}

bool Usuarios::usuariosApagados()
{
    // A marca é posta pelo esquema (o gatilho de usuarios e a passada de cada abertura)
    return !existemUsuarios() && CfgApp::valor(QStringLiteral("usuarios_existiram")) == QLatin1String("1");
}

QString Usuarios::textoUsuariosApagados()
{
    return QStringLiteral("Não há mais nenhum usuário do tarvelo neste computador: os usuários foram apagados (por uma "
                          "mudança que veio da rede), e o login do primeiro acesso não vale mais. Para voltar a entrar, "
                          "restaure um backup de antes disso ou entre de novo na rede da imobiliária.");
}

// True means that nothing failed, not that a user was created: the cases with nothing to promote
// also return true. False comes from a failed id reservation or insert. The stored hash is copied
// as it is, so the new administrator enters with the same password as in the first access.
bool Usuarios::criarPrimeiroSePreciso(QString *erro)
{
    // Só o primeiro: com usuários cadastrados (mesmo todos desativados), ou depois de eles terem sido apagados,
    // o login único não vira outro administrador com a senha do primeiro acesso
    if (existemUsuarios() || usuariosApagados())
        return true;
    QSqlQuery q;
    // Numa rede só o computador responsável promove o seu login; os outros recebem os usuários dele
    if (SyncLocal::computador() > 0) {
        // A failed query, a missing row or a value other than 1 all mean that this computer is not
        // the responsible one, and it creates nothing.
        if (!q.exec(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = 'responsavel'")) || !q.next()
            || q.value(0).toString() != QLatin1String("1"))
            return true;
    }
    if (!q.exec(QStringLiteral("SELECT login, senha_hash FROM cfg_acesso WHERE id = 1")) || !q.next())
        return true;
    const QString login = q.value(0).toString().trimmed();
    const QString hash = q.value(1).toString();
    if (login.isEmpty() || hash.isEmpty())
        return true;

    // Starts as a null of text type, so without a row in meu_cadastro the name is stored as NULL.
    QVariant nome(QMetaType::fromType<QString>());
    if (q.exec(QStringLiteral("SELECT nome FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next())
        nome = q.value(0);

    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("usuarios"), &erroId);
    if (id <= 0) {
        if (erro)
            *erro = QStringLiteral("Não foi possível reservar o número do administrador: ") + erroId;
        return false;
    }
    QSqlQuery ins;
    // The empty permission set is enough here, because nivel answers 3 for an administrator
    // without reading it.
    ins.prepare(QStringLiteral("INSERT INTO usuarios (id, login, nome, senha_hash, administrador, ativo, publicar_anuncios, "
                               "permissoes, criado_em) VALUES (?, ?, ?, ?, 1, 1, 1, '{}', ?)"));
    ins.addBindValue(id);
    ins.addBindValue(login);
    ins.addBindValue(nome);
    ins.addBindValue(hash);
    ins.addBindValue(agora());
    if (!ins.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(ins.lastError());
        return false;
    }
    return true;
}

// The session changes only on the last lines, so a failed attempt leaves whoever was logged in
// untouched. An unknown login and a wrong password give the same text.
bool Usuarios::entrar(const QString &login, const QString &senha, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT %1, senha_hash FROM usuarios WHERE login = ? COLLATE NOCASE")
                  .arg(QLatin1String(kColunas)));
    q.addBindValue(login.trimmed());
    if (!q.exec() || !q.next()) {
        gastarComoUmaVerificacao(senha);
        if (erro)
            *erro = kLoginOuSenha;
        return false;
    }
    const Usuario u = lerUsuario(q);
    if (!OndrelUsuarios::senhaConfere(q.value(7).toString(), senha)) {
        if (erro)
            *erro = kLoginOuSenha;
        return false;
    }
    // Tested after the password, so the notice about a deactivated user reaches only someone who
    // typed the right one.
    if (!u.ativo) {
        if (erro)
            *erro = QStringLiteral("Este usuário está desativado. Fale com o administrador do tarvelo.");
        return false;
    }
    usuarioAtual() = u;
    haUsuarioLogado() = true;
    return true;
}

// Both parts are reset together: the flag answers logado, and the emptied copy keeps atual from
// returning the previous user.
void Usuarios::sair()
{
    usuarioAtual() = Usuario();
    haUsuarioLogado() = false;
}

const Usuarios::Usuario &Usuarios::atual() { return usuarioAtual(); }

bool Usuarios::logado() { return haUsuarioLogado(); }

bool Usuarios::podeAlterar(const QString &modulo) { return nivel(modulo) >= 2; }

// Level 0 is no access, 1 is viewing, 2 is changing and 3 is also deleting. An administrator gets
// 3 without a look at the permissions, and so does a session with nobody logged in, a rule
// ehAdministrador shares. An empty key also gives 3, while a key absent from the permissions gives
// 0.
int Usuarios::nivel(const QString &modulo)
{
    const Usuario &u = usuarioAtual();
    if (!logado() || u.administrador)
        return 3;
    if (modulo.isEmpty())
        return 3;
    return u.permissoes.value(modulo, 0);
}

bool Usuarios::podePublicarAnuncios()
{
    const Usuario &u = usuarioAtual();
    if (!logado() || u.administrador)
        return true;
    // Both conditions are needed: with the publish flag on but anuncios at level 1 the answer is
    // no, and at level 2 it is yes.
    return u.publicarAnuncios && nivel(QStringLiteral("anuncios")) > 1;
}

bool Usuarios::ehAdministrador()
{
    return !logado() || usuarioAtual().administrador;
}

bool Usuarios::podeCadastrarUsuarios() { return ehAdministrador(); }

// Active users come first, then by name. A failed query gives an empty list, the same as having no
// users.
QList<Usuarios::Usuario> Usuarios::listar()
{
    QList<Usuario> lista;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT %1 FROM usuarios ORDER BY ativo DESC, %2")
                    .arg(QLatin1String(kColunas), DbLocal::ordemAlfabetica(QStringLiteral("nome")))))
        return lista;
    while (q.next())
        lista << lerUsuario(q);
    return lista;
}

// A missing row and a failed query both give a default Usuario, so the caller has to look at the
// id to tell whether something was loaded.
Usuarios::Usuario Usuarios::carregar(qint64 id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT %1 FROM usuarios WHERE id = ?").arg(QLatin1String(kColunas)));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return Usuario();
    return lerUsuario(q);
}

// usuario is both input and output: its login is trimmed early, even if a later check refuses, and
// a new id is filled in at the end. Id 0 means insert, another id means update.
bool Usuarios::salvar(Usuario &usuario, const QString &senha, QString *erro)
{
    if (!exigirAdministrador(erro))
        return false;
    usuario.login = usuario.login.trimmed();
    // Sets the message when the caller wants one and returns false, so each refusal below is a
    // single return.
    auto falha = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (usuario.login.isEmpty())
        return falha(QStringLiteral("O login não pode ficar em branco."));
    // A new user needs a password; for an existing one, an empty password keeps the stored hash.
    if (usuario.id == 0 && senha.isEmpty())
        return falha(QStringLiteral("Defina a senha do usuário novo."));

    QSqlQuery q;
    // The user's own row is left out, so saving without changing the login is not a clash. With
    // NOCASE, "Ana" and "ana" are the same login.
    q.prepare(QStringLiteral("SELECT id FROM usuarios WHERE login = ? COLLATE NOCASE AND id <> ?"));
    q.addBindValue(usuario.login);
    q.addBindValue(usuario.id);
    if (q.exec() && q.next())
        return falha(QStringLiteral("Já existe um usuário com esse login."));

    // Keeps at least one active administrator. If user 5 is the only one and loses the flag or is
    // deactivated, the count without 5 is 0 and the save is refused; with another active
    // administrator it is 1 and goes on. A new user takes nobody away, so it skips the count.
    if (usuario.id != 0 && !(usuario.administrador && usuario.ativo)) {
        QSqlQuery c;
        c.prepare(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE administrador = 1 AND ativo = 1 AND id <> ?"));
        c.addBindValue(usuario.id);
        if (c.exec() && c.next() && c.value(0).toInt() == 0)
            return falha(QStringLiteral("Precisa haver pelo menos um usuário administrador ativo: marque outro antes."));
    }

    QString hash;
    if (!senha.isEmpty()) {
        QString e;
        // An empty hash is how a failure shows. Doing this before the transaction opens means
        // there is nothing to undo.
        hash = OndrelUsuarios::hashDaSenha(senha, &e);
        if (hash.isEmpty())
            return falha(e);
    }

    const QString permissoes = OndrelUsuarios::jsonDePermissoes(usuario.permissoes);
    // O usuário e o login único que acompanha a senha dele: os dois ou nenhum
    Transacao t;
    if (!t.ok())
        return falha(t.erro());
    QSqlQuery g;
    qint64 idNovo = 0;
    if (usuario.id != 0) {
        // The optional hash goes between permissoes and the WHERE, and the values bind by
        // position: seven without a new password, eight with one. The hash must therefore be bound
        // after the permissions and before the id.
        g.prepare(QStringLiteral("UPDATE usuarios SET login = ?, nome = ?, administrador = ?, ativo = ?, publicar_anuncios = ?, "
                                 "permissoes = ?%1 WHERE id = ?")
                      .arg(hash.isEmpty() ? QString() : QStringLiteral(", senha_hash = ?")));
        g.addBindValue(usuario.login);
        g.addBindValue(usuario.nome.trimmed());
        g.addBindValue(usuario.administrador ? 1 : 0);
        g.addBindValue(usuario.ativo ? 1 : 0);
        g.addBindValue(usuario.publicarAnuncios ? 1 : 0);
        g.addBindValue(permissoes);
        if (!hash.isEmpty())
            g.addBindValue(hash);
        g.addBindValue(usuario.id);
        if (!g.exec())
            return falha(ErroDoBanco::texto(g.lastError()));
        // Apagado em outro computador com a ficha aberta: não há o que gravar
        if (g.numRowsAffected() < 1)
            return falha(QStringLiteral("Este usuário não existe mais (foi apagado, talvez em outro computador da rede)."));
        QString falhaDoLogin;
        if (!hash.isEmpty() && !acompanharLoginUnico(usuario.login, hash, &falhaDoLogin))
            return falha(falhaDoLogin);
    } else {
        // Sem o número, o usuário ficaria com id 0, que as regras de acesso já leram como "ninguém"
        QString erroId;
        const qint64 id = DbLocal::novoId(QStringLiteral("usuarios"), &erroId);
        if (id <= 0)
            return falha(QStringLiteral("Não foi possível reservar o número do usuário: ") + erroId);
        g.prepare(QStringLiteral("INSERT INTO usuarios (id, login, nome, senha_hash, administrador, ativo, publicar_anuncios, "
                                 "permissoes, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        g.addBindValue(id);
        g.addBindValue(usuario.login);
        g.addBindValue(usuario.nome.trimmed());
        g.addBindValue(hash);
        g.addBindValue(usuario.administrador ? 1 : 0);
        g.addBindValue(usuario.ativo ? 1 : 0);
        g.addBindValue(usuario.publicarAnuncios ? 1 : 0);
        g.addBindValue(permissoes);
        g.addBindValue(agora());
        if (!g.exec())
            return falha(ErroDoBanco::texto(g.lastError()));
        idNovo = id;
    }
    if (!t.confirmar())
        return falha(t.erro());
    // Handed over only after the commit. If confirming fails, the caller's user still has id 0,
    // and a new attempt inserts again instead of updating a row that was not stored.
    if (idNovo != 0)
        usuario.id = idNovo;

    // Someone editing their own account gets the new permissions at once, since nivel reads this
    // copy and not the table.
    Usuario &atual = usuarioAtual();
    if (logado() && atual.id == usuario.id) {
        atual.login = usuario.login;
        atual.nome = usuario.nome;
        atual.administrador = usuario.administrador;
        atual.ativo = usuario.ativo;
        atual.publicarAnuncios = usuario.publicarAnuncios;
        atual.permissoes = usuario.permissoes;
    }
    return true;
}

// Compares against an active user's stored hash and leaves the session alone, unlike entrar. An
// unknown or deactivated login is simply false.
bool Usuarios::senhaConfere(const QString &login, const QString &senha)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT senha_hash FROM usuarios WHERE login = ? COLLATE NOCASE AND ativo = 1"));
    q.addBindValue(login.trimmed());
    if (!q.exec() || !q.next())
        return false;
    return OndrelUsuarios::senhaConfere(q.value(0).toString(), senha);
}

bool Usuarios::trocarSenha(const QString &login, const QString &senha, QString *erro)
{
    // A senha de outro usuário só o administrador troca (o esquecimento por código vai pelo sistema)
    if (!peloSistema() && !ehAdministrador() && login.trimmed().compare(atual().login, Qt::CaseInsensitive) != 0) {
        if (erro)
            *erro = QStringLiteral("Só um administrador do tarvelo troca a senha de outro usuário.");
        return false;
    }
    if (senha.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("A senha não pode ficar em branco.");
        return false;
    }
    QString e;
    const QString hash = OndrelUsuarios::hashDaSenha(senha, &e);
    if (hash.isEmpty()) {
        if (erro)
            *erro = e;
        return false;
    }
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE usuarios SET senha_hash = ? WHERE login = ? COLLATE NOCASE"));
    q.addBindValue(hash);
    q.addBindValue(login.trimmed());
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // An update that matches no login still runs without error, so the number of rows tells
    // whether the user exists.
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("Usuário não encontrado.");
        return false;
    }
    QString falha;
    // If the first step fails, the commit is not attempted and falha holds the reason; when falha
    // is empty, the failure came from the commit, and its text is used.
    if (!acompanharLoginUnico(login.trimmed(), hash, &falha) || !t.confirmar()) {
        if (erro)
            *erro = falha.isEmpty() ? t.erro() : falha;
        return false;
    }
    return true;
}

// Rewrites permissions and both flags in memory only; login, name and active flag stay. An
// administrator gets 3 everywhere. Consulta gets 1, and 0 for configuracoes. The remaining model
// gets 2, lowered to 1 for nfse, repasses, configuracoes and informe_ir.
void Usuarios::aplicarModelo(Usuario &usuario, Modelo modelo)
{
    usuario.permissoes.clear();
    usuario.administrador = modelo == Administrador;
    usuario.publicarAnuncios = modelo == Administrador;
    for (const auto &m : modulos()) {
        int n = 2;
        if (modelo == Administrador)
            n = 3;
        else if (modelo == Consulta)
            n = m.first == QLatin1String("configuracoes") ? 0 : 1;
        else if (m.first == QLatin1String("nfse") || m.first == QLatin1String("repasses")
                 || m.first == QLatin1String("configuracoes") || m.first == QLatin1String("informe_ir"))
            n = 1;
        usuario.permissoes.insert(m.first, n);
    }
}

// Work running under a PeloSistema object passes whatever the user's level. Otherwise the level
// must reach the minimum, and the message is built only if the caller passed erro.
bool Usuarios::exigirNivel(const QString &modulo, int nivelMinimo, QString *erro)
{
    if (peloSistema() || nivel(modulo) >= nivelMinimo)
        return true;
    if (erro) {
        QString nome = modulo;
        // Turns the key into its label without the parenthesis: contratos becomes "Contratos". A
        // key not in the list appears as it is.
        for (const auto &m : modulos())
            if (m.first == modulo)
                nome = m.second.section(QStringLiteral(" ("), 0, 0);
        if (nivelMinimo <= 1)
            *erro = QStringLiteral("O seu usuário não tem acesso a %1. Fale com o administrador do tarvelo.").arg(nome);
        else
            *erro = QStringLiteral("O seu usuário não pode %1 em %2. Fale com o administrador do tarvelo.")
                        .arg(nivelMinimo == 2 ? QStringLiteral("alterar") : QStringLiteral("excluir"), nome);
    }
    return false;
}

// Does not look at peloSistema, so a PeloSistema object alone does not open salvar to a user who
// is not an administrator.
bool Usuarios::exigirAdministrador(QString *erro)
{
    if (ehAdministrador())
        return true;
    if (erro)
        *erro = QStringLiteral("Só um administrador do tarvelo cadastra e altera usuários.");
    return false;
}

// A counter instead of a flag lets these objects nest: with two alive it is 2, and when the inner
// one ends it is 1, still in effect. The counter belongs to the thread, so an object has to be
// destroyed on the thread that created it, and other threads are unaffected.
Usuarios::PeloSistema::PeloSistema() { ++g_peloSistema; }

Usuarios::PeloSistema::~PeloSistema() { --g_peloSistema; }

bool Usuarios::peloSistema() { return g_peloSistema > 0; }

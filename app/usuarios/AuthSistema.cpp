#include "usuarios/AuthSistema.h"

#include "comum/acesso/OndrelAcesso.h"
#include "banco/CfgApp.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "usuarios/Atividades.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <sodium.h>

#include <algorithm>

namespace {

const char *const kEmailSuporte = "suporte@ondrel.com.br";

void garantirLinhaDeAcesso()
{
    QSqlQuery q;
    q.exec(QStringLiteral("INSERT OR IGNORE INTO cfg_acesso (id) VALUES (1)"));
}

void iniciarSodiumUmaVez()
{
    static const bool pronto = [] {
        if (sodium_init() < 0) {
            qWarning("AuthSistema: falha ao inicializar libsodium.");
            return false;
        }
        return true;
    }();
    Q_UNUSED(pronto);
}

bool falhar(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
    return false;
}

int limitarMinutos(int m) { return std::clamp(m, 1, 120); }

} // namespace

bool AuthSistema::loginConfigurado()
{
    garantirLinhaDeAcesso();
    // Com os usuários apagados, a entrada diz isso (e não oferece criar um acesso novo)
    if (Usuarios::existemUsuarios() || Usuarios::usuariosApagados())
        return true;
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT login, senha_hash FROM cfg_acesso WHERE id = 1")) && q.next()
           && !q.value(0).toString().isEmpty() && !q.value(1).toString().isEmpty();
}

QString AuthSistema::loginAtual()
{
    garantirLinhaDeAcesso();
    if (Usuarios::logado())
        return Usuarios::atual().login;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT login FROM cfg_acesso WHERE id = 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

bool AuthSistema::verificarCredenciais(const QString &login, const QString &senha, QString *erro)
{
    iniciarSodiumUmaVez();
    garantirLinhaDeAcesso();
    Usuarios::criarPrimeiroSePreciso();
    // Com usuários cadastrados, só eles entram, também quando estão todos desativados (por aqui ou por um lote
    // de outro computador): o login único do primeiro acesso nunca devolve uma senha já trocada, e quem foi
    // desativado ouve que foi desativado
    if (Usuarios::existemUsuarios())
        return Usuarios::entrar(login, senha, erro);
    // Todos apagados (um lote da rede): a senha do primeiro acesso, ainda em cfg_acesso, não abre o programa com
    // todos os direitos
    if (Usuarios::usuariosApagados())
        return falhar(erro, Usuarios::textoUsuariosApagados());

    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT login, senha_hash FROM cfg_acesso WHERE id = 1")) || !q.next())
        return falhar(erro, QStringLiteral("Configuração de acesso não encontrada."));
    const QString guardado = q.value(0).toString();
    const QByteArray hash = q.value(1).toString().toLatin1();
    if (guardado.isEmpty() || hash.isEmpty())
        return falhar(erro, QStringLiteral("O login ainda não foi configurado."));
    // A senha é conferida mesmo com o login errado: a resposta e o tempo dela são os mesmos
    QByteArray bytes = senha.toUtf8();
    const bool senhaOk =
        crypto_pwhash_str_verify(hash.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (login.trimmed() != guardado || !senhaOk)
        return falhar(erro, QStringLiteral("Login ou senha incorretos."));
    return true;
}

bool AuthSistema::definirCredenciais(const QString &login, const QString &senha, QString *erro)
{
    iniciarSodiumUmaVez();
    garantirLinhaDeAcesso();
    if (Usuarios::existemUsuarios())
        return Usuarios::trocarSenha(login, senha, erro);
    // Um acesso novo (ou a senha redefinida pelo código do e-mail) viraria um administrador novo
    if (Usuarios::usuariosApagados())
        return falhar(erro, Usuarios::textoUsuariosApagados());
    const QString l = login.trimmed();
    if (l.isEmpty())
        return falhar(erro, QStringLiteral("O login não pode ficar em branco."));
    if (senha.isEmpty())
        return falhar(erro, QStringLiteral("A senha não pode ficar em branco."));
    QString e;
    const QString hash = OndrelUsuarios::hashDaSenha(senha, &e);
    if (hash.isEmpty())
        return falhar(erro, QStringLiteral("Memória insuficiente para gerar o hash da senha."));
    // O acesso e o primeiro administrador juntos: um primeiro acesso que não gravou o
    // administrador não pode dizer que deu certo
    Transacao tr;
    if (!tr.ok())
        return falhar(erro, tr.erro());
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE cfg_acesso SET login = ?, senha_hash = ? WHERE id = 1"));
    q.addBindValue(l);
    q.addBindValue(hash);
    if (!q.exec())
        return falhar(erro, ErroDoBanco::texto(q.lastError()));
    QString e2;
    if (!Usuarios::criarPrimeiroSePreciso(&e2))
        return falhar(erro, e2);
    if (!tr.confirmar())
        return falhar(erro, tr.erro());
    return true;
}

bool AuthSistema::redefinirPorCodigo(const QString &login, const QString &senha, QString *erro)
{
    garantirLinhaDeAcesso();
    if (!Usuarios::existemUsuarios()) {
        if (!definirCredenciais(login, senha, erro))
            return false;
        Atividades::registrarSenhaRedefinida(login.trimmed(), QStringLiteral("cfg_acesso"), 1);
        return true;
    }

    // Uma linha só no registro, a da redefinição (o gatilho da troca fica calado)
    Transacao tr;
    if (!tr.ok())
        return falhar(erro, tr.erro());
    const Atividades::Pausa pausa;
    // O código que chegou por e-mail já provou quem é: a troca vai como o próprio sistema
    const Usuarios::PeloSistema sistema;
    bool ok = Usuarios::trocarSenha(login, senha, erro);
    if (ok) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT id, login FROM usuarios WHERE login = ? COLLATE NOCASE"));
        q.addBindValue(login.trimmed());
        if (q.exec() && q.next())
            Atividades::registrarSenhaRedefinida(q.value(1).toString(), QStringLiteral("usuarios"), q.value(0).toLongLong());
        ok = tr.confirmar();
        if (!ok && erro)
            *erro = tr.erro();
    }
    if (!ok)
        tr.desfazer();
    return ok;
}

int AuthSistema::bloqueioMinutos()
{
    bool ok = false;
    const int m = CfgApp::valor(QStringLiteral("bloqueio_minutos"), QStringLiteral("10")).toInt(&ok);
    return ok ? limitarMinutos(m) : 10;
}

bool AuthSistema::salvarBloqueioMinutos(int minutos, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, erro))
        return false;
    // Quem chama dentro de uma transação a desfaz no falso
    if (!CfgApp::salvar(QStringLiteral("bloqueio_minutos"), QString::number(limitarMinutos(minutos)), erro))
        return false;
    OndrelAcesso::BloqueioInatividade::instancia().recarregar();
    return true;
}

void AuthSistema::configurarModuloAcesso(ChamadaDaApi chamarApi)
{
    OndrelAcesso::Produto p;
    p.nome = QStringLiteral("tarvelo");
    p.suporte = QStringLiteral("Fale com o suporte: %1.").arg(QLatin1String(kEmailSuporte));
    p.origemDoEmail = QStringLiteral("do seu Meu Cadastro");
    p.loginAtual = &AuthSistema::loginAtual;
    p.verificarCredenciais = &AuthSistema::verificarCredenciais;
    p.definirCredenciais = &AuthSistema::redefinirPorCodigo;
    p.chamarApi = std::move(chamarApi);
    p.bloqueioMinutos = &AuthSistema::bloqueioMinutos;
    OndrelAcesso::configurar(p);
}

/*
 * Drives a permission check in which each listed write operation is tried as four test users, and
 * a full text dump of the database before and after shows whether it wrote anything. The data slot
 * turns the operations into rows, and the test slot finds the row's operation by name and runs the
 * check. That check logs in, dumps, calls the operation, dumps again and compares the user's level
 * with the one required. The database, the session and two flags outlive a row: init() must
 * prepare the database before the row runs, and cleanup() then decides whether the next row may
 * reuse it.
 */
#include "NiveisDeTeste.h"

#include "BancoTeste.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QVariant>

#include <algorithm>

namespace NiveisDeTeste {

namespace {

// The position in Usuarios::modulos(), or -1 for an unknown key. idDo() adds it to a base id, so
// entrarComo() turns away -1 before any id is built.
int indiceDoModulo(const QString &modulo)
{
    const auto &lista = Usuarios::modulos();
    for (int i = 0; i < lista.size(); ++i)
        if (lista.at(i).first == modulo)
            return i;
    return -1;
}

// The module is part of the login only where the permissions depend on it, so Consulta and Tudo
// each share one user across all modules.
QString loginDo(Perfil perfil, const QString &modulo)
{
    switch (perfil) {
    case Perfil::Consulta:
        return QStringLiteral("consulta");
    case Perfil::SoVer:
        return QStringLiteral("sover_") + modulo;
    case Perfil::SemAcesso:
        return QStringLiteral("semacesso_") + modulo;
    case Perfil::Tudo:
        break;
    }
    return QStringLiteral("chefe");
}

// Ids are fixed by profile and module position: at index 2, SoVer gets 912 and SemAcesso 942. The
// two ranges stay apart only while the index is below 30, since 910 + 30 is already the first
// SemAcesso id.
qint64 idDo(Perfil perfil, const QString &modulo)
{
    switch (perfil) {
    case Perfil::Consulta:
        return 901;
    case Perfil::SoVer:
        return 910 + indiceDoModulo(modulo);
    case Perfil::SemAcesso:
        return 940 + indiceDoModulo(modulo);
    case Perfil::Tudo:
        break;
    }
    return 902;
}

// Null gets its own mark so that a change between null and empty text shows up. Binary values
// become size plus SHA-1, which keeps the line short yet still reveals a change in content.
QString textoDoValor(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("∅");
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        return QStringLiteral("bytes:%1:%2").arg(b.size()).arg(
            QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex()));
    }
    return v.toString();
}

} // namespace

const QList<Perfil> &perfis()
{
    static const QList<Perfil> lista = {Perfil::Consulta, Perfil::SoVer, Perfil::SemAcesso, Perfil::Tudo};
    return lista;
}

QString nomeDoPerfil(Perfil perfil)
{
    switch (perfil) {
    case Perfil::Consulta:
        return QStringLiteral("Consulta");
    case Perfil::SoVer:
        return QStringLiteral("Só ver");
    case Perfil::SemAcesso:
        return QStringLiteral("sem acesso");
    case Perfil::Tudo:
        break;
    }
    return QStringLiteral("administrador");
}

// For Consulta the level is read from the same model that entrarComo() stores, so expectation and
// user can't drift apart; a module absent from the model counts as 0. For SoVer and SemAcesso the
// answer holds only for the module the user was created for.
int nivelNoModulo(Perfil perfil, const QString &modulo)
{
    switch (perfil) {
    case Perfil::Consulta: {
        Usuarios::Usuario u;
        Usuarios::aplicarModelo(u, Usuarios::Consulta);
        return u.permissoes.value(modulo, 0);
    }
    case Perfil::SoVer:
        return 1;
    case Perfil::SemAcesso:
        return 0;
    case Perfil::Tudo:
        break;
    }
    return 3;
}

bool entrarComo(Perfil perfil, const QString &modulo)
{
    // Static, so the costly hash is computed once per process and shared by all the test users.
    static const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
    if (hash.isEmpty() || indiceDoModulo(modulo) < 0) {
        qWarning("sem o hash da senha de teste ou módulo desconhecido: %s", qPrintable(modulo));
        return false;
    }
    Usuarios::Usuario u;
    if (perfil == Perfil::Consulta) {
        Usuarios::aplicarModelo(u, Usuarios::Consulta);
    } else if (perfil == Perfil::Tudo) {
        Usuarios::aplicarModelo(u, Usuarios::Administrador);
    } else {
        // Level 3 everywhere first, then the module under test is lowered. The order matters: the
        // second insert replaces the first, so a refusal can come only from that one module.
        for (const auto &m : Usuarios::modulos())
            u.permissoes.insert(m.first, 3);
        u.permissoes.insert(modulo, perfil == Perfil::SoVer ? 1 : 0);
        // Com o direito de publicar: o que decide é só o nível do módulo
        u.publicarAnuncios = true;
    }
    const QString login = loginDo(perfil, modulo);
    QSqlQuery q;
    // OR IGNORE lets a reused database keep the row it already has instead of failing on the
    // repeated id.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO usuarios (id, login, nome, senha_hash, administrador, ativo, publicar_anuncios, "
                             "permissoes, criado_em) VALUES (?, ?, ?, ?, ?, 1, ?, ?, '2025-01-02 08:00:00')"));
    q.addBindValue(idDo(perfil, modulo));
    q.addBindValue(login);
    q.addBindValue(nomeDoPerfil(perfil));
    q.addBindValue(hash);
    q.addBindValue(u.administrador ? 1 : 0);
    q.addBindValue(u.publicarAnuncios ? 1 : 0);
    q.addBindValue(OndrelUsuarios::jsonDePermissoes(u.permissoes));
    if (!q.exec()) {
        qWarning("o usuário de teste não foi gravado: %s", qPrintable(q.lastError().text()));
        return false;
    }
    // A mesma linha em cada banco novo: a sessão que já é desse usuário continua valendo
    if (Usuarios::logado() && Usuarios::atual().login == login && Usuarios::atual().id == idDo(perfil, modulo))
        return true;
    QString erro;
    if (!Usuarios::entrar(login, QStringLiteral("s"), &erro)) {
        qWarning("não entrou como %s: %s", qPrintable(login), qPrintable(erro));
        return false;
    }
    return true;
}

QString nomeDoModulo(const QString &modulo)
{
    // Cuts the label at the first " (", so "Contratos (x)" gives "Contratos". An unknown key comes
    // back unchanged.
    for (const auto &m : Usuarios::modulos())
        if (m.first == modulo)
            return m.second.section(QStringLiteral(" ("), 0, 0);
    return modulo;
}

Retrato retrato()
{
    Retrato r;
    QSqlQuery tabelas;
    if (!tabelas.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        QTest::qFail("não li as tabelas do banco", __FILE__, __LINE__);
        return r;
    }
    QStringList nomes;
    while (tabelas.next())
        nomes << tabelas.value(0).toString();
    for (const QString &tabela : std::as_const(nomes)) {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(tabela))) {
            // A table that can't be read still gets an entry with the error text, so it isn't
            // mistaken for an empty one.
            r.insert(tabela, {QStringLiteral("(não li: %1)").arg(q.lastError().text())});
            continue;
        }
        QStringList linhas;
        const int colunas = q.record().count();
        while (q.next()) {
            QStringList valores;
            for (int c = 0; c < colunas; ++c)
                valores << q.record().fieldName(c) + QLatin1Char('=') + textoDoValor(q.value(c));
            linhas << valores.join(QStringLiteral(" | "));
        }
        // The SELECT has no ORDER BY, so the rows are sorted to keep their order from counting as
        // a change.
        std::sort(linhas.begin(), linhas.end());
        r.insert(tabela, linhas);
    }
    return r;
}

// Rows have no identity here, so an update shows as two lines: one "+" with the new text and one
// "-" with the old. Whole rows are compared; the cut to 300 characters affects only the message.
QString diferenca(const Retrato &antes, const Retrato &depois)
{
    QStringList mudou;
    QStringList tabelas = antes.keys() + depois.keys();
    tabelas.removeDuplicates();
    for (const QString &t : std::as_const(tabelas)) {
        const QStringList a = antes.value(t);
        const QStringList d = depois.value(t);
        if (a == d)
            continue;
        for (const QString &l : d)
            if (!a.contains(l))
                mudou << t + QStringLiteral(" + ") + l.left(300);
        for (const QString &l : a)
            if (!d.contains(l))
                mudou << t + QStringLiteral(" - ") + l.left(300);
        if (!antes.contains(t) || !depois.contains(t))
            mudou << t + (antes.contains(t) ? QStringLiteral(" (sumiu)") : QStringLiteral(" (nova)"));
    }
    return mudou.join(QLatin1Char('\n'));
}

void linhas(const QList<Operacao> &operacoes)
{
    QTest::addColumn<int>("perfil");
    QTest::addColumn<QString>("operacao");
    // Por perfil e depois por módulo: cada usuário entra uma vez só para as operações do seu módulo
    for (const Perfil p : perfis()) {
        QList<Operacao> ordem = operacoes;
        // Stable, so operations of the same module keep the order in which they were listed.
        std::stable_sort(ordem.begin(), ordem.end(),
                         [](const Operacao &a, const Operacao &b) { return a.modulo < b.modulo; });
        for (const Operacao &o : std::as_const(ordem))
            QTest::newRow(qPrintable(o.nome + QStringLiteral(" — ") + nomeDoPerfil(p))) << int(p) << o.nome;
    }
}

// The pointer refers into the caller's list and is valid only while that list lives. With repeated
// names the first one wins.
const Operacao *procurar(const QList<Operacao> &operacoes, const QString &nome)
{
    for (const Operacao &o : operacoes)
        if (o.nome == nome)
            return &o;
    return nullptr;
}

void conferir(const Operacao &operacao, Perfil perfil)
{
    QVERIFY2(entrarComo(perfil, operacao.modulo), "não entrou com o usuário de teste");
    // Taken after the login, because entrarComo() may insert the user's row and that must not
    // count as a write by the operation.
    const Retrato antes = retrato();
    QString erro;
    const bool ok = operacao.chamar(&erro);
    const Retrato depois = retrato();
    const QString mudou = diferenca(antes, depois);
    // With a required level of 2, SoVer (1) must be refused and Tudo (3) must succeed. Success
    // alone isn't enough: the dump has to differ too.
    if (nivelNoModulo(perfil, operacao.modulo) >= operacao.nivel) {
        QVERIFY2(ok, qPrintable(QStringLiteral("quem pode foi recusado: ") + erro));
        QVERIFY2(!mudou.isEmpty(), "a operação deu certo sem gravar nada");
        return;
    }
    QVERIFY2(!ok, qPrintable(QStringLiteral("passou sem o nível; gravou:\n") + mudou));
    QVERIFY2(erro.startsWith(QStringLiteral("O seu usuário ")) && erro.contains(nomeDoModulo(operacao.modulo)),
             qPrintable(QStringLiteral("a recusa não diz o módulo: ") + erro));
    QVERIFY2(mudou.isEmpty(), qPrintable(QStringLiteral("recusada, mas gravou:\n") + mudou));
}

BancoDasLinhas::BancoDasLinhas(std::function<void()> montar) : m_montar(std::move(montar)) {}

// Defined here because the header only forward-declares BancoTeste, and unique_ptr needs the
// complete type to destroy it.
BancoDasLinhas::~BancoDasLinhas() = default;

bool BancoDasLinhas::preparar(QString *erro)
{
    if (m_banco && !m_sujo)
        return true;
    // Destroys the old database before the new one is built; the assignment alone would have both
    // alive at once. If opening fails, m_sujo is still true and the next call tries again.
    m_banco.reset();
    m_banco = std::make_unique<BancoTeste>();
    if (!m_banco->ok()) {
        if (erro)
            *erro = m_banco->erro();
        return false;
    }
    if (m_montar)
        m_montar();
    // Uma montagem que falhou não serve à linha seguinte
    m_sujo = QTest::currentTestFailed();
    return !m_sujo;
}

QString BancoDasLinhas::pasta() const { return m_banco ? m_banco->pasta() : QString(); }

TesteDasGravacoes::TesteDasGravacoes(std::function<void()> montar)
    : m_banco(std::move(montar))
{
}

void TesteDasGravacoes::init()
{
    QString erro;
    QVERIFY2(m_banco.preparar(&erro), qPrintable(erro));
}

void TesteDasGravacoes::cleanup()
{
    if (QTest::currentTestFailed() || m_gravou)
        m_banco.sujar();
    // Back to the cautious default: a subclass's own slot that says nothing is taken to have
    // written, and its database is rebuilt.
    m_gravou = true;
}

// The session is kept between rows, so it is closed only once, after the last test.
void TesteDasGravacoes::cleanupTestCase() { Usuarios::sair(); }

void TesteDasGravacoes::cadaGravacaoConfereONivel_data() { linhas(operacoes()); }

void TesteDasGravacoes::cadaGravacaoConfereONivel()
{
    QFETCH(int, perfil);
    QFETCH(QString, operacao);
    // Só a linha de quem pode tudo grava: as recusas deixam o banco servindo à linha seguinte
    m_gravou = Perfil(perfil) == Perfil::Tudo;
    // Kept in a local variable because op points into it; searching a temporary list would leave
    // the pointer dangling.
    const QList<Operacao> lista = operacoes();
    const Operacao *op = procurar(lista, operacao);
    QVERIFY(op);
    conferir(*op, Perfil(perfil));
}

} // namespace NiveisDeTeste

/*
 * Gets tests past the access dialogs in two ways. The dialog route hands Interacao::quandoModal a
 * handler for a given title, which then fills the fields and presses Enter through
 * preencherEEntrar. The direct route uses no window: it inserts a user row on the default
 * connection and signs in through Usuarios, so the database must already be open.
 */
#include "AcessoTeste.h"

#include "Interacao.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace AcessoTeste {

void preencherEEntrar(QWidget *dialogo, const QList<QPair<QString, QString>> &campos)
{
    QLineEdit *ultimo = nullptr;
    for (const auto &[nome, texto] : campos) {
        auto *c = dialogo->findChild<QLineEdit *>(nome);
        // A missing field is logged and skipped, so Enter goes to the last field that was found;
        // if none was found, no key is pressed.
        if (!c) {
            qWarning() << "campo não encontrado:" << nome;
            continue;
        }
        c->setFocus();
        c->clear();
        Interacao::digitar(c, texto);
        ultimo = c;
    }
    if (ultimo)
        QTest::keyClick(ultimo, Qt::Key_Return);
}

void criarAcessoQuandoAparecer(const QString &login, const QString &senha)
{
    Interacao::quandoModal(QStringLiteral("Criar acesso ao sistema"), [login, senha](QWidget *d) {
        // The confirmation comes last because Enter is sent to the last field filled.
        preencherEEntrar(d, {{QStringLiteral("campoLogin"), login},
                             {QStringLiteral("campoSenha"), senha},
                             {QStringLiteral("campoConfirmar"), senha}});
    }, 20000);
}

void entrarQuandoAparecer(const QString &login, const QString &senha)
{
    Interacao::quandoModal(QStringLiteral("Entrar no tarvelo"), [login, senha](QWidget *d) {
        preencherEEntrar(d, {{QStringLiteral("campoLogin"), login}, {QStringLiteral("campoSenha"), senha}});
    }, 20000);
}

bool entrarComNivel(const QString &modulo, int nivel)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                             "VALUES ('u', 'Usuária', ?, 0, 1, ?)"));
    // The hash must come from the same password that is given to entrar below.
    q.addBindValue(OndrelUsuarios::hashDaSenha(QStringLiteral("s")));
    q.addBindValue(OndrelUsuarios::jsonDePermissoes({{modulo, nivel}}));
    if (!q.exec()) {
        qWarning() << "usuário de teste:" << q.lastError().text();
        return false;
    }
    QString erro;
    if (!Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro)) {
        qWarning() << "não entrou:" << erro;
        return false;
    }
    // Reading the level back makes the result false when the session holds a different level from
    // the one written.
    return Usuarios::nivel(modulo) == nivel;
}

} // namespace AcessoTeste

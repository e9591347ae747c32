/*
 * Gives a test its own data folder, settings folder and database, with SQL shortcuts on the
 * default connection. The folder is process-wide state in DbLocal, so two instances alive at once
 * would disturb each other. The static shortcuts share one runner, which reports a failed
 * statement to QTest.
 */
#include "BancoTeste.h"

#include "banco/DbLocal.h"
#include "janela/Partida.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QtDebug>

BancoTeste::BancoTeste(bool abrir)
{
    // The old connection is closed before the folder changes under it.
    DbLocal::fechar();
    DbLocal::usarPastaDeDados(m_dir.path());
    // Preferências do usuário (larguras de coluna, ordenação...) também numa pasta própria
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/config"));
    // Without opening, ok() stays false until reabrir succeeds.
    if (abrir)
        m_ok = Partida::abrirBanco(&m_erro);
}

BancoTeste::~BancoTeste()
{
    // Closing here comes before m_dir is destroyed, which deletes the folder with the database
    // file.
    DbLocal::fechar();
    DbLocal::usarPastaDeDados(QString());
}

QString BancoTeste::caminhoDb() const { return DbLocal::caminhoDb(); }

bool BancoTeste::reabrir(QString *erro)
{
    DbLocal::fechar();
    QString e;
    m_ok = Partida::abrirBanco(&e);
    m_erro = e;
    if (erro)
        *erro = e;
    return m_ok;
}

void BancoTeste::fechar() { DbLocal::fechar(); }

namespace {
QSqlQuery rodar(const QString &sql, const QVariantList &params, bool *ok = nullptr)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    const bool rodou = q.exec();
    if (ok)
        *ok = rodou;
    if (!rodou) {
        const QByteArray msg = "SQL de teste falhou: " + q.lastError().text().toUtf8() + "\n" + sql.toUtf8();
        // qFail records the failure but does not stop the test function, so callers still get a
        // query back.
        QTest::qFail(msg.constData(), __FILE__, __LINE__);
    }
    return q;
}
} // namespace

QVariant BancoTeste::valor(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = rodar(sql, params);
    // No row gives an invalid QVariant, which contar turns into 0.
    return q.next() ? q.value(0) : QVariant();
}

int BancoTeste::contar(const QString &sql, const QVariantList &params) { return valor(sql, params).toInt(); }

bool BancoTeste::exec(const QString &sql, const QVariantList &params)
{
    bool ok = false;
    rodar(sql, params, &ok);
    return ok;
}

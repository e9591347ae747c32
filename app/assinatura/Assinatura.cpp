/*
 * Turns the latest signature request recorded in assinaturas into a short status label, and
 * answers the dialog entry points and the pending check with a message. The database is only read
 * here, and no request goes to the network. A document with no request gives a default Situacao,
 * whose label is empty.
 */
#include "assinatura/Assinatura.h"

#include "comuns/TelaIndisponivel.h"

#include <QMessageBox>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

namespace Assinatura {

QString Situacao::texto() const
{
    // Stays empty for an unknown or blank state. The waiting label shows how many are still to
    // sign, not how many have signed: assinados 1 and total 3 give "Aguardando 2 de 3".
    QString t;
    if (situacao == QLatin1String("assinado"))
        t = QStringLiteral("✅ Assinado");
    else if (situacao == QLatin1String("recusado"))
        t = QStringLiteral("❌ Recusado");
    else if (situacao == QLatin1String("erro"))
        t = QStringLiteral("⚠ Erro");
    else if (situacao == QLatin1String("aguardando"))
        t = QStringLiteral("⏳ Aguardando %1 de %2").arg(total - assinados).arg(total);
    // The empty check keeps a document without a request from showing a lone " (teste)".
    if (teste && !t.isEmpty())
        t += QStringLiteral(" (teste)");
    return t;
}

Situacao situacaoDoDocumento(qint64 idDocumento)
{
    Situacao s;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, situacao, assinados, total, teste FROM assinaturas "
                             "WHERE id_documento = ? OR id_documento_assinado = ? ORDER BY id DESC LIMIT 1"));
    // The same id is bound twice, once for each placeholder, so the sent document and its signed
    // copy lead to the same request.
    q.addBindValue(idDocumento);
    q.addBindValue(idDocumento);
    if (q.exec() && q.next()) {
        s.id = q.value(0).toLongLong();
        s.situacao = q.value(1).toString();
        s.assinados = q.value(2).toInt();
        s.total = q.value(3).toInt();
        s.teste = q.value(4).toInt() != 0;
    }
    return s;
}

// Ponto de extensão: o envio e a conta do serviço chegam com o subsistema de assinatura eletrônica.
bool enviarDialogo(QWidget *pai, qint64)
{
    QMessageBox::information(pai, QStringLiteral("Assinatura digital"), TelaIndisponivel::texto());
    return false;
}

void configurar(QWidget *pai)
{
    QMessageBox::information(pai, QStringLiteral("Assinatura digital"), TelaIndisponivel::texto());
}

Cliente::Cliente(QObject *pai)
    : QObject(pai)
{
}

// The count given to the callback is 0 on both paths. The text is settled before the timer is set
// and copied into the lambda, because the query no longer exists when it runs.
void Cliente::conferirPendentes(std::function<void(int, const QString &)> concluir, qint64)
{
    QSqlQuery q;
    const bool ha = q.exec(QStringLiteral("SELECT 1 FROM assinaturas WHERE situacao = 'aguardando' LIMIT 1")) && q.next();
    const QString texto = ha ? TelaIndisponivel::texto() : QStringLiteral("Nenhum documento aguardando assinatura.");
    // Sempre depois, como a resposta de rede de verdade
    QTimer::singleShot(0, this, [concluir, texto] {
        if (concluir)
            concluir(0, texto);
    });
}

void iniciarAcompanhamento(QObject *) {}

} // namespace Assinatura

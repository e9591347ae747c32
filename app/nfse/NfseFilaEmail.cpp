#include "nfse/Nfse.h"

#include <QSqlQuery>
#include <QVariant>

// Provisório: a fila de e-mails das notas chega com a emissão de notas; até lá, desligada.
namespace Nfse {

FilaEmail *FilaEmail::instancia()
{
    static FilaEmail *fila = new FilaEmail;
    return fila;
}

FilaEmail::FilaEmail() = default;

void FilaEmail::retomar() {}

bool FilaEmail::ativado() { return false; }

bool FilaEmail::emailDaNota(int, QString *email, QString *erro)
{
    if (email)
        email->clear();
    if (erro)
        *erro = QStringLiteral("O envio da nota por e-mail não está ligado neste computador.");
    return false;
}

void FilaEmail::adicionar(int) { Q_EMIT mudou(); }

void FilaEmail::depoisDaEmissao(int) {}

bool FilaEmail::naFila(int idNota) const
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT email_situacao FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    return q.exec() && q.next() && q.value(0).toString() == QLatin1String("fila");
}

QString FilaEmail::situacao(int) const { return QString(); }

void FilaEmail::gravar(int, const QString &, const QString &, const QString &) { Q_EMIT mudou(); }

void FilaEmail::processar() {}

} // namespace Nfse

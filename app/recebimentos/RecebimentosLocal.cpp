#include "recebimentos/RecebimentosLocal.h"

// Provisório: as cobranças no banco chegam com a baixa automática.
namespace RecebimentosLocal {

ContasRecebimento::Conta contaDaReferencia(const QString &) { return {}; }
QString ambienteEmUso() { return QStringLiteral("producao"); }
void gravarAmbiente(const QString &) {}
bool valeBuscarPagamentos() { return false; }

void cobrar(QNetworkAccessManager *, const QString &, const QString &, qint64, OndrelRecebimentos::Fim fim)
{
    OndrelRecebimentos::Resultado r;
    r.erro = QStringLiteral("sem_baixa_automatica");
    r.mensagem = QStringLiteral("A conta desta cobrança não tem baixa automática ligada: vai o PIX simples.");
    if (fim)
        fim(r);
}

void atualizarSituacao(const QString &, const QString &) {}

int cancelarAbertas(const QString &, const QString &, const QString &) { return 0; }

} // namespace RecebimentosLocal

#include "comum/recebimentos/OndrelRecebimentos.h"

#include <QCryptographicHash>
#include <QUrlQuery>
#include <QUuid>

// Provisório: o pedido comum e os caminhos. A tabela dos erros, o selo e o envio da conta ainda não.
namespace OndrelRecebimentos {

namespace {

Programa &programa()
{
    static Programa p;
    return p;
}

QString nomeDoPrograma() { return programa().nome.isEmpty() ? QStringLiteral("programa") : programa().nome; }

void repassar(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho, const QJsonObject *corpo,
              RespostaHttp fim)
{
    if (programa().requisitar)
        programa().requisitar(rede, verbo, caminho, corpo, std::move(fim));
    else if (fim)
        fim(0, QJsonObject(), QStringLiteral("recebimentos sem configurar"));
}

Resultado resultadoDe(int status, const QJsonObject &resposta, const QString &erroRede)
{
    Resultado r;
    r.ok = status >= 200 && status <= 299;
    r.status = status;
    r.json = resposta;
    if (!r.ok) {
        r.erro = resposta.value(QStringLiteral("erro")).toVariant().toString();
        r.mensagem = mensagemDeErro(status, resposta, erroRede);
    }
    return r;
}

void chamar(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho, const QJsonObject *corpo,
            Fim fim)
{
    repassar(rede, verbo, caminho, corpo, [fim = std::move(fim)](int status, const QJsonObject &resposta, const QString &erro) {
        if (fim)
            fim(resultadoDe(status, resposta, erro));
    });
}

} // namespace

void configurar(const Programa &p) { programa() = p; }

void listarBancos(QNetworkAccessManager *rede, Fim fim)
{
    chamar(rede, "GET", QStringLiteral("/v1/recebimentos/bancos"), nullptr, std::move(fim));
}

void listarContas(QNetworkAccessManager *rede, const QString &ambiente, Fim fim)
{
    chamar(rede, "GET", QStringLiteral("/v1/recebimentos/contas?ambiente=") + ambiente, nullptr, std::move(fim));
}

void enviarConta(QNetworkAccessManager *, const QString &, const QString &, bool, const QString &, const QString &,
                 const QString &, const QString &, QByteArray certificado, QString senha, QString tokenSandbox, Fim fim)
{
    apagar(certificado);
    apagar(senha);
    apagar(tokenSandbox);
    if (fim)
        fim(resultadoDe(0, QJsonObject(), QStringLiteral("envio da conta ainda não feito")));
}

void mudarApelido(QNetworkAccessManager *rede, const QString &contaId, const QString &apelido, Fim fim)
{
    const QJsonObject corpo{{QStringLiteral("apelido"), apelido.trimmed().left(40)}};
    chamar(rede, "PATCH", QStringLiteral("/v1/recebimentos/contas/") + contaId, &corpo, std::move(fim));
}

void confirmarConta(QNetworkAccessManager *rede, const QString &contaId, const QString &codigo, Fim fim)
{
    const QJsonObject corpo{{QStringLiteral("codigo"), codigo.trimmed()}};
    chamar(rede, "POST", QStringLiteral("/v1/recebimentos/contas/") + contaId + QStringLiteral("/confirmar"), &corpo,
           std::move(fim));
}

void desativarConta(QNetworkAccessManager *rede, const QString &contaId, Fim fim)
{
    chamar(rede, "DELETE", QStringLiteral("/v1/recebimentos/contas/") + contaId, nullptr, std::move(fim));
}

void criarCobranca(QNetworkAccessManager *rede, qint64 valorCentavos, const QString &referencia,
                   const QString &competencia, const QString &idempotencia, const QString &contaId, Fim fim,
                   const QJsonObject &encargos)
{
    QJsonObject ref{{QStringLiteral("id_paciente"), referencia}};
    if (!competencia.isEmpty())
        ref.insert(QStringLiteral("competencia"), competencia);
    QJsonObject corpo{{QStringLiteral("valor_centavos"), valorCentavos},
                      {QStringLiteral("referencia"), ref},
                      {QStringLiteral("idempotencia"), idempotencia},
                      {QStringLiteral("conta_id"), contaId}};
    if (!encargos.isEmpty())
        corpo.insert(QStringLiteral("encargos"), encargos);
    chamar(rede, "POST", QStringLiteral("/v1/recebimentos/cobrancas"), &corpo, std::move(fim));
}

void consultarCobranca(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim)
{
    chamar(rede, "GET", QStringLiteral("/v1/recebimentos/cobrancas/") + cobrancaId, nullptr, std::move(fim));
}

void cancelarCobranca(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim)
{
    chamar(rede, "DELETE", QStringLiteral("/v1/recebimentos/cobrancas/") + cobrancaId, nullptr, std::move(fim));
}

void buscarPagamentos(QNetworkAccessManager *rede, const QString &desde, Fim fim)
{
    QUrlQuery consulta;
    consulta.addQueryItem(QStringLiteral("desde"), desde);
    chamar(rede, "GET", QStringLiteral("/v1/recebimentos/pagamentos?") + consulta.toString(QUrl::FullyEncoded),
           nullptr, std::move(fim));
}

void simuladoPagar(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim)
{
    const QJsonObject corpo;
    chamar(rede, "POST", QStringLiteral("/v1/recebimentos/simulado/pagar/") + cobrancaId, &corpo, std::move(fim));
}

void simuladoDevolver(QNetworkAccessManager *rede, const QString &cobrancaId, qint64 valorCentavos, Fim fim)
{
    const QJsonObject corpo{{QStringLiteral("valor_centavos"), valorCentavos}};
    chamar(rede, "POST", QStringLiteral("/v1/recebimentos/simulado/devolver/") + cobrancaId, &corpo, std::move(fim));
}

QString novaIdempotencia() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString mensagemDeErro(int status, const QJsonObject &resposta, const QString &erroRede)
{
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do %1 (%2).").arg(nomeDoPrograma(), erroRede);
    if (programa().textoDoErro) {
        const QString proprio = programa().textoDoErro(status, resposta);
        if (!proprio.isEmpty())
            return proprio;
    }
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

QString impressaoDigital(const QString &chaveBase64)
{
    const QByteArray bytes = QByteArray::fromBase64(chaveBase64.toLatin1());
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool impressaoAceita(const QString &impressao)
{
    for (const QString &aceita : programa().impressoesAceitas)
        if (!aceita.isEmpty() && aceita.compare(impressao, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString selar(const QByteArray &, QByteArray texto, QString *erro)
{
    apagar(texto);
    if (erro)
        *erro = QStringLiteral("Falha ao selar o certificado.");
    return QString();
}

void apagar(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

void apagar(QString &texto)
{
    texto.fill(QLatin1Char(' '));
    texto.clear();
}

} // namespace OndrelRecebimentos

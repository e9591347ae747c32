/*
 * Builds the description of tarvelo's notice tests: the kinds of notice, the fields to fill in and
 * the callbacks that do the work. The typed values go through montarDados, which checks the due
 * date and makes the request body; chamarServidor posts a body, and avisosDaResposta turns the
 * reply into remarks for the user. Type ids, field names and JSON keys are matched as plain text
 * between these functions, so a rename has to be made on both sides.
 */
#include "avisos/TesteAvisoTarvelo.h"

#include "api/ApiHttp.h"
#include "avisos/Avisos.h"
#include "recebimentos/PixBrCode.h"

#include <QCoreApplication>
#include <QDate>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {

// Um gerenciador só para todos os pedidos de teste; volta a ser criado quando o anterior sumiu
QNetworkAccessManager *rede()
{
    // QPointer goes back to null by itself when the application deletes its child; a plain static
    // pointer would be left dangling.
    static QPointer<QNetworkAccessManager> gerenciador;
    if (!gerenciador)
        gerenciador = new QNetworkAccessManager(QCoreApplication::instance());
    return gerenciador.data();
}

// O PIX de exemplo: o do primeiro condomínio (pela cota) que recebe PIX, para a taxa de condomínio;
// senão o da conta da própria imobiliária
QString pixDoExemplo(const QString &assunto, const QString &competencia, qint64 centavos)
{
    if (assunto == QLatin1String("condominio")) {
        const int cota = PixBrCode::primeiraCotaComPix();
        if (cota > 0) {
            const QString codigo =
                PixBrCode::copiaEColaDaCobranca(QStringLiteral("U-") + QString::number(cota), competencia, centavos);
            // An empty code is not an error here: the flow drops to the agency's own account
            // below.
            if (!codigo.isEmpty())
                return codigo;
        }
    }
    // Returned as it comes, even empty; montarDados tests for that.
    return PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-0"), competencia, centavos);
}

// The second parameter is ignored and the output pointers may be null. On failure only *erro is
// written, so the other outputs keep what they had.
bool montarDados(const QString &tipo, const QString &, const QMap<QString, QString> &valores, QString *tipoDoAviso,
                 QJsonObject *dados, QJsonObject *referencia, QString *erro)
{
    // "cobranca_condominio" splits into the notice "cobranca" and the subject "condominio";
    // without an underscore the subject would be empty.
    const QString aviso = tipo.section(QLatin1Char('_'), 0, 0);
    const QString assunto = tipo.section(QLatin1Char('_'), 1, 1);

    // A missing key reads as empty text and is refused just like a malformed date.
    const QDate vencimento = QDate::fromString(valores.value(QStringLiteral("vencimento")), QStringLiteral("yyyy-MM-dd"));
    if (!vencimento.isValid()) {
        if (erro)
            *erro = QStringLiteral("Escolha o vencimento.");
        return false;
    }
    bool lido = false;
    // The text has to be a whole number of cents: "150000" stands for R$ 1.500,00, while a
    // formatted "1.500,00" fails the conversion and counts as 0.
    qint64 centavos = valores.value(QStringLiteral("valor")).toLongLong(&lido, 10);
    if (!lido)
        centavos = 0;
    // The billing month is the month of the due date: 2031-03-10 gives "2031-03".
    const QString competencia = vencimento.toString(QStringLiteral("yyyy-MM"));

    QJsonObject d;
    // The cuts at 120 and 80 repeat the limits declared for these fields in produto(); change them
    // together.
    d.insert(QStringLiteral("nome"), valores.value(QStringLiteral("nome")).left(120));
    d.insert(QStringLiteral("assunto"), assunto);
    d.insert(QStringLiteral("imovel"), valores.value(QStringLiteral("imovel")).left(80));
    d.insert(QStringLiteral("competencia"), competencia);
    d.insert(QStringLiteral("vencimento_iso"), vencimento.toString(QStringLiteral("yyyy-MM-dd")));
    d.insert(QStringLiteral("valor_centavos"), centavos);
    // Only a charge carries a PIX code, never a reminder. With no code the key is left out instead
    // of being sent empty.
    if (aviso == QLatin1String("cobranca")) {
        const QString pix = pixDoExemplo(assunto, competencia, centavos);
        if (!pix.isEmpty())
            d.insert(QStringLiteral("pix_copia_cola"), pix);
    }

    if (tipoDoAviso)
        *tipoDoAviso = aviso;
    if (dados)
        *dados = d;
    if (referencia)
        *referencia = QJsonObject();
    return true;
}

// The two checks are independent, so the list may hold none, one or two remarks. An absent key
// reads as empty text and adds nothing.
QStringList avisosDaResposta(const QJsonObject &resposta)
{
    QStringList avisos;
    const QString ignorado = resposta.value(QStringLiteral("pix_ignorado")).toString();
    if (ignorado == QLatin1String("template_desligado"))
        avisos << QStringLiteral("O modelo do WhatsApp com o botão do PIX ainda não está ligado no servidor do tarvelo: "
                                 "saiu a cobrança sem o PIX.");
    else if (!ignorado.isEmpty())
        avisos << QStringLiteral("A cobrança saiu SEM o botão do PIX (%1).").arg(ignorado);
    if (resposta.value(QStringLiteral("erro")).toString() == QLatin1String("pix_invalido"))
        avisos << QStringLiteral("O código PIX da conta não passou na conferência do servidor (%1). Confira a chave em "
                                 "Contas de recebimento.")
                      .arg(resposta.value(QStringLiteral("motivo")).toString());
    return avisos;
}

} // namespace

TesteAviso::Produto TesteAvisoTarvelo::produto()
{
    TesteAviso::Produto p;
    p.nome = QStringLiteral("tarvelo");
    p.quemRecebe = QStringLiteral("o inquilino ou o condômino");

    const QStringList campos = {QStringLiteral("nome"), QStringLiteral("imovel"), QStringLiteral("vencimento"),
                                QStringLiteral("valor")};
    // The first text of each entry is the id that montarDados takes apart, so it must keep the
    // notice_subject form.
    p.tipos = {
        {QStringLiteral("lembrete_aluguel"), QStringLiteral("Lembrete do vencimento do aluguel"), campos},
        {QStringLiteral("cobranca_aluguel"), QStringLiteral("Cobrança do aluguel em aberto"), campos},
        {QStringLiteral("lembrete_condominio"), QStringLiteral("Lembrete do vencimento da taxa de condomínio"), campos},
        {QStringLiteral("cobranca_condominio"), QStringLiteral("Cobrança da taxa de condomínio em aberto"), campos},
    };
    p.campos = {
        {QStringLiteral("nome"), QStringLiteral("Nome de quem paga:"), TesteAviso::TipoCampo::Texto,
         QStringLiteral("Maria"), 120, QString()},
        {QStringLiteral("imovel"), QStringLiteral("Imóvel:"), TesteAviso::TipoCampo::Texto,
         QStringLiteral("Sala 3 - Rua de Exemplo, 100"), 80,
         QStringLiteral("Como o imóvel aparece na mensagem (até 80 letras)")},
        {QStringLiteral("vencimento"), QStringLiteral("Vencimento:"), TesteAviso::TipoCampo::Data, QStringLiteral("3"), 0,
         QStringLiteral("No lembrete, um dia que ainda vai chegar; na cobrança, um dia que já passou")},
        {QStringLiteral("valor"), QStringLiteral("Valor (R$):"), TesteAviso::TipoCampo::Valor,
         QStringLiteral("1.500,00"), 0, QString()},
    };

    p.montarDados = &montarDados;
    p.chamarServidor = [](const QString &caminho, const QJsonObject &corpo, TesteAviso::FimDoServidor fim) {
        // The inner function holds its own copy of fim, so it can still be called after this one
        // has returned.
        ApiHttp::requisitar(rede(), QByteArrayLiteral("POST"), caminho, &corpo,
                            [fim](int status, const QJsonObject &resposta, const QString &erroRede) {
                                if (fim)
                                    fim(status, resposta, erroRede);
                            });
    };
    // Sem o texto dos modelos aqui: a prévia do WhatsApp lista o modelo e os parâmetros numerados
    p.textoDoModelo = [](const QString &) { return QString(); };
    p.textoDoErro = [](int status, const QJsonObject &resposta, const QString &erroRede) {
        return Avisos::mensagemDeErro(status, resposta, erroRede);
    };
    p.avisosDaResposta = &avisosDaResposta;
    return p;
}

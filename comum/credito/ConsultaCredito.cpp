/*
 * Queries the credit record of a person or company at SPC Brasil over HTTPS, lists the products an
 * operator may use, and turns the answers into structures, Portuguese messages and an HTML report.
 * consultar and listarProdutos both build their request with requisicao, which uses up the
 * caller's password, and deliver the result later through a callback. interpretar fills a
 * Resultado from a good answer or words the failure, and listarProdutos borrows it for its own
 * errors. Addresses, timeouts and program texts sit in one shared Estado that is read when a
 * request or text is built, so set it up beforehand.
 */
#include "comum/credito/ConsultaCredito.h"
#include "comum/http/OndrelHttp.h"
#include "comum/json/OndrelJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ConsultaCredito {

namespace {

// Os endereços do SPC Brasil (a confirmar com a CDL de cada cidade) e o espaço de nomes do serviço SOAP
const QString kProducaoPadrao = QStringLiteral("https://servicos.spc.org.br");
const QString kTreinamentoPadrao = QStringLiteral("https://treinamento.spc.org.br");
const QString kEspacoDoServico = QStringLiteral("http://webservice.consulta.spcjava.spcbrasil.org");
const QString kEnvelopeSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEnderecamento = QStringLiteral("http://www.w3.org/2005/08/addressing");
// Uma consulta (o relatório inteiro de uma pessoa) ou a lista de produtos: poucos KB
constexpr qint64 kMaiorResposta = 8 * 1024 * 1024;

// Settings shared by the whole namespace. The defaults let requests work without definirEnderecos
// or definirTempos; the times are in milliseconds, 90 s for a query and 60 s for the product list.
struct Estado
{
    Programa programa;
    QString producao = kProducaoPadrao;
    QString treinamento = kTreinamentoPadrao;
    int tempoConsulta = 90000;
    int tempoProdutos = 60000;
};

Estado &estado()
{
    // Built on the first call and kept until the program ends. Nothing here locks it, so changing
    // settings while another thread builds a request needs coordination by the caller.
    static Estado e;
    return e;
}

// Zera os bytes no lugar (a senha e a credencial não ficam na memória depois do uso)
void zerar(QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        // volatile keeps the compiler from dropping these writes as useless, since nobody reads
        // the buffer afterwards. data() detaches a shared QByteArray first, so the zeros reach the
        // original buffer only when it is not shared.
        volatile char *p = bytes.data();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            p[i] = 0;
    }
}

// "https://host[:porta]" sem a barra do fim; vazio quando não é https:// com um host
QString origemHttps(const QString &texto)
{
    // QUrl lower-cases the scheme while parsing, so "HTTPS" typed in capitals passes the
    // comparison too.
    const QUrl url(texto.trimmed());
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QString();
    QString origem = QStringLiteral("https://") + url.host(QUrl::FullyEncoded);
    // port() is -1 when the text gives none. With 8443 the result ends in ":8443"; a path, query
    // or user name in the text is dropped, because callers append their own path to this origin.
    if (url.port() > 0)
        origem += QLatin1Char(':') + QString::number(url.port());
    return origem;
}

// A requisição com a credencial Basic: monta, põe no cabeçalho e zera as cópias; a senha do chamador sai vazia
QNetworkRequest requisicao(const QString &caminho, const Config &config, QByteArray &senha, int tempoMs)
{
    QNetworkRequest req(QUrl(enderecoDoAmbiente(config.ambiente) + caminho));
    // Qt counts this time without any bytes moving, so it limits a stalled transfer and not the
    // total length of a slow one.
    req.setTransferTimeout(tempoMs);
    OndrelHttp::pedirSemCompressao(req);
    // Só redireciona para a mesma origem; a credencial nunca vai a outro servidor
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Only the operator code is trimmed; the password goes in byte for byte. The server splits
    // Basic credentials at the first colon, so the operator code must not contain one.
    QByteArray credencial = config.operador.trimmed().toUtf8();
    credencial += ':';
    credencial += senha;
    QByteArray cabecalho = QByteArrayLiteral("Basic ") + credencial.toBase64();
    // The request gets a deep copy of the bytes. cabecalho therefore stays unshared, and zerar
    // below overwrites its real buffer instead of detaching from the one the request uses.
    req.setRawHeader(QByteArrayLiteral("Authorization"), QByteArray(cabecalho.constData(), cabecalho.size()));
    zerar(credencial);
    zerar(cabecalho);
    // senha is the caller's own variable, passed by reference: it is wiped and left empty, so each
    // new request needs the password supplied again. It has to come after the credential was
    // assembled.
    zerar(senha);
    senha.clear();
    return req;
}

// --- A leitura da resposta -------------------------------------------------------------------------------

struct LinhaDoQuadro
{
    // The JSON member that holds this section; preencher skips the row when the response lacks it.
    const char *membro;
    const char *titulo;
    // Chooses the heading colour in the report, red when true and grey when false. It does not
    // influence Resultado::restricao, which is read from the response itself.
    bool restritivo;
};

// The order of the rows is the order of the sections in Resultado::quadros and so in the report.
// Titles hold accented letters in UTF-8 and must be converted with fromUtf8.
const QList<LinhaDoQuadro> &quadrosConhecidos()
{
    static const QList<LinhaDoQuadro> t = {
        {"spc", "Registros no SPC (dívidas em atraso)", true},
        {"pendenciaFinanceira", "Pendências financeiras (outras fontes)", true},
        {"restricaoFinanceira", "Restrições de instituições financeiras", true},
        {"protesto", "Protestos em cartório", true},
        {"acao", "Ações judiciais", true},
        {"informacaoPoderJudiciario", "Informações do Poder Judiciário", true},
        {"ccf", "Cheques sem fundo (CCF do Banco Central)", true},
        {"chequeLojista", "Cheques devolvidos a lojistas", true},
        {"chequeSemFundoVarejo", "Cheques sem fundo no varejo", true},
        {"chequeSemFundoAchei", "Cheques sem fundo (antes do CCF)", true},
        {"chequeSemFundoAcheiCcf", "Cheques sem fundo (base CCF)", true},
        {"contraOrdem", "Cheques sustados", true},
        {"contumacia", "Cheques sustados repetidamente", true},
        {"participacaoFalencia", "Participação em empresas falidas", true},
        {"alertaDocumento", "Alertas de documento (perda, roubo, fraude)", true},
        {"consultaRealizada", "Consultas feitas por outras empresas", false},
    };
    return t;
}

QStringList chavesEmOrdem(const QJsonObject &o)
{
    QStringList k = o.keys(); // o QJsonObject já guarda as chaves em ordem
    std::sort(k.begin(), k.end());
    return k;
}

// Finds the object that carries the query result, however deeply the response wraps it. The object
// is recognised by having both "protocolo" and "consumidor", or by being the value of a
// "resultado" key. The search goes depth first in key order and gives an empty object when nothing
// matches, which interpretar treats as a failure.
QJsonObject acharRaiz(const QJsonObject &o)
{
    if (o.contains(QStringLiteral("protocolo")) && o.contains(QStringLiteral("consumidor")))
        return o;
    for (const QString &k : chavesEmOrdem(o)) {
        const QJsonValue v = o.value(k);
        if (!v.isObject())
            continue;
        if (k == QLatin1String("resultado"))
            return v.toObject();
        // An empty object doubles as "not found", so the search moves on to the next key.
        const QJsonObject achado = acharRaiz(v.toObject());
        if (!achado.isEmpty())
            return achado;
    }
    return QJsonObject();
}

// Digs the first readable error sentence out of JSON of unknown shape. In an object the known keys
// are tried first, in the order of the list, and only then are all values searched recursively; so
// {"erro":{"message":"x"}} gives "x". A bare string under an unknown key is ignored, since it
// could be a code or a time.
QString mensagemDoErro(const QJsonValue &v)
{
    static const char *const chaves[] = {"mensagem", "message", "descricao", "erro", "error", "detail", "faultstring"};
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (const char *c : chaves) {
            const QJsonValue m = o.value(QLatin1String(c));
            if (m.isString() && !m.toString().trimmed().isEmpty())
                return m.toString().trimmed();
        }
        for (const QString &k : chavesEmOrdem(o)) {
            const QString achado = mensagemDoErro(o.value(k));
            if (!achado.isEmpty())
                return achado;
        }
        return QString();
    }
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray()) {
            const QString achado = mensagemDoErro(e);
            if (!achado.isEmpty())
                return achado;
        }
    }
    return QString();
}

// Os números da resposta do birô passam por limites antes de virar inteiro: um número enorme (ou um que
// não é número) estouraria a conversão e mostraria um valor sem sentido; fica "ilegível"
const QString kIlegivel = QStringLiteral("(ilegível)");
const QString kDataIlegivel = QStringLiteral("(data ilegível)");
const QString kValorIlegivel = QStringLiteral("(valor ilegível)");
// Um inteiro que um double guarda exato (e que qualquer CPF, CNPJ ou protocolo cabe)
constexpr double kMaiorInteiro = 9007199254740992.0;
// As datas do ano 1 ao 9999, em milissegundos desde 1970
constexpr double kMenorMs = -62135596800000.0;
constexpr double kMaiorMs = 253402300799999.0;
// Mais que dez trilhões de reais não é valor de dívida nenhuma
constexpr double kMaiorValor = 1e13;

// Um número com casas (2,7) também é ilegível: cortá-lo mostraria outro número
bool inteiroDoJson(const QJsonValue &v, double limite, qint64 *saida)
{
    const std::optional<qint64> n = OndrelJson::inteiro(v);
    // Written as a negated <= so that a value that compares false is rejected too. With the limit
    // at 2147483647, 3000000000 fails; *saida is then left untouched, and callers rely on the 0
    // they put there.
    if (!n || !(std::fabs(double(*n)) <= limite))
        return false;
    *saida = *n;
    return true;
}

// Accepts only a JSON number within years 1 to 9999, so the conversion to qint64 cannot overflow.
// On failure *ms keeps its old value.
bool msDaData(const QJsonValue &v, qint64 *ms)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!(d >= kMenorMs && d <= kMaiorMs))
        return false;
    *ms = qint64(d);
    return true;
}

// Gives a printable text for a value that may come as a string, a number or an object with a
// description inside. null, booleans and arrays give an empty string, which callers take as
// "nothing to show".
QString textoDe(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Format 'f' with no decimals avoids exponent notation: 12345678909 stays "12345678909".
        // From 2^53 upwards a double no longer holds each integer exactly, so the number is
        // reported as illegible instead of nearly right.
        return std::fabs(d) < kMaiorInteiro ? QString::number(double(qRound64(d)), 'f', 0) : kIlegivel;
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // The first of these keys with a non-empty text wins, so a description is preferred to a
        // bare number. The value can itself be an object, hence the recursion.
        for (const char *c : {"descricao", "descricaoSituacao", "nome", "numero"}) {
            if (!o.contains(QLatin1String(c)))
                continue;
            const QString t = textoDe(o.value(QLatin1String(c)));
            if (!t.isEmpty())
                return t;
        }
    }
    return QString();
}

// Dates come either as milliseconds since 1970 or as ISO text; both leave as dd/MM/yyyy.
QString dataDoJson(const QJsonValue &v)
{
    if (v.isDouble()) {
        qint64 ms = 0;
        if (!msDaData(v, &ms))
            return kDataIlegivel;
        // The day is the one in the computer's time zone: 1700000000000 is 14/11/2023 22:13 UTC
        // and shows as 14/11/2023 at UTC-3, but as 15/11/2023 at UTC+2.
        const QDateTime d = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    if (!v.isString())
        return QString();
    const QString s = v.toString();
    // Only the first ten characters are parsed, so "2024-03-15T10:00:00" becomes "15/03/2024".
    // Text that does not start with a date is shown as received instead of being lost.
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : s;
}

// Condenses one record of any section into a single line such as "incluído em 15/03/2024 · R$
// 1.250,90 · credor: X". The sections use different member names, so the function tries them all
// and keeps those present; a record with none gives an empty line, which preencher leaves out. The
// text is still raw: html escapes it.
QString linhaDoDetalhe(const QJsonObject &r)
{
    QStringList partes;
    static const QList<QPair<const char *, const char *>> datas = {
        {"dataInclusao", "incluído em"}, {"dataOcorrencia", "em"},        {"dataVencimento", "venceu em"},
        {"dataProtesto", "protestado em"}, {"dataAcao", "em"},            {"dataConsulta", "consultado em"},
        {"dataUltimoCheque", "último em"}};
    for (const auto &[membro, rotulo] : datas) {
        if (!r.contains(QLatin1String(membro)))
            continue;
        const QString d = dataDoJson(r.value(QLatin1String(membro)));
        if (!d.isEmpty())
            partes << QString::fromUtf8(rotulo) + QLatin1Char(' ') + d;
    }
    for (const char *membro : {"valor", "valorAcao"}) {
        // Zero, negative and non-numeric values are left out. valorEmReais handles the ones too
        // large to be believed.
        const QJsonValue v = r.value(QLatin1String(membro));
        if (v.isDouble() && v.toDouble() > 0)
            partes << valorEmReais(v.toDouble());
    }
    const QJsonValue quantidade = r.value(QStringLiteral("quantidade"));
    // A missing count adds nothing, while a number that cannot be read is mentioned, so that the
    // reader knows the response did carry one.
    if (quantidade.isDouble()) {
        qint64 n = 0;
        if (inteiroDoJson(quantidade, std::numeric_limits<int>::max(), &n))
            partes << QStringLiteral("%1 cheque(s)").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n));
        else
            partes << QStringLiteral("quantidade de cheques ilegível");
    }
    static const QList<QPair<const char *, const char *>> nomes = {
        {"nomeAssociado", ""},     {"requerenteCredor", "credor: "}, {"nomeAutor", "autor: "}, {"tipoAcao", ""},
        {"vara", ""},              {"motivo", "motivo: "},           {"alinea", "alínea: "},   {"compradorFiadorAvalista", "como "},
        {"origem", "origem: "},    {"nomeEntidadeOrigem", ""},       {"nomeEntidade", ""}};
    for (const auto &[membro, prefixo] : nomes) {
        const QString t = textoDe(r.value(QLatin1String(membro)));
        // contains compares the text before its prefix is added, so it drops a name that already
        // stands in the line by itself, for example the same entity under nomeEntidadeOrigem and
        // nomeEntidade.
        if (t.isEmpty() || partes.contains(t))
            continue;
        partes << QString::fromUtf8(prefixo) + t;
    }
    for (const char *membro : {"cidadeAssociado", "origemAssociado"}) {
        const QJsonValue v = r.value(QLatin1String(membro));
        const QString t = textoDe(v);
        if (t.isEmpty())
            continue;
        QString lugar = t;
        // When the city comes as an object, its state is nested in estado.siglaUf and is appended
        // as "Cidade/UF"; a city given as plain text stays alone.
        if (v.isObject()) {
            const QJsonValue estadoUf = v.toObject().value(QStringLiteral("estado")).toObject().value(QStringLiteral("siglaUf"));
            if (estadoUf.isString() && !estadoUf.toString().isEmpty())
                lugar += QLatin1Char('/') + estadoUf.toString();
        }
        partes << lugar;
    }
    const QJsonValue cartorio = r.value(QStringLiteral("cartorio"));
    if (cartorio.isObject()) {
        const QJsonObject c = cartorio.toObject();
        QString t = QStringLiteral("cartório ") + textoDe(c.value(QStringLiteral("nome")));
        const QString cidade = textoDe(c.value(QStringLiteral("cidade")));
        if (!cidade.isEmpty())
            t += QStringLiteral(" (") + cidade + QLatin1Char(')');
        partes << t;
    }
    if (r.contains(QStringLiteral("contrato"))) {
        const QString t = textoDe(r.value(QStringLiteral("contrato")));
        if (!t.isEmpty())
            partes << QStringLiteral("contrato ") + t;
    }
    return partes.join(QStringLiteral(" · "));
}

// Words a failure for the user. The sentence sent by the SPC is matched before the status code is
// considered, because it tells apart causes that need different actions; the status only decides
// when no known sentence is found. The one exception is status 0, which means no usable reply
// arrived.
QString textoDoFracasso(int status, const QJsonObject &raiz)
{
    const QString frase = mensagemDoErro(raiz);
    const QString baixa = frase.toLower();
    QString t;
    // Tested first so that a sentence naming both a wrong password and a block gives the warning
    // not to try again. The cut stem matches "bloqueado" and "bloqueada", and baixa is already in
    // lower case.
    if (baixa.contains(QLatin1String("bloquead"))) {
        t = QStringLiteral("O operador está BLOQUEADO no SPC. Em geral é por tentativas com a senha errada (por exemplo, a senha do site "
                           "no lugar da senha de WebService). Peça à CDL para desbloquear o operador e, se ainda não tem, para criar a "
                           "senha de WebService. Não tente de novo antes disso.");
    } else if (baixa.contains(QLatin1String("senha")) &&
               (baixa.contains(QLatin1String("invalid")) || baixa.contains(QStringLiteral("inválid")))) {
        t = QStringLiteral("O código do operador ou a senha de WebService não conferem. Lembre: a senha de WebService é diferente da "
                           "senha do site do SPC (peça à CDL, se ainda não tem).");
    } else if (baixa.contains(QLatin1String("nao possui acesso ao produto")) || baixa.contains(QStringLiteral("não possui acesso ao produto")) ||
               baixa.contains(QLatin1String("produto invalido")) || baixa.contains(QStringLiteral("produto inválido"))) {
        t = QStringLiteral("Este operador não tem acesso ao produto configurado. Confira o código do produto com a CDL (") +
            programa().ondeConfigurar + QStringLiteral(").");
    } else if (baixa.contains(QLatin1String("dispositivo"))) {
        t = QStringLiteral("Este operador não tem acesso pelo WebService. Peça à CDL para liberar o acesso por WebService.");
    } else if (baixa.contains(QLatin1String("nao possui acesso ao sistema")) || baixa.contains(QStringLiteral("não possui acesso ao sistema")) ||
               baixa.contains(QLatin1String("nao existe")) || baixa.contains(QStringLiteral("não existe"))) {
        t = QStringLiteral("O operador não tem acesso ao SPC ou não existe neste ambiente. Confira o código e o ambiente (teste ou "
                           "produção) nas Configurações; o operador de teste é diferente do de produção.");
    }
    // Joined with + and not with arg, so a percent sign in the SPC's sentence cannot be taken for
    // a placeholder. The original sentence is kept because the user may have to read it to the
    // CDL.
    if (!t.isEmpty())
        t += QStringLiteral("\n\n(O SPC respondeu: \"") + frase.trimmed() + QStringLiteral("\")");

    // Callers pass 0 for a reply that did not arrive whole, so this check comes before any text
    // derived from the body is returned.
    if (status == 0)
        return QStringLiteral("Sem conexão com o SPC. Confira a internet e tente de novo.");
    if (status == 401 || status == 403)
        return !t.isEmpty() ? t
                            : QStringLiteral("O SPC recusou o acesso (código %1): o código do operador ou a senha de WebService não "
                                             "conferem, ou o operador não tem acesso por WebService. A senha de WebService é diferente "
                                             "da senha do site; peça à CDL, se ainda não tem.")
                                  .arg(status);
    if (!t.isEmpty())
        return t;
    // Both values go in one arg call, which replaces them in a single pass: a "%2" inside the
    // sentence is not filled with the status.
    if (!frase.isEmpty())
        return QStringLiteral("O SPC respondeu: %1 (código %2).").arg(frase, QString::number(status));
    if (status >= 500)
        return QStringLiteral("O SPC está fora do ar ou com problema (código %1). Tente de novo em alguns minutos.").arg(status);
    return QStringLiteral("O SPC não respondeu como esperado (código %1).").arg(status);
}

// Copies a recognised response into Resultado. Missing members simply leave their fields empty,
// and numbers pass through the range checks above, so one odd field does not discard the rest of
// the report.
void preencher(Resultado &r, const QJsonObject &o)
{
    r.ok = true;
    r.restricao = o.value(QStringLiteral("restricao")).toBool(false);
    const QJsonObject protocolo = o.value(QStringLiteral("protocolo")).toObject();
    r.protocolo = protocolo.value(QStringLiteral("protocoloFormatado")).toString();
    // The ready-made protocol text is preferred. Otherwise it is built from number and check
    // digit: numero 123 with digito 4 gives "123-4".
    if (r.protocolo.isEmpty() && protocolo.contains(QStringLiteral("numero"))) {
        qint64 numero = 0;
        // O número escrito como texto (ou nulo) é ilegível, não o protocolo 0
        const bool leu = inteiroDoJson(protocolo.value(QStringLiteral("numero")), kMaiorInteiro, &numero);
        r.protocolo = leu ? QStringLiteral("%1-%2").arg(QString::number(numero)).arg(protocolo.value(QStringLiteral("digito")).toInt())
                          : kIlegivel;
    }
    const QJsonValue data = o.value(QStringLiteral("data"));
    qint64 ms = 0;
    // Three outcomes: a number in range sets r.data, a number out of range sets dataIlegivel, and
    // a date that is absent or not a number sets neither, in which case html silently uses the
    // time stored with the query.
    if (msDaData(data, &ms))
        r.data = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
    else if (data.isDouble())
        r.dataIlegivel = true;
    const QJsonObject consumidor = o.value(QStringLiteral("consumidor")).toObject();
    // The member present tells a person from a company; the requested type is not consulted. With
    // neither, name, document and status stay empty.
    if (consumidor.contains(QStringLiteral("consumidorPessoaFisica"))) {
        const QJsonObject pf = consumidor.value(QStringLiteral("consumidorPessoaFisica")).toObject();
        r.nome = pf.value(QStringLiteral("nome")).toString();
        r.documento = textoDe(pf.value(QStringLiteral("cpf")));
        r.situacao = textoDe(pf.value(QStringLiteral("situacaoCpf")));
    } else if (consumidor.contains(QStringLiteral("consumidorPessoaJuridica"))) {
        const QJsonObject pj = consumidor.value(QStringLiteral("consumidorPessoaJuridica")).toObject();
        r.nome = pj.value(QStringLiteral("razaoSocial")).toString();
        // Companies without a registered name in the response are shown by their trade name.
        if (r.nome.isEmpty())
            r.nome = pj.value(QStringLiteral("nomeComercial")).toString();
        r.documento = textoDe(pj.value(QStringLiteral("cnpj")));
        r.situacao = textoDe(pj.value(QStringLiteral("situacaoCnpj")));
    }
    // Both lists report sources that could not be consulted. They are merged because the report
    // needs them for a single warning that the result may be incomplete.
    for (const char *lista : {"baseInoperante", "mensagemBaseExterna"})
        for (const QJsonValue &e : o.value(QLatin1String(lista)).toArray()) {
            const QString t = textoDe(e);
            if (!t.isEmpty())
                r.basesInoperantes << t;
        }
    for (const LinhaDoQuadro &linha : quadrosConhecidos()) {
        const QString membro = QLatin1String(linha.membro);
        // An absent section is skipped, which differs from a present one with no records: only the
        // latter is listed under "Nada consta".
        if (!o.contains(membro))
            continue;
        Quadro q;
        q.titulo = QString::fromUtf8(linha.titulo);
        q.restritivo = linha.restritivo;
        const QJsonObject s = o.value(membro).toObject();
        const QJsonObject resumo = s.value(QStringLiteral("resumo")).toObject();
        // Uma quantidade fora do que um int guarda (ou negativa) conta como a que falta: o número de registros
        qint64 quantidade = 0;
        // The limit makes the cast to int exact. A total that is zero, negative or unreadable
        // leaves quantidadeTotal unset for the fallback below.
        if (inteiroDoJson(resumo.value(QStringLiteral("quantidadeTotal")), std::numeric_limits<int>::max(), &quantidade)
            && quantidade > 0)
            q.quantidadeTotal = int(quantidade);
        q.valorTotal = resumo.value(QStringLiteral("valorTotal")).toDouble();
        QJsonArray registros;
        // The name of the detail array varies by section, so it is found by its "detalhe" prefix.
        // Should several match, the last in key order is kept.
        for (const QString &k : chavesEmOrdem(s))
            if (k.startsWith(QLatin1String("detalhe")) && s.value(k).isArray())
                registros = s.value(k).toArray();
        // Without a usable total the records received are counted, so a section that has records
        // does not end up under "Nada consta".
        if (q.quantidadeTotal == 0)
            q.quantidadeTotal = int(registros.size());
        // At most 30 records are written out, to keep the report readable. With 45 records, the
        // first 30 are turned into lines and a closing line says "... e mais 15".
        for (qsizetype i = 0; i < registros.size() && i < 30; ++i) {
            const QString t = linhaDoDetalhe(registros.at(i).toObject());
            if (!t.isEmpty())
                q.linhas << t;
        }
        if (registros.size() > 30)
            q.linhas << QStringLiteral("... e mais %1 (o total está no resumo do quadro)")
                            .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(registros.size() - 30));
        qint64 dias = 0;
        // Only this section has a period in its title: 90 gives " (últimos 90 dias)" and 1 gives "
        // (último dia)". An unreadable number leaves the title as it is.
        if (membro == QLatin1String("consultaRealizada")
            && inteiroDoJson(s.value(QStringLiteral("quantidadeDiasConsultados")), 100000, &dias))
            q.titulo += dias == 1 ? QStringLiteral(" (último dia)")
                                  : QStringLiteral(" (últimos %1 dias)").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(dias));
        r.quadros << q;
    }
}

QString esc(const QString &t) { return t.toHtmlEscaped(); }

} // namespace

// The texts set here appear in the access error (ondeConfigurar) and in the report footer
// (usoExclusivo).
void configurar(const Programa &p) { estado().programa = p; }

const Programa &programa() { return estado().programa; }

bool definirEnderecos(const QString &producao, const QString &treinamento)
{
    // Both addresses are checked before either is stored, so a bad one leaves the previous pair
    // intact and production and training never come from different calls.
    const QString p = origemHttps(producao), t = origemHttps(treinamento);
    if (p.isEmpty() || t.isEmpty())
        return false;
    estado().producao = p;
    estado().treinamento = t;
    return true;
}

QString enderecoDoAmbiente(const QString &ambiente)
{
    // Anything other than exactly "producao" goes to training, so a misspelt or empty environment
    // does not cause a billed query. html uses the same test for its test banner.
    return ambiente == QLatin1String("producao") ? estado().producao : estado().treinamento;
}

void definirTempos(int consultaMs, int produtosMs)
{
    // Zero or a negative number restores the default. The value is read when a request is built,
    // so requests already under way keep their old limit.
    estado().tempoConsulta = consultaMs > 0 ? consultaMs : 90000;
    estado().tempoProdutos = produtosMs > 0 ? produtosMs : 60000;
}

// Decides by length alone: 14 characters are laid out as a CNPJ ("12345678000195" becomes
// "12.345.678/0001-95") and 11 as a CPF ("12345678909" becomes "123.456.789-09"). Any other length
// is returned unchanged, including text that is already formatted. Check digits are not verified.
QString documentoFormatado(const QString &d)
{
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return d;
}

QString nomeDoAmbiente(const QString &ambiente)
{
    return ambiente == QLatin1String("producao") ? QStringLiteral("Produção (consultas de verdade, cobradas pela CDL)")
                                                 : QStringLiteral("Treinamento (teste: dados de mentira, sem custo)");
}

// Pairs of stored code and displayed text. Consulta::autorizacaoForma holds the code, so renaming
// one here makes queries recorded earlier show the bare code in their report.
const QList<QPair<QString, QString>> &formasDeAutorizacao()
{
    static const QList<QPair<QString, QString>> formas = {
        {QStringLiteral("ficha"), QStringLiteral("Assinou a ficha cadastral / proposta")},
        {QStringLiteral("email"), QStringLiteral("Autorizou por e-mail")},
        {QStringLiteral("whatsapp"), QStringLiteral("Autorizou por WhatsApp")},
        {QStringLiteral("presencial"), QStringLiteral("Autorizou pessoalmente (por escrito)")},
        {QStringLiteral("outra"), QStringLiteral("Outra forma (descrever nas observações da pessoa)")},
    };
    return formas;
}

QString nomeDaForma(const QString &codigo)
{
    for (const auto &f : formasDeAutorizacao())
        if (f.first == codigo)
            return f.second;
    // An unknown code is shown as it stands, so the report still says something about the
    // authorisation.
    return codigo;
}

// Starts one credit query and returns at once; concluir runs later from the event loop, with the
// Resultado and, on success, the raw body. senha is already empty when this function returns. The
// network manager has to outlive the request.
void consultar(QNetworkAccessManager *rede, const Config &config, const QString &tipo, const QString &documento,
               QByteArray &senha, AoConsultar concluir)
{
    // Any type other than "J" is treated as a person; the product code and tipoConsumidor follow
    // from the same flag so that they cannot disagree.
    const bool empresa = tipo == QLatin1String("J");
    QString digitos = documento;
    // The service gets digits only, so "123.456.789-09" is sent as "12345678909". The length is
    // not checked here.
    digitos.remove(QRegularExpression(QStringLiteral("\\D")));
    QJsonObject corpo;
    corpo.insert(QStringLiteral("codigoProduto"), empresa ? config.produtoPj : config.produtoPf);
    corpo.insert(QStringLiteral("tipoConsumidor"), empresa ? QStringLiteral("J") : QStringLiteral("F"));
    corpo.insert(QStringLiteral("documentoConsumidor"), digitos);
    corpo.insert(QStringLiteral("codigoInsumoOpcional"), QJsonArray());

    QNetworkRequest req = requisicao(QStringLiteral("/spcconsulta/recurso/consulta/padrao"), config, senha, estado().tempoConsulta);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    if (!rede)
        return;
    QNetworkReply *resposta = rede->post(req, QJsonDocument(corpo).toJson(QJsonDocument::Compact));
    OndrelHttp::acompanhar(resposta, kMaiorResposta);
    // concluir is captured by value because consultar has returned by the time this runs. With the
    // reply as context object, the connection ends together with it.
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, concluir]() {
        resposta->deleteLater();
        QByteArray corpoLido;
        // A resposta que caiu no meio é sem resposta (a consulta não se lê pela metade)
        QString motivo;
        const bool inteira = OndrelHttp::inteira(resposta, &corpoLido, &motivo);
        // An incomplete reply counts as status 0 even if the server had already sent a 200, so
        // interpretar reports a connection failure and does not judge half a report.
        const int status = inteira ? resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        if (resposta->error() != QNetworkReply::NoError && status == 0)
            qWarning("[ConsultaCredito] rede: %s", qPrintable(inteira ? resposta->errorString() : motivo));
        Resultado r = interpretar(status, corpoLido);
        // A que passou do limite foi derrubada enquanto chegava: não é falta de conexão
        if (const QString recusa = OndrelHttp::recusaPorTamanho(motivo); !inteira && !recusa.isEmpty())
            r.erro = recusa;
        // The raw body goes along only with a successful result, so a caller that stores it cannot
        // store an error page as a query.
        if (concluir)
            concluir(r, r.ok ? corpoLido : QByteArray());
    });
}

// The SOAP body is empty because the operator is identified by the Basic credential in the header.
// The text is plain ASCII, so toLatin1 yields the same bytes as the UTF-8 announced in the content
// type.
QByteArray envelopeDaListaDeProdutos()
{
    return (QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"") + kEnvelopeSoap + QStringLiteral("\" xmlns:wsa=\"") + kEnderecamento +
            QStringLiteral("\"><soapenv:Header><wsa:Action>") + kEspacoDoServico +
            QStringLiteral("/consultaWebService/listarProdutosRequest</wsa:Action></soapenv:Header><soapenv:Body/></soapenv:Envelope>"))
        .toLatin1();
}

// Asks which products the operator may use. concluir receives either a non-empty list with an
// empty error or an empty list with a message, never both. As in consultar, senha comes back empty
// and the answer arrives later.
void listarProdutos(QNetworkAccessManager *rede, const Config &config, QByteArray &senha, AoListar concluir)
{
    QNetworkRequest req = requisicao(QStringLiteral("/spc/remoting/ws/consulta/consultaWebService"), config, senha, estado().tempoProdutos);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml;charset=UTF-8"));
    // SOAP 1.1 expects this header on each request; the value is a pair of quotes with nothing
    // between them, and the action itself travels in the wsa:Action element of the envelope.
    req.setRawHeader(QByteArrayLiteral("SOAPAction"), QByteArrayLiteral("\"\""));
    if (!rede)
        return;
    QNetworkReply *resposta = rede->post(req, envelopeDaListaDeProdutos());
    OndrelHttp::acompanhar(resposta, kMaiorResposta);
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, concluir]() {
        resposta->deleteLater();
        // A lista que caiu no meio não mostra só uma parte dos produtos: sem corpo
        QByteArray corpo;
        const bool inteira = OndrelHttp::inteira(resposta, &corpo);
        const int status = inteira ? resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        QString falha;
        QList<Produto> produtos;
        // name() gives the local name without its prefix, so the comparisons below hold whatever
        // namespace prefix the server picks. An empty body puts the reader in error at once, and
        // the loop ends with no products.
        QXmlStreamReader xml(corpo);
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("faultstring")) {
                // IncludeChildElements matters: by default readElementText raises an error on a
                // nested element, and that would stop the whole reading.
                falha = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (xml.name() == QLatin1String("produto")) {
                Produto p;
                // Reads up to the closing produto tag. Each readElementText consumes its own
                // closing tag, so the end element tested here is that of the product and not of
                // one of its fields.
                while (!xml.atEnd() && !xml.hasError()) {
                    const QXmlStreamReader::TokenType t = xml.readNext();
                    if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("produto"))
                        break;
                    if (t != QXmlStreamReader::StartElement)
                        continue;
                    if (xml.name() == QLatin1String("codigo"))
                        p.codigo = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    else if (xml.name() == QLatin1String("nome"))
                        p.nome = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                }
                // A product without a code is dropped, as the code is what a query has to send; a
                // missing name is tolerated.
                if (!p.codigo.isEmpty())
                    produtos << p;
            }
        }
        if (!concluir)
            return;
        // A SOAP fault counts as an error even under status 200.
        if (status != 200 || !falha.isEmpty()) {
            QJsonObject o;
            // Wrapping the fault in {"message": ...} lets interpretar find it as it would a JSON
            // error, so a blocked operator reads the same advice here as in a query. An empty
            // fault is ignored and the status decides the text.
            o.insert(QStringLiteral("message"), falha);
            concluir({}, interpretar(status, QJsonDocument(o).toJson(QJsonDocument::Compact)).erro);
            return;
        }
        if (produtos.isEmpty())
            concluir({}, QStringLiteral("O SPC não mostrou nenhum produto liberado para este operador. Fale com a CDL."));
        else
            concluir(produtos, QString());
    });
}

// Turns status and body into a Resultado without touching the network, so it also serves for a
// body that was stored earlier, given status 200. Invalid JSON becomes an empty object and ends in
// the failure text.
Resultado interpretar(int status, const QByteArray &corpo)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    const QJsonObject raiz = doc.isObject() ? doc.object() : QJsonObject();
    const QJsonObject resultado = acharRaiz(raiz);
    Resultado r;
    // Status 200 alone is not enough: a 200 without a recognisable result is a failure, and r.ok
    // is set only inside preencher.
    if (status == 200 && !resultado.isEmpty())
        preencher(r, resultado);
    else
        r.erro = textoDoFracasso(status, raiz);
    return r;
}

QString valorEmReais(double valor)
{
    // The negated comparison also catches NaN, for which each comparison is false. Within the
    // limit, 1234.5 gives "R$ 1.234,50".
    if (!(std::fabs(valor) <= kMaiorValor))
        return kValorIlegivel;
    return QStringLiteral("R$ ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
}

// Builds the report from the answer (r) and from what was recorded when the query was made (c). r
// must be a successful result, since r.ok is not tested here. Texts from the response, the
// person's name and the user go through esc, so that a "<" in a name is shown and not read as
// markup.
QString html(const Resultado &r, const Consulta &c, const QString &nomeDaPessoa)
{
    const bool empresa = c.tipo == QLatin1String("J");
    QString h = QStringLiteral("<h2 style='margin-bottom:2px'>Consulta de crédito — SPC Brasil</h2>");
    // A single arg call fills all three places in one pass, so a "%2" inside the person's name is
    // left alone.
    h += QStringLiteral("<p style='margin-top:0'><b>%1</b> · %2 %3</p>")
             .arg(esc(nomeDaPessoa), empresa ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), esc(c.documento));
    if (c.ambiente != QLatin1String("producao"))
        h += QStringLiteral("<p style='color:#b08900'><b>CONSULTA DE TESTE</b> (ambiente de treinamento do SPC: os dados são de "
                            "mentira).</p>");
    h += QStringLiteral("<p style='font-size:16px'><span style='background:%1;color:white;padding:4px 10px'>&nbsp;%2&nbsp;</span></p>")
             .arg(r.restricao ? QStringLiteral("#d64545") : QStringLiteral("#2f9e44"),
                  r.restricao ? QStringLiteral("COM RESTRIÇÕES") : QStringLiteral("SEM RESTRIÇÕES"));

    // Adds a table row, or nothing when the value is empty, so missing data leaves no blank rows.
    // It escapes the value but not the label; labels are fixed texts.
    auto adicionarLinha = [&h](const QString &rotulo, const QString &valor) {
        if (!valor.isEmpty())
            h += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(rotulo, esc(valor));
    };
    h += QStringLiteral("<table cellspacing='0' cellpadding='3'>");
    adicionarLinha(QStringLiteral("Nome no SPC:"), r.nome);
    adicionarLinha(empresa ? QStringLiteral("Situação do CNPJ:") : QStringLiteral("Situação do CPF:"), r.situacao);
    // The protocol in the response takes precedence; the recorded one fills in when the response
    // has none.
    adicionarLinha(QStringLiteral("Protocolo do SPC:"), !r.protocolo.isEmpty() ? r.protocolo : c.protocolo);
    const QString formato = QStringLiteral("dd/MM/yyyy 'às' HH'h'mm");
    QString quando;
    // The date in the response comes first, then the recorded consultadoEm. If neither is valid
    // the row disappears, unless the illegible date leaves its notice.
    if (r.data.isValid())
        quando = r.data.toString(formato);
    else {
        const QDateTime guardado = QDateTime::fromString(c.consultadoEm, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (guardado.isValid())
            quando = guardado.toString(formato);
        // A data que o SPC mandou não é data: a de quando a consulta foi feita aqui, com o aviso
        if (r.dataIlegivel)
            quando = quando.isEmpty() ? QStringLiteral("(a data da resposta do SPC é ilegível)")
                                      : quando + QStringLiteral(" (a data da resposta do SPC é ilegível)");
    }
    adicionarLinha(QStringLiteral("Consultado em:"), quando);
    adicionarLinha(QStringLiteral("Consultado por:"), c.usuario);
    adicionarLinha(QStringLiteral("Produto:"), c.produto);
    // The row exists only when an authorisation date was recorded. If that text is not a valid
    // date, the form of authorisation still appears after the dash.
    if (!c.autorizacaoData.isEmpty()) {
        const QDate d = QDate::fromString(c.autorizacaoData, QStringLiteral("yyyy-MM-dd"));
        adicionarLinha(QStringLiteral("Autorização da pessoa:"),
                       (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString()) + QStringLiteral(" — ") +
                           nomeDaForma(c.autorizacaoForma));
    }
    h += QStringLiteral("</table>");

    if (!r.basesInoperantes.isEmpty()) {
        QStringList bases;
        for (const QString &b : r.basesInoperantes)
            bases << esc(b);
        h += QStringLiteral("<p style='color:#b08900'><b>Atenção:</b> bases fora do ar no momento da consulta: ") +
             bases.join(QStringLiteral("; ")) + QStringLiteral(". O resultado pode estar incompleto.</p>");
    }
    QStringList nadaConsta;
    // Sections with records become headings with their lines, in the order preencher stored them;
    // those with zero are gathered and shown together at the end.
    for (const Quadro &q : r.quadros) {
        if (q.quantidadeTotal == 0) {
            nadaConsta << esc(q.titulo);
            continue;
        }
        QString titulo = QStringLiteral("%1: %2").arg(esc(q.titulo), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(q.quantidadeTotal));
        // Totals that would be printed as R$ 0,00 are left out of the heading.
        if (q.valorTotal > 0.005)
            titulo += QStringLiteral(" · total ") + valorEmReais(q.valorTotal);
        h += QStringLiteral("<h3 style='color:%1;margin-bottom:2px'>%2</h3>")
                 .arg(q.restritivo ? QStringLiteral("#d64545") : QStringLiteral("#808080"), titulo);
        if (!q.linhas.isEmpty()) {
            h += QStringLiteral("<ul style='margin-top:0'>");
            // The lines are escaped only here; linhaDoDetalhe leaves them raw, so escaping there
            // as well would show "&amp;amp;" to the reader.
            for (const QString &l : q.linhas)
                h += QStringLiteral("<li>") + esc(l) + QStringLiteral("</li>");
            h += QStringLiteral("</ul>");
        }
    }
    // The titles were already escaped when they were gathered and are joined without a second
    // pass.
    if (!nadaConsta.isEmpty())
        h += QStringLiteral("<h3 style='color:#2f9e44;margin-bottom:2px'>Nada consta</h3><p style='margin-top:0'>") +
             nadaConsta.join(QStringLiteral(" · ")) + QStringLiteral("</p>");
    h += QStringLiteral("<p style='font-size:10px;color:#808080'>Informação do SPC Brasil, de uso exclusivo ") + esc(programa().usoExclusivo) +
         QStringLiteral(" para análise de crédito, com a autorização da pessoa consultada (LGPD). Não compartilhe.</p>");
    return h;
}

} // namespace ConsultaCredito

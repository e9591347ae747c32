#include "crm/Crm.h"
#include "comuns/Fmt.h"
#include "crm/CrmInterno.h"

#include "api/ApiHttp.h"
#include "banco/CfgApp.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comum/json/OndrelJson.h"
#include "usuarios/Usuarios.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <cmath>
#include <limits>
#include <memory>

namespace Crm {

namespace {

// Uma busca por vez no programa inteiro, seja qual for a tela que a começou
bool g_buscando = false;

QNetworkAccessManager *rede()
{
    static QPointer<QNetworkAccessManager> r;
    if (!r)
        r = new QNetworkAccessManager(QCoreApplication::instance());
    return r;
}

// Um número inteiro do JSON; 0 quando não é um número inteiro de 64 bits
qint64 inteiro(const QJsonValue &v) { return OndrelJson::inteiro(v).value_or(0); }

int inteiro32(const QJsonValue &v)
{
    const qint64 n = inteiro(v);
    return n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min() ? 0 : int(n);
}

// O id do servidor como texto: o texto como veio, ou o número na forma decimal mais curta (o inteiro de 64 bits
// com todos os dígitos: passado por double, 9007199254740995 viraria o id de outra entrada)
QString idDoServidor(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble()) {
        if (const std::optional<qint64> n = OndrelJson::inteiro(v))
            return QString::number(*n);
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QString();
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return QString();
}

// As entradas sem número (seq 0 ou que não se lê) não ficam para trás da marca: o servidor as manda de novo a
// cada busca, e a entrada que o usuário apagou voltaria. Os ids delas, uma vez decididas, ficam aqui (os mais
// recentes), e a entrada repetida não se decide outra vez
const QString kDecididas = QStringLiteral("crm_site_sem_seq");
constexpr int kDecididasGuardadas = 1000;

QStringList decididas()
{
    QStringList ids;
    for (const QJsonValue &v : QJsonDocument::fromJson(CfgApp::valor(kDecididas).toUtf8()).array())
        if (v.isString())
            ids << v.toString();
    return ids;
}

bool lembrarDecidida(QStringList *ids, const QString &id, QString *erro)
{
    if (ids->contains(id))
        return true;
    ids->append(id);
    while (ids->size() > kDecididasGuardadas)
        ids->removeFirst();
    return CfgApp::salvar(kDecididas, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*ids)).toJson(QJsonDocument::Compact)),
                          erro);
}

double valorDoPerfil(const QJsonValue &v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? v.toDouble() : 0;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0;
    }
    return 0;
}

QDateTime dataDoConsentimento(const QString &t)
{
    if (t.trimmed().isEmpty())
        return QDateTime();
    QDateTime dt = QDateTime::fromString(t.trimmed(), Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t.trimmed(), Qt::ISODate);
    return dt.isValid() ? dt.toLocalTime() : QDateTime();
}

// Se a entrada já virou interessado aqui; *erro recebe o motivo quando a consulta não rodou (então não se
// sabe, e a entrada não é gravada de novo nem passada adiante)
bool jaImportado(const QString &idServidor, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM crm_interessados WHERE id_servidor = ?"));
    q.addBindValue(idServidor);
    if (!q.exec()) {
        *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    return q.next();
}

// O que uma entrada deu: nada (sem id ou já importada), um interessado novo, ou uma falha ao gravar
enum class Entrada { Nada, Gravou, Falhou };

// Grava uma entrada do site como interessado novo com a anotação no histórico, os dois juntos (a nota traz
// a mensagem da pessoa: sem ela, o que a pessoa escreveu se perderia); Falhou com o motivo em *erro. Com
// `decididas` (a entrada sem número), o id dela fica lembrado junto, e a já lembrada não entra de novo
Entrada importarInteressado(const QJsonObject &e, QStringList *decididas, QString *erro)
{
    // Quem grava é o sistema, pelo formulário do site, não o usuário da tela (a busca vai também para quem
    // só vê os interessados: o botão não some)
    const Usuarios::PeloSistema sistema;
    const QString idServidor = idDoServidor(e.value(QLatin1String("id")));
    if (idServidor.isEmpty())
        return Entrada::Nada;
    if (decididas && decididas->contains(idServidor))
        return Entrada::Nada;
    if (jaImportado(idServidor, erro))
        return decididas && !lembrarDecidida(decididas, idServidor, erro) ? Entrada::Falhou : Entrada::Nada;
    if (!erro->isEmpty())
        return Entrada::Falhou;

    Interessado i;
    i.origem = QStringLiteral("site");
    i.id_servidor = idServidor;
    i.nome = OndrelJson::soTexto(e.value(QLatin1String("nome")));
    i.celular = OndrelJson::soTexto(e.value(QLatin1String("celular")));
    i.email = OndrelJson::soTexto(e.value(QLatin1String("email")));
    const QJsonValue preferido = e.value(QLatin1String("contato_preferido"));
    i.contato_preferido = preferido.isString() ? preferido.toString() : QStringLiteral("whatsapp");
    i.consentimento_em = dataDoConsentimento(OndrelJson::soTexto(e.value(QLatin1String("consentimento_em"))));
    i.consentimento_texto = OndrelJson::soTexto(e.value(QLatin1String("consentimento_texto")));
    // O consentimento veio do formulário do site, não foi registrado à mão
    if (i.consentimento_em.isValid() && i.consentimento_texto.trimmed().isEmpty())
        i.consentimento_texto = QStringLiteral("Pelo formulário do site.");
    // Número ou texto de dígitos (o texto com um NUL no meio não é o número que vem antes dele)
    const qint64 imovel = OndrelJson::naoNegativo(e.value(QLatin1String("id_imovel")), OndrelJson::Texto::Aceita).value_or(0);
    i.id_imovel_interesse = imovel <= std::numeric_limits<int>::max() ? int(imovel) : 0;

    const QJsonValue perfilValor = e.value(QLatin1String("perfil"));
    const QJsonObject perfil = perfilValor.isObject() ? perfilValor.toObject() : QJsonObject();
    if (!perfil.isEmpty()) {
        i.negocio = OndrelJson::soTexto(perfil.value(QLatin1String("negocio"))) == QLatin1String("venda") ? QStringLiteral("venda")
                                                                                           : QStringLiteral("aluguel");
        for (const QJsonValue &t : perfil.value(QLatin1String("tipos")).toArray())
            if (!OndrelJson::soTexto(t).isEmpty())
                i.tipos << OndrelJson::soTexto(t);
        i.cidade = OndrelJson::soTexto(perfil.value(QLatin1String("cidade")));
        i.uf = OndrelJson::soTexto(perfil.value(QLatin1String("uf")));
        QStringList bairros;
        for (const QJsonValue &b : perfil.value(QLatin1String("bairros")).toArray())
            if (!OndrelJson::soTexto(b).trimmed().isEmpty())
                bairros << OndrelJson::soTexto(b).trimmed();
        i.bairros = bairros.join(QStringLiteral(", "));
        i.valor_min = qMax(0.0, valorDoPerfil(perfil.value(QLatin1String("valor_min"))));
        i.valor_max = qMax(0.0, valorDoPerfil(perfil.value(QLatin1String("valor_max"))));
        i.quartos = qBound(0, inteiro32(perfil.value(QLatin1String("quartos"))), 99);
        i.vagas = qBound(0, inteiro32(perfil.value(QLatin1String("vagas"))), 99);
    } else if (i.id_imovel_interesse > 0) {
        // Sem perfil: o do anúncio de onde a pessoa veio
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT a.negocio, i.tipo, i.bairro, i.cidade, i.uf FROM anuncios a JOIN imoveis i "
                                 "ON i.id = a.id_imovel WHERE a.id_imovel = ?"));
        q.addBindValue(i.id_imovel_interesse);
        if (q.exec() && q.next()) {
            const QString negocio = q.value(0).toString();
            i.negocio = negocio == QLatin1String("venda")           ? QStringLiteral("venda")
                        : negocio == QLatin1String("aluguel_venda") ? QStringLiteral("ambos")
                                                                    : QStringLiteral("aluguel");
            if (!q.value(1).toString().isEmpty())
                i.tipos = QStringList{q.value(1).toString()};
            i.bairros = q.value(2).toString();
            i.cidade = q.value(3).toString();
            i.uf = q.value(4).toString();
        }
    }

    Transacao t;
    if (!t.ok()) {
        *erro = t.erro();
        return Entrada::Falhou;
    }
    const int id = Interno::salvarSemConferir(i, erro);
    if (id <= 0) {
        if (erro->isEmpty())
            *erro = QStringLiteral("o interessado não recebeu um número");
        return Entrada::Falhou;
    }

    QString nota;
    if (OndrelJson::soTexto(e.value(QLatin1String("tipo"))) == QLatin1String("procura")) {
        nota = QStringLiteral("Pelo site: \"Procuro um imóvel\".");
    } else {
        const QString codigo = OndrelJson::soTexto(e.value(QLatin1String("codigo_anuncio")));
        nota = QStringLiteral("Pelo site: \"Tenho interesse\"%1.").arg(codigo.isEmpty() ? QString() : QStringLiteral(" no ") + codigo);
    }
    const QString mensagem = OndrelJson::soTexto(e.value(QLatin1String("mensagem")));
    if (!mensagem.isEmpty())
        nota += QStringLiteral("\nMensagem: ") + mensagem;
    Atividade a;
    a.id_interessado = id;
    a.tipo = QStringLiteral("nota");
    a.descricao = nota;
    a.id_imovel = i.id_imovel_interesse;
    a.feito = true;
    if (Interno::registrarSemConferir(a, erro) <= 0) {
        if (erro->isEmpty())
            *erro = QStringLiteral("a anotação não ficou gravada");
        return Entrada::Falhou;
    }
    if (decididas && !lembrarDecidida(decididas, idServidor, erro))
        return Entrada::Falhou;
    if (!t.confirmar()) {
        *erro = t.erro();
        return Entrada::Falhou;
    }
    return Entrada::Gravou;
}

// O texto de uma busca que parou numa entrada que não ficou gravada
QString textoDaFalha(int novos, const QString &motivo)
{
    QString texto = QStringLiteral("Não consegui gravar neste computador um interessado que veio do site");
    texto += motivo.trimmed().isEmpty() ? QStringLiteral(".") : QStringLiteral(":\n") + motivo.trimmed();
    texto += QStringLiteral("\n\nEle e os que vieram depois dele continuam no servidor e voltam na próxima busca.");
    if (novos > 0)
        texto = QStringLiteral("%1 interessado(s) novo(s) do site.\n\n").arg(Fmt::inteiro(novos)) + texto;
    return texto;
}

void terminar(const FimDaBusca &fim, bool ok, int novos, const QString &mensagem)
{
    g_buscando = false;
    if (fim)
        fim(ok, novos, mensagem);
}

void buscarPagina(std::shared_ptr<int> contador, FimDaBusca fim)
{
    const QString marca = CfgApp::valor(QStringLiteral("crm_site_seq"), QStringLiteral("0"));
    const QString caminho = QStringLiteral("/v1/interessados?depois=%1&limite=100")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(marca)));
    ApiHttp::requisitar(rede(), "GET", caminho, nullptr,
                        [contador, fim, marca](int status, const QJsonObject &resposta, const QString &erroRede) {
                            if (status != 200) {
                                QString texto;
                                if (status == 404)
                                    texto = QStringLiteral("O servidor ainda não tem os interessados do site.");
                                else if (ApiHttp::semCadastroAqui(status, resposta))
                                    texto = ApiHttp::textoSemCadastro(QStringLiteral("os interessados do site não foram buscados"));
                                else
                                    texto = ApiHttp::motivoDaFalha(status, resposta, erroRede);
                                terminar(fim, false, *contador, texto);
                                return;
                            }
                            // A marca é um número de 64 bits
                            bool ok = false;
                            qint64 inicio = marca.toLongLong(&ok);
                            if (!ok)
                                inicio = 0;
                            qint64 alta = inicio;
                            // Para na primeira entrada que não ficou gravada: a marca fica antes dela e só o que
                            // está gravado aqui é confirmado (ela e as seguintes voltam na próxima busca)
                            QString falha;
                            QStringList semNumero = decididas();
                            for (const QJsonValue &v : resposta.value(QLatin1String("interessados")).toArray()) {
                                const QJsonObject entrada = v.isObject() ? v.toObject() : QJsonObject();
                                const qint64 seq = OndrelJson::naoNegativo(entrada.value(QLatin1String("seq"))).value_or(0);
                                // Na marca ou abaixo dela já foi lida (o servidor a mandou de novo): nem o interessado
                                // que o usuário apagou daqui volta por ela. A sem número não tem marca: o id dela fica
                                // lembrado, para o mesmo efeito
                                if (seq > 0 && seq <= inicio)
                                    continue;
                                QString motivo;
                                const Entrada r = importarInteressado(entrada, seq > 0 ? nullptr : &semNumero, &motivo);
                                if (r == Entrada::Falhou) {
                                    qWarning().noquote() << "[Crm] gravar o interessado" << seq << "do site:" << motivo;
                                    falha = textoDaFalha(*contador, motivo);
                                    alta = qMax(inicio, qMin(alta, seq - 1));
                                    break;
                                }
                                if (r == Entrada::Gravou)
                                    ++*contador;
                                alta = qMax(alta, seq);
                            }
                            const qint64 ultima =
                                falha.isEmpty() ? qMax(inteiro(resposta.value(QLatin1String("ultima_seq"))), alta) : alta;
                            QString erroDaMarca;
                            if (!CfgApp::salvar(QStringLiteral("crm_site_seq"), QString::number(ultima), &erroDaMarca)) {
                                // Sem a marca gravada nada se confirma: a próxima busca lê de novo desde a antiga
                                // (o interessado já gravado não se repete)
                                qWarning().noquote() << "[Crm] gravar a marca do site:" << erroDaMarca;
                                QString texto = QStringLiteral("Não consegui gravar neste computador até onde o site foi lido:\n")
                                                + erroDaMarca.trimmed()
                                                + QStringLiteral("\n\nNada foi confirmado ao servidor; a próxima busca lê de novo o "
                                                                 "que faltou.");
                                if (*contador > 0)
                                    texto = QStringLiteral("%1 interessado(s) novo(s) do site.\n\n").arg(Fmt::inteiro(*contador)) + texto;
                                terminar(fim, false, *contador, texto);
                                return;
                            }
                            if (!falha.isEmpty() && ultima <= inicio) {
                                terminar(fim, false, *contador, falha);
                                return;
                            }
                            // Uma página que diz "mais" sem mover a marca não pede a seguinte: pediria a mesma
                            // para sempre
                            const bool mais = resposta.value(QLatin1String("mais")).toBool() && ultima > inicio;
                            // O número exato, como inteiro: por double, 9007199254740995 iria como 9007199254740996 e o
                            // servidor apagaria uma entrada que não foi lida
                            const QJsonObject corpo{{QStringLiteral("ate_seq"), QJsonValue(ultima)}};
                            ApiHttp::requisitar(rede(), "POST", QStringLiteral("/v1/interessados/confirmar"), &corpo,
                                                [contador, fim, mais, falha](int statusDaConfirmacao, const QJsonObject &respostaDaConfirmacao,
                                                                             const QString &erroDaConfirmacao) {
                                                    if (!falha.isEmpty()) {
                                                        terminar(fim, false, *contador, falha);
                                                        return;
                                                    }
                                                    if (statusDaConfirmacao != 200) {
                                                        // O que veio já está gravado e a marca andou: não se
                                                        // repete aqui quando o servidor mandar de novo
                                                        QString texto = QStringLiteral(
                                                            "Os interessados lidos estão gravados neste computador, mas o servidor "
                                                            "não ficou sabendo: ele os guarda até a próxima busca, que os confirma "
                                                            "sem repeti-los aqui.\n") + ApiHttp::motivoDaFalha(statusDaConfirmacao, respostaDaConfirmacao, erroDaConfirmacao);
                                                        if (*contador > 0)
                                                            texto = QStringLiteral("%1 interessado(s) novo(s) do site.\n\n")
                                                                        .arg(Fmt::inteiro(*contador)) + texto;
                                                        terminar(fim, false, *contador, texto);
                                                        return;
                                                    }
                                                    if (mais) {
                                                        buscarPagina(contador, fim);
                                                        return;
                                                    }
                                                    terminar(fim, true, *contador,
                                                             *contador > 0
                                                                 ? QStringLiteral("%1 interessado(s) novo(s) do site.").arg(Fmt::inteiro(*contador))
                                                                 : QStringLiteral("Nenhum interessado novo do site."));
                                                });
                        });
}

} // namespace

void buscarDoSite(FimDaBusca fim)
{
    if (g_buscando) {
        if (fim)
            fim(false, 0, QStringLiteral("Já estou buscando."));
        return;
    }
    g_buscando = true;
    buscarPagina(std::make_shared<int>(0), std::move(fim));
}

} // namespace Crm

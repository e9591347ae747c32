// As sessões do retransmissor do celular: criar o link, mandar o pacote de novo, perguntar como
// o celular vai, encerrar; e os textos para o usuário dos pedidos que falham.

#include "vistorias/VistoriaCampoInterno.h"
#include "vistorias/Vistorias.h"

#include "api/ApiHttp.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "usuarios/Usuarios.h"

#include "comum/json/OndrelJson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace VistoriaCampo {

namespace {

// A página do celular quando o servidor não diz o endereço do link
const char *const kPaginaDeFabrica = "https://campo.tarvelo.com.br";

// Holds accented UTF-8 text, so its users convert it with QString::fromUtf8; fromLatin1, which is
// enough for the plain ASCII address above, would garble the accents.
const char *const kSemSessao = "Esta vistoria não está aberta no celular.";

using Resposta = std::function<void(int status, const QJsonObject &resposta, const QString &erroRede)>;

// Sela o pacote atual com a chave e manda; status -1 quando não deu para selar (nada vai)
void enviarPacote(const QByteArray &verbo, const QString &caminho, const QByteArray &chave, int idVistoria, int dias,
                  Resposta fim)
{
    // The package is built and encrypted before anything goes on the network, so a failure here
    // reaches the caller at once, inside this same call, instead of later from the event loop.
    const QByteArray envelope = cifrar(chave, aadDoPacote(), montarPacote(idVistoria));
    if (envelope.isEmpty()) {
        fim(-1, QJsonObject{{QStringLiteral("mensagem"), QStringLiteral("não consegui cifrar o pacote")}}, QString());
        return;
    }
    ApiHttp::Cabecalhos cabecalhos;
    cabecalhos.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream")});
    // The hash covers the encrypted envelope, the bytes that travel, and not the plain package.
    // textoDoErroDoCelular turns the server's "sha256_diferente" error into a message asking for
    // another try.
    cabecalhos.append({QByteArrayLiteral("X-Conteudo-Sha256"), Interno::sha256Hex(envelope).toLatin1()});
    // Zero or less leaves the header out, which is what atualizarPacote relies on when it passes
    // 0. Larger values are capped: 7 is sent as "7", 45 as "30".
    if (dias > 0)
        cabecalhos.append({QByteArrayLiteral("X-Expira-Dias"), QByteArray::number(std::min(dias, 30))});
    ApiHttp::requisitarBruto(
        Interno::rede(), verbo, caminho, envelope, cabecalhos,
        [fim = std::move(fim)](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroRede) {
            fim(status, resposta, erroRede);
        },
        Interno::kPrazoMs);
}

QString caminhoDa(const QString &codigo) { return QStringLiteral("/v1/vistorias/campo/") + codigo; }

// O código dado pelo servidor vai em todos os caminhos: só letras, dígitos, "_" e "-", até 40
bool codigoAceitavel(const QString &codigo)
{
    // The \z anchor matches only at the very end, while $ would also accept a code followed by a
    // line break. With no slash, dot, "?" or "%" allowed, the code cannot change the shape of the
    // request path it is joined to.
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z0-9_-]{1,40}\\z"));
    return padrao.match(codigo).hasMatch();
}

// O endereço do link como o servidor deu, quando é um endereço http(s) sem fragmento
QString linkAceitavel(const QString &texto)
{
    const QUrl url(texto.trimmed(), QUrl::StrictMode);
    // A fragment is refused because Sessao::link appends "#" and the key; a base that already had
    // one would leave the key in the middle of another fragment.
    if (!url.isValid() || url.host().isEmpty() || url.hasFragment()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return texto.trimmed();
}

} // namespace

QString Sessao::link() const
{
    // An empty link tells the caller that the key stored here cannot be opened. Otherwise the key
    // goes after "#", the part of an address that a browser keeps to itself and does not send in
    // the request.
    if (!chaveAbre())
        return {};
    return link_base + QLatin1Char('#') + base64url(chave);
}

QString enderecoDaPagina()
{
    QString endereco = qEnvironmentVariable("TARVELO_CELULAR").trimmed();
    if (endereco.isEmpty())
        endereco = QString::fromLatin1(kPaginaDeFabrica);
    // criar appends "/v/" and the code to this value, so every trailing slash goes: a base ending
    // in "//" would otherwise give "///v/".
    while (endereco.endsWith(QLatin1Char('/')))
        endereco.chop(1);
    return endereco;
}

// Reads the session's row and opens its key. existe stays false both when there is no row and when
// the query fails, so callers see the two cases alike. A row whose key does not open still comes
// back with existe true; whoever needs the key must also test chaveAbre, while ending the session
// works without it.
Sessao sessaoDa(int idVistoria)
{
    Sessao s;
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT codigo, chave, link_base, expira_em, ultima_seq FROM vistoria_campo WHERE id_vistoria = ?"));
    q.addBindValue(idVistoria);
    if (!q.exec() || !q.next())
        return s;
    s.existe = true;
    s.id_vistoria = idVistoria;
    s.codigo = q.value(0).toString();
    const QString guardada = q.value(1).toString();
    s.link_base = q.value(2).toString();
    s.expira_em = q.value(3).toString();
    s.ultima_seq = q.value(4).toLongLong();
    // Closes the SELECT before the UPDATE below writes to the same row.
    q.finish();
    s.chave = Interno::abrirChave(guardada);
    // A chave em Base64 simples de um banco antigo passa a ficar selada
    if (s.chaveAbre() && !guardada.startsWith(QLatin1String("sb1:"))) {
        const QString selada = Interno::selarChave(s.chave);
        if (!selada.isEmpty()) {
            QSqlQuery u;
            // The old key in the WHERE clause makes this a no-op if the row has received another
            // key since it was read, so a newer key is not overwritten. A failure is only logged:
            // s.chave is already open in memory, and the next read finds the unsealed value and
            // tries again.
            u.prepare(QStringLiteral("UPDATE vistoria_campo SET chave = ? WHERE id_vistoria = ? AND chave = ?"));
            u.addBindValue(selada);
            u.addBindValue(idVistoria);
            u.addBindValue(guardada);
            if (!u.exec())
                qWarning() << "[VistoriaCampo] a chave antiga do celular não foi selada:" << ErroDoBanco::texto(u.lastError());
        }
    }
    return s;
}

void criar(int idVistoria, int dias, Concluido fim)
{
    QString recusa;
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, &recusa)) {
        fim(false, recusa);
        return;
    }
    // An existing session counts as success and nothing is sent, so a repeated call keeps the same
    // link and key. Sending fresh data to an open session is the job of atualizarPacote.
    if (sessaoDa(idVistoria).existe) {
        fim(true, QString());
        return;
    }
    const QByteArray chave = novaChave();
    if (chave.isEmpty()) {
        fim(false, QStringLiteral("Não consegui gerar a chave da vistoria."));
        return;
    }
    // Selada antes de ir: uma chave que não se guarda aqui faria um link que ninguém abre
    const QString selada = Interno::selarChave(chave);
    if (selada.isEmpty()) {
        fim(false, QStringLiteral("Não consegui guardar a chave da vistoria neste computador."));
        return;
    }
    // The callback captures the sealed key, the form that goes into the table; the raw key is used
    // only while enviarPacote encrypts.
    enviarPacote(
        "POST", QStringLiteral("/v1/vistorias/campo"), chave, idVistoria, dias,
        [idVistoria, selada, fim](int status, const QJsonObject &resposta, const QString &erroRede) {
            if (status == 200 || status == 201) {
                const QString codigo = resposta.value(QStringLiteral("codigo")).toString().trimmed();
                // The code is tested before it is stored or joined to a path, because every later
                // request for this session is built from it.
                if (!codigoAceitavel(codigo)) {
                    fim(false, QStringLiteral("O servidor não devolveu o código da vistoria."));
                    return;
                }
                QString link = linkAceitavel(resposta.value(QStringLiteral("link_base")).toString());
                if (link.isEmpty())
                    link = enderecoDaPagina() + QStringLiteral("/v/") + codigo;
                QSqlQuery q;
                // ultima_seq starts at 0, so the first receber asks for everything after number 0,
                // that is, from the phone's first entry.
                q.prepare(QStringLiteral("INSERT OR REPLACE INTO vistoria_campo (id_vistoria, codigo, chave, link_base, "
                                         "expira_em, criado_em, ultima_seq) VALUES (?, ?, ?, ?, ?, ?, 0)"));
                q.addBindValue(idVistoria);
                q.addBindValue(codigo);
                q.addBindValue(selada);
                q.addBindValue(link);
                q.addBindValue(resposta.value(QStringLiteral("expira_em")).toString());
                q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                if (!q.exec()) {
                    const QString erro = ErroDoBanco::texto(q.lastError());
                    // O servidor já abriu a sessão: que ela não ocupe uma das 20 à toa
                    ApiHttp::requisitarBruto(
                        Interno::rede(), "DELETE", caminhoDa(codigo), QByteArray(), {},
                        [](int, const QByteArray &, const QJsonObject &, const QString &) {}, Interno::kPrazoMs);
                    // The failure is reported without waiting for the DELETE, whose reply is
                    // ignored whatever it is.
                    fim(false, QStringLiteral("Não consegui gravar a vistoria do celular: ") + erro);
                    return;
                }
                fim(true, QString());
                return;
            }
            // Negative is enviarPacote's own mark for a package that was never sent. It is handled
            // before textoDoErroDoCelular, which words its fallback message as a reply from the
            // server.
            if (status < 0) {
                fim(false, QStringLiteral("Não consegui cifrar o pacote."));
                return;
            }
            fim(false, Interno::textoDoErroDoCelular(status, resposta, erroRede));
        });
}

// Encrypts the current inspection data again with the session's existing key and replaces the
// package on the server. Since neither code nor key changes, the link already handed out still
// fits the new package.
void atualizarPacote(int idVistoria, Concluido fim)
{
    QString recusa;
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, &recusa)) {
        fim(false, recusa);
        return;
    }
    const Sessao s = sessaoDa(idVistoria);
    if (!s.existe) {
        fim(false, QString::fromUtf8(kSemSessao));
        return;
    }
    if (!s.chaveAbre()) {
        fim(false, Interno::textoDaChaveQueNaoAbre());
        return;
    }
    const QString codigo = s.codigo;
    enviarPacote("PUT", caminhoDa(codigo) + QStringLiteral("/pacote"), s.chave, idVistoria, 0,
                 [codigo, idVistoria, fim](int status, const QJsonObject &resposta, const QString &erroRede) {
                     if (status == 200 || status == 204) {
                         fim(true, QString());
                         return;
                     }
                     if (status < 0) {
                         fim(false, QStringLiteral("Não consegui cifrar o pacote."));
                         return;
                     }
                     // A 404 means the server no longer has the session, so the local rows are
                     // removed before fim runs and the user can create a new link. Other failures
                     // keep the session for another try.
                     if (status == 404)
                         Interno::esquecerSessao(codigo, idVistoria);
                     fim(false, Interno::textoDoErroDoCelular(status, resposta, erroRede));
                 });
}

// Asks the server how the session is doing and hands fim the opening time and the number of
// pending entries. It needs no key, because nothing is encrypted or decrypted here. On failure
// those two values are empty and 0, and the last argument carries the message.
void situacao(int idVistoria, Situacao fim)
{
    const Sessao s = sessaoDa(idVistoria);
    if (!s.existe) {
        fim(false, QString(), 0, QString::fromUtf8(kSemSessao));
        return;
    }
    const QString codigo = s.codigo;
    ApiHttp::requisitarBruto(
        Interno::rede(), "GET", caminhoDa(codigo), QByteArray(), {},
        [codigo, idVistoria, fim](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroRede) {
            if (status == 200) {
                QSqlQuery q;
                q.prepare(QStringLiteral("UPDATE vistoria_campo SET expira_em = ? WHERE id_vistoria = ?"));
                q.addBindValue(resposta.value(QStringLiteral("expira_em")).toString());
                q.addBindValue(idVistoria);
                // A failed write is only logged: the server's answer is still good to show, and
                // the next query stores the expiry again.
                if (!q.exec())
                    qWarning() << "[VistoriaCampo] a validade do link não foi gravada:" << ErroDoBanco::texto(q.lastError());
                const QJsonValue pendentes = resposta.value(QStringLiteral("pendentes"));
                // The count is limited while still 64-bit, before the cast to int: 3000000000
                // becomes 2147483647 instead of wrapping to a negative number. A missing or
                // refused value counts as 0.
                fim(true, resposta.value(QStringLiteral("aberto_em")).toString(),
                    int(std::clamp<qint64>(OndrelJson::naoNegativo(pendentes, OndrelJson::Texto::Aceita).value_or(0), 0,
                                           std::numeric_limits<int>::max())),
                    QString());
                return;
            }
            if (status == 404)
                Interno::esquecerSessao(codigo, idVistoria);
            fim(false, QString(), 0, Interno::textoDoErroDoCelular(status, resposta, erroRede));
        },
        Interno::kPrazoMs);
}

// Ends the session on the server first and only then here. If the request fails, the local row
// keeps the code needed to try again. There is no key test, since ending the session is the way
// out that textoDaChaveQueNaoAbre gives for a key that does not open.
void encerrar(int idVistoria, Concluido fim)
{
    QString recusa;
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, &recusa)) {
        fim(false, recusa);
        return;
    }
    const Sessao s = sessaoDa(idVistoria);
    if (!s.existe) {
        fim(true, QString());
        return;
    }
    const QString codigo = s.codigo;
    ApiHttp::requisitarBruto(
        Interno::rede(), "DELETE", caminhoDa(codigo), QByteArray(), {},
        [codigo, idVistoria, fim](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroRede) {
            // 404 counts as success: the session is already gone from the server and only the
            // local part remains to be removed. This is also what lets a second attempt finish
            // after a local failure.
            if (status == 200 || status == 204 || status == 404) {
                Interno::esquecerSessao(codigo, idVistoria);
                // esquecerSessao returns nothing and only logs its failures, so reading the row
                // again is how this callback learns whether the removal took effect.
                if (sessaoDa(idVistoria).existe) {
                    fim(false, QStringLiteral("O link foi encerrado no servidor, mas não consegui apagá-lo deste "
                                              "computador. Tente encerrar de novo."));
                    return;
                }
                fim(true, QString());
                return;
            }
            fim(false, Interno::textoDoErroDoCelular(status, resposta, erroRede));
        },
        Interno::kPrazoMs);
}

namespace Interno {

QNetworkAccessManager *rede()
{
    // One manager serves all the requests and belongs to the application object, which destroys
    // it. QPointer then turns null instead of dangling. Like any QNetworkAccessManager, it must be
    // used from the thread that created it.
    static QPointer<QNetworkAccessManager> gerenciador;
    if (!gerenciador)
        gerenciador = new QNetworkAccessManager(QCoreApplication::instance());
    return gerenciador;
}

QString textoDaChaveQueNaoAbre()
{
    return QStringLiteral("A chave deste link do celular não abre neste computador (o banco veio de outro "
                          "computador?). Encerre o celular e crie um link novo.");
}

// Turns a failed reply into a sentence for the user. The order of the tests matters: the specific
// causes come first, and whatever matches none of them falls to the generic sentence at the end.
QString textoDoErroDoCelular(int status, const QJsonObject &resposta, const QString &erroRede)
{
    if (ApiHttp::semCadastroAqui(status, resposta))
        return ApiHttp::textoSemCadastro(QStringLiteral("nada foi mandado ao celular"));
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (status == 404)
        return QStringLiteral("Este link do celular não existe mais no servidor (venceu ou foi encerrado).");
    // A reply refused for its size also arrives with status 0, so it must be recognised before the
    // next test, which would blame the connection.
    if (status == 0 && !ApiHttp::recusaPorTamanho(erroRede).isEmpty())
        return ApiHttp::recusaPorTamanho(erroRede);
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do tarvelo. Confira a internet e tente de novo.");
    if (erro == QLatin1String("sessoes_demais"))
        return QStringLiteral("Já há 20 vistorias abertas pelo celular. Encerre alguma (\"Encerrar o celular\") e "
                              "tente de novo.");
    if (status == 413 || erro == QLatin1String("grande_demais"))
        return QStringLiteral("A vistoria ficou grande demais para mandar ao celular (mais de 5 MB).");
    if (erro == QLatin1String("sha256_diferente"))
        return QStringLiteral("O pacote chegou diferente ao servidor (falha na rede). Tente de novo.");
    const QJsonValue mensagem = resposta.value(QStringLiteral("mensagem"));
    const QString detalhe =
        mensagem.isString() ? mensagem.toString() : resposta.value(QStringLiteral("detalhes")).toString();
    // The first text available wins: the server's detail, then its error code, then the network
    // error. Status 500 with only the code "x" gives "O servidor respondeu 500 (x)."
    QString resto;
    if (!detalhe.isEmpty())
        resto = QStringLiteral(": ") + detalhe;
    else if (!erro.isEmpty())
        resto = QStringLiteral(" (") + erro + QLatin1Char(')');
    else if (!erroRede.isEmpty())
        resto = QStringLiteral(": ") + erroRede;
    // The server's text is inserted last, so a "%1" inside it stays as it is and is not taken for
    // a placeholder.
    return QStringLiteral("O servidor respondeu %1%2.").arg(status).arg(resto);
}

// Removes the local trace of a session: its id map, its waiting photo halves and its own row, all
// or nothing. The first two tables are keyed by the server's code and the last by the inspection.
void esquecerSessao(const QString &codigo, int idVistoria)
{
    {
        Transacao t;
        const QList<QPair<QString, QVariant>> passos = {
            {QStringLiteral("DELETE FROM vistoria_campo_ids WHERE codigo = ?"), codigo},
            {QStringLiteral("DELETE FROM vistoria_campo_fotos WHERE codigo = ?"), codigo},
            {QStringLiteral("DELETE FROM vistoria_campo WHERE id_vistoria = ?"), idVistoria},
        };
        for (const auto &[sql, valor] : passos) {
            QSqlQuery q;
            q.prepare(sql);
            q.addBindValue(valor);
            // t.ok() comes first, so no DELETE runs outside a transaction when the transaction
            // could not be opened.
            if (!t.ok() || !q.exec()) {
                qWarning() << "[VistoriaCampo] a sessão do celular não foi esquecida:"
                           << (t.ok() ? ErroDoBanco::texto(q.lastError()) : t.erro());
                return; // a guarda desfaz; os arquivos ficam com as suas linhas
            }
        }
        if (!t.confirmar()) {
            qWarning() << "[VistoriaCampo] a sessão do celular não foi esquecida:" << t.erro();
            return;
        }
    }
    // Só depois de gravado: as fotos que esperavam a descrição (as já importadas ficam)
    const QString caminho = Vistorias::pastaDasFotos(idVistoria);
    // QDir treats an empty path as the current directory, so without this return the deletion
    // below would look for files in the program's working folder.
    if (caminho.isEmpty())
        return;
    QDir pasta(caminho);
    // The pattern must keep matching the names built by arquivoDoCelular, such as "campo-ab12.jpg"
    // for the id "ab12"; if only one of them changes, waiting files stay on disk.
    const QStringList soltas = pasta.entryList({QStringLiteral("campo-*.jpg")}, QDir::Files);
    for (const QString &nome : soltas)
        QFile::remove(pasta.filePath(nome));
}

bool idAceitavel(const QString &id)
{
    // An id becomes part of both a request path and a file name, so "../x" or "a.b" is refused, as
    // are an empty id and one of 61 characters.
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z0-9_-]{1,60}\\z"));
    return padrao.match(id).hasMatch();
}

QString arquivoDoCelular(int idVistoria, const QString &idEnvio)
{
    const QString pasta = Vistorias::pastaDasFotos(idVistoria);
    // The id is tested here too, so no path is built from one that the pattern refuses; the caller
    // gets an empty string.
    if (pasta.isEmpty() || !idAceitavel(idEnvio))
        return QString();
    return pasta + QStringLiteral("/campo-") + idEnvio + QStringLiteral(".jpg");
}

} // namespace Interno

} // namespace VistoriaCampo

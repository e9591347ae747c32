/*
 * Talks to the tenant and landlord portal through its web API and mirrors the answers in local
 * tables. A search is a chain of callbacks over one shared Busca: buscarDoPortal claims it,
 * buscarEventos reads a page past the stored portal_seq mark and applies the new events in
 * transactions that also move the mark, baixarFila fetches the photos, and then the page is
 * confirmed to the server before the next is requested. Whichever way a started search ends, it
 * goes through terminar, which frees the shared state and reports to the caller. The access,
 * progress and authorization calls check the user's level first, send one request, and write
 * locally after the server accepts.
 */
#include "chamados/Chamados.h"
#include "chamados/PortalApoio.h"

#include "api/ApiHttp.h"
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/PastaSegura.h"
#include "banco/Transacao.h"
#include "comuns/Arquivos.h"
#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"
#include "comum/json/OndrelJson.h"
#include "imoveis/Imoveis.h"
#include "usuarios/Usuarios.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <memory>

namespace Chamados {

// Both are called with a Transacao already open in the caller, and a false return makes the caller
// leave without confirming it. salvarSemConferir must also fill in c.id, because the portal row
// and the note are tied to that number.
bool salvarSemConferir(Chamado &c, QString *erro);
bool anotarSemConferir(qint64 idChamado, const QString &texto, QString *erro);

namespace Portal {

// The manager is created on first use and belongs to the application object, which destroys it at
// exit, so nobody else may delete it. The QCoreApplication has to exist before the first call, or
// the manager would get no parent.
QNetworkAccessManager *rede()
{
    static QNetworkAccessManager *gerenciador = nullptr;
    if (!gerenciador)
        gerenciador = new QNetworkAccessManager(QCoreApplication::instance());
    return gerenciador;
}

// The environment variable replaces the default address. A value made of spaces is trimmed to
// nothing and counts as not set.
QString enderecoDoPortal()
{
    const QString v = qEnvironmentVariable("TARVELO_PORTAL").trimmed();
    return v.isEmpty() ? QStringLiteral("https://portal.tarvelo.com.br") : v;
}

// A value written without a scheme is parsed by QUrl as a path and has no host, so the whole text
// is returned rather than an empty name inside the message.
QString hostDoPortal()
{
    const QString endereco = enderecoDoPortal();
    const QUrl url(endereco);
    return url.host().isEmpty() ? endereco : url.host();
}

// The order of the tests decides the text: missing registration, then the cases with no HTTP
// status, then the known error codes, and last the generic statuses. A 404 that carries
// sem_acesso_locador therefore gets the advice about giving the landlord access, not the general
// 404 text.
QString textoDoErroDoPortal(int status, const QJsonObject &resposta, const QString &erroRede)
{
    if (ApiHttp::semCadastroAqui(status, resposta))
        return ApiHttp::textoSemCadastro(QStringLiteral("nada foi mandado ao portal"));
    // A reply dropped for its size also ends with status 0, so it is tested before the next block,
    // which would report it as a lack of connection.
    if (status == 0 && !ApiHttp::recusaPorTamanho(erroRede).isEmpty())
        return ApiHttp::recusaPorTamanho(erroRede);
    if (status == 0) {
        QString t = QStringLiteral("Sem conexão com o servidor do tarvelo.");
        if (!erroRede.isEmpty())
            t += QStringLiteral(" (") + erroRede + QStringLiteral(")");
        return t;
    }
    const QJsonValue vErro = resposta.value(QLatin1String("erro"));
    // The error code may come as text or as a number, and textoDoId turns the number into text. A
    // value of another type leaves the code empty, and the status alone then chooses the message.
    const QString codigo = vErro.isString() ? vErro.toString() : (vErro.isDouble() ? textoDoId(vErro) : QString());
    if (codigo == QLatin1String("sem_acesso_locador"))
        return QStringLiteral("O proprietário ainda não tem acesso ao portal com este imóvel. Dê o acesso a ele primeiro "
                              "(Chamados → Portal...).");
    if (codigo == QLatin1String("ja_respondida"))
        return QStringLiteral("O locador já respondeu este pedido.");
    if (codigo == QLatin1String("tipo_indisponivel"))
        return QStringLiteral("O WhatsApp do portal está indisponível agora. Use o e-mail (ou copie o link e mande você mesmo).");
    if (codigo == QLatin1String("acessos_demais"))
        return QStringLiteral("O limite de acessos ao portal foi atingido. Revogue os que não são mais usados.");
    if (codigo == QLatin1String("email_nao_confirmado"))
        return QStringLiteral("Confirme antes o e-mail do Meu Cadastro (o portal sai pelo servidor do tarvelo).");
    if (status == 503 || codigo == QLatin1String("portal_nao_configurado"))
        return QStringLiteral("O portal ainda não está pronto no servidor (falta instalar o endereço ") + hostDoPortal()
               + QStringLiteral(").");
    if (status == 404)
        return QStringLiteral("O portal ainda não está no servidor (ou o chamado/acesso não existe mais lá).");
    // The name of the refused field is preferred. When the server gives no field as text, its own
    // message takes that place.
    if (codigo == QLatin1String("dados_invalidos")) {
        const QJsonValue campo = resposta.value(QLatin1String("campo"));
        return QStringLiteral("O servidor recusou algum dado: ")
               + (campo.isString() ? campo.toString() : resposta.value(QLatin1String("mensagem")).toVariant().toString());
    }
    // Both values go into a single arg call, which replaces the markers in one pass, so a %1
    // inside the server's text is not taken for a marker.
    return QStringLiteral("O servidor respondeu %1 (%2).").arg(QString::number(status), codigo.isEmpty() ? erroRede : codigo);
}

// The notice is accepted either as an object with a status or as plain text. Empty means there is
// nothing to say, and acrescentarLinha then adds no line. A status that is not one of the three
// known ones is reported as a failed sending.
QString textoDoAvisoWhatsApp(const QJsonValue &aviso)
{
    const QString status = aviso.isObject() ? aviso.toObject().value(QLatin1String("status")).toString() : aviso.toString();
    if (status.isEmpty())
        return QString();
    if (status == QLatin1String("enviado"))
        return QStringLiteral("📱 O WhatsApp saiu.");
    if (status == QLatin1String("sem_whatsapp"))
        return QStringLiteral("(Sem WhatsApp: a pessoa não tem celular no acesso do portal; só o e-mail.)");
    if (status == QLatin1String("limite"))
        return QStringLiteral("⚠️ O WhatsApp não saiu: o limite de mensagens das primeiras 24 h foi atingido. Tente de novo "
                              "amanhã (o e-mail saiu normalmente).");
    return QStringLiteral("⚠️ O WhatsApp não saiu (o servidor tentou e não conseguiu). O e-mail e o portal seguem normalmente.");
}

QString acrescentarLinha(const QString &texto, const QString &linha)
{
    return linha.isEmpty() ? texto : texto + QStringLiteral("\n") + linha;
}

// Returns the digits with the country code, or empty when there are too few to call. With 10 or 11
// digits the number is taken as national and gets 55 in front, so 11 digits become 13. With 9
// digits nothing is added, 9 is below 12, and the result is empty. From 12 digits on the number
// stays as typed.
QString numeroWhatsApp(const QString &celular)
{
    QString digitos;
    // isDigit also accepts digits of other scripts, so each one is rewritten from its numeric
    // value and the result holds plain 0 to 9.
    for (const QChar ch : celular)
        if (ch.isDigit() && ch.digitValue() >= 0)
            digitos.append(QChar(u'0' + ch.digitValue()));
    if (digitos.size() == 10 || digitos.size() == 11)
        digitos.prepend(QStringLiteral("55"));
    return digitos.size() < 12 ? QString() : digitos;
}

// Ids are compared and stored as text, whether the server sends them as text or as a number.
// Passing through qint64 keeps all the digits, with no exponent or decimal part. An empty return
// is how callers learn that there is no usable id.
QString textoDoId(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (const std::optional<qint64> n = OndrelJson::inteiro(v))
        return QString::number(*n);
    return QString();
}

// Keeps two cases apart: an absent or null value is 0, meaning not given, while a value that
// naoNegativo rejects returns nullopt with the reason. Joining them would let a bad number pass as
// a missing one.
std::optional<qint64> inteiro(const QJsonValue &v, QString *motivo)
{
    if (v.isUndefined() || v.isNull())
        return 0;
    return OndrelJson::naoNegativo(v, OndrelJson::Texto::Aceita, motivo);
}

// Encodes whatever has a meaning in an address, so an id with a slash goes as %2F and stays a
// single piece of the path. The encoded bytes are plain ASCII, which is why reading them as
// Latin-1 loses nothing.
QString segmento(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// A text that is already one of the keys of categorias() is returned as it is. Otherwise fragments
// are searched in a fixed order and the first match wins, with "outros" when none fits. The
// comparison is case sensitive.
QString categoriaDoPortal(const QString &texto)
{
    for (const auto &p : categorias())
        if (p.first == texto)
            return texto;
    auto tem = [&texto](const char *trecho) { return texto.contains(QLatin1String(trecho), Qt::CaseSensitive); };
    if (tem("porta") || tem("janela"))
        return QStringLiteral("fechadura");
    // This has to come before the "eletr" test: "eletrodomestico" contains both fragments, and in
    // the other order an appliance would be filed under electrical work.
    if (tem("eletrodom") || tem("aparelho"))
        return QStringLiteral("aparelhos");
    if (tem("hidr"))
        return QStringLiteral("hidraulica");
    if (tem("eletr"))
        return QStringLiteral("eletrica");
    if (tem("telh") || tem("infilt"))
        return QStringLiteral("telhado");
    return QStringLiteral("outros");
}

// The name becomes a file name and part of a comma-separated column, so plain ASCII letters,
// digits, dot, hyphen and underscore are accepted and a comma or a slash is not. Names are stored
// as the event brings them, and this test runs when they are about to be used, in fotosQueFaltam
// and baixarFotos.
bool nomeDeFotoValido(const QString &nome)
{
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('.')) || nome.size() > 200)
        return false;
    for (const QChar ch : nome) {
        const char16_t c = ch.unicode();
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
                        || c == u'-' || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

// A scheduled, finished or cancelled ticket keeps its own status, even with an authorization still
// pending. For the others the authorization decides: "aberto" with "pendente" becomes
// "aguardando_locador", and "aberto" with any other answer becomes "em_analise".
QString situacaoNoPortal(const QString &situacao, const QString &autorizacao)
{
    if (situacao == QLatin1String("agendado") || situacao == QLatin1String("concluido")
        || situacao == QLatin1String("cancelado"))
        return situacao;
    return autorizacao == QLatin1String("pendente") ? QStringLiteral("aguardando_locador") : QStringLiteral("em_analise");
}

// The ticket stores a day without a time, so the visit is sent as 9 in the morning of that day,
// with the UTC offset taken from agora. A zero offset is written as Z.
QString agendadoPara(const QDate &dia, const QDateTime &agora)
{
    const int deslocamento = agora.offsetFromUtc();
    QString t = dia.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T09:00:00");
    if (deslocamento == 0)
        return t + QStringLiteral("Z");
    // The offset is in seconds. For -10800, a is 180 minutes, which gives 3 hours and 0 minutes
    // and the suffix "-03:00". The absolute value keeps the minus sign out of the two zero-padded
    // fields, and the sign is written once, before them.
    const int a = qAbs(deslocamento) / 60;
    return t + (deslocamento < 0 ? QStringLiteral("-") : QStringLiteral("+"))
           + QStringLiteral("%1:%2").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
}

} // namespace Portal

using namespace Portal;

namespace {

// Local time with fixed-width fields from year to second, so the order of the texts is the order
// of the times. acessosDaPessoa relies on this when it sorts by criado_em.
QString agoraComoTexto() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The operations that send or fetch something call this before any request, so a user without the
// level changes neither the portal nor the local tables.
bool exigirAlterar(QString *erro) { return Usuarios::exigirNivel(QStringLiteral("chamados"), 2, erro); }

// --- A busca dos eventos: uma por vez no programa todo ---
struct Busca
{
    // A search is spread over several network replies and the interface stays alive between them,
    // so another request can arrive halfway. buscarDoPortal sets this flag and the reset in
    // terminar clears it.
    bool rodando = false;
    // Adds up over the pages of one search, so the final message counts them all and not just the
    // last page.
    int novos = 0;
    // Ticket id and the photo names still to download for it. It starts with what fotosQueFaltam
    // found, receives the photos of the new tickets, and is emptied by baixarFila before the page
    // is confirmed.
    QList<QPair<qint64, QStringList>> fila;
    QStringList recusas; // os eventos que ficaram de fora por um número que não serve, com o motivo
    QStringList fotosRecusadas; // as fotos que chegaram e não foram gravadas, com o motivo
    FimDaBusca fim;
};
// One object serves the whole program, without a lock because everything here runs on the
// interface thread. terminar assigns a fresh value over it, so references taken earlier still
// point to the live object.
Busca &busca()
{
    static Busca b;
    return b;
}

// O chamado daqui de um chamado do portal; 0 quando não há. *erro recebe o motivo quando a consulta não
// rodou (então não se sabe se há: quem cria não deve criar outro)
qint64 chamadoDoPortal(const QString &idPortal, QString *erro = nullptr)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_chamado FROM chamados_portal WHERE id_portal = ?"));
    q.addBindValue(idPortal);
    // Zero is returned both when there is no such ticket and when the query fails, and the text in
    // *erro is what tells them apart. A caller that may create a ticket has to pass erro and look
    // at it.
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return 0;
    }
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The name is joined to the folder as it is, so it must have passed nomeDeFotoValido before it
// gets here. A name "a1" gives the file "a1.jpg".
QString caminhoDaFoto(qint64 idChamado, const QString &nome)
{
    return pastaDasFotos(idChamado) + QStringLiteral("/") + nome + QStringLiteral(".jpg");
}

// O servidor não tem mais a foto (404): o nome sai da lista, para as próximas buscas não a pedirem
void esquecerFoto(qint64 idChamado, const QString &nome)
{
    // The list is read again from the table, since it may have changed while the request was under
    // way. If that read fails, noPortal returns an empty list, removeAll removes nothing, and the
    // function leaves without overwriting the column.
    QStringList fotos = noPortal(idChamado).fotos;
    if (!fotos.removeAll(nome))
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE chamados_portal SET fotos = ? WHERE id_chamado = ?"));
    q.addBindValue(fotos.join(QLatin1Char(',')));
    q.addBindValue(idChamado);
    // Sem gravar, o nome fica e a próxima busca só pede a foto de novo
    if (!q.exec())
        qWarning().noquote() << "[Chamados] esquecer a foto" << nome << "do chamado" << idChamado << ":"
                             << ErroDoBanco::texto(q.lastError());
}

// As fotos dos chamados abertos do portal que ainda não estão inteiras na pasta (uma busca anterior falhou
// nelas, ou a de uma versão antiga gravou a foto cortada)
QList<QPair<qint64, QStringList>> fotosQueFaltam()
{
    QList<QPair<qint64, QStringList>> faltam;
    QSqlQuery q;
    q.setForwardOnly(true);
    // Photos of finished or cancelled tickets are not asked for again. If the query fails the
    // result is empty and the search goes on with the events, leaving these photos for a later
    // one.
    if (!q.exec(QStringLiteral("SELECT p.id_chamado, p.fotos FROM chamados_portal p JOIN chamados c ON c.id = p.id_chamado "
                               "WHERE p.fotos <> '' AND c.situacao IN ('aberto', 'agendado') ORDER BY p.id_chamado")))
        return faltam;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        QStringList nomes;
        for (const QString &nome : q.value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (nomeDeFotoValido(nome) && !Arquivos::fotoInteiraNoDisco(caminhoDaFoto(id, nome)))
                nomes << nome;
        if (!nomes.isEmpty())
            faltam.append({id, nomes});
    }
    return faltam;
}

// A pasta do caminho que é um atalho (a mais de cima), dita como a recusa da gravação a diz
QString atalhoNoCaminho(const QString &pasta)
{
    QString parte = pasta;
    // Climbs while the parent folder still passes through a shortcut and stops at the topmost one.
    // For /a/b/c with b as the shortcut, the parent /a/b still passes, so parte becomes /a/b; its
    // parent /a does not, and /a/b is reported. The caller has already established that the folder
    // passes through one.
    while (PastaSegura::passaPorAtalho(QFileInfo(parte).absolutePath()))
        parte = QFileInfo(parte).absolutePath();
    return PastaSegura::recusaDeAtalho(parte);
}

// A foto que não ficou gravada vai para o log e para a mensagem da busca, com o motivo
void recusarFoto(qint64 idChamado, const QString &nome, const QString &motivo)
{
    qWarning().noquote() << "[Chamados] a foto" << nome << "do chamado" << idChamado << "não foi gravada:" << motivo;
    busca().fotosRecusadas << QStringLiteral("A foto %1 do chamado %2 não foi gravada: %3")
                                  .arg(nome, QString::number(idChamado), motivo.trimmed());
}

// Handles one name per call and calls itself again for the rest, so the photos of a ticket come
// one after another. When no usable name is left it calls continuar, which is the only way the
// search moves on.
void baixarFotos(qint64 idChamado, QStringList nomes, std::function<void()> continuar)
{
    // Um nome fora do padrão (barra, "..", ponto na frente) não é pedido: nenhum arquivo sai da pasta
    while (!nomes.isEmpty() && !nomeDeFotoValido(nomes.first()))
        nomes.removeFirst();
    if (nomes.isEmpty()) {
        continuar();
        return;
    }
    // The name leaves the list before the request, so the copy held by the callback is already
    // shorter. This is what makes the chain end even when the same photo keeps failing.
    const QString nome = nomes.takeFirst();
    // Um atalho plantado no lugar da pasta das fotos: nada é gravado por ele, e baixar a foto só daria a mesma
    // recusa. O usuário sabe uma vez (por vez que o programa abre), e as buscas seguintes passam por ela caladas
    // enquanto o atalho estiver lá. O atalho no lugar da própria foto a gravação troca pelo arquivo, sem segui-lo
    const QString pasta = pastaDasFotos(idChamado);
    if (PastaSegura::passaPorAtalho(pasta)) {
        // Lives as long as the program and is keyed by the full path of the photo, so another
        // photo in the same folder still gets its own notice the first time.
        static QSet<QString> avisadas;
        const QString caminho = caminhoDaFoto(idChamado, nome);
        if (!avisadas.contains(caminho)) {
            avisadas.insert(caminho);
            recusarFoto(idChamado, nome, atalhoNoCaminho(pasta));
        }
        baixarFotos(idChamado, nomes, continuar);
        return;
    }
    // The reply comes later, when the local variables are gone, so the callback keeps copies of
    // the names and of continuar.
    ApiHttp::requisitarBruto(
        rede(), "GET", QStringLiteral("/v1/portal/fotos/") + segmento(nome), QByteArray(), {},
        [idChamado, nome, nomes, continuar](int status, const QByteArray &bytes, const QJsonObject &, const QString &erroRede) {
            // Só a imagem inteira é gravada: a resposta completa também traz a foto que ficou cortada no servidor,
            // e essa, gravada, mostraria a parte que falta em cinza
            if (status == 200 && Arquivos::imagemInteira(bytes)) {
                // A foto que chegou e não ficou gravada (um atalho plantado no lugar dela, o disco cheio) é dita ao
                // usuário, não some calada
                QString motivo;
                // The folder is created here, when there is a whole photo to put in it. If
                // creating it fails the writing is not tried, and motivo holds the reason of the
                // step that failed.
                if (!PastaSegura::criar(pastaDasFotos(idChamado), &motivo)
                    || !Arquivos::gravarInteiro(caminhoDaFoto(idChamado, nome), bytes, &motivo))
                    recusarFoto(idChamado, nome, motivo);
            } else if (status == 404) {
                // A 404 is the one reply that removes the name from the list. After a network
                // failure, another status or an image that came cut, the name stays, and
                // fotosQueFaltam asks for it again in a later search while the ticket is open.
                esquecerFoto(idChamado, nome);
            } else if (const QString recusa = ApiHttp::recusaPorTamanho(erroRede); status == 0 && !recusa.isEmpty()) {
                // A que passou do tamanho de uma foto foi derrubada enquanto chegava: não é uma foto que não veio
                recusarFoto(idChamado, nome, recusa);
            }
            // Runs after every outcome above. If one failure stopped the chain here, terminar
            // would not be reached and rodando would stay set, blocking later searches.
            baixarFotos(idChamado, nomes, continuar);
        },
        120000, ApiHttp::Tamanho::Foto);
}

// Takes one ticket at a time from the shared queue and calls itself when its photos are done.
// continuar runs when the queue is empty, which puts the confirmation to the server after the
// downloads.
void baixarFila(std::function<void()> continuar)
{
    Busca &b = busca();
    if (b.fila.isEmpty()) {
        continuar();
        return;
    }
    const auto item = b.fila.takeFirst();
    baixarFotos(item.first, item.second, [continuar]() { baixarFila(continuar); });
}

// O que um evento deu: nada (pulado, repetido ou só anotado), um chamado novo, uma falha ao gravar, ou a
// recusa de um evento com um número que não serve (não se aplica nunca: fica de fora, e o usuário sabe)
enum class Evento { Nada, Criou, Falhou, Recusado };

QString textoDaRecusa(const QString &chave, const QString &motivo)
{
    return QStringLiteral("Um evento do portal ficou de fora: o número de %1 não serve (%2).").arg(chave, motivo);
}

// O número de registro de uma chave do evento; falso (com a recusa em *erro) quando o que veio não serve
bool numeroDoEvento(const QJsonObject &e, const char *chave, qint64 *n, QString *erro)
{
    QString motivo;
    // A key that is absent from the event passes as 0 and returns true, so the caller has to
    // decide what 0 means. With a value that does not serve, *n keeps what it had.
    const std::optional<qint64> lido = inteiro(e.value(QLatin1String(chave)), &motivo);
    if (!lido) {
        *erro = textoDaRecusa(QString::fromLatin1(chave), motivo);
        return false;
    }
    *n = *lido;
    return true;
}

// Até onde o portal foi lido, gravado na transação do próprio evento: o evento aplicado e a marca que passa
// dele ficam juntos, e o evento que volta (o servidor o mandou de novo) cai abaixo da marca
bool marcarAte(qint64 seq, QString *erro)
{
    return CfgApp::salvar(QStringLiteral("portal_seq"), QString::number(seq), erro);
}

// O evento que não ficou gravado, como o usuário o reconhece
QString oQueEra(const QString &tipo)
{
    // Decides by the type alone and treats whatever is not one of the first two as a comment, the
    // remaining type that processarEvento writes.
    if (tipo == QLatin1String("chamado_novo"))
        return QStringLiteral("um chamado novo aberto pelo inquilino");
    if (tipo == QLatin1String("autorizacao"))
        return QStringLiteral("a resposta do locador a um pedido de autorização");
    return QStringLiteral("um comentário do inquilino");
}

// Gives the reason and the result in one return expression. When a Transacao is open in the
// caller, leaving this way without confirmar is what discards the rows already written.
Evento falhou(QString *erro, const QString &motivo)
{
    *erro = motivo;
    return Evento::Falhou;
}

// Um evento, gravado numa transação com a marca até o seu seq: ou entra inteiro, ou nada dele fica (e então
// Falhou, com o motivo em *erro). Com Criou, o id do chamado novo e os nomes das fotos voltam. Um número que
// não serve recusa o evento (Recusado, com o texto em *erro), e nunca vira outro id.
Evento processarEvento(const QJsonObject &e, qint64 seq, qint64 *idNovo, QStringList *fotos, QString *erro)
{
    const QString tipo = e.value(QLatin1String("tipo")).toString();
    // The early returns with Nada write no mark themselves. buscarEventos marks the seq after the
    // group, so a deleted event or one of an unknown type is passed over and does not hold up
    // those behind it.
    if (e.value(QLatin1String("apagado")).toBool())
        return Evento::Nada;
    if (tipo != QLatin1String("chamado_novo") && tipo != QLatin1String("autorizacao")
        && tipo != QLatin1String("comentario_inquilino"))
        return Evento::Nada;
    const QJsonValue vId = e.value(QLatin1String("id_chamado"));
    QString recusa;
    // Without this test a number that does not serve would become an empty id in textoDoId, and
    // the event would be skipped silently. Here it is refused, with a text that reaches the user.
    if (vId.isDouble() && !OndrelJson::inteiro(vId, OndrelJson::Texto::Recusa, &recusa)) {
        *erro = textoDaRecusa(QStringLiteral("id_chamado"), recusa);
        return Evento::Recusado;
    }
    const QString idPortal = textoDoId(vId);
    if (idPortal.isEmpty())
        return Evento::Nada;
    QString motivo;
    // A failed query also returns 0, so motivo is checked before existente is used. Treating the
    // failure as "not found" would create a second ticket for the same portal id.
    const qint64 existente = chamadoDoPortal(idPortal, &motivo);
    if (!motivo.isEmpty())
        return falhou(erro, motivo);
    if (tipo == QLatin1String("chamado_novo")) {
        // The ticket is already here, so a repeated event with a new seq creates nothing.
        if (existente > 0)
            return Evento::Nada;
        Chamado c;
        // The three numbers are read before the transaction opens, so a refusal leaves nothing to
        // undo. The first one that does not serve ends the check, and its key is the one named in
        // the text.
        if (!numeroDoEvento(e, "id_imovel", &c.id_imovel, erro) || !numeroDoEvento(e, "id_contrato", &c.id_contrato, erro)
            || !numeroDoEvento(e, "id_pessoa", &c.id_solicitante, erro))
            return Evento::Recusado;
        // An absent contract was read as 0, and the property's active contract takes its place.
        // contratoAtivo may also find none, and the ticket then goes without a contract.
        if (c.id_contrato < 1)
            c.id_contrato = contratoAtivo(c.id_imovel);
        c.aberto_em = QDate::currentDate();
        c.categoria = categoriaDoPortal(e.value(QLatin1String("categoria")).toString());
        c.prioridade = e.value(QLatin1String("urgencia")).toString() == QLatin1String("urgente") ? QStringLiteral("urgente")
                                                                                                 : QStringLiteral("normal");
        c.descricao = OndrelJson::soTexto(e.value(QLatin1String("descricao")));
        const QString horarios = e.value(QLatin1String("horarios")).toString();
        if (!horarios.isEmpty())
            c.descricao += QStringLiteral("\n(Melhores horários para a visita: ") + horarios + QStringLiteral(")");
        QStringList nomes;
        for (const QJsonValue &f : e.value(QLatin1String("fotos")).toArray()) {
            // Each photo is expected to be an object with an id. An entry of another shape becomes
            // an empty object, gives an empty id and is left out, without refusing the ticket.
            const QString nome = textoDoId(f.toObject().value(QLatin1String("id")));
            if (!nome.isEmpty())
                nomes << nome;
        }
        // O chamado, a linha do portal e a nota juntos: sem a linha do portal, o evento repetido
        // criaria outro chamado
        Transacao t;
        if (!t.ok())
            return falhou(erro, t.erro());
        if (!salvarSemConferir(c, &motivo))
            return falhou(erro, motivo);
        // The portal row below is keyed by this id. Writing it with 0 would tie the portal ticket
        // to nothing, and the repeated event would not find it.
        if (c.id <= 0)
            return falhou(erro, QStringLiteral("o chamado não recebeu um número"));
        QSqlQuery q;
        // This row is what chamadoDoPortal looks up, so it is what keeps the same event from
        // creating another ticket. The photo names go in joined by commas, the form that noPortal
        // and fotosQueFaltam split.
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO chamados_portal (id_chamado, id_portal, fotos, ultima_situacao) "
                                 "VALUES (?, ?, ?, 'recebido')"));
        q.addBindValue(c.id);
        q.addBindValue(idPortal);
        q.addBindValue(nomes.join(QLatin1Char(',')));
        if (!q.exec())
            return falhou(erro, ErroDoBanco::texto(q.lastError()));
        const QString nota = nomes.isEmpty()
                                 ? QStringLiteral("Aberto pelo inquilino no portal.")
                                 : QStringLiteral("Aberto pelo inquilino no portal, com %1 foto(s).").arg(Fmt::inteiro(nomes.size()));
        if (!anotarSemConferir(c.id, nota, &motivo) || !marcarAte(seq, &motivo))
            return falhou(erro, motivo);
        // The id and the photos are handed back after this confirmation, yet buscarEventos still
        // has its own Transacao around the group. It keeps them aside until that outer one is
        // confirmed too.
        if (!t.confirmar())
            return falhou(erro, t.erro());
        *idNovo = c.id;
        *fotos = nomes;
        return Evento::Criou;
    }
    const qint64 id = existente;
    // An answer or a comment about a ticket that does not exist here has nowhere to be written. It
    // is passed over and its seq is marked with the group.
    if (id <= 0)
        return Evento::Nada;
    qint64 idPessoa = 0;
    // Only the authorization uses the person, to write the name in the note, so a comment is not
    // refused over this number. Reading it before the transaction opens means a refusal has
    // nothing to roll back.
    if (tipo == QLatin1String("autorizacao") && !numeroDoEvento(e, "id_pessoa", &idPessoa, erro))
        return Evento::Recusado;
    Transacao t;
    if (!t.ok())
        return falhou(erro, t.erro());
    if (tipo == QLatin1String("autorizacao")) {
        const QString resposta = OndrelJson::soTexto(e.value(QLatin1String("resposta")));
        const QString comentario = OndrelJson::soTexto(e.value(QLatin1String("comentario")));
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE chamados_portal SET autorizacao = ?, autorizacao_comentario = ?, autorizacao_em = ? "
                                 "WHERE id_chamado = ?"));
        q.addBindValue(resposta);
        q.addBindValue(comentario);
        q.addBindValue(agoraComoTexto());
        q.addBindValue(id);
        if (!q.exec())
            return falhou(erro, ErroDoBanco::texto(q.lastError()));
        // The generic name stays when the person is not found or the query fails. The answer
        // matters more than the name, so neither case makes the event fail.
        QString nome = QStringLiteral("O locador");
        q.prepare(QStringLiteral("SELECT nome FROM pessoas WHERE id = ?"));
        q.addBindValue(idPessoa);
        if (q.exec() && q.next())
            nome = q.value(0).toString();
        // Closes the SELECT that is still open on this connection, since in SQLite a pending read
        // can get in the way of ending the transaction.
        q.finish();
        // Only "autorizo" is noted as an authorization; any other answer, even an empty one, is
        // noted as a refusal. The three texts go in a single arg call, so a %2 inside the
        // landlord's comment stays as written.
        if (!anotarSemConferir(id,
                               QStringLiteral("%1 %2 o conserto pelo portal%3")
                                   .arg(nome,
                                        resposta == QLatin1String("autorizo") ? QStringLiteral("AUTORIZOU")
                                                                              : QStringLiteral("NÃO autorizou"),
                                        comentario.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + comentario),
                               &motivo))
            return falhou(erro, motivo);
    } else if (!anotarSemConferir(id, QStringLiteral("Comentário do inquilino no portal: ") + e.value(QLatin1String("texto")).toString(),
                                  &motivo)) {
        return falhou(erro, motivo);
    }
    if (!marcarAte(seq, &motivo))
        return falhou(erro, motivo);
    if (!t.confirmar())
        return falhou(erro, t.erro());
    // Nada here means that no ticket was created, although the note and the mark were written.
    // buscarEventos counts Criou and nothing else.
    return Evento::Nada;
}

// O texto de uma busca que parou num evento que não ficou gravado
QString textoDaFalha(int novos, const QString &tipo, const QString &motivo)
{
    QString texto = QStringLiteral("Não consegui gravar neste computador %1 que veio do portal").arg(oQueEra(tipo));
    texto += motivo.trimmed().isEmpty() ? QStringLiteral(".") : QStringLiteral(":\n") + motivo.trimmed();
    texto += QStringLiteral("\n\nEle e o que veio depois dele continuam no portal e voltam na próxima busca.");
    // novos counts the groups confirmed before the failure. Tickets of the group that was undone
    // are not in it, so the message does not announce something that is not in the database.
    if (novos > 0)
        texto = QStringLiteral("%1 chamado(s) novo(s) pelo portal.\n\n").arg(Fmt::inteiro(novos)) + texto;
    return texto;
}

// Os eventos recusados vão no fim de qualquer mensagem da busca, e a busca não é mais "tudo certo"
void terminar(bool ok, const QString &mensagem)
{
    Busca &b = busca();
    const FimDaBusca fim = std::move(b.fim);
    const int novos = b.novos;
    const QStringList recusas = b.recusas;
    const QStringList fotosRecusadas = b.fotosRecusadas;
    // The results are taken out and the shared state is reset before fim is called. The callback
    // can then start another search: with rodando still set it would be refused, and a reset made
    // afterwards would erase what the new search had begun.
    b = Busca();
    QString texto = mensagem;
    // A refused event turns a successful search into ok = false. The photos below are added to the
    // message but leave ok as it came.
    if (!recusas.isEmpty()) {
        texto += QStringLiteral("\n\n") + recusas.join(QLatin1Char('\n'));
        ok = false;
    }
    if (!fotosRecusadas.isEmpty())
        texto += QStringLiteral("\n\n") + fotosRecusadas.join(QLatin1Char('\n'));
    if (fim)
        fim(ok, novos, texto);
}

// Handles one page and is called again for the next from the confirmation callback. The mark is
// read from the settings each time, so a page starts where the last saved one ended.
void buscarEventos()
{
    const QString marca = CfgApp::valor(QStringLiteral("portal_seq"), QStringLiteral("0"));
    ApiHttp::requisitar(
        rede(), "GET", QStringLiteral("/v1/portal/eventos?depois=") + segmento(marca) + QStringLiteral("&limite=100"), nullptr,
        [marca](int status, const QJsonObject &resposta, const QString &erroRede) {
            // This also ends a search that fails on a later page. The tickets of the earlier pages
            // are already saved, and terminar still passes their count to the caller.
            if (status != 200) {
                terminar(false, textoDoErroDoPortal(status, resposta, erroRede));
                return;
            }
            Busca &b = busca();
            bool ok = false;
            // The mark is stored as text. If it cannot be read as a number, or is negative, the
            // comparison starts from 0.
            qint64 maior = marca.toLongLong(&ok);
            if (!ok || maior < 0)
                maior = 0;
            // Kept to tell later whether this page moved the mark, which decides if it is saved,
            // confirmed after a failure, or followed by another page.
            const qint64 inicio = maior;
            // Pela ordem dos seq. O evento sem seq que sirva não tem lugar na ordem nem na marca: fica de fora, e o
            // usuário sabe por quê. O 0 também: os números começam em 1 e a marca nunca fica abaixo de 0, então ele
            // ficaria sempre "já lido" sem nunca ter sido aplicado
            QList<QPair<qint64, QJsonObject>> eventos;
            for (const QJsonValue &v : resposta.value(QLatin1String("eventos")).toArray()) {
                const QJsonObject e = v.toObject();
                QString motivo;
                std::optional<qint64> seq = OndrelJson::naoNegativo(e.value(QLatin1String("seq")), OndrelJson::Texto::Aceita, &motivo);
                if (seq && *seq == 0) {
                    seq.reset();
                    motivo = QStringLiteral("0: os números dos eventos começam em 1");
                }
                if (!seq) {
                    qWarning().noquote() << "[Chamados] um evento do portal sem seq que sirva:" << motivo;
                    b.recusas << textoDaRecusa(QStringLiteral("seq"), motivo);
                    continue;
                }
                eventos.append({*seq, e});
            }
            // Brings equal numbers side by side, which the grouping loop needs: 7, 5, 7 becomes 5,
            // 7, 7 and the two 7s form one group. The stable sort keeps those two in the order the
            // server sent them.
            std::stable_sort(eventos.begin(), eventos.end(),
                             [](const auto &x, const auto &y) { return x.first < y.first; });
            // Para no primeiro evento que não ficou gravado: a marca fica antes dele, e só o que já está
            // gravado aqui é confirmado ao servidor (ele e os seguintes voltam na próxima busca). O que está
            // na marca ou abaixo dela já foi aplicado (o servidor o mandou de novo): não se aplica outra vez.
            // Os eventos de um mesmo seq (o servidor deu um número a dois eventos diferentes) entram juntos,
            // numa transação com a marca: ou todos, ou nenhum; o mesmo evento repetido na página entra uma vez
            QString falha;
            for (qsizetype i = 0; i < eventos.size();) {
                const qint64 seq = eventos.at(i).first;
                qsizetype fimDoGrupo = i;
                while (fimDoGrupo < eventos.size() && eventos.at(fimDoGrupo).first == seq)
                    ++fimDoGrupo;
                const qsizetype comeco = i;
                // The index jumps past the group before the first continue. The for has no
                // increment of its own, so skipping an already applied seq would otherwise loop
                // forever.
                i = fimDoGrupo;
                if (seq <= maior)
                    continue;
                // These lists belong to the group and join the shared Busca after it is confirmed.
                // If the group is undone, no count, notice or photo is left over from tickets that
                // no longer exist.
                int novos = 0;
                QList<QPair<qint64, QStringList>> fila;
                QStringList recusas;
                QList<QJsonObject> vistos;
                Transacao grupo;
                QString motivo;
                // The transaction may fail before any event is looked at, and the message then
                // names the first event of the group. If a particular event fails, its own type
                // replaces this one.
                QString tipoQueFalhou = eventos.at(comeco).second.value(QLatin1String("tipo")).toString();
                bool falhou = !grupo.ok();
                if (falhou)
                    motivo = grupo.erro();
                for (qsizetype k = comeco; k < fimDoGrupo && !falhou; ++k) {
                    const QJsonObject &e = eventos.at(k).second;
                    QJsonObject semSeq = e;
                    // The number is accepted as text as well, so the same event could come with 7
                    // and with "7". Without seq the comparison looks at the content alone.
                    semSeq.remove(QLatin1String("seq"));
                    if (vistos.contains(semSeq))
                        continue;
                    vistos << semSeq;
                    qint64 id = 0;
                    QStringList fotos;
                    QString porque;
                    const Evento r = processarEvento(e, seq, &id, &fotos, &porque);
                    if (r == Evento::Falhou) {
                        falhou = true;
                        motivo = porque;
                        tipoQueFalhou = e.value(QLatin1String("tipo")).toString();
                    } else if (r == Evento::Recusado) {
                        // A refused event does not stop the group. The mark moves past it, so it
                        // is not requested again, and the notice in recusas is what the user has
                        // left of it.
                        qWarning().noquote() << "[Chamados] o evento" << seq << "do portal ficou de fora:" << porque;
                        recusas << porque;
                    } else if (r == Evento::Criou) {
                        ++novos;
                        if (!fotos.isEmpty())
                            fila.append({id, fotos});
                    }
                }
                // The mark is written here as well because events that were skipped or refused
                // wrote none. The evaluation stops at the first failure, so after one neither the
                // mark nor the confirmation of the group is attempted.
                falhou = falhou || !marcarAte(seq, &motivo) || !grupo.confirmar();
                if (falhou) {
                    // A failed event or a failed mark normally leaves its reason; a failed
                    // confirmation leaves it in the transaction, so it is fetched from there.
                    if (motivo.isEmpty())
                        motivo = grupo.erro();
                    qWarning().noquote() << "[Chamados] gravar o evento" << seq << "do portal:" << motivo;
                    falha = textoDaFalha(b.novos, tipoQueFalhou, motivo);
                    break; // a guarda desfaz o grupo inteiro
                }
                b.novos += novos;
                b.fila += fila;
                b.recusas += recusas;
                maior = seq;
            }
            // The server's last number counts only when nothing failed. If the group 8 failed and
            // ultima_seq is 12, maior stays at 7; taking the 12 would pass over 8 for good. When
            // the field is absent it reads as 0 and qMax changes nothing.
            if (falha.isEmpty()) {
                if (const std::optional<qint64> ultima = inteiro(resposta.value(QLatin1String("ultima_seq"))))
                    maior = qMax(maior, *ultima);
            }
            QString erroDaMarca;
            // The groups have already saved their own marks, so this matters when ultima_seq goes
            // beyond the last event applied.
            if (maior != inicio && !CfgApp::salvar(QStringLiteral("portal_seq"), QString::number(maior), &erroDaMarca)) {
                // Sem a marca gravada, nada se confirma: a próxima busca pede de novo desde a marca antiga
                // (o que já foi aplicado gravou a sua marca junto, e não se repete)
                qWarning().noquote() << "[Chamados] gravar a marca do portal:" << erroDaMarca;
                const int novos = b.novos;
                QString texto = QStringLiteral("Não consegui gravar neste computador até onde o portal foi lido:\n")
                                + erroDaMarca.trimmed()
                                + QStringLiteral("\n\nNada foi confirmado ao portal; a próxima busca lê de novo o que faltou.");
                if (novos > 0)
                    texto = QStringLiteral("%1 chamado(s) novo(s) pelo portal.\n\n").arg(Fmt::inteiro(novos)) + texto;
                // The tickets of this page are saved even though the final mark is not, so their
                // photos are still fetched before the search ends.
                baixarFila([texto]() { terminar(false, texto); });
                return;
            }
            const bool mais = resposta.value(QLatin1String("mais")).toBool();
            baixarFila([maior, mais, inicio, falha]() {
                // The failure came before the mark moved, so this page has nothing to confirm. If
                // earlier groups did go in, the confirmation below goes up to maior and the
                // failure is reported after it.
                if (!falha.isEmpty() && maior <= inicio) {
                    terminar(false, falha);
                    return;
                }
                // This is sent even when the mark did not move. A search whose confirmation failed
                // left its events waiting at the server, and the same ate_seq settles them now.
                const QJsonObject corpo{{QStringLiteral("ate_seq"), QJsonValue(maior)}};
                ApiHttp::requisitar(rede(), "POST", QStringLiteral("/v1/portal/eventos/confirmar"), &corpo,
                                    [mais, maior, inicio, falha](int statusDaConfirmacao, const QJsonObject &respostaDaConfirmacao,
                                                                 const QString &erroDaConfirmacao) {
                                        // A local failure is what the user needs to know about, so
                                        // it is reported whatever the confirmation answered, and
                                        // no further page is requested.
                                        if (!falha.isEmpty()) {
                                            terminar(false, falha);
                                            return;
                                        }
                                        if (statusDaConfirmacao != 200) {
                                            // O que veio já está gravado e a marca andou: não se repete aqui
                                            // quando o portal mandar de novo
                                            QString texto = QStringLiteral(
                                                "Os eventos lidos estão gravados neste computador, mas o servidor não ficou "
                                                "sabendo: ele os guarda até a próxima busca, que os confirma sem repeti-los "
                                                "aqui.\n") + textoDoErroDoPortal(statusDaConfirmacao, respostaDaConfirmacao, erroDaConfirmacao);
                                            const int novos = busca().novos;
                                            if (novos > 0)
                                                texto = QStringLiteral("%1 chamado(s) novo(s) pelo portal.\n\n").arg(Fmt::inteiro(novos)) + texto;
                                            terminar(false, texto);
                                            return;
                                        }
                                        // Uma página que não avança a marca não pede a seguinte (não gira em falso)
                                        if (mais && maior > inicio) {
                                            // The search goes on with the same Busca: rodando
                                            // stays set and the counts and notices keep adding up
                                            // until the last page.
                                            buscarEventos();
                                            return;
                                        }
                                        const int novos = busca().novos;
                                        terminar(true, novos > 0 ? QStringLiteral("%1 chamado(s) novo(s) pelo portal.").arg(Fmt::inteiro(novos))
                                                                 : QStringLiteral("Nada novo no portal."));
                                    });
            });
        });
}

} // namespace

// A failed query gives the same empty list as a person with no access. Revoked accesses are
// included, and it is up to the caller to look at revogado.
QList<AcessoPortal> acessosDaPessoa(int idPessoa)
{
    QList<AcessoPortal> lista;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_acesso, papel, link, expira_em, id_contrato, revogado FROM portal_acessos "
                             "WHERE id_pessoa = ? ORDER BY criado_em DESC"));
    q.addBindValue(idPessoa);
    if (!q.exec())
        return lista;
    while (q.next()) {
        AcessoPortal a;
        a.id_acesso = q.value(0).toString();
        a.papel = q.value(1).toString();
        a.link = q.value(2).toString();
        a.expira_em = q.value(3).toString();
        a.id_pessoa = idPessoa;
        a.id_contrato = q.value(4).toInt();
        a.revogado = q.value(5).toInt() == 1;
        lista.append(a);
    }
    return lista;
}

// Everything that can be checked locally is checked before the request, so a refusal leaves no
// access behind at the server. fim is called without a test on each path, so it has to be set.
void criarAcesso(const QString &papelPedido, int idPessoa, int idContrato, const QString &enviar, FimDoAcesso fim)
{
    QString erro;
    if (!exigirAlterar(&erro)) {
        fim(false, erro, QString());
        return;
    }
    const bool inquilino = papelPedido == QLatin1String("inquilino");
    // Qualquer papel que não seja o de inquilino é o do proprietário
    const QString papel = inquilino ? QStringLiteral("inquilino") : QStringLiteral("locador");
    // A landlord's access does not belong to a contract and is stored with 0. The UPDATE that
    // retires earlier accesses compares this column, so the same 0 must be used in both places.
    const int contrato = inquilino ? idContrato : 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome, email, celular FROM pessoas WHERE id = ?"));
    q.addBindValue(idPessoa);
    if (!q.exec() || !q.next()) {
        fim(false, QStringLiteral("Pessoa não encontrada."), QString());
        return;
    }
    const QString nome = q.value(0).toString();
    const QString email = q.value(1).toString().trimmed();
    const QString whatsapp = numeroWhatsApp(q.value(2).toString());

    QJsonArray imoveis;
    // A tenant sees the property of the contract, and a landlord sees those they own. The list
    // stops at 50 properties and each description is cut to 120 characters.
    if (inquilino) {
        q.prepare(QStringLiteral("SELECT id_imovel FROM contratos WHERE id = ?"));
        q.addBindValue(idContrato);
    } else {
        q.prepare(QStringLiteral("SELECT id_imovel FROM imovel_proprietarios WHERE id_pessoa = ?"));
        q.addBindValue(idPessoa);
    }
    if (q.exec())
        while (q.next() && imoveis.size() < 50) {
            const int id = q.value(0).toInt();
            imoveis.append(QJsonObject{{QStringLiteral("id_imovel"), id},
                                       {QStringLiteral("descricao"), Imoveis::descricao(id).left(120)}});
        }
    if (imoveis.isEmpty()) {
        fim(false, inquilino ? QStringLiteral("O contrato não tem imóvel.")
                             : QStringLiteral("Esta pessoa não é proprietária de nenhum imóvel."),
            QString());
        return;
    }
    // The contact is required only for the channel that was chosen. For the other channels a
    // missing e-mail or number is simply left out of the request.
    if (enviar == QLatin1String("email") && email.isEmpty()) {
        fim(false, nome + QStringLiteral(" não tem e-mail no cadastro (Pessoas)."), QString());
        return;
    }
    if (enviar == QLatin1String("whatsapp") && whatsapp.isEmpty()) {
        fim(false, nome + QStringLiteral(" não tem celular válido no cadastro (Pessoas)."), QString());
        return;
    }
    QJsonObject corpo{{QStringLiteral("papel"), papel},
                      {QStringLiteral("id_pessoa"), idPessoa},
                      {QStringLiteral("nome"), nome.left(120)},
                      {QStringLiteral("imoveis"), imoveis},
                      {QStringLiteral("enviar_link"), enviar}};
    if (inquilino)
        corpo.insert(QStringLiteral("id_contrato"), idContrato);
    if (!email.isEmpty())
        corpo.insert(QStringLiteral("email"), email);
    if (!whatsapp.isEmpty())
        corpo.insert(QStringLiteral("whatsapp"), whatsapp);
    ApiHttp::requisitar(
        rede(), "POST", QStringLiteral("/v1/portal/acessos"), &corpo,
        [papel, idPessoa, contrato, enviar, fim](int status, const QJsonObject &resposta, const QString &erroRede) {
            if (status != 200 && status != 201) {
                fim(false, textoDoErroDoPortal(status, resposta, erroRede), QString());
                return;
            }
            const QString idAcesso = textoDoId(resposta.value(QLatin1String("id_acesso")));
            const QString link = OndrelJson::soTexto(resposta.value(QLatin1String("link")));
            // Stays false when the server sends no id for the access, because without it the row
            // could not be used to revoke. The warning at the end covers this case as well as a
            // failed write.
            bool gravou = false;
            if (!idAcesso.isEmpty()) {
                Transacao t;
                QSqlQuery u;
                // Earlier accesses with the same person, role and contract are marked as revoked
                // in the same transaction that stores the new one. If the insertion fails, the old
                // ones keep their state.
                u.prepare(QStringLiteral("UPDATE portal_acessos SET revogado = 1 WHERE id_pessoa = ? AND papel = ? AND id_contrato = ?"));
                u.addBindValue(idPessoa);
                u.addBindValue(papel);
                u.addBindValue(contrato);
                // The result is kept now because u is prepared again for the insertion. The line
                // that sets gravou tests it before running the second statement.
                const bool revogou = u.exec();
                u.prepare(QStringLiteral("INSERT OR REPLACE INTO portal_acessos (id_acesso, papel, id_pessoa, id_contrato, link, "
                                         "expira_em, criado_em, revogado) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"));
                u.addBindValue(idAcesso);
                u.addBindValue(papel);
                u.addBindValue(idPessoa);
                u.addBindValue(contrato);
                u.addBindValue(link);
                u.addBindValue(OndrelJson::soTexto(resposta.value(QLatin1String("expira_em"))));
                u.addBindValue(agoraComoTexto());
                gravou = t.ok() && revogou && u.exec() && t.confirmar();
            }
            QString mensagem;
            if (enviar == QLatin1String("nenhum"))
                mensagem = QStringLiteral("✅ Acesso criado. Copie o link e mande à pessoa.");
            else if (enviar == QLatin1String("email"))
                mensagem = QStringLiteral("✅ Acesso criado e o link mandado por e-mail.");
            else
                mensagem = QStringLiteral("✅ Acesso criado.");
            // When the reply brings no status for the notice, the message says that the link was
            // sent. Otherwise the text for that status takes its place.
            if (enviar == QLatin1String("whatsapp")) {
                const QString linha = textoDoAvisoWhatsApp(resposta.value(QLatin1String("aviso")));
                mensagem = acrescentarLinha(mensagem, linha.isEmpty() ? QStringLiteral("📱 O link foi mandado pelo WhatsApp.") : linha);
            }
            if (!gravou)
                mensagem = acrescentarLinha(mensagem, QStringLiteral("⚠️ O link foi criado no portal, mas não ficou gravado neste "
                                                                     "computador: daqui não será possível revogá-lo."));
            // ok is true even when the local write failed, because the access exists at the portal
            // and the caller still needs the link. The failure goes as a warning inside the
            // message.
            fim(true, mensagem, link);
        });
}

void revogarAcesso(const QString &idAcesso, Fim fim)
{
    QString erro;
    if (!exigirAlterar(&erro)) {
        fim(false, erro);
        return;
    }
    ApiHttp::requisitar(rede(), "DELETE", QStringLiteral("/v1/portal/acessos/") + segmento(idAcesso), nullptr,
                        [idAcesso, fim](int status, const QJsonObject &resposta, const QString &erroRede) {
                            // A 404 means the portal no longer knows this access, which is the
                            // result wanted, so the local row is marked too. This lets a
                            // revocation that failed here be repeated.
                            if (status != 200 && status != 204 && status != 404) {
                                fim(false, textoDoErroDoPortal(status, resposta, erroRede));
                                return;
                            }
                            QSqlQuery q;
                            q.prepare(QStringLiteral("UPDATE portal_acessos SET revogado = 1 WHERE id_acesso = ?"));
                            q.addBindValue(idAcesso);
                            if (!q.exec()) {
                                // O portal já não abre o link, mas aqui ele seguiria ativo: dizer, para revogar
                                // de novo (o portal responde que não o conhece mais, e então grava)
                                fim(false, QStringLiteral("O portal revogou o link (ele não abre mais), mas este computador não "
                                                          "conseguiu gravar a revogação:\n")
                                               + ErroDoBanco::texto(q.lastError()).trimmed()
                                               + QStringLiteral("\n\nAqui o acesso ainda aparece ativo: revogue de novo."));
                                return;
                            }
                            fim(true, QStringLiteral("✅ Acesso revogado: o link não abre mais."));
                        });
}

// Returns an empty structure when the ticket has no portal row and also when the query fails.
// Callers take an empty id_portal to mean that the ticket is not on the portal.
ChamadoPortal noPortal(qint64 idChamado)
{
    ChamadoPortal p;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_portal, fotos, id_autorizacao, autorizacao, autorizacao_comentario, autorizacao_em "
                             "FROM chamados_portal WHERE id_chamado = ?"));
    q.addBindValue(idChamado);
    if (!q.exec() || !q.next())
        return p;
    p.id_portal = q.value(0).toString();
    p.fotos = q.value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    p.id_autorizacao = q.value(2).toString();
    p.autorizacao = q.value(3).toString();
    p.autorizacao_comentario = q.value(4).toString();
    p.autorizacao_em = q.value(5).toString();
    return p;
}

void buscarDoPortal(FimDaBusca fim)
{
    QString erro;
    if (!exigirAlterar(&erro)) {
        if (fim)
            fim(false, 0, erro);
        return;
    }
    Busca &b = busca();
    // A second request is answered at once with ok = false and leaves the running search, its
    // callback included, untouched.
    if (b.rodando) {
        if (fim)
            fim(false, 0, QStringLiteral("Já estou buscando."));
        return;
    }
    b.rodando = true;
    b.novos = 0;
    b.fim = std::move(fim);
    // As fotos que faltaram das buscas anteriores vêm junto com as da primeira página
    b.fila = fotosQueFaltam();
    buscarEventos();
}

void enviarAndamento(qint64 idChamado, const QString &mensagem, Fim fim)
{
    QString erro;
    if (!exigirAlterar(&erro)) {
        if (fim)
            fim(false, erro);
        return;
    }
    const ChamadoPortal p = noPortal(idChamado);
    // A ticket that did not come from the portal has nobody to inform there. This is a success
    // with an empty message, so callers can call this for any ticket.
    if (p.id_portal.isEmpty()) {
        if (fim)
            fim(true, QString());
        return;
    }
    // The status sent is the one saved in the database, so a change to the ticket has to be saved
    // before this call or the portal receives the old one.
    const Chamado c = carregar(idChamado);
    const QString situacao = situacaoNoPortal(c.situacao, p.autorizacao);
    QJsonObject corpo{{QStringLiteral("situacao"), situacao}, {QStringLiteral("avisar"), true}};
    if (situacao == QLatin1String("agendado") && c.agendado_para.isValid())
        corpo.insert(QStringLiteral("agendado_para"), agendadoPara(c.agendado_para));
    if (!mensagem.isEmpty())
        corpo.insert(QStringLiteral("mensagem"), mensagem.left(300));
    ApiHttp::requisitar(rede(), "PUT", QStringLiteral("/v1/portal/chamados/") + segmento(p.id_portal), &corpo,
                        [idChamado, situacao, fim](int status, const QJsonObject &resposta, const QString &erroRede) {
                            if (status != 200 && status != 204) {
                                if (fim)
                                    fim(false, textoDoErroDoPortal(status, resposta, erroRede));
                                return;
                            }
                            QSqlQuery q;
                            q.prepare(QStringLiteral("UPDATE chamados_portal SET ultima_situacao = ? WHERE id_chamado = ?"));
                            // Records the status that was sent, held since the request, and not
                            // what the ticket may have become while waiting for the reply.
                            q.addBindValue(situacao);
                            q.addBindValue(idChamado);
                            const QString texto = acrescentarLinha(QStringLiteral("O inquilino já vê o andamento no portal."),
                                                                   textoDoAvisoWhatsApp(resposta.value(QLatin1String("aviso_whatsapp"))));
                            if (!q.exec()) {
                                qWarning().noquote() << "[Chamados] gravar o estado mandado ao portal:" << ErroDoBanco::texto(q.lastError());
                                if (fim)
                                    fim(false, texto + QStringLiteral("\n\nMas este computador não conseguiu gravar o que foi "
                                                                      "mandado:\n")
                                                   + ErroDoBanco::texto(q.lastError()).trimmed());
                                return;
                            }
                            if (fim)
                                fim(true, texto);
                        });
}

void pedirAutorizacao(qint64 idChamado, int idLocador, const QString &descricao, double valor, const QString &prestador,
                      const QString &quemPaga, const QString &enviar, Fim fim)
{
    QString erro;
    if (!exigirAlterar(&erro)) {
        fim(false, erro);
        return;
    }
    const ChamadoPortal p = noPortal(idChamado);
    // Unlike enviarAndamento, this is an error: the user asked for an answer from the landlord,
    // and without a portal ticket there is nowhere to get it.
    if (p.id_portal.isEmpty()) {
        fim(false, QStringLiteral("Este chamado não está no portal (não foi aberto pelo inquilino lá)."));
        return;
    }
    // The portal calls the landlord "locador", so "proprietario" is translated here and the other
    // payers go as they are. The description is cut to 600 characters and the name of the provider
    // to 80.
    const QJsonObject corpo{
        {QStringLiteral("id_pessoa_locador"), idLocador},
        {QStringLiteral("descricao"), descricao.left(600)},
        {QStringLiteral("valor_centavos"), double(Dinheiro::centavos(valor))},
        {QStringLiteral("prestador"), prestador.left(80)},
        {QStringLiteral("quem_paga"), quemPaga == QLatin1String("proprietario") ? QStringLiteral("locador") : quemPaga},
        {QStringLiteral("enviar"), enviar}};
    ApiHttp::requisitar(rede(), "POST",
                        QStringLiteral("/v1/portal/chamados/") + segmento(p.id_portal) + QStringLiteral("/autorizacao"), &corpo,
                        [idChamado, fim](int status, const QJsonObject &resposta, const QString &erroRede) {
                            if (status != 200 && status != 201) {
                                fim(false, textoDoErroDoPortal(status, resposta, erroRede));
                                return;
                            }
                            const QString texto =
                                acrescentarLinha(QStringLiteral("✅ Pedido mandado: o locador recebe o aviso e responde no portal."),
                                                 textoDoAvisoWhatsApp(resposta.value(QLatin1String("aviso_whatsapp"))));
                            // O pedido aqui (pendente, com o número do servidor) e a nota vão juntos
                            QString motivo;
                            bool gravou = false;
                            {
                                // The inner block ends the transaction before fim is called. If it
                                // was not confirmed, it is already undone by then, and the
                                // callback finds the database in its final state.
                                Transacao t;
                                QSqlQuery q;
                                // Clearing the comment and the date along with the status keeps
                                // the answer to an earlier request from being read as the answer
                                // to this one. "pendente" is also what makes situacaoNoPortal
                                // report "aguardando_locador".
                                q.prepare(QStringLiteral("UPDATE chamados_portal SET id_autorizacao = ?, autorizacao = 'pendente', "
                                                         "autorizacao_comentario = '', autorizacao_em = '' WHERE id_chamado = ?"));
                                q.addBindValue(textoDoId(resposta.value(QLatin1String("id_autorizacao"))));
                                q.addBindValue(idChamado);
                                if (!t.ok())
                                    motivo = t.erro();
                                else if (!q.exec())
                                    motivo = ErroDoBanco::texto(q.lastError());
                                else if (anotarSemConferir(idChamado,
                                                           QStringLiteral("Pedida a autorização do conserto ao locador pelo portal."),
                                                           &motivo)) {
                                    gravou = t.confirmar();
                                    if (!gravou)
                                        motivo = t.erro();
                                }
                            }
                            if (!gravou) {
                                fim(false, QStringLiteral("O pedido foi mandado ao locador pelo portal, mas este computador não "
                                                          "conseguiu gravá-lo:\n")
                                               + motivo.trimmed()
                                               + QStringLiteral("\n\nA resposta do locador ainda chega aqui pelo portal."));
                                return;
                            }
                            fim(true, texto);
                        });
}

} // namespace Chamados

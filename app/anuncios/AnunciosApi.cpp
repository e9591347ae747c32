/*
 * Talks to the web API about ads and brings the answers into the local database. Requests return
 * at once, and the result arrives later through a Conclusao holding success and a text ready to
 * show. Failed answers go through textoDoErro, which turns status and error code into a sentence.
 * Sending the showcase continues into sending the logo, which is skipped when its fingerprint has
 * not changed. Photo downloads run as a queue, one file at a time, with the shared Baixa record
 * passed from reply to reply. Local records are updated only after the server has accepted the
 * request.
 */
#include "anuncios/Anuncios.h"

#include "anuncios/ModelosVitrine.h"
#include "api/ApiHttp.h"
#include "banco/CfgApp.h"
#include "banco/ErroDoBanco.h"
#include "banco/PastaSegura.h"
#include "banco/Transacao.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comum/http/OndrelHttp.h"
#include "comuns/Arquivos.h"
#include "comuns/Fmt.h"
#include "usuarios/Usuarios.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace {

// A missing field, a null or a number gives an empty text, so callers need not test the type of
// what the server sent.
QString textoDe(const QJsonObject &o, const char *chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    return v.isString() ? v.toString() : QString();
}

// The "erro" field is the short code that textoDoErro receives as codigo.
QString erroDa(const QJsonObject &resposta) { return textoDe(resposta, "erro"); }

// Uma conclusão prometida para depois, mesmo quando a resposta já se sabe agora
void depois(Anuncios::Conclusao concluido, bool ok, const QString &texto)
{
    // A zero timer runs the conclusion from the event loop, after the caller has returned. A
    // refusal known at once thus follows the same order as a network answer, and the caller can
    // finish setting its busy state first.
    if (concluido)
        QTimer::singleShot(0, [concluido, ok, texto]() { concluido(ok, texto); });
}

const QString kSemDireito =
    QStringLiteral("O seu usuário não pode publicar anúncios. Fale com o administrador do tarvelo.");

// Limites das fotos baixadas do site (os mesmos dos arquivos feitos aqui)
constexpr qint64 kLimiteGrande = 614400;
// Limits in bytes: 600 × 1024 for the large file and 80 × 1024 for the small one. baixarProxima
// picks one by the suffix of the name.
constexpr qint64 kLimitePequena = 81920;

} // namespace

// The order of the tests matters. Registration problems come first, then status 0, which means
// that no HTTP answer arrived, then the known codes, and only at the end the bare status. A 404
// that brings "foto_desconhecida" therefore gets the sentence about photos and not the one about
// the server not accepting ads yet.
QString Anuncios::textoDoErro(int status, const QString &codigo, const QString &detalhe)
{
    if (ApiHttp::semCadastroAqui(status, codigo))
        return ApiHttp::textoSemCadastro(QStringLiteral("nada foi mandado ao site"));
    // A refusal for size also comes with status 0, so it has to be recognised before the general
    // message about having no connection.
    if (const QString recusa = ApiHttp::recusaPorTamanho(detalhe); status == 0 && !recusa.isEmpty())
        return recusa;
    if (status == 0) {
        QString t = QStringLiteral("Sem conexão com o servidor do tarvelo. Confira a internet e tente de novo.");
        if (!detalhe.isEmpty())
            t += QStringLiteral("\n(") + detalhe + QLatin1Char(')');
        return t;
    }
    if (codigo == QLatin1String("foto_com_metadados") || codigo == QLatin1String("nao_e_jpeg")
        || codigo == QLatin1String("foto_grande") || codigo == QLatin1String("foto_id_diferente"))
        return QStringLiteral("O servidor recusou uma foto (") + codigo
               + QStringLiteral("). Tire a foto do anúncio e ponha de novo.");
    if (codigo == QLatin1String("sem_config"))
        return QStringLiteral("O site ainda não tem a vitrine da imobiliária. Confira os dados em Vitrine... e publique de novo.");
    if (codigo == QLatin1String("foto_desconhecida"))
        return QStringLiteral("O site não recebeu todas as fotos. Clique em Publicar de novo (as que faltam vão primeiro).");
    if (codigo == QLatin1String("dominio_em_uso"))
        return QStringLiteral("Este domínio próprio já está na vitrine de outra imobiliária. Confira o domínio em Vitrine... "
                              "(ou deixe em branco).");
    if (codigo == QLatin1String("destaques_demais"))
        return QStringLiteral("A vitrine já tem 6 anúncios em destaque (o máximo). Tire o destaque de algum e publique de novo.");
    if (codigo == QLatin1String("dados_invalidos"))
        return QStringLiteral("O servidor recusou algum dado do anúncio. Confira o título, os valores, a cidade e o CEP do imóvel.");
    if (status == 404)
        return QStringLiteral("O servidor ainda não aceita anúncios (a parte do site está sendo feita). Tente mais tarde.");
    // Shows the code when there is one and the number otherwise: a 403 without a code reads "O
    // servidor não aceitou (403).".
    if (status == 401 || status == 403)
        return QStringLiteral("O servidor não aceitou (") + (codigo.isEmpty() ? QString::number(status) : codigo)
               + QStringLiteral(").");
    // Status 500 with code "x" gives "Não deu certo (500, x).", and without a code "Não deu certo
    // (500).". Both values go in through a single arg call, so a percent sign inside the code is
    // not taken for another place to fill.
    return QStringLiteral("Não deu certo (%1%2).")
        .arg(QString::number(status), codigo.isEmpty() ? QString() : QStringLiteral(", ") + codigo);
}

// Copies the site's view of each ad into the local row. Only existing rows are updated: an ad
// known only to the site creates nothing here, and a local ad missing from the answer keeps its
// values.
void Anuncios::conferir(QNetworkAccessManager *rede, Conclusao concluido)
{
    ApiHttp::requisitar(rede, "GET", QStringLiteral("/v1/anuncios"), nullptr,
                        [concluido](int status, const QJsonObject &resposta, const QString &erroRede) {
        if (status != 200) {
            if (concluido)
                concluido(false, textoDoErro(status, erroDa(resposta), erroRede));
            return;
        }
        const QJsonArray lista = resposta.value(QStringLiteral("anuncios")).toArray();
        // O espelho do que está no site: quem grava é o sistema, para quem vê a lista (o botão não some)
        const Usuarios::PeloSistema sistema;
        // Uma transação só para a lista inteira; uma linha que falha não desfaz as outras, mas o usuário ouve
        // que ela não ficou guardada. Sem a transação confirmada, nada foi conferido aqui
        Transacao t;
        if (!t.ok()) {
            if (concluido)
                concluido(false, QStringLiteral("Não foi possível guardar neste computador o que o site respondeu: ") + t.erro());
            return;
        }
        // Prepared once and executed for each ad; every round binds the six values again in the
        // order of the statement.
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE anuncios SET codigo = ?, url = ?, situacao_servidor = ?, no_portal = ?, "
                                 "motivo_fora_do_portal = ? WHERE id_imovel = ?"));
        int naoGuardados = 0;
        QString motivoDaLinha;
        for (const QJsonValue &v : lista) {
            const QJsonObject e = v.toObject();
            const QJsonValue idLocal = e.value(QStringLiteral("id_local"));
            // Only a positive whole number counts as a local id. The text "7" gives 0 for not
            // being a number, 7.5 gives 0 for not being whole, and both entries are skipped
            // without counting as failures.
            const int id = idLocal.isDouble() ? idLocal.toInt() : 0;
            if (id <= 0)
                continue;
            const QString situacao = textoDe(e, "situacao_servidor");
            q.addBindValue(textoDe(e, "codigo"));
            q.addBindValue(textoDe(e, "url"));
            q.addBindValue(situacao);
            // Only a literal true counts as being on the portal; a 1, a text or a missing field is
            // stored as 0.
            q.addBindValue(e.value(QStringLiteral("no_portal")) == QJsonValue(true) ? 1 : 0);
            // An ad withdrawn by the team brings its reason in another field. Both reasons end up
            // in the same local column, so a screen has only one place to read.
            q.addBindValue(situacao == QLatin1String("retirado_equipe") ? textoDe(e, "retirado_motivo")
                                                                        : textoDe(e, "motivo_fora_do_portal"));
            q.addBindValue(id);
            if (!q.exec()) {
                ++naoGuardados;
                // Keeps the first reason only, since the final message has room for one; the count
                // still covers every row that failed.
                if (motivoDaLinha.isEmpty())
                    motivoDaLinha = ErroDoBanco::motivo(q.lastError());
            }
        }
        if (!t.confirmar()) {
            // The reason is copied before the rollback, so the message speaks of the commit that
            // failed.
            const QString motivo = t.erro();
            t.desfazer();
            if (concluido)
                concluido(false, QStringLiteral("Não foi possível guardar neste computador o que o site respondeu: ") + motivo);
            return;
        }
        // By now the other rows are committed. The conclusion gets false so that the user hears of
        // the missing ones, not because everything was lost.
        if (naoGuardados > 0) {
            if (concluido)
                concluido(false, (naoGuardados == 1 ? QStringLiteral("O site respondeu, mas 1 anúncio não ficou guardado neste "
                                                                     "computador: ")
                                                    : QStringLiteral("O site respondeu, mas %1 anúncios não ficaram guardados "
                                                                     "neste computador: ")
                                                          .arg(Fmt::inteiro(naoGuardados)))
                                     + motivoDaLinha);
            return;
        }
        if (concluido)
            concluido(true, QString());
    });
}

// Downloads the list each time; the version only decides whether it is written again. The list is
// tested with lerModelosVitrine before anything is stored, and success brings an empty text.
void Anuncios::atualizarModelos(QNetworkAccessManager *rede, Conclusao concluido)
{
    ApiHttp::requisitar(rede, "GET", QStringLiteral("/v1/anuncios/modelos"), nullptr,
                        [concluido](int status, const QJsonObject &resposta, const QString &erroRede) {
        if (status != 200) {
            if (concluido)
                concluido(false, textoDoErro(status, erroDa(resposta), erroRede));
            return;
        }
        const QString versao = textoDe(resposta, "versao");
        const QJsonArray modelos = resposta.value(QStringLiteral("modelos")).toArray();
        const QByteArray json = QJsonDocument(modelos).toJson(QJsonDocument::Compact);
        // Uma lista sem nenhum modelo que se aproveite não troca a que está guardada
        if (modelos.isEmpty() || lerModelosVitrine(json).isEmpty()) {
            if (concluido)
                concluido(false, QStringLiteral("O servidor não mandou nenhum modelo."));
            return;
        }
        // A lista de modelos vem do servidor e é guardada pelo sistema
        const Usuarios::PeloSistema sistema;
        // Compared only for being different, not for being newer, so a server that goes back to an
        // earlier version also replaces the stored list.
        if (CfgApp::valor(QStringLiteral("anuncio_modelos_versao"), QString()) != versao) {
            // A versão só depois da lista: com a lista recusada, a versão velha faz buscar de novo
            QString motivo;
            if (!CfgApp::salvar(QStringLiteral("anuncio_modelos_json"), QString::fromUtf8(json), &motivo)
                || !CfgApp::salvar(QStringLiteral("anuncio_modelos_versao"), versao, &motivo)) {
                if (concluido)
                    concluido(false, QStringLiteral("Não foi possível guardar os modelos da vitrine neste computador: ") + motivo);
                return;
            }
        }
        if (concluido)
            concluido(true, QString());
    });
}

// The values are saved one by one and the first failure stops the rest, so keys already written
// stay written. Calling it again with the same answer simply writes them all once more.
bool Anuncios::guardarEnderecoDaVitrine(const QJsonObject &resposta, QString *erro)
{
    QList<QPair<QString, QString>> valores{{QStringLiteral("anuncio_slug"), textoDe(resposta, "slug")},
                                           {QStringLiteral("anuncio_url_vitrine"), textoDe(resposta, "url")}};
    // The domain is touched only when the answer has that field. Present but empty, it clears the
    // stored domain; absent, it leaves the domain as it was. Slug and url have no such test and
    // are always replaced.
    if (resposta.contains(QStringLiteral("dominio")))
        valores += {{QStringLiteral("anuncio_dominio"), textoDe(resposta, "dominio")},
                    {QStringLiteral("anuncio_dominio_url"), textoDe(resposta, "dominio_url")}};
    for (const auto &[chave, valor] : valores) {
        QString motivo;
        if (!CfgApp::salvar(chave, valor, &motivo)) {
            if (erro)
                *erro = QStringLiteral("A vitrine foi atualizada no site, mas este computador não conseguiu guardar o endereço dela (")
                        + motivo + QStringLiteral("). Tente de novo.");
            return false;
        }
    }
    return true;
}

// Works in three steps: sends the configuration, stores the address that comes back, then sends
// the logo. Each step starts only if the one before it succeeded.
void Anuncios::enviarVitrine(QNetworkAccessManager *rede, Conclusao concluido)
{
    if (!Usuarios::podePublicarAnuncios())
        return depois(concluido, false, kSemDireito);
    const QJsonObject corpo = jsonDaVitrine(vitrine());
    // The manager may be destroyed while the request is on its way. The weak pointer lets the
    // answer notice that and finish without the logo step.
    QPointer<QNetworkAccessManager> guarda(rede);
    ApiHttp::requisitar(rede, "PUT", QStringLiteral("/v1/anuncios/config"), &corpo,
                        [guarda, concluido](int status, const QJsonObject &resposta, const QString &erroRede) {
        if (status != 200) {
            if (concluido)
                concluido(false, textoDoErro(status, erroDa(resposta), erroRede));
            return;
        }
        QString erro;
        if (!guardarEnderecoDaVitrine(resposta, &erro)) {
            if (concluido)
                concluido(false, erro);
            return;
        }
        // The configuration is already accepted and stored at this point, so losing the manager
        // still counts as success.
        if (!guarda) {
            if (concluido)
                concluido(true, QStringLiteral("A vitrine foi atualizada no site."));
            return;
        }
        enviarLogotipoSeMudou(guarda, [concluido](bool ok, const QString &texto) {
            if (!concluido)
                return;
            // Always true: the showcase itself was updated, and a logo that failed only adds its
            // reason to the text.
            concluido(true, ok ? QStringLiteral("A vitrine foi atualizada no site.")
                               : QStringLiteral("A vitrine foi atualizada no site, mas o logotipo não foi: ") + texto);
        });
    });
}

// Compares a fingerprint of the current logo with that of the last one sent, and uploads, deletes
// or does nothing. With no change, or with an image that cannot be prepared, the conclusion runs
// before this method returns, so the caller must be ready for it by then.
void Anuncios::enviarLogotipoSeMudou(QNetworkAccessManager *rede, Conclusao concluido)
{
    const QString logo = ModelosDocumento::logotipo();
    // The mark "-" stands for having no logo. It can never equal a real fingerprint, which has 64
    // hexadecimal digits, so removing a logo is noticed as a change just like replacing one.
    const QString impressao =
        logo.isEmpty() ? QStringLiteral("-")
                       : QString::fromLatin1(QCryptographicHash::hash(logo.toLatin1(), QCryptographicHash::Sha256).toHex());
    if (impressao == CfgApp::valor(QStringLiteral("anuncio_logo_enviado"), QString())) {
        if (concluido)
            concluido(true, QString());
        return;
    }
    // Shared by the deletion and the upload. A 404 is success only with the mark "-": the logo to
    // delete was not there, which is the wanted result. For an upload the same status is a
    // failure.
    auto fim = [impressao, concluido](int status, const QJsonObject &resposta, const QString &erroRede) {
        const bool ok = status == 200 || status == 204 || (status == 404 && impressao == QLatin1String("-"));
        if (ok) {
            // Sem a marca guardada, o logotipo só sobe de novo da próxima vez: o site já o tem
            QString motivo;
            // Stored only after the server accepts, so a failed upload leaves the old mark and the
            // next call tries again.
            if (!CfgApp::salvar(QStringLiteral("anuncio_logo_enviado"), impressao, &motivo))
                qWarning().noquote() << QStringLiteral("Anúncios: a marca do logotipo enviado não foi guardada:") << motivo;
            if (concluido)
                concluido(true, QString());
            return;
        }
        const QString codigo = erroDa(resposta);
        if (!concluido)
            return;
        if (codigo == QLatin1String("logotipo_grande"))
            concluido(false, QStringLiteral("O logotipo ficou grande demais para o site."));
        else if (codigo == QLatin1String("nao_e_imagem"))
            concluido(false, QStringLiteral("O site não aceitou a imagem do logotipo."));
        else
            concluido(false, textoDoErro(status, codigo, erroRede));
    };
    if (logo.isEmpty()) {
        ApiHttp::requisitar(rede, "DELETE", QStringLiteral("/v1/anuncios/config/logotipo"), nullptr, fim);
        return;
    }

    const QString semPreparo = QStringLiteral("Não consegui preparar o logotipo para o site.");
    // The logo is a text whose image data comes in Base64 after the first comma. Without a comma,
    // or with a character that is not Base64, no image is loaded and the null test below ends the
    // attempt.
    const qsizetype virgula = logo.indexOf(QLatin1Char(','));
    const auto base64 = QByteArray::fromBase64Encoding(virgula >= 0 ? logo.mid(virgula + 1).toLatin1() : QByteArray(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QImage imagem;
    if (virgula >= 0 && base64)
        imagem.loadFromData(*base64);
    if (imagem.isNull()) {
        if (concluido)
            concluido(false, semPreparo);
        return;
    }
    QByteArray bytes;
    QByteArray tipo;
    const int lado = std::max(imagem.width(), imagem.height());
    // PNG is tried first because it keeps transparency. An image whose longer side is under 200
    // pixels skips this and goes straight to JPEG.
    if (lado >= 200) {
        // Shrinks by a fifth until the PNG fits in 204800 bytes. A side of 1000 is tried at 800,
        // 640, 512, 409, 327, 261 and 208; being under 250, 208 is the last try. The test comes
        // after the attempt, so even a side of 200 gets one.
        int s = std::min(lado, 800);
        for (;;) {
            // Keeps the proportions, so s limits the longer side: 1600 × 400 becomes 800 × 200.
            // When s equals the original side the image is used without resampling.
            const QImage escalada = s < lado ? imagem.scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation) : imagem;
            QImage tela(escalada.size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, so it must be cleared before drawing, or the
            // transparent areas of the logo would show rubbish.
            tela.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is saved; painting has to be
                // finished by then.
                QPainter p(&tela);
                p.drawImage(0, 0, escalada);
            }
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            if (tela.save(&buf, "PNG") && png.size() <= 204800) {
                bytes = png;
                tipo = QByteArrayLiteral("image/png");
                break;
            }
            if (s < 250)
                break;
            s = 4 * s / 5;
        }
    }
    if (bytes.isEmpty()) {
        // Starts again from the original image, not from the last reduced one, so the JPEG loses
        // no more detail than it has to.
        bytes = jpegLimpo(imagem, 800, 204800);
        tipo = QByteArrayLiteral("image/jpeg");
        if (bytes.isEmpty()) {
            if (concluido)
                concluido(false, semPreparo);
            return;
        }
    }
    ApiHttp::requisitarBytes(rede, "PUT", QStringLiteral("/v1/anuncios/config/logotipo"), bytes, tipo, fim);
}

// Removes the ad from the site first and resets the local row only afterwards. The photos and the
// texts of the ad stay here.
void Anuncios::tirarDoAr(QNetworkAccessManager *rede, int idImovel, Conclusao concluido)
{
    if (!Usuarios::podePublicarAnuncios())
        return depois(concluido, false, kSemDireito);
    ApiHttp::requisitar(rede, "DELETE", QStringLiteral("/v1/anuncios/%1").arg(idImovel), nullptr,
                        [idImovel, concluido](int status, const QJsonObject &resposta, const QString &erroRede) {
        // A 404 passes as success: the ad is already absent from the site, and the local row still
        // has to be reset to match.
        if (status != 200 && status != 204 && status != 404) {
            if (concluido)
                concluido(false, textoDoErro(status, erroDa(resposta), erroRede));
            return;
        }
        QSqlQuery q;
        // Going back to "rascunho" is what lets Anuncios::excluir accept the ad. With codigo
        // emptied, baixarFotos also knows that there is nothing on the site to fetch.
        q.prepare(QStringLiteral("UPDATE anuncios SET situacao = 'rascunho', codigo = '', url = '', situacao_servidor = '', "
                                 "motivo_fora_do_portal = '', enviado_em = '', no_portal = 0 WHERE id_imovel = ?"));
        q.addBindValue(idImovel);
        if (!q.exec()) {
            if (concluido)
                concluido(false, QStringLiteral("O anúncio saiu do site, mas este computador não conseguiu anotar isso. "
                                                "Clique em Conferir no site."));
            return;
        }
        if (concluido)
            concluido(true, QStringLiteral("Anúncio tirado do ar. Os dados e as fotos continuam aqui, para publicar de novo "
                                           "quando quiser."));
    });
}

namespace {

// The state of one download run. Each pending reply holds it through a shared_ptr, so it lives as
// long as there is a file on its way and needs no owner on the screen. total is kept apart because
// fila shrinks; both total and falhas count files, not photos.
struct Baixa
{
    QPointer<QNetworkAccessManager> rede;
    int idImovel = 0;
    QString codigo;
    QStringList fila;
    int total = 0;
    int falhas = 0;
    Anuncios::Conclusao concluido;
};

// Takes one file from the queue, asks for it and calls itself when the reply ends, so there is
// never more than one request open in a run. The conclusion runs when there is nothing left to ask
// for.
void baixarProxima(const std::shared_ptr<Baixa> &b)
{
    if (b->fila.isEmpty() || !b->rede) {
        if (!b->concluido)
            return;
        if (b->falhas > 0)
            b->concluido(false, QStringLiteral("%1 de %2 arquivos não vieram (a foto não está publicada?).")
                                    .arg(Fmt::inteiro(b->falhas), Fmt::inteiro(b->total)));
        else
            b->concluido(true, QStringLiteral("%1 arquivo(s) de foto baixado(s).").arg(Fmt::inteiro(b->total)));
        return;
    }
    const QString nome = b->fila.takeFirst();
    // Queue names are the 16 digits of the id plus "-g" for the large file or "-m" for the small
    // one: "0123456789abcdef-g" gives that id and the large limit.
    const bool grande = nome.endsWith(QLatin1String("-g"));
    const QString idFoto = nome.left(16);
    const qint64 limite = grande ? kLimiteGrande : kLimitePequena;
    // O código vem do servidor: vai como um trecho só do caminho, com "/" e "?" codificados
    const QString caminho = QStringLiteral("/f/")
                            + QString::fromLatin1(QUrl::toPercentEncoding(b->codigo))
                            + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(nome)) + QStringLiteral(".jpg");
    QNetworkRequest pedido(QUrl(Anuncios::enderecoDoSite() + caminho));
    // In milliseconds: the transfer is aborted if 30 seconds pass with no data arriving.
    pedido.setTransferTimeout(30000);
    OndrelHttp::pedirSemCompressao(pedido);
    QNetworkReply *r = b->rede->get(pedido);
    // A foto maior que o limite derruba a resposta enquanto chega
    OndrelHttp::acompanhar(r, limite);
    // The reply is also the context of the connection, so when it is deleted the function goes too
    // and lets go of its share of the state.
    QObject::connect(r, &QNetworkReply::finished, r, [b, r, grande, idFoto]() {
        QByteArray corpo;
        // Só a resposta 200 que chegou inteira: a foto cortada no meio também começa como JPEG
        const bool semErro = r->error() == QNetworkReply::NoError
                             && r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
                             && OndrelHttp::inteira(r, &corpo);
        // The deletion waits for the event loop and the body has already been taken out, so
        // nothing below depends on the reply.
        r->deleteLater();
        // Besides coming whole, the body has to begin with FF D8, the two bytes that open a JPEG.
        // An error page sent with status 200 stops here.
        bool aceito = semErro && !corpo.isEmpty() && corpo.startsWith("\xFF\xD8") && !Arquivos::jpegCortado(corpo);
        // The id is made from the large file's own bytes, so computing it again shows whether this
        // is the right photo. The small file has different bytes under the same id and cannot be
        // checked this way.
        if (aceito && grande)
            aceito = Anuncios::idDaFoto(corpo) == idFoto;
        if (aceito) {
            // A file that arrived but could not be written counts as a failure just like one that
            // did not come.
            if (!Arquivos::gravarInteiro(Anuncios::arquivoFoto(b->idImovel, idFoto, grande), corpo))
                ++b->falhas;
        } else {
            ++b->falhas;
        }
        // Goes on after a failure too, so one bad file does not stop those behind it.
        baixarProxima(b);
    });
}

} // namespace

// Queues only the files missing from the disk, large and small judged separately. Two photos, one
// lacking its large file and the other lacking both, give a queue of 3.
void Anuncios::baixarFotos(QNetworkAccessManager *rede, int idImovel, Conclusao concluido)
{
    const Anuncio a = carregar(idImovel);
    auto b = std::make_shared<Baixa>();
    b->rede = rede;
    b->idImovel = idImovel;
    b->codigo = a.codigo;
    b->concluido = std::move(concluido);
    for (const Foto &f : a.fotos) {
        // Um id que não tem a forma de um id de foto não vira nome de arquivo
        static const QRegularExpression forma(QStringLiteral("^[0-9a-f]{16}\\z"));
        if (!forma.match(f.id).hasMatch())
            continue;
        // A cortada no disco conta como faltando
        if (!Arquivos::fotoInteiraNoDisco(arquivoFoto(idImovel, f.id, true)))
            b->fila << f.id + QStringLiteral("-g");
        if (!Arquivos::fotoInteiraNoDisco(arquivoFoto(idImovel, f.id, false)))
            b->fila << f.id + QStringLiteral("-m");
    }
    // Tested before the code, so an ad that is not on the site still gets a good answer when all
    // its files are here.
    if (b->fila.isEmpty()) {
        if (b->concluido)
            b->concluido(true, QStringLiteral("Todas as fotos já estão neste computador."));
        return;
    }
    if (a.codigo.isEmpty()) {
        if (b->concluido)
            b->concluido(false, QStringLiteral("Este anúncio não está no site (sem código): não há fotos para baixar."));
        return;
    }
    // Taken once the queue is complete and before the first file leaves it; the final message uses
    // it as the whole.
    b->total = b->fila.size();
    // Comes before the first request, because the replies write their files into this folder.
    PastaSegura::criar(pastaDasFotos(idImovel));
    baixarProxima(b);
}

/*
 * Sends one property ad to the site over HTTP and records locally that it was accepted. enviar
 * checks the input, sends the shop-window settings when this computer may do so, obtains the
 * municipality code, and then hands over to a chain of asynchronous steps. The chain asks the site
 * what it already has, uploads the missing photos, updates the agent's photo and sends the ad's
 * JSON last. The steps share one Publicacao, held by the callback of each pending request.
 * Failures that stop the chain go through its terminar, which reports the result at most once.
 */
#include "anuncios/Anuncios.h"

#include "api/ApiHttp.h"
#include "banco/CfgApp.h"
#include "banco/ErroDoBanco.h"
#include "comuns/CepLookup.h"
#include "imoveis/Imoveis.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <cmath>
#include <memory>

namespace {

// Gives an empty string for a missing key and also for a value of another type, such as the number
// 5. Callers therefore treat empty as "not supplied".
QString textoDe(const QJsonObject &o, const char *chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    return v.isString() ? v.toString() : QString();
}

// A missing key, the string "12" and a fractional number such as 2.5 all give 0, because toInt
// falls back to 0 when the value is not a whole number.
int inteiroDe(const QJsonObject &o, const char *chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    return v.isDouble() ? v.toInt() : 0;
}

QString doisDecimais(double v) { return QString::number(v, 'f', 2); }

// Empty pieces are dropped, so "a,,b" gives two items and an empty list gives none. Spaces are
// kept: "a, b" yields "a" and " b".
QStringList partes(const QString &lista)
{
    return lista.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A foto do corretor para o site: JPEG de até 800 px e 200 KiB, fundo branco; vazio quando não há
QByteArray fotoDoCorretor(int idPessoa)
{
    QSqlQuery q;
    // The photo only comes back for a person who has the 'corretor' role and whose photo is marked
    // to be shown on the site. Any other case ends as an empty result.
    q.prepare(QStringLiteral("SELECT f.foto_b64 FROM pessoa_foto f JOIN pessoa_papeis p ON p.id_pessoa = f.id_pessoa "
                             "AND p.papel = 'corretor' WHERE f.id_pessoa = ? AND f.mostrar_no_site = 1 AND f.foto_b64 <> ''"));
    q.addBindValue(idPessoa);
    if (!q.exec() || !q.next())
        return QByteArray();
    // Strict decoding: one invalid character makes the whole result false, instead of giving
    // loadFromData a damaged image.
    const auto bytes = QByteArray::fromBase64Encoding(q.value(0).toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    QImage imagem;
    if (!bytes || !imagem.loadFromData(*bytes))
        return QByteArray();
    // Only shrinks, keeping the proportions: 1600x1200 becomes 800x600, while 300x400 stays as it
    // is.
    if (std::max(imagem.width(), imagem.height()) > 800)
        imagem = imagem.scaled(800, 800, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency, so the picture is painted over an opaque white canvas. Without it,
    // transparent areas would not reliably come out white.
    QImage tela(imagem.size(), QImage::Format_RGB32);
    tela.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends the painting before the canvas is saved
        // below.
        QPainter p(&tela);
        p.drawImage(0, 0, imagem);
    }
    // Tries the best quality first and drops a level only when the result is over the limit. If
    // even 55 is too big, the function returns empty, the same as having no photo.
    for (const int qualidade : {85, 70, 55}) {
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        if (tela.save(&buf, "JPEG", qualidade) && jpeg.size() <= 204800)
            return jpeg;
    }
    return QByteArray();
}

// One file still to be uploaded. The same photo id can be queued twice, once for the large image
// and once for the thumbnail (grande false).
struct Envio
{
    QString id;
    bool grande = true;
};

// O estado de uma publicação, vivo enquanto houver um passo por vir
struct Publicacao
{
    // Becomes null by itself when the network manager is destroyed, so a late callback can notice
    // this and stop instead of using a dead pointer.
    QPointer<QNetworkAccessManager> rede;
    int idImovel = 0;
    QString situacao;
    std::function<void(bool, const QString &)> concluido;
    QList<Envio> fila;
    QString codigoIbge; // o do CEP, também quando não ficou guardado na linha
    // Decided in pedirIndice and set back to 0 in proximoPasso before the request goes out; 0
    // means there is nothing to do.
    int acaoCorretor = 0; // 1 manda a foto, 2 apaga a do site
    int idCorretor = 0;
    QByteArray jpegCorretor;
    QString enviadoEm;

    // The callback is moved out and the field cleared before the call, so a second ending, even
    // one triggered from inside the callback, does nothing.
    void terminar(bool ok, const QString &texto)
    {
        auto fim = std::move(concluido);
        concluido = nullptr; // uma vez só
        if (fim)
            fim(ok, texto);
    }
};

const QString kSemMunicipio = QStringLiteral("Não achei o município do imóvel pelo CEP. Confira o CEP no cadastro do imóvel "
                                             "(Imóveis) e tente de novo.");

void pedirIndice(const std::shared_ptr<Publicacao> &p);
void mandarAnuncio(const std::shared_ptr<Publicacao> &p);
void proximoPasso(const std::shared_ptr<Publicacao> &p);

} // namespace

// Combines the ad received with fresh reads of the property and of the agent. The situacao sent is
// the argument, not the one stored, since the row changes only after the site accepts. If the
// imoveis row can't be read, the keys taken from it are left out of the JSON.
QJsonObject Anuncios::jsonDoAnuncio(const Anuncio &a, const QString &situacao)
{
    const DadosDoImovel d = lerImovel(a.id_imovel);
    QJsonObject o;
    o.insert(QStringLiteral("situacao"), situacao);
    o.insert(QStringLiteral("titulo"), a.titulo);
    o.insert(QStringLiteral("descricao"), a.descricao);
    o.insert(QStringLiteral("tipo"), a.tipo);
    o.insert(QStringLiteral("finalidade"), a.finalidade);
    // A price that doesn't belong to the kind of deal goes as zero, even if the ad still holds
    // one: with negocio "venda", a stored rent of 1500 is sent as "0.00". A negocio that is
    // neither "venda" nor "aluguel" sends both prices.
    o.insert(QStringLiteral("valor_aluguel"), doisDecimais(a.negocio != QLatin1String("venda") ? a.valor_aluguel : 0));
    o.insert(QStringLiteral("negocio"), a.negocio);
    o.insert(QStringLiteral("valor_venda"), doisDecimais(a.negocio != QLatin1String("aluguel") ? a.valor_venda : 0));
    o.insert(QStringLiteral("pacote_venda"), a.negocio != QLatin1String("aluguel") ? a.pacote_venda.left(120) : QString());
    o.insert(QStringLiteral("destaque"), a.destaque);

    QString nome, whatsapp, creci;
    // The registration comes from the ad, while name and phone come from the person's record. If
    // that query finds nothing, name and phone stay empty but the id is still sent.
    if (a.id_corretor >= 1) {
        creci = a.corretor_creci.left(20);
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT nome, celular FROM pessoas WHERE id = ?"));
        q.addBindValue(a.id_corretor);
        if (q.exec() && q.next()) {
            nome = q.value(0).toString().left(80);
            QString dig = soDigitos(q.value(1).toString());
            // A number with 10 or 11 digits gets the 55 prefix and ends up with 12 or 13. Anything
            // that doesn't fit this shape afterwards, such as 8 digits, leaves the field empty.
            if (dig.size() == 10 || dig.size() == 11)
                dig.prepend(QStringLiteral("55"));
            if (dig.startsWith(QLatin1String("55")) && (dig.size() == 12 || dig.size() == 13))
                whatsapp = dig;
        }
    }
    o.insert(QStringLiteral("corretor_nome"), nome);
    o.insert(QStringLiteral("corretor_creci"), creci);
    o.insert(QStringLiteral("corretor_whatsapp"), whatsapp);
    o.insert(QStringLiteral("corretor_id"), a.id_corretor >= 1 ? a.id_corretor : 0);

    QSqlQuery i;
    i.prepare(QStringLiteral("SELECT salas, area_total_m2, area_terreno_m2, frente_m, situacao_obra, obra_pct, entrega, "
                             "aceita, caracteristicas, latitude, longitude FROM imoveis WHERE id = ?"));
    i.addBindValue(a.id_imovel);
    if (i.exec() && i.next()) {
        o.insert(QStringLiteral("salas"), i.value(0).toInt());
        o.insert(QStringLiteral("area_total_m2"), doisDecimais(i.value(1).toDouble()));
        o.insert(QStringLiteral("area_terreno_m2"), doisDecimais(i.value(2).toDouble()));
        o.insert(QStringLiteral("frente_m"), doisDecimais(i.value(3).toDouble()));
        const QString obra = i.value(4).toString();
        o.insert(QStringLiteral("situacao_obra"), obra);
        // Progress and delivery are sent only for a property under construction. The percentage is
        // held between 0 and 100, so 130 goes as 100.
        if (obra == QLatin1String("em_obra")) {
            o.insert(QStringLiteral("obra_pct"), std::clamp(i.value(5).toInt(), 0, 100));
            const QString entrega = i.value(6).toString();
            if (!entrega.isEmpty())
                o.insert(QStringLiteral("entrega"), entrega);
        }
        QJsonArray aceita;
        for (const QString &c : partes(i.value(7).toString()))
            aceita.append(c);
        o.insert(QStringLiteral("aceita"), aceita);
        const QStringList codigos = partes(i.value(8).toString());
        QJsonArray carac;
        // The loop runs over the program's own list, so the items follow that list's order, and a
        // stored code that isn't in it is dropped. The set keeps only the first entry of a
        // repeated code.
        QSet<QString> postos;
        for (const auto &c : Imoveis::caracteristicas(true))
            if (codigos.contains(c.first) && !postos.contains(c.first)) {
                postos.insert(c.first);
                carac.append(QJsonObject{{QStringLiteral("codigo"), c.first}, {QStringLiteral("nome"), c.second.left(40)}});
            }
        o.insert(QStringLiteral("caracteristicas"), carac);
        const double lat = i.value(9).toDouble();
        const double lon = i.value(10).toDouble();
        // Both coordinates at zero count as "not filled in" and no position is sent. If just one
        // is zero, both still go, rounded to six decimals: -23.55051991 becomes -23.55052.
        if (std::abs(lat) > 1e-12 || std::abs(lon) > 1e-12) {
            o.insert(QStringLiteral("latitude"), std::round(lat * 1e6) / 1e6);
            o.insert(QStringLiteral("longitude"), std::round(lon * 1e6) / 1e6);
        }
    }
    o.insert(QStringLiteral("valor_condominio"), doisDecimais(a.valor_condominio));
    o.insert(QStringLiteral("valor_iptu"), doisDecimais(a.valor_iptu));
    o.insert(QStringLiteral("quartos"), a.quartos);
    o.insert(QStringLiteral("suites"), a.suites);
    o.insert(QStringLiteral("banheiros"), a.banheiros);
    o.insert(QStringLiteral("vagas"), a.vagas);
    o.insert(QStringLiteral("area_m2"), doisDecimais(a.area_m2));
    o.insert(QStringLiteral("aceita_animais"), a.aceita_animais);
    o.insert(QStringLiteral("mobiliado"), a.mobiliado);
    o.insert(QStringLiteral("bairro"), d.bairro);
    o.insert(QStringLiteral("cidade"), d.cidade);
    o.insert(QStringLiteral("uf"), d.uf);
    o.insert(QStringLiteral("codigo_ibge"), a.codigo_ibge);
    // Built as "Rua A, 12 - ap 3", skipping the number or the complement when empty. With
    // mostrar_endereco off the key is still sent, with an empty string.
    QString rua;
    if (a.mostrar_endereco) {
        rua = d.endereco;
        if (!d.nr.isEmpty())
            rua += QStringLiteral(", ") + d.nr;
        if (!d.complemento.isEmpty())
            rua += QStringLiteral(" - ") + d.complemento;
    }
    o.insert(QStringLiteral("endereco"), rua);
    QJsonArray fotos;
    // The order sent is the position in a.fotos, counted from 1, so reordering that list changes
    // the order given to the site.
    for (int n = 0; n < a.fotos.size(); ++n)
        fotos.append(QJsonObject{{QStringLiteral("id"), a.fotos.at(n).id},
                                 {QStringLiteral("ordem"), n + 1},
                                 {QStringLiteral("capa"), a.fotos.at(n).capa}});
    o.insert(QStringLiteral("fotos"), fotos);
    return o;
}

// Calls continuar at most once, with the seven-character code or with an empty string when it
// can't be found. With a stored code, an unusable CEP or no network manager, the call happens
// before this method returns, so the caller must be ready by then.
void Anuncios::garantirIbge(QNetworkAccessManager *rede, int idImovel, std::function<void(const QString &)> continuar)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT codigo_ibge FROM anuncios WHERE id_imovel = ?"));
    q.addBindValue(idImovel);
    const QString guardado = (q.exec() && q.next()) ? q.value(0).toString() : QString();
    // A stored code of the right length avoids the network; any other length counts as not stored.
    if (guardado.size() == 7)
        return continuar(guardado);
    const QString cep = soDigitos(lerImovel(idImovel).cep);
    if (cep.size() != 8 || !rede)
        return continuar(QString());
    // Lives on the heap because both the lookup's answer and the timer use it after this method
    // has returned.
    auto respondido = std::make_shared<bool>(false);
    CepLookup::buscar(rede, cep, [respondido, idImovel, continuar](const QJsonObject &resposta) {
        // An answer that arrives after the deadline is dropped whole: it neither continues the
        // publication nor stores the code.
        if (*respondido)
            return;
        *respondido = true;
        const QString ibge = textoDe(resposta, "ibge");
        if (ibge.size() != 7) {
            continuar(QString());
            return;
        }
        QSqlQuery u;
        u.prepare(QStringLiteral("UPDATE anuncios SET codigo_ibge = ? WHERE id_imovel = ?"));
        u.addBindValue(ibge);
        u.addBindValue(idImovel);
        // Guardado só para não consultar o CEP de novo: quem continua recebe o código de qualquer jeito
        if (!u.exec())
            qWarning().noquote() << QStringLiteral("Anúncios: o código do município não foi guardado:") << ErroDoBanco::texto(u.lastError());
        continuar(ibge);
    });
    // A consulta do CEP pode não responder: o prazo decide, a primeira das duas vale
    QTimer::singleShot(15000, rede, [respondido, continuar]() {
        if (*respondido)
            return;
        *respondido = true;
        continuar(QString());
    });
}

namespace {

// Compares the site's index with the local ad and fills the queue with only what is missing. A
// publication that stopped halfway can thus be started again without resending the photos the site
// already lists.
void pedirIndice(const std::shared_ptr<Publicacao> &p)
{
    ApiHttp::requisitar(p->rede, "GET", QStringLiteral("/v1/anuncios"), nullptr,
                        [p](int status, const QJsonObject &resposta, const QString &erroRede) {
        if (status != 200 || !p->rede)
            return p->terminar(false, Anuncios::textoDoErro(status, textoDe(resposta, "erro"), erroRede));
        QSet<QString> grandes, miniaturas;
        for (const QJsonValue &v : resposta.value(QStringLiteral("anuncios")).toArray()) {
            const QJsonObject e = v.toObject();
            if (inteiroDe(e, "id_local") != p->idImovel)
                continue;
            for (const QJsonValue &f : e.value(QStringLiteral("fotos")).toArray()) {
                const QJsonObject foto = f.toObject();
                // Only a real JSON true counts. A missing key, 1 or "true" means the file is sent
                // again.
                if (foto.value(QStringLiteral("grande")) == QJsonValue(true))
                    grandes.insert(textoDe(foto, "id"));
                if (foto.value(QStringLiteral("miniatura")) == QJsonValue(true))
                    miniaturas.insert(textoDe(foto, "id"));
            }
        }
        const Anuncios::Anuncio a = Anuncios::carregar(p->idImovel);
        // Large image and thumbnail are checked separately. With two photos, where the site lacks
        // only the thumbnail of the second, the queue gets a single item.
        for (const Anuncios::Foto &f : a.fotos) {
            if (!grandes.contains(f.id))
                p->fila << Envio{f.id, true};
            if (!miniaturas.contains(f.id))
                p->fila << Envio{f.id, false};
        }
        // Taken before the uploads and written to enviado_em only after the ad is accepted, so the
        // stored time is when the sending began, not when it ended.
        p->enviadoEm = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        p->idCorretor = a.id_corretor;
        if (a.id_corretor >= 1) {
            bool conhecido = false;
            QString hashDoSite;
            // Being listed is tracked apart from the hash, because a listed photo may come without
            // a sha256; it then differs from the local hash and is sent again.
            for (const QJsonValue &v : resposta.value(QStringLiteral("corretores_com_foto")).toArray()) {
                const QJsonObject c = v.toObject();
                if (inteiroDe(c, "id_pessoa") == a.id_corretor) {
                    conhecido = true;
                    hashDoSite = textoDe(c, "sha256").toLower();
                }
            }
            p->jpegCorretor = fotoDoCorretor(a.id_corretor);
            if (!p->jpegCorretor.isEmpty()) {
                // The hash covers the JPEG produced for the site, not the stored picture, since
                // those are the bytes that get uploaded. Changing the size or quality rules in
                // fotoDoCorretor changes the hash and causes a new upload.
                const QString hash = QString::fromLatin1(
                    QCryptographicHash::hash(p->jpegCorretor, QCryptographicHash::Sha256).toHex());
                if (!conhecido || hash != hashDoSite)
                    p->acaoCorretor = 1;
            } else if (conhecido) {
                // The site lists a photo but there is none to show here, for instance because it
                // was unmarked, so the one on the site is removed.
                p->acaoCorretor = 2;
            }
        }
        proximoPasso(p);
    });
}

// O passo seguinte: a próxima foto da fila, depois a foto do corretor, por fim o anúncio. Cada resposta
// chama o passo de novo; a publicação vive enquanto algum pedido dela estiver no ar.
void proximoPasso(const std::shared_ptr<Publicacao> &p)
{
    // Checked on each step because the manager may disappear between a request and its answer.
    if (!p->rede)
        return p->terminar(false, QStringLiteral("Cancelado."));
    if (!p->fila.isEmpty()) {
        // Removed from the queue before sending, so the next call moves on to the following file.
        // A failure ends the publication without another attempt at this one.
        const Envio e = p->fila.takeFirst();
        QFile f(Anuncios::arquivoFoto(p->idImovel, e.id, e.grande));
        if (!f.open(QIODevice::ReadOnly))
            return p->terminar(false, QStringLiteral("Não achei o arquivo de uma foto. Ponha a foto de novo."));
        const QByteArray bytes = f.readAll();
        ApiHttp::requisitarBytes(p->rede, "PUT",
                                 QStringLiteral("/v1/anuncios/%1/fotos/%2?tamanho=%3")
                                     .arg(QString::number(p->idImovel), e.id,
                                          e.grande ? QStringLiteral("grande") : QStringLiteral("miniatura")),
                                 bytes, QByteArrayLiteral("image/jpeg"),
                                 [p](int status, const QJsonObject &resposta, const QString &erroRede) {
            if (status != 200 && status != 201 && status != 204)
                return p->terminar(false, Anuncios::textoDoErro(status, textoDe(resposta, "erro"), erroRede));
            proximoPasso(p);
        });
        return;
    }
    if (p->acaoCorretor != 0) {
        const int acao = p->acaoCorretor;
        // Cleared before the request: the answer calls proximoPasso again, which would otherwise
        // repeat this step forever.
        p->acaoCorretor = 0;
        // Unlike an ad photo, a failure here is only logged and the ad still goes out.
        auto fim = [p](int status, const QJsonObject &resposta, const QString &) {
            if (status != 200 && status != 204)
                qWarning().noquote() << QStringLiteral("Anúncios: a foto do corretor não foi:") << status
                                     << textoDe(resposta, "erro");
            proximoPasso(p);
        };
        const QString caminho = QStringLiteral("/v1/anuncios/corretores/%1/foto").arg(p->idCorretor);
        if (acao == 1)
            ApiHttp::requisitarBytes(p->rede, "PUT", caminho, p->jpegCorretor, QByteArrayLiteral("image/jpeg"), fim);
        else
            ApiHttp::requisitar(p->rede, "DELETE", caminho, nullptr, fim);
        return;
    }
    mandarAnuncio(p);
}

// Runs last, when the queue is empty, so the ad is not sent if one of its queued photos failed.
// The ad is loaded again here, so its text and prices are the ones stored at this moment, not at
// the start.
void mandarAnuncio(const std::shared_ptr<Publicacao> &p)
{
    Anuncios::Anuncio anuncio = Anuncios::carregar(p->idImovel);
    // Covers the case where garantirIbge found the code but could not write it to the row.
    if (anuncio.codigo_ibge.size() != 7)
        anuncio.codigo_ibge = p->codigoIbge;
    const QJsonObject corpo = Anuncios::jsonDoAnuncio(anuncio, p->situacao);
    ApiHttp::requisitar(p->rede, "PUT", QStringLiteral("/v1/anuncios/%1").arg(p->idImovel), &corpo,
                        [p](int status, const QJsonObject &resposta, const QString &erroRede) {
        if (status != 200)
            return p->terminar(false, Anuncios::textoDoErro(status, textoDe(resposta, "erro"), erroRede));
        QSqlQuery u;
        u.prepare(QStringLiteral("UPDATE anuncios SET situacao = ?, codigo = ?, url = ?, enviado_em = ? WHERE id_imovel = ?"));
        u.addBindValue(p->situacao);
        u.addBindValue(textoDe(resposta, "codigo"));
        u.addBindValue(textoDe(resposta, "url"));
        u.addBindValue(p->enviadoEm);
        u.addBindValue(p->idImovel);
        // An UPDATE that matches no row succeeds in SQL, so the row count is checked too.
        // Otherwise a vanished ad would be reported as recorded.
        if (!u.exec() || u.numRowsAffected() < 1)
            return p->terminar(false, QStringLiteral("O site recebeu o anúncio, mas este computador não conseguiu anotar "
                                                     "isso. Clique em Conferir no site para acertar."));
        // The ad is already accepted and recorded, so losing the network now still counts as
        // success; only the final check is skipped.
        if (!p->rede)
            return p->terminar(true, QString());
        // The result of the check is ignored, because it can't undo a publication that has already
        // worked.
        Anuncios::conferir(p->rede, [p](bool, const QString &) {
            p->terminar(true, p->situacao == QLatin1String("pausado") ? QStringLiteral("Anúncio pausado: saiu das vitrines.")
                                                                       : QStringLiteral("Anúncio publicado."));
        });
    });
}

} // namespace

// Serves both publishing and pausing, depending on situacao. Everything that can be checked
// locally is checked before the first request, so a refused ad changes nothing on the site.
void Anuncios::enviar(QNetworkAccessManager *rede, int idImovel, const QString &situacao,
                      std::function<void(bool, const QString &)> concluido)
{
    // A conclusão vem sempre depois, como nos outros caminhos (quem chama ainda está montando o que espera por ela)
    auto depois = [&concluido](const QString &texto) {
        if (concluido)
            QTimer::singleShot(0, [concluido, texto]() { concluido(false, texto); });
    };
    if (!Usuarios::podePublicarAnuncios())
        return depois(QStringLiteral("O seu usuário não pode publicar anúncios. Fale com o administrador do tarvelo."));
    const Anuncio a = carregar(idImovel);
    const Vitrine v = vitrine();
    const DadosDoImovel d = lerImovel(idImovel);
    // Gathers all the problems instead of stopping at the first. Without a title and photos the
    // user reads "Falta o título, pelo menos uma foto."
    QStringList falta;
    if (a.titulo.trimmed().isEmpty())
        falta << QStringLiteral("o título");
    if (a.negocio != QLatin1String("venda") && a.valor_aluguel <= 0)
        falta << QStringLiteral("o valor do aluguel");
    if (a.fotos.isEmpty())
        falta << QStringLiteral("pelo menos uma foto");
    if (d.cidade.isEmpty() || d.uf.isEmpty())
        falta << QStringLiteral("a cidade e a UF no cadastro do imóvel");
    if (v.nome.trimmed().isEmpty())
        falta << QStringLiteral("o nome da imobiliária (Vitrine)");
    if (soDigitos(v.whatsapp).size() < 10)
        falta << QStringLiteral("o WhatsApp de contato (Vitrine)");
    // Both sizes must exist on disk, because proximoPasso may need either one. The break keeps the
    // message from repeating for each photo.
    for (const Foto &f : a.fotos)
        if (!QFile::exists(arquivoFoto(idImovel, f.id, true)) || !QFile::exists(arquivoFoto(idImovel, f.id, false))) {
            falta << QStringLiteral("os arquivos de algumas fotos (use \"Baixar as fotos do site\" ou ponha as fotos de novo)");
            break;
        }
    if (!falta.isEmpty())
        return depois(QStringLiteral("Falta ") + falta.join(QStringLiteral(", ")) + QLatin1Char('.'));

    auto p = std::make_shared<Publicacao>();
    p->rede = rede;
    p->idImovel = idImovel;
    p->situacao = situacao;
    p->concluido = std::move(concluido);

    // The rest of the path, kept in a lambda because it is reached both directly and from the
    // answer to the settings request.
    auto depoisDaVitrine = [p]() {
        Anuncios::garantirIbge(p->rede, p->idImovel, [p](const QString &codigo) {
            if (codigo.isEmpty() || !p->rede)
                return p->terminar(false, kSemMunicipio);
            p->codigoIbge = codigo;
            pedirIndice(p);
        });
    };

    // Num computador da rede que nunca salvou a vitrine, as configurações daqui são as de fábrica: mandá-las
    // apagaria no site o modelo, o domínio e os formulários que outro computador escolheu
    const bool vitrineNuncaSalva =
        CfgApp::valor(QStringLiteral("anuncio_modelo"), QStringLiteral("\x01")) == QLatin1String("\x01");
    // Both conditions are needed: with no network visible, the settings are sent even if they were
    // never saved here.
    if (vitrineNuncaSalva && SyncRede::redeVisivel()) {
        depoisDaVitrine();
        return;
    }

    const QJsonObject corpo = jsonDaVitrine(v);
    ApiHttp::requisitar(rede, "PUT", QStringLiteral("/v1/anuncios/config"), &corpo,
                        [p, depoisDaVitrine](int status, const QJsonObject &resposta, const QString &erroRede) {
        if (status != 200 || !p->rede)
            return p->terminar(false, textoDoErro(status, textoDe(resposta, "erro"), erroRede));
        QString erro;
        // If the address can't be stored, the publication stops here, before photos or ad are
        // sent.
        if (!Anuncios::guardarEnderecoDaVitrine(resposta, &erro))
            return p->terminar(false, erro);
        // The logo goes alongside with an empty callback, so its result neither delays nor stops
        // the ad.
        enviarLogotipoSeMudou(p->rede, [](bool, const QString &) {});
        depoisDaVitrine();
    });
}

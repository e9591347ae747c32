/*
 * Plays the tenant portal on a local FakeWebApi, with handlers that read public fields at the
 * moment of each request, so a test can change statuses, errors and content between calls. Events
 * queued by evento go out in pages chosen by the client's cursor, and confirmations, revocations
 * and photo requests are recorded for the test to compare. The image helpers build small, complete
 * files to serve as photos.
 */
#include "FakeChamados.h"

#include <QBuffer>
#include <QImage>

#include <QUrl>
#include <QUrlQuery>

FakeChamados::FakeChamados()
{
    api.usarComoApi();

    api.rota("POST", QStringLiteral("/v1/portal/acessos"), [this](const FakeWebApi::Pedido &) {
        // A refused request doesn't advance the counter, so the first access that succeeds after
        // errors is still A1.
        if (statusAcesso != 200 && statusAcesso != 201)
            return FakeWebApi::Resposta::json(statusAcesso, erroAcesso);
        ++m_acessos;
        QJsonObject r{{QStringLiteral("id_acesso"),
                       idDoAcesso.isNull() || idDoAcesso.isUndefined() ? QJsonValue(QStringLiteral("A%1").arg(m_acessos))
                                                                       : idDoAcesso},
                      {QStringLiteral("link"), QStringLiteral("https://portal.exemplo/p/%1").arg(m_acessos)},
                      {QStringLiteral("expira_em"), QStringLiteral("2027-12-31T12:00:00.000Z")}};
        if (!avisoAcesso.isNull() && !avisoAcesso.isUndefined())
            r.insert(QStringLiteral("aviso"), avisoAcesso);
        return FakeWebApi::Resposta::json(statusAcesso, r);
    });
    api.rota("DELETE", QStringLiteral("/v1/portal/acessos/{id}"), [this](const FakeWebApi::Pedido &p) {
        // Decoded so that tests can compare with the plain id; it is recorded whatever
        // statusRevogar answers.
        revogados << QUrl::fromPercentEncoding(p.parametros.value(QStringLiteral("id")).toUtf8());
        return FakeWebApi::Resposta::json(statusRevogar, QJsonObject());
    });
    api.rota("GET", QStringLiteral("/v1/portal/eventos"), [this](const FakeWebApi::Pedido &p) {
        if (statusEventos != 200)
            return FakeWebApi::Resposta::json(statusEventos, erroEventos);
        const qint64 depois = ignorarDepois ? 0 : p.query().queryItemValue(QStringLiteral("depois")).toLongLong();
        // An absent limite reads as 0, which yields an empty page with "mais" true when an event
        // is pending.
        const int limite = p.query().queryItemValue(QStringLiteral("limite")).toInt();
        QJsonArray pagina;
        // Starting from depois makes an empty page hand the client's cursor back instead of moving
        // it to 0.
        qint64 ultima = depois;
        bool mais = false;
        for (const QJsonObject &e : eventos) {
            const qint64 seq = qint64(e.value(QLatin1String("seq")).toDouble());
            if (seq <= depois)
                continue;
            // Being full only matters once another pending event turns up. With events 1, 2, 3 and
            // limite 2, the first page carries 1 and 2, ultima_seq 2 and "mais" true; asking again
            // after 2 brings 3 with "mais" false.
            if (pagina.size() >= limite) {
                mais = true;
                break;
            }
            pagina.append(e);
            ultima = qMax(ultima, seq);
        }
        QJsonObject r{{QStringLiteral("eventos"), pagina},
                      {QStringLiteral("ultima_seq"), double(ultimaSeqForcada >= 0 ? ultimaSeqForcada : ultima)},
                      {QStringLiteral("mais"), mais}};
        return FakeWebApi::Resposta::json(200, r);
    });
    api.rota("POST", QStringLiteral("/v1/portal/eventos/confirmar"), [this](const FakeWebApi::Pedido &p) {
        // Only recorded: confirmed events stay in the queue, and the cursor alone decides what is
        // sent again.
        confirmados << qint64(p.json().value(QLatin1String("ate_seq")).toDouble());
        return FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    });
    api.rota("GET", QStringLiteral("/v1/portal/fotos/{nome}"), [this](const FakeWebApi::Pedido &p) {
        const QString nome = QUrl::fromPercentEncoding(p.parametros.value(QStringLiteral("nome")).toUtf8());
        // Noted before the lookup, so names that end in 404 are listed as well.
        fotosPedidas << nome;
        if (!fotos.contains(nome))
            return FakeWebApi::Resposta::json(404, QJsonObject{{QStringLiteral("erro"), QStringLiteral("nao_encontrada")}});
        FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(200, fotos.value(nome), "image/jpeg");
        if (fotosLentas.contains(nome))
            r.atrasoMs = atrasoDaFotoLentaMs;
        if (fotosCortadas.contains(nome))
            r.cortarCorpoEm = fotosCortadas.value(nome);
        return r;
    });
    api.rota("PUT", QStringLiteral("/v1/portal/chamados/{id}"), [this](const FakeWebApi::Pedido &) {
        if (statusEstado != 200 && statusEstado != 204)
            return FakeWebApi::Resposta::json(statusEstado, erroEstado);
        QJsonObject r;
        if (!avisoWhatsApp.isNull() && !avisoWhatsApp.isUndefined())
            r.insert(QStringLiteral("aviso_whatsapp"), avisoWhatsApp);
        return FakeWebApi::Resposta::json(statusEstado, r);
    });
    api.rota("POST", QStringLiteral("/v1/portal/chamados/{id}/autorizacao"), [this](const FakeWebApi::Pedido &) {
        if (statusAutorizacao != 200 && statusAutorizacao != 201)
            return FakeWebApi::Resposta::json(statusAutorizacao, erroAutorizacao);
        QJsonObject r{{QStringLiteral("id_autorizacao"), idDaAutorizacao}};
        if (!avisoWhatsApp.isNull() && !avisoWhatsApp.isUndefined())
            r.insert(QStringLiteral("aviso_whatsapp"), avisoWhatsApp);
        return FakeWebApi::Resposta::json(statusAutorizacao, r);
    });
}

qint64 FakeChamados::evento(QJsonObject e)
{
    if (!e.contains(QLatin1String("seq")))
        e.insert(QStringLiteral("seq"), double(m_proximaSeq));
    const qint64 seq = qint64(e.value(QLatin1String("seq")).toDouble());
    // An explicit seq pushes the counter forward but never back: after seq 10 the next automatic
    // one is 11, even if an event with seq 3 comes in between. Events keep the order of the calls,
    // not of seq, and the paging loop walks them in that order.
    m_proximaSeq = qMax(m_proximaSeq, seq + 1);
    eventos.append(e);
    return seq;
}

QList<FakeWebApi::Pedido> FakeChamados::pedidosA(const QByteArray &metodo, const QString &prefixo) const
{
    QList<FakeWebApi::Pedido> lista;
    // The match is by prefix, so a path also brings in the longer ones under it.
    for (const FakeWebApi::Pedido &p : api.pedidos())
        if (p.metodo == metodo && p.caminho.startsWith(prefixo))
            lista << p;
    return lista;
}

QByteArray FakeChamados::jpeg(int tamanho)
{
    // Um JPEG inteiro no desenho: o começo (FF D8), um segmento APP0 com o recheio e o fim da imagem (FF D9)
    const int recheio = qMax(0, tamanho - 8);
    QByteArray b("\xFF\xD8\xFF\xE0", 4);
    // The segment length counts its own two bytes, high byte first: for 64 bytes the filler is 56
    // and the field holds 58. Being 16 bits wide, it fits a tamanho of up to 65541.
    b.append(char((recheio + 2) >> 8)).append(char((recheio + 2) & 0xFF));
    while (b.size() < 6 + recheio)
        b.append(char(b.size() % 251));
    b.append("\xFF\xD9", 2);
    return b;
}

QByteArray FakeChamados::png()
{
    // Um PNG inteiro de verdade (até o bloco IEND): o começo só já é um PNG cortado
    QImage imagem(4, 3, QImage::Format_RGB32);
    imagem.fill(qRgb(40, 120, 200));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return buffer.data();
}

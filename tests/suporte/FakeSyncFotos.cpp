/*
 * Stores and serves full snapshots ("fotos") and loose files in memory, each upload being checked
 * against the SHA-256 its sender declares. Snapshots are appended and accepted only from the
 * responsible computer, while files are kept by key and accepted from any computer that barrar
 * lets through. The test hooks mexerNaFoto, shaAnunciado and recusarArquivo distort answers
 * without touching the stored bytes.
 */
#include "FakeSync.h"

#include <QCryptographicHash>

namespace {

// Gives lower-case hex. The upload checks compare text exactly, so a header with upper-case digits
// would not match.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

void FakeSync::rotasDeFotos()
{
    using Pedido = FakeWebApi::Pedido;
    using Resposta = FakeWebApi::Resposta;

    api.rota("POST", QStringLiteral("/v1/sync/fotos"), [this](const Pedido &p) -> Resposta {
        Computador *quem = nullptr;
        if (auto barrado = barrar(p, &quem))
            return *barrado;
        if (quem->numero != responsavel)
            return Resposta::json(403, QJsonObject{{"erro", "so_responsavel"}});
        if (p.cabecalho("X-Conteudo-Sha256") != sha256(p.corpo).toLatin1())
            return Resposta::json(400, QJsonObject{{"erro", "sha256_diferente"}});
        bool ok = false;
        // The ok flag separates a missing or malformed header from a real 0, which is accepted.
        const long long ate = p.cabecalho("X-Ate-Seq").toLongLong(&ok);
        if (!ok || ate < 0)
            return Resposta::json(400, QJsonObject{{"erro", "ate_seq_invalido"}});
        Foto foto;
        // Numbered from the list size, so the first is "foto-1" and the second "foto-2".
        foto.id = QStringLiteral("foto-%1").arg(fotos.size() + 1);
        foto.ateSeq = ate;
        foto.bytes = p.corpo;
        foto.computador = quem->numero;
        fotos.append(foto);
        return Resposta::json(200, QJsonObject{{"foto_id", foto.id}});
    });
    api.rota("GET", QStringLiteral("/v1/sync/fotos/{id}"), [this](const Pedido &p) -> Resposta {
        if (auto barrado = barrar(p))
            return *barrado;
        for (const Foto &f : std::as_const(fotos))
            if (f.id == p.parametros.value(QStringLiteral("id"))) {
                // The hook works on this response, so a test can damage one download while the
                // stored snapshot stays intact for the next.
                Resposta r = Resposta::bytes(200, f.bytes);
                if (mexerNaFoto)
                    mexerNaFoto(&r);
                return r;
            }
        return Resposta::json(404, QJsonObject{{"erro", "sem_foto"}});
    });
    // Depois da rota de {id}: a mais recente vence
    api.rota("GET", QStringLiteral("/v1/sync/fotos/ultima"), [this](const Pedido &p) -> Resposta {
        if (auto barrado = barrar(p))
            return *barrado;
        if (fotos.isEmpty())
            return Resposta::json(404, QJsonObject{{"erro", "sem_foto"}});
        // "Latest" means last uploaded; ateSeq is not compared.
        const Foto &f = fotos.last();
        QJsonObject r{{"foto_id", f.id}, {"ate_seq", f.ateSeq}};
        // Without an override the true hash is sent. An override replaces it, and an empty one
        // leaves the field out altogether.
        const QString sha = shaAnunciado ? *shaAnunciado : sha256(f.bytes);
        if (!sha.isEmpty())
            r.insert(QStringLiteral("sha256"), sha);
        return Resposta::json(200, r);
    });

    api.rota("PUT", QStringLiteral("/v1/sync/arquivos/{chave}"), [this](const Pedido &p) -> Resposta {
        if (auto barrado = barrar(p))
            return *barrado;
        const QString chave = p.parametros.value(QStringLiteral("chave"));
        // A planned refusal comes before the hash check and stores nothing. Its pair holds the
        // HTTP status and the error code; an empty code gives a body of {}.
        if (recusarArquivo.contains(chave)) {
            const auto recusa = recusarArquivo.value(chave);
            QJsonObject r;
            if (!recusa.second.isEmpty())
                r.insert(QStringLiteral("erro"), recusa.second);
            return Resposta::json(recusa.first, r);
        }
        if (p.cabecalho("X-Conteudo-Sha256") != sha256(p.corpo).toLatin1())
            return Resposta::json(400, QJsonObject{{"erro", "sha256_diferente"}});
        // Sending the same key again replaces the earlier content.
        arquivos.insert(chave, p.corpo);
        return Resposta::json(200, QJsonObject{{"ok", true}});
    });
    api.rota("GET", QStringLiteral("/v1/sync/arquivos/{chave}"), [this](const Pedido &p) -> Resposta {
        if (auto barrado = barrar(p))
            return *barrado;
        const QString chave = p.parametros.value(QStringLiteral("chave"));
        // Asking with contains first keeps a stored empty file, which answers 200, apart from a
        // key that was never sent.
        if (!arquivos.contains(chave))
            return Resposta::json(404, QJsonObject{{"erro", "sem_arquivo"}});
        return Resposta::bytes(200, arquivos.value(chave));
    });
}

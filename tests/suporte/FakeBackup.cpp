/*
 * Serves the backup routes on a FakeWebApi from an in-memory map of accounts, so a client can
 * activate, recover, upload and download against it. Tests fill that map through the account
 * helpers, and the route handlers read and change the same entries, so what one request stores the
 * next one sees. The keychain and version routes first turn the bearer token into an account and
 * answer 401 without one. The two recovery routes take no token; they pass through a shared
 * lockout check instead. Keychains built here are locked with BackupCripto itself, while those
 * sent by PUT are stored as received.
 */
#include "FakeBackup.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QUrlQuery>

using BackupCripto::Parametros;
using Resposta = FakeWebApi::Resposta;

FakeBackup::FakeBackup(FakeWebApi &api_)
    : api(api_)
{
    // The handlers registered here capture this, so the object must outlive any request the api
    // still delivers to them.
    rotas();
}

Parametros FakeBackup::parametrosLeves()
{
    Parametros p;
    p.versao = 1;
    p.opslimit = 1;
    // 8 * 1024 * 1024 is 8,388,608 bytes.
    p.memlimit = 8u * 1024u * 1024u;
    p.sal = BackupCripto::aleatorio(16);
    return p;
}

QString FakeBackup::novoChaveiro(const QString &idSistema, const QString &senha, const QByteArray &chaveDados, int *versao)
{
    // operator[] creates the account when the id is new; on an existing one the tokens, stored
    // versions and older keychains stay.
    Conta &c = contas[idSistema];
    c.idSistema = idSistema;
    // Kept in one variable because the salt changes on each call: the master key and the published
    // parameters must come from the same salt, or the password would no longer open the keychain.
    const Parametros p = parametrosLeves();
    const QByteArray mestre = BackupCripto::derivarMestre(senha, p);
    const QByteArray recuperacao = BackupCripto::aleatorio(32);
    c.parametros = p.paraJson();
    // Both proofs are overwritten, so confere accepts only the newest password and recovery key,
    // even though older keychains can still be fetched by number.
    c.comprovanteSenha = BackupCripto::comprovanteDaSenha(mestre);
    c.comprovanteChave = BackupCripto::comprovanteDaChave(recuperacao);
    // Raised before the insert, so the first keychain is number 1 and 0 is left to mean "no
    // keychain yet", which the PUT route relies on.
    c.versaoAtual += 1;
    // The same data key is locked twice under independent wrapping keys, so either the password or
    // the recovery key opens it alone.
    c.chaveiros.insert(c.versaoAtual,
                       QJsonObject{{"formato", "kruv-chaveiro-1"},
                                   {"parametros", c.parametros},
                                   {"por_senha", BackupCripto::trancar(chaveDados, BackupCripto::embrulhoDaSenha(mestre))},
                                   {"por_chave",
                                    BackupCripto::trancar(chaveDados, BackupCripto::embrulhoDaChave(recuperacao))}});
    if (versao)
        *versao = c.versaoAtual;
    // This text is the only form in which the recovery key leaves the method; the account keeps
    // just its proof and the data key locked with it.
    return BackupCripto::chaveRecuperacaoParaTexto(recuperacao);
}

QString FakeBackup::criarConta(const QString &idSistema, const QString &senha, const QByteArray &chaveDados,
                               const QByteArray &token)
{
    // Removing first drops the tokens, versions and keychains of an earlier account with this id,
    // so the new keychain is number 1 again.
    contas.remove(idSistema);
    aceitarToken(idSistema, token);
    return novoChaveiro(idSistema, senha, chaveDados);
}

FakeBackup::Conta &FakeBackup::contaSemBackup(const QString &idSistema, const QByteArray &token)
{
    contas.remove(idSistema);
    aceitarToken(idSistema, token);
    // The reference points into contas and dangles once the account is removed, for example by
    // criarConta with the same id. With no keychain and versaoAtual at 0, recovery is refused and
    // the first activation must come with versao_anterior null, absent or 0.
    return contas[idSistema];
}

void FakeBackup::aceitarToken(const QString &idSistema, const QByteArray &token)
{
    Conta &c = contas[idSistema];
    c.idSistema = idSistema;
    // An empty token is not stored, yet the account has already been created above; a repeated
    // token is kept once.
    if (!token.isEmpty() && !c.tokens.contains(token))
        c.tokens.append(token);
}

void FakeBackup::guardarVersao(const QString &idSistema, const QString &id, const QByteArray &arquivo, int chaveiroVersao)
{
    Versao v;
    v.id = id;
    v.arquivo = arquivo;
    v.chaveiroVersao = chaveiroVersao;
    v.criadoEm = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Prepending keeps the newest first, the order in which the list route sends the versions.
    contas[idSistema].versoes.prepend(v);
}

bool FakeBackup::confere(const QString &idSistema, const QString &tipo, const QString &comprovanteBase64) const
{
    const auto it = contas.constFind(idSistema);
    // An account without a keychain has nothing to recover, so it is refused like an unknown id.
    if (it == contas.constEnd() || it->chaveiros.isEmpty())
        return false;
    const QByteArray prova = QByteArray::fromBase64(comprovanteBase64.toLatin1());
    // An activation that leaves out a proof stores it empty; without this check an empty
    // comprovante would compare equal to it.
    if (prova.isEmpty())
        return false;
    if (tipo == QLatin1String("senha"))
        return prova == it->comprovanteSenha;
    if (tipo == QLatin1String("chave"))
        return prova == it->comprovanteChave;
    return false;
}

FakeBackup::Conta *FakeBackup::contaDoPedido(const FakeWebApi::Pedido &pedido)
{
    const QByteArray autorizacao = pedido.cabecalho("Authorization");
    if (!autorizacao.startsWith("Bearer "))
        return nullptr;
    // 7 is the length of "Bearer " with its space.
    const QByteArray token = autorizacao.mid(7).trimmed();
    if (token.isEmpty())
        return nullptr;
    // The accounts' own tokens are tried before the outside lookup. The loop takes references
    // because the returned pointer must address the entry in the map, which the routes then
    // modify.
    for (Conta &c : contas)
        if (c.tokens.contains(token))
            return &c;
    if (contaDoTokenDeFora) {
        const QString id = contaDoTokenDeFora(token);
        // Without contains, operator[] would create an empty account for an id that only the
        // outside lookup knows.
        if (!id.isEmpty() && contas.contains(id))
            return &contas[id];
    }
    return nullptr;
}

std::optional<FakeWebApi::Resposta> FakeBackup::bloqueio() const
{
    // The default bloqueadoAte is invalid and means no lock. The lock ends by itself when the time
    // passes; nothing has to clear the field.
    if (bloqueadoAte.isValid() && bloqueadoAte > QDateTime::currentDateTimeUtc())
        return Resposta::json(429, QJsonObject{{"erro", "muitas_tentativas"},
                                               {"proximo_em", bloqueadoAte.toUTC().toString(Qt::ISODateWithMs)}});
    return std::nullopt;
}

void FakeBackup::rotas()
{
    // Os parâmetros do Argon2id da conta, sem token
    api.rota("GET", "/v1/backup/recuperacao/parametros", [this](const FakeWebApi::Pedido &p) {
        if (auto b = bloqueio())
            return *b;
        const QString id = p.query().queryItemValue(QStringLiteral("id_sistema"), QUrl::FullyDecoded);
        const auto it = contas.constFind(id);
        // An unknown id and an account without a keychain get the same answer, so the caller can't
        // tell them apart.
        if (it == contas.constEnd() || it->chaveiros.isEmpty())
            return Resposta::json(404, QJsonObject{{"erro", "recuperacao_recusada"}});
        return Resposta::json(200, QJsonObject{{"parametros", it->parametros}});
    });

    // A recuperação pela prova: o token novo substitui os antigos (o computador de antes cai)
    api.rota("POST", "/v1/backup/recuperacao", [this](const FakeWebApi::Pedido &p) {
        if (auto b = bloqueio())
            return *b;
        const QJsonObject corpo = p.json();
        const QString id = corpo.value("id_sistema").toString();
        if (!confere(id, corpo.value("tipo").toString(), corpo.value("comprovante").toString())) {
            // With the limit at 5, the fifth refusal still answers 403 but sets the lock, and the
            // next request gets 429. The count is shared by all accounts and survives the end of
            // the lock, so one more wrong proof then locks again at once; a correct proof sets it
            // to 0.
            if (++recusas >= limiteDeTentativas)
                bloqueadoAte = QDateTime::currentDateTimeUtc().addSecs(15 * 60);
            return Resposta::json(403, QJsonObject{{"erro", "recuperacao_recusada"}});
        }
        recusas = 0;
        // confere has already established that the id exists, so operator[] creates nothing here.
        Conta &c = contas[id];
        const QByteArray token = "token-recuperado-" + QByteArray::number(c.tokens.size() + 1);
        c.tokens = {token};
        return Resposta::json(200, QJsonObject{{"token", QString::fromLatin1(token)},
                                               {"consultorio", QJsonObject{{"nome", c.nome}}}});
    });

    // O chaveiro atual, ou o de uma versão (?versao=N)
    api.rota("GET", "/v1/backup/chaveiro", [this](const FakeWebApi::Pedido &p) {
        Conta *c = contaDoPedido(p);
        if (!c)
            return Resposta::json(401, QJsonObject{{"erro", "token_invalido"}});
        const QString pedida = p.query().queryItemValue(QStringLiteral("versao"));
        // Text that isn't a number becomes 0, and so does the current version of an account
        // without a keychain. Numbering starts at 1, so both end in the 404 below.
        const int versao = pedida.isEmpty() ? c->versaoAtual : pedida.toInt();
        if (!c->chaveiros.contains(versao))
            return Resposta::json(404, QJsonObject{{"erro", "chaveiro_inexistente"}});
        return Resposta::json(200, QJsonObject{{"versao", versao}, {"chaveiro", c->chaveiros.value(versao)}});
    });

    // A ativação: o chaveiro novo só entra sobre a versão que o computador conhece
    api.rota("PUT", "/v1/backup/chaveiro", [this](const FakeWebApi::Pedido &p) {
        Conta *c = contaDoPedido(p);
        if (!c)
            return Resposta::json(401, QJsonObject{{"erro", "token_invalido"}});
        const QJsonObject corpo = p.json();
        const QJsonValue anterior = corpo.value("versao_anterior");
        // Null or absent counts as 0, which matches an account never activated; a value that isn't
        // an integer becomes -1 and gets the 409. For example, with the account at version 2, a
        // versao_anterior of 1 is refused and the answer carries versao_atual 2.
        const int conhecida = anterior.isNull() || anterior.isUndefined() ? 0 : anterior.toInt(-1);
        if (conhecida != c->versaoAtual)
            return Resposta::json(409, QJsonObject{{"erro", "chaveiro_desatualizado"}, {"versao_atual", c->versaoAtual}});
        const QJsonObject chaveiro = corpo.value("chaveiro").toObject();
        const QJsonObject recuperacao = corpo.value("recuperacao").toObject();
        // toObject gives an empty object for a missing or wrongly typed field. The check comes
        // before any change, so a refused activation leaves the account as it was.
        if (chaveiro.isEmpty() || recuperacao.isEmpty())
            return Resposta::json(400, QJsonObject{{"erro", "payload_invalido"}});
        c->versaoAtual += 1;
        c->chaveiros.insert(c->versaoAtual, chaveiro);
        c->parametros = recuperacao.value("parametros").toObject();
        // The proofs arrive in base64 and are stored decoded, because confere compares raw bytes.
        c->comprovanteSenha = QByteArray::fromBase64(recuperacao.value("comprovante_senha").toString().toLatin1());
        c->comprovanteChave = QByteArray::fromBase64(recuperacao.value("comprovante_chave").toString().toLatin1());
        return Resposta::json(201, QJsonObject{{"versao", c->versaoAtual}});
    });

    // O envio de uma versão: o arquivo cifrado, conferido pelo X-Backup-Sha256
    api.rota("POST", "/v1/backup/versoes", [this](const FakeWebApi::Pedido &p) {
        Conta *c = contaDoPedido(p);
        if (!c)
            return Resposta::json(401, QJsonObject{{"erro", "token_invalido"}});
        // toHex writes lowercase, so the header is lowered too and its letter case doesn't matter.
        if (QCryptographicHash::hash(p.corpo, QCryptographicHash::Sha256).toHex() != p.cabecalho("X-Backup-Sha256").toLower())
            return Resposta::json(400, QJsonObject{{"erro", "sha256_divergente"}});
        const QString id = QStringLiteral("versao-%1").arg(c->versoes.size() + 1);
        // guardarVersao looks the account up again by idSistema, so that field must equal the map
        // key; aceitarToken and novoChaveiro both set it.
        guardarVersao(c->idSistema, id, p.corpo, p.cabecalho("X-Backup-Chaveiro-Versao").toInt());
        return Resposta::json(201, QJsonObject{{"id", id}});
    });

    // As versões guardadas, a mais recente primeiro
    api.rota("GET", "/v1/backup/versoes", [this](const FakeWebApi::Pedido &p) {
        Conta *c = contaDoPedido(p);
        if (!c)
            return Resposta::json(401, QJsonObject{{"erro", "token_invalido"}});
        QJsonArray lista;
        for (const Versao &v : std::as_const(c->versoes))
            lista.append(QJsonObject{{"id", v.id},
                                     {"criado_em", v.criadoEm},
                                     {"tamanho", double(v.arquivo.size())},
                                     {"mantida_como", v.mantidaComo},
                                     {"chaveiro_versao", v.chaveiroVersao}});
        return Resposta::json(200, QJsonObject{{"versoes", lista}});
    });

    // A descida de uma versão, com o SHA-256 no cabeçalho
    api.rota("GET", "/v1/backup/versoes/{id}", [this](const FakeWebApi::Pedido &p) {
        Conta *c = contaDoPedido(p);
        if (!c)
            return Resposta::json(401, QJsonObject{{"erro", "token_invalido"}});
        // The first match wins, which is the newest when ids repeat. The hash is computed from the
        // bytes held now, so it still matches if a test has replaced arquivo.
        for (const Versao &v : std::as_const(c->versoes))
            if (v.id == p.parametros.value("id"))
                return Resposta::bytes(
                    200, v.arquivo, "application/octet-stream",
                    {{"X-Backup-Sha256", QCryptographicHash::hash(v.arquivo, QCryptographicHash::Sha256).toHex()}});
        return Resposta::json(404, QJsonObject{{"erro", "versao_inexistente"}});
    });
}

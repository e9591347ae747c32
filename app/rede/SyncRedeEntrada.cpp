// Ligar a rede, pedir para entrar, entrar com a senha do backup e guardar a entrada.
#include "rede/SyncRede.h"
#include "comum/json/OndrelJson.h"

#include "api/ApiHttp.h"
#include "backup/BackupNuvem.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Segredos.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "comum/cofre/Cofre.h"
#include "comum/cofre/TokenNoCofre.h"
#include "rede/SyncLotes.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <QtEndian>

#include <sodium.h>

#include <cmath>

namespace {

// Os números de computador que o servidor pode dar: com 213 o maior id da faixa mais alta
// (2.139.999.999) ainda cabe num inteiro de 32 bits com sinal
constexpr qint64 kMaiorComputador = 213;
// Limit handed to the two requests that switch the network on (registering and asking for the
// latest photo). The requests made without a token pass no limit here.
constexpr int kPrazoMs = 120000;

// Marca, em sync_estado, de um segredo que está no cofre (o '@' nunca aparece em base64)
const QString kNoCofre = QStringLiteral("@cofre");

// These six keys are one open entry request. pedirEntrada writes them together and cancelarPedido
// walks this list to erase them, so a key added there must also be added here or it would outlive
// the request.
const QStringList &chavesDoPedido()
{
    static const QStringList chaves{QStringLiteral("pedido_id"),   QStringLiteral("pedido_segredo"),
                                    QStringLiteral("pedido_pk"),   QStringLiteral("pedido_sk"),
                                    QStringLiteral("pedido_nome"), QStringLiteral("pedido_id_sistema")};
    return chaves;
}

// Número vindo do servidor: um número inteiro do JSON ou um texto numérico; 0 para o resto (o texto com um NUL
// no meio também: não vale como os dígitos antes dele)
qint64 numeroDoJson(const QJsonValue &v) { return OndrelJson::inteiro(v, OndrelJson::Texto::Aceita).value_or(0); }

QByteArray json(const QJsonObject &objeto) { return QJsonDocument(objeto).toJson(QJsonDocument::Compact); }

const ApiHttp::Cabecalhos &soJson()
{
    static const ApiHttp::Cabecalhos c{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    return c;
}

// The vault account name joins the key with a code taken from the data folder, so an entry belongs
// to that folder as well as to the key. Writing, reading and deleting must all build the name
// here, or they would look for different entries.
QString contaNoCofre(const QString &chave)
{
    return chave + QLatin1Char('@') + TokenNoCofre::codigoDaPasta(DbLocal::pastaDeDados());
}

// Grava (ou apaga, com valor nulo) uma chave de sync_estado; falso quando não gravou
bool gravarOuApagar(const QString &chave, const QString &valor)
{
    // One statement covers both a first write and a rewrite: when the key already exists, the
    // conflict clause replaces its value.
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor"));
    q.addBindValue(chave);
    // A null QString is bound as SQL NULL, so the row stays and only its value goes. An empty but
    // non-null string is stored as empty text.
    q.addBindValue(valor.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(valor));
    return q.exec();
}

} // namespace

// --- Ligar a rede ---

QString SyncRede::impedimentoParaLigar() const
{
    // The returned text is the reason for refusing; an empty string means the network can be
    // switched on. ligar repeats this check itself, so a caller that skips it is still refused.
    if (chave().isEmpty())
        return QStringLiteral("Ligue antes o backup na nuvem (Configurações → Sistema): a chave dele é a chave que protege "
                              "os dados da rede, e é com a recuperação do backup que os outros computadores entram.");
    return QString();
}

// Registers this computer, records the number it was given, and leaves the rest to
// ligarDepoisDoRegistro. The conclusion may run before this method returns, when one of the first
// two checks refuses, or later from a network callback.
void SyncRede::ligar(const QString &nome, Conclusao aoTerminar)
{
    const QString impedimento = impedimentoParaLigar();
    if (!impedimento.isEmpty()) {
        aoTerminar(false, impedimento);
        return;
    }
    // This exit leaves m_ocupado alone because the mark belongs to the work already running. From
    // the next step on it belongs to this call, and each way out of the callbacks has to lower it.
    if (m_ocupado) {
        aoTerminar(false, QStringLiteral("A rede ainda está terminando outro trabalho. Espere um pouco e tente de novo."));
        return;
    }
    m_ocupado = true;
    definirEstado(Sincronizando);

    // The shortened name is kept in one variable so that the server and sync_estado receive the
    // same text.
    const QString nome60 = nome.left(60);
    ApiHttp::requisitarBruto(
        rede(), "POST", QStringLiteral("/v1/sync/computadores"), json(QJsonObject{{QStringLiteral("nome"), nome60}}), soJson(),
        [this, nome60, aoTerminar](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroDeRede) {
            // Status 0 means no answer came from the server, so the state becomes SemConexao. An
            // answer with another status becomes Erro. Nothing has been written locally yet, so
            // there is nothing to undo.
            if (status != 200) {
                m_ocupado = false;
                const QString frase = textoDoErro(status, resposta, erroDeRede);
                definirEstado(status == 0 ? SemConexao : Erro, frase);
                aoTerminar(false, frase);
                return;
            }
            const qint64 numero = numeroDoJson(resposta.value(QStringLiteral("computador")));
            // numeroDoJson gives 0 for a missing or unreadable field, so this one range test
            // catches that too. For example, 0 and 214 are refused, while 1 and 213 pass.
            if (numero < 1 || numero > kMaiorComputador) {
                m_ocupado = false;
                definirEstado(Erro);
                aoTerminar(false, QStringLiteral("O servidor deu a este computador o número %1, fora do que o tarvelo aceita "
                                                 "(1 a %2). Fale com o suporte.")
                                      .arg(numero)
                                      .arg(kMaiorComputador));
                return;
            }
            const bool eResponsavel = resposta.value(QStringLiteral("responsavel")).toBool();
            {
                // Sem o número gravado, a consulta da foto e tudo depois iriam sem ele
                Transacao t;
                QString erro = t.erro();
                // The chain stops at the first failure, which leaves the reason for that step in
                // erro. confirmar comes last, so the number, the role and the name are stored
                // together or not at all.
                const bool gravou =
                    t.ok() && SyncLocal::gravarEstado(QStringLiteral("computador"), QString::number(numero), &erro)
                    && SyncLocal::gravarEstado(QStringLiteral("responsavel"), eResponsavel ? QStringLiteral("1") : QStringLiteral("0"), &erro)
                    && SyncLocal::gravarEstado(QStringLiteral("nome"), nome60, &erro) && t.confirmar();
                if (!gravou) {
                    // erro is still empty when the three writes worked and the commit failed; the
                    // reason is then in the transaction itself.
                    if (erro.isEmpty())
                        erro = t.erro();
                    t.desfazer();
                    m_ocupado = false;
                    const QString frase = QStringLiteral("Não consegui gravar neste computador o número que a rede deu: ") + erro;
                    definirEstado(Erro, frase);
                    aoTerminar(false, frase);
                    return;
                }
            }
            // m_ocupado is still true here: the next method continues the same work and lowers the
            // mark when it ends.
            ligarDepoisDoRegistro(int(numero), eResponsavel, aoTerminar);
        },
        kPrazoMs);
}

// The answer about the latest photo decides the path. With 200 the network has data, which
// replaces the local data; with 404 and sem_foto the network starts empty; anything else undoes
// the registration. It relies on the computer number already being in sync_estado.
void SyncRede::ligarDepoisDoRegistro(int numero, bool eResponsavel, Conclusao aoTerminar)
{
    // Sair da rede de novo: o número volta a 0 e ligar pode ser tentado outra vez
    auto falhou = [this, aoTerminar](const QString &estadoDaFalha, const QString &frase) {
        // This helper does not lower m_ocupado, so callers do that first. It takes two texts
        // because the state may show the bare reason while the conclusion gets a full sentence. If
        // the number cannot go back to 0, that is only logged and the original failure is still
        // the one reported.
        QString erro;
        if (!SyncLocal::gravarEstado(QStringLiteral("computador"), QStringLiteral("0"), &erro))
            qWarning().noquote() << "[Rede] ligar falhou e o número deste computador não voltou a 0:" << erro;
        definirEstado(Erro, estadoDaFalha);
        aoTerminar(false, frase);
    };
    ApiHttp::requisitarBruto(
        rede(), "GET", QStringLiteral("/v1/sync/fotos/ultima"), QByteArray(), cabecalhos(),
        [this, numero, eResponsavel, aoTerminar, falhou](int status, const QByteArray &, const QJsonObject &resposta,
                                                         const QString &erroDeRede) {
            // This answer only shows that a photo exists. baixarEAplicarFoto does the download and
            // applies it, and m_ocupado stays raised until it ends.
            if (status == 200) {
                // A rede já tem dados: os daqui dão lugar aos dela
                baixarEAplicarFoto([this, numero, aoTerminar, falhou](bool ok, long long, const QString &mensagem) {
                    m_ocupado = false;
                    if (!ok) {
                        falhou(mensagem, QStringLiteral("Não consegui trazer os dados da rede: ") + mensagem);
                        return;
                    }
                    QString frase;
                    // A capture failure does not go through falhou: the network's data are already
                    // applied here, so the computer keeps its number and only the conclusion
                    // reports the problem.
                    if (!ligarCapturaOuAvisar(&frase)) {
                        aoTerminar(false, frase);
                        return;
                    }
                    sincronizar([numero, aoTerminar](bool cicloOk, const QString &mensagemDoCiclo) {
                        if (cicloOk)
                            aoTerminar(true, QStringLiteral("Este computador entrou na rede (computador %1) e já está com os "
                                                            "dados dela.")
                                                 .arg(numero));
                        else
                            aoTerminar(false, mensagemDoCiclo);
                    });
                });
                return;
            }
            // Both the status and the error code must match. A 404 with another code falls through
            // to the general failure below instead of being taken for an empty network.
            if (status == 404 && resposta.value(QStringLiteral("erro")).toString() == QLatin1String("sem_foto")) {
                // A rede começa do zero: sem o número gravado, os lotes seriam pedidos de onde este banco parou
                QString erro;
                if (!SyncLotes::guardarUltimaSeq(0, &erro)) {
                    m_ocupado = false;
                    const QString frase = QStringLiteral("Não consegui preparar este computador para a rede nova: ") + erro;
                    falhou(frase, frase);
                    return;
                }
                if (eResponsavel) {
                    // O primeiro computador: o banco daqui vira a primeira foto da rede
                    mandarFoto(0, [this, numero, aoTerminar, falhou](bool ok, const QString &mensagem) {
                        m_ocupado = false;
                        if (!ok) {
                            falhou(mensagem, QStringLiteral("Não consegui mandar a primeira foto do banco: ") + mensagem);
                            return;
                        }
                        QString frase;
                        if (!ligarCapturaOuAvisar(&frase)) {
                            aoTerminar(false, frase);
                            return;
                        }
                        // No sync cycle runs on this path, so the time of the last sync and the
                        // EmDia state are set by hand.
                        m_ultimaSincronizacao = QDateTime::currentDateTime();
                        definirEstado(EmDia);
                        aoTerminar(true, QStringLiteral("Rede ligada: este é o computador %1 e o responsável. Os outros "
                                                        "computadores entram pela recuperação do backup e depois por \"Entrar "
                                                        "na rede\".")
                                             .arg(numero));
                    });
                    return;
                }
                // A computer that is not the responsible one sends no first photo. It turns
                // capture on and lets an ordinary cycle do the exchange, whose result becomes the
                // result of switching on.
                m_ocupado = false;
                QString frase;
                if (!ligarCapturaOuAvisar(&frase)) {
                    aoTerminar(false, frase);
                    return;
                }
                sincronizar([numero, aoTerminar](bool cicloOk, const QString &mensagemDoCiclo) {
                    if (cicloOk)
                        aoTerminar(true, QStringLiteral("Rede ligada: este é o computador %1.").arg(numero));
                    else
                        aoTerminar(false, mensagemDoCiclo);
                });
                return;
            }
            // Here falls every other answer, including no connection. The computer goes back to
            // number 0 and the user can try again.
            m_ocupado = false;
            const QString frase = textoDoErro(status, resposta, erroDeRede);
            falhou(frase, frase);
        },
        kPrazoMs);
}

// --- Guardar a entrada ---

void SyncRede::gravarEntrada(const QString &idSistema, const QString &nome, const QByteArray &chaveDados,
                             const QJsonObject &resposta, Conclusao aoTerminar)
{
    // Common end of both ways in, approval and password. It checks the answer, writes the whole
    // entry in one transaction, and then either resumes the exchange with the local data or
    // fetches the network's photo. The checks come before any write.
    const QString token = resposta.value(QStringLiteral("token")).toString().trimmed();
    const qint64 numero = numeroDoJson(resposta.value(QStringLiteral("computador")));
    // The data key must have exactly 32 bytes. A missing number was read as 0 and is refused by
    // the same range used when switching the network on.
    if (token.isEmpty() || numero < 1 || numero > kMaiorComputador || chaveDados.size() != 32) {
        aoTerminar(false, QStringLiteral("O servidor respondeu sem o token ou com um número de computador inválido."));
        return;
    }
    // This must be decided before the new number is written, or the comparison would always match.
    // With 3 stored here, an answer of 3 means readmission and the local data stay; an answer of 5
    // means a new computer, and the photo replaces them. A stored 0 never matches, since the
    // number is at least 1.
    const bool mesmoNumero = numero == SyncLocal::computador();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString id = idSistema.trimmed().toUpper();
    // The name given by the caller wins and the server's is used only when that one is blank. It
    // is trimmed before the blank test, so a name made of spaces also falls back.
    QString nomeGuardado = nome.trimmed();
    if (nomeGuardado.isEmpty())
        nomeGuardado = resposta.value(QStringLiteral("nome")).toString().trimmed();
    nomeGuardado = nomeGuardado.left(60);

    // Whether the table has a row chooses between UPDATE and INSERT below. The query sits in its
    // own block so that it is finished before the transaction starts.
    int linhas = 0;
    {
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")) && q.next())
            linhas = q.value(0).toInt();
    }

    // Tudo o que a entrada grava aqui vai numa transação só: ou a entrada fica inteira, ou nada muda
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        aoTerminar(false, QStringLiteral("Não consegui gravar a entrada na rede neste computador: ") + ErroDoBanco::texto(db.lastError()));
        return;
    }
    // Rolls back first and reports afterwards, so the conclusion already sees the database as it
    // was before the entry. It holds db and aoTerminar by reference, so it must not be stored or
    // passed to a callback that outlives this method.
    auto desistir = [&db, &aoTerminar](const QString &erro) {
        db.rollback();
        aoTerminar(false, QStringLiteral("Não consegui gravar a entrada na rede neste computador: ") + erro);
    };

    // Computador novo: nada daqui é capturado até os dados da rede chegarem (nem o próprio cadastro)
    if (!mesmoNumero && !SyncLocal::ligarCaptura(false)) {
        desistir(QStringLiteral("a captura das mudanças não foi desligada."));
        return;
    }

    QSqlQuery q;
    if (linhas > 0) {
        // The row with the lowest id is taken as the one record. A readmitted computer keeps its
        // backup setting, while a new one has it turned off. Only fixed SQL text goes in through
        // %1; the values are bound.
        q.prepare(QStringLiteral("UPDATE meu_cadastro SET id_sistema = ?, token_api = ?%1 "
                                 "WHERE id = (SELECT MIN(id) FROM meu_cadastro)")
                      .arg(mesmoNumero ? QString() : QStringLiteral(", backup_nuvem_ativo = 0")));
        q.addBindValue(id);
        q.addBindValue(token);
    } else {
        // With an empty table there is nothing to update, so row 1 is created with the backup off
        // and today as the start of use.
        q.prepare(QStringLiteral("INSERT INTO meu_cadastro (id, id_sistema, token_api, backup_nuvem_ativo, inicio_uso) "
                                 "VALUES (1, ?, ?, 0, ?)"));
        q.addBindValue(id);
        q.addBindValue(token);
        q.addBindValue(hoje);
    }
    if (!q.exec()) {
        desistir(ErroDoBanco::texto(q.lastError()));
        return;
    }
    // The version is touched only when the server sent the field; without it the stored one
    // remains. This runs after the UPDATE or INSERT above, so the row it changes already exists.
    if (resposta.contains(QStringLiteral("chaveiro_versao"))) {
        QSqlQuery v;
        v.prepare(QStringLiteral(
            "UPDATE meu_cadastro SET backup_chaveiro_versao = ? WHERE id = (SELECT MIN(id) FROM meu_cadastro)"));
        v.addBindValue(resposta.value(QStringLiteral("chaveiro_versao")).toInt());
        if (!v.exec()) {
            desistir(ErroDoBanco::texto(v.lastError()));
            return;
        }
    }
    const bool eResponsavel = resposta.value(QStringLiteral("responsavel")).toBool();
    QString erroDoEstado;
    bool estadoOk = SyncLocal::gravarEstado(QStringLiteral("responsavel"), eResponsavel ? QStringLiteral("1") : QStringLiteral("0"),
                                            &erroDoEstado);
    // The role is refreshed on both paths, but the number, the name and the pending photo only for
    // a new computer. Because foto_pendente is committed together with the number, a program
    // closed before the photo arrives still finds the mark on its next run.
    if (!mesmoNumero) {
        estadoOk = estadoOk && SyncLocal::gravarEstado(QStringLiteral("computador"), QString::number(numero), &erroDoEstado)
                   && SyncLocal::gravarEstado(QStringLiteral("nome"), nomeGuardado, &erroDoEstado)
                   && SyncLocal::gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("1"), &erroDoEstado);
    }
    if (!estadoOk) {
        desistir(erroDoEstado.isEmpty() ? QStringLiteral("o estado da rede não foi gravado.") : erroDoEstado);
        return;
    }
    // Por último a chave dos dados (no cofre, ou no cadastro onde não há cofre)
    if (!BackupNuvem::gravarChaveDados(chaveDados)) {
        desistir(QStringLiteral("a chave dos dados não foi guardada."));
        return;
    }
    // Computador novo: até os dados da rede chegarem, o que se grava aqui fica anotado só aqui (a foto
    // toma o lugar, e a conclusão conta o que ficou de fora)
    if (!mesmoNumero && !SyncLocal::usarCaptura(SyncLocal::Captura::SoNesteComputador)) {
        desistir(QStringLiteral("a captura das mudanças não foi desligada."));
        return;
    }
    // This commit is the dividing line of the method. Before it every failure goes through
    // desistir and changes nothing in the database; after it the entry exists, and later failures
    // are reported without undoing it.
    if (!db.commit()) {
        // The error text is copied before desistir runs, because the rollback there may replace
        // the connection's last error.
        const QString erro = ErroDoBanco::texto(db.lastError());
        desistir(erro);
        return;
    }

    // Todo pedido daqui em diante leva o token novo
    TokenNoCofre::esquecer();
    // Reading again only after the commit matters: before it the entry could still be rolled back,
    // and requests would go out with a token that was not kept.
    TokenNoCofre::ler();

    // A readmitted computer skips the photo entirely, so changes made here while it was out are
    // not overwritten.
    if (mesmoNumero) {
        // Readmitido: os dados daqui ficam, a captura volta e a troca recomeça
        QString motivo;
        int soAqui = 0;
        if (!voltarParaARede(&soAqui, &motivo)) {
            const QString falha = textoCapturaNaoLigada(motivo);
            definirEstado(Erro, falha);
            // The first letter is lowered because the sentence now continues after a comma: a text
            // starting with "A captura" would go on as "a captura".
            aoTerminar(false, QStringLiteral("A entrada na rede ficou gravada, mas ") + falha.left(1).toLower() + falha.mid(1));
            return;
        }
        // Only the two states that mean trouble are replaced; whatever other state is current
        // stays. mudou is emitted either way, since the entry itself has changed.
        if (m_estado == Erro || m_estado == Revogado)
            definirEstado(MudancasAEnviar);
        Q_EMIT mudou();
        aoTerminar(true, QStringLiteral("Pronto: este computador (nº %1) voltou a conversar com a rede. Os dados daqui ficaram "
                                        "como estavam.")
                                 .arg(numero)
                             + textoDoQueFicouSoAqui(soAqui));
        // Started after the conclusion and without one of its own: the readmission is already
        // decided, and the result of this cycle does not change what the user was told.
        sincronizar();
        return;
    }

    // O que foi mudado aqui e não chegou à rede (feito com o número antigo, enquanto o computador estava
    // fora ou enquanto a foto vinha) some com a foto: a conclusão diz quanto e onde
    vigiarGravacoes();
    baixarEAplicarFoto([this, numero, aoTerminar](bool ok, long long, const QString &mensagem) {
        // From here on the conclusion receives true even when something fails, because the number,
        // token and key are already committed. The message carries the problem, and repeating the
        // entry is not needed.
        if (!ok) {
            // A entrada está feita; o ciclo tenta a foto de novo enquanto foto_pendente for "1"
            definirEstado(Erro, mensagem);
            aoTerminar(true, QStringLiteral("Este é o computador %1 da rede, mas os dados ainda não vieram (%2). O tarvelo tenta "
                                            "de novo sozinho.")
                                 .arg(numero)
                                 .arg(mensagem));
            return;
        }
        // Sem as duas gravações, a próxima passada traria a foto de novo ou nada daqui iria para a rede
        QString motivo;
        if (!SyncLocal::gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("0"), &motivo)
            || !SyncLocal::ligarCaptura(true, &motivo)) {
            const QString falha = textoCapturaNaoLigada(motivo);
            definirEstado(Erro, falha);
            aoTerminar(true, QStringLiteral("Este é o computador %1 da rede, mas os dados ainda não vieram (%2). O tarvelo tenta "
                                            "de novo sozinho.")
                                 .arg(numero)
                                 .arg(falha));
            return;
        }
        // Reached only when the photo was applied and capture is on. The two failure exits above
        // leave the watching active, since the local data are still waiting to be replaced.
        pararDeVigiarGravacoes();
        m_ultimaSincronizacao = QDateTime::currentDateTime();
        definirEstado(EmDia);
        QString texto = QStringLiteral("Pronto! Este é o computador %1 da rede e já está com os dados da imobiliária.").arg(numero);
        // The text, with the count of what was left out, is completed before the next cycle
        // starts, so nothing that cycle does to m_descarteDaFoto can alter it.
        if (m_descarteDaFoto.quantidade > 0)
            texto += QStringLiteral("\n\n") + textoDoDescarte(m_descarteDaFoto);
        // The result of the cycle is ignored on purpose: the photo is already in place, so the
        // entry is reported as done even if this exchange fails.
        sincronizar([texto, aoTerminar](bool, const QString &) { aoTerminar(true, texto); });
    });
}

// --- Pedido de entrada ---

QString SyncRede::codigoDoPedido(const QByteArray &chavePublica, const QString &pedidoId)
{
    // Hashes the raw bytes of the public key followed by the request id in UTF-8. The same key and
    // id give the same code; another order, or the key in base64, would give a different one.
    const QByteArray resumo =
        QCryptographicHash::hash(chavePublica + pedidoId.toUtf8(), QCryptographicHash::Sha256);
    // Takes the first eight bytes of the hash as a number, with the byte order fixed so that the
    // code does not depend on the processor.
    const quint64 inicio = qFromBigEndian<quint64>(resumo.constData());
    // The remainder keeps six digits and the padding keeps leading zeros. If the number were
    // 5000042517, the remainder would be 42517, padded to 042517 and shown as "042 517".
    const QString seis = QStringLiteral("%1").arg(inicio % 1000000ULL, 6, 10, QLatin1Char('0'));
    return seis.left(3) + QLatin1Char(' ') + seis.mid(3);
}

// Looking at pedido_id alone is enough because pedirEntrada stores the six keys in one
// transaction.
bool SyncRede::temPedidoAberto() const { return !valorDoEstado(QStringLiteral("pedido_id")).isEmpty(); }

// Returns what the caller must write in sync_estado, not the secret: the vault mark, the sealed
// text, or an empty string when it could not be kept. It does not write sync_estado itself.
QString SyncRede::guardarSegredo(const QString &chave, const QString &valor)
{
    // semCofre separates a system without a vault from a vault that refused the write. Only the
    // first case falls back to sealing; a refusal returns empty, and the caller gives up.
    bool semCofre = false;
    if (Cofre::gravar(TokenNoCofre::servico(), contaNoCofre(chave), valor, &semCofre))
        return kNoCofre;
    // Sem cofre neste sistema: fica em sync_estado selado sob a chave deste computador, que não está
    // no banco; vazio quando nem isso deu (o pedido então não é guardado)
    return semCofre ? Segredos::selar(valor.toUtf8()) : QString();
}

QString SyncRede::lerSegredo(const QString &chave)
{
    // The stored text tells where the secret is: sealed text is opened, the vault mark leads to
    // the vault, and anything else is returned as it stands. A key with no value comes back empty,
    // as does a vault entry that is not found.
    const QString guardado = valorDoEstado(chave);
    if (Segredos::ehSelado(guardado))
        return QString::fromUtf8(Segredos::abrir(guardado));
    // Um valor puro é de um banco antigo
    if (guardado != kNoCofre)
        return guardado;
    QString valor;
    if (Cofre::ler(TokenNoCofre::servico(), contaNoCofre(chave), &valor) != Cofre::Leitura::Encontrado)
        return QString();
    return valor;
}

void SyncRede::cancelarPedido()
{
    // The vault goes first because the marks in sync_estado are what tell which secrets are there.
    // Erasing the rows before this loop would leave those vault entries behind.
    for (const QString &chave : chavesDoPedido())
        if (valorDoEstado(chave) == kNoCofre)
            Cofre::apagar(TokenNoCofre::servico(), contaNoCofre(chave));
    QSqlDatabase db = QSqlDatabase::database();
    // propria is false when no transaction could be started here, for instance because the caller
    // already has one open. The writes still run, but committing is then left to whoever opened
    // it.
    const bool propria = db.transaction();
    for (const QString &chave : chavesDoPedido())
        gravarOuApagar(chave, QString());
    if (propria && !db.commit())
        db.rollback();
}

// Creates a key pair for this request, sends the public half, and keeps the secret half and the
// query secret here until the answer comes. The server's reply only opens the request; approval is
// picked up later by consultarPedido.
void SyncRede::pedirEntrada(const QString &idSistema, const QString &nome, Conclusao aoTerminar)
{
    // sodium_init may be called again after a success, when it returns 1, so only a negative
    // result is a failure.
    if (sodium_init() < 0) {
        aoTerminar(false, QStringLiteral("Não consegui preparar a criptografia deste computador."));
        return;
    }
    QByteArray publica(crypto_box_PUBLICKEYBYTES, '\0');
    QByteArray secreta(crypto_box_SECRETKEYBYTES, '\0');
    crypto_box_keypair(reinterpret_cast<unsigned char *>(publica.data()), reinterpret_cast<unsigned char *>(secreta.data()));

    const QString id = idSistema.trimmed().toUpper();
    const QString nome60 = nome.left(60);
    const QJsonObject corpo{{QStringLiteral("id_sistema"), id},
                            {QStringLiteral("nome"), nome60},
                            {QStringLiteral("chave_publica"), QString::fromLatin1(publica.toBase64())}};
    // The callback does not capture this, so it uses static members or instancia(). It is mutable
    // because it wipes its own copy of the secret key, which has to happen on each way out.
    ApiHttp::requisitarSemToken(
        rede(), "POST", QStringLiteral("/v1/sync/pedidos"), json(corpo), soJson(),
        [id, nome60, publica, secreta, aoTerminar](int status, const QByteArray &, const QJsonObject &resposta,
                                                   const QString &erroDeRede) mutable {
            const QString erro = resposta.value(QStringLiteral("erro")).toString();
            if (status != 200 && status != 201) {
                sodium_memzero(secreta.data(), size_t(secreta.size()));
                // A 404 is treated as an unknown ID Sistema whatever its error code, which is why
                // this test comes before the others.
                if (erro == QLatin1String("id_sistema_invalido") || erro == QLatin1String("nao_encontrado") || status == 404)
                    aoTerminar(false, QStringLiteral("Não encontrei uma rede com esse ID Sistema. Confira o ID (fica na barra "
                                                     "de baixo do tarvelo do outro computador)."));
                else if (erro == QLatin1String("muitas_requisicoes"))
                    aoTerminar(false, QStringLiteral("Pedidos demais deste lugar na última hora. Espere um pouco e tente de novo."));
                else if (erro == QLatin1String("pedidos_demais"))
                    aoTerminar(false, QStringLiteral("Há pedidos demais esperando aprovação nessa rede. Espere alguns minutos e "
                                                     "tente de novo."));
                else
                    aoTerminar(false, instancia().textoDoErro(status, resposta, erroDeRede));
                return;
            }
            const QString pedidoId = OndrelJson::texto(resposta.value(QStringLiteral("pedido_id")));
            const QString segredo = resposta.value(QStringLiteral("segredo_consulta")).toString();
            // Both values are indispensable: the id forms the address of the query and the secret
            // goes in its header. Without either one the request could never be followed up.
            if (pedidoId.isEmpty() || segredo.isEmpty()) {
                sodium_memzero(secreta.data(), size_t(secreta.size()));
                aoTerminar(false, QStringLiteral("O servidor respondeu sem o número do pedido. Tente de novo."));
                return;
            }
            // Um pedido aberto antes é trocado por este (o do servidor vence sozinho)
            cancelarPedido();
            // Storing has to come after the cancel above. The vault account depends on the key and
            // the folder, not on the request, so a cancel made later could delete the secrets just
            // stored.
            const QString segredoGuardado = guardarSegredo(QStringLiteral("pedido_segredo"), segredo);
            const QString secretaGuardada = guardarSegredo(QStringLiteral("pedido_sk"), QString::fromLatin1(secreta.toBase64()));
            sodium_memzero(secreta.data(), size_t(secreta.size()));
            const QString naoGuardou = QStringLiteral("Não consegui guardar o pedido neste computador: ");
            // An empty result means the secret was not kept anywhere. One failure is enough to
            // give up, since the request needs the query secret to be consulted and the private
            // key to be opened.
            if (segredoGuardado.isEmpty() || secretaGuardada.isEmpty()) {
                cancelarPedido();
                aoTerminar(false, naoGuardou + QStringLiteral("o cofre de credenciais recusou os segredos dele."));
                return;
            }
            // O pedido só conta como aberto com as seis chaves gravadas juntas
            QString erroDoBanco;
            bool gravou = false;
            {
                Transacao t;
                erroDoBanco = t.erro();
                gravou = t.ok() && SyncLocal::gravarEstado(QStringLiteral("pedido_id"), pedidoId, &erroDoBanco)
                         && SyncLocal::gravarEstado(QStringLiteral("pedido_segredo"), segredoGuardado, &erroDoBanco)
                         && SyncLocal::gravarEstado(QStringLiteral("pedido_pk"), QString::fromLatin1(publica.toBase64()),
                                                    &erroDoBanco)
                         && SyncLocal::gravarEstado(QStringLiteral("pedido_sk"), secretaGuardada, &erroDoBanco)
                         && SyncLocal::gravarEstado(QStringLiteral("pedido_nome"), nome60, &erroDoBanco)
                         && SyncLocal::gravarEstado(QStringLiteral("pedido_id_sistema"), id, &erroDoBanco);
                if (gravou && !t.confirmar()) {
                    gravou = false;
                    erroDoBanco = t.erro();
                }
            }
            // The block above has already ended its transaction, so cancelarPedido can open its
            // own to clear the request.
            if (!gravou) {
                cancelarPedido();
                aoTerminar(false, naoGuardou + (erroDoBanco.isEmpty() ? QStringLiteral("o banco não gravou.") : erroDoBanco));
                return;
            }
            // On success the message is not a sentence but the six-digit code, computed from the
            // same public key and id that were sent and received.
            aoTerminar(true, codigoDoPedido(publica, pedidoId));
        });
}

// Makes a single query and answers with the current situation; it does not schedule another, so
// the caller repeats it while the answer is Aguardando. The id is captured in the callback to
// detect a request replaced in the meantime.
void SyncRede::consultarPedido(ConclusaoPedido aoTerminar)
{
    const QString pedidoId = valorDoEstado(QStringLiteral("pedido_id"));
    if (pedidoId.isEmpty()) {
        aoTerminar(FalhaNoPedido, QStringLiteral("Não há pedido aberto."));
        return;
    }
    const QByteArray segredo = lerSegredo(QStringLiteral("pedido_segredo")).toLatin1();
    const ApiHttp::Cabecalhos cabecalhosDaConsulta{{QByteArrayLiteral("X-Segredo-Pedido"), segredo}};
    // The id is percent-encoded because it forms one segment of the path: an id "a/b" travels as
    // "a%2Fb" instead of adding a level to the address.
    ApiHttp::requisitarSemToken(
        rede(), "GET", QStringLiteral("/v1/sync/pedidos/") + QString::fromLatin1(QUrl::toPercentEncoding(pedidoId)),
        QByteArray(), cabecalhosDaConsulta,
        [this, pedidoId, aoTerminar](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroDeRede) {
            // Só esquece o pedido que foi consultado: um pedido novo feito enquanto isso fica
            auto esquecer = [&pedidoId]() {
                if (valorDoEstado(QStringLiteral("pedido_id")) == pedidoId)
                    cancelarPedido();
            };
            // No answer is not the end of the request: it stays stored and is reported as
            // Aguardando, so the caller can go on asking. If the reply was refused for its size,
            // that reason replaces the connection message.
            if (status == 0) {
                const QString recusa = ApiHttp::recusaPorTamanho(erroDeRede);
                aoTerminar(Aguardando, recusa.isEmpty() ? QStringLiteral("Sem conexão com o servidor (tentando de novo...)") : recusa);
                return;
            }
            if (status == 404 || status == 410) {
                esquecer();
                aoTerminar(Expirado, QStringLiteral("O pedido expirou. Peça de novo."));
                return;
            }
            // Other statuses report a failure but do not erase the request, so a passing server
            // error does not cost the user a new approval.
            if (status != 200) {
                aoTerminar(FalhaNoPedido, textoDoErro(status, resposta, erroDeRede));
                return;
            }
            const QString estado = resposta.value(QStringLiteral("estado")).toString().toLower();
            if (estado == QLatin1String("aguardando")) {
                aoTerminar(Aguardando, QString());
            } else if (estado == QLatin1String("aprovado")) {
                // If another request was opened while this answer was on its way, the keys stored
                // now belong to that one and could not open the data key sealed for the old one.
                if (valorDoEstado(QStringLiteral("pedido_id")) != pedidoId) {
                    aoTerminar(FalhaNoPedido, QStringLiteral("Não há pedido aberto."));
                    return;
                }
                concluirEntrada(resposta, aoTerminar);
            } else if (estado == QLatin1String("recusado")) {
                esquecer();
                aoTerminar(Recusado, QStringLiteral("O pedido foi recusado no outro computador."));
            } else if (estado == QLatin1String("expirado")) {
                esquecer();
                aoTerminar(Expirado, QStringLiteral("O pedido expirou (15 minutos sem resposta). Peça de novo."));
            } else if (estado == QLatin1String("entregue")) {
                // The server considers the approval already handed over, so asking again with this
                // request leads nowhere. It is reported as Expirado because the way out is the
                // same: make a new request.
                esquecer();
                aoTerminar(Expirado, QStringLiteral("A aprovação se perdeu no caminho (a internet caiu?). Peça de novo."));
            } else {
                // An unknown state leaves the request stored and shows the word received, already
                // in lower case because of the conversion above.
                aoTerminar(FalhaNoPedido, QStringLiteral("Resposta inesperada do servidor: ") + estado);
            }
        });
}

// Opens the data key sealed for this request's public key and passes it to gravarEntrada. The
// stored keys are read first, since cancelarPedido erases them further on.
void SyncRede::concluirEntrada(const QJsonObject &resposta, ConclusaoPedido aoTerminar)
{
    const QByteArray publica = QByteArray::fromBase64(valorDoEstado(QStringLiteral("pedido_pk")).toLatin1());
    QByteArray secreta = QByteArray::fromBase64(lerSegredo(QStringLiteral("pedido_sk")).toLatin1());
    const QByteArray selada = QByteArray::fromBase64(resposta.value(QStringLiteral("chave_embrulhada")).toString().toLatin1());
    const QString token = resposta.value(QStringLiteral("token")).toString().trimmed();
    // Sealing adds 48 bytes (a 32-byte public key and a 16-byte authenticator), so 49 is the
    // shortest text that holds at least one byte. This also keeps the size computed below
    // positive.
    if (token.isEmpty() || selada.size() < 49) {
        sodium_memzero(secreta.data(), size_t(secreta.size()));
        aoTerminar(FalhaNoPedido, QStringLiteral("A aprovação chegou incompleta (sem o token ou sem a chave). Peça de novo."));
        return;
    }
    // The opened text is as long as the sealed one minus the seal: 80 bytes received give the
    // expected 32.
    QByteArray aberta(selada.size() - int(crypto_box_SEALBYTES), '\0');
    // The sizes are tested before the call because the library reads fixed lengths from the
    // pointers. A secret key that could not be read back has 0 bytes and stops the chain there.
    const bool abriu = sodium_init() >= 0 && publica.size() == int(crypto_box_PUBLICKEYBYTES)
                       && secreta.size() == int(crypto_box_SECRETKEYBYTES)
                       && crypto_box_seal_open(reinterpret_cast<unsigned char *>(aberta.data()),
                                               reinterpret_cast<const unsigned char *>(selada.constData()),
                                               static_cast<unsigned long long>(selada.size()),
                                               reinterpret_cast<const unsigned char *>(publica.constData()),
                                               reinterpret_cast<const unsigned char *>(secreta.constData()))
                              == 0;
    // Wiped before the result is examined, so that the failure and success paths are both covered.
    sodium_memzero(secreta.data(), size_t(secreta.size()));
    if (!abriu || aberta.size() != 32) {
        aoTerminar(FalhaNoPedido, QStringLiteral("Não consegui abrir a chave dos dados que veio do outro computador."));
        return;
    }
    // Both texts must be copied before the cancel below, which clears the six keys of the request.
    const QString idSistema = valorDoEstado(QStringLiteral("pedido_id_sistema"));
    const QString nome = valorDoEstado(QStringLiteral("pedido_nome"));
    // From this point the request no longer exists here, even if gravarEntrada then fails; trying
    // again means making a new one.
    cancelarPedido();
    const QString aprovador =
        resposta.value(QStringLiteral("aprovado_por")).toObject().value(QStringLiteral("nome")).toString();
    // Translates the true or false of gravarEntrada into the results of a request. Aprovado also
    // covers an entry that was recorded while the photo has not arrived yet; the message tells the
    // difference.
    gravarEntrada(idSistema, nome, aberta, resposta, [aprovador, aoTerminar](bool ok, const QString &mensagem) {
        if (!ok) {
            aoTerminar(FalhaNoPedido, mensagem);
            return;
        }
        aoTerminar(Aprovado, aprovador.isEmpty() ? mensagem
                                                 : mensagem + QStringLiteral("\n\n(Aprovado por \"%1\".)").arg(aprovador));
    });
}

// --- Entrada com a senha do backup ou a chave de recuperação ---

void SyncRede::entrarComSenha(const QString &idSistema, const QString &nome, bool eSenha, const QString &segredo, bool assumir,
                              Conclusao aoTerminar)
{
    // Four steps in a chain, each started by the callback of the previous one: obtain the proof,
    // enter on the server, open the data key, record the entry. Nothing is written by this method
    // before the last step, so a failure along the way leaves the local entry as it was.
    const QString id = idSistema.trimmed().toUpper();
    BackupNuvem::comprovante(
        rede(), id, eSenha, segredo,
        [this, id, nome, eSenha, segredo, assumir, aoTerminar](const QByteArray &prova, const QString &erroDaProva) {
            if (prova.isEmpty()) {
                aoTerminar(false, erroDaProva.isEmpty() ? QStringLiteral("Não foi possível preparar a recuperação.") : erroDaProva);
                return;
            }
            // Only the proof derived for this attempt goes in the body; the password or recovery
            // key itself is not put there.
            QJsonObject corpo{{QStringLiteral("id_sistema"), id},
                              {QStringLiteral("tipo"), eSenha ? QStringLiteral("senha") : QStringLiteral("chave")},
                              {QStringLiteral("comprovante"), QString::fromLatin1(prova.toBase64())},
                              {QStringLiteral("nome"), nome.left(60)}};
            // The field is sent only when taking over was requested, so an ordinary entry carries
            // no such field at all.
            if (assumir)
                corpo.insert(QStringLiteral("assumir"), true);
            ApiHttp::requisitarSemToken(
                rede(), "POST", QStringLiteral("/v1/sync/entrar"), json(corpo), soJson(),
                [this, id, nome, eSenha, segredo, aoTerminar](int status, const QByteArray &, const QJsonObject &resposta,
                                                              const QString &erroDeRede) {
                    if (status != 200) {
                        const QString erro = resposta.value(QStringLiteral("erro")).toString();
                        if (erro == QLatin1String("recuperacao_recusada"))
                            aoTerminar(false, eSenha ? QStringLiteral("A senha de backup não confere com esse ID Sistema.")
                                                     : QStringLiteral("A chave de recuperação não confere com esse ID Sistema."));
                        else if (erro == QLatin1String("muitas_tentativas"))
                            aoTerminar(false, QStringLiteral("Tentativas demais. Espere alguns minutos e tente de novo."));
                        else if (erro == QLatin1String("rede_nao_ligada"))
                            aoTerminar(false, QStringLiteral("Essa imobiliária ainda não ligou a rede. No computador principal, vá "
                                                             "em Configurações → Usuários e rede e clique em Ligar a rede."));
                        else
                            aoTerminar(false, textoDoErro(status, resposta, erroDeRede));
                        return;
                    }
                    const QString token = resposta.value(QStringLiteral("token")).toString().trimmed();
                    // Sem token o chaveiro seria pedido com o token guardado aqui, de outra conta talvez
                    if (token.isEmpty()) {
                        aoTerminar(false, QStringLiteral("O servidor respondeu sem o token ou com um número de computador inválido."));
                        return;
                    }
                    // A missing version is read as 0 for opening the key. gravarEntrada looks at
                    // the field again and, when it is missing, leaves the stored version
                    // untouched.
                    const int versao = resposta.value(QStringLiteral("chaveiro_versao")).toInt(0);
                    // The token just received is passed explicitly because it is not in
                    // meu_cadastro yet; gravarEntrada puts it there only once the key has been
                    // opened.
                    BackupNuvem::chaveDaVersao(
                        rede(), token, id, versao, eSenha, segredo,
                        [this, id, nome, resposta, aoTerminar](const QByteArray &chaveDados, const QString &erroDaChave) {
                            if (chaveDados.isEmpty()) {
                                aoTerminar(false, QStringLiteral("Não consegui abrir a chave dos dados: ") + erroDaChave);
                                return;
                            }
                            // The whole answer goes along because gravarEntrada reads the token,
                            // number, role, name and version from it, and checks the token, the
                            // number and the 32 bytes of the key again.
                            gravarEntrada(id, nome, chaveDados, resposta, aoTerminar);
                        },
                        true);
                });
        });
}

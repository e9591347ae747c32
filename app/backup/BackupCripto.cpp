/*
 * Derives keys from a password or a recovery key, seals short secrets as JSON, and turns a
 * database file into an encrypted backup and back. A password becomes a 32-byte master key in
 * derivarMestre; subchave then draws separate keys from it, or from the recovery key, for wrapping
 * and for proof. cifrarArquivo compresses first and encrypts second, in a single pass, and
 * decifrarArquivo undoes both in the opposite order. Both write through QSaveFile, so the
 * destination is replaced only at the commit. Failures come back as an empty value, or as false
 * with a text in *erro.
 */
#include "backup/BackupCripto.h"

#include "banco/PastaSegura.h"
#include "comuns/Compactado.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <sodium.h>
#include <zlib.h>

namespace BackupCripto {

// Mudar qualquer um destes bytes torna ilegíveis as provas e os chaveiros já guardados no servidor
const char kContextoSenha[8] = {'t', 'r', 'v', 'S', 'e', 'n', 'h', 'a'};
// A context of its own keeps the two families apart: the same 32 bytes used as master key and as
// recovery key would still give unrelated subkeys. The array is exactly 8 bytes, with no
// terminating zero.
const char kContextoChave[8] = {'t', 'r', 'v', 'C', 'h', 'a', 'v', 'e'};

namespace {

// Na pasta de dados o arquivo cifrado ou decifrado (os dados de todos) nunca sai por um atalho plantado lá:
// o QSaveFile gravaria onde o atalho aponta. O atalho no lugar do nome sai antes; uma pasta que é atalho
// recusa a gravação
bool destinoSeguro(const QString &destino)
{
    // Destinations outside the data folder are accepted without looking at links.
    if (!PastaSegura::dentro(destino))
        return true;
    if (PastaSegura::passaPorAtalho(QFileInfo(destino).absolutePath()))
        return false;
    if (PastaSegura::ehAtalho(destino))
        QFile::remove(destino);
    return true;
}

// E fica só do dono (o QSaveFile cria o arquivo novo como a umask deixa)
void protegerDestino(const QString &destino)
{
    if (PastaSegura::dentro(destino))
        PastaSegura::proteger(destino);
}

// The array has 9 bytes because of the terminating zero; kTamMagica leaves that one out of the
// file.
constexpr char kMagica[] = "KRUVBK01";
constexpr int kTamMagica = 8;
constexpr int kTamCabecalho = crypto_secretstream_xchacha20poly1305_HEADERBYTES; // 24
// Part of the file format: block sizes are not stored, so the reader depends on this same number
// to find where each block ends. Changing it makes existing backups unreadable.
constexpr int kTamPedaco = 65536;
constexpr int kTamPedacoCifrado = kTamPedaco + int(crypto_secretstream_xchacha20poly1305_ABYTES); // 65553
constexpr int kTamChave = 32;

// O alfabeto de Crockford: sem I, L, O nem U
constexpr char kAlfabeto[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// 32 bytes are 256 bits; 51 characters of 5 bits cover 255, so a 52nd is needed for the last bit.
constexpr int kCaracteresDaChave = 52;

// sodium_init returns 1 when the library is already initialised, so calling this before each use
// is fine; only -1 is a failure.
bool iniciarSodium() { return sodium_init() >= 0; }

// The result is always false, so that a caller can set the message and leave in one statement.
bool falhar(QString *erro, const char *texto)
{
    if (erro)
        *erro = QString::fromUtf8(texto);
    return false;
}

// JSON numbers are doubles, and converting one outside the range of quint64 is undefined, hence
// the clamping. Missing, non-numeric, negative and fractional values below 1 all end as 0, which
// deJson refuses.
quint64 comoU64(const QJsonValue &v)
{
    const double d = v.toDouble(0);
    if (!std::isfinite(d) || d <= 0)
        return 0;
    // As a double this constant rounds up to 2^64, the first value that no longer fits, so the
    // comparison has to include equality.
    if (d >= 18446744073709551615.0)
        return std::numeric_limits<quint64>::max();
    return quint64(d);
}

} // namespace

// --- Parâmetros do Argon2id ---

Parametros Parametros::novos()
{
    Parametros p;
    p.versao = 1;
    p.opslimit = crypto_pwhash_argon2id_OPSLIMIT_MODERATE; // 3
    p.memlimit = crypto_pwhash_argon2id_MEMLIMIT_MODERATE; // 268435456
    // If no random bytes can be had the salt stays empty, and derivarMestre then refuses these
    // parameters because of its size.
    p.sal = aleatorio(crypto_pwhash_SALTBYTES);
    return p;
}

QJsonObject Parametros::paraJson() const
{
    // A double holds whole numbers exactly up to 2^53, far above the 268435456 written here by
    // novos.
    return QJsonObject{{QStringLiteral("versao"), versao},
                       {QStringLiteral("alg"), QStringLiteral("argon2id13")},
                       {QStringLiteral("opslimit"), double(opslimit)},
                       {QStringLiteral("memlimit"), double(memlimit)},
                       {QStringLiteral("sal"), QString::fromLatin1(sal.toBase64())}};
}

// The upper bounds are the very values that novos uses, so raising the costs there without raising
// them here would make the program refuse its own parameters.
bool Parametros::custosAceitaveis() const
{
    // Acima do que o próprio programa grava, uma derivação levaria horas ou tomaria a memória toda
    return opslimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN && opslimit <= crypto_pwhash_argon2id_OPSLIMIT_MODERATE
           && memlimit >= crypto_pwhash_argon2id_MEMLIMIT_MIN && memlimit <= crypto_pwhash_argon2id_MEMLIMIT_MODERATE;
}

Parametros Parametros::deJson(const QJsonObject &json, bool *aceitavel, bool *foraDosLimites)
{
    Parametros p;
    p.versao = json.value(QStringLiteral("versao")).toInt(0);
    p.opslimit = comoU64(json.value(QStringLiteral("opslimit")));
    p.memlimit = comoU64(json.value(QStringLiteral("memlimit")));
    p.sal = QByteArray::fromBase64(json.value(QStringLiteral("sal")).toString().toLatin1());
    // Zero costs count as bad form, not as costs out of bounds, because comoU64 gives 0 for a
    // missing or unusable number.
    const bool forma = json.value(QStringLiteral("alg")).toString() == QLatin1String("argon2id13") && p.versao == 1
                       && p.opslimit != 0 && p.memlimit != 0 && p.sal.size() == int(crypto_pwhash_SALTBYTES);
    const bool custos = p.custosAceitaveis();
    if (aceitavel)
        *aceitavel = forma && custos;
    // With all else in order, an opslimit of 4 gives aceitavel false and foraDosLimites true; a
    // missing opslimit leaves both false.
    if (foraDosLimites)
        *foraDosLimites = forma && !custos;
    return p;
}

// --- Chaves ---

QByteArray aleatorio(int bytes)
{
    if (bytes <= 0 || !iniciarSodium())
        return {};
    QByteArray saida(bytes, Qt::Uninitialized);
    randombytes_buf(saida.data(), size_t(bytes));
    return saida;
}

QByteArray derivarMestre(const QString &senha, const Parametros &parametros)
{
    // The costs are tested again because the fields are public and deJson returns what it read
    // even when it is not acceptable.
    if (!iniciarSodium() || parametros.sal.size() != int(crypto_pwhash_SALTBYTES) || !parametros.custosAceitaveis())
        return {};
    // The UTF-8 bytes go in without trimming or normalising, so a space at the end or another
    // Unicode form of the same accent gives another key.
    const QByteArray bytes = senha.toUtf8();
    QByteArray mestre(kTamChave, Qt::Uninitialized);
    // The call takes up memlimit bytes while it runs, 256 MiB with the parameters of novos, and
    // fails when that memory cannot be had.
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(mestre.data()), size_t(mestre.size()), bytes.constData(),
                      quint64(bytes.size()), reinterpret_cast<const unsigned char *>(parametros.sal.constData()),
                      parametros.opslimit, size_t(parametros.memlimit), crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        sodium_memzero(mestre.data(), size_t(mestre.size()));
        return {};
    }
    return mestre;
}

// The same key, number and context always give the same subkey, and one subkey reveals neither the
// key it came from nor its siblings. That is why the proof can go to the server without exposing
// the wrapping key.
QByteArray subchave(const QByteArray &chave, quint64 numero, const char contexto[8])
{
    // libsodium receives only a pointer and reads 32 bytes from it, so a shorter key has to be
    // stopped here.
    if (chave.size() != int(crypto_kdf_KEYBYTES) || !iniciarSodium())
        return {};
    QByteArray saida(kTamChave, Qt::Uninitialized);
    if (crypto_kdf_derive_from_key(reinterpret_cast<unsigned char *>(saida.data()), size_t(saida.size()), numero,
                                   contexto, reinterpret_cast<const unsigned char *>(chave.constData()))
        != 0)
        return {};
    return saida;
}

// An empty master key, the sign that derivarMestre failed, passes through these functions as an
// empty result.
QByteArray embrulhoDaSenha(const QByteArray &mestre) { return subchave(mestre, kSubchaveEmbrulho, kContextoSenha); }
QByteArray comprovanteDaSenha(const QByteArray &mestre) { return subchave(mestre, kSubchaveComprovante, kContextoSenha); }
QByteArray embrulhoDaChave(const QByteArray &chave) { return subchave(chave, kSubchaveEmbrulho, kContextoChave); }
QByteArray comprovanteDaChave(const QByteArray &chave) { return subchave(chave, kSubchaveComprovante, kContextoChave); }

// --- Chave de recuperação em texto ---

QString chaveRecuperacaoParaTexto(const QByteArray &chave)
{
    if (chave.isEmpty())
        return {};
    QString caracteres;
    quint32 acumulado = 0;
    int bits = 0;
    for (char c : chave) {
        // The cast to quint8 matters: where char is signed, a byte such as 0x80 would be widened
        // with ones and overwrite the bits still waiting. Bits already used simply move up and
        // fall off the top; at most 12 are pending at a time.
        acumulado = (acumulado << 8) | quint8(c);
        bits += 8;
        // A first byte of 0xFF gives the value 31, "Z", and leaves 3 bits for the next round.
        while (bits >= 5) {
            bits -= 5;
            caracteres += QLatin1Char(kAlfabeto[(acumulado >> bits) & 0x1f]);
        }
    }
    // For a 32-byte key one bit is left over; it moves to the top of the group of five, so the
    // last character is "0" or "G".
    if (bits > 0)
        caracteres += QLatin1Char(kAlfabeto[(acumulado << (5 - bits)) & 0x1f]);

    QString texto;
    // 52 characters make 13 groups and 12 dashes, 64 characters in all.
    for (int i = 0; i < caracteres.size(); i += 4) {
        if (i > 0)
            texto += QLatin1Char('-');
        texto += caracteres.mid(i, 4);
    }
    return texto;
}

QByteArray chaveRecuperacaoDeTexto(const QString &texto)
{
    QByteArray valores;
    for (QChar c : texto.toUpper()) {
        if (c == QLatin1Char('I') || c == QLatin1Char('L'))
            c = QLatin1Char('1');
        else if (c == QLatin1Char('O'))
            c = QLatin1Char('0');
        // Dropped before the narrowing to char, which would otherwise turn U+0141 into 0x41, an
        // "A" that nobody typed.
        if (c.unicode() > 0x7f)
            continue;
        // strchr also finds the terminating zero of the alphabet, so a null character would be
        // taken for the value 32 if it were not excluded.
        const char *achado = c.unicode() ? std::strchr(kAlfabeto, char(c.unicode())) : nullptr;
        // Anything outside the alphabet is skipped rather than refused, which is how dashes and
        // spaces disappear; the count below decides whether the text is a key.
        if (achado)
            valores += char(achado - kAlfabeto);
    }
    if (valores.size() != kCaracteresDaChave)
        return {};

    QByteArray chave;
    quint32 acumulado = 0;
    int bits = 0;
    for (char v : valores) {
        acumulado = (acumulado << 5) | quint8(v);
        bits += 5;
        // One test is enough: at most 7 bits are waiting when 5 arrive, so a round never completes
        // two bytes. The 52 characters bring 260 bits, and the last 4, the filling added when
        // writing, are left unused.
        if (bits >= 8) {
            bits -= 8;
            chave += char((acumulado >> bits) & 0xff);
        }
    }
    if (chave.size() != kTamChave)
        return {};
    return chave;
}

// --- Registro trancado ---

QJsonObject trancar(const QByteArray &segredo, const QByteArray &chave)
{
    if (chave.size() != int(crypto_secretbox_KEYBYTES) || !iniciarSodium())
        return {};
    // A nonce must not repeat under the same key, so each call draws a new one and sealing the
    // same secret twice gives different records. It is not secret and travels beside the cipher.
    const QByteArray nonce = aleatorio(crypto_secretbox_NONCEBYTES);
    // The authentication code adds 16 bytes: a 32-byte secret becomes 48.
    QByteArray cifra(segredo.size() + int(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(cifra.data()),
                          reinterpret_cast<const unsigned char *>(segredo.constData()), quint64(segredo.size()),
                          reinterpret_cast<const unsigned char *>(nonce.constData()),
                          reinterpret_cast<const unsigned char *>(chave.constData()));
    return QJsonObject{{QStringLiteral("nonce"), QString::fromLatin1(nonce.toBase64())},
                       {QStringLiteral("cifra"), QString::fromLatin1(cifra.toBase64())}};
}

QByteArray destrancar(const QJsonObject &registro, const QByteArray &chave)
{
    const QByteArray nonce = QByteArray::fromBase64(registro.value(QStringLiteral("nonce")).toString().toLatin1());
    const QByteArray cifra = QByteArray::fromBase64(registro.value(QStringLiteral("cifra")).toString().toLatin1());
    // A cipher of 16 bytes or less has no room for a secret and is refused, which also keeps the
    // subtraction below above zero.
    if (nonce.size() != int(crypto_secretbox_NONCEBYTES) || cifra.size() <= int(crypto_secretbox_MACBYTES)
        || chave.size() != int(crypto_secretbox_KEYBYTES) || !iniciarSodium())
        return {};
    QByteArray segredo(cifra.size() - int(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // The authentication code is checked before anything is decrypted, so a wrong key and an
    // altered record end the same way.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(segredo.data()),
                                   reinterpret_cast<const unsigned char *>(cifra.constData()), quint64(cifra.size()),
                                   reinterpret_cast<const unsigned char *>(nonce.constData()),
                                   reinterpret_cast<const unsigned char *>(chave.constData()))
        != 0)
        return {};
    return segredo;
}

// --- O arquivo cifrado do backup ---
//
//   0   8 bytes   "KRUVBK01"
//   8   24 bytes  cabeçalho do secretstream XChaCha20-Poly1305 sob a chave dos dados
//   32  ...       pedaços cifrados (65.536 + 17 bytes; o último, menor, com a marca FINAL)
//
// O texto claro da corrente é o banco em qCompress nível 9 (4 bytes do tamanho e o zlib).

bool cifrarArquivo(const QString &origem, const QString &destino, const QByteArray &chave, QString *erro)
{
    // An empty Andamento is tested before use, so this form runs to the end without reporting
    // progress.
    return cifrarArquivo(origem, destino, chave, erro, Andamento());
}

bool cifrarArquivo(const QString &origem, const QString &destino, const QByteArray &chave, QString *erro,
                   const Andamento &andamento)
{
    if (!iniciarSodium() || chave.size() != kTamChave)
        return falhar(erro, "Chave de backup inválida.");

    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return falhar(erro, "Não foi possível ler o banco para o backup.");
    // O tamanho vai à frente do zlib em 4 bytes, como no qCompress
    const qint64 total = entrada.size();
    // The largest size that fits the 4-byte prefix is 4294967295 bytes.
    if (total < 0 || total > qint64(std::numeric_limits<quint32>::max()))
        return falhar(erro, "Não foi possível ler o banco para o backup.");

    // O destino só aparece inteiro: um arquivo pela metade (disco cheio, cifra interrompida) nunca fica no lugar
    if (!destinoSeguro(destino))
        return falhar(erro, "Não foi possível criar o arquivo do backup.");
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly))
        return falhar(erro, "Não foi possível criar o arquivo do backup.");

    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        return falhar(erro, "Não foi possível compactar o banco para o backup.");

    crypto_secretstream_xchacha20poly1305_state estado;
    unsigned char cabecalho[kTamCabecalho];
    // This call fills in the header with fresh random bytes. The reader needs them to start the
    // stream, so they go to the file before any block.
    crypto_secretstream_xchacha20poly1305_init_push(&estado, cabecalho,
                                                    reinterpret_cast<const unsigned char *>(chave.constData()));
    bool gravou = saida.write(kMagica, kTamMagica) == kTamMagica
                  && saida.write(reinterpret_cast<const char *>(cabecalho), kTamCabecalho) == kTamCabecalho;

    // O claro que sai da compactação, ainda não cifrado; cada pedaço de 64 KiB vai assim que há outro byte
    // depois dele, para que o último (de 1 a 64 KiB) leve a marca FINAL
    QByteArray claro;
    // Marks how much of claro is already encrypted; moving this mark is cheaper than shifting the
    // buffer after each block.
    qsizetype inicio = 0;
    unsigned char tamanho[4];
    // Big-endian, as qUncompress expects. The size goes inside the encrypted stream, so it cannot
    // be altered unnoticed.
    qToBigEndian<quint32>(quint32(total), tamanho);
    claro.append(reinterpret_cast<const char *>(tamanho), 4);
    QByteArray pedaco(kTamPedacoCifrado, Qt::Uninitialized);
    // Each push advances the cipher state, so blocks have to be written exactly in the order they
    // are pushed. The output is n + 17 bytes.
    auto empurrar = [&](qsizetype n, bool ultimo) {
        unsigned long long tam = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &estado, reinterpret_cast<unsigned char *>(pedaco.data()), &tam,
            reinterpret_cast<const unsigned char *>(claro.constData() + inicio), quint64(n), nullptr, 0,
            ultimo ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        gravou = gravou && saida.write(pedaco.constData(), qint64(tam)) == qint64(tam);
        inicio += n;
    };
    auto despejarCheios = [&]() {
        // The comparison is strict so that a full block with nothing after it stays behind: with
        // 131072 bytes pending, one block leaves and the other 65536 wait, perhaps to become the
        // FINAL one.
        while (gravou && claro.size() - inicio > kTamPedaco)
            empurrar(kTamPedaco, false);
        // The used part is discarded only after 1 MiB, that is 16 blocks.
        if (inicio >= (1 << 20)) {
            claro.remove(0, inicio);
            inicio = 0;
        }
    };

    QByteArray lido(1 << 20, Qt::Uninitialized);
    QByteArray compactado(1 << 18, Qt::Uninitialized);
    qint64 lidos = 0;
    bool leu = true;
    bool interrompido = false;
    bool terminou = false;
    // Failures inside the loop set flags and leave it instead of returning, so that deflateEnd and
    // the wiping below are always reached.
    while (gravou && leu && !terminou) {
        // Asked before each read of up to 1 MiB. An empty source reports 1.0, which avoids
        // dividing by zero.
        if (andamento && !andamento(total > 0 ? double(lidos) / double(total) : 1.0)) {
            interrompido = true;
            break;
        }
        const qint64 n = entrada.read(lido.data(), lido.size());
        // A source that grew past the size already written in the prefix stops here; one that
        // shrank is caught after the loop, when lidos is compared with total.
        if (n < 0 || lidos + n > total) {
            leu = false;
            break;
        }
        lidos += n;
        // A read of zero bytes means the end of the source, and Z_FINISH then makes deflate hand
        // over what it still holds.
        const int descarga = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(lido.data());
        z.avail_in = uInt(n);
        int r = Z_OK;
        // A completely filled output buffer may mean that more is waiting, so the loop goes on
        // until some room is left over. Z_BUF_ERROR may then appear when nothing was in fact
        // waiting; it is harmless, so only Z_STREAM_ERROR stops the work.
        do {
            z.next_out = reinterpret_cast<Bytef *>(compactado.data());
            z.avail_out = uInt(compactado.size());
            r = deflate(&z, descarga);
            if (r == Z_STREAM_ERROR) {
                leu = false;
                break;
            }
            claro.append(compactado.constData(), compactado.size() - qsizetype(z.avail_out));
            despejarCheios();
        } while (z.avail_out == 0 && gravou);
        terminou = descarga == Z_FINISH && r == Z_STREAM_END;
    }
    deflateEnd(&z);
    // Um arquivo que mudou de tamanho durante a leitura não sai com o tamanho errado à frente
    leu = leu && (interrompido || !terminou || lidos == total);
    if (gravou && leu && terminou) {
        despejarCheios();
        // The last block is never empty: claro starts with the 4 bytes of the size, and
        // despejarCheios always leaves at least one byte behind.
        empurrar(claro.size() - inicio, true);
    }
    sodium_memzero(&estado, sizeof estado);
    sodium_memzero(claro.data(), claro.size());

    // Tested first because an interruption also leaves terminou false and would otherwise be
    // reported as a reading failure.
    if (interrompido) {
        saida.cancelWriting();
        return falhar(erro, "O backup foi interrompido.");
    }
    if (!leu || !terminou) {
        saida.cancelWriting();
        return falhar(erro, "Não foi possível ler o banco para o backup.");
    }
    if (!gravou || !saida.flush() || !saida.commit()) {
        saida.cancelWriting();
        return falhar(erro, "Não foi possível criar o arquivo do backup.");
    }
    // Only after the commit is there a new file under this name to protect.
    protegerDestino(destino);
    return true;
}

bool decifrarArquivo(const QString &origem, const QString &destino, const QByteArray &chave, QString *erro)
{
    if (!iniciarSodium() || chave.size() != kTamChave)
        return falhar(erro, "Chave de backup inválida.");

    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return falhar(erro, "Não foi possível ler o arquivo do backup.");
    const QByteArray inicio = entrada.read(kTamMagica + kTamCabecalho);
    if (entrada.error() != QFileDevice::NoError)
        return falhar(erro, "Não foi possível ler o arquivo do backup.");
    // The size is compared first, so that the header read below really has its 24 bytes.
    if (inicio.size() < kTamMagica + kTamCabecalho || !inicio.startsWith(QByteArray::fromRawData(kMagica, kTamMagica)))
        return falhar(erro, "O arquivo não é um backup do tarvelo.");

    crypto_secretstream_xchacha20poly1305_state estado;
    // The header carries no authentication code, so a wrong key is not noticed here but at the
    // first block.
    if (crypto_secretstream_xchacha20poly1305_init_pull(
            &estado, reinterpret_cast<const unsigned char *>(inicio.constData() + kTamMagica),
            reinterpret_cast<const unsigned char *>(chave.constData()))
        != 0)
        return falhar(erro, "Cabeçalho do backup inválido.");

    // O banco sai aos pedaços direto para o destino (que só troca de nome no fim, inteiro): o tamanho
    // que o texto compactado declara não é de confiança, nada é reservado por ele, e sai no máximo
    // o que ele declarou (o formato guarda até 4 GiB), com lugar para isso no disco
    if (!destinoSeguro(destino))
        return falhar(erro, "Não foi possível gravar o banco restaurado.");
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly))
        return falhar(erro, "Não foi possível gravar o banco restaurado.");
    // Receives the decompressed bytes as they come out; returning false tells the stream that the
    // write failed.
    Compactado::Fluxo fluxo(std::numeric_limits<quint32>::max(), [&saida](const char *dados, qint64 tamanho) {
        return saida.write(dados, tamanho) == tamanho;
    });
    // Way out for failures while the cipher state is still alive: it wipes the state and discards
    // the temporary file, leaving the old destination untouched.
    auto desistir = [&](const char *texto) {
        sodium_memzero(&estado, sizeof estado);
        saida.cancelWriting();
        return falhar(erro, texto);
    };

    QByteArray cifrado(kTamPedacoCifrado, Qt::Uninitialized);
    QByteArray pedaco(kTamPedaco, Qt::Uninitialized);
    bool fechou = false;
    bool compactadoRuim = false;
    bool espacoConferido = false;
    while (!entrada.atEnd()) {
        // Takes whole blocks of 65553 bytes, with only the last one shorter; a single missing byte
        // in the middle would shift all that follows and fail the check.
        const qint64 n = entrada.read(cifrado.data(), kTamPedacoCifrado);
        if (n <= 0)
            return desistir("Não foi possível ler o arquivo do backup.");
        unsigned long long tam = 0;
        unsigned char marca = 0;
        // Each block is authenticated together with its place in the stream, so swapped, repeated
        // or removed blocks fail too. Nothing reaches the decompressor before this check.
        if (crypto_secretstream_xchacha20poly1305_pull(&estado, reinterpret_cast<unsigned char *>(pedaco.data()), &tam,
                                                       &marca, reinterpret_cast<const unsigned char *>(cifrado.constData()),
                                                       quint64(n), nullptr, 0)
            != 0)
            return desistir("O backup está corrompido ou a chave não corresponde.");
        // Depois de uma falha da descompactação o resto ainda é conferido: um backup cortado diz
        // que está incompleto
        if (!compactadoRuim && !fluxo.dar(pedaco.constData(), qint64(tam))) {
            // Two causes for the same false: a failed write ends the work at once, while bad
            // compressed data is only noted.
            if (fluxo.receptorFalhou())
                return desistir("Não foi possível gravar o banco restaurado.");
            compactadoRuim = true;
        }
        // The declared size is negative until its bytes have arrived; the disk is then checked a
        // single time.
        if (!espacoConferido && fluxo.declarado() >= 0) {
            espacoConferido = true;
            const QStorageInfo disco(QFileInfo(destino).absolutePath());
            // A disk whose free space cannot be determined is let through; if it does fill up, the
            // failed write still stops the restore.
            if (disco.isValid() && disco.bytesAvailable() >= 0 && disco.bytesAvailable() < fluxo.declarado())
                return desistir("Não há espaço no disco para o banco restaurado.");
        }
        if (marca == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            fechou = true;
            break;
        }
    }
    // Data after the FINAL block, such as a second backup appended to the first, also makes the
    // file invalid.
    const bool sobrou = !entrada.atEnd();
    if (entrada.error() != QFileDevice::NoError)
        return desistir("Não foi possível ler o arquivo do backup.");
    // A file cut exactly between two blocks passes all the block checks; only the absent FINAL
    // mark gives it away.
    if (!fechou || sobrou)
        return desistir("O backup está incompleto.");
    // Um banco vazio também não é backup
    if (compactadoRuim || !fluxo.terminou() || fluxo.declarado() == 0)
        return desistir("Não foi possível descompactar o backup.");
    // From here on desistir is no longer used: the state is wiped and only the file remains to be
    // settled.
    sodium_memzero(&estado, sizeof estado);
    // O flush antes do commit: o commit sozinho não vê a escrita que parou ao esvaziar o buffer
    if (!saida.flush() || !saida.commit()) {
        saida.cancelWriting();
        return falhar(erro, "Não foi possível gravar o banco restaurado.");
    }
    protegerDestino(destino);
    return true;
}

QString sha256Arquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file in pieces up to its end, without loading it whole. A read that fails midway
    // gives an empty text, not the hash of a part.
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace BackupCripto

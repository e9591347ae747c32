/*
 * Inflates data made of a 4-byte length followed by a zlib stream, in pieces of any size. The
 * header is gathered first, across calls if needed, and checked against the limit before zlib
 * starts. Output then goes to the receiver in blocks of up to 64 KiB while a running total is held
 * to the declared length. Blocks are delivered before the end is known to be good, so the result
 * counts only once terminou() is true. abrir runs the same path over a whole buffer.
 */
#include "comuns/Compactado.h"

#include <zlib.h>

namespace Compactado {

struct Fluxo::Estado
{
    qint64 limite = 0;
    Receptor receptor;
    z_stream z{};
    bool iniciado = false;
    QByteArray cabecalho; // os 4 bytes do tamanho, enquanto chegam
    qint64 declarado = -1;
    qint64 saiu = 0;
    bool fim = false;
    bool falhou = false;
    bool falhaDoReceptor = false;
};

Fluxo::Fluxo(qint64 limite, Receptor receptor)
    : m(std::make_unique<Estado>())
{
    m->limite = limite;
    m->receptor = std::move(receptor);
}

Fluxo::~Fluxo()
{
    // inflateEnd may only run on a stream that inflateInit prepared.
    if (m->iniciado)
        inflateEnd(&m->z);
}

bool Fluxo::dar(const char *dados, qint64 tamanho)
{
    if (m->falhou)
        return false;
    auto falhar = [this]() {
        m->falhou = true;
        return false;
    };
    while (m->declarado < 0 && tamanho > 0) {
        m->cabecalho.append(*dados++);
        --tamanho;
        if (m->cabecalho.size() == 4) {
            const auto *p = reinterpret_cast<const uchar *>(m->cabecalho.constData());
            // Big-endian: bytes 00 01 00 02 give 65536 + 2 = 65538. Widening to qint64 before the
            // shift keeps lengths of 2 GiB or more positive.
            m->declarado = (qint64(p[0]) << 24) | (qint64(p[1]) << 16) | (qint64(p[2]) << 8) | qint64(p[3]);
            if (m->declarado > m->limite)
                return falhar();
            if (inflateInit(&m->z) != Z_OK)
                return falhar();
            m->iniciado = true;
        }
    }
    if (tamanho == 0)
        return true;
    // Nada pode vir depois do fim do zlib
    if (m->fim)
        return falhar();

    char pedaco[65536];
    m->z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados));
    m->z.avail_in = uInt(tamanho);
    // A full output block (avail_out at 0) can mean zlib still holds output, so the loop goes on
    // even with no input left.
    while (m->z.avail_in > 0 || m->z.avail_out == 0) {
        m->z.next_out = reinterpret_cast<Bytef *>(pedaco);
        m->z.avail_out = sizeof(pedaco);
        const int r = inflate(&m->z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            return falhar();
        const qint64 n = qint64(sizeof(pedaco) - m->z.avail_out);
        m->saiu += n;
        // Tested before the receiver is called, so it never gets more than the declared number of
        // bytes.
        if (m->saiu > m->declarado)
            return falhar();
        if (n > 0 && !m->receptor(pedaco, n)) {
            m->falhaDoReceptor = true;
            return falhar();
        }
        if (r == Z_STREAM_END) {
            m->fim = true;
            // Bytes depois do fim: não são deste formato
            if (m->z.avail_in > 0)
                return falhar();
            break;
        }
        // No progress was possible without more input; the zlib state stays in m for the next call
        // to dar.
        if (r == Z_BUF_ERROR && n == 0)
            break; // precisa de mais entrada
    }
    return true;
}

bool Fluxo::terminou() const
{
    if (m->falhou || m->declarado < 0)
        return false;
    // O qCompress de nada são só os 4 bytes zerados (ou eles e um zlib vazio)
    return (m->fim || m->declarado == 0) && m->saiu == m->declarado;
}

qint64 Fluxo::declarado() const { return m->declarado; }

bool Fluxo::receptorFalhou() const { return m->falhaDoReceptor; }

bool abrir(const QByteArray &compactado, qint64 limite, QByteArray *saida, bool *acimaDoLimite)
{
    saida->clear();
    if (acimaDoLimite)
        *acimaDoLimite = false;
    // Output is gathered apart, so saida stays empty if a late block fails.
    QByteArray resultado;
    Fluxo fluxo(limite, [&resultado](const char *dados, qint64 tamanho) {
        resultado.append(dados, qsizetype(tamanho));
        return true;
    });
    if (!fluxo.dar(compactado.constData(), compactado.size()) || !fluxo.terminou()) {
        if (acimaDoLimite)
            *acimaDoLimite = fluxo.declarado() > limite;
        return false;
    }
    *saida = resultado;
    return true;
}

} // namespace Compactado

#include "banco/BlocoDeTextos.h"

#include <algorithm>
#include <cstring>

int BlocoDeTextos::acrescentar(QByteArrayView utf8)
{
    const size_t n = size_t(utf8.size());
    uchar todos = 0;
    if (n > 0) {
        if (m_capacidade - m_usados < n)
            crescer(std::max(n + m_usados, 2 * m_capacidade));
        const char *origem = utf8.data();
        std::memcpy(m_bloco.get() + m_usados, origem, n);
        // Algum byte fora do ASCII? De oito em oito, e o resto um a um
        quint64 juntos = 0;
        size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            quint64 v;
            std::memcpy(&v, origem + k, 8);
            juntos |= v;
        }
        for (; k < n; ++k)
            todos |= uchar(origem[k]);
        if (juntos & 0x8080808080808080ull)
            todos |= 0x80;
        m_usados += n;
    }
    m_fim.push_back(quint64(m_usados) | (utf8.isNull() ? marcaNulo : 0) | (todos >= 0x80 ? marcaForaDoAscii : 0));
    return int(m_fim.size()) - 1;
}

void BlocoDeTextos::crescer(size_t bytes)
{
    bytes = std::max<size_t>(bytes, 256);
    auto novo = std::make_unique_for_overwrite<char[]>(bytes);
    if (m_usados > 0)
        std::memcpy(novo.get(), m_bloco.get(), m_usados);
    m_bloco = std::move(novo);
    m_capacidade = bytes;
}

void BlocoDeTextos::reservar(int textos, qsizetype bytes)
{
    m_fim.reserve(size_t(textos));
    if (size_t(bytes) > m_capacidade)
        crescer(size_t(bytes));
}

void BlocoDeTextos::devolverSobra()
{
    if (m_capacidade > 2 * m_usados + 4096)
        crescer(m_usados);
    if (m_fim.capacity() > 2 * m_fim.size() + 1024)
        m_fim.shrink_to_fit();
}

QByteArrayView BlocoDeTextos::bytes(int i) const
{
    if (nulo(i))
        return QByteArrayView();
    const size_t ini = inicio(i);
    return QByteArrayView(m_bloco ? m_bloco.get() + ini : "", qsizetype(fim(i) - ini));
}

QString BlocoDeTextos::texto(int i) const
{
    if (nulo(i))
        return QString();
    const QByteArrayView b = bytes(i);
    if (b.isEmpty())
        return QStringLiteral("");
    return QString::fromUtf8(b);
}

qsizetype BlocoDeTextos::tamanho(int i) const
{
    // UTF-8 válido: um QChar por caractere, dois para os de quatro bytes. O inválido fica com a conta
    // do próprio QString (cada byte ruim vira um caractere de troca)
    if (!(m_fim[size_t(i)] & marcaForaDoAscii))
        return qsizetype(fim(i) - inicio(i)); // só ASCII, o caso comum: um QChar por byte
    const QByteArrayView b = bytes(i);
    const auto *d = reinterpret_cast<const uchar *>(b.data());
    const qsizetype n = b.size();
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
        return texto(i).size(); // a marca de ordem no começo, que o QString tira
    qsizetype chars = 0;
    for (qsizetype k = 0; k < n;) {
        char32_t codigo = 0;
        const int passo = caractereUtf8(d, n, k, &codigo);
        if (passo == 0)
            return texto(i).size();
        chars += passo == 4 ? 2 : 1;
        k += passo;
    }
    return chars;
}

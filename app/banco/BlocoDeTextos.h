#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

// Os textos de uma leitura grande guardados juntos, como vieram do SQLite (UTF-8), num bloco só:
// uma alocação para todos em vez de um QString por célula. Cada um vira QString só quando pedido,
// e as listas só pedem as linhas que desenham.
class BlocoDeTextos
{
public:
    // Acrescenta o texto (bytes nulos, como os de LeituraDireta::bytes de um NULL, ficam como texto
    // nulo) e devolve a sua posição, a partir de 0
    int acrescentar(QByteArrayView utf8);
    int quantos() const { return int(m_fim.size()); }
    qsizetype bytesGuardados() const { return qsizetype(m_usados); }
    // Reserva de antemão (a leitura anterior dá a medida) e, no fim, devolve a sobra grande
    void reservar(int textos, qsizetype bytes);
    void devolverSobra();

    // Como LeituraDireta::texto: o nulo vira texto nulo, o vazio vira vazio
    QString texto(int i) const;
    QByteArrayView bytes(int i) const;
    bool nulo(int i) const { return m_fim[size_t(i)] & marcaNulo; }
    // Quantos QChar tem texto(i), contados sobre os bytes
    qsizetype tamanho(int i) const;

    // O caractere UTF-8 bem formado que começa em d[k] (de n bytes): devolve quantos bytes ele ocupa
    // (1 a 4) e o seu código em *codigo; 0 quando ali não começa um caractere bem formado
    static inline int caractereUtf8(const uchar *d, qsizetype n, qsizetype k, char32_t *codigo);

private:
    static constexpr quint64 marcaNulo = quint64(1) << 63;
    static constexpr quint64 marcaForaDoAscii = quint64(1) << 62; // algum byte de 0x80 em diante
    static constexpr quint64 marcas = marcaNulo | marcaForaDoAscii;
    size_t fim(int i) const { return size_t(m_fim[size_t(i)] & ~marcas); }
    size_t inicio(int i) const { return i == 0 ? 0 : fim(i - 1); }
    void crescer(size_t bytes);

    std::unique_ptr<char[]> m_bloco;
    size_t m_usados = 0;
    size_t m_capacidade = 0;
    std::vector<quint64> m_fim; // onde cada texto termina no bloco, com as marcas
};

inline int BlocoDeTextos::caractereUtf8(const uchar *d, qsizetype n, qsizetype k, char32_t *codigo)
{
    const uchar c = d[k];
    if (c < 0x80) {
        *codigo = c;
        return 1;
    }
    int seguintes = 0;
    uchar menor = 0x80;
    uchar maior = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        seguintes = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        seguintes = 2;
        menor = c == 0xE0 ? 0xA0 : 0x80;
        maior = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        seguintes = 3;
        menor = c == 0xF0 ? 0x90 : 0x80;
        maior = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (k + seguintes >= n || d[k + 1] < menor || d[k + 1] > maior)
        return 0;
    char32_t v = c & (0x7F >> (seguintes + 1));
    for (int s = 1; s <= seguintes; ++s) {
        if ((d[k + s] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (d[k + s] & 0x3F);
    }
    *codigo = v;
    return 1 + seguintes;
}

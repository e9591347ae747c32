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

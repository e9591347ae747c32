#pragma once

#include <QCollator>
#include <QStringView>

#include <utility>
#include <vector>

// A ordem do português das listas (QCollator pt_BR, sem caixa, números pelo valor: "Apto 9" antes de
// "Apto 10"), para ordenar milhares de textos de uma vez. A chave de um texto comum (letras latinas com
// ou sem acento, algarismos, espaço e a pontuação do teclado) é montada aqui, com os pesos tirados do
// próprio QCollator na primeira vez, sem passar pelo ICU a cada texto; uma leva com algum texto fora
// disso vai inteira pelas chaves do QCollator. A ordem é a mesma nos dois caminhos.
class Agrupador
{
public:
    Agrupador();

    // As chaves de uma leva de textos, na ordem em que vieram
    class Chaves
    {
    public:
        // <0, 0 ou >0, como QCollator::compare(texto a, texto b)
        int comparar(int a, int b) const;
        int tamanho() const { return int(m_trechos.size()); }
        // A leva precisou das chaves do QCollator (algum texto fora do caminho curto)
        bool peloCollator() const { return !m_doCollator.empty(); }

    private:
        friend class Agrupador;
        std::vector<quint8> m_bytes;
        std::vector<std::pair<int, int>> m_trechos; // início e tamanho de cada chave em m_bytes
        std::vector<QCollatorSortKey> m_doCollator;
    };

    // Refaz `chaves` com as dos textos dados (a memória da leva anterior é aproveitada)
    void montar(const std::vector<QStringView> &textos, Chaves *chaves) const;

    // Dois textos comparados nesta ordem (<0, 0 ou >0), para quem compara poucos de cada vez
    int comparar(QStringView a, QStringView b) const;

    // A posição de cada texto na ordem (a lista ordenada sem repetições: textos iguais nesta ordem têm a
    // mesma posição, de 0 em diante), para ordenar muitas linhas que repetem poucos textos
    std::vector<int> posicoes(const std::vector<QStringView> &textos) const;

    // Os índices 0..n-1 dos textos na ordem (estável: os iguais nesta ordem ficam como vieram)
    std::vector<int> ordem(const std::vector<QStringView> &textos) const;

    // A lista reordenada pelo texto que `texto` tira de cada elemento (estável)
    template <typename Lista, typename F>
    void ordenar(Lista &lista, F texto) const
    {
        std::vector<QStringView> textos;
        textos.reserve(size_t(lista.size()));
        for (const auto &e : lista)
            textos.push_back(texto(e));
        const std::vector<int> seq = ordem(textos);
        Lista ordenada;
        ordenada.reserve(lista.size());
        for (const int i : seq)
            ordenada.push_back(std::move(lista[i]));
        lista = std::move(ordenada);
    }

    // O agrupador de uso geral, montado uma vez (só lê: serve a qualquer tela)
    static const Agrupador &dasListas();

    // O caminho curto confere com o QCollator desta máquina (falso: tudo vai pelo QCollator)
    static bool caminhoCurto();

private:
    QCollator m_collator;
};

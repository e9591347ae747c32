#include "comuns/Agrupador.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstring>

// Como o ICU compara nesta configuração (força secundária, pontuação não ignorada, números pelo valor):
// primeiro a sequência dos pesos primários do texto inteiro (a letra sem acento e sem caixa, o sinal, o
// número), depois a dos acentos. Cada letra, sinal ou número do caminho curto tem um peso primário só;
// o número vale pelo valor (zeros à esquerda não contam) e fica depois de todos os sinais e antes das
// letras. A chave aqui é a mesma coisa em bytes: os primários, um separador, os acentos.

namespace {

constexpr quint8 kSeparador = 1;
constexpr int kMaxAlgarismos = 250;

struct Pesos
{
    bool ok = false;
    quint8 digito = 0;            // o peso primário de todo número
    quint8 primario[256] = {};    // por código até U+00FF; 0 = fora do caminho curto
    quint8 secundario[256] = {};  // o acento da letra (0 = sem acento)
};

bool algarismo(char16_t c) { return c >= u'0' && c <= u'9'; }

// A chave do caminho curto acrescentada a `saida`; falso (e nada acrescentado) quando o texto tem algo fora dele
bool chaveCurta(QStringView t, const Pesos &p, std::vector<quint8> &saida)
{
    const size_t inicio = saida.size();
    const qsizetype n = t.size();
    const char16_t *s = t.utf16();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = s[i];
        if (c > 0xFF || p.primario[c] == 0) {
            saida.resize(inicio);
            return false;
        }
        if (!algarismo(c)) {
            saida.push_back(p.primario[c]);
            ++i;
            continue;
        }
        qsizetype fim = i;
        while (fim < n && algarismo(s[fim]))
            ++fim;
        qsizetype sig = i;
        while (sig < fim - 1 && s[sig] == u'0')
            ++sig;
        if (fim - sig > kMaxAlgarismos) {
            saida.resize(inicio);
            return false;
        }
        // O número: o peso dos números, quantos algarismos contam e cada um deles
        saida.push_back(p.digito);
        saida.push_back(quint8(fim - sig));
        for (qsizetype k = sig; k < fim; ++k)
            saida.push_back(quint8(s[k] - u'0' + 2));
        i = fim;
    }
    saida.push_back(kSeparador);
    for (qsizetype i = 0; i < n; ++i)
        if (!algarismo(s[i]))
            saida.push_back(p.secundario[s[i]]);
    return true;
}

int compararCurtas(const quint8 *a, int na, const quint8 *b, int nb)
{
    if (const int r = std::memcmp(a, b, size_t(std::min(na, nb))); r != 0)
        return r;
    return na - nb;
}

int sinal(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

QCollator collatorDasListas()
{
    QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(true);
    return c;
}

// Os pesos tirados do QCollator: a ordem dos sinais, a das letras, a dos acentos de cada letra. Depois,
// pares de conferência da forma das chaves; qualquer diferença desliga o caminho curto.
Pesos tirarPesos()
{
    Pesos p;
    const QCollator c = collatorDasListas();
    auto cmp = [&c](const QString &a, const QString &b) { return c.compare(a, b); };
    auto um = [](char16_t ch) { return QString(QChar(ch)); };

    QList<char16_t> sinais;
    for (char16_t ch = 0x20; ch < 0x7F; ++ch)
        if (!QChar(ch).isLetterOrNumber())
            sinais << ch;
    std::sort(sinais.begin(), sinais.end(), [&](char16_t a, char16_t b) { return cmp(um(a), um(b)) < 0; });
    for (qsizetype i = 0; i + 1 < sinais.size(); ++i)
        if (cmp(um(sinais.at(i)), um(sinais.at(i + 1))) >= 0)
            return p;
    int peso = 2;
    for (const char16_t ch : std::as_const(sinais))
        p.primario[ch] = quint8(peso++);
    p.digito = quint8(peso++);
    if (cmp(um(sinais.last()), QStringLiteral("0")) >= 0 || cmp(QStringLiteral("9"), QStringLiteral("a")) >= 0)
        return p;
    for (char16_t ch = u'0'; ch <= u'9'; ++ch)
        p.primario[ch] = p.digito;
    for (int i = 0; i < 26; ++i) {
        const char16_t minuscula = char16_t(u'a' + i), maiuscula = char16_t(u'A' + i);
        if (cmp(um(minuscula), um(maiuscula)) != 0 || (i < 25 && cmp(um(minuscula), um(char16_t(minuscula + 1))) >= 0))
            return p;
        p.primario[minuscula] = p.primario[maiuscula] = quint8(peso + i);
    }

    // As letras acentuadas do Latin-1: a letra de base no primário, o acento no secundário, na ordem
    // que o QCollator dá entre as formas de cada letra
    for (int base = u'a'; base <= u'z'; ++base) {
        const QString b = um(char16_t(base));
        QList<char16_t> formas;
        for (char16_t ch = 0xC0; ch <= 0xFF; ++ch) {
            const QChar q(ch);
            const QString d = q.decomposition();
            if (q.decompositionTag() != QChar::Canonical || d.size() != 2 || d.at(0).toLower() != QChar(base))
                continue;
            const QString f = um(ch);
            // Mesmo primário da base (senão é outra letra nesta língua) e depois dela
            if (cmp(f + QLatin1Char('a'), b + QLatin1Char('b')) < 0 && cmp(b + QLatin1Char('a'), f + QLatin1Char('b')) < 0
                && cmp(b, f) < 0)
                formas << ch;
        }
        std::sort(formas.begin(), formas.end(), [&](char16_t x, char16_t y) { return cmp(um(x), um(y)) < 0; });
        int acento = 0;
        for (qsizetype i = 0; i < formas.size(); ++i) {
            if (i == 0 || cmp(um(formas.at(i - 1)), um(formas.at(i))) != 0)
                ++acento;
            p.primario[formas.at(i)] = p.primario[base];
            p.secundario[formas.at(i)] = quint8(acento);
        }
    }

    static const char16_t *const pares[][2] = {
        {u"a", u"b"},           {u"a b", u"ab"},          {u"ab", u"a-b"},        {u"a1", u"a01"},
        {u"a2", u"a10"},        {u"a10b", u"a9c"},        {u"x 2", u"x 10"},      {u"á", u"a"},
        {u"áb", u"ab"},         {u"ab", u"áa"},           {u"aá", u"áa"},         {u"ç", u"c"},
        {u"ça", u"cb"},         {u"Ção", u"cao"},         {u"1", u"a"},           {u"-", u"1"},
        {u" ", u"-"},           {u"Apto 10", u"apto 9"},  {u"", u"a"},            {u"a", u"a "},
        {u"0", u"00"},          {u"007", u"7"},           {u"a0b", u"ab"},        {u"São Paulo", u"Sao Paulo"},
        {u"Sao Paulo", u"São Pedro"}, {u"Édifício", u"Edificio"}, {u"ÁÉ", u"áé"}, {u"a1b2", u"a01b02"},
        {u"Rua 7/B", u"Rua 7-B"}, {u"ã", u"á"},           {u"Lote 2", u"lote 2 "}, {u"9", u"10"},
        {u"Zé", u"ze"},         {u"z", u"á"},             {u"ab1", u"ab 1"},      {u"10.5", u"10,5"}};
    p.ok = true;
    std::vector<quint8> ka, kb;
    for (const auto &par : pares) {
        const QString a = QString::fromUtf16(par[0]), b = QString::fromUtf16(par[1]);
        ka.clear();
        kb.clear();
        if (!chaveCurta(a, p, ka) || !chaveCurta(b, p, kb)
            || sinal(compararCurtas(ka.data(), int(ka.size()), kb.data(), int(kb.size()))) != sinal(cmp(a, b))) {
            p.ok = false;
            break;
        }
    }
    return p;
}

const Pesos &pesos()
{
    static const Pesos p = tirarPesos();
    return p;
}

} // namespace

Agrupador::Agrupador()
    : m_collator(collatorDasListas())
{
}

bool Agrupador::caminhoCurto() { return pesos().ok; }

void Agrupador::montar(const std::vector<QStringView> &textos, Chaves *chaves) const
{
    chaves->m_bytes.clear();
    chaves->m_trechos.clear();
    chaves->m_doCollator.clear();
    chaves->m_trechos.reserve(textos.size());
    const Pesos &p = pesos();
    if (p.ok) {
        bool todos = true;
        for (const QStringView t : textos) {
            const int inicio = int(chaves->m_bytes.size());
            if (!chaveCurta(t, p, chaves->m_bytes)) {
                todos = false;
                break;
            }
            chaves->m_trechos.emplace_back(inicio, int(chaves->m_bytes.size()) - inicio);
        }
        if (todos)
            return;
        chaves->m_bytes.clear();
        chaves->m_trechos.clear();
    }
    chaves->m_doCollator.reserve(textos.size());
    for (const QStringView t : textos) {
        chaves->m_doCollator.push_back(m_collator.sortKey(t.toString()));
        chaves->m_trechos.emplace_back(0, 0);
    }
}

int Agrupador::comparar(QStringView a, QStringView b) const
{
    const Pesos &p = pesos();
    if (p.ok) {
        thread_local std::vector<quint8> ka, kb;
        ka.clear();
        kb.clear();
        if (chaveCurta(a, p, ka) && chaveCurta(b, p, kb))
            return sinal(compararCurtas(ka.data(), int(ka.size()), kb.data(), int(kb.size())));
    }
    return sinal(m_collator.compare(a, b));
}

std::vector<int> Agrupador::posicoes(const std::vector<QStringView> &textos) const
{
    Chaves chaves;
    montar(textos, &chaves);
    std::vector<int> seq(textos.size());
    for (size_t i = 0; i < seq.size(); ++i)
        seq[i] = int(i);
    std::sort(seq.begin(), seq.end(), [&chaves](int a, int b) { return chaves.comparar(a, b) < 0; });
    std::vector<int> posicao(textos.size(), 0);
    int atual = 0;
    for (size_t k = 1; k < seq.size(); ++k) {
        if (chaves.comparar(seq[k - 1], seq[k]) != 0)
            ++atual;
        posicao[size_t(seq[k])] = atual;
    }
    return posicao;
}

std::vector<int> Agrupador::ordem(const std::vector<QStringView> &textos) const
{
    Chaves chaves;
    montar(textos, &chaves);
    std::vector<int> seq(textos.size());
    for (size_t i = 0; i < seq.size(); ++i)
        seq[i] = int(i);
    std::stable_sort(seq.begin(), seq.end(), [&chaves](int a, int b) { return chaves.comparar(a, b) < 0; });
    return seq;
}

const Agrupador &Agrupador::dasListas()
{
    static const Agrupador agrupador;
    return agrupador;
}

int Agrupador::Chaves::comparar(int a, int b) const
{
    if (!m_doCollator.empty())
        return m_doCollator[size_t(a)].compare(m_doCollator[size_t(b)]);
    const auto &[ia, na] = m_trechos[size_t(a)];
    const auto &[ib, nb] = m_trechos[size_t(b)];
    return compararCurtas(m_bytes.data() + ia, na, m_bytes.data() + ib, nb);
}

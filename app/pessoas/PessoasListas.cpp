// As listas de pessoas (a tela Pessoas, o painel da ficha e o escolhedor): a leitura, as chaves de
// ordem calculadas uma vez por linha e a ordem das telas.
#include "pessoas/Pessoas.h"
#include "comum/digitos/OndrelDigitos.h"

#include "banco/BlocoDeTextos.h"
#include "banco/LeituraDireta.h"
#include "pessoas/PapeisPessoa.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- a ordem alfabética do banco

// A primeira letra na expressão alfabética do banco: qualquer acento da tabela sai (maiúscula também).
// Todos são de dois bytes em UTF-8, 0xC3 e o segundo
char semAcentoPrimeira(uchar segundo)
{
    switch (segundo) {
    case 0xA1: case 0xA0: case 0xA2: case 0xA3: case 0x81: case 0x80: case 0x82: case 0x83: // áàâãÁÀÂÃ
        return 'a';
    case 0xA9: case 0xA8: case 0xAA: case 0x89: case 0x88: case 0x8A: // éèêÉÈÊ
        return 'e';
    case 0xAD: case 0x8D: // íÍ
        return 'i';
    case 0xB3: case 0xB2: case 0xB4: case 0xB5: case 0x93: case 0x92: case 0x94: case 0x95: // óòôõÓÒÔÕ
        return 'o';
    case 0xBA: case 0xBC: case 0x9A: case 0x9C: // úüÚÜ
        return 'u';
    case 0xA7: case 0x87: // çÇ
        return 'c';
    default:
        return 0;
    }
}

// O resto do nome: só estes minúsculos perdem o acento (áâãéêíóôõúç)
char semAcentoResto(uchar segundo)
{
    switch (segundo) {
    case 0xA1: case 0xA2: case 0xA3:
        return 'a';
    case 0xA9: case 0xAA:
        return 'e';
    case 0xAD:
        return 'i';
    case 0xB3: case 0xB4: case 0xB5:
        return 'o';
    case 0xBA:
        return 'u';
    case 0xA7:
        return 'c';
    default:
        return 0;
    }
}

// Quantos bytes tem o caractere UTF-8 que começa com b
int tamanhoUtf8(uchar b) { return b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1; }

// Um bloco de bytes que só cresce, escrito pelo ponteiro: sem a conta de push_back a cada byte nem o
// zerar de um resize (as chaves de dezenas de milhares de linhas passam por aqui a cada carga)
class Bytes
{
public:
    size_t size() const { return m_usados; }
    const char *data() const { return m_dados.get(); }
    char operator[](size_t i) const { return m_dados[i]; }
    void clear() { m_usados = 0; }
    // Espaço para até `maximo` bytes no fim; fechar() diz onde a escrita parou
    char *abrir(size_t maximo)
    {
        if (m_capacidade - m_usados < maximo) {
            const size_t nova = std::max({m_usados + maximo, 2 * m_capacidade, size_t(256)});
            auto dados = std::make_unique_for_overwrite<char[]>(nova);
            if (m_usados > 0)
                std::memcpy(dados.get(), m_dados.get(), m_usados);
            m_dados = std::move(dados);
            m_capacidade = nova;
        }
        return m_dados.get() + m_usados;
    }
    void fechar(const char *fim) { m_usados = size_t(fim - m_dados.get()); }
    void append(const char *bytes, size_t n)
    {
        char *o = abrir(n);
        if (n > 0)
            std::memcpy(o, bytes, n);
        m_usados += n;
    }

private:
    std::unique_ptr<char[]> m_dados;
    size_t m_usados = 0;
    size_t m_capacidade = 0;
};

// O máximo que a chave alfabética de um nome ocupa: o nome aparado, dois zeros e o nome
qsizetype maximoDaChaveAlfabetica(QByteArrayView nome) { return 2 * nome.size() + 2; }

// Escreve em `o` a chave de Pessoas::chaveAlfabetica e devolve quantos bytes escreveu
qsizetype escreverChaveAlfabetica(QByteArrayView nome, char *o)
{
    // A mesma conta de DbLocal::ordemAlfabetica, sobre os bytes UTF-8 como o SQLite os compara: TRIM
    // só tira espaços, LOWER só conhece as letras ASCII; a primeira letra perde qualquer acento da
    // tabela, o resto só os minúsculos; o nome guardado desempata
    const auto *d = reinterpret_cast<const uchar *>(nome.data());
    char *const comeco = o;
    qsizetype ini = 0;
    qsizetype fim = nome.size();
    while (ini < fim && d[ini] == ' ')
        ++ini;
    while (fim > ini && d[fim - 1] == ' ')
        --fim;
    // Um caractere: a letra ASCII minúscula, a com acento da tabela sem ele, o resto como está
    const auto caractere = [&](qsizetype &i, char (*semAcento)(uchar)) {
        const uchar c = d[i];
        if (c < 0x80) {
            *o++ = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++i;
            return;
        }
        const int n = int(std::min<qsizetype>(tamanhoUtf8(c), fim - i));
        if (const char base = n == 2 && c == 0xC3 ? semAcento(d[i + 1]) : 0) {
            *o++ = base;
        } else {
            for (int k = 0; k < n; ++k)
                *o++ = char(d[i + k]);
        }
        i += n;
    };
    qsizetype i = ini;
    if (i < fim)
        caractere(i, semAcentoPrimeira);
    *o++ = '\0';
    while (i < fim) {
        // Oito bytes ASCII de uma vez: as maiúsculas ganham 0x20, o resto fica
        if (fim - i >= 8) {
            quint64 v;
            std::memcpy(&v, d + i, 8);
            constexpr quint64 altos = 0x8080808080808080ull;
            constexpr quint64 uns = 0x0101010101010101ull;
            if ((v & altos) == 0) {
                const quint64 depoisDoA = v + (0x80 - 'A') * uns; // alto ligado a partir de 'A'
                const quint64 depoisDoZ = v + (0x7F - 'Z') * uns; // alto ligado depois de 'Z'
                v |= ((depoisDoA ^ depoisDoZ) & altos) >> 2;
                std::memcpy(o, &v, 8);
                o += 8;
                i += 8;
                continue;
            }
        }
        caractere(i, semAcentoResto);
    }
    *o++ = '\0';
    if (!nome.isEmpty())
        std::memcpy(o, nome.data(), size_t(nome.size()));
    o += nome.size();
    return o - comeco;
}

// A chave alfabética acrescentada ao fim do bloco
void acrescentarChaveAlfabetica(QByteArrayView nome, Bytes &bloco)
{
    char *o = bloco.abrir(size_t(maximoDaChaveAlfabetica(nome)));
    bloco.fechar(o + escreverChaveAlfabetica(nome, o));
}

// ---------------------------------------------------------------- a chave de colação

// O peso de cada acento comum na chave secundária (os outros vão pelo código)
uchar pesoDoAcento(char16_t marca)
{
    switch (marca) {
    case 0x0301: return 1;
    case 0x0300: return 2;
    case 0x0306: return 3;
    case 0x0302: return 4;
    case 0x030C: return 5;
    case 0x030A: return 6;
    case 0x0308: return 7;
    case 0x030B: return 8;
    case 0x0303: return 9;
    case 0x0307: return 10;
    case 0x0327: return 11;
    case 0x0328: return 12;
    case 0x0304: return 13;
    default: return 0;
    }
}

// Na chave primária cada coisa começa pela sua classe, na ordem do colador: o fim (1), brancos (2),
// pontuação (3 e a posição), outros símbolos (4 e o código), números (5, quantos dígitos e eles),
// letras ASCII (um byte só, de 0x20 em diante, na ordem do alfabeto) e as outras letras (0x3A e o
// código). Comparadas byte a byte, as chaves seguem essa ordem classe a classe.
char letraAscii(char minuscula) { return char(0x20 + (minuscula - 'a')); }
constexpr char marcaDeOutraLetra = '\x3A';

// A letra sem caixa na chave primária e as suas marcas na secundária
void letraNaChave(QChar base, QStringView marcas, std::string &primaria, std::string &secundaria)
{
    const QChar c = base.toCaseFolded();
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
        primaria += letraAscii(c.toLatin1());
    } else {
        primaria += marcaDeOutraLetra;
        primaria += char(c.unicode() >> 8);
        primaria += char(c.unicode() & 0xFF);
    }
    for (const QChar m : marcas) {
        secundaria += '\x02';
        const uchar r = pesoDoAcento(m.unicode());
        if (r) {
            secundaria += char(r);
        } else {
            secundaria += char(0x40 + (m.unicode() >> 8));
            secundaria += char(m.unicode() & 0xFF);
        }
    }
    secundaria += '\x01';
}

// A letra que não é ASCII: a letra com acento vira a letra e as suas marcas
void letraComAcento(QChar c, std::string &primaria, std::string &secundaria)
{
    const QString d = c.decomposition();
    if (!d.isEmpty() && c.decompositionTag() == QChar::Canonical && d.at(0).isLetter())
        letraNaChave(d.at(0), QStringView(d).mid(1), primaria, secundaria);
    else
        letraNaChave(c, QStringView(), primaria, secundaria);
}

// As letras latinas acentuadas (U+0080 a U+024F) já decompostas uma vez: nomes e cidades as repetem
// a cada linha, e decompor custa um QString por letra
constexpr char16_t fimDasProntas = 0x250;
struct LetraPronta
{
    bool letra = false;
    std::string primaria;
    std::string secundaria;
};
const std::array<LetraPronta, fimDasProntas - 0x80> &letrasProntas()
{
    static const auto tabela = [] {
        std::array<LetraPronta, fimDasProntas - 0x80> t;
        for (char16_t u = 0x80; u < fimDasProntas; ++u) {
            const QChar c(u);
            if (c.isSpace() || !c.isLetter())
                continue;
            LetraPronta &l = t[u - 0x80];
            l.letra = true;
            letraComAcento(c, l.primaria, l.secundaria);
        }
        return t;
    }();
    return tabela;
}

// A pontuação na ordem do colador (1 em diante; 0 = outro símbolo)
const std::array<uchar, 128> &posicaoNaPontuacao()
{
    static const auto tabela = [] {
        std::array<uchar, 128> t{};
        const char *pontuacao = "_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
        for (int i = 0; pontuacao[i]; ++i)
            t[uchar(pontuacao[i])] = uchar(i + 1);
        return t;
    }();
    return tabela;
}

// Acrescenta ao bloco a chave de Pessoas::chaveDeColacao do texto, dado em unidades UTF-16 (ou em
// bytes, quando todos são ASCII)
// Um bloco de trabalho que só cresce, escrito pelo ponteiro (sem a conta de push_back a cada byte)
char *espaco(std::unique_ptr<char[]> &bloco, size_t &capacidade, size_t preciso)
{
    if (capacidade < preciso || !bloco) {
        capacidade = std::max({preciso, 2 * capacidade, size_t(64)});
        bloco = std::make_unique_for_overwrite<char[]>(capacidade);
    }
    return bloco.get();
}

// O que uma unidade do texto pode ocupar, no máximo: três bytes na chave primária; na secundária, a
// letra e três por marca da sua decomposição (que não passa de dezoito unidades)
constexpr size_t maximoPrimario = 3;
constexpr size_t maximoSecundario = 1 + 3 * 18;

template <typename Unidade>
void acrescentarChaveDeColacao(const Unidade *texto, qsizetype n, Bytes &saida)
{
    // A ordem do português sem caixa (a de um colador pt-BR, força secundária, números como números):
    // primeiro brancos, pontuação e símbolos, depois os números pelo valor, depois as letras sem acento;
    // só no empate delas contam os acentos, letra a letra (sem acento antes).
    const auto &prontas = letrasProntas();
    const auto &pontuacao = posicaoNaPontuacao();
    // A primária vai direto para o fim da saída; a secundária, escrita ao lado, vem depois dela
    thread_local std::unique_ptr<char[]> blocoSecundario;
    thread_local size_t capacidadeSecundaria = 0;
    char *const primaria = saida.abrir((maximoPrimario + maximoSecundario) * size_t(n) + 2);
    char *const secundaria = espaco(blocoSecundario, capacidadeSecundaria, maximoSecundario * size_t(n));
    char *p = primaria;
    char *q = secundaria;
    const auto copiar = [](char *&destino, const std::string &bytes) {
        std::memcpy(destino, bytes.data(), bytes.size());
        destino += bytes.size();
    };
    const auto unidade = [texto](qsizetype i) { return char16_t(std::make_unsigned_t<Unidade>(texto[i])); };
    const auto digito = [&](qsizetype i) { return unidade(i) >= '0' && unidade(i) <= '9'; };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = unidade(i);
        // O caso comum primeiro: letra ASCII sem acento
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
            *p++ = letraAscii(char(u | 0x20));
            *q++ = '\x01';
            continue;
        }
        if (u == ' ') {
            *p++ = '\x02';
            continue;
        }
        if (u >= '0' && u <= '9') {
            qsizetype fim = i;
            while (fim < n && digito(fim))
                ++fim;
            qsizetype ini = i;
            while (ini < fim - 1 && unidade(ini) == '0')
                ++ini; // zeros à esquerda não contam
            *p++ = '\x05';
            *p++ = char(std::min<qsizetype>(fim - ini, 250));
            for (qsizetype k = ini; k < fim; ++k)
                *p++ = char(unidade(k));
            i = fim - 1;
            continue;
        }
        if (u < 0x80) {
            if (u >= 0x09 && u <= 0x0D) {
                *p++ = '\x02';
            } else if (const uchar posicao = pontuacao[u]) {
                *p++ = '\x03';
                *p++ = char(posicao);
            } else {
                *p++ = '\x04';
                *p++ = '\x00';
                *p++ = char(u);
            }
            continue;
        }
        if (u < fimDasProntas && prontas[u - 0x80].letra) {
            copiar(p, prontas[u - 0x80].primaria);
            copiar(q, prontas[u - 0x80].secundaria);
            continue;
        }
        const QChar c(u);
        if (c.isSpace()) {
            *p++ = '\x02';
        } else if (c.isLetter()) {
            std::string primariaDaLetra;
            std::string secundariaDaLetra;
            letraComAcento(c, primariaDaLetra, secundariaDaLetra);
            copiar(p, primariaDaLetra);
            copiar(q, secundariaDaLetra);
        } else if (c.category() == QChar::Mark_NonSpacing) {
            // Marca solta (texto já decomposto): vale para a letra anterior
            if (q > secundaria && q[-1] == '\x01') {
                q[-1] = '\x02';
                const uchar r = pesoDoAcento(u);
                *q++ = r ? char(r) : char(0x7F);
                *q++ = '\x01';
            }
        } else {
            *p++ = '\x04';
            *p++ = char(u >> 8);
            *p++ = char(u & 0xFF);
        }
    }
    *p++ = '\x01';
    *p++ = '\x00';
    if (q > secundaria)
        std::memcpy(p, secundaria, size_t(q - secundaria));
    saida.fechar(p + (q - secundaria));
}

void acrescentarChaveDeColacao(QStringView texto, Bytes &bloco)
{
    acrescentarChaveDeColacao(texto.utf16(), texto.size(), bloco);
}

bool soAscii(QByteArrayView b)
{
    uchar todos = 0;
    for (const char c : b)
        todos |= uchar(c);
    return todos < 0x80;
}

bool brancoAscii(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// O caractere que começa em d (UTF-8); o que não decodifica vira o caractere de troca
char32_t caractereUtf8(const uchar *d, qsizetype n)
{
    char32_t v = 0;
    return BlocoDeTextos::caractereUtf8(d, n, 0, &v) > 0 ? v : char32_t(0xFFFD);
}

// Se o texto começa ou termina num branco que não é ASCII (que o QString::trimmed também tira)
bool brancoUnicodeNaPonta(QByteArrayView b)
{
    if (b.isEmpty())
        return false;
    const auto *d = reinterpret_cast<const uchar *>(b.data());
    const qsizetype n = b.size();
    if (d[0] >= 0x80 && QChar::isSpace(caractereUtf8(d, n)))
        return true;
    if (d[n - 1] < 0x80)
        return false;
    qsizetype ini = n - 1;
    while (ini > 0 && n - ini < 4 && (d[ini] & 0xC0) == 0x80)
        --ini;
    return QChar::isSpace(caractereUtf8(d + ini, n - ini));
}

// O UTF-8 válido decodificado no bloco, como o QString::fromUtf8 o decodificaria; falso (bloco sem
// valor) no que não for só caracteres bem formados, que fica para o próprio QString
bool decodificarUtf8(QByteArrayView b, std::u16string &saida)
{
    const auto *d = reinterpret_cast<const uchar *>(b.data());
    const qsizetype n = b.size();
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
        return false; // a marca de ordem no começo
    saida.resize(size_t(n));
    size_t escritos = 0;
    for (qsizetype k = 0; k < n;) {
        char32_t v = 0;
        const int passo = BlocoDeTextos::caractereUtf8(d, n, k, &v);
        if (passo == 0 || QChar::isNonCharacter(v))
            return false;
        if (QChar::requiresSurrogates(v)) {
            saida[escritos++] = QChar::highSurrogate(v);
            saida[escritos++] = QChar::lowSurrogate(v);
        } else {
            saida[escritos++] = char16_t(v);
        }
        k += passo;
    }
    saida.resize(escritos);
    return true;
}

// A chave de colação do texto em UTF-8, aparado antes como o QString::trimmed apara quando pedido,
// acrescentada ao bloco. Devolve se o texto (aparado) é vazio; `aparou` diz se algo saiu.
bool acrescentarChaveDoUtf8(QByteArrayView b, bool aparar, Bytes &bloco, bool *aparou = nullptr)
{
    if (soAscii(b)) {
        qsizetype ini = 0;
        qsizetype fim = b.size();
        if (aparar) {
            while (ini < fim && brancoAscii(b[ini]))
                ++ini;
            while (fim > ini && brancoAscii(b[fim - 1]))
                --fim;
        }
        if (aparou)
            *aparou = fim - ini != b.size();
        acrescentarChaveDeColacao(b.data() + ini, fim - ini, bloco);
        return fim == ini;
    }
    // Com acentos: decodificado num bloco de trabalho, sem um QString por linha
    thread_local std::u16string unidades;
    if (decodificarUtf8(b, unidades)) {
        size_t ini = 0;
        size_t fim = unidades.size();
        if (aparar) {
            while (ini < fim && QChar::isSpace(unidades[ini]))
                ++ini;
            while (fim > ini && QChar::isSpace(unidades[fim - 1]))
                --fim;
        }
        if (aparou)
            *aparou = fim - ini != unidades.size();
        acrescentarChaveDeColacao(unidades.data() + ini, qsizetype(fim - ini), bloco);
        return fim == ini;
    }
    const QString inteiro = QString::fromUtf8(b);
    const QString k = aparar ? inteiro.trimmed() : inteiro;
    if (aparou)
        *aparou = k.size() != inteiro.size();
    acrescentarChaveDeColacao(QStringView(k), bloco);
    return k.isEmpty();
}

// ---------------------------------------------------------------- a ordem da tela

// Os dezesseis primeiros bytes de uma chave em dois inteiros (os que faltam como zero): comparados
// como números dão a ordem desses bytes, e a maior parte das comparações para neles
struct Prefixo
{
    quint64 alto = 0;
    quint64 baixo = 0;
};

// As chaves de uma linha na ordem da tela, guardadas num bloco só: a da coluna e a do nome, cada
// uma com o seu prefixo
struct ChaveDaTela
{
    Prefixo prefixoColuna;
    Prefixo prefixoNome;
    quint32 coluna = 0;
    quint32 fimColuna = 0;
    quint32 nome = 0;
    quint32 fimNome = 0;
    int linha = 0;
    bool vazia = false;
};

Prefixo prefixo(const Bytes &bloco, quint32 ini, quint32 fim)
{
    Prefixo p;
    if (fim - ini >= 16) {
        p.alto = qFromBigEndian<quint64>(bloco.data() + ini);
        p.baixo = qFromBigEndian<quint64>(bloco.data() + ini + 8);
        return p;
    }
    for (quint32 k = 0; k < 8; ++k)
        p.alto = (p.alto << 8) | (ini + k < fim ? uchar(bloco[ini + k]) : 0u);
    for (quint32 k = 8; k < 16; ++k)
        p.baixo = (p.baixo << 8) | (ini + k < fim ? uchar(bloco[ini + k]) : 0u);
    return p;
}

// Compara duas chaves do bloco byte a byte (sem sinal), como QByteArray::compare; -1, 0 ou 1
inline int compararNoBloco(const Bytes &bloco, const Prefixo &px, quint32 ix, quint32 fx, const Prefixo &py,
                           quint32 iy, quint32 fy)
{
    if (px.alto != py.alto)
        return px.alto < py.alto ? -1 : 1;
    if (px.baixo != py.baixo)
        return px.baixo < py.baixo ? -1 : 1;
    // Os dezesseis primeiros iguais: o resto de oito em oito, em linha (sem chamar o memcmp)
    const char *a = bloco.data() + ix;
    const char *b = bloco.data() + iy;
    const quint32 nx = fx - ix;
    const quint32 ny = fy - iy;
    const quint32 comum = std::min(nx, ny);
    quint32 k = 16;
    for (; k + 8 <= comum; k += 8) {
        const quint64 va = qFromBigEndian<quint64>(a + k);
        const quint64 vb = qFromBigEndian<quint64>(b + k);
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    for (; k < comum; ++k)
        if (a[k] != b[k])
            return uchar(a[k]) < uchar(b[k]) ? -1 : 1;
    return (nx > ny) - (nx < ny);
}

// A ordem de Pessoas::ordenarParaATela das linhas com estas chaves (as posições das linhas, na ordem
// da tela). `desempatar(inicio, fim)` ordena cada grupo que ainda empata (só então as chaves
// alfabéticas são precisas, e só para ele).
template <typename Desempate>
std::vector<int> ordemDaTela(std::vector<ChaveDaTela> &chaves, const Bytes &bloco, bool decrescente,
                             const Desempate &desempatar)
{
    for (ChaveDaTela &c : chaves) {
        c.prefixoColuna = prefixo(bloco, c.coluna, c.fimColuna);
        c.prefixoNome = prefixo(bloco, c.nome, c.fimNome);
    }
    const auto comparar = [&](const ChaveDaTela &x, const ChaveDaTela &y) {
        if (x.vazia != y.vazia)
            return x.vazia ? 1 : -1; // quem não tem a chave vai para o fim, nos dois sentidos
        int c = x.vazia ? 0
                        : compararNoBloco(bloco, x.prefixoColuna, x.coluna, x.fimColuna, y.prefixoColuna, y.coluna,
                                          y.fimColuna);
        if (c == 0)
            c = compararNoBloco(bloco, x.prefixoNome, x.nome, x.fimNome, y.prefixoNome, y.nome, y.fimNome);
        return decrescente ? -c : c;
    };
    std::sort(chaves.begin(), chaves.end(), [&](const ChaveDaTela &x, const ChaveDaTela &y) {
        const int c = comparar(x, y);
        return c != 0 ? c < 0 : x.linha < y.linha;
    });
    std::vector<int> ordem(chaves.size());
    for (size_t i = 0; i < chaves.size();) {
        size_t j = i + 1;
        while (j < chaves.size() && comparar(chaves[i], chaves[j]) == 0)
            ++j;
        for (size_t k = i; k < j; ++k)
            ordem[k] = chaves[k].linha;
        // O empate que sobra segue a ordem alfabética do banco, a mesma nos dois sentidos
        if (j - i > 1)
            desempatar(ordem.begin() + qsizetype(i), ordem.begin() + qsizetype(j));
        i = j;
    }
    return ordem;
}

// Uma chave alfabética com os seus primeiros bytes num inteiro, o id e a posição da linha
struct ChaveAlfabetica
{
    Prefixo prefixo;
    quint32 ini = 0;
    quint32 fim = 0;
    int id = 0;
    int linha = 0;
    bool primeiro = false; // o grupo que vai antes (o escolhedor: quem tem o papel)
};

// Ordena pela chave alfabética e, no empate, pelo id (os do grupo primeiro antes de tudo)
void ordenarPelaChaveAlfabetica(std::vector<ChaveAlfabetica> &chaves, const Bytes &bloco)
{
    for (ChaveAlfabetica &c : chaves)
        c.prefixo = prefixo(bloco, c.ini, c.fim);
    const auto antes = [&bloco](const ChaveAlfabetica &x, const ChaveAlfabetica &y) {
        const int c = compararNoBloco(bloco, x.prefixo, x.ini, x.fim, y.prefixo, y.ini, y.fim);
        return c != 0 ? c < 0 : x.id < y.id;
    };
    // O grupo que vai antes separado de uma vez; cada parte ordenada por si
    const auto meio = std::partition(chaves.begin(), chaves.end(), [](const ChaveAlfabetica &c) { return c.primeiro; });
    std::sort(chaves.begin(), meio, antes);
    std::sort(meio, chaves.end(), antes);
}

// Os blocos de trabalho das ordenações (as chaves só valem enquanto se ordena) ficam de uma carga
// para a outra: a próxima reaproveita a memória em vez de pedir e tocar páginas novas
struct Rascunho
{
    Bytes bloco;
    std::vector<ChaveAlfabetica> alfabeticas;
    std::vector<ChaveDaTela> daTela;
};

Rascunho &rascunho(int linhas)
{
    thread_local Rascunho r;
    r.bloco.clear();
    r.alfabeticas.clear();
    r.daTela.clear();
    r.alfabeticas.reserve(size_t(linhas));
    r.daTela.reserve(size_t(linhas));
    return r;
}

// A medida da última leitura de uma lista: a próxima já reserva do tamanho provável
struct UltimaLeitura
{
    int linhas = 0;
    qsizetype bytes = 0;
};

// "cidade/UF" com cada parte aparada (como o QString::trimmed apara); a cidade nula sem UF fica nula
void acrescentarCidade(BlocoDeTextos &textos, QByteArrayView cidade, QByteArrayView uf)
{
    const auto aparar = [](QByteArrayView &b) {
        qsizetype ini = 0;
        qsizetype fim = b.size();
        while (ini < fim && brancoAscii(b[ini]))
            ++ini;
        while (fim > ini && brancoAscii(b[fim - 1]))
            --fim;
        b = b.isNull() ? b : b.sliced(ini, fim - ini);
        // Um branco que não é ASCII na ponta fica para o QString
        return !brancoUnicodeNaPonta(b);
    };
    QByteArrayView c = cidade;
    QByteArrayView u = uf;
    if (!aparar(c) || !aparar(u)) {
        QString junta = QString::fromUtf8(cidade).trimmed();
        const QString ufAparada = QString::fromUtf8(uf).trimmed();
        if (!ufAparada.isEmpty())
            junta += QLatin1Char('/') + ufAparada;
        const QByteArray utf8 = junta.toUtf8();
        textos.acrescentar(junta.isNull() ? QByteArrayView() : QByteArrayView(utf8.constData(), utf8.size()));
        return;
    }
    if (u.isEmpty()) {
        textos.acrescentar(c);
        return;
    }
    thread_local std::string junta;
    junta.assign(c.data(), size_t(c.size()));
    junta += '/';
    junta.append(u.data(), size_t(u.size()));
    textos.acrescentar(QByteArrayView(junta.data(), qsizetype(junta.size())));
}

// Os dígitos do texto (os de OndrelDigitos::soDigitos: só 0 a 9)
void soDigitos(QByteArrayView b, std::string &digitos)
{
    digitos.clear();
    for (const char c : b)
        if (c >= '0' && c <= '9')
            digitos += c;
}

} // namespace

// ---------------------------------------------------------------- a leitura das listas

struct Pessoas::LeituraDasListas
{
    static Lista lista(const QString &filtroPapel, bool comInativas, const QString &busca, bool buscaNaCidade,
                       int coluna, bool decrescente);
    static void ordenar(Lista &l, int coluna, bool decrescente);
    static ListaDoEscolhedor escolhedor(const QString &busca, int deixarDeFora, const QString &papelDesejado);
};

Pessoas::Lista Pessoas::LeituraDasListas::lista(const QString &filtroPapel, bool comInativas, const QString &busca,
                                                bool buscaNaCidade, int coluna, bool decrescente)
{
    QStringList condicoes;
    if (!comInativas)
        condicoes << QStringLiteral("ativo = 1");
    const QString filtro = PapeisPessoa::condicaoDoFiltro(filtroPapel, true);
    if (!filtro.isEmpty())
        condicoes << filtro;
    const Condicao b = buscaDaLista(busca, buscaNaCidade);
    if (!b.sql.isEmpty())
        condicoes << b.sql;
    QString sql = QStringLiteral("SELECT id, nome, cpf_cnpj, celular, email, cidade, uf, ativo FROM pessoas");
    if (!condicoes.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));

    Lista l;
    LeituraDireta q(sql);
    if (!q.ok())
        return l;
    for (int i = 0; i < b.valores.size(); ++i)
        q.ligar(i + 1, b.valores.at(i));
    thread_local UltimaLeitura ultima;
    l.m_textos.reservar(ultima.linhas * Lista::textosPorPessoa, ultima.bytes);
    l.m_linhas.reserve(size_t(ultima.linhas));
    QList<int> ids;
    ids.reserve(ultima.linhas);
    while (q.proxima()) {
        Lista::Linha linha;
        linha.id = int(q.inteiro(0));
        linha.lida = int(l.m_linhas.size());
        linha.ativo = q.inteiro(7) == 1;
        for (int c = 1; c <= 4; ++c)
            l.m_textos.acrescentar(q.bytes(c));
        acrescentarCidade(l.m_textos, q.bytes(5), q.bytes(6));
        l.m_linhas.push_back(linha);
        ids.append(linha.id);
    }
    if (q.falhou())
        return Lista();
    ultima = {l.tamanho(), l.m_textos.bytesGuardados()};
    l.m_textos.devolverSobra();
    l.m_vinculos = PapeisPessoa::vinculosNaOrdem(ids);
    ordenar(l, coluna, decrescente);
    return l;
}

void Pessoas::LeituraDasListas::ordenar(Lista &l, int coluna, bool decrescente)
{
    // As linhas ainda estão na ordem da leitura (a linha i é a pessoa lida i)
    const auto texto = [&l](int lida, int c) { return l.m_textos.bytes(lida * Lista::textosPorPessoa + c); };
    const int n = l.tamanho();
    Rascunho &r = rascunho(n);
    Bytes &bloco = r.bloco;
    std::vector<int> ordem;
    if (coluna < 0) {
        std::vector<ChaveAlfabetica> &chaves = r.alfabeticas;
        chaves.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            ChaveAlfabetica &c = chaves[size_t(i)];
            c.ini = quint32(bloco.size());
            acrescentarChaveAlfabetica(texto(i, 0), bloco);
            c.fim = quint32(bloco.size());
            c.id = l.m_linhas[size_t(i)].id;
            c.linha = i;
        }
        ordenarPelaChaveAlfabetica(chaves, bloco);
        ordem.reserve(size_t(n));
        for (const ChaveAlfabetica &c : chaves)
            ordem.push_back(c.linha);
    } else {
        // As chaves são calculadas uma vez por linha, não a cada comparação; uma ordenação só
        std::vector<ChaveDaTela> &chaves = r.daTela;
        chaves.resize(size_t(n));
        std::string digitos;
        for (int i = 0; i < n; ++i) {
            ChaveDaTela &c = chaves[size_t(i)];
            c.linha = i;
            c.coluna = quint32(bloco.size());
            bool nomeAparado = true;
            switch (coluna) {
            case 1:
            case 2:
                soDigitos(texto(i, coluna), digitos);
                c.vazia = digitos.empty();
                acrescentarChaveDeColacao(digitos.data(), qsizetype(digitos.size()), bloco);
                break;
            case 3:
                c.vazia = acrescentarChaveDoUtf8(texto(i, 3), true, bloco);
                break;
            case 4:
                c.vazia = acrescentarChaveDoUtf8(texto(i, 4), false, bloco);
                break;
            case 5: {
                const QString k = l.m_vinculos.at(i).trimmed();
                c.vazia = k.isEmpty();
                acrescentarChaveDeColacao(QStringView(k), bloco);
                break;
            }
            default:
                c.vazia = acrescentarChaveDoUtf8(texto(i, 0), true, bloco, &nomeAparado);
                break;
            }
            c.fimColuna = quint32(bloco.size());
            if (coluna == 0 && !nomeAparado) {
                c.nome = c.coluna;
                c.fimNome = c.fimColuna;
            } else {
                c.nome = quint32(bloco.size());
                acrescentarChaveDoUtf8(texto(i, 0), false, bloco);
                c.fimNome = quint32(bloco.size());
            }
        }
        ordem = ordemDaTela(chaves, bloco, decrescente, [&](auto ini, auto fim) {
            std::vector<ChaveAlfabetica> empate;
            Bytes alfabeticas;
            for (auto it = ini; it != fim; ++it) {
                ChaveAlfabetica a;
                a.ini = quint32(alfabeticas.size());
                acrescentarChaveAlfabetica(texto(*it, 0), alfabeticas);
                a.fim = quint32(alfabeticas.size());
                a.id = l.m_linhas[size_t(*it)].id;
                a.linha = *it;
                empate.push_back(a);
            }
            ordenarPelaChaveAlfabetica(empate, alfabeticas);
            for (const ChaveAlfabetica &a : empate)
                *ini++ = a.linha;
        });
    }
    std::vector<Lista::Linha> linhas;
    linhas.reserve(size_t(n));
    for (const int i : ordem)
        linhas.push_back(l.m_linhas[size_t(i)]);
    l.m_linhas = std::move(linhas);
}

Pessoas::ListaDoEscolhedor Pessoas::LeituraDasListas::escolhedor(const QString &busca, int deixarDeFora,
                                                                 const QString &papelDesejado)
{
    ListaDoEscolhedor l;
    // Quem tem o papel: os ids lidos de uma vez (em ordem, para a busca binária), em vez de uma
    // subconsulta por pessoa
    std::vector<qint64> comPapel;
    if (!papelDesejado.isEmpty()) {
        LeituraDireta p(QStringLiteral("SELECT id_pessoa FROM pessoa_papeis WHERE papel = ?"));
        if (!p.ok())
            return l;
        p.ligar(1, papelDesejado);
        while (p.proxima())
            comPapel.push_back(p.inteiro(0));
        if (p.falhou())
            return l;
        std::sort(comPapel.begin(), comPapel.end());
    }
    const Condicao b = buscaDoEscolhedor(busca);
    QString sql = QStringLiteral("SELECT id, nome, cpf_cnpj, celular FROM pessoas WHERE ativo = 1 AND id <> ?");
    if (!b.sql.isEmpty())
        sql += QStringLiteral(" AND ") + b.sql;
    LeituraDireta q(sql);
    if (!q.ok())
        return l;
    q.ligar(1, qint64(deixarDeFora));
    for (int i = 0; i < b.valores.size(); ++i)
        q.ligar(i + 2, b.valores.at(i));
    // As pessoas vêm em ordem de id: um cursor que só anda para a frente pelos ids com o papel (a
    // busca binária só quando a ordem volta atrás)
    auto proximoComPapel = comPapel.cbegin();
    qint64 idAnterior = std::numeric_limits<qint64>::min();
    const auto temPapel = [&](qint64 id) {
        if (comPapel.empty())
            return false;
        if (id < idAnterior)
            proximoComPapel = std::lower_bound(comPapel.cbegin(), comPapel.cend(), id);
        idAnterior = id;
        while (proximoComPapel != comPapel.cend() && *proximoComPapel < id)
            ++proximoComPapel;
        return proximoComPapel != comPapel.cend() && *proximoComPapel == id;
    };
    // Os do papel primeiro; dentro de cada grupo a ordem alfabética
    thread_local UltimaLeitura ultima;
    Rascunho &r = rascunho(ultima.linhas);
    Bytes &bloco = r.bloco;
    std::vector<ChaveAlfabetica> &chaves = r.alfabeticas;
    l.m_textos.reservar(ultima.linhas * ListaDoEscolhedor::textosPorPessoa, ultima.bytes);
    while (q.proxima()) {
        ChaveAlfabetica c;
        const qint64 id = q.inteiro(0);
        c.id = int(id);
        c.linha = int(chaves.size());
        c.primeiro = temPapel(id);
        const QByteArrayView nome = q.bytes(1);
        c.ini = quint32(bloco.size());
        acrescentarChaveAlfabetica(nome, bloco);
        c.fim = quint32(bloco.size());
        l.m_textos.acrescentar(nome);
        l.m_textos.acrescentar(q.bytes(2));
        l.m_textos.acrescentar(q.bytes(3));
        chaves.push_back(c);
    }
    if (q.falhou())
        return ListaDoEscolhedor();
    ultima = {int(chaves.size()), l.m_textos.bytesGuardados()};
    l.m_textos.devolverSobra();
    ordenarPelaChaveAlfabetica(chaves, bloco);
    l.m_linhas.reserve(chaves.size());
    for (const ChaveAlfabetica &c : chaves)
        l.m_linhas.push_back({c.id, c.linha, c.primeiro});
    return l;
}

// ---------------------------------------------------------------- o que as telas pedem

QString Pessoas::Lista::texto(int linha, int coluna) const
{
    const Linha &l = m_linhas[size_t(linha)];
    if (coluna == 5)
        return m_vinculos.at(l.lida);
    if (coluna < 0 || coluna >= textosPorPessoa)
        return QString();
    return m_textos.texto(l.lida * textosPorPessoa + coluna);
}

qsizetype Pessoas::Lista::tamanhoDoTexto(int linha, int coluna) const
{
    const Linha &l = m_linhas[size_t(linha)];
    if (coluna == 5)
        return m_vinculos.at(l.lida).size();
    if (coluna < 0 || coluna >= textosPorPessoa)
        return 0;
    return m_textos.tamanho(l.lida * textosPorPessoa + coluna);
}

int Pessoas::Lista::linhaDoId(int id) const
{
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].id == id)
            return int(i);
    return -1;
}

Pessoas::ItemDaLista Pessoas::Lista::item(int linha) const
{
    const Linha &l = m_linhas[size_t(linha)];
    const int t = l.lida * textosPorPessoa;
    ItemDaLista i;
    i.id = l.id;
    i.ativo = l.ativo;
    i.nome = m_textos.texto(t);
    i.chaveAlfabetica = chaveAlfabetica(m_textos.bytes(t));
    i.cpfCnpj = m_textos.texto(t + 1);
    i.celular = m_textos.texto(t + 2);
    i.email = m_textos.texto(t + 3);
    i.cidade = m_textos.texto(t + 4);
    i.vinculos = m_vinculos.at(l.lida);
    return i;
}

QString Pessoas::ListaDoEscolhedor::texto(int linha, int coluna) const
{
    if (coluna < 0 || coluna >= textosPorPessoa)
        return QString();
    return m_textos.texto(m_linhas[size_t(linha)].lida * textosPorPessoa + coluna);
}

Pessoas::ItemDoEscolhedor Pessoas::ListaDoEscolhedor::item(int linha) const
{
    const Linha &l = m_linhas[size_t(linha)];
    const int t = l.lida * textosPorPessoa;
    return {l.id, m_textos.texto(t), m_textos.texto(t + 1), m_textos.texto(t + 2), l.temPapel};
}

Pessoas::Lista Pessoas::listar(const QString &filtroPapel, bool comInativas, const QString &busca, bool buscaNaCidade,
                               int coluna, bool decrescente)
{
    return LeituraDasListas::lista(filtroPapel, comInativas, busca, buscaNaCidade, coluna, decrescente);
}

QVector<Pessoas::ItemDaLista> Pessoas::lista(const QString &filtroPapel, bool comInativas, const QString &busca,
                                             bool buscaNaCidade, int coluna, bool decrescente)
{
    const Lista l = listar(filtroPapel, comInativas, busca, buscaNaCidade, coluna, decrescente);
    QVector<ItemDaLista> itens;
    itens.reserve(l.tamanho());
    for (int i = 0; i < l.tamanho(); ++i)
        itens.append(l.item(i));
    return itens;
}

Pessoas::ListaDoEscolhedor Pessoas::listarParaEscolher(const QString &busca, int deixarDeFora,
                                                       const QString &papelDesejado)
{
    return LeituraDasListas::escolhedor(busca, deixarDeFora, papelDesejado);
}

QVector<Pessoas::ItemDoEscolhedor> Pessoas::paraEscolher(const QString &busca, int deixarDeFora,
                                                         const QString &papelDesejado)
{
    const ListaDoEscolhedor l = listarParaEscolher(busca, deixarDeFora, papelDesejado);
    QVector<ItemDoEscolhedor> itens;
    itens.reserve(l.tamanho());
    for (int i = 0; i < l.tamanho(); ++i)
        itens.append(l.item(i));
    return itens;
}

// ---------------------------------------------------------------- as chaves e a ordem, uma a uma

QByteArray Pessoas::chaveAlfabetica(QByteArrayView nome)
{
    QByteArray chave(maximoDaChaveAlfabetica(nome), Qt::Uninitialized);
    chave.truncate(escreverChaveAlfabetica(nome, chave.data()));
    return chave;
}

QByteArray Pessoas::chaveAlfabetica(const QString &nome) { return chaveAlfabetica(QByteArrayView(nome.toUtf8())); }

QByteArray Pessoas::chaveDeColacao(const QString &texto)
{
    thread_local Bytes chave;
    chave.clear();
    acrescentarChaveDeColacao(QStringView(texto), chave);
    return QByteArray(chave.data(), qsizetype(chave.size()));
}

void Pessoas::ordenarParaATela(QVector<ItemDaLista> &itens, int coluna, bool decrescente)
{
    const auto chaveDaColuna = [coluna](const ItemDaLista &r) {
        switch (coluna) {
        case 1:
            return OndrelDigitos::soDigitos(r.cpfCnpj);
        case 2:
            return OndrelDigitos::soDigitos(r.celular);
        case 3:
            return r.email.trimmed();
        case 4:
            return r.cidade;
        case 5:
            return r.vinculos.trimmed();
        default:
            return r.nome.trimmed();
        }
    };
    // As chaves são calculadas uma vez por linha, não a cada comparação; uma ordenação só
    const qsizetype n = itens.size();
    Rascunho &rascunhoDaOrdem = rascunho(int(n));
    Bytes &bloco = rascunhoDaOrdem.bloco;
    std::vector<ChaveDaTela> &chaves = rascunhoDaOrdem.daTela;
    chaves.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const ItemDaLista &r = std::as_const(itens).at(i);
        const QString k = chaveDaColuna(r);
        ChaveDaTela &c = chaves[size_t(i)];
        c.linha = int(i);
        c.vazia = k.isEmpty();
        c.coluna = quint32(bloco.size());
        acrescentarChaveDeColacao(QStringView(k), bloco);
        c.fimColuna = quint32(bloco.size());
        if (coluna == 0 && k.size() == r.nome.size()) {
            c.nome = c.coluna;
            c.fimNome = c.fimColuna;
        } else {
            c.nome = quint32(bloco.size());
            acrescentarChaveDeColacao(QStringView(r.nome), bloco);
            c.fimNome = quint32(bloco.size());
        }
        if (r.chaveAlfabetica.isEmpty())
            itens[i].chaveAlfabetica = chaveAlfabetica(r.nome);
    }
    const std::vector<int> ordem = ordemDaTela(chaves, bloco, decrescente, [&itens](auto ini, auto fim) {
        std::sort(ini, fim, [&itens](int a, int b) {
            const ItemDaLista &p = itens.at(a);
            const ItemDaLista &q = itens.at(b);
            return p.chaveAlfabetica != q.chaveAlfabetica ? p.chaveAlfabetica < q.chaveAlfabetica : p.id < q.id;
        });
    });
    QVector<ItemDaLista> r;
    r.reserve(n);
    for (int i : ordem)
        r.append(std::move(itens[i]));
    itens = std::move(r);
}

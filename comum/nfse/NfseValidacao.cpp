/*
 * Checks a DPS or a cancellation request field by field and returns the problems as text, one per
 * line, with an empty string when none was found. The three entry points, validar, validarServico
 * and Interno::validarCancelamento, each create a Conferencia, run the fields through it and join
 * the lines it gathered, so messages come out in the order of the calls. A failed check does not
 * stop the later ones, which lets one pass report several fields. Fixed formats come from one
 * shared set of compiled patterns. Money and percentages go through Interno::centavos, which works
 * on integers instead of floating point.
 */
#include "comum/nfse/NfseCore.h"
#include "comum/nfse/NfseInterno.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>

// A validação da DPS e do pedido de cancelamento: cada valor que o esquema nacional recusaria vira uma
// linha em português, para a nota ser recusada aqui, com o motivo, e não na Sefin. Os formatos seguem os
// tipos simples do leiaute 1.01 (tiposSimples_v1.01.xsd).
namespace NfseCore {

namespace {

// Os pontos de código de um texto UTF-8; falso quando os bytes não são UTF-8 válido
bool decodificar(const std::string &s, std::u32string *saida)
{
    // The output is cleared first and filled as the loop advances, so after a false return it may
    // hold the characters before the bad byte. Use it only when the result is true.
    saida->clear();
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        // The lead byte gives the sequence length, the first payload bits and the smallest code
        // point that length may encode. For "é" (C3 A9), 0xC3 & 0x1F is 3, and the next step gives
        // (3 << 6) | 0x29 = 0xE9.
        const unsigned c = p[i];
        char32_t cp = 0;
        char32_t minimo = 0;
        size_t tamanho = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            tamanho = 2;
            minimo = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            tamanho = 3;
            minimo = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            tamanho = 4;
            minimo = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the inner loop would
        // read past the last byte.
        if (i + tamanho > n)
            return false;
        for (size_t k = 1; k < tamanho; ++k) {
            const unsigned b = p[i + k];
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Refuses overlong forms, values above the Unicode range and surrogates. The bytes C0 AF,
        // for instance, decode to 0x2F, which is below the 0x80 minimum of a two-byte sequence.
        if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        saida->push_back(cp);
        i += tamanho;
    }
    return true;
}

// The character range of XML 1.0: tab, line feed and carriage return are the only controls below
// the space, and surrogates, U+FFFE and U+FFFF stay out.
bool caractereXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The four characters that XML Schema counts as white space. A no-break space is not one of them,
// so a text made only of those is not blank here.
bool brancoXsd(char32_t c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }

// Os tipos de texto do esquema
enum class Texto {
    Simples,   // TSString: uma linha, do espaço ao "ÿ", sem espaço nas pontas
    Livre,     // xs:string: qualquer caractere que o XML aceita
    ComQuebra, // TSDesc2000: qualquer caractere do XML, com ao menos um que não seja branco
};

// O padrão do esquema inteiro, do começo ao fim do valor
QRegularExpression padrao(const char *xsd)
{
    // The group keeps alternatives together: without it, "1|2" would be anchored only at the start
    // of the first and the end of the last, and "12" would pass. \z is stricter than $, which
    // would also match before a final line break.
    return QRegularExpression(QStringLiteral("\\A(?:") + QLatin1String(xsd) + QStringLiteral(")\\z"));
}

// Os padrões de data do esquema (anos 20xx, 29 de fevereiro só nos bissextos)
const char *const padraoData = "((20(([02468][048])|([13579][26]))-02-29))|(20[0-9][0-9])-((((0[1-9])|(1[0-2]))-((0[1-9])|(1[0-9])|(2[0-8])))|((((0[13578])|(1[02]))-31)|(((0[13-9])|(1[0-2]))-(29|30))))";
// Takes whole seconds and a mandatory numeric offset in whole hours, from -11:00 to +12:00. A "Z"
// suffix, fractions of a second and offsets such as +05:30 do not match.
const char *const padraoDataHora = "(((20(([02468][048])|([13579][26]))-02-29))|(20[0-9][0-9])-((((0[1-9])|(1[0-2]))-((0[1-9])|(1[0-9])|(2[0-8])))|((((0[13578])|(1[02]))-31)|(((0[13-9])|(1[0-2]))-(29|30)))))T(20|21|22|23|[0-1][0-9]):[0-5][0-9]:[0-5][0-9]([-+](0[0-9]|10|11):00|([+](12):00))";

// Patterns describe only the form of a value that is present. Whether a field may be empty is
// decided by the caller through the obrigatorio argument of codigo.
struct Padroes
{
    QRegularExpression versao = padrao("1\\.00|1\\.01");
    QRegularExpression ambiente = padrao("1|2");
    QRegularExpression dataHora = padrao(padraoDataHora);
    QRegularExpression data = padrao(padraoData);
    // Up to four digits are free, while a fifth is allowed only when the first is 0 to 8: "89999"
    // passes and "90000" does not.
    QRegularExpression serie = padrao("[0-9]{1,4}|[0-8][0-9]{4}");
    // The first digit cannot be zero, which refuses both "0" and "0012".
    QRegularExpression numero = padrao("[1-9][0-9]{0,14}");
    QRegularExpression digitos3 = padrao("[0-9]{3}");
    QRegularExpression digitos6 = padrao("[0-9]{6}");
    QRegularExpression digitos7 = padrao("[0-9]{7}");
    QRegularExpression digitos8 = padrao("[0-9]{8}");
    QRegularExpression digitos9 = padrao("[0-9]{9}");
    QRegularExpression digitos11 = padrao("[0-9]{11}");
    QRegularExpression digitos14 = padrao("[0-9]{14}");
    QRegularExpression digitos50 = padrao("[0-9]{50}");
    QRegularExpression telefone = padrao("[0-9]{6,20}");
    QRegularExpression umDoisTres = padrao("1|2|3");
    QRegularExpression tribIssqn = padrao("1|2|3|4");
    QRegularExpression regEspTrib = padrao("0|1|2|3|4|5|6|9");
    QRegularExpression tpCobranca = padrao("01|02|03|04|05|99");
    QRegularExpression motivo = padrao("1|2|9");
    QRegularExpression pedido = padrao("[0-9]{1,3}");
};

// The patterns are compiled once, on the first call, and then shared read-only by the checks. C++
// guarantees that this initialization runs a single time even with several threads.
const Padroes &padroes()
{
    static const Padroes p;
    return p;
}

// Labels are written in lower case with their article ("a série da DPS") so that they fit after
// "Falta". This raises the first letter when the label opens the sentence, and an empty label is
// returned as it is.
QString maiuscula(QString s)
{
    if (!s.isEmpty())
        s[0] = s.at(0).toUpper();
    return s;
}

// O valor como aparece na mensagem (cortado quando é comprido)
QString mostrado(const std::string &v)
{
    // Invalid UTF-8 bytes turn into replacement characters here, so even a badly encoded value can
    // be shown in a message. The cut at 40 counts UTF-16 units.
    QString s = QString::fromUtf8(v.data(), qsizetype(v.size()));
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("...");
    return s;
}

// Gathers the problems of one validation. Each checking method adds at most one line per call,
// because it returns at the first fault it finds in that value. An empty linhas at the end means
// that the value passed every check made.
class Conferencia
{
public:
    QStringList linhas;

    void problema(const QString &linha) { linhas << linha; }

    // The schema element name goes in parentheses after the readable label, which ties the message
    // to the XML field.
    void falta(const QString &rotulo, const char *elemento)
    {
        problema(QStringLiteral("Falta %1 (%2).").arg(rotulo, QLatin1String(elemento)));
    }

    // Um código de formato fixo; `regra` completa "deve ..." (ex.: "ter 7 dígitos")
    void codigo(const std::string &v, const QRegularExpression &re, const QString &rotulo, const char *elemento,
                const QString &regra, bool obrigatorio = true)
    {
        // An empty value is settled before the pattern is tried, so a mandatory field is reported
        // as missing instead of badly formatted, and an optional one passes.
        if (v.empty()) {
            if (obrigatorio)
                falta(rotulo, elemento);
            return;
        }
        if (!re.match(QString::fromUtf8(v.data(), qsizetype(v.size()))).hasMatch())
            problema(QStringLiteral("%1 (%2) deve %3; está \"%4\".")
                         .arg(maiuscula(rotulo), QLatin1String(elemento), regra, mostrado(v)));
    }

    void texto(const std::string &v, Texto tipo, int minimo, int maximo, const QString &rotulo, const char *elemento,
               bool obrigatorio)
    {
        // The checks run from general to specific: presence, encoding, blankness, length and then
        // the rules of the type. The later ones rely on cps holding at least one valid character,
        // as guaranteed by the first two.
        const QString nome = QStringLiteral("%1 (%2)").arg(maiuscula(rotulo), QLatin1String(elemento));
        if (v.empty()) {
            if (obrigatorio)
                falta(rotulo, elemento);
            return;
        }
        std::u32string cps;
        if (!decodificar(v, &cps)) {
            problema(nome + QStringLiteral(" não é um texto UTF-8 válido."));
            return;
        }
        bool soBranco = true;
        for (const char32_t c : cps)
            soBranco = soBranco && brancoXsd(c);
        // A mandatory text with nothing but white space counts as missing. The Livre type is
        // exempt and keeps such a value, while an optional Simples text goes on and fails below on
        // its spaces or line breaks.
        if (soBranco && obrigatorio && tipo != Texto::Livre) {
            falta(rotulo, elemento);
            return;
        }
        // The length is counted in code points, not in bytes: "ação" has 4 characters although it
        // takes 6 bytes in UTF-8.
        const int n = int(cps.size());
        if (n < minimo || n > maximo) {
            static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
            // With a minimum of 1 or less, only the upper limit can have failed, since empty
            // values have already returned; the shorter message is therefore exact. The Brazilian
            // locale writes 2000 as "2.000".
            problema(minimo <= 1 ? QStringLiteral("%1 passa de %2 caracteres.").arg(nome, br.toString(maximo))
                                 : QStringLiteral("%1 deve ter de %2 a %3 caracteres.")
                                       .arg(nome, br.toString(minimo), br.toString(maximo)));
            return;
        }
        // Simples accepts U+0020 to U+00FF. Control characters are tested first so that a line
        // break or tab gets its own message, and the return after the first bad character keeps a
        // long pasted text from producing one line per character.
        if (tipo == Texto::Simples) {
            for (const char32_t c : cps)
                if (c < 0x20) {
                    problema(nome + QStringLiteral(" não pode ter quebra de linha nem tabulação."));
                    return;
                }
            for (const char32_t c : cps)
                if (c > 0xFF) {
                    problema(QStringLiteral("%1 tem um caractere que a nota não aceita: \"%2\".")
                                 .arg(nome, QString::fromUcs4(&c, 1)));
                    return;
                }
            // Reading both ends needs a non-empty cps, which holds because an empty value returned
            // at the top. Only the plain space is tested, as tabs and line breaks were refused
            // above.
            if (cps.front() == 0x20 || cps.back() == 0x20)
                problema(nome + QStringLiteral(" não pode começar nem terminar com espaço."));
            return;
        }
        // Livre and ComQuebra texts reach this point. Characters beyond Latin-1 are fine for them,
        // and only what XML itself cannot carry is refused.
        for (const char32_t c : cps)
            if (!caractereXml(c)) {
                problema(nome + QStringLiteral(" tem um caractere de controle que a nota não aceita."));
                return;
            }
        if (tipo == Texto::ComQuebra && soBranco)
            problema(nome + QStringLiteral(" está em branco."));
    }

    // O CNPJ ou o CPF de uma pessoa da nota; `quem` completa o nome ("do prestador")
    void documento(const std::string &elemento, const std::string &doc, const QString &quem)
    {
        // The element name decides which length and which check-digit routine apply below, so any
        // other name ends the check before the number is looked at.
        if (elemento != "CNPJ" && elemento != "CPF") {
            problema(QStringLiteral("O documento %1 deve ser CNPJ ou CPF; está \"%2\".").arg(quem, mostrado(elemento)));
            return;
        }
        const bool cnpj = elemento == "CNPJ";
        const QString rotulo = QStringLiteral("o %1 %2").arg(QLatin1String(elemento.c_str()), quem);
        if (doc.empty()) {
            problema(QStringLiteral("Falta %1.").arg(rotulo));
            return;
        }
        const QString texto = QString::fromUtf8(doc.data(), qsizetype(doc.size()));
        const auto &p = padroes();
        if (!(cnpj ? p.digitos14 : p.digitos11).match(texto).hasMatch()) {
            problema(QStringLiteral("%1 deve ter %2 dígitos, sem pontos nem traços; está \"%3\".")
                         .arg(maiuscula(rotulo), cnpj ? QStringLiteral("14") : QStringLiteral("11"), mostrado(doc)));
            return;
        }
        // The check digits are computed only after the pattern has matched, so cnpjValido receives
        // exactly 14 ASCII digits and cpfValido exactly 11.
        if (!(cnpj ? cnpjValido(texto) : cpfValido(texto)))
            problema(QStringLiteral("%1 é inválido (os dígitos verificadores não conferem): \"%2\".")
                         .arg(maiuscula(rotulo), texto));
    }

    // Um valor em reais maior que zero
    void valor(const std::string &v, const QString &rotulo, const char *elemento, const QString &mensagemZero)
    {
        long long c = 0;
        // Empty and zero share one message: "", "0" and "0.00" all end here. The order of the &&
        // matters, because c is written only when centavos succeeds.
        if (v.empty() || (Interno::centavos(v, 15, &c) && c == 0)) {
            problema(mensagemZero);
            return;
        }
        // What is left is either a valid positive amount or a malformed one, and this second call
        // tells them apart. "-5" and "1,50" land here, since the minus sign and the comma are not
        // digits.
        if (!Interno::centavos(v, 15, &c))
            problema(QStringLiteral("%1 (%2) deve ser um valor em reais com até duas casas decimais e ponto; está \"%3\".")
                         .arg(maiuscula(rotulo), QLatin1String(elemento), mostrado(v)));
    }

    // Um percentual opcional com até `digitos` dígitos inteiros e duas casas decimais
    void percentual(const std::string &v, int digitos, const QString &rotulo, const char *elemento, const QString &faixa)
    {
        // A percentage has the same shape as an amount, so centavos does the parsing and the digit
        // limit sets the range. With digitos 1, "9.99" passes and "12.5" is refused for having two
        // integer digits. The number itself is discarded.
        long long c = 0;
        if (!v.empty() && !Interno::centavos(v, digitos, &c))
            problema(QStringLiteral("%1 (%2) deve ser um percentual de %3, com ponto; está \"%4\".")
                         .arg(maiuscula(rotulo), QLatin1String(elemento), faixa, mostrado(v)));
    }
};

// O que as duas DPS têm em comum (os campos têm o mesmo nome nos dois registros)
template <class D>
void conferirComum(Conferencia &c, const D &d)
{
    // Being a template, this compiles only while both Dados and DadosServico keep these field
    // names, so renaming a field in one record means renaming it in the other.
    const auto &p = padroes();
    c.codigo(d.versao, p.versao, QStringLiteral("a versão do leiaute"), "versao", QStringLiteral("ser 1.00 ou 1.01"));
    c.codigo(d.tpAmb, p.ambiente, QStringLiteral("o ambiente"), "tpAmb", QStringLiteral("ser 1 (produção) ou 2 (teste)"));
    c.codigo(d.dhEmi, p.dataHora, QStringLiteral("a data e hora de emissão"), "dhEmi",
             QStringLiteral("estar no formato AAAA-MM-DDThh:mm:ss-03:00"));
    c.texto(d.verAplic, Texto::Simples, 1, 20, QStringLiteral("a versão do aplicativo"), "verAplic", true);
    c.codigo(d.serie, p.serie, QStringLiteral("a série da DPS"), "serie", QStringLiteral("ter de 1 a 5 dígitos, até 89999"));
    c.codigo(d.nDPS, p.numero, QStringLiteral("o número da DPS"), "nDPS",
             QStringLiteral("ter de 1 a 15 dígitos, sem zero à esquerda"));
    c.codigo(d.dCompet, p.data, QStringLiteral("a data de competência"), "dCompet",
             QStringLiteral("ser uma data válida no formato AAAA-MM-DD"));
    c.codigo(d.cLocEmi, p.digitos7, QStringLiteral("o código IBGE do município"), "cLocEmi", QStringLiteral("ter 7 dígitos"));
    c.documento(d.prestElemento, d.prestDocumento, QStringLiteral("do prestador"));
    // The customer needs a document, whereas the name, phone and e-mail below are optional and are
    // checked only when filled in.
    c.documento(d.tomaElemento, d.tomaDocumento, QStringLiteral("do tomador"));
    c.texto(d.tomaNome, Texto::Livre, 1, 300, QStringLiteral("o nome do tomador"), "xNome", false);
    c.codigo(d.fone, p.telefone, QStringLiteral("o telefone do tomador"), "fone", QStringLiteral("ter de 6 a 20 dígitos"),
             false);
    c.texto(d.email, Texto::Simples, 1, 80, QStringLiteral("o e-mail do tomador"), "email", false);
    c.codigo(d.opSimpNac, p.umDoisTres, QStringLiteral("a situação no Simples Nacional"), "opSimpNac",
             QStringLiteral("ser 1, 2 ou 3"));
    c.codigo(d.cTribNac, p.digitos6, QStringLiteral("o código de tributação nacional"), "cTribNac",
             QStringLiteral("ter 6 dígitos"));
    c.codigo(d.cNBS, p.digitos9, QStringLiteral("o código NBS"), "cNBS", QStringLiteral("ter 9 dígitos"), false);
    // The description may contain line breaks and characters outside Latin-1, up to 2000 code
    // points, unlike the one-line Simples fields.
    c.texto(d.xDescServ, Texto::ComQuebra, 1, 2000, QStringLiteral("a descrição do serviço"), "xDescServ", true);
    c.codigo(d.tribISSQN, p.tribIssqn, QStringLiteral("a tributação do ISSQN"), "tribISSQN",
             QStringLiteral("ser 1, 2, 3 ou 4"));
    c.codigo(d.tpRetISSQN, p.umDoisTres, QStringLiteral("a retenção do ISSQN"), "tpRetISSQN",
             QStringLiteral("ser 1, 2 ou 3"));
}

// O imóvel do grupo IBSCBS
template <class D>
void conferirImovel(Conferencia &c, const D &d)
{
    // Calling this makes the CEP, the street and the number mandatory. A caller for which the
    // property is optional must decide that first, as validarServico does.
    const auto &p = padroes();
    c.texto(d.inscImobFisc, Texto::Livre, 1, 30, QStringLiteral("a inscrição imobiliária do imóvel"), "inscImobFisc",
            false);
    c.codigo(d.CEP, p.digitos8, QStringLiteral("o CEP do imóvel"), "CEP", QStringLiteral("ter 8 dígitos"));
    c.texto(d.xLgr, Texto::Simples, 1, 255, QStringLiteral("o logradouro do imóvel"), "xLgr", true);
    c.texto(d.nro, Texto::Simples, 1, 60, QStringLiteral("o número do endereço do imóvel"), "nro", true);
    c.texto(d.xCpl, Texto::Simples, 1, 156, QStringLiteral("o complemento do endereço do imóvel"), "xCpl", false);
    c.texto(d.xBairro, Texto::Simples, 1, 60, QStringLiteral("o bairro do imóvel"), "xBairro", false);
}

// Both codes are mandatory once this is called. Only their digit count is checked, not whether the
// class belongs to the CST.
template <class D>
void conferirIbsCbs(Conferencia &c, const D &d)
{
    const auto &p = padroes();
    c.codigo(d.CST, p.digitos3, QStringLiteral("o CST do IBS/CBS"), "CST", QStringLiteral("ter 3 dígitos"));
    c.codigo(d.cClassTrib, p.digitos6, QStringLiteral("a classificação tributária do IBS/CBS"), "cClassTrib",
             QStringLiteral("ter 6 dígitos"));
}

} // namespace

namespace Interno {

bool centavos(const std::string &valor, int digitosInteiros, long long *resultado)
{
    // Without a point, find returns npos and substr takes the whole text as the integer part. The
    // next test refuses ".5", "12." and "1.234", so at least one digit is needed on each side of a
    // point.
    const size_t ponto = valor.find('.');
    const std::string inteiro = valor.substr(0, ponto);
    const std::string fracao = ponto == std::string::npos ? std::string() : valor.substr(ponto + 1);
    if (inteiro.empty() || (ponto != std::string::npos && (fracao.empty() || fracao.size() > 2)))
        return false;
    long long c = 0;
    int significativos = 0;
    for (const char ch : inteiro) {
        if (ch < '0' || ch > '9')
            return false;
        // Leading zeros do not use up the digit limit: "007" counts as one digit, and "0" as none.
        if (significativos > 0 || ch != '0')
            ++significativos;
        // The limit also prevents overflow. With 15 digits, c stays below 10^15 and the final c *
        // 100 + f below 10^17, well inside a long long, so a caller raising the limit must redo
        // this sum.
        if (significativos > digitosInteiros)
            return false;
        c = c * 10 + (ch - '0');
    }
    long long f = 0;
    for (const char ch : fracao) {
        if (ch < '0' || ch > '9')
            return false;
        f = f * 10 + (ch - '0');
    }
    // A single decimal means tenths: "123.4" leaves f at 4, which becomes 40, and the result is
    // 12340.
    if (fracao.size() == 1)
        f *= 10;
    *resultado = c * 100 + f;
    return true;
}

// Expects zero or more, which is what centavos produces. The remainder is padded to two digits: 5
// gives "0.05" and 123450 gives "1234.50".
std::string textoDeCentavos(long long c)
{
    std::string centavosTexto = std::to_string(c % 100);
    if (centavosTexto.size() < 2)
        centavosTexto.insert(0, 1, '0');
    return std::to_string(c / 100) + '.' + centavosTexto;
}

// The total is written only when every charge parses. An empty list succeeds with 0, and the
// number of charges is not limited here: validar tests it before calling.
bool somaDasCobrancas(const Dados &d, long long *total)
{
    long long soma = 0;
    for (const Cobranca &cob : d.cobrancas) {
        long long c = 0;
        if (!centavos(cob.vCobranca, 15, &c))
            return false;
        soma += c; // no máximo 20 × 10^17: cabe folgado em 64 bits
    }
    *total = soma;
    return true;
}

QString validarCancelamento(const Cancelamento &ev, const std::string &documento)
{
    Conferencia c;
    const auto &p = padroes();
    c.codigo(ev.tpAmb, p.ambiente, QStringLiteral("o ambiente"), "tpAmb", QStringLiteral("ser 1 (produção) ou 2 (teste)"));
    c.texto(ev.verAplic, Texto::Simples, 1, 20, QStringLiteral("a versão do aplicativo"), "verAplic", true);
    c.codigo(ev.dhEvento, p.dataHora, QStringLiteral("a data e hora do evento"), "dhEvento",
             QStringLiteral("estar no formato AAAA-MM-DDThh:mm:ss-03:00"));
    // The type is inferred from the length: 11 characters mean CPF, anything else is treated as
    // CNPJ. An empty document is therefore reported as a missing CNPJ, and one with 12 characters
    // as a CNPJ without its 14 digits.
    c.documento(documento.size() == 11 ? "CPF" : "CNPJ", documento, QStringLiteral("do certificado"));
    c.codigo(ev.chNFSe, p.digitos50, QStringLiteral("a chave de acesso da nota"), "chNFSe", QStringLiteral("ter 50 dígitos"));
    c.codigo(ev.nPedRegEvento, p.pedido, QStringLiteral("o número do pedido de cancelamento"), "nPedRegEvento",
             QStringLiteral("ter de 1 a 3 dígitos"));
    c.codigo(ev.cMotivo, p.motivo, QStringLiteral("o código do motivo do cancelamento"), "cMotivo",
             QStringLiteral("ser 1, 2 ou 9"));
    // The only text here with a real minimum: a reason of 1 to 14 characters gets the "de 15 a
    // 255" message, while one made only of spaces is reported as missing.
    c.texto(ev.xMotivo, Texto::Simples, 15, 255, QStringLiteral("o motivo do cancelamento"), "xMotivo", true);
    return c.linhas.join(QLatin1Char('\n'));
}

} // namespace Interno

QString validar(const Dados &d)
{
    Conferencia c;
    const auto &p = padroes();
    conferirComum(c, d);
    // For this kind of note the property and the IBS/CBS codes are always checked, whereas
    // validarServico does so only when its flags ask for them.
    conferirImovel(c, d);
    c.codigo(d.dVencOrig, p.data, QStringLiteral("a data de vencimento da cota"), "dVencOrig",
             QStringLiteral("ser uma data válida no formato AAAA-MM-DD"));
    conferirIbsCbs(c, d);
    // With a count outside 1 to 20, the charges are not examined one by one, so the user gets a
    // single message. The upper limit also bounds the sum computed below.
    if (d.cobrancas.empty() || d.cobrancas.size() > 20) {
        c.problema(QStringLiteral("A nota precisa de 1 a 20 cobranças."));
    } else {
        for (size_t i = 0; i < d.cobrancas.size(); ++i) {
            const Cobranca &cob = d.cobrancas[i];
            // Charges are numbered from 1 in the messages, one above their index in the list.
            const QString n = QString::number(i + 1);
            c.codigo(cob.tpCobranca, p.tpCobranca, QStringLiteral("o tipo da cobrança ") + n, "tpCobranca",
                     QStringLiteral("ser 01, 02, 03, 04, 05 ou 99"));
            c.texto(cob.xTpCobranca, Texto::Simples, 1, 150, QStringLiteral("a descrição da cobrança ") + n, "xTpCobranca",
                    false);
            c.valor(cob.vCobranca, QStringLiteral("o valor da cobrança ") + n, "vCobranca",
                    QStringLiteral("O valor da cobrança %1 deve ser maior que zero.").arg(n));
        }
        // Cada cobrança já é maior que zero; a soma (o vServ) ainda precisa caber nos 15 dígitos do esquema
        long long total = 0;
        // The limit is 10^17 centavos, the first amount with 16 integer digits. Two charges of
        // 600000000000000.00 pass one by one, but their sum of 1.2 × 10^17 is refused. If a charge
        // does not parse, the sum fails and nothing is added, since valor has already reported
        // that charge.
        if (Interno::somaDasCobrancas(d, &total) && total >= 100'000'000'000'000'000LL)
            c.problema(QStringLiteral("A soma das cobranças passa do maior valor que a nota aceita."));
    }
    return c.linhas.join(QLatin1Char('\n'));
}

QString validarServico(const DadosServico &d)
{
    Conferencia c;
    const auto &p = padroes();
    conferirComum(c, d);
    c.texto(d.IM, Texto::Livre, 1, 15, QStringLiteral("a inscrição municipal do prestador"), "IM", false);
    // The field is looked at only when opSimpNac is 3, and even then it may be empty. With other
    // values its content is ignored.
    if (d.opSimpNac == "3")
        c.codigo(d.regApTribSN, p.umDoisTres, QStringLiteral("o regime de apuração do Simples Nacional"), "regApTribSN",
                 QStringLiteral("ser 1, 2 ou 3"), false);
    c.codigo(d.regEspTrib, p.regEspTrib, QStringLiteral("o regime especial de tributação"), "regEspTrib",
             QStringLiteral("ser 0, 1, 2, 3, 4, 5, 6 ou 9"));
    c.valor(d.vServ, QStringLiteral("o valor do serviço"), "vServ", QStringLiteral("O valor do serviço deve ser maior que zero."));
    // The integer digit limits match the ranges shown to the user: one digit reaches 9.99 and two
    // reach 99.99. Both percentages may be left empty.
    c.percentual(d.pAliq, 1, QStringLiteral("a alíquota do ISS"), "pAliq", QStringLiteral("0 a 9,99"));
    c.percentual(d.pTotTribSN, 2, QStringLiteral("o percentual dos tributos do Simples"), "pTotTribSN",
                 QStringLiteral("0 a 99,99"));
    // Without ibsCbs, none of the fields in this block are checked, whatever they contain. The
    // property needs both flags, because its test is nested inside.
    if (d.ibsCbs) {
        c.codigo(d.cIndOp, p.digitos6, QStringLiteral("o indicador da operação do IBS/CBS"), "cIndOp",
                 QStringLiteral("ter 6 dígitos"), false);
        if (d.imovel)
            conferirImovel(c, d);
        conferirIbsCbs(c, d);
    }
    return c.linhas.join(QLatin1Char('\n'));
}

} // namespace NfseCore

/*
 * Keeps the program's identification and provides the small conversions used around a note:
 * service addresses, dates, text clean-up, amounts and gzip with Base64. The identification is the
 * only state held in memory: configurar stores it and programa returns it, so configurar has to
 * run first or the reader gets a default-constructed Programa. Addresses are read from environment
 * variables on each call, with built-in defaults. The remaining functions depend only on their
 * arguments, apart from those that read the clock.
 */
#include "comum/nfse/OndrelNfse.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <zlib.h>

namespace OndrelNfse {

namespace {
// A static inside a function is created on first use, so it is ready even if another global object
// asks for it during start-up. programa returns a reference to this object, so a later configurar
// changes what earlier callers see.
Programa &atual()
{
    static Programa p;
    return p;
}

// A variable that is unset or holds only spaces falls back to the default. Trailing slashes are
// removed so that callers can append a path starting with "/" without doubling it.
QString daVariavel(const char *variavel, const char *padrao)
{
    QString v = qEnvironmentVariable(variavel).trimmed();
    if (v.isEmpty())
        v = QString::fromLatin1(padrao);
    while (v.endsWith(QLatin1Char('/')))
        v.chop(1);
    return v;
}
} // namespace

void configurar(const Programa &programa) { atual() = programa; }

const Programa &programa() { return atual(); }

QString urlBase(const QString &ambiente)
{
    // Only the exact text "1" selects production. Any other value, even an empty one, leads to the
    // test environment, and nomeDoAmbiente follows the same rule.
    if (ambiente == QLatin1String("1"))
        return daVariavel("ONDREL_NFSE_PRODUCAO", "https://sefin.nfse.gov.br/SefinNacional");
    return daVariavel("ONDREL_NFSE_TESTE", "https://sefin.producaorestrita.nfse.gov.br/SefinNacional");
}

QString urlPortal() { return daVariavel("ONDREL_NFSE_PORTAL", "https://www.nfse.gov.br"); }

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString dhEmiAgora()
{
    // The clock is read once, so that the time and its offset belong to the same instant even
    // around a clock change.
    const QDateTime d = QDateTime::currentDateTime();
    const int deslocamento = d.offsetFromUtc();
    // The sign is written separately, so the division works on the absolute value: -10800 seconds
    // become 180 minutes, then 3 and 0, giving "-03:00".
    const int minutos = std::abs(deslocamento) / 60;
    return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
           + (deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QLatin1Char('0')).arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Expects a year and month such as "2025-03", which becomes "2025-03-01". The input is not checked
// here.
QString dataCompetencia(const QString &competencia) { return competencia + QStringLiteral("-01"); }

QString nomeDoAmbiente(const QString &ambiente)
{
    return ambiente == QLatin1String("1") ? QStringLiteral("Produção") : QStringLiteral("Teste (produção restrita)");
}

QString soDigitos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    // Por caractere, não por código UTF-16: há dígitos decimais fora do plano básico (pares substitutos)
    const QStringView v(texto);
    for (qsizetype i = 0; i < v.size();) {
        const bool par = i + 1 < v.size() && v.at(i).isHighSurrogate() && v.at(i + 1).isLowSurrogate();
        const char32_t c = par ? QChar::surrogateToUcs4(v.at(i), v.at(i + 1)) : v.at(i).unicode();
        // Accepts any Unicode decimal digit, not only 0 to 9, so a digit from another script is
        // kept as typed. "12.345-6" becomes "123456".
        if (QChar::isDigit(c))
            r.append(v.mid(i, par ? 2 : 1));
        i += par ? 2 : 1;
    }
    return r;
}

QString textoDoMotivo(const QString &codigo, const QString &texto)
{
    if (codigo == QLatin1String("1"))
        return QStringLiteral("Erro na emissão: ") + texto;
    if (codigo == QLatin1String("2"))
        return QStringLiteral("Serviço não prestado: ") + texto;
    // Every code other than 1 and 2 ends here, including 9.
    return QStringLiteral("Outros: ") + texto;
}

// Works in a fixed order: typographic characters become plain ones, white space is tidied, what is
// still outside Latin-1 becomes "?", and the length is cut last. Replacing first saves dashes and
// curly quotes from turning into question marks.
QString textoParaNota(const QString &texto, bool variasLinhas, int tamanhoMaximo)
{
    QString t;
    t.reserve(texto.size());
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
            t.append(QLatin1Char('-'));
            break;
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
            t.append(QLatin1Char('\''));
            break;
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
            t.append(QLatin1Char('"'));
            break;
        case 0x2026:
            t.append(QStringLiteral("..."));
            break;
        case 0x2022: case 0x00B7: case 0x2023: case 0x2043:
            t.append(QLatin1Char('-'));
            break;
        case 0x00A0: case 0x202F: case 0x2007:
            t.append(QLatin1Char(' '));
            break;
        default:
            // Um caractere de controle vira espaço antes de juntar os brancos (o XML não aceita)
            if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                t.append(QLatin1Char(' '));
            else
                t.append(c);
        }
    }
    // The pair must be replaced before the lone carriage return, otherwise each Windows line break
    // would become two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (variasLinhas) {
        // Each line is tidied by itself because simplified also turns line breaks into spaces.
        // Empty lines in the middle survive.
        QStringList linhas = t.split(QLatin1Char('\n'));
        for (QString &l : linhas)
            l = l.simplified();
        t = linhas.join(QLatin1Char('\n'));
    } else {
        t = t.simplified();
    }
    // Além do Latin-1, um "?" por caractere (um par substituto, como um emoji, é um caractere só)
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.unicode() <= 0xFF) {
            r.append(c);
            continue;
        }
        r.append(QLatin1Char('?'));
        if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate())
            ++i;
    }
    // A negative limit means no limit. By now each character is a single UTF-16 unit, so the cut
    // cannot split one, and an ellipsis already counts as three.
    if (tamanhoMaximo >= 0 && r.size() > tamanhoMaximo)
        r.truncate(tamanhoMaximo);
    // Trimmed again because the cut may have left a space at the end; the result can therefore be
    // shorter than the limit.
    return r.trimmed();
}

QString urlConsultaPublica(const QString &chaveAcesso)
{
    // The key is appended as given, without percent-encoding, so it is expected to be plain
    // digits.
    return urlPortal() + QStringLiteral("/ConsultaPublica/?tpc=1&chave=") + chaveAcesso;
}

QString valorTexto(double valor)
{
    // Infinity and NaN come out as "0.00".
    if (!std::isfinite(valor))
        valor = 0;
    // Longe da faixa dos centavos em 64 bits (e onde o double já não tem centavos): como o double está
    if (std::fabs(valor) >= 1e15)
        return QString::number(valor, 'f', 2);
    // Meio centavo para longe do zero; a folga corrige o 1,005 que vira 100,4999... em centavos
    const qint64 centavos = std::llround(valor * 100.0 + (valor >= 0 ? 1e-7 : -1e-7));
    // The sign is kept apart because -5 / 100 is 0 in integers and would lose it: -0.05 gives -5
    // centavos and the text "-0.05". For the rounding, 1.005 becomes about 100.5000001, then 101,
    // and "1.01".
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("%1%2.%3")
        .arg(centavos < 0 ? QStringLiteral("-") : QString())
        .arg(absoluto / 100)
        .arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

QByteArray gzip(const QByteArray &dados)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer. An empty result
    // means failure, since even empty input produces a non-empty gzip.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray saida;
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream.
    saida.resize(qsizetype(deflateBound(&z, uLong(dados.size())) + 32));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = deflate(&z, Z_FINISH);
    const qsizetype tamanho = qsizetype(z.total_out);
    // The zlib state is released before the result is tested, which covers both success and
    // failure.
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        return QByteArray();
    saida.resize(tamanho);
    return saida;
}

bool gunzip(const QByteArray &gz, QByteArray *saida, qsizetype limite)
{
    saida->clear();
    if (gz.isEmpty())
        return false;
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.constData()));
    z.avail_in = uInt(gz.size());
    char pedaco[16384];
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef *>(pedaco);
        z.avail_out = sizeof(pedaco);
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            break;
        const qsizetype n = qsizetype(sizeof(pedaco) - z.avail_out);
        // The limit is tested before appending, so the output never grows beyond limite, however
        // much the data expands. Setting r matters: inflate may have returned Z_STREAM_END for
        // this very block, and the test after the loop would take that as success.
        if (saida->size() + n > limite) {
            r = Z_MEM_ERROR;
            break;
        }
        saida->append(pedaco, n);
        if (r == Z_OK && n == 0 && z.avail_in == 0) { // acabou a entrada antes do fim do gzip
            r = Z_DATA_ERROR;
            break;
        }
    }
    inflateEnd(&z);
    // Partial output is discarded on failure, so the caller sees either the complete content or
    // nothing.
    if (r != Z_STREAM_END) {
        saida->clear();
        return false;
    }
    return true;
}

bool abrirGZipB64(const QString &texto, QByteArray *saida, qsizetype limite)
{
    saida->clear();
    QByteArray b64 = texto.toLatin1();
    // Base64 may arrive broken into lines. simplified turns every run of white space into one
    // space, and the replacement then removes those.
    b64 = b64.simplified().replace(' ', QByteArray());
    // Refuses oversized text before decoding it: with a limite of 1000, more than 2000 characters
    // are turned away.
    if (b64.isEmpty() || b64.size() > limite * 2)
        return false;
    // With this option an invalid character fails the decoding instead of being skipped, so
    // damaged text does not reach gunzip.
    const auto r = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    return gunzip(*r, saida, limite);
}

} // namespace OndrelNfse

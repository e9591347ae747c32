/*
 * Checks and normalises Pix keys, builds the copy-and-paste payment text and draws it as a QR
 * code. A key passes first through normalizarChave; montarCopiaECola then joins it to a cleaned
 * name, city and identifier as nested fields and closes the text with a checksum. That finished
 * text is what gerarQrCode takes. The functions share no mutable state, and failures come back as
 * an empty string or a null image.
 */
#include "comum/pix/OndrelPix.h"

#include "comum/digitos/OndrelDigitos.h"

#include <QPainter>
#include <QRegularExpression>

#include <qrcodegen.hpp>

namespace OndrelPix {

namespace {

using OndrelDigitos::cnpjConfere;
using OndrelDigitos::cpfConfere;

using OndrelDigitos::soDigitos;

void falhar(QString *erro, const QString &motivo)
{
    if (erro)
        *erro = motivo;
}

// Só letras e dígitos ASCII, no máximo 25 (o que o identificador da transação aceita)
QString limparTxid(const QString &texto)
{
    QString t;
    t.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            t += c;
    }
    return t.left(25);
}

// Nome e cidade no payload: sem acentos (o acento cai, a letra fica), só espaço, letras e dígitos ASCII,
// espaços juntados e o corte no limite sem espaço sobrando na ponta
QString limparTexto(const QString &texto, int limite)
{
    // Form D splits "ã" into "a" plus a combining mark, and the filter below drops the mark: "São
    // José" becomes "Sao Jose". A hyphen is dropped without leaving a space.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString t;
    t.reserve(decomposto.size());
    for (const QChar c : decomposto) {
        const char16_t u = c.unicode();
        if (u == ' ' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            t += c;
    }
    t = t.simplified();
    if (t.size() > limite)
        t.truncate(limite);
    return t.trimmed();
}

// Identificador, tamanho em dois dígitos e o valor
QString campo(const char *id, const QString &valor)
{
    // campo("53", "986") gives "5303986". The size has to fit two digits: the longest e-mail key,
    // 77 characters, makes field 26 exactly 18 + 4 + 77 = 99. The value is joined after arg, so a
    // "%" inside an e-mail is not taken for a placeholder.
    return QLatin1String(id) + QStringLiteral("%1").arg(valor.size(), 2, 10, QLatin1Char('0')) + valor;
}

} // namespace

QString nomeDoTipo(TipoChave tipo)
{
    switch (tipo) {
    case Cpf: return QStringLiteral("CPF");
    case Cnpj: return QStringLiteral("CNPJ");
    case Celular: return QStringLiteral("Celular");
    case Email: return QStringLiteral("E-mail");
    case Aleatoria: return QStringLiteral("Chave aleatória");
    }
    return QString();
}

QString codigoDoTipo(TipoChave tipo)
{
    switch (tipo) {
    case Cpf: return QStringLiteral("cpf");
    case Cnpj: return QStringLiteral("cnpj");
    case Celular: return QStringLiteral("celular");
    case Email: return QStringLiteral("email");
    case Aleatoria: return QStringLiteral("aleatoria");
    }
    return QStringLiteral("cpf");
}

TipoChave tipoDoCodigo(const QString &codigo)
{
    for (TipoChave t : {Cnpj, Celular, Email, Aleatoria}) {
        if (codigo == codigoDoTipo(t))
            return t;
    }
    // Cpf is left out of the loop because it is also the answer for an empty or unknown code.
    return Cpf;
}

// Returns the key in the form that goes into the payload, or an empty string with the reason in
// erro. On success erro is left untouched.
QString normalizarChave(TipoChave tipo, const QString &chave, QString *erro)
{
    const QString texto = chave.trimmed();
    switch (tipo) {
    case Cpf: {
        const QString d = soDigitos(texto);
        if (cpfConfere(d))
            return d;
        falhar(erro, QStringLiteral("CPF inválido. Confira os 11 números."));
        return QString();
    }
    case Cnpj: {
        static const QRegularExpression foraDoCnpj(QStringLiteral("[^0-9A-Z]"));
        // Upper case comes first because the filter would delete lowercase letters, which a CNPJ
        // may contain.
        QString c = texto.toUpper();
        c.remove(foraDoCnpj);
        if (cnpjConfere(c))
            return c;
        falhar(erro, QStringLiteral("CNPJ inválido. Confira os 14 caracteres."));
        return QString();
    }
    case Celular: {
        QString d = soDigitos(texto);
        // The 55 is removed only from 13 digits, so an 11-digit number whose area code is 55 stays
        // whole. "(49) 99999-0000" ends as "+5549999990000".
        if (d.size() == 13 && d.startsWith(QLatin1String("55")))
            d = d.mid(2);
        if (d.size() == 11 && d.at(2) == QLatin1Char('9'))
            return QStringLiteral("+55") + d;
        falhar(erro, QStringLiteral("Celular inválido. Use DDD + número com o 9 (ex.: (49) 99999-0000)."));
        return QString();
    }
    case Email: {
        static const QRegularExpression padrao(
            QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}\\z"));
        const QString e = texto.toLower();
        // An empty e-mail returns empty without a message, unlike the other types.
        if (e.isEmpty())
            return QString();
        if (e.size() <= 77 && padrao.match(e).hasMatch())
            return e;
        falhar(erro, QStringLiteral("E-mail inválido."));
        return QString();
    }
    case Aleatoria: {
        static const QRegularExpression padrao(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\z"));
        const QString a = texto.toLower();
        if (padrao.match(a).hasMatch())
            return a;
        falhar(erro, QStringLiteral("Chave aleatória inválida. Ela tem 36 caracteres, no formato "
                                    "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (copie do app do banco)."));
        return QString();
    }
    }
    falhar(erro, QStringLiteral("Tipo de chave desconhecido."));
    return QString();
}

QString txid(const QString &referencia, const QString &competencia)
{
    return limparTxid(referencia + QLatin1Char('M') + competencia);
}

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char b : bytes) {
        // Going through quint8 keeps bytes from 0x80 up from being sign-extended into the
        // register.
        crc ^= quint16(quint8(b)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// The key is inserted as received, so it must already be normalised.
QString montarCopiaECola(const QString &chave, const QString &recebedor, const QString &cidade, qint64 centavos,
                         const QString &txid)
{
    QString id = limparTxid(txid);
    // The fallback comes after the cleaning, which would strip the asterisks.
    if (id.isEmpty())
        id = QStringLiteral("***");
    QString nome = limparTexto(recebedor, 25);
    if (nome.isEmpty())
        nome = QStringLiteral("RECEBEDOR");
    QString lugar = limparTexto(cidade, 15);
    if (lugar.isEmpty())
        lugar = QStringLiteral("BRASIL");

    QString p;
    p += campo("00", QStringLiteral("01"));
    p += campo("26", campo("00", QStringLiteral("br.gov.bcb.pix")) + campo("01", chave));
    p += campo("52", QStringLiteral("0000"));
    p += campo("53", QStringLiteral("986"));
    // Zero or less leaves the amount out. 12345 becomes "123.45", and 5 becomes "0.05".
    if (centavos > 0)
        p += campo("54", QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0')));
    p += campo("58", QStringLiteral("BR"));
    p += campo("59", nome);
    p += campo("60", lugar);
    p += campo("62", campo("05", id));
    p += QStringLiteral("6304");
    // The checksum covers its own "6304" header, so that is appended first. toUpper applies only
    // to the four hex digits; the key keeps its case.
    return p + QStringLiteral("%1").arg(crc16(p.toUtf8()), 4, 16, QLatin1Char('0')).toUpper();
}

QImage gerarQrCode(const QString &texto, int escala)
{
    const QByteArray utf8 = texto.toUtf8();
    try {
        const qrcodegen::QrCode qr =
            qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int n = qr.getSize();
        // Four blank modules on each side: 37 modules at scale 4 give (37 + 8) * 4 = 180 pixels.
        const int lado = (n + 8) * escala;
        QImage img(lado, lado, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter pintor(&img);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (qr.getModule(x, y))
                    pintor.fillRect((x + 4) * escala, (y + 4) * escala, escala, escala, Qt::black);
        pintor.end();
        return img;
    } catch (const qrcodegen::data_too_long &) {
        // Text too long for a QR code yields a null image.
        return QImage();
    }
}

} // namespace OndrelPix

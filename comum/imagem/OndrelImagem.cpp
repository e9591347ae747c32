/*
 * Builds the file dialog filter from the formats Qt can read on this computer, and turns a failed
 * image read into a Portuguese reason. motivo looks at the file itself first, then at the image's
 * dimensions, and only then at the error kept by the reader, so the more specific explanation
 * wins.
 */
#include "comum/imagem/OndrelImagem.h"

#include <QFile>
#include <QImageReader>

namespace OndrelImagem {

QString filtro(const QStringList &extensoes, const QString &legenda)
{
    const QList<QByteArray> lidos = QImageReader::supportedImageFormats();
    QStringList padroes;
    for (const QString &extensao : extensoes) {
        const QString e = extensao.toLower();
        // Qt lists its formats in lower case, hence the conversion. "JPG", "jpg" and "png" give
        // "*.jpg *.png" when both formats are readable.
        if (lidos.contains(e.toLatin1()) && !padroes.contains(QStringLiteral("*.") + e))
            padroes << QStringLiteral("*.") + e;
    }
    return legenda + QStringLiteral(" (") + padroes.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString motivo(const QImageReader &leitor, const QString &arquivo)
{
    if (QImageReader::imageFormat(arquivo).isEmpty()) {
        QFile f(arquivo);
        // A file that does not open leaves this empty, and the reader's own error decides further
        // down.
        const QByteArray inicio = f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
        // HEIC/HEIF (a caixa "ftyp" com a marca heic, heix, mif1...): este computador não lê
        if (inicio.mid(4, 4) == "ftyp")
            return QStringLiteral("formato HEIC, que este computador não lê: converta a foto para JPEG");
    }
    // Depois de uma leitura que falhou o leitor pode já não dizer o tamanho: um leitor novo lê só o cabeçalho
    QSize tamanho = leitor.size();
    if (!tamanho.isValid() && !arquivo.isEmpty())
        tamanho = QImageReader(arquivo).size();
    // Qt's limit is in megabytes, 0 meaning none, and the estimate is 4 bytes per pixel. With a
    // limit of 256, 8192 × 8192 just fits and 8193 × 8192 does not. Multiplying in qint64 avoids
    // int overflow.
    if (tamanho.isValid() && QImageReader::allocationLimit() > 0
        && qint64(tamanho.width()) * tamanho.height() * 4 > qint64(QImageReader::allocationLimit()) * 1024 * 1024)
        return QStringLiteral("a imagem é grande demais: %1 × %2 pixels").arg(tamanho.width()).arg(tamanho.height());
    switch (leitor.error()) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("o arquivo não foi encontrado");
    case QImageReader::DeviceError:
        return QStringLiteral("não consegui ler o arquivo");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("não é uma imagem que este computador lê; use JPEG, PNG, WebP ou BMP");
    case QImageReader::InvalidDataError:
        return QStringLiteral("o arquivo está danificado ou não é uma imagem");
    case QImageReader::UnknownError:
        break;
    }
    return QStringLiteral("a imagem não pôde ser lida");
}

} // namespace OndrelImagem

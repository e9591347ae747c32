// O JPEG sem metadados (sem EXIF nem XMP: sem câmera, data ou posição) das fotos de anúncios e de vistorias.
#include "anuncios/Anuncios.h"

#include "comum/imagem/OndrelImagem.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

bool Anuncios::temMetadados(const QByteArray &jpeg)
{
    const qsizetype n = jpeg.size();
    if (n < 4 || uchar(jpeg.at(0)) != 0xFF || uchar(jpeg.at(1)) != 0xD8 || n < 6)
        return true;
    qsizetype pos = 2;
    for (;;) {
        if (pos + 1 >= n || uchar(jpeg.at(pos)) != 0xFF)
            return true;
        const uchar marcador = uchar(jpeg.at(pos + 1));
        if (marcador == 0xDA)
            return false;
        if (marcador == 0xE1)
            return true;
        if (pos + 3 >= n)
            return true;
        const qsizetype tamanho = (qsizetype(uchar(jpeg.at(pos + 2))) << 8) | uchar(jpeg.at(pos + 3));
        if (pos + tamanho + 6 > n)
            return true;
        pos += tamanho + 2;
    }
}

QString Anuncios::filtroDeFotos()
{
    // Só o que este computador lê: a caixa não oferece um HEIC que depois seria recusado
    return OndrelImagem::filtro({QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                                 QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("bmp")});
}

QString Anuncios::motivoDaImagem(const QImageReader &leitor, const QString &arquivo)
{
    return OndrelImagem::motivo(leitor, arquivo);
}

QByteArray Anuncios::jpegLimpo(const QImage &imagem, int maiorLado, int limiteBytes)
{
    if (imagem.isNull() || maiorLado <= 0 || limiteBytes <= 0)
        return QByteArray();
    QImage reduzida = imagem;
    if (qMax(imagem.width(), imagem.height()) > maiorLado)
        reduzida = imagem.scaled(maiorLado, maiorLado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Uma tela nova, opaca e branca: o transparente vira branco, e nada do arquivo de origem
    // (textos, orientação, perfil) passa para a cópia
    QImage tela(reduzida.size(), QImage::Format_RGB32);
    tela.fill(Qt::white);
    {
        QPainter p(&tela);
        p.drawImage(0, 0, reduzida);
    }
    for (int qualidade = 85; qualidade >= 40; qualidade -= 5) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter escritor(&buffer, "jpeg");
        escritor.setQuality(qualidade);
        escritor.setOptimizedWrite(true);
        if (!escritor.write(tela))
            return QByteArray();
        buffer.close();
        if (bytes.size() > limiteBytes)
            continue;
        return temMetadados(bytes) ? QByteArray() : bytes;
    }
    return QByteArray();
}

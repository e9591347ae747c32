/*
 * Filters what enters a rich text document so that its pictures are carried inside it. Pasted or
 * dropped content goes through insertFromMimeData, which takes one branch: raw image, local files,
 * cleaned HTML or the base class. Pictures from the first two reach inserirImagem, which shrinks
 * them with limitada and inserts them as data URIs, while HTML has its img tags filtered first.
 * When the document asks for a picture, loadResource decodes data URIs itself and hands only qrc
 * names to the base class.
 */
#include "comum/documentos/EditorDeModelo.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comum/texto/OndrelTexto.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace {
// A figura de um data URI "data:image/...;base64,..."; nula quando não é um ou não abre
QImage imagemDoDataUri(const QString &uri)
{
    if (!uri.startsWith(QLatin1String("data:image/")))
        return QImage();
    const qsizetype virgula = uri.indexOf(QLatin1Char(','));
    if (virgula < 0)
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(QStringView(uri).mid(virgula + 1).toLatin1()));
}

// One remote address in the list makes the whole list count as not local, and so does an empty
// list, which would otherwise pass the loop and be taken for a paste of files.
bool arquivosLocais(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return false;
    for (const QUrl &u : urls)
        if (!u.isLocalFile())
            return false;
    return true;
}
} // namespace

EditorDeModelo::EditorDeModelo(QWidget *parent)
    : QTextEdit(parent)
{
}

QImage EditorDeModelo::limitada(const QImage &imagem)
{
    if (imagem.isNull())
        return QImage();
    QImage saida = imagem;
    // The picture is scaled to fit both limits at once: 1600 x 400 exceeds only the width, yet
    // becomes 800 x 200. Smaller pictures are never enlarged.
    if (saida.width() > kLarguraMaxima || saida.height() > kAlturaMaxima)
        saida = saida.scaled(kLarguraMaxima, kAlturaMaxima, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (saida.hasAlphaChannel()) {
        // The scan below reads each row as QRgb values, so the pixels must first be in a 32-bit
        // ARGB layout, whatever format the picture came in.
        const QImage argb = saida.convertToFormat(QImage::Format_ARGB32);
        bool opaca = true;
        for (int y = 0; y < argb.height() && opaca; ++y) {
            const auto *linha = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(linha[x]) != 255) {
                    opaca = false;
                    break;
                }
        }
        // A single pixel that is not fully opaque keeps the alpha channel for the whole picture.
        saida = opaca ? argb.convertToFormat(QImage::Format_RGB32) : argb;
    }
    return saida;
}

bool EditorDeModelo::inserirImagem(const QImage &imagem)
{
    const QImage figura = limitada(imagem);
    const QString uri = ModelosDocumento::imagemEmbutida(figura);
    if (uri.isEmpty())
        return false;
    // The resource is registered under the same URI that the format uses as its name, so the
    // document finds the reduced picture without decoding the URI again.
    document()->addResource(QTextDocument::ImageResource, QUrl(uri), figura);
    QTextImageFormat formato;
    formato.setName(uri);
    formato.setWidth(figura.width());
    formato.setHeight(figura.height());
    textCursor().insertImage(formato);
    return true;
}

bool EditorDeModelo::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || arquivosLocais(source->urls()) || QTextEdit::canInsertFromMimeData(source);
}

void EditorDeModelo::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    // Raw image data wins over file addresses and HTML when the source offers several. The branch
    // ends here even if the image cannot be read, so nothing else is pasted in its place.
    if (source->hasImage()) {
        const QImage imagem = qvariant_cast<QImage>(source->imageData());
        if (imagem.isNull())
            recusar(QStringLiteral("Não foi possível ler a imagem colada."));
        else
            inserirImagem(imagem);
        return;
    }
    if (arquivosLocais(source->urls())) {
        // Todas as figuras lidas antes de inserir: um arquivo ruim não deixa o colar pela metade
        QList<QImage> figuras;
        for (const QUrl &u : source->urls()) {
            QImageReader leitor(u.toLocalFile());
            // Applies the orientation stored in the file, so a photo taken sideways is inserted
            // upright and measured that way.
            leitor.setAutoTransform(true);
            const QImage imagem = leitor.read();
            if (imagem.isNull()) {
                recusar(QStringLiteral("Não foi possível colar \"%1\": o arquivo não é uma imagem que o sistema consiga ler.")
                            .arg(QFileInfo(u.toLocalFile()).fileName()));
                return;
            }
            figuras.append(imagem);
        }
        QTextCursor cursor = textCursor();
        // The edit block makes several pasted pictures a single undo step.
        cursor.beginEditBlock();
        for (const QImage &imagem : figuras)
            inserirImagem(imagem);
        cursor.endEditBlock();
        return;
    }
    if (source->hasHtml() && acceptRichText()) {
        // The source is const, so the filtered HTML travels in a new object together with the
        // plain text. Other formats are left behind.
        QMimeData limpo;
        limpo.setHtml(htmlSemFigurasDeFora(source->html()));
        if (source->hasText())
            limpo.setText(source->text());
        QTextEdit::insertFromMimeData(&limpo);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

QString EditorDeModelo::htmlSemFigurasDeFora(const QString &html)
{
    static const QRegularExpression tagImg(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression atributoSrc(QStringLiteral("\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString saida;
    qsizetype inicio = 0;
    auto it = tagImg.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        saida += QStringView(html).mid(inicio, m.capturedStart() - inicio);
        inicio = m.capturedEnd();
        const QRegularExpressionMatch src = atributoSrc.match(m.captured());
        QString uri;
        // The three groups stand for a double-quoted, single-quoted and bare src value; at most
        // one of them holds text. A tag without src leaves uri empty and is dropped below.
        if (src.hasMatch())
            for (int g = 1; g <= 3 && uri.isEmpty(); ++g)
                uri = src.captured(g).trimmed();
        // Figura de fora (http, arquivo, cid ...) não entra: o modelo leva as figuras dentro dele
        const QImage imagem = imagemDoDataUri(uri);
        if (imagem.isNull())
            continue;
        // A picture already within the limits keeps its tag untouched, including its other
        // attributes. A larger one gets a new tag that carries only the reduced picture and its
        // new size.
        if (imagem.width() <= kLarguraMaxima && imagem.height() <= kAlturaMaxima) {
            saida += m.captured();
            continue;
        }
        const QImage figura = limitada(imagem);
        saida += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
                     .arg(ModelosDocumento::imagemEmbutida(figura))
                     .arg(figura.width())
                     .arg(figura.height());
    }
    // Copies what follows the last tag, or the whole text when there was no img tag at all.
    saida += QStringView(html).mid(inicio);
    return saida;
}

QVariant EditorDeModelo::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("data")) {
        const QImage imagem = imagemDoDataUri(name.toString());
        if (!imagem.isNull())
            return imagem;
    }
    // Nada de fora: uma figura por endereço (http, arquivo ...) fica em branco, sem busca nenhuma
    if (name.scheme() != QLatin1String("qrc"))
        return QVariant::fromValue(QImage());
    return QTextEdit::loadResource(type, name);
}

void EditorDeModelo::recusar(const QString &mensagem)
{
    OndrelTexto::avisar(this, QStringLiteral("Colar imagem"), mensagem);
}

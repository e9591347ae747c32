#include "comum/documentos/ModelosDocumento.h"

#include <QBuffer>
#include <QImageReader>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
ModelosDocumento::Produto &produtoAtual()
{
    static ModelosDocumento::Produto produto;
    return produto;
}

// Mesmo texto e mesmo desenho da criação do banco do produto, lá repetido de propósito:
// comum não enxerga o app.
const char *const kCriarTabela =
    "CREATE TABLE IF NOT EXISTS documento_modelos ( id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR NOT NULL, "
    "contexto VARCHAR(12) NOT NULL DEFAULT '', html TEXT NOT NULL DEFAULT '', criado_em DATETIME DEFAULT '', "
    "atualizado_em DATETIME DEFAULT '')";
} // namespace

void ModelosDocumento::configurar(const Produto &produto) { produtoAtual() = produto; }

const ModelosDocumento::Produto &ModelosDocumento::produto() { return produtoAtual(); }

bool ModelosDocumento::garantirTabela(QString *erro)
{
    QSqlQuery q;
    const bool criou = q.exec(QLatin1String(kCriarTabela));
    if (!criou && erro)
        *erro = QStringLiteral("Não foi possível criar a tabela de modelos de documento: %1").arg(q.lastError().text());

    // Contagem que falha conta como tabela vazia: os modelos padrão são tentados assim mesmo.
    const bool temModelos = q.exec(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")) && q.next()
                            && q.value(0).toLongLong() > 0;
    if (!temModelos && produtoAtual().criarModelosPadrao)
        produtoAtual().criarModelosPadrao();
    return criou;
}

QString ModelosDocumento::logotipo()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT COALESCE(logotipo, '') FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

QImage ModelosDocumento::imagemDoLogotipo()
{
    const QString texto = logotipo();
    const int virgula = texto.indexOf(QLatin1Char(','));
    if (!texto.startsWith(QLatin1String("data:image/")) || virgula < 0)
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(texto.mid(virgula + 1).toLatin1()));
}

bool ModelosDocumento::salvarLogotipo(const QString &logotipo)
{
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "UPDATE meu_cadastro SET logotipo = ? WHERE id = (SELECT id FROM meu_cadastro ORDER BY id LIMIT 1)"));
    q.addBindValue(logotipo);
    return q.exec() && q.numRowsAffected() > 0;
}

QString ModelosDocumento::imagemEmbutida(const QImage &imagem)
{
    if (imagem.isNull())
        return QString();
    const bool png = imagem.hasAlphaChannel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (png)
        imagem.save(&buffer, "PNG");
    else
        imagem.save(&buffer, "JPEG", 90);
    return QStringLiteral("data:image/%1;base64,").arg(png ? QStringLiteral("png") : QStringLiteral("jpeg"))
           + QString::fromLatin1(bytes.toBase64());
}

// O recorte da borda em branco chega com o motor de documentos; aqui só o limite de tamanho.
QImage ModelosDocumento::prepararLogotipo(const QString &arquivo, QString *erro)
{
    QImageReader leitor(arquivo);
    leitor.setAutoTransform(true);
    QImage imagem = leitor.read();
    if (imagem.isNull()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível abrir esta imagem:\n") + leitor.errorString();
        return QImage();
    }
    const bool temAlfa = imagem.hasAlphaChannel();
    imagem = imagem.convertToFormat(QImage::Format_ARGB32);
    if (imagem.width() > 800 || imagem.height() > 400)
        imagem = imagem.scaled(800, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!temAlfa)
        imagem = imagem.convertToFormat(QImage::Format_RGB32);
    return imagem;
}

QString ModelosDocumento::filtroDeImagens()
{
    static const QStringList aceitos = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp")};
    QStringList padroes;
    for (const QByteArray &formato : QImageReader::supportedImageFormats()) {
        const QString f = QString::fromLatin1(formato).toLower();
        if (aceitos.contains(f) && !padroes.contains(QStringLiteral("*.") + f))
            padroes.append(QStringLiteral("*.") + f);
    }
    return QStringLiteral("Imagens (") + padroes.join(QLatin1Char(' ')) + QLatin1Char(')');
}

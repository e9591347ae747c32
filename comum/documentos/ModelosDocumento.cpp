#include "comum/documentos/ModelosDocumento.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>
#include <QVariant>
#include <QtDebug>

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

QVariant ModelosDocumento::idNovo(const QString &tabela)
{
    if (produtoAtual().novoId)
        return QVariant::fromValue<qint64>(produtoAtual().novoId(tabela));
    return QVariant(QMetaType::fromType<qint64>());
}

void ModelosDocumento::inserirModelo(const QString &nome, const QString &contexto, const QString &html)
{
    const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO documento_modelos (id, nome, contexto, html, criado_em, atualizado_em) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(idNovo(QStringLiteral("documento_modelos")));
    q.addBindValue(nome);
    q.addBindValue(contexto);
    q.addBindValue(html);
    q.addBindValue(agora);
    q.addBindValue(agora);
    if (!q.exec())
        qWarning() << "ModelosDocumento: erro ao criar o modelo padrão" << nome << q.lastError().text();
}

QList<ModelosDocumento::Modelo> ModelosDocumento::listar(const QString &contexto)
{
    QList<Modelo> modelos;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (contexto.isEmpty()) {
        q.prepare(QStringLiteral("SELECT id, nome, contexto, html FROM documento_modelos ORDER BY nome"));
    } else {
        q.prepare(QStringLiteral("SELECT id, nome, contexto, html FROM documento_modelos WHERE contexto = ? ORDER BY nome"));
        q.addBindValue(contexto);
    }
    if (!q.exec())
        return modelos;
    while (q.next())
        modelos.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return modelos;
}

QString ModelosDocumento::nomeDoContexto(const QString &contexto)
{
    return produtoAtual().nomeDoContexto ? produtoAtual().nomeDoContexto(contexto) : contexto;
}

QList<ModelosDocumento::Campo> ModelosDocumento::campos(const QString &contexto)
{
    return produtoAtual().campos ? produtoAtual().campos(contexto) : QList<Campo>();
}

QString ModelosDocumento::escaparHtml(const QString &texto)
{
    // Como o Qt::escape: < > & e aspas duplas; quebras de linha e aspas simples ficam
    return texto.toHtmlEscaped();
}

QString ModelosDocumento::preencher(const QString &html, const QMap<QString, QString> &valores)
{
    static const QRegularExpression marca(QStringLiteral("\\{([a-z_]+)\\}"));
    const QStringList &camposHtml = produtoAtual().camposHtml;
    QString saida;
    saida.reserve(html.size() + html.size() / 4);
    qsizetype inicio = 0;
    auto it = marca.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        saida += QStringView(html).mid(inicio, m.capturedStart() - inicio);
        const QString chave = m.captured(1);
        const QString valor = valores.value(chave).trimmed();
        if (valor.isEmpty())
            saida += QLatin1String("[preencher]");
        else if (camposHtml.contains(chave))
            saida += valor;
        else
            saida += escaparHtml(valor);
        inicio = m.capturedEnd();
    }
    saida += QStringView(html).mid(inicio);
    return saida;
}

QString ModelosDocumento::nomeSeguro(const QString &texto)
{
    static const QRegularExpression proibidos(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString t = texto;
    t.remove(proibidos);
    return t.simplified();
}

QString ModelosDocumento::dataBr(const QString &data)
{
    const QDate d = QDate::fromString(data, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString ModelosDocumento::dataExtenso(const QDate &data)
{
    if (!data.isValid())
        return QString();
    static const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    return ptBr.toString(data, QStringLiteral("d 'de' MMMM 'de' yyyy")).toLower();
}

QString ModelosDocumento::valorBr(qint64 centavos)
{
    const QString reais = QString::number(centavos / 100);
    QString agrupado;
    for (qsizetype i = 0; i < reais.size(); ++i) {
        const qsizetype restantes = reais.size() - i;
        if (i > 0 && restantes % 3 == 0 && reais.at(i - 1).isDigit())
            agrupado += QLatin1Char('.');
        agrupado += reais.at(i);
    }
    return agrupado + QLatin1Char(',') + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

QString ModelosDocumento::juntar(const QList<QString> &partes, const QString &separador)
{
    QStringList boas;
    for (const QString &p : partes) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            boas.append(t);
    }
    return boas.join(separador);
}

namespace {
const char *const kUnidades[] = {"",       "um",     "dois",      "três",      "quatro",   "cinco",  "seis",
                                 "sete",   "oito",   "nove",      "dez",       "onze",     "doze",   "treze",
                                 "catorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char *const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char *const kCentenas[] = {"",           "cento",      "duzentos",   "trezentos", "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// Um grupo de 1 a 999 por extenso
QString grupoPorExtenso(int n)
{
    if (n == 100)
        return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100)
        partes.append(QString::fromUtf8(kCentenas[n / 100]));
    const int resto = n % 100;
    if (resto >= 20) {
        QString d = QString::fromUtf8(kDezenas[resto / 10]);
        if (resto % 10)
            d += QStringLiteral(" e ") + QString::fromUtf8(kUnidades[resto % 10]);
        partes.append(d);
    } else if (resto > 0) {
        partes.append(QString::fromUtf8(kUnidades[resto]));
    }
    return partes.join(QStringLiteral(" e "));
}
} // namespace

QString ModelosDocumento::valorPorExtenso(qint64 centavos)
{
    const qint64 c = centavos < 0 ? -centavos : centavos;
    const qint64 reais = c / 100;
    const int cent = int(c % 100);
    QString textoReais;
    if (reais >= 1) {
        const int milhoes = int(reais / 1000000);
        const int milhares = int((reais / 1000) % 1000);
        const int unidades = int(reais % 1000);
        QStringList grupos;
        if (milhoes)
            grupos.append(grupoPorExtenso(milhoes) + (milhoes == 1 ? QStringLiteral(" milhão") : QStringLiteral(" milhões")));
        if (milhares)
            grupos.append(milhares == 1 ? QStringLiteral("mil") : grupoPorExtenso(milhares) + QStringLiteral(" mil"));
        if (unidades)
            grupos.append(grupoPorExtenso(unidades));
        // " e " antes do último só quando ele é menor que cem ou uma centena redonda
        const bool eAntesDoUltimo = unidades > 0 && (unidades < 100 || unidades % 100 == 0);
        for (qsizetype i = 0; i < grupos.size(); ++i) {
            if (i > 0)
                textoReais += (eAntesDoUltimo && i == grupos.size() - 1) ? QStringLiteral(" e ") : QStringLiteral(" ");
            textoReais += grupos.at(i);
        }
        if (reais == 1)
            textoReais += QStringLiteral(" real");
        else if (reais % 1000000 == 0)
            textoReais += QStringLiteral(" de reais");
        else
            textoReais += QStringLiteral(" reais");
    }
    QString textoCentavos;
    if (cent)
        textoCentavos = grupoPorExtenso(cent) + (cent == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    if (textoReais.isEmpty() && textoCentavos.isEmpty())
        return QStringLiteral("zero real");
    return juntar({textoReais, textoCentavos}, QStringLiteral(" e "));
}

// Ponto de extensão: o PDF, a abertura e as figuras embutidas chegam com o motor inteiro.
QByteArray ModelosDocumento::gerarPdf(const QString &) { return QByteArray(); }
void ModelosDocumento::prepararImagens(QTextDocument *) {}
bool ModelosDocumento::abrirPdf(const QString &, const QByteArray &, QString *) { return false; }
QString ModelosDocumento::tipoDosBytes(const QByteArray &) { return QString(); }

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

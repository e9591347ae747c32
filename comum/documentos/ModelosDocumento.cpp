#include "comum/documentos/ModelosDocumento.h"
#include "comum/imagem/OndrelImagem.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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
    q.addBindValue(html.isNull() ? QString(QLatin1String("")) : html); // NULL não entra: a coluna é NOT NULL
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
    // Só a forma exata: "2026-1-5" ou " 2026-01-05" não passam, mesmo que o leitor de datas as aceite
    const QDate d = QDate::fromString(data, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() || d.toString(QStringLiteral("yyyy-MM-dd")) != data)
        return QString();
    return d.toString(QStringLiteral("dd/MM/yyyy"));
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
    // Negativo (não previsto pelos que chamam) sai com o sinal na frente: "-0,05", não "0,-5"
    const quint64 c = centavos < 0 ? 0 - quint64(centavos) : quint64(centavos);
    const QString reais = QString::number(c / 100);
    QString agrupado;
    for (qsizetype i = 0; i < reais.size(); ++i) {
        const qsizetype restantes = reais.size() - i;
        if (i > 0 && restantes % 3 == 0)
            agrupado += QLatin1Char('.');
        agrupado += reais.at(i);
    }
    return (centavos < 0 ? QStringLiteral("-") : QString()) + agrupado + QLatin1Char(',')
           + QStringLiteral("%1").arg(c % 100, 2, 10, QLatin1Char('0'));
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
                                 "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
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

QString ModelosDocumento::centenaPorExtenso(int numero)
{
    return numero >= 1 && numero <= 999 ? grupoPorExtenso(numero) : QString();
}

QString ModelosDocumento::valorPorExtenso(qint64 centavos)
{
    // O valor absoluto, sem estourar no menor qint64
    const quint64 c = centavos < 0 ? 0 - quint64(centavos) : quint64(centavos);
    const quint64 reais = c / 100;
    const int cent = int(c % 100);
    QString textoReais;
    if (reais >= 1) {
        // Grupos de três dígitos, do maior ao menor; acima dos milhões seguem bilhões, trilhões e
        // quatrilhões, para que nenhum grupo passe de 999
        struct Escala
        {
            const char *um;
            const char *varios;
        };
        static const Escala kEscalas[] = {{"", ""},
                                          {"mil", "mil"},
                                          {"milhão", "milhões"},
                                          {"bilhão", "bilhões"},
                                          {"trilhão", "trilhões"},
                                          {"quatrilhão", "quatrilhões"},
                                          {"quintilhão", "quintilhões"}};
        int grupos[7] = {};
        quint64 resto = reais;
        for (int i = 0; i < 7 && resto > 0; ++i, resto /= 1000)
            grupos[i] = int(resto % 1000);
        QStringList textos;
        int ultimoGrupo = 0; // o valor do último grupo que não é zero, seja ele das unidades, do mil ou do milhão
        for (int i = 6; i >= 1; --i) {
            const int n = grupos[i];
            if (!n)
                continue;
            ultimoGrupo = n;
            if (i == 1)
                textos.append(n == 1 ? QStringLiteral("mil") : grupoPorExtenso(n) + QStringLiteral(" mil"));
            else
                textos.append(grupoPorExtenso(n) + QLatin1Char(' ')
                              + QString::fromUtf8(n == 1 ? kEscalas[i].um : kEscalas[i].varios));
        }
        const int unidades = grupos[0];
        if (unidades) {
            ultimoGrupo = unidades;
            textos.append(grupoPorExtenso(unidades));
        }
        // " e " antes do último grupo dito quando ele é menor que cem ou uma centena redonda, também quando
        // ele é o do mil ("um milhão e mil", "dois milhões e quinhentos mil"; mas "quinhentos e trinta mil")
        const bool eAntesDoUltimo = ultimoGrupo < 100 || ultimoGrupo % 100 == 0;
        for (qsizetype i = 0; i < textos.size(); ++i) {
            if (i > 0)
                textoReais += (eAntesDoUltimo && i == textos.size() - 1) ? QStringLiteral(" e ") : QStringLiteral(" ");
            textoReais += textos.at(i);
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

QByteArray ModelosDocumento::gerarPdf(const QString &html)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    {
        QPdfWriter escritor(&buffer);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        escritor.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        escritor.setTitle(QStringLiteral("Documento - ") + produtoAtual().nome);
        escritor.setCreator(produtoAtual().nome);

        QTextDocument documento;
        QFont fonte;
        fonte.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        fonte.setPointSize(12);
        documento.setDefaultFont(fonte);
        // Diagramado na resolução do próprio PDF e com a página já do tamanho da área útil: assim o
        // print não põe as suas margens de 2 cm nem o número da página, e ficam as nossas 20 mm.
        documento.documentLayout()->setPaintDevice(&escritor);
        documento.setPageSize(escritor.pageLayout().paintRectPixels(escritor.resolution()).size());
        documento.setHtml(html);
        prepararImagens(&documento);
        documento.print(&escritor);
    }
    buffer.close();
    return bytes;
}

void ModelosDocumento::prepararImagens(QTextDocument *documento)
{
    if (!documento)
        return;
    bool acrescentou = false;
    for (QTextBlock bloco = documento->begin(); bloco.isValid(); bloco = bloco.next()) {
        for (QTextBlock::iterator it = bloco.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragmento = it.fragment();
            if (!fragmento.isValid() || !fragmento.charFormat().isImageFormat())
                continue;
            const QString nome = fragmento.charFormat().toImageFormat().name();
            if (!nome.startsWith(QLatin1String("data:image/")))
                continue;
            const QUrl url(nome);
            if (documento->resource(QTextDocument::ImageResource, url).isValid())
                continue;
            const qsizetype virgula = nome.indexOf(QLatin1Char(','));
            if (virgula < 0)
                continue;
            const QImage imagem = QImage::fromData(QByteArray::fromBase64(nome.mid(virgula + 1).toLatin1()));
            if (imagem.isNull())
                continue;
            documento->addResource(QTextDocument::ImageResource, url, imagem);
            acrescentou = true;
        }
    }
    if (acrescentou)
        documento->markContentsDirty(0, documento->characterCount());
}

QString ModelosDocumento::tipoDosBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("%PDF-"))
        return QStringLiteral("pdf");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    return QString();
}

namespace {
// Nome de arquivo ou de pasta sem os caracteres proibidos e sem pontos nem brancos na frente:
// ".." e ".bashrc" não saem da pasta nem se escondem nela
QString nomeDeArquivo(const QString &texto)
{
    QString nome = ModelosDocumento::nomeSeguro(texto);
    qsizetype inicio = 0;
    while (inicio < nome.size() && (nome.at(inicio) == QLatin1Char('.') || nome.at(inicio).isSpace()))
        ++inicio;
    nome = nome.mid(inicio);
    while (!nome.isEmpty() && (nome.endsWith(QLatin1Char('.')) || nome.back().isSpace()))
        nome.chop(1);
    return nome;
}

// O nome sempre com a extensão do tipo achado nos bytes: uma extensão outra (".desktop", ".sh")
// é trocada, e sem extensão ela é posta; assim o desktop nunca executa o que foi guardado
QString comExtensao(const QString &nome, const QString &tipo)
{
    const QStringList aceitas = tipo == QLatin1String("jpg") ? QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg")}
                                                             : QStringList{tipo};
    QString base = nome;
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    if (ponto > 0) {
        const QString sufixo = nome.mid(ponto + 1);
        if (aceitas.contains(sufixo.toLower()))
            return nome;
        // Parece extensão (letras e dígitos, ao menos uma letra): sai; senão ("12.2026", "1.2 João") fica no nome
        static const QRegularExpression extensao(QStringLiteral("^(?=.*[A-Za-z])[A-Za-z0-9]{1,12}\\z"));
        if (extensao.match(sufixo).hasMatch())
            base = nome.left(ponto);
    }
    // Nomes longos demais o sistema de arquivos recusa: corta-se a base, nunca a extensão
    while (base.toUtf8().size() + tipo.size() + 1 > 240) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base.trimmed() + QLatin1Char('.') + tipo;
}
} // namespace

namespace {
constexpr QFileDevice::Permissions kSoDoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A pasta em 700 e os arquivos dela em 600; um atalho lá dentro fica como está (mudar o modo seguiria o atalho).
// O que vale é a pasta: fechada, nenhuma outra conta chega aos arquivos, mesmo a um que não mudou de modo
bool soDoDono(const QString &pasta)
{
    if (!QFile::setPermissions(pasta, kSoDoDono | QFileDevice::ExeOwner))
        return false;
    const QFileInfoList dentro = QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &arquivo : dentro)
        if (!arquivo.isSymLink() && !QFile::setPermissions(arquivo.filePath(), kSoDoDono))
            qWarning().noquote() << "[ModelosDocumento] arquivo aberto antes não ficou só do dono:" << arquivo.filePath();
    return true;
}
} // namespace

bool ModelosDocumento::abrirPdf(const QString &nomeArquivo, const QByteArray &bytes, QString *erro)
{
    auto falha = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (bytes.isEmpty())
        return falha(QStringLiteral("O arquivo está vazio; não há o que abrir."));
    const QString tipo = tipoDosBytes(bytes);
    if (tipo.isEmpty())
        return falha(QStringLiteral("O arquivo guardado não é um PDF nem uma imagem; por segurança não foi aberto."));
    const QString nome = nomeDeArquivo(nomeArquivo);
    if (nome.isEmpty())
        return falha(QStringLiteral("O nome do arquivo não tem nenhum caractere que sirva para gravá-lo: \"%1\".")
                         .arg(nomeArquivo));
    const QString arquivo = comExtensao(nome, tipo);

    QString subpasta = nomeDeArquivo(produtoAtual().nome);
    if (subpasta.isEmpty())
        subpasta = QStringLiteral("documentos");
    const QString temporaria = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    const QString pasta = temporaria + QLatin1Char('/') + subpasta;
    QDir().mkpath(pasta);
    const QFileInfo infoPasta(pasta);
    // A pasta temporária costuma ser de todos: a nossa subpasta não pode ser atalho nem de outro usuário
    if (infoPasta.exists()) {
        bool deOutro = infoPasta.isSymLink() || !infoPasta.isDir();
#ifdef Q_OS_UNIX
        deOutro = deOutro || infoPasta.ownerId() != uint(::getuid());
#endif
        if (deOutro)
            return falha(QStringLiteral("A pasta temporária %1 não é uma pasta deste usuário; o arquivo não foi gravado.")
                             .arg(QDir::toNativeSeparators(pasta)));
        // Os documentos têm dados pessoais: só o dono lê a pasta e o que há nela, a cada uso (a pasta e os
        // arquivos que uma versão anterior deixou abertos a todos também)
        if (!soDoDono(pasta))
            return falha(QStringLiteral("A pasta temporária %1 não pôde ficar só deste usuário; o arquivo não foi gravado.")
                             .arg(QDir::toNativeSeparators(pasta)));
    }
    const QString caminho = QDir::cleanPath(pasta + QLatin1Char('/') + arquivo);
    if (!caminho.startsWith(pasta + QLatin1Char('/')) || caminho.mid(pasta.size() + 1).contains(QLatin1Char('/')))
        return falha(QStringLiteral("O nome do arquivo sairia da pasta temporária: \"%1\".").arg(nomeArquivo));

    // Um atalho deixado com o mesmo nome sai antes: grava-se o arquivo, nunca o destino do atalho
    if (QFileInfo(caminho).isSymLink())
        QFile::remove(caminho);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, kSoDoDono))
        return falha(f.errorString());
    if (f.write(bytes) != bytes.size()) {
        const QString texto = f.errorString();
        f.close();
        return falha(texto);
    }
    f.close();
    if (f.error() != QFileDevice::NoError)
        return falha(f.errorString());
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)))
        return true;
    // O desktop não tinha com que abrir: quem chamou diz o que aconteceu e onde o arquivo ficou
    return falha(semProgramaParaAbrir(tipo) + QStringLiteral(" O arquivo foi gravado em:\n")
                 + QDir::toNativeSeparators(caminho));
}

QString ModelosDocumento::semProgramaParaAbrir(const QString &tipo)
{
    const bool pdf = tipo == QLatin1String("pdf");
    return QStringLiteral("Nenhum programa deste computador abre arquivos %1 (instale um leitor de %2 e abra o arquivo "
                          "por ele).")
        .arg(pdf ? QStringLiteral("PDF") : QStringLiteral("de imagem"), pdf ? QStringLiteral("PDF") : QStringLiteral("imagens"));
}

const ModelosDocumento::Produto &ModelosDocumento::produto() { return produtoAtual(); }

QString ModelosDocumento::textoDoErro(const QSqlError &erro)
{
    return produtoAtual().textoDoErro ? produtoAtual().textoDoErro(erro) : erro.text();
}

bool ModelosDocumento::garantirTabela(QString *erro)
{
    QSqlQuery q;
    const bool criou = q.exec(QLatin1String(kCriarTabela));
    if (!criou && erro)
        *erro = QStringLiteral("Não foi possível criar a tabela de modelos de documento: %1").arg(textoDoErro(q.lastError()));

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

namespace {
// O retângulo do conteúdo: pixel com alfa de 16 para cima e algum de vermelho, verde e azul abaixo
// de 246; transparente e quase branco são fundo. Nulo quando a figura é só fundo.
QRect areaDoConteudo(const QImage &imagem)
{
    int esquerda = imagem.width(), direita = -1, topo = -1, base = -1;
    for (int y = 0; y < imagem.height(); ++y) {
        const QRgb *linha = reinterpret_cast<const QRgb *>(imagem.constScanLine(y));
        int primeiro = -1, ultimo = -1;
        for (int x = 0; x < imagem.width(); ++x) {
            const QRgb p = linha[x];
            if (qAlpha(p) >= 16 && (qRed(p) < 246 || qGreen(p) < 246 || qBlue(p) < 246)) {
                if (primeiro < 0)
                    primeiro = x;
                ultimo = x;
            }
        }
        if (primeiro < 0)
            continue;
        if (topo < 0)
            topo = y;
        base = y;
        esquerda = qMin(esquerda, primeiro);
        direita = qMax(direita, ultimo);
    }
    if (topo < 0)
        return QRect();
    return QRect(QPoint(esquerda, topo), QPoint(direita, base));
}
} // namespace

QImage ModelosDocumento::prepararLogotipo(const QString &arquivo, QString *erro)
{
    // Figura enorme (20.000 pixels de largura) é lida já reduzida a caber em 4000 x 4000: JPEG e PNG
    // colorido decodificam assim sem ocupar a figura inteira na memória
    const QSize teto(4000, 4000);
    QSize tamanho;
    auto ler = [&](QString *motivo) {
        QImageReader leitor(arquivo);
        leitor.setAutoTransform(true);
        tamanho = leitor.size();
        if (tamanho.isValid() && (tamanho.width() > teto.width() || tamanho.height() > teto.height()))
            leitor.setScaledSize(tamanho.scaled(teto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        const QImage lida = leitor.read();
        if (lida.isNull())
            *motivo = OndrelImagem::motivo(leitor, arquivo);
        return lida;
    };
    QString motivo;
    QImage imagem = ler(&motivo);
    // PNG em cinza ou de paleta o leitor decodifica inteiro antes de reduzir e recusa se passar do
    // seu limite de memória: tenta-se de novo com um limite maior, mas ainda limitado (um byte por pixel)
    const int limiteMb = QImageReader::allocationLimit();
    const qint64 pixels = tamanho.isValid() ? qint64(tamanho.width()) * tamanho.height() : 0;
    constexpr int kLimiteMaiorMb = 512;
    const bool passaDoLimite = limiteMb > 0 && pixels * 4 > qint64(limiteMb) * 1024 * 1024;
    if (imagem.isNull() && passaDoLimite && limiteMb < kLimiteMaiorMb && pixels <= qint64(kLimiteMaiorMb) * 1024 * 1024) {
        QImageReader::setAllocationLimit(kLimiteMaiorMb);
        imagem = ler(&motivo);
        QImageReader::setAllocationLimit(limiteMb);
    }
    if (imagem.isNull()) {
        if (passaDoLimite)
            motivo = QStringLiteral("A figura tem %1 x %2 pixels, grande demais para ser lida. Reduza-a num editor "
                                    "de imagens e tente de novo.")
                         .arg(tamanho.width())
                         .arg(tamanho.height());
        if (erro)
            *erro = QStringLiteral("Não foi possível abrir esta imagem:\n") + motivo;
        return QImage();
    }
    const bool temAlfa = imagem.hasAlphaChannel();
    imagem = imagem.convertToFormat(QImage::Format_ARGB32);

    const QRect conteudo = areaDoConteudo(imagem);
    if (conteudo.isValid()) {
        const int margem = qMax(2, qMin(imagem.width(), imagem.height()) / 100);
        imagem = imagem.copy(conteudo.adjusted(-margem, -margem, margem, margem).intersected(imagem.rect()));
    }
    // Uma figura fina (4000 x 1) não pode virar 800 x 0, que é imagem nula
    if (imagem.width() > 800 || imagem.height() > 400)
        imagem = imagem.scaled(imagem.size().scaled(800, 400, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!temAlfa)
        imagem = imagem.convertToFormat(QImage::Format_RGB32);
    return imagem;
}

QString ModelosDocumento::filtroDeImagens()
{
    return OndrelImagem::filtro({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                 QStringLiteral("gif"), QStringLiteral("webp")});
}

#include "comuns/Arquivos.h"

#include "banco/PastaSegura.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <cstdlib>
#include <cstdio>

bool Arquivos::gravarInteiro(const QString &caminho, const QByteArray &bytes, QString *erro)
{
    // Na pasta de dados: só do dono e nunca através de um atalho plantado lá (o QSaveFile segue o atalho e
    // grava onde ele aponta)
    if (PastaSegura::dentro(caminho))
        return PastaSegura::gravar(caminho, bytes, erro);
    // O temporário trocado pelo nome final tomaria o lugar de um dispositivo (ou de um canal) com esse nome
    const QFileInfo destino(caminho);
    if (destino.exists() && !destino.isFile()) {
        if (erro)
            *erro = QStringLiteral("%1 não é um arquivo comum.").arg(QDir::toNativeSeparators(caminho));
        return false;
    }
    QSaveFile arquivo(caminho);
    // O flush antes do commit: o commit sozinho não vê a escrita que parou no meio ao esvaziar o buffer
    // (disco cheio, limite de tamanho), e poria no lugar um arquivo cortado
    if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size() && arquivo.flush() && arquivo.commit())
        return true;
    if (erro)
        *erro = arquivo.errorString();
    arquivo.cancelWriting();
    return false;
}

// O temporário que soma o SHA-256 do que passa por ele
class Arquivos::AosPedacos::Arquivo final : public QFile
{
public:
    explicit Arquivo(const QString &nome)
        : QFile(nome)
        , m_resumo(QCryptographicHash::Sha256)
    {
    }
    QByteArray sha256Hex() const { return m_resumo.result().toHex(); }

protected:
    qint64 writeData(const char *dados, qint64 n) override
    {
        const qint64 escritos = QFile::writeData(dados, n);
        if (escritos > 0)
            m_resumo.addData(QByteArrayView(dados, escritos));
        return escritos;
    }

private:
    QCryptographicHash m_resumo;
};

Arquivos::AosPedacos::AosPedacos(const QString &caminho)
    : m_caminho(caminho)
    , m_arquivo(std::make_unique<Arquivo>(caminho + QStringLiteral(".recebendo")))
{
}

Arquivos::AosPedacos::~AosPedacos() { descartar(); }

void Arquivos::AosPedacos::descartar()
{
    if (m_concluido)
        return;
    m_arquivo->close();
    QFile::remove(m_arquivo->fileName());
}

QIODevice *Arquivos::AosPedacos::dispositivo() { return m_arquivo.get(); }

QByteArray Arquivos::AosPedacos::sha256Hex() const { return m_arquivo->sha256Hex(); }

bool Arquivos::AosPedacos::abrir(QString *erro)
{
    const QString temporario = m_arquivo->fileName();
    const QFileInfo destino(m_caminho);
    if (PastaSegura::dentro(m_caminho) && PastaSegura::passaPorAtalho(destino.absolutePath())) {
        if (erro)
            *erro = PastaSegura::recusaDeAtalho(destino.absolutePath());
        return false;
    }
    if (destino.exists() && !destino.isFile() && !destino.isSymLink()) {
        if (erro)
            *erro = QStringLiteral("%1 não é um arquivo comum.").arg(QDir::toNativeSeparators(m_caminho));
        return false;
    }
    // O que sobrou de um download que parou sai (um atalho sai ele mesmo, sem seguir); criado novo, o
    // temporário nunca é um atalho plantado no lugar
    QFile::remove(temporario);
    if (!m_arquivo->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (erro)
            *erro = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(temporario), m_arquivo->errorString());
        return false;
    }
    if (PastaSegura::dentro(temporario))
        PastaSegura::proteger(temporario);
    return true;
}

bool Arquivos::AosPedacos::concluir(QString *erro)
{
    const QString temporario = m_arquivo->fileName();
    auto falhar = [&](const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_caminho), motivo);
        m_arquivo->close();
        QFile::remove(temporario);
        return false;
    };
    if (!m_arquivo->isOpen())
        return falhar(QStringLiteral("o arquivo não foi aberto"));
    // O flush antes de fechar: a escrita que parou ao esvaziar o buffer (disco cheio) não passa por inteira
    if (!m_arquivo->flush() || m_arquivo->error() != QFileDevice::NoError)
        return falhar(m_arquivo->errorString());
    m_arquivo->close();
    // O rename troca o nome, também o de um atalho, sem seguir para onde ele aponta
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(m_caminho).constData()) != 0) {
        QFile::remove(m_caminho);
        if (!QFile::rename(temporario, m_caminho))
            return falhar(QStringLiteral("não deu para pôr o arquivo no lugar"));
    }
    m_concluido = true;
    return true;
}

void Arquivos::Novos::anotar(const QString &caminho)
{
    if (!QFileInfo::exists(caminho) && !m_caminhos.contains(caminho))
        m_caminhos << caminho;
}

Arquivos::Novos::~Novos()
{
    for (const QString &caminho : m_caminhos)
        QFile::remove(caminho);
}

bool Arquivos::jpegCortado(const QByteArray &bytes)
{
    if (!bytes.startsWith(QByteArrayLiteral("\xFF\xD8")))
        return false;
    // O fluxo do JPEG segmento por segmento, até o fim da imagem (FF D9): o que vem depois dele (o vídeo
    // curto que muitos celulares guardam no mesmo arquivo, outra imagem) não é desta imagem. Cortado é só o
    // arquivo que acaba antes desse fim.
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype pos = 2;
    for (;;) {
        // O próximo marcador; bytes soltos antes dele são pulados, como o decodificador faz
        const qsizetype ff = bytes.indexOf('\xFF', pos);
        if (ff < 0)
            return true;
        pos = ff;
        while (pos < n && d[pos] == 0xFF)
            ++pos;
        if (pos >= n)
            return true;
        const uchar marcador = d[pos++];
        if (marcador == 0xD9)
            return false;
        // Sem tamanho: o 00 (um FF dos dados), o TEM e os de reinício
        if (marcador == 0x00 || marcador == 0x01 || (marcador >= 0xD0 && marcador <= 0xD8))
            continue;
        if (pos + 2 > n)
            return true;
        const qsizetype tamanho = (qsizetype(d[pos]) << 8) | d[pos + 1];
        if (tamanho < 2)
            continue;
        if (pos + tamanho > n)
            return true;
        pos += tamanho;
        if (marcador != 0xDA)
            continue;
        // Os dados da varredura vão até o primeiro FF que não é FF 00 (um FF dos dados) nem FF D0..D7
        for (;;) {
            const qsizetype i = bytes.indexOf('\xFF', pos);
            if (i < 0 || i + 1 >= n)
                return true;
            const uchar seguinte = d[i + 1];
            if (seguinte == 0x00 || (seguinte >= 0xD0 && seguinte <= 0xD7)) {
                pos = i + 2;
                continue;
            }
            if (seguinte == 0xFF) {
                pos = i + 1;
                continue;
            }
            pos = i;
            break;
        }
    }
}

namespace {

// O PNG bloco a bloco (tamanho, tipo, dados, CRC) até o IEND
bool pngCortado(const QByteArray &b)
{
    const auto *d = reinterpret_cast<const uchar *>(b.constData());
    const qsizetype n = b.size();
    qsizetype pos = 8;
    while (pos + 8 <= n) {
        const quint32 tamanho = (quint32(d[pos]) << 24) | (quint32(d[pos + 1]) << 16) | (quint32(d[pos + 2]) << 8) | d[pos + 3];
        const bool fim = b.mid(pos + 4, 4) == "IEND";
        // tamanho, tipo, dados e CRC
        const qint64 proximo = qint64(pos) + 12 + qint64(tamanho);
        if (proximo > n)
            return true;
        if (fim)
            return false;
        pos = qsizetype(proximo);
    }
    return true;
}

// O WebP declara no RIFF o tamanho do que vem depois dos 8 primeiros bytes
bool webpCortado(const QByteArray &b)
{
    const auto *d = reinterpret_cast<const uchar *>(b.constData());
    const quint32 declarado = quint32(d[4]) | (quint32(d[5]) << 8) | (quint32(d[6]) << 16) | (quint32(d[7]) << 24);
    return qint64(b.size()) < qint64(declarado) + 8 || declarado < 4;
}

quint32 u32le(const uchar *d) { return quint32(d[0]) | (quint32(d[1]) << 8) | (quint32(d[2]) << 16) | (quint32(d[3]) << 24); }

// O BMP até o fim dos pontos: o cabeçalho diz onde eles começam, a largura, a altura e os bits de cada um (as
// linhas vão de 4 em 4 bytes); o comprimido diz o tamanho dos dados ou, sem ele, o do arquivo
bool bmpCortado(const QByteArray &b)
{
    const auto *d = reinterpret_cast<const uchar *>(b.constData());
    const qint64 n = b.size();
    if (n < 26)
        return true;
    const qint64 inicio = u32le(d + 10);
    const quint32 cabecalho = u32le(d + 14);
    qint64 largura = 0;
    qint64 altura = 0;
    qint64 bits = 0;
    quint32 compressao = 0;
    qint64 dados = 0;
    if (cabecalho == 12) {
        largura = quint16(d[18] | (d[19] << 8));
        altura = quint16(d[20] | (d[21] << 8));
        bits = quint16(d[24] | (d[25] << 8));
    } else {
        if (n < 38)
            return true;
        largura = qint32(u32le(d + 18));
        altura = qint32(u32le(d + 22));
        bits = quint16(d[28] | (d[29] << 8));
        compressao = u32le(d + 30);
        dados = u32le(d + 34);
    }
    if (n < 14 + qint64(cabecalho) || inicio > n)
        return true;
    // Sem compressão (e os de máscaras de cor): as linhas inteiras
    if (compressao == 0 || compressao == 3 || compressao == 6) {
        const qint64 linha = (std::abs(largura) * bits + 31) / 32 * 4;
        const qint64 linhas = std::abs(altura);
        if (linhas == 0)
            return false;
        // A linha que sozinha já não cabe no que resta diz que falta, sem a conta que passaria de 64 bits
        if (linha > (n - inicio) / linhas + 1)
            return true;
        return inicio + linha * linhas > n;
    }
    if (dados > 0)
        return inicio + dados > n;
    return qint64(u32le(d + 2)) > n;
}

bool ehJpeg(const QByteArray &b) { return b.startsWith(QByteArray("\xFF\xD8\xFF", 3)); }
bool ehPng(const QByteArray &b) { return b.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)); }
bool ehWebp(const QByteArray &b) { return b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP"; }
bool ehBmp(const QByteArray &b) { return b.startsWith("BM"); }

// Os bytes são só o começo da assinatura de um dos formatos: a foto cortada antes de ela acabar
bool soOComecoDeUmaAssinatura(const QByteArray &b)
{
    if (b.isEmpty())
        return false;
    for (const QByteArray &assinatura : {QByteArray("\xFF\xD8\xFF", 3), QByteArray("\x89PNG\r\n\x1A\n", 8), QByteArray("RIFF")})
        if (b.size() < assinatura.size() && assinatura.startsWith(b))
            return true;
    // O RIFF com o tamanho, antes de chegar ao "WEBP" (ou no meio dele)
    return b.size() < 12 && b.startsWith("RIFF") && QByteArray("WEBP").startsWith(b.mid(8));
}

} // namespace

bool Arquivos::imagemCortada(const QByteArray &b)
{
    if (ehJpeg(b))
        return jpegCortado(b);
    if (ehPng(b))
        return pngCortado(b);
    if (ehWebp(b))
        return webpCortado(b);
    if (ehBmp(b))
        return bmpCortado(b);
    return soOComecoDeUmaAssinatura(b);
}

bool Arquivos::imagemInteira(const QByteArray &b) { return (ehJpeg(b) || ehPng(b) || ehWebp(b)) && !imagemCortada(b); }

bool Arquivos::fotoInteiraNoDisco(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // O arquivo vazio não é foto nenhuma: é o que sobrou de uma gravação que não aconteceu
    const QByteArray bytes = f.readAll();
    return !bytes.isEmpty() && !imagemCortada(bytes);
}

bool Arquivos::pdfInteiro(const QByteArray &b)
{
    if (!b.startsWith("%PDF-"))
        return false;
    // O fim do PDF fica nos últimos 1024 bytes (o que os leitores toleram depois dele): o último "%%EOF",
    // e antes dele o "startxref" com o lugar da tabela de referências, que fica antes dele
    const qsizetype eof = b.lastIndexOf("%%EOF");
    if (eof < 0 || b.size() - eof > 1024)
        return false;
    // Depois do último "%%EOF" só o fim de linha e o enchimento: o PDF assinado traz uma revisão depois da outra,
    // e o cortado no meio da última ainda tem o "%%EOF" da anterior perto do fim, seguido do começo da que faltou
    for (qsizetype i = eof + 5; i < b.size(); ++i) {
        const char c = b.at(i);
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '\f' && c != '\0')
            return false;
    }
    const qsizetype xref = b.lastIndexOf("startxref", eof);
    if (xref < 0)
        return false;
    bool ok = false;
    const qint64 onde = b.mid(xref + 9, eof - xref - 9).trimmed().toLongLong(&ok);
    if (!ok || onde < 0 || onde >= xref)
        return false;
    // O linearizado traz um "%%EOF" logo depois da primeira página: o tamanho que ele declara diz se o resto veio
    const qsizetype lin = b.left(1024).indexOf("/Linearized");
    if (lin >= 0) {
        const qsizetype l = b.indexOf("/L ", lin);
        if (l >= 0 && l < 1024) {
            qsizetype fimDoNumero = l + 3;
            while (fimDoNumero < b.size() && std::isdigit(uchar(b.at(fimDoNumero))))
                ++fimDoNumero;
            const qint64 tamanho = b.mid(l + 3, fimDoNumero - l - 3).toLongLong(&ok);
            if (ok && tamanho != b.size())
                return false;
        }
    }
    return true;
}

#include "comuns/Arquivos.h"

#include "banco/PastaSegura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

bool Arquivos::imagemInteira(const QByteArray &b)
{
    if (b.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return !jpegCortado(b);
    if (b.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        return true;
    return b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP";
}

bool Arquivos::fotoInteiraNoDisco(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return !jpegCortado(f.readAll());
}

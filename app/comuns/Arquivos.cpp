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

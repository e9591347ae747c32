#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Gravação de arquivos inteiros, e a conferência de que uma foto veio inteira.
namespace Arquivos {

// Grava os bytes por um nome temporário e só no fim troca pelo nome pedido: ou o arquivo fica
// inteiro, ou o que já existia com o mesmo nome continua como estava. Falso quando não gravou, com
// o motivo do sistema em erro (o texto do arquivo, antes de a gravação ser desfeita). Dentro da pasta de
// dados, o arquivo é só do dono e um atalho no caminho é recusado, nunca seguido (PastaSegura::gravar).
bool gravarInteiro(const QString &caminho, const QByteArray &bytes, QString *erro = nullptr);

// Verdadeiro para um JPEG (começa em FF D8) cortado no meio: lido segmento a segmento, os bytes acabam antes
// do fim da imagem (FF D9). Um JPEG assim ainda abre, com o que falta em cinza. O que vem depois do fim (o
// vídeo curto das fotos de celular) não conta.
bool jpegCortado(const QByteArray &bytes);
// Os bytes são uma imagem que veio inteira: começam como JPEG, PNG ou WebP e, sendo JPEG, não estão
// cortados. Uma resposta completa pode trazer a foto que já estava cortada no servidor.
bool imagemInteira(const QByteArray &bytes);
// O arquivo abre e, sendo JPEG, chega ao fim da imagem: a foto cortada no disco (por uma versão antiga, pelo
// disco que encheu, pela cópia que parou) conta como faltando
bool fotoInteiraNoDisco(const QString &caminho);

// Os arquivos que uma operação grava antes da linha do banco que os cita: se a linha não grava, os que ela
// criou saem (os que já existiam antes dela, de outra linha, ficam). Anote antes de gravar cada um.
class Novos
{
public:
    Novos() = default;
    ~Novos();
    Novos(const Novos &) = delete;
    Novos &operator=(const Novos &) = delete;

    void anotar(const QString &caminho);
    // A operação terminou (ou os arquivos são de outra linha): nada sai
    void manter() { m_caminhos.clear(); }

private:
    QStringList m_caminhos;
};

} // namespace Arquivos

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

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
// Verdadeiro para uma imagem JPEG, PNG, WebP ou BMP que acaba antes do próprio fim: o JPEG antes do FF D9, o PNG
// antes do bloco IEND, o WebP antes do tamanho que o cabeçalho RIFF declara, o BMP antes da última linha de
// pontos; e para os bytes que são só o começo da assinatura de um deles. Outros formatos: falso.
bool imagemCortada(const QByteArray &bytes);
// Os bytes são uma imagem que veio inteira: começam como JPEG, PNG ou WebP e não estão cortados. Uma resposta
// completa pode trazer a foto que já estava cortada no servidor.
bool imagemInteira(const QByteArray &bytes);
// O arquivo abre, não está vazio e, sendo JPEG, PNG, WebP ou BMP, chega ao fim da imagem: a foto cortada no disco (por uma versão
// antiga, pelo disco que encheu, pela cópia que parou) conta como faltando
bool fotoInteiraNoDisco(const QString &caminho);
// Os bytes são um PDF inteiro: começam como PDF e terminam no fim dele ("startxref" e "%%EOF", depois dele só
// espaço), e o PDF linearizado tem o tamanho que declara. O PDF cortado ainda começa com "%PDF".
bool pdfInteiro(const QByteArray &bytes);

// Um arquivo que chega aos pedaços (um download grande): vai para um temporário ao lado do nome pedido, criado
// novo (nunca através de um atalho) e, na pasta de dados, só do dono; só concluir o põe no lugar do nome pedido,
// inteiro. Sem concluir, o temporário sai e o que havia com o nome pedido continua como estava.
class AosPedacos
{
public:
    explicit AosPedacos(const QString &caminho);
    ~AosPedacos();
    AosPedacos(const AosPedacos &) = delete;
    AosPedacos &operator=(const AosPedacos &) = delete;

    bool abrir(QString *erro = nullptr);
    QIODevice *dispositivo();
    bool concluir(QString *erro = nullptr);
    // Desiste agora: o temporário sai já (não quando o objeto sair)
    void descartar();
    // O SHA-256 (hexadecimal minúsculo) do que foi escrito até aqui, somado enquanto chegava: conferir um
    // arquivo grande não pede que ele seja lido de novo
    QByteArray sha256Hex() const;

private:
    class Arquivo;
    QString m_caminho;
    std::unique_ptr<Arquivo> m_arquivo;
    bool m_concluido = false;
};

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

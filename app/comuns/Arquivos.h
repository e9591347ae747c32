#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Gravação de arquivos inteiros.
namespace Arquivos {

// Grava os bytes por um nome temporário e só no fim troca pelo nome pedido: ou o arquivo fica
// inteiro, ou o que já existia com o mesmo nome continua como estava. Falso quando não gravou, com
// o motivo do sistema em erro (o texto do arquivo, antes de a gravação ser desfeita). Dentro da pasta de
// dados, o arquivo é só do dono e um atalho no caminho é recusado, nunca seguido (PastaSegura::gravar).
bool gravarInteiro(const QString &caminho, const QByteArray &bytes, QString *erro = nullptr);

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

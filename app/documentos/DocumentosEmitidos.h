#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Os arquivos que o sistema emite, guardados no banco (documentos_emitidos), cada um preso ao
// registro de que é (contexto + id). Todo gravador passa por aqui.
namespace DocumentosEmitidos {

// Uma linha da lista, sem os bytes
struct Linha
{
    qint64 id = 0;
    QString criadoEm;
    QString nomeArquivo;
    QString contexto;
};

// Uma linha da tela de documentos: a linha sem os bytes e o último pedido de assinatura (maior id)
// em que ela é a enviada ou a cópia assinada; situacao vazia quando não há pedido
struct LinhaDaTela
{
    qint64 id = 0;
    QString criadoEm;
    QString nomeArquivo;
    QString contexto;
    qint64 idAssinatura = 0;
    QString situacao;
    int assinados = 0;
    int total = 0;
    bool teste = false;
};

// Quem grava é a operação que emite o arquivo, e ela confere o nível do usuário no seu módulo.
// Grava um arquivo (id de DbLocal::novoId, nome tornado seguro, tamanho, bytes, hora local).
// Devolve o id da linha nova; 0 quando não gravou, com a razão do banco em *erro.
qint64 gravar(const QString &contexto, qint64 idRegistro, const QString &nomeArquivo, const QByteArray &conteudo,
              QString *erro = nullptr);
// As linhas do contexto (todas com contexto vazio), do id maior para o menor; vazia se a consulta falhar
QList<Linha> listar(const QString &contexto);
// As linhas do contexto (todas com contexto vazio) com a assinatura de cada uma, do id maior para o
// menor, numa consulta só (nunca uma por linha) e sem ler os bytes; vazia se a consulta falhar
QList<LinhaDaTela> listarParaATela(const QString &contexto);
// Há algum pedido de assinatura aguardando (de qualquer documento)?
bool haAssinaturaAguardando();
// Nome e bytes de uma linha; falso quando não há a linha. Bytes vazios = ainda não chegaram aqui.
bool ler(qint64 id, QString *nomeArquivo, QByteArray *conteudo);
// Pede o nível de excluir em Documentos
bool excluir(qint64 id, QString *erro = nullptr);

} // namespace DocumentosEmitidos

#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Monta e executa o INSERT ou o UPDATE de uma linha a partir das colunas e valores de um registro.
// Cada nome de coluna é conferido contra a tabela (PRAGMA table_info) antes de entrar no comando:
// nada que venha de fora vira SQL. Os modelos traduzem os seus registros para Valores e chamam aqui.
namespace Linha {

// Colunas e valores na ordem em que vão para o comando
using Valores = QList<QPair<QString, QVariant>>;

// Se a tabela tem esta coluna (a lista de colunas de cada tabela é lida uma vez por conexão aberta)
bool temColuna(const QString &tabela, const QString &coluna);

// INSERT da linha; com `id` não nulo e *id == 0 pede um id novo (DbLocal::novoId) e o devolve em *id.
// Falso, com o texto do driver em *erro, quando uma coluna não existe ou o comando falhou.
bool inserir(const QString &tabela, const Valores &valores, qint64 *id = nullptr, QString *erro = nullptr);

// UPDATE das colunas na linha em que `colunaChave` = `chave`; falso como em inserir, e também quando
// nenhuma linha tem a chave (o registro foi apagado): então *erro diz textoDoRegistroQueSumiu().
bool atualizar(const QString &tabela, const Valores &valores, const QString &colunaChave, const QVariant &chave,
               QString *erro = nullptr);

// O texto de quando o registro a atualizar não existe mais
QString textoDoRegistroQueSumiu();

// UPDATE por id quando *id > 0, senão INSERT com id novo devolvido em *id
bool gravar(const QString &tabela, qint64 *id, const Valores &valores, QString *erro = nullptr);

// Esquece as colunas lidas (depois de fechar ou reabrir o banco)
void esquecerColunas();

} // namespace Linha

#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// O desenho que o arquivo tem agora, lido direto do SQLite (sem o QSqlQuery e os seus QVariant):
// os nomes do sqlite_master numa consulta só e, só quando pedidas, as colunas das tabelas. A
// abertura confere por aqui o que falta, em vez de um CREATE ... IF NOT EXISTS por tabela.
// É uma fotografia: depois de criar ou mudar algo, lê-se de novo.
namespace Desenho {

struct Coluna
{
    QString nome;
    QString tipo; // como declarado
    bool chave = false;
};

struct Objetos
{
    bool ok = false;
    QString erro; // o do driver, quando a leitura falhou
    QSet<QString> tabelas, indices;
};

// Os nomes das tabelas e dos índices do banco principal da conexão
Objetos lerObjetos(const QSqlDatabase &db);

// As colunas de cada tabela pedida, na ordem da tabela; a tabela que não existe fica de fora.
// Falso (com o erro em *erro) quando a leitura falhou.
bool lerColunas(const QSqlDatabase &db, const QStringList &tabelas, QHash<QString, QList<Coluna>> *colunas,
                QString *erro = nullptr);

} // namespace Desenho

#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// Passos que levam um banco antigo à versão atual, um por versão.
struct Migracao
{
    int versao;
    QString descricao;
    std::function<bool(QSqlDatabase &, QString *)> passo;
};

const QList<Migracao> &migracoes();

// Acrescenta a coluna quando falta; nomes são constantes do programa, nunca entrada do usuário.
bool garantirColuna(QSqlDatabase &db, const QString &tabela, const QString &coluna, const QString &definicao,
                    QString *erro = nullptr);

// Cópia de segurança (VACUUM INTO) em db-backup antes de atualizar um banco da versão v.
bool copiaAntesDaAtualizacao(QSqlDatabase &db, const QString &caminhoBanco, int v, QString *erro);

// Aplica, cada um na sua transação, os passos acima da versão v.
bool aplicarMigracoes(QSqlDatabase &db, int v, QString *erro);

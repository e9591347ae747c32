#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// O desenho de todas as tabelas do banco, criado numa passada só ao abrir.
struct EntradaEsquema
{
    QString tabela;
    QString criar;          // CREATE TABLE IF NOT EXISTS ...
    QStringList seguintes;  // índices e linhas iniciais, feitos só junto com a tabela
};

// A lista de criação, na ordem em que as tabelas são feitas.
const QList<EntradaEsquema> &listaDoEsquema();

// Coluna acrescentada pela passada onde faltar (tabela antiga sem ela, e nenhum passo a traz)
struct ColunaGarantida
{
    const char *tabela;
    const char *coluna;
    const char *definicao;
};
QList<ColunaGarantida> colunasGarantidas();

// Cria, numa transação, as tabelas que faltam (com seus índices e linhas iniciais) e
// acrescenta as colunas garantidas que faltam.
bool criarEsquema(QSqlDatabase &db, QString *erro = nullptr);

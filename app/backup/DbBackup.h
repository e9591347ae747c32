#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Cópias locais do banco na pasta "db-backup": uma por dia do mês, feitas ao fechar o programa.
class DbBackup
{
public:
    DbBackup() = delete;

    // A cópia de hoje, "db-%1-%2h%3.db" (dia, hora, minuto), no lugar da cópia anterior do mesmo dia
    static bool executar(QString *erro = nullptr);
    // O mesmo, com a data e a hora dadas (os testes fixam o relógio)
    static bool executarEm(const QDateTime &agora, QString *erro = nullptr);
    // A parte demorada, do banco `banco` para a pasta `pasta`, por uma conexão própria: serve fora da linha
    // da janela (o fechamento do programa espera por ela mostrando o que faz). A `continuar` falsa para a
    // cópia no meio, sem mexer nas cópias que já estavam lá
    static bool copiar(const QString &banco, const QString &pasta, const QDateTime &agora, QString *erro = nullptr,
                       const std::function<bool()> &continuar = {});
};

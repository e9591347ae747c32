#pragma once

#include <QDateTime>
#include <QString>

// Cópias locais do banco na pasta "db-backup": uma por dia do mês, feitas ao fechar o programa.
class DbBackup
{
public:
    DbBackup() = delete;

    // A cópia de hoje, "db-%1-%2h%3.db" (dia, hora, minuto), no lugar da cópia anterior do mesmo dia
    static bool executar(QString *erro = nullptr);
    // O mesmo, com a data e a hora dadas (os testes fixam o relógio)
    static bool executarEm(const QDateTime &agora, QString *erro = nullptr);
};

#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Gatilhos mantidos pelo programa (captura de mudanças, registro de atividades).
namespace Gatilhos {

// (nome, CREATE TRIGGER completo), na ordem de criação
using Lista = QList<QPair<QString, QString>>;

// Deixa no banco exatamente os gatilhos pedidos entre os de nome começado por um dos prefixos:
// cria o que falta, recria o que mudou de texto (comparado com sqlite_master.sql) e apaga o que
// ninguém pede mais. Tudo numa transação: recriar os duzentos e tantos a cada abertura custava
// a maior parte da partida. Falso com o erro do driver (e o começo do comando) em *erro.
bool sincronizar(QSqlDatabase &db, const QStringList &prefixos, const Lista &pedidos, QString *erro = nullptr);

} // namespace Gatilhos

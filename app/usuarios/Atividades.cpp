#include "usuarios/Atividades.h"

// Ponto de extensão: o registro de atividades chega com o subsistema de usuários.
bool Atividades::garantirColunas(QSqlDatabase &, QString *) { return true; }

bool Atividades::preparar(QSqlDatabase &, QString *) { return true; }

void Atividades::iniciarSessao(const QString &, const QString &) {}

void Atividades::encerrarSessao() {}

void Atividades::pausar(bool) {}

#pragma once

#include "usuarios/Atividades.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// O histórico de um usuário ou a lixeira (lixeira = true), com o "Restaurar"; a explicação tem um
// "%1" para a quantidade de linhas mostradas.
void mostrarAtividades(QWidget *parent, const QString &titulo, const QString &explicacao,
                       std::function<QList<Atividades::Atividade>()> fonte, bool lixeira);

#pragma once

#include <QApplication>
#include <QCursor>

// O cursor de espera enquanto a guarda vive: o trabalho que prende a janela por um instante (ler um desenho,
// gravar um mês) mostra que está andando, e o cursor volta mesmo numa saída antecipada
class CursorDeEspera
{
public:
    CursorDeEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorDeEspera() { QApplication::restoreOverrideCursor(); }
    CursorDeEspera(const CursorDeEspera &) = delete;
    CursorDeEspera &operator=(const CursorDeEspera &) = delete;
};

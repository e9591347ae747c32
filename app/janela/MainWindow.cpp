#include "janela/MainWindow.h"

#include <QLabel>

// Ponto de extensão: o menu, o despacho de telas e a barra de status chegam com a janela principal.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("tarvelo — versão de teste"));
    resize(1200, 760);
    auto *aviso = new QLabel(QStringLiteral("Esta parte do tarvelo ainda não está disponível."), this);
    aviso->setAlignment(Qt::AlignCenter);
    setCentralWidget(aviso);
}

#pragma once

#include <QMainWindow>

// Janela principal: menu, área de conteúdo e barra de status.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

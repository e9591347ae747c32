#pragma once

#include <QObject>
#include <QString>

class QWidget;

// O que uma tela diz sem o usuário ter pedido (o que a busca sozinha ao abrir a tela trouxe): dentro da
// janela principal espera na barra de status, sem tomar o clique que ia para a tela; a tela aberta sem a
// janela (sem ninguém ouvindo) mostra a caixa de sempre.
class AvisoDeFundo final : public QObject
{
    Q_OBJECT
public:
    static AvisoDeFundo &instancia();

    static void avisar(QWidget *tela, bool problema, const QString &titulo, const QString &texto);

Q_SIGNALS:
    void aviso(bool problema, const QString &titulo, const QString &texto);

private:
    using QObject::QObject;
};

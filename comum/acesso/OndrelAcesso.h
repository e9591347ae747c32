#pragma once

#include <QObject>

class QWidget;

// Bloqueio por inatividade e senha esquecida.
namespace OndrelAcesso {

class BloqueioInatividade : public QObject
{
    Q_OBJECT
public:
    static BloqueioInatividade &instancia();

    void iniciar(QWidget *janela);
    void recarregar();
    int minutos() const;
    void bloquearAgora();
    void bloquear();
    bool bloqueado() const { return m_bloqueado; }

private:
    BloqueioInatividade() = default;
    bool m_bloqueado = false;
};

} // namespace OndrelAcesso

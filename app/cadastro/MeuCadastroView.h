#pragma once

#include "janela/TelaBase.h"

#include <QList>
#include <QPair>

// Tela "Configurações": o cadastro da imobiliária e as páginas de configuração de cada assunto.
class MeuCadastroView : public TelaBase
{
    Q_OBJECT
public:
    explicit MeuCadastroView(QWidget *parent = nullptr);

    // Os assuntos, na ordem em que aparecem: (ícone, legenda)
    static QList<QPair<QString, QString>> assuntos();
    void mostrarAssunto(const QString &legenda);
    QString assuntoAtual() const;
    void esconderLista(bool esconder);

    bool podeSair() override;

signals:
    void temaEscolhido(const QString &tema);
    void posicaoMenuEscolhida(const QString &posicao);
    void temaSalvo(const QString &tema);
    void posicaoMenuSalva(const QString &posicao);

private:
    QString m_assunto;
};

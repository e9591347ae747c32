#pragma once

#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>

// Os avisos das tarefas de fundo (o PIX recebido, o que a rede juntou, o pedido de entrada na rede, os avisos aos
// inquilinos que não saíram) esperam na barra de status, num botão com o título inteiro, em vez de abrir uma caixa
// sozinhos: a caixa que aparece no meio do trabalho toma o clique (ou a tecla) que ia para a tela. O clique no botão,
// quando o usuário quiser, abre o mais antigo com o texto de sempre; os outros ficam na fila.
class AvisosNaBarra final : public QPushButton
{
public:
    explicit AvisosNaBarra(QWidget *pai);

    // O título vai no botão; o resumo (a primeira linha do texto), na dica; abrir mostra o aviso inteiro
    void acrescentar(const QString &titulo, const QString &resumo, std::function<void()> abrir);
    int quantos() const { return int(m_avisos.size()); }
    QStringList titulos() const;
    // Abre o mais antigo e o tira da fila (o clique do usuário)
    void abrirOPrimeiro();

private:
    void mostrar();

    struct Aviso
    {
        QString titulo;
        QString resumo;
        std::function<void()> abrir;
    };
    QList<Aviso> m_avisos;
};

#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

// As janelas dos avisos fora das passadas automáticas: os que sairiam agora (com os que falharam e podem ir
// de novo) e a checagem de uma vez por dia que oferece abri-la.
class AvisosView
{
public:
    AvisosView() = delete;

    // A janela "Avisos que sairiam agora", modal
    static void abrirPendentes(QWidget *parent);
    // Uma vez por dia, no horário de trabalho: oferece mandar o que vence e reenviar o que falhou
    static void checagemDiaria(QWidget *parent);

    // A checagem em duas partes, para quem não pode abrir a caixa na hora (a janela principal, que a põe na barra de
    // status: uma caixa que abre sozinha no meio do trabalho toma o clique do usuário). Vazia quando não há o que
    // oferecer; o dia fica usado como na checagem inteira
    struct Oferta
    {
        QString titulo;
        QString texto;
        QString informativo;
        bool resolverAntes = false;
        bool vazia() const { return texto.isEmpty(); }
    };
    static Oferta ofertaDoDia();
    // A caixa da oferta (com o título inteiro à vista) e, no "Ver e reenviar", a janela dos pendentes
    static void mostrarOferta(QWidget *parent, const Oferta &oferta);

    // "1 aviso", "0 avisos", "3 avisos"
    static QString contagem(int n, const QString &singular, const QString &plural);
    // "R$ 1.234,56"
    static QString emReais(double valor);
    // Tabela sem linhas, uma coluna por legenda, sem edição, seleção por linha, a última coluna esticada
    static QTableWidget *novaTabela(const QStringList &legendas, QWidget *parent);
};

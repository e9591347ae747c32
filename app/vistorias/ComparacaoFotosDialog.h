#pragma once

#include "vistorias/Vistorias.h"

#include <QDialog>
#include <QList>
#include <QRectF>

class CampoValor;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class VistoriaDialog;

// "Entrada × Saída": cada foto da vistoria de entrada é um ponto, ao lado da foto da saída do mesmo
// lugar, com a semelhança como ajuda; o veredito de cada ponto (igual, ou mudou com o reparo) vai ao
// banco na hora. Daqui saem também a troca da foto da saída, o laudo comparativo e a aprovação.
class ComparacaoFotosDialog : public QDialog
{
    Q_OBJECT
public:
    // O editor já gravou o cabeçalho; travada = a caixa "Vistoria concluída" marcada
    ComparacaoFotosDialog(VistoriaDialog *editor, int idVistoria, int idBase, bool travada);

    // A linha de um ponto na lista da esquerda: a marca, o número e o cômodo
    static QString textoDoPonto(const Vistorias::Par &par);
    // A imagem de uma foto no tamanho dado, com o quadro amarelo da região quando ela tem medida
    static QPixmap imagemDaFoto(const QString &arquivo, const QSize &tamanho, const QRectF &regiao = QRectF());

private:
    void preencherLista();
    void mostrarPonto(int linha);
    void salvarPonto();
    void atualizarSituacao();
    void trocarFotoDaSaida();
    void mandarParaAprovacao();
    void emitirLaudo();
    void abrirFotosDoPonto();

    VistoriaDialog *m_editor = nullptr;
    int m_id = 0;
    int m_idBase = 0;
    bool m_travada = false;
    QList<Vistorias::Par> m_pontos;
    int m_atual = -1;
    bool m_carregando = false;

    QLabel *m_resumo = nullptr;
    QListWidget *m_lista = nullptr;
    QLabel *m_tituloPonto = nullptr;
    QLabel *m_fotoEntrada = nullptr;
    QLabel *m_fotoSaida = nullptr;
    QLabel *m_dica = nullptr;
    QButtonGroup *m_grupo = nullptr;
    QRadioButton *m_igual = nullptr;
    QRadioButton *m_mudou = nullptr;
    QLineEdit *m_observacao = nullptr;
    CampoValor *m_reparo = nullptr;
    QPushButton *m_btTrocar = nullptr;
    QPushButton *m_btAnterior = nullptr;
    QPushButton *m_btProximo = nullptr;
    QLabel *m_aprovacao = nullptr;
};

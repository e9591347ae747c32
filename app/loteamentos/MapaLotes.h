#pragma once

#include "loteamentos/Loteamentos.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// O mapa do loteamento: a planta (imagem) com um marcador por lote, ou os contornos do desenho pintados
// na cor da situação. A rodinha aproxima em volta do ponteiro, arrastar move, o clique num lote avisa
// loteClicado e, marcando, o clique na planta avisa pontoClicado (frações da imagem, 0 a 1).
class MapaLotes : public QWidget
{
    Q_OBJECT

public:
    explicit MapaLotes(QWidget *parent = nullptr);

    void definirPlanta(const QImage &imagem);
    void definirDesenho(const Loteamentos::Desenho &desenho);
    void usarDesenho(bool usar);
    void definirLotes(const QList<Loteamentos::Lote> &lotes);
    void selecionar(int idImovel);
    void modoMarcar(bool marcar);
    void ajustar();
    void centralizar(int idImovel);

    QRectF mundo() const;
    QPointF mundoParaTela(const QPointF &p) const;
    QPointF telaParaMundo(const QPointF &s) const;
    double escalaInteira() const;
    QPointF paraTela(double x, double y) const;
    QPointF paraPlanta(const QPointF &s) const;
    double raio() const;
    int loteEm(const QPointF &s) const;

    bool modoDesenho() const;
    bool temPlanta() const { return !planta.isNull(); }
    bool temContornos() const { return !desenho.contornos.isEmpty(); }
    const Loteamentos::Desenho &desenhoAtual() const { return desenho; }
    double escalaAtual() const { return escala; }
    QPointF deslocamentoAtual() const { return deslocamento; }
    int loteSelecionado() const { return selecionado; }

signals:
    void loteClicado(int idImovel);
    void pontoClicado(double x, double y);

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QImage planta;
    Loteamentos::Desenho desenho;
    bool comDesenho = true;
    QList<Loteamentos::Lote> lotes;
    int selecionado = 0;
    bool marcando = false;
    double escala = 1.0;
    QPointF deslocamento;
    QPointF pontoApertado;
    QPointF deslocamentoApertado;
    bool apertado = false;
    bool arrastou = false;
    bool ajustado = false;

    const Loteamentos::Lote *loteDe(int id) const;
};

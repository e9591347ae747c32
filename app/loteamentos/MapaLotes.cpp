/*
 * Paints the lots of a loteamento over a plan image or over vector contours, and turns mouse input
 * into panning, zooming and clicks reported by signals. What is on show defines a world rectangle,
 * in image pixels or drawing units, and one scale plus one offset take it to the screen for
 * painting and back again for hit tests. Replacing the image or the drawing, or switching between
 * them, refits the view, while new lots or a new selection just repaint it. Lot positions on the
 * image are kept as fractions of its size, so they do not depend on the zoom.
 */
#include "loteamentos/MapaLotes.h"

#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

MapaLotes::MapaLotes(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the pointing hand
    // over a lot would not appear.
    setMouseTracking(true);
    setMinimumSize(300, 300);
    setFocusPolicy(Qt::StrongFocus);
}

void MapaLotes::definirPlanta(const QImage &imagem)
{
    planta = imagem;
    // Cleared before the attempt because ajustar() gives up on a widget that is still too small;
    // resizeEvent() then sees the flag down and tries again.
    ajustado = false;
    ajustar();
}

void MapaLotes::definirDesenho(const Loteamentos::Desenho &d)
{
    desenho = d;
    ajustado = false;
    ajustar();
}

void MapaLotes::usarDesenho(bool usar)
{
    comDesenho = usar;
    ajustado = false;
    ajustar();
}

// Zoom and offset stay as they are. Pointers obtained earlier from loteDe() point into the old
// list and must not be kept across this call.
void MapaLotes::definirLotes(const QList<Loteamentos::Lote> &l)
{
    lotes = l;
    update();
}

void MapaLotes::selecionar(int idImovel)
{
    selecionado = idImovel;
    update();
}

void MapaLotes::modoMarcar(bool marcar)
{
    marcando = marcar;
    setCursor(marcar ? Qt::CrossCursor : Qt::ArrowCursor);
    update();
}

// Asking for the drawing is not enough: with no contours the widget falls back to the image, even
// if there are background lines.
bool MapaLotes::modoDesenho() const { return comDesenho && !desenho.contornos.isEmpty(); }

// Contours spanning (100, 200) to (300, 260) give a world from (95, 195) to (305, 265), the 5
// units being a margin around the lines. An empty rectangle means there is nothing to show, and
// callers test for it before dividing or drawing.
QRectF MapaLotes::mundo() const
{
    if (modoDesenho()) {
        QRectF r;
        for (const QPolygonF &p : desenho.contornos)
            r = r.isNull() ? p.boundingRect() : r.united(p.boundingRect());
        for (const QPolygonF &p : desenho.fundo)
            r = r.united(p.boundingRect());
        return r.adjusted(-5, -5, 5, 5);
    }
    if (!planta.isNull())
        return QRectF(0, 0, planta.width(), planta.height());
    return QRectF(0, 0, 0, 0);
}

QPointF MapaLotes::mundoParaTela(const QPointF &p) const
{
    QPointF local = p;
    if (modoDesenho()) {
        const QRectF m = mundo();
        // The drawing's y grows upwards and the screen's downwards, so y is measured from the top
        // edge of the world. With a world from (95, 195) to (305, 265), the point (100, 260)
        // becomes (5, 5).
        local = QPointF(p.x() - m.x(), m.y() + m.height() - p.y());
    }
    return deslocamento + escala * local;
}

// Exact inverse of mundoParaTela(); a change to the flip or the margin must reach both, or clicks
// will miss the shapes painted.
QPointF MapaLotes::telaParaMundo(const QPointF &s) const
{
    const QPointF local = (s - deslocamento) / escala;
    if (modoDesenho()) {
        const QRectF m = mundo();
        return QPointF(m.x() + local.x(), m.y() + m.height() - local.y());
    }
    return local;
}

// The smaller ratio makes the whole world fit: a 4000 x 2000 image in an 800 x 600 widget gives
// min(0.2, 0.3) = 0.2. The zoom limits and the marker radius are relative to this value.
double MapaLotes::escalaInteira() const
{
    const QRectF m = mundo();
    if (m.width() <= 0 || m.height() <= 0 || width() < 10 || height() < 10)
        return 1.0;
    return std::min(width() / m.width(), height() / m.height());
}

QPointF MapaLotes::paraTela(double x, double y) const
{
    return deslocamento + escala * QPointF(x * planta.width(), y * planta.height());
}

// Divides by the image size, so it needs a loaded plan. Results outside 0 to 1 mean a point off
// the image.
QPointF MapaLotes::paraPlanta(const QPointF &s) const
{
    const QPointF p = (s - deslocamento) / escala;
    return QPointF(p.x() / planta.width(), p.y() / planta.height());
}

double MapaLotes::raio() const
{
    // The radius is 9 px with the whole plan in view and follows the zoom within limits: 1.5 times
    // gives 13.5, twice gives 18 and is held at 16, half gives 4.5 and is raised to 7.
    const double r = 9 * escala / std::max(escalaInteira(), 1e-9);
    return std::clamp(r, 7.0, 16.0);
}

void MapaLotes::ajustar()
{
    const QRectF m = mundo();
    if (m.width() > 0 && m.height() > 0 && width() >= 10 && height() >= 10) {
        escala = escalaInteira();
        // Splits the leftover space evenly: 800 x 400 of scaled image in 800 x 600 leaves an
        // offset of (0, 100).
        deslocamento = (QPointF(width(), height()) - escala * QPointF(m.width(), m.height())) / 2;
        ajustado = true;
    }
    update();
}

const Loteamentos::Lote *MapaLotes::loteDe(int id) const
{
    for (const Loteamentos::Lote &l : lotes)
        if (l.id == id)
            return &l;
    return nullptr;
}

// Returns 0 when there is no lot at the point. In the drawing the contour's key is the lot id; on
// the image the first lot in list order within reach wins, with 2 px of slack around the circle.
int MapaLotes::loteEm(const QPointF &s) const
{
    if (modoDesenho()) {
        const QPointF p = telaParaMundo(s);
        for (auto it = desenho.contornos.constBegin(); it != desenho.contornos.constEnd(); ++it)
            if (it.value().containsPoint(p, Qt::OddEvenFill))
                return it.key();
        return 0;
    }
    if (planta.isNull())
        return 0;
    const double tolerancia = raio() + 2;
    for (const Loteamentos::Lote &l : lotes) {
        // A negative coordinate marks a lot not yet placed on the plan.
        if (l.mapaX < 0 || l.mapaY < 0)
            continue;
        const QPointF d = paraTela(l.mapaX, l.mapaY) - s;
        if (std::hypot(d.x(), d.y()) <= tolerancia)
            return l.id;
    }
    return 0;
}

// The selection changes even when the lot has no place to centre on; in that case the view stays
// put.
void MapaLotes::centralizar(int idImovel)
{
    selecionado = idImovel;
    const QRectF m = mundo();
    if (m.width() <= 0 || m.height() <= 0) {
        update();
        return;
    }
    QPointF centro;
    if (modoDesenho()) {
        const auto it = desenho.contornos.constFind(idImovel);
        if (it == desenho.contornos.constEnd()) {
            update();
            return;
        }
        centro = it.value().boundingRect().center();
    } else {
        const Loteamentos::Lote *l = loteDe(idImovel);
        if (!l || l->mapaX < 0 || l->mapaY < 0) {
            update();
            return;
        }
        centro = QPointF(l->mapaX * planta.width(), l->mapaY * planta.height());
    }
    const double inteira = escalaInteira();
    // Must come before the offset, since mundoParaTela() below uses the new scale. If the whole
    // view is 0.2, the result lies between 0.6 and 12, so a distant view moves closer and a near
    // one keeps its zoom.
    escala = std::max(std::min(escala, 60 * inteira), 3 * inteira);
    deslocamento += QPointF(width() / 2.0, height() / 2.0) - mundoParaTela(centro);
    update();
}

void MapaLotes::wheelEvent(QWheelEvent *e)
{
    const QRectF m = mundo();
    if (m.width() <= 0 || m.height() <= 0)
        return;
    const double fator = e->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
    const double inteira = escalaInteira();
    const double nova = std::max(std::min(60 * inteira, fator * escala), 0.5 * inteira);
    const QPointF p = e->position();
    // Keeps the point under the cursor still. On one axis, with cursor 100, offset 40 and scale
    // going from 1 to 1.2, the offset becomes 100 - 1.2 * 60 = 28, and world point 60 still lands
    // on 100.
    deslocamento = p - (nova / escala) * (p - deslocamento);
    escala = nova;
    update();
}

void MapaLotes::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    apertado = true;
    arrastou = false;
    pontoApertado = e->position();
    deslocamentoApertado = deslocamento;
}

void MapaLotes::mouseMoveEvent(QMouseEvent *e)
{
    if (apertado) {
        const QPointF d = e->position() - pontoApertado;
        // A small tremble still counts as a click: a move of (2, 2) adds up to 4 and is tolerated,
        // (3, 2) starts a drag. Once started, the drag stays one until the next press, even if the
        // mouse returns.
        if (std::abs(d.x()) + std::abs(d.y()) > 4)
            arrastou = true;
        if (arrastou) {
            // Computed from the offset saved at the press, so rounding does not pile up over
            // successive moves.
            deslocamento = deslocamentoApertado + d;
            update();
        }
        return;
    }
    // Leaves the cross cursor set by modoMarcar() in place.
    if (marcando)
        return;
    setCursor(loteEm(e->position()) != 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MapaLotes::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !apertado)
        return;
    apertado = false;
    if (arrastou)
        return;
    const QRectF m = mundo();
    if (m.width() <= 0 || m.height() <= 0)
        return;
    // Marking applies to the image; over the drawing a click still selects a lot. While marking, a
    // click off the image is swallowed and selects nothing.
    if (marcando && !modoDesenho()) {
        const QPointF p = paraPlanta(e->position());
        if (p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1)
            emit pontoClicado(p.x(), p.y());
        return;
    }
    if (const int id = loteEm(e->position()); id != 0)
        emit loteClicado(id);
}

void MapaLotes::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!ajustado)
        ajustar();
}

bool MapaLotes::event(QEvent *e)
{
    if (e->type() != QEvent::ToolTip)
        return QWidget::event(e);
    auto *ajuda = static_cast<QHelpEvent *>(e);
    const Loteamentos::Lote *l = loteDe(loteEm(ajuda->pos()));
    if (!l) {
        // An empty text makes Qt hide a tip left over from another lot.
        QToolTip::showText(ajuda->globalPos(), QString(), this);
        e->ignore();
        return true;
    }
    const QLocale local;
    QString texto = QStringLiteral("<b>") + l->titulo().toHtmlEscaped() + QStringLiteral("</b><br>") + Loteamentos::situacao(l->situacao()).nome
                    + QStringLiteral("<br>") + local.toString(l->area, 'f', 2) + QStringLiteral(" m²");
    // Zero is a valid slope and is shown; a negative one is omitted.
    if (l->declividade >= 0)
        texto += QStringLiteral(" · declividade ") + local.toString(l->declividade, 'f', 1) + QLatin1Char('%');
    if (l->valor > 0)
        texto += QStringLiteral("<br>R$ ") + local.toString(l->valor, 'f', 2);
    QToolTip::showText(ajuda->globalPos(), texto, this);
    return true;
}

void MapaLotes::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRectF m = mundo();
    if (m.width() <= 0 || m.height() <= 0) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Sem a planta ainda.\nClique em \"Planta...\" (a imagem ou o PDF) ou em \"Desenho...\" (os contornos dos "
                                  "lotes, do DWG/DXF do topógrafo)."));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    auto paraTelaPoligono = [this](const QPolygonF &poligono) {
        QPolygonF t;
        t.reserve(poligono.size());
        for (const QPointF &ponto : poligono)
            t << mundoParaTela(ponto);
        return t;
    };
    if (modoDesenho()) {
        p.setPen(QPen(QColor(QStringLiteral("#8c8c8c")), 1));
        p.setBrush(Qt::NoBrush);
        for (const QPolygonF &linha : desenho.fundo)
            p.drawPolyline(paraTelaPoligono(linha));
        // Indexes the lots once per paint instead of searching the list for each contour. The
        // pointers last just for this paint.
        QHash<int, const Loteamentos::Lote *> porId;
        for (const Loteamentos::Lote &l : lotes)
            porId.insert(l.id, &l);
        QFont fonte = font();
        fonte.setWeight(QFont::Bold);
        const QRectF tela(0, 0, width(), height());
        for (auto it = desenho.contornos.constBegin(); it != desenho.contornos.constEnd(); ++it) {
            const Loteamentos::Lote *l = porId.value(it.key());
            if (!l)
                continue;
            const QPolygonF t = paraTelaPoligono(it.value());
            const QRectF caixa = t.boundingRect();
            if (!caixa.intersects(tela))
                continue;
            QColor cor = Loteamentos::situacao(l->situacao()).cor;
            cor.setAlpha(170);
            p.setBrush(cor);
            p.setPen(l->id == selecionado ? QPen(QColor(QStringLiteral("#000000")), 3.5) : QPen(QColor(QStringLiteral("#3c3c3c")), 1));
            p.drawPolygon(t, Qt::OddEvenFill);
            if (caixa.width() > 14 && caixa.height() > 10) {
                // A third of the shorter side, held between 7 and 18 px: a 60 x 36 box gets 12 px
                // text.
                fonte.setPixelSize(int(std::clamp(std::min(caixa.width(), caixa.height()) / 3, 7.0, 18.0)));
                p.setFont(fonte);
                p.setPen(Qt::white);
                p.drawText(caixa, Qt::AlignCenter, l->quadra + l->lote);
            }
        }
        // Outlined after all the fills, so that neighbouring lots do not cover the highlight.
        if (const auto it = desenho.contornos.constFind(selecionado); it != desenho.contornos.constEnd()) {
            QColor azul(QStringLiteral("#1c7ed6"));
            azul.setAlpha(220);
            p.setPen(QPen(azul, 5));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(paraTelaPoligono(it.value()));
        }
        return;
    }
    p.drawImage(QRectF(deslocamento, QSizeF(escala * planta.width(), escala * planta.height())), planta);
    const double r = raio();
    QFont fonte = font();
    fonte.setWeight(QFont::Bold);
    fonte.setPixelSize(std::max(8, int(1.05 * r)));
    p.setFont(fonte);
    // The margin keeps a marker whose centre is just off the edge from vanishing while part of its
    // circle, at most 16 px in radius, is still visible.
    const QRect area = rect().adjusted(-20, -20, 20, 20);
    for (const Loteamentos::Lote &l : lotes) {
        if (l.mapaX < 0 || l.mapaY < 0)
            continue;
        const QPointF c = paraTela(l.mapaX, l.mapaY);
        if (!area.contains(c.toPoint()))
            continue;
        const QColor cor = Loteamentos::situacao(l.situacao()).cor;
        if (l.id == selecionado) {
            QColor halo(QStringLiteral("#1c7ed6"));
            halo.setAlpha(200);
            QColor fundo(QStringLiteral("#1c7ed6"));
            fundo.setAlpha(50);
            p.setPen(QPen(halo, 4));
            p.setBrush(fundo);
            p.drawEllipse(c, 3.2 * r, 3.2 * r);
            p.setPen(QPen(QColor(QStringLiteral("#000000")), 3));
            p.setBrush(cor);
            p.drawEllipse(c, 1.3 * r, 1.3 * r);
        } else {
            p.setPen(QPen(QColor(QStringLiteral("#ffffff")), 1.5));
            p.setBrush(cor);
            p.drawEllipse(c, r, r);
        }
        p.setPen(Qt::white);
        p.drawText(QRectF(c.x() - 1.5 * r, c.y() - r, 3 * r, 2 * r), Qt::AlignCenter, l.lote);
    }
    // The blue veil shows that marking is on; the drawing branch has already returned, so it
    // appears over the image alone.
    if (marcando) {
        QColor veu(QStringLiteral("#1c7ed6"));
        veu.setAlpha(40);
        p.setPen(Qt::NoPen);
        p.setBrush(veu);
        p.drawRect(QRect(0, 0, width() - 1, height() - 1));
    }
}

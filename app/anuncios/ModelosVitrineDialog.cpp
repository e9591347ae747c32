/*
 * Draws small previews of the showcase models and lets the user pick one in a modal dialog.
 * miniatura paints a header and then cards in the model's layout, using Pintura for the derived
 * colours and the repeated shapes. escolher fills a list with those previews and keeps the code
 * and the example address in each item, so the buttons work from the current item alone. The
 * chosen code is returned to the caller and nothing is stored here.
 */
#include "anuncios/ModelosVitrineDialog.h"

#include "anuncios/Anuncios.h"
#include "comuns/FichaDialog.h"
#include "comuns/TextoPuro.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Uma cor de "#rrggbb"; a que não se lê vira cinza médio
QColor cor(const QString &texto)
{
    const QColor c = QColor::fromString(texto);
    return c.isValid() ? c : QColor(128, 128, 128);
}

// Weighted sum per channel, giving an opaque colour. The weights must add up to 1, as they do in
// the calls here, to keep channels between 0 and 1. With 0.55 of #c9a227 and 0.45 of white the
// result is about (225, 204, 136).
QColor mistura(double a, const QColor &x, double b, const QColor &y)
{
    return QColor::fromRgbF(float(a * x.redF() + b * y.redF()), float(a * x.greenF() + b * y.greenF()),
                            float(a * x.blueF() + b * y.blueF()));
}

QColor comOpacidade(QColor c, double opacidade)
{
    c.setAlphaF(float(opacidade));
    return c;
}

// Holds the painter and the model by reference, so it must not outlive either. P, D, F and T are
// the model's main, highlight, background and text colours, and the others are derived from them
// once in the constructor.
struct Pintura
{
    QPainter &p;
    const ModeloVitrine &m;
    QColor P, D, F, T, W{Qt::white};
    QColor imagem, barra, linha, corpo;
    double raio = 0;

    Pintura(QPainter &pintor, const ModeloVitrine &modelo)
        : p(pintor), m(modelo), P(cor(modelo.principal)), D(cor(modelo.destaque)), F(cor(modelo.fundo)),
          T(cor(modelo.texto))
    {
        // Stands in for a photo: the highlight colour softened with the background, with less
        // highlight on dark models.
        imagem = m.escuro ? mistura(0.45, D, 0.55, F) : mistura(0.55, D, 0.45, F);
        barra = comOpacidade(T, 0.55);
        linha = comOpacidade(T, 0.25);
        // On a dark model the card is the background with 8% white, enough to tell them apart; on
        // a light one it is mostly white.
        corpo = m.escuro ? mistura(0.92, F, 0.08, W) : mistura(0.4, F, 0.6, W);
        // Only "arredondado" gets round corners; any other card style is drawn with square ones.
        raio = m.cartao == QLatin1String("arredondado") ? 5 : 0;
    }

    // Leaves the painter without a pen and with this brush, so whoever draws a line or an outline
    // afterwards has to set its own pen.
    void retangulo(const QRectF &r, const QColor &c)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(r);
    }

    // Two strips in place of the title and the price. The second starts 5 below the top of the
    // first, which leaves a gap of 2.5.
    void barras(double x, double y, double largTitulo, double largPreco)
    {
        retangulo(QRectF(x, y, largTitulo, 2.5), barra);
        retangulo(QRectF(x, y + 5, largPreco, 2.5), P);
    }

    // Paints from back to front: shadow, body, then picture. fracao is the share of the height
    // taken by the picture, from the top, and is ignored when comImagem is false.
    void cartao(const QRectF &r, bool comImagem, double fracao)
    {
        if (m.cartao == QLatin1String("sombra")) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, m.escuro ? 90 : 40));
            p.drawRoundedRect(r.translated(1.5, 2), 3, 3);
        }
        if (m.cartao == QLatin1String("reto")) {
            QPen caneta(linha);
            caneta.setWidthF(0.8);
            p.setPen(caneta);
        } else {
            p.setPen(Qt::NoPen);
        }
        p.setBrush(corpo);
        p.drawRoundedRect(r, raio, raio);
        if (comImagem) {
            // The clip cuts the picture to the card's corners. Without save and restore it would
            // stay on and hide the cards painted next, and the pen and brush changed by retangulo
            // would leak too.
            p.save();
            QPainterPath caminho;
            caminho.addRoundedRect(r, raio, raio);
            p.setClipPath(caminho);
            retangulo(QRectF(r.x(), r.y(), r.width(), fracao * r.height()), imagem);
            p.restore();
        }
    }
};

} // namespace

// The header, margins and gaps are fixed pixels, and only the cards stretch with tamanho, so a
// very small size leaves no room for them. The figures below are for 240 by 170 with a header of
// 26.
QPixmap ModelosVitrineDialog::miniatura(const ModeloVitrine &modelo, const QSize &tamanho)
{
    const int w = tamanho.width();
    const int h = tamanho.height();
    QPixmap pixmap(tamanho);
    pixmap.fill(cor(modelo.fundo));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Pintura t(p, modelo);

    // Top of the card area: the header height plus 6. That is 26 + 6 = 32 for most headers and 46
    // + 6 = 52 for "capa".
    double A = 32;
    if (modelo.topo == QLatin1String("faixa")) {
        // A dark model gets a slightly lightened background as its band and the main colour on the
        // mark; a light one has the main colour as band and white on top.
        p.fillRect(QRect(0, 0, w, 26), modelo.escuro ? mistura(0.88, t.F, 0.12, t.W) : t.P);
        p.setPen(Qt::NoPen);
        p.setBrush(modelo.escuro ? t.P : t.W);
        p.drawEllipse(QRectF(8, 6, 14, 14));
        p.drawRect(QRectF(28, 11, 60, 4));
    } else if (modelo.topo == QLatin1String("capa")) {
        QLinearGradient g(QPointF(0, 0), QPointF(w, 46));
        g.setColorAt(0, mistura(0.75, t.P, 0.25, t.F));
        g.setColorAt(1, mistura(0.65, t.D, 0.35, t.F));
        p.fillRect(QRect(0, 0, w, 46), g);
        t.retangulo(QRectF(10, 30, 80, 5), QColor(255, 255, 255, 230));
        A = 52;
    } else {
        // Catches "claro" and any unknown header value: no band, just the mark, a strip and a
        // dividing line.
        p.setPen(Qt::NoPen);
        p.setBrush(t.P);
        p.drawEllipse(QRectF(8, 6, 14, 14));
        t.retangulo(QRectF(28, 11, 60, 4), t.barra);
        p.setPen(QPen(t.linha, 1));
        p.drawLine(QPointF(0, 26), QPointF(w, 26));
    }

    // Width between side margins of 8, and height left below the header: 224 and 138 for a 240 by
    // 170 preview.
    const double I = w - 16;
    const double H = h - A;
    const QString &layout = modelo.layout;
    if (layout == QLatin1String("grade")) {
        // Three columns with two gaps of 6 give (224 - 12) / 3, about 70.7. The 14 in the height
        // is one gap of 6 plus a bottom margin of 8, so each row has 62 and the last ends at 162.
        const double c = (I - 12) / 3;
        const double d = (H - 14) / 2;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                const double x = 8 + i * (c + 6);
                const double y = A + j * (d + 6);
                t.cartao(QRectF(x, y, c, d), true, 0.6);
                t.barras(x + 4, y + 0.66 * d, 0.8 * (c - 8), 0.45 * (c - 8));
            }
    } else if (layout == QLatin1String("lista")) {
        // Three rows with two gaps of 5 and the margin of 8: (138 - 18) / 3 = 40. The picture is
        // 1.5 times the row height, here 60 wide, and the strips share what is left beside it.
        const double d = (H - 18) / 3;
        for (int k = 0; k < 3; ++k) {
            const double x = 8;
            const double y = A + k * (d + 5);
            t.cartao(QRectF(x, y, I, d), false, 0);
            t.retangulo(QRectF(x + 3, y + 3, 1.5 * d, d - 6), t.imagem);
            t.barras(x + 1.5 * d + 10, y + 0.35 * d, 0.8 * (I - 1.5 * d - 20), 0.45 * (I - 1.5 * d - 20));
        }
    } else if (layout == QLatin1String("destaque")) {
        // One large card takes 48% of the height, about 66, and the three below share the rest
        // after a gap of 6 and the margin of 8, about 58.
        const double alto = 0.48 * H;
        t.cartao(QRectF(8, A, I, alto), true, 0.72);
        t.barras(14, A + 0.78 * alto, 0.48 * I, 0.27 * I);
        const double c = (I - 12) / 3;
        const double d = H - alto - 14;
        for (int i = 0; i < 3; ++i) {
            const double x = 8 + i * (c + 6);
            const double y = A + alto + 6;
            t.cartao(QRectF(x, y, c, d), true, 0.55);
            t.barras(x + 4, y + 0.64 * d, 0.8 * (c - 8), 0.45 * (c - 8));
        }
    } else if (layout == QLatin1String("mosaico")) {
        const double c = (I - 6) / 2;
        const double d = (H - 14) / 2;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const double x = 8 + i * (c + 6);
                const double y = A + j * (d + 6);
                // The picture fills the whole card, so the translucent dark strip painted after it
                // is what makes the light title line readable.
                t.cartao(QRectF(x, y, c, d), true, 1.0);
                t.retangulo(QRectF(x, y + d - 12, c, 12), QColor(0, 0, 0, 110));
                t.retangulo(QRectF(x + 5, y + d - 7.5, 0.5 * c, 2.5), QColor(255, 255, 255, 220));
            }
    } else {
        // Serves "compacto" and any unknown layout: six rows of (138 - 8) / 6, about 21.7 each.
        const double r = (H - 8) / 6;
        for (int k = 0; k < 6; ++k) {
            const double y = A + k * r;
            t.retangulo(QRectF(8, y + 2, 1.3 * r, r - 4), t.imagem);
            t.retangulo(QRectF(8 + 1.3 * r + 6, y + 0.4 * r, 0.45 * I, 2.5), t.barra);
            t.retangulo(QRectF(w - 44, y + 0.4 * r, 30, 2.5), t.P);
            // Set again in each row because retangulo removed the pen just before.
            QPen caneta(t.linha);
            caneta.setWidthF(0.8);
            p.setPen(caneta);
            p.drawLine(QPointF(8, y + r), QPointF(w - 8, y + r));
        }
    }

    // The frame comes last so that nothing covers it. The offset of 0.5 puts the one-pixel line on
    // pixel centres, which keeps it sharp with antialiasing.
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // Painting must finish before the pixmap is returned while the painter is still in scope.
    p.end();
    return pixmap;
}

// The model's own address is used only if it can be opened as http or https. Otherwise the address
// is built from the site and the code, percent-encoded so that a code like "a/b" stays one path
// segment, "a%2Fb".
QString ModelosVitrineDialog::enderecoDoExemplo(const ModeloVitrine &modelo)
{
    if (!modelo.exemplo_url.isEmpty() && Anuncios::enderecoAbrivel(modelo.exemplo_url))
        return modelo.exemplo_url;
    return Anuncios::enderecoDoSite() + QStringLiteral("/imoveis/_modelo/")
           + QString::fromLatin1(QUrl::toPercentEncoding(modelo.codigo));
}

// Returns the chosen code, or an empty text on cancel, which callers take as no change.
QString ModelosVitrineDialog::escolher(QWidget *parent, const QString &codigo)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Modelo do site da vitrine"));
    dimensionarNaTela(&dlg, QSize(1080, 760), QSize(480, 360));
    auto *layout = new QVBoxLayout(&dlg);
    auto *ajuda = new QLabel(QStringLiteral(
        "Escolha como a <b>sua vitrine</b> aparece no site (as cores, o topo e o jeito de mostrar os imóveis). Os "
        "anúncios, as fotos e os dados de contato são os mesmos em todos; dá para trocar quando quiser. <b>Ver exemplo "
        "no site</b> mostra o modelo com imóveis de exemplo."));
    ajuda->setWordWrap(true);
    ajuda->setTextFormat(Qt::RichText);
    layout->addWidget(ajuda);

    auto *lista = new QListWidget;
    lista->setObjectName(QStringLiteral("modelos"));
    lista->setViewMode(QListView::IconMode);
    // The same size as the previews made below, so the icons need no scaling; the grid cell leaves
    // 62 more in height for the name and description.
    lista->setIconSize(QSize(240, 170));
    lista->setGridSize(QSize(262, 232));
    lista->setResizeMode(QListView::Adjust);
    lista->setMovement(QListView::Static);
    lista->setWordWrap(true);
    lista->setSpacing(4);
    layout->addWidget(lista, 1);

    const QList<ModeloVitrine> modelos = modelosVitrine();
    QListWidgetItem *atual = nullptr;
    for (const ModeloVitrine &m : modelos) {
        auto *item = new QListWidgetItem(QIcon(miniatura(m, QSize(240, 170))), m.nome + QLatin1Char('\n') + m.descricao);
        item->setToolTip(TextoPuro::dica(m.descricao));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The two roles carry what the handlers need later: the code to return and the example
        // address to open.
        item->setData(Qt::UserRole, m.codigo);
        item->setData(Qt::UserRole + 1, enderecoDoExemplo(m));
        lista->addItem(item);
        // The first match wins, as in modeloVitrinePorCodigo, but an unknown code selects nothing
        // here instead of the first model.
        if (!atual && m.codigo == codigo)
            atual = item;
    }
    lista->setCurrentItem(atual);
    if (!atual)
        lista->setCurrentRow(-1);

    auto *botoes = new QDialogButtonBox;
    QPushButton *exemplo = botoes->addButton(QStringLiteral("Ver exemplo no site"), QDialogButtonBox::ActionRole);
    QPushButton *usar = botoes->addButton(QStringLiteral("Usar este modelo"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);
    auto atualizar = [lista, exemplo, usar]() {
        const bool tem = lista->currentItem() != nullptr;
        exemplo->setEnabled(tem);
        usar->setEnabled(tem);
    };
    // The selection was made before the signal below is connected, so the buttons need this first
    // call to match it.
    atualizar();
    QObject::connect(lista, &QListWidget::currentItemChanged, &dlg, atualizar);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // The item is made current before accepting because the return value is read from the current
    // item.
    QObject::connect(lista, &QListWidget::itemDoubleClicked, &dlg, [lista, &dlg](QListWidgetItem *item) {
        lista->setCurrentItem(item);
        dlg.accept();
    });
    // Opens the example in the system's browser and leaves the dialog open, so several models can
    // be compared.
    QObject::connect(exemplo, &QPushButton::clicked, &dlg, [lista]() {
        if (QListWidgetItem *item = lista->currentItem())
            QDesktopServices::openUrl(QUrl(item->data(Qt::UserRole + 1).toString()));
    });
    // The current item is tested once more because the return below dereferences it.
    if (dlg.exec() != QDialog::Accepted || !lista->currentItem())
        return QString();
    return lista->currentItem()->data(Qt::UserRole).toString();
}

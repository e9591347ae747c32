#include "comuns/FichaDialog.h"

#include "comuns/TecladoDaTela.h"
#include "comuns/TelaBase.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QRect areaDaTela(const QScreen *tela)
{
    if (!tela)
        tela = QGuiApplication::primaryScreen();
    return tela ? tela->availableGeometry() : QRect(0, 0, 1280, 720);
}

// A altura que o quadro das abas pede com a aba que está à vista: pela largura quando ela tem texto que
// quebra em linhas, senão a do tamanho preferido
int alturaDaAbaAtual(const QTabWidget *abas)
{
    return abas->hasHeightForWidth() ? std::max(abas->heightForWidth(abas->width()), abas->minimumSizeHint().height())
                                     : abas->sizeHint().height();
}

} // namespace

void dimensionarNaTela(QWidget *janela, const QSize &desejado, const QSize &minimo)
{
    const QWidget *pai = janela->parentWidget();
    const QRect area = areaDaTela(pai ? pai->screen() : nullptr);
    const int maxW = area.width() * 9 / 10;
    const int maxH = area.height() * 9 / 10;
    janela->setMinimumSize(std::min(minimo.width(), maxW), std::min(minimo.height(), maxH));
    const QSize tamanho(std::min(desejado.width(), maxW), std::min(desejado.height(), maxH));
    janela->resize(tamanho);
    const QPoint centro = area.center();
    janela->move(centro.x() - tamanho.width() / 2, centro.y() - tamanho.height() / 2);
}

void redimensionarNaTela(QWidget *janela, const QSize &tamanho)
{
    const QRect area = areaDaTela(janela->screen());
    const QRect quadro = janela->frameGeometry();
    const QSize moldura = quadro.size() - janela->geometry().size();
    const QPoint centro = quadro.center();
    const QSize novo(std::min(tamanho.width(), area.width() * 9 / 10), std::min(tamanho.height(), area.height() * 9 / 10));
    const QSize comMoldura = novo + moldura;
    int x = centro.x() - (comMoldura.width() - 1) / 2;
    int y = centro.y() - (comMoldura.height() - 1) / 2;
    // Dentro da área disponível, a barra do título também; se não couber, vencem a esquerda e o topo
    x = std::max(std::min(x, area.right() + 1 - comMoldura.width()), area.left());
    y = std::max(std::min(y, area.bottom() + 1 - comMoldura.height()), area.top());
    janela->resize(novo);
    janela->move(x, y);
}

void ajustarLarguraDoBotao(QAbstractButton *botao)
{
    const int texto = botao->fontMetrics().horizontalAdvance(botao->text());
    botao->setFixedWidth(texto < 85 ? 120 : texto + 36);
}

FichaDialog::FichaDialog(QWidget *parent, TelaBase *ficha, const QSize &tamanhoInicial, const QSize &minimo)
    : QDialog(parent), m_ficha(ficha)
{
    dimensionarNaTela(this, tamanhoInicial, minimo);
    auto *coluna = new QVBoxLayout(this);
    coluna->addWidget(m_ficha, 1);

    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setFixedWidth(170);
    if (QHBoxLayout *barra = m_ficha->barraDeBotoes()) {
        // Os botões da ficha e o "Fechar" ficam juntos e centralizados, o "Fechar" por último.
        for (int i = barra->count() - 1; i >= 0; --i) {
            if (barra->itemAt(i)->spacerItem())
                delete barra->takeAt(i);
        }
        barra->insertStretch(0);
        ajustarLarguraDoBotao(fechar);
        barra->addWidget(fechar);
        barra->addStretch();
    } else {
        auto *linha = new QHBoxLayout;
        linha->addStretch();
        linha->addWidget(fechar);
        coluna->addLayout(linha);
    }
    connect(fechar, &QPushButton::clicked, this, &FichaDialog::reject);
    // As teclas Alt+letra dos botões (Alt+S salva) e o Tab que sai das caixas de várias linhas, com os
    // botões que a ficha tiver quando aparecer
    TecladoDaTela::prepararAoMostrar(this);
}

void FichaDialog::ajustarAoConteudo(bool inicial)
{
    if (!isVisible()) {
        m_ajustePendente = true;
        return;
    }
    int extraW = 0;
    int extraH = 0;
    bool algumaArea = false;
    bool primeira = true;
    const auto medir = [&]() {
        const auto areas = m_ficha->findChildren<QScrollArea *>();
        for (QScrollArea *sa : areas) {
            QWidget *conteudo = sa->widget();
            if (!conteudo || !sa->isVisibleTo(this))
                continue;
            const QSize dica = conteudo->sizeHint();
            const QSize minima = conteudo->minimumSizeHint();
            const QSize visto = sa->viewport()->size();
            const int precisaW = std::max(dica.width(), minima.width()) - visto.width();
            const int precisaH = std::max(dica.height(), minima.height()) - visto.height();
            extraW = primeira ? precisaW : std::max(extraW, precisaW);
            extraH = primeira ? precisaH : std::max(extraH, precisaH);
            primeira = false;
            algumaArea = true;
        }
    };
    medir();
    // No primeiro ajuste cada aba conta, não só a que está à vista: a ficha fica do tamanho da aba que
    // mais pede e trocar de aba depois não a faz crescer nem mudar de lugar. A troca é só para medir,
    // sem avisar ninguém; nos ajustes seguintes não se repete, para os pedidos de layout que ela
    // mesma provoca não voltarem a medir tudo sem fim.
    const auto abas = inicial ? m_ficha->findChildren<QTabWidget *>() : QList<QTabWidget *>();
    for (QTabWidget *tw : abas) {
        if (!tw->isVisibleTo(this))
            continue;
        const int atual = tw->currentIndex();
        int maisAlta = alturaDaAbaAtual(tw);
        const QSignalBlocker quieto(tw);
        for (int i = 0; i < tw->count(); ++i) {
            if (i == atual || !tw->isTabVisible(i))
                continue;
            tw->setCurrentIndex(i);
            // A aba mostrada agora (e polida pela primeira vez) refaz as medidas de quem a contém
            for (QWidget *w = tw->widget(i); w && w != this; w = w->parentWidget())
                if (QLayout *l = w->layout())
                    l->invalidate();
            medir();
            maisAlta = std::max(maisAlta, alturaDaAbaAtual(tw));
        }
        tw->setCurrentIndex(atual);
        // Uma aba com texto que quebra em linhas faz o quadro das abas se medir pela largura, e as outras não:
        // a altura mudava de uma aba para outra e a fileira de botões embaixo subia e descia. Com a altura da
        // aba mais alta como mínimo, toda aba fica do mesmo tamanho.
        if (maisAlta > tw->minimumHeight())
            tw->setMinimumHeight(maisAlta);
    }
    if (algumaArea) {
        extraW = std::max(extraW, 0);
        if (!inicial)
            extraH = std::max(extraH, 0);
    } else {
        extraH = sizeHint().height() - height();
        if (!inicial)
            extraH = std::max(extraH, 0);
        extraW = std::max(minimumSizeHint().width() - width(), 0);
    }
    if (extraH == 0 && extraW <= 0)
        return;

    const QRect area = areaDaTela(screen());
    const int maxW = area.width() * 9 / 10;
    const int maxH = area.height() * 9 / 10;
    const int novaW = std::min(std::max(width() + extraW, minimumWidth()), maxW);
    const int novaH = std::min(std::max(height() + extraH, minimumHeight()), maxH);
    if (QSize(novaW, novaH) == size())
        return;

    const QPoint centro = geometry().center();
    int x = centro.x() - (novaW - 1) / 2;
    int y = centro.y() - (novaH - 1) / 2;
    // Dentro da área disponível; se não couber, vencem a esquerda e o topo.
    x = std::max(std::min(x, area.right() - novaW), area.left());
    y = std::max(std::min(y, area.bottom() - novaH), area.top());
    resize(novaW, novaH);
    move(x, y);
}

void FichaDialog::vigiarConteudo()
{
    const auto areas = m_ficha->findChildren<QScrollArea *>();
    for (QScrollArea *sa : areas)
        if (QWidget *conteudo = sa->widget())
            conteudo->installEventFilter(this);
}

bool FichaDialog::eventFilter(QObject *observado, QEvent *evento)
{
    if (evento->type() == QEvent::LayoutRequest && !m_ajusteAgendado && isVisible()) {
        // Uma rajada de pedidos de layout vira uma medida só, depois que o laço de eventos voltar.
        m_ajusteAgendado = true;
        QTimer::singleShot(0, this, [this]() {
            ajustarAoConteudo(false);
            m_ajusteAgendado = false;
        });
    }
    return QDialog::eventFilter(observado, evento);
}

void FichaDialog::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_ajustePendente) {
        m_ajustePendente = false;
        QTimer::singleShot(0, this, [this]() { ajustarAoConteudo(true); });
    }
}

void FichaDialog::reject()
{
    if (m_ficha && !m_ficha->podeSair())
        return;
    QDialog::reject();
}

void ajustarAoConteudo(QDialog *dialogo, bool inicial)
{
    if (auto *ficha = dynamic_cast<FichaDialog *>(dialogo))
        ficha->ajustarAoConteudo(inicial);
}

void vigiarConteudo(QDialog *dialogo)
{
    if (auto *ficha = dynamic_cast<FichaDialog *>(dialogo))
        ficha->vigiarConteudo();
}

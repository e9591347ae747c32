#include "cadastro/InicioView.h"

#include "cadastro/MeuCadastro.h"
#include "cadastro/PainelInicio.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "rede/SyncRede.h"

#include <QDate>
#include <QLabel>
#include <QLayoutItem>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {
// Até três cartões lado a lado; mais estreitos que isto, a fileira quebra
constexpr int kColunas = 3;
constexpr int kLarguraMinima = 260;
constexpr int kAlturaMinima = 64;
constexpr int kEspaco = 12;

// O cartão é um botão cuja legenda quebra em linhas na largura que ele recebe: a legenda inteira
// numa linha só pedia à janela a soma das larguras de uma fileira.
class BotaoCartao : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override { return QSize(kLarguraMinima, heightForWidth(kLarguraMinima)); }
    QSize minimumSizeHint() const override { return QSize(kLarguraMinima, kAlturaMinima); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override
    {
        // O recuo e a borda vêm da folha de estilo do cartão, medidos pelo estilo num retângulo folgado
        QStyleOptionButton opcao;
        initStyleOption(&opcao);
        opcao.rect = QRect(0, 0, largura, 1000);
        const QRect dentro = style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, this);
        const QRect texto =
            fontMetrics().boundingRect(QRect(0, 0, qMax(1, dentro.width()), 100000), kAlinhamento, text());
        return qMax(kAlturaMinima, texto.height() + opcao.rect.height() - dentro.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton opcao;
        initStyleOption(&opcao);
        const QString texto = opcao.text;
        opcao.text.clear();
        p.drawControl(QStyle::CE_PushButtonBevel, opcao);
        const QRect dentro = style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, this);
        p.drawItemText(dentro, kAlinhamento, palette(), isEnabled(), texto, QPalette::ButtonText);
    }

private:
    static constexpr int kAlinhamento = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
};

// Os cartões em colunas de largura igual, tantas quantas cabem (no máximo kColunas); a altura de
// cada fileira é a do cartão mais alto nela.
class GradeDeCartoes : public QLayout
{
public:
    using QLayout::QLayout;
    ~GradeDeCartoes() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_itens.append(item); }
    int count() const override { return int(m_itens.size()); }
    QLayoutItem *itemAt(int i) const override { return m_itens.value(i); }
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < m_itens.size() ? m_itens.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override { return arrumar(QRect(0, 0, largura, 0), false); }
    QSize sizeHint() const override
    {
        const int largura = kColunas * kLarguraMinima + (kColunas - 1) * kEspaco + margens().width();
        return QSize(largura, heightForWidth(largura));
    }
    QSize minimumSize() const override { return QSize(kLarguraMinima, 0) + margens(); }
    void setGeometry(const QRect &r) override
    {
        QLayout::setGeometry(r);
        arrumar(r, true);
    }

private:
    QSize margens() const
    {
        const QMargins m = contentsMargins();
        return QSize(m.left() + m.right(), m.top() + m.bottom());
    }

    int arrumar(const QRect &r, bool aplicar) const
    {
        const QRect area = r.marginsRemoved(contentsMargins());
        QList<QLayoutItem *> visiveis;
        for (QLayoutItem *item : m_itens)
            if (!item->isEmpty())
                visiveis.append(item);
        const int colunas = qBound(1, (area.width() + kEspaco) / (kLarguraMinima + kEspaco), kColunas);
        const int largura = qMax(1, (area.width() - (colunas - 1) * kEspaco) / colunas);
        int y = area.top();
        for (int inicio = 0; inicio < visiveis.size(); inicio += colunas) {
            const int fim = qMin(int(visiveis.size()), inicio + colunas);
            int altura = 0;
            for (int i = inicio; i < fim; ++i)
                altura = qMax(altura, visiveis.at(i)->heightForWidth(largura));
            if (aplicar)
                for (int i = inicio; i < fim; ++i)
                    visiveis.at(i)->setGeometry(
                        QRect(area.left() + (i - inicio) * (largura + kEspaco), y, largura, altura));
            y += altura + kEspaco;
        }
        if (!visiveis.isEmpty())
            y -= kEspaco;
        const QMargins m = contentsMargins();
        return y - area.top() + m.top() + m.bottom();
    }

    QList<QLayoutItem *> m_itens;
};

} // namespace

InicioView::InicioView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 18, 24, 18);
    lay->addWidget(criarTituloTela(QStringLiteral("Início"), this));

    m_saudacao = new QLabel(this);
    m_saudacao->setObjectName(QStringLiteral("saudacao"));
    m_saudacao->setStyleSheet(QStringLiteral("color: palette(mid);"));
    // Um nome comprido de imobiliária quebra a linha em vez de alargar a tela
    m_saudacao->setWordWrap(true);
    lay->addWidget(m_saudacao);
    lay->addSpacing(8);

    // Os cartões que não cabem na altura rolam; os que não cabem na largura descem para a fileira seguinte
    auto *rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagemCartoes"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->viewport()->setAutoFillBackground(false);
    auto *painel = new QWidget(rolagem);
    auto *coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(0, 0, 0, 0);
    m_grade = new GradeDeCartoes;
    m_grade->setContentsMargins(0, 0, 0, 0);
    coluna->addLayout(m_grade);

    m_vazio = new QLabel(QStringLiteral("Nada em atraso, vencendo ou pendente. ✅"), painel);
    m_vazio->setObjectName(QStringLiteral("semCartoes"));
    m_vazio->setAlignment(Qt::AlignCenter);
    m_vazio->setWordWrap(true);
    coluna->addWidget(m_vazio);
    coluna->addStretch();
    rolagem->setWidget(painel);
    // O setWidget liga o fundo do painel: os cartões ficam sobre o fundo da área de conteúdo
    painel->setAutoFillBackground(false);
    lay->addWidget(rolagem, 1);

    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &InicioView::recarregar);
    recarregar();
}

void InicioView::recarregar()
{
    const QString nome = MeuCadastro::nome();
    const QString hoje = QLocale(QLocale::Portuguese, QLocale::Brazil)
                             .toString(QDate::currentDate(), QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
    TextoPuro::rotulo(m_saudacao, nome.isEmpty() ? hoje : nome + QStringLiteral(" — ") + hoje);

    while (QLayoutItem *item = m_grade->takeAt(0)) {
        // Fora da tela já; apagado no próximo giro, pois pode ser o cartão que pediu a recarga.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }

    const QList<PainelInicio::Cartao> lista = PainelInicio::cartoes();
    for (int i = 0; i < lista.size(); ++i) {
        const PainelInicio::Cartao &c = lista.at(i);
        auto *botao = new BotaoCartao(c.icone + QLatin1Char(' ') + c.titulo + QLatin1Char('\n') + c.detalhe, this);
        botao->setObjectName(QStringLiteral("cartao_") + c.chave);
        botao->setCursor(Qt::PointingHandCursor);
        // A altura vem da grade (a do cartão mais alto da fileira), não da dica do botão
        QSizePolicy politica(QSizePolicy::Expanding, QSizePolicy::Preferred);
        politica.setHeightForWidth(true);
        botao->setSizePolicy(politica);
        botao->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 10px 14px; border: 1px solid rgba(128,128,128,0.35);"
                           " border-left: 5px solid %1; border-radius: 8px; background: palette(base); color: palette(text); }"
                           "QPushButton:hover { background: rgba(128,128,128,0.15); }")
                .arg(PainelInicio::cor(c.tom)));
        const QString destino = c.destino;
        connect(botao, &QPushButton::clicked, this, [this, destino]() { emit irPara(destino); });
        m_grade->addWidget(botao);
    }
    m_vazio->setVisible(lista.isEmpty());
}

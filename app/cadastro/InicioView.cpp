#include "cadastro/InicioView.h"

#include "cadastro/MeuCadastro.h"
#include "cadastro/PainelInicio.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "rede/SyncRede.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kColunas = 3;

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
    lay->addWidget(m_saudacao);
    lay->addSpacing(8);

    m_grade = new QGridLayout;
    m_grade->setHorizontalSpacing(12);
    m_grade->setVerticalSpacing(12);
    for (int c = 0; c < kColunas; ++c)
        m_grade->setColumnStretch(c, 1);
    lay->addLayout(m_grade);

    m_vazio = new QLabel(QStringLiteral("Nada em atraso, vencendo ou pendente. ✅"), this);
    m_vazio->setObjectName(QStringLiteral("semCartoes"));
    m_vazio->setAlignment(Qt::AlignCenter);
    lay->addWidget(m_vazio);
    lay->addStretch();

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
        auto *botao = new QPushButton(c.icone + QLatin1Char(' ') + c.titulo + QLatin1Char('\n') + c.detalhe, this);
        botao->setObjectName(QStringLiteral("cartao_") + c.chave);
        botao->setCursor(Qt::PointingHandCursor);
        botao->setMinimumHeight(64);
        botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        botao->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 10px 14px; border: 1px solid rgba(128,128,128,0.35);"
                           " border-left: 5px solid %1; border-radius: 8px; background: palette(base); color: palette(text); }"
                           "QPushButton:hover { background: rgba(128,128,128,0.15); }")
                .arg(PainelInicio::cor(c.tom)));
        const QString destino = c.destino;
        connect(botao, &QPushButton::clicked, this, [this, destino]() { emit irPara(destino); });
        m_grade->addWidget(botao, i / kColunas, i % kColunas);
    }
    m_vazio->setVisible(lista.isEmpty());
}

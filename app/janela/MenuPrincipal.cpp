// O menu da janela principal: as entradas, as seções, a posição e os assuntos das Configurações.
#include "janela/MainWindow.h"

#include "banco/CfgApp.h"
#include "janela/FluxoDoMenu.h"
#include "cadastro/MeuCadastro.h"
#include "cadastro/MeuCadastroView.h"
#include "comuns/Tema.h"
#include "condominio/Condominio.h"
#include "usuarios/Usuarios.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QColor>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QScrollBar>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kInicio = QStringLiteral("Início");
const QString kConfiguracoes = QStringLiteral("Configurações");
const QString kSair = QStringLiteral("Sair");
const QString kCondominio = QStringLiteral("Condomínio");

// Uma linha do menu: abre uma tela (legenda, ícone, descrição) ou começa uma seção (só o título).
struct LinhaMenu
{
    const char *legenda;
    const char *icone;
    const char *secao;
    const char *descricao;
};

const LinhaMenu kMenu[] = {
    {"Início", "🏠", nullptr, "O resumo do mês: o que vence, o que está em atraso, contratos a reajustar"},
    {nullptr, nullptr, "Cadastros", nullptr},
    {"Imóveis", "🏢", nullptr, "Salas, casas, apartamentos, barracões... e os prédios e condomínios"},
    {"Pessoas", "👥", nullptr, "Proprietários, inquilinos, fiadores, condôminos e síndicos"},
    {"Contratos", "📝", nullptr, "Contratos de locação: valor, vencimento, reajuste, garantia"},
    {nullptr, nullptr, "Dia a dia", nullptr},
    {"Lançamentos do mês", "📅", nullptr, "Gerar o mês: aluguéis, condomínio, IPTU, água, luz e extras"},
    {"Cobranças", "💳", nullptr, "O que está em aberto e em atraso, PIX, avisos e baixas"},
    {"Repasses", "🤝", nullptr,
     "O que repassar a cada proprietário: o recebido, menos a taxa de administração e os descontos; o extrato em PDF"},
    {"Financeiro", "💰", nullptr,
     "Contas a pagar (repasses, fornecedores, escritório, com a chave PIX de quem recebe) e o fluxo de caixa do mês"},
    {"Interessados", "🎯", nullptr,
     "Quem procura imóvel para alugar ou comprar: o funil, as visitas e os imóveis que combinam"},
    {"Vendas", "🏷️", nullptr, "As vendas em que você faz a intermediação: etapas, documentos e a comissão"},
    {"Chamados", "🔧", nullptr,
     "Os pedidos de conserto nos imóveis: o andamento e, ao concluir, o custo no repasse ou na cobrança"},
    {"Anúncios", "📣", nullptr, "Os imóveis vagos com fotos no site: a sua vitrine e o portal por cidade do tarvelo"},
    {"Condomínio", "🏢", nullptr, "As cotas (quem paga e quanto) e as despesas do mês de cada condomínio"},
    {"Nota fiscal", "🧾", nullptr, "NFS-e das cobranças do condomínio (obrigatória desde 1º/12/2026)"},
    {nullptr, nullptr, "Documentos", nullptr},
    {"Documentos", "📄", nullptr, "Contratos, recibos, termos e declarações a partir dos modelos"},
    {"Informe para o IR", "📑", nullptr,
     "Os aluguéis do ano para o Imposto de Renda: o informe de rendimentos dos proprietários e o comprovante dos "
     "inquilinos"},
    {"Configurações", "⚙️", nullptr, "Meu Cadastro, tema, modelos de documentos, sobre"},
    {"Sair", "🚪", nullptr, nullptr},
};

// No menu de cima ou de baixo o espaço é curto
QString legendaCurta(const QString &legenda)
{
    if (legenda == QStringLiteral("Lançamentos do mês"))
        return QStringLiteral("Lançamentos");
    if (legenda == QStringLiteral("Informe para o IR"))
        return QStringLiteral("Informe IR");
    if (legenda == QStringLiteral("Nota fiscal"))
        return QStringLiteral("NFS-e");
    return legenda;
}

// Os emojis sem cor própria (a fonte de texto que os desenha) saem na cor do texto do tema, para
// não sumirem num tema escuro
QIcon iconeDeEmoji(const QString &emoji, int px, const QColor &cor)
{
    QPixmap imagem(px, px);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont fonte = p.font();
    fonte.setPointSizeF(0.62 * px);
    p.setFont(fonte);
    p.setPen(cor);
    p.drawText(imagem.rect(), Qt::AlignCenter, emoji);
    p.end();
    return QIcon(imagem);
}

const char *const kEmoji = "tarveloEmoji";

// O que o botão pede além da legenda (margens, ícone), medido num botão igual e novo: o tamanho
// que o próprio botão guardou pode ser de antes da folha de estilo ou da fonte do tema.
int folgaDaLegenda(QAbstractButton *b, const QString &estilo, QFont *fonte)
{
    QAbstractButton *sonda = nullptr;
    if (auto *ferramenta = qobject_cast<QToolButton *>(b)) {
        auto *t = new QToolButton(b->parentWidget());
        t->setToolButtonStyle(ferramenta->toolButtonStyle());
        t->setAutoRaise(ferramenta->autoRaise());
        sonda = t;
    } else {
        auto *p = new QPushButton(b->parentWidget());
        p->setFlat(true);
        sonda = p;
    }
    sonda->setAttribute(Qt::WA_DontShowOnScreen);
    sonda->hide();
    sonda->setIconSize(b->iconSize());
    sonda->setIcon(b->icon());
    sonda->setText(b->text());
    sonda->setStyleSheet(estilo);
    sonda->ensurePolished();
    const int folga = sonda->sizeHint().width() - sonda->fontMetrics().horizontalAdvance(b->text());
    *fonte = sonda->font();
    delete sonda;
    return folga;
}

int extensaoDaBarra(QScrollBar *barra)
{
    const int doEstilo = barra->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, barra);
    const QSize dica = barra->sizeHint();
    return qMax(doEstilo, barra->orientation() == Qt::Horizontal ? dica.height() : dica.width());
}

// A legenda marcada vai em negrito (peso 600 da folha de estilo do menu; conta o negrito cheio,
// que é o que a fonte tem quando não tem o seminegrito)
int larguraEmNegrito(QFont fonte, const QString &texto)
{
    fonte.setWeight(QFont::Bold);
    return QFontMetrics(fonte).horizontalAdvance(texto) + 2;
}

const char *const kAlturaDoFluxo = "alturaDoFluxo";

// O menu de cima ou de baixo fica da altura das fileiras que a largura dele pede (o fluxo quebra as
// entradas em fileiras; a área de rolagem não passa a altura do conteúdo adiante)
class AlturaDoFluxo : public QObject
{
public:
    AlturaDoFluxo(QScrollArea *area, QWidget *menu)
        : QObject(area), m_area(area), m_menu(menu)
    {
        setObjectName(QString::fromLatin1(kAlturaDoFluxo));
        area->installEventFilter(this);
        menu->installEventFilter(this);
    }

    void acertar()
    {
        // A largura que as fileiras vão ter é a da janela (o menu de cima ou de baixo vai de um lado ao outro): a da
        // vista ainda é a de partida quando a área acaba de nascer, e no aviso do tamanho novo a vista ainda não
        // mudou. Com ela, o menu pedia uma entrada por fileira, a altura passava de 1.000 px e a janela crescia
        // (saindo de maximizada) para caber o mínimo
        const QWidget *pai = m_area->parentWidget();
        const int largura = (pai ? pai->contentsRect().width() : m_area->width()) - 2 * m_area->frameWidth();
        const int altura = m_menu->heightForWidth(largura) + 2;
        if (altura > 2 && m_area->height() != altura)
            m_area->setFixedHeight(altura);
    }

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if ((alvo == m_area && evento->type() == QEvent::Resize)
            || (alvo == m_menu && evento->type() == QEvent::LayoutRequest))
            acertar();
        return false;
    }

private:
    QScrollArea *m_area;
    QWidget *m_menu;
};

// A largura de partida do menu lateral
constexpr int kLarguraDoMenuLateral = 210;

const char *const kEstiloSeparador = "QFrame { background: rgba(128,128,128,0.35); border: none; margin: 0 8px; }";

} // namespace
QString MainWindow::posicaoDoMenu() { return MeuCadastro::posicaoDoMenu(); }

bool MainWindow::menuHorizontal() const
{
    return m_posicaoMenu == QStringLiteral("cima") || m_posicaoMenu == QStringLiteral("baixo");
}

void MainWindow::mostrarMenuEm(const QString &posicao)
{
    if (posicao == m_posicaoMenu)
        return;
    m_posicaoMenu = posicao;
    montarMenu();
}

void MainWindow::montarMenu()
{
    if (m_posicaoMenu.isEmpty())
        m_posicaoMenu = posicaoDoMenu();
    const bool horizontal = menuHorizontal();

    if (m_areaMenu) {
        m_layoutCentral->removeWidget(m_areaMenu);
        m_areaMenu->hide();
        m_areaMenu->deleteLater();
        m_areaMenu = nullptr;
    }
    for (QAbstractButton *b : m_grupoMenu->buttons())
        m_grupoMenu->removeButton(b);
    if (!m_grupoAssuntos) {
        m_grupoAssuntos = new QButtonGroup(this);
        m_grupoAssuntos->setExclusive(true);
    } else {
        for (QAbstractButton *b : m_grupoAssuntos->buttons())
            m_grupoAssuntos->removeButton(b);
    }
    m_botoesDoMenu.clear();
    m_botoesDeAssunto.clear();
    m_botaoPorNome.clear();
    m_secaoDoBotao.clear();
    m_cabecalhoPorSecao.clear();
    m_secoesFechadas.clear();
    m_folgaDeCima = 0;
    m_folgaDeBaixo = 0;

    const QStringList fechadas =
        CfgApp::valor(QStringLiteral("menu_secoes_fechadas"), QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &s : fechadas)
        m_secoesFechadas.insert(s);

    auto *menu = new QWidget;
    menu->setObjectName(QStringLiteral("menuPrincipal"));
    // Em cima ou embaixo, as entradas em fileiras que quebram na largura da janela; ao lado, uma coluna
    FluxoDoMenu *fluxo = nullptr;
    QBoxLayout *coluna = nullptr;
    if (horizontal) {
        fluxo = new FluxoDoMenu(menu);
        fluxo->setContentsMargins(8, 4, 8, 4);
        fluxo->setSpacing(2);
    } else {
        coluna = new QVBoxLayout(menu);
        coluna->setContentsMargins(8, 10, 8, 10);
        coluna->setSpacing(2);
    }
    QLayout *lay = horizontal ? static_cast<QLayout *>(fluxo) : coluna;
    // No fluxo: o cabeçalho de uma seção vai na fileira da primeira entrada dela; "Configurações" e
    // "Sair" juntos na ponta
    bool juntarAoAnterior = false;
    bool naPonta = false;
    const auto comecarGrupo = [&](int folgaAntes) {
        if (!fluxo)
            return;
        if (juntarAoAnterior) {
            juntarAoAnterior = false;
            return;
        }
        fluxo->novoGrupo(naPonta, folgaAntes);
    };

    auto *marca = new QLabel(menu);
    marca->setTextFormat(Qt::RichText);
    if (horizontal) {
        marca->setText(QStringLiteral(
            "<b style='font-size:15px'>tarvelo</b><br><span style='font-size:9px; color:gray'>por Ondrel Tec</span>"));
        marca->setContentsMargins(4, 4, 10, 4);
        fluxo->novoGrupo();
    } else {
        marca->setText(QStringLiteral(
            "<b style='font-size:17px'>tarvelo</b><br><span style='font-size:10px; color:gray'>por Ondrel Tec</span>"));
        marca->setContentsMargins(10, 4, 0, 8);
    }
    lay->addWidget(marca);

    const int tamanhoIcone = horizontal ? 24 : 20;
    QString secao;
    for (const LinhaMenu &linha : kMenu) {
        if (!linha.legenda) {
            secao = QString::fromUtf8(linha.secao);
            auto *separador = new QFrame(menu);
            separador->setStyleSheet(QString::fromLatin1(kEstiloSeparador));
            if (horizontal) {
                juntarAoAnterior = false;
                comecarGrupo(4);
                separador->setFixedWidth(1);
            } else {
                coluna->addSpacing(10);
                separador->setFixedHeight(1);
            }
            lay->addWidget(separador);

            QAbstractButton *cabecalho = nullptr;
            if (horizontal) {
                auto *b = new QToolButton(menu);
                b->setAutoRaise(true);
                b->setStyleSheet(QStringLiteral("QToolButton { color: gray; border: none; padding: 2px 4px; }"));
                cabecalho = b;
            } else {
                auto *b = new QPushButton(menu);
                b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                b->setFlat(true);
                b->setStyleSheet(
                    QStringLiteral("QPushButton { color: gray; border: none; text-align: left; padding: 6px 0 2px 10px; }"
                                   "QPushButton:hover { color: palette(text); }"));
                cabecalho = b;
            }
            cabecalho->setCursor(Qt::PointingHandCursor);
            m_cabecalhoPorSecao.insert(secao, cabecalho);
            connect(cabecalho, &QAbstractButton::clicked, this, [this, secao, cabecalho]() {
                manterSobOPonteiro(cabecalho, [this, secao]() { abrirFecharSecao(secao); });
            });
            lay->addWidget(cabecalho);
            juntarAoAnterior = horizontal;
            continue;
        }

        const QString legenda = QString::fromUtf8(linha.legenda);
        const QString icone = QString::fromUtf8(linha.icone);
        const QString descricao = linha.descricao ? QString::fromUtf8(linha.descricao) : QString();
        // "Configurações" e "Sair" ficam na ponta do menu
        if (legenda == kConfiguracoes) {
            if (coluna)
                coluna->addStretch();
            juntarAoAnterior = false;
            naPonta = true;
        }
        if (!acessoPermitido(legenda))
            continue;
        comecarGrupo(0);
        // "Sair" vai no grupo de "Configurações"
        juntarAoAnterior = horizontal && naPonta;

        QAbstractButton *botao = nullptr;
        if (horizontal) {
            auto *b = new QToolButton(menu);
            b->setText(legendaCurta(legenda));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setAutoRaise(true);
            b->setMinimumWidth(66);
            botao = b;
        } else {
            auto *b = new QPushButton(legenda, menu);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            b->setFlat(true);
            botao = b;
        }
        botao->setIconSize(QSize(tamanhoIcone, tamanhoIcone));
        botao->setProperty(kEmoji, icone);
        botao->setCursor(Qt::PointingHandCursor);
        if (!descricao.isEmpty()) {
            botao->setToolTip(horizontal ? QStringLiteral("<b>") + legenda.toHtmlEscaped() + QStringLiteral("</b><br>")
                                               + descricao.toHtmlEscaped()
                                         : descricao);
        }

        if (legenda == kSair) {
            connect(botao, &QAbstractButton::clicked, this, &QWidget::close);
        } else if (legenda == kConfiguracoes && !horizontal) {
            botao->setCheckable(true);
            m_grupoMenu->addButton(botao);
            connect(botao, &QAbstractButton::clicked, this,
                    [this, botao]() { manterSobOPonteiro(botao, [this]() { alternarAssuntos(); }); });
        } else {
            botao->setCheckable(true);
            m_grupoMenu->addButton(botao);
            connect(botao, &QAbstractButton::clicked, this,
                    [this, legenda, botao]() { manterSobOPonteiro(botao, [this, legenda]() { abrirTela(legenda); }); });
        }
        m_botoesDoMenu.append(botao);
        m_botaoPorNome.insert(legenda, botao);
        if (legenda != kConfiguracoes && legenda != kSair)
            m_secaoDoBotao.insert(botao, secao);
        lay->addWidget(botao);

        if (legenda == kConfiguracoes && !horizontal) {
            const auto assuntos = MeuCadastroView::assuntos();
            for (const auto &assunto : assuntos) {
                auto *b = new QPushButton(assunto.second, menu);
                b->setProperty(kEmoji, assunto.first);
                b->setIconSize(QSize(16, 16));
                b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                b->setFlat(true);
                b->setCheckable(true);
                b->setCursor(Qt::PointingHandCursor);
                m_grupoAssuntos->addButton(b);
                const QString legendaAssunto = assunto.second;
                connect(b, &QAbstractButton::clicked, this, [this, legendaAssunto, b]() {
                    manterSobOPonteiro(b, [this, legendaAssunto]() { abrirAssuntoConfig(legendaAssunto); });
                });
                m_botoesDeAssunto.append(b);
                if (!m_assuntosVisiveis)
                    b->hide();
                lay->addWidget(b);
            }
        }
    }

    m_areaMenu = new QScrollArea(this);
    m_areaMenu->setObjectName(QStringLiteral("areaMenu"));
    m_areaMenu->setWidget(menu);
    m_areaMenu->setWidgetResizable(true);
    m_areaMenu->setFrameShape(QFrame::NoFrame);
    if (horizontal) {
        // Sem rolagem: as fileiras cabem na largura, e a altura é a delas
        m_areaMenu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_areaMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_areaMenu->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        (new AlturaDoFluxo(m_areaMenu, menu))->acertar();
    } else {
        m_areaMenu->setFixedWidth(kLarguraDoMenuLateral);
        m_areaMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Rolando à mão, a folga que segurou um clique some aos poucos, sem mexer no que está à vista
        connect(m_areaMenu->verticalScrollBar(), &QScrollBar::valueChanged, this, &MainWindow::encolherFolgaDoMenu);
    }

    if (m_posicaoMenu == QStringLiteral("esquerda"))
        m_layoutCentral->setDirection(QBoxLayout::RightToLeft);
    else if (m_posicaoMenu == QStringLiteral("cima"))
        m_layoutCentral->setDirection(QBoxLayout::BottomToTop);
    else if (m_posicaoMenu == QStringLiteral("baixo"))
        m_layoutCentral->setDirection(QBoxLayout::TopToBottom);
    else
        m_layoutCentral->setDirection(QBoxLayout::LeftToRight);
    m_layoutCentral->addWidget(m_areaMenu);

    estilizarBotoesDoMenu();
    atualizarMenuCondominio();

    if (auto *cfg = qobject_cast<MeuCadastroView *>(m_telaAtual.data())) {
        m_assuntoDoMenu = cfg->assuntoAtual();
        cfg->esconderLista(!horizontal);
        if (!horizontal)
            m_assuntosVisiveis = true;
    }
    if (!m_nomeTelaAtual.isEmpty())
        marcarMenu(m_nomeTelaAtual);
}

void MainWindow::marcarMenu(const QString &nome)
{
    m_nomeTelaAtual = nome;
    if (QAbstractButton *b = m_botaoPorNome.value(nome)) {
        b->setChecked(true);
        mostrarNoMenu(b);
    } else if (QAbstractButton *marcado = m_grupoMenu->checkedButton()) {
        // Tela sem entrada no menu: nenhuma entrada fica marcada
        m_grupoMenu->setExclusive(false);
        marcado->setChecked(false);
        m_grupoMenu->setExclusive(true);
    }
    aplicarVisibilidadeDoMenu();
    atualizarSubConfig();
}

void MainWindow::mostrarNoMenu(QAbstractButton *botao)
{
    // Depois que o layout do menu se acomodar (a largura do botão marcado pode ter mudado)
    QPointer<QAbstractButton> alvo(botao);
    QTimer::singleShot(0, m_areaMenu, [area = m_areaMenu.data(), alvo]() {
        if (alvo && alvo->isVisible())
            area->ensureWidgetVisible(alvo, 8, 8);
    });
}

void MainWindow::manterSobOPonteiro(QAbstractButton *botao, const std::function<void()> &acao)
{
    if (menuHorizontal() || !m_areaMenu) {
        acao();
        return;
    }
    const int antes = botao->mapTo(m_areaMenu->viewport(), QPoint(0, 0)).y();
    QPointer<QAbstractButton> alvo(botao);
    acao();
    // Depois da rolagem até o marcado (mostrarNoMenu), que também espera a volta seguinte
    QTimer::singleShot(0, m_areaMenu, [this, alvo, antes]() {
        if (alvo && m_areaMenu && alvo->isVisible() && m_areaMenu->widget()->isAncestorOf(alvo))
            recolocarNoMenu(alvo, antes);
    });
}

void MainWindow::recolocarNoMenu(QAbstractButton *botao, int antes)
{
    QScrollBar *barra = m_areaMenu->verticalScrollBar();
    // A folga só se acerta aqui, não pela rolagem que este acerto faz
    m_acertandoFolga = true;
    const auto acomodar = [this]() { aplicarFolgaDoMenu(); };
    auto desvio = [&]() { return botao->mapTo(m_areaMenu->viewport(), QPoint(0, 0)).y() - antes; };
    // A folga de um clique anterior sai; a de agora é só o que a rolagem não dá conta
    m_folgaDeCima = 0;
    m_folgaDeBaixo = 0;
    acomodar();
    for (int passo = 0; passo < 4; ++passo) {
        const int d = desvio();
        if (d == 0)
            break;
        if (d > 0) {
            // Desceu: rola para baixo; sem rolagem bastante, a folga embaixo sobe o botão
            const int rola = qMin(d, barra->maximum() - barra->value());
            if (rola > 0)
                barra->setValue(barra->value() + rola);
            else
                m_folgaDeBaixo += d;
        } else {
            // Subiu: rola para cima; já no topo, a folga em cima desce o botão
            const int rola = qMin(-d, barra->value());
            if (rola > 0)
                barra->setValue(barra->value() - rola);
            else
                m_folgaDeCima += -d;
        }
        acomodar();
    }
    m_acertandoFolga = false;
}

void MainWindow::aplicarFolgaDoMenu()
{
    auto *lay = m_areaMenu->widget()->layout();
    const QMargins m = lay->contentsMargins();
    lay->setContentsMargins(m.left(), 10 + m_folgaDeCima, m.right(), 10 + m_folgaDeBaixo);
    // O layout do menu e a área de rolagem se acertam agora, não na volta seguinte
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void MainWindow::encolherFolgaDoMenu(int valor)
{
    if (m_acertandoFolga || (m_folgaDeCima == 0 && m_folgaDeBaixo == 0) || !m_areaMenu)
        return;
    m_acertandoFolga = true;
    QScrollBar *barra = m_areaMenu->verticalScrollBar();
    // Em cima: a parte da folga que já saiu da vista sai do menu, e a rolagem volta o mesmo tanto
    const int deCima = qMin(valor, m_folgaDeCima);
    // Embaixo: fica só a folga que a vista ainda alcança
    const int semFolga = m_areaMenu->widget()->height() - m_folgaDeBaixo;
    const int deBaixo = qMax(0, valor - deCima + m_areaMenu->viewport()->height() - (semFolga - deCima));
    if (deCima > 0 || deBaixo < m_folgaDeBaixo) {
        m_folgaDeCima -= deCima;
        m_folgaDeBaixo = qMin(m_folgaDeBaixo, deBaixo);
        aplicarFolgaDoMenu();
        barra->setValue(valor - deCima);
    }
    m_acertandoFolga = false;
}

void MainWindow::aplicarVisibilidadeDoMenu()
{
    for (auto it = m_botaoPorNome.cbegin(); it != m_botaoPorNome.cend(); ++it) {
        bool visivel = true;
        if (it.key() == kCondominio && !m_temCondominio) {
            visivel = false;
        } else {
            // A entrada da tela mostrada fica à vista mesmo numa seção fechada
            const QString secao = m_secaoDoBotao.value(it.value());
            if (!secao.isEmpty() && m_secoesFechadas.contains(secao) && it.key() != m_nomeTelaAtual)
                visivel = false;
        }
        it.value()->setVisible(visivel);
    }
    for (auto it = m_cabecalhoPorSecao.cbegin(); it != m_cabecalhoPorSecao.cend(); ++it) {
        const bool fechada = m_secoesFechadas.contains(it.key());
        it.value()->setText((fechada ? QStringLiteral("▸ ") : QStringLiteral("▾ ")) + it.key());
        it.value()->setToolTip(fechada ? QStringLiteral("Clique para abrir esta parte do menu")
                                       : QStringLiteral("Clique para fechar esta parte do menu (os itens dela ficam "
                                                        "escondidos)"));
    }
}

void MainWindow::atualizarMenuCondominio()
{
    m_temCondominio = Condominio::haCondominioAtivo();
    aplicarVisibilidadeDoMenu();
}

void MainWindow::abrirFecharSecao(const QString &secao)
{
    if (!m_secoesFechadas.remove(secao))
        m_secoesFechadas.insert(secao);
    CfgApp::salvar(QStringLiteral("menu_secoes_fechadas"), QStringList(m_secoesFechadas.cbegin(), m_secoesFechadas.cend())
                                                              .join(QLatin1Char('|')));
    aplicarVisibilidadeDoMenu();
}

void MainWindow::alternarAssuntos()
{
    if (m_assuntosVisiveis && m_nomeTelaAtual == kConfiguracoes) {
        m_assuntosVisiveis = false;
        marcarMenu(m_nomeTelaAtual);
        return;
    }
    m_assuntosVisiveis = true;
    QString assunto = m_assuntoDoMenu;
    if (assunto.isEmpty()) {
        const auto assuntos = MeuCadastroView::assuntos();
        if (!assuntos.isEmpty())
            assunto = assuntos.first().second;
    }
    abrirAssuntoConfig(assunto);
}

void MainWindow::abrirAssuntoConfig(const QString &assunto)
{
    m_assuntoDoMenu = assunto;
    if (m_nomeTelaAtual == kConfiguracoes) {
        if (auto *cfg = qobject_cast<MeuCadastroView *>(m_telaAtual.data()))
            cfg->mostrarAssunto(assunto);
        marcarMenu(m_nomeTelaAtual);
        return;
    }
    abrirTela(kConfiguracoes);
    atualizarSubConfig();
}

void MainWindow::atualizarSubConfig()
{
    if (m_botoesDeAssunto.isEmpty())
        return;
    if (QAbstractButton *config = m_botaoPorNome.value(kConfiguracoes)) {
        const QString texto =
            QStringLiteral("Configurações  ") + (m_assuntosVisiveis ? QStringLiteral("▾") : QStringLiteral("▸"));
        if (config->text() != texto) {
            config->setText(texto);
            ajustarLegendasDoMenu();
        }
        config->setToolTip(m_assuntosVisiveis
                               ? QStringLiteral("Clique para esconder os assuntos das Configurações")
                               : QStringLiteral("Clique para mostrar os assuntos das Configurações (Imobiliária, "
                                                "Cobrança, Nota fiscal, Usuários, Segurança, Aparência...)"));
    }
    QString marcar = m_assuntoDoMenu;
    if (marcar.isEmpty()) {
        const auto assuntos = MeuCadastroView::assuntos();
        if (!assuntos.isEmpty())
            marcar = assuntos.first().second;
    }
    m_grupoAssuntos->setExclusive(false);
    for (QPushButton *b : std::as_const(m_botoesDeAssunto)) {
        b->setVisible(m_assuntosVisiveis);
        b->setChecked(m_nomeTelaAtual == kConfiguracoes && b->text() == marcar);
        if (b->isChecked() && m_assuntosVisiveis)
            mostrarNoMenu(b);
    }
    m_grupoAssuntos->setExclusive(true);
}

void MainWindow::estilizarBotoesDoMenu()
{
    const QString cor = QColor(Tema::cor(m_temaAtual, QStringLiteral("texto"))).name();
    for (QAbstractButton *b : std::as_const(m_botoesDoMenu))
        b->setIcon(iconeDeEmoji(b->property(kEmoji).toString(), b->iconSize().width(), QColor(cor)));
    for (QPushButton *b : std::as_const(m_botoesDeAssunto))
        b->setIcon(iconeDeEmoji(b->property(kEmoji).toString(), 16, QColor(cor)));
    for (QAbstractButton *b : std::as_const(m_botoesDoMenu)) {
        const bool ferramenta = qobject_cast<QToolButton *>(b) != nullptr;
        b->setStyleSheet(QStringLiteral("%2 { border: none; text-align: left; padding: %3; border-radius: 8px;  color: "
                                        "%1; background: transparent; }%2:hover { background-color: rgba(128, 128, "
                                        "128, 0.2); }%2:checked { background-color: rgba(128, 128, 128, 0.32); "
                                        "font-weight: 600; }")
                             .arg(cor, ferramenta ? QStringLiteral("QToolButton") : QStringLiteral("QPushButton"),
                                  ferramenta ? QStringLiteral("4px 6px") : QStringLiteral("8px 10px")));
    }
    for (QPushButton *b : std::as_const(m_botoesDeAssunto)) {
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 5px 10px 5px 30px; "
                                        "border-radius: 8px;  color: %1; background: transparent; font-size: 13px; }"
                                        "QPushButton:hover { background-color: rgba(128, 128, 128, 0.2); }"
                                        "QPushButton:checked { background-color: rgba(128, 128, 128, 0.32); "
                                        "font-weight: 600; }")
                             .arg(cor));
    }
    ajustarLegendasDoMenu();
}

void MainWindow::ajustarLegendasDoMenu()
{
    if (!m_areaMenu)
        return;
    QFont fonte;
    if (menuHorizontal()) {
        // Cada botão do tamanho da legenda inteira em negrito, marcado ou não: marcar uma entrada não
        // muda a largura de nenhuma, e nada no menu sai de baixo do ponteiro
        for (QAbstractButton *b : std::as_const(m_botoesDoMenu)) {
            const int folga = folgaDaLegenda(b, b->styleSheet(), &fonte);
            b->setMinimumWidth(qMax(66, folga + larguraEmNegrito(fonte, b->text())));
        }
        // A altura conta os botões já com a folha de estilo (o recuo deles muda a altura)
        if (auto *altura = static_cast<AlturaDoFluxo *>(m_areaMenu->findChild<QObject *>(QString::fromLatin1(kAlturaDoFluxo))))
            altura->acertar();
        return;
    }
    // Uma letra só para todas as entradas: o menu fica da largura que a legenda mais comprida pede
    // em negrito, com a barra de rolagem (que aparece quando o menu passa da altura), e nunca mais
    // estreito que os 210 de partida.
    int precisa = 0;
    QList<QAbstractButton *> botoes = m_botoesDoMenu;
    for (QPushButton *b : std::as_const(m_botoesDeAssunto))
        botoes.append(b);
    for (QAbstractButton *b : std::as_const(botoes)) {
        b->setMinimumWidth(1);
        const int folga = folgaDaLegenda(b, b->styleSheet(), &fonte);
        precisa = qMax(precisa, folga + larguraEmNegrito(fonte, b->text()));
    }
    const int largura = qMax(kLarguraDoMenuLateral, precisa + 16 + extensaoDaBarra(m_areaMenu->verticalScrollBar()));
    if (m_areaMenu->width() != largura)
        m_areaMenu->setFixedWidth(largura);
}


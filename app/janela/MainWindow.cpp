#include "janela/MainWindow.h"

#include "anuncios/AnunciosView.h"
#include "assinatura/Assinatura.h"
#include "avisos/Avisos.h"
#include "avisos/AvisosView.h"
#include "backup/BackupNuvem.h"
#include "backup/DbBackup.h"
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "cadastro/InicioView.h"
#include "cadastro/MeuCadastroView.h"
#include "chamados/ChamadosView.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/Tema.h"
#include "condominio/CondominioView.h"
#include "contratos/ContratosListaView.h"
#include "crm/CrmView.h"
#include "crm/VendasView.h"
#include "documentos/DocumentosView.h"
#include "financeiro/FinanceiroView.h"
#include "financeiro/RepassesView.h"
#include "imoveis/ImoveisListaView.h"
#include "informes/InformeIrView.h"
#include "comuns/TelaBase.h"
#include "comuns/Versao.h"
#include "lancamentos/CobrancasView.h"
#include "lancamentos/LancamentosView.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "pessoas/PessoasListaView.h"
#include "recebimentos/RecebimentosSync.h"
#include "rede/PedidoEntrada.h"
#include "rede/SyncRede.h"
#include "usuarios/Atividades.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include "comum/acesso/OndrelAcesso.h"
#include "comum/versao/BotaoVersaoNova.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QColor>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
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

QIcon iconeDeEmoji(const QString &emoji, int px)
{
    QPixmap imagem(px, px);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont fonte = p.font();
    fonte.setPointSizeF(0.62 * px);
    p.setFont(fonte);
    p.drawText(imagem.rect(), Qt::AlignCenter, emoji);
    p.end();
    return QIcon(imagem);
}

const char *const kEstiloSeparador = "QFrame { background: rgba(128,128,128,0.35); border: none; margin: 0 8px; }";

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("tarvelo — versão de teste"));
    resize(1200, 760);

    m_temaAtual = CfgApp::tema();
    if (!Tema::nomesTemas().contains(m_temaAtual))
        m_temaAtual = Tema::temaPadrao();

    auto *central = new QWidget(this);
    m_layoutCentral = new QHBoxLayout(central);
    m_layoutCentral->setContentsMargins(0, 0, 0, 0);
    m_layoutCentral->setSpacing(0);
    m_grupoMenu = new QButtonGroup(this);
    m_grupoMenu->setExclusive(true);
    m_areaConteudo = new QFrame(central);
    m_areaConteudo->setObjectName(QStringLiteral("areaConteudo"));
    m_layoutConteudo = new QVBoxLayout(m_areaConteudo);
    m_layoutConteudo->setContentsMargins(0, 0, 0, 0);
    m_layoutCentral->addWidget(m_areaConteudo, 1);

    montarMenu();
    setCentralWidget(central);

    criarBarraDeStatus();

    atualizarIdSistema();
    aplicarTema(m_temaAtual);
    atualizarMenuCondominio();
    mostrarInicio();
    Nfse::FilaEmail::instancia()->retomar();

    m_rede = new QNetworkAccessManager(this);

    OndrelVersao::Programa programa;
    programa.nomeDownload = QStringLiteral("tarvelo");
    programa.nomeExibicao = QStringLiteral("tarvelo");
    programa.versaoAtual = Versao::texto();
    auto *versaoNova = new OndrelVersao::BotaoVersaoNova(
        m_rede, programa, [this]() { return close(); }, this);
    versaoNova->setObjectName(QStringLiteral("botaoVersaoNova"));
    // Primeiro dos permanentes: depois só do rótulo da pasta de dados, o único da área da esquerda
    statusBar()->insertPermanentWidget(1, versaoNova);

    atualizarSituacao();

    iniciarTarefas();
}

MainWindow::~MainWindow()
{
    // As telas ainda vivas morrem depois deste corpo, com a janela já desmontada: nada delas
    // pode voltar a ela (a tela de configurações avisa quando é destruída).
    for (QObject *filho : m_areaConteudo->children())
        filho->disconnect(this);
}

// ---------------------------------------------------------------------------------------------
// Despacho das telas

bool MainWindow::acessoPermitido(const QString &legenda)
{
    if (legenda == kCondominio)
        return Usuarios::nivel(QStringLiteral("cotas")) > 0 || Usuarios::nivel(QStringLiteral("despesas")) > 0;
    return Usuarios::nivel(Usuarios::moduloDoMenu(legenda)) > 0;
}

bool MainWindow::telaAtualPodeSair() const { return !m_telaAtual || m_telaAtual->podeSair(); }

void MainWindow::abrirTela(const QString &nome)
{
    // A mesma legenda refaz a tela sem perguntar; outra só quando a tela atual deixa.
    if (nome != m_nomeTelaAtual && m_telaAtual && !m_telaAtual->podeSair()) {
        marcarMenu(m_nomeTelaAtual);
        return;
    }
    if (!acessoPermitido(nome)) {
        QMessageBox::information(
            this, nome, QStringLiteral("O seu usuário não tem acesso a esta parte do tarvelo. Fale com o administrador."));
        marcarMenu(m_nomeTelaAtual);
        return;
    }
    marcarMenu(nome);
    atualizarMenuCondominio();
    if (nome == kInicio) {
        mostrarInicio();
        return;
    }
    QWidget *tela = criarTela(nome);
    exibirNaAreaConteudo(tela);

    auto *configuracoes = qobject_cast<MeuCadastroView *>(tela);
    if (configuracoes && !menuHorizontal()) {
        // No menu lateral os assuntos ficam no próprio menu, não na tela.
        configuracoes->esconderLista(true);
        m_assuntosVisiveis = true;
        if (!m_assuntoDoMenu.isEmpty())
            configuracoes->mostrarAssunto(m_assuntoDoMenu);
        atualizarSubConfig();
    }
}

QWidget *MainWindow::criarTela(const QString &nome)
{
    QWidget *pai = m_areaConteudo;
    if (nome == QStringLiteral("Imóveis")) {
        auto *tela = new ImoveisListaView(pai);
        connect(tela, &ImoveisListaView::listaMudou, this, &MainWindow::atualizarMenuCondominio);
        return tela;
    }
    if (nome == QStringLiteral("Pessoas"))
        return new PessoasListaView(pai);
    if (nome == QStringLiteral("Contratos"))
        return new ContratosListaView(pai);
    if (nome == QStringLiteral("Lançamentos do mês"))
        return new LancamentosView(pai);
    if (nome == QStringLiteral("Cobranças"))
        return new CobrancasView(pai);
    if (nome == QStringLiteral("Informe para o IR"))
        return new InformeIrView(pai);
    if (nome == QStringLiteral("Repasses"))
        return new RepassesView(pai);
    if (nome == QStringLiteral("Financeiro"))
        return new FinanceiroView(pai);
    if (nome == QStringLiteral("Interessados"))
        return new CrmView(pai);
    if (nome == QStringLiteral("Anúncios"))
        return new AnunciosView(pai);
    if (nome == QStringLiteral("Chamados"))
        return new ChamadosView(pai);
    if (nome == QStringLiteral("Vendas"))
        return new VendasView(pai);
    if (nome == kConfiguracoes) {
        auto *tela = new MeuCadastroView(pai);
        ligarConfiguracoes(tela);
        return tela;
    }
    if (nome == kCondominio)
        return new CondominioView(pai);
    if (nome == QStringLiteral("Documentos"))
        return new DocumentosView(pai);
    if (nome == QStringLiteral("Nota fiscal"))
        return new NfseView(pai);
    return telaProvisoria(nome);
}

void MainWindow::ligarConfiguracoes(TelaBase *tela)
{
    auto *cfg = static_cast<MeuCadastroView *>(tela);
    // O ID Sistema nasce ao preencher o cadastro: aparece ao sair da tela, sem reiniciar.
    connect(cfg, &QObject::destroyed, this, &MainWindow::atualizarIdSistema);
    connect(cfg, &MeuCadastroView::temaEscolhido, this, &MainWindow::aplicarTema);
    // O menu é refeito numa volta seguinte do laço de eventos, nunca dentro do sinal da tela.
    connect(cfg, &MeuCadastroView::posicaoMenuEscolhida, this, [this](const QString &posicao) {
        QTimer::singleShot(0, this, [this, posicao]() { mostrarMenuEm(posicao); });
    });
    connect(cfg, &MeuCadastroView::posicaoMenuSalva, this, [this](const QString &posicao) {
        CfgApp::salvar(QStringLiteral("menu_posicao"), posicao);
        QTimer::singleShot(0, this, [this, posicao]() { mostrarMenuEm(posicao); });
    });
    connect(cfg, &MeuCadastroView::temaSalvo, this, [this](const QString &tema) {
        aplicarTema(tema);
        CfgApp::salvarTema(tema);
    });
}

QWidget *MainWindow::telaProvisoria(const QString &nome)
{
    auto *tela = new QWidget(m_areaConteudo);
    auto *lay = new QVBoxLayout(tela);
    lay->setContentsMargins(24, 18, 24, 18);
    lay->addWidget(criarTituloTela(nome, tela));
    QAbstractButton *entrada = m_botaoPorNome.value(nome);
    auto *texto = new QLabel((entrada ? entrada->toolTip() : QString())
                                 + QStringLiteral("<br><br><i>Esta tela está sendo construída.</i>"),
                             tela);
    texto->setTextFormat(Qt::RichText);
    texto->setWordWrap(true);
    texto->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    lay->addWidget(texto);
    lay->addStretch();
    return tela;
}

void MainWindow::exibirNaAreaConteudo(QWidget *tela)
{
    while (QLayoutItem *item = m_layoutConteudo->takeAt(0)) {
        if (QWidget *antiga = item->widget()) {
            antiga->hide();
            antiga->deleteLater();
        }
        delete item;
    }
    m_telaAtual = qobject_cast<TelaBase *>(tela);
    if (!tela)
        return;
    if (tela->parentWidget() != m_areaConteudo)
        tela->setParent(m_areaConteudo);
    m_layoutConteudo->addWidget(tela);
    tela->show();

    const QString modulo = Usuarios::moduloDoMenu(m_nomeTelaAtual);
    if (!modulo.isEmpty())
        PermissoesTela::aplicar(tela, modulo);
}

void MainWindow::mostrarInicio()
{
    marcarMenu(kInicio);
    auto *inicio = new InicioView(m_areaConteudo);
    connect(inicio, &InicioView::irPara, this, &MainWindow::irPara);
    exibirNaAreaConteudo(inicio);
}

void MainWindow::irPara(const QString &tela)
{
    if (tela != QStringLiteral("Cobranças em atraso")) {
        abrirTela(tela);
        return;
    }
    const QString cobrancas = QStringLiteral("Cobranças");
    abrirTela(cobrancas);
    if (m_nomeTelaAtual != cobrancas)
        return;
    // As telas trocadas ainda esperam a remoção, escondidas: vale a que está à vista.
    const auto achadas = m_areaConteudo->findChildren<CobrancasView *>();
    for (CobrancasView *c : achadas) {
        if (!c->isHidden()) {
            c->mostrarAtrasados();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Menu

QString MainWindow::posicaoDoMenu()
{
    const QString posicao = CfgApp::valor(QStringLiteral("menu_posicao"), QStringLiteral("direita"));
    if (posicao == QStringLiteral("esquerda") || posicao == QStringLiteral("cima") || posicao == QStringLiteral("baixo"))
        return posicao;
    return QStringLiteral("direita");
}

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

    const QStringList fechadas =
        CfgApp::valor(QStringLiteral("menu_secoes_fechadas"), QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &s : fechadas)
        m_secoesFechadas.insert(s);

    auto *menu = new QWidget;
    menu->setObjectName(QStringLiteral("menuPrincipal"));
    QBoxLayout *lay = nullptr;
    if (horizontal) {
        lay = new QHBoxLayout(menu);
        lay->setContentsMargins(8, 4, 8, 4);
    } else {
        lay = new QVBoxLayout(menu);
        lay->setContentsMargins(8, 10, 8, 10);
    }
    lay->setSpacing(2);

    auto *marca = new QLabel(menu);
    marca->setTextFormat(Qt::RichText);
    if (horizontal) {
        marca->setText(QStringLiteral(
            "<b style='font-size:15px'>tarvelo</b><br><span style='font-size:9px; color:gray'>por Ondrel Tec</span>"));
        marca->setContentsMargins(4, 4, 10, 4);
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
                lay->addSpacing(4);
                separador->setFixedWidth(1);
            } else {
                lay->addSpacing(10);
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
            connect(cabecalho, &QAbstractButton::clicked, this, [this, secao]() { abrirFecharSecao(secao); });
            lay->addWidget(cabecalho);
            continue;
        }

        const QString legenda = QString::fromUtf8(linha.legenda);
        const QString icone = QString::fromUtf8(linha.icone);
        const QString descricao = linha.descricao ? QString::fromUtf8(linha.descricao) : QString();
        // "Configurações" e "Sair" ficam na ponta do menu
        if (legenda == kConfiguracoes)
            lay->addStretch();
        if (!acessoPermitido(legenda))
            continue;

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
        botao->setIcon(iconeDeEmoji(icone, tamanhoIcone));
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
            connect(botao, &QAbstractButton::clicked, this, &MainWindow::alternarAssuntos);
        } else {
            botao->setCheckable(true);
            m_grupoMenu->addButton(botao);
            connect(botao, &QAbstractButton::clicked, this, [this, legenda]() { abrirTela(legenda); });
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
                b->setIcon(iconeDeEmoji(assunto.first, 16));
                b->setIconSize(QSize(16, 16));
                b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                b->setFlat(true);
                b->setCheckable(true);
                b->setCursor(Qt::PointingHandCursor);
                m_grupoAssuntos->addButton(b);
                const QString legendaAssunto = assunto.second;
                connect(b, &QAbstractButton::clicked, this,
                        [this, legendaAssunto]() { abrirAssuntoConfig(legendaAssunto); });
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
        m_areaMenu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_areaMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_areaMenu->setFixedHeight(menu->sizeHint().height() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    } else {
        m_areaMenu->setFixedWidth(210);
        m_areaMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    } else if (QAbstractButton *marcado = m_grupoMenu->checkedButton()) {
        // Tela sem entrada no menu: nenhuma entrada fica marcada
        m_grupoMenu->setExclusive(false);
        marcado->setChecked(false);
        m_grupoMenu->setExclusive(true);
    }
    aplicarVisibilidadeDoMenu();
    atualizarSubConfig();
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
    QSqlQuery q;
    m_temCondominio =
        q.exec(QStringLiteral("SELECT 1 FROM grupos WHERE tipo = 'condominio' AND ativo = 1 LIMIT 1")) && q.next();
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
        config->setText(QStringLiteral("Configurações  ")
                        + (m_assuntosVisiveis ? QStringLiteral("▾") : QStringLiteral("▸")));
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
    }
    m_grupoAssuntos->setExclusive(true);
}

void MainWindow::estilizarBotoesDoMenu()
{
    const QString cor = QColor(Tema::cor(m_temaAtual, QStringLiteral("texto"))).name();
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
}

// ---------------------------------------------------------------------------------------------
// Barra de status

void MainWindow::criarBarraDeStatus()
{
    QStatusBar *barra = statusBar();

    auto *pasta = new QLabel(QStringLiteral("💾 Dados em ") + QDir::toNativeSeparators(DbLocal::pastaDeDados()), this);
    pasta->setObjectName(QStringLiteral("rotuloPastaDeDados"));
    pasta->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    barra->addWidget(pasta);

    auto *versao = new QLabel(QStringLiteral("tarvelo %1").arg(Versao::texto()), this);
    versao->setObjectName(QStringLiteral("rotuloVersao"));
    versao->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px; padding: 0 6px;"));
    versao->setToolTip(QStringLiteral("A versão do tarvelo instalada neste computador"));
    versao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    barra->addPermanentWidget(versao);

    auto *tema = new QPushButton(QStringLiteral("🎨"), this);
    tema->setObjectName(QStringLiteral("botaoTema"));
    tema->setFlat(true);
    tema->setCursor(Qt::PointingHandCursor);
    tema->setToolTip(QStringLiteral("Trocar o tema (cores)"));
    connect(tema, &QPushButton::clicked, this, &MainWindow::alternarTema);
    barra->addPermanentWidget(tema);

    m_rotuloId = new QLabel(this);
    m_rotuloId->setObjectName(QStringLiteral("rotuloId"));
    m_rotuloId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    barra->addPermanentWidget(m_rotuloId);

    m_botaoCopiarId = new QToolButton(this);
    m_botaoCopiarId->setObjectName(QStringLiteral("botaoCopiarId"));
    m_botaoCopiarId->setAutoRaise(true);
    m_botaoCopiarId->setText(QStringLiteral("📋"));
    m_botaoCopiarId->setCursor(Qt::PointingHandCursor);
    m_botaoCopiarId->setToolTip(QStringLiteral("Copiar o ID Sistema"));
    connect(m_botaoCopiarId, &QToolButton::clicked, this, &MainWindow::copiarId);
    barra->addPermanentWidget(m_botaoCopiarId);
    m_botaoCopiarId->hide();
}

void MainWindow::atualizarIdSistema()
{
    QSqlQuery q;
    QString id;
    if (q.exec(QStringLiteral("SELECT id_sistema FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next())
        id = q.value(0).toString().trimmed();
    if (!id.isEmpty()) {
        m_rotuloId->setText(QStringLiteral("ID Sistema: ") + id);
        m_rotuloId->setToolTip(QStringLiteral("A identificação deste tarvelo (para o suporte e para recuperar o backup)"));
    } else {
        m_rotuloId->setText(QStringLiteral("ID Sistema: (cadastro pendente)"));
        m_rotuloId->setToolTip(QStringLiteral("O ID nasce ao preencher o cadastro em Configurações"));
    }
    m_rotuloId->setProperty("idSistema", id);
    m_botaoCopiarId->setVisible(!id.isEmpty());
}

void MainWindow::atualizarSituacao() { atualizarIdSistema(); }

void MainWindow::copiarId()
{
    const QString id = m_rotuloId->property("idSistema").toString();
    if (id.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(id);
    QToolTip::showText(QCursor::pos(), QStringLiteral("ID copiado!"));
}

// ---------------------------------------------------------------------------------------------
// Temas

void MainWindow::aplicarTema(const QString &tema)
{
    // Paleta, fonte e folha de estilo da aplicação; aqui o que é desta janela
    Tema::aplicarNaAplicacao(tema);
    statusBar()->setPalette(Tema::paletaDaBarraDeStatus(tema));
    m_areaConteudo->setStyleSheet(Tema::estiloDaAreaConteudo(tema));
    m_temaAtual = tema;
    estilizarBotoesDoMenu();
}

void MainWindow::alternarTema()
{
    const QStringList temas = Tema::nomesTemas();
    const int posicao = (temas.indexOf(m_temaAtual) + 1) % temas.size();
    const QString tema = temas.at(posicao);
    aplicarTema(tema);
    CfgApp::salvarTema(tema);
    statusBar()->showMessage(
        QStringLiteral("Tema: %1 (%2 de %3)").arg(Tema::nomeExibicao(tema)).arg(posicao + 1).arg(temas.size()), 6000);
}

// ---------------------------------------------------------------------------------------------
// Tarefas de fundo e avisos

void MainWindow::iniciarTarefas()
{
    OndrelAcesso::BloqueioInatividade::instancia().iniciar(this);
    auto *atalho = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L"), QKeySequence::PortableText), this);
    atalho->setContext(Qt::WindowShortcut);
    connect(atalho, &QShortcut::activated, this,
            []() { OndrelAcesso::BloqueioInatividade::instancia().bloquearAgora(); });

    m_botaoRede = new QPushButton(this);
    m_botaoRede->setObjectName(QStringLiteral("botaoRede"));
    m_botaoRede->setFlat(true);
    m_botaoRede->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px 8px; color: "
                       "palette(window-text); font-weight: 600; }QPushButton:hover { text-decoration: underline; }"));
    m_botaoRede->setCursor(Qt::PointingHandCursor);
    m_botaoRede->setToolTip(QStringLiteral("Clique para atualizar"));
    statusBar()->addPermanentWidget(m_botaoRede);
    m_botaoRede->hide();
    SyncRede &sync = SyncRede::instancia();
    connect(&sync, &SyncRede::mudou, m_botaoRede, [this]() {
        const QString texto = SyncRede::instancia().textoDoEstado();
        m_botaoRede->setText(texto);
        m_botaoRede->setVisible(!texto.isEmpty());
    });
    connect(m_botaoRede, &QPushButton::clicked, this, []() { SyncRede::instancia().sincronizar(); });

    connect(&sync, &SyncRede::alteracoesSubstituidas, this, [this](const QStringList &avisos) {
        mostrarAviso(QMessageBox::Information, QStringLiteral("Rede: confira estes dados"),
                     textoAlteracoesSubstituidas(avisos), false);
    });
    connect(&sync, &SyncRede::eventosDaRede, this, [this](const QStringList &avisos) {
        mostrarAviso(QMessageBox::Information, QStringLiteral("Rede: o que mudou"), textoEventosDaRede(avisos), false);
    });
    connect(&sync, &SyncRede::pedidoDeEntrada, this,
            [this](const QString &pedidoId, const QString &nome, const QString &chavePublica, const QString &) {
                PedidoEntrada::perguntar(this, pedidoId, nome, chavePublica.toLatin1());
            });

    auto *timerPix = new QTimer(this);
    timerPix->setObjectName(QStringLiteral("timerPix"));
    timerPix->setInterval(300000);
    connect(timerPix, &QTimer::timeout, this, [this]() { RecebimentosSync::sincronizar(m_rede); });
    timerPix->start();
    RecebimentosSync::Notificador *notificador = RecebimentosSync::notificador();
    connect(notificador, &RecebimentosSync::Notificador::baixasFeitas, this,
            [this](int quantidade, bool algumaDeTeste, const QStringList &detalhes) {
                mostrarAviso(QMessageBox::Information, QStringLiteral("PIX recebido"),
                             textoBaixasFeitas(quantidade, algumaDeTeste, detalhes), true);
            });
    connect(notificador, &RecebimentosSync::Notificador::aviso, this, [this](const QString &texto) {
        mostrarAviso(QMessageBox::Warning, QStringLiteral("PIX: confira"), texto, true);
    });

    auto *timerAvisos = new QTimer(this);
    timerAvisos->setObjectName(QStringLiteral("timerAvisos"));
    timerAvisos->setInterval(1800000);
    connect(timerAvisos, &QTimer::timeout, this, []() { Avisos::rodar({}, false); });
    timerAvisos->start();

    auto *timerChecagem = new QTimer(this);
    timerChecagem->setObjectName(QStringLiteral("timerChecagemAvisos"));
    timerChecagem->setInterval(300000);
    connect(timerChecagem, &QTimer::timeout, this, [this]() {
        // Só com o usuário diante da janela, sem outra caixa aberta por cima
        if (isActiveWindow() && !QApplication::activeModalWidget())
            AvisosView::checagemDiaria(this);
    });
    timerChecagem->start();

    Assinatura::iniciarAcompanhamento(this);

    auto *timerBackup = new QTimer(this);
    timerBackup->setObjectName(QStringLiteral("timerBackupNuvem"));
    timerBackup->setInterval(21600000);
    connect(timerBackup, &QTimer::timeout, this, [this]() {
        BackupNuvem::enviar(m_rede, false, [](BackupNuvem::ResultadoEnvio, const QString &mensagem) {
            if (!mensagem.isEmpty())
                qInfo().noquote() << "[MainWindow] backup na nuvem:" << mensagem;
        });
    });
    timerBackup->start();

    trabalhoDePartida();
}

void MainWindow::trabalhoDePartida()
{
    atualizarSituacao();
    // Presos à janela: não disparam depois que ela se vai
    QTimer::singleShot(15000, Qt::CoarseTimer, this, []() { Avisos::rodar({}, false); });
    QTimer::singleShot(20000, Qt::CoarseTimer, this, [this]() { RecebimentosSync::sincronizar(m_rede); });
    const Usuarios::Usuario &usuario = Usuarios::atual();
    if (usuario.id != 0)
        SyncRede::instancia().usarNome(usuario.login);
    SyncRede::instancia().iniciar(m_rede);
}

QString MainWindow::textoAlteracoesSubstituidas(const QStringList &avisos)
{
    QString texto = QStringLiteral("Ao juntar os dados com os outros computadores da rede (quando um mesmo dado é "
                                   "mudado em dois computadores, vale o que sincronizou por último):\n\n• ")
                    + avisos.mid(0, 10).join(QStringLiteral("\n• "));
    if (avisos.size() > 10)
        texto += QStringLiteral("\n... e mais %1.").arg(avisos.size() - 10);
    return texto + QStringLiteral("\n\nSe o certo era o outro valor, é só alterar de novo.");
}

QString MainWindow::textoEventosDaRede(const QStringList &avisos)
{
    return QStringLiteral("Na administração da rede:\n\n• ") + avisos.mid(0, 15).join(QStringLiteral("\n• "))
           + QStringLiteral("\n\nO histórico completo fica em Configurações → Meu Cadastro → Rede → Histórico.");
}

QString MainWindow::textoBaixasFeitas(int quantidade, bool algumaDeTeste, const QStringList &detalhes)
{
    const QString quantos =
        quantidade == 1 ? QStringLiteral("1 PIX recebido") : QStringLiteral("%1 PIX recebidos").arg(quantidade);
    return QStringLiteral("✅ %1 com baixa automática%2:\n\n%3\n\nJá está em Cobranças → Recebidos.")
        .arg(quantos, algumaDeTeste ? QStringLiteral(" (TESTE)") : QString(), detalhes.join(QLatin1Char('\n')));
}

void MainWindow::mostrarAviso(int icone, const QString &titulo, const QString &texto, bool modalNaJanela)
{
    auto *caixa = new QMessageBox(QMessageBox::Icon(icone), titulo, texto, QMessageBox::Ok, this);
    caixa->setAttribute(Qt::WA_DeleteOnClose);
    if (modalNaJanela) {
        caixa->open();
    } else {
        caixa->setWindowModality(Qt::NonModal);
        caixa->show();
    }
}

// ---------------------------------------------------------------------------------------------
// Fechamento e tamanho

void MainWindow::closeEvent(QCloseEvent *evento)
{
    if (m_fechou) {
        evento->accept();
        return;
    }
    // Enquanto o backup ao fechar espera, outro pedido de fechar não recomeça os passos
    if (m_fechando || OndrelAcesso::BloqueioInatividade::instancia().bloqueado()) {
        evento->ignore();
        return;
    }
    // Fechando pelo diálogo do bloqueio, quem está ali não provou ser o usuário: as telas não
    // perguntam se salvam (o bloqueio já avisou que o não salvo se perde)
    if (m_telaAtual && !OndrelAcesso::BloqueioInatividade::instancia().fechandoPeloBloqueio() && !m_telaAtual->podeSair()) {
        evento->ignore();
        return;
    }
    m_fechando = true;

    Atividades::encerrarSessao();

    QString erro;
    if (!DbBackup::executar(&erro))
        QMessageBox::warning(this, QStringLiteral("Backup"),
                             QStringLiteral("Não foi possível gerar o backup automático do banco de dados:\n") + erro);

    BackupNuvem::enviarAoFechar(this);

    m_fechando = false;
    m_fechou = true;
    evento->accept();
}

void MainWindow::resizeEvent(QResizeEvent *evento)
{
    QMainWindow::resizeEvent(evento);
    if (!isVisible())
        return;
    const QSize antigo = evento->oldSize();
    if (antigo.width() <= 0 || antigo.height() <= 0 || antigo == evento->size())
        return;
    if (!m_avisoTamanho) {
        m_avisoTamanho = new QLabel(this);
        m_avisoTamanho->setObjectName(QStringLiteral("avisoTamanho"));
        m_avisoTamanho->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_avisoTamanho->setStyleSheet(QStringLiteral("QLabel { background: rgba(30, 30, 30, 0.82); color: #ffffff; "
                                                     "border-radius: 8px; padding: 8px 16px; font-size: 18px; "
                                                     "font-weight: 600; }"));
        m_timerTamanho = new QTimer(this);
        m_timerTamanho->setSingleShot(true);
        m_timerTamanho->setInterval(1200);
        connect(m_timerTamanho, &QTimer::timeout, m_avisoTamanho, &QLabel::hide);
    }
    m_avisoTamanho->setText(QStringLiteral("%1 × %2").arg(width()).arg(height()));
    m_avisoTamanho->adjustSize();
    m_avisoTamanho->move((width() - m_avisoTamanho->width()) / 2, (height() - m_avisoTamanho->height()) / 2);
    m_avisoTamanho->show();
    m_avisoTamanho->raise();
    m_timerTamanho->start();
}

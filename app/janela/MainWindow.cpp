#include "janela/MainWindow.h"
#include "janela/VizinhosDosDocumentos.h"

#include "anuncios/AnunciosView.h"
#include "backup/BackupNuvem.h"
#include "banco/CfgApp.h"
#include "cadastro/InicioView.h"
#include "cadastro/MeuCadastroView.h"
#include "chamados/ChamadosView.h"
#include "comuns/FichaDialog.h"
#include "comuns/FocoVisivel.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TelaBase.h"
#include "comuns/TextoPuro.h"
#include "comuns/TrabalhoDeFundo.h"
#include "comuns/Tema.h"
#include "condominio/CondominioView.h"
#include "contratos/ContratosListaView.h"
#include "crm/CrmView.h"
#include "crm/VendasView.h"
#include "documentos/DocumentosView.h"
#include "financeiro/FinanceiroView.h"
#include "financeiro/RepassesView.h"
#include "imoveis/ImoveisListaView.h"
#include "imoveis/ImoveisView.h"
#include "informes/InformeIrView.h"
#include "lancamentos/CobrancasView.h"
#include "lancamentos/LancamentosView.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "pessoas/EscolherPessoa.h"
#include "pessoas/PessoasListaView.h"
#include "usuarios/Atividades.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include "comum/acesso/OndrelAcesso.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMoveEvent>
#include <QNetworkAccessManager>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kInicio = QStringLiteral("Início");
const QString kConfiguracoes = QStringLiteral("Configurações");
// A ficha de um condomínio aberta pela tela do condomínio: a ficha de imóveis sozinha num diálogo, sem
// edição, na aba da cobrança das cotas, com a regra dos botões pelo nível em "imoveis"
void abrirFichaDoCondominio(QWidget *pai, int idGrupo)
{
    auto *ficha = new ImoveisView;
    ficha->usarComoFicha();
    FichaDialog dlg(pai, ficha, QSize(900, 720));
    PermissoesTela::aplicar(ficha, QStringLiteral("imoveis"));
    ficha->abrirGrupo(idGrupo, false);
    ficha->mostrarAbaDoGrupo(ImoveisView::AbaCobranca);
    auto titular = [&dlg](const QString &titulo) { dlg.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Condomínio") : titulo); };
    titular(ficha->tituloDaFicha());
    QObject::connect(ficha, &ImoveisView::tituloMudou, &dlg, titular);
    ajustarAoConteudo(&dlg, true);
    vigiarConteudo(&dlg);
    dlg.exec();
}

const QString kCondominio = QStringLiteral("Condomínio");
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // O estilo do programa (a partida já o pôs; uma janela feita sem a partida também o tem)
    FocoVisivel::usarNaAplicacao();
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
    criarBotaoVersaoNova();
    criarAvisosNaBarra();
    atualizarSituacao();

    iniciarBloqueio();
    criarBotaoRede();
    iniciarTarefas();
    // Com tudo montado: o tamanho de partida dentro da área livre, e o mínimo dado pela janela desde já
    caberNaTela();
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
        TextoPuro::informar(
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
    if (nome == kCondominio) {
        // A ficha do condomínio é dos imóveis, acima da pasta do condomínio: a tela a recebe daqui
        CondominioView::definirAbridorDoGrupo(abrirFichaDoCondominio);
        return new CondominioView(pai);
    }
    if (nome == QStringLiteral("Documentos")) {
        // Os documentos ficam embaixo das pessoas e da assinatura, que emitem por eles: o que a tela
        // lhes pede vem daqui
        DocumentosView::definirVizinhos(VizinhosDosDocumentos::daTela());
        return new DocumentosView(pai);
    }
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
    // A tela já gravou os dois na sua transação; gravar de novo aqui só repete o mesmo valor
    connect(cfg, &MeuCadastroView::posicaoMenuSalva, this, [this](const QString &posicao) {
        QString erro;
        if (!CfgApp::salvar(QStringLiteral("menu_posicao"), posicao, &erro))
            qWarning().noquote() << "[MainWindow] posição do menu não gravada:" << erro;
        QTimer::singleShot(0, this, [this, posicao]() { mostrarMenuEm(posicao); });
    });
    connect(cfg, &MeuCadastroView::temaSalvo, this, [this](const QString &tema) {
        aplicarTema(tema);
        QString erro;
        if (!CfgApp::salvarTema(tema, &erro))
            qWarning().noquote() << "[MainWindow] tema não gravado:" << erro;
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
    QString erro;
    if (!CfgApp::salvarTema(tema, &erro))
        qWarning().noquote() << "[MainWindow] tema não gravado:" << erro;
    // A página Aparência aberta mostra o tema guardado agora
    if (auto *configuracoes = qobject_cast<MeuCadastroView *>(m_telaAtual.data()))
        configuracoes->acompanharTema(tema);
    statusBar()->showMessage(
        QStringLiteral("Tema: %1 (%2 de %3)").arg(Tema::nomeExibicao(tema)).arg(posicao + 1).arg(temas.size()), 6000);
}

// ---------------------------------------------------------------------------------------------
// Fechamento e tamanho

QMargins MainWindow::moldura() const
{
    const QRect fora = frameGeometry();
    const QRect dentro = geometry();
    return QMargins(dentro.left() - fora.left(), dentro.top() - fora.top(), fora.right() - dentro.right(),
                    fora.bottom() - dentro.bottom());
}

QRect MainWindow::retanguloNaTela(const QRect &livre, const QRect &janela, const QMargins &moldura, const QSize &minimo)
{
    const QSize extra(moldura.left() + moldura.right(), moldura.top() + moldura.bottom());
    const QSize tamanho = QSize(qMin(janela.width(), livre.width() - extra.width()),
                                qMin(janela.height(), livre.height() - extra.height()))
                              .expandedTo(minimo);
    // Dentro da área livre com a moldura, para a barra de status não ficar sob o painel da tela
    QRect fora(janela.topLeft() - QPoint(moldura.left(), moldura.top()), tamanho + extra);
    fora.moveLeft(qBound(livre.left(), fora.left(), qMax(livre.left(), livre.right() - fora.width() + 1)));
    fora.moveTop(qBound(livre.top(), fora.top(), qMax(livre.top(), livre.bottom() - fora.height() + 1)));
    return QRect(fora.topLeft() + QPoint(moldura.left(), moldura.top()), tamanho);
}

void MainWindow::caberNaTela()
{
    m_ajusteMarcado = false;
    const QScreen *tela = screen();
    // Maximizada (ou em tela cheia) quem acerta o tamanho é o gerenciador de janelas
    if (!tela || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    limitarMinimo();
    // A moldura (título e bordas) só é conhecida depois que a janela aparece
    const QMargins m = isVisible() ? moldura() : QMargins();
    m_molduraDoAjuste = m;
    const QRect novo = retanguloNaTela(tela->availableGeometry(), geometry(), m, minimumSize());
    if (novo.size() != size()) {
        // O aviso do tamanho é para quem arrasta a borda, não para este ajuste
        m_ajustandoNaTela = true;
        resize(novo.size());
        m_ajustandoNaTela = false;
    }
    // move() posiciona a moldura
    const QPoint canto = novo.topLeft() - QPoint(m.left(), m.top());
    if (canto != frameGeometry().topLeft())
        move(canto);
}

void MainWindow::conferirMoldura()
{
    if (!m_coubeNaTela || m_ajusteMarcado || !isVisible()
        || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    if (moldura() == m_molduraDoAjuste)
        return;
    // O gerenciador de janelas pôs (ou trocou) a moldura depois do primeiro ajuste: com o título de 20 px a barra de
    // status ficava cortada embaixo
    m_ajusteMarcado = true;
    QTimer::singleShot(0, this, &MainWindow::caberNaTela);
}

void MainWindow::limitarMinimo()
{
    const QScreen *tela = screen();
    if (m_limitandoMinimo || !tela || !layout())
        return;
    const QMargins m = isVisible() ? moldura() : QMargins();
    const QRect livre = tela->availableGeometry();
    const QSize cabe(livre.width() - m.left() - m.right(), livre.height() - m.top() - m.bottom());
    // Mínimo dado pela janela (não pelo layout, que o poria do tamanho do que as telas pedem, mesmo maior que a tela)
    const QSize minimo = layout()->totalMinimumSize().boundedTo(cabe);
    if (minimo == minimumSize())
        return;
    m_limitandoMinimo = true;
    setMinimumSize(minimo);
    m_limitandoMinimo = false;
}

bool MainWindow::event(QEvent *evento)
{
    const bool tratado = QMainWindow::event(evento);
    // O layout já refez as contas (ele recebe o pedido antes da janela): o mínimo novo, dentro da tela
    if (evento->type() == QEvent::LayoutRequest)
        limitarMinimo();
    return tratado;
}

void MainWindow::moveEvent(QMoveEvent *evento)
{
    QMainWindow::moveEvent(evento);
    conferirMoldura();
}

void MainWindow::showEvent(QShowEvent *evento)
{
    QMainWindow::showEvent(evento);
    if (m_coubeNaTela || evento->spontaneous())
        return;
    m_coubeNaTela = true;
    m_ajusteMarcado = true;
    // Na volta seguinte o gerenciador de janelas costuma ter posto a moldura; quando a põe mais tarde, a mudança
    // dela chama o ajuste de novo (conferirMoldura)
    QTimer::singleShot(0, this, &MainWindow::caberNaTela);
}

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
    // O motivo vem do SQLite (com o caminho da pasta): texto puro
    if (!copiaDoDiaAoFechar(&erro))
        TextoPuro::avisar(this, QStringLiteral("Backup"),
                          QStringLiteral("Não foi possível gerar o backup automático do banco de dados:\n") + erro);

    BackupNuvem::enviarAoFechar(this);
    // O que ainda roda fora da linha da janela (a foto da rede, um envio das 6 horas) para agora: a saída
    // do programa espera só o passo em que cada um está
    TrabalhoDeFundo::cancelarTodos();

    m_fechando = false;
    m_fechou = true;
    evento->accept();
}

void MainWindow::resizeEvent(QResizeEvent *evento)
{
    QMainWindow::resizeEvent(evento);
    conferirMoldura();
    if (!isVisible() || m_ajustandoNaTela)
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

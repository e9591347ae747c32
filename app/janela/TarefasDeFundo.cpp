// As tarefas de fundo da janela principal: o bloqueio, os timers, os avisos da rede e do PIX e o
// trabalho de partida.
#include "janela/MainWindow.h"
#include "janela/AvisosNaBarra.h"

#include "assinatura/Assinatura.h"
#include "avisos/Avisos.h"
#include "avisos/AvisosView.h"
#include "backup/BackupNuvem.h"
#include "comuns/AvisoDeFundo.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "recebimentos/RecebimentosSync.h"
#include "rede/PedidoEntrada.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include "comum/acesso/OndrelAcesso.h"

#include <QApplication>
#include <QDebug>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

namespace {
// In milliseconds: the text leaves the status bar by itself after 12 seconds.
constexpr int kTempoDoAvisoDeGravacao = 12000;
} // namespace

// Both ways of locking go through the same BloqueioInatividade instance: it is started here with
// this window, and Ctrl+L calls its bloquearAgora() without waiting.
void MainWindow::iniciarBloqueio()
{
    OndrelAcesso::BloqueioInatividade::instancia().iniciar(this);
    // PortableText makes "Ctrl+L" read the same whatever language the Qt translation brings. As a
    // child of the window, the shortcut goes away with it.
    auto *atalho = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L"), QKeySequence::PortableText), this);
    // Works with the focus on any field of this window, but not while another top-level window is
    // the active one.
    atalho->setContext(Qt::WindowShortcut);
    connect(atalho, &QShortcut::activated, this,
            []() { OndrelAcesso::BloqueioInatividade::instancia().bloquearAgora(); });
}

// Connects the signals first, creates the timers next and leaves the startup work for the end. It
// must run once per window: a second call would connect the lambdas again and double each notice
// and timer. The senders are shared instances that do not belong to the window, so each connection
// has the window as its context and is dropped when the window is destroyed.
void MainWindow::iniciarTarefas()
{
    SyncRede &sync = SyncRede::instancia();
    // Os avisos chegam no meio do trabalho: esperam na barra de status o clique do usuário (avisarNaBarra)
    connect(&sync, &SyncRede::alteracoesSubstituidas, this, [this](const QStringList &avisos) {
        // The final false opens a box that does not block the window, so the user can go and check
        // the data with the list still in view.
        avisarNaBarra(QMessageBox::Information, QStringLiteral("Rede: confira estes dados"),
                      textoAlteracoesSubstituidas(avisos), false);
    });
    // Cada gravação que fica só neste computador é dita na barra de status, sem parar o trabalho
    connect(&sync, &SyncRede::salvoSoNesteComputador, this,
            [this](const QString &aviso) { statusBar()->showMessage(aviso, kTempoDoAvisoDeGravacao); });
    connect(&sync, &SyncRede::eventosDaRede, this, [this](const QStringList &avisos) {
        avisarNaBarra(QMessageBox::Information, QStringLiteral("Rede: o que mudou"), textoEventosDaRede(avisos), false);
    });
    // O que uma tela trouxe sozinha (os chamados do portal, os interessados do site) também espera ali
    connect(&AvisoDeFundo::instancia(), &AvisoDeFundo::aviso, this,
            [this](bool problema, const QString &titulo, const QString &texto) {
                // "problema" only picks the icon; both kinds wait in the bar in the same way.
                avisarNaBarra(problema ? QMessageBox::Warning : QMessageBox::Information, titulo, texto, false);
            });
    connect(&sync, &SyncRede::pedidoDeEntrada, this,
            [this](const QString &pedidoId, const QString &nome, const QByteArray &chavePublica, const QString &aviso) {
                // A pergunta espera o usuário: "Decidir depois" já existia, o pedido continua no servidor
                QPointer<MainWindow> eu(this);
                // The request is captured by value because the click may come long after the
                // signal has ended and its arguments are gone.
                m_avisosNaBarra->acrescentar(QStringLiteral("Pedido para entrar na rede"),
                                             QStringLiteral("\"%1\" pediu para entrar na rede.").arg(nome),
                                             [eu, pedidoId, nome, chavePublica, aviso]() {
                                                 // The pointer turns null if the window is destroyed
                                                 // before the click, and then nothing is asked.
                                                 if (eu)
                                                     PedidoEntrada::perguntar(eu, pedidoId, nome, chavePublica, aviso);
                                             });
            });

    auto *timerPix = new QTimer(this);
    timerPix->setObjectName(QStringLiteral("timerPix"));
    // 300000 ms is 5 minutes. A QTimer first fires after a whole interval, so the earlier first
    // round comes from the 20 second shot in trabalhoDePartida().
    timerPix->setInterval(300000);
    // m_rede is read at each tick, through the window, and not fixed when the timer is created.
    connect(timerPix, &QTimer::timeout, this, [this]() { RecebimentosSync::sincronizar(m_rede); });
    timerPix->start();
    RecebimentosSync::Notificador *notificador = RecebimentosSync::notificador();
    connect(notificador, &RecebimentosSync::Notificador::baixasFeitas, this,
            [this](int quantidade, bool algumaDeTeste, const QStringList &detalhes) {
                // Unlike the network notices, the PIX ones pass true: once opened, the box holds
                // the main window until it is closed.
                avisarNaBarra(QMessageBox::Information, QStringLiteral("PIX recebido"),
                              textoBaixasFeitas(quantidade, algumaDeTeste, detalhes), true);
            });
    connect(notificador, &RecebimentosSync::Notificador::aviso, this, [this](const QString &texto) {
        avisarNaBarra(QMessageBox::Warning, QStringLiteral("PIX: confira"), texto, true);
    });

    auto *timerAvisos = new QTimer(this);
    timerAvisos->setObjectName(QStringLiteral("timerAvisos"));
    // 1800000 ms is 30 minutes; the first round comes earlier, from the 15 second shot in
    // trabalhoDePartida().
    timerAvisos->setInterval(1800000);
    connect(timerAvisos, &QTimer::timeout, this, []() { Avisos::rodar({}, false); });
    timerAvisos->start();

    auto *timerChecagem = new QTimer(this);
    timerChecagem->setObjectName(QStringLiteral("timerChecagemAvisos"));
    // Every 5 minutes. A tick that finds the window inactive keeps nothing: the next one simply
    // tries again.
    timerChecagem->setInterval(300000);
    connect(timerChecagem, &QTimer::timeout, this, [this]() {
        // Só com o usuário diante da janela, sem outra caixa aberta por cima; a oferta do dia espera na barra de
        // status (a caixa que abria sozinha no meio da nota fiscal tomava o clique do usuário)
        if (!isActiveWindow() || QApplication::activeModalWidget())
            return;
        const AvisosView::Oferta oferta = AvisosView::ofertaDoDia();
        if (oferta.vazia())
            return;
        QPointer<MainWindow> eu(this);
        // The offer is copied into the closure, so a late click opens the one found at this tick,
        // without looking it up again.
        m_avisosNaBarra->acrescentar(oferta.titulo, oferta.texto, [eu, oferta]() {
            if (eu)
                AvisosView::mostrarOferta(eu, oferta);
        });
    });
    timerChecagem->start();

    Assinatura::iniciarAcompanhamento(this);

    auto *timerBackup = new QTimer(this);
    timerBackup->setObjectName(QStringLiteral("timerBackupNuvem"));
    // 21600000 ms is 6 hours. trabalhoDePartida() has no early shot for this one, so the timer's
    // first send comes 6 hours after the window starts.
    timerBackup->setInterval(21600000);
    connect(timerBackup, &QTimer::timeout, this, &MainWindow::enviarBackupAutomatico);
    timerBackup->start();

    // Last on purpose: it starts the network sync, and a signal emitted before its connection
    // exists would be lost.
    trabalhoDePartida();
}

void MainWindow::enviarBackupAutomatico()
{
    // Both callbacks can run after the window is gone, so they hold a QPointer and test it before
    // touching the label.
    QPointer<MainWindow> eu(this);
    BackupNuvem::enviar(
        m_rede, false,
        [eu](BackupNuvem::ResultadoEnvio, const QString &mensagem) {
            // The label is hidden whatever the result. The message goes only to the log, even
            // without a window, so an automatic send never interrupts the user.
            if (eu)
                eu->m_rotuloBackup->hide();
            if (!mensagem.isEmpty())
                qInfo().noquote() << "[MainWindow] backup na nuvem:" << mensagem;
        },
        [eu](const QString &passo) {
            if (!eu)
                return;
            eu->m_rotuloBackup->setText(QStringLiteral("☁️ Backup na nuvem: ") + passo);
            eu->m_rotuloBackup->show();
        });
}

void MainWindow::trabalhoDePartida()
{
    atualizarSituacao();
    // Presos à janela: não disparam depois que ela se vai
    QTimer::singleShot(15000, Qt::CoarseTimer, this, []() { Avisos::rodar({}, false); });
    // Five seconds after the notices, so that the two jobs do not start together. Coarse timers
    // may drift by about 5%, roughly one second here, which still keeps them apart.
    QTimer::singleShot(20000, Qt::CoarseTimer, this, [this]() { RecebimentosSync::sincronizar(m_rede); });
    const Usuarios::Usuario &usuario = Usuarios::atual();
    // The login name has to be handed over before iniciar(), and only when somebody is logged in.
    if (Usuarios::logado())
        SyncRede::instancia().usarNome(usuario.login);
    SyncRede::instancia().iniciar(m_rede);
}

// Lists at most 10 changes and counts the rest: 23 notices show 10 and "... e mais 13.", while
// exactly 10 get no extra line.
QString MainWindow::textoAlteracoesSubstituidas(const QStringList &avisos)
{
    QString texto = QStringLiteral("Ao juntar os dados com os outros computadores da rede (quando um mesmo dado é "
                                   "mudado em dois computadores, vale o que sincronizou por último):\n\n• ")
                    + avisos.mid(0, 10).join(QStringLiteral("\n• "));
    if (avisos.size() > 10)
        texto += QStringLiteral("\n... e mais %1.").arg(Fmt::inteiro(avisos.size() - 10));
    return texto + QStringLiteral("\n\nSe o certo era o outro valor, é só alterar de novo.");
}

// Shows the first 15 events and sends the reader to the history screen for the complete list.
QString MainWindow::textoEventosDaRede(const QStringList &avisos)
{
    return QStringLiteral("Na administração da rede:\n\n• ") + avisos.mid(0, 15).join(QStringLiteral("\n• "))
           + QStringLiteral("\n\nO histórico completo fica em Configurações → Meu Cadastro → Rede → Histórico.");
}

QString MainWindow::textoBaixasFeitas(int quantidade, bool algumaDeTeste, const QStringList &detalhes)
{
    const QString quantos =
        Fmt::contagem(quantidade, QStringLiteral("PIX recebido"), QStringLiteral("PIX recebidos"));
    // The three texts go in a single arg() call, which replaces them in one pass. With chained
    // calls, a "%2" inside a detail would be taken for a placeholder.
    return QStringLiteral("✅ %1 com baixa automática%2:\n\n%3\n\nJá está em Cobranças → Recebidos.")
        .arg(quantos, algumaDeTeste ? QStringLiteral(" (TESTE)") : QString(), detalhes.join(QLatin1Char('\n')));
}

// Opens nothing by itself: it stores copies of the texts, and the box is only created when the
// user clicks. The icon travels as an int and becomes a QMessageBox::Icon again in mostrarAviso().
void MainWindow::avisarNaBarra(int icone, const QString &titulo, const QString &texto, bool modalNaJanela)
{
    QPointer<MainWindow> eu(this);
    m_avisosNaBarra->acrescentar(titulo, texto, [eu, icone, titulo, texto, modalNaJanela]() {
        if (eu)
            eu->mostrarAviso(icone, titulo, texto, modalNaJanela);
    });
}

void MainWindow::mostrarAviso(int icone, const QString &titulo, const QString &texto, bool modalNaJanela)
{
    // On the heap because neither open() nor show() waits for the answer. WA_DeleteOnClose frees
    // the box when it is closed, and the parent frees it if the window goes first.
    auto *caixa = new QMessageBox(QMessageBox::Icon(icone), titulo, texto, QMessageBox::Ok, this);
    TextoPuro::prepararCaixa(caixa);
    caixa->setAttribute(Qt::WA_DeleteOnClose);
    if (modalNaJanela) {
        // open() makes the box modal to this window alone and returns at once, without the nested
        // event loop of exec().
        caixa->open();
    } else {
        caixa->setWindowModality(Qt::NonModal);
        caixa->show();
    }
}


// A barra de status da janela principal: pasta de dados, versão, tema, ID Sistema, versão nova e rede.
#include "janela/MainWindow.h"
#include "janela/AvisosNaBarra.h"

#include "banco/DbLocal.h"
#include "cadastro/MeuCadastro.h"
#include "comuns/TextoPuro.h"
#include "comuns/Versao.h"
#include "rede/SyncRede.h"

#include "comum/versao/BotaoVersaoNova.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>

void MainWindow::criarBarraDeStatus()
{
    QStatusBar *barra = statusBar();

    auto *pasta = TextoPuro::novoRotulo(QStringLiteral("💾 Dados em ") + QDir::toNativeSeparators(DbLocal::pastaDeDados()), this);
    pasta->setObjectName(QStringLiteral("rotuloPastaDeDados"));
    pasta->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    barra->addWidget(pasta);
    // A mensagem passageira (o nome do tema) fica no lugar do rótulo da pasta: ele sai enquanto ela está à
    // vista, também quando ela chega antes de a janela aparecer (aí a barra não o escondia e os dois textos
    // saíam um sobre o outro), e volta quando ela some
    connect(barra, &QStatusBar::messageChanged, pasta, [pasta](const QString &mensagem) { pasta->setVisible(mensagem.isEmpty()); });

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

    // O envio automático do backup na nuvem anda fora da linha da janela: o passo dele aparece aqui enquanto dura
    m_rotuloBackup = new QLabel(this);
    m_rotuloBackup->setObjectName(QStringLiteral("rotuloBackupNuvem"));
    m_rotuloBackup->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px; padding: 0 6px;"));
    barra->addPermanentWidget(m_rotuloBackup);
    m_rotuloBackup->hide();
}

void MainWindow::criarBotaoVersaoNova()
{
    OndrelVersao::Programa programa;
    programa.nomeDownload = QStringLiteral("tarvelo");
    programa.nomeExibicao = QStringLiteral("tarvelo");
    programa.versaoAtual = Versao::texto();
    auto *versaoNova = new OndrelVersao::BotaoVersaoNova(
        m_rede, programa, [this]() { return close(); }, this);
    versaoNova->setObjectName(QStringLiteral("botaoVersaoNova"));
    // Primeiro dos permanentes: depois só do rótulo da pasta de dados, o único da área da esquerda
    statusBar()->insertPermanentWidget(1, versaoNova);
}

void MainWindow::criarAvisosNaBarra()
{
    // Os avisos das tarefas de fundo esperam o clique do usuário logo depois da pasta de dados: permanentes, ficam à
    // vista também com a mensagem passageira
    m_avisosNaBarra = new AvisosNaBarra(this);
    statusBar()->insertPermanentWidget(1, m_avisosNaBarra);
}

void MainWindow::criarBotaoRede()
{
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
    connect(&SyncRede::instancia(), &SyncRede::mudou, m_botaoRede, [this]() {
        const QString texto = SyncRede::instancia().textoDoEstado();
        m_botaoRede->setText(texto);
        m_botaoRede->setVisible(!texto.isEmpty());
    });
    connect(m_botaoRede, &QPushButton::clicked, this, []() { SyncRede::instancia().sincronizar(); });
}

void MainWindow::atualizarIdSistema()
{
    const QString id = MeuCadastro::idSistema();
    if (!id.isEmpty()) {
        TextoPuro::rotulo(m_rotuloId, QStringLiteral("ID Sistema: ") + id);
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


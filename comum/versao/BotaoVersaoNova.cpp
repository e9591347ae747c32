/*
 * Polls a small JSON description of the latest version and shows the button only while that
 * version is newer than the running one. Each search either updates the stored version and notes
 * or, on a failed request, leaves them alone, and then signals its end. A click reads that stored
 * state, asks the user, closes the window through the given function and only then starts the
 * updater as a separate process.
 */
#include "comum/versao/BotaoVersaoNova.h"

#include "comum/http/OndrelHttp.h"
#include "comum/texto/OndrelTexto.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace OndrelVersao {

namespace {
constexpr int kPrimeiraBuscaMs = 20 * 1000;
constexpr int kIntervaloMs = 12 * 60 * 60 * 1000;
constexpr int kTempoLimiteMs = 30 * 1000;
// A descrição da última versão: o número e as novidades
constexpr qint64 kMaiorResposta = 256 * 1024;
} // namespace

BotaoVersaoNova::BotaoVersaoNova(QNetworkAccessManager *rede, const Programa &programa, std::function<bool()> fechar,
                                 QWidget *parent)
    : QPushButton(parent)
    , m_rede(rede)
    , m_programa(programa)
    , m_fechar(std::move(fechar))
    , m_periodico(new QTimer(this))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { color: #2f9e44; font-weight: 600; padding: 2px 8px; border: none; }"
                                 "QPushButton:hover { text-decoration: underline; }"));
    // An explicit hide keeps the button out of sight when its parent is shown; without it Qt would
    // show both together.
    hide();
    connect(this, &QPushButton::clicked, this, &BotaoVersaoNova::aoClicar);
    QTimer::singleShot(kPrimeiraBuscaMs, this, &BotaoVersaoNova::verificar);
    m_periodico->setInterval(kIntervaloMs);
    connect(m_periodico, &QTimer::timeout, this, &BotaoVersaoNova::verificar);
    // The periodic count starts now, not after the first search, so the searches come at 20 s, 12
    // h, 24 h and so on.
    m_periodico->start();
}

void BotaoVersaoNova::verificar()
{
    // Here the signal goes out before verificar returns, so a listener has to be connected before
    // the call.
    if (!m_rede) {
        Q_EMIT verificado();
        return;
    }
    QNetworkRequest pedido{QUrl(enderecoDaUltima(m_programa))};
    pedido.setTransferTimeout(kTempoLimiteMs);
    OndrelHttp::pedirSemCompressao(pedido);
    QNetworkReply *resposta = m_rede->get(pedido);
    OndrelHttp::acompanhar(resposta, kMaiorResposta);
    // O botão some com a janela: a resposta que chegar depois não tem a quem falar.
    connect(resposta, &QNetworkReply::finished, this, [this, resposta]() {
        resposta->deleteLater();
        const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A failed search keeps the last result: a button already showing stays visible with its
        // version.
        if (resposta->error() != QNetworkReply::NoError || status != 200) {
            // Sem conexão ou site fora do ar: tenta de novo na próxima busca, sem incomodar.
            Q_EMIT verificado();
            return;
        }
        QByteArray corpo;
        if (!OndrelHttp::inteira(resposta, &corpo)) {
            Q_EMIT verificado();
            return;
        }
        // Text that is not a JSON object gives an empty object, hence an empty version, which
        // eMaisNova refuses; the button is then hidden.
        const QJsonObject ultima = QJsonDocument::fromJson(corpo).object();
        const QString versao = ultima.value(QStringLiteral("versao")).toString().trimmed();
        if (eMaisNova(versao, m_programa.versaoAtual)) {
            m_versaoNova = versao;
            m_notas = ultima.value(QStringLiteral("notas")).toString().trimmed();
            setText(QStringLiteral("⬆ Versão nova: %1").arg(versao));
            setToolTip(OndrelTexto::dica(QStringLiteral("Há uma versão nova do %1 (%2). Clique para atualizar.")
                           .arg(m_programa.nomeExibicao, versao)));
            show();
        } else {
            m_versaoNova.clear();
            m_notas.clear();
            hide();
        }
        Q_EMIT verificado();
    });
}

void BotaoVersaoNova::aoClicar()
{
    // An empty version means there is nothing to offer; this also covers a click made by code
    // while the button is hidden.
    if (m_versaoNova.isEmpty())
        return;
    const QString titulo = QStringLiteral("Versão nova do %1").arg(m_programa.nomeExibicao);
    const QString atualizador = caminhoDoAtualizador();
    const QFileInfo info(atualizador);
    // Checked before the question, so that the window is not closed for an updater that cannot
    // run.
    if (!info.isFile() || !info.isExecutable()) {
        OndrelTexto::informar(window(), titulo,
                                 QStringLiteral("A versão %1 do %2 já está no site da Ondrel Tec, mas o atualizador "
                                                "não veio junto com esta instalação (falta a pasta \"instalador\" ao "
                                                "lado do programa).\n\nBaixe a versão nova no site e instale por cima "
                                                "desta: os seus dados ficam como estão.")
                                     .arg(m_versaoNova, m_programa.nomeExibicao));
        return;
    }

    QString texto = QStringLiteral("Há uma versão nova do %1: %2 (a deste computador é a %3).")
                        .arg(m_programa.nomeExibicao, m_versaoNova, m_programa.versaoAtual);
    if (!m_notas.isEmpty())
        texto += QStringLiteral("\n\nNovidades:\n") + m_notas;
    texto += QStringLiteral("\n\nO %1 vai fechar para instalar a versão nova. Atualizar agora?").arg(m_programa.nomeExibicao);
    QMessageBox caixa(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, window());
    // The notes come from the server, so they must be shown as plain text and not read as HTML.
    OndrelTexto::prepararCaixa(&caixa);
    QPushButton *sim = caixa.addButton(QStringLiteral("Atualizar agora"), QMessageBox::AcceptRole);
    caixa.addButton(QStringLiteral("Depois"), QMessageBox::RejectRole);
    caixa.setDefaultButton(sim);
    caixa.exec();
    // Comparing with sim makes every other way out, such as Escape or closing the box, count as
    // "Depois".
    if (caixa.clickedButton() != sim)
        return;

    // Fechar a janela pode levar este botão junto: guarda o que o atualizador precisa antes.
    const QStringList argumentos = {m_programa.nomeDownload, m_versaoNova};
    // With no function given, the update goes ahead without closing anything. After this call only
    // local variables may be used, since the button and its members may be gone.
    if (m_fechar && !m_fechar())
        return; // a janela não fechou (uma ficha com mudanças, por exemplo): nada de atualizar
    // Detached, the updater goes on running after this program ends; its own folder is its working
    // directory. The warning has no parent because the window may no longer exist.
    if (!QProcess::startDetached(atualizador, argumentos, info.absolutePath()))
        OndrelTexto::avisar(nullptr, titulo,
                             QStringLiteral("Não foi possível abrir o atualizador (%1). Baixe a versão nova no site "
                                            "da Ondrel Tec e instale por cima desta.")
                                 .arg(QDir::toNativeSeparators(atualizador)));
}

} // namespace OndrelVersao

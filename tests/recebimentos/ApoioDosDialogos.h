#pragma once

#include "api/ApiHttp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/recebimentos/OndrelRecebimentos.h"
#include "recebimentos/RecebimentosLocal.h"
#include "recebimentos/RecebimentosTarvelo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QByteArray>
#include <QJsonDocument>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

#include <sodium.h>

// O que os testes dos diálogos da baixa automática usam juntos: a chave do serviço falso (um par do
// libsodium feito aqui), o cliente configurado como o do tarvelo mas aceitando essa chave, o token da API e
// a leitura de uma caixa de mensagem que aparece (ou não) durante uma ação.
namespace ApoioDosDialogos {

const QString kToken = QStringLiteral("tok-recebimentos-4471");

struct ParDeChaves
{
    QByteArray publica, secreta;
    QString base64() const { return QString::fromLatin1(publica.toBase64()); }
};

inline const ParDeChaves &chaveDoServico()
{
    static const ParDeChaves par = [] {
        ParDeChaves p;
        if (sodium_init() < 0)
            qFatal("libsodium não iniciou");
        p.publica.resize(crypto_box_PUBLICKEYBYTES);
        p.secreta.resize(crypto_box_SECRETKEYBYTES);
        crypto_box_keypair(reinterpret_cast<unsigned char *>(p.publica.data()),
                           reinterpret_cast<unsigned char *>(p.secreta.data()));
        return p;
    }();
    return par;
}

// Abre a caixa selada para a chave do serviço falso; vazio quando não abre
inline QByteArray abrirSelo(const QString &base64)
{
    const QByteArray caixa = QByteArray::fromBase64(base64.toLatin1());
    if (caixa.size() < int(crypto_box_SEALBYTES))
        return QByteArray();
    QByteArray texto(caixa.size() - int(crypto_box_SEALBYTES), '\0');
    const ParDeChaves &par = chaveDoServico();
    if (crypto_box_seal_open(reinterpret_cast<unsigned char *>(texto.data()),
                             reinterpret_cast<const unsigned char *>(caixa.constData()), quint64(caixa.size()),
                             reinterpret_cast<const unsigned char *>(par.publica.constData()),
                             reinterpret_cast<const unsigned char *>(par.secreta.constData()))
        != 0)
        return QByteArray();
    return texto;
}

// Um texto próprio de erro posto pelo teste (vazio: o da tabela do cliente)
inline QString &textoProprioDoErro()
{
    static QString t;
    return t;
}

// O tarvelo configurado como na partida e, por cima, a mesma configuração aceitando a chave do serviço falso
// e com o texto de erro que o teste quiser
inline void configurarCliente()
{
    RecebimentosTarvelo::configurar();
    OndrelRecebimentos::Programa p;
    p.nome = QStringLiteral("tarvelo");
    p.impressoesAceitas = {OndrelRecebimentos::impressaoDigital(chaveDoServico().base64())};
    p.requisitar = [](QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                      const QJsonObject *corpo, OndrelRecebimentos::RespostaHttp fim) {
        ApiHttp::requisitar(rede, verbo, caminho, corpo, std::move(fim));
    };
    p.textoDoErro = [](int, const QJsonObject &) { return textoProprioDoErro(); };
    OndrelRecebimentos::configurar(p);
}

inline void configurarToken(const QString &pasta)
{
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), pasta, [] { return kToken; }, {});
    TokenNoCofre::esquecer();
}

struct Caixa
{
    bool apareceu = false;
    QString titulo, texto;
    Qt::TextFormat formato = Qt::AutoText;
    QMessageBox::StandardButton padrao = QMessageBox::NoButton;
    QStringList outrasJanelas; // outros diálogos modais que abriram (e foram fechados)
};

// Roda a ação; uma QMessageBox que abrir durante ela é lida e respondida com o botão dado (a primeira só;
// uma segunda fica com o Ok/Não de saída). Sem tempo de espera: a ação volta quando termina. Com fecharOutras,
// outro diálogo modal que abrir é fechado e anotado (para conferir que não abre sem travar o teste).
inline Caixa caixaDurante(const std::function<void()> &acao, QMessageBox::StandardButton resposta = QMessageBox::Ok,
                          bool fecharOutras = false)
{
    // Uma dentro da outra (uma ação que abre um diálogo onde o teste roda outra), só a de dentro responde
    static int profundidade = 0;
    const int nivel = ++profundidade;
    Caixa lida;
    bool armado = true;
    // O diálogo que já estava aberto (o que o teste dirige) fica de fora
    const QPointer<QWidget> jaAberta = QApplication::activeModalWidget();
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!armado || nivel != profundidade)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == jaAberta.data())
            return;
        auto *caixa = qobject_cast<QMessageBox *>(modal);
        if (!caixa) {
            if (auto *outro = fecharOutras ? qobject_cast<QDialog *>(modal) : nullptr) {
                lida.outrasJanelas << QString::fromLatin1(outro->metaObject()->className());
                outro->reject();
            }
            return;
        }
        const bool primeira = !lida.apareceu;
        if (primeira) {
            lida.apareceu = true;
            lida.titulo = caixa->windowTitle();
            lida.texto = caixa->text();
            lida.formato = caixa->textFormat();
            lida.padrao = caixa->defaultButton() ? caixa->standardButton(caixa->defaultButton()) : QMessageBox::NoButton;
        }
        QAbstractButton *b = caixa->button(primeira ? resposta : QMessageBox::Ok);
        if (!b)
            b = caixa->button(QMessageBox::No);
        if (b)
            b->click();
        else
            caixa->reject();
    });
    vigia.start();
    acao();
    --profundidade;
    armado = false;
    vigia.stop();
    return lida;
}

} // namespace ApoioDosDialogos

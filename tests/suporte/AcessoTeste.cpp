#include "AcessoTeste.h"

#include "Interacao.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace AcessoTeste {

void quandoModal(const QString &titulo, std::function<void(QWidget *)> acao, int limiteMs)
{
    auto *timer = new QTimer(qApp);
    const QDeadlineTimer prazo(limiteMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, titulo, acao, prazo]() {
        QWidget *m = QApplication::activeModalWidget();
        if (m && m->isVisible() && m->windowTitle() == titulo) {
            timer->stop();
            timer->deleteLater();
            acao(m);
            return;
        }
        if (prazo.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

void preencherEEntrar(QWidget *dialogo, const QList<QPair<QString, QString>> &campos)
{
    QLineEdit *ultimo = nullptr;
    for (const auto &[nome, texto] : campos) {
        auto *c = dialogo->findChild<QLineEdit *>(nome);
        if (!c) {
            qWarning() << "campo não encontrado:" << nome;
            continue;
        }
        c->setFocus();
        c->clear();
        Interacao::digitar(c, texto);
        ultimo = c;
    }
    if (ultimo)
        QTest::keyClick(ultimo, Qt::Key_Return);
}

void criarAcessoQuandoAparecer(const QString &login, const QString &senha)
{
    quandoModal(QStringLiteral("Criar acesso ao sistema"), [login, senha](QWidget *d) {
        preencherEEntrar(d, {{QStringLiteral("campoLogin"), login},
                             {QStringLiteral("campoSenha"), senha},
                             {QStringLiteral("campoConfirmar"), senha}});
    });
}

void entrarQuandoAparecer(const QString &login, const QString &senha)
{
    quandoModal(QStringLiteral("Entrar no tarvelo"), [login, senha](QWidget *d) {
        preencherEEntrar(d, {{QStringLiteral("campoLogin"), login}, {QStringLiteral("campoSenha"), senha}});
    });
}

} // namespace AcessoTeste

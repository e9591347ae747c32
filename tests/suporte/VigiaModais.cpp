// Compilado dentro de cada executável de teste (não pela biblioteca de apoio, de onde o ligador
// o deixaria de fora quando o teste não chama nada dela).
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Rede de segurança: uma janela modal que ninguém espera e que fica aberta um minuto (a caixa
// inesperada, ou a esperada que chegou depois do prazo) faz o teste falhar e é fechada, em vez de
// travar a execução até o vigia do Qt Test matar o processo.
constexpr int kModalEsquecidaMs = 60000;

void vigiarModaisEsquecidas()
{
    auto *vigia = new QTimer(qApp);
    auto aberta = std::make_shared<QPointer<QWidget>>();
    auto desde = std::make_shared<QDeadlineTimer>();
    QObject::connect(vigia, &QTimer::timeout, vigia, [aberta, desde]() {
        QWidget *m = QApplication::activeModalWidget();
        if (!m) {
            *aberta = nullptr;
            return;
        }
        if (*aberta != m) {
            *aberta = m;
            *desde = QDeadlineTimer(kModalEsquecidaMs);
            return;
        }
        if (!desde->hasExpired())
            return;
        const QString msg = QStringLiteral("a janela modal %1 \"%2\" ficou aberta %3 s sem ninguém respondê-la")
                                .arg(QString::fromLatin1(m->metaObject()->className()), m->windowTitle())
                                .arg(kModalEsquecidaMs / 1000);
        QTest::qFail(qPrintable(msg), __FILE__, __LINE__);
        *aberta = nullptr;
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
        else
            m->close();
    });
    vigia->start(500);
}
Q_COREAPP_STARTUP_FUNCTION(vigiarModaisEsquecidas)

} // namespace

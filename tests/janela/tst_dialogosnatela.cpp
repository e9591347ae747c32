#include "BancoTeste.h"
#include "janela/TelaOffscreen.h"

#include "backup/BackupNuvemDialog.h"
#include "backup/RecuperacaoDialog.h"

#include <QDialog>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// As voltas do laço de eventos em que os diálogos se medem de novo (o tamanho compacto vem num timer de 0 ms)
void esperarAjustes()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

std::unique_ptr<QDialog> dialogo(const QString &qual, QWidget *pai)
{
    if (qual == QLatin1String("recuperacao"))
        return std::make_unique<RecuperacaoDialog>(pai);
    return std::make_unique<BackupNuvemDialog>(pai);
}

} // namespace

// Os diálogos altos, abertos de uma janela maximizada na tela de 1366 × 768 e numa de 1024 × 600: abrem inteiros
// na área livre da tela (a barra do título também) e centrados sobre quem os abriu, também depois de encolher
// para o que mostram.
class TstDialogosNaTela : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    void cleanup() { m_banco.reset(); }

    void abremInteirosECentrados_data();
    void abremInteirosECentrados();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstDialogosNaTela::abremInteirosECentrados_data()
{
    QTest::addColumn<QString>("qual");
    QTest::newRow("Backup na nuvem") << "backup";
    QTest::newRow("Já possuo um ID") << "recuperacao";
}

void TstDialogosNaTela::abremInteirosECentrados()
{
    QFETCH(QString, qual);
    QWidget janela;
    janela.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    const QRect area = janela.screen()->availableGeometry();

    std::unique_ptr<QDialog> d = dialogo(qual, &janela);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    esperarAjustes();
    const QRect quadro = d->frameGeometry();
    QVERIFY2(area.contains(quadro), qPrintable(QStringLiteral("%1,%2 %3 × %4 fora de %5 × %6")
                                                   .arg(quadro.x())
                                                   .arg(quadro.y())
                                                   .arg(quadro.width())
                                                   .arg(quadro.height())
                                                   .arg(area.width())
                                                   .arg(area.height())));
    const QPoint centro = janela.frameGeometry().center();
    QVERIFY2(qAbs(quadro.center().x() - centro.x()) <= 2 && qAbs(quadro.center().y() - centro.y()) <= 2,
             qPrintable(QStringLiteral("centro em %1,%2; o da janela em %3,%4")
                            .arg(quadro.center().x())
                            .arg(quadro.center().y())
                            .arg(centro.x())
                            .arg(centro.y())));
    d->reject();
}

int main(int argc, char *argv[])
{
    // A tela do notebook e, de novo, uma menor que a altura que os diálogos pedem
    int r = rodarNaTela<TstDialogosNaTela>(argc, argv, 1366, 768);
    if (r == 0)
        r = rodarNaTela<TstDialogosNaTela>(argc, argv, 1024, 600);
    return r;
}

#include "tst_dialogosnatela.moc"

// Medição da busca do portal: 3 páginas de 100 eventos (300 chamados novos, uma foto cada) pelo portal falso
// em 127.0.0.1, com a gravação dos chamados, das notas e das 300 fotos.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_chamados_portal
#include "banco/DbLocal.h"
#include "chamados/Chamados.h"
#include "comum/cofre/TokenNoCofre.h"
#include "suporte/FakeChamados.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "apoio/Medida.h"

int main(int argc, char *argv[])
{
    // Set before QApplication is built, since the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), pasta.path(), [] { return QStringLiteral("tok"); }, {});
    // Every event below carries id_imovel 10, so this unit is created first.
    QSqlQuery(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'apartamento', 'Apto 101')"));

    FakeChamados portal;
    // One image of 204,800 bytes is made once and served under 300 names, which keeps its creation
    // out of the timing.
    const QByteArray foto = FakeChamados::jpeg(200 * 1024);
    // The name ties the two calls: foto-7 is registered as a photo and then quoted in the event of
    // ticket P7.
    for (int i = 1; i <= 300; ++i) {
        const QString nome = QStringLiteral("foto-%1").arg(i);
        portal.foto(nome, foto);
        portal.evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", QStringLiteral("P%1").arg(i)}, {"id_imovel", 10},
                                  {"categoria", "hidraulica"}, {"descricao", "Vazamento"},
                                  {"fotos", QJsonArray{QJsonObject{{"id", nome}}}}});
    }
    bool terminou = false;
    int novos = 0;
    QElapsedTimer t;
    t.start();
    // The result comes through the callback while app.exec() holds main, so the locals captured by
    // reference are still alive. quit() ends that wait, on success or failure.
    Chamados::buscarDoPortal([&](bool ok, int n, const QString &) {
        terminou = ok;
        novos = n;
        QCoreApplication::quit();
    });
    app.exec();
    // Read before the COUNT below, so checking the result does not enter the time.
    const qint64 us = t.nsecsElapsed() / 1000;
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM chamados"));
    // A result starts before its first row; value(0) needs this step.
    q.next();
    // Shows three independent counts (reported, stored, requests made), so a short run is visible
    // next to its time.
    Medida::figura(QStringLiteral("buscarDoPortal: 3 páginas, 300 chamados e 300 fotos de 200 KB"), us,
                   QStringLiteral("%1 novos, %2 gravados, %3 pedidos%4")
                       .arg(novos)
                       .arg(q.value(0).toInt())
                       .arg(portal.api.pedidos().size())
                       .arg(terminou ? QString() : QStringLiteral(" (FALHOU)")));
    // Integer division by the 300 events offered: 1,500,000 µs gives 5,000 µs each.
    Medida::figura(QStringLiteral("por chamado (evento, nota e foto)"), us / 300);
    return terminou ? 0 : 1;
}

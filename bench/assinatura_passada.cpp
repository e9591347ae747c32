// Medição de uma passada do acompanhamento das assinaturas contra o serviço falso local: 300 pedidos
// aguardando, 20 deles com todos assinados e um PDF assinado de 2 MB para baixar e guardar.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_assinatura_passada [aguardando] [completos] [MB]
#include "apoio/Medida.h"
#include "FakeAssinatura.h"
#include "FakeWebApi.h"
#include "assinatura/Assinatura.h"
#include "banco/DbLocal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/resource.h>

namespace {

// ru_maxrss is the peak resident size of the process, in kilobytes on Linux. It does not go down,
// so the difference of two readings shows only growth beyond the earlier peak.
long maximoKb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int aguardando = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 300;
    const int completos = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 20;
    const int mb = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 2;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    // Points the session bus at a socket path that does not exist, so connections to it opened
    // from here on fail and no desktop service takes part in the measurement.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-sem-dbus");
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    FakeWebApi api;
    api.apontar("TARVELO_ASSINATURA");
    FakeAssinatura servico(api);
    // Left uninitialised because the loop below writes each byte. Random content hardly
    // compresses, and the fixed seed repeats it on each run.
    QByteArray pdf(mb * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator g(3);
    for (char &c : pdf)
        c = char(g.bounded(256));
    pdf.replace(0, 9, "%PDF-1.4\n");
    servico.pdfAssinado = pdf;
    // Stores the same key the fake service holds, before the client is created.
    Assinatura::salvarToken(servico.chave);

    QSqlDatabase::database().transaction();
    QSqlQuery d, a;
    d.prepare(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, conteudo, criado_em) "
                             "VALUES (?, 'contrato', ?, ?, 10, X'255044462D', '2026-01-01 10:00:00')"));
    a.prepare(QStringLiteral("INSERT INTO assinaturas (id, id_documento, autentique_id, nome, total, situacao) "
                             "VALUES (?, ?, ?, ?, 3, 'aguardando')"));
    for (int i = 1; i <= aguardando; ++i) {
        d.addBindValue(i);
        d.addBindValue(i);
        d.addBindValue(QStringLiteral("Contrato %1.pdf").arg(i));
        d.exec();
        // This text ties the two sides together: it is the autentique_id in the database and the
        // key of the document in the fake service.
        const QString id = QStringLiteral("doc-%1").arg(i);
        a.addBindValue(i);
        a.addBindValue(i);
        a.addBindValue(id);
        a.addBindValue(QStringLiteral("Contrato %1").arg(i));
        a.exec();
        // Espalhados pela lista: os completos, os que já têm alguém assinado
        const bool completo = i % (aguardando / std::max(completos, 1)) == 0 && i / (aguardando / std::max(completos, 1)) <= completos;
        // With 300 and 20 the step is 15, so requests 15, 30, up to 300 are complete. The second
        // condition trims the excess when the division is not exact: 10 and 4 give step 2 and five
        // multiples, of which the first four count. Complete ones have 3 signatures and a file
        // address; the rest have 0 to 2 and no address.
        servico.documentos[id] = {3, completo ? 3 : i % 3, 0, completo ? servico.enderecoDoArquivo(id) : QString(), {}};
    }
    QSqlDatabase::database().commit();

    // Read after the PDF is built, so that buffer is already part of the peak.
    const long antes = maximoKb();
    // -1 means no answer yet; even a count of 0 from the callback ends the wait below.
    int contagem = -1;
    QElapsedTimer t;
    t.start();
    Assinatura::Cliente cliente;
    // The callback writes to contagem by reference, and the loop below keeps the event loop
    // turning until it has done so.
    cliente.conferirPendentes([&](int n, const QString &) { contagem = n; });
    while (contagem < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Taken before the memory reading and the check query, so neither counts as part of the pass.
    const qint64 us = t.nsecsElapsed() / 1000;
    const long depois = maximoKb();
    // Counts again in the database, to set what was stored beside what the callback reported.
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM assinaturas WHERE situacao = 'assinado'"));
    q.next();
    Medida::figura(QStringLiteral("passada: %1 aguardando, %2 com PDF de %3 MB").arg(aguardando).arg(completos).arg(mb), us,
                   QStringLiteral("assinados %1 (no banco %2); memória máxima +%3 MB")
                       .arg(contagem)
                       .arg(q.value(0).toInt())
                       .arg(QString::number((depois - antes) / 1024.0, 'f', 1)));
    // An average over all requests, downloads included; max avoids dividing by zero.
    Medida::figura(QStringLiteral("por pedido"), us / std::max(aguardando, 1));
    return contagem == completos ? 0 : 1;
}

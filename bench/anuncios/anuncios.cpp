// Medição da tela "Anúncios" (abrir e cada tecla da busca) e da conferência no site aplicando a lista inteira,
// cada número ao lado do seu piso: a mesma consulta lida até o fim pelo sqlite3 puro.
// Uso: build/bench/bench_anuncios [unidades] [anuncios] [fotos por anúncio]   (padrão 10000, 1500, 20)
#include "apoio/Medida.h"
#include "anuncios/Anuncios.h"
#include "anuncios/AnunciosView.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace {

// A consulta da lista (a mesma de Anuncios::lista), lida toda pelo sqlite3
const QString kConsultaDaLista = QStringLiteral(
    "SELECT a.id_imovel, a.titulo, a.codigo, a.situacao, a.situacao_servidor, a.no_portal, a.alterado_em, "
    "a.enviado_em, a.negocio, a.valor_aluguel, a.valor_venda, a.url, i.identificacao, i.tipo, i.endereco, i.nr, "
    "COALESCE(g.nome, ''), "
    "(SELECT COUNT(*) FROM anuncio_fotos f WHERE f.id_imovel = a.id_imovel), "
    "EXISTS (SELECT 1 FROM contratos c JOIN contrato_pessoas cp ON cp.id_contrato = c.id AND cp.papel = 'locatario' "
    "JOIN pessoas p ON p.id = cp.id_pessoa WHERE c.id_imovel = a.id_imovel AND c.situacao = 'ativo') "
    "FROM anuncios a JOIN imoveis i ON i.id = a.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo "
    "ORDER BY a.alterado_em DESC");

// Fills the database through Qt's default connection, in the order people, groups, units with
// contracts, ads with photos, so that every id referred to belongs to a row already inserted. The
// first failed insert returns false before the commit, and main then ends with code 1. It needs 1
// <= anuncios <= unidades, because ad ids are multiples of unidades / anuncios.
bool montar(int unidades, int anuncios, int fotos)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction covers all the inserts; otherwise SQLite would commit each row on its own
    // and the set-up would take far longer.
    db.transaction();
    QSqlQuery q;
    // Prepared once and run many times: each exec starts the positional bindings over, so the
    // addBindValue calls must follow the order of the question marks.
    q.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"));
    for (int i = 1; i <= 5000; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Pessoa %1 da Silva").arg(i));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, 'predio', ?)"));
    for (int g = 1; g <= 300; ++g) {
        q.addBindValue(g);
        q.addBindValue(QStringLiteral("Edifício %1").arg(g));
        if (!q.exec())
            return false;
    }
    QSqlQuery u, c, p, a, f;
    u.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, bairro, cidade, uf) "
                             "VALUES (?, ?, 'apartamento', ?, ?, ?, 'Centro', 'Joaçaba', 'SC')"));
    c.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao, valor_aluguel) VALUES (?, ?, ?, 1500)"));
    p.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"));
    for (int i = 1; i <= unidades; ++i) {
        u.addBindValue(i);
        // Units divisible by 5 get group 0, which is not among the groups inserted above (1 to
        // 300), so the LEFT JOIN of the list also meets units without a building. Unit 7 goes to
        // group 8, unit 10 to group 0.
        u.addBindValue(i % 5 ? 1 + i % 300 : 0);
        u.addBindValue(QStringLiteral("Apto %1").arg(i));
        u.addBindValue(QStringLiteral("Rua %1").arg(i % 97));
        u.addBindValue(QString::number(i));
        if (!u.exec())
            return false;
        // Only even units get a contract, which reuses the unit's number as its id. Multiples of 4
        // are active and the other even ones ended: unit 6 is ended, unit 8 active, unit 7 has
        // none. The EXISTS of the list therefore meets all three cases.
        if (i % 2 == 0) {
            c.addBindValue(i);
            c.addBindValue(i);
            c.addBindValue(i % 4 ? QStringLiteral("encerrado") : QStringLiteral("ativo"));
            p.addBindValue(i);
            // The result stays within 1 to 5000, the people inserted above, even with more units
            // than people: unit 10000 gets person 1.
            p.addBindValue(1 + i % 5000);
            if (!c.exec() || !p.exec())
                return false;
        }
    }
    a.prepare(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, titulo, negocio, valor_aluguel, valor_venda, codigo, "
                             "url, situacao_servidor, no_portal, alterado_em, enviado_em) "
                             "VALUES (?, ?, ?, ?, 1500, 320000, ?, ?, ?, ?, ?, ?)"));
    f.prepare(QStringLiteral("INSERT INTO anuncio_fotos (id_imovel, id, ordem, capa, criado_em) VALUES (?, ?, ?, ?, '')"));
    for (int n = 1; n <= anuncios; ++n) {
        // Spreads the ads evenly over the units. With 10000 units and 1500 ads the integer step is
        // 6, so the ids are 6, 12, up to 9000, and never pass the last unit. The site's list and
        // the raw UPDATE in main repeat this formula to reach the same rows; change all three
        // together.
        const int id = n * (unidades / anuncios);
        // Two ads in three are published; ads 3, 6, 9 and so on are drafts.
        const bool publicado = n % 3 != 0;
        a.addBindValue(id);
        a.addBindValue(publicado ? QStringLiteral("publicado") : QStringLiteral("rascunho"));
        a.addBindValue(QStringLiteral("Apartamento %1 com sacada no Centro").arg(n));
        a.addBindValue(n % 4 ? QStringLiteral("aluguel") : QStringLiteral("aluguel_venda"));
        a.addBindValue(publicado ? QStringLiteral("C%1").arg(n) : QString(QLatin1String("")));
        a.addBindValue(publicado ? QStringLiteral("https://vitrine.exemplo/C%1").arg(n) : QString(QLatin1String("")));
        a.addBindValue(publicado ? QStringLiteral("no_ar") : QString(QLatin1String("")));
        a.addBindValue(n % 2);
        // The day stays between 01 and 28 and is padded to two digits, so sorting the text also
        // sorts by date: ad 30 gets 2026-01-03. Many ads share a date, which leaves ties in the
        // ORDER BY.
        a.addBindValue(QStringLiteral("2026-01-%1 10:00:00").arg(1 + n % 28, 2, 10, QLatin1Char('0')));
        a.addBindValue(QStringLiteral("2026-01-15 10:00:00"));
        if (!a.exec())
            return false;
        for (int k = 1; k <= fotos; ++k) {
            f.addBindValue(id);
            // The photo id is a 16-digit hexadecimal text, unique across ads for up to 100 photos
            // each. Ad 6, photo 1 gives 601, written 0000000000000259. The qint64 keeps the
            // product from overflowing an int.
            f.addBindValue(QStringLiteral("%1").arg(qint64(id) * 100 + k, 16, 16, QLatin1Char('0')));
            f.addBindValue(k);
            f.addBindValue(k == 1 ? 1 : 0);
            if (!f.exec())
                return false;
        }
    }
    // Until this commit succeeds the rows are invisible to other connections, and main reads its
    // floor through a separate one.
    return db.commit();
}

// Um servidor de uma resposta só: devolve o corpo dado a cada pedido (a lista do site)
class ServidorSimples : public QTcpServer
{
public:
    // Read when a request is answered, not when the server is built, so main can fill it after
    // construction but must do so before the first request.
    QByteArray corpo;
    ServidorSimples()
    {
        // Port 0 lets the system pick a free one, which main then reads with serverPort; listening
        // on loopback keeps the server off the network.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this]() {
            // One newConnection signal may stand for several waiting connections, hence the loop
            // until none is left.
            while (QTcpSocket *s = nextPendingConnection()) {
                // The socket is the context object, so this handler goes away with it.
                connect(s, &QTcpSocket::readyRead, s, [this, s]() {
                    const QByteArray pedido = s->readAll();
                    if (!pedido.contains("\r\n\r\n"))
                        return;
                    // The length counts the bytes of the UTF-8 body, not its characters, and tells
                    // the client where the answer ends.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
                    // Closes only after the pending bytes are written; the disconnected signal
                    // then frees the socket.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Must run before QApplication is built, since that is when the platform plugin is chosen. A
    // value already set by the caller is kept, so the bench can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Removed with all its contents when main ends. Being declared first, it outlives the views
    // and connections declared below.
    QTemporaryDir pasta;
    qputenv("XDG_CONFIG_HOME", pasta.filePath(QStringLiteral("config")).toUtf8());
    // A tela confere o site e os modelos ao abrir: aqui sem endereço que responda
    qputenv("TARVELO_API", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    const int unidades = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const int anuncios = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 1500;
    const int fotos = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 20;
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    {
        QElapsedTimer t;
        t.start();
        if (!montar(unidades, anuncios, fotos)) {
            Medida::saida() << "a montagem falhou" << Qt::endl;
            return 1;
        }
        Medida::figura(QStringLiteral("montar %1 unidades, %2 anúncios, %3 fotos").arg(unidades).arg(anuncios).arg(anuncios * fotos),
                       t.nsecsElapsed() / 1000);
    }
    // A second connection to the same file, opened after montar has committed, so its reads see
    // the full data.
    const Medida::Sqlite sqlite(DbLocal::caminhoDb());
    // Takes a single sample; the callers run it next to each measurement and keep the smallest, so
    // floor and screen are timed under similar conditions.
    auto piso = [&] {
        return Medida::melhorUs([&] { sqlite.ler(kConsultaDaLista); }, 1);
    };

    // Abrir a tela (montar, carregar e mostrar)
    int linhas = 0;
    // A value of -1 means no sample yet; starting from 0 would make every std::min below return 0.
    qint64 abrir = -1, pisoAbrir = -1;
    for (int i = 0; i < 7; ++i) {
        const qint64 f = piso();
        // Abrir é montar e mostrar; desmontar a tela fica fora da conta (acontece ao sair dela)
        std::unique_ptr<AnunciosView> tela;
        const qint64 p = Medida::melhorUs(
            [&] {
                tela = std::make_unique<AnunciosView>();
                tela->resize(1200, 700);
                tela->show();
                linhas = tela->findChild<QTableView *>()->model()->rowCount();
            },
            1);
        tela.reset();
        pisoAbrir = pisoAbrir < 0 ? f : std::min(pisoAbrir, f);
        abrir = abrir < 0 ? p : std::min(abrir, p);
    }
    Medida::comparar(QStringLiteral("\"Anúncios\": abrir (%1 linhas)").arg(linhas), abrir, pisoAbrir, 3.0);
    {
        // As partes de abrir: a lista sozinha (o modelo), montar a tela e mostrá-la
        const qint64 soLista = Medida::melhorUs([] { Anuncios::lista(); }, 5);
        // Inside this block the name montar is a time in microseconds and hides the function of
        // the same name.
        qint64 montar = -1, mostrar = -1;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            AnunciosView v;
            const qint64 a = t.nsecsElapsed() / 1000;
            v.resize(1200, 700);
            v.show();
            // The timer is not restarted, so the building time is subtracted: 30000 in total with
            // 20000 for building leaves 10000 for showing. The view is destroyed after both
            // readings, outside the count.
            const qint64 b = t.nsecsElapsed() / 1000 - a;
            montar = montar < 0 ? a : std::min(montar, a);
            mostrar = mostrar < 0 ? b : std::min(mostrar, b);
        }
        Medida::comparar(QStringLiteral("\"Anúncios\": só a lista (Anuncios::lista)"), soLista, pisoAbrir);
        Medida::figura(QStringLiteral("\"Anúncios\": montar a tela (com a lista)"), montar);
        Medida::figura(QStringLiteral("\"Anúncios\": mostrar"), mostrar);
        // O mesmo mostrar com a busca que não acha nada: o que custa a tela, sem as linhas
        qint64 vazia = -1;
        for (int i = 0; i < 5; ++i) {
            AnunciosView v;
            // The search is set before the timer starts, so filtering is not counted. This takes
            // the first QLineEdit found in the view to be the search box.
            v.findChild<QLineEdit *>()->setText(QStringLiteral("nada-casa-com-isto"));
            v.resize(1200, 700);
            QElapsedTimer t;
            t.start();
            v.show();
            const qint64 us = t.nsecsElapsed() / 1000;
            vazia = vazia < 0 ? us : std::min(vazia, us);
        }
        Medida::figura(QStringLiteral("\"Anúncios\": mostrar sem linhas"), vazia);
    }

    // Cada tecla da busca recarrega a lista
    AnunciosView v;
    v.resize(1200, 700);
    v.show();
    QLineEdit *busca = v.findChild<QLineEdit *>();
    // Neighbouring texts differ, also when the round wraps from "apto 12" back to "a". That
    // matters because QLineEdit signals a change only when the text really changes; a repeated
    // text would time nothing.
    const QStringList teclas{QStringLiteral("a"), QStringLiteral("ap"), QStringLiteral("apt"), QStringLiteral("apto"),
                             QStringLiteral("apto 1"), QStringLiteral("apto 12")};
    // The two are kept in opposite ways over 18 samples: the slowest key against the fastest
    // floor, which makes the comparison the least favourable one.
    qint64 tecla = -1, pisoTecla = -1;
    for (int i = 0; i < 3; ++i)
        for (const QString &t : teclas) {
            const qint64 f = piso();
            const qint64 p = Medida::melhorUs([&] { busca->setText(t); }, 1);
            pisoTecla = pisoTecla < 0 ? f : std::min(pisoTecla, f);
            tecla = std::max(tecla, p); // a tecla mais lenta
        }
    Medida::comparar(QStringLiteral("\"Anúncios\": tecla da busca, a mais lenta"), tecla, pisoTecla, 3.0);

    // A conferência no site: a lista de todos os anúncios aplicada de uma vez
    QJsonArray lista;
    // Every ad is listed, drafts included. The codes start with N where montar stored C, and
    // no_portal is the reverse of the stored value (ad 1 goes from 1 to false), so the first round
    // really changes each row.
    for (int n = 1; n <= anuncios; ++n)
        lista.append(QJsonObject{{QStringLiteral("id_local"), n * (unidades / anuncios)},
                                 {QStringLiteral("codigo"), QStringLiteral("N%1").arg(n)},
                                 {QStringLiteral("url"), QStringLiteral("https://vitrine.exemplo/N%1").arg(n)},
                                 {QStringLiteral("situacao_servidor"), QStringLiteral("no_ar")},
                                 {QStringLiteral("no_portal"), n % 2 == 0},
                                 {QStringLiteral("motivo_fora_do_portal"), QString()}});
    ServidorSimples servidor;
    servidor.corpo = QJsonDocument(QJsonObject{{QStringLiteral("anuncios"), lista}}).toJson(QJsonDocument::Compact);
    // Replaces the address without an answer set at the start, so it must come before conferir is
    // called.
    qputenv("TARVELO_API", QStringLiteral("http://127.0.0.1:%1").arg(servidor.serverPort()).toUtf8());
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), pasta.path(), [] { return QStringLiteral("tok"); }, {});
    QNetworkAccessManager rede;
    qint64 conferir = -1;
    for (int i = 0; i < 5; ++i) {
        // The callback captures this local by reference, which holds because the round does not
        // end before the callback has run. It has to be called on failure too, as nothing else
        // ends the wait.
        bool fim = false;
        QElapsedTimer t;
        t.start();
        Anuncios::conferir(&rede, [&](bool ok, const QString &texto) {
            fim = true;
            if (!ok)
                Medida::saida() << "conferir falhou: " << texto << Qt::endl;
        });
        // The client and ServidorSimples share this thread's event loop, so the wait must keep
        // processing events; a blocking wait would never get its answer.
        while (!fim)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 us = t.nsecsElapsed() / 1000;
        conferir = conferir < 0 ? us : std::min(conferir, us);
    }
    // O piso: as mesmas 1.500 atualizações numa transação pelo sqlite3
    const Medida::Sqlite escrita(DbLocal::caminhoDb(), false);
    const qint64 pisoConferir = Medida::melhorUs(
        [&] {
            // Without an explicit transaction each UPDATE would commit separately, and the floor
            // would measure commits instead of updates.
            escrita.exec(QStringLiteral("BEGIN"));
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(escrita.db(),
                               "UPDATE anuncios SET codigo = ?, url = ?, situacao_servidor = ?, no_portal = ?, "
                               "motivo_fora_do_portal = ? WHERE id_imovel = ?",
                               -1, &st, nullptr);
            for (int n = 1; n <= anuncios; ++n) {
                const QByteArray codigo = "M" + QByteArray::number(n);
                const QByteArray url = "https://vitrine.exemplo/M" + QByteArray::number(n);
                // SQLITE_TRANSIENT makes sqlite copy the text, since the QByteArray dies at the
                // end of each turn while the binding stays. The literals below live as long as the
                // program, so SQLITE_STATIC spares them the copy.
                sqlite3_bind_text(st, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, url.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, "no_ar", -1, SQLITE_STATIC);
                sqlite3_bind_int(st, 4, n % 2 == 0);
                sqlite3_bind_text(st, 5, "", -1, SQLITE_STATIC);
                sqlite3_bind_int(st, 6, n * (unidades / anuncios));
                sqlite3_step(st);
                // A statement that has been stepped must be reset before new values can be bound
                // for the next ad.
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            escrita.exec(QStringLiteral("COMMIT"));
        },
        3);
    // The measured side includes the HTTP exchange and reading the JSON, while the floor holds
    // only the writes, so part of the gap is not database time.
    Medida::comparar(QStringLiteral("conferir no site: %1 anúncios aplicados (com o pedido)").arg(anuncios), conferir,
                     pisoConferir);
    // Times are in microseconds, so 200000 is the 200 ms target. The verdict is only printed: a
    // result above target still ends with code 0.
    Medida::figura(QStringLiteral("conferir no site: alvo 200 ms"), conferir,
                   conferir <= 200000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
    Medida::figura(QStringLiteral("\"Anúncios\": abrir, alvo 100 ms"), abrir,
                   abrir <= 100000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
    Medida::figura(QStringLiteral("\"Anúncios\": tecla, alvo 100 ms"), tecla,
                   tecla <= 100000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
    return 0;
}

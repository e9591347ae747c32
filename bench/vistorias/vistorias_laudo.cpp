// Medição do laudo comparativo de uma saída com 12 cômodos e 60 pontos (60 fotos na entrada, 60 na saída,
// cada cômodo com os seus itens): o HTML, o PDF e a guarda entre os documentos do contrato, com o tamanho
// do PDF; e, ao lado do sqlite3 puro, a leitura dos dados do laudo (cômodos, itens, fotos e pares) sem o PDF.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_vistorias_laudo
#include "banco/DbLocal.h"
#include "comum/documentos/ModelosDocumento.h"
#include "vistorias/Vistorias.h"

#include <QApplication>
#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include "apoio/Medida.h"

#include <algorithm>

namespace {

// 12 rooms with 5 photos give 60 per inspection, and 120 for entry and exit together. The "120
// fotos" in the assembly label is fixed text and must follow any change here.
constexpr int kComodos = 12;
constexpr int kFotosPorComodo = 5;

// Receives file addresses and does nothing with them. It has to be a QObject with a slot taking a
// QUrl, as QDesktopServices calls it by name; Q_OBJECT in a .cpp is why the .moc is included at
// the end.
class Ninguem : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void abrir(const QUrl &) {}
};

// Repeatable picture drawn from the seed: a plain background with 40 rectangles on top. With seed
// 1 the first rectangle is at (131, 71) and measures 60 × 40.
QImage foto(int semente)
{
    QImage img(2000, 1500, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((semente * 37) % 360, 90, 210));
    QPainter p(&img);
    for (int i = 0; i < 40; ++i)
        p.fillRect((semente * 131 + i * 977) % 1900, (semente * 71 + i * 613) % 1400, 60 + (i * 37) % 300, 40 + (i * 53) % 200,
                   QColor::fromHsv((semente * 13 + i * 29) % 360, 160, 60 + (i * 17) % 180));
    return img;
}

// Runs one statement with values bound by position; on failure it prints the SQL and returns
// false.
bool executar(const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        Medida::saida() << "falhou: " << sql << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "banco: " << erro << Qt::endl;
        return 1;
    }
    Ninguem ninguem;
    // While this handler is registered, a file opened through QDesktopServices goes to ninguem, so
    // no external viewer starts and disturbs the timing.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &ninguem, "abrir");

    // The rows below use fixed ids, and the order follows their links: property, contract, people,
    // then the roles that join them (person 1 as tenant, person 2 as owner), and finally the entry
    // inspection, number 1.
    executar(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, cidade, uf) VALUES "
                            "(1, 'casa', 'Casa 7', 'Rua das Flores', '7', 'Curitiba', 'PR')"));
    executar(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (1, 1)"));
    executar(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (1, 'Ana Souza', '111.222.333-44'), (2, 'Carla Dona', '')"));
    executar(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 1, 'locatario')"));
    executar(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 2)"));
    executar(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data) VALUES (1, 1, 'entrada', '2024-01-10')"));

    QElapsedTimer montagem;
    // The assembly time includes drawing and saving the source pictures, not just importing them.
    montagem.start();
    const QString origem = pasta.path() + QStringLiteral("/origem");
    QDir().mkpath(origem);
    int semente = 0;
    for (int c = 1; c <= kComodos; ++c) {
        const int idComodo = Vistorias::acrescentarComodo(1, QStringLiteral("Cômodo %1").arg(c), true);
        for (int f = 0; f < kFotosPorComodo; ++f) {
            // The seed keeps growing through both inspections, 1 to 60 for the entry and 61 to 120
            // for the exit, so no two files are drawn from the same seed.
            const QString arquivo = origem + QStringLiteral("/e%1.jpg").arg(++semente);
            foto(semente).save(arquivo, "JPG", 92);
            if (Vistorias::acrescentarFoto(1, idComodo, arquivo, &erro).isEmpty()) {
                Medida::saida() << "foto: " << erro << Qt::endl;
                return 1;
            }
        }
    }
    // Each item is taken by value because it is changed before being saved. The entry states are
    // filled in before the exit is created from this contract.
    for (const Vistorias::Comodo &c : Vistorias::comodos(1))
        for (Vistorias::Item it : c.itens) {
            it.estado = QStringLiteral("bom");
            Vistorias::salvarItem(it);
        }
    // Returns the id of the new inspection, or 0 on failure with the reason in erro.
    const int saida = Vistorias::criar(1, QStringLiteral("saida"), &erro);
    if (saida == 0) {
        Medida::saida() << "saída: " << erro << Qt::endl;
        return 1;
    }
    int n = 0;
    // No room is added to the exit here: the loop works on the rooms that criar leaves in it.
    for (const Vistorias::Comodo &c : Vistorias::comodos(saida)) {
        for (int f = 0; f < kFotosPorComodo; ++f) {
            const QString arquivo = origem + QStringLiteral("/s%1.jpg").arg(++semente);
            foto(semente).save(arquivo, "JPG", 92);
            Vistorias::acrescentarFoto(saida, c.id, arquivo, &erro);
        }
        for (Vistorias::Item it : c.itens)
            if (++n % 9 == 0) {
                // n counts items across all the rooms, so one in nine is worn and costs a little
                // more each time: item 9 gets 35 + 9 = 44 and item 18 gets 53.
                it.estado = QStringLiteral("regular");
                it.valorReparo = 35 + n;
                it.observacao = QStringLiteral("desgaste além do uso normal");
                Vistorias::salvarItem(it);
            }
    }
    for (Vistorias::Par p : Vistorias::pares(saida)) {
        // Points whose number is a multiple of 7 are marked as changed, with a repair of 120 and a
        // note; point 8, for example, stays "igual" with 0.
        p.resultado = p.ponto % 7 == 0 ? QStringLiteral("mudou") : QStringLiteral("igual");
        p.valorReparo = p.ponto % 7 == 0 ? 120 : 0;
        p.observacao = p.ponto % 7 == 0 ? QStringLiteral("mancha na parede") : QString();
        Vistorias::salvarPar(saida, p);
    }
    // Read again after the saving, and kept outside the timed blocks: the floor uses this list to
    // know which photo files to open.
    const QList<Vistorias::Par> pontos = Vistorias::pares(saida);
    Medida::figura(QStringLiteral("montagem (120 fotos importadas)"), montagem.nsecsElapsed() / 1000,
                   QStringLiteral("%1 pontos, %2 com foto da saída").arg(pontos.size()).arg(std::count_if(pontos.begin(), pontos.end(), [](const Vistorias::Par &p) {
                       return !p.fotoSaida.isEmpty();
                   })));

    QString html;
    // The HTML of the last run is kept, and the PDF below is generated from it.
    const qint64 usHtml = Medida::melhorUs([&] { html = Vistorias::laudoComparativoHtml(saida); }, 3);
    // QString stores two bytes per UTF-16 unit, so the figure is the size in memory, not that of a
    // UTF-8 file.
    Medida::figura(QStringLiteral("laudo comparativo: HTML"), usHtml, QStringLiteral("%1 KiB de HTML").arg(html.size() * 2 / 1024));

    // O piso dos dados: as mesmas leituras pelo sqlite3 puro e os mesmos arquivos pequenos lidos
    Medida::Sqlite piso(DbLocal::caminhoDb());
    const qint64 usPiso = Medida::melhorUs(
        [&] {
            // Inspection 1 is the entry; the same four queries are read for it and for the exit.
            for (int v : {1, saida}) {
                piso.ler(QStringLiteral("SELECT * FROM vistorias WHERE id = %1").arg(v));
                piso.ler(QStringLiteral("SELECT id, nome FROM vistoria_comodos WHERE id_vistoria = %1 ORDER BY ordem, id").arg(v));
                piso.ler(QStringLiteral("SELECT i.id_comodo, i.id, i.nome, i.estado, i.observacao, i.valor_reparo FROM vistoria_itens i "
                                        "JOIN vistoria_comodos c ON c.id = i.id_comodo WHERE c.id_vistoria = %1 ORDER BY i.ordem, i.id")
                             .arg(v));
                piso.ler(QStringLiteral("SELECT id, id_comodo, id_foto_base FROM vistoria_fotos WHERE id_vistoria = %1 ORDER BY ordem, criado_em")
                             .arg(v));
            }
            piso.ler(QStringLiteral("SELECT foto_entrada, foto_saida, resultado, observacao, valor_reparo, semelhanca FROM vistoria_pares "
                                    "WHERE id_vistoria = %1")
                         .arg(saida));
            qint64 bytes = 0;
            for (const Vistorias::Par &p : pontos) {
                // Files are read whole and converted to base64, for both sides of each point. One
                // that cannot be opened, such as the missing side of a point without an exit
                // photo, adds nothing.
                QFile a(Vistorias::arquivoFoto(1, p.fotoEntrada, false));
                if (a.open(QIODevice::ReadOnly))
                    bytes += a.readAll().toBase64().size();
                QFile b(Vistorias::arquivoFoto(saida, p.fotoSaida, false));
                if (b.open(QIODevice::ReadOnly))
                    bytes += b.readAll().toBase64().size();
            }
            Q_UNUSED(bytes);
        },
        3);
    Medida::comparar(QStringLiteral("laudo comparativo: HTML × leitura dos dados"), usHtml, usPiso);

    QByteArray pdf;
    // Times the conversion alone, since the HTML is ready; add the HTML time to estimate the whole
    // document.
    const qint64 usPdf = Medida::melhorUs([&] { pdf = ModelosDocumento::gerarPdf(html); }, 3);
    Medida::figura(QStringLiteral("laudo comparativo: PDF do HTML"), usPdf, QStringLiteral("%1 KiB de PDF").arg(pdf.size() / 1024));

    int doc = 0;
    QElapsedTimer total;
    total.start();
    // Measured once instead of as the best of several runs, because the call stores a document.
    // The id it returns is used to look up the stored size, and a value of 0 or less counts as
    // failure.
    doc = Vistorias::emitirLaudoComparativo(nullptr, saida);
    const qint64 usTotal = total.nsecsElapsed() / 1000;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tamanho FROM documentos_emitidos WHERE id = ?"));
    q.addBindValue(doc);
    // A failed query or a missing row gives 0, which then appears as 0 KiB.
    const qint64 tamanho = q.exec() && q.next() ? q.value(0).toLongLong() : 0;
    Medida::figura(QStringLiteral("laudo comparativo guardado (emitirLaudoComparativo)"), usTotal,
                   QStringLiteral("documento %1, %2 KiB; alvo < 3000 ms: %3")
                       .arg(doc)
                       .arg(tamanho / 1024)
                       .arg(usTotal < 3000000 && doc > 0 ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
    // The handler is removed while ninguem still exists, as it is destroyed when main returns.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The exit code tells whether the report was stored; missing the time target only changes the
    // printed text.
    return doc > 0 ? 0 : 1;
}

#include "vistorias_laudo.moc"

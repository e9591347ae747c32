// Medição do pacote do celular de uma saída grande: 12 cômodos com 8 itens cada, 60 fotos da
// entrada (60 pontos, cada um com a miniatura) e 36 fotos da saída ligadas aos pontos. O pacote
// (VistoriaCampo::montarPacote) e o seu envelope ao lado do piso: as mesmas consultas pelo sqlite3
// puro e as mesmas 60 miniaturas feitas pelo QImage direto, sem o modelo. Alvos: menos de 500 ms
// e menos de 5 MB (o limite do servidor).
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_vistoriacampo
#include "banco/DbLocal.h"
#include "vistorias/VistoriaCampo.h"
#include "vistorias/Vistorias.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

// These sizes multiply: 12 rooms with 8 items give 96 items per inspection, 12 × 5 gives the 60
// entry photos and 12 × 3 the 36 exit photos.
constexpr int kComodos = 12;
constexpr int kItens = 8;
constexpr int kFotosPorComodo = 5;
// Must not exceed kFotosPorComodo, because exit photos are created inside the loop over the entry
// photos and each one points to the entry photo of that same turn.
constexpr int kFotosDaSaida = 3;

// Runs one INSERT and returns the new row's id, which montar uses as the foreign key of the next
// rows. A failure prints the database error and returns 0. The values are bound by position, so
// their order must follow the question marks.
int inserir(const QString &sql, const QVariantList &valores)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        Medida::saida() << "falhou: " << q.lastError().text() << Qt::endl;
        return 0;
    }
    return q.lastInsertId().toInt();
}

// Draws a repeatable picture from the seed and returns it encoded. The 40 overlapping rectangles
// give the JPEG edges to encode; a flat colour would compress to almost nothing and make the
// packet unrealistically small.
QByteArray jpeg(int largura, int altura, int semente, int qualidade)
{
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(QColor::fromHsv((semente * 47) % 360, 90, 210));
    QPainter p(&imagem);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv((semente * 31 + i * 67) % 360, 180, 60 + (i * 13) % 180));
        // Positions wrap at the image size and are not scaled. With seed 1 the first rectangle
        // starts at (13, 7) in both sizes, but the last has x = 3796, which becomes 596 at width
        // 1600 and 436 at width 480. The large and small files of a photo are therefore similar in
        // style, not reductions of each other.
        p.drawRect((semente * 13 + i * 97) % largura, (semente * 7 + i * 53) % altura, largura / 6 + i * 3, altura / 7 + i);
    }
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "JPEG", qualidade);
    return bytes;
}

// Comparing the count with the size makes a partial write fail as well as a file that cannot be
// opened.
bool gravar(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The number in hexadecimal, padded with zeros to 16 digits: 1 becomes 0000000000000001 and 100001
// becomes 00000000000186a1.
QString idDaFoto(int n) { return QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')); }

// A entrada e a saída, direto no banco e nas pastas de fotos (como o modelo as deixa)
bool montar(int *idSaida, QStringList *miniaturas)
{
    QSqlDatabase::database().transaction();
    const int imovel = inserir(QStringLiteral("INSERT INTO imoveis (tipo, identificacao, endereco, nr, bairro, cidade, uf) "
                                              "VALUES ('casa', 'Casa 7', 'Rua das Palmeiras', '700', 'Centro', 'Curitiba', 'PR')"), {});
    const int contrato = inserir(QStringLiteral("INSERT INTO contratos (id_imovel) VALUES (?)"), {imovel});
    const int entrada = inserir(QStringLiteral("INSERT INTO vistorias (id_contrato, tipo, data, vistoriador) VALUES (?, 'entrada', "
                                               "'2025-01-10', 'Marta')"), {contrato});
    // Inserted right after the entry, so its id is the entry's plus one; the floor in main relies
    // on this when it uses saida - 1. id_base ties the exit to its entry.
    const int saida = inserir(QStringLiteral("INSERT INTO vistorias (id_contrato, tipo, data, vistoriador, id_base) VALUES (?, 'saida', "
                                             "'2026-12-20', 'Marta', ?)"), {contrato, entrada});
    // Photos live in one folder per inspection, named by its id, so the folders can only be
    // created once both rows exist.
    const QString pastaE = DbLocal::pastaDeDados() + QStringLiteral("/db/vistorias/") + QString::number(entrada);
    const QString pastaS = DbLocal::pastaDeDados() + QStringLiteral("/db/vistorias/") + QString::number(saida);
    QDir().mkpath(pastaE);
    QDir().mkpath(pastaS);
    const QStringList estados = {QStringLiteral("novo"), QStringLiteral("bom"), QStringLiteral("regular"), QStringLiteral("ruim")};
    // Runs on across the rooms, from 1 to 60, so it serves both as the unique photo id and as the
    // drawing seed.
    int foto = 1;
    for (int c = 0; c < kComodos; ++c) {
        const QString nome = QStringLiteral("Cômodo %1").arg(c + 1);
        // The room is created twice, with the same order and name, once for each inspection. The
        // two ids are kept apart because items and photos hang from the room of their own
        // inspection.
        const int ce = inserir(QStringLiteral("INSERT INTO vistoria_comodos (id_vistoria, ordem, nome) VALUES (?, ?, ?)"),
                               {entrada, c + 1, nome});
        const int cs = inserir(QStringLiteral("INSERT INTO vistoria_comodos (id_vistoria, ordem, nome) VALUES (?, ?, ?)"),
                               {saida, c + 1, nome});
        for (int i = 0; i < kItens; ++i) {
            const QString item = QStringLiteral("Item %1").arg(i + 1);
            const QString obs = QStringLiteral("Observação do item %1 do cômodo %2, com algum texto a mais").arg(i + 1).arg(c + 1);
            inserir(QStringLiteral("INSERT INTO vistoria_itens (id_comodo, ordem, nome, estado, observacao) VALUES (?, ?, ?, ?, ?)"),
                    {ce, i + 1, item, estados.at(i % 2), obs});
            // The entry alternates between "novo" and "bom", while the exit also shifts with the
            // room and reaches all four states. In the third room (c = 2) the first item goes from
            // "novo" to "regular".
            inserir(QStringLiteral("INSERT INTO vistoria_itens (id_comodo, ordem, nome, estado, observacao) VALUES (?, ?, ?, ?, ?)"),
                    {cs, i + 1, item, estados.at((i + c) % 4), obs});
        }
        for (int f = 0; f < kFotosPorComodo; ++f, ++foto) {
            const QString id = idDaFoto(foto);
            // An entry photo gets both files, the large -g and the small -m. Only the small one is
            // added to the list, as it is the one the floor reduces again.
            if (!gravar(pastaE + QLatin1Char('/') + id + QStringLiteral("-g.jpg"), jpeg(1600, 1200, foto, 85))
                || !gravar(pastaE + QLatin1Char('/') + id + QStringLiteral("-m.jpg"), jpeg(480, 360, foto, 80)))
                return false;
            *miniaturas << pastaE + QLatin1Char('/') + id + QStringLiteral("-m.jpg");
            inserir(QStringLiteral("INSERT INTO vistoria_fotos (id_vistoria, id, id_comodo, ordem, criado_em) VALUES (?, ?, ?, ?, "
                                   "'2025-01-10 10:00:00')"), {entrada, id, ce, f + 1});
            // The first 3 of the 5 photos in each room receive an exit counterpart, so 36 points
            // have both sides and 24 have the entry alone.
            if (f < kFotosDaSaida) {
                // The offset keeps exit ids away from the entry ids 1 to 60.
                const QString ids = idDaFoto(foto + 100000);
                // Another seed makes the exit picture differ from the entry picture it is linked
                // to.
                if (!gravar(pastaS + QLatin1Char('/') + ids + QStringLiteral("-m.jpg"), jpeg(480, 360, foto + 7, 80)))
                    return false;
                inserir(QStringLiteral("INSERT INTO vistoria_fotos (id_vistoria, id, id_comodo, ordem, criado_em, id_foto_base) "
                                       "VALUES (?, ?, ?, ?, '2026-12-20 10:00:00', ?)"), {saida, ids, cs, f + 1, id});
            }
        }
    }
    *idSaida = saida;
    return QSqlDatabase::database().commit();
}

// The work of one thumbnail with Qt alone: decode, reduce, encode again and wrap as a base64 data
// URI. Returns an empty string if the file cannot be read as an image.
QString miniaturaPiso(const QString &arquivo)
{
    QImageReader leitor(arquivo);
    QImage imagem = leitor.read();
    if (imagem.isNull())
        return {};
    // The 320 × 320 box keeps the proportions, so the 480 × 360 file becomes 320 × 240.
    imagem = imagem.scaled(320, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "JPEG", 60);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    // Sends the user's settings to the temporary folder too, so the run neither reads nor changes
    // the real ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    int saida = 0;
    QStringList miniaturas;
    if (!montar(&saida, &miniaturas)) {
        Medida::saida() << "não montou a vistoria" << Qt::endl;
        return 1;
    }
    // Opened after montar's commit, so that this second connection sees the data.
    const Medida::Sqlite puro(DbLocal::caminhoDb());

    QByteArray pacote;
    // The packet of the last run stays in the variable and is used further down for the size and
    // for the envelope.
    const qint64 programa = Medida::melhorUs([&] { pacote = VistoriaCampo::montarPacote(saida); });
    // O piso: as consultas que o pacote precisa (a vistoria e o contrato, os cômodos, os itens e as
    // fotos de cada cômodo, as duas vistorias e as fotos da saída para os pontos) e as mesmas 60 miniaturas
    const qint64 piso = Medida::melhorUs([&] {
        puro.ler(QStringLiteral("SELECT * FROM vistorias WHERE id = %1").arg(saida));
        puro.ler(QStringLiteral("SELECT id_imovel FROM contratos WHERE id = 1"));
        puro.ler(QStringLiteral("SELECT * FROM imoveis WHERE id = 1"));
        // saida - 1 is the entry, thanks to the consecutive inserts in montar.
        for (int v : {saida, saida - 1}) {
            puro.ler(QStringLiteral("SELECT id, nome FROM vistoria_comodos WHERE id_vistoria = %1 ORDER BY ordem, id").arg(v));
            puro.ler(QStringLiteral("SELECT i.id, i.nome, i.estado, i.observacao, i.valor_reparo FROM vistoria_itens i "
                                    "JOIN vistoria_comodos c ON c.id = i.id_comodo WHERE c.id_vistoria = %1 ORDER BY c.ordem, i.ordem, i.id")
                         .arg(v));
            puro.ler(QStringLiteral("SELECT id, id_comodo, id_foto_base FROM vistoria_fotos WHERE id_vistoria = %1 ORDER BY ordem, criado_em")
                         .arg(v));
        }
        puro.ler(QStringLiteral("SELECT foto_entrada, foto_saida, resultado, observacao, valor_reparo, semelhanca FROM vistoria_pares "
                                "WHERE id_vistoria = %1").arg(saida));
        // Adding up the sizes gives the thumbnails a use, so their results are consumed within the
        // timed block.
        qint64 bytes = 0;
        for (const QString &m : std::as_const(miniaturas))
            bytes += miniaturaPiso(m).size();
        Q_UNUSED(bytes);
    });
    const double mb = pacote.size() / (1024.0 * 1024.0);
    int pontos = 0;
    // Counts the points that have a room in the exit. The number goes into the label and also
    // decides, at the end, whether the measurement means anything.
    for (const Vistorias::Par &p : Vistorias::pares(saida))
        pontos += p.idComodoSaida > 0 ? 1 : 0;
    Medida::comparar(QStringLiteral("pacote: %1 cômodos, %2 pontos").arg(kComodos).arg(pontos), programa, piso, 2.0);
    Medida::saida() << "  tamanho do pacote: " << QString::number(mb, 'f', 2) << " MB (alvo < 5 MB: "
                    << (pacote.size() < 5 * 1024 * 1024 ? "ok" : "ACIMA") << ")" << Qt::endl;
    // programa is in microseconds, so 500000 is the 500 ms target.
    Medida::saida() << "  montado em " << Medida::ms(programa) << " ms (alvo < 500 ms: "
                    << (programa < 500000 ? "ok" : "ACIMA") << ")" << Qt::endl;

    // The key is created outside the timed block, so the figure covers the sealing of the finished
    // packet and nothing else.
    const QByteArray chave = VistoriaCampo::novaChave();
    QByteArray envelope;
    const qint64 selar = Medida::melhorUs([&] { envelope = VistoriaCampo::cifrar(chave, VistoriaCampo::aadDoPacote(), pacote); });
    Medida::figura(QStringLiteral("envelope do pacote (AES-256-GCM)"), selar,
                   QStringLiteral("%1 bytes").arg(envelope.size()));
    // With no points the packet would be measured without the content that makes it heavy. The
    // warning does not change the exit code.
    if (pontos == 0)
        Medida::saida() << "  (o modelo das vistorias ainda não dá os pontos: a medida não vale)" << Qt::endl;
    return 0;
}

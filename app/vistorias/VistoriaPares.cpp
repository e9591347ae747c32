// Os pontos da saída: cada foto da entrada com a foto da saída do mesmo lugar, o julgamento guardado
// e a semelhança entre as duas. O par não se guarda como tal: sai de novo a cada leitura da escolha
// explícita (vistoria_pares), do ponto marcado na foto da saída e da ordem das fotos.
#include "vistorias/Vistorias.h"

#include "banco/ErroDoBanco.h"
#include "vistorias/VistoriasApoio.h"

#include "usuarios/Usuarios.h"

#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QRectF>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <vector>

using namespace Vistorias;

namespace {

// Matches entry photos with exit photos of the same place, keeps the user's judgement of each
// match and measures how alike two images are. pares rebuilds the list on each call from saved
// choices, marks and photo order, while salvarPar and ligarFotoAoPonto write the rows that the
// next call will read. semelhanca stands apart from the database: it compares two image files
// through small grey samples, and its score reaches the saved row only through the Par given to
// salvarPar.
struct Guardado
{
    QString fotoSaida;
    QString resultado;
    QString observacao;
    double valorReparo = 0;
    // -1 means not measured, the same value semelhanca returns when an image cannot be read; a
    // NULL in the database is read as -1 too.
    double semelhanca = -1;
};

struct FotoSaida
{
    QString id;
    // The entry photo this one was marked for; when empty, the photo is free to be paired by
    // order.
    QString idFotoBase;
};

// The sample is the 64 × 48 comparison window plus a margin of 4 columns on each side and 3 rows
// above and below. The shifts tried in semelhanca use up exactly that margin, so sizes and shifts
// must change together.
constexpr int kLargura = 72;
constexpr int kAltura = 54;

// A amostra cinza de 72 × 54 (os pixels da foto somados em cada ponto), linha a linha; vazia sem a imagem
std::vector<double> amostra(const QString &arquivo)
{
    std::vector<double> v;
    QImageReader leitor(arquivo);
    QImage img = leitor.read();
    if (img.isNull())
        return v;
    // O redimensionamento suave pode devolver outro formato: volta ao cinza de 8 bits para ler um byte por ponto
    img = img.convertToFormat(QImage::Format_Grayscale8)
              .scaled(kLargura, kAltura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_Grayscale8);
    if (img.width() != kLargura || img.height() != kAltura)
        return v;
    v.reserve(kLargura * kAltura);
    for (int y = 0; y < kAltura; ++y) {
        const uchar *linha = img.constScanLine(y);
        for (int x = 0; x < kLargura; ++x)
            v.push_back(linha[x]);
    }
    return v;
}

} // namespace

// Gives one Par per entry photo, paired or not, in room and photo order. An inspection without a
// base has no points.
QList<Par> Vistorias::pares(int idVistoria)
{
    QList<Par> lista;
    const Vistoria v = carregar(idVistoria);
    if (v.idBase <= 0)
        return lista;

    QHash<QString, Guardado> guardados;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT foto_entrada, foto_saida, resultado, observacao, valor_reparo, semelhanca "
                                 "FROM vistoria_pares WHERE id_vistoria = ?"));
        q.addBindValue(idVistoria);
        if (q.exec())
            while (q.next())
                guardados.insert(q.value(0).toString(), Guardado{q.value(1).toString(), q.value(2).toString(),
                                                                  q.value(3).toString(), q.value(4).toDouble(),
                                                                  q.value(5).isNull() ? -1 : q.value(5).toDouble()});
    }

    QHash<QString, int> comodoDaSaida; // nome → id; com nomes repetidos, o primeiro fica
    for (const Comodo &c : comodos(idVistoria))
        if (!comodoDaSaida.contains(c.nome))
            comodoDaSaida.insert(c.nome, c.id);

    QHash<int, QList<FotoSaida>> fotosPorComodo;
    // Holds the exit photos of all rooms, so a saved choice may point to a photo filed under
    // another room, and one pointing to a deleted photo is recognised.
    QSet<QString> fotosDaSaida;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id, id_comodo, id_foto_base FROM vistoria_fotos WHERE id_vistoria = ? ORDER BY ordem, criado_em"));
        q.addBindValue(idVistoria);
        if (q.exec())
            while (q.next()) {
                const QString id = q.value(0).toString();
                fotosPorComodo[q.value(1).toInt()] << FotoSaida{id, q.value(2).toString()};
                fotosDaSaida.insert(id);
            }
    }

    // The number runs on through the rooms and skips those without photos: rooms with 2, 0 and 3
    // photos give points 1 to 2 and 3 to 5.
    int ponto = 0;
    for (const Comodo &entrada : comodos(v.idBase)) {
        const QStringList fotos = fotosDoComodo(v.idBase, entrada.id);
        if (fotos.isEmpty())
            continue;
        // Rooms are matched by name, as each inspection has its own room ids. With no room of that
        // name the id is 0, and the points are still listed.
        const int idSaida = comodoDaSaida.value(entrada.nome, 0);
        const QList<FotoSaida> candidatas = fotosPorComodo.value(idSaida);
        QHash<QString, QString> par; // foto da entrada → foto da saída
        QSet<QString> usadas;

        // 1ª passada: a escolha guardada vale sempre (mesmo já usada); senão a foto marcada para o ponto
        for (const QString &e : fotos) {
            const auto g = guardados.constFind(e);
            if (g != guardados.constEnd() && !g->fotoSaida.isEmpty() && fotosDaSaida.contains(g->fotoSaida)) {
                par.insert(e, g->fotoSaida);
                usadas.insert(g->fotoSaida);
                continue;
            }
            // Reached when there is no saved choice or its photo is gone. A photo already taken by
            // an earlier point is passed over.
            for (const FotoSaida &c : candidatas)
                if (c.idFotoBase == e && !usadas.contains(c.id)) {
                    par.insert(e, c.id);
                    usadas.insert(c.id);
                    break;
                }
        }
        // 2ª passada: as livres e sem ponto marcado, uma a uma na ordem das fotos
        QList<QString> fila;
        // Photos marked for a point stay out of the queue, so they are not handed to a different
        // place. With entries E1, E2, E3 and exits S1 and S3 free and S2 marked for E1, the result
        // is E1 with S2, E2 with S1 and E3 with S3.
        for (const FotoSaida &c : candidatas)
            if (!usadas.contains(c.id) && c.idFotoBase.isEmpty())
                fila << c.id;
        for (const QString &e : fotos)
            if (!par.contains(e) && !fila.isEmpty())
                par.insert(e, fila.takeFirst());

        for (const QString &e : fotos) {
            Par p;
            p.ponto = ++ponto;
            p.comodo = entrada.nome;
            p.idComodoSaida = idSaida;
            p.fotoEntrada = e;
            p.fotoSaida = par.value(e);
            const auto g = guardados.constFind(e);
            if (g != guardados.constEnd()) {
                p.resultado = g->resultado;
                p.observacao = g->observacao;
                p.valorReparo = g->valorReparo;
                // The score belongs to two specific images, so it is dropped when the point now
                // has another exit photo; the result, note and repair value stay with the entry
                // photo.
                if (g->fotoSaida == p.fotoSaida)
                    p.semelhanca = g->semelhanca;
            }
            lista << p;
        }
    }
    return lista;
}

// There is one row per entry photo, and saving again replaces all its columns. The caller must
// therefore pass the complete Par, not just the field that changed.
bool Vistorias::salvarPar(int idVistoria, const Par &par, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO vistoria_pares (id_vistoria, foto_entrada, foto_saida, resultado, observacao, valor_reparo, "
                             "semelhanca) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id_vistoria, foto_entrada) DO UPDATE SET "
                             "foto_saida = excluded.foto_saida, resultado = excluded.resultado, observacao = excluded.observacao, "
                             "valor_reparo = excluded.valor_reparo, semelhanca = excluded.semelhanca"));
    q.addBindValue(idVistoria);
    q.addBindValue(par.fotoEntrada);
    // A null QString would be bound as SQL NULL, so it is swapped for a non-null string first.
    q.addBindValue(par.fotoSaida.isNull() ? QString(QLatin1String("")) : par.fotoSaida);
    q.addBindValue(par.resultado.isNull() ? QString(QLatin1String("")) : par.resultado);
    q.addBindValue(par.observacao.trimmed());
    q.addBindValue(VistoriasApoio::texto2(par.valorReparo));
    q.addBindValue(par.semelhanca);
    if (q.exec())
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// Writes the mark that the first pass of pares looks for; a choice saved through salvarPar still
// comes before it.
bool Vistorias::ligarFotoAoPonto(int idVistoria, const QString &idFoto, const QString &idFotoBase, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE vistoria_fotos SET id_foto_base = ? WHERE id_vistoria = ? AND id = ?"));
    q.addBindValue(idFotoBase.isNull() ? QString(QLatin1String("")) : idFotoBase);
    q.addBindValue(idVistoria);
    q.addBindValue(idFoto);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // A foto tirada (talvez em outro computador) depois de escolhida não tem ponto para marcar
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("A foto não está mais na vistoria.");
        return false;
    }
    return true;
}

// Returns 0 to 1, or -1 when either image cannot be sampled, in which case regiao is left
// untouched. The score is the best correlation over 63 small shifts, which tolerates a camera held
// slightly off the first position.
double Vistorias::semelhanca(const QString &arquivoA, const QString &arquivoB, QRectF *regiao)
{
    const std::vector<double> a = amostra(arquivoA);
    const std::vector<double> b = amostra(arquivoB);
    if (a.size() != size_t(kLargura * kAltura) || b.size() != size_t(kLargura * kAltura))
        return -1;
    // A janela central de 64 × 48 da primeira amostra, contra a segunda deslocada
    constexpr int x0 = 4, y0 = 3, larg = 64, alt = 48;
    constexpr double n = larg * alt;
    double melhor = -2;
    int melhorDx = 0, melhorDy = 0;
    double melhorSa = 0, melhorSb = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            for (int y = y0; y < y0 + alt; ++y) {
                const double *la = a.data() + y * kLargura;
                // With dx from -4 to 4 and dy from -3 to 3, columns run from 0 to 71 and rows from
                // 0 to 53, so the shifted window never leaves the sample.
                const double *lb = b.data() + (y + dy) * kLargura + dx;
                for (int x = x0; x < x0 + larg; ++x) {
                    const double va = la[x], vb = lb[x];
                    sa += va;
                    sb += vb;
                    saa += va * va;
                    sbb += vb * vb;
                    sab += va * vb;
                }
            }
            const double vara = saa - sa * sa / n;
            const double varb = sbb - sb * sb / n;
            const double d = std::sqrt(vara * varb);
            // Correlation ignores overall brightness and contrast: a photo equal to the other
            // times 1.2 plus 10 still gives 1. A flat image has no variance to divide by and gets
            // 0.
            const double r = d > 0.000001 ? (sab - sa * sb / n) / d : 0;
            // Starting at -2, below any correlation, the first shift is always accepted; on a tie
            // the earlier one stays.
            if (r > melhor) {
                melhor = r;
                melhorDx = dx;
                melhorDy = dy;
                melhorSa = sa;
                melhorSb = sb;
            }
        }
    }
    if (regiao) {
        const double ma = melhorSa / n, mb = melhorSb / n;
        double maior = -1;
        int bx = 0, by = 0;
        for (int linha = 0; linha < 6; ++linha) {
            for (int coluna = 0; coluna < 8; ++coluna) {
                double soma = 0;
                for (int y = 0; y < 8; ++y) {
                    const int ya = y0 + linha * 8 + y;
                    for (int x = 0; x < 8; ++x) {
                        const int xa = x0 + coluna * 8 + x;
                        const double va = a[size_t(ya * kLargura + xa)];
                        const double vb = b[size_t((ya + melhorDy) * kLargura + xa + melhorDx)];
                        // Each window's mean is removed first, so uniformly different light does
                        // not count: 120 against a mean of 100 and 150 against 130 differ by 0.
                        soma += std::fabs((va - ma) - (vb - mb));
                    }
                }
                // Starting at -1 lets a block with no difference win, so identical images give the
                // top left block.
                if (soma > maior) {
                    maior = soma;
                    bx = coluna;
                    by = linha;
                }
            }
        }
        *regiao = QRectF(8 * bx * 0.015625, 8 * by / 48.0, 0.125, 0.16666666666666666);
    }
    // A negative correlation becomes 0, which keeps -1 for images that could not be read.
    return std::clamp(melhor, 0.0, 1.0);
}

// Medição da coluna "Assinatura" da tela "Documentos": 20.000 documentos guardados e 5.000 pedidos
// de assinatura (300 aguardando), o estado de todos lido por uma consulta só, ao lado do piso (a
// mesma consulta lida até o fim pelo sqlite3 puro) e do que custaria perguntar documento a documento.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_assinatura [documentos] [pedidos]   (padrão 20000, 5000)
#include "apoio/Medida.h"
#include "assinatura/Assinatura.h"
#include "banco/DbLocal.h"
#include "documentos/DocumentosEmitidos.h"
#include "documentos/DocumentosView.h"
#include "janela/VizinhosDosDocumentos.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace {

// Both ends of a request count: the UNION ALL pairs each request id with the document sent and,
// when there is one, with its signed copy. MAX(id) then keeps the newest request per document, so
// a document sent twice yields one row, and the LEFT JOINs keep documents with no request, with
// null state columns.
const QString kLista = QStringLiteral(
    "SELECT d.id, d.criado_em, d.nome_arquivo, d.contexto, a.id, a.situacao, a.assinados, a.total, a.teste "
    "FROM documentos_emitidos d "
    "LEFT JOIN (SELECT doc, MAX(id) AS ultimo FROM ("
    "SELECT id_documento AS doc, id FROM assinaturas "
    "UNION ALL SELECT id_documento_assinado, id FROM assinaturas WHERE id_documento_assinado <> 0"
    ") GROUP BY doc) u ON u.doc = d.id "
    "LEFT JOIN assinaturas a ON a.id = u.ultimo "
    "WHERE '' = '' OR d.contexto = '' ORDER BY d.id DESC");

bool montar(int documentos, int pedidos)
{
    QSqlDatabase db = QSqlDatabase::database();
    // A single transaction covers both tables, so SQLite does not commit row by row and the other
    // connection sees nothing until the commit at the end.
    db.transaction();
    QSqlQuery d;
    d.prepare(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, conteudo, "
                             "criado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QByteArray pdf(4096, 'x');
    // Nine bytes replace nine, so the content keeps its 4096 bytes.
    pdf.replace(0, 9, "%PDF-1.4\n");
    for (int i = 1; i <= documentos; ++i) {
        // Values bind by position, so these calls must follow the column order of the INSERT;
        // after each exec the binding starts again at the first placeholder.
        d.addBindValue(i);
        d.addBindValue(i % 3 ? QStringLiteral("contrato") : QStringLiteral("pessoa"));
        d.addBindValue(1 + i % 2000);
        d.addBindValue(QStringLiteral("Contrato de locação - Apto %1.pdf").arg(i));
        d.addBindValue(pdf.size());
        d.addBindValue(pdf);
        d.addBindValue(QStringLiteral("2026-01-01 10:00:00"));
        if (!d.exec())
            return false;
    }
    // Os pedidos: 300 aguardando, os outros assinados (a cópia é um dos documentos) ou recusados; alguns
    // documentos foram mandados duas vezes
    QSqlQuery a;
    a.prepare(QStringLiteral("INSERT INTO assinaturas (id, id_documento, autentique_id, nome, total, assinados, situacao, teste, "
                             "id_documento_assinado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The fixed seed gives the same documents on each run, which keeps the timings comparable.
    QRandomGenerator g(7);
    for (int i = 1; i <= pedidos; ++i) {
        // Originals get odd ids and their signed copies the even id just above: with 20000
        // documents, bounded gives 0 to 9999, so doc runs from 1 to 19999 and doc + 1 reaches at
        // most 20000. No document is both an original and a copy. Draws can repeat, which is how a
        // document ends up with two requests.
        const int doc = 1 + int(g.bounded(documentos / 2)) * 2;
        // With 5000 requests this gives 300 waiting, 940 refused (the multiples of 5 above 300)
        // and 3760 signed.
        const QString situacao = i <= 300 ? QStringLiteral("aguardando")
                                 : i % 5 == 0 ? QStringLiteral("recusado")
                                              : QStringLiteral("assinado");
        a.addBindValue(i);
        a.addBindValue(doc);
        a.addBindValue(QStringLiteral("doc-%1").arg(i));
        a.addBindValue(QStringLiteral("Contrato %1").arg(doc));
        a.addBindValue(3);
        // Signed requests have 3 of 3; the others get 0 to 2, so they stay below the total.
        a.addBindValue(situacao == QLatin1String("assinado") ? 3 : i % 3);
        a.addBindValue(situacao);
        a.addBindValue(i % 4 == 0 ? 1 : 0);
        // Zero marks a request without a signed copy, the value kLista filters out of its second
        // branch.
        a.addBindValue(situacao == QLatin1String("assinado") ? doc + 1 : 0);
        if (!a.exec())
            return false;
    }
    return db.commit();
}

qint64 abrirTela(int *linhas)
{
    // Melhor de 15: a diferença entre duas aberturas é pequena perto do ruído de uma máquina ocupada
    return Medida::melhorUs(
        [&] {
            // The window dies at the end of the lambda, so building it, counting its rows and
            // destroying it all happen inside the measured call.
            auto tela = std::make_unique<DocumentosView>();
            *linhas = tela->findChild<QTableView *>()->model()->rowCount();
        },
        15);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which picks the platform plugin in its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int documentos = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 20000;
    const int pedidos = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 5000;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    // QSettings applies a new path only to objects created afterwards, so this comes before the
    // database and the screen are touched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    DocumentosView::definirVizinhos(VizinhosDosDocumentos::daTela());
    if (!montar(documentos, pedidos)) {
        Medida::saida() << "não montou o banco" << Qt::endl;
        return 1;
    }
    const Medida::Sqlite sqlite(DbLocal::caminhoDb());

    // A consulta da lista com o estado de cada documento, contra o sqlite3 puro
    int linhas = 0;
    const qint64 consulta = Medida::melhorUs([&] { linhas = int(DocumentosEmitidos::listarParaATela(QString()).size()); });
    Medida::comparar(QStringLiteral("lista com o estado (%1 docs, %2 pedidos)").arg(linhas).arg(pedidos), consulta,
                     Medida::melhorUs([&] { sqlite.ler(kLista); }), 3);

    // Os mesmos textos que situacaoDoDocumento daria, documento a documento (que é o jeito lento)
    int diferentes = 0;
    QList<QString> textos;
    // A single repetition, since this pass makes one state lookup per document on top of reading
    // the list.
    const qint64 umAUm = Medida::melhorUs(
        [&] {
            textos.clear();
            for (const DocumentosEmitidos::LinhaDaTela &l : DocumentosEmitidos::listarParaATela(QString()))
                textos.append(Assinatura::situacaoDoDocumento(l.id).texto());
        },
        1);
    const QList<DocumentosEmitidos::LinhaDaTela> lista = DocumentosEmitidos::listarParaATela(QString());
    // Compares by position, so both readings of the list must come in the same order. Each row's
    // four fields are rebuilt into a Situacao, so both sides go through the same texto().
    for (qsizetype i = 0; i < lista.size(); ++i) {
        Assinatura::Situacao s;
        s.situacao = lista.at(i).situacao;
        s.assinados = lista.at(i).assinados;
        s.total = lista.at(i).total;
        s.teste = lista.at(i).teste;
        if (s.texto() != textos.value(i))
            ++diferentes;
    }
    Medida::figura(QStringLiteral("situacaoDoDocumento um a um (%1)").arg(lista.size()), umAUm,
                   QStringLiteral("textos diferentes da consulta única: %1").arg(diferentes));

    // A tela aberta com e sem os pedidos: a diferença é o que a coluna custa
    const qint64 comPedidos = abrirTela(&linhas);
    {
        DocumentosView tela;
        auto *t = tela.findChild<QTableView *>();
        Medida::figura(QStringLiteral("  (resizeColumnToContents da coluna, que a tela não usa)"), Medida::melhorUs([&] { t->resizeColumnToContents(3); }));
    }
    QSqlQuery limpar;
    // The copy is a TEMP table, visible only to this connection. It keeps the column order, which
    // the SELECT * that puts the rows back depends on.
    limpar.exec(QStringLiteral("CREATE TEMP TABLE guardadas AS SELECT * FROM assinaturas"));
    limpar.exec(QStringLiteral("DELETE FROM assinaturas"));
    // The three measurements without requests must stay between the DELETE and the INSERT that
    // restores the rows.
    const qint64 semPedidos = abrirTela(&linhas);
    const qint64 consultaSem = Medida::melhorUs([&] { DocumentosEmitidos::listarParaATela(QString()); });
    const qint64 pisoSem = Medida::melhorUs([&] { sqlite.ler(kLista); });
    limpar.exec(QStringLiteral("INSERT INTO assinaturas SELECT * FROM guardadas"));
    Medida::figura(QStringLiteral("DocumentosView: abrir com os pedidos (%1)").arg(linhas), comPedidos);
    Medida::figura(QStringLiteral("DocumentosView: abrir sem nenhum pedido"), semPedidos);
    Medida::comparar(QStringLiteral("lista sem nenhum pedido"), consultaSem, pisoSem, 3);
    // Times are in microseconds, so 30000 is the 30 ms target. As the difference of two separate
    // measurements, it can come out negative through noise.
    const qint64 coluna = comPedidos - semPedidos;
    Medida::figura(QStringLiteral("a coluna Assinatura acrescenta"), coluna,
                   QStringLiteral("(alvo < 30 ms: %1)").arg(coluna < 30000 ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
    // Only a text mismatch fails the run; a time over the target is just printed.
    return diferentes == 0 ? 0 : 1;
}

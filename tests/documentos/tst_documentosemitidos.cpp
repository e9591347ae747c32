/*
 * Checks how emitted documents are kept in the documentos_emitidos table, first by calling
 * DocumentosEmitidos::gravar directly and then by going through the emission dialog. Each test
 * opens its own BancoTeste and reads the columns with plain SQL, so what was stored is compared
 * without relying on the code that stored it. Failures are provoked by SQLite triggers created
 * inside the test. The product configuration is global: init() installs a small one before each
 * test and cleanup() empties it.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "comum/documentos/ModelosDocumento.h"
#include "documentos/DocumentosEmitidos.h"
#include "documentos/DocumentosTarvelo.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace Interacao;

namespace {

const QByteArray kPdf("%PDF-1.4\n% um documento qualquer\n%%EOF\n");

ModelosDocumento::Produto produtoDeTeste()
{
    ModelosDocumento::Produto p;
    p.nome = QStringLiteral("Teste");
    p.contextos = {QStringLiteral("contrato")};
    // The context is ignored and the record id is echoed as contrato_numero, so emitting for
    // record 7 fills that field with 7.
    p.valores = [](const QString &, int id) {
        return QMap<QString, QString>{{QStringLiteral("locatario_nome"), QStringLiteral("Ana Souza")},
                                      {QStringLiteral("contrato_numero"), QString::number(id)}};
    };
    p.novoId = [](const QString &tabela) { return DbLocal::novoId(tabela); };
    return p;
}

int linhas() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")); }

} // namespace

// A macro and not a function, because QFAIL returns from the function it is written in: inside a
// helper it would leave the helper and let the test go on. An environment without a working engine
// fails the test; it is not skipped.
#define EXIGIR_PDF()                                                                                                   \
    do {                                                                                                               \
        if (ModelosDocumento::gerarPdf(QStringLiteral("<p>x</p>")).isEmpty())                                          \
            QFAIL("o motor não fez PDF neste ambiente");                                                               \
    } while (false)

class TstDocumentosEmitidos : public QObject
{
    Q_OBJECT

    // Emite pelo diálogo de verdade: Gerar PDF, lê a caixa que vier (se pedida) e Fechar
    static void emitirEGerar(const QString &titulo, CaixaLida *lida)
    {
        // Registered before emitir(), which shows the modal dialog. The answer to the message box
        // is armed before the click that may open it; a null lida means that no box is expected.
        // The pointer has to stay valid until emitir() returns.
        quandoModal(QStringLiteral("Emitir documento — ") + titulo, [lida](QWidget *w) {
            if (lida)
                responderCaixa(QStringLiteral("OK"), lida);
            clicar(botao(w, QStringLiteral("Gerar PDF")));
            clicar(botao(w, QStringLiteral("Fechar")));
        });
        DocumentosTarvelo::emitir(nullptr, QStringLiteral("contrato"), 7, titulo);
    }

private slots:
    void init() { ModelosDocumento::configurar(produtoDeTeste()); }
    void cleanup() { ModelosDocumento::configurar(ModelosDocumento::Produto{}); }

    // Uma linha com as sete colunas: id da faixa deste computador, nome seguro, tamanho e hora local
    void gravarGuardaTodasAsColunas()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        // The one-second margins are there because criado_em has no fractions: a row written at
        // 10:00:00.900 reads back as 10:00:00, which is earlier than the moment the test began.
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        QString erro;
        // The name carries characters that are not kept in a file name. Slash, colon and asterisk
        // are dropped and the double space becomes one, so "Apto 1/2:  Ana*" is stored as "Apto 12
        // Ana".
        const qint64 id = DocumentosEmitidos::gravar(QStringLiteral("contrato"), 15,
                                                     QStringLiteral("Contrato - Apto 1/2:  Ana* - 05-03-2026.pdf"), kPdf, &erro);
        const QDateTime depois = QDateTime::currentDateTime().addSecs(1);
        QVERIFY2(id > 0, qPrintable(erro));
        const qint64 n = SyncLocal::computador();
        // Ids are split into blocks of ten million per computer. With computer 3 the id must lie
        // from 30000000 to 39999999; with no number yet, from 1 to 9999999.
        QVERIFY(id >= (n > 0 ? n * 10000000LL : 1));
        QVERIFY(id < (n > 0 ? n * 10000000LL : 0) + 10000000LL);
        QCOMPARE(linhas(), 1);

        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id FROM documentos_emitidos")).toLongLong(), id);
        const QVariantList p{id};
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT contexto FROM documentos_emitidos WHERE id = ?"), p).toString(),
                 QStringLiteral("contrato"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_registro FROM documentos_emitidos WHERE id = ?"), p).toLongLong(),
                 15);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome_arquivo FROM documentos_emitidos WHERE id = ?"), p).toString(),
                 QStringLiteral("Contrato - Apto 12 Ana - 05-03-2026.pdf"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT tamanho FROM documentos_emitidos WHERE id = ?"), p).toLongLong(),
                 qint64(kPdf.size()));
        // typeof gives the storage class of the value itself, which shows that the bytes were
        // bound as binary and not as text.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT typeof(conteudo) FROM documentos_emitidos WHERE id = ?"), p).toString(),
                 QStringLiteral("blob"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos WHERE id = ?"), p).toByteArray(), kPdf);
        const QString criado =
            BancoTeste::valor(QStringLiteral("SELECT criado_em FROM documentos_emitidos WHERE id = ?"), p).toString();
        // The shape is checked before parsing, so a wrong format is reported as such and not as a
        // time outside the window.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")).match(criado).hasMatch(),
                 qPrintable(criado));
        const QDateTime quando = QDateTime::fromString(criado, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(quando >= antes && quando <= depois, qPrintable(criado));

        // E se lê de volta como foi gravado
        QString nome;
        QByteArray bytes;
        QVERIFY(DocumentosEmitidos::ler(id, &nome, &bytes));
        QCOMPARE(nome, QStringLiteral("Contrato - Apto 12 Ana - 05-03-2026.pdf"));
        QCOMPARE(bytes, kPdf);
    }

    // O mesmo nome duas vezes são duas linhas
    void mesmoNomeDuasLinhas()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        const qint64 a = DocumentosEmitidos::gravar(QStringLiteral("pessoa"), 3, QStringLiteral("Recibo.pdf"), kPdf);
        const qint64 b = DocumentosEmitidos::gravar(QStringLiteral("pessoa"), 3, QStringLiteral("Recibo.pdf"), kPdf);
        QVERIFY(a > 0 && b > 0 && a != b);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'pessoa' "
                                                   "AND id_registro = 3 AND nome_arquivo = 'Recibo.pdf'")),
                 2);
    }

    // Um insert que falha devolve 0 com a razão e não deixa linha
    void gravacaoQueFalha_data()
    {
        QTest::addColumn<QStringList>("gatilhos");
        QTest::addColumn<QString>("razao");
        QTest::newRow("o banco recusa") << QStringList{QStringLiteral(
            "CREATE TRIGGER falha BEFORE INSERT ON documentos_emitidos BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")}
                                        << QStringLiteral("disco cheio");
        // RAISE(IGNORE) drops the row without an error, so the INSERT looks successful to the
        // caller. gravar still has to notice that nothing was written and return 0 with its own
        // message.
        QTest::newRow("a linha some calada") << QStringList{QStringLiteral(
            "CREATE TRIGGER falha BEFORE INSERT ON documentos_emitidos BEGIN SELECT RAISE(IGNORE); END")}
                                             << QStringLiteral("O banco não gravou o documento.");
        // Both INSERT and UPDATE on sync_ids are refused, so no number can be recorded whether or
        // not the counter row exists, and gravar has to stop before storing the document.
        QTest::newRow("sem número") << QStringList{
            QStringLiteral("CREATE TRIGGER falha_i BEFORE INSERT ON sync_ids BEGIN SELECT RAISE(ABORT, 'sem id'); END"),
            QStringLiteral("CREATE TRIGGER falha_u BEFORE UPDATE ON sync_ids BEGIN SELECT RAISE(ABORT, 'sem id'); END")}
                                    << QStringLiteral("sem id");
    }
    void gravacaoQueFalha()
    {
        QFETCH(QStringList, gatilhos);
        QFETCH(QString, razao);
        BancoTeste banco;
        QVERIFY(banco.ok());
        for (const QString &g : gatilhos)
            BancoTeste::exec(g);
        QString erro;
        QCOMPARE(DocumentosEmitidos::gravar(QStringLiteral("contrato"), 1, QStringLiteral("a.pdf"), kPdf, &erro), qint64(0));
        // Compared with contains() because the driver may wrap the trigger's message in text of
        // its own.
        QVERIFY2(erro.contains(razao), qPrintable(erro));
        QCOMPARE(linhas(), 0);
    }

    // Sem bytes ou sem nome não há o que guardar
    void semBytesOuSemNome()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        QString erro;
        QCOMPARE(DocumentosEmitidos::gravar(QStringLiteral("contrato"), 1, QStringLiteral("a.pdf"), QByteArray(), &erro),
                 qint64(0));
        QCOMPARE(erro, QStringLiteral("O documento está vazio."));
        // Every character of this name is removed by the cleaning, which leaves nothing. The bytes
        // are valid here, so the refusal can come from the name alone, and the new message
        // replaces the earlier one in erro.
        QCOMPARE(DocumentosEmitidos::gravar(QStringLiteral("contrato"), 1, QStringLiteral(" /:*? "), kPdf, &erro), qint64(0));
        QCOMPARE(erro, QStringLiteral("O documento não tem nome de arquivo."));
        QCOMPARE(linhas(), 0);
    }

    // Emitir de ponta a ponta: o PDF do modelo fica em documentos_emitidos sob o contexto e o registro
    void emitirGuardaSobORegistro()
    {
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        // The fields in braces match the keys given by produtoDeTeste(). emitirEGerar() chooses no
        // model in the dialog, so the test counts on this one being used, as the file name below
        // confirms.
        BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (id, nome, contexto, html) VALUES "
                                        "(1, 'Contrato de locação', 'contrato', '<p>Locatária: {locatario_nome}, "
                                        "contrato {contrato_numero}.</p>')"));
        emitirEGerar(QStringLiteral("Apto 101 - Ana"), nullptr);
        QCOMPARE(linhas(), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato' "
                                                   "AND id_registro = 7")),
                 1);
        const QString nome = BancoTeste::valor(QStringLiteral("SELECT nome_arquivo FROM documentos_emitidos")).toString();
        QCOMPARE(nome, QStringLiteral("Contrato de locação - Apto 101 - Ana - %1.pdf")
                           .arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
        const QByteArray pdf = BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos")).toByteArray();
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT tamanho FROM documentos_emitidos")).toLongLong(), qint64(pdf.size()));
    }

    // Quando o banco recusa, o diálogo diz que não guardou, com a razão do banco, e nenhuma linha fica
    void emitirComOBancoRecusando()
    {
        EXIGIR_PDF();
        BancoTeste banco;
        QVERIFY(banco.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (id, nome, contexto, html) VALUES "
                                        "(1, 'Contrato de locação', 'contrato', '<p>{locatario_nome}</p>')"));
        BancoTeste::exec(QStringLiteral(
            "CREATE TRIGGER falha BEFORE INSERT ON documentos_emitidos BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        CaixaLida lida;
        // Unlike the successful case, a box is expected here, so lida is passed for it to be
        // answered and read.
        emitirEGerar(QStringLiteral("Apto 101 - Ana"), &lida);
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Documento"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("O PDF foi gerado, mas não foi possível guardar:\n")), qPrintable(lida.texto));
        QVERIFY2(lida.texto.contains(QLatin1String("disco cheio")), qPrintable(lida.texto));
        QCOMPARE(linhas(), 0);
    }
};

QTEST_MAIN(TstDocumentosEmitidos)
#include "tst_documentosemitidos.moc"

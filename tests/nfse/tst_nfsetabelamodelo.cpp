// A tabela das linhas do mês da tela "Nota fiscal": os textos e os papéis de cada coluna, a situação pintada
// (e a que falta dado), as marcas que só as linhas que se emitem aceitam e a carga num reset só.
#include "janela/VizinhosDaNota.h"
#include "nfse/Nfse.h"
#include "nfse/NfseTabelaModelo.h"

#include <QBrush>
#include <QColor>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Digits only, as the rows carry them: the model is expected to add the punctuation, so this
// 11-digit number reads 529.982.247-25 on screen and the 14-digit one below reads
// 11.222.333/0001-81.
const QString kCpf = QStringLiteral("52998224725");
const QString kCnpj = QStringLiteral("11222333000181");

// Uma linha da taxa de administração que se emite (o CNPJ certo e valor), da pessoa dada
Nfse::Linha taxa(int pessoa, double total = 50)
{
    Nfse::Linha l;
    // No id_cota is set here, so the row's key falls to the person: taxa(8) answers 8 for
    // Qt::UserRole and is found by linhaDaChave(8). The unit and the name also come from this
    // number, which is why the messages for taxa(5) speak of Dono 5.
    l.id_pessoa = pessoa;
    l.unidade = QStringLiteral("Casa %1").arg(pessoa);
    l.nome = QStringLiteral("Dono %1").arg(pessoa);
    l.documento = kCnpj;
    l.tipo_documento = QStringLiteral("CNPJ");
    l.total = total;
    return l;
}

QVariant papel(const NfseTabelaModelo &m, int linha, int coluna, int p) { return m.index(linha, coluna).data(p); }

QColor cor(const NfseTabelaModelo &m, int linha, int coluna, int p)
{
    // A role the model leaves empty becomes an invalid QColor. Casting the empty QVariant would
    // give the colour of a default brush, and a cell without paint could not be told from one
    // painted black.
    const QVariant v = papel(m, linha, coluna, p);
    return v.isValid() ? qvariant_cast<QBrush>(v).color() : QColor();
}

QColor fundoDe(const QString &cor)
{
    // An empty name gives the same invalid colour that cor() returns for a cell without a brush,
    // so both sides of the comparison agree when no background is expected.
    if (cor.isEmpty())
        return {};
    QColor c(cor);
    // The background is the situation's colour at alpha 40 out of 255, while the text uses it
    // opaque. QColor equality includes alpha, so comparing with the plain colour would fail.
    c.setAlpha(40);
    return c;
}

// Six captions for seven columns: they belong to columns 1 to 6, and column 0, the checkbox, keeps
// an empty header.
const QStringList kLegendas{QStringLiteral("Imóveis"), QStringLiteral("Proprietário"), QStringLiteral("CPF/CNPJ"),
                            QStringLiteral("Taxa por imóvel"), QStringLiteral("Valor"), QStringLiteral("Situação")};

} // namespace

// Drives the model without a view. Each test builds its own model, loads rows through carregar()
// and reads it back through indexes, roles, flags and signals, so no marks pass from one test to
// the next. The locale and the neighbours set in initTestCase() are shared.
class TstNfseTabelaModelo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts are Brazilian, such as R$ 1.234,50, so the default locale is fixed
        // instead of being taken from the machine.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
    }
    void cleanupTestCase() { Nfse::definirVizinhos({}); }

    // A situação da última nota na coluna 6 (texto, frente, fundo e dica) e a marca da coluna 0 (dica e se marca)
    void situacao_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("semDocumento");
        QTest::addColumn<QString>("mensagens");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("frente");
        QTest::addColumn<QString>("fundo");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<QString>("dicaDaMarca");
        QTest::addColumn<bool>("marcavel");
        const QString problema = QStringLiteral("O CPF/CNPJ de Dono 5 está vazio ou inválido (cadastro de Pessoas).");
        // In these rows an empty frente or fundo means that the role holds no brush, and an empty
        // dica that the cell has no tooltip text.
        QTest::newRow("sem nota") << "" << false << "" << "A emitir" << "" << "" << "" << "Marque para emitir" << true;
        QTest::newRow("emitida") << "emitida" << false << "ok" << "✅ Emitida" << "#2f9e44" << "#2f9e44" << "ok" << "Já emitida" << false;
        QTest::newRow("enviando") << "enviando" << false << "" << "⏳ Enviando" << "#b08900" << "#b08900" << "" << "Marque para emitir" << true;
        QTest::newRow("pendente") << "pendente" << false << "503" << "⏳ Sem resposta" << "#b08900" << "#b08900" << "503"
                                  << "Marque para emitir" << true;
        QTest::newRow("aguardando") << "aguardando" << false << "" << "⏳ Sem resposta" << "#b08900" << "#b08900" << ""
                                    << "Marque para emitir" << true;
        QTest::newRow("recusada sem problema") << "rejeitada" << false << "E0014" << "❌ Recusada" << "#d64545" << "#d64545"
                                               << "E0014" << "Marque para emitir" << true;
        QTest::newRow("cancelada") << "cancelada" << false << "" << "Cancelada" << "#888888" << "#888888" << "" << "Marque para emitir" << true;
        QTest::newRow("outra situação") << "xyz" << false << "" << "A emitir" << "" << "" << "" << "Marque para emitir" << true;
        // Falta dado: o texto e a frente amarela, o fundo da situação fica, e a dica explica com a última tentativa
        QTest::newRow("recusada com problema") << "rejeitada" << true << "E0014 recusada" << "⚠ Falta dado" << "#b08900" << "#d64545"
                                               << problema + "\n\nÚltima tentativa:\n" + "E0014 recusada" << problema << false;
        // With no situation there is no background to keep, so just the yellow text is expected,
        // and the tip holds the problem alone because there are no messages of an earlier attempt.
        QTest::newRow("sem nota com problema") << "" << true << "" << "⚠ Falta dado" << "#b08900" << "" << problema << problema << false;
        // An issued note wins over the missing document: the cell stays green and the mark says it
        // was already issued, not that data is lacking.
        QTest::newRow("emitida com problema") << "emitida" << true << "" << "✅ Emitida" << "#2f9e44" << "#2f9e44" << "" << "Já emitida" << false;
    }
    void situacao()
    {
        QFETCH(QString, situacao);
        QFETCH(bool, semDocumento);
        QFETCH(QString, mensagens);
        QFETCH(QString, texto);
        QFETCH(QString, frente);
        QFETCH(QString, fundo);
        QFETCH(QString, dica);
        QFETCH(QString, dicaDaMarca);
        QFETCH(bool, marcavel);
        Nfse::Linha l = taxa(5);
        l.situacao = situacao;
        l.mensagens = mensagens;
        if (semDocumento)
            l.documento.clear();
        NfseTabelaModelo m;
        m.carregar(kLegendas, {l});
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(papel(m, 0, 6, Qt::DisplayRole).toString(), texto);
        QCOMPARE(cor(m, 0, 6, Qt::ForegroundRole), frente.isEmpty() ? QColor() : QColor(frente));
        QCOMPARE(cor(m, 0, 6, Qt::BackgroundRole), fundoDe(fundo));
        QCOMPARE(papel(m, 0, 6, Qt::ToolTipRole).toString(), dica);
        QCOMPARE(papel(m, 0, 0, Qt::ToolTipRole).toString(), dicaDaMarca);
        QCOMPARE(m.marcavel(0), marcavel);
        const Qt::ItemFlags marca = m.flags(m.index(0, 0));
        // The flags separate two things: the box stays checkable in every row tested, and what
        // follows marcavel() is ItemIsEnabled. A view ignores clicks on a disabled item, so this
        // flag is what stops the user.
        QVERIFY(marca & Qt::ItemIsUserCheckable);
        QVERIFY(marca & Qt::ItemIsSelectable);
        QCOMPARE(bool(marca & Qt::ItemIsEnabled), marcavel);
        // A caixa aparece em toda linha, desmarcada; só a que se marca aceita a marca
        QCOMPARE(papel(m, 0, 0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // setData() must return false for a refused mark and leave the state as it was; the two
        // checks after it confirm that the box and chavesMarcadas() agree.
        QCOMPARE(m.setData(m.index(0, 0), Qt::Checked, Qt::CheckStateRole), marcavel);
        QCOMPARE(papel(m, 0, 0, Qt::CheckStateRole).toInt(), int(marcavel ? Qt::Checked : Qt::Unchecked));
        QCOMPARE(m.chavesMarcadas(), marcavel ? QList<int>{5} : QList<int>{});
    }

    // Os textos das colunas, o valor à direita, as legendas e os papéis da coluna da unidade
    void colunasEPapeis()
    {
        Nfse::Linha cota;
        // Both ids are set so that the key shows its preference: 31, the quota, and not 4, the
        // person. The total 1284.5 is the sum of the two charges, 50 and 1234.5.
        cota.id_cota = 31;
        cota.id_pessoa = 4;
        cota.unidade = QStringLiteral("Apto 101");
        cota.nome = QStringLiteral("Maria");
        cota.documento = kCpf;
        cota.cobrancas = {{QStringLiteral("99"), QStringLiteral("Água"), 50}, {QStringLiteral("01"), QStringLiteral("Cota"), 1234.5}};
        cota.total = 1284.5;
        cota.id_nota = 9;
        cota.situacao = QStringLiteral("emitida");
        cota.chave_acesso = QStringLiteral("4205407");
        Nfse::Linha semCota = taxa(8, 0.5);
        Nfse::Linha treze = taxa(12);
        // Thirteen digits fit neither a CPF (11) nor a CNPJ (14), so column 3 must show the text
        // without punctuation.
        treze.documento = QStringLiteral("1234567890123");

        NfseTabelaModelo m;
        m.carregar(kLegendas, {cota, semCota, treze});
        QCOMPARE(m.columnCount(), 7);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString());
        QStringList legendas;
        for (int c = 1; c < m.columnCount(); ++c)
            legendas << m.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(legendas, kLegendas);

        QVERIFY(!papel(m, 0, 0, Qt::DisplayRole).isValid());
        QCOMPARE(papel(m, 0, 1, Qt::DisplayRole).toString(), QStringLiteral("Apto 101"));
        QCOMPARE(papel(m, 0, 2, Qt::DisplayRole).toString(), QStringLiteral("Maria"));
        QCOMPARE(papel(m, 0, 3, Qt::DisplayRole).toString(), QStringLiteral("529.982.247-25"));
        // Column 4 joins the charges with a semicolon in the order given. The one of type 99 shows
        // its own description, while the one of type 01 takes the name from nomeDoTipoCobranca().
        QCOMPARE(papel(m, 0, 4, Qt::DisplayRole).toString(),
                 QStringLiteral("Água R$ 50,00; ") + Nfse::nomeDoTipoCobranca(QStringLiteral("01")) + QStringLiteral(" R$ 1.234,50"));
        QCOMPARE(papel(m, 0, 5, Qt::DisplayRole).toString(), QStringLiteral("R$ 1.284,50"));
        // The raw number travels beside the formatted text, so code that needs 1284.5 does not
        // have to parse R$ 1.284,50 back.
        QCOMPARE(papel(m, 0, 5, NfseTabelaModelo::PapelValor).toDouble(), 1284.5);
        QCOMPARE(papel(m, 0, 5, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!papel(m, 0, 1, Qt::TextAlignmentRole).isValid());
        QCOMPARE(papel(m, 1, 3, Qt::DisplayRole).toString(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(papel(m, 1, 5, Qt::DisplayRole).toString(), QStringLiteral("R$ 0,50"));
        QCOMPARE(papel(m, 2, 3, Qt::DisplayRole).toString(), QStringLiteral("1234567890123"));

        // A chave: a cota, ou a pessoa quando não há cota; a nota, a situação e a chave de acesso
        QCOMPARE(papel(m, 0, 1, Qt::UserRole).toInt(), 31);
        QCOMPARE(papel(m, 1, 1, Qt::UserRole).toInt(), 8);
        QCOMPARE(papel(m, 0, 1, NfseTabelaModelo::PapelNota).toInt(), 9);
        QCOMPARE(papel(m, 0, 1, NfseTabelaModelo::PapelSituacao).toString(), QStringLiteral("emitida"));
        QCOMPARE(papel(m, 0, 1, NfseTabelaModelo::PapelChave).toString(), QStringLiteral("4205407"));
        QCOMPARE(papel(m, 1, 1, NfseTabelaModelo::PapelNota).toInt(), 0);
        QCOMPARE(m.linhaDaChave(8), 1);
        QCOMPARE(m.linhaDaChave(31), 0);
        // A key found in no row gives -1, which callers must tell apart from row 0, the valid
        // answer for key 31.
        QCOMPARE(m.linhaDaChave(77), -1);
        // Só a marca tem caixa; as outras células se escolhem e não se editam
        for (int c = 1; c < m.columnCount(); ++c) {
            QCOMPARE(m.flags(m.index(0, c)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            QVERIFY(!papel(m, 0, c, Qt::CheckStateRole).isValid());
            QVERIFY(!m.setData(m.index(1, c), QStringLiteral("x"), Qt::EditRole));
        }
    }

    // Marcar, desmarcar e marcar todas (um aviso só, e só as que se emitem); a carga seguinte esquece as marcas
    void marcas()
    {
        Nfse::Linha emitida = taxa(2);
        emitida.situacao = QStringLiteral("emitida");
        Nfse::Linha semDocumento = taxa(3);
        semDocumento.documento.clear();
        NfseTabelaModelo m;
        m.carregar(kLegendas, {taxa(1), emitida, semDocumento, taxa(4)});
        QSignalSpy mudou(&m, &QAbstractItemModel::dataChanged);
        QVERIFY(m.setData(m.index(3, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(mudou.size(), 1);
        QCOMPARE(m.chavesMarcadas(), QList<int>{4});
        QVERIFY(m.setData(m.index(3, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(m.chavesMarcadas(), QList<int>{});
        QVERIFY(!m.setData(m.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(!m.setData(m.index(2, 0), Qt::Checked, Qt::CheckStateRole));

        mudou.clear();
        m.marcarTodas();
        QCOMPARE(mudou.size(), 1);
        // One signal spans rows 0 to 3 of column 0, even though rows 1 and 2 within it stay
        // unmarked; a listener cannot take the range as a list of marked rows.
        QCOMPARE(mudou.at(0).at(0).toModelIndex(), m.index(0, 0));
        QCOMPARE(mudou.at(0).at(1).toModelIndex(), m.index(3, 0));
        QCOMPARE(m.chavesMarcadas(), (QList<int>{1, 4}));
        QVERIFY(!m.marcada(1));
        QVERIFY(!m.marcada(2));
        mudou.clear();
        m.marcarTodas(); // nada muda: nenhum aviso
        QCOMPARE(mudou.size(), 0);

        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        QSignalSpy inseridas(&m, &QAbstractItemModel::rowsInserted);
        m.carregar(kLegendas, {taxa(1), taxa(4)});
        // Reloading is one reset with no row insertions. A reset invalidates the indexes taken
        // before it, so they have to be fetched again.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(inseridas.size(), 0);
        QVERIFY(m.chavesMarcadas().isEmpty());
        m.carregar(kLegendas, {});
        QCOMPARE(m.rowCount(), 0);
        // With zero rows there is no last row to reach, so marking all must do nothing.
        m.marcarTodas();
        QVERIFY(m.chavesMarcadas().isEmpty());
    }

    // O andamento da emissão troca só a situação da linha (texto, cores e dica)
    void andamento()
    {
        Nfse::Linha a = taxa(1);
        a.situacao = QStringLiteral("rejeitada");
        NfseTabelaModelo m;
        m.carregar(kLegendas, {a, taxa(2)});
        // Marked before the change of situation, so the test can show further down that
        // marcarSituacao() leaves the mark alone.
        QVERIFY(m.setData(m.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QSignalSpy mudou(&m, &QAbstractItemModel::dataChanged);
        m.marcarSituacao(0, QStringLiteral("enviando"), QStringLiteral("enviando a DPS"));
        QCOMPARE(mudou.size(), 1);
        QCOMPARE(mudou.at(0).at(0).toModelIndex(), m.index(0, 6));
        QCOMPARE(mudou.at(0).at(1).toModelIndex(), m.index(0, 6));
        QCOMPARE(papel(m, 0, 6, Qt::DisplayRole).toString(), QStringLiteral("⏳ Enviando"));
        QCOMPARE(cor(m, 0, 6, Qt::ForegroundRole), QColor(QStringLiteral("#b08900")));
        QCOMPARE(cor(m, 0, 6, Qt::BackgroundRole), fundoDe(QStringLiteral("#b08900")));
        QCOMPARE(papel(m, 0, 6, Qt::ToolTipRole).toString(), QStringLiteral("enviando a DPS"));
        // An empty situation puts the cell back to A emitir and the brushes disappear altogether,
        // even though the stored note is still rejeitada.
        m.marcarSituacao(0, QString(), QStringLiteral("voltou"));
        QCOMPARE(papel(m, 0, 6, Qt::DisplayRole).toString(), QStringLiteral("A emitir"));
        QVERIFY(!papel(m, 0, 6, Qt::ForegroundRole).isValid());
        QVERIFY(!papel(m, 0, 6, Qt::BackgroundRole).isValid());
        // A marca e a nota guardada ficam até a próxima carga; a outra linha não muda
        QVERIFY(m.marcada(0));
        QCOMPARE(papel(m, 0, 1, NfseTabelaModelo::PapelSituacao).toString(), QStringLiteral("rejeitada"));
        QCOMPARE(papel(m, 1, 6, Qt::DisplayRole).toString(), QStringLiteral("A emitir"));
        mudou.clear();
        m.marcarSituacao(5, QStringLiteral("emitida"), QString()); // fora da tabela: nada
        QCOMPARE(mudou.size(), 0);
    }
};

QTEST_MAIN(TstNfseTabelaModelo)
#include "tst_nfsetabelamodelo.moc"

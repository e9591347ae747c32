#include "BancoTeste.h"

#include "comuns/MemoriaColunas.h"

#include <QDynamicPropertyChangeEvent>
#include <QHeaderView>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

const QStringList kLegendas = {QStringLiteral("Unidade"), QStringLiteral("Nome"), QStringLiteral("Valor")};

void acrescentar(QStandardItemModel &m, int linhas, const QString &texto)
{
    for (int l = 0; l < linhas; ++l) {
        QList<QStandardItem *> itens;
        for (int c = 0; c < m.columnCount(); ++c)
            itens << new QStandardItem(texto);
        m.appendRow(itens);
    }
}

// O modelo com o reset à mão (o sinal de um modelo que se recarrega inteiro)
struct Modelo : QStandardItemModel
{
    using QStandardItemModel::QStandardItemModel;
    void reiniciar()
    {
        beginResetModel();
        endResetModel();
    }
};

// A largura que o ajuste ao conteúdo dá à coluna
int larguraDoConteudo(QTableView &t, int coluna)
{
    return qMax(static_cast<QAbstractItemView &>(t).sizeHintForColumn(coluna), t.horizontalHeader()->sectionSizeHint(coluna));
}

// Conta os ajustes: cada um põe "colunasAgendadas" e a tira quando roda
class Contador : public QObject
{
public:
    int agendados = 0;
    int rodados = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName() == "colunasAgendadas")
            ++(o->property("colunasAgendadas").toBool() ? agendados : rodados);
        return false;
    }
};

} // namespace

// O ajuste das colunas ao conteúdo uma vez só: as de ResizeToContents passam a Interactive, ganham a largura
// do conteúdo quando chegam as primeiras linhas, uma rajada de sinais dá um ajuste, as larguras lembradas
// vencem e, depois de pronto, nada mais muda.
class TstAjustarColunas : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>(false);
        QSettings().clear();
    }
    void cleanup() { m_banco.reset(); }

    // Tabela vazia enchida depois: nada assenta na chamada; as primeiras linhas ajustam uma vez, e a coluna
    // fica com o usuário
    void primeirasLinhasAjustamUmaVez()
    {
        QStandardItemModel m(0, 3);
        m.setHorizontalHeaderLabels(kLegendas);
        QTableView t;
        t.setModel(&m);
        t.horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        Contador cont;
        t.installEventFilter(&cont);

        ajustarColunasAoConteudo(&t);
        QCOMPARE(t.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(t.horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(cont.agendados, 1);
        QTRY_COMPARE(cont.rodados, 1);
        QVERIFY(!t.property("colunasProntas").toBool());
        QVERIFY(!t.property("colunasAgendadas").toBool());

        acrescentar(m, 5, QStringLiteral("Apartamento 1203 do bloco B, frente para a rua"));
        QCOMPARE(cont.agendados, 2); // cinco linhas, um ajuste
        QTRY_VERIFY(t.property("colunasProntas").toBool());
        QCOMPARE(cont.rodados, 2);
        QVERIFY(larguraDoConteudo(t, 0) > 150);
        QCOMPARE(t.columnWidth(0), larguraDoConteudo(t, 0));
        const int outra = t.columnWidth(1); // fora da lista: não é medida
        QVERIFY(outra < larguraDoConteudo(t, 1));

        // o usuário arrasta; linhas mais compridas depois não mexem em nada
        t.horizontalHeader()->resizeSection(0, 60);
        QCOMPARE(t.columnWidth(0), 60);
        QCOMPARE(t.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        acrescentar(m, 3, QStringLiteral("Uma unidade de nome muito, muito mais comprido que todas as outras juntas"));
        m.setData(m.index(0, 0), QStringLiteral("outro texto comprido de novo, e mais um pouco"));
        QCoreApplication::processEvents();
        QCOMPARE(cont.agendados, 2);
        QCOMPARE(t.columnWidth(0), 60);
        QCOMPARE(t.columnWidth(1), outra);
        // e a largura do usuário ficou lembrada
        QCOMPARE(QSettings().value(chaveDasColunas(kLegendas)).toList().value(0).toInt(), 60);
    }

    // Muitos sinais do modelo num giro do laço: um ajuste só; um reset para zero linhas não assenta nada
    void rajadaDeSinaisUmAjuste()
    {
        Modelo m(0, 3);
        m.setHorizontalHeaderLabels(kLegendas);
        QTableView t;
        t.setModel(&m);
        Contador cont;
        t.installEventFilter(&cont);
        ajustarColunasAoConteudo(&t, {0, 2});
        QTRY_COMPARE(cont.rodados, 1);

        for (int i = 0; i < 10; ++i)
            Q_EMIT m.dataChanged(QModelIndex(), QModelIndex());
        QCOMPARE(cont.agendados, 2);
        QTRY_COMPARE(cont.rodados, 2);

        // um reset para zero linhas e uma troca de arrumação no mesmo giro: um ajuste, que não assenta
        m.reiniciar();
        Q_EMIT m.layoutChanged();
        QCOMPARE(cont.agendados, 3);
        QTRY_COMPARE(cont.rodados, 3);
        QVERIFY(!t.property("colunasProntas").toBool());

        m.reiniciar();
        acrescentar(m, 10, QStringLiteral("um texto bem mais comprido que a legenda da coluna"));
        QCOMPARE(cont.agendados, 4);
        QTRY_VERIFY(t.property("colunasProntas").toBool());
        QCOMPARE(cont.rodados, 4);
        QCOMPARE(t.columnWidth(2), larguraDoConteudo(t, 2));
    }

    // Com larguras lembradas, o primeiro ajuste as devolve mesmo sem linhas e não mede o conteúdo
    void larguraLembradaVence()
    {
        QSettings().setValue(chaveDasColunas(kLegendas), QVariantList{70, 90, 110});
        QStandardItemModel m(0, 3);
        m.setHorizontalHeaderLabels(kLegendas);
        QTableView t;
        t.setModel(&m);
        t.horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        t.horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        ajustarColunasAoConteudo(&t);
        QTRY_VERIFY(t.property("colunasProntas").toBool());
        QCOMPARE(t.columnWidth(0), 70);
        QCOMPARE(t.columnWidth(1), 90);
        QCOMPARE(t.columnWidth(2), 110);
        acrescentar(m, 4, QStringLiteral("um texto bem mais comprido que setenta pontos de largura"));
        QCoreApplication::processEvents();
        QCOMPARE(t.columnWidth(0), 70);
        QVERIFY(!t.property("colunasAgendadas").toBool());
    }

    // A coluna da lista que estava esticada também vira Interactive e é ajustada
    void esticadaDaLista()
    {
        QStandardItemModel m(0, 3);
        m.setHorizontalHeaderLabels(kLegendas);
        acrescentar(m, 2, QStringLiteral("um texto bem mais comprido que a legenda da coluna"));
        QTableView t;
        t.resize(900, 300);
        t.setModel(&m);
        t.horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        ajustarColunasAoConteudo(&t, {1});
        QCOMPARE(t.horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        QTRY_VERIFY(t.property("colunasProntas").toBool());
        QCOMPARE(t.columnWidth(1), larguraDoConteudo(t, 1));
    }

    // Sem coluna em ResizeToContents e sem lista: nada muda e nada fica ligado; sem vista ou modelo, nada
    void semColunaNadaMuda()
    {
        QStandardItemModel m(0, 3);
        m.setHorizontalHeaderLabels(kLegendas);
        QTableView t;
        t.setModel(&m);
        t.horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        Contador cont;
        t.installEventFilter(&cont);
        ajustarColunasAoConteudo(&t);
        acrescentar(m, 3, QStringLiteral("texto"));
        QCoreApplication::processEvents();
        QCOMPARE(cont.agendados, 0);
        QCOMPARE(t.horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
        QVERIFY(!t.property("colunasProntas").toBool());

        ajustarColunasAoConteudo(nullptr);
        QTableView semModelo;
        ajustarColunasAoConteudo(&semModelo, {0});
        QVERIFY(!semModelo.property("colunasAgendadas").toBool());
    }

    // A vista que some com um ajuste agendado: o ajuste cai junto, sem tocar na vista morta
    void vistaDestruidaComAjusteAgendado()
    {
        QStandardItemModel m(0, 3);
        m.setHorizontalHeaderLabels(kLegendas);
        acrescentar(m, 2, QStringLiteral("texto"));
        auto *t = new QTableView;
        t->setModel(&m);
        ajustarColunasAoConteudo(t, {0});
        QVERIFY(t->property("colunasAgendadas").toBool());
        delete t;
        QCoreApplication::processEvents();
        acrescentar(m, 2, QStringLiteral("mais"));
        QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), 4);
    }

private:
    std::unique_ptr<BancoTeste> m_banco;
};

QTEST_MAIN(TstAjustarColunas)
#include "tst_ajustarcolunas.moc"

/*
 * Checks that the search boxes treat "%" and "_" as ordinary characters, first on the list screens
 * inside the main window and then in the dialogs for choosing a person or a property. Before each
 * data row, init opens a new database and preencher adds three sets of records, of which one has
 * "_" and another has "%" in the names. conferirBusca types a character, waits for the list to
 * settle and requires that every remaining row contains the expected text. The window is closed
 * before the database in cleanup, as the screens read from it.
 */
#include "BancoTeste.h"
#include "Interacao.h"
#include "janela/TelaOffscreen.h"

#include "imoveis/Imoveis.h"
#include "janela/MainWindow.h"
#include "pessoas/EscolherPessoa.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <memory>

// "%" e "_" digitados na busca são procurados como foram digitados, não como curingas: em cada tela de
// lista e nos escolhedores, só a linha que tem o caractere aparece.
namespace {

// Três de cada: um nome com "_", um com "%" e um sem nenhum dos dois
void preencher()
{
    // Charges are dated in the current month and due today, so they do not age with the calendar
    // whenever the test runs.
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const QString dia = QDate::currentDate().toString(Qt::ISODate);
    const QStringList pessoas = {QStringLiteral("Ana Souza"), QStringLiteral("Bruno_Lima"), QStringLiteral("Carla 50% Dias")};
    const QStringList imoveis = {QStringLiteral("Casa Azul"), QStringLiteral("Sala_2"), QStringLiteral("Loja 10%")};
    // One index ties a whole set together: for i = 1, person 2 is Bruno_Lima, property 12 is
    // Sala_2, and contract 2 joins them. A screen that shows either name therefore has the same
    // special character in that row.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, ativo) VALUES (?, ?, 1)"), {i + 1, pessoas.at(i)}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, ativo) VALUES "
                                                "(?, 0, 'casa', ?, 1)"),
                                 {11 + i, imoveis.at(i)}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, "
                                                "forma_aluguel, situacao) VALUES (?, ?, 1500, 10, '2025-01-01', 'vencido', "
                                                "'ativo')"),
                                 {i + 1, 11 + i}));
        QVERIFY(BancoTeste::exec(
            QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"), {i + 1, i + 1}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_contrato, id_pessoa, id_imovel, tipo, "
                                                "descricao, valor, vencimento, situacao) VALUES (?, ?, ?, ?, 'aluguel', "
                                                "'Aluguel', 1500, ?, 'aberto')"),
                                 {mes, i + 1, i + 1, 11 + i, dia}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO crm_interessados (nome, celular, etapa) VALUES (?, '11999990000', "
                                                "'novo')"),
                                 {pessoas.at(i)}));
    }
}

// Takes the first visible field whose placeholder begins with "Buscar", skipping search boxes that
// are hidden at the moment. Returns null when there is none, so callers check before typing.
QLineEdit *buscaDa(QWidget *tela)
{
    for (QLineEdit *l : tela->findChildren<QLineEdit *>())
        if (l->isVisible() && l->placeholderText().startsWith(QStringLiteral("Buscar")))
            return l;
    return nullptr;
}

// As linhas da lista, cada uma com as suas células juntas
QStringList linhasDa(QAbstractItemView *tabela)
{
    // Joining the cells with "|" lets a check look for a text in the whole row, without knowing
    // which column shows it.
    QStringList achadas;
    const QAbstractItemModel *m = tabela->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList celulas;
        for (int c = 0; c < m->columnCount(); ++c)
            celulas << m->index(r, c).data().toString();
        achadas << celulas.join(QLatin1Char('|'));
    }
    return achadas;
}

// Digita na busca e confere que cada linha listada tem o que foi digitado, e que há uma
void conferirBusca(QLineEdit *busca, QAbstractItemView *tabela, const QString &digitado, const QString &esperado)
{
    // The list may be refreshed some time after the typing, so the screens settle before the rows
    // are read.
    Interacao::substituir(busca, digitado);
    Interacao::assentarTelas();
    const QStringList linhas = linhasDa(tabela);
    // Checked first, because the loop below would pass on an empty list without testing anything.
    QVERIFY2(!linhas.isEmpty(), qPrintable(QStringLiteral("\"%1\" não achou nada").arg(digitado)));
    // In an SQL LIKE, "_" matches any single character and "%" any text. Read that way, "Ana
    // Souza" would be listed too, and it contains neither, so this check would fail.
    for (const QString &l : linhas)
        QVERIFY2(l.contains(esperado), qPrintable(QStringLiteral("\"%1\" listou: %2").arg(digitado, l)));
}

} // namespace

class TstBuscaComoDigitada : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, so a search starts from the same three sets and a window that has
    // not been opened yet.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        preencher();
    }
    void cleanup()
    {
        // The window goes first and its pending events are handled while the database still
        // exists. The database is released last.
        m_janela.reset();
        Interacao::assentarTelas();
        m_banco.reset();
    }

    void nasTelas_data();
    void nasTelas();
    void nosEscolhedores_data();
    void nosEscolhedores();

private:
    // Declared before the window, so it is also destroyed after it if cleanup has not emptied
    // both.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<MainWindow> m_janela;
};

void TstBuscaComoDigitada::nasTelas_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("sublinhado"); // o que "_" acha
    QTest::addColumn<QString>("porcento");   // o que "%" acha
    QTest::newRow("Pessoas") << "Pessoas" << "Bruno_Lima" << "Carla 50% Dias";
    // Contracts and charges combine a person and a property, so the expected text is the bare
    // character, which either name may bring.
    QTest::newRow("Contratos") << "Contratos" << "_" << "%";
    QTest::newRow("Imóveis") << "Imóveis" << "Sala_2" << "Loja 10%";
    QTest::newRow("Interessados") << "Interessados" << "Bruno_Lima" << "Carla 50% Dias";
    QTest::newRow("Cobranças") << "Cobranças" << "_" << "%";
}

void TstBuscaComoDigitada::nasTelas()
{
    QFETCH(QString, tela);
    QFETCH(QString, sublinhado);
    QFETCH(QString, porcento);
    m_janela = std::make_unique<MainWindow>();
    m_janela->showMaximized();
    Interacao::assentarTelas();
    m_janela->abrirTela(tela);
    Interacao::assentarTelas();
    // Confirms that the requested screen is the current one, so the search below does not run on
    // whichever screen was open before.
    QCOMPARE(m_janela->nomeTelaAtual(), tela);
    QWidget *t = m_janela->telaAtual();
    QLineEdit *busca = buscaDa(t);
    QVERIFY2(busca, "sem a caixa de busca");
    QAbstractItemView *tabela = Interacao::maiorLista(t);
    QVERIFY(tabela);
    conferirBusca(busca, tabela, QStringLiteral("_"), sublinhado);
    conferirBusca(busca, tabela, QStringLiteral("%"), porcento);
    // Um "\" digitado também é só uma letra: não acha nada aqui
    Interacao::substituir(busca, QStringLiteral("\\%"));
    // The typed text is a backslash followed by "%". Were the backslash taken as an escape, "Carla
    // 50% Dias" or "Loja 10%" would be found. No record has a backslash, so the list has to be
    // empty.
    Interacao::assentarTelas();
    QCOMPARE(tabela->model()->rowCount(), 0);
}

void TstBuscaComoDigitada::nosEscolhedores_data()
{
    QTest::addColumn<QString>("escolhedor");
    QTest::addColumn<QString>("sublinhado");
    QTest::addColumn<QString>("porcento");
    QTest::newRow("pessoa") << "pessoa" << "Bruno_Lima" << "Carla 50% Dias";
    QTest::newRow("imóvel") << "imóvel" << "Sala_2" << "Loja 10%";
}

void TstBuscaComoDigitada::nosEscolhedores()
{
    QFETCH(QString, escolhedor);
    QFETCH(QString, sublinhado);
    QFETCH(QString, porcento);
    QWidget dono;
    bool conferiu = false;
    // Armed before the dialog opens, because the call that opens it waits for it to close. The
    // flag tells whether the search really happened.
    Interacao::quandoModal<QDialog>([&](QDialog *d) {
        QLineEdit *busca = buscaDa(d);
        QAbstractItemView *tabela = Interacao::maiorLista(d);
        if (busca && tabela) {
            conferirBusca(busca, tabela, QStringLiteral("_"), sublinhado);
            conferirBusca(busca, tabela, QStringLiteral("%"), porcento);
            conferiu = true;
        }
        // Runs whether or not the search and the list were found, so the dialog closes and the
        // call further down can return.
        d->reject();
    });
    if (escolhedor == QLatin1String("pessoa"))
        EscolherPessoa::escolher(&dono, QStringLiteral("Escolher"), 0, QString());
    else
        Imoveis::escolher(&dono, QStringLiteral("Escolher"));
    QVERIFY2(conferiu, "o escolhedor não tem busca e lista");
}

// Its own main instead of QTEST_MAIN, because rodarNaTela has to set the platform and the screen
// size, here 1366 by 768, before the application object exists.
int main(int argc, char *argv[]) { return rodarNaTela<TstBuscaComoDigitada>(argc, argv, 1366, 768); }

#include "tst_buscacomodigitada.moc"

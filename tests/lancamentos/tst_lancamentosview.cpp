/*
 * Drives the screen of the month's book as a user would and compares what it shows with what the
 * database holds. Each test, and each data row, gets its own database in init() and loses it in
 * cleanup(). The usual path is to insert people and entries through the helpers, open the screen
 * with abrir(), then read cells or press buttons. Rows are located by the entry id kept in column
 * 0, since their position depends on the sorting. Modal boxes are answered by handlers registered
 * before the action that opens them.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "banco/DbLocal.h"
#include "comuns/CampoValor.h"
#include "comuns/Fmt.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/LancamentoDialog.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/LancamentosView.h"
#include "rede/SyncRede.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QBrush>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Finds a button by its visible text. A missing one, or one that is not a QPushButton, aborts the
// whole run through qFatal, so callers can use the pointer without checking it.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

// Dates are relative to today and in the stored yyyy-MM-dd form, so "yesterday is overdue, today
// is not" holds on whatever day the tests run.
QString dia(int dias) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("yyyy-MM-dd")); }
QString mesAtual() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

} // namespace

// A tela do livro do mês: as colunas, as situações, os totais, a troca de mês, cancelar e excluir.
class TstLancamentosView : public QObject
{
    Q_OBJECT

private:
    // Declared before the screen, so that on destruction, which runs in reverse order, the screen
    // goes first and the database outlives it.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<LancamentosView> tela;

    // Insert the rows before calling this: the screen shows what it read while opening. Pending
    // events are processed so that layout and visibility are settled when the test looks at them.
    LancamentosView *abrir()
    {
        tela = std::make_unique<LancamentosView>();
        tela->resize(1100, 700);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    static void pessoa(int id, const QString &nome)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {id, nome});
    }
    // The description is built from the id, "L10" for 10, which lets a test recognise an entry by
    // its text. By default the entry is open, unpaid and in the current month; the due date does
    // not decide the month.
    static void lanc(qint64 id, int pessoa, double valor, const QString &venc, const QString &situacao = QStringLiteral("aberto"),
                     double pago = 0, const QString &competencia = mesAtual())
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, tipo, descricao, valor, "
                                        "vencimento, situacao, valor_pago) VALUES (?, ?, ?, 0, 'extra', ?, ?, ?, ?, ?)"),
                         {id, competencia, pessoa, QStringLiteral("L%1").arg(id), valor, venc, situacao, pago});
    }
    // Takes the first table found under the screen, so abrir() must have run.
    QTableView *tabela() { return tela->findChild<QTableView *>(); }
    // A célula como a tabela a mostra (o texto, a cor, os dados guardados)
    QModelIndex celula(int linha, int coluna) { return tabela()->model()->index(linha, coluna); }
    QString texto(int linha, int coluna) { return celula(linha, coluna).data().toString(); }
    // The model delivers the colour as a brush. A cell with no brush set reads as the default
    // brush's colour.
    QColor cor(int linha, int coluna) { return celula(linha, coluna).data(Qt::ForegroundRole).value<QBrush>().color(); }
    QVariant dado(int linha, int coluna, int papel) { return celula(linha, coluna).data(papel); }
    int linhas() { return tabela()->model()->rowCount(); }
    // The summary label is recognised by its wording, in either the filled or the empty form.
    // Changing those texts on the screen makes this return null.
    QLabel *resumo()
    {
        for (QLabel *l : tela->findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("lançamento(s)")) || l->text().startsWith(QStringLiteral("Nada lançado")))
                return l;
        return nullptr;
    }
    // Searches again on each call, because sorting or reloading moves rows. Returns -1 when the
    // entry is not listed.
    int linhaDoId(qint64 id)
    {
        for (int r = 0; r < linhas(); ++r)
            if (dado(r, 0, Qt::UserRole).toLongLong() == id)
                return r;
        return -1;
    }
    // QVERIFY returns from this helper alone: a missing row is recorded as a failure, but the
    // calling test carries on.
    void selecionar(qint64 id)
    {
        const int r = linhaDoId(id);
        QVERIFY(r >= 0);
        tabela()->selectRow(r);
    }
    // Reads the table itself, not the screen. A deleted entry gives an empty text, which the
    // delete test relies on.
    static QString situacao(qint64 id)
    {
        return BancoTeste::valor(QStringLiteral("SELECT situacao FROM lancamentos WHERE id = ?"), {id}).toString();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        // Runs before each data row too, so the same ids can be inserted again every time.
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup()
    {
        // The screen is destroyed while the database still exists, since it reads from it.
        tela.reset();
        banco.reset();
    }

    // Em dia, vencido, pago e cancelado: o texto, a cor e o que cada um soma
    void situacoesETotais()
    {
        pessoa(1, QStringLiteral("Bruna"));
        pessoa(2, QStringLiteral("álvaro"));
        lanc(10, 1, 1000, dia(0));
        lanc(11, 1, 250.5, dia(-1));
        lanc(12, 2, 300, dia(-5), QStringLiteral("pago"), 310.25);
        lanc(13, 2, 99, dia(3), QStringLiteral("cancelado"));
        // A due date that cannot be read is shown blank and treated as overdue, so the entry stays
        // visible as a problem and its 5 counts among the late amounts.
        lanc(14, 77, 5, QStringLiteral("lixo")); // pagador apagado, vencimento que não é data
        abrir();
        QCOMPARE(linhas(), 5);
        // O pagador que não existe mais vem primeiro, sem nome; depois álvaro antes de Bruna (sem caixa nem acento)
        QCOMPARE(texto(0, 0), QString());
        QCOMPARE(texto(0, 4), QString());
        QCOMPARE(texto(0, 6), QStringLiteral("⚠ em atraso"));
        QCOMPARE(texto(1, 0), QStringLiteral("álvaro"));
        QCOMPARE(texto(linhaDoId(10), 6), QStringLiteral("em aberto"));
        // The state colours match those in the summary: this one for open amounts, the red one for
        // overdue.
        QCOMPARE(cor(linhaDoId(10), 6), QColor(QStringLiteral("#b08900")));
        QCOMPARE(texto(linhaDoId(10), 5), QStringLiteral("R$ 1.000,00"));
        QCOMPARE(texto(linhaDoId(11), 6), QStringLiteral("⚠ em atraso"));
        QCOMPARE(cor(linhaDoId(11), 6), QColor(QStringLiteral("#d64545")));
        QCOMPARE(texto(linhaDoId(12), 6), QStringLiteral("✅ pago"));
        QCOMPARE(texto(linhaDoId(13), 6), QStringLiteral("cancelado"));
        // Cancelled entries use the palette's disabled text colour, so they follow the system
        // theme instead of a fixed tone.
        QCOMPARE(cor(linhaDoId(13), 6), tela->palette().color(QPalette::Disabled, QPalette::Text));
        QCOMPARE(texto(linhaDoId(10), 4), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        const QString extenso = Lancamentos::competenciaPorExtenso(mesAtual());
        // The cancelled 99 is left out, so the total is 1000 + 250.50 + 300 + 5 = 1555.50 over
        // four entries. Received shows what was paid, 310.25, not the 300 charged. Open is 1000 +
        // 250.50 + 5 = 1255.50, of which 250.50 + 5 = 255.50 is overdue.
        QCOMPARE(resumo()->text(),
                 QStringLiteral("<b>%1</b>: 4 lançamento(s), total <b>R$ 1.555,50</b> · recebido <span style='color:#2f9e44'>"
                                "R$ 310,25</span> · em aberto <span style='color:#b08900'>R$ 1.255,50</span> (<span "
                                "style='color:#d64545'>R$ 255,50 em atraso</span>)")
                     .arg(extenso));
    }

    // As linhas da tela são as de uma leitura com a ordem alfabética do banco e a descrição de cada imóvel lida uma
    // a uma: os mesmos textos, na mesma ordem (nomes com acento, caixa e espaços, pagador apagado, imóvel do prédio,
    // sem identificação, com rua e número, apagado; vencimentos nulos, vazios, que não são data e iguais)
    void mesmasLinhasDaLeituraUmaAUma()
    {
        // Several names differ just by accent, case or a leading space, which is where two sorting
        // methods would most easily disagree.
        const QStringList nomes = {"Ávila", "avila", "AVILA", " Beto", "Álvaro", "Çelso", "celso", "João", "joao", "Zé", "123"};
        for (int i = 0; i < nomes.size(); ++i)
            pessoa(i + 1, nomes.at(i));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (7, 'predio', 'Edifício Sol')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, tipo) VALUES (201, 7, 'Apto 101', 'apartamento')"));
        // Without an identification the description has to come from the type and the address,
        // giving "Casa - Rua A, 10".
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao, tipo, endereco, nr) VALUES (202, '', 'casa', 'Rua A', '10')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao, tipo, endereco) VALUES (203, 'Sala 3', 'sala', 'Rua B')"));
        // 0 stands for an entry with no property, and 999 for a property that does not exist.
        const QList<qint64> imoveis = {0, 201, 202, 203, 999};
        const QStringList vencimentos = {dia(-3), dia(0), dia(4), QString(), QStringLiteral("lixo")};
        qint64 id = 100;
        // Eleven names plus one missing payer, three entries each, make 36 rows with ids 101 to
        // 136. The remainders below spread due dates and properties over them.
        for (int p = 1; p <= nomes.size() + 1; ++p) // o último pagador não existe
            for (int k = 0; k < 3; ++k) {
                // A null text is turned into a null QVariant, so the column receives SQL NULL.
                // With p = 3 and k = 0 the index is 3, the null entry of the list.
                const QVariant venc = vencimentos.at((p + k) % vencimentos.size()).isNull() ? QVariant() : vencimentos.at((p + k) % vencimentos.size());
                // A braced list is evaluated left to right, so ++id takes effect before the
                // description and the amount use it: the first row is 101, "D101" and 201.0.
                BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, tipo, descricao, valor, "
                                                "vencimento, situacao, valor_pago) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                 {++id, mesAtual(), p, imoveis.at((p * 3 + k) % imoveis.size()), k == 2 ? QStringLiteral("condominio") : QStringLiteral("aluguel"),
                                  QStringLiteral("D%1").arg(id), 100.0 + double(id), venc, k == 1 ? QStringLiteral("pago") : QStringLiteral("aberto"), 50.0});
            }
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT l.id, COALESCE(p.nome, ''), l.id_imovel, l.vencimento FROM lancamentos l LEFT JOIN pessoas p "
                                      "ON p.id = l.id_pessoa WHERE l.competencia = '%1' ORDER BY %2, l.vencimento")
                           .arg(mesAtual(), DbLocal::ordemAlfabetica(QStringLiteral("COALESCE(p.nome, '')")))));
        // One text per row joins id, payer, property and due date, so a single comparison covers
        // contents and order. The property is looked up only for ids from 1 up; below that it
        // stays blank.
        QStringList esperadas;
        while (q.next())
            esperadas << QStringLiteral("%1|%2|%3|%4")
                             .arg(q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toLongLong() >= 1 ? Imoveis::descricao(q.value(2).toInt()) : QString(),
                                  Fmt::dataSqlBr(q.value(3).toString()));
        abrir();
        QStringList naTela;
        for (int r = 0; r < linhas(); ++r)
            naTela << QStringLiteral("%1|%2|%3|%4")
                          .arg(dado(r, 0, Qt::UserRole).toString(), texto(r, 0), texto(r, 1), texto(r, 4));
        QCOMPARE(naTela, esperadas);
        // Both lists depend on how a property is described, so they could agree on a wrong text.
        // These two literals pin down a unit in a building and a property known by its address.
        QVERIFY(naTela.join(QLatin1Char('\n')).contains(QStringLiteral("Apto 101 - Edifício Sol")));
        QVERIFY(naTela.join(QLatin1Char('\n')).contains(QStringLiteral("Casa - Rua A, 10")));
    }

    // Só cancelados: listados, mas o mês conta como vazio; sem atraso não há o sufixo
    void mesVazioESemAtraso()
    {
        pessoa(1, QStringLiteral("Ana"));
        lanc(1, 1, 10, dia(2), QStringLiteral("cancelado"));
        abrir();
        QCOMPARE(linhas(), 1);
        const QString extenso = Lancamentos::competenciaPorExtenso(mesAtual());
        QCOMPARE(resumo()->text(), QStringLiteral("Nada lançado em <b>%1</b> ainda. Clique em <b>Gerar o mês</b>.").arg(extenso));
        // Written straight to the table, so the open screen does not know about it until the
        // signal below arrives.
        lanc(2, 1, 10, dia(2));
        // The signal is raised by hand in place of a real network exchange. The row count is
        // checked right after, so the reload has to happen within the emit.
        Q_EMIT SyncRede::instancia().dadosRecebidos(); // outro computador mandou
        QCOMPARE(linhas(), 2);
        QVERIFY(!resumo()->text().contains(QStringLiteral("em atraso")));
        // Two rows are listed, but the cancelled one is not counted.
        QVERIFY(resumo()->text().contains(QStringLiteral("1 lançamento(s)")));
    }

    // Valor pelo número e vencimento pela data, não pelo texto mostrado
    void ordenacao()
    {
        pessoa(1, QStringLiteral("Ana"));
        // The values are picked so that sorting by text would fail: "R$ 10,00" and "R$ 100,00"
        // come before "R$ 9,00", and "01/02/2030" comes before "31/12/2029".
        lanc(1, 1, 10, QStringLiteral("2030-01-05"));
        lanc(2, 1, 9, QStringLiteral("2029-12-31"));
        lanc(3, 1, 100, QStringLiteral("2030-02-01"));
        abrir();
        QTableView *t = tabela();
        t->sortByColumn(5, Qt::AscendingOrder);
        QCOMPARE(texto(0, 5), QStringLiteral("R$ 9,00"));
        QCOMPARE(texto(1, 5), QStringLiteral("R$ 10,00"));
        QCOMPARE(texto(2, 5), QStringLiteral("R$ 100,00"));
        t->sortByColumn(4, Qt::AscendingOrder);
        QCOMPARE(texto(0, 4), QStringLiteral("31/12/2029"));
        QCOMPARE(texto(2, 4), QStringLiteral("01/02/2030"));
    }

    // "Quem paga" e "Descrição" na ordem do português (acento e caixa não contam, números pelo valor), não
    // pelo código das letras, nos dois sentidos
    void ordemDosNomes_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QStringList>("crescente");
        // By character code "Patrícia" would come first, ahead of the lower-case "ana" and the
        // accented initials.
        QTest::newRow("quem paga") << 0 << QStringList({"ana", "Élida", "Íris", "Patrícia"});
        // Plain text order would put L10 ahead of L2; digits are compared by their value.
        QTest::newRow("descrição") << 3 << QStringList({"L2", "L3", "L10", "L20"});
    }
    void ordemDosNomes()
    {
        QFETCH(int, coluna);
        QFETCH(QStringList, crescente);
        const QStringList nomes = {"Patrícia", "Íris", "ana", "Élida"};
        // Ids pair with names by position: Patrícia has L10, Íris L2, ana L20 and Élida L3.
        // Sorting by name gives L20, L3, L2, L10, so neither column's order can pass for the
        // other's.
        const QList<int> ids = {10, 2, 20, 3};
        for (int i = 0; i < 4; ++i) {
            pessoa(i + 1, nomes.at(i));
            lanc(ids.at(i), i + 1, 10, QStringLiteral("2030-01-05"));
        }
        abrir();
        QTableView *t = tabela();
        // Reads the column afresh on each call, so the same lambda serves before and after the
        // sort direction changes.
        const auto lidos = [this, coluna]() {
            QStringList l;
            for (int r = 0; r < linhas(); ++r)
                l << texto(r, coluna);
            return l;
        };
        t->sortByColumn(coluna, Qt::AscendingOrder);
        QCOMPARE(lidos(), crescente);
        t->sortByColumn(coluna, Qt::DescendingOrder);
        // No two values are equal, so the descending order must be the exact reverse.
        std::reverse(crescente.begin(), crescente.end());
        QCOMPARE(lidos(), crescente);
    }

    // As setas trocam o mês (e o ano fica na faixa); a lista é a do mês mostrado
    void trocaDeMes()
    {
        pessoa(1, QStringLiteral("Ana"));
        // Due dates deliberately fall outside their competence: entry 2 is due in January but
        // belongs to December. A list filtered by due date would show the wrong one.
        lanc(1, 1, 10, QStringLiteral("2020-02-10"), QStringLiteral("aberto"), 0, QStringLiteral("2020-01"));
        lanc(2, 1, 20, QStringLiteral("2020-01-10"), QStringLiteral("aberto"), 0, QStringLiteral("2020-12"));
        abrir();
        auto *mes = tela->findChild<QComboBox *>();
        auto *ano = tela->findChild<QSpinBox *>();
        QCOMPARE(mes->count(), 12);
        // The list is zero-based and monthName counts from 1, so index 2 is March.
        QCOMPARE(mes->itemText(2), QLocale().monthName(3, QLocale::LongFormat));
        ano->setValue(2020);
        mes->setCurrentIndex(0);
        QCOMPARE(tela->competencia(), QStringLiteral("2020-01"));
        QCOMPARE(linhas(), 1);
        QCOMPARE(dado(0, 0, Qt::UserRole).toInt(), 1);
        // Going back from January wraps the month to December, while the year cannot drop below
        // 2020. The result is 2020-12, later than the starting point.
        tela->irParaMes(-1); // de janeiro de 2020 para dezembro, o ano preso em 2020
        QCOMPARE(tela->competencia(), QStringLiteral("2020-12"));
        QCOMPARE(linhas(), 1);
        QCOMPARE(dado(0, 0, Qt::UserRole).toInt(), 2);
        // Inside the range the year does follow: December 2020 leads to January 2021, which has no
        // entries.
        tela->irParaMes(1);
        QCOMPARE(tela->competencia(), QStringLiteral("2021-01"));
        QCOMPARE(linhas(), 0);
        ano->setValue(2100);
        mes->setCurrentIndex(11);
        // The same happens at the top: December 2100 moves to January with the year held at 2100.
        tela->irParaMes(1);
        QCOMPARE(tela->competencia(), QStringLiteral("2100-01"));
    }

    // Cancelar e excluir: só com Sim e só o que ainda está em aberto na hora de gravar
    void cancelarEExcluir_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("pagoNoMeioTempo");
        QTest::addColumn<QString>("depois"); // situação gravada, "" = apagado
        // Button text and box title are separate columns because they differ for deletion:
        // "Excluir" opens "Excluir lançamento".
        QTest::newRow("cancelar sim") << "Cancelar lançamento" << "Cancelar lançamento" << "Yes" << false << "cancelado";
        QTest::newRow("cancelar não") << "Cancelar lançamento" << "Cancelar lançamento" << "No" << false << "aberto";
        // Answering Yes is not enough: an entry paid while the question was open must remain paid.
        QTest::newRow("cancelar pago") << "Cancelar lançamento" << "Cancelar lançamento" << "Yes" << true << "pago";
        QTest::newRow("excluir sim") << "Excluir" << "Excluir lançamento" << "Yes" << false << "";
        QTest::newRow("excluir não") << "Excluir" << "Excluir lançamento" << "No" << false << "aberto";
        QTest::newRow("excluir pago") << "Excluir" << "Excluir lançamento" << "Yes" << true << "pago";
    }
    void cancelarEExcluir()
    {
        QFETCH(QString, botao);
        QFETCH(QString, titulo);
        QFETCH(QString, resposta);
        QFETCH(bool, pagoNoMeioTempo);
        QFETCH(QString, depois);
        pessoa(1, QStringLiteral("Ana"));
        lanc(5, 1, 10, dia(1));
        // A second open entry that must come through untouched, showing that the action reaches
        // just the selected one.
        lanc(6, 1, 20, dia(1));
        abrir();
        selecionar(5);
        QVERIFY(bt(tela.get(), botao)->isEnabled());
        bool perguntou = false;
        Interacao::CaixaLida aviso;
        // Registered before the click because the box is modal: the click does not return until it
        // has been answered.
        Interacao::quandoModal(titulo, [&](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            QVERIFY(caixa);
            // A failed check inside the lambda leaves only the lambda. This flag lets the test
            // itself confirm that the question really appeared.
            perguntou = true;
            // No is the default, so pressing Enter by reflex changes nothing.
            QCOMPARE(caixa->defaultButton(), caixa->button(QMessageBox::No));
            if (pagoNoMeioTempo) {
                // Simulates a payment that lands between the question and the write. The reply to
                // the resulting warning is queued before Yes is clicked, since that warning is
                // modal too.
                BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago' WHERE id = 5"));
                // O que não mudou é dito, não passa como feito
                Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
            }
            caixa->button(resposta == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        Interacao::clicar(bt(tela.get(), botao));
        QVERIFY(perguntou);
        if (pagoNoMeioTempo) {
            // The warning is answered by a handler, so the test waits for its record to be filled
            // before reading title and text.
            QVERIFY(Interacao::esperar([&aviso] { return aviso.apareceu; }, 10000));
            QCOMPARE(aviso.titulo, titulo);
            QVERIFY2(aviso.texto.endsWith(QStringLiteral("O lançamento não está mais em aberto (foi pago, cancelado ou apagado, "
                                                         "talvez em outro computador da rede).")),
                     qPrintable(aviso.texto));
        }
        QCOMPARE(situacao(5), depois);
        QCOMPARE(situacao(6), QStringLiteral("aberto"));
        // A cancelled entry stays in the list and a deleted one leaves it, hence 2 or 1 rows.
        QCOMPARE(linhas(), depois.isEmpty() ? 1 : 2);
        // Com Sim a lista é relida e a seleção limpa: os botões de mudar esperam outra escolha
        if (resposta == QLatin1String("Yes"))
            QVERIFY(!bt(tela.get(), QStringLiteral("Alterar..."))->isEnabled());
        else
            QCOMPARE(tela->idSelecionado(), 5);
    }

    // Linha paga ou cancelada: os botões de mudar desligados; dois cliques explicam a recusa
    void linhaFechadaNaoMuda()
    {
        pessoa(1, QStringLiteral("Ana"));
        lanc(1, 1, 10, dia(1), QStringLiteral("pago"), 10);
        lanc(2, 1, 10, dia(1), QStringLiteral("cancelado"));
        lanc(3, 1, 10, dia(1));
        abrir();
        // Nothing is selected yet, so the buttons that act on an entry are off, while generating
        // and adding need no selection.
        QVERIFY(!bt(tela.get(), QStringLiteral("Alterar..."))->isEnabled());
        QVERIFY(bt(tela.get(), QStringLiteral("Gerar o mês..."))->isEnabled());
        QVERIFY(bt(tela.get(), QStringLiteral("Novo lançamento..."))->isEnabled());
        for (qint64 id : {1, 2}) {
            selecionar(id);
            QCOMPARE(tela->idSelecionado(), int(id));
            for (const char *b : {"Alterar...", "Cancelar lançamento", "Excluir"})
                QVERIFY(!bt(tela.get(), QString::fromUtf8(b))->isEnabled());
        }
        // An open entry turns the buttons on again, which shows that the disabled state above came
        // from the rows and was not permanent.
        selecionar(3);
        QVERIFY(bt(tela.get(), QStringLiteral("Excluir"))->isEnabled());
        selecionar(1);
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QTableView *t = tabela();
        // visualRect is in viewport coordinates, so the mouse events go to the viewport and not to
        // the table.
        const QRect r = t->visualRect(celula(linhaDoId(1), 2));
        // The item view takes a double click as one only on the cell that was pressed before, so a
        // single click precedes it.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(Interacao::esperar([&] { return lida.apareceu; }));
        QCOMPARE(lida.titulo, QStringLiteral("Lançamento"));
        QCOMPARE(lida.texto, QStringLiteral("Só dá para mudar um lançamento em aberto."));
    }

    // Recebido em outro computador enquanto o editor estava aberto: salvar não muda nada e diz por quê, em
    // vez de fechar como se tivesse gravado
    void alteradoEmOutroComputadorNaoEhSucesso()
    {
        pessoa(1, QStringLiteral("Ana"));
        lanc(3, 1, 100, dia(5));
        abrir();
        selecionar(3);
        Interacao::CaixaLida lida;
        Interacao::quandoModal<LancamentoDialog>([&](LancamentoDialog *d) {
            // Runs with the editor already open on the old data, so its values are out of date
            // when it tries to save.
            BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago', valor_pago = 100 WHERE id = 3"));
            auto *valor = d->findChild<CampoValor *>();
            QVERIFY(valor);
            // The amount goes in as cents: 30000 is R$ 300,00, clearly different from the stored
            // 100, which must survive.
            valor->definirCentavos(30000);
            // Queued before accept(), because saving raises the message box from inside that call.
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            d->accept();
        });
        QTest::mouseClick(bt(tela.get(), QStringLiteral("Alterar...")), Qt::LeftButton);
        QVERIFY(Interacao::esperar([&] { return lida.apareceu; }));
        QCOMPARE(lida.titulo, QStringLiteral("Lançamento"));
        QCOMPARE(lida.texto, QStringLiteral("Não foi possível gravar:\nO lançamento não está mais em aberto (foi pago, "
                                            "cancelado ou apagado, talvez em outro computador da rede)."));
        // Neither the new amount nor an open state may have reached the table: it keeps 100 and
        // the payment made meanwhile.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM lancamentos WHERE id = 3")).toDouble(), 100.0);
        QCOMPARE(situacao(3), QStringLiteral("pago"));
    }

    // O nível em "lancamentos": 1 só vê (dois cliques nada fazem), 2 muda, 3 também cancela e exclui
    void niveis_data()
    {
        QTest::addColumn<int>("nivel");
        // The button texts are in the order in which the screen's children are found, because the
        // lists are compared with their order.
        QTest::addColumn<QStringList>("visiveis");
        QTest::newRow("1") << 1 << QStringList();
        QTest::newRow("2") << 2 << QStringList({"Gerar o mês...", "Novo lançamento...", "Alterar..."});
        QTest::newRow("3") << 3
                           << QStringList({"Gerar o mês...", "Novo lançamento...", "Alterar...", "Cancelar lançamento",
                                           "Excluir"});
    }
    void niveis()
    {
        QFETCH(int, nivel);
        QFETCH(QStringList, visiveis);
        // The login below goes through the real password check, so the row needs a proper hash.
        // The user is not an administrator, which leaves the permission text to decide.
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("lancamentos"), nivel}})});
        QString erro;
        // The login comes before the screen opens, so both the screen and the model work with this
        // user's level.
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
        pessoa(1, QStringLiteral("Ana"));
        lanc(1, 1, 10, dia(1));
        abrir();
        PermissoesTela::aplicar(tela.get(), QStringLiteral("lancamentos"));
        QApplication::processEvents();
        QStringList vistos;
        // Hidden buttons and those without text are skipped, leaving the labelled actions the user
        // can see.
        for (QPushButton *b : tela->findChildren<QPushButton *>())
            if (b->isVisible() && !b->text().isEmpty())
                vistos << b->text();
        QCOMPARE(vistos, visiveis);
        // O modelo pede o nível também: o botão escondido não é a única barreira
        QString recusa;
        // The model is called without going through any button. Level 3 cancels the entry and
        // leaves the message empty; below that it is refused with a reason.
        QCOMPARE(Lancamentos::cancelarEmAberto(1, &recusa), nivel >= 3);
        QCOMPARE(recusa.isEmpty(), nivel >= 3);
        if (nivel < 2) {
            selecionar(1);
            QTableView *t = tabela();
            const QRect r = t->visualRect(celula(0, 2));
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center()); // nenhum editor (prenderia o teste)
            // Month, payer and amount are filled in, so the level is what the entry lacks when the
            // save is refused.
            Lancamentos::Lancamento l;
            l.competencia = mesAtual();
            l.id_pessoa = 1;
            l.valor = 5;
            QVERIFY(!Lancamentos::salvarAvulso(l, &recusa));
            QVERIFY(!recusa.isEmpty());
        }
        // cleanup() resets the screen and the database but not the login, so the session is closed
        // here before the next row.
        Usuarios::sair();
    }
};

// The screen needs widgets, so the runner must create a QApplication, which this macro does when
// Qt Widgets is in use.
QTEST_MAIN(TstLancamentosView)
#include "tst_lancamentosview.moc"

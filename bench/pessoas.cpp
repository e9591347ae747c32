// Medição da tela Pessoas e do escolhedor de pessoa com um cadastro grande de papéis misturados.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_pessoas [pessoas]   (padrão 20000)
#include "banco/DbLocal.h"
#include "pessoas/EscolherPessoa.h"
#include "pessoas/PapeisPessoa.h"
#include "pessoas/Pessoas.h"
#include "pessoas/PessoasListaView.h"
#include "pessoas/PessoasView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVariant>

#include "apoio/Medida.h"

#include <algorithm>
#include <functional>

namespace {
// Writes straight to standard output. Each line sent through it ends in Qt::endl, which flushes,
// so a figure shows up as soon as its measurement is done.
QTextStream saida(stdout);

// Pads the name with dots to 66 characters so the times line up; a longer name is kept whole and
// pushes its own time to the right.
void linha(const QString &nome, qint64 ms, const QString &extra = QString())
{
    saida << nome.leftJustified(66, QLatin1Char('.')) << ' ' << QString::number(ms).rightJustified(7) << " ms"
          << (extra.isEmpty() ? QString() : QStringLiteral("  ") + extra) << Qt::endl;
}

// Runs f exactly once and reads the clock after f has returned, so the text f builds, and the
// destruction of whatever f created on its stack, count in the time. Printing comes after and does
// not. Use it for steps that change state and can't simply be repeated.
qint64 medir(const QString &nome, const std::function<QString()> &f)
{
    QElapsedTimer t;
    t.start();
    const QString extra = f();
    const qint64 ms = t.elapsed();
    linha(nome, ms, extra);
    return ms;
}

// The values are bound by position, so the list must follow the order and number of the question
// marks in the prepared statement. Executing resets the bind position, which is what lets one
// prepared query be reused for thousands of rows.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// Papéis misturados: 1 em 4 proprietária, 1 em 5 inquilina (com fiadora), 1 em 12 condômina,
// síndicas, fornecedoras, corretoras e advogadas marcadas à mão, algumas inativas.
bool montar(int total)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction around every insert; without it SQLite would commit each row on its own, and
    // building the data would take far longer than what is being measured.
    db.transaction();
    const QStringList nomes = {QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia"),
                               QStringLiteral("Diego"), QStringLiteral("Élida"), QStringLiteral("Fábio"),
                               QStringLiteral("Gisele"), QStringLiteral("Hugo"), QStringLiteral("Íris"),
                               QStringLiteral("João")};
    const QStringList sobrenomes = {QStringLiteral("Silva"), QStringLiteral("Souza"), QStringLiteral("Oliveira"),
                                    QStringLiteral("Pereira"), QStringLiteral("Ávila"), QStringLiteral("Costa"),
                                    QStringLiteral("Martins"), QStringLiteral("Araújo")};
    const QStringList cidades = {QStringLiteral("Joinville"), QStringLiteral("Blumenau"), QStringLiteral("Chapecó"),
                                 QStringLiteral("Florianópolis"), QString()};
    // Queries built without arguments use the default connection, so the database must already be
    // open when this function is called.
    QSqlQuery p, im, ip, ct, cp, co, gr, pg, pp;
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, tipo_pessoa, nome, cpf_cnpj, celular, email, cidade, uf, ativo) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (?, ?)"));
    ip.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (?, ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (?, ?, ?)"));
    cp.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, ?)"));
    co.prepare(QStringLiteral("INSERT INTO cotas (id_imovel, id_responsavel, ativo) VALUES (?, ?, 1)"));
    gr.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome, id_sindico) VALUES (?, 'condominio', ?, ?)"));
    pg.prepare(QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (?, ?, ?)"));
    pp.prepare(QStringLiteral("INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (?, ?, ?)"));
    // Both counters double as the ids handed out. Ids from 1 to imovel all exist, and the modulo
    // picks below rely on that.
    int imovel = 0;
    int contrato = 0;
    for (int i = 1; i <= total; ++i) {
        const bool pj = i % 9 == 0;
        // Ten first names and eight surnames give only 80 pairs, so the number at the end is what
        // keeps each name unique: person 25 is "Fábio Oliveira 25".
        const QString nome = nomes.at(i % nomes.size()) + QLatin1Char(' ') + sobrenomes.at((i / 10) % sobrenomes.size())
                             + QStringLiteral(" %1").arg(i);
        // Every group keeps a fixed width, since 100 + x % 899 stays between 100 and 998, and 10 +
        // i % 89 between 10 and 98. Person 9 gets 19.109.163/0001-19 and person 1 gets
        // 101.103.111-11.
        const QString doc = pj ? QStringLiteral("%1.%2.%3/0001-%4")
                                     .arg(10 + i % 89)
                                     .arg(100 + i % 899)
                                     .arg(100 + (i * 7) % 899)
                                     .arg(10 + i % 89)
                               : QStringLiteral("%1.%2.%3-%4")
                                     .arg(100 + i % 899)
                                     .arg(100 + (i * 3) % 899)
                                     .arg(100 + (i * 11) % 899)
                                     .arg(10 + i % 89);
        // The fifth city is empty, and the state is left empty by the same remainder (i % 5 == 4),
        // so both are missing together. One person in 40 is inactive.
        if (!exec(p, {i, pj ? QStringLiteral("PJ") : QStringLiteral("PF"), nome, doc,
                      QStringLiteral("(47) 9%1-%2").arg(1000 + i % 8999).arg(1000 + (i * 13) % 8999),
                      QStringLiteral("pessoa%1@exemplo.com.br").arg(i), cidades.at(i % cidades.size()),
                      i % 5 == 4 ? QString() : QStringLiteral("SC"), i % 40 == 0 ? 0 : 1}))
            return false;
        // Owners get one to three properties each: person 4 gets two, person 8 three, person 12
        // one.
        if (i % 4 == 0) {
            for (int k = 0; k < 1 + i % 3; ++k) {
                ++imovel;
                if (!exec(im, {imovel, QStringLiteral("Apto %1").arg(imovel)}) || !exec(ip, {imovel, i}))
                    return false;
            }
        }
        // The first property appears at person 4, so person 1 gets no contract; the test on imovel
        // also prevents a modulo by zero. Person 6 opens contract 1 on property 1 + 1 % 2 = 2. A
        // remainder of 1 by 15 closes one contract in three. The guarantor is the next person,
        // whose row is inserted on the following turn, so the comparison with total avoids
        // pointing past the last one.
        if (i % 5 == 1 && imovel > 0) {
            ++contrato;
            if (!exec(ct, {contrato, 1 + contrato % imovel, i % 15 == 1 ? QStringLiteral("encerrado") : QStringLiteral("ativo")})
                || !exec(cp, {contrato, i, QStringLiteral("locatario")})
                || (i + 1 <= total && !exec(cp, {contrato, i + 1, QStringLiteral("fiador")})))
                return false;
        }
        // The same guard against zero properties: person 3 is skipped and person 15, with six
        // properties so far, answers for number 1 + 15 % 6 = 4.
        if (i % 12 == 3 && imovel > 0 && !exec(co, {1 + i % imovel, i}))
            return false;
        if (i % 500 == 7 && !exec(gr, {i, QStringLiteral("Condomínio %1").arg(i), i}))
            return false;
        // Half of these payment rows belong to people who are not suppliers: person 7 has a row
        // with fornecedor 0, person 14 is an "Encanador".
        if (i % 7 == 0 && !exec(pg, {i, i % 14 == 0 ? 1 : 0, i % 14 == 0 ? QStringLiteral("Encanador") : QString()}))
            return false;
        if (i % 50 == 5 && !exec(pp, {i, QStringLiteral("corretor"), QStringLiteral("SC %1").arg(i)}))
            return false;
        if (i % 333 == 8 && !exec(pp, {i, QStringLiteral("advogado"), QStringLiteral("%1-F").arg(i)}))
            return false;
        // These people also fall in the tenant branch above, as 11 and 1011 leave remainder 1 by
        // 5. So the role marked by hand meets an active contract (person 11) and a closed one
        // (person 2011).
        if (i % 1000 == 11 && (!exec(pp, {i, QStringLiteral("cadastro_manual"), QString()})
                               || !exec(pp, {i, QStringLiteral("inquilino"), QString()})))
            return false;
    }
    return db.commit();
}

// As consultas dos vínculos de muitas pessoas (PapeisPessoa::vinculos acima de 500 pessoas: as tabelas inteiras)
const QStringList consultasDosVinculos = {
    QStringLiteral("SELECT id_pessoa, COUNT(*) FROM imovel_proprietarios WHERE 1 = 1 GROUP BY id_pessoa"),
    QStringLiteral("SELECT cp.id_pessoa, cp.papel, COUNT(*) FROM contrato_pessoas cp JOIN contratos c ON c.id = "
                   "cp.id_contrato WHERE c.situacao = 'ativo' AND cp.papel IN ('locatario', 'fiador') "
                   "GROUP BY cp.id_pessoa, cp.papel"),
    QStringLiteral("SELECT id_responsavel, COUNT(*) FROM cotas WHERE ativo = 1 GROUP BY id_responsavel"),
    QStringLiteral("SELECT id_sindico, COUNT(*) FROM grupos WHERE ativo = 1 GROUP BY id_sindico"),
    QStringLiteral("SELECT id_pessoa, servico FROM pessoas_pagamento WHERE fornecedor = 1"),
    QStringLiteral("SELECT id_pessoa, papel, registro FROM pessoa_papeis WHERE 1 = 1"),
};

// O piso: as mesmas consultas lidas até o fim pelo sqlite3 puro
qint64 piso(const QStringList &consultas)
{
    // Opened outside the timed block, so the floor counts the reading alone and not the opening.
    // It is a separate connection and sees only what has been committed.
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    return Medida::melhorUs([&] {
        for (const QString &sql : consultas)
            banco.ler(sql);
    });
}

// Quanto o escolhedor leva para aparecer cheio e para refazer a lista a uma busca (o melhor de 5)
void medirEscolhedor(const QString &papel, const QString &busca, const QStringList &pisoAbrir,
                     const QStringList &pisoBusca)
{
    // -1 stands for "not measured yet"; the first round replaces it and the later ones keep the
    // smaller time.
    qint64 abrir = -1;
    qint64 buscar = -1;
    int linhasAbertas = 0;
    int linhasBusca = 0;
    for (int vez = 0; vez < 5; ++vez) {
        QElapsedTimer t;
        t.start();
        // Queued before the call below because that call holds control until the dialog closes.
        // The zero timer fires once the dialog's own event loop is turning, which is when the
        // dialog can be found as the active modal widget. Capturing the locals by reference relies
        // on this running before the round ends.
        QTimer::singleShot(0, qApp, [&]() {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Read before touching the dialog, so it covers building, filling and reaching the
            // event loop, and none of the lookups below. Nanoseconds divided by 1000 give
            // microseconds.
            const qint64 a = t.nsecsElapsed() / 1000;
            abrir = abrir < 0 ? a : std::min(abrir, a);
            auto *tabela = dlg->findChild<QTableView *>();
            linhasAbertas = tabela->model()->rowCount();
            auto *linha = dlg->findChild<QLineEdit *>();
            QElapsedTimer b;
            b.start();
            // setText emits textChanged directly, so whatever is directly connected to it has
            // finished when the clock is read on the next line. The row count is taken afterwards,
            // outside the time.
            linha->setText(busca);
            const qint64 us = b.nsecsElapsed() / 1000;
            buscar = buscar < 0 ? us : std::min(buscar, us);
            linhasBusca = tabela->model()->rowCount();
            // Closes the dialog so that escolher returns and the next round can start.
            dlg->reject();
        });
        EscolherPessoa::escolher(nullptr, QStringLiteral("Escolher"), 0, papel);
    }
    const QString qual = papel.isEmpty() ? QString() : QStringLiteral(" (%1 primeiro)").arg(papel);
    Medida::comparar(QStringLiteral("escolhedor%1: abrir, %2 linhas").arg(qual).arg(linhasAbertas), abrir,
                     piso(pisoAbrir), 2);
    Medida::comparar(QStringLiteral("escolhedor: busca \"%1\", %2 linhas").arg(busca).arg(linhasBusca), buscar,
                     piso(pisoBusca), 2);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which picks the platform plugin when it is built. It also
    // replaces any value given on the command line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 20000;
    // Holds the database and the settings, and is deleted with its contents when main returns.
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    // On Unix this keeps the user's real settings from influencing the windows or being changed by
    // them. It has to run before the first QSettings is created.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        saida << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    medir(QStringLiteral("montar %1 pessoas com papéis misturados").arg(total), [&] {
        return montar(total) ? QString() : QStringLiteral("(FALHOU)");
    });

    // Active people only, leaving out the one in 40 that montar marks inactive. The ids feed the
    // links measurement and pick the person opened in the record further down.
    QList<int> ids;
    QSqlQuery q(QStringLiteral("SELECT id FROM pessoas WHERE ativo = 1"));
    while (q.next())
        ids << q.value(0).toInt();

    {
        // Filled by the first measurement and reused by the key and sorting ones, so
        // Pessoas::lista has to run first.
        QVector<Pessoas::ItemDaLista> itens;
        Medida::figura(QStringLiteral("Pessoas::lista (as linhas e os vínculos)"),
                       Medida::melhorUs([&] { itens = Pessoas::lista(QString(), false, QString(), true); }));
        Medida::figura(QStringLiteral("chaveAlfabetica"), Medida::melhorUs([&] {
                           qsizetype n = 0;
                           for (const Pessoas::ItemDaLista &i : std::as_const(itens))
                               n += Pessoas::chaveAlfabetica(i.nome).size();
                       }));
        Medida::figura(QStringLiteral("Pessoas::paraEscolher"),
                       Medida::melhorUs([&] { Pessoas::paraEscolher(QString(), 0, QString()); }));
        Medida::figura(QStringLiteral("PapeisPessoa::vinculos"),
                       Medida::melhorUs([&] { PapeisPessoa::vinculos(ids); }));
        Medida::figura(QStringLiteral("Pessoas::ordenarParaATela (nome)"), Medida::melhorUs([&] {
                           Pessoas::ordenarParaATela(itens, 0, false);
                       }));
    }
    {
        // Created inside the timed function but declared outside, because the same window serves
        // every measurement of this block. It has no parent, hence the delete at the end.
        PessoasListaView *tela = nullptr;
        medir(QStringLiteral("PessoasListaView: montar e carregar"), [&] {
            tela = new PessoasListaView;
            return tela->findChild<QLabel *>(QStringLiteral("contagem"))->text();
        });
        // Shown and drawn before the reload is measured; otherwise the cost of the first layout
        // and paint would fall into a later figure.
        tela->resize(1200, 760);
        tela->show();
        QApplication::processEvents();
        // The floor for a reload is the people query plus all the link queries, since the window
        // needs both to fill its rows.
        QStringList consultas{QStringLiteral("SELECT id, nome, cpf_cnpj, celular, email, cidade, uf, ativo FROM pessoas "
                                             "WHERE ativo = 1")};
        consultas << consultasDosVinculos;
        Medida::comparar(QStringLiteral("PessoasListaView: recarregar (%1 pessoas)").arg(ids.size()),
                         Medida::melhorUs([&] { tela->carregar(); }), piso(consultas), 2);
        const auto porColuna = [&](int c, const char *nome) {
            medir(QStringLiteral("PessoasListaView: ordenar por %1").arg(QString::fromUtf8(nome)), [&] {
                tela->ordenarPor(c);
                return QString();
            });
        };
        porColuna(4, "Cidade");
        porColuna(2, "Celular");
        porColuna(5, "Vínculos");
        // The order of these three calls matters: they ask for the same column in a row, and the
        // labels count on the direction turning at each repeat.
        porColuna(0, "Nome");
        porColuna(0, "Nome (decrescente)");
        porColuna(0, "Nome");
        // Searched by type alone, so it gets the first line edit found in the window; a second one
        // added there could change which field is measured. The check box and the table below are
        // found the same way.
        auto *busca = tela->findChild<QLineEdit *>();
        // Each text replaces the previous one with no clearing in between. "47 91" aims at the
        // cell numbers: person 100 has (47) 91100-2300.
        for (const QString &texto : {QStringLiteral("Silva"), QStringLiteral("47 91"), QStringLiteral("Joinville")})
            medir(QStringLiteral("PessoasListaView: busca \"%1\"").arg(texto), [&] {
                busca->setText(texto);
                return tela->findChild<QLabel *>(QStringLiteral("contagem"))->text();
            });
        // Cleared outside the timing so the next step measures the whole list and not the matches
        // for the last city.
        busca->clear();
        medir(QStringLiteral("PessoasListaView: mostrar também as inativas"), [&] {
            tela->findChild<QCheckBox *>()->setChecked(true);
            return tela->findChild<QLabel *>(QStringLiteral("contagem"))->text();
        });
        auto *tabela = tela->findChild<QTableView *>();
        medir(QStringLiteral("PessoasListaView: escolher uma linha (botões e conferências)"), [&] {
            tabela->selectRow(tabela->model()->rowCount() / 2);
            return QString();
        });
        delete tela;
    }

    // The record is destroyed when the function returns, still inside the timed span. ids.value
    // gives 0 instead of failing if there are no active people.
    medir(QStringLiteral("ficha (PessoasView) montada e com uma pessoa"), [&] {
        PessoasView ficha;
        ficha.usarComoFicha();
        ficha.abrirPessoa(ids.value(ids.size() / 2), false);
        return QString();
    });
    // Here usarComoFicha is not called, and the window is shown with its events processed, so
    // layout and painting are part of the time.
    medir(QStringLiteral("ficha com a lista à vista (painel cheio)"), [&] {
        PessoasView ficha;
        ficha.resize(1200, 760);
        ficha.show();
        QApplication::processEvents();
        return QString();
    });

    const QString todas = QStringLiteral("SELECT id, nome, cpf_cnpj, celular FROM pessoas WHERE ativo = 1 AND id <> 0");
    // The name gets its wildcards from the statement, while the digits must bring their own. Both
    // go in through a single arg call, so a percent sign inside one value is not taken as a place
    // marker for the other.
    const auto comBusca = [&](const QString &nome, const QString &digitos) {
        return todas
               + QStringLiteral(" AND (nome LIKE '%%1%' OR REPLACE(REPLACE(REPLACE(cpf_cnpj, '.', ''), '-', ''), '/', '') "
                                "LIKE '%2' OR REPLACE(REPLACE(REPLACE(REPLACE(celular, '(', ''), ')', ''), '-', ''), ' ', "
                                "'') LIKE '%2')")
                     .arg(nome, digitos);
    };
    const QString papeis = QStringLiteral("SELECT id_pessoa FROM pessoa_papeis WHERE papel = 'corretor'");
    // "Souza" has no digits, so the digits pattern is a control character that appears in no
    // document or phone: those comparisons are still carried out but match nothing.
    medirEscolhedor(QString(), QStringLiteral("Souza"), {todas}, {comBusca(QStringLiteral("Souza"), QChar(0x0001))});
    // With a role to put first, the floor gains the query that reads who has that role, both on
    // opening and on searching.
    medirEscolhedor(QStringLiteral("corretor"), QStringLiteral("123"), {papeis, todas},
                    {papeis, comBusca(QStringLiteral("123"), QStringLiteral("%123%"))});
    return 0;
}

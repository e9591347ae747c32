// Medição da lista "Imóveis", da árvore da tela dos imóveis e do escolhedor de imóvel.
// Uso: build/bench/bench_imoveis [unidades] [grupos] [pessoas]   (padrão 10000, 400, 12000)
#include "banco/DbLocal.h"
#include "imoveis/Imoveis.h"
#include "imoveis/ImoveisListaView.h"
#include "imoveis/ImoveisView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>
#include <functional>

namespace {
QTextStream saida(stdout);

void medir(const QString &nome, const std::function<QString()> &f)
{
    QElapsedTimer t;
    t.start();
    const QString obs = f();
    saida << nome.leftJustified(62, QLatin1Char('.')) << ' ' << QString::number(t.elapsed()).rightJustified(7) << " ms"
          << (obs.isEmpty() ? QString() : QStringLiteral("  (") + obs + QLatin1Char(')')) << Qt::endl;
}

bool montar(int unidades, int grupos, int pessoas)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"));
    for (int i = 1; i <= pessoas; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Pessoa %1 da Silva").arg(i));
        q.addBindValue(QStringLiteral("%1").arg(10000000000LL + i));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cidade, uf) VALUES (?, ?, ?, ?, ?, 'Centro', 'Curitiba', 'PR')"));
    for (int g = 1; g <= grupos; ++g) {
        const QString tipo = g % 10 == 0 ? QStringLiteral("loteamento") : g % 2 ? QStringLiteral("predio") : QStringLiteral("condominio");
        q.addBindValue(g);
        q.addBindValue(tipo);
        q.addBindValue(QStringLiteral("Grupo %1").arg(g));
        q.addBindValue(QStringLiteral("Rua %1").arg(g));
        q.addBindValue(QString::number(g));
        if (!q.exec())
            return false;
    }
    // 4% avulsas, o resto distribuído pelos grupos
    QSqlQuery u, lote, dono, contrato, parte;
    u.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, complemento, cidade, uf, matricula) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, 'Curitiba', 'PR', ?)"));
    lote.prepare(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, situacao) VALUES (?, ?, ?, ?)"));
    dono.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    contrato.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (?, ?, ?)"));
    parte.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"));
    const int avulsas = unidades / 25;
    for (int i = 1; i <= unidades; ++i) {
        const int g = i <= avulsas ? 0 : 1 + (i % grupos);
        const bool ehLote = g > 0 && g % 10 == 0;
        u.addBindValue(i);
        u.addBindValue(g);
        u.addBindValue(ehLote ? QStringLiteral("terreno") : i % 3 ? QStringLiteral("apartamento") : QStringLiteral("sala"));
        u.addBindValue(ehLote ? QStringLiteral("Lote %1").arg(i) : QStringLiteral("Apto %1").arg(i));
        u.addBindValue(g == 0 ? QStringLiteral("Rua Avulsa %1").arg(i) : QString(QLatin1String("")));
        u.addBindValue(g == 0 ? QString::number(i) : QString(QLatin1String("")));
        u.addBindValue(QStringLiteral("ap %1").arg(i));
        u.addBindValue(QStringLiteral("M-%1").arg(i));
        if (!u.exec())
            return false;
        if (ehLote) {
            lote.addBindValue(i);
            lote.addBindValue(QStringLiteral("Q%1").arg(i % 7));
            lote.addBindValue(QString::number(i));
            lote.addBindValue(i % 4 ? QStringLiteral("disponivel") : QStringLiteral("vendido"));
            if (!lote.exec())
                return false;
        }
        // 12.000 donos: um por unidade e um segundo em cada cinco
        const int nDonos = i % 5 == 0 ? 2 : 1;
        for (int d = 0; d < nDonos; ++d) {
            dono.addBindValue(i);
            dono.addBindValue(1 + (i * 7 + d * 13) % pessoas);
            dono.addBindValue(nDonos == 1 ? 100.0 : 50.0);
            if (!dono.exec())
                return false;
        }
        if (i % 2 == 0) {
            contrato.addBindValue(i);
            contrato.addBindValue(i);
            contrato.addBindValue(i % 4 == 0 ? QStringLiteral("ativo") : QStringLiteral("encerrado"));
            if (!contrato.exec())
                return false;
            parte.addBindValue(i);
            parte.addBindValue(1 + (i * 11) % pessoas);
            if (!parte.exec())
                return false;
        }
    }
    return db.commit();
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir pasta;
    // Configurações do usuário numa pasta temporária: a medição não mexe nas de verdade
    qputenv("XDG_CONFIG_HOME", pasta.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    const int unidades = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const int grupos = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 400;
    const int pessoas = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 12000;
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        saida << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    medir(QStringLiteral("montar %1 unidades, %2 grupos, %3 pessoas").arg(unidades).arg(grupos).arg(pessoas),
          [&] { return montar(unidades, grupos, pessoas) ? QString() : QStringLiteral("FALHOU"); });

    medir(QStringLiteral("rótulos de todas as unidades (Imoveis::rotulos)"),
          [] { return QStringLiteral("%1 unidades").arg(Imoveis::rotulos(false).size()); });
    medir(QStringLiteral("os mesmos rótulos uma consulta por unidade (como antes)"), [unidades] {
        int n = 0;
        for (int i = 1; i <= unidades; ++i) {
            n += Imoveis::descricao(i).size() + Imoveis::enderecoCompleto(i).size() + Imoveis::situacao(i).size()
                 + Imoveis::proprietarios(i).size();
        }
        return QStringLiteral("%1 caracteres").arg(n);
    });

    ImoveisListaView *lista = nullptr;
    medir(QStringLiteral("abrir a lista \"Imóveis\" (loteamentos fechados)"), [&] {
        lista = new ImoveisListaView;
        return QStringLiteral("%1 linhas").arg(lista->findChild<QTableWidget *>()->rowCount());
    });
    medir(QStringLiteral("lista: abrir todos"), [&] {
        lista->abrirFecharTodos(true);
        return QStringLiteral("%1 linhas").arg(lista->findChild<QTableWidget *>()->rowCount());
    });
    medir(QStringLiteral("lista: recarga com tudo aberto"), [&] {
        lista->carregar();
        return QString();
    });
    medir(QStringLiteral("lista: uma tecla da busca (\"Pessoa 77\")"), [&] {
        lista->findChild<QLineEdit *>()->setText(QStringLiteral("Pessoa 77"));
        return QStringLiteral("%1 linhas").arg(lista->findChild<QTableWidget *>()->rowCount());
    });
    medir(QStringLiteral("lista: ordenar por proprietário"), [&] {
        lista->findChild<QLineEdit *>()->clear();
        lista->ordenarPor(4);
        return QString();
    });
    delete lista;

    ImoveisView *tela = nullptr;
    medir(QStringLiteral("abrir a tela dos imóveis (árvore)"), [&] {
        tela = new ImoveisView;
        return QStringLiteral("%1 nós no topo").arg(tela->findChild<QTreeWidget *>()->topLevelItemCount());
    });
    medir(QStringLiteral("árvore: uma tecla da busca (\"Rua 3\")"), [&] {
        tela->findChild<QLineEdit *>(QStringLiteral("buscaArvore"))->setText(QStringLiteral("Rua 3"));
        return QStringLiteral("%1 nós no topo").arg(tela->findChild<QTreeWidget *>()->topLevelItemCount());
    });
    medir(QStringLiteral("ficha de uma unidade dentro da árvore"), [&] {
        tela->abrirImovel(unidades / 2, false);
        return QString();
    });
    delete tela;

    qint64 tecla = -1;
    medir(QStringLiteral("escolhedor de imóvel: abrir com todas as ativas"), [&] {
        QTimer::singleShot(0, [&tecla] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                QElapsedTimer t;
                t.start();
                m->findChild<QLineEdit *>()->setText(QStringLiteral("Apto 77"));
                tecla = t.elapsed();
                m->close();
            }
        });
        QElapsedTimer t;
        t.start();
        Imoveis::escolher(nullptr, QStringLiteral("Escolher o imóvel"));
        return QStringLiteral("sem a busca: %1 ms").arg(t.elapsed() - tecla);
    });
    medir(QStringLiteral("escolhedor: uma tecla da busca (\"Apto 77\")"), [&] { return QStringLiteral("%1 ms medidos dentro").arg(tecla); });
    return 0;
}

// Medição da tela "Documentos" com muitos documentos guardados (cada um com os seus bytes de PDF no
// banco), ao lado do piso: as mesmas consultas lidas até o fim pelo sqlite3 puro.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_documentos_lista [documentos] [KB por PDF]   (padrão 20000, 30)
#include "apoio/Medida.h"
#include "banco/DbLocal.h"
#include "documentos/DocumentosView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace {

// O que a tela lê ao abrir: a lista com a assinatura de cada documento e se há pedidos aguardando
QString consultaDaLista(const QString &contexto)
{
    return QStringLiteral(
               "SELECT d.id, d.criado_em, d.nome_arquivo, d.contexto, a.id, a.situacao, a.assinados, a.total, a.teste "
               "FROM documentos_emitidos d "
               "LEFT JOIN (SELECT doc, MAX(id) AS ultimo FROM ("
               "SELECT id_documento AS doc, id FROM assinaturas "
               "UNION ALL SELECT id_documento_assinado, id FROM assinaturas WHERE id_documento_assinado <> 0"
               ") GROUP BY doc) u ON u.doc = d.id "
               "LEFT JOIN assinaturas a ON a.id = u.ultimo "
               "WHERE '%1' = '' OR d.contexto = '%1' ORDER BY d.id DESC")
        .arg(contexto);
}
const QString kAguardando = QStringLiteral("SELECT 1 FROM assinaturas WHERE situacao = 'aguardando' LIMIT 1");

bool montar(int total, int kb)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    const QStringList contextos = {QStringLiteral("contrato"), QStringLiteral("lancamento"), QStringLiteral("pessoa"),
                                   QStringLiteral("balancete"), QStringLiteral("repasse"), QStringLiteral("venda")};
    QSqlQuery d;
    d.prepare(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, conteudo, "
                             "criado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery a;
    a.prepare(QStringLiteral("INSERT INTO assinaturas (id_documento, id_documento_assinado, situacao, assinados, total, "
                             "teste) VALUES (?, ?, ?, ?, ?, ?)"));
    QRandomGenerator gerador(42);
    // Bytes que não se comprimem, como os de um PDF de verdade
    QByteArray base(kb * 1024, Qt::Uninitialized);
    for (char &c : base)
        c = char(gerador.bounded(256));
    base.replace(0, 9, "%PDF-1.4\n");
    const QDateTime inicio(QDate(2022, 1, 1), QTime(8, 0));
    for (int i = 1; i <= total; ++i) {
        QByteArray pdf = base;
        pdf.replace(9, 4, reinterpret_cast<const char *>(&i), 4);
        // Alguns vieram de outro computador da rede e os bytes ainda não chegaram
        const bool semBytes = i % 97 == 0;
        d.addBindValue(i % 50 == 0 ? qint64(20000000) + i : qint64(i));
        d.addBindValue(contextos.at(i % contextos.size()));
        d.addBindValue(1 + i % 3000);
        d.addBindValue(QStringLiteral("Contrato de locação residencial - Apto %1 - Ana Souza.pdf").arg(i));
        d.addBindValue(qint64(pdf.size()));
        d.addBindValue(semBytes ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(pdf));
        d.addBindValue(i % 400 == 0 ? QString()
                                    : inicio.addSecs(qint64(i) * 3700).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (!d.exec())
            return false;
        // Um em 40 foi mandado para assinar; parte já voltou assinada (a cópia é outro documento)
        if (i % 40 == 0) {
            const QString situacao = i % 120 == 0 ? QStringLiteral("assinado")
                                     : i % 200 == 0 ? QStringLiteral("recusado")
                                                    : QStringLiteral("aguardando");
            a.addBindValue(i);
            a.addBindValue(situacao == QLatin1String("assinado") ? i + 1 : 0);
            a.addBindValue(situacao);
            a.addBindValue(situacao == QLatin1String("assinado") ? 2 : 1);
            a.addBindValue(2);
            a.addBindValue(i % 7 == 0 ? 1 : 0);
            if (!a.exec())
                return false;
        }
    }
    return db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 20000;
    const int kb = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 30;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (!montar(total, kb)) {
        Medida::saida() << "não montou o banco" << Qt::endl;
        return 1;
    }
    Medida::figura(QStringLiteral("montar %1 documentos de %2 KB").arg(total).arg(kb), t.nsecsElapsed() / 1000);

    const Medida::Sqlite sqlite(DbLocal::caminhoDb());
    const auto piso = [&](const QStringList &consultas) {
        return Medida::melhorUs([&] {
            for (const QString &sql : consultas)
                if (sqlite.ler(sql) < 0)
                    qFatal("consulta do piso não roda: %s", qPrintable(sql));
        });
    };

    // Da construção da tela ao modelo cheio; a destruição fica fora da conta
    int linhas = 0;
    qint64 abrir = -1;
    for (int vez = 0; vez < 5; ++vez) {
        QElapsedTimer relogio;
        relogio.start();
        auto tela = std::make_unique<DocumentosView>();
        linhas = tela->findChild<QTableView *>()->model()->rowCount();
        const qint64 us = relogio.nsecsElapsed() / 1000;
        abrir = abrir < 0 ? us : std::min(abrir, us);
    }
    if (linhas != total)
        Medida::saida() << "a lista tem " << linhas << " linhas, esperadas " << total << Qt::endl;
    Medida::comparar(QStringLiteral("DocumentosView: abrir com a lista cheia (%1)").arg(linhas), abrir,
                     piso({consultaDaLista(QString()), kAguardando}), 2);

    {
        DocumentosView tela;
        tela.resize(1200, 760);
        tela.show();
        QApplication::processEvents();
        Medida::comparar(QStringLiteral("DocumentosView: recarregar, à vista (%1)").arg(linhas),
                         Medida::melhorUs([&] { tela.carregar(); }), piso({consultaDaLista(QString()), kAguardando}), 2);
        auto *filtro = tela.findChild<QComboBox *>();
        // Sem o adaptador configurado o filtro só tem "Todos": filtra-se pelo mesmo caminho do combo
        filtro->addItem(QStringLiteral("Contrato"), QStringLiteral("contrato"));
        int contratos = 0;
        qint64 filtrar = -1;
        for (int vez = 0; vez < 5; ++vez) {
            filtro->setCurrentIndex(0);
            QElapsedTimer relogio;
            relogio.start();
            filtro->setCurrentIndex(filtro->count() - 1);
            contratos = tela.findChild<QTableView *>()->model()->rowCount();
            const qint64 us = relogio.nsecsElapsed() / 1000;
            filtrar = filtrar < 0 ? us : std::min(filtrar, us);
        }
        Medida::comparar(QStringLiteral("DocumentosView: Todos -> Contrato (%1 linhas)").arg(contratos), filtrar,
                         piso({consultaDaLista(QStringLiteral("contrato")), kAguardando}), 2);
    }

    // Para comparar: o que custaria ler também os bytes (o que a lista nunca faz)
    Medida::figura(QStringLiteral("sqlite3: a mesma lista lendo também conteudo"),
                   piso({QStringLiteral("SELECT id, criado_em, nome_arquivo, contexto, conteudo FROM documentos_emitidos "
                                        "ORDER BY id DESC")}));

    return 0;
}

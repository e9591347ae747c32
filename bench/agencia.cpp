// Cria uma imobiliária de mentira, sempre a mesma (semente fixa), numa pasta de dados: pequena (200
// contratos), media (2.000) ou grande (5.000 contratos, 20 mil pessoas, 10 mil imóveis, dez anos de livro).
// Tudo gravado pelas operações dos modelos (apoio/Agencia.h). Diz quanto tempo levou e o tamanho do banco.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_agencia <pequena|media|grande> <pasta> [--hoje yyyy-MM-dd] [--anos N]
// Sem --hoje, o hoje é a data de hoje; com a mesma data a pasta sai igual.
#include "apoio/Agencia.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    QStringList soltos;
    QDate hoje = QDate::currentDate();
    int anos = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--hoje") && i + 1 < args.size())
            hoje = QDate::fromString(args[++i], Qt::ISODate);
        else if (args[i] == QLatin1String("--anos") && i + 1 < args.size())
            anos = args[++i].toInt();
        else
            soltos << args[i];
    }
    Agencia::Tamanho t = soltos.isEmpty() ? Agencia::Tamanho{} : Agencia::tamanho(soltos.at(0));
    if (t.contratos == 0 || soltos.size() < 2 || !hoje.isValid() || anos < 0) {
        out << "Uso: bench_agencia <pequena|media|grande> <pasta> [--hoje aaaa-mm-dd] [--anos N]" << Qt::endl;
        return 2;
    }
    if (anos > 0)
        t.anos = anos;
    const QString pasta = QDir(soltos.at(1)).absolutePath();
    if (QFileInfo::exists(pasta + QStringLiteral("/db/tarvelo.db"))) {
        out << "Já há um banco em " << pasta << "/db: escolha uma pasta nova." << Qt::endl;
        return 2;
    }
    DbLocal::usarPastaDeDados(pasta);
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        out << "O banco não abriu: " << erro << Qt::endl;
        return 1;
    }
    QElapsedTimer relogio;
    relogio.start();
    Agencia::Gerador g(t, hoje);
    const Agencia::Resultado r = g.gerar([&](const QString &etapa) {
        out << QStringLiteral("  %1 s  %2").arg(relogio.elapsed() / 1000.0, 7, 'f', 1).arg(etapa) << Qt::endl;
    });
    const double segundos = relogio.elapsed() / 1000.0;
    DbLocal::fechar();
    if (!r.ok) {
        out << "Falhou: " << r.erro << Qt::endl;
        return 1;
    }
    QSqlDatabase::removeDatabase(QString());
    const qint64 bytes = QFileInfo(pasta + QStringLiteral("/db/tarvelo.db")).size();
    out << QStringLiteral("Imobiliária %1 (hoje %2, %3 anos) em %4\n").arg(t.nome, hoje.toString(Qt::ISODate)).arg(t.anos).arg(pasta)
        << QStringLiteral("  %1 pessoas, %2 grupos, %3 imóveis, %4 contratos (%5 encerrados), %6 reajustes\n")
               .arg(r.pessoas).arg(r.grupos).arg(r.imoveis).arg(r.contratos).arg(r.encerrados).arg(r.reajustes)
        << QStringLiteral("  %1 lançamentos gerados, %2 recebimentos, %3 repasses, %4 contas, %5 documentos, %6 despesas de condomínio\n")
               .arg(r.lancamentos).arg(r.recebidos).arg(r.repasses).arg(r.contas).arg(r.documentos).arg(r.despesas)
        << QStringLiteral("  feita em %1 s; o banco tem %2 MB").arg(segundos, 0, 'f', 1).arg(bytes / 1048576.0, 0, 'f', 1) << Qt::endl;
    return 0;
}

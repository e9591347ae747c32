// Medição do programa sobre uma imobiliária criada por bench_agencia (a grande, de preferência): cada número
// que importa ao usuário (a partida até o login, cada lista cheia, o escolhedor, os lançamentos do mês, o diálogo de
// gerar o mês, o informe para o IR, a geração do mês, a tela de receber, o recibo e a fatura em PDF, os repasses do
// mês), várias vezes, com a mediana, ao lado do piso: as
// mesmas consultas (as mesmas linhas) lidas pelo sqlite3 de linha de comando (/usr/bin/sqlite3) no mesmo
// banco, na mesma rodada, alternado com o programa. Imprime uma tabela: número, mediana do programa, mediana
// do piso, a razão e, nas telas que abrem na linha da janela, o alvo (dentro de 2× o piso). O banco não muda: a
// geração do mês só propõe.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_agencia_medida <pasta da imobiliária> [vezes]   (padrão 5)
#include "apoio/DesenhoDeMedida.h"
#include "apoio/Medida.h"
#include "apoio/PisosDasListas.h"
#include "banco/DbLocal.h"
#include "contratos/ContratosListaView.h"
#include "contratos/ListaDeContratos.h"
#include "financeiro/Repasses.h"
#include "imoveis/ImoveisListaView.h"
#include "informes/InformeIr.h"
#include "informes/InformeIrView.h"
#include "janela/Partida.h"
#include "lancamentos/CobrancasView.h"
#include "lancamentos/Fatura.h"
#include "lancamentos/GerarMesDialog.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/LancamentosView.h"
#include "lancamentos/ReceberDialog.h"
#include "lancamentos/Recibo.h"
#include "pessoas/EscolherPessoa.h"
#include "pessoas/PessoasListaView.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

qint64 mediana(std::vector<qint64> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

qint64 pisoUs(const QString &banco, const QStringList &consultas) { return PisosDasListas::pisoUs(banco, consultas); }

struct Linha
{
    QString nome;
    qint64 programa = 0;
    qint64 piso = 0;
    bool comAlvo = false; // dentro de 2× o piso
    bool pisoSemSqlite = false; // o piso é outra conta do programa (sem a partida do sqlite3 a descontar)
};


QString lista(const QList<qint64> &ids)
{
    QStringList t;
    for (qint64 id : ids)
        t << QString::number(id);
    return t.isEmpty() ? QStringLiteral("0") : t.join(QLatin1Char(','));
}

int linhasDe(QWidget *w)
{
    int n = 0;
    for (QTableView *t : w->findChildren<QTableView *>())
        n = std::max(n, t->model() ? t->model()->rowCount() : 0);
    return n;
}

qint64 umInteiro(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : 0;
}

// Fecha o diálogo modal assim que ele aparece, anotando quanto levou desde `t`
void fecharAoAparecer(QElapsedTimer *t, qint64 *us)
{
    QTimer::singleShot(0, qApp, [t, us] {
        *us = t->nsecsElapsed() / 1000;
        if (QWidget *m = QApplication::activeModalWidget())
            m->close();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    Medida::calarAvisoDoOffscreen();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        Medida::saida() << "Uso: bench_agencia_medida <pasta da imobiliária> [vezes]" << Qt::endl;
        return 2;
    }
    const QString pasta = QDir(args.at(0)).absolutePath();
    const int vezes = std::max(1, args.value(1, QStringLiteral("5")).toInt());
    const QString banco = pasta + QStringLiteral("/db/tarvelo.db");
    if (!QFileInfo::exists(banco)) {
        Medida::saida() << "Não há banco em " << banco << Qt::endl;
        return 2;
    }
    // As configurações do usuário (larguras de colunas...) numa pasta da medição, não nas de verdade
    qputenv("XDG_CONFIG_HOME", (pasta + QStringLiteral("/config-medida")).toUtf8());
    DbLocal::usarPastaDeDados(pasta);
    Partida::configurarAplicacao(app);
    if (!Partida::abrirBanco()) {
        Medida::saida() << "O banco não abriu." << Qt::endl;
        return 1;
    }

    // Os dados de cada número: o mês de hoje no livro, um pago e um em aberto de contrato, o mês seguinte
    QSqlQuery q(QStringLiteral("SELECT MAX(competencia) FROM lancamentos"));
    const QString mesDoLivro = q.next() ? q.value(0).toString() : QString();
    const QDate inicioDoMes = Lancamentos::inicioDaCompetencia(mesDoLivro);
    const QString mesSeguinte = inicioDoMes.addMonths(1).toString(QStringLiteral("yyyy-MM"));
    const QString mesAnterior = inicioDoMes.addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    const qint64 pago = umInteiro(QStringLiteral("SELECT MAX(id) FROM lancamentos WHERE situacao = 'pago' AND id_contrato > 0 AND tipo = 'aluguel'"));
    const qint64 aberto = umInteiro(QStringLiteral("SELECT MAX(id) FROM lancamentos WHERE situacao = 'aberto' AND id_contrato > 0 AND tipo = 'aluguel'"));
    const qint64 contratoAberto = umInteiro(QStringLiteral("SELECT id_contrato FROM lancamentos WHERE id = %1").arg(aberto));
    const qint64 imovelPago = umInteiro(QStringLiteral("SELECT id_imovel FROM lancamentos WHERE id = %1").arg(pago));
    const qint64 pessoaPago = umInteiro(QStringLiteral("SELECT id_pessoa FROM lancamentos WHERE id = %1").arg(pago));
    Medida::saida() << QStringLiteral("Imobiliária em %1: %2 lançamentos, %3 contratos ativos, %4 pessoas; mês do livro %5; %6 vezes cada")
                           .arg(pasta)
                           .arg(umInteiro(QStringLiteral("SELECT COUNT(*) FROM lancamentos")))
                           .arg(umInteiro(QStringLiteral("SELECT COUNT(*) FROM contratos WHERE situacao = 'ativo'")))
                           .arg(umInteiro(QStringLiteral("SELECT COUNT(*) FROM pessoas")))
                           .arg(mesDoLivro)
                           .arg(vezes)
                    << Qt::endl;

    // --- As consultas de cada piso (as mesmas dos pisos das medições de cada tela) ---
    const QStringList pisoPartida = {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("SELECT * FROM sqlite_master")};
    const QStringList pisoPessoas = PisosDasListas::pessoas();
    const QStringList pisoImoveis = PisosDasListas::imoveis();
    const QStringList pisoContratos = PisosDasListas::contratos();
    const QStringList pisoCobrancas = PisosDasListas::cobrancas();
    const QStringList pisoEscolhedor = PisosDasListas::escolhedorDePessoa();
    const QStringList pisoGeracao = PisosDasListas::geracao(mesSeguinte, mesDoLivro);
    const QStringList pisoReceber = {
        QStringLiteral("SELECT id_pessoa, id_imovel, descricao, valor, vencimento, competencia, id_contrato, id_cota, tipo FROM lancamentos "
                       "WHERE id = %1 AND situacao = 'aberto'").arg(aberto),
        QStringLiteral("SELECT multa_atraso_pct, juros_mes_pct FROM contratos WHERE id = %1").arg(contratoAberto),
        QStringLiteral("SELECT nome, cpf_cnpj FROM pessoas WHERE id = (SELECT id_pessoa FROM lancamentos WHERE id = %1)").arg(aberto)};
    const QStringList pisoRecibo = {
        QStringLiteral("SELECT id_pessoa, id_imovel, id_cota, descricao, competencia, valor, valor_pago, pago_em, forma_pagamento, situacao "
                       "FROM lancamentos WHERE id = %1").arg(pago),
        QStringLiteral("SELECT p.nome, p.cpf_cnpj, p.tipo_pessoa FROM imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa WHERE "
                       "ip.id_imovel = %1 ORDER BY ip.percentual DESC, p.nome").arg(imovelPago),
        QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM meu_cadastro ORDER BY id LIMIT 1"),
        QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id = %1").arg(pessoaPago)};
    const QStringList pisoFatura = {
        QStringLiteral("SELECT id_contrato, id_cota, competencia, id_pessoa, id_imovel FROM lancamentos WHERE id = %1").arg(aberto),
        QStringLiteral("SELECT tipo, descricao, valor, valor_pago, situacao, pago_em, vencimento FROM lancamentos WHERE id_contrato = %1 AND "
                       "competencia = (SELECT competencia FROM lancamentos WHERE id = %2)").arg(contratoAberto).arg(aberto),
        QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa, creci, telefone, celular, email FROM meu_cadastro ORDER BY id LIMIT 1"),
        QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id = (SELECT id_pessoa FROM lancamentos WHERE id = %1)").arg(aberto)};
    // Os repasses: as consultas de Repasses::doMes, com as listas de ids (json_each, como o programa) feitas antes,
    // fora do tempo do piso
    const QDate primeiroDoAnterior = Lancamentos::inicioDaCompetencia(mesAnterior);
    const QString de = primeiroDoAnterior.toString(Qt::ISODate), ate = primeiroDoAnterior.addMonths(1).addDays(-1).toString(Qt::ISODate);
    QStringList pisoRepasses;
    {
        QList<qint64> contratos, imoveis, comTaxa;
        QSqlQuery c(QStringLiteral("SELECT DISTINCT id_contrato FROM (SELECT id_contrato FROM lancamentos WHERE situacao = 'pago' AND pago_em "
                                   "BETWEEN '%1' AND '%2' AND repassar = 1 AND id_contrato > 0 UNION SELECT id_contrato FROM repasse_descontos "
                                   "WHERE competencia = '%3' AND id_contrato > 0 UNION SELECT id_contrato FROM repasses WHERE competencia = '%3' "
                                   "AND id_contrato > 0)").arg(de, ate, mesAnterior));
        while (c.next())
            contratos << c.value(0).toLongLong();
        QSqlQuery i(QStringLiteral("SELECT DISTINCT id_imovel FROM contratos WHERE id IN (%1)").arg(lista(contratos)));
        while (i.next())
            imoveis << i.value(0).toLongLong();
        QSqlQuery t(QStringLiteral("SELECT id FROM contratos WHERE intermediacao_valor > 0.004 AND id IN (%1)").arg(lista(contratos)));
        while (t.next())
            comTaxa << t.value(0).toLongLong();
        pisoRepasses = {
            QStringLiteral("SELECT id_contrato, pago_em, tipo, descricao, competencia, valor_pago FROM lancamentos WHERE situacao = 'pago' AND "
                           "pago_em BETWEEN '%1' AND '%2' AND repassar = 1 AND id_contrato > 0 ORDER BY pago_em, id").arg(de, ate),
            QStringLiteral("SELECT id_contrato, id, descricao, valor, tipo FROM repasse_descontos WHERE competencia = '%1' AND id_contrato > 0 "
                           "ORDER BY id").arg(mesAnterior),
            QStringLiteral("SELECT id_contrato, id_pessoa, id, recebido, base_taxa, taxa_pct, taxa_valor, descontos, valor, repassado_em, forma, "
                           "observacao, intermediacao FROM repasses WHERE competencia = '%1' AND id_contrato > 0").arg(mesAnterior),
            QStringLiteral("SELECT c.id, c.id_imovel, c.taxa_adm_pct, c.intermediacao_valor, i.id, i.identificacao, i.tipo, i.endereco, i.nr, "
                           "COALESCE(g.nome, '') FROM contratos c LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN grupos g ON g.id = "
                           "i.id_grupo WHERE c.id IN (SELECT value FROM json_each('[%1]'))").arg(lista(contratos)),
            QStringLiteral("SELECT cp.id_contrato, MIN(p.nome) FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa WHERE cp.papel = "
                           "'locatario' AND cp.id_contrato IN (SELECT value FROM json_each('[%1]')) GROUP BY cp.id_contrato").arg(lista(contratos)),
            QStringLiteral("SELECT ip.id_imovel, ip.id_pessoa, p.nome, ip.percentual FROM imovel_proprietarios ip JOIN pessoas p ON p.id = "
                           "ip.id_pessoa WHERE ip.id_imovel IN (SELECT value FROM json_each('[%1]')) ORDER BY ip.id_imovel, p.nome").arg(lista(imoveis))};
        if (!comTaxa.isEmpty())
            pisoRepasses << QStringLiteral("SELECT x.id, x.mes, (SELECT MIN(l.pago_em) FROM lancamentos l WHERE l.id_contrato = x.id AND "
                                           "l.competencia = x.mes AND l.tipo = 'aluguel' AND +l.situacao = 'pago') FROM (SELECT j.value AS id, "
                                           "(SELECT l.competencia FROM lancamentos l WHERE l.id_contrato = j.value AND l.tipo = 'aluguel' AND "
                                           "l.situacao <> 'cancelado' ORDER BY l.competencia LIMIT 1) AS mes FROM json_each('[%1]') j) x")
                                .arg(lista(comTaxa));
    }

    // A partida do sqlite3 sozinha (abrir o programa e o banco e ler o esquema, com os seus gatilhos): a parte do piso que não
    // é das consultas, impressa à parte para ler a razão também sem ela
    std::vector<qint64> partidas;
    for (int i = 0; i <= vezes; ++i)
        partidas.push_back(pisoUs(banco, {QStringLiteral("SELECT COUNT(*) FROM sqlite_master")}));
    const qint64 partidaDoSqlite = mediana(partidas);

    // --- Os números: o programa e o piso alternados, `vezes` cada ---
    std::vector<Linha> tabela;
    // `comAlvo`: as telas que abrem na linha da janela, dentro de 2× o piso
    auto medir = [&](const QString &nome, const std::function<qint64()> &programa, const QStringList &piso, bool comAlvo = false) {
        std::vector<qint64> p, s;
        programa(); // a primeira aquece os caches do SQLite, do Qt e as larguras lembradas
        pisoUs(banco, piso);
        for (int i = 0; i < vezes; ++i) {
            p.push_back(programa());
            s.push_back(pisoUs(banco, piso));
        }
        tabela.push_back({nome, mediana(p), mediana(s), comAlvo});
        Medida::saida() << "  " << nome << ": " << Medida::ms(tabela.back().programa) << " ms" << Qt::endl;
    };
    auto tempo = [](const std::function<void()> &f) {
        QElapsedTimer t;
        t.start();
        f();
        return t.nsecsElapsed() / 1000;
    };
    int linhas = 0;
    // Abrir uma tela cheia (ela se mostra e pinta), em microssegundos; `linhas` fica com as da maior tabela dela.
    // Um diálogo abre do tamanho que ele mesmo escolhe
    const auto abrirTela = [&](auto criar, bool dialogo = false) {
        return tempo([&] {
            const auto tela = criar();
            if (!dialogo)
                tela->resize(1200, 760);
            tela->show();
            QApplication::processEvents();
            linhas = linhasDe(tela.get());
        });
    };

    medir(QStringLiteral("partida até o login (abrir o banco)"), [&] {
        DbLocal::fechar();
        return tempo([] {
            if (!Partida::abrirBanco())
                qFatal("o banco não abriu de novo");
        });
    }, pisoPartida);
    medir(QStringLiteral("Pessoas: a lista cheia"), [&] {
        return abrirTela([] { return std::make_unique<PessoasListaView>(); });
    }, pisoPessoas, true);
    const int linhasPessoas = linhas;
    medir(QStringLiteral("Imóveis: a lista cheia"), [&] {
        return abrirTela([] { return std::make_unique<ImoveisListaView>(); });
    }, pisoImoveis, true);
    const int linhasImoveis = linhas;
    medir(QStringLiteral("Contratos: a lista cheia"), [&] {
        return abrirTela([] { return std::make_unique<ContratosListaView>(); });
    }, pisoContratos, true);
    const int linhasContratos = linhas;
    medir(QStringLiteral("Cobranças: todos em aberto"), [&] {
        CobrancasView tela;
        tela.resize(1200, 760);
        tela.show();
        QApplication::processEvents();
        auto *todos = tela.findChild<QPushButton *>(QStringLiteral("todosEmAberto"));
        return tempo([&] {
            if (todos && !todos->isChecked())
                todos->setChecked(true);
            else
                tela.carregar();
            QApplication::processEvents();
            linhas = linhasDe(&tela);
        });
    }, pisoCobrancas, true);
    const int linhasCobrancas = linhas;
    medir(QStringLiteral("escolhedor de pessoa: abrir"), [&] {
        QElapsedTimer t;
        qint64 us = 0;
        t.start();
        fecharAoAparecer(&t, &us);
        EscolherPessoa::escolher(nullptr, QStringLiteral("Escolher"), 0, QString());
        return us;
    }, pisoEscolhedor, true);
    // As telas do livro que abrem na linha da janela: o mês de hoje (o que a tela mostra ao abrir), o diálogo de
    // gerar o mês seguinte (tudo a propor) e o informe do ano que a tela escolhe
    const QString mesDeHoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    medir(QStringLiteral("Lançamentos do mês: abrir"), [&] {
        return abrirTela([] { return std::make_unique<LancamentosView>(); });
    }, PisosDasListas::lancamentosDoMes(mesDeHoje), true);
    const int linhasDoMes = linhas;
    QList<qint64> pagadores, imoveisPropostos;
    for (const Lancamentos::Proposta &p : Lancamentos::propostasDoMes(mesSeguinte)) {
        pagadores << p.id_pessoa;
        imoveisPropostos << p.id_imovel;
    }
    medir(QStringLiteral("Gerar o mês %1: abrir o diálogo").arg(Lancamentos::competenciaBr(mesSeguinte)), [&] {
        return abrirTela([&] { return std::make_unique<GerarMesDialog>(mesSeguinte); }, true);
    }, PisosDasListas::dialogoGerarOMes(mesSeguinte, mesDoLivro, pagadores, imoveisPropostos), true);
    const int linhasDoDialogo = linhas;
    const QDate hoje = InformeIr::hoje();
    const int anoDoInforme = hoje.month() <= 6 ? hoje.year() - 1 : hoje.year();
    medir(QStringLiteral("Informe para o IR %1: abrir").arg(anoDoInforme), [&] {
        return abrirTela([] { return std::make_unique<InformeIrView>(); });
    }, PisosDasListas::informeIr(anoDoInforme), true);
    const int linhasDoInforme = linhas;
    int propostas = 0;
    medir(QStringLiteral("geração do mês %1: propor").arg(Lancamentos::competenciaBr(mesSeguinte)), [&] {
        return tempo([&] { propostas = int(Lancamentos::propostasDoMes(mesSeguinte).size()); });
    }, pisoGeracao);
    medir(QStringLiteral("tela de receber: abrir"), [&] {
        QElapsedTimer t;
        qint64 us = 0;
        t.start();
        fecharAoAparecer(&t, &us);
        ReceberDialog::receber(nullptr, int(aberto));
        return us;
    }, pisoReceber);
    medir(QStringLiteral("recibo em PDF"), [&] {
        return tempo([&] {
            Recibo::Conteudo c;
            if (!Recibo::montar(int(pago), &c) || Recibo::pdf(c.html).isEmpty())
                qFatal("o recibo não saiu");
        });
    }, pisoRecibo);
    medir(QStringLiteral("fatura em PDF"), [&] {
        return tempo([&] {
            Fatura::Conteudo c;
            if (!Fatura::montar(int(aberto), &c) || ModelosDocumento::gerarPdf(c.html).isEmpty())
                qFatal("a fatura não saiu");
        });
    }, pisoFatura);
    int linhasRepasse = 0;
    medir(QStringLiteral("repasses de %1").arg(Lancamentos::competenciaBr(mesAnterior)), [&] {
        return tempo([&] { linhasRepasse = int(Repasses::doMes(mesAnterior).size()); });
    }, pisoRepasses);

    // A sugestão das camadas do desenho ao abrir a importação (22.500 lotes): o piso desta linha é a identificação
    // dos mesmos lotes, medida na mesma rodada (não o sqlite3)
    {
        const DesenhoDeMedida::Loteamento desenho = DesenhoDeMedida::loteamento(22500);
        std::vector<qint64> p, s;
        for (int i = 0; i <= vezes; ++i) {
            bool acertou = false;
            const qint64 sugerir = tempo([&] { acertou = DesenhoDeMedida::sugerir(desenho.desenho); });
            const qint64 identificar = tempo([&] { DesenhoDeMedida::identificar(desenho); });
            if (!acertou)
                qFatal("a sugestão das camadas errou");
            if (i == 0)
                continue;
            p.push_back(sugerir);
            s.push_back(identificar);
        }
        tabela.push_back({QStringLiteral("desenho: sugerir as camadas (piso: identificar)"), mediana(p), mediana(s), true, true});
        Medida::saida() << "  " << tabela.back().nome << ": " << Medida::ms(tabela.back().programa) << " ms" << Qt::endl;
    }

    Medida::saida() << QStringLiteral("\nlinhas: pessoas %1, imóveis %2, contratos %3, cobranças em aberto %4, lançamentos do mês %5, "
                                      "no diálogo de gerar o mês %6, no informe %7, propostas %8, repasses %9\n")
                           .arg(linhasPessoas).arg(linhasImoveis).arg(linhasContratos).arg(linhasCobrancas).arg(linhasDoMes)
                           .arg(linhasDoDialogo).arg(linhasDoInforme).arg(propostas).arg(linhasRepasse)
                    << Qt::endl;
    auto razao = [](qint64 a, qint64 b) {
        return (QString::number(b > 0 ? double(a) / double(b) : 0, 'f', 2) + QStringLiteral("×")).rightJustified(9);
    };
    Medida::saida() << QStringLiteral("medianas de %1 vezes; o sqlite3 leva %2 ms só para partir e ler o esquema (a coluna \"só consultas\" é o piso sem isso)")
                           .arg(vezes)
                           .arg(Medida::ms(partidaDoSqlite))
                    << Qt::endl;
    Medida::saida() << QStringLiteral("número").leftJustified(50) << QStringLiteral("programa").rightJustified(12)
                    << QStringLiteral("piso sqlite3").rightJustified(14) << QStringLiteral("razão").rightJustified(9)
                    << QStringLiteral("só consultas").rightJustified(14) << QStringLiteral("razão").rightJustified(9)
                    << QStringLiteral("   alvo") << Qt::endl;
    bool tudoNoAlvo = true;
    for (const Linha &l : tabela) {
        // Abaixo de 0,5 ms as consultas somem no ruído da partida do sqlite3: sem razão
        const qint64 consultas = l.pisoSemSqlite ? l.piso : l.piso - partidaDoSqlite;
        const bool legivel = consultas >= 500;
        Medida::saida() << l.nome.leftJustified(50, QLatin1Char('.')) << (Medida::ms(l.programa) + QStringLiteral(" ms")).rightJustified(12)
                        << (Medida::ms(l.piso) + QStringLiteral(" ms")).rightJustified(14) << razao(l.programa, l.piso)
                        << (legivel ? Medida::ms(consultas) + QStringLiteral(" ms") : QStringLiteral("< 0.5 ms")).rightJustified(14)
                        << (legivel ? razao(l.programa, consultas) : QStringLiteral("—").rightJustified(9));
        if (l.comAlvo) {
            const bool ok = l.piso > 0 && double(l.programa) <= 2.0 * double(l.piso);
            tudoNoAlvo = tudoNoAlvo && ok;
            Medida::saida() << QStringLiteral("   ≤ 2× o piso: ") << (ok ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
        }
        Medida::saida() << Qt::endl;
    }
    Medida::saida() << (tudoNoAlvo ? QStringLiteral("\nTodos no alvo.") : QStringLiteral("\nHá número ACIMA do alvo.")) << Qt::endl;
    return 0;
}

// Medição do fluxo de caixa de uma imobiliária grande: os doze meses de um ano carregados um depois do outro
// pelas setas da tela (com o previsto marcado, como a tela abre), sobre 5 mil contratos, 600 mil lançamentos
// (nove anos de aluguéis e dez de cotas de condomínio, que ficam de fora) e 20 mil contas a pagar.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_fluxo_caixa [contratos] [cópia.db]   (padrão 5000; a cópia
// guarda o banco montado, para olhar as consultas no sqlite3, e quando já existe é usada no lugar de montar)
#include "banco/DbLocal.h"
#include "condominio/BotaoSeta.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/FluxoCaixa.h"
#include "financeiro/FluxoCaixaView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

const int kMesesDeAluguel = 108; // nove anos, até o mês corrente
const int kMesesDeCota = 120;
const int kContas = 20000;
const int kMesesDeContas = 24;

// Quem pagou e quando: quase tudo do passado pago perto do vencimento, um pouco em aberto ou cancelado;
// no mês corrente, pago só parte do que já venceu
struct Situacao
{
    QString situacao;
    QString pagoEm;
};
Situacao situacaoDe(int i, const QDate &vencimento, int mesesAtras, const QDate &hoje)
{
    const int sorte = (i * 7 + mesesAtras * 13) % 100;
    if (mesesAtras > 0 && sorte == 0)
        return {QStringLiteral("cancelado"), QString()};
    const bool pago = mesesAtras > 2 ? sorte >= 2 : mesesAtras > 0 ? sorte >= 10 : vencimento < hoje && sorte % 3 != 0;
    if (!pago)
        return {QStringLiteral("aberto"), QString()};
    return {QStringLiteral("pago"), iso(std::min(hoje, vencimento.addDays(i % 5 - 2)))};
}

bool montar(int contratos)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    const QDate hoje = QDate::currentDate();
    const QDate mes0 = hoje.addDays(1 - hoje.day());
    const int cotas = contratos / 10;
    const int donos = contratos / 2;
    const int fornecedores = 300;
    const QStringList nomes = {QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia"), QStringLiteral("Diego"),
                               QStringLiteral("Élida"), QStringLiteral("Fábio"), QStringLiteral("Gisele"), QStringLiteral("Íris")};
    const QStringList sobrenomes = {QStringLiteral("Silva"), QStringLiteral("Souza"), QStringLiteral("Ávila"), QStringLiteral("Costa")};
    QSqlQuery p, im, ct, co, l, cp;
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, identificacao, endereco, nr) VALUES (?, ?, 'Rua das Flores', ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (?, ?)"));
    co.prepare(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (?, ?, ?)"));
    l.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, "
                             "valor, vencimento, situacao, pago_em, valor_pago) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    cp.prepare(QStringLiteral("INSERT INTO contas_pagar (id, descricao, id_pessoa, categoria, vencimento, valor, id_imovel, "
                              "competencia, pago_em, valor_pago, forma) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const int pessoas = contratos + cotas + donos + fornecedores;
    for (int i = 1; i <= pessoas; ++i) {
        const QString nome = nomes.at(i % nomes.size()) + QLatin1Char(' ') + sobrenomes.at((i / 8) % sobrenomes.size())
                             + QStringLiteral(" %1").arg(i);
        if (!exec(p, {i, nome}))
            return false;
    }
    for (int i = 1; i <= contratos; ++i)
        if (!exec(im, {i, QStringLiteral("Apto %1").arg(i), QString::number(i % 900)}) || !exec(ct, {i, i}))
            return false;
    for (int k = 1; k <= cotas; ++k)
        if (!exec(im, {contratos + k, QStringLiteral("Unidade %1").arg(k), QString::number(k % 900)})
            || !exec(co, {k, contratos + k, contratos + k}))
            return false;
    // Mês a mês, como o "Gerar o mês" lança: os lançamentos de um mês ficam juntos no arquivo
    qint64 id = 0;
    const auto lancar = [&](int pagador, int imovel, int contrato, int cota, int m) {
        const double valor = 800 + (pagador % 50) * 37.35;
        const QDate mes = mes0.addMonths(-m);
        const QDate vence(mes.year(), mes.month(), 1 + pagador % 28);
        const Situacao s = situacaoDe(pagador, vence, m, hoje);
        const bool pago = s.situacao == QLatin1String("pago");
        return exec(l, {++id, mes.toString(QStringLiteral("yyyy-MM")), pagador, imovel, contrato, cota,
                        cota ? QStringLiteral("condominio") : QStringLiteral("aluguel"),
                        (cota ? QStringLiteral("Condomínio ") : QStringLiteral("Aluguel ")) + mes.toString(QStringLiteral("MM/yyyy")),
                        QString::number(valor, 'f', 2), iso(vence), s.situacao, s.pagoEm.isNull() ? QStringLiteral("") : s.pagoEm,
                        pago ? QString::number(valor + (pagador % 4 == 0 ? 12.5 : 0), 'f', 2) : QStringLiteral("0")});
    };
    for (int m = std::max(kMesesDeAluguel, kMesesDeCota) - 1; m >= 0; --m) {
        if (m < kMesesDeAluguel)
            for (int i = 1; i <= contratos; ++i)
                if (!lancar(i, i, i, 0, m))
                    return false;
        if (m < kMesesDeCota)
            for (int k = 1; k <= cotas; ++k)
                if (!lancar(contratos + k, contratos + k, 0, k, m))
                    return false;
    }
    // As contas: sete em dez repasses aos donos, duas de fornecedor com imóvel, uma do escritório sem favorecido
    for (int j = 0; j < kContas; ++j) {
        const int m = j % kMesesDeContas;
        const QDate mes = mes0.addMonths(-m);
        const QDate vence(mes.year(), mes.month(), 1 + (j / kMesesDeContas) % 28);
        const int tipo = j % 10;
        const QString categoria = tipo < 7 ? QStringLiteral("repasse") : tipo < 9 ? QStringLiteral("fornecedor") : QStringLiteral("escritorio");
        const int favorecido = tipo < 7 ? contratos + cotas + 1 + j % donos : tipo < 9 ? contratos + cotas + donos + 1 + j % fornecedores : 0;
        const int imovel = tipo >= 7 && tipo < 9 ? 1 + j % contratos : 0;
        const double valor = 300 + (j % 70) * 21.4;
        const int sorte = (j * 11) % 100;
        const bool paga = m > 0 ? sorte >= 3 : vence < hoje && sorte % 2 == 0;
        const QString descricao = tipo < 7   ? QStringLiteral("Repasse %1 - Apto %2").arg(mes.toString(QStringLiteral("MM/yyyy"))).arg(j)
                                  : tipo < 9 ? QStringLiteral("Conserto %1").arg(j)
                                             : QStringLiteral("Despesa do escritório %1").arg(j % 12);
        if (!exec(cp, {++id, descricao, favorecido, categoria, iso(vence), QString::number(valor, 'f', 2), imovel,
                       mes.toString(QStringLiteral("yyyy-MM")), paga ? iso(std::min(hoje, vence.addDays(j % 3))) : QStringLiteral(""),
                       paga ? QString::number(valor, 'f', 2) : QStringLiteral("0"), paga ? QStringLiteral("pix") : QStringLiteral("")}))
            return false;
    }
    return db.commit();
}

// O piso: cada consulta lida até o fim pelo sqlite3 puro, as colunas de texto como texto e as de dinheiro
// como número, como o programa precisa delas
qint64 lerPiso(sqlite3 *db, const char *sql, const QList<QByteArray> &parametros, const QList<bool> &numero)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    for (int i = 0; i < parametros.size(); ++i)
        sqlite3_bind_text(st, i + 1, parametros.at(i).constData(), int(parametros.at(i).size()), SQLITE_STATIC);
    qint64 n = 0;
    double soma = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < numero.size(); ++c) {
            if (numero.at(c))
                soma += sqlite3_column_double(st, c);
            else
                sqlite3_column_text(st, c);
        }
        ++n;
    }
    sqlite3_finalize(st);
    return soma < 0 ? -n : n;
}

// As mesmas consultas de lançamentos do modelo (FluxoCaixa::recebidos e aReceber)
const char *const kRecebidos = "SELECT l.pago_em, l.descricao, COALESCE(p.nome, ''), l.valor_pago FROM lancamentos l "
                               "LEFT JOIN pessoas p ON p.id = l.id_pessoa "
                               "WHERE l.situacao = 'pago' AND l.pago_em BETWEEN ? AND ? AND +l.id_cota = 0 ORDER BY l.pago_em";
const char *const kAReceber =
    "WITH RECURSIVE situacoes(s) AS (SELECT (SELECT MIN(situacao) FROM lancamentos) UNION ALL "
    "SELECT (SELECT MIN(situacao) FROM lancamentos WHERE situacao > situacoes.s) FROM situacoes WHERE situacoes.s IS NOT NULL) "
    "SELECT l.vencimento, l.descricao, COALESCE(p.nome, ''), l.valor, l.valor_pago FROM lancamentos l "
    "LEFT JOIN pessoas p ON p.id = l.id_pessoa "
    "WHERE l.situacao IN (SELECT s FROM situacoes WHERE s NOT IN ('pago', 'cancelado')) "
    "AND l.vencimento BETWEEN ? AND ? AND +l.id_cota = 0";
// As contas que a tela mostra, com o favorecido, na ordem de ContasPagar::listar: só as colunas de que o fluxo
// precisa (o registro inteiro da lista lê mais; o piso não conta isso a seu favor)
const char *const kPagas = "SELECT c.pago_em, c.descricao, COALESCE(p.nome, ''), c.valor_pago FROM contas_pagar c "
                           "LEFT JOIN pessoas p ON p.id = c.id_pessoa "
                           "WHERE c.pago_em <> '' AND c.pago_em >= ? AND c.pago_em <= ? ORDER BY c.pago_em DESC, c.id DESC";
const char *const kAPagar = "SELECT c.vencimento, c.descricao, COALESCE(p.nome, ''), c.valor FROM contas_pagar c "
                            "LEFT JOIN pessoas p ON p.id = c.id_pessoa "
                            "WHERE c.pago_em = '' AND c.vencimento <= ? ORDER BY c.vencimento, c.id";

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int contratos = argc > 1 ? std::max(10, QString::fromLatin1(argv[1]).toInt()) : 5000;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    const QString copia = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool reusar = !copia.isEmpty() && QFile::exists(copia);
    if (reusar) {
        QDir().mkpath(QFileInfo(DbLocal::caminhoDb()).path());
        QFile::copy(copia, DbLocal::caminhoDb());
    }
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    if (!reusar) {
        QElapsedTimer t;
        t.start();
        const bool ok = montar(contratos);
        QSqlQuery n(QStringLiteral("SELECT (SELECT COUNT(*) FROM lancamentos), (SELECT COUNT(*) FROM contas_pagar)"));
        n.next();
        Medida::figura(QStringLiteral("montar %1 contratos, %2 lançamentos, %3 contas")
                           .arg(contratos)
                           .arg(n.value(0).toInt())
                           .arg(n.value(1).toInt()),
                       t.nsecsElapsed() / 1000, ok ? QString() : QStringLiteral("(FALHOU)"));
        if (!copia.isEmpty()) {
            QSqlQuery q;
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(copia);
            if (!q.exec())
                Medida::saida() << "a cópia não foi gravada" << Qt::endl;
        }
    }
    if (ContasPagar::categorias().isEmpty())
        Medida::saida() << "(as contas a pagar ainda são provisórias nesta versão: a tela não lê contas, o piso lê)" << Qt::endl;

    // O ano: o mês corrente e os onze antes
    const QDate mes0 = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    QList<QPair<QByteArray, QByteArray>> meses;
    for (int m = 11; m >= 0; --m) {
        const QDate primeiro = mes0.addMonths(-m);
        meses.append({iso(primeiro).toUtf8(), iso(primeiro.addMonths(1).addDays(-1)).toUtf8()});
    }

    // A conexão do piso com o mesmo cache da do programa (DbLocal): o ano inteiro cabe nos dois
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    for (const char *pragma : {"PRAGMA cache_size = -20000", "PRAGMA temp_store = MEMORY"})
        banco.exec(QString::fromLatin1(pragma));
    const auto pisoLancamentos = [&] {
        for (const auto &[de, ate] : meses) {
            lerPiso(banco.db(), kRecebidos, {de, ate}, {false, false, false, true});
            lerPiso(banco.db(), kAReceber, {de, ate}, {false, false, false, true, true});
        }
    };
    const auto pisoContas = [&] {
        for (const auto &[de, ate] : meses) {
            lerPiso(banco.db(), kPagas, {de, ate}, {false, false, false, true});
            lerPiso(banco.db(), kAPagar, {ate}, {false, false, false, true});
        }
    };
    qint64 linhasDoAno = 0;
    for (const auto &[de, ate] : meses)
        linhasDoAno += std::abs(lerPiso(banco.db(), kRecebidos, {de, ate}, {false, false, false, true}))
                       + std::abs(lerPiso(banco.db(), kAReceber, {de, ate}, {false, false, false, true, true}));
    const qint64 pisoL = Medida::melhorUs(pisoLancamentos);
    const qint64 pisoC = Medida::melhorUs(pisoContas);
    Medida::figura(QStringLiteral("  piso: lançamentos do ano (24 consultas)"), pisoL, QStringLiteral("%1 linhas").arg(linhasDoAno));
    Medida::figura(QStringLiteral("  piso: contas do ano (24 consultas)"), pisoC);

    // O modelo: as duas leituras de lançamentos de cada mês
    qint64 linhasDoModelo = 0;
    const qint64 modelo = Medida::melhorUs([&] {
        linhasDoModelo = 0;
        for (int m = 11; m >= 0; --m) {
            const QDate primeiro = mes0.addMonths(-m);
            const QDate ultimo = primeiro.addMonths(1).addDays(-1);
            linhasDoModelo += FluxoCaixa::recebidos(primeiro, ultimo).size() + FluxoCaixa::aReceber(primeiro, ultimo).size();
        }
    });
    Medida::comparar(QStringLiteral("lançamentos do ano (recebidos e a receber, %1)").arg(linhasDoModelo), modelo, pisoL, 2);

    // O modelo inteiro do mês: os lançamentos, as contas (por ContasPagar::listar) e a ordem por dia
    qint64 linhasDoMes = 0;
    const qint64 meses12 = Medida::melhorUs([&] {
        linhasDoMes = 0;
        for (int m = 11; m >= 0; --m)
            linhasDoMes += FluxoCaixa::linhasDoMes(mes0.addMonths(-m), true).size();
    });
    Medida::comparar(QStringLiteral("FluxoCaixa::linhasDoMes, 12 meses (%1 linhas)").arg(linhasDoMes), meses12, pisoL + pisoC);

    // A tela: doze cargas seguidas pelas setas, ida e volta alternadas (cada vez doze meses diferentes)
    FluxoCaixaView tela;
    tela.resize(1200, 760);
    tela.show();
    QApplication::processEvents();
    BotaoSeta *esquerda = nullptr;
    BotaoSeta *direita = nullptr;
    for (BotaoSeta *b : tela.findChildren<BotaoSeta *>())
        (b->direcao() == BotaoSeta::Esquerda ? esquerda : direita) = b;
    auto *tabela = tela.findChild<QTableView *>();
    bool paraTras = true;
    qint64 linhasNaTela = 0;
    const qint64 ano = Medida::melhorUs([&] {
        linhasNaTela = 0;
        for (int i = 0; i < 12; ++i) {
            (paraTras ? esquerda : direita)->click();
            QApplication::processEvents(); // a pintura da tabela de cada mês
            linhasNaTela += tabela->model()->rowCount();
        }
        paraTras = !paraTras;
    });
    Medida::comparar(QStringLiteral("a tela: 12 meses pelas setas (%1 linhas)").arg(linhasNaTela), ano, pisoL + pisoC, 3);
    Medida::figura(QStringLiteral("  alvo do ano: 300 ms"), ano, ano <= 300000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
    Medida::figura(QStringLiteral("  por mês"), ano / 12);
    return 0;
}

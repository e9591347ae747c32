// Quanto a linha da janela fica parada: para cada trabalho que o usuário espera na frente da tela (o envio do
// backup na nuvem, a foto do banco da rede, a ficha do contrato aberta pela lista, as listas cheias e as telas do
// livro de bench_agencia_medida), o maior atraso de um temporizador de 5 ms da janela enquanto o trabalho anda (um
// temporizador que mede o próprio atraso: parado o laço de eventos, ele não dispara). Sobre uma cópia da
// imobiliária criada por bench_agencia (a grande, de preferência), feita numa pasta ao lado dela; o envio e a
// foto vão a um servidor de mentira em 127.0.0.1, numa linha de execução própria, que só recebe e responde.
// Alvo: nenhum bloqueio acima de 100 ms, fora a abertura de uma tela, que fica dentro de 2× o seu piso (as
// mesmas linhas lidas pelo sqlite3 de linha de comando); "Lançar os marcados", que grava com o andamento à vista,
// nunca passa 100 ms sem um sinal novo, e "Importar lotes..." (1.000, 4.000 e 20.000 linhas) e a gravação do
// desenho dos lotes (20.000 contornos) nunca param a janela mais que isso; a sugestão das camadas do desenho fica dentro de 2× a identificação.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_bloqueios <pasta da imobiliária> [vezes]   (padrão 3)
#include "apoio/DesenhoDeMedida.h"
#include "apoio/Medida.h"
#include "apoio/PisosDasListas.h"
#include "backup/BackupNuvem.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "contratos/ContratosListaView.h"
#include "contratos/ContratosView.h"
#include "imoveis/ImoveisListaView.h"
#include "informes/InformeIr.h"
#include "informes/InformeIrView.h"
#include "comuns/Fmt.h"
#include "janela/Partida.h"
#include "lancamentos/CobrancasView.h"
#include "lancamentos/GerarMesDialog.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/LancamentosView.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "pessoas/EscolherPessoa.h"
#include "pessoas/PessoasListaView.h"
#include "rede/SyncRede.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace {

qint64 mediana(std::vector<qint64> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

qint64 umInteiro(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : 0;
}

// O servidor de mentira: numa linha de execução própria (o que ele faz não entra na conta da janela), recebe
// o pedido inteiro, joga o corpo fora e responde 201 ao envio do backup, 200 à foto e 404 ao resto
class Sorvedouro : public QThread
{
public:
    quint16 porta() const { return m_porta.load(); }

protected:
    void run() override
    {
        QTcpServer servidor;
        if (!servidor.listen(QHostAddress::LocalHost, 0))
            qFatal("o servidor de mentira não abriu");
        QObject::connect(&servidor, &QTcpServer::newConnection, [&servidor]() {
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                auto cabecalho = std::make_shared<QByteArray>();
                auto faltam = std::make_shared<qint64>(-1);
                auto caminho = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, cabecalho, faltam, caminho]() {
                    while (s->bytesAvailable() > 0) {
                        if (*faltam < 0) {
                            cabecalho->append(s->read(s->bytesAvailable()));
                            const qsizetype fim = cabecalho->indexOf("\r\n\r\n");
                            if (fim < 0)
                                return;
                            const QByteArray topo = cabecalho->left(fim);
                            *caminho = topo.split(' ').value(1);
                            *faltam = 0;
                            for (const QByteArray &linha : topo.split('\n'))
                                if (linha.toLower().startsWith("content-length:"))
                                    *faltam = linha.mid(15).trimmed().toLongLong();
                            *faltam -= cabecalho->size() - (fim + 4);
                        } else {
                            *faltam -= s->read(s->bytesAvailable()).size();
                        }
                    }
                    if (*faltam > 0)
                        return;
                    QByteArray status = "404 Not Found";
                    QByteArray corpo = "{\"erro\":\"nao_encontrado\"}";
                    if (caminho->startsWith("/v1/backup/versoes")) {
                        status = "201 Created";
                        corpo = "{\"id\":\"v1\"}";
                    } else if (caminho->startsWith("/v1/sync/fotos")) {
                        status = "200 OK";
                        corpo = "{}";
                    }
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                             + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_porta.store(servidor.serverPort());
        exec();
    }

private:
    std::atomic<quint16> m_porta{0};
};

// O temporizador que mede o próprio atraso: a cada 5 ms anota quanto passou além dos 5 desde o último disparo
class Vigia
{
public:
    Vigia()
    {
        m_temporizador.setTimerType(Qt::PreciseTimer);
        m_temporizador.setInterval(kIntervaloMs);
        QObject::connect(&m_temporizador, &QTimer::timeout, [this]() { anotar(); });
    }
    void comecar()
    {
        m_pior = 0;
        m_relogio.start();
        m_ultimo = 0;
        m_temporizador.start();
    }
    // O maior bloqueio, em microssegundos (também o que ficou parado até agora)
    qint64 parar()
    {
        anotar();
        m_temporizador.stop();
        return m_pior;
    }

private:
    static constexpr int kIntervaloMs = 5;
    void anotar()
    {
        const qint64 agora = m_relogio.nsecsElapsed() / 1000;
        m_pior = std::max(m_pior, agora - m_ultimo - kIntervaloMs * 1000);
        m_ultimo = agora;
    }
    QTimer m_temporizador;
    QElapsedTimer m_relogio;
    qint64 m_ultimo = 0;
    qint64 m_pior = 0;
};

struct Resultado
{
    QString nome;
    qint64 bloqueio = 0; // us
    qint64 tempo = 0;    // us
    qint64 piso = -1;    // us; -1 sem piso (o alvo é o de 100 ms)
    bool comSinal = false; // o trabalho que prende a janela mostrando o andamento: `bloqueio` é o maior trecho sem sinal
};

// Roda a operação de dentro do laço de eventos, com o vigia ligado, até `pronto` dizer que acabou; as janelas
// modais que aparecerem no caminho são fechadas assim que aparecem (como quem desiste)
Resultado medirNoLaco(Vigia &vigia, const std::function<void(std::function<void()> pronto)> &operacao)
{
    Resultado r;
    QEventLoop laco;
    bool acabou = false;
    QTimer fechador;
    fechador.setInterval(0);
    QObject::connect(&fechador, &QTimer::timeout, []() {
        if (QWidget *m = QApplication::activeModalWidget())
            m->close();
    });
    QElapsedTimer relogio;
    vigia.comecar();
    relogio.start();
    fechador.start();
    QTimer::singleShot(0, [&]() {
        operacao([&]() {
            acabou = true;
            laco.quit();
        });
    });
    if (!acabou)
        laco.exec();
    r.tempo = relogio.nsecsElapsed() / 1000;
    fechador.stop();
    r.bloqueio = vigia.parar();
    return r;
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
        Medida::saida() << "Uso: bench_bloqueios <pasta da imobiliária> [vezes]" << Qt::endl;
        return 2;
    }
    const QString origem = QDir(args.at(0)).absolutePath();
    const int vezes = std::max(1, args.value(1, QStringLiteral("3")).toInt());
    const QString bancoDeOrigem = origem + QStringLiteral("/db/tarvelo.db");
    if (!QFileInfo::exists(bancoDeOrigem)) {
        Medida::saida() << "Não há banco em " << bancoDeOrigem << Qt::endl;
        return 2;
    }
    // A medição grava (a marca do envio, o estado da rede): numa cópia, ao lado da imobiliária (o mesmo disco)
    QTemporaryDir pasta(QFileInfo(origem).absolutePath() + QStringLiteral("/bloqueios-XXXXXX"));
    if (!pasta.isValid() || !QDir().mkpath(pasta.filePath(QStringLiteral("db"))))
        qFatal("a pasta da cópia não foi criada");
    for (const char *sufixo : {"", "-wal"})
        if (QFileInfo::exists(bancoDeOrigem + QLatin1String(sufixo))
            && !QFile::copy(bancoDeOrigem + QLatin1String(sufixo),
                            pasta.filePath(QStringLiteral("db/tarvelo.db")) + QLatin1String(sufixo)))
            qFatal("a cópia do banco não foi feita");
    qputenv("XDG_CONFIG_HOME", pasta.filePath(QStringLiteral("config")).toUtf8());

    Sorvedouro servidor;
    servidor.start();
    while (servidor.porta() == 0)
        QThread::msleep(5);
    qputenv("TARVELO_API", QByteArray("http://127.0.0.1:") + QByteArray::number(servidor.porta()));

    DbLocal::usarPastaDeDados(pasta.path());
    Partida::configurarAplicacao(app);
    if (!Partida::abrirBanco()) {
        Medida::saida() << "O banco não abriu." << Qt::endl;
        return 1;
    }
    // O backup ligado nesta cópia: o token e a chave dos dados na memória, nunca no cofre de quem mede
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), pasta.path(), []() { return QStringLiteral("token-da-medicao"); },
        [](const QString &, QString *) { return true; });
    QString chaveGuardada;
    BackupNuvem::AcessoAoCofre cofre;
    cofre.ler = [&chaveGuardada](const QString &, const QString &, QString *valor) {
        if (chaveGuardada.isEmpty())
            return Cofre::Leitura::NaoEncontrado;
        *valor = chaveGuardada;
        return Cofre::Leitura::Encontrado;
    };
    cofre.gravar = [&chaveGuardada](const QString &, const QString &, const QString &valor, bool *semCofre) {
        if (semCofre)
            *semCofre = false;
        chaveGuardada = valor;
        return true;
    };
    BackupNuvem::usarCofre(cofre);
    QByteArray chave(32, '\0');
    for (int i = 0; i < 32; ++i)
        chave[i] = char(i * 7 + 3);
    if (!BackupNuvem::gravarChaveDados(chave))
        qFatal("a chave dos dados não foi guardada");

    Medida::saida() << QStringLiteral("Imobiliária em %1 (cópia em %2): banco de %3 MB, %4 contratos ativos, %5 pessoas; %6 vezes cada")
                           .arg(origem, pasta.path())
                           .arg(QFileInfo(pasta.filePath(QStringLiteral("db/tarvelo.db"))).size() / 1048576)
                           .arg(umInteiro(QStringLiteral("SELECT COUNT(*) FROM contratos WHERE situacao = 'ativo'")))
                           .arg(umInteiro(QStringLiteral("SELECT COUNT(*) FROM pessoas")))
                           .arg(vezes)
                    << Qt::endl;

    Vigia vigia;
    std::vector<Resultado> tabela;
    const QString banco = pasta.filePath(QStringLiteral("db/tarvelo.db"));
    // Cada número: uma vez para aquecer, depois `vezes`, com a mediana do bloqueio e do tempo (e do piso)
    auto medir = [&](const QString &nome, const std::function<void(std::function<void()>)> &operacao,
                     const QStringList &piso = {}, int repeticoes = -1) {
        const int n = repeticoes > 0 ? repeticoes : vezes;
        if (repeticoes < 0)
            medirNoLaco(vigia, operacao);
        std::vector<qint64> bloqueios, tempos, pisos;
        for (int i = 0; i < n; ++i) {
            const Resultado r = medirNoLaco(vigia, operacao);
            bloqueios.push_back(r.bloqueio);
            tempos.push_back(r.tempo);
            if (!piso.isEmpty())
                pisos.push_back(PisosDasListas::pisoUs(banco, piso));
        }
        tabela.push_back({nome, mediana(bloqueios), mediana(tempos), piso.isEmpty() ? -1 : mediana(pisos)});
        Medida::saida() << "  " << nome << ": bloqueio " << Medida::ms(tabela.back().bloqueio) << " ms" << Qt::endl;
    };
    auto tela = [](QWidget *w) {
        w->resize(1200, 760);
        w->show();
        QApplication::processEvents();
    };

    // --- As listas cheias (a abertura de cada tela) ---
    medir(QStringLiteral("Pessoas: a lista cheia"), [&](std::function<void()> pronto) {
        PessoasListaView t;
        tela(&t);
        pronto();
    }, PisosDasListas::pessoas());
    medir(QStringLiteral("Imóveis: a lista cheia"), [&](std::function<void()> pronto) {
        ImoveisListaView t;
        tela(&t);
        pronto();
    }, PisosDasListas::imoveis());
    medir(QStringLiteral("Contratos: a lista cheia"), [&](std::function<void()> pronto) {
        ContratosListaView t;
        tela(&t);
        pronto();
    }, PisosDasListas::contratos());
    medir(QStringLiteral("Cobranças: todos em aberto"), [&](std::function<void()> pronto) {
        CobrancasView t;
        tela(&t);
        if (auto *todos = t.findChild<QPushButton *>(QStringLiteral("todosEmAberto")); todos && !todos->isChecked())
            todos->setChecked(true);
        QApplication::processEvents();
        pronto();
    }, PisosDasListas::cobrancas());
    medir(QStringLiteral("escolhedor de pessoa: abrir"), [&](std::function<void()> pronto) {
        EscolherPessoa::escolher(nullptr, QStringLiteral("Escolher"), 0, QString());
        pronto();
    }, PisosDasListas::escolhedorDePessoa());

    // --- As telas do livro que abrem na linha da janela: o mês de hoje, o diálogo de gerar o mês seguinte (tudo a
    // propor; fechado sem lançar) e o informe do ano que a tela escolhe ---
    const QString mesDeHoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const QString mesDoLivro = [] {
        QSqlQuery q(QStringLiteral("SELECT MAX(competencia) FROM lancamentos"));
        return q.next() ? q.value(0).toString() : QString();
    }();
    const QString mesSeguinte = Lancamentos::inicioDaCompetencia(mesDoLivro).addMonths(1).toString(QStringLiteral("yyyy-MM"));
    medir(QStringLiteral("Lançamentos do mês: abrir"), [&](std::function<void()> pronto) {
        LancamentosView t;
        tela(&t);
        pronto();
    }, PisosDasListas::lancamentosDoMes(mesDeHoje));
    QList<qint64> pagadores, imoveisPropostos;
    for (const Lancamentos::Proposta &p : Lancamentos::propostasDoMes(mesSeguinte)) {
        pagadores << p.id_pessoa;
        imoveisPropostos << p.id_imovel;
    }
    medir(QStringLiteral("Gerar o mês: abrir o diálogo"), [&](std::function<void()> pronto) {
        GerarMesDialog d(mesSeguinte);
        d.show();
        QApplication::processEvents();
        pronto();
    }, PisosDasListas::dialogoGerarOMes(mesSeguinte, mesDoLivro, pagadores, imoveisPropostos));
    const QDate hoje = InformeIr::hoje();
    const int anoDoInforme = hoje.month() <= 6 ? hoje.year() - 1 : hoje.year();
    medir(QStringLiteral("Informe para o IR: abrir"), [&](std::function<void()> pronto) {
        InformeIrView t;
        tela(&t);
        pronto();
    }, PisosDasListas::informeIr(anoDoInforme));

    // --- "Lançar os marcados" do mês seguinte: grava na linha da janela com o diálogo à vista, travado, sob o
    // cursor de espera e com a barra do andamento pintada a cada passo. O número é o maior trecho sem um sinal novo
    // na tela enquanto as linhas são gravadas (do clique à barra à vista, entre dois números dela, até a barra
    // cheia; a confirmação da transação que vem depois, com a barra cheia, é dita à parte); o piso, as mesmas
    // linhas gravadas pelo sqlite3 (com os gatilhos, numa transação desfeita). Depois de cada vez o que foi gravado
    // é apagado, para a próxima lançar o mesmo ---
    {
        const qint64 maiorAntes = umInteiro(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM lancamentos"));
        std::vector<qint64> semSinal, tempos, pisos, confirmacoes;
        int gravados = 0;
        for (int i = 0; i <= vezes; ++i) {
            GerarMesDialog d(mesSeguinte);
            QString erro;
            QElapsedTimer relogio;
            qint64 ultimo = 0, maior = 0, cheia = 0;
            const auto sinal = [&]() {
                const qint64 agora = relogio.nsecsElapsed() / 1000;
                maior = std::max(maior, agora - ultimo);
                ultimo = agora;
            };
            // Os sinais: a barra posta à vista (antes da gravação começar) e cada número novo dela (ela se pinta na
            // hora em que o número muda); com a barra cheia, o que falta é a confirmação da transação no banco
            d.definirGravacao([&](const QList<Lancamentos::Proposta> &marcadas, const std::function<void(int, int)> &andamento) {
                auto *barra = d.findChild<QProgressBar *>();
                sinal();
                gravados = Lancamentos::gravar(marcadas, &erro, [&](int feitas, int total) {
                    const int antes = barra->value();
                    andamento(feitas, total);
                    if (barra->value() != antes)
                        sinal();
                    if (feitas == total)
                        cheia = relogio.nsecsElapsed() / 1000;
                });
            });
            d.show();
            QApplication::processEvents();
            const QStringList piso = PisosDasListas::gravarPropostas(d.marcadas(), maiorAntes + 1000000);
            relogio.start();
            d.accept();
            const qint64 fim = relogio.nsecsElapsed() / 1000;
            confirmacoes.push_back(fim - cheia);
            if (gravados < 0)
                qFatal("o mês não foi lançado: %s", qPrintable(erro));
            QSqlQuery apagar;
            if (!apagar.exec(QStringLiteral("DELETE FROM lancamentos WHERE id > %1").arg(maiorAntes)))
                qFatal("o lançado não foi apagado");
            if (i == 0)
                continue; // a primeira aquece (e cria as cotas que faltam)
            semSinal.push_back(maior);
            tempos.push_back(fim);
            pisos.push_back(PisosDasListas::pisoUs(banco, piso, false));
        }
        tabela.push_back({QStringLiteral("Lançar os marcados (%1)").arg(gravados), mediana(semSinal), mediana(tempos), mediana(pisos), true});
        Medida::saida() << "  " << tabela.back().nome << ": sem sinal " << Medida::ms(tabela.back().bloqueio)
                        << " ms; a confirmação no fim, com a barra cheia: " << Medida::ms(mediana(confirmacoes)) << " ms" << Qt::endl;
    }

    // --- "Importar lotes...": a planilha gravada fora da linha da janela, com o andamento à vista. O número é o maior
    // trecho com a janela parada (o vigia) do começo da gravação ao resultado; o tempo, o de 1.000, 4.000 e 20.000
    // lotes novos e o dos 20.000 de novo (só atualizados), com o tempo por mil linhas ao lado, que não cresce com a
    // planilha; o piso, as mesmas linhas gravadas pelo sqlite3 (com os gatilhos, numa transação desfeita). Depois de
    // cada vez os lotes são apagados, para a próxima criar os mesmos ---
    {
        QString erro;
        const int grupo = Loteamentos::criar(QStringLiteral("Loteamento da medição"), QStringLiteral("Joinville"), QStringLiteral("SC"),
                                             QString(), &erro);
        if (grupo < 1)
            qFatal("o loteamento da medição não foi criado: %s", qPrintable(erro));
        auto planilha = [](int n) {
            QString t = QStringLiteral("Quadra;Lote;Área;Declividade;Frente;Fundos;Valor\n");
            for (int i = 1; i <= n; ++i)
                t += QStringLiteral("A;%1;300;5;12;25;R$ 90.000,00\n").arg(i);
            return t;
        };
        auto apagar = [grupo]() {
            QSqlQuery q;
            if (!q.exec(QStringLiteral("DELETE FROM lote_dados WHERE id_imovel IN (SELECT id FROM imoveis WHERE id_grupo = %1)").arg(grupo))
                || !q.exec(QStringLiteral("DELETE FROM imoveis WHERE id_grupo = %1").arg(grupo)))
                qFatal("os lotes da medição não foram apagados");
        };
        auto importar = [&](const QString &texto, int esperados, bool novos) {
            Resultado r;
            QElapsedTimer relogio;
            vigia.comecar();
            relogio.start();
            const Loteamentos::ImportacaoDaPlanilha fim = LoteamentosTela::gravarPlanilha(nullptr, grupo, texto, 0);
            r.tempo = relogio.nsecsElapsed() / 1000;
            r.bloqueio = vigia.parar();
            if (!fim.ok || (novos ? fim.criados : fim.atualizados) != esperados)
                qFatal("a planilha não foi gravada: %s", qPrintable(fim.texto));
            return r;
        };
        auto anotar = [&](const QString &nome, int linhas, const std::vector<qint64> &bloqueios, const std::vector<qint64> &tempos,
                          const std::vector<qint64> &pisos) {
            tabela.push_back({nome, mediana(bloqueios), mediana(tempos), mediana(pisos), true});
            Medida::saida() << "  " << nome << ": sem sinal " << Medida::ms(tabela.back().bloqueio) << " ms; tempo "
                            << Medida::ms(tabela.back().tempo) << " ms, " << Medida::ms(tabela.back().tempo * 1000 / linhas)
                            << " ms por mil linhas" << Qt::endl;
        };
        const QString maior = planilha(20000);
        for (const int n : {1000, 4000, 20000}) {
            const QString texto = n == 20000 ? maior : planilha(n);
            std::vector<qint64> bloqueios, tempos, pisos;
            for (int i = 0; i <= vezes; ++i) {
                const Resultado r = importar(texto, n, true);
                const qint64 primeiro = umInteiro(QStringLiteral("SELECT MIN(id) FROM imoveis WHERE id_grupo = %1").arg(grupo));
                apagar();
                if (i == 0)
                    continue; // a primeira aquece
                bloqueios.push_back(r.bloqueio);
                tempos.push_back(r.tempo);
                pisos.push_back(PisosDasListas::pisoUs(banco, PisosDasListas::gravarLotes(grupo, n, primeiro, false), false));
            }
            anotar(QStringLiteral("Importar lotes: %1 novos").arg(Fmt::inteiro(n)), n, bloqueios, tempos, pisos);
        }
        {
            importar(maior, 20000, true);
            const qint64 primeiro = umInteiro(QStringLiteral("SELECT MIN(id) FROM imoveis WHERE id_grupo = %1").arg(grupo));
            std::vector<qint64> bloqueios, tempos, pisos;
            for (int i = 0; i < vezes; ++i) {
                const Resultado r = importar(maior, 20000, false);
                bloqueios.push_back(r.bloqueio);
                tempos.push_back(r.tempo);
                pisos.push_back(PisosDasListas::pisoUs(banco, PisosDasListas::gravarLotes(grupo, 20000, primeiro, true), false));
            }
            anotar(QStringLiteral("Importar lotes: os 20.000 de novo"), 20000, bloqueios, tempos, pisos);
        }
        // O desenho dos mesmos 20.000 lotes: o documento de contornos (o contorno, a localização, a frente e os fundos
        // de cada um) gravado fora da linha da janela; o piso, as mesmas linhas pelo sqlite3, um comando por tabela
        {
            QJsonArray lotes;
            for (int i = 1; i <= 20000; ++i)
                lotes.append(QJsonObject{{QStringLiteral("quadra"), QStringLiteral("A")}, {QStringLiteral("lote"), QString::number(i)},
                                         {QStringLiteral("pontos"), QJsonArray{QJsonArray{0, 0}, QJsonArray{10, 0}, QJsonArray{10, 30}, QJsonArray{0, 30}}},
                                         {QStringLiteral("lat"), -27.1}, {QStringLiteral("lon"), -48.9}, {QStringLiteral("frente"), 10},
                                         {QStringLiteral("fundos"), 30}});
            const QByteArray documento = QJsonDocument(QJsonObject{{QStringLiteral("formato"), QStringLiteral("tarvelo-loteamento")},
                                                                   {QStringLiteral("origem"), QStringLiteral("medição")},
                                                                   {QStringLiteral("lotes"), lotes}})
                                             .toJson(QJsonDocument::Compact);
            const QString g = QString::number(grupo);
            const QStringList piso = {QStringLiteral("BEGIN"),
                                      QStringLiteral("INSERT INTO lote_contorno (id_imovel, pontos) SELECT id, '[[0,0],[10,0],[10,30],[0,30]]' "
                                                     "FROM imoveis WHERE id_grupo = %1 ON CONFLICT(id_imovel) DO UPDATE SET pontos = "
                                                     "excluded.pontos")
                                          .arg(g),
                                      QStringLiteral("UPDATE imoveis SET latitude = -27.1, longitude = -48.9 WHERE id_grupo = %1").arg(g),
                                      QStringLiteral("UPDATE imoveis SET frente_m = 10 WHERE id_grupo = %1").arg(g),
                                      QStringLiteral("UPDATE lote_dados SET fundos_m = 30 WHERE id_imovel IN (SELECT id FROM imoveis WHERE "
                                                     "id_grupo = %1)")
                                          .arg(g),
                                      QStringLiteral("ROLLBACK")};
            std::vector<qint64> bloqueios, tempos, pisos;
            for (int i = 0; i <= vezes; ++i) {
                QElapsedTimer relogio;
                vigia.comecar();
                relogio.start();
                const Loteamentos::ImportacaoDoDesenho fim = LoteamentosTela::gravarDesenho(nullptr, grupo, documento);
                const qint64 tempo = relogio.nsecsElapsed() / 1000;
                const qint64 bloqueio = vigia.parar();
                if (!fim.ok || fim.contornos != 20000)
                    qFatal("o desenho não foi gravado: %s", qPrintable(fim.erro));
                QSqlQuery q;
                if (!q.exec(QStringLiteral("DELETE FROM lote_contorno WHERE id_imovel IN (SELECT id FROM imoveis WHERE id_grupo = %1)").arg(g))
                    || !q.exec(QStringLiteral("DELETE FROM loteamento_desenho WHERE id_grupo = %1").arg(g)))
                    qFatal("o desenho da medição não foi apagado");
                if (i == 0)
                    continue;
                bloqueios.push_back(bloqueio);
                tempos.push_back(tempo);
                pisos.push_back(PisosDasListas::pisoUs(banco, piso, false));
            }
            anotar(QStringLiteral("Desenho dos lotes: 20.000 contornos"), 20000, bloqueios, tempos, pisos);
        }
        apagar();
    }

    // --- A sugestão das camadas do desenho ao abrir a importação (22.500 lotes), ao lado da identificação dos
    // mesmos lotes medida na mesma rodada (o piso desta linha) ---
    {
        const DesenhoDeMedida::Loteamento desenho = DesenhoDeMedida::loteamento(22500);
        std::vector<qint64> bloqueios, tempos, pisos;
        for (int i = 0; i <= vezes; ++i) {
            bool acertou = false;
            const Resultado r = medirNoLaco(vigia, [&](std::function<void()> pronto) {
                acertou = DesenhoDeMedida::sugerir(desenho.desenho);
                pronto();
            });
            QElapsedTimer t;
            t.start();
            DesenhoDeMedida::identificar(desenho);
            const qint64 identificar = t.nsecsElapsed() / 1000;
            if (!acertou)
                qFatal("a sugestão das camadas errou");
            if (i == 0)
                continue;
            bloqueios.push_back(r.bloqueio);
            tempos.push_back(r.tempo);
            pisos.push_back(identificar);
        }
        tabela.push_back({QStringLiteral("desenho: sugerir as camadas (piso: identificar)"), mediana(bloqueios), mediana(tempos), mediana(pisos)});
        Medida::saida() << "  " << tabela.back().nome << ": bloqueio " << Medida::ms(tabela.back().bloqueio) << " ms" << Qt::endl;
    }

    // --- A ficha do contrato, pela lista ---
    const int ativo = int(umInteiro(QStringLiteral("SELECT MAX(id) FROM contratos WHERE situacao = 'ativo'")));
    int semLancamentos = int(umInteiro(QStringLiteral("SELECT MAX(c.id) FROM contratos c WHERE NOT EXISTS (SELECT 1 FROM "
                                                      "lancamentos l WHERE l.id_contrato = c.id)")));
    if (semLancamentos <= 0)
        semLancamentos = ativo;
    {
        ContratosListaView lista;
        tela(&lista);
        medir(QStringLiteral("ficha do contrato: Exibir"), [&](std::function<void()> pronto) {
            lista.abrirFicha(ativo, false);
            pronto();
        });
        medir(QStringLiteral("ficha do contrato: Alterar"), [&](std::function<void()> pronto) {
            lista.abrirFicha(ativo, true);
            pronto();
        });
        medir(QStringLiteral("ficha do contrato: Novo"), [&](std::function<void()> pronto) {
            lista.abrirFicha(0, true);
            pronto();
        });
        // Encerrar e Excluir abrem a ficha escondida, como a lista faz, e a pergunta (que é fechada)
        medir(QStringLiteral("ficha do contrato: Encerrar"), [&](std::function<void()> pronto) {
            ContratosView oculta(&lista);
            oculta.hide();
            oculta.pedirEncerrarOuReabrir(ativo);
            pronto();
        });
        medir(QStringLiteral("ficha do contrato: Excluir"), [&](std::function<void()> pronto) {
            ContratosView oculta(&lista);
            oculta.hide();
            oculta.pedirExcluir(semLancamentos);
            pronto();
        });
    }

    // --- O envio do backup na nuvem e a foto do banco da rede: uma vez cada (levam segundos) ---
    QNetworkAccessManager rede;
    QString resultadoDoEnvio;
    medir(QStringLiteral("backup na nuvem: envio (forçado)"), [&](std::function<void()> pronto) {
        BackupNuvem::enviar(&rede, true, [&resultadoDoEnvio, pronto](BackupNuvem::ResultadoEnvio, const QString &texto) {
            resultadoDoEnvio = texto;
            pronto();
        });
    }, {}, 1);
    QString resultadoDaFoto;
    medir(QStringLiteral("rede: foto do banco"), [&](std::function<void()> pronto) {
        SyncRede::instancia().mandarFoto(0, [&resultadoDaFoto, pronto](bool ok, const QString &texto) {
            resultadoDaFoto = ok ? QStringLiteral("enviada") : texto;
            pronto();
        });
    }, {}, 1);
    Medida::saida() << QStringLiteral("\nenvio: %1; foto: %2\n").arg(resultadoDoEnvio, resultadoDaFoto) << Qt::endl;

    Medida::saida() << QStringLiteral("número").leftJustified(50) << QStringLiteral("bloqueio máx.").rightJustified(15)
                    << QStringLiteral("tempo").rightJustified(12) << QStringLiteral("piso sqlite3").rightJustified(14)
                    << QStringLiteral("razão").rightJustified(9) << QStringLiteral("   alvo") << Qt::endl;
    bool tudoNoAlvo = true;
    for (const Resultado &r : tabela) {
        QString razao = QStringLiteral("—");
        QString alvo;
        bool ok = false;
        if (r.comSinal) {
            // A gravação anda com o andamento à vista: o alvo é nunca passar 100 ms sem um sinal novo; a razão é a do
            // tempo todo ao piso
            razao = QString::number(double(r.tempo) / double(std::max<qint64>(r.piso, 1)), 'f', 2) + QStringLiteral("×");
            ok = r.bloqueio <= 100000;
            alvo = QStringLiteral("≤ 100 ms sem sinal na tela");
        } else if (r.piso > 0) {
            const double x = double(r.bloqueio) / double(r.piso);
            razao = QString::number(x, 'f', 2) + QStringLiteral("×");
            ok = x <= 2.0 || r.bloqueio <= 100000;
            alvo = QStringLiteral("≤ 2× o piso (ou ≤ 100 ms)");
        } else {
            ok = r.bloqueio <= 100000;
            alvo = QStringLiteral("≤ 100 ms");
        }
        tudoNoAlvo = tudoNoAlvo && ok;
        Medida::saida() << r.nome.leftJustified(50, QLatin1Char('.'))
                        << (Medida::ms(r.bloqueio) + QStringLiteral(" ms")).rightJustified(15)
                        << (Medida::ms(r.tempo) + QStringLiteral(" ms")).rightJustified(12)
                        << (r.piso > 0 ? Medida::ms(r.piso) + QStringLiteral(" ms") : QStringLiteral("—")).rightJustified(14)
                        << razao.rightJustified(9) << QStringLiteral("   ") << alvo << QStringLiteral(": ")
                        << (ok ? QStringLiteral("ok") : QStringLiteral("ACIMA")) << Qt::endl;
    }
    Medida::saida() << (tudoNoAlvo ? QStringLiteral("\nTodos no alvo.") : QStringLiteral("\nHá número ACIMA do alvo.")) << Qt::endl;

    servidor.quit();
    servidor.wait();
    return 0;
}

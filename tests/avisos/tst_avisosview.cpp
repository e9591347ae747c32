#include "suporte/AvisosTelas.h"
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"
#include "suporte/TextoNaTela.h"

#include "avisos/Avisos.h"
#include "avisos/AvisosView.h"
#include "banco/CfgApp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "usuarios/Usuarios.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

using AvisosTelas::celula;
using Interacao::botao;
using Interacao::clicar;

namespace {

const QDateTime kAgora(QDate(2025, 3, 10), QTime(10, 0));
const QString kTitulo = QStringLiteral("Avisos que sairiam agora");
const QString kSemNivel = QStringLiteral("O seu usuário não pode alterar em Cobranças. Fale com o administrador do tarvelo.");


// Os widgets da janela dos pendentes
struct Janela
{
    QDialog *dialogo = nullptr;
    QLabel *resumo = nullptr;
    QLabel *situacao = nullptr;
    QTableWidget *tabela = nullptr;
    QCheckBox *todos = nullptr;
    QPushButton *mandar = nullptr;

    QCheckBox *marca(int linha) const
    {
        QWidget *c = tabela->cellWidget(linha, 0);
        return c ? c->findChild<QCheckBox *>() : nullptr;
    }
    int linhaDe(const QString &nome) const
    {
        for (int r = 0; r < tabela->rowCount(); ++r)
            if (celula(tabela, r, 2) == nome)
                return r;
        return -1;
    }
};

// Abre a janela dos pendentes e roda o passo com ela aberta; fecha ao fim (também quando o passo falha)
void comAJanela(QWidget *pai, const std::function<void(Janela &)> &passo)
{
    bool abriu = false;
    Interacao::quandoModal(kTitulo, [&](QWidget *w) {
        abriu = true;
        auto *d = static_cast<QDialog *>(w);
        const auto fecha = qScopeGuard([d] { d->reject(); });
        Janela j;
        j.dialogo = d;
        j.resumo = d->findChild<QLabel *>(QStringLiteral("resumoPendentes"));
        j.situacao = d->findChild<QLabel *>(QStringLiteral("situacaoPendentes"));
        j.tabela = d->findChild<QTableWidget *>(QStringLiteral("tabelaPendentes"));
        j.todos = qobject_cast<QCheckBox *>(botao(d, QStringLiteral("Marcar todos")));
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text().startsWith(QStringLiteral("Mandar os marcados")))
                j.mandar = b;
        QVERIFY(j.resumo && j.situacao && j.tabela && j.todos && j.mandar);
        passo(j);
    });
    AvisosView::abrirPendentes(pai);
    QVERIFY(abriu);
}

// O cenário do dia 10/03/2025: dois na vez (um lembrete pelos dois canais, uma cobrança só por e-mail) e
// uma cobrança que falhou antes e ainda não voltou à vez (a última foi há dois dias)
void doisNaVezEUmQueFalhou()
{
    const int ana = AvisosTelas::pessoa(QStringLiteral("Ana"), QStringLiteral("ana@exemplo.com"),
                                        QStringLiteral("(11) 98888-7777"));
    AvisosTelas::lancamento(ana, 1, QStringLiteral("2025-03"), QDate(2025, 3, 12), 1500.0);
    const int bruno = AvisosTelas::pessoa(QStringLiteral("Bruno"), QStringLiteral("bruno@exemplo.com"), QString());
    AvisosTelas::lancamento(bruno, 2, QStringLiteral("2025-03"), QDate(2025, 3, 5), 800.5);
    const int carla = AvisosTelas::pessoa(QStringLiteral("Carla"), QStringLiteral("carla@exemplo.com"), QString());
    AvisosTelas::lancamento(carla, 3, QStringLiteral("2025-02"), QDate(2025, 2, 10), 1234.56);
    BancoTeste::exec(QStringLiteral("INSERT INTO avisos_controle (tipo, referencia, competencia, ultimo_em) VALUES "
                                    "('cobranca', 'C-3', '2025-02', '2025-03-08 10:00:00')"));
    AvisosTelas::registro(900, QStringLiteral("2025-03-08 10:00:05"), QStringLiteral("cobranca"), QStringLiteral("email"),
                          QStringLiteral("C-3"), QStringLiteral("2025-02"), carla, QStringLiteral("carla@exemplo.com"),
                          1234.56, false, QStringLiteral("O servidor recusou (código 500)."));
}

// Uma cobrança de fevereiro que falhou por um motivo e ainda não voltou à vez (a última foi há dois dias): o
// contrato, a pessoa (com e-mail e celular) e a linha do registro, com a causa gravada (sem ela, uma linha antiga)
int falhou(int contrato, const QString &nome, const QString &canal, const QString &dataHora, const QString &detalhe,
           const QString &causa)
{
    const int p = AvisosTelas::pessoa(nome, nome.toLower() + QStringLiteral("@exemplo.com"), QStringLiteral("(11) 98888-7777"));
    const QString referencia = QStringLiteral("C-%1").arg(contrato);
    AvisosTelas::lancamento(p, contrato, QStringLiteral("2025-02"), QDate(2025, 2, 10), 900.0);
    BancoTeste::exec(QStringLiteral("INSERT INTO avisos_controle (tipo, referencia, competencia, ultimo_em) VALUES "
                                    "('cobranca', ?, '2025-02', '2025-03-08 10:00:00')"),
                     {referencia});
    AvisosTelas::registro(contrato, dataHora, QStringLiteral("cobranca"), canal, referencia, QStringLiteral("2025-02"), p,
                          canal == QLatin1String("email") ? nome.toLower() + QStringLiteral("@exemplo.com")
                                                          : QStringLiteral("5511988887777"),
                          900.0, false, detalhe, causa);
    return p;
}

// Um WhatsApp de outra cobrança que saiu no dia 9, depois das falhas do dia 8
void whatsAppSaiuNoDia9()
{
    AvisosTelas::registro(900, QStringLiteral("2025-03-09 09:00:00"), QStringLiteral("cobranca"), QStringLiteral("whatsapp"),
                          QStringLiteral("C-99"), QStringLiteral("2025-02"), 99, QStringLiteral("5511977776666"), 10.0, true,
                          QString());
}

// A caixa da checagem diária como o usuário a encontra
struct CaixaDaChecagem
{
    bool apareceu = false;
    QString texto;
    QString informativo;
    QString lido; // o que se lê nela (os dados com marcação aparecem como foram gravados?)
    QStringList botoes;
    QString padrao; // o botão do Enter
};

} // namespace

class TstAvisosView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        AvisosTelas::pararRelogio(kAgora);
        QSettings().remove(QStringLiteral("avisos/checagem_dia"));
    }
    void cleanup()
    {
        Usuarios::sair();
        AvisosTelas::relogioDoSistema();
        m_api.reset();
        m_banco.reset();
    }

    void contagem_data();
    void contagem();
    void emReais_data();
    void emReais();
    void novaTabela();
    void nadaAMandar();
    void linhasEMarcas();
    void soOsQueFalharam();
    void desligadosNaoMandam();
    void mandar_data();
    void mandar();
    void naoMandarNaoMandaNada();
    void semNivelNaoMandam();
    void checagemNaoRoda_data();
    void checagemNaoRoda();
    void checagemUmaVezPorDia();
    void checagemDasOitoHoras();
    void checagemSemNadaGastaODia();
    void checagemDizPorQueFalharam();
    void causaQueContinua_data();
    void causaQueContinua();

private:
    // Roda a checagem diária e lê a caixa que aparece; clica no botão dado
    CaixaDaChecagem checagem(const QString &clicarEm)
    {
        CaixaDaChecagem c;
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
            c.apareceu = true;
            c.texto = caixa->text();
            c.informativo = caixa->informativeText();
            c.lido = TextoNaTela::lidoDaCaixa(caixa);
            for (QAbstractButton *b : caixa->buttons())
                c.botoes << b->text();
            c.botoes.sort();
            if (caixa->defaultButton())
                c.padrao = caixa->defaultButton()->text();
            QAbstractButton *b = botao(caixa, clicarEm);
            if (!b) {
                caixa->reject();
                QFAIL(qPrintable(QStringLiteral("a caixa não tem o botão \"%1\"").arg(clicarEm)));
            }
            b->click();
        });
        AvisosView::checagemDiaria(&m_pai);
        return c;
    }
    // O token da API neste computador (vazio: sem token)
    void token(const QString &valor)
    {
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [valor] { return valor; }, {});
        TokenNoCofre::esquecer();
    }

    // A API falsa dos avisos, com o token
    void servidor(int statusEmail, const QJsonObject &respostaEmail)
    {
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        TokenNoCofre::esquecer();
        m_api->rota("POST", QStringLiteral("/v1/avisos/email"), statusEmail, respostaEmail);
        m_api->rota("POST", QStringLiteral("/v1/avisos/whatsapp"), 200, QJsonObject{{"ok", true}, {"id", "w1"}});
    }

    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    QWidget m_pai;
};

void TstAvisosView::contagem_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("texto");
    QTest::newRow("zero") << 0 << "0 avisos";
    QTest::newRow("um") << 1 << "1 aviso";
    QTest::newRow("três") << 3 << "3 avisos";
}

void TstAvisosView::contagem()
{
    QFETCH(int, n);
    QFETCH(QString, texto);
    QCOMPARE(AvisosView::contagem(n, QStringLiteral("aviso"), QStringLiteral("avisos")), texto);
}

void TstAvisosView::emReais_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("milhar") << 1234.56 << "R$ 1.234,56";
    QTest::newRow("zero") << 0.0 << "R$ 0,00";
    QTest::newRow("arredonda") << 0.005 << "R$ 0,01";
    QTest::newRow("milhão") << 1000000.0 << "R$ 1.000.000,00";
}

void TstAvisosView::emReais()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QCOMPARE(AvisosView::emReais(valor), texto);
}

void TstAvisosView::novaTabela()
{
    QWidget pai;
    QTableWidget *t = AvisosView::novaTabela({QStringLiteral("A"), QStringLiteral("B")}, &pai);
    QCOMPARE(t->parentWidget(), &pai);
    QCOMPARE(t->rowCount(), 0);
    QCOMPARE(t->columnCount(), 2);
    QCOMPARE(t->horizontalHeaderItem(1)->text(), QStringLiteral("B"));
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(t->verticalHeader()->isHidden());
    QVERIFY(t->horizontalHeader()->stretchLastSection());
}

// Nada na vez nem falhado: o resumo diz isso, "Marcar todos" some, o botão fica desligado e o motivo do
// bloqueio vai só na dica do botão
void TstAvisosView::nadaAMandar()
{
    AvisosTelas::computadorNaoResponsavel();
    comAJanela(&m_pai, [this](Janela &j) {
        QCOMPARE(j.dialogo->parentWidget(), &m_pai);
        QCOMPARE(j.dialogo->size(), QSize(980, 480));
        QCOMPARE(j.resumo->text(),
                 QStringLiteral("Hoje não há lembrete nem cobrança a mandar, e nenhum aviso ficou sem sair."));
        QVERIFY(!j.todos->isVisibleTo(j.dialogo));
        QCOMPARE(j.tabela->rowCount(), 0);
        QCOMPARE(j.tabela->columnCount(), 8);
        QCOMPARE(j.tabela->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(!j.mandar->isEnabled());
        QCOMPARE(j.mandar->text(), QStringLiteral("Mandar os marcados"));
        QVERIFY(!Avisos::impedimento(true).isEmpty());
        QCOMPARE(j.mandar->toolTip(), Avisos::impedimento(true));
        QCOMPARE(j.situacao->text(), QString());
    });
}

// As linhas (os na vez, depois os que falharam), as marcas e o resumo
void TstAvisosView::linhasEMarcas()
{
    doisNaVezEUmQueFalhou();
    comAJanela(&m_pai, [](Janela &j) {
        QCOMPARE(j.resumo->text(),
                 QStringLiteral("2 avisos estão na vez; 1 aviso falhou antes (\"falhou em\"; vão com o valor em aberto e o "
                                "contato da ficha de hoje). Desmarque quem não deve receber:"));
        QCOMPARE(j.tabela->rowCount(), 3);
        const int ana = j.linhaDe(QStringLiteral("Ana"));
        const int bruno = j.linhaDe(QStringLiteral("Bruno"));
        QVERIFY(ana >= 0 && ana < 2 && bruno >= 0 && bruno < 2);
        QCOMPARE(j.linhaDe(QStringLiteral("Carla")), 2);

        QCOMPARE(celula(j.tabela, ana, 1), QStringLiteral("Lembrete do vencimento"));
        QCOMPARE(celula(j.tabela, ana, 3), QStringLiteral("e-mail e WhatsApp"));
        QCOMPARE(celula(j.tabela, ana, 4), QStringLiteral("Aluguel"));
        QCOMPARE(celula(j.tabela, ana, 5), QStringLiteral("03/2025"));
        QCOMPARE(celula(j.tabela, ana, 6), QStringLiteral("12/03/2025"));
        QCOMPARE(celula(j.tabela, ana, 7), QStringLiteral("R$ 1.500,00"));
        QCOMPARE(j.tabela->item(ana, 7)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(celula(j.tabela, bruno, 1), QStringLiteral("Cobrança em aberto"));
        QCOMPARE(celula(j.tabela, bruno, 3), QStringLiteral("e-mail"));
        QCOMPARE(celula(j.tabela, bruno, 7), QStringLiteral("R$ 800,50"));
        QCOMPARE(celula(j.tabela, 2, 1), QStringLiteral("Cobrança em aberto (falhou em 08/03/2025 10h00)"));
        QCOMPARE(j.tabela->item(2, 1)->toolTip(),
                 QStringLiteral("Não saiu na última tentativa: O servidor recusou (código 500)."));
        QCOMPARE(celula(j.tabela, 2, 5), QStringLiteral("02/2025"));
        QCOMPARE(celula(j.tabela, 2, 7), QStringLiteral("R$ 1.234,56"));

        // Tudo marcado ao abrir
        for (int r = 0; r < 3; ++r)
            QVERIFY(j.marca(r)->isChecked());
        QVERIFY(j.todos->isVisibleTo(j.dialogo));
        QVERIFY(j.todos->isChecked());
        QCOMPARE(j.mandar->text(), QStringLiteral("Mandar os marcados (3)"));
        QVERIFY(j.mandar->isEnabled());
        QCOMPARE(j.mandar->toolTip(), QStringLiteral("Manda os avisos marcados já, sem esperar a próxima rodada"));

        clicar(j.marca(1));
        QCOMPARE(j.mandar->text(), QStringLiteral("Mandar os marcados (2)"));
        QVERIFY(!j.todos->isChecked());
        QVERIFY(j.marca(0)->isChecked() && j.marca(2)->isChecked());
        clicar(j.todos);
        QCOMPARE(j.mandar->text(), QStringLiteral("Mandar os marcados (3)"));
        for (int r = 0; r < 3; ++r)
            QVERIFY(j.marca(r)->isChecked());
        clicar(j.todos);
        for (int r = 0; r < 3; ++r)
            QVERIFY(!j.marca(r)->isChecked());
        QCOMPARE(j.mandar->text(), QStringLiteral("Mandar os marcados"));
        QVERIFY(!j.mandar->isEnabled());
    });
}

// Só falhas: o resumo tem só a parte delas
void TstAvisosView::soOsQueFalharam()
{
    doisNaVezEUmQueFalhou();
    BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago' WHERE id_contrato IN (1, 2)"));
    comAJanela(&m_pai, [](Janela &j) {
        QVERIFY2(j.resumo->text().startsWith(QStringLiteral("1 aviso falhou antes (")), qPrintable(j.resumo->text()));
        QCOMPARE(j.tabela->rowCount(), 1);
    });
}

// Desligados num computador fora de rede: lista o que sairia, diz por que não sai e não deixa mandar
void TstAvisosView::desligadosNaoMandam()
{
    doisNaVezEUmQueFalhou();
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_ativo"), QStringLiteral("0")));
    comAJanela(&m_pai, [](Janela &j) {
        QCOMPARE(j.tabela->rowCount(), 3);
        QCOMPARE(j.situacao->text(), QStringLiteral("Não dá para mandar agora: Os avisos estão desligados (Configurações)."));
        QCOMPARE(j.mandar->toolTip(), QStringLiteral("Os avisos estão desligados (Configurações)."));
        QVERIFY(!j.mandar->isEnabled());
        clicar(j.marca(0));
        clicar(j.marca(0));
        QVERIFY(!j.mandar->isEnabled());
    });
}

void TstAvisosView::mandar_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("resultado");
    QTest::newRow("saiu") << 200 << "✅ 1 aviso enviado.";
    QTest::newRow("recusado") << 400 << "0 enviados; 1 com problema (veja em \"Avisos enviados\").";
}

// Mandar os marcados pergunta, manda pelo modelo e mostra o resultado; tudo fica desligado depois
void TstAvisosView::mandar()
{
    QFETCH(int, status);
    QFETCH(QString, resultado);
    servidor(status, status == 200 ? QJsonObject{{"ok", true}, {"id", "e1"}}
                                   : QJsonObject{{"ok", false}, {"erro", "recusado"}, {"tentar_de_novo", "nao"}});
    const int bruno = AvisosTelas::pessoa(QStringLiteral("Bruno"), QStringLiteral("bruno@exemplo.com"), QString());
    AvisosTelas::lancamento(bruno, 2, QStringLiteral("2025-03"), QDate(2025, 3, 5), 800.5);
    comAJanela(&m_pai, [&](Janela &j) {
        QCOMPARE(j.tabela->rowCount(), 1);
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("Yes"), &lida);
        clicar(j.mandar);
        QCOMPARE(lida.titulo, QStringLiteral("Avisos"));
        QCOMPARE(lida.texto, QStringLiteral("Mandar o aviso marcado agora?"));
        QVERIFY(!j.mandar->isEnabled());
        QVERIFY(!j.marca(0)->isEnabled());
        QVERIFY(!j.todos->isEnabled());
        QVERIFY2(Interacao::esperar([&j, resultado] { return j.situacao->text() == resultado; }, 10000),
                 qPrintable(j.situacao->text()));
        QCOMPARE(m_api->pedidos().size(), 1);
        QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/avisos/email"));
        // Sem volta: outro envio pede outra janela
        QVERIFY(!j.mandar->isEnabled());
        QVERIFY(!j.marca(0)->isEnabled());
    });
}

// "Não" na pergunta não muda nada
void TstAvisosView::naoMandarNaoMandaNada()
{
    servidor(200, QJsonObject{{"ok", true}});
    doisNaVezEUmQueFalhou();
    comAJanela(&m_pai, [&](Janela &j) {
        clicar(j.marca(0));
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("No"), &lida);
        clicar(j.mandar);
        QCOMPARE(lida.texto, QStringLiteral("Mandar os 2 avisos marcados agora?"));
        QVERIFY(j.mandar->isEnabled());
        QVERIFY(j.marca(1)->isEnabled());
        QCOMPARE(j.situacao->text(), QString());
        QTest::qWait(500);
        QVERIFY(m_api->pedidos().isEmpty());
    });
}

// Quem não tem o nível de alterar em Cobranças vê a lista, mas o botão fica desligado e diz por quê
void TstAvisosView::semNivelNaoMandam()
{
    doisNaVezEUmQueFalhou();
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("cobrancas"), 1));
    comAJanela(&m_pai, [](Janela &j) {
        QVERIFY(!j.mandar->isEnabled());
        QCOMPARE(j.mandar->toolTip(), kSemNivel);
        if (j.tabela->rowCount() > 0) {
            QVERIFY(j.marca(0)->isChecked());
            QCOMPARE(j.mandar->text(), QStringLiteral("Mandar os marcados (%1)").arg(j.tabela->rowCount()));
        }
    });
}

void TstAvisosView::checagemNaoRoda_data()
{
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<QString>("ativo");
    QTest::addColumn<int>("nivel"); // 0 = sem usuário (pode tudo)
    QTest::newRow("7h59") << QTime(7, 59) << "1" << 0;
    QTest::newRow("21h00") << QTime(21, 0) << "1" << 0;
    QTest::newRow("23h59") << QTime(23, 59) << "1" << 0;
    QTest::newRow("desligados") << QTime(10, 0) << "0" << 0;
    QTest::newRow("sem nível de mandar") << QTime(10, 0) << "1" << 1;
}

// Fora das 8h-20h59, com os avisos desligados ou sem o nível de mandar: nada aparece e o dia não é gasto
void TstAvisosView::checagemNaoRoda()
{
    QFETCH(QTime, hora);
    QFETCH(QString, ativo);
    QFETCH(int, nivel);
    doisNaVezEUmQueFalhou();
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_ativo"), ativo));
    if (nivel > 0)
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("cobrancas"), nivel));
    AvisosTelas::pararRelogio(QDateTime(kAgora.date(), hora));
    Interacao::CaixaLida lida;
    Interacao::responderCaixaSeAparecer(QStringLiteral("Agora não"), &lida, 300);
    AvisosView::checagemDiaria(&m_pai);
    QTest::qWait(400);
    QVERIFY(!lida.apareceu);
    QCOMPARE(QSettings().value(QStringLiteral("avisos/checagem_dia")).toString(), QString());
}

// Com 2 na vez e 1 falhado: a pergunta uma vez por dia; "Agora não" fecha e só volta no dia seguinte, quando
// "Ver e reenviar" abre a janela dos pendentes
void TstAvisosView::checagemUmaVezPorDia()
{
    doisNaVezEUmQueFalhou();
    QString texto, informativo, titulo;
    QStringList botoes;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QWidget *pai = nullptr;
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *c) {
        titulo = c->windowTitle();
        texto = c->text();
        informativo = c->informativeText();
        icone = c->icon();
        pai = c->parentWidget();
        for (QAbstractButton *b : c->buttons())
            botoes << b->text();
        botao(c, QStringLiteral("Agora não"))->click();
    });
    AvisosView::checagemDiaria(&m_pai);
    QCOMPARE(titulo, QStringLiteral("Avisos aos inquilinos e condôminos"));
    QCOMPARE(texto, QStringLiteral("2 avisos não foram enviados, 1 aviso falhou."));
    QCOMPARE(informativo, QStringLiteral("Por que falharam:\n• 1: O servidor recusou (código 500).\n\n"
                                         "Deseja reenviar agora? (Antes de mandar, você confere a lista.)"));
    QCOMPARE(icone, QMessageBox::Warning);
    QCOMPARE(pai, &m_pai);
    botoes.sort();
    QCOMPARE(botoes, (QStringList{QStringLiteral("Agora não"), QStringLiteral("Ver e reenviar")}));
    QCOMPARE(QSettings().value(QStringLiteral("avisos/checagem_dia")).toString(), QStringLiteral("2025-03-10"));

    // Mais tarde no mesmo dia: nada
    AvisosTelas::pararRelogio(QDateTime(kAgora.date(), QTime(18, 0)));
    Interacao::CaixaLida lida;
    Interacao::responderCaixaSeAparecer(QStringLiteral("Agora não"), &lida, 300);
    AvisosView::checagemDiaria(&m_pai);
    QTest::qWait(400);
    QVERIFY(!lida.apareceu);

    // No dia seguinte volta, e "Ver e reenviar" abre a janela sobre o mesmo pai
    AvisosTelas::pararRelogio(QDateTime(kAgora.date().addDays(1), QTime(9, 0)));
    Interacao::responderCaixa(QStringLiteral("Ver e reenviar"));
    QWidget *paiDaJanela = nullptr;
    Interacao::quandoModal(kTitulo, [&](QWidget *w) {
        paiDaJanela = w->parentWidget();
        static_cast<QDialog *>(w)->reject();
    });
    AvisosView::checagemDiaria(&m_pai);
    QCOMPARE(paiDaJanela, &m_pai);
    QCOMPARE(QSettings().value(QStringLiteral("avisos/checagem_dia")).toString(), QStringLiteral("2025-03-11"));
}

// 7h59 não gasta o dia: a chamada das 8h00 do mesmo dia pergunta
void TstAvisosView::checagemDasOitoHoras()
{
    doisNaVezEUmQueFalhou();
    AvisosTelas::pararRelogio(QDateTime(kAgora.date(), QTime(7, 59, 59)));
    Interacao::CaixaLida antes;
    Interacao::responderCaixaSeAparecer(QStringLiteral("Agora não"), &antes, 300);
    AvisosView::checagemDiaria(&m_pai);
    QTest::qWait(400);
    QVERIFY(!antes.apareceu);
    AvisosTelas::pararRelogio(QDateTime(kAgora.date(), QTime(8, 0)));
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("Agora não"), &lida);
    AvisosView::checagemDiaria(&m_pai);
    QVERIFY(lida.apareceu);
}

// Sem nada na vez nem falhado: o dia é gasto sem caixa; o que fica na vez depois, no mesmo dia, não pergunta
void TstAvisosView::checagemSemNadaGastaODia()
{
    Interacao::CaixaLida lida;
    Interacao::responderCaixaSeAparecer(QStringLiteral("Agora não"), &lida, 300);
    AvisosView::checagemDiaria(&m_pai);
    QTest::qWait(400);
    QVERIFY(!lida.apareceu);
    QCOMPARE(QSettings().value(QStringLiteral("avisos/checagem_dia")).toString(), QStringLiteral("2025-03-10"));
    doisNaVezEUmQueFalhou();
    Interacao::responderCaixaSeAparecer(QStringLiteral("Agora não"), &lida, 300);
    AvisosView::checagemDiaria(&m_pai);
    QTest::qWait(400);
    QVERIFY(!lida.apareceu);
}

// A caixa diz por que falharam, juntadas pelo motivo e com a contagem de cada um (os mais frequentes
// primeiro): pela causa gravada; numa recusa, pelo texto dela; numa linha antiga, sem a causa, pelo detalhe
// que gravou. Os textos do servidor aparecem como vieram. Nenhum motivo continua: o reenvio é o padrão.
void TstAvisosView::checagemDizPorQueFalharam()
{
    token(QStringLiteral("tok"));
    falhou(11, QStringLiteral("Ana"), QStringLiteral("email"), QStringLiteral("2025-03-08 10:00:06"),
           QStringLiteral("Sem conexão com o servidor (Connection refused). Tenta de novo depois."), QStringLiteral("sem_conexao"));
    falhou(12, QStringLiteral("Bruno"), QStringLiteral("whatsapp"), QStringLiteral("2025-03-08 10:00:05"),
           QStringLiteral("<b>Número</b> bloqueado"), QStringLiteral("recusado"));
    falhou(13, QStringLiteral("Carla"), QStringLiteral("email"), QStringLiteral("2025-03-08 10:00:04"),
           QStringLiteral("Sem conexão com o servidor (Host not found). Tenta de novo depois."), QStringLiteral("sem_conexao"));
    falhou(14, QStringLiteral("Dora"), QStringLiteral("email"), QStringLiteral("2025-03-08 10:00:03"),
           QStringLiteral("<i>Fila</i> cheia"), QString());
    falhou(15, QStringLiteral("Edu"), QStringLiteral("whatsapp"), QStringLiteral("2025-03-08 10:00:02"),
           QStringLiteral("O WhatsApp do tarvelo ainda não está configurado no servidor (foi só o e-mail)."),
           QStringLiteral("whatsapp_nao_configurado"));
    falhou(16, QStringLiteral("Fabi"), QStringLiteral("whatsapp"), QStringLiteral("2025-03-08 10:00:01"),
           QStringLiteral("<b>Número</b> bloqueado"), QStringLiteral("recusado"));
    // Um WhatsApp saiu depois da falha do Edu: o WhatsApp já está configurado
    whatsAppSaiuNoDia9();

    const CaixaDaChecagem c = checagem(QStringLiteral("Agora não"));
    QVERIFY(c.apareceu);
    QCOMPARE(c.texto, QStringLiteral("6 avisos falharam."));
    QCOMPARE(c.informativo, QStringLiteral("Por que falharam:\n"
                                           "• 2: Sem conexão com a internet ou com o servidor\n"
                                           "• 2: <b>Número</b> bloqueado\n"
                                           "• 1: <i>Fila</i> cheia\n"
                                           "• 1: O WhatsApp da imobiliária não está configurado no servidor\n\n"
                                           "Deseja reenviar agora? (Antes de mandar, você confere a lista.)"));
    QVERIFY2(c.lido.contains(QStringLiteral("• 2: <b>Número</b> bloqueado\n• 1: <i>Fila</i> cheia")), qPrintable(c.lido));
    QCOMPARE(c.botoes, (QStringList{QStringLiteral("Agora não"), QStringLiteral("Ver e reenviar")}));
    QCOMPARE(c.padrao, QStringLiteral("Ver e reenviar"));
}

void TstAvisosView::causaQueContinua_data()
{
    QTest::addColumn<QString>("causa");
    QTest::addColumn<QString>("canal");
    QTest::addColumn<QString>("tokenAgora");
    QTest::addColumn<bool>("whatsAppSaiuDepois");
    QTest::addColumn<bool>("algoNaVez");
    QTest::addColumn<bool>("resolverAntes"); // a caixa diz o que resolver e não empurra o reenvio
    QTest::addColumn<QString>("resolver");   // o que ela manda resolver (vazio: nada)

    const QString kToken = QStringLiteral("Ponha o token da API, que vem da Ondrel Tec, em Configurações → Sistema "
                                          "(\"Conta no servidor do tarvelo\").");
    const QString kConta = QStringLiteral("Confira o token da API em Configurações → Sistema; se ele estiver certo, fale "
                                          "com a Ondrel Tec sobre a conta da imobiliária.");
    const QString kWhats = QStringLiteral("Peça à Ondrel Tec para configurar o WhatsApp da imobiliária; até lá, os avisos "
                                          "por WhatsApp não saem.");
    QTest::newRow("sem token") << "sem_cadastro" << "email" << "" << false << false << true << kToken;
    // Sem token nada sai daqui, nem o que está na vez
    QTest::newRow("sem token, com aviso na vez") << "sem_cadastro" << "email" << "" << false << true << true << kToken;
    QTest::newRow("token já posto") << "sem_cadastro" << "email" << "tok" << false << false << false << "";
    QTest::newRow("token recusado, nada saiu depois") << "acesso_recusado" << "email" << "tok" << false << false << true << kConta;
    QTest::newRow("WhatsApp sem configurar") << "whatsapp_nao_configurado" << "whatsapp" << "tok" << false << false << true
                                             << kWhats;
    // O que está na vez pode ir por e-mail: o reenvio segue oferecido, com o aviso do que resolver
    QTest::newRow("WhatsApp sem configurar, com aviso na vez")
        << "whatsapp_nao_configurado" << "whatsapp" << "tok" << false << true << false << kWhats;
    QTest::newRow("WhatsApp saiu depois") << "whatsapp_nao_configurado" << "whatsapp" << "tok" << true << false << false << "";
    QTest::newRow("sem conexão") << "sem_conexao" << "email" << "tok" << false << false << false << "";
}

// Quando o motivo de toda falha continua (a imobiliária ainda sem o token, o WhatsApp ainda sem configurar),
// mandar de novo falharia igual: a caixa diz o que resolver primeiro, "Ver e reenviar" não é o padrão, e a
// lista continua a um clique
void TstAvisosView::causaQueContinua()
{
    QFETCH(QString, causa);
    QFETCH(QString, canal);
    QFETCH(QString, tokenAgora);
    QFETCH(bool, whatsAppSaiuDepois);
    QFETCH(bool, algoNaVez);
    QFETCH(bool, resolverAntes);
    QFETCH(QString, resolver);
    token(tokenAgora);
    const QString detalhe = QStringLiteral("O servidor recusou (código 401, roraz_ivarodo). Tenta de novo depois.");
    falhou(21, QStringLiteral("Ana"), canal, QStringLiteral("2025-03-08 10:00:02"), detalhe, causa);
    falhou(22, QStringLiteral("Bruno"), canal, QStringLiteral("2025-03-08 10:00:01"), detalhe, causa);
    if (whatsAppSaiuDepois)
        whatsAppSaiuNoDia9();
    if (algoNaVez) {
        const int caio = AvisosTelas::pessoa(QStringLiteral("Caio"), QStringLiteral("caio@exemplo.com"), QString());
        AvisosTelas::lancamento(caio, 23, QStringLiteral("2025-03"), QDate(2025, 3, 12), 700.0);
    }
    const QString nome = causa == QLatin1String("sem_cadastro")
                             ? QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API)")
                         : causa == QLatin1String("acesso_recusado")
                             ? QStringLiteral("O servidor não aceitou o acesso deste computador (o token ou a conta)")
                         : causa == QLatin1String("sem_conexao")
                             ? QStringLiteral("Sem conexão com a internet ou com o servidor")
                             : QStringLiteral("O WhatsApp da imobiliária não está configurado no servidor");
    QString esperado = QStringLiteral("Por que falharam:\n• 2: ") + nome;
    if (!resolver.isEmpty())
        esperado += (resolverAntes ? QStringLiteral("\n\nMandar de novo agora falharia igual. Antes, resolva:\n• ")
                                   : QStringLiteral("\n\nOs que falharam só vão sair depois que você resolver:\n• "))
                    + resolver;
    esperado += resolverAntes ? QStringLiteral("\n\nA lista continua em \"Ver a lista\", se quiser conferir.")
                              : QStringLiteral("\n\nDeseja reenviar agora? (Antes de mandar, você confere a lista.)");
    const QString abrir = resolverAntes ? QStringLiteral("Ver a lista") : QStringLiteral("Ver e reenviar");

    // O botão de abrir leva à lista, com as duas falhas (e o que está na vez)
    int linhas = -1;
    Interacao::quandoModal(kTitulo, [&](QWidget *w) {
        if (auto *t = w->findChild<QTableWidget *>(QStringLiteral("tabelaPendentes")))
            linhas = t->rowCount();
        static_cast<QDialog *>(w)->reject();
    });
    const CaixaDaChecagem c = checagem(abrir);
    QVERIFY(c.apareceu);
    QCOMPARE(c.texto, algoNaVez ? QStringLiteral("1 aviso não foi enviado, 2 avisos falharam.")
                                : QStringLiteral("2 avisos falharam."));
    QCOMPARE(c.informativo, esperado);
    QCOMPARE(c.botoes, (QStringList{QStringLiteral("Agora não"), abrir}));
    QCOMPARE(c.padrao, resolverAntes ? QStringLiteral("Agora não") : QStringLiteral("Ver e reenviar"));
    QCOMPARE(linhas, algoNaVez ? 3 : 2);
}

QTEST_MAIN(TstAvisosView)
#include "tst_avisosview.moc"

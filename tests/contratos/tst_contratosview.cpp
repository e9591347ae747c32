#include "comuns/CampoValor.h"
#include "contratos/ContratosView.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace Interacao;

// A ficha do contrato de verdade, fora da tela: novo com os padrões, trava, "Salvar" pela fotografia,
// a pergunta de saída, encerrar/reabrir, excluir e as mensagens da conferência.
class TstContratosView : public QObject
{
    Q_OBJECT

private:
    template <typename T>
    static T *campo(QWidget *raiz, const char *nome)
    {
        T *w = raiz->findChild<T *>(QString::fromLatin1(nome));
        if (!w)
            qFatal("campo %s não achado", nome);
        return w;
    }
    static void cadastro()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, 'Ana'), (12, 'Bia'), (13, 'Caio')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (5, 'Casa 5')"));
    }
    // Um contrato novo preenchido pela ficha e gravado; devolve o id
    static int gravarUm(ContratosView &v)
    {
        v.comecarNovo();
        v.definirImovel(5);
        v.incluirLocatario(11);
        digitar(campo<CampoValor>(&v, "aluguel"), QStringLiteral("150000"));
        clicar(botao(&v, QStringLiteral("Salvar")));
        return v.idContrato();
    }
    static QPushButton *btn(QWidget *v, const char *texto)
    {
        return static_cast<QPushButton *>(botao(v, QString::fromUtf8(texto)));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void novoContratoComOsPadroes()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        QVERIFY(!btn(&v, "Salvar")->isVisible());
        QVERIFY(btn(&v, "Novo contrato")->isEnabled());
        v.comecarNovo();
        const QDate hoje = QDate::currentDate();
        const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(1);
        QCOMPARE(campo<QDateEdit>(&v, "inicio")->date(), inicio);
        QCOMPARE(campo<QComboBox>(&v, "mes")->currentData().toInt(), inicio.month());
        QCOMPARE(campo<QSpinBox>(&v, "prazo")->value(), 30);
        QCOMPARE(campo<QLabel>(&v, "fim")->text(),
                 QStringLiteral("termina em ") + inicio.addMonths(30).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(campo<QSpinBox>(&v, "dia")->value(), 10);
        QCOMPARE(campo<QDoubleSpinBox>(&v, "multa")->value(), 10.0);
        QCOMPARE(campo<QDoubleSpinBox>(&v, "juros")->value(), 1.0);
        QCOMPARE(campo<QDoubleSpinBox>(&v, "taxaAdm")->value(), 10.0);
        QCOMPARE(campo<QComboBox>(&v, "indice")->currentData().toString(), QStringLiteral("IGP-M"));
        QCOMPARE(campo<QComboBox>(&v, "garantia")->currentData().toString(), QString());
        QCOMPARE(campo<QLabel>(&v, "imovel")->text(), QStringLiteral("(escolha o imóvel)"));
        QCOMPARE(campo<QLabel>(&v, "corretor")->text(), QStringLiteral("(nenhum)"));
        QCOMPARE(v.tituloDaFicha(), QStringLiteral("Novo contrato"));
        QVERIFY(v.emEdicao());
        QCOMPARE(v.idContrato(), 0);
        // "Salvar" acende de uma vez no contrato novo; "Novo contrato" apaga enquanto se edita
        QVERIFY(btn(&v, "Salvar")->isEnabled());
        QVERIFY(btn(&v, "Cancelar")->isVisible());
        QVERIFY(!btn(&v, "Alterar")->isVisible());
        QVERIFY(!btn(&v, "Novo contrato")->isEnabled());
        QVERIFY(!btn(&v, "Documento...")->isEnabled());
        QVERIFY(btn(&v, "Incluir cobrança...")->isEnabled());
        QVERIFY(!btn(&v, "Retirar")->isEnabled());

        // A intermediação segue o aluguel até ser digitada à mão
        digitar(campo<CampoValor>(&v, "aluguel"), QStringLiteral("150000"));
        QCOMPARE(campo<CampoValor>(&v, "intermediacao")->centavos(), qint64(150000));
        digitar(campo<CampoValor>(&v, "intermediacao"), QStringLiteral("9"));
        const qint64 digitada = campo<CampoValor>(&v, "intermediacao")->centavos();
        digitar(campo<CampoValor>(&v, "aluguel"), QStringLiteral("0"));
        QCOMPARE(campo<CampoValor>(&v, "intermediacao")->centavos(), digitada);

        // O primeiro fiador com "Sem garantia" muda a garantia para "Fiador"
        QVERIFY(v.incluirFiador(13));
        QCOMPARE(campo<QComboBox>(&v, "garantia")->currentData().toString(), QStringLiteral("fiador"));

        // "Cancelar" num contrato novo esvazia a ficha
        clicar(btn(&v, "Cancelar"));
        QVERIFY(!v.emEdicao());
        QVERIFY(!btn(&v, "Salvar")->isVisible());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
    }

    void conferenciaRecusaComOCampoNomeado_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("sem imovel") << "sem imovel" << "Escolha o imóvel do contrato." << "";
        QTest::newRow("sem locatario") << "sem locatario" << "Adicione pelo menos um locatário (quem aluga)." << "";
        QTest::newRow("aluguel zero") << "aluguel zero" << "Preencha o valor do aluguel." << "aluguel";
        QTest::newRow("fiador sem fiador") << "fiador sem fiador" << "A garantia é \"Fiador\": adicione o fiador." << "";
        QTest::newRow("validade antes do inicio")
            << "validade" << "A garantia vale até 15/01/2027, antes do início do contrato (01/02/2027): confira a data em \"Válida até:\"."
            << "garantiaVence";
    }
    void conferenciaRecusaComOCampoNomeado()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        v.comecarNovo();
        if (caso != QLatin1String("sem imovel"))
            v.definirImovel(5);
        if (caso != QLatin1String("sem locatario"))
            v.incluirLocatario(11);
        if (caso != QLatin1String("aluguel zero"))
            digitar(campo<CampoValor>(&v, "aluguel"), QStringLiteral("120000"));
        auto *garantia = campo<QComboBox>(&v, "garantia");
        if (caso == QLatin1String("fiador sem fiador"))
            garantia->setCurrentIndex(garantia->findData(QStringLiteral("fiador")));
        if (caso == QLatin1String("validade")) {
            campo<QDateEdit>(&v, "inicio")->setDate(QDate(2027, 2, 1));
            garantia->setCurrentIndex(garantia->findData(QStringLiteral("seguro")));
            campo<QDateEdit>(&v, "garantiaVence")->setDate(QDate(2027, 1, 15));
        }
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!v.salvar());
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Contratos"));
        QCOMPARE(lida.texto, mensagem);
        if (!foco.isEmpty())
            QCOMPARE(v.focusWidget(), v.findChild<QWidget *>(foco));
        QVERIFY(v.emEdicao());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
    }

    void mesmaPessoaDuasVezesERecusada()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        v.comecarNovo();
        QVERIFY(v.incluirLocatario(11));
        for (bool comoFiador : {false, true}) {
            CaixaLida lida;
            responderCaixa(QStringLiteral("OK"), &lida);
            QVERIFY(!(comoFiador ? v.incluirFiador(11) : v.incluirLocatario(11)));
            QCOMPARE(lida.texto, QStringLiteral("Esta pessoa já está no contrato."));
        }
        QCOMPARE(campo<QListWidget>(&v, "locatarios")->count(), 1);
        QCOMPARE(campo<QListWidget>(&v, "fiadores")->count(), 0);
    }

    void gravaTravaESalvarAcendeSoComMudanca()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        QSignalSpy mudou(&v, &ContratosView::mudou);
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_aluguel FROM contratos WHERE id = ?"), {id}).toDouble(), 1500.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT intermediacao_valor FROM contratos WHERE id = ?"), {id}).toDouble(), 1500.0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ? AND id_pessoa = 11"), {id}), 1);

        // Travada: campos desligados, textos só de leitura, listas roláveis
        QVERIFY(!v.emEdicao());
        QVERIFY(!campo<CampoValor>(&v, "aluguel")->isEnabled());
        QVERIFY(!campo<QSpinBox>(&v, "dia")->isEnabled());
        QVERIFY(campo<QPlainTextEdit>(&v, "observacoes")->isReadOnly());
        QVERIFY(campo<QListWidget>(&v, "locatarios")->isEnabled());
        QVERIFY(btn(&v, "Alterar")->isVisible() && btn(&v, "Alterar")->isEnabled());
        QVERIFY(btn(&v, "Salvar")->isVisible() && !btn(&v, "Salvar")->isEnabled());
        QVERIFY(btn(&v, "Documento...")->isEnabled());
        QVERIFY(!btn(&v, "Incluir cobrança...")->isEnabled());
        QVERIFY(v.tituloDaFicha().startsWith(QStringLiteral("Contrato nº ")));

        // Destravada sem mudança: "Salvar" apagado; uma mudança acende, desfazê-la apaga de novo
        clicar(btn(&v, "Alterar"));
        QVERIFY(v.emEdicao());
        QVERIFY(campo<CampoValor>(&v, "aluguel")->isEnabled());
        QVERIFY(!campo<QPlainTextEdit>(&v, "observacoes")->isReadOnly());
        QVERIFY(!btn(&v, "Salvar")->isEnabled());
        QVERIFY(v.podeSair()); // sem mudança, sai sem perguntar
        campo<QSpinBox>(&v, "dia")->setValue(15);
        QVERIFY(btn(&v, "Salvar")->isEnabled());
        campo<QSpinBox>(&v, "dia")->setValue(10);
        QVERIFY(!btn(&v, "Salvar")->isEnabled());
        campo<QDoubleSpinBox>(&v, "corretorPct")->setValue(5); // sem corretor a parte não conta
        QVERIFY(!btn(&v, "Salvar")->isEnabled());
        campo<QPlainTextEdit>(&v, "observacoes")->setPlainText(QStringLiteral("chaves com o porteiro"));
        QVERIFY(btn(&v, "Salvar")->isEnabled());

        // "Cancelar" volta ao guardado, travado
        clicar(btn(&v, "Cancelar"));
        QVERIFY(!v.emEdicao());
        QCOMPARE(campo<QPlainTextEdit>(&v, "observacoes")->toPlainText(), QString());
        QVERIFY(campo<QPlainTextEdit>(&v, "observacoes")->isReadOnly());
        QCOMPARE(mudou.count(), 1);
    }

    void perguntaDeSaida_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("sai");
        QTest::addColumn<int>("diaGuardado");
        QTest::addColumn<bool>("continuaEditando");
        QTest::newRow("Salvar") << "Salvar" << true << 20 << false;
        QTest::newRow("Descartar") << "Descartar" << true << 10 << false;
        QTest::newRow("Cancelar") << "Cancelar" << false << 10 << true;
    }
    void perguntaDeSaida()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, sai);
        QFETCH(int, diaGuardado);
        QFETCH(bool, continuaEditando);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        v.abrirContrato(id, true);
        QVERIFY(v.emEdicao());
        campo<QSpinBox>(&v, "dia")->setValue(20);
        CaixaLida lida;
        responderCaixa(resposta, &lida);
        QCOMPARE(v.podeSair(), sai);
        QCOMPARE(lida.titulo, QStringLiteral("Contratos"));
        QCOMPARE(lida.texto, QStringLiteral("A ficha tem mudanças que não foram salvas."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT dia_vencimento FROM contratos WHERE id = ?"), {id}).toInt(), diaGuardado);
        QCOMPARE(v.emEdicao(), continuaEditando);
        QCOMPARE(campo<QSpinBox>(&v, "dia")->value(), continuaEditando ? 20 : diaGuardado);
    }

    void encerrarPeloAcertoEReabrir()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        QSignalSpy mudou(&v, &ContratosView::mudou);
        QCOMPARE(btn(&v, "Encerrar contrato")->toolTip(),
                 QStringLiteral("O inquilino saiu: marca o fim do contrato (o imóvel volta a ficar disponível)"));

        // O acerto cancelado: nada muda
        const QString titulo = QStringLiteral("Encerrar contrato: rescisão e acerto");
        Interacao::quandoModal(titulo, [](QWidget *d) { Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar"))); });
        v.pedirEncerrarOuReabrir(id);
        QCOMPARE(mudou.count(), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM contratos WHERE id = ?"), {id}).toString(), QStringLiteral("ativo"));
        QCOMPARE(v.idContrato(), id);

        // "Só encerrar", confirmado: o contrato fecha e a ficha avisa quem a hospeda
        Interacao::quandoModal(titulo, [](QWidget *d) {
            Interacao::responderCaixa(QStringLiteral("Yes"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Só encerrar")));
        });
        v.pedirEncerrarOuReabrir(id);
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM contratos WHERE id = ?"), {id}).toString(),
                 QStringLiteral("encerrado"));
        mudou.clear();

        // Encerrado: a ficha mostra "Reabrir" e "Alterar" desligado
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'encerrado', encerrado_em = '2027-06-30' WHERE id = ?"), {id});
        v.abrirContrato(id, true);
        QVERIFY(!v.emEdicao()); // encerrado abre travado mesmo pedindo para alterar
        QCOMPARE(campo<QLabel>(&v, "subtitulo")->text(), QStringLiteral("Encerrado em 30/06/2027"));
        QVERIFY(!btn(&v, "Alterar")->isEnabled());
        QCOMPARE(btn(&v, "Alterar")->toolTip(), QStringLiteral("Contrato encerrado: reabra para mudar"));
        QVERIFY(botao(&v, QStringLiteral("Reabrir")));

        // Reabrir não pergunta nada
        v.pedirEncerrarOuReabrir(id);
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || encerrado_em FROM contratos WHERE id = ?"), {id}).toString(),
                 QStringLiteral("ativo|"));
        QVERIFY(v.ativo());
        QCOMPARE(v.idContrato(), id);
        QVERIFY(btn(&v, "Alterar")->isEnabled());
    }

    void excluirPerguntaERespeitaAsRecusas()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        QSignalSpy mudou(&v, &ContratosView::mudou);

        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, id_contrato, competencia, id_pessoa) VALUES (1, ?, '2027-04', 11)"), {id});
        CaixaLida recusa;
        responderCaixa(QStringLiteral("OK"), &recusa);
        v.pedirExcluir(id);
        QCOMPARE(recusa.titulo, QStringLiteral("Excluir"));
        QVERIFY(recusa.texto.startsWith(QStringLiteral("Este contrato já tem aluguéis lançados")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 1);
        BancoTeste::exec(QStringLiteral("DELETE FROM lancamentos"));

        CaixaLida pergunta;
        responderCaixa(QStringLiteral("No"), &pergunta);
        v.pedirExcluir(id);
        QVERIFY(pergunta.apareceu);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 1);
        QCOMPARE(mudou.count(), 0);

        responderCaixa(QStringLiteral("Yes"), &pergunta);
        v.pedirExcluir(id);
        QVERIFY(pergunta.texto.contains(QStringLiteral("Isso não tem volta.")));
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas")), 0);
        QCOMPARE(v.idContrato(), 0);
        QVERIFY(!btn(&v, "Salvar")->isVisible());
    }

    void modoFichaEscondeLista()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.usarComoFicha();
        v.show();
        QVERIFY(v.barraDeBotoes());
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        QVERIFY(!campo<QWidget>(&v, "listaContratos")->isVisible());
        QVERIFY(!btn(&v, "Excluir")->isVisible());
        QVERIFY(!btn(&v, "Encerrar contrato")->isVisible());
        QVERIFY(btn(&v, "Alterar")->isVisible());
    }
};

QTEST_MAIN(TstContratosView)
#include "tst_contratosview.moc"

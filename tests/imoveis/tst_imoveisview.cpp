/*
 * Drives ImoveisView through its fields, buttons and message boxes, then checks the form, the box
 * texts and the rows left in the database. Each test opens its own BancoTeste before creating the
 * view, and most insert their rows by SQL first. Answers to modal boxes are set up before the
 * click or call that opens them, and what the box said comes back in a CaixaLida. The default
 * locale and the user session outlive a single test: the first is set once at the start, the
 * second is closed after every test.
 */
#include "comuns/EnderecoWidget.h"
#include "condominio/Condominio.h"
#include "imoveis/Imoveis.h"
#include "imoveis/ImoveisView.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Interacao;

// A tela dos imóveis de verdade, fora da tela: ficha da unidade, do grupo, gravação e exclusão.
class TstImoveisView : public QObject
{
    Q_OBJECT

private:
    // Searches the whole widget tree by object name and type. A miss stops the entire run through
    // qFatal instead of returning null, which is why callers use the result without checking it.
    // Renaming a widget in the view therefore breaks these tests at once.
    template <typename T>
    static T *campo(QWidget *raiz, const char *nome)
    {
        T *w = raiz->findChild<T *>(QString::fromLatin1(nome));
        if (!w)
            qFatal("campo %s não achado", nome);
        return w;
    }
    static void pessoas()
    {
        // The ids are consecutive on purpose: partesComUmCentesimoDeFolga reaches the owners as 11
        // + i.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, 'Ana'), (12, 'Bia'), (13, 'Caio')"));
    }
    // Selects by the stored data, not by the visible text. An unknown value makes findData return
    // -1, which leaves the combo with nothing selected.
    static void escolherDado(QComboBox *c, const QString &dado) { c->setCurrentIndex(c->findData(dado)); }

private slots:
    // Expected texts such as "99,98%", "R$ 12,35" and "1.002 lotes" use Brazilian separators.
    // setDefault affects only QLocale objects created afterwards, so it has to come before the
    // first view.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Only usuarioQueSoVeNaoGravaNemApaga logs in; the other tests save and delete with no session
    // open. A session left behind would make them run at vera's level 1.
    void cleanup() { Usuarios::sair(); }

    void partesQueNaoSomam100SaoRecusadas()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        pessoas();
        ImoveisView v;
        v.show();
        v.comecarNovoImovel(0);
        // The extra spaces are part of the test: the name is read back from the database as "Sala
        // 3", trimmed at the ends and with the inner run reduced to one space.
        digitar(campo<QLineEdit>(&v, "identificacao"), QStringLiteral("  Sala   3 "));
        // 60 + 39.98 = 99.98, two hundredths short of 100, so the save has to be refused.
        v.mostrarProprietarios({{11, 60}, {12, 39.98}});
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        clicar(botao(&v, QStringLiteral("Salvar")));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Imóveis"));
        QCOMPARE(lida.texto, QStringLiteral("As partes dos proprietários somam 99,98%. Elas precisam somar 100%."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis")), 0);
        // A refusal keeps the form in editing, and the rest of the test goes on with this same
        // form and the name already typed.
        QVERIFY(v.emEdicao());

        // Três donos pela regra da ficha: o resto do arredondamento fica com o último e a soma dá 100
        v.mostrarProprietarios({});
        // Unlike mostrarProprietarios, which shows the parts it is given, this call divides 100
        // again among all owners: 100, then 50 and 50, then 33.33, 33.33 and 100 - 66.66 = 33.34.
        // Including owner 12 a second time changes nothing.
        v.incluirProprietario(11);
        QCOMPARE(v.proprietariosDaFicha(), (ImoveisView::Proprietarios{{11, 100.0}}));
        v.incluirProprietario(12);
        v.incluirProprietario(12);
        QCOMPARE(v.proprietariosDaFicha(), (ImoveisView::Proprietarios{{11, 50.0}, {12, 50.0}}));
        v.incluirProprietario(13);
        QCOMPARE(v.proprietariosDaFicha(), (ImoveisView::Proprietarios{{11, 33.33}, {12, 33.33}, {13, 33.34}}));
        clicar(botao(&v, QStringLiteral("Salvar")));
        QVERIFY(!v.emEdicao());
        const int id = v.idDaFicha();
        QVERIFY(id > 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT identificacao FROM imoveis WHERE id = ?"), {id}).toString(), QStringLiteral("Sala 3"));
        // ROUND takes away the binary residue of adding 33.33, 33.33 and 33.34, so that the sum
        // can be compared with 100.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ROUND(SUM(percentual), 2) FROM imovel_proprietarios WHERE id_imovel = ?"), {id}).toDouble(),
                 100.0);
        // Counts the whole table: three rows also means that the refused attempt left no owner
        // behind.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios")), 3);
    }

    // A soma das partes tem a folga de um centésimo: três donos a 33,33 (99,99, como vieram gravados) e 100,01
    // salvam sem ninguém mexer numa parte; dois centésimos de diferença, não
    void partesComUmCentesimoDeFolga_data()
    {
        QTest::addColumn<QList<double>>("partes");
        QTest::addColumn<QString>("recusa"); // vazio = salva
        // 3 × 33.33 = 99.99 is one hundredth below 100 and passes, as does 33.33 + 33.33 + 33.35 =
        // 100.01 on the other side. At 99.98 and 100.02 the difference is two hundredths and the
        // save stops.
        QTest::newRow("33,33 três vezes") << QList<double>{33.33, 33.33, 33.33} << QString();
        QTest::newRow("60 e 39,99") << QList<double>{60, 39.99} << QString();
        QTest::newRow("100,01") << QList<double>{33.33, 33.33, 33.35} << QString();
        QTest::newRow("99,98") << QList<double>{33.33, 33.33, 33.32} << QStringLiteral("99,98");
        QTest::newRow("100,02") << QList<double>{50.01, 50.01} << QStringLiteral("100,02");
    }
    void partesComUmCentesimoDeFolga()
    {
        QFETCH(QList<double>, partes);
        QFETCH(QString, recusa);
        BancoTeste b;
        QVERIFY(b.ok());
        pessoas();
        ImoveisView v;
        v.show();
        v.comecarNovoImovel(0);
        digitar(campo<QLineEdit>(&v, "identificacao"), QStringLiteral("Sala 4"));
        ImoveisView::Proprietarios donos;
        for (int i = 0; i < partes.size(); ++i)
            donos.append({11 + i, partes.at(i)});
        // The parts go in exactly as the row lists them. Going through incluirProprietario would
        // divide them again and the tolerance would never be exercised.
        v.mostrarProprietarios(donos);
        CaixaLida lida;
        // An answer is set up only when a box is expected; the rows that save must get through
        // without one.
        if (!recusa.isEmpty())
            responderCaixa(QStringLiteral("OK"), &lida);
        clicar(botao(&v, QStringLiteral("Salvar")));
        if (!recusa.isEmpty()) {
            QCOMPARE(lida.texto, QStringLiteral("As partes dos proprietários somam %1%. Elas precisam somar 100%.").arg(recusa));
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis")), 0);
            return;
        }
        QVERIFY(!v.emEdicao());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios")), int(partes.size()));
    }

    // Each row fills just one of the two fields with a bad value, so the message can be tied to
    // that field. The UF row also shows that a blank map position is accepted.
    void checagensDaUnidade_data()
    {
        QTest::addColumn<QString>("mapa");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("mapa com vírgula decimal")
            << "-27,217210, -52,031083" << ""
            << "A posição no mapa precisa estar no formato \"-27.217210, -52.031083\" (latitude, longitude), como o Google Maps copia. Ou deixe em branco.";
        QTest::newRow("UF") << "" << "XX" << "A UF não existe (ex.: SC, PR, RS).";
    }
    void checagensDaUnidade()
    {
        QFETCH(QString, mapa);
        QFETCH(QString, uf);
        QFETCH(QString, mensagem);
        BancoTeste b;
        QVERIFY(b.ok());
        ImoveisView v;
        v.comecarNovoImovel(0);
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        // The first save is made with the form still empty and must stop at the identification.
        // Once that is filled, the second save gets as far as the value under test.
        clicar(botao(&v, QStringLiteral("Salvar")));
        QCOMPARE(lida.texto, QStringLiteral("Preencha a identificação (ex.: Sala 3, Casa da Rua das Flores)."));
        digitar(campo<QLineEdit>(&v, "identificacao"), QStringLiteral("Casa 1"));
        digitar(campo<QLineEdit>(&v, "mapa"), mapa);
        digitar(campo<EnderecoWidget>(&v, "enderecoImovel")->campoUf(), uf);
        responderCaixa(QStringLiteral("OK"), &lida);
        clicar(botao(&v, QStringLiteral("Salvar")));
        QCOMPARE(lida.texto, mensagem);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis")), 0);
    }

    // A entrega da obra (mês e ano) clicada no meio do campo guarda o que se digita, com a barra no lugar
    void entregaClicadaNoMeio()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        ImoveisView v;
        v.show();
        // The click further down uses the field's real width and height, so the window has to be
        // on screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.comecarNovoImovel(0);
        digitar(campo<QLineEdit>(&v, "identificacao"), QStringLiteral("Apto 302"));
        // The delivery field belongs to a unit under construction, so the situation is chosen
        // before the field is looked up and checked as visible.
        escolherDado(campo<QComboBox>(&v, "situacaoObra"), QStringLiteral("em_obra"));
        auto *entrega = campo<QLineEdit>(&v, "entrega");
        QVERIFY(entrega->isVisible());
        // Half the width and half the height put the click in the middle of the field. The six
        // digits must still fill it from the start: 062027 reads 06/2027 on screen and is stored
        // year first, as 2027-06.
        QTest::mouseClick(entrega, Qt::LeftButton, {}, QPoint(entrega->width() / 2, entrega->height() / 2));
        digitar(entrega, QStringLiteral("062027"));
        QCOMPARE(entrega->text(), QStringLiteral("06/2027"));
        clicar(botao(&v, QStringLiteral("Salvar")));
        QVERIFY(!v.emEdicao());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT entrega FROM imoveis WHERE identificacao = 'Apto 302'")).toString(),
                 QStringLiteral("2027-06"));
    }

    void mesmoEnderecoDoPredio()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cidade, uf) VALUES "
                                        "(5, 'predio', 'Edifício Aurora', 'Rua A', '10', 'Centro', 'Curitiba', 'PR')"));
        ImoveisView v;
        v.show();
        // Starting a unit from group 5 already selects that group and ticks the shared address,
        // without the test touching either one.
        v.comecarNovoImovel(5);
        auto *mesmo = campo<QCheckBox>(&v, "mesmoEndereco");
        QVERIFY(mesmo->isChecked());
        // isHidden tells whether this widget itself was hidden, whereas a negative isVisible could
        // also come from a hidden parent.
        QVERIFY(v.findChild<QWidget *>(QStringLiteral("enderecoImovel"))->isHidden());
        QCOMPARE(campo<QComboBox>(&v, "grupoDoImovel")->currentData().toInt(), 5);
        digitar(campo<QLineEdit>(&v, "identificacao"), QStringLiteral("Apto 12"));
        digitar(campo<QLineEdit>(&v, "complementoNoGrupo"), QStringLiteral("apto 12"));
        clicar(botao(&v, QStringLiteral("Salvar")));
        const int id = v.idDaFicha();
        QVERIFY(id > 0);
        // The full address is put together on reading: street, number, district and city come from
        // the building, and the unit adds only "apto 12". A later change to the building's address
        // thus needs no copy in its units.
        QCOMPARE(Imoveis::enderecoCompleto(id), QStringLiteral("Rua A, 10, apto 12 - Centro - Curitiba/PR"));
        // Joining with || gives NULL if one piece is NULL, so "||apto 12" proves that street and
        // city were stored as empty text.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT endereco || '|' || cidade || '|' || complemento FROM imoveis WHERE id = ?"), {id})
                     .toString(),
                 QStringLiteral("||apto 12"));
        QCOMPARE(campo<QLabel>(&v, "tituloFicha")->text(), QStringLiteral("Apto 12 - Edifício Aurora"));
        // Nó da unidade escolhido na árvore, dentro do prédio
        QTreeWidgetItem *no = campo<QTreeWidget>(&v, "arvoreImoveis")->currentItem();
        // Stops the test here if nothing is selected, since the next checks use the item and its
        // parent.
        QVERIFY(no);
        QCOMPARE(no->text(0), QStringLiteral("Apto 12"));
        QCOMPARE(no->parent()->text(1), QStringLiteral("prédio, 1 imóvel(is)"));
    }

    // Editing a unit must keep its link to a group that is no longer active. The combo has to
    // offer that group, marked "(inativo)"; were it left out, saving another field would write the
    // unit back without its group.
    void unidadeDeGrupoInativoNaoPerdeOGrupo()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, cidade, ativo) VALUES (6, 'condominio', 'Solar', 'Rua B', 'Lages', 0)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, complemento, fracao_ideal) VALUES "
                                        "(20, 6, 'apartamento', 'Apto 1', 'bloco C', 12.5)"));
        ImoveisView v;
        v.abrirImovel(20, true);
        auto *grupo = campo<QComboBox>(&v, "grupoDoImovel");
        QCOMPARE(grupo->currentData().toInt(), 6);
        QCOMPARE(grupo->currentText(), QStringLiteral("Solar (condomínio) (inativo)"));
        // substituir replaces the text in the field, while digitar adds to what is already there.
        substituir(campo<QLineEdit>(&v, "identificacao"), QStringLiteral("Apto 101"));
        clicar(botao(&v, QStringLiteral("Salvar")));
        // Beyond the new name, the saved row keeps its group, complement and ideal fraction. The
        // empty piece between the last two bars is the unit's own address.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_grupo || '|' || identificacao || '|' || complemento || '|' || endereco || '|' || "
                                                  "fracao_ideal FROM imoveis WHERE id = 20"))
                     .toString(),
                 QStringLiteral("6|Apto 101|bloco C||12.5"));
    }

    // Takes a condominium's charging rule from the form to the database and back into a second
    // view. On the way it covers the question about a high fine, the read-only form and the
    // rounding of the quota.
    void regraDoCondominioIdaEVolta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        ImoveisView v;
        v.show();
        v.comecarNovoGrupo();
        escolherDado(campo<QComboBox>(&v, "tipoGrupo"), QStringLiteral("condominio"));
        digitar(campo<QLineEdit>(&v, "nomeGrupo"), QStringLiteral("Condomínio  Solar"));
        // Only digits are typed; the field adds the punctuation, and the CNPJ is also stored with
        // it.
        digitar(campo<QLineEdit>(&v, "cnpjGrupo"), QStringLiteral("11222333000181"));
        QCOMPARE(campo<QLineEdit>(&v, "cnpjGrupo")->text(), QStringLiteral("11.222.333/0001-81"));
        escolherDado(campo<QComboBox>(&v, "comoCobrar"), QStringLiteral("rateio"));
        escolherDado(campo<QComboBox>(&v, "dividir"), QStringLiteral("igual"));
        campo<QDoubleSpinBox>(&v, "fundoReserva")->setValue(10);
        campo<QDoubleSpinBox>(&v, "juros")->setValue(1.5);
        campo<QDoubleSpinBox>(&v, "multa")->setValue(2.5);
        // A multa acima de 2%: "Não" não grava nada e mostra a aba da cobrança
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        clicar(botao(&v, QStringLiteral("Salvar")));
        QCOMPARE(lida.texto, QStringLiteral("A multa de 2,5% passa do limite do Código Civil para condomínio (2%, art. 1.336, § 1º).\n\n"
                                            "Gravar assim mesmo?"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM grupos")), 0);
        QCOMPARE(campo<QTabWidget>(&v, "abasGrupo")->currentIndex(), int(ImoveisView::AbaCobranca));
        // Exactly 2 is within the limit, so this save goes through with no question and no answer
        // is set up for it.
        campo<QDoubleSpinBox>(&v, "multa")->setValue(2);
        clicar(botao(&v, QStringLiteral("Salvar")));
        const int id = v.idDaFicha();
        QVERIFY(id > 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome || '|' || cnpj || '|' || tipo FROM grupos WHERE id = ?"), {id}).toString(),
                 QStringLiteral("Condomínio Solar|11.222.333/0001-81|condominio"));
        // Reads the rule through the model rather than the form, so the values come from what was
        // saved. The count below checks that a condominium creates no row in the subdivision
        // table.
        const Condominio::Config c = Condominio::config(id);
        QCOMPARE(c.modo, QStringLiteral("rateio"));
        QCOMPARE(c.divisao, QStringLiteral("igual"));
        QCOMPARE(c.fundo_reserva_pct, 10.0);
        QCOMPARE(c.multa_pct, 2.0);
        QCOMPARE(c.juros_mes_pct, 1.5);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM loteamento_planta")), 0);

        // Lida de novo numa tela nova, como a do condomínio abre
        BancoTeste::exec(QStringLiteral("UPDATE condominio_config SET cota_padrao = 12.345, modo = 'fixa' WHERE id_grupo = ?"), {id});
        // The table was changed behind the first view: modo went from rateio to fixa and the quota
        // to 12.345. Seeing "fixa" here proves that the new view read the database, and the quota
        // shows up rounded to cents, both as "R$ 12,35" and as 12.35 in the form's data.
        ImoveisView outra;
        outra.usarComoFicha();
        // false opens the group for viewing only, which is why the combo is checked as disabled
        // below; true, as in abrirImovel(20, true), opens the form for editing.
        outra.abrirGrupo(id, false);
        outra.mostrarAbaDoGrupo(ImoveisView::AbaCobranca);
        QCOMPARE(campo<QTabWidget>(&outra, "abasGrupo")->currentIndex(), int(ImoveisView::AbaCobranca));
        QCOMPARE(campo<QComboBox>(&outra, "comoCobrar")->currentData().toString(), QStringLiteral("fixa"));
        QCOMPARE(campo<QLineEdit>(&outra, "cotaPadrao")->text(), QStringLiteral("R$ 12,35"));
        QVERIFY(campo<QLabel>(&outra, "resumoCobranca")->text().contains(QStringLiteral("O <b>fundo de reserva</b> (10%) sai separado")));
        QVERIFY(!campo<QComboBox>(&outra, "comoCobrar")->isEnabled());
        QCOMPARE(outra.grupoDaFicha().cobranca.cota_padrao, 12.35);
    }

    // Each row names a group type, the second table its save writes to, and the start of the
    // message expected when that write fails.
    void grupoERegraVaoJuntos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("regra do condomínio") << "condominio" << "condominio_config"
                                            << "Não foi possível gravar a cobrança das cotas. Nada foi gravado.\ndisco cheio";
        QTest::newRow("matrícula do loteamento") << "loteamento" << "loteamento_planta"
                                                << "Não foi possível gravar a matrícula do loteamento (nada foi gravado).\ndisco cheio";
    }

    void grupoERegraVaoJuntos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tabela);
        QFETCH(QString, mensagem);
        BancoTeste b;
        QVERIFY(b.ok());
        // The trigger makes the insert into the second table fail with a known text while grupos
        // still accepts rows. An empty grupos at the end therefore means that the group doesn't
        // stay without its rule. The table name goes in through arg because SQL can't bind
        // identifiers.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")
                             .arg(tabela));
        ImoveisView v;
        v.comecarNovoGrupo();
        escolherDado(campo<QComboBox>(&v, "tipoGrupo"), tipo);
        digitar(campo<QLineEdit>(&v, "nomeGrupo"), QStringLiteral("Residencial Aurora"));
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        clicar(botao(&v, QStringLiteral("Salvar")));
        QVERIFY(lida.apareceu);
        // Only the beginning is compared, since more text may follow the trigger's own message.
        QVERIFY2(lida.texto.startsWith(mensagem), qPrintable(lida.texto));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM grupos")), 0);
    }

    void loteamentoGravaAMatricula()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        ImoveisView v;
        v.comecarNovoGrupo();
        escolherDado(campo<QComboBox>(&v, "tipoGrupo"), QStringLiteral("loteamento"));
        digitar(campo<QLineEdit>(&v, "nomeGrupo"), QStringLiteral("Jardim das Palmeiras"));
        digitar(campo<QLineEdit>(&v, "matriculaLoteamento"), QStringLiteral("12.345"));
        // For a subdivision the form hands over a default charging rule, and the save leaves
        // condominio_config empty, as checked further down.
        QVERIFY(v.grupoDaFicha().cobranca == Condominio::Config());
        QCOMPARE(v.grupoDaFicha().matricula, QStringLiteral("12.345"));
        clicar(botao(&v, QStringLiteral("Salvar")));
        const int id = v.idDaFicha();
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT matricula FROM loteamento_planta WHERE id_grupo = ?"), {id}).toString(),
                 QStringLiteral("12.345"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_config")), 0);
        QVERIFY(campo<QLabel>(&v, "resumoLotes")->text().startsWith(QStringLiteral("Nenhum lote ainda:")));
    }

    void excluirEInativar()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'sala', 'Sala 1'), (2, 'casa', 'Casa 2')"));
        // An ended contract is enough to block deletion of unit 1. Unit 2 starts with an owner and
        // no contract, so it can be deleted at the end.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id_imovel, situacao) VALUES (1, 'encerrado')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, 'Ana')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios VALUES (2, 11, 100)"));
        ImoveisView v;
        // Counts the change notices through the whole test: still 0 after the declined
        // inactivation and the refused deletion, 1 after inactivating unit 1 and 2 after deleting
        // unit 2.
        QSignalSpy mudou(&v, &ImoveisView::mudou);
        CaixaLida lida;
        // Alugada: a pergunta avisa; "Não" deixa tudo como estava
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (9, 2, 'ativo')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas VALUES (9, 11, 'locatario')"));
        responderCaixa(QStringLiteral("No"), &lida);
        v.pedirInativar(false, 2);
        QVERIFY(lida.texto.endsWith(QStringLiteral("<br><br>Atenção: o imóvel ainda está <b>alugado</b> (contrato ativo).")));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ativo FROM imoveis WHERE id = 2")).toInt(), 1);
        // The contract is removed again, tenant first. With it in place, deleting unit 2 further
        // down would be refused for having had a rental, as happens with unit 1.
        BancoTeste::exec(QStringLiteral("DELETE FROM contrato_pessoas"));
        BancoTeste::exec(QStringLiteral("DELETE FROM contratos WHERE id = 9"));

        responderCaixa(QStringLiteral("OK"), &lida);
        // The only box here is the refusal: the contract is checked before any confirmation is
        // asked, so the answer is OK and not Yes.
        v.pedirExcluir(false, 1);
        QCOMPARE(lida.titulo, QStringLiteral("Excluir"));
        QCOMPARE(lida.texto, QStringLiteral("Este imóvel não pode ser apagado: já teve contrato de locação. O histórico ficaria sem ele.\n\n"
                                            "Use \"Inativar\": sai da lista e nada se perde."));
        QCOMPARE(mudou.count(), 0);

        responderCaixa(QStringLiteral("Yes"), &lida);
        v.pedirInativar(false, 1);
        QCOMPARE(lida.texto, QStringLiteral("Inativar <b>Sala 1</b>?<br><br>Sai da lista, mas nada é apagado. Dá para reativar depois "
                                            "(marque \"Mostrar também os inativos\")."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ativo FROM imoveis WHERE id = 1")).toInt(), 0);
        QCOMPARE(mudou.count(), 1);
        // After the inactivation the view has no form open.
        QCOMPARE(v.modoAtual(), ImoveisView::Nada);

        responderCaixa(QStringLiteral("Yes"), &lida);
        v.pedirExcluir(false, 2);
        QCOMPARE(lida.texto, QStringLiteral("Apagar <b>Casa 2</b>?<br><br>Isso não tem volta."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis WHERE id = 2")), 0);
        // The owner link goes away with the unit; no row is left pointing to a unit that doesn't
        // exist.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios")), 0);
        QCOMPARE(mudou.count(), 2);
    }

    void inativacaoQueFalhaDesfazEAvisa()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'sala', 'Sala 1')"));
        // The trigger fires only when ativo is updated, so it fails just the step under test.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE OF ativo ON imoveis BEGIN SELECT RAISE(ABORT, 'banco travado'); END"));
        ImoveisView v;
        QSignalSpy mudou(&v, &ImoveisView::mudou);
        CaixaLida lida;
        // Primeiro a pergunta (Sim), depois o aviso do erro
        Interacao::quandoModal<QMessageBox>([&lida](QMessageBox *caixa) {
            // The second answer is set up inside the first box, before Yes is clicked, because
            // that click leads straight to the error box. Set up earlier, it would be competing
            // for the question instead.
            responderCaixa(QStringLiteral("OK"), &lida);
            caixa->button(QMessageBox::Yes)->click();
        });
        v.pedirInativar(false, 1);
        QVERIFY(lida.apareceu);
        QVERIFY(lida.texto.startsWith(QStringLiteral("Não foi possível gravar:\n")));
        // A failed write must not announce a change: whoever listens to mudou would reload for
        // nothing.
        QCOMPARE(mudou.count(), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ativo FROM imoveis WHERE id = 1")).toInt(), 1);
    }

    // Covers three layers with a level 1 user: the buttons hidden on screen, the view's own
    // methods called without them, and the model called directly.
    void usuarioQueSoVeNaoGravaNemApaga()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'sala', 'Sala 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Solar')"));
        Usuarios::Usuario u;
        u.login = QStringLiteral("vera");
        u.permissoes = {{QStringLiteral("imoveis"), 1}};
        QVERIFY(Usuarios::salvar(u, QStringLiteral("s3nha")));
        QVERIFY(Usuarios::entrar(QStringLiteral("vera"), QStringLiteral("s3nha")));

        ImoveisView v;
        v.show();
        PermissoesTela::aplicar(&v, QStringLiteral("imoveis"));
        v.abrirGrupo(5, false);
        QTest::qWait(20); // a trava esconde de novo no próximo giro do laço de eventos
        QVERIFY(!botao(&v, QStringLiteral("Cadastrar uma unidade neste condomínio"), true));
        QVERIFY(!botao(&v, QStringLiteral("Alterar"), true));
        QVERIFY(!botao(&v, QStringLiteral("Excluir"), true));
        // Mesmo sem os botões, a operação confere o nível
        v.abrirImovel(1, true);
        substituir(campo<QLineEdit>(&v, "identificacao"), QStringLiteral("Sala 9"));
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!v.salvar());
        QCOMPARE(lida.texto, QStringLiteral("O seu usuário não pode alterar em Imóveis. Fale com o administrador do tarvelo."));
        responderCaixa(QStringLiteral("OK"), &lida);
        v.pedirExcluir(false, 1);
        QCOMPARE(lida.texto, QStringLiteral("O seu usuário não pode excluir em Imóveis. Fale com o administrador do tarvelo."));
        responderCaixa(QStringLiteral("OK"), &lida);
        // Inactivating needs the same level as deleting, hence "excluir" in the message. The
        // refusal is the first box to appear, with no confirmation before it.
        v.pedirInativar(false, 1);
        QCOMPARE(lida.texto, QStringLiteral("O seu usuário não pode excluir em Imóveis. Fale com o administrador do tarvelo."));
        int id = 1;
        QString erro;
        Imoveis::Unidade x;
        x.identificacao = QStringLiteral("X");
        QVERIFY(!Imoveis::gravarImovel(&id, x, &erro));
        QVERIFY(!Imoveis::excluir(false, 1, &erro));
        QVERIFY(!Imoveis::definirAtivo(false, 1, false, &erro));
        QVERIFY(!Imoveis::salvarCaracteristicas(Imoveis::listaDeCaracteristicas(), &erro));
        // "Sala 1" joined with ativo 1 gives "Sala 11", so one comparison covers name and state. A
        // saved edit would read "Sala 91", and an inactivation "Sala 10".
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT identificacao || ativo FROM imoveis WHERE id = 1")).toString(), QStringLiteral("Sala 11"));
    }

    void mudancasNaoSalvasPerguntam()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'sala', 'Sala 1')"));
        ImoveisView v;
        v.abrirImovel(1, true);
        // Salvar follows the comparison between the form and the loaded record: it is disabled
        // right after opening and is enabled only by a real change.
        QAbstractButton *salvar = botao(&v, QStringLiteral("Salvar"));
        QVERIFY(!salvar->isEnabled());
        QVERIFY(v.podeSair());
        digitar(campo<QLineEdit>(&v, "identificacao"), QStringLiteral("  "));
        QVERIFY(!salvar->isEnabled()); // espaços no fim não são mudança
        // This text would not pass the map format check on saving, but it already counts as a
        // change, and unidadeDaFicha returns it as typed.
        digitar(campo<QLineEdit>(&v, "mapa"), QStringLiteral("perto da praça"));
        QVERIFY(salvar->isEnabled());
        QCOMPARE(v.unidadeDaFicha().mapa, QStringLiteral("perto da praça"));
        QVERIFY(v.fichaMudou());
        CaixaLida lida;
        responderCaixa(QStringLiteral("Cancelar"), &lida);
        // Cancelling keeps the user in the form with the edit intact; that is what lets the same
        // question be asked again below.
        QVERIFY(!v.podeSair());
        QCOMPARE(lida.texto, QStringLiteral("A ficha tem mudanças que não foram salvas."));
        QVERIFY(v.emEdicao());
        responderCaixa(QStringLiteral("Descartar"));
        QVERIFY(v.podeSair());
        QVERIFY(!v.emEdicao());
        // Discarding also puts the fields back to the loaded values, and this unit had no map
        // position.
        QCOMPARE(campo<QLineEdit>(&v, "mapa")->text(), QString());
    }
    // A ficha do loteamento: os campos do endereço na mesma coluna dos outros (o endereço é um formulário dentro
    // dela), também na do condomínio e na do prédio
    void camposNaMesmaColuna_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("loteamento") << QStringLiteral("loteamento");
        QTest::newRow("condomínio") << QStringLiteral("condominio");
        QTest::newRow("prédio") << QStringLiteral("predio");
    }
    void camposNaMesmaColuna()
    {
        QFETCH(QString, tipo);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cidade, uf) VALUES (4, ?, 'Jardim das Palmeiras', 'Joinville', 'SC')"),
                         {tipo});
        ImoveisView v;
        v.resize(1100, 800);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.abrirGrupo(4, false);
        auto *ficha = v.findChild<QWidget *>(QStringLiteral("fichaGrupo"));
        // The address fields sit inside a nested widget, and their own x is relative to it.
        // Mapping each corner to the form gives positions that can be compared with the name
        // field, pixel by pixel.
        auto x = [ficha](QWidget *w) { return w->mapTo(ficha, QPoint(0, 0)).x(); };
        auto *endereco = campo<EnderecoWidget>(&v, "enderecoGrupo");
        const int coluna = x(campo<QLineEdit>(&v, "nomeGrupo"));
        for (QWidget *w : std::initializer_list<QWidget *>{endereco->campoCep(), endereco->campoEndereco(), endereco->campoNumero(),
                                                           endereco->campoBairro(), endereco->campoCidade(),
                                                           ficha->findChild<QPlainTextEdit *>()})
            QCOMPARE(x(w), coluna);
    }

    // O resumo dos lotes na ficha do loteamento: as contagens com o ponto de milhar e no plural certo
    void resumoDosLotesConta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (4, 'loteamento', 'Jardim')"));
        // The recursion yields 1 to 1002, so the units get ids 101 to 1102 and names "Lote 1" to
        // "Lote 1002". More than a thousand are needed for the thousands separator to show.
        BancoTeste::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1002) "
                                        "INSERT INTO imoveis (id, id_grupo, tipo, identificacao, ativo) SELECT 100 + i, 4, 'terreno', "
                                        "'Lote ' || i, 1 FROM n"));
        // SUBSTR from position 6 skips "Lote " and leaves the number: "Lote 12" gives "12". Id 101
        // is reserved and 102 sold, which leaves 1002 - 2 = 1000 available.
        BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, situacao) SELECT id, 'A', "
                                        "SUBSTR(identificacao, 6), CASE id WHEN 101 THEN 'reservado' WHEN 102 THEN 'vendido' "
                                        "ELSE 'disponivel' END FROM imoveis"));
        ImoveisView v;
        v.abrirGrupo(4, false);
        // The six counts must add up to the total: 1000 + 1 + 0 + 0 + 1 + 0 = 1002. One takes the
        // singular ("1 reservado") and zero the plural ("0 indisponíveis"). The comparison stops
        // at "Planta: ", since what comes after it isn't under test here.
        QVERIFY2(campo<QLabel>(&v, "resumoLotes")
                     ->text()
                     .startsWith(QStringLiteral("<b>1.002 lotes</b>: <span style='color:#2f9e44'>●</span> 1.000 disponíveis · "
                                                "<span style='color:#b08900'>●</span> 1 reservado · <span style='color:#e8590c'>●</span> "
                                                "0 aguardando resposta · <span style='color:#1c7ed6'>●</span> 0 em negociação · "
                                                "<span style='color:#d64545'>●</span> 1 vendido · <span style='color:#868e96'>●</span> 0 "
                                                "indisponíveis<br>Planta: ")),
                 qPrintable(campo<QLabel>(&v, "resumoLotes")->text()));
    }
};

QTEST_MAIN(TstImoveisView)
#include "tst_imoveisview.moc"

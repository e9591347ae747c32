/*
 * Drives the settings box for automatic notices with real clicks and keys, then compares the
 * widgets, the mudou signals and the values stored through CfgApp. Each test has its own database
 * and a clock stopped at kAgora. Questions and dialogs block the click that opens them, so their
 * answers are scheduled beforehand through Interacao. Most of the tests use the box alone, where
 * nothing is stored until gravar(); the last two go through MeuCadastroView, which locks the box
 * and saves it together with the record.
 */
#include "suporte/AvisosTelas.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "avisos/Avisos.h"
#include "avisos/AvisosConfigBox.h"
#include "banco/CfgApp.h"
#include "cadastro/MeuCadastro.h"
#include "cadastro/MeuCadastroView.h"
#include "comum/avisos/TesteAvisoDialog.h"
#include "comum/cofre/TokenNoCofre.h"
#include "lancamentos/Cobrancas.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using Interacao::botao;
using Interacao::clicar;

namespace {

// The "today" of the tests. Due dates are counted from it, so a charge for tomorrow falls on 11
// March 2025 whatever day the tests run.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(10, 0));


// Finds a child at any depth by object name and type; a right name with the wrong type also gives
// null. The warning says which lookup failed, which the null pointer alone would not tell.
template <typename T>
T *filho(QWidget *raiz, const char *nome)
{
    T *w = raiz->findChild<T *>(QLatin1String(nome));
    if (!w)
        qWarning("widget %s não encontrado", nome);
    return w;
}

// The fallback text keeps a key that was never stored apart from one stored as empty or as "0".
QString cfg(const char *chave) { return CfgApp::valor(QLatin1String(chave), QStringLiteral("(nada)")); }

// Uma cobrança aberta por contrato, cada uma de uma pessoa com e-mail, vencendo amanhã (lembrete de hoje)
void lembretesParaAmanha(int quantos)
{
    // Person, contract and amount change with i: three items give contracts 101 to 103 and amounts
    // 1001 to 1003, each counted as its own notice. Zero creates nothing.
    for (int i = 1; i <= quantos; ++i) {
        const int p = AvisosTelas::pessoa(QStringLiteral("Pessoa %1").arg(i), QStringLiteral("p%1@exemplo.com").arg(i),
                                          QString());
        // ligar() does not store a number of reminder days, so a due date of tomorrow has to match
        // the default for these charges to count as notices for today.
        AvisosTelas::lancamento(p, 100 + i, QStringLiteral("2025-03"), kAgora.date().addDays(1), 1000.0 + i);
    }
}

} // namespace

// init() and cleanup() run around each test and each data row, so a setting saved by one row is
// never seen by the next.
class TstAvisosConfigBox : public QObject
{
    Q_OBJECT

private slots:
    // Set once before any widget exists, so that number and date formats do not follow the
    // language of the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        AvisosTelas::pararRelogio(kAgora);
    }
    void cleanup()
    {
        // The session and the clock are not part of the database object, so dropping it would
        // leave them as they were for the next test. Logging out comes first, while the database
        // still exists.
        Usuarios::sair();
        AvisosTelas::relogioDoSistema();
        m_banco.reset();
    }

    void comecaTravadaComOsBotoesLivres();
    void sufixos_data();
    void sufixos();
    void recarregarNaoPerguntaNemAvisa();
    void ligar_data();
    void ligar();
    void desligarAvisaSemPerguntar();
    void valores();
    void gravar_data();
    void gravar();
    void situacao_data();
    void situacao();
    void botoesAbremAsJanelas();
    void telaSalvaComAFicha();
    void falhaAoGravarDesfazTudo();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

// Travada ao nascer (as quatro entradas), os três botões sempre usáveis; setTravado(false) libera
void TstAvisosConfigBox::comecaTravadaComOsBotoesLivres()
{
    // No call to setTravado() before the first checks: they cover the state the constructor
    // leaves, which has to be locked.
    AvisosConfigBox caixa;
    QCOMPARE(caixa.title(), QStringLiteral("Avisos aos inquilinos e condôminos"));
    const QList<QWidget *> entradas = {filho<QCheckBox>(&caixa, "avisosAtivo"), filho<QSpinBox>(&caixa, "avisosLembrete"),
                                       filho<QSpinBox>(&caixa, "avisosCobranca"), filho<QSpinBox>(&caixa, "avisosPix")};
    const QStringList botoes = {QStringLiteral("Ver o que sai agora..."), QStringLiteral("Avisos enviados..."),
                                QStringLiteral("Enviar teste...")};
    for (QWidget *w : entradas)
        QVERIFY(!w->isEnabled());
    for (const QString &b : botoes)
        QVERIFY(botao(&caixa, b)->isEnabled());
    caixa.setTravado(false);
    for (QWidget *w : entradas)
        QVERIFY(w->isEnabled());
    // Locks again after unlocking, to show that the way back works and that the three buttons stay
    // out of the lock in both directions.
    caixa.setTravado(true);
    for (QWidget *w : entradas)
        QVERIFY(!w->isEnabled());
    for (const QString &b : botoes)
        QVERIFY(botao(&caixa, b)->isEnabled());
    // The same limits appear in other tests: a stored 99 is shown as 30 in the collection box, and
    // gravar() turns 40 into 15 and 500 into 365.
    QCOMPARE(filho<QSpinBox>(&caixa, "avisosLembrete")->maximum(), 15);
    QCOMPARE(filho<QSpinBox>(&caixa, "avisosCobranca")->maximum(), 30);
    QCOMPARE(filho<QSpinBox>(&caixa, "avisosPix")->maximum(), 365);
}

void TstAvisosConfigBox::sufixos_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("lembrete 1") << "avisosLembrete" << 1 << "1 dia antes do vencimento";
    QTest::newRow("lembrete 2") << "avisosLembrete" << 2 << "2 dias antes do vencimento";
    // At zero the whole text changes and the number disappears, because zero turns the reminder
    // off instead of meaning zero days.
    QTest::newRow("lembrete 0") << "avisosLembrete" << 0 << "não mandar lembrete";
    QTest::newRow("cobrança 1") << "avisosCobranca" << 1 << "no dia seguinte ao vencimento e, depois, a cada 1 dia";
    QTest::newRow("cobrança 9") << "avisosCobranca" << 9 << "no dia seguinte ao vencimento e, depois, a cada 9 dias";
    QTest::newRow("cobrança 0") << "avisosCobranca" << 0 << "não mandar cobrança";
    // Unlike the other two, zero here does not turn anything off: the PIX stays valid up to the
    // due date.
    QTest::newRow("pix 0") << "avisosPix" << 0 << "só até o dia do vencimento";
    QTest::newRow("pix 1") << "avisosPix" << 1 << "até 1 dia depois do vencimento";
    QTest::newRow("pix 2") << "avisosPix" << 2 << "até 2 dias depois do vencimento";
}

// O sufixo acompanha o valor mostrado, com a seta do teclado como o usuário faz; cada mudança avisa a tela
void TstAvisosConfigBox::sufixos()
{
    QFETCH(QString, campo);
    QFETCH(int, valor);
    QFETCH(QString, texto);
    AvisosConfigBox caixa;
    caixa.setTravado(false);
    // The box has to be visible for the spin box to take the focus and react to the key.
    caixa.show();
    auto *spin = caixa.findChild<QSpinBox *>(campo);
    QVERIFY(spin);
    QSignalSpy mudou(&caixa, &AvisosConfigBox::mudou);
    // Chega ao vizinho do valor e dá um passo com a seta, que é a mudança do usuário
    const bool sobe = valor > spin->minimum();
    spin->setValue(sobe ? valor - 1 : valor + 1);
    // Moving to the neighbour may already have sent the signal. Clearing here leaves only the key
    // press in the final count of exactly one.
    mudou.clear();
    spin->setFocus();
    QTest::keyClick(spin, sobe ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(spin->value(), valor);
    QCOMPARE(spin->text(), texto);
    QCOMPARE(mudou.count(), 1);
}

// Recarregar não pergunta nada nem avisa mudança; o PIX vem do que está guardado
void TstAvisosConfigBox::recarregarNaoPerguntaNemAvisa()
{
    QVERIFY(CfgApp::salvar(QStringLiteral("pix_validade_dias"), QStringLiteral("45")));
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_ativo"), QStringLiteral("0")));
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_dias_lembrete"), QStringLiteral("1")));
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_dias_cobranca"), QStringLiteral("99")));
    AvisosConfigBox caixa;
    QSignalSpy mudou(&caixa, &AvisosConfigBox::mudou);
    Interacao::CaixaLida lida;
    // Watches for 300 ms and answers "No" if a question does appear, so a mistake shows up in
    // lida.apareceu instead of leaving the test stuck on an open box.
    Interacao::responderCaixaSeAparecer(QStringLiteral("No"), &lida, 300);
    // Turns the stored value on after the box was built with it off, so atualizar() has to tick
    // the checkbox itself. That is the case where a question could wrongly appear.
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_ativo"), QStringLiteral("1")));
    caixa.atualizar();
    // Longer than the 300 ms watch, so it has finished before lida is read and before the variable
    // goes out of scope.
    QTest::qWait(400);
    QVERIFY(!lida.apareceu);
    QCOMPARE(mudou.count(), 0);
    QCOMPARE(filho<QSpinBox>(&caixa, "avisosPix")->value(), 45);
    QVERIFY(filho<QCheckBox>(&caixa, "avisosAtivo")->isChecked());
    QCOMPARE(filho<QSpinBox>(&caixa, "avisosLembrete")->text(), QStringLiteral("1 dia antes do vencimento"));
    // Fora da faixa da caixa: mostrado preso nela
    QCOMPARE(filho<QSpinBox>(&caixa, "avisosCobranca")->value(), 30);
}

void TstAvisosConfigBox::ligar_data()
{
    QTest::addColumn<int>("itens");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QString>("paragrafo");
    QTest::addColumn<int>("avisos");
    QTest::addColumn<bool>("marcada");
    // The avisos column is the number of mudou signals expected, not of notices to send: 1 after a
    // "Yes", 0 after a "No".
    QTest::newRow("nada, sim") << 0 << "Yes" << "Hoje não há nada a mandar." << 1 << true;
    QTest::newRow("nada, não") << 0 << "No" << "Hoje não há nada a mandar." << 0 << false;
    // One item takes the singular "sairia 1 aviso"; the row with three checks the plural "sairiam
    // 3 avisos".
    QTest::newRow("um, sim") << 1 << "Yes"
                             << "Hoje sairia 1 aviso. Use \"Ver o que sai agora\" para conferir antes, se quiser." << 1
                             << true;
    QTest::newRow("três, não") << 3 << "No"
                               << "Hoje sairiam 3 avisos. Use \"Ver o que sai agora\" para conferir antes, se quiser."
                               << 0 << false;
}

// Ligar pergunta, contando o que sairia hoje; o "não" desmarca de novo sem avisar mudança (e sem perguntar
// outra vez); nada é gravado aqui
void TstAvisosConfigBox::ligar()
{
    QFETCH(int, itens);
    QFETCH(QString, resposta);
    QFETCH(QString, paragrafo);
    QFETCH(int, avisos);
    QFETCH(bool, marcada);
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_ativo"), QStringLiteral("0")));
    // The charges must exist before the click, because the question counts what would go out
    // today.
    lembretesParaAmanha(itens);

    AvisosConfigBox caixa;
    caixa.setTravado(false);
    caixa.show();
    auto *ativo = filho<QCheckBox>(&caixa, "avisosAtivo");
    if (ativo->isChecked()) {
        // Unticks without signals, so that preparing the test does not count as a user change. The
        // blocker ends with this block, before the click that must be heard.
        const QSignalBlocker bloqueio(ativo);
        ativo->setChecked(false);
    }
    QSignalSpy mudou(&caixa, &AvisosConfigBox::mudou);
    Interacao::CaixaLida lida;
    // Scheduled before the click, since the question opens inside it and clicar() does not return
    // until someone answers.
    Interacao::responderCaixa(resposta, &lida);
    clicar(ativo);
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Avisos"));
    QCOMPARE(lida.texto, QStringLiteral("Com os avisos ligados, o tarvelo manda sozinho os lembretes e as cobranças aos "
                                        "inquilinos e condôminos.\n\n")
                             + paragrafo + QStringLiteral("\n\nLigar os avisos?\n\n(Grava ao clicar em Salvar.)"));
    QCOMPARE(mudou.count(), avisos);
    QCOMPARE(ativo->isChecked(), marcada);
    // Even after a "Yes" the stored value is still "0": the answer only changes the checkbox, and
    // storing is left to the save.
    QCOMPARE(cfg("avisos_ativo"), QStringLiteral("0"));
    // Só uma pergunta: desmarcar de volta não rodou o ligar de novo
    Interacao::CaixaLida outra;
    // A second watch for a late question: unticking after the "No" changes the checkbox again, and
    // that change must not ask anything.
    Interacao::responderCaixaSeAparecer(QStringLiteral("No"), &outra, 300);
    QTest::qWait(400);
    QVERIFY(!outra.apareceu);
}

// Desmarcar avisa na hora, sem pergunta; a situação segue o que está guardado até salvar
void TstAvisosConfigBox::desligarAvisaSemPerguntar()
{
    AvisosConfigBox caixa;
    caixa.setTravado(false);
    caixa.show();
    auto *ativo = filho<QCheckBox>(&caixa, "avisosAtivo");
    if (!ativo->isChecked()) {
        // Ticks without signals, because ticking normally opens the question and this test needs
        // to start from a box that is already on.
        const QSignalBlocker bloqueio(ativo);
        ativo->setChecked(true);
    }
    // Kept to compare after the click: the label describes what is stored, so it must not change
    // while valores() already answers "0".
    const QString situacao = filho<QLabel>(&caixa, "avisosSituacao")->text();
    QSignalSpy mudou(&caixa, &AvisosConfigBox::mudou);
    Interacao::CaixaLida lida;
    Interacao::responderCaixaSeAparecer(QStringLiteral("No"), &lida, 300);
    clicar(ativo);
    QTest::qWait(400);
    QVERIFY(!lida.apareceu);
    QVERIFY(!ativo->isChecked());
    QCOMPARE(mudou.count(), 1);
    QCOMPARE(filho<QLabel>(&caixa, "avisosSituacao")->text(), situacao);
    QCOMPARE(caixa.valores().value(QStringLiteral("#avisos_ativo")), QStringLiteral("0"));
}

// O mapa sai dos widgets, com as quatro chaves
void TstAvisosConfigBox::valores()
{
    AvisosConfigBox caixa;
    caixa.setTravado(false);
    {
        // Ticking with signals blocked avoids the question, which would stop the test here waiting
        // for an answer.
        const QSignalBlocker bloqueio(filho<QCheckBox>(&caixa, "avisosAtivo"));
        filho<QCheckBox>(&caixa, "avisosAtivo")->setChecked(true);
    }
    filho<QSpinBox>(&caixa, "avisosLembrete")->setValue(5);
    filho<QSpinBox>(&caixa, "avisosCobranca")->setValue(0);
    filho<QSpinBox>(&caixa, "avisosPix")->setValue(120);
    // These keys belong to the map and differ from the stored ones: "#avisos_lembrete" goes to
    // avisos_dias_lembrete and "#pix_validade" to pix_validade_dias. Comparing the whole map also
    // proves that there is no fifth key.
    const QMap<QString, QString> esperado = {{QStringLiteral("#avisos_ativo"), QStringLiteral("1")},
                                             {QStringLiteral("#avisos_lembrete"), QStringLiteral("5")},
                                             {QStringLiteral("#avisos_cobranca"), QStringLiteral("0")},
                                             {QStringLiteral("#pix_validade"), QStringLiteral("120")}};
    QCOMPARE(caixa.valores(), esperado);
}

void TstAvisosConfigBox::gravar_data()
{
    QTest::addColumn<QStringList>("mapa"); // chave, valor, chave, valor...
    QTest::addColumn<QString>("ativo");
    QTest::addColumn<QString>("lembrete");
    QTest::addColumn<QString>("cobranca");
    QTest::addColumn<QString>("pix");
    QTest::newRow("completo") << QStringList{"#avisos_ativo", "1", "#avisos_lembrete", "5", "#avisos_cobranca", "10",
                                             "#pix_validade", "45"}
                              << "1" << "5" << "10" << "45";
    // The 200 is what gravar() stores before building the box. A missing PIX key keeps it, while
    // the other missing keys are read as empty and overwrite what was stored.
    QTest::newRow("sem o pix: fica o guardado")
        << QStringList{"#avisos_ativo", "1", "#avisos_lembrete", "2", "#avisos_cobranca", "3"} << "1" << "2" << "3"
        << "200";
    QTest::newRow("sem o ativo: desliga")
        << QStringList{"#avisos_lembrete", "2", "#avisos_cobranca", "3", "#pix_validade", "30"} << "0" << "2" << "3"
        << "30";
    // Only the exact text "1" turns the notices on. The two day counts are missing from this map,
    // so they become 0.
    QTest::newRow("ativo diferente de 1") << QStringList{"#avisos_ativo", "sim", "#pix_validade", "30"} << "0" << "0"
                                          << "0" << "30";
    // A PIX value that is present but is not a number becomes 0; only a missing key keeps the
    // stored one.
    QTest::newRow("não números viram 0")
        << QStringList{"#avisos_ativo", "1", "#avisos_lembrete", "três", "#avisos_cobranca", "", "#pix_validade", "x"}
        << "1" << "0" << "0" << "0";
    // Out-of-range numbers go to the nearest limit: 40 becomes 15, -2 becomes 0 and 500 becomes
    // 365.
    QTest::newRow("fora das faixas: presos pelos donos")
        << QStringList{"#avisos_ativo", "1", "#avisos_lembrete", "40", "#avisos_cobranca", "-2", "#pix_validade", "500"}
        << "1" << "15" << "0" << "365";
    // 99999999999 does not fit in an int, so the conversion fails and gives 0. It is not brought
    // down to the limit as the 40 and the 500 of the previous row are.
    QTest::newRow("além de 32 bits") << QStringList{"#avisos_ativo", "1", "#avisos_lembrete", "99999999999",
                                                    "#pix_validade", "99999999999"}
                                     << "1" << "0" << "0" << "0";
}

// gravar guarda o que o mapa diz (a chave que falta lida como vazia) e recarrega a caixa
void TstAvisosConfigBox::gravar()
{
    QFETCH(QStringList, mapa);
    QFETCH(QString, ativo);
    QFETCH(QString, lembrete);
    QFETCH(QString, cobranca);
    QFETCH(QString, pix);
    // Stored before the box is built, and different from every PIX value in the rows, so an
    // untouched setting can be told from a written one.
    QVERIFY(CfgApp::salvar(QStringLiteral("pix_validade_dias"), QStringLiteral("200")));
    QMap<QString, QString> valores;
    // Reads the list in pairs; the i + 1 test keeps a key without a value from reading past the
    // end.
    for (int i = 0; i + 1 < mapa.size(); i += 2)
        valores.insert(mapa.at(i), mapa.at(i + 1));

    AvisosConfigBox caixa;
    QString erro;
    QVERIFY2(caixa.gravar(valores, &erro), qPrintable(erro));
    QCOMPARE(cfg("pix_validade_dias"), pix);
    // The box must show what was really stored, so a value of 500 in the map has to appear as 365
    // after the reload.
    QCOMPARE(filho<QSpinBox>(&caixa, "avisosPix")->value(), pix.toInt());
    QCOMPARE(cfg("avisos_ativo"), ativo);
    QCOMPARE(cfg("avisos_dias_lembrete"), lembrete);
    QCOMPARE(cfg("avisos_dias_cobranca"), cobranca);
    QCOMPARE(caixa.valores().value(QStringLiteral("#avisos_ativo")), ativo);
    QCOMPARE(caixa.valores().value(QStringLiteral("#avisos_lembrete")), lembrete);
}

void TstAvisosConfigBox::situacao_data()
{
    QTest::addColumn<QString>("ativo");
    QTest::addColumn<bool>("naoResponsavel");
    QTest::addColumn<QString>("texto");
    QTest::newRow("desligados") << "0" << false << "Os avisos estão <b>desligados</b>.";
    QTest::newRow("ligados") << "1" << false << "<span style='color:#2f9e44'><b>✅ Os avisos estão ligados.</b></span>";
    QTest::newRow("outro computador")
        << "1" << true
        << "<span style='color:#b08900'><b>⚠ Ligados, mas não saem agora:</b> Em rede, os avisos saem só do computador "
           "responsável (Configurações → Usuários e rede).</span>";
}

// A linha da situação vem do guardado e do motivo do envio à mão: a hora do dia nunca aparece (23h aqui)
void TstAvisosConfigBox::situacao()
{
    QFETCH(QString, ativo);
    QFETCH(bool, naoResponsavel);
    QFETCH(QString, texto);
    // Replaces the hour set by init() with a late one, so a reason based on the time of day would
    // show up in the text and fail the comparison.
    AvisosTelas::pararRelogio(QDateTime(kAgora.date(), QTime(23, 0)));
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_ativo"), ativo));
    // Done before the box is built, because the label is filled in by the constructor and nothing
    // reloads it afterwards.
    if (naoResponsavel)
        AvisosTelas::computadorNaoResponsavel();
    AvisosConfigBox caixa;
    auto *situacao = filho<QLabel>(&caixa, "avisosSituacao");
    // Without the rich text format, the tags of the expected text could be shown to the user as
    // plain characters.
    QCOMPARE(situacao->textFormat(), Qt::RichText);
    QCOMPARE(situacao->text(), texto);
}

// Os três botões abrem as suas janelas, modais sobre a caixa, mesmo com ela travada; fechar a dos pendentes
// recarrega a caixa (o que não foi salvo volta ao guardado)
void TstAvisosConfigBox::botoesAbremAsJanelas()
{
    QVERIFY(CfgApp::salvar(QStringLiteral("pix_validade_dias"), QStringLiteral("45")));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, tipo_pessoa, cpf_cnpj, celular, email) "
                                    "VALUES (1, 'Imobiliária', 'PF', '', '(11) 98888-7777', 'contato@imob.com')"));
    AvisosConfigBox caixa;
    caixa.show();
    auto *pix = filho<QSpinBox>(&caixa, "avisosPix");
    caixa.setTravado(false);
    // Leaves an unsaved 90 over the stored 45, to find out later whether the box was reloaded. It
    // is then locked again, so the buttons are clicked in the locked state.
    pix->setValue(90);
    caixa.setTravado(true);

    const QList<QPair<QString, QString>> janelas = {{QStringLiteral("Ver o que sai agora..."),
                                                     QStringLiteral("Avisos que sairiam agora")},
                                                    {QStringLiteral("Avisos enviados..."), QStringLiteral("Avisos enviados")}};
    for (const auto &[legenda, titulo] : janelas) {
        // Stays false if the window never opens, so the check after the click covers both that it
        // appeared and that it was modal.
        bool modal = false;
        QWidget *pai = nullptr;
        // Registered before the click, which returns only after reject() closes the window. That
        // is also why the lambda can capture these local variables by reference.
        Interacao::quandoModal(titulo, [&](QWidget *w) {
            modal = w->isModal();
            pai = w->parentWidget();
            static_cast<QDialog *>(w)->reject();
        });
        clicar(botao(&caixa, legenda));
        QVERIFY2(modal, qPrintable(titulo));
        QCOMPARE(pai, &caixa);
    }
    // A dos pendentes recarregou: os 90 não salvos voltaram aos 45 guardados
    QCOMPARE(pix->value(), 45);

    bool teste = false;
    QWidget *pai = nullptr;
    // Found by its type and not by its title, unlike the two windows above.
    Interacao::quandoModal<TesteAvisoDialog>([&](TesteAvisoDialog *d) {
        teste = d->isModal();
        pai = d->parentWidget();
        d->reject();
    });
    clicar(botao(&caixa, QStringLiteral("Enviar teste...")));
    QVERIFY(teste);
    QCOMPARE(pai, &caixa);
    // The dialog must not remain as a child of the box after closing, or each use of the button
    // would leave one more behind.
    QVERIFY(caixa.findChildren<TesteAvisoDialog *>().isEmpty());
}

// Na tela das Configurações: a caixa trava e destrava com a ficha, a mudança liga o "Salvar" e vai na
// gravação da ficha
void TstAvisosConfigBox::telaSalvaComAFicha()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, tipo_pessoa, cpf_cnpj) VALUES (1, 'Imob', 'PF', '')"));
    QVERIFY(CfgApp::salvar(QStringLiteral("pix_validade_dias"), QStringLiteral("45")));
    MeuCadastroView tela;
    tela.show();
    // The box is on this page of the screen, so it has to be shown before the keys can reach its
    // fields.
    tela.mostrarAssunto(QStringLiteral("Cobrança e avisos"));
    auto *caixa = tela.findChild<AvisosConfigBox *>();
    QVERIFY(caixa);
    auto *pix = filho<QSpinBox>(caixa, "avisosPix");
    QVERIFY(!pix->isEnabled());
    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    auto *salvar = botao(&tela, QStringLiteral("Salvar"), true);
    QVERIFY(salvar);
    QVERIFY(pix->isEnabled());
    // Unlocking alone is not a change, so there is nothing to save yet.
    QVERIFY(!salvar->isEnabled());
    pix->setFocus();
    QTest::keyClick(pix, Qt::Key_Up);
    QCOMPARE(pix->value(), 46);
    QVERIFY(salvar->isEnabled());
    // Goes from 46 back to 45. The button compares the current values with the loaded ones, so
    // undoing an edit by hand turns it off again.
    QTest::keyClick(pix, Qt::Key_Down);
    QVERIFY(!salvar->isEnabled()); // de volta ao que carregou: nada mudou
    QTest::keyClick(pix, Qt::Key_Up);
    clicar(salvar);
    // A successful save locks the record and the box with it; the value 46 is then read from the
    // settings, not from the field.
    QVERIFY(tela.travado());
    QVERIFY(!pix->isEnabled());
    QCOMPARE(cfg("pix_validade_dias"), QStringLiteral("46"));
}

// Uma escrita que falha (aqui a da validade do PIX) faz o "Salvar" falhar com a frase, e nada da ficha fica
// gravado: nem o cadastro, nem os avisos gravados antes na mesma transação
void TstAvisosConfigBox::falhaAoGravarDesfazTudo()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, tipo_pessoa, cpf_cnpj) VALUES (1, 'Imob', 'PF', '')"));
    // Both starting values are stored before the triggers exist; after that, a write to the PIX
    // key is refused.
    QVERIFY(CfgApp::salvar(QStringLiteral("pix_validade_dias"), QStringLiteral("45")));
    QVERIFY(CfgApp::salvar(QStringLiteral("avisos_dias_lembrete"), QStringLiteral("3")));
    // One trigger for each kind of write, so the failure happens whether the setting is inserted
    // or updated. The condition on the key lets the other settings through, which makes the save
    // fail halfway.
    for (const char *quando : {"INSERT", "UPDATE"})
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha_pix_%1 BEFORE %1 ON cfg_app WHEN NEW.chave = "
                                        "'pix_validade_dias' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")
                             .arg(QLatin1String(quando)));

    // O modelo diz que não gravou
    QString erro;
    QVERIFY(!Cobrancas::salvarValidadePixDias(10, &erro));
    QVERIFY2(erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
    // The error pointer is optional: the failure must still come back as false when there is
    // nowhere to write the text.
    QVERIFY(!Cobrancas::salvarValidadePixDias(10)); // sem onde pôr o erro também

    MeuCadastroView tela;
    tela.show();
    tela.mostrarAssunto(QStringLiteral("Cobrança e avisos"));
    auto *caixa = tela.findChild<AvisosConfigBox *>();
    clicar(botao(&tela, QStringLiteral("Alterar"), true));
    // A valid change that goes through before the PIX one fails. Finding 3 again at the end shows
    // that it was undone and not merely left unwritten.
    filho<QSpinBox>(caixa, "avisosLembrete")->setValue(5);
    filho<QSpinBox>(caixa, "avisosPix")->setValue(50);
    tela.mostrarAssunto(QStringLiteral("Imobiliária"));
    // Changes the record itself on another page, so the test also covers the registration data and
    // not only the box.
    Interacao::substituir(tela.findChild<QLineEdit *>(QStringLiteral("campoNome")), QStringLiteral("Outro nome"));

    Interacao::CaixaLida lida;
    // The failure opens a message box inside salvar(), so its "OK" has to be scheduled before the
    // call.
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QVERIFY(!tela.salvar());
    QVERIFY(lida.apareceu);
    QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível gravar:\nA validade do PIX não foi gravada: ")),
             qPrintable(lida.texto));
    QVERIFY2(lida.texto.contains(QStringLiteral("disco cheio")), qPrintable(lida.texto));
    // After a failure the screen stays unlocked, so the user can correct the values and save
    // again.
    QVERIFY(!tela.travado());
    QCOMPARE(cfg("pix_validade_dias"), QStringLiteral("45"));
    // Loads the record from the database again; the field on the screen still has the new name and
    // would not show that the write was undone.
    QCOMPARE(MeuCadastro::carregar().nome, QStringLiteral("Imob"));
    QCOMPARE(cfg("avisos_dias_lembrete"), QStringLiteral("3"));
    // A caixa fica com o que o usuário pôs, para tentar de novo
    QCOMPARE(filho<QSpinBox>(caixa, "avisosPix")->value(), 50);
}

// Creates the application object, runs the slots and returns the number of failures. The generated
// file included next is needed because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TstAvisosConfigBox)
#include "tst_avisosconfigbox.moc"

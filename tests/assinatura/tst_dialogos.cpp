/*
 * Drives the key dialog, the send dialog and the settings page as a user would, over a database
 * and a fake web service rebuilt for each test. The dialogs block their caller, so a test first
 * queues what to do in the window with quandoModal or responderCaixa and only then calls the
 * function that opens it. What the handlers see goes into local variables, mostly compared once
 * the dialog has closed. Key and test mode outlive a dialog, so init clears the settings and each
 * test sets what it needs.
 */
#include "BancoTeste.h"
#include "FakeAssinatura.h"
#include "FakeWebApi.h"
#include "Interacao.h"

#include "assinatura/Assinatura.h"
#include "cadastro/MeuCadastroView.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>

using Interacao::botao;
using Interacao::clicar;

namespace {

// QVERIFY returns only from this helper: a failed insert marks the running test as failed, but
// init still goes on to its next line.
void pessoa(int id, const QString &nome, const QString &email, const QString &celular)
{
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email, celular) VALUES (?, ?, ?, ?)"),
                             {id, nome, email, celular}));
}

// Reads item texts, so it suits only columns whose cells are items. Columns 0 and 5 hold widgets
// and are reached through assina and canal.
QStringList coluna(QTableWidget *t, int c)
{
    QStringList r;
    for (int i = 0; i < t->rowCount(); ++i)
        r.append(t->item(i, c)->text());
    return r;
}

// The tick box is the cell widget itself. If it were wrapped in a container widget, the cast would
// give null and the callers, which don't check, would crash.
QCheckBox *assina(QTableWidget *t, int linha) { return qobject_cast<QCheckBox *>(t->cellWidget(linha, 0)); }
QComboBox *canal(QTableWidget *t, int linha) { return qobject_cast<QComboBox *>(t->cellWidget(linha, 5)); }

} // namespace

// Os diálogos da chave e do envio, dirigidos como o usuário
class TstDialogos : public QObject
{
    Q_OBJECT
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<FakeWebApi> api;
    // Built over *api, so api has to outlive it; cleanup therefore resets this one first.
    std::unique_ptr<FakeAssinatura> servico;

private Q_SLOTS:
    // A partida deixa o português do Brasil como padrão: os custos saem com vírgula
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        // Drops the key and test mode a previous test left. With the settings empty test mode is
        // on, which is why tests that need real costs turn it off themselves.
        QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).clear();
        api = std::make_unique<FakeWebApi>();
        api->apontar("TARVELO_ASSINATURA");
        servico = std::make_unique<FakeAssinatura>(*api);
        // Emptying the table first lets the insert use id 1 whatever the new database came with.
        // This row supplies the "Imobiliária" signer in the send dialog.
        QVERIFY(BancoTeste::exec("DELETE FROM meu_cadastro"));
        QVERIFY(BancoTeste::exec("INSERT INTO meu_cadastro (id, nome, email, celular) VALUES (1, 'Imobiliária Modelo', 'im@x.com', '')"));
        // The two people cover both channels: person 7 has only an e-mail and person 8 only a
        // mobile number, so the second has to go by WhatsApp.
        pessoa(7, QStringLiteral("Ana <i>Souza</i>"), QStringLiteral("ana@x.com"), QString());
        pessoa(8, QStringLiteral("Téo Testemunha"), QString(), QStringLiteral("(11) 97777-6666"));
        // Document 3 is the one the send tests open, and it belongs to person 7, who becomes the
        // "Destinatário". The tags in its name show whether each text escapes them or is shown as
        // plain text.
        QVERIFY(FakeAssinatura::guardarDocumento(3, QStringLiteral("pessoa"), 7, QStringLiteral("Declaração <b>Ana</b>.pdf"),
                                                 ModelosDocumento::gerarPdf(QStringLiteral("<p>Declaração</p>"))));
    }
    void cleanup()
    {
        servico.reset();
        api.reset();
        banco.reset();
    }

    // Conferir vazio não faz nada; a chave aparada é conferida e salva; o nome da conta nunca vira HTML
    void configurarConfereESalva()
    {
        servico->nomeDaConta = QStringLiteral("<b>Conta</b>");
        Assinatura::salvarToken(QStringLiteral("antiga"));
        QString rotuloFinal;
        bool escondida = false;
        // Queued before configurar, which does not return until the dialog closes. The captured
        // locals outlive that call, so capturing by reference holds.
        Interacao::quandoModal(QStringLiteral("Assinatura digital (Autentique)"), [&](QWidget *w) {
            auto *campo = w->findChild<QLineEdit *>(QStringLiteral("campoChave"));
            auto *situacao = w->findChild<QLabel *>(QStringLiteral("situacaoChave"));
            escondida = campo->echoMode() == QLineEdit::Password && campo->text() == QLatin1String("antiga");
            campo->setText(QStringLiteral("   "));
            clicar(botao(w, QStringLiteral("Conferir a chave")));
            QCOMPARE(situacao->text(), QString());
            // A key made only of spaces must stop before the network: the fake has received no
            // request at all.
            QCOMPARE(api->pedidos().size(), 0);
            campo->setText(QStringLiteral("  ") + servico->chave + QStringLiteral(" "));
            clicar(botao(w, QStringLiteral("Conferir a chave")));
            // The reply needs the event loop, so right after the click the label still shows the
            // waiting text. The wait below lets the reply in.
            QCOMPARE(situacao->text(), QStringLiteral("Conferindo..."));
            Interacao::esperar([&] { return situacao->text() != QLatin1String("Conferindo..."); });
            rotuloFinal = situacao->text();
            QCOMPARE(situacao->textFormat(), Qt::PlainText);
            // Finds the test mode box as the first QCheckBox in the dialog, without a name.
            // Another check box placed before it would be unticked instead.
            w->findChild<QCheckBox *>()->setChecked(false);
            clicar(botao(w, QStringLiteral("Salvar")));
        });
        Assinatura::configurar(nullptr);
        QVERIFY(escondida);
        QCOMPARE(rotuloFinal, QStringLiteral("✅ Conta: <b>Conta</b> (contato@modelo.com.br)"));
        QCOMPARE(Assinatura::token(), servico->chave);
        QVERIFY(!Assinatura::modoTeste());
    }

    // Cancelar no meio da conferência: nada guardado, nada mostrado depois
    void configurarCancelado()
    {
        Assinatura::salvarToken(QStringLiteral("antiga"));
        // With the reply held for 300 ms, Cancelar is clicked while the request is still on its
        // way.
        api->atrasar(300);
        Interacao::quandoModal(QStringLiteral("Assinatura digital (Autentique)"), [&](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("campoChave"))->setText(QStringLiteral("nova"));
            w->findChild<QCheckBox *>()->setChecked(false);
            clicar(botao(w, QStringLiteral("Conferir a chave")));
            clicar(botao(w, QStringLiteral("Cancelar")));
        });
        Assinatura::configurar(nullptr);
        // 500 ms is longer than the 300 ms delay, so the late reply has time to arrive with the
        // dialog already closed.
        QTest::qWait(500);
        QCOMPARE(Assinatura::token(), QStringLiteral("antiga"));
        // The box was unticked before cancelling, so test mode still being on shows that the
        // change was dropped along with the key.
        QVERIFY(Assinatura::modoTeste());
        // Salvar vazio apaga a chave
        Interacao::quandoModal(QStringLiteral("Assinatura digital (Autentique)"), [&](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("campoChave"))->clear();
            clicar(botao(w, QStringLiteral("Salvar")));
        });
        Assinatura::configurar(nullptr);
        QVERIFY(!Assinatura::configurada());
    }

    // Two ways for a save to fail: the store refuses, or there is no store and the settings cannot
    // be written either. Each row gives the start of the message expected.
    void salvarQueNaoGuarda_data()
    {
        QTest::addColumn<bool>("cofreRecusa"); // senão: sem cofre e com as configurações onde não se escreve
        QTest::addColumn<QString>("inicio");
        QTest::newRow("cofre recusa") << true << QStringLiteral("O cofre de credenciais deste computador recusou a chave: ela "
                                                                "não foi salva.");
        QTest::newRow("configurações sem gravar") << false
                                                  << QStringLiteral("Não consegui gravar a chave nas configurações deste computador");
    }
    // A chave que não ficou guardada é dita, o diálogo continua aberto com o que foi digitado, e a
    // chave de antes continua a que vale
    void salvarQueNaoGuarda()
    {
        QFETCH(bool, cofreRecusa);
        QFETCH(QString, inicio);
        Assinatura::salvarToken(QStringLiteral("antiga"));
        QVERIFY(Assinatura::modoTeste());
        if (cofreRecusa)
            Assinatura::usarGravacaoNoCofre([](const QString &, const QString &, const QString &, bool *semCofre) {
                *semCofre = false;
                // Returning false with semCofre also false means that a store exists and said no.
                // That case must be reported, not turned into a write to the settings.
                return false;
            });
        // setPath is process-wide but affects only QSettings objects created afterwards, so the
        // location can be changed while the dialog is open.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, banco->pasta() + QStringLiteral("/config"));
        QString ainda;
        bool abertoDepois = false;
        Interacao::CaixaLida falha;
        Interacao::quandoModal(QStringLiteral("Assinatura digital (Autentique)"), [&](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("campoChave"))->setText(QStringLiteral("  nova-chave "));
            w->findChild<QCheckBox *>()->setChecked(false);
            // Sem cofre, as configurações vão para onde nem o administrador cria arquivos
            if (!cofreRecusa)
                QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/proc/tarvelo-sem-gravar"));
            // The message box opens inside the click on Salvar, so its answer has to be queued
            // before that click.
            Interacao::responderCaixa(QStringLiteral("OK"), &falha);
            clicar(botao(w, QStringLiteral("Salvar")));
            // Read after the box was answered and before Cancelar, the only moment that shows
            // whether the failed save kept the dialog open. The field is read in the same state,
            // with its spaces still untrimmed.
            abertoDepois = w->isVisible();
            ainda = w->findChild<QLineEdit *>(QStringLiteral("campoChave"))->text();
            // Put back before the dialog ends, so the final checks read the old key and mode from
            // the writable folder.
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, banco->pasta() + QStringLiteral("/config"));
            clicar(botao(w, QStringLiteral("Cancelar")));
        });
        Assinatura::configurar(nullptr);
        // The replacement is static and would reach the following tests. It is taken out before
        // the checks because a failing QVERIFY leaves the function at once.
        Assinatura::usarGravacaoNoCofre({});
        QVERIFY(falha.apareceu);
        QCOMPARE(falha.titulo, QStringLiteral("Assinatura digital (Autentique)"));
        QVERIFY2(falha.texto.startsWith(inicio), qPrintable(falha.texto));
        QVERIFY(abertoDepois);
        QCOMPARE(ainda, QStringLiteral("  nova-chave "));
        QCOMPARE(Assinatura::token(), QStringLiteral("antiga"));
        QVERIFY(Assinatura::modoTeste());
    }

    // Configurações → Assinatura digital: se este computador tem a chave e o modo de teste, e o mesmo diálogo
    void paginaDasConfiguracoes()
    {
        MeuCadastroView tela;
        tela.mostrarAssunto(QStringLiteral("Assinatura digital"));
        auto *grupo = tela.findChild<QGroupBox *>(QStringLiteral("grupoAssinatura"));
        QVERIFY(grupo);
        auto *situacao = grupo->findChild<QLabel *>(QStringLiteral("situacaoAssinatura"));
        QCOMPARE(situacao->text(), QStringLiteral("Este computador ainda não tem a chave da Autentique.\n"
                                                  "Modo de teste ligado: sem custo, os documentos não valem."));
        Interacao::quandoModal(QStringLiteral("Assinatura digital (Autentique)"), [](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("campoChave"))->setText(QStringLiteral("k-1"));
            w->findChild<QCheckBox *>()->setChecked(false);
            clicar(botao(w, QStringLiteral("Salvar")));
        });
        // The click returns only after the queued handler has saved and closed the dialog, so the
        // next lines already see the result.
        clicar(botao(grupo, QStringLiteral("Assinatura digital...")));
        QCOMPARE(Assinatura::token(), QStringLiteral("k-1"));
        // This is the same label that was read before the dialog, so the page has to refresh its
        // text by itself once the dialog closes.
        QCOMPARE(situacao->text(), QStringLiteral("Este computador tem a chave da Autentique.\n"
                                                  "Modo de teste desligado: os documentos valem e têm custo."));
        // A chave nunca aparece na página
        for (QLabel *l : tela.findChildren<QLabel *>())
            QVERIFY(!l->text().contains(QLatin1String("k-1")));
    }

    // Sem chave: o aviso, o diálogo da chave, e falso quando ele é cancelado
    void semChave()
    {
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        bool abriu = false;
        Interacao::quandoModal(QStringLiteral("Assinatura digital (Autentique)"), [&](QWidget *w) {
            abriu = true;
            clicar(botao(w, QStringLiteral("Cancelar")));
        });
        // Two windows come up inside this one call: first the warning, answered with OK, then the
        // key dialog, which is cancelled.
        QVERIFY(!Assinatura::enviarDialogo(nullptr, 3));
        QCOMPARE(lida.titulo, QStringLiteral("Assinatura digital"));
        QCOMPARE(lida.texto, QStringLiteral("Configure antes a chave da Autentique (botão \"Assinatura digital...\")."));
        QVERIFY(abriu);
        // Documento que não existe: falso sem nada
        Assinatura::salvarToken(servico->chave);
        // The key now exists, so false can only come from the unknown id. No handler is queued, so
        // a window opened here would stay unanswered.
        QVERIFY(!Assinatura::enviarDialogo(nullptr, 999));
    }

    // O nome editado sobrevive à testemunha incluída; os custos; as linhas de conferência numa caixa só
    void enviarComTestemunha()
    {
        Assinatura::salvarToken(servico->chave);
        // Costs appear only outside test mode; with it on, the summary would say "sem custo" and
        // the three totals below could not be compared.
        Assinatura::salvarModoTeste(false);
        QStringList resumos, nomes, papeis, caixas;
        QString cabecalho, pergunta;
        bool textoPuro = false;
        Interacao::quandoModal(QStringLiteral("Enviar para assinar"), [&](QWidget *w) {
            // The header is taken as the first label found in the dialog, so a label added before
            // it would be picked up instead.
            cabecalho = w->findChildren<QLabel *>().first()->text();
            auto *t = w->findChild<QTableWidget *>();
            auto *resumo = w->findChild<QLabel *>(QStringLiteral("resumo"));
            // Ana e a imobiliária, por e-mail
            QCOMPARE(coluna(t, 1), QStringList({"Destinatário", "Imobiliária"}));
            // The agency stays in the table but unticked. It therefore still appears in the names
            // and roles, but not in the count, the cost or the sending.
            assina(t, 1)->setChecked(false);
            resumos << resumo->text();
            canal(t, 0)->setCurrentIndex(1);
            resumos << resumo->text();
            // Back to e-mail, so the third summary mixes one e-mail with one WhatsApp.
            canal(t, 0)->setCurrentIndex(0);
            // Edited before the witness is added, so a table refilled from the database would lose
            // it. The spaces at the ends must be gone when the names are read.
            t->item(0, 2)->setText(QStringLiteral("  Ana Editada  "));
            // The picker opens from inside the send dialog, so its handler is queued here, just
            // before the click that opens it.
            Interacao::quandoModal(QStringLiteral("Escolher a testemunha"), [](QWidget *e) {
                auto *lista = e->findChild<QTableView *>();
                for (int r = 0; r < lista->model()->rowCount(); ++r)
                    if (lista->model()->index(r, 0).data().toString().startsWith(QStringLiteral("Téo")))
                        lista->selectRow(r);
                clicar(botao(e, QStringLiteral("Escolher")));
            });
            clicar(botao(w, QStringLiteral("Incluir testemunha...")));
            nomes = coluna(t, 2);
            papeis = coluna(t, 1);
            resumos << resumo->text();
            // A testemunha só com celular vai por WhatsApp; celular curto e e-mail sem @ barram o envio
            t->item(2, 4)->setText(QStringLiteral("9777-6666"));
            // Both mistakes are in place before the click, so one box must list them together:
            // Ana's address has no @ and the witness's number has only 8 digits.
            t->item(0, 3)->setText(QStringLiteral("ana.x.com"));
            Interacao::CaixaLida erros;
            Interacao::responderCaixa(QStringLiteral("OK"), &erros);
            clicar(botao(w, QStringLiteral("Enviar para assinar")));
            caixas << erros.titulo + QStringLiteral("|") + erros.texto;
            // Corrigido: a pergunta, "Não" deixa tudo como está
            t->item(2, 4)->setText(QStringLiteral("[11] 97777-6666"));
            t->item(0, 3)->setText(QStringLiteral("ana@x.com"));
            // A pergunta leva o nome do arquivo com marcação: como texto puro
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                pergunta = m->text();
                textoPuro = m->textFormat() == Qt::PlainText;
                clicar(botao(m, QStringLiteral("No")));
            });
            // The click returns after the "No", so the two checks below see the dialog as the
            // refusal left it: button enabled and nothing sent.
            clicar(botao(w, QStringLiteral("Enviar para assinar")));
            QVERIFY(botao(w, QStringLiteral("Enviar para assinar"))->isEnabled());
            QCOMPARE(servico->envios.size(), 0);
            // "Sim": enviado
            Interacao::CaixaLida sim;
            // Answers for two boxes are queued ahead: "Yes" for the question and "OK" for the
            // result, which appears only after the service has replied.
            Interacao::responderCaixa(QStringLiteral("Yes"), &sim);
            Interacao::CaixaLida fim;
            Interacao::responderCaixa(QStringLiteral("OK"), &fim);
            clicar(botao(w, QStringLiteral("Enviar para assinar")));
            // Accepts either state: no button with that caption, or one that is disabled. It must
            // not be clickable during the sending.
            QVERIFY(!botao(w, QStringLiteral("Enviando...")) || !botao(w, QStringLiteral("Enviando..."))->isEnabled());
            Interacao::esperar([&] { return fim.apareceu; }, 20000);
            caixas << fim.titulo + QStringLiteral("|") + fim.texto;
        });
        // The handler never closes the send dialog after the success message, so this call
        // returning true also shows that it closes by itself.
        QVERIFY(Assinatura::enviarDialogo(nullptr, 3));
        // The header is rich text, so the tags in the file name must come escaped. The question
        // further down is plain text and shows the same name as it is.
        QVERIFY(cabecalho.startsWith(QStringLiteral("<b>Declaração &lt;b&gt;Ana&lt;/b&gt;.pdf</b><br>")));
        // The totals agree with 0.06 per document, 0.013 per e-mail and 0.12 per WhatsApp: 0.06 +
        // 0.013 = 0.073, 0.06 + 0.12 = 0.180, and both channels together give 0.193.
        QCOMPARE(resumos, QStringList({"1 pessoa · custo estimado na Autentique: <b>R$ 0,073</b>",
                                       "1 pessoa · custo estimado na Autentique: <b>R$ 0,180</b>",
                                       "2 pessoas · custo estimado na Autentique: <b>R$ 0,193</b>"}));
        QCOMPARE(nomes, QStringList({"Ana Editada", "Imobiliária Modelo", "Téo Testemunha"}));
        QCOMPARE(papeis, QStringList({"Destinatário", "Imobiliária", "Testemunha"}));
        QCOMPARE(caixas.value(0), QStringLiteral("Enviar para assinar|Ana Editada: falta o e-mail (ou mande pelo WhatsApp).\n"
                                                 "Téo Testemunha: falta o celular (para o WhatsApp)."));
        // Only ticked people are listed, each with the contact for the chosen channel. The number
        // passes with its 11 digits and is shown as typed, brackets included.
        QCOMPARE(pergunta, QStringLiteral("Enviar \"Declaração <b>Ana</b>.pdf\" para assinar?\n\n"
                                          "Ana Editada (Destinatário) — ana@x.com\n"
                                          "Téo Testemunha (Testemunha) — WhatsApp [11] 97777-6666\n\n"
                                          "Custo estimado: R$ 0,193"));
        QVERIFY(textoPuro);
        QCOMPARE(caixas.value(1), QStringLiteral("Enviar para assinar|✅ Enviado para assinar (2 pessoas)."));
        // Two, not three: the unticked agency does not count among the signers stored.
        QCOMPARE(BancoTeste::valor("SELECT total FROM assinaturas WHERE id_documento = 3").toInt(), 2);
    }

    // Ninguém marcado: só "Marque pelo menos uma pessoa."; no modo de teste, o resumo sem custo
    void ninguemMarcado()
    {
        Assinatura::salvarToken(servico->chave);
        QString resumo, caixa;
        Interacao::quandoModal(QStringLiteral("Enviar para assinar"), [&](QWidget *w) {
            auto *t = w->findChild<QTableWidget *>();
            for (int r = 0; r < t->rowCount(); ++r)
                assina(t, r)->setChecked(false);
            resumo = w->findChild<QLabel *>(QStringLiteral("resumo"))->text();
            Interacao::CaixaLida lida;
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            // No "Yes" is queued, because with nobody ticked the warning must come instead of the
            // confirmation question.
            clicar(botao(w, QStringLiteral("Enviar para assinar")));
            caixa = lida.texto;
            clicar(botao(w, QStringLiteral("Cancelar")));
        });
        QVERIFY(!Assinatura::enviarDialogo(nullptr, 3));
        // Test mode was not touched here, so this is the state left by the cleared settings. Zero
        // takes the plural, "0 pessoas".
        QCOMPARE(resumo, QStringLiteral("0 pessoas · <b>modo de teste: sem custo</b> (o documento não vale)"));
        QCOMPARE(caixa, QStringLiteral("Marque pelo menos uma pessoa."));
    }

    // O serviço recusa: o aviso, o botão de volta, as edições mantidas
    void envioFalha()
    {
        Assinatura::salvarToken(servico->chave);
        // The fake is rebuilt for each test, so this forced error does not need to be undone.
        servico->respostaDoEnvio = [] { return FakeWebApi::Resposta::bytes(500, "", "text/plain"); };
        QString aviso, legenda, nome;
        Interacao::quandoModal(QStringLiteral("Enviar para assinar"), [&](QWidget *w) {
            auto *t = w->findChild<QTableWidget *>();
            t->item(0, 2)->setText(QStringLiteral("Ana S."));
            Interacao::responderCaixa(QStringLiteral("Yes"));
            Interacao::CaixaLida lida;
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            clicar(botao(w, QStringLiteral("Enviar para assinar")));
            Interacao::esperar([&] { return lida.apareceu; }, 20000);
            aviso = lida.texto;
            // The button is looked up by its original caption, so it is found only if the caption
            // came back. A missing or disabled button leaves legenda empty, and one comparison
            // covers both.
            QAbstractButton *b = botao(w, QStringLiteral("Enviar para assinar"));
            legenda = b && b->isEnabled() ? b->text() : QString();
            nome = t->item(0, 2)->text();
            clicar(botao(w, QStringLiteral("Cancelar")));
        });
        QVERIFY(!Assinatura::enviarDialogo(nullptr, 3));
        QCOMPARE(aviso, QStringLiteral("A Autentique respondeu com o código 500."));
        QCOMPARE(legenda, QStringLiteral("Enviar para assinar"));
        QCOMPARE(nome, QStringLiteral("Ana S."));
        // A refused sending must leave no row behind, or the document would look as if it were
        // waiting for signatures.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM assinaturas"), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included below it;
// without that its meta-object would be undefined at link time.
QTEST_MAIN(TstDialogos)
#include "tst_dialogos.moc"

/*
 * Drives the inspection editor as a user would, against a test database and a fake relay that
 * stands in for the phone's server. Each test starts from one inspection with one room and one
 * item, built anew with its own database and relay. The tests with a link create a session, queue
 * a phone entry on the relay under that session's code, and only then open the editor, so its
 * first fetch finds something waiting. Results are checked in the widgets and again in the
 * database. Fetches are asynchronous, so the checks that depend on them poll while the event loop
 * runs.
 */
#include "vistorias/VistoriaCampo.h"
#include "vistorias/VistoriaDialog.h"
#include "vistorias/Vistorias.h"

#include "BancoTeste.h"
#include "FakeVistoriaCampo.h"
#include "Interacao.h"

#include "comum/cofre/TokenNoCofre.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace VistoriaDeTeste;

namespace {
const QString kToken = QStringLiteral("tok-editor-celular");
}

// O celular no editor da vistoria: a situação ao lado de "Vistoria concluída", a busca logo
// depois de abrir uma vistoria com link, o que chegou na linha do resultado e a janela do link.
class TstVistoriaDialogCelular : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeVistoriaCampo> m_relay;
    // These ids are filled again by every init(); the payloads and SQL checks use them to point at
    // the rows just created.
    int m_idVistoria = 0;
    int m_sala = 0;
    int m_piso = 0;

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // The token setup takes the database's folder, so the database has to exist first. The
        // lambda supplies the constant as the token.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_relay = std::make_unique<FakeVistoriaCampo>();
        QVERIFY(m_relay->ouvindo());
        m_relay->usarComoApi();
        // The calls nest because each record needs its parent's id: property, then contract, then
        // inspection. The item starts as "bom", so a later "ruim" can only come from a change made
        // during the test.
        m_idVistoria = novaVistoria(novoContrato(novoImovel(QStringLiteral("Apto 7"))));
        m_sala = novoComodo(m_idVistoria, QStringLiteral("Sala"), 1);
        m_piso = novoItem(m_sala, QStringLiteral("Piso"), 1, QStringLiteral("bom"));
    }

    void cleanup()
    {
        // A fetch may outlive the editor that started it. Waiting here keeps it from running on
        // after the relay and the database are destroyed.
        QTRY_VERIFY(!VistoriaCampo::recebendo());
        m_relay.reset();
        m_banco.reset();
    }

    void abreComLinkEBuscaLogo()
    {
        bool criou = false;
        // The result arrives through the callback, so the flag is polled. A callback reporting
        // failure leaves it false, and the test stops at the timeout.
        VistoriaCampo::criar(m_idVistoria, 7, [&criou](bool ok, const QString &) { criou = ok; });
        QTRY_VERIFY(criou);
        const VistoriaCampo::Sessao s = VistoriaCampo::sessaoDa(m_idVistoria);
        QVERIFY(m_relay->conhecerLink(s.link()));
        // The entry carries both the room id and the item id, and is queued before the editor
        // exists so that the opening fetch can collect it.
        m_relay->lancar(s.codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_piso}, {"estado", "ruim"},
                                              {"observacao", "lascado"}});
        m_relay->api().limparPedidos();

        VistoriaDialog editor(nullptr, m_idVistoria);
        editor.show();
        auto *situacao = editor.findChild<QLabel *>(QStringLiteral("situacaoCelular"));
        QVERIFY(situacao);
        QCOMPARE(situacao->text(), QStringLiteral("<span style='color:#2f9e44'>📱 aberta no celular</span>"));
        QVERIFY(Interacao::botao(&editor, QStringLiteral("📱 Fazer pelo celular..."))->isEnabled());

        // A busca de logo depois de abrir traz o item, e a linha do resultado diz
        auto *linha = editor.findChild<QLabel *>(QStringLiteral("linhaResultado"));
        QVERIFY(linha);
        // The whole text is compared, so this also pins the singular wording for a count of 1. The
        // limit is 10 seconds instead of the macro's default 5.
        QTRY_COMPARE_WITH_TIMEOUT(linha->text(), QStringLiteral("<b>📱 Chegaram do celular: 1 item.</b>"), 10000);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT estado FROM vistoria_itens WHERE id = ?"), {m_piso}).toString(),
                 QStringLiteral("ruim"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT observacao FROM vistoria_itens WHERE id = ?"), {m_piso}).toString(),
                 QStringLiteral("lascado"));

        // O botão abre a janela do link; ela manda o pacote de novo e fecha sem mudar nada
        bool abriu = false;
        // The handler is registered before the click because the window is modal and has to be
        // dealt with while it is open. It also closes the window, and abriu is then checked
        // without any waiting.
        Interacao::quandoModal(QStringLiteral("Vistoria pelo celular"), [&abriu](QWidget *w) {
            abriu = Interacao::botao(w, QStringLiteral("Encerrar o celular"), true) != nullptr;
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Fechar")));
        });
        Interacao::clicar(Interacao::botao(&editor, QStringLiteral("📱 Fazer pelo celular...")));
        QVERIFY(abriu);
        // The upload finishes on its own time, hence the polling. The calls are joined into one
        // text so the search covers all of them, and the session code ties the match to this
        // inspection.
        QTRY_VERIFY(m_relay->chamadas().join('\n').contains(QStringLiteral("PUT /v1/vistorias/campo/") + s.codigo));
        QVERIFY(VistoriaCampo::sessaoDa(m_idVistoria).existe);
        editor.reject();
    }

    // A busca do celular que chega enquanto o usuário digita no cabeçalho não apaga o que ele digitou: os
    // campos que ele mudou ficam como estão, os outros mostram o que veio do celular, e fechar grava os dois
    void digitadoDuranteABuscaFica()
    {
        bool criou = false;
        VistoriaCampo::criar(m_idVistoria, 7, [&criou](bool ok, const QString &) { criou = ok; });
        QTRY_VERIFY(criou);
        const VistoriaCampo::Sessao s = VistoriaCampo::sessaoDa(m_idVistoria);
        QVERIFY(m_relay->conhecerLink(s.link()));
        // The payload covers two cases: it has no light reading, and it does have observations,
        // which will compete with what is typed below. Water and keys stay untouched by the user
        // and should take the phone's values.
        m_relay->lancar(s.codigo, QJsonObject{{"tipo", "vistoria"}, {"leitura_agua", "00451"}, {"chaves", "2 chaves e 1 controle"},
                                              {"observacoes", "Do celular"}});
        // Holding back the relay's replies leaves time to type while the fetch is still pending.
        m_relay->api().atrasar(700);

        // Created on the heap so the editor can be closed and destroyed before the database is
        // read.
        auto *editor = new VistoriaDialog(nullptr, m_idVistoria);
        editor->show();
        QTRY_VERIFY_WITH_TIMEOUT(VistoriaCampo::recebendo(), 5000);
        auto *luz = editor->findChild<QLineEdit *>(QStringLiteral("luz"));
        auto *observacoes = editor->findChild<QPlainTextEdit *>(QStringLiteral("observacoes"));
        QVERIFY(luz && observacoes);
        Interacao::digitar(luz, QStringLiteral("777"));
        observacoes->setFocus();
        Interacao::digitar(observacoes, QStringLiteral("Portão rangendo"));
        QVERIFY(VistoriaCampo::recebendo()); // ainda buscando: digitou no meio

        auto *linha = editor->findChild<QLabel *>(QStringLiteral("linhaResultado"));
        QTRY_VERIFY_WITH_TIMEOUT(linha->text().contains(QStringLiteral("Chegaram do celular")), 15000);
        // The reading is compared as text, so losing the leading zeros of "00451" would fail here.
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("agua"))->text(), QStringLiteral("00451"));
        QCOMPARE(editor->findChild<QPlainTextEdit *>(QStringLiteral("chaves"))->toPlainText(), QStringLiteral("2 chaves e 1 controle"));
        QCOMPARE(luz->text(), QStringLiteral("777"));
        QCOMPARE(observacoes->toPlainText(), QStringLiteral("Portão rangendo"));

        editor->reject();
        delete editor;
        // One string checks all four columns at once. In SQL, joining with a NULL gives NULL, so a
        // column left unset would also break the comparison.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT leitura_agua || '|' || leitura_luz || '|' || chaves || '|' || observacoes "
                                                  "FROM vistorias WHERE id = ?"),
                                   {m_idVistoria})
                     .toString(),
                 QStringLiteral("00451|777|2 chaves e 1 controle|Portão rangendo"));
    }

    // No session is created here, so the status label must be empty, while the phone button has to
    // stay enabled even without a link.
    void semLinkNaoMostraNada()
    {
        VistoriaDialog editor(nullptr, m_idVistoria);
        editor.show();
        auto *situacao = editor.findChild<QLabel *>(QStringLiteral("situacaoCelular"));
        QVERIFY(situacao);
        QVERIFY(situacao->text().isEmpty());
        QVERIFY(Interacao::botao(&editor, QStringLiteral("📱 Fazer pelo celular..."))->isEnabled());
        editor.reject();
    }
};

// Generates the main() that runs the private slots as tests. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstVistoriaDialogCelular)
#include "tst_vistoriadialogcelular.moc"

/*
 * Checks that a user's access level limits what can be done to people, first by calling the model
 * operations directly and then through the record form and the list. Each test signs in a
 * non-administrator with chosen levels on a new database holding one active and one inactive
 * person. Refusals are checked twice: by the exact sentence returned or shown, and by the database
 * staying as it was. Message boxes and modal dialogs need their answer registered before the
 * action that opens them.
 */
#include "comuns/FichaDialog.h"
#include "pessoas/Pessoas.h"
#include "pessoas/PessoasListaView.h"
#include "pessoas/PessoasView.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using Interacao::CaixaLida;

namespace {

// Never returns null: a missing button, or a match that isn't a QPushButton, aborts the run with
// its text instead of failing later on a null pointer.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

const QString naoAltera = QStringLiteral("O seu usuário não pode alterar em Pessoas. Fale com o administrador do tarvelo.");
const QString naoExclui = QStringLiteral("O seu usuário não pode excluir em Pessoas. Fale com o administrador do tarvelo.");

} // namespace

// O nível do usuário em "pessoas" vale na própria operação, não só nos botões escondidos.
class TstNiveis : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> banco;

    // Goes through the real sign-in, so the levels take the same path as in use: stored as JSON,
    // then read back by Usuarios. The user isn't an administrator, so the result depends on the
    // given permissions. The last check confirms that the level in force is the one requested.
    static void entrarCom(int pessoas, int credito = 3)
    {
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        QVERIFY(!hash.isEmpty());
        const QMap<QString, int> permissoes{{QStringLiteral("pessoas"), pessoas}, {QStringLiteral("credito"), credito}};
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes(permissoes)});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
        QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), pessoas);
    }
    static Pessoas::Ficha fichaMinima()
    {
        Pessoas::Ficha f;
        f.dados.nome = "Nova";
        return f;
    }

private Q_SLOTS:
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana'), (2, 'Bia')");
        // Person 2 starts inactive so that reactivation has someone to act on.
        BancoTeste::exec("UPDATE pessoas SET ativo = 0 WHERE id = 2");
    }
    void cleanup()
    {
        // Signs out while the database still exists, and keeps one test's user from staying signed
        // in for the next.
        Usuarios::sair();
        banco.reset();
    }

    void operacoes_data()
    {
        QTest::addColumn<int>("nivel");
        // Saving and reactivating need level 2; inactivating and deleting need level 3. Level 2 is
        // therefore the row where the answers differ within one run.
        QTest::newRow("só ver") << 1;
        QTest::newRow("alterar") << 2;
        QTest::newRow("alterar e excluir") << 3;
    }
    void operacoes()
    {
        QFETCH(int, nivel);
        entrarCom(nivel);
        QString erro;
        Pessoas::Gravacao g;
        // Id 0 creates a person, so the count goes from 2 to 3 when the level allows it.
        QCOMPARE(Pessoas::gravar(0, fichaMinima(), &g, &erro), nivel >= 2);
        QCOMPARE(erro, nivel >= 2 ? QString() : naoAltera);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), nivel >= 2 ? 3 : 2);

        // Cleared before each operation so a sentence left by the previous one can't satisfy the
        // next check.
        erro.clear();
        QCOMPARE(Pessoas::definirAtiva(2, true, &erro), nivel >= 2);
        QCOMPARE(erro, nivel >= 2 ? QString() : naoAltera);

        erro.clear();
        // The same function asks for a different level depending on direction: turning a person
        // off counts as deleting and is refused with that sentence.
        QCOMPARE(Pessoas::definirAtiva(1, false, &erro), nivel >= 3);
        QCOMPARE(erro, nivel >= 3 ? QString() : naoExclui);
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), nivel >= 3 ? 0 : 1);

        erro.clear();
        QCOMPARE(Pessoas::excluir(1, &erro), nivel >= 3);
        QCOMPARE(erro, nivel >= 3 ? QString() : naoExclui);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas WHERE id = 1"), nivel >= 3 ? 0 : 1);
    }

    // Cada operação do modelo que grava confere o nível ela mesma: sem acesso e "Só ver" são recusados
    // com a frase pronta e nada muda; quem tem tudo grava
    void cadaEscritaConfereONivel_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QString>("recusa"); // vazio = grava
        const QString semAcessoAltera = naoAltera;
        for (const char *op : {"gravar nova", "gravar existente", "inativar", "reativar", "excluir"}) {
            const QString o = QString::fromLatin1(op);
            // Decides which sentence is expected, as inactivating is refused in the same words as
            // deleting.
            const bool apaga = o == "inativar" || o == "excluir";
            const QString recusa = apaga ? naoExclui : semAcessoAltera;
            QTest::newRow(qPrintable(o + " — sem acesso")) << o << 0 << recusa;
            QTest::newRow(qPrintable(o + " — só ver")) << o << 1 << recusa;
            QTest::newRow(qPrintable(o + " — tudo")) << o << 3 << QString();
        }
    }
    void cadaEscritaConfereONivel()
    {
        QFETCH(QString, operacao);
        QFETCH(int, nivel);
        QFETCH(QString, recusa);
        entrarCom(nivel);
        // Packs four counts into one number so a single comparison detects a change in any of
        // them. With no payment rows the start is 2100: two people, one active. Renaming gives
        // 2110, inactivating 2000, reactivating 2200 and deleting person 1 gives 1000. The digits
        // stay separate while each of the last three counts is below 10.
        const auto foto = [] {
            return BancoTeste::contar("SELECT COUNT(*) FROM pessoas") * 1000
                   + BancoTeste::contar("SELECT COUNT(*) FROM pessoas WHERE ativo = 1") * 100
                   + BancoTeste::contar("SELECT COUNT(*) FROM pessoas WHERE nome = 'Ana Maria'") * 10
                   + BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento");
        };
        const int antes = foto();
        QString erro;
        bool ok = false;
        Pessoas::Gravacao g;
        if (operacao == "gravar nova") {
            ok = Pessoas::gravar(0, fichaMinima(), &g, &erro);
        } else if (operacao == "gravar existente") {
            Pessoas::Ficha f = fichaMinima();
            // Saving over an existing person leaves the row count alone, so the new name is what
            // makes the change visible to foto.
            f.dados.nome = "Ana Maria";
            ok = Pessoas::gravar(1, f, &g, &erro);
        } else if (operacao == "inativar") {
            ok = Pessoas::definirAtiva(1, false, &erro);
        } else if (operacao == "reativar") {
            ok = Pessoas::definirAtiva(2, true, &erro);
        } else {
            ok = Pessoas::excluir(1, &erro);
        }
        QCOMPARE(ok, recusa.isEmpty());
        QCOMPARE(erro, recusa);
        if (recusa.isEmpty())
            QVERIFY(foto() != antes);
        else
            QCOMPARE(foto(), antes);
    }

    // Na ficha: quem só vê não grava, mesmo chamando Salvar; a recusa aparece e nada é gravado
    void fichaRecusaQuemSoVe()
    {
        entrarCom(1);
        PessoasView v;
        v.show();
        v.abrirPessoa(1, true);
        v.findChild<QLineEdit *>(QStringLiteral("bairro"))->setText(QStringLiteral("Centro"));
        CaixaLida lida;
        // Registered before salvar because the box opens inside that call and would wait for an
        // answer.
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!v.salvar());
        QCOMPARE(lida.titulo, QStringLiteral("Pessoas"));
        QCOMPARE(lida.texto, naoAltera);
        QCOMPARE(BancoTeste::valor("SELECT bairro FROM pessoas WHERE id = 1").toString(), QString(""));
    }

    void fichaRecusaExcluirEInativarAbaixoDe3()
    {
        entrarCom(2);
        PessoasView v;
        v.show();
        v.abrirPessoa(1, false);
        CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        v.excluir();
        QCOMPARE(lida.texto, naoExclui);
        // A second reading is used so that the text of the first box can't pass for the second.
        CaixaLida inativar;
        Interacao::responderCaixa(QStringLiteral("OK"), &inativar);
        v.inativarOuReativar();
        QCOMPARE(inativar.texto, naoExclui);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas WHERE id = 1 AND ativo = 1"), 1);
    }

    void abaCreditoSoComAcesso()
    {
        // Full access to people with none to credit, so the hidden tab can only come from the
        // credit level.
        entrarCom(3, 0);
        PessoasView v;
        v.abrirPessoa(1, false);
        // isTabVisible reports the tab's own setting, so the view doesn't have to be shown. Index
        // 5 is the sixth tab.
        QVERIFY(!v.findChild<QTabWidget *>()->isTabVisible(5));
    }

    // A ficha aberta pela lista esconde os botões que o nível não permite
    void fichaDaListaEscondeBotoes()
    {
        entrarCom(1);
        PessoasListaView lista;
        lista.show();
        auto *t = lista.findChild<QTableView *>();
        t->setCurrentIndex(t->model()->index(0, 0));
        t->selectRow(0);
        QStringList visiveis;
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            // Visibility is asked relative to the dialog, so buttons inside a hidden container are
            // left out too.
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->isVisibleTo(w))
                    visiveis << b->text();
            Interacao::clicar(bt(w, "Fechar"));
        });
        Interacao::clicar(bt(&lista, "Exibir"));
        // Without this, an empty list would satisfy the two negative checks below.
        QVERIFY(!visiveis.isEmpty());
        QVERIFY(!visiveis.contains("Alterar"));
        QVERIFY(!visiveis.contains("Salvar"));
        QVERIFY(visiveis.contains("Fechar"));
    }
};

QTEST_MAIN(TstNiveis)
#include "tst_niveis.moc"

/*
 * Checks which buttons of a screen stay visible for a user's permission level, judged by their
 * captions. entrarCom logs a user in, Tela builds a small window from a list of captions,
 * PermissoesTela::aplicar runs on its root, and the captions still visible are compared with the
 * expected ones. The login must come before aplicar, because with nobody logged in the tests
 * expect nothing to be hidden. The logged-in user is shared state outside the test class, so init
 * and cleanup both log out.
 */
#include "BancoTeste.h"

#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Entra como um usuário comum com o nível dado em "pessoas" (e, se pedir, o de publicar)
void entrarCom(int nivel, bool publica = false)
{
    Usuarios::Usuario u;
    // The login encodes both arguments, so different combinations get different names: level 3
    // without publishing gives "u30", level 2 with publishing gives "u21".
    u.login = QStringLiteral("u%1%2").arg(nivel).arg(publica);
    u.permissoes.insert(QStringLiteral("pessoas"), nivel);
    u.permissoes.insert(QStringLiteral("anuncios"), publica ? 2 : 0);
    u.publicarAnuncios = publica;
    QVERIFY(Usuarios::salvar(u, QStringLiteral("s")));
    QVERIFY(Usuarios::entrar(u.login, QStringLiteral("s")));
}

// A window with buttons at two depths, so that hiding has to reach nested widgets too. The widgets
// belong to raiz through their layouts and are deleted with it; botoes just points at them.
struct Tela
{
    QWidget raiz;
    QHash<QString, QPushButton *> botoes;
    Tela(const QStringList &legendas)
    {
        auto *layout = new QVBoxLayout(&raiz);
        auto *abas = new QTabWidget(&raiz);
        layout->addWidget(abas);
        auto *grupo = new QGroupBox(QStringLiteral("g"));
        auto *lg = new QVBoxLayout(grupo);
        abas->addTab(grupo, QStringLiteral("aba"));
        // The parity of i picks the place: even positions go straight into the window, odd ones
        // into the group box inside the tab. "Alterar..." (0) is therefore at the top and
        // "Excluir" (1) is nested.
        int i = 0;
        for (const QString &l : legendas) {
            auto *b = new QPushButton(l);
            (i++ % 2 ? lg : layout)->addWidget(b);
            botoes.insert(l, b);
        }
        raiz.show();
    }
    // isVisibleTo() asks whether a button would show if raiz were shown, so a hidden ancestor
    // counts as well. QHash has no fixed order, hence the sort; expected lists must be written in
    // sorted order to match.
    QStringList visiveis() const
    {
        QStringList v;
        for (auto it = botoes.begin(); it != botoes.end(); ++it)
            if (it.value()->isVisibleTo(&raiz))
                v << it.key();
        v.sort();
        return v;
    }
};

// Captions must be unique, because Tela uses them as hash keys and a repeated one would replace
// the earlier button.
const QStringList kLegendas = {QStringLiteral("Alterar..."), QStringLiteral("Excluir"), QStringLiteral("Publicar"),
                               QStringLiteral("Fechar"), QStringLiteral("Nova pessoa"), QStringLiteral("Inativar"),
                               QStringLiteral("Dar acesso ao portal..."), QStringLiteral("Editar a lista...")};

} // namespace

class TstPermissoesTela : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
    }
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void tipoDoBotao_data();
    void tipoDoBotao();
    void porNivel_data();
    void porNivel();
    void tudoLiberadoNaoCriaTrava();
    void continuaEscondido();
    void mudancasDepoisNaoEscondem();
    void telaNula();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

// The expected number is the kind of action a caption stands for, with 0 for captions that are not
// restricted. The rows fix the matching rules: outer spaces and one final "..." are ignored, while
// case, "&" and extra words count. "Alterar......" loses one "..." and is still "Alterar...",
// which gives 0.
void TstPermissoesTela::tipoDoBotao_data()
{
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<int>("tipo");
    QTest::newRow("Alterar") << QStringLiteral("Alterar") << 1;
    QTest::newRow("Alterar...") << QStringLiteral("Alterar...") << 1;
    QTest::newRow("espacos") << QStringLiteral("  Alterar ... ") << 1;
    QTest::newRow("Nova conta...") << QStringLiteral("Nova conta...") << 1;
    QTest::newRow("Vitrine...") << QStringLiteral("Vitrine...") << 3;
    QTest::newRow("so um sufixo") << QStringLiteral("Alterar......") << 0;
    QTest::newRow("Excluir documento") << QStringLiteral("Excluir documento") << 0;
    QTest::newRow("caixa") << QStringLiteral("excluir") << 0;
    QTest::newRow("mnemonico") << QStringLiteral("&Excluir") << 0;
    QTest::newRow("Desativar") << QStringLiteral("Desativar") << 2;
    QTest::newRow("Cancelar a nota") << QStringLiteral("Cancelar a nota") << 2;
    QTest::newRow("Tirar do ar") << QStringLiteral("Tirar do ar") << 3;
    QTest::newRow("seta") << QStringLiteral("\u25B2") << 1;
    QTest::newRow("Buscar endereço") << QStringLiteral("Buscar endereço") << 1;
    QTest::newRow("Editar a lista...") << QStringLiteral("Editar a lista...") << 1;
    QTest::newRow("Dar acesso ao portal...") << QStringLiteral("Dar acesso ao portal...") << 1;
    QTest::newRow("Fechar") << QStringLiteral("Fechar") << 0;
}

void TstPermissoesTela::tipoDoBotao()
{
    QFETCH(QString, legenda);
    QFETCH(int, tipo);
    QCOMPARE(PermissoesTela::tipoDoBotao(legenda), tipo);
}

// Level 3 keeps "Excluir" and "Inativar", level 2 loses them but keeps the editing buttons, and
// level 1 loses those too. "Publicar" follows the publishing flag instead: it is gone at level 3
// without the flag and present at level 1 with it.
void TstPermissoesTela::porNivel_data()
{
    QTest::addColumn<int>("nivel");
    QTest::addColumn<bool>("publica");
    QTest::addColumn<QStringList>("ficam");
    QTest::newRow("3 sem publicar") << 3 << false
                                    << QStringList{"Alterar...", "Dar acesso ao portal...", "Editar a lista...", "Excluir",
                                                   "Fechar", "Inativar", "Nova pessoa"};
    QTest::newRow("2") << 2 << true
                       << QStringList{"Alterar...", "Dar acesso ao portal...", "Editar a lista...", "Fechar", "Nova pessoa",
                                      "Publicar"};
    QTest::newRow("1") << 1 << true << QStringList{"Fechar", "Publicar"};
    QTest::newRow("0") << 0 << false << QStringList{"Fechar"};
}

void TstPermissoesTela::porNivel()
{
    QFETCH(int, nivel);
    QFETCH(bool, publica);
    QFETCH(QStringList, ficam);
    // Quem publica precisa de "anuncios" 2: o usuário de teste tem esse nível quando publica
    entrarCom(nivel, publica);
    Tela t(kLegendas);
    PermissoesTela::aplicar(&t.raiz, QStringLiteral("pessoas"));
    QCOMPARE(t.visiveis(), ficam);
    for (QPushButton *b : std::as_const(t.botoes))
        QVERIFY(b->isEnabled()); // esconde, nunca desabilita
}

void TstPermissoesTela::tudoLiberadoNaoCriaTrava()
{
    Tela t(kLegendas);
    // Counted before aplicar, so a helper object added to the root would change the number.
    const int filhos = t.raiz.children().size();
    PermissoesTela::aplicar(&t.raiz, QStringLiteral("pessoas"));
    QCOMPARE(t.visiveis().size(), kLegendas.size());
    QCOMPARE(t.raiz.children().size(), filhos);
}

// A hidden button must stay hidden even when the screen's own code shows it again or changes its
// caption. "Alterar..." becomes "Ver" here and is still held back, so the decision made by aplicar
// sticks to the button, not to its later text.
void TstPermissoesTela::continuaEscondido()
{
    entrarCom(1);
    Tela t(kLegendas);
    PermissoesTela::aplicar(&t.raiz, QStringLiteral("pessoas"));
    QPushButton *excluir = t.botoes.value(QStringLiteral("Excluir"));
    QPushButton *alterar = t.botoes.value(QStringLiteral("Alterar..."));
    QVERIFY(!excluir->isVisibleTo(&t.raiz));
    excluir->show();
    alterar->setText(QStringLiteral("Ver"));
    alterar->setVisible(true);
    // QTRY_VERIFY keeps the event loop running while it waits, so the button may be hidden again
    // some time after show() has returned.
    QTRY_VERIFY(!excluir->isVisibleTo(&t.raiz));
    QTRY_VERIFY(!alterar->isVisibleTo(&t.raiz));
}

// The reverse of continuaEscondido: a button left visible by aplicar stays so after taking a
// restricted caption, and buttons created afterwards are not touched.
void TstPermissoesTela::mudancasDepoisNaoEscondem()
{
    entrarCom(1);
    Tela t(kLegendas);
    PermissoesTela::aplicar(&t.raiz, QStringLiteral("pessoas"));
    QPushButton *fechar = t.botoes.value(QStringLiteral("Fechar"));
    fechar->setText(QStringLiteral("Excluir"));
    auto *novo = new QPushButton(QStringLiteral("Salvar"), &t.raiz);
    novo->show();
    // Gives delayed hiding a chance to run; checking at once could pass too early.
    QTest::qWait(20);
    QVERIFY(fechar->isVisibleTo(&t.raiz));
    QVERIFY(novo->isVisibleTo(&t.raiz));
}

void TstPermissoesTela::telaNula()
{
    entrarCom(0);
    PermissoesTela::aplicar(nullptr, QStringLiteral("pessoas"));
    OndrelUsuarios::esconderBotoes(nullptr, [](QPushButton *) { return true; });
    QWidget w;
    auto *b = new QPushButton(QStringLiteral("Excluir"), &w);
    // An empty filter function has to be accepted and must hide nothing.
    OndrelUsuarios::esconderBotoes(&w, {});
    // w is not shown, so isVisible() would be false in either case; isHidden() tells whether the
    // button itself was hidden.
    QVERIFY(!b->isHidden());
}

QTEST_MAIN(TstPermissoesTela)
#include "tst_permissoestela.moc"

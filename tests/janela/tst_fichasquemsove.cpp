/*
 * Signs in as a user who can only view one module, opens that module's records and checks that
 * nothing can be typed and that closing raises no question. A table of cases pairs a module with a
 * function that builds the record and puts it in the wanted state, and one test runs through all
 * of them. A second test takes the user's path, from the main window to a new record. The user
 * must be signed in before a record is built, because the permissions are applied during the
 * building. The session lives outside the test class, so it is ended both before and after each
 * run.
 */
#include "BancoTeste.h"
#include "Interacao.h"
#include "NiveisDeTeste.h"
#include "janela/TelaOffscreen.h"

#include "anuncios/AnuncioFicha.h"
#include "chamados/ChamadoFicha.h"
#include "comuns/FichaDialog.h"
#include "contratos/ContratosView.h"
#include "crm/CrmFicha.h"
#include "crm/VendaFicha.h"
#include "imoveis/ImoveisView.h"
#include "janela/MainWindow.h"
#include "pessoas/PessoasView.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

// Quem só vê um módulo recebe as fichas dele travadas, também a nova: nada a digitar e, ao fechar,
// nenhuma pergunta de salvar (que ele não poderia salvar).
namespace {

using NiveisDeTeste::Perfil;

// The cases open these records by their fixed ids: 1 for the person, the contract and the
// interested party, 11 for the house. Changing an id here means changing it there too.
void preencher()
{
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, celular, ativo) VALUES (1, 'Ana Souza', "
                                            "'(11) 99999-0000', 1)")));
    QVERIFY(BancoTeste::exec(
        QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, ativo) VALUES (11, 0, 'casa', 'Casa 1', 1)")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, "
                                            "forma_aluguel, situacao) VALUES (1, 11, 1500, 10, '2025-01-01', 'vencido', "
                                            "'ativo')")));
    QVERIFY(BancoTeste::exec(
        QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 1, 'locatario')")));
    // The one row of this table. The last test counts on it to show that nothing was added.
    QVERIFY(BancoTeste::exec(
        QStringLiteral("INSERT INTO crm_interessados (id, nome, celular, etapa) VALUES (1, 'Bruno Lima', '11999990001', 'novo')")));
}

// Os campos de digitar que a ficha deixa mudar (à vista, habilitados e sem a trava de só leitura)
QStringList camposLivres(QWidget *ficha)
{
    QStringList livres;
    // Looks at fields that take typing, at any depth in the record. Check boxes and plain buttons
    // are not considered.
    for (QWidget *w : ficha->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        bool livre = false;
        // A spin box has a line edit inside it. That inner field is skipped here because the spin
        // box is judged on its own in the last branch, and would otherwise be listed twice.
        if (auto *l = qobject_cast<QLineEdit *>(w))
            livre = !l->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(l->parentWidget());
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            livre = !p->isReadOnly();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            livre = !t->isReadOnly();
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            livre = !s->isReadOnly();
        // The class and object name end up in the failure message, to help find the field.
        if (livre)
            livres << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    }
    return livres;
}

struct Caso
{
    // The module in which the test grants the view-only level before calling abrir.
    QString modulo;
    // Monta a ficha como a lista a monta e a põe no estado pedido (nova, ou liberada para mudar)
    std::function<TelaBase *()> abrir;
};

const QHash<QString, Caso> &casos()
{
    // Built once, on first use. It stores functions and not finished records, so nothing is
    // constructed until the test has signed in. The keys are also the names of the data rows,
    // which makes a new entry here a new test.
    static const QHash<QString, Caso> lista = {
        {QStringLiteral("interessado novo"), {QStringLiteral("crm"), []() -> TelaBase * {
             auto *f = new CrmFicha;
             // In all the cases the permissions are applied before the record is started or
             // opened, so the lock is already known when the fields are put in their state.
             PermissoesTela::aplicar(f, QStringLiteral("crm"));
             f->comecarNovo();
             return f;
         }}},
        {QStringLiteral("interessado para alterar"), {QStringLiteral("crm"), []() -> TelaBase * {
             auto *f = new CrmFicha;
             PermissoesTela::aplicar(f, QStringLiteral("crm"));
             // The id comes from preencher, and the record is opened for changing, the state in
             // which an unlocked form would accept typing.
             f->abrir(1, true);
             return f;
         }}},
        {QStringLiteral("pessoa nova"), {QStringLiteral("pessoas"), []() -> TelaBase * {
             auto *f = new PessoasView;
             // The views that also serve as full screens are switched to record mode first, before
             // permissions and content.
             f->usarComoFicha();
             PermissoesTela::aplicar(f, QStringLiteral("pessoas"));
             f->comecarNova();
             return f;
         }}},
        {QStringLiteral("pessoa para alterar"), {QStringLiteral("pessoas"), []() -> TelaBase * {
             auto *f = new PessoasView;
             f->usarComoFicha();
             PermissoesTela::aplicar(f, QStringLiteral("pessoas"));
             f->abrirPessoa(1, true);
             return f;
         }}},
        {QStringLiteral("imóvel novo"), {QStringLiteral("imoveis"), []() -> TelaBase * {
             auto *f = new ImoveisView;
             f->usarComoFicha();
             PermissoesTela::aplicar(f, QStringLiteral("imoveis"));
             f->comecarNovoImovel(0);
             return f;
         }}},
        {QStringLiteral("prédio novo"), {QStringLiteral("imoveis"), []() -> TelaBase * {
             auto *f = new ImoveisView;
             f->usarComoFicha();
             PermissoesTela::aplicar(f, QStringLiteral("imoveis"));
             f->comecarNovoGrupo();
             return f;
         }}},
        {QStringLiteral("imóvel para alterar"), {QStringLiteral("imoveis"), []() -> TelaBase * {
             auto *f = new ImoveisView;
             f->usarComoFicha();
             PermissoesTela::aplicar(f, QStringLiteral("imoveis"));
             f->abrirImovel(11, true);
             return f;
         }}},
        {QStringLiteral("contrato novo"), {QStringLiteral("contratos"), []() -> TelaBase * {
             auto *f = new ContratosView;
             f->usarComoFicha();
             PermissoesTela::aplicar(f, QStringLiteral("contratos"));
             f->comecarNovo();
             return f;
         }}},
        {QStringLiteral("contrato para alterar"), {QStringLiteral("contratos"), []() -> TelaBase * {
             auto *f = new ContratosView;
             f->usarComoFicha();
             PermissoesTela::aplicar(f, QStringLiteral("contratos"));
             f->abrirContrato(1, true);
             return f;
         }}},
        {QStringLiteral("chamado novo"), {QStringLiteral("chamados"), []() -> TelaBase * {
             auto *f = new ChamadoFicha;
             PermissoesTela::aplicar(f, QStringLiteral("chamados"));
             f->abrir(0);
             return f;
         }}},
        {QStringLiteral("venda nova"), {QStringLiteral("vendas"), []() -> TelaBase * {
             auto *f = new VendaFicha;
             PermissoesTela::aplicar(f, QStringLiteral("vendas"));
             f->abrir(0);
             return f;
         }}},
        {QStringLiteral("venda de um lote"), {QStringLiteral("vendas"), []() -> TelaBase * {
             auto *f = new VendaFicha;
             PermissoesTela::aplicar(f, QStringLiteral("vendas"));
             f->abrirNova(11, 90000);
             return f;
         }}},
        {QStringLiteral("anúncio para alterar"), {QStringLiteral("anuncios"), []() -> TelaBase * {
             auto *f = new AnuncioFicha(nullptr);
             PermissoesTela::aplicar(f, QStringLiteral("anuncios"));
             // The 11 is the id of the house inserted by preencher.
             f->abrir(11, true);
             return f;
         }}},
    };
    return lista;
}

// Fecha o diálogo como o usuário (Esc) e diz que pergunta apareceu, respondendo "Descartar"
QString perguntaAoFechar(QDialog *dialogo)
{
    // The answer is registered before the key is pressed, because a question box would open while
    // Esc is being handled and wait there.
    Interacao::CaixaLida lida;
    Interacao::responderCaixaSeAparecer(QStringLiteral("Descartar"), &lida, 1000);
    QTest::keyClick(dialogo, Qt::Key_Escape);
    Interacao::assentarTelas();
    if (lida.apareceu)
        return lida.texto;
    // A pergunta padrão de Salvar, Descartar e Cancelar não tem "Descartar" com esse texto em toda ficha
    if (QWidget *m = QApplication::activeModalWidget(); m && m != dialogo)
        return QStringLiteral("(caixa aberta: %1)").arg(m->windowTitle());
    // An empty text means that no question was seen, which is the result the tests expect.
    return QString();
}

} // namespace

class TstFichasQuemSoVe : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A user left signed in by earlier code would change the permissions of this run.
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        preencher();
    }
    void cleanup()
    {
        Usuarios::sair();
        // Pending events of the closed screens run while the database still exists; it is released
        // only afterwards.
        Interacao::assentarTelas();
        m_banco.reset();
    }

    void fichaTravadaSemPergunta_data();
    void fichaTravadaSemPergunta();
    void novoInteressadoPelaLista();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstFichasQuemSoVe::fichaTravadaSemPergunta_data()
{
    QTest::addColumn<QString>("caso");
    QStringList nomes = casos().keys();
    // A QHash has no fixed order, so sorting keeps the rows in the same sequence from run to run.
    nomes.sort();
    for (const QString &n : std::as_const(nomes))
        QTest::newRow(qPrintable(n)) << n;
}

void TstFichasQuemSoVe::fichaTravadaSemPergunta()
{
    QFETCH(QString, caso);
    // The name comes from the same table, so the entry is found and abrir holds a function.
    const Caso c = casos().value(caso);
    QVERIFY(NiveisDeTeste::entrarComo(Perfil::SoVer, c.modulo));
    // Confirms that the sign-in took effect. Without the view-only level, the checks below would
    // be testing another situation.
    QCOMPARE(Usuarios::nivel(c.modulo), 1);
    // Must come after the sign-in, since the case applies the permissions of the current user.
    TelaBase *ficha = c.abrir();
    FichaDialog dialogo(nullptr, ficha, QSize(860, 760));
    // Shown without a modal loop, so the test can go on line by line and needs no callback.
    dialogo.show();
    Interacao::assentarTelas();
    QVERIFY(dialogo.isVisible());
    // Measured with the dialog on screen, because camposLivres skips invisible fields and would
    // find nothing free in a hidden record.
    const QStringList livres = camposLivres(ficha);
    QVERIFY2(livres.isEmpty(), qPrintable(QStringLiteral("campos abertos: ") + livres.join(QStringLiteral(", "))));
    // Asks the record itself whether it may be left, before the closing is tried through the
    // dialog.
    QVERIFY(ficha->podeSair());
    const QString pergunta = perguntaAoFechar(&dialogo);
    QVERIFY2(pergunta.isEmpty(), qPrintable(QStringLiteral("perguntou ao fechar: ") + pergunta));
    // An empty question does not prove that Esc worked, so the closing is checked separately.
    QVERIFY(!dialogo.isVisible());
}

// Pela tela Interessados, como o usuário: "Novo interessado" fica, a ficha vem travada, o que se digita
// não entra, e fechar não pergunta nada
void TstFichasQuemSoVe::novoInteressadoPelaLista()
{
    QVERIFY(NiveisDeTeste::entrarComo(Perfil::SoVer, QStringLiteral("crm")));
    MainWindow janela;
    janela.showMaximized();
    Interacao::assentarTelas();
    janela.abrirTela(QStringLiteral("Interessados"));
    Interacao::assentarTelas();
    QAbstractButton *novo = Interacao::botao(janela.telaAtual(), QStringLiteral("Novo interessado"), true);
    QVERIFY(novo);
    // With view-only access the list must not offer "Alterar", although "Novo interessado" stays.
    QVERIFY(!Interacao::botao(janela.telaAtual(), QStringLiteral("Alterar"), true));

    QStringList livres;
    // The starting values are ones that fail the assertions below, so a callback that never ran
    // cannot pass for a good result.
    QString digitado = QStringLiteral("(não leu)");
    QString pergunta = QStringLiteral("(não fechou)");
    bool fechou = false;
    Interacao::quandoModal(QStringLiteral("Novo interessado"), [&](QWidget *d) {
        auto *ficha = d->findChild<CrmFicha *>();
        livres = camposLivres(ficha);
        // Takes the first visible line edit as the target for the typing.
        QLineEdit *nome = nullptr;
        for (QLineEdit *l : ficha->findChildren<QLineEdit *>())
            if (l->isVisible() && !nome)
                nome = l;
        Interacao::digitar(nome, QStringLiteral("Carla"));
        // Read back from the field itself: in a new record it starts empty, and it must still be
        // empty after the attempt to type.
        digitado = nome->text();
        QVERIFY(!Interacao::botao(ficha, QStringLiteral("Salvar"), true));
        pergunta = perguntaAoFechar(static_cast<QDialog *>(d));
        fechou = !d->isVisible();
        // If the dialog refused to close, it is ended here so that the click returns and the
        // failure is reported instead of the test hanging.
        if (!fechou)
            static_cast<QDialog *>(d)->done(QDialog::Rejected);
    });
    Interacao::clicar(novo);
    Interacao::assentarTelas();
    QVERIFY2(livres.isEmpty(), qPrintable(QStringLiteral("campos abertos: ") + livres.join(QStringLiteral(", "))));
    QCOMPARE(digitado, QString());
    QVERIFY2(pergunta.isEmpty(), qPrintable(QStringLiteral("perguntou ao fechar: ") + pergunta));
    QVERIFY(fechou);
    // The count is still the one row from preencher, so neither opening nor closing the record
    // stored anything.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 1);
}

int main(int argc, char *argv[]) { return rodarNaTela<TstFichasQuemSoVe>(argc, argv, 1366, 768); }

#include "tst_fichasquemsove.moc"

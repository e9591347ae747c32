/*
 * Drives the PessoasView screen the way a user does, by clicking, typing and choosing in combos,
 * then checks the labels, the message boxes and the rows left in a test database. Tests insert
 * their rows first and open the screen afterwards, so its first load already sees them. A modal
 * box holds up the click or call that opens it, so its answer has to be registered beforehand.
 * Widgets are found by object name or by button text, which makes those strings part of what the
 * tests fix.
 */
#include "pessoas/PessoasView.h"
#include "suporte/BancoTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Interacao::CaixaLida;

namespace {

// Looks up by type and object name together, so a renamed field or one that changed class ends the
// whole program through qFatal. QVERIFY can't be used here: it does a bare return, which a
// function returning a pointer doesn't allow.
template <typename T>
T *achar(QWidget *raiz, const QString &nome)
{
    T *w = raiz->findChild<T *>(nome);
    if (!w)
        qFatal("sem o campo %s", qPrintable(nome));
    return w;
}

QLineEdit *linha(QWidget *raiz, const QString &nome) { return achar<QLineEdit>(raiz, nome); }

// Finds the button by the text it shows at that moment. Some buttons change text with the state
// ("Inativar" and "Reativar", "Buscar endereço" and "Buscando..."), so a successful lookup already
// proves which state the screen is in.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

// Responde as caixas que forem aparecendo, uma a uma, com os botões dados
void responderEmSequencia(QStringList botoes, QList<CaixaLida> *lidas)
{
    // End of the recursion: with no answers left, nothing more is registered.
    if (botoes.isEmpty())
        return;
    // The list came in by value, so taking the first answer leaves the caller's copy whole. The
    // shortened list travels inside the lambda to the next round. lidas is a bare pointer and has
    // to outlive the last box expected.
    const QString agora = botoes.takeFirst();
    Interacao::quandoModal<QMessageBox>([agora, botoes, lidas](QMessageBox *caixa) {
        // Title and text are copied before the click, while the box is certainly still there.
        lidas->append({caixa->windowTitle(), caixa->text(), true});
        // The next answer is registered before this one is clicked, because the click may open the
        // second box before it returns. With {"Yes", "OK"}, the click on "Yes" starts a deletion
        // whose error box already needs the "OK" waiting.
        responderEmSequencia(botoes, lidas);
        // Button texts may carry the shortcut mark, so "&Yes" is compared as "Yes".
        for (QAbstractButton *b : caixa->buttons())
            if (b->text().remove(QLatin1Char('&')) == agora) {
                b->click();
                return;
            }
        // When no button has the expected text the box is rejected, so that its event loop ends
        // and the test fails on its comparisons instead of hanging.
        caixa->reject();
    });
}

// Escolhe no combo o item de dado (ou texto) igual ao valor
void escolherNoCombo(QComboBox *c, const QString &valor)
{
    // The item data goes first because that is what the tests mostly pass: "aleatoria" is the data
    // of the item shown as "Chave aleatória". The visible text is the second try.
    int i = c->findData(valor);
    if (i < 0)
        i = c->findText(valor);
    // A failure here returns from this helper and not from the test. The case is already marked as
    // failed, but the caller goes on with the combo unchanged.
    QVERIFY2(i >= 0, qPrintable(valor));
    c->setCurrentIndex(i);
}

// For 1200 × 800 each band is (1200 - 800) / 2 = 200 px wide, which leaves a green square of 800 ×
// 800 in the middle. A crop of the centre is therefore pure green, and a trace of red or blue
// shows that the cut was wrong.
QImage imagemDeTeste(int w, int h)
{
    // Faixas de 200 px à esquerda e à direita, vermelha e azul; o meio verde
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage of a given size starts with undefined pixels, so the fill has to come before
    // the bands.
    img.fill(Qt::green);
    QPainter p(&img);
    // Square and upright images get no bands, which makes them green all over.
    if (w > h) {
        p.fillRect(0, 0, (w - h) / 2, h, Qt::red);
        p.fillRect(w - (w - h) / 2, 0, (w - h) / 2, h, Qt::blue);
    }
    return img;
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot ending in _data
// supplies the rows for the test of the same name, and init and cleanup run around each test and
// around each of its rows.
class TstPessoasView : public QObject
{
    Q_OBJECT

private:
    // Declared before the screen, so that plain member destruction, which goes in reverse order,
    // would also drop the screen first.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<PessoasView> tela;

    // The pointer returned belongs to tela and is good until cleanup, a reset or another call to
    // this method. Showing the window and running the pending events comes first because the tests
    // ask about focus and visibility.
    PessoasView *abrir()
    {
        tela = std::make_unique<PessoasView>();
        tela->resize(1200, 800);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    // The id is chosen by the test so that other inserts can point at it. extra is pasted into the
    // UPDATE as SQL text and brings its own quotes, as in "ativo = 0, observacoes = 'nota'";
    // columns not mentioned keep what the table gives them.
    static void pessoa(int id, const QString &nome, const QString &extra = QString())
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {id, nome});
        if (!extra.isEmpty())
            BancoTeste::exec(QStringLiteral("UPDATE pessoas SET %1 WHERE id = ?").arg(extra), {id});
    }
    static QString cabecalho(QWidget *v) { return achar<QLabel>(v, "cabecalho")->text(); }
    static QString subtitulo(QWidget *v) { return achar<QLabel>(v, "subtitulo")->text(); }
    // Reads column 0 of the model attached to the table, in its current order. Searching or hiding
    // inactive people changes the result, and the comparisons depend on the order as well as on
    // the names.
    static QStringList nomesDaLista(QWidget *v)
    {
        auto *t = v->findChild<QTableView *>();
        QStringList n;
        for (int r = 0; r < t->model()->rowCount(); ++r)
            n << t->model()->index(r, 0).data().toString();
        return n;
    }
    // Edit mode is recognised by "Cancelar" being shown. isVisibleTo(v) asks whether the button
    // would appear if v were shown, so the answer doesn't depend on the window being on screen.
    static bool editando(QWidget *v) { return bt(v, "Cancelar")->isVisibleTo(v); }

private Q_SLOTS:
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        // When this check fails, Qt Test skips the test function that was about to run, so no test
        // works on a database that didn't open.
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup()
    {
        // The screen goes first, so that nothing in its destruction runs after the database has
        // gone. Qt Test calls cleanup even when a test stopped early, and resetting an empty
        // pointer does nothing.
        tela.reset();
        banco.reset();
    }

    void telaVazia()
    {
        PessoasView *v = abrir();
        QCOMPARE(cabecalho(v), QStringLiteral("Escolha uma pessoa na lista, ou clique em \"Nova pessoa\"."));
        QVERIFY(bt(v, "Alterar")->isVisibleTo(v));
        QVERIFY(!bt(v, "Alterar")->isEnabled());
        QVERIFY(!bt(v, "Cancelar")->isVisibleTo(v));
        for (const char *b : {"Salvar", "Inativar", "Excluir", "Documento..."})
            QVERIFY2(!bt(v, b)->isEnabled(), b);
        QVERIFY(linha(v, "nome")->isReadOnly());
        QCOMPARE(linha(v, "nacionalidade")->text(), QStringLiteral("brasileira"));
        QVERIFY(achar<QCheckBox>(v, "avisar_whats")->isChecked());
        QVERIFY(achar<QCheckBox>(v, "avisar_email")->isChecked());
        // isHidden looks at the widget's own state and gives the same answer whichever tab is in
        // front. isVisibleTo would also be false for a field that merely sits in a tab at the
        // back.
        QVERIFY(linha(v, "creci")->isHidden());
        QVERIFY(linha(v, "oab")->isHidden());
        auto *abas = v->findChild<QTabWidget *>();
        QStringList nomesAbas;
        for (int i = 0; i < abas->count(); ++i)
            nomesAbas << abas->tabText(i);
        QCOMPARE(nomesAbas, QStringList({"Dados", "Papéis", "Dados para pagar", "Nota fiscal", "Portal", "Crédito"}));
        // Index 3 is "Nota fiscal" and 5 is "Crédito", counting from zero in the list above. A
        // hidden tab keeps its index and its place in count(), which is why all six names were
        // found.
        QVERIFY(!abas->isTabVisible(3));
        QVERIFY(abas->isTabVisible(5));
        QCOMPARE(achar<QLabel>(v, "textoPortal")->text(),
                 QStringLiteral("Salve a pessoa primeiro; depois, dê o acesso ao portal aqui."));
        QVERIFY(v->barraDeBotoes() == nullptr);
    }

    // O CPF que não confere mostra a mensagem e não grava nada
    void cpfInvalidoNaoGrava()
    {
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        QCOMPARE(cabecalho(v), QStringLiteral("Nova pessoa"));
        Interacao::digitar(linha(v, "nome"), QStringLiteral("José da Silva"));
        // For 123456789 the check digits come out as 09: the first sum is 210, remainder 1 by 11,
        // giving 0; the second is 255, remainder 2, giving 9. The ending 00 is therefore wrong,
        // though the field still formats it.
        Interacao::digitar(linha(v, "cpf_cnpj"), QStringLiteral("12345678900"));
        QCOMPARE(linha(v, "cpf_cnpj")->text(), QStringLiteral("123.456.789-00"));
        QVERIFY(bt(v, "Salvar")->isEnabled());
        CaixaLida lida;
        // Registered before the click, because the click doesn't return until the box is closed.
        Interacao::responderCaixa("OK", &lida);
        Interacao::clicar(bt(v, "Salvar"));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Pessoas"));
        QCOMPARE(lida.texto, QStringLiteral("O CPF não confere. Confira os números."));
        // After the message the cursor is in the field that has to be corrected.
        QCOMPARE(v->focusWidget(), linha(v, "cpf_cnpj"));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento"), 0);
        QVERIFY(editando(v));
    }

    // ajustes is a list of field=value pairs separated by semicolons, applied over a form that
    // would otherwise be accepted. An empty mensagem means that the record has to be saved, and
    // campo is then unused. tipo_pessoa comes first in its rows because the type decides how the
    // document is treated.
    void validacao_data()
    {
        QTest::addColumn<QString>("ajustes");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("campo");
        QTest::newRow("sem nome") << "nome=" << "Preencha o nome." << "nome";
        // Two spaces count as an empty name, and for a company the message speaks of "razão
        // social".
        QTest::newRow("sem razão social") << "tipo_pessoa=PJ;nome=  " << "Preencha a razão social." << "nome";
        // The valid ending for 11.222.333/0001 is 81, used in a later row that has to pass; 82
        // misses by one digit.
        QTest::newRow("CNPJ") << "tipo_pessoa=PJ;cpf_cnpj=11.222.333/0001-82" << "O CNPJ não confere. Confira os números."
                              << "cpf_cnpj";
        // The format is right but February has no day 31, so checking the pattern alone would let
        // it through.
        QTest::newRow("nascimento") << "nascimento=31/02/1990" << "A data de nascimento não é válida (dd/mm/aaaa)."
                                    << "nascimento";
        QTest::newRow("UF") << "uf=XX" << "A UF não existe (ex.: SC, PR, RS)." << "uf";
        QTest::newRow("e-mail") << "email=fulana@" << "O e-mail não parece certo (ex.: nome@exemplo.com.br)." << "email";
        // Type and key go together: this row has the type without the key and the next one the key
        // without the type. Both give the same message and put the focus on the key.
        QTest::newRow("tipo sem chave") << "pix_tipo=email" << "Escolha o tipo da chave PIX e preencha a chave (ou deixe os "
                                                              "dois em branco)."
                                        << "pix_chave";
        QTest::newRow("chave sem tipo") << "pix_chave=abc" << "Escolha o tipo da chave PIX e preencha a chave (ou deixe os "
                                                              "dois em branco)."
                                        << "pix_chave";
        // Without punctuation this is 554999990001, 12 digits. The mobile key that passes further
        // down has 13: 55, the area code and nine digits.
        QTest::newRow("celular de 12") << "pix_tipo=celular;pix_chave=+55 49 9999-0001"
                                       << "A chave PIX não confere com o tipo escolhido. Confira." << "pix_chave";
        QTest::newRow("chave CPF") << "pix_tipo=cpf_cnpj;pix_chave=123" << "A chave PIX não confere com o tipo escolhido. Confira."
                                   << "pix_chave";
        // A CPF made of equal digits satisfies the check-digit sums (54 and 65, both with
        // remainder 10, giving 1 and 1), so refusing it takes a rule of its own.
        QTest::newRow("titular") << "titular_doc=111.111.111-11" << "O CPF/CNPJ do titular da conta não confere."
                                 << "titular_doc";
        QTest::newRow("celular de 10") << "celular=(49) 9999-0000"
                                       << "O celular precisa do DDD e dos 9 dígitos (ex.: (49) 99999-0000)." << "celular";
        // Os que passam
        QTest::newRow("empresa ignora nascimento") << "tipo_pessoa=PJ;nascimento=99/99/9999" << "" << "";
        // The bare 49999990000 has the 11 digits needed for area code plus nine, and the PIX key
        // is accepted with country code, brackets and hyphen.
        QTest::newRow("celular de 11") << "celular=49999990000;pix_tipo=celular;pix_chave=+55 (49) 99999-0000" << "" << "";
        // A random key is free text here: words with a space in them are accepted.
        QTest::newRow("chave aleatória") << "pix_tipo=aleatoria;pix_chave=qualquer coisa" << "" << "";
        QTest::newRow("chave CNPJ") << "pix_tipo=cpf_cnpj;pix_chave=11.222.333/0001-81" << "" << "";
    }
    void validacao()
    {
        QFETCH(QString, ajustes);
        QFETCH(QString, mensagem);
        QFETCH(QString, campo);
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        // A valid name first, so that each row fails for its own reason. The rows about the name
        // overwrite it.
        linha(v, "nome")->setText("Fulana");
        for (const QString &a : ajustes.split(';')) {
            const QString chave = a.section('=', 0, 0);
            // Takes everything after the first equals sign, so a value could contain another one.
            const QString valor = a.section('=', 1);
            // The same row syntax serves both kinds of field: the name is tried as a combo first
            // and otherwise has to be a line edit.
            if (auto *c = v->findChild<QComboBox *>(chave))
                escolherNoCombo(c, valor);
            else
                linha(v, chave)->setText(valor);
        }
        CaixaLida lida;
        // Quando nada deve aparecer, a espera é curta e acaba aqui, antes do próximo caso
        if (mensagem.isEmpty())
            Interacao::responderCaixaSeAparecer("OK", &lida, 300);
        else
            Interacao::responderCaixa("OK", &lida);
        const bool gravou = v->salvar();
        if (mensagem.isEmpty()) {
            // 350 ms outlasts the 300 ms wait registered above. That wait holds a pointer to the
            // local lida and could otherwise answer the box of the next row.
            QTest::qWait(350);
            // If a box did appear, its text goes into the failure message and tells which rule
            // refused the data.
            QVERIFY2(gravou, qPrintable(lida.texto));
            QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
            return;
        }
        QVERIFY(!gravou);
        QCOMPARE(lida.titulo, QStringLiteral("Pessoas"));
        QCOMPARE(lida.texto, mensagem);
        // Searched as a plain QWidget because the field to correct may be of more than one class.
        QCOMPARE(v->focusWidget(), v->findChild<QWidget *>(campo));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 0);
    }

    // A empresa com CNPJ de letras e números grava; os campos só de pessoa física somem
    void empresaComCnpjAlfanumerico()
    {
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        escolherNoCombo(achar<QComboBox>(v, "tipo_pessoa"), "PJ");
        // These fields exist for a natural person and leave the form as soon as the type changes,
        // before anything is saved.
        for (const char *c : {"nascimento", "profissao", "nacionalidade"})
            QVERIFY2(!linha(v, c)->isVisibleTo(v), c);
        QVERIFY(!achar<QComboBox>(v, "estado_civil")->isVisibleTo(v));
        QStringList rotulos;
        for (QLabel *l : v->findChildren<QLabel *>())
            if (l->isVisibleTo(v))
                rotulos << l->text();
        QVERIFY(rotulos.contains("Razão social:"));
        QVERIFY(rotulos.contains("CNPJ:"));
        QVERIFY(rotulos.contains("Inscrição estadual:"));
        QVERIFY(!rotulos.contains("Nascimento:"));
        QVERIFY(!rotulos.contains("Profissão:"));

        Interacao::digitar(linha(v, "nome"), QStringLiteral("Imobiliária Nova Ltda"));
        // Typed in small letters and shown in capitals. The ending 35 is right when a letter
        // counts as its ASCII code less 48 (A is 17): the first sum is 459, remainder 8, giving 3;
        // the second is 424, remainder 6, giving 5.
        Interacao::digitar(linha(v, "cpf_cnpj"), QStringLiteral("12abc34501de35"));
        QCOMPARE(linha(v, "cpf_cnpj")->text(), QStringLiteral("12.ABC.345/01DE-35"));
        // The spy has to exist before the save, since it counts only the signals sent after it is
        // created.
        QSignalSpy mudou(v, &PessoasView::mudou);
        QVERIFY(v->salvar());
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::valor("SELECT cpf_cnpj FROM pessoas").toString(), QStringLiteral("12.ABC.345/01DE-35"));
        QCOMPARE(BancoTeste::valor("SELECT tipo_pessoa FROM pessoas").toString(), QStringLiteral("PJ"));
        // A new form starts with "brasileira" in this field. Saving a company must not carry that
        // hidden default into the row.
        QCOMPARE(BancoTeste::valor("SELECT nacionalidade FROM pessoas").toString(), QString(""));
        // The payment row is created along with the person, even though nothing was filled in on
        // that tab.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento"), 1);
        QVERIFY(!editando(v));
        QCOMPARE(cabecalho(v), QStringLiteral("Imobiliária Nova Ltda"));
        QCOMPARE(subtitulo(v), QStringLiteral("Sem vínculos ainda (imóveis, contratos ou cotas)."));
        QCOMPARE(nomesDaLista(v), QStringList({"Imobiliária Nova Ltda"}));

        // Volta para pessoa física: o documento fica com os primeiros 11 dígitos, no jeito do CPF
        Interacao::clicar(bt(v, "Alterar"));
        escolherNoCombo(achar<QComboBox>(v, "tipo_pessoa"), "PF");
        // Dropping the letters from 12.ABC.345/01DE-35 leaves 12, 345, 01 and 35, nine digits in
        // total. That is below the limit of 11, so nothing is cut and the mask stops at
        // 123.450.135.
        QCOMPARE(linha(v, "cpf_cnpj")->text(), QStringLiteral("123.450.135"));
        QVERIFY(linha(v, "nascimento")->isVisibleTo(v));
    }

    // Os papéis que vêm do imóvel e do contrato aparecem nos vínculos e nas caixas do cadastro
    void papeisDoCadastroNosVinculos()
    {
        // Ownership comes from imovel_proprietarios and tenancy from an active contract, with the
        // same person on both sides, so one record has to show two roles at once.
        pessoa(5, "Maria Souza");
        BancoTeste::exec("INSERT INTO imoveis (id, identificacao) VALUES (1, 'Apto 101')");
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 5)");
        BancoTeste::exec("INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 1, 'ativo')");
        BancoTeste::exec("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 5, 'locatario')");
        PessoasView *v = abrir();
        QCOMPARE(nomesDaLista(v), QStringList({"Maria Souza"}));
        QCOMPARE(v->findChild<QTableView *>()->model()->index(0, 3).data().toString(),
                 QStringLiteral("proprietária de 1 imóvel, inquilina"));
        // The second argument chooses the mode: false opens the record for reading, true goes
        // straight to editing.
        v->abrirPessoa(5, false);
        QCOMPARE(subtitulo(v), QStringLiteral("Vínculos: proprietária de 1 imóvel, inquilina."));
        auto *auto_ = achar<QCheckBox>(v, "autoPapeis");
        QVERIFY(auto_->isChecked());
        const QStringList chaves = {"proprietario", "inquilino", "fiador", "condomino", "sindico"};
        // Goes by position with chaves: the first two are what the database says, the other three
        // have nothing behind them.
        const QList<bool> esperado = {true, true, false, false, false};
        for (int i = 0; i < chaves.size(); ++i) {
            auto *c = achar<QCheckBox>(v, "cadastro_" + chaves[i]);
            QCOMPARE(c->isChecked(), esperado[i]);
            // While the automatic mode is on, the boxes just mirror the database and are locked,
            // so they can't drift from it.
            QVERIFY(!c->isEnabled());
        }

        // Marca à mão: desliga o automático e acrescenta fiadora
        Interacao::clicar(bt(v, "Alterar"));
        auto_->setChecked(false);
        QVERIFY(achar<QCheckBox>(v, "cadastro_fiador")->isEnabled());
        achar<QCheckBox>(v, "cadastro_fiador")->setChecked(true);
        QVERIFY(bt(v, "Salvar")->isEnabled());
        QVERIFY(v->salvar());
        // In manual mode the count of properties disappears from the text, because the roles now
        // come from the boxes and not from the links.
        QCOMPARE(subtitulo(v), QStringLiteral("Vínculos: proprietária, inquilina, fiadora (marcado à mão)."));
        // The subtitle names three roles, yet four rows are expected. Anyone changing what the
        // manual mode stores will meet this number; going back to automatic has to bring it down
        // to zero.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoa_papeis WHERE id_pessoa = 5"), 4);
        QVERIFY(!auto_->isChecked());

        // Volta ao automático: as caixas voltam ao que o banco diz e a marcação sai
        Interacao::clicar(bt(v, "Alterar"));
        auto_->setChecked(true);
        // Checked before saving: the boxes return to the database roles as soon as the automatic
        // mode is ticked.
        QVERIFY(!achar<QCheckBox>(v, "cadastro_fiador")->isChecked());
        QVERIFY(v->salvar());
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoa_papeis WHERE id_pessoa = 5"), 0);
        QCOMPARE(subtitulo(v), QStringLiteral("Vínculos: proprietária de 1 imóvel, inquilina."));
    }

    void papeisAMaoCreciOabEFoto()
    {
        pessoa(3, "Rita");
        PessoasView *v = abrir();
        v->abrirPessoa(3, true);
        auto *corretor = achar<QCheckBox>(v, "papel_corretor");
        auto *advogado = achar<QCheckBox>(v, "papel_advogado");
        corretor->setChecked(true);
        // Ticking the role brings up its fields at once, without a save. The photo is checked
        // through its parent because the whole block is shown or hidden together.
        QVERIFY(!linha(v, "creci")->isHidden());
        QVERIFY(!achar<QLabel>(v, "foto")->parentWidget()->isHidden());
        QVERIFY(linha(v, "oab")->isHidden());
        advogado->setChecked(true);
        QVERIFY(!linha(v, "oab")->isHidden());
        // The spaces at the ends are deliberate: the subtitle below has to show the number without
        // them.
        linha(v, "creci")->setText(" 12345-F ");
        linha(v, "oab")->setText("SC 999");
        achar<QCheckBox>(v, "fornecedor")->setChecked(true);
        achar<QComboBox>(v, "servico")->setCurrentText("Encanador");
        QVERIFY(v->salvar());
        QCOMPARE(subtitulo(v), QStringLiteral("Vínculos: fornecedora (Encanador), corretora (CRECI 12345-F), advogada (OAB SC 999)."));
        // Desmarcar a advogada apaga o papel e a OAB junto
        Interacao::clicar(bt(v, "Alterar"));
        // Only the box is cleared and the OAB text is left alone, so the save itself has to deal
        // with the number.
        advogado->setChecked(false);
        QVERIFY(v->salvar());
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoa_papeis WHERE papel = 'advogado'"), 0);
        QVERIFY(linha(v, "oab")->isHidden());
    }

    // A foto do corretor: o quadrado do meio, 400 × 400, em JPEG
    void fotoDoCorretor()
    {
        pessoa(3, "Rita");
        BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (3, 'corretor')");
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath("retrato.png");
        // A wide picture with coloured sides, so that the pixels checked further down tell a
        // centre crop from a squeezed image.
        QVERIFY(imagemDeTeste(1200, 800).save(arquivo));
        PessoasView *v = abrir();
        v->abrirPessoa(3, true);
        QCOMPARE(achar<QLabel>(v, "foto")->text(), QStringLiteral("sem foto"));
        QVERIFY(!bt(v, "Remover")->isEnabled());
        QString tituloDoDialogo;
        // The lambda finds the name field by the object name used in Qt's own file dialog; a
        // native system dialog has no such child. The captures by reference hold because the
        // dialog closes before clicar returns.
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
            tituloDoDialogo = d->windowTitle();
            // selectFile não escreve o nome quando o campo já tem o foco: escreve direto no campo
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(arquivo);
            // accept is protected in QFileDialog and public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(d)->accept();
        });
        Interacao::clicar(bt(v, "Escolher foto..."));
        QCOMPARE(tituloDoDialogo, QStringLiteral("Foto do corretor"));
        QVERIFY(achar<QLabel>(v, "foto")->text().isEmpty());
        QVERIFY(!achar<QLabel>(v, "foto")->pixmap().isNull());
        QVERIFY(bt(v, "Remover")->isEnabled());
        QVERIFY(bt(v, "Salvar")->isEnabled());
        achar<QCheckBox>(v, "foto_no_site")->setChecked(true);
        QVERIFY(v->salvar());

        const QByteArray jpeg = QByteArray::fromBase64(BancoTeste::valor("SELECT foto_b64 FROM pessoa_foto WHERE id_pessoa = 3").toByteArray());
        // A JPEG stream begins with the bytes FF D8, so this catches another image format stored
        // under the same column.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QImage foto;
        QVERIFY(foto.loadFromData(jpeg, "JPEG"));
        QCOMPARE(foto.size(), QSize(400, 400));
        // In a crop of the middle, x = 2 comes from about 200 + 2 × 2 = 204, already in the green.
        // Squeezing the full width would take it from 2 × 3 = 6, in the red band, and x = 397 from
        // 1191, in the blue.
        for (const QPoint &p : {QPoint(2, 2), QPoint(397, 397), QPoint(200, 200), QPoint(2, 397)}) {
            // The limits leave some slack because JPEG is lossy and scaling blends neighbouring
            // pixels, so pure green doesn't come back exact.
            const QColor c = foto.pixelColor(p);
            QVERIFY2(c.green() > 200 && c.red() < 60 && c.blue() < 60, qPrintable(c.name()));
        }
        QCOMPARE(BancoTeste::contar("SELECT mostrar_no_site FROM pessoa_foto WHERE id_pessoa = 3"), 1);

        // Remover tira a foto e a marca do site
        Interacao::clicar(bt(v, "Alterar"));
        Interacao::clicar(bt(v, "Remover"));
        QVERIFY(!achar<QCheckBox>(v, "foto_no_site")->isChecked());
        QCOMPARE(achar<QLabel>(v, "foto")->text(), QStringLiteral("sem foto"));
        QVERIFY(v->salvar());
        // Saving without a photo deletes the row instead of leaving an empty one.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoa_foto"), 0);
    }

    // One picture smaller than the final 400 px and one taller than wide, the two shapes not
    // covered by the wide photo of the previous test.
    void fotoDeArquivos_data()
    {
        QTest::addColumn<int>("largura");
        QTest::addColumn<int>("altura");
        QTest::newRow("pequena aumenta") << 300 << 300;
        QTest::newRow("em pé") << 600 << 1000;
    }
    void fotoDeArquivos()
    {
        QFETCH(int, largura);
        QFETCH(int, altura);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath("f.jpg");
        QVERIFY(imagemDeTeste(largura, altura).save(arquivo));
        QImage foto;
        // The function is static and returns the JPEG as base64 text, so it is tested without
        // opening a screen.
        QVERIFY(foto.loadFromData(QByteArray::fromBase64(PessoasView::fotoDoArquivo(arquivo).toLatin1()), "JPEG"));
        QCOMPARE(foto.size(), QSize(400, 400));
        QFile lixo(pasta.filePath("lixo.png"));
        QVERIFY(lixo.open(QIODevice::WriteOnly));
        // The name ends in .png but the content is plain text, so the refusal has to come from
        // reading the file.
        lixo.write("não é imagem");
        lixo.close();
        QString erro;
        // Failure is an empty result, with the reason left in the optional second argument.
        QVERIFY(PessoasView::fotoDoArquivo(lixo.fileName(), &erro).isEmpty());
        // O motivo em português, não o do leitor do Qt ("Unsupported image format")
        QCOMPARE(erro, QStringLiteral("Não consegui abrir esta imagem (não é uma imagem que este computador lê; use JPEG, "
                                      "PNG, WebP ou BMP). Tente outra (JPG ou PNG)."));
    }

    // Each row gives what is typed and what the field then shows, with the type chosen first
    // because it decides the mask of the document.
    void digitacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("CNPJ de 14 dígitos") << "PJ" << "cpf_cnpj" << "11222333000181" << "11.222.333/0001-81";
        // Two characters get no dot yet. It arrives with the third, as in the row where 12abc
        // becomes 12.ABC.
        QTest::newRow("CNPJ com letras") << "PJ" << "cpf_cnpj" << "ab" << "AB";
        // Fifteen digits typed: the last 9 is dropped and the first fourteen keep their format.
        QTest::newRow("CNPJ corta o 15º") << "PJ" << "cpf_cnpj" << "112223330001819" << "11.222.333/0001-81";
        QTest::newRow("CNPJ 12abc") << "PJ" << "cpf_cnpj" << "12abc" << "12.ABC";
        QTest::newRow("CPF") << "PF" << "cpf_cnpj" << "52998224725" << "529.982.247-25";
        // Letters are dropped for a CPF, while the same field accepts them for a CNPJ.
        QTest::newRow("CPF sem letras") << "PF" << "cpf_cnpj" << "5a2" << "52";
        QTest::newRow("data 01031") << "PF" << "nascimento" << "01031" << "01/03/1";
        // The second slash arrives as soon as the month is complete, before the year has a digit.
        // The CNPJ dot, by contrast, waits for the next character.
        QTest::newRow("data 0103") << "PF" << "nascimento" << "0103" << "01/03/";
        QTest::newRow("CEP") << "PF" << "cep" << "88015100" << "88.015-100";
        // Ten digits split as 2, 4 and 4. The mobile row has eleven and splits as 2, 5 and 4.
        QTest::newRow("telefone") << "PF" << "telefone" << "4733221100" << "(47) 3322-1100";
        QTest::newRow("celular") << "PF" << "celular" << "49999990000" << "(49) 99999-0000";
        QTest::newRow("UF") << "PF" << "uf" << "sc" << "SC";
    }
    void digitacao()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        escolherNoCombo(achar<QComboBox>(v, "tipo_pessoa"), tipo);
        Interacao::digitar(linha(v, campo), digitado);
        QCOMPARE(linha(v, campo)->text(), mostrado);
    }

    // Turning the text into capitals means writing it back, and QLineEdit::setText sends the
    // cursor to the end. From "SC" with the cursor at 1, Backspace leaves "C" and "p" gives "PC";
    // the cursor has to be at 1, not 2.
    void ufMantemOCursor()
    {
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        QLineEdit *uf = linha(v, "uf");
        Interacao::digitar(uf, "sc");
        uf->setCursorPosition(1);
        QTest::keyClick(uf, Qt::Key_Backspace);
        Interacao::digitar(uf, "p");
        QCOMPARE(uf->text(), QStringLiteral("PC"));
        QCOMPARE(uf->cursorPosition(), 1);
    }

    void buscaDoCep()
    {
        // A local fake service answers the CEP lookup, so the test needs no network and can count
        // the requests received.
        FakeWebApi cep;
        cep.apontar("TARVELO_CEP");
        cep.rota("GET", "/ws/88015100/json/", 200,
                 QJsonObject{{"logradouro", "Rua Felipe Schmidt"}, {"bairro", "Centro"}, {"localidade", "Florianópolis"},
                             {"uf", "SC"}});
        // An unknown CEP comes back with status 200 and an error mark in the body, so looking at
        // the status alone would take it for an address.
        cep.rota("GET", "/ws/99999999/json/", 200, QJsonObject{{"erro", true}});
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        // An address already there, to show what the answer replaces: the street changes, while
        // the number and complement stay.
        linha(v, "endereco")->setText("Rua Velha");
        linha(v, "nr")->setText("42");
        linha(v, "complemento")->setText("ap 3");

        // Sete dígitos: a mensagem, nenhum pedido
        Interacao::digitar(linha(v, "cep"), "8801510");
        CaixaLida lida;
        Interacao::responderCaixa("OK", &lida);
        Interacao::clicar(bt(v, "Buscar endereço"));
        QCOMPARE(lida.titulo, QStringLiteral("CEP"));
        QCOMPARE(lida.texto, QStringLiteral("Digite o CEP completo (8 números)."));
        QCOMPARE(cep.pedidos().size(), 0);

        // digitar adds to what the field has, so this eighth digit completes the CEP typed above.
        Interacao::digitar(linha(v, "cep"), "0");
        QCOMPARE(linha(v, "cep")->text(), QStringLiteral("88.015-100"));
        Interacao::clicar(bt(v, "Buscar endereço"));
        // The request runs in the background: the click returns while the answer is still on its
        // way, and the button stays disabled under another text so that a second request can't
        // start.
        QVERIFY(bt(v, "Buscando...") != nullptr);
        QVERIFY(!bt(v, "Buscando...")->isEnabled());
        // The city was empty until now, so its arrival tells that the answer has been applied.
        QVERIFY(Interacao::esperar([&] { return linha(v, "cidade")->text() == "Florianópolis"; }));
        QCOMPARE(linha(v, "endereco")->text(), QStringLiteral("Rua Felipe Schmidt"));
        QCOMPARE(linha(v, "bairro")->text(), QStringLiteral("Centro"));
        QCOMPARE(linha(v, "uf")->text(), QStringLiteral("SC"));
        QCOMPARE(linha(v, "nr")->text(), QStringLiteral("42"));
        QCOMPARE(linha(v, "complemento")->text(), QStringLiteral("ap 3"));
        QVERIFY(bt(v, "Buscar endereço")->isEnabled());
        // The focus goes to the number, which the service doesn't supply.
        QCOMPARE(v->focusWidget(), linha(v, "nr"));

        // CEP que o serviço não conhece
        linha(v, "cep")->setText("99.999-999");
        CaixaLida naoAchou;
        Interacao::responderCaixa("OK", &naoAchou);
        Interacao::clicar(bt(v, "Buscar endereço"));
        // This box depends on the answer from the service and opens after the click has returned,
        // unlike the seven-digit message above.
        QVERIFY(Interacao::esperar([&] { return naoAchou.apareceu; }));
        QCOMPARE(naoAchou.texto, QStringLiteral("CEP não encontrado. Preencha o endereço à mão."));
        // A failed lookup leaves the previous address in place.
        QCOMPARE(linha(v, "cidade")->text(), QStringLiteral("Florianópolis"));
    }

    // A resposta que chega depois da tela fechada não mexe em nada
    void respostaDoCepDepoisDeFechar()
    {
        FakeWebApi cep;
        cep.apontar("TARVELO_CEP");
        cep.atrasar(300);
        cep.rota("GET", "/ws/88015100/json/", 200, QJsonObject{{"localidade", "X"}});
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        linha(v, "cep")->setText("88015100");
        Interacao::clicar(bt(v, "Buscar endereço"));
        // Makes sure the request has reached the service before the screen is destroyed; otherwise
        // there might be no answer in flight to test.
        QVERIFY(cep.esperarPedidos(1));
        tela.reset();
        // 500 ms is longer than the 300 ms delay, so the answer falls due with the screen already
        // gone. There is nothing to compare afterwards: the test passes if the program is still
        // running.
        QTest::qWait(500);
    }

    void salvarSoAcendeComMudanca()
    {
        pessoa(1, "Ana");
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        // The defaults of a new form, such as "brasileira" and the ticked notices, don't count as
        // changes.
        QVERIFY(!bt(v, "Salvar")->isEnabled());
        Interacao::digitar(linha(v, "nome"), "   ");
        QVERIFY(!bt(v, "Salvar")->isEnabled());
        Interacao::digitar(linha(v, "nome"), "x");
        QVERIFY(bt(v, "Salvar")->isEnabled());

        Interacao::clicar(bt(v, "Cancelar"));
        QVERIFY(linha(v, "nome")->text().isEmpty());
        QVERIFY(linha(v, "nome")->isReadOnly());

        v->abrirPessoa(1, true);
        QVERIFY(!bt(v, "Salvar")->isEnabled());
        // One letter typed and then deleted puts the button back to disabled. The comparison is
        // with the saved content, so a flag that merely remembers that something was touched would
        // fail here.
        Interacao::digitar(linha(v, "bairro"), "C");
        QVERIFY(bt(v, "Salvar")->isEnabled());
        QTest::keyClick(linha(v, "bairro"), Qt::Key_Backspace);
        QVERIFY(!bt(v, "Salvar")->isEnabled());
        achar<QCheckBox>(v, "avisar_email")->setChecked(false);
        QVERIFY(bt(v, "Salvar")->isEnabled());
        // Cancelar volta ao que está gravado, sem perguntar
        Interacao::clicar(bt(v, "Cancelar"));
        QVERIFY(achar<QCheckBox>(v, "avisar_email")->isChecked());
        QVERIFY(!editando(v));
        QVERIFY(bt(v, "Inativar")->isEnabled());
        QVERIFY(bt(v, "Documento...")->isEnabled());
    }

    // Goes through the three ways out of a changed record: "Cancelar" stays, "Salvar" writes and
    // leaves, "Descartar" leaves without writing.
    void perguntaAntesDeSair()
    {
        pessoa(1, "Ana");
        pessoa(2, "Bia");
        PessoasView *v = abrir();
        QVERIFY(v->podeSair());
        v->abrirPessoa(1, true);
        QVERIFY(v->podeSair()); // sem mudança, sem pergunta
        linha(v, "bairro")->setText("Centro");

        QList<CaixaLida> lidas;
        responderEmSequencia({"Cancelar"}, &lidas);
        QVERIFY(!v->podeSair());
        QCOMPARE(lidas.size(), 1);
        QCOMPARE(lidas[0].titulo, QStringLiteral("Pessoas"));
        QCOMPARE(lidas[0].texto, QStringLiteral("A ficha tem mudanças que não foram salvas."));
        QVERIFY(editando(v));

        // Escolher outra pessoa na lista pergunta; Cancelar deixa a seleção na pessoa da ficha
        auto *t = v->findChild<QTableView *>();
        // responderEmSequencia appends to the list, so it is emptied to make the size below refer
        // to this step alone.
        lidas.clear();
        responderEmSequencia({"Cancelar"}, &lidas);
        t->selectRow(1);
        QApplication::processEvents();
        // Exactly one box: putting the selection back on Ana must not ask again.
        QCOMPARE(lidas.size(), 1);
        QCOMPARE(linha(v, "bairro")->text(), QStringLiteral("Centro"));
        QCOMPARE(t->selectionModel()->selectedRows().value(0).data().toString(), QStringLiteral("Ana"));

        // Salvar grava e deixa ir
        lidas.clear();
        responderEmSequencia({"Salvar"}, &lidas);
        t->selectRow(1);
        QApplication::processEvents();
        QCOMPARE(BancoTeste::valor("SELECT bairro FROM pessoas WHERE id = 1").toString(), QStringLiteral("Centro"));
        QCOMPARE(cabecalho(v), QStringLiteral("Bia"));

        // Descartar numa pessoa nova limpa e trava
        Interacao::clicar(bt(v, "Nova pessoa"));
        linha(v, "nome")->setText("Nova");
        lidas.clear();
        responderEmSequencia({"Descartar"}, &lidas);
        QVERIFY(v->podeSair());
        QVERIFY(linha(v, "nome")->text().isEmpty());
        QVERIFY(linha(v, "nome")->isReadOnly());
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 2);
    }

    void documentoRepetidoPergunta()
    {
        // The earlier owner of the CPF is inactive and out of the list, yet still counts for the
        // warning.
        pessoa(1, "Antiga", "cpf_cnpj = '529.982.247-25', ativo = 0");
        PessoasView *v = abrir();
        Interacao::clicar(bt(v, "Nova pessoa"));
        linha(v, "nome")->setText("Nova");
        linha(v, "cpf_cnpj")->setText("529.982.247-25");
        CaixaLida lida;
        Interacao::responderCaixa("No", &lida);
        // "No" makes salvar return false with the form still open for editing, so the number can
        // be corrected.
        QVERIFY(!v->salvar());
        QCOMPARE(lida.texto, QStringLiteral("O CPF 529.982.247-25 já está no cadastro de <b>Antiga</b>.<br><br>Salvar "
                                            "assim mesmo?"));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
        QVERIFY(editando(v));
        Interacao::responderCaixa("Yes");
        // The repetition is a warning and not a ban: with "Yes" two people share the same CPF in
        // the table.
        QVERIFY(v->salvar());
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 2);
    }

    // Apagada em outro computador com a ficha aberta: "Salvar" diz que ela não existe mais, fica na edição
    // e não grava nada dela
    void salvarQuemFoiApagadaAvisa()
    {
        pessoa(5, "Maria Souza");
        PessoasView *v = abrir();
        v->abrirPessoa(5, false);
        Interacao::clicar(bt(v, "Alterar"));
        Interacao::substituir(linha(v, "nome"), QStringLiteral("Maria S. Souza"));
        // Changes the payment data as well, so the save has something to write in a second table.
        // The zero counts at the end show that neither part was stored.
        achar<QCheckBox>(v, "fornecedor")->setChecked(true);
        // Deletes the row directly in the database while the screen still holds it open.
        BancoTeste::exec("DELETE FROM pessoas WHERE id = 5");
        CaixaLida lida;
        Interacao::responderCaixa("OK", &lida);
        Interacao::clicar(bt(v, "Salvar"));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Pessoas"));
        QCOMPARE(lida.texto, QStringLiteral("Não foi possível gravar (nada foi gravado):\nEste registro não existe mais: foi apagado "
                                            "(talvez em outro computador da rede) depois de aberto aqui."));
        QVERIFY(editando(v));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento"), 0);
    }

    void mostraPessoaGravada()
    {
        pessoa(4, "Carla", "tipo_pessoa = 'PF', nascimento = '1980-03-05', estado_civil = 'casado(a)', avisar_email = 0, "
                           "ativo = 0, observacoes = 'nota'");
        BancoTeste::exec("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico, pix_tipo, pix_chave, banco) "
                         "VALUES (4, 1, 'Jardineiro', 'aleatoria', 'abc-123', 'Banco X')");
        PessoasView *v = abrir();
        v->abrirPessoa(4, false);
        // Two spaces before the mark in the heading; the list uses one, as in "Ana (inativa)".
        QCOMPARE(cabecalho(v), QStringLiteral("Carla  (inativa)"));
        QCOMPARE(v->tituloDaFicha(), QStringLiteral("Carla  (inativa)"));
        // Stored as year-month-day and shown the Brazilian way: 1980-03-05 becomes 05/03/1980.
        QCOMPARE(linha(v, "nascimento")->text(), QStringLiteral("05/03/1980"));
        QCOMPARE(achar<QComboBox>(v, "estado_civil")->currentText(), QStringLiteral("casado(a)"));
        QVERIFY(!achar<QCheckBox>(v, "avisar_email")->isChecked());
        QCOMPARE(achar<QPlainTextEdit>(v, "observacoes")->toPlainText(), QStringLiteral("nota"));
        QCOMPARE(achar<QComboBox>(v, "servico")->currentText(), QStringLiteral("Jardineiro"));
        QCOMPARE(achar<QComboBox>(v, "pix_tipo")->currentText(), QStringLiteral("Chave aleatória"));
        QCOMPARE(linha(v, "pix_chave")->text(), QStringLiteral("abc-123"));
        QVERIFY(achar<QCheckBox>(v, "fornecedor")->isChecked());
        QCOMPARE(bt(v, "Reativar")->toolTip(), QStringLiteral("Volta a mostrar a pessoa na lista"));
        QVERIFY(linha(v, "pix_chave")->isReadOnly());
    }

    void abaNotaFiscalDoProprietarioPJ()
    {
        pessoa(25, "Empresa", "tipo_pessoa = 'PJ', cpf_cnpj = '11.222.333/0001-81'");
        pessoa(26, "Pessoa", "cpf_cnpj = '529.982.247-25'");
        // Both own the same property, so the one difference left is being a company or a natural
        // person. The tab appears just for the company.
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 25), (1, 26)");
        PessoasView *v = abrir();
        auto *abas = v->findChild<QTabWidget *>();
        v->abrirPessoa(25, false);
        QVERIFY(abas->isTabVisible(3));
        // Nothing was configured for this owner, so the text shows the starting values: test
        // environment, no certificate, no town, series 1 and next number 1.
        QCOMPARE(achar<QLabel>(v, "textoNota")->text(),
                 QStringLiteral("A <b>NFS-e do aluguel</b> sai em nome deste proprietário (com o certificado A1 dele) para o "
                                "inquilino. As notas do mês são emitidas no menu <b>Nota fiscal</b> (\"Aluguel: "
                                "...\").<br><br><b>Ambiente:</b> Teste (produção restrita)<br><b>Certificado:</b> <span "
                                "style='color:#d64545'>ainda não escolhido</span><br><b>Município (IBGE):</b> "
                                "—<br><b>Série:</b> 1 · <b>próximo número:</b> 1"));
        QVERIFY(bt(v, "Configurar a nota...")->isEnabled());
        QCOMPARE(achar<QLabel>(v, "textoPortal")->text(),
                 QStringLiteral("No <b>portal</b> (pelo celular), o inquilino abre chamados de conserto com fotos e "
                                "acompanha; o proprietário autoriza (ou não) os consertos. O link é pessoal e vale 12 "
                                "meses.<br><br>Esta pessoa ainda não tem acesso ao portal."));
        v->abrirPessoa(26, false);
        QVERIFY(!abas->isTabVisible(3));
    }

    // Quem tem um lançamento não é apagado, e a caixa diz por quê
    void comLancamentoNaoExclui()
    {
        pessoa(1, "Ana");
        BancoTeste::exec("INSERT INTO lancamentos (competencia, id_pessoa) VALUES ('2024-05', 1)");
        PessoasView *v = abrir();
        v->abrirPessoa(1, false);
        CaixaLida lida;
        // One answer is enough: the refusal comes at once, without the question about deleting.
        Interacao::responderCaixa("OK", &lida);
        Interacao::clicar(bt(v, "Excluir"));
        QCOMPARE(lida.titulo, QStringLiteral("Excluir"));
        QCOMPARE(lida.texto, QStringLiteral("Esta pessoa não pode ser apagada: tem lançamentos. O histórico ficaria sem "
                                            "dono.\n\nUse \"Inativar\": ela sai da lista e nada se perde."));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
    }

    void excluirSemVinculo()
    {
        // The name contains a tag on purpose. The box shows rich text, so the name has to arrive
        // escaped or it would change the formatting.
        pessoa(1, "Ana <b>");
        pessoa(2, "Bia");
        // Payment data and a hand-marked role belong to the person's own record. They don't
        // prevent the deletion and have to go with it.
        BancoTeste::exec("INSERT INTO pessoas_pagamento (id_pessoa) VALUES (1)");
        BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (1, 'socio')");
        PessoasView *v = abrir();
        v->abrirPessoa(1, false);
        QSignalSpy mudou(v, &PessoasView::mudou);
        QList<CaixaLida> lidas;
        responderEmSequencia({"No"}, &lidas);
        Interacao::clicar(bt(v, "Excluir"));
        QCOMPARE(lidas.value(0).texto, QStringLiteral("Apagar <b>Ana &lt;b&gt;</b> do cadastro?<br><br>Isso não tem volta."));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 2);
        // An answer of "No" must not tell the rest of the program that something changed.
        QCOMPARE(mudou.count(), 0);
        responderEmSequencia({"Yes"}, &lidas);
        Interacao::clicar(bt(v, "Excluir"));
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas_pagamento"), 0);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoa_papeis"), 0);
        QCOMPARE(nomesDaLista(v), QStringList({"Bia"}));
        QCOMPARE(cabecalho(v), QStringLiteral("Escolha uma pessoa na lista, ou clique em \"Nova pessoa\"."));
    }

    void excluirQueFalhaAvisaENaoApaga()
    {
        pessoa(1, "Ana");
        BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (1, 'socio')");
        // The trigger makes SQLite abort as soon as a role is deleted, which forces a failure in
        // the middle of the deletion.
        BancoTeste::exec("CREATE TRIGGER falha BEFORE DELETE ON pessoa_papeis BEGIN SELECT RAISE(ABORT, 'travou'); END");
        PessoasView *v = abrir();
        v->abrirPessoa(1, false);
        QSignalSpy mudou(v, &PessoasView::mudou);
        QList<CaixaLida> lidas;
        // Two boxes in the same click: the question and then the error.
        responderEmSequencia({"Yes", "OK"}, &lidas);
        Interacao::clicar(bt(v, "Excluir"));
        QCOMPARE(lidas.size(), 2);
        QCOMPARE(lidas[1].titulo, QStringLiteral("Excluir"));
        // Just the beginning is compared, since what follows the line break is the reason for the
        // failure.
        QVERIFY(lidas[1].texto.startsWith(QStringLiteral("Não foi possível apagar a pessoa (nada foi apagado):\n")));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
        QCOMPARE(mudou.count(), 0);
        QCOMPARE(cabecalho(v), QStringLiteral("Ana"));
    }

    void inativarEReativar()
    {
        pessoa(1, "Ana");
        // The link is there to bring up the extra warning. It doesn't block inactivating, unlike a
        // ledger entry, which blocks deletion.
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 1)");
        PessoasView *v = abrir();
        v->abrirPessoa(1, false);
        QList<CaixaLida> lidas;
        responderEmSequencia({"No"}, &lidas);
        Interacao::clicar(bt(v, "Inativar"));
        QCOMPARE(lidas.value(0).titulo, QStringLiteral("Inativar"));
        QCOMPARE(lidas.value(0).texto,
                 QStringLiteral("Inativar <b>Ana</b>?<br><br>A pessoa sai da lista, mas nada é apagado. Dá para reativar "
                                "depois (marque \"Mostrar também as inativas\").<br><br>Atenção: ela ainda tem vínculos "
                                "(proprietária de 1 imóvel)."));
        // contar reads the first value of the query, so with a single person in the table it
        // serves to read the flag itself.
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas"), 1);

        // Com as inativas escondidas, a ficha fica vazia
        QSignalSpy mudou(v, &PessoasView::mudou);
        responderEmSequencia({"Yes"}, &lidas);
        Interacao::clicar(bt(v, "Inativar"));
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas"), 0);
        QVERIFY(nomesDaLista(v).isEmpty());
        QVERIFY(!bt(v, "Inativar")->isEnabled());

        // Com as inativas à vista, a ficha mostra a pessoa inativa; reativar não pergunta
        for (QCheckBox *c : v->findChildren<QCheckBox *>())
            if (c->text() == "Mostrar também as inativas")
                c->setChecked(true);
        QCOMPARE(nomesDaLista(v), QStringList({"Ana (inativa)"}));
        // Selecting the row in the list is what opens the record; there is no call to abrirPessoa
        // here.
        v->findChild<QTableView *>()->selectRow(0);
        QApplication::processEvents();
        QCOMPARE(cabecalho(v), QStringLiteral("Ana  (inativa)"));
        // No answer is registered on purpose: if a question appeared, the click would stay stuck
        // on it.
        Interacao::clicar(bt(v, "Reativar"));
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas"), 1);
        QCOMPARE(cabecalho(v), QStringLiteral("Ana"));
        QCOMPARE(nomesDaLista(v), QStringList({"Ana"}));
        QVERIFY(bt(v, "Inativar") != nullptr);
    }

    void buscaNoPainel_data()
    {
        QTest::addColumn<QString>("busca");
        QTest::addColumn<QStringList>("nomes");
        // The search ignores punctuation when comparing numbers: "(48) 99" becomes 4899 and is
        // found in both 48 99111-2222 and (48)99333-4444, though they are written differently.
        // Cida's number starts with 4799 and stays out.
        QTest::newRow("celular com pontuação") << "(48) 99" << QStringList{"Ana", "Bia"};
        QTest::newRow("nome") << "silva" << QStringList{"Cida Silva"};
        QTest::newRow("e-mail") << "@fornece" << QStringList{"Bia"};
        // Found inside the CPF 123.456.789-09; neither of the other phone numbers contains 123.
        QTest::newRow("documento") << "123" << QStringList{"Cida Silva"};
    }
    void buscaNoPainel()
    {
        QFETCH(QString, busca);
        QFETCH(QStringList, nomes);
        pessoa(1, "Ana", "celular = '48 99111-2222'");
        pessoa(2, "Bia", "celular = '(48)99333-4444', email = 'bia@fornece.com'");
        pessoa(3, "Cida Silva", "cpf_cnpj = '123.456.789-09', celular = '(47) 99999-0000'");
        PessoasView *v = abrir();
        Interacao::digitar(linha(v, "buscaLista"), busca);
        QCOMPARE(nomesDaLista(v), nomes);
    }

    // Documento e portal chegam às outras partes com a pessoa da ficha
    void acoesDasAbas()
    {
        pessoa(7, "Rui Dono");
        PessoasView *v = abrir();
        v->abrirPessoa(7, false);
        QVERIFY(bt(v, "Dar acesso ao portal...")->isEnabled());
        QString emissao;
        // This form waits for a window by its title, which includes the person's name, so the
        // match already proves that the right person was passed on.
        Interacao::quandoModal(QStringLiteral("Emitir documento — Rui Dono"), [&](QWidget *w) {
            emissao = w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt(v, "Documento..."));
        QCOMPARE(emissao, QStringLiteral("Emitir documento — Rui Dono"));
        CaixaLida portal;
        Interacao::responderCaixa("OK", &portal);
        Interacao::clicar(bt(v, "Dar acesso ao portal..."));
        QCOMPARE(portal.titulo, QStringLiteral("Acesso ao portal"));
        // Editando, as ações da ficha gravada ficam apagadas
        Interacao::clicar(bt(v, "Alterar"));
        // These actions work on what is saved, so they are off while the form may differ from the
        // database. The two checked after the loop just fill in the form and stay available.
        for (const char *b : {"Documento...", "Dar acesso ao portal...", "Configurar a nota...", "Testar o certificado",
                              "Inativar", "Excluir"})
            QVERIFY2(!bt(v, b)->isEnabled(), b);
        QVERIFY(bt(v, "Buscar endereço")->isEnabled());
        QVERIFY(bt(v, "Escolher foto...")->isEnabled());
    }

    // The same screen used as a loose record, without the list. It lives on the stack and so is
    // destroyed when the test returns, before cleanup drops the database.
    void fichaSolta()
    {
        pessoa(1, "Ana");
        PessoasView v;
        v.usarComoFicha();
        v.comecarNova();
        QCOMPARE(v.tituloDaFicha(), QStringLiteral("Nova pessoa"));
        QVERIFY(v.barraDeBotoes() != nullptr);
        // Checked with isHidden because the screen hasn't been shown yet: isVisible would be false
        // for every button at this point.
        QVERIFY(bt(&v, "Inativar")->isHidden());
        QVERIFY(bt(&v, "Excluir")->isHidden());
        v.show();
        QApplication::processEvents();
        QVERIFY(!v.findChild<QTableView *>()->isVisible());
    }
};

// Creates the application object and runs the tests of the class. The moc file has to be included
// here because the class with Q_OBJECT is declared in a .cpp.
QTEST_MAIN(TstPessoasView)
#include "tst_pessoasview.moc"

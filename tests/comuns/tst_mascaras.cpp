/*
 * Exercises the Fmt functions that act on a QLineEdit: masks that rewrite the text, checks that
 * paint a red border while typing, and warnings that open a box when focus leaves an invalid
 * field. Tables name a mask or a check, and two lookup functions turn that name into something
 * callable. Masks are tested on text set at once and also key by key through textEdited. The
 * warning tests need an active window, and they arm the helper that answers the box before moving
 * the focus.
 */
#include "comuns/Fmt.h"
#include "suporte/Interacao.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// Compared as an exact string, so any change in the style that Fmt writes, even in spacing, must
// be repeated here.
const QString vermelho = QStringLiteral("QLineEdit { border: 1px solid #E24B4A; }");

using Mascara = std::function<void(QLineEdit *)>;

// Wraps masks that need a digit limit so that they all share one signature; -1 means no limit. An
// unknown name gives an empty function, and calling that throws std::bad_function_call.
Mascara mascara(const QString &nome)
{
    if (nome == "cpf") return Fmt::formatCpf;
    if (nome == "cep") return Fmt::formatCep;
    if (nome == "crp") return Fmt::formatCrp;
    if (nome == "telefone") return Fmt::formatTelefone;
    if (nome == "data") return Fmt::formatData;
    if (nome == "ddmm") return Fmt::formatDataDdmm;
    if (nome == "numeros5") return [](QLineEdit *c) { Fmt::somenteNumeros(c, 5); };
    if (nome == "numerosSemLimite") return [](QLineEdit *c) { Fmt::somenteNumeros(c, -1); };
    if (nome == "valor11") return [](QLineEdit *c) { Fmt::formatValorBr(c, 11); };
    if (nome == "valor12") return [](QLineEdit *c) { Fmt::formatValorBr(c, 12); };
    if (nome == "nr12") return [](QLineEdit *c) { Fmt::formatNrBr(c, 12); };
    if (nome == "nrSemLimite") return [](QLineEdit *c) { Fmt::formatNrBr(c, -1); };
    return {};
}

using Conferencia = std::function<void(QLineEdit *)>;

// Any name other than the first three selects the date check.
Conferencia conferencia(const QString &nome)
{
    if (nome == "cpf") return Fmt::validarCpfAoDigitar;
    if (nome == "cnpj") return Fmt::validarCnpjAoDigitar;
    if (nome == "crp") return Fmt::validarCrpAoDigitar;
    return Fmt::validarDataAoDigitar;
}

} // namespace

// Máscaras de digitação, borda vermelha ao digitar e aviso ao sair do campo.
class TstMascaras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mascaras_data();
    void mascaras();
    void mascaraNaoEmiteNadaEPoeCursorNoFim();
    void digitandoCpfTeclaATecla();
    void backspaceDepoisDaBarraDaData();
    void valorDesliza();
    void conferenciaAoDigitar_data();
    void conferenciaAoDigitar();
    void conferenciaTiraOEstiloProprio();
    void avisoAoSairDoCampo_data();
    void avisoAoSairDoCampo();
    void avisoNaoAtrapalhaCampoVazioOuValido();
    void fecharOuDestruirComCampoInvalidoNaoAvisa();
};

// Masks first drop what is not a digit, then cut at their maximum and insert the separators that
// the digits so far call for. Text can therefore be masked again and again, as happens on each
// key.
void TstMascaras::mascaras_data()
{
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("cpf parcial") << "cpf" << "1234" << "123.4";
    QTest::newRow("cpf completo") << "cpf" << "52998224725" << "529.982.247-25";
    QTest::newRow("cpf 12º dígito cai") << "cpf" << "529982247251" << "529.982.247-25";
    QTest::newRow("cpf letras e espaços caem") << "cpf" << "5a2 9" << "529";
    QTest::newRow("cpf vazio") << "cpf" << "" << "";
    QTest::newRow("cep") << "cep" << "12345678" << "12.345-678";
    QTest::newRow("cep 9 dígitos") << "cep" << "123456789" << "12.345-678";
    QTest::newRow("crp") << "crp" << "061234567" << "06/1234567";
    QTest::newRow("crp parcial") << "crp" << "061" << "06/1";
    QTest::newRow("telefone 1") << "telefone" << "1" << "1";
    QTest::newRow("telefone 2") << "telefone" << "12" << "12";
    QTest::newRow("telefone 3") << "telefone" << "123" << "(12) 3";
    // The number after the area code splits after four digits until there are eleven in all:
    // 4933334444 ends in 3333-4444, while 49999990000 moves to 99999-0000.
    QTest::newRow("telefone 6") << "telefone" << "123456" << "(12) 3456";
    QTest::newRow("telefone 7") << "telefone" << "1234567" << "(12) 3456-7";
    QTest::newRow("telefone 10") << "telefone" << "4933334444" << "(49) 3333-4444";
    QTest::newRow("telefone 11") << "telefone" << "49999990000" << "(49) 99999-0000";
    QTest::newRow("telefone 12 cai") << "telefone" << "499999900001" << "(49) 99999-0000";
    QTest::newRow("data 1") << "data" << "1" << "1";
    // The slash is added as soon as the day is complete, before a third digit is typed; the month
    // gets the same treatment in the row with four digits.
    QTest::newRow("data 2") << "data" << "12" << "12/";
    QTest::newRow("data 3") << "data" << "123" << "12/3";
    QTest::newRow("data 4") << "data" << "1203" << "12/03/";
    QTest::newRow("data 6") << "data" << "120320" << "12/03/20";
    QTest::newRow("data 8") << "data" << "12032024" << "12/03/2024";
    QTest::newRow("data 9 cai") << "data" << "120320245" << "12/03/2024";
    QTest::newRow("ddmm 2") << "ddmm" << "31" << "31/";
    QTest::newRow("ddmm 4") << "ddmm" << "3112" << "31/12";
    QTest::newRow("ddmm 3") << "ddmm" << "311" << "31/1";
    // The limit is applied before leading zeros are removed: 00123456 is cut to 00123 and then
    // becomes 123. The other order would give 12345.
    QTest::newRow("só números limite 5") << "numeros5" << "00123456" << "123";
    // When every digit is zero one of them is kept, while an empty field stays empty.
    QTest::newRow("só números zeros") << "numeros5" << "0000" << "0";
    QTest::newRow("só números vazio") << "numeros5" << "" << "";
    QTest::newRow("só números sem limite") << "numerosSemLimite" << "a0012345678901" << "12345678901";
    // The value is read as cents and padded to three digits, so an empty field becomes 0,00 and 5
    // becomes 0,05.
    QTest::newRow("valor vazio") << "valor11" << "" << "0,00";
    QTest::newRow("valor 0") << "valor11" << "0" << "0,00";
    QTest::newRow("valor 5") << "valor11" << "5" << "0,05";
    QTest::newRow("valor 007") << "valor11" << "007" << "0,07";
    QTest::newRow("valor 12") << "valor11" << "12" << "0,12";
    QTest::newRow("valor 12345") << "valor11" << "12345" << "123,45";
    QTest::newRow("valor 123456") << "valor11" << "123456" << "1.234,56";
    QTest::newRow("valor 123456789") << "valor11" << "123456789" << "1.234.567,89";
    QTest::newRow("valor 11 dígitos") << "valor11" << "12345678901" << "123.456.789,01";
    QTest::newRow("valor 12º dígito cai") << "valor11" << "123456789012" << "123.456.789,01";
    // Separators are applied up to eleven digits. With a limit of 12 a twelfth digit is kept, and
    // the number then appears without grouping or decimals.
    QTest::newRow("valor 12 sem separador") << "valor12" << "123456789012" << "123456789012";
    // Old separators carry no meaning: the digits 1234567 are taken as cents again, which gives
    // 12.345,67.
    QTest::newRow("valor pontuado de volta") << "valor11" << "1.234,567" << "12.345,67";
    // Colado depois do 0,00: os zeros de antes não contam no limite
    QTest::newRow("valor colado depois do zero") << "valor11" << "0,001.234.567,89" << "1.234.567,89";
    QTest::newRow("valor maior colado depois do zero") << "valor11" << "0,00999.999.999,99" << "999.999.999,99";
    QTest::newRow("nr 1234") << "nr12" << "1234" << "1.234";
    // Unlike the value mask, this one keeps leading zeros and groups them like other digits.
    QTest::newRow("nr 0012") << "nr12" << "0012" << "0.012";
    QTest::newRow("nr 123") << "nr12" << "123" << "123";
    QTest::newRow("nr 7") << "nr12" << "1234567" << "1.234.567";
    QTest::newRow("nr 10") << "nr12" << "1234567890" << "1.234.567.890";
    QTest::newRow("nr 12") << "nr12" << "123456789012" << "123.456.789.012";
    // Grouping stops at twelve digits; a longer number stays plain.
    QTest::newRow("nr 13 sem limite") << "nrSemLimite" << "1234567890123" << "1234567890123";
}

void TstMascaras::mascaras()
{
    // The local variables hide the lookup functions of the same name, so the calls in these tests
    // use a leading :: to reach them.
    QFETCH(QString, mascara);
    QFETCH(QString, digitado);
    QFETCH(QString, esperado);
    QLineEdit campo;
    campo.setText(digitado);
    ::mascara(mascara)(&campo);
    QCOMPARE(campo.text(), esperado);
}

// Masks run in response to edits of the field, so they must rewrite it silently, or a handler of
// textChanged would be entered again by the change it made.
void TstMascaras::mascaraNaoEmiteNadaEPoeCursorNoFim()
{
    QLineEdit campo;
    campo.setText("52998224725");
    campo.setCursorPosition(2);
    QSignalSpy mudou(&campo, &QLineEdit::textChanged);
    Fmt::formatCpf(&campo);
    QCOMPARE(campo.text(), QString("529.982.247-25"));
    QCOMPARE(mudou.count(), 0);
    QCOMPARE(campo.cursorPosition(), campo.text().size());
    QVERIFY(!campo.signalsBlocked());
    // The earlier blocking state must be restored, not simply switched off, so a field whose
    // signals the caller had blocked stays blocked.
    campo.blockSignals(true);
    Fmt::formatCpf(&campo);
    QVERIFY(campo.signalsBlocked());
}

// textEdited is emitted for typing but not for setText, so the mask runs once for each key.
void TstMascaras::digitandoCpfTeclaATecla()
{
    QLineEdit campo;
    QObject::connect(&campo, &QLineEdit::textEdited, &campo, [&campo]() { Fmt::formatCpf(&campo); });
    Interacao::digitar(&campo, "529982");
    QCOMPARE(campo.text(), QString("529.982"));
    // The x is removed by the mask as soon as it is typed, and the digits after it continue the
    // number.
    Interacao::digitar(&campo, "x24725");
    QCOMPARE(campo.text(), QString("529.982.247-25"));
    Interacao::digitar(&campo, "9");
    QCOMPARE(campo.text(), QString("529.982.247-25"));
    // Digitar no meio: o cursor volta para o fim.
    campo.setCursorPosition(3);
    // The digits become 529198224725, twelve of them. The last is cut and the rest regrouped, so
    // typing in the middle pushes out the final digit.
    Interacao::digitar(&campo, "1");
    QCOMPARE(campo.text(), QString("529.198.224-72"));
    QCOMPARE(campo.cursorPosition(), campo.text().size());
}

void TstMascaras::backspaceDepoisDaBarraDaData()
{
    QLineEdit campo;
    QObject::connect(&campo, &QLineEdit::textEdited, &campo, [&campo]() { Fmt::formatData(&campo); });
    Interacao::digitar(&campo, "12");
    QCOMPARE(campo.text(), QString("12/"));
    // Backspace removes the slash and leaves 12, and the mask puts the slash back at once because
    // two digits are present. The text looks untouched, and typing goes on from there.
    QTest::keyClick(&campo, Qt::Key_Backspace);
    QCOMPARE(campo.text(), QString("12/"));
    Interacao::digitar(&campo, "032024");
    QCOMPARE(campo.text(), QString("12/03/2024"));
}

// Each new digit enters from the right as the last cent: 0,05 followed by 3 reads as 0053 and
// shows 0,53. Backspace moves the digits the other way, from 5.312,34 to 531,23.
void TstMascaras::valorDesliza()
{
    QLineEdit campo;
    QObject::connect(&campo, &QLineEdit::textEdited, &campo, [&campo]() { Fmt::formatValorBr(&campo, 11); });
    Interacao::digitar(&campo, "5");
    QCOMPARE(campo.text(), QString("0,05"));
    Interacao::digitar(&campo, "3");
    QCOMPARE(campo.text(), QString("0,53"));
    Interacao::digitar(&campo, "1234");
    QCOMPARE(campo.text(), QString("5.312,34"));
    QTest::keyClick(&campo, Qt::Key_Backspace);
    QCOMPARE(campo.text(), QString("531,23"));
}

// The checks differ on unfinished text. An incomplete CPF is red at once, while a CNPJ stays
// unmarked until it has fourteen characters and a CRP while its beginning can still become valid.
// An underscore stands for a place not yet filled in and keeps CPF and date unmarked.
void TstMascaras::conferenciaAoDigitar_data()
{
    QTest::addColumn<QString>("conferencia");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("vermelho");
    QTest::newRow("cpf vazio") << "cpf" << "" << false;
    QTest::newRow("cpf incompleto") << "cpf" << "529.98" << true;
    QTest::newRow("cpf com sublinhado") << "cpf" << "529.982.___-__" << false;
    QTest::newRow("cpf válido") << "cpf" << "529.982.247-25" << false;
    QTest::newRow("cpf inválido") << "cpf" << "529.982.247-24" << true;
    QTest::newRow("cnpj vazio") << "cnpj" << "" << false;
    QTest::newRow("cnpj 13") << "cnpj" << "12.ABC.345/01DE-3" << false;
    QTest::newRow("cnpj válido") << "cnpj" << "12.abc.345/01de-35" << false;
    QTest::newRow("cnpj inválido") << "cnpj" << "12.ABC.345/01DE-36" << true;
    QTest::newRow("cnpj 15") << "cnpj" << "12ABC34501DE355" << true;
    QTest::newRow("crp vazio") << "crp" << "" << false;
    QTest::newRow("crp sem barra") << "crp" << "99" << false;
    QTest::newRow("crp 06/") << "crp" << "06/" << false;
    // The region is judged as soon as the slash closes it, before the number is complete.
    QTest::newRow("crp 25/1") << "crp" << "25/1" << true;
    QTest::newRow("crp 00/1234") << "crp" << "00/1234" << true;
    QTest::newRow("crp /12") << "crp" << "/12" << true;
    // The date is the one check that marks an empty field; the other three accept it.
    QTest::newRow("data vazia") << "data" << "" << true;
    QTest::newRow("data com sublinhado") << "data" << "12/__/____" << false;
    QTest::newRow("data válida") << "data" << "29/02/2024" << false;
    QTest::newRow("data inválida") << "data" << "29/02/2023" << true;
    QTest::newRow("data incompleta") << "data" << "12/03/" << true;
}

void TstMascaras::conferenciaAoDigitar()
{
    QFETCH(QString, conferencia);
    QFETCH(QString, texto);
    // This flag hides the style text of the same name, hence ::vermelho below.
    QFETCH(bool, vermelho);
    QLineEdit campo;
    campo.setText(texto);
    ::conferencia(conferencia)(&campo);
    QCOMPARE(campo.styleSheet(), vermelho ? ::vermelho : QString());
    // De vermelho para limpo e de volta, sempre pelo texto atual.
    campo.setStyleSheet(::vermelho);
    ::conferencia(conferencia)(&campo);
    QCOMPARE(campo.styleSheet(), vermelho ? ::vermelho : QString());
}

// A valid field has its whole style sheet cleared, not only the red border, so a style set
// directly on the field does not survive the check.
void TstMascaras::conferenciaTiraOEstiloProprio()
{
    QLineEdit campo;
    campo.setStyleSheet("QLineEdit { color: blue; }");
    campo.setText("529.982.247-25");
    Fmt::validarCpfAoDigitar(&campo);
    QCOMPARE(campo.styleSheet(), QString());
}

// Leaving the field is stricter than typing: a CNPJ with thirteen characters or a CPF with an
// underscore draws no red border while being typed, yet both open the warning.
void TstMascaras::avisoAoSairDoCampo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("cpf com 3 dígitos") << "cpf" << "529" << "CPF Inválido !";
    QTest::newRow("cpf com sublinhado") << "cpf" << "529.982.247-2_" << "CPF Inválido !";
    QTest::newRow("cnpj 13") << "cnpj" << "12.ABC.345/01DE-3" << "CNPJ Inválido !";
    QTest::newRow("crp região 25") << "crp" << "25/12345" << "CRP Inválido !";
    QTest::newRow("data 31/04") << "data" << "31/04/2024" << "Data Inválida !";
}

void TstMascaras::avisoAoSairDoCampo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, texto);
    QFETCH(QString, mensagem);
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *campo = new QLineEdit(&janela);
    // Gives the focus somewhere to go, since leaving the first field is what starts the check.
    auto *outro = new QLineEdit(&janela);
    layout->addWidget(campo);
    layout->addWidget(outro);
    if (tipo == "cpf")
        Fmt::conectarAvisoCpfInvalido(campo);
    else if (tipo == "cnpj")
        Fmt::conectarAvisoCnpjInvalido(campo);
    else if (tipo == "crp")
        Fmt::conectarAvisoCrpInvalido(campo);
    else
        Fmt::conectarAvisoDataInvalida(campo);
    janela.show();
    // hasFocus is true only inside the active window, so the window must be active before the
    // focus tests mean anything.
    QApplication::setActiveWindow(&janela);
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    campo->setFocus();
    QVERIFY(Interacao::esperar([&] { return campo->hasFocus(); }));
    campo->setText(texto);
    // Painted by hand, because the aim is to see what the warning does with a mark that is already
    // there.
    campo->setStyleSheet(vermelho);

    Interacao::CaixaLida lida;
    // Armed before the focus moves, since that move is what brings up the box that has to be
    // answered.
    Interacao::responderCaixa("OK", &lida);
    outro->setFocus();
    QVERIFY(Interacao::esperar([&] { return lida.apareceu; }));
    QCOMPARE(lida.titulo, mensagem);
    QCOMPARE(lida.texto, mensagem);
    // Fechada a caixa, o foco da janela volta ao campo com o texto todo selecionado.
    QVERIFY(Interacao::esperar([&] { return janela.focusWidget() == campo; }));
    // The box took the activation from the window, so it is activated again before hasFocus is
    // checked.
    QApplication::setActiveWindow(&janela);
    QVERIFY(Interacao::esperar([&] { return campo->hasFocus(); }));
    QCOMPARE(campo->selectedText(), texto);
    // A marca fica como estava; só a volta a um campo ainda com sublinhado a limpa.
    QCOMPARE(campo->styleSheet(), texto.contains('_') ? QString() : vermelho);
}

// Leaving an empty or a valid field must open no box and must remove the red mark, even one
// painted by hand.
void TstMascaras::avisoNaoAtrapalhaCampoVazioOuValido()
{
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *campo = new QLineEdit(&janela);
    auto *outro = new QLineEdit(&janela);
    layout->addWidget(campo);
    layout->addWidget(outro);
    Fmt::conectarAvisoCpfInvalido(campo);
    janela.show();
    QApplication::setActiveWindow(&janela);
    QVERIFY(QTest::qWaitForWindowActive(&janela));

    Interacao::CaixaLida lida;
    // Watches for 500 ms across all the steps below. A box that appears is recorded in lida and
    // makes the final check fail.
    Interacao::responderCaixaSeAparecer("OK", &lida, 500);
    for (const QString &texto : {QString(), QString("529.982.247-25")}) {
        campo->setFocus();
        QVERIFY(Interacao::esperar([&] { return campo->hasFocus(); }));
        campo->setText(texto);
        campo->setStyleSheet(vermelho);
        outro->setFocus();
        QVERIFY(Interacao::esperar([&] { return outro->hasFocus(); }));
        QCOMPARE(campo->styleSheet(), QString());
    }
    // Entrar num campo com sublinhado (máscara ainda a preencher) limpa a marca.
    campo->setText("529.___");
    campo->setStyleSheet(vermelho);
    campo->setFocus();
    QVERIFY(Interacao::esperar([&] { return campo->hasFocus(); }));
    QCOMPARE(campo->styleSheet(), QString());
    // Longer than the 500 ms of the watcher, so its whole period is over before the answer is
    // read.
    QTest::qWait(600);
    QVERIFY(!lida.apareceu);
}

// A field holding 529 opens the warning when it is left normally. Closing the window or deleting
// the field also takes the focus away, but here no box may appear and nothing may touch the
// deleted field.
void TstMascaras::fecharOuDestruirComCampoInvalidoNaoAvisa()
{
    Interacao::CaixaLida lida;
    Interacao::responderCaixaSeAparecer("OK", &lida, 1500);
    for (bool destruir : {false, true}) {
        auto *janela = new QWidget;
        auto *layout = new QVBoxLayout(janela);
        auto *campo = new QLineEdit(janela);
        layout->addWidget(campo);
        layout->addWidget(new QLineEdit(janela));
        Fmt::conectarAvisoCpfInvalido(campo);
        janela->show();
        QApplication::setActiveWindow(janela);
        QVERIFY(QTest::qWaitForWindowActive(janela));
        campo->setFocus();
        QVERIFY(Interacao::esperar([&] { return campo->hasFocus(); }));
        campo->setText("529");
        // Deleting the field detaches it from its parent, so deleting the window later does not
        // free it twice. close() only hides the window, which is why the delete below serves both
        // cases.
        if (destruir)
            delete campo;
        else
            janela->close();
        // Lets work queued by the loss of focus run while the window still exists, so that a late
        // warning would show itself here.
        QTest::qWait(100);
        delete janela;
    }
    // Outlasts the 1500 ms watcher, which also writes to the local lida and so must finish before
    // this function returns.
    QTest::qWait(1600);
    QVERIFY(!lida.apareceu);
}

// Runs under a full QApplication, which the widgets and the focus handling need.
QTEST_MAIN(TstMascaras)
#include "tst_mascaras.moc"

/*
 * Drives the money field by keys, mouse and clipboard and checks the text, the cents and the
 * signals that follow. The amount behaves as a whole number of cents: a typed digit enters on the
 * right, Backspace removes the rightmost one, and the text is written again as R$ with separators.
 * User edits emit valueChanged even when the amount stays the same, while definirValor() emits it
 * on a change of cents and definirCentavos() stays silent. Tests that need clicks or focus use a
 * shown window, since cursor positions come from the real layout.
 */
#include "comuns/CampoValor.h"
#include "suporte/Interacao.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

// O campo de dinheiro digitado tecla a tecla, como o usuário faz.
class TstCampoValor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void campoNovo();
    void digitandoOsCentavosEntramPelaDireita();
    void apagandoVoltaDigitoADigito();
    void letraNaoMudaOValorMasAvisa();
    void decimoSegundoDigitoSePerde();
    void colarTextoComPontuacao();
    void digitosDeOutraEscrita();
    void definirValor_data();
    void definirValor();
    void definirValorSoAvisaQuandoMuda();
    void definirCentavosNaoAvisa();
    void digitoEntraPelaDireitaOndeQuerQueSeClique_data();
    void digitoEntraPelaDireitaOndeQuerQueSeClique();
    void setasNaoTiramOCursorDoFim();
    void selecionarTudoEDigitarSubstitui();
    void colarOuApagarDepoisDeClicarNoMeio();
    void colarEntraInteiroOuNaoEntra_data();
    void colarEntraInteiroOuNaoEntra();
};

namespace {

// O ponto do campo (na linha do meio) onde um clique põe o cursor na posição pedida do texto
QPoint pontoDaPosicao(QLineEdit &campo, int posicao)
{
    const int y = campo.height() / 2;
    // Scans pixel by pixel because the position of each character depends on the font and the
    // right alignment; the first x that maps to the wanted position wins.
    for (int x = 0; x < campo.width(); ++x)
        if (campo.cursorPositionAt(QPoint(x, y)) == posicao)
            return QPoint(x, y);
    // A negative x tells the caller that no pixel leads to that position.
    return QPoint(-1, -1);
}

// Um campo na tela, com o valor dado e o foco, como o usuário o encontra num formulário
struct CampoNaTela
{
    QWidget janela;
    // The window is the Qt parent and deletes the field. It must be declared before this member,
    // whose initialiser passes its address.
    CampoValor *campo = new CampoValor(&janela);
    explicit CampoNaTela(qint64 centavos)
    {
        campo->setGeometry(10, 10, 170, 28);
        janela.resize(200, 50);
        campo->definirCentavos(centavos);
        janela.show();
        // Clicks are aimed at pixels, so the window has to be on screen before a test sends the
        // first one.
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        campo->setFocus();
    }
};

} // namespace

void TstCampoValor::campoNovo()
{
    CampoValor campo;
    QCOMPARE(campo.text(), QString("R$ 0,00"));
    QCOMPARE(campo.valor(), 0.0);
    QCOMPARE(campo.centavos(), 0);
    QCOMPARE(campo.minimumWidth(), 130);
    QCOMPARE(campo.maximumWidth(), 180);
    QCOMPARE(campo.alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

void TstCampoValor::digitandoOsCentavosEntramPelaDireita()
{
    CampoValor campo;
    QSignalSpy avisos(&campo, &CampoValor::valueChanged);
    // Each key multiplies the cents by 10 and adds the digit: 123 cents and a 4 give 1234, shown
    // as R$ 12,34. The last step also brings in the thousands dot.
    const QStringList esperados = {"R$ 0,01", "R$ 0,12", "R$ 1,23", "R$ 12,34", "R$ 123,45", "R$ 1.234,56"};
    const QString digitos = "123456";
    for (int i = 0; i < digitos.size(); ++i) {
        Interacao::digitar(&campo, digitos.mid(i, 1));
        QCOMPARE(campo.text(), esperados.at(i));
        // The text is rewritten and grows at each key, so the cursor has to be put back at the end
        // or the next digit would land inside the number.
        QCOMPARE(campo.cursorPosition(), campo.text().size());
    }
    QCOMPARE(campo.centavos(), 123456);
    QCOMPARE(campo.valor(), 1234.56);
    QCOMPARE(avisos.count(), 6);
    QCOMPARE(avisos.last().at(0).toDouble(), 1234.56);
}

void TstCampoValor::apagandoVoltaDigitoADigito()
{
    CampoValor campo;
    Interacao::digitar(&campo, "1234");
    QCOMPARE(campo.text(), QString("R$ 12,34"));
    QSignalSpy avisos(&campo, &CampoValor::valueChanged);
    QTest::keyClick(&campo, Qt::Key_Backspace);
    // 1234 cents lose the last digit and become 123.
    QCOMPARE(campo.text(), QString("R$ 1,23"));
    QCOMPARE(avisos.count(), 1);
    QCOMPARE(avisos.last().at(0).toDouble(), 1.23);
    // Apagar tudo dá zero, nunca campo vazio.
    QTest::keyClick(&campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&campo, Qt::Key_Backspace);
    QCOMPARE(campo.text(), QString("R$ 0,00"));
    QCOMPARE(campo.centavos(), 0);
    // Clearing the whole selection is one edit and gives one signal, however many digits it
    // removes.
    QCOMPARE(avisos.count(), 2);
    QCOMPARE(avisos.last().at(0).toDouble(), 0.0);
}

void TstCampoValor::letraNaoMudaOValorMasAvisa()
{
    CampoValor campo;
    Interacao::digitar(&campo, "25");
    QSignalSpy avisos(&campo, &CampoValor::valueChanged);
    Interacao::digitar(&campo, "x");
    QCOMPARE(campo.text(), QString("R$ 0,25"));
    QCOMPARE(campo.centavos(), 25);
    // The refused letter still emits valueChanged, carrying the unchanged 0.25. Listeners must
    // accept a repeated value.
    QCOMPARE(avisos.count(), 1);
    QCOMPARE(avisos.last().at(0).toDouble(), 0.25);
    Interacao::digitar(&campo, "ç");
    QCOMPARE(campo.text(), QString("R$ 0,25"));
    QCOMPARE(avisos.count(), 2);
}

void TstCampoValor::decimoSegundoDigitoSePerde()
{
    CampoValor campo;
    // Eleven digits, 99999999999 cents, are the most that typing accepts.
    Interacao::digitar(&campo, "99999999999");
    QCOMPARE(campo.text(), QString("R$ 999.999.999,99"));
    QSignalSpy avisos(&campo, &CampoValor::valueChanged);
    Interacao::digitar(&campo, "1");
    QCOMPARE(campo.text(), QString("R$ 999.999.999,99"));
    QCOMPARE(campo.centavos(), Q_INT64_C(99999999999));
    // The lost digit still counts as an edit, so one signal comes with the value as it was.
    QCOMPARE(avisos.count(), 1);
}

void TstCampoValor::colarTextoComPontuacao()
{
    CampoValor campo;
    QApplication::clipboard()->setText("1.234,56");
    QSignalSpy avisos(&campo, &CampoValor::valueChanged);
    campo.paste();
    QCOMPARE(campo.text(), QString("R$ 1.234,56"));
    // Only the digits of the pasted text count: 1.234,56 becomes 123456 cents, and the zeros
    // already shown do not get in the way.
    QCOMPARE(campo.centavos(), 123456);
    QCOMPARE(avisos.count(), 1);
}

void TstCampoValor::digitosDeOutraEscrita()
{
    CampoValor campo;
    // Dígitos árabe-índicos 4 e 2: contam como dígitos decimais.
    Interacao::digitar(&campo, QString::fromUtf8("\u0664\u0662"));
    QCOMPARE(campo.text(), QString("R$ 0,42"));
}

void TstCampoValor::definirValor_data()
{
    QTest::addColumn<double>("reais");
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("texto");
    // Negative amounts and NaN both become zero; the field has no way to show a minus sign or an
    // invalid number.
    QTest::newRow("negativo") << -5.0 << qint64(0) << "R$ 0,00";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0) << "R$ 0,00";
    QTest::newRow("arredonda para cima") << 12.345 << qint64(1235) << "R$ 12,35";
    QTest::newRow("arredonda para baixo") << 12.344 << qint64(1234) << "R$ 12,34";
    // 1.005 * 100 in a double is slightly below 100.5, so a plain rounding would give 100. The
    // field must still reach 101.
    QTest::newRow("empate que o double esconde") << 1.005 << qint64(101) << "R$ 1,01";
    QTest::newRow("milhões") << 1234567.80 << qint64(123456780) << "R$ 1.234.567,80";
    // 1234567890100 cents have 13 digits, beyond the 11 that typing allows: the limit belongs to
    // user input, not to values set by code.
    QTest::newRow("sem limite por aqui") << 12345678901.0 << Q_INT64_C(1234567890100) << "R$ 12.345.678.901,00";
}

void TstCampoValor::definirValor()
{
    QFETCH(double, reais);
    QFETCH(qint64, centavos);
    QFETCH(QString, texto);
    CampoValor campo;
    // Leaves 7.00 in the field first, so the rows that expect zero prove that the old amount was
    // replaced.
    campo.definirValor(7.0);
    campo.definirValor(reais);
    QCOMPARE(campo.centavos(), centavos);
    QCOMPARE(campo.text(), texto);
    QCOMPARE(campo.valor(), double(centavos) / 100.0);
}

void TstCampoValor::definirValorSoAvisaQuandoMuda()
{
    CampoValor campo;
    QSignalSpy avisos(&campo, &CampoValor::valueChanged);
    QSignalSpy texto(&campo, &QLineEdit::textChanged);
    // Equal to the value of a new field, so there is nothing to announce.
    campo.definirValor(0.0);
    QCOMPARE(avisos.count(), 0);
    campo.definirValor(10.5);
    QCOMPARE(avisos.count(), 1);
    QCOMPARE(avisos.last().at(0).toDouble(), 10.5);
    // 10.501 rounds to the same 1050 cents as 10.5. The comparison is made in cents, not in
    // doubles.
    campo.definirValor(10.501);
    QCOMPARE(avisos.count(), 1);
    // textChanged stays silent even though the text did change: code that follows this field must
    // listen to valueChanged.
    QCOMPARE(texto.count(), 0);
}

void TstCampoValor::definirCentavosNaoAvisa()
{
    CampoValor campo;
    QSignalSpy avisos(&campo, &CampoValor::valueChanged);
    QSignalSpy texto(&campo, &QLineEdit::textChanged);
    campo.definirCentavos(123456);
    QCOMPARE(campo.text(), QString("R$ 1.234,56"));
    QCOMPARE(campo.valor(), 1234.56);
    QCOMPARE(avisos.count(), 0);
    QCOMPARE(texto.count(), 0);
    // The silence must not outlast the call; a field left blocked would also swallow the signals
    // of later typing.
    QVERIFY(!campo.signalsBlocked());
}

void TstCampoValor::digitoEntraPelaDireitaOndeQuerQueSeClique_data()
{
    QTest::addColumn<qint64>("antes");
    QTest::addColumn<QString>("onde"); // "inicio", "prefixo", "meio", "fim"
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<QString>("depois");
    for (const char *onde : {"inicio", "prefixo", "meio", "fim"}) {
        QTest::addRow("R$ 0,00, clique no %s", onde) << qint64(0) << onde << "45000" << "R$ 450,00";
        // 123456 cents and a 7 give 1234567, shown as R$ 12.345,67, wherever the click fell.
        QTest::addRow("R$ 1.234,56, clique no %s", onde) << qint64(123456) << onde << "7" << "R$ 12.345,67";
    }
}

void TstCampoValor::digitoEntraPelaDireitaOndeQuerQueSeClique()
{
    QFETCH(qint64, antes);
    QFETCH(QString, onde);
    QFETCH(QString, digitos);
    QFETCH(QString, depois);
    CampoNaTela t(antes);
    CampoValor *campo = t.campo;
    const int fim = campo->text().size();
    // Position 2 lies between the $ and the space. The middle of R$ 1.234,56, 11 characters long,
    // is 11 / 2 + 1 = 6, between the 2 and the 3, where an ordinary text box would insert the
    // digit.
    const int posicao = onde == QLatin1String("inicio") ? 0 : onde == QLatin1String("prefixo") ? 2 : onde == QLatin1String("meio") ? fim / 2 + 1 : fim;
    const QPoint ponto = pontoDaPosicao(*campo, posicao);
    QVERIFY2(ponto.x() >= 0, "nenhum ponto do campo põe o cursor ali");
    QTest::mouseClick(campo, Qt::LeftButton, Qt::NoModifier, ponto);
    // Created after the click so that it counts the typing alone: one signal per digit.
    QSignalSpy avisos(campo, &CampoValor::valueChanged);
    Interacao::digitar(campo, digitos);
    QCOMPARE(campo->text(), depois);
    QCOMPARE(campo->cursorPosition(), campo->text().size());
    QCOMPARE(avisos.count(), digitos.size());
    QCOMPARE(avisos.last().at(0).toDouble(), campo->valor());
}

void TstCampoValor::setasNaoTiramOCursorDoFim()
{
    CampoNaTela t(1234);
    CampoValor *campo = t.campo;
    // After each of these keys the 5 must still enter on the right, 1234 to 12345 cents. The
    // Backspace then restores R$ 12,34 for the next key.
    for (Qt::Key tecla : {Qt::Key_Home, Qt::Key_Left, Qt::Key_Up}) {
        QTest::keyClick(campo, tecla);
        Interacao::digitar(campo, "5");
        QCOMPARE(campo->text(), QString("R$ 123,45"));
        QTest::keyClick(campo, Qt::Key_Backspace);
        QCOMPARE(campo->text(), QString("R$ 12,34"));
    }
    // Leaves R$ 123,45, so that the Backspace after the click has a digit to remove and must end
    // at R$ 12,34.
    Interacao::digitar(campo, "5");
    // Apagar volta um dígito pela direita, esteja o clique onde estiver
    QTest::mouseClick(campo, Qt::LeftButton, Qt::NoModifier, pontoDaPosicao(*campo, 3));
    QTest::keyClick(campo, Qt::Key_Backspace);
    QCOMPARE(campo->text(), QString("R$ 12,34"));
    QTest::keyClick(campo, Qt::Key_Home);
    // With the cursor held at the end there is nothing to its right, so Delete changes nothing.
    // Had Home moved it, there would be text to remove.
    QTest::keyClick(campo, Qt::Key_Delete);
    QCOMPARE(campo->text(), QString("R$ 12,34"));
    QCOMPARE(campo->centavos(), 1234);
}

void TstCampoValor::selecionarTudoEDigitarSubstitui()
{
    CampoNaTela t(123456);
    CampoValor *campo = t.campo;
    QTest::mouseClick(campo, Qt::LeftButton, Qt::NoModifier, pontoDaPosicao(*campo, 4));
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    // Holding the cursor at the end must not undo a selection; replacing the amount by typing
    // depends on it.
    QVERIFY(campo->hasSelectedText());
    Interacao::digitar(campo, "9");
    QCOMPARE(campo->text(), QString("R$ 0,09"));
    Interacao::digitar(campo, "90");
    // The selection is gone after the first digit, so 90 is appended to the 9: 990 cents.
    QCOMPARE(campo->text(), QString("R$ 9,90"));
    // Shift+Home seleciona do fim ao começo: tudo; o dígito digitado fica no lugar do que havia
    QTest::keyClick(campo, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(campo->selectedText(), campo->text());
    Interacao::digitar(campo, "3");
    QCOMPARE(campo->text(), QString("R$ 0,03"));
}

void TstCampoValor::colarOuApagarDepoisDeClicarNoMeio()
{
    CampoNaTela t(1234);
    CampoValor *campo = t.campo;
    // Position 4 of R$ 12,34 lies between the 1 and the 2. The pasted 56 must still go to the end:
    // 1234 becomes 123456.
    QTest::mouseClick(campo, Qt::LeftButton, Qt::NoModifier, pontoDaPosicao(*campo, 4));
    QApplication::clipboard()->setText("56");
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(campo->text(), QString("R$ 1.234,56"));
    QTest::mouseClick(campo, Qt::LeftButton, Qt::NoModifier, pontoDaPosicao(*campo, 3));
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QCOMPARE(campo->text(), QString("R$ 12,34"));
    // Selecionar tudo e apagar zera o campo
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Delete);
    QCOMPARE(campo->text(), QString("R$ 0,00"));
    QCOMPARE(campo->centavos(), 0);
}

void TstCampoValor::colarEntraInteiroOuNaoEntra_data()
{
    QTest::addColumn<qint64>("antes");
    QTest::addColumn<bool>("porCima"); // Ctrl+A antes de colar
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("depois");
    QTest::addColumn<bool>("recusado");
    // The refusal rows mark recusado as true: they expect the old text back and a message box.
    QTest::newRow("milhões num campo novo") << qint64(0) << false << "1.234.567,89" << "R$ 1.234.567,89" << false;
    QTest::newRow("o maior num campo novo") << qint64(0) << false << "999.999.999,99" << "R$ 999.999.999,99" << false;
    // The leading zeros do not count as digits of the amount: 000.012,30 is 1230 cents.
    QTest::newRow("com o R$ e zeros na frente") << qint64(0) << false << "R$ 000.012,30" << "R$ 12,30" << false;
    QTest::newRow("por cima de tudo") << qint64(266077) << true << "1.000,00" << "R$ 1.000,00" << false;
    QTest::newRow("o maior por cima de tudo") << qint64(266077) << true << "999999999,99" << "R$ 999.999.999,99" << false;
    // Além do maior: nada muda, nem os primeiros dígitos do que foi colado
    QTest::newRow("um bilhão num campo novo") << qint64(0) << false << "1.000.000.000,00" << "R$ 0,00" << true;
    QTest::newRow("um bilhão por cima de tudo") << qint64(266077) << true << "1.000.000.000,00" << "R$ 2.660,77" << true;
    // Without a selection the paste is appended: 1234 followed by 12345678900 has 15 digits. The
    // pasted amount would fit by itself, but the result does not, so it is refused whole.
    QTest::newRow("depois do que havia, passa do maior") << qint64(1234) << false << "123.456.789,00" << "R$ 12,34" << true;
}

// O valor colado entra inteiro (os zeros de R$ 0,00 não tomam o lugar dos dígitos dele) ou, além do maior
// que o campo aceita, não entra, com um aviso: nunca outro valor, cortado
void TstCampoValor::colarEntraInteiroOuNaoEntra()
{
    QFETCH(qint64, antes);
    QFETCH(bool, porCima);
    QFETCH(QString, colado);
    QFETCH(QString, depois);
    QFETCH(bool, recusado);
    QWidget janela;
    auto *form = new QFormLayout(&janela);
    auto *campo = new CampoValor;
    // The form label matters here: the message box opens with it, as checked further down.
    form->addRow(QStringLiteral("Valor recebido:"), campo);
    campo->definirCentavos(antes);
    const QString textoAntes = campo->text();
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    campo->setFocus();
    if (porCima)
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(colado);
    QSignalSpy avisos(campo, &CampoValor::valueChanged);
    // Uma caixa que ninguém espera (no valor aceito) faria o teste falhar pelo vigia das janelas modais
    Interacao::CaixaLida caixa;
    // The answer has to be arranged before the paste, because a modal box holds the key click
    // until someone closes it.
    if (recusado)
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(campo->text(), depois);
    // A refused paste also emits one signal, with the value that stayed.
    QCOMPARE(avisos.count(), 1);
    QCOMPARE(avisos.last().at(0).toDouble(), campo->valor());
    QCOMPARE(caixa.apareceu, recusado);
    if (recusado) {
        QCOMPARE(depois, textoAntes);
        QCOMPARE(campo->centavos(), antes);
        QCOMPARE(caixa.titulo, QStringLiteral("Valor"));
        QCOMPARE(caixa.texto, QStringLiteral("Valor recebido: o valor colado passa de R$ 999.999.999,99, o maior que este "
                                             "campo aceita, e não entrou. O campo continua com %1.")
                                  .arg(textoAntes));
    }
    // Digitar continua como antes: o dígito além do último se perde, sem aviso
    campo->definirCentavos(Q_INT64_C(99999999999));
    Interacao::digitar(campo, QStringLiteral("7"));
    QCOMPARE(campo->text(), QStringLiteral("R$ 999.999.999,99"));
}

QTEST_MAIN(TstCampoValor)
#include "tst_campovalor.moc"

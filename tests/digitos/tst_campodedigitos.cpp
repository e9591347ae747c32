#include "comum/digitos/CampoDeDigitos.h"
#include "comum/digitos/OndrelDigitos.h"
#include "suporte/Interacao.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

// Os campos de código só de dígitos: o que se digita em qualquer ponto fica, o colado com separadores entra, o que
// passaria do número de dígitos é recusado, e os pontos de um padrão acompanham sem tirar o cursor do lugar.
class TstCampoDeDigitos : public QObject
{
    Q_OBJECT

private slots:
    // teclas: cada caractere é digitado; '<' é o Backspace, '>' o Delete
    void digitacao_data()
    {
        QTest::addColumn<int>("digitos");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<int>("cursorDepois");
        const QString nbs = QStringLiteral("#.####.##.##");
        QTest::newRow("vazio") << 7 << QString() << "" << 0 << "4205407" << "4205407" << 7;
        QTest::newRow("no meio insere") << 7 << QString() << "420507" << 4 << "4" << "4205407" << 5;
        QTest::newRow("cheio recusa a tecla") << 7 << QString() << "4205407" << 3 << "9" << "4205407" << 3;
        QTest::newRow("letras e pontos não entram") << 7 << QString() << "" << 0 << "42.a054-07" << "4205407" << 7;
        QTest::newRow("zeros à esquerda ficam") << 6 << QString() << "" << 0 << "020301" << "020301" << 6;
        QTest::newRow("backspace no meio") << 7 << QString() << "4205407" << 4 << "<" << "420407" << 3;
        QTest::newRow("padrão enquanto digita") << 9 << nbs << "" << 0 << "11001" << "1.1001" << 6;
        QTest::newRow("padrão inteiro") << 9 << nbs << "" << 0 << "110011100" << "1.1001.11.00" << 12;
        QTest::newRow("padrão: inserir no meio") << 9 << nbs << "1.1001.1" << 3 << "0" << "1.1000.11" << 4;
        QTest::newRow("padrão: backspace antes do separador") << 9 << nbs << "1.1001.11" << 6 << "<" << "1.1001.1" << 5;
        QTest::newRow("padrão: backspace sobre o separador") << 9 << nbs << "1.1001.11" << 7 << "<" << "1.1001.1" << 5;
        QTest::newRow("padrão: delete antes do separador") << 9 << nbs << "1.1001.11" << 6 << ">" << "1.1001.1" << 6;
        QTest::newRow("padrão cheio recusa") << 9 << nbs << "1.1001.11.00" << 2 << "5" << "1.1001.11.00" << 2;
    }
    void digitacao()
    {
        QFETCH(int, digitos);
        QFETCH(QString, padrao);
        QFETCH(QString, antes);
        QFETCH(int, cursor);
        QFETCH(QString, teclas);
        QFETCH(QString, depois);
        QFETCH(int, cursorDepois);
        QLineEdit campo;
        OndrelDigitos::usarNoCampo(&campo, digitos, padrao);
        campo.setText(antes);
        campo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&campo));
        campo.setFocus();
        campo.setCursorPosition(cursor);
        for (const QChar c : teclas) {
            if (c == QLatin1Char('<'))
                QTest::keyClick(&campo, Qt::Key_Backspace);
            else if (c == QLatin1Char('>'))
                QTest::keyClick(&campo, Qt::Key_Delete);
            else
                Interacao::digitar(&campo, QString(c));
        }
        QCOMPARE(campo.text(), depois);
        QCOMPARE(campo.cursorPosition(), cursorDepois);
    }

    // O clique do mouse no meio de um campo vazio põe o cursor no fim do que há: nada do digitado se perde
    void cliqueNoMeioDoVazio()
    {
        QLineEdit campo;
        campo.resize(200, campo.sizeHint().height());
        OndrelDigitos::usarNoCampo(&campo, 7);
        campo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&campo));
        QTest::mouseClick(&campo, Qt::LeftButton, {}, QPoint(100, campo.height() / 2));
        Interacao::digitar(&campo, QStringLiteral("4205407"));
        QCOMPARE(campo.text(), QStringLiteral("4205407"));
    }

    // Colar (Ctrl+V) um código com pontos, traços ou espaços: entram os dígitos; com dígitos demais, nada entra
    void colar_data()
    {
        QTest::addColumn<QString>("colado");
        QTest::addColumn<QString>("depois");
        QTest::newRow("com ponto e traço") << "42.054-07" << "4205407";
        QTest::newRow("com espaços") << " 4205407 " << "4205407";
        QTest::newRow("dígitos demais") << "42054070" << "";
    }
    void colar()
    {
        QFETCH(QString, colado);
        QFETCH(QString, depois);
        QLineEdit campo;
        OndrelDigitos::usarNoCampo(&campo, 7);
        campo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&campo));
        campo.setFocus();
        QGuiApplication::clipboard()->setText(colado);
        QTest::keyClick(&campo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(campo.text(), depois);
    }

    // O texto posto pelo programa (o gravado, só os dígitos) sai no padrão; um antigo mais longo que o padrão fica
    // inteiro, como veio
    void textoDoPrograma_data()
    {
        QTest::addColumn<QString>("posto");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("nove dígitos") << "110011100" << "1.1001.11.00";
        QTest::newRow("já com os pontos") << "1.1001.11.00" << "1.1001.11.00";
        QTest::newRow("vazio") << "" << "";
        QTest::newRow("mais longo que o padrão") << "11001110099" << "11001110099";
    }
    void textoDoPrograma()
    {
        QFETCH(QString, posto);
        QFETCH(QString, mostrado);
        QLineEdit campo;
        OndrelDigitos::usarNoCampo(&campo, 9, QStringLiteral("#.####.##.##"));
        campo.setText(QStringLiteral("1.1001.11.00"));
        campo.setText(posto);
        QCOMPARE(campo.text(), mostrado);
        QCOMPARE(OndrelDigitos::soDigitos(campo.text()), OndrelDigitos::soDigitos(posto));
    }

    // O texto que o campo já tinha quando passa a ser de dígitos sai no padrão
    void textoDeAntes()
    {
        QLineEdit campo(QStringLiteral("110011100"));
        OndrelDigitos::usarNoCampo(&campo, 9, QStringLiteral("#.####.##.##"));
        QCOMPARE(campo.text(), QStringLiteral("1.1001.11.00"));
    }

    // Um valor antigo com dígitos demais não trava o campo: o Backspace apaga, e o que sobra vai ao padrão
    void valorLongoSeApaga()
    {
        QLineEdit campo;
        OndrelDigitos::usarNoCampo(&campo, 9, QStringLiteral("#.####.##.##"));
        campo.setText(QStringLiteral("11001110099"));
        campo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&campo));
        campo.setFocus();
        campo.end(false);
        QTest::keyClick(&campo, Qt::Key_Backspace);
        QCOMPARE(campo.text(), QStringLiteral("1.1001.11.009"));
        Interacao::digitar(&campo, QStringLiteral("5"));
        QCOMPARE(campo.text(), QStringLiteral("1.1001.11.009"));
        QTest::keyClick(&campo, Qt::Key_Backspace);
        QTest::keyClick(&campo, Qt::Key_Backspace);
        QCOMPARE(campo.text(), QStringLiteral("1.1001.11.0"));
        Interacao::digitar(&campo, QStringLiteral("7"));
        QCOMPARE(campo.text(), QStringLiteral("1.1001.11.07"));
    }
};

QTEST_MAIN(TstCampoDeDigitos)
#include "tst_campodedigitos.moc"

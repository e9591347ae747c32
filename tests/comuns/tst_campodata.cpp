#include "comuns/CampoData.h"
#include "suporte/Interacao.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// O campo de data digitado como o usuário digita: com ou sem as barras, por cima da data mostrada, com o
// foco vindo do clique, do Tab ou de nenhum dos dois.
class TstCampoData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitarComOuSemBarras_data();
    void digitarComOuSemBarras();
    void dataQueNaoExisteFicaComoFoiDigitada_data();
    void dataQueNaoExisteFicaComoFoiDigitada();
    void pelaMetadeOuForaDoCampo_data();
    void pelaMetadeOuForaDoCampo();
    void escVoltaADataDeAntes();
    void apagarPelaDireitaEEsvaziar();
    void letraOuColar();
    void mesEAno();
    void dataEHora();
    void conferirDatasAntesDeGravar();
    void calendarioDoCampoVazioAbreEmHoje();
    void tabSaiDoCampo_data();
    void tabSaiDoCampo();
    void ctrlTabTrocaAAba();
    void fecharOFormularioComACampoDigitado_data();
    void fecharOFormularioComACampoDigitado();
};

namespace {

// Um formulário com o campo e um botão depois dele, na tela e com o foco no botão
struct Formulario
{
    QWidget janela;
    QFormLayout *form = new QFormLayout(&janela);
    QDateTimeEdit *campo = nullptr;
    QPushButton *depois = new QPushButton(QStringLiteral("Depois"), &janela);

    explicit Formulario(QDateTimeEdit *c, const QString &rotulo = QStringLiteral("Vencimento:"))
        : campo(c)
    {
        form->addRow(rotulo, campo);
        form->addRow(depois);
        janela.resize(360, 120);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QApplication::setActiveWindow(&janela);
        depois->setFocus();
    }

    QLineEdit *linha() const { return campo->findChild<QLineEdit *>(); }

    // Como o usuário chega ao campo antes de digitar
    void chegar(const QString &como)
    {
        if (como == QLatin1String("tab")) {
            campo->setFocus(Qt::TabFocusReason);
        } else if (como == QLatin1String("clique no meio") || como == QLatin1String("clique no começo")) {
            QLineEdit *l = linha();
            const QPoint ponto(como == QLatin1String("clique no meio") ? l->width() / 3 : 2, l->height() / 2);
            QTest::mouseClick(l, Qt::LeftButton, Qt::NoModifier, ponto);
        } else if (como == QLatin1String("ctrl+a")) {
            QTest::mouseClick(linha(), Qt::LeftButton, Qt::NoModifier, QPoint(linha()->width() / 2, linha()->height() / 2));
            QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        }
        // "sem foco": as teclas chegam ao campo sem que ele tenha o foco
    }
};

CampoData *campoDoTipo(const QString &tipo)
{
    if (tipo == QLatin1String("vazio"))
        return new CampoData;
    if (tipo == QLatin1String("opcional com data")) {
        auto *c = new CampoData;
        c->definir(QDate(2025, 3, 15));
        return c;
    }
    return new CampoData(QDate(2025, 3, 15));
}

// O campo de data das telas, em 15/03/2025, ou o editor de data e hora dos módulos compartilhados com a
// mesma digitação, em 15/03/2025 10:00
QDateTimeEdit *editorDoTipo(const QString &editor)
{
    if (editor == QLatin1String("data"))
        return new CampoData(QDate(2025, 3, 15));
    auto *campo = new QDateTimeEdit(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    CampoData::digitarComoData(campo);
    return campo;
}

} // namespace

void TstCampoData::digitarComOuSemBarras_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("como");
    QTest::addColumn<QString>("digitado");
    for (const char *tipo : {"vazio", "opcional com data", "sempre com data"})
        for (const char *como : {"sem foco", "tab", "clique no meio", "clique no começo", "ctrl+a"})
            for (const char *digitado : {"20122026", "20/12/2026"})
                QTest::addRow("%s, %s, %s", tipo, como, digitado) << tipo << como << digitado;
}

void TstCampoData::digitarComOuSemBarras()
{
    QFETCH(QString, tipo);
    QFETCH(QString, como);
    QFETCH(QString, digitado);
    Formulario f(campoDoTipo(tipo));
    auto *campo = static_cast<CampoData *>(f.campo);
    QSignalSpy mudou(campo, &QDateEdit::dateChanged);
    f.chegar(como);
    Interacao::digitar(campo, digitado);
    QCOMPARE(campo->text(), QStringLiteral("20/12/2026"));
    QCOMPARE(campo->data(), QDate(2026, 12, 20));
    QCOMPARE(campo->problema(), QString());
    QCOMPARE(mudou.count(), 1);
    // Sair do campo não muda nada
    f.depois->setFocus(Qt::TabFocusReason);
    QCOMPARE(campo->text(), QStringLiteral("20/12/2026"));
    QCOMPARE(campo->data(), QDate(2026, 12, 20));
}

void TstCampoData::dataQueNaoExisteFicaComoFoiDigitada_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mostrado");
    QTest::newRow("31 de fevereiro sem barras") << "31022027" << "31/02/2027";
    QTest::newRow("31 de fevereiro com barras") << "31/02/2027" << "31/02/2027";
    QTest::newRow("29 de fevereiro fora do bissexto") << "29022027" << "29/02/2027";
    QTest::newRow("mês 13") << "15132027" << "15/13/2027";
}

void TstCampoData::dataQueNaoExisteFicaComoFoiDigitada()
{
    QFETCH(QString, digitado);
    QFETCH(QString, mostrado);
    Formulario f(new CampoData(QDate(2025, 3, 15)), QStringLiteral("Início:"));
    auto *campo = static_cast<CampoData *>(f.campo);
    QSignalSpy mudou(campo, &QDateEdit::dateChanged);
    f.chegar(QStringLiteral("ctrl+a"));
    Interacao::digitar(campo, digitado);
    QCOMPARE(campo->text(), mostrado);
    QCOMPARE(campo->date(), QDate(2025, 3, 15));
    QCOMPARE(campo->problema(), QStringLiteral("Início: a data %1 não existe. Confira o dia e o mês.").arg(mostrado));

    // Enter diz o que há e o campo continua com o que foi digitado, selecionado para digitar por cima
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QTest::keyClick(campo, Qt::Key_Return);
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Data"));
    QCOMPARE(lida.texto, campo->problema());
    QCOMPARE(campo->text(), mostrado);
    QCOMPARE(f.janela.focusWidget(), campo);

    // Sair e voltar ao campo (pelo Tab e pelo clique) não troca a data por outra
    f.depois->setFocus(Qt::TabFocusReason);
    QCOMPARE(campo->text(), mostrado);
    campo->setFocus(Qt::TabFocusReason);
    QCOMPARE(campo->text(), mostrado);
    f.depois->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(f.linha(), Qt::LeftButton, Qt::NoModifier, QPoint(5, f.linha()->height() / 2));
    QCOMPARE(campo->text(), mostrado);
    QCOMPARE(campo->date(), QDate(2025, 3, 15));
    QCOMPARE(mudou.count(), 0);

    // Digitar de novo troca o que estava (voltando pelo Tab ou pelo clique, tudo fica selecionado)
    Interacao::digitar(campo, QStringLiteral("28022027"));
    QCOMPARE(campo->text(), QStringLiteral("28/02/2027"));
    QCOMPARE(campo->date(), QDate(2027, 2, 28));
    QCOMPARE(campo->problema(), QString());
}

void TstCampoData::pelaMetadeOuForaDoCampo_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("problema");
    QTest::newRow("pela metade") << "20122" << "a data \"20/12/2\" está pela metade. Digite o dia, o mês e o ano (ex.: 20/12/2026).";
    QTest::newRow("depois da última") << "01012031" << "a data 01/01/2031 passa de 31/12/2030, a última que este campo aceita.";
    QTest::newRow("antes da primeira") << "31121999" << "a data 31/12/1999 vem antes de 02/01/2000, a primeira que este campo aceita.";
    QTest::newRow("a mínima é o sem data") << "01012000" << "a data 01/01/2000 vem antes de 02/01/2000, a primeira que este campo aceita.";
}

void TstCampoData::pelaMetadeOuForaDoCampo()
{
    QFETCH(QString, digitado);
    QFETCH(QString, problema);
    // Como o "Agendado para:" dos chamados: 01/01/2000 é o "sem data"
    auto *campo = new CampoData(QDate(2025, 3, 15));
    campo->setMinimumDate(QDate(2000, 1, 1));
    campo->setMaximumDate(QDate(2030, 12, 31));
    campo->setSpecialValueText(QStringLiteral("sem data"));
    Formulario f(campo, QStringLiteral("Agendado para:"));
    f.chegar(QStringLiteral("tab"));
    Interacao::digitar(campo, digitado);
    QCOMPARE(campo->problema(), QStringLiteral("Agendado para: ") + problema);
    QCOMPARE(campo->date(), QDate(2025, 3, 15));
    QVERIFY(!campo->vazio());
}

void TstCampoData::escVoltaADataDeAntes()
{
    Formulario f(new CampoData(QDate(2025, 3, 15)));
    auto *campo = static_cast<CampoData *>(f.campo);
    f.chegar(QStringLiteral("tab"));
    Interacao::digitar(campo, QStringLiteral("3102"));
    QCOMPARE(campo->text(), QStringLiteral("31/02/"));
    QTest::keyClick(campo, Qt::Key_Escape);
    QCOMPARE(campo->text(), QStringLiteral("15/03/2025"));
    QCOMPARE(campo->problema(), QString());
    // A data mudada pelo programa também tira o que foi digitado
    Interacao::digitar(campo, QStringLiteral("3102"));
    campo->definir(QDate(2024, 1, 2));
    QCOMPARE(campo->text(), QStringLiteral("02/01/2024"));
    QCOMPARE(campo->problema(), QString());
}

void TstCampoData::apagarPelaDireitaEEsvaziar()
{
    Formulario f(new CampoData);
    auto *campo = static_cast<CampoData *>(f.campo);
    campo->definir(QDate(2026, 12, 20));
    f.chegar(QStringLiteral("clique no meio"));
    // O Backspace tira o último dígito, esteja o clique onde estiver; o Delete não tem o que apagar
    QTest::keyClick(campo, Qt::Key_Backspace);
    QCOMPARE(campo->text(), QStringLiteral("20/12/202"));
    QTest::keyClick(campo, Qt::Key_Delete);
    QCOMPARE(campo->text(), QStringLiteral("20/12/202"));
    Interacao::digitar(campo, QStringLiteral("7"));
    QCOMPARE(campo->data(), QDate(2027, 12, 20));
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QCOMPARE(campo->text(), QStringLiteral("20/1"));
    // Um campo que pode ficar vazio fica vazio quando se apaga tudo
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QVERIFY(campo->vazio());
    QCOMPARE(campo->data(), QDate());
    QCOMPARE(campo->problema(), QString());
    // O que sempre tem data diz que ficou em branco
    Formulario g(new CampoData(QDate(2025, 3, 15)), QStringLiteral("Pago em:"));
    auto *sempre = static_cast<CampoData *>(g.campo);
    g.chegar(QStringLiteral("ctrl+a"));
    QTest::keyClick(sempre, Qt::Key_Delete);
    QCOMPARE(sempre->text(), QString());
    QCOMPARE(sempre->date(), QDate(2025, 3, 15));
    QCOMPARE(sempre->problema(), QStringLiteral("Pago em: a data está em branco. Digite o dia, o mês e o ano (ex.: 20/12/2026)."));
}

void TstCampoData::letraOuColar()
{
    Formulario f(new CampoData);
    auto *campo = static_cast<CampoData *>(f.campo);
    campo->definir(QDate(2025, 3, 15));
    f.chegar(QStringLiteral("tab"));
    Interacao::digitar(campo, QStringLiteral("x/ "));
    QCOMPARE(campo->text(), QStringLiteral("15/03/2025"));
    QCOMPARE(campo->data(), QDate(2025, 3, 15));
    QApplication::clipboard()->setText(QStringLiteral(" 20/12/2026 "));
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(campo->data(), QDate(2026, 12, 20));
}

void TstCampoData::mesEAno()
{
    auto *campo = new CampoData(QDate(2026, 8, 1));
    campo->setDisplayFormat(QStringLiteral("MM/yyyy"));
    Formulario f(campo, QStringLiteral("A partir de:"));
    f.chegar(QStringLiteral("clique no meio"));
    Interacao::digitar(campo, QStringLiteral("032027"));
    QCOMPARE(campo->text(), QStringLiteral("03/2027"));
    QCOMPARE(campo->date(), QDate(2027, 3, 1));
    // Mais dígitos depois da data completa não cabem; selecionar tudo e digitar troca
    Interacao::digitar(campo, QStringLiteral("4"));
    QCOMPARE(campo->text(), QStringLiteral("03/2027"));
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    Interacao::digitar(campo, QStringLiteral("13/2027"));
    QCOMPARE(campo->text(), QStringLiteral("13/2027"));
    QCOMPARE(campo->date(), QDate(2027, 3, 1));
    QCOMPARE(campo->problema(), QStringLiteral("A partir de: a data 13/2027 não existe. Confira o mês."));
}

void TstCampoData::dataEHora()
{
    auto *editor = new QDateTimeEdit(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    editor->setCalendarPopup(true);
    editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    CampoData::digitarComoData(editor);
    Formulario f(editor, QStringLiteral("Quando:"));
    f.chegar(QStringLiteral("clique no meio"));
    Interacao::digitar(editor, QStringLiteral("201220261430"));
    QCOMPARE(editor->text(), QStringLiteral("20/12/2026 14:30"));
    QCOMPARE(editor->dateTime(), QDateTime(QDate(2026, 12, 20), QTime(14, 30)));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    Interacao::digitar(editor, QStringLiteral("20/12/2026 25:00"));
    QCOMPARE(editor->dateTime(), QDateTime(QDate(2026, 12, 20), QTime(14, 30)));
    QCOMPARE(CampoData::problemaDe(editor),
             QStringLiteral("Quando: a data 20/12/2026 25:00 não existe. Confira o dia, o mês e a hora."));
}

void TstCampoData::conferirDatasAntesDeGravar()
{
    Formulario f(new CampoData(QDate(2025, 3, 15)), QStringLiteral("Início:"));
    auto *campo = static_cast<CampoData *>(f.campo);
    auto *outro = new CampoData(QDate(2025, 3, 15));
    f.form->addRow(QStringLiteral("Fim:"), outro);
    QVERIFY(CampoData::conferirDatas(&f.janela));
    f.chegar(QStringLiteral("tab"));
    Interacao::digitar(campo, QStringLiteral("31022027"));
    // O botão de gravar clicado sem o campo perder o foco (um atalho, o Enter do diálogo): a conferência diz
    // o problema e devolve o foco ao campo
    f.depois->setFocus(Qt::MouseFocusReason);
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QVERIFY(!CampoData::conferirDatas(&f.janela));
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.texto, QStringLiteral("Início: a data 31/02/2027 não existe. Confira o dia e o mês."));
    QCOMPARE(f.janela.focusWidget(), campo);
    QCOMPARE(f.linha()->selectedText(), QStringLiteral("31/02/2027"));
    // Um campo desativado não segura a gravação
    campo->setEnabled(false);
    QVERIFY(CampoData::conferirDatas(&f.janela));
}

void TstCampoData::calendarioDoCampoVazioAbreEmHoje()
{
    Formulario f(new CampoData);
    auto *campo = static_cast<CampoData *>(f.campo);
    // O clique na seta (fora da linha de texto) abre o calendário no mês de hoje, e o campo continua vazio
    QTest::mouseClick(campo, Qt::LeftButton, Qt::NoModifier, QPoint(campo->width() - 6, campo->height() / 2));
    QCalendarWidget *calendario = campo->calendarWidget();
    QVERIFY(calendario);
    QVERIFY(Interacao::esperar([calendario]() { return calendario->isVisible(); }));
    QCOMPARE(calendario->yearShown(), QDate::currentDate().year());
    QCOMPARE(calendario->monthShown(), QDate::currentDate().month());
    QVERIFY(campo->vazio());
    calendario->window()->close();
    QVERIFY(campo->vazio());
}

void TstCampoData::tabSaiDoCampo_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("como");
    QTest::addColumn<bool>("paraTras");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QString>("problema");
    const QString naoExiste = QStringLiteral("Vencimento: a data %1 não existe. Confira o dia e o mês.");
    const QString naoExisteComHora = QStringLiteral("Vencimento: a data %1 não existe. Confira o dia, o mês e a hora.");
    // "ao abrir": o campo é o primeiro do diálogo e já tem o foco; Ctrl+A e a data
    for (const char *como : {"ao abrir", "tab", "ctrl+a"})
        for (const bool tras : {false, true}) {
            const char *tecla = tras ? "Shift+Tab" : "Tab";
            QTest::addRow("data, %s, %s, que existe", como, tecla) << "data" << como << tras << "28122026" << "28/12/2026" << "";
            QTest::addRow("data, %s, %s, 31 de fevereiro", como, tecla)
                << "data" << como << tras << "31022027" << "31/02/2027" << naoExiste.arg(QStringLiteral("31/02/2027"));
            QTest::addRow("data, %s, %s, pela metade", como, tecla)
                << "data" << como << tras << "2812" << "28/12/"
                << "Vencimento: a data \"28/12/\" está pela metade. Digite o dia, o mês e o ano (ex.: 20/12/2026).";
            QTest::addRow("data e hora, %s, %s, que existe", como, tecla)
                << "data e hora" << como << tras << "281220261430" << "28/12/2026 14:30" << "";
            QTest::addRow("data e hora, %s, %s, 30 de fevereiro", como, tecla)
                << "data e hora" << como << tras << "300220270930" << "30/02/2027 09:30"
                << naoExisteComHora.arg(QStringLiteral("30/02/2027 09:30"));
        }
}

// Tab e Shift+Tab saem do campo de data como de qualquer outro, na primeira vez, e o que se digita em seguida
// vai para o campo seguinte (ou o de antes); a data digitada fica como foi, também a que não existe, e é a
// conferência antes de gravar que a recusa
void TstCampoData::tabSaiDoCampo()
{
    QFETCH(QString, editor);
    QFETCH(QString, como);
    QFETCH(bool, paraTras);
    QFETCH(QString, digitado);
    QFETCH(QString, mostrado);
    QFETCH(QString, problema);
    QDateTimeEdit *campo = editorDoTipo(editor);
    const QDateTime antesDoCampo = campo->dateTime();
    Formulario f(campo);
    auto *antes = new QLineEdit;
    f.form->insertRow(0, QStringLiteral("Antes:"), antes);
    auto *depois = new QLineEdit;
    f.form->insertRow(2, QStringLiteral("Depois:"), depois);
    QWidget::setTabOrder(antes, campo);
    QWidget::setTabOrder(campo, depois);
    QApplication::processEvents();
    if (como == QLatin1String("ao abrir")) {
        campo->setFocus(Qt::ActiveWindowFocusReason);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    } else {
        f.chegar(como);
    }
    Interacao::digitar(campo, digitado);
    QCOMPARE(campo->text(), mostrado);

    QTest::keyClick(campo, paraTras ? Qt::Key_Backtab : Qt::Key_Tab, paraTras ? Qt::ShiftModifier : Qt::NoModifier);
    QLineEdit *destino = paraTras ? antes : depois;
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(destino));
    Interacao::digitar(QApplication::focusWidget(), QStringLiteral("Lages"));
    QCOMPARE(destino->text(), QStringLiteral("Lages"));
    QCOMPARE(campo->text(), mostrado);
    QCOMPARE(CampoData::problemaDe(campo), problema);
    if (problema.isEmpty()) {
        QCOMPARE(campo->dateTime().toString(campo->displayFormat()), mostrado);
        QVERIFY(CampoData::conferirDatas(&f.janela));
        return;
    }
    QCOMPARE(campo->dateTime(), antesDoCampo);
    // A gravação recusa o que não é data, dizendo o que há, e volta ao campo
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QVERIFY(!CampoData::conferirDatas(&f.janela));
    QCOMPARE(lida.texto, problema);
    QCOMPARE(f.janela.focusWidget(), static_cast<QWidget *>(campo));
}

// Ctrl+Tab com o foco no campo de data troca a aba, como em qualquer campo da ficha
void TstCampoData::ctrlTabTrocaAAba()
{
    QWidget janela;
    auto *lay = new QVBoxLayout(&janela);
    auto *abas = new QTabWidget(&janela);
    lay->addWidget(abas);
    auto *pagina = new QWidget;
    auto *form = new QFormLayout(pagina);
    auto *campo = new CampoData(QDate(2025, 3, 15));
    form->addRow(QStringLiteral("Início:"), campo);
    abas->addTab(pagina, QStringLiteral("Dados"));
    abas->addTab(new QLineEdit, QStringLiteral("Mais"));
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    QApplication::setActiveWindow(&janela);
    campo->setFocus(Qt::TabFocusReason);
    Interacao::digitar(campo, QStringLiteral("3102"));
    QTest::keyClick(campo, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(abas->currentIndex(), 1);
    QCOMPARE(campo->text(), QStringLiteral("31/02/"));
}

void TstCampoData::fecharOFormularioComACampoDigitado_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("soAPagina");
    QTest::newRow("campo de data") << "data" << false;
    QTest::newRow("página com o campo de data") << "data" << true;
    QTest::newRow("editor de data e hora") << "data e hora" << false;
}

// A ficha que sai com o foco no campo, no meio da digitação, e a janela continua (a tela trocada na janela
// principal, a página que sai): o editor perde o foco já se desfazendo. A digitação do campo sai antes dele e
// não lê nada do editor desfeito em parte; a do editor de data e hora dos módulos compartilhados se desliga
// nesse primeiro evento, sem ler o editor
void TstCampoData::fecharOFormularioComACampoDigitado()
{
    QFETCH(QString, editor);
    QFETCH(bool, soAPagina);
    QDateTimeEdit *campo = editorDoTipo(editor);
    // Quem vê os eventos do editor antes da digitação: conta os que chegam com ele já desfeito em parte
    // (sem a parte de QDateTimeEdit) e a digitação ainda ligada a ele
    struct Sonda : QObject
    {
        int comADigitacao = 0;
        int focoQueSai = 0;
        bool eventFilter(QObject *alvo, QEvent *e) override
        {
            if (qobject_cast<QDateTimeEdit *>(alvo) || e->type() != QEvent::FocusOut)
                return false;
            ++focoQueSai;
            if (alvo->findChild<QObject *>(QStringLiteral("digitacaoDeData"), Qt::FindDirectChildrenOnly))
                ++comADigitacao;
            return false;
        }
    } sonda;
    auto *pagina = new QWidget;
    auto *lay = new QVBoxLayout(pagina);
    lay->addWidget(campo);
    Formulario f(new CampoData(QDate(2025, 3, 15)));
    f.form->addRow(QStringLiteral("Vencimento:"), pagina);
    QApplication::processEvents();
    campo->installEventFilter(&sonda);
    campo->setFocus(Qt::TabFocusReason);
    Interacao::digitar(campo, QStringLiteral("3102"));
    QVERIFY(campo->hasFocus());
    if (soAPagina)
        delete pagina;
    else
        delete campo;
    QVERIFY(f.janela.isVisible());
    QVERIFY2(sonda.focoQueSai == 1, "o editor não perdeu o foco na destruição: o teste não passou pelo caminho");
    if (editor == QLatin1String("data"))
        QCOMPARE(sonda.comADigitacao, 0);
}

QTEST_MAIN(TstCampoData)
#include "tst_campodata.moc"

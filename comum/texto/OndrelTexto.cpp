#include "comum/texto/OndrelTexto.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QUrl>
#include <QWidget>

#include <QtMath>

namespace OndrelTexto {

namespace {

const QString kMarca = QStringLiteral("ondrel_texto_puro");

// O texto informativo da caixa fica num rótulo à parte, criado só quando alguém o põe e sempre em
// Qt::AutoText (o setTextFormat da caixa vale só para o texto principal); o rótulo de um QInputDialog ou de
// um QProgressDialog também é criado por ele. Na hora em que a janela aparece, todos vão para texto puro.
class FormatoPuro : public QObject
{
public:
    explicit FormatoPuro(QWidget *janela)
        : QObject(janela)
    {
        setObjectName(kMarca);
    }

    static void aplicar(QWidget *janela)
    {
        if (auto *caixa = qobject_cast<QMessageBox *>(janela))
            caixa->setTextFormat(Qt::PlainText);
        for (QLabel *r : janela->findChildren<QLabel *>())
            r->setTextFormat(Qt::PlainText);
    }

    static void instalar(QWidget *janela)
    {
        aplicar(janela);
        if (!janela->findChild<QObject *>(kMarca, Qt::FindDirectChildrenOnly))
            janela->installEventFilter(new FormatoPuro(janela));
    }

    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show || evento->type() == QEvent::Polish)
            aplicar(static_cast<QWidget *>(alvo));
        // Antes da conta do tamanho que a caixa faz ao aparecer
        if (evento->type() == QEvent::Show)
            if (auto *caixa = qobject_cast<QMessageBox *>(alvo))
                larguraDoTitulo(caixa);
        return false;
    }

private:
    // O título inteiro na barra da janela: a caixa do Qt reserva só 50 px além do título, e o gerenciador de janelas
    // põe ali o ícone e os botões (fechar, maximizar...), numa letra que costuma ser maior e em negrito. Com um texto
    // curto, um título como "Avisos aos inquilinos e condôminos" saía cortado
    static void larguraDoTitulo(QMessageBox *caixa)
    {
        auto *grade = qobject_cast<QGridLayout *>(caixa->layout());
        if (!grade)
            return;
        QFont fonte = QApplication::font("QMdiSubWindowTitleBar");
        fonte.setBold(true);
        int largura = qCeil(QFontMetricsF(fonte).horizontalAdvance(caixa->windowTitle()) * 1.15) + kBotoesDaMoldura;
        if (const QScreen *tela = caixa->screen())
            largura = qMin(largura, tela->availableGeometry().width() * 9 / 10);
        const char *const kLargura = "ondrelLarguraDoTitulo";
        const int antes = caixa->property(kLargura).toInt();
        if (antes == largura)
            return;
        for (int i = 0; i < grade->count(); ++i) {
            QSpacerItem *espaco = grade->itemAt(i)->spacerItem();
            if (antes > 0 && espaco && espaco->sizeHint() == QSize(antes, 0)) {
                espaco->changeSize(largura, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
                grade->invalidate();
                caixa->setProperty(kLargura, largura);
                return;
            }
        }
        grade->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grade->rowCount(), 0, 1,
                       grade->columnCount());
        caixa->setProperty(kLargura, largura);
    }

    // O que o gerenciador de janelas ocupa na barra do título além do texto: o ícone e três botões
    static constexpr int kBotoesDaMoldura = 160;
};

QMessageBox::StandardButton mostrar(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto,
                                    QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao, bool html)
{
    QMessageBox janela(icone, titulo, texto, QMessageBox::NoButton, pai);
    if (html)
        janela.setTextFormat(Qt::RichText);
    else
        prepararCaixa(&janela);
    // Os botões na ordem dos valores, o padrão como nas caixas prontas do Qt: o pedido, ou o primeiro de aceitar
    for (uint mascara = QMessageBox::FirstButton; mascara <= QMessageBox::LastButton; mascara <<= 1) {
        const uint botao = uint(botoes) & mascara;
        if (!botao)
            continue;
        QPushButton *b = janela.addButton(QMessageBox::StandardButton(botao));
        if (janela.defaultButton())
            continue;
        if ((padrao == QMessageBox::NoButton && janela.buttonRole(b) == QMessageBox::AcceptRole)
            || (padrao != QMessageBox::NoButton && botao == uint(padrao)))
            janela.setDefaultButton(b);
    }
    if (janela.exec() == -1)
        return QMessageBox::Cancel;
    return janela.standardButton(janela.clickedButton());
}

} // namespace

void prepararCaixa(QMessageBox *caixa) { FormatoPuro::instalar(caixa); }

void prepararDialogo(QDialog *dialogo) { FormatoPuro::instalar(dialogo); }

QMessageBox::StandardButton caixa(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto,
                                  QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    return mostrar(pai, icone, titulo, texto, botoes, padrao, false);
}

QMessageBox::StandardButton caixaHtml(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &html,
                                      QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    return mostrar(pai, icone, titulo, html, botoes, padrao, true);
}

QMessageBox::StandardButton perguntar(QWidget *pai, const QString &titulo, const QString &texto,
                                      QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    return mostrar(pai, QMessageBox::Question, titulo, texto, botoes, padrao, false);
}

void informar(QWidget *pai, const QString &titulo, const QString &texto)
{
    mostrar(pai, QMessageBox::Information, titulo, texto, QMessageBox::Ok, QMessageBox::NoButton, false);
}

void avisar(QWidget *pai, const QString &titulo, const QString &texto)
{
    mostrar(pai, QMessageBox::Warning, titulo, texto, QMessageBox::Ok, QMessageBox::NoButton, false);
}

void erro(QWidget *pai, const QString &titulo, const QString &texto)
{
    mostrar(pai, QMessageBox::Critical, titulo, texto, QMessageBox::Ok, QMessageBox::NoButton, false);
}

void rotulo(QLabel *r, const QString &texto)
{
    r->setTextFormat(Qt::PlainText);
    r->setText(texto);
}

QLabel *novoRotulo(const QString &texto, QWidget *pai)
{
    auto *r = new QLabel(pai);
    rotulo(r, texto);
    return r;
}

QString escapar(const QString &texto)
{
    QString s = texto.toHtmlEscaped();
    s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return s;
}

QString dica(const QString &texto)
{
    // Um texto que o Qt não toma por HTML já aparece na dica como está, com as quebras de linha
    if (!Qt::mightBeRichText(texto))
        return texto;
    // <qt> obriga a dica a ler HTML; dentro dele só o texto escapado, com os espaços como foram digitados
    return QLatin1String("<qt><span style=\"white-space: pre-wrap\">") + escapar(texto) + QLatin1String("</span></qt>");
}

void dica(QWidget *alvo, const QString &texto)
{
    alvo->setToolTip(dica(texto));
}

QString juntarDica(const QString &texto, const QString &dicaPronta)
{
    if (dicaPronta.isEmpty())
        return dica(texto);
    if (!Qt::mightBeRichText(dicaPronta))
        return dica(texto + QLatin1String("\n\n") + dicaPronta);
    // A pronta é HTML: vai como está, depois do texto escapado
    QString corpo = dicaPronta.trimmed();
    if (corpo.startsWith(QLatin1String("<qt>"), Qt::CaseInsensitive) && corpo.endsWith(QLatin1String("</qt>"), Qt::CaseInsensitive))
        corpo = corpo.mid(4, corpo.size() - 9);
    return QLatin1String("<qt><span style=\"white-space: pre-wrap\">") + escapar(texto) + QLatin1String("</span><br><br>") + corpo
           + QLatin1String("</qt>");
}

bool enderecoWeb(const QString &endereco)
{
    const QUrl u(endereco.trimmed(), QUrl::StrictMode);
    const QString esquema = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (esquema == QLatin1String("http") || esquema == QLatin1String("https"));
}

bool abrirEndereco(const QString &endereco)
{
    if (!enderecoWeb(endereco))
        return false;
    return QDesktopServices::openUrl(QUrl(endereco.trimmed(), QUrl::StrictMode));
}

} // namespace OndrelTexto

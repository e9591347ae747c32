#include "comuns/TextoPuro.h"

#include <QLabel>
#include <QWidget>

namespace TextoPuro {

void prepararCaixa(QMessageBox *caixa)
{
    caixa->setTextFormat(Qt::PlainText);
}

QMessageBox::StandardButton perguntar(QWidget *pai, const QString &titulo, const QString &texto,
                                      QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    QMessageBox caixa(QMessageBox::Question, titulo, texto, botoes, pai);
    prepararCaixa(&caixa);
    if (padrao != QMessageBox::NoButton && (botoes & padrao))
        caixa.setDefaultButton(padrao);
    caixa.exec();
    return caixa.standardButton(caixa.clickedButton());
}

bool confirmar(QWidget *pai, const QString &titulo, const QString &texto)
{
    return perguntar(pai, titulo, texto) == QMessageBox::Yes;
}

static void mostrar(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto)
{
    QMessageBox caixa(icone, titulo, texto, QMessageBox::Ok, pai);
    prepararCaixa(&caixa);
    caixa.exec();
}

void informar(QWidget *pai, const QString &titulo, const QString &texto)
{
    mostrar(pai, QMessageBox::Information, titulo, texto);
}

void avisar(QWidget *pai, const QString &titulo, const QString &texto)
{
    mostrar(pai, QMessageBox::Warning, titulo, texto);
}

void erro(QWidget *pai, const QString &titulo, const QString &texto)
{
    mostrar(pai, QMessageBox::Critical, titulo, texto);
}

void resultado(QWidget *pai, bool ok, const QString &titulo, const QString &texto)
{
    mostrar(pai, ok ? QMessageBox::Information : QMessageBox::Warning, titulo, texto);
}

void rotulo(QLabel *r, const QString &texto)
{
    r->setTextFormat(Qt::PlainText);
    r->setText(texto);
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
    if (texto.isEmpty())
        return QString();
    // <qt> obriga a dica a ler HTML; dentro dele só o texto escapado, com os espaços como foram digitados
    return QLatin1String("<qt><span style=\"white-space: pre-wrap\">") + escapar(texto) + QLatin1String("</span></qt>");
}

void dica(QWidget *alvo, const QString &texto)
{
    alvo->setToolTip(dica(texto));
}

} // namespace TextoPuro

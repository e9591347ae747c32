#pragma once

#include <QMessageBox>
#include <QString>

// As caixas de mensagem das telas dos interessados, sempre em texto puro: um nome digitado com
// marcação aparece como foi digitado, não vira formatação
namespace CrmCaixa {

inline QMessageBox::StandardButton mostrar(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto,
                                           QMessageBox::StandardButtons botoes = QMessageBox::Ok)
{
    QMessageBox caixa(icone, titulo, texto, botoes, pai);
    caixa.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(caixa.exec());
}

inline void informar(QWidget *pai, const QString &titulo, const QString &texto)
{
    mostrar(pai, QMessageBox::Information, titulo, texto);
}

inline void alertar(QWidget *pai, const QString &titulo, const QString &texto)
{
    mostrar(pai, QMessageBox::Warning, titulo, texto);
}

inline QMessageBox::StandardButton perguntar(QWidget *pai, const QString &titulo, const QString &texto,
                                             QMessageBox::StandardButtons botoes)
{
    return mostrar(pai, QMessageBox::Question, titulo, texto, botoes);
}

} // namespace CrmCaixa

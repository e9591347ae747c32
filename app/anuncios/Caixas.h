#pragma once

#include <QMessageBox>
#include <QString>

// As caixas de mensagem dos anúncios, sempre em texto puro: um título ou um nome com marcação aparece
// como foi digitado, sem virar formatação
namespace CaixasAnuncios {

inline bool perguntar(QWidget *pai, const QString &titulo, const QString &texto)
{
    QMessageBox caixa(QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No, pai);
    caixa.setTextFormat(Qt::PlainText);
    caixa.setDefaultButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

inline void mostrar(QWidget *pai, bool ok, const QString &titulo, const QString &texto)
{
    QMessageBox caixa(ok ? QMessageBox::Information : QMessageBox::Warning, titulo, texto, QMessageBox::Ok, pai);
    caixa.setTextFormat(Qt::PlainText);
    caixa.exec();
}

inline void informar(QWidget *pai, const QString &titulo, const QString &texto) { mostrar(pai, true, titulo, texto); }
inline void avisar(QWidget *pai, const QString &titulo, const QString &texto) { mostrar(pai, false, titulo, texto); }

} // namespace CaixasAnuncios

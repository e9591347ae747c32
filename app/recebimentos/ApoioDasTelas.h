#pragma once

#include <QJsonValue>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QWidget>

// O que as telas da baixa automática fazem igual: o id que vem do servidor como texto ou número, o texto do
// servidor posto num rótulo rico (escapado, com as quebras de linha), as caixas de aviso que mostram o texto
// como veio, sem interpretar marcação, e a senha tirada do campo sem deixar cópia nele.
namespace ApoioDasTelas {

// Texto do servidor dentro de um rótulo rico: os sinais de HTML escapados e as quebras de linha mantidas
inline QString paraHtml(const QString &texto)
{
    QString h = texto.toHtmlEscaped();
    h.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return h;
}

// Caixa de aviso com o texto puro (o do servidor pode ter "<" e não é marcação)
inline void avisar(QWidget *pai, const QString &titulo, const QString &texto)
{
    QMessageBox caixa(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, pai);
    caixa.setTextFormat(Qt::PlainText);
    caixa.exec();
}

// Tira o texto do campo sem deixar cópia nele: setText solta a memória do campo sem copiá-la e esvazia o
// histórico do desfazer (clear() sozinho guardaria ali o texto apagado); quem chama fica com a única
// referência ao texto, para apagá-lo ou entregá-lo a quem apaga
inline QString tirarDoCampo(QLineEdit *campo)
{
    QString texto = campo->text();
    campo->setText(QString());
    campo->clear();
    return texto;
}

} // namespace ApoioDasTelas

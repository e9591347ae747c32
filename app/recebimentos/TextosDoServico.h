#pragma once

#include <QJsonValue>
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <cmath>

// O que as telas da baixa automática fazem igual com as respostas do servidor: o id que vem como texto ou
// número, o texto do servidor posto num rótulo rico (escapado, com as quebras de linha) e as caixas de aviso
// que mostram o texto como veio, sem interpretar marcação.
namespace TextosDoServico {

// Um id da resposta como texto; um número vira o seu decimal simples ("42", não "42.0" nem "4.2e+01")
inline QString idComoTexto(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return QString();
}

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

} // namespace TextosDoServico

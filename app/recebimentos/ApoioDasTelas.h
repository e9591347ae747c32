#pragma once

#include <QJsonValue>
#include <QLineEdit>
#include <QString>
#include <QWidget>

// O que as telas da baixa automática fazem igual: a senha tirada do campo sem deixar cópia nele. (O texto do
// servidor vai à tela pelo TextoPuro, como todo dado.)
namespace ApoioDasTelas {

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

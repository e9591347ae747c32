#include "comum/digitos/CampoDeDigitos.h"
#include "comum/digitos/OndrelDigitos.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace {

bool ehDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

class Validador final : public QValidator
{
public:
    Validador(QLineEdit *campo, int digitos, const QString &padrao)
        : QValidator(campo), m_maximo(digitos), m_padrao(padrao)
    {
        // A tecla que apagou diz para que lado vai o dígito de um separador apagado
        campo->installEventFilter(this);
    }

    State validate(QString &texto, int &posicao) const override
    {
        QString digitos;
        int antes = 0;
        for (int i = 0; i < texto.size(); ++i) {
            if (!ehDigito(texto.at(i)))
                continue;
            digitos += texto.at(i);
            if (i < posicao)
                ++antes;
        }
        // Só um separador saiu (Backspace ou Delete sobre ele): sai o dígito daquele lado, senão o separador
        // voltaria e a tecla não faria nada
        if (m_naTecla && !m_padrao.isEmpty() && texto.size() < m_anterior.size()
            && digitos == OndrelDigitos::soDigitos(m_anterior)) {
            const int indice = m_apagouParaFrente ? antes : antes - 1;
            if (indice >= 0 && indice < digitos.size()) {
                digitos.remove(indice, 1);
                antes = indice;
            }
        }
        // Passar do número de dígitos só por uma edição que os aumenta: um valor antigo mais longo ainda se apaga
        if (digitos.size() > m_maximo && digitos.size() > OndrelDigitos::soDigitos(m_anterior).size())
            return Invalid;
        texto = formatar(digitos);
        posicao = depoisDoDigito(texto, antes);
        m_anterior = texto;
        return Acceptable;
    }

    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress || m_naTecla)
            return QValidator::eventFilter(alvo, evento);
        // A tecla passa pelo campo aqui mesmo, marcada: só uma edição do usuário apaga o dígito ao lado do
        // separador (um texto posto pelo programa, mais curto por não ter os separadores, fica como veio)
        m_apagouParaFrente = static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Delete;
        m_anterior = static_cast<QLineEdit *>(alvo)->text();
        m_naTecla = true;
        alvo->event(evento);
        m_naTecla = false;
        return true;
    }

private:
    QString formatar(const QString &digitos) const
    {
        if (m_padrao.isEmpty())
            return digitos;
        QString saida;
        int usados = 0;
        for (const QChar c : m_padrao) {
            if (usados == digitos.size())
                break;
            if (c == QLatin1Char('#'))
                saida += digitos.at(usados++);
            else
                saida += c;
        }
        // Mais dígitos que o padrão (um valor antigo gravado): ficam no fim, nenhum se perde
        return saida + digitos.mid(usados);
    }

    static int depoisDoDigito(const QString &texto, int quantos)
    {
        if (quantos <= 0)
            return 0;
        int vistos = 0;
        for (int i = 0; i < texto.size(); ++i)
            if (ehDigito(texto.at(i)) && ++vistos == quantos)
                return i + 1;
        return int(texto.size());
    }

    const int m_maximo;
    const QString m_padrao;
    mutable QString m_anterior;
    bool m_apagouParaFrente = false;
    bool m_naTecla = false;
};

} // namespace

namespace OndrelDigitos {

void usarNoCampo(QLineEdit *campo, int digitos, const QString &padrao)
{
    campo->setInputMask(QString());
    campo->setValidator(new Validador(campo, digitos, padrao));
    // O texto que já estava passa pelo mesmo formato (o mesmo texto posto de novo não seria conferido)
    const QString texto = campo->text();
    campo->clear();
    campo->setText(texto);
}

} // namespace OndrelDigitos

/*
 * Converts, checks and masks the texts that Brazilian forms hold, such as dates, hours, numbers,
 * CPF, CNPJ, CRP and phones. Conversions take unreadable input without failing and fall back to a
 * value such as an empty string or zero. Masks reduce the field's text to its meaningful
 * characters, rebuild it and write it back through escrever with signals blocked. Checks come in
 * three layers: plain functions that only answer, those called while typing, which paint a red
 * border through marcar, and those that install an event filter to warn once the focus leaves the
 * field.
 */
#include "comuns/Fmt.h"

#include "comum/datas/OndrelDatas.h"
#include "comum/digitos/OndrelDigitos.h"
#include "comuns/TextoPuro.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QTimer>

#include <functional>

namespace Fmt {

namespace {

const QString estiloInvalido = QStringLiteral("QLineEdit { border: 1px solid #E24B4A; }");

QString digitos(const QString &texto)
{
    return OndrelDigitos::soDigitos(texto);
}

// Upper case comes first because the filter keeps only digits and A-Z: "ab.1" gives "AB1", while
// filtering first would lose the letters.
QString caracteresCnpj(const QString &texto)
{
    static const QRegularExpression foraDoCnpj(QStringLiteral("[^0-9A-Z]"));
    QString r = texto.toUpper();
    r.remove(foraDoCnpj);
    return r;
}

// Pads to two digits but never cuts, so 5 gives "05" and 100 stays "100".
QString doisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Texto de horas de uma contagem de minutos: 90 → 01h30, 6000 → 100h00.
QString textoHoras(int minutos)
{
    return QStringLiteral("%1h%2").arg(doisDigitos(minutos / 60), doisDigitos(minutos % 60));
}

// The empty first entry makes the index equal to the day number, from 1 for Domingo to 7 for
// Sábado.
const QStringList &diasDaSemana()
{
    static const QStringList dias = {QString(),
                                     QStringLiteral("Domingo"),
                                     QStringLiteral("Segunda"),
                                     QStringLiteral("Terça"),
                                     QStringLiteral("Quarta"),
                                     QStringLiteral("Quinta"),
                                     QStringLiteral("Sexta"),
                                     QStringLiteral("Sábado")};
    return dias;
}

const QLocale &localeBr()
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br;
}

const QLocale &localeSql()
{
    // Números guardados não têm agrupamento: "1,500" não é mil e quinhentos.
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    return c;
}

QString comPadrao(const QString &digs, const QString &padrao) { return OndrelDatas::noPadrao(digs, padrao); }

// Writes a masked text without emitting textChanged, so a mask called from a change signal does
// not trigger itself again. The earlier blocking state is restored instead of a plain false, which
// keeps a block the caller had already set. The caret ends after the last character.
void escrever(QLineEdit *campo, const QString &texto)
{
    const bool antes = campo->blockSignals(true);
    campo->setText(texto);
    campo->setCursorPosition(texto.size());
    campo->blockSignals(antes);
}

void mascarar(QLineEdit *campo, int maximo, const QString &padrao)
{
    escrever(campo, comPadrao(digitos(campo->text()).left(maximo), padrao));
}

// A negative maximum means no limit.
QString limitar(const QString &digs, int maximo)
{
    return maximo >= 0 && digs.size() > maximo ? digs.left(maximo) : digs;
}

// Stops at one character, so "000" becomes "0" and not an empty text.
QString semZerosAEsquerda(QString digs)
{
    while (digs.size() > 1 && digs.at(0) == QLatin1Char('0'))
        digs.remove(0, 1);
    return digs;
}

// Replaces the field's whole style sheet, and clears it when valid, so a field marked here cannot
// keep a style sheet of its own.
void marcar(QLineEdit *campo, bool invalido) { campo->setStyleSheet(invalido ? estiloInvalido : QString()); }

// Vigia a saída do campo: com valor inválido avisa e devolve o foco para corrigir.
class FocoAvisoFilter final : public QObject
{
public:
    // The field is the parent of the filter, so the filter dies with it and m_campo does not
    // outlive its target. What counts as empty and as valid comes from the caller, which lets one
    // class serve all the kinds of field.
    FocoAvisoFilter(QLineEdit *campo, std::function<bool(const QString &)> vazio,
                    std::function<bool(const QString &)> valido, const QString &mensagem)
        : QObject(campo), m_campo(campo), m_vazio(std::move(vazio)), m_valido(std::move(valido)),
          m_mensagem(mensagem)
    {
    }
    ~FocoAvisoFilter() override = default;

    bool eventFilter(QObject *observado, QEvent *evento) override
    {
        if (observado != m_campo)
            return QObject::eventFilter(observado, evento);
        const QString texto = m_campo->text();
        if (evento->type() == QEvent::FocusIn) {
            // On entry the red border goes away only for an empty or half-filled text, where "_"
            // stands for a position still to be typed; a complete invalid value stays marked while
            // it is being corrected.
            if (m_vazio(texto) || texto.contains(QLatin1Char('_')))
                marcar(m_campo, false);
        } else if (evento->type() == QEvent::FocusOut) {
            if (m_vazio(texto) || m_valido(texto))
                marcar(m_campo, false);
            else
                QTimer::singleShot(0, this, [this]() { avisar(); });
        }
        // The event is passed on in both cases, so the field still handles its own focus change.
        return QObject::eventFilter(observado, evento);
    }

private:
    // O aviso sai logo depois do evento, não dentro dele: a janela que fecha ou o campo que é
    // destruído levam o foco embora sem abrir uma caixa modal no meio do fechamento.
    void avisar()
    {
        // Checks everything again because time has passed since the focus left: the field may be
        // hidden by now, or its text may have been corrected by code.
        if (!m_campo->isVisible())
            return;
        const QString texto = m_campo->text();
        if (m_vazio(texto) || m_valido(texto))
            return;
        // The message box runs its own event loop, during which the field can be destroyed; the
        // QPointer then turns null and the focus is not touched.
        QPointer<QLineEdit> campo(m_campo);
        TextoPuro::caixa(m_campo->window(), QMessageBox::Warning, m_mensagem, m_mensagem, QMessageBox::Ok, QMessageBox::NoButton);
        if (campo && campo->isVisible()) {
            campo->setFocus(Qt::OtherFocusReason);
            campo->selectAll();
        }
    }

    QLineEdit *m_campo;
    std::function<bool(const QString &)> m_vazio;
    std::function<bool(const QString &)> m_valido;
    QString m_mensagem;
};

// The filter is not stored anywhere: its parent, the field, owns it. Each call adds another
// filter, so call it once per field.
void instalarAviso(QLineEdit *campo, std::function<bool(const QString &)> vazio,
                   std::function<bool(const QString &)> valido, const QString &mensagem)
{
    campo->installEventFilter(new FocoAvisoFilter(campo, std::move(vazio), std::move(valido), mensagem));
}

} // namespace

// --- Datas ---

QString dataSqlBr(const QString &data)
{
    // The whole text must match the format and name a real day: "2024-02-30", or a date followed
    // by a time, gives an empty string.
    const QDate d = QDate::fromString(data, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString dataBrParaSql(const QString &data)
{
    const QDate d = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString dataMmddParaDdmm(const QString &mesDia)
{
    // Sem ano, o Qt lê 1900: 02/29 não existe.
    const QDate d = QDate::fromString(mesDia, QStringLiteral("MM/dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM")) : QString();
}

QString idade(const QString &nascimento) { return idade(nascimento, QDate::currentDate()); }

// Counts whole years, then whole months, then the days left over. Born 2000-01-31, seen on
// 2024-03-30: 24 years reach 2024-01-31, two monthly steps reach 02-29 and 03-29, and one day
// remains, so "24a, 2m e 1d". An empty, invalid or future birth date gives an empty string.
QString idade(const QString &nascimento, const QDate &hoje)
{
    if (nascimento.isEmpty())
        return QString();
    const QDate nasc = QDate::fromString(nascimento, QStringLiteral("yyyy-MM-dd"));
    if (!nasc.isValid() || nasc > hoje)
        return QString();
    int anos = hoje.year() - nasc.year();
    // The difference between the years is one too many while this year's birthday is still ahead.
    // For someone born on 29/02, addYears gives 28/02 in common years.
    if (nasc.addYears(anos) > hoje)
        --anos;
    QDate d = nasc.addYears(anos);
    int meses = 0;
    // Cada passo parte do anterior: um dia cortado num mês curto continua cortado.
    while (d.addMonths(1) <= hoje) {
        d = d.addMonths(1);
        ++meses;
    }
    const qint64 dias = d.daysTo(hoje);
    return QStringLiteral("%1a, %2m e %3d").arg(anos).arg(meses).arg(dias);
}

QString nomeDiaSemana(int numero)
{
    if (numero < 0 || numero > 7)
        return QString();
    return diasDaSemana().at(numero);
}

// The match is exact, including case and accents. An unknown name gives 1 (Domingo), while an
// empty name finds the empty first entry and gives 0.
int nrDiaDaSemana(const QString &nome)
{
    const int i = diasDaSemana().indexOf(nome);
    return i < 0 ? 1 : i;
}

// --- Horários e durações ---

int converterParaMinutos(const QString &horario)
{
    if (horario.isEmpty())
        return 0;
    QString t = horario;
    t.replace(QLatin1Char('h'), QLatin1Char(':'));
    const QStringList partes = t.split(QLatin1Char(':'));
    if (partes.size() != 2)
        return 0;
    bool okH = false;
    bool okM = false;
    const int h = partes.at(0).toInt(&okH, 10);
    const int m = partes.at(1).toInt(&okM, 10);
    if (!okH || !okM)
        return 0;
    return h * 60 + m;
}

int horaMinToMin(const QString &horario) { return converterParaMinutos(horario); }

// Adds durations, not clock times, so the total does not wrap at midnight: "23h30" plus "01h00"
// gives "24h30".
QString somarHorario(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return QString();
    return textoHoras(converterParaMinutos(a) + converterParaMinutos(b));
}

QString diminuirHorario(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return QString();
    // Equal times give "00h00"; when b is greater there is no result, and the empty string says
    // so.
    const int diferenca = converterParaMinutos(a) - converterParaMinutos(b);
    if (diferenca < 0)
        return QString();
    return textoHoras(diferenca);
}

// Works on clock time, unlike somarHorario: QTime wraps at midnight, so "23:50" plus 20 gives
// "00:10". The format takes only a colon, and a text it cannot read comes back unchanged.
QString somarMinutosHorario(const QString &horario, int minutos)
{
    const QTime t = QTime::fromString(horario, QStringLiteral("HH:mm"));
    if (!t.isValid())
        return horario;
    return t.addSecs(minutos * 60).toString(QStringLiteral("HH:mm"));
}

// Outside 15 to 600 the returned text is a message, not a time, so a caller cannot detect it by
// testing for an empty string.
QString minToHoraMin(int minutos)
{
    if (minutos < 15 || minutos > 600)
        return QStringLiteral("Minutos inválidos (deve ser entre 15 e 600)");
    return textoHoras(minutos);
}

// The hours half of a pair with minutosSobra: 135 minutes give "02" here and "15" there.
QString horaDeMinutos(int minutos) { return minutos < 0 ? QStringLiteral("00") : doisDigitos(minutos / 60); }

QString minutosSobra(int minutos) { return minutos < 0 ? QStringLiteral("00") : doisDigitos(minutos % 60); }

QStringList horarios15Min()
{
    // The first entry stands for no time chosen; the 96 quarter hours from 00h00 to 23h45 follow
    // it.
    QStringList lista{QStringLiteral("--h--")};
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; m += 15)
            lista.append(textoHoras(h * 60 + m));
    return lista;
}

QStringList horas15Min()
{
    // Durations from 00h15 to 05h00: zero is skipped, and the last one is added by hand because
    // the loop ends at 04h45.
    QStringList lista;
    for (int h = 0; h < 5; ++h)
        for (int m = 0; m < 60; m += 15)
            if (h != 0 || m != 0)
                lista.append(textoHoras(h * 60 + m));
    lista.append(QStringLiteral("05h00"));
    return lista;
}

// Brings a stored time, whether number or text, to the form with a colon, with "00:00" for null or
// unreadable values.
QString normalizarHorario(const QVariant &valor)
{
    const QString zero = QStringLiteral("00:00");
    if (!valor.isValid() || valor.isNull())
        return zero;
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // A number is read as hours and minutes written together, not as a count of minutes: 830
        // gives 8 and 30, so "08:30".
        const int n = valor.toInt();
        return QStringLiteral("%1:%2").arg(doisDigitos(n / 100), doisDigitos(n % 100));
    }
    default:
        break;
    }
    static const QRegularExpression foraDoHorario(QStringLiteral("[^0-9:]"));
    QString t = valor.toString().trimmed();
    t.replace(QLatin1Char('h'), QLatin1Char(':'));
    t.remove(foraDoHorario);
    if (t.isEmpty())
        return zero;
    // Without a colon only four digits can be split with certainty: "0830" gives "08:30", but
    // "830" gives "00:00". A text that has a colon is returned as it is, so "8h30" becomes "8:30",
    // with no zero added.
    if (!t.contains(QLatin1Char(':')))
        return t.size() == 4 ? t.left(2) + QLatin1Char(':') + t.right(2) : zero;
    return t;
}

// --- Números ---

QString nrBrSql(const QString &numeroBr, bool *ok)
{
    bool leu = false;
    const double v = localeBr().toDouble(numeroBr.trimmed(), &leu);
    if (ok)
        *ok = leu;
    return leu ? QString::number(v, 'f', 2) : QString();
}

QString nrSqlBr(const QString &numeroSql, bool *ok)
{
    bool leu = false;
    const double v = localeSql().toDouble(numeroSql, &leu);
    if (ok)
        *ok = leu;
    return leu ? localeBr().toString(v, 'f', 2) : QString();
}

QString inteiro(qint64 n) { return localeBr().toString(n); }

// Only exactly 1 takes the singular, so zero uses the plural: 1200 with "item" and "itens" gives
// "1.200 itens".
QString contagem(qint64 n, const QString &singular, const QString &plural)
{
    return inteiro(n) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}

// --- Conferências ---

bool validarCpf(const QString &texto) { return OndrelDigitos::cpfConfere(digitos(texto)); }

bool validarCnpj(const QString &texto) { return OndrelDigitos::cnpjConfere(caracteresCnpj(texto)); }

// An empty text passes, since this check does not make the field mandatory. The shape alone is not
// enough: "25/12345" matches the pattern but fails on the region, which must be from 1 to 24.
bool validarCrp(const QString &texto)
{
    static const QRegularExpression formato(QStringLiteral("^(\\d{2})/(\\d{4,7})\\z"));
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return true;
    const QRegularExpressionMatch m = formato.match(t);
    if (!m.hasMatch())
        return false;
    const int regiao = m.captured(1).toInt();
    return regiao >= 1 && regiao <= 24;
}

bool validUf(const QString &texto)
{
    static const QRegularExpression foraDeLetras(QStringLiteral("[^A-Z]"));
    static const QSet<QString> ufs = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
        QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
        QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};
    // Case and non-letters are ignored, so " sc" is found as "SC". Unlike validarCrp, an empty
    // text fails here, and a caller with an optional UF must test for that first.
    QString letras = texto.toUpper();
    letras.remove(foraDeLetras);
    if (letras.size() >= 3)
        letras = letras.left(2);
    return letras.size() == 2 && ufs.contains(letras);
}

bool validEmail(const QString &texto)
{
    // The \z ends the match at the very end of the text, where $ would also accept a trailing line
    // break. The text is not trimmed, so surrounding spaces make it fail; an empty one passes.
    static const QRegularExpression padrao(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}\\z"));
    return texto.isEmpty() || padrao.match(texto).hasMatch();
}

bool validData(const QString &texto)
{
    return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")).isValid();
}

// The message is also filled on success, so callers must go by the returned bool and not by
// whether there is a text. mensagem may be null.
bool validDataDdmm(const QString &texto, QString *mensagem)
{
    auto dizer = [mensagem](const QString &m) {
        if (mensagem)
            *mensagem = m;
    };
    // The size is tested first, which keeps at(2) within the text.
    if (texto.size() != 5 || texto.at(2) != QLatin1Char('/')) {
        dizer(QStringLiteral("Formato inválido. Use DD/MM (ex.: 31/12)"));
        return false;
    }
    // 2024 é bissexto: 29/02 vale.
    if (!QDate::fromString(texto + QStringLiteral("/2024"), QStringLiteral("dd/MM/yyyy")).isValid()) {
        dizer(QStringLiteral("Data inválida. Verifique o dia ou mês"));
        return false;
    }
    dizer(QStringLiteral("Data válida: %1").arg(texto));
    return true;
}

// --- Máscaras ---

QString mascaraCnpj(const QString &texto)
{
    // Letters count as CNPJ characters too, so this cannot use the digit masks. A separator is
    // written only when the character after it exists: "12345A" gives "12.345.A", and a text of
    // two characters has no dot left hanging.
    const QString limpo = caracteresCnpj(texto).left(14);
    QString r;
    r.reserve(18);
    for (int i = 0; i < limpo.size(); ++i) {
        if (i == 2 || i == 5)
            r += QLatin1Char('.');
        else if (i == 8)
            r += QLatin1Char('/');
        else if (i == 12)
            r += QLatin1Char('-');
        r += limpo.at(i);
    }
    return r;
}

void formatCnpj(QLineEdit *campo) { escrever(campo, mascaraCnpj(campo->text())); }

void formatCpf(QLineEdit *campo) { mascarar(campo, 11, QStringLiteral("###.###.###-##")); }

void formatCep(QLineEdit *campo) { mascarar(campo, 8, QStringLiteral("##.###-###")); }

// Two digits for the region and up to seven for the number, the longest that validarCrp accepts.
void formatCrp(QLineEdit *campo) { mascarar(campo, 9, QStringLiteral("##/#######")); }

void formatTelefone(QLineEdit *campo)
{
    const QString d = digitos(campo->text()).left(11);
    const int n = d.size();
    // The pattern is chosen again at each call from the number of digits, so the hyphen moves one
    // place when the eleventh digit arrives.
    const QString padrao = n <= 2    ? QStringLiteral("##")
                           : n <= 6  ? QStringLiteral("(##) ####")
                           : n <= 10 ? QStringLiteral("(##) ####-####")
                                     : QStringLiteral("(##) #####-####");
    escrever(campo, comPadrao(d, padrao));
}

void formatData(QLineEdit *campo)
{
    // A barra já aparece depois do dia e do mês; apagá-la com Backspace a traz de volta.
    escrever(campo, OndrelDatas::mascaraDeData(digitos(campo->text()).left(8), QStringLiteral("##/##/####")));
}

void formatDataDdmm(QLineEdit *campo)
{
    const QString d = digitos(campo->text()).left(4);
    QString r = comPadrao(d, QStringLiteral("##/##"));
    // Adds the slash as soon as the day is complete, before the month begins: "31" becomes "31/".
    if (d.size() == 2)
        r.append(QLatin1Char('/'));
    escrever(campo, r);
}

void somenteNumeros(QLineEdit *campo, int maxDigitos)
{
    // The cut comes before the zeros are removed, so leading zeros count towards the maximum:
    // "00123" with a limit of 4 gives "12".
    escrever(campo, semZerosAEsquerda(limitar(digitos(campo->text()), maxDigitos)));
}

// Reads the digits as cents, so the value grows from the right. With "0,05" in the field, typing 1
// gives "0,051"; the digits "0051" lose their zeros and come back as "0,51". Without that removal
// the padding zeros would pile up at each key. An empty field becomes "0,00", and "1234567"
// becomes "12.345,67".
void formatValorBr(QLineEdit *campo, int maxDigitos)
{
    const QString d = semZerosAEsquerda(limitar(digitos(campo->text()), maxDigitos));
    const int n = d.size();
    QString r;
    if (n == 0)
        r = QStringLiteral("0,00");
    else if (n == 1)
        r = QStringLiteral("0,0") + d;
    else if (n == 2)
        r = QStringLiteral("0,") + d;
    else if (n <= 5)
        r = d.left(n - 2) + QLatin1Char(',') + d.right(2);
    else if (n <= 8)
        r = d.left(n - 5) + QLatin1Char('.') + d.mid(n - 5, 3) + QLatin1Char(',') + d.right(2);
    else if (n <= 11)
        r = d.left(n - 8) + QLatin1Char('.') + d.mid(n - 8, 3) + QLatin1Char('.') + d.mid(n - 5, 3)
            + QLatin1Char(',') + d.right(2);
    else
        r = d;
    escrever(campo, r);
}

void formatNrBr(QLineEdit *campo, int maxDigitos)
{
    const QString d = limitar(digitos(campo->text()), maxDigitos);
    const int n = d.size();
    QString r;
    // Up to three digits need no point, and from thirteen on the digits are left ungrouped.
    if (n <= 3 || n >= 13) {
        r = d;
    } else {
        // Primeiro grupo com o que sobra, depois grupos de três separados por ponto.
        const int primeiro = n % 3 == 0 ? 3 : n % 3;
        // With "1234567" the first group has 7 % 3 = 1 digit, and the rest follows in threes:
        // "1.234.567".
        r = d.left(primeiro);
        for (int i = primeiro; i < n; i += 3)
            r += QLatin1Char('.') + d.mid(i, 3);
    }
    escrever(campo, r);
}

// --- Conferência ao digitar ---

void validarCpfAoDigitar(QLineEdit *campo)
{
    const QString t = campo->text();
    const QString d = digitos(t);
    marcar(campo, !t.contains(QLatin1Char('_')) && !d.isEmpty() && !validarCpf(d));
}

void validarCnpjAoDigitar(QLineEdit *campo)
{
    const QString c = caracteresCnpj(campo->text());
    // Stays unmarked until there are 14 characters, so the border does not turn red halfway
    // through typing.
    marcar(campo, c.size() >= 14 && !validarCnpj(c));
}

void validarCrpAoDigitar(QLineEdit *campo)
{
    const QString t = campo->text();
    const int barra = t.indexOf(QLatin1Char('/'));
    // The region can only be judged once the slash closes it: "25/" turns red at once, without
    // waiting for the number.
    if (barra < 0) {
        marcar(campo, false);
        return;
    }
    bool ok = false;
    const int regiao = t.left(barra).toInt(&ok);
    marcar(campo, !(ok && regiao >= 1 && regiao <= 24));
}

void validarDataAoDigitar(QLineEdit *campo)
{
    const QString t = campo->text();
    marcar(campo, !t.contains(QLatin1Char('_')) && !validData(t));
}

// --- Aviso ao sair do campo ---

void conectarAvisoCpfInvalido(QLineEdit *campo)
{
    instalarAviso(
        campo, [](const QString &t) { return digitos(t).isEmpty(); },
        [](const QString &t) { return !t.contains(QLatin1Char('_')) && validarCpf(digitos(t)); },
        QStringLiteral("CPF Inválido !"));
}

// The length is tested along with the check, so an incomplete CNPJ brings the warning on leaving,
// although validarCnpjAoDigitar leaves it unmarked.
void conectarAvisoCnpjInvalido(QLineEdit *campo)
{
    instalarAviso(
        campo, [](const QString &t) { return caracteresCnpj(t).isEmpty(); },
        [](const QString &t) {
            const QString c = caracteresCnpj(t);
            return c.size() == 14 && validarCnpj(c);
        },
        QStringLiteral("CNPJ Inválido !"));
}

void conectarAvisoCrpInvalido(QLineEdit *campo)
{
    instalarAviso(
        campo, [](const QString &t) { return t.trimmed().isEmpty(); },
        [](const QString &t) { return validarCrp(t.trimmed()); }, QStringLiteral("CRP Inválido !"));
}

void conectarAvisoDataInvalida(QLineEdit *campo)
{
    instalarAviso(
        campo,
        [](const QString &t) {
            // A text with nothing but the mask's own "_" and "/" counts as empty, so leaving an
            // untouched "__/__/____" gives no warning.
            QString resto = t;
            resto.remove(QLatin1Char('_'));
            resto.remove(QLatin1Char('/'));
            return resto.isEmpty();
        },
        [](const QString &t) { return !t.contains(QLatin1Char('_')) && validData(t); },
        QStringLiteral("Data Inválida !"));
}

} // namespace Fmt

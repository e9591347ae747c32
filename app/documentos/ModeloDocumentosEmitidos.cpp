/*
 * Serves the rows of the documents screen to a Qt table view, formatting each cell only when it is
 * asked for. A reload replaces the whole row list through definirLinhas, which also drops the
 * cached context names. After that data() reads one row and turns it into a date, a name, a
 * signature text or a colour. The signature text comes from a function held by DocumentosView, so
 * that has to be set for the last column to show anything.
 */
#include "documentos/ModeloDocumentosEmitidos.h"

#include "documentos/DocumentosView.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QTime>

#include <utility>

namespace {

// Dois dígitos em t a partir de i; -1 quando não são dígitos
int doisDigitos(const QString &t, int i)
{
    // Reads i and i + 1 without a bounds check, so the caller must have checked the length first.
    // Only ASCII digits pass: "07" gives 7, "7a" gives -1.
    const QChar a = t.at(i);
    const QChar b = t.at(i + 1);
    if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9'))
        return -1;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

} // namespace

QString ModeloDocumentosEmitidos::dataHoraBr(const QString &criadoEm)
{
    // Conferido à mão, sem QDateTime::fromString: são milhares de linhas a cada recarga
    if (criadoEm.size() != 19 || criadoEm.at(4) != QLatin1Char('-') || criadoEm.at(7) != QLatin1Char('-')
        || criadoEm.at(10) != QLatin1Char(' ') || criadoEm.at(13) != QLatin1Char(':')
        || criadoEm.at(16) != QLatin1Char(':'))
        return QString();
    // The year is read in two halves, so "2025" gives 20 and 25, joined below as 20 * 100 + 25.
    const int s1 = doisDigitos(criadoEm, 0);
    const int s2 = doisDigitos(criadoEm, 2);
    const int mes = doisDigitos(criadoEm, 5);
    const int dia = doisDigitos(criadoEm, 8);
    const int hora = doisDigitos(criadoEm, 11);
    const int minuto = doisDigitos(criadoEm, 14);
    const int segundo = doisDigitos(criadoEm, 17);
    // Only the year halves need their own test, because a -1 in one of them could still add up to
    // a plausible year. A -1 in the month, day or time is already refused by isValid.
    if (s1 < 0 || s2 < 0 || !QDate::isValid(s1 * 100 + s2, mes, dia) || !QTime::isValid(hora, minuto, segundo))
        return QString();
    QString t;
    t.reserve(16);
    // The pieces are cut from the checked text, which keeps the leading zeros. Seconds are
    // validated but not shown, and the result is exactly the 16 characters reserved.
    t += QStringView(criadoEm).mid(8, 2);
    t += QLatin1Char('/');
    t += QStringView(criadoEm).mid(5, 2);
    t += QLatin1Char('/');
    t += QStringView(criadoEm).left(4);
    t += QLatin1Char(' ');
    t += QStringView(criadoEm).mid(11, 2);
    t += QLatin1Char('h');
    t += QStringView(criadoEm).mid(14, 2);
    return t;
}

void ModeloDocumentosEmitidos::definirLinhas(QList<DocumentosEmitidos::LinhaDaTela> linhas)
{
    // The rows may change only between the begin and end calls, since views drop their indexes and
    // selection on a reset.
    beginResetModel();
    m_linhas = std::move(linhas);
    m_nomes.clear();
    endResetModel();
}

qint64 ModeloDocumentosEmitidos::idDaLinha(int linha) const
{
    // Any row out of range, including the -1 of an invalid index, gives 0.
    return linha >= 0 && linha < m_linhas.size() ? m_linhas.at(linha).id : 0;
}

QList<int> ModeloDocumentosEmitidos::linhasDeCadaAssinatura() const
{
    // Os estados distintos são poucos: a busca linear entre eles custa menos que montar uma chave por linha
    QList<int> linhas;
    // The counts matter only while waiting: two signed rows with different totals are taken as
    // equal, but "aguardando" 1 of 2 and 2 of 3 are not.
    const auto mesmoTexto = [](const DocumentosEmitidos::LinhaDaTela &a, const DocumentosEmitidos::LinhaDaTela &b) {
        return a.situacao == b.situacao && a.teste == b.teste
               && (a.situacao != QLatin1String("aguardando") || (a.total == b.total && a.assinados == b.assinados));
    };
    // The first row of each state represents it. Rows waiting 1 of 2, signed, waiting 1 of 2 and
    // waiting 0 of 2 give 0, 1 and 3.
    for (int i = 0; i < m_linhas.size(); ++i) {
        const DocumentosEmitidos::LinhaDaTela &l = m_linhas.at(i);
        bool visto = false;
        for (int j : std::as_const(linhas))
            if (mesmoTexto(m_linhas.at(j), l)) {
                visto = true;
                break;
            }
        if (!visto)
            linhas.append(i);
    }
    return linhas;
}

// A valid parent has no children, as Qt expects of a flat table.
int ModeloDocumentosEmitidos::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(m_linhas.size()); }

int ModeloDocumentosEmitidos::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : 4; }

QString ModeloDocumentosEmitidos::nomeDoContexto(const QString &contexto) const
{
    // The cache is mutable so that this const lookup can fill it on the first miss.
    auto it = m_nomes.constFind(contexto);
    if (it == m_nomes.constEnd())
        it = m_nomes.insert(contexto, ModelosDocumento::nomeDoContexto(contexto));
    return it.value();
}

QVariant ModeloDocumentosEmitidos::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= m_linhas.size())
        return {};
    const DocumentosEmitidos::LinhaDaTela &l = m_linhas.at(indice.row());
    switch (papel) {
    case Qt::DisplayRole:
        switch (indice.column()) {
        case 0:
            return dataHoraBr(l.criadoEm);
        case 1:
            return l.nomeArquivo;
        case 2:
            return nomeDoContexto(l.contexto);
        case 3:
        {
            // Calling an empty std::function would throw, so an unset one yields an empty cell.
            const auto &texto = DocumentosView::vizinhos().textoDaAssinatura;
            return texto ? texto(l.situacao, l.assinados, l.total, l.teste) : QString();
        }
        }
        break;
    case Qt::UserRole:
        // The raw id travels on the first column only.
        if (indice.column() == 0)
            return l.id;
        break;
    case Qt::ForegroundRole:
        if (indice.column() == 3) {
            // States not listed here fall through to an empty QVariant, which leaves the view's
            // default text colour.
            if (l.situacao == QLatin1String("assinado"))
                return QBrush(QColor(QStringLiteral("#2f9e44")));
            if (l.situacao == QLatin1String("recusado") || l.situacao == QLatin1String("erro"))
                return QBrush(QColor(QStringLiteral("#d64545")));
            if (l.situacao == QLatin1String("aguardando"))
                return QBrush(QColor(QStringLiteral("#b08900")));
        }
        break;
    default:
        break;
    }
    return {};
}

QVariant ModeloDocumentosEmitidos::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    switch (secao) {
    case 0:
        return QStringLiteral("Emitido em");
    case 1:
        return QStringLiteral("Documento");
    case 2:
        return QStringLiteral("De");
    case 3:
        return QStringLiteral("Assinatura");
    }
    return {};
}

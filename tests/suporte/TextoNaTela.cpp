/*
 * Works out the text a user would read in a widget and looks for places where a piece of data was
 * changed by being shown as HTML. The lido functions apply Qt's choice between plain and rich
 * text; deformados walks a window and passes each label, text editor, tooltip and item view cell
 * tooltip to conferir, which adds a line to the list when the data did not survive.
 */
#include "suporte/TextoNaTela.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTextEdit>

namespace TextoNaTela {

QString lido(const QString &texto, int formato)
{
    const auto f = Qt::TextFormat(formato);
    const bool html = f == Qt::RichText || (f == Qt::AutoText && Qt::mightBeRichText(texto));
    if (!html)
        return texto;
    QTextDocument documento;
    documento.setHtml(texto);
    return documento.toPlainText();
}

QString lido(const QLabel *rotulo) { return lido(rotulo->text(), rotulo->textFormat()); }

QString lidoDaCaixa(const QMessageBox *caixa)
{
    QString texto;
    // QMessageBox names its inner labels this way; the label holds what is really on screen.
    // Without it the box's own text and format are used.
    if (const auto *principal = caixa->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        texto = lido(principal);
    else
        texto = lido(caixa->text(), caixa->textFormat());
    const auto *informativo = caixa->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (informativo && !informativo->text().isEmpty())
        texto += QLatin1Char('\n') + lido(informativo);
    return texto;
}

QString lidoDaDica(const QString &dica) { return lido(dica, Qt::AutoText); }

namespace {

QString nomeDe(const QObject *o)
{
    const QString nome = o->objectName();
    return QString::fromLatin1(o->metaObject()->className()) + (nome.isEmpty() ? QString() : QLatin1Char(' ') + nome);
}

void conferir(QStringList &achados, const QString &onde, const QString &mostrado, const QString &lidoAli,
              const QString &marcador, const QString &dado)
{
    // The marker tells that the data is meant to be here, so text without it is ignored. If the
    // data is M1 followed by an x in bold tags, a rich text label reads "M1x": the marker is
    // there, the data is not, and it is reported.
    if (lidoAli.contains(marcador) && !lidoAli.contains(dado))
        achados << QStringLiteral("%1: \"%2\" lido como \"%3\"").arg(onde, mostrado, lidoAli);
}

// As dicas de todas as células, também as dos filhos numa árvore
void conferirModelo(QStringList &achados, const QString &vista, const QAbstractItemModel *m, const QModelIndex &pai,
                    const QString &marcador, const QString &dado)
{
    for (int l = 0; l < m->rowCount(pai); ++l) {
        for (int c = 0; c < m->columnCount(pai); ++c) {
            const QModelIndex i = m->index(l, c, pai);
            const QString dica = i.data(Qt::ToolTipRole).toString();
            if (!dica.isEmpty())
                conferir(achados, QStringLiteral("%1 linha %2 coluna %3 (dica)").arg(vista).arg(l).arg(c), dica, lidoDaDica(dica),
                         marcador, dado);
        }
        // Children are looked for under column 0 only, where Qt models hang them by convention.
        if (m->hasChildren(m->index(l, 0, pai)))
            conferirModelo(achados, vista, m, m->index(l, 0, pai), marcador, dado);
    }
}

} // namespace

QStringList deformados(QWidget *raiz, const QString &marcador, const QString &dado)
{
    QStringList achados;
    QList<QWidget *> todos = raiz->findChildren<QWidget *>();
    // findChildren does not return the widget it is called on.
    todos.prepend(raiz);
    for (QWidget *w : std::as_const(todos)) {
        // Separate ifs, not a chain: a label is checked for its text and again below for its
        // tooltip.
        if (auto *r = qobject_cast<QLabel *>(w))
            conferir(achados, nomeDe(r), r->text(), lido(r), marcador, dado);
        if (auto *e = qobject_cast<QTextEdit *>(w))
            conferir(achados, nomeDe(e), e->toHtml(), e->toPlainText(), marcador, dado);
        if (!w->toolTip().isEmpty())
            conferir(achados, nomeDe(w) + QStringLiteral(" (dica)"), w->toolTip(), lidoDaDica(w->toolTip()), marcador, dado);
        // O cabeçalho é uma vista do mesmo modelo: as dicas das células já foram lidas pela tabela
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model() && !w->inherits("QHeaderView"))
            conferirModelo(achados, nomeDe(v), v->model(), v->rootIndex(), marcador, dado);
    }
    return achados;
}

} // namespace TextoNaTela

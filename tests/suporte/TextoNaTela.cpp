#include "suporte/TextoNaTela.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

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
    if (lidoAli.contains(marcador) && !lidoAli.contains(dado))
        achados << QStringLiteral("%1: \"%2\" lido como \"%3\"").arg(onde, mostrado, lidoAli);
}

} // namespace

QStringList deformados(QWidget *raiz, const QString &marcador, const QString &dado)
{
    QStringList achados;
    QList<QWidget *> todos = raiz->findChildren<QWidget *>();
    todos.prepend(raiz);
    for (QWidget *w : std::as_const(todos)) {
        if (auto *r = qobject_cast<QLabel *>(w))
            conferir(achados, nomeDe(r), r->text(), lido(r), marcador, dado);
        if (!w->toolTip().isEmpty())
            conferir(achados, nomeDe(w) + QStringLiteral(" (dica)"), w->toolTip(), lidoDaDica(w->toolTip()), marcador, dado);
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
            const QAbstractItemModel *m = v->model();
            for (int l = 0; l < m->rowCount(v->rootIndex()); ++l) {
                for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
                    const QString dica = m->index(l, c, v->rootIndex()).data(Qt::ToolTipRole).toString();
                    if (!dica.isEmpty())
                        conferir(achados, QStringLiteral("%1 linha %2 coluna %3 (dica)").arg(nomeDe(v)).arg(l).arg(c), dica,
                                 lidoDaDica(dica), marcador, dado);
                }
            }
        }
    }
    return achados;
}

} // namespace TextoNaTela

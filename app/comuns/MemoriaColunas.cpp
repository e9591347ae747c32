#include "comuns/MemoriaColunas.h"

#include <QCryptographicHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QTableView>
#include <QVariant>

QString chaveDasColunas(const QStringList &legendas)
{
    const QByteArray md5 = QCryptographicHash::hash(legendas.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Md5);
    return QStringLiteral("colunas/") + QString::fromLatin1(md5.toHex().left(16));
}

void ajustarColunas(QTableView *tabela, const QList<int> &colunas)
{
    if (!tabela || !tabela->model())
        return;
    if (tabela->property("colunasProntas").toBool())
        return;
    QAbstractItemModel *modelo = tabela->model();
    QHeaderView *cabecalho = tabela->horizontalHeader();
    const int n = modelo->columnCount();

    QStringList legendas;
    for (int c = 0; c < n; ++c)
        legendas << modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const QString chave = chaveDasColunas(legendas);

    const QVariantList guardadas = QSettings().value(chave).toList();
    if (guardadas.size() == n) {
        for (int c = 0; c < n; ++c) {
            const int largura = guardadas[c].toInt();
            if (cabecalho->sectionResizeMode(c) == QHeaderView::Interactive && largura > 0)
                cabecalho->resizeSection(c, largura);
        }
    } else {
        if (colunas.isEmpty())
            tabela->resizeColumnsToContents();
        else
            for (int c : colunas)
                tabela->resizeColumnToContents(c);
        // Sem linhas ainda: a próxima carga ajusta de novo
        if (modelo->rowCount() == 0)
            return;
    }
    tabela->setProperty("colunasProntas", true);
    QObject::connect(cabecalho, &QHeaderView::sectionResized, tabela, [tabela, chave]() {
        QVariantList larguras;
        const int total = tabela->model() ? tabela->model()->columnCount() : 0;
        for (int c = 0; c < total; ++c)
            larguras << tabela->horizontalHeader()->sectionSize(c);
        QSettings().setValue(chave, larguras);
    });
}

QLabel *criarTituloTela(const QString &texto, QWidget *parent)
{
    auto *titulo = new QLabel(parent);
    titulo->setObjectName(QStringLiteral("tituloTela"));
    titulo->setTextFormat(Qt::PlainText);
    titulo->setText(texto);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return titulo;
}

void embutirTela(QWidget *tela)
{
    if (!tela)
        return;
    const auto titulos = tela->findChildren<QLabel *>(QStringLiteral("tituloTela"), Qt::FindDirectChildrenOnly);
    for (QLabel *titulo : titulos)
        titulo->hide();
    if (QLayout *lay = tela->layout())
        lay->setContentsMargins(6, 6, 6, 6);
}

// Provisório: o ajuste ao conteúdo de uma vez chega com a tela das notas fiscais.
void ajustarColunasAoConteudo(QTableView *tabela, const QList<int> &colunas) { ajustarColunas(tabela, colunas); }

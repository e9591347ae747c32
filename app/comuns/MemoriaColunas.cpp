#include "comuns/MemoriaColunas.h"

#include <QCryptographicHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSettings>
#include <QTableView>
#include <QTimer>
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

// ResizeToContents acompanha o conteúdo mas não deixa o usuário arrastar: as colunas passam a Interactive
// e ganham a largura do conteúdo uma vez só, quando chegam as primeiras linhas (ou as larguras lembradas).
// Uma rajada de sinais do modelo (a tabela enchida linha a linha) dá um ajuste só, no próximo giro do laço.
void ajustarColunasAoConteudo(QTableView *tabela, const QList<int> &colunas)
{
    if (!tabela || !tabela->model())
        return;
    QAbstractItemModel *modelo = tabela->model();
    QHeaderView *cabecalho = tabela->horizontalHeader();
    QList<int> lista = colunas;
    if (lista.isEmpty())
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (cabecalho->sectionResizeMode(c) == QHeaderView::ResizeToContents)
                lista << c;
    if (lista.isEmpty())
        return;
    for (int c : std::as_const(lista))
        cabecalho->setSectionResizeMode(c, QHeaderView::Interactive);

    const QPointer<QTableView> vista(tabela);
    auto pedir = [vista, lista]() {
        if (!vista || vista->property("colunasAgendadas").toBool() || vista->property("colunasProntas").toBool())
            return;
        vista->setProperty("colunasAgendadas", true);
        QTimer::singleShot(0, vista.data(), [vista, lista]() {
            if (!vista)
                return;
            vista->setProperty("colunasAgendadas", false);
            ajustarColunas(vista.data(), lista);
        });
    };
    QObject::connect(modelo, &QAbstractItemModel::rowsInserted, tabela, pedir);
    QObject::connect(modelo, &QAbstractItemModel::modelReset, tabela, pedir);
    QObject::connect(modelo, &QAbstractItemModel::dataChanged, tabela, pedir);
    QObject::connect(modelo, &QAbstractItemModel::layoutChanged, tabela, pedir);
    pedir();
}

/*
 * Shows activity rows in a modal table, as a history or as the trash, and lets the selected one be
 * restored. mostrarAtividades builds the widgets and keeps them, with the row source, in one
 * Estado shared by the button handlers. recarregar is the single path from the source to the
 * screen: it runs before the dialog opens, on refresh and after a confirmed restore attempt. The
 * selected table row serves as an index into the stored list, so both must be filled together and
 * in the same order.
 */
#include "usuarios/AtividadesDialog.h"

#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The widgets belong to the dialog, not to this struct; the label, the table and a callable fonte
// must be in place before recarregar runs.
struct Estado
{
    std::shared_ptr<QList<Atividades::Atividade>> lista = std::make_shared<QList<Atividades::Atividade>>();
    std::function<QList<Atividades::Atividade>()> fonte;
    QLabel *explicacao = nullptr;
    QString textoDaExplicacao;
    QTableWidget *tabela = nullptr;
    bool lixeira = false;
    int colunas = 2;
};

QColor corDaAcao(const QString &acao)
{
    if (acao == QLatin1String("excluiu"))
        return QColor(QStringLiteral("#c0392b"));
    if (acao == QLatin1String("entrou") || acao == QLatin1String("saiu"))
        return QColor(QStringLiteral("#888888"));
    if (acao == QLatin1String("restaurou"))
        return QColor(QStringLiteral("#2e9e5b"));
    // An invalid colour tells recarregar to leave the item with the table's normal text colour.
    return QColor();
}

void recarregar(Estado &e)
{
    *e.lista = e.fonte();
    const QList<Atividades::Atividade> &lista = *e.lista;
    // The replacement works on a copy, so "%1" survives in textoDaExplicacao and the next reload
    // can put in the new count.
    e.explicacao->setText(QString(e.textoDaExplicacao).replace(QStringLiteral("%1"), Fmt::inteiro(lista.size())));

    // While signals are blocked, refilling does not reach the selection handler, so the restore
    // button is not re-evaluated here.
    e.tabela->blockSignals(true);
    e.tabela->setRowCount(lista.size());
    for (int i = 0; i < lista.size(); ++i) {
        const Atividades::Atividade &a = lista.at(i);
        // A text that does not parse in this format is shown as it came, rather than leaving the
        // cell blank.
        const QDateTime quando = QDateTime::fromString(a.em, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // c walks the columns: in the trash the login takes column 1 and the description column 2;
        // in the history the description takes column 1.
        int c = 0;
        e.tabela->setItem(i, c++, new QTableWidgetItem(quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : a.em));
        if (e.lixeira)
            e.tabela->setItem(i, c++, new QTableWidgetItem(a.login));
        QString texto = a.descricao;
        if (!e.lixeira && a.restauravel)
            texto += QStringLiteral("  ↩ pode restaurar");
        auto *oQue = new QTableWidgetItem(texto);
        const QColor cor = corDaAcao(a.acao);
        if (cor.isValid())
            oQue->setForeground(QBrush(cor));
        e.tabela->setItem(i, c, oQue);
    }
    e.tabela->blockSignals(false);
    ajustarColunas(e.tabela);
    // Set after ajustarColunas so that the last column (index 2 of three, or 1 of two) ends up
    // filling the spare width.
    e.tabela->horizontalHeader()->setSectionResizeMode(e.colunas - 1, QHeaderView::Stretch);
}

} // namespace

void mostrarAtividades(QWidget *parent, const QString &titulo, const QString &explicacao,
                       std::function<QList<Atividades::Atividade>()> fonte, bool lixeira)
{
    QDialog dialogo(parent);
    dialogo.setWindowTitle(titulo);
    auto *layout = new QVBoxLayout(&dialogo);

    auto e = std::make_shared<Estado>();
    e->fonte = std::move(fonte);
    e->textoDaExplicacao = explicacao;
    e->lixeira = lixeira;
    e->colunas = lixeira ? 3 : 2;

    e->explicacao = new QLabel(&dialogo);
    e->explicacao->setTextFormat(Qt::RichText);
    e->explicacao->setWordWrap(true);
    layout->addWidget(e->explicacao);

    e->tabela = new QTableWidget(0, e->colunas, &dialogo);
    e->tabela->setHorizontalHeaderLabels(lixeira ? QStringList{QStringLiteral("Quando"), QStringLiteral("Quem"), QStringLiteral("O que fez")}
                                                 : QStringList{QStringLiteral("Quando"), QStringLiteral("O que fez")});
    e->tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    e->tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    e->tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    e->tabela->verticalHeader()->hide();
    layout->addWidget(e->tabela, 1);

    auto *botoes = new QDialogButtonBox(&dialogo);
    // ActionRole buttons do not close the dialog; only the RejectRole one below leads to reject().
    QPushButton *restaurar = botoes->addButton(QStringLiteral("Restaurar"), QDialogButtonBox::ActionRole);
    restaurar->setToolTip(QStringLiteral("Traz de volta o que foi excluído (em todos os computadores da rede)"));
    restaurar->setEnabled(false);
    QPushButton *atualizar = botoes->addButton(QStringLiteral("Atualizar"), QDialogButtonBox::ActionRole);
    botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);

    // currentRow() is -1 when there is no current cell, hence the lower bound before indexing the
    // list.
    auto podeRestaurar = [e]() {
        const int linha = e->tabela->currentRow();
        return linha >= 0 && linha < e->lista->size() && e->lista->at(linha).restauravel;
    };
    QObject::connect(e->tabela, &QTableWidget::itemSelectionChanged, restaurar,
                     [restaurar, podeRestaurar]() { restaurar->setEnabled(podeRestaurar()); });
    QObject::connect(atualizar, &QPushButton::clicked, &dialogo, [e]() { recarregar(*e); });
    QObject::connect(restaurar, &QPushButton::clicked, &dialogo, [e, restaurar, podeRestaurar, &dialogo]() {
        if (!podeRestaurar())
            return;
        // Taken by value, because recarregar replaces the contents of the list.
        const Atividades::Atividade a = e->lista->at(e->tabela->currentRow());
        if (TextoPuro::perguntar(&dialogo, QStringLiteral("Restaurar"), QStringLiteral("Trazer de volta?\n\n") + a.descricao,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            != QMessageBox::Yes)
            return;
        QString mensagem;
        if (Atividades::restaurar(a.id, &mensagem))
            TextoPuro::informar(&dialogo, QStringLiteral("Restaurar"), mensagem);
        else
            TextoPuro::avisar(&dialogo, QStringLiteral("Restaurar"), mensagem);
        recarregar(*e);
        // Disabled by hand, since the reload ran with the table's signals blocked.
        restaurar->setEnabled(false);
    });

    recarregar(*e);
    dimensionarNaTela(&dialogo, QSize(860, 520), QSize(480, 320));
    dialogo.exec();
}

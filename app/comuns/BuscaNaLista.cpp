/*
 * Lets the keyboard move from a search box to the list it filters and take a row from either one.
 * A single event filter, installed on both widgets, turns Down, Page Down and Enter into a
 * selection, a focus change or a call to the tomar callback. The selection, not the current index,
 * decides which row is taken, so the current index is brought to it before the callback runs.
 * Without a selection, only a list with exactly one row can be taken.
 */
#include "comuns/BuscaNaLista.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <utility>

namespace {

bool temSelecao(const QAbstractItemView *lista)
{
    return lista->selectionModel() && lista->selectionModel()->hasSelection();
}

// Needs a model and a row that exists; callers check linhas() first. It moves the current index
// and selects the whole row together, so both agree afterwards.
void selecionarLinha(QAbstractItemView *lista, int linha)
{
    const QModelIndex indice = lista->model()->index(linha, 0);
    lista->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lista->scrollTo(indice);
}

int linhas(const QAbstractItemView *lista) { return lista->model() ? lista->model()->rowCount() : 0; }

// The list is the parent, so the filter lives exactly as long as the list does. The QPointers turn
// null if a widget is destroyed first, and eventFilter tests them before use.
class Teclado final : public QObject
{
public:
    Teclado(QLineEdit *busca, QAbstractItemView *lista, std::function<void()> tomar)
        : QObject(lista), m_busca(busca), m_lista(lista), m_tomar(std::move(tomar))
    {
        if (busca)
            busca->installEventFilter(this);
        lista->installEventFilter(this);
    }

    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress || !m_lista)
            return false;
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        // Shift, Ctrl or Alt leaves the key to the widget; the keypad flag is ignored so that the
        // keypad Enter also counts.
        if (tecla->modifiers() & ~(Qt::KeypadModifier))
            return false;
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (m_busca && alvo == m_busca) {
            if (tecla->key() == Qt::Key_Down || tecla->key() == Qt::Key_PageDown) {
                // With an empty list the key is swallowed and focus stays in the search box.
                if (linhas(m_lista) == 0)
                    return true;
                if (!temSelecao(m_lista))
                    selecionarLinha(m_lista, 0);
                m_lista->setFocus(Qt::TabFocusReason);
                return true;
            }
            // When nothing can be taken the result is false, so the Enter goes on to its usual
            // handling.
            if (enter)
                return tomar();
            return false;
        }
        // Na lista, Enter é só tomar a linha: sem linha a tomar, não cai no botão padrão do diálogo
        if (alvo == m_lista && enter) {
            tomar();
            return true;
        }
        return false;
    }

private:
    // Falso (a tecla segue o caminho de sempre) quando não há linha a tomar
    bool tomar()
    {
        if (!temSelecao(m_lista)) {
            if (linhas(m_lista) != 1)
                return false;
            selecionarLinha(m_lista, 0);
        }
        // O cursor volta à linha selecionada: quem ler a célula atual toma a mesma linha que se vê
        const int linha = BuscaNaLista::linhaSelecionada(m_lista);
        // NoUpdate moves the current index without touching the selection. The column is kept, and
        // qMax turns the -1 of an invalid index into column 0.
        if (linha >= 0 && m_lista->currentIndex().row() != linha)
            m_lista->selectionModel()->setCurrentIndex(m_lista->model()->index(linha, qMax(0, m_lista->currentIndex().column())),
                                                       QItemSelectionModel::NoUpdate);
        if (m_tomar)
            m_tomar();
        return true;
    }

    QPointer<QLineEdit> m_busca;
    QPointer<QAbstractItemView> m_lista;
    std::function<void()> m_tomar;
};

} // namespace

void BuscaNaLista::ligar(QLineEdit *busca, QAbstractItemView *lista, std::function<void()> tomar)
{
    if (!lista)
        return;
    // Tab sai da lista (as setas andam nela)
    lista->setTabKeyNavigation(false);
    new Teclado(busca, lista, std::move(tomar));
}

int BuscaNaLista::linhaSelecionada(const QAbstractItemView *lista)
{
    if (!lista || !lista->selectionModel() || !lista->selectionModel()->hasSelection())
        return -1;
    // The indexes come in no guaranteed row order, so the smallest row is searched for: rows 5, 2
    // and 7 give 2.
    const QModelIndexList selecionadas = lista->selectionModel()->selectedIndexes();
    int linha = -1;
    for (const QModelIndex &i : selecionadas)
        if (linha < 0 || i.row() < linha)
            linha = i.row();
    return linha;
}

void BuscaNaLista::selecionarSeUnica(const QLineEdit *busca, QAbstractItemView *lista)
{
    // An existing selection is left alone, and blank text in the search selects nothing.
    if (busca && lista && lista->model() && !busca->text().trimmed().isEmpty() && linhas(lista) == 1
        && !temSelecao(lista))
        selecionarLinha(lista, 0);
}

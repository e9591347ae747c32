/*
 * Re-sorts a view-to-source row permutation while persistent indexes keep following their source
 * rows.
 */
#include "comuns/LinhasOrdenaveis.h"

void LinhasOrdenaveis::reordenar(std::vector<int> &ordem, const std::function<void()> &ordenar)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    // Source rows are saved before ordenar() rewrites ordem, since the old view rows can't be
    // translated afterwards.
    std::vector<int> linhaAntes;
    linhaAntes.reserve(size_t(antes.size()));
    for (const QModelIndex &i : antes)
        linhaAntes.push_back(ordem[size_t(i.row())]);

    ordenar();

    // Inverse of ordem, which must hold each of 0..n-1 once: {2,0,1} gives {1,2,0}.
    std::vector<int> posicaoNaVista(ordem.size());
    for (size_t i = 0; i < ordem.size(); ++i)
        posicaoNaVista[size_t(ordem[i])] = int(i);
    QModelIndexList depois;
    depois.reserve(antes.size());
    for (qsizetype k = 0; k < antes.size(); ++k)
        depois.append(index(posicaoNaVista[size_t(linhaAntes[size_t(k)])], antes.at(k).column()));
    changePersistentIndexList(antes, depois);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <vector>

// O modelo de tabela que guarda as linhas lidas paradas e mostra-as por uma permutação (a linha da vista -> a linha
// lida): ordenar é trocar a permutação, com os sinais de layout e os índices persistentes (a seleção, a linha atual)
// acompanhando cada linha.
class LinhasOrdenaveis : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // Chama `ordenar`, que reordena `ordem`, e leva os índices persistentes para as novas posições das suas linhas
    void reordenar(std::vector<int> &ordem, const std::function<void()> &ordenar);
};

#pragma once

#include <functional>

class QAbstractItemView;
class QLineEdit;

// O teclado entre a caixa de busca e a lista que ela filtra, igual nos escolhedores e nas telas de lista.
// Na busca, a seta para baixo (ou Page Down) passa para a lista, na linha selecionada ou na primeira;
// Enter, na busca ou na lista, toma a linha selecionada ou, sem seleção, a única da lista (com várias e
// nenhuma selecionada, nada acontece). `tomar` é o que a linha tomada faz: o Escolher do escolhedor, o
// Exibir da tela. Sem busca (nula), só o Enter da lista.
namespace BuscaNaLista {

void ligar(QLineEdit *busca, QAbstractItemView *lista, std::function<void()> tomar);

// A linha que a lista mostra selecionada (a primeira, se houver várias), ou -1. É ela que Exibir, Enter e os
// outros botões tomam, não a linha do cursor (a célula atual), que as teclas podem ter levado a outra.
int linhaSelecionada(const QAbstractItemView *lista);

// Depois de cada busca: com texto na busca e uma linha só na lista, ela fica selecionada
void selecionarSeUnica(const QLineEdit *busca, QAbstractItemView *lista);

} // namespace BuscaNaLista

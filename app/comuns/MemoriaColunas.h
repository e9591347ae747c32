#pragma once

#include <QList>
#include <QString>

class QLabel;
class QTableView;
class QWidget;

// Larguras de coluna lembradas por usuário e o título das telas.

// Restaura (ou ajusta ao conteúdo) as larguras e passa a gravá-las a cada mudança; chamado
// ao fim de cada carga da tabela. Lista vazia = todas as colunas.
void ajustarColunas(QTableView *tabela, const QList<int> &colunas = {});

// As colunas dadas (vazia = as de ResizeToContents no cabeçalho) ajustadas ao conteúdo uma vez, quando a
// tabela tem linhas pela primeira vez (ou quando as larguras lembradas voltam), e depois deixadas ao usuário
void ajustarColunasAoConteudo(QTableView *tabela, const QList<int> &colunas = {});

// As colunas repartem a largura da tabela em vez de passar da borda: quando as larguras (as do conteúdo, as
// lembradas ou as que o usuário arrastou) somam mais que a área visível, as mais largas encolhem por igual até
// todas caberem (o texto cortado com reticências) e as estreitas ficam como estão; quando sobra espaço, voltam
// à largura que tinham. Refeito agora (com a tabela na tela) e a cada mudança de largura da tabela; chamado
// depois de cada carga, depois de ajustarColunas.
void repartirLargura(QTableView *tabela);

// A chave no armazenamento de configurações para as legendas dadas ("colunas/" + 16 hex)
QString chaveDasColunas(const QStringList &legendas);

// O rótulo de título no alto de uma tela
QLabel *criarTituloTela(const QString &texto, QWidget *parent);

// Uma tela mostrada dentro da aba de outra: sem o próprio título e com margens de 6
void embutirTela(QWidget *tela);

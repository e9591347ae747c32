#pragma once

#include <QChar>
#include <QSet>
#include <QString>

class QWidget;

// O teclado das telas de lista. Tab sai da tabela para o controle seguinte (a tabela não prende o Tab de
// célula em célula: as setas andam nela, Tab vai aos botões), e cada botão ganha a sua tecla Alt+letra, a
// letra sublinhada no desenho do botão (FocoVisivel). A legenda do botão fica como é: a regra das permissões
// e quem procura o botão pela legenda a leem igual. Chamado no fim da montagem da tela, com os botões feitos.
// As caixas de várias linhas (observações, descrições) não prendem o Tab: ele sai delas como de um campo de
// uma linha, e Ctrl+Tab troca a aba também com o foco nelas. Os diálogos do programa são preparados a cada
// vez que aparecem (prepararAoMostrar), com os botões e as caixas que a montagem fez até ali.
namespace TecladoDaTela {

void preparar(QWidget *tela);
// A janela é preparada agora e de novo a cada vez que aparece (uma vez só por janela; chamar de novo não
// muda nada)
void prepararAoMostrar(QWidget *janela);
// A caixa de várias linhas deixa o Tab e o Ctrl+Tab para o formulário (chamar de novo não muda nada)
void prepararCaixaDeTexto(QWidget *caixa);

// A letra que a legenda toma: a inicial de uma palavra, senão outra letra dela (só de A a Z, que toda tecla
// tem), em minúscula, fora das já usadas; nula quando não sobra nenhuma
QChar escolherLetra(const QString &legenda, const QSet<QChar> &usadas);

// A legenda com "&" antes da primeira vez que a letra aparece (os "&" dela dobrados), como o desenho do
// botão a sublinha; sem a letra na legenda, só os "&" dobrados
QString comLetraSublinhada(const QString &legenda, QChar letra);

// A letra da tecla Alt do botão preparado; nula quando ele não tem
QChar letraDoBotao(const QWidget *botao);

} // namespace TecladoDaTela

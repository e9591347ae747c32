#pragma once

#include <QMessageBox>
#include <QString>

class QLabel;
class QWidget;

// O único jeito de pôr na tela um texto que traz dados (o campo de um registro, um nome de arquivo, a
// resposta de um servidor): sempre como texto, nunca como formatação. O Qt mostra como HTML todo texto que
// "parece" marcação (Qt::AutoText); um nome como "<b>Sol</b> <img src=x>" viraria negrito e imagem, um
// texto vindo do portal poderia esconder palavras do que a equipe aprova. Aqui o texto aparece como foi
// digitado, com as quebras de linha.
namespace TextoPuro {

// Caixa de pergunta em texto puro; devolve o botão escolhido (Escape dá o botão de escape do Qt)
QMessageBox::StandardButton perguntar(QWidget *pai, const QString &titulo, const QString &texto,
                                      QMessageBox::StandardButtons botoes = QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::StandardButton padrao = QMessageBox::No);
// Sim ou Não, com o Não de padrão: verdadeiro só com o Sim
bool confirmar(QWidget *pai, const QString &titulo, const QString &texto);

void informar(QWidget *pai, const QString &titulo, const QString &texto);
void avisar(QWidget *pai, const QString &titulo, const QString &texto);
void erro(QWidget *pai, const QString &titulo, const QString &texto);
// Informação quando deu certo, aviso quando não
void resultado(QWidget *pai, bool ok, const QString &titulo, const QString &texto);

// Caixa qualquer (ícone e botões dados) em texto puro, para quem precisa de botões próprios
void prepararCaixa(QMessageBox *caixa);

// Rótulo em texto puro com o texto dado
void rotulo(QLabel *rotulo, const QString &texto);

// O texto escapado para entrar num trecho de HTML feito pelo programa (quebras de linha viram <br>)
QString escapar(const QString &texto);
// Uma dica (tooltip) que mostra o texto como ele é: as dicas do Qt não têm formato de texto próprio, então
// o texto vai escapado dentro de um HTML mínimo (um texto que parece HTML nunca é interpretado)
QString dica(const QString &texto);
void dica(QWidget *alvo, const QString &texto);

} // namespace TextoPuro

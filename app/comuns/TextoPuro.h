#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QLabel;
class QWidget;

// O único jeito de pôr na tela um texto que traz dados (o campo de um registro, um nome de arquivo, a
// resposta de um servidor): sempre como texto, nunca como formatação. O Qt mostra como HTML todo texto que
// "parece" marcação (Qt::AutoText); um nome como "<b>Sol</b> <img src=x>" viraria negrito e imagem, um
// texto vindo do portal poderia esconder palavras do que a equipe aprova. Aqui o texto aparece como foi
// digitado, com as quebras de linha. Por baixo está o OndrelTexto dos módulos compartilhados, que não veem
// o produto: os dois mostram igual.
namespace TextoPuro {

// Caixa de pergunta em texto puro; devolve o botão escolhido (Escape dá o botão de escape do Qt). Com
// QMessageBox::NoButton de padrão fica o primeiro botão de aceitar, como nas caixas prontas do Qt.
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

// Caixa com ícone, botões e botão padrão dados, em texto puro (um aviso que pergunta, uma informação com
// Cancelar); devolve o botão escolhido
QMessageBox::StandardButton caixa(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto,
                                  QMessageBox::StandardButtons botoes = QMessageBox::Ok,
                                  QMessageBox::StandardButton padrao = QMessageBox::NoButton);
// A mesma caixa com um texto em HTML feito pelo programa (negrito, quebras, cores): todo dado dentro dele
// vai escapado (escapar)
QMessageBox::StandardButton caixaHtml(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &html,
                                      QMessageBox::StandardButtons botoes = QMessageBox::Ok,
                                      QMessageBox::StandardButton padrao = QMessageBox::NoButton);

// Caixa qualquer (ícone e botões dados) em texto puro, para quem precisa de botões próprios; vale também
// para o texto informativo, posto antes ou depois
void prepararCaixa(QMessageBox *caixa);
// Um diálogo pronto do Qt que mostra um texto dado (QInputDialog, QProgressDialog): os rótulos dele em
// texto puro
void prepararDialogo(QDialog *dialogo);

// Rótulo em texto puro com o texto dado
void rotulo(QLabel *rotulo, const QString &texto);
// Um rótulo novo, em texto puro, com o texto dado
QLabel *novoRotulo(const QString &texto, QWidget *pai = nullptr);

// O texto escapado para entrar num trecho de HTML feito pelo programa (quebras de linha viram <br>)
QString escapar(const QString &texto);
// Uma dica (tooltip) que mostra o texto como ele é: as dicas do Qt não têm formato de texto próprio, então
// um texto que parece HTML vai escapado dentro de um HTML mínimo (nunca é interpretado); o resto vai como
// está, porque o Qt já o mostra como texto
QString dica(const QString &texto);
void dica(QWidget *alvo, const QString &texto);
// O texto (um dado), uma linha em branco e uma dica já pronta (feita por dica, ou o HTML do próprio
// programa): a dica de uma célula cortada que já tinha a sua
QString juntarDica(const QString &texto, const QString &dicaPronta);

// Um endereço que veio de dados só vai ao navegador quando é http ou https com servidor
bool enderecoWeb(const QString &endereco);
// Abre no navegador o endereço que passa em enderecoWeb; devolve se abriu
bool abrirEndereco(const QString &endereco);

} // namespace TextoPuro

#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QLabel;
class QWidget;

// Como um texto que traz dados (o campo de um registro, um nome de arquivo, a resposta de um servidor) vai
// para a tela: sempre como texto, nunca como formatação. O Qt mostra como HTML todo texto que "parece"
// marcação (Qt::AutoText): um nome como "<b>Sol</b> <img src=x>" viraria negrito e imagem. Aqui o texto
// aparece como foi digitado, com as quebras de linha. Os módulos compartilhados usam este; o produto, o
// seu TextoPuro, que é este mesmo.
namespace OndrelTexto {

// Caixa de mensagem em texto puro, com o ícone, os botões e o botão padrão dados. Sem botão padrão, fica o
// primeiro botão de aceitar (como nas caixas prontas do Qt). Devolve o botão escolhido.
QMessageBox::StandardButton caixa(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto,
                                  QMessageBox::StandardButtons botoes = QMessageBox::Ok,
                                  QMessageBox::StandardButton padrao = QMessageBox::NoButton);
// A mesma caixa com um texto em HTML feito pelo programa (negrito, cores, quebras): todo dado dentro dele
// tem de vir escapado (escapar)
QMessageBox::StandardButton caixaHtml(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &html,
                                      QMessageBox::StandardButtons botoes = QMessageBox::Ok,
                                      QMessageBox::StandardButton padrao = QMessageBox::NoButton);

// Pergunta em texto puro; devolve o botão escolhido (Escape dá o botão de escape do Qt)
QMessageBox::StandardButton perguntar(QWidget *pai, const QString &titulo, const QString &texto,
                                      QMessageBox::StandardButtons botoes = QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::StandardButton padrao = QMessageBox::No);
void informar(QWidget *pai, const QString &titulo, const QString &texto);
void avisar(QWidget *pai, const QString &titulo, const QString &texto);
void erro(QWidget *pai, const QString &titulo, const QString &texto);

// Caixa montada por quem chama (botões próprios): o texto e o texto informativo em texto puro. O texto
// informativo pode ser posto antes ou depois; vale o que a caixa tiver quando aparece.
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

// Uma dica (tooltip) que mostra o texto como ele é. As dicas do Qt não têm formato próprio: um texto que
// parece HTML vai escapado dentro de um HTML mínimo; o resto vai como está (já é mostrado como texto).
QString dica(const QString &texto);
void dica(QWidget *alvo, const QString &texto);
// O texto (um dado), uma linha em branco e uma dica já pronta (feita por dica, ou o HTML do próprio
// programa): a dica de uma célula cortada que já tinha a sua
QString juntarDica(const QString &texto, const QString &dicaPronta);

// Um endereço que veio de dados só vai ao navegador quando é http ou https com servidor (nunca file:,
// javascript:, um programa do computador)
bool enderecoWeb(const QString &endereco);
// Abre no navegador o endereço que passa em enderecoWeb; devolve se abriu
bool abrirEndereco(const QString &endereco);

} // namespace OndrelTexto

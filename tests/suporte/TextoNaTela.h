#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QMessageBox;
class QWidget;

// O que o usuário lê na tela, para conferir que um dado com marcação aparece como foi digitado. O Qt
// decide como mostrar pelo formato do texto: em Qt::AutoText (o padrão de rótulos, caixas e dicas), HTML
// quando Qt::mightBeRichText diz que parece. Aqui o texto passa pela mesma decisão e, quando vira HTML, pelo
// mesmo leitor de HTML do Qt: uma imagem vira U+FFFC, as marcas somem, as quebras de linha dão '\n'.
namespace TextoNaTela {

QString lido(const QString &texto, int formato /* Qt::TextFormat */);
QString lido(const QLabel *rotulo);
// O texto principal e, quando há, o informativo, um por linha
QString lidoDaCaixa(const QMessageBox *caixa);
// A dica (tooltip) como a dica do Qt a mostra
QString lidoDaDica(const QString &dica);

// Os rótulos, os textos formatados e as dicas de dentro da janela (ela incluída, com as células das tabelas) cujo texto lido tem o marcador mas não o dado
// como foi digitado: cada um descrito pelo nome do objeto, o que mostra e o que se leu. Vazio quando todos
// mostram o dado inteiro.
QStringList deformados(QWidget *raiz, const QString &marcador, const QString &dado);

} // namespace TextoNaTela

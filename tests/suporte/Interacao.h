#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractItemView;
class QImage;

// Ajudas para dirigir telas de verdade nos testes (QT_QPA_PLATFORM=offscreen).
namespace Interacao {

// Digita texto tecla a tecla, com o texto em cada evento (keyClicks do Qt 6.4 não aceita acentos).
void digitar(QWidget *alvo, const QString &texto);
// Apaga o conteúdo com Ctrl+A e Backspace e digita o novo texto.
void substituir(QWidget *alvo, const QString &texto);

// Primeiro botão visível (ou não) dentro de raiz cujo texto, sem '&', é igual ao dado.
QAbstractButton *botao(QWidget *raiz, const QString &texto, bool soVisiveis = false);
void clicar(QAbstractButton *b);

// Quando aparecer a janela modal esperada, chama a ação com ela, uma vez. Espera-se pelo título ou pelo
// tipo (quandoModal<QMessageBox>), nunca uma janela que já estava aberta no registro. Sem ela no prazo, o
// teste falha com o que esperava e a janela modal aberta (a errada) é fechada, para o teste não travar.
void quandoModal(const QString &titulo, std::function<void(QWidget *)> acao, int limiteMs = 20000);
void quandoModalDoTipo(const QMetaObject &tipo, std::function<void(QWidget *)> acao, int limiteMs = 20000);
template <class T>
void quandoModal(std::function<void(T *)> acao, int limiteMs = 20000)
{
    quandoModalDoTipo(
        T::staticMetaObject, [acao](QWidget *w) { acao(static_cast<T *>(w)); }, limiteMs);
}

// Responde a próxima QMessageBox clicando no botão de texto dado; guarda título e texto lidos.
struct CaixaLida
{
    QString titulo;
    QString texto;
    bool apareceu = false;
    // O que o usuário lê na caixa (o texto principal e o informativo, como o Qt os mostra: TextoNaTela)
    QString lido = QString();
};
void responderCaixa(const QString &textoBotao, CaixaLida *lida = nullptr, int limiteMs = 20000);
// Para conferir que nenhuma caixa aparece: responde a que vier no prazo, sem falhar quando nenhuma vem
void responderCaixaSeAparecer(const QString &textoBotao, CaixaLida *lida, int limiteMs);

// Fecha a janela com Esc e responde com o botão dado a caixa que o fechar abrir, se abrir (apareceu diz se veio).
// Nada fica esperando depois: a caixa de quem pergunta ao fechar vem durante o próprio Esc.
CaixaLida fecharComEsc(QWidget *janela, const QString &textoBotao);

// A janela visível com este título (para voltar a uma que já estava aberta); nula quando não há
QWidget *janelaAberta(const QString &titulo);

// Espera até que a condição valha (processando eventos); falso se o tempo acabou.
bool esperar(const std::function<bool()> &condicao, int limiteMs = 5000);

// Quantos pontos da imagem depois se destacam (contraste de 3:1 ou mais) do que havia no mesmo ponto antes:
// o que uma marca (a do foco) mudou no desenho
int pontosQueSeDestacam(const QImage &antes, const QImage &depois);

// As telas trocadas saem de vez e os eventos da troca são entregues (depois de abrir uma tela ou um menu)
void assentarTelas();
// A lista principal de uma tela: a maior à vista
QAbstractItemView *maiorLista(QWidget *tela);

} // namespace Interacao

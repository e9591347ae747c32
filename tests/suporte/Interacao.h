#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// Ajudas para dirigir telas de verdade nos testes (QT_QPA_PLATFORM=offscreen).
namespace Interacao {

// Digita texto tecla a tecla, com o texto em cada evento (keyClicks do Qt 6.4 não aceita acentos).
void digitar(QWidget *alvo, const QString &texto);
// Apaga o conteúdo com Ctrl+A e Backspace e digita o novo texto.
void substituir(QWidget *alvo, const QString &texto);

// Primeiro botão visível (ou não) dentro de raiz cujo texto, sem '&', é igual ao dado.
QAbstractButton *botao(QWidget *raiz, const QString &texto, bool soVisiveis = false);
void clicar(QAbstractButton *b);

// Quando a próxima janela modal aparecer, chama a função com ela (uma vez). Usado antes de uma
// ação que abre caixa de mensagem ou diálogo e espera (exec).
void aoAparecerModal(std::function<void(QWidget *)> acao, int limiteMs = 10000);

// Responde a próxima QMessageBox clicando no botão de texto dado; guarda título e texto lidos.
struct CaixaLida
{
    QString titulo;
    QString texto;
    bool apareceu = false;
};
void responderCaixa(const QString &textoBotao, CaixaLida *lida = nullptr, int limiteMs = 10000);

// Espera até que a condição valha (processando eventos); falso se o tempo acabou.
bool esperar(const std::function<bool()> &condicao, int limiteMs = 5000);

} // namespace Interacao

#pragma once

class QWidget;

// O recebimento à mão de um lançamento em aberto (data, valor recebido e forma) e o desfazer de um
// recebimento lançado errado. A tela "Cobranças" chama e recarrega quando algo mudou.
namespace ReceberDialog {

// Abre o diálogo "Receber" para o lançamento, grava e oferece o recibo; verdadeiro quando a tela deve
// recarregar (o recebimento foi gravado, ou o lançamento já tinha sido recebido em outro computador)
bool receber(QWidget *tela, int idLancamento);
// Pergunta e volta o lançamento recebido para "em aberto"; verdadeiro quando a volta foi pedida
bool desfazer(QWidget *tela, int idLancamento);

} // namespace ReceberDialog

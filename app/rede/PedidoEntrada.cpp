/*
 * Asks the user about one request to join and sends the answer to SyncRede. The code is worked out
 * here from the public key and the request id, so comparing it with the other screen ties the
 * approval to that key.
 */
#include "rede/PedidoEntrada.h"

#include "comuns/TextoPuro.h"
#include "rede/SyncRede.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

void PedidoEntrada::perguntar(QWidget *parent, const QString &pedidoId, const QString &nome, const QByteArray &chavePublica,
                              const QString &aviso)
{
    SyncRede &sync = SyncRede::instancia();
    const QString codigo = SyncRede::codigoDoPedido(chavePublica, pedidoId);

    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Pedido para entrar na rede"), QString(), QMessageBox::NoButton,
                      parent);
    // Rich text is needed for the large code, so the name and the notice must be escaped before
    // they go in.
    caixa.setTextFormat(Qt::RichText);
    // Um passo só: um "%2" no nome (ou no aviso) fica como veio
    const QString doServidor = aviso.trimmed().isEmpty() ? QString() : TextoPuro::escapar(aviso.trimmed()) + QStringLiteral("<br><br>");
    // The markers are filled by number, not by position, which is why %3 can stand before %2.
    caixa.setText(QStringLiteral("%1 quer entrar na rede da imobiliária.<br><br>%3Confira se o código que aparece no outro "
                                 "computador é:<br><span style='font-size: 26px; font-weight: 700; letter-spacing: 3px;'>%2"
                                 "</span><br><br>Se o código for diferente, ou se você não reconhece esse computador, clique em "
                                 "<b>Recusar</b>.<br>Ao permitir, ele passa a ver e a alterar todos os dados da imobiliária.")
                      .arg(QStringLiteral("<b>\"") + nome.toHtmlEscaped() + QStringLiteral("\"</b>"), codigo, doServidor));
    QPushButton *permitir = caixa.addButton(QStringLiteral("Permitir"), QMessageBox::AcceptRole);
    QPushButton *recusar = caixa.addButton(QStringLiteral("Recusar"), QMessageBox::DestructiveRole);
    QPushButton *depois = caixa.addButton(QStringLiteral("Decidir depois"), QMessageBox::RejectRole);
    // Enter refuses, so letting a computer in takes a deliberate click.
    caixa.setDefaultButton(recusar);
    // Esc and the window's close button count as deciding later, not as a refusal.
    caixa.setEscapeButton(depois);
    caixa.exec();

    // The answer comes after this function has returned, when the parent may already be destroyed.
    QPointer<QWidget> guarda(parent);
    auto mostrar = [guarda](bool ok, const QString &texto) { TextoPuro::resultado(guarda.data(), ok, QStringLiteral("Rede"), texto); };
    if (caixa.clickedButton() == permitir)
        sync.aprovarPedido(pedidoId, chavePublica, mostrar);
    else if (caixa.clickedButton() == recusar)
        sync.recusarPedido(pedidoId, mostrar);
    else
        sync.esquecerPedido(pedidoId);
}

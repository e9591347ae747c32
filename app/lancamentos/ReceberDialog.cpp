/*
 * Shows the dialogs for receiving an open entry by hand and for undoing a receipt, and leaves the
 * rules and the writing to Recebimento. In the receive path the entry is read once to fill the
 * dialog, the chosen date drives the amount due, and the amount drives a hint on how the money
 * will be split. Nothing is written until the dialog is accepted; Recebimento::receber then reads
 * the entry again inside its own transaction, because another computer may have received it
 * meanwhile. Both functions return true when the calling screen should reload.
 */
#include "lancamentos/ReceberDialog.h"

#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/CobrancasView.h"
#include "lancamentos/Recebimento.h"
#include "lancamentos/Recibo.h"
#include "pessoas/EscolherPessoa.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

bool ReceberDialog::receber(QWidget *tela, int idLancamento)
{
    Recebimento::Aberto l;
    // Only an entry still in 'aberto' is read, so a paid or missing one ends here without a
    // message. This copy feeds the header, the hint and the check on the button, not the write.
    if (idLancamento <= 0 || !Recebimento::lerAberto(idLancamento, &l))
        return false;
    const QString titulo = QStringLiteral("Receber");

    QDialog dlg(tela);
    dlg.setWindowTitle(titulo);
    auto *layout = new QVBoxLayout(&dlg);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *cabecalho = new QLabel(&dlg);
    cabecalho->setObjectName(QStringLiteral("cabecalho"));
    cabecalho->setTextFormat(Qt::RichText);
    cabecalho->setWordWrap(true);
    cabecalho->setMinimumWidth(420);
    // The label is rich text, so whatever comes from the database is escaped before it goes in. An
    // entry with no property has id 0 and gets no dash.
    const QString imovel = l.idImovel >= 1 ? QStringLiteral(" — ") + Imoveis::descricao(l.idImovel).toHtmlEscaped()
                                            : QString();
    cabecalho->setText(QStringLiteral("<b>%1</b><br>%2%3<br>Valor %4, vencimento %5.")
                           .arg(EscolherPessoa::nomeComDocumento(l.idPessoa).toHtmlEscaped(),
                                l.descricao.toHtmlEscaped(), imovel, Recebimento::dinheiro(l.valor),
                                Fmt::dataSqlBr(l.vencimento)));
    layout->addWidget(cabecalho);

    auto *form = new QFormLayout;
    auto *data = new CampoData(QDate::currentDate(), &dlg);
    data->setObjectName(QStringLiteral("pagoEm"));
    auto *rotuloDevido = new QLabel(&dlg);
    rotuloDevido->setObjectName(QStringLiteral("devido"));
    rotuloDevido->setTextFormat(Qt::RichText);
    auto *valor = new CampoValor(&dlg);
    valor->setObjectName(QStringLiteral("valorRecebido"));
    auto *forma = new QComboBox(&dlg);
    forma->setObjectName(QStringLiteral("forma"));
    // The first of the pair is the item's data and is what gets stored; the second is only the
    // text shown.
    for (const auto &f : Cobrancas::formas())
        forma->addItem(f.second, f.first);
    form->addRow(QStringLiteral("Pago em:"), data);
    form->addRow(QStringLiteral("Devido nessa data:"), rotuloDevido);
    form->addRow(QStringLiteral("Valor recebido:"), valor);
    form->addRow(QStringLiteral("Forma:"), forma);
    layout->addLayout(form);

    auto *dica = new QLabel(&dlg);
    dica->setObjectName(QStringLiteral("dica"));
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    layout->addWidget(dica);

    auto *botoes = new QDialogButtonBox(&dlg);
    QPushButton *ok = botoes->addButton(QStringLiteral("Receber"), QDialogButtonBox::AcceptRole);
    QPushButton *cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);

    // Shared by the two lambdas below: mostrarDevido writes them and mostrarAvisoDoValor reads
    // them, so the first must run before the second.
    double devido = 0;
    Cobrancas::Calculo calculo;
    // Recalculates the amount due for the chosen date and puts it in the amount field, replacing
    // whatever had been typed there.
    const auto mostrarDevido = [&]() {
        const Cobrancas::Calculo c = Cobrancas::calcular(idLancamento, data->date());
        calculo = c;
        devido = c.total;
        if (c.dias <= 0)
            rotuloDevido->setText(QStringLiteral("<b>%1</b> (em dia)").arg(Recebimento::dinheiro(c.total)));
        else
            rotuloDevido->setText(QStringLiteral("<b>%1</b> (%2 de atraso: multa %3 + juros %4)")
                                      .arg(Recebimento::dinheiro(c.total), Recebimento::textoDias(c.dias),
                                           Recebimento::dinheiro(c.multa), Recebimento::dinheiro(c.juros)));
        // A negative total becomes 0, which Recebimento::conferir refuses, as it needs at least
        // one cent.
        const qint64 centavos = Dinheiro::centavos(std::max(c.total, 0.0));
        const qint64 antes = valor->centavos();
        valor->definirCentavos(centavos);
        // Announced by hand, and only when the cents really changed, so that the hint follows the
        // new amount.
        if (centavos != antes)
            Q_EMIT valor->valueChanged(static_cast<double>(centavos) / 100.0);
    };
    // Picks the hint by comparing the amount first with the original value, then with the amount
    // due. With value 1000.00 and 1030.00 due, 900.00 leaves a remainder, 1010.00 only gives up
    // 20.00 of the fine and interest, 1030.00 clears the hint and 1040.00 warns of 10.00 too much.
    const auto mostrarAvisoDoValor = [&]() {
        // An empty field counts as -0.01, below zero, so even an entry of value 0 falls in the
        // "less than" cases. The 0.004 in the comparisons is under half a cent: it absorbs
        // floating-point noise, yet 99.99 against 100.00 still counts as short.
        const double r = valor->centavos() > 0 ? static_cast<double>(valor->centavos()) / 100.0 : -0.01;
        // O que falta conta do que foi digitado: com o campo vazio, falta o valor inteiro (não um centavo a mais)
        const double digitado = std::max(r, 0.0);
        const QString cor = QStringLiteral("#b08900");
        // Same split that Recebimento::receber makes when writing, so the remainder announced here
        // follows the same rule as the one stored.
        const Recebimento::Divisao divisao = Recebimento::dividir(l.valor, calculo, Dinheiro::centavos(digitado));
        if (l.valor > r + 0.004 && divisao.restanteVenceNoPagamento)
            // Atrasado: a multa e os juros do que foi pago não somem, ficam no que falta
            dica->setText(QStringLiteral("<span style='color:%1'>Recebendo menos que o devido: o recebido paga primeiro a "
                                         "multa e os juros (%2), depois o valor; o que falta nessa data (%3, com a multa "
                                         "e os juros que o recebido não cobre) continua em aberto como um lançamento "
                                         "novo, com vencimento em %4.</span>")
                              .arg(cor, Recebimento::dinheiro(divisao.encargosPagos), Recebimento::dinheiro(divisao.restante),
                                   data->date().toString(QStringLiteral("dd/MM/yyyy"))));
        else if (l.valor > r + 0.004)
            dica->setText(QStringLiteral("<span style='color:%1'>Recebendo menos que o valor original: o que falta "
                                         "(%2) continua em aberto como um lançamento novo.</span>")
                              .arg(cor, Recebimento::dinheiro(l.valor - digitado)));
        else if (devido > r + 0.004)
            dica->setText(QStringLiteral("<span style='color:%1'>Recebendo sem parte da multa/juros (%2 a menos). "
                                         "Tudo bem se foi combinado.</span>")
                              .arg(cor, Recebimento::dinheiro(devido - digitado)));
        else if (const double aMais = Recebimento::aMais(valor->centavos(), devido); aMais > 0)
            dica->setText(QStringLiteral("<span style='color:%1'>Recebendo mais que o devido nessa data (%2 a mais): "
                                         "o lançamento fica pago com o valor recebido. Confira antes de receber.</span>")
                              .arg(cor, Recebimento::dinheiro(aMais)));
        else
            dica->clear();
    };

    // The hint is called directly as well, because a new date can change the fine and interest
    // without changing the cents in the field.
    QObject::connect(data, &QDateEdit::dateChanged, &dlg, [&]() {
        mostrarDevido();
        mostrarAvisoDoValor();
    });
    QObject::connect(valor, &CampoValor::valueChanged, &dlg, [&]() { mostrarAvisoDoValor(); });
    QObject::connect(cancelar, &QPushButton::clicked, &dlg, &QDialog::reject);
    // The button box's own accepted signal is not connected, so this handler alone decides whether
    // the dialog closes; a refused date or amount keeps it open with the data typed.
    QObject::connect(ok, &QPushButton::clicked, &dlg, [&]() {
        if (!CampoData::conferirDatas(&dlg))
            return;
        // Checked here so the user can correct the amount or date in place; Recebimento::receber
        // repeats the check on the entry as it stands then.
        const QString razao = Recebimento::conferir(l, data->date(), valor->centavos());
        if (!razao.isEmpty()) {
            TextoPuro::avisar(&dlg, titulo, razao);
            valor->setFocus();
            return;
        }
        dlg.accept();
    });

    // First fill, in the order the shared variables need.
    mostrarDevido();
    mostrarAvisoDoValor();
    if (dlg.exec() != QDialog::Accepted)
        return false;

    const double recebido = static_cast<double>(valor->centavos()) / 100.0;
    const Recebimento::Gravacao g =
        Recebimento::receber(idLancamento, data->date(), valor->centavos(), forma->currentData().toString());
    // Only a written receipt goes on to the reload and the receipt question. An entry already
    // received elsewhere returns true even though nothing was written, since the list on screen is
    // out of date; a refusal or failure returns false.
    switch (g.resultado) {
    case Recebimento::Resultado::Gravado:
        break;
    case Recebimento::Resultado::Recusado:
    case Recebimento::Resultado::JaRecebido:
        TextoPuro::avisar(tela, titulo, g.mensagem);
        return g.resultado == Recebimento::Resultado::JaRecebido;
    case Recebimento::Resultado::Falhou:
        TextoPuro::erro(tela, titulo, QStringLiteral("Não foi possível gravar o recebimento."));
        return false;
    }

    // A tela já mostra o recebido enquanto pergunta do recibo
    if (auto *cobrancas = qobject_cast<CobrancasView *>(tela))
        cobrancas->carregar();
    // The receipt is already committed, so the answer only decides whether Recibo::emitir runs and
    // the function returns true either way.
    if (TextoPuro::perguntar(tela, titulo,
                              QStringLiteral("✅ Recebido: %1.\n\nGerar o recibo agora?").arg(Recebimento::dinheiro(recebido)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes)
        Recibo::emitir(tela, idLancamento);
    return true;
}

bool ReceberDialog::desfazer(QWidget *tela, int idLancamento)
{
    if (idLancamento <= 0)
        return false;
    // No is the default button, so an absent-minded Enter changes nothing.
    if (TextoPuro::perguntar(tela, QStringLiteral("Desfazer o recebimento"),
                              QStringLiteral("Voltar este lançamento para \"em aberto\"?\n\nUse quando o recebimento "
                                             "foi lançado errado. (Se ele foi parcial, o \"restante\" continua como "
                                             "está.)"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    QString erro;
    // The reason comes ready in erro, be it a missing access level, an entry settled by the
    // contract's termination or a database error. True means no error happened: an entry that was
    // no longer paid also ends in true, with nothing to put back.
    if (!Recebimento::desfazer(idLancamento, &erro)) {
        TextoPuro::avisar(tela, QStringLiteral("Desfazer o recebimento"), erro);
        return false;
    }
    return true;
}

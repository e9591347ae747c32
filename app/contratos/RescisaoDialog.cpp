/*
 * Closes a rental contract through a modal dialog that shows the calculated settlement, lets the
 * user correct it, records it and then issues the termination document. executar() builds the
 * initial settlement, with the repairs taken from the inspections, and reports whether the
 * contract was closed. Inside the dialog, recalcular() goes from the inputs to the calculated
 * amounts, while atualizarResumo() goes from the editable fields back into m_acerto, which is what
 * gets written. The document is issued after a successful write, so a failure there does not undo
 * the closing. The remaining functions turn a settlement into rich text for the labels or plain
 * text for the confirmation.
 */
#include "contratos/Rescisao.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comuns/SufixoDaContagem.h"
#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"
#include "vistorias/Vistorias.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Rescisao::kFolga;

// The month is passed on as year and month only, so the day of departure has no effect on the
// text.
QString mesBr(const Rescisao::Acerto &a) { return Lancamentos::competenciaBr(a.dataSaida.toString(QStringLiteral("yyyy-MM"))); }

// A balance within kFolga of zero, on either side, counts as settled, so rounding residue is not
// announced as a debt. The sign picks the wording and the amount is shown positive: with -150 the
// result is the "devolver" text followed by 150.
QString textoDoSaldo(double saldo, const QString &pagar, const QString &devolver, const QString &zero)
{
    if (saldo > kFolga)
        return pagar + Rescisao::valorEmReais(saldo);
    if (saldo < -kFolga)
        return devolver + Rescisao::valorEmReais(-saldo);
    return zero;
}

// Negative amounts become zero before conversion, so a field filled through here starts at zero or
// above.
qint64 centavosDoCampo(double valor) { return Dinheiro::centavos(qMax(valor, 0.0)); }

// O diálogo do encerramento: o acerto é dele enquanto está aberto
class DialogoDaRescisao : public QDialog
{
public:
    DialogoDaRescisao(QWidget *pai, Rescisao::Acerto acerto);
    bool encerrou() const { return m_encerrou; }

private:
    void acrescentarLinha(const Rescisao::ItemAcerto &item);
    void recalcular();
    void atualizarResumo();
    void soEncerrar();
    void aplicarAcerto();
    void ajustarColunas();

    // Working copy of the settlement. The amounts and items in it are overwritten from the fields
    // by atualizarResumo(), so changing them here without changing the widgets does not last.
    Rescisao::Acerto m_acerto;
    // Becomes true after a successful write. executar() returns this value rather than the result
    // code of the dialog.
    bool m_encerrou = false;
    // True while a column resize is waiting in the event loop; see ajustarColunas().
    bool m_ajusteAgendado = false;

    CampoData *m_saida = nullptr;
    CampoData *m_vencimento = nullptr;
    QLabel *m_textoAluguel = nullptr;
    CampoValor *m_proporcional = nullptr;
    QLabel *m_textoMulta = nullptr;
    QDoubleSpinBox *m_multaAlugueis = nullptr;
    QCheckBox *m_dispensar = nullptr;
    CampoValor *m_valorMulta = nullptr;
    QTableWidget *m_tabela = nullptr;
    QLabel *m_resumo = nullptr;
};

// The order matters: widgets first, then the initial rows, then the connections, and at the end
// one recalcular() that fills texts and amounts from the inputs.
DialogoDaRescisao::DialogoDaRescisao(QWidget *pai, Rescisao::Acerto acerto) : QDialog(pai), m_acerto(std::move(acerto))
{
    setModal(true);
    setWindowTitle(QStringLiteral("Encerrar contrato: rescisão e acerto"));
    dimensionarNaTela(this, QSize(760, 760), QSize(480, 360));

    auto *raiz = new QVBoxLayout(this);
    auto *rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    raiz->addWidget(rolagem, 1);
    auto *conteudo = new QWidget(rolagem);
    rolagem->setWidget(conteudo);
    auto *lay = new QVBoxLayout(conteudo);

    // 1. De que contrato se trata
    const int imovel = Rescisao::imovelDoContrato(m_acerto.idContrato);
    const QString locatarios =
        Rescisao::nomeSemDocumento(Rescisao::locatariosDoContrato(m_acerto.idContrato).join(QStringLiteral("; ")));
    // The label is rich text, so the property description and the tenants' names are escaped. Both
    // go into a single arg() call, which replaces in one pass: a name that happens to contain "%2"
    // is left as it is.
    auto *intro = new QLabel(
        QStringLiteral("Encerrar o contrato de <b>%1</b> com <b>%2</b>.<br>O tarvelo calcula o acerto da saída: confira, "
                       "ajuste o que precisar e acrescente os outros débitos e créditos. Nada do histórico é apagado.")
            .arg(ModelosDocumento::escaparHtml(Imoveis::descricao(imovel)), ModelosDocumento::escaparHtml(locatarios)),
        conteudo);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    lay->addWidget(intro);

    // 2. As datas
    auto *datas = new QFormLayout;
    m_saida = new CampoData(m_acerto.dataSaida, conteudo);
    m_saida->setObjectName(QStringLiteral("dataSaida"));
    datas->addRow(QStringLiteral("Entrega das chaves:"), m_saida);
    m_vencimento = new CampoData(m_acerto.vencimento, conteudo);
    m_vencimento->setObjectName(QStringLiteral("vencimento"));
    m_vencimento->setToolTip(
        QStringLiteral("O vencimento do que for lançado agora (o aluguel proporcional, a multa e os débitos)"));
    datas->addRow(QStringLiteral("Vencimento do acerto:"), m_vencimento);
    lay->addLayout(datas);

    // 3. O aluguel do mês da saída
    auto *grupoAluguel = new QGroupBox(QStringLiteral("Aluguel do mês da saída"), conteudo);
    auto *formAluguel = new QFormLayout(grupoAluguel);
    m_textoAluguel = new QLabel(grupoAluguel);
    m_textoAluguel->setObjectName(QStringLiteral("textoAluguel"));
    m_textoAluguel->setTextFormat(Qt::RichText);
    m_textoAluguel->setWordWrap(true);
    formAluguel->addRow(m_textoAluguel);
    m_proporcional = new CampoValor(grupoAluguel);
    m_proporcional->setObjectName(QStringLiteral("aluguelProporcional"));
    formAluguel->addRow(QStringLiteral("Valor proporcional:"), m_proporcional);
    lay->addWidget(grupoAluguel);

    // 4. A multa
    auto *grupoMulta = new QGroupBox(QStringLiteral("Multa por devolver antes do prazo (Lei 8.245/91, art. 4º)"), conteudo);
    auto *formMulta = new QFormLayout(grupoMulta);
    m_textoMulta = new QLabel(grupoMulta);
    m_textoMulta->setObjectName(QStringLiteral("textoMulta"));
    m_textoMulta->setTextFormat(Qt::RichText);
    m_textoMulta->setWordWrap(true);
    formMulta->addRow(m_textoMulta);
    m_multaAlugueis = new QDoubleSpinBox(grupoMulta);
    m_multaAlugueis->setObjectName(QStringLiteral("multaAlugueis"));
    // Range and decimals are set before the value because the spin box limits and rounds what it
    // receives. recalcular() then reads the value back from the box, so the calculation uses what
    // is displayed.
    m_multaAlugueis->setRange(0, 12);
    m_multaAlugueis->setSingleStep(0.5);
    m_multaAlugueis->setDecimals(1);
    SufixoDaContagem::ligar(m_multaAlugueis, QStringLiteral(" aluguel"), QStringLiteral(" aluguéis"));
    m_multaAlugueis->setValue(m_acerto.multaAlugueis);
    m_multaAlugueis->setToolTip(QStringLiteral("A multa escrita no contrato (o mais comum é 3 aluguéis); é cobrada "
                                               "proporcional ao tempo que falta para o fim do prazo"));
    formMulta->addRow(QStringLiteral("Multa do contrato:"), m_multaAlugueis);
    m_dispensar = new QCheckBox(QStringLiteral("Dispensar a multa (transferência do inquilino pelo empregador, ou acordo)"),
                                grupoMulta);
    m_dispensar->setObjectName(QStringLiteral("dispensarMulta"));
    formMulta->addRow(m_dispensar);
    m_valorMulta = new CampoValor(grupoMulta);
    m_valorMulta->setObjectName(QStringLiteral("valorMulta"));
    formMulta->addRow(QStringLiteral("Valor da multa:"), m_valorMulta);
    lay->addWidget(grupoMulta);

    // 5. Outros débitos e créditos
    auto *grupoItens = new QGroupBox(QStringLiteral("Outros débitos e créditos"), conteudo);
    auto *layItens = new QVBoxLayout(grupoItens);
    auto *explica = new QLabel(QStringLiteral("Pintura, conserto, contas que ficaram (débitos do inquilino); devolução da "
                                              "caução, benfeitoria aceita (créditos do inquilino)."),
                               grupoItens);
    explica->setWordWrap(true);
    layItens->addWidget(explica);
    m_tabela = new QTableWidget(0, 3, grupoItens);
    m_tabela->setObjectName(QStringLiteral("itens"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("É"), QStringLiteral("Valor")});
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tabela->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tabela->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_tabela->setMinimumHeight(130);
    // As colunas 1 e 2 ficam ajustáveis pelo usuário e voltam ao conteúdo quando as linhas mudam
    m_tabela->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    m_tabela->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
    // These listen to the model, not to the table widget, so they still fire while
    // acrescentarLinha() has the table's own signals blocked.
    connect(m_tabela->model(), &QAbstractItemModel::rowsInserted, this, [this] { ajustarColunas(); });
    connect(m_tabela->model(), &QAbstractItemModel::rowsRemoved, this, [this] { ajustarColunas(); });
    layItens->addWidget(m_tabela);
    auto *botoes = new QHBoxLayout;
    auto *acrescentar = new QPushButton(QStringLiteral("Acrescentar"), grupoItens);
    auto *remover = new QPushButton(QStringLiteral("Remover"), grupoItens);
    botoes->addWidget(acrescentar);
    botoes->addWidget(remover);
    botoes->addStretch(1);
    layItens->addLayout(botoes);
    lay->addWidget(grupoItens);

    // 6. O resumo
    m_resumo = new QLabel(conteudo);
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_resumo->setTextFormat(Qt::RichText);
    m_resumo->setWordWrap(true);
    lay->addWidget(m_resumo);
    lay->addStretch(1);

    auto *caixa = new QDialogButtonBox(this);
    // The roles serve to arrange the buttons. The accepted and rejected signals of the box are not
    // connected; each button has its own clicked handler, so this one does not close the dialog
    // until aplicarAcerto() has recorded the settlement.
    auto *comAcerto = caixa->addButton(QStringLiteral("Encerrar com o acerto"), QDialogButtonBox::AcceptRole);
    auto *so = caixa->addButton(QStringLiteral("Só encerrar"), QDialogButtonBox::ActionRole);
    so->setToolTip(QStringLiteral("Encerra sem lançar nada (o acerto foi feito por fora)"));
    auto *cancelar = caixa->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    raiz->addWidget(caixa);

    // Must run before the connections below. atualizarResumo() clears m_acerto.itens, the very
    // list being walked here, so a change signal reaching it in the middle of this loop would
    // destroy the items still to be added.
    for (const Rescisao::ItemAcerto &i : std::as_const(m_acerto.itens))
        acrescentarLinha(i);

    // A new departure date moves the due date to five days later, replacing one chosen by hand:
    // leaving on the 10th makes it the 15th. The due date's signal is blocked because recalcular()
    // reads both dates from the fields anyway.
    connect(m_saida, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        const QSignalBlocker bloqueio(m_vencimento);
        m_vencimento->setDate(d.addDays(5));
        recalcular();
    });
    // The due date is just stored. Calling recalcular() here would replace amounts the user has
    // already corrected.
    connect(m_vencimento, &QDateEdit::dateChanged, this, [this](const QDate &d) { m_acerto.vencimento = d; });
    connect(m_multaAlugueis, &QDoubleSpinBox::valueChanged, this, [this] { recalcular(); });
    connect(m_dispensar, &QCheckBox::toggled, this, [this] { recalcular(); });
    // Amounts typed by hand refresh the summary and nothing more; going through recalcular() would
    // put the calculated value back over what is being typed.
    connect(m_proporcional, &CampoValor::valueChanged, this, [this] { atualizarResumo(); });
    connect(m_valorMulta, &CampoValor::valueChanged, this, [this] { atualizarResumo(); });
    connect(m_tabela, &QTableWidget::itemChanged, this, [this] { atualizarResumo(); });
    // New rows go to the end, so the last index is the one just added. It starts as a debit of
    // zero with no description, and the description cell opens for typing at once.
    connect(acrescentar, &QPushButton::clicked, this, [this] {
        acrescentarLinha({QString(), 0, false});
        const int r = m_tabela->rowCount() - 1;
        m_tabela->setCurrentCell(r, 0);
        m_tabela->editItem(m_tabela->item(r, 0));
    });
    connect(remover, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no cell is current, which happens with an empty table.
        const int r = m_tabela->currentRow();
        if (r >= 0 && r < m_tabela->rowCount())
            m_tabela->removeRow(r);
        // Removing a row does not emit itemChanged, so the summary has to be refreshed explicitly.
        atualizarResumo();
    });
    connect(so, &QPushButton::clicked, this, [this] { soEncerrar(); });
    connect(comAcerto, &QPushButton::clicked, this, [this] { aplicarAcerto(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    // First calculation, made from the widgets' values now that they all exist. Before it the rent
    // and penalty texts and the summary are empty.
    recalcular();
}

// Fits the type and value columns to their contents, once per batch of row changes. The row
// signals arrive during insertRow(), before acrescentarLinha() has placed the combo box and the
// amount field, so measuring immediately would miss them.
void DialogoDaRescisao::ajustarColunas()
{
    // Further requests join the one already pending: three initial rows added by the constructor
    // lead to a single resize.
    if (m_ajusteAgendado)
        return;
    m_ajusteAgendado = true;
    // A zero timer runs when control returns to the event loop, with the new cell widgets in
    // place. Having the dialog as context cancels the call if it is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared when the resize runs, so that later row changes can schedule another.
        m_ajusteAgendado = false;
        m_tabela->resizeColumnToContents(1);
        m_tabela->resizeColumnToContents(2);
    });
}

// Appends one row made of a text item and two cell widgets. The column positions (description,
// type, value) are the ones atualizarResumo() reads back.
void DialogoDaRescisao::acrescentarLinha(const Rescisao::ItemAcerto &item)
{
    const int r = m_tabela->rowCount();
    {
        // Without the blocker, setItem() would emit itemChanged and atualizarResumo() would run on
        // a row that still has no type or value widget.
        const QSignalBlocker bloqueio(m_tabela);
        m_tabela->insertRow(r);
        m_tabela->setItem(r, 0, new QTableWidgetItem(item.descricao));
    }
    auto *tipo = new QComboBox(m_tabela);
    tipo->addItems({QStringLiteral("Débito"), QStringLiteral("Crédito")});
    // Index 1 means credit; atualizarResumo() depends on this order of the two entries.
    tipo->setCurrentIndex(item.credito ? 1 : 0);
    m_tabela->setCellWidget(r, 1, tipo);
    auto *valor = new CampoValor(m_tabela);
    valor->definirCentavos(centavosDoCampo(item.valor));
    m_tabela->setCellWidget(r, 2, valor);
    // Connected after the starting values are set, so filling the row does not trigger a summary
    // refresh.
    connect(tipo, &QComboBox::currentIndexChanged, this, [this] { atualizarResumo(); });
    connect(valor, &CampoValor::valueChanged, this, [this] { atualizarResumo(); });
}

// Takes the inputs from the widgets, has Rescisao::calcular() work out the settlement and shows
// the result. The rent and penalty amounts are replaced by the calculated ones, so corrections
// typed into those two fields are lost; the items survive because they are read again from the
// table.
void DialogoDaRescisao::recalcular()
{
    // The four inputs must be in m_acerto before calcular() runs, otherwise the texts and amounts
    // would reflect the previous choices.
    m_acerto.dataSaida = m_saida->date();
    m_acerto.vencimento = m_vencimento->date();
    m_acerto.multaAlugueis = m_multaAlugueis->value();
    m_acerto.dispensarMulta = m_dispensar->isChecked();
    Rescisao::calcular(m_acerto);

    m_textoAluguel->setText(Rescisao::textoDoAluguel(m_acerto));
    m_proporcional->definirCentavos(centavosDoCampo(m_acerto.aluguelProporcional));

    m_textoMulta->setText(Rescisao::textoDaMulta(m_acerto));
    // The penalty applies when the contract has a valid end date and at least one day is left.
    // These are the same cases in which textoDaMulta() shows the formula.
    const bool comPrazo = m_acerto.fimDoPrazo.isValid() && m_acerto.diasQueFaltam >= 1;
    m_dispensar->setEnabled(comPrazo);
    // Waiving disables the number of rents and the amount, but the check box itself depends on
    // comPrazo alone, so the waiver can be undone.
    m_multaAlugueis->setEnabled(comPrazo && !m_acerto.dispensarMulta);
    m_valorMulta->setEnabled(comPrazo && !m_acerto.dispensarMulta);
    m_valorMulta->definirCentavos(centavosDoCampo(m_acerto.valorMulta));

    atualizarResumo();
}

// Copies what is on screen into m_acerto and redraws the summary. The items are rebuilt from
// scratch, which makes the table the reference for them: a row edited or removed there is
// reflected here without further bookkeeping.
void DialogoDaRescisao::atualizarResumo()
{
    // The fields work in whole cents and the settlement in reais: 123456 becomes 1234.56.
    m_acerto.aluguelProporcional = m_proporcional->centavos() / 100.0;
    m_acerto.valorMulta = m_valorMulta->centavos() / 100.0;
    m_acerto.itens.clear();
    for (int r = 0; r < m_tabela->rowCount(); ++r) {
        Rescisao::ItemAcerto item;
        // A cell may have no item, in which case the description is left empty. Rows without text
        // or value are still included; aplicarAcerto() leaves the judgement to conferirItens().
        const QTableWidgetItem *texto = m_tabela->item(r, 0);
        item.descricao = texto ? texto->text().trimmed() : QString();
        const auto *tipo = qobject_cast<QComboBox *>(m_tabela->cellWidget(r, 1));
        // A missing type widget counts as a debit, and a missing value widget below counts as
        // zero.
        item.credito = tipo && tipo->currentIndex() == 1; // "Crédito"
        const auto *valor = qobject_cast<CampoValor *>(m_tabela->cellWidget(r, 2));
        item.valor = valor ? valor->centavos() / 100.0 : 0;
        m_acerto.itens.append(item);
    }
    m_resumo->setText(Rescisao::resumoHtml(m_acerto));
}

// Closes the contract using just its id and the departure date; the amounts and items on screen
// are not passed on. On refusal or failure the dialog stays open with its contents intact.
void DialogoDaRescisao::soEncerrar()
{
    if (!CampoData::conferirDatas(this))
        return;
    const QDate data = m_saida->date();
    const auto resposta = TextoPuro::perguntar(
        this, QStringLiteral("Só encerrar"),
        QStringLiteral("Encerrar o contrato em ") + Rescisao::dataCurta(data)
            + QStringLiteral(" sem lançar nenhum acerto?\n\nAs cobranças já lançadas ficam como estão."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Anything other than an explicit Yes cancels, and No is the default button.
    if (resposta != QMessageBox::Yes)
        return;
    QString erro;
    if (!Rescisao::encerrarSemAcerto(m_acerto.idContrato, data, &erro)) {
        TextoPuro::avisar(this, QStringLiteral("Rescisão"), QStringLiteral("Não foi possível encerrar:\n") + erro);
        return;
    }
    m_encerrou = true;
    accept();
}

// Validates, confirms and records the settlement, in that order. Each early return leaves the
// dialog open so the user can correct and try again.
void DialogoDaRescisao::aplicarAcerto()
{
    if (!CampoData::conferirDatas(this))
        return;
    // Reads the fields once more, so that the check, the confirmation text and the write all work
    // on the same values as the screen.
    atualizarResumo();
    // An empty text means the items were accepted; otherwise it is the reason to show the user.
    const QString recusa = Rescisao::conferirItens(m_acerto);
    if (!recusa.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Rescisão"), recusa);
        return;
    }
    if (TextoPuro::perguntar(this, QStringLiteral("Encerrar com o acerto"), Rescisao::confirmacao(m_acerto),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    QString erro;
    // Set by gravarAcerto() to tell a settlement based on outdated data from other failures; only
    // in that case are the amounts calculated again.
    bool desatualizado = false;
    if (!Rescisao::gravarAcerto(m_acerto, &erro, &desatualizado)) {
        // Outro computador mudou o contrato ou o aluguel do mês: o acerto na tela é refeito com o que está
        // gravado, para o usuário conferir antes de confirmar de novo
        if (desatualizado)
            recalcular();
        TextoPuro::avisar(this, QStringLiteral("Rescisão"),
                          QStringLiteral("Não foi possível gravar o acerto (nada foi mudado):\n") + erro
                              + (desatualizado ? QStringLiteral("\n\nO acerto foi calculado de novo com o que está gravado: "
                                                                "confira antes de confirmar.")
                                               : QString()));
        return;
    }
    // Gravado o acerto, o contrato está encerrado, aconteça o que acontecer com o termo
    m_encerrou = true;
    // The return value is ignored because it tells whether the document was filed, not whether the
    // contract was closed. It is called before accept() so that its messages still appear over an
    // open dialog.
    Rescisao::emitirTermo(this, m_acerto);
    accept();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Os textos do diálogo

QString Rescisao::textoDoAluguel(const Acerto &a)
{
    const QString mes = mesBr(a);
    // Shows the calculation in full: a rent of 1500 for 10 of 30 days gives 500. recalcular() sets
    // this text, so correcting the amount by hand changes the summary but not this explanation.
    QString t = QStringLiteral("Aluguel de %1: %2 por %3 de %4 dias = %5.")
                    .arg(mes, valorEmReais(a.valorAluguel))
                    .arg(Fmt::inteiro(a.diasUsados))
                    .arg(Fmt::inteiro(a.diasDoMes))
                    .arg(valorEmReais(a.aluguelProporcional));
    // The order of the cases matters. A fully paid rent also has an amount paid, so it must be
    // caught here before the test for partial payment; an id below 1 means there is no rent
    // recorded for the month.
    if (a.aluguelPago)
        t += QStringLiteral("<br>O aluguel de %1 já foi pago (%2): os dias não usados voltam como crédito.")
                 .arg(mes, valorEmReais(a.valorPago));
    else if (a.idAluguelDoMes < 1)
        t += QStringLiteral("<br>O aluguel de %1 ainda não foi lançado: será lançado com o valor proporcional.").arg(mes);
    else if (a.valorPago > kFolga)
        t += QStringLiteral("<br>O aluguel de %1 foi pago em parte (%2 de aluguel, sem multa e juros): o que ainda está "
                            "em aberto passa a ser só o que falta do valor proporcional, e o que passar dele volta como "
                            "crédito.")
                 .arg(mes, valorEmReais(a.valorPago));
    else
        t += QStringLiteral("<br>O aluguel de %1 já está lançado: passa a ter o valor proporcional.").arg(mes);
    return t;
}

QString Rescisao::textoDaMulta(const Acerto &a)
{
    // Without a valid end date there are no day counts to show, so this case comes first.
    if (!a.fimDoPrazo.isValid())
        return QStringLiteral("O contrato não tem prazo definido: sem multa por prazo.");
    if (a.diasQueFaltam < 1)
        return QStringLiteral("O prazo terminou em ") + dataCurta(a.fimDoPrazo) + QStringLiteral(": não há multa por sair antes.");
    // %2 and %3 appear twice, and each arg() fills both places. By this formula, a rent of 1500
    // with a penalty of 3 rents and 180 of 900 days left gives 1500 × 3 × 180 / 900 = 900.
    return QStringLiteral("O prazo vai até %1: faltam %2 de %3 dias. Multa = aluguel × multa do contrato × %2 / %3.")
        .arg(dataCurta(a.fimDoPrazo))
        .arg(Fmt::inteiro(a.diasQueFaltam))
        .arg(Fmt::inteiro(a.diasDoPrazo));
}

QString Rescisao::resumoHtml(const Acerto &a)
{
    QString t = QStringLiteral("<b>Resumo</b><br>");
    // This line appears when there is something open, and the number in brackets is how many
    // charges make up the total.
    if (a.totalEmAberto > kFolga)
        t += QStringLiteral("Cobranças já lançadas e em aberto: %1 (%2)<br>")
                 .arg(valorEmReais(a.totalEmAberto))
                 .arg(Fmt::inteiro(a.emAberto.size()));
    t += QStringLiteral("Débitos: <b>") + valorEmReais(a.totalDebitos()) + QStringLiteral("</b> · Créditos: <b>")
         + valorEmReais(a.totalCreditos()) + QStringLiteral("</b><br>");
    // Positive means the tenant owes, negative means the tenant gets money back; the sign is
    // turned for display.
    const double saldo = a.saldo();
    if (saldo > kFolga)
        t += QStringLiteral("<b>Saldo a pagar pelo inquilino: ") + valorEmReais(saldo) + QStringLiteral("</b>");
    else if (saldo < -kFolga)
        t += QStringLiteral("<b>Saldo a devolver ao inquilino: ") + valorEmReais(-saldo) + QStringLiteral("</b>");
    else
        t += QStringLiteral("<b>Sem saldo.</b>");
    // The list of charges to cancel goes into a rich text label, hence the escaping.
    if (!a.idsACancelar.isEmpty())
        t += QStringLiteral("<br><span style='color:gray'>Serão cancelados (depois da saída): ")
             + ModelosDocumento::escaparHtml(a.aCancelar) + QStringLiteral("</span>");
    return t;
}

QString Rescisao::confirmacao(const Acerto &a)
{
    // Plain text with line breaks, unlike resumoHtml(), so nothing is escaped here. These lines
    // tell the user what gravarAcerto() is about to do, so a change in what it records has to be
    // matched here.
    QStringList linhas;
    linhas << QStringLiteral("• o contrato é encerrado em ") + dataCurta(a.dataSaida) + QLatin1Char(';');
    // What is still due of the proportional rent after the part already received: 500 proportional
    // with 200 paid leaves 300.
    const double falta = a.aluguelAPagar();
    if (falta > kFolga) {
        if (a.valorPago > kFolga)
            linhas << QStringLiteral("• o que falta do aluguel do mês da saída fica em ") + valorEmReais(falta)
                          + QStringLiteral(" (já pago ") + valorEmReais(a.valorPago) + QStringLiteral(");");
        else
            linhas << QStringLiteral("• o aluguel do mês da saída fica em ") + valorEmReais(falta) + QLatin1Char(';');
    } else if (a.valorPago > kFolga && !a.aluguelEmAberto.isEmpty()) {
        // Reached when the part paid already covers the days used, for example 600 received
        // against 500 proportional, while a remainder of the month's rent is still open.
        linhas << QStringLiteral("• o aluguel do mês da saída ainda em aberto é cancelado (o já pago cobre os dias usados);");
    }
    if (a.valorMulta > kFolga)
        linhas << QStringLiteral("• é lançada a multa rescisória de ") + valorEmReais(a.valorMulta) + QLatin1Char(';');
    // Debits within the tolerance are not counted, the same filter termoHtml() uses when it prints
    // these rows.
    int debitos = 0;
    for (const ItemAcerto &i : a.itens)
        if (!i.credito && i.valor > kFolga)
            ++debitos;
    if (debitos > 0)
        linhas << QStringLiteral("• são lançados %1 outro(s) débito(s);").arg(Fmt::inteiro(debitos));
    if (!a.idsACancelar.isEmpty())
        linhas << QStringLiteral("• são cancelada(s) %1 cobrança(s) de depois da saída;").arg(Fmt::inteiro(a.idsACancelar.size()));
    // Os créditos se acertam no livro, contra os débitos do termo (sem inquilino não há de quem quitar nada)
    const double creditos = a.totalCreditos();
    // Credits can pay off no more than the debits: 800 of credits against 500 of debits pays off
    // 500, and the other 300 shows up in the final balance.
    const double quitados = qMin(creditos, a.totalDebitos());
    // Having no tenant is tested first, because then the credits pay off nothing, whatever the
    // debits are.
    if (creditos > kFolga && locatariosDoContrato(a.idContrato).isEmpty())
        linhas << QStringLiteral("• os créditos (") + valorEmReais(creditos)
                      + QStringLiteral(") não viram cobrança: acerte na hora (devolva ou desconte do saldo);");
    else if (creditos > kFolga && quitados > kFolga)
        linhas << QStringLiteral("• os créditos (") + valorEmReais(creditos) + QStringLiteral(") quitam ") + valorEmReais(quitados)
                      + QStringLiteral(" das cobranças em aberto até a saída, das mais antigas às mais novas;");
    else if (creditos > kFolga)
        linhas << QStringLiteral("• os créditos (") + valorEmReais(creditos)
                      + QStringLiteral(") não têm cobrança em aberto a quitar: são devolvidos ao inquilino;");
    linhas << QStringLiteral("• o termo de rescisão (PDF) fica em Documentos.");
    return QStringLiteral("Confirma?\n\n") + linhas.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
           + textoDoSaldo(a.saldo(), QStringLiteral("Saldo a pagar pelo inquilino: "),
                          QStringLiteral("Saldo a devolver ao inquilino: "), QStringLiteral("Sem saldo."));
}

// ---------------------------------------------------------------------------------------------
// O termo depois de gravado o acerto

bool Rescisao::emitirTermo(QWidget *pai, const Acerto &a)
{
    // The PDF is generated once, and the same bytes are used for every attempt to store it and for
    // opening it.
    const QByteArray pdf = ModelosDocumento::gerarPdf(termoHtml(a));
    if (pdf.isEmpty()) {
        TextoPuro::avisar(pai, QStringLiteral("Rescisão"), QStringLiteral("Não foi possível gerar o PDF do termo."));
        return false;
    }
    const QString nome = nomeDoTermo(a);
    bool guardado = false;
    for (;;) {
        QString erro;
        // A result above zero means stored. The loop ends there or when the user declines another
        // attempt.
        if (guardarTermo(a, pdf, &erro) > 0) {
            guardado = true;
            break;
        }
        // O acerto já está gravado: o termo que não entrou em Documentos pode ser tentado de novo
        const auto resposta = TextoPuro::perguntar(
            pai, QStringLiteral("Rescisão"),
            QStringLiteral("O acerto foi gravado, mas o termo não foi guardado em Documentos:\n") + erro
                + QStringLiteral("\n\nTentar guardar de novo? (Não: o termo só é aberto, para salvar ou imprimir.)"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (resposta != QMessageBox::Yes)
            break;
    }
    QString erroAbrir;
    // Opened whether or not it was stored, since without a filed copy this is the user's chance to
    // save or print it.
    if (!ModelosDocumento::abrirPdf(nome, pdf, &erroAbrir)) {
        if (guardado)
            TextoPuro::avisar(pai, QStringLiteral("Rescisão"),
                                 QStringLiteral("O termo foi guardado em Documentos, mas não abriu:\n") + erroAbrir);
        else
            TextoPuro::avisar(pai, QStringLiteral("Rescisão"),
                                 QStringLiteral("O termo não foi guardado em Documentos e também não abriu:\n") + erroAbrir);
    }
    // Tells whether the document was stored; failing to open it does not change the result.
    return guardado;
}

// ---------------------------------------------------------------------------------------------

bool Rescisao::executar(QWidget *pai, int idContrato)
{
    DialogoDaRescisao dialogo(pai, acertoInicial(idContrato, Vistorias::reparosParaAcerto(idContrato)));
    // The result of exec() is not used: encerrou() is what says that the contract was really
    // closed.
    dialogo.exec();
    return dialogo.encerrou();
}

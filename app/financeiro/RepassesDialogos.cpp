// As ações dos botões da tela de repasses: repassar, desfazer, os descontos do mês, o extrato, o aviso ao
// proprietário (e o "mandar de novo" do que não foi) e as comissões dos corretores.
#include "financeiro/RepassesView.h"

#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "lancamentos/Lancamentos.h"
#include "pessoas/Pessoas.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Always two decimals, with the separators of the default locale: 12.5 becomes "12,50" under a
// Brazilian one. It is display text only, not meant for the database or for parsing back. The
// percent sign is left to the caller.
QString pct(double valor) { return QLocale().toString(valor, 'f', 2); }

// One row of the account table built in repassar(), to be used while its <table> is still open.
// Both arguments go in as raw HTML, so text typed by someone, such as a discount description, must
// be escaped by the caller first.
QString linhaDaConta(const QString &rotulo, const QString &valor)
{
    return QStringLiteral("<tr><td>") + rotulo + QStringLiteral("</td><td align='right'>") + valor +
           QStringLiteral("</td></tr>");
}

// In each pair the first text is the code and the second the name shown. The code goes into the
// item's data, so callers read it back with currentData() and the visible name can change without
// touching what is stored.
void encherCombo(QComboBox *combo, const QList<QPair<QString, QString>> &lista)
{
    for (const auto &par : lista)
        combo->addItem(par.second, par.first);
    // An empty list leaves the combo with no current item, and currentData().toString() then gives
    // an empty code.
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Repassar

void RepassesView::repassar()
{
    // Runs in three stages: the checks and the account on screen, the recording through
    // Repasses::marcarRepassado, and the offer of the statement. Before the recording succeeds,
    // leaving at any point changes nothing.
    const int i = linhaSelecionada();
    if (i < 0)
        return;
    // A copy, not a reference: the line is still needed after carregar() below, when an element of
    // m_linhas could no longer be relied on. It also means that what gets recorded is the same
    // line whose account was shown in the dialog.
    const Repasses::Linha linha = m_linhas.at(i);
    if (!podeRepassar(linha))
        return;
    const QString mes = competencia();

    // The part is a share of the sum, not of 100. Two owners registered with 60 each give a sum of
    // 120, so the message reads 60% of 120%, and each one gets half of what came in. Only a clear
    // Yes goes on; No is the default.
    if (!Repasses::partesSomam100(linha)) {
        const auto resposta = TextoPuro::caixa(
            this, QMessageBox::Warning, QStringLiteral("Repassar"),
            QStringLiteral("As partes dos proprietários de %1 somam %2%, e não 100%.\n\nCada proprietário recebe a sua parte "
                           "sobre essa soma: %3 fica com %4% de %2% do que entrou.\n\nRepassar assim mesmo? (Para acertar "
                           "as partes: Imóveis → Proprietários.)")
                .arg(linha.imovel, pct(linha.somaDosPercentuais), linha.proprietario, pct(linha.percentual)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (resposta != QMessageBox::Yes)
            return;
    }

    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Repassar ao proprietário"));
    auto *lay = new QVBoxLayout(&dialogo);
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    // The names are escaped because the label shows rich text; a name with "&" or "<" would
    // otherwise be read as markup. Passing the three texts in one arg() call also keeps a "%2"
    // inside a name from being replaced.
    QString conta = QStringLiteral("<b>%1</b><br>%2 · %3<br><br><table>")
                        .arg(linha.proprietario.toHtmlEscaped(), linha.imovel.toHtmlEscaped(),
                             Lancamentos::competenciaPorExtenso(mes));
    conta += linhaDaConta(QStringLiteral("Recebido"), Lancamentos::dinheiro(linha.recebido));
    conta += linhaDaConta(QStringLiteral("(−) Taxa de administração (%1%)").arg(pct(linha.taxa_pct)),
                          Lancamentos::dinheiro(linha.taxa_valor));
    // The intermediation row appears only when there is a fee to show. The 0.004 limit is below
    // one cent, so a real 0.01 passes and a floating-point residue does not.
    if (linha.intermediacao > 0.004)
        conta += linhaDaConta(QStringLiteral("(−) Taxa de intermediação (1º aluguel do contrato)"),
                              Lancamentos::dinheiro(linha.intermediacao));
    // The rows follow the order of listaDescontos, so a debt carried over from an earlier month,
    // when there is one, comes first among them.
    for (const auto &d : linha.listaDescontos)
        conta += linhaDaConta(QStringLiteral("(−) ") + d.first.toHtmlEscaped(), Lancamentos::dinheiro(d.second));
    conta += QStringLiteral("<tr><td><b>Líquido a repassar</b></td><td align='right'><b>") + Lancamentos::dinheiro(linha.valor) +
             QStringLiteral("</b></td></tr></table>");
    // A negative net means the owner owes: with 500 received and 620 in fees and discounts, valor
    // is -120. The month can still be recorded, so this note says beforehand that no money goes
    // out. A value such as -0.003 counts as zero and brings no note.
    if (linha.valor < -0.004)
        conta += QStringLiteral("<br><span style='color:#b08900'>⚠ Não há o que repassar neste mês: <b>%1</b>. Marcar "
                                "registra o mês com as taxas e os descontos cobrados; nada é pago a ele.</span>")
                     .arg(textoDoQueDeve(linha.valor));
    auto *rotulo = new QLabel(conta, &dialogo);
    rotulo->setObjectName(QStringLiteral("conta"));
    rotulo->setTextFormat(Qt::RichText);
    lay->addWidget(rotulo);

    auto *form = new QFormLayout;
    auto *data = new CampoData(QDate::currentDate(), &dialogo);
    data->setObjectName(QStringLiteral("data"));
    form->addRow(QStringLiteral("Repassado em:"), data);
    auto *forma = new QComboBox(&dialogo);
    forma->setObjectName(QStringLiteral("forma"));
    encherCombo(forma, Repasses::formas());
    form->addRow(QStringLiteral("Forma:"), forma);
    auto *observacao = new QLineEdit(&dialogo);
    observacao->setObjectName(QStringLiteral("observacao"));
    observacao->setPlaceholderText(QStringLiteral("opcional (ex.: comprovante nº ...)"));
    observacao->setMaxLength(200);
    form->addRow(QStringLiteral("Observação:"), observacao);
    lay->addLayout(form);

    auto *caixa = new QDialogButtonBox(&dialogo);
    caixa->addButton(QStringLiteral("Marcar como repassado"), QDialogButtonBox::AcceptRole);
    caixa->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // The dialog closes as accepted only when its date fields pass the check; otherwise it stays
    // open with what was typed. Connecting accepted straight to accept() would let an invalid date
    // reach marcarRepassado.
    connect(caixa, &QDialogButtonBox::accepted, &dialogo, [&dialogo]() {
        if (CampoData::conferirDatas(&dialogo))
            dialogo.accept();
    });
    connect(caixa, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    lay->addWidget(caixa);

    if (dialogo.exec() != QDialog::Accepted)
        return;

    QString erro;
    // The month is the one read when the action began and the form is sent as its code, not as the
    // name in the combo. On failure the function ends here, so no statement or notice is offered
    // for something that was not recorded.
    if (!Repasses::marcarRepassado(mes, linha, data->date(), forma->currentData().toString(), observacao->text(), &erro)) {
        TextoPuro::erro(this, QStringLiteral("Repassar"), QStringLiteral("Não foi possível marcar:\n") + erro);
        return;
    }
    carregar();

    // Sem o que repassar nada foi pago: o mês fica registrado e não há repasse a avisar (o aviso seria recusado)
    const bool pago = linha.valor > 0.004;
    // Three outcomes share this box. A net of 1200 says it was marked as paid over and offers the
    // notice; -50 says the month was recorded and how much is owed; 0 only says the month was
    // recorded. The last two offer just the PDF.
    QString feito = QStringLiteral("✅ Marcado como repassado.");
    if (!pago)
        feito = linha.valor < -0.004 ? QStringLiteral("✅ Mês registrado: ") + textoDoQueDeve(linha.valor) + QLatin1Char('.')
                                     : QStringLiteral("✅ Mês registrado.");
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Repassar"),
                         feito + QStringLiteral("\n\nO extrato do mês para ") + linha.proprietario + QStringLiteral(":"),
                         QMessageBox::NoButton, this);
    TextoPuro::prepararCaixa(&pergunta);
    QPushButton *avisar = pago ? pergunta.addButton(QStringLiteral("Avisar (e-mail com o PDF e WhatsApp)"), QMessageBox::AcceptRole)
                               : nullptr;
    QPushButton *soPdf = pergunta.addButton(QStringLiteral("Só gerar o PDF"), QMessageBox::ActionRole);
    pergunta.addButton(QStringLiteral("Agora não"), QMessageBox::RejectRole);
    pergunta.exec();
    // The test on avisar matters because the button does not exist when nothing was paid: a null
    // pointer must not be taken for the clicked button. "Agora não" matches neither branch and
    // ends the action with the record kept.
    if (pergunta.clickedButton() == soPdf)
        Repasses::emitirExtrato(this, linha.id_pessoa, mes, true);
    else if (avisar && pergunta.clickedButton() == avisar)
        mandarExtrato(linha.id_pessoa);
}

// ---------------------------------------------------------------------------------------------------------
// Desfazer

void RepassesView::desfazer()
{
    // Only a recorded line can be undone, and id above zero is what tells it from a line that is
    // merely calculated. The index is tested first because at() must not receive a negative one.
    const int i = linhaSelecionada();
    if (i < 0 || m_linhas.at(i).id <= 0)
        return;
    // Copied so that the question and the call work on the same record, whatever happens to
    // m_linhas in the meantime.
    const Repasses::Linha linha = m_linhas.at(i);
    const auto resposta = TextoPuro::perguntar(
        this, QStringLiteral("Desfazer"),
        QStringLiteral("Voltar o repasse de %1 (%2, %3) para \"a repassar\"?\n\nUse quando foi marcado por engano. O valor "
                       "volta a ser calculado com o que foi recebido.")
            .arg(linha.proprietario, linha.imovel, Lancamentos::dinheiro(linha.valor)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (resposta != QMessageBox::Yes)
        return;
    QString erro;
    // A failure is shown but does not end the function: the list is reloaded either way, so the
    // screen goes back to what the database holds.
    if (!Repasses::desfazer(linha.id, &erro))
        TextoPuro::erro(this, QStringLiteral("Desfazer"), QStringLiteral("Não foi possível desfazer:\n") + erro);
    carregar();
}

// ---------------------------------------------------------------------------------------------------------
// Extrato e aviso ao proprietário

void RepassesView::extrato()
{
    // The statement is asked for by owner and month, not by contract, so any line of the same
    // owner leads to the same one. A line with no registered owner has id_pessoa zero and nobody
    // to issue it for.
    const int i = linhaSelecionada();
    if (i < 0 || m_linhas.at(i).id_pessoa <= 0)
        return;
    Repasses::emitirExtrato(this, m_linhas.at(i).id_pessoa, competencia(), true);
}

// Gives "2025-03|17" for owner 17 in March 2025. The month must come first, followed by the bar:
// mostrarAvisos filters by that prefix and reads the rest as the owner's id. It has no contract,
// unlike Repasses::chave, because a notice covers the owner's whole month.
QString RepassesView::chaveDoAviso(const QString &competencia, int idPessoa)
{
    return competencia + QLatin1Char('|') + QString::number(idPessoa);
}

// Starts a full notice, by both channels. The name is used only in messages; the owner may have
// several lines and the first one is enough. Without a line on the screen, the name comes from the
// person's record.
void RepassesView::mandarExtrato(int idPessoa)
{
    QString nome;
    for (const Repasses::Linha &l : std::as_const(m_linhas))
        if (l.id_pessoa == idPessoa) {
            nome = l.proprietario;
            break;
        }
    if (nome.isEmpty())
        nome = Pessoas::nomeComDocumento(idPessoa);
    avisar(idPessoa, nome, true, true);
}

// Repeats only what is still marked as failed for this owner and month. If the e-mail went and
// WhatsApp did not, avisar receives false and true, and the owner does not get the e-mail twice.
// It also requires a recorded line, so after an undo nothing is sent again.
void RepassesView::mandarDeNovo()
{
    const int i = linhaSelecionada();
    if (i < 0)
        return;
    const Repasses::Linha &l = m_linhas.at(i);
    const auto achado = m_avisosQueFalharam.constFind(chaveDoAviso(competencia(), l.id_pessoa));
    if (achado == m_avisosQueFalharam.constEnd() || l.id <= 0)
        return;
    avisar(l.id_pessoa, l.proprietario, achado->email, achado->whatsapp);
}

// Sends the e-mail first and then WhatsApp, carrying the first result along, so both end in a
// single call to fimDoAviso. It returns before the replies arrive. An id of zero or no chosen
// channel ends it before any state changes.
void RepassesView::avisar(int idPessoa, const QString &proprietario, bool porEmail, bool porWhatsApp)
{
    if (idPessoa <= 0 || (!porEmail && !porWhatsApp))
        return;
    // Taken once and carried through the callbacks: the user may move to another month before the
    // reply comes, and the result must still be filed under the month that was sent.
    const QString mes = competencia();
    const QString chave = chaveDoAviso(mes, idPessoa);
    // One sending at a time for each owner and month, so a second click does not repeat the
    // notice. The key leaves m_avisando in fimDoAviso; any new path through here must end there
    // too, or this pair stays blocked while the screen is open.
    if (m_avisando.contains(chave))
        return;
    m_avisando.insert(chave);
    mostrarAvisos();
    atualizarBotoes();

    // As respostas chegam pela rede, talvez com a tela já fechada: cada passo confere a tela antes de seguir
    const QPointer<RepassesView> tela(this);
    // Everything is captured by value because this lambda is copied into the e-mail callback and
    // runs after avisar has returned. The e-mail result only passes through it, to be reported
    // together with the WhatsApp one.
    const auto whatsapp = [tela, idPessoa, mes, proprietario](bool tentouEmail, bool emailFoi, const QString &msgEmail) {
        Repasses::avisarPorWhatsApp(idPessoa, mes,
                                    [tela, idPessoa, mes, proprietario, tentouEmail, emailFoi, msgEmail](
                                        bool foi, bool semCanal, const QString &msgWhatsApp) {
                                        if (tela)
                                            tela->fimDoAviso(idPessoa, mes, proprietario, tentouEmail, emailFoi, msgEmail,
                                                             true, foi, semCanal, msgWhatsApp);
                                    });
    };
    if (!porEmail) {
        whatsapp(false, false, QString());
        return;
    }
    // A failed e-mail does not hold back WhatsApp: the second channel is tried with either result.
    // If the screen was closed in the meantime, though, the chain stops here and WhatsApp is not
    // started.
    Repasses::enviarExtratoPorEmail(this, idPessoa, mes,
                                    [tela, idPessoa, mes, proprietario, porWhatsApp, whatsapp](bool foi, const QString &msg) {
                                        if (!tela)
                                            return;
                                        if (porWhatsApp)
                                            whatsapp(true, foi, msg);
                                        else
                                            tela->fimDoAviso(idPessoa, mes, proprietario, true, foi, msg, false, false,
                                                             false, QString());
                                    });
}

// Closes what avisar began: frees the key, updates the record of failures, redraws and then tells
// the user. The tentou... flags say which results count; for a channel that was not tried, its
// result and message are ignored.
void RepassesView::fimDoAviso(int idPessoa, const QString &mes, const QString &proprietario, bool tentouEmail, bool emailFoi,
                              const QString &msgEmail, bool tentouWhatsApp, bool whatsappFoi, bool semCanal,
                              const QString &msgWhatsApp)
{
    const QString chave = chaveDoAviso(mes, idPessoa);
    m_avisando.remove(chave);

    // Guarda o que não foi (a falta de canal do WhatsApp não é falha: não há o que mandar de novo)
    AvisoQueFalhou falha = m_avisosQueFalharam.value(chave);
    // It starts from the failure already stored, or from an empty one, and changes only the
    // channels tried now. A retry by WhatsApp alone therefore does not erase an e-mail failure
    // recorded earlier.
    falha.proprietario = proprietario;
    if (tentouEmail)
        falha.email = !emailFoi;
    if (tentouWhatsApp)
        falha.whatsapp = !whatsappFoi && !semCanal;
    QStringList doQueFalhou;
    if (tentouEmail && falha.email)
        doQueFalhou << msgEmail;
    if (tentouWhatsApp && falha.whatsapp)
        doQueFalhou << msgWhatsApp;
    // The stored text changes only when something failed this time, so a success does not replace
    // it with a success message. With both channels failing, the two messages are kept one per
    // line.
    if (!doQueFalhou.isEmpty())
        falha.mensagem = doQueFalhou.join(QStringLiteral("\n"));
    // An entry exists only while at least one channel is pending. mostrarAvisos relies on this:
    // when the e-mail flag is off, it takes the failure to be WhatsApp's.
    if (falha.email || falha.whatsapp)
        m_avisosQueFalharam.insert(chave, falha);
    else
        m_avisosQueFalharam.remove(chave);
    // The redraw comes after both collections are up to date and before the message box, so the
    // screen behind the box already shows the final state.
    mostrarAvisos();
    atualizarBotoes();

    QStringList partes;
    if (tentouEmail)
        partes << msgEmail;
    if (tentouWhatsApp)
        partes << msgWhatsApp;
    const QString texto = partes.join(QStringLiteral("\n\n"));
    // A missing WhatsApp channel counts as fine here, as it does in the failure record, but its
    // message is still shown. E-mail sent and no channel gives an information box with both texts;
    // a refused e-mail turns it into a warning.
    const bool tudoCerto = (!tentouEmail || emailFoi) && (!tentouWhatsApp || whatsappFoi || semCanal);
    if (tudoCerto)
        TextoPuro::informar(this, QStringLiteral("Avisar o proprietário"), texto);
    else
        TextoPuro::avisar(this, QStringLiteral("Avisar o proprietário"), texto);
}

// Rebuilds the whole text from m_avisosQueFalharam and m_avisando, so it can be called after any
// change to them. Only the month on screen is listed; failures of other months stay stored and
// show up again when their month is displayed and this runs.
void RepassesView::mostrarAvisos()
{
    const QString mes = competencia();
    const QString prefixo = mes + QLatin1Char('|');
    QStringList linhas;
    for (auto it = m_avisosQueFalharam.constBegin(); it != m_avisosQueFalharam.constEnd(); ++it) {
        if (!it.key().startsWith(prefixo))
            continue;
        QString canais;
        if (it->email && it->whatsapp)
            canais = QStringLiteral("o e-mail e o WhatsApp");
        else if (it->email)
            canais = QStringLiteral("o e-mail");
        else
            canais = QStringLiteral("o WhatsApp");
        // The message is escaped before its line breaks become <br>; in the other order the tags
        // themselves would be escaped and appear as text.
        linhas << QStringLiteral("<span style='color:#d64545'>❌ O aviso a <b>%1</b> não foi (%2): %3</span>")
                      .arg(it->proprietario.toHtmlEscaped(), canais,
                           it->mensagem.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    // Must stay between the two loops: at this point the list holds only failures, so the hint
    // about sending again does not appear when there are just notices in progress.
    if (!linhas.isEmpty())
        linhas << QStringLiteral("Escolha a linha do proprietário e clique em <b>Mandar de novo</b>.");
    for (const QString &chave : std::as_const(m_avisando))
        if (chave.startsWith(prefixo)) {
            // What follows the prefix is the owner's id: "2025-03|17" leaves "17". The set keeps
            // only keys, so the name has to be looked up in the lines.
            const int id = chave.mid(prefixo.size()).toInt();
            QString nome;
            for (const Repasses::Linha &l : std::as_const(m_linhas))
                if (l.id_pessoa == id) {
                    nome = l.proprietario;
                    break;
                }
            linhas << QStringLiteral("⏳ Mandando o aviso a <b>%1</b>...").arg(nome.toHtmlEscaped());
        }
    m_avisos->setText(linhas.join(QStringLiteral("<br>")));
    m_avisos->setVisible(!linhas.isEmpty());
}

// ---------------------------------------------------------------------------------------------------------
// Descontos do mês

void RepassesView::editarDescontos()
{
    // The discounts belong to the contract and the month, not to one owner. The selected line only
    // tells which contract to open, and what is included here weighs on each of its owners by
    // their part.
    const int i = linhaSelecionada();
    if (i < 0)
        return;
    const Repasses::Linha linha = m_linhas.at(i);
    const QString mes = competencia();
    bool travado = false;
    // One recorded owner locks the discounts for the whole contract: with two owners and only the
    // first paid over, a new discount would change the second one's share while the first one's
    // stayed as recorded. The answer is taken once, when the dialog opens.
    for (const Repasses::Linha &l : std::as_const(m_linhas))
        if (l.id_contrato == linha.id_contrato && l.id > 0)
            travado = true;

    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Descontos do repasse"));
    dialogo.setMinimumWidth(520);
    auto *lay = new QVBoxLayout(&dialogo);

    auto *explica = new QLabel(
        QStringLiteral("O que sai do repasse de <b>%1</b> em <b>%2</b>: um conserto que você pagou, o IPTU ou o condomínio "
                       "pagos por você, uma tarifa... Com mais de um proprietário, cada um tem a sua parte descontada.")
            .arg(linha.imovel.toHtmlEscaped(), Lancamentos::competenciaPorExtenso(mes)),
        &dialogo);
    explica->setTextFormat(Qt::RichText);
    explica->setWordWrap(true);
    lay->addWidget(explica);
    if (travado) {
        auto *cadeado = new QLabel(QStringLiteral("🔒 Este contrato já foi repassado neste mês. Para mudar os descontos, "
                                                  "desfaça o repasse antes."),
                                   &dialogo);
        cadeado->setObjectName(QStringLiteral("travado"));
        cadeado->setWordWrap(true);
        cadeado->setStyleSheet(QStringLiteral("color: %1;").arg(QStringLiteral("#b08900")));
        lay->addWidget(cadeado);
    }

    auto *lista = new QTableWidget(0, 3, &dialogo);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Tipo"), QStringLiteral("Valor")});
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->verticalHeader()->setVisible(false);
    lista->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // O tipo sempre do tamanho do que mostra
    lista->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lista->setMinimumHeight(160);
    lay->addWidget(lista);

    auto *entrada = new QHBoxLayout;
    auto *tipo = new QComboBox(&dialogo);
    tipo->setObjectName(QStringLiteral("tipo"));
    tipo->setToolTip(QStringLiteral("O IPTU e o condomínio pagos pelo proprietário reduzem o carnê-leão dele (pessoa física); "
                                    "conserto e reforma não."));
    // Filled before the signal of tipo is connected, so this initial choice does not put a
    // suggestion in the description.
    encherCombo(tipo, Repasses::tiposDeDesconto());
    entrada->addWidget(tipo);
    auto *descricao = new QLineEdit(&dialogo);
    descricao->setObjectName(QStringLiteral("descricao"));
    descricao->setPlaceholderText(QStringLiteral("ex.: conserto do chuveiro"));
    descricao->setMaxLength(120);
    entrada->addWidget(descricao, 1);
    auto *valor = new CampoValor(&dialogo);
    valor->setObjectName(QStringLiteral("valor"));
    valor->clear();
    entrada->addWidget(valor);
    auto *incluir = new QPushButton(QStringLiteral("Incluir"), &dialogo);
    incluir->setObjectName(QStringLiteral("incluir"));
    entrada->addWidget(incluir);
    auto *excluir = new QPushButton(QStringLiteral("Excluir"), &dialogo);
    excluir->setObjectName(QStringLiteral("excluir"));
    entrada->addWidget(excluir);
    lay->addLayout(entrada);

    auto *caixa = new QDialogButtonBox(QDialogButtonBox::Close, &dialogo);
    connect(caixa, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    lay->addWidget(caixa);

    // The last description suggested by the type, kept to tell it from one typed by hand. Two
    // lambdas hold it by reference, which works because exec() runs inside this function and the
    // variable lives until the dialog closes.
    QString ultimaSugestao;
    const auto podeIncluir = [=]() {
        // É preciso ao menos um centavo (o campo vazio vale 0)
        const bool temValor = valor->centavos() / 100.0 > 0.004;
        incluir->setEnabled(!travado && !descricao->text().trimmed().isEmpty() && temValor);
    };
    const auto podeExcluir = [=]() { excluir->setEnabled(!travado && !lista->selectedItems().isEmpty()); };
    // Reads the discounts again from the database instead of editing the rows, so the table shows
    // what was really stored. It also reapplies the lock to the fields and works out both buttons
    // again.
    const auto atualizar = [=]() {
        lista->setRowCount(0);
        const QList<Repasses::Desconto> descontos = Repasses::descontos(mes, linha.id_contrato);
        for (const Repasses::Desconto &d : descontos) {
            const int r = lista->rowCount();
            lista->insertRow(r);
            auto *itemDescricao = new QTableWidgetItem(d.descricao);
            // The discount's id travels hidden in the first column, and the delete action reads it
            // from there. A change in the order of the columns must keep the two in step.
            itemDescricao->setData(Qt::UserRole, d.id);
            lista->setItem(r, 0, itemDescricao);
            lista->setItem(r, 1, new QTableWidgetItem(Repasses::nomeDoTipoDeDesconto(d.tipo)));
            auto *itemValor = new QTableWidgetItem(Lancamentos::dinheiro(d.valor));
            itemValor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lista->setItem(r, 2, itemValor);
        }
        lista->clearSelection();
        tipo->setEnabled(!travado);
        descricao->setEnabled(!travado);
        valor->setEnabled(!travado);
        podeIncluir();
        podeExcluir();
    };

    connect(descricao, &QLineEdit::textChanged, &dialogo, atualizar);
    connect(valor, &CampoValor::valueChanged, &dialogo, podeIncluir);
    connect(lista, &QTableWidget::itemSelectionChanged, &dialogo, podeExcluir);
    connect(tipo, &QComboBox::currentIndexChanged, &dialogo, [=, &ultimaSugestao]() {
        const QString codigo = tipo->currentData().toString();
        const QString mesBr = Lancamentos::competenciaBr(mes);
        QString sugestao;
        if (codigo == QLatin1String("iptu"))
            sugestao = QStringLiteral("IPTU ") + mesBr;
        else if (codigo == QLatin1String("condominio"))
            sugestao = QStringLiteral("Condomínio ") + mesBr;
        // A typed description is never overwritten. Going from IPTU to condominium swaps one
        // suggestion for the other, but "pintura da sala" stays. For the remaining types the
        // suggestion is empty, which clears a previous suggestion. The comparison must come before
        // ultimaSugestao takes the new value.
        if (descricao->text().trimmed().isEmpty() || descricao->text() == ultimaSugestao)
            descricao->setText(sugestao);
        ultimaSugestao = sugestao;
        descricao->setPlaceholderText(codigo == QLatin1String("conserto") ? QStringLiteral("ex.: conserto do chuveiro")
                                                                           : QStringLiteral("a descrição"));
    });
    connect(incluir, &QPushButton::clicked, &dialogo, [=, &dialogo, &ultimaSugestao]() {
        // O desconto que passa do que o mês tem a repassar deixa o proprietário devendo: pergunta antes, dizendo quanto
        const QString aviso = Repasses::avisoDoDesconto(mes, linha.id_contrato, valor->centavos() / 100.0);
        if (!aviso.isEmpty()
            && TextoPuro::perguntar(&dialogo, QStringLiteral("Descontos"), aviso + QStringLiteral("\n\nIncluir assim mesmo?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        QString erro;
        // On failure the fields keep what was typed, so the user can correct it and try again.
        // They are cleared only after the discount is stored.
        if (!Repasses::adicionarDesconto(mes, linha.id_contrato, tipo->currentData().toString(), descricao->text(),
                                         valor->centavos() / 100.0, &erro)) {
            TextoPuro::erro(&dialogo, QStringLiteral("Descontos"), QStringLiteral("Não foi possível incluir:\n") + erro);
            return;
        }
        // The description is emptied before the type goes back to the first one: changing the
        // index fires the handler of tipo, which then finds an empty field and may fill in that
        // type's own suggestion.
        descricao->clear();
        ultimaSugestao.clear();
        valor->definirValor(0);
        if (tipo->count() > 0)
            tipo->setCurrentIndex(0);
        atualizar();
        descricao->setFocus();
    });
    connect(excluir, &QPushButton::clicked, &dialogo, [=, &dialogo]() {
        const QList<QTableWidgetItem *> escolhidos = lista->selectedItems();
        if (escolhidos.isEmpty())
            return;
        // The selection covers whole rows, so the first selected cell may belong to any column.
        // Going through its row to column 0 reaches the item that has the id and the description.
        const QTableWidgetItem *item = lista->item(escolhidos.first()->row(), 0);
        if (!item)
            return;
        const auto resposta = TextoPuro::perguntar(&dialogo, QStringLiteral("Descontos"),
                                                    QStringLiteral("Excluir o desconto \"%1\"?").arg(item->text()),
                                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (resposta != QMessageBox::Yes)
            return;
        QString erro;
        if (!Repasses::excluirDesconto(item->data(Qt::UserRole).toInt(), &erro))
            TextoPuro::erro(&dialogo, QStringLiteral("Descontos"), QStringLiteral("Não foi possível excluir:\n") + erro);
        atualizar();
    });

    atualizar();
    dialogo.exec();
    // Runs however the dialog was closed, since each inclusion or deletion was already stored at
    // the moment of its click and changes the net of the contract's lines.
    carregar();
}

// ---------------------------------------------------------------------------------------------------------
// Comissões dos corretores

void RepassesView::comissoes()
{
    // The figures are calculated on each opening and nothing here is stored.
    const QString mes = competencia();
    const QList<Repasses::Comissao> linhas = Repasses::comissoesDoMes(mes);

    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Comissões dos corretores - ") + Lancamentos::competenciaPorExtenso(mes));
    dialogo.resize(720, 360);
    auto *lay = new QVBoxLayout(&dialogo);
    auto *explica = new QLabel(
        QStringLiteral("A parte de cada corretor na <b>taxa de intermediação</b> dos contratos cujo 1º aluguel foi pago neste "
                       "mês (o corretor e a % ficam na ficha do contrato). Por enquanto é só a conta: o pagamento ao "
                       "corretor é feito por fora."),
        &dialogo);
    explica->setTextFormat(Qt::RichText);
    explica->setWordWrap(true);
    lay->addWidget(explica);

    auto *tabela = new QTableWidget(0, 5, &dialogo);
    tabela->setObjectName(QStringLiteral("comissoes"));
    tabela->setHorizontalHeaderLabels({QStringLiteral("Corretor"), QStringLiteral("Imóvel"), QStringLiteral("Intermediação"),
                                       QStringLiteral("Parte"), QStringLiteral("Comissão")});
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->setVisible(false);
    tabela->horizontalHeader()->setStretchLastSection(true);
    double total = 0;
    for (const Repasses::Comissao &c : linhas) {
        const int r = tabela->rowCount();
        tabela->insertRow(r);
        tabela->setItem(r, 0, new QTableWidgetItem(c.corretor));
        // For a rental contract the note goes away only when each owner line that carries the fee
        // is recorded; one still pending keeps it. Sales commissions always come with repassado
        // true, so they never show it.
        tabela->setItem(r, 1,
                        new QTableWidgetItem(c.repassado ? c.imovel : c.imovel + QStringLiteral(" (repasse ainda não feito)")));
        const QStringList numeros = {Lancamentos::dinheiro(c.intermediacao), pct(c.percentual) + QStringLiteral("%"),
                                     Lancamentos::dinheiro(c.valor)};
        for (int k = 0; k < numeros.size(); ++k) {
            auto *item = new QTableWidgetItem(numeros.at(k));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabela->setItem(r, 2 + k, item);
        }
        // Adds the values already rounded for each line, so the footer agrees with the column
        // above it. Commissions whose transfer is still pending are part of the total.
        total += c.valor;
    }
    ajustarColunas(tabela);
    lay->addWidget(tabela, 1);

    auto *rodape = new QLabel(linhas.isEmpty() ? QStringLiteral("Nenhuma comissão neste mês.")
                                               : QStringLiteral("Total das comissões: ") + Lancamentos::dinheiro(total),
                              &dialogo);
    rodape->setObjectName(QStringLiteral("total"));
    lay->addWidget(rodape);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), &dialogo);
    connect(fechar, &QPushButton::clicked, &dialogo, &QDialog::accept);
    auto *linhaFechar = new QHBoxLayout;
    linhaFechar->addStretch();
    linhaFechar->addWidget(fechar);
    lay->addLayout(linhaFechar);
    dialogo.exec();
}

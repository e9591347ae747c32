/*
 * Shows and edits one maintenance call: its data, its conclusion, its log and its portal
 * authorization. m_chamado holds the record, m_editando tells whether the form is unlocked, and
 * m_retrato is the text snapshot that changes are measured against. abrir() sets all three and
 * refreshes the screen; the widgets then feed atualizarBotoes(), and salvar() copies them back to
 * the record. Saving, concluding and reopening write through Chamados, load the record again and
 * emit mudou(), which also sends the progress to the portal.
 */
#include "chamados/ChamadoFicha.h"

#include "comuns/TextoPuro.h"

#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Plain text is the default so that names and addresses from the records are not read as HTML.
// Labels created with Qt::RichText need any typed text escaped before it goes in, as
// mostrarPortalEAndamento() does with the comment.
QLabel *rotulo(QWidget *pai, const QString &nome, Qt::TextFormat formato = Qt::PlainText)
{
    auto *l = new QLabel(pai);
    l->setObjectName(nome);
    l->setTextFormat(formato);
    l->setWordWrap(true);
    return l;
}
} // namespace

// Only builds and connects the widgets. The contents, the lock and the state of the buttons come
// from abrir(), which has to be called before the form is of use.
ChamadoFicha::ChamadoFicha(QWidget *parent)
    : TelaBase(parent)
{
    auto *externo = new QVBoxLayout(this);
    externo->setContentsMargins(6, 6, 6, 6);
    auto *rolagem = new QScrollArea(this);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    externo->addWidget(rolagem);
    auto *conteudo = new QWidget(rolagem);
    rolagem->setWidget(conteudo);
    auto *layout = new QVBoxLayout(conteudo);

    m_titulo = rotulo(conteudo, QStringLiteral("tituloChamado"));
    m_titulo->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    layout->addWidget(m_titulo);

    auto *form = new QFormLayout;
    auto *linhaImovel = new QHBoxLayout;
    m_imovel = rotulo(conteudo, QStringLiteral("imovelDoChamado"));
    m_btImovel = new QPushButton(QStringLiteral("Escolher imóvel..."), conteudo);
    linhaImovel->addWidget(m_imovel, 1);
    linhaImovel->addWidget(m_btImovel);
    form->addRow(QStringLiteral("Imóvel:"), linhaImovel);

    auto *linhaQuem = new QHBoxLayout;
    m_solicitante = rotulo(conteudo, QStringLiteral("quemPediu"));
    m_solicitante->setWordWrap(false);
    m_btSolicitante = new QPushButton(QStringLiteral("Escolher quem pediu..."), conteudo);
    linhaQuem->addWidget(m_solicitante, 1);
    linhaQuem->addWidget(m_btSolicitante);
    form->addRow(QStringLiteral("Quem pediu:"), linhaQuem);

    m_categoria = new QComboBox(conteudo);
    m_categoria->setObjectName(QStringLiteral("categoria"));
    // The text is what the user reads and the item data is the code that is stored. valores(),
    // mostrar() and salvar() work with the code, so the wording can change without touching saved
    // records.
    for (const auto &p : Chamados::categorias())
        m_categoria->addItem(p.second, p.first);
    form->addRow(QStringLiteral("Tipo de problema:"), m_categoria);

    m_prioridade = new QComboBox(conteudo);
    m_prioridade->setObjectName(QStringLiteral("prioridade"));
    // The order of these two items matters: mostrar() selects by position, 0 for normal and 1 for
    // urgent.
    m_prioridade->addItem(QStringLiteral("Normal"), QStringLiteral("normal"));
    m_prioridade->addItem(QStringLiteral("⚠ Urgente (ex.: vazamento grande, sem luz)"), QStringLiteral("urgente"));
    form->addRow(QStringLiteral("Prioridade:"), m_prioridade);

    m_problema = new QPlainTextEdit(conteudo);
    m_problema->setObjectName(QStringLiteral("problema"));
    m_problema->setMaximumHeight(90);
    m_problema->setPlaceholderText(QStringLiteral("O que está acontecendo (ex.: vazamento embaixo da pia da cozinha)"));
    form->addRow(QStringLiteral("O problema:"), m_problema);

    m_situacao = new QComboBox(conteudo);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    // "aberto" has to stay first, because mostrar() falls back to position 0 for a code that is
    // not in the list. "concluido" is left out so that this combo cannot conclude a call without a
    // cost and a payer; only concluir() does that.
    m_situacao->addItem(QStringLiteral("Aberto"), QStringLiteral("aberto"));
    m_situacao->addItem(QStringLiteral("Agendado"), QStringLiteral("agendado"));
    m_situacao->addItem(QStringLiteral("Cancelado"), QStringLiteral("cancelado"));
    m_situacao->setToolTip(QStringLiteral("Para concluir (com o custo), use o botão \"Concluir...\""));
    form->addRow(QStringLiteral("Situação:"), m_situacao);

    m_agendado = new CampoData(conteudo);
    m_agendado->setObjectName(QStringLiteral("agendado"));
    // A date edit shows this text in place of the date when it holds its minimum value, which is
    // how a date field can look empty.
    m_agendado->setSpecialValueText(QStringLiteral("sem data"));
    m_agendado->setMaximumWidth(160);
    form->addRow(QStringLiteral("Agendado para:"), m_agendado);

    m_prestador = new QLineEdit(conteudo);
    m_prestador->setObjectName(QStringLiteral("prestador"));
    m_prestador->setPlaceholderText(QStringLiteral("quem vai fazer o serviço (nome e telefone)"));
    form->addRow(QStringLiteral("Prestador:"), m_prestador);

    m_conclusao = rotulo(conteudo, QStringLiteral("conclusao"), Qt::RichText);
    form->addRow(QStringLiteral("Conclusão:"), m_conclusao);
    layout->addLayout(form);

    auto *linhaAcoes = new QHBoxLayout;
    auto *rotuloAndamento = new QLabel(QStringLiteral("<b>Andamento</b>"), conteudo);
    rotuloAndamento->setTextFormat(Qt::RichText);
    linhaAcoes->addWidget(rotuloAndamento);
    linhaAcoes->addSpacing(12);
    m_anotar = new QPushButton(QStringLiteral("Anotar..."), conteudo);
    m_anotar->setToolTip(QStringLiteral("Uma anotação com a data e o seu usuário (ex.: liguei para o encanador)"));
    m_concluir = new QPushButton(QStringLiteral("Concluir..."), conteudo);
    m_concluir->setToolTip(QStringLiteral("O serviço foi feito: o custo e quem paga (vai sozinho para o repasse ou a cobrança)"));
    m_reabrir = new QPushButton(QStringLiteral("Reabrir"), conteudo);
    m_reabrir->setToolTip(
        QStringLiteral("Volta para aberto (desfaz o desconto ou a cobrança, se ainda não foram repassados ou pagos)"));
    linhaAcoes->addWidget(m_anotar);
    linhaAcoes->addWidget(m_concluir);
    linhaAcoes->addWidget(m_reabrir);
    linhaAcoes->addStretch(1);
    layout->addLayout(linhaAcoes);

    auto *linhaPortal = new QHBoxLayout;
    m_portal = rotulo(conteudo, QStringLiteral("linhaPortal"), Qt::RichText);
    m_fotos = new QPushButton(QStringLiteral("Fotos do inquilino"), conteudo);
    m_autorizacao = new QPushButton(QStringLiteral("Pedir autorização ao locador..."), conteudo);
    m_autorizacao->setToolTip(
        QStringLiteral("O proprietário recebe o pedido (o que é, o orçamento, quem paga) e responde no portal"));
    linhaPortal->addWidget(m_portal, 1);
    linhaPortal->addWidget(m_fotos);
    linhaPortal->addWidget(m_autorizacao);
    layout->addLayout(linhaPortal);

    m_andamento = new QListWidget(conteudo);
    m_andamento->setObjectName(QStringLiteral("andamento"));
    m_andamento->setWordWrap(true);
    m_andamento->setMinimumHeight(110);
    layout->addWidget(m_andamento);

    // The bar is kept in a member because barraDeBotoes() hands it out to whoever hosts the form.
    m_barra = new QHBoxLayout;
    m_alterar = new QPushButton(QStringLiteral("Alterar"), conteudo);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), conteudo);
    m_salvar = new QPushButton(QStringLiteral("Salvar"), conteudo);
    m_barra->addWidget(m_alterar);
    m_barra->addWidget(m_cancelar);
    m_barra->addWidget(m_salvar);
    m_barra->addStretch(1);
    layout->addLayout(m_barra);
    layout->addStretch(1);

    connect(m_btImovel, &QPushButton::clicked, this, &ChamadoFicha::escolherImovel);
    connect(m_btSolicitante, &QPushButton::clicked, this, &ChamadoFicha::escolherSolicitante);
    for (QComboBox *c : {m_categoria, m_prioridade, m_situacao})
        connect(c, &QComboBox::currentIndexChanged, this, &ChamadoFicha::atualizarBotoes);
    // Connected after the loop above, so atualizarBotoes() has already enabled the date field when
    // this runs. On March 10 an empty date becomes March 11, and setDate() then triggers
    // atualizarBotoes() once more through dateChanged. The m_editando test keeps a date from being
    // filled in while the form is only being read.
    connect(m_situacao, &QComboBox::currentIndexChanged, this, [this]() {
        // Agendado sem dia: amanhã, para o usuário só conferir
        if (m_editando && m_situacao->currentData().toString() == QLatin1String("agendado")
            && m_agendado->vazio())
            m_agendado->setDate(QDate::currentDate().addDays(1));
    });
    connect(m_problema, &QPlainTextEdit::textChanged, this, &ChamadoFicha::atualizarBotoes);
    connect(m_agendado, &QDateEdit::dateChanged, this, &ChamadoFicha::atualizarBotoes);
    connect(m_prestador, &QLineEdit::textChanged, this, &ChamadoFicha::atualizarBotoes);
    connect(m_alterar, &QPushButton::clicked, this, &ChamadoFicha::liberar);
    connect(m_cancelar, &QPushButton::clicked, this, &ChamadoFicha::cancelarEdicao);
    connect(m_salvar, &QPushButton::clicked, this, [this]() { salvar(); });
    connect(m_anotar, &QPushButton::clicked, this, &ChamadoFicha::anotar);
    connect(m_concluir, &QPushButton::clicked, this, &ChamadoFicha::concluir);
    connect(m_reabrir, &QPushButton::clicked, this, &ChamadoFicha::reabrir);
    // The id is read at the moment of the click, so the button follows whichever call is open.
    connect(m_fotos, &QPushButton::clicked, this, [this]() {
        QDesktopServices::openUrl(QUrl::fromLocalFile(Chamados::pastaDasFotos(m_chamado.id)));
    });
    connect(m_autorizacao, &QPushButton::clicked, this, &ChamadoFicha::pedirAutorizacao);
    // O portal fica sabendo de cada mudança (antes de a lista recarregar); o resultado não importa aqui
    connect(this, &ChamadoFicha::mudou, this, [this]() {
        // Slots run in the order they were connected, and being connected in the constructor puts
        // this one ahead of the listeners outside. An emit of mudou() is therefore enough to
        // notify the portal, and the methods below do not call it themselves. A call without an id
        // has nothing to send.
        if (m_chamado.id > 0)
            Chamados::enviarAndamento(m_chamado.id, QString(), {});
    });
}

// The single way to put a call in the form, also used to load it again after an action. With an id
// of zero or less it starts a blank one dated today, already unlocked for those who may change
// calls. An existing call opens locked and waits for liberar().
void ChamadoFicha::abrir(qint64 id)
{
    if (id <= 0) {
        m_chamado = Chamados::Chamado();
        m_chamado.aberto_em = QDate::currentDate();
        // Quem só vê os chamados recebe a ficha travada: nada a digitar, nada a salvar ao fechar
        m_editando = Usuarios::podeAlterar(QStringLiteral("chamados"));
    } else {
        m_chamado = Chamados::carregar(id);
        m_editando = false;
    }
    // The order of these four steps matters. The snapshot is read from the widgets, so they must
    // be filled first. atualizarBotoes() comes last because it compares against that snapshot and
    // corrects the date field, which travar() enables or disables without looking at the
    // situation.
    mostrar();
    m_retrato = valores();
    travar(!m_editando);
    atualizarBotoes();
}

QString ChamadoFicha::titulo() const
{
    return m_chamado.id <= 0 ? QStringLiteral("Novo chamado") : QStringLiteral("Chamado nº %1").arg(m_chamado.id);
}

// Copies m_chamado to the widgets, overwriting whatever was typed. It does not touch m_editando or
// m_retrato, which are left to the caller.
void ChamadoFicha::mostrar()
{
    // Signals stay blocked while the fields are filled. Otherwise each one would run
    // atualizarBotoes() on a half-filled form, and in edit mode choosing "agendado" could put
    // tomorrow's date in before the stored date arrives. The earlier states are kept so the end of
    // the method restores them instead of simply unblocking.
    const bool b1 = m_categoria->blockSignals(true);
    const bool b2 = m_prioridade->blockSignals(true);
    const bool b3 = m_situacao->blockSignals(true);
    const bool b4 = m_problema->blockSignals(true);
    const bool b5 = m_agendado->blockSignals(true);
    const bool b6 = m_prestador->blockSignals(true);

    const Chamados::Chamado &c = m_chamado;
    m_titulo->setText(c.id <= 0 ? QStringLiteral("Novo chamado: escolha o imóvel e descreva o problema")
                                : QStringLiteral("Chamado nº %1 · aberto em %2")
                                      .arg(QString::number(c.id), c.aberto_em.toString(QStringLiteral("dd/MM/yyyy"))));
    m_imovel->setText(c.id_imovel <= 0 ? QStringLiteral("(escolha o imóvel)") : Imoveis::descricao(c.id_imovel));
    m_solicitante->setText(c.id_solicitante <= 0 ? QStringLiteral("(ninguém)")
                                                 : EscolherPessoa::nomeComDocumento(c.id_solicitante));
    // findData() gives -1 for a code that is not in the list. Using the first item then keeps the
    // combo from showing blank.
    const int iCategoria = m_categoria->findData(c.categoria);
    m_categoria->setCurrentIndex(iCategoria < 0 ? 0 : iCategoria);
    m_prioridade->setCurrentIndex(c.prioridade == QLatin1String("urgente") ? 1 : 0);
    m_problema->setPlainText(c.descricao);
    const int iSituacao = m_situacao->findData(c.situacao);
    m_situacao->setCurrentIndex(iSituacao < 0 ? 0 : iSituacao);
    // A concluded call has no item in this combo, which would have fallen back to "Aberto". Hiding
    // it avoids showing a wrong situation.
    m_situacao->setVisible(c.situacao != QLatin1String("concluido"));
    m_agendado->definir(c.agendado_para);
    m_prestador->setText(c.prestador);

    if (c.situacao != QLatin1String("concluido")) {
        m_conclusao->setText(QStringLiteral("<span style='color:palette(mid)'>Ainda não concluído.</span>"));
    } else {
        // The values go in through one arg() call with several arguments, which replaces them in a
        // single pass, so a percent sign inside one of them is not taken as a placeholder.
        QString t = QStringLiteral("✅ Concluído em %1. Custo <b>%2</b>; quem paga: <b>%3</b>.")
                        .arg(c.concluido_em.toString(QStringLiteral("dd/MM/yyyy")),
                             QStringLiteral("R$ ") + QLocale().toString(c.custo, 'f', 2), Chamados::nomeDeQuemPaga(c.quem_paga));
        // The month is stored without a day, so "-01" is added to make it a full date that can be
        // parsed: "2024-03" becomes 2024-03-01 and is shown as 03/2024.
        if (c.id_desconto > 0)
            t += QStringLiteral(" Descontado no repasse de ")
                 + QDate::fromString(c.competencia_desconto + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"))
                       .toString(QStringLiteral("MM/yyyy"))
                 + QStringLiteral(".");
        if (c.id_lancamento > 0)
            t += QStringLiteral(" Cobrado do inquilino junto com o aluguel.");
        m_conclusao->setText(t);
    }
    mostrarPortalEAndamento();

    m_categoria->blockSignals(b1);
    m_prioridade->blockSignals(b2);
    m_situacao->blockSignals(b3);
    m_problema->blockSignals(b4);
    m_agendado->blockSignals(b5);
    m_prestador->blockSignals(b6);
}

// Refreshes the portal line, the photo and authorization buttons and the log, and leaves the
// editable fields alone. That is why pedirAutorizacao() can call it while the user is typing, when
// mostrar() would erase the changes.
void ChamadoFicha::mostrarPortalEAndamento()
{
    // This also runs for a new call, which has no id yet. The checks for m_chamado.id > 0 below
    // keep the portal line, the authorization button and the log empty or hidden in that case.
    const Chamados::ChamadoPortal p = Chamados::noPortal(m_chamado.id);
    QString linha;
    if (m_chamado.id > 0 && !p.id_portal.isEmpty()) {
        linha = QStringLiteral("🌐 Aberto pelo inquilino no portal.");
        // Ends the sentence about the owner's answer: a full stop without a comment, or a colon
        // and the comment. The comment is typed text going into a rich text label, so it is
        // escaped.
        const QString fim = p.autorizacao_comentario.isEmpty() ? QStringLiteral(".")
                                                               : QStringLiteral(": ") + p.autorizacao_comentario.toHtmlEscaped();
        if (p.autorizacao == QLatin1String("pendente"))
            linha += QStringLiteral(" <span style='color:#b08900'>⏳ Esperando a autorização do locador.</span>");
        else if (p.autorizacao == QLatin1String("autorizo"))
            linha += QStringLiteral(" <span style='color:#2f9e44'>✅ O locador autorizou</span>") + fim;
        else if (p.autorizacao == QLatin1String("nao_autorizo"))
            linha += QStringLiteral(" <span style='color:#d64545'>❌ O locador não autorizou</span>") + fim;
    }
    m_portal->setText(linha);
    // Calls that did not come from the portal have no line, and the label is hidden so it takes no
    // space.
    m_portal->setVisible(!linha.isEmpty());

    const int fotos = Chamados::quantasFotos(m_chamado.id);
    m_fotos->setText(QStringLiteral("Fotos do inquilino (%1)").arg(fotos));
    m_fotos->setVisible(fotos > 0);
    // Authorization can be requested only for a call that came from the portal and is still in an
    // open situation, since the answer is given there.
    m_autorizacao->setVisible(m_chamado.id > 0 && !p.id_portal.isEmpty() && Chamados::situacaoAberta(m_chamado.situacao));

    m_andamento->clear();
    const QList<Chamados::Andamento> notas = m_chamado.id > 0 ? Chamados::andamento(m_chamado.id) : QList<Chamados::Andamento>();
    for (const Chamados::Andamento &a : notas) {
        // Turns "2024-03-05 14:07:00" into "05/03/2024 14:07". A stored value in another layout
        // does not parse and leaves the date blank, while the text of the note is still listed.
        QString cabeca = QDateTime::fromString(a.em, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        if (!a.login.isEmpty())
            cabeca += QStringLiteral(" · ") + a.login;
        m_andamento->addItem(cabeca + QStringLiteral("\n") + a.texto);
    }
    if (notas.isEmpty())
        m_andamento->addItem(QStringLiteral("(nenhuma anotação)"));
}

// Puts everything the user can change into one string, used only to compare with m_retrato and not
// to be read back. The property and the requester come from m_chamado because their labels show a
// description, not the id. Texts are trimmed, so adding a space at the end of the problem does not
// count as a change. A new editable field has to be added here too, or changing it will not enable
// Salvar.
QString ChamadoFicha::valores() const
{
    return QStringList{QString::number(m_chamado.id_imovel),
                       QString::number(m_chamado.id_solicitante),
                       m_categoria->currentData().toString(),
                       m_prioridade->currentData().toString(),
                       m_problema->toPlainText().trimmed(),
                       m_situacao->currentData().toString(),
                       m_agendado->data().toString(QStringLiteral("yyyy-MM-dd")),
                       m_prestador->text().trimmed()}
        .join(QLatin1Char('|'));
}

// Locks or unlocks the input fields. The problem becomes read-only instead of disabled, so a long
// text can still be scrolled and copied. Call atualizarBotoes() afterwards: this enables the date
// field whatever the situation is.
void ChamadoFicha::travar(bool travado)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_btImovel, m_btSolicitante, m_categoria, m_prioridade, m_situacao,
                                                       m_agendado, m_prestador})
        w->setEnabled(!travado);
    m_problema->setReadOnly(travado);
}

// A locked form does not count as changed, even if the fields and the snapshot differ.
bool ChamadoFicha::fichaMudou() const { return m_editando && valores() != m_retrato; }

// Works out every button from the record, m_editando and the current field values, so it can be
// called at any time and in any order. The situation used here is the stored one in m_chamado, not
// the one selected in the combo, except for the date field.
void ChamadoFicha::atualizarBotoes()
{
    const bool temId = m_chamado.id > 0;
    const bool concluido = m_chamado.situacao == QLatin1String("concluido");
    const bool cancelado = m_chamado.situacao == QLatin1String("cancelado");
    m_alterar->setVisible(!m_editando);
    m_alterar->setEnabled(temId && !concluido);
    m_alterar->setToolTip(concluido ? QStringLiteral("Chamado concluído: reabra para mudar")
                                    : QStringLiteral("Libera a ficha para mudar os dados"));
    m_cancelar->setVisible(m_editando);
    // An existing call needs a real difference from the snapshot. A new one does not, but both
    // need a property and a problem that is not just spaces. For example, opening call 12 with
    // Alterar leaves Salvar off until a field changes.
    m_salvar->setEnabled(m_editando && !(temId && valores() == m_retrato) && m_chamado.id_imovel > 0
                         && !m_problema->toPlainText().trimmed().isEmpty());
    // The log, conclusion and reopening wait for the edit to end, because they fill the form again
    // from the record and would discard what was typed.
    m_anotar->setEnabled(temId && !m_editando);
    m_concluir->setVisible(!concluido);
    m_concluir->setEnabled(temId && !m_editando && !cancelado);
    // A cancelled call shows both buttons, but only Reabrir can be used: it has to be open again
    // before it can be concluded.
    m_reabrir->setVisible(concluido || cancelado);
    m_reabrir->setEnabled(!m_editando);
    // Has the last word over travar(): the date can be edited only while the form is unlocked and
    // the selected situation is "agendado".
    m_agendado->setEnabled(m_editando && m_situacao->currentData().toString() == QLatin1String("agendado"));
}

// The permission is checked again here because Alterar is shown and enabled without looking at it.
// Without permission the click does nothing. The snapshot is taken again so the comparison starts
// from what is on the screen now.
void ChamadoFicha::liberar()
{
    if (!Usuarios::podeAlterar(QStringLiteral("chamados")))
        return;
    m_editando = true;
    m_retrato = valores();
    travar(false);
    atualizarBotoes();
}

// For a saved call it loads the record again, which also undoes a property or requester already
// changed in m_chamado. A new call has nothing to go back to, so the window that holds the form is
// closed.
void ChamadoFicha::cancelarEdicao()
{
    // Must come before closing: podeSair() lets a form out of edit mode go without asking, so the
    // user who has just cancelled is not asked about unsaved changes.
    m_editando = false;
    if (m_chamado.id > 0) {
        abrir(m_chamado.id);
        return;
    }
    // Rejecting a dialog gives its exec() the cancelled result. Any other host window is just
    // closed, and a form that is itself the window is left open.
    if (auto *d = qobject_cast<QDialog *>(window()); d && d != static_cast<QWidget *>(this))
        d->reject();
    else if (window() != this)
        window()->close();
}

// The choice goes straight to m_chamado but only in memory; it reaches the database in salvar().
// The contract is looked up again with each choice so that it does not stay tied to the previous
// property.
void ChamadoFicha::escolherImovel()
{
    const int imovel = Imoveis::escolher(this, QStringLiteral("Escolher o imóvel do chamado"));
    if (imovel <= 0)
        return;
    m_chamado.id_imovel = imovel;
    m_chamado.id_contrato = Chamados::contratoAtivo(imovel);
    // The tenant is only a suggestion for an empty requester. Someone already chosen stays, even
    // when the property is changed afterwards.
    if (m_chamado.id_solicitante <= 0 && m_chamado.id_contrato > 0)
        m_chamado.id_solicitante = Chamados::inquilinoDoContrato(m_chamado.id_contrato);
    m_imovel->setText(Imoveis::descricao(imovel)
                      + (m_chamado.id_contrato <= 0 ? QStringLiteral(" (sem contrato ativo)") : QString()));
    m_solicitante->setText(m_chamado.id_solicitante <= 0 ? QStringLiteral("(ninguém)")
                                                         : EscolherPessoa::nomeComDocumento(m_chamado.id_solicitante));
    atualizarBotoes();
}

// Closing the picker without a choice keeps the current requester, so this button cannot clear it.
void ChamadoFicha::escolherSolicitante()
{
    const int pessoa = EscolherPessoa::escolher(this, QStringLiteral("Quem pediu o conserto"), 0, QString());
    if (pessoa <= 0)
        return;
    m_chamado.id_solicitante = pessoa;
    m_solicitante->setText(EscolherPessoa::nomeComDocumento(pessoa));
    atualizarBotoes();
}

// Checks the form, copies it to m_chamado and writes it. The return value matters to podeSair(),
// which lets the form close only on true. The checks repeat what enables the Salvar button because
// podeSair() can get here without that button.
bool ChamadoFicha::salvar()
{
    if (!CampoData::conferirDatas(this))
        return false;
    if (m_chamado.id_imovel <= 0) {
        TextoPuro::informar(this, QStringLiteral("Chamado"), QStringLiteral("Escolha o imóvel."));
        return false;
    }
    if (m_problema->toPlainText().trimmed().isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Chamado"), QStringLiteral("Descreva o problema."));
        m_problema->setFocus();
        return false;
    }
    m_chamado.categoria = m_categoria->currentData().toString();
    m_chamado.prioridade = m_prioridade->currentData().toString();
    m_chamado.descricao = m_problema->toPlainText().trimmed();
    m_chamado.situacao = m_situacao->currentData().toString();
    // The date is stored only for the situation "agendado". When a scheduled call goes back to
    // "aberto" the field may still show its day, but an empty date is recorded.
    m_chamado.agendado_para = m_chamado.situacao == QLatin1String("agendado") ? m_agendado->data() : QDate();
    m_chamado.prestador = m_prestador->text().trimmed();
    // Has to be read before Chamados::salvar(), because afterwards m_chamado.id is used as the
    // number of the stored call and no longer tells a new one apart.
    const bool novo = m_chamado.id <= 0;
    QString erro;
    // On failure the form stays unlocked with the old snapshot, so nothing typed is lost and the
    // user can try again.
    if (!Chamados::salvar(m_chamado, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Chamado"), QStringLiteral("Não foi possível gravar:\n") + erro);
        return false;
    }
    // The opening note is written only for a new call. If it fails the user is warned, but the
    // save still counts as done, since the call itself is already stored and saving it again as
    // new would duplicate it.
    if (novo && !Chamados::anotar(m_chamado.id, QStringLiteral("Chamado aberto."), &erro))
        TextoPuro::avisar(this, QStringLiteral("Chamado"),
                          QStringLiteral("O chamado foi gravado, mas o andamento não registrou a abertura:\n") + erro);
    m_editando = false;
    // Loads the record again, which locks the form and makes the saved values the new snapshot.
    abrir(m_chamado.id);
    if (window() != this)
        window()->setWindowTitle(titulo());
    // Emitted after abrir(), so those who react to it find the form already showing the stored
    // data.
    emit mudou();
    return true;
}

// True means the form may be left. With changes pending, the answer depends on the box: Salvar
// leaves only if the save works, Descartar leaves at once, and Cancelar or closing the box stays.
bool ChamadoFicha::podeSair()
{
    if (!m_editando || valores() == m_retrato)
        return true;
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Chamado"), QStringLiteral("A ficha tem mudanças que não foram salvas."),
                      QMessageBox::NoButton, this);
    TextoPuro::prepararCaixa(&caixa);
    QPushButton *btSalvar = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *btDescartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.exec();
    if (caixa.clickedButton() == btSalvar)
        return salvar();
    return caixa.clickedButton() == btDescartar;
}

QHBoxLayout *ChamadoFicha::barraDeBotoes() { return m_barra; }

// Writes a note at once, apart from Salvar, and needs an id, which is why the button is off for a
// new call. Cancelling or typing only spaces records nothing.
void ChamadoFicha::anotar()
{
    bool ok = false;
    const QString texto = QInputDialog::getMultiLineText(this, QStringLiteral("Anotar no andamento"),
                                                         QStringLiteral("O que aconteceu (fica com a data e o seu usuário):"),
                                                         QString(), &ok);
    if (!ok || texto.trimmed().isEmpty())
        return;
    QString erro;
    if (!Chamados::anotar(m_chamado.id, texto, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Chamado"), QStringLiteral("Não foi possível anotar:\n") + erro);
        return;
    }
    // The record itself has not changed, so showing it again is enough to bring the new note into
    // the log.
    mostrar();
    emit mudou();
}

// Concludes in two stages: first the date, cost and payer are asked for, then a summary of what
// will be posted is shown for confirmation. Up to the final Chamados::concluir() the user can give
// up without anything being written.
void ChamadoFicha::concluir()
{
    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Concluir o chamado"));
    auto *form = new QFormLayout(&dialogo);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    auto *explica = new QLabel(QStringLiteral("O serviço foi feito. Informe o custo e quem paga: o sistema lança sozinho o desconto "
                                              "no repasse do proprietário, ou a cobrança do inquilino junto com o aluguel."),
                               &dialogo);
    explica->setWordWrap(true);
    explica->setMinimumWidth(420);
    form->addRow(explica);
    auto *data = new CampoData(QDate::currentDate(), &dialogo);
    data->setObjectName(QStringLiteral("concluidoEm"));
    form->addRow(QStringLiteral("Concluído em:"), data);
    auto *custo = new CampoValor(&dialogo);
    custo->setObjectName(QStringLiteral("custo"));
    form->addRow(QStringLiteral("Custo do serviço:"), custo);
    auto *quem = new QComboBox(&dialogo);
    quem->setObjectName(QStringLiteral("quemPaga"));
    quem->addItem(QStringLiteral("O proprietário (desconto no repasse)"), QStringLiteral("proprietario"));
    quem->addItem(QStringLiteral("O inquilino (cobrança junto com o aluguel)"), QStringLiteral("inquilino"));
    quem->addItem(QStringLiteral("A imobiliária (só registra)"), QStringLiteral("imobiliaria"));
    form->addRow(QStringLiteral("Quem paga:"), quem);
    auto *botoes = new QDialogButtonBox(&dialogo);
    botoes->addButton(QStringLiteral("Continuar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    form->addRow(botoes);
    // The dates are checked before accepting, so an invalid one keeps the dialog open with the
    // other fields as they were.
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&dialogo]() {
        if (CampoData::conferirDatas(&dialogo))
            dialogo.accept();
    });
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    if (dialogo.exec() != QDialog::Accepted)
        return;

    // The field counts in whole cents and the record in reais: 12345 becomes 123.45.
    const double valor = double(custo->centavos()) / 100.0;
    const QString pagador = quem->currentData().toString();
    QString erro;
    // An empty summary means the conclusion was refused, and erro holds the reason to show. The
    // same value and payer go to concluir() below, so what is confirmed is what is written.
    const QString resumo = Chamados::resumoDaConclusao(m_chamado, valor, pagador, &erro);
    if (resumo.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Concluir o chamado"), erro);
        return;
    }
    if (TextoPuro::perguntar(this, QStringLiteral("Conferir antes de concluir"),
                              resumo + QStringLiteral("\n\nConcluir o chamado?"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    if (!Chamados::concluir(m_chamado.id, data->date(), valor, pagador, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Concluir o chamado"), QStringLiteral("Não foi possível concluir:\n") + erro);
        return;
    }
    // Chamados::concluir() gets only the id, so m_chamado is still the old record here and has to
    // be loaded again to show the conclusion and switch the buttons.
    abrir(m_chamado.id);
    emit mudou();
}

// Takes two paths back to "aberto". A cancelled call has only its situation changed, while a
// concluded one goes through Chamados::reabrir(), which also deals with the discount or charge
// posted at the conclusion and may refuse. The question starts on No because of that second
// effect.
void ChamadoFicha::reabrir()
{
    const bool concluido = m_chamado.situacao == QLatin1String("concluido");
    const QString texto = concluido ? QStringLiteral("Voltar o chamado para aberto?\n\nO desconto no repasse ou a cobrança do "
                                                     "inquilino lançados na conclusão são desfeitos (se ainda não foram "
                                                     "repassados ou pagos).")
                                    : QStringLiteral("Voltar o chamado para aberto?");
    if (TextoPuro::perguntar(this, QStringLiteral("Reabrir o chamado"), texto, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!concluido) {
        // Works on a copy so that, if the save fails, m_chamado still says cancelled and agrees
        // with the screen.
        Chamados::Chamado registro = m_chamado;
        registro.situacao = QStringLiteral("aberto");
        if (!Chamados::salvar(registro, &erro)) {
            TextoPuro::erro(this, QStringLiteral("Reabrir"), erro);
            return;
        }
        // This path writes its own log note. As in salvar(), a failure here only warns, because
        // the call has already been reopened.
        if (!Chamados::anotar(m_chamado.id, QStringLiteral("Reaberto."), &erro))
            TextoPuro::avisar(this, QStringLiteral("Reabrir"),
                              QStringLiteral("O chamado voltou para aberto, mas o andamento não registrou:\n") + erro);
    } else if (!Chamados::reabrir(m_chamado.id, &erro)) {
        TextoPuro::informar(this, QStringLiteral("Reabrir"), erro);
        return;
    }
    abrir(m_chamado.id);
    emit mudou();
}

// Asks a property owner to approve a repair through the portal. The dialog gathers the request,
// and the reply from Chamados::pedirAutorizacao() comes later through a callback, when this method
// may already have returned.
void ChamadoFicha::pedirAutorizacao()
{
    // The request needs someone to receive it, so a property without an owner stops here, before
    // the dialog is built.
    const auto donos = Chamados::proprietariosDoImovel(m_chamado.id_imovel);
    if (donos.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Autorização"),
                                 QStringLiteral("O imóvel não tem proprietário cadastrado (Imóveis)."));
        return;
    }
    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Pedir autorização ao locador"));
    auto *form = new QFormLayout(&dialogo);
    auto *explica = new QLabel(QStringLiteral("O proprietário recebe o aviso e responde no portal: Autorizo / Não autorizo. O "
                                              "inquilino não vê o valor nem o prestador."),
                               &dialogo);
    explica->setWordWrap(true);
    form->addRow(explica);
    auto *locador = new QComboBox(&dialogo);
    locador->setObjectName(QStringLiteral("locador"));
    for (const auto &d : donos)
        locador->addItem(d.second, d.first);
    form->addRow(QStringLiteral("Locador:"), locador);
    // The description and the provider start from the call but can be reworded for the owner. What
    // is changed here goes only into the request, not back to the record.
    auto *conserto = new QPlainTextEdit(m_chamado.descricao, &dialogo);
    conserto->setObjectName(QStringLiteral("conserto"));
    conserto->setMaximumHeight(90);
    form->addRow(QStringLiteral("O conserto:"), conserto);
    auto *orcamento = new CampoValor(&dialogo);
    orcamento->setObjectName(QStringLiteral("orcamento"));
    form->addRow(QStringLiteral("Orçamento:"), orcamento);
    auto *prestador = new QLineEdit(m_chamado.prestador, &dialogo);
    prestador->setObjectName(QStringLiteral("prestadorDoPedido"));
    prestador->setMaxLength(80);
    form->addRow(QStringLiteral("Prestador:"), prestador);
    auto *quem = new QComboBox(&dialogo);
    quem->setObjectName(QStringLiteral("quemPagaPedido"));
    quem->addItem(QStringLiteral("O proprietário"), QStringLiteral("proprietario"));
    quem->addItem(QStringLiteral("O inquilino"), QStringLiteral("inquilino"));
    quem->addItem(QStringLiteral("A imobiliária"), QStringLiteral("imobiliaria"));
    quem->addItem(QStringLiteral("Dividido"), QStringLiteral("dividido"));
    form->addRow(QStringLiteral("Quem paga:"), quem);
    auto *avisar = new QComboBox(&dialogo);
    avisar->setObjectName(QStringLiteral("avisar"));
    avisar->addItem(QStringLiteral("Por e-mail"), QStringLiteral("email"));
    avisar->addItem(QStringLiteral("Pelo WhatsApp"), QStringLiteral("whatsapp"));
    avisar->addItem(QStringLiteral("Pelos dois"), QStringLiteral("os_dois"));
    form->addRow(QStringLiteral("Avisar:"), avisar);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Pedir a autorização"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    // Capturing the local variables by reference works because exec() below keeps this method
    // running for as long as the dialog is open. The smallest amount accepted is one cent: 1
    // becomes 0.01, above the limit, while 0 is refused.
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&]() {
        if (conserto->toPlainText().trimmed().isEmpty() || double(orcamento->centavos()) / 100.0 <= 0.004) {
            TextoPuro::informar(&dialogo, QStringLiteral("Autorização"),
                                     QStringLiteral("Descreva o conserto e ponha o valor do orçamento."));
            return;
        }
        dialogo.accept();
    });
    if (dialogo.exec() != QDialog::Accepted)
        return;

    // The form may be closed before the reply arrives, so the callback holds a QPointer, which
    // becomes null when the form is destroyed, instead of a bare this. The id is copied because
    // m_chamado may hold another call by then.
    QPointer<ChamadoFicha> guarda(this);
    const qint64 id = m_chamado.id;
    Chamados::pedirAutorizacao(id, locador->currentData().toInt(), conserto->toPlainText().trimmed(),
                               double(orcamento->centavos()) / 100.0, prestador->text().trimmed(),
                               quem->currentData().toString(), avisar->currentData().toString(),
                               [guarda, id](bool ok, const QString &mensagem) {
                                   if (!guarda)
                                       return;
                                   // A refused or failed request only shows the message. Nothing
                                   // is loaded again and mudou() is not emitted.
                                   if (!ok) {
                                       TextoPuro::avisar(guarda, QStringLiteral("Autorização"), mensagem);
                                       return;
                                   }
                                   TextoPuro::informar(guarda, QStringLiteral("Autorização"), mensagem);
                                   // Checked a second time because the message box above runs its
                                   // own event loop, and the form can be destroyed while it is
                                   // open.
                                   if (!guarda)
                                       return;
                                   // Em edição, só a linha do portal e o andamento: o que o usuário digitou fica
                                   if (guarda->m_editando)
                                       guarda->mostrarPortalEAndamento();
                                   else
                                       guarda->abrir(id);
                                   // Lets the listeners refresh, and through the connection made
                                   // in the constructor sends the progress to the portal as well.
                                   emit guarda->mudou();
                               });
}

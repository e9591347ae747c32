/*
 * Shows whether this computer is in a network, lists the network's computers and runs the actions
 * on them. atualizar() decides the texts and buttons from the state of SyncRede, the user's rights
 * and the selected row; it runs on SyncRede::mudou, on a change of selection and after the list
 * loads. carregarComputadores() rebuilds the table from the answer, and selecionado() and
 * selecionadoRevogado() read the choice back from the cell texts. Answers and message boxes may
 * finish after the tab is destroyed, so the callbacks test a QPointer before touching it.
 */
#include "rede/RedeAba.h"

#include "api/ApiHttp.h"
#include "banco/SyncLocal.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "rede/EntrarRedeDialog.h"
#include "rede/SyncArquivos.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Rede");

// The order is that of the table's columns: a new value here needs its header label, the column
// count in the constructor and its cell in carregarComputadores().
enum Coluna { ColNumero = 0, ColComputador, ColNome, ColEstado, ColResponsavel, ColContato, ColSituacao };

// Sem contato há menos de 2 minutos e não tirado da rede: on-line (um horário no futuro também conta)
bool estaOnline(const QJsonObject &c)
{
    // Being taken out of the network wins over the time, so a computer removed seconds ago is
    // already shown as off-line.
    if (c.value(QStringLiteral("revogado")).toBool())
        return false;
    // A missing or unreadable time gives an invalid date, and so off-line. A contact 119 s ago is
    // on-line and one 120 s ago is not; a future time gives a negative difference, which is below
    // the limit.
    const QDateTime contato = QDateTime::fromString(c.value(QStringLiteral("ultimo_contato_em")).toString(), Qt::ISODateWithMs);
    return contato.isValid() && contato.secsTo(QDateTime::currentDateTimeUtc()) < 120;
}

QTableWidgetItem *celula(const QString &texto)
{
    auto *item = new QTableWidgetItem(texto);
    // Takes away only the edit flag, so the cell can still be selected, which the buttons below
    // the list depend on.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QPushButton *botao(const QString &texto, QWidget *dono, const QString &dica = QString())
{
    auto *b = new QPushButton(texto, dono);
    if (!dica.isEmpty())
        b->setToolTip(dica);
    return b;
}

} // namespace

// Builds the widgets first, then connects them, and only then calls atualizar(), which uses nearly
// all of them and would otherwise meet null pointers.
RedeAba::RedeAba(QWidget *parent)
    : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *explicacao = new QLabel(
        QStringLiteral("<b>Vários computadores com os mesmos dados</b> (no escritório, em casa, na filial): cada um trabalha no "
                       "seu tarvelo, até sem internet, e as mudanças vão e vêm pelo servidor, <b>cifradas</b> com a chave do "
                       "backup na nuvem (o servidor não consegue ler).<br><br><b>No 1º computador</b>: com o backup na nuvem "
                       "ligado, clique em <b>Ligar a rede</b>. Ele fica sendo o <b>responsável</b> (é ele que manda os avisos, "
                       "emite as notas, faz a baixa automática do PIX e o Gerar o mês).<br><b>Nos outros</b>: instale o tarvelo "
                       "e, na primeira tela, clique em <b>Entrar na rede da imobiliária</b> (ou aqui, em <b>Entrar numa "
                       "rede</b>). Um computador da rede aprova o pedido, conferindo um código de 6 números."),
        this);
    explicacao->setObjectName(QStringLiteral("explicacaoRede"));
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    lay->addWidget(explicacao);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("situacaoRede"));
    // The format is fixed as rich text, so whatever text from outside goes into this label has to
    // be escaped by the one who sets it.
    m_situacao->setTextFormat(Qt::RichText);
    m_situacao->setWordWrap(true);
    m_situacao->setStyleSheet(QStringLiteral("font-weight: 600;"));
    lay->addWidget(m_situacao);

    auto *linhaNome = new QHBoxLayout;
    linhaNome->addWidget(new QLabel(QStringLiteral("Nome deste computador:"), this));
    // The host name is only a suggestion; ligar() reads whatever is in the field when the button
    // is clicked.
    m_nome = new QLineEdit(QSysInfo::machineHostName(), this);
    m_nome->setObjectName(QStringLiteral("nomeDoComputador"));
    m_nome->setMaxLength(60);
    m_nome->setFixedWidth(260);
    m_nome->setPlaceholderText(QStringLiteral("Ex.: Recepção, Sala do Pedro, Notebook"));
    linhaNome->addWidget(m_nome);
    linhaNome->addStretch();
    lay->addLayout(linhaNome);

    auto *linhaRede = new QHBoxLayout;
    m_ligar = botao(QStringLiteral("Ligar a rede"), this);
    m_entrar = botao(QStringLiteral("Entrar numa rede"), this,
                     QStringLiteral("A imobiliária já usa o tarvelo em rede em outro computador: peça para entrar"));
    m_sincronizar = botao(QStringLiteral("Sincronizar agora"), this);
    for (QPushButton *b : {m_ligar, m_entrar, m_sincronizar})
        linhaRede->addWidget(b);
    linhaRede->addStretch();
    lay->addLayout(linhaRede);

    // Seven columns, one for each value of Coluna, and the labels below follow the same order.
    m_tabela = new QTableWidget(0, 7, this);
    m_tabela->setObjectName(QStringLiteral("computadoresDaRede"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Computador"), QStringLiteral("Nome"),
                                         QStringLiteral("Estado"), QStringLiteral("Responsável"), QStringLiteral("Último contato"),
                                         QStringLiteral("Situação")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because the actions work on the single number that selecionado() returns.
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    m_tabela->setMinimumHeight(150);
    lay->addWidget(m_tabela, 1);

    auto *linhaLista = new QHBoxLayout;
    linhaLista->addStretch();
    m_atualizarLista = botao(QStringLiteral("Atualizar a lista"), this);
    m_historico = botao(QStringLiteral("Histórico..."), this,
                        QStringLiteral("Quem tirou, reativou, aprovou ou trocou o responsável, e quando"));
    m_responsavel = botao(QStringLiteral("Tornar responsável"), this);
    m_tirar = botao(QStringLiteral("Tirar da rede"), this, QStringLiteral("Computador perdido, vendido ou que não deve mais ver os dados"));
    m_reativar = botao(QStringLiteral("Reativar"), this,
                       QStringLiteral("Desfaz o \"Tirar da rede\" (tirado por engano): depois o computador pede para entrar de "
                                      "novo e alguém aprova"));
    for (QPushButton *b : {m_atualizarLista, m_historico, m_responsavel, m_tirar, m_reativar}) {
        ajustarLarguraDoBotao(b);
        linhaLista->addWidget(b);
    }
    linhaLista->addStretch();
    lay->addLayout(linhaLista);

    // Um arquivo guardado que o servidor recusa passada após passada segura as mudanças daqui
    m_arquivoParado = new QLabel(this);
    m_arquivoParado->setObjectName(QStringLiteral("arquivoParado"));
    m_arquivoParado->setWordWrap(true);
    m_arquivoParado->setStyleSheet(QStringLiteral("color: #b08900;"));
    // Starts hidden; atualizar() shows it once the same failure has been counted at least three
    // times.
    m_arquivoParado->hide();
    lay->addWidget(m_arquivoParado);

    auto *linhaPular = new QHBoxLayout;
    linhaPular->addStretch();
    m_pular = botao(QStringLiteral("Pular o lote com erro..."), this);
    ajustarLarguraDoBotao(m_pular);
    // Hidden until atualizar() finds an administrator and a batch that has failed at least three
    // times.
    m_pular->hide();
    linhaPular->addWidget(m_pular);
    linhaPular->addStretch();
    lay->addLayout(linhaPular);

    m_temporizador = new QTimer(this);
    // Once a minute the list is asked for again, so that the on-line marks and the last contacts
    // do not grow old on screen.
    m_temporizador->setInterval(60000);

    SyncRede &sync = SyncRede::instancia();
    connect(m_ligar, &QPushButton::clicked, this, &RedeAba::ligar);
    connect(m_entrar, &QPushButton::clicked, this, &RedeAba::entrar);
    connect(m_sincronizar, &QPushButton::clicked, this, &RedeAba::sincronizarAgora);
    connect(m_atualizarLista, &QPushButton::clicked, this, &RedeAba::carregarComputadores);
    connect(m_historico, &QPushButton::clicked, this, &RedeAba::historico);
    connect(m_responsavel, &QPushButton::clicked, this, &RedeAba::tornarResponsavel);
    connect(m_tirar, &QPushButton::clicked, this, &RedeAba::tirarDaRede);
    connect(m_reativar, &QPushButton::clicked, this, &RedeAba::reativar);
    connect(m_pular, &QPushButton::clicked, this, &RedeAba::pularLote);
    // What the buttons allow depends on the selected row, so each change of selection recalculates
    // them.
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &RedeAba::atualizar);
    // SyncRede is a single object for the process; with this tab as the receiver, Qt drops the
    // connection when the tab is destroyed.
    connect(&sync, &SyncRede::mudou, this, &RedeAba::atualizar);
    // The timer never stops, but a tick asks the server for nothing while the tab is out of sight
    // or the computer is outside a network.
    connect(m_temporizador, &QTimer::timeout, this, [this]() {
        if (isVisible() && SyncRede::instancia().emRede())
            carregarComputadores();
    });
    m_temporizador->start();

    // Fills the screen at once from the local state; the list of computers comes later, when the
    // server answers.
    atualizar();
    if (sync.emRede())
        carregarComputadores();
}

// Gives the number of the computer in the selected row, or 0 for no selection, no cell or a text
// that is not a number. Callers treat 0 as nothing chosen, so a real computer needs a number from
// 1 up.
int RedeAba::selecionado() const
{
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    if (linha < 0)
        return 0;
    const QTableWidgetItem *item = m_tabela->item(linha, ColNumero);
    if (!item)
        return 0;
    bool ok = false;
    const int numero = item->text().toInt(&ok);
    return ok ? numero : 0;
}

// Compares the text of the Situação cell with "Ativo", the word carregarComputadores() writes
// there. Changing the word in one place alone would make every selected computer count as removed.
bool RedeAba::selecionadoRevogado() const
{
    if (selecionado() <= 0)
        return false;
    const QTableWidgetItem *situacao = m_tabela->item(BuscaNaLista::linhaSelecionada(m_tabela), ColSituacao);
    return situacao && situacao->text() != QLatin1String("Ativo");
}

// Sets everything again from the current state and asks the server for nothing, so it can run as
// often as needed. It does not touch the rows of the table.
void RedeAba::atualizar()
{
    SyncRede &sync = SyncRede::instancia();
    const bool emRede = sync.emRede();
    const int este = SyncLocal::computador();
    const bool responsavel = sync.responsavel();

    if (m_ligando) {
        // O "Ligando a rede..." fica até a resposta
    } else if (emRede) {
        // The three values go in with one arg call, so a "%1" inside the state text stays as it
        // is. That text is escaped because the label is rich text.
        m_situacao->setText(QStringLiteral("Este é o computador <b>%1</b>%2. %3")
                                .arg(QString::number(este), responsavel ? QStringLiteral(" (o responsável)") : QString(),
                                     sync.textoDoEstado().toHtmlEscaped()));
    } else if (const QString impedimento = sync.impedimentoParaLigar(); !impedimento.isEmpty()) {
        m_situacao->setText(QStringLiteral("<span style='color:#b08900'>") + impedimento.toHtmlEscaped() + QStringLiteral("</span>"));
    } else {
        m_situacao->setText(QStringLiteral("Este computador ainda não está em rede."));
    }

    m_nome->setEnabled(!emRede);
    m_ligar->setVisible(!emRede);
    // While ligar() waits for its answer the button stays off, even if a SyncRede::mudou calls
    // this method meanwhile.
    m_ligar->setEnabled(!m_ligando && sync.impedimentoParaLigar().isEmpty());
    // Entering is also offered to a computer already in a network when its state is Erro or
    // Revogado, so that it can ask to join again.
    m_entrar->setVisible(!emRede || sync.estadoAtual() == SyncRede::Erro || sync.estadoAtual() == SyncRede::Revogado);
    m_sincronizar->setVisible(emRede);
    m_atualizarLista->setEnabled(emRede);
    m_historico->setEnabled(emRede);

    // Being in a network is part of this condition, so outside one the administrator's buttons
    // disappear for everybody.
    const bool administrador = Usuarios::ehAdministrador() && emRede;
    const int escolhido = selecionado();
    const bool revogado = selecionadoRevogado();
    // The target must be chosen, still active and not this computer. If this is number 1,
    // selecting an active 3 gives true; selecting 1, or a 3 already removed, gives false.
    const bool outroAtivo = escolhido > 0 && !revogado && escolhido != este;

    m_responsavel->setVisible(administrador);
    // Handing the role over needs another active computer selected. Bringing it here needs no
    // selection, since the target is this computer, and tornarResponsavel() makes the same
    // distinction.
    m_responsavel->setEnabled(responsavel ? outroAtivo : administrador);
    if (responsavel) {
        m_responsavel->setText(QStringLiteral("Passar a responsabilidade"));
        m_responsavel->setToolTip(QStringLiteral("Escolha na lista o computador que passa a ser o responsável"));
    } else {
        m_responsavel->setText(QStringLiteral("Trazer a responsabilidade para cá"));
        m_responsavel->setToolTip(QStringLiteral("Este computador passa a ser o responsável, na hora"));
    }
    // The two texts have different lengths, so the width is adjusted after each change.
    ajustarLarguraDoBotao(m_responsavel);
    m_tirar->setVisible(administrador);
    m_tirar->setEnabled(administrador && outroAtivo);
    // Shown only with a removed computer selected; for an active one there is nothing to undo.
    m_reativar->setVisible(administrador && revogado);
    m_reativar->setEnabled(administrador && revogado);

    int vezes = 0;
    // The order of the tests matters: loteComFalha() fills vezes before it is compared. Two
    // failures keep the button hidden and the third shows it. For a user who is not an
    // administrator the call is not made at all.
    m_pular->setVisible(administrador && SyncLotes::loteComFalha(&vezes) > 0 && vezes >= 3);

    int falhasDoArquivo = 0;
    // Outside a network the text stays empty and the count 0, so the warning goes away by itself.
    const QString arquivo = emRede ? SyncArquivos::falhaDeEnvio(&falhasDoArquivo) : QString();
    // Needs both a file text and three failures in a row; one or two failures are not shown.
    const bool parado = !arquivo.isEmpty() && falhasDoArquivo >= 3;
    if (parado)
        TextoPuro::rotulo(m_arquivoParado,
                          QStringLiteral("⚠ Um arquivo guardado não sobe para o servidor (%1 tentativas seguidas), e as mudanças "
                                         "deste computador esperam por ele:\n%2")
                              .arg(Fmt::inteiro(falhasDoArquivo))
                              .arg(arquivo));
    // Runs in both cases, so the warning also disappears when the file finally goes up. The old
    // text stays in the hidden label.
    m_arquivoParado->setVisible(parado);
}

// Turns the network on after a confirmation, since the data of this computer may be replaced. The
// result arrives in a callback, and until then m_ligando protects the text on screen.
void RedeAba::ligar()
{
    const QString nome = m_nome->text().trimmed();
    // The name is required, and one made only of spaces is empty after the trim.
    if (nome.isEmpty()) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("Dê um nome a este computador (ex.: Recepção)."));
        return;
    }
    if (TextoPuro::perguntar(this, kTitulo,
                              QStringLiteral("Ligar a rede neste computador?\n\nSe ele for o primeiro, os dados DELE passam a "
                                             "ser os da rede.\nSe a rede já existe (outro computador ligou antes), os dados da "
                                             "imobiliária DESTE computador são trocados pelos da rede (o que é só deste "
                                             "computador, como a senha, continua como está)."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;

    // Set before the request, because a SyncRede::mudou during the work calls atualizar(), which
    // would replace the waiting text and enable the button again.
    m_ligando = true;
    m_ligar->setEnabled(false);
    m_situacao->setText(QStringLiteral("Ligando a rede... (pode levar alguns minutos na primeira vez)"));
    QPointer<RedeAba> guarda(this);
    SyncRede::instancia().ligar(nome, [guarda](bool ok, const QString &texto) {
        if (!guarda)
            return;
        // Cleared before either message opens and before atualizar(); left on, the waiting text
        // and the disabled button would stay.
        guarda->m_ligando = false;
        if (!ok) {
            TextoPuro::avisar(guarda, kTitulo, texto);
            if (guarda)
                guarda->atualizar();
            return;
        }
        TextoPuro::informar(guarda, kTitulo, texto);
        // The message keeps the event loop running, so the tab may have been destroyed while it
        // was open.
        if (!guarda)
            return;
        guarda->atualizar();
        guarda->carregarComputadores();
    });
}

// Asks for the list and rebuilds the whole table when it comes. Rows are not matched with the old
// ones, so everything a cell shows must be derived again here.
void RedeAba::carregarComputadores()
{
    QPointer<RedeAba> guarda(this);
    SyncRede::instancia().listarComputadores([guarda](bool ok, const QJsonArray &lista, const QString &texto) {
        if (!guarda)
            return;
        RedeAba *aba = guarda;
        if (!ok) {
            // On failure only the status line changes and the rows of the last good answer stay.
            // The next atualizar() writes the normal text over this one.
            aba->m_situacao->setText(QStringLiteral("<span style='color:#d64545'>") + texto.toHtmlEscaped()
                                     + QStringLiteral("</span>"));
            return;
        }
        QTableWidget *t = aba->m_tabela;
        // Removes the old rows and their items, which belong to the table. Doing it only after a
        // good answer avoids an empty list on a failure.
        t->setRowCount(0);
        // Read once before the loop and used for every row.
        const QList<Usuarios::Usuario> usuarios = Usuarios::listar();
        const int este = SyncLocal::computador();
        for (const QJsonValue &v : lista) {
            const QJsonObject c = v.toObject();
            const long long numero = c.value(QStringLiteral("computador")).toInteger();
            const QString nome = c.value(QStringLiteral("nome")).toString();
            QString usuario;
            // The computer's name is compared with each login, ignoring case: a computer named
            // "ANA" shows the name of the user whose login is "ana". Without a match the cell
            // stays empty.
            for (const Usuarios::Usuario &u : usuarios)
                if (u.login.compare(nome, Qt::CaseInsensitive) == 0)
                    usuario = u.nome;
            const bool online = estaOnline(c);
            const QDateTime contato =
                QDateTime::fromString(c.value(QStringLiteral("ultimo_contato_em")).toString(), Qt::ISODateWithMs);

            const int linha = t->rowCount();
            t->insertRow(linha);
            // The plain number must stay alone in this cell, because selecionado() turns the text
            // back into an integer and would give 0 for something like "3 (este)".
            t->setItem(linha, ColNumero, celula(QString::number(numero)));
            // The mark for this computer is put on the name, and tornarResponsavel() shows this
            // same cell text in its question.
            t->setItem(linha, ColComputador, celula(numero == este ? nome + QStringLiteral(" (este)") : nome));
            t->setItem(linha, ColNome, celula(usuario));
            QTableWidgetItem *estado = celula(online ? QStringLiteral("● On-line") : QStringLiteral("○ Off-line"));
            estado->setForeground(QBrush(QColor(online ? QStringLiteral("#2e9e5b") : QStringLiteral("#888888"))));
            t->setItem(linha, ColEstado, estado);
            t->setItem(linha, ColResponsavel,
                       celula(c.value(QStringLiteral("responsavel")).toBool() ? QStringLiteral("✔") : QString()));
            // The server's time is shown in the local time zone; an invalid one leaves the cell
            // empty.
            t->setItem(linha, ColContato,
                       celula(contato.isValid() ? contato.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString()));
            // selecionadoRevogado() depends on the exact word "Ativo" in this cell.
            t->setItem(linha, ColSituacao, celula(c.value(QStringLiteral("revogado")).toBool() ? QStringLiteral("Tirado da rede")
                                                                                               : QStringLiteral("Ativo")));
        }
        ajustarColunas(t);
        // Gives the column 24 pixels more than its adjusted width, kept between 160 and 320: 100
        // becomes 160, 250 becomes 274 and 400 becomes 320.
        t->setColumnWidth(ColNome, qBound(160, t->columnWidth(ColNome) + 24, 320));
        // The rebuilt table changes what is selected, so the buttons are recalculated at the end.
        aba->atualizar();
    });
}

void RedeAba::entrar()
{
    // The question is asked only when there is an API token and the computer is outside a network.
    // In any other case the dialog opens directly.
    if (!ApiHttp::tokenApi().isEmpty() && !SyncRede::instancia().emRede()
        && TextoPuro::perguntar(this, QStringLiteral("Entrar numa rede"),
                                 QStringLiteral("Este computador já tem um cadastro próprio.\n\nAo entrar na rede de outra "
                                                "imobiliária, os dados DESTE computador são trocados pelos da rede (o login e "
                                                "a senha ficam). Continuar?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    QPointer<RedeAba> guarda(this);
    {
        EntrarRedeDialog dialogo(this);
        dialogo.exec();
    }
    if (!guarda)
        return;
    // The result of exec() is not used: the state of SyncRede tells whether the computer got in,
    // so cancelling also passes through here without harm to the screen.
    atualizar();
    if (SyncRede::instancia().emRede())
        carregarComputadores();
}

// Keeps the button off until the answer, so one click cannot start two passes from here. A success
// shows no message, just the reloaded list.
void RedeAba::sincronizarAgora()
{
    m_sincronizar->setEnabled(false);
    QPointer<RedeAba> guarda(this);
    SyncRede::instancia().sincronizar([guarda](bool ok, const QString &texto) {
        if (!guarda)
            return;
        guarda->m_sincronizar->setEnabled(true);
        if (!ok)
            TextoPuro::avisar(guarda, kTitulo, texto);
        // Reloads after a failure too, but only if the tab still exists once the warning has
        // closed.
        if (guarda)
            guarda->carregarComputadores();
    });
}

void RedeAba::historico()
{
    QPointer<RedeAba> guarda(this);
    // Nothing opens until the events arrive; on failure there is just the warning.
    SyncRede::instancia().listarEventos(0, [guarda](bool ok, const QJsonArray &eventos, const QString &texto) {
        if (!guarda)
            return;
        if (!ok) {
            TextoPuro::avisar(guarda, kTitulo, texto);
            return;
        }
        QStringList linhas;
        // Goes from the last event to the first, so the end of the list received is at the top.
        // The index is signed: with an empty list it starts at -1 and the loop does not run.
        for (qsizetype i = eventos.size() - 1; i >= 0; --i)
            linhas.append(SyncRede::textoDoEvento(eventos.at(i).toObject()));

        QDialog dialogo(guarda);
        dialogo.setWindowTitle(QStringLiteral("Histórico da rede"));
        dialogo.resize(640, 420);
        auto *lay = new QVBoxLayout(&dialogo);
        auto *caixa = new QPlainTextEdit(&dialogo);
        caixa->setObjectName(QStringLiteral("historicoDaRede"));
        caixa->setReadOnly(true);
        // Plain text, so signs such as "<" in an event are shown as they came.
        caixa->setPlainText(linhas.isEmpty() ? QStringLiteral("Nada registrado ainda.") : linhas.join(QLatin1Char('\n')));
        lay->addWidget(caixa);
        auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, &dialogo);
        // The Close button has the reject role, so this is the signal that closes the window.
        connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
        lay->addWidget(botoes);
        dialogo.exec();
    });
}

// Common ending of tornarResponsavel(), tirarDaRede() and reativar(): shows the message and
// reloads the list, even after a failure, so the screen follows what the server has now.
void RedeAba::mostrarResultado(bool ok, const QString &texto)
{
    QPointer<RedeAba> guarda(this);
    if (ok)
        TextoPuro::informar(this, kTitulo, texto);
    else
        TextoPuro::avisar(this, kTitulo, texto);
    if (guarda)
        carregarComputadores();
}

// Works in two directions. On the responsible computer the target is the selected row; on any
// other it is this computer, and the selection is ignored.
void RedeAba::tornarResponsavel()
{
    SyncRede &sync = SyncRede::instancia();
    int alvo = 0;
    QString texto;
    if (sync.responsavel()) {
        alvo = selecionado();
        // With nothing selected there is no one to hand the role to, so it leaves without a
        // question.
        if (alvo < 1)
            return;
        const QTableWidgetItem *computador = m_tabela->item(BuscaNaLista::linhaSelecionada(m_tabela), ColComputador);
        texto = QStringLiteral("Passar a responsabilidade para ") + (computador ? computador->text() : QString());
    } else {
        alvo = SyncLocal::computador();
        // A number below 1 cannot be a target, so no request is sent.
        if (alvo < 1)
            return;
        texto = QStringLiteral("Trazer a responsabilidade para este computador");
    }
    // No is the default, and any answer other than Yes leaves the role where it is.
    if (TextoPuro::perguntar(this, QStringLiteral("Responsável pela rede"),
                              QStringLiteral("%1?\n\nO computador responsável é o que envia os avisos, emite as notas, faz a "
                                             "baixa do PIX, o Gerar o mês e o backup na nuvem (um só, para não sair nada em "
                                             "dobro).")
                                  .arg(texto),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QPointer<RedeAba> guarda(this);
    sync.tornarResponsavel(alvo, true, [guarda](bool ok, const QString &mensagem) {
        if (guarda)
            guarda->mostrarResultado(ok, mensagem);
    });
}

void RedeAba::tirarDaRede()
{
    // The number is read before the question and kept in alvo, so the computer named in the
    // question is the one removed even if the timer rebuilds the list while the box is open.
    const int alvo = selecionado();
    if (alvo <= 0)
        return;
    if (TextoPuro::perguntar(this, QStringLiteral("Tirar da rede"),
                              QStringLiteral("Tirar o computador %1 da rede?\n\nEle deixa de receber e de enviar as mudanças. "
                                             "Use para computador perdido, vendido ou que não deve mais ver os dados.")
                                  .arg(alvo),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QPointer<RedeAba> guarda(this);
    SyncRede::instancia().revogar(alvo, [guarda](bool ok, const QString &mensagem) {
        if (guarda)
            guarda->mostrarResultado(ok, mensagem);
    });
}

// Sends the request without a confirmation, unlike the removal. It does not bring the computer
// straight back: that one still has to ask to join and be approved.
void RedeAba::reativar()
{
    const int alvo = selecionado();
    if (alvo <= 0)
        return;
    QPointer<RedeAba> guarda(this);
    SyncRede::instancia().reativar(alvo, [guarda](bool ok, const QString &mensagem) {
        if (guarda)
            guarda->mostrarResultado(ok, mensagem);
    });
}

void RedeAba::pularLote()
{
    int vezes = 0;
    QString erro;
    // Read again at the click, because the batch may have gone through since the button appeared;
    // 0 or less means there is nothing to skip.
    const long long lote = SyncLotes::loteComFalha(&vezes, &erro);
    if (lote <= 0)
        return;
    // The data of the skipped batch does not enter this computer, so the question shows the batch
    // number, the failures and the error. All three go in with one arg call, which leaves a "%1"
    // inside the error text untouched.
    if (TextoPuro::caixa(this, QMessageBox::Warning, QStringLiteral("Pular o lote com erro"),
                             QStringLiteral("A rede deste computador está parada no lote %1, que falhou %2 vezes:\n\n%3\n\n"
                                            "Pular faz a rede voltar a andar, mas o que vinha nesse lote (alterações de outro "
                                            "computador) NÃO entra aqui, e os computadores podem ficar diferentes nesses "
                                            "dados. Antes, se puder, fale com o suporte.\n\nPular mesmo assim?")
                                 .arg(QString::number(lote), Fmt::inteiro(vezes), erro),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString recusa;
    // Passes the number the user confirmed. The result comes back at once through recusa, where an
    // empty text means no refusal, so no callback or QPointer is needed.
    SyncRede::instancia().pularLoteComFalha(lote, &recusa);
    if (!recusa.isEmpty())
        TextoPuro::avisar(this, kTitulo, recusa);
    // Runs after a refusal too, and hides the button when no batch is failing any more.
    atualizar();
}

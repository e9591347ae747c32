/*
 * Shows one property unit or one group beside a tree, and lets the user read, edit, create,
 * inactivate or delete it. The state lives in modo, idAtual, editando and ativoAtual: the mostrar
 * and novo methods set these first, and travar, marcarNaArvore and atualizarBotoes then read them.
 * Choices in the tree arrive through escolheuNaArvore, which asks podeSair before an open edit is
 * replaced. Saving checks permission, then the form, then writes through Imoveis, reloads the tree
 * and shows the stored record again in locked form. After a successful write mudou is emitted, so
 * whoever listens can refresh.
 */
#include "imoveis/ImoveisView.h"

#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "imoveis/FichaGrupo.h"
#include "imoveis/FichaUnidade.h"
#include "imoveis/ImoveisArvore.h"
#include "usuarios/Usuarios.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A function-local static built on the first call, so definirAnuncioAposSalvar can run before
// there is a screen. It is returned by reference, which lets the setter assign to it, and there is
// one value for the whole program: setting it again replaces the previous one for every
// ImoveisView.
ImoveisView::AnuncioAposSalvar &anuncioAposSalvar()
{
    static ImoveisView::AnuncioAposSalvar funcao;
    return funcao;
}

} // namespace

void ImoveisView::definirAnuncioAposSalvar(AnuncioAposSalvar funcao) { anuncioAposSalvar() = std::move(funcao); }

namespace {
const QString kTitulo = QStringLiteral("Imóveis");
} // namespace

ImoveisView::ImoveisView(QWidget *parent)
    : TelaBase(parent)
{
    montarTela();
    // From here on atualizarBotoes does its work; while m_montando is true it returns at once,
    // because it touches buttons and the tree, which montarTela is still creating. The flag must
    // fall before mostrarNada, whose last step is that call.
    m_montando = false;
    m_arvore->carregar();
    mostrarNada();
}

// ---------------------------------------------------------------- tela

void ImoveisView::montarTela()
{
    auto *externo = new QVBoxLayout(this);
    externo->setContentsMargins(18, 14, 18, 14);
    m_tituloTela = criarTituloTela(kTitulo, this);
    externo->addWidget(m_tituloTela);
    m_intro = new QLabel(QStringLiteral("Cada <b>imóvel</b> que você aluga ou administra: sala, casa, apartamento, barracão, loja, "
                                        "terreno... Imóveis de um mesmo prédio podem ficar juntos num <b>prédio</b> (só para "
                                        "agrupar) ou num <b>condomínio</b> (com CNPJ, síndico e cotas). Uma casa ou um barracão "
                                        "sozinho é um imóvel avulso."),
                         this);
    m_intro->setTextFormat(Qt::RichText);
    m_intro->setWordWrap(true);
    externo->addWidget(m_intro);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    externo->addWidget(divisor, 1);

    m_arvore = new ImoveisArvore(divisor);

    auto *direita = new QWidget(divisor);
    auto *dir = new QVBoxLayout(direita);
    dir->setContentsMargins(8, 8, 0, 0);
    m_titulo = new QLabel(direita);
    m_titulo->setObjectName(QStringLiteral("tituloFicha"));
    m_titulo->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    dir->addWidget(m_titulo);
    m_subtitulo = new QLabel(direita);
    m_subtitulo->setObjectName(QStringLiteral("subtituloFicha"));
    m_subtitulo->setWordWrap(true);
    m_subtitulo->setStyleSheet(QStringLiteral("color: palette(mid);"));
    dir->addWidget(m_subtitulo);
    m_paginas = new QStackedWidget(direita);
    // The empty page takes index 0, and the loop below puts the unit form at 1 and the group form
    // at 2. mostrarNada, mostrarImovel, novoImovel, mostrarGrupo and novoGrupo pass these numbers
    // to setCurrentIndex, so a page inserted before them would show the wrong form.
    m_paginas->addWidget(new QWidget(m_paginas));
    // Both forms are created without a parent; setWidget in the loop below hands each one to its
    // scroll area, which then owns it.
    m_fichaUnidade = new FichaUnidade;
    m_fichaGrupo = new FichaGrupo;
    for (QWidget *ficha : std::initializer_list<QWidget *>{m_fichaUnidade, m_fichaGrupo}) {
        auto *rolagem = new QScrollArea(m_paginas);
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setWidgetResizable(true);
        rolagem->setWidget(ficha);
        m_paginas->addWidget(rolagem);
    }
    dir->addWidget(m_paginas, 1);
    m_barra = new QHBoxLayout;
    m_alterar = new QPushButton(QStringLiteral("Alterar"), direita);
    m_alterar->setToolTip(QStringLiteral("Libera a ficha para mudar os dados"));
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), direita);
    m_cancelar->setToolTip(QStringLiteral("Desfaz o que foi mudado e trava a ficha de novo"));
    m_salvar = new QPushButton(QStringLiteral("Salvar"), direita);
    m_salvar->setToolTip(QStringLiteral("Grava as mudanças (só acende quando algo ficou diferente)"));
    m_inativar = new QPushButton(QStringLiteral("Inativar"), direita);
    m_excluir = new QPushButton(QStringLiteral("Excluir"), direita);
    m_barra->addWidget(m_alterar);
    m_barra->addWidget(m_cancelar);
    m_barra->addWidget(m_salvar);
    m_barra->addStretch();
    m_barra->addWidget(m_inativar);
    m_barra->addWidget(m_excluir);
    dir->addLayout(m_barra);
    // Adding the tree first fixes it at index 0 and the form side at 1, the indexes that the
    // stretch factors below refer to.
    divisor->addWidget(m_arvore);
    divisor->addWidget(direita);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 4);

    connect(m_arvore, &ImoveisArvore::escolheu, this, [this](ImoveisArvore::Tipo tipo, int id) { escolheuNaArvore(int(tipo), id); });
    connect(m_arvore, &ImoveisArvore::pediuNovoImovel, this, [this]() {
        // A new unit starts in the group the user is looking at: the one chosen in the unit form,
        // or the group on screen. With nothing open, or with a group that is not saved yet
        // (idAtual 0), it starts with 0, no group.
        int grupo = 0;
        if (modo == Imovel)
            grupo = m_fichaUnidade->idGrupoEscolhido();
        else if (modo == Grupo)
            grupo = idAtual;
        novoImovel(grupo);
    });
    connect(m_arvore, &ImoveisArvore::pediuNovoGrupo, this, &ImoveisView::novoGrupo);
    connect(m_fichaUnidade, &FichaUnidade::mudou, this, &ImoveisView::atualizarBotoes);
    connect(m_fichaGrupo, &FichaGrupo::mudou, this, &ImoveisView::atualizarBotoes);
    connect(m_fichaGrupo, &FichaGrupo::pediuNovaUnidade, this, &ImoveisView::novoImovel);
    // Um lote cadastrado pela ficha muda a conta do cabeçalho como os importados
    connect(m_fichaGrupo, &FichaGrupo::gravouLote, this, [this]() {
        // A single lot refreshes the summaries, the lot buttons and the count but never reloads
        // the form, even outside editing. The handler for several lots goes through
        // depoisDeMexerNosLotes, which may reload it.
        Q_EMIT mudou();
        m_fichaGrupo->mostrarResumos();
        m_fichaGrupo->atualizarBotoesDosLotes();
        contarNoCabecalho();
    });
    connect(m_fichaGrupo, &FichaGrupo::gravouLotes, this, [this]() {
        Q_EMIT mudou();
        depoisDeMexerNosLotes();
    });
    connect(m_alterar, &QPushButton::clicked, this, &ImoveisView::alterar);
    connect(m_cancelar, &QPushButton::clicked, this, &ImoveisView::cancelar);
    connect(m_salvar, &QPushButton::clicked, this, [this]() {
        if (modo != Nada)
            salvar(); // salvar já avisou
    });
    connect(m_inativar, &QPushButton::clicked, this, &ImoveisView::inativarOuReativar);
    connect(m_excluir, &QPushButton::clicked, this, &ImoveisView::excluir);
}

// Gives null until usarComoFicha has run, so a caller that wants to add its own buttons to the bar
// has to call that first.
QHBoxLayout *ImoveisView::barraDeBotoes() { return usadaComoFicha ? m_barra : nullptr; }

// One way only: nothing here brings the hidden parts back. Inativar and Excluir stay hidden
// because atualizarBotoes changes just their text, tooltip and enabled state, never their
// visibility. pedirInativar and pedirExcluir still work, since they call the methods and not the
// buttons.
void ImoveisView::usarComoFicha()
{
    m_arvore->hide();
    m_tituloTela->hide();
    m_intro->hide();
    m_inativar->hide();
    m_excluir->hide();
    layout()->setContentsMargins(6, 6, 6, 6);
    usadaComoFicha = true;
}

void ImoveisView::definirTitulo(const QString &titulo, const QString &subtitulo)
{
    // Compared before the label is overwritten. tituloMudou goes out for a new title only, so a
    // change in the subtitle alone, such as a new unit count, is silent.
    const bool outro = titulo != m_titulo->text();
    TextoPuro::rotulo(m_titulo, titulo);
    TextoPuro::rotulo(m_subtitulo, subtitulo);
    if (outro)
        Q_EMIT tituloMudou(titulo);
}

void ImoveisView::marcarNaArvore()
{
    // A new record still has id 0 and so has no row in the tree to mark.
    if (modo == Nada || idAtual == 0)
        return;
    m_arvore->marcar(modo == Imovel ? ImoveisArvore::Unidade : ImoveisArvore::Grupo, idAtual);
}

void ImoveisView::escolheuNaArvore(int tipo, int id)
{
    // Choosing the record already on screen does nothing while it is only being read. During an
    // edit it goes on: with nothing changed, podeSair agrees and the record is loaded again,
    // locked.
    if (((tipo == ImoveisArvore::Unidade && modo == Imovel) || (tipo == ImoveisArvore::Grupo && modo == Grupo)) && id == idAtual
        && !editando)
        return;
    if (editando && !podeSair()) {
        // The tree has already moved to the other row, so the mark goes back to the record that
        // stays open.
        marcarNaArvore();
        return;
    }
    if (tipo == ImoveisArvore::Unidade)
        mostrarImovel(id);
    else
        mostrarGrupo(id);
}

void ImoveisView::mostrarNada()
{
    editando = false;
    modo = Nada;
    idAtual = 0;
    m_arvore->desmarcar();
    m_paginas->setCurrentIndex(0);
    definirTitulo(QStringLiteral("Escolha um imóvel ou um prédio/condomínio na lista."),
                  QStringLiteral("Ou cadastre um novo pelos botões embaixo da lista."));
    atualizarBotoes();
}

void ImoveisView::alterar()
{
    // A new record (id 0) never passes here: novoImovel and novoGrupo unlock the form themselves.
    if (modo == Nada || idAtual == 0 || !Usuarios::podeAlterar(QStringLiteral("imoveis")))
        return;
    editando = true;
    // The starting point that mudouDesdeOInicio compares with, taken before the fields are
    // unlocked. Both forms are copied, but only the one that modo points to is compared later.
    unidadeInicial = m_fichaUnidade->unidade();
    grupoInicial = m_fichaGrupo->grupo();
    travar(false);
    atualizarBotoes();
}

void ImoveisView::cancelar()
{
    // Drops the changes without asking. A saved record is read again from storage, which undoes
    // what was typed; a new one has nothing to go back to, so the empty page appears.
    editando = false;
    if (idAtual > 0 && modo == Grupo)
        mostrarGrupo(idAtual);
    else if (idAtual > 0 && modo == Imovel)
        mostrarImovel(idAtual);
    else
        mostrarNada();
}

bool ImoveisView::salvar()
{
    bool ok = false;
    if (modo == Grupo)
        ok = salvarGrupo();
    else if (modo == Imovel)
        ok = salvarImovel();
    // The signal leaves from here and not from the Salvar button, so a save chosen in the podeSair
    // question announces itself too. By then the form is already back in reading mode.
    if (ok)
        Q_EMIT mudou();
    return ok;
}

Imoveis::Unidade ImoveisView::unidadeDaFicha() const { return m_fichaUnidade->unidade(); }

Imoveis::Grupo ImoveisView::grupoDaFicha() const { return m_fichaGrupo->grupo(); }

bool ImoveisView::mudouDesdeOInicio() const
{
    if (modo == Imovel)
        return m_fichaUnidade->unidade() != unidadeInicial;
    if (modo == Grupo)
        return m_fichaGrupo->grupo() != grupoInicial;
    return false;
}

// A new form left untouched counts as unchanged, because its starting copy is taken after the form
// is cleared. It can be closed without a question, although its Salvar button is already enabled.
bool ImoveisView::fichaMudou() const { return editando && mudouDesdeOInicio(); }

// True means the caller may replace what is on screen. Choosing Salvar returns the result of the
// save, so a refused or failed one keeps the user in the form. Cancelar, also reached by Esc or by
// closing the box, returns false and leaves the edit as it was.
bool ImoveisView::podeSair()
{
    if (!editando || !mudouDesdeOInicio())
        return true;
    QMessageBox caixa(QMessageBox::Question, kTitulo, QStringLiteral("A ficha tem mudanças que não foram salvas."),
                      QMessageBox::NoButton, this);
    TextoPuro::prepararCaixa(&caixa);
    QPushButton *salvarBtn = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    QPushButton *cancelarBtn = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.setEscapeButton(cancelarBtn);
    caixa.exec();
    if (caixa.clickedButton() == salvarBtn)
        return salvar();
    if (caixa.clickedButton() == descartar) {
        // Leaves the edit before answering, so the caller finds editando false and no pending
        // changes.
        cancelar();
        return true;
    }
    return false;
}

void ImoveisView::inativarOuReativar()
{
    if (modo == Nada || idAtual == 0)
        return;
    const bool grupo = modo == Grupo;
    QString erro;
    // Inactivating and deleting ask for level 3, while salvarImovel and salvarGrupo ask for level
    // 2: a user may be able to edit and still be refused here.
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 3, &erro)) {
        TextoPuro::avisar(this, kTitulo, erro);
        return;
    }
    // The direction comes from the record on screen: if it is active, definirAtivo receives false;
    // if inactive, it receives true and no question is asked. The value is kept in a local because
    // the reload below rewrites ativoAtual.
    const bool inativar = ativoAtual;
    if (inativar) {
        // The box reads HTML and the title contains typed text, so it is escaped: a name like "A &
        // B" or one with "<" appears as written.
        QString texto = QStringLiteral("Inativar <b>%1</b>?<br><br>Sai da lista, mas nada é apagado. Dá para reativar depois "
                                       "(marque \"Mostrar também os inativos\").")
                            .arg(m_titulo->text().toHtmlEscaped());
        // This only adds a warning to the question; the user can still go ahead. Groups do not get
        // it.
        if (!grupo && Imoveis::situacao(idAtual) != QStringLiteral("Disponível"))
            texto += QStringLiteral("<br><br>Atenção: o imóvel ainda está <b>alugado</b> (contrato ativo).");
        if (TextoPuro::caixaHtml(this, QMessageBox::Question, QStringLiteral("Inativar"), texto,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    if (!Imoveis::definirAtivo(grupo, idAtual, !inativar, &erro)) {
        TextoPuro::erro(this, kTitulo, erro);
        return;
    }
    Q_EMIT mudou();
    const int id = idAtual;
    // The record is still listed if it was reactivated, or if the tree is showing inactive ones.
    // It is then shown again, which updates the "(inativo)" in the title and swaps the button
    // between Inativar and Reativar. Otherwise it has left the list and the empty page takes its
    // place.
    if (!inativar || m_arvore->mostrandoInativos()) {
        m_arvore->carregar();
        if (grupo)
            mostrarGrupo(id);
        else
            mostrarImovel(id);
    } else {
        mostrarNada();
        m_arvore->carregar();
    }
}

void ImoveisView::excluir()
{
    if (modo == Nada || idAtual == 0)
        return;
    const bool grupo = modo == Grupo;
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 3, &erro)) {
        TextoPuro::avisar(this, kTitulo, erro);
        return;
    }
    // An empty reason means deletion may go on. Otherwise the text is placed in the middle of the
    // message, after a colon and before a full stop, so it has to read as a fragment without its
    // own final punctuation.
    const QString motivo = grupo ? Imoveis::motivoParaNaoExcluirGrupo(idAtual) : Imoveis::motivoParaNaoExcluir(idAtual);
    if (!motivo.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Excluir"),
                                 (grupo ? QStringLiteral("Este prédio / condomínio / loteamento") : QStringLiteral("Este imóvel"))
                                     + QStringLiteral(" não pode ser apagado: ") + motivo
                                     + QStringLiteral(". O histórico ficaria sem ele.\n\nUse \"Inativar\": sai da lista e nada se perde."));
        return;
    }
    if (TextoPuro::caixaHtml(this, QMessageBox::Question, QStringLiteral("Excluir"),
                              QStringLiteral("Apagar <b>%1</b>?<br><br>Isso não tem volta.").arg(m_titulo->text().toHtmlEscaped()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!Imoveis::excluir(grupo, idAtual, &erro)) {
        TextoPuro::erro(this, kTitulo, erro);
        return;
    }
    Q_EMIT mudou();
    // Clears modo and idAtual before the tree is reloaded, so the screen no longer points to the
    // id that was deleted.
    mostrarNada();
    m_arvore->carregar();
}

void ImoveisView::atualizarBotoes()
{
    if (m_montando)
        return;
    const bool temRegistro = modo != Nada && idAtual > 0;
    m_alterar->setVisible(!editando);
    m_alterar->setEnabled(temRegistro);
    m_cancelar->setVisible(editando);
    // A new record can be saved from the start, and conferir then points out what is missing. An
    // existing one needs a real difference: typing a letter and erasing it turns the button off
    // again.
    m_salvar->setEnabled(editando && (idAtual == 0 || mudouDesdeOInicio()));
    m_inativar->setEnabled(temRegistro && !editando);
    if (ativoAtual) {
        m_inativar->setText(QStringLiteral("Inativar"));
        m_inativar->setToolTip(QStringLiteral("Tira da lista sem apagar nada (dá para reativar depois)"));
    } else {
        m_inativar->setText(QStringLiteral("Reativar"));
        m_inativar->setToolTip(QStringLiteral("Volta a mostrar na lista"));
    }
    m_excluir->setEnabled(temRegistro && !editando);
    m_excluir->setToolTip(modo == Grupo ? QStringLiteral("Apaga o prédio/condomínio. Só é possível sem imóveis dentro dele.")
                                        : QStringLiteral("Apaga o imóvel. Só é possível sem contratos, cotas ou lançamentos."));
    // No new record can be started from the tree during an edit. The podeSair test in novoImovel
    // and novoGrupo covers the other ways in, such as comecarNovoImovel or the group form asking
    // for a unit.
    m_arvore->permitirNovos(!editando);
}

// Picks the form by modo, so modo must be set before the call. Anything other than Grupo goes to
// the unit form.
void ImoveisView::travar(bool travado)
{
    if (modo == Grupo)
        m_fichaGrupo->travar(travado);
    else
        m_fichaUnidade->travar(travado);
}

QString ImoveisView::tituloDaFicha() const { return m_titulo->text(); }

void ImoveisView::abrirImovel(int id, bool paraAlterar)
{
    mostrarImovel(id);
    // alterar checks the permission again, so a user who may only look gets the record open but
    // locked.
    if (paraAlterar)
        alterar();
}

void ImoveisView::abrirGrupo(int id, bool paraAlterar)
{
    mostrarGrupo(id);
    if (paraAlterar)
        alterar();
}

void ImoveisView::comecarNovoImovel(int idGrupo) { novoImovel(idGrupo); }

void ImoveisView::comecarNovoGrupo() { novoGrupo(); }

void ImoveisView::pedirInativar(bool grupo, int id)
{
    // The record is shown first because inativarOuReativar takes its target from modo and idAtual,
    // its direction from ativoAtual and the name in the question from the title.
    if (grupo)
        mostrarGrupo(id);
    else
        mostrarImovel(id);
    inativarOuReativar();
}

void ImoveisView::pedirExcluir(bool grupo, int id)
{
    if (grupo)
        mostrarGrupo(id);
    else
        mostrarImovel(id);
    excluir();
}

// The tab is converted by its numeric value, so the two enums must keep the same order.
void ImoveisView::mostrarAbaDoGrupo(AbaGrupo aba) { m_fichaGrupo->mostrarAba(FichaGrupo::Aba(aba)); }

// Always returns false, so a save can warn, move the focus and give up in a single return. foco
// may be null, as in the permission refusals, where no field is to blame.
bool ImoveisView::recusar(const QString &texto, QWidget *foco)
{
    TextoPuro::avisar(this, kTitulo, texto);
    if (foco)
        foco->setFocus();
    return false;
}

// ---------------------------------------------------------------- unidade

void ImoveisView::mostrarImovel(int id)
{
    Imoveis::Unidade u;
    // A record that cannot be loaded leaves the screen and its state untouched. When it loads, it
    // replaces the current one without asking, which is why escolheuNaArvore calls podeSair
    // beforehand.
    if (!Imoveis::carregarUnidade(id, &u))
        return;
    modo = Imovel;
    idAtual = id;
    editando = false;
    ativoAtual = u.ativo;
    m_fichaUnidade->mostrar(u);
    marcarNaArvore();
    m_paginas->setCurrentIndex(1);
    definirTitulo(Imoveis::descricao(id) + (ativoAtual ? QString() : QStringLiteral("  (inativo)")),
                  Imoveis::nomeDoTipo(u.tipo) + QStringLiteral(" · ") + Imoveis::situacao(id) + QStringLiteral(" · ")
                      + Imoveis::enderecoCompleto(id));
    travar(true);
    atualizarBotoes();
}

void ImoveisView::novoImovel(int idGrupo)
{
    if (editando && !podeSair())
        return;
    modo = Imovel;
    idAtual = 0;
    ativoAtual = true;
    m_fichaUnidade->limpar(idGrupo);
    m_paginas->setCurrentIndex(1);
    definirTitulo(QStringLiteral("Novo imóvel"), QStringLiteral("Preencha e clique em Salvar."));
    m_arvore->desmarcar();
    // Quem só vê os imóveis recebe a ficha travada: nada a digitar, nada a salvar ao fechar
    editando = Usuarios::podeAlterar(QStringLiteral("imoveis"));
    // Taken after limpar, so the group the form starts with does not count as a change made by the
    // user.
    unidadeInicial = m_fichaUnidade->unidade();
    travar(!editando);
    atualizarBotoes();
    m_fichaUnidade->focarIdentificacao();
}

void ImoveisView::mostrarProprietarios(const Proprietarios &lista) { m_fichaUnidade->mostrarProprietarios(lista); }

ImoveisView::Proprietarios ImoveisView::proprietariosDaFicha() const { return m_fichaUnidade->proprietarios(); }

void ImoveisView::incluirProprietario(int idPessoa) { m_fichaUnidade->incluirProprietario(idPessoa); }

bool ImoveisView::salvarImovel()
{
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, &erro))
        return recusar(erro, nullptr);
    QWidget *foco = nullptr;
    const QString problema = m_fichaUnidade->conferir(&foco);
    if (!problema.isEmpty())
        return recusar(problema, foco);

    // Goes in as 0 for a new unit and comes back as the id of the stored record; an existing unit
    // keeps its own. The tree, the announcement and the reload below all use this value.
    int id = idAtual > 0 ? idAtual : 0;
    if (!Imoveis::gravarImovel(&id, m_fichaUnidade->unidade(), &erro)) {
        TextoPuro::erro(this, kTitulo, erro);
        return false;
    }

    if (anuncioAposSalvar()) {
        // The network manager is created at the first save that has an announcement to make, and
        // reused after that. It is a child of this screen and is destroyed with it.
        if (!m_rede)
            m_rede = new QNetworkAccessManager(this);
        anuncioAposSalvar()(this, m_rede, id);
    }
    // The state already describes the saved record before the tree is touched. If marking or
    // reloading makes the tree emit escolheu for it, escolheuNaArvore sees the same id outside
    // editing and returns, with no question about unsaved changes.
    modo = Imovel;
    idAtual = id;
    editando = false;
    m_arvore->marcar(ImoveisArvore::Unidade, id);
    m_arvore->carregar();
    mostrarImovel(id);
    return true;
}

// ---------------------------------------------------------------- grupo

void ImoveisView::novoGrupo()
{
    if (editando && !podeSair())
        return;
    modo = Grupo;
    idAtual = 0;
    ativoAtual = true;
    m_fichaGrupo->limpar();
    m_paginas->setCurrentIndex(2);
    definirTitulo(QStringLiteral("Novo prédio / condomínio / loteamento"),
                  QStringLiteral("Prédio: só agrupa os imóveis do mesmo endereço. Condomínio: tem CNPJ, síndico e cotas. "
                                 "Loteamento: os lotes à venda, com a planta."));
    m_arvore->desmarcar();
    editando = Usuarios::podeAlterar(QStringLiteral("imoveis"));
    grupoInicial = m_fichaGrupo->grupo();
    travar(!editando);
    atualizarBotoes();
    m_fichaGrupo->focarNome();
}

void ImoveisView::mostrarGrupo(int id)
{
    Imoveis::Grupo g;
    if (!Imoveis::carregarGrupo(id, &g))
        return;
    modo = Grupo;
    idAtual = id;
    editando = false;
    ativoAtual = g.ativo;
    m_fichaGrupo->mostrar(id, g);
    marcarNaArvore();
    m_paginas->setCurrentIndex(2);
    definirTitulo(g.nome + (ativoAtual ? QString() : QStringLiteral("  (inativo)")), subtituloDoGrupo(g.tipo, id));
    travar(true);
    atualizarBotoes();
}

// Any type other than "condominio" and "loteamento" reads as Prédio. With type "loteamento" and a
// count of 12, the result is "Loteamento · 12 imóvel(is) cadastrado(s)".
QString ImoveisView::subtituloDoGrupo(const QString &tipo, int id)
{
    const QString palavra = tipo == QLatin1String("condominio")   ? QStringLiteral("Condomínio")
                            : tipo == QLatin1String("loteamento") ? QStringLiteral("Loteamento")
                                                                  : QStringLiteral("Prédio");
    return palavra + QStringLiteral(" · %1 imóvel(is) cadastrado(s)").arg(Fmt::inteiro(Imoveis::unidadesAtivasNoGrupo(id)));
}

void ImoveisView::depoisDeMexerNosLotes()
{
    // Outside an edit the whole group can be loaded again. During one, mostrarGrupo would end the
    // edit and throw away what was typed, so only the summaries, the lot buttons and the count are
    // refreshed.
    if (!editando) {
        mostrarGrupo(idAtual);
        return;
    }
    m_fichaGrupo->mostrarResumos();
    m_fichaGrupo->atualizarBotoesDosLotes();
    contarNoCabecalho();
}

// A conta do cabeçalho segue os lotes que entraram ou saíram, também com a ficha em edição (que fica como está)
void ImoveisView::contarNoCabecalho()
{
    // The type comes from the stored group, not from one chosen in the form and not saved yet. The
    // title is passed back as it is, so tituloMudou stays quiet. A group without an id has no
    // stored count and is skipped.
    Imoveis::Grupo g;
    if (modo == Grupo && idAtual > 0 && Imoveis::carregarGrupo(idAtual, &g))
        definirTitulo(m_titulo->text(), subtituloDoGrupo(g.tipo, idAtual));
}

bool ImoveisView::salvarGrupo()
{
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, &erro))
        return recusar(erro, nullptr);
    QWidget *foco = nullptr;
    const QString problema = m_fichaGrupo->conferir(&foco);
    if (!problema.isEmpty())
        return recusar(problema, foco);
    // Asked once the form has passed conferir and before anything is written; a no leaves the edit
    // open with its values.
    if (!m_fichaGrupo->confirmarMulta())
        return false;
    int id = idAtual > 0 ? idAtual : 0;
    if (!Imoveis::gravarGrupo(&id, m_fichaGrupo->grupo(), &erro)) {
        TextoPuro::erro(this, kTitulo, erro);
        return false;
    }
    editando = false;
    modo = Grupo;
    idAtual = id;
    m_arvore->marcar(ImoveisArvore::Grupo, id);
    m_arvore->carregar();
    mostrarGrupo(id);
    return true;
}

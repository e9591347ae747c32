/*
 * Shows one interested person in three tabs (data and search profile, history, matching
 * properties) and edits the first of them. mostrar loads a record into m_interessado and the
 * widgets and leaves them locked; liberarEdicao unlocks them, lerFicha lays the widgets back over
 * m_interessado, and salvar checks and writes the result, then loads it again through mostrar.
 * m_id is 0 while the person has not been stored, and m_editando tells whether the fields are
 * open. m_retrato holds the contents at the moment of unlocking, and podeSair compares against it
 * before the form is left. History and suggestions work from the stored record, not from what is
 * being typed.
 */
#include "crm/CrmFicha.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitulo = QStringLiteral("Interessados");
const QString kModulo = QStringLiteral("crm");
// Upper limit of properties in one message. mandarPeloWhatsApp cuts the list after sorting it, so
// with 12 rows chosen the 8 highest in the table go out.
constexpr int kMaximoNoWhatsApp = 8;

// The returned layout has no parent yet; the addRow that receives it takes ownership. The margins
// are zeroed so that the nested row lines up with the plain fields of the form.
QHBoxLayout *fileira(std::initializer_list<QWidget *> widgets, bool esticarNoFim)
{
    auto *l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        l->addWidget(w);
    if (esticarNoFim)
        l->addStretch(1);
    return l;
}

// The second half of the pair is what the user reads and the first half is the code kept as item
// data. codigo and escolherCodigo depend on this order.
void encherCombo(QComboBox *combo, const Crm::Pares &pares)
{
    for (const auto &p : pares)
        combo->addItem(p.second, p.first);
}

// A code that is not in the list selects the first item instead of leaving the combo blank.
// lerFicha would then read that first item's code, not the one that was loaded.
void escolherCodigo(QComboBox *combo, const QString &codigo)
{
    const int i = combo->findData(codigo);
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

QString codigo(const QComboBox *combo) { return combo->currentData().toString(); }

// Starts with no rows and fills none: mostrarHistorico and mostrarSugestoes do that. Cells cannot
// be edited in place and a click selects the whole row, because the buttons below act on rows.
QTableWidget *novaTabela(const QStringList &cabecalhos, QAbstractItemView::SelectionMode selecao, QWidget *pai)
{
    auto *t = new QTableWidget(0, int(cabecalhos.size()), pai);
    t->setHorizontalHeaderLabels(cabecalhos);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(selecao);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}

// Zero and negative amounts become 0, which is also how limpar leaves the value fields. lerFicha
// makes the way back by dividing by 100, so 150050 centavos are stored as 1500.50.
qint64 centavos(double reais) { return reais > 0 ? Dinheiro::centavos(reais) : 0; }

} // namespace

// The order matters: the three tabs are built first because the permission block and limpar use
// the buttons and fields that they create.
CrmFicha::CrmFicha(QWidget *parent)
    : TelaBase(parent)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);
    m_titulo = new QLabel(this);
    m_titulo->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    m_titulo->setTextFormat(Qt::PlainText);
    raiz->addWidget(m_titulo);

    m_abas = new QTabWidget(this);
    auto *abaDados = new QWidget;
    auto *abaHistorico = new QWidget;
    auto *abaSugestoes = new QWidget;
    montarDados(abaDados);
    montarHistorico(abaHistorico);
    montarSugestoes(abaSugestoes);
    m_abas->addTab(abaDados, QStringLiteral("Dados e perfil"));
    m_abas->addTab(abaHistorico, QStringLiteral("Histórico"));
    m_abas->addTab(abaSugestoes, QStringLiteral("Imóveis que combinam"));
    raiz->addWidget(m_abas, 1);

    m_barra = new QHBoxLayout;
    m_btAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_btCancelar->setToolTip(QStringLiteral("Desfaz o que foi mudado e trava a ficha de novo"));
    m_btSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    m_barra->addWidget(m_btAlterar);
    m_barra->addWidget(m_btCancelar);
    m_barra->addWidget(m_btSalvar);
    m_barra->addStretch(1);
    raiz->addLayout(m_barra);

    connect(m_btAlterar, &QPushButton::clicked, this, &CrmFicha::liberarEdicao);
    connect(m_btCancelar, &QPushButton::clicked, this, &CrmFicha::cancelar);
    connect(m_btSalvar, &QPushButton::clicked, this, [this]() { salvar(); });
    // Suggestions are worked out when their tab comes to the front, not on each load. Index 2
    // follows from the order of the addTab calls above and is tested again in mostrar, so a new
    // tab placed before it means changing both.
    connect(m_abas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 2)
            mostrarSugestoes();
    });

    // Registrar, marcar e mandar gravam no histórico: pedem "Alterar" em Interessados; apagar, "Excluir".
    // Os modelos conferem de novo; aqui só não se oferece o que seria recusado.
    const bool altera = Usuarios::nivel(QStringLiteral("crm")) >= 2;
    const bool exclui = Usuarios::nivel(QStringLiteral("crm")) >= 3;
    // The buttons are hidden, not just disabled, since atualizarBotoes later calls setEnabled on
    // several of them. At level 2 only "Apagar" goes away; at level 1 the four buttons that write
    // to the history go as well, while "Abrir no site" stays.
    if (!altera || !exclui) {
        QList<QPushButton *> escondidos;
        if (!altera)
            escondidos << m_btRegistrar << m_btAgendar << m_btFeito << m_btWhatsApp;
        escondidos << m_btApagar;
        // The list is captured by value, so the predicate remains valid even if it is called after
        // the constructor has returned.
        OndrelUsuarios::esconderBotoes(this, [escondidos](QPushButton *b) { return escondidos.contains(b); });
    }

    // Comes last because it touches widgets from all three tabs and the buttons of the bar. It
    // leaves the form empty, locked and without a record.
    limpar();
}

void CrmFicha::montarDados(QWidget *aba)
{
    // O formulário na altura dele e o que sobra da aba embaixo: sem isso a altura a mais ia para as linhas que
    // crescem (o rótulo "O que procura"), em faixas vazias no meio da ficha
    auto *coluna = new QVBoxLayout(aba);
    // Kept as a member because the "Motivo" row is shown and hidden later through this layout, by
    // way of its field.
    m_form = new QFormLayout;
    coluna->addLayout(m_form);
    coluna->addStretch(1);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_nome = new QLineEdit(aba);
    m_form->addRow(QStringLiteral("Nome:"), m_nome);

    m_celular = new QLineEdit(aba);
    m_email = new QLineEdit(aba);
    auto *linhaContato = new QHBoxLayout;
    linhaContato->setContentsMargins(0, 0, 0, 0);
    linhaContato->addWidget(m_celular, 1);
    linhaContato->addWidget(new QLabel(QStringLiteral("E-mail:"), aba));
    linhaContato->addWidget(m_email, 1);
    m_form->addRow(QStringLiteral("Celular:"), linhaContato);
    // textEdited fires for typing and not for setText, so loading a record does not run the
    // formatter over the stored number.
    connect(m_celular, &QLineEdit::textEdited, this, [this]() { Fmt::formatTelefone(m_celular); });

    m_prefere = new QComboBox(aba);
    // The first entry doubles as the default of a new record, because limpar puts the combos at
    // index 0. Reordering the list changes that default; the same holds for the other combos.
    encherCombo(m_prefere, {{QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
                            {QStringLiteral("email"), QStringLiteral("E-mail")},
                            {QStringLiteral("telefone"), QStringLiteral("Telefone")}});
    m_origem = new QComboBox(aba);
    encherCombo(m_origem, Crm::origens());
    m_form->addRow(QStringLiteral("Prefere:"),
                   fileira({m_prefere, new QLabel(QStringLiteral("Veio por:"), aba), m_origem}, true));

    m_negocio = new QComboBox(aba);
    encherCombo(m_negocio, Crm::negocios());
    m_etapa = new QComboBox(aba);
    encherCombo(m_etapa, Crm::etapas());
    m_form->addRow(QStringLiteral("Quer:"), fileira({m_negocio, new QLabel(QStringLiteral("Etapa:"), aba), m_etapa}, true));
    // Connected after the combo is filled. Adding the first item moves the index from -1 to 0, and
    // an earlier connection would call mostrarMotivo while m_motivo has not been created yet.
    connect(m_etapa, &QComboBox::currentIndexChanged, this, &CrmFicha::mostrarMotivo);

    m_motivo = new QLineEdit(aba);
    m_motivo->setPlaceholderText(QStringLiteral("por que não fechou (ex.: achou mais barato, desistiu)"));
    m_form->addRow(QStringLiteral("Motivo:"), m_motivo);

    m_rotuloCorretor = new QLabel(aba);
    m_rotuloCorretor->setTextFormat(Qt::PlainText);
    m_btCorretor = new QPushButton(QStringLiteral("Escolher..."), aba);
    auto *linhaCorretor = new QHBoxLayout;
    linhaCorretor->setContentsMargins(0, 0, 0, 0);
    linhaCorretor->addWidget(m_rotuloCorretor, 1);
    linhaCorretor->addWidget(m_btCorretor);
    m_form->addRow(QStringLiteral("Corretor:"), linhaCorretor);
    connect(m_btCorretor, &QPushButton::clicked, this, &CrmFicha::escolherCorretor);

    m_consentimento = new QCheckBox(QStringLiteral("A pessoa autorizou o contato sobre imóveis (LGPD)"), aba);
    m_form->addRow(m_consentimento);

    m_observacoes = new QPlainTextEdit(aba);
    m_observacoes->setMaximumHeight(60);
    m_form->addRow(QStringLiteral("Observações:"), m_observacoes);

    auto *procura = new QLabel(QStringLiteral("<b>O que procura</b>"), aba);
    // Rich text is fine here because the text is a fixed literal. Labels that show names or
    // descriptions are set to plain text instead.
    procura->setTextFormat(Qt::RichText);
    m_form->addRow(procura);

    m_tipos = new QListWidget(aba);
    m_tipos->setFlow(QListView::LeftToRight);
    m_tipos->setWrapping(true);
    m_tipos->setResizeMode(QListView::Adjust);
    m_tipos->setMaximumHeight(90);
    // Each item carries the type code in UserRole, and that is what mostrar and lerFicha compare
    // and collect; the visible text is never read back.
    for (const auto &t : Imoveis::tipos()) {
        auto *item = new QListWidgetItem(t.second, m_tipos);
        item->setData(Qt::UserRole, t.first);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the check box appear: an item with the checkable flag but
        // no check state is drawn without one.
        item->setCheckState(Qt::Unchecked);
    }
    m_form->addRow(QStringLiteral("Tipos:"), m_tipos);

    m_cidade = new QLineEdit(aba);
    m_uf = new QLineEdit(aba);
    m_uf->setMaxLength(2);
    m_uf->setMaximumWidth(50);
    auto *linhaCidade = new QHBoxLayout;
    linhaCidade->setContentsMargins(0, 0, 0, 0);
    linhaCidade->addWidget(m_cidade, 1);
    linhaCidade->addWidget(new QLabel(QStringLiteral("UF:"), aba));
    linhaCidade->addWidget(m_uf);
    m_form->addRow(QStringLiteral("Cidade:"), linhaCidade);

    m_bairros = new QLineEdit(aba);
    m_bairros->setPlaceholderText(QStringLiteral("separados por vírgula (vazio = qualquer bairro)"));
    m_form->addRow(QStringLiteral("Bairros:"), m_bairros);

    m_valorMin = new CampoValor(aba);
    m_valorMax = new CampoValor(aba);
    m_form->addRow(QStringLiteral("Valor de:"), fileira({m_valorMin, new QLabel(QStringLiteral("até"), aba), m_valorMax}, true));

    // O mesmo alcance da busca do site (0 a 99): a ficha não corta o que o interessado pediu lá
    m_quartos = new QSpinBox(aba);
    m_quartos->setRange(0, 99);
    m_vagas = new QSpinBox(aba);
    m_vagas->setRange(0, 99);
    m_form->addRow(QStringLiteral("Quartos (mínimo):"),
                   fileira({m_quartos, new QLabel(QStringLiteral("Vagas (mínimo):"), aba), m_vagas}, true));
}

// Builds the table and its buttons without data. One row at a time can be selected, because
// "Feito" and "Apagar" act on a single record.
void CrmFicha::montarHistorico(QWidget *aba)
{
    auto *l = new QVBoxLayout(aba);
    m_historico = novaTabela({QStringLiteral("Quando"), QStringLiteral("O quê"), QStringLiteral("Descrição"),
                              QStringLiteral("Situação")},
                             QAbstractItemView::SingleSelection, aba);
    m_historico->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    l->addWidget(m_historico, 1);
    m_btRegistrar = new QPushButton(QStringLiteral("Registrar contato..."), aba);
    m_btAgendar = new QPushButton(QStringLiteral("Agendar visita..."), aba);
    m_btFeito = new QPushButton(QStringLiteral("Feito"), aba);
    m_btFeito->setToolTip(QStringLiteral("Marca a visita (ou o retorno) escolhida como feita"));
    m_btApagar = new QPushButton(QStringLiteral("Apagar"), aba);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QPushButton *b : {m_btRegistrar, m_btAgendar, m_btFeito, m_btApagar}) {
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    l->addLayout(botoes);
    // registrar tests its argument only against "visita". "contato" here just means the general
    // dialog, in which the user picks the type that is really stored.
    connect(m_btRegistrar, &QPushButton::clicked, this, [this]() { registrar(QStringLiteral("contato")); });
    connect(m_btAgendar, &QPushButton::clicked, this, [this]() { registrar(QStringLiteral("visita")); });
    connect(m_btFeito, &QPushButton::clicked, this, &CrmFicha::marcarFeito);
    connect(m_btApagar, &QPushButton::clicked, this, &CrmFicha::apagarRegistro);
}

// Several rows can be selected here, unlike in the history. No selection at all is also valid and
// means the whole list when sending.
void CrmFicha::montarSugestoes(QWidget *aba)
{
    auto *l = new QVBoxLayout(aba);
    m_infoSugestoes = new QLabel(aba);
    m_infoSugestoes->setWordWrap(true);
    m_infoSugestoes->setTextFormat(Qt::PlainText);
    l->addWidget(m_infoSugestoes);
    m_tabelaSugestoes = novaTabela({QStringLiteral("Imóvel"), QStringLiteral("Tipo"), QStringLiteral("Bairro"),
                                    QStringLiteral("Negócio"), QStringLiteral("Valor"), QStringLiteral("No site")},
                                   QAbstractItemView::ExtendedSelection, aba);
    m_tabelaSugestoes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    l->addWidget(m_tabelaSugestoes, 1);
    m_btWhatsApp = new QPushButton(QStringLiteral("Mandar pelo meu WhatsApp"), aba);
    m_btWhatsApp->setToolTip(
        QStringLiteral("Abre o WhatsApp (o seu) com os imóveis escolhidos na lista (ou todos) e os links do site"));
    m_btSite = new QPushButton(QStringLiteral("Abrir no site"), aba);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QPushButton *b : {m_btWhatsApp, m_btSite}) {
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    l->addLayout(botoes);
    connect(m_btWhatsApp, &QPushButton::clicked, this, &CrmFicha::mandarPeloWhatsApp);
    connect(m_btSite, &QPushButton::clicked, this, &CrmFicha::abrirNoSite);
}

// Lets the caller add its own buttons to the bar. The layout still belongs to the form's main
// layout, so the caller must not delete it.
QHBoxLayout *CrmFicha::barraDeBotoes() { return m_barra; }

// The name comes from the record last loaded, not from the field, so a name still being typed does
// not show up in the title before it is saved.
QString CrmFicha::tituloDaFicha() const
{
    return m_id <= 0 ? QStringLiteral("Novo interessado") : m_interessado.nome;
}

// Compares the stage code, not its label. It runs whenever the index of the stage combo changes,
// whether by the user or by code.
void CrmFicha::mostrarMotivo()
{
    m_form->setRowVisible(m_motivo, codigo(m_etapa) == QLatin1String("perdido"));
}

// Takes the form back to "no record": id 0, empty copy, empty fields, locked. It writes nothing to
// storage. The state variables are set before mostrarCorretor and atualizarBotoes, which read
// them.
void CrmFicha::limpar()
{
    m_id = 0;
    m_interessado = Crm::Interessado();
    m_corretor = 0;
    for (QLineEdit *e : {m_nome, m_celular, m_email, m_motivo, m_cidade, m_uf, m_bairros})
        e->clear();
    m_observacoes->clear();
    for (QComboBox *c : {m_prefere, m_origem, m_negocio, m_etapa})
        c->setCurrentIndex(0);
    m_consentimento->setChecked(false);
    m_valorMin->definirValor(0);
    m_valorMax->definirValor(0);
    m_quartos->setValue(0);
    m_vagas->setValue(0);
    for (int i = 0; i < m_tipos->count(); ++i)
        m_tipos->item(i)->setCheckState(Qt::Unchecked);
    m_historico->setRowCount(0);
    m_tabelaSugestoes->setRowCount(0);
    m_sugestoes.clear();
    m_infoSugestoes->clear();
    // Done explicitly because a combo already at index 0 emits no change signal, and mostrarMotivo
    // would then not run.
    m_form->setRowVisible(m_motivo, false);
    mostrarCorretor();
    m_editando = false;
    travar(true);
    atualizarBotoes();
}

// Prepares an empty form for typing. The title and the editing state are set after limpar, which
// would otherwise close the form again.
void CrmFicha::comecarNovo()
{
    limpar();
    m_titulo->setText(QStringLiteral("Novo interessado"));
    // Quem só vê os interessados recebe a ficha travada: nada a digitar, nada a salvar ao fechar
    m_editando = Usuarios::podeAlterar(kModulo);
    travar(!m_editando);
    // Taken with the fields still empty, so a new form that nobody typed in counts as unchanged
    // and can be left without a question.
    tirarRetrato();
    atualizarBotoes();
    m_abas->setCurrentIndex(0);
    m_nome->setFocus();
}

// mostrar always leaves a loaded record locked, so unlocking has to come after it. Without
// permission to change, liberarEdicao does nothing and the form stays open for reading.
void CrmFicha::abrir(int id, bool alterar)
{
    mostrar(id);
    if (alterar && m_id > 0)
        liberarEdicao();
}

// Needs a stored record and the right to change it; otherwise it returns without a message. New
// records do not pass through here, since comecarNovo opens them itself.
void CrmFicha::liberarEdicao()
{
    if (m_id <= 0 || !Usuarios::podeAlterar(kModulo))
        return;
    m_editando = true;
    travar(false);
    // The baseline is read from the widgets and not from the record. Whatever the widgets alter on
    // loading, such as a code missing from a combo, is therefore not taken for an edit by the
    // user.
    tirarRetrato();
    atualizarBotoes();
}

// Drops the edits by loading the stored record again, or by emptying the form if it was never
// stored. No confirmation is asked.
void CrmFicha::cancelar()
{
    m_editando = false;
    if (m_id <= 0)
        limpar();
    else
        mostrar(m_id);
    // mostrar returns early if the record no longer loads, before it gets to its own lock.
    // Repeating the lock and the button update here closes the form in that case too.
    travar(true);
    atualizarBotoes();
}

// Loads a record and fills the whole form, which ends up locked. Unsaved edits are overwritten, so
// callers must have dealt with them before.
void CrmFicha::mostrar(int id)
{
    const Crm::Interessado i = Crm::carregar(id);
    // Nothing has been touched at this point: an id that loads no record leaves the form, m_id and
    // m_interessado as they were.
    if (i.id <= 0)
        return;
    m_id = id;
    m_interessado = i;
    m_nome->setText(i.nome);
    m_celular->setText(i.celular);
    m_email->setText(i.email);
    escolherCodigo(m_prefere, i.contato_preferido);
    escolherCodigo(m_origem, i.origem);
    escolherCodigo(m_negocio, i.negocio);
    escolherCodigo(m_etapa, i.etapa);
    m_motivo->setText(i.motivo_perda);
    // Set by hand as well as through the combo's signal, because loading a record with the same
    // stage as the previous one changes no index and emits nothing.
    m_form->setRowVisible(m_motivo, i.etapa == QLatin1String("perdido"));
    m_corretor = i.id_corretor;
    mostrarCorretor();
    m_consentimento->setChecked(i.consentimento_em.isValid());
    // The tick stands for a valid date: the record holds when the consent was given, and the box
    // only shows whether there is one. The hint gives the date and the stored text, if any.
    if (i.consentimento_em.isValid()) {
        QString dica = QStringLiteral("Autorizou em ") + i.consentimento_em.toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm"));
        if (!i.consentimento_texto.isEmpty())
            dica += QStringLiteral(":\n") + i.consentimento_texto;
        m_consentimento->setToolTip(TextoPuro::dica(dica));
    } else {
        m_consentimento->setToolTip(QStringLiteral("Marque quando a pessoa pediu ou aceitou receber contato. A data fica "
                                                   "registrada. Se ela pedir para ser esquecida, use Excluir na lista."));
    }
    m_observacoes->setPlainText(i.observacoes);
    for (int k = 0; k < m_tipos->count(); ++k) {
        QListWidgetItem *item = m_tipos->item(k);
        item->setCheckState(i.tipos.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    m_cidade->setText(i.cidade);
    m_uf->setText(i.uf);
    m_bairros->setText(i.bairros);
    m_valorMin->definirCentavos(centavos(i.valor_min));
    m_valorMax->definirCentavos(centavos(i.valor_max));
    m_quartos->setValue(i.quartos);
    m_vagas->setValue(i.vagas);

    QString titulo = i.nome + QStringLiteral("  ·  ") + Crm::nomeDaEtapa(i.etapa);
    if (i.id_pessoa > 0)
        titulo += QStringLiteral("  ·  em Pessoas");
    m_titulo->setText(titulo);

    m_editando = false;
    travar(true);
    mostrarHistorico();
    // Refreshes the suggestions only while their tab is in front. Otherwise they wait for the tab
    // change, which recalculates them for the record then loaded.
    if (m_abas->currentIndex() == 2)
        mostrarSugestoes();
    atualizarBotoes();
}

// Turns the widgets into a record without saving or checking anything. Both salvar and valores go
// through it, so a new field has to be read here to be stored.
Crm::Interessado CrmFicha::lerFicha() const
{
    // Starting from the loaded copy preserves what has no widget in the form, such as id_pessoa
    // and id_imovel_interesse. Starting from an empty record would wipe them on saving.
    Crm::Interessado i = m_interessado;
    i.id = m_id;
    // simplified also collapses inner spaces: "  Ana   Lima " becomes "Ana Lima". A name made only
    // of spaces ends up empty and salvar refuses it.
    i.nome = m_nome->text().simplified();
    i.celular = m_celular->text().trimmed();
    i.email = m_email->text().trimmed();
    i.contato_preferido = codigo(m_prefere);
    i.origem = codigo(m_origem);
    i.negocio = codigo(m_negocio);
    i.etapa = codigo(m_etapa);
    // A reason typed before the stage was moved away from "perdido" stays in the hidden field but
    // is not stored.
    i.motivo_perda = i.etapa == QLatin1String("perdido") ? m_motivo->text().trimmed() : QString();
    i.id_corretor = m_corretor;
    // Three cases: an unticked box erases date and text; a box ticked on a record that already had
    // a date keeps the original one; a newly ticked box gets the current time. Saving again
    // therefore does not renew an old consent.
    if (!m_consentimento->isChecked()) {
        i.consentimento_em = QDateTime();
        i.consentimento_texto.clear();
    } else if (!i.consentimento_em.isValid()) {
        i.consentimento_em = QDateTime::currentDateTime();
    }
    i.observacoes = m_observacoes->toPlainText().trimmed();
    i.tipos.clear();
    for (int k = 0; k < m_tipos->count(); ++k)
        if (m_tipos->item(k)->checkState() == Qt::Checked)
            i.tipos << m_tipos->item(k)->data(Qt::UserRole).toString();
    i.cidade = m_cidade->text().trimmed();
    i.uf = m_uf->text().trimmed().toUpper();
    i.bairros = m_bairros->text().trimmed();
    i.valor_min = double(m_valorMin->centavos()) / 100.0;
    i.valor_max = double(m_valorMax->centavos()) / 100.0;
    i.quartos = m_quartos->value();
    i.vagas = m_vagas->value();
    return i;
}

// Joins the editable contents into one string for comparison. The control character 0x1f between
// the parts keeps text from sliding between fields unnoticed: "ab" and "c" would otherwise equal
// "a" and "bc". A field left out of this list can be edited without podeSair asking to save it.
QString CrmFicha::valores() const
{
    const Crm::Interessado i = lerFicha();
    // O consentimento pela caixa: a data que lerFicha dá a uma caixa recém-marcada muda a cada leitura
    return QStringList{i.nome, i.celular, i.email, i.contato_preferido, i.origem, i.negocio, i.etapa, i.motivo_perda,
                       QString::number(i.id_corretor), m_consentimento->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                       i.observacoes, i.tipos.join(QLatin1Char(',')), i.cidade, i.uf, i.bairros,
                       QString::number(m_valorMin->centavos()), QString::number(m_valorMax->centavos()),
                       QString::number(i.quartos), QString::number(i.vagas)}
        .join(QChar(0x1f));
}

void CrmFicha::tirarRetrato() { m_retrato = valores(); }

// Compares contents, so typing something and then undoing it counts as no change. A locked form is
// reported as unchanged without reading the fields.
bool CrmFicha::fichaMudou() const { return m_editando && valores() != m_retrato; }

// Returns true only after the record has been written; podeSair relies on this to keep the form
// open when a check or the write fails. Each refusal returns before the editing state changes, so
// what was typed stays there to be corrected.
bool CrmFicha::salvar()
{
    const Crm::Interessado i = lerFicha();
    if (i.nome.isEmpty()) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("Preencha o nome."));
        m_abas->setCurrentIndex(0);
        m_nome->setFocus();
        return false;
    }
    if (i.celular.isEmpty() && i.email.isEmpty()) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("Preencha o celular ou o e-mail (como falar com ele)."));
        m_abas->setCurrentIndex(0);
        m_celular->setFocus();
        return false;
    }
    // A maximum of zero skips the check, so a minimum of 300000 with the maximum left empty
    // passes, while 300000 with 250000 is refused. One centavo, 0.01, is already above 0.004 and
    // counts as a filled maximum.
    if (i.valor_max > 0.004 && i.valor_min > i.valor_max) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("O valor mínimo está maior que o máximo."));
        return false;
    }
    QString erro;
    const int id = Crm::salvar(i, &erro);
    if (id < 1) {
        TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível gravar:\n") + erro);
        return false;
    }
    m_editando = false;
    // The returned id is used because a new record had none until now. Reloading shows what was
    // really stored and renews m_interessado, from which the title, the history and the
    // suggestions are made.
    mostrar(id);
    // When the form sits inside another window, that window's title follows the saved name. When
    // the form is itself the window, its title is left alone.
    if (window() != this)
        window()->setWindowTitle(tituloDaFicha());
    emit mudou();
    return true;
}

// Text fields become read-only rather than disabled, so that their contents can still be selected
// and copied. It does not change m_editando; callers set both together.
void CrmFicha::travar(bool travado)
{
    for (QLineEdit *e : {m_nome, m_celular, m_email, m_motivo, m_cidade, m_uf, m_bairros})
        e->setReadOnly(travado);
    m_observacoes->setReadOnly(travado);
    for (QWidget *w : std::initializer_list<QWidget *>{m_prefere, m_origem, m_negocio, m_etapa, m_consentimento, m_btCorretor,
                                                       m_valorMin, m_valorMax, m_quartos, m_vagas, m_tipos})
        w->setEnabled(!travado);
}

void CrmFicha::atualizarBotoes()
{
    const bool temId = m_id > 0;
    m_btAlterar->setVisible(!m_editando);
    m_btAlterar->setEnabled(temId && !m_editando);
    m_btCancelar->setVisible(m_editando);
    m_btSalvar->setEnabled(m_editando);
    // The history buttons need a stored record and a locked form. registrar ends by reloading
    // everything through mostrar, which would throw away edits in progress.
    const bool lendo = temId && !m_editando;
    for (QPushButton *b : {m_btRegistrar, m_btAgendar, m_btFeito, m_btApagar})
        b->setEnabled(lendo);
}

void CrmFicha::mostrarCorretor()
{
    m_rotuloCorretor->setText(m_corretor <= 0 ? QStringLiteral("(nenhum)") : EscolherPessoa::nomeComDocumento(m_corretor));
}

// A result of 0 or less leaves the current choice as it is. The new one stays in m_corretor and is
// stored only by salvar.
void CrmFicha::escolherCorretor()
{
    const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o corretor que atende este interessado"), 0,
                                            QStringLiteral("corretor"));
    if (id > 0) {
        m_corretor = id;
        mostrarCorretor();
    }
}

// Rebuilds the table from storage. Emptying it first also drops the current row, so after a
// refresh "Feito" and "Apagar" do nothing until a row is chosen again.
void CrmFicha::mostrarHistorico()
{
    m_historico->setRowCount(0);
    if (m_id < 1)
        return;
    const QDateTime agora = QDateTime::currentDateTime();
    const QList<Crm::Atividade> lista = Crm::atividades(m_id);
    m_historico->setRowCount(int(lista.size()));
    for (int r = 0; r < lista.size(); ++r) {
        const Crm::Atividade &a = lista.at(r);
        // The scheduled time wins over the time of the record, so a visit noted today for Friday
        // appears with Friday's date.
        const QDateTime quando = a.agendado_para.isValid() ? a.agendado_para : a.em;
        auto *celQuando = new QTableWidgetItem(quando.toString(QStringLiteral("dd/MM/yyyy HH'h'mm")));
        // The record's id travels in the first cell of the row; idDaLinhaDoHistorico reads it from
        // there, so column 0 must keep it.
        celQuando->setData(Qt::UserRole, a.id);
        m_historico->setItem(r, 0, celQuando);
        m_historico->setItem(r, 1, new QTableWidgetItem(Crm::nomeDaAtividade(a.tipo)));
        QString descricao = a.descricao;
        // With a property attached, its description comes first and the typed text follows after a
        // dash; without typed text there is no dash.
        if (a.id_imovel > 0) {
            descricao = Imoveis::descricao(a.id_imovel);
            if (!a.descricao.isEmpty())
                descricao += QStringLiteral(" — ") + a.descricao;
        }
        m_historico->setItem(r, 2, new QTableWidgetItem(descricao));
        auto *situacao = new QTableWidgetItem(a.feito ? QStringLiteral("feito") : QStringLiteral("marcado"));
        // Em aberto sem hora marcada conta como atrasado: ficou para trás sem data
        if (!a.feito)
            situacao->setForeground(QColor(!a.agendado_para.isValid() || a.agendado_para < agora ? QStringLiteral("#d64545")
                                                                                                  : QStringLiteral("#b08900")));
        m_historico->setItem(r, 3, situacao);
    }
    ajustarColunas(m_historico, {});
    // Repeated after ajustarColunas so that the description column ends up stretching, whatever
    // mode that call leaves it in.
    m_historico->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

// Returns 0 when no row is current; callers treat 0 as "nothing to do".
int CrmFicha::idDaLinhaDoHistorico() const
{
    const int r = m_historico->currentRow();
    if (r < 0 || !m_historico->item(r, 0))
        return 0;
    return m_historico->item(r, 0)->data(Qt::UserRole).toInt();
}

void CrmFicha::marcarFeito()
{
    const int id = idDaLinhaDoHistorico();
    if (id <= 0)
        return;
    QString erro;
    if (!Crm::marcarFeito(id, true, &erro)) {
        TextoPuro::informar(this, kTitulo, erro);
        // The list is read again on failure too, so that it shows what is stored now and not what
        // was on screen at the click.
        mostrarHistorico();
        return;
    }
    mostrarHistorico();
    emit mudou();
}

// Asks before deleting, and any answer other than Yes leaves the record in place. Unlike
// marcarFeito, a failure here does not reload the list.
void CrmFicha::apagarRegistro()
{
    const int id = idDaLinhaDoHistorico();
    if (id <= 0)
        return;
    if (TextoPuro::perguntar(this, QStringLiteral("Apagar"), QStringLiteral("Apagar este registro do histórico?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!Crm::excluirAtividade(id, &erro)) {
        TextoPuro::informar(this, QStringLiteral("Apagar"), erro);
        return;
    }
    mostrarHistorico();
    emit mudou();
}

// Runs the dialog, writes the activity, and then moves the person's stage if the kind of contact
// calls for it. The activity and the stage are two separate writes, in that order.
void CrmFicha::registrar(const QString &tipo)
{
    if (m_id < 1)
        return;
    const bool visita = tipo == QLatin1String("visita");
    QDialog dialogo(this);
    dialogo.setWindowTitle(visita ? QStringLiteral("Agendar visita") : QStringLiteral("Registrar contato"));
    auto *form = new QFormLayout(&dialogo);
    auto *oQue = new QComboBox(&dialogo);
    // A visit offers a single type and brings the date field with it. The general dialog leaves
    // "visita" out, since it has no field in which to give the time.
    if (visita)
        oQue->addItem(QStringLiteral("Visita"), QStringLiteral("visita"));
    else
        for (const auto &t : Crm::tiposDeAtividade())
            if (t.first != QLatin1String("visita"))
                oQue->addItem(t.second, t.first);
    form->addRow(QStringLiteral("O quê:"), oQue);
    // Stays null unless this is a visit; the use after the dialog is under the same condition.
    QDateTimeEdit *quando = nullptr;
    if (visita) {
        // Suggests tomorrow at 10:00, so a visit accepted without touching the field is in the
        // future.
        quando = new QDateTimeEdit(QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)), &dialogo);
        quando->setCalendarPopup(true);
        quando->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
        CampoData::digitarComoData(quando);
        form->addRow(QStringLiteral("Quando:"), quando);
    }
    // Starts from the property of interest in the stored record. Choosing another one here affects
    // this activity only, not the person's record.
    int idImovel = m_interessado.id_imovel_interesse;
    auto *rotuloImovel = new QLabel(idImovel > 0 ? Imoveis::descricao(idImovel) : QStringLiteral("(nenhum)"), &dialogo);
    rotuloImovel->setTextFormat(Qt::PlainText);
    auto *btImovel = new QPushButton(QStringLiteral("Escolher..."), &dialogo);
    auto *linhaImovel = new QHBoxLayout;
    linhaImovel->addWidget(rotuloImovel, 1);
    linhaImovel->addWidget(btImovel);
    form->addRow(QStringLiteral("Imóvel:"), linhaImovel);
    // Capturing by reference works because exec blocks until the dialog closes, so idImovel and
    // the label outlive the clicks.
    connect(btImovel, &QPushButton::clicked, &dialogo, [&]() {
        const int escolhido = Imoveis::escolher(&dialogo, QStringLiteral("O imóvel"));
        if (escolhido > 0) {
            idImovel = escolhido;
            rotuloImovel->setText(Imoveis::descricao(escolhido));
        }
    });
    auto *texto = new QPlainTextEdit(&dialogo);
    texto->setMaximumHeight(80);
    form->addRow(visita ? QStringLiteral("Observação:") : QStringLiteral("Como foi:"), texto);
    auto *caixa = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    caixa->button(QDialogButtonBox::Ok)->setText(visita ? QStringLiteral("Agendar") : QStringLiteral("Registrar"));
    caixa->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    form->addRow(caixa);
    // "Ok" does not close the dialog directly: it stays open until conferirDatas accepts the dates
    // in it.
    connect(caixa, &QDialogButtonBox::accepted, &dialogo, [&dialogo]() {
        if (CampoData::conferirDatas(&dialogo))
            dialogo.accept();
    });
    connect(caixa, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    if (dialogo.exec() != QDialog::Accepted)
        return;

    Crm::Atividade a;
    a.id_interessado = m_id;
    a.tipo = oQue->currentData().toString();
    // A combo without items gives an empty code; the activity is then stored as a note.
    if (a.tipo.isEmpty())
        a.tipo = QStringLiteral("nota");
    a.descricao = texto->toPlainText();
    a.id_imovel = idImovel;
    // Only a visit gets a scheduled time and is left open, to be closed later with "Feito". For
    // the other types both fields keep the defaults of Crm::Atividade.
    if (visita) {
        a.agendado_para = quando->dateTime();
        a.feito = false;
    }
    QString erro;
    if (Crm::registrar(a, &erro) < 1) {
        TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível gravar:\n") + erro);
        return;
    }

    // O contato move a etapa: a visita leva o novo e o em contato à visita; o primeiro contato leva o
    // novo a em contato; uma proposta leva à proposta quem não fechou
    Crm::Interessado i = Crm::carregar(m_id);
    if (i.id > 0) {
        if (visita) {
            // Only these two stages move forward to the visit. Someone already at "proposta", for
            // example, is not taken back by scheduling another one.
            if (i.etapa == QLatin1String("novo") || i.etapa == QLatin1String("contato"))
                i.etapa = QStringLiteral("visita");
        } else if (i.etapa == QLatin1String("novo")) {
            i.etapa = QStringLiteral("contato");
        } else if (a.tipo == QLatin1String("proposta") && i.etapa != QLatin1String("fechado")) {
            i.etapa = QStringLiteral("proposta");
        }
        // The activity is already stored here, so a failure gives a warning and does not return:
        // the form still reloads and shows the new entry.
        if (Crm::salvar(i, &erro) < 1)
            TextoPuro::avisar(this, kTitulo, QStringLiteral("O contato ficou no histórico, mas a etapa não mudou:\n") + erro);
    }
    // Reloads the whole form and not just the history, because the stage, the title and the
    // "Motivo" row may have changed too.
    mostrar(m_id);
    m_abas->setCurrentIndex(1);
    emit mudou();
}

// Row r of the table corresponds to m_sugestoes[r]; sending and opening the site depend on that,
// so the table must not be sorted on its own. The search uses the stored profile, so edits count
// only after saving.
void CrmFicha::mostrarSugestoes()
{
    m_tabelaSugestoes->setRowCount(0);
    m_sugestoes.clear();
    if (m_id < 1) {
        m_infoSugestoes->setText(QStringLiteral("Salve o interessado primeiro."));
        return;
    }
    m_sugestoes = Crm::imoveisQueCombinam(m_interessado);
    m_tabelaSugestoes->setRowCount(int(m_sugestoes.size()));
    for (int r = 0; r < m_sugestoes.size(); ++r) {
        const Crm::Sugestao &s = m_sugestoes.at(r);
        m_tabelaSugestoes->setItem(r, 0, new QTableWidgetItem(s.descricao));
        m_tabelaSugestoes->setItem(r, 1, new QTableWidgetItem(s.tipo));
        m_tabelaSugestoes->setItem(r, 2, new QTableWidgetItem(s.bairro));
        m_tabelaSugestoes->setItem(r, 3, new QTableWidgetItem(s.negocio == QLatin1String("venda") ? QStringLiteral("venda")
                                                                                                  : QStringLiteral("aluguel")));
        // An amount below half a centavo is treated as no price and shown as a dash.
        auto *valor = new QTableWidgetItem(s.valor > 0.004 ? Dinheiro::reais(s.valor)
                                                           : QStringLiteral("—"));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tabelaSugestoes->setItem(r, 4, valor);
        m_tabelaSugestoes->setItem(r, 5, new QTableWidgetItem(s.url.isEmpty() ? QStringLiteral("—")
                                                                              : QStringLiteral("anúncio no ar")));
    }
    ajustarColunas(m_tabelaSugestoes, {});
    m_tabelaSugestoes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    if (m_sugestoes.isEmpty())
        m_infoSugestoes->setText(QStringLiteral("Nenhum imóvel combina com o perfil agora. Afrouxe o perfil (bairros, valor, "
                                                "quartos) na aba Dados e perfil."));
    else
        m_infoSugestoes->setText(QStringLiteral("%1 imóvel(is) combinam (vagos para alugar, ou com anúncio de venda), os que "
                                                "mais combinam primeiro. Escolha alguns (ou nenhum = todos) e mande pelo "
                                                "WhatsApp.")
                                     .arg(Fmt::inteiro(m_sugestoes.size())));
}

// Builds the message from the chosen rows, opens the link and notes it in the history. The phone
// number is the stored one, so a number still being typed is not used.
void CrmFicha::mandarPeloWhatsApp()
{
    if (m_id < 1)
        return;
    // As escolhidas na ordem das linhas, não na ordem em que foram clicadas
    QList<int> linhas;
    for (const QModelIndex &i : m_tabelaSugestoes->selectionModel()->selectedRows())
        if (i.row() < m_sugestoes.size())
            linhas << i.row();
    // Besides giving the message the order of the table, sorting makes the cut to the maximum keep
    // the rows nearest the top, which are the best matches.
    std::sort(linhas.begin(), linhas.end());
    QList<Crm::Sugestao> escolhidas;
    if (linhas.isEmpty())
        escolhidas = m_sugestoes;
    else
        for (int r : linhas)
            escolhidas << m_sugestoes.at(r);
    if (escolhidas.isEmpty() || m_interessado.celular.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("WhatsApp"),
                                 QStringLiteral("Precisa do celular do interessado e de pelo menos um imóvel."));
        return;
    }
    if (escolhidas.size() > kMaximoNoWhatsApp)
        escolhidas = escolhidas.mid(0, kMaximoNoWhatsApp);
    // Mandar fica no histórico: quem não pode registrar nele não manda
    QString erro;
    // Checked before the link is opened, so that nothing goes out that could not then be noted. On
    // refusal, erro carries the explanation shown.
    if (!Usuarios::exigirNivel(QStringLiteral("crm"), 2, &erro)) {
        TextoPuro::informar(this, QStringLiteral("WhatsApp"), erro);
        return;
    }
    const QString texto = Crm::textoDaSugestao(m_interessado, escolhidas);
    // StrictMode does not try to repair the address, so linkWhatsApp has to return it already
    // encoded, including the spaces and line breaks of the text.
    QDesktopServices::openUrl(QUrl(Crm::linkWhatsApp(m_interessado.celular, texto), QUrl::StrictMode));
    Crm::Atividade a;
    a.id_interessado = m_id;
    a.tipo = QStringLiteral("whatsapp");
    a.descricao = QStringLiteral("Mandei %1 imóvel(is) pelo WhatsApp").arg(Fmt::inteiro(escolhidas.size()));
    // The entry is written right after the link is handed to the system and counts as done, so it
    // does not appear among the open ones.
    a.feito = true;
    if (Crm::registrar(a, &erro) < 1)
        TextoPuro::avisar(this, QStringLiteral("WhatsApp"),
                          QStringLiteral("O WhatsApp abriu, mas o envio não ficou no histórico:\n") + erro);
    // Only the history is reloaded here. This button also works during editing, and calling
    // mostrar would overwrite the unsaved fields.
    mostrarHistorico();
    emit mudou();
}

// Uses the current row, one at a time, even when several are selected. A property without an
// advertisement has an empty address, and the click does nothing.
void CrmFicha::abrirNoSite()
{
    const int r = m_tabelaSugestoes->currentRow();
    if (r < 0 || r >= m_sugestoes.size() || m_sugestoes.at(r).url.isEmpty())
        return;
    // O endereço veio do anúncio (do servidor): só http e https vão ao navegador
    TextoPuro::abrirEndereco(m_sugestoes.at(r).url);
}

// True means the form may be left. Without unsaved changes, or without the right to save them, it
// answers true without asking.
bool CrmFicha::podeSair()
{
    // Só olhar ou passar pelos campos com Tab não pede para salvar: vale o que a ficha tem, não o modo
    if (!fichaMudou() || !Usuarios::podeAlterar(kModulo))
        return true;
    const auto resposta = TextoPuro::perguntar(this, kTitulo, QStringLiteral("A ficha foi alterada e não foi salva. Salvar agora?"),
                                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Leaving depends on the result of saving: if a check or the write fails, the form stays open
    // with what was typed.
    if (resposta == QMessageBox::Save)
        return salvar();
    if (resposta == QMessageBox::Discard) {
        // Leaving the editing state makes fichaMudou answer false, so a second call while closing
        // does not ask again. The fields themselves are not restored here.
        m_editando = false;
        return true;
    }
    return false;
}

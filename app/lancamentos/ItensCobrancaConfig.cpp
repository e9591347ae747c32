/*
 * Settings widget that lists the billing items in a table and lets a user with enough access
 * create, change, deactivate or reactivate them. Each load reads the items into m_itens and builds
 * one table row per item in the same order, so the selected row number is also the index into that
 * list. The edits work on a copy of an item, save it through ItensCobranca and then load
 * everything again, so the table is not patched in place. Selection changes and reloads both end
 * in the same routine that decides which buttons are enabled.
 */
#include "lancamentos/ItensCobrancaConfig.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "usuarios/Usuarios.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTituloAviso = QStringLiteral("Item de cobrança");

// The access level is asked for on each call, not kept in a member; changing anything here takes
// level 2 or more.
int nivel() { return Usuarios::nivel(QStringLiteral("configuracoes")); }

// Removes only the editable flag, so the cell can still be selected. The table takes ownership of
// the returned item when setItem receives it.
QTableWidgetItem *celula(const QString &texto)
{
    auto *c = new QTableWidgetItem(texto);
    c->setFlags(c->flags() & ~Qt::ItemIsEditable);
    return c;
}

QString simOuTraco(bool marca) { return marca ? QStringLiteral("sim") : QStringLiteral("—"); }

} // namespace

ItensCobrancaConfig::ItensCobrancaConfig(QWidget *parent)
    : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *dica = new QLabel(
        QStringLiteral("Os itens que se cobram do inquilino ou do condômino (aluguel, condomínio, IPTU, água, taxas...). "
                       "Eles aparecem para escolher nas <b>cobranças do contrato</b> e nos <b>lançamentos avulsos</b>, e o "
                       "nome vai no aviso, no recibo e na <b>nota fiscal</b>. <b>Soma na nota do aluguel</b>: entra no "
                       "valor da nota que o proprietário com CNPJ emite (os outros aparecem na descrição, como "
                       "reembolso). Confirme com a contabilidade."),
        this);
    dica->setObjectName(QStringLiteral("dicaItensCobranca"));
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    lay->addWidget(dica);

    // The five columns are filled by fixed index, 0 to 4, in carregar(); a new or moved column has
    // to change in both places.
    m_tabela = new QTableWidget(0, 5, this);
    m_tabela->setObjectName(QStringLiteral("tabelaItensCobranca"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Fica com"),
                                         QStringLiteral("Soma na nota do aluguel"), QStringLiteral("Base da taxa de adm."),
                                         QStringLiteral("Situação")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->setMinimumHeight(320);
    lay->addWidget(m_tabela, 1);

    m_novo = new QPushButton(QStringLiteral("Novo item..."), this);
    m_alterar = new QPushButton(QStringLiteral("Alterar..."), this);
    m_desativar = new QPushButton(QStringLiteral("Desativar"), this);
    m_desativar->setToolTip(
        QStringLiteral("Desativado, o item some da lista de escolha; o que já foi cobrado com ele continua igual"));
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {m_novo, m_alterar, m_desativar}) {
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    lay->addLayout(botoes);

    connect(m_novo, &QPushButton::clicked, this, [this]() { editar(true); });
    connect(m_alterar, &QPushButton::clicked, this, [this]() { editar(false); });
    connect(m_desativar, &QPushButton::clicked, this, &ItensCobrancaConfig::ativarDesativar);
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, [this]() { editar(false); });
    BuscaNaLista::ligar(nullptr, m_tabela, [this]() { editar(false); });
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &ItensCobrancaConfig::atualizarBotoes);

    carregar();
}

// Guards each m_itens.at() that uses the selected row: a negative row or one past the end of the
// list gives false.
bool ItensCobrancaConfig::linhaValida() const
{
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    return linha >= 0 && linha < m_itens.size();
}

// Rebuilds list and table together. The current row is remembered by position, not by item: with
// row 3 current and 8 items after the reload, row 3 is selected again; with only 3 items left,
// nothing is.
void ItensCobrancaConfig::carregar()
{
    const int antes = m_tabela->currentRow();
    m_itens = ItensCobranca::todos(false);

    // Without the block, clearing the selection could run atualizarBotoes() while the rows and
    // m_itens do not match yet.
    m_tabela->blockSignals(true);
    m_tabela->clearSelection();
    // Going through zero rows deletes the old cells before the new ones are created.
    m_tabela->setRowCount(0);
    m_tabela->setRowCount(m_itens.size());
    for (int i = 0; i < m_itens.size(); ++i) {
        const ItensCobranca::Item &item = m_itens.at(i);
        m_tabela->setItem(i, 0, celula(item.nome));
        m_tabela->setItem(i, 1,
                          celula(item.fica_com_proprietario ? QStringLiteral("o proprietário") : QStringLiteral("a imobiliária")));
        m_tabela->setItem(i, 2, celula(simOuTraco(item.soma_nota_aluguel)));
        m_tabela->setItem(i, 3, celula(simOuTraco(item.base_taxa)));
        QTableWidgetItem *situacao = celula(item.ativo ? QStringLiteral("ativo") : QStringLiteral("desativado"));
        QColor cor(item.ativo ? QStringLiteral("#2f9e44") : QStringLiteral("#b08900"));
        situacao->setForeground(QBrush(cor));
        // The text brush already holds its own copy of the opaque colour, so lowering the alpha to
        // 40 of 255 (about 16%) tints only the background. Swapping the two steps would fade the
        // text as well.
        cor.setAlpha(40);
        situacao->setBackground(QBrush(cor));
        m_tabela->setItem(i, 4, situacao);
    }
    m_tabela->blockSignals(false);

    ajustarColunas(m_tabela);
    // Set after ajustarColunas() so that stretching is the mode that stays on the name column.
    m_tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    if (antes >= 0 && antes < m_itens.size())
        m_tabela->selectRow(antes);
    // Needed even though selectRow() can trigger it by signal: on the first load there is no
    // previous row, and the clearing above was silent.
    atualizarBotoes();
}

void ItensCobrancaConfig::atualizarBotoes()
{
    const bool pode = nivel() >= 2;
    const bool valida = linhaValida();
    // Points into m_itens, so it must not be kept beyond this function: the next carregar()
    // replaces the list.
    const ItensCobranca::Item *item = valida ? &m_itens.at(BuscaNaLista::linhaSelecionada(m_tabela)) : nullptr;
    m_novo->setEnabled(pode);
    m_alterar->setEnabled(pode && valida);
    // The null test comes before the read of codigo. System items can be altered but never
    // switched off here.
    m_desativar->setEnabled(pode && item && !ItensCobranca::doSistema(item->codigo));
    m_desativar->setText(item && !item->ativo ? QStringLiteral("Reativar") : QStringLiteral("Desativar"));
}

void ItensCobrancaConfig::ativarDesativar()
{
    if (!linhaValida())
        return;
    // A copy, so answering no or failing to save leaves m_itens as it was.
    ItensCobranca::Item item = m_itens.at(BuscaNaLista::linhaSelecionada(m_tabela));
    if (ItensCobranca::doSistema(item.codigo))
        return;
    // Only deactivating asks first; reactivating goes straight to saving.
    if (item.ativo) {
        const QString pergunta =
            QStringLiteral("Desativar \"%1\"? Ele some da lista de escolha; as cobranças já feitas e as mensais dos "
                           "contratos continuam como estão.")
                .arg(item.nome);
        if (TextoPuro::perguntar(this, QStringLiteral("Desativar item"), pergunta, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
            != QMessageBox::Yes)
            return;
        item.ativo = false;
    } else {
        item.ativo = true;
    }
    QString erro;
    if (!ItensCobranca::salvar(item, &erro))
        TextoPuro::avisar(this, kTituloAviso, erro);
    // Runs after a failed save too, so the table shows the list as read again and not the
    // attempted change.
    carregar();
}

// With novo true the form starts from a default-constructed item; otherwise from a copy of the
// selected one.
void ItensCobrancaConfig::editar(bool novo)
{
    // Double-clicking a row arrives here without passing through the Alterar button, so its
    // disabled state is not enough to stop the edit.
    if (nivel() < 2)
        return;
    ItensCobranca::Item item;
    if (!novo) {
        if (!linhaValida())
            return;
        item = m_itens.at(BuscaNaLista::linhaSelecionada(m_tabela));
    }

    QDialog dialogo(this);
    dialogo.setWindowTitle(novo ? QStringLiteral("Novo item de cobrança") : QStringLiteral("Alterar item de cobrança"));
    auto *form = new QFormLayout(&dialogo);
    form->setSizeConstraint(QLayout::SetMinimumSize);

    auto *nome = new QLineEdit(item.nome, &dialogo);
    nome->setObjectName(QStringLiteral("campoNomeItem"));
    nome->setMaxLength(60);
    nome->setMinimumWidth(320);
    nome->setPlaceholderText(QStringLiteral("ex.: Taxa de lixo"));
    form->addRow(QStringLiteral("Nome:"), nome);

    auto *ficaCom = new QComboBox(&dialogo);
    ficaCom->setObjectName(QStringLiteral("campoFicaCom"));
    ficaCom->addItem(QStringLiteral("o proprietário (entra no repasse)"), true);
    ficaCom->addItem(QStringLiteral("a imobiliária (não entra no repasse)"), false);
    ficaCom->setToolTip(QStringLiteral(
        "O padrão ao incluir este item numa cobrança do contrato (dá para mudar em cada contrato)"));
    // Relies on the order of the two entries above: index 0 carries true, index 1 false. Saving
    // reads the stored value, not the index.
    ficaCom->setCurrentIndex(item.fica_com_proprietario ? 0 : 1);
    form->addRow(QStringLiteral("O dinheiro fica com:"), ficaCom);

    auto *somaNota = new QCheckBox(QStringLiteral("Soma no valor da nota do aluguel (proprietário com CNPJ)"), &dialogo);
    somaNota->setObjectName(QStringLiteral("campoSomaNota"));
    somaNota->setToolTip(QStringLiteral("Marcado: entra no valor da nota. Desmarcado: aparece na descrição da nota como "
                                        "reembolso, sem somar. Confirme com a contabilidade."));
    somaNota->setChecked(item.soma_nota_aluguel);
    form->addRow(somaNota);

    auto *baseTaxa = new QCheckBox(QStringLiteral("Entra na base da taxa de administração"), &dialogo);
    baseTaxa->setObjectName(QStringLiteral("campoBaseTaxa"));
    baseTaxa->setToolTip(
        QStringLiteral("Marcado: a taxa de administração do contrato incide sobre este item (o aluguel e a multa)"));
    baseTaxa->setChecked(item.base_taxa);
    form->addRow(baseTaxa);

    if (ItensCobranca::doSistema(item.codigo)) {
        auto *nota = new QLabel(QStringLiteral("Item do sistema: dá para mudar o nome e as marcas, mas não desativar."),
                                &dialogo);
        nota->setObjectName(QStringLiteral("notaItemDoSistema"));
        nota->setWordWrap(true);
        form->addRow(nota);
    }

    auto *caixa = new QDialogButtonBox(&dialogo);
    QPushButton *salvar = caixa->addButton(QStringLiteral("Salvar"), QDialogButtonBox::AcceptRole);
    caixa->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    form->addRow(caixa);
    connect(caixa, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    // Tied to the button's click and not to the box's accepted signal, so the dialog closes only
    // when the save succeeds. On failure it stays open with what was typed. Capturing by reference
    // works because exec() below keeps these locals alive while the dialog is open.
    connect(salvar, &QPushButton::clicked, &dialogo, [&]() {
        item.nome = nome->text();
        item.fica_com_proprietario = ficaCom->currentData().toBool();
        item.soma_nota_aluguel = somaNota->isChecked();
        item.base_taxa = baseTaxa->isChecked();
        QString erro;
        if (ItensCobranca::salvar(item, &erro))
            dialogo.accept();
        else
            TextoPuro::avisar(&dialogo, kTituloAviso, erro);
    });

    // Cancelling drops the copy, so there is nothing to reload.
    if (dialogo.exec() == QDialog::Accepted)
        carregar();
}

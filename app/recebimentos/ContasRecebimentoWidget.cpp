/*
 * Shows the receiving accounts of one group in a table, with buttons that act on the selected row.
 * The table keeps only the account id behind each row, so an action takes that id, hands the work
 * to ContasRecebimento or to a dialog, and then reads everything again through carregar. The
 * button states follow the selection and are worked out from a fresh read of the account, not from
 * the cell texts. After an action the mudou signal tells the owner that the accounts may have
 * changed.
 */
#include "recebimentos/ContasRecebimentoWidget.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "recebimentos/BaixaAutomaticaDialog.h"
#include "recebimentos/ContasRecebimento.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Used twice: the constructor sets it, and atualizarBotoes puts it back after showing the other
// tooltip. It is a narrow literal, so both places convert it with QString::fromUtf8.
const char *const dicaBaixa = "Ligar esta conta no banco (PIX com baixa automática), ver a situação ou desligar";
}

ContasRecebimentoWidget::ContasRecebimentoWidget(int idGrupo, QWidget *parent)
    : QWidget(parent), m_idGrupo(idGrupo)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    // A group id above 0 gets the condominium text; 0 gets the text about rents.
    auto *explica = new QLabel(
        idGrupo > 0 ? QStringLiteral("As contas onde o <b>condomínio</b> recebe as cotas. A conta <b>padrão</b> é a que vai "
                                     "nas cobranças (o PIX do aviso de cobrança).")
                    : QStringLiteral("As contas onde você recebe os <b>aluguéis</b>. A conta <b>padrão</b> é a que vai nas "
                                     "cobranças (o PIX do aviso de cobrança). As cotas de condomínio usam as contas do próprio "
                                     "condomínio (em Imóveis)."),
        this);
    explica->setTextFormat(Qt::RichText);
    explica->setWordWrap(true);
    lay->addWidget(explica);

    m_tabela = new QTableWidget(0, 4, this);
    m_tabela->setHorizontalHeaderLabels(
        {QStringLiteral("Conta"), QStringLiteral("Tipo"), QStringLiteral("Chave PIX"), QStringLiteral("Situação")});
    // Whole rows and one at a time, because idSelecionado resolves the selection to a single
    // account.
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    m_tabela->setMinimumHeight(140);
    lay->addWidget(m_tabela, 1);

    m_nasCobrancas = new QLabel(this);
    m_nasCobrancas->setObjectName(QStringLiteral("nasCobrancas"));
    m_nasCobrancas->setTextFormat(Qt::RichText);
    m_nasCobrancas->setWordWrap(true);
    lay->addWidget(m_nasCobrancas);

    auto *botoes = new QHBoxLayout;
    m_nova = new QPushButton(QStringLiteral("Nova conta..."), this);
    m_alterar = new QPushButton(QStringLiteral("Alterar..."), this);
    m_padrao = new QPushButton(QStringLiteral("Tornar padrão"), this);
    m_padrao->setToolTip(QStringLiteral("A conta padrão é a que vai nas cobranças"));
    m_ativa = new QPushButton(QStringLiteral("Desativar"), this);
    m_baixa = new QPushButton(QStringLiteral("Baixa automática..."), this);
    m_baixa->setToolTip(QString::fromUtf8(dicaBaixa));
    for (QPushButton *b : {m_nova, m_alterar, m_padrao, m_ativa, m_baixa})
        botoes->addWidget(b);
    botoes->addStretch();
    lay->addLayout(botoes);

    connect(m_nova, &QPushButton::clicked, this, &ContasRecebimentoWidget::novaConta);
    connect(m_alterar, &QPushButton::clicked, this, &ContasRecebimentoWidget::alterar);
    connect(m_padrao, &QPushButton::clicked, this, &ContasRecebimentoWidget::tornarPadrao);
    connect(m_ativa, &QPushButton::clicked, this, &ContasRecebimentoWidget::alternarAtiva);
    connect(m_baixa, &QPushButton::clicked, this, &ContasRecebimentoWidget::baixaAutomatica);
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &ContasRecebimentoWidget::alterar);
    BuscaNaLista::ligar(nullptr, m_tabela, [this]() { alterar(); });
    // The current cell and the selection can change independently, so both signals lead to
    // atualizarBotoes. Running it twice for one click is harmless: it only recomputes the same
    // state.
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &ContasRecebimentoWidget::atualizarBotoes);
    connect(m_tabela, &QTableWidget::currentCellChanged, this, &ContasRecebimentoWidget::atualizarBotoes);

    // Has to come last: carregar writes to the table, the label and the buttons, so all of them
    // must exist by now.
    carregar();
}

void ContasRecebimentoWidget::carregar()
{
    {
        // Sem refazer os botões a cada linha apagada ou posta
        const QSignalBlocker bloqueio(m_tabela);
        // Dropping to zero rows deletes the old items, so no cell of the previous reading
        // survives.
        m_tabela->setRowCount(0);
        const QList<ContasRecebimento::Conta> contas = ContasRecebimento::listar(m_idGrupo, false);
        m_tabela->setRowCount(int(contas.size()));
        int linha = 0;
        for (const ContasRecebimento::Conta &c : contas) {
            const QString tipo = ContasRecebimento::nomeDoTipo(c.tipo);
            // An account without a name is shown by its type, so the first column still identifies
            // it.
            auto *conta = new QTableWidgetItem(c.nome.isEmpty() ? tipo : c.nome);
            // The id travels in the first column's item; idSelecionado reads it from there, so it
            // must stay in column 0.
            conta->setData(Qt::UserRole, c.id);
            m_tabela->setItem(linha, 0, conta);
            m_tabela->setItem(linha, 1, new QTableWidgetItem(tipo));

            QString chave = QStringLiteral("-");
            // Cash accounts and accounts without a key keep the "-".
            if (c.tipo != QLatin1String("caixa") && !c.pixChave.isEmpty()) {
                const QString descricao = ContasRecebimento::descrever(c);
                const qsizetype ponto = descricao.indexOf(QStringLiteral(" · "));
                // Keeps what follows the first " · ", which is 3 characters long. For "PIX · abc"
                // the separator is at 3, so mid(6) gives "abc"; without a separator the whole
                // description is shown.
                chave = ponto < 0 ? descricao : descricao.mid(ponto + 3);
            }
            m_tabela->setItem(linha, 2, new QTableWidgetItem(chave));

            QString situacao;
            if (c.ativo) {
                // The automatic type adds a second part. A default account linked under number 15
                // reads "⭐ padrão · ✔ baixa automática ligada (nº 15)"; with contaServidor empty
                // it says the link is still not made.
                situacao = c.padrao ? QStringLiteral("⭐ padrão") : QStringLiteral("ativa");
                if (c.tipo == QLatin1String("automatica"))
                    situacao += c.contaServidor.isEmpty()
                                    ? QStringLiteral(" · baixa automática ainda não ligada")
                                    : QStringLiteral(" · ✔ baixa automática ligada (nº %1)").arg(c.contaServidor);
            } else {
                situacao = QStringLiteral("desativada");
            }
            auto *sit = new QTableWidgetItem(situacao);
            if (!c.ativo)
                sit->setForeground(QColor(QStringLiteral("#888888")));
            m_tabela->setItem(linha, 3, sit);
            ++linha;
        }
    }
    ajustarColunas(m_tabela);
    // The label renders rich text, so the description is escaped: a "<" or "&" in it would
    // otherwise be taken as markup.
    m_nasCobrancas->setText(QStringLiteral("Nas cobranças: <b>")
                            + ContasRecebimento::descrever(ContasRecebimento::padrao(m_idGrupo)).toHtmlEscaped()
                            + QStringLiteral("</b>"));
    // The table's signals were blocked while it was filled, so the buttons must be refreshed by
    // hand.
    atualizarBotoes();
}

void ContasRecebimentoWidget::atualizarBotoes()
{
    const int id = idSelecionado();
    // Reads the account again by id. With no row selected a default Conta stands in, and tem
    // decides whether the account buttons may be used.
    const ContasRecebimento::Conta c = id > 0 ? ContasRecebimento::porId(id) : ContasRecebimento::Conta();
    const bool tem = c.id > 0;
    m_nova->setEnabled(true);
    m_alterar->setEnabled(tem);
    // Only an active account that is not yet the default can become it.
    m_padrao->setEnabled(tem && c.ativo && !c.padrao);
    m_ativa->setEnabled(tem);
    // One button serves both directions; its text names what the next click will do.
    m_ativa->setText(tem && !c.ativo ? QStringLiteral("Reativar") : QStringLiteral("Desativar"));
    const bool automatica = c.tipo == QLatin1String("automatica");
    m_baixa->setEnabled(tem && c.ativo && automatica);
    m_baixa->setToolTip(tem && !automatica
                            ? QStringLiteral("Só nas contas do tipo \"PIX com baixa automática\" (Alterar... → Tipo)")
                            : QString::fromUtf8(dicaBaixa));
}

int ContasRecebimentoWidget::idSelecionado() const
{
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    if (linha < 0)
        return 0;
    const QTableWidgetItem *item = m_tabela->item(linha, 0);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void ContasRecebimentoWidget::novaConta()
{
    // Id 0 asks for a new account, while alterar passes an existing id. The reload and the signal
    // happen only when editar returns true.
    if (ContasRecebimento::editar(this, m_idGrupo, 0)) {
        carregar();
        emit mudou();
    }
}

void ContasRecebimentoWidget::alterar()
{
    const int id = idSelecionado();
    // Double click and the list callback also arrive here, without passing through the button's
    // enabled state, so the missing selection is checked again.
    if (id == 0)
        return;
    if (ContasRecebimento::editar(this, m_idGrupo, id)) {
        carregar();
        emit mudou();
    }
}

void ContasRecebimentoWidget::tornarPadrao()
{
    const int id = idSelecionado();
    if (id == 0)
        return;
    QString erro;
    if (!ContasRecebimento::tornarPadrao(id, m_idGrupo, &erro))
        TextoPuro::avisar(this, QStringLiteral("Contas de recebimento"),
                          QStringLiteral("Não foi possível tornar esta conta a padrão:\n") + erro);
    // Runs after a failure too, so the table goes back to showing what is stored.
    carregar();
    emit mudou();
}

void ContasRecebimentoWidget::alternarAtiva()
{
    const int id = idSelecionado();
    if (id == 0)
        return;
    QString erro;
    if (!ContasRecebimento::alternarAtiva(id, &erro))
        TextoPuro::avisar(this, QStringLiteral("Contas de recebimento"), QStringLiteral("Não foi possível gravar:\n") + erro);
    carregar();
    emit mudou();
}

void ContasRecebimentoWidget::baixaAutomatica()
{
    const int id = idSelecionado();
    if (id == 0)
        return;
    // The dialog's result is not consulted: the list is reloaded and mudou emitted however it was
    // closed.
    BaixaAutomaticaDialog dlg(id, this);
    dlg.exec();
    carregar();
    emit mudou();
}

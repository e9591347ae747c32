/*
 * Builds the settings page that lists the users and lets them be created, viewed, altered,
 * deactivated and audited; someone who may not register users gets just an explanation and the
 * password button. The constructor chooses between these two forms once, and in the short one the
 * table and its buttons stay null. Each table row carries its user's id, so the actions on a user
 * start from selecionado and go back to Usuarios with that id. Saved changes lead to carregar,
 * which rebuilds the rows and finishes with atualizarBotoes, so the buttons match the row that
 * ends up selected.
 */
#include "usuarios/UsuariosAba.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "usuarios/Atividades.h"
#include "usuarios/AtividadesDialog.h"
#include "usuarios/TrocarSenha.h"
#include "usuarios/UsuarioFicha.h"
#include "usuarios/Usuarios.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The profile name is not stored: it is worked out by comparing the user's rights with what each
// model would give. Someone who started as Atendente and then had one module level changed no
// longer matches that model, and shows as Personalizado unless the result happens to equal
// Consulta.
QString perfil(const Usuarios::Usuario &u)
{
    // Administrators are settled first, so their permission map is never compared with the models.
    if (u.administrador)
        return QStringLiteral("★ Administrador");
    // The models are applied to copies because aplicarModelo writes into the user it receives, and
    // u must stay as it is for the comparison.
    Usuarios::Usuario atendente = u;
    Usuarios::Usuario consulta = u;
    Usuarios::aplicarModelo(atendente, Usuarios::Atendente);
    Usuarios::aplicarModelo(consulta, Usuarios::Consulta);
    // QMap equality looks at keys as well as values: a module missing from one map and present
    // with level 0 in the other counts as a difference. The ad right is compared too, so equal
    // levels alone are not enough.
    if (u.permissoes == atendente.permissoes && u.publicarAnuncios == atendente.publicarAnuncios)
        return QStringLiteral("Atendente");
    if (u.permissoes == consulta.permissoes && u.publicarAnuncios == consulta.publicarAnuncios)
        return QStringLiteral("Consulta");
    return QStringLiteral("Personalizado");
}

} // namespace

UsuariosAba::UsuariosAba(QWidget *parent)
    : QWidget(parent), m_podeCadastrar(Usuarios::podeCadastrarUsuarios())
{
    // The right to register is read once, in the initializer list. A change of rights while the
    // page exists does not switch its form; that takes a new page.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *explicacao = new QLabel(this);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    explicacao->setText(m_podeCadastrar
                            ? QStringLiteral("<b>Quem usa o tarvelo e o que cada um pode fazer.</b> Cada pessoa tem o seu login e a "
                                             "sua senha (valem em todos os computadores da rede). Para cada parte do sistema: "
                                             "<i>sem acesso</i> (nem aparece no menu), <i>só ver</i>, <i>alterar</i> ou <i>alterar e "
                                             "excluir</i>.")
                            : QStringLiteral("O cadastro dos usuários é feito por um <b>administrador</b> do tarvelo. Aqui você "
                                             "pode trocar a sua senha."));
    layout->addWidget(explicacao);

    // Created before the two forms part ways, since both place this button: the short form alone
    // in its own row, the full form in the last row.
    auto *trocar = new QPushButton(QStringLiteral("Trocar a minha senha..."), this);
    trocar->setVisible(Usuarios::logado());
    connect(trocar, &QPushButton::clicked, this, [this]() { TrocarSenha::abrir(this); });

    // Leaving here keeps m_tabela and the other buttons null. That is why carregar, selecionado
    // and atualizarBotoes, which are public, test m_tabela before anything else.
    if (!m_podeCadastrar) {
        auto *linha = new QHBoxLayout;
        linha->addStretch();
        linha->addWidget(trocar);
        linha->addStretch();
        layout->addLayout(linha);
        layout->addStretch();
        return;
    }

    m_tabela = new QTableWidget(0, 4, this);
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Login"), QStringLiteral("Perfil"), QStringLiteral("Situação")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_tabela, 1);

    m_novo = new QPushButton(QStringLiteral("Novo usuário"), this);
    m_exibir = new QPushButton(QStringLiteral("Exibir"), this);
    m_alterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_desativar = new QPushButton(QStringLiteral("Desativar"), this);
    m_desativar->setToolTip(QStringLiteral("Desativado não entra mais no tarvelo (o histórico fica)"));
    m_historico = new QPushButton(QStringLiteral("Histórico..."), this);
    m_historico->setToolTip(QStringLiteral("Quando entrou e saiu, e o que incluiu, alterou e excluiu (em todos os computadores)"));
    m_lixeira = new QPushButton(QStringLiteral("Lixeira..."), this);
    m_lixeira->setToolTip(QStringLiteral("O que foi excluído (por qualquer usuário) e pode voltar"));

    // The stretches on both sides keep each row of buttons centred, whatever the width of the
    // page.
    auto linhaDeBotoes = [this, layout](const QList<QPushButton *> &botoes) {
        auto *linha = new QHBoxLayout;
        linha->addStretch();
        for (QPushButton *b : botoes) {
            ajustarLarguraDoBotao(b);
            linha->addWidget(b);
        }
        linha->addStretch();
        layout->addLayout(linha);
    };
    linhaDeBotoes({m_novo, m_exibir, m_alterar, m_desativar});
    linhaDeBotoes({m_historico, m_lixeira, trocar});

    // Id 0 asks the form for a new user; the other calls pass the id of the selected row.
    connect(m_novo, &QPushButton::clicked, this, [this]() { abrirFicha(0, true); });
    connect(m_exibir, &QPushButton::clicked, this, [this]() { abrirFicha(selecionado(), false); });
    connect(m_alterar, &QPushButton::clicked, this, [this]() { abrirFicha(selecionado(), true); });
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, [this]() { abrirFicha(selecionado(), false); });
    // Goes through the button instead of calling abrirFicha directly: click does nothing on a
    // disabled button, so with no user selected no form opens.
    BuscaNaLista::ligar(nullptr, m_tabela, [this]() { m_exibir->click(); });
    connect(m_desativar, &QPushButton::clicked, this, &UsuariosAba::ativarOuDesativar);
    connect(m_historico, &QPushButton::clicked, this, &UsuariosAba::mostrarHistorico);
    connect(m_lixeira, &QPushButton::clicked, this, &UsuariosAba::mostrarLixeira);
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &UsuariosAba::atualizarBotoes);
    carregar();
    TecladoDaTela::preparar(this);
}

void UsuariosAba::carregar()
{
    if (!m_tabela)
        return;
    // The selection is remembered by id and not by row number, because a user who was added or
    // renamed can shift the rows.
    const long long antes = selecionado();
    const QList<Usuarios::Usuario> lista = Usuarios::listar();
    // Without the block, clearing and filling would fire itemSelectionChanged and run
    // atualizarBotoes on a half-built table.
    m_tabela->blockSignals(true);
    // With sorting on, a row could move as soon as its cell in the sorted column was set, and the
    // remaining cells would land in another user's row.
    m_tabela->setSortingEnabled(false);
    m_tabela->clearSelection();
    // Going through zero rows deletes the old items, so no cell of the previous list survives.
    m_tabela->setRowCount(0);
    m_tabela->setRowCount(lista.size());
    int linhaDeAntes = -1;
    for (int i = 0; i < lista.size(); ++i) {
        const Usuarios::Usuario &u = lista.at(i);
        QList<QTableWidgetItem *> celulas = {new QTableWidgetItem(u.nome.isEmpty() ? u.login : u.nome),
                                             new QTableWidgetItem(u.login), new QTableWidgetItem(perfil(u)),
                                             new QTableWidgetItem(u.ativo ? QStringLiteral("Ativo") : QStringLiteral("Desativado"))};
        // The id lives only in the first column; selecionado reads it back from there, so that
        // cell must exist in each row.
        celulas.first()->setData(Qt::UserRole, u.id);
        for (int c = 0; c < celulas.size(); ++c) {
            if (!u.ativo)
                celulas.at(c)->setForeground(QBrush(QColor(QStringLiteral("#888888"))));
            m_tabela->setItem(i, c, celulas.at(c));
        }
        if (u.id == antes)
            linhaDeAntes = i;
    }
    // A user who is no longer in the list leaves the table with no selection, and the buttons that
    // need one are then disabled.
    if (linhaDeAntes >= 0)
        m_tabela->selectRow(linhaDeAntes);
    m_tabela->blockSignals(false);

    ajustarColunas(m_tabela, {});
    // Keeps the name column between 220 and 360 pixels: a width of 150 becomes 220, 300 becomes
    // 324, and 500 is cut to 336 and becomes 360.
    const int w = m_tabela->columnWidth(0);
    m_tabela->setColumnWidth(0, w < 197 ? 220 : std::min(w, 336) + 24);
    // O login inteiro: as larguras lembradas são de quando os logins eram outros (um login novo e mais comprido
    // saía cortado)
    m_tabela->setColumnWidth(1, std::max(m_tabela->columnWidth(1), std::max(static_cast<QAbstractItemView *>(m_tabela)->sizeHintForColumn(1),
                                                                            m_tabela->horizontalHeader()->sectionSizeHint(1))));
    // Called by hand because the selection was restored while the signals were blocked.
    atualizarBotoes();
}

// Returns 0 for no table, no row or no item, and the callers treat 0 as nobody selected.
long long UsuariosAba::selecionado() const
{
    if (!m_tabela)
        return 0;
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    if (linha < 0)
        return 0;
    const QTableWidgetItem *item = m_tabela->item(linha, 0);
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void UsuariosAba::atualizarBotoes()
{
    if (!m_tabela)
        return;
    const long long s = selecionado();
    m_exibir->setEnabled(s > 0);
    m_alterar->setEnabled(s > 0);
    m_historico->setEnabled(s > 0);
    // The user who is logged in cannot deactivate their own account from here.
    m_desativar->setEnabled(s > 0 && s != Usuarios::atual().id);
    m_novo->setEnabled(true);
    m_lixeira->setEnabled(true);
    // The state is read from the text of column 3, so the word written by carregar and the one
    // compared here must stay equal.
    const QTableWidgetItem *situacao = s > 0 ? m_tabela->item(BuscaNaLista::linhaSelecionada(m_tabela), 3) : nullptr;
    m_desativar->setText(situacao && situacao->text() != QLatin1String("Ativo") ? QStringLiteral("Ativar")
                                                                                : QStringLiteral("Desativar"));
}

// Opens the form in a modal dialog, and reloads the list only if the form reported a change, so
// merely looking at a user costs no new query.
void UsuariosAba::abrirFicha(long long id, bool editavel)
{
    auto *ficha = new UsuarioFicha;
    FichaDialog dialogo(this, ficha, QSize(720, 760));
    bool salvou = false;
    // The flag is captured by reference, which works because exec keeps this function running
    // while the dialog is open.
    connect(ficha, &UsuarioFicha::mudou, &dialogo, [&salvou]() { salvou = true; });
    ficha->abrir(id, editavel);
    dialogo.setWindowTitle(ficha->titulo());
    dialogo.ajustarAoConteudo(true);
    dialogo.exec();
    if (salvou)
        carregar();
}

void UsuariosAba::ativarOuDesativar()
{
    // Loads the user again instead of trusting the row, so the question and the toggle start from
    // the current state. Id 0 means there is nobody to change.
    Usuarios::Usuario u = Usuarios::carregar(selecionado());
    if (u.id == 0)
        return;
    const QString texto = u.ativo ? QStringLiteral("Desativar \"%1\"?\n\nEle não entra mais no tarvelo, em nenhum computador. Dá "
                                                   "para ativar de novo depois.")
                                        .arg(u.login)
                                  : QStringLiteral("Ativar \"%1\" de novo?").arg(u.login);
    if (TextoPuro::perguntar(this, QStringLiteral("Usuários"), texto, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    u.ativo = !u.ativo;
    QString erro;
    if (!Usuarios::salvar(u, QString(), &erro))
        TextoPuro::avisar(this, QStringLiteral("Usuários"), erro);
    // Runs after a failure too: the flag was flipped only in the local copy, and the table must
    // show what listar returns.
    carregar();
}

void UsuariosAba::mostrarHistorico()
{
    const Usuarios::Usuario u = Usuarios::carregar(selecionado());
    if (u.id == 0)
        return;
    const QString login = u.login;
    // The two-argument arg fills both places in one pass: %1 gets the login, escaped because the
    // text is HTML, and %2 becomes a literal %1. The count is therefore still open when the text
    // goes to mostrarAtividades.
    const QString explicacao = QStringLiteral("O que <b>%1</b> fez no tarvelo, o mais novo em cima (as últimas %2 atividades, de "
                                              "todos os computadores da rede).")
                                   .arg(login.toHtmlEscaped(), QStringLiteral("%1"));
    // The query travels as a function with its own copy of the login, so it does not depend on the
    // selection when it is run.
    mostrarAtividades(this, QStringLiteral("Histórico: ") + (u.nome.isEmpty() ? u.login : u.nome), explicacao,
                      [login]() { return Atividades::doUsuario(login, 1000); }, false);
}

void UsuariosAba::mostrarLixeira()
{
    // Needs no selected user, since it covers everyone's deletions. The %1 in the text is passed
    // on unfilled, as in mostrarHistorico.
    mostrarAtividades(this, QStringLiteral("Lixeira"),
                      QStringLiteral("O que foi <b>excluído</b> e ainda pode voltar (%1), de todos os usuários e computadores. "
                                     "Escolha e clique em <b>Restaurar</b>. Contratos ainda não voltam por aqui."),
                      []() { return Atividades::lixeira(500); }, true);
}

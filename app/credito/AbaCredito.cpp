/*
 * Shows one person's stored credit checks and starts a new, paid one. definirPessoa sets the
 * person and calls carregar, which rebuilds the explanation and the button states, plus the rows
 * once the table exists; the table itself is created in the first showEvent. consultar tests its
 * conditions again, hands the request to ConsultaCreditoTelas with ConsultaCredito::gravar as the
 * way to store it, and on a positive id reloads the tab and opens the result. The id kept in
 * column 0 of each row links the list to abrirSelecionada.
 */
#include "credito/AbaCredito.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "credito/ConsultaCreditoBanco.h"
#include "credito/ConsultaCreditoTela.h"
#include "usuarios/Usuarios.h"

#include <QColor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kTitulo = QStringLiteral("Consulta de crédito");
}

AbaCredito::AbaCredito(QWidget *parent)
    : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    m_explicacao = new QLabel(this);
    m_explicacao->setObjectName(QStringLiteral("explicacaoCredito"));
    m_explicacao->setTextFormat(Qt::RichText);
    m_explicacao->setWordWrap(true);
    lay->addWidget(m_explicacao);

    auto *linha = new QHBoxLayout;
    m_consultar = new QPushButton(QStringLiteral("Consultar crédito (SPC)..."), this);
    m_consultar->setToolTip(QStringLiteral("Consulta o CPF/CNPJ desta pessoa no SPC Brasil (com a autorização dela; cobrada pela CDL)"));
    m_ver = new QPushButton(QStringLiteral("Ver o resultado..."), this);
    m_ver->setToolTip(QStringLiteral("Abre a consulta escolhida na lista (com Salvar PDF)"));
    linha->addWidget(m_consultar);
    linha->addWidget(m_ver);
    linha->addStretch();
    lay->addLayout(linha);

    connect(m_consultar, &QPushButton::clicked, this, &AbaCredito::consultar);
    connect(m_ver, &QPushButton::clicked, this, &AbaCredito::abrirSelecionada);
}

void AbaCredito::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // A null m_tabela marks a tab that was not shown yet: the first show builds and fills the
    // table, later shows leave rows and selection alone. A person set before that is already in
    // m_idPessoa, so the first fill finds the right one.
    if (!m_tabela) {
        criarTabela();
        preencherTabela();
    }
}

void AbaCredito::criarTabela()
{
    // The cast relies on the constructor installing a QVBoxLayout. Inserting at index 1 puts the
    // table between the explanation (0) and the row of buttons, which moves down to 2.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    m_tabela = new QTableWidget(0, 5, this);
    m_tabela->setObjectName(QStringLiteral("historicoCredito"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Consultado em"), QStringLiteral("Resultado"), QStringLiteral("Protocolo"),
                                         QStringLiteral("Por"), QStringLiteral("Ambiente")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    m_tabela->setMinimumHeight(140);
    m_tabela->setSortingEnabled(false);
    lay->insertWidget(1, m_tabela, 1);

    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, [this]() { abrirSelecionada(); });
    BuscaNaLista::ligar(nullptr, m_tabela, [this]() { abrirSelecionada(); });
    // The button follows the selection, so it is enabled only while some row can be opened.
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, [this]() { m_ver->setEnabled(BuscaNaLista::linhaSelecionada(m_tabela) >= 0); });
}

void AbaCredito::definirPessoa(int idPessoa)
{
    m_idPessoa = idPessoa;
    carregar();
}

void AbaCredito::carregar()
{
    // Before the tab is first shown there is no table to fill; the text and the buttons below are
    // refreshed all the same.
    if (m_tabela)
        preencherTabela();

    const ConsultaCredito::Config cfg = ConsultaCredito::config();
    const ConsultaCreditoTelas::Alvo alvo = ConsultaCreditoTela::alvoDaPessoa(m_idPessoa);
    const QString amarelo = QStringLiteral("#b08900");
    QString t = QStringLiteral("A consulta ao <b>SPC Brasil</b> mostra dívidas em atraso, protestos, cheques sem fundo e ações judiciais "
                               "do CPF/CNPJ. Só com a <b>autorização da pessoa</b>; cada consulta é cobrada pela CDL.");
    // All three codes must be filled in, even if the person at hand would need just one of the two
    // products. consultar applies the same test.
    const bool configurado = !cfg.operador.isEmpty() && !cfg.produtoPf.isEmpty() && !cfg.produtoPj.isEmpty();
    if (configurado && cfg.ambiente != QLatin1String("producao"))
        t += QStringLiteral("<br><span style='color:%1'>Ambiente de <b>teste</b> (treinamento do SPC).</span>").arg(amarelo);
    if (!configurado)
        t += QStringLiteral("<br><span style='color:%1'>Falta configurar: Configurações → Consulta de crédito (SPC).</span>").arg(amarelo);
    // alvoDaPessoa keeps just the digits, so 11 means a full CPF and 14 a full CNPJ. A registry
    // value such as "123.456" leaves 6 digits and brings up this warning.
    if (alvo.documento.size() != 11 && alvo.documento.size() != 14)
        t += QStringLiteral("<br><span style='color:%1'>Esta pessoa ainda não tem CPF/CNPJ completo no cadastro.</span>").arg(amarelo);
    m_explicacao->setText(t);

    // Needs a person (ids start at 1) and level 2 in "credito", the level that consultar and
    // gravar demand again.
    m_consultar->setEnabled(m_idPessoa >= 1 && Usuarios::nivel(QStringLiteral("credito")) >= 2);
    m_ver->setEnabled(m_tabela && BuscaNaLista::linhaSelecionada(m_tabela) >= 0);
}

void AbaCredito::preencherTabela()
{
    // The old rows go before the query runs, so another person's checks do not stay on screen when
    // the new list comes back empty.
    m_tabela->clearContents();
    m_tabela->setRowCount(0);
    const QList<ConsultaCredito::Consulta> consultas = ConsultaCredito::consultasDaPessoa(m_idPessoa);
    m_tabela->setRowCount(int(consultas.size()));
    const QColor vermelho(QStringLiteral("#d64545")), verde(QStringLiteral("#2f9e44"));
    for (int i = 0; i < consultas.size(); ++i) {
        const ConsultaCredito::Consulta &c = consultas.at(i);
        // The stored text is parsed strictly: "2024-03-05 14:07:00" appears as "05/03/2024 14h07",
        // and a text in another form leaves the cell blank instead of showing a wrong date.
        const QDateTime quando = QDateTime::fromString(c.consultadoEm, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        auto *data = new QTableWidgetItem(quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH'h'mm")) : QString());
        // abrirSelecionada reads the id back from this role, so it has to stay on the item in
        // column 0.
        data->setData(Qt::UserRole, c.id);
        m_tabela->setItem(i, 0, data);
        auto *resultado = new QTableWidgetItem(c.restricao ? QStringLiteral("Com restrições") : QStringLiteral("Sem restrições"));
        QColor cor = c.restricao ? vermelho : verde;
        resultado->setForeground(cor);
        // The alpha changes after the foreground was set: the text stays opaque and just the
        // background gets the faint tint.
        cor.setAlpha(40);
        resultado->setBackground(cor);
        resultado->setToolTip(c.restricao ? QStringLiteral("O SPC tem alguma restrição (dívida, protesto, cheque...): abra para ver")
                                          : QStringLiteral("Nada que conte como restrição no SPC"));
        m_tabela->setItem(i, 1, resultado);
        m_tabela->setItem(i, 2, new QTableWidgetItem(c.protocolo));
        m_tabela->setItem(i, 3, new QTableWidgetItem(c.usuario));
        m_tabela->setItem(i, 4, new QTableWidgetItem(c.ambiente == QLatin1String("producao") ? QStringLiteral("Produção")
                                                                                             : QStringLiteral("Teste")));
    }
    // No row starts out selected after a refill, which is why the button is switched off at the
    // end.
    m_tabela->setCurrentCell(-1, -1);
    m_tabela->clearSelection();
    ajustarColunas(m_tabela);

    m_ver->setEnabled(false);
}

void AbaCredito::consultar()
{
    // O botão não é a única barreira: sem o nível "Alterar" em Crédito, nenhuma consulta (cobrada) começa
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("credito"), 2, &erro)) {
        TextoPuro::avisar(this, kTitulo, erro);
        return;
    }
    // The settings are read again at the click, since they may have changed after carregar wrote
    // the explanation.
    const ConsultaCredito::Config cfg = ConsultaCredito::config();
    if (cfg.operador.isEmpty() || cfg.produtoPf.isEmpty() || cfg.produtoPj.isEmpty()) {
        TextoPuro::informar(this, kTitulo,
                                 QStringLiteral("Falta configurar a consulta: em Configurações → Consulta de crédito (SPC), preencha o "
                                                "código do operador da CDL e os produtos."));
        return;
    }
    const ConsultaCreditoTelas::Alvo alvo = ConsultaCreditoTela::alvoDaPessoa(m_idPessoa);
    if (alvo.documento.size() != 11 && alvo.documento.size() != 14) {
        TextoPuro::informar(this, kTitulo,
                                 QStringLiteral("Esta pessoa não tem CPF ou CNPJ completo no cadastro. Preencha na aba Dados e salve antes "
                                                "de consultar."));
        return;
    }
    ConsultaCredito::Consulta c;
    c.idPessoa = m_idPessoa;
    c.nome = alvo.nome;
    const Usuarios::Usuario &u = Usuarios::atual();
    // The record keeps a readable author: the name, else the login, else the fixed word when both
    // are empty.
    c.usuario = !u.nome.isEmpty() ? u.nome : !u.login.isEmpty() ? u.login : QStringLiteral("Administrador");
    // The addresses must be in place before the request leaves, or it would go to whichever ones
    // were set earlier.
    ConsultaCreditoTela::aplicarEnderecos();
    const qint64 id = ConsultaCreditoTelas::consultar(this, cfg, alvo, c, &ConsultaCredito::gravar);
    if (id > 0) {
        // The list is refreshed before the result opens, so the new row is already there behind
        // the window.
        carregar();
        ConsultaCreditoTela::mostrar(this, id);
    }
}

void AbaCredito::abrirSelecionada()
{
    if (!m_tabela)
        return;
    const int r = BuscaNaLista::linhaSelecionada(m_tabela);
    // With no selected row, or a row whose first item is absent, there is no id to open.
    if (r < 0 || !m_tabela->item(r, 0))
        return;
    ConsultaCreditoTela::mostrar(this, m_tabela->item(r, 0)->data(Qt::UserRole).toLongLong());
}

/*
 * Builds the rental contract screen, with a contract list on the left and a three-tab form on the
 * right, and wires its signals. The constructor creates the widgets, then connects them, then
 * shows the empty state; reading the list waits for the first show in full-screen mode. Edits in
 * the form fields converge on atualizarBotoes, some of them after refreshing a dependent field
 * such as the end date, the reajuste month or the intermediation fee. The handlers share state in
 * the members: m_idContrato (0 for none or a new contract), m_editando, and the two flags that
 * tell whether a field still follows another one.
 */
#include "contratos/ContratosView.h"

#include "comuns/SufixoDaContagem.h"
#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/MemoriaColunas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Fills a combo box with pairs of visible text and stored code, so the code travels as item data
// and the text can be reworded without touching what is saved. Adding the first item to an empty
// combo box also selects it, so a non-empty list starts at its first entry instead of at no
// choice.
QComboBox *seletor(QWidget *pai, const QList<QPair<QString, QVariant>> &itens, const char *nome)
{
    auto *c = new QComboBox(pai);
    for (const auto &i : itens)
        c->addItem(i.first, i.second);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// A percentage field that runs from 0 to maximo with two decimals. The spin box forces values into
// that range: with maximo 20, setting 25 leaves 20, and setting 33.333 in a field that goes to 100
// leaves 33.33.
QDoubleSpinBox *porcentagem(QWidget *pai, double maximo, const QString &sufixo, const char *nome)
{
    auto *s = new QDoubleSpinBox(pai);
    s->setRange(0, maximo);
    s->setDecimals(2);
    s->setSuffix(sufixo);
    s->setObjectName(QString::fromLatin1(nome));
    return s;
}

// The tooltip is set only when dica has text, so callers may leave the argument out.
QPushButton *botao(const QString &texto, QWidget *pai, const QString &dica = QString())
{
    auto *b = new QPushButton(texto, pai);
    if (!dica.isEmpty())
        b->setToolTip(dica);
    return b;
}

// The gray comes from the palette and not from a fixed color, so the text follows the
// application's theme.
QLabel *cinza(const QString &texto, QWidget *pai)
{
    auto *l = new QLabel(texto, pai);
    l->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return l;
}

// The form becomes the layout of aba, which owns it from then on. The growth policy lets fields
// with a flexible size policy use the full width on each platform, where the style's default might
// keep them at their preferred width.
QFormLayout *formulario(QWidget *aba)
{
    auto *f = new QFormLayout(aba);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return f;
}

} // namespace

// The order of the calls matters: connect on a pointer that is still null only prints a warning
// and leaves the link out, so montarTela has to create the widgets before conectar runs. Signals
// raised from mostrarNada onwards already reach the handlers.
ContratosView::ContratosView(QWidget *parent)
    : TelaBase(parent)
{
    montarTela();
    conectar();
    // A lista da esquerda só é montada quando a tela aparece inteira: como ficha (aberta pela lista dos
    // contratos, e escondida para encerrar ou excluir) ela não aparece, e montá-la leria todos os contratos
    mostrarNada();
}

// A show event arrives each time the screen is shown, not just once, so m_listaMontada guards
// against rereading the list. m_comoFicha must already be set when the first show comes, or the
// whole list is read for a form that does not use it. The current contract id is passed on as the
// one to select.
void ContratosView::showEvent(QShowEvent *evento)
{
    TelaBase::showEvent(evento);
    if (!m_comoFicha && !m_listaMontada)
        carregarLista(m_idContrato);
}

// Creates the widgets and puts them in place without connecting anything, so initial values set
// here trigger no handler of this class. The three tab builders are called from the middle of it
// and fill their own members.
void ContratosView::montarTela()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(18, 14, 18, 14);
    m_titulo = criarTituloTela(QStringLiteral("Contratos"), this);
    m_layout->addWidget(m_titulo);
    m_intro = new QLabel(QStringLiteral("Os <b>contratos de locação</b>: qual imóvel, quem aluga (locatário), quem garante "
                                        "(fiador), o valor, o dia de vencimento e o reajuste. É daqui que saem os aluguéis "
                                        "de cada mês e o contrato para imprimir."),
                         this);
    m_intro->setTextFormat(Qt::RichText);
    m_intro->setWordWrap(true);
    m_layout->addWidget(m_intro);

    m_divisor = new QSplitter(Qt::Horizontal, this);
    // Stretch 1 gives the splitter the spare height, while the title and the introduction keep the
    // height they need.
    m_layout->addWidget(m_divisor, 1);

    // Esquerda: a lista dos contratos
    m_painelLista = new QWidget(m_divisor);
    auto *esquerda = new QVBoxLayout(m_painelLista);
    esquerda->setContentsMargins(0, 8, 8, 0);
    m_busca = new QLineEdit(m_painelLista);
    m_busca->setPlaceholderText(QStringLiteral("Buscar por imóvel ou inquilino"));
    m_busca->setClearButtonEnabled(true);
    esquerda->addWidget(m_busca);
    m_mostrarEncerrados = new QCheckBox(QStringLiteral("Mostrar também os encerrados"), m_painelLista);
    esquerda->addWidget(m_mostrarEncerrados);
    // Starts with no rows and six columns; the header labels below must stay in the same order as
    // the cells that fill the columns.
    m_tabela = new QTableWidget(0, 6, m_painelLista);
    m_tabela->setObjectName(QStringLiteral("listaContratos"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Imóvel"), QStringLiteral("Locatário"), QStringLiteral("Aluguel"),
                                         QStringLiteral("Vence"), QStringLiteral("Vigência"), QStringLiteral("Situação")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    // While sorting is on, writing a cell in the sorted column can move its row at once, so a loop
    // that fills a row cell by cell needs sorting switched off until it ends. It also means that a
    // row number does not identify a contract after the user clicks a header.
    m_tabela->setSortingEnabled(true);
    esquerda->addWidget(m_tabela, 1);
    m_btnNovo = botao(QStringLiteral("Novo contrato"), m_painelLista);
    esquerda->addWidget(m_btnNovo);

    // Direita: a ficha
    auto *direita = new QWidget(m_divisor);
    auto *coluna = new QVBoxLayout(direita);
    coluna->setContentsMargins(8, 8, 0, 0);
    m_cabecalho = new QLabel(direita);
    m_cabecalho->setObjectName(QStringLiteral("cabecalho"));
    m_cabecalho->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    coluna->addWidget(m_cabecalho);
    m_subtitulo = new QLabel(direita);
    m_subtitulo->setObjectName(QStringLiteral("subtitulo"));
    m_subtitulo->setWordWrap(true);
    m_subtitulo->setStyleSheet(QStringLiteral("color: palette(mid);"));
    coluna->addWidget(m_subtitulo);

    auto *rolagem = new QScrollArea(direita);
    // Lets the content widget follow the width and height of the scroll area; without it the form
    // would keep its own size and not widen with the window.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    m_conteudo = new QWidget(rolagem);
    auto *dentro = new QVBoxLayout(m_conteudo);
    dentro->setContentsMargins(0, 0, 0, 0);
    m_abas = new QTabWidget(m_conteudo);
    // Each builder returns a widget without a parent, and addTab takes ownership of it. The
    // builders also create the fields that conectar uses, so all three must run before it.
    m_abas->addTab(montarAbaContrato(), QStringLiteral("Contrato"));
    m_abas->addTab(montarAbaGarantia(), QStringLiteral("Garantia e taxas"));
    m_abas->addTab(montarAbaCobrancas(), QStringLiteral("Cobranças e observações"));
    dentro->addWidget(m_abas);
    rolagem->setWidget(m_conteudo);
    coluna->addWidget(rolagem, 1);

    // Created without a parent and kept in a member because barraDeBotoes hands it out later. It
    // gets its owner when it is added to the column below.
    m_botoes = new QHBoxLayout;
    m_btnAlterar = botao(QStringLiteral("Alterar"), direita);
    m_btnCancelar = botao(QStringLiteral("Cancelar"), direita, QStringLiteral("Desfaz o que foi mudado e trava a ficha de novo"));
    m_btnSalvar = botao(QStringLiteral("Salvar"), direita, QStringLiteral("Grava as mudanças (só acende quando algo ficou diferente)"));
    m_btnDocumento = botao(QStringLiteral("Documento..."), direita,
                           QStringLiteral("Emite um documento deste contrato a partir de um modelo (o contrato de locação, "
                                          "por exemplo), com as partes, o imóvel e os valores já preenchidos"));
    m_btnEncerrar = botao(QStringLiteral("Encerrar contrato"), direita);
    m_btnExcluir = botao(QStringLiteral("Excluir"), direita,
                         QStringLiteral("Apaga o contrato. Só é possível sem lançamentos (aluguéis gerados)."));
    m_botoes->addWidget(m_btnAlterar);
    m_botoes->addWidget(m_btnCancelar);
    m_botoes->addWidget(m_btnSalvar);
    // The stretch separates the editing buttons on the left from the document, closing and
    // deletion buttons on the right.
    m_botoes->addStretch(1);
    m_botoes->addWidget(m_btnDocumento);
    m_botoes->addWidget(m_btnEncerrar);
    m_botoes->addWidget(m_btnExcluir);
    coluna->addLayout(m_botoes);

    // These are weights, not widths: the splitter combines them with the initial size of each
    // panel, so the result is not an exact 4 to 5 split. The form on the right gets the larger
    // weight.
    m_divisor->setStretchFactor(0, 4);
    m_divisor->setStretchFactor(1, 5);
}

// Builds the tab for the property, the parties, the term, the rent and the yearly reajuste. Rows
// made of several fields use a nested horizontal layout, which the form takes over in addRow; the
// widgets belong to aba.
QWidget *ContratosView::montarAbaContrato()
{
    auto *aba = new QWidget;
    auto *f = formulario(aba);

    auto *linhaImovel = new QHBoxLayout;
    m_imovel = new QLabel(aba);
    m_imovel->setObjectName(QStringLiteral("imovel"));
    m_imovel->setWordWrap(true);
    m_imovel->setTextFormat(Qt::RichText);
    m_btnEscolherImovel = botao(QStringLiteral("Escolher..."), aba);
    linhaImovel->addWidget(m_imovel, 1);
    linhaImovel->addWidget(m_btnEscolherImovel);
    f->addRow(QStringLiteral("Imóvel:"), linhaImovel);

    m_locador = new QLabel(aba);
    m_locador->setObjectName(QStringLiteral("locador"));
    m_locador->setWordWrap(true);
    m_locador->setTextFormat(Qt::RichText);
    m_locador->setToolTip(QStringLiteral("O locador é o proprietário do imóvel (cadastrado em Imóveis)"));
    f->addRow(QStringLiteral("Locador:"), m_locador);

    // The second text of each pair is the code kept as item data; changing it would stop matching
    // contracts already stored with the old code, whereas the first text is only for display.
    m_finalidade = seletor(aba,
                           {{QStringLiteral("Residencial"), QStringLiteral("residencial")},
                            {QStringLiteral("Comercial (não residencial)"), QStringLiteral("comercial")}},
                           "finalidade");
    f->addRow(QStringLiteral("Finalidade:"), m_finalidade);
    // Fica fora do layout: leva a forma do aluguel do contrato guardado para a fotografia e a gravação
    m_formaAluguel = seletor(aba,
                             {{QStringLiteral("mês da emissão da nota"), QStringLiteral("antecipado")},
                              {QStringLiteral("mês anterior à emissão da nota"), QStringLiteral("vencido")}},
                             "formaAluguel");
    // The combo box is a child of aba without a layout position, so unless hidden it would appear
    // on top of the tab's upper left corner. Hidden, it still holds its value and emits its change
    // signal, which conectar connects like those of the visible fields.
    m_formaAluguel->hide();

    // Builds one block of list plus two buttons, used for both the tenants and the guarantors. The
    // members are passed by address because they are still null at this point and the lambda has
    // to store the new widgets in them; passing the pointers by value would leave the members null
    // for conectar.
    auto bloco = [aba](const QString &rotulo, QListWidget **lista, QPushButton **adicionar, const QString &textoAdicionar,
                       QPushButton **tirar, const char *nome) {
        auto *l = new QVBoxLayout;
        l->addWidget(new QLabel(rotulo, aba));
        *lista = new QListWidget(aba);
        (*lista)->setObjectName(QString::fromLatin1(nome));
        (*lista)->setMaximumHeight(70);
        l->addWidget(*lista);
        auto *b = new QHBoxLayout;
        *adicionar = botao(textoAdicionar, aba);
        *tirar = botao(QStringLiteral("Tirar"), aba, QStringLiteral("Tira da lista a pessoa escolhida"));
        b->addWidget(*adicionar);
        b->addWidget(*tirar);
        b->addStretch(1);
        l->addLayout(b);
        return l;
    };
    auto *partes = new QHBoxLayout;
    partes->setSpacing(16);
    partes->addLayout(bloco(QStringLiteral("Locatário(s):"), &m_locatarios, &m_btnAddLocatario,
                            QStringLiteral("Adicionar locatário"), &m_btnTirarLocatario, "locatarios"));
    partes->addLayout(bloco(QStringLiteral("Fiador(es):"), &m_fiadores, &m_btnAddFiador, QStringLiteral("Adicionar fiador"),
                            &m_btnTirarFiador, "fiadores"));
    // addRow with a layout alone spans the label column as well, which gives the two lists the
    // full width of the form side by side.
    f->addRow(partes);

    auto *linhaInicio = new QHBoxLayout;
    m_inicio = new CampoData(aba);
    m_inicio->setObjectName(QStringLiteral("inicio"));
    m_prazo = new QSpinBox(aba);
    m_prazo->setObjectName(QStringLiteral("prazo"));
    // From one month to 360, that is 30 years. A value outside the range is pulled to the nearest
    // limit, so 0 becomes 1.
    m_prazo->setRange(1, 360);
    SufixoDaContagem::ligar(m_prazo, QStringLiteral(" mês"), QStringLiteral(" meses"));
    m_fim = new QLabel(aba);
    m_fim->setObjectName(QStringLiteral("fim"));
    linhaInicio->addWidget(m_inicio);
    linhaInicio->addWidget(new QLabel(QStringLiteral("prazo:"), aba));
    linhaInicio->addWidget(m_prazo);
    linhaInicio->addWidget(m_fim, 1);
    f->addRow(QStringLiteral("Início:"), linhaInicio);

    auto *linhaAluguel = new QHBoxLayout;
    m_aluguel = new CampoValor(aba);
    m_aluguel->setObjectName(QStringLiteral("aluguel"));
    m_aluguel->setToolTip(QStringLiteral("Digite só os números: os dois últimos são os centavos"));
    m_dia = new QSpinBox(aba);
    m_dia->setObjectName(QStringLiteral("dia"));
    // Stops at 28 because that is the last day found in every month, February included, so a due
    // date never has to be moved for a short month. Setting 31 here leaves 28.
    m_dia->setRange(1, 28);
    m_dia->setPrefix(QStringLiteral("todo dia "));
    linhaAluguel->addWidget(m_aluguel);
    linhaAluguel->addWidget(new QLabel(QStringLiteral("vencimento:"), aba));
    linhaAluguel->addWidget(m_dia);
    linhaAluguel->addStretch(1);
    f->addRow(QStringLiteral("Aluguel:"), linhaAluguel);

    auto *linhaReajuste = new QHBoxLayout;
    // The option without reajuste has a code of its own, "nenhum", and not an empty value, so it
    // is a choice like the others.
    m_indice = seletor(aba,
                       {{QStringLiteral("IGP-M (FGV)"), QStringLiteral("IGP-M")},
                        {QStringLiteral("IPCA (IBGE)"), QStringLiteral("IPCA")},
                        {QStringLiteral("INPC (IBGE)"), QStringLiteral("INPC")},
                        {QStringLiteral("IVAR (FGV)"), QStringLiteral("IVAR")},
                        {QStringLiteral("Sem reajuste"), QStringLiteral("nenhum")}},
                       "indice");
    static const char *const meses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    m_mes = new QComboBox(aba);
    m_mes->setObjectName(QStringLiteral("mes"));
    // The stored data is the month number, 1 to 12, while the position in the list is 0 to 11:
    // março is at position 2 with data 3. The start date handler in conectar selects by position,
    // so the months must stay in calendar order with nothing inserted before them. The names are
    // decoded as UTF-8 because of the cedilla in março.
    for (int i = 0; i < 12; ++i)
        m_mes->addItem(QStringLiteral("em ") + QString::fromUtf8(meses[i]), i + 1);
    m_mes->setToolTip(QStringLiteral("Mês do reajuste anual (normalmente o mês de aniversário do contrato)"));
    linhaReajuste->addWidget(m_indice);
    linhaReajuste->addWidget(m_mes);
    linhaReajuste->addStretch(1);
    f->addRow(QStringLiteral("Reajuste anual:"), linhaReajuste);
    m_reajuste = cinza(QString(), aba);
    m_reajuste->setObjectName(QStringLiteral("reajuste"));
    f->addRow(QString(), m_reajuste);

    // A last row with nothing but stretch takes up the leftover height, so the fields stay
    // together at the top of the tab.
    auto *v = new QVBoxLayout;
    v->addStretch(1);
    f->addRow(v);
    return aba;
}

// Builds the tab for the guarantee, the late payment charges, the fees and the broker. The
// guarantee options come from Contratos::garantias, so this function does not repeat the list of
// codes.
QWidget *ContratosView::montarAbaGarantia()
{
    auto *aba = new QWidget;
    auto *f = formulario(aba);
    // Of the three tab forms, this is the one kept in a member, so its rows can still be reached
    // after the function returns.
    m_formGarantia = f;

    QList<QPair<QString, QVariant>> garantias;
    // The source gives code first and name second, and seletor expects the visible text first,
    // hence the swap. Without it the user would see the codes and the names would be stored.
    for (const auto &[codigo, nome] : Contratos::garantias())
        garantias.append({nome, codigo});
    m_garantia = seletor(aba, garantias, "garantia");
    m_garantia->setToolTip(QStringLiteral("A lei do inquilinato permite UMA modalidade de garantia por contrato"));
    f->addRow(QStringLiteral("Garantia:"), m_garantia);

    m_garantiaDetalhes = new QPlainTextEdit(aba);
    m_garantiaDetalhes->setObjectName(QStringLiteral("garantiaDetalhes"));
    m_garantiaDetalhes->setMaximumHeight(55);
    m_garantiaDetalhes->setPlaceholderText(QStringLiteral("ex.: caução de 3 aluguéis (R$ 3.600,00) depositada em 01/12/2026; "
                                                          "apólice nº ... da seguradora ..."));
    f->addRow(QStringLiteral("Detalhes:"), m_garantiaDetalhes);

    m_garantiaValor = new CampoValor(aba);
    m_garantiaValor->setObjectName(QStringLiteral("garantiaValor"));
    f->addRow(QStringLiteral("Valor da garantia:"), m_garantiaValor);

    m_garantiaVence = new CampoData(aba);
    m_garantiaVence->setObjectName(QStringLiteral("garantiaVence"));
    // The special text below is displayed while the date equals this minimum, so 01/01/2000 stands
    // for a guarantee without an expiry date and cannot be shown as a real one. Moving the minimum
    // also moves the date that carries this meaning.
    m_garantiaVence->setMinimumDate(QDate(2000, 1, 1));
    m_garantiaVence->setSpecialValueText(QStringLiteral("sem validade"));
    m_garantiaVence->setMaximumWidth(160);
    m_garantiaVence->setToolTip(QStringLiteral("Até quando vale a apólice ou o título: o Início avisa 45 dias antes de vencer"));
    f->addRow(QStringLiteral("Válida até:"), m_garantiaVence);

    auto *linhaAtraso = new QHBoxLayout;
    m_multa = porcentagem(aba, 20, QStringLiteral(" % de multa"), "multa");
    m_juros = porcentagem(aba, 10, QStringLiteral(" % de juros ao mês"), "juros");
    linhaAtraso->addWidget(m_multa);
    linhaAtraso->addWidget(m_juros);
    linhaAtraso->addStretch(1);
    f->addRow(QStringLiteral("Atraso:"), linhaAtraso);

    auto *linhaTaxa = new QHBoxLayout;
    m_taxaAdm = porcentagem(aba, 50, QStringLiteral(" % do aluguel recebido"), "taxaAdm");
    m_taxaAdm->setToolTip(QStringLiteral("A taxa de administração que fica com você no repasse ao proprietário (menu "
                                         "Repasses).\n0 = o imóvel é seu, ou não há repasse."));
    linhaTaxa->addWidget(m_taxaAdm);
    linhaTaxa->addStretch(1);
    f->addRow(QStringLiteral("Taxa de administração:"), linhaTaxa);

    auto *linhaIntermediacao = new QHBoxLayout;
    m_intermediacao = new CampoValor(aba);
    m_intermediacao->setObjectName(QStringLiteral("intermediacao"));
    m_intermediacao->setToolTip(QStringLiteral("Fica com você: descontada do proprietário no repasse do mês em que o 1º "
                                               "aluguel for pago (nesse aluguel não se cobra a taxa de administração). "
                                               "Contrato novo: um aluguel. R$ 0,00 = não cobra."));
    linhaIntermediacao->addWidget(m_intermediacao);
    linhaIntermediacao->addWidget(cinza(QStringLiteral("descontada do proprietário no 1º repasse"), aba));
    linhaIntermediacao->addStretch(1);
    f->addRow(QStringLiteral("Taxa de intermediação:"), linhaIntermediacao);

    auto *linhaCorretor = new QHBoxLayout;
    m_corretor = new QLabel(aba);
    m_corretor->setObjectName(QStringLiteral("corretor"));
    // The percentage applies to the intermediation fee, not to the rent, which is why it may go up
    // to 100 while the administration fee stops at 50.
    m_corretorPct = porcentagem(aba, 100, QStringLiteral(" % da intermediação"), "corretorPct");
    m_comissao = cinza(QString(), aba);
    m_comissao->setObjectName(QStringLiteral("comissao"));
    m_btnEscolherCorretor = botao(QStringLiteral("Escolher corretor..."), aba,
                                  QStringLiteral("O corretor que captou o imóvel ou o inquilino (do cadastro de Pessoas)"));
    m_btnSemCorretor = botao(QStringLiteral("Sem corretor"), aba);
    linhaCorretor->addWidget(m_corretor, 1);
    linhaCorretor->addWidget(m_corretorPct);
    linhaCorretor->addWidget(m_comissao);
    linhaCorretor->addWidget(m_btnEscolherCorretor);
    linhaCorretor->addWidget(m_btnSemCorretor);
    f->addRow(QStringLiteral("Corretor (captação):"), linhaCorretor);

    auto *v = new QVBoxLayout;
    v->addStretch(1);
    f->addRow(v);
    return aba;
}

// Builds the tab with the monthly charges and the notes. The table is only a display: cells cannot
// be edited in place, and changes go through editarEncargo and retirarEncargo.
QWidget *ContratosView::montarAbaCobrancas()
{
    auto *aba = new QWidget;
    auto *f = formulario(aba);

    auto *bloco = new QVBoxLayout;
    m_tabelaEncargos = new QTableWidget(0, 5, aba);
    m_tabelaEncargos->setObjectName(QStringLiteral("tabelaEncargos"));
    m_tabelaEncargos->setHorizontalHeaderLabels(
        {QStringLiteral("Cobrança"), QStringLiteral("Valor"), QStringLiteral("Quando"), QStringLiteral("Fica com"), QString()});
    // The fifth column exists but is never visible here, which is why its header text is empty;
    // the visible cells are columns 0 to 3.
    m_tabelaEncargos->setColumnHidden(4, true);
    m_tabelaEncargos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelaEncargos->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabelaEncargos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelaEncargos->verticalHeader()->hide();
    // The name column takes the width the others leave, so long charge names are the last to be
    // cut.
    m_tabelaEncargos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tabelaEncargos->setMinimumHeight(140);
    m_tabelaEncargos->setToolTip(QStringLiteral("IPTU, seguro incêndio, assistência...: o Gerar o mês lança cada uma junto "
                                                "com o aluguel, com o mesmo vencimento"));
    bloco->addWidget(m_tabelaEncargos);
    auto *botoes = new QHBoxLayout;
    m_btnIncluirEncargo = botao(QStringLiteral("Incluir cobrança..."), aba);
    m_btnMudarEncargo = botao(QStringLiteral("Mudar cobrança..."), aba);
    m_btnRetirarEncargo = botao(QStringLiteral("Retirar"), aba,
                                QStringLiteral("Retira a cobrança escolhida (o que já foi lançado não muda)"));
    botoes->addWidget(m_btnIncluirEncargo);
    botoes->addWidget(m_btnMudarEncargo);
    botoes->addWidget(m_btnRetirarEncargo);
    botoes->addStretch(1);
    bloco->addLayout(botoes);
    f->addRow(QStringLiteral("Cobranças mensais\nalém do aluguel:"), bloco);

    m_observacoes = new QPlainTextEdit(aba);
    m_observacoes->setObjectName(QStringLiteral("observacoes"));
    m_observacoes->setMinimumHeight(90);
    f->addRow(QStringLiteral("Observações:"), m_observacoes);

    auto *v = new QVBoxLayout;
    v->addStretch(1);
    f->addRow(v);
    return aba;
}

// Called once, from the constructor; a second call would connect the lambdas again and run each
// handler twice per signal. The lambdas capture this and read the members when the signal fires,
// so they see the contract and mode of that moment.
void ContratosView::conectar()
{
    // Reloads the list at each change of the text, including the clear button, and passes the open
    // contract so that it is the one to be selected again.
    connect(m_busca, &QLineEdit::textChanged, this, [this] { carregarLista(m_idContrato); });
    connect(m_mostrarEncerrados, &QCheckBox::toggled, this, [this] { carregarLista(m_idContrato); });
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &ContratosView::selecionouNaLista);
    connect(m_btnNovo, &QPushButton::clicked, this, &ContratosView::novoContrato);
    connect(m_btnEscolherImovel, &QPushButton::clicked, this, &ContratosView::escolherImovel);
    connect(m_btnAddLocatario, &QPushButton::clicked, this,
            [this] { adicionarPessoa(m_locatarios, QStringLiteral("Escolher o locatário")); });
    connect(m_btnAddFiador, &QPushButton::clicked, this,
            [this] { adicionarPessoa(m_fiadores, QStringLiteral("Escolher o fiador")); });
    connect(m_btnTirarLocatario, &QPushButton::clicked, this, [this] { removerPessoa(m_locatarios); });
    connect(m_btnTirarFiador, &QPushButton::clicked, this, [this] { removerPessoa(m_fiadores); });
    connect(m_inicio, &QDateEdit::dateChanged, this, [this] {
        const QDate d = m_inicio->data();
        // While editing, the reajuste month follows a valid start date if the contract is new or
        // its month is tied to the start: 15/03/2026 gives month 3, position 2, "em março". A
        // contract with a month of its own keeps it. An empty date is skipped since it has no
        // month to offer. Selecting by code does not emit activated, so m_mesDoInicio survives
        // this change.
        if (m_editando && (m_idContrato == 0 || m_mesDoInicio) && d.isValid())
            m_mes->setCurrentIndex(d.month() - 1);
        atualizarFim();
        atualizarBotoes();
    });
    connect(m_prazo, &QSpinBox::valueChanged, this, [this] {
        atualizarFim();
        atualizarBotoes();
    });
    connect(m_garantia, &QComboBox::currentIndexChanged, this, [this] {
        atualizarGarantia();
        atualizarBotoes();
    });
    connect(m_indice, &QComboBox::currentIndexChanged, this, [this] {
        atualizarMesVisivel();
        atualizarBotoes();
    });
    connect(m_aluguel, &CampoValor::valueChanged, this, [this] {
        // In a new contract the intermediation fee copies the rent until the user types a fee:
        // 120000 centavos become 1200.00 in both fields. Saved contracts are left alone, so
        // changing their rent does not alter a fee already agreed.
        if (m_editando && m_idContrato == 0 && m_intermediacaoSegueAluguel)
            m_intermediacao->definirValor(m_aluguel->centavos() / 100.0);
        atualizarBotoes();
    });
    // textEdited is emitted for what the user types and not for text set by code, so the copy of
    // the rent above does not switch itself off.
    connect(m_intermediacao, &QLineEdit::textEdited, this, [this] { m_intermediacaoSegueAluguel = false; });
    // The fee and the broker's percentage both affect what is shown for the broker, so that
    // display is refreshed first and the buttons after it.
    auto corretorEBotoes = [this] {
        mostrarCorretor();
        atualizarBotoes();
    };
    connect(m_intermediacao, &CampoValor::valueChanged, this, corretorEBotoes);
    connect(m_corretorPct, &QDoubleSpinBox::valueChanged, this, corretorEBotoes);
    connect(m_btnEscolherCorretor, &QPushButton::clicked, this, &ContratosView::escolherCorretor);
    connect(m_btnSemCorretor, &QPushButton::clicked, this, &ContratosView::semCorretor);

    // Takes no arguments, so it fits signals that carry an int, a double, a date or nothing; Qt
    // drops the values the lambda does not accept.
    auto botoes = [this] { atualizarBotoes(); };
    connect(m_finalidade, &QComboBox::currentIndexChanged, this, botoes);
    connect(m_formaAluguel, &QComboBox::currentIndexChanged, this, botoes);
    connect(m_dia, &QSpinBox::valueChanged, this, botoes);
    // currentIndexChanged also fires when code changes the month, which is right for refreshing
    // the buttons. The link below needs the user's own choice and therefore uses activated.
    connect(m_mes, &QComboBox::currentIndexChanged, this, botoes);
    // O mês escolhido pelo usuário deixa de ser "o do início"
    connect(m_mes, &QComboBox::activated, this, [this] { m_mesDoInicio = false; });
    connect(m_garantiaDetalhes, &QPlainTextEdit::textChanged, this, botoes);
    connect(m_garantiaValor, &CampoValor::valueChanged, this, botoes);
    connect(m_garantiaVence, &QDateEdit::dateChanged, this, botoes);
    connect(m_multa, &QDoubleSpinBox::valueChanged, this, botoes);
    connect(m_juros, &QDoubleSpinBox::valueChanged, this, botoes);
    connect(m_taxaAdm, &QDoubleSpinBox::valueChanged, this, botoes);
    connect(m_observacoes, &QPlainTextEdit::textChanged, this, botoes);

    // Row -1 stands for a charge that is not in the table yet; existing ones are passed by their
    // row.
    connect(m_btnIncluirEncargo, &QPushButton::clicked, this, [this] { editarEncargo(-1); });
    connect(m_btnMudarEncargo, &QPushButton::clicked, this, [this] { editarEncargo(m_tabelaEncargos->currentRow()); });
    // A double click does not go through the buttons, so the editing mode is checked here; without
    // the test a locked form could open the charge editor.
    connect(m_tabelaEncargos, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        if (m_editando)
            editarEncargo(linha);
    });
    connect(m_btnRetirarEncargo, &QPushButton::clicked, this, &ContratosView::retirarEncargo);
    // Choosing another row changes no value of the contract, but it does change which charge the
    // buttons would act on, so they are refreshed here too.
    connect(m_tabelaEncargos, &QTableWidget::itemSelectionChanged, this, botoes);

    connect(m_btnDocumento, &QPushButton::clicked, this, &ContratosView::emitirDocumento);
    connect(m_btnAlterar, &QPushButton::clicked, this, &ContratosView::alterar);
    connect(m_btnCancelar, &QPushButton::clicked, this, &ContratosView::cancelar);
    connect(m_btnEncerrar, &QPushButton::clicked, this, &ContratosView::encerrarOuReabrir);
    connect(m_btnExcluir, &QPushButton::clicked, this, &ContratosView::excluir);
    // salvar returns whether it worked; a click has no use for the result, so the lambda discards
    // it.
    connect(m_btnSalvar, &QPushButton::clicked, this, [this] { salvar(); });
}

// Outside form mode the null result tells the caller that there is no bar to place, because the
// buttons stay in the screen's own right-hand column. The layout remains owned by this screen's
// layouts, so the caller must not delete it.
QHBoxLayout *ContratosView::barraDeBotoes() { return m_comoFicha ? m_botoes : nullptr; }

int ContratosView::idContrato() const { return m_idContrato; }

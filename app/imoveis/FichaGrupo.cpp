/*
 * Builds and runs the sheet of one property group (building, condominium or subdivision), on five
 * tabs shown according to its type. A record comes in through mostrar(), is edited in the widgets
 * and goes out through grupo(); conferir() and confirmarMulta() are the checks to make before
 * saving it. Two values live outside the widgets: idAtual, 0 while the group is unsaved, and
 * idSindico. Edits are announced through mudou. Call travar() after mostrar(), because it enables
 * the buttons from the id just loaded. The lot actions are different: they write at once and
 * announce it with gravouLotes.
 */
#include "imoveis/FichaGrupo.h"

#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"
#include "imoveis/CamposDaFicha.h"
#include "comuns/EnderecoWidget.h"
#include "comuns/Fmt.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "pessoas/EscolherPessoa.h"
#include "recebimentos/ContasRecebimento.h"
#include "recebimentos/ContasRecebimentoWidget.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// O endereço é um formulário dentro da ficha, com a coluna dos rótulos dele: todos os rótulos na largura do
// maior, para os campos dos dois começarem na mesma coluna
void alinharRotulos(std::initializer_list<QFormLayout *> formularios)
{
    // Two passes, because the common width is known only after every label has been measured: with
    // labels 60 and 85 pixels wide, both end up with a minimum of 85.
    QList<QWidget *> rotulos;
    int largura = 0;
    for (QFormLayout *f : formularios) {
        // The constructor passes the result of a qobject_cast, which is null when the layout of
        // the address widget is not a form; the other form is then aligned alone.
        if (!f)
            continue;
        // A row that spans both columns, such as the address itself, has no label item, and a
        // label item need not hold a widget, so both are tested before measuring.
        for (int r = 0; r < f->rowCount(); ++r)
            if (QLayoutItem *item = f->itemAt(r, QFormLayout::LabelRole); item && item->widget()) {
                rotulos << item->widget();
                largura = std::max(largura, item->widget()->sizeHint().width());
            }
    }
    // A minimum, not a fixed width, so the layout can still widen the column.
    for (QWidget *r : std::as_const(rotulos))
        r->setMinimumWidth(largura);
}

} // namespace

using CamposDaFicha::novoDecimal;
using CamposDaFicha::novoForm;
using CamposDaFicha::selecionarPorDado;

// Creates the widgets of every type at once and connects them only at the end, so filling the
// combos here neither emits mudou nor runs atualizarCampos() before the other widgets exist. No
// record is loaded here: the visibility that depends on the type is first set by mostrar(),
// directly or through limpar().
FichaGrupo::FichaGrupo(QWidget *parent)
    : QWidget(parent)
{
    auto *pagina = this;
    setObjectName(QStringLiteral("fichaGrupo"));
    auto *layPagina = new QVBoxLayout(pagina);
    layPagina->setContentsMargins(0, 0, 0, 0);
    // The Aba values are used as tab indexes, so the addTab() calls below must keep the order of
    // that enum. Tabs that do not suit the type are hidden, not removed, since removing one would
    // shift the indexes of those after it.
    m_abasGrupo = new QTabWidget(pagina);
    m_abasGrupo->setObjectName(QStringLiteral("abasGrupo"));
    layPagina->addWidget(m_abasGrupo);

    // Dados
    auto *dados = new QWidget(m_abasGrupo);
    auto *layDados = new QVBoxLayout(dados);
    layDados->setContentsMargins(6, 6, 6, 6);
    auto *form = novoForm();
    m_formGrupo = form;
    layDados->addLayout(form);
    m_tipoGrupo = new QComboBox(dados);
    m_tipoGrupo->setObjectName(QStringLiteral("tipoGrupo"));
    // The second argument is the key that tipoNaFicha() returns and that this class compares as
    // text; the visible wording can change, the key cannot without changing those comparisons. The
    // first item is also what a loaded type matching no key falls back to.
    m_tipoGrupo->addItem(QStringLiteral("Prédio (só para agrupar os imóveis)"), QStringLiteral("predio"));
    m_tipoGrupo->addItem(QStringLiteral("Condomínio (com CNPJ, síndico e cotas)"), QStringLiteral("condominio"));
    m_tipoGrupo->addItem(QStringLiteral("Loteamento (lotes à venda, com a planta)"), QStringLiteral("loteamento"));
    form->addRow(QStringLiteral("Tipo:"), m_tipoGrupo);
    m_nome = new QLineEdit(dados);
    m_nome->setObjectName(QStringLiteral("nomeGrupo"));
    m_nome->setPlaceholderText(QStringLiteral("ex.: Edifício Aurora, Condomínio Residencial Solar, Loteamento Jardim das Palmeiras"));
    form->addRow(QStringLiteral("Nome:"), m_nome);
    m_matriculaGrupo = new QLineEdit(dados);
    m_matriculaGrupo->setObjectName(QStringLiteral("matriculaLoteamento"));
    m_matriculaGrupo->setMaximumWidth(200);
    m_matriculaGrupo->setToolTip(QStringLiteral("A matrícula do loteamento no registro de imóveis"));
    form->addRow(QStringLiteral("Matrícula:"), m_matriculaGrupo);
    m_cnpj = new QLineEdit(dados);
    m_cnpj->setObjectName(QStringLiteral("cnpjGrupo"));
    m_cnpj->setMaximumWidth(200);
    form->addRow(QStringLiteral("CNPJ:"), m_cnpj);
    // The label and both buttons sit in one container, so setRowVisible() can hide the whole row
    // through this widget.
    m_linhaSindico = new QWidget(dados);
    auto *laySindico = new QHBoxLayout(m_linhaSindico);
    laySindico->setContentsMargins(0, 0, 0, 0);
    m_sindico = new QLabel(QStringLiteral("(nenhum)"), m_linhaSindico);
    m_escolherSindico = new QPushButton(QStringLiteral("Escolher..."), m_linhaSindico);
    m_tirarSindico = new QPushButton(QStringLiteral("Tirar"), m_linhaSindico);
    laySindico->addWidget(m_sindico, 1);
    laySindico->addWidget(m_escolherSindico);
    laySindico->addWidget(m_tirarSindico);
    form->addRow(QStringLiteral("Síndico:"), m_linhaSindico);
    m_enderecoGrupo = new EnderecoWidget(true, dados);
    m_enderecoGrupo->setObjectName(QStringLiteral("enderecoGrupo"));
    form->addRow(m_enderecoGrupo);
    m_observacoesGrupo = new QPlainTextEdit(dados);
    m_observacoesGrupo->setMaximumHeight(80);
    form->addRow(QStringLiteral("Observações:"), m_observacoesGrupo);
    // Runs after the last addRow() of the form: a label added later would be left out of the
    // measurement and could break the alignment. Rows hidden later for the type still count
    // towards the width.
    alinharRotulos({form, qobject_cast<QFormLayout *>(m_enderecoGrupo->layout())});
    m_cadastrarNoGrupo = new QPushButton(QStringLiteral("Cadastrar um imóvel neste prédio"), dados);
    layDados->addWidget(m_cadastrarNoGrupo, 0, Qt::AlignLeft);
    layDados->addStretch();
    m_abasGrupo->addTab(dados, QStringLiteral("Dados"));

    // Cobrança das cotas
    auto *cobranca = new QWidget(m_abasGrupo);
    auto *formCob = novoForm();
    m_formCobranca = formCob;
    cobranca->setLayout(formCob);
    m_modo = new QComboBox(cobranca);
    m_modo->setObjectName(QStringLiteral("comoCobrar"));
    // mostrar() selects the mode and the division by position (0 or 1), while grupo() reads the
    // key. Changing the order of the items in either combo means changing mostrar() too.
    m_modo->addItem(QStringLiteral("Cota fixa"), QStringLiteral("fixa"));
    m_modo->addItem(QStringLiteral("Rateio das despesas do mês anterior"), QStringLiteral("rateio"));
    formCob->addRow(QStringLiteral("Como cobrar:"), m_modo);
    m_divisao = new QComboBox(cobranca);
    m_divisao->setObjectName(QStringLiteral("dividir"));
    m_divisao->addItem(QStringLiteral("pela fração ideal"), QStringLiteral("fracao"));
    m_divisao->addItem(QStringLiteral("em partes iguais"), QStringLiteral("igual"));
    formCob->addRow(QStringLiteral("Dividir:"), m_divisao);
    m_cotaPadrao = new CampoValor(cobranca);
    m_cotaPadrao->setObjectName(QStringLiteral("cotaPadrao"));
    m_cotaPadrao->setToolTip(QStringLiteral("O valor de cada unidade. Uma unidade com valor diferente: em Condomínio → Cotas, clique na "
                                            "\"Cota do mês\" dela."));
    formCob->addRow(QStringLiteral("Cota padrão:"), m_cotaPadrao);
    m_fundo = novoDecimal(cobranca, 100, 2, QStringLiteral(" %"), 120);
    m_fundo->setObjectName(QStringLiteral("fundoReserva"));
    m_fundo->setToolTip(QStringLiteral("O fundo de reserva sai SEPARADO na cobrança (\"Fundo de reserva\"), sobre o valor da cota. 0 = sem "
                                       "fundo de reserva."));
    formCob->addRow(QStringLiteral("Fundo de reserva:"), m_fundo);
    auto *atraso = new QHBoxLayout;
    // The range goes up to 20 although the legal limit is 2: a higher fine is not blocked here but
    // asked about in confirmarMulta().
    m_multa = novoDecimal(cobranca, 20, 2, QStringLiteral(" % de multa"), 160);
    m_multa->setObjectName(QStringLiteral("multa"));
    m_multa->setToolTip(QStringLiteral("Cota paga depois do vencimento. O Código Civil (art. 1.336, § 1º) limita a multa a 2%."));
    m_juros = novoDecimal(cobranca, 10, 2, QStringLiteral(" % de juros ao mês"), 200);
    m_juros->setObjectName(QStringLiteral("juros"));
    m_juros->setToolTip(QStringLiteral("Os juros da convenção do condomínio (se ela não disser, 1% ao mês), contados por dia de atraso"));
    atraso->addWidget(m_multa);
    atraso->addWidget(m_juros);
    atraso->addStretch();
    formCob->addRow(QStringLiteral("Em atraso:"), atraso);
    m_vencimento = new QSpinBox(cobranca);
    m_vencimento->setObjectName(QStringLiteral("vencimento"));
    // Day 28 exists in every month, February included. mostrar() clamps a loaded day to the same
    // limits.
    m_vencimento->setRange(1, 28);
    m_vencimento->setPrefix(QStringLiteral("dia "));
    m_vencimento->setMaximumWidth(100);
    m_vencimento->setToolTip(QStringLiteral("Dia do mês em que vencem as cotas de condomínio"));
    formCob->addRow(QStringLiteral("Vencimento:"), m_vencimento);
    m_resumoCobranca = new QLabel(cobranca);
    m_resumoCobranca->setObjectName(QStringLiteral("resumoCobranca"));
    // mostrarResumos() writes this text with bold tags, so the format is set to rich text rather
    // than left to detection.
    m_resumoCobranca->setTextFormat(Qt::RichText);
    m_resumoCobranca->setWordWrap(true);
    m_resumoCobranca->setStyleSheet(QStringLiteral("color: palette(mid);"));
    formCob->addRow(m_resumoCobranca);
    m_abasGrupo->addTab(cobranca, QStringLiteral("Cobrança das cotas"));

    // Recebimento
    auto *recebimento = new QWidget(m_abasGrupo);
    auto *formRec = novoForm();
    recebimento->setLayout(formRec);
    auto *linhaRec = new QHBoxLayout;
    m_recebeEm = new QLabel(recebimento);
    m_recebeEm->setObjectName(QStringLiteral("recebeEm"));
    m_recebeEm->setWordWrap(true);
    // Enabled only by atualizarContas(), from the id; travar() does not touch it, so the accounts
    // can be opened with the sheet locked or unlocked.
    m_contas = new QPushButton(QStringLiteral("Contas de recebimento..."), recebimento);
    m_contas->setToolTip(QStringLiteral("As contas onde o condomínio recebe as cotas (PIX simples, caixa ou, depois, PIX com baixa "
                                        "automática). A padrão vai no PIX das cobranças."));
    linhaRec->addWidget(m_recebeEm, 1);
    linhaRec->addWidget(m_contas);
    formRec->addRow(QStringLiteral("Recebe em:"), linhaRec);
    m_abasGrupo->addTab(recebimento, QStringLiteral("Recebimento"));

    // Nota fiscal
    auto *nota = new QWidget(m_abasGrupo);
    auto *layNota = new QVBoxLayout(nota);
    m_resumoNota = new QLabel(nota);
    m_resumoNota->setObjectName(QStringLiteral("resumoNota"));
    m_resumoNota->setTextFormat(Qt::RichText);
    m_resumoNota->setWordWrap(true);
    layNota->addWidget(m_resumoNota);
    auto *linhaNota = new QHBoxLayout;
    m_configurarNota = new QPushButton(QStringLiteral("Configurar a nota..."), nota);
    m_configurarNota->setToolTip(QStringLiteral("Certificado do condomínio, ambiente (teste ou produção), município, série e número"));
    m_testarCertificado = new QPushButton(QStringLiteral("Testar o certificado"), nota);
    m_testarCertificado->setToolTip(QStringLiteral("Abre o certificado (pede a senha) e confere a conexão com a Sefin"));
    linhaNota->addWidget(m_configurarNota);
    linhaNota->addWidget(m_testarCertificado);
    linhaNota->addStretch();
    layNota->addLayout(linhaNota);
    layNota->addStretch();
    m_abasGrupo->addTab(nota, QStringLiteral("Nota fiscal"));

    // Lotes
    auto *lotes = new QWidget(m_abasGrupo);
    // A fileira dos cinco botões é larga: sem isto, a aba escondida alarga a ficha de todo grupo
    lotes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layLotes = new QVBoxLayout(lotes);
    m_resumoLotes = new QLabel(lotes);
    m_resumoLotes->setObjectName(QStringLiteral("resumoLotes"));
    m_resumoLotes->setTextFormat(Qt::RichText);
    m_resumoLotes->setWordWrap(true);
    layLotes->addWidget(m_resumoLotes);
    auto *linhaLotes = new QHBoxLayout;
    m_planta = new QPushButton(QStringLiteral("Planta e lotes..."), lotes);
    m_planta->setToolTip(QStringLiteral("A planta do loteamento com um marcador em cada lote, na cor da situação; pôr a planta, marcar os "
                                        "lotes e abrir a ficha de cada um"));
    m_importarLotes = new QPushButton(QStringLiteral("Importar lotes..."), lotes);
    m_importarLotes->setToolTip(QStringLiteral("Cadastra os lotes de uma planilha (CSV): quadra; lote; área; declividade [; frente; fundos; valor]"));
    m_importarDesenho = new QPushButton(QStringLiteral("Importar o desenho dos lotes (DWG ou DXF)..."), lotes);
    m_importarDesenho->setToolTip(QStringLiteral("O desenho do topógrafo, em DWG ou DXF: cada lote pintado inteiro na planta, e a "
                                                 "localização (latitude e longitude) de cada lote"));
    m_limparDesenho = new QPushButton(QStringLiteral("Limpar o desenho..."), lotes);
    m_limparDesenho->setToolTip(QStringLiteral("Apaga o desenho importado (os contornos dos lotes e o fundo) e, se quiser, os lotes sem "
                                               "venda, para importar de novo do zero"));
    m_limparTudo = new QPushButton(QStringLiteral("Limpar tudo..."), lotes);
    // This is only the order on screen. The action numbers come from the acoes list at the end of
    // the constructor, where the plan button is last.
    for (QPushButton *b : {m_planta, m_importarLotes, m_importarDesenho, m_limparDesenho, m_limparTudo})
        linhaLotes->addWidget(b);
    linhaLotes->addStretch();
    layLotes->addLayout(linhaLotes);
    m_dicaLotes = new QLabel(lotes);
    m_dicaLotes->setTextFormat(Qt::RichText);
    m_dicaLotes->setWordWrap(true);
    m_dicaLotes->setStyleSheet(QStringLiteral("color: gray;"));
    layLotes->addWidget(m_dicaLotes);
    layLotes->addStretch();
    m_abasGrupo->addTab(lotes, QStringLiteral("Lotes"));

    // For the two combos that decide which rows and tabs are visible. The sheet is updated before
    // the signal goes out, so whoever receives mudou already finds it in its new shape.
    auto campos = [this]() {
        atualizarCampos();
        Q_EMIT mudou();
    };
    connect(m_tipoGrupo, &QComboBox::currentIndexChanged, this, campos);
    connect(m_modo, &QComboBox::currentIndexChanged, this, campos);
    // textEdited fires only when the user types or pastes, so the setText() below does not run
    // this handler again, and a CNPJ loaded by mostrar() is shown as it was stored.
    connect(m_cnpj, &QLineEdit::textEdited, this, [this]() {
        QString limpo;
        // Letters are kept as well as digits, in upper case; everything else, including
        // punctuation already there, is dropped and put back below. What exceeds 14 characters is
        // cut.
        for (const QChar c : m_cnpj->text().toUpper())
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
                limpo += c;
        limpo = limpo.left(14);
        QString formatado;
        // Each separator goes in just before the character at its position, so a partial number
        // never ends in one: "12" stays "12", "12ab3" becomes "12.AB3", and the full pattern is
        // 00.000.000/0000-00.
        for (int i = 0; i < limpo.size(); ++i) {
            if (i == 2 || i == 5)
                formatado += QLatin1Char('.');
            else if (i == 8)
                formatado += QLatin1Char('/');
            else if (i == 12)
                formatado += QLatin1Char('-');
            formatado += limpo.at(i);
        }
        // setText() moves the cursor to the end, so it is skipped when the text is already
        // formatted.
        if (formatado != m_cnpj->text())
            m_cnpj->setText(formatado);
    });
    // For the fields that do not change the layout: they only report the edit. textChanged and
    // valueChanged also fire when the code sets a new value, so loading a record can emit mudou
    // too.
    auto botoes = [this]() { Q_EMIT mudou(); };
    for (QLineEdit *e : {m_nome, m_cnpj, m_matriculaGrupo})
        connect(e, &QLineEdit::textChanged, this, botoes);
    connect(m_vencimento, &QSpinBox::valueChanged, this, botoes);
    for (QDoubleSpinBox *s : {m_fundo, m_multa, m_juros})
        connect(s, &QDoubleSpinBox::valueChanged, this, botoes);
    connect(m_enderecoGrupo, &EnderecoWidget::mudou, this, botoes);
    connect(m_observacoesGrupo, &QPlainTextEdit::textChanged, this, botoes);
    connect(m_divisao, &QComboBox::currentIndexChanged, this, botoes);
    connect(m_cotaPadrao, &CampoValor::valueChanged, this, botoes);
    connect(m_escolherSindico, &QPushButton::clicked, this, [this]() {
        const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o síndico"), 0, QString());
        // A result that is not positive leaves the current síndico as it is; removing one is the
        // work of the other button.
        if (id > 0) {
            idSindico = id;
            TextoPuro::rotulo(m_sindico, EscolherPessoa::nomeComDocumento(id));
            Q_EMIT mudou();
        }
    });
    connect(m_tirarSindico, &QPushButton::clicked, this, [this]() {
        // An id of 0 means no síndico, here and in grupo(). The label is changed along with it
        // because it is not tied to the id.
        idSindico = 0;
        m_sindico->setText(QStringLiteral("(nenhum)"));
        Q_EMIT mudou();
    });
    connect(m_contas, &QPushButton::clicked, this, &FichaGrupo::abrirContasDeRecebimento);
    connect(m_cadastrarNoGrupo, &QPushButton::clicked, this, &FichaGrupo::cadastrarNoGrupo);
    connect(m_configurarNota, &QPushButton::clicked, this, [this]() {
        if (NfseView *v = telaDaNota()) {
            v->configurar();
            // The summary is built from the stored configuration, so it is read again once the
            // configuration returns.
            mostrarResumos();
        }
    });
    connect(m_testarCertificado, &QPushButton::clicked, this, [this]() {
        if (NfseView *v = telaDaNota())
            v->testarCertificado();
    });
    // The position in this list is the number acaoDosLotes() receives: 0 imports lots, 1 imports
    // the drawing, 2 clears the drawing, 3 clears everything and 4, the plan, falls into the
    // default case. Keep the list and the switch in step.
    const QList<QPushButton *> acoes = {m_importarLotes, m_importarDesenho, m_limparDesenho, m_limparTudo, m_planta};
    for (int i = 0; i < acoes.size(); ++i)
        connect(acoes.at(i), &QPushButton::clicked, this, [this, i]() { acaoDosLotes(i); });
}

// Shows the tabs and rows that suit the type and the charging mode chosen on the sheet, saved or
// not. A hidden field keeps its content, so switching the type back and forth loses nothing;
// grupo() is what leaves out values that do not belong to the type.
void FichaGrupo::atualizarCampos()
{
    const QString tipo = tipoNaFicha();
    const bool condominio = tipo == QLatin1String("condominio");
    const bool loteamento = tipo == QLatin1String("loteamento");
    QFormLayout *form = m_formGrupo;
    QFormLayout *formCob = m_formCobranca;
    if (form) {
        form->setRowVisible(m_linhaSindico, condominio);
        form->setRowVisible(m_cnpj, condominio || loteamento);
        form->setRowVisible(m_matriculaGrupo, loteamento);
    }
    m_abasGrupo->setTabVisible(AbaCobranca, condominio);
    m_abasGrupo->setTabVisible(AbaRecebimento, condominio);
    m_abasGrupo->setTabVisible(AbaNota, condominio);
    m_abasGrupo->setTabVisible(AbaLotes, loteamento);
    // Apportioned quotas need a way of dividing and have no fixed amount; fixed quotas are the
    // reverse. So exactly one of the two rows is visible.
    const bool rateio = m_modo->currentData().toString() == QLatin1String("rateio");
    if (formCob) {
        formCob->setRowVisible(m_divisao, rateio);
        formCob->setRowVisible(m_cotaPadrao, !rateio);
    }
    // The example speaks of flats, blocks and rooms, which do not fit a lot, so a subdivision gets
    // an empty one.
    m_enderecoGrupo->definirExemploComplemento(loteamento ? QString() : QStringLiteral("ex.: apto 201, bloco B, sala 3"));
    m_importarLotes->setVisible(loteamento);
    m_planta->setVisible(loteamento);
    m_cadastrarNoGrupo->setText(condominio   ? QStringLiteral("Cadastrar uma unidade neste condomínio")
                                : loteamento ? QStringLiteral("Cadastrar um lote neste loteamento")
                                             : QStringLiteral("Cadastrar um imóvel neste prédio"));
}

// Accounts are tied to the id of the group, so an unsaved one gets a hint and a disabled button
// instead of a description.
void FichaGrupo::atualizarContas()
{
    if (!m_recebeEm)
        return;
    if (idAtual > 0) {
        TextoPuro::rotulo(m_recebeEm, ContasRecebimento::descrever(ContasRecebimento::padrao(idAtual)));
        m_contas->setEnabled(true);
    } else {
        m_recebeEm->setText(QStringLiteral("salve o condomínio para cadastrar as contas"));
        m_contas->setEnabled(false);
    }
}

// Opens the accounts of the saved group in a modal dialog; without an id there is nothing to
// attach them to and it returns silently.
void FichaGrupo::abrirContasDeRecebimento()
{
    if (idAtual <= 0)
        return;
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Contas de recebimento - ") + m_nome->text());
    dlg.resize(760, 420);
    auto *lay = new QVBoxLayout(&dlg);
    // The dialog lives on the stack and is the parent of the widget and the button, so they are
    // destroyed with it when the method returns.
    lay->addWidget(new ContasRecebimentoWidget(idAtual, &dlg), 1);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), &dlg);
    connect(fechar, &QPushButton::clicked, &dlg, &QDialog::accept);
    lay->addWidget(fechar, 0, Qt::AlignRight);
    dlg.exec();
    // Refreshed however the dialog was closed, since the default account may have changed inside
    // it.
    atualizarContas();
}

// For a building or a condominium, only asks through the signal for a new unit to be opened. For a
// subdivision it opens the lot sheet itself and emits gravouLote only when that returns true. The
// type is the one on the sheet; the button is enabled only for a saved group.
void FichaGrupo::cadastrarNoGrupo()
{
    if (tipoNaFicha() != QLatin1String("loteamento")) {
        Q_EMIT pediuNovaUnidade(idAtual);
        return;
    }
    if (LoteamentosTela::abrirLote(this, 0, idAtual, false))
        Q_EMIT gravouLote();
}

// Returns the invoice screen already set to this condominium, or null when the group is unsaved or
// the screen does not accept it. Callers must test the result; the second case has already shown
// its message to the user.
NfseView *FichaGrupo::telaDaNota()
{
    if (idAtual <= 0)
        return nullptr;
    // Created on first use, kept hidden and reused: only its configuration and its certificate
    // test are wanted here. As a child of the sheet, it is destroyed with it.
    if (!m_telaNota) {
        m_telaNota = new NfseView(this);
        m_telaNota->hide();
    }
    // The condominium is chosen again on every call, because the same screen serves whichever
    // group the sheet is showing.
    if (m_telaNota->escolherCondominio(idAtual))
        return m_telaNota;
    TextoPuro::informar(this, QStringLiteral("Nota fiscal"),
                             QStringLiteral("Este condomínio não está na lista da nota fiscal (está inativo?)."));
    return nullptr;
}

void FichaGrupo::mostrarAba(Aba aba)
{
    // A request for a tab hidden for the current type is ignored and the current one stays. The
    // visibility must therefore be up to date first, which mostrar() ensures through
    // atualizarCampos().
    if (m_abasGrupo->isTabVisible(aba))
        m_abasGrupo->setCurrentIndex(aba);
}

// Rewrites the summary labels from two sources: the quota text follows the fields as they are on
// the sheet, while the invoice and the lots are looked up by idAtual. For a building neither
// branch runs, and the tabs holding these labels are hidden.
void FichaGrupo::mostrarResumos()
{
    const QString tipo = tipoNaFicha();
    if (tipo == QLatin1String("condominio")) {
        QString texto;
        if (m_modo->currentData().toString() != QLatin1String("rateio"))
            texto = QStringLiteral("Cada unidade paga a <b>cota padrão</b>, a menos que tenha um valor próprio (em Condomínio → Cotas, "
                                   "coluna \"Cota do mês\").");
        else
            texto = QStringLiteral("A cota de cada mês é o total das <b>despesas rateáveis do mês anterior</b> (menu Condomínio → "
                                   "Despesas), dividido %1.")
                        .arg(m_divisao->currentData().toString() == QLatin1String("igual") ? QStringLiteral("em partes iguais")
                                                                                           : QStringLiteral("pela fração ideal"));
        // With 0 there is no reserve fund and the sentence is left out. Four significant digits
        // are enough for two decimals below 100: 12.75 is shown whole, with the decimal separator
        // of the locale.
        if (m_fundo->value() > 0)
            texto += QStringLiteral(" O <b>fundo de reserva</b> (%1%) sai separado na cobrança, sobre a cota.")
                         .arg(QLocale().toString(m_fundo->value(), 'g', 4));
        m_resumoCobranca->setText(texto);

        if (idAtual < 1) {
            m_resumoNota->setText(QStringLiteral("Salve o condomínio primeiro; depois, configure a nota aqui."));
        } else {
            const Nfse::Config c = Nfse::config(idAtual);
            // Test and production have separate counters, and the next number shown further down
            // is that of the environment in use.
            const bool producao = c.ambiente == QLatin1String("1");
            // The label is rich text, so stored values are escaped; otherwise a "<" or "&" in a
            // file name would be read as markup.
            QString n = QStringLiteral("<b>Ambiente:</b> ") + Nfse::nomeDoAmbiente(c.ambiente).toHtmlEscaped();
            n += QStringLiteral("<br><b>Certificado:</b> ");
            if (!c.certificado_arquivo.isEmpty())
                n += QFileInfo(c.certificado_arquivo).fileName().toHtmlEscaped()
                     + QStringLiteral(" (a senha é pedida na hora; nunca é guardada)");
            else
                n += QStringLiteral("<span style='color:#d64545'>ainda não escolhido</span>");
            n += QStringLiteral("<br><b>Município (IBGE):</b> ")
                 + (c.cod_municipio.isEmpty() ? QStringLiteral("—") : c.cod_municipio.toHtmlEscaped());
            n += QStringLiteral("<br><b>Série:</b> %1 · <b>próximo número:</b> %2")
                     .arg(c.serie.toHtmlEscaped())
                     .arg(producao ? c.proximo_producao : c.proximo_teste);
            n += QStringLiteral("<br><br>As notas do mês são emitidas no menu <b>Nota fiscal</b>.");
            m_resumoNota->setText(n);
        }
    }
    if (tipo == QLatin1String("loteamento")) {
        if (idAtual < 1) {
            m_resumoLotes->setText(QStringLiteral("Salve o loteamento primeiro; depois, ponha os lotes e a planta aqui."));
            return;
        }
        const QList<Loteamentos::Lote> lotes = Loteamentos::lotes(idAtual);
        if (lotes.isEmpty()) {
            m_resumoLotes->setText(QStringLiteral("Nenhum lote ainda: \"Importar lotes...\" (da planilha) ou \"Cadastrar um lote neste "
                                                  "loteamento\" (na aba Dados)."));
            return;
        }
        // Counts lots by situation key. A key that never occurs reads as 0 below, so every
        // situation is listed, even those without lots.
        QHash<QString, int> porSituacao;
        int marcados = 0;
        for (const Loteamentos::Lote &l : lotes) {
            porSituacao[l.situacao()]++;
            // A lot counts as marked only when both coordinates are zero or more; 0 is a valid
            // position at the edge. Of lots at (0.2, 0.5), (0, 0.4) and (-1, -1), two are marked.
            if (l.mapaX >= 0 && l.mapaY >= 0)
                ++marcados;
        }
        QStringList partes;
        for (const Loteamentos::Situacao &s : Loteamentos::situacoes())
            partes << QStringLiteral("<span style='color:%1'>●</span> %2").arg(s.cor.name(), Loteamentos::contarNaSituacao(porSituacao.value(s.chave), s));
        // The number of marked lots is shown only when there is a plan for them to be marked on.
        const bool planta = Loteamentos::carregarLoteamento(idAtual).temPlanta;
        const int contornos = int(Loteamentos::desenho(idAtual).contornos.size());
        QString texto = QStringLiteral("<b>%1</b>: %2<br>Planta: %3%4")
                            .arg(Fmt::contagem(lotes.size(), QStringLiteral("lote"), QStringLiteral("lotes")), partes.join(QStringLiteral(" · ")),
                                 planta ? QStringLiteral("sim") : QStringLiteral("ainda não (\"Planta e lotes...\")"),
                                 planta ? QStringLiteral(" · %1 de %2 lotes marcados nela").arg(Fmt::inteiro(marcados), Fmt::inteiro(lotes.size()))
                                        : QString());
        // The drawing is reported apart from the plan image, since a subdivision can have one
        // without the other.
        if (contornos > 0)
            texto += QStringLiteral("<br>Desenho dos lotes: %1 de %2 com o contorno").arg(Fmt::inteiro(contornos), Fmt::inteiro(lotes.size()));
        else
            texto += QStringLiteral("<br>Desenho dos lotes: ainda não (\"Importar o desenho dos lotes (DWG ou DXF)...\")");
        m_resumoLotes->setText(texto);
    }
}

// Sets the five lot buttons, their tooltips and the hint from the lock and from what is stored for
// the subdivision. The tooltips are rewritten each time because they also explain why a button is
// disabled, replacing those given in the constructor.
void FichaGrupo::atualizarBotoesDosLotes()
{
    const bool travado = m_travada;
    // The stored group is asked by its id, not the type combo: choosing "Loteamento" on the sheet
    // without saving does not enable these buttons.
    const bool guardado = idAtual > 0 && LoteamentosTela::ehLoteamento(idAtual);
    const bool usavel = guardado && !travado;
    const QString dicaAlterar = QStringLiteral("Para usar, clique em \"Alterar\".");
    // The plan needs only a saved subdivision and stays available while the sheet is locked,
    // unlike the four actions below.
    m_planta->setEnabled(guardado);
    if (usavel) {
        const bool temDesenho = !Loteamentos::desenho(idAtual).contornos.isEmpty();
        const int semVenda = int(Loteamentos::lotesSemVenda(idAtual).size());
        // The spreadsheet can be imported only while there are no unsold lots. With 3 of them and
        // no drawing, importing lots is off, while importing the drawing and clearing it are both
        // on.
        m_importarLotes->setEnabled(semVenda == 0);
        m_importarLotes->setToolTip(semVenda > 0
                                        ? QStringLiteral("O loteamento já tem lotes. Para importar a planilha de novo, use \"Limpar tudo...\" "
                                                         "(ou \"Limpar o desenho...\" marcando \"apagar os lotes sem venda\"). Para um lote "
                                                         "a mais: \"Cadastrar um lote neste loteamento\" (aba Dados).")
                                        : QStringLiteral("Cadastra os lotes de uma planilha (CSV): quadra; lote; área; declividade [; frente; "
                                                         "fundos; valor]"));
        m_importarDesenho->setEnabled(!temDesenho);
        m_importarDesenho->setToolTip(temDesenho ? QStringLiteral("O loteamento já tem o desenho. Para importar de novo, use \"Limpar o "
                                                                  "desenho...\" antes.")
                                                 : QStringLiteral("O desenho do topógrafo, em DWG ou DXF: cada lote pintado inteiro na "
                                                                  "planta, e a localização (latitude e longitude) de cada lote"));
        // Unsold lots are enough to enable this even without a drawing, because the same action
        // can also delete them.
        m_limparDesenho->setEnabled(temDesenho || semVenda > 0);
        m_limparDesenho->setToolTip(QStringLiteral("Apaga o desenho importado (os contornos dos lotes e o fundo) e, se quiser, os lotes sem "
                                                   "venda, para importar de novo do zero"));
        m_limparTudo->setEnabled(LoteamentosTela::temAlgoParaLimpar(idAtual));
        m_limparTudo->setToolTip(QStringLiteral("Para começar de novo: apaga o desenho, a planta e os lotes sem venda. Ficam o nome, o "
                                                "endereço, o CNPJ, a matrícula e os lotes com venda ou registro ligado."));
    } else {
        // The same tooltip serves both an unsaved group and a locked one.
        for (QPushButton *b : {m_importarLotes, m_importarDesenho, m_limparDesenho, m_limparTudo}) {
            b->setEnabled(false);
            b->setToolTip(dicaAlterar);
        }
    }
    // The hint changes with the lock. While editing, it warns that these actions are already
    // stored when they return, so cancelling the sheet does not undo them. Without a saved
    // subdivision it is empty.
    if (guardado)
        m_dicaLotes->setText(travado ? QStringLiteral("Para importar ou limpar, clique em <b>Alterar</b>. A planta e a ficha de cada lote "
                                                      "abrem sem ele.")
                                     : QStringLiteral("Importar e limpar gravam na hora (cada um pede confirmação antes): o "
                                                      "<b>Cancelar</b> não desfaz."));
    else
        m_dicaLotes->clear();
}

// Runs the lot action of the given number, as ordered in the constructor's list, and emits
// gravouLotes only if something may have changed.
void FichaGrupo::acaoDosLotes(int qual)
{
    const int id = idAtual;
    bool mudouAlgo = false;
    switch (qual) {
    case 0:
        mudouAlgo = LoteamentosTela::importarLotes(this, id);
        break;
    case 1:
        mudouAlgo = LoteamentosTela::importarDesenho(this, id);
        break;
    case 2:
        mudouAlgo = LoteamentosTela::limparDesenho(this, id);
        break;
    case 3:
        mudouAlgo = LoteamentosTela::limparTudo(this, id);
        break;
    default:
        // No result is taken from the plan, where lots can be marked and edited, so it is treated
        // as having changed something every time it closes.
        LoteamentosTela::abrirPlanta(this, id);
        mudouAlgo = true;
        break;
    }
    if (mudouAlgo)
        Q_EMIT gravouLotes();
}

// ---------------------------------------------------------------- o registro

QString FichaGrupo::tipoNaFicha() const { return m_tipoGrupo->currentData().toString(); }

void FichaGrupo::limpar()
{
    // An empty record with id 0 goes through the same path as a stored one, so no field, síndico
    // or summary of the previous group is left behind.
    mostrar(0, Imoveis::Grupo());
    m_abasGrupo->setCurrentIndex(AbaDados);
}

// Loads a record into the sheet; id 0 means a new group. idAtual is set first because the accounts
// and the summaries are looked up by it. The type, the name and other fields keep their signals
// on, so mudou may be emitted while some fields still hold the previous record, and a receiver
// must cope with that. Neither the lock nor the lot buttons change here: travar() does that.
void FichaGrupo::mostrar(int id, const Imoveis::Grupo &g)
{
    idAtual = id;
    selecionarPorDado(m_tipoGrupo, g.tipo);
    m_nome->setText(g.nome);
    m_cnpj->setText(g.cnpj);
    idSindico = g.idSindico;
    TextoPuro::rotulo(m_sindico, idSindico < 1 ? QStringLiteral("(nenhum)") : EscolherPessoa::nomeComDocumento(idSindico));
    // A day outside the range is brought to the nearest limit: 31 becomes 28 and 0 becomes 1.
    // grupo() then returns the adjusted day.
    m_vencimento->setValue(std::clamp(g.diaVencimento, 1, 28));
    const Condominio::Config &regra = g.cobranca;
    // These signals are held back so that filling the charging rules does not announce an edit for
    // each field. The list must cover every widget set before the signals are turned back on.
    const QList<QWidget *> cobranca = {m_modo, m_divisao, m_cotaPadrao, m_fundo, m_multa, m_juros};
    for (QWidget *w : cobranca)
        w->blockSignals(true);
    // Any mode other than "rateio", an empty one included, becomes the fixed quota; the division
    // falls back to the ideal fraction in the same way.
    m_modo->setCurrentIndex(regra.modo == QLatin1String("rateio") ? 1 : 0);
    m_divisao->setCurrentIndex(regra.divisao == QLatin1String("igual") ? 1 : 0);
    // The field works in whole cents and a negative quota is shown as zero. grupo() does the
    // reverse: 150.50 goes in as 15050 and comes back as 150.5.
    m_cotaPadrao->definirCentavos(Dinheiro::centavos(std::max(regra.cota_padrao, 0.0)));
    m_fundo->setValue(regra.fundo_reserva_pct);
    m_multa->setValue(regra.multa_pct);
    m_juros->setValue(regra.juros_mes_pct);
    for (QWidget *w : cobranca)
        w->blockSignals(false);
    atualizarContas();
    // For a new group the address widget is cleared and any address in the record is ignored. The
    // keys used here are the ones grupo() reads back.
    if (id > 0)
        m_enderecoGrupo->definir({{QStringLiteral("cep"), g.cep},
                                  {QStringLiteral("endereco"), g.endereco},
                                  {QStringLiteral("nr"), g.nr},
                                  {QStringLiteral("complemento"), g.complemento},
                                  {QStringLiteral("bairro"), g.bairro},
                                  {QStringLiteral("cidade"), g.cidade},
                                  {QStringLiteral("uf"), g.uf}});
    else
        m_enderecoGrupo->limpar();
    m_observacoesGrupo->setPlainText(g.observacoes);
    m_matriculaGrupo->setText(g.matricula);
    // Needed even though the type combo may already have called it: the mode was set with its
    // signals blocked, and a combo that keeps its index emits nothing. The summaries come last, as
    // they read the fields just filled.
    atualizarCampos();
    mostrarResumos();
}

// Builds a record from the widgets without checking it; conferir() does the checking. The id is
// not part of what is filled in here: it stays in idAtual.
Imoveis::Grupo FichaGrupo::grupo() const
{
    Imoveis::Grupo g;
    const QMap<QString, QString> e = m_enderecoGrupo->valores();
    g.cep = e.value(QStringLiteral("cep"));
    g.endereco = e.value(QStringLiteral("endereco"));
    g.nr = e.value(QStringLiteral("nr"));
    g.complemento = e.value(QStringLiteral("complemento"));
    g.bairro = e.value(QStringLiteral("bairro"));
    g.cidade = e.value(QStringLiteral("cidade"));
    g.uf = e.value(QStringLiteral("uf"));
    g.tipo = tipoNaFicha();
    const bool condominio = g.tipo == QLatin1String("condominio");
    const bool loteamento = g.tipo == QLatin1String("loteamento");
    // simplified() also reduces inner runs of spaces to one: "  Solar   Norte " becomes "Solar
    // Norte".
    g.nome = m_nome->text().simplified();
    // Fields hidden for the type may still hold text, so the type decides what goes out: a
    // building carries no CNPJ, and only a condominium has a síndico.
    g.cnpj = condominio || loteamento ? m_cnpj->text().trimmed() : QString();
    g.idSindico = condominio ? idSindico : 0;
    g.diaVencimento = m_vencimento->value();
    g.observacoes = m_observacoesGrupo->toPlainText().trimmed();
    // For the other types the charging rules stay as a new record has them, whatever the hidden
    // tab holds. The due day above is copied for every type.
    if (condominio) {
        g.cobranca.modo = m_modo->currentData().toString();
        g.cobranca.divisao = m_divisao->currentData().toString();
        g.cobranca.cota_padrao = m_cotaPadrao->centavos() / 100.0;
        g.cobranca.fundo_reserva_pct = m_fundo->value();
        g.cobranca.multa_pct = m_multa->value();
        g.cobranca.juros_mes_pct = m_juros->value();
    }
    if (loteamento)
        g.matricula = m_matriculaGrupo->text().trimmed();
    return g;
}

// Locks the sheet for reading or opens it for editing. It must run again after the id changes,
// since part of the enabling depends on idAtual.
void FichaGrupo::travar(bool travada)
{
    m_travada = travada;
    // Text fields become read-only rather than disabled, so their content can still be selected
    // and copied. The combos, spin boxes and síndico buttons below are disabled instead.
    for (QLineEdit *e : {m_nome, m_cnpj, m_matriculaGrupo})
        e->setReadOnly(travada);
    m_enderecoGrupo->setSomenteLeitura(travada);
    m_observacoesGrupo->setReadOnly(travada);
    for (QWidget *w : std::initializer_list<QWidget *>{m_tipoGrupo, m_vencimento, m_escolherSindico, m_tirarSindico, m_modo,
                                                       m_divisao, m_cotaPadrao, m_fundo, m_multa, m_juros})
        w->setEnabled(!travada);
    // These work the other way round from the fields: they are enabled only while the sheet is
    // locked and the group is saved, as they act on the stored group and not on an edit in
    // progress.
    for (QPushButton *b : {m_configurarNota, m_testarCertificado, m_cadastrarNoGrupo})
        b->setEnabled(travada && idAtual > 0);
    // Comes after m_travada is set, because it reads the lock from there.
    atualizarBotoesDosLotes();
}

// Returns the message of the first problem found, in the order name, CNPJ, address, or an empty
// string when all is well. It shows nothing itself; foco, if given, receives the field to focus
// and is left untouched on success.
QString FichaGrupo::conferir(QWidget **foco) const
{
    auto recusa = [foco](QWidget *campo, const QString &texto) {
        if (foco)
            *foco = campo;
        return texto;
    };
    const QString tipo = tipoNaFicha();
    if (m_nome->text().trimmed().isEmpty())
        return recusa(m_nome, QStringLiteral("Preencha o nome do prédio / condomínio / loteamento."));
    // An empty CNPJ is accepted; one that is filled in must be valid. For a building it is not
    // checked, because the field is hidden and grupo() leaves it out, so the user is never stopped
    // by something out of sight.
    if ((tipo == QLatin1String("condominio") || tipo == QLatin1String("loteamento")) && !m_cnpj->text().trimmed().isEmpty()
        && !Fmt::validarCnpj(m_cnpj->text().trimmed()))
        return recusa(m_cnpj, QStringLiteral("O CNPJ não confere. Confira os números."));
    QString msg;
    // The address widget both points to its invalid field and supplies the message for it.
    if (QWidget *campo = m_enderecoGrupo->campoInvalido(&msg))
        return recusa(campo, msg);
    return QString();
}

// Separate from conferir() because the user may overrule it. Returns true when saving can go on:
// the group is not a condominium, the fine is within the limit, or the user accepted it.
bool FichaGrupo::confirmarMulta()
{
    if (tipoNaFicha() != QLatin1String("condominio"))
        return true;
    const double multa = m_multa->value();
    // Exactly 2% passes without a question; 2.01% already asks.
    if (multa <= 2)
        return true;
    // "No" is the default button, so pressing Enter without reading does not accept the higher
    // fine.
    if (TextoPuro::perguntar(this, QStringLiteral("Imóveis"),
                              QStringLiteral("A multa de %1% passa do limite do Código Civil para condomínio (2%, art. 1.336, § 1º)."
                                             "\n\nGravar assim mesmo?")
                                  .arg(QLocale().toString(multa, 'g', 4)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        return true;
    // After a refusal the tab with the fine is brought forward, so the user lands where it can be
    // corrected.
    m_abasGrupo->setCurrentIndex(AbaCobranca);
    return false;
}

void FichaGrupo::focarNome() { m_nome->setFocus(); }

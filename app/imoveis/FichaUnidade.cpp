/*
 * Loads a property record into editable fields and builds a record back from what they hold.
 * mostrar() fills the form from an existing Imoveis::Unidade and limpar() blanks it for a new one;
 * one of them has to run after construction, because the constructor leaves the group combo empty.
 * Edits by the user end in the mudou signal, and the caller then uses conferir() to get the first
 * problem and unidade() to collect the values. The group chosen, the lock flag and the work status
 * decide which fields are visible, enabled or kept in the record. The captador lives in idCaptador
 * and the owners live in the table rows, so both are read from there when the record is built.
 */
#include "imoveis/FichaUnidade.h"

#include "comum/digitos/CampoDeDigitos.h"

#include "banco/CfgApp.h"
#include "comuns/CampoData.h"
#include "comuns/Dinheiro.h"
#include "comuns/EnderecoWidget.h"
#include "comuns/TextoPuro.h"
#include "imoveis/CamposDaFicha.h"
#include "imoveis/PartesDosDonos.h"
#include "pessoas/EscolherPessoa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Each item of the group combo carries two values: the group id in Qt::UserRole, which addItem()
// and currentData() use by default, and the group type in this next role. Keeping them apart lets
// atualizarCampos() recognise a condominium without another query.
constexpr int kTipoDoGrupo = Qt::UserRole + 1;

// QString::number writes a dot as the decimal separator whatever the system locale is. The map
// link needs that, since a comma there already separates latitude from longitude.
QString dec(double v, int casas) { return QString::number(v, 'f', casas); }

} // namespace

using CamposDaFicha::novoDecimal;
using CamposDaFicha::novoForm;
using CamposDaFicha::selecionarPorDado;

// Builds all the widgets first and connects the signals at the end, so filling the combos here
// emits nothing. Visibility that depends on the data is not settled here: it comes from
// atualizarCampos(), atualizarCamposDeVenda() and mostrarCaptador(), which mostrar() and limpar()
// both call.
FichaUnidade::FichaUnidade(QWidget *parent)
    : QWidget(parent)
{
    auto *ficha = this;
    setObjectName(QStringLiteral("fichaImovel"));
    auto *lay = new QVBoxLayout(ficha);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *form = novoForm();
    lay->addLayout(form);

    m_tipo = new QComboBox(ficha);
    m_tipo->setObjectName(QStringLiteral("tipoImovel"));
    // The second half of each pair is the text on screen and the first is the code kept as item
    // data. unidade() stores the code, so a label can be reworded without touching saved records.
    for (const auto &p : Imoveis::tipos())
        m_tipo->addItem(p.second, p.first);
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    m_identificacao = new QLineEdit(ficha);
    m_identificacao->setObjectName(QStringLiteral("identificacao"));
    m_identificacao->setPlaceholderText(QStringLiteral("ex.: Sala 3, Apto 201, Casa da Rua das Flores, Barracão 2"));
    m_identificacao->setToolTip(QStringLiteral("O nome curto do imóvel: é assim que ele aparece nas listas, nos avisos e nos recibos"));
    form->addRow(QStringLiteral("Identificação:"), m_identificacao);
    m_grupo = new QComboBox(ficha);
    m_grupo->setObjectName(QStringLiteral("grupoDoImovel"));
    m_grupo->setToolTip(QStringLiteral("O prédio ou condomínio de que o imóvel faz parte (ou nenhum, se for avulso)"));
    form->addRow(QStringLiteral("Prédio / condomínio:"), m_grupo);
    m_mesmoEndereco = new QCheckBox(QStringLiteral("Mesmo endereço do prédio / condomínio"), ficha);
    m_mesmoEndereco->setObjectName(QStringLiteral("mesmoEndereco"));
    form->addRow(QString(), m_mesmoEndereco);
    // The label is a member, rather than plain text given to addRow(), because atualizarCampos()
    // has to hide it together with its field. The label of the ideal fraction is kept for the same
    // reason.
    m_rotuloComplemento = new QLabel(QStringLiteral("Complemento:"), ficha);
    m_complemento = new QLineEdit(ficha);
    m_complemento->setObjectName(QStringLiteral("complementoNoGrupo"));
    m_complemento->setPlaceholderText(QStringLiteral("ex.: sala 3, apto 201, bloco B"));
    form->addRow(m_rotuloComplemento, m_complemento);
    m_endereco = new EnderecoWidget(true, ficha);
    m_endereco->setObjectName(QStringLiteral("enderecoImovel"));
    form->addRow(m_endereco);

    auto *linhaArea = new QHBoxLayout;
    m_area = novoDecimal(ficha, 9999999, 2, QStringLiteral(" m²"), 160);
    m_mobiliado = new QCheckBox(QStringLiteral("Mobiliado"), ficha);
    linhaArea->addWidget(m_area);
    linhaArea->addSpacing(16);
    linhaArea->addWidget(m_mobiliado);
    linhaArea->addStretch();
    form->addRow(QStringLiteral("Área privativa / útil:"), linhaArea);

    auto *linhaComodos = new QHBoxLayout;
    // The order matters: the spin boxes are created in a loop and then handed to the members by
    // position, so index 0 must stay the bedrooms and index 4 the parking spaces. Inserting an
    // entry in the middle means renumbering the assignments below. The number in each pair is the
    // highest count accepted.
    const QList<QPair<QString, int>> comodos = {{QStringLiteral("Quartos"), 20}, {QStringLiteral("Suítes"), 20},
                                                {QStringLiteral("Banheiros"), 20}, {QStringLiteral("Salas"), 20},
                                                {QStringLiteral("Vagas"), 50}};
    QList<QSpinBox *> contadores;
    for (int i = 0; i < comodos.size(); ++i) {
        if (i > 0)
            linhaComodos->addSpacing(10);
        linhaComodos->addWidget(new QLabel(comodos.at(i).first + QLatin1Char(':'), ficha));
        auto *s = new QSpinBox(ficha);
        s->setRange(0, comodos.at(i).second);
        linhaComodos->addWidget(s);
        contadores << s;
    }
    linhaComodos->addStretch();
    m_quartos = contadores.at(0);
    m_suites = contadores.at(1);
    m_banheiros = contadores.at(2);
    m_salas = contadores.at(3);
    m_vagas = contadores.at(4);
    form->addRow(QStringLiteral("Cômodos:"), linhaComodos);
    m_matricula = new QLineEdit(ficha);
    m_matricula->setToolTip(QStringLiteral("Número da matrícula no Registro de Imóveis (vai para o contrato)"));
    form->addRow(QStringLiteral("Matrícula:"), m_matricula);
    m_iptu = new QLineEdit(ficha);
    form->addRow(QStringLiteral("Inscrição do IPTU:"), m_iptu);
    m_rotuloFracao = new QLabel(QStringLiteral("Fração ideal:"), ficha);
    m_fracao = novoDecimal(ficha, 100, 4, QStringLiteral(" %"), 160);
    m_fracao->setToolTip(QStringLiteral("A parte da unidade no condomínio (está na convenção). Serve para o rateio das despesas."));
    form->addRow(m_rotuloFracao, m_fracao);

    lay->addSpacing(6);
    auto *venda = new QGroupBox(QStringLiteral("Venda e anúncio"), ficha);
    auto *formVenda = novoForm();
    venda->setLayout(formVenda);
    auto *linhaAreas = new QHBoxLayout;
    // Also matched by position with the three members assigned after the loop; the order here and
    // the indexes there must change together.
    const QList<QPair<QString, QString>> areas = {{QStringLiteral("Total:"), QStringLiteral(" m²")},
                                                  {QStringLiteral("Terreno:"), QStringLiteral(" m²")},
                                                  {QStringLiteral("Frente:"), QStringLiteral(" m")}};
    QList<QDoubleSpinBox *> camposArea;
    for (int i = 0; i < areas.size(); ++i) {
        if (i > 0)
            linhaAreas->addSpacing(10);
        linhaAreas->addWidget(new QLabel(areas.at(i).first, venda));
        auto *s = novoDecimal(venda, 99999999, 2, areas.at(i).second, 150);
        linhaAreas->addWidget(s);
        camposArea << s;
    }
    linhaAreas->addStretch();
    m_areaTotal = camposArea.at(0);
    m_areaTotal->setToolTip(QStringLiteral("A área total (com as áreas comuns, garagem...), como na matrícula"));
    m_areaTerreno = camposArea.at(1);
    m_frente = camposArea.at(2);
    m_frente->setToolTip(QStringLiteral("A frente do terreno, em metros"));
    formVenda->addRow(QStringLiteral("Outras áreas:"), linhaAreas);

    auto *linhaObra = new QHBoxLayout;
    m_obra = new QComboBox(venda);
    m_obra->setObjectName(QStringLiteral("situacaoObra"));
    for (const auto &p : Imoveis::situacoesDaObra())
        m_obra->addItem(p.second, p.first);
    linhaObra->addWidget(m_obra);
    linhaObra->addSpacing(10);
    // The percentage and the delivery date share one container so that a single setVisible() shows
    // or hides both, according to the work status.
    m_obraExtra = new QWidget(venda);
    auto *extra = new QHBoxLayout(m_obraExtra);
    extra->setContentsMargins(0, 0, 0, 0);
    m_obraPct = new QSpinBox(m_obraExtra);
    m_obraPct->setRange(0, 100);
    m_obraPct->setSuffix(QStringLiteral(" % pronta"));
    extra->addWidget(m_obraPct);
    extra->addSpacing(10);
    extra->addWidget(new QLabel(QStringLiteral("Entrega:"), m_obraExtra));
    m_entrega = new QLineEdit(m_obraExtra);
    m_entrega->setObjectName(QStringLiteral("entrega"));
    // O mês e o ano só de dígitos, com a barra no lugar: a máscara perdia dígitos quando clicada no meio
    OndrelDigitos::usarNoCampo(m_entrega, 6, QStringLiteral("##/####"));
    m_entrega->setMaximumWidth(90);
    m_entrega->setToolTip(QStringLiteral("O mês e o ano da entrega (ex.: 06/2027)"));
    extra->addWidget(m_entrega);
    linhaObra->addWidget(m_obraExtra);
    linhaObra->addStretch();
    formVenda->addRow(QStringLiteral("Situação:"), linhaObra);

    auto *linhaAceita = new QHBoxLayout;
    for (const auto &p : Imoveis::formasAceitas()) {
        auto *c = new QCheckBox(p.second, venda);
        // The code travels in the "codigo" property of the check box. mostrar() looks it up to
        // tick the box and unidade() reads it back, so the visible text plays no part in what is
        // saved.
        c->setProperty("codigo", p.first);
        linhaAceita->addWidget(c);
        m_formas << c;
    }
    linhaAceita->addStretch();
    formVenda->addRow(QStringLiteral("Aceita:"), linhaAceita);

    auto *caixaCarac = new QWidget(venda);
    auto *layCarac = new QVBoxLayout(caixaCarac);
    layCarac->setContentsMargins(0, 0, 0, 0);
    // The boxes sit on a panel of their own because montarCaracteristicas() discards and recreates
    // them, while the button that edits the list stays where it is.
    m_painelCaracteristicas = new QWidget(caixaCarac);
    m_painelCaracteristicas->setObjectName(QStringLiteral("painelCaracteristicas"));
    m_gradeCaracteristicas = new QGridLayout(m_painelCaracteristicas);
    m_gradeCaracteristicas->setContentsMargins(0, 0, 0, 0);
    m_gradeCaracteristicas->setHorizontalSpacing(16);
    layCarac->addWidget(m_painelCaracteristicas);
    m_editarLista = new QPushButton(QStringLiteral("Editar a lista..."), caixaCarac);
    m_editarLista->setToolTip(QStringLiteral("Acrescentar, renomear, mudar a ordem ou esconder as características (vale para todos os imóveis)"));
    layCarac->addWidget(m_editarLista, 0, Qt::AlignLeft);
    formVenda->addRow(QStringLiteral("Características:"), caixaCarac);

    auto *linhaMapa = new QHBoxLayout;
    m_mapa = new QLineEdit(venda);
    m_mapa->setObjectName(QStringLiteral("mapa"));
    m_mapa->setPlaceholderText(QStringLiteral("ex.: -27.217210, -52.031083"));
    m_mapa->setToolTip(QStringLiteral("A posição do imóvel no mapa (latitude, longitude).<br>No Google Maps: clique com o botão direito "
                                      "em cima do imóvel e clique nos números que aparecem (eles são copiados); depois cole aqui."));
    auto *verMapa = new QPushButton(QStringLiteral("Ver no mapa"), venda);
    verMapa->setToolTip(QStringLiteral("Abre o Google Maps nesta posição, para conferir"));
    linhaMapa->addWidget(m_mapa, 1);
    linhaMapa->addWidget(verMapa);
    formVenda->addRow(QStringLiteral("Mapa:"), linhaMapa);
    lay->addWidget(venda);

    auto *captacao = new QGroupBox(QStringLiteral("Captação (só para a imobiliária: não vai ao site)"), ficha);
    auto *formCapt = novoForm();
    captacao->setLayout(formCapt);
    auto *linhaCapt = new QHBoxLayout;
    m_captador = new QLabel(captacao);
    m_captador->setObjectName(QStringLiteral("captador"));
    m_escolherCaptador = new QPushButton(QStringLiteral("Escolher..."), captacao);
    m_semCaptador = new QPushButton(QStringLiteral("Sem captador"), captacao);
    linhaCapt->addWidget(m_captador, 1);
    linhaCapt->addWidget(m_escolherCaptador);
    linhaCapt->addWidget(m_semCaptador);
    formCapt->addRow(QStringLiteral("Captador:"), linhaCapt);
    auto *linhaExcl = new QHBoxLayout;
    m_exclusividade = new QCheckBox(QStringLiteral("Com exclusividade até"), captacao);
    // Six months from today is only the date suggested when there is no exclusivity; mostrar() and
    // limpar() put the same suggestion back. It reaches the record only if the check box is
    // ticked.
    m_exclusividadeAte = new CampoData(QDate::currentDate().addMonths(6), captacao);
    m_exclusividadeAte->setObjectName(QStringLiteral("exclusividadeAte"));
    linhaExcl->addWidget(m_exclusividade);
    linhaExcl->addWidget(m_exclusividadeAte);
    linhaExcl->addStretch();
    formCapt->addRow(QStringLiteral("Exclusividade:"), linhaExcl);
    m_comissao = novoDecimal(captacao, 100, 2, QStringLiteral(" %"), 120);
    m_comissao->setToolTip(QStringLiteral("A comissão de venda combinada com o proprietário (sugestão para a venda)"));
    formCapt->addRow(QStringLiteral("Comissão de venda:"), m_comissao);
    lay->addWidget(captacao);

    lay->addSpacing(6);
    auto *linhaDonos = new QHBoxLayout;
    auto *rotuloDonos = new QLabel(QStringLiteral("<b>Proprietário(s)</b>"), ficha);
    rotuloDonos->setTextFormat(Qt::RichText);
    linhaDonos->addWidget(rotuloDonos);
    linhaDonos->addSpacing(12);
    m_adicionarProprietario = new QPushButton(QStringLiteral("Adicionar proprietário"), ficha);
    m_retirarProprietario = new QPushButton(QStringLiteral("Retirar"), ficha);
    m_retirarProprietario->setToolTip(QStringLiteral("Retira da lista o proprietário escolhido"));
    linhaDonos->addWidget(m_adicionarProprietario);
    linhaDonos->addWidget(m_retirarProprietario);
    linhaDonos->addStretch();
    lay->addLayout(linhaDonos);
    m_proprietarios = new QTableWidget(0, 2, ficha);
    m_proprietarios->setObjectName(QStringLiteral("tabelaProprietarios"));
    m_proprietarios->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Parte")});
    m_proprietarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_proprietarios->setSelectionMode(QAbstractItemView::SingleSelection);
    // The name cannot be typed over. The parts can still be changed, because they are spin boxes
    // placed in the cells and not text edited by the table.
    m_proprietarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_proprietarios->verticalHeader()->hide();
    m_proprietarios->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // O cabeçalho e três linhas inteiras, sempre: só com o máximo, a ficha numa área de rolagem deixava a tabela no
    // mínimo dela, uma linha e meia
    m_proprietarios->setFixedHeight(m_proprietarios->horizontalHeader()->sizeHint().height()
                                    + 3 * m_proprietarios->verticalHeader()->defaultSectionSize()
                                    + 2 * m_proprietarios->frameWidth());
    lay->addWidget(m_proprietarios);
    auto *formObs = novoForm();
    m_observacoes = new QPlainTextEdit(ficha);
    m_observacoes->setMaximumHeight(80);
    formObs->addRow(QStringLiteral("Observações:"), m_observacoes);
    lay->addLayout(formObs);
    lay->addStretch();

    montarCaracteristicas({});

    // For the changes that alter which address and fraction fields apply. The fields are refreshed
    // before mudou goes out, so a listener that calls conferir() or unidade() right away finds
    // m_usaEnderecoDoGrupo and m_grupoEhCondominio up to date.
    auto campos = [this]() {
        atualizarCampos();
        Q_EMIT mudou();
    };
    // Same order for the work status and the exclusivity: first adjust the dependent fields, then
    // tell the listeners.
    auto venda2 = [this]() {
        atualizarCamposDeVenda();
        Q_EMIT mudou();
    };
    connect(m_grupo, &QComboBox::currentIndexChanged, this, campos);
    connect(m_mesmoEndereco, &QCheckBox::toggled, this, campos);
    connect(m_obra, &QComboBox::currentIndexChanged, this, venda2);
    connect(m_exclusividade, &QCheckBox::toggled, this, venda2);
    connect(m_adicionarProprietario, &QPushButton::clicked, this, &FichaUnidade::adicionarProprietario);
    connect(m_retirarProprietario, &QPushButton::clicked, this, &FichaUnidade::removerProprietario);
    connect(m_editarLista, &QPushButton::clicked, this, [this]() {
        // The ticks are read before the dialog opens, since the rebuild destroys the boxes that
        // hold them. Ticks not yet saved therefore survive a change to the list; if the dialog
        // reports no change, the boxes are left alone.
        const QList<QString> marcadas = caracteristicasMarcadas();
        if (Imoveis::editarCaracteristicas(this))
            montarCaracteristicas(marcadas);
    });
    connect(verMapa, &QPushButton::clicked, this, &FichaUnidade::verNoMapa);
    connect(m_escolherCaptador, &QPushButton::clicked, this, [this]() {
        const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o captador (o corretor que trouxe o imóvel)"), 0, QString());
        // Without a positive id the current captador stays as it is; removing one is done by the
        // other button.
        if (id > 0) {
            idCaptador = id;
            mostrarCaptador();
            Q_EMIT mudou();
        }
    });
    connect(m_semCaptador, &QPushButton::clicked, this, [this]() {
        idCaptador = 0;
        mostrarCaptador();
        Q_EMIT mudou();
    });
    // For fields on which no other field depends: they only announce the change. The boxes for the
    // characteristics and the spin boxes of the owners are missing from these lists because they
    // are recreated often, and each is connected where it is created.
    auto botoes = [this]() { Q_EMIT mudou(); };
    for (QLineEdit *e : {m_identificacao, m_complemento, m_matricula, m_iptu, m_entrega, m_mapa})
        connect(e, &QLineEdit::textChanged, this, botoes);
    connect(m_tipo, &QComboBox::currentIndexChanged, this, botoes);
    connect(m_endereco, &EnderecoWidget::mudou, this, botoes);
    for (QDoubleSpinBox *s : {m_area, m_fracao, m_areaTotal, m_areaTerreno, m_frente, m_comissao})
        connect(s, &QDoubleSpinBox::valueChanged, this, botoes);
    for (QSpinBox *s : {m_quartos, m_suites, m_banheiros, m_salas, m_vagas, m_obraPct})
        connect(s, &QSpinBox::valueChanged, this, botoes);
    connect(m_mobiliado, &QCheckBox::toggled, this, botoes);
    for (QCheckBox *c : m_formas)
        connect(c, &QCheckBox::toggled, this, botoes);
    connect(m_exclusividadeAte, &QDateEdit::dateChanged, this, botoes);
    connect(m_observacoes, &QPlainTextEdit::textChanged, this, botoes);
}

// Refills the combo without selecting the group of the property: with signals blocked, neither the
// visible fields nor the listeners follow the change. The caller must then choose the item and
// call atualizarCampos(), as mostrar() and limpar() do.
void FichaUnidade::preencherComboGrupos(int grupoDaUnidade)
{
    // Clearing and adding items changes the current index, which would run atualizarCampos() and
    // emit mudou over a half-filled list. The previous blocking state is kept and restored at the
    // end, so a block already set by a caller is not lifted.
    const bool bloqueado = m_grupo->blockSignals(true);
    m_grupo->clear();
    // Id 0 stands for no group and always sits at index 0; limpar() falls back to that index and
    // the other methods test for ids of 1 or more.
    m_grupo->addItem(QStringLiteral("Nenhum (imóvel avulso)"), 0);
    // O grupo da própria unidade entra mesmo inativo: sem ele, salvar a tornaria avulsa.
    for (const Imoveis::ItemDeGrupo &g : Imoveis::grupos(true, grupoDaUnidade)) {
        QString texto = g.nome;
        if (g.tipo == QLatin1String("condominio"))
            texto += QStringLiteral(" (condomínio)");
        if (!g.ativo)
            texto += QStringLiteral(" (inativo)");
        m_grupo->addItem(texto, g.id);
        m_grupo->setItemData(m_grupo->count() - 1, g.tipo, kTipoDoGrupo);
    }
    m_grupo->blockSignals(bloqueado);
}

// Settles which address the property uses and whether the ideal fraction applies, and keeps both
// answers in members. conferir() relies on m_usaEnderecoDoGrupo and unidade() on
// m_grupoEhCondominio, so this must run after any change of group made with signals blocked.
void FichaUnidade::atualizarCampos()
{
    const int grupo = m_grupo->currentData().toInt();
    bool mesmo = false;
    m_grupoEhCondominio = false;
    if (grupo >= 1) {
        m_grupoEhCondominio = m_grupo->currentData(kTipoDoGrupo).toString() == QLatin1String("condominio");
        // The check box counts only when there is a group. With none it is hidden but may still be
        // ticked, and a property on its own must show its own address.
        mesmo = m_mesmoEndereco->isChecked();
    }
    m_mesmoEndereco->setVisible(grupo >= 1);
    m_usaEnderecoDoGrupo = grupo >= 1 && mesmo;
    m_endereco->setVisible(!m_usaEnderecoDoGrupo);
    m_rotuloComplemento->setVisible(m_usaEnderecoDoGrupo);
    m_complemento->setVisible(m_usaEnderecoDoGrupo);
    m_rotuloFracao->setVisible(m_grupoEhCondominio);
    m_fracao->setVisible(m_grupoEhCondominio);
}

// The date can be edited only if the exclusivity box is both ticked and enabled. Testing
// isEnabled() brings in the lock applied by travar(), which does not switch off the date itself.
void FichaUnidade::atualizarCamposDeVenda()
{
    m_obraExtra->setVisible(m_obra->currentData().toString() == QLatin1String("em_obra"));
    m_exclusividadeAte->setEnabled(m_exclusividade->isEnabled() && m_exclusividade->isChecked());
}

// Must be called after every change to idCaptador, as the label and the button that removes the
// captador are derived from it; with no captador there is nothing to remove, so the button
// disappears.
void FichaUnidade::mostrarCaptador()
{
    TextoPuro::rotulo(m_captador, idCaptador <= 0 ? QStringLiteral("(nenhum)") : EscolherPessoa::nomeComDocumento(idCaptador));
    m_semCaptador->setVisible(idCaptador > 0);
}

// Recreates the check boxes from the current list and ticks the codes received. It does not emit
// mudou: the ticks are set before each box is connected.
void FichaUnidade::montarCaracteristicas(const QList<QString> &marcadas)
{
    const bool editavel = !m_travada;
    for (QCheckBox *c : m_caracteristicas) {
        m_gradeCaracteristicas->removeWidget(c);
        // deleteLater() destroys the box only when control returns to the event loop, so it is
        // taken off the grid and hidden now. Otherwise the old boxes could show through the new
        // ones until then.
        c->hide();
        c->deleteLater();
    }
    m_caracteristicas.clear();
    Imoveis::Pares entradas = Imoveis::caracteristicas(false);
    QSet<QString> ativas;
    for (const auto &p : entradas)
        ativas.insert(p.first);
    // A characteristic hidden from the list but ticked on this property still gets a box, placed
    // after the active ones and marked as hidden. Without it caracteristicasMarcadas() would not
    // return the code, and saving the property would drop it. Hidden ones that are not ticked stay
    // out.
    for (const auto &p : Imoveis::caracteristicas(true))
        if (!ativas.contains(p.first) && marcadas.contains(p.first))
            entradas << qMakePair(p.first, p.second + QStringLiteral(" (escondida)"));
    for (int i = 0; i < entradas.size(); ++i) {
        auto *c = new QCheckBox(entradas.at(i).second, m_painelCaracteristicas);
        c->setProperty("codigo", entradas.at(i).first);
        c->setChecked(marcadas.contains(entradas.at(i).first));
        // Boxes can be created after travar() has run, so each one takes the lock from m_travada
        // instead of waiting for another call.
        c->setEnabled(editavel);
        connect(c, &QCheckBox::toggled, this, [this]() { Q_EMIT mudou(); });
        m_caracteristicas << c;
        // Fills three columns row by row: the fifth box, i = 4, goes to row 1, column 1.
        m_gradeCaracteristicas->addWidget(c, i / 3, i % 3);
    }
}

QList<QString> FichaUnidade::caracteristicasMarcadas() const
{
    QList<QString> codigos;
    for (QCheckBox *c : m_caracteristicas)
        if (c->isChecked())
            codigos << c->property("codigo").toString();
    return codigos;
}

void FichaUnidade::verNoMapa()
{
    double lat = 0, lon = 0;
    // The text is parsed again at the click, because the field may hold anything while it is being
    // edited. Blank or unreadable text gets the explanation and no browser is opened.
    if (!Imoveis::lerCoordenadas(m_mapa->text(), &lat, &lon)) {
        TextoPuro::informar(this, QStringLiteral("Mapa"),
                                 QStringLiteral("Cole a posição no formato \"-27.217210, -52.031083\" (latitude, longitude), "
                                                "como o Google Maps copia."));
        return;
    }
    // The base address comes from the settings, with the public one as the default; the path and
    // the coordinates, with seven decimals, are added here.
    const QString base = CfgApp::valor(QStringLiteral("mapa_endereco"), QStringLiteral("https://www.google.com"));
    QDesktopServices::openUrl(QUrl(base + QStringLiteral("/maps?q=%1,%2").arg(dec(lat, 7), dec(lon, 7))));
}

// Rebuilds the table from the list, one row per owner, with the person's id in the name item and
// the part in a spin box. Changes to the owners go through here: read the list with
// proprietarios(), alter it, show it again.
void FichaUnidade::mostrarProprietarios(const Imoveis::Proprietarios &lista)
{
    m_proprietarios->setRowCount(0);
    for (const auto &p : lista) {
        const int linha = m_proprietarios->rowCount();
        m_proprietarios->insertRow(linha);
        auto *item = new QTableWidgetItem(EscolherPessoa::nomeComDocumento(p.first));
        item->setData(Qt::UserRole, p.first);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_proprietarios->setItem(linha, 0, item);
        auto *parte = new QDoubleSpinBox(m_proprietarios);
        // The smallest part is 0.01, so setValue() raises a stored part of zero to that.
        parte->setRange(0.01, 100);
        parte->setDecimals(2);
        parte->setSuffix(QStringLiteral(" %"));
        parte->setValue(p.second);
        parte->setEnabled(!m_travada);
        // Connected after setValue(), so that filling the table does not count as an edit.
        connect(parte, &QDoubleSpinBox::valueChanged, this, [this]() { Q_EMIT mudou(); });
        m_proprietarios->setCellWidget(linha, 1, parte);
    }
}

// Returns exactly one entry per row, in row order, even if a cell had no item or spin box.
// removerProprietario() depends on this, since it uses the row number as the index in the list.
Imoveis::Proprietarios FichaUnidade::proprietarios() const
{
    Imoveis::Proprietarios lista;
    for (int r = 0; r < m_proprietarios->rowCount(); ++r) {
        const QTableWidgetItem *item = m_proprietarios->item(r, 0);
        const auto *parte = qobject_cast<QDoubleSpinBox *>(m_proprietarios->cellWidget(r, 1));
        lista << qMakePair(item ? item->data(Qt::UserRole).toInt() : 0, parte ? parte->value() : 100.0);
    }
    return lista;
}

void FichaUnidade::adicionarProprietario()
{
    const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o proprietário"), 0, QString());
    if (id > 0)
        incluirProprietario(id);
}

// Adds a person to the owners and works out the part. Someone already listed is ignored, with no
// change and no signal.
void FichaUnidade::incluirProprietario(int idPessoa)
{
    Imoveis::Proprietarios lista = proprietarios();
    double soma = 0;
    for (const auto &p : lista) {
        if (p.first == idPessoa)
            return;
        soma += p.second;
    }
    // While something is left of the 100%, the newcomer takes it: the first owner gets 100, and
    // with 60 taken the next gets 40. From 99.995 up, the remainder would round to nothing, so
    // everybody is put back to equal parts: one owner with 100 plus a new one become 50 and 50.
    // That replaces any parts typed before.
    if (soma < 99.995) {
        lista << qMakePair(idPessoa, Dinheiro::arredondar(100.0 - soma));
    } else {
        // Partes iguais que somam 100: o resto do arredondamento vai para o último
        lista << qMakePair(idPessoa, 0.0);
        const QList<double> partes = Imoveis::partesIguais(int(lista.size()));
        for (int i = 0; i < lista.size(); ++i)
            lista[i].second = partes.at(i);
    }
    mostrarProprietarios(lista);
    Q_EMIT mudou();
}

void FichaUnidade::removerProprietario()
{
    const int linha = m_proprietarios->currentRow();
    if (linha < 0)
        return;
    Imoveis::Proprietarios lista = proprietarios();
    lista.removeAt(linha);
    // A sole owner must hold everything. With two or more left the parts are kept as they were,
    // because only the user knows who takes over the difference: from 50, 30 and 20, removing the
    // last leaves 80, and conferir() refuses until it is corrected.
    if (lista.size() == 1)
        lista[0].second = 100;
    mostrarProprietarios(lista);
    Q_EMIT mudou();
}

// ---------------------------------------------------------------- o registro

void FichaUnidade::mostrar(const Imoveis::Unidade &u)
{
    preencherComboGrupos(u.idGrupo);
    selecionarPorDado(m_tipo, u.tipo);
    selecionarPorDado(m_grupo, u.idGrupo);
    m_identificacao->setText(u.identificacao);
    // There is no separate flag in the record for sharing the group's address: a property with a
    // group and an empty street is the one that shares it. unidade() writes it the same way,
    // filling in only the complement.
    const bool doGrupo = u.idGrupo > 0 && u.endereco.isEmpty();
    m_mesmoEndereco->setChecked(doGrupo);
    if (doGrupo) {
        // The fields that will be hidden are emptied too, here and in the other branch, so that
        // the address or complement of the property shown before does not come back when the check
        // box is toggled.
        m_endereco->definir({});
        m_complemento->setText(u.complemento);
    } else {
        m_endereco->definir({{QStringLiteral("cep"), u.cep},
                             {QStringLiteral("endereco"), u.endereco},
                             {QStringLiteral("nr"), u.nr},
                             {QStringLiteral("complemento"), u.complemento},
                             {QStringLiteral("bairro"), u.bairro},
                             {QStringLiteral("cidade"), u.cidade},
                             {QStringLiteral("uf"), u.uf}});
        m_complemento->clear();
    }
    m_area->setValue(u.area);
    m_quartos->setValue(u.quartos);
    m_suites->setValue(u.suites);
    m_banheiros->setValue(u.banheiros);
    m_salas->setValue(u.salas);
    m_vagas->setValue(u.vagas);
    m_areaTotal->setValue(u.areaTotal);
    m_areaTerreno->setValue(u.areaTerreno);
    m_frente->setValue(u.frente);
    m_mobiliado->setChecked(u.mobiliado);
    selecionarPorDado(m_obra, u.situacaoObra);
    m_obraPct->setValue(u.obraPct);
    // Stored as year and month, shown as month and year: "2027-06" becomes "06/2027". A text of
    // any other length leaves the field blank.
    m_entrega->setText(u.entrega.size() == 7 ? u.entrega.mid(5, 2) + QLatin1Char('/') + u.entrega.left(4) : QString());
    for (QCheckBox *c : std::as_const(m_formas))
        c->setChecked(u.aceita.contains(c->property("codigo").toString()));
    montarCaracteristicas(u.caracteristicas);
    m_mapa->setText(u.mapa);
    idCaptador = u.idCaptador;
    mostrarCaptador();
    m_exclusividade->setChecked(u.exclusividadeAte.isValid());
    m_exclusividadeAte->setDate(u.exclusividadeAte.isValid() ? u.exclusividadeAte : QDate::currentDate().addMonths(6));
    m_comissao->setValue(u.comissaoVenda);
    atualizarCamposDeVenda();
    m_matricula->setText(u.matricula);
    m_iptu->setText(u.inscricaoIptu);
    m_fracao->setValue(u.fracaoIdeal);
    m_observacoes->setPlainText(u.observacoes);
    mostrarProprietarios(u.proprietarios);
    // Called explicitly because the combo and the check box signal only when their value changes.
    // Two properties of the same group in a row would give no signal, although the list was
    // rebuilt.
    atualizarCampos();
}

// Prepares a new property, inside a group if idGrupo is positive. In that case the group's address
// comes already ticked, and only the complement is left to fill in.
void FichaUnidade::limpar(int idGrupo)
{
    preencherComboGrupos(idGrupo);
    m_tipo->setCurrentIndex(0);
    m_identificacao->clear();
    const int i = m_grupo->findData(idGrupo);
    // findData() returns -1 for a group that is not in the list; both that and index 0 end in the
    // item for no group.
    m_grupo->setCurrentIndex(i > 0 ? i : 0);
    m_mesmoEndereco->setChecked(idGrupo > 0);
    m_endereco->limpar();
    m_complemento->clear();
    for (QDoubleSpinBox *s : {m_area, m_areaTotal, m_areaTerreno, m_frente, m_comissao, m_fracao})
        s->setValue(0);
    for (QSpinBox *s : {m_quartos, m_suites, m_banheiros, m_salas, m_vagas, m_obraPct})
        s->setValue(0);
    m_mobiliado->setChecked(false);
    m_obra->setCurrentIndex(0);
    m_entrega->clear();
    for (QCheckBox *c : std::as_const(m_formas))
        c->setChecked(false);
    montarCaracteristicas({});
    m_mapa->clear();
    idCaptador = 0;
    mostrarCaptador();
    m_exclusividade->setChecked(false);
    m_exclusividadeAte->setDate(QDate::currentDate().addMonths(6));
    atualizarCamposDeVenda();
    m_matricula->clear();
    m_iptu->clear();
    m_observacoes->clear();
    mostrarProprietarios({});
    atualizarCampos();
}

// Builds a new record from the fields without validating, so conferir() should come first. Values
// that do not apply to the current choices are left out even if their hidden fields still hold
// something.
Imoveis::Unidade FichaUnidade::unidade() const
{
    Imoveis::Unidade u;
    const int grupo = m_grupo->currentData().toInt();
    u.idGrupo = grupo;
    // Only the complement goes into the record here. The empty street is what makes mostrar() tick
    // the shared address when the record is loaded again.
    if (grupo >= 1 && m_mesmoEndereco->isChecked()) {
        u.complemento = m_complemento->text().trimmed();
    } else {
        const QMap<QString, QString> e = m_endereco->valores();
        u.cep = e.value(QStringLiteral("cep"));
        u.endereco = e.value(QStringLiteral("endereco"));
        u.nr = e.value(QStringLiteral("nr"));
        u.complemento = e.value(QStringLiteral("complemento"));
        u.bairro = e.value(QStringLiteral("bairro"));
        u.cidade = e.value(QStringLiteral("cidade"));
        u.uf = e.value(QStringLiteral("uf"));
    }
    u.tipo = m_tipo->currentData().toString();
    // simplified() also reduces inner runs of spaces to one, so "Sala   3" is saved as "Sala 3".
    u.identificacao = m_identificacao->text().simplified();
    u.area = m_area->value();
    u.quartos = m_quartos->value();
    u.suites = m_suites->value();
    u.banheiros = m_banheiros->value();
    u.vagas = m_vagas->value();
    u.mobiliado = m_mobiliado->isChecked();
    u.salas = m_salas->value();
    u.areaTotal = m_areaTotal->value();
    u.areaTerreno = m_areaTerreno->value();
    u.frente = m_frente->value();
    u.situacaoObra = m_obra->currentData().toString();
    const bool emObra = u.situacaoObra == QLatin1String("em_obra");
    u.obraPct = emObra ? m_obraPct->value() : 0;
    if (emObra) {
        // The field has no day, so the first of the month is added to get a full date to parse:
        // "06/2027" is read as 01/06/2027 and saved as "2027-06". Blank or incomplete text does
        // not parse and leaves the delivery empty.
        const QDate d = QDate::fromString(QStringLiteral("01/") + m_entrega->text(), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            u.entrega = d.toString(QStringLiteral("yyyy-MM"));
    }
    for (QCheckBox *c : m_formas)
        if (c->isChecked())
            u.aceita << c->property("codigo").toString();
    u.caracteristicas = caracteristicasMarcadas();
    u.mapa = m_mapa->text().trimmed();
    u.idCaptador = idCaptador;
    // Without the tick the date in the record stays unset, and that is how mostrar() knows there
    // is no exclusivity.
    if (m_exclusividade->isChecked())
        u.exclusividadeAte = m_exclusividadeAte->date();
    u.comissaoVenda = m_comissao->value();
    u.matricula = m_matricula->text().trimmed();
    u.inscricaoIptu = m_iptu->text().trimmed();
    u.fracaoIdeal = m_grupoEhCondominio ? m_fracao->value() : 0.0;
    u.observacoes = m_observacoes->toPlainText().trimmed();
    u.proprietarios = proprietarios();
    return u;
}

// Gives 0 when the property belongs to no group.
int FichaUnidade::idGrupoEscolhido() const { return m_grupo->currentData().toInt(); }

void FichaUnidade::focarIdentificacao() { m_identificacao->setFocus(); }

// Locks or releases the form. Text fields become read-only instead of disabled, so their content
// can still be selected and copied; the other controls are disabled. The state is kept in
// m_travada for the boxes and owner rows created later.
void FichaUnidade::travar(bool travada)
{
    m_travada = travada;
    for (QLineEdit *e : {m_identificacao, m_complemento, m_matricula, m_iptu, m_entrega, m_mapa})
        e->setReadOnly(travada);
    m_endereco->setSomenteLeitura(travada);
    m_observacoes->setReadOnly(travada);
    QList<QWidget *> desligar = {m_tipo, m_grupo, m_mesmoEndereco, m_area, m_mobiliado, m_quartos, m_suites, m_banheiros,
                                 m_salas, m_vagas, m_areaTotal, m_areaTerreno, m_frente, m_obra, m_obraPct, m_escolherCaptador,
                                 m_semCaptador, m_exclusividade, m_comissao, m_fracao, m_adicionarProprietario,
                                 m_retirarProprietario};
    for (QCheckBox *c : std::as_const(m_formas))
        desligar << c;
    for (QCheckBox *c : std::as_const(m_caracteristicas))
        desligar << c;
    for (int r = 0; r < m_proprietarios->rowCount(); ++r)
        if (QWidget *w = m_proprietarios->cellWidget(r, 1))
            desligar << w;
    for (QWidget *w : std::as_const(desligar))
        w->setEnabled(!travada);
    // Must come after the loop: it enables the exclusivity date according to whether its check box
    // is enabled, which the loop has just changed.
    atualizarCamposDeVenda();
}

// Stops at the first problem, in the order of the fields on the form, and returns its message; an
// empty text means the record can be saved. foco may be null if the caller does not want the
// field.
QString FichaUnidade::conferir(QWidget **foco) const
{
    auto recusa = [foco](QWidget *campo, const QString &texto) {
        if (foco)
            *foco = campo;
        return texto;
    };
    if (m_identificacao->text().trimmed().isEmpty())
        return recusa(m_identificacao, QStringLiteral("Preencha a identificação (ex.: Sala 3, Casa da Rua das Flores)."));
    // With the group's address in use, the property's own address fields are hidden, and a problem
    // in them could not be corrected by the user.
    if (!m_usaEnderecoDoGrupo) {
        QString msg;
        if (QWidget *campo = m_endereco->campoInvalido(&msg))
            return recusa(campo, msg);
    }
    const QString mapa = m_mapa->text().trimmed();
    if (!mapa.isEmpty() && !Imoveis::lerCoordenadas(mapa, nullptr, nullptr))
        return recusa(m_mapa, QStringLiteral("A posição no mapa precisa estar no formato \"-27.217210, -52.031083\" (latitude, longitude), "
                                             "como o Google Maps copia. Ou deixe em branco."));
    if (m_obra->currentData().toString() == QLatin1String("em_obra")) {
        QString digitos = m_entrega->text();
        // The slash and the underscores belong to the mask, not to what was typed. Without
        // removing them an untouched field could look filled in and be refused, though a blank
        // delivery is allowed.
        digitos.remove(QLatin1Char('/')).remove(QLatin1Char('_'));
        if (!digitos.trimmed().isEmpty()
            && !QDate::fromString(QStringLiteral("01/") + m_entrega->text(), QStringLiteral("dd/MM/yyyy")).isValid())
            return recusa(m_entrega, QStringLiteral("Preencha a entrega com o mês e o ano (ex.: 06/2027), ou deixe em branco."));
    }
    if (m_exclusividade->isChecked() && !m_exclusividadeAte->problema().isEmpty())
        return recusa(m_exclusividadeAte, m_exclusividadeAte->problema());
    const Imoveis::Proprietarios donos = proprietarios();
    // Having no owners is accepted; the sum matters only from the first one on.
    if (!donos.isEmpty()) {
        // Cada parte em centésimos inteiros, somados sem o erro do double; a folga é a de PartesDosDonos
        qint64 centavos = 0;
        for (const auto &p : donos)
            centavos += Dinheiro::centavos(p.second);
        // Three owners with 33.33, 33.33 and 33.34 add up to 3333 + 3333 + 3334 = 10000
        // hundredths, that is, 100. The refusal passes a null field, as no single part is the
        // wrong one, so the caller must be ready for a message with nothing to focus.
        if (!PartesDosDonos::somam100(centavos / 100.0))
            return recusa(nullptr, QStringLiteral("As partes dos proprietários somam %1%. Elas precisam somar 100%.")
                                       .arg(QLocale().toString(centavos / 100.0, 'f', 2)));
    }
    return QString();
}

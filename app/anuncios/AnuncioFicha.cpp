/*
 * Builds the form that edits one property's listing and runs its saving, publishing and photo
 * handling. mostrar() loads the stored record into m_mostrado and the widgets, lerFicha() turns
 * the widgets back into a record on top of that copy, and salvarFicha() stores the result and
 * reloads it. Photo actions work on the stored record directly, so they take effect without the
 * Salvar button. Sending and downloading finish later in callbacks, with m_ocupado holding the
 * buttons off meanwhile. m_id has to be set through abrir() before the rest means anything, since
 * storage is read again by that id at almost every step.
 */
#include "anuncios/AnuncioFicha.h"

#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"
#include "pessoas/PapeisPessoa.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>


namespace {

// Each pair holds the stored code first and the text to show second. The code goes into the item's
// user data, so currentData() gives back "residencial" while the user reads "Residencial".
QComboBox *combo(const Anuncios::Pares &itens)
{
    auto *c = new QComboBox;
    c->setMinimumWidth(200);
    for (const auto &i : itens)
        c->addItem(i.second, i.first);
    return c;
}

// Selects the item whose user data matches the code. MatchFixedString compares whole strings
// without regard to case, and a code that is not in the list falls back to the first item, so the
// box does not end up blank.
void escolherPorDado(QComboBox *c, const QString &codigo)
{
    const int i = c->findData(codigo, Qt::UserRole, Qt::MatchFixedString);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

void porCentavos(CampoValor *campo, double valor)
{
    const qint64 centavos = Dinheiro::centavos(std::max(valor, 0.0));
    const qint64 antes = campo->centavos();
    campo->definirCentavos(centavos);
    if (centavos != antes)
        Q_EMIT campo->valueChanged(double(centavos) / 100);
}

// Relative comparison with a tolerance of one part in 10^12. Adding 1 to both sides keeps it
// usable at zero, where a purely relative test has nothing to scale by. Near 1500, rounding noise
// of 2e-13 scales to 0.2, under 1501, so the values are equal; a real cent scales to 1e10 and
// counts as different.
bool quaseIgual(double a, double b)
{
    const double x = a + 1;
    const double y = b + 1;
    return std::abs(x - y) * 1e12 <= std::min(std::abs(x), std::abs(y));
}

// The range also limits values set from code: a stored count above the maximum is shown, and later
// read back by lerFicha(), as the maximum.
QSpinBox *contador(int maximo)
{
    auto *s = new QSpinBox;
    s->setRange(0, maximo);
    return s;
}

} // namespace

// Creates the widgets, connects them and leaves the form locked; the listing's data only comes in
// with abrir(). The network manager is just kept, to be handed to the send and download calls.
AnuncioFicha::AnuncioFicha(QNetworkAccessManager *rede, QWidget *parent)
    : TelaBase(parent), m_rede(rede)
{
    auto *externo = new QVBoxLayout(this);
    externo->setContentsMargins(6, 6, 6, 6);
    // Only the fields and photos go inside the scroll area. The button bar is added to the outer
    // layout further down, so it stays in view however far the form is scrolled.
    auto *rolagem = new QScrollArea;
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto *conteudo = new QWidget;
    rolagem->setWidget(conteudo);
    externo->addWidget(rolagem, 1);
    auto *v = new QVBoxLayout(conteudo);

    m_cabecalho = new QLabel;
    m_cabecalho->setObjectName(QStringLiteral("cabecalho"));
    m_cabecalho->setWordWrap(true);
    // Plain text is set explicitly because a QLabel otherwise guesses the format, and a property
    // description that looks like markup would be rendered as such.
    m_cabecalho->setTextFormat(Qt::PlainText);
    m_cabecalho->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
    v->addWidget(m_cabecalho);
    m_estado = new QLabel;
    m_estado->setObjectName(QStringLiteral("estado"));
    m_estado->setWordWrap(true);
    // mostrar() composes this text as HTML with a link in it, so stored values must be escaped
    // there before they are joined in.
    m_estado->setTextFormat(Qt::RichText);
    // O endereço do anúncio vem do servidor: só http e https vão ao navegador
    connect(m_estado, &QLabel::linkActivated, this, [](const QString &link) {
        if (Anuncios::enderecoAbrivel(link))
            QDesktopServices::openUrl(QUrl(link));
    });
    v->addWidget(m_estado);

    auto *form = new QFormLayout;
    v->addLayout(form);
    m_titulo = new QLineEdit;
    m_titulo->setObjectName(QStringLiteral("titulo"));
    // The line edit cuts longer text even when it is set from code, so what lerFicha() returns has
    // at most 120 characters.
    m_titulo->setMaxLength(120);
    m_titulo->setPlaceholderText(QStringLiteral("Ex.: Apartamento 2 quartos no Centro, com sacada"));
    form->addRow(QStringLiteral("Título:"), m_titulo);
    m_tipo = combo(Anuncios::tipos());
    m_tipo->setObjectName(QStringLiteral("tipo"));
    form->addRow(QStringLiteral("Tipo do imóvel:"), m_tipo);
    m_finalidade = combo({{QStringLiteral("residencial"), QStringLiteral("Residencial")},
                          {QStringLiteral("comercial"), QStringLiteral("Comercial")}});
    m_finalidade->setObjectName(QStringLiteral("finalidade"));
    form->addRow(QStringLiteral("Finalidade:"), m_finalidade);
    m_negocio = combo(Anuncios::negocios());
    m_negocio->setObjectName(QStringLiteral("negocio"));
    m_negocio->setToolTip(TextoPuro::dica(QStringLiteral("Aluguel, venda ou os dois. O de venda aparece em ") + Anuncios::hostDoSite()
                          + QStringLiteral("/comprar e no filtro \"Comprar\" da vitrine.")));
    form->addRow(QStringLiteral("Negócio:"), m_negocio);
    m_venda = new CampoValor;
    m_venda->setObjectName(QStringLiteral("venda"));
    m_venda->setToolTip(QStringLiteral("O preço de venda. Zero = \"Consulte\" no site."));
    // This row label is kept as a member, like those of the package and rent rows, because
    // atualizarNegocio() has to hide the label together with its field.
    m_rotVenda = new QLabel(QStringLiteral("Preço de venda:"));
    form->addRow(m_rotVenda, m_venda);
    m_pacote = new QLineEdit;
    m_pacote->setObjectName(QStringLiteral("pacote"));
    m_pacote->setMaxLength(120);
    m_pacote->setPlaceholderText(QStringLiteral("Ex.: valor já inclui condomínio e IPTU; aceita imóvel de menor valor"));
    m_rotPacote = new QLabel(QStringLiteral("O preço inclui:"));
    form->addRow(m_rotPacote, m_pacote);
    m_aluguel = new CampoValor;
    m_aluguel->setObjectName(QStringLiteral("aluguel"));
    m_rotAluguel = new QLabel(QStringLiteral("Aluguel:"));
    form->addRow(m_rotAluguel, m_aluguel);
    m_condominio = new CampoValor;
    m_condominio->setObjectName(QStringLiteral("condominio"));
    m_condominio->setToolTip(QStringLiteral("Zero = não mostra"));
    form->addRow(QStringLiteral("Condomínio:"), m_condominio);
    m_iptu = new CampoValor;
    m_iptu->setObjectName(QStringLiteral("iptu"));
    m_iptu->setToolTip(QStringLiteral("O IPTU por mês (zero = não mostra)"));
    form->addRow(QStringLiteral("IPTU (mês):"), m_iptu);

    auto *doImovel = new QLabel(QStringLiteral("<b>Do imóvel</b> <span style='color:gray'>(as mesmas do cadastro em Imóveis: "
                                               "mudar aqui muda lá)</span>"));
    doImovel->setTextFormat(Qt::RichText);
    form->addRow(doImovel);
    auto *comodos = new QHBoxLayout;
    m_quartos = contador(20);
    m_suites = contador(20);
    m_banheiros = contador(20);
    m_vagas = contador(50);
    m_quartos->setObjectName(QStringLiteral("quartos"));
    const QList<QPair<QString, QSpinBox *>> rotulos{{QStringLiteral("Quartos"), m_quartos},
                                                    {QStringLiteral("Suítes"), m_suites},
                                                    {QStringLiteral("Banheiros"), m_banheiros},
                                                    {QStringLiteral("Vagas"), m_vagas}};
    for (const auto &r : rotulos) {
        comodos->addWidget(new QLabel(r.first + QLatin1Char(':')));
        comodos->addWidget(r.second);
    }
    comodos->addStretch();
    form->addRow(comodos);
    auto *linhaArea = new QHBoxLayout;
    m_area = new QDoubleSpinBox;
    m_area->setObjectName(QStringLiteral("area"));
    m_area->setRange(0, 1000000);
    // Values are rounded to two decimals on the way in. A stored area of 70.456 would read back as
    // 70.46, and fichaMudou() would count that as a change.
    m_area->setDecimals(2);
    m_area->setSuffix(QStringLiteral(" m²"));
    m_area->setMaximumWidth(180);
    m_mobiliado = new QCheckBox(QStringLiteral("Mobiliado"));
    linhaArea->addWidget(m_area);
    linhaArea->addSpacing(16);
    linhaArea->addWidget(m_mobiliado);
    linhaArea->addStretch();
    form->addRow(QStringLiteral("Área:"), linhaArea);
    m_animais = new QCheckBox(QStringLiteral("Aceita animais"));
    form->addRow(m_animais);
    m_resumo = new QLabel;
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_resumo->setWordWrap(true);
    m_resumo->setTextFormat(Qt::RichText);
    m_resumo->setToolTip(QStringLiteral("Áreas, situação da obra, o que aceita no pagamento, características e mapa: vêm do "
                                        "cadastro do imóvel (Imóveis → \"Venda e anúncio\") e vão juntos ao site."));
    form->addRow(m_resumo);

    auto *linhaCorretor = new QHBoxLayout;
    m_nomeCorretor = new QLabel;
    m_nomeCorretor->setObjectName(QStringLiteral("nomeCorretor"));
    m_nomeCorretor->setTextFormat(Qt::PlainText);
    m_creci = new QLineEdit;
    m_creci->setObjectName(QStringLiteral("creci"));
    m_creci->setMaxLength(20);
    m_creci->setMaximumWidth(110);
    m_creci->setPlaceholderText(QStringLiteral("CRECI"));
    m_btnEscolherCorretor = new QPushButton(QStringLiteral("Escolher..."));
    m_btnSemCorretor = new QPushButton(QStringLiteral("Sem corretor"));
    linhaCorretor->addWidget(m_nomeCorretor, 1);
    linhaCorretor->addWidget(m_creci);
    linhaCorretor->addWidget(m_btnEscolherCorretor);
    linhaCorretor->addWidget(m_btnSemCorretor);
    auto *rotCorretor = new QLabel(QStringLiteral("Corretor:"));
    rotCorretor->setToolTip(QStringLiteral("Opcional. Com ele, a página do imóvel mostra o nome e o CRECI, e o botão do "
                                           "WhatsApp vai para o celular dele (do cadastro em Pessoas). Sem ele, para a "
                                           "imobiliária."));
    form->addRow(rotCorretor, linhaCorretor);
    m_destaque = new QCheckBox(QStringLiteral("Destaque na vitrine (aparece primeiro, com o selo \"Destaque\"; até 6)"));
    form->addRow(m_destaque);
    m_endereco = new QCheckBox(QStringLiteral("Mostrar o endereço (rua e número); sem marcar, só o bairro e a cidade"));
    m_endereco->setToolTip(QStringLiteral("Imóvel vazio com o endereço na internet é um risco: o normal é mostrar só o bairro"));
    form->addRow(m_endereco);
    m_descricao = new QPlainTextEdit;
    m_descricao->setObjectName(QStringLiteral("descricao"));
    m_descricao->setMinimumHeight(70);
    m_descricao->setMaximumHeight(110);
    m_descricao->setPlaceholderText(QStringLiteral("O que o imóvel tem de bom: sol, vista, sacada, perto de quê..."));
    form->addRow(QStringLiteral("Descrição:"), m_descricao);

    // As fotos
    v->addWidget(new QLabel(QStringLiteral("<b>Fotos</b>")));
    m_infoFotos = new QLabel;
    m_infoFotos->setObjectName(QStringLiteral("infoFotos"));
    m_infoFotos->setWordWrap(true);
    m_infoFotos->setStyleSheet(QStringLiteral("color: gray;"));
    v->addWidget(m_infoFotos);
    m_fotos = new QListWidget;
    m_fotos->setObjectName(QStringLiteral("fotos"));
    m_fotos->setViewMode(QListView::IconMode);
    m_fotos->setIconSize(QSize(150, 112));
    m_fotos->setGridSize(QSize(170, 145));
    m_fotos->setResizeMode(QListView::Adjust);
    m_fotos->setMovement(QListView::Snap);
    // Dragging only moves rows inside this list. The row order then becomes the photo order, which
    // reordenar() reads back and stores.
    m_fotos->setDragDropMode(QAbstractItemView::InternalMove);
    m_fotos->setDefaultDropAction(Qt::MoveAction);
    m_fotos->setMinimumHeight(170);
    v->addWidget(m_fotos);
    auto *linhaFotos = new QHBoxLayout;
    m_btnPorFotos = new QPushButton(QStringLiteral("Pôr fotos..."));
    m_btnTirarFoto = new QPushButton(QStringLiteral("Tirar a foto"));
    m_btnCapa = new QPushButton(QStringLiteral("Usar como capa"));
    m_btnBaixar = new QPushButton(QStringLiteral("Baixar as fotos do site"));
    m_btnBaixar->setToolTip(
        QStringLiteral("Traz de volta as fotos publicadas que não estão neste computador (computador novo...)"));
    linhaFotos->addStretch();
    for (QPushButton *b : {m_btnPorFotos, m_btnTirarFoto, m_btnCapa, m_btnBaixar}) {
        ajustarLarguraDoBotao(b);
        linhaFotos->addWidget(b);
    }
    linhaFotos->addStretch();
    v->addLayout(linhaFotos);
    v->addStretch();

    m_barra = new QHBoxLayout;
    m_btnAlterar = new QPushButton(QStringLiteral("Alterar"));
    m_btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    m_btnSalvar = new QPushButton(QStringLiteral("Salvar"));
    m_btnPublicar = new QPushButton(QStringLiteral("Publicar"));
    m_btnPublicar->setToolTip(QStringLiteral("Salva e manda ao site: a vitrine, as fotos e o anúncio"));
    m_barra->addStretch();
    for (QPushButton *b : {m_btnAlterar, m_btnCancelar, m_btnSalvar, m_btnPublicar}) {
        ajustarLarguraDoBotao(b);
        m_barra->addWidget(b);
    }
    m_barra->addStretch();
    externo->addLayout(m_barra);

    // This also fires when mostrar() selects another kind of deal from code, but not when the
    // index stays the same; setEditavel() therefore calls atualizarNegocio() by itself as well.
    connect(m_negocio, &QComboBox::currentIndexChanged, this, [this]() {
        atualizarNegocio();
        atualizarBotoes();
    });
    connect(m_btnEscolherCorretor, &QPushButton::clicked, this, &AnuncioFicha::escolherCorretor);
    // Only the form's state changes here. The CRECI field keeps its text while hidden, and
    // lerFicha() drops it because no broker is set.
    connect(m_btnSemCorretor, &QPushButton::clicked, this, [this]() {
        m_corretor = 0;
        mostrarCorretor();
    });
    connect(m_btnAlterar, &QPushButton::clicked, this, [this]() {
        setEditavel(true);
        m_titulo->setFocus();
    });
    connect(m_btnCancelar, &QPushButton::clicked, this, &AnuncioFicha::cancelar);
    connect(m_btnSalvar, &QPushButton::clicked, this, &AnuncioFicha::salvarClicado);
    // The lambda fixes the argument at false. Connected directly, the button's own checked flag
    // would be passed as depoisDeSalvar.
    connect(m_btnPublicar, &QPushButton::clicked, this, [this]() { publicar(false); });
    connect(m_fotos, &QListWidget::itemSelectionChanged, this, &AnuncioFicha::atualizarBotoes);
    // Queued so that reordenar() runs from the event loop, after the move has finished. It may
    // call mostrarFotos(), which clears the list, and that must not happen while the model is
    // still inside its own signal.
    connect(m_fotos->model(), &QAbstractItemModel::rowsMoved, this, &AnuncioFicha::reordenar, Qt::QueuedConnection);
    connect(m_btnPorFotos, &QPushButton::clicked, this, &AnuncioFicha::porFotos);
    connect(m_btnTirarFoto, &QPushButton::clicked, this, &AnuncioFicha::tirarFoto);
    connect(m_btnCapa, &QPushButton::clicked, this, &AnuncioFicha::usarComoCapa);
    connect(m_btnBaixar, &QPushButton::clicked, this, &AnuncioFicha::baixarFotos);

    // Starting locked also brings the visibility of the price rows and buttons in line with the
    // initial state.
    setEditavel(false);
}

// Fechada no meio de um envio: a conclusão não chega mais aqui, então o cursor de ocupado volta agora
AnuncioFicha::~AnuncioFicha()
{
    // ocupado() pushes a single cursor per busy period, so a single restore balances it. The
    // callbacks hold a QPointer and return at once when the form is gone, so they do not restore
    // it a second time.
    if (m_ocupado)
        QApplication::restoreOverrideCursor();
}

// The id must be set first, because mostrar() and what it calls load by m_id. Editing is switched
// on last, since mostrar() always ends by locking the form. Nothing is asked about edits in
// progress; that question belongs to podeSair().
void AnuncioFicha::abrir(int idImovel, bool editar)
{
    m_id = idImovel;
    mostrar();
    if (editar) {
        setEditavel(true);
        m_titulo->setFocus();
    }
}

QString AnuncioFicha::titulo() const { return QStringLiteral("Anúncio · ") + Imoveis::descricao(m_id); }

// Refills the whole form from storage, discarding what was typed, and leaves it locked. A caller
// that wants to go on editing must call setEditavel(true) afterwards, as salvarFicha() does.
void AnuncioFicha::mostrar()
{
    const Anuncios::Anuncio a = Anuncios::carregar(m_id);
    // This copy is the baseline: fichaMudou() compares against it, and lerFicha() takes from it
    // the fields that have no widget.
    m_mostrado = a;
    m_cabecalho->setText(Imoveis::descricao(m_id) + QStringLiteral(" · ") + Imoveis::situacao(m_id));

    QString estado;
    if (!a.existe) {
        estado = QStringLiteral("Anúncio novo: os dados vieram do cadastro do imóvel. Confira, complete, ponha as fotos e "
                                "clique em <b>Publicar</b>.");
    } else if (a.situacao == QLatin1String("rascunho")) {
        estado = QStringLiteral("Rascunho: só neste computador. Clique em <b>Publicar</b> para pôr no site.");
    } else {
        // Drafts were handled above, so any situation other than "pausado" is announced as on the
        // air.
        estado = a.situacao == QLatin1String("pausado") ? QStringLiteral("<b>Pausado</b> (fora das vitrines).")
                                                        : QStringLiteral("<b>No ar</b>.");
        if (!a.codigo.isEmpty())
            estado += QStringLiteral(" Código ") + a.codigo.toHtmlEscaped();
        if (!a.url.isEmpty())
            estado += QStringLiteral(" · <a href=\"%1\">%1</a>").arg(a.url.toHtmlEscaped());
        // The portal line needs both sides to agree: published here and "no_ar" on the server.
        // Otherwise nothing is said about the portal.
        if (a.situacao == QLatin1String("publicado") && a.situacao_servidor == QLatin1String("no_ar")) {
            if (a.no_portal) {
                estado += QStringLiteral("<br>Na sua vitrine e no portal por cidade.");
            } else {
                // Two known reason codes are turned into readable text. Any other value is shown
                // as it came, escaped for the HTML label.
                QString motivo = a.motivo_fora_do_portal;
                if (motivo == QLatin1String("aparecer_no_portal_desligado"))
                    motivo = QStringLiteral("você desligou \"aparecer no portal\" na Vitrine");
                else if (motivo == QLatin1String("pausado"))
                    motivo = QStringLiteral("pausado");
                estado += QStringLiteral("<br>Na sua vitrine; fora do portal por cidade: ") + motivo.toHtmlEscaped()
                          + QLatin1Char('.');
            }
        }
        // Colour and reason go in through one arg() call, which fills both places in a single
        // pass, so a "%1" inside the reason text is left alone. The reason may be empty, in which
        // case the colon is left out too.
        if (a.situacao_servidor == QLatin1String("retirado_equipe"))
            estado += QStringLiteral("<br><span style='color:%1'>Tirado do ar pela equipe Ondrel Tec%2. Corrija o anúncio e "
                                     "fale com o suporte.</span>")
                          .arg(QStringLiteral("#d64545"),
                               a.motivo_fora_do_portal.isEmpty() ? QString()
                                                                 : QStringLiteral(": ") + a.motivo_fora_do_portal.toHtmlEscaped());
        // The comparison is strict: equal times count as already sent. The warning applies to
        // paused listings as well, since only drafts and new ones skip this branch.
        if (a.alterado_em > a.enviado_em)
            estado += QStringLiteral("<br><span style='color:%1'>Mudou depois de publicado: clique em <b>Atualizar no "
                                     "site</b>.</span>")
                          .arg(QStringLiteral("#b08900"));
    }
    m_estado->setText(estado);

    m_titulo->setText(a.titulo);
    escolherPorDado(m_tipo, a.tipo);
    escolherPorDado(m_finalidade, a.finalidade);
    escolherPorDado(m_negocio, a.negocio);
    porCentavos(m_venda, a.valor_venda);
    porCentavos(m_aluguel, a.valor_aluguel);
    porCentavos(m_condominio, a.valor_condominio);
    porCentavos(m_iptu, a.valor_iptu);
    m_pacote->setText(a.pacote_venda);
    // The id has to be in place before mostrarCorretor(), which decides from it whether a name,
    // the CRECI field and the "Sem corretor" button appear.
    m_corretor = a.id_corretor;
    m_creci->setText(a.corretor_creci);
    mostrarCorretor();
    m_quartos->setValue(a.quartos);
    m_suites->setValue(a.suites);
    m_banheiros->setValue(a.banheiros);
    m_vagas->setValue(a.vagas);
    m_area->setValue(a.area_m2);
    m_mobiliado->setChecked(a.mobiliado);
    m_animais->setChecked(a.aceita_animais);
    m_destaque->setChecked(a.destaque);
    m_endereco->setChecked(a.mostrar_endereco);
    m_descricao->setPlainText(a.descricao);

    // These details are only displayed here, not edited. The parts are joined first and then
    // escaped as a whole, because the label renders rich text.
    const QStringList partes = Anuncios::resumoDoImovel(m_id);
    m_resumo->setText(QStringLiteral("<span style='color:gray'>Do cadastro do imóvel (mude em Imóveis): ")
                      + (partes.isEmpty() ? QStringLiteral("nada além dos cômodos e da área.")
                                          : partes.join(QStringLiteral(", ")).toHtmlEscaped() + QLatin1Char('.'))
                      + QStringLiteral("</span>"));
    // Redrawing the list also rewrites the line above the photos, which replaces any progress text
    // ocupado() left there.
    mostrarFotos();
    setEditavel(false);
}

void AnuncioFicha::setEditavel(bool sim)
{
    // Quem só vê os anúncios recebe a ficha travada: nada a digitar, nada a salvar ao fechar
    sim = sim && Usuarios::podeAlterar(QStringLiteral("anuncios"));
    // Keeps the value after the permission check, not the one asked for. A user without the right
    // therefore stays out of edit mode even when abrir() asks for it, and podeSair() lets the form
    // close without a question.
    m_editando = sim;
    for (QWidget *w : std::initializer_list<QWidget *>{m_titulo, m_tipo, m_finalidade, m_negocio, m_venda, m_aluguel,
                                                       m_condominio, m_iptu, m_pacote, m_quartos, m_suites, m_banheiros,
                                                       m_vagas, m_area, m_animais, m_mobiliado, m_destaque, m_endereco,
                                                       m_creci, m_btnEscolherCorretor, m_btnSemCorretor})
        w->setEnabled(sim);
    // The description becomes read-only instead of disabled, so a long text can still be scrolled,
    // selected and copied while the form is locked.
    m_descricao->setReadOnly(!sim);
    atualizarNegocio();
    atualizarBotoes();
}

// Each price is hidden only by the opposite code: "venda" hides the rent, "aluguel" hides the sale
// price and the package text, and any other code shows everything. Hidden fields keep their
// contents, and lerFicha() still reads them, so changing the kind of deal does not erase a price.
void AnuncioFicha::atualizarNegocio()
{
    const QString codigo = m_negocio->currentData().toString();
    const bool aluguel = codigo != QLatin1String("venda");
    const bool venda = codigo != QLatin1String("aluguel");
    m_rotAluguel->setVisible(aluguel);
    m_aluguel->setVisible(aluguel);
    m_rotVenda->setVisible(venda);
    m_venda->setVisible(venda);
    m_rotPacote->setVisible(venda);
    m_pacote->setVisible(venda);
}

void AnuncioFicha::atualizarBotoes()
{
    // The state comes from storage and not from the form, because photos and publishing change the
    // stored record without passing through m_mostrado. It is reloaded on every call, including
    // each change of selection in the photo list.
    const Anuncios::Anuncio guardado = Anuncios::carregar(m_id);
    // Um botão que a regra dos direitos escondeu continua escondido (ela o vigia)
    m_btnAlterar->setVisible(!m_editando);
    m_btnCancelar->setVisible(m_editando);
    m_btnSalvar->setVisible(m_editando);
    m_btnPublicar->setVisible(true);
    // Alterar and Salvar stay off while a request is running: when a publication ends, its
    // callback reloads the whole form and would overwrite text typed in the meantime.
    m_btnAlterar->setEnabled(!m_ocupado);
    m_btnSalvar->setEnabled(!m_ocupado);
    m_btnPublicar->setEnabled(!m_ocupado);
    m_btnCancelar->setEnabled(true);
    // The label follows the stored situation, so an edit on screen does not change it. The width
    // is adjusted again right after, as the two texts differ in length.
    m_btnPublicar->setText(guardado.situacao == QLatin1String("publicado") ? QStringLiteral("Atualizar no site")
                                                                           : QStringLiteral("Publicar"));
    ajustarLarguraDoBotao(m_btnPublicar);
    const bool selecionada = !m_fotos->selectedItems().isEmpty();
    // The button goes off as soon as the stored count reaches kMaxFotos, not one photo later.
    m_btnPorFotos->setEnabled(!m_ocupado && guardado.fotos.size() < Anuncios::kMaxFotos);
    m_btnTirarFoto->setEnabled(!m_ocupado && selecionada);
    m_btnCapa->setEnabled(!m_ocupado && selecionada);
    // Downloading needs the code of the listing; without one, the button stays off.
    m_btnBaixar->setEnabled(!m_ocupado && !guardado.codigo.isEmpty());
}

// An id of zero or less means no broker. The CRECI field and the button to remove the broker then
// disappear, but the CRECI text itself is left untouched.
void AnuncioFicha::mostrarCorretor()
{
    m_nomeCorretor->setText(m_corretor > 0 ? EscolherPessoa::nomeComDocumento(m_corretor)
                                           : QStringLiteral("(nenhum: o contato é a imobiliária)"));
    m_btnSemCorretor->setVisible(m_corretor > 0);
    m_creci->setVisible(m_corretor > 0);
    atualizarBotoes();
}

void AnuncioFicha::escolherCorretor()
{
    const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o corretor responsável pelo anúncio"), 0,
                                            QStringLiteral("corretor"));
    // No choice was made, so the current broker and the typed CRECI stay as they are.
    if (id <= 0)
        return;
    const QString registro = PapeisPessoa::registro(id, QStringLiteral("corretor"));
    // A different person always brings their own registration, even an empty one, so the previous
    // broker's number does not stay beside the new name. Choosing the same person again keeps what
    // was typed and fills the field only if it is blank. The test must come before m_corretor is
    // overwritten.
    if (id != m_corretor)
        m_creci->setText(registro);
    else if (!registro.isEmpty() && m_creci->text().trimmed().isEmpty())
        m_creci->setText(registro);
    m_corretor = id;
    mostrarCorretor();
}

// Builds a record from the widgets without storing it. Starting from m_mostrado preserves what the
// form does not edit, such as the site code, address, situation and times; a blank record would
// lose them on saving.
Anuncios::Anuncio AnuncioFicha::lerFicha() const
{
    Anuncios::Anuncio a = m_mostrado;
    a.titulo = m_titulo->text().trimmed();
    a.descricao = m_descricao->toPlainText().trimmed();
    a.tipo = m_tipo->currentData().toString();
    a.finalidade = m_finalidade->currentData().toString();
    a.negocio = m_negocio->currentData().toString();
    // Amounts are read as whole cents and divided once, so 123456 cents becomes 1234.56.
    // fichaMudou() uses a tolerance for them, as the stored number may differ in its last binary
    // digits.
    a.valor_aluguel = double(m_aluguel->centavos()) / 100;
    a.valor_condominio = double(m_condominio->centavos()) / 100;
    a.valor_iptu = double(m_iptu->centavos()) / 100;
    a.valor_venda = double(m_venda->centavos()) / 100;
    a.quartos = m_quartos->value();
    a.suites = m_suites->value();
    a.banheiros = m_banheiros->value();
    a.vagas = m_vagas->value();
    a.area_m2 = m_area->value();
    a.aceita_animais = m_animais->isChecked();
    a.mobiliado = m_mobiliado->isChecked();
    a.mostrar_endereco = m_endereco->isChecked();
    a.destaque = m_destaque->isChecked();
    a.pacote_venda = m_pacote->text().trimmed();
    a.id_corretor = m_corretor;
    // The CRECI only counts together with a broker, so text left in the hidden field is not saved.
    a.corretor_creci = m_corretor > 0 ? m_creci->text().trimmed() : QString();
    return a;
}

// Compares the widgets with the loaded baseline. A field newly read in lerFicha() must be added to
// this comparison too, or podeSair() would let its changes go without asking. Photos are absent
// because they are stored by their own actions.
bool AnuncioFicha::fichaMudou() const
{
    // A listing that was never saved counts as changed even if nothing was typed, since its
    // prefilled data exists only on screen.
    if (!m_mostrado.existe)
        return true;
    const Anuncios::Anuncio f = lerFicha();
    const Anuncios::Anuncio &m = m_mostrado;
    return f.titulo != m.titulo || f.descricao != m.descricao || f.tipo != m.tipo || f.finalidade != m.finalidade
           || !quaseIgual(f.valor_aluguel, m.valor_aluguel) || !quaseIgual(f.valor_condominio, m.valor_condominio)
           || !quaseIgual(f.valor_iptu, m.valor_iptu) || f.quartos != m.quartos || f.suites != m.suites
           || f.banheiros != m.banheiros || f.vagas != m.vagas || !quaseIgual(f.area_m2, m.area_m2)
           || f.aceita_animais != m.aceita_animais || f.mobiliado != m.mobiliado
           || f.mostrar_endereco != m.mostrar_endereco || f.negocio != m.negocio
           || !quaseIgual(f.valor_venda, m.valor_venda) || f.pacote_venda != m.pacote_venda
           || f.id_corretor != m.id_corretor || f.corretor_creci != m.corretor_creci || f.destaque != m.destaque;
}

// Returns true when the form may be left. It asks only in edit mode with something to lose.
bool AnuncioFicha::podeSair()
{
    if (!m_editando || !fichaMudou())
        return true;
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Anúncios"),
                      m_mostrado.existe ? QStringLiteral("O anúncio tem mudanças que não foram salvas.")
                                        : QStringLiteral("O anúncio novo ainda não foi salvo."),
                      QMessageBox::NoButton, this);
    TextoPuro::prepararCaixa(&caixa);
    QPushButton *salvar = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.exec();
    // If saving fails, for instance because the title is empty, the answer is false and the form
    // stays open with the text in it.
    if (caixa.clickedButton() == salvar)
        return salvarFicha(false);
    // Leaving edit mode makes a further call return true at once, so the question is not repeated
    // while the window closes.
    if (caixa.clickedButton() == descartar) {
        m_editando = false;
        return true;
    }
    // Reached by Cancelar and also by Esc, which counts as the reject button.
    return false;
}

// Validates, stores and reloads the form, returning false if nothing was stored. With quieto set,
// the notice about the missing title is left out and an edit in progress continues afterwards; a
// storage error is shown in both cases.
bool AnuncioFicha::salvarFicha(bool quieto)
{
    Anuncios::Anuncio a = lerFicha();
    if (a.titulo.trimmed().isEmpty()) {
        if (!quieto)
            TextoPuro::informar(this, QStringLiteral("Anúncios"), QStringLiteral("Escreva o título do anúncio."));
        if (!m_editando)
            setEditavel(true);
        m_titulo->setFocus();
        return false;
    }
    // The photos are taken from storage because the list in m_mostrado can be older:
    // porArquivos(), for one, adds photos without updating it. Saving the old list would undo
    // those changes.
    a.fotos = Anuncios::carregar(m_id).fotos;
    QString erro;
    if (!Anuncios::salvar(a, &erro)) {
        TextoPuro::avisar(this, QStringLiteral("Anúncios"), QStringLiteral("Não foi possível salvar:\n") + erro);
        return false;
    }
    // Must be read before mostrar(), which locks the form and resets m_editando.
    const bool ficarEditando = quieto && m_editando;
    mostrar();
    if (ficarEditando)
        setEditavel(true);
    Q_EMIT mudou();
    return true;
}

void AnuncioFicha::salvarClicado()
{
    if (!salvarFicha(false))
        return;
    setEditavel(false);
    const Anuncios::Anuncio guardado = Anuncios::carregar(m_id);
    // Only a published listing with changes newer than its last sending goes on to the site.
    // Drafts and paused listings stay saved on this computer.
    if (guardado.situacao == QLatin1String("publicado") && guardado.alterado_em > guardado.enviado_em) {
        // Passing true skips the question about the property's situation and words the result as a
        // save followed by an update.
        if (Usuarios::podePublicarAnuncios())
            publicar(true);
        else
            TextoPuro::informar(this, QStringLiteral("Anúncio"),
                     QStringLiteral("Salvo aqui. O anúncio no site continua como estava até alguém que pode publicar "
                                    "anúncios clicar em Publicar (ele aparece como \"mudou\")."));
    }
}

void AnuncioFicha::cancelar()
{
    // A saved listing simply goes back to its stored state, locked again. A new one has no stored
    // state to return to, so the window is closed instead.
    if (m_mostrado.existe) {
        mostrar();
        return;
    }
    // Cleared before closing, so that podeSair(), if consulted on the way out, does not ask about
    // the data just given up.
    m_editando = false;
    if (QWidget *janela = window(); janela && janela != this)
        janela->close();
}

// Override cursors form a stack in QApplication, so one is pushed or popped only when the state
// really changes. The sequence true, true, false gives one push and one pop. The text borrows the
// photo information line and stays there until mostrarFotos() rewrites it.
void AnuncioFicha::ocupado(bool sim, const QString &texto)
{
    if (sim && !m_ocupado)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (!sim && m_ocupado)
        QApplication::restoreOverrideCursor();
    m_ocupado = sim;
    if (sim && !texto.isEmpty())
        m_infoFotos->setText(texto);
    atualizarBotoes();
}

void AnuncioFicha::publicar(bool depoisDeSalvar)
{
    // Sending works from the stored record, found by its id, so edits on screen and listings never
    // saved must be stored first. If that fails, nothing is sent.
    if (m_editando || !m_mostrado.existe) {
        if (!salvarFicha(false))
            return;
        setEditavel(false);
    }
    QString texto;
    if (depoisDeSalvar) {
        texto = QStringLiteral("Atualizando o anúncio no site...");
    } else {
        const Anuncios::Anuncio guardado = Anuncios::carregar(m_id);
        const QString sit = Imoveis::situacao(m_id);
        // The question comes up only when the listing is not yet published and the property is not
        // "Disponível". Updating one already published goes straight through.
        if (guardado.situacao != QLatin1String("publicado") && sit != QStringLiteral("Disponível")
            && !TextoPuro::confirmar(this, QStringLiteral("Publicar"),
                          QStringLiteral("Este imóvel está alugado (") + sit
                              + QStringLiteral(").\n\nPublicar mesmo assim (ex.: o contrato termina em breve)?")))
            return;
        texto = QStringLiteral("Enviando o anúncio e as fotos...");
    }
    ocupado(true, texto);
    // The request can outlive the form. The QPointer turns null when the form is destroyed, which
    // a plain captured this would not do.
    QPointer<AnuncioFicha> eu(this);
    Anuncios::enviar(m_rede, m_id, QStringLiteral("publicado"), [eu, depoisDeSalvar](bool ok, const QString &mensagem) {
        // A ficha pode ter fechado no meio: o resultado fica na lista de anúncios
        if (!eu)
            return;
        // The cursor and buttons come back before the message box, which runs its own event loop
        // and would otherwise show the busy cursor until dismissed.
        eu->ocupado(false);
        eu->atualizarBotoes();
        // Reloaded on failure as well as success, so that the form shows what is actually stored
        // after the attempt.
        eu->mostrar();
        Q_EMIT eu->mudou();
        if (ok)
            TextoPuro::informar(eu, QStringLiteral("Anúncios"), depoisDeSalvar ? QStringLiteral("Salvo e atualizado no site.") : mensagem);
        else
            TextoPuro::avisar(eu, QStringLiteral("Anúncios"),
                   depoisDeSalvar ? QStringLiteral("Salvo aqui, mas o site NÃO foi atualizado (ele fica marcado \"mudou, "
                                                   "atualize\"; tente Atualizar no site):\n\n")
                                        + mensagem
                                  : mensagem);
    });
}

// ---------------------------------------------------------------- fotos

void AnuncioFicha::mostrarFotos()
{
    // Clearing also drops the selection. The list is rebuilt in stored order, and the buttons that
    // depend on a selected photo are updated at the end.
    m_fotos->clear();
    const Anuncios::Anuncio a = Anuncios::carregar(m_id);
    int semArquivo = 0;
    for (const Anuncios::Foto &f : a.fotos) {
        QImage imagem(Anuncios::arquivoFoto(m_id, f.id, false));
        auto *item = new QListWidgetItem(f.capa ? QStringLiteral("★ capa") : QString());
        // A photo without a readable file still gets its row, with no icon. Leaving it out would
        // make the rows fewer than the stored photos, and reordenar() would then refuse to save a
        // new order.
        if (imagem.isNull()) {
            ++semArquivo;
            item->setToolTip(QStringLiteral("O arquivo desta foto não está neste computador"));
        } else {
            item->setIcon(QIcon(QPixmap::fromImage(imagem)));
        }
        // The id travels with the item when it is dragged, which is how fotoSelecionada() and
        // reordenar() know which photo a row stands for.
        item->setData(Qt::UserRole, f.id);
        m_fotos->addItem(item);
    }
    QString info = QStringLiteral("%1 de %2 fotos. Arraste para mudar a ordem; a capa é a primeira que aparece na vitrine.")
                       .arg(Fmt::inteiro(a.fotos.size()), Fmt::inteiro(Anuncios::kMaxFotos));
    if (semArquivo > 0)
        info += QStringLiteral(" %1 foto(s) sem o arquivo neste computador: use \"Baixar as fotos do site\".").arg(Fmt::inteiro(semArquivo));
    m_infoFotos->setText(info);
    atualizarBotoes();
}

void AnuncioFicha::porFotos()
{
    // Photos are attached to a stored listing, so a new one is saved quietly first. Without a
    // title this stops here, with the cursor placed in the title field and no file dialog opened.
    if (!Anuncios::carregar(m_id).existe && !salvarFicha(true))
        return;
    const QStringList arquivos = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Fotos do imóvel"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        Anuncios::filtroDeFotos());
    if (arquivos.isEmpty())
        return;
    porArquivos(arquivos);
}

void AnuncioFicha::porArquivos(const QStringList &arquivos)
{
    // Repeats the check of porFotos() so that the method also holds when it is called directly
    // with paths. Once the listing exists, it passes without saving anything.
    if (!Anuncios::carregar(m_id).existe && !salvarFicha(true))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int entraram = 0;
    QStringList pequenas;
    QStringList falhas;
    // Each file stands alone: one that is refused goes into the list of failures with its reason,
    // and the remaining ones are still tried.
    for (const QString &arquivo : arquivos) {
        QString erro;
        int lado = 0;
        const QString id = Anuncios::adicionarFoto(m_id, arquivo, &erro, &lado);
        const QString nome = QFileInfo(arquivo).fileName();
        if (!id.isEmpty()) {
            ++entraram;
            // Matches the 1280 pixels quoted in the message: 1279 is reported as small, 1280 is
            // not. Small photos are still added.
            if (lado <= 1279)
                pequenas << QStringLiteral("%1 (%2 pixels)").arg(nome).arg(lado);
        } else {
            falhas << nome + QStringLiteral(": ") + erro;
        }
    }
    QApplication::restoreOverrideCursor();
    mostrarFotos();
    Q_EMIT mudou();
    // The text stays empty, and no box appears, when everything went in at a good size. With 5
    // files, one refused and one small, it says that 4 went in, names the refused one and, after a
    // blank line, names the small one.
    QString msg;
    if (!falhas.isEmpty())
        msg = QStringLiteral("%1 foto(s) entraram.\n\nNão entraram:\n").arg(Fmt::inteiro(entraram)) + falhas.join(QLatin1Char('\n'));
    if (!pequenas.isEmpty()) {
        if (!msg.isEmpty())
            msg += QStringLiteral("\n\n");
        msg += QStringLiteral("Estas fotos entraram, mas são pequenas e ficam sem nitidez na página do anúncio e no topo da "
                              "vitrine (o bom é ter pelo menos 1280 pixels no lado maior, como sai do celular):\n")
               + pequenas.join(QLatin1Char('\n'));
    }
    if (!msg.isEmpty())
        TextoPuro::informar(this, QStringLiteral("Fotos"), msg);
}

QString AnuncioFicha::fotoSelecionada() const
{
    const auto itens = m_fotos->selectedItems();
    // An empty id means nothing is selected, and callers stop on it. With several rows selected,
    // only the first one counts.
    return itens.isEmpty() ? QString() : itens.first()->data(Qt::UserRole).toString();
}

void AnuncioFicha::tirarFoto()
{
    const QString foto = fotoSelecionada();
    if (foto.isEmpty())
        return;
    if (!TextoPuro::confirmar(this, QStringLiteral("Fotos"), QStringLiteral("Tirar a foto do anúncio?")))
        return;
    QString erro;
    // The record is loaded after the removal and saved again, so the removed photo is not written
    // back from an older copy. Whatever the outcome, the list is then redrawn from storage.
    if (!Anuncios::removerFoto(m_id, foto))
        TextoPuro::avisar(this, QStringLiteral("Fotos"), QStringLiteral("Não consegui tirar a foto do anúncio."));
    else if (!Anuncios::salvar(Anuncios::carregar(m_id), &erro))
        TextoPuro::avisar(this, QStringLiteral("Fotos"), QStringLiteral("A foto saiu, mas a ordem das outras não foi guardada: ") + erro);
    mostrarFotos();
    Q_EMIT mudou();
}

void AnuncioFicha::usarComoCapa()
{
    const QString foto = fotoSelecionada();
    if (foto.isEmpty())
        return;
    Anuncios::Anuncio a = Anuncios::carregar(m_id);
    // Goes through all the photos, not just the chosen one, so the previous cover loses its mark
    // in the same pass. The order of the photos does not change.
    for (Anuncios::Foto &f : a.fotos)
        f.capa = f.id == foto;
    QString erro;
    if (!Anuncios::salvar(a, &erro))
        TextoPuro::avisar(this, QStringLiteral("Fotos"), QStringLiteral("Não consegui mudar a capa: ") + erro);
    // Redrawn from storage, so the star stays on the old cover if saving failed.
    mostrarFotos();
    Q_EMIT mudou();
}

void AnuncioFicha::reordenar()
{
    // Starts from the stored record instead of lerFicha(), so dragging a photo does not save text
    // still being edited in the form.
    Anuncios::Anuncio a = Anuncios::carregar(m_id);
    QList<Anuncios::Foto> nova;
    for (int i = 0; i < m_fotos->count(); ++i) {
        const QString id = m_fotos->item(i)->data(Qt::UserRole).toString();
        for (const Anuncios::Foto &f : a.fotos)
            if (f.id == id)
                nova << f;
    }
    // Rows and stored photos must match one to one. If 5 are stored and only 4 ids are found,
    // saving the new list would drop a photo, so the method leaves storage as it is.
    if (nova.size() != a.fotos.size() || !a.existe)
        return;
    a.fotos = nova;
    QString erro;
    if (Anuncios::salvar(a, &erro)) {
        // Keeps the baseline in step without calling mostrar(), which would discard edits in
        // progress and lock the form.
        m_mostrado.fotos = nova;
    } else {
        // A lista volta à ordem guardada: a que o usuário arrastou não ficou
        TextoPuro::avisar(this, QStringLiteral("Fotos"), QStringLiteral("Não consegui guardar a nova ordem das fotos: ") + erro);
        mostrarFotos();
    }
    Q_EMIT mudou();
}

// Follows the same pattern as publicar(): busy state first, then a request whose callback checks
// that the form still exists.
void AnuncioFicha::baixarFotos()
{
    ocupado(true, QStringLiteral("Baixando as fotos do site..."));
    QPointer<AnuncioFicha> eu(this);
    Anuncios::baixarFotos(m_rede, m_id, [eu](bool ok, const QString &mensagem) {
        if (!eu)
            return;
        eu->ocupado(false);
        eu->atualizarBotoes();
        // Only the photos are redrawn, not the whole form, so fields being edited during the
        // download keep their text. This also replaces the progress message.
        eu->mostrarFotos();
        TextoPuro::resultado(eu, ok, QStringLiteral("Fotos"), mensagem);
    });
}

/*
 * Builds the settings screen: a list of subjects on the left, one scrolling page for each, and a
 * single Alterar/Cancelar/Salvar bar. The main cycle is carregar, which fills the fields and takes
 * a snapshot of them (m_retrato), then travar, which opens or closes them, and salvar, which hands
 * the form to MeuCadastro::salvar and loads again. Unsaved changes are found by comparing the
 * fields with that snapshot, so the snapshot must be taken after the last field is filled. Blocks
 * whose values are not part of the Ficha join as participants, with functions to load, lock,
 * compare and write; their writes run inside the same transaction. Other blocks save through their
 * own dialogs and take no part in this cycle.
 */
#include "cadastro/MeuCadastroView.h"
#include <QSpinBox>
#include "usuarios/UsuariosAba.h"
#include "usuarios/LoginDialog.h"
#include "usuarios/AuthSistema.h"

#include "assinatura/Assinatura.h"
#include "avisos/AvisosConfigBox.h"
#include "backup/BackupNuvem.h"
#include "backup/BackupNuvemDialog.h"
#include "backup/RecuperacaoDialog.h"
#include "backup/TextosBackup.h"
#include "banco/DbLocal.h"
#include "cadastro/MeuCadastro.h"
#include "cadastro/SobreDialog.h"
#include "comuns/SufixoDaContagem.h"
#include "comuns/EnderecoWidget.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/Tema.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comum/documentos/ModelosDocumentoDialog.h"
#include "comuns/TelaIndisponivel.h"
#include "comuns/TextoPuro.h"
#include "credito/ConsultaCreditoTela.h"
#include "documentos/TextosDocumento.h"
#include "lancamentos/ItensCobrancaConfig.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "recebimentos/ContasRecebimentoWidget.h"
#include "rede/RedeAba.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <memory>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const QString kTitulo = QStringLiteral("Configurações");

// O bloco de endereço troca o endereço num mapa com os nomes dos seus campos
MeuCadastro::Endereco enderecoDoBloco(const EnderecoWidget *bloco)
{
    // Trimmed here so that spaces typed around a value don't count as a change when the form is
    // compared with the snapshot. A key the block doesn't return gives an empty string.
    const QMap<QString, QString> v = bloco->valores();
    MeuCadastro::Endereco e;
    e.cep = v.value(QStringLiteral("cep")).trimmed();
    e.endereco = v.value(QStringLiteral("endereco")).trimmed();
    e.nr = v.value(QStringLiteral("nr")).trimmed();
    e.complemento = v.value(QStringLiteral("complemento")).trimmed();
    e.bairro = v.value(QStringLiteral("bairro")).trimmed();
    e.cidade = v.value(QStringLiteral("cidade")).trimmed();
    e.uf = v.value(QStringLiteral("uf")).trimmed();
    return e;
}

void mostrarNoBloco(EnderecoWidget *bloco, const MeuCadastro::Endereco &e)
{
    // Uses the same seven keys as enderecoDoBloco. A key changed in just one of the two would make
    // that part of the address vanish on the way to the screen or back.
    bloco->definir({{QStringLiteral("cep"), e.cep},
                    {QStringLiteral("endereco"), e.endereco},
                    {QStringLiteral("nr"), e.nr},
                    {QStringLiteral("complemento"), e.complemento},
                    {QStringLiteral("bairro"), e.bairro},
                    {QStringLiteral("cidade"), e.cidade},
                    {QStringLiteral("uf"), e.uf}});
}

void selecionarDado(QComboBox *combo, const QString &dado)
{
    // A value the list doesn't have selects the first item. The order of the items therefore
    // matters: the first one is also the fallback.
    const int i = combo->findData(dado);
    combo->setCurrentIndex(i < 0 ? 0 : i);
}

QImage imagemDoTexto(const QString &dataUri)
{
    // Expects a data URI. In "data:image/png;base64,AAAA" the comma is at index 21, and the Base64
    // text starts at 22. The image type in the prefix is not used: QImage finds the format from
    // the bytes. Empty text, another prefix or unreadable bytes all give a null image.
    const int virgula = dataUri.indexOf(QLatin1Char(','));
    if (!dataUri.startsWith(QLatin1String("data:image/")) || virgula < 0)
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(dataUri.mid(virgula + 1).toLatin1()));
}

// Drops the reason that MeuCadastro can return, because the screen answers with its own phrase,
// kSemNivel.
bool podeAlterar() { return MeuCadastro::podeAlterar(); }

const QString kSemNivel =
    QStringLiteral("O seu usuário só pode ver as Configurações. Para mudar alguma coisa, fale com o administrador.");
} // namespace

// A ordem é a da lista da tela e do menu lateral.
QList<MeuCadastroView::Assunto> MeuCadastroView::assuntosDaTela()
{
    // The legend is also the key by which mostrarAssunto finds a page, so the text shown and the
    // text asked for must be identical. Imobiliária has to stay first: salvar opens the first page
    // when a field is refused, and the fields it checks are there.
    return {
        {QStringLiteral("🏢"), QStringLiteral("Imobiliária"), &MeuCadastroView::montarImobiliaria},
        {QStringLiteral("💳"), QStringLiteral("Cobrança e avisos"), &MeuCadastroView::montarCobrancaEAvisos},
        {QStringLiteral("📋"), QStringLiteral("Itens de cobrança"), &MeuCadastroView::montarItensDeCobranca},
        {QStringLiteral("🧾"), QStringLiteral("Nota fiscal"), &MeuCadastroView::montarNotaFiscal},
        {QStringLiteral("👥"),
         SyncRede::redeVisivel() ? QStringLiteral("Usuários e rede") : QStringLiteral("Usuários"),
         &MeuCadastroView::montarUsuarios},
        {QStringLiteral("🔒"), QStringLiteral("Segurança"), &MeuCadastroView::montarSeguranca},
        {QStringLiteral("🎨"), QStringLiteral("Aparência"), &MeuCadastroView::montarAparencia},
        {QStringLiteral("📄"), QStringLiteral("Modelos de documentos"), &MeuCadastroView::montarModelosDeDocumentos},
        {QStringLiteral("🔎"), QStringLiteral("Consulta de crédito"), &MeuCadastroView::montarConsultaDeCredito},
        {QStringLiteral("✍️"), QStringLiteral("Assinatura digital"), &MeuCadastroView::montarAssinaturaDigital},
        {QStringLiteral("🖥️"), QStringLiteral("Sistema"), &MeuCadastroView::montarSistema},
    };
}

QList<QPair<QString, QString>> MeuCadastroView::assuntos()
{
    QList<QPair<QString, QString>> lista;
    // Taken from the same table that builds the pages, so a menu made from this list has the same
    // legends in the same order.
    for (const Assunto &a : assuntosDaTela())
        lista.append({a.icone, a.legenda});
    return lista;
}

MeuCadastroView::MeuCadastroView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 18, 24, 18);
    lay->addWidget(criarTituloTela(kTitulo, this));

    auto *corpo = new QHBoxLayout;
    lay->addLayout(corpo, 1);

    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("listaDeAssuntos"));
    m_lista->setFixedWidth(210);
    corpo->addWidget(m_lista);

    auto *direita = new QVBoxLayout;
    corpo->addLayout(direita, 1);
    m_paginas = new QStackedWidget(this);
    direita->addWidget(m_paginas, 1);

    // The bar exists before the pages are built, because the pages connect their fields to
    // atualizarBotoes, which works on these three buttons.
    m_barra = new QHBoxLayout;
    m_barra->addStretch();
    m_alterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    for (QPushButton *b : {m_alterar, m_cancelar, m_salvar}) {
        ajustarLarguraDoBotao(b);
        m_barra->addWidget(b);
    }
    direita->addLayout(m_barra);
    connect(m_alterar, &QPushButton::clicked, this, &MeuCadastroView::alterar);
    connect(m_cancelar, &QPushButton::clicked, this, &MeuCadastroView::cancelar);
    connect(m_salvar, &QPushButton::clicked, this, &MeuCadastroView::salvar);

    // Each turn adds one page, one legend and one list row, so the same index serves m_paginas,
    // m_legendas and m_lista. Skipping one of them for a subject would make the list open the
    // wrong page.
    for (const Assunto &a : assuntosDaTela()) {
        auto *conteudo = new QWidget;
        // Installing the layout on conteudo is what lets the montar methods get their parent from
        // pagina->parentWidget(); it must be done before they run.
        auto *pagina = new QVBoxLayout(conteudo);
        (this->*a.montar)(pagina);
        pagina->addStretch();
        auto *rolagem = new QScrollArea;
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setWidget(conteudo);
        m_paginas->addWidget(rolagem);
        m_legendas.append(a.legenda);
        auto *item = new QListWidgetItem(a.icone + QStringLiteral("  ") + a.legenda, m_lista);
        item->setData(Qt::UserRole, a.legenda);
    }
    // Connected after the list is filled, so nothing that happens while rows are added reaches
    // mostrarAssunto. The signal can also bring -1, when no row is current.
    connect(m_lista, &QListWidget::currentRowChanged, this, [this](int linha) {
        if (linha >= 0 && linha < m_legendas.size())
            mostrarAssunto(m_legendas.at(linha));
    });

    // Data from another computer reloads the form just while it is locked. During an edit a reload
    // would wipe what the user has typed; alterar reads the data again before it opens the fields.
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, [this]() {
        if (m_travado)
            carregar();
    });

    // Comes before travar, which needs both m_temLinha and the loaded logo to decide what to
    // enable.
    carregar();
    // Sem cadastro ainda, a ficha já abre para preencher.
    travar(m_temLinha || !podeAlterar());
    mostrarAssunto(m_legendas.value(0));
    // As listas das páginas (usuários, rede, itens de cobrança, contas) com o teclado das telas de lista
    TecladoDaTela::preparar(this);
}

// --- Assuntos ---

void MeuCadastroView::mostrarAssunto(const QString &legenda)
{
    // An unknown legend changes nothing: the page on screen stays.
    const int i = m_legendas.indexOf(legenda);
    if (i < 0)
        return;
    m_assunto = legenda;
    m_paginas->setCurrentIndex(i);
    // Selecting the row would emit currentRowChanged and call this method again, so the list is
    // silenced and then put back to the state it had before, which may already have been blocked.
    const bool antes = m_lista->blockSignals(true);
    m_lista->setCurrentRow(i);
    m_lista->blockSignals(antes);
}

QString MeuCadastroView::assuntoAtual() const { return m_assunto; }

void MeuCadastroView::esconderLista(bool esconder) { m_lista->setVisible(!esconder); }

QHBoxLayout *MeuCadastroView::barraDeBotoes() { return m_barra; }

// Adds a block to the load, lock, compare and write cycle. The newcomer learns the lock state at
// once, but its carregar is not called here: the pages built in the constructor get it from the
// first carregar, and one that joins later gets it from the next. Any of the four functions may be
// left empty; each use tests for that.
void MeuCadastroView::participar(const Participante &participante)
{
    m_participantes.append(participante);
    if (participante.travar)
        participante.travar(m_travado);
}

// --- Páginas ---

void MeuCadastroView::indisponivel(QVBoxLayout *pagina, const QString &titulo)
{
    auto *grupo = new QGroupBox(titulo);
    auto *lay = new QVBoxLayout(grupo);
    // The group gets its parent when it is added to the page's layout.
    auto *aviso = new QLabel(TelaIndisponivel::texto(), grupo);
    aviso->setObjectName(QStringLiteral("avisoIndisponivel"));
    aviso->setWordWrap(true);
    Tema::usarTextoSecundario(aviso);
    lay->addWidget(aviso);
    pagina->addWidget(grupo);
}

void MeuCadastroView::montarImobiliaria(QVBoxLayout *pagina)
{
    QWidget *dono = pagina->parentWidget();
    auto *grupo = new QGroupBox(QStringLiteral("Dados da imobiliária"), dono);
    auto *form = new QFormLayout(grupo);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // The item data, "PF" or "PJ", is what is stored and compared; the visible text can change
    // freely.
    m_tipo = new QComboBox(grupo);
    m_tipo->setObjectName(QStringLiteral("campoTipo"));
    m_tipo->addItem(QStringLiteral("Pessoa física"), QStringLiteral("PF"));
    m_tipo->addItem(QStringLiteral("Pessoa jurídica"), QStringLiteral("PJ"));
    form->addRow(QStringLiteral("Tipo:"), m_tipo);

    m_nome = new QLineEdit(grupo);
    m_nome->setObjectName(QStringLiteral("campoNome"));
    m_nome->setPlaceholderText(QStringLiteral("O nome que vai nos recibos e documentos"));
    form->addRow(QStringLiteral("Nome:"), m_nome);

    m_rotuloDocumento = new QLabel(QStringLiteral("CPF:"), grupo);
    m_documento = new QLineEdit(grupo);
    m_documento->setObjectName(QStringLiteral("campoDocumento"));
    // 18 is the length of a dotted CNPJ, 00.000.000/0000-00; a dotted CPF takes 14.
    m_documento->setMaxLength(18);
    m_documento->setMaximumWidth(200);
    form->addRow(m_rotuloDocumento, m_documento);

    m_creci = new QLineEdit(grupo);
    m_creci->setObjectName(QStringLiteral("campoCreci"));
    m_creci->setMaxLength(20);
    m_creci->setMaximumWidth(200);
    form->addRow(QStringLiteral("CRECI:"), m_creci);

    m_telefone = new QLineEdit(grupo);
    m_celular = new QLineEdit(grupo);
    m_telefone->setObjectName(QStringLiteral("campoTelefone"));
    m_celular->setObjectName(QStringLiteral("campoCelular"));
    for (QLineEdit *campo : {m_telefone, m_celular}) {
        campo->setMaxLength(20);
        campo->setMaximumWidth(200);
        // textEdited fires for typing and not for setText, so loading a stored number doesn't
        // reformat it, and the text the formatter sets doesn't call it again.
        connect(campo, &QLineEdit::textEdited, this, [campo]() { Fmt::formatTelefone(campo); });
    }
    form->addRow(QStringLiteral("Telefone:"), m_telefone);
    m_celular->setToolTip(QStringLiteral("O WhatsApp da imobiliária"));
    form->addRow(QStringLiteral("Celular:"), m_celular);

    m_email = new QLineEdit(grupo);
    m_email->setObjectName(QStringLiteral("campoEmail"));
    form->addRow(QStringLiteral("E-mail:"), m_email);
    pagina->addWidget(grupo);

    auto *grupoEndereco = new QGroupBox(QStringLiteral("Endereço"), dono);
    auto *layEndereco = new QVBoxLayout(grupoEndereco);
    m_endereco = new EnderecoWidget(true, grupoEndereco);
    layEndereco->addWidget(m_endereco);
    pagina->addWidget(grupoEndereco);

    auto *grupoLogo = new QGroupBox(QStringLiteral("Logotipo"), dono);
    auto *linhaLogo = new QHBoxLayout(grupoLogo);
    m_previaLogotipo = new QLabel(grupoLogo);
    m_previaLogotipo->setObjectName(QStringLiteral("previaLogotipo"));
    m_previaLogotipo->setFixedSize(160, 60);
    m_previaLogotipo->setAlignment(Qt::AlignCenter);
    m_previaLogotipo->setStyleSheet(QStringLiteral("border: 1px dashed palette(mid);"));
    m_escolherLogotipo = new QPushButton(QStringLiteral("Escolher..."), grupoLogo);
    m_escolherLogotipo->setToolTip(
        QStringLiteral("Uma imagem (PNG ou JPG) com a sua logomarca: vai no cabeçalho dos recibos e documentos"));
    m_tirarLogotipo = new QPushButton(QStringLiteral("Tirar"), grupoLogo);
    linhaLogo->addWidget(m_previaLogotipo);
    linhaLogo->addWidget(m_escolherLogotipo);
    linhaLogo->addWidget(m_tirarLogotipo);
    linhaLogo->addStretch();
    pagina->addWidget(grupoLogo);
    // Choosing or removing a logo changes just m_logotipo and the preview; the database gets it
    // with Salvar. A cancelled file dialog returns an empty name and is ignored.
    connect(m_escolherLogotipo, &QPushButton::clicked, this, [this]() {
        const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Logotipo"), QString(),
                                                             ModelosDocumento::filtroDeImagens());
        if (!arquivo.isEmpty())
            definirLogotipoDoArquivo(arquivo);
    });
    connect(m_tirarLogotipo, &QPushButton::clicked, this, &MeuCadastroView::tirarLogotipo);

    auto *dados = new QLabel(dono);
    dados->setObjectName(QStringLiteral("pastaEVersao"));
    dados->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Tema::usarTextoSecundario(dados, QStringLiteral("font-size: 11px;"));
    // Read once, when the page is built.
    TextoPuro::rotulo(dados, QStringLiteral("Pasta de dados: %1\nVersão do banco de dados: %2")
                       .arg(QDir::toNativeSeparators(DbLocal::pastaDeDados()))
                       .arg(DbLocal::versaoBanco()));
    pagina->addWidget(dados);

    // currentIndexChanged also fires when the code changes the item, so this runs during loading
    // too; aoTrocarTipo checks m_carregando for that reason.
    connect(m_tipo, &QComboBox::currentIndexChanged, this, &MeuCadastroView::aoTrocarTipo);
    connect(m_documento, &QLineEdit::textEdited, this, &MeuCadastroView::aoEditarDocumento);
    // textChanged, unlike textEdited, also reports what the formatters write, so the buttons
    // follow the final text of the field.
    for (QLineEdit *campo : {m_nome, m_documento, m_creci, m_telefone, m_celular, m_email})
        connect(campo, &QLineEdit::textChanged, this, &MeuCadastroView::atualizarBotoes);
    connect(m_endereco, &EnderecoWidget::mudou, this, &MeuCadastroView::atualizarBotoes);
}

void MeuCadastroView::montarCobrancaEAvisos(QVBoxLayout *pagina)
{
    // As contas onde a imobiliária recebe os aluguéis (grupo 0); a lista grava sozinha, pelos seus diálogos
    auto *grupo = new QGroupBox(QStringLiteral("Contas de recebimento (PIX)"), pagina->parentWidget());
    auto *lay = new QVBoxLayout(grupo);
    // The 0 is the agency's own group of accounts. The list writes through its own dialogs, so
    // neither the lock nor Salvar reaches it.
    auto *contas = new ContasRecebimentoWidget(0, grupo);
    contas->setMinimumHeight(260);
    lay->addWidget(contas);
    pagina->addWidget(grupo, 1);

    // Os avisos e a validade do PIX vão com o "Salvar" da ficha, na mesma transação
    auto *avisos = new AvisosConfigBox(pagina->parentWidget());
    avisos->setObjectName(QStringLiteral("caixaAvisos"));
    pagina->addWidget(avisos);
    // Holds the values as loaded, for the load and compare functions below. It is shared because
    // both outlive this method and must see the same map.
    auto carregados = std::make_shared<QMap<QString, QString>>();
    // The functions go in this order: load, lock, has it changed, write. The reference values are
    // read back from the box after atualizar, not from storage, so an adjustment the box makes
    // while loading doesn't look like a change by the user.
    participar({[avisos, carregados]() {
                    avisos->atualizar();
                    *carregados = avisos->valores();
                },
                [avisos](bool travado) { avisos->setTravado(travado); },
                [avisos, carregados]() { return avisos->valores() != *carregados; },
                [avisos](QString *erro) {
                    // As quatro chaves, cada uma presente (a que faltar, vazia)
                    const QMap<QString, QString> daCaixa = avisos->valores();
                    QMap<QString, QString> valores;
                    // Goes through a fixed list instead of passing the box's map on, so gravar
                    // gets these four keys and no others.
                    for (const char *chave : {"#avisos_ativo", "#avisos_lembrete", "#avisos_cobranca", "#pix_validade"})
                        valores.insert(QLatin1String(chave), daCaixa.value(QLatin1String(chave)));
                    return avisos->gravar(valores, erro);
                }});
    // Without this, editing the box would not enable Salvar until some other field changed.
    connect(avisos, &AvisosConfigBox::mudou, this, &MeuCadastroView::atualizarBotoes);
}

void MeuCadastroView::montarItensDeCobranca(QVBoxLayout *pagina)
{
    // A lista grava sozinha, pelos seus diálogos: só entra na página, com a altura que sobrar
    pagina->addWidget(new ItensCobrancaConfig(pagina->parentWidget()), 1);
}

// O resumo da nota da imobiliária e, por uma tela de notas escondida, a configuração das duas notas dela (a
// taxa de administração, 0, e a intermediação, -1, que usa o certificado e a numeração da 0) e o teste do
// certificado
void MeuCadastroView::montarNotaFiscal(QVBoxLayout *pagina)
{
    QWidget *dono = pagina->parentWidget();
    auto *grupo = new QGroupBox(QStringLiteral("Nota fiscal da imobiliária (NFS-e)"), dono);
    auto *lay = new QVBoxLayout(grupo);
    auto *resumo = new QLabel(grupo);
    resumo->setObjectName(QStringLiteral("resumoNotaFiscal"));
    // The text is read as HTML, so each stored value put into it must go through toHtmlEscaped; a
    // file name with "<" would otherwise be taken as markup.
    resumo->setTextFormat(Qt::RichText);
    resumo->setWordWrap(true);
    lay->addWidget(resumo);

    // Reads the configuration again on each call, so the same function serves the first display
    // and the refresh after the configuration dialog.
    const auto atualizar = [resumo]() {
        const Nfse::Config c = Nfse::config(0);
        QString texto = QStringLiteral("A <b>NFS-e da imobiliária</b> sai pela taxa de administração e pela taxa de "
                                       "intermediação, para o proprietário. As notas do mês são emitidas no menu "
                                       "<b>Nota fiscal</b> (\"Imobiliária: ...\").<br><br>");
        texto += QStringLiteral("<b>Ambiente:</b> ") + Nfse::nomeDoAmbiente(c.ambiente).toHtmlEscaped();
        texto += QStringLiteral("<br><b>Certificado:</b> ");
        // Shows the file name alone, without its folder.
        texto += c.certificado_arquivo.isEmpty()
                     ? QStringLiteral("<span style='color:#d64545'>ainda não escolhido</span>")
                     : QFileInfo(c.certificado_arquivo).fileName().toHtmlEscaped()
                           + QStringLiteral(" (a senha é pedida na hora; nunca é guardada)");
        texto += QStringLiteral("<br><b>Município (IBGE):</b> ")
                 + (c.cod_municipio.isEmpty() ? QStringLiteral("—") : c.cod_municipio.toHtmlEscaped());
        // Teste and produção number their notes separately: ambiente "1" shows proximo_producao,
        // any other value shows proximo_teste.
        texto += QStringLiteral("<br><b>Série:</b> %1 · <b>próximo número:</b> %2")
                     .arg(c.serie.toHtmlEscaped())
                     .arg(c.ambiente == QLatin1String("1") ? c.proximo_producao : c.proximo_teste);
        resumo->setText(texto);
    };
    atualizar();

    // A tela de notas escondida, criada no primeiro uso e guardada com a página
    auto tela = std::make_shared<QPointer<NfseView>>();
    const auto telaDoEmissor = [grupo, tela](int emissor) -> NfseView * {
        if (!*tela) {
            *tela = new NfseView(grupo);
            (*tela)->hide();
        }
        // Null when the view doesn't accept the issuer; the buttons then do nothing.
        return (*tela)->escolherCondominio(emissor) ? tela->data() : nullptr;
    };

    auto *botoes = new QHBoxLayout;
    auto *administracao = new QPushButton(QStringLiteral("Configurar a nota da administração..."), grupo);
    administracao->setObjectName(QStringLiteral("botaoNotaAdministracao"));
    administracao->setToolTip(QStringLiteral("Certificado da imobiliária, ambiente (teste ou produção), município, regime "
                                             "tributário, ISS, série e número"));
    auto *intermediacao = new QPushButton(QStringLiteral("Configurar a nota da intermediação..."), grupo);
    intermediacao->setObjectName(QStringLiteral("botaoNotaIntermediacao"));
    intermediacao->setToolTip(QStringLiteral("Os códigos da nota da taxa de intermediação (o certificado, o município e a "
                                             "numeração são os da administração)"));
    auto *testar = new QPushButton(QStringLiteral("Testar o certificado"), grupo);
    testar->setObjectName(QStringLiteral("botaoNotaTestar"));
    testar->setToolTip(QStringLiteral("Abre o certificado (pede a senha) e confere a conexão com a Sefin"));
    for (QPushButton *b : {administracao, intermediacao, testar}) {
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    lay->addLayout(botoes);
    // Below level 2 the buttons are hidden and the summary stays readable. The level is read once,
    // when the page is built.
    if (Usuarios::nivel(QStringLiteral("nfse")) < 2)
        for (QPushButton *b : {administracao, intermediacao, testar})
            b->hide();

    // The two buttons differ only in the issuer number. The init capture gives each lambda its own
    // copy of the value instead of the structured binding. The summary shows issuer 0, and is
    // refreshed after either dialog.
    for (const auto &[b, emissor] : {std::pair{administracao, 0}, std::pair{intermediacao, -1}})
        connect(b, &QPushButton::clicked, grupo, [telaDoEmissor, atualizar, emissor = emissor]() {
            if (NfseView *nota = telaDoEmissor(emissor)) {
                nota->configurar();
                atualizar();
            }
        });
    // The test goes through issuer 0, which owns the certificate; the intermediation note has none
    // of its own to test.
    connect(testar, &QPushButton::clicked, grupo, [telaDoEmissor]() {
        if (NfseView *nota = telaDoEmissor(0))
            nota->testarCertificado();
    });
    pagina->addWidget(grupo);
}

void MeuCadastroView::montarUsuarios(QVBoxLayout *pagina)
{
    // A aba grava sozinha (ficha do usuário, ativar, lixeira): só entra na página.
    auto *grupo = new QGroupBox(QStringLiteral("Usuários"), pagina->parentWidget());
    auto *lay = new QVBoxLayout(grupo);
    lay->addWidget(new UsuariosAba(grupo));
    pagina->addWidget(grupo, 1);
    // The same test chooses the legend in assuntosDaTela, so the page named "Usuários e rede" is
    // the one that has the network block.
    if (SyncRede::redeVisivel()) {
        // A rede também grava sozinha (tudo passa pelo servidor)
        auto *rede = new QGroupBox(QStringLiteral("Rede (vários computadores)"), pagina->parentWidget());
        auto *layRede = new QVBoxLayout(rede);
        layRede->addWidget(new RedeAba(rede));
        pagina->addWidget(rede, 1);
    }
}

void MeuCadastroView::montarSeguranca(QVBoxLayout *pagina)
{
    auto *grupo = new QGroupBox(QStringLiteral("Login e bloqueio"), pagina->parentWidget());
    auto *form = new QFormLayout(grupo);

    auto *credenciais = new QPushButton(QStringLiteral("Alterar login e senha..."), grupo);
    credenciais->setObjectName(QStringLiteral("botaoAlterarCredenciais"));
    ajustarLarguraDoBotao(credenciais);
    // Works apart from the form: the button is not locked with the fields, and its dialog doesn't
    // wait for Salvar.
    connect(credenciais, &QPushButton::clicked, this, [this]() { LoginDialog::alterarCredenciais(this); });
    form->addRow(credenciais);

    // Os minutos do bloqueio são deste computador e vão com o "Salvar" da ficha
    auto *minutos = new QSpinBox(grupo);
    minutos->setObjectName(QStringLiteral("campoBloqueioMinutos"));
    minutos->setRange(1, 120);
    SufixoDaContagem::ligar(minutos, QStringLiteral(" minuto sem uso"), QStringLiteral(" minutos sem uso"));
    form->addRow(QStringLiteral("Bloquear depois de:"), minutos);
    pagina->addWidget(grupo);

    // Same pattern as the notices box: the load function stores the reference that the compare
    // function uses.
    auto carregados = std::make_shared<int>(0);
    // The reference is the number the field shows, not the one that was read. With a range of 1 to
    // 120, a stored 0 is shown as 1; both sides are then 1 and the form isn't marked as changed.
    // The blocker keeps valueChanged from firing while the value is loaded.
    participar({[minutos, carregados]() {
                    const QSignalBlocker bloqueio(minutos);
                    minutos->setValue(AuthSistema::bloqueioMinutos());
                    *carregados = minutos->value();
                },
                [minutos](bool travado) { minutos->setEnabled(!travado); },
                [minutos, carregados]() { return minutos->value() != *carregados; },
                [minutos](QString *erro) { return AuthSistema::salvarBloqueioMinutos(minutos->value(), erro); }});
    // Just a user's change gets here from this field, since loading is done with its signals
    // blocked.
    connect(minutos, &QSpinBox::valueChanged, this, &MeuCadastroView::atualizarBotoes);
}

void MeuCadastroView::montarAparencia(QVBoxLayout *pagina)
{
    auto *grupo = new QGroupBox(QStringLiteral("Aparência deste computador"), pagina->parentWidget());
    auto *form = new QFormLayout(grupo);
    m_tema = new QComboBox(grupo);
    m_tema->setObjectName(QStringLiteral("campoTema"));
    // The item shows the display name and keeps the key; the key is what the signals, the snapshot
    // and the database use.
    for (const QString &tema : Tema::nomesTemas())
        m_tema->addItem(Tema::nomeExibicao(tema), tema);
    form->addRow(QStringLiteral("Tema (cores):"), m_tema);
    m_posicaoMenu = new QComboBox(grupo);
    // The item data must match MeuCadastro::posicoesDoMenu, because a position outside that list
    // is read back as "direita". That value is also the first item here, so both fallbacks lead to
    // the same place.
    m_posicaoMenu->setObjectName(QStringLiteral("campoPosicaoMenu"));
    m_posicaoMenu->addItem(QStringLiteral("À direita"), QStringLiteral("direita"));
    m_posicaoMenu->addItem(QStringLiteral("À esquerda"), QStringLiteral("esquerda"));
    m_posicaoMenu->addItem(QStringLiteral("Em cima"), QStringLiteral("cima"));
    m_posicaoMenu->addItem(QStringLiteral("Embaixo"), QStringLiteral("baixo"));
    form->addRow(QStringLiteral("Menu:"), m_posicaoMenu);
    auto *dica = new QLabel(QStringLiteral("A escolha já aparece na tela; fica guardada ao clicar em Salvar."), grupo);
    dica->setWordWrap(true);
    Tema::usarTextoSecundario(dica);
    form->addRow(dica);
    pagina->addWidget(grupo);

    // Só a escolha do usuário mostra a prévia; a carga da ficha não emite nada.
    connect(m_tema, &QComboBox::activated, this, [this]() {
        emit temaEscolhido(temaDaTela());
        atualizarBotoes();
    });
    // This signal asks for a preview and stores nothing; posicaoMenuSalva follows after a
    // successful save, and cancelar sends the stored position again.
    connect(m_posicaoMenu, &QComboBox::activated, this, [this]() {
        emit posicaoMenuEscolhida(posicaoDaTela());
        atualizarBotoes();
    });
}

void MeuCadastroView::montarModelosDeDocumentos(QVBoxLayout *pagina)
{
    auto *grupo = new QGroupBox(QStringLiteral("Modelos de documentos"), pagina->parentWidget());
    auto *lay = new QVBoxLayout(grupo);
    auto *explica = new QLabel(QStringLiteral("Os textos dos contratos, recibos e declarações, com os campos que se "
                                              "preenchem sozinhos e a logomarca da imobiliária."),
                               grupo);
    explica->setWordWrap(true);
    lay->addWidget(explica);
    auto *linha = new QHBoxLayout;
    auto *abrir = new QPushButton(QStringLiteral("Modelos de documentos..."), grupo);
    linha->addWidget(abrir);
    linha->addStretch();
    lay->addLayout(linha);
    pagina->addWidget(grupo);
    connect(abrir, &QPushButton::clicked, this, [this]() {
        // The dialog lives on the stack and exec blocks until it closes, so nothing has to be
        // deleted.
        ModelosDocumentoDialog dialogo(this);
        dialogo.exec();
    });
}

void MeuCadastroView::montarConsultaDeCredito(QVBoxLayout *pagina)
{
    // Grava sozinho (Alterar/Salvar próprios), fora do Salvar da tela
    auto *grupo = new QGroupBox(QStringLiteral("SPC Brasil (pela CDL da sua cidade)"), pagina->parentWidget());
    auto *lay = new QVBoxLayout(grupo);
    lay->addWidget(new ConsultaCreditoConfig(grupo));
    pagina->addWidget(grupo);
}

void MeuCadastroView::montarAssinaturaDigital(QVBoxLayout *pagina)
{
    QWidget *dono = pagina->parentWidget();
    auto *grupo = new QGroupBox(QStringLiteral("Assinatura digital"), dono);
    grupo->setObjectName(QStringLiteral("grupoAssinatura"));
    auto *lay = new QVBoxLayout(grupo);
    auto *situacao = new QLabel(grupo);
    situacao->setObjectName(QStringLiteral("situacaoAssinatura"));
    situacao->setWordWrap(true);
    lay->addWidget(situacao);
    auto *linha = new QHBoxLayout;
    auto *abrir = new QPushButton(QStringLiteral("Assinatura digital..."), grupo);
    abrir->setToolTip(QStringLiteral("A conta da Autentique (a chave) e o modo de teste"));
    linha->addWidget(abrir);
    linha->addStretch();
    lay->addLayout(linha);
    pagina->addWidget(grupo);
    // A chave é deste computador (cofre); a situação é relida depois do diálogo
    const auto mostrar = [situacao] {
        const QString chave = Assinatura::configurada()
                                  ? QStringLiteral("Este computador tem a chave da Autentique.")
                                  : QStringLiteral("Este computador ainda não tem a chave da Autentique.");
        const QString modo = Assinatura::modoTeste()
                                 ? QStringLiteral("Modo de teste ligado: sem custo, os documentos não valem.")
                                 : QStringLiteral("Modo de teste desligado: os documentos valem e têm custo.");
        situacao->setText(chave + QLatin1Char('\n') + modo);
    };
    mostrar();
    connect(abrir, &QPushButton::clicked, this, [this, mostrar]() {
        // The status is read again however the dialog was closed, so no result has to be checked.
        Assinatura::configurar(this);
        mostrar();
    });
}

void MeuCadastroView::montarSistema(QVBoxLayout *pagina)
{
    QWidget *dono = pagina->parentWidget();
    auto *grupo = new QGroupBox(QStringLiteral("Conta no servidor do tarvelo"), dono);
    auto *form = new QFormLayout(grupo);
    auto *explica = new QLabel(
        QStringLiteral("O <b>ID Sistema</b> e o <b>token da API</b> vêm da Ondrel Tec, para quem contratou o tarvelo. "
                       "O token fica guardado no cofre de senhas deste computador e nunca é mostrado: para trocar, "
                       "digite o novo e clique em Salvar."),
        grupo);
    explica->setWordWrap(true);
    form->addRow(explica);
    // Unlike the token, the ID is shown and travels with the other data of the form.
    m_idSistema = new QLineEdit(grupo);
    m_idSistema->setObjectName(QStringLiteral("campoIdSistema"));
    m_idSistema->setMaxLength(12);
    m_idSistema->setMaximumWidth(200);
    form->addRow(QStringLiteral("ID Sistema:"), m_idSistema);
    // This field never receives the stored token. It starts empty at each load, and an empty field
    // at Salvar keeps the token already stored, so any text here counts as a change.
    m_token = new QLineEdit(grupo);
    m_token->setObjectName(QStringLiteral("campoToken"));
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(QStringLiteral("digite só para trocar o token"));
    form->addRow(QStringLiteral("Token da API:"), m_token);
    m_situacaoToken = new QLabel(grupo);
    m_situacaoToken->setObjectName(QStringLiteral("situacaoToken"));
    form->addRow(QString(), m_situacaoToken);
    pagina->addWidget(grupo);
    for (QLineEdit *campo : {m_idSistema, m_token})
        connect(campo, &QLineEdit::textChanged, this, &MeuCadastroView::atualizarBotoes);

    // O backup na nuvem grava sozinho (pela janela dele): a situação, a janela e a recuperação
    auto *backup = new QGroupBox(QStringLiteral("Backup na nuvem"), dono);
    // This group is no participant of the form: the lock doesn't reach it and its buttons act at
    // once.
    backup->setObjectName(QStringLiteral("grupoBackupNuvem"));
    auto *layBackup = new QVBoxLayout(backup);
    auto *situacaoBackup = new QLabel(backup);
    situacaoBackup->setObjectName(QStringLiteral("situacaoBackup"));
    situacaoBackup->setTextFormat(Qt::RichText);
    situacaoBackup->setWordWrap(true);
    layBackup->addWidget(situacaoBackup);
    auto *soResponsavel = new QLabel(SyncRede::textoSoResponsavel(QStringLiteral("O backup na nuvem")), backup);
    soResponsavel->setObjectName(QStringLiteral("backupSoResponsavel"));
    soResponsavel->setWordWrap(true);
    Tema::usarTextoSecundario(soResponsavel);
    layBackup->addWidget(soResponsavel);
    auto *linhaBackup = new QHBoxLayout;
    auto *abrirBackup = new QPushButton(QStringLiteral("Backup na nuvem..."), backup);
    abrirBackup->setObjectName(QStringLiteral("botaoBackupNuvem"));
    abrirBackup->setToolTip(QStringLiteral("Ligar o backup na nuvem, enviar uma cópia agora ou restaurar uma versão"));
    auto *jaTenho = new QPushButton(QStringLiteral("Já possuo um ID"), backup);
    jaTenho->setObjectName(QStringLiteral("botaoRecuperarBackup"));
    jaTenho->setToolTip(QStringLiteral("Trazer para este computador os dados de um cadastro que tinha o backup na nuvem "
                                       "ativado em outro computador (com o ID Sistema e a senha de backup ou a chave da "
                                       "folha de recuperação)."));
    for (QPushButton *b : {abrirBackup, jaTenho}) {
        ajustarLarguraDoBotao(b);
        linhaBackup->addWidget(b);
    }
    linhaBackup->addStretch();
    layBackup->addLayout(linhaBackup);
    pagina->addWidget(backup);

    // Na rede, só o computador responsável envia o backup: nos outros a janela não abre
    const auto atualizarBackup = [situacaoBackup, soResponsavel, abrirBackup]() {
        const bool daqui = SyncRede::tarefaDesteComputador();
        soResponsavel->setVisible(!daqui);
        abrirBackup->setVisible(daqui);
        if (!BackupNuvem::ativo()) {
            situacaoBackup->setText(QStringLiteral("O backup na nuvem não está ativado neste computador."));
            return;
        }
        const QString ultimo = BackupNuvem::ultimoEnvio();
        // The label is rich text, so the time is escaped before it goes in. A blank last upload
        // appears as "ainda nenhum" instead of going to momentoLocal.
        situacaoBackup->setText(QStringLiteral("✅ <b>Backup na nuvem ativo.</b> Último envio: <b>%1</b>")
                                    .arg((ultimo.trimmed().isEmpty() ? QStringLiteral("ainda nenhum")
                                                                     : TextosBackup::momentoLocal(ultimo))
                                             .toHtmlEscaped()));
    };
    atualizarBackup();
    // A situação muda fora desta tela (o envio ao fechar, o de madrugada, a rede): lida de novo ao voltar à página
    connect(m_paginas, &QStackedWidget::currentChanged, backup, [this, backup, atualizarBackup]() {
        if (QWidget *atual = m_paginas->currentWidget(); atual && atual->isAncestorOf(backup))
            atualizarBackup();
    });
    connect(abrirBackup, &QPushButton::clicked, this, [this, atualizarBackup]() {
        // Asked again at the click, because the task may have moved to another computer since the
        // button was last shown. In that case the refresh hides the button and shows the notice
        // instead.
        if (!SyncRede::tarefaDesteComputador()) {
            atualizarBackup();
            return;
        }
        BackupNuvemDialog dialogo(this);
        dialogo.exec();
        atualizarBackup();
    });
    // Recovery asks for the level to change the settings, not for the backup task, so it also
    // opens on a computer that isn't the responsible one.
    connect(jaTenho, &QPushButton::clicked, this, [this, atualizarBackup]() {
        // A recuperação troca o banco inteiro: é uma alteração das Configurações
        if (!podeAlterar()) {
            TextoPuro::informar(this, kTitulo, kSemNivel);
            return;
        }
        RecuperacaoDialog dialogo(this);
        dialogo.exec();
        atualizarBackup();
    });

    auto *linha = new QHBoxLayout;
    auto *sobre = new QPushButton(QStringLiteral("Sobre o tarvelo..."), dono);
    linha->addWidget(sobre);
    linha->addStretch();
    pagina->addLayout(linha);
    connect(sobre, &QPushButton::clicked, this, [this]() {
        SobreDialog dialogo(this);
        dialogo.exec();
    });
}

// --- A ficha ---

void MeuCadastroView::carregar()
{
    // setText and setCurrentIndex fire the same change signals as the user's edits. While this
    // flag is on, atualizarBotoes returns at once, so a half-filled form is never compared with
    // the old snapshot. It goes off before the last two lines, which need the buttons to be
    // updated.
    m_carregando = true;
    const MeuCadastro::Ficha ficha = MeuCadastro::carregarFicha();
    const MeuCadastro::Dados &d = ficha.dados;
    // Without a row the form opens unlocked, and Salvar is available before anything is typed.
    m_temLinha = d.id > 0;
    selecionarDado(m_tipo, d.tipoPessoa);
    m_nome->setText(d.nome);
    // Pontuado na tela também quando foi guardado só com os dígitos (e assim é gravado no próximo salvar)
    m_documento->setText(TextosDocumento::documentoFormatado(d.cpfCnpj));
    m_documento->setStyleSheet(QString());
    m_creci->setText(d.creci);
    m_telefone->setText(d.telefone);
    m_celular->setText(d.celular);
    m_email->setText(d.email);
    mostrarNoBloco(m_endereco, d.endereco);
    m_logotipo = d.logotipo;
    mostrarLogotipo();
    // Called directly because currentIndexChanged stays silent when the type is the one already
    // selected, and the label and the example text must be right from the first load. The flag
    // keeps it from reformatting the document.
    aoTrocarTipo();

    selecionarDado(m_tema, ficha.tema);
    selecionarDado(m_posicaoMenu, ficha.posicaoMenu);

    m_idSistema->setText(d.idSistema);
    // Removes a token just saved or abandoned, so it neither stays in the field nor counts as a
    // change.
    m_token->clear();
    atualizarSituacaoDoToken();

    // Participants load with the flag still on, so the signals they send don't update the buttons
    // yet.
    for (const Participante &p : m_participantes)
        if (p.carregar)
            p.carregar();
    m_carregando = false;
    // The snapshot is read from the screen, not copied from the loaded data. What the fields alter
    // on the way in, such as a document stored as 11 digits and shown with dots, or an unknown
    // theme shown as the first item, is then equal on both sides and is not taken for a change.
    m_retrato = fichaDaTela();
    atualizarBotoes();
}

// Opens or closes the form: its own fields, then the participants, then the buttons. Blocks that
// save by themselves are left alone. It must come after carregar whenever both are called, since
// it looks at the logo just loaded.
void MeuCadastroView::travar(bool travado)
{
    m_travado = travado;
    for (QWidget *w : std::initializer_list<QWidget *>{m_tipo, m_nome, m_documento, m_creci, m_telefone, m_celular,
                                                       m_email, m_escolherLogotipo, m_tema, m_posicaoMenu,
                                                       m_idSistema, m_token})
        w->setEnabled(!travado);
    m_endereco->setEnabled(!travado);
    // Kept out of the loop because it has one more condition: there must be a logo to remove.
    m_tirarLogotipo->setEnabled(!travado && !m_logotipo.isEmpty());
    for (const Participante &p : m_participantes)
        if (p.travar)
            p.travar(travado);
    atualizarBotoes();
}

// Gathers the form as it is on the screen, with texts trimmed. It serves three uses: the snapshot,
// the comparison with it and the data handed to salvar. A new field of the Ficha must be read
// here, or its changes are neither noticed nor saved.
MeuCadastro::Ficha MeuCadastroView::fichaDaTela() const
{
    MeuCadastro::Ficha f;
    MeuCadastro::Dados &d = f.dados;
    // id and inicioUso have no field on the screen. Copying them from the snapshot keeps them from
    // ever making a difference in the comparison; which row to write is decided by
    // MeuCadastro::gravar.
    d.id = m_retrato.dados.id;
    d.tipoPessoa = m_tipo->currentData().toString();
    d.nome = m_nome->text().trimmed();
    d.cpfCnpj = m_documento->text().trimmed();
    d.creci = m_creci->text().trimmed();
    d.telefone = m_telefone->text().trimmed();
    d.celular = m_celular->text().trimmed();
    d.email = m_email->text().trimmed();
    d.endereco = enderecoDoBloco(m_endereco);
    d.logotipo = m_logotipo;
    d.idSistema = m_idSistema->text().trimmed();
    d.inicioUso = m_retrato.dados.inicioUso;
    f.token = m_token->text().trimmed();
    f.tema = temaDaTela();
    f.posicaoMenu = posicaoDaTela();
    return f;
}

bool MeuCadastroView::temMudancas() const
{
    // A locked form has nothing to lose, so podeSair lets the user leave without a question.
    if (m_travado)
        return false;
    // Compares the whole Ficha at once: data, token, theme and menu position. Typing a value and
    // then restoring it makes the form unchanged again.
    if (!(fichaDaTela() == m_retrato))
        return true;
    // Participants are asked just when the form's own fields are equal, and the first one that has
    // changed settles the answer.
    for (const Participante &p : m_participantes)
        if (p.mudou && p.mudou())
            return true;
    return false;
}

void MeuCadastroView::atualizarBotoes()
{
    // Called by nearly every change signal of the screen, so it must do nothing while a load is
    // under way or before the buttons exist.
    if (m_carregando || !m_salvar)
        return;
    m_alterar->setVisible(m_travado);
    m_cancelar->setVisible(!m_travado);
    m_salvar->setVisible(!m_travado);
    // Without a row Salvar is enabled even with no change, so a first record can be saved;
    // conferir still refuses it while the name is blank.
    m_salvar->setEnabled(!m_travado && (temMudancas() || !m_temLinha));
}

void MeuCadastroView::alterar()
{
    if (!podeAlterar()) {
        TextoPuro::informar(this, kTitulo, kSemNivel);
        return;
    }
    // Loads again before opening the fields, so the edit starts from what is stored now and the
    // snapshot matches it.
    carregar();
    travar(false);
}

void MeuCadastroView::cancelar()
{
    // Must be read before carregar, which puts the stored choices back in the lists. With "cima"
    // in preview and "direita" stored, the two differ after the load and the signal goes out with
    // "direita"; when they are equal nothing is sent.
    const QString temaMostrado = temaDaTela();
    const QString posicaoMostrada = posicaoDaTela();
    carregar();
    travar(true);
    // A prévia volta ao que está guardado.
    if (temaMostrado != temaDaTela())
        emit temaEscolhido(temaDaTela());
    if (posicaoMostrada != posicaoDaTela())
        emit posicaoMenuEscolhida(posicaoDaTela());
}

bool MeuCadastroView::salvar()
{
    // Checked here to answer before the data is looked at; MeuCadastro::salvar checks it again on
    // its own.
    if (!podeAlterar()) {
        TextoPuro::avisar(this, kTitulo, kSemNivel);
        return false;
    }
    // A separate copy: MeuCadastro::salvar writes the row's id into it, while the fields and the
    // snapshot stay as they are if the save fails.
    MeuCadastro::Ficha ficha = fichaDaTela();
    const MeuCadastro::Dados &d = ficha.dados;

    QString erro;
    QWidget *campo = nullptr;
    // Turns the first problem found into the field that gets the focus. When the data passes, the
    // address block has the last word through campoInvalido, which returns null when it has
    // nothing to object to and fills erro otherwise.
    switch (MeuCadastro::conferir(d, &erro)) {
    case MeuCadastro::Campo::Nome:
        campo = m_nome;
        break;
    case MeuCadastro::Campo::CpfCnpj:
        campo = m_documento;
        break;
    case MeuCadastro::Campo::Email:
        campo = m_email;
        break;
    case MeuCadastro::Campo::Nenhum:
        campo = m_endereco->campoInvalido(&erro);
        break;
    }
    if (campo) {
        // The page is opened before the warning and the focus, because a field on a hidden page
        // could not show it. All the fields that can be refused here are on the first page.
        mostrarAssunto(m_legendas.value(0));
        TextoPuro::avisar(this, kTitulo, erro);
        campo->setFocus();
        return false;
    }

    // The writes keep the order in which the participants joined, which for the built-in ones is
    // the order of the pages. They run inside the transaction opened by MeuCadastro::salvar, so
    // the failure of one undoes the others and the form's own data.
    QList<MeuCadastro::Gravacao> assuntos;
    for (const Participante &p : m_participantes)
        if (p.gravar)
            assuntos.append(p.gravar);
    // m_retrato goes along so that the logo is written just when it differs from the loaded one.
    // On failure the form stays open with everything typed, still marked as changed, and the user
    // can try again.
    if (!MeuCadastro::salvar(ficha, m_retrato, assuntos, &erro)) {
        TextoPuro::erro(this, kTitulo, QStringLiteral("Não foi possível gravar:\n") + erro);
        return false;
    }

    const QString tema = ficha.tema;
    const QString posicao = ficha.posicaoMenu;
    // Loading again empties the token field, updates the token's status, and renews the snapshot
    // and the participants' references. Without it the form would still look changed after a good
    // save.
    carregar();
    travar(true);
    // Sent after the data is stored and the form is locked, so a receiver finds the new values in
    // the database.
    emit temaSalvo(tema);
    emit posicaoMenuSalva(posicao);
    return true;
}

bool MeuCadastroView::podeSair()
{
    // True means that the caller may leave the screen. An unlocked form with no changes, such as
    // an untouched first record, also leaves without a question.
    if (!temMudancas())
        return true;
    QMessageBox caixa(QMessageBox::Question, kTitulo, QStringLiteral("A ficha tem mudanças que não foram salvas."),
                      QMessageBox::NoButton, this);
    TextoPuro::prepararCaixa(&caixa);
    QPushButton *salvarBotao = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    QPushButton *cancelarBotao = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.setDefaultButton(salvarBotao);
    // Esc and the window's close button count as Cancelar, so closing the question never throws
    // the changes away.
    caixa.setEscapeButton(cancelarBotao);
    caixa.exec();
    // A save that is refused or fails returns false and keeps the user on the screen, with the
    // form still open.
    if (caixa.clickedButton() == salvarBotao)
        return salvar();
    if (caixa.clickedButton() == descartar) {
        // Goes through cancelar instead of just leaving, so a theme or menu position in preview
        // returns to the stored one.
        cancelar();
        return true;
    }
    return false;
}

// --- Campos ---

void MeuCadastroView::aoTrocarTipo()
{
    const bool pj = m_tipo->currentData().toString() == QLatin1String("PJ");
    m_rotuloDocumento->setText(pj ? QStringLiteral("CNPJ:") : QStringLiteral("CPF:"));
    m_documento->setPlaceholderText(pj ? QStringLiteral("00.000.000/0000-00") : QStringLiteral("000.000.000-00"));
    // Removes the mark left by a check made for the other type; when there is text, the call below
    // checks it again under the new one.
    m_documento->setStyleSheet(QString());
    // A document already typed is formatted again for the new type. During a load this is skipped,
    // since carregar has just put in the text already dotted.
    if (!m_carregando && !m_documento->text().isEmpty())
        aoEditarDocumento();
    atualizarBotoes();
}

void MeuCadastroView::aoEditarDocumento()
{
    // Called at each key typed and after a change of type. It is connected to textEdited, which
    // setText doesn't emit, so text set by the formatter doesn't start it again. The check while
    // typing blocks nothing; the refusal comes from conferir, in salvar.
    if (m_tipo->currentData().toString() == QLatin1String("PJ")) {
        // O CNPJ pontuado enquanto se digita, como na ficha das pessoas: assim vai para os documentos
        Fmt::formatCnpj(m_documento);
        Fmt::validarCnpjAoDigitar(m_documento);
    } else {
        Fmt::formatCpf(m_documento);
        Fmt::validarCpfAoDigitar(m_documento);
    }
}

bool MeuCadastroView::definirLogotipoDoArquivo(const QString &arquivo)
{
    QString erro;
    // A null image means refused, with the reason in erro; the logo in use stays as it was.
    const QImage imagem = ModelosDocumento::prepararLogotipo(arquivo, &erro);
    if (imagem.isNull()) {
        TextoPuro::avisar(this, QStringLiteral("Logotipo"), erro);
        return false;
    }
    // Kept as text, the form in which it is loaded, compared and saved. Choosing a logo marks the
    // form as changed because this text differs from the one in the snapshot.
    m_logotipo = ModelosDocumento::imagemEmbutida(imagem);
    mostrarLogotipo();
    m_tirarLogotipo->setEnabled(!m_travado);
    atualizarBotoes();
    return true;
}

void MeuCadastroView::tirarLogotipo()
{
    // The empty text is the value that Salvar will store as no logo. Until then Cancelar brings
    // the old one back, by loading the form again.
    m_logotipo.clear();
    mostrarLogotipo();
    m_tirarLogotipo->setEnabled(false);
    atualizarBotoes();
}

void MeuCadastroView::mostrarLogotipo()
{
    // Text that can't be read as an image also appears as "sem logotipo". The Tirar button looks
    // at the text and not at the image, so such a logo can still be removed.
    const QImage imagem = imagemDoTexto(m_logotipo);
    if (imagem.isNull()) {
        m_previaLogotipo->setPixmap(QPixmap());
        m_previaLogotipo->setText(QStringLiteral("sem logotipo"));
        return;
    }
    // The order matters: a QLabel holds either text or a pixmap, and setting the text after the
    // image would erase the image. The branch above sets the text last for the same reason.
    m_previaLogotipo->setText(QString());
    // The 160 x 60 label less 4 pixels each way leaves 156 x 56 for the image. A 600 x 200 logo is
    // limited by its width and becomes 156 x 52; a smaller one is enlarged to fit. Only the
    // preview is scaled, m_logotipo is not touched.
    m_previaLogotipo->setPixmap(QPixmap::fromImage(imagem).scaled(m_previaLogotipo->size() - QSize(4, 4),
                                                                  Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void MeuCadastroView::atualizarSituacaoDoToken()
{
    // This tells whether a token exists and never shows any part of it.
    m_situacaoToken->setText(!MeuCadastro::haTokenGuardado()
                                 ? QStringLiteral("Nenhum token guardado neste computador.")
                                 : QStringLiteral("✅ Há um token guardado neste computador."));
}

void MeuCadastroView::acompanharTema(const QString &tema)
{
    // O tema já está guardado: vale também como o da ficha carregada, não como mudança
    selecionarDado(m_tema, tema);
    // Just the theme of the snapshot is updated, so other edits in progress still count as
    // changes. It takes the value from the list and not from the parameter: if the theme isn't in
    // the list, both sides hold the first item and stay equal. Selecting by code doesn't emit
    // activated, so no preview is sent.
    m_retrato.tema = temaDaTela();
    atualizarBotoes();
}

// Returns the item's key, not the name shown; it would be empty if the list had no items.
QString MeuCadastroView::temaDaTela() const { return m_tema->currentData().toString(); }

QString MeuCadastroView::posicaoDaTela() const { return m_posicaoMenu->currentData().toString(); }

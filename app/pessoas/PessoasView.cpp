#include "pessoas/PessoasView.h"
#include "comum/digitos/OndrelDigitos.h"

#include "chamados/Chamados.h"
#include "chamados/ChamadosTela.h"
#include "comuns/CepLookup.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "credito/AbaCredito.h"
#include "banco/DbLocal.h"
#include "documentos/DocumentosTarvelo.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "pessoas/ModeloListaPessoas.h"
#include "pessoas/PapeisPessoa.h"
#include "pessoas/Pessoas.h"
#include "usuarios/Usuarios.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const QString tituloPessoas = QStringLiteral("Pessoas");

QWidget *linhaDeCampos(QWidget *pai, std::initializer_list<std::pair<QWidget *, int>> itens)
{
    auto *w = new QWidget(pai);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (const auto &[widget, estica] : itens) {
        if (!widget)
            h->addSpacing(estica);
        else
            h->addWidget(widget, estica);
    }
    return w;
}

// Espaço fixo de 16 px entre dois campos da mesma linha
constexpr std::pair<QWidget *, int> vao16{nullptr, 16};

QString um(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

PessoasView::PessoasView(QWidget *parent)
    : TelaBase(parent)
{
    rede = new QNetworkAccessManager(this);
    montarTela();
    carregarLista(0);
    travar(true);
    atualizarBotoes();
}

// ---------------------------------------------------------------- montagem

void PessoasView::montarTela()
{
    layoutTela = new QVBoxLayout(this);
    layoutTela->setContentsMargins(18, 14, 18, 14);
    tituloTela = criarTituloTela(tituloPessoas, this);
    layoutTela->addWidget(tituloTela);
    introducao = new QLabel(
        QStringLiteral("Um cadastro só para todo mundo: <b>proprietários, inquilinos, fiadores, condôminos e síndicos</b>. "
                       "A mesma pessoa pode ser dona de um imóvel e inquilina de outro. Os dados de contato servem para "
                       "os avisos de cobrança (WhatsApp e e-mail) e para os contratos."),
        this);
    introducao->setTextFormat(Qt::RichText);
    introducao->setWordWrap(true);
    layoutTela->addWidget(introducao);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    layoutTela->addWidget(divisor, 1);

    // Painel da lista
    painelLista = new QWidget(divisor);
    auto *colunaLista = new QVBoxLayout(painelLista);
    colunaLista->setContentsMargins(0, 8, 8, 0);
    auto *linhaFiltro = new QHBoxLayout;
    linhaFiltro->addWidget(new QLabel(QStringLiteral("Mostrar:"), painelLista));
    filtroPapel = new QComboBox(painelLista);
    for (const auto &[legenda, chave] : PapeisPessoa::opcoesDoFiltro())
        filtroPapel->addItem(legenda, chave);
    filtroPapel->setToolTip(QStringLiteral("Mostrar só um tipo de pessoa (inquilinos e fiadores: de contratos ativos)"));
    linhaFiltro->addWidget(filtroPapel);
    buscaLista = new QLineEdit(painelLista);
    buscaLista->setObjectName(QStringLiteral("buscaLista"));
    buscaLista->setPlaceholderText(QStringLiteral("Buscar por nome, CPF/CNPJ, celular ou e-mail"));
    buscaLista->setClearButtonEnabled(true);
    linhaFiltro->addWidget(buscaLista, 1);
    colunaLista->addLayout(linhaFiltro);
    mostrarInativas = new QCheckBox(QStringLiteral("Mostrar também as inativas"), painelLista);
    colunaLista->addWidget(mostrarInativas);
    modelo = new ModeloListaPessoas({QStringLiteral("Nome"), QStringLiteral("CPF / CNPJ"), QStringLiteral("Celular"),
                                     QStringLiteral("Vínculos")},
                                    this);
    ordenado = new QSortFilterProxyModel(this);
    ordenado->setSourceModel(modelo);
    tabela = new QTableView(painelLista);
    tabela->setModel(ordenado);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabela->horizontalHeader()->setStretchLastSection(true);
    tabela->sortByColumn(0, Qt::AscendingOrder);
    tabela->setSortingEnabled(true);
    colunaLista->addWidget(tabela, 1);
    btNova = new QPushButton(QStringLiteral("Nova pessoa"), painelLista);
    btNova->setToolTip(QStringLiteral("Cadastrar uma pessoa nova"));
    colunaLista->addWidget(btNova);
    painelLista->installEventFilter(this);

    // A ficha
    auto *rolagem = new QScrollArea(divisor);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    auto *conteudo = new QWidget(rolagem);
    auto *colunaFicha = new QVBoxLayout(conteudo);
    colunaFicha->setContentsMargins(8, 8, 0, 0);
    cabecalho = new QLabel(conteudo);
    cabecalho->setObjectName(QStringLiteral("cabecalho"));
    cabecalho->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    colunaFicha->addWidget(cabecalho);
    subtitulo = new QLabel(conteudo);
    subtitulo->setObjectName(QStringLiteral("subtitulo"));
    subtitulo->setWordWrap(true);
    subtitulo->setStyleSheet(QStringLiteral("color: palette(mid);"));
    colunaFicha->addWidget(subtitulo);
    abas = new QTabWidget(conteudo);
    abas->addTab(montarAbaDados(), QStringLiteral("Dados"));
    abas->addTab(montarAbaPapeis(), QStringLiteral("Papéis"));
    abas->addTab(montarAbaPagar(), QStringLiteral("Dados para pagar"));
    abaNota = abas->addTab(montarAbaNota(), QStringLiteral("Nota fiscal"));
    abas->addTab(montarAbaPortal(), QStringLiteral("Portal"));
    credito = new AbaCredito(abas);
    abaCredito = abas->addTab(credito, QStringLiteral("Crédito"));
    abas->setTabVisible(abaCredito, Usuarios::nivel(QStringLiteral("credito")) > 0);
    colunaFicha->addWidget(abas);

    barra = new QHBoxLayout;
    btAlterar = new QPushButton(QStringLiteral("Alterar"), conteudo);
    btAlterar->setToolTip(QStringLiteral("Libera a ficha para mudar os dados"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), conteudo);
    btCancelar->setToolTip(QStringLiteral("Desfaz o que foi mudado e trava a ficha de novo"));
    btSalvar = new QPushButton(QStringLiteral("Salvar"), conteudo);
    btSalvar->setToolTip(QStringLiteral("Grava as mudanças (só acende quando algo ficou diferente)"));
    btDocumento = new QPushButton(QStringLiteral("Documento..."), conteudo);
    btDocumento->setToolTip(QStringLiteral("Emite um documento para esta pessoa a partir de um modelo (declaração de "
                                           "quitação, notificação de débito...)"));
    btInativar = new QPushButton(QStringLiteral("Inativar"), conteudo);
    btExcluir = new QPushButton(QStringLiteral("Excluir"), conteudo);
    btExcluir->setToolTip(
        QStringLiteral("Apaga a pessoa. Só é possível sem vínculos (imóveis, contratos, cotas, lançamentos)."));
    barra->addWidget(btAlterar);
    barra->addWidget(btCancelar);
    barra->addWidget(btSalvar);
    barra->addStretch();
    barra->addWidget(btDocumento);
    barra->addWidget(btInativar);
    barra->addWidget(btExcluir);
    colunaFicha->addLayout(barra);
    colunaFicha->addStretch();
    rolagem->setWidget(conteudo);

    divisor->addWidget(painelLista);
    divisor->addWidget(rolagem);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 4);

    // Ligações
    const auto recarregar = [this]() { carregarLista(idAtual); };
    connect(buscaLista, &QLineEdit::textChanged, this, recarregar);
    connect(mostrarInativas, &QCheckBox::toggled, this, recarregar);
    connect(filtroPapel, &QComboBox::currentIndexChanged, this, recarregar);
    connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PessoasView::selecionouNaLista);
    connect(btNova, &QPushButton::clicked, this, &PessoasView::novaPessoa);
    connect(tipo, &QComboBox::currentIndexChanged, this, [this]() {
        tipoMudou();
        atualizarBotoes();
    });

    connect(documento, &QLineEdit::textEdited, this, [this]() {
        if (ehPj()) {
            const QString f = formatarCnpj(documento->text());
            if (f != documento->text())
                documento->setText(f);
            documento->setCursorPosition(documento->text().size());
        } else {
            Fmt::formatCpf(documento);
        }
    });
    connect(nascimento, &QLineEdit::textEdited, this, [this]() { Fmt::formatData(nascimento); });
    connect(cep, &QLineEdit::textEdited, this, [this]() { Fmt::formatCep(cep); });
    connect(telefone, &QLineEdit::textEdited, this, [this]() { Fmt::formatTelefone(telefone); });
    connect(celular, &QLineEdit::textEdited, this, [this]() { Fmt::formatTelefone(celular); });
    connect(uf, &QLineEdit::textEdited, this, [this]() {
        const int pos = uf->cursorPosition();
        uf->setText(uf->text().toUpper());
        uf->setCursorPosition(pos);
    });
    connect(btBuscarCep, &QPushButton::clicked, this, &PessoasView::buscarCep);
    connect(autoPapeis, &QCheckBox::toggled, this, &PessoasView::autoPapeisMudou);
    for (QCheckBox *c : std::as_const(caixasDoCadastro))
        connect(c, &QCheckBox::toggled, this, &PessoasView::atualizarBotoes);
    for (QCheckBox *c : std::as_const(caixasDePapel))
        connect(c, &QCheckBox::toggled, this, [this]() {
            atualizarPapeis();
            atualizarBotoes();
        });
    connect(btEscolherFoto, &QPushButton::clicked, this, &PessoasView::escolherFoto);
    connect(btRemoverFoto, &QPushButton::clicked, this, &PessoasView::removerFoto);
    connect(btConfigurarNota, &QPushButton::clicked, this, &PessoasView::configurarNota);
    connect(btTestarCertificado, &QPushButton::clicked, this, &PessoasView::testarCertificado);
    connect(btPortal, &QPushButton::clicked, this, &PessoasView::darAcessoAoPortal);
    connect(btDocumento, &QPushButton::clicked, this, &PessoasView::emitirDocumento);
    connect(btAlterar, &QPushButton::clicked, this, &PessoasView::alterar);
    connect(btCancelar, &QPushButton::clicked, this, &PessoasView::cancelar);
    connect(btSalvar, &QPushButton::clicked, this, &PessoasView::salvar);
    connect(btInativar, &QPushButton::clicked, this, &PessoasView::inativarOuReativar);
    connect(btExcluir, &QPushButton::clicked, this, &PessoasView::excluir);

    for (QLineEdit *campo : {nome, documento, rgIe, nascimento, profissao, nacionalidade, cep, endereco, nr, complemento,
                             bairro, cidade, uf, telefone, celular, email, pixChave, banco, agencia, conta, titular,
                             titularDoc, creci, oab})
        connect(campo, &QLineEdit::textChanged, this, &PessoasView::atualizarBotoes);
    connect(observacoes, &QPlainTextEdit::textChanged, this, &PessoasView::atualizarBotoes);
    connect(estadoCivil, &QComboBox::currentIndexChanged, this, &PessoasView::atualizarBotoes);
    connect(pixTipo, &QComboBox::currentIndexChanged, this, &PessoasView::atualizarBotoes);
    connect(servico, &QComboBox::currentTextChanged, this, &PessoasView::atualizarBotoes);
    for (QCheckBox *c : {avisarWhats, avisarEmail, fornecedor, fotoNoSite})
        connect(c, &QCheckBox::toggled, this, &PessoasView::atualizarBotoes);

    limparFicha();
    tipoMudou();
}

QWidget *PessoasView::montarAbaDados()
{
    auto *aba = new QWidget;
    auto *coluna = new QVBoxLayout(aba);
    formDados = new QFormLayout;
    formDados->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    const auto campo = [aba](const char *chave) {
        auto *e = new QLineEdit(aba);
        e->setObjectName(QString::fromLatin1(chave));
        return e;
    };

    tipo = new QComboBox(aba);
    tipo->setObjectName(QStringLiteral("tipo_pessoa"));
    tipo->addItem(QStringLiteral("Pessoa física"), QStringLiteral("PF"));
    tipo->addItem(QStringLiteral("Pessoa jurídica (empresa)"), QStringLiteral("PJ"));
    formDados->addRow(QStringLiteral("Tipo:"), tipo);

    rotuloNome = new QLabel(QStringLiteral("Nome:"), aba);
    nome = campo("nome");
    formDados->addRow(rotuloNome, nome);

    rotuloDocumento = new QLabel(QStringLiteral("CPF:"), aba);
    documento = campo("cpf_cnpj");
    rotuloRg = new QLabel(QStringLiteral("RG:"), aba);
    rgIe = campo("rg_ie");
    formDados->addRow(rotuloDocumento, linhaDeCampos(aba, {{documento, 1}, vao16, {rotuloRg, 0}, {rgIe, 1}}));

    auto *rotuloNascimento = new QLabel(QStringLiteral("Nascimento:"), aba);
    nascimento = campo("nascimento");
    nascimento->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    auto *rotuloEstadoCivil = new QLabel(QStringLiteral("Estado civil:"), aba);
    estadoCivil = new QComboBox(aba);
    estadoCivil->setObjectName(QStringLiteral("estado_civil"));
    estadoCivil->addItems({QString(), QStringLiteral("solteiro(a)"), QStringLiteral("casado(a)"),
                           QStringLiteral("união estável"), QStringLiteral("divorciado(a)"),
                           QStringLiteral("separado(a)"), QStringLiteral("viúvo(a)")});
    linhaNascimento = linhaDeCampos(aba, {{nascimento, 1}, vao16, {rotuloEstadoCivil, 0}, {estadoCivil, 1}});
    formDados->addRow(rotuloNascimento, linhaNascimento);

    auto *rotuloProfissao = new QLabel(QStringLiteral("Profissão:"), aba);
    profissao = campo("profissao");
    auto *rotuloNacionalidade = new QLabel(QStringLiteral("Nacionalidade:"), aba);
    nacionalidade = campo("nacionalidade");
    linhaProfissao = linhaDeCampos(aba, {{profissao, 1}, vao16, {rotuloNacionalidade, 0}, {nacionalidade, 1}});
    formDados->addRow(rotuloProfissao, linhaProfissao);
    camposSoPf = {rotuloNascimento, nascimento, rotuloEstadoCivil, estadoCivil,
                  rotuloProfissao,  profissao,  rotuloNacionalidade, nacionalidade};

    cep = campo("cep");
    cep->setMaximumWidth(120);
    btBuscarCep = new QPushButton(QStringLiteral("Buscar endereço"), aba);
    btBuscarCep->setToolTip(QStringLiteral("Preenche rua, bairro, cidade e UF pelo CEP (Correios)"));
    auto *linhaCep = linhaDeCampos(aba, {{cep, 0}, {btBuscarCep, 0}});
    qobject_cast<QHBoxLayout *>(linhaCep->layout())->addStretch();
    formDados->addRow(QStringLiteral("CEP:"), linhaCep);

    endereco = campo("endereco");
    formDados->addRow(QStringLiteral("Endereço:"), endereco);

    nr = campo("nr");
    nr->setMaximumWidth(90);
    complemento = campo("complemento");
    complemento->setPlaceholderText(QStringLiteral("complemento"));
    formDados->addRow(QStringLiteral("Número:"), linhaDeCampos(aba, {{nr, 0}, {complemento, 1}}));

    bairro = campo("bairro");
    cidade = campo("cidade");
    uf = campo("uf");
    uf->setMaximumWidth(50);
    uf->setMaxLength(2);
    uf->setPlaceholderText(QStringLiteral("UF"));
    formDados->addRow(QStringLiteral("Bairro:"),
                      linhaDeCampos(aba, {{bairro, 1}, vao16, {new QLabel(QStringLiteral("Cidade:"), aba), 0},
                                          {cidade, 1}, {uf, 0}}));

    telefone = campo("telefone");
    celular = campo("celular");
    celular->setToolTip(QStringLiteral("Celular com DDD. É para ele que vão os avisos pelo WhatsApp."));
    formDados->addRow(QStringLiteral("Telefone:"),
                      linhaDeCampos(aba, {{telefone, 1}, vao16,
                                          {new QLabel(QStringLiteral("Celular (WhatsApp):"), aba), 0}, {celular, 1}}));

    email = campo("email");
    formDados->addRow(QStringLiteral("E-mail:"), email);

    avisarWhats = new QCheckBox(QStringLiteral("pelo WhatsApp"), aba);
    avisarWhats->setObjectName(QStringLiteral("avisar_whats"));
    avisarEmail = new QCheckBox(QStringLiteral("por e-mail"), aba);
    avisarEmail->setObjectName(QStringLiteral("avisar_email"));
    auto *linhaAvisos = linhaDeCampos(aba, {{avisarWhats, 0}, {avisarEmail, 0}});
    qobject_cast<QHBoxLayout *>(linhaAvisos->layout())->addStretch();
    formDados->addRow(QStringLiteral("Receber avisos:"), linhaAvisos);

    observacoes = new QPlainTextEdit(aba);
    observacoes->setObjectName(QStringLiteral("observacoes"));
    observacoes->setMaximumHeight(80);
    formDados->addRow(QStringLiteral("Observações:"), observacoes);

    coluna->addLayout(formDados);
    coluna->addStretch();
    return aba;
}

QWidget *PessoasView::montarAbaPapeis()
{
    auto *aba = new QWidget;
    auto *coluna = new QVBoxLayout(aba);

    auto *linhaAuto = new QHBoxLayout;
    auto *rotuloCadastro = new QLabel(QStringLiteral("<b>Pelo cadastro:</b>"), aba);
    rotuloCadastro->setTextFormat(Qt::RichText);
    linhaAuto->addWidget(rotuloCadastro);
    autoPapeis = new QCheckBox(QStringLiteral("o tarvelo marca sozinho"), aba);
    autoPapeis->setObjectName(QStringLiteral("autoPapeis"));
    autoPapeis->setChecked(true);
    autoPapeis->setToolTip(QStringLiteral(
        "Marcada: proprietário, inquilino, fiador, condômino e síndico seguem os imóveis, contratos e cotas (em cinza).\n"
        "Desmarcada: você marca à mão (ex.: um inquilino que ainda vai assinar o contrato)."));
    linhaAuto->addWidget(autoPapeis);
    linhaAuto->addStretch();
    coluna->addLayout(linhaAuto);

    struct Caixa
    {
        const char *legenda;
        const char *dica;
    };
    static const Caixa doCadastro[] = {
        {"Proprietário(a)", "Fica marcado quando ela é dona de algum imóvel (Imóveis → proprietários)"},
        {"Inquilino(a)", "Fica marcado quando ela é inquilina num contrato ativo (Contratos)"},
        {"Fiador(a)", "Fica marcado quando ela é fiadora num contrato ativo (Contratos)"},
        {"Condômino(a)", "Fica marcado quando ela paga a cota de alguma unidade (Condomínio → Cotas)"},
        {"Síndico(a)", "Fica marcado quando ela é a síndica de um condomínio (Imóveis → ficha do condomínio)"},
    };
    auto *gradeCadastro = new QGridLayout;
    int n = 0;
    for (const Caixa &c : doCadastro) {
        auto *caixa = new QCheckBox(QString::fromUtf8(c.legenda), aba);
        caixa->setObjectName(QStringLiteral("cadastro_") + PapeisPessoa::chavesDoCadastro().at(n));
        caixa->setToolTip(QString::fromUtf8(c.dica));
        caixa->setEnabled(false);
        gradeCadastro->addWidget(caixa, n / 3, n % 3);
        caixasDoCadastro << caixa;
        ++n;
    }
    coluna->addLayout(gradeCadastro);
    coluna->addSpacing(8);

    auto *rotuloMais = new QLabel(QStringLiteral("<b>Marque o que mais ela é:</b>"), aba);
    rotuloMais->setTextFormat(Qt::RichText);
    coluna->addWidget(rotuloMais);
    auto *gradeManuais = new QGridLayout;
    n = 0;
    for (const PapeisPessoa::Papel &p : PapeisPessoa::manuais()) {
        auto *caixa = new QCheckBox(p.singular, aba);
        caixa->setObjectName(QStringLiteral("papel_") + p.chave);
        if (p.chave == QLatin1String("corretor"))
            caixa->setToolTip(QStringLiteral("Aparece primeiro na escolha do corretor (contratos, vendas, anúncios, "
                                             "interessados). Com o CRECI e a foto."));
        else if (p.chave == QLatin1String("advogado"))
            caixa->setToolTip(QStringLiteral("Com o número da OAB."));
        gradeManuais->addWidget(caixa, n / 3, n % 3);
        caixasDePapel.insert(p.chave, caixa);
        ++n;
    }
    fornecedor = new QCheckBox(QStringLiteral("Fornecedor(a)"), aba);
    fornecedor->setObjectName(QStringLiteral("fornecedor"));
    fornecedor->setToolTip(QStringLiteral("Presta serviço ou vende para a imobiliária ou os imóveis (contas a pagar). "
                                          "O serviço e os dados para pagar ficam no quadro abaixo."));
    gradeManuais->addWidget(fornecedor, n / 3, n % 3);
    coluna->addLayout(gradeManuais);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rotuloCreci = new QLabel(QStringLiteral("CRECI:"), aba);
    creci = new QLineEdit(aba);
    creci->setObjectName(QStringLiteral("creci"));
    creci->setMaxLength(20);
    creci->setMaximumWidth(160);
    creci->setPlaceholderText(QStringLiteral("ex.: 12345-F"));
    creci->setToolTip(
        QStringLiteral("O CRECI do corretor. Vai para o anúncio quando ele for o corretor (dá para trocar lá)."));
    form->addRow(rotuloCreci, creci);
    rotuloOab = new QLabel(QStringLiteral("OAB:"), aba);
    oab = new QLineEdit(aba);
    oab->setObjectName(QStringLiteral("oab"));
    oab->setMaxLength(20);
    oab->setMaximumWidth(160);
    oab->setPlaceholderText(QStringLiteral("ex.: SC 12345"));
    form->addRow(rotuloOab, oab);

    rotuloFoto = new QLabel(QStringLiteral("Foto:"), aba);
    blocoFoto = new QWidget(aba);
    auto *linhaFoto = new QHBoxLayout(blocoFoto);
    linhaFoto->setContentsMargins(0, 0, 0, 0);
    foto = new QLabel(blocoFoto);
    foto->setObjectName(QStringLiteral("foto"));
    foto->setFrameShape(QFrame::StyledPanel);
    foto->setFixedSize(110, 110);
    foto->setAlignment(Qt::AlignCenter);
    linhaFoto->addWidget(foto);
    auto *colunaFoto = new QVBoxLayout;
    auto *botoesFoto = new QHBoxLayout;
    btEscolherFoto = new QPushButton(QStringLiteral("Escolher foto..."), blocoFoto);
    btEscolherFoto->setToolTip(QStringLiteral("Uma foto do rosto (JPG ou PNG). O tarvelo recorta no quadrado e diminui."));
    btRemoverFoto = new QPushButton(QStringLiteral("Remover"), blocoFoto);
    btRemoverFoto->setToolTip(QStringLiteral("Tira a foto da ficha (e do site, no próximo envio dos anúncios)."));
    botoesFoto->addWidget(btEscolherFoto);
    botoesFoto->addWidget(btRemoverFoto);
    botoesFoto->addStretch();
    colunaFoto->addLayout(botoesFoto);
    fotoNoSite = new QCheckBox(QStringLiteral("O corretor concordou em mostrar a foto no site"), blocoFoto);
    fotoNoSite->setObjectName(QStringLiteral("foto_no_site"));
    colunaFoto->addWidget(fotoNoSite);
    auto *lgpd = new QLabel(QStringLiteral("🔒 A foto é dado pessoal (LGPD). Ela só vai para o site com esta marquinha, "
                                           "e o corretor pode pedir para tirar a qualquer hora."),
                            blocoFoto);
    lgpd->setWordWrap(true);
    lgpd->setStyleSheet(QStringLiteral(
        "background: rgba(47, 158, 68, 0.15); border: 1px solid #2f9e44; border-radius: 4px; padding: 4px 6px;"));
    colunaFoto->addWidget(lgpd);
    colunaFoto->addStretch();
    linhaFoto->addLayout(colunaFoto, 1);
    form->addRow(rotuloFoto, blocoFoto);
    coluna->addLayout(form);
    coluna->addStretch();
    return aba;
}

QWidget *PessoasView::montarAbaPagar()
{
    auto *aba = new QWidget;
    auto *coluna = new QVBoxLayout(aba);
    const QString explicacao = QStringLiteral(
        "Para pagar esta pessoa: o repasse ao proprietário e as contas a pagar a fornecedores mostram a chave PIX (com o "
        "botão Copiar) ou o banco. O tarvelo NÃO paga sozinho: quem paga é a imobiliária, no banco dela.");
    auto *rotulo = new QLabel(explicacao, aba);
    rotulo->setWordWrap(true);
    rotulo->setStyleSheet(QStringLiteral("color: palette(mid);"));
    coluna->addWidget(rotulo);

    auto *quadro = new QWidget(aba);
    quadro->setToolTip(explicacao);
    auto *form = new QFormLayout(quadro);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    servico = new QComboBox(quadro);
    servico->setObjectName(QStringLiteral("servico"));
    servico->setEditable(true);
    servico->addItems({QString(), QStringLiteral("Encanador"), QStringLiteral("Eletricista"), QStringLiteral("Pedreiro"),
                       QStringLiteral("Pintor"), QStringLiteral("Chaveiro"), QStringLiteral("Marceneiro"),
                       QStringLiteral("Vidraceiro"), QStringLiteral("Jardineiro"), QStringLiteral("Limpeza"),
                       QStringLiteral("Dedetização"), QStringLiteral("Material de construção"),
                       QStringLiteral("Contador"), QStringLiteral("Advogado"),
                       QStringLiteral("Administradora de condomínio"), QStringLiteral("Seguradora"),
                       QStringLiteral("Concessionária (água, luz, gás)"), QStringLiteral("Outro")});
    form->addRow(QStringLiteral("Serviço:"), servico);

    pixTipo = new QComboBox(quadro);
    pixTipo->setObjectName(QStringLiteral("pix_tipo"));
    pixTipo->addItem(QStringLiteral("—"), QString());
    pixTipo->addItem(QStringLiteral("CPF/CNPJ"), QStringLiteral("cpf_cnpj"));
    pixTipo->addItem(QStringLiteral("Celular"), QStringLiteral("celular"));
    pixTipo->addItem(QStringLiteral("E-mail"), QStringLiteral("email"));
    pixTipo->addItem(QStringLiteral("Chave aleatória"), QStringLiteral("aleatoria"));
    pixChave = new QLineEdit(quadro);
    pixChave->setObjectName(QStringLiteral("pix_chave"));
    pixChave->setMaxLength(80);
    form->addRow(QStringLiteral("Chave PIX:"), linhaDeCampos(quadro, {{pixTipo, 0}, {pixChave, 1}}));

    banco = new QLineEdit(quadro);
    banco->setObjectName(QStringLiteral("banco"));
    banco->setPlaceholderText(QStringLiteral("ex.: Banco do Brasil, 001"));
    agencia = new QLineEdit(quadro);
    agencia->setObjectName(QStringLiteral("agencia"));
    agencia->setMaximumWidth(90);
    conta = new QLineEdit(quadro);
    conta->setObjectName(QStringLiteral("conta"));
    conta->setMaximumWidth(140);
    form->addRow(QStringLiteral("Banco:"),
                 linhaDeCampos(quadro, {{banco, 1}, {new QLabel(QStringLiteral("Agência:"), quadro), 0}, {agencia, 0},
                                        {new QLabel(QStringLiteral("Conta:"), quadro), 0}, {conta, 0}}));

    titular = new QLineEdit(quadro);
    titular->setObjectName(QStringLiteral("titular"));
    titular->setPlaceholderText(QStringLiteral("se a conta for de outra pessoa (vazio = a própria)"));
    titularDoc = new QLineEdit(quadro);
    titularDoc->setObjectName(QStringLiteral("titular_doc"));
    titularDoc->setMaximumWidth(170);
    titularDoc->setPlaceholderText(QStringLiteral("CPF/CNPJ do titular"));
    form->addRow(QStringLiteral("Titular:"), linhaDeCampos(quadro, {{titular, 1}, {titularDoc, 0}}));

    coluna->addWidget(quadro);
    coluna->addStretch();
    return aba;
}

QWidget *PessoasView::montarAbaNota()
{
    auto *aba = new QWidget;
    auto *coluna = new QVBoxLayout(aba);
    textoNota = new QLabel(aba);
    textoNota->setObjectName(QStringLiteral("textoNota"));
    textoNota->setTextFormat(Qt::RichText);
    textoNota->setWordWrap(true);
    coluna->addWidget(textoNota);
    auto *linha = new QHBoxLayout;
    btConfigurarNota = new QPushButton(QStringLiteral("Configurar a nota..."), aba);
    btConfigurarNota->setToolTip(QStringLiteral("O certificado A1 do proprietário, o ambiente (teste ou produção), o "
                                                "município, a série e o número (os mesmos de Nota fiscal → \"Aluguel: "
                                                "...\")"));
    btTestarCertificado = new QPushButton(QStringLiteral("Testar o certificado"), aba);
    btTestarCertificado->setToolTip(QStringLiteral("Abre o certificado (pede a senha) e confere a conexão com a Sefin"));
    linha->addWidget(btConfigurarNota);
    linha->addWidget(btTestarCertificado);
    linha->addStretch();
    coluna->addLayout(linha);
    coluna->addStretch();
    return aba;
}

QWidget *PessoasView::montarAbaPortal()
{
    auto *aba = new QWidget;
    auto *coluna = new QVBoxLayout(aba);
    textoPortal = new QLabel(aba);
    textoPortal->setObjectName(QStringLiteral("textoPortal"));
    textoPortal->setTextFormat(Qt::RichText);
    textoPortal->setWordWrap(true);
    coluna->addWidget(textoPortal);
    auto *linha = new QHBoxLayout;
    btPortal = new QPushButton(QStringLiteral("Dar acesso ao portal..."), aba);
    btPortal->setToolTip(QStringLiteral("Manda (ou troca) o link pessoal do portal, por e-mail ou WhatsApp; também revoga"));
    linha->addWidget(btPortal);
    linha->addStretch();
    coluna->addLayout(linha);
    coluna->addStretch();
    return aba;
}

QHBoxLayout *PessoasView::barraDeBotoes() { return comoFicha ? barra : nullptr; }

bool PessoasView::eventFilter(QObject *observado, QEvent *evento)
{
    if (observado == painelLista && evento->type() == QEvent::Show && listaPendente)
        preencherLista();
    return TelaBase::eventFilter(observado, evento);
}

// ---------------------------------------------------------------- modos

bool PessoasView::ehPj() const { return tipo->currentData().toString() == QLatin1String("PJ"); }

void PessoasView::travar(bool travado)
{
    for (QLineEdit *e : {nome, documento, rgIe, nascimento, profissao, nacionalidade, cep, endereco, nr, complemento,
                         bairro, cidade, uf, telefone, celular, email})
        e->setReadOnly(travado);
    observacoes->setReadOnly(travado);
    for (QWidget *w : std::initializer_list<QWidget *>{tipo, estadoCivil, avisarEmail, avisarWhats, btBuscarCep,
                                                        fornecedor, servico, pixTipo, btEscolherFoto, btRemoverFoto,
                                                        fotoNoSite, autoPapeis})
        w->setEnabled(!travado);
    for (QCheckBox *c : std::as_const(caixasDePapel))
        c->setEnabled(!travado);
    aplicarAutoPapeis();
    if (travado) {
        for (QPushButton *b : {btConfigurarNota, btTestarCertificado, btPortal})
            b->setEnabled(idAtual > 0);
    } else {
        for (QPushButton *b : {btConfigurarNota, btTestarCertificado, btPortal})
            b->setEnabled(false);
        btRemoverFoto->setEnabled(!fotoB64.isEmpty());
    }
    creci->setReadOnly(travado);
    oab->setReadOnly(travado);
    for (QLineEdit *e : {pixChave, banco, agencia, conta, titular, titularDoc})
        e->setReadOnly(travado);
}

void PessoasView::atualizarBotoes()
{
    btAlterar->setVisible(!editando);
    btAlterar->setEnabled(idAtual > 0);
    btCancelar->setVisible(editando);
    btSalvar->setEnabled(editando && (idAtual == 0 || valoresDaFicha() != valoresIniciais)
                         && !nome->text().trimmed().isEmpty());
    const bool mostrando = idAtual > 0 && !editando;
    btInativar->setEnabled(mostrando);
    if (ativa) {
        btInativar->setText(QStringLiteral("Inativar"));
        btInativar->setToolTip(QStringLiteral("Tira a pessoa da lista (sem apagar nada). Dá para reativar depois."));
    } else {
        btInativar->setText(QStringLiteral("Reativar"));
        btInativar->setToolTip(QStringLiteral("Volta a mostrar a pessoa na lista"));
    }
    btExcluir->setEnabled(mostrando);
    btDocumento->setEnabled(mostrando);
    btNova->setEnabled(true);
}

void PessoasView::selecionouNaLista()
{
    if (enchendoLista)
        return;
    const QModelIndexList selecionadas = tabela->selectionModel()->selectedIndexes();
    if (selecionadas.isEmpty())
        return;
    const int id = ordenado->index(selecionadas.first().row(), 0).data(Qt::UserRole).toInt();
    if (editando) {
        if (podeSair()) {
            mostrarPessoa(id);
            // Salvar no caminho recarrega a lista na pessoa salva: a seleção volta para a escolhida
            marcarNaLista(id);
        } else {
            carregarLista(idAtual);
        }
        return;
    }
    if (id != idAtual)
        mostrarPessoa(id);
}

void PessoasView::novaPessoa()
{
    if (editando && !podeSair())
        return;
    tabela->clearSelection();
    idAtual = 0;
    limparFicha();
    cabecalho->setText(QStringLiteral("Nova pessoa"));
    valoresIniciais = valoresDaFicha();
    editando = true;
    travar(false);
    atualizarBotoes();
    nome->setFocus();
}

void PessoasView::alterar()
{
    if (idAtual == 0)
        return;
    valoresIniciais = valoresDaFicha();
    editando = true;
    travar(false);
    atualizarBotoes();
    nome->setFocus();
}

void PessoasView::cancelar()
{
    editando = false;
    if (idAtual <= 0) {
        limparFicha();
        travar(true);
    } else {
        mostrarPessoa(idAtual);
    }
    atualizarBotoes();
}

void PessoasView::limparFicha()
{
    {
        const QSignalBlocker b(tipo);
        tipo->setCurrentIndex(0);
    }
    for (QLineEdit *e : {nome, documento, rgIe, nascimento, profissao, cep, endereco, nr, complemento, bairro, cidade, uf,
                         telefone, celular, email})
        e->clear();
    nacionalidade->setText(QStringLiteral("brasileira"));
    estadoCivil->setCurrentIndex(0);
    avisarEmail->setChecked(true);
    avisarWhats->setChecked(true);
    observacoes->clear();
    fornecedor->setChecked(false);

    {
        const QSignalBlocker b(autoPapeis);
        autoPapeis->setChecked(true);
    }
    papeisAutomaticos.clear();
    for (QCheckBox *c : std::as_const(caixasDoCadastro)) {
        const QSignalBlocker b(c);
        c->setChecked(false);
        papeisAutomaticos << false;
    }
    for (QCheckBox *c : std::as_const(caixasDePapel)) {
        const QSignalBlocker b(c);
        c->setChecked(false);
    }

    creci->clear();
    oab->clear();
    fotoB64.clear();
    fotoNoSite->setChecked(false);
    mostrarFoto();
    atualizarPapeis();

    servico->setCurrentText(QString());
    pixTipo->setCurrentIndex(0);
    for (QLineEdit *e : {pixChave, banco, agencia, conta, titular, titularDoc})
        e->clear();

    cabecalho->setText(QStringLiteral("Escolha uma pessoa na lista, ou clique em \"Nova pessoa\"."));
    subtitulo->clear();
    abas->setCurrentIndex(0);
    abas->setTabVisible(abaNota, false);
    textoPortal->setText(QStringLiteral("Salve a pessoa primeiro; depois, dê o acesso ao portal aqui."));
    btPortal->setEnabled(false);
    ativa = true;
    tipoMudou();
}

void PessoasView::tipoMudou()
{
    const bool pj = ehPj();
    rotuloNome->setText(pj ? QStringLiteral("Razão social:") : QStringLiteral("Nome:"));
    rotuloDocumento->setText(pj ? QStringLiteral("CNPJ:") : QStringLiteral("CPF:"));
    rotuloRg->setText(pj ? QStringLiteral("Inscrição estadual:") : QStringLiteral("RG:"));
    for (QWidget *w : std::as_const(camposSoPf))
        w->setVisible(!pj);
    linhaNascimento->setVisible(!pj);
    linhaProfissao->setVisible(!pj);
    if (pj)
        documento->setText(formatarCnpj(documento->text()));
    else
        Fmt::formatCpf(documento);
}

QString PessoasView::vinculos(int id) const { return PapeisPessoa::vinculos(id); }

// ---------------------------------------------------------------- mostrar

void PessoasView::mostrarPessoa(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM pessoas WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;
    const QSqlRecord r = q.record();
    const auto col = [&](const char *nomeColuna) { return r.value(QString::fromLatin1(nomeColuna)).toString(); };

    idAtual = id;
    editando = false;
    {
        const QSignalBlocker b(tipo);
        tipo->setCurrentIndex(col("tipo_pessoa") == QLatin1String("PJ") ? 1 : 0);
    }
    tipoMudou();

    nome->setText(col("nome"));
    documento->setText(col("cpf_cnpj"));
    rgIe->setText(col("rg_ie"));
    profissao->setText(col("profissao"));
    nacionalidade->setText(col("nacionalidade"));
    cep->setText(col("cep"));
    endereco->setText(col("endereco"));
    nr->setText(col("nr"));
    complemento->setText(col("complemento"));
    bairro->setText(col("bairro"));
    cidade->setText(col("cidade"));
    uf->setText(col("uf"));
    telefone->setText(col("telefone"));
    celular->setText(col("celular"));
    email->setText(col("email"));
    nascimento->setText(Fmt::dataSqlBr(col("nascimento")));
    observacoes->setPlainText(col("observacoes"));
    const int ec = estadoCivil->findText(col("estado_civil"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (ec >= 0)
        estadoCivil->setCurrentIndex(ec);
    avisarEmail->setChecked(r.value(QStringLiteral("avisar_email")).toInt() == 1);
    avisarWhats->setChecked(r.value(QStringLiteral("avisar_whats")).toInt() == 1);
    ativa = r.value(QStringLiteral("ativo")).toInt() == 1;

    // Dados para pagar
    QSqlQuery pg;
    pg.prepare(QStringLiteral("SELECT fornecedor, servico, pix_tipo, pix_chave, banco, agencia, conta, titular, "
                              "titular_doc FROM pessoas_pagamento WHERE id_pessoa = ?"));
    pg.addBindValue(id);
    const bool temPagamento = pg.exec() && pg.next();
    fornecedor->setChecked(temPagamento && pg.value(0).toInt() == 1);
    servico->setCurrentText(temPagamento ? pg.value(1).toString() : QString());
    const int it = temPagamento ? pixTipo->findData(pg.value(2).toString()) : 0;
    pixTipo->setCurrentIndex(it < 0 ? 0 : it);
    const QList<QLineEdit *> camposPagar = {pixChave, banco, agencia, conta, titular, titularDoc};
    for (int i = 0; i < camposPagar.size(); ++i)
        camposPagar.at(i)->setText(temPagamento ? pg.value(3 + i).toString() : QString());

    // Papéis marcados à mão
    for (QCheckBox *c : std::as_const(caixasDePapel)) {
        const QSignalBlocker b(c);
        c->setChecked(false);
    }
    creci->clear();
    oab->clear();
    QSet<QString> papeisGuardados;
    QSqlQuery pp;
    pp.prepare(QStringLiteral("SELECT papel, registro FROM pessoa_papeis WHERE id_pessoa = ?"));
    pp.addBindValue(id);
    if (pp.exec())
        while (pp.next()) {
            const QString papel = pp.value(0).toString();
            papeisGuardados.insert(papel);
            if (QCheckBox *c = caixasDePapel.value(papel)) {
                const QSignalBlocker b(c);
                c->setChecked(true);
            }
            if (papel == QLatin1String("corretor"))
                creci->setText(pp.value(1).toString());
            else if (papel == QLatin1String("advogado"))
                oab->setText(pp.value(1).toString());
        }

    // Foto
    QSqlQuery pf;
    pf.prepare(QStringLiteral("SELECT foto_b64, mostrar_no_site FROM pessoa_foto WHERE id_pessoa = ?"));
    pf.addBindValue(id);
    const bool temFoto = pf.exec() && pf.next();
    fotoB64 = temFoto ? pf.value(0).toString() : QString();
    fotoNoSite->setChecked(temFoto && pf.value(1).toInt() == 1);
    mostrarFoto();
    atualizarPapeis();

    mostrarAbasExtras();

    // Papéis do cadastro: o que o banco diz, e o que foi marcado à mão
    papeisAutomaticos.clear();
    for (const QString &chave : PapeisPessoa::chavesDoCadastro()) {
        QSqlQuery d;
        d.prepare(QStringLiteral("SELECT 1 FROM pessoas WHERE id = ? AND ")
                  + PapeisPessoa::condicaoDoFiltro(chave, false));
        d.addBindValue(id);
        papeisAutomaticos << (d.exec() && d.next());
    }
    const bool marcadoAMao = papeisGuardados.contains(QStringLiteral("cadastro_manual"));
    {
        const QSignalBlocker b(autoPapeis);
        autoPapeis->setChecked(!marcadoAMao);
    }
    for (int i = 0; i < caixasDoCadastro.size(); ++i) {
        const QSignalBlocker b(caixasDoCadastro.at(i));
        caixasDoCadastro.at(i)->setChecked(marcadoAMao ? papeisGuardados.contains(PapeisPessoa::chavesDoCadastro().at(i))
                                                       : papeisAutomaticos.value(i, false));
    }
    aplicarAutoPapeis();

    cabecalho->setText(nome->text() + (ativa ? QString() : QStringLiteral("  (inativa)")));
    const QString v = vinculos(id);
    subtitulo->setText(v.isEmpty() ? QStringLiteral("Sem vínculos ainda (imóveis, contratos ou cotas).")
                                   : QStringLiteral("Vínculos: ") + v + QLatin1Char('.'));
    travar(true);
    atualizarBotoes();
}

void PessoasView::mostrarFoto()
{
    QImage imagem;
    if (!fotoB64.isEmpty())
        imagem.loadFromData(QByteArray::fromBase64(fotoB64.toLatin1()), "JPEG");
    if (imagem.isNull()) {
        foto->setPixmap(QPixmap());
        foto->setText(QStringLiteral("sem foto"));
    } else {
        foto->setText(QString());
        foto->setPixmap(QPixmap::fromImage(imagem).scaled(foto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    if (editando)
        btRemoverFoto->setEnabled(!fotoB64.isEmpty());
}

void PessoasView::atualizarPapeis()
{
    const bool corretor = caixasDePapel.value(QStringLiteral("corretor"))->isChecked();
    const bool advogado = caixasDePapel.value(QStringLiteral("advogado"))->isChecked();
    rotuloCreci->setVisible(corretor);
    creci->setVisible(corretor);
    rotuloFoto->setVisible(corretor);
    blocoFoto->setVisible(corretor);
    rotuloOab->setVisible(advogado);
    oab->setVisible(advogado);
}

void PessoasView::aplicarAutoPapeis()
{
    const bool automatico = autoPapeis->isChecked();
    for (QCheckBox *c : std::as_const(caixasDoCadastro))
        c->setEnabled(!automatico && editando);
}

void PessoasView::mostrarAbasExtras()
{
    if (idAtual < 1)
        return;

    const bool veCredito = Usuarios::nivel(QStringLiteral("credito")) > 0;
    abas->setTabVisible(abaCredito, veCredito);
    if (veCredito)
        credito->definirPessoa(idAtual);

    bool emissor = false;
    for (const auto &par : Nfse::proprietariosPJ())
        if (par.first == idAtual) {
            emissor = true;
            break;
        }
    abas->setTabVisible(abaNota, emissor);
    if (emissor) {
        const Nfse::Config cfg = Nfse::config(-10 - idAtual);
        QString t = QStringLiteral(
            "A <b>NFS-e do aluguel</b> sai em nome deste proprietário (com o certificado A1 dele) para o inquilino. As "
            "notas do mês são emitidas no menu <b>Nota fiscal</b> (\"Aluguel: ...\").<br><br>");
        t += QStringLiteral("<b>Ambiente:</b> ") + Nfse::nomeDoAmbiente(cfg.ambiente).toHtmlEscaped();
        t += QStringLiteral("<br><b>Certificado:</b> ");
        if (cfg.certificadoArquivo.isEmpty())
            t += QStringLiteral("<span style='color:#d64545'>ainda não escolhido</span>");
        else
            t += QFileInfo(cfg.certificadoArquivo).fileName().toHtmlEscaped()
                 + QStringLiteral(" (a senha é pedida na hora; nunca é guardada)");
        t += QStringLiteral("<br><b>Município (IBGE):</b> ")
             + (cfg.codMunicipio.isEmpty() ? QStringLiteral("—") : cfg.codMunicipio.toHtmlEscaped());
        t += QStringLiteral("<br><b>Série:</b> %1 · <b>próximo número:</b> %2")
                 .arg(cfg.serie.toHtmlEscaped())
                 .arg(cfg.ambiente == QLatin1String("1") ? cfg.proximoProducao : cfg.proximoTeste);
        textoNota->setText(t);
    }

    QStringList linhas;
    for (const Chamados::AcessoPortal &a : Chamados::acessosDaPessoa(idAtual)) {
        if (a.revogado)
            continue;
        const QDateTime expira = QDateTime::fromString(a.expira_em, Qt::ISODateWithMs).toLocalTime();
        linhas << QStringLiteral("✅ %1, vale até %2")
                      .arg(a.papel == QLatin1String("locador") ? QStringLiteral("Acesso de proprietário (autoriza os consertos)")
                                                               : QStringLiteral("Acesso de inquilino (abre chamados)"),
                           expira.toString(QStringLiteral("dd/MM/yyyy")));
    }
    textoPortal->setText(
        QStringLiteral("No <b>portal</b> (pelo celular), o inquilino abre chamados de conserto com fotos e acompanha; o "
                       "proprietário autoriza (ou não) os consertos. O link é pessoal e vale 12 meses.<br><br>")
        + (linhas.isEmpty() ? QStringLiteral("Esta pessoa ainda não tem acesso ao portal.")
                            : linhas.join(QStringLiteral("<br>"))));
}

NfseView *PessoasView::telaDaNota()
{
    if (idAtual <= 0)
        return nullptr;
    if (!telaNota) {
        telaNota = new NfseView(this);
        telaNota->hide();
    }
    if (telaNota->escolherCondominio(-10 - idAtual))
        return telaNota;
    QMessageBox::information(this, QStringLiteral("Nota fiscal"),
                             QStringLiteral("A nota do aluguel em nome do proprietário é só para pessoa jurídica "
                                            "(CNPJ) que seja proprietária de algum imóvel (Imóveis)."));
    return nullptr;
}

void PessoasView::usarComoFicha()
{
    painelLista->hide();
    tituloTela->hide();
    introducao->hide();
    btInativar->hide();
    btExcluir->hide();
    layoutTela->setContentsMargins(6, 6, 6, 6);
    comoFicha = true;
}

void PessoasView::abrirPessoa(int id, bool liberar)
{
    mostrarPessoa(id);
    if (liberar)
        alterar();
}

void PessoasView::comecarNova() { novaPessoa(); }

void PessoasView::pedirInativar(int id)
{
    mostrarPessoa(id);
    inativarOuReativar();
}

void PessoasView::pedirExcluir(int id)
{
    mostrarPessoa(id);
    excluir();
}

QString PessoasView::tituloDaFicha() const { return cabecalho->text(); }

// ---------------------------------------------------------------- valores e gravação

QMap<QString, QString> PessoasView::valoresDaFicha() const
{
    QMap<QString, QString> v;
    v.insert(QStringLiteral("tipo_pessoa"), tipo->currentData().toString());
    v.insert(QStringLiteral("nome"), nome->text().simplified());
    const QList<QPair<const char *, QLineEdit *>> aparados = {
        {"cpf_cnpj", documento}, {"rg_ie", rgIe},         {"nascimento", nascimento}, {"profissao", profissao},
        {"nacionalidade", nacionalidade}, {"cep", cep},   {"endereco", endereco},     {"nr", nr},
        {"complemento", complemento},     {"bairro", bairro}, {"cidade", cidade},     {"telefone", telefone},
        {"celular", celular},             {"email", email}};
    for (const auto &[chave, campo] : aparados)
        v.insert(QString::fromLatin1(chave), campo->text().trimmed());
    v.insert(QStringLiteral("uf"), uf->text().trimmed().toUpper());
    v.insert(QStringLiteral("estado_civil"), estadoCivil->currentText());
    v.insert(QStringLiteral("avisar_email"), um(avisarEmail->isChecked()));
    v.insert(QStringLiteral("avisar_whats"), um(avisarWhats->isChecked()));
    v.insert(QStringLiteral("observacoes"), observacoes->toPlainText().trimmed());

    v.insert(QStringLiteral("#fornecedor"), um(fornecedor->isChecked()));
    v.insert(QStringLiteral("#servico"), servico->currentText().trimmed());
    v.insert(QStringLiteral("#pix_tipo"), pixTipo->currentData().toString());
    v.insert(QStringLiteral("#pix_chave"), pixChave->text().trimmed());
    v.insert(QStringLiteral("#banco"), banco->text().trimmed());
    v.insert(QStringLiteral("#agencia"), agencia->text().trimmed());
    v.insert(QStringLiteral("#conta"), conta->text().trimmed());
    v.insert(QStringLiteral("#titular"), titular->text().simplified());
    v.insert(QStringLiteral("#titular_doc"), titularDoc->text().trimmed());

    for (auto it = caixasDePapel.cbegin(); it != caixasDePapel.cend(); ++it)
        v.insert(QLatin1Char('@') + it.key(), um(it.value()->isChecked()));
    v.insert(QStringLiteral("@creci"), creci->text().trimmed());
    v.insert(QStringLiteral("@oab"), oab->text().trimmed());
    v.insert(QStringLiteral("@foto"), fotoB64);
    v.insert(QStringLiteral("@foto_no_site"), um(fotoNoSite->isChecked()));
    QString cadastro = QStringLiteral("1");
    if (!autoPapeis->isChecked()) {
        cadastro = QStringLiteral("M");
        for (QCheckBox *c : caixasDoCadastro)
            cadastro += um(c->isChecked());
    }
    v.insert(QStringLiteral("@cadastro"), cadastro);
    return v;
}

bool PessoasView::fichaMudou() const { return editando && valoresDaFicha() != valoresIniciais; }

bool PessoasView::validar(QString *erro, QWidget **campo) const
{
    const auto falha = [&](const QString &mensagem, QWidget *w) {
        *erro = mensagem;
        *campo = w;
        return false;
    };
    const bool pj = ehPj();
    if (nome->text().trimmed().isEmpty())
        return falha(pj ? QStringLiteral("Preencha a razão social.") : QStringLiteral("Preencha o nome."), nome);
    const QString doc = documento->text().trimmed();
    if (!doc.isEmpty() && pj && !Fmt::validarCnpj(doc))
        return falha(QStringLiteral("O CNPJ não confere. Confira os números."), documento);
    if (!doc.isEmpty() && !pj && !Fmt::validarCpf(doc))
        return falha(QStringLiteral("O CPF não confere. Confira os números."), documento);
    const QString data = nascimento->text().trimmed();
    if (!pj && !data.isEmpty() && !Fmt::validData(data))
        return falha(QStringLiteral("A data de nascimento não é válida (dd/mm/aaaa)."), nascimento);
    const QString u = uf->text().trimmed().toUpper();
    if (!u.isEmpty() && !Fmt::validUf(u))
        return falha(QStringLiteral("A UF não existe (ex.: SC, PR, RS)."), uf);
    const QString mail = email->text().trimmed();
    if (!mail.isEmpty() && !Fmt::validEmail(mail))
        return falha(QStringLiteral("O e-mail não parece certo (ex.: nome@exemplo.com.br)."), email);
    const QString tipoChave = pixTipo->currentData().toString();
    const QString chave = pixChave->text().trimmed();
    if (tipoChave.isEmpty() != chave.isEmpty())
        return falha(QStringLiteral("Escolha o tipo da chave PIX e preencha a chave (ou deixe os dois em branco)."),
                     pixChave);
    bool chaveOk = true;
    if (tipoChave == QLatin1String("cpf_cnpj"))
        chaveOk = Fmt::validarCpf(chave) || Fmt::validarCnpj(chave);
    else if (tipoChave == QLatin1String("celular"))
        chaveOk = apenasDigitos(chave).size() == 11 || apenasDigitos(chave).size() == 13;
    else if (tipoChave == QLatin1String("email"))
        chaveOk = Fmt::validEmail(chave);
    if (!chaveOk)
        return falha(QStringLiteral("A chave PIX não confere com o tipo escolhido. Confira."), pixChave);
    const QString docTitular = titularDoc->text().trimmed();
    if (!docTitular.isEmpty() && !Fmt::validarCpf(docTitular) && !Fmt::validarCnpj(docTitular))
        return falha(QStringLiteral("O CPF/CNPJ do titular da conta não confere."), titularDoc);
    const int digitosCelular = apenasDigitos(celular->text().trimmed()).size();
    if (digitosCelular != 0 && digitosCelular != 11)
        return falha(QStringLiteral("O celular precisa do DDD e dos 9 dígitos (ex.: (49) 99999-0000)."), celular);
    return true;
}

bool PessoasView::salvar()
{
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, &erro)) {
        QMessageBox::warning(this, tituloPessoas, erro);
        return false;
    }
    QWidget *campo = nullptr;
    if (!validar(&erro, &campo)) {
        QMessageBox::warning(this, tituloPessoas, erro);
        if (campo) {
            // O campo pode estar noutra aba
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(campo))
                    abas->setCurrentIndex(i);
            campo->setFocus();
        }
        return false;
    }

    const QString doc = documento->text().trimmed();
    if (!doc.isEmpty()) {
        const QString outra = Pessoas::nomeComOMesmoDocumento(doc, idAtual);
        if (!outra.isEmpty()) {
            const auto resposta = QMessageBox::question(
                this, tituloPessoas,
                QStringLiteral("O %1 %2 já está no cadastro de <b>%3</b>.<br><br>Salvar assim mesmo?")
                    .arg(ehPj() ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), doc, outra.toHtmlEscaped()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (resposta != QMessageBox::Yes)
                return false;
        }
    }

    Pessoas::Gravacao g;
    if (!Pessoas::gravar(idAtual, valoresDaFicha(), &g, &erro)) {
        QMessageBox::critical(this, tituloPessoas, erro);
        return false;
    }
    idAtual = g.id;

    editando = false;
    carregarLista(idAtual);
    mostrarPessoa(idAtual);
    Q_EMIT mudou();
    return true;
}

bool PessoasView::podeSair()
{
    if (!editando || valoresDaFicha() == valoresIniciais)
        return true;
    QMessageBox caixa(QMessageBox::Question, tituloPessoas, QStringLiteral("A ficha tem mudanças que não foram salvas."),
                      QMessageBox::NoButton, this);
    QPushButton *btSalvarCaixa = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *btDescartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.exec();
    if (caixa.clickedButton() == btSalvarCaixa)
        return salvar();
    if (caixa.clickedButton() == btDescartar) {
        editando = false;
        if (idAtual > 0) {
            mostrarPessoa(idAtual);
        } else {
            limparFicha();
            travar(true);
        }
        atualizarBotoes();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- lista, inativar, excluir

void PessoasView::carregarLista(int id)
{
    idListaPedido = id;
    listaPendente = true;
    // Na ficha solta a lista não aparece: só é lida quando ficar à vista
    if (painelLista->isVisible())
        preencherLista();
}

void PessoasView::preencherLista()
{
    QVector<ModeloListaPessoas::Linha> linhas;
    QList<int> ids;
    QSqlQuery q = Pessoas::consultaDaLista(QStringLiteral("id, nome, cpf_cnpj, celular, ativo"),
                                           filtroPapel->currentData().toString(), mostrarInativas->isChecked(),
                                           buscaLista->text(), false);
    if (q.isActive()) {
        const QBrush cinza = palette().brush(QPalette::Disabled, QPalette::Text);
        while (q.next()) {
            ModeloListaPessoas::Linha l;
            const int idLinha = q.value(0).toInt();
            const bool ativo = q.value(4).toInt() == 1;
            l.id = idLinha;
            l.textos = QStringList{q.value(1).toString() + (ativo ? QString() : QStringLiteral(" (inativa)")),
                                   q.value(2).toString(), q.value(3).toString(), QString()};
            if (!ativo)
                l.cor = cinza;
            ids << idLinha;
            linhas.append(std::move(l));
        }
    }
    const QHash<int, QString> textos = PapeisPessoa::vinculos(ids);
    for (ModeloListaPessoas::Linha &l : linhas)
        l.textos[3] = textos.value(l.id.toInt());

    // A seleção que some ou volta com a carga não mostra ninguém de novo
    enchendoLista = true;
    modelo->definirLinhas(std::move(linhas));
    ajustarColunas(tabela);
    enchendoLista = false;
    listaPendente = false;
    marcarNaLista(idListaPedido);
}

void PessoasView::marcarNaLista(int id)
{
    const int linhaFonte = id > 0 ? modelo->linhaDoId(id) : -1;
    if (linhaFonte < 0)
        return;
    const QModelIndex i = ordenado->mapFromSource(modelo->index(linhaFonte, 0));
    if (tabela->selectionModel()->isRowSelected(i.row(), QModelIndex()))
        return;
    enchendoLista = true;
    tabela->selectRow(i.row());
    enchendoLista = false;
}

void PessoasView::inativarOuReativar()
{
    if (idAtual == 0)
        return;
    const bool estavaAtiva = ativa;
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), estavaAtiva ? 3 : 2, &erro)) {
        QMessageBox::warning(this, tituloPessoas, erro);
        return;
    }
    if (estavaAtiva) {
        const QString v = PapeisPessoa::vinculos(idAtual);
        QString pergunta = QStringLiteral("Inativar <b>%1</b>?<br><br>A pessoa sai da lista, mas nada é apagado. Dá para "
                                          "reativar depois (marque \"Mostrar também as inativas\").")
                               .arg(nome->text().toHtmlEscaped());
        if (!v.isEmpty())
            pergunta += QStringLiteral("<br><br>Atenção: ela ainda tem vínculos (") + v.toHtmlEscaped()
                        + QStringLiteral(").");
        if (QMessageBox::question(this, QStringLiteral("Inativar"), pergunta, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    if (!Pessoas::definirAtiva(idAtual, !estavaAtiva, &erro)) {
        QMessageBox::critical(this, tituloPessoas, erro);
        return;
    }
    Q_EMIT mudou();
    if (!estavaAtiva || mostrarInativas->isChecked()) {
        carregarLista(idAtual);
        mostrarPessoa(idAtual);
    } else {
        idAtual = 0;
        carregarLista(0);
        limparFicha();
        travar(true);
        atualizarBotoes();
    }
}

void PessoasView::excluir()
{
    if (idAtual == 0)
        return;
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 3, &erro)) {
        QMessageBox::warning(this, tituloPessoas, erro);
        return;
    }
    const QString motivo = PapeisPessoa::motivoParaNaoExcluir(idAtual);
    if (!motivo.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Excluir"),
                                 QStringLiteral("Esta pessoa não pode ser apagada: ") + motivo
                                     + QStringLiteral(". O histórico ficaria sem dono.\n\nUse \"Inativar\": ela sai da "
                                                      "lista e nada se perde."),
                                 QMessageBox::Ok);
        return;
    }
    if (QMessageBox::question(this, QStringLiteral("Excluir"),
                              QStringLiteral("Apagar <b>%1</b> do cadastro?<br><br>Isso não tem volta.")
                                  .arg(nome->text().toHtmlEscaped()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!Pessoas::excluir(idAtual, &erro)) {
        QMessageBox::critical(this, QStringLiteral("Excluir"), erro);
        return;
    }
    Q_EMIT mudou();
    idAtual = 0;
    carregarLista(0);
    limparFicha();
    travar(true);
    atualizarBotoes();
}

// ---------------------------------------------------------------- ajudas de digitação, CEP, foto, abas

QString PessoasView::formatarCnpj(const QString &texto)
{
    QString limpo;
    for (const QChar c : texto.toUpper())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            limpo += c;
    limpo.truncate(14);
    QString r;
    for (int i = 0; i < limpo.size(); ++i) {
        if (i == 2 || i == 5)
            r += QLatin1Char('.');
        else if (i == 8)
            r += QLatin1Char('/');
        else if (i == 12)
            r += QLatin1Char('-');
        r += limpo.at(i);
    }
    return r;
}

QString PessoasView::apenasDigitos(const QString &texto)
{
    return OndrelDigitos::soDigitos(texto);
}

void PessoasView::buscarCep()
{
    if (apenasDigitos(cep->text()).size() != 8) {
        QMessageBox::information(this, QStringLiteral("CEP"), QStringLiteral("Digite o CEP completo (8 números)."),
                                 QMessageBox::Ok);
        cep->setFocus();
        return;
    }
    btBuscarCep->setEnabled(false);
    btBuscarCep->setText(QStringLiteral("Buscando..."));
    QPointer<PessoasView> tela(this);
    CepLookup::buscar(rede, cep->text(), [tela](const QJsonObject &resposta) {
        if (!tela)
            return;
        tela->btBuscarCep->setText(QStringLiteral("Buscar endereço"));
        tela->btBuscarCep->setEnabled(tela->editando);
        if (!resposta.isEmpty() && !resposta.contains(QStringLiteral("erro"))) {
            tela->endereco->setText(resposta.value(QStringLiteral("logradouro")).toString());
            tela->bairro->setText(resposta.value(QStringLiteral("bairro")).toString());
            tela->cidade->setText(resposta.value(QStringLiteral("localidade")).toString());
            tela->uf->setText(resposta.value(QStringLiteral("uf")).toString());
            tela->nr->setFocus();
        } else {
            QMessageBox::information(tela, QStringLiteral("CEP"),
                                     QStringLiteral("CEP não encontrado. Preencha o endereço à mão."), QMessageBox::Ok);
        }
    });
}

QString PessoasView::fotoDoArquivo(const QString &arquivo, QString *erro)
{
    QImageReader leitor(arquivo);
    leitor.setAutoTransform(true);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        if (erro)
            *erro = QStringLiteral("Não consegui abrir esta imagem. Tente outra (JPG ou PNG).");
        return QString();
    }
    const int lado = qMin(imagem.width(), imagem.height());
    const QImage quadrado = imagem.copy((imagem.width() - lado) / 2, (imagem.height() - lado) / 2, lado, lado)
                                .scaled(400, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (quadrado.isNull() || !buffer.open(QIODevice::WriteOnly) || !quadrado.save(&buffer, "JPEG", 85)
        || bytes.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Não consegui preparar a foto. Tente outra.");
        return QString();
    }
    return QString::fromLatin1(bytes.toBase64());
}

void PessoasView::escolherFoto()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Foto do corretor"), QDir::homePath(),
                                                         QStringLiteral("Imagens (*.jpg *.jpeg *.png *.webp *.bmp)"));
    if (arquivo.isEmpty())
        return;
    QString erro;
    const QString nova = fotoDoArquivo(arquivo, &erro);
    if (nova.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Foto"), erro, QMessageBox::Ok);
        return;
    }
    fotoB64 = nova;
    mostrarFoto();
    atualizarBotoes();
}

void PessoasView::removerFoto()
{
    fotoB64.clear();
    fotoNoSite->setChecked(false);
    mostrarFoto();
    atualizarBotoes();
}

void PessoasView::autoPapeisMudou()
{
    if (autoPapeis->isChecked())
        for (int i = 0; i < caixasDoCadastro.size(); ++i)
            caixasDoCadastro.at(i)->setChecked(papeisAutomaticos.value(i, false));
    aplicarAutoPapeis();
    atualizarBotoes();
}

void PessoasView::configurarNota()
{
    if (NfseView *nota = telaDaNota()) {
        nota->configurar();
        mostrarAbasExtras();
    }
}

void PessoasView::testarCertificado()
{
    if (NfseView *nota = telaDaNota())
        nota->testarCertificado();
}

void PessoasView::darAcessoAoPortal()
{
    if (idAtual <= 0)
        return;
    int contrato = 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT c.id FROM contratos c JOIN contrato_pessoas cp ON cp.id_contrato = c.id "
                             "WHERE c.situacao = 'ativo' AND cp.id_pessoa = ? AND cp.papel = 'locatario' LIMIT 1"));
    q.addBindValue(idAtual);
    if (q.exec() && q.next())
        contrato = q.value(0).toInt();
    ChamadosTela::darAcessoAoPortal(this, idAtual, contrato, contrato > 0);
    mostrarAbasExtras();
}

void PessoasView::emitirDocumento()
{
    if (idAtual <= 0)
        return;
    DocumentosTarvelo::emitir(this, QStringLiteral("pessoa"), idAtual, nome->text().trimmed());
}

/*
 * Builds the tabs of the person card and handles what the user does inside them. The montarAba
 * functions create the widgets and keep pointers to them in members, which the rest of the class
 * fills, reads, hides and locks. Later behaviour hangs on a few shared members: idAtual (the
 * person on screen), editando, fotoB64, and papeisAutomaticos, whose positions match
 * caixasDoCadastro. mostrarAbasExtras redraws the credit, invoice and portal tabs from idAtual, so
 * it runs after idAtual is set and again after an action that may change what those tabs show.
 * Portal actions go through callbacks installed with definirPortal, and the code copes when they
 * are absent.
 */
#include "pessoas/PessoasView.h"

#include "comum/imagem/OndrelImagem.h"
#include "comuns/EnderecoWidget.h"
#include "comuns/TelaIndisponivel.h"
#include "comuns/TextoPuro.h"
#include "credito/AbaCredito.h"
#include "documentos/DocumentosTarvelo.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "pessoas/PapeisPessoa.h"
#include "pessoas/Pessoas.h"
#include "usuarios/Usuarios.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// As abas da ficha de pessoa (Dados, Papéis, Dados para pagar, Nota fiscal, Portal) e o que elas
// fazem sozinhas: o CEP, a foto, os papéis do cadastro e as ações das abas.

namespace {

// Puts several widgets side by side in one container, so that they can share a single row of a
// form layout. The meaning of the int depends on the pointer: with a widget it is the stretch
// factor, with a null pointer it is a gap in pixels. So {{documento, 1}, vao16, {rotuloRg, 0},
// {rgIe, 1}} gives two fields that share the spare width equally, a label at its natural width and
// a gap of 16 px.
QWidget *linhaDeCampos(QWidget *pai, std::initializer_list<std::pair<QWidget *, int>> itens)
{
    auto *w = new QWidget(pai);
    auto *h = new QHBoxLayout(w);
    // Without this the container would add its own margins, and the row would sit out of line with
    // the single-field rows of the form.
    h->setContentsMargins(0, 0, 0, 0);
    for (const auto &[widget, estica] : itens) {
        // The null test has to come first: a gap has no widget to hand to addWidget.
        if (!widget)
            h->addSpacing(estica);
        else
            h->addWidget(widget, estica);
    }
    return w;
}

// Espaço fixo de 16 px entre dois campos da mesma linha
constexpr std::pair<QWidget *, int> vao16{nullptr, 16};

} // namespace

// ---------------------------------------------------------------- montagem das abas

QWidget *PessoasView::montarAbaDados()
{
    // The tab is created without a parent; whoever receives it takes ownership, for instance by
    // adding it to a tab widget. The children are created on aba, and linhaDeCampos moves those
    // that share a row into the row's container.
    auto *aba = new QWidget;
    auto *coluna = new QVBoxLayout(aba);
    formDados = new QFormLayout;
    formDados->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // Creates a line edit and names it with the given key. fromLatin1 is enough because the keys
    // passed here are plain ASCII.
    const auto campo = [aba](const char *chave) {
        auto *e = new QLineEdit(aba);
        e->setObjectName(QString::fromLatin1(chave));
        return e;
    };

    // The order of the items matters: limparFicha and mostrarPessoa select by index, 0 for PF and
    // 1 for PJ, while valoresDaFicha reads the PF or PJ code from the item data. A new type has to
    // go at the end, or those indexes must change too.
    tipo = new QComboBox(aba);
    tipo->setObjectName(QStringLiteral("tipo_pessoa"));
    tipo->addItem(QStringLiteral("Pessoa física"), QStringLiteral("PF"));
    tipo->addItem(QStringLiteral("Pessoa jurídica (empresa)"), QStringLiteral("PJ"));
    formDados->addRow(QStringLiteral("Tipo:"), tipo);

    // This label is a member because tipoMudou rewrites it when the type changes; so are the
    // labels of the document and of the RG.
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
    // The empty first entry stands for "not informed", and limparFicha returns to it by index 0.
    // The entries carry no item data: valoresDaFicha saves the visible text itself, so rewording
    // an entry also changes the value that goes into the record.
    estadoCivil->addItems({QString(), QStringLiteral("solteiro(a)"), QStringLiteral("casado(a)"),
                           QStringLiteral("união estável"), QStringLiteral("divorciado(a)"),
                           QStringLiteral("separado(a)"), QStringLiteral("viúvo(a)")});
    // The container is kept in a member besides the fields inside it, since tipoMudou has to hide
    // the row as well as its contents.
    linhaNascimento = linhaDeCampos(aba, {{nascimento, 1}, vao16, {rotuloEstadoCivil, 0}, {estadoCivil, 1}});
    formDados->addRow(rotuloNascimento, linhaNascimento);

    auto *rotuloProfissao = new QLabel(QStringLiteral("Profissão:"), aba);
    profissao = campo("profissao");
    auto *rotuloNacionalidade = new QLabel(QStringLiteral("Nacionalidade:"), aba);
    nacionalidade = campo("nacionalidade");
    linhaProfissao = linhaDeCampos(aba, {{profissao, 1}, vao16, {rotuloNacionalidade, 0}, {nacionalidade, 1}});
    formDados->addRow(rotuloProfissao, linhaProfissao);
    // Widgets that make sense for a natural person only. tipoMudou goes through this list, so a
    // new field of that kind must be added here together with its label, or it will stay on screen
    // for a company.
    camposSoPf = {rotuloNascimento, nascimento, rotuloEstadoCivil, estadoCivil,
                  rotuloProfissao,  profissao,  rotuloNacionalidade, nacionalidade};

    cep = campo("cep");
    cep->setMaximumWidth(120);
    btBuscarCep = new QPushButton(QStringLiteral("Buscar endereço"), aba);
    btBuscarCep->setToolTip(QStringLiteral("Preenche rua, bairro, cidade e UF pelo CEP (Correios)"));
    auto *linhaCep = linhaDeCampos(aba, {{cep, 0}, {btBuscarCep, 0}});
    // The trailing stretch takes the spare width and keeps the field and the button together on
    // the left. The cast relies on linhaDeCampos installing a QHBoxLayout.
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
    // Two characters at most; capital letters are not forced here, they are applied when the value
    // is checked and collected.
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
    // Takes the leftover height, so the form stays at the top of the tab instead of spreading out.
    coluna->addStretch();
    return aba;
}

// Lays out two groups of check boxes with different sources: caixasDoCadastro follows the records
// unless the user takes over, and caixasDePapel is marked by hand. Below them come the details
// that belong to a single role, which atualizarPapeis shows or hides.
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

    // Caption and tooltip of one box, declared locally because nothing else needs them.
    struct Caixa
    {
        const char *legenda;
        const char *dica;
    };
    // The position in this table is the identity of the role: entry n takes its key from position
    // n of PapeisPessoa::chavesDoCadastro(), and the same index reads papeisAutomaticos and the
    // saved list of roles. Reordering or inserting here without doing the same there would attach
    // a caption to another role's value.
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
        // The captions are char literals with accented letters, hence fromUtf8; reading them as
        // Latin-1 would garble the accents.
        auto *caixa = new QCheckBox(QString::fromUtf8(c.legenda), aba);
        // at(n) requires the key list to have at least as many entries as the table above.
        caixa->setObjectName(QStringLiteral("cadastro_") + PapeisPessoa::chavesDoCadastro().at(n));
        caixa->setToolTip(QString::fromUtf8(c.dica));
        // Starts disabled because automatic mode is the default; aplicarAutoPapeis enables the
        // boxes when the user may mark them.
        caixa->setEnabled(false);
        // Fills a grid three columns wide, left to right: the fourth box (n = 3) goes to row 1,
        // column 0, and the fifth (n = 4) to row 1, column 1.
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
    // Counting restarts because this is a separate grid.
    n = 0;
    // These boxes are built from the list of manual roles and stored by key, not by position, so
    // their order on screen can change without touching what is saved. atualizarPapeis looks up
    // "corretor" and "advogado" here and uses the result at once, so both keys must be present in
    // the list.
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
    // It sits among the manual roles but is not inserted in caixasDePapel: the mark is part of the
    // payment data (Pagamento), and the loops over the role boxes do not reach it.
    fornecedor = new QCheckBox(QStringLiteral("Fornecedor(a)"), aba);
    fornecedor->setObjectName(QStringLiteral("fornecedor"));
    fornecedor->setToolTip(QStringLiteral("Presta serviço ou vende para a imobiliária ou os imóveis (contas a pagar). "
                                          "O serviço e os dados para pagar ficam no quadro abaixo."));
    // After the loop n already points to the next free cell, so this box follows the last manual
    // role: with seven roles it would land on row 2, column 1.
    gradeManuais->addWidget(fornecedor, n / 3, n % 3);
    coluna->addLayout(gradeManuais);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The labels of CRECI, OAB and photo are members so that they can be hidden along with their
    // fields; hiding only the field would leave the caption alone on the row.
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
    // One container for the picture, the buttons, the consent box and the notice, so that the
    // whole block is shown or hidden in a single call.
    blocoFoto = new QWidget(aba);
    auto *linhaFoto = new QHBoxLayout(blocoFoto);
    linhaFoto->setContentsMargins(0, 0, 0, 0);
    foto = new QLabel(blocoFoto);
    foto->setObjectName(QStringLiteral("foto"));
    foto->setFrameShape(QFrame::StyledPanel);
    // mostrarFoto scales the picture to this size, and fixing it keeps the layout from jumping
    // when the text "sem foto" gives way to an image.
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
    // Consent is a value of its own, saved beside the image: having a photo on the card does not
    // mark this box, and removing the photo unmarks it.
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

// Builds the payment tab. The widgets live in an inner panel, so the explanation shown at the top
// also serves as the tooltip for the whole panel.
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
    // Editable, so the list is only a set of suggestions: any other service can be typed, and it
    // is the text, not the index, that is saved and restored.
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
    // The dash carries an empty string as its data, which means "no key". validar compares that
    // emptiness with the emptiness of the key field, and index 0 is also the fallback for an
    // unknown type when a person is loaded.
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
    // An empty holder is a valid answer, meaning that the account belongs to the person on the
    // card.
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

// Creates only the frame of the invoice tab; the label stays empty until mostrarAbasExtras writes
// to it for a person who can issue invoices.
QWidget *PessoasView::montarAbaNota()
{
    auto *aba = new QWidget;
    auto *coluna = new QVBoxLayout(aba);
    textoNota = new QLabel(aba);
    textoNota->setObjectName(QStringLiteral("textoNota"));
    // The text is assembled as HTML, so values that come from the configuration have to be escaped
    // before they are joined to it.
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

// The label is written in two places: limparFicha asks the user to save the person first, and
// mostrarAbasExtras lists the active accesses.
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

// ---------------------------------------------------------------- o que as abas mostram e fazem

void PessoasView::mostrarFoto()
{
    // Stays null when there is no photo, when the Base64 does not yield an image or when the bytes
    // are not a JPEG; the three cases end in the same "sem foto" below.
    QImage imagem;
    if (!fotoB64.isEmpty())
        imagem.loadFromData(QByteArray::fromBase64(fotoB64.toLatin1()), "JPEG");
    if (imagem.isNull()) {
        // The pixmap and the text replace each other in a QLabel, so the order counts: the old one
        // is cleared first and the wanted one is set last.
        foto->setPixmap(QPixmap());
        foto->setText(QStringLiteral("sem foto"));
    } else {
        foto->setText(QString());
        foto->setPixmap(QPixmap::fromImage(imagem).scaled(foto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Outside editing the button is left as it is, so that redrawing the photo does not enable it
    // on a locked card.
    if (editando)
        btRemoverFoto->setEnabled(!fotoB64.isEmpty());
}

// Shows the CRECI and the photo for a broker only, and the OAB for a lawyer only. It hides without
// clearing: a CRECI typed before the box was unmarked is still in the field and is still collected
// by valoresDaFicha.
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

// The record boxes accept clicks only when both conditions hold: automatic mode is off and the
// card is being edited. It must run again whenever either one changes.
void PessoasView::aplicarAutoPapeis()
{
    const bool automatico = autoPapeis->isChecked();
    for (QCheckBox *c : std::as_const(caixasDoCadastro))
        c->setEnabled(!automatico && editando);
}

namespace {
// Holds the portal callbacks for the whole process, shared by every PessoasView. Being a local
// static, it is built on first use, so it does not depend on the initialisation order of other
// globals.
PessoasView::Portal &portal()
{
    static PessoasView::Portal p;
    return p;
}
} // namespace

// Replaces the whole set of callbacks. Each use tests the one it needs, so the card also works if
// this has not been called.
void PessoasView::definirPortal(Portal p) { portal() = std::move(p); }

// Redraws the tabs that depend on who the person is and on what the user may see. It reads
// idAtual, so with no person loaded it leaves everything as it was.
void PessoasView::mostrarAbasExtras()
{
    if (idAtual < 1)
        return;

    // A user without any access level for credit does not see the tab, and the person is not
    // passed to it either.
    const bool veCredito = Usuarios::nivel(QStringLiteral("credito")) > 0;
    abas->setTabVisible(abaCredito, veCredito);
    if (veCredito)
        credito->definirPessoa(idAtual);

    // The invoice tab exists only for company owners, so the person has to be found in the list
    // that Nfse gives.
    bool emissor = false;
    for (const auto &par : Nfse::proprietariosPJ())
        if (par.first == idAtual) {
            emissor = true;
            break;
        }
    abas->setTabVisible(abaNota, emissor);
    if (emissor) {
        // The owner's invoice settings are looked up under a negative number derived from the
        // person id: person 5 becomes -15. Since ids here start at 1, the result is -11 or lower.
        // telaDaNota uses the same formula, and the two must stay equal, or the tab would describe
        // one configuration while the buttons opened another.
        const Nfse::Config cfg = Nfse::config(-10 - idAtual);
        QString t = QStringLiteral(
            "A <b>NFS-e do aluguel</b> sai em nome deste proprietário (com o certificado A1 dele) para o inquilino. As "
            "notas do mês são emitidas no menu <b>Nota fiscal</b> (\"Aluguel: ...\").<br><br>");
        t += QStringLiteral("<b>Ambiente:</b> ") + Nfse::nomeDoAmbiente(cfg.ambiente).toHtmlEscaped();
        t += QStringLiteral("<br><b>Certificado:</b> ");
        // Only the file name is shown, without the folder, and it is escaped because a name may
        // contain & or <.
        if (cfg.certificado_arquivo.isEmpty())
            t += QStringLiteral("<span style='color:#d64545'>ainda não escolhido</span>");
        else
            t += QFileInfo(cfg.certificado_arquivo).fileName().toHtmlEscaped()
                 + QStringLiteral(" (a senha é pedida na hora; nunca é guardada)");
        t += QStringLiteral("<br><b>Município (IBGE):</b> ")
             + (cfg.cod_municipio.isEmpty() ? QStringLiteral("—") : cfg.cod_municipio.toHtmlEscaped());
        // The two environments keep separate counters; "1" selects the production one and any
        // other value the test one.
        t += QStringLiteral("<br><b>Série:</b> %1 · <b>próximo número:</b> %2")
                 .arg(cfg.serie.toHtmlEscaped())
                 .arg(cfg.ambiente == QLatin1String("1") ? cfg.proximo_producao : cfg.proximo_teste);
        textoNota->setText(t);
    }

    QStringList linhas;
    // Without the callback the list is empty, and the tab then says that the person has no access
    // yet. Each pair holds the kind of access and its expiry as ISO text.
    const auto acessos = portal().acessosAtivos ? portal().acessosAtivos(idAtual) : QList<QPair<QString, QString>>();
    for (const auto &a : acessos) {
        // The conversion to local time comes before formatting because it can change the day:
        // 2030-03-01T01:00:00.000Z is shown as 28/02/2030 on a machine at UTC-3.
        const QDateTime expira = QDateTime::fromString(a.second, Qt::ISODateWithMs).toLocalTime();
        linhas << QStringLiteral("✅ %1, vale até %2")
                      .arg(a.first == QLatin1String("locador") ? QStringLiteral("Acesso de proprietário (autoriza os consertos)")
                                                               : QStringLiteral("Acesso de inquilino (abre chamados)"),
                           expira.toString(QStringLiteral("dd/MM/yyyy")));
    }
    textoPortal->setText(
        QStringLiteral("No <b>portal</b> (pelo celular), o inquilino abre chamados de conserto com fotos e acompanha; o "
                       "proprietário autoriza (ou não) os consertos. O link é pessoal e vale 12 meses.<br><br>")
        + (linhas.isEmpty() ? QStringLiteral("Esta pessoa ainda não tem acesso ao portal.")
                            : linhas.join(QStringLiteral("<br>"))));
}

// Returns the invoice screen already pointed at this owner, or null if there is no person or the
// owner is not accepted; in the latter case the user has already been told why. Callers only need
// to test the pointer, and must not delete it.
NfseView *PessoasView::telaDaNota()
{
    if (idAtual <= 0)
        return nullptr;
    // Created on first need and then reused. It is a child of this view, which destroys it, and it
    // stays hidden because only its actions are wanted here.
    if (!telaNota) {
        telaNota = new NfseView(this);
        telaNota->hide();
    }
    // The selection is repeated on each call, since the reused screen may still be on the previous
    // person.
    if (telaNota->escolherCondominio(-10 - idAtual))
        return telaNota;
    TextoPuro::informar(this, QStringLiteral("Nota fiscal"),
                             QStringLiteral("A nota do aluguel em nome do proprietário é só para pessoa jurídica "
                                            "(CNPJ) que seja proprietária de algum imóvel (Imóveis)."));
    return nullptr;
}

// Hands over this card's widgets in the order the shared search expects. The lambda reads editando
// when it is called, not now, so the search can learn that editing ended in the meantime.
void PessoasView::buscarCep()
{
    // A mesma busca do bloco de endereço, sobre os campos desta ficha
    EnderecoWidget::buscarCep(this, rede, {cep, btBuscarCep, endereco, nr, bairro, cidade, uf},
                              [this]() { return editando; });
}

// Turns a picture file into the form the card stores: a 400 x 400 JPEG as Base64 text. An empty
// result means failure, and erro, which may be null, then receives a message for the user.
QString PessoasView::fotoDoArquivo(const QString &arquivo, QString *erro)
{
    QImageReader leitor(arquivo);
    // Applies the orientation recorded in the file. Phone photos are often stored sideways with
    // only a mark telling how to turn them, and without this they would be cropped and saved lying
    // down.
    leitor.setAutoTransform(true);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        if (erro)
            *erro = QStringLiteral("Não consegui abrir esta imagem (%1). Tente outra (JPG ou PNG).")
                        .arg(OndrelImagem::motivo(leitor, arquivo));
        return QString();
    }
    // The square takes the shorter side and is centred: a 1200 x 800 picture gives lado = 800 and
    // starts at x = 200, y = 0, losing 200 px on each side.
    const int lado = qMin(imagem.width(), imagem.height());
    // Distortion is not a concern when the aspect ratio is ignored here, because the cut is
    // already square. Smaller pictures are enlarged to 400 as well. RGB32 drops the alpha channel,
    // which JPEG cannot hold.
    const QImage quadrado = imagem.copy((imagem.width() - lado) / 2, (imagem.height() - lado) / 2, lado, lado)
                                .scaled(400, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The tests run from left to right and stop at the first failure, so save is only tried on a
    // valid image and an open buffer. 85 is the JPEG quality, on a scale from 0 to 100.
    if (quadrado.isNull() || !buffer.open(QIODevice::WriteOnly) || !quadrado.save(&buffer, "JPEG", 85)
        || bytes.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Não consegui preparar a foto. Tente outra.");
        return QString();
    }
    return QString::fromLatin1(bytes.toBase64());
}

// The chosen photo changes only the card in memory; it reaches the record when the card is
// collected by valoresDaFicha.
void PessoasView::escolherFoto()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Foto do corretor"), QDir::homePath(),
                                                         OndrelImagem::filtro({QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                                               QStringLiteral("png"), QStringLiteral("webp"),
                                                                               QStringLiteral("bmp")}));
    // An empty name means that the user cancelled, so there is nothing to report.
    if (arquivo.isEmpty())
        return;
    QString erro;
    const QString nova = fotoDoArquivo(arquivo, &erro);
    // On failure it leaves before touching fotoB64, and the photo that was there remains.
    if (nova.isEmpty()) {
        TextoPuro::avisar(this, QStringLiteral("Foto"), erro);
        return;
    }
    fotoB64 = nova;
    mostrarFoto();
    atualizarBotoes();
}

// The consent goes away with the photo. If the mark stayed, a photo chosen later would start out
// as already authorised for the site.
void PessoasView::removerFoto()
{
    fotoB64.clear();
    fotoNoSite->setChecked(false);
    mostrarFoto();
    atualizarBotoes();
}

// Going back to automatic puts the values from the records on the boxes again and discards what
// was marked by hand. Leaving automatic changes no box, so the user starts from the current marks.
void PessoasView::autoPapeisMudou()
{
    if (autoPapeis->isChecked())
        for (int i = 0; i < caixasDoCadastro.size(); ++i)
            caixasDoCadastro.at(i)->setChecked(papeisAutomaticos.value(i, false));
    aplicarAutoPapeis();
    atualizarBotoes();
}

// The tabs are redrawn afterwards because the dialog may change the certificate, the series or the
// number written in the text.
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

// Passes the person's active contract as tenant to the portal callback, along with a flag that is
// true only when that contract number is above zero. With no callback installed, the user gets the
// standard "unavailable" text.
void PessoasView::darAcessoAoPortal()
{
    if (idAtual <= 0)
        return;
    const int contrato = Pessoas::contratoAtivoComoInquilina(idAtual);
    if (portal().darAcesso)
        portal().darAcesso(this, idAtual, contrato, contrato > 0);
    else
        TextoPuro::informar(this, QStringLiteral("Acesso ao portal"), TelaIndisponivel::texto());
    // Access may have been given or revoked, so the list on the tab is read again.
    mostrarAbasExtras();
}

// Needs a person with an id. The name comes from the field on screen, so it follows what is typed
// there.
void PessoasView::emitirDocumento()
{
    if (idAtual <= 0)
        return;
    DocumentosTarvelo::emitir(this, QStringLiteral("pessoa"), idAtual, nome->text().trimmed(), QStringLiteral("pessoas"));
}

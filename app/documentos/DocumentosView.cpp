/*
 * Shows the emitted documents in a filterable table and runs the actions on them: open, save a
 * copy, delete, send for signature and check signatures, plus emitting new ones. carregar feeds
 * the table from DocumentosEmitidos, the selected row gives an id, and each action reads or
 * changes the database through that id. Emitting goes the other way: a record is picked,
 * DocumentosTarvelo::emitir does the work, and carregar shows the result. Signatures and the
 * choice of a person belong to other modules, reached through the callbacks in Vizinhos, which are
 * shared by all instances and tested before each use.
 */
#include "documentos/DocumentosView.h"

#include "documentos/ValoresDocumento.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comum/documentos/ModelosDocumentoDialog.h"
#include "comuns/Arquivos.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "documentos/DocumentosEmitidos.h"
#include "documentos/DocumentosTarvelo.h"
#include "documentos/ModeloDocumentosEmitidos.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace {

const QString kTitulo = QStringLiteral("Documentos");
// More than a label: atualizarBotoes compares the button's text with this constant to know whether
// a check is running.
const QString kConferir = QStringLiteral("Conferir assinaturas");
// Said when the row exists but its bytes are empty, which is a different case from a row that is
// gone.
const QString kNaoEstaAqui =
    QStringLiteral("O PDF deste documento ainda não está neste computador (talvez ainda venha pela rede).");

// A static inside the function is built on first use, so the callbacks can be registered at any
// point of the startup, before any screen exists.
DocumentosView::Vizinhos &vizinhosGuardados()
{
    static DocumentosView::Vizinhos vizinhos;
    return vizinhos;
}

} // namespace

// Replaces the whole set, so a callback left empty in the new value is lost even if it was
// registered before.
void DocumentosView::definirVizinhos(const Vizinhos &vizinhos) { vizinhosGuardados() = vizinhos; }

const DocumentosView::Vizinhos &DocumentosView::vizinhos() { return vizinhosGuardados(); }

// The order matters here: the filter is filled before its signal is connected, the model is set
// before the selection model is used, and the first load comes once the widgets and connections
// are ready.
DocumentosView::DocumentosView(QWidget *parent)
    : TelaBase(parent)
{
    ModelosDocumento::garantirTabela();

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(18, 14, 18, 14);
    coluna->addWidget(criarTituloTela(kTitulo, this));
    auto *intro = new QLabel(
        QStringLiteral("Contratos de locação, recibos e declarações a partir de <b>modelos</b>: os dados (partes, "
                       "imóvel, valores) entram sozinhos, e o resultado vira PDF. Os documentos emitidos ficam "
                       "guardados aqui. Os contratos que vêm prontos são <b>modelos de referência</b>: confira com o "
                       "seu advogado antes de usar."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    coluna->addWidget(intro);

    auto *acima = new QHBoxLayout;
    btEmitir = new QPushButton(QStringLiteral("Emitir um documento"), this);
    auto *menu = new QMenu(btEmitir);
    connect(menu->addAction(QStringLiteral("De um contrato (contrato de locação...)")), &QAction::triggered, this,
            &DocumentosView::emitirContrato);
    connect(menu->addAction(QStringLiteral("De um lançamento pago (recibo...)")), &QAction::triggered, this,
            &DocumentosView::emitirLancamento);
    connect(menu->addAction(QStringLiteral("Para uma pessoa (declaração, notificação...)")), &QAction::triggered, this,
            &DocumentosView::emitirPessoa);
    connect(menu->addAction(QStringLiteral("Para um condomínio (convocação de assembleia, comunicado...)")),
            &QAction::triggered, this, &DocumentosView::emitirCondominio);
    connect(menu->addAction(QStringLiteral("De uma venda (autorização, proposta, recibo de sinal, promessa...)")),
            &QAction::triggered, this, [this]() { emitirVenda(); });
    // With a menu set, a click on the button opens the menu, so the button needs no clicked
    // connection of its own.
    btEmitir->setMenu(menu);
    acima->addWidget(btEmitir);
    btModelos = new QPushButton(QStringLiteral("Modelos de documentos..."), this);
    btModelos->setToolTip(QStringLiteral("Criar e alterar os modelos (o texto, os campos, a logomarca)"));
    acima->addWidget(btModelos);
    btAssinaturaDigital = new QPushButton(QStringLiteral("Assinatura digital..."), this);
    btAssinaturaDigital->setToolTip(QStringLiteral("A conta da Autentique (a chave) e o modo de teste"));
    acima->addWidget(btAssinaturaDigital);
    acima->addStretch();
    acima->addWidget(new QLabel(QStringLiteral("Mostrar:"), this));
    filtro = new QComboBox(this);
    // carregar uses the item's data, not its label, as the filter; this one carries an empty text,
    // which the query takes as no filter.
    filtro->addItem(QStringLiteral("Todos"), QString());
    // The contexts come from the Produto registered by DocumentosTarvelo::configurar, so that must
    // have run before this screen is built.
    for (const QString &contexto : ModelosDocumento::produto().contextos)
        filtro->addItem(ModelosDocumento::nomeDoContexto(contexto), contexto);
    acima->addWidget(filtro);
    coluna->addLayout(acima);

    modelo = new ModeloDocumentosEmitidos(this);
    tabela = new QTableView(this);
    tabela->setModel(modelo);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows stay in the order of the query, the newest id first.
    tabela->setSortingEnabled(false);
    tabela->verticalHeader()->hide();
    tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Column 1, the file name, takes the width that is left over; carregar sizes columns 0, 2 and
    // 3 by their content.
    tabela->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    coluna->addWidget(tabela, 1);

    auto *abaixo = new QHBoxLayout;
    btAbrir = new QPushButton(QStringLiteral("Abrir / imprimir"), this);
    abaixo->addWidget(btAbrir);
    btSalvarCopia = new QPushButton(QStringLiteral("Salvar cópia..."), this);
    btSalvarCopia->setToolTip(QStringLiteral("Grava o PDF numa pasta: para assinar no portal gov.br, por exemplo, ou "
                                             "para mandar por e-mail"));
    abaixo->addWidget(btSalvarCopia);
    btEnviar = new QPushButton(QStringLiteral("Enviar para assinar..."), this);
    btEnviar->setToolTip(QStringLiteral("Manda o PDF para as partes assinarem pela Autentique (e-mail ou WhatsApp)"));
    abaixo->addWidget(btEnviar);
    btConferir = new QPushButton(kConferir, this);
    btConferir->setToolTip(QStringLiteral("Pergunta agora à Autentique quem já assinou (o sistema também confere "
                                          "sozinho a cada 30 minutos); com todos assinados, o PDF assinado vem para cá"));
    abaixo->addWidget(btConferir);
    abaixo->addStretch();
    btExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    abaixo->addWidget(btExcluir);
    coluna->addLayout(abaixo);

    // Connected only now because adding the first item to an empty combo box already changes its
    // index. Connected earlier, that would call carregar before modelo and tabela exist.
    connect(filtro, &QComboBox::currentIndexChanged, this, &DocumentosView::carregar);
    // The selection model is created by setModel, so this must come after it. Setting another
    // model later would bring a new selection model without this connection.
    connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DocumentosView::atualizarBotoes);
    connect(tabela, &QTableView::doubleClicked, this, &DocumentosView::abrir);
    BuscaNaLista::ligar(nullptr, tabela, [this]() { abrir(); });
    connect(btAbrir, &QPushButton::clicked, this, &DocumentosView::abrir);
    connect(btSalvarCopia, &QPushButton::clicked, this, &DocumentosView::salvarCopia);
    connect(btExcluir, &QPushButton::clicked, this, &DocumentosView::excluir);
    connect(btModelos, &QPushButton::clicked, this, &DocumentosView::abrirModelos);
    connect(btAssinaturaDigital, &QPushButton::clicked, this, &DocumentosView::configurarAssinatura);
    connect(btEnviar, &QPushButton::clicked, this, &DocumentosView::enviarParaAssinar);
    connect(btConferir, &QPushButton::clicked, this, &DocumentosView::conferirAssinaturas);

    carregar();
    TecladoDaTela::preparar(this);
}

// --- A lista ---

void DocumentosView::carregar()
{
    // Replaces all the rows by what the database holds now. It runs at the start, on a change of
    // filter and after the actions that may alter the list.
    modelo->definirLinhas(DocumentosEmitidos::listarParaATela(filtro->currentData().toString()));
    for (int c : {0, 2})
        tabela->resizeColumnToContents(c);
    // A coluna da assinatura tem poucos textos distintos (com emoji, caros de medir): mede-se um de cada,
    // como resizeColumnToContents mediria
    int largura = tabela->horizontalHeader()->sectionSizeHint(3);
    // With 500 rows and 4 distinct texts, only 4 cells are measured. The extra pixel makes room
    // for the grid line when it is drawn.
    for (int linha : modelo->linhasDeCadaAssinatura())
        largura = std::max(largura, tabela->sizeHintForIndex(modelo->index(linha, 3)).width() + (tabela->showGrid() ? 1 : 0));
    tabela->horizontalHeader()->resizeSection(3, largura);
    // Called directly because a model reset clears the selection without emitting
    // selectionChanged, and because btConferir depends on the database, not on the selection.
    atualizarBotoes();
}

void DocumentosView::atualizarBotoes()
{
    const bool selecionado = idSelecionado() > 0;
    for (QPushButton *b : {btAbrir, btSalvarCopia, btExcluir, btEnviar})
        b->setEnabled(selecionado);
    // While a check runs the text is another one, so selecting a row can't enable the button
    // again, and the query is not even made.
    btConferir->setEnabled(btConferir->text() == kConferir && DocumentosEmitidos::haAssinaturaAguardando());
}

// The id travels in the UserRole of column 0. With no row selected the index is invalid and the
// result is 0, which the callers treat as nothing to do.
qint64 DocumentosView::idSelecionado() const
{
    const QModelIndex primeira = modelo->index(BuscaNaLista::linhaSelecionada(tabela), 0);
    return primeira.isValid() ? primeira.data(Qt::UserRole).toLongLong() : 0;
}

// --- Um documento ---

void DocumentosView::abrir()
{
    // Tested here too because a double click or the keyboard gets here without passing through the
    // button that atualizarBotoes disables.
    const qint64 id = idSelecionado();
    if (id <= 0)
        return;
    QString nome;
    QByteArray bytes;
    // The row was deleted after the list was loaded, so the list is read again to drop it.
    if (!DocumentosEmitidos::ler(id, &nome, &bytes)) {
        TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível abrir o PDF:\nO documento não está mais guardado."));
        carregar();
        return;
    }
    // Emitido em outro computador da rede e os bytes ainda não chegaram: não é um arquivo vazio
    QString erro;
    // Three ways out: empty bytes are never handed to abrirPdf, a PDF that opens ends the method,
    // and a failure goes on to the message below.
    if (bytes.isEmpty())
        erro = kNaoEstaAqui;
    else if (ModelosDocumento::abrirPdf(nome, bytes, &erro))
        return;
    // Covers an abrirPdf that fails without giving a reason, so the message doesn't end at the
    // colon.
    if (erro.isEmpty())
        erro = QStringLiteral("O arquivo não se deixou abrir neste computador.");
    TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível abrir o PDF:\n") + erro);
}

void DocumentosView::salvarCopia()
{
    const qint64 id = idSelecionado();
    if (id <= 0)
        return;
    QString nome;
    QByteArray bytes;
    if (!DocumentosEmitidos::ler(id, &nome, &bytes)) {
        TextoPuro::avisar(this, kTitulo, QStringLiteral("O documento não está mais guardado. Nenhuma cópia foi salva."));
        carregar();
        return;
    }
    // Emitido em outro computador da rede e os bytes ainda não chegaram: não há o que copiar
    if (bytes.isEmpty()) {
        TextoPuro::avisar(this, kTitulo, kNaoEstaAqui + QStringLiteral(" Nenhuma cópia foi salva."));
        return;
    }
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggestion is the stored name, which gravar already passed through nomeSeguro, inside
    // the user's documents folder. An empty path means the user cancelled.
    const QString caminho = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar cópia do PDF"),
                                                         QDir(pasta).filePath(nome), QStringLiteral("PDF (*.pdf)"));
    if (caminho.isEmpty())
        return;
    // Um arquivo que já existe só é trocado quando a cópia inteira foi escrita (sem escrever direto
    // nele quando a pasta não deixa criar o temporário: aí a cópia falha e o arquivo fica como estava)
    QString erro;
    if (Arquivos::gravarInteiro(caminho, bytes, &erro)) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("✅ Cópia salva em:\n") + caminho);
        return;
    }
    TextoPuro::erro(this, kTitulo, QStringLiteral("Não foi possível salvar:\n") + erro);
}

void DocumentosView::excluir()
{
    const qint64 id = idSelecionado();
    if (id <= 0)
        return;
    // Read before the question and kept, because both the question and the error message need it.
    const QString nome = modelo->index(BuscaNaLista::linhaSelecionada(tabela), 1).data().toString();
    if (!TextoPuro::confirmar(this, QStringLiteral("Excluir documento"),
                              QStringLiteral("Excluir o documento \"") + nome
                                  + QStringLiteral("\"?\n\nO PDF guardado aqui é apagado (as cópias que você salvou em "
                                                   "outras pastas continuam).")))
        return;
    QString erro;
    // The user's level is checked inside this call, so a refusal comes after the confirmation and
    // is shown like any other error. Both texts go into a single arg call: a file name containing
    // %2 is then left as it is, where two chained calls would put the error inside the name.
    if (!DocumentosEmitidos::excluir(id, &erro))
        TextoPuro::erro(this, QStringLiteral("Excluir documento"),
                        QStringLiteral("O documento \"%1\" não foi excluído:\n%2").arg(nome, erro));
    // Runs after a failure too, so the list shows what is really stored.
    carregar();
}

// --- Modelos e assinatura ---

void DocumentosView::abrirModelos()
{
    // No reload afterwards: the table lists finished documents, and a change to a model doesn't
    // alter them.
    ModelosDocumentoDialog dialogo(this);
    dialogo.exec();
}

void DocumentosView::configurarAssinatura()
{
    // Without a registered callback the button does nothing; calling an empty std::function would
    // throw.
    if (vizinhos().configurarAssinatura)
        vizinhos().configurarAssinatura(this);
}

void DocumentosView::enviarParaAssinar()
{
    const qint64 id = idSelecionado();
    if (id <= 0)
        return;
    const Vizinhos &v = vizinhos();
    if (!v.enviarParaAssinar)
        return;
    // Only a document still waiting raises the question, since sending again creates a second
    // document in the service. No is the default button, so a hasty Enter doesn't send it twice.
    // If situacaoDaAssinatura is not registered, the sending goes ahead without asking.
    if (v.situacaoDaAssinatura && v.situacaoDaAssinatura(id) == QLatin1String("aguardando")
        && TextoPuro::perguntar(this, QStringLiteral("Enviar para assinar"),
                                 QStringLiteral("Este documento já foi enviado e ainda aguarda assinatura. Enviar de "
                                                "novo (um documento novo na Autentique)?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // The callback answers whether something was sent; if not, the list is unchanged and stays as
    // it is, with its selection.
    if (v.enviarParaAssinar(this, id))
        carregar();
}

// Starts the check and returns; the rest happens in concluir, which may be called much later. The
// button only comes back through concluir, so the callback has to call it when the check fails as
// well.
void DocumentosView::conferirAssinaturas()
{
    btConferir->setEnabled(false);
    btConferir->setText(QStringLiteral("Conferindo..."));
    // A tela pode sair antes da resposta: a conclusão só mexe nela enquanto ela existe
    const QPointer<DocumentosView> tela(this);
    // The QPointer is captured by value and turns null when the screen is destroyed. Capturing
    // this instead would leave a dangling pointer.
    const auto concluir = [tela](const QString &texto) {
        if (!tela)
            return;
        // The text goes back before carregar, because atualizarBotoes keeps the button disabled
        // while it reads anything else.
        tela->btConferir->setText(kConferir);
        tela->carregar();
        // As linhas trazem nomes de arquivo e respostas do serviço: texto puro, nunca HTML
        TextoPuro::informar(tela, QStringLiteral("Assinaturas"),
                            texto.isEmpty() ? QStringLiteral("Ninguém mais assinou desde a última conferência.") : texto);
    };
    // With no callback registered the check ends at once with an empty text, which restores the
    // button and shows the message that nobody else has signed.
    if (vizinhos().conferirAssinaturas)
        vizinhos().conferirAssinaturas(this, concluir);
    else
        concluir(QString());
}

// --- Emitir um documento ---

int DocumentosView::escolherRegistro(QWidget *pai, const QString &titulo, const QString &pergunta,
                                     const QStringList &cabecalhos, const QList<RegistrosParaDocumento::Registro> &linhas)
{
    // Returns the id of the chosen record, or 0 when the user cancels. The dialog lives on the
    // stack and exec blocks, so the widgets and lambdas that refer to it don't outlive it.
    QDialog dialogo(pai);
    dialogo.setWindowTitle(titulo);
    dialogo.resize(720, 440);
    auto *coluna = new QVBoxLayout(&dialogo);
    // An empty list still opens the dialog, with a note under the question; Escolher then stays
    // disabled and cancelling is what remains.
    auto *rotulo = new QLabel(linhas.isEmpty() ? pergunta + QStringLiteral("\n\n(nenhum por enquanto)") : pergunta,
                              &dialogo);
    rotulo->setWordWrap(true);
    coluna->addWidget(rotulo);

    auto *tabela = new QTableWidget(int(linhas.size()), int(cabecalhos.size()), &dialogo);
    tabela->setHorizontalHeaderLabels(cabecalhos);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < linhas.size(); ++r) {
        const RegistrosParaDocumento::Registro &registro = linhas.at(r);
        // Stops at the shorter of the two: with 5 headers and 3 values, cells 3 and 4 stay blank,
        // and values beyond the headers are ignored.
        for (int c = 0; c < cabecalhos.size() && c < registro.colunas.size(); ++c) {
            auto *item = new QTableWidgetItem(registro.colunas.at(c));
            // The id goes only into the first cell, which is where it is read back after the
            // dialog closes.
            if (c == 0)
                item->setData(Qt::UserRole, registro.id);
            tabela->setItem(r, c, item);
        }
    }
    ajustarColunas(tabela);
    repartirLargura(tabela);
    coluna->addWidget(tabela, 1);

    auto *caixa = new QDialogButtonBox(&dialogo);
    QPushButton *escolher = caixa->addButton(QStringLiteral("Escolher"), QDialogButtonBox::AcceptRole);
    // Starts disabled because nothing is selected yet; the connection below follows the selection.
    escolher->setEnabled(false);
    caixa->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    coluna->addWidget(caixa);

    connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, escolher,
            [escolher, tabela]() { escolher->setEnabled(BuscaNaLista::linhaSelecionada(tabela) >= 0); });
    connect(tabela, &QTableWidget::cellDoubleClicked, &dialogo, &QDialog::accept);
    connect(caixa, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(caixa, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    BuscaNaLista::ligar(nullptr, tabela, [&dialogo]() { dialogo.accept(); });

    // The row is tested again because the list's keyboard action accepts the dialog without going
    // through the Escolher button.
    if (dialogo.exec() != QDialog::Accepted || BuscaNaLista::linhaSelecionada(tabela) < 0)
        return 0;
    const QTableWidgetItem *item = tabela->item(BuscaNaLista::linhaSelecionada(tabela), 0);
    // A record with no columns has no first cell, and counts as no choice.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void DocumentosView::emitirContrato()
{
    const int id = escolherRegistro(this, QStringLiteral("Documento de um contrato"), QStringLiteral("Escolha o contrato:"),
                                    {QStringLiteral("Contrato"), QStringLiteral("Início"), QStringLiteral("Situação")},
                                    RegistrosParaDocumento::contratos());
    if (id <= 0)
        return;
    // The last argument makes the level in Documentos count, not the one in contracts, since this
    // is the screen that emits. The dialog is modal, so the carregar after it already finds the
    // PDFs made in it.
    DocumentosTarvelo::emitir(this, QStringLiteral("contrato"), id, DocumentosTarvelo::tituloDoContrato(id),
                              QStringLiteral("documentos"));
    carregar();
}

void DocumentosView::emitirLancamento()
{
    // The headers must follow the order of the columns that lancamentosPagos fills, since
    // escolherRegistro pairs them by position.
    const int id = escolherRegistro(this, QStringLiteral("Documento de um lançamento pago"),
                                    QStringLiteral("Escolha o lançamento pago (para o recibo, por exemplo):"),
                                    {QStringLiteral("Quem pagou"), QStringLiteral("O quê"), QStringLiteral("Mês"),
                                     QStringLiteral("Valor pago"), QStringLiteral("Pago em")},
                                    RegistrosParaDocumento::lancamentosPagos());
    if (id <= 0)
        return;
    DocumentosTarvelo::emitir(this, QStringLiteral("lancamento"), id, DocumentosTarvelo::tituloDoLancamento(id),
                              QStringLiteral("documentos"));
    carregar();
}

void DocumentosView::emitirPessoa()
{
    // The person is chosen by another module's dialog; without that callback the menu item does
    // nothing.
    const Vizinhos &escolha = vizinhos();
    if (!escolha.escolherPessoa)
        return;
    const int id = escolha.escolherPessoa(this, QStringLiteral("Documento para uma pessoa"));
    if (id <= 0)
        return;
    // O nome sem o CPF ou o CNPJ entre parênteses
    QString titulo = escolha.nomeComDocumento ? escolha.nomeComDocumento(id) : QString();
    // For example, "Ana (CPF)" becomes "Ana". A title without the parenthesis gives -1 and is left
    // whole.
    const qsizetype parentese = titulo.indexOf(QStringLiteral(" ("));
    if (parentese >= 0)
        titulo.truncate(parentese);
    DocumentosTarvelo::emitir(this, QStringLiteral("pessoa"), id, titulo, QStringLiteral("documentos"));
    carregar();
}

void DocumentosView::emitirCondominio()
{
    const QString titulo = QStringLiteral("Documento de um condomínio");
    const QList<RegistrosParaDocumento::Registro> linhas = RegistrosParaDocumento::condominios();
    // Leaving here on an empty list is also what makes linhas.first() below valid.
    if (linhas.isEmpty()) {
        TextoPuro::informar(this, titulo, QStringLiteral("Nenhum condomínio cadastrado (em Imóveis)."));
        return;
    }
    int id = linhas.first().id;
    // A single condominium is used without asking; the picker only opens when there is a real
    // choice.
    if (linhas.size() > 1) {
        id = escolherRegistro(this, titulo, QStringLiteral("Escolha o condomínio:"),
                              {QStringLiteral("Condomínio"), QStringLiteral("Cidade")}, linhas);
        if (id <= 0)
            return;
    }
    // The picker returns only the id, so the name for the title is looked up in the same list.
    // value(0) gives an empty text if the record has no columns, where at(0) would be out of
    // range.
    QString nome;
    for (const RegistrosParaDocumento::Registro &r : linhas)
        if (r.id == id) {
            nome = r.colunas.value(0);
            break;
        }
    DocumentosTarvelo::emitir(this, QStringLiteral("condominio"), id, nome, QStringLiteral("documentos"));
    carregar();
}

void DocumentosView::emitirVenda()
{
    const QString titulo = QStringLiteral("Documento de uma venda");
    const QList<RegistrosParaDocumento::Registro> linhas = RegistrosParaDocumento::vendas();
    // The message says where sales are registered, in place of an empty picker.
    if (linhas.isEmpty()) {
        TextoPuro::informar(this, titulo, QStringLiteral("Nenhuma venda cadastrada (menu Vendas)."));
        return;
    }
    // Unlike the condominium, a single sale still goes through the picker.
    const int id = escolherRegistro(this, titulo, QStringLiteral("Escolha a venda:"),
                                    {QStringLiteral("Venda"), QStringLiteral("Etapa")}, linhas);
    if (id <= 0)
        return;
    DocumentosTarvelo::emitir(this, QStringLiteral("venda"), id, ValoresDocumento::tituloDaVenda(id),
                              QStringLiteral("documentos"));
    carregar();
}

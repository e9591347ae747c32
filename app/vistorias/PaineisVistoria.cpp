// Os painéis do meio do editor de vistoria: os cômodos, os itens do cômodo escolhido (com o estado da
// entrada e o reparo numa saída comparada) e as fotos do cômodo. Cada mudança grava na hora.

#include "vistorias/VistoriaDialog.h"

#include "anuncios/Anuncios.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The room's plain name is kept apart from the text of the row, which may carry a photo counter.
// UserRole itself holds the room id.
constexpr int kPapelNome = Qt::UserRole + 1;

QString dinheiro(double reais)
{
    return Dinheiro::reais(reais);
}

// Centavos mostrados no campo: metade para cima, negativo vira 0
qint64 centavosDoReparo(double reais)
{
    // Written as a negation so that NaN also ends up as 0, along with zero and negative values. A
    // value of -5 gives 0, and 150.5 gives 15050.
    if (!(reais > 0))
        return 0;
    return Dinheiro::centavos(reais);
}

} // namespace

// Builds the left panel and connects its buttons to the room methods. The row signal calls
// mostrarItens and mostrarFotos, which use widgets created in montarPainelItens, so the list must
// not change rows before both panels exist.
QWidget *VistoriaDialog::montarPainelComodos()
{
    auto *painel = new QWidget(this);
    auto *coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(0, 0, 0, 0);
    auto *titulo = new QLabel(QStringLiteral("<b>Cômodos</b>"), painel);
    titulo->setTextFormat(Qt::RichText);
    coluna->addWidget(titulo);
    m_comodos = new QListWidget(painel);
    m_comodos->setObjectName(QStringLiteral("comodos"));
    coluna->addWidget(m_comodos, 1);

    auto *linha = new QHBoxLayout;
    auto *btNovo = new QPushButton(QStringLiteral("+ Cômodo"), painel);
    auto *btRenomear = new QPushButton(QStringLiteral("Renomear"), painel);
    auto *btTirar = new QPushButton(QStringLiteral("Tirar"), painel);
    auto *btSubir = new QPushButton(QStringLiteral("▲"), painel);
    auto *btDescer = new QPushButton(QStringLiteral("▼"), painel);
    btSubir->setFixedWidth(34);
    btDescer->setFixedWidth(34);
    btSubir->setToolTip(QStringLiteral("Subir o cômodo"));
    btDescer->setToolTip(QStringLiteral("Descer o cômodo"));
    for (QPushButton *b : {btNovo, btRenomear, btTirar, btSubir, btDescer}) {
        b->setAutoDefault(false);
        linha->addWidget(b);
        // Buttons in m_botoesTravaveis are the ones that change data, gathered in one list so that
        // the lock can treat them together. A new editing button belongs there too.
        m_botoesTravaveis << b;
    }
    coluna->addLayout(linha);

    // A change of room refreshes both the items and the photos, since both depend on the current
    // row.
    connect(m_comodos, &QListWidget::currentRowChanged, this, [this]() {
        mostrarItens();
        mostrarFotos();
    });
    connect(btNovo, &QPushButton::clicked, this, &VistoriaDialog::novoComodo);
    connect(btRenomear, &QPushButton::clicked, this, &VistoriaDialog::renomearComodo);
    connect(btTirar, &QPushButton::clicked, this, &VistoriaDialog::tirarComodo);
    connect(btSubir, &QPushButton::clicked, this, [this]() { moverComodo(-1); });
    connect(btDescer, &QPushButton::clicked, this, [this]() { moverComodo(1); });
    return painel;
}

// Builds the item table and the photo strip under it. m_comparacao has to be settled before this
// runs, because it decides which columns the table gets.
QWidget *VistoriaDialog::montarPainelItens()
{
    auto *painel = new QWidget(this);
    auto *coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(0, 0, 0, 0);
    m_tituloComodo = new QLabel(painel);
    m_tituloComodo->setObjectName(QStringLiteral("tituloComodo"));
    m_tituloComodo->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
    coluna->addWidget(m_tituloComodo);

    m_itens = new QTableWidget(painel);
    m_itens->setObjectName(QStringLiteral("itens"));
    // A compared exit has five columns and any other inspection three. colunaEstado,
    // colunaObservacao and colunaReparo must agree with this order: the state is column 2 with the
    // comparison and column 1 without it.
    const QStringList colunas = m_comparacao
                                    ? QStringList{QStringLiteral("Item"), QStringLiteral("Na entrada"), QStringLiteral("Estado"),
                                                  QStringLiteral("Observação"), QStringLiteral("Reparo (R$)")}
                                    : QStringList{QStringLiteral("Item"), QStringLiteral("Estado"), QStringLiteral("Observação")};
    m_itens->setColumnCount(colunas.size());
    m_itens->setHorizontalHeaderLabels(colunas);
    m_itens->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_itens->setSelectionMode(QAbstractItemView::SingleSelection);
    m_itens->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_itens->verticalHeader()->setVisible(false);
    QHeaderView *cabecalho = m_itens->horizontalHeader();
    // The observation takes the spare width, and the other columns stay as wide as their contents.
    for (int c = 0; c < colunas.size(); ++c)
        cabecalho->setSectionResizeMode(c, c == colunaObservacao() ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    ajustarColunasAoConteudo(m_itens);
    coluna->addWidget(m_itens, 3);

    auto *linhaItens = new QHBoxLayout;
    auto *btNovoItem = new QPushButton(QStringLiteral("+ Item"), painel);
    auto *btTirarItem = new QPushButton(QStringLiteral("Tirar o item"), painel);
    linhaItens->addWidget(btNovoItem);
    linhaItens->addWidget(btTirarItem);
    linhaItens->addStretch(1);
    coluna->addLayout(linhaItens);

    auto *tituloFotos = new QLabel(
        QStringLiteral("<b>Fotos do cômodo</b> <span style='color:gray'>(ficam só neste computador)</span>"), painel);
    tituloFotos->setTextFormat(Qt::RichText);
    coluna->addWidget(tituloFotos);
    m_fotos = new QListWidget(painel);
    m_fotos->setObjectName(QStringLiteral("fotos"));
    m_fotos->setViewMode(QListView::IconMode);
    m_fotos->setIconSize(QSize(130, 98));
    m_fotos->setGridSize(QSize(144, 110));
    m_fotos->setResizeMode(QListView::Adjust);
    // Icon mode would by default let the thumbnails be dragged around, so the movement is fixed
    // explicitly.
    m_fotos->setMovement(QListView::Static);
    m_fotos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fotos->setMinimumHeight(120);
    coluna->addWidget(m_fotos, 1);

    auto *linhaFotos = new QHBoxLayout;
    auto *btPorFotos = new QPushButton(QStringLiteral("Pôr fotos..."), painel);
    auto *btTirarFoto = new QPushButton(QStringLiteral("Tirar a foto"), painel);
    linhaFotos->addWidget(btPorFotos);
    linhaFotos->addWidget(btTirarFoto);
    linhaFotos->addStretch(1);
    coluna->addLayout(linhaFotos);

    for (QPushButton *b : {btNovoItem, btTirarItem, btPorFotos, btTirarFoto}) {
        b->setAutoDefault(false);
        m_botoesTravaveis << b;
    }

    connect(btNovoItem, &QPushButton::clicked, this, &VistoriaDialog::novoItem);
    connect(btTirarItem, &QPushButton::clicked, this, &VistoriaDialog::tirarItem);
    connect(btPorFotos, &QPushButton::clicked, this, &VistoriaDialog::porFotos);
    connect(btTirarFoto, &QPushButton::clicked, this, &VistoriaDialog::tirarFoto);
    // itemChanged also fires when the code itself puts cells in the table. Without the
    // m_preenchendo test, filling the table would try to save rows that are half built.
    connect(m_itens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *celula) {
        if (!m_preenchendo && celula)
            salvarLinha(celula->row());
    });
    connect(m_fotos, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *foto) { abrirFoto(foto->data(Qt::UserRole).toString()); });
    return painel;
}

// Returns 0 when no room is selected or the list does not exist yet. The callers treat 0 as "no
// room", so they need no null checks of their own.
int VistoriaDialog::comodoSelecionado() const
{
    QListWidgetItem *atual = m_comodos ? m_comodos->currentItem() : nullptr;
    return atual ? atual->data(Qt::UserRole).toInt() : 0;
}

// Reads the name role and not the row text, so the result is "Sala" even when the row shows "Sala
// 📷 3". The rename box and the questions to the user depend on that.
QString VistoriaDialog::nomeDoComodo() const
{
    QListWidgetItem *atual = m_comodos ? m_comodos->currentItem() : nullptr;
    return atual ? atual->data(kPapelNome).toString() : QString();
}

// Rebuilds the room list and reselects the room with the given id. An id that is not found, such
// as the 0 passed after a removal, falls back to the first room.
void VistoriaDialog::carregarComodos(int idComodo)
{
    // Rebuilding changes the current row, and each change would refresh the items and photos. With
    // the signals blocked, they are refreshed once, by the direct calls at the end.
    const QSignalBlocker bloqueio(m_comodos);
    m_comodos->clear();
    int escolhida = 0;
    const QList<Vistorias::Comodo> comodos = Vistorias::comodos(m_vistoria.id);
    for (int i = 0; i < comodos.size(); ++i) {
        const Vistorias::Comodo &c = comodos.at(i);
        const int fotos = Vistorias::fotosDoComodo(m_vistoria.id, c.id).size();
        // The arg applies to the counter alone, before it is joined to the name, so a "%1" inside
        // a room name stays as typed. A room without photos shows just its name.
        auto *entrada = new QListWidgetItem(fotos > 0 ? c.nome + QStringLiteral("  📷 %1").arg(fotos) : c.nome);
        entrada->setData(Qt::UserRole, c.id);
        entrada->setData(kPapelNome, c.nome);
        m_comodos->addItem(entrada);
        if (c.id == idComodo)
            escolhida = i;
    }
    if (m_comodos->count() > 0)
        m_comodos->setCurrentRow(escolhida);
    // Runs for an empty list too. There is no current room then, and the table, the title and the
    // photos are cleared.
    mostrarItens();
    mostrarFotos();
}

// Rebuilds the whole table for the selected room from the database, then the result line. Edits
// not yet stored are lost, which is why it also serves to undo a row that could not be saved.
void VistoriaDialog::mostrarItens()
{
    // Stays on until the last row is complete, so the cell and widget signals raised meanwhile do
    // not reach the database.
    m_preenchendo = true;
    // Emptying the table also drops the combo boxes and value fields in its cells. Code that
    // reacts to a signal of one of them should therefore queue this method instead of calling it
    // directly.
    m_itens->clearContents();
    m_itens->setRowCount(0);

    const int idComodo = comodoSelecionado();
    const QString nome = nomeDoComodo();
    TextoPuro::rotulo(m_tituloComodo, nome.isEmpty() ? QStringLiteral("Escolha um cômodo") : nome);
    const bool trava = travada();

    // Stays without items when no room is selected or the id is no longer in the inspection, and
    // the table is then left empty.
    Vistorias::Comodo comodo;
    if (idComodo > 0)
        for (const Vistorias::Comodo &c : Vistorias::comodos(m_vistoria.id))
            if (c.id == idComodo) {
                comodo = c;
                break;
            }

    const auto estados = Vistorias::estados();
    for (const Vistorias::Item &item : comodo.itens) {
        const int linha = m_itens->rowCount();
        m_itens->insertRow(linha);

        auto *celulaNome = new QTableWidgetItem(item.nome);
        // The item id lives in the name cell. salvarLinha and tirarItem read it from there, so
        // this cell must exist in each row.
        celulaNome->setData(Qt::UserRole, item.id);
        // Removes just the editable flag, so a locked row can still be selected and read.
        if (trava)
            celulaNome->setFlags(celulaNome->flags() & ~Qt::ItemIsEditable);
        m_itens->setItem(linha, 0, celulaNome);

        QString estadoNaEntrada;
        if (m_comparacao) {
            // The entrance state is looked up by room name and item name, not by id. Renaming a
            // room or an item can therefore change which entrance state is found.
            estadoNaEntrada = Vistorias::estadoNaBase(m_vistoria.idBase, comodo.nome, item.nome);
            auto *entrada = new QTableWidgetItem(Vistorias::nomeDoEstado(estadoNaEntrada));
            entrada->setFlags(entrada->flags() & ~Qt::ItemIsEditable);
            entrada->setForeground(Qt::gray);
            m_itens->setItem(linha, 1, entrada);
        }

        auto *estado = new QComboBox(m_itens);
        // The combo shows the label and carries the state's code as data, which is what gets
        // stored. A code that is not in the list leaves the first option selected.
        int atual = 0;
        for (int i = 0; i < estados.size(); ++i) {
            estado->addItem(estados.at(i).second, estados.at(i).first);
            if (estados.at(i).first == item.estado)
                atual = i;
        }
        estado->setCurrentIndex(atual);
        estado->setEnabled(!trava);
        if (m_comparacao) {
            // Red marks an item worse than at the entrance. Grades 4 then 2 turn red, and 2 then 4
            // do not. A grade of 0 at the entrance leaves nothing to compare, and "nao_tem" is
            // tested by name because its loss counts whatever its grade.
            const int notaEntrada = Vistorias::nota(estadoNaEntrada);
            const int notaAgora = Vistorias::nota(item.estado);
            if (notaEntrada > 0
                && ((notaAgora > 0 && notaAgora < notaEntrada) || item.estado == QLatin1String("nao_tem")))
                estado->setStyleSheet(QStringLiteral("color: #d64545; font-weight: bold;"));
        }
        m_itens->setCellWidget(linha, colunaEstado(), estado);

        auto *observacao = new QTableWidgetItem(item.observacao);
        if (trava)
            observacao->setFlags(observacao->flags() & ~Qt::ItemIsEditable);
        m_itens->setItem(linha, colunaObservacao(), observacao);

        if (m_comparacao) {
            auto *reparo = new CampoValor(m_itens);
            // The value is set before the signal is connected, so loading a row is not mistaken
            // for a change by the user.
            reparo->definirCentavos(centavosDoReparo(item.valorReparo));
            reparo->setEnabled(!trava);
            reparo->setMinimumWidth(110);
            m_itens->setCellWidget(linha, colunaReparo(), reparo);
            // Saves the row and then refreshes just the total. Rebuilding the table here would
            // remove the field while the user is still typing in it.
            connect(reparo, &CampoValor::valueChanged, this, [this, reparo]() {
                salvarLinhaDoWidget(reparo);
                if (!m_preenchendo)
                    mostrarLinhaDosReparos();
            });
        }

        // The lambda holds the combo itself and not its row number. salvarLinhaDoWidget finds the
        // row when the change happens.
        connect(estado, &QComboBox::currentIndexChanged, this, [this, estado]() {
            if (m_preenchendo)
                return;
            salvarLinhaDoWidget(estado);
            // A tabela refeita depois deste evento: a cor e o resumo acompanham o estado novo
            QMetaObject::invokeMethod(this, &VistoriaDialog::mostrarItens, Qt::QueuedConnection);
        });
    }
    m_preenchendo = false;

    // The totals come from the database, so they reflect the saved rows. The list holds items that
    // got worse or that have a repair, and with repairs of 100 and 50.5 the sum is 150.5.
    if (m_comparacao) {
        const QList<Vistorias::ItemPiorado> piores = Vistorias::piorou(m_vistoria.id);
        double soma = 0;
        for (const Vistorias::ItemPiorado &p : piores)
            soma += p.valorReparo;
        if (!piores.isEmpty())
            m_linhaResultado->setText(
                QStringLiteral("Comparada com a entrada: <span style='color:#d64545'><b>%1 item(ns) pior(es)</b></span> ou "
                               "com reparo. Reparos: <b>%2</b> (vão para o acerto da rescisão).")
                    .arg(Fmt::inteiro(piores.size()), dinheiro(soma)));
        else
            m_linhaResultado->setText(QStringLiteral("Comparada com a entrada: nada pior até agora."));
    } else {
        m_linhaResultado->setText(
            QStringLiteral("<span style='color:gray'>Marque o estado de cada item; o nome e a observação se mudam com dois "
                           "cliques. Dois cliques numa foto abrem ela grande.</span>"));
    }
}

// The light version of the result line for a change in a repair value: it sums the stored repairs
// again without touching the table.
void VistoriaDialog::mostrarLinhaDosReparos()
{
    double soma = 0;
    for (const Vistorias::ItemPiorado &p : Vistorias::piorou(m_vistoria.id))
        soma += p.valorReparo;
    m_linhaResultado->setText(
        QStringLiteral("Reparos desta saída: <b>%1</b> (vão para o acerto da rescisão).").arg(dinheiro(soma)));
}

// Finds the row that holds the widget by looking through the cells. A widget that is no longer in
// the table matches nothing, and nothing is saved.
void VistoriaDialog::salvarLinhaDoWidget(QWidget *celula)
{
    for (int linha = 0; linha < m_itens->rowCount(); ++linha)
        for (int c = 0; c < m_itens->columnCount(); ++c)
            if (m_itens->cellWidget(linha, c) == celula) {
                salvarLinha(linha);
                return;
            }
}

// Collects the name, state, observation and repair of one row and stores them together, so a
// change in any one cell writes the whole item. It ignores calls made while the table is being
// filled, rows out of range and locked inspections.
void VistoriaDialog::salvarLinha(int linha)
{
    if (m_preenchendo || linha < 0 || linha >= m_itens->rowCount())
        return;
    // Travada a tabela não edita; isto só guarda contra um sinal que escape
    if (travada())
        return;
    QTableWidgetItem *celulaNome = m_itens->item(linha, 0);
    if (!celulaNome)
        return;
    Vistorias::Item item;
    item.id = celulaNome->data(Qt::UserRole).toInt();
    item.nome = celulaNome->text();
    if (auto *estado = qobject_cast<QComboBox *>(m_itens->cellWidget(linha, colunaEstado())))
        item.estado = estado->currentData().toString();
    if (QTableWidgetItem *obs = m_itens->item(linha, colunaObservacao()))
        item.observacao = obs->text();
    // An inspection without comparison has no repair column, so its items are stored with 0.
    // Otherwise whole cents are turned back into reais: 15050 becomes 150.5.
    item.valorReparo = 0;
    if (m_comparacao)
        if (auto *reparo = qobject_cast<CampoValor *>(m_itens->cellWidget(linha, colunaReparo())))
            item.valorReparo = reparo->centavos() / 100.0;
    QString motivo;
    if (!Vistorias::salvarItem(item, &motivo)) {
        TextoPuro::avisar(this, QStringLiteral("Vistoria"), QStringLiteral("Não foi possível gravar o item:\n") + motivo);
        // A tabela volta ao que está gravado (depois do sinal da célula que chamou aqui)
        QMetaObject::invokeMethod(this, &VistoriaDialog::mostrarItens, Qt::QueuedConnection);
    }
}

// Shows the thumbnails of the selected room. A file that cannot be read still gets an entry with
// an empty icon, so the photo can be selected and removed.
void VistoriaDialog::mostrarFotos()
{
    m_fotos->clear();
    const int idComodo = comodoSelecionado();
    for (const QString &idFoto : Vistorias::fotosDoComodo(m_vistoria.id, idComodo)) {
        const QImage imagem(Vistorias::arquivoFoto(m_vistoria.id, idFoto, false));
        auto *entrada = new QListWidgetItem(imagem.isNull() ? QIcon() : QIcon(QPixmap::fromImage(imagem)), QString());
        entrada->setData(Qt::UserRole, idFoto);
        m_fotos->addItem(entrada);
    }
}

// The step is -1 for up and 1 for down. The list is reloaded only when the move took place, and
// passing the id keeps the same room selected in its new position.
void VistoriaDialog::moverComodo(int passo)
{
    const int id = comodoSelecionado();
    if (id <= 0)
        return;
    if (Vistorias::moverComodo(id, passo))
        carregarComodos(id);
}

// A cancelled box and a name made up of spaces both end here without a change. On success the new
// room's id goes to carregarComodos, so it comes up selected and ready to fill.
void VistoriaDialog::novoComodo()
{
    bool ok = false;
    const QString nome = QInputDialog::getText(this, QStringLiteral("Novo cômodo"),
                                               QStringLiteral("Nome do cômodo (ex.: Quarto 3, Varanda):"),
                                               QLineEdit::Normal, QString(), &ok)
                             .trimmed();
    if (!ok || nome.isEmpty())
        return;
    QString motivo;
    const int novo = Vistorias::acrescentarComodo(m_vistoria.id, nome, true, &motivo);
    if (novo <= 0) {
        TextoPuro::avisar(this, QStringLiteral("Vistoria"), QStringLiteral("Não foi possível acrescentar o cômodo:\n") + motivo);
        return;
    }
    carregarComodos(novo);
}

// The box starts with the plain name, without the photo counter. The list is reloaded whether or
// not the rename worked, so it shows the stored name.
void VistoriaDialog::renomearComodo()
{
    const int id = comodoSelecionado();
    if (id <= 0)
        return;
    bool ok = false;
    const QString nome = QInputDialog::getText(this, QStringLiteral("Renomear"), QStringLiteral("Nome do cômodo:"),
                                               QLineEdit::Normal, nomeDoComodo(), &ok)
                             .trimmed();
    if (!ok || nome.isEmpty())
        return;
    QString motivo;
    if (!Vistorias::renomearComodo(id, nome, &motivo))
        TextoPuro::avisar(this, QStringLiteral("Vistoria"), QStringLiteral("Não foi possível renomear o cômodo:\n") + motivo);
    carregarComodos(id);
}

// Asks first, with No as the default answer, because the items and photos go along with the room.
void VistoriaDialog::tirarComodo()
{
    const int id = comodoSelecionado();
    if (id <= 0)
        return;
    if (TextoPuro::perguntar(this, QStringLiteral("Tirar"),
                              QStringLiteral("Tirar o cômodo \"%1\" da vistoria, com os itens e as fotos dele?")
                                  .arg(nomeDoComodo()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString motivo;
    if (!Vistorias::excluirComodo(id, &motivo)) {
        TextoPuro::avisar(this, QStringLiteral("Vistoria"), QStringLiteral("Não foi possível tirar o cômodo:\n") + motivo);
        // After a failure the same room stays selected; after a removal its id is gone, and the 0
        // below selects the first room left.
        carregarComodos(id);
        return;
    }
    carregarComodos(0);
}

// Adds an item to the selected room. Refreshing the items is enough, since the room list shows
// nothing that depends on them.
void VistoriaDialog::novoItem()
{
    const int id = comodoSelecionado();
    if (id <= 0)
        return;
    bool ok = false;
    const QString nome = QInputDialog::getText(this, QStringLiteral("Novo item"),
                                               QStringLiteral("Item (ex.: Ar-condicionado, Cortina, Armário):"),
                                               QLineEdit::Normal, QString(), &ok)
                             .trimmed();
    if (!ok || nome.isEmpty())
        return;
    QString motivo;
    if (Vistorias::acrescentarItem(id, nome, &motivo) <= 0)
        TextoPuro::avisar(this, QStringLiteral("Vistoria"), QStringLiteral("Não foi possível acrescentar o item:\n") + motivo);
    mostrarItens();
}

// Works on the current row and takes the item id from its name cell, never from the row number.
// With no current row, which Qt reports as -1, it does nothing.
void VistoriaDialog::tirarItem()
{
    const int linha = m_itens->currentRow();
    QTableWidgetItem *celula = linha >= 0 ? m_itens->item(linha, 0) : nullptr;
    if (!celula)
        return;
    QString motivo;
    if (!Vistorias::excluirItem(celula->data(Qt::UserRole).toInt(), &motivo))
        TextoPuro::avisar(this, QStringLiteral("Vistoria"), QStringLiteral("Não foi possível tirar o item:\n") + motivo);
    mostrarItens();
}

// Checks for a room before opening the file picker, so the user does not choose files that have
// nowhere to go. Cancelling gives an empty list, which porArquivosDeFoto ignores.
void VistoriaDialog::porFotos()
{
    if (comodoSelecionado() <= 0)
        return;
    const QStringList arquivos = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Fotos do cômodo"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        Anuncios::filtroDeFotos());
    porArquivosDeFoto(arquivos);
}

// Adds the files one by one. A refused file does not stop the rest: its name and reason are
// collected and shown in a single message at the end.
void VistoriaDialog::porArquivosDeFoto(const QStringList &arquivos)
{
    const int idComodo = comodoSelecionado();
    if (idComodo <= 0 || arquivos.isEmpty())
        return;
    QStringList recusadas;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString &arquivo : arquivos) {
        QString motivo;
        if (Vistorias::acrescentarFoto(m_vistoria.id, idComodo, arquivo, &motivo).isEmpty())
            recusadas << QFileInfo(arquivo).fileName() + QStringLiteral(": ") + motivo;
    }
    // Each override cursor needs its matching restore, and no return lies between the two. It
    // comes before the message, so the user does not answer it under the wait cursor.
    QApplication::restoreOverrideCursor();
    // Reloads the rooms and not just the photos, because the counter beside the room name changes
    // too.
    carregarComodos(idComodo);
    if (!recusadas.isEmpty())
        TextoPuro::informar(this, QStringLiteral("Fotos"), QStringLiteral("Não entraram:\n") + recusadas.join(QLatin1Char('\n')));
}

// Needs a selected photo and a Yes, with No as the default. The rooms are reloaded even after a
// failure, which brings the thumbnails and the counter back in line with what is stored.
void VistoriaDialog::tirarFoto()
{
    const QList<QListWidgetItem *> escolhidas = m_fotos->selectedItems();
    if (escolhidas.isEmpty())
        return;
    const QString idFoto = escolhidas.first()->data(Qt::UserRole).toString();
    if (TextoPuro::perguntar(this, QStringLiteral("Fotos"), QStringLiteral("Tirar a foto da vistoria?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString motivo;
    if (!Vistorias::removerFoto(m_vistoria.id, idFoto, &motivo))
        TextoPuro::avisar(this, QStringLiteral("Fotos"), QStringLiteral("Não foi possível tirar a foto:\n") + motivo);
    carregarComodos(comodoSelecionado());
}

// Opens the photo in the system's default program, using the file returned for true instead of the
// one shown as a thumbnail.
void VistoriaDialog::abrirFoto(const QString &idFoto)
{
    if (idFoto.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(Vistorias::arquivoFoto(m_vistoria.id, idFoto, true)));
}

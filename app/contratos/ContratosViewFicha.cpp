// A ficha do contrato: exibição, estados dos botões, trava, ações, gravação e saída.
#include "contratos/ContratosView.h"
#include "comuns/Dinheiro.h"

#include "anuncios/Anuncios.h"
#include "banco/SyncLocal.h"
#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/Fmt.h"
#include "comuns/ItemDeTexto.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "contratos/EncargoDialog.h"
#include "contratos/Rescisao.h"
#include "documentos/DocumentosTarvelo.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"
#include "usuarios/Usuarios.h"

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
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shared title for the message boxes here that are not about deleting or about the listing.
const QString kTitulo = QStringLiteral("Contratos");

QString reais(double valor) { return Dinheiro::reais(valor); }

// Dates are compared by day, so a contract ending on 2025-03-31 still counts as in force on that
// day and as expired from 2025-04-01. Text that does not parse as yyyy-MM-dd also returns true.
bool fimVencido(const QString &fim)
{
    const QDate d = QDate::fromString(fim, QStringLiteral("yyyy-MM-dd"));
    return !d.isValid() || d < QDate::currentDate();
}

// Selects by the item's stored data, not by its visible text. A value the combo doesn't have falls
// back to seNaoAchar, which is the first item unless the caller says otherwise.
void escolherDado(QComboBox *c, const QVariant &dado, int seNaoAchar = 0)
{
    const int i = c->findData(dado);
    c->setCurrentIndex(i >= 0 ? i : seNaoAchar);
}

} // namespace

// --- Lista da tela ---

void ContratosView::carregarLista(int idSelecionar)
{
    // Como ficha a lista não aparece; com a tela escondida, ela fica para quando for vista
    if (m_comoFicha)
        return;
    // Records whether this call really filled the table. When the view is hidden, the flag goes
    // false and the table keeps its old rows.
    m_listaMontada = isVisible();
    if (!m_listaMontada)
        return;
    const QString filtro = m_busca->text().trimmed();
    // Clearing and refilling would otherwise fire selection signals halfway through. The blocker
    // lasts until the method returns, so it also covers the selectRow() at the end, and callers
    // that want the contract shown must call mostrarContrato() themselves.
    const QSignalBlocker bloqueio(m_tabela);
    // With sorting on, setting the sorted column's cell can move the new row at once, and the next
    // setItem() calls would then write to another contract's row.
    m_tabela->setSortingEnabled(false);
    m_tabela->setRowCount(0);
    for (const Contratos::ItemDaLista &c : Contratos::lista(m_mostrarEncerrados->isChecked())) {
        const QString imovel = Imoveis::descricao(c.idImovel);
        // The search text may match either the property description or the tenants' names,
        // ignoring case. An empty search keeps the row.
        if (!filtro.isEmpty() && !imovel.contains(filtro, Qt::CaseInsensitive)
            && !c.locatarios.contains(filtro, Qt::CaseInsensitive))
            continue;
        const int linha = m_tabela->rowCount();
        m_tabela->insertRow(linha);
        auto *itemImovel = new ItemDeTexto(imovel);
        // The contract id travels in column 0, so it follows the row through sorting.
        // selecionouNaLista() and the reselection below read it from there.
        itemImovel->setData(Qt::UserRole, c.id);
        m_tabela->setItem(linha, 0, itemImovel);
        m_tabela->setItem(linha, 1, new ItemDeTexto(c.locatarios));
        auto *aluguel = new QTableWidgetItem(reais(c.valorAluguel));
        aluguel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tabela->setItem(linha, 2, aluguel);
        m_tabela->setItem(linha, 3, new QTableWidgetItem(QStringLiteral("dia %1").arg(c.diaVencimento)));
        m_tabela->setItem(linha, 4, new QTableWidgetItem(Fmt::dataSqlBr(c.inicio) + QStringLiteral(" a ") + Fmt::dataSqlBr(c.fim)));
        // A closed contract is tested first, so its end date no longer matters. An active one past
        // its end date is listed as "prazo vencido", though it is still active in the data.
        const QString situacao = c.situacao != QLatin1String("ativo") ? QStringLiteral("encerrado")
                                 : fimVencido(c.fim)                 ? QStringLiteral("prazo vencido")
                                                                     : QStringLiteral("ativo");
        m_tabela->setItem(linha, 5, new QTableWidgetItem(situacao));
    }
    m_tabela->setSortingEnabled(true);
    ajustarColunas(m_tabela);
    // The row is searched by id because sorting has just rearranged the table. If the filter left
    // the contract out, nothing gets selected.
    if (idSelecionar > 0)
        for (int r = 0; r < m_tabela->rowCount(); ++r)
            if (m_tabela->item(r, 0)->data(Qt::UserRole).toInt() == idSelecionar) {
                m_tabela->selectRow(r);
                break;
            }
}

// Outside editing, clicking the contract already shown does nothing. During editing, the change
// goes through podeSair() first, even when the same contract is clicked.
void ContratosView::selecionouNaLista()
{
    const QList<QTableWidgetItem *> itens = m_tabela->selectedItems();
    if (itens.isEmpty())
        return;
    const QTableWidgetItem *item = m_tabela->item(itens.first()->row(), 0);
    // Read before podeSair() because saving there rebuilds the table and deletes its items, which
    // would leave the item pointer dangling.
    const int id = item ? item->data(Qt::UserRole).toInt() : 0;
    if (!m_editando) {
        if (id != m_idContrato)
            mostrarContrato(id);
        return;
    }
    if (podeSair()) {
        mostrarContrato(id);
    } else {
        // The user chose to stay or the save failed, so the ficha remains as it was. Clearing the
        // selection with signals on would call back into selection handling.
        const QSignalBlocker bloqueio(m_tabela);
        m_tabela->clearSelection();
    }
}

// --- Exibição ---

void ContratosView::mostrarNada()
{
    // Id 0 alone does not mean an empty screen. Together with m_temFicha true it means a new
    // contract not yet saved, as novoContrato() sets it.
    m_idContrato = 0;
    m_temFicha = false;
    m_editando = false;
    m_conteudo->hide();
    m_subtitulo->setText(QStringLiteral("Antes, cadastre o imóvel (em Imóveis) e as pessoas (em Pessoas)."));
    mostrarCabecalho(QStringLiteral("Escolha um contrato na lista, ou clique em \"Novo contrato\"."));
    atualizarBotoes();
}

// Loads from the database into the widgets and leaves the ficha locked. If loading fails it
// returns before touching anything, so the previous contract and m_idContrato stay. That is why
// abrirContrato() and the pedir methods compare the id afterwards.
void ContratosView::mostrarContrato(int id)
{
    Contratos::Contrato c;
    if (!Contratos::carregar(id, &c))
        return;
    m_idContrato = id;
    m_temFicha = true;
    m_editando = false;
    definirImovel(c.idImovel);
    escolherDado(m_finalidade, c.finalidade == QLatin1String("comercial") ? QStringLiteral("comercial")
                                                                           : QStringLiteral("residencial"));
    escolherDado(m_formaAluguel, c.formaAluguel == QLatin1String("antecipado") ? QStringLiteral("antecipado")
                                                                                : QStringLiteral("vencido"));
    {
        // Signals from the date field are held back during loading, so nothing reacts to a start
        // date while the term and month still belong to the previous contract. atualizarFim() is
        // then called by hand, once the term is in place.
        const QSignalBlocker bloqueio(m_inicio);
        m_inicio->definir(c.inicio);
    }
    m_prazo->setValue(c.prazoMeses);
    atualizarFim();

    m_aluguel->definirValor(c.valorAluguel);
    // The due day is kept within 1 to 28, days that exist in any month. A stored 31 is shown as
    // 28.
    m_dia->setValue(qBound(1, c.diaVencimento, 28));
    escolherDado(m_indice, c.indiceReajuste);
    // 0 (ou menos) é o mês do início, como o reajuste lê; sem início, janeiro até a data ser preenchida
    m_mesDoInicio = c.mesReajuste <= 0;
    // The combo index is the month minus one. A stored 0 with a start in March gives index 2, a
    // stored 7 gives index 6, and anything above 12 is treated as December.
    m_mes->setCurrentIndex((m_mesDoInicio ? (c.inicio.isValid() ? c.inicio.month() : 1) : qMin(c.mesReajuste, 12)) - 1);
    m_reajuste->setText(c.ultimoReajuste.isEmpty()
                            ? QStringLiteral("Ainda sem reajuste.")
                            : QStringLiteral("Último reajuste em ") + Fmt::dataSqlBr(c.ultimoReajuste) + QStringLiteral("."));

    escolherDado(m_garantia, c.garantiaTipo);
    m_garantiaDetalhes->setPlainText(c.garantiaDescricao);
    m_garantiaValor->definirValor(c.garantiaValor);
    m_garantiaVence->definir(c.garantiaVence);
    atualizarGarantia();

    m_multa->setValue(c.multaAtrasoPct);
    m_taxaAdm->setValue(c.taxaAdmPct);
    // A loaded contract keeps its own stored intermediation value, so the flag is turned off
    // before the value goes in. novoContrato() turns it on.
    m_intermediacaoSegueAluguel = false;
    m_intermediacao->definirValor(c.intermediacaoValor);
    m_idCorretor = c.idCorretor;
    m_corretorPct->setValue(c.corretorPct);
    // Must come after the intermediation value, the broker and the percentage are set, because the
    // commission text is worked out from those three.
    mostrarCorretor();
    m_juros->setValue(c.jurosMesPct);
    m_observacoes->setPlainText(c.observacoes);
    // Has to be set before travar() below, which refreshes the buttons, and those depend on
    // whether the contract is active.
    m_ativo = c.situacao == QLatin1String("ativo");

    mostrarPessoas(m_locatarios, c.locatarios);
    mostrarPessoas(m_fiadores, c.fiadores);
    // m_encargos is the working copy of the monthly charges. Edits change this list and reach the
    // database when salvar() passes it on.
    m_encargos = Lancamentos::encargosDoContrato(id);
    mostrarEncargos();

    m_conteudo->show();
    mostrarCabecalho(QStringLiteral("Contrato nº %1 — %2").arg(SyncLocal::numeroVisivel(id), Imoveis::descricao(c.idImovel)));
    if (m_ativo)
        m_subtitulo->setText(fimVencido(c.fim)
                                 ? QStringLiteral("Ativo, com o prazo vencido (segue por prazo indeterminado até ser encerrado)")
                                 : QStringLiteral("Ativo"));
    else
        m_subtitulo->setText(QStringLiteral("Encerrado em ") + Fmt::dataSqlBr(c.encerradoEm));
    travar(true);
    atualizarBotoes();
}

// Keeps the id that contratoDaFicha() will save and fills the two labels that depend on it. Zero
// or less means no property chosen yet.
void ContratosView::definirImovel(int id)
{
    m_idImovel = id;
    if (id <= 0) {
        m_imovel->setText(QStringLiteral("(escolha o imóvel)"));
        m_locador->clear();
        return;
    }
    // The label mixes markup with stored text, so the text is escaped. Otherwise a "<" in a
    // description or address would be read as a tag.
    m_imovel->setText(TextoPuro::escapar(Imoveis::descricao(id)) + QStringLiteral("<br><span style='color:gray'>")
                      + Imoveis::enderecoCompleto(id).toHtmlEscaped() + QStringLiteral("</span>"));
    const QString donos = Imoveis::proprietarios(id);
    m_locador->setText(donos.isEmpty() ? QStringLiteral("<span style='color:#b08900'>O imóvel não tem proprietário "
                                                        "cadastrado (veja em Imóveis).</span>")
                                       : donos.toHtmlEscaped());
}

void ContratosView::escolherImovel()
{
    const int id = Imoveis::escolher(this, QStringLiteral("Escolher o imóvel do contrato"));
    if (id <= 0)
        return;
    const QString situacao = Imoveis::situacao(id);
    // The question appears when the property is not available and at least one other active
    // contract uses it. The current id goes along to tell this contract from the others, and is 0
    // for a new one. Cancelling the choice or answering No leaves the previous property in place.
    if (situacao != QStringLiteral("Disponível") && Contratos::outrosContratosAtivos(id, m_idContrato) >= 1) {
        const auto resposta = TextoPuro::caixaHtml(
            this, QMessageBox::Question, kTitulo,
            QStringLiteral("Este imóvel já está <b>%1</b> (outro contrato ativo).<br><br>Se é uma renovação, encerre o "
                           "contrato antigo depois. Usar este imóvel assim mesmo?")
                .arg(situacao.toLower().toHtmlEscaped()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (resposta != QMessageBox::Yes)
            return;
    }
    definirImovel(id);
    atualizarBotoes();
}

void ContratosView::mostrarPessoas(QListWidget *lista, const QList<int> &ids)
{
    lista->clear();
    for (int id : ids) {
        auto *item = new QListWidgetItem(EscolherPessoa::nomeComDocumento(id), lista);
        // The person's id is kept in the item and the text is just for display. idsDaLista() reads
        // the ids back in the order shown, and that is the order saved.
        item->setData(Qt::UserRole, id);
    }
}

QList<int> ContratosView::idsDaLista(QListWidget *lista) const
{
    QList<int> ids;
    for (int i = 0; i < lista->count(); ++i)
        ids.append(lista->item(i)->data(Qt::UserRole).toInt());
    return ids;
}

void ContratosView::adicionarPessoa(QListWidget *lista, const QString &titulo)
{
    incluirPessoa(lista, EscolherPessoa::escolher(this, titulo, 0, QString()));
}

// Common path for tenants and guarantors. Returns true when the person was really added, and false
// for an invalid id or a duplicate.
bool ContratosView::incluirPessoa(QListWidget *lista, int idPessoa)
{
    if (idPessoa <= 0)
        return false;
    // Both lists are checked, so nobody can be tenant and guarantor of the same contract, nor
    // appear twice in one list.
    if (idsDaLista(m_locatarios).contains(idPessoa) || idsDaLista(m_fiadores).contains(idPessoa)) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("Esta pessoa já está no contrato."));
        return false;
    }
    mostrarPessoas(lista, idsDaLista(lista) << idPessoa);
    // Adding a guarantor fills in the guarantee type when none is chosen. A type already picked,
    // such as "caucao", is left alone, and salvar() asks about the mismatch later.
    if (lista == m_fiadores && m_garantia->currentData().toString().isEmpty())
        escolherDado(m_garantia, QStringLiteral("fiador"));
    atualizarBotoes();
    return true;
}

bool ContratosView::incluirLocatario(int idPessoa) { return incluirPessoa(m_locatarios, idPessoa); }
bool ContratosView::incluirFiador(int idPessoa) { return incluirPessoa(m_fiadores, idPessoa); }

void ContratosView::removerPessoa(QListWidget *lista)
{
    // Deleting a QListWidgetItem also takes it out of its list. With no current item the pointer
    // is null and the delete does nothing.
    delete lista->currentItem();
    atualizarBotoes();
}

void ContratosView::escolherCorretor()
{
    const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o corretor"), 0, QStringLiteral("corretor"));
    if (id < 1)
        return;
    m_idCorretor = id;
    mostrarCorretor();
    atualizarBotoes();
}

void ContratosView::semCorretor()
{
    m_idCorretor = 0;
    // The percentage is cleared with the broker, so that contratoDaFicha() does not save a
    // commission rate with nobody to receive it.
    m_corretorPct->setValue(0);
    mostrarCorretor();
    atualizarBotoes();
}

void ContratosView::mostrarCorretor()
{
    if (m_idCorretor <= 0) {
        m_corretor->setText(QStringLiteral("(nenhum)"));
        m_comissao->clear();
        return;
    }
    TextoPuro::rotulo(m_corretor, EscolherPessoa::nomeComDocumento(m_idCorretor));
    // Example: an intermediation of 1,200.00 is 120000 cents, and at 30% the result is 120000 /
    // 100 * 30 / 100 = 360.00.
    const double comissao = m_intermediacao->centavos() / 100.0 * m_corretorPct->value() / 100.0;
    // Amounts that would round to zero cents are not shown. One cent at 30% gives 0.003, which
    // leaves the label blank.
    if (comissao > 0.004)
        m_comissao->setText(QStringLiteral("= ") + Dinheiro::reais(comissao)
                            + QStringLiteral(" de comissão (Repasses → Comissões do mês)"));
    else
        m_comissao->clear();
}

// The end date is not a field of its own: it is worked out from the start and the term in months.
// Without a valid start the label asks for one.
void ContratosView::atualizarFim()
{
    const QDate fim = Contratos::fimDoPrazo(m_inicio->data(), m_prazo->value());
    m_fim->setText(fim.isValid() ? QStringLiteral("termina em ") + fim.toString(QStringLiteral("dd/MM/yyyy"))
                                 : QStringLiteral("preencha a data de início"));
}

void ContratosView::atualizarMesVisivel()
{
    // Without a reajuste index the month has no use on screen. Hiding the combo does not clear it,
    // and contratoDaFicha() still reads its month.
    m_mes->setVisible(m_indice->currentData().toString() != QLatin1String("nenhum"));
}

// Shows the fields that fit the guarantee type: "caucao" has details and value, "seguro" and
// "titulo" also have an expiry date, and the other types have none of these. Hidden fields keep
// their contents, and contratoDaFicha() reads them all the same.
void ContratosView::atualizarGarantia()
{
    const QString tipo = m_garantia->currentData().toString();
    const bool detalhes = tipo == QLatin1String("caucao") || tipo == QLatin1String("seguro") || tipo == QLatin1String("titulo");
    const bool validade = tipo == QLatin1String("seguro") || tipo == QLatin1String("titulo");
    m_formGarantia->setRowVisible(m_garantiaDetalhes, detalhes);
    m_formGarantia->setRowVisible(m_garantiaValor, detalhes);
    m_formGarantia->setRowVisible(m_garantiaVence, validade);
    if (auto *rotulo = qobject_cast<QLabel *>(m_formGarantia->labelForField(m_garantiaValor)))
        rotulo->setText(tipo == QLatin1String("caucao")   ? QStringLiteral("Valor da caução:")
                        : tipo == QLatin1String("seguro") ? QStringLiteral("Cobertura:")
                                                          : QStringLiteral("Valor do título:"));
}

// Single place where button states follow from m_idContrato, m_temFicha, m_editando, m_ativo and
// m_comoFicha. Code that changes one of these must call it afterwards.
void ContratosView::atualizarBotoes()
{
    const int id = m_idContrato;
    m_btnAlterar->setVisible(m_temFicha && !m_editando);
    m_btnAlterar->setEnabled(id >= 1 && m_ativo);
    m_btnAlterar->setToolTip(m_ativo ? QStringLiteral("Libera a ficha para mudar os dados")
                                     : QStringLiteral("Contrato encerrado: reabra para mudar"));
    m_btnCancelar->setVisible(m_editando);
    m_btnSalvar->setVisible(m_temFicha);
    // A new contract can be saved right away. For an existing one, fichaMudou() rebuilds the whole
    // ficha and compares it with the copy taken when editing began, so undoing a change by hand
    // disables the button again.
    m_btnSalvar->setEnabled(m_editando && (id == 0 || fichaMudou()));
    m_btnEncerrar->setVisible(m_temFicha && !m_comoFicha);
    // Closing, deleting and issuing documents work on the saved contract by its id, so they wait
    // until editing is over.
    m_btnEncerrar->setEnabled(id >= 1 && !m_editando);
    if (m_ativo) {
        m_btnEncerrar->setText(QStringLiteral("Encerrar contrato"));
        m_btnEncerrar->setToolTip(QStringLiteral("O inquilino saiu: marca o fim do contrato (o imóvel volta a ficar disponível)"));
    } else {
        m_btnEncerrar->setText(QStringLiteral("Reabrir"));
        m_btnEncerrar->setToolTip(QStringLiteral("Volta o contrato para ativo"));
    }
    m_btnExcluir->setVisible(m_temFicha && !m_comoFicha);
    m_btnExcluir->setEnabled(id >= 1 && !m_editando);
    m_btnDocumento->setEnabled(id >= 1 && !m_editando);
    // The current row can remain set after the selection is cleared, so both are checked before
    // allowing a charge to be changed or removed.
    const bool linha = m_tabelaEncargos->currentRow() >= 0 && !m_tabelaEncargos->selectedItems().isEmpty();
    m_btnMudarEncargo->setEnabled(m_editando && linha);
    m_btnRetirarEncargo->setEnabled(m_editando && linha);
    m_btnNovo->setEnabled(!m_editando);
}

// Callers set m_editando first, since the button refresh in here depends on it. The buttons to
// change or remove a charge are not in this list: they also depend on the selected row, so
// atualizarBotoes() takes care of them.
void ContratosView::travar(bool travado)
{
    const QList<QWidget *> campos = {m_btnEscolherImovel, m_finalidade,    m_formaAluguel,      m_btnAddLocatario,
                                     m_btnTirarLocatario, m_btnTirarFiador, m_btnAddFiador,     m_inicio,
                                     m_prazo,             m_aluguel,       m_dia,               m_indice,
                                     m_mes,               m_garantia,      m_multa,             m_juros,
                                     m_taxaAdm,           m_garantiaValor, m_garantiaVence,     m_btnIncluirEncargo,
                                     m_intermediacao,     m_btnEscolherCorretor, m_btnSemCorretor, m_corretorPct};
    for (QWidget *w : campos)
        w->setEnabled(!travado);
    atualizarBotoes();
    // The long text boxes become read-only instead of disabled, so a locked ficha can still be
    // scrolled and its text copied.
    m_garantiaDetalhes->setReadOnly(travado);
    m_observacoes->setReadOnly(travado);
}

// --- Cobranças mensais ---

void ContratosView::mostrarEncargos()
{
    // Taken before the rows are wiped, to restore the selection at the end. After removing row 1
    // of three, the charge that moved up to row 1 becomes selected. After removing the last row,
    // nothing is.
    const int atual = m_tabelaEncargos->currentRow();
    m_tabelaEncargos->setRowCount(0);
    // Row n of the table is item n of m_encargos. editarEncargo() and retirarEncargo() use the row
    // directly as the list index, so both must keep the same order.
    for (const Lancamentos::Encargo &e : std::as_const(m_encargos)) {
        const int linha = m_tabelaEncargos->rowCount();
        m_tabelaEncargos->insertRow(linha);
        const QStringList textos = EncargoDialog::textosDaLinha(e);
        for (int c = 0; c < 4; ++c) {
            // value() gives an empty text when the list is shorter than the columns, where at()
            // would go out of bounds.
            auto *item = new QTableWidgetItem(textos.value(c));
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tabelaEncargos->setItem(linha, c, item);
        }
        m_tabelaEncargos->setItem(linha, 4, new QTableWidgetItem);
    }
    for (int c = 1; c <= 3; ++c)
        m_tabelaEncargos->resizeColumnToContents(c);
    if (atual >= 0 && atual < m_tabelaEncargos->rowCount())
        m_tabelaEncargos->selectRow(atual);
}

// An index outside the list, such as -1, means a new charge. The dialog works on a copy, so
// cancelling it leaves m_encargos untouched.
void ContratosView::editarEncargo(int linha)
{
    if (!m_editando)
        return;
    const bool nova = linha < 0 || linha >= m_encargos.size();
    Lancamentos::Encargo copia;
    if (nova) {
        const QDate hoje = QDate::currentDate();
        const QDate inicio = m_inicio->data();
        // A new charge starts this month, or in the contract's first month if that is still ahead.
        // Today in June with a start on 1 August suggests August, and a start back in March
        // suggests June.
        copia.inicio = (inicio.isValid() && inicio > hoje ? inicio : hoje).toString(QStringLiteral("yyyy-MM"));
    } else {
        copia = m_encargos.at(linha);
    }
    if (!EncargoDialog::editar(this, &copia, nova))
        return;
    if (nova) {
        // Id 0 marks a charge that has no record yet. In the other branch the old id is put back,
        // so that whatever came out of the dialog still refers to the same charge.
        copia.id = 0;
        m_encargos.append(copia);
        linha = m_encargos.size() - 1;
    } else {
        copia.id = m_encargos.at(linha).id;
        m_encargos[linha] = copia;
    }
    mostrarEncargos();
    // mostrarEncargos() restores the earlier row, so the charge just added or changed is selected
    // explicitly here.
    m_tabelaEncargos->selectRow(linha);
    atualizarBotoes();
}

// Takes the charge out of the working list. Cancelling the edit brings it back, because
// mostrarContrato() reloads the list from the database.
void ContratosView::retirarEncargo()
{
    const int linha = m_tabelaEncargos->currentRow();
    if (linha < 0 || linha >= m_encargos.size())
        return;
    m_encargos.removeAt(linha);
    mostrarEncargos();
    atualizarBotoes();
}

void ContratosView::emitirDocumento()
{
    if (m_idContrato > 0)
        DocumentosTarvelo::emitir(this, QStringLiteral("contrato"), m_idContrato,
                                  DocumentosTarvelo::tituloDoContrato(m_idContrato), QStringLiteral("contratos"));
}

// --- Ações ---

void ContratosView::novoContrato()
{
    // An unsaved ficha gets its chance to be saved or discarded before the fields are overwritten.
    if (m_editando && !podeSair())
        return;
    {
        const QSignalBlocker bloqueio(m_tabela);
        m_tabela->clearSelection();
    }
    m_idContrato = 0;
    m_temFicha = true;
    // Quem só vê os contratos recebe a ficha travada: nada a digitar, nada a salvar ao fechar
    m_editando = Usuarios::podeAlterar(QStringLiteral("contratos"));

    definirImovel(0);
    escolherDado(m_finalidade, QStringLiteral("residencial"));
    escolherDado(m_formaAluguel, QStringLiteral("vencido"));
    const QDate hoje = QDate::currentDate();
    // First day of next month: on 15 December 2025 this gives 1 January 2026.
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(1);
    // A new contract shows a concrete month, and with this flag off contratoDaFicha() saves its
    // number and not 0. With a start in July the combo goes to index 6.
    m_mesDoInicio = false;
    m_inicio->definir(inicio);
    m_mes->setCurrentIndex(inicio.month() - 1);
    m_prazo->setValue(30);
    atualizarFim();
    m_intermediacaoSegueAluguel = true;
    m_intermediacao->definirValor(0);
    m_idCorretor = 0;
    m_corretorPct->setValue(0);
    mostrarCorretor();
    m_aluguel->definirValor(0);
    m_dia->setValue(10);
    escolherDado(m_indice, QStringLiteral("IGP-M"));
    m_reajuste->clear();
    escolherDado(m_garantia, QString());
    m_garantiaDetalhes->clear();
    m_garantiaValor->definirValor(0);
    m_garantiaVence->definir(QDate());
    atualizarGarantia();
    m_multa->setValue(10);
    m_taxaAdm->setValue(10);
    m_juros->setValue(1);
    m_observacoes->clear();
    m_locatarios->clear();
    m_fiadores->clear();
    m_encargos.clear();
    mostrarEncargos();

    m_ativo = true;
    m_conteudo->show();
    mostrarCabecalho(QStringLiteral("Novo contrato"));
    m_subtitulo->setText(QStringLiteral("Escolha o imóvel e o(s) locatário(s), confira os valores e clique em Salvar."));
    // Taken after the defaults are filled in, so that a new ficha left untouched does not count as
    // changed and podeSair() lets it go without asking.
    m_fichaInicial = valoresDaFicha();
    travar(!m_editando);
    atualizarBotoes();
}

void ContratosView::alterar()
{
    // Permission is checked here as well, because atualizarBotoes() does not look at it when
    // enabling the button and abrirContrato() calls this method directly.
    if (m_idContrato == 0 || !Usuarios::podeAlterar(QStringLiteral("contratos")))
        return;
    m_editando = true;
    // The comparison copy must exist before travar() refreshes the buttons. Otherwise the Save
    // button would be judged against the previous ficha.
    m_fichaInicial = valoresDaFicha();
    travar(false);
    atualizarBotoes();
}

// There is no field-by-field undo. A saved contract is simply read again from the database, and a
// new one gives way to the empty screen.
void ContratosView::cancelar()
{
    m_editando = false;
    if (m_idContrato < 1)
        mostrarNada();
    else
        mostrarContrato(m_idContrato);
}

void ContratosView::encerrarOuReabrir()
{
    // Kept in a local because mostrarNada() resets m_idContrato before the work is over.
    const int id = m_idContrato;
    if (id == 0)
        return;
    // m_ativo decides the direction: an active contract goes through the Rescisao dialog, a closed
    // one is reopened directly.
    const bool reabertura = !m_ativo;
    if (reabertura) {
        QString erro;
        if (!Contratos::reabrir(id, &erro)) {
            TextoPuro::erro(this, kTitulo, erro);
            // Reading the contract again puts the ficha back in line with what the database holds
            // after the failure.
            mostrarContrato(id);
            return;
        }
    } else if (!Rescisao::executar(this, id)) {
        return;
    }
    Q_EMIT mudou();
    // The contract stays on screen if the list can still show it. When it has just been closed and
    // closed ones are hidden, the ficha is emptied along with its row.
    if (reabertura || m_mostrarEncerrados->isChecked()) {
        carregarLista(id);
        mostrarContrato(id);
    } else {
        mostrarNada();
        carregarLista(0);
    }
}

void ContratosView::excluir()
{
    const int id = m_idContrato;
    if (id == 0)
        return;
    // An empty text means deletion is allowed. Otherwise it holds the reason, which is shown
    // before any confirmation is asked.
    const QString recusa = Contratos::recusaDaExclusao(id);
    if (!recusa.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Excluir"), recusa);
        return;
    }
    const auto resposta = TextoPuro::caixaHtml(
        this, QMessageBox::Question, QStringLiteral("Excluir"),
        QStringLiteral("Apagar o contrato nº %1 (%2)?<br><br>Isso não tem volta.")
            .arg(SyncLocal::numeroVisivel(id), Imoveis::descricao(m_idImovel).toHtmlEscaped()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (resposta != QMessageBox::Yes)
        return;
    QString erro;
    if (!Contratos::excluir(id, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Excluir"), erro);
        mostrarContrato(id);
        return;
    }
    Q_EMIT mudou();
    mostrarNada();
    carregarLista(0);
}

// --- Fotografia, gravação e saída ---

Contratos::Contrato ContratosView::contratoDaFicha() const
{
    Contratos::Contrato c;
    c.id = m_idContrato;
    c.idImovel = m_idImovel;
    c.finalidade = m_finalidade->currentData().toString();
    c.formaAluguel = m_formaAluguel->currentData().toString();
    c.inicio = m_inicio->data();
    c.prazoMeses = m_prazo->value();
    // Money leaves the field as whole cents and becomes a decimal amount here: 123456 cents turn
    // into 1234.56.
    c.valorAluguel = m_aluguel->centavos() / 100.0;
    c.diaVencimento = m_dia->value();
    c.indiceReajuste = m_indice->currentData().toString();
    // Example with a stored 0 and a start in March: while the combo shows 3 the contract goes back
    // as 0, and if the user picks 5 it is saved as 5.
    c.mesReajuste = m_mes->currentData().toInt();
    // O 0 guardado continua 0 enquanto o mês mostrado é o do início (o aniversário não muda)
    if (m_mesDoInicio && c.inicio.isValid() && c.mesReajuste == c.inicio.month())
        c.mesReajuste = 0;
    c.garantiaTipo = m_garantia->currentData().toString();
    c.garantiaDescricao = m_garantiaDetalhes->toPlainText();
    c.garantiaValor = m_garantiaValor->centavos() / 100.0;
    c.garantiaVence = m_garantiaVence->data();
    c.multaAtrasoPct = m_multa->value();
    c.jurosMesPct = m_juros->value();
    c.taxaAdmPct = m_taxaAdm->value();
    c.intermediacaoValor = m_intermediacao->centavos() / 100.0;
    c.idCorretor = m_idCorretor;
    c.corretorPct = m_corretorPct->value();
    c.observacoes = m_observacoes->toPlainText();
    c.locatarios = idsDaLista(m_locatarios);
    c.fiadores = idsDaLista(m_fiadores);
    return c;
}

// The charges are part of the comparison, so adding, changing or removing one also counts as a
// change to the ficha.
Contratos::Ficha ContratosView::valoresDaFicha() const { return Contratos::ficha(contratoDaFicha(), m_encargos); }

// A locked ficha never counts as changed, so an old m_fichaInicial left from an earlier edit does
// no harm.
bool ContratosView::fichaMudou() const { return m_editando && valoresDaFicha() != m_fichaInicial; }

// Takes the field name given by Contratos::conferir() and leads the user to the matching widget.
// An unknown name leaves the focus where it is.
void ContratosView::focarCampo(const QString &campo)
{
    // The widgets are of different classes, and the casts give this chain of conditions the common
    // type QWidget*.
    QWidget *alvo = campo == QLatin1String("aluguel")          ? static_cast<QWidget *>(m_aluguel)
                    : campo == QLatin1String("imovel")         ? m_btnEscolherImovel
                    : campo == QLatin1String("locatarios")     ? m_btnAddLocatario
                    : campo == QLatin1String("fiadores")       ? m_btnAddFiador
                    : campo == QLatin1String("inicio")         ? m_inicio
                    : campo == QLatin1String("prazo")          ? m_prazo
                    : campo == QLatin1String("vencimento")     ? m_dia
                    : campo == QLatin1String("garantia_vence") ? m_garantiaVence
                    : campo == QLatin1String("multa")          ? m_multa
                    : campo == QLatin1String("juros")          ? m_juros
                    : campo == QLatin1String("taxa_adm")       ? m_taxaAdm
                    : campo == QLatin1String("intermediacao")  ? static_cast<QWidget *>(m_intermediacao)
                    : campo == QLatin1String("corretor_pct")   ? m_corretorPct
                                                               : nullptr;
    if (!alvo)
        return;
    // The tab holding the field is opened first, because focus on a widget in a hidden tab would
    // not be seen.
    for (int i = 0; i < m_abas->count(); ++i)
        if (m_abas->widget(i)->isAncestorOf(alvo))
            m_abas->setCurrentIndex(i);
    alvo->setFocus();
}

// Checks that block come first, then the questions the user may accept, and the write comes last.
// It returns false if any of them stops it, and the ficha then stays in editing with what was
// typed.
bool ContratosView::salvar()
{
    if (!CampoData::conferirDatas(this))
        return false;
    Contratos::Contrato c = contratoDaFicha();
    const Contratos::Problema problema = Contratos::conferir(c);
    if (!problema.mensagem.isEmpty()) {
        TextoPuro::avisar(this, kTitulo, problema.mensagem);
        focarCampo(problema.campo);
        return false;
    }
    if (!c.fiadores.isEmpty() && c.garantiaTipo != QLatin1String("fiador")) {
        const auto r = TextoPuro::perguntar(
            this, kTitulo,
            QStringLiteral("Há fiador no contrato, mas a garantia escolhida não é \"Fiador\".\n\nA lei do inquilinato "
                           "permite só UMA modalidade de garantia. Salvar assim mesmo?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (r != QMessageBox::Yes)
            return false;
    }
    for (int p : std::as_const(c.locatarios)) {
        // ok tells whether the ownership lookup itself worked. If it failed there is no answer to
        // rely on, so the question is skipped and saving goes on.
        bool ok = false;
        if (!Contratos::ehProprietario(c.idImovel, p, &ok) || !ok)
            continue;
        const auto r = TextoPuro::perguntar(
            this, kTitulo,
            EscolherPessoa::nomeComDocumento(p)
                + QStringLiteral(" é proprietário(a) deste imóvel e está como locatário(a).\n\nSalvar assim mesmo?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (r != QMessageBox::Yes)
            return false;
    }

    // Kept because m_idContrato is replaced below, and the listing question at the end is for new
    // contracts.
    const int idAntes = m_idContrato;
    QString erro;
    if (!Contratos::salvar(&c, m_encargos, &erro)) {
        TextoPuro::erro(this, kTitulo, erro);
        return false;
    }
    m_editando = false;
    // Saving receives a pointer to c, and c.id is what identifies the contract from here on,
    // including one that had id 0 until now.
    m_idContrato = c.id;
    carregarLista(c.id);
    // Reading back from the database locks the ficha and shows what was really stored.
    mostrarContrato(c.id);
    Q_EMIT mudou();
    if (idAntes == 0)
        perguntarPausarAnuncio();
    return true;
}

void ContratosView::perguntarPausarAnuncio()
{
    const Anuncios::Anuncio anuncio = Anuncios::carregar(m_idImovel);
    if (anuncio.situacao != QLatin1String("publicado"))
        return;
    const auto r = TextoPuro::perguntar(
        this, QStringLiteral("Anúncio"),
        QStringLiteral("O imóvel deste contrato está anunciado no site (código ") + anuncio.codigo
            + QStringLiteral(").\n\nPausar o anúncio agora? Ele sai das vitrines e fica guardado para publicar de novo "
                             "quando o imóvel vagar."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (r != QMessageBox::Yes)
        return;
    // Created on first use and owned by the view, so later requests share the same manager.
    if (!m_rede)
        m_rede = new QNetworkAccessManager(this);
    // The answer arrives after this method has returned, and the view may have been closed
    // meanwhile. The QPointer becomes null in that case, and the callback leaves without touching
    // it.
    QPointer<ContratosView> eu(this);
    Anuncios::enviar(m_rede, m_idImovel, QStringLiteral("pausado"), [eu](bool sucesso, const QString &mensagem) {
        if (!eu)
            return;
        if (sucesso)
            TextoPuro::informar(eu, QStringLiteral("Anúncio"), mensagem);
        else
            TextoPuro::avisar(eu, QStringLiteral("Anúncio"),
                                 QStringLiteral("Não consegui pausar o anúncio (faça pelo menu Anúncios):\n\n") + mensagem);
    });
}

// True means the caller may replace or close the ficha: there was nothing to lose, the changes
// were saved, or they were discarded. Cancelling, or a save that did not go through, returns
// false.
bool ContratosView::podeSair()
{
    if (!m_editando || !fichaMudou())
        return true;
    QMessageBox caixa(QMessageBox::Question, kTitulo, QStringLiteral("A ficha tem mudanças que não foram salvas."),
                      QMessageBox::NoButton, this);
    TextoPuro::prepararCaixa(&caixa);
    QPushButton *salvarBtn = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.exec();
    if (caixa.clickedButton() == salvarBtn)
        return salvar();
    if (caixa.clickedButton() == descartar) {
        // Discarding also reloads the ficha, so that the fields no longer hold the abandoned
        // values if the caller stays on this contract.
        m_editando = false;
        if (m_idContrato < 1)
            mostrarNada();
        else
            mostrarContrato(m_idContrato);
        return true;
    }
    return false;
}

// --- Modo ficha e as entradas da lista ---

void ContratosView::usarComoFicha()
{
    m_painelLista->hide();
    m_titulo->hide();
    m_intro->hide();
    m_btnEncerrar->hide();
    m_btnExcluir->hide();
    // The flag is what keeps the close and delete buttons hidden, since atualizarBotoes() would
    // show them again with the next contract. It also makes carregarLista() return at once.
    m_comoFicha = true;
    m_layout->setContentsMargins(6, 6, 6, 6);
    atualizarBotoes();
}

void ContratosView::comecarNovo() { novoContrato(); }

void ContratosView::abrirContrato(int idContrato, bool alterarJa)
{
    mostrarContrato(idContrato);
    // If loading failed, m_idContrato still belongs to the contract shown before, and the
    // comparison keeps that one from being opened for editing. A closed contract opens locked even
    // when alterarJa is true.
    if (alterarJa && m_ativo && m_idContrato == idContrato)
        alterar();
}

QString ContratosView::tituloDaFicha() const { return m_cabecalho ? m_cabecalho->text() : QString(); }

void ContratosView::mostrarCabecalho(const QString &texto)
{
    // tituloMudou goes out only when the text really changes, so showing the same contract again
    // does not notify anyone.
    if (texto == m_cabecalho->text())
        return;
    TextoPuro::rotulo(m_cabecalho, texto);
    Q_EMIT tituloMudou(texto);
}

void ContratosView::pedirEncerrarOuReabrir(int idContrato)
{
    mostrarContrato(idContrato);
    // Closing acts on m_idContrato, so without this check a failed load would close or reopen the
    // contract shown before. pedirExcluir() has the same guard against deleting the wrong one.
    if (m_idContrato == idContrato)
        encerrarOuReabrir();
}

void ContratosView::pedirExcluir(int idContrato)
{
    mostrarContrato(idContrato);
    if (m_idContrato == idContrato)
        excluir();
}

/*
 * Lists one contract's inspections in a table and starts creation, editing, the report and
 * deletion from the buttons below it. The dialog keeps no copy of the records: a reload queries
 * them again, and the first cell of a row carries the inspection id that the actions work on.
 * Creating, editing and deleting lead back to a reload, which drops the selection. The buttons
 * that need an inspection follow that selection, and opening one restores it after the editor
 * closes.
 */
#include "vistorias/VistoriasDialog.h"

#include "comuns/FichaDialog.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "vistorias/ImovelDaVistoria.h"
#include "usuarios/PermissoesTela.h"
#include "vistorias/VistoriaDialog.h"
#include "vistorias/Vistorias.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

VistoriasDialog::VistoriasDialog(QWidget *parent, int idContrato)
    : QDialog(parent), m_idContrato(idContrato)
{
    setWindowTitle(QStringLiteral("Vistorias · ") + Imoveis::descricao(ImovelDaVistoria::doContrato(idContrato)));
    dimensionarNaTela(this, QSize(760, 460), QSize(480, 360));

    auto *coluna = new QVBoxLayout(this);
    auto *explicacao = new QLabel(
        QStringLiteral("O estado do imóvel cômodo por cômodo, com fotos: a vistoria de <b>entrada</b> (quando o inquilino "
                       "recebe as chaves) e a de <b>saída</b> (quando devolve). A de saída começa como cópia da de entrada: "
                       "mude só o que mudou; o que piorou aparece em vermelho, e o valor do reparo vai para o acerto da "
                       "rescisão. O laudo sai em PDF para as partes assinarem."),
        this);
    explicacao->setWordWrap(true);
    explicacao->setTextFormat(Qt::RichText);
    coluna->addWidget(explicacao);

    m_tabela = new QTableWidget(0, 4, this);
    m_tabela->setObjectName(QStringLiteral("vistorias"));
    m_tabela->setHorizontalHeaderLabels(
        {QStringLiteral("Vistoria"), QStringLiteral("Data"), QStringLiteral("Cômodos"), QStringLiteral("Situação")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    coluna->addWidget(m_tabela, 1);

    auto *linha = new QHBoxLayout;
    linha->addStretch(1);
    auto *btEntrada = new QPushButton(QStringLiteral("Nova de entrada"), this);
    auto *btSaida = new QPushButton(QStringLiteral("Nova de saída"), this);
    btSaida->setToolTip(QStringLiteral("Começa como cópia da vistoria de entrada"));
    auto *btIntermediaria = new QPushButton(QStringLiteral("Intermediária"), this);
    // Only the three buttons that depend on a chosen row are members, because atualizarBotoes
    // switches them; the others stay local.
    m_btAbrir = new QPushButton(QStringLiteral("Abrir"), this);
    m_btLaudo = new QPushButton(QStringLiteral("Laudo (PDF)"), this);
    m_btExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    auto *btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    for (QPushButton *b : {btEntrada, btSaida, btIntermediaria, m_btAbrir, m_btLaudo, m_btExcluir, btFechar}) {
        // Push buttons in a QDialog are auto-default, so without this Enter could trigger one of
        // them, such as creating an inspection.
        b->setAutoDefault(false);
        linha->addWidget(b);
    }
    linha->addStretch(1);
    coluna->addLayout(linha);

    connect(btEntrada, &QPushButton::clicked, this, [this]() { nova(QStringLiteral("entrada")); });
    connect(btSaida, &QPushButton::clicked, this, [this]() { nova(QStringLiteral("saida")); });
    connect(btIntermediaria, &QPushButton::clicked, this, [this]() { nova(QStringLiteral("intermediaria")); });
    connect(m_btAbrir, &QPushButton::clicked, this, [this]() { abrir(idSelecionado()); });
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, [this]() { abrir(idSelecionado()); });
    connect(m_btLaudo, &QPushButton::clicked, this, &VistoriasDialog::emitirLaudo);
    connect(m_btExcluir, &QPushButton::clicked, this, &VistoriasDialog::excluir);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::accept);
    // Keeps the buttons in step when the user picks or clears a row, without going through a
    // reload.
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &VistoriasDialog::atualizarBotoes);

    // A regra dos botões dos contratos: criar some para quem só vê, excluir para quem não exclui
    PermissoesTela::aplicar(this, QStringLiteral("contratos"));

    // Must come last: it fills the table and switches the three member buttons, so all of them
    // have to exist by now.
    carregar();
}

void VistoriasDialog::carregar()
{
    m_tabela->clearContents();
    m_tabela->setRowCount(0);
    const QList<Vistorias::Vistoria> lista = Vistorias::doContrato(m_idContrato);
    m_tabela->setRowCount(lista.size());
    for (int i = 0; i < lista.size(); ++i) {
        const Vistorias::Vistoria &v = lista.at(i);
        auto *tipo = new QTableWidgetItem(Vistorias::nomeDoTipo(v.tipo));
        // The id travels with the row here; idSelecionado and abrir read it back from this same
        // column and role.
        tipo->setData(Qt::UserRole, v.id);
        m_tabela->setItem(i, 0, tipo);
        m_tabela->setItem(i, 1, new QTableWidgetItem(v.data.isValid() ? v.data.toString(QStringLiteral("dd/MM/yyyy")) : QString()));
        // Loads the inspection's whole room list just to take its size, once per row.
        m_tabela->setItem(i, 2, new QTableWidgetItem(QString::number(Vistorias::comodos(v.id).size())));
        m_tabela->setItem(i, 3, new QTableWidgetItem(v.concluida ? QStringLiteral("Concluída") : QStringLiteral("Em andamento")));
    }
    ajustarColunas(m_tabela);
    m_tabela->clearSelection();
    // Clearing the selection leaves the current cell in place, so it is reset separately.
    m_tabela->setCurrentCell(-1, -1);
    // Called directly because itemSelectionChanged does not fire when nothing was selected before
    // the reload.
    atualizarBotoes();
}

int VistoriasDialog::idSelecionado() const
{
    const int linha = m_tabela->currentRow();
    // A row can stay current after being deselected, for instance with Ctrl+click, so both
    // conditions are checked.
    if (linha < 0 || m_tabela->selectedItems().isEmpty())
        return 0;
    QTableWidgetItem *tipo = m_tabela->item(linha, 0);
    return tipo ? tipo->data(Qt::UserRole).toInt() : 0;
}

void VistoriasDialog::atualizarBotoes()
{
    const bool escolhida = idSelecionado() > 0;
    m_btAbrir->setEnabled(escolhida);
    m_btLaudo->setEnabled(escolhida);
    m_btExcluir->setEnabled(escolhida);
}

void VistoriasDialog::nova(const QString &tipo)
{
    // Only an exit inspection depends on an earlier one. A contract holding just an intermediate
    // inspection leaves temEntrada false, so the question appears; answering anything but Yes
    // creates nothing.
    if (tipo == QLatin1String("saida")) {
        bool temEntrada = false;
        for (const Vistorias::Vistoria &v : Vistorias::doContrato(m_idContrato))
            temEntrada = temEntrada || v.tipo == QLatin1String("entrada");
        if (!temEntrada
            && TextoPuro::perguntar(this, QStringLiteral("Vistoria de saída"),
                                     QStringLiteral("Este contrato não tem vistoria de entrada: a de saída vai começar com os "
                                                    "cômodos do imóvel, sem comparação. Continuar?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                   != QMessageBox::Yes)
            return;
    }
    QString motivo;
    const int id = Vistorias::criar(m_idContrato, tipo, &motivo);
    if (id < 1) {
        TextoPuro::avisar(this, QStringLiteral("Vistoria"), QStringLiteral("Não foi possível criar a vistoria:\n") + motivo);
        return;
    }
    // Puts the new row in the table before the editor covers it; abrir reloads again once the
    // editor closes.
    carregar();
    abrir(id);
}

void VistoriasDialog::abrir(int idVistoria)
{
    if (idVistoria <= 0)
        return;
    {
        // The inner block destroys the editor before the list is read again.
        VistoriaDialog editor(this, idVistoria);
        editor.exec();
    }
    carregar();
    // Searches by id, not by the old row number: the list is ordered by date, so an inspection
    // opened from row 0 and given a later date may come back in row 1. If the id is gone, nothing
    // is selected.
    for (int i = 0; i < m_tabela->rowCount(); ++i)
        if (QTableWidgetItem *tipo = m_tabela->item(i, 0); tipo && tipo->data(Qt::UserRole).toInt() == idVistoria)
            m_tabela->selectRow(i);
}

void VistoriasDialog::emitirLaudo()
{
    const int id = idSelecionado();
    // The namespace prefix is required, since the bare name would resolve to this method.
    if (id != 0)
        Vistorias::emitirLaudo(this, id);
}

void VistoriasDialog::excluir()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    // No is the default answer, so pressing Enter by reflex deletes nothing.
    if (TextoPuro::perguntar(this, QStringLiteral("Excluir"),
                              QStringLiteral("Apagar esta vistoria, com os cômodos, os itens e as fotos?\n\nIsso não tem "
                                             "volta (o laudo já emitido continua em Documentos)."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString motivo;
    if (!Vistorias::excluir(id, &motivo))
        TextoPuro::avisar(this, QStringLiteral("Excluir"), motivo);
    // Runs after a failure too, so the table shows what the database holds now and the next action
    // needs a fresh choice.
    carregar();
}

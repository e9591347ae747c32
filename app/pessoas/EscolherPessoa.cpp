#include "pessoas/EscolherPessoa.h"
#include "comum/digitos/OndrelDigitos.h"

#include "banco/DbLocal.h"
#include "comuns/MemoriaColunas.h"
#include "pessoas/ModeloListaPessoas.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace {

using OndrelDigitos::soDigitos;

QVector<ModeloListaPessoas::Linha> buscar(const QString &texto, int deixarDeFora, const QString &papel)
{
    QVector<ModeloListaPessoas::Linha> linhas;
    const QString busca = texto.trimmed();
    const QString digitos = soDigitos(busca);

    // Quem tem o papel: um conjunto lido de uma vez, em vez de uma subconsulta por pessoa
    QSet<int> comPapel;
    if (!papel.isEmpty()) {
        QSqlQuery p;
        p.prepare(QStringLiteral("SELECT id_pessoa FROM pessoa_papeis WHERE papel = ?"));
        p.addBindValue(papel);
        if (!p.exec())
            return linhas;
        while (p.next())
            comPapel.insert(p.value(0).toInt());
    }

    QString sql = QStringLiteral("SELECT p.id, p.nome, p.cpf_cnpj, p.celular FROM pessoas p WHERE p.ativo = 1 AND p.id <> ?");
    if (!busca.isEmpty())
        sql += QStringLiteral(
            " AND (p.nome LIKE ? "
            "OR REPLACE(REPLACE(REPLACE(p.cpf_cnpj, '.', ''), '-', ''), '/', '') LIKE ? "
            "OR REPLACE(REPLACE(REPLACE(REPLACE(p.celular, '(', ''), ')', ''), '-', ''), ' ', '') LIKE ?)");
    sql += QStringLiteral(" ORDER BY ") + DbLocal::ordemAlfabetica(QStringLiteral("p.nome"));

    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(deixarDeFora);
    if (!busca.isEmpty()) {
        // Sem dígito na busca, documento e celular recebem um padrão que nada casa
        const QString padraoDigitos = digitos.isEmpty() ? QString(QChar(0x0001)) : QLatin1Char('%') + digitos + QLatin1Char('%');
        q.addBindValue(QLatin1Char('%') + busca + QLatin1Char('%'));
        q.addBindValue(padraoDigitos);
        q.addBindValue(padraoDigitos);
    }
    if (!q.exec())
        return linhas;
    while (q.next()) {
        ModeloListaPessoas::Linha l;
        const int id = q.value(0).toInt();
        l.id = id;
        QString nome = q.value(1).toString();
        if (comPapel.contains(id)) {
            nome += QStringLiteral("  (") + papel + QLatin1Char(')');
            l.negrito = true;
        }
        l.textos = QStringList{nome, q.value(2).toString(), q.value(3).toString()};
        linhas.append(std::move(l));
    }
    // Os do papel primeiro; dentro de cada grupo segue a ordem alfabética da consulta
    if (!comPapel.isEmpty())
        std::stable_partition(linhas.begin(), linhas.end(), [](const ModeloListaPessoas::Linha &l) { return l.negrito; });
    return linhas;
}

} // namespace

int EscolherPessoa::escolher(QWidget *dono, const QString &titulo, int deixarDeFora, const QString &papelDesejado)
{
    QDialog dlg(dono);
    dlg.setWindowTitle(titulo);
    dlg.resize(620, 460);
    auto *coluna = new QVBoxLayout(&dlg);

    auto *dica = new QLabel(QStringLiteral("Busque pelo nome, CPF/CNPJ ou celular e dê dois cliques (ou Escolher). "
                                           "Quem não estiver na lista é cadastrado antes em <b>Pessoas</b>."),
                            &dlg);
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    coluna->addWidget(dica);

    auto *busca = new QLineEdit(&dlg);
    busca->setPlaceholderText(QStringLiteral("Buscar..."));
    busca->setClearButtonEnabled(true);
    coluna->addWidget(busca);

    auto *modelo = new ModeloListaPessoas(
        {QStringLiteral("Nome"), QStringLiteral("CPF / CNPJ"), QStringLiteral("Celular")}, &dlg);
    auto *tabela = new QTableView(&dlg);
    tabela->setModel(modelo);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabela->horizontalHeader()->setStretchLastSection(true);
    coluna->addWidget(tabela, 1);

    auto *linhaBotoes = new QHBoxLayout;
    linhaBotoes->addStretch();
    auto *escolherBt = new QPushButton(QStringLiteral("Escolher"), &dlg);
    auto *cancelarBt = new QPushButton(QStringLiteral("Cancelar"), &dlg);
    escolherBt->setEnabled(false);
    linhaBotoes->addWidget(escolherBt);
    linhaBotoes->addWidget(cancelarBt);
    coluna->addLayout(linhaBotoes);

    const auto preencher = [=]() {
        modelo->definirLinhas(buscar(busca->text(), deixarDeFora, papelDesejado));
        ajustarColunas(tabela);
        escolherBt->setEnabled(false);
    };
    const auto aoSelecionar = [=]() { escolherBt->setEnabled(tabela->selectionModel()->hasSelection()); };

    QObject::connect(busca, &QLineEdit::textChanged, &dlg, preencher);
    QObject::connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, &dlg, aoSelecionar);
    // O modelo novo a cada busca limpa a seleção sem avisar a seleção mudada
    QObject::connect(modelo, &QAbstractItemModel::modelReset, &dlg, aoSelecionar);
    QObject::connect(tabela, &QTableView::doubleClicked, &dlg, &QDialog::accept);
    QObject::connect(escolherBt, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancelarBt, &QPushButton::clicked, &dlg, &QDialog::reject);

    preencher();
    busca->setFocus();

    if (dlg.exec() != QDialog::Accepted)
        return 0;
    const QModelIndexList selecionadas = tabela->selectionModel()->selectedRows();
    if (selecionadas.isEmpty())
        return 0;
    return modelo->linha(selecionadas.first().row()).id.toInt();
}

QString EscolherPessoa::nomeComDocumento(int idPessoa)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id = ?"));
    q.addBindValue(idPessoa);
    if (!q.exec() || !q.next())
        return QString();
    const QString nome = q.value(0).toString();
    const QString doc = q.value(1).toString();
    if (doc.isEmpty())
        return nome;
    return QStringLiteral("%1 (%2 %3)")
        .arg(nome, q.value(2).toString() == QLatin1String("PJ") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), doc);
}

/*
 * Opens the dialogs for choosing a property, a person and a document's record, and checks that
 * their table columns fit the visible width even with long texts. Each data row names one dialog
 * and the caption its last column must carry. The test fills the database, registers a callback
 * for the next modal dialog and then opens it. The callback gathers problems as text and rejects
 * the dialog, and the assertions run once the opening call has returned.
 */
#include "BancoTeste.h"
#include "Interacao.h"
#include "janela/TelaOffscreen.h"

#include "documentos/DocumentosView.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"

#include <QDialog>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Serves twice: as the address of the group and as part of the contract text handed to
// escolherRegistro.
const QString kRuaLonga = QStringLiteral("Avenida Presidente Juscelino Kubitschek de Oliveira");
const QString kNomeLongo = QStringLiteral("Maria Aparecida dos Santos Albuquerque de Vasconcelos e Silva Figueiredo");

// Unidades de nomes e endereços longos, uma delas alugada: a situação é a última coluna
void unidadesLongas()
{
    // The units below refer to this group by its id, 5.
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, complemento, bairro, cidade, uf) VALUES "
                                    "(5, 'condominio', 'Condomínio Residencial Jardim das Palmeiras Imperiais', ?, '1500', "
                                    "'Torre Norte', 'Jardim Botânico das Américas', 'São José dos Campos', 'SP')"),
                     {kRuaLonga});
    // The ids run from 101 to 112, and the contract below rents the first of them, 101.
    for (int i = 1; i <= 12; ++i)
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES (?, 5, 'apartamento', ?)"),
                         {100 + i, QStringLiteral("Apartamento %1 do bloco das palmeiras").arg(i)});
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (7, ?)"), {kNomeLongo});
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao, inicio) VALUES (1, 101, 'ativo', '2026-01-10')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas VALUES (1, 7, 'locatario')"));
}

// The ids run from 11 to 22, clear of the id 7 that unidadesLongas inserts, so both functions can
// fill the same database. The number at the end keeps the names distinct.
void pessoasLongas()
{
    for (int i = 1; i <= 12; ++i)
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, celular) VALUES (?, ?, '123.456.789-09', "
                                        "'(11) 98888-7777')"),
                         {10 + i, kNomeLongo + QStringLiteral(" %1").arg(i)});
}

} // namespace

// Os escolhedores (o imóvel, a pessoa, o registro de um documento) numa tela de 1366 × 768, com textos longos:
// as colunas repartem a largura da tabela como nas listas, sem rolar para o lado, e a última fica à vista.
class TstEscolhasNaTela : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The data rows insert the same fixed ids again, so each run gets its own BancoTeste
        // instead of sharing one.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    void cleanup() { m_banco.reset(); }

    void colunasCabemNaTabela_data();
    void colunasCabemNaTabela();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstEscolhasNaTela::colunasCabemNaTabela_data()
{
    QTest::addColumn<QString>("qual");
    QTest::addColumn<QString>("ultima");
    // The first value picks the branch that opens the dialog, and anything other than "imovel" or
    // "pessoa" goes to escolherRegistro. In that third case the expected caption is the last of
    // the headers the test itself passes.
    QTest::newRow("imóvel do contrato") << "imovel" << "Situação";
    QTest::newRow("pessoa") << "pessoa" << "Celular";
    QTest::newRow("contrato de um documento") << "contrato" << "Situação";
}

void TstEscolhasNaTela::colunasCabemNaTabela()
{
    QFETCH(QString, qual);
    QFETCH(QString, ultima);
    unidadesLongas();
    pessoasLongas();
    QWidget ficha; // o escolhedor abre de dentro de uma ficha, como o do contrato novo
    ficha.resize(860, 700);
    ficha.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ficha));

    // Tells a dialog with no problems from one that never opened, since both leave the list of
    // problems empty.
    bool abriu = false;
    QStringList problemas;
    // Has to be registered before the opening call below, because that call does not come back
    // until the dialog is closed, and the closing happens in here.
    Interacao::quandoModal<QDialog>([&](QDialog *dialogo) {
        abriu = true;
        // Lets the pending layout work run, so the widths measured below are the settled ones.
        QApplication::processEvents();
        auto *tabela = dialogo->findChild<QTableView *>();
        // A table without rows would pass the row checks without testing anything, so it counts as
        // a problem.
        if (!tabela || tabela->model()->rowCount() == 0) {
            problemas << QStringLiteral("sem linhas");
        } else {
            QHeaderView *cabecalho = tabela->horizontalHeader();
            const int n = tabela->model()->columnCount();
            const QString legenda = tabela->model()->headerData(n - 1, Qt::Horizontal).toString();
            if (legenda != ultima)
                problemas << QStringLiteral("a última coluna é \"%1\"").arg(legenda);
            if (tabela->horizontalScrollBar()->isVisible())
                problemas << QStringLiteral("rola para o lado");
            // The right edge of the last column, in viewport coordinates. A column that starts at
            // 700 and is 120 wide ends at 820, which is too far for a viewport of 800.
            const int fim = cabecalho->sectionViewportPosition(n - 1) + cabecalho->sectionSize(n - 1);
            if (fim > tabela->viewport()->width())
                problemas << QStringLiteral("\"%1\" termina em %2, a tabela mostra %3").arg(legenda).arg(fim).arg(tabela->viewport()->width());
            // A última coluna tem o seu texto inteiro, ou ao menos a sua parte da largura
            const int parte = tabela->viewport()->width() / n;
            for (int r = 0; r < tabela->model()->rowCount(); ++r) {
                // The column owes the text its full width only up to an equal share of the table.
                // With 900 px and 3 columns the share is 300: a text asking for 420 needs 300, and
                // one asking for 80 needs just 80.
                const int precisa = std::min(tabela->sizeHintForIndex(tabela->model()->index(r, n - 1)).width(), parte);
                if (precisa > cabecalho->sectionSize(n - 1)) {
                    problemas << QStringLiteral("linha %1: \"%2\" pede %3 px e tem %4")
                                     .arg(r)
                                     .arg(tabela->model()->index(r, n - 1).data().toString())
                                     .arg(precisa)
                                     .arg(cabecalho->sectionSize(n - 1));
                    // One narrow row is enough to fail, and stopping here keeps the message short.
                    break;
                }
            }
        }
        // Runs with or without problems, otherwise the opening call would stay blocked.
        dialogo->reject();
    });
    if (qual == QLatin1String("imovel"))
        Imoveis::escolher(&ficha, QStringLiteral("Escolher o imóvel do contrato"));
    else if (qual == QLatin1String("pessoa"))
        EscolherPessoa::escolher(&ficha, QStringLiteral("Escolher o locatário"), 0, QString());
    else
        DocumentosView::escolherRegistro(&ficha, QStringLiteral("Documento de um contrato"),
                                         QStringLiteral("Escolha o contrato:"),
                                         {QStringLiteral("Contrato"), QStringLiteral("Início"), QStringLiteral("Situação")},
                                         {{1, {QStringLiteral("Contrato nº 1 — ") + kNomeLongo + QStringLiteral(" — ") + kRuaLonga,
                                               QStringLiteral("10/01/2026"), QStringLiteral("Ativo")}}});
    // Comes before the check of the list, which says nothing if the callback did not run.
    QVERIFY(abriu);
    QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(QStringLiteral("; "))));
}

int main(int argc, char *argv[]) { return rodarNaTela<TstEscolhasNaTela>(argc, argv, 1366, 768); }

#include "tst_escolhasnatela.moc"

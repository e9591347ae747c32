/*
 * Lets the user edit one monthly charge in a modal form, and turns a charge into the four texts of
 * its table row. The form is filled from the caller's record, the dates and the value are checked
 * when OK is pressed, and the record is written only after the dialog is accepted. Until then the
 * record is only read, so cancelling leaves it as it was. The widgets belong to the dialog, which
 * lives on the stack for the duration of the call.
 */
#include "contratos/EncargoDialog.h"
#include "comuns/SufixoDaContagem.h"
#include "comuns/Dinheiro.h"

#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/TextoPuro.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Itens que a geração do mês e o encerramento lançam por conta própria: não são cobrança mensal a mais
bool tipoOferecido(const QString &codigo)
{
    return codigo != QLatin1String("aluguel") && codigo != QLatin1String("fundo_reserva")
           && codigo != QLatin1String("multa");
}

// Turns a stored month into a date for the date field: "2027-03" becomes 2027-03-01. Empty or
// unreadable text falls back to the first day of the current month.
QDate primeiroDiaDoMes(const QString &competencia)
{
    const QDate d = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return d;
    const QDate hoje = QDate::currentDate();
    return QDate(hoje.year(), hoje.month(), 1);
}

} // namespace

bool EncargoDialog::editar(QWidget *pai, Lancamentos::Encargo *encargo, bool nova)
{
    // A null record returns the same false as a cancelled dialog.
    if (!encargo)
        return false;

    QDialog dlg(pai);
    dlg.setWindowTitle(nova ? QStringLiteral("Incluir cobrança mensal") : QStringLiteral("Mudar cobrança mensal"));
    dlg.setModal(true);
    auto *form = new QFormLayout(&dlg);

    auto *nota = new QLabel(QStringLiteral("Cobrada todo mês junto com o aluguel (mesmo vencimento, mesmo aviso e PIX), "
                                           "inteira, a partir do mês escolhido."),
                            &dlg);
    nota->setWordWrap(true);
    form->addRow(nota);

    auto *tipo = new QComboBox(&dlg);
    tipo->setObjectName(QStringLiteral("tipo"));
    for (const auto &par : Lancamentos::tipos())
        if (tipoOferecido(par.first))
            tipo->addItem(par.second, par.first);
    // Um item que não é mais oferecido (inativo) abre no primeiro da lista
    tipo->setCurrentIndex(qMax(0, tipo->findData(encargo->tipo)));
    form->addRow(QStringLiteral("Tipo:"), tipo);

    auto *descricao = new QLineEdit(encargo->descricao, &dlg);
    descricao->setObjectName(QStringLiteral("descricao"));
    descricao->setPlaceholderText(QStringLiteral("ex.: IPTU 2027, Porto Seguro, Assistência Premium"));
    form->addRow(QStringLiteral("Descrição:"), descricao);

    auto *valor = new CampoValor(&dlg);
    valor->setObjectName(QStringLiteral("valor"));
    valor->definirValor(encargo->valor);
    form->addRow(QStringLiteral("Valor por mês:"), valor);

    auto *inicio = new CampoData(primeiroDiaDoMes(encargo->inicio), &dlg);
    inicio->setObjectName(QStringLiteral("inicio"));
    inicio->setDisplayFormat(QStringLiteral("MM/yyyy"));
    inicio->setToolTip(QStringLiteral("A competência (mês) da primeira cobrança"));
    form->addRow(QStringLiteral("A partir de:"), inicio);

    auto *parcelas = new QSpinBox(&dlg);
    parcelas->setObjectName(QStringLiteral("parcelas"));
    parcelas->setRange(0, 360);
    SufixoDaContagem::ligar(parcelas, QStringLiteral(" parcela"), QStringLiteral(" parcelas"));
    parcelas->setSpecialValueText(QStringLiteral("todas (enquanto durar o contrato)"));
    // A stored count outside 0 to 360 opens at the nearest limit, so 400 shows as 360 and is saved
    // as 360 on OK.
    parcelas->setValue(qBound(0, encargo->parcelas, 360));
    parcelas->setToolTip(QStringLiteral("0 = todo mês, enquanto durar o contrato. Ex.: IPTU em 10 parcelas."));
    form->addRow(QStringLiteral("Parcelas:"), parcelas);

    auto *repassar = new QComboBox(&dlg);
    repassar->setObjectName(QStringLiteral("repassar"));
    // The owner must stay at position 0 and the agency at 1: the initial choice and the type
    // handler select by position, while saving reads the bool stored in the item.
    repassar->addItem(QStringLiteral("o proprietário (entra no repasse)"), true);
    repassar->addItem(QStringLiteral("a imobiliária (não entra no repasse)"), false);
    repassar->setCurrentIndex(encargo->repassar ? 0 : 1);
    repassar->setToolTip(QStringLiteral("Ex.: o IPTU vai para o proprietário; o seguro incêndio e a assistência ficam com "
                                        "a imobiliária, que paga a seguradora ou presta o serviço"));
    form->addRow(QStringLiteral("O dinheiro fica com:"), repassar);

    auto *botoes = new QDialogButtonBox(&dlg);
    QPushButton *ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    form->addRow(botoes);

    // Só a troca de tipo feita pelo usuário muda com quem fica o dinheiro: ao abrir, vale o que foi gravado
    QObject::connect(tipo, &QComboBox::currentIndexChanged, &dlg, [tipo, repassar]() {
        const bool proprietario = Lancamentos::tipoFicaComProprietario(tipo->currentData().toString());
        repassar->setCurrentIndex(proprietario ? 0 : 1);
    });
    // accept() is reached only when both checks pass; each early return leaves the form open with
    // what was typed.
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dlg, [&dlg, valor]() {
        if (!CampoData::conferirDatas(&dlg))
            return;
        // Compared in whole cents, so zero and negative amounts are refused and one cent is the
        // smallest accepted.
        if (valor->centavos() <= 0) {
            TextoPuro::informar(&dlg, QStringLiteral("Cobrança mensal"), QStringLiteral("Digite o valor por mês."));
            valor->setFocus();
            return;
        }
        dlg.accept();
    });
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);

    if (dlg.exec() != QDialog::Accepted)
        return false;

    // With no type on offer the list has no current item (index -1) and the record keeps the type
    // it had.
    if (tipo->currentIndex() >= 0)
        encargo->tipo = tipo->currentData().toString();
    // Also collapses inner runs of spaces: "  IPTU   2027 " is stored as "IPTU 2027".
    encargo->descricao = descricao->text().simplified();
    // Cents back to reais: 12345 becomes 123.45.
    encargo->valor = double(valor->centavos()) / 100.0;
    // Only year and month are kept; whatever day the field holds is dropped.
    encargo->inicio = inicio->date().toString(QStringLiteral("yyyy-MM"));
    encargo->parcelas = parcelas->value();
    encargo->repassar = repassar->currentData().toBool();
    return true;
}

QStringList EncargoDialog::textosDaLinha(const Lancamentos::Encargo &encargo)
{
    const QString nome = Lancamentos::nomeDoTipo(encargo.tipo);
    const QString descricao = encargo.descricao.trimmed();
    // The type name stands alone when the description is empty or repeats it exactly; otherwise,
    // with a type named "IPTU", the description "cota única" gives "IPTU — cota única".
    const QString cobranca = descricao.isEmpty() || descricao == nome ? nome : nome + QStringLiteral(" — ") + descricao;
    const QString valor = Dinheiro::reais(encargo.valor);
    const QString quando = (encargo.inicio.isEmpty() ? QStringLiteral("desde o início")
                                                     : QStringLiteral("a partir de ") + Lancamentos::competenciaBr(encargo.inicio))
                           + QStringLiteral(", ") + Lancamentos::descreverParcelas(encargo);
    const QString ficaCom = encargo.repassar ? QStringLiteral("o proprietário") : QStringLiteral("a imobiliária");
    return {cobranca, valor, quando, ficaCom};
}

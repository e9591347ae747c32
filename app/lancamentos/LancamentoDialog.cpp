/*
 * Builds the form that edits one charge and hands back the edited record, without writing to the
 * database. The constructor copies the caller's record into m_lanc and fills the widgets from it.
 * Payer and property are changed in m_lanc as soon as they are picked, while type, description,
 * value and due date stay in their widgets until resultado() reads them. accept() holds the dialog
 * open until the required fields are filled, so resultado() is meant to be read after the dialog
 * has been accepted.
 */
#include "lancamentos/LancamentoDialog.h"

#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// Works on a copy of the record, so cancelling leaves the caller's own untouched. An id above 0
// only changes the window title here; the fields are the same for a new charge and an existing
// one.
LancamentoDialog::LancamentoDialog(const Lancamentos::Lancamento &lancamento, QWidget *parent)
    : QDialog(parent)
    , m_lanc(lancamento)
{
    setWindowTitle(m_lanc.id > 0 ? QStringLiteral("Alterar lançamento") : QStringLiteral("Novo lançamento"));
    auto *layout = new QVBoxLayout(this);
    // Keeps the window from being shrunk below what the rows need, while still letting it grow.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto *cabecalho = new QLabel(
        QStringLiteral("Competência <b>%1</b>.").arg(Lancamentos::competenciaPorExtenso(m_lanc.competencia)), this);
    cabecalho->setTextFormat(Qt::RichText);
    layout->addWidget(cabecalho);

    auto *form = new QFormLayout;
    layout->addLayout(form);

    auto *linhaPessoa = new QHBoxLayout;
    m_pessoa = new QLabel(this);
    m_pessoa->setObjectName(QStringLiteral("pessoa"));
    m_pessoa->setMinimumWidth(320);
    TextoPuro::rotulo(m_pessoa, m_lanc.id_pessoa > 0 ? EscolherPessoa::nomeComDocumento(int(m_lanc.id_pessoa))
                                           : QStringLiteral("(escolha)"));
    auto *escolherPessoa = new QPushButton(QStringLiteral("Escolher..."), this);
    escolherPessoa->setObjectName(QStringLiteral("escolherPessoa"));
    linhaPessoa->addWidget(m_pessoa, 1);
    linhaPessoa->addWidget(escolherPessoa);
    form->addRow(QStringLiteral("Quem paga:"), linhaPessoa);
    connect(escolherPessoa, &QPushButton::clicked, this, [this] {
        const int id = EscolherPessoa::escolher(this, QStringLiteral("Quem paga este lançamento"), 0, QString());
        // Only a positive id replaces the payer; otherwise the earlier choice and its label both
        // stay.
        if (id > 0) {
            m_lanc.id_pessoa = id;
            TextoPuro::rotulo(m_pessoa, EscolherPessoa::nomeComDocumento(id));
        }
    });

    auto *linhaImovel = new QHBoxLayout;
    m_imovel = new QLabel(this);
    m_imovel->setObjectName(QStringLiteral("imovel"));
    TextoPuro::rotulo(m_imovel, m_lanc.id_imovel > 0 ? Imoveis::descricao(int(m_lanc.id_imovel)) : QStringLiteral("(nenhum)"));
    auto *escolherImovel = new QPushButton(QStringLiteral("Escolher..."), this);
    escolherImovel->setObjectName(QStringLiteral("escolherImovel"));
    auto *tirar = new QPushButton(QStringLiteral("Tirar"), this);
    linhaImovel->addWidget(m_imovel, 1);
    linhaImovel->addWidget(escolherImovel);
    linhaImovel->addWidget(tirar);
    form->addRow(QStringLiteral("Imóvel:"), linhaImovel);
    connect(escolherImovel, &QPushButton::clicked, this, [this] {
        const int id = Imoveis::escolher(this, QStringLiteral("Imóvel do lançamento"));
        if (id > 0) {
            m_lanc.id_imovel = id;
            TextoPuro::rotulo(m_imovel, Imoveis::descricao(id));
        }
    });
    connect(tirar, &QPushButton::clicked, this, [this] {
        // Zero means no property. accept() does not ask for one, so a charge can be saved this
        // way.
        m_lanc.id_imovel = 0;
        m_imovel->setText(QStringLiteral("(nenhum)"));
    });

    m_tipo = new QComboBox(this);
    const auto tipos = Lancamentos::tipos();
    int escolhido = 0;
    for (int i = 0; i < tipos.size(); ++i) {
        // The name is what shows and the code goes along as item data, which resultado() reads
        // back as the type.
        m_tipo->addItem(tipos.at(i).second, tipos.at(i).first);
        if (tipos.at(i).first == m_lanc.tipo)
            escolhido = i;
    }
    // With an empty catalogue there is nothing to select, hence -1.
    m_tipo->setCurrentIndex(tipos.isEmpty() ? -1 : escolhido);
    form->addRow(QStringLiteral("Tipo:"), m_tipo);

    m_descricao = new QLineEdit(m_lanc.descricao, this);
    m_descricao->setPlaceholderText(QStringLiteral("ex.: IPTU parcela 3/10, conta de água de outubro"));
    form->addRow(QStringLiteral("Descrição:"), m_descricao);

    m_valor = new CampoValor(this);
    // O negativo gravado abre como R$ 0,00 e precisa ser digitado de novo
    const double inicial = m_lanc.valor > 0 ? m_lanc.valor : 0.0;
    m_valor->definirCentavos(Dinheiro::centavos(inicial));
    form->addRow(QStringLiteral("Valor:"), m_valor);

    // Um lançamento sem vencimento (vindo da rede ou de uma importação) aparece sem data e a pede ao salvar,
    // em vez de ganhar hoje (ou 14/09/1752) sem ninguém escolher
    m_vencimento = new CampoData(this);
    m_vencimento->setCalendarPopup(true);
    m_vencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_vencimento->definir(m_lanc.vencimento);
    form->addRow(QStringLiteral("Vencimento:"), m_vencimento);

    auto *botoes = new QDialogButtonBox(this);
    botoes->addButton(QStringLiteral("Salvar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // accept() is virtual, so this connection runs the override below with its checks, not the
    // plain QDialog one.
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);
}

// Each failed check returns before QDialog::accept(), which is what closes the dialog, so what was
// typed is kept. One problem is reported at a time, in the order of the checks.
void LancamentoDialog::accept()
{
    if (!CampoData::conferirDatas(this))
        return;
    if (m_lanc.id_pessoa < 1) {
        TextoPuro::avisar(this, QStringLiteral("Lançamento"), QStringLiteral("Escolha quem paga."));
        return;
    }
    // Compared in whole cents, so 0,01 is the smallest value that passes.
    if (m_valor->centavos() <= 0) {
        TextoPuro::avisar(this, QStringLiteral("Lançamento"), QStringLiteral("Preencha o valor."));
        m_valor->setFocus();
        return;
    }
    if (m_vencimento->vazio()) {
        TextoPuro::avisar(this, QStringLiteral("Lançamento"), QStringLiteral("Preencha o vencimento."));
        m_vencimento->setFocus();
        return;
    }
    QDialog::accept();
}

Lancamentos::Lancamento LancamentoDialog::resultado() const
{
    // Starting from m_lanc carries over what the form does not show, such as the id, contract,
    // unit share and status.
    Lancamentos::Lancamento l = m_lanc;
    l.tipo = m_tipo->currentData().toString();
    l.descricao = m_descricao->text().trimmed();
    // A description of only spaces also counts as empty after trimming. For a type named "IPTU" in
    // 2025-03 the text becomes "IPTU 03/2025".
    if (l.descricao.isEmpty())
        l.descricao = m_tipo->currentText() + QLatin1Char(' ') + Lancamentos::competenciaBr(l.competencia);
    // Cents go back to the record's decimal value: 123456 becomes 1234.56.
    l.valor = static_cast<double>(m_valor->centavos()) / 100.0;
    l.vencimento = m_vencimento->data();
    return l;
}

/*
 * Lays out an address form and exchanges its content with a record as a string map. definir writes
 * the map into the line edits, the user or a CEP search changes them, and valores reads them back
 * trimmed; limpar and vazio are built on those two. A text change in any of the seven fields goes
 * out as mudou. The search itself is a static method that works on field pointers, so a form with
 * another layout can use it too; its answer arrives later, in a callback that first checks that
 * the owner still exists.
 */
#include "comuns/EnderecoWidget.h"
#include "comum/digitos/OndrelDigitos.h"
#include "comuns/TextoPuro.h"

#include "comuns/CepLookup.h"
#include "comuns/Fmt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace {
// Shared by the constructor and the search callback, which puts this label back after
// "Buscando...".
const QString textoBuscar = QStringLiteral("Buscar endereço");
}

EnderecoWidget::EnderecoWidget(bool comComplemento, QWidget *parent)
    : QWidget(parent), m_rede(new QNetworkAccessManager(this)), m_cep(new QLineEdit(this)),
      m_buscar(new QPushButton(textoBuscar, this)), m_endereco(new QLineEdit(this)), m_nr(new QLineEdit(this)),
      m_complemento(new QLineEdit(this)), m_bairro(new QLineEdit(this)), m_cidade(new QLineEdit(this)),
      m_uf(new QLineEdit(this)), m_comComplemento(comComplemento)
{
    m_cep->setMaximumWidth(120);
    m_buscar->setToolTip(QStringLiteral("Preenche rua, bairro, cidade e UF pelo CEP (Correios)"));
    m_nr->setMaximumWidth(90);
    m_complemento->setPlaceholderText(QStringLiteral("ex.: apto 201, bloco B, sala 3"));
    m_uf->setMaximumWidth(50);
    m_uf->setMaxLength(2);
    m_uf->setPlaceholderText(QStringLiteral("UF"));

    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto *linhaCep = new QHBoxLayout;
    linhaCep->addWidget(m_cep);
    linhaCep->addWidget(m_buscar);
    linhaCep->addStretch();
    form->addRow(QStringLiteral("CEP:"), linhaCep);

    form->addRow(QStringLiteral("Endereço:"), m_endereco);

    auto *linhaNr = new QHBoxLayout;
    linhaNr->addWidget(m_nr);
    linhaNr->addSpacing(12);
    auto *rotuloComplemento = new QLabel(QStringLiteral("Complemento:"), this);
    linhaNr->addWidget(rotuloComplemento);
    linhaNr->addWidget(m_complemento, 1);
    // The complement field is created even when it is not wanted and is only hidden, so the loops
    // over the fields and campoComplemento() need no null check.
    if (!comComplemento) {
        rotuloComplemento->hide();
        m_complemento->hide();
        linhaNr->addStretch();
    }
    form->addRow(QStringLiteral("Número:"), linhaNr);

    form->addRow(QStringLiteral("Bairro:"), m_bairro);

    auto *linhaCidade = new QHBoxLayout;
    linhaCidade->addWidget(m_cidade, 1);
    linhaCidade->addWidget(m_uf, 0);
    form->addRow(QStringLiteral("Cidade:"), linhaCidade);

    // textEdited fires for typing but not for setText, so values loaded by definir are not masked
    // here.
    connect(m_cep, &QLineEdit::textEdited, this, [this]() { Fmt::formatCep(m_cep); });
    // setText sends the caret to the end, so its position is saved and put back; otherwise typing
    // before the second letter would jump. Signals are blocked so that the rewrite emits no
    // textChanged of its own.
    connect(m_uf, &QLineEdit::textEdited, this, [this]() {
        const int pos = m_uf->cursorPosition();
        const bool antes = m_uf->blockSignals(true);
        m_uf->setText(m_uf->text().toUpper());
        m_uf->setCursorPosition(pos);
        m_uf->blockSignals(antes);
    });
    connect(m_buscar, &QPushButton::clicked, this, [this]() { buscarCep(); });
    // textChanged also fires for setText, so definir, limpar and the CEP search emit mudou too,
    // once for each field whose text really changes.
    for (QLineEdit *campo : {m_cep, m_endereco, m_nr, m_complemento, m_bairro, m_cidade, m_uf})
        connect(campo, &QLineEdit::textChanged, this, &EnderecoWidget::mudou);
}

QMap<QString, QString> EnderecoWidget::valores() const
{
    QMap<QString, QString> v;
    v.insert(QStringLiteral("cep"), m_cep->text().trimmed());
    v.insert(QStringLiteral("endereco"), m_endereco->text().trimmed());
    v.insert(QStringLiteral("nr"), m_nr->text().trimmed());
    // Without the complement the key stays in the map with an empty value, even if definir put a
    // text in the hidden field.
    v.insert(QStringLiteral("complemento"), m_comComplemento ? m_complemento->text().trimmed() : QString());
    v.insert(QStringLiteral("bairro"), m_bairro->text().trimmed());
    v.insert(QStringLiteral("cidade"), m_cidade->text().trimmed());
    v.insert(QStringLiteral("uf"), m_uf->text().trimmed().toUpper());
    return v;
}

// A key missing from the map clears its field, because value() then gives an empty string. limpar
// relies on this, and a partial map therefore does not keep the other fields as they were.
void EnderecoWidget::definir(const QMap<QString, QString> &valores)
{
    m_cep->setText(valores.value(QStringLiteral("cep")));
    m_endereco->setText(valores.value(QStringLiteral("endereco")));
    m_nr->setText(valores.value(QStringLiteral("nr")));
    m_complemento->setText(valores.value(QStringLiteral("complemento")));
    m_bairro->setText(valores.value(QStringLiteral("bairro")));
    m_cidade->setText(valores.value(QStringLiteral("cidade")));
    m_uf->setText(valores.value(QStringLiteral("uf")));
}

void EnderecoWidget::limpar() { definir({}); }

// Asks valores() rather than the fields, so a field with only spaces counts as empty and a hidden
// complement does not count.
bool EnderecoWidget::vazio() const
{
    const QMap<QString, QString> v = valores();
    for (const QString &texto : v)
        if (!texto.isEmpty())
            return false;
    return true;
}

void EnderecoWidget::setSomenteLeitura(bool somenteLeitura)
{
    // Kept in a member because a search may still be waiting for its answer: the callback reads it
    // then to decide whether the button may be enabled again.
    m_somenteLeitura = somenteLeitura;
    for (QLineEdit *campo : {m_cep, m_endereco, m_nr, m_complemento, m_bairro, m_cidade, m_uf})
        campo->setReadOnly(somenteLeitura);
    m_buscar->setEnabled(!somenteLeitura);
}

void EnderecoWidget::definirExemploComplemento(const QString &exemplo) { m_complemento->setPlaceholderText(exemplo); }

// Returns the field to be corrected, or nullptr when all is well; erro may be null and is left
// untouched on success.
QWidget *EnderecoWidget::campoInvalido(QString *erro) const
{
    const QString uf = m_uf->text().trimmed().toUpper();
    if (!uf.isEmpty() && !Fmt::validUf(uf)) {
        if (erro)
            *erro = QStringLiteral("A UF não existe (ex.: SC, PR, RS).");
        return m_uf;
    }
    return nullptr;
}

void EnderecoWidget::buscarCep()
{
    buscarCep(this, m_rede, {m_cep, m_buscar, m_endereco, m_nr, m_bairro, m_cidade, m_uf},
              [this]() { return !m_somenteLeitura; });
}

void EnderecoWidget::buscarCep(QWidget *dono, QNetworkAccessManager *rede, const CamposDoCep &campos,
                               const std::function<bool()> &liberado)
{
    // Counts digits only, so the mask does not matter: "12.345-678" has 8 and passes.
    if (OndrelDigitos::soDigitos(campos.cep->text()).size() != 8) {
        TextoPuro::informar(dono, QStringLiteral("CEP"), QStringLiteral("Digite o CEP completo (8 números)."));
        campos.cep->setFocus();
        return;
    }
    // Disabled until the answer comes, so a second click cannot start another search meanwhile.
    campos.buscar->setEnabled(false);
    campos.buscar->setText(QStringLiteral("Buscando..."));
    // Os campos são filhos de `dono`: vivos enquanto ele vive
    QPointer<QWidget> guarda(dono);
    // campos and liberado are captured by copy, since the caller's arguments may be gone when the
    // answer arrives.
    CepLookup::buscar(rede, campos.cep->text(), [guarda, campos, liberado](const QJsonObject &resposta) {
        if (!guarda)
            return;
        // The button is restored before the answer is examined, so the failure path, which returns
        // early, also leaves it usable. An empty liberado means it is enabled again without
        // asking.
        campos.buscar->setText(textoBuscar);
        campos.buscar->setEnabled(liberado ? liberado() : true);
        if (resposta.isEmpty() || resposta.contains(QStringLiteral("erro"))) {
            TextoPuro::informar(guarda, QStringLiteral("CEP"),
                                     QStringLiteral("CEP não encontrado. Preencha o endereço à mão."));
            return;
        }
        // A key absent from the answer reads as an empty string, so it clears whatever the field
        // held.
        campos.endereco->setText(resposta.value(QStringLiteral("logradouro")).toString());
        campos.bairro->setText(resposta.value(QStringLiteral("bairro")).toString());
        campos.cidade->setText(resposta.value(QStringLiteral("localidade")).toString());
        campos.uf->setText(resposta.value(QStringLiteral("uf")).toString());
        campos.nr->setFocus();
    });
}

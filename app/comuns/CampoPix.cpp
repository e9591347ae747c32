/*
 * Pairs a type selector with a key text box and reports changes of either through one signal. The
 * key decides whether there is anything to read: while it is blank after trimming, the type reads
 * as empty and validation passes. Otherwise the code stored with the selected item picks the rule
 * that normalises the key.
 */
#include "comuns/CampoPix.h"

#include "comum/pix/OndrelPix.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

CampoPix::CampoPix(QWidget *parent)
    : QWidget(parent), m_tipo(new QComboBox(this)), m_chave(new QLineEdit(this))
{
    auto *linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    for (OndrelPix::TipoChave t :
         {OndrelPix::Cpf, OndrelPix::Cnpj, OndrelPix::Celular, OndrelPix::Email, OndrelPix::Aleatoria})
        m_tipo->addItem(OndrelPix::nomeDoTipo(t), OndrelPix::codigoDoTipo(t));
    linha->addWidget(m_tipo, 0);
    m_chave->setPlaceholderText(QStringLiteral("deixe em branco para cobrar sem PIX"));
    m_chave->setToolTip(QStringLiteral(
        "A chave PIX da conta que recebe. Vai no botão \"Pagar com PIX\" dos avisos de cobrança."));
    linha->addWidget(m_chave, 1);
    // Connected after the items are added, since the first item added changes the current index
    // and would already emit mudou.
    connect(m_tipo, &QComboBox::currentIndexChanged, this, &CampoPix::mudou);
    connect(m_chave, &QLineEdit::textChanged, this, &CampoPix::mudou);
}

void CampoPix::definir(const QString &codigoTipo, const QString &chave)
{
    // The match is exact and case-sensitive; -1 for an unknown code falls back to index 0, the
    // first type added.
    const int i = m_tipo->findData(codigoTipo, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_tipo->setCurrentIndex(i < 0 ? 0 : i);
    m_chave->setText(chave);
}

QString CampoPix::chave() const { return m_chave->text().trimmed(); }

QString CampoPix::tipo() const { return chave().isEmpty() ? QString() : m_tipo->currentData().toString(); }

bool CampoPix::validar(QString *normalizada, QString *erro) const
{
    if (chave().isEmpty()) {
        if (normalizada)
            normalizada->clear();
        return true;
    }
    const OndrelPix::TipoChave t = OndrelPix::tipoDoCodigo(m_tipo->currentData().toString());
    const QString canonica = OndrelPix::normalizarChave(t, chave(), erro);
    // An empty canonical form is the failure signal, so on failure normalizada is cleared too.
    // With a blank key, erro is left untouched.
    if (normalizada)
        *normalizada = canonica;
    return !canonica.isEmpty();
}

#include "nfse/NfseView.h"

#include "comuns/TelaIndisponivel.h"

#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

// Ponto de extensão: a tela de notas chega com a emissão de notas fiscais.
NfseView::NfseView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(TelaIndisponivel::texto(), this));
}

bool NfseView::escolherCondominio(int grupoEmissor)
{
    m_emissor = grupoEmissor;
    return true;
}

void NfseView::configurar()
{
    QMessageBox::information(this, QStringLiteral("Nota fiscal"),
                             QStringLiteral("A configuração da nota fiscal ainda não está disponível nesta versão do tarvelo."));
}

void NfseView::testarCertificado()
{
    QMessageBox::information(this, QStringLiteral("Nota fiscal"),
                             QStringLiteral("O teste do certificado ainda não está disponível nesta versão do tarvelo."));
}

#include "rede/EntrarRedeDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: a entrada na rede chega com o subsistema de rede; até lá o diálogo só avisa
// e termina rejeitado.
EntrarRedeDialog::EntrarRedeDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Entrar na rede da imobiliária"));
    auto *layout = new QVBoxLayout(this);
    auto *texto = new QLabel(QStringLiteral("Entrar na rede da imobiliária ainda não está disponível nesta versão do tarvelo."),
                             this);
    texto->setWordWrap(true);
    layout->addWidget(texto);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

#include "backup/RecuperacaoDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: a recuperação chega com o subsistema de backup; até lá o diálogo só avisa.
RecuperacaoDialog::RecuperacaoDialog(int modo, QWidget *parent)
    : QDialog(parent), m_modo(modo)
{
    setWindowTitle(QStringLiteral("Recuperar os meus dados"));
    auto *layout = new QVBoxLayout(this);
    auto *texto = new QLabel(QStringLiteral("A recuperação dos dados pelo backup na nuvem ainda não está disponível nesta "
                                            "versão do tarvelo."),
                             this);
    texto->setWordWrap(true);
    layout->addWidget(texto);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

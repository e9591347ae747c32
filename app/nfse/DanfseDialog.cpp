#include "nfse/DanfseDialog.h"

// Provisório: a janela do DANFSe chega com o núcleo completo.
DanfseDialog::DanfseDialog(int idNota, QWidget *parent)
    : QDialog(parent), m_idNota(idNota)
{
    setWindowTitle(QStringLiteral("Nota fiscal"));
}

DanfseDialog::~DanfseDialog() = default;

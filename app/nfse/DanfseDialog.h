#pragma once

#include <QDialog>

#include "comum/nfse/Danfse.h"

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;

// A impressão (DANFSe) de uma nota: mostra, abre, salva, manda por e-mail e abre a consulta pública
class DanfseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DanfseDialog(int idNota, QWidget *parent = nullptr);
    ~DanfseDialog() override;

private:
    int m_idNota = 0;
};

#pragma once

#include "comum/avisos/TesteAviso.h"

#include <QDialog>
#include <QMap>
#include <QString>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

// "Teste dos avisos": a prévia (pedida ao servidor 500 ms depois da última edição, sem enviar) e o envio de
// teste de verdade, para o celular ou o e-mail dados.
class TesteAvisoDialog : public QDialog
{
    Q_OBJECT
public:
    TesteAvisoDialog(const TesteAviso::Produto &produto, const QString &celular, const QString &email,
                     QWidget *parent = nullptr);
    ~TesteAvisoDialog() override;

private:
    TesteAviso::Produto m_produto;
};

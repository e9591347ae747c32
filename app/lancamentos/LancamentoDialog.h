#pragma once

#include "lancamentos/Lancamentos.h"

#include <QDialog>

class CampoValor;
class QComboBox;
class CampoData;
class QDateEdit;
class QLabel;
class QLineEdit;

// O editor de um lançamento avulso (novo) ou em aberto (alterar): pagador, imóvel, tipo, descrição,
// valor e vencimento. Só confere; quem chama grava.
class LancamentoDialog : public QDialog
{
    Q_OBJECT
public:
    LancamentoDialog(const Lancamentos::Lancamento &lancamento, QWidget *parent = nullptr);

    // Os valores do diálogo; a descrição vazia vira o nome do tipo e a competência "MM/yyyy"
    Lancamentos::Lancamento resultado() const;

    void accept() override;

private:
    Lancamentos::Lancamento m_lanc;
    QLabel *m_pessoa = nullptr;
    QLabel *m_imovel = nullptr;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_descricao = nullptr;
    CampoValor *m_valor = nullptr;
    CampoData *m_vencimento = nullptr;
};

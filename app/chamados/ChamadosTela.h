#pragma once

#include "pessoas/PessoasView.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Diálogos dos chamados e do portal abertos de outras telas.
namespace ChamadosTela {

// O diálogo "Acesso ao portal": o link pessoal do inquilino (do contrato dado) ou do proprietário
void darAcessoAoPortal(QWidget *pai, int idPessoa, int idContrato, bool comoInquilino);

// O que a aba "Portal" da ficha da pessoa pede aos chamados (registrado na partida)
PessoasView::Portal portalDaPessoa();

} // namespace ChamadosTela

// O diálogo "Acesso ao portal": quem recebe o link, como vai, os acessos ativos e a revogação
class AcessoPortalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AcessoPortalDialog(QWidget *pai = nullptr);

    // Pessoa já escolhida (da ficha da pessoa): inquilino do contrato dado ou proprietário
    void predefinir(int idPessoa, int idContrato, bool comoInquilino);
    int pessoa() const { return m_pessoa; }
    int contrato() const { return m_contrato; }

    void atualizarAcessos();
    void escolher();
    void trocarPapel();
    void darAcesso();
    void revogar();

private:
    int m_pessoa = 0;
    int m_contrato = 0;
    QRadioButton *m_inquilino = nullptr;
    QRadioButton *m_proprietario = nullptr;
    QLabel *m_nome = nullptr;
    QComboBox *m_envio = nullptr;
    QLineEdit *m_link = nullptr;
    QPushButton *m_copiar = nullptr;
    QLabel *m_situacao = nullptr;
    QPushButton *m_revogar = nullptr;
    QPushButton *m_dar = nullptr;
};

/*
 * Declares the screen for one maintenance request, with its editing, note, conclusion and
 * reopening actions. It holds one record in memory beside an editing flag, and plugs into the base
 * screen through two overrides.
 */
#pragma once

#include "chamados/Chamados.h"
#include "comuns/TelaBase.h"

// Forward declarations are enough because the class holds only pointers to these widgets; code
// that uses their members needs the real headers.
class QComboBox;
class CampoData;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// A ficha de um chamado: o pedido, o andamento, a conclusão e o portal
class ChamadoFicha : public TelaBase
{
    Q_OBJECT
public:
    explicit ChamadoFicha(QWidget *parent = nullptr);

    void abrir(qint64 id);
    QString titulo() const;
    void mostrar();
    QString valores() const;
    void travar(bool travado);
    bool fichaMudou() const;
    bool salvar();
    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override;

    // Hands out a reference to the member, not a copy: it follows whatever the screen loads next
    // and must not outlive the widget.
    const Chamados::Chamado &chamado() const { return m_chamado; }
    bool editando() const { return m_editando; }

public Q_SLOTS:
    void atualizarBotoes();
    void anotar();
    void concluir();
    void reabrir();
    void pedirAutorizacao();

Q_SIGNALS:
    void mudou();

private:
    void escolherImovel();
    void escolherSolicitante();
    void liberar();
    void cancelarEdicao();
    void mostrarPortalEAndamento();

    Chamados::Chamado m_chamado;
    // False at the start, so a newly built screen is not in edit mode.
    bool m_editando = false;
    QString m_retrato;

    // The null initialisers give the pointers a defined value before they are assigned.
    QLabel *m_titulo = nullptr;
    QLabel *m_imovel = nullptr;
    QPushButton *m_btImovel = nullptr;
    QLabel *m_solicitante = nullptr;
    QPushButton *m_btSolicitante = nullptr;
    QComboBox *m_categoria = nullptr;
    QComboBox *m_prioridade = nullptr;
    QPlainTextEdit *m_problema = nullptr;
    QComboBox *m_situacao = nullptr;
    CampoData *m_agendado = nullptr;
    QLineEdit *m_prestador = nullptr;
    QLabel *m_conclusao = nullptr;
    QPushButton *m_anotar = nullptr;
    QPushButton *m_concluir = nullptr;
    QPushButton *m_reabrir = nullptr;
    QLabel *m_portal = nullptr;
    QPushButton *m_fotos = nullptr;
    QPushButton *m_autorizacao = nullptr;
    QListWidget *m_andamento = nullptr;
    QHBoxLayout *m_barra = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_salvar = nullptr;
};

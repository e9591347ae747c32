#pragma once

#include "imoveis/Imoveis.h"

#include <QString>
#include <QWidget>

class CampoValor;
class EnderecoWidget;
class NfseView;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// A ficha de um prédio, condomínio ou loteamento, com as abas da cobrança das cotas, do recebimento,
// da nota fiscal e dos lotes. Lê e devolve um Imoveis::Grupo; quem grava é a tela que a coordena.
class FichaGrupo : public QWidget
{
    Q_OBJECT
public:
    enum Aba { AbaDados = 0, AbaCobranca = 1, AbaRecebimento = 2, AbaNota = 3, AbaLotes = 4 };

    explicit FichaGrupo(QWidget *parent = nullptr);

    // O grupo guardado (id > 0) ou uma ficha em branco (id 0)
    void mostrar(int id, const Imoveis::Grupo &grupo);
    void limpar();
    Imoveis::Grupo grupo() const;
    QString tipoNaFicha() const;
    void travar(bool travada);
    // O primeiro problema que impede gravar (vazio = nenhum), com o campo a corrigir
    QString conferir(QWidget **foco) const;
    // A multa acima do limite do Código Civil pergunta; "Não" mostra a aba da cobrança
    bool confirmarMulta();
    void mostrarAba(Aba aba);
    void focarNome();
    void mostrarResumos();
    void atualizarBotoesDosLotes();

signals:
    // Qualquer campo mudou (os botões da tela se refazem)
    void mudou();
    // "Cadastrar um imóvel neste prédio" (ou unidade, no condomínio)
    void pediuNovaUnidade(int idGrupo);
    // Lotes, planta ou desenho gravados direto (fora do Salvar da ficha)
    void gravouLotes();
    // Um lote cadastrado pelo botão da aba Dados
    void gravouLote();

private:
    void atualizarCampos();
    void atualizarContas();
    NfseView *telaDaNota();
    void acaoDosLotes(int qual);
    void abrirContasDeRecebimento();
    void cadastrarNoGrupo();

    int idAtual = 0;
    int idSindico = 0;
    bool m_travada = false;

    QTabWidget *m_abasGrupo = nullptr;
    QFormLayout *m_formGrupo = nullptr;
    QFormLayout *m_formCobranca = nullptr;
    QComboBox *m_tipoGrupo = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_matriculaGrupo = nullptr;
    QLineEdit *m_cnpj = nullptr;
    QWidget *m_linhaSindico = nullptr;
    QLabel *m_sindico = nullptr;
    QPushButton *m_escolherSindico = nullptr;
    QPushButton *m_tirarSindico = nullptr;
    EnderecoWidget *m_enderecoGrupo = nullptr;
    QPlainTextEdit *m_observacoesGrupo = nullptr;
    QPushButton *m_cadastrarNoGrupo = nullptr;
    QComboBox *m_modo = nullptr;
    QComboBox *m_divisao = nullptr;
    CampoValor *m_cotaPadrao = nullptr;
    QDoubleSpinBox *m_fundo = nullptr;
    QDoubleSpinBox *m_multa = nullptr;
    QDoubleSpinBox *m_juros = nullptr;
    QSpinBox *m_vencimento = nullptr;
    QLabel *m_resumoCobranca = nullptr;
    QLabel *m_recebeEm = nullptr;
    QPushButton *m_contas = nullptr;
    QLabel *m_resumoNota = nullptr;
    QPushButton *m_configurarNota = nullptr;
    QPushButton *m_testarCertificado = nullptr;
    QLabel *m_resumoLotes = nullptr;
    QPushButton *m_planta = nullptr;
    QPushButton *m_importarLotes = nullptr;
    QPushButton *m_importarDesenho = nullptr;
    QPushButton *m_limparDesenho = nullptr;
    QPushButton *m_limparTudo = nullptr;
    QLabel *m_dicaLotes = nullptr;
    NfseView *m_telaNota = nullptr;
};

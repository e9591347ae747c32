#pragma once

#include "comuns/TelaBase.h"
#include "crm/Crm.h"

#include <QList>

class CampoValor;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// A ficha do interessado: os dados e o perfil, o histórico (contatos e visitas) e os imóveis que
// combinam, mandados pelo WhatsApp de quem usa. Vive num FichaDialog.
class CrmFicha : public TelaBase
{
    Q_OBJECT
public:
    explicit CrmFicha(QWidget *parent = nullptr);

    void comecarNovo();
    void abrir(int id, bool alterar);
    void mostrar(int id);
    void limpar();
    Crm::Interessado lerFicha() const;
    bool salvar();
    void travar(bool travado);
    void atualizarBotoes();
    void mostrarCorretor();
    void mostrarHistorico();
    void mostrarSugestoes();
    // Registra um contato ou, com "visita", agenda uma visita
    void registrar(const QString &tipo);
    // Liga a edição como o "Alterar" da ficha (só com um interessado gravado)
    void liberarEdicao();

    QString tituloDaFicha() const;
    int idInteressado() const { return m_id; }
    bool editando() const { return m_editando; }
    // Em edição e com algum campo diferente do que havia quando a edição começou
    bool fichaMudou() const;

    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override;

Q_SIGNALS:
    void mudou();

private:
    void montarDados(QWidget *aba);
    void montarHistorico(QWidget *aba);
    void montarSugestoes(QWidget *aba);
    void mostrarMotivo();
    void escolherCorretor();
    void marcarFeito();
    void apagarRegistro();
    void mandarPeloWhatsApp();
    void abrirNoSite();
    void cancelar();
    int idDaLinhaDoHistorico() const;
    // Os valores que salvar gravaria, num texto só, para comparar com o retrato tirado ao começar a edição
    QString valores() const;
    void tirarRetrato();

    int m_id = 0;
    bool m_editando = false;
    QString m_retrato;
    int m_corretor = 0;
    Crm::Interessado m_interessado;
    QList<Crm::Sugestao> m_sugestoes;

    QLabel *m_titulo = nullptr;
    QTabWidget *m_abas = nullptr;
    QFormLayout *m_form = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_celular = nullptr;
    QLineEdit *m_email = nullptr;
    QComboBox *m_prefere = nullptr;
    QComboBox *m_origem = nullptr;
    QComboBox *m_negocio = nullptr;
    QComboBox *m_etapa = nullptr;
    QLineEdit *m_motivo = nullptr;
    QLabel *m_rotuloCorretor = nullptr;
    QPushButton *m_btCorretor = nullptr;
    QCheckBox *m_consentimento = nullptr;
    QPlainTextEdit *m_observacoes = nullptr;
    QListWidget *m_tipos = nullptr;
    QLineEdit *m_cidade = nullptr;
    QLineEdit *m_uf = nullptr;
    QLineEdit *m_bairros = nullptr;
    CampoValor *m_valorMin = nullptr;
    CampoValor *m_valorMax = nullptr;
    QSpinBox *m_quartos = nullptr;
    QSpinBox *m_vagas = nullptr;

    QTableWidget *m_historico = nullptr;
    QPushButton *m_btRegistrar = nullptr;
    QPushButton *m_btAgendar = nullptr;
    QPushButton *m_btFeito = nullptr;
    QPushButton *m_btApagar = nullptr;

    QLabel *m_infoSugestoes = nullptr;
    QTableWidget *m_tabelaSugestoes = nullptr;
    QPushButton *m_btWhatsApp = nullptr;
    QPushButton *m_btSite = nullptr;

    QHBoxLayout *m_barra = nullptr;
    QPushButton *m_btAlterar = nullptr;
    QPushButton *m_btCancelar = nullptr;
    QPushButton *m_btSalvar = nullptr;
};

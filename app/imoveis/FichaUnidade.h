#pragma once

#include "imoveis/Imoveis.h"

#include <QList>
#include <QString>
#include <QWidget>

class EnderecoWidget;
class QCheckBox;
class QComboBox;
class CampoData;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// A ficha de uma unidade: os campos, os proprietários e as características. Lê e devolve um
// Imoveis::Unidade; quem grava é a tela que a coordena.
class FichaUnidade : public QWidget
{
    Q_OBJECT
public:
    explicit FichaUnidade(QWidget *parent = nullptr);

    // Mostra a unidade guardada (o grupo dela entra na escolha mesmo inativo)
    void mostrar(const Imoveis::Unidade &unidade);
    // Ficha em branco para uma unidade nova, já no grupo dado (0 = avulsa)
    void limpar(int idGrupo);
    // O que a ficha mostra agora, como seria gravado
    Imoveis::Unidade unidade() const;
    void travar(bool travada);
    // O primeiro problema que impede gravar (vazio = nenhum), com o campo a corrigir
    QString conferir(QWidget **foco) const;
    int idGrupoEscolhido() const;
    void focarIdentificacao();

    // Proprietários na ficha
    void mostrarProprietarios(const Imoveis::Proprietarios &lista);
    Imoveis::Proprietarios proprietarios() const;
    // A regra da parte proposta para quem entra (a escolha da pessoa vem antes)
    void incluirProprietario(int idPessoa);

signals:
    // Qualquer campo mudou (os botões da tela se refazem)
    void mudou();

private:
    void preencherComboGrupos(int grupoDaUnidade);
    void atualizarCampos();
    void atualizarCamposDeVenda();
    void mostrarCaptador();
    void montarCaracteristicas(const QList<QString> &marcadas);
    QList<QString> caracteristicasMarcadas() const;
    void verNoMapa();
    void adicionarProprietario();
    void removerProprietario();

    bool m_travada = false;
    int idCaptador = 0;
    bool m_grupoEhCondominio = false;
    bool m_usaEnderecoDoGrupo = false;

    QComboBox *m_tipo = nullptr;
    QLineEdit *m_identificacao = nullptr;
    QComboBox *m_grupo = nullptr;
    QCheckBox *m_mesmoEndereco = nullptr;
    QLabel *m_rotuloComplemento = nullptr;
    QLineEdit *m_complemento = nullptr;
    EnderecoWidget *m_endereco = nullptr;
    QDoubleSpinBox *m_area = nullptr;
    QCheckBox *m_mobiliado = nullptr;
    QSpinBox *m_quartos = nullptr;
    QSpinBox *m_suites = nullptr;
    QSpinBox *m_banheiros = nullptr;
    QSpinBox *m_salas = nullptr;
    QSpinBox *m_vagas = nullptr;
    QLineEdit *m_matricula = nullptr;
    QLineEdit *m_iptu = nullptr;
    QLabel *m_rotuloFracao = nullptr;
    QDoubleSpinBox *m_fracao = nullptr;
    QDoubleSpinBox *m_areaTotal = nullptr;
    QDoubleSpinBox *m_areaTerreno = nullptr;
    QDoubleSpinBox *m_frente = nullptr;
    QComboBox *m_obra = nullptr;
    QWidget *m_obraExtra = nullptr;
    QSpinBox *m_obraPct = nullptr;
    QLineEdit *m_entrega = nullptr;
    QList<QCheckBox *> m_formas;
    QWidget *m_painelCaracteristicas = nullptr;
    QGridLayout *m_gradeCaracteristicas = nullptr;
    QList<QCheckBox *> m_caracteristicas;
    QPushButton *m_editarLista = nullptr;
    QLineEdit *m_mapa = nullptr;
    QLabel *m_captador = nullptr;
    QPushButton *m_escolherCaptador = nullptr;
    QPushButton *m_semCaptador = nullptr;
    QCheckBox *m_exclusividade = nullptr;
    CampoData *m_exclusividadeAte = nullptr;
    QDoubleSpinBox *m_comissao = nullptr;
    QPushButton *m_adicionarProprietario = nullptr;
    QPushButton *m_retirarProprietario = nullptr;
    QTableWidget *m_proprietarios = nullptr;
    QPlainTextEdit *m_observacoes = nullptr;
};

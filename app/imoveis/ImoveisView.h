#pragma once

#include "comuns/TelaBase.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class CampoValor;
class EnderecoWidget;
class NfseView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

// Tela dos imóveis: árvore de prédios/condomínios/loteamentos com as unidades, e a ficha da
// unidade ou do grupo escolhido. A lista "Imóveis" a usa como ficha dentro de um FichaDialog.
class ImoveisView : public TelaBase
{
    Q_OBJECT
public:
    enum Modo { Nada = 0, Imovel = 1, Grupo = 2 };
    enum AbaGrupo { AbaDados = 0, AbaCobranca = 1, AbaRecebimento = 2, AbaNota = 3, AbaLotes = 4 };
    using Proprietarios = QList<QPair<int, double>>;

    explicit ImoveisView(QWidget *parent = nullptr);

    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override;

    // Uso por outras telas
    void usarComoFicha();
    void abrirImovel(int id, bool paraAlterar);
    void abrirGrupo(int id, bool paraAlterar);
    void comecarNovoImovel(int idGrupo);
    void comecarNovoGrupo();
    void pedirInativar(bool grupo, int id);
    void pedirExcluir(bool grupo, int id);
    QString tituloDaFicha() const;
    void mostrarAbaDoGrupo(AbaGrupo aba);

    // Valores e gravação
    QMap<QString, QString> valoresDaFicha() const;
    bool fichaMudou() const;
    bool salvar();

    Modo modoAtual() const { return modo; }
    int idDaFicha() const { return idAtual; }
    bool emEdicao() const { return editando; }

    // Proprietários da unidade na ficha
    void mostrarProprietarios(const Proprietarios &lista);
    Proprietarios proprietariosDaFicha() const;
    // A regra da parte proposta para quem entra (a escolha da pessoa vem antes)
    void incluirProprietario(int idPessoa);

signals:
    void mudou();

private:
    // Aviso de ficha que não pode ser gravada, com o foco no campo a corrigir
    bool recusar(const QString &texto, QWidget *foco);
    // Tela, árvore e modos
    void montarTela();
    void carregarArvore();
    void mostrarNada();
    void selecionouNaArvore();
    void selecionarNaArvore(Modo m, int id);
    void alterar();
    void cancelar();
    void inativarOuReativar();
    void excluir();
    void atualizarBotoes();
    void travar(bool travado);
    void limparSelecaoDaArvore();
    void salvarPeloModo();

    // Ficha da unidade
    QWidget *montarFichaImovel();
    void mostrarImovel(int id);
    void novoImovel(int idGrupo);
    void preencherComboGrupos(int grupoDaUnidade = 0);
    void atualizarCamposDoImovel();
    void atualizarCamposDeVenda();
    void mostrarCaptador();
    void montarCaracteristicas(const QList<QString> &marcadas);
    QList<QString> caracteristicasMarcadas() const;
    void verNoMapa();
    bool salvarImovel();
    void adicionarProprietario();
    void removerProprietario();

    // Ficha do grupo
    QWidget *montarFichaGrupo();
    void novoGrupo();
    void mostrarGrupo(int id);
    void atualizarCamposDoGrupo();
    void atualizarContasDoGrupo();
    NfseView *telaDaNota();
    void mostrarResumosDoGrupo();
    void atualizarBotoesDosLotes(bool travado);
    void depoisDeMexerNosLotes();
    void acaoDosLotes(int qual);
    void abrirContasDeRecebimento();
    void cadastrarNoGrupo();
    bool salvarGrupo();
    QString tipoDoGrupoNaFicha() const;

    // Estado
    Modo modo = Nada;
    int idAtual = 0;
    bool editando = false;
    bool ativoAtual = true;
    QMap<QString, QString> valoresIniciais;
    bool usadaComoFicha = false;
    bool m_montando = true;

    // Tela
    QLabel *m_tituloTela = nullptr;
    QLabel *m_intro = nullptr;
    QWidget *m_ladoArvore = nullptr;
    QLineEdit *m_busca = nullptr;
    QCheckBox *m_inativos = nullptr;
    QTreeWidget *m_arvore = nullptr;
    QPushButton *m_novoImovel = nullptr;
    QPushButton *m_novoGrupo = nullptr;
    QLabel *m_titulo = nullptr;
    QLabel *m_subtitulo = nullptr;
    QStackedWidget *m_paginas = nullptr;
    QHBoxLayout *m_barra = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_inativar = nullptr;
    QPushButton *m_excluir = nullptr;

    // Unidade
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
    QLineEdit *m_mapa = nullptr;
    QLabel *m_captador = nullptr;
    QPushButton *m_escolherCaptador = nullptr;
    QPushButton *m_semCaptador = nullptr;
    QCheckBox *m_exclusividade = nullptr;
    QDateEdit *m_exclusividadeAte = nullptr;
    QDoubleSpinBox *m_comissao = nullptr;
    QPushButton *m_adicionarProprietario = nullptr;
    QPushButton *m_retirarProprietario = nullptr;
    QTableWidget *m_proprietarios = nullptr;
    QPlainTextEdit *m_observacoes = nullptr;
    int idCaptador = 0;
    bool m_grupoEhCondominio = false;
    bool m_usaEnderecoDoGrupo = false;
    QNetworkAccessManager *m_rede = nullptr;

    // Grupo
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
    int idSindico = 0;
    NfseView *m_telaNota = nullptr;
};

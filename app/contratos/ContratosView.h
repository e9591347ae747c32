#pragma once

#include "comuns/TelaBase.h"
#include "contratos/Contratos.h"
#include "lancamentos/Lancamentos.h"

#include <QList>

class CampoValor;
class QCheckBox;
class QComboBox;
class CampoData;
class QDoubleSpinBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// A ficha do contrato de locação: imóvel, partes, valores, garantia e cobranças mensais.
class ContratosView : public TelaBase
{
    Q_OBJECT
public:
    explicit ContratosView(QWidget *parent = nullptr);

    // Modo ficha (dentro de um FichaDialog, aberto pela lista)
    void usarComoFicha();
    void comecarNovo();
    void abrirContrato(int idContrato, bool alterar);
    QString tituloDaFicha() const;
    void pedirEncerrarOuReabrir(int idContrato);
    void pedirExcluir(int idContrato);
    // O contrato mostrado; 0 quando nenhum (ou um novo ainda não salvo)
    int idContrato() const;

    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override;

    // As ações da ficha (também as dos botões)
    void novoContrato();
    void alterar();
    void cancelar();
    void encerrarOuReabrir();
    void excluir();
    bool salvar();

    // Exibição
    void carregarLista(int idSelecionar);
    void mostrarNada();
    void mostrarContrato(int id);
    void definirImovel(int id);
    // Põe a pessoa na lista dos locatários ou dos fiadores (como depois da escolha); falso quando
    // ela já está no contrato (a caixa "Esta pessoa já está no contrato." aparece)
    bool incluirLocatario(int idPessoa);
    bool incluirFiador(int idPessoa);

    // A fotografia da ficha e se ela mudou desde que foi destravada
    Contratos::Ficha valoresDaFicha() const;
    bool fichaMudou() const;
    bool emEdicao() const { return m_editando; }
    bool ativo() const { return m_ativo; }
    const QList<Lancamentos::Encargo> &encargos() const { return m_encargos; }

signals:
    void mudou();
    // O título da ficha (tituloDaFicha) mudou: a janela que a hospeda segue o contrato mostrado
    void tituloMudou(const QString &titulo);

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void montarTela();
    void mostrarCabecalho(const QString &texto);
    QWidget *montarAbaContrato();
    QWidget *montarAbaGarantia();
    QWidget *montarAbaCobrancas();
    void conectar();

    void selecionouNaLista();
    void escolherImovel();
    void mostrarPessoas(QListWidget *lista, const QList<int> &ids);
    QList<int> idsDaLista(QListWidget *lista) const;
    void adicionarPessoa(QListWidget *lista, const QString &titulo);
    bool incluirPessoa(QListWidget *lista, int idPessoa);
    void removerPessoa(QListWidget *lista);
    void escolherCorretor();
    void semCorretor();
    void mostrarCorretor();
    void atualizarFim();
    void atualizarGarantia();
    void atualizarMesVisivel();
    void atualizarBotoes();
    void travar(bool travado);
    void mostrarEncargos();
    void editarEncargo(int linha);
    void retirarEncargo();
    void emitirDocumento();
    void perguntarPausarAnuncio();
    Contratos::Contrato contratoDaFicha() const;
    void focarCampo(const QString &campo);

    // Estado
    int m_idContrato = 0;
    int m_idImovel = 0;
    int m_idCorretor = 0;
    QList<Lancamentos::Encargo> m_encargos;
    Contratos::Ficha m_fichaInicial;
    bool m_temFicha = false;
    bool m_editando = false;
    bool m_ativo = true;
    bool m_comoFicha = false;
    bool m_listaMontada = false;
    bool m_intermediacaoSegueAluguel = false;
    // O mês do reajuste guardado é 0 (o mês do início): a ficha mostra o mês do início, acompanha a data e
    // grava 0 de volta enquanto o usuário não escolhe outro mês
    bool m_mesDoInicio = false;
    QNetworkAccessManager *m_rede = nullptr;

    // Tela
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_titulo = nullptr;
    QLabel *m_intro = nullptr;
    QSplitter *m_divisor = nullptr;
    QWidget *m_painelLista = nullptr;
    QLineEdit *m_busca = nullptr;
    QCheckBox *m_mostrarEncerrados = nullptr;
    QTableWidget *m_tabela = nullptr;
    QPushButton *m_btnNovo = nullptr;

    QLabel *m_cabecalho = nullptr;
    QLabel *m_subtitulo = nullptr;
    QWidget *m_conteudo = nullptr;
    QTabWidget *m_abas = nullptr;
    QHBoxLayout *m_botoes = nullptr;
    QPushButton *m_btnAlterar = nullptr;
    QPushButton *m_btnCancelar = nullptr;
    QPushButton *m_btnSalvar = nullptr;
    QPushButton *m_btnDocumento = nullptr;
    QPushButton *m_btnEncerrar = nullptr;
    QPushButton *m_btnExcluir = nullptr;

    // Aba "Contrato"
    QLabel *m_imovel = nullptr;
    QPushButton *m_btnEscolherImovel = nullptr;
    QLabel *m_locador = nullptr;
    QComboBox *m_finalidade = nullptr;
    QComboBox *m_formaAluguel = nullptr;
    QListWidget *m_locatarios = nullptr;
    QListWidget *m_fiadores = nullptr;
    QPushButton *m_btnAddLocatario = nullptr;
    QPushButton *m_btnTirarLocatario = nullptr;
    QPushButton *m_btnAddFiador = nullptr;
    QPushButton *m_btnTirarFiador = nullptr;
    CampoData *m_inicio = nullptr; // vazio quando o contrato não tem início (vindo da rede ou de importação)
    QSpinBox *m_prazo = nullptr;
    QLabel *m_fim = nullptr;
    CampoValor *m_aluguel = nullptr;
    QSpinBox *m_dia = nullptr;
    QComboBox *m_indice = nullptr;
    QComboBox *m_mes = nullptr;
    QLabel *m_reajuste = nullptr;

    // Aba "Garantia e taxas"
    QFormLayout *m_formGarantia = nullptr;
    QComboBox *m_garantia = nullptr;
    QPlainTextEdit *m_garantiaDetalhes = nullptr;
    CampoValor *m_garantiaValor = nullptr;
    CampoData *m_garantiaVence = nullptr;
    QDoubleSpinBox *m_multa = nullptr;
    QDoubleSpinBox *m_juros = nullptr;
    QDoubleSpinBox *m_taxaAdm = nullptr;
    CampoValor *m_intermediacao = nullptr;
    QLabel *m_corretor = nullptr;
    QDoubleSpinBox *m_corretorPct = nullptr;
    QLabel *m_comissao = nullptr;
    QPushButton *m_btnEscolherCorretor = nullptr;
    QPushButton *m_btnSemCorretor = nullptr;

    // Aba "Cobranças e observações"
    QTableWidget *m_tabelaEncargos = nullptr;
    QPushButton *m_btnIncluirEncargo = nullptr;
    QPushButton *m_btnMudarEncargo = nullptr;
    QPushButton *m_btnRetirarEncargo = nullptr;
    QPlainTextEdit *m_observacoes = nullptr;
};

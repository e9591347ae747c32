#pragma once

#include "comuns/TelaBase.h"
#include "pessoas/Pessoas.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>

class AbaCredito;
class ModeloListaPessoas;
class NfseView;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QVBoxLayout;

// A ficha de uma pessoa ou empresa: lista à esquerda (busca, filtro por papel) e a ficha com as
// abas Dados, Papéis, Dados para pagar, Nota fiscal, Portal e Crédito. A tela Pessoas a usa como
// ficha solta num FichaDialog (usarComoFicha) ou escondida, para inativar e excluir. A tela fica em
// PessoasView.cpp, as abas em PessoasViewAbas.cpp e a ficha lida e colhida em PessoasViewFicha.cpp;
// o que vai ao banco passa pelo modelo (Pessoas, PapeisPessoa).
class PessoasView : public TelaBase
{
    Q_OBJECT
public:
    explicit PessoasView(QWidget *parent = nullptr);

    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override;

    // Uso pela tela Pessoas
    void usarComoFicha();
    void abrirPessoa(int id, bool liberar);
    void comecarNova();
    void pedirInativar(int id);
    void pedirExcluir(int id);
    QString tituloDaFicha() const;
    int idAtualDaFicha() const { return idAtual; }

    void mostrarPessoa(int id);
    // A ficha como está nos campos, no registro que o modelo grava
    Pessoas::Ficha valoresDaFicha() const;
    bool fichaMudou() const;
    bool salvar();
    void carregarLista(int id);
    void inativarOuReativar();
    void excluir();
    void buscarCep();
    void escolherFoto();

    // O portal dos chamados, que fica acima desta pasta: a partida registra quem lista os acessos ativos
    // da pessoa (papel e validade ISO 8601) e quem abre o diálogo do acesso. Sem registro, a aba
    // mostra que não há acesso e o botão avisa que o portal não está disponível.
    struct Portal
    {
        std::function<QList<QPair<QString, QString>>(int idPessoa)> acessosAtivos;
        std::function<void(QWidget *pai, int idPessoa, int idContrato, bool comoInquilino)> darAcesso;
    };
    static void definirPortal(Portal portal);

    // Recorta no quadrado do meio, diminui para 400 × 400 e codifica em JPEG (base64); vazio com o erro
    static QString fotoDoArquivo(const QString &arquivo, QString *erro = nullptr);

Q_SIGNALS:
    void mudou();
    // O título da ficha (tituloDaFicha) mudou: a janela que a hospeda segue a pessoa mostrada
    void tituloMudou(const QString &titulo);
    // Na ficha solta, "Cancelar" de uma pessoa nova: não há lista nem "Nova pessoa" ali, a janela fecha
    void pediuFechar();

protected:
    bool eventFilter(QObject *observado, QEvent *evento) override;

private:
    void montarTela();
    QWidget *montarAbaDados();
    QWidget *montarAbaPapeis();
    QWidget *montarAbaPagar();
    QWidget *montarAbaNota();
    QWidget *montarAbaPortal();
    void travar(bool travado);
    void atualizarBotoes();
    void selecionouNaLista();
    void novaPessoa();
    void alterar();
    void cancelar();
    void limparFicha();
    void tipoMudou();
    QString vinculos(int id) const;
    void mostrarFoto();
    void atualizarPapeis();
    void aplicarAutoPapeis();
    void mostrarAbasExtras();
    NfseView *telaDaNota();
    bool validar(QString *erro, QWidget **campo) const;
    void preencherLista();
    void marcarNaLista(int id);
    void removerFoto();
    void autoPapeisMudou();
    void configurarNota();
    void testarCertificado();
    void darAcessoAoPortal();
    void emitirDocumento();
    bool ehPj() const;
    void mostrarTitulo(const QString &titulo);

    // Estado da ficha
    int idAtual = 0;
    bool editando = false;
    bool ativa = true;
    bool comoFicha = false;
    Pessoas::Ficha valoresIniciais;
    QString fotoB64;
    QList<bool> papeisAutomaticos;
    QList<QWidget *> camposSoPf;
    QMap<QString, QCheckBox *> caixasDePapel;
    QList<QCheckBox *> caixasDoCadastro;
    int abaNota = -1;
    int abaCredito = -1;
    QNetworkAccessManager *rede = nullptr;
    NfseView *telaNota = nullptr;
    // A lista só é lida quando está à vista (na ficha solta ela fica escondida)
    bool listaPendente = false;
    int idListaPedido = 0;
    bool enchendoLista = false;

    QVBoxLayout *layoutTela = nullptr;
    QLabel *tituloTela = nullptr;
    QLabel *introducao = nullptr;

    // Painel da lista
    QWidget *painelLista = nullptr;
    QComboBox *filtroPapel = nullptr;
    QLineEdit *buscaLista = nullptr;
    QCheckBox *mostrarInativas = nullptr;
    QTableView *tabela = nullptr;
    ModeloListaPessoas *modelo = nullptr;
    QSortFilterProxyModel *ordenado = nullptr;
    QPushButton *btNova = nullptr;

    // Ficha
    QLabel *cabecalho = nullptr;
    QLabel *subtitulo = nullptr;
    QTabWidget *abas = nullptr;

    QFormLayout *formDados = nullptr;
    QComboBox *tipo = nullptr;
    QLabel *rotuloNome = nullptr;
    QLabel *rotuloDocumento = nullptr;
    QLabel *rotuloRg = nullptr;
    QLineEdit *nome = nullptr;
    QLineEdit *documento = nullptr;
    QLineEdit *rgIe = nullptr;
    QWidget *linhaNascimento = nullptr;
    QWidget *linhaProfissao = nullptr;
    QLineEdit *nascimento = nullptr;
    QComboBox *estadoCivil = nullptr;
    QLineEdit *profissao = nullptr;
    QLineEdit *nacionalidade = nullptr;
    QLineEdit *cep = nullptr;
    QPushButton *btBuscarCep = nullptr;
    QLineEdit *endereco = nullptr;
    QLineEdit *nr = nullptr;
    QLineEdit *complemento = nullptr;
    QLineEdit *bairro = nullptr;
    QLineEdit *cidade = nullptr;
    QLineEdit *uf = nullptr;
    QLineEdit *telefone = nullptr;
    QLineEdit *celular = nullptr;
    QLineEdit *email = nullptr;
    QCheckBox *avisarWhats = nullptr;
    QCheckBox *avisarEmail = nullptr;
    QPlainTextEdit *observacoes = nullptr;

    QCheckBox *autoPapeis = nullptr;
    QCheckBox *fornecedor = nullptr;
    QLabel *rotuloCreci = nullptr;
    QLabel *rotuloOab = nullptr;
    QLabel *rotuloFoto = nullptr;
    QLineEdit *creci = nullptr;
    QLineEdit *oab = nullptr;
    QWidget *blocoFoto = nullptr;
    QLabel *foto = nullptr;
    QPushButton *btEscolherFoto = nullptr;
    QPushButton *btRemoverFoto = nullptr;
    QCheckBox *fotoNoSite = nullptr;

    QComboBox *servico = nullptr;
    QComboBox *pixTipo = nullptr;
    QLineEdit *pixChave = nullptr;
    QLineEdit *banco = nullptr;
    QLineEdit *agencia = nullptr;
    QLineEdit *conta = nullptr;
    QLineEdit *titular = nullptr;
    QLineEdit *titularDoc = nullptr;

    QLabel *textoNota = nullptr;
    QPushButton *btConfigurarNota = nullptr;
    QPushButton *btTestarCertificado = nullptr;
    QLabel *textoPortal = nullptr;
    QPushButton *btPortal = nullptr;
    AbaCredito *credito = nullptr;

    QHBoxLayout *barra = nullptr;
    QPushButton *btAlterar = nullptr;
    QPushButton *btCancelar = nullptr;
    QPushButton *btSalvar = nullptr;
    QPushButton *btDocumento = nullptr;
    QPushButton *btInativar = nullptr;
    QPushButton *btExcluir = nullptr;
};

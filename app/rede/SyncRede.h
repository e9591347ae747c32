#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSqlDriver>
#include <QStringList>
#include <functional>

class QJsonArray;
class QJsonObject;
class QNetworkAccessManager;
class QTimer;

// O objeto único da rede de computadores da imobiliária. O que precisa durar entre uma execução e
// outra fica na tabela sync_estado; os membros guardam só o estado do processo.
class SyncRede : public QObject
{
    Q_OBJECT
public:
    enum Estado { ForaDaRede = 0, EmDia = 1, Sincronizando = 2, MudancasAEnviar = 3, SemConexao = 4, Erro = 5, Revogado = 6 };
    // Situação do pedido de entrada deste computador, como o servidor informa
    enum EstadoPedido { Aguardando = 0, Aprovado = 1, Recusado = 2, Expirado = 3, FalhaNoPedido = 4 };

    using Conclusao = std::function<void(bool, const QString &)>;
    using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;

    static SyncRede &instancia();

    // Identidade
    bool emRede() const;
    bool responsavel() const;
    // Fora de rede, ou no computador responsável: as tarefas de uma vez por imobiliária rodam aqui
    static bool tarefaDesteComputador();
    static QString textoSoResponsavel(const QString &tarefa);
    QString nomeDesteComputador() const;
    void usarNome(const QString &nome);
    static bool redeVisivel();
    QNetworkAccessManager *rede();

    // Estado mostrado na barra de status
    Estado estadoAtual() const { return m_estado; }
    QString mensagem() const { return m_mensagem; }
    void definirEstado(Estado estado, const QString &mensagem = QString());
    QString textoDoEstado() const;
    void avisarDadosRecebidos();

    // Servidor: o cabeçalho comum dos pedidos de /v1/sync/, a frase de uma recusa e a chave dos dados
    Cabecalhos cabecalhos() const;
    QString textoDoErro(int status, const QJsonObject &resposta, const QString &erroDeRede) const;
    QByteArray chave() const;

    // === Partida, tique, ciclo, envio e recebimento (SyncRedeCiclo.cpp) ===
    void iniciar(QNetworkAccessManager *gerenciador);
    void tique();
    void sincronizar(Conclusao aoTerminar = {});
    void depoisDosArquivos(std::function<void(bool, const QString &, bool)> aoTerminar);
    void enviar(Conclusao aoTerminar);
    void enviarLote(Conclusao aoTerminar);
    void receber(Conclusao aoTerminar);
    // === fim: ciclo ===

    // === Fotos do banco (SyncRedeFotos.cpp) ===
    // Baixa a última foto do banco da rede e põe o conteúdo dela no lugar das tabelas sincronizadas.
    // A foto substitui o que há aqui: as mudanças daqui ainda não enviadas (soltas ou num lote que o
    // servidor não confirmou) são descartadas junto (quem quer mandá-las manda os lotes antes). Uma
    // foto por vez: os arquivos temporários têm nome fixo.
    void baixarEAplicarFoto(std::function<void(bool, long long, const QString &)> aoTerminar);
    // Faz a cópia do banco sem o que é só deste computador, cifra e manda com o número ateSeq
    void mandarFoto(long long ateSeq, Conclusao aoTerminar);
    // O passo local da carga: o banco já decifrado em caminhoDb entra no lugar das tabelas
    // sincronizadas numa transação só, as mudanças daqui ainda não enviadas saem e ateSeq passa a ser
    // o último lote aplicado. Recusa (e nada muda) quando o arquivo não abre como banco.
    static bool aplicarFoto(const QString &caminhoDb, long long ateSeq, QString *erro = nullptr);
    // Quantas mudanças daqui a rede ainda não recebeu (soltas, em lotes sem confirmação ou anotadas só
    // aqui enquanto o computador estava fora)
    static int mudancasNaoEnviadas();
    // As mudanças daqui que a rede ainda não recebeu: quantas e os registros em que mexeram
    struct Descarte
    {
        int quantidade = 0;
        QStringList registros; // "Pessoa "Ana"", na ordem em que foram mexidos (os dez primeiros)
        int outrosRegistros = 0; // os mexidos além desses
    };
    // foto: o banco da foto que vai tomar o lugar deste, de onde sai o nome de um registro apagado aqui
    static Descarte lerDescarte(const QString &foto = QString());
    // "3 alteração(ões) feita(s) neste computador sem chegar à rede ficaram de fora...", com os registros
    static QString textoDoDescarte(const Descarte &descarte);
    // === fim: fotos ===

    // === Arquivos guardados (SyncRedeArquivos.cpp) ===
    // Sobe até 20 arquivos que o servidor ainda não tem; (false, frase) para no primeiro que não sobe,
    // que fica para a próxima passada (a falha repetida aparece na aba da rede)
    void enviarArquivos(Conclusao aoTerminar);
    // Baixa até 20 arquivos que faltam aqui; falhas esperam 10 minutos e não param a passada
    void baixarArquivos(std::function<void()> aoTerminar = {});
    // === fim: arquivos ===

    // === Ligar, pedir para entrar, entrar com a senha, guardar a entrada (SyncRedeEntrada.cpp) ===
    using ConclusaoPedido = std::function<void(EstadoPedido, const QString &)>;
    // Vazio quando a rede pode ser ligada agora; senão o motivo, pronto para mostrar
    QString impedimentoParaLigar() const;
    // Registra este computador no servidor e liga a rede; a conclusão vem uma vez
    void ligar(const QString &nome, Conclusao aoTerminar);
    // Guarda a entrada aprovada (pedido ou senha do backup) e traz os dados da rede quando o número é novo
    void gravarEntrada(const QString &idSistema, const QString &nome, const QByteArray &chaveDados,
                       const QJsonObject &resposta, Conclusao aoTerminar);
    // Pedido de entrada: a conclusão leva o código de conferência (ok) ou a mensagem
    void pedirEntrada(const QString &idSistema, const QString &nome, Conclusao aoTerminar);
    void consultarPedido(ConclusaoPedido aoTerminar);
    void concluirEntrada(const QJsonObject &resposta, ConclusaoPedido aoTerminar);
    static void cancelarPedido();
    bool temPedidoAberto() const;
    // Os seis números ("123 456") que os dois computadores conferem
    static QString codigoDoPedido(const QByteArray &chavePublica, const QString &pedidoId);
    // Entrada sem aprovação: a senha do backup (eSenha) ou a chave de recuperação, que nunca sai daqui
    void entrarComSenha(const QString &idSistema, const QString &nome, bool eSenha, const QString &segredo, bool assumir,
                        Conclusao aoTerminar);
    // === fim: entrada ===

    // === Pedidos a aprovar, eventos e computadores da rede (SyncRedeEventos.cpp) ===
    using Lista = std::function<void(bool, const QJsonArray &, const QString &)>;
    // No fim de um ciclo bom, no máximo a cada 30 s: os eventos novos e, onde um administrador (ou
    // ninguém) está logado, os pedidos de entrada ainda não avisados (sinal pedidoDeEntrada)
    void conferirPedidos();
    // Sela a chave dos dados para a chave pública de quem pediu e manda a aprovação
    void aprovarPedido(const QString &pedidoId, const QByteArray &chavePublica, Conclusao aoTerminar);
    void recusarPedido(const QString &pedidoId, Conclusao aoTerminar);
    // O usuário deixou para decidir depois: a próxima conferência avisa o pedido de novo
    void esquecerPedido(const QString &pedidoId);
    void listarEventos(long long depois, Lista aoTerminar);
    void conferirEventos();
    static QString textoDoEvento(const QJsonObject &evento);
    void listarComputadores(Lista aoTerminar);
    void tornarResponsavel(int computador, bool forcar, Conclusao aoTerminar);
    void revogar(int computador, Conclusao aoTerminar);
    void reativar(int computador, Conclusao aoTerminar);
    // Pula o lote recebido que não entra (SyncLotes::pularLote) e começa um ciclo; falso com a frase
    // em *erro quando o usuário não é administrador (aí nada muda nem começa)
    bool pularLoteComFalha(long long seq, QString *erro = nullptr);
    // === fim: eventos e computadores ===

signals:
    void mudou();
    void dadosRecebidos();
    void eventosDaRede(const QStringList &avisos);
    void alteracoesSubstituidas(const QStringList &avisos);
    // Uma gravação feita aqui enquanto o que se grava não vai para a rede (o computador revogado, ou
    // que entrou e espera os dados dela): a frase para o usuário, a cada gravação
    void salvoSoNesteComputador(const QString &aviso);
    // aviso: o texto que o servidor manda junto com o pedido (vazio quando não manda)
    void pedidoDeEntrada(const QString &idPedido, const QString &nome, const QByteArray &chavePublica,
                         const QString &aviso);

private:
    SyncRede() = default;

    static QString valorDoEstado(const QString &chave);
    // A captura das mudanças que não ligou depois de os dados da rede chegarem, pronta para mostrar
    static QString textoCapturaNaoLigada(const QString &motivo);
    // Liga a captura; quando não liga, o estado passa a Erro com a frase, que vai também em *frase
    // (nada do que se mudar aqui iria para a rede sem ninguém saber)
    bool ligarCapturaOuAvisar(QString *frase = nullptr);
    static void gravarNoEstado(const QString &chave, const QString &valor);
    static QString hexSha256(const QByteArray &dados);
    static QString pastaDoBanco();

    QNetworkAccessManager *m_gerenciador = nullptr;
    QTimer *m_temporizador = nullptr;
    QTimer *m_temporizadorDados = nullptr;
    bool m_ocupado = false;
    Estado m_estado = ForaDaRede;
    QString m_mensagem;
    QDateTime m_ultimaSincronizacao;
    QDateTime m_ultimoRecebimento;
    int m_ultimaContagem = -1;
    QStringList m_pedidosAvisados;
    QDateTime m_ultimaConferenciaDePedidos;

    // === privado: ciclo ===
    // O servidor disse "computador_revogado": o que se grava aqui deixa de ir para a rede (fica anotado
    // só aqui) e o estado é Revogado
    void revogado();
    // Enquanto o que se grava fica só aqui, cada gravação (uma mudança a mais anotada só aqui) é dita
    void vigiarGravacoes();
    void pararDeVigiarGravacoes();
    void conferirGravacoes();
    static int anotadasSoAqui();
    // De volta à rede com os dados daqui (readmitido, ou reativado no servidor): o anotado só aqui fica só
    // aqui (sai do registro, *soAqui diz quanto era) e a captura volta a anotar para a rede. Falso, com o
    // motivo do banco em *motivo, quando não gravou (nada muda)
    bool voltarParaARede(int *soAqui, QString *motivo);
    static QString textoDoQueFicouSoAqui(int quantas);
    QPointer<QSqlDriver> m_driverVigiado;
    bool m_conferenciaMarcada = false;
    int m_soAquiContadas = 0;
    void fimDoCiclo(bool ok, const QString &mensagem, bool semConexao, Conclusao aoTerminar);
    // O lote que o servidor recusou por grande demais (413): volta a mudanças soltas e sai em partes menores
    void loteGrandeDemais(const QString &loteId, int quantidade, qsizetype tamanho, const QString &falha,
                          Conclusao aoTerminar);
    // O último envio parou num lote que o servidor recusou (as mudanças dele, não o acesso deste computador
    // nem o tamanho do lote), não numa falta de conexão ou pane
    bool m_envioRecusado = false;
    // O tamanho (pela estimativa do corte) com que os lotes são montados: menor depois de o servidor
    // recusar um lote grande demais para ele, que então sai em partes
    int m_limiteDoLote = 4194304;
    // Quantas mudanças tinha o lote que o servidor acabou de recusar por grande demais (0: nenhum): a
    // parte seguinte que não for menor não dá mais para dividir
    int m_loteGrandeDemais = 0;
    // Uma passada de recebimento: a página da lista em mãos, se há mais páginas e se a foto já veio
    struct Recebimento;
    void pedirLotes(Recebimento r);
    void receberProximo(Recebimento r);
    void aplicarRecebido(Recebimento r, long long seq, const QString &sha256, int status, const QByteArray &bytes,
                         const QJsonObject &resposta, const QString &erroDeRede);
    friend class TstSyncCiclo;
    // === fim privado: ciclo ===

    // === privado: fotos ===
    bool m_fotoEmAndamento = false;
    Descarte m_descarteDaFoto;
    // O passo da foto que está sendo preparada ou enviada (vazio fora dela), no texto do estado
    QString m_andamentoDaFoto;
    // === fim privado: fotos ===

    // === privado: arquivos ===
    // === fim privado: arquivos ===

    // === privado: entrada ===
    // Segredos do pedido aberto (chave secreta, segredo da consulta): no cofre quando há; o valor
    // puro de um banco antigo (ou de um sistema sem cofre) ainda vale
    static QString lerSegredo(const QString &chave);
    static QString guardarSegredo(const QString &chave, const QString &valor);
    // Depois do número dado pelo servidor: a foto da rede (ou a primeira foto) e o primeiro ciclo
    void ligarDepoisDoRegistro(int numero, bool eResponsavel, Conclusao aoTerminar);
    friend class TstEntrada;
    // === fim privado: entrada ===

    // === privado: eventos e computadores ===
    void pedirAoServidor(const QByteArray &verbo, const QString &caminho, const QByteArray &corpo,
                         std::function<void(int, const QByteArray &, const QJsonObject &, const QString &)> fim);
    void acaoDeAdministrador(const QByteArray &verbo, const QString &caminho, const QByteArray &corpo,
                             std::function<QString()> aoDarCerto, Conclusao aoTerminar);
    friend class TstEventos;
    friend class TstComputadores;
    friend class TstPedidoEntrada;
    // === fim privado: eventos e computadores ===

    friend class TstSyncRede;
};

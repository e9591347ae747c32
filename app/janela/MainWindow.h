#pragma once

#include "comuns/TelaBase.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class AvisosNaBarra;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMoveEvent;
class QNetworkAccessManager;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;


// A janela principal: o menu num dos quatro lados, a área de conteúdo com uma tela por vez, a
// barra de status, os timers das tarefas de fundo e o fechamento. Cada parte no seu arquivo:
// MainWindow.cpp (despacho, temas, fechamento), MenuPrincipal.cpp, BarraDeStatus.cpp e
// TarefasDeFundo.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Despacho das telas pela legenda do menu
    void abrirTela(const QString &nome);
    void exibirNaAreaConteudo(QWidget *tela);
    void mostrarInicio();
    bool telaAtualPodeSair() const;
    // A mesma conferência de nível para o despacho e para o menu
    static bool acessoPermitido(const QString &legenda);

    // Menu
    void montarMenu();
    void marcarMenu(const QString &nome);
    void aplicarVisibilidadeDoMenu();
    void atualizarMenuCondominio();
    void abrirFecharSecao(const QString &secao);
    void abrirAssuntoConfig(const QString &assunto);
    void atualizarSubConfig();
    static QString posicaoDoMenu();
    void mostrarMenuEm(const QString &posicao);
    void estilizarBotoesDoMenu();
    // As legendas inteiras, também marcadas: no menu de cima ou de baixo cada botão cresce até a
    // sua; o lateral fica da largura que a mais comprida pede, todas na mesma letra
    void ajustarLegendasDoMenu();

    // Barra de status
    void atualizarIdSistema();
    void atualizarSituacao();

    // Temas
    void alternarTema();
    void aplicarTema(const QString &tema);

    // O tamanho de partida (1200 × 760) diminui onde a área livre da tela é menor: a janela
    // inteira, com a barra de status, fica à vista. Roda de novo quando o gerenciador de janelas põe
    // (ou troca) a moldura, que só se conhece depois que a janela aparece
    void caberNaTela();
    // A conta do ajuste: o retângulo da janela (sem a moldura) dentro da área livre, com a moldura dada em
    // volta, nunca menor que o mínimo; o mesmo retângulo quando já cabe
    static QRect retanguloNaTela(const QRect &livre, const QRect &janela, const QMargins &moldura, const QSize &minimo);

    // Estado, para quem hospeda telas e para os testes
    QString nomeTelaAtual() const { return m_nomeTelaAtual; }
    TelaBase *telaAtual() const { return m_telaAtual; }
    QString temaAtual() const { return m_temaAtual; }
    QString posicaoMenu() const { return m_posicaoMenu; }
    QNetworkAccessManager *rede() const { return m_rede; }
    // Os avisos das tarefas de fundo que esperam o clique do usuário na barra de status
    AvisosNaBarra *avisosNaBarra() const { return m_avisosNaBarra; }

    // Os textos dos avisos da rede e do PIX
    static QString textoAlteracoesSubstituidas(const QStringList &avisos);
    static QString textoEventosDaRede(const QStringList &avisos);
    static QString textoBaixasFeitas(int quantidade, bool algumaDeTeste, const QStringList &detalhes);

protected:
    bool event(QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void moveEvent(QMoveEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    // A moldura que o gerenciador de janelas pôs em volta (zero enquanto não pôs)
    QMargins moldura() const;
    // O ajuste à tela de novo, numa volta seguinte, quando a moldura mudou desde o último
    void conferirMoldura();
    // O mínimo que as telas pedem, sem passar da área livre: uma tela (ou o menu) que pede mais não tira a janela de
    // maximizada nem a faz crescer para fora da tela
    void limitarMinimo();
    bool menuHorizontal() const;
    // Rola o menu até o botão (o marcado fica sempre à vista)
    void mostrarNoMenu(QAbstractButton *botao);
    // Um clique no menu lateral que mostra ou esconde partes dele: o botão clicado fica onde estava,
    // sob o ponteiro, para o clique seguinte cair onde o usuário está vendo
    void manterSobOPonteiro(QAbstractButton *botao, const std::function<void()> &acao);
    void recolocarNoMenu(QAbstractButton *botao, int antes);
    void aplicarFolgaDoMenu();
    void encolherFolgaDoMenu(int valor);
    QWidget *criarTela(const QString &nome);
    QWidget *telaProvisoria(const QString &nome);
    void irPara(const QString &tela);
    void ligarConfiguracoes(TelaBase *tela);
    void alternarAssuntos();
    // Barra de status (BarraDeStatus.cpp)
    void criarBarraDeStatus();
    void criarBotaoVersaoNova();
    void criarAvisosNaBarra();
    void criarBotaoRede();
    void copiarId();
    // Tarefas de fundo (TarefasDeFundo.cpp)
    void iniciarBloqueio();
    void iniciarTarefas();
    void trabalhoDePartida();
    // O aviso de uma tarefa de fundo entra na fila da barra de status; o clique do usuário abre a caixa
    void avisarNaBarra(int icone, const QString &titulo, const QString &texto, bool modalNaJanela);
    void mostrarAviso(int icone, const QString &titulo, const QString &texto, bool modalNaJanela);
    // O envio do backup na nuvem das 6 horas, com o passo na barra de status
    void enviarBackupAutomatico();
    // Fechamento (Fechamento.cpp): a cópia do dia fora da linha da janela, com o cursor de espera e o aviso
    bool copiaDoDiaAoFechar(QString *erro);

    // Janela e conteúdo
    QHBoxLayout *m_layoutCentral = nullptr;
    QFrame *m_areaConteudo = nullptr;
    QVBoxLayout *m_layoutConteudo = nullptr;
    QButtonGroup *m_grupoMenu = nullptr;
    QPointer<TelaBase> m_telaAtual;
    QString m_nomeTelaAtual;
    QString m_temaAtual;
    QNetworkAccessManager *m_rede = nullptr;

    // Menu
    QString m_posicaoMenu;
    QPointer<QScrollArea> m_areaMenu;
    QButtonGroup *m_grupoAssuntos = nullptr;
    QList<QAbstractButton *> m_botoesDoMenu;
    QHash<QString, QAbstractButton *> m_botaoPorNome;
    QHash<QAbstractButton *, QString> m_secaoDoBotao;
    QHash<QString, QAbstractButton *> m_cabecalhoPorSecao;
    QSet<QString> m_secoesFechadas;
    bool m_temCondominio = false;
    QList<QPushButton *> m_botoesDeAssunto;
    bool m_assuntosVisiveis = false;
    QString m_assuntoDoMenu;
    // Espaço vazio em cima e embaixo do menu lateral que segura o botão clicado no lugar
    int m_folgaDeCima = 0;
    int m_folgaDeBaixo = 0;
    bool m_acertandoFolga = false;

    // Barra de status
    QLabel *m_rotuloId = nullptr;
    QToolButton *m_botaoCopiarId = nullptr;
    QPushButton *m_botaoRede = nullptr;
    QLabel *m_rotuloBackup = nullptr;
    AvisosNaBarra *m_avisosNaBarra = nullptr;

    // Aviso do tamanho ao redimensionar
    QLabel *m_avisoTamanho = nullptr;
    QTimer *m_timerTamanho = nullptr;

    // Ajuste à tela: a moldura do último ajuste, e se um já está marcado para a volta seguinte
    bool m_coubeNaTela = false;
    bool m_ajustandoNaTela = false;
    bool m_ajusteMarcado = false;
    QMargins m_molduraDoAjuste;
    bool m_limitandoMinimo = false;
    // Fechamento: os passos de saída rodam uma vez só
    bool m_fechando = false;
    bool m_fechou = false;
};

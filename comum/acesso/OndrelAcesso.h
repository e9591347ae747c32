#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QNetworkAccessManager;
class QTimer;
class QWidget;

// Módulo de acesso da Ondrel: bloqueio por inatividade e senha esquecida. Não conhece o produto:
// recebe os textos e os ganchos dele em configurar.
namespace OndrelAcesso {

struct Produto
{
    QString nome;
    QString suporte;
    QString origemDoEmail;
    QString avisoDaRedefinicao;
    QString textoAposRedefinir;
    QString dicaEsqueciSenha;
    QString dicaFechar;

    using Verificar = std::function<bool(const QString &login, const QString &senha, QString *erro)>;
    using Fim = std::function<void(int status, const QJsonObject &resposta)>;

    std::function<QString()> loginAtual;
    Verificar verificarCredenciais;
    Verificar definirCredenciais;
    std::function<void(QNetworkAccessManager *rede, const QString &caminho, const QJsonObject &corpo, Fim fim)> chamarApi;
    std::function<int()> bloqueioMinutos;
    std::function<bool()> bloqueioLigado;
    std::function<void()> aoBloquear;
};

void configurar(const Produto &produto);
const Produto &produto();

// Bloqueia o programa depois de alguns minutos sem uso (ou na hora, Ctrl+L em qualquer janela,
// depois de iniciar): véu sobre todas as
// janelas e a senha de quem estava usando. Nada é fechado enquanto bloqueado.
class BloqueioInatividade : public QObject
{
    Q_OBJECT
public:
    static BloqueioInatividade &instancia();

    void iniciar(QWidget *janela);
    void recarregar();
    int minutos() const;
    void bloquearAgora();
    void bloquear();
    bool bloqueado() const { return m_bloqueado; }
    // Verdadeiro só enquanto a janela fecha pelo "Fechar o ..." do bloqueio: quem a fecha não
    // pergunta às telas se salva, porque quem está ali não provou ser o usuário (a pergunta do
    // bloqueio já avisou que o que não foi salvo se perde).
    bool fechandoPeloBloqueio() const { return m_fechando; }

    bool eventFilter(QObject *observado, QEvent *evento) override;

private:
    BloqueioInatividade();
    ~BloqueioInatividade() override;

    void rodarDialogo();
    void desbloquear();
    void fecharPeloBloqueio();
    void velar(QWidget *janela);
    void tirarVeus();
    bool pertenceAoBloqueio(QObject *objeto) const;

    QTimer *m_timer;
    QPointer<QWidget> m_janela;
    bool m_bloqueado = false;
    bool m_ligado = true;
    bool m_manual = false;
    bool m_fechando = false;
    bool m_manterContagem = false;
    int m_minutosMostrados = 0;
    // Tentativas erradas valem para o bloqueio todo, também depois de um fechar recusado
    int m_falhas = 0;
    QDateTime m_bloqueadoAte;
    QList<QPointer<QWidget>> m_veus;
    QList<QPointer<QDialog>> m_dialogos;
};

} // namespace OndrelAcesso

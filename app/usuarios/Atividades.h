#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Registro de atividades: quem entrou e saiu, e quem incluiu, alterou ou excluiu o quê (pelos
// gatilhos do banco); o histórico de cada usuário, a lixeira e a restauração.
class Atividades
{
public:
    // Uma linha do histórico ou da lixeira, pronta para mostrar
    struct Atividade
    {
        QString id;
        bool restauravel = false;
        QString em;
        QString login;
        QString computador;
        QString acao;
        QString tabela;
        qint64 registro = 0;
        QString colunas;
        QString descricao;
    };

    // A cada abertura do banco (depois da passada do esquema, que cria atividade_sessao): ninguém
    // entrou ainda, e os gatilhos de auditoria conferidos com as colunas de hoje.
    static bool preparar(QSqlDatabase &db, QString *erro = nullptr);
    // Grava a entrada de um usuário no registro.
    static void iniciarSessao(const QString &login, const QString &computador);
    // Grava a saída do usuário (ao fechar a janela principal).
    static void encerrarSessao();
    // Escritas em nome do usuário que não devem entrar no registro: enquanto a guarda vive os
    // gatilhos ficam calados; ao sair (commit, rollback, retorno antecipado) o registro volta ao
    // estado em que estava. Quem usa abre a transação antes e cria a guarda depois dela.
    class Pausa
    {
    public:
        Pausa();
        ~Pausa();
        Pausa(const Pausa &) = delete;
        Pausa &operator=(const Pausa &) = delete;

    private:
        int m_anterior;
    };
    // As linhas que nenhum gatilho escreve ('entrou', 'saiu', 'restaurou'); nada sem login
    static void registrarAcao(const QString &acao);
    // A senha de um login trocada pelo código enviado por e-mail: fica no registro mesmo antes
    // de alguém entrar, em nome do login cuja senha mudou.
    static void registrarSenhaRedefinida(const QString &login, const QString &tabela, qint64 registro);

    static QList<Atividade> doUsuario(const QString &login, int limite);
    static QList<Atividade> lixeira(int limite);
    // Traz de volta o registro excluído (com as linhas que dependiam dele); a mensagem vem nos dois casos
    static bool restaurar(const QString &id, QString *mensagem = nullptr);

    // (tabela, rótulo no singular), na ordem dos gatilhos
    static const QList<QPair<QString, QString>> &tabelasAuditadas();
    static const QStringList &tabelasRestauraveis();
    // A mudança desta coluna não conta como mudança
    static bool colunaIgnorada(const QString &tabela, const QString &coluna);

private:
    static QList<Atividade> consultar(const QString &filtro, const QVariantList &valores, int limite, bool soRestauraveis);
    static bool registroExiste(const QString &tabela, qint64 id);
    static void registrar(const QString &acao, const QString &tabela, qint64 registro, const QString &rotulo);
};

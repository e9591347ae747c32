/*
 * Holds what the cycle, file, photo and entry code share: this computer's identity in the network,
 * the state shown to the user and the wording of server refusals. The computer number, the name
 * and the responsible flag are asked of SyncLocal on each call, while the displayed state lives in
 * members and lasts only as long as the process. State changes go through definirEstado, which
 * announces them with mudou; textoDoEstado then builds the text on demand. Request code takes its
 * header from cabecalhos and hands failures to textoDoErro.
 */
#include "rede/SyncRede.h"

#include "api/ApiHttp.h"
#include "backup/BackupNuvem.h"
#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "comuns/Fmt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

SyncRede &SyncRede::instancia()
{
    // Created on the first call and never deleted, so its destructor does not run during static
    // teardown at exit.
    static SyncRede *rede = new SyncRede;
    return *rede;
}

// --- Identidade ---

bool SyncRede::emRede() const { return SyncLocal::computador() > 0; }

// Only an exact "1" counts: a flag that was never stored, or the "0" iniciar writes, means not
// responsible.
bool SyncRede::responsavel() const { return valorDoEstado(QStringLiteral("responsavel")) == QLatin1String("1"); }

bool SyncRede::tarefaDesteComputador()
{
    const SyncRede &sync = instancia();
    // Outside a network the stored flag is not consulted, because no other computer could do the
    // task.
    if (SyncLocal::computador() <= 0)
        return true;
    return sync.responsavel();
}

QString SyncRede::textoSoResponsavel(const QString &tarefa)
{
    return tarefa
           + QStringLiteral(" é feito pelo computador RESPONSÁVEL da rede (Configurações → Usuários e rede), para não sair "
                            "em dobro. O resultado chega a este computador pela rede.");
}

QString SyncRede::nomeDesteComputador() const { return valorDoEstado(QStringLiteral("nome")); }

void SyncRede::usarNome(const QString &nome)
{
    const QString limpo = nome.trimmed();
    // A blank name leaves the stored one untouched; trimming comes first, so outer spaces do not
    // use up the 60 characters.
    if (limpo.isEmpty())
        return;
    gravarNoEstado(QStringLiteral("nome"), limpo.left(60));
}

bool SyncRede::redeVisivel()
{
    instancia();
    return SyncLocal::computador() > 0 || qEnvironmentVariable("TARVELO_REDE_TESTE") == QLatin1String("1");
}

QNetworkAccessManager *SyncRede::rede()
{
    // Fallback for when iniciar received no manager; this one is a child of the singleton, while
    // one passed to iniciar keeps its owner.
    if (!m_gerenciador)
        m_gerenciador = new QNetworkAccessManager(this);
    return m_gerenciador;
}

// --- Estado ---

void SyncRede::definirEstado(Estado estado, const QString &mensagem)
{
    // Both members are set before the signal, so a slot that reads the state gets the matching
    // message. Omitting the message clears the previous one.
    m_estado = estado;
    m_mensagem = mensagem;
    Q_EMIT mudou();
}

QString SyncRede::textoDoEstado() const
{
    switch (m_estado) {
    case ForaDaRede:
        return QString();
    case EmDia:
        // The time appears only after a cycle has succeeded in this run, as in "em dia (14:05)".
        return QStringLiteral("🔄 Rede: em dia")
               + (m_ultimaSincronizacao.isValid() ? m_ultimaSincronizacao.toString(QStringLiteral(" (HH:mm)")) : QString());
    case Sincronizando:
        // A foto do banco leva tempo num banco grande: o passo dela aparece na barra e na aba da rede
        if (!m_andamentoDaFoto.isEmpty())
            return QStringLiteral("🔄 Rede: ") + m_andamentoDaFoto;
        return QStringLiteral("🔄 Rede: sincronizando...");
    case MudancasAEnviar:
        // Counted when the text is built, so the number can differ from the one that led to this
        // state.
        return QStringLiteral("⏳ Rede: %1 mudança(s) a enviar").arg(Fmt::inteiro(SyncLocal::pendentes()));
    case SemConexao:
        return QStringLiteral("⚠ Rede: sem conexão")
               + (m_ultimaSincronizacao.isValid() ? QStringLiteral(" desde ") + m_ultimaSincronizacao.toString(QStringLiteral("HH:mm"))
                                                  : QString());
    case Erro:
        return QStringLiteral("⚠ Rede: ") + m_mensagem;
    case Revogado:
        return QStringLiteral("⛔ Rede: computador revogado");
    }
    return QString();
}

// Groups a burst of arrivals into one dadosRecebidos: start() on a running timer begins the 500 ms
// again. Calls at 0, 200 and 400 ms give a single signal at about 900 ms.
void SyncRede::avisarDadosRecebidos()
{
    if (!m_temporizadorDados) {
        m_temporizadorDados = new QTimer(this);
        m_temporizadorDados->setSingleShot(true);
        m_temporizadorDados->setInterval(500);
        connect(m_temporizadorDados, &QTimer::timeout, this, &SyncRede::dadosRecebidos);
    }
    m_temporizadorDados->start();
}

// --- Servidor ---

SyncRede::Cabecalhos SyncRede::cabecalhos() const
{
    const int numero = SyncLocal::computador();
    if (numero <= 0)
        return {};
    return {{QByteArrayLiteral("X-Computador"), QByteArray::number(numero)}};
}

// The order of the tests matters: the named refusals come before the generic 401, so a revoked
// computer is told it was revoked even if the status is also 401.
QString SyncRede::textoDoErro(int status, const QJsonObject &resposta, const QString &erroDeRede) const
{
    if (status == 0 && !ApiHttp::recusaPorTamanho(erroDeRede).isEmpty())
        return ApiHttp::recusaPorTamanho(erroDeRede);
    // sincronizar recognises a lost connection by the opening words "Sem conexão"; rewording them
    // here would show Erro instead of SemConexao.
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do tarvelo.")
               + (erroDeRede.isEmpty() ? QString() : QStringLiteral(" (") + erroDeRede + QLatin1Char(')'));
    // Sem o token foi este computador que respondeu: nenhum servidor foi chamado
    if (ApiHttp::semCadastroAqui(status, resposta))
        return ApiHttp::textoSemCadastro(QStringLiteral("nada foi trocado com a rede"));
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (erro == QLatin1String("computador_revogado"))
        return QStringLiteral("Este computador foi tirado da rede (revogado). Peça a quem administra para reativar.");
    if (erro == QLatin1String("computador_nao_registrado"))
        return QStringLiteral("Este computador não está registrado na rede.");
    if (status == 401)
        return QStringLiteral("O servidor não aceita mais o acesso deste computador (ele caiu: outro computador recuperou o "
                              "backup, por exemplo). Em Configurações → Usuários e rede, clique em \"Entrar numa rede\" e peça "
                              "para o computador responsável aprovar de novo: o número e os dados daqui continuam.");
    if (erro == QLatin1String("revogar_responsavel"))
        return QStringLiteral("Esse computador é o responsável: passe a responsabilidade para outro antes de tirá-lo da rede.");
    if (erro == QLatin1String("so_administrador") || erro == QLatin1String("so_responsavel"))
        return QStringLiteral("Só o computador RESPONSÁVEL da rede pode fazer isso.");
    if (erro == QLatin1String("responsavel_ativo"))
        return QStringLiteral("O servidor não aceitou a troca do computador responsável agora. Tente de novo em alguns minutos.");
    // Fallback for the rest: status 500 with erro "x" gives "O servidor respondeu 500 (x).", and
    // without erro the parentheses disappear.
    return QStringLiteral("O servidor respondeu %1%2.")
        .arg(status)
        .arg(erro.isEmpty() ? QString() : QStringLiteral(" (") + erro + QLatin1Char(')'));
}

QByteArray SyncRede::chave() const
{
    // A chave dos dados é a mesma do backup na nuvem, e só o backup sabe onde ela fica (cofre ou banco)
    return BackupNuvem::chaveDados();
}

// --- Apoio ---

QString SyncRede::textoCapturaNaoLigada(const QString &motivo)
{
    return QStringLiteral("Não consegui ligar neste computador a anotação das mudanças para a rede")
           + (motivo.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + motivo);
}

bool SyncRede::ligarCapturaOuAvisar(QString *frase)
{
    QString motivo;
    if (SyncLocal::ligarCaptura(true, &motivo))
        return true;
    const QString texto = textoCapturaNaoLigada(motivo);
    definirEstado(Erro, texto);
    if (frase)
        *frase = texto;
    return false;
}

QString SyncRede::valorDoEstado(const QString &chave) { return SyncLocal::estado(chave); }

// A failure is only logged and the caller is not told. Where going on without the write would do
// harm, as with foto_pendente in sincronizar, SyncLocal::gravarEstado is called directly and its
// result checked.
void SyncRede::gravarNoEstado(const QString &chave, const QString &valor)
{
    QString erro;
    if (!SyncLocal::gravarEstado(chave, valor, &erro))
        qWarning().noquote() << "[SyncRede] não gravou" << chave << "neste computador:" << erro;
}

// Gives 64 lowercase hex digits. Senders hash the sealed bytes, not the plain content, and
// aplicarRecebido compares the text exactly, so letter case matters.
QString SyncRede::hexSha256(const QByteArray &dados)
{
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

QString SyncRede::pastaDoBanco()
{
    const QString pasta = DbLocal::pastaDeDados() + QStringLiteral("/db");
    QDir().mkpath(pasta);
    return pasta;
}

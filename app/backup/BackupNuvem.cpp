#include "backup/BackupNuvem.h"

#include "api/ApiHttp.h"
#include "backup/BackupCripto.h"
#include "backup/BackupVizinhos.h"
#include "backup/TextosBackup.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/PastaSegura.h"
#include "banco/Segredos.h"
#include "banco/SyncLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/http/OndrelHttp.h"
#include "comum/json/OndrelJson.h"
#include "comuns/Arquivos.h"
#include "comuns/TrabalhoDeFundo.h"
#include "usuarios/Usuarios.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>
#include <charconv>
#include <deque>
#include <limits>
#include <memory>
#include <optional>

#include <sqlite3.h>

namespace BackupNuvem {

namespace {

// Os pedidos do backup (fora o envio e a descida) esperam no máximo isto sem nenhum byte andar
constexpr int kSemAndarMs = 60000;

// --- meu_cadastro: a linha da imobiliária ---
//
// É a de menor id, como no resto do programa (MeuCadastro): num banco novo é a linha 1, mas a linha
// pode ter nascido com o id da faixa de um computador da rede.

QString lerCadastro(const QString &coluna)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM meu_cadastro ORDER BY id LIMIT 1").arg(coluna)) || !q.next())
        return {};
    return q.value(0).toString();
}

// Roda o comando com os valores nos "?"; devolve quantas linhas mudaram (-1 quando não rodou)
int executarSql(const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q;
    if (!q.prepare(sql))
        return -1;
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        return -1;
    return q.numRowsAffected();
}

// "UPDATE meu_cadastro SET ..." na linha da imobiliária
QString atualizarCadastro(const char *atribuicoes)
{
    return QStringLiteral("UPDATE meu_cadastro SET ") + QLatin1String(atribuicoes)
           + QStringLiteral(" WHERE id = (SELECT MIN(id) FROM meu_cadastro)");
}

// Ativar, fazer o backup agora e restaurar mexem na configuração: o mesmo nível que salvar a tela
// de configurações pede. A recuperação no login passa (sem usuário, o nível é o máximo)
bool podeMexer(QString *erro) { return Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, erro); }

// Esvazia a coluna da chave que foi para o cofre: com o secure_delete o valor não fica nos bytes
// soltos da página, e o checkpoint tira do -wal a página antiga (um leitor aberto pode adiar isso)
int esvaziarColunaDaChave()
{
    QSqlQuery().exec(QStringLiteral("PRAGMA secure_delete = ON"));
    const int n = executarSql(atualizarCadastro("backup_chave_dados = ''"));
    if (n > 0)
        QSqlQuery().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return n;
}

// Grava o valor guardado da chave dos dados; a versão antiga do valor não fica nos bytes soltos
bool trocarColunaDaChave(const QString &valor)
{
    QSqlQuery().exec(QStringLiteral("PRAGMA secure_delete = ON"));
    return executarSql(atualizarCadastro("backup_chave_dados = ?"), {valor}) > 0;
}

int inteiroDoCadastro(const QString &coluna)
{
    bool ok = false;
    const int n = lerCadastro(coluna).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// --- Cofre ---

struct EstadoDoCofre
{
    AcessoAoCofre acesso;
    // O cofre disse, ao gravar, que o sistema não tem cofre: nesta execução a chave fica na coluna
    // sem perguntar de novo (um cofre que não responde custaria o prazo inteiro a cada vez)
    bool semCofre = false;
    // A leitura não achou cofre (ou foi recusada): não se lê de novo nesta execução. Só a gravação
    // decide se a chave pode ficar na coluna, porque só ela separa a recusa da falta de cofre
    bool leituraSemCofre = false;
    // A chave já lida do cofre (ou gravada nele), pela conta: cada leitura do cofre roda um laço local
    QString contaDaChave;
    QByteArray chave;
};

EstadoDoCofre &cofre()
{
    static EstadoDoCofre e;
    return e;
}

Cofre::Leitura lerDoCofre(QString *valor)
{
    EstadoDoCofre &e = cofre();
    if (e.semCofre || e.leituraSemCofre)
        return Cofre::Leitura::SemCofre;
    const Cofre::Leitura r = e.acesso.ler ? e.acesso.ler(TokenNoCofre::servico(), contaNoCofre(), valor)
                                          : Cofre::ler(TokenNoCofre::servico(), contaNoCofre(), valor);
    if (r == Cofre::Leitura::SemCofre)
        e.leituraSemCofre = true;
    return r;
}

// Falso quando não gravou; *semCofre diz se foi por falta de cofre (e não uma recusa)
bool gravarNoCofre(const QByteArray &chave, bool *semCofre)
{
    EstadoDoCofre &e = cofre();
    *semCofre = e.semCofre;
    if (e.semCofre)
        return false;
    const QString valor = QString::fromLatin1(chave.toBase64());
    const bool ok = e.acesso.gravar ? e.acesso.gravar(TokenNoCofre::servico(), contaNoCofre(), valor, semCofre)
                                    : Cofre::gravar(TokenNoCofre::servico(), contaNoCofre(), valor, semCofre);
    if (ok) {
        e.leituraSemCofre = false;
        e.contaDaChave = contaNoCofre();
        e.chave = chave;
    } else if (*semCofre) {
        e.semCofre = true;
    }
    return ok;
}

QByteArray chaveDeBase64(const QString &texto)
{
    const auto lida =
        QByteArray::fromBase64Encoding(texto.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!lida || lida.decoded.size() != 32)
        return {};
    return lida.decoded;
}

// --- Pedidos ao serviço de backup ---

using Resposta = std::function<void(int status, const QJsonObject &resposta, const QString &erroRede)>;

QJsonObject comoObjeto(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Um número de versão da resposta; 0 quando não é um inteiro de 0 até o maior int (1.5, 1e19, texto)
int versaoDe(const QJsonValue &v)
{
    const qint64 n = OndrelJson::naoNegativo(v).value_or(0);
    return n <= std::numeric_limits<int>::max() ? int(n) : 0;
}

// O pedido dos caminhos de recuperação, versões e chaveiro: o token só vai quando há um (os pedidos
// de recuperação vão sem)
void pedir(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho, const QString &token,
           const QJsonObject *corpo, Resposta fim)
{
    if (!rede) {
        fim(0, {}, QStringLiteral("pedido cancelado"));
        return;
    }
    QNetworkRequest pedido(QUrl(ApiHttp::urlBase() + caminho));
    pedido.setTransferTimeout(kSemAndarMs);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    OndrelHttp::pedirSemCompressao(pedido);
    if (!token.isEmpty())
        pedido.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QByteArray bytes;
    if (corpo) {
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        bytes = QJsonDocument(*corpo).toJson(QJsonDocument::Compact);
    }
    QNetworkReply *resposta = nullptr;
    if (verbo == "GET")
        resposta = rede->get(pedido);
    else if (verbo == "POST")
        resposta = rede->post(pedido, bytes);
    else
        resposta = rede->sendCustomRequest(pedido, verbo, bytes);
    OndrelHttp::acompanhar(resposta, ApiHttp::limite(ApiHttp::Tamanho::Json));
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, fim = std::move(fim)]() {
        const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QByteArray lidos;
        QString erro = resposta->error() == QNetworkReply::NoError ? QString() : resposta->errorString();
        // A resposta que caiu no meio (ou passou do limite) é sem resposta: nem o status nem o pedaço do corpo valem
        QString motivo;
        const bool inteira = OndrelHttp::inteira(resposta, &lidos, &motivo);
        if (!inteira)
            erro = motivo;
        const int status = inteira && codigo.isValid() ? codigo.toInt() : 0;
        resposta->deleteLater();
        fim(status, inteira ? comoObjeto(lidos) : QJsonObject(), erro);
    });
}

QString caminhoDosParametros(const QString &idSistema)
{
    return QStringLiteral("/v1/backup/recuperacao/parametros?id_sistema=")
           + QString::fromLatin1(QUrl::toPercentEncoding(idSistema));
}

// Custos do Argon2id que o programa nunca grava: a resposta não serve (e derivar com ela travaria a tela)
const char *const kParametrosDanificados = "O servidor mandou os parâmetros da senha do backup fora do que o tarvelo usa "
                                           "(resposta danificada). Tente de novo mais tarde ou fale com o suporte.";

// A prova da senha: a chave mestra pelos parâmetros da conta, a subchave 2 do lado da senha
QByteArray provaDaSenha(const QJsonObject &parametros, const QString &senha, bool *danificada)
{
    bool aceitavel = false;
    const BackupCripto::Parametros p = BackupCripto::Parametros::deJson(parametros, &aceitavel, danificada);
    if (!aceitavel)
        return {};
    return BackupCripto::comprovanteDaSenha(BackupCripto::derivarMestre(senha, p));
}

const char *const kChaveMalFormada = "A chave de recuperação está incompleta ou tem caracteres inválidos. Confira com a "
                                     "folha de recuperação.";

// Abre a chave dos dados do chaveiro com a senha ou a chave de recuperação; vazia quando não abre
QByteArray abrirChaveiro(const QJsonObject &chaveiro, bool eSenha, const QString &segredo, bool *danificado)
{
    if (danificado)
        *danificado = false;
    if (eSenha) {
        bool aceitavel = false;
        const BackupCripto::Parametros p =
            BackupCripto::Parametros::deJson(chaveiro.value(QStringLiteral("parametros")).toObject(), &aceitavel, danificado);
        if (!aceitavel)
            return {};
        const QByteArray embrulho = BackupCripto::embrulhoDaSenha(BackupCripto::derivarMestre(segredo, p));
        return BackupCripto::destrancar(chaveiro.value(QStringLiteral("por_senha")).toObject(), embrulho);
    }
    const QByteArray recuperacao = BackupCripto::chaveRecuperacaoDeTexto(segredo);
    if (recuperacao.isEmpty())
        return {};
    return BackupCripto::destrancar(chaveiro.value(QStringLiteral("por_chave")).toObject(),
                                    BackupCripto::embrulhoDaChave(recuperacao));
}

void enviarChaveiro(QNetworkAccessManager *rede, QJsonObject corpo, bool repetido,
                    std::function<void(int, const QString &)> fim)
{
    ApiHttp::requisitar(
        rede, "PUT", QStringLiteral("/v1/backup/chaveiro"), &corpo,
        [rede = QPointer<QNetworkAccessManager>(rede), corpo, repetido, fim](int status, const QJsonObject &resposta,
                                                                              const QString &erroRede) mutable {
            if (status == 201) {
                fim(versaoDe(resposta.value(QStringLiteral("versao"))), QString());
                return;
            }
            if (status == 409 && resposta.value(QStringLiteral("erro")).toString() == QLatin1String("chaveiro_desatualizado")
                && !repetido) {
                // O chaveiro mudou em outro computador: este substitui o que o servidor tem
                corpo.insert(QStringLiteral("versao_anterior"),
                             versaoDe(resposta.value(QStringLiteral("versao_atual"))));
                enviarChaveiro(rede, corpo, true, fim);
                return;
            }
            fim(0, textoErroServidor(status, resposta, erroRede));
        });
}

} // namespace

// --- Chave dos dados ---

QString contaNoCofre()
{
    return QStringLiteral("backup_chave_dados@") + TokenNoCofre::codigoDaPasta(DbLocal::pastaDeDados());
}

QByteArray chaveDados()
{
    // Uma chave no banco vale primeiro: a de um banco antigo, a de um banco que substituiu este
    // (restauração) ou a guardada onde não há cofre (selada sob a chave deste computador). Onde há
    // cofre, ela passa para lá; sem cofre, a que ainda estava pura no banco passa a ficar selada.
    const QString guardada = lerCadastro(QStringLiteral("backup_chave_dados"));
    const bool selada = Segredos::ehSelado(guardada);
    QByteArray doBanco = selada ? Segredos::abrir(guardada) : chaveDeBase64(guardada);
    if (doBanco.size() != 32)
        doBanco.clear();
    if (!doBanco.isEmpty()) {
        bool semCofre = false;
        if (gravarNoCofre(doBanco, &semCofre)) {
            if (esvaziarColunaDaChave() < 0)
                qWarning() << "[BackupNuvem] a chave dos dados foi para o cofre, mas a cópia do banco não foi apagada";
        } else if (semCofre && !selada) {
            const QString nova = Segredos::selar(doBanco);
            if (nova.isEmpty() || !trocarColunaDaChave(nova))
                qWarning() << "[BackupNuvem] a chave dos dados ficou pura no banco: a chave deste computador não selou";
        }
        return doBanco;
    }

    EstadoDoCofre &e = cofre();
    if (!e.chave.isEmpty() && e.contaDaChave == contaNoCofre())
        return e.chave;
    QString valor;
    if (lerDoCofre(&valor) != Cofre::Leitura::Encontrado)
        return {};
    const QByteArray chave = chaveDeBase64(valor);
    if (!chave.isEmpty()) {
        e.contaDaChave = contaNoCofre();
        e.chave = chave;
    }
    return chave;
}

bool gravarChaveDados(const QByteArray &chave)
{
    if (chave.size() != 32)
        return false;
    bool semCofre = false;
    if (gravarNoCofre(chave, &semCofre)) {
        if (esvaziarColunaDaChave() >= 0)
            return true;
        // Uma chave velha que ficasse no banco passaria na frente desta na próxima leitura
        qWarning() << "[BackupNuvem] a chave dos dados foi para o cofre, mas a coluna do banco não foi esvaziada";
        return false;
    }
    if (!semCofre) {
        qWarning() << "[BackupNuvem] o cofre de credenciais não guardou a chave dos dados";
        return false;
    }
    // Sem cofre no sistema: no banco, selada sob a chave deste computador (que fica fora do banco):
    // uma cópia do banco sozinha não abre a rede nem os backups
    const QString selada = Segredos::selar(chave);
    if (selada.isEmpty()) {
        qWarning() << "[BackupNuvem] sem cofre e sem a chave deste computador: a chave dos dados não foi guardada";
        return false;
    }
    return trocarColunaDaChave(selada);
}

void usarCofre(const AcessoAoCofre &acesso)
{
    EstadoDoCofre &e = cofre();
    e = EstadoDoCofre();
    e.acesso = acesso;
}

bool ativo()
{
    bool ok = false;
    const int ligado = lerCadastro(QStringLiteral("backup_nuvem_ativo")).trimmed().toInt(&ok);
    return ok && ligado == 1 && chaveDados().size() == 32 && !ApiHttp::tokenApi().isEmpty();
}

QString ultimoEnvio() { return lerCadastro(QStringLiteral("backup_ultimo_envio")); }

// --- Ativação ---

bool mantemAChaveAoAtivar() { return SyncLocal::computador() > 0 && chaveDados().size() == 32; }

QString avisoDaAtivacao()
{
    if (mantemAChaveAoAtivar())
        return QStringLiteral("Este computador está na rede da imobiliária, e a chave dos dados dos backups é também a chave "
                              "da rede: ela continua a mesma. Por isso a senha de backup e a folha de recuperação de antes "
                              "continuam abrindo os backups (os já enviados e os novos), junto com as novas.\n\nSe a senha "
                              "ou a folha antigas caíram em mãos erradas, elas só deixam de servir com uma chave nova para "
                              "a rede inteira, feita com o suporte do tarvelo: fale com ele antes de continuar.");
    if (chaveDados().size() == 32)
        return QStringLiteral("Uma chave nova dos dados é criada: os backups enviados daqui em diante só abrem com a senha "
                              "nova e com a folha de recuperação nova. Os já enviados continuam abrindo com a senha e a "
                              "folha de antes.");
    return QString();
}

QString semContaParaAtivar()
{
    if (!ApiHttp::tokenApi().isEmpty())
        return QString();
    return ApiHttp::textoSemCadastro(QStringLiteral("o backup na nuvem não foi ativado"));
}

void ativar(QNetworkAccessManager *rede, const QString &senha,
            std::function<void(bool, const QString &, const QByteArray &)> fim)
{
    QString recusa;
    if (!podeMexer(&recusa)) {
        fim(false, recusa, {});
        return;
    }
    const BackupCripto::Parametros parametros = BackupCripto::Parametros::novos();
    const QByteArray mestre = BackupCripto::derivarMestre(senha, parametros);
    if (mestre.isEmpty()) {
        fim(false, QStringLiteral("Não foi possível preparar a criptografia (memória insuficiente?)."), {});
        return;
    }
    const QByteArray recuperacao = BackupCripto::aleatorio(32);
    // Cada ativação faz uma chave nova dos dados, menos em rede: lá a chave é também a da rede, que
    // todos os computadores têm, e o chaveiro novo tranca a mesma (avisoDaAtivacao diz isso antes)
    const QByteArray anterior = chaveDados();
    const QByteArray dados = mantemAChaveAoAtivar() ? anterior : BackupCripto::aleatorio(32);
    const QJsonObject parametrosJson = parametros.paraJson();

    const QJsonObject chaveiro{
        {QStringLiteral("formato"), QStringLiteral("kruv-chaveiro-1")},
        {QStringLiteral("parametros"), parametrosJson},
        {QStringLiteral("por_senha"), BackupCripto::trancar(dados, BackupCripto::embrulhoDaSenha(mestre))},
        {QStringLiteral("por_chave"), BackupCripto::trancar(dados, BackupCripto::embrulhoDaChave(recuperacao))}};
    const QJsonObject dadosRecuperacao{
        {QStringLiteral("parametros"), parametrosJson},
        {QStringLiteral("comprovante_senha"),
         QString::fromLatin1(BackupCripto::comprovanteDaSenha(mestre).toBase64())},
        {QStringLiteral("comprovante_chave"),
         QString::fromLatin1(BackupCripto::comprovanteDaChave(recuperacao).toBase64())}};
    const int versaoAnterior = inteiroDoCadastro(QStringLiteral("backup_chaveiro_versao"));
    const QJsonObject corpo{{QStringLiteral("versao_anterior"),
                             versaoAnterior >= 1 ? QJsonValue(versaoAnterior) : QJsonValue(QJsonValue::Null)},
                            {QStringLiteral("chaveiro"), chaveiro},
                            {QStringLiteral("recuperacao"), dadosRecuperacao}};

    enviarChaveiro(rede, corpo, false, [dados, anterior, recuperacao, fim](int versao, const QString &erro) {
        if (!erro.isEmpty()) {
            fim(false, erro, {});
            return;
        }
        // Sem a chave guardada aqui, os envios seguintes sairiam com a chave antiga marcados com o
        // chaveiro novo, que não os abre: nada muda neste computador, e a próxima ativação substitui
        // o chaveiro que o servidor acabou de guardar
        if (!gravarChaveDados(dados)) {
            fim(false, QStringLiteral("Não foi possível guardar a chave do backup neste computador. Tente de novo."), {});
            return;
        }
        if (executarSql(atualizarCadastro("backup_nuvem_ativo = 1, backup_chaveiro_versao = ?, backup_ultimo_hash = ''"),
                        {versao})
            <= 0) {
            // A chave nova sem a versão do chaveiro dela: os envios sairiam com ela marcados com o
            // chaveiro antigo, que não os abre. Volta a chave de antes
            if (anterior.size() == 32 && anterior != dados && !gravarChaveDados(anterior))
                qWarning() << "[BackupNuvem] a ativação não gravou a configuração e a chave de antes não voltou";
            fim(false, QStringLiteral("Não foi possível gravar a configuração do backup neste computador. Tente de novo."),
                {});
            return;
        }
        fim(true, QString(), recuperacao);
    });
}

// --- Frases dos erros ---

QString textoErroServidor(int status, const QJsonObject &resposta, const QString &erroRede)
{
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (status == 0 && !ApiHttp::recusaPorTamanho(erroRede).isEmpty())
        return ApiHttp::recusaPorTamanho(erroRede);
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do tarvelo (") + erroRede + QStringLiteral(").");
    if (status == 401)
        return QStringLiteral("Este computador não está mais conectado a este cadastro (o ID pode ter sido recuperado em "
                              "outro computador). Verifique em \"Meu Cadastro\".");
    if (erro == QLatin1String("consultorio_inativo"))
        return QStringLiteral("Este cadastro está inativo no servidor.");
    if (erro == QLatin1String("limite_diario_envios"))
        return QStringLiteral("O limite de backups por dia foi atingido. O próximo envio fica para amanhã.");
    if (erro == QLatin1String("arquivo_grande_demais") || erro == QLatin1String("limite_tecnico_excedido"))
        return QStringLiteral("O backup ficou maior que o limite permitido. Fale com o suporte do tarvelo.");
    if (erro == QLatin1String("tamanho_divergente") || erro == QLatin1String("sha256_divergente"))
        return QStringLiteral("O envio chegou incompleto (a conexão pode ter caído). Tente de novo.");
    if (erro == QLatin1String("servidor_sem_espaco"))
        return QStringLiteral("O servidor está temporariamente sem espaço. Tente mais tarde.");
    if (erro == QLatin1String("chaveiro_desatualizado"))
        return QStringLiteral("A configuração do backup foi alterada em outro computador. Tente de novo.");
    if (erro == QLatin1String("backup_nao_configurado"))
        return QStringLiteral("O backup na nuvem está temporariamente indisponível no servidor.");
    if (status == 429 || erro == QLatin1String("muitas_requisicoes"))
        return QStringLiteral("Muitas tentativas em pouco tempo. Tente mais tarde.");
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

QString textoErroRecuperacao(int status, const QJsonObject &resposta, const QString &erroRede)
{
    if (status == 0 && !ApiHttp::recusaPorTamanho(erroRede).isEmpty())
        return ApiHttp::recusaPorTamanho(erroRede);
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do tarvelo (") + erroRede + QStringLiteral(").");
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (erro == QLatin1String("recuperacao_recusada"))
        return QStringLiteral("Não foi possível recuperar: confira o ID Sistema e a senha de backup (ou a chave de "
                              "recuperação). Lembre que só é possível recuperar um cadastro que já tinha o backup na "
                              "nuvem ativado.");
    if (erro == QLatin1String("muitas_tentativas")) {
        const QDateTime quando =
            QDateTime::fromString(resposta.value(QStringLiteral("proximo_em")).toString(), Qt::ISODateWithMs);
        if (quando.isValid())
            return QStringLiteral("Muitas tentativas. Tente de novo depois das ")
                   + quando.toLocalTime().toString(QStringLiteral("HH'h'mm")) + QStringLiteral(".");
        return QStringLiteral("Muitas tentativas. Tente de novo mais tarde.");
    }
    if (erro == QLatin1String("payload_invalido"))
        return QStringLiteral("O ID Sistema deve ter 12 letras ou números.");
    return textoErroServidor(status, resposta, erroRede);
}

// --- Recuperação e versões ---

void comprovante(QNetworkAccessManager *rede, const QString &idSistema, bool eSenha, const QString &segredo,
                 std::function<void(const QByteArray &, const QString &)> fim)
{
    const QString id = idSistema.trimmed().toUpper();
    QByteArray recuperacao;
    if (!eSenha) {
        recuperacao = BackupCripto::chaveRecuperacaoDeTexto(segredo);
        if (recuperacao.isEmpty()) {
            fim({}, QString::fromUtf8(kChaveMalFormada));
            return;
        }
    }
    pedir(rede, "GET", caminhoDosParametros(id), QString(), nullptr,
          [eSenha, segredo, recuperacao, fim](int status, const QJsonObject &resposta, const QString &erroRede) {
              if (status != 200) {
                  fim({}, textoErroRecuperacao(status, resposta, erroRede));
                  return;
              }
              bool danificada = false;
              const QByteArray prova =
                  eSenha ? provaDaSenha(resposta.value(QStringLiteral("parametros")).toObject(), segredo, &danificada)
                         : BackupCripto::comprovanteDaChave(recuperacao);
              if (danificada)
                  fim({}, QString::fromUtf8(kParametrosDanificados));
              else if (prova.isEmpty())
                  fim({}, QStringLiteral("Não foi possível preparar a recuperação."));
              else
                  fim(prova, QString());
          });
}

void recuperar(QNetworkAccessManager *rede, const QString &idSistema, bool eSenha, const QString &segredo,
               std::function<void(bool, const QString &, const QString &, const QString &)> fim)
{
    const QString id = idSistema.trimmed().toUpper();
    QPointer<QNetworkAccessManager> guarda(rede);
    comprovante(rede, id, eSenha, segredo, [guarda, id, eSenha, fim](const QByteArray &prova, const QString &erro) {
        if (prova.isEmpty()) {
            fim(false, erro, QString(), QString());
            return;
        }
        const QJsonObject corpo{{QStringLiteral("id_sistema"), id},
                                {QStringLiteral("tipo"), eSenha ? QStringLiteral("senha") : QStringLiteral("chave")},
                                {QStringLiteral("comprovante"), QString::fromLatin1(prova.toBase64())}};
        pedir(guarda.data(), "POST", QStringLiteral("/v1/backup/recuperacao"), QString(), &corpo,
              [fim](int status, const QJsonObject &resposta, const QString &erroRede) {
                  if (status != 200) {
                      fim(false, textoErroRecuperacao(status, resposta, erroRede), QString(), QString());
                      return;
                  }
                  // Sem o token, os pedidos seguintes iriam com o token deste computador: as versões
                  // listadas seriam as da conta daqui, não as da conta recuperada
                  const QString token = resposta.value(QStringLiteral("token")).toString().trimmed();
                  if (token.isEmpty()) {
                      fim(false, QStringLiteral("O servidor respondeu sem o acesso da conta recuperada (o token). Tente de novo."),
                          QString(), QString());
                      return;
                  }
                  fim(true, QString(), token,
                      resposta.value(QStringLiteral("consultorio")).toObject().value(QStringLiteral("nome")).toString());
              });
    });
}

void listarVersoes(QNetworkAccessManager *rede, const QString &token,
                   std::function<void(const QJsonArray &, const QString &)> fim)
{
    pedir(rede, "GET", QStringLiteral("/v1/backup/versoes"), token.isEmpty() ? ApiHttp::tokenApi() : token, nullptr,
          [fim](int status, const QJsonObject &resposta, const QString &erroRede) {
              if (status != 200)
                  fim({}, textoErroServidor(status, resposta, erroRede));
              else
                  fim(resposta.value(QStringLiteral("versoes")).toArray(), QString());
          });
}

void chaveDaVersao(QNetworkAccessManager *rede, const QString &token, const QString &idSistema, int versao, bool eSenha,
                   const QString &segredo, std::function<void(const QByteArray &, const QString &)> fim,
                   bool perguntarSempre)
{
    const QString id = idSistema.trimmed().isEmpty() ? lerCadastro(QStringLiteral("id_sistema")).trimmed()
                                                     : idSistema.trimmed().toUpper();
    // A chave desta versão já está aqui: nada a pedir
    if (!perguntarSempre && versao > 0 && token.isEmpty()
        && versao == inteiroDoCadastro(QStringLiteral("backup_chaveiro_versao"))) {
        const QByteArray local = chaveDados();
        if (local.size() == 32) {
            fim(local, QString());
            return;
        }
    }

    const QString naoAbre = eSenha ? QStringLiteral("A senha de backup não abre este backup.")
                                   : QStringLiteral("A chave de recuperação não abre este backup.");
    QString caminho = QStringLiteral("/v1/backup/chaveiro");
    if (versao > 0)
        caminho += QStringLiteral("?versao=") + QString::number(versao);
    QPointer<QNetworkAccessManager> guarda(rede);
    pedir(rede, "GET", caminho, token.isEmpty() ? ApiHttp::tokenApi() : token, nullptr,
          [guarda, id, eSenha, segredo, naoAbre, fim](int status, const QJsonObject &resposta, const QString &erroRede) {
              if (status != 200) {
                  fim({}, textoErroServidor(status, resposta, erroRede));
                  return;
              }
              const QJsonObject chaveiro = resposta.value(QStringLiteral("chaveiro")).toObject();
              auto abrir = [eSenha, segredo, naoAbre, fim](const QJsonObject &anel) {
                  bool danificado = false;
                  const QByteArray chave = abrirChaveiro(anel, eSenha, segredo, &danificado);
                  if (danificado)
                      fim({}, QString::fromUtf8(kParametrosDanificados));
                  else if (chave.isEmpty())
                      fim({}, naoAbre);
                  else
                      fim(chave, QString());
              };
              if (!eSenha || chaveiro.contains(QStringLiteral("parametros"))) {
                  abrir(chaveiro);
                  return;
              }
              // Um chaveiro sem os parâmetros: os da recuperação da conta
              pedir(guarda.data(), "GET", caminhoDosParametros(id), QString(), nullptr,
                    [chaveiro, abrir, fim](int st, const QJsonObject &resp, const QString &erroDeRede) {
                        if (st != 200) {
                            fim({}, textoErroRecuperacao(st, resp, erroDeRede));
                            return;
                        }
                        QJsonObject completo = chaveiro;
                        completo.insert(QStringLiteral("parametros"), resp.value(QStringLiteral("parametros")).toObject());
                        abrir(completo);
                    });
          });
}

void baixarVersao(QNetworkAccessManager *rede, const QString &token, const QString &idVersao, const QString &destino,
                  std::function<void(qint64, qint64)> progresso, std::function<void(bool, const QString &)> fim)
{
    if (!rede) {
        fim(false, textoErroServidor(0, {}, QStringLiteral("pedido cancelado")));
        return;
    }
    QNetworkRequest pedido(QUrl(ApiHttp::urlBase() + QStringLiteral("/v1/backup/versoes/")
                                + QString::fromLatin1(QUrl::toPercentEncoding(idVersao))));
    pedido.setTransferTimeout(kSemAndarMs);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    pedido.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? ApiHttp::tokenApi() : token).toUtf8());
    OndrelHttp::pedirSemCompressao(pedido);
    // O arquivo vai para o disco enquanto chega (um backup tem o tamanho do banco inteiro), com o resumo somado
    // no caminho: nem a memória nem a conferência pedem o arquivo inteiro de uma vez
    auto arquivo = std::make_shared<Arquivos::AosPedacos>(destino);
    if (QString naoAbriu; !arquivo->abrir(&naoAbriu)) {
        qWarning().noquote() << "[BackupNuvem] o arquivo baixado não foi gravado:" << naoAbriu;
        fim(false, QStringLiteral("Não foi possível gravar o arquivo baixado."));
        return;
    }
    QNetworkReply *resposta = rede->get(pedido);
    OndrelHttp::acompanhar(resposta, ApiHttp::limite(ApiHttp::Tamanho::Backup), arquivo->dispositivo());
    if (progresso)
        QObject::connect(resposta, &QNetworkReply::downloadProgress, resposta, progresso);
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, arquivo, fim]() {
        const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = codigo.isValid() ? codigo.toInt() : 0;
        QByteArray corpo;
        QString motivo;
        const QByteArray declarado = resposta->rawHeader("X-Backup-Sha256").trimmed().toLower();
        const QString erroRede = resposta->error() == QNetworkReply::NoError ? QString() : resposta->errorString();
        const bool inteira = OndrelHttp::inteira(resposta, &corpo, &motivo);
        resposta->deleteLater();
        if (status != 200 || !inteira || declarado.isEmpty() || arquivo->sha256Hex() != declarado)
            arquivo->descartar();
        if (status != 200) {
            fim(false, textoErroServidor(inteira ? status : 0, inteira ? comoObjeto(corpo) : QJsonObject(),
                                         inteira ? erroRede : motivo));
            return;
        }
        if (!inteira || declarado.isEmpty() || arquivo->sha256Hex() != declarado) {
            // O que passou do limite diz o seu motivo; o resto é o download que não confere
            fim(false, OndrelHttp::grandeDemais(motivo)
                           ? ApiHttp::recusaPorTamanho(motivo)
                           : QStringLiteral("O arquivo baixado não confere (download incompleto ou corrompido). Tente de novo."));
            return;
        }
        if (!arquivo->concluir(&motivo)) {
            qWarning().noquote() << "[BackupNuvem] o arquivo baixado não foi gravado:" << motivo;
            fim(false, QStringLiteral("Não foi possível gravar o arquivo baixado."));
            return;
        }
        fim(true, QString());
    });
}

// --- Envio ---

namespace {

struct EstadoDosVizinhos
{
    Vizinhos vizinhos;
    bool reinicio = false;
};

EstadoDosVizinhos &estado()
{
    static EstadoDosVizinhos e;
    return e;
}

QString pastaDoBanco() { return QFileInfo(DbLocal::caminhoDb()).absolutePath(); }

// Acrescenta um valor à impressão: o tipo, ":", os bytes. O NULL vem do driver como um texto nulo,
// com o mesmo tipo de um texto vazio: ele leva "!" no lugar do ":", para que trocar '' por NULL
// também conte como mudança
void acrescentarValor(QByteArray &saida, const QVariant &valor)
{
    saida += QByteArray::number(valor.metaType().id());
    if (valor.isNull()) {
        saida += '!';
        return;
    }
    saida += ':';
    switch (valor.metaType().id()) {
    case QMetaType::QByteArray:
        saida += valor.toByteArray();
        break;
    case QMetaType::QString:
        saida += valor.toString().toUtf8();
        break;
    default:
        saida += valor.toString().toUtf8();
        break;
    }
}

// As linhas de uma tabela direto pelo SQLite, com os mesmos bytes que acrescentarValor daria aos
// valores do driver (inteiro como LongLong, real como Double, texto como QString, blob como
// QByteArray, NULL como texto nulo), sem um QVariant por valor. Falso quando o SELECT não roda, a
// leitura para no meio (uma página ilegível não vira uma impressão de metade da tabela) ou o trabalho
// foi cancelado
bool linhasPeloSqlite(sqlite3 *db, const QString &select, QCryptographicHash &sha, const std::function<bool()> &continuar)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, (select + QStringLiteral("rowid")).toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
        if (sqlite3_prepare_v2(db, (select + QStringLiteral("1")).toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
    }
    const int n = sqlite3_column_count(st);
    const QByteArray tipoInteiro = QByteArray::number(QMetaType::LongLong) + ':';
    const QByteArray tipoReal = QByteArray::number(QMetaType::Double) + ':';
    const QByteArray tipoTexto = QByteArray::number(QMetaType::QString) + ':';
    const QByteArray tipoBlob = QByteArray::number(QMetaType::QByteArray) + ':';
    const QByteArray tipoNulo = QByteArray::number(QMetaType::QString) + '!';
    QByteArray bloco;
    bloco.reserve((1 << 16) + 4096);
    int passo = SQLITE_ROW;
    bool seguiu = true;
    while ((passo = sqlite3_step(st)) == SQLITE_ROW) {
        bloco += '\x02';
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: {
                bloco += tipoInteiro;
                char numero[24];
                const auto fim = std::to_chars(numero, numero + sizeof numero, qint64(sqlite3_column_int64(st, i)));
                bloco.append(numero, fim.ptr - numero);
                break;
            }
            case SQLITE_FLOAT:
                bloco += tipoReal;
                bloco += QString::number(sqlite3_column_double(st, i), 'g', QLocale::FloatingPointShortest).toLatin1();
                break;
            case SQLITE_BLOB:
                bloco += tipoBlob;
                bloco.append(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                break;
            case SQLITE_NULL:
                bloco += tipoNulo;
                break;
            default:
                bloco += tipoTexto;
                bloco.append(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
                break;
            }
        }
        bloco += '\x03';
        if (bloco.size() > (1 << 16)) {
            sha.addData(bloco);
            bloco.clear();
            if (continuar && !continuar()) {
                seguiu = false;
                break;
            }
        }
    }
    sha.addData(bloco);
    sqlite3_finalize(st);
    return seguiu && passo == SQLITE_DONE;
}

// O que não é dado da imobiliária fica fora da impressão: a sessão deste computador (quem está
// logado), a troca com a rede (o que ela leva já está nas tabelas dos dados) e as linhas de entrada
// e saída do registro de atividades. Fechar o programa sem mudar nada não é uma versão nova; o
// próximo envio de verdade leva essas linhas junto.
bool tabelaForaDaImpressao(const QString &tabela)
{
    return tabela == QLatin1String("atividade_sessao") || tabela.startsWith(QLatin1String("sync_"));
}

QString filtroDaImpressao(const QString &tabela)
{
    if (tabela == QLatin1String("atividades"))
        return QStringLiteral(" WHERE acao NOT IN ('entrou', 'saiu')");
    return QString();
}

QString impressao(const QString &caminho, const QString &nome, const std::function<bool()> &continuar)
{
    QString resultado;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QCryptographicHash sha(QCryptographicHash::Sha256);
            bool ok = true;
            sqlite3 *direto = nullptr;
            const QVariant handle = db.driver()->handle();
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
                direto = *static_cast<sqlite3 *const *>(handle.constData());
            {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                    sha.addData(QByteArray("v") + q.value(0).toString().toUtf8());
                QStringList tabelas;
                if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                          "'sqlite_%' ORDER BY name")))
                    while (q.next())
                        tabelas << q.value(0).toString();
                QByteArray bloco;
                for (const QString &tabela : std::as_const(tabelas)) {
                    if (tabelaForaDaImpressao(tabela))
                        continue;
                    if (continuar && !continuar()) {
                        ok = false;
                        break;
                    }
                    QStringList colunas;
                    const QString tabelaSql = QLatin1Char('"') + tabela + QLatin1Char('"');
                    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabelaSql))) {
                        while (q.next()) {
                            const QString coluna = q.value(1).toString();
                            if (tabela == QLatin1String("meu_cadastro")
                                && (coluna == QLatin1String("backup_ultimo_hash")
                                    || coluna == QLatin1String("backup_ultimo_envio")))
                                continue;
                            colunas << QLatin1Char('"') + coluna + QLatin1Char('"');
                        }
                    }
                    if (colunas.isEmpty())
                        continue;
                    const QString lista = colunas.join(QLatin1Char(','));
                    sha.addData((QStringLiteral("\u0001") + tabela + QStringLiteral("\u0001") + lista).toUtf8());
                    const QString select =
                        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY ").arg(lista, tabelaSql, filtroDaImpressao(tabela));
                    if (direto) {
                        if (!linhasPeloSqlite(direto, select, sha, continuar)) {
                            ok = false;
                            break;
                        }
                        continue;
                    }
                    if (!q.exec(select + QStringLiteral("rowid")) && !q.exec(select + QStringLiteral("1"))) {
                        ok = false;
                        break;
                    }
                    const int n = int(colunas.size());
                    while (q.next()) {
                        bloco += '\x02';
                        for (int i = 0; i < n; ++i)
                            acrescentarValor(bloco, q.value(i));
                        bloco += '\x03';
                        if (bloco.size() > (1 << 16)) {
                            sha.addData(bloco);
                            bloco.clear();
                        }
                    }
                    sha.addData(bloco);
                    bloco.clear();
                }
            }
            if (ok)
                resultado = QString::fromLatin1(sha.result().toHex());
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return resultado;
}

// Os preparos de envio, um por vez (os arquivos de trabalho têm nome fixo); o pedido ao servidor, que
// já não usa os arquivos, não segura a fila
struct FilaDosEnvios
{
    bool preparando = false;
    std::deque<std::function<void()>> esperando;
};

FilaDosEnvios &filaDosEnvios()
{
    static FilaDosEnvios f;
    return f;
}

void proximoDaFila()
{
    FilaDosEnvios &f = filaDosEnvios();
    f.preparando = false;
    if (f.esperando.empty())
        return;
    std::function<void()> proximo = std::move(f.esperando.front());
    f.esperando.pop_front();
    proximo();
}

// O que o preparo leva para a linha do trabalho (lido antes, na linha da janela) e o que traz de volta
struct Preparo
{
    QString banco;
    QString copia;
    QString cifrado;
    QByteArray chave;
    QString ultimaImpressao;
    bool forcar = false;

    bool pronto = false; // o corpo está pronto para ir ao servidor
    ResultadoEnvio tipo = Erro;
    QString mensagem;
    QString impressao;
    QByteArray corpo;
    QByteArray sha;
};

const QString kPassoCopia = QStringLiteral("Copiando o banco");
const QString kPassoImpressao = QStringLiteral("Conferindo o que mudou");
const QString kPassoCifra = QStringLiteral("Compactando e cifrando");
const QString kPassoEnvio = QStringLiteral("Enviando");

// O texto de um passo para a tela: "Copiando o banco...", "Compactando e cifrando... 40%"
QString textoDoPasso(const QString &passo, int porcento)
{
    return porcento < 0 ? passo + QStringLiteral("...") : QStringLiteral("%1... %2%").arg(passo).arg(porcento);
}

// Na linha do trabalho: a cópia consistente por uma conexão própria, a impressão e a cifra sobre a cópia,
// o arquivo cifrado lido para o pedido. Cancelado, para no próximo passo e não deixa arquivo de trabalho
void prepararEnvio(TrabalhoDeFundo::Andamento &andamento, Preparo &p)
{
    const auto continuar = [&andamento]() { return !andamento.cancelado(); };
    auto limpar = [&p]() {
        QFile::remove(p.copia);
        QFile::remove(p.cifrado);
    };
    // Sobras de um envio interrompido
    limpar();

    andamento.informar(kPassoCopia);
    QString erro;
    if (!DbLocal::copiarBanco(p.banco, p.copia, &erro, continuar)) {
        limpar();
        p.mensagem = QStringLiteral("Não foi possível copiar o banco: ") + erro;
        return;
    }
    if (andamento.cancelado())
        return limpar();

    andamento.informar(kPassoImpressao);
    QString impressaoDaCopia = impressao(p.copia, QStringLiteral("backup_impressao_envio"), continuar);
    if (andamento.cancelado())
        return limpar();
    if (impressaoDaCopia.isEmpty())
        impressaoDaCopia = BackupCripto::sha256Arquivo(p.copia);
    if (!p.forcar && impressaoDaCopia == p.ultimaImpressao) {
        limpar();
        p.tipo = Pulado;
        p.mensagem = QStringLiteral("Nada mudou desde o último backup.");
        return;
    }

    andamento.informar(kPassoCifra, 0);
    const bool cifrou = BackupCripto::cifrarArquivo(p.copia, p.cifrado, p.chave, &erro, [&andamento](double feito) {
        andamento.informar(kPassoCifra, qBound(0, int(feito * 100), 100));
        return !andamento.cancelado();
    });
    QFile::remove(p.copia);
    if (!cifrou || andamento.cancelado()) {
        limpar();
        p.mensagem = erro;
        return;
    }

    {
        QFile f(p.cifrado);
        const bool leu = f.open(QIODevice::ReadOnly) && ((p.corpo = f.readAll()), true) && !p.corpo.isEmpty()
                         && p.corpo.size() == f.size();
        f.close();
        QFile::remove(p.cifrado);
        // Um arquivo lido pela metade não sai: o servidor guardaria uma versão que não abre
        if (!leu) {
            p.corpo.clear();
            p.mensagem = QStringLiteral("Não foi possível ler o backup cifrado.");
            return;
        }
    }
    p.sha = QCryptographicHash::hash(p.corpo, QCryptographicHash::Sha256).toHex();
    p.impressao = impressaoDaCopia;
    p.pronto = true;
}

void mandarAoServidor(QNetworkAccessManager *rede, const QString &token, const std::shared_ptr<Preparo> &p,
                      std::function<void(ResultadoEnvio, const QString &)> fim, AndamentoDoEnvio andamento)
{
    QNetworkRequest pedido(QUrl(ApiHttp::urlBase() + QStringLiteral("/v1/backup/versoes")));
    // Sem nenhum byte andar por um minuto, o envio cai (e conta como falha)
    pedido.setTransferTimeout(kSemAndarMs);
    pedido.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    pedido.setHeader(QNetworkRequest::ContentLengthHeader, p->corpo.size());
    pedido.setRawHeader("X-Backup-Sha256", p->sha);
    const int versaoChaveiro = inteiroDoCadastro(QStringLiteral("backup_chaveiro_versao"));
    if (versaoChaveiro >= 1)
        pedido.setRawHeader("X-Backup-Chaveiro-Versao", QByteArray::number(versaoChaveiro));
    const qint64 tamanho = p->corpo.size();
    const QString impressaoEnviada = p->impressao;
    OndrelHttp::pedirSemCompressao(pedido);
    QNetworkReply *resposta = rede->post(pedido, p->corpo);
    OndrelHttp::acompanhar(resposta, ApiHttp::limite(ApiHttp::Tamanho::Json));
    // O corpo vai com o pedido; a cópia daqui já não serve
    p->corpo.clear();
    if (andamento) {
        andamento(textoDoPasso(kPassoEnvio, 0));
        QObject::connect(resposta, &QNetworkReply::uploadProgress, resposta, [andamento](qint64 foi, qint64 total) {
            if (total > 0)
                andamento(textoDoPasso(kPassoEnvio, int(qBound(qint64(0), foi * 100 / total, qint64(100)))));
        });
    }
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, impressaoEnviada, tamanho, fim]() {
        const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = codigo.isValid() ? codigo.toInt() : 0;
        QByteArray corpo;
        OndrelHttp::inteira(resposta, &corpo);
        const QJsonObject objeto = comoObjeto(corpo);
        const QString erroRede = resposta->error() == QNetworkReply::NoError ? QString() : resposta->errorString();
        resposta->deleteLater();
        if (status != 201) {
            fim(Erro, textoErroServidor(status, objeto, erroRede));
            return;
        }
        const QString agora = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        if (executarSql(atualizarCadastro("backup_ultimo_hash = ?, backup_ultimo_envio = ?"), {impressaoEnviada, agora}) <= 0)
            // A versão está no servidor; sem a marca, o próximo envio só manda de novo os mesmos dados
            qWarning() << "[BackupNuvem] o backup foi enviado, mas a marca do envio não foi gravada";
        fim(Enviado, QStringLiteral("Backup enviado (%1 KB).").arg(TextosBackup::kb(tamanho)));
    });
}

void comecarEnvio(QNetworkAccessManager *rede, bool forcar, const QString &token, const QByteArray &chave,
                  std::function<void(ResultadoEnvio, const QString &)> fim, AndamentoDoEnvio andamento)
{
    filaDosEnvios().preparando = true;
    auto p = std::make_shared<Preparo>();
    const QString pasta = pastaDoBanco();
    p->banco = DbLocal::arquivoAberto();
    p->copia = pasta + QStringLiteral("/.backup-copia.db");
    p->cifrado = pasta + QStringLiteral("/.backup-envio.bin");
    p->chave = chave;
    p->forcar = forcar;
    p->ultimaImpressao = lerCadastro(QStringLiteral("backup_ultimo_hash"));
    QPointer<QNetworkAccessManager> guarda(rede);
    std::function<void(const QString &, int)> aoAndar;
    if (andamento)
        aoAndar = [andamento](const QString &passo, int porcento) { andamento(textoDoPasso(passo, porcento)); };
    TrabalhoDeFundo::rodar(
        rede, [p](TrabalhoDeFundo::Andamento &a) { prepararEnvio(a, *p); },
        [guarda, p, token, fim, andamento](bool cancelado) {
            proximoDaFila();
            // A rede do envio sumiu (o "Pular desta vez", a janela fechada): o envio cai sem conclusão
            if (cancelado || !guarda)
                return;
            if (!p->pronto) {
                fim(p->tipo, p->mensagem);
                return;
            }
            mandarAoServidor(guarda, token, p, fim, andamento);
        },
        aoAndar);
}

} // namespace

void definirVizinhos(const Vizinhos &vizinhos) { estado().vizinhos = vizinhos; }

bool enviaDaqui()
{
    const Vizinhos &v = estado().vizinhos;
    if (v.tarefaDesteComputador && !v.tarefaDesteComputador())
        return false;
    if (SyncLocal::computador() <= 0)
        return true;
    // O responsável de uma rede que entrou nela com a chave da imobiliária e o backup desligado
    bool ok = false;
    const int ligado = lerCadastro(QStringLiteral("backup_nuvem_ativo")).trimmed().toInt(&ok);
    if (!(ok && ligado == 1) && chaveDados().size() == 32 && executarSql(atualizarCadastro("backup_nuvem_ativo = 1")) <= 0)
        qWarning() << "[BackupNuvem] o responsável da rede não conseguiu ligar o backup na nuvem neste computador";
    return true;
}

void enviar(QNetworkAccessManager *rede, bool forcar, std::function<void(ResultadoEnvio, const QString &)> fim,
            AndamentoDoEnvio andamento)
{
    QString erro;
    if (forcar && !podeMexer(&erro)) {
        fim(Erro, erro);
        return;
    }
    if (!enviaDaqui()) {
        const QString tarefa = QStringLiteral("O backup na nuvem");
        const Vizinhos &v = estado().vizinhos;
        fim(Pulado, v.textoSoResponsavel
                        ? v.textoSoResponsavel(tarefa)
                        : tarefa
                              + QStringLiteral(" é feito pelo computador RESPONSÁVEL da rede (Configurações → Usuários "
                                               "e rede), para não sair em dobro. O resultado chega a este computador "
                                               "pela rede."));
        return;
    }
    if (!rede) {
        fim(Erro, QStringLiteral("Envio cancelado."));
        return;
    }
    enviarAgora(rede, forcar, std::move(fim), std::move(andamento));
}

void enviarAgora(QNetworkAccessManager *rede, bool forcar, std::function<void(ResultadoEnvio, const QString &)> fim,
                 AndamentoDoEnvio andamento)
{
    QString erro;
    if (forcar && !podeMexer(&erro)) {
        fim(Erro, erro);
        return;
    }
    if (!rede) {
        fim(Erro, QStringLiteral("Envio cancelado."));
        return;
    }
    const QString token = ApiHttp::tokenApi();
    const QByteArray chave = chaveDados();
    if (token.isEmpty() || chave.size() != 32) {
        fim(Erro, QStringLiteral("O backup na nuvem não está ativado neste computador."));
        return;
    }
    // A cópia, a impressão e a cifra rodam fora da linha da janela; um preparo por vez
    FilaDosEnvios &f = filaDosEnvios();
    if (f.preparando) {
        QPointer<QNetworkAccessManager> guarda(rede);
        if (andamento)
            andamento(QStringLiteral("Esperando o outro envio terminar..."));
        f.esperando.push_back([guarda, forcar, token, chave, fim, andamento]() {
            if (!guarda) {
                proximoDaFila();
                return;
            }
            comecarEnvio(guarda, forcar, token, chave, fim, andamento);
        });
        return;
    }
    comecarEnvio(rede, forcar, token, chave, std::move(fim), std::move(andamento));
}

QString impressaoDoBanco(const QString &caminho) { return impressao(caminho, QStringLiteral("backup_impressao"), {}); }

void enviarAoFechar(QWidget *parent)
{
    if (!enviaDaqui() || !ativo())
        return;

    // A conclusão pode chegar (ou não) depois que esta função voltou: o estado vive com ela
    struct Espera
    {
        bool feito = false;
        bool vivo = true;
        ResultadoEnvio tipo = Pulado;
        QString mensagem;
        QEventLoop laco;
    };
    auto espera = std::make_shared<Espera>();
    auto rede = std::make_unique<QNetworkAccessManager>();
    auto dialogo = std::make_unique<QDialog>(parent);
    dialogo->setWindowTitle(QStringLiteral("Backup na nuvem"));
    auto *layout = new QVBoxLayout(dialogo.get());
    layout->addWidget(new QLabel(QStringLiteral("Enviando o backup para a nuvem...\nIsso leva poucos segundos."),
                                 dialogo.get()));
    // O passo em que o envio está (a cópia, a cifra, o envio), para quem espera ver que anda
    QPointer<QLabel> passo = new QLabel(dialogo.get());
    passo->setObjectName(QStringLiteral("andamentoDoEnvio"));
    passo->setStyleSheet(QStringLiteral("color: palette(mid);"));
    layout->addWidget(passo);
    auto *pular = new QPushButton(QStringLiteral("Pular desta vez"), dialogo.get());
    layout->addWidget(pular);
    QObject::connect(pular, &QPushButton::clicked, &espera->laco, &QEventLoop::quit);

    QTimer mostrar;
    mostrar.setSingleShot(true);
    QObject::connect(&mostrar, &QTimer::timeout, dialogo.get(), [&espera, &dialogo]() {
        if (!espera->feito)
            dialogo->show();
    });
    mostrar.start(700);

    // Os 90 segundos contam do pedido ao servidor: o preparo (que "Pular desta vez" interrompe) vem antes
    auto limite = std::make_shared<QTimer>();
    limite->setSingleShot(true);
    QObject::connect(limite.get(), &QTimer::timeout, &espera->laco, &QEventLoop::quit);

    enviar(
        rede.get(), false,
        [espera](ResultadoEnvio tipo, const QString &mensagem) {
            if (!espera->vivo)
                return;
            espera->feito = true;
            espera->tipo = tipo;
            if (tipo == Erro)
                espera->mensagem = mensagem;
            espera->laco.quit();
        },
        [passo, limite](const QString &texto) {
            if (passo)
                passo->setText(texto);
            if (!limite->isActive() && texto.startsWith(kPassoEnvio))
                limite->start(90000);
        });

    if (!espera->feito)
        espera->laco.exec();
    limite->stop();
    mostrar.stop();
    dialogo->hide();
    if (espera->feito && espera->tipo == Erro)
        qWarning().noquote() << "[BackupNuvem] envio ao fechar falhou:" << espera->mensagem;
    // Um envio ainda andando (pulado ou fora do prazo) cai com a rede própria, sem conclusão: o preparo
    // que ainda roda é cancelado com ela e para no passo seguinte
    espera->vivo = false;
    dialogo.reset();
    rede.reset();
}

// --- Restauração ---

bool reinicioPendente() { return estado().reinicio; }

bool prepararRestauracao(const QString &baixado, const QByteArray &chave, const QString &token, int versaoChaveiro,
                         QString *erro)
{
    auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    QString motivo;
    if (!podeMexer(&motivo))
        return falhar(motivo);

    const QString alvo = DbLocal::caminhoDb() + QStringLiteral(".restaurar");
    const QString trabalho = alvo + QStringLiteral(".tmp");
    // A pasta do banco como atalho levaria o banco restaurado para fora da pasta de dados
    if (!PastaSegura::criar(QFileInfo(alvo).absolutePath(), &motivo))
        return falhar(motivo);
    auto removerTrabalho = [trabalho]() {
        for (const char *sufixo : {"", "-journal", "-wal", "-shm"})
            QFile::remove(trabalho + QLatin1String(sufixo));
    };
    removerTrabalho();

    if (!BackupCripto::decifrarArquivo(baixado, trabalho, chave, &motivo)) {
        removerTrabalho();
        return falhar(motivo);
    }
    // A mesma conferência da partida: um arquivo que ela recusaria nem fica preparado
    if (!DbLocal::conferirRestauracao(trabalho, &motivo)) {
        removerTrabalho();
        if (!motivo.isEmpty())
            motivo[0] = motivo.at(0).toUpper();
        return falhar(motivo);
    }

    const QString nome = QStringLiteral("restauracao_backup");
    QString problema;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(trabalho);
        if (!db.open()) {
            problema = QStringLiteral("O banco restaurado não abriu: ") + ErroDoBanco::texto(db.lastError());
        } else {
            QSqlQuery q(db);
            // Sem -wal ao lado: o arquivo vai inteiro para o nome preparado
            q.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")) || !q.next()) {
                problema = QStringLiteral("O arquivo restaurado não parece um banco do tarvelo.");
            } else {
                const bool temLinha = q.value(0).toInt() > 0;
                const QString linha = QStringLiteral(" WHERE id = (SELECT MIN(id) FROM meu_cadastro)");
                // Cada escrita conferida: um banco preparado sem o token ou sem a chave abriria sem a conta
                auto gravar = [&q, temLinha](const QString &sql, const QVariantList &valores) {
                    if (!q.prepare(sql))
                        return false;
                    for (const QVariant &v : valores)
                        q.addBindValue(v);
                    return q.exec() && (!temLinha || q.numRowsAffected() > 0);
                };
                // A chave vai na coluna, selada sob a chave deste computador: o cofre só muda quando
                // este banco estiver no lugar (chaveDados)
                const QString selada = Segredos::selar(chave);
                if (selada.isEmpty())
                    problema = QStringLiteral("Não foi possível proteger a chave do backup neste computador.");
                else if (!token.isEmpty() && !gravar(QStringLiteral("UPDATE meu_cadastro SET token_api = ?") + linha, {token}))
                    problema = QStringLiteral("Não foi possível gravar o acesso da conta no banco restaurado: ")
                               + ErroDoBanco::texto(q.lastError());
                else if (!gravar(QStringLiteral("UPDATE meu_cadastro SET backup_nuvem_ativo = 1, backup_chave_dados = ?, "
                                                "backup_chaveiro_versao = ?, backup_ultimo_hash = ''")
                                     + linha,
                                 {selada, versaoChaveiro}))
                    problema = QStringLiteral("Não foi possível gravar o estado do backup no banco restaurado: ")
                               + ErroDoBanco::texto(q.lastError());
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    if (!problema.isEmpty()) {
        removerTrabalho();
        return falhar(problema);
    }

    QFile::remove(alvo);
    if (!QFile::rename(trabalho, alvo)) {
        removerTrabalho();
        return falhar(QStringLiteral("Não foi possível preparar o banco restaurado."));
    }
    PastaSegura::proteger(alvo);
    return true;
}

void prepararRestauracaoDeFundo(const QString &baixado, const QByteArray &chave, const QString &token, int versaoChaveiro,
                                std::function<void(bool, const QString &)> fim)
{
    // O nível se confere aqui, na linha da janela; a decifra e a conferência do banco (segundos num banco
    // grande) vão para a linha do trabalho
    QString motivo;
    if (!podeMexer(&motivo)) {
        fim(false, motivo);
        return;
    }
    // A chave deste computador (que sela a chave dos dados no banco preparado) pode vir do cofre, que roda um
    // laço local: ela é lida aqui, e o preparo de fundo acha a que ficou na memória
    Segredos::selar(chave);
    struct Resultado
    {
        bool ok = false;
        QString erro;
    };
    auto r = std::make_shared<Resultado>();
    TrabalhoDeFundo::rodar(
        nullptr,
        [r, baixado, chave, token, versaoChaveiro](TrabalhoDeFundo::Andamento &andamento) {
            andamento.informar(QStringLiteral("Preparando a restauração"));
            r->ok = prepararRestauracao(baixado, chave, token, versaoChaveiro, &r->erro);
        },
        [r, fim](bool) { fim(r->ok, r->erro); });
}

void reiniciarSistema()
{
    estado().reinicio = true;
    QStringList argumentos = QCoreApplication::arguments().mid(1);
    argumentos.removeAll(QStringLiteral("--reiniciando"));
    argumentos << QStringLiteral("--reiniciando");
    // A restauração não depende desta partida: o arquivo preparado entra na próxima, seja qual for
    QProcess::startDetached(DbLocal::programaParaReiniciar(), argumentos, QDir::currentPath());
    QCoreApplication::exit(0);
}

} // namespace BackupNuvem

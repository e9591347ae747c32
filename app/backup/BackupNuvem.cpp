#include "backup/BackupNuvem.h"

#include "api/ApiHttp.h"
#include "backup/BackupCripto.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtDebug>
#include <optional>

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
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, fim = std::move(fim)]() {
        const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = codigo.isValid() ? codigo.toInt() : 0;
        const QJsonObject objeto = comoObjeto(resposta->readAll());
        const QString erro = resposta->error() == QNetworkReply::NoError ? QString() : resposta->errorString();
        resposta->deleteLater();
        fim(status, objeto, erro);
    });
}

QString caminhoDosParametros(const QString &idSistema)
{
    return QStringLiteral("/v1/backup/recuperacao/parametros?id_sistema=")
           + QString::fromLatin1(QUrl::toPercentEncoding(idSistema));
}

// A prova da senha: a chave mestra pelos parâmetros da conta, a subchave 2 do lado da senha
QByteArray provaDaSenha(const QJsonObject &parametros, const QString &senha)
{
    bool aceitavel = false;
    const BackupCripto::Parametros p = BackupCripto::Parametros::deJson(parametros, &aceitavel);
    if (!aceitavel)
        return {};
    return BackupCripto::comprovanteDaSenha(BackupCripto::derivarMestre(senha, p));
}

const char *const kChaveMalFormada = "A chave de recuperação está incompleta ou tem caracteres inválidos. Confira com a "
                                     "folha de recuperação.";

// Abre a chave dos dados do chaveiro com a senha ou a chave de recuperação; vazia quando não abre
QByteArray abrirChaveiro(const QJsonObject &chaveiro, bool eSenha, const QString &segredo)
{
    if (eSenha) {
        bool aceitavel = false;
        const BackupCripto::Parametros p =
            BackupCripto::Parametros::deJson(chaveiro.value(QStringLiteral("parametros")).toObject(), &aceitavel);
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
                fim(resposta.value(QStringLiteral("versao")).toVariant().toInt(), QString());
                return;
            }
            if (status == 409 && resposta.value(QStringLiteral("erro")).toString() == QLatin1String("chaveiro_desatualizado")
                && !repetido) {
                // O chaveiro mudou em outro computador: este substitui o que o servidor tem
                corpo.insert(QStringLiteral("versao_anterior"),
                             resposta.value(QStringLiteral("versao_atual")).toVariant().toInt());
                enviarChaveiro(rede, corpo, true, fim);
                return;
            }
            fim(0, textoErroServidor(status, resposta, erroRede));
        });
}

} // namespace

// --- Envio (ponto de extensão: o envio chega depois; até lá não manda nada) ---

void enviar(QNetworkAccessManager *, bool, std::function<void(ResultadoEnvio, const QString &)> fim)
{
    if (fim)
        fim(Pulado, QString());
}

void enviarAoFechar(QWidget *) {}

// Nenhuma recuperação pede para recomeçar enquanto a restauração não chega
bool reinicioPendente() { return false; }

// Ponto de extensão: a restauração chega depois; até lá nada é preparado nem reiniciado
bool prepararRestauracao(const QString &, const QByteArray &, const QString &, int, QString *erro)
{
    if (erro)
        *erro = QStringLiteral("A restauração ainda não está disponível nesta versão do tarvelo.");
    return false;
}

void reiniciarSistema() {}

// --- Chave dos dados ---

QString contaNoCofre()
{
    return QStringLiteral("backup_chave_dados@") + TokenNoCofre::codigoDaPasta(DbLocal::pastaDeDados());
}

QByteArray chaveDados()
{
    // Uma chave no banco vale primeiro: a de um banco antigo, a de um banco que substituiu este
    // (restauração) ou a de uma entrada na rede. Onde há cofre, ela passa para lá.
    const QByteArray doBanco = chaveDeBase64(lerCadastro(QStringLiteral("backup_chave_dados")));
    if (!doBanco.isEmpty()) {
        bool semCofre = false;
        if (gravarNoCofre(doBanco, &semCofre)
            && executarSql(atualizarCadastro("backup_chave_dados = ''")) < 0)
            qWarning() << "[BackupNuvem] a chave dos dados foi para o cofre, mas a cópia do banco não foi apagada";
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
        if (executarSql(atualizarCadastro("backup_chave_dados = ''")) >= 0)
            return true;
        // Uma chave velha que ficasse no banco passaria na frente desta na próxima leitura
        qWarning() << "[BackupNuvem] a chave dos dados foi para o cofre, mas a coluna do banco não foi esvaziada";
        return false;
    }
    if (!semCofre) {
        qWarning() << "[BackupNuvem] o cofre de credenciais não guardou a chave dos dados";
        return false;
    }
    // Sem cofre no sistema: no banco, como o token da API
    return executarSql(atualizarCadastro("backup_chave_dados = ?"),
                       {QString::fromLatin1(chave.toBase64())})
           > 0;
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

void ativar(QNetworkAccessManager *rede, const QString &senha,
            std::function<void(bool, const QString &, const QByteArray &)> fim)
{
    const BackupCripto::Parametros parametros = BackupCripto::Parametros::novos();
    const QByteArray mestre = BackupCripto::derivarMestre(senha, parametros);
    if (mestre.isEmpty()) {
        fim(false, QStringLiteral("Não foi possível preparar a criptografia (memória insuficiente?)."), {});
        return;
    }
    const QByteArray recuperacao = BackupCripto::aleatorio(32);
    const QByteArray dados = BackupCripto::aleatorio(32);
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

    enviarChaveiro(rede, corpo, false, [dados, recuperacao, fim](int versao, const QString &erro) {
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
        executarSql(atualizarCadastro("backup_nuvem_ativo = 1, backup_chaveiro_versao = ?, backup_ultimo_hash = ''"),
                    {versao});
        fim(true, QString(), recuperacao);
    });
}

// --- Frases dos erros ---

QString textoErroServidor(int status, const QJsonObject &resposta, const QString &erroRede)
{
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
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
              const QByteArray prova =
                  eSenha ? provaDaSenha(resposta.value(QStringLiteral("parametros")).toObject(), segredo)
                         : BackupCripto::comprovanteDaChave(recuperacao);
              if (prova.isEmpty())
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
                  fim(true, QString(), resposta.value(QStringLiteral("token")).toString(),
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
                  const QByteArray chave = abrirChaveiro(anel, eSenha, segredo);
                  if (chave.isEmpty())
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
    QNetworkReply *resposta = rede->get(pedido);
    if (progresso)
        QObject::connect(resposta, &QNetworkReply::downloadProgress, resposta, progresso);
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, destino, fim]() {
        const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = codigo.isValid() ? codigo.toInt() : 0;
        const QByteArray corpo = resposta->readAll();
        const QByteArray declarado = resposta->rawHeader("X-Backup-Sha256").trimmed().toLower();
        const QString erroRede = resposta->error() == QNetworkReply::NoError ? QString() : resposta->errorString();
        resposta->deleteLater();
        if (status != 200) {
            fim(false, textoErroServidor(status, comoObjeto(corpo), erroRede));
            return;
        }
        if (declarado.isEmpty() || QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex() != declarado) {
            fim(false, QStringLiteral("O arquivo baixado não confere (download incompleto ou corrompido). Tente de novo."));
            return;
        }
        QSaveFile arquivo(destino);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(corpo) != corpo.size() || !arquivo.commit()) {
            arquivo.cancelWriting();
            fim(false, QStringLiteral("Não foi possível gravar o arquivo baixado."));
            return;
        }
        fim(true, QString());
    });
}

} // namespace BackupNuvem

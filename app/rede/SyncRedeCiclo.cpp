// Partida, tique, ciclo, envio dos lotes e recebimento.
#include "rede/SyncRede.h"

#include "api/ApiHttp.h"
#include "banco/ErroDoBanco.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "rede/SyncLotes.h"

#include <QDate>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

constexpr int kIntervaloDoTique = 3000;
constexpr int kPrazoMs = 120000;
constexpr int kSegundosEntreListas = 30;

const QString kSemConexao = QStringLiteral("Sem conexão");

QByteArray compacto(const QJsonObject &objeto) { return QJsonDocument(objeto).toJson(QJsonDocument::Compact); }

// Um número inteiro do JSON (64 bits); 0 quando não é número inteiro
long long inteiroDoJson(const QJsonValue &valor)
{
    if (!valor.isDouble())
        return 0;
    return valor.toInteger(0);
}

// A lista dos lotes na ordem dos números, que é a ordem do servidor: aplicada como veio (3, 1, 2), a marca do 3
// passaria por cima do 1 e do 2, que nunca entrariam. Só até o primeiro item sem o número, onde a página para
QJsonArray naOrdemDosNumeros(const QJsonArray &lotes)
{
    const auto seqDe = [](const QJsonValue &v) { return inteiroDoJson(v.toObject().value(QStringLiteral("seq"))); };
    QList<QJsonValue> itens(lotes.begin(), lotes.end());
    const auto semNumero = std::find_if(itens.begin(), itens.end(), [&](const QJsonValue &v) { return !v.isObject() || seqDe(v) <= 0; });
    std::stable_sort(itens.begin(), semNumero, [&](const QJsonValue &a, const QJsonValue &b) { return seqDe(a) < seqDe(b); });
    QJsonArray ordenada;
    for (const QJsonValue &v : std::as_const(itens))
        ordenada.append(v);
    return ordenada;
}

// A resposta que começou e caiu no meio (o status chegou, o corpo não veio inteiro) é uma falta de
// conexão, não um 200
QString falhaDaTroca(const SyncRede &rede, int status, const QJsonObject &resposta, const QString &erroDeRede)
{
    if (status == 200 && !erroDeRede.isEmpty())
        return rede.textoDoErro(0, QJsonObject(), erroDeRede);
    return rede.textoDoErro(status, resposta, erroDeRede);
}

// O lote deste computador que o servidor já confirmou com este número: as mudanças dele estão aqui
bool loteProprioConfirmado(long long seq)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM sync_lotes_enviados WHERE seq = ?"));
    q.addBindValue(seq);
    return q.exec() && q.next();
}

// O número que um lote feito aqui tem gravado; -1 quando o lote não é deste banco (a foto aplicada
// levou o registro dele, ou o banco é uma cópia mais antiga)
long long seqDoLoteEnviado(const QString &loteId)
{
    if (loteId.isEmpty())
        return -1;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT seq FROM sync_lotes_enviados WHERE lote_id = ?"));
    q.addBindValue(loteId);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Confirma o lote deste computador cuja resposta do envio se perdeu e passa o número aplicado por ele,
// numa transação; falso quando não ficou gravado (o recebimento para ali e tenta de novo depois)
bool confirmarProprio(const QString &loteId, long long seq, QString *erro)
{
    Transacao t;
    if (!t.ok()) {
        *erro = t.erro();
        return false;
    }
    if (!SyncLotes::confirmarEnvio(loteId, seq)) {
        *erro = QStringLiteral("a confirmação do lote não foi gravada");
        return false;
    }
    if (!SyncLotes::guardarUltimaSeq(seq, erro))
        return false;
    if (!t.confirmar()) {
        *erro = t.erro();
        return false;
    }
    return true;
}

// O número do último lote aplicado que não ficou gravado: o recebimento para, e o lote vem de novo
QString numeroNaoGravado(long long seq, const QString &erro)
{
    return QStringLiteral("Não consegui gravar neste computador que o lote %1 já está aqui: %2").arg(seq).arg(erro);
}

// O acesso deste computador que o servidor não aceita (o token que caiu, a conta, o proxy): as mudanças
// não foram recusadas, e esperam o acesso voltar
bool acessoNegado(int status) { return status == 401 || status == 403 || status == 407; }

// O servidor recusou as mudanças do lote (4xx). Não são recusa delas: o acesso negado, o lote grande demais
// (413, que sai em partes), o prazo do pedido (408), o cedo demais (425) e os pedidos demais (429); como na
// falta de conexão, as mudanças esperam a próxima passada
bool loteRecusado(int status)
{
    return status >= 400 && status < 500 && !acessoNegado(status) && status != 408 && status != 413 && status != 425
           && status != 429;
}

} // namespace

struct SyncRede::Recebimento
{
    Conclusao aoTerminar;
    QJsonArray lotes;   // o que falta da página
    qsizetype proximo = 0;
    bool mais = false;
    long long depoisDe = 0; // o número de onde a página foi pedida
    bool fotoCarregada = false;
};

// --- Partida e tique ---

void SyncRede::iniciar(QNetworkAccessManager *gerenciador)
{
    if (gerenciador)
        m_gerenciador = gerenciador;
    if (!m_temporizador) {
        m_temporizador = new QTimer(this);
        m_temporizador->setInterval(kIntervaloDoTique);
        connect(m_temporizador, &QTimer::timeout, this, &SyncRede::tique);
    }
    if (!m_temporizador->isActive())
        m_temporizador->start();
    if (SyncLocal::computador() < 1) {
        definirEstado(ForaDaRede);
        return;
    }
    // Revogado ou à espera dos dados da rede desde a última vez: as gravações continuam sendo ditas
    if (SyncLocal::captura() == SyncLocal::Captura::SoNesteComputador)
        vigiarGravacoes();

    const QString nome = nomeDesteComputador();
    const QJsonObject corpo{{QStringLiteral("nome"), nome.isEmpty() ? QStringLiteral("Computador") : nome}};
    ApiHttp::requisitarBruto(
        rede(), QByteArrayLiteral("POST"), QStringLiteral("/v1/sync/computadores"), compacto(corpo),
        {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}},
        [this](int status, const QByteArray &, const QJsonObject &resposta, const QString &) {
            if (status == 200) {
                // Sem o campo (ou com outra coisa nele) este computador não é o responsável: só um
                // "true" dado pelo servidor põe as tarefas de uma vez por imobiliária aqui
                const bool responsavel = resposta.value(QStringLiteral("responsavel")).toBool(false);
                gravarNoEstado(QStringLiteral("responsavel"), responsavel ? QStringLiteral("1") : QStringLiteral("0"));
            } else if (resposta.value(QStringLiteral("erro")).toString() == QLatin1String("computador_revogado")) {
                revogado();
                return;
            }
            sincronizar();
        },
        kPrazoMs);
}

void SyncRede::tique()
{
    if (SyncLocal::computador() <= 0 || m_ocupado || m_estado == Revogado)
        return;
    const int n = SyncLocal::pendentes();
    const int antes = m_ultimaContagem;
    m_ultimaContagem = n;
    // Uma rajada de edição sai um tique depois de parar; um computador quieto puxa os outros a cada 30 s
    if ((n > 0 && n == antes) || !m_ultimoRecebimento.isValid()
        || m_ultimoRecebimento.secsTo(QDateTime::currentDateTime()) >= kSegundosEntreListas) {
        sincronizar();
        return;
    }
    if (n > 0 && m_estado != MudancasAEnviar)
        definirEstado(MudancasAEnviar);
}

// Tirado da rede: nada do que se mudar aqui daqui em diante vai para a rede (uma readmissão não manda o
// que foi feito enquanto ele estava fora), e o tique para. O que se muda fica anotado só aqui: cada
// gravação diz que ficou só neste computador, e a volta à rede conta tudo o que não foi
void SyncRede::revogado()
{
    QString erro;
    if (!SyncLocal::usarCaptura(SyncLocal::Captura::SoNesteComputador, &erro))
        qWarning().noquote() << "[Rede] computador revogado, mas a captura das mudanças não foi desligada:" << erro;
    definirEstado(Revogado);
    vigiarGravacoes();
}

// --- Ciclo ---

void SyncRede::sincronizar(Conclusao aoTerminar)
{
    if (SyncLocal::computador() < 1) {
        if (aoTerminar)
            aoTerminar(false, QStringLiteral("Este computador não está em rede."));
        return;
    }
    if (m_ocupado) {
        if (aoTerminar)
            aoTerminar(false, QStringLiteral("Já está sincronizando."));
        return;
    }
    m_ocupado = true;
    definirEstado(Sincronizando);

    if (valorDoEstado(QStringLiteral("foto_pendente")) == QLatin1String("1")) {
        // Entrou na rede e ainda não tem os dados dela: só a foto, e depois um ciclo inteiro
        baixarEAplicarFoto([this, aoTerminar](bool ok, long long, const QString &mensagem) {
            m_ocupado = false;
            if (ok) {
                // Sem as duas gravações, a próxima passada traria a foto de novo (e as mudanças feitas
                // até lá se perderiam com ela) ou nada do que se mudar aqui iria para a rede
                QString motivo;
                if (!SyncLocal::gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("0"), &motivo)
                    || !SyncLocal::ligarCaptura(true, &motivo)) {
                    const QString falha = textoCapturaNaoLigada(motivo);
                    definirEstado(Erro, falha);
                    if (aoTerminar)
                        aoTerminar(false, falha);
                    return;
                }
                pararDeVigiarGravacoes();
                // O que se gravou aqui enquanto os dados da rede não vinham ficou de fora
                if (m_descarteDaFoto.quantidade > 0)
                    Q_EMIT alteracoesSubstituidas({QStringLiteral("Os dados da rede chegaram a este computador. ")
                                                   + textoDoDescarte(m_descarteDaFoto)});
                sincronizar(aoTerminar);
                return;
            }
            definirEstado(Erro, mensagem);
            if (aoTerminar)
                aoTerminar(false, QStringLiteral("Não consegui trazer os dados da rede: ") + mensagem);
        });
        return;
    }

    receber([this, aoTerminar](bool ok, const QString &mensagem) {
        if (!ok) {
            fimDoCiclo(false, mensagem, mensagem.startsWith(kSemConexao), aoTerminar);
            return;
        }
        enviar([this, aoTerminar](bool enviou, const QString &falha) {
            if (!enviou) {
                fimDoCiclo(false, falha, falha.startsWith(kSemConexao), aoTerminar);
                return;
            }
            // A descida dos arquivos não derruba o ciclo; a foto do dia vem depois dela
            baixarArquivos([this, aoTerminar]() {
                depoisDosArquivos([this, aoTerminar](bool fim, const QString &texto, bool semConexao) {
                    fimDoCiclo(fim, texto, semConexao, aoTerminar);
                });
            });
        });
    });
}

void SyncRede::depoisDosArquivos(std::function<void(bool, const QString &, bool)> aoTerminar)
{
    // A foto do dia sai do responsável, com tudo enviado e confirmado, para quem entrar depois
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (!responsavel() || SyncLocal::pendentes() != 0 || !SyncLotes::pendenteDeEnvio().id.isEmpty()
        || valorDoEstado(QStringLiteral("foto_dia")) == hoje) {
        aoTerminar(true, QString(), false);
        return;
    }
    mandarFoto(SyncLotes::ultimaSeqAplicada(), [hoje, aoTerminar](bool ok, const QString &mensagem) {
        // Uma foto que não foi não derruba o ciclo: o próximo tenta de novo
        if (ok)
            gravarNoEstado(QStringLiteral("foto_dia"), hoje);
        aoTerminar(true, mensagem, false);
    });
}

void SyncRede::fimDoCiclo(bool ok, const QString &mensagem, bool semConexao, Conclusao aoTerminar)
{
    m_ocupado = false;
    m_ultimaContagem = SyncLocal::pendentes();
    if (ok) {
        m_ultimaSincronizacao = QDateTime::currentDateTime();
        conferirPedidos();
        definirEstado(m_ultimaContagem > 0 ? MudancasAEnviar : EmDia);
        if (aoTerminar)
            aoTerminar(true, QStringLiteral("Sincronizado."));
        return;
    }
    // O revogado que o recebimento marcou fica
    if (m_estado != Revogado)
        definirEstado(semConexao ? SemConexao : Erro, mensagem);
    if (aoTerminar)
        aoTerminar(false, mensagem);
}

// --- Envio ---

void SyncRede::enviar(Conclusao aoTerminar)
{
    m_envioRecusado = false;
    m_loteGrandeDemais = 0;
    enviarArquivos([this, aoTerminar](bool ok, const QString &mensagem) {
        if (!ok) {
            aoTerminar(false, mensagem);
            return;
        }
        enviarLote(aoTerminar);
    });
}

void SyncRede::enviarLote(Conclusao aoTerminar)
{
    const SyncLotes::LoteMontado lote = SyncLotes::montar(m_limiteDoLote);
    if (lote.id.isEmpty()) {
        aoTerminar(true, QString());
        return;
    }
    const QByteArray envelope = SyncLotes::cifrar(lote.json, chave());
    if (envelope.isEmpty()) {
        aoTerminar(false, QStringLiteral("Não consegui cifrar o lote (a chave dos dados)."));
        return;
    }

    Cabecalhos extras = cabecalhos();
    extras.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream")});
    extras.append({QByteArrayLiteral("X-Lote-Id"), lote.id.toLatin1()});
    extras.append({QByteArrayLiteral("X-Lote-Sha256"), hexSha256(envelope).toLatin1()});
    const QString id = lote.id;
    const int quantidade = lote.quantidade;
    const qsizetype tamanho = lote.json.size();
    ApiHttp::requisitarBruto(
        rede(), QByteArrayLiteral("POST"), QStringLiteral("/v1/sync/lotes"), envelope, extras,
        [this, id, quantidade, tamanho, aoTerminar](int status, const QByteArray &, const QJsonObject &resposta,
                                                    const QString &erroDeRede) {
            if (status == 413) {
                loteGrandeDemais(id, quantidade, tamanho, falhaDaTroca(*this, status, resposta, erroDeRede), aoTerminar);
                return;
            }
            if (status != 200 || !erroDeRede.isEmpty()) {
                // O lote continua sem confirmação e vai de novo, com o mesmo id, no próximo envio
                m_envioRecusado = loteRecusado(status);
                aoTerminar(false, falhaDaTroca(*this, status, resposta, erroDeRede));
                return;
            }
            const long long seq = inteiroDoJson(resposta.value(QStringLiteral("seq")));
            if (seq <= 0) {
                aoTerminar(false, textoDoErro(status, resposta, erroDeRede));
                return;
            }
            // Sem a confirmação gravada o mesmo lote sairia de novo, sem fim
            if (!SyncLotes::confirmarEnvio(id, seq) || seqDoLoteEnviado(id) != seq) {
                aoTerminar(false, QStringLiteral("Não consegui gravar a confirmação do lote %1 neste computador.").arg(seq));
                return;
            }
            m_loteGrandeDemais = 0;
            enviarLote(aoTerminar);
        },
        kPrazoMs);
}

void SyncRede::loteGrandeDemais(const QString &loteId, int quantidade, qsizetype tamanho, const QString &falha,
                                Conclusao aoTerminar)
{
    // O servidor não guardou o lote: ele volta às mudanças soltas e sai em partes, cada vez com a metade.
    // O que não fica menor (uma mudança só, ou um recebimento com o restante dele, que vão juntos) não
    // dá para dividir, e as mudanças esperam aqui
    if (quantidade > 1 && (m_loteGrandeDemais == 0 || quantidade < m_loteGrandeDemais)) {
        QString erro;
        if (!SyncLotes::desmontar(loteId, &erro)) {
            aoTerminar(false, QStringLiteral("Não consegui dividir o lote grande demais para o servidor: %1").arg(erro));
            return;
        }
        m_loteGrandeDemais = quantidade;
        m_limiteDoLote = int(std::clamp<qsizetype>(tamanho / 2, 1, m_limiteDoLote));
        enviarLote(aoTerminar);
        return;
    }
    QString motivo = falha;
    if (motivo.endsWith(QLatin1Char('.')))
        motivo.chop(1);
    aoTerminar(false, QStringLiteral("O servidor não aceitou o lote por ser grande demais (%1), e ele não dá para dividir "
                                     "mais.")
                          .arg(motivo));
}

// --- Recebimento ---

void SyncRede::receber(Conclusao aoTerminar)
{
    Recebimento r;
    r.aoTerminar = std::move(aoTerminar);
    pedirLotes(std::move(r));
}

void SyncRede::pedirLotes(Recebimento r)
{
    r.depoisDe = SyncLotes::ultimaSeqAplicada();
    r.lotes = QJsonArray();
    r.proximo = 0;
    r.mais = false;
    const QString caminho = QStringLiteral("/v1/sync/lotes?depois=%1&limite=200").arg(r.depoisDe);
    ApiHttp::requisitarBruto(
        rede(), QByteArrayLiteral("GET"), caminho, QByteArray(), cabecalhos(),
        [this, r](int status, const QByteArray &bytes, const QJsonObject &resposta, const QString &erroDeRede) mutable {
            if (status != 200 || !erroDeRede.isEmpty()) {
                if (resposta.value(QStringLiteral("erro")).toString() == QLatin1String("computador_revogado"))
                    revogado();
                r.aoTerminar(false, falhaDaTroca(*this, status, resposta, erroDeRede));
                return;
            }
            // Um 200 que não é a lista (outro corpo, JSON quebrado) não conta como lista recebida
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            const bool comecarPelaFoto = resposta.value(QStringLiteral("comecar_pela_foto")).toBool();
            if (!doc.isObject() || (!comecarPelaFoto && !resposta.value(QStringLiteral("lotes")).isArray())) {
                r.aoTerminar(false, textoDoErro(status, resposta, erroDeRede));
                return;
            }
            m_ultimoRecebimento = QDateTime::currentDateTime();

            // Revogado e reativado no servidor: este computador voltou, e o que se gravou aqui enquanto
            // ele estava fora fica só aqui
            if (SyncLocal::captura() == SyncLocal::Captura::SoNesteComputador
                && valorDoEstado(QStringLiteral("foto_pendente")) != QLatin1String("1")) {
                int soAqui = 0;
                QString motivo;
                if (!voltarParaARede(&soAqui, &motivo)) {
                    r.aoTerminar(false, textoCapturaNaoLigada(motivo));
                    return;
                }
                if (soAqui > 0)
                    Q_EMIT alteracoesSubstituidas({QStringLiteral("Este computador voltou para a rede. ")
                                                   + textoDoQueFicouSoAqui(soAqui).mid(2)});
            }

            if (comecarPelaFoto) {
                // Uma foto por passada: o servidor que pede outra logo depois não entra em laço
                if (r.fotoCarregada) {
                    r.aoTerminar(false, QStringLiteral("O servidor pediu a foto do banco de novo logo depois de ela ser "
                                                       "aplicada. Tente de novo mais tarde."));
                    return;
                }
                // A foto apaga as mudanças que ainda não saíram: primeiro elas vão para o servidor, e
                // voltam depois da foto como os lotes dos outros. Sem conexão (ou numa pane) nada se perde:
                // a próxima passada tenta de novo. Recusadas pelo servidor, a foto entra mesmo assim e o
                // usuário fica sabendo quantas ficaram de fora e onde
                enviar([this, r](bool enviou, const QString &falha) mutable {
                    if (!enviou && !m_envioRecusado) {
                        // Só a recusa das próprias mudanças as deixa de fora: o acesso negado, o lote grande
                        // demais ou a falta de conexão as guardam, e a foto fica para depois delas
                        const int guardadas = mudancasNaoEnviadas();
                        r.aoTerminar(false, guardadas > 0 ? falha + QStringLiteral(" A foto do banco pedida pelo servidor fica para "
                                                                                   "depois: %1 alteração(ões) feita(s) neste "
                                                                                   "computador sem chegar à rede continuam "
                                                                                   "guardadas aqui.")
                                                                        .arg(Fmt::inteiro(guardadas))
                                                          : falha);
                        return;
                    }
                    baixarEAplicarFoto([this, r, enviou, falha](bool aplicou, long long, const QString &texto) mutable {
                        if (!aplicou) {
                            r.aoTerminar(false, texto);
                            return;
                        }
                        if (m_descarteDaFoto.quantidade > 0) {
                            QString motivo = falha;
                            if (motivo.endsWith(QLatin1Char('.')))
                                motivo.chop(1);
                            Q_EMIT alteracoesSubstituidas(
                                {QStringLiteral("O servidor pediu que este computador recomeçasse pela foto do banco da rede")
                                 + (enviou ? QString() : QStringLiteral(" e não aceitou antes as mudanças daqui (%1)").arg(motivo))
                                 + QStringLiteral(". ") + textoDoDescarte(m_descarteDaFoto)});
                        }
                        r.fotoCarregada = true;
                        pedirLotes(std::move(r));
                    });
                });
                return;
            }

            r.lotes = naOrdemDosNumeros(resposta.value(QStringLiteral("lotes")).toArray());
            r.mais = resposta.value(QStringLiteral("mais")).toBool();
            receberProximo(std::move(r));
        },
        kPrazoMs);
}

void SyncRede::receberProximo(Recebimento r)
{
    const int numero = SyncLocal::computador();
    while (r.proximo < r.lotes.size()) {
        const QJsonValue item = r.lotes.at(r.proximo++);
        const QJsonObject entrada = item.toObject();
        const long long seq = inteiroDoJson(entrada.value(QStringLiteral("seq")));
        // Um item sem o número do lote não diz qual lote baixar: pulado, os números dos seguintes passariam
        // por cima de um lote que nunca entraria aqui. A página para nele, e os de antes ficam
        if (!item.isObject() || seq <= 0) {
            r.aoTerminar(false, QStringLiteral("O servidor mandou a lista de lotes com um item sem o número do lote (o %1º "
                                               "da página). Nada dele em diante foi aplicado; tente de novo mais tarde.")
                                    .arg(r.proximo));
            return;
        }
        // O que já está aqui não é pedido de novo
        if (seq <= SyncLotes::ultimaSeqAplicada())
            continue;
        // Os lotes deste computador que ele sabe confirmados: as mudanças já estão aqui
        if (inteiroDoJson(entrada.value(QStringLiteral("computador"))) == numero && loteProprioConfirmado(seq)) {
            QString erro;
            if (!SyncLotes::guardarUltimaSeq(seq, &erro)) {
                r.aoTerminar(false, numeroNaoGravado(seq, erro));
                return;
            }
            continue;
        }
        const QString sha256 = entrada.value(QStringLiteral("sha256")).toString();
        ApiHttp::requisitarBruto(
            rede(), QByteArrayLiteral("GET"), QStringLiteral("/v1/sync/lotes/%1").arg(seq), QByteArray(), cabecalhos(),
            [this, r, seq, sha256](int status, const QByteArray &bytes, const QJsonObject &resposta,
                                   const QString &erroDeRede) mutable {
                aplicarRecebido(std::move(r), seq, sha256, status, bytes, resposta, erroDeRede);
            },
            kPrazoMs, ApiHttp::Tamanho::Lote);
        return;
    }

    SyncLotes::limpar();
    const QStringList avisos = SyncLotes::tirarSubstituicoes();
    if (!avisos.isEmpty())
        Q_EMIT alteracoesSubstituidas(avisos);
    // "mais" sem nada andado nesta página pediria a mesma página para sempre
    if (r.mais && SyncLotes::ultimaSeqAplicada() > r.depoisDe) {
        pedirLotes(std::move(r));
        return;
    }
    r.aoTerminar(true, QString());
}

void SyncRede::aplicarRecebido(Recebimento r, long long seq, const QString &sha256, int status, const QByteArray &bytes,
                               const QJsonObject &resposta, const QString &erroDeRede)
{
    if (status != 200 || !erroDeRede.isEmpty()) {
        r.aoTerminar(false, falhaDaTroca(*this, status, resposta, erroDeRede));
        return;
    }
    if (!sha256.isEmpty() && hexSha256(bytes) != sha256) {
        r.aoTerminar(false, QStringLiteral("O lote %1 chegou diferente do que foi enviado (tente de novo).").arg(seq));
        return;
    }
    const auto falhou = [&r, seq](const QString &erro) {
        SyncLotes::anotarFalha(seq, erro);
        r.aoTerminar(false, QStringLiteral("Não consegui aplicar o lote %1: %2").arg(seq).arg(erro));
    };
    bool grandeDemais = false;
    QByteArray texto = SyncLotes::decifrar(bytes, chave(), SyncLotes::kMaiorTextoDeLote, &grandeDemais);
    if (texto.isEmpty()) {
        // Aberto, o lote diz mais do que um lote pode ter: não entra, e fica anotado como o que não aplica
        if (grandeDemais) {
            falhou(QStringLiteral("aberto, ele passaria de %1 MiB, mais do que um lote da rede pode ter.")
                       .arg(SyncLotes::kMaiorTextoDeLote / (1024 * 1024)));
            return;
        }
        r.aoTerminar(false, QStringLiteral("Não consegui abrir um lote da rede: a chave dos dados deste computador é "
                                           "diferente (entre na rede pela recuperação do backup)."));
        return;
    }

    QJsonObject lote;
    QString erro;
    if (!SyncLotes::lerLote(texto, &lote, &erro)) {
        falhou(erro);
        return;
    }
    if (inteiroDoJson(lote.value(QStringLiteral("computador"))) == SyncLocal::computador()) {
        const QString loteId = lote.value(QStringLiteral("lote_id")).toString();
        const long long enviado = seqDoLoteEnviado(loteId);
        if (enviado == 0) {
            // Feito aqui e já aqui: só faltava saber o número (a resposta do envio se perdeu); com ele
            // as regras de conflito põem as mudanças daqui antes dos lotes que vêm depois
            if (!confirmarProprio(loteId, seq, &erro)) {
                r.aoTerminar(false, numeroNaoGravado(seq, erro));
                return;
            }
            receberProximo(std::move(r));
            return;
        }
        if (enviado > 0) {
            if (!SyncLotes::guardarUltimaSeq(seq, &erro)) {
                r.aoTerminar(false, numeroNaoGravado(seq, erro));
                return;
            }
            receberProximo(std::move(r));
            return;
        }
        // Feito aqui, mas este banco não tem as mudanças (a foto aplicada as levou): entram como as
        // de qualquer outro computador; quem o fez segue sabido para as marcas da rede (um recebimento
        // daqui que não valeu deixa de fora o que saiu dele aqui depois)
        lote.insert(QStringLiteral("computador"), 0);
        lote.insert(QStringLiteral("feito_por"), SyncLocal::computador());
        texto = compacto(lote);
    }
    if (!SyncLotes::aplicar(texto, seq, &erro)) {
        falhou(erro);
        return;
    }
    Q_EMIT mudou();
    avisarDadosRecebidos();
    receberProximo(std::move(r));
}

// --- O que se grava enquanto nada vai para a rede ---

int SyncRede::anotadasSoAqui()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = ?"));
    q.addBindValue(QLatin1String(SyncLocal::kLoteSoAqui));
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

void SyncRede::vigiarGravacoes()
{
    QSqlDriver *driver = QSqlDatabase::database().driver();
    if (!driver || driver == m_driverVigiado)
        return;
    pararDeVigiarGravacoes();
    // Cada mudança anotada avisa pelo banco; a conferência, depois que a gravação terminou, diz uma vez
    // por gravação (uma gravação desfeita não anota nada e não é dita)
    if (!driver->subscribeToNotification(QStringLiteral("sync_mudancas")))
        return;
    m_driverVigiado = driver;
    m_soAquiContadas = anotadasSoAqui();
    connect(driver, &QSqlDriver::notification, this, [this](const QString &tabela) {
        if (tabela != QLatin1String("sync_mudancas") || m_conferenciaMarcada)
            return;
        m_conferenciaMarcada = true;
        QTimer::singleShot(0, this, &SyncRede::conferirGravacoes);
    });
}

void SyncRede::pararDeVigiarGravacoes()
{
    if (m_driverVigiado) {
        disconnect(m_driverVigiado, nullptr, this, nullptr);
        m_driverVigiado->unsubscribeFromNotification(QStringLiteral("sync_mudancas"));
    }
    m_driverVigiado = nullptr;
}

void SyncRede::conferirGravacoes()
{
    m_conferenciaMarcada = false;
    const SyncLocal::Captura captura = SyncLocal::captura();
    if (captura != SyncLocal::Captura::SoNesteComputador) {
        pararDeVigiarGravacoes();
        return;
    }
    const int agora = anotadasSoAqui();
    const bool gravou = agora > m_soAquiContadas;
    m_soAquiContadas = agora;
    if (!gravou)
        return;
    // Quem espera os dados da rede acabou de entrar nela (foto_pendente); os outros foram tirados dela, mesmo
    // antes de o servidor dizer de novo (reaberto sem conexão)
    if (m_estado == Revogado || valorDoEstado(QStringLiteral("foto_pendente")) != QLatin1String("1"))
        Q_EMIT salvoSoNesteComputador(QStringLiteral("Salvo só neste computador: ele foi tirado da rede (revogado), e o que se "
                                                     "salva aqui não vai para os outros computadores."));
    else
        Q_EMIT salvoSoNesteComputador(QStringLiteral("Salvo só neste computador: os dados da rede ainda não chegaram aqui, e "
                                                     "quando chegarem tomam o lugar do que se salvar agora."));
}

bool SyncRede::voltarParaARede(int *soAqui, QString *motivo)
{
    // O anotado só aqui sai todo de uma vez: vigiado, o banco poria um aviso por linha na fila da janela.
    // A vigia para antes e volta se nada mudou
    const bool vigiava = !m_driverVigiado.isNull();
    pararDeVigiarGravacoes();
    const auto voltar = [soAqui, motivo] {
        Transacao t;
        if (!t.ok()) {
            *motivo = t.erro();
            return false;
        }
        *soAqui = anotadasSoAqui();
        QSqlQuery q;
        q.prepare(QStringLiteral("DELETE FROM sync_mudancas WHERE lote_id = ?"));
        q.addBindValue(QLatin1String(SyncLocal::kLoteSoAqui));
        if (!q.exec()) {
            *motivo = ErroDoBanco::texto(q.lastError());
            return false;
        }
        if (!SyncLocal::ligarCaptura(true, motivo))
            return false;
        if (!t.confirmar()) {
            *motivo = t.erro();
            return false;
        }
        return true;
    };
    if (voltar())
        return true;
    if (vigiava && SyncLocal::captura() == SyncLocal::Captura::SoNesteComputador)
        vigiarGravacoes();
    return false;
}

QString SyncRede::textoDoQueFicouSoAqui(int quantas)
{
    if (quantas <= 0)
        return QString();
    return QStringLiteral("\n\n%1 alteração(ões) feita(s) aqui enquanto ele estava fora da rede ficaram só neste computador "
                          "(não vão para os outros).")
        .arg(Fmt::inteiro(quantas));
}

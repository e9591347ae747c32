/*
 * Sends the pending or chosen notices without blocking the interface, through an Executor that
 * advances on timers and network answers and deletes itself at the end. rodar and enviar check
 * that sending is allowed and hand the list to comecar. Then proximo takes an item and, for some
 * charges, first asks for a bank charge; canal posts one channel; resposta judges the answer, logs
 * it and goes back to canal until the channels run out and proximo follows. The emAndamento flag
 * is shared by both entries, so one pass has to end before another begins.
 */
#include "avisos/Avisos.h"

#include "api/ApiHttp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comum/recebimentos/OndrelRecebimentos.h"
#include "comuns/Dinheiro.h"
#include "recebimentos/PixBrCode.h"
#include "recebimentos/RecebimentosLocal.h"
#include "usuarios/Usuarios.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QVariant>
#include <QtDebug>

#include <cmath>
#include <optional>

// A passada dos avisos: um item por vez, cada canal na sua vez (o e-mail primeiro), 300 ms entre os pedidos e
// entre os itens; cada tentativa vira uma linha de avisos_log, e o grupo só é marcado em avisos_controle quando
// nenhum aviso dele pediu para tentar de novo.
namespace Avisos {

namespace {

constexpr int kPausaMs = 300;
// Fixed width, from the year down to the second, so the stored texts compare in time order. The
// filters on criado_em depend on this, and another format here would no longer compare correctly
// with rows already in the tables.
const QString kFormatoHora = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// One flag for the whole process, returned by reference so that callers can also set it. comecar
// raises it and proximo lowers it when the list is empty; an Executor that ended by another path
// would leave every later pass refused.
bool &emAndamento()
{
    static bool rodando = false;
    return rodando;
}

// The bank charge and the notices share this manager. The application owns it, and the QPointer
// turns null if it is destroyed, so the next call creates another and does not use a dangling
// pointer.
QNetworkAccessManager *rede()
{
    static QPointer<QNetworkAccessManager> r;
    if (!r)
        r = new QNetworkAccessManager(QCoreApplication::instance());
    return r;
}

QString agoraTexto() { return agora().toString(kFormatoHora); }
QString umDiaAtras() { return agora().addDays(-1).toString(kFormatoHora); }

// Um texto vazio vai como '' (o QString nulo iria como NULL)
QVariant textoDaColuna(const QString &texto) { return texto.isNull() ? QVariant(QStringLiteral("")) : QVariant(texto); }

qint64 centavosDe(double valor) { return Dinheiro::centavos(valor); }

// Quantas pessoas têm lançamentos em aberto no grupo do mês. A cobrança no banco é uma por grupo e mês (uma
// nova cancela as outras ativas do grupo), então um grupo dividido entre pagadores vai com o PIX simples de cada
// um: a cobrança do segundo cancelaria a que já foi ao primeiro. -1 quando a leitura falha.
int pagadoresEmAberto(const QString &referencia, const QString &competencia)
{
    // The prefix chooses the column and mid(2) gives the id: U-12 counts on id_cota = 12, and C-12
    // on id_contrato = 12. Only these two fixed names enter the SQL text; the values are bound.
    const bool cota = referencia.startsWith(QLatin1String("U-"));
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(DISTINCT id_pessoa) FROM lancamentos WHERE %1 = ? AND competencia = ? "
                             "AND situacao = 'aberto'")
                  .arg(cota ? QLatin1String("id_cota") : QLatin1String("id_contrato")));
    q.addBindValue(referencia.mid(2).toInt());
    q.addBindValue(competencia);
    if (!q.exec() || !q.next()) {
        qWarning().noquote() << "[Avisos] contar quem paga o grupo" << referencia << competencia << ":" << ErroDoBanco::texto(q.lastError());
        // Being different from 1, this makes proximo treat a failed read like a divided group: no
        // bank charge is created and the simple PIX is used.
        return -1;
    }
    return q.value(0).toInt();
}

// Os primeiros n caracteres, sem partir um caractere de fora do plano básico
QString primeiros(const QString &texto, int n)
{
    // size() counts UTF-16 units, and a text never has more code points than units, so a short one
    // leaves here without conversion. With n = 2, two emojis have size 4 but only 2 points, and
    // come back whole at the second test.
    if (texto.size() <= n)
        return texto;
    const QList<uint> pontos = texto.toUcs4();
    if (pontos.size() <= n)
        return texto;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(pontos.constData()), n);
}

// O aviso_id da resposta como texto (número ou texto), do tamanho da coluna
QString idDoAviso(const QJsonValue &valor)
{
    return primeiros(OndrelRecebimentos::textoDoId(valor).trimmed(), 20);
}

// "nao" (com ou sem acento, em qualquer caixa) recusa; "sim" pede; outra palavra não decide nada
int palavraDeTentar(const QJsonValue &valor)
{
    // The result is 1 to retry, -1 to refuse and 0 for no opinion. The field may come as a JSON
    // boolean or as text; a number gives an empty toString() and so counts as 0.
    if (valor.isBool())
        return valor.toBool() ? 1 : -1;
    const QString t = valor.toString().trimmed().toLower();
    if (t.isEmpty())
        return 0;
    if (t == QLatin1String("nao") || t == QStringLiteral("não"))
        return -1;
    if (t == QLatin1String("sim"))
        return 1;
    return 0;
}

// The person is left out on purpose of the rule: two payers of the same group and month produce
// the same text, and this is what lets the group be counted and marked as one.
QString grupoDe(const Item &it)
{
    return it.tipo + QLatin1Char('|') + it.referencia + QLatin1Char('|') + it.competencia;
}

// Created by comecar and owned by no one else: proximo schedules its deletion when the list ends.
// Each step schedules the next, so there is at most one request under way and the fields about the
// current item belong to that request alone. The network callbacks hold a QPointer and do nothing
// if the object is gone.
class Executor : public QObject
{
public:
    Executor(const QList<Item> &lista, AoTerminar fim)
        : itens(lista)
        , aoTerminar(std::move(fim))
    {
        // Counted before any item leaves the list, because canal needs to know which item is the
        // last of its group. Payers 7 and 9 of one group give a count of 2 and the set {7, 9}; an
        // item with both channels counts once.
        for (const Item &it : itens) {
            ++restantesDoGrupo[grupoDe(it)];
            pessoasDoGrupo[grupoDe(it)].insert(it.idPessoa);
        }
    }

    void proximo();
    void canal();

private:
    void resposta(const QString &canalUsado, bool portal, int status, const QJsonObject &r, const QString &erroRede);
    QString chaveDoEnvio(const QString &canalUsado);
    void registrar(const QString &canalUsado, bool sucesso, const QString &detalhe, const QString &avisoId,
                   Causa causa = Causa::Nenhuma);
    void marcar(const Item &it, const QSet<int> &pessoas);

    QList<Item> itens;
    AoTerminar aoTerminar;
    Item atual;
    QStringList canais;
    // True once one channel of the current item succeeds; the item then counts as sent even if the
    // other channel failed.
    bool algumOk = false;
    // Set when a channel of the current item is worth another try, and not cleared by a later
    // success: e-mail delivered with WhatsApp to be retried still leaves the group unmarked.
    bool naoMarcar = false;
    QString recebimentoCobrancaId;
    // Raised when the bank charge is refused because the PIX has expired; canal then offers the
    // portal, for C- references only.
    bool pixVencido = false;
    // Channels where the server refused the portal for this item. They go back to the PIX code,
    // while the other channel can still try the portal.
    QStringList canaisSemPortal;
    int enviados = 0;
    int falhas = 0;
    // Os avisos de um grupo dividido entre pagadores: o grupo só é marcado depois do último deles, e só
    // quando nenhum pediu para tentar de novo
    QHash<QString, int> restantesDoGrupo;
    QHash<QString, QSet<int>> pessoasDoGrupo;
    QSet<QString> gruposQueVoltam;
};

void Executor::proximo()
{
    // End of the pass. The flag falls before the callback runs, so whoever is notified already
    // finds rodando() false; the history window needs this to turn its buttons on again.
    if (itens.isEmpty()) {
        emAndamento() = false;
        if (enviados != 0 || falhas != 0)
            qInfo().noquote() << "[Avisos] rodada:" << enviados << "enviados," << falhas << "com falha";
        // Copied to locals so that the callback does not depend on an object already scheduled for
        // deletion.
        const AoTerminar fim = aoTerminar;
        const int e = enviados;
        const int f = falhas;
        deleteLater();
        if (fim)
            fim(e, f);
        return;
    }
    atual = itens.takeFirst();
    // Everything left from the previous item is reset here. A recebimentoCobrancaId that survived
    // would put one group's bank charge in another group's notice.
    canais.clear();
    if (atual.porEmail)
        canais << QStringLiteral("email");
    if (atual.porWhatsApp)
        canais << QStringLiteral("whatsapp");
    algumOk = false;
    naoMarcar = false;
    recebimentoCobrancaId.clear();
    pixVencido = false;
    canaisSemPortal.clear();

    // A reminder goes straight to canal, since it carries no payment data. The bank is asked only
    // when the account is automatica with contaServidor filled in and there is exactly one open
    // payer: 0, 2 or more, and the -1 of a failed read all lead to the simple PIX.
    if (atual.tipo == QLatin1String("cobranca") && !canais.isEmpty()) {
        const ContasRecebimento::Conta conta = RecebimentosLocal::contaDaReferencia(atual.referencia);
        const bool automatica = conta.tipo == QLatin1String("automatica") && !conta.contaServidor.isEmpty();
        const int pagadores = automatica ? pagadoresEmAberto(atual.referencia, atual.competencia) : 0;
        if (automatica && pagadores != 1)
            qWarning().noquote() << "[Avisos] o grupo" << atual.referencia << atual.competencia
                                 << "não tem um só pagador em aberto: vai o PIX simples, sem cobrança no banco";
        if (automatica && pagadores == 1) {
            QPointer<Executor> eu(this);
            // canal is called whatever the answer was, so a refused bank charge changes how the
            // person can pay but does not hold back the notice. Without that call the pass would
            // stop here with emAndamento still true.
            RecebimentosLocal::cobrar(rede(), atual.referencia, atual.competencia, centavosDe(atual.valor),
                                      [eu](const OndrelRecebimentos::Resultado &r) {
                                          if (!eu)
                                              return;
                                          if (r.ok)
                                              eu->recebimentoCobrancaId =
                                                  OndrelRecebimentos::textoDoId(r.json.value(QStringLiteral("cobranca_id")));
                                          else if (r.erro == QLatin1String("pix_vencido_sem_pagamento")
                                                   || r.erro == QLatin1String("prazo_do_pix_vencido"))
                                              eu->pixVencido = true;
                                          else
                                              qWarning().noquote()
                                                  << "[Avisos] cobrança no banco falhou, vai o PIX simples:" << r.mensagem;
                                          eu->canal();
                                      });
            return;
        }
    }
    canal();
}

void Executor::canal()
{
    // No channel left, so the item closes. The request to retry is stored before the count goes
    // down, because the group's last item may be the one asking. With two payers, the first to be
    // retried and the second delivered, the count goes from 2 to 0, but the group is in
    // gruposQueVoltam and marcar is not called.
    if (canais.isEmpty()) {
        const QString grupo = grupoDe(atual);
        if (naoMarcar)
            gruposQueVoltam.insert(grupo);
        if (--restantesDoGrupo[grupo] <= 0 && !gruposQueVoltam.contains(grupo))
            marcar(atual, pessoasDoGrupo.value(grupo));
        // These totals count items, not attempts; an item that arrives with no channel also ends
        // up in falhas.
        if (algumOk)
            ++enviados;
        else
            ++falhas;
        QTimer::singleShot(kPausaMs, this, &Executor::proximo);
        return;
    }
    const QString canalUsado = canais.takeFirst();
    const bool cobranca = atual.tipo == QLatin1String("cobranca");
    // The portal takes the place of the PIX only for a charge on a C- reference whose PIX has
    // expired, and only until this channel is refused it. The value travels with the request so
    // that resposta can recognise that refusal.
    const bool portal = cobranca && pixVencido && !canaisSemPortal.contains(canalUsado)
                        && atual.referencia.startsWith(QLatin1String("C-"));
    const qint64 centavos = centavosDe(atual.valor);

    QJsonObject dados{
        {QStringLiteral("nome"), primeiros(atual.nome, 120)},
        {QStringLiteral("assunto"), atual.assunto},
        {QStringLiteral("imovel"), primeiros(atual.imovel, 80)},
        {QStringLiteral("competencia"), atual.competencia},
        {QStringLiteral("vencimento_iso"), atual.vencimento.isValid() ? atual.vencimento.toString(QStringLiteral("yyyy-MM-dd")) : QString()},
        {QStringLiteral("valor_centavos"), centavos},
    };
    if (cobranca) {
        // At most one way of paying goes in: the bank charge, else the portal, else the PIX code.
        // The id and pixVencido do not compete, because one bank answer sets one or the other.
        // When copiaEColaDaCobranca returns nothing, the field is left out and the notice goes
        // without a code.
        if (!recebimentoCobrancaId.isEmpty()) {
            dados.insert(QStringLiteral("recebimento_cobranca_id"), recebimentoCobrancaId);
        } else if (portal) {
            dados.insert(QStringLiteral("portal"), true);
        } else {
            const QString pix = PixBrCode::copiaEColaDaCobranca(atual.referencia, atual.competencia, centavos);
            if (!pix.isEmpty())
                dados.insert(QStringLiteral("pix_copia_cola"), pix);
        }
    }
    // The suffix is not stored. The portal attempt and the PIX attempt that may follow it carry
    // different keys, K-portal and K, so the second is not taken for a repetition of the first.
    QString chave = chaveDoEnvio(canalUsado);
    if (portal)
        chave += QStringLiteral("-portal");
    // The field id_paciente carries the group reference, such as C-12; the idPessoa of the item
    // stays out of the body.
    const QJsonObject corpo{
        {QStringLiteral("tipo"), atual.tipo},
        {QStringLiteral("destino"), canalUsado == QLatin1String("email") ? atual.email : atual.whatsapp},
        {QStringLiteral("referencia"),
         QJsonObject{{QStringLiteral("id_paciente"), atual.referencia}, {QStringLiteral("competencia"), atual.competencia}}},
        {QStringLiteral("dados"), dados},
        {QStringLiteral("chave_envio"), chave},
    };
    QPointer<Executor> eu(this);
    ApiHttp::requisitar(rede(), "POST",
                        canalUsado == QLatin1String("email") ? QStringLiteral("/v1/avisos/email")
                                                             : QStringLiteral("/v1/avisos/whatsapp"),
                        &corpo, [eu, canalUsado, portal](int status, const QJsonObject &r, const QString &erroRede) {
                            if (eu)
                                eu->resposta(canalUsado, portal, status, r, erroRede);
                        });
}

// A chave do aviso (tipo, canal, grupo, mês e pessoa) ainda válida, ou uma nova guardada
QString Executor::chaveDoEnvio(const QString &canalUsado)
{
    {
        // A key up to one day old is reused: a notice whose answer was lost at 10:00 goes again at
        // 15:00 with the same key, and the server can recognise it. The inner block ends this
        // query before the INSERT below.
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT chave FROM avisos_enviando WHERE tipo = ? AND canal = ? AND referencia = ? "
                                 "AND competencia = ? AND id_pessoa = ? AND criado_em >= ?"));
        q.addBindValue(atual.tipo);
        q.addBindValue(canalUsado);
        q.addBindValue(atual.referencia);
        q.addBindValue(atual.competencia);
        q.addBindValue(atual.idPessoa);
        q.addBindValue(umDiaAtras());
        if (q.exec() && q.next())
            return q.value(0).toString();
    }
    const QString chave = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO avisos_enviando (chave, tipo, canal, referencia, competencia, criado_em, "
                             "id_pessoa) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(chave);
    q.addBindValue(atual.tipo);
    q.addBindValue(canalUsado);
    q.addBindValue(atual.referencia);
    q.addBindValue(atual.competencia);
    q.addBindValue(agoraTexto());
    q.addBindValue(atual.idPessoa);
    // When the row cannot be written, the key is still used for this request; a later attempt will
    // not find it and will create another.
    if (!q.exec())
        qWarning().noquote() << "[Avisos] gravar a chave:" << ErroDoBanco::texto(q.lastError());
    return chave;
}

void Executor::resposta(const QString &canalUsado, bool portal, int status, const QJsonObject &r, const QString &erroRede)
{
    const QString erro = r.value(QStringLiteral("erro")).toString();
    // The portal was refused, so the channel returns to the head of the list and canal sends it
    // again with the PIX code. This is neither logged nor counted as a failure, and it cannot
    // repeat endlessly, because portal is false for a channel in canaisSemPortal.
    if (status == 409 && portal
        && (erro == QLatin1String("sem_acesso_portal") || erro == QLatin1String("tipo_indisponivel"))) {
        canaisSemPortal << canalUsado;
        canais.prepend(canalUsado);
        QTimer::singleShot(kPausaMs, this, &Executor::canal);
        return;
    }
    const QJsonValue ok = r.value(QStringLiteral("ok"));
    // Delivery requires HTTP 200 and a field ok that is a real boolean true. A 200 with ok
    // missing, or holding the text true, follows the failure branch.
    const bool sucesso = status == 200 && ok.isBool() && ok.toBool();
    const QString avisoId = idDoAviso(r.value(QStringLiteral("aviso_id")));
    if (sucesso) {
        algumOk = true;
        QStringList partes;
        // The notes are joined into the detail of the log, for example "(já tinha saído) com o
        // PIX"; a plain delivery leaves it empty.
        if (r.value(QStringLiteral("repetido")).toBool(false))
            partes << QStringLiteral("(já tinha saído)");
        if (r.value(QStringLiteral("pix")).isObject())
            partes << QStringLiteral("com o PIX");
        const QString ignorado = r.value(QStringLiteral("pix_ignorado")).toString();
        if (!ignorado.isEmpty() && ignorado != QLatin1String("template_desligado"))
            partes << QStringLiteral("(sem o botão do PIX: %1)").arg(ignorado);
        registrar(canalUsado, true, partes.join(QLatin1Char(' ')), avisoId);
    } else {
        // Without WhatsApp on the server, the person gets an e-mail instead, provided the item was
        // not already using that channel and the address has an @. The WhatsApp failure is still
        // logged, but if the e-mail goes out the item counts as sent.
        if (canalUsado == QLatin1String("whatsapp") && erro == QLatin1String("whatsapp_nao_configurado") && !atual.porEmail
            && atual.email.contains(QLatin1Char('@')) && !canais.contains(QLatin1String("email")))
            canais << QStringLiteral("email");
        // Acesso da conta recusado (token que o servidor não aceita, ou nenhum token neste computador):
        // não diz nada da pessoa, e o aviso do dia fica para a próxima rodada
        const int palavra = palavraDeTentar(r.value(QStringLiteral("tentar_de_novo")));
        const Causa causa = causaDaFalha(status, r, !ApiHttp::semCadastroAqui(status, r));
        const bool semAcesso = causa == Causa::SemCadastro || causa == Causa::AcessoRecusado;
        bool tentarDeNovo;
        // The order decides. Trouble with access and a key still being processed are retried
        // whatever the server says, and missing WhatsApp setup is not. Then the server's word
        // prevails, and the status counts only without one: 503 alone is retried, 503 with "nao"
        // is not, and 422 alone is not.
        if (semAcesso || erro == QLatin1String("chave_em_processamento")) {
            tentarDeNovo = true;
        } else if (erro == QLatin1String("whatsapp_nao_configurado")) {
            tentarDeNovo = false;
        } else {
            tentarDeNovo = palavra != 0 ? palavra > 0 : (status == 0 || status == 429 || status >= 500);
        }
        if (tentarDeNovo)
            naoMarcar = true;
        // A conta sem acesso diz a causa e o que fazer: tentar de novo não adianta antes disso
        QString detalhe = semAcesso ? textoDaFalha(causa, QString()) : mensagemDeErro(status, r, erroRede);
        if (tentarDeNovo && !semAcesso)
            detalhe += QStringLiteral(" Tenta de novo depois.");
        registrar(canalUsado, false, detalhe, avisoId, causa);
    }
    QTimer::singleShot(kPausaMs, this, &Executor::canal);
}

void Executor::registrar(const QString &canalUsado, bool sucesso, const QString &detalhe, const QString &avisoId,
                         Causa causa)
{
    QString erro;
    // Without a valid id the log row is skipped and only the warning remains. The pass goes on,
    // because the attempt itself is already over.
    const qint64 id = DbLocal::novoId(QStringLiteral("avisos_log"), &erro);
    if (id <= 0) {
        qWarning().noquote() << "[Avisos] gravar o registro do aviso (sem id):" << erro;
        return;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO avisos_log (id, data_hora, tipo, canal, referencia, competencia, id_pessoa, destino, "
                             "valor, sucesso, detalhe, aviso_id, causa) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(agoraTexto());
    q.addBindValue(atual.tipo);
    q.addBindValue(canalUsado);
    q.addBindValue(atual.referencia);
    q.addBindValue(atual.competencia);
    q.addBindValue(atual.idPessoa);
    // The contact is stored as it was at the time of sending; the history window compares it with
    // today's to warn that it has changed.
    q.addBindValue(textoDaColuna(canalUsado == QLatin1String("email") ? atual.email : atual.whatsapp));
    q.addBindValue(atual.valor);
    q.addBindValue(sucesso ? 1 : 0);
    q.addBindValue(textoDaColuna(detalhe));
    q.addBindValue(textoDaColuna(avisoId));
    q.addBindValue(textoDaColuna(codigoDaCausa(causa)));
    if (!q.exec())
        qWarning().noquote() << "[Avisos] gravar o registro do aviso:" << ErroDoBanco::texto(q.lastError());
}

// A linha de controle e a limpeza das chaves numa transação: as chaves só saem depois que a linha ficou
// gravada (sem a linha, a próxima rodada manda de novo, e com as mesmas chaves o servidor não entrega duas vezes)
void Executor::marcar(const Item &it, const QSet<int> &pessoas)
{
    Transacao transacao;
    if (!transacao.ok()) {
        qWarning().noquote() << "[Avisos] marcar" << it.tipo << it.referencia << it.competencia << ":" << transacao.erro();
        return;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO avisos_controle (tipo, referencia, competencia, ultimo_em) VALUES (?, ?, ?, ?)"));
    q.addBindValue(it.tipo);
    q.addBindValue(it.referencia);
    q.addBindValue(it.competencia);
    q.addBindValue(agoraTexto());
    bool ok = q.exec();
    if (ok) {
        // Só as chaves dos pagadores desta rodada: a de outro pagador do grupo pode estar esperando a vez dele
        QJsonArray ids;
        // The set becomes a single JSON text, such as [7,9], which json_each opens into rows, so
        // one placeholder serves for any number of people.
        for (const int p : pessoas)
            ids.append(p);
        q.prepare(QStringLiteral("DELETE FROM avisos_enviando WHERE tipo = ? AND referencia = ? AND competencia = ? "
                                 "AND id_pessoa IN (SELECT value FROM json_each(?))"));
        q.addBindValue(it.tipo);
        q.addBindValue(it.referencia);
        q.addBindValue(it.competencia);
        q.addBindValue(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
        ok = q.exec();
    }
    if (!ok) {
        qWarning().noquote() << "[Avisos] marcar" << it.tipo << it.referencia << it.competencia << ":" << ErroDoBanco::texto(q.lastError());
        transacao.desfazer();
        return;
    }
    if (!transacao.confirmar()) {
        qWarning().noquote() << "[Avisos] marcar" << it.tipo << it.referencia << it.competencia << ":" << transacao.erro();
        transacao.desfazer();
    }
}

void comecar(const QList<Item> &itens, AoTerminar aoTerminar)
{
    // Raised before going back to the event loop, so that a second call made before the timer
    // fires is already refused. The zero timer makes the first step, and with it the final
    // callback, happen after rodar or enviar has returned.
    emAndamento() = true;
    auto *e = new Executor(itens, std::move(aoTerminar));
    QTimer::singleShot(0, e, &Executor::proximo);
}

} // namespace

void rodar(AoTerminar aoTerminar, bool manual)
{
    // A refusal also calls aoTerminar, with 0 and 0, and does so before rodar returns, so the
    // caller must have its own state ready before calling. The same pair is given when nothing is
    // pending.
    if (emAndamento() || !impedimento(manual).isEmpty()) {
        if (aoTerminar)
            aoTerminar(0, 0);
        return;
    }
    // A passada à mão é do usuário e pede o nível de mandar; a automática é do sistema (o registro de
    // cada aviso e a marca do enviado, gravados na volta do servidor, também)
    QString recusa;
    if (manual && !Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, &recusa)) {
        qWarning().noquote() << "[Avisos] passada à mão recusada:" << recusa;
        if (aoTerminar)
            aoTerminar(0, 0);
        return;
    }
    // Only the automatic pass fills this in. The object lives until rodar returns and so covers
    // the cleanup and the search for pending items; a manual pass leaves it empty.
    std::optional<Usuarios::PeloSistema> sistema;
    if (!manual)
        sistema.emplace();
    {
        QSqlQuery q;
        // Same one-day limit as chaveDoEnvio, which already ignores these rows, so a failure here
        // is only logged and the pass continues.
        q.prepare(QStringLiteral("DELETE FROM avisos_enviando WHERE criado_em < ?"));
        q.addBindValue(umDiaAtras());
        if (!q.exec())
            qWarning().noquote() << "[Avisos] apagar as chaves velhas:" << ErroDoBanco::texto(q.lastError());
    }
    const QList<Item> itens = pendentes(agora().date());
    if (itens.isEmpty()) {
        if (aoTerminar)
            aoTerminar(0, 0);
        return;
    }
    comecar(itens, std::move(aoTerminar));
}

void enviar(const QList<Item> &itens, AoTerminar aoTerminar)
{
    // The chosen items go through the same Executor, so they are logged and can mark their group
    // like the others. Unlike rodar, this neither searches for pending items nor clears old keys,
    // and it requires the user's level in every case.
    if (emAndamento() || itens.isEmpty() || !impedimento(true).isEmpty()) {
        if (aoTerminar)
            aoTerminar(0, 0);
        return;
    }
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, &erro)) {
        qWarning().noquote() << "[Avisos] envio à mão recusado:" << erro;
        if (aoTerminar)
            aoTerminar(0, 0);
        return;
    }
    comecar(itens, std::move(aoTerminar));
}

bool rodando() { return emAndamento(); }

Causa causaDaFalha(int status, const QJsonObject &resposta, bool comToken)
{
    // The order matters: 0 means there was no answer, so the body is not consulted. Access comes
    // before the other causes, and whatsapp_nao_configurado before the status, so that a 503 with
    // that code is not reported as a busy server.
    if (status == 0)
        return Causa::SemConexao;
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    // Needed for the 403: with no word (0) or with "sim" (1) it concerns the account, while with
    // "nao" (-1) it goes on to the codes below and, if none matches, ends as Recusado.
    const int palavra = palavraDeTentar(resposta.value(QStringLiteral("tentar_de_novo")));
    // O 403 com "nao" é a recusa de um aviso (a pessoa saiu da lista, por exemplo), não da conta
    if (status == 401 || erro == QLatin1String("roraz_ivarodo") || (status == 403 && palavra >= 0))
        return comToken ? Causa::AcessoRecusado : Causa::SemCadastro;
    if (erro == QLatin1String("whatsapp_nao_configurado"))
        return Causa::WhatsAppNaoConfigurado;
    if (erro == QLatin1String("whatsapp_indisponivel") || erro == QLatin1String("chave_em_processamento") || status == 429
        || status >= 500)
        return Causa::ServidorOcupado;
    return Causa::Recusado;
}

QString mensagemDeErro(int status, const QJsonObject &resposta, const QString &erroRede)
{
    // Status 0 is not always the network: a refusal by size arrives with it too, and has to be
    // tested first or it would be shown as a lack of connection.
    if (const QString recusa = ApiHttp::recusaPorTamanho(erroRede); status == 0 && !recusa.isEmpty())
        return recusa;
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor (") + erroRede + QStringLiteral(").");
    // Sem token, este computador mesmo respondeu a recusa, e nenhum servidor foi chamado
    if (ApiHttp::semCadastroAqui(status, resposta))
        return textoDaFalha(Causa::SemCadastro, QString());
    // The server's own text takes priority; the ones below are used only when mensagem is missing
    // or blank.
    const QString mensagem = resposta.value(QStringLiteral("mensagem")).toString().trimmed();
    if (!mensagem.isEmpty())
        return mensagem;
    // The case without a token has already returned above, hence the fixed true.
    if (causaDaFalha(status, resposta, true) == Causa::AcessoRecusado)
        return textoDaFalha(Causa::AcessoRecusado, QString());
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (erro == QLatin1String("whatsapp_nao_configurado"))
        return QStringLiteral("O WhatsApp do tarvelo ainda não está configurado no servidor (foi só o e-mail).");
    if (erro == QLatin1String("whatsapp_indisponivel"))
        return QStringLiteral("O WhatsApp está fora do ar agora; o envio é tentado de novo.");
    // A 422 with the code x gives "(código 422, x)", and without a code "(código 422)".
    return QStringLiteral("O servidor recusou (código %1%2).")
        .arg(status)
        .arg(erro.isEmpty() ? QString() : QStringLiteral(", ") + erro);
}

} // namespace Avisos

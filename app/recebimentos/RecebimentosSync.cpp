#include "recebimentos/RecebimentosSync.h"

#include "recebimentos/ConsultaPreparada.h"
#include "recebimentos/RecebimentosLocal.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "comuns/Dinheiro.h"
#include "comuns/Imputacao.h"
#include "rede/FormaDoRecebimento.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include "comum/json/OndrelJson.h"

#include "comum/recebimentos/OndrelRecebimentos.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace RecebimentosSync {

namespace {

const QString kCursor = QStringLiteral("recebimentos_desde");
const QString kCursorInicial = QStringLiteral("2026-01-01T00:00:00.000Z");
// As buscas que falharam em cada pagamento, neste computador: {"pagamento_id": n}
const QString kFalhas = QStringLiteral("recebimentos_falhas");
constexpr int kPaginaCheia = 500;
constexpr int kBuscasComFalha = 3;

bool g_rodando = false;

// Os comandos vivem só durante a busca: a conexão padrão não muda no meio dela
QSqlQuery &preparada(std::optional<QSqlQuery> &q, const QString &sql)
{
    return RecebimentosConsultas::preparada(q, sql, false);
}

// Os comandos de uma busca, preparados uma vez para todos os pagamentos dela
struct Consultas
{
    std::optional<QSqlQuery> nome[2], abertos[2]; // [0] contrato, [1] cota
    std::optional<QSqlQuery> conhecido, devolucao, anotar, resto, pago, pagoParcial;
    std::optional<QSqlQuery> ponto, voltar, soltar;

    // O ponto de salvamento de um pagamento, dentro da transação da página: o que um pagamento grava volta
    // inteiro quando ele falha, sem levar os outros da página
    bool abrirPonto(QString *erro) { return rodar(ponto, QStringLiteral("SAVEPOINT pagamento_pix"), erro); }
    // Desfaz o que o pagamento gravou desde o ponto (o ponto continua aberto)
    void voltarAoPonto() { rodar(voltar, QStringLiteral("ROLLBACK TO pagamento_pix"), nullptr); }
    bool soltarPonto(QString *erro) { return rodar(soltar, QStringLiteral("RELEASE pagamento_pix"), erro); }

private:
    static bool rodar(std::optional<QSqlQuery> &q, const QString &sql, QString *erro)
    {
        QSqlQuery &c = preparada(q, sql);
        if (c.exec())
            return true;
        if (erro)
            *erro = ErroDoBanco::texto(c.lastError());
        return false;
    }
};

// O que uma página conta para fora (os avisos, as baixas para o aviso do fim da busca): guardado até a
// transação da página ficar gravada, e esquecido quando ela não fica
struct Efeitos
{
    int quantidade = 0;
    bool algumaDeTeste = false;
    QStringList detalhes;
    QStringList avisos;

    void juntar(const Efeitos &e)
    {
        quantidade += e.quantidade;
        algumaDeTeste = algumaDeTeste || e.algumaDeTeste;
        detalhes += e.detalhes;
        avisos += e.avisos;
    }
};

// O que uma busca junta de página em página
struct Contagem
{
    int quantidade = 0;
    bool algumaDeTeste = false;
    QStringList detalhes;
    Consultas consultas;

    // As falhas por pagamento, lidas uma vez por busca; cada pagamento conta uma falha por busca. Gravadas
    // junto com a página (falhasMudaram), e voltam como estavam quando a página não fica gravada.
    QJsonObject falhas;
    bool falhasLidas = false;
    bool falhasMudaram = false;
    QSet<QString> falhasDestaBusca;
};

// Um pagamento como o serviço o manda, já lido
struct Pagamento
{
    QString id;
    QString cobrancaId;
    qint64 valor = 0;
    qint64 devolvido = 0;
    QString ambiente;
    QString pagoEm;       // como veio
    QDate dataPaga;       // a data local de pago_em; inválida quando não se lê
    QString registradoEm; // na unidade do cursor
    QString agora;        // a hora local do registro, "yyyy-MM-dd HH:mm:ss"
    QString referencia;
    QString competencia;
    qint64 multa = 0;
    qint64 juros = 0;
    qint64 diasAtraso = 0;
    bool valoresLidos = true; // falso: algum valor negativo ou que não é um número inteiro de centavos

    bool deTeste() const { return ambiente == QLatin1String("sandbox"); }
    QString sufixo() const { return deTeste() ? QStringLiteral(" (TESTE)") : QString(); }
    QString data() const
    {
        if (dataPaga.isValid())
            return dataPaga.toString(QStringLiteral("dd/MM/yyyy"));
        return pagoEm.isEmpty() ? QStringLiteral("data desconhecida") : pagoEm;
    }
};

QString agoraLocal() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Os centavos como se leem no Brasil: 1.234,56
QString reais(qint64 centavos)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    return (centavos < 0 ? QStringLiteral("-") : QString()) + br.toString(absoluto / 100) + QLatin1Char(',')
           + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

// Reais com duas casas para as colunas de dinheiro do livro
QString decimal(qint64 centavos)
{
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    return (centavos < 0 ? QStringLiteral("-") : QString()) + QString::number(absoluto / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

QString textoDe(const QJsonValue &v) { return OndrelRecebimentos::textoDoId(v); }

// Centavos inteiros, não negativos; ausente vale 0. Falso para o que não é um número inteiro de 0 em diante.
bool centavosDe(const QJsonValue &v, qint64 *saida)
{
    *saida = 0;
    if (v.isUndefined() || v.isNull())
        return true;
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        // Só o texto de dígitos: o toLongLong pararia num NUL e leria o que vem antes dele
        const std::optional<qint64> n = OndrelJson::inteiro(v, OndrelJson::Texto::Aceita);
        if (!n)
            return false;
        d = double(*n);
    } else {
        return false;
    }
    if (!std::isfinite(d) || std::floor(d) != d || d < 0 || d > 9.0e15)
        return false;
    *saida = static_cast<qint64>(d);
    return true;
}

QDateTime lerDataHora(const QString &texto)
{
    QDateTime d = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(texto, Qt::ISODate);
    return d;
}

Pagamento lerPagamento(const QJsonObject &o)
{
    Pagamento p;
    p.agora = agoraLocal();
    p.id = textoDe(o.value(QStringLiteral("pagamento_id"))).trimmed();
    p.cobrancaId = textoDe(o.value(QStringLiteral("cobranca_id")));
    p.ambiente = o.value(QStringLiteral("ambiente")).toString();
    p.pagoEm = textoDe(o.value(QStringLiteral("pago_em")));
    const QDateTime pago = lerDataHora(p.pagoEm);
    if (pago.isValid())
        p.dataPaga = pago.toLocalTime().date();
    p.registradoEm = textoDe(o.value(QStringLiteral("registrado_em")));
    const QJsonObject ref = o.value(QStringLiteral("referencia")).toObject();
    p.referencia = textoDe(ref.value(QStringLiteral("id_paciente")));
    p.competencia = textoDe(ref.value(QStringLiteral("competencia")));
    const QJsonObject encargos = o.value(QStringLiteral("encargos")).toObject();
    p.valoresLidos = centavosDe(o.value(QStringLiteral("valor_centavos")), &p.valor)
                     && centavosDe(o.value(QStringLiteral("devolvido_centavos")), &p.devolvido)
                     && centavosDe(encargos.value(QStringLiteral("multa_centavos")), &p.multa)
                     && centavosDe(encargos.value(QStringLiteral("juros_centavos")), &p.juros);
    // Só vai no texto do aviso: o que não é um inteiro de 64 bits de 0 em diante conta como 0
    p.diasAtraso = OndrelJson::naoNegativo(encargos.value(QStringLiteral("dias_atraso")), OndrelJson::Texto::Aceita).value_or(0);
    return p;
}

// O número da referência "C-"/"U-"; 0 quando não é uma
qint64 numeroDaReferencia(const QString &referencia)
{
    if (!referencia.startsWith(QLatin1String("C-")) && !referencia.startsWith(QLatin1String("U-")))
        return 0;
    // Só os dígitos: o toLongLong pararia num NUL e daria baixa no contrato dos dígitos antes dele
    const qint64 n = OndrelJson::naoNegativo(QJsonValue(referencia.mid(2)), OndrelJson::Texto::Aceita).value_or(0);
    return n >= 1 ? n : 0;
}

bool daCota(const QString &referencia) { return referencia.startsWith(QLatin1String("U-")); }

QString colunaDoGrupo(const QString &referencia)
{
    return daCota(referencia) ? QStringLiteral("id_cota") : QStringLiteral("id_contrato");
}

// Quem pagou: a pessoa de um lançamento do grupo do mês; a própria referência quando não há
QString nomeDoPagador(const Pagamento &p, Consultas &c)
{
    const qint64 numero = numeroDaReferencia(p.referencia);
    if (numero > 0) {
        QSqlQuery &q = preparada(c.nome[daCota(p.referencia)],
                                 QStringLiteral("SELECT p.nome FROM lancamentos l JOIN pessoas p ON p.id = l.id_pessoa "
                                                "WHERE l.%1 = ? AND l.competencia = ? LIMIT 1")
                                     .arg(colunaDoGrupo(p.referencia)));
        q.bindValue(0, numero);
        q.bindValue(1, p.competencia);
        const QString nome = q.exec() && q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (!nome.isEmpty())
            return nome;
    }
    return p.referencia;
}

// Grava o pagamento visto; falso com o texto do banco em *erro (e a linha no registro)
bool anotarPagamento(Consultas &c, const Pagamento &p, const QString &situacao, const QString &lancamentos,
                     QString *erro = nullptr)
{
    QSqlQuery &q = preparada(c.anotar, QStringLiteral("INSERT OR REPLACE INTO recebimento_pagamentos (pagamento_id, cobranca_id, "
                                                      "referencia, competencia, valor_centavos, devolvido_centavos, ambiente, "
                                                      "pago_em, situacao, lancamentos, registrado_local_em) "
                                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QVariantList valores = {p.id,       p.cobrancaId, p.referencia, p.competencia, p.valor,     p.devolvido,
                                  p.ambiente, p.pagoEm,     situacao,     lancamentos,   p.agora};
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (q.exec())
        return true;
    qWarning("[Recebimentos] anotar o pagamento: %s", qPrintable(ErroDoBanco::texto(q.lastError())));
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// --- As falhas de cada pagamento, contadas por busca ---

void lerFalhas(Contagem &c)
{
    if (c.falhasLidas)
        return;
    c.falhas = QJsonDocument::fromJson(CfgApp::valor(kFalhas).toUtf8()).object();
    c.falhasLidas = true;
}

void gravarFalhas(Contagem &c)
{
    if (!c.falhasMudaram)
        return;
    c.falhasMudaram = false;
    QString erro;
    const QString texto = c.falhas.isEmpty() ? QString()
                                             : QString::fromUtf8(QJsonDocument(c.falhas).toJson(QJsonDocument::Compact));
    if (!CfgApp::salvar(kFalhas, texto, &erro))
        qWarning("[Recebimentos] guardar as falhas dos pagamentos: %s", qPrintable(erro));
}

// Mais uma busca com falha para o pagamento; devolve quantas já são
int contarFalha(Contagem &c, const QString &id)
{
    lerFalhas(c);
    int n = c.falhas.value(id).toInt();
    if (!c.falhasDestaBusca.contains(id)) {
        c.falhasDestaBusca.insert(id);
        c.falhas.insert(id, ++n);
        c.falhasMudaram = true;
    }
    return n;
}

void esquecerFalhas(Contagem &c, const QString &id)
{
    lerFalhas(c);
    if (!c.falhas.contains(id))
        return;
    c.falhas.remove(id);
    c.falhasMudaram = true;
}

QString textoDaFalhaFinal(const Pagamento &p, const QString &nome)
{
    return QStringLiteral("Não deu para fazer a baixa automática do PIX de R$ %1 de %2 (pago em %3)%4.\n\nEsse PIX "
                          "precisa ser recebido à mão em Cobranças.")
        .arg(reais(p.valor), nome, p.data(), p.sufixo());
}

// O pagamento que não terá baixa automática: fica anotado como "falhou" (não volta a ser tentado) e o
// usuário recebe à mão. Falso quando a anotação não gravou: então nada se avisa, e ele é tentado de novo.
bool desistir(const Pagamento &p, const QString &nome, Contagem &c, Efeitos &e)
{
    if (!anotarPagamento(c.consultas, p, QStringLiteral("falhou"), QString()))
        return false;
    esquecerFalhas(c, p.id);
    e.avisos << textoDaFalhaFinal(p, nome);
    return true;
}

// O PIX sem nada em aberto: a cobrança paga e o pagamento anotado, os dois ou nenhum (no ponto do pagamento)
bool anotarSemAberto(Consultas &c, const Pagamento &p, QString *erro)
{
    QString motivo;
    if (!RecebimentosLocal::atualizarSituacao(p.cobrancaId, QStringLiteral("CONCLUIDA"), &motivo)) {
        c.voltarAoPonto();
        *erro = QStringLiteral("a situação da cobrança: ") + motivo;
        return false;
    }
    if (!anotarPagamento(c, p, QStringLiteral("sem_aberto"), QString(), &motivo)) {
        c.voltarAoPonto();
        *erro = QStringLiteral("anotar o pagamento: ") + motivo;
        return false;
    }
    return true;
}

// --- A baixa no livro ---

struct Baixa
{
    QStringList ids;      // os lançamentos baixados
    qint64 sobra = 0;     // o que passou do aberto com a multa e os juros
    QString pagador;      // o nome de quem paga o primeiro lançamento em aberto
    bool nadaAberto = false;
};

// Dentro do ponto de salvamento do pagamento: os lançamentos em aberto do grupo do mês ficam pagos (o último
// que não cabe é separado no que foi pago e no restante), os encargos vão para o aluguel (no PIX curto, cada um
// paga a sua parte deles antes do valor) e o pagamento fica anotado. Falso com o motivo em *erro, e então nada
// ficou gravado (o ponto voltou).
bool baixarNoLivro(Consultas &c, const Pagamento &p, Baixa *b, QString *erro)
{
    const qint64 numero = numeroDaReferencia(p.referencia);
    if (numero <= 0 || p.valor <= 0) {
        b->nadaAberto = true;
        return true;
    }
    const QString dataPaga = p.dataPaga.toString(QStringLiteral("yyyy-MM-dd"));
    const QString forma = p.deTeste() ? QStringLiteral("pix_teste") : QStringLiteral("pix_auto");
    const qint64 encargos = p.multa + p.juros;

    struct Aberto
    {
        qint64 id;
        qint64 centavos;
        QString tipo;
        QString vencimento;
        bool multaCobrada;
    };
    QList<Aberto> abertos;
    {
        QSqlQuery &q = preparada(c.abertos[daCota(p.referencia)],
                                 QStringLiteral("SELECT l.id, l.valor, l.tipo, p.nome, l.vencimento, l.multa_cobrada FROM "
                                                "lancamentos l LEFT JOIN pessoas p ON p.id = l.id_pessoa WHERE l.%1 = ? AND "
                                                "l.competencia = ? AND l.situacao = 'aberto' ORDER BY l.vencimento, l.id")
                                     .arg(colunaDoGrupo(p.referencia)));
        q.bindValue(0, numero);
        q.bindValue(1, p.competencia);
        if (!q.exec()) {
            *erro = ErroDoBanco::texto(q.lastError());
            c.voltarAoPonto();
            return false;
        }
        while (q.next()) {
            abertos.append({q.value(0).toLongLong(), Dinheiro::centavos(q.value(1).toDouble()), q.value(2).toString(),
                            q.value(4).toString(), q.value(5).toInt() != 0});
            if (b->pagador.isEmpty())
                b->pagador = q.value(3).toString();
        }
        q.finish();
    }
    if (abertos.isEmpty()) {
        b->nadaAberto = true;
        return true;
    }

    // Primeiro a conta: quanto cada lançamento leva, o que fica em aberto no último que não cabe e para
    // qual vão a multa e os juros. Depois cada lançamento é gravado num comando só (pago, valor do
    // parcial e o que ele recebeu), com o restante logo atrás: na rede o recebimento de um lançamento é
    // uma mudança só, seguida do restante dele
    struct Baixado
    {
        qint64 id;
        qint64 recebido;  // o valor_pago dele
        qint64 valorFica; // o valor dele depois (o do parcial: a parte do valor que o PIX pagou)
        qint64 resto;     // > 0: o que fica em aberto num lançamento novo
        QString vencimentoDoResto;
        bool restoComMulta; // a multa do restante já foi cobrada
    };
    QList<Baixado> baixados;
    qint64 valorDoGrupo = 0;
    for (const Aberto &a : std::as_const(abertos))
        valorDoGrupo += a.centavos;
    qint64 resta = p.valor;
    qint64 extra = 0;
    // O PIX que cobre o valor e a multa e os juros que ele traz: cada lançamento pago pelo valor, e os encargos
    // vão para o aluguel pago (sem aluguel, para o primeiro pago)
    if (!Imputacao::dividir(valorDoGrupo, encargos, p.valor, Imputacao::Falta::DoDevido).parcial) {
        qint64 alvo = -1;
        bool alvoEhAluguel = false;
        for (const Aberto &a : std::as_const(abertos)) {
            baixados.append({a.id, a.centavos, a.centavos, 0, QString(), false});
            const bool aluguel = a.tipo == QLatin1String("aluguel");
            if (alvo < 0 || (!alvoEhAluguel && aluguel)) {
                alvo = baixados.size() - 1;
                alvoEhAluguel = aluguel;
            }
            resta -= a.centavos;
        }
        extra = std::max<qint64>(std::min(resta, encargos), 0);
        baixados[alvo].recebido += extra;
    } else {
        // O PIX curto: ninguém combinou desconto, e ele paga como o recebimento à mão, na ordem do vencimento. A multa
        // e os juros que ele traz são do grupo inteiro e se repartem pelos valores; cada lançamento paga primeiro a
        // sua parte, depois o valor. O que não cabe fica no restante do último pago, com a multa e os juros que o PIX
        // não cobriu; os que vêm depois ficam como estavam, sem a parte deles paga.
        QList<Dinheiro::Peso> pesos;
        for (const Aberto &a : std::as_const(abertos))
            pesos.append({a.id, double(a.centavos)});
        const QList<double> partes = encargos > 0 ? Dinheiro::repartir(double(encargos) / 100.0, pesos) : QList<double>();
        for (qsizetype i = 0; i < abertos.size() && resta > 0; ++i) {
            const Aberto &a = abertos.at(i);
            const qint64 parte = i < partes.size() ? Dinheiro::centavos(partes.at(i)) : 0;
            const Imputacao::Divisao d = Imputacao::dividir(a.centavos, parte, resta, Imputacao::Falta::DoDevido);
            if (!d.parcial) {
                baixados.append({a.id, a.centavos + parte, a.centavos, 0, QString(), false});
                resta -= a.centavos + parte;
                continue;
            }
            baixados.append({a.id, resta, d.valorPago, d.restante, d.restanteVenceNoPagamento ? dataPaga : a.vencimento,
                             a.multaCobrada || d.restanteVenceNoPagamento});
            resta = 0;
        }
    }

    bool gravou = true;
    for (const Baixado &a : std::as_const(baixados)) {
        const bool parcial = a.resto > 0;
        QSqlQuery &pago = preparada(parcial ? c.pagoParcial : c.pago, FormaDoRecebimento::comandoDoPago(parcial));
        int i = 0;
        pago.bindValue(i++, dataPaga);
        pago.bindValue(i++, decimal(a.recebido));
        pago.bindValue(i++, forma);
        if (parcial)
            pago.bindValue(i++, decimal(a.valorFica));
        pago.bindValue(i++, a.id);
        if (!pago.exec() || pago.numRowsAffected() != 1) {
            qWarning("[Recebimentos] baixar o lançamento %lld: %s", a.id, qPrintable(ErroDoBanco::texto(pago.lastError())));
            gravou = false;
            break;
        }
        if (parcial) {
            // O que o PIX não cobre fica em aberto num lançamento novo do mesmo grupo, com o mesmo encargo e o
            // mesmo repasse (como no recebimento à mão)
            QString erroId;
            const qint64 novo = DbLocal::novoId(QStringLiteral("lancamentos"), &erroId);
            QSqlQuery &resto = preparada(c.resto, FormaDoRecebimento::comandoDoRestante());
            resto.bindValue(0, novo);
            resto.bindValue(1, decimal(a.resto));
            resto.bindValue(2, a.vencimentoDoResto);
            resto.bindValue(3, p.agora);
            resto.bindValue(4, a.restoComMulta ? 1 : 0);
            resto.bindValue(5, a.id);
            if (novo <= 0 || !resto.exec() || resto.numRowsAffected() != 1) {
                qWarning("[Recebimentos] separar o restante do lançamento %lld: %s", a.id,
                         qPrintable(novo > 0 ? ErroDoBanco::texto(resto.lastError()) : erroId));
                gravou = false;
                break;
            }
        }
        b->ids << QString::number(a.id);
    }

    if (!gravou) {
        c.voltarAoPonto();
        *erro = QStringLiteral("falha ao gravar a baixa");
        return false;
    }
    if (b->ids.isEmpty()) {
        c.voltarAoPonto();
        b->nadaAberto = true;
        return true;
    }
    b->sobra = resta - extra;
    // Anotado junto com o livro: se a anotação não fica, a baixa também não, e o pagamento listado de novo
    // é tentado de novo (nunca baixado duas vezes)
    QString erroAnotar;
    if (!anotarPagamento(c, p, QStringLiteral("baixado"), b->ids.join(QLatin1Char(',')), &erroAnotar)) {
        c.voltarAoPonto();
        *erro = QStringLiteral("anotar o pagamento: ") + erroAnotar;
        return false;
    }
    // A cobrança paga também, na mesma transação: sem ela gravada, a baixa volta e o pagamento é tentado de
    // novo (a cobrança ficaria ativa, reaproveitada para um PIX que já foi pago)
    QString erroDaCobranca;
    if (!RecebimentosLocal::atualizarSituacao(p.cobrancaId, QStringLiteral("CONCLUIDA"), &erroDaCobranca)) {
        c.voltarAoPonto();
        *erro = QStringLiteral("a situação da cobrança: ") + erroDaCobranca;
        return false;
    }
    return true;
}

// Dá baixa num pagamento, dentro do ponto de salvamento dele; falso quando falhou e ele deve ser tentado de
// novo. O que ele conta para fora vai para *e.
bool baixarPagamento(const QJsonObject &objeto, Contagem &c, Efeitos &e)
{
    const Pagamento p = lerPagamento(objeto);
    if (p.id.isEmpty()) {
        qWarning("[Recebimentos] pagamento sem pagamento_id na resposta (referência \"%s\"): ignorado",
                 qPrintable(p.referencia));
        return true;
    }
    // O nome só é lido quando vai num texto; a baixa o traz junto dos lançamentos em aberto
    std::optional<QString> lido;
    const auto nome = [&]() -> const QString & {
        if (!lido)
            lido = nomeDoPagador(p, c.consultas);
        return *lido;
    };

    // Já visto: nunca baixado de novo; só a devolução que cresceu é avisada
    {
        QSqlQuery &q = preparada(c.consultas.conhecido, QStringLiteral("SELECT devolvido_centavos, situacao FROM "
                                                                       "recebimento_pagamentos WHERE pagamento_id = ?"));
        q.bindValue(0, p.id);
        if (!q.exec()) {
            qWarning("[Recebimentos] falha na baixa do pagamento %s - %s", qPrintable(p.id),
                     qPrintable(ErroDoBanco::texto(q.lastError())));
            if (p.registradoEm.isEmpty() || contarFalha(c, p.id) >= kBuscasComFalha)
                return desistir(p, nome(), c, e);
            return false;
        }
        const bool conhecido = q.next();
        const qint64 guardado = conhecido ? q.value(0).toLongLong() : 0;
        const QString situacao = conhecido ? q.value(1).toString() : QString();
        q.finish();
        if (conhecido) {
            if (p.valoresLidos && p.devolvido > guardado && situacao == QLatin1String("baixado")) {
                // A devolução anotada antes do aviso: sem ela gravada, o aviso sairia de novo a cada busca; o
                // pagamento prende o cursor e a próxima busca anota e avisa uma vez
                QSqlQuery &u = preparada(c.consultas.devolucao, QStringLiteral("UPDATE recebimento_pagamentos SET "
                                                                               "devolvido_centavos = ? WHERE pagamento_id = ?"));
                u.bindValue(0, p.devolvido);
                u.bindValue(1, p.id);
                if (!u.exec()) {
                    qWarning("[Recebimentos] anotar a devolução: %s", qPrintable(ErroDoBanco::texto(u.lastError())));
                    return false;
                }
                e.avisos << QStringLiteral("O PIX de R$ %1 de %2 (pago em %3) teve R$ %4 DEVOLVIDOS pelo app do banco%5.\n\n"
                                           "Cobranças não foi alterado sozinho: confira e, se for o caso, use \"Desfazer o "
                                           "recebimento\" e receba de novo o valor que ficou.")
                                .arg(reais(p.valor), nome(), p.data(), reais(p.devolvido - guardado), p.sufixo());
            }
            return true;
        }
    }

    // O teste ignorado só passa depois de anotado: sem a anotação, ele prende o cursor e volta na próxima busca
    if (p.deTeste() && RecebimentosLocal::ambienteEmUso() != QLatin1String("sandbox"))
        return anotarPagamento(c.consultas, p, QStringLiteral("ignorado_teste"), QString());

    // Valores negativos ou que não se leem, data de pagamento que não se lê: nada se baixa sozinho
    if (!p.valoresLidos || !p.dataPaga.isValid()) {
        qWarning("[Recebimentos] falha na baixa do pagamento %s - %s", qPrintable(p.id),
                 !p.valoresLidos ? "valores inválidos na resposta" : "data do pagamento inválida na resposta");
        return desistir(p, nome(), c, e);
    }

    Baixa b;
    QString erro;
    bool gravou = baixarNoLivro(c.consultas, p, &b, &erro);
    if (gravou && b.nadaAberto)
        gravou = anotarSemAberto(c.consultas, p, &erro);
    if (!gravou) {
        qWarning("[Recebimentos] falha na baixa do pagamento %s - %s", qPrintable(p.id), qPrintable(erro));
        // A transação da página caiu inteira (o banco desfez tudo): nada mais se grava, a página não fica
        if (!Transacao::emAndamento())
            return false;
        // Sem registrado_em ele não prende o cursor e não volta a ser listado; depois da terceira busca com
        // falha o cursor passa: nos dois casos o usuário recebe à mão
        if (p.registradoEm.isEmpty() || contarFalha(c, p.id) >= kBuscasComFalha)
            return desistir(p, nome(), c, e);
        return false;
    }
    esquecerFalhas(c, p.id);

    if (b.nadaAberto) {
        e.avisos << QStringLiteral("Chegou um PIX de R$ %1 de %2 (pago em %3, %4 de %5)%6, mas não há nada em aberto para "
                                   "ele: provavelmente já foi recebido à mão.\n\nConfira em Cobranças → Recebidos: pode ser "
                                   "pagamento em dobro (a devolução, se for o caso, é feita no app do banco).")
                        .arg(reais(p.valor), nome(), p.data(), p.referencia, p.competencia, p.sufixo());
        return true;
    }

    if (!b.pagador.isEmpty())
        lido = b.pagador;
    ++e.quantidade;
    if (p.deTeste())
        e.algumaDeTeste = true;
    const qint64 encargos = p.multa + p.juros;
    const QString atraso = encargos > 0 ? QStringLiteral(" (com multa e juros: R$ %1, %2)")
                                              .arg(reais(encargos), Fmt::contagem(p.diasAtraso, QStringLiteral("dia de atraso"),
                                                                                  QStringLiteral("dias de atraso")))
                                        : QString();
    e.detalhes << QStringLiteral("%1 — R$ %2, pago em %3%4%5").arg(nome(), reais(p.valor), p.data(), atraso, p.sufixo());
    if (p.devolvido > 0)
        e.avisos << QStringLiteral("O PIX de R$ %1 de %2 (pago em %3) já veio com R$ %4 DEVOLVIDOS pelo app do banco%5."
                                   "\n\nA baixa foi feita pelo valor pago. Confira em Cobranças.")
                        .arg(reais(p.valor), nome(), p.data(), reais(p.devolvido), p.sufixo());
    if (b.sobra > 0)
        e.avisos << QStringLiteral("O PIX de R$ %1 de %2 (pago em %3)%4 veio com R$ %5 a mais do que estava em aberto, "
                                   "com a multa e os juros.\n\nEssa sobra não foi lançada em Cobranças: confira (a "
                                   "devolução, se for o caso, é feita no app do banco).")
                        .arg(reais(p.valor), nome(), p.data(), p.sufixo(), reais(b.sobra));
    return true;
}

// Os pagamentos de uma página numa transação só, com um ponto de salvamento por pagamento: os cursores (o de
// parada e o novo), as falhas contadas e o que a página conta para fora. O novo cursor e as falhas vão na
// mesma transação. Falso com o motivo em *erro quando a transação não ficou gravada: então nada dela ficou
// no banco e as falhas da busca voltam como estavam.
bool gravarPagina(const QJsonArray &pagamentos, const QJsonValue &proximo, const QString &cursor, Contagem &c,
                  QString *parada, QString *novo, Efeitos *efeitos, QString *erro)
{
    lerFalhas(c);
    const QJsonObject falhasAntes = c.falhas;
    const QSet<QString> falhasDestaBuscaAntes = c.falhasDestaBusca;
    // A baixa automática é do sistema, não do usuário que está na frente da tela
    const Usuarios::PeloSistema sistema;
    const auto falhar = [&](const QString &motivo) {
        c.falhas = falhasAntes;
        c.falhasDestaBusca = falhasDestaBuscaAntes;
        c.falhasMudaram = false;
        *erro = motivo;
        return false;
    };

    Transacao t;
    if (!t.ok())
        return falhar(t.erro());
    for (const QJsonValue &v : pagamentos) {
        if (!v.isObject()) {
            qWarning("[Recebimentos] buscar os pagamentos: um item da lista não é um pagamento");
            continue;
        }
        QString motivo;
        if (!Transacao::emAndamento() || !c.consultas.abrirPonto(&motivo))
            return falhar(motivo.isEmpty() ? QStringLiteral("a transação da página caiu") : motivo);
        const QJsonObject pagamento = v.toObject();
        Efeitos doPagamento;
        const bool baixou = baixarPagamento(pagamento, c, doPagamento);
        if (!c.consultas.soltarPonto(&motivo) || !Transacao::emAndamento())
            return falhar(motivo.isEmpty() ? QStringLiteral("a transação da página caiu") : motivo);
        efeitos->juntar(doPagamento);
        if (!baixou) {
            // Sem registrado_em o cursor não para nele, e ele não seria listado de novo: o que não ficou gravado
            // dele (a anotação da desistência, a do teste ignorado, a devolução) volta só com a página inteira
            const QString registrado = textoDe(pagamento.value(QStringLiteral("registrado_em")));
            if (registrado.isEmpty())
                return falhar(QStringLiteral("o pagamento %1, sem registrado_em, não ficou anotado")
                                  .arg(textoDe(pagamento.value(QStringLiteral("pagamento_id")))));
            if (parada->isEmpty())
                *parada = registrado;
        }
    }
    *novo = parada->isEmpty() ? textoDe(proximo) : *parada;
    if (parada->isEmpty() && novo->isEmpty())
        qWarning("[Recebimentos] buscar os pagamentos: a resposta veio sem proximo_desde; o cursor fica onde estava");
    gravarFalhas(c);
    // O cursor vai com a página: sem ele gravado, a página inteira volta na próxima busca
    QString erroDoCursor;
    if (!novo->isEmpty() && *novo != cursor && !CfgApp::salvar(kCursor, *novo, &erroDoCursor))
        return falhar(QStringLiteral("gravar o cursor: ") + erroDoCursor);
    if (!t.confirmar()) {
        const QString motivo = t.erro();
        t.desfazer();
        return falhar(motivo);
    }
    return true;
}

void terminar(const std::shared_ptr<Contagem> &c)
{
    g_rodando = false;
    if (c->quantidade > 0)
        emit notificador()->baixasFeitas(c->quantidade, c->algumaDeTeste, c->detalhes);
}

void buscar(QPointer<QNetworkAccessManager> rede, const QString &cursor, std::shared_ptr<Contagem> c)
{
    OndrelRecebimentos::buscarPagamentos(rede, cursor, [rede, cursor, c](const OndrelRecebimentos::Resultado &r) {
        if (!r.ok) {
            if (r.status != 0)
                qWarning("[Recebimentos] buscar os pagamentos: %s", qPrintable(r.mensagem));
            terminar(c);
            return;
        }
        const QJsonValue lista = r.json.value(QStringLiteral("pagamentos"));
        if (r.json.isEmpty() || !(lista.isArray() || lista.isUndefined() || lista.isNull())) {
            qWarning("[Recebimentos] buscar os pagamentos: a resposta não traz a lista dos pagamentos");
            terminar(c);
            return;
        }
        const QJsonArray pagamentos = lista.toArray();
        QString parada, novo;
        Efeitos efeitos;
        QString erro;
        if (!gravarPagina(pagamentos, r.json.value(QStringLiteral("proximo_desde")), cursor, *c, &parada, &novo, &efeitos,
                          &erro)) {
            // Nada da página ficou: nem baixa, nem aviso, nem falha contada, e o cursor fica onde estava
            qWarning("[Recebimentos] gravar a página dos pagamentos: %s; nada dela foi baixado e a próxima busca pede de "
                     "novo desde %s",
                     qPrintable(erro), qPrintable(cursor));
            terminar(c);
            return;
        }
        c->quantidade += efeitos.quantidade;
        c->algumaDeTeste = c->algumaDeTeste || efeitos.algumaDeTeste;
        c->detalhes += efeitos.detalhes;
        for (const QString &texto : std::as_const(efeitos.avisos))
            emit notificador()->aviso(texto);
        if (!parada.isEmpty() || pagamentos.size() < kPaginaCheia) {
            terminar(c);
            return;
        }
        if (novo.isEmpty() || novo == cursor) {
            qWarning("[Recebimentos] buscar os pagamentos: a página veio cheia e o cursor não andou (%s)",
                     qPrintable(cursor));
            terminar(c);
            return;
        }
        if (!rede) {
            terminar(c);
            return;
        }
        buscar(rede, novo, c);
    });
}

} // namespace

Notificador *notificador()
{
    // Sem pai, um só para o processo, destruído na saída
    static Notificador n;
    return &n;
}

void sincronizar(QNetworkAccessManager *rede)
{
    if (!rede || g_rodando || !SyncRede::tarefaDesteComputador() || !RecebimentosLocal::valeBuscarPagamentos())
        return;
    g_rodando = true;
    QString cursor = CfgApp::valor(kCursor);
    if (cursor.isEmpty())
        cursor = kCursorInicial;
    buscar(rede, cursor, std::make_shared<Contagem>());
}

} // namespace RecebimentosSync

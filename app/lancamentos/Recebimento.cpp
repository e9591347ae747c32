#include "lancamentos/Recebimento.h"

#include "lancamentos/CobrancasLista.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comuns/Dinheiro.h"
#include "comuns/Imputacao.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/Recibo.h"
#include "recebimentos/RecebimentosLocal.h"
#include "rede/FormaDoRecebimento.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace {

QString doisDecimais(double v) { return QString::number(Dinheiro::arredondar(v), 'f', 2); }

// O valor (em centavos) que, vencido em `vencimento`, devia `devido` centavos em `dia`: o maior cujo devido não passa
// dele. O devido cresce com o valor, um centavo a cada centavo ao menos, então a busca acha o valor exato quando as
// taxas são as de quando o devido foi contado
qint64 valorQueDevia(qint64 devido, const QDate &vencimento, double multaPct, double jurosMesPct, const QDate &dia,
                     bool multaCobrada)
{
    const auto devidoDe = [&](qint64 valor) {
        return Dinheiro::centavos(
            Cobrancas::calcularCom(double(valor) / 100.0, vencimento, multaPct, jurosMesPct, dia, multaCobrada).total);
    };
    qint64 menor = 0;
    qint64 maior = devido;
    while (menor < maior) {
        const qint64 meio = menor + (maior - menor + 1) / 2;
        if (devidoDe(meio) <= devido)
            menor = meio;
        else
            maior = meio - 1;
    }
    return menor;
}

} // namespace

bool Recebimento::lerAberto(int idLancamento, Aberto *l)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_pessoa, id_imovel, descricao, valor, vencimento, competencia, id_contrato, "
                             "id_cota, tipo, multa_cobrada FROM lancamentos WHERE id = ? AND situacao = 'aberto'"));
    q.addBindValue(idLancamento);
    if (!q.exec() || !q.next())
        return false;
    l->id = idLancamento;
    l->idPessoa = q.value(0).toInt();
    l->idImovel = q.value(1).toInt();
    l->descricao = q.value(2).toString();
    l->valor = q.value(3).toDouble();
    l->vencimento = q.value(4).toString();
    l->competencia = q.value(5).toString();
    l->idContrato = q.value(6).toInt();
    l->idCota = q.value(7).toInt();
    l->tipo = q.value(8).toString();
    l->multaCobrada = q.value(9).toInt() != 0;
    return true;
}

QString Recebimento::referenciaDoGrupo(int idContrato, int idCota)
{
    if (idCota > 0)
        return QStringLiteral("%1-%2").arg(QStringLiteral("U")).arg(idCota);
    if (idContrato > 0)
        return QStringLiteral("%1-%2").arg(QStringLiteral("C")).arg(idContrato);
    return QString();
}

QString Recebimento::conferir(const Aberto &, const QDate &pagoEm, qint64 centavosRecebidos, const QDate &hoje)
{
    if (centavosRecebidos < 1)
        return QStringLiteral("Preencha o valor recebido.");
    if (!pagoEm.isValid())
        return QStringLiteral("Informe a data do pagamento.");
    // O adiantado (o aluguel do mês que vem pago agora) e o pago a mais valem como foram: a data é a do
    // dinheiro, que decide o mês do repasse e o do caixa, e o recebido fica gravado inteiro
    if (pagoEm > hoje)
        return QStringLiteral("A data do pagamento não pode ser no futuro.");
    return QString();
}

Recebimento::Gravacao Recebimento::receber(int idLancamento, const QDate &pagoEm, qint64 centavosRecebidos,
                                           const QString &forma, const QDate &hoje)
{
    Gravacao g;
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, &g.mensagem)) {
        g.resultado = Resultado::Recusado;
        return g;
    }
    const QString jaRecebido = QStringLiteral("Este lançamento já foi recebido (talvez em outro computador). "
                                              "Nada foi gravado.");
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        g.mensagem = QStringLiteral("Não foi possível gravar o recebimento.");
        return g;
    }
    auto desistir = [&](Resultado r, const QString &mensagem) {
        db.rollback();
        g.resultado = r;
        g.mensagem = mensagem;
        g.idRestante = 0;
        return g;
    };
    const QString falhou = QStringLiteral("Não foi possível gravar o recebimento.");
    // Com o disco cheio ou o banco ocupado, a frase que diz isso vai junto: sem ela o usuário não sabe o que fazer
    auto falhouPor = [&falhou](const QSqlError &e) {
        const QString motivo = ErroDoBanco::frase(ErroDoBanco::tipo(e));
        return motivo.isEmpty() ? falhou : falhou + QLatin1Char(' ') + motivo;
    };

    // O lançamento como está agora, dentro da transação
    Aberto l;
    if (!lerAberto(idLancamento, &l)) {
        QSqlQuery existe;
        existe.prepare(QStringLiteral("SELECT situacao FROM lancamentos WHERE id = ?"));
        existe.addBindValue(idLancamento);
        if (!existe.exec())
            return desistir(Resultado::Falhou, falhouPor(existe.lastError()));
        if (!existe.next())
            return desistir(Resultado::Recusado, QStringLiteral("O lançamento não existe mais."));
        return desistir(Resultado::JaRecebido, jaRecebido);
    }
    if (const QString razao = conferir(l, pagoEm, centavosRecebidos, hoje); !razao.isEmpty())
        return desistir(Resultado::Recusado, razao);
    const double recebido = static_cast<double>(centavosRecebidos) / 100.0;
    const Divisao divisao = dividir(l.valor, Cobrancas::calcular(idLancamento, pagoEm), centavosRecebidos);

    // Primeiro o pago, só enquanto ainda em aberto: se outro computador já recebeu, nada se separa. O
    // pago e o valor do parcial saem num comando só, e o restante logo atrás: na rede o recebimento é
    // uma mudança do lançamento só, seguida do restante dele, e um recebimento que não vale leva os dois
    const bool parcial = divisao.parcial;
    QSqlQuery pago;
    pago.prepare(FormaDoRecebimento::comandoDoPago(parcial));
    pago.addBindValue(pagoEm.toString(QStringLiteral("yyyy-MM-dd")));
    pago.addBindValue(doisDecimais(recebido));
    pago.addBindValue(forma);
    if (parcial)
        pago.addBindValue(doisDecimais(divisao.valorPago));
    pago.addBindValue(idLancamento);
    if (!pago.exec()) {
        qWarning("[Lançamentos] recebimento do lançamento %d: %s", idLancamento,
                 qPrintable(ErroDoBanco::texto(pago.lastError())));
        return desistir(Resultado::Falhou, falhouPor(pago.lastError()));
    }
    if (pago.numRowsAffected() != 1)
        return desistir(Resultado::JaRecebido, jaRecebido);

    // Parcial: o que falta fica em aberto num lançamento novo, com o mesmo encargo e o mesmo repasse. A multa do
    // restante de um atrasado já foi cobrada (e a do restante de um restante também): ele só rende juros
    if (parcial) {
        QString erroId;
        const qint64 novo = DbLocal::novoId(QStringLiteral("lancamentos"), &erroId);
        if (novo <= 0) {
            qWarning("[Lançamentos] sem id para o restante: %s", qPrintable(erroId));
            return desistir(Resultado::Falhou, falhou);
        }
        QSqlQuery resto;
        resto.prepare(FormaDoRecebimento::comandoDoRestante());
        resto.addBindValue(novo);
        resto.addBindValue(doisDecimais(divisao.restante));
        // O restante de um atrasado vence no dia do pagamento; o de um em dia, no vencimento dele
        resto.addBindValue(divisao.restanteVenceNoPagamento ? QVariant(pagoEm.toString(QStringLiteral("yyyy-MM-dd")))
                                                            : QVariant());
        resto.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        resto.addBindValue(l.multaCobrada || divisao.restanteVenceNoPagamento ? 1 : 0);
        resto.addBindValue(idLancamento);
        if (!resto.exec() || resto.numRowsAffected() != 1) {
            qWarning("[Lançamentos] restante do lançamento %d: %s", idLancamento,
                     qPrintable(ErroDoBanco::texto(resto.lastError())));
            return desistir(Resultado::Falhou, falhouPor(resto.lastError()));
        }
        g.idRestante = static_cast<int>(novo);
    }

    if (!db.commit()) {
        qWarning("[Lançamentos] recebimento do lançamento %d: %s", idLancamento,
                 qPrintable(ErroDoBanco::texto(db.lastError())));
        return desistir(Resultado::Falhou, falhouPor(db.lastError()));
    }
    g.resultado = Resultado::Gravado;

    // Sem nada mais em aberto no grupo do mês, as cobranças PIX dele não servem mais
    const QString referencia = referenciaDoGrupo(l.idContrato, l.idCota);
    if (!referencia.isEmpty()) {
        QSqlQuery abertos;
        abertos.prepare(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE %1 = ? AND competencia = ? "
                                       "AND situacao = 'aberto'")
                            .arg(l.idCota > 0 ? QStringLiteral("id_cota") : QStringLiteral("id_contrato")));
        abertos.addBindValue(l.idCota > 0 ? l.idCota : l.idContrato);
        abertos.addBindValue(l.competencia);
        if (abertos.exec() && abertos.next() && abertos.value(0).toInt() == 0) {
            g.grupoQuitado = referencia;
            RecebimentosLocal::cancelarAbertas(referencia, l.competencia, QString());
        }
    }
    return g;
}

bool Recebimento::voltarAoAberto(int idLancamento, QString *motivo)
{
    const auto falhar = [motivo](const QString &texto) {
        if (motivo)
            *motivo = texto;
        return false;
    };
    // O parcial que não passou da multa e dos juros (nada do valor pago): o restante leva, além do valor, a multa e os
    // juros que o recebido não cobriu. Voltando ao vencimento e à multa do lançamento, ele volta ao valor, o que no dia
    // do pagamento devia o restante mais o recebido; senão a multa e os juros virariam valor e seriam multados de novo
    QSqlQuery daMulta;
    daMulta.prepare(QStringLiteral("SELECT r.id, r.valor, o.valor_pago, o.vencimento, o.pago_em, COALESCE(o.multa_cobrada, 0), "
                                   "o.id_contrato, o.id_cota FROM lancamentos o JOIN lancamentos r ON r.id_origem = o.id "
                                   "WHERE o.id = ? AND o.situacao = 'pago' AND o.valor < 0.005 AND r.situacao = 'aberto' "
                                   "AND r.multa_cobrada = 1 AND r.vencimento = o.pago_em"));
    daMulta.addBindValue(idLancamento);
    if (!daMulta.exec())
        return falhar(ErroDoBanco::texto(daMulta.lastError()));
    QList<QPair<qint64, qint64>> valoresDosRestantes;
    while (daMulta.next()) {
        double multa = 0;
        double juros = 0;
        Cobrancas::taxasDoAtraso(daMulta.value(6).toInt(), daMulta.value(7).toInt(), &multa, &juros);
        const qint64 devido = Dinheiro::centavos(daMulta.value(1).toDouble()) + Dinheiro::centavos(daMulta.value(2).toDouble());
        const qint64 valor = valorQueDevia(devido, QDate::fromString(daMulta.value(3).toString(), QStringLiteral("yyyy-MM-dd")),
                                           multa, juros,
                                           QDate::fromString(daMulta.value(4).toString(), QStringLiteral("yyyy-MM-dd")),
                                           daMulta.value(5).toInt() != 0);
        if (valor > 0)
            valoresDosRestantes.append({daMulta.value(0).toLongLong(), valor});
    }
    daMulta.finish();
    for (const auto &[idRestante, valor] : std::as_const(valoresDosRestantes)) {
        QSqlQuery volta;
        volta.prepare(QStringLiteral("UPDATE lancamentos SET valor = ? WHERE id = ?"));
        volta.addBindValue(QString::number(double(valor) / 100.0, 'f', 2));
        volta.addBindValue(idRestante);
        if (!volta.exec())
            return falhar(ErroDoBanco::texto(volta.lastError()));
    }
    // O restante que o parcial atrasado separou, ainda em aberto e com o vencimento que ele lhe deu (o dia do
    // pagamento), volta ao vencimento e à multa do lançamento: o pagamento desfeito não pagou a multa e os juros
    // dele. O restante mudado depois (vencimento trocado, recebido) fica como está.
    QSqlQuery resto;
    resto.prepare(QStringLiteral("UPDATE lancamentos SET vencimento = o.vencimento, multa_cobrada = COALESCE(o.multa_cobrada, 0) "
                                 "FROM (SELECT vencimento, multa_cobrada, pago_em FROM lancamentos WHERE id = ? AND "
                                 "situacao = 'pago') AS o WHERE lancamentos.id_origem = ? AND lancamentos.situacao = 'aberto' "
                                 "AND lancamentos.multa_cobrada = 1 AND lancamentos.vencimento = o.pago_em"));
    resto.addBindValue(idLancamento);
    resto.addBindValue(idLancamento);
    if (!resto.exec())
        return falhar(ErroDoBanco::texto(resto.lastError()));
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE lancamentos SET situacao = 'aberto', pago_em = '', valor_pago = 0, "
                             "forma_pagamento = '' WHERE id = ? AND situacao = 'pago'"));
    q.addBindValue(idLancamento);
    if (!q.exec())
        return falhar(ErroDoBanco::texto(q.lastError()));
    return true;
}

bool Recebimento::desfazer(int idLancamento, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), 3, erro))
        return false;
    const auto falhou = [erro](const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("Não foi possível desfazer o recebimento: ") + motivo;
        return false;
    };
    // O que o acerto da rescisão quitou com os créditos do termo não volta a ser cobrado por aqui: o inquilino
    // deveria de novo o que a caução pagou, e o aluguel negativo dos dias não usados ficaria em aberto
    QSqlQuery forma;
    forma.prepare(QStringLiteral("SELECT forma_pagamento FROM lancamentos WHERE id = ? AND situacao = 'pago'"));
    forma.addBindValue(idLancamento);
    if (!forma.exec())
        return falhou(ErroDoBanco::texto(forma.lastError()));
    if (forma.next() && forma.value(0).toString() == Lancamentos::kFormaDaRescisao)
        return falhou(QStringLiteral("este lançamento foi acertado na rescisão do contrato (os créditos do termo o "
                                     "quitaram). Desfeito aqui, ele voltaria a ser cobrado do inquilino e o livro ficaria "
                                     "diferente do termo. Para desfazer o acerto, reabra o contrato (Contratos)."));
    Transacao t;
    if (!t.ok())
        return falhou(t.erro());
    QString motivo;
    if (!voltarAoAberto(idLancamento, &motivo))
        return falhou(motivo);
    if (!t.confirmar())
        return falhou(t.erro());
    return true;
}

Recebimento::Divisao Recebimento::dividir(double valor, const Cobrancas::Calculo &devido, qint64 centavosRecebidos)
{
    const qint64 encargos = devido.dias > 0 ? Dinheiro::centavos(devido.multa + devido.juros) : 0;
    const Imputacao::Divisao i =
        Imputacao::dividir(Dinheiro::centavos(valor), encargos, centavosRecebidos, Imputacao::Falta::DoValor);
    Divisao d;
    d.parcial = i.parcial;
    d.valorPago = static_cast<double>(i.valorPago) / 100.0;
    d.encargosPagos = static_cast<double>(i.encargosPagos) / 100.0;
    d.restante = static_cast<double>(i.restante) / 100.0;
    d.restanteVenceNoPagamento = i.restanteVenceNoPagamento;
    return d;
}

double Recebimento::aMais(qint64 centavosRecebidos, double devido)
{
    const double excesso = static_cast<double>(centavosRecebidos) / 100.0 - devido;
    return excesso > 0.004 ? Dinheiro::arredondar(excesso) : 0.0;
}

QString Recebimento::dinheiro(double valor) { return Recibo::dinheiro(valor); }

QString Recebimento::textoDias(int dias) { return CobrancasLista::textoDias(dias); }

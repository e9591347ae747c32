#include "contratos/Rescisao.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comuns/Fmt.h"
#include "comuns/Dinheiro.h"
#include "documentos/DocumentosEmitidos.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/Recebimento.h"
#include "rede/FormaDoRecebimento.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kFormatoData = QStringLiteral("yyyy-MM-dd");

QDate lerData(const QVariant &v) { return QDate::fromString(v.toString().trimmed(), kFormatoData); }

QString mesDaSaida(const Rescisao::Acerto &a) { return a.dataSaida.toString(QStringLiteral("yyyy-MM")); }

double arredondar(double v) { return Dinheiro::arredondar(v); }

// O aluguel do mês da saída: todos os lançamentos de aluguel do mês que não foram cancelados
void lerAluguelDoMes(Rescisao::Acerto &a)
{
    a.idAluguelDoMes = 0;
    a.aluguelPago = false;
    a.valorPago = 0;
    a.aluguelEmAberto.clear();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, situacao, valor, valor_pago FROM lancamentos WHERE id_contrato = ? "
                             "AND competencia = ? AND tipo = 'aluguel' AND situacao <> 'cancelado' ORDER BY id"));
    q.addBindValue(a.idContrato);
    q.addBindValue(mesDaSaida(a));
    if (!q.exec())
        return;
    bool algum = false;
    bool algumPago = false;
    double pago = 0;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (!algum)
            a.idAluguelDoMes = id;
        algum = true;
        if (q.value(1).toString() == QLatin1String("pago")) {
            algumPago = true;
            // Só a parte de aluguel do que entrou: a multa e os juros de atraso dentro de valor_pago
            // não voltam ao inquilino. Recebido a menos (desconto na baixa) conta o que entrou.
            const double valor = q.value(2).toDouble();
            const double recebido = q.value(3).toDouble();
            pago += recebido > Rescisao::kFolga ? qMin(valor, recebido) : valor;
        } else {
            a.aluguelEmAberto.append(id);
        }
    }
    a.aluguelPago = algum && a.aluguelEmAberto.isEmpty();
    a.valorPago = algumPago ? arredondar(pago) : 0;
}

// Uma linha da confirmação ou do termo para o aluguel que ainda falta do mês da saída
QString descricaoDoAluguelLancado(const Rescisao::Acerto &a)
{
    const QString dias = Fmt::contagem(a.diasUsados, QStringLiteral("dia"), QStringLiteral("dias"));
    if (a.valorPago > Rescisao::kFolga)
        return QStringLiteral("Aluguel %1 (proporcional: %2, menos o já pago, rescisão)")
            .arg(Lancamentos::competenciaBr(mesDaSaida(a)), dias);
    return QStringLiteral("Aluguel %1 (proporcional: %2, rescisão)").arg(Lancamentos::competenciaBr(mesDaSaida(a)), dias);
}

// A situação guardada do contrato; vazia quando não há o contrato (ou a leitura falha)
QString situacaoDoContrato(int idContrato)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT situacao FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

const QString kJaEncerrado = QStringLiteral("O contrato já está encerrado (talvez em outro computador): nada foi gravado. "
                                            "Confira o contrato; para outro acerto, reabra-o e calcule de novo.");

// Um lançamento novo do acerto: do pagador, do imóvel e do contrato, no mês da saída, vencendo com o acerto; com
// `pagoEm`, já pago nesse dia (o que os créditos acertam), senão em aberto. Falso com a razão do banco em *erro
bool lancarNoAcerto(const Rescisao::Acerto &a, qint64 pagador, int imovel, const QString &criadoEm, const QString &tipo,
                    const QString &descricao, qint64 centavos, const QString &pagoEm, QString *erro)
{
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("lancamentos"), &erroId);
    if (id <= 0) {
        *erro = erroId.isEmpty() ? QStringLiteral("Não foi possível reservar o número do lançamento.") : erroId;
        return false;
    }
    const bool pago = !pagoEm.isEmpty();
    const QString valor = QString::number(double(centavos) / 100.0, 'f', 2);
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, "
                             "descricao, valor, vencimento, situacao, pago_em, valor_pago, forma_pagamento, criado_em) "
                             "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(mesDaSaida(a));
    q.addBindValue(pagador);
    q.addBindValue(imovel);
    q.addBindValue(a.idContrato);
    q.addBindValue(tipo);
    q.addBindValue(descricao);
    q.addBindValue(valor);
    q.addBindValue(a.vencimento.toString(kFormatoData));
    q.addBindValue(pago ? QStringLiteral("pago") : QStringLiteral("aberto"));
    q.addBindValue(pago ? pagoEm : QStringLiteral(""));
    q.addBindValue(pago ? valor : QStringLiteral("0"));
    q.addBindValue(pago ? Lancamentos::kFormaDaRescisao : QStringLiteral(""));
    q.addBindValue(criadoEm);
    if (!q.exec() || q.numRowsAffected() < 1) {
        *erro = q.lastError().isValid() ? ErroDoBanco::texto(q.lastError()) : QStringLiteral("O lançamento não foi gravado.");
        return false;
    }
    return true;
}

// Os créditos do inquilino se acertam na hora contra o saldo do termo: quitam o que ficou em aberto no contrato até o mês
// da saída (o que o acerto acabou de lançar também), primeiro o de quem paga o acerto e depois o de outro pagador que o
// termo também conta entre os débitos (sem isso o crédito que sobrasse não iria ao termo nem ao livro), cada um do mais
// antigo ao mais novo; o que fica coberto só em parte segue em aberto só no que falta, num restante que vence com o
// acerto. Cada quitação tem a forma de todo recebimento (FormaDoRecebimento), que a rede leva e confere como as outras.
// Os dias pagos e não usados voltam como um aluguel negativo do mês da saída: o aluguel inteiro já foi recebido (e
// repassado), e assim o proprietário recebe pelo mês só os dias usados, e o que deles não quita nada volta ao inquilino.
// O que sobra dos outros créditos (a caução) é devolvido por fora. Roda na transação do acerto; falso com a razão do banco
bool quitarComOsCreditos(const Rescisao::Acerto &a, qint64 pagador, int imovel, const QString &criadoEm, QString *erro)
{
    const auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    const QList<Rescisao::ItemAcerto> creditos = a.linhasDeCredito();
    const qint64 diasNaoUsados = Dinheiro::centavos(a.aluguelADevolver());
    qint64 resta = 0;
    for (const Rescisao::ItemAcerto &c : creditos)
        resta += Dinheiro::centavos(c.valor);
    if (resta < 1)
        return true;
    const QString mes = mesDaSaida(a);
    // No dia da saída; mas com o repasse do contrato já registrado no mês da saída (ou depois), no dia de hoje: num mês
    // já repassado nenhum repasse levaria aos donos o que a caução quitou, nem lhes tiraria os dias não usados
    QDate dia = qMin(a.dataSaida, QDate::currentDate());
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT 1 FROM repasses WHERE id_contrato = ? AND competencia >= ? LIMIT 1"));
        q.addBindValue(a.idContrato);
        q.addBindValue(mes);
        if (!q.exec())
            return falhar(ErroDoBanco::texto(q.lastError()));
        if (q.next())
            dia = qMax(dia, QDate::currentDate());
    }
    const QString pagoEm = dia.toString(kFormatoData);
    const QString vencimento = a.vencimento.toString(kFormatoData);
    const auto centavosEmTexto = [](qint64 c) { return QString::number(double(c) / 100.0, 'f', 2); };

    if (diasNaoUsados >= 1) {
        QString motivo;
        const QString descricao = creditos.first().descricao + QStringLiteral(" (rescisão)");
        if (!lancarNoAcerto(a, pagador, imovel, criadoEm, QStringLiteral("aluguel"), descricao, -diasNaoUsados, pagoEm, &motivo))
            return falhar(motivo);
    }

    QList<QPair<qint64, qint64>> abertos;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id, valor FROM lancamentos WHERE id_contrato = ? AND situacao = 'aberto' AND competencia <= ? "
                                 "ORDER BY id_pessoa <> ?, competencia, id"));
        q.addBindValue(a.idContrato);
        q.addBindValue(mes);
        q.addBindValue(pagador);
        if (!q.exec())
            return falhar(ErroDoBanco::texto(q.lastError()));
        while (q.next())
            abertos.append({q.value(0).toLongLong(), Dinheiro::centavos(q.value(1).toDouble())});
    }
    QSqlQuery pago, pagoEmParte, resto;
    pago.prepare(FormaDoRecebimento::comandoDoPago(false));
    pagoEmParte.prepare(FormaDoRecebimento::comandoDoPago(true));
    resto.prepare(FormaDoRecebimento::comandoDoRestante());
    for (const auto &[id, valor] : std::as_const(abertos)) {
        if (resta < 1)
            break;
        if (valor < 1)
            continue;
        const qint64 cobre = qMin(valor, resta);
        const bool parcial = cobre < valor;
        QSqlQuery &q = parcial ? pagoEmParte : pago;
        q.addBindValue(pagoEm);
        q.addBindValue(centavosEmTexto(cobre));
        q.addBindValue(Lancamentos::kFormaDaRescisao);
        if (parcial)
            q.addBindValue(centavosEmTexto(cobre));
        q.addBindValue(id);
        if (!q.exec())
            return falhar(ErroDoBanco::texto(q.lastError()));
        if (q.numRowsAffected() != 1)
            return falhar(QStringLiteral("Uma cobrança em aberto do contrato mudou durante o acerto."));
        if (parcial) {
            QString erroId;
            const qint64 novo = DbLocal::novoId(QStringLiteral("lancamentos"), &erroId);
            if (novo <= 0)
                return falhar(erroId.isEmpty() ? QStringLiteral("Não foi possível reservar o número do lançamento.") : erroId);
            // Vence com o acerto; a multa já cobrada de um restante atrasado segue com ele (a dele, nula)
            resto.addBindValue(novo);
            resto.addBindValue(centavosEmTexto(valor - cobre));
            resto.addBindValue(vencimento);
            resto.addBindValue(criadoEm);
            resto.addBindValue(QVariant());
            resto.addBindValue(id);
            if (!resto.exec() || resto.numRowsAffected() != 1)
                return falhar(ErroDoBanco::texto(resto.lastError()));
        }
        resta -= cobre;
    }
    return true;
}

} // namespace

namespace Rescisao {

// ---------------------------------------------------------------------------------------------
// Totais

double Acerto::aluguelAPagar() const
{
    if (aluguelPago)
        return 0;
    const double falta = arredondar(aluguelProporcional - valorPago);
    return falta > 0 ? falta : 0;
}

double Acerto::aluguelADevolver() const
{
    return valorPago > aluguelProporcional ? arredondar(valorPago - aluguelProporcional) : 0;
}

double Acerto::totalDebitos() const
{
    double soma = totalEmAberto + valorMulta + aluguelAPagar();
    for (const ItemAcerto &i : itens)
        if (!i.credito)
            soma += i.valor;
    return arredondar(soma);
}

double Acerto::totalCreditos() const
{
    double soma = aluguelADevolver();
    for (const ItemAcerto &i : itens)
        if (i.credito)
            soma += i.valor;
    return arredondar(soma);
}

QList<ItemAcerto> Acerto::linhasDeCredito() const
{
    QList<ItemAcerto> linhas;
    if (const double devolver = aluguelADevolver(); devolver > kFolga)
        linhas.append({QStringLiteral("Aluguel de %1 já pago: %2")
                           .arg(Lancamentos::competenciaBr(dataSaida.toString(QStringLiteral("yyyy-MM"))),
                                Fmt::contagem(diasDoMes - diasUsados, QStringLiteral("dia não usado"),
                                              QStringLiteral("dias não usados"))),
                       devolver, true});
    for (const ItemAcerto &i : itens)
        if (i.credito && i.valor > kFolga)
            linhas.append(i);
    return linhas;
}

double Acerto::saldo() const
{
    const double s = arredondar(totalDebitos() - totalCreditos());
    return (s > kFolga || s < -kFolga) ? s : 0;
}

// ---------------------------------------------------------------------------------------------
// O cálculo

void calcular(Acerto &a)
{
    QSqlQuery c;
    c.prepare(QStringLiteral("SELECT valor_aluguel, inicio, fim, prazo_meses FROM contratos WHERE id = ?"));
    c.addBindValue(a.idContrato);
    if (!c.exec() || !c.next() || !a.dataSaida.isValid())
        return;
    a.valorAluguel = c.value(0).toDouble();
    const QDate inicio = lerData(c.value(1));
    const QDate fim = lerData(c.value(2));
    const int prazoMeses = c.value(3).toInt();

    // O aluguel do mês da saída pelos dias usados
    const QDate primeiroDoMes(a.dataSaida.year(), a.dataSaida.month(), 1);
    a.diasDoMes = a.dataSaida.daysInMonth();
    a.diasUsados = a.dataSaida.day();
    if (inicio.isValid() && inicio > primeiroDoMes) // começou dentro do mês da saída
        a.diasUsados = a.dataSaida < inicio ? 0 : int(inicio.daysTo(a.dataSaida)) + 1;
    a.aluguelProporcional = arredondar(a.diasUsados * a.valorAluguel / a.diasDoMes);

    lerAluguelDoMes(a);

    // O prazo e a multa proporcional ao que falta dele
    QDate fimDoPrazo = fim;
    if (!fimDoPrazo.isValid() && inicio.isValid() && prazoMeses >= 1)
        fimDoPrazo = inicio.addMonths(prazoMeses).addDays(-1);
    if (!fimDoPrazo.isValid()) {
        a.fimDoPrazo = QDate();
        a.diasDoPrazo = 0;
        a.diasQueFaltam = 0;
        a.valorMulta = 0;
    } else {
        a.fimDoPrazo = fimDoPrazo;
        a.diasDoPrazo = inicio.isValid() ? int(inicio.daysTo(fimDoPrazo)) + 1 : 0;
        const qint64 d = a.dataSaida.daysTo(fimDoPrazo);
        a.diasQueFaltam = d >= 1 ? int(d) : 0;
        if (a.dispensarMulta || d < 1 || a.diasDoPrazo == 0)
            a.valorMulta = 0;
        else
            a.valorMulta = arredondar(a.diasQueFaltam * (a.valorAluguel * a.multaAlugueis) / a.diasDoPrazo);
    }

    // As cobranças em aberto: até o mês da saída são débitos, depois dele são canceladas
    a.emAberto.clear();
    a.totalEmAberto = 0;
    a.idsACancelar.clear();
    QStringList cancelar;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, competencia, tipo, descricao, valor, vencimento FROM lancamentos "
                             "WHERE id_contrato = ? AND situacao = 'aberto' ORDER BY competencia, id"));
    q.addBindValue(a.idContrato);
    const QString mes = mesDaSaida(a);
    double total = 0;
    if (q.exec()) {
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // O aluguel do mês da saída se acerta pelos dias usados, não aqui
            if (a.aluguelEmAberto.contains(id))
                continue;
            const QString competencia = q.value(1).toString();
            QString descricao = q.value(3).toString();
            if (descricao.isEmpty())
                descricao = Lancamentos::nomeDoTipo(q.value(2).toString()) + QLatin1Char(' ')
                            + Lancamentos::competenciaBr(competencia);
            if (competencia > mes) {
                a.idsACancelar.append(id);
                cancelar.append(descricao);
                continue;
            }
            const QDate venc = lerData(q.value(5));
            if (venc.isValid())
                descricao += QStringLiteral(" · vencimento ") + dataCurta(venc);
            const double valor = q.value(4).toDouble();
            a.emAberto.append({descricao, valor, false});
            total += valor;
        }
    }
    a.totalEmAberto = arredondar(total);
    a.aCancelar = cancelar.join(QStringLiteral(", "));
}

Acerto acertoInicial(int idContrato, const QList<Vistorias::Reparo> &reparos)
{
    Acerto a(idContrato);
    QString garantia;
    double valorGarantia = 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT garantia_tipo, garantia_valor FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    if (q.exec() && q.next()) {
        garantia = q.value(0).toString();
        valorGarantia = q.value(1).toDouble();
    }
    for (const Vistorias::Reparo &r : reparos)
        a.itens.append({r.texto, r.valor, false});
    if (garantia == QLatin1String("caucao"))
        a.itens.append({QStringLiteral("Devolução da caução"), valorGarantia, true});
    return a;
}

// ---------------------------------------------------------------------------------------------
// Apoio

QString dataCurta(const QDate &data) { return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QString valorEmReais(double valor)
{
    return Dinheiro::reais(valor);
}

int imovelDoContrato(int idContrato)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_imovel FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

QStringList rotulosDePessoas(const QString &consulta, qint64 id)
{
    QStringList rotulos;
    QSqlQuery q;
    q.prepare(consulta);
    q.addBindValue(id);
    if (!q.exec())
        return rotulos;
    while (q.next()) {
        const QString nome = q.value(0).toString();
        const QString documento = q.value(1).toString();
        rotulos.append(documento.isEmpty() ? nome : nome + QStringLiteral(" (") + documento + QLatin1Char(')'));
    }
    return rotulos;
}

QStringList locatariosDoContrato(int idContrato)
{
    return rotulosDePessoas(QStringLiteral("SELECT p.nome, p.cpf_cnpj FROM contrato_pessoas cp JOIN pessoas p "
                                           "ON p.id = cp.id_pessoa WHERE cp.id_contrato = ? "
                                           "AND cp.papel = 'locatario' ORDER BY cp.rowid"),
                            idContrato);
}

QString nomeSemDocumento(const QString &rotulo)
{
    const int corte = rotulo.indexOf(QStringLiteral(" ("));
    return corte >= 0 ? rotulo.left(corte) : rotulo;
}

QString nomeDoTermo(const Acerto &a)
{
    const QStringList locatarios = locatariosDoContrato(a.idContrato);
    const QString nome = locatarios.isEmpty() ? QStringLiteral("locatario") : nomeSemDocumento(locatarios.first());
    return ModelosDocumento::nomeSeguro(QStringLiteral("Rescisao contrato %1 - %2.pdf")
                                            .arg(SyncLocal::numeroVisivel(a.idContrato), nome));
}

QString conferirItens(const Acerto &a)
{
    for (const ItemAcerto &i : a.itens)
        if (i.valor > kFolga && i.descricao.trimmed().isEmpty())
            return QStringLiteral("Escreva a descrição de cada débito ou crédito.");
    return {};
}

// ---------------------------------------------------------------------------------------------
// Gravações

bool encerrarSemAcerto(int idContrato, const QDate &data, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    // Só o contrato ainda ativo: o já encerrado (em outro computador, talvez) não é encerrado de novo. Sem acerto,
    // sem créditos dele: nem os de um acerto de antes de o contrato ser reaberto
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE contratos SET situacao = 'encerrado', encerrado_em = ?, rescisao_creditos = '' WHERE id = ? "
                             "AND situacao = 'ativo'"));
    q.addBindValue(data.toString(kFormatoData));
    q.addBindValue(idContrato);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    if (q.numRowsAffected() != 1) {
        if (erro)
            *erro = situacaoDoContrato(idContrato).isEmpty() ? QStringLiteral("O contrato não foi encontrado.") : kJaEncerrado;
        return false;
    }
    return true;
}

bool gravarAcerto(const Acerto &a, QString *erro, bool *desatualizado)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto.trimmed().isEmpty() ? QStringLiteral("O banco não gravou o acerto.") : texto;
        return false;
    };

    if (desatualizado)
        *desatualizado = false;
    Transacao t;
    if (!t.ok())
        return falhar(t.erro());

    // O acerto vale para o banco como estava no cálculo: lido de novo dentro da transação, o contrato tem de
    // estar ativo e o aluguel do mês da saída do mesmo jeito (o mesmo lançamento, ainda em aberto); senão outro
    // computador mudou algo, e gravar por cima mudaria o valor de um aluguel já recebido
    auto recusarDesatualizado = [&](const QString &texto) {
        if (desatualizado)
            *desatualizado = true;
        return falhar(texto);
    };
    {
        const QString situacao = situacaoDoContrato(a.idContrato);
        if (situacao.isEmpty())
            return falhar(QStringLiteral("O contrato não foi encontrado."));
        if (situacao != QLatin1String("ativo"))
            return recusarDesatualizado(kJaEncerrado);
        Acerto agora(a.idContrato);
        agora.dataSaida = a.dataSaida;
        lerAluguelDoMes(agora);
        if (agora.idAluguelDoMes != a.idAluguelDoMes || agora.aluguelEmAberto != a.aluguelEmAberto
            || agora.aluguelPago != a.aluguelPago || !qFuzzyCompare(1 + agora.valorPago, 1 + a.valorPago))
            return recusarDesatualizado(
                QStringLiteral("O aluguel de %1 mudou desde o cálculo (recebido, cancelado ou lançado em outro computador, "
                               "talvez): calcule o acerto de novo.")
                    .arg(Lancamentos::competenciaBr(mesDaSaida(a))));
    }

    const int imovel = imovelDoContrato(a.idContrato);
    qint64 pagador = 0;
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT id_pessoa FROM contrato_pessoas WHERE id_contrato = ? AND papel = 'locatario' "
                                 "ORDER BY rowid LIMIT 1"));
        q.addBindValue(a.idContrato);
        if (!q.exec())
            return falhar(ErroDoBanco::texto(q.lastError()));
        if (q.next())
            pagador = q.value(0).toLongLong();
    }
    const QString mes = mesDaSaida(a);
    const QString criadoEm = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString vencimento = a.vencimento.toString(kFormatoData);

    // Um comando que tem de mexer numa linha: sem linha é falha também (outro computador mudou?)
    auto rodar = [&](QSqlQuery &q, bool exigirLinha) {
        if (!q.exec())
            return falhar(ErroDoBanco::texto(q.lastError()));
        if (exigirLinha && q.numRowsAffected() < 1)
            return falhar(QStringLiteral("O contrato ou a cobrança não foi encontrado."));
        return true;
    };
    auto cancelar = [&](qint64 id) {
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE lancamentos SET situacao = 'cancelado' WHERE id = ? AND situacao = 'aberto'"));
        q.addBindValue(id);
        return rodar(q, false);
    };
    auto lancarItem = [&](const QString &tipo, const QString &descricao, double valor) {
        QString motivo;
        return lancarNoAcerto(a, pagador, imovel, criadoEm, tipo, descricao, Dinheiro::centavos(valor), QString(), &motivo)
               || falhar(motivo);
    };

    {
        // Os créditos se acertam no livro, logo abaixo: nada fica com o contrato para outro leitor abater (nem os de um
        // acerto de antes de o contrato ser reaberto)
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE contratos SET situacao = 'encerrado', encerrado_em = ?, rescisao_creditos = '' WHERE "
                                 "id = ? AND situacao = 'ativo'"));
        q.addBindValue(a.dataSaida.toString(kFormatoData));
        q.addBindValue(a.idContrato);
        if (!rodar(q, true))
            return false;
    }

    // O aluguel do mês da saída: o que ainda está em aberto passa a ser o que falta do proporcional
    // (o primeiro lançamento fica com o valor, os outros são cancelados); o já pago não muda
    const double falta = a.aluguelAPagar();
    if (!a.aluguelEmAberto.isEmpty()) {
        int desde = 0;
        if (falta > kFolga) {
            QSqlQuery q;
            q.prepare(QStringLiteral("UPDATE lancamentos SET valor = ?, descricao = ?, vencimento = ? WHERE id = ? AND "
                                     "situacao = 'aberto'"));
            q.addBindValue(QString::number(falta, 'f', 2));
            q.addBindValue(descricaoDoAluguelLancado(a));
            q.addBindValue(vencimento);
            q.addBindValue(a.aluguelEmAberto.first());
            if (!rodar(q, true))
                return false;
            desde = 1;
        }
        for (int i = desde; i < a.aluguelEmAberto.size(); ++i)
            if (!cancelar(a.aluguelEmAberto.at(i)))
                return false;
    } else if (a.idAluguelDoMes == 0 && falta > kFolga && pagador > 0) {
        if (!lancarItem(QStringLiteral("aluguel"), descricaoDoAluguelLancado(a), falta))
            return false;
    }

    if (pagador > 0) {
        if (a.valorMulta > kFolga
            && !lancarItem(QStringLiteral("multa"), QStringLiteral("Multa rescisória (devolução antes do prazo)"),
                           a.valorMulta))
            return false;
        for (const ItemAcerto &i : a.itens)
            if (!i.credito && i.valor > kFolga && !lancarItem(QStringLiteral("extra"), i.descricao, i.valor))
                return false;
    }

    for (const qint64 id : a.idsACancelar)
        if (!cancelar(id))
            return false;

    if (pagador > 0) {
        QString erroDosCreditos;
        if (!quitarComOsCreditos(a, pagador, imovel, criadoEm, &erroDosCreditos))
            return falhar(erroDosCreditos);
    }

    if (!t.confirmar())
        return falhar(t.erro());
    return true;
}

bool desfazerCreditos(int idContrato, QString *erro, bool *recusado)
{
    if (recusado)
        *recusado = false;
    const auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    // O acerto de antes guardava os créditos com o contrato e não quitou nada: sem linhas aqui
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT MIN(r.competencia) FROM repasses r WHERE r.id_contrato = ? AND r.competencia IN "
                             "(SELECT substr(pago_em, 1, 7) FROM lancamentos WHERE id_contrato = ? AND situacao = 'pago' "
                             "AND forma_pagamento = ?)"));
    q.addBindValue(idContrato);
    q.addBindValue(idContrato);
    q.addBindValue(Lancamentos::kFormaDaRescisao);
    if (!q.exec())
        return falhar(ErroDoBanco::texto(q.lastError()));
    if (q.next() && !q.value(0).toString().isEmpty()) {
        if (recusado)
            *recusado = true;
        return falhar(QStringLiteral("O repasse de %1 deste contrato já foi feito com o acerto da rescisão (o que os créditos "
                                     "quitaram e os dias não usados devolvidos). Para reabrir o contrato, desfaça o repasse "
                                     "antes (tela Repasses).")
                          .arg(Lancamentos::competenciaBr(q.value(0).toString())));
    }
    q.finish();

    QList<QPair<qint64, qint64>> quitados;
    q.prepare(QStringLiteral("SELECT id, valor FROM lancamentos WHERE id_contrato = ? AND situacao = 'pago' AND "
                             "forma_pagamento = ? AND valor >= 0 ORDER BY id"));
    q.addBindValue(idContrato);
    q.addBindValue(Lancamentos::kFormaDaRescisao);
    if (!q.exec())
        return falhar(ErroDoBanco::texto(q.lastError()));
    while (q.next())
        quitados.append({q.value(0).toLongLong(), Dinheiro::centavos(q.value(1).toDouble())});
    q.finish();
    for (const auto &[id, valor] : std::as_const(quitados)) {
        QString motivo;
        if (!Recebimento::voltarAoAberto(int(id), &motivo))
            return falhar(motivo);
        // O restante que o acerto separou volta ao lançamento, ainda em aberto (o recebido depois fica como está):
        // depois de pago, o lançamento não teve outro restante
        QSqlQuery resto;
        resto.prepare(QStringLiteral("SELECT id, valor FROM lancamentos WHERE id_origem = ? AND situacao = 'aberto' "
                                     "ORDER BY id DESC LIMIT 1"));
        resto.addBindValue(id);
        if (!resto.exec())
            return falhar(ErroDoBanco::texto(resto.lastError()));
        if (!resto.next())
            continue;
        const qint64 idResto = resto.value(0).toLongLong();
        const qint64 inteiro = valor + Dinheiro::centavos(resto.value(1).toDouble());
        resto.finish();
        QSqlQuery junta;
        junta.prepare(QStringLiteral("UPDATE lancamentos SET valor = ? WHERE id = ? AND situacao = 'aberto'"));
        junta.addBindValue(QString::number(double(inteiro) / 100.0, 'f', 2));
        junta.addBindValue(id);
        if (!junta.exec() || junta.numRowsAffected() != 1)
            return falhar(junta.lastError().isValid() ? ErroDoBanco::texto(junta.lastError())
                                                      : QStringLiteral("Uma cobrança do acerto mudou durante a reabertura."));
        QSqlQuery sai;
        sai.prepare(QStringLiteral("DELETE FROM lancamentos WHERE id = ?"));
        sai.addBindValue(idResto);
        if (!sai.exec())
            return falhar(ErroDoBanco::texto(sai.lastError()));
    }
    // O aluguel negativo dos dias pagos e não usados: o contrato segue, e o mês volta a ser do inquilino inteiro
    q.prepare(QStringLiteral("DELETE FROM lancamentos WHERE id_contrato = ? AND situacao = 'pago' AND forma_pagamento = ? "
                             "AND valor < 0"));
    q.addBindValue(idContrato);
    q.addBindValue(Lancamentos::kFormaDaRescisao);
    if (!q.exec())
        return falhar(ErroDoBanco::texto(q.lastError()));
    return true;
}

qint64 guardarTermo(const Acerto &a, const QByteArray &pdf, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return 0;
    return DocumentosEmitidos::gravar(QStringLiteral("contrato"), a.idContrato, nomeDoTermo(a), pdf, erro);
}

} // namespace Rescisao

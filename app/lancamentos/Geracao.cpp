// A geração do mês: o que cada pagador deve na competência (aluguéis, cobranças mensais dos contratos,
// cotas e fundos de reserva dos condomínios), proposto só lendo e lançado depois numa transação.
// Tudo em poucas consultas por conjunto: nada de uma consulta por contrato ou por unidade.
#include "lancamentos/Lancamentos.h"
#include "lancamentos/SemPagador.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "comuns/Dinheiro.h"
#include "condominio/Condominio.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// O que já está lançado na competência (não cancelado), para não propor nem gravar em dobro
struct JaLancado
{
    QSet<QPair<qint64, QString>> porContrato; // (id_contrato, tipo)
    QSet<QPair<qint64, QString>> porCota;     // (id_cota, tipo)
    // (unidade, tipo) do que foi lançado por uma cota: a unidade com duas cotas (criadas em dois computadores
    // antes de sincronizar) já está cobrada no mês por qualquer uma delas
    QSet<QPair<qint64, QString>> porUnidade;
    QSet<qint64> encargos;                    // id_encargo, de qualquer tipo

    void incluir(qint64 contrato, qint64 cota, qint64 encargo, const QString &tipo, qint64 imovel)
    {
        if (contrato > 0)
            porContrato.insert(qMakePair(contrato, tipo));
        if (cota > 0) {
            porCota.insert(qMakePair(cota, tipo));
            if (imovel > 0)
                porUnidade.insert(qMakePair(imovel, tipo));
        }
        if (encargo > 0)
            encargos.insert(encargo);
    }
    bool cotaLancada(qint64 cota, qint64 imovel, const QString &tipo) const
    {
        return (cota > 0 && porCota.contains(qMakePair(cota, tipo))) || (imovel > 0 && porUnidade.contains(qMakePair(imovel, tipo)));
    }
};

// Uma consulta que não roda conta como nada lançado
JaLancado lerJaLancado(const QString &competencia)
{
    JaLancado j;
    LeituraDireta l(QStringLiteral("SELECT id_contrato, id_cota, id_encargo, tipo, id_imovel FROM lancamentos "
                                   "WHERE competencia = ? AND COALESCE(situacao, '') <> 'cancelado'"));
    l.ligar(1, competencia);
    while (l.proxima())
        j.incluir(l.inteiro(0), l.inteiro(1), l.inteiro(2), l.textoRepetido(3), l.inteiro(4));
    return j;
}

struct Contrato
{
    qint64 id = 0;
    qint64 imovel = 0;
    double aluguel = 0;
    int dia = 0;
    QString inicio;
    QString forma;
    qint64 locatario = 0;
};

// As cobranças mensais dos contratos que entram no mês, lidas como encargosDoContrato lê, de uma vez
QHash<qint64, QList<Lancamentos::Encargo>> lerEncargos(const QString &ultimoDia)
{
    QHash<qint64, QList<Lancamentos::Encargo>> porContrato;
    LeituraDireta l(QStringLiteral("SELECT e.id_contrato, e.id, e.tipo, e.descricao, e.valor, e.inicio, e.parcelas, "
                                   "e.repassar FROM contrato_encargos e JOIN contratos c ON c.id = e.id_contrato "
                                   "WHERE c.situacao = 'ativo' AND c.inicio <= ? ORDER BY e.id_contrato, e.id"));
    l.ligar(1, ultimoDia);
    while (l.proxima()) {
        Lancamentos::Encargo e;
        e.id = l.inteiro(1);
        e.tipo = l.textoRepetido(2);
        e.descricao = l.texto(3);
        e.valor = l.numero(4);
        e.inicio = l.texto(5);
        e.parcelas = int(l.inteiro(6));
        e.repassar = l.inteiro(7) != 0;
        porContrato[l.inteiro(0)].append(e);
    }
    return porContrato;
}

void proporContratos(const QString &competencia, const QDate &primeiro, const QDate &ultimo, const JaLancado &ja,
                     QList<Lancamentos::Proposta> &propostas)
{
    const QString ultimoDia = ultimo.toString(QStringLiteral("yyyy-MM-dd"));
    const QString mesBr = Lancamentos::competenciaBr(competencia);
    const int diasDoMes = primeiro.daysInMonth();

    // O pagador é o primeiro locatário incluído no contrato (o menor rowid)
    std::vector<Contrato> contratos;
    {
        LeituraDireta l(QStringLiteral(
            "SELECT c.id, c.id_imovel, c.valor_aluguel, c.dia_vencimento, c.inicio, c.forma_aluguel, "
            "(SELECT cp.id_pessoa FROM contrato_pessoas cp WHERE cp.id_contrato = c.id AND cp.papel = 'locatario' "
            "ORDER BY cp.rowid LIMIT 1) FROM contratos c WHERE c.situacao = 'ativo' AND c.inicio <= ? ORDER BY c.id"));
        l.ligar(1, ultimoDia);
        while (l.proxima())
            contratos.push_back({l.inteiro(0), l.inteiro(1), l.numero(2), int(l.inteiro(3)), l.texto(4),
                                 l.textoRepetido(5), l.inteiro(6)});
    }
    if (contratos.empty())
        return;
    const QHash<qint64, QList<Lancamentos::Encargo>> encargos = lerEncargos(ultimoDia);
    const QString aluguel = QStringLiteral("aluguel");
    // Os inícios se repetem entre os contratos: cada texto lido como data uma vez
    QHash<QString, QDate> inicios;

    for (const Contrato &c : contratos) {
        // Sem locatário não há a quem cobrar: nem aluguel nem cobranças
        if (c.locatario < 1)
            continue;
        const QString forma = c.forma == QLatin1String("antecipado") ? QStringLiteral("antecipado")
                                                                     : QStringLiteral("vencido");
        const QDate vence = Lancamentos::vencimento(primeiro, c.dia, forma);

        Lancamentos::Proposta base;
        base.competencia = competencia;
        base.id_pessoa = c.locatario;
        base.id_imovel = c.imovel;
        base.id_contrato = c.id;
        base.vencimento = vence;

        if (!ja.porContrato.contains(qMakePair(c.id, aluguel))) {
            Lancamentos::Proposta p = base;
            p.tipo = aluguel;
            p.valor = c.aluguel;
            p.descricao = QStringLiteral("Aluguel ") + mesBr;
            // O primeiro mês, começado depois do dia 1, é cobrado pelos dias de contrato
            auto lido = inicios.constFind(c.inicio);
            if (lido == inicios.constEnd())
                lido = inicios.insert(c.inicio, QDate::fromString(c.inicio, QStringLiteral("yyyy-MM-dd")));
            const QDate inicio = *lido;
            if (inicio.isValid() && inicio > primeiro) {
                const qint64 dias = inicio.daysTo(ultimo) + 1;
                p.valor = Dinheiro::arredondar(double(dias) * c.aluguel / double(diasDoMes));
                p.descricao += QStringLiteral(" (proporcional: %1)").arg(Fmt::contagem(dias, QStringLiteral("dia"), QStringLiteral("dias")));
                p.observacao = QStringLiteral("contrato começou em %1").arg(inicio.toString(QStringLiteral("dd/MM/yyyy")));
            }
            propostas.append(p);
        }

        const auto it = encargos.constFind(c.id);
        if (it == encargos.constEnd())
            continue;
        for (const Lancamentos::Encargo &e : *it) {
            if (!Lancamentos::encargoValeNo(e, competencia))
                continue;
            // Já lançada no mês com qualquer tipo (o tipo pode ter mudado depois)
            if (ja.encargos.contains(e.id))
                continue;
            Lancamentos::Proposta p = base;
            p.tipo = e.tipo;
            p.id_encargo = e.id;
            p.repassar = e.repassar;
            p.valor = e.valor;
            const QString texto = e.descricao.trimmed();
            p.descricao = (texto.isEmpty() ? Lancamentos::nomeDoTipo(e.tipo) : texto) + QLatin1Char(' ') + mesBr;
            // Sem mês de início não há de onde contar a parcela: vai sem o número
            if (e.parcelas > 0 && !e.inicio.isEmpty())
                p.descricao += QStringLiteral(" (%1/%2)")
                                   .arg(Lancamentos::mesesEntre(e.inicio, competencia) + 1)
                                   .arg(e.parcelas);
            if (!e.repassar)
                p.observacao = QStringLiteral("fica com a imobiliária (não vai no repasse)");
            propostas.append(p);
        }
    }
}

// Uma unidade ativa de condomínio ativo, com a sua cota (ativa) ou sem cota ainda
struct Unidade
{
    qint64 cota = 0;
    qint64 imovel = 0;
    qint64 responsavel = 0;
    double valorFixo = 0;
    int dia = 0;
    qint64 grupo = 0;
    double fracao = 0;
    qint64 pagador = 0;
};

QString percentualTexto(double pct) { return QLocale().toString(pct, 'g', 4); }

void proporCondominios(const QString &competencia, const QDate &primeiro, const JaLancado &ja,
                       QList<Lancamentos::Proposta> &propostas, QList<Lancamentos::SemPagador> *semPagador)
{
    // A cota de cada unidade é a de menor id, a mesma da aba das cotas e de garantirCota: uma unidade com
    // duas cotas paga uma cota só, a que a aba mostra
    std::vector<Unidade> unidades;
    {
        LeituraDireta l(QStringLiteral(
            "SELECT COALESCE(c.id, 0), i.id, COALESCE(c.id_responsavel, 0), COALESCE(c.valor_fixo, 0), "
            "g.dia_vencimento, g.id, i.fracao_ideal FROM imoveis i JOIN grupos g ON g.id = i.id_grupo "
            "LEFT JOIN cotas c ON c.id = (SELECT MIN(c2.id) FROM cotas c2 WHERE c2.id_imovel = i.id) WHERE i.ativo = 1 "
            "AND g.tipo = 'condominio' AND g.ativo = 1 AND COALESCE(c.ativo, 1) = 1 ORDER BY g.id, i.id"));
        while (l.proxima())
            unidades.push_back({l.inteiro(0), l.inteiro(1), l.inteiro(2), l.numero(3), int(l.inteiro(4)),
                                l.inteiro(5), l.numero(6), 0});
    }
    if (unidades.empty())
        return;

    bool faltaAutomatico = false;
    for (const Unidade &u : unidades)
        faltaAutomatico = faltaAutomatico || u.responsavel <= 0;
    const QHash<qint64, qint64> automaticos = faltaAutomatico ? Condominio::pagadoresAutomaticos() : QHash<qint64, qint64>();
    for (Unidade &u : unidades)
        u.pagador = u.responsavel > 0 ? u.responsavel : automaticos.value(u.imovel, 0);

    const QString anterior = Condominio::competenciaAnterior(competencia);
    const QString mesBr = Lancamentos::competenciaBr(competencia);
    const QString forma = Lancamentos::venceNoMesSeguinte() ? QStringLiteral("vencido") : QStringLiteral("antecipado");
    const QString condominio = QStringLiteral("condominio");
    const QString fundo = QStringLiteral("fundo_reserva");

    // Cada condomínio: a regra, o total das despesas rateáveis do mês anterior e o rateio, uma vez
    size_t i = 0;
    while (i < unidades.size()) {
        size_t fim = i;
        while (fim < unidades.size() && unidades[fim].grupo == unidades[i].grupo)
            ++fim;
        const Condominio::Config regra = Condominio::config(int(unidades[i].grupo));
        const bool rateio = regra.modo == QLatin1String("rateio");
        double despesas = 0;
        QMap<qint64, double> rateados, naoCobrados;
        if (rateio) {
            despesas = Condominio::totalDespesas(int(unidades[i].grupo), anterior, true);
            if (despesas > 0) {
                QList<Condominio::UnidadeCobrada> doGrupo;
                for (size_t k = i; k < fim; ++k)
                    doGrupo.append({unidades[k].imovel, unidades[k].fracao, unidades[k].pagador});
                rateados = Condominio::dividirEntre(doGrupo, despesas, regra.divisao, nullptr, &naoCobrados);
            }
        }
        const QString notaRateio =
            rateio ? QStringLiteral("rateio das despesas de %1 (total R$ %2)")
                         .arg(Lancamentos::competenciaBr(anterior), QLocale().toString(despesas, 'f', 2))
                   : QString();

        for (size_t k = i; k < fim; ++k) {
            const Unidade &u = unidades[k];
            if (u.pagador <= 0) {
                // Ninguém a cobrar: a cota dela fica de fora, dita a quem confere, e não passa para as outras
                const double cota = rateio ? naoCobrados.value(u.imovel, 0.0) : Condominio::valorDaCota(u.valorFixo, regra);
                if (semPagador && cota > 0 && !ja.cotaLancada(u.cota, u.imovel, condominio))
                    semPagador->append({u.imovel, cota});
                continue;
            }
            Lancamentos::Proposta p;
            p.competencia = competencia;
            p.tipo = condominio;
            p.id_cota = u.cota;
            p.id_imovel = u.imovel;
            p.id_pessoa = u.pagador;
            p.vencimento = Lancamentos::vencimento(primeiro, u.dia, forma);
            p.descricao = QStringLiteral("Condomínio ") + mesBr;
            if (rateio) {
                p.valor = rateados.value(u.imovel, 0.0);
                p.observacao = notaRateio;
            } else {
                p.valor = Condominio::valorDaCota(u.valorFixo, regra);
            }
            if (!(p.valor > 0))
                continue;
            if (!ja.cotaLancada(u.cota, u.imovel, condominio))
                propostas.append(p);

            // O fundo sai mesmo quando a cota do mês já foi lançada
            const double pct = regra.fundo_reserva_pct;
            const double valorFundo = Condominio::fundoDeReserva(p.valor, pct);
            if (valorFundo > 0 && !ja.cotaLancada(u.cota, u.imovel, fundo)) {
                Lancamentos::Proposta f = p;
                f.tipo = fundo;
                f.valor = valorFundo;
                f.descricao = QStringLiteral("Fundo de reserva %1 (%2%)").arg(mesBr, percentualTexto(pct));
                f.observacao = QStringLiteral("%1% sobre a cota").arg(percentualTexto(pct));
                propostas.append(f);
            }
        }
        i = fim;
    }
}

int falhar(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
    return -1;
}

} // namespace

QList<Lancamentos::Proposta> Lancamentos::propostasDoMes(const QString &competencia)
{
    return propostasDoMes(competencia, nullptr);
}

QList<Lancamentos::Proposta> Lancamentos::propostasDoMes(const QString &competencia, QList<SemPagador> *semPagador)
{
    if (semPagador)
        semPagador->clear();
    QList<Proposta> propostas;
    const QDate primeiro = inicioDaCompetencia(competencia);
    if (!primeiro.isValid())
        return propostas;
    const QDate ultimo = primeiro.addMonths(1).addDays(-1);
    const JaLancado ja = lerJaLancado(competencia);
    proporContratos(competencia, primeiro, ultimo, ja, propostas);
    proporCondominios(competencia, primeiro, ja, propostas, semPagador);
    return propostas;
}

int Lancamentos::gravar(const QList<Proposta> &propostas, QString *erro, const std::function<void(int, int)> &andamento)
{
    if (!Usuarios::exigirNivel(QStringLiteral("lancamentos"), 2, erro))
        return -1;
    if (propostas.isEmpty())
        return 0;
    Transacao tr;
    if (!tr.ok())
        return falhar(erro, tr.erro());
    const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    // O que já está no livro (outra gravação da mesma lista, outro computador pela rede) não entra de novo;
    // lido dentro da transação, para valer também contra quem gravou enquanto a lista era conferida
    QHash<QString, JaLancado> jaPorMes;
    QHash<qint64, qint64> cotaDaUnidade;
    QSqlQuery ins;
    ins.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, "
                               "tipo, descricao, valor, vencimento, situacao, criado_em, id_encargo, repassar) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'aberto', ?, ?, ?)"));
    int gravados = 0;
    int vistas = 0;
    const int total = int(propostas.size());
    for (const Proposta &p : propostas) {
        if (andamento)
            andamento(vistas, total);
        ++vistas;
        qint64 cota = p.id_cota;
        const bool doCondominio = p.tipo == QLatin1String("condominio") || p.tipo == QLatin1String("fundo_reserva");
        if (doCondominio && cota <= 0 && p.id_imovel > 0) {
            auto it = cotaDaUnidade.find(p.id_imovel);
            if (it == cotaDaUnidade.end()) {
                QString detalhe;
                const qint64 nova = Condominio::garantirCota(p.id_imovel, &detalhe);
                if (nova <= 0)
                    return falhar(erro, QStringLiteral("não foi possível criar a cota da unidade"));
                it = cotaDaUnidade.insert(p.id_imovel, nova);
            }
            cota = *it;
        }

        auto mes = jaPorMes.find(p.competencia);
        if (mes == jaPorMes.end())
            mes = jaPorMes.insert(p.competencia, lerJaLancado(p.competencia));
        const bool repetido = (p.id_encargo > 0 && mes->encargos.contains(p.id_encargo))
                              || (p.id_encargo <= 0 && p.id_contrato > 0
                                  && mes->porContrato.contains(qMakePair(p.id_contrato, p.tipo)))
                              || (p.id_encargo <= 0 && p.id_contrato <= 0 && cota > 0
                                  && mes->cotaLancada(cota, doCondominio ? p.id_imovel : 0, p.tipo));
        if (repetido)
            continue;

        QString erroId;
        const qint64 id = DbLocal::novoId(QStringLiteral("lancamentos"), &erroId);
        if (id <= 0)
            return falhar(erro, erroId.trimmed().isEmpty()
                                    ? QStringLiteral("não foi possível reservar o número do lançamento")
                                    : erroId);
        const double valor = std::isfinite(p.valor) ? p.valor : 0.0;
        ins.addBindValue(id);
        ins.addBindValue(p.competencia);
        ins.addBindValue(p.id_pessoa);
        ins.addBindValue(p.id_imovel);
        ins.addBindValue(p.id_contrato);
        ins.addBindValue(cota);
        ins.addBindValue(p.tipo);
        ins.addBindValue(p.descricao.isNull() ? QStringLiteral("") : p.descricao);
        ins.addBindValue(QString::number(valor, 'f', 2));
        ins.addBindValue(p.vencimento.isValid() ? p.vencimento.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral(""));
        ins.addBindValue(agora);
        ins.addBindValue(p.id_encargo);
        ins.addBindValue(p.repassar ? 1 : 0);
        if (!ins.exec()) {
            const QString texto = ErroDoBanco::texto(ins.lastError());
            return falhar(erro, texto.trimmed().isEmpty() ? QStringLiteral("o banco não gravou o lançamento") : texto);
        }
        mes->incluir(p.id_contrato, cota, p.id_encargo, p.tipo, p.id_imovel);
        ++gravados;
    }
    if (andamento)
        andamento(total, total);
    if (!tr.confirmar()) {
        const QString texto = tr.erro();
        tr.desfazer();
        return falhar(erro, texto);
    }
    return gravados;
}

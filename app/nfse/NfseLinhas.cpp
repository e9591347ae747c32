#include "nfse/Nfse.h"
#include "comum/digitos/OndrelDigitos.h"
#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"

#include "banco/DbLocal.h"
#include "banco/LeituraDireta.h"
#include "comuns/Agrupador.h"
#include "comuns/Dinheiro.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <algorithm>
#include <functional>
#include <vector>

// As linhas (notas candidatas) de um mês, os problemas de uma linha e a descrição da nota. Cada tipo de linha
// sai de poucas consultas de conjunto (todas as cotas, todos os repasses e os seus contratos, todas as notas
// guardadas do mês), e cada linha acha a sua pelo id num hash, sem uma consulta por linha.
namespace Nfse {

namespace {

// Os serviços dos vizinhos, com o que vale quando a partida não os entregou
QString nomeDoTipo(const QString &tipo)
{
    const auto &f = vizinhos().nomeDoTipo;
    return f ? f(tipo) : tipo;
}

QString competenciaBr(const QString &mes)
{
    if (const auto &f = vizinhos().competenciaBr)
        return f(mes);
    const QDate d = QDate::fromString(mes + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("MM/yyyy")) : mes;
}

bool somaNaNotaDoAluguel(const QString &tipo)
{
    const auto &f = vizinhos().somaNaNotaDoAluguel;
    return f ? f(tipo) : tipo == QLatin1String("aluguel");
}

bool naBaseDaTaxa(const QString &tipo)
{
    const auto &f = vizinhos().naBaseDaTaxa;
    return f ? f(tipo) : (tipo == QLatin1String("aluguel") || tipo == QLatin1String("multa"));
}

QString descricaoDoImovel(int idImovel)
{
    const auto &f = vizinhos().descricaoDoImovel;
    return f ? f(idImovel) : QString();
}

// Os nomes e as marcas dos itens, uma vez por código em cada montagem (os mesmos códigos se repetem milhares
// de vezes)
class Itens
{
public:
    const QString &nome(const QString &tipo)
    {
        auto it = m_nomes.constFind(tipo);
        if (it == m_nomes.constEnd())
            it = m_nomes.insert(tipo, nomeDoTipo(tipo));
        return *it;
    }
    bool somaNaNota(const QString &tipo) { return marca(m_soma, tipo, somaNaNotaDoAluguel); }
    bool naBase(const QString &tipo) { return marca(m_base, tipo, naBaseDaTaxa); }

private:
    static bool marca(QHash<QString, bool> &cache, const QString &tipo, bool (*f)(const QString &))
    {
        auto it = cache.constFind(tipo);
        if (it == cache.constEnd())
            it = cache.insert(tipo, f(tipo));
        return *it;
    }
    QHash<QString, QString> m_nomes;
    QHash<QString, bool> m_soma, m_base;
};

// O valor na forma brasileira, com duas casas e separador de milhar (1.234,56), sem o "R$"
QString numeroBr(double valor)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(valor, 'f', 2);
}

// A fração do dono no imóvel, como nos repasses: a sua parte (a que não passa de 0 conta 100) sobre a soma das
// partes de todos os donos do imóvel; sem a soma, a parte sobre 100
double fracaoDoDono(double percentual, double somaDasPartes)
{
    const double parte = percentual > 0 ? percentual : 100;
    return somaDasPartes > 0 ? parte / somaDasPartes : parte / 100.0;
}

// Os donos de cada imóvel dos que a subconsulta dá (o seu "?" ligado por `ligar`), com a parte de cada um como os
// repasses a contam (a que não passa de 0 vale 100): a parte do dono num valor é a de Dinheiro::repartir entre eles, a
// mesma do repasse, e as partes de todos os donos somam o valor inteiro
QHash<qint64, QList<Dinheiro::Peso>> donosDosImoveis(const QString &imoveis, const std::function<void(LeituraDireta &)> &ligar)
{
    QHash<qint64, QList<Dinheiro::Peso>> donos;
    LeituraDireta q(QStringLiteral("SELECT ip.id_imovel, ip.id_pessoa, ip.percentual FROM imovel_proprietarios ip JOIN pessoas p "
                                   "ON p.id = ip.id_pessoa WHERE ip.id_imovel IN %1 ORDER BY ip.id_imovel, ip.id_pessoa")
                        .arg(imoveis));
    ligar(q);
    while (q.proxima()) {
        const double parte = q.numero(2);
        donos[q.inteiro(0)].append({q.inteiro(1), parte > 0 ? parte : 100.0});
    }
    return donos;
}

// A parte do dono no valor pago, pela divisão entre os donos do imóvel; sem a lista dos donos, pela fração
double parteDoDono(double valor, qint64 idDono, const QList<Dinheiro::Peso> &donos, double fracao)
{
    const QList<double> partes = Dinheiro::repartir(valor, donos);
    for (qsizetype i = 0; i < donos.size(); ++i)
        if (donos.at(i).id == idDono)
            return partes.at(i);
    return Dinheiro::arredondar(valor * fracao);
}

// A soma das partes dos donos de um imóvel, cada parte que não passa de 0 contando 100 (como lida nos repasses)
QString somaDasPartes(const QString &colunaDoImovel)
{
    return QStringLiteral("(SELECT SUM(CASE WHEN CAST(x.percentual AS REAL) > 0 THEN CAST(x.percentual AS REAL) "
                          "ELSE 100 END) FROM imovel_proprietarios x WHERE x.id_imovel = %1)")
        .arg(colunaDoImovel);
}

void comecarPessoa(Linha &l, int idPessoa, const QString &nome, const QString &cpfCnpj)
{
    l.id_pessoa = idPessoa;
    l.nome = nome;
    l.documento = OndrelNfse::soDigitos(cpfCnpj);
    l.tipo_documento = l.documento.size() == 14 ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
}

// Acrescenta o texto às partes de `unidade` (separadas por "; ") quando ainda não está entre elas
void juntarUnidade(Linha &l, const QString &texto)
{
    if (texto.isEmpty())
        return;
    if (l.unidade.isEmpty()) {
        l.unidade = texto;
        return;
    }
    if (!l.unidade.split(QStringLiteral("; ")).contains(texto))
        l.unidade += QStringLiteral("; ") + texto;
}

void anotarNota(Linha &l, const LeituraDireta &q, int primeira)
{
    l.id_nota = int(q.inteiro(primeira));
    l.situacao = q.texto(primeira + 1);
    l.chave_acesso = q.texto(primeira + 2);
    l.mensagens = q.texto(primeira + 3);
    l.n_dps = q.texto(primeira + 4);
    l.valor_nota = q.numero(primeira + 5);
}

// A última nota guardada do ambiente de cada linha de serviço (aluguel e imobiliária), por quem toma a nota:
// as notas do emissor no mês em ordem de id, a de id maior por último
void anotarNotasDasPessoas(QList<Linha> &linhas, int grupoEmissor, const QString &competencia, const QString &ambiente)
{
    if (linhas.isEmpty())
        return;
    QHash<int, int> porPessoa;
    for (int i = 0; i < linhas.size(); ++i)
        porPessoa.insert(linhas[i].id_pessoa, i);
    LeituraDireta q(QStringLiteral("SELECT id_pessoa, id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas "
                                   "WHERE id_grupo = ? AND competencia = ? AND ambiente = ? ORDER BY id"),
                    {grupoEmissor});
    q.ligar(2, competencia);
    q.ligar(3, ambiente);
    while (q.proxima()) {
        const auto it = porPessoa.constFind(int(q.inteiro(0)));
        if (it != porPessoa.constEnd())
            anotarNota(linhas[*it], q, 1);
    }
}

// O nome e o CPF/CNPJ das pessoas dos ids, numa leitura
QHash<qint64, QPair<QString, QString>> nomesEDocumentos(const QStringList &ids)
{
    QHash<qint64, QPair<QString, QString>> pessoas;
    LeituraDireta q(QStringLiteral("SELECT id, nome, cpf_cnpj FROM pessoas WHERE id IN (SELECT value FROM json_each(?))"));
    q.ligar(1, QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']'));
    while (q.proxima())
        pessoas.insert(q.inteiro(0), {q.texto(1), q.texto(2)});
    return pessoas;
}

// A cota sem responsável é paga por quem a aba das cotas e a geração do mês escolhem (o primeiro locatário do
// contrato ativo, senão o dono de maior parte): a regra é do condomínio, e a nota vai para a mesma pessoa
void pagadoresAutomaticos(int idGrupo, const QList<int> &semResponsavel, QList<Linha> &linhas)
{
    const auto &f = vizinhos().pagadoresAutomaticos;
    if (semResponsavel.isEmpty() || !f)
        return;
    const QHash<qint64, qint64> automaticos = f(idGrupo);
    QStringList ids;
    for (int i : semResponsavel)
        if (const qint64 p = automaticos.value(linhas[i].id_imovel, 0); p > 0)
            ids << QString::number(p);
    if (ids.isEmpty())
        return;
    const QHash<qint64, QPair<QString, QString>> pessoas = nomesEDocumentos(ids);
    for (int i : semResponsavel) {
        Linha &l = linhas[i];
        const auto it = pessoas.constFind(automaticos.value(l.id_imovel, 0));
        if (it != pessoas.constEnd())
            comecarPessoa(l, int(it.key()), it->first, it->second);
    }
}

// A nota da cota vai para quem o mês foi cobrado (o pagador dos lançamentos), não para quem pagaria hoje: uma
// locação gravada depois na unidade não muda o tomador da nota de um mês que o dono pagou. Só a cota cujos
// lançamentos não têm pagador fica com o pagador da aba das cotas (o responsável, senão o automático)
struct PagadorDaCota
{
    qint64 pessoa = 0;
    bool daCota = false; // veio do lançamento da cota ('condominio'), que vale sobre os outros
};

void tomadoresCobrados(const QHash<int, PagadorDaCota> &cobrados, QList<Linha> &linhas)
{
    QStringList ids;
    for (auto it = cobrados.cbegin(); it != cobrados.cend(); ++it)
        if (linhas[it.key()].id_pessoa != it->pessoa)
            ids << QString::number(it->pessoa);
    if (ids.isEmpty())
        return;
    const QHash<qint64, QPair<QString, QString>> pessoas = nomesEDocumentos(ids);
    for (auto it = cobrados.cbegin(); it != cobrados.cend(); ++it) {
        const auto p = pessoas.constFind(it->pessoa);
        if (p != pessoas.constEnd())
            comecarPessoa(linhas[it.key()], int(p.key()), p->first, p->second);
    }
}

// --- As cotas de um condomínio
QList<Linha> linhasDasCotas(int idGrupo, const QString &competencia, const QString &ambiente)
{
    QList<Linha> linhas;
    QHash<int, int> porCota;
    QList<int> semResponsavel; // as linhas cuja cota não tem responsável escolhido
    {
        LeituraDireta q(
            QStringLiteral("SELECT c.id, i.id, p.id, i.identificacao, p.nome, p.cpf_cnpj,  CASE WHEN i.cep <> '' THEN i.cep "
                           "ELSE g.cep END,  CASE WHEN i.endereco <> '' THEN i.endereco ELSE g.endereco END,  CASE WHEN "
                           "i.nr <> '' THEN i.nr ELSE g.nr END,  CASE WHEN i.complemento <> '' THEN i.complemento ELSE "
                           "i.identificacao END,  CASE WHEN i.bairro <> '' THEN i.bairro ELSE g.bairro END,  "
                           "i.inscricao_iptu, COALESCE(c.id_responsavel, 0) FROM cotas c JOIN imoveis i ON i.id = "
                           "c.id_imovel JOIN grupos g ON g.id = i.id_grupo LEFT JOIN pessoas p ON p.id = c.id_responsavel "
                           "WHERE g.id = ? ORDER BY i.identificacao"),
            {idGrupo});
        while (q.proxima()) {
            if (q.inteiro(12) <= 0)
                semResponsavel.append(int(linhas.size()));
            Linha l;
            l.id_cota = int(q.inteiro(0));
            l.id_imovel = int(q.inteiro(1));
            l.unidade = q.texto(3);
            comecarPessoa(l, int(q.inteiro(2)), q.texto(4), q.texto(5));
            l.cep = OndrelNfse::soDigitos(q.texto(6));
            l.endereco = q.texto(7);
            l.nr = q.texto(8);
            l.complemento = q.texto(9);
            l.bairro = q.texto(10);
            l.inscricao_iptu = q.texto(11);
            porCota.insert(l.id_cota, int(linhas.size()));
            linhas.append(l);
        }
    }
    if (linhas.isEmpty())
        return linhas;
    pagadoresAutomaticos(idGrupo, semResponsavel, linhas);

    // Os lançamentos do mês de todas as cotas do condomínio, cota a cota e na ordem do id
    QHash<int, PagadorDaCota> cobrados; // linha -> quem os lançamentos do mês cobraram
    const QString cotasDoGrupo = QStringLiteral("(SELECT c.id FROM cotas c JOIN imoveis i ON i.id = c.id_imovel WHERE "
                                                "i.id_grupo = ?)");
    Itens itens;
    const QString restante = QStringLiteral(" (restante)");
    {
        LeituraDireta q(QStringLiteral("SELECT l.id_cota, l.id, l.tipo, l.descricao, l.valor, l.vencimento, l.id_pessoa FROM "
                                       "lancamentos l WHERE l.id_cota IN %1 AND l.competencia = ? AND l.situacao <> 'cancelado' "
                                       "ORDER BY l.id_cota, l.id")
                            .arg(cotasDoGrupo),
                        {idGrupo});
        q.ligar(2, competencia);
        while (q.proxima()) {
            const auto it = porCota.constFind(int(q.inteiro(0)));
            if (it == porCota.constEnd())
                continue;
            const double valor = q.numero(4);
            if (valor < 0.005)
                continue;
            Linha &l = linhas[*it];
            const QString tipoDoItem = q.textoRepetido(2);
            // Quem foi cobrado: o pagador do lançamento da cota, senão o do primeiro lançamento com pagador
            if (const qint64 pagador = q.inteiro(6); pagador > 0) {
                PagadorDaCota &p = cobrados[*it];
                if (p.pessoa <= 0 || (!p.daCota && tipoDoItem == QLatin1String("condominio")))
                    p = {pagador, tipoDoItem == QLatin1String("condominio")};
            }
            const QString tipo = tipoCobranca(tipoDoItem);
            QString descricao;
            if (tipo == QLatin1String("99")) {
                descricao = q.texto(3).trimmed();
                if (descricao.isEmpty())
                    descricao = itens.nome(tipoDoItem);
            }
            l.total += valor;
            l.lancamentos.append(int(q.inteiro(1)));
            const QDate vence = QDate::fromString(q.texto(5), QStringLiteral("yyyy-MM-dd"));
            if (vence.isValid() && (tipoDoItem == QLatin1String("condominio") || !l.vencimento.isValid()))
                l.vencimento = vence;
            descricao.remove(restante);
            auto cobranca = std::find_if(l.cobrancas.begin(), l.cobrancas.end(), [&](const Cobranca &c) {
                return c.tipo == tipo && (tipo != QLatin1String("99") || c.descricao == descricao);
            });
            if (cobranca != l.cobrancas.end())
                cobranca->valor += valor;
            else
                l.cobrancas.append({tipo, descricao, valor});
        }
    }
    tomadoresCobrados(cobrados, linhas);
    linhas.erase(std::remove_if(linhas.begin(), linhas.end(), [](const Linha &l) { return l.cobrancas.isEmpty(); }),
                 linhas.end());
    if (linhas.isEmpty())
        return linhas;
    // As unidades na ordem das outras listas delas (Casa 2 antes de Casa 10), não na do texto
    Agrupador::dasListas().ordenar(linhas, [](const Linha &l) { return QStringView(l.unidade).trimmed(); });

    // A última nota guardada do ambiente de cada cota
    porCota.clear();
    for (int i = 0; i < linhas.size(); ++i)
        porCota.insert(linhas[i].id_cota, i);
    LeituraDireta q(QStringLiteral("SELECT id_cota, id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas "
                                   "WHERE id_cota IN %1 AND competencia = ? AND ambiente = ? ORDER BY id")
                        .arg(cotasDoGrupo),
                    {idGrupo});
    q.ligar(2, competencia);
    q.ligar(3, ambiente);
    while (q.proxima()) {
        const auto it = porCota.constFind(int(q.inteiro(0)));
        if (it != porCota.constEnd())
            anotarNota(linhas[*it], q, 1);
    }
    return linhas;
}

// --- Os aluguéis recebidos no mês de um proprietário PJ
QList<Linha> linhasDoAluguel(int grupoEmissor, const QString &competencia)
{
    const int idDono = -grupoEmissor - 10;
    QList<Linha> linhas;
    LeituraDireta q(
        QStringLiteral("SELECT l.id, l.id_pessoa, p.nome, p.cpf_cnpj, i.id, i.identificacao, ip.percentual,  CASE WHEN "
                       "l.valor_pago > 0 THEN l.valor_pago ELSE l.valor END,  CASE WHEN i.cep <> '' THEN i.cep ELSE "
                       "COALESCE(g.cep, '') END,  CASE WHEN i.endereco <> '' THEN i.endereco ELSE COALESCE(g.endereco, '') "
                       "END,  CASE WHEN i.nr <> '' THEN i.nr ELSE COALESCE(g.nr, '') END,  i.complemento,  CASE WHEN "
                       "i.bairro <> '' THEN i.bairro ELSE COALESCE(g.bairro, '') END,  i.inscricao_iptu, l.competencia, "
                       "l.tipo, l.descricao, %1 FROM lancamentos l JOIN contratos c ON c.id = l.id_contrato JOIN imoveis i "
                       "ON i.id = (CASE WHEN l.id_imovel > 0 THEN l.id_imovel ELSE c.id_imovel END) LEFT JOIN grupos g ON "
                       "g.id = i.id_grupo JOIN imovel_proprietarios ip ON ip.id_imovel = i.id AND ip.id_pessoa = ? JOIN "
                       "pessoas p ON p.id = l.id_pessoa WHERE l.situacao = 'pago' AND l.pago_em LIKE ? AND l.id_contrato "
                       "> 0 ORDER BY ")
                .arg(somaDasPartes(QStringLiteral("i.id")))
            + DbLocal::ordemAlfabetica(QStringLiteral("p.nome")) + QStringLiteral(", l.id"),
        {idDono});
    q.ligar(2, competencia + QStringLiteral("-%"));
    const QHash<qint64, QList<Dinheiro::Peso>> donos =
        donosDosImoveis(QStringLiteral("(SELECT id_imovel FROM imovel_proprietarios WHERE id_pessoa = ?)"),
                        [idDono](LeituraDireta &l) { l.ligar(1, qint64(idDono)); });
    QHash<int, int> porPessoa;
    Itens itens;
    const QString aluguel = QStringLiteral("aluguel");
    while (q.proxima()) {
        const int idPessoa = int(q.inteiro(1));
        auto it = porPessoa.constFind(idPessoa);
        if (it == porPessoa.constEnd()) {
            Linha l;
            comecarPessoa(l, idPessoa, q.texto(2), q.texto(3));
            l.id_imovel = int(q.inteiro(4));
            l.cep = OndrelNfse::soDigitos(q.texto(8));
            l.endereco = q.texto(9);
            l.nr = q.texto(10);
            l.complemento = q.texto(11);
            l.bairro = q.texto(12);
            l.inscricao_iptu = q.texto(13);
            it = porPessoa.insert(idPessoa, int(linhas.size()));
            linhas.append(l);
        }
        const double fracao = fracaoDoDono(q.numero(6), q.numero(17));
        const double parte = parteDoDono(q.numero(7), idDono, donos.value(q.inteiro(4)), fracao);
        if (parte < 0.005)
            continue;
        Linha &l = linhas[*it];
        const QString unidade = q.texto(5);
        const QString mes = q.texto(14);
        const QString tipo = q.textoRepetido(15);
        const bool soma = itens.somaNaNota(tipo);

        QString detalhe = q.texto(16).trimmed();
        if (detalhe.isEmpty())
            detalhe = itens.nome(tipo);
        if (tipo == aluguel && !unidade.isEmpty())
            detalhe += QLatin1Char(' ') + unidade;
        if (!mes.isEmpty())
            detalhe += QStringLiteral(" - ") + competenciaBr(mes);
        detalhe += QStringLiteral(": ") + numeroBr(parte);
        if (!soma)
            detalhe += QStringLiteral(" (reembolso, não compõe o valor da nota)");
        l.detalhes.append(detalhe);
        if (!soma)
            continue;

        QString descricao;
        if (tipo == aluguel)
            descricao = unidade.isEmpty() ? itens.nome(tipo) : unidade;
        else
            descricao = unidade.isEmpty() ? itens.nome(tipo) : itens.nome(tipo) + QStringLiteral(" - ") + unidade;
        const double percentual = fracao * 100.0;
        if (percentual < 99.995)
            descricao += QStringLiteral(" (") + numeroBr(percentual) + QStringLiteral("%)");
        l.cobrancas.append({QStringLiteral("99"), descricao, parte});
        l.total += parte;
        l.lancamentos.append(int(q.inteiro(0)));
        if (tipo == aluguel && !l.competencias.contains(mes))
            l.competencias.append(mes);
        juntarUnidade(l, unidade);
    }
    if (q.falhou()) {
        qWarning().noquote() << "[Nfse] aluguéis do proprietário:" << q.erro();
        return {};
    }
    linhas.erase(std::remove_if(linhas.begin(), linhas.end(), [](const Linha &l) { return l.total < 0.005; }), linhas.end());
    return linhas;
}

// --- As taxas da imobiliária: administração (0) e intermediação (−1)
QList<Linha> linhasDaImobiliaria(int grupoEmissor, const QString &competencia)
{
    const bool administracao = grupoEmissor == 0;
    const QString coluna = administracao ? QStringLiteral("r.taxa_valor") : QStringLiteral("r.intermediacao");
    const QString repassesDoMes = QStringLiteral("(SELECT r.id_contrato FROM repasses r WHERE r.competencia = ? AND %1 > 0)")
                                      .arg(coluna);
    QList<Linha> linhas;
    QHash<int, int> porPessoa;

    // O imóvel e a descrição de cada contrato dos repasses do mês, com a soma das partes dos donos do imóvel
    struct Contrato
    {
        QString descricao;
        qint64 imovel = 0;
        double somaDasPartes = 0;
        // Com taxa de intermediação, o mês do primeiro aluguel: esse aluguel paga a intermediação, não entra na base
        // da taxa de administração (como nos repasses)
        QString primeiroMes;
        int primeiroPago = -1; // em `pagos`, os lançamentos da base em ordem de competência e id
        int quantosPagos = 0;
    };
    QHash<int, Contrato> contratos;
    {
        LeituraDireta q(QStringLiteral("SELECT c.id, c.id_imovel, i.id, i.identificacao, i.tipo, i.endereco, i.nr, "
                                       "COALESCE(g.nome, ''), %1, CASE WHEN c.intermediacao_valor > 0.004 THEN (SELECT "
                                       "MIN(l.competencia) FROM lancamentos l WHERE l.id_contrato = c.id AND l.tipo = 'aluguel' "
                                       "AND l.situacao <> 'cancelado') END FROM contratos c LEFT JOIN imoveis i ON i.id = "
                                       "c.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo WHERE c.id IN %2")
                            .arg(somaDasPartes(QStringLiteral("c.id_imovel")), repassesDoMes));
        q.ligar(1, competencia);
        const auto &compor = vizinhos().comporDescricao;
        while (q.proxima()) {
            Contrato c;
            if (!q.nulo(2))
                c.descricao = compor ? compor(q.texto(3), q.textoRepetido(4), q.texto(7), q.texto(5), q.texto(6))
                                     : descricaoDoImovel(int(q.inteiro(1)));
            c.imovel = q.inteiro(1);
            c.somaDasPartes = q.numero(8);
            c.primeiroMes = q.texto(9);
            contratos.insert(int(q.inteiro(0)), c);
        }
    }

    // Os lançamentos pagos no mês e repassados dos contratos com taxa de administração, contrato a contrato
    struct Pago
    {
        QString tipo;
        QString competencia;
        double valor = 0;
    };
    std::vector<Pago> pagos;
    if (administracao) {
        const QDate primeiro = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        const QDate ultimo = primeiro.addMonths(1).addDays(-1);
        // O "+" deixa o SQLite ir pelo índice da situação e do pagamento (os pagos do mês), não pelo do contrato
        // (todos os meses de cada contrato)
        LeituraDireta q(QStringLiteral("SELECT id_contrato, tipo, competencia, valor_pago, descricao FROM lancamentos WHERE "
                                       "+id_contrato IN %1 AND situacao = 'pago' AND repassar = 1 AND pago_em BETWEEN ? AND ? "
                                       "ORDER BY id_contrato, competencia, id")
                            .arg(repassesDoMes));
        q.ligar(1, competencia);
        q.ligar(2, primeiro.toString(QStringLiteral("yyyy-MM-dd")));
        q.ligar(3, ultimo.toString(QStringLiteral("yyyy-MM-dd")));
        while (q.proxima()) {
            auto it = contratos.find(int(q.inteiro(0)));
            if (it == contratos.end())
                continue;
            if (it->primeiroPago < 0)
                it->primeiroPago = int(pagos.size());
            ++it->quantosPagos;
            pagos.push_back({q.textoRepetido(1), q.texto(2), q.numero(3)});
        }
    }

    const QHash<qint64, QList<Dinheiro::Peso>> donos =
        administracao ? donosDosImoveis(QStringLiteral("(SELECT c.id_imovel FROM contratos c WHERE c.id IN %1)").arg(repassesDoMes),
                                        [&competencia](LeituraDireta &l) { l.ligar(1, competencia); })
                      : QHash<qint64, QList<Dinheiro::Peso>>();
    Itens itens;
    LeituraDireta q(QStringLiteral("SELECT r.id_pessoa, p.nome, p.cpf_cnpj, r.id_contrato, %1, r.id, r.percentual, "
                                   "r.competencia FROM repasses r JOIN pessoas p ON p.id = r.id_pessoa WHERE r.competencia = ? "
                                   "AND %1 > 0 ORDER BY ")
                        .arg(coluna)
                    + DbLocal::ordemAlfabetica(QStringLiteral("p.nome")) + QStringLiteral(", r.id_contrato"));
    q.ligar(1, competencia);
    const QString semDescricao = administracao ? QStringLiteral("Taxa de administração") : QStringLiteral("Taxa de intermediação");
    while (q.proxima()) {
        const int idPessoa = int(q.inteiro(0));
        auto it = porPessoa.constFind(idPessoa);
        if (it == porPessoa.constEnd()) {
            Linha l;
            comecarPessoa(l, idPessoa, q.texto(1), q.texto(2));
            it = porPessoa.insert(idPessoa, int(linhas.size()));
            linhas.append(l);
        }
        Linha &l = linhas[*it];
        const Contrato contrato = contratos.value(int(q.inteiro(3)));
        const double taxa = q.numero(4);
        l.cobrancas.append({QStringLiteral("99"), contrato.descricao.isEmpty() ? semDescricao : contrato.descricao, taxa});
        l.total += taxa;
        l.lancamentos.append(int(q.inteiro(5)));
        if (administracao) {
            l.com_repasse = true;
            const double fracao = fracaoDoDono(q.numero(6), contrato.somaDasPartes);
            const QString nomeComImovel = contrato.descricao.isEmpty() ? QString() : QString(QLatin1Char(' ') + contrato.descricao);
            // Os lançamentos da base, repartidos entre os donos de modo que as partes de cada um somem a base
            // dele no repasse (a mesma divisão do mês inteiro)
            QList<const Pago *> daBase;
            QList<double> valores;
            for (int k = 0; k < contrato.quantosPagos; ++k) {
                const Pago &p = pagos[size_t(contrato.primeiroPago + k)];
                if (!itens.naBase(p.tipo) || (p.tipo == QLatin1String("aluguel") && !contrato.primeiroMes.isEmpty()
                                              && p.competencia == contrato.primeiroMes))
                    continue;
                daBase.append(&p);
                valores.append(p.valor);
            }
            const QList<Dinheiro::Peso> dosDonos = donos.value(contrato.imovel);
            qsizetype doDono = -1;
            for (qsizetype i = 0; i < dosDonos.size(); ++i)
                if (dosDonos.at(i).id == idPessoa)
                    doDono = i;
            const QList<QList<double>> partes = doDono >= 0 ? Dinheiro::repartirCada(valores, dosDonos) : QList<QList<double>>();
            for (qsizetype i = 0; i < daBase.size(); ++i) {
                const Pago &p = *daBase.at(i);
                // Quem já não é dono do imóvel: a parte gravada no repasse, sobre cada lançamento
                const double parte = doDono >= 0 ? partes.at(i).at(doDono) : Dinheiro::arredondar(p.valor * fracao);
                l.base_taxa += parte;
                if (parte < 0.005)
                    continue;
                l.detalhes.append(QStringLiteral("%1 - %2: %3")
                                      .arg(itens.nome(p.tipo) + nomeComImovel, competenciaBr(p.competencia), numeroBr(parte)));
            }
        }
        juntarUnidade(l, contrato.descricao);
    }

    if (!administracao) {
        // As comissões de venda recebidas no mês, das vendas que não foram desistidas
        QSqlQuery v;
        v.prepare(QStringLiteral("SELECT id FROM vendas WHERE etapa <> 'desistencia' AND comissao_recebida_em LIKE ? ORDER BY id"));
        v.addBindValue(competencia + QStringLiteral("-%"));
        QList<qint64> vendas;
        if (v.exec())
            while (v.next())
                vendas.append(v.value(0).toLongLong());
        const auto &daVenda = vizinhos().venda;
        for (qint64 idVenda : vendas) {
            if (!daVenda)
                break;
            const VendaDaNota venda = daVenda(idVenda);
            const double comissao = Dinheiro::arredondar(venda.valor * venda.comissao_pct / 100.0);
            if (venda.pagador <= 0 || comissao < 0.005)
                continue;
            auto it = porPessoa.constFind(venda.pagador);
            if (it == porPessoa.constEnd()) {
                Linha l;
                QSqlQuery p;
                p.prepare(QStringLiteral("SELECT nome, cpf_cnpj FROM pessoas WHERE id = ?"));
                p.addBindValue(venda.pagador);
                const bool achou = p.exec() && p.next();
                comecarPessoa(l, venda.pagador, achou ? p.value(0).toString() : QString(),
                              achou ? p.value(1).toString() : QString());
                it = porPessoa.insert(venda.pagador, int(linhas.size()));
                linhas.append(l);
            }
            Linha &l = linhas[*it];
            const QString imovel = descricaoDoImovel(int(venda.id_imovel));
            l.cobrancas.append({QStringLiteral("99"), QStringLiteral("Venda: ") + imovel, comissao});
            l.total += comissao;
            juntarUnidade(l, imovel);
        }
    }
    return linhas;
}

bool cpfCnpjValido(const Linha &l)
{
    if (l.documento.isEmpty())
        return false;
    return l.tipo_documento == QLatin1String("CPF") ? NfseCore::cpfValido(l.documento) : NfseCore::cnpjValido(l.documento);
}

} // namespace


QList<Linha> linhasDaCompetencia(int grupoEmissor, const QString &competencia, const QString &ambiente)
{
    if (grupoEmissor > 0)
        return linhasDasCotas(grupoEmissor, competencia, ambiente);
    QList<Linha> linhas = grupoEmissor < -10 ? linhasDoAluguel(grupoEmissor, competencia)
                                             : linhasDaImobiliaria(grupoEmissor, competencia);
    anotarNotasDasPessoas(linhas, grupoEmissor, competencia, ambiente);
    return linhas;
}

QList<QPair<int, QString>> proprietariosPJ()
{
    QList<QPair<int, QString>> lista;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT DISTINCT p.id, p.nome, p.cpf_cnpj FROM pessoas p "
                               "JOIN imovel_proprietarios ip ON ip.id_pessoa = p.id ORDER BY ")
                + DbLocal::ordemAlfabetica(QStringLiteral("p.nome"))))
        return lista;
    while (q.next()) {
        if (OndrelDigitos::soDigitos(q.value(2).toString()).size() == 14)
            lista << qMakePair(q.value(0).toInt(), q.value(1).toString());
    }
    return lista;
}

QList<NotaGravada> notasDoCondominio(int grupoEmissor, const QString &competencia)
{
    QList<NotaGravada> notas;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT n.id, n.id_cota, n.competencia, n.ambiente, i.identificacao, p.nome, n.valor, n.situacao, "
                             "n.chave_acesso, n.n_dps, n.emitida_em, n.mensagens FROM nfse_notas n LEFT JOIN cotas c ON c.id = "
                             "n.id_cota LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN pessoas p ON p.id = n.id_pessoa "
                             "WHERE n.id_grupo = ? AND (? = '' OR n.competencia = ?) ORDER BY n.id DESC"));
    q.addBindValue(grupoEmissor);
    q.addBindValue(competencia.isNull() ? QString(QLatin1String("")) : competencia);
    q.addBindValue(competencia.isNull() ? QString(QLatin1String("")) : competencia);
    if (!q.exec())
        return notas;
    while (q.next()) {
        NotaGravada n;
        n.id = q.value(0).toInt();
        n.id_cota = q.value(1).toInt();
        n.competencia = q.value(2).toString();
        n.ambiente = q.value(3).toString();
        n.unidade = q.value(4).toString();
        n.nome = q.value(5).toString();
        n.valor = q.value(6).toDouble();
        n.situacao = q.value(7).toString();
        n.chave_acesso = q.value(8).toString();
        n.n_dps = q.value(9).toString();
        n.emitida_em = q.value(10).toString();
        n.mensagens = q.value(11).toString();
        notas.append(n);
    }
    return notas;
}

QString problemaDaLinha(const Linha &linha)
{
    QStringList problemas;
    const QString semDocumento = QStringLiteral("O CPF/CNPJ de %1 está vazio ou inválido (cadastro de Pessoas).");
    if (linha.id_cota < 1) {
        if (!cpfCnpjValido(linha))
            problemas << semDocumento.arg(linha.nome);
        if (linha.total < 0.005)
            problemas << QStringLiteral("Sem valor neste mês.");
        if (linha.id_imovel > 0
            && (linha.cep.size() != 8 || linha.endereco.trimmed().isEmpty() || linha.nr.trimmed().isEmpty()))
            problemas << QStringLiteral("Falta o endereço (CEP, rua e número) do imóvel.");
        return problemas.join(QLatin1Char('\n'));
    }
    if (linha.id_pessoa < 1)
        problemas << QStringLiteral("A cota não tem quem paga (Condomínio → Cotas).");
    else if (!cpfCnpjValido(linha))
        problemas << semDocumento.arg(linha.nome);
    if (linha.cep.size() != 8)
        problemas << QStringLiteral("Falta o CEP do imóvel ou do condomínio.");
    if (linha.endereco.trimmed().isEmpty() || linha.nr.trimmed().isEmpty())
        problemas << QStringLiteral("Falta o endereço (rua e número) do imóvel ou do condomínio.");
    if (!linha.vencimento.isValid())
        problemas << QStringLiteral("A cota não tem vencimento.");
    if (linha.cobrancas.size() > 20)
        problemas << QStringLiteral("Mais de 20 cobranças no mês (o limite da nota).");
    return problemas.join(QLatin1Char('\n'));
}

QString montarDescricao(const QString &modelo, const Linha &linha, const QString &competencia, const QString &nomeCondominio)
{
    QString texto = modelo;
    if (modelo.trimmed().isEmpty())
        texto = linha.id_cota < 1 ? QStringLiteral("Taxa de administração de imóveis - {imoveis}")
                                  : QStringLiteral("Cota condominial de {competencia} - {unidade} - {condominio}");

    QString meses;
    if (!linha.competencias.isEmpty()) {
        QStringList ordem = linha.competencias;
        std::sort(ordem.begin(), ordem.end());
        for (QString &m : ordem)
            m = competenciaBr(m);
        meses = ordem.size() == 1 ? ordem.first()
                                  : QString(ordem.mid(0, ordem.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ")
                                            + ordem.last());
    } else {
        meses = competenciaBr(competencia);
    }
    texto.replace(QStringLiteral("{competencia}"), meses);
    texto.replace(QStringLiteral("{unidade}"), linha.unidade);
    texto.replace(QStringLiteral("{imoveis}"), linha.unidade);
    texto.replace(QStringLiteral("{proprietario}"), linha.nome);
    texto.replace(QStringLiteral("{condominio}"), nomeCondominio);

    if (!linha.detalhes.isEmpty())
        texto += QLatin1Char('\n') + linha.detalhes.join(QLatin1Char('\n'));
    if (linha.com_repasse && linha.base_taxa > 0.005)
        texto += QStringLiteral("\nRepasse ao proprietário: ") + numeroBr(linha.base_taxa - linha.total)
                 + QStringLiteral("\nTotal da nota: R$ ") + numeroBr(linha.total);
    return OndrelNfse::textoParaNota(texto, true, 2000);
}

QString textoParaNota(const QString &texto, bool variasLinhas, int tamanhoMaximo)
{
    return OndrelNfse::textoParaNota(texto, variasLinhas, tamanhoMaximo);
}

} // namespace Nfse

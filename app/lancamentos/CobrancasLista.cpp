#include "lancamentos/CobrancasLista.h"

#include "lancamentos/Lancamentos.h"

#include "banco/LeituraDireta.h"
#include "comuns/Agrupador.h"
#include "comuns/Fmt.h"
#include "condominio/Condominio.h"
#include "imoveis/Imoveis.h"
#include "pessoas/Pessoas.h"
#include "lancamentos/Cobrancas.h"

#include <QColor>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace {

const QString kVerde = QStringLiteral("#2f9e44");
const QString kVermelho = QStringLiteral("#d64545");
const QString kAmbar = QStringLiteral("#b08900");

struct Taxas
{
    double multa = 0;
    double juros = 0;
};

// As taxas de atraso de todos os contratos e de cada condomínio com cotas, lidas uma vez por carga (a mesma
// regra de Cobrancas::taxasDoAtraso)
class TaxasDoAtraso
{
public:
    bool ler()
    {
        LeituraDireta c(QStringLiteral("SELECT id, multa_atraso_pct, juros_mes_pct FROM contratos"));
        while (c.proxima())
            m_contratos.insert(int(c.inteiro(0)), Taxas{c.numero(1), c.numero(2)});
        LeituraDireta q(QStringLiteral("SELECT c.id, i.id_grupo FROM cotas c JOIN imoveis i ON i.id = c.id_imovel"));
        while (q.proxima())
            m_grupoDaCota.insert(int(q.inteiro(0)), int(q.inteiro(1)));
        // A regra de cada condomínio que tem cotas, lida antes (a leitura das linhas não chama o banco)
        for (const int grupo : m_grupoDaCota)
            if (!m_condominios.contains(grupo)) {
                const Condominio::Config regra = Condominio::config(grupo);
                m_condominios.insert(grupo, Taxas{regra.multa_pct, regra.juros_mes_pct});
            }
        return !c.falhou() && !q.falhou();
    }
    // Só lê: pode ser chamada de várias linhas de execução ao mesmo tempo
    Taxas de(int idContrato, int idCota) const
    {
        if (idContrato > 0)
            return m_contratos.value(idContrato);
        if (idCota <= 0)
            return Taxas();
        return m_condominios.value(m_grupoDaCota.value(idCota, 0));
    }

private:
    QHash<int, Taxas> m_contratos;
    QHash<int, int> m_grupoDaCota;
    QHash<int, Taxas> m_condominios;
};

} // namespace

CobrancasLista::CobrancasLista(QObject *parent)
    : LinhasOrdenaveis(parent),
      m_cabecalhos{QStringLiteral("Quem paga"), QStringLiteral("Imóvel"), QStringLiteral("Descrição"),
                   QStringLiteral("Vencimento"), QStringLiteral("Atraso"), QStringLiteral("Valor"),
                   QStringLiteral("Multa + juros"), QStringLiteral("Total"), QStringLiteral("Situação")}
{
}

// O texto de dinheiro das telas e documentos do livro mensal é um só
QString CobrancasLista::dinheiro(double valor) { return Lancamentos::dinheiro(valor); }

QString CobrancasLista::textoDias(int dias)
{
    return dias == 1 ? QStringLiteral("1 dia") : QStringLiteral("%1 dias").arg(Fmt::inteiro(dias));
}

namespace {

// Acima disto (em ids de lançamento) a leitura é repartida em faixas de id lidas ao mesmo tempo, cada uma
// na sua conexão só de leitura; abaixo, uma consulta só na conexão da tela
qint64 g_minimoPorParte = 40000;
// As faixas são pequenas (a linha da tela espera no fim, no máximo, a leitura de uma) e os leitores de apoio, poucos
// (numa máquina ocupada, mais linhas de execução só disputam os mesmos núcleos)
constexpr qint64 kMaximoDeFaixas = 16;
constexpr qint64 kMaximoDeLeitores = 3;
std::function<void(const std::function<bool()> &)> g_inicioDosLeitores;

// As conexões só de leitura das faixas ficam abertas entre uma carga e outra: abrir uma é barato, mas a
// primeira consulta de cada uma lê o desenho do banco inteiro (centenas de gatilhos)
class ConexoesDeLeitura
{
public:
    ~ConexoesDeLeitura() { fechar(); }
    sqlite3 *pegar(const QByteArray &arquivo)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        // Outro arquivo, ou o mesmo caminho com outro arquivo por baixo (um banco restaurado): as abertas
        // leriam o antigo
        struct stat st {};
        const bool existe = ::stat(arquivo.constData(), &st) == 0;
        if (arquivo != m_arquivo || !existe || st.st_ino != m_inode || st.st_dev != m_dispositivo) {
            fecharSemTrava();
            m_arquivo = arquivo;
            m_inode = existe ? st.st_ino : 0;
            m_dispositivo = existe ? st.st_dev : 0;
        }
        if (!m_livres.empty()) {
            sqlite3 *c = m_livres.back();
            m_livres.pop_back();
            return c;
        }
        sqlite3 *c = nullptr;
        if (sqlite3_open_v2(arquivo.constData(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(c);
            return nullptr;
        }
        sqlite3_busy_timeout(c, 5000);
        return c;
    }
    void devolver(const QByteArray &arquivo, sqlite3 *c)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        if (arquivo == m_arquivo && m_livres.size() < 8)
            m_livres.push_back(c);
        else
            sqlite3_close(c);
    }
    void fechar()
    {
        std::lock_guard<std::mutex> trava(m_trava);
        fecharSemTrava();
    }

private:
    void fecharSemTrava()
    {
        for (sqlite3 *c : m_livres)
            sqlite3_close(c);
        m_livres.clear();
    }
    std::mutex m_trava;
    QByteArray m_arquivo;
    ino_t m_inode = 0;
    dev_t m_dispositivo = 0;
    std::vector<sqlite3 *> m_livres;
};

ConexoesDeLeitura &conexoesDeLeitura()
{
    static ConexoesDeLeitura c;
    return c;
}

} // namespace

void CobrancasLista::definirMinimoPorParte(qint64 ids) { g_minimoPorParte = std::max<qint64>(ids, 1); }

void CobrancasLista::definirInicioDosLeitores(std::function<void(const std::function<bool()> &filaVazia)> inicio)
{
    g_inicioDosLeitores = std::move(inicio);
}

// O que cada faixa de ids lê sem mexer em nada compartilhado: as linhas (com os ids de pessoa e de imóvel
// como estão no banco), e as datas, descrições e formas que apareceram nelas, cada uma uma vez
struct CobrancasLista::Parte
{
    std::vector<Linha> linhas;
    std::vector<DataLida> datas;
    QStringList descricoes;
    QStringList formas;
    bool falhou = false;
};

void CobrancasLista::lerParte(sqlite3 *db, const Filtro &filtro, const void *taxasDoAtraso, qint64 de, qint64 ate,
                              Parte &parte)
{
    const TaxasDoAtraso &taxas = *static_cast<const TaxasDoAtraso *>(taxasDoAtraso);
    const QString coluna = filtro.recebidos ? QStringLiteral("pago_em") : QStringLiteral("vencimento");
    // Sem limite de datas a leitura é da faixa de ids inteira: na ordem em que está gravada sai muito mais
    // rápido que pelo índice de vencimento (que salta pelo arquivo); a ordem é feita depois
    const bool tudo = filtro.de <= QLatin1String("0000-01-01") && filtro.ate >= QLatin1String("9999-12-31");
    LeituraDireta q(db,
                    QStringLiteral("SELECT id, id_pessoa, id_imovel, descricao, %1, valor, valor_pago, forma_pagamento, "
                                   "id_contrato, id_cota, multa_cobrada FROM lancamentos%3 WHERE situacao = '%2' AND %1 "
                                   "BETWEEN ? AND ? AND id BETWEEN ? AND ?")
                        .arg(coluna, filtro.recebidos ? QStringLiteral("pago") : QStringLiteral("aberto"),
                             tudo ? QStringLiteral(" NOT INDEXED") : QString()));
    q.ligar(1, filtro.de);
    q.ligar(2, filtro.ate);
    q.ligar(3, de);
    q.ligar(4, ate);
    // Cada texto repetido (a data, "Aluguel 03/2025", a forma) lido uma vez
    QHash<QByteArray, int> indiceDaData, indiceDaDescricao, indiceDaForma;
    const auto indice = [&q](QHash<QByteArray, int> &vistos, QStringList &textos, int c) {
        const QByteArrayView b = q.bytes(c);
        const QByteArray k = QByteArray::fromRawData(b.data() ? b.data() : "", b.size());
        auto it = vistos.constFind(k);
        if (it == vistos.constEnd()) {
            textos.append(q.texto(c));
            it = vistos.insert(QByteArray(k.constData(), k.size()), int(textos.size()) - 1);
        }
        return *it;
    };
    QStringList textosDasDatas;
    parte.linhas.reserve(4096);
    while (q.proxima()) {
        Linha l;
        l.id = int(q.inteiro(0));
        l.pessoa = int(q.inteiro(1));
        l.imovel = int(q.inteiro(2));
        const qsizetype antes = textosDasDatas.size();
        l.indiceData = indice(indiceDaData, textosDasDatas, 4);
        if (textosDasDatas.size() != antes)
            parte.datas.push_back(DataLida{textosDasDatas.constLast(),
                                           QDate::fromString(textosDasDatas.constLast(), QStringLiteral("yyyy-MM-dd"))});
        const QDate data = parte.datas[size_t(l.indiceData)].data;
        l.valor = q.numero(5);
        if (filtro.recebidos) {
            l.recebido = true;
            const double pago = q.numero(6);
            l.total = pago;
            l.encargos = std::max(pago - l.valor, 0.0);
            l.forma = indice(indiceDaForma, parte.formas, 7);
        } else {
            Cobrancas::Calculo c;
            if (data.isValid() && filtro.hoje > data) {
                const Taxas t = taxas.de(int(q.inteiro(8)), int(q.inteiro(9)));
                c = Cobrancas::calcularCom(l.valor, data, t.multa, t.juros, filtro.hoje, q.inteiro(10) != 0);
            } else {
                c.total = l.valor;
            }
            if (filtro.soAtrasados && c.dias <= 0)
                continue;
            l.dias = c.dias;
            l.encargos = c.multa + c.juros;
            l.total = c.total;
            l.diasParaVencer = data.isValid() ? int(filtro.hoje.daysTo(data)) : 0;
        }
        l.descricao = indice(indiceDaDescricao, parte.descricoes, 3);
        parte.linhas.push_back(l);
    }
    parte.falhou = q.falhou();
}

CobrancasLista::Resumo CobrancasLista::carregar(const Filtro &filtro)
{
    Resumo resumo;
    beginResetModel();
    m_linhas.clear();
    m_ordem.clear();
    m_datas.clear();
    m_descricoes.clear();
    m_formas.clear();
    endResetModel();

    sqlite3 *principal =
        LeituraDireta::conexao(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
    TaxasDoAtraso taxas;
    if (!filtro.recebidos && !taxas.ler()) {
        resumo.falhou = true;
        return resumo;
    }
    qint64 menor = 0;
    qint64 maior = -1;
    {
        // Cada ponta na sua consulta: assim o SQLite vai direto a ela, sem ler a tabela
        LeituraDireta a(QStringLiteral("SELECT id FROM lancamentos ORDER BY id LIMIT 1"));
        LeituraDireta z(QStringLiteral("SELECT id FROM lancamentos ORDER BY id DESC LIMIT 1"));
        if (a.proxima() && z.proxima()) {
            menor = a.inteiro(0);
            maior = z.inteiro(0);
        }
        if (a.falhou() || z.falhou()) {
            resumo.falhou = true;
            return resumo;
        }
    }

    // As faixas de id (e as leituras das pessoas e dos imóveis) numa fila de tarefas que a linha da tela também
    // lê, na conexão dela, junto com poucos leitores de apoio, cada um na sua conexão só de leitura (num banco em
    // arquivo e fora de uma transação da conexão da tela: o que ela ainda não gravou as outras conexões não veem).
    // A linha da tela nunca fica parada à espera de um leitor que a máquina ocupada não deixa andar: ela pega a
    // próxima tarefa da fila até a fila acabar, e no fim só espera as tarefas que já estão sendo lidas. Com poucos
    // lançamentos, ou sem como abrir outra conexão, tudo na da tela.
    const QByteArray arquivo = principal ? QByteArray(sqlite3_db_filename(principal, "main")) : QByteArray();
    const bool paralelo = principal && !arquivo.isEmpty() && sqlite3_get_autocommit(principal) != 0;
    int partes = 1;
    if (paralelo)
        partes = int(std::clamp<qint64>((maior - menor + 1) / g_minimoPorParte, 1, kMaximoDeFaixas));
    std::vector<Parte> lidas(static_cast<size_t>(partes));
    const qint64 passo = (maior - menor + 1 + partes - 1) / partes;
    const auto faixa = [&](int i) {
        const qint64 de = menor + passo * i;
        return std::pair<qint64, qint64>(de, i == partes - 1 ? maior : de + passo - 1);
    };

    // Quem paga, na ordem alfabética da tela (a posição desempata as linhas de mesmo vencimento): a chave de
    // DbLocal::ordemAlfabetica feita aqui (o ORDER BY dela custava mais que a leitura), na mesma chave a ordem
    // da leitura
    QStringList nomes;
    QHash<qint64, int> pessoaDoId;
    bool pessoasFalhou = false;
    const auto lerPessoas = [&](sqlite3 *c) {
        struct Pessoa
        {
            qint64 id;
            QString nome;
            QByteArray chave;
            int lida;
        };
        std::vector<Pessoa> pessoas;
        LeituraDireta q(c, QStringLiteral("SELECT id, nome FROM pessoas"));
        while (q.proxima())
            pessoas.push_back(Pessoa{q.inteiro(0), q.texto(1), Pessoas::chaveAlfabetica(q.bytes(1)), int(pessoas.size())});
        pessoasFalhou = q.falhou();
        std::sort(pessoas.begin(), pessoas.end(), [](const Pessoa &x, const Pessoa &y) {
            const int r = x.chave.compare(y.chave);
            return r != 0 ? r < 0 : x.lida < y.lida;
        });
        pessoaDoId.reserve(qsizetype(pessoas.size()));
        nomes.reserve(qsizetype(pessoas.size()));
        for (Pessoa &p : pessoas) {
            pessoaDoId.insert(p.id, int(nomes.size()));
            nomes.append(std::move(p.nome));
        }
    };
    // A descrição de cada imóvel (a de Imoveis::descricao)
    QStringList imoveis;
    QHash<qint64, int> imovelDoId;
    bool imoveisFalhou = false;
    const auto lerImoveis = [&](sqlite3 *c) {
        LeituraDireta q(c, QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') "
                                          "FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo"));
        while (q.proxima()) {
            imovelDoId.insert(q.inteiro(0), int(imoveis.size()));
            imoveis.append(Imoveis::comporDescricao(q.texto(1), q.texto(2), q.texto(5), q.texto(3), q.texto(4)));
        }
        imoveisFalhou = q.falhou();
    };

    // As tarefas: as pessoas, os imóveis (as mais longas, primeiro) e cada faixa de id
    const int tarefas = 2 + partes;
    const auto fazer = [&](int tarefa, sqlite3 *c) {
        if (tarefa == 0)
            lerPessoas(c);
        else if (tarefa == 1)
            lerImoveis(c);
        else {
            const auto [de, ate] = faixa(tarefa - 2);
            lerParte(c, filtro, &taxas, de, ate, lidas[size_t(tarefa - 2)]);
        }
    };
    if (!paralelo || partes == 1) {
        for (int t = 0; t < tarefas; ++t)
            fazer(t, principal);
    } else {
        std::atomic<int> proxima{0};
        const auto filaVazia = [&proxima, tarefas]() { return proxima.load() >= tarefas; };
        std::vector<std::thread> leitores;
        const int apoio = int(std::min<qint64>({kMaximoDeLeitores, qint64(std::max(1u, std::thread::hardware_concurrency())) - 1,
                                                qint64(tarefas) - 1}));
        for (int k = 0; k < apoio; ++k)
            leitores.emplace_back([&]() {
                if (g_inicioDosLeitores)
                    g_inicioDosLeitores(filaVazia);
                if (filaVazia())
                    return;
                sqlite3 *c = conexoesDeLeitura().pegar(arquivo);
                if (!c)
                    return; // sem conexão própria: a linha da tela faz o que sobrar
                for (int t = proxima++; t < tarefas; t = proxima++)
                    fazer(t, c);
                conexoesDeLeitura().devolver(arquivo, c);
            });
        for (int t = proxima++; t < tarefas; t = proxima++)
            fazer(t, principal);
        for (std::thread &l : leitores)
            l.join();
    }
    resumo.falhou = pessoasFalhou || imoveisFalhou;
    for (const Parte &p : lidas)
        resumo.falhou = resumo.falhou || p.falhou;

    // Juntas na ordem dos ids: os ids trocados pelas posições nas listas, a busca, os totais; cada data,
    // descrição e forma uma vez nas listas da tela
    const QString busca = filtro.busca.trimmed();
    std::vector<char> pessoaCasa, imovelCasa;
    if (!busca.isEmpty()) {
        pessoaCasa.resize(size_t(nomes.size()));
        for (qsizetype i = 0; i < nomes.size(); ++i)
            pessoaCasa[size_t(i)] = nomes.at(i).contains(busca, Qt::CaseInsensitive);
        imovelCasa.resize(size_t(imoveis.size()));
        for (qsizetype i = 0; i < imoveis.size(); ++i)
            imovelCasa[size_t(i)] = imoveis.at(i).contains(busca, Qt::CaseInsensitive);
    }
    std::vector<Linha> linhas;
    if (!resumo.falhou) {
        size_t total = 0;
        for (const Parte &p : lidas)
            total += p.linhas.size();
        linhas.reserve(total);
        QHash<QString, int> indiceDaData, indiceDaDescricao, indiceDaForma;
        const auto juntar = [](const QStringList &daParte, QHash<QString, int> &vistos, QStringList &daTela) {
            std::vector<int> global(size_t(daParte.size()));
            for (qsizetype k = 0; k < daParte.size(); ++k) {
                auto it = vistos.constFind(daParte.at(k));
                if (it == vistos.constEnd()) {
                    daTela.append(daParte.at(k));
                    it = vistos.insert(daParte.at(k), int(daTela.size()) - 1);
                }
                global[size_t(k)] = *it;
            }
            return global;
        };
        for (Parte &p : lidas) {
            std::vector<int> datas(p.datas.size());
            for (size_t k = 0; k < p.datas.size(); ++k) {
                auto it = indiceDaData.constFind(p.datas[k].texto);
                if (it == indiceDaData.constEnd()) {
                    m_datas.push_back(p.datas[k]);
                    it = indiceDaData.insert(p.datas[k].texto, int(m_datas.size()) - 1);
                }
                datas[k] = *it;
            }
            const std::vector<int> descricoes = juntar(p.descricoes, indiceDaDescricao, m_descricoes);
            const std::vector<int> formas = juntar(p.formas, indiceDaForma, m_formas);
            for (Linha l : p.linhas) {
                l.pessoa = pessoaDoId.value(l.pessoa, -1);
                l.imovel = l.imovel >= 1 ? imovelDoId.value(l.imovel, -1) : -1;
                if (!busca.isEmpty() && !(l.pessoa >= 0 && pessoaCasa[size_t(l.pessoa)])
                    && !(l.imovel >= 0 && imovelCasa[size_t(l.imovel)]))
                    continue;
                l.indiceData = datas[size_t(l.indiceData)];
                l.descricao = descricoes[size_t(l.descricao)];
                if (l.recebido)
                    l.forma = formas[size_t(l.forma)];
                ++resumo.linhas;
                resumo.soma += l.total;
                if (l.dias > 0) {
                    ++resumo.atrasadas;
                    resumo.somaAtrasadas += l.total;
                }
                linhas.push_back(l);
            }
            p = Parte();
        }
    }
    std::vector<int> ordemDaConsulta; // as linhas lidas na ordem da consulta
    if (resumo.falhou) {
        linhas.clear();
        m_datas.clear();
        m_descricoes.clear();
        m_formas.clear();
        resumo = Resumo{0, 0, 0, 0, true};
    } else {
        // A ordem da consulta: em aberto por vencimento e pelo nome em ordem alfabética (a posição na leitura
        // das pessoas); recebidos pelo pagamento mais recente. As datas comparadas como o texto guardado.
        std::vector<int> seq(m_datas.size());
        for (size_t i = 0; i < seq.size(); ++i)
            seq[i] = int(i);
        std::sort(seq.begin(), seq.end(), [this](int a, int b) { return m_datas[size_t(a)].texto < m_datas[size_t(b)].texto; });
        std::vector<int> posicao(seq.size());
        for (size_t k = 0; k < seq.size(); ++k)
            posicao[size_t(seq[k])] = int(k);
        ordemDaConsulta.resize(linhas.size());
        for (size_t i = 0; i < ordemDaConsulta.size(); ++i)
            ordemDaConsulta[i] = int(i);
        // A chave (data, pessoa, posição na leitura) num inteiro só, ordenada sem comparar linhas; com números
        // grandes demais para caber, a comparação das linhas
        constexpr int bitsLinha = 22;
        constexpr int bitsPessoa = 21;
        const bool cabe = linhas.size() < (size_t(1) << bitsLinha) && size_t(nomes.size()) + 1 < (size_t(1) << bitsPessoa)
                          && seq.size() < (size_t(1) << (64 - bitsLinha - bitsPessoa));
        if (cabe) {
            const quint64 ultima = seq.empty() ? 0 : seq.size() - 1;
            std::vector<quint64> chaves(linhas.size());
            for (size_t i = 0; i < linhas.size(); ++i) {
                const Linha &l = linhas[i];
                const quint64 p = quint64(posicao[size_t(l.indiceData)]);
                const quint64 data = filtro.recebidos ? ultima - p : p;
                const quint64 pessoa = filtro.recebidos ? 0 : quint64(l.pessoa + 1);
                chaves[i] = (data << (bitsLinha + bitsPessoa)) | (pessoa << bitsLinha) | quint64(i);
            }
            std::sort(chaves.begin(), chaves.end());
            for (size_t i = 0; i < chaves.size(); ++i)
                ordemDaConsulta[i] = int(chaves[i] & ((quint64(1) << bitsLinha) - 1));
        } else if (filtro.recebidos) {
            std::stable_sort(ordemDaConsulta.begin(), ordemDaConsulta.end(), [&](int a, int b) {
                return posicao[size_t(linhas[size_t(a)].indiceData)] > posicao[size_t(linhas[size_t(b)].indiceData)];
            });
        } else {
            std::stable_sort(ordemDaConsulta.begin(), ordemDaConsulta.end(), [&](int a, int b) {
                const Linha &x = linhas[size_t(a)];
                const Linha &y = linhas[size_t(b)];
                const int da = posicao[size_t(x.indiceData)];
                const int db = posicao[size_t(y.indiceData)];
                return da != db ? da < db : x.pessoa < y.pessoa;
            });
        }
    }

    beginResetModel();
    m_nomes = std::move(nomes);
    m_imoveis = std::move(imoveis);
    m_linhas = std::move(linhas);
    m_ordem = std::move(ordemDaConsulta);
    endResetModel();
    return resumo;
}

bool CobrancasLista::anteriores(const QString &antes, const QString &hoje, int *quantos, double *soma)
{
    LeituraDireta q(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(valor), 0) FROM lancamentos "
                                   "WHERE situacao = 'aberto' AND vencimento < ? AND vencimento < ?"));
    q.ligar(1, antes);
    q.ligar(2, hoje);
    if (!q.proxima())
        return false;
    if (quantos)
        *quantos = int(q.inteiro(0));
    if (soma)
        *soma = q.numero(1);
    return true;
}

void CobrancasLista::definirCabecalho(int coluna, const QString &texto)
{
    if (coluna < 0 || coluna >= m_cabecalhos.size() || m_cabecalhos.at(coluna) == texto)
        return;
    m_cabecalhos[coluna] = texto;
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

int CobrancasLista::idDaLinha(int i) const
{
    return i >= 0 && size_t(i) < m_ordem.size() ? linha(i).id : 0;
}

int CobrancasLista::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(m_ordem.size()); }

int CobrancasLista::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(Colunas); }

QString CobrancasLista::textoDaSituacao(const Linha &l) const
{
    if (l.recebido)
        return QStringLiteral("✅ ") + Cobrancas::nomeDaForma(m_formas.value(l.forma));
    if (l.dias > 0)
        return QStringLiteral("⚠ em atraso");
    if (l.diasParaVencer == 0)
        return QStringLiteral("vence hoje");
    return QStringLiteral("vence em ") + textoDias(l.diasParaVencer);
}

QVariant CobrancasLista::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() < 0 || size_t(indice.row()) >= m_ordem.size())
        return QVariant();
    const Linha &l = linha(indice.row());
    const int coluna = indice.column();
    switch (papel) {
    case Qt::DisplayRole:
        switch (coluna) {
        case QuemPaga:
            return l.pessoa >= 0 ? m_nomes.at(l.pessoa) : QString();
        case Imovel:
            return l.imovel >= 0 ? m_imoveis.at(l.imovel) : QString();
        case Descricao:
            return m_descricoes.value(l.descricao);
        case Data:
            return Fmt::dataSqlBr(dataDe(l).texto);
        case Atraso:
            return l.dias > 0 ? textoDias(l.dias) : QString();
        case Valor:
            return dinheiro(l.valor);
        case Encargos:
            return dinheiro(l.encargos);
        case Total:
            return dinheiro(l.total);
        case Situacao:
            return textoDaSituacao(l);
        default:
            return QVariant();
        }
    case Qt::UserRole:
        return coluna == QuemPaga ? QVariant(l.id) : QVariant();
    case PapelChave:
        switch (coluna) {
        case Data:
            return dataDe(l).texto;
        case Atraso:
            return l.dias;
        case Valor:
            return l.valor;
        case Encargos:
            return l.encargos;
        case Total:
            return l.total;
        default:
            return QVariant();
        }
    case Qt::ForegroundRole:
        if (coluna == Situacao)
            return QColor(l.recebido ? kVerde : l.dias > 0 ? kVermelho : kAmbar);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (coluna == Valor || coluna == Encargos || coluna == Total)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CobrancasLista::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < m_cabecalhos.size())
        return m_cabecalhos.at(secao);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

Qt::ItemFlags CobrancasLista::flags(const QModelIndex &indice) const
{
    return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void CobrancasLista::sort(int coluna, Qt::SortOrder ordem)
{
    if (coluna < 0 || coluna >= Colunas)
        return;
    reordenar(m_ordem, [&]() { ordenarPor(coluna, ordem); });
}

void CobrancasLista::ordenarPor(int coluna, Qt::SortOrder ordem)
{
    // Os nomes e as descrições pela posição de cada um na ordem do português das listas (sem caixa, acento só no
    // empate, números pelo valor; iguais, a mesma posição). -1 (sem pessoa ou sem imóvel) é o texto vazio, antes
    // de todos.
    const auto posicoes = [](const QStringList &textos) {
        const std::vector<QStringView> vistas(textos.cbegin(), textos.cend());
        const std::vector<int> naOrdem = Agrupador::dasListas().posicoes(vistas);
        std::vector<int> posicao(naOrdem.size() + 1, 0);
        for (size_t i = 0; i < naOrdem.size(); ++i)
            posicao[i + 1] = textos.at(qsizetype(i)).isEmpty() ? 0 : naOrdem[i] + 1;
        return posicao;
    };
    // A situação ("vence em 3 dias", "⚠ em atraso") segue a ordem do texto como ele é
    const auto posicoesDoTexto = [](const QStringList &textos) {
        std::vector<int> seq(size_t(textos.size()));
        for (size_t i = 0; i < seq.size(); ++i)
            seq[i] = int(i);
        std::sort(seq.begin(), seq.end(), [&](int a, int b) { return textos.at(a) < textos.at(b); });
        std::vector<int> posicao(seq.size() + 1, 0);
        for (size_t k = 0; k < seq.size(); ++k)
            posicao[size_t(seq[k]) + 1] = int(k);
        return posicao;
    };
    // Toda coluna vai por uma chave contígua com a posição à vista para desempatar: o mesmo resultado da
    // ordenação estável, sem comparar linhas. As de texto, trocadas pela posição do texto.
    std::vector<int> chave;
    if (coluna == QuemPaga || coluna == Imovel || coluna == Descricao) {
        const std::vector<int> posicao = posicoes(coluna == QuemPaga ? m_nomes : coluna == Imovel ? m_imoveis : m_descricoes);
        chave.resize(m_linhas.size());
        for (size_t i = 0; i < m_linhas.size(); ++i) {
            const Linha &l = m_linhas[i];
            const int indice = coluna == QuemPaga ? l.pessoa : coluna == Imovel ? l.imovel : l.descricao;
            chave[i] = posicao[size_t(indice + 1)];
        }
    } else if (coluna == Situacao) {
        // Poucos textos diferentes em muitas linhas: cada um ordenado uma vez
        QHash<QString, int> vistos;
        QStringList diferentes;
        std::vector<int> doTexto(m_linhas.size());
        for (size_t i = 0; i < m_linhas.size(); ++i) {
            const QString t = textoDaSituacao(m_linhas[i]);
            auto it = vistos.constFind(t);
            if (it == vistos.constEnd()) {
                diferentes.append(t);
                it = vistos.insert(t, int(diferentes.size()) - 1);
            }
            doTexto[i] = *it;
        }
        const std::vector<int> posicao = posicoesDoTexto(diferentes);
        chave.resize(m_linhas.size());
        for (size_t i = 0; i < m_linhas.size(); ++i)
            chave[i] = posicao[size_t(doTexto[i] + 1)];
    }
    {
        std::vector<int> posicaoDaData;
        if (coluna == Data) {
            std::vector<int> seq(m_datas.size());
            for (size_t i = 0; i < seq.size(); ++i)
                seq[i] = int(i);
            std::sort(seq.begin(), seq.end(), [this](int a, int b) { return m_datas[size_t(a)].texto < m_datas[size_t(b)].texto; });
            posicaoDaData.resize(seq.size());
            for (size_t k = 0; k < seq.size(); ++k)
                posicaoDaData[size_t(seq[k])] = k > 0 && m_datas[size_t(seq[k])].texto == m_datas[size_t(seq[k - 1])].texto
                                                    ? posicaoDaData[size_t(seq[k - 1])]
                                                    : int(k);
        }
        const auto chaveDe = [&](int i) -> double {
            const Linha &l = m_linhas[size_t(i)];
            switch (coluna) {
            case QuemPaga:
            case Imovel:
            case Descricao:
            case Situacao:
                return chave[size_t(i)];
            case Data:
                return posicaoDaData[size_t(l.indiceData)];
            case Atraso:
                return l.dias;
            case Valor:
                return l.valor;
            case Encargos:
                return l.encargos;
            default:
                return l.total;
            }
        };
        const double sinal = ordem == Qt::AscendingOrder ? 1.0 : -1.0;
        std::vector<std::pair<double, int>> chaves(m_ordem.size());
        for (size_t k = 0; k < m_ordem.size(); ++k)
            chaves[k] = {sinal * chaveDe(m_ordem[k]) + 0.0, int(k)};
        std::sort(chaves.begin(), chaves.end());
        std::vector<int> nova(m_ordem.size());
        for (size_t k = 0; k < chaves.size(); ++k)
            nova[k] = m_ordem[size_t(chaves[k].second)];
        m_ordem = std::move(nova);
    }
}

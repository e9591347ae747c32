#include "lancamentos/CobrancasLista.h"

#include "lancamentos/Lancamentos.h"

#include "banco/LeituraDireta.h"
#include "comuns/Fmt.h"
#include "condominio/Condominio.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Cobrancas.h"

#include <QColor>
#include <QHash>
#include <QLocale>

#include <algorithm>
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

// As taxas de atraso de todos os contratos e o condomínio de cada cota, lidos uma vez por carga; a regra
// de cada condomínio só quando uma linha atrasada a pede (a mesma de Cobrancas::taxasDoAtraso)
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
        return !c.falhou() && !q.falhou();
    }
    Taxas de(int idContrato, int idCota)
    {
        if (idContrato > 0)
            return m_contratos.value(idContrato);
        if (idCota <= 0)
            return Taxas();
        const int grupo = m_grupoDaCota.value(idCota, 0);
        auto it = m_condominios.constFind(grupo);
        if (it == m_condominios.constEnd()) {
            const Condominio::Config regra = Condominio::config(grupo);
            it = m_condominios.insert(grupo, Taxas{regra.multa_pct, regra.juros_mes_pct});
        }
        return *it;
    }

private:
    QHash<int, Taxas> m_contratos;
    QHash<int, int> m_grupoDaCota;
    QHash<int, Taxas> m_condominios;
};

} // namespace

// A mesma ordem de DbLocal::ordemAlfabetica, feita aqui sem o SQL (que custava mais que a leitura): a
// primeira letra sem acento e minúscula, o resto em minúsculas (as do SQLite: só A-Z) com os acentos
// minúsculos trocados, e por fim o texto como está; cada parte comparada byte a byte, o nulo antes de tudo.
CobrancasLista::ChaveAlfabetica CobrancasLista::chaveAlfabetica(QByteArrayView nome, bool nulo)
{
    static const char *const primeira[][2] = {
        {"á", "a"}, {"à", "a"}, {"â", "a"}, {"ã", "a"}, {"Á", "a"}, {"À", "a"}, {"Â", "a"}, {"Ã", "a"},
        {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"É", "e"}, {"È", "e"}, {"Ê", "e"}, {"í", "i"}, {"Í", "i"},
        {"ó", "o"}, {"ò", "o"}, {"ô", "o"}, {"õ", "o"}, {"Ó", "o"}, {"Ò", "o"}, {"Ô", "o"}, {"Õ", "o"},
        {"ú", "u"}, {"ü", "u"}, {"Ú", "u"}, {"Ü", "u"}, {"ç", "c"}, {"Ç", "c"}};
    static const char *const resto[][2] = {{"á", "a"}, {"â", "a"}, {"ã", "a"}, {"é", "e"}, {"ê", "e"}, {"í", "i"},
                                           {"ó", "o"}, {"ô", "o"}, {"õ", "o"}, {"ú", "u"}, {"ç", "c"}};
    ChaveAlfabetica k;
    k.nulo = nulo;
    k.texto = QByteArray(nome.data(), nome.size());
    // TRIM do SQLite: só espaços
    qsizetype ini = 0;
    qsizetype fim = nome.size();
    while (ini < fim && nome[ini] == ' ')
        ++ini;
    while (fim > ini && nome[fim - 1] == ' ')
        --fim;
    const QByteArrayView e = nome.sliced(ini, fim - ini);
    if (e.isEmpty())
        return k;
    // O primeiro caractere (UTF-8: o byte de início e os de continuação)
    qsizetype n = 1;
    while (n < e.size() && (uchar(e[n]) & 0xC0) == 0x80)
        ++n;
    const QByteArrayView c1 = e.first(n);
    k.primeira = QByteArray(c1.data(), c1.size());
    bool trocada = false;
    for (const auto &par : primeira)
        if (c1 == QByteArrayView(par[0])) {
            k.primeira = par[1];
            trocada = true;
            break;
        }
    const auto minusculas = [](QByteArray &t) {
        for (char &ch : t)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
    };
    if (!trocada)
        minusculas(k.primeira);
    k.resto = QByteArray(e.sliced(n).data(), e.size() - n);
    minusculas(k.resto);
    for (const auto &par : resto)
        if (k.resto.contains(par[0]))
            k.resto.replace(par[0], par[1]);
    return k;
}

bool CobrancasLista::ChaveAlfabetica::operator<(const ChaveAlfabetica &o) const
{
    // Nulo e vazio têm as duas primeiras partes vazias; no texto, o nulo vem antes
    if (primeira != o.primeira)
        return primeira < o.primeira;
    if (resto != o.resto)
        return resto < o.resto;
    if (nulo != o.nulo)
        return nulo;
    return texto < o.texto;
}

CobrancasLista::CobrancasLista(QObject *parent)
    : QAbstractTableModel(parent),
      m_cabecalhos{QStringLiteral("Quem paga"), QStringLiteral("Imóvel"), QStringLiteral("Descrição"),
                   QStringLiteral("Vencimento"), QStringLiteral("Atraso"), QStringLiteral("Valor"),
                   QStringLiteral("Multa + juros"), QStringLiteral("Total"), QStringLiteral("Situação")}
{
}

// O texto de dinheiro das telas e documentos do livro mensal é um só
QString CobrancasLista::dinheiro(double valor) { return Lancamentos::dinheiro(valor); }

QString CobrancasLista::textoDias(int dias)
{
    return dias == 1 ? QStringLiteral("1 dia") : QStringLiteral("%1 dias").arg(dias);
}

CobrancasLista::Resumo CobrancasLista::carregar(const Filtro &filtro)
{
    Resumo resumo;
    std::vector<Linha> linhas;
    std::vector<int> ordemDaConsulta; // as linhas lidas na ordem da consulta
    beginResetModel();
    m_linhas.clear();
    m_ordem.clear();
    m_datas.clear();
    endResetModel();
    QStringList nomes;
    QStringList imoveis;

    // Quem paga: na ordem alfabética da tela (a posição desempata as linhas de mesmo vencimento)
    QHash<qint64, int> pessoaDoId;
    {
        struct Pessoa
        {
            qint64 id;
            QString nome;
            ChaveAlfabetica chave;
        };
        std::vector<Pessoa> pessoas;
        LeituraDireta q(QStringLiteral("SELECT id, nome FROM pessoas"));
        while (q.proxima())
            pessoas.push_back(Pessoa{q.inteiro(0), q.texto(1), chaveAlfabetica(q.bytes(1), q.nulo(1))});
        resumo.falhou = q.falhou();
        std::stable_sort(pessoas.begin(), pessoas.end(), [](const Pessoa &a, const Pessoa &b) { return a.chave < b.chave; });
        pessoaDoId.reserve(qsizetype(pessoas.size()));
        nomes.reserve(qsizetype(pessoas.size()));
        for (Pessoa &p : pessoas) {
            pessoaDoId.insert(p.id, int(nomes.size()));
            nomes.append(std::move(p.nome));
        }
    }
    // A descrição de cada imóvel (a de Imoveis::descricao), feita só para os que aparecem
    struct Unidade
    {
        QString identificacao, tipo, endereco, nr, grupo;
        int indice = -1;
    };
    QHash<qint64, Unidade> unidades;
    if (!resumo.falhou) {
        LeituraDireta q(QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') "
                                       "FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo"));
        while (q.proxima())
            unidades.insert(q.inteiro(0), Unidade{q.texto(1), q.texto(2), q.texto(3), q.texto(4), q.texto(5), -1});
        resumo.falhou = q.falhou();
    }
    TaxasDoAtraso taxas;
    if (!resumo.falhou && !filtro.recebidos)
        resumo.falhou = !taxas.ler();

    const QString busca = filtro.busca.trimmed();
    std::vector<signed char> pessoaCasa(size_t(nomes.size()), -1);
    std::vector<signed char> imovelCasa;
    const auto casa = [&busca](std::vector<signed char> &cache, int i, const QString &texto) {
        if (i < 0)
            return false;
        if (size_t(i) >= cache.size())
            cache.resize(size_t(i) + 1, -1);
        if (cache[size_t(i)] < 0)
            cache[size_t(i)] = texto.contains(busca, Qt::CaseInsensitive) ? 1 : 0;
        return cache[size_t(i)] == 1;
    };

    if (!resumo.falhou) {
        const QString coluna = filtro.recebidos ? QStringLiteral("pago_em") : QStringLiteral("vencimento");
        // Sem limite de datas a leitura é da tabela inteira: na ordem em que está gravada sai muito mais
        // rápido que pelo índice de vencimento (que salta pelo arquivo); a ordem é feita aqui depois
        const bool tudo = filtro.de <= QLatin1String("0000-01-01") && filtro.ate >= QLatin1String("9999-12-31");
        LeituraDireta q(QStringLiteral("SELECT id, id_pessoa, id_imovel, descricao, %1, valor, valor_pago, forma_pagamento, "
                                       "id_contrato, id_cota FROM lancamentos%3 WHERE situacao = '%2' AND %1 BETWEEN ? AND ?")
                            .arg(coluna, filtro.recebidos ? QStringLiteral("pago") : QStringLiteral("aberto"),
                                 tudo ? QStringLiteral(" NOT INDEXED") : QString()));
        q.ligar(1, filtro.de);
        q.ligar(2, filtro.ate);
        // Cada data guardada uma vez (texto, data lida e dias até hoje)
        QHash<QByteArray, int> indiceDaData;
        QHash<QByteArray, QString> descricoes;
        linhas.reserve(1024);
        while (q.proxima()) {
            Linha l;
            l.id = int(q.inteiro(0));
            l.pessoa = pessoaDoId.value(q.inteiro(1), -1);
            const qint64 idImovel = q.inteiro(2);
            if (idImovel >= 1) {
                auto it = unidades.find(idImovel);
                if (it != unidades.end()) {
                    if (it->indice < 0) {
                        it->indice = int(imoveis.size());
                        imoveis.append(Imoveis::comporDescricao(it->identificacao, it->tipo, it->grupo, it->endereco, it->nr));
                    }
                    l.imovel = it->indice;
                }
            }
            if (!busca.isEmpty() && !casa(pessoaCasa, l.pessoa, l.pessoa >= 0 ? nomes.at(l.pessoa) : QString())
                && !casa(imovelCasa, l.imovel, l.imovel >= 0 ? imoveis.at(l.imovel) : QString()))
                continue;
            const QByteArrayView bytes = q.bytes(4);
            const QByteArray chave = QByteArray::fromRawData(bytes.data() ? bytes.data() : "", bytes.size());
            auto d = indiceDaData.constFind(chave);
            if (d == indiceDaData.constEnd()) {
                DataLida nova;
                nova.texto = q.texto(4);
                nova.data = QDate::fromString(nova.texto, QStringLiteral("yyyy-MM-dd"));
                m_datas.push_back(nova);
                d = indiceDaData.insert(QByteArray(chave.constData(), chave.size()), int(m_datas.size()) - 1);
            }
            l.indiceData = *d;
            const QDate data = m_datas[size_t(l.indiceData)].data;
            l.valor = q.numero(5);
            if (filtro.recebidos) {
                l.recebido = true;
                const double pago = q.numero(6);
                l.total = pago;
                l.encargos = std::max(pago - l.valor, 0.0);
                l.forma = q.textoRepetido(7);
            } else {
                Cobrancas::Calculo c;
                if (data.isValid() && filtro.hoje > data) {
                    const Taxas t = taxas.de(int(q.inteiro(8)), int(q.inteiro(9)));
                    c = Cobrancas::calcularCom(l.valor, data, t.multa, t.juros, filtro.hoje);
                } else {
                    c.total = l.valor;
                }
                if (filtro.soAtrasados && c.dias <= 0)
                    continue;
                l.dias = c.dias;
                l.encargos = c.multa + c.juros;
                l.total = c.total;
                l.diasParaVencer = data.isValid() ? int(filtro.hoje.daysTo(data)) : 0;
                if (l.dias > 0) {
                    ++resumo.atrasadas;
                    resumo.somaAtrasadas += l.total;
                }
            }
            {
                // As descrições se repetem muito ("Aluguel 03/2025"): cada texto feito uma vez
                const QByteArrayView b = q.bytes(3);
                const QByteArray k = QByteArray::fromRawData(b.data() ? b.data() : "", b.size());
                auto t = descricoes.constFind(k);
                if (t == descricoes.constEnd())
                    t = descricoes.insert(QByteArray(k.constData(), k.size()), q.texto(3));
                l.descricao = *t;
            }
            ++resumo.linhas;
            resumo.soma += l.total;
            linhas.push_back(std::move(l));
        }
        if (q.falhou())
            resumo.falhou = true;
    }
    if (resumo.falhou) {
        linhas.clear();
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
        if (filtro.recebidos)
            std::stable_sort(ordemDaConsulta.begin(), ordemDaConsulta.end(), [&](int a, int b) {
                return posicao[size_t(linhas[size_t(a)].indiceData)] > posicao[size_t(linhas[size_t(b)].indiceData)];
            });
        else
            std::stable_sort(ordemDaConsulta.begin(), ordemDaConsulta.end(), [&](int a, int b) {
                const Linha &x = linhas[size_t(a)];
                const Linha &y = linhas[size_t(b)];
                const int da = posicao[size_t(x.indiceData)];
                const int db = posicao[size_t(y.indiceData)];
                return da != db ? da < db : x.pessoa < y.pessoa;
            });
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
        return QStringLiteral("✅ ") + Cobrancas::nomeDaForma(l.forma);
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
            return l.descricao;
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
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    std::vector<int> linhaAntes;
    linhaAntes.reserve(size_t(antes.size()));
    for (const QModelIndex &i : antes)
        linhaAntes.push_back(m_ordem[size_t(i.row())]);

    // Os textos comparados pela posição de cada um na ordem do texto (iguais, a mesma posição)
    const auto posicoes = [](const QStringList &textos) {
        std::vector<int> seq(size_t(textos.size()));
        for (size_t i = 0; i < seq.size(); ++i)
            seq[i] = int(i);
        std::sort(seq.begin(), seq.end(), [&](int a, int b) { return textos.at(a) < textos.at(b); });
        std::vector<int> posicao(seq.size() + 1, 0);
        // -1 (sem pessoa ou sem imóvel) é o texto vazio, que vem antes de todos
        int p = 1;
        for (size_t k = 0; k < seq.size(); ++k) {
            if (k > 0 && textos.at(seq[k]) != textos.at(seq[k - 1]))
                ++p;
            posicao[size_t(seq[k]) + 1] = textos.at(seq[k]).isEmpty() ? 0 : p;
        }
        return posicao;
    };
    std::vector<int> chave; // para as colunas de texto com poucas variações
    std::vector<QString> textos; // para a situação
    if (coluna == QuemPaga || coluna == Imovel) {
        const std::vector<int> posicao = posicoes(coluna == QuemPaga ? m_nomes : m_imoveis);
        chave.resize(m_linhas.size());
        for (size_t i = 0; i < m_linhas.size(); ++i)
            chave[i] = posicao[size_t((coluna == QuemPaga ? m_linhas[i].pessoa : m_linhas[i].imovel) + 1)];
    } else if (coluna == Situacao) {
        textos.resize(m_linhas.size());
        for (size_t i = 0; i < m_linhas.size(); ++i)
            textos[i] = textoDaSituacao(m_linhas[i]);
    }
    const auto menor = [&](int a, int b) {
        const Linha &x = m_linhas[size_t(a)];
        const Linha &y = m_linhas[size_t(b)];
        switch (coluna) {
        case QuemPaga:
        case Imovel:
            return chave[size_t(a)] < chave[size_t(b)];
        case Descricao:
            return x.descricao < y.descricao;
        case Data:
            return dataDe(x).texto < dataDe(y).texto;
        case Atraso:
            return x.dias < y.dias;
        case Valor:
            return x.valor < y.valor;
        case Encargos:
            return x.encargos < y.encargos;
        case Total:
            return x.total < y.total;
        default:
            return textos[size_t(a)] < textos[size_t(b)];
        }
    };
    // Estável sobre a ordem à vista: depois de cada carga é a da consulta
    if (ordem == Qt::AscendingOrder)
        std::stable_sort(m_ordem.begin(), m_ordem.end(), menor);
    else
        std::stable_sort(m_ordem.begin(), m_ordem.end(), [&](int a, int b) { return menor(b, a); });

    std::vector<int> posicaoNaVista(m_ordem.size());
    for (size_t i = 0; i < m_ordem.size(); ++i)
        posicaoNaVista[size_t(m_ordem[i])] = int(i);
    QModelIndexList depois;
    depois.reserve(antes.size());
    for (qsizetype k = 0; k < antes.size(); ++k)
        depois.append(index(posicaoNaVista[size_t(linhaAntes[size_t(k)])], antes.at(k).column()));
    changePersistentIndexList(antes, depois);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A lista do mês da tela de lançamentos e as mudanças de um lançamento avulso por vez.
#include "lancamentos/Lancamentos.h"
#include "comuns/Dinheiro.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "imoveis/Imoveis.h"
#include "pessoas/Pessoas.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString textoDoValor(double valor) { return QString::number(std::isfinite(valor) ? valor : 0.0, 'f', 2); }

bool falhou(QSqlQuery &q, QString *erro)
{
    if (erro) {
        const QString texto = ErroDoBanco::texto(q.lastError());
        *erro = texto.trimmed().isEmpty() ? QStringLiteral("o banco não gravou o lançamento") : texto;
    }
    return false;
}

} // namespace

namespace {

// Os textos que se repetem numa coluna (o nome de quem paga, o vencimento, "Aluguel 03/2025"): cada um feito uma vez,
// o mesmo texto compartilhado nas linhas; `posicao` diz em que ordem ele apareceu
class TextosRepetidos
{
public:
    // O texto da célula e a posição dele entre os diferentes (NULL é um à parte, antes de todos)
    QString texto(const LeituraDireta &q, int coluna, int *posicao = nullptr)
    {
        if (q.nulo(coluna)) {
            if (posicao)
                *posicao = -1;
            return QString();
        }
        const QByteArrayView b = q.bytes(coluna);
        const QByteArray chave = QByteArray::fromRawData(b.data() ? b.data() : "", b.size());
        auto it = m_vistos.constFind(chave);
        if (it == m_vistos.constEnd()) {
            m_textos.append(q.texto(coluna));
            m_bytes.push_back(QByteArray(chave.constData(), chave.size()));
            it = m_vistos.insert(m_bytes.back(), int(m_textos.size()) - 1);
        }
        if (posicao)
            *posicao = *it;
        return m_textos.at(*it);
    }
    const QStringList &textos() const { return m_textos; }
    const std::vector<QByteArray> &bytes() const { return m_bytes; }

private:
    QHash<QByteArray, int> m_vistos;
    QStringList m_textos;
    std::vector<QByteArray> m_bytes;
};

// A posição de cada um na ordem dada por `menor` (os iguais com a mesma posição), para ordenar as linhas por inteiros
template <class Menor>
std::vector<int> posicoesNaOrdem(int quantos, Menor menor)
{
    std::vector<int> seq(static_cast<size_t>(quantos));
    for (int i = 0; i < quantos; ++i)
        seq[size_t(i)] = i;
    std::sort(seq.begin(), seq.end(), menor);
    std::vector<int> posicao(static_cast<size_t>(quantos));
    for (size_t k = 0; k < seq.size(); ++k)
        posicao[size_t(seq[k])] = k > 0 && !menor(seq[k - 1], seq[k]) ? posicao[size_t(seq[k - 1])] : int(k);
    return posicao;
}

} // namespace

QList<Lancamentos::LinhaDoMes> Lancamentos::lancamentosDoMes(const QString &competencia)
{
    // Uma leitura só, com o nome de quem paga e o que a descrição do imóvel pede (a de Imoveis::descricao), sem uma
    // consulta por imóvel; a ordem alfabética é feita aqui, pela chave de Pessoas (a mesma de
    // DbLocal::ordemAlfabetica), calculada uma vez por nome
    LeituraDireta q(QStringLiteral("SELECT l.id, COALESCE(p.nome, ''), l.id_imovel, l.tipo, l.descricao, l.vencimento, l.valor, "
                                   "l.situacao, l.valor_pago, i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') "
                                   "FROM lancamentos l LEFT JOIN pessoas p ON p.id = l.id_pessoa LEFT JOIN imoveis i ON i.id = "
                                   "l.id_imovel AND l.id_imovel >= 1 LEFT JOIN grupos g ON g.id = i.id_grupo WHERE l.competencia = ?"));
    q.ligar(1, competencia);
    std::vector<LinhaDoMes> lidas;
    std::vector<std::pair<int, int>> chaveDaLinha; // o nome e o vencimento, pelas posições em que apareceram
    TextosRepetidos nomes, tipos, descricoes, vencimentos, situacoes;
    QHash<qint64, QString> imoveis;
    while (q.proxima()) {
        LinhaDoMes l;
        int nome = 0, vencimento = 0;
        l.id = q.inteiro(0);
        l.nome = nomes.texto(q, 1, &nome);
        l.id_imovel = q.inteiro(2);
        l.tipo = tipos.texto(q, 3);
        l.descricao = descricoes.texto(q, 4);
        l.vencimento = vencimentos.texto(q, 5, &vencimento);
        l.valor = q.numero(6);
        l.situacao = situacoes.texto(q, 7);
        l.valor_pago = q.numero(8);
        if (l.id_imovel >= 1 && !q.nulo(9)) {
            auto it = imoveis.constFind(l.id_imovel);
            if (it == imoveis.constEnd())
                it = imoveis.insert(l.id_imovel, Imoveis::comporDescricao(q.texto(10), q.texto(11), q.texto(14), q.texto(12), q.texto(13)));
            l.imovel = *it;
        }
        chaveDaLinha.emplace_back(nome, vencimento);
        lidas.push_back(std::move(l));
    }
    QList<LinhaDoMes> linhas;
    if (q.falhou())
        return linhas;

    // A ordem: o nome pela chave alfabética, depois o vencimento como o texto guardado (o nulo antes)
    std::vector<QByteArray> chaves;
    chaves.reserve(nomes.bytes().size());
    for (const QByteArray &n : nomes.bytes())
        chaves.push_back(Pessoas::chaveAlfabetica(QByteArrayView(n)));
    const std::vector<int> posicaoDoNome =
        posicoesNaOrdem(int(chaves.size()), [&chaves](int a, int b) { return chaves[size_t(a)] < chaves[size_t(b)]; });
    const std::vector<QByteArray> &datas = vencimentos.bytes();
    const std::vector<int> posicaoDaData =
        posicoesNaOrdem(int(datas.size()), [&datas](int a, int b) { return datas[size_t(a)] < datas[size_t(b)]; });
    std::vector<std::pair<std::pair<int, int>, int>> ordem(lidas.size());
    for (size_t i = 0; i < lidas.size(); ++i) {
        const auto [nome, vencimento] = chaveDaLinha[i];
        ordem[i] = {{nome < 0 ? -1 : posicaoDoNome[size_t(nome)], vencimento < 0 ? -1 : posicaoDaData[size_t(vencimento)]}, int(i)};
    }
    std::sort(ordem.begin(), ordem.end());
    linhas.reserve(qsizetype(lidas.size()));
    for (const auto &o : ordem)
        linhas.append(std::move(lidas[size_t(o.second)]));
    return linhas;
}

bool Lancamentos::emAtraso(const LinhaDoMes &linha, const QDate &hoje)
{
    if (linha.situacao == QLatin1String("pago") || linha.situacao == QLatin1String("cancelado"))
        return false;
    const QDate venc = QDate::fromString(linha.vencimento, QStringLiteral("yyyy-MM-dd"));
    return !venc.isValid() || venc < hoje;
}

Lancamentos::TotaisDoMes Lancamentos::totaisDoMes(const QList<LinhaDoMes> &linhas, const QDate &hoje)
{
    TotaisDoMes t;
    // Os vencimentos do mês são poucos: cada um lido uma vez
    QHash<QString, bool> passou;
    for (const LinhaDoMes &l : linhas) {
        const bool pago = l.situacao == QLatin1String("pago");
        const bool cancelado = l.situacao == QLatin1String("cancelado");
        if (pago)
            t.recebido += l.valor_pago;
        else if (!cancelado) {
            t.emAberto += l.valor;
            auto p = passou.constFind(l.vencimento);
            if (p == passou.constEnd())
                p = passou.insert(l.vencimento, emAtraso(l, hoje));
            if (*p)
                t.emAtraso += l.valor;
        }
        if (!cancelado) {
            ++t.quantos;
            t.total += l.valor;
        }
    }
    return t;
}

namespace {

// O lançamento que já não estava em aberto (pago, cancelado ou apagado, talvez em outro computador) não muda
bool mudouAlgum(const QSqlQuery &q, QString *erro)
{
    if (q.numRowsAffected() > 0)
        return true;
    if (erro)
        *erro = QStringLiteral("O lançamento não está mais em aberto (foi pago, cancelado ou apagado, talvez em outro "
                               "computador da rede).");
    return false;
}

} // namespace

bool Lancamentos::cancelarEmAberto(qint64 id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("lancamentos"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE lancamentos SET situacao = 'cancelado' WHERE id = ? AND situacao = 'aberto'"));
    q.addBindValue(id);
    if (!q.exec())
        return falhou(q, erro);
    return mudouAlgum(q, erro);
}

bool Lancamentos::excluirEmAberto(qint64 id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("lancamentos"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM lancamentos WHERE id = ? AND situacao = 'aberto'"));
    q.addBindValue(id);
    if (!q.exec())
        return falhou(q, erro);
    return mudouAlgum(q, erro);
}

bool Lancamentos::salvarAvulso(Lancamento &lancamento, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("lancamentos"), 2, erro))
        return false;
    const QString venc = lancamento.vencimento.isValid()
                             ? lancamento.vencimento.toString(QStringLiteral("yyyy-MM-dd"))
                             : QStringLiteral("");
    const QString descricao = lancamento.descricao.isNull() ? QStringLiteral("") : lancamento.descricao;
    QSqlQuery q;
    if (lancamento.id > 0) {
        // Pago, cancelado ou apagado enquanto o editor estava aberto (outro computador): nada muda, e não é
        // sucesso
        q.prepare(QStringLiteral("UPDATE lancamentos SET id_pessoa = ?, id_imovel = ?, tipo = ?, descricao = ?, valor = ?, "
                                 "vencimento = ? WHERE id = ? AND situacao = 'aberto'"));
        q.addBindValue(lancamento.id_pessoa);
        q.addBindValue(qMax<qint64>(0, lancamento.id_imovel));
        q.addBindValue(lancamento.tipo);
        q.addBindValue(descricao);
        q.addBindValue(textoDoValor(lancamento.valor));
        q.addBindValue(venc);
        q.addBindValue(lancamento.id);
        if (!q.exec())
            return falhou(q, erro);
        return mudouAlgum(q, erro);
    }
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("lancamentos"), &erroId);
    if (id <= 0) {
        if (erro)
            *erro = erroId.trimmed().isEmpty() ? QStringLiteral("não foi possível reservar o número do lançamento")
                                               : erroId;
        return false;
    }
    const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    q.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, tipo, descricao, valor, "
                             "vencimento, situacao, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'aberto', ?)"));
    q.addBindValue(id);
    q.addBindValue(lancamento.competencia);
    q.addBindValue(lancamento.id_pessoa);
    q.addBindValue(qMax<qint64>(0, lancamento.id_imovel));
    q.addBindValue(lancamento.tipo);
    q.addBindValue(descricao);
    q.addBindValue(textoDoValor(lancamento.valor));
    q.addBindValue(venc);
    q.addBindValue(agora);
    if (!q.exec())
        return falhou(q, erro);
    lancamento.id = id;
    lancamento.situacao = QStringLiteral("aberto");
    lancamento.criado_em = agora;
    return true;
}

QString Lancamentos::dinheiro(double valor)
{
    return Dinheiro::reais(valor);
}

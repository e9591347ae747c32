#include "loteamentos/Loteamentos.h"

#include "banco/LeituraDireta.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

// Ponto de extensão: o módulo de loteamentos chega depois. Aqui só a leitura que a ficha e a lista
// de imóveis e as vendas usam (lotes com a sua venda, situações, planta, desenho).

QString Loteamentos::Lote::situacao() const
{
    // Uma venda que não é desistência vale mais que a situação guardada
    if (idVenda > 0)
        return etapaVenda == QLatin1String("concluida") ? QStringLiteral("vendido") : QStringLiteral("negociacao");
    if (situacaoManual == QLatin1String("reservado") && reservadoAte.isValid() && reservadoAte < QDate::currentDate())
        return QStringLiteral("disponivel");
    return situacaoManual;
}

const QList<Loteamentos::Situacao> &Loteamentos::situacoes()
{
    static const QList<Situacao> lista = {
        {QStringLiteral("disponivel"), QStringLiteral("Disponível"), QColor(QStringLiteral("#2f9e44"))},
        {QStringLiteral("reservado"), QStringLiteral("Reservado"), QColor(QStringLiteral("#b08900"))},
        {QStringLiteral("aguardando"), QStringLiteral("Aguardando resposta"), QColor(QStringLiteral("#e8590c"))},
        {QStringLiteral("negociacao"), QStringLiteral("Em negociação"), QColor(QStringLiteral("#1c7ed6"))},
        {QStringLiteral("vendido"), QStringLiteral("Vendido"), QColor(QStringLiteral("#d64545"))},
        {QStringLiteral("indisponivel"), QStringLiteral("Indisponível"), QColor(QStringLiteral("#868e96"))}};
    return lista;
}

Loteamentos::Situacao Loteamentos::situacao(const QString &chave)
{
    for (const Situacao &s : situacoes())
        if (s.chave == chave)
            return s;
    return situacoes().first();
}

namespace {

const char *const sqlLotes = "SELECT i.id, i.id_grupo, l.quadra, COALESCE(l.lote, i.identificacao), i.area_terreno_m2, i.frente_m, "
                             "l.fundos_m, l.declividade_pct, i.caracteristicas, l.valor, l.situacao, l.reservado_ate, "
                             "l.id_interessado, l.observacoes, l.mapa_x, l.mapa_y, l.id_imovel "
                             "FROM imoveis i LEFT JOIN lote_dados l ON l.id_imovel = i.id WHERE %1";

Loteamentos::Lote loteDa(const LeituraDireta &q)
{
    Loteamentos::Lote l;
    l.id = int(q.inteiro(0));
    l.idGrupo = int(q.inteiro(1));
    l.quadra = q.texto(2);
    l.lote = q.texto(3);
    l.area = q.numero(4);
    l.frente = q.numero(5);
    l.fundos = q.numero(6);
    if (!q.nulo(7))
        l.declividade = q.numero(7);
    l.caracteristicas = q.texto(8);
    l.valor = q.numero(9);
    const QString situacao = q.texto(10);
    if (!situacao.isEmpty())
        l.situacaoManual = situacao;
    l.reservadoAte = QDate::fromString(q.texto(11), QStringLiteral("yyyy-MM-dd"));
    l.idInteressado = int(q.inteiro(12));
    l.observacoes = q.texto(13);
    if (!q.nulo(14))
        l.mapaX = q.numero(14);
    if (!q.nulo(15))
        l.mapaY = q.numero(15);
    return l;
}

// Ordem do loteamento: quadra (texto mais curto antes; mesmo tamanho, letra a letra), depois o lote
// (como número quando os dois são inteiros)
void ordenarLotes(QList<Loteamentos::Lote> &lista)
{
    std::stable_sort(lista.begin(), lista.end(), [](const Loteamentos::Lote &a, const Loteamentos::Lote &b) {
        if (a.quadra.size() != b.quadra.size())
            return a.quadra.size() < b.quadra.size();
        if (a.quadra != b.quadra)
            return a.quadra < b.quadra;
        bool okA = false, okB = false;
        const qlonglong na = a.lote.toLongLong(&okA);
        const qlonglong nb = b.lote.toLongLong(&okB);
        if (okA && okB)
            return na < nb;
        return a.lote < b.lote;
    });
}

} // namespace

bool Loteamentos::ehLoteamento(int idGrupo)
{
    if (idGrupo <= 0)
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tipo FROM grupos WHERE id = ?"));
    q.addBindValue(idGrupo);
    return q.exec() && q.next() && q.value(0).toString() == QLatin1String("loteamento");
}

QList<Loteamentos::Lote> Loteamentos::lotes(int idGrupo)
{
    QList<Lote> lista;
    LeituraDireta q(QString::fromLatin1(sqlLotes).arg(QStringLiteral("i.id_grupo = ? AND i.ativo = 1")), {idGrupo});
    while (q.proxima())
        lista << loteDa(q);
    // A venda de cada lote numa consulta só: a concluída, senão a mais nova que não é desistência
    QHash<int, qsizetype> posicao;
    for (qsizetype i = 0; i < lista.size(); ++i)
        posicao.insert(lista.at(i).id, i);
    LeituraDireta v(QStringLiteral("SELECT v.id_imovel, v.id, v.etapa, v.id_comprador FROM vendas v WHERE v.etapa <> 'desistencia' "
                                   "AND v.id_imovel IN (SELECT id FROM imoveis WHERE id_grupo = ? AND ativo = 1) "
                                   "ORDER BY v.id_imovel, CASE WHEN v.etapa = 'concluida' THEN 0 ELSE 1 END, v.id DESC"),
                    {idGrupo});
    while (v.proxima()) {
        const auto it = posicao.constFind(int(v.inteiro(0)));
        if (it == posicao.constEnd())
            continue;
        Lote &l = lista[*it];
        if (l.idVenda > 0)
            continue; // a primeira de cada lote é a que vale
        l.idVenda = v.inteiro(1);
        l.etapaVenda = v.texto(2);
        l.idComprador = int(v.inteiro(3));
    }
    ordenarLotes(lista);
    return lista;
}

Loteamentos::Lote Loteamentos::carregar(int idImovel)
{
    // O imóvel como lote, ativo ou não; sem os dados de lote o valor fica 0
    LeituraDireta q(QString::fromLatin1(sqlLotes).arg(QStringLiteral("i.id = ?")), {idImovel});
    if (!q.proxima())
        return Lote();
    Lote l = loteDa(q);
    LeituraDireta v(QStringLiteral("SELECT id, etapa, id_comprador FROM vendas WHERE id_imovel = ? AND etapa <> 'desistencia' "
                                   "ORDER BY CASE WHEN etapa = 'concluida' THEN 0 ELSE 1 END, id DESC LIMIT 1"),
                    {idImovel});
    if (v.proxima()) {
        l.idVenda = v.inteiro(0);
        l.etapaVenda = v.texto(1);
        l.idComprador = int(v.inteiro(2));
    }
    return l;
}

std::vector<Loteamentos::LoteNaLista> Loteamentos::lotesNaLista()
{
    std::vector<LoteNaLista> lotes;
    // Só as colunas que a lista usa (a quadra e o lote para a ordem, a situação e a reserva)
    LeituraDireta q(QStringLiteral("SELECT i.id, i.id_grupo, l.quadra, COALESCE(l.lote, i.identificacao), l.situacao, l.reservado_ate "
                                   "FROM imoveis i LEFT JOIN lote_dados l ON l.id_imovel = i.id WHERE i.id_grupo IN "
                                   "(SELECT id FROM grupos WHERE tipo = 'loteamento') AND i.ativo = 1 ORDER BY i.id_grupo, i.id"));
    // A quadra e o lote de cada um (só para a ordem), lado a lado num texto só
    struct Chave
    {
        qsizetype quadra, tamanhoQuadra, lote, tamanhoLote;
        bool numero;
        qlonglong valor;
    };
    QString textos;
    std::vector<Chave> chaves;
    const QList<Situacao> &lista = situacoes();
    const QDate hoje = QDate::currentDate();
    while (q.proxima()) {
        LoteNaLista l;
        l.id = int(q.inteiro(0));
        l.idGrupo = int(q.inteiro(1));
        // Como em Lote::situacao(): sem código é disponível; a reserva vencida volta a disponível
        QString codigo = q.bytes(4).isEmpty() ? QStringLiteral("disponivel") : q.texto(4);
        if (codigo == QLatin1String("reservado")) {
            const QDate ate = QDate::fromString(q.texto(5), QStringLiteral("yyyy-MM-dd"));
            if (ate.isValid() && ate < hoje)
                codigo = QStringLiteral("disponivel");
        }
        l.situacao = -1;
        for (int i = 0; i < lista.size(); ++i)
            if (lista.at(i).chave == codigo)
                l.situacao = i;
        Chave k{textos.size(), 0, 0, 0, false, 0};
        textos += q.texto(2);
        k.tamanhoQuadra = textos.size() - k.quadra;
        k.lote = textos.size();
        textos += q.texto(3);
        k.tamanhoLote = textos.size() - k.lote;
        k.valor = QStringView(textos).mid(k.lote, k.tamanhoLote).toLongLong(&k.numero);
        lotes.push_back(l);
        chaves.push_back(k);
    }
    // A ordem de ordenarLotes dentro de cada loteamento
    const QStringView t(textos);
    std::vector<int> ordem(lotes.size());
    for (size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = int(i);
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        if (lotes[size_t(a)].idGrupo != lotes[size_t(b)].idGrupo)
            return lotes[size_t(a)].idGrupo < lotes[size_t(b)].idGrupo;
        const Chave &ka = chaves[size_t(a)], &kb = chaves[size_t(b)];
        if (ka.tamanhoQuadra != kb.tamanhoQuadra)
            return ka.tamanhoQuadra < kb.tamanhoQuadra;
        const QStringView qa = t.mid(ka.quadra, ka.tamanhoQuadra), qb = t.mid(kb.quadra, kb.tamanhoQuadra);
        if (qa != qb)
            return qa.compare(qb) < 0;
        if (ka.numero && kb.numero)
            return ka.valor < kb.valor;
        return t.mid(ka.lote, ka.tamanhoLote).compare(t.mid(kb.lote, kb.tamanhoLote)) < 0;
    });
    std::vector<LoteNaLista> ordenados;
    ordenados.reserve(lotes.size());
    for (const int i : ordem)
        ordenados.push_back(lotes[size_t(i)]);
    return ordenados;
}

Loteamentos::Loteamento Loteamentos::carregarLoteamento(int idGrupo)
{
    Loteamento l;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT g.id, g.nome, g.cidade, g.uf, COALESCE(p.matricula, ''), COALESCE(p.imagem_b64, '') <> '', "
                             "(SELECT COUNT(*) FROM imoveis i WHERE i.id_grupo = g.id AND i.ativo = 1) FROM grupos g "
                             "LEFT JOIN loteamento_planta p ON p.id_grupo = g.id WHERE g.id = ? AND g.tipo = 'loteamento' AND g.ativo = 1"));
    q.addBindValue(idGrupo);
    if (!q.exec() || !q.next())
        return l;
    l.id = q.value(0).toInt();
    l.nome = q.value(1).toString();
    l.cidade = q.value(2).toString();
    l.uf = q.value(3).toString();
    l.matricula = q.value(4).toString();
    l.temPlanta = q.value(5).toInt() == 1;
    l.lotes = q.value(6).toInt();
    return l;
}

QList<int> Loteamentos::lotesSemVenda(int idGrupo)
{
    QList<int> ids;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT i.id FROM imoveis i WHERE i.id_grupo = ? AND i.ativo = 1 "
                             "AND NOT EXISTS (SELECT 1 FROM vendas v WHERE v.id_imovel = i.id)"));
    q.addBindValue(idGrupo);
    if (q.exec())
        while (q.next())
            ids << q.value(0).toInt();
    return ids;
}

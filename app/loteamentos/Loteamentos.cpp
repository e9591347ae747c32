/*
 * Reads, orders, saves and clears the lots of a subdivision, and keeps its site plan as a base64
 * JPEG in the database. Reading goes through one SELECT text and loteDa, which turns a row into a
 * Lote; the sale found for the lot is then added, because situacao() puts it above the stored
 * situation. Saving goes through salvar, which normalises quadra and number, refuses duplicates
 * and hands the row to Gravacao inside a transaction. Sorting goes through chaveAntes, so the full
 * lists and the light list agree on the order. Deleting checks each lot again inside the
 * transaction before removing it.
 */
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LotesNoBanco.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "usuarios/Usuarios.h"

#include <QBuffer>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTransform>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

// Os loteamentos e os seus lotes: situações, leitura e gravação, a planta, a planilha e a limpeza.
// O desenho (contornos e fundo) está em LoteamentosDesenho.cpp.

QString Loteamentos::Lote::situacao() const
{
    // Uma venda que não é desistência vale mais que a situação guardada
    if (idVenda > 0)
        return etapaVenda == QLatin1String("concluida") ? QStringLiteral("vendido") : QStringLiteral("negociacao");
    // The comparison is strict, so a reservation still holds on its last day: with reservadoAte on
    // the 10th the lot is reserved on the 10th and available on the 11th. A reservation without a
    // valid date doesn't expire. The stored situation isn't changed, only the answer.
    if (situacaoManual == QLatin1String("reservado") && reservadoAte.isValid() && reservadoAte < QDate::currentDate())
        return QStringLiteral("disponivel");
    return situacaoManual;
}

// The order of this list carries meaning: the first entry is the fallback of situacao(chave), and
// lotesNaLista() stores positions in this list as the situation of a lot. The keys are the texts
// stored in lote_dados.situacao.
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

// A linear search by key. An unknown or empty key gives the first entry, "disponivel", so callers
// always get a name and a colour to show.
Loteamentos::Situacao Loteamentos::situacao(const QString &chave)
{
    for (const Situacao &s : situacoes())
        if (s.chave == chave)
            return s;
    return situacoes().first();
}

namespace LotesNoBanco {

// loteDa reads these columns by position, so a column added or moved here has to be matched there.
// The LEFT JOIN keeps properties that have no lote_dados row yet, and an empty lot number falls
// back to the identification of the property. The %1 takes the condition, whose values are bound
// by the caller.
const char *const sqlLotes = "SELECT i.id, i.id_grupo, l.quadra, COALESCE(NULLIF(l.lote, ''), i.identificacao), i.area_terreno_m2, i.frente_m, "
                             "l.fundos_m, l.declividade_pct, i.caracteristicas, l.valor, l.situacao, l.reservado_ate, "
                             "l.id_interessado, l.observacoes, l.mapa_x, l.mapa_y, l.id_imovel "
                             "FROM imoveis i LEFT JOIN lote_dados l ON l.id_imovel = i.id WHERE %1";

// Turns the current row of sqlLotes into a Lote. The sale fields aren't filled here; lotes() and
// carregar() add them afterwards, and until then situacao() answers from the stored situation
// alone.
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
    // A NULL leaves the value the struct starts with, so "not filled in" stays distinct from a
    // slope of 0. The same holds for the two map coordinates below, where 0 is a valid position at
    // the edge of the plan.
    if (!q.nulo(7))
        l.declividade = q.numero(7);
    l.caracteristicas = q.texto(8);
    l.valor = q.numero(9);
    const QString situacao = q.texto(10);
    // Without a lote_dados row, or with an empty situation, the struct keeps its initial
    // situation.
    if (!situacao.isEmpty())
        l.situacaoManual = situacao;
    // An empty or malformed text gives an invalid QDate, which situacao() reads as a reservation
    // with no end date.
    l.reservadoAte = QDate::fromString(q.texto(11), QStringLiteral("yyyy-MM-dd"));
    l.idInteressado = int(q.inteiro(12));
    l.observacoes = q.texto(13);
    if (!q.nulo(14))
        l.mapaX = q.numero(14);
    if (!q.nulo(15))
        l.mapaY = q.numero(15);
    return l;
}

// The gate that the writing methods pass through first: level 2 or higher on "imoveis". Here erro
// may be null.
bool podeAlterar(QString *erro)
{
    if (Usuarios::nivel(QStringLiteral("imoveis")) >= 2)
        return true;
    if (erro)
        *erro = Loteamentos::textoSemPermissao();
    return false;
}

// Writes the canonical forms back into the lot, so what is saved is what outroComAChave compares.
// The second check is needed because a text can vanish when normalised: a quadra typed as just
// "Quadra" isn't blank, but becomes empty once the word is removed. The fields may already be
// changed when it returns false, which is why salvar restores them. erro must not be null.
bool conferirQuadraELote(Loteamentos::Lote &lote, QString *erro)
{
    if (!lote.quadra.trimmed().isEmpty() && !lote.lote.trimmed().isEmpty()) {
        lote.quadra = Loteamentos::normalizarQuadra(lote.quadra);
        lote.lote = Loteamentos::normalizarLote(lote.lote);
        if (!lote.quadra.isEmpty() && !lote.lote.isEmpty())
            return true;
    }
    *erro = QStringLiteral("Preencha a quadra e o número do lote.");
    return false;
}

namespace {

// Negative means "not filled in" in memory and NULL in the database, so 0 is stored as a real
// value. The null carries the Double type for the binding.
QVariant ouNulo(double v) { return v < 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v); }

QString naoGravou(const QSqlQuery &q) { return QStringLiteral("Não foi possível gravar o lote: ") + ErroDoBanco::texto(q.lastError()); }

} // namespace

// Prepares the three statements once, so one Gravacao can save many lots by just binding new
// values. The update part of the lote_dados statement leaves out mapa_x and mapa_y on purpose of
// its effect: saving an existing lot doesn't move its mark, which marcarNoMapa changes. The
// coordinates in the lot count only when the lote_dados row is created.
Gravacao::Gravacao(const QSqlDatabase &db)
    : m_inserir(db), m_atualizar(db), m_dados(db)
{
    m_inserir.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, cidade, uf, area_m2, area_terreno_m2, "
                                     "frente_m, caracteristicas, ativo) VALUES (?, ?, 'terreno', ?, ?, ?, ?, ?, ?, ?, 1)"));
    m_atualizar.prepare(QStringLiteral("UPDATE imoveis SET identificacao = ?, area_m2 = ?, area_terreno_m2 = ?, frente_m = ?, "
                                       "caracteristicas = ? WHERE id = ?"));
    m_dados.prepare(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, declividade_pct, fundos_m, valor, situacao, reservado_ate, "
                                   "id_interessado, observacoes, mapa_x, mapa_y) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                   "ON CONFLICT(id_imovel) DO UPDATE SET quadra = excluded.quadra, lote = excluded.lote, "
                                   "declividade_pct = excluded.declividade_pct, fundos_m = excluded.fundos_m, valor = excluded.valor, "
                                   "situacao = excluded.situacao, reservado_ate = excluded.reservado_ate, "
                                   "id_interessado = excluded.id_interessado, observacoes = excluded.observacoes"));
}

// Writes the property first and its lot data second. An id below 1 means a new lot, inserted with
// idNovo; otherwise idNovo, cidade and uf are ignored. As two tables are written, the caller must
// hold a transaction, and must restore lote.id on failure, since it is set before the second
// write. Quadra and number must already be canonical.
bool Gravacao::gravar(Loteamentos::Lote &lote, qint64 idNovo, const QString &cidade, const QString &uf, QString *erro)
{
    const QString caracteristicas = lote.caracteristicas.trimmed();
    // Binds by position from 0, so each list must follow the order of the question marks in its
    // statement. Binding replaces the values left from the previous lot.
    auto ligar = [](QSqlQuery &q, std::initializer_list<QVariant> valores) {
        int i = 0;
        for (const QVariant &v : valores)
            q.bindValue(i++, v);
    };
    if (lote.id < 1) {
        // The area goes in twice because the property keeps it in both area_m2 and
        // area_terreno_m2; the update below does the same so the two stay equal.
        ligar(m_inserir, {idNovo, lote.idGrupo, lote.titulo(), cidade, uf, lote.area, lote.area, lote.frente, caracteristicas});
        if (!m_inserir.exec()) {
            *erro = naoGravou(m_inserir);
            return false;
        }
        lote.id = int(idNovo);
    } else {
        ligar(m_atualizar, {lote.titulo(), lote.area, lote.area, lote.frente, caracteristicas, lote.id});
        if (!m_atualizar.exec()) {
            *erro = naoGravou(m_atualizar);
            return false;
        }
        if (m_atualizar.numRowsAffected() < 1) {
            // O imóvel sumiu (apagado em outro computador): nada de dados de lote para um imóvel que não existe
            *erro = QStringLiteral("Não foi possível gravar o lote: ele não existe mais (foi apagado em outro computador?).");
            return false;
        }
    }
    // What is stored depends on the situation: the date goes with "reservado" alone, and the
    // person with "reservado", "aguardando" or "vendido". Moving a lot from reserved to available
    // therefore clears both the date and the person, which also matters to podeSair, as it refuses
    // a lot with a person attached.
    const bool reservado = lote.situacaoManual == QLatin1String("reservado");
    const bool comPessoa = reservado || lote.situacaoManual == QLatin1String("aguardando") || lote.situacaoManual == QLatin1String("vendido");
    const QVariant data = reservado && lote.reservadoAte.isValid() ? QVariant(lote.reservadoAte.toString(QStringLiteral("yyyy-MM-dd")))
                                                                   : QVariant(QMetaType(QMetaType::QString));
    ligar(m_dados, {lote.id, lote.quadra, lote.lote, ouNulo(lote.declividade), lote.fundos, lote.valor, lote.situacaoManual, data,
                    comPessoa ? lote.idInteressado : 0, lote.observacoes.trimmed(), ouNulo(lote.mapaX), ouNulo(lote.mapaY)});
    if (!m_dados.exec()) {
        *erro = naoGravou(m_dados);
        return false;
    }
    return true;
}

} // namespace LotesNoBanco

namespace {

using LotesNoBanco::loteDa;
using LotesNoBanco::sqlLotes;

// A ordem do loteamento sobre pedaços de texto (a lista de imóveis ordena sem criar um QString por lote)
struct ChaveDoLote
{
    // Views over text owned by someone else, so a key must not outlive the strings it was made
    // from.
    QStringView quadra;
    QStringView lote;
    bool inteiro = false;
    int numero = 0;
};

// Base 10 is fixed, so a leading zero doesn't mean octal: "07" gives inteiro true and numero 7.
// For "1A" the conversion fails, inteiro is false and numero is 0, which chaveAntes then doesn't
// look at.
ChaveDoLote chaveDo(QStringView quadra, QStringView lote)
{
    ChaveDoLote k{quadra, lote, false, 0};
    k.numero = lote.toInt(&k.inteiro, 10);
    return k;
}

// Accepts just 0 to 9. QChar::isDigit would also accept the digits of other scripts, and the
// comparison of digit runs below relies on the plain codes.
bool ehDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Os textos como as listas de unidades os ordenam: os números pelo valor ("Lote 2" antes de "Lote 10", "2A" antes
// de "10A"), as letras sem a caixa; no empate (07 e 7, a e A), pelo texto. Uma ordem fraca estrita: comparar um
// número com uma letra é comparar o primeiro dígito com ela
int compararNatural(QStringView a, QStringView b)
{
    // i and j move separately, because equal numbers can have different lengths: after "07" and
    // "7" they stand at different positions.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (ehDigito(a.at(i)) && ehDigito(b.at(j))) {
            // Finds the end of each run of digits. The runs are compared as text and never
            // converted, so a very long number can't overflow.
            qsizetype fa = i, fb = j;
            while (fa < a.size() && ehDigito(a.at(fa)))
                ++fa;
            while (fb < b.size() && ehDigito(b.at(fb)))
                ++fb;
            // Sem os zeros da frente, o mais comprido é o maior; do mesmo tamanho, algarismo a algarismo
            qsizetype ia = i, ib = j;
            // Stops one digit before the end of the run, so "000" keeps a single "0" instead of
            // becoming empty.
            while (ia < fa - 1 && a.at(ia) == QLatin1Char('0'))
                ++ia;
            while (ib < fb - 1 && b.at(ib) == QLatin1Char('0'))
                ++ib;
            // With "Lote 007" and "Lote 10" the runs left are "7" and "10", of lengths 1 and 2, so
            // the first comes before. With "12" and "15" the lengths match and the text comparison
            // decides.
            if (fa - ia != fb - ib)
                return fa - ia < fb - ib ? -1 : 1;
            if (const int c = a.sliced(ia, fa - ia).compare(b.sliced(ib, fb - ib)); c != 0)
                return c;
            // The numbers are worth the same, so both sides jump past their whole run, leading
            // zeros included, and the comparison goes on with what follows.
            i = fa;
            j = fb;
            continue;
        }
        // Reached when at least one side isn't a digit. Folding the case makes "a" and "A" equal
        // here; the difference is left to the last line of the function.
        const char32_t ca = a.at(i).toCaseFolded().unicode(), cb = b.at(j).toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is the beginning of the other, and the shorter comes first: "2" before "2A".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Decides between texts that differ just in case or leading zeros. The result is 0 only for
    // identical texts, so distinct lots get a fixed order.
    return a.compare(b);
}

// Quadra: a mais curta antes, depois letra a letra. Lote: os inteiros antes, entre si pelo valor (e pelo
// texto no empate, "07" e "7"); os outros entre si na ordem das unidades (os números dentro deles pelo
// valor). Uma ordem fraca estrita também quando números e textos se misturam numa quadra (9, 10, 1A).
bool chaveAntes(const ChaveDoLote &a, const ChaveDoLote &b)
{
    // Comparing the length first puts numbered quadras in numeric order without converting them:
    // "9" comes before "10", and "Z" before "AA".
    if (a.quadra.size() != b.quadra.size())
        return a.quadra.size() < b.quadra.size();
    if (const int c = a.quadra.compare(b.quadra); c != 0)
        return c < 0;
    // A whole number comes before a mixed text whatever its value, so 9, 10 and 1A stay in that
    // order. Mixing the two rules in one comparison could give 1A < 9 < 10 < 1A in some lists, and
    // the sort needs an order without cycles.
    if (a.inteiro != b.inteiro)
        return a.inteiro;
    if (a.inteiro && a.numero != b.numero)
        return a.numero < b.numero;
    if (a.inteiro)
        return a.lote.compare(b.lote) < 0;
    return compararNatural(a.lote, b.lote) < 0;
}

void ordenarLotes(QList<Loteamentos::Lote> &lista)
{
    // The keys are built for each comparison because they point into the strings of the lots,
    // which the sort moves around. Being stable, it leaves lots with equal keys in the order the
    // query gave.
    std::stable_sort(lista.begin(), lista.end(), [](const Loteamentos::Lote &a, const Loteamentos::Lote &b) {
        return chaveAntes(chaveDo(a.quadra, a.lote), chaveDo(b.quadra, b.lote));
    });
}

} // namespace

// Fills the list with the active lots of the group, already sorted, without their sales. The
// output is all or nothing: an error halfway through the rows empties it, so a partial list isn't
// taken for the whole subdivision. erro may be null.
bool LotesNoBanco::lerLotes(const QSqlDatabase &db, int idGrupo, QList<Loteamentos::Lote> *lotes, QString *erro)
{
    lotes->clear();
    LeituraDireta q(db, QString::fromLatin1(sqlLotes).arg(QStringLiteral("i.id_grupo = ? AND i.ativo = 1")), {idGrupo});
    while (q.proxima())
        *lotes << loteDa(q);
    if (q.falhou()) {
        lotes->clear();
        if (erro)
            *erro = q.erro();
        return false;
    }
    ordenarLotes(*lotes);
    return true;
}

// A query that fails answers false, like a group that doesn't exist or has another type. Inactive
// groups of this type still count.
bool Loteamentos::ehLoteamento(int idGrupo)
{
    if (idGrupo <= 0)
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tipo FROM grupos WHERE id = ?"));
    q.addBindValue(idGrupo);
    return q.exec() && q.next() && q.value(0).toString() == QLatin1String("loteamento");
}

// Joins two reads: the sorted lots, then their sales matched by id. A failed read of the lots
// gives an empty list, with no message.
QList<Loteamentos::Lote> Loteamentos::lotes(int idGrupo)
{
    QList<Lote> lista;
    LotesNoBanco::lerLotes(QSqlDatabase::database(), idGrupo, &lista, nullptr);
    // A venda de cada lote numa consulta só: a concluída, senão a mais nova que não é desistência
    QHash<int, qsizetype> posicao;
    // The map holds positions, so it has to be filled after the sorting and stays valid as long as
    // the list isn't reordered.
    for (qsizetype i = 0; i < lista.size(); ++i)
        posicao.insert(lista.at(i).id, i);
    // The ordering does the choosing: for a lot with sale 5 concluded and sale 9 still open, sale
    // 5 comes first and is kept. With sales 5 and 9 both open, 9 comes first.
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
    return lista;
}

Loteamentos::Lote Loteamentos::carregar(int idImovel)
{
    // O imóvel como lote, ativo ou não; sem os dados de lote o valor fica 0
    LeituraDireta q(QString::fromLatin1(sqlLotes).arg(QStringLiteral("i.id = ?")), {idImovel});
    // A missing property gives an empty Lote; apagarLotes recognises it by its id being below 1.
    if (!q.proxima())
        return Lote();
    Lote l = loteDa(q);
    // Same choice of sale as in lotes(), so one lot loaded alone and the same lot in the list show
    // the same situation. Both orderings must change together.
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

// The light version for long lists: the active lots of every subdivision in one query, without
// building a Lote for each. The situation comes from the stored code and the reservation date;
// sales aren't consulted here.
std::vector<Loteamentos::LoteNaLista> Loteamentos::lotesNaLista()
{
    std::vector<LoteNaLista> lotes;
    // Só as colunas que a lista usa (a quadra e o lote para a ordem, a situação e a reserva)
    LeituraDireta q(QStringLiteral("SELECT i.id, i.id_grupo, l.quadra, COALESCE(NULLIF(l.lote, ''), i.identificacao), l.situacao, l.reservado_ate "
                                   "FROM imoveis i LEFT JOIN lote_dados l ON l.id_imovel = i.id WHERE i.id_grupo IN "
                                   "(SELECT id FROM grupos WHERE tipo = 'loteamento') AND i.ativo = 1 ORDER BY i.id_grupo, i.id"));
    // A quadra e o lote de cada um (só para a ordem), lado a lado num texto só
    struct Chave
    {
        // Offsets and not views, because textos grows while the rows are read and its buffer can
        // move, which would leave earlier views dangling.
        qsizetype quadra, tamanhoQuadra, lote, tamanhoLote;
    };
    QString textos;
    std::vector<Chave> chaves;
    const QList<Situacao> &lista = situacoes();
    // Read once, so the whole list is judged against the same day even if midnight passes during
    // the read.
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
        // The position in situacoes(), or -1 for a code that isn't in the list. This differs from
        // situacao(chave), which turns an unknown key into the first entry.
        l.situacao = -1;
        for (int i = 0; i < lista.size(); ++i)
            if (lista.at(i).chave == codigo)
                l.situacao = i;
        // For a first lot with quadra "A" and number "12", textos becomes "A12" and the key is
        // quadra 0 with size 1, lote 1 with size 2. The next lot starts at 3.
        Chave k{textos.size(), 0, 0, 0};
        textos += q.texto(2);
        k.tamanhoQuadra = textos.size() - k.quadra;
        k.lote = textos.size();
        textos += q.texto(3);
        k.tamanhoLote = textos.size() - k.lote;
        lotes.push_back(l);
        chaves.push_back(k);
    }
    // A ordem de ordenarLotes dentro de cada loteamento
    const QStringView t(textos);
    // Sorts positions instead of the lots, so lotes and chaves stay side by side and a position
    // finds both. The view over textos is taken before this and holds because the text no longer
    // grows.
    std::vector<int> ordem(lotes.size());
    for (size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = int(i);
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        // The subdivision comes first, so lots of the same group stay together and chaveAntes
        // compares lots within one group.
        if (lotes[size_t(a)].idGrupo != lotes[size_t(b)].idGrupo)
            return lotes[size_t(a)].idGrupo < lotes[size_t(b)].idGrupo;
        const Chave &ka = chaves[size_t(a)], &kb = chaves[size_t(b)];
        return chaveAntes(chaveDo(t.mid(ka.quadra, ka.tamanhoQuadra), t.mid(ka.lote, ka.tamanhoLote)),
                          chaveDo(t.mid(kb.quadra, kb.tamanhoQuadra), t.mid(kb.lote, kb.tamanhoLote)));
    });
    std::vector<LoteNaLista> ordenados;
    ordenados.reserve(lotes.size());
    for (const int i : ordem)
        ordenados.push_back(lotes[size_t(i)]);
    return ordenados;
}

// Gives an empty Loteamento when the query fails or the group is missing, inactive or of another
// type. The query returns whether the plan exists rather than the image, which can run to
// megabytes of base64.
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


// --- Formas canônicas, ordem e título ---

bool Loteamentos::antes(const QString &quadraA, const QString &loteA, const QString &quadraB, const QString &loteB)
{
    // The same order as the lists, for callers that have only the texts. The keys live just for
    // this call, while the four strings exist.
    return chaveAntes(chaveDo(quadraA, loteA), chaveDo(quadraB, loteB));
}

// Uppercase comes first because the patterns are in capitals. "qd. 3" becomes "QD. 3" and then
// "3"; "Quadra b" becomes "B". The result can be empty when the text held just the prefix.
QString Loteamentos::normalizarQuadra(const QString &quadra)
{
    static const QRegularExpression palavra(QStringLiteral("^QUADRA\\s*"));
    static const QRegularExpression abreviada(QStringLiteral("^QD\\.?\\s*"));
    QString q = quadra.trimmed().toUpper();
    q.remove(palavra);
    q.remove(abreviada);
    return q.trimmed();
}

// "lote 007" becomes "LOTE 007", then "007", and the conversion to a number drops the zeros: "7".
// "lote 12a" isn't a number and stays "12A". A number too large for an int also stays as text,
// zeros included.
QString Loteamentos::normalizarLote(const QString &lote)
{
    static const QRegularExpression palavra(QStringLiteral("^LOTE\\s*"));
    QString l = lote.trimmed().toUpper();
    l.remove(palavra);
    l = l.trimmed();
    bool inteiro = false;
    const int n = l.toInt(&inteiro, 10);
    return inteiro ? QString::number(n) : l;
}

// This is also the identification written to the property by Gravacao. With quadra "3" and number
// "7" it gives "Quadra 3 - Lote 7"; without a quadra, just the number.
QString Loteamentos::Lote::titulo() const
{
    if (quadra.isEmpty())
        return lote;
    return QStringLiteral("Quadra %1 - Lote %2").arg(quadra, lote);
}

QString Loteamentos::contarNaSituacao(qint64 quantos, const Situacao &situacao)
{
    // O plural de cada nome (os de duas palavras só mudam na primeira, e "aguardando" e "em negociação" não mudam)
    static const QHash<QString, QString> plurais = {{QStringLiteral("disponivel"), QStringLiteral("disponíveis")},
                                                    {QStringLiteral("reservado"), QStringLiteral("reservados")},
                                                    {QStringLiteral("aguardando"), QStringLiteral("aguardando resposta")},
                                                    {QStringLiteral("negociacao"), QStringLiteral("em negociação")},
                                                    {QStringLiteral("vendido"), QStringLiteral("vendidos")},
                                                    {QStringLiteral("indisponivel"), QStringLiteral("indisponíveis")}};
    const QString singular = situacao.nome.toLower();
    // A key missing from the table uses the singular for both forms, so a new situation still gets
    // a readable count.
    return Fmt::contagem(quantos, singular, plurais.value(situacao.chave, singular));
}

// "negociacao" is left out because it comes from an open sale, through Lote::situacao(), and isn't
// chosen by hand. "vendido" stays, for lots sold without a sale record.
QList<Loteamentos::Situacao> Loteamentos::situacoesManuais()
{
    QList<Situacao> lista;
    for (const Situacao &s : situacoes())
        if (s.chave != QLatin1String("negociacao"))
            lista << s;
    return lista;
}

QString Loteamentos::textoSemPermissao() { return QStringLiteral("O seu usuário pode só ver os imóveis (e os loteamentos)."); }

namespace {

// Local time, with the parts from largest to smallest so that the texts sort by date.
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Values are bound in the order of the question marks. The query belongs to the caller, who can
// read its rows or its lastError() after a failure.
bool executar(QSqlQuery &q, const QString &sql, const QVariantList &valores)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

using LotesNoBanco::podeAlterar;

// O lote ativo do loteamento com esta quadra e número (formas canônicas), tirando o próprio; 0 sem ele
int outroComAChave(int idGrupo, const QString &quadra, const QString &lote, int idProprio)
{
    // The inner JOIN leaves out lots with no lote_dados row, as they have no stored quadra and
    // number to compare. The result is 0 both without a match and when the query fails.
    QSqlQuery q;
    if (!executar(q,
                  QStringLiteral("SELECT i.id FROM imoveis i JOIN lote_dados l ON l.id_imovel = i.id WHERE i.id_grupo = ? "
                                 "AND i.ativo = 1 AND l.quadra = ? AND l.lote = ? AND i.id <> ? LIMIT 1"),
                  {idGrupo, quadra, lote, idProprio})
        || !q.next())
        return 0;
    return q.value(0).toInt();
}

// Os ids (dentre os dados) com algum registro ligado: contrato, cota, lançamento, venda (qualquer etapa),
// anúncio, chamado, contas, histórico ou interesse de um interessado, lote guardado para alguém, documento.
// As mesmas conferências da exclusão de um imóvel, numa consulta só por loteamento.
const char *const sqlLigados =
    "SELECT i.id FROM imoveis i WHERE %1 AND ("
    "EXISTS (SELECT 1 FROM contratos x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM cotas x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM lancamentos x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM vendas x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM anuncios x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM chamados x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM contas_pagar x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM contas_pagar_recorrentes x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM crm_atividades x WHERE x.id_imovel = i.id) OR "
    "EXISTS (SELECT 1 FROM crm_interessados x WHERE x.id_imovel_interesse = i.id) OR "
    "EXISTS (SELECT 1 FROM lote_dados x WHERE x.id_imovel = i.id AND x.id_interessado > 0) OR "
    "EXISTS (SELECT 1 FROM documentos_emitidos x WHERE x.contexto = 'imovel' AND x.id_registro = i.id))";

// Falso também quando a consulta falha (então nada é dado como livre)
bool ligados(const QString &onde, const QVariantList &valores, QSet<int> *ids)
{
    // The condition must refer to the property as i, the alias used inside sqlLigados. Found ids
    // are added to the set, which isn't emptied first.
    QSqlQuery q;
    if (!executar(q, QString::fromLatin1(sqlLigados).arg(onde), valores))
        return false;
    while (q.next())
        ids->insert(q.value(0).toInt());
    return true;
}

// The test on the person isn't covered by the situation: a reservation that expired yesterday
// already reads as "disponivel", but its person is still stored, so the lot stays. The records in
// other tables are checked apart, by ligados.
bool podeSair(const Loteamentos::Lote &l)
{
    const QString s = l.situacao();
    return (s == QLatin1String("disponivel") || s == QLatin1String("indisponivel")) && l.idVenda == 0 && l.idInteressado == 0;
}

} // namespace

// --- Loteamentos ---

QList<Loteamentos::Loteamento> Loteamentos::lista()
{
    // A failed query gives an empty list, the same as having no subdivisions. Like
    // carregarLoteamento, it asks whether the plan exists without bringing the image.
    QList<Loteamento> lista;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT g.id, g.nome, g.cidade, g.uf, (SELECT COUNT(*) FROM imoveis i WHERE i.id_grupo = g.id AND i.ativo = 1), "
                               "COALESCE(p.imagem_b64, '') <> '', COALESCE(p.matricula, '') FROM grupos g "
                               "LEFT JOIN loteamento_planta p ON p.id_grupo = g.id WHERE g.tipo = 'loteamento' AND g.ativo = 1 ORDER BY ")
                + DbLocal::ordemAlfabetica(QStringLiteral("g.nome"))))
        return lista;
    while (q.next()) {
        Loteamento l;
        l.id = q.value(0).toInt();
        l.nome = q.value(1).toString();
        l.cidade = q.value(2).toString();
        l.uf = q.value(3).toString();
        l.lotes = q.value(4).toInt();
        l.temPlanta = q.value(5).toInt() == 1;
        l.matricula = q.value(6).toString();
        lista << l;
    }
    return lista;
}

// Returns the id of the new group, or 0 with the reason in erro, which must not be null. The name
// is checked before the transaction opens.
int Loteamentos::criar(const QString &nome, const QString &cidade, const QString &uf, const QString &matricula, QString *erro)
{
    if (!podeAlterar(erro))
        return 0;
    if (nome.trimmed().isEmpty()) {
        *erro = QStringLiteral("Dê um nome ao loteamento.");
        return 0;
    }
    // As duas linhas (o grupo e a matrícula) juntas ou nenhuma
    Transacao t;
    if (!t.ok()) {
        *erro = QStringLiteral("Não foi possível gravar o loteamento: ") + t.erro();
        return 0;
    }
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("grupos"), &erroId);
    if (id < 1) {
        *erro = QStringLiteral("Não foi possível gravar o loteamento: ") + erroId;
        return 0;
    }
    QSqlQuery q;
    // simplified() trims the ends and joins inner spaces, so "  Jardim   Sul " is stored as
    // "Jardim Sul". The state is kept in capitals.
    if (!executar(q, QStringLiteral("INSERT INTO grupos (id, tipo, nome, cidade, uf, ativo) VALUES (?, 'loteamento', ?, ?, ?, 1)"),
                  {id, nome.simplified(), cidade.simplified(), uf.trimmed().toUpper()})) {
        *erro = QStringLiteral("Não foi possível gravar o loteamento: ") + ErroDoBanco::texto(q.lastError());
        return 0;
    }
    // If the id already has a plan row, just the registration number is replaced and the image
    // stays.
    QSqlQuery p;
    if (!executar(p,
                  QStringLiteral("INSERT INTO loteamento_planta (id_grupo, matricula, alterado_em) VALUES (?, ?, ?) "
                                 "ON CONFLICT(id_grupo) DO UPDATE SET matricula = excluded.matricula"),
                  {id, matricula.trimmed(), agora()})) {
        *erro = QStringLiteral("Não foi possível gravar o loteamento: ") + ErroDoBanco::texto(p.lastError());
        return 0;
    }
    if (!t.confirmar()) {
        *erro = QStringLiteral("Não foi possível gravar o loteamento: ") + t.erro();
        return 0;
    }
    return int(id);
}

// On success the lot comes back with its canonical quadra and number and, if new, its id. On
// failure it comes back with the id, quadra and number it had, so the caller can correct and try
// again with the same object.
bool Loteamentos::salvar(Lote &lote, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    const int idAntes = lote.id;
    const QString quadraAntes = lote.quadra, loteAntes = lote.lote;
    Transacao t;
    if (!t.ok()) {
        *erro = QStringLiteral("Não foi possível gravar o lote: ") + t.erro();
        return false;
    }
    // The steps after this can change the three fields before something fails. Without putting the
    // id back, a new lot whose write was undone would look like an existing one, and the next
    // attempt would update a row that isn't there.
    auto falhar = [&]() {
        t.desfazer();
        lote.id = idAntes;
        lote.quadra = quadraAntes;
        lote.lote = loteAntes;
        return false;
    };
    // A mesma quadra e número noutro lote do loteamento (nas formas canônicas: "qd 3"/"lote 007" é 3/7)
    const int outro = outroComAChave(lote.idGrupo, normalizarQuadra(lote.quadra), normalizarLote(lote.lote), lote.id);
    if (outro > 0) {
        *erro = QStringLiteral("Já existe este lote (") + carregar(outro).titulo() + QStringLiteral(") no loteamento.");
        return falhar();
    }
    // Comes after the duplicate search, which works on normalised copies; this is the point where
    // the lot itself starts to change.
    if (!LotesNoBanco::conferirQuadraELote(lote, erro))
        return falhar();
    // An existing lot skips this and passes 0 and empty city and state, which the update in
    // Gravacao doesn't use. A new one takes the city and state from its subdivision.
    qint64 idNovo = 0;
    Loteamento grupo;
    if (lote.id < 1) {
        grupo = carregarLoteamento(lote.idGrupo);
        QString erroId;
        idNovo = DbLocal::novoId(QStringLiteral("imoveis"), &erroId);
        if (idNovo < 1) {
            *erro = QStringLiteral("Não foi possível gravar o lote: ") + erroId;
            return falhar();
        }
    }
    LotesNoBanco::Gravacao gravacao(QSqlDatabase::database());
    if (!gravacao.gravar(lote, idNovo, grupo.cidade, grupo.uf, erro))
        return falhar();
    if (!t.confirmar()) {
        *erro = QStringLiteral("Não foi possível gravar o lote: ") + t.erro();
        return falhar();
    }
    return true;
}

// x and y are fractions of the width and height of the plan, from 0 to 1, so the mark doesn't
// depend on the size of the image. A negative value removes the mark.
bool Loteamentos::marcarNoMapa(int idImovel, double x, double y, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    // -1 becomes NULL, while 1.02, from a click just past the border, becomes 1.
    auto coordenada = [](double v) { return v < 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(std::clamp(v, 0.0, 1.0)); };
    // O lote ainda sem os dados de lote ganha a linha deles com o número que ele já mostrava (a identificação):
    // uma linha só com a marca esconderia o número e o título do lote
    QSqlQuery q;
    if (!executar(q,
                  QStringLiteral("INSERT INTO lote_dados (id_imovel, lote, mapa_x, mapa_y) SELECT id, identificacao, ?, ? FROM imoveis "
                                 "WHERE id = ? ON CONFLICT(id_imovel) DO UPDATE SET mapa_x = excluded.mapa_x, mapa_y = excluded.mapa_y"),
                  {coordenada(x), coordenada(y), idImovel})) {
        *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // The row comes from a SELECT on imoveis, so a property that no longer exists inserts nothing
    // and raises no SQL error; the count of rows is what reveals it.
    if (q.numRowsAffected() < 1) {
        *erro = QStringLiteral("O lote não existe mais (foi apagado em outro computador?).");
        return false;
    }
    return true;
}

QString Loteamentos::nomeDoInteressado(int id)
{
    if (id <= 0)
        return QString();
    QSqlQuery q;
    if (!executar(q, QStringLiteral("SELECT nome FROM crm_interessados WHERE id = ?"), {id}) || !q.next())
        return QString();
    return q.value(0).toString();
}

// People whose stage is closed or lost go to the end and get " (encerrado)" after the name; inside
// each half the order is alphabetical. A failed query gives an empty list.
QList<QPair<int, QString>> Loteamentos::interessados()
{
    QList<QPair<int, QString>> lista;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT id, nome, etapa IN ('fechado', 'perdido') FROM crm_interessados ORDER BY "
                               "CASE WHEN etapa IN ('fechado', 'perdido') THEN 1 ELSE 0 END, ")
                + DbLocal::ordemAlfabetica(QStringLiteral("nome"))))
        return lista;
    while (q.next())
        lista.append({q.value(0).toInt(), q.value(1).toString() + (q.value(2).toInt() == 1 ? QStringLiteral(" (encerrado)") : QString())});
    return lista;
}

// --- A planta ---

bool Loteamentos::salvarPlanta(int idGrupo, const QImage &imagem, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    if (imagem.isNull()) {
        *erro = QStringLiteral("A imagem da planta está vazia.");
        return false;
    }
    QImage img = imagem;
    // Limits the longer side and keeps the proportion: 6000 × 3000 becomes 4000 × 2000. Smaller
    // images aren't enlarged.
    if (std::max(img.width(), img.height()) > 4000)
        img = img.scaled(4000, 4000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency, so the image goes to a format without an alpha channel before
    // encoding.
    img = img.convertToFormat(QImage::Format_RGB32);
    auto codificar = [](const QImage &i, int qualidade) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        i.save(&buffer, "JPG", qualidade);
        return bytes;
    };
    // Counted in bytes of JPEG. Base64 uses 4 characters for 3 bytes, so a file at the limit takes
    // 3413336 characters in the database.
    const qsizetype limite = 2560000;
    QByteArray jpeg;
    // Stops at the first quality that fits, so the best of the four is kept. If none fits, jpeg
    // leaves the loop holding the one of quality 50.
    for (const int qualidade : {80, 70, 60, 50}) {
        jpeg = codificar(img, qualidade);
        if (jpeg.size() <= limite)
            break;
    }
    if (jpeg.size() > limite) {
        // Reduzida para caber em 3000 × 3000, nunca aumentada: a planta que já cabe fica com o JPEG de
        // qualidade 50 (o mesmo tamanho em qualidade 60 só sairia maior)
        if (std::max(img.width(), img.height()) > 3000) {
            img = img.scaled(3000, 3000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            jpeg = codificar(img, 60);
        }
    }
    // A failed encoding gives zero bytes, which passes the size test above as if it fitted, so it
    // has to be caught here before an empty plan replaces the stored one.
    if (jpeg.isEmpty()) {
        *erro = QStringLiteral("Não foi possível gravar a planta: a imagem não virou JPEG.");
        return false;
    }
    QSqlQuery q;
    // The width and height are those of the image after any reduction. The update doesn't touch
    // the registration number, which lives in the same row.
    if (!executar(q,
                  QStringLiteral("INSERT INTO loteamento_planta (id_grupo, imagem_b64, largura, altura, alterado_em) VALUES (?, ?, ?, ?, ?) "
                                 "ON CONFLICT(id_grupo) DO UPDATE SET imagem_b64 = excluded.imagem_b64, largura = excluded.largura, "
                                 "altura = excluded.altura, alterado_em = excluded.alterado_em"),
                  {idGrupo, QString::fromLatin1(jpeg.toBase64()), img.width(), img.height(), agora()})) {
        *erro = QStringLiteral("Não foi possível gravar a planta: ") + ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

// Gives a null image for no row, no plan, invalid base64 or bytes that aren't a JPEG; girarPlanta
// treats them alike as having no plan.
QImage Loteamentos::planta(int idGrupo)
{
    QSqlQuery q;
    if (!executar(q, QStringLiteral("SELECT imagem_b64 FROM loteamento_planta WHERE id_grupo = ?"), {idGrupo}) || !q.next())
        return QImage();
    const QString texto = q.value(0).toString();
    if (texto.isEmpty())
        return QImage();
    // The strict option refuses a text with a foreign character, where the default decoding would
    // skip it and hand over damaged bytes.
    const auto decodificado = QByteArray::fromBase64Encoding(texto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return QImage();
    return QImage::fromData(*decodificado, "JPG");
}

bool Loteamentos::girarPlanta(int idGrupo, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    const QImage atual = planta(idGrupo);
    if (atual.isNull()) {
        *erro = QStringLiteral("O loteamento ainda não tem planta.");
        return false;
    }
    // The image and the marks must turn together: saving just one of them would leave the marks
    // pointing at other lots.
    Transacao t;
    if (!t.ok()) {
        *erro = t.erro();
        return false;
    }
    // A positive angle turns clockwise on the screen, and the formula in the UPDATE below depends
    // on that direction.
    const QImage girada = atual.transformed(QTransform().rotate(90), Qt::FastTransformation);
    if (!salvarPlanta(idGrupo, girada, erro))
        return false;
    QSqlQuery q;
    // A mark at (0.2, 0.1), near the top left, goes to (0.9, 0.2), near the top right. The right
    // side of an UPDATE reads the old values of the row, so the two columns swap without a
    // temporary one. Lots without a mark are skipped.
    if (!executar(q,
                  QStringLiteral("UPDATE lote_dados SET mapa_x = 1 - mapa_y, mapa_y = mapa_x WHERE mapa_x IS NOT NULL "
                                 "AND id_imovel IN (SELECT id FROM imoveis WHERE id_grupo = ?)"),
                  {idGrupo})) {
        *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    if (!t.confirmar()) {
        *erro = t.erro();
        return false;
    }
    return true;
}

// --- Limpeza ---

bool Loteamentos::limparDesenho(int idGrupo, int *removidos, QString *erro)
{
    *removidos = 0;
    if (!podeAlterar(erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        *erro = QStringLiteral("Não foi possível apagar o contorno: ") + t.erro();
        return false;
    }
    QSqlQuery q;
    if (!executar(q, QStringLiteral("DELETE FROM lote_contorno WHERE id_imovel IN (SELECT id FROM imoveis WHERE id_grupo = ?)"), {idGrupo})) {
        *erro = QStringLiteral("Não foi possível apagar o contorno: ") + ErroDoBanco::texto(q.lastError());
        return false;
    }
    // Kept in a variable and handed out after the commit, so a failure reports 0 removed.
    // numRowsAffected() can be -1 when the count is unknown, which the max below turns into 0.
    const int n = q.numRowsAffected();
    QSqlQuery d;
    if (!executar(d, QStringLiteral("DELETE FROM loteamento_desenho WHERE id_grupo = ?"), {idGrupo})) {
        *erro = QStringLiteral("Não foi possível apagar o desenho: ") + ErroDoBanco::texto(d.lastError());
        return false;
    }
    if (!t.confirmar()) {
        *erro = QStringLiteral("Não foi possível apagar o desenho: ") + t.erro();
        return false;
    }
    *removidos = std::max(0, n);
    return true;
}

// The lots that may be deleted, by two filters: podeSair on the lot itself and ligados for records
// in other tables. If the second query fails the list is empty, so an unanswered check doesn't
// offer a lot for deletion.
QList<int> Loteamentos::lotesSemVenda(int idGrupo)
{
    QList<int> ids;
    QSet<int> comRegistro;
    if (!ligados(QStringLiteral("i.id_grupo = ? AND i.ativo = 1"), {idGrupo}, &comRegistro))
        return ids;
    for (const Lote &l : lotes(idGrupo))
        if (podeSair(l) && !comRegistro.contains(l.id))
            ids << l.id;
    return ids;
}

// A lot that can't go is skipped and counted in mantidos, and the others proceed. A database error
// is different: the method returns false and both counts stay 0, since they are filled after the
// commit. mantidos may be null.
bool Loteamentos::apagarLotes(const QList<int> &ids, int *apagados, QString *erro, int *mantidos)
{
    *apagados = 0;
    if (mantidos)
        *mantidos = 0;
    if (!podeAlterar(erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        *erro = QStringLiteral("Não foi possível apagar o lote: ") + t.erro();
        return false;
    }
    int n = 0, ficaram = 0;
    for (const int id : ids) {
        // Conferido de novo aqui dentro: a rede pode ter trazido uma venda, um interessado ou um registro
        // desde que a lista foi feita (e a pergunta ao usuário ficou aberta)
        const Lote l = carregar(id);
        QSet<int> comRegistro;
        // Doubt keeps the lot: it stays if it isn't found, if podeSair refuses it, if the query
        // for linked records fails or if that query finds something.
        if (l.id < 1 || !podeSair(l) || !ligados(QStringLiteral("i.id = ?"), {id}, &comRegistro) || !comRegistro.isEmpty()) {
            ++ficaram;
            continue;
        }
        // The rows that hang on the property go with it: owners, lot data and contour. They need
        // no check of their own, as ligados has already looked for the records that would prevent
        // the deletion.
        for (const char *sql : {"DELETE FROM imoveis WHERE id = ?", "DELETE FROM imovel_proprietarios WHERE id_imovel = ?",
                                "DELETE FROM lote_dados WHERE id_imovel = ?", "DELETE FROM lote_contorno WHERE id_imovel = ?"}) {
            QSqlQuery q;
            if (!executar(q, QString::fromLatin1(sql), {id})) {
                *erro = QStringLiteral("Não foi possível apagar o lote: ") + ErroDoBanco::texto(q.lastError());
                return false;
            }
        }
        ++n;
    }
    if (!t.confirmar()) {
        *erro = QStringLiteral("Não foi possível apagar o lote: ") + t.erro();
        return false;
    }
    *apagados = n;
    if (mantidos)
        *mantidos = ficaram;
    return true;
}

// Each step confirms its own work, so there is no single transaction around the whole. If a later
// step fails, the earlier ones stay done, and resumo shows what they removed.
bool Loteamentos::limparTudo(int idGrupo, ResumoLimpeza *resumo, QString *erro)
{
    *resumo = ResumoLimpeza();
    if (!podeAlterar(erro))
        return false;
    if (!desenho(idGrupo).contornos.isEmpty() && !limparDesenho(idGrupo, &resumo->contornos, erro))
        return false;
    // The kept lots aren't asked for here; the loop below counts them by reading the list again
    // after the deletion.
    if (!apagarLotes(lotesSemVenda(idGrupo), &resumo->lotesApagados, erro))
        return false;
    for (const Lote &l : lotes(idGrupo)) {
        ++resumo->lotesMantidos;
        // Only lots with both coordinates are written, which spares a write for each unmarked one.
        // The pair -1, -1 is stored as NULL.
        if (l.mapaX >= 0 && l.mapaY >= 0 && !marcarNoMapa(l.id, -1, -1, erro))
            return false;
    }
    // Checks first so that alterado_em changes and plantaApagada is set just when there was an
    // image. A failure of this count is taken as having no plan.
    QSqlQuery c;
    if (executar(c, QStringLiteral("SELECT COUNT(*) FROM loteamento_planta WHERE id_grupo = ? AND imagem_b64 <> ''"), {idGrupo}) && c.next()
        && c.value(0).toInt() > 0) {
        QSqlQuery q;
        // The row is emptied and not deleted because it also holds the registration number of the
        // subdivision. An empty image is what makes temPlanta false.
        if (!executar(q, QStringLiteral("UPDATE loteamento_planta SET imagem_b64 = '', largura = 0, altura = 0, alterado_em = ? WHERE id_grupo = ?"),
                      {agora(), idGrupo})) {
            *erro = QStringLiteral("Não foi possível apagar a planta: ") + ErroDoBanco::texto(q.lastError());
            return false;
        }
        resumo->plantaApagada = true;
    }
    return true;
}

/*
 * Reads, composes and writes rental units and their groups (buildings, condominiums, land
 * subdivisions) in SQLite. The wording of a description, address or tenancy comes from shared
 * composing helpers, so the single-unit queries and the bulk label table produce the same text.
 * The bulk table keeps its strings in one block and refers to them by offset and length, and it
 * depends on three queries that arrive in the same unit order. The saving and deleting methods
 * check the user's level first, work in a transaction and return before `confirmar()` on failure.
 * Deletion repeats its checks for linked records inside that transaction.
 */
#include "imoveis/Imoveis.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Linha.h"
#include "banco/Transacao.h"
#include "banco/LeituraDireta.h"
#include "comuns/Agrupador.h"
#include "comuns/Dinheiro.h"
#include "usuarios/Usuarios.h"

#include <QSqlError>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

// --- Vocabulários ---

Imoveis::Pares Imoveis::tipos()
{
    // The first text of a pair is the code that `tipoBase` and `tipoComercial` compare, and the
    // second is the label. The code is what the `tipo` column holds, so a renamed code would leave
    // existing rows showing the bare old code, which is what `nomeDoTipo` returns when it finds no
    // match.
    return {{QStringLiteral("sala"), QStringLiteral("Sala comercial")},
            {QStringLiteral("apartamento"), QStringLiteral("Apartamento")},
            {QStringLiteral("cobertura"), QStringLiteral("Apartamento cobertura")},
            {QStringLiteral("kitnet"), QStringLiteral("Kitnet / quitinete")},
            {QStringLiteral("casa"), QStringLiteral("Casa")},
            {QStringLiteral("casa_condominio"), QStringLiteral("Casa em condomínio")},
            {QStringLiteral("sobrado"), QStringLiteral("Sobrado")},
            {QStringLiteral("geminado"), QStringLiteral("Casa geminada")},
            {QStringLiteral("barracao"), QStringLiteral("Barracão / galpão")},
            {QStringLiteral("loja"), QStringLiteral("Loja")},
            {QStringLiteral("predio"), QStringLiteral("Prédio inteiro")},
            {QStringLiteral("terreno"), QStringLiteral("Terreno / lote")},
            {QStringLiteral("chacara"), QStringLiteral("Chácara / sítio")},
            {QStringLiteral("rural"), QStringLiteral("Fazenda / área rural")},
            {QStringLiteral("vaga"), QStringLiteral("Vaga de garagem")},
            {QStringLiteral("outro"), QStringLiteral("Outro")}};
}

// One matching field is enough. The comparison ignores case but not accents, so "sao" does not
// find "São". The search text is used as given, without trimming.
bool Imoveis::unidadeCasaNaBuscaDaLista(const QString &busca, const TextosDaUnidadeNaLista &t)
{
    // An empty search accepts the unit without looking at its texts.
    if (busca.isEmpty())
        return true;
    for (const QStringView texto : {t.nome, t.endereco, t.matricula, t.proprietarios, t.grupo})
        if (texto.contains(busca, Qt::CaseInsensitive))
            return true;
    return false;
}

// Same matching as the unit search, limited to the name and address of a group; an empty search
// accepts the group.
bool Imoveis::grupoCasaNaBuscaDaLista(const QString &busca, QStringView nome, QStringView endereco)
{
    return busca.isEmpty() || nome.contains(busca, Qt::CaseInsensitive) || endereco.contains(busca, Qt::CaseInsensitive);
}

// Follows the same rule over the composed description and address, so a search can hit the group
// name or the street inside the description.
bool Imoveis::casaNaBuscaDoEscolhedor(const QString &busca, QStringView descricao, QStringView endereco)
{
    return busca.isEmpty() || descricao.contains(busca, Qt::CaseInsensitive) || endereco.contains(busca, Qt::CaseInsensitive);
}

// A linear search over the list from `tipos()`, built once on the first call. An unknown code
// comes back unchanged, so a row with an unlisted type still shows something.
QString Imoveis::nomeDoTipo(const QString &tipo)
{
    static const Pares lista = tipos();
    for (const auto &p : lista)
        if (p.first == tipo)
            return p.second;
    return tipo;
}

// Reduces the finer types to the one whose behaviour they share: "geminado" gives "casa", "predio"
// gives "sala", "rural" gives "terreno". Codes without a rule here, such as "loja", "barracao" or
// "vaga", are their own base.
QString Imoveis::tipoBase(const QString &tipo)
{
    if (tipo == QLatin1String("cobertura") || tipo == QLatin1String("kitnet"))
        return QStringLiteral("apartamento");
    if (tipo == QLatin1String("casa_condominio") || tipo == QLatin1String("sobrado") || tipo == QLatin1String("geminado")
        || tipo == QLatin1String("chacara"))
        return QStringLiteral("casa");
    if (tipo == QLatin1String("predio"))
        return QStringLiteral("sala");
    if (tipo == QLatin1String("rural"))
        return QStringLiteral("terreno");
    return tipo;
}

// Compares the exact code and does not go through `tipoBase`, so "loja" and "barracao", which are
// their own base, have to be named here.
bool Imoveis::tipoComercial(const QString &tipo)
{
    return tipo == QLatin1String("sala") || tipo == QLatin1String("loja") || tipo == QLatin1String("barracao")
           || tipo == QLatin1String("predio");
}

Imoveis::Pares Imoveis::formasAceitas()
{
    // The chosen codes are stored joined by commas in the `aceita` column and split again by
    // `carregarUnidade`, so a code must not contain a comma.
    return {{QStringLiteral("financiamento"), QStringLiteral("Financiamento")},
            {QStringLiteral("fgts"), QStringLiteral("FGTS")},
            {QStringLiteral("permuta"), QStringLiteral("Permuta")},
            {QStringLiteral("carta_credito"), QStringLiteral("Carta de crédito")}};
}

Imoveis::Pares Imoveis::situacoesDaObra()
{
    // The empty code is the undefined state, shown as a dash. "em_obra" is the one `gravarImovel`
    // tests to decide whether the progress and delivery values are kept.
    return {{QString(), QString(QChar(0x2014))},
            {QStringLiteral("pronto"), QStringLiteral("Pronto")},
            {QStringLiteral("novo"), QStringLiteral("Novo (nunca habitado)")},
            {QStringLiteral("em_obra"), QStringLiteral("Em construção")}};
}

// Turns "latitude, longitude" typed as text into two numbers. The output pointers may be null and
// are written only after both values pass, so a refused text leaves the caller's variables as they
// were.
bool Imoveis::lerCoordenadas(const QString &texto, double *latitude, double *longitude)
{
    QString t = texto.simplified();
    // A semicolon counts as the separator too: "-27.2; -52.0" becomes two parts. A decimal comma
    // is refused, because "-27,2; -52,0" splits into four.
    t.replace(QLatin1Char(';'), QLatin1Char(','));
    const QStringList partes = t.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (partes.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    const double lat = partes.at(0).trimmed().toDouble(&ok1); // toDouble ignora a localidade: ponto decimal
    const double lon = partes.at(1).trimmed().toDouble(&ok2);
    if (!ok1 || !ok2 || !(lat >= -90 && lat <= 90) || !(lon >= -180 && lon <= 180))
        return false;
    if (latitude)
        *latitude = lat;
    if (longitude)
        *longitude = lon;
    return true;
}

// --- Características ---

namespace {

// Serves two uses: the rows that seed an empty table, and the answer of `caracteristicas` when the
// table yields nothing. The order here becomes the initial `ordem`.
const Imoveis::Pares &caracteristicasPadrao()
{
    static const Imoveis::Pares lista = {
        {QStringLiteral("sacada"), QStringLiteral("Sacada / varanda")},
        {QStringLiteral("churrasqueira"), QStringLiteral("Churrasqueira")},
        {QStringLiteral("lavabo"), QStringLiteral("Lavabo")},
        {QStringLiteral("closet"), QStringLiteral("Closet")},
        {QStringLiteral("escritorio"), QStringLiteral("Escritório")},
        {QStringLiteral("despensa"), QStringLiteral("Despensa")},
        {QStringLiteral("area_servico"), QStringLiteral("Área de serviço")},
        {QStringLiteral("quintal"), QStringLiteral("Quintal")},
        {QStringLiteral("jardim"), QStringLiteral("Jardim")},
        {QStringLiteral("piscina"), QStringLiteral("Piscina")},
        {QStringLiteral("ar_condicionado"), QStringLiteral("Ar-condicionado")},
        {QStringLiteral("aquecimento"), QStringLiteral("Aquecimento a gás")},
        {QStringLiteral("energia_solar"), QStringLiteral("Energia solar")},
        {QStringLiteral("portao_eletronico"), QStringLiteral("Portão eletrônico")},
        {QStringLiteral("alarme"), QStringLiteral("Alarme / cerca elétrica")},
        {QStringLiteral("elevador"), QStringLiteral("Elevador")},
        {QStringLiteral("portaria"), QStringLiteral("Portaria 24 h")},
        {QStringLiteral("salao_festas"), QStringLiteral("Salão de festas")},
        {QStringLiteral("playground"), QStringLiteral("Playground")},
        {QStringLiteral("academia"), QStringLiteral("Academia")},
        {QStringLiteral("pavimentacao"), QStringLiteral("Rua pavimentada")},
        {QStringLiteral("agua"), QStringLiteral("Água encanada")},
        {QStringLiteral("esgoto"), QStringLiteral("Rede de esgoto")},
        {QStringLiteral("energia"), QStringLiteral("Energia elétrica")}};
    return lista;
}

// As 24 de fábrica na primeira leitura de uma tabela vazia; falhas não impedem a leitura.
void semearCaracteristicas()
{
    QSqlQuery q;
    // If the table can't be counted, nothing is seeded and the caller goes on with its own query.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM imovel_caracteristicas")) || !q.next())
        return;
    // Inactive rows count as well, so a factory item that the user switched off is not brought
    // back by the next reading.
    if (q.value(0).toInt() > 0)
        return;
    // Todas ou nenhuma: uma lista de fábrica pela metade não seria semeada de novo
    Transacao t;
    QSqlQuery ins;
    // OR IGNORE skips a code that is already in the table instead of failing on it, and leaves
    // that row as it was.
    ins.prepare(QStringLiteral("INSERT OR IGNORE INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES (?, ?, ?, 1)"));
    int ordem = 0;
    for (const auto &p : caracteristicasPadrao()) {
        ins.addBindValue(p.first);
        ins.addBindValue(p.second);
        // Orders run from 1 to 24. After each `exec` the bindings start again at the first
        // placeholder, which is why one prepared query serves the whole loop.
        ins.addBindValue(++ordem);
        if (!ins.exec())
            return;
    }
    t.confirmar();
}

// Runs of spaces collapse to one, the ends are trimmed, and the name is cut at 40 characters after
// that, so spare spaces don't use up the limit.
QString nomeDeCaracteristica(const QString &nome) { return nome.simplified().left(40); }

} // namespace

// Seeds the table if it is empty, then reads code and name in display order. With `todas` false
// the inactive ones are left out.
Imoveis::Pares Imoveis::caracteristicas(bool todas)
{
    semearCaracteristicas();
    Pares lista;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT codigo, nome FROM imovel_caracteristicas %1 ORDER BY ordem, nome")
                   .arg(todas ? QString() : QStringLiteral("WHERE ativo = 1"))))
        while (q.next())
            lista << qMakePair(q.value(0).toString(), q.value(1).toString());
    // An empty result, whatever its cause, gives the factory list, so the form has boxes to show.
    if (lista.isEmpty())
        return caracteristicasPadrao();
    return lista;
}

// The list for editing: inactive items come too, with their flag. There is no factory fallback
// here, so an empty list means that nothing could be read from the table. The order matters,
// because `salvarCaracteristicas` turns list positions into `ordem`.
QList<Imoveis::Caracteristica> Imoveis::listaDeCaracteristicas()
{
    semearCaracteristicas();
    QList<Caracteristica> lista;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT codigo, nome, ativo FROM imovel_caracteristicas ORDER BY ordem, nome")))
        while (q.next())
            lista << Caracteristica{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() == 1};
    return lista;
}

// Builds a code of plain letters and underscores from a display name. "Área de serviço" becomes
// "area_de_servico"; "Espaço gourmet 2" becomes "espaco_gourmet", since the digit turns into a
// separator and a trailing separator is dropped. `usados` may be null, and then no check for
// repeats is made.
QString Imoveis::codigoDaCaracteristica(const QString &nome, QSet<QString> *usados)
{
    // Form D splits an accented letter into the base letter and a combining mark: "ç" becomes "c"
    // plus a cedilla mark, and the loop drops the mark.
    const QString decomposto = nome.normalized(QString::NormalizationForm_D);
    QString base;
    for (const QChar c : decomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Anything outside a to z becomes one underscore, and a run of such characters still gives
        // one. At the start of the name nothing is written, so a code doesn't open with a
        // separator.
        const QChar m = c.toLower();
        if (m >= QLatin1Char('a') && m <= QLatin1Char('z'))
            base += m;
        else if (!base.isEmpty() && !base.endsWith(QLatin1Char('_')))
            base += QLatin1Char('_');
    }
    while (base.endsWith(QLatin1Char('_')))
        base.chop(1);
    // A name with fewer than two usable letters gets a prefix: "Q" becomes "carac_q", and a name
    // made of digits alone becomes "carac_".
    if (base.size() < 2)
        base.prepend(QStringLiteral("carac_"));
    // The cut at 26 leaves room for the longest suffix, an underscore and two letters: 26 + 3 =
    // 29, within the 30 of the column.
    base = base.left(26);

    QString codigo = base;
    if (usados && usados->contains(codigo)) {
        codigo.clear();
        // Suffixes start at "b" because the bare code counts as the first: with "deck" taken the
        // next is "deck_b", then "deck_c", and after "deck_z" comes "deck_ba".
        for (char l = 'b'; l <= 'z' && codigo.isEmpty(); ++l) {
            const QString c = base + QLatin1Char('_') + QLatin1Char(l);
            if (!usados->contains(c))
                codigo = c;
        }
        // Os 25 sufixos tomados: duas letras, ainda só letras e "_" (cabe nos 30 da coluna)
        for (char l1 = 'b'; l1 <= 'z' && codigo.isEmpty(); ++l1)
            for (char l2 = 'a'; l2 <= 'z' && codigo.isEmpty(); ++l2) {
                const QString c = base + QLatin1Char('_') + QLatin1Char(l1) + QLatin1Char(l2);
                if (!usados->contains(c))
                    codigo = c;
            }
    }
    // The chosen code is recorded at once, so two new items with the same name in one save get
    // different codes.
    if (usados)
        usados->insert(codigo);
    return codigo;
}

// Writes the edited list: an item with a code updates its row, an item without one gets a new
// code. Rows missing from `lista` are neither deleted nor changed, so taking an item out of use is
// done through `ativo`. A failure at any item returns before `confirmar()`.
bool Imoveis::salvarCaracteristicas(const QList<Caracteristica> &lista, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // Os códigos já usados vêm da tabela (dentro da transação): uma linha criada por outro caminho
    // nunca é sobrescrita por um código novo.
    QSet<QString> usados;
    {
        // The inner block ends the life of this query before the writes begin.
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT codigo FROM imovel_caracteristicas"))) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
        while (q.next())
            usados.insert(q.value(0).toString());
    }
    // Codes in the list are reserved even if their row has vanished from the table, because the
    // upsert below would create that row again and a new code must not collide with it.
    for (const Caracteristica &c : lista)
        if (!c.codigo.isEmpty())
            usados.insert(c.codigo);

    QSqlQuery atualiza, insere;
    // The code is the key and does not change on conflict, so units that store it in
    // `caracteristicas` keep their link while the name, order and state change.
    atualiza.prepare(QStringLiteral("INSERT INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT(codigo) DO UPDATE SET nome = excluded.nome, ordem = excluded.ordem, "
                                    "ativo = excluded.ativo"));
    // New items use a plain INSERT: a clash of codes stops the save with an error instead of
    // replacing another item's row.
    insere.prepare(QStringLiteral("INSERT INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < lista.size(); ++i) {
        const Caracteristica &c = lista.at(i);
        const bool nova = c.codigo.isEmpty();
        QSqlQuery &q = nova ? insere : atualiza;
        // `usados` is passed by pointer and grows with each new code, so the codes depend on the
        // order of the list.
        q.addBindValue(nova ? codigoDaCaracteristica(c.nome, &usados) : c.codigo);
        q.addBindValue(nomeDeCaracteristica(c.nome));
        // The position in the list becomes the display order, counted from 1.
        q.addBindValue(i + 1);
        q.addBindValue(c.ativo ? 1 : 0);
        if (!q.exec()) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

// --- Rótulos ---

namespace {

// Os textos compostos direto no destino (as listas compõem milhares seguidos no mesmo bloco): as
// partes juntadas de uma vez, com um só aumento do destino
class Juntar
{
public:
    // Stores views, not copies, so the text behind each part must live until `em()` runs. Empty
    // parts are not stored, and beyond `kMaximo` parts the rest is ignored.
    Juntar &operator<<(QStringView parte)
    {
        if (!parte.isEmpty() && m_quantas < kMaximo) {
            m_partes[m_quantas++] = parte;
            m_tamanho += parte.size();
        }
        return *this;
    }
    // Tells the composers whether something has been added yet, so that no separator comes first
    // when the leading part is empty.
    bool vazio() const { return m_tamanho == 0; }
    // Appends the parts after what `destino` already holds. No part may point into `destino`
    // itself, because the resize can move its buffer and leave the view dangling.
    void em(QString &destino) const
    {
        const qsizetype antes = destino.size();
        destino.resize(antes + m_tamanho);
        char16_t *d = reinterpret_cast<char16_t *>(destino.data()) + antes;
        for (int i = 0; i < m_quantas; ++i) {
            std::memcpy(d, m_partes[i].utf16(), size_t(m_partes[i].size()) * sizeof(char16_t));
            d += m_partes[i].size();
        }
    }

private:
    // The longest text composed here is an address: the street, three parts after it, the
    // district, the city and the state, each with its separator, which makes 1 + 6 + 2 + 2 + 2 =
    // 13 parts. A composer that needs more than 20 has to raise this limit.
    static constexpr int kMaximo = 20;
    QStringView m_partes[kMaximo];
    int m_quantas = 0;
    qsizetype m_tamanho = 0;
};

// A identificação (ou o nome do tipo), e o grupo ou a rua com o número
void comporDescricaoEm(QString &t, QStringView identificacao, QStringView nomeDoTipo, QStringView nomeGrupo,
                       QStringView endereco, QStringView nr)
{
    Juntar j;
    j << (identificacao.isEmpty() ? nomeDoTipo : identificacao);
    // The group wins over the street. "Sala 3" in the group "Edifício Sol" gives "Sala 3 -
    // Edifício Sol"; without a group, on "Rua A" number 10, it gives "Sala 3 - Rua A, 10".
    if (!nomeGrupo.isEmpty())
        j << u" - " << nomeGrupo;
    else if (!endereco.isEmpty() || !nr.isEmpty()) {
        j << u" - " << endereco;
        if (!nr.isEmpty())
            j << u", " << nr;
    }
    j.em(t);
}

// A rua, o que vem depois dela separado por vírgula (número, complementos; até três), e bairro e
// cidade/UF por " - "
void comporEnderecoEm(QString &t, QStringView rua, std::initializer_list<QStringView> depoisDaRua, QStringView bairro,
                      QStringView cidade, QStringView uf)
{
    // A full example: "Rua A, 10, Ap 2 - Centro - Curitiba/PR". Missing parts disappear together
    // with their separator.
    Juntar j;
    j << rua;
    for (const QStringView parte : depoisDaRua)
        if (!parte.isEmpty()) {
            if (!j.vazio())
                j << u", ";
            j << parte;
        }
    if (!bairro.isEmpty()) {
        if (!j.vazio())
            j << u" - ";
        j << bairro;
    }
    // The state depends on the city: without a city it is left out, even when filled in.
    if (!cidade.isEmpty()) {
        if (!j.vazio())
            j << u" - ";
        j << cidade;
        if (!uf.isEmpty())
            j << u"/" << uf;
    }
    j.em(t);
}

} // namespace

QString Imoveis::comporDescricao(const QString &identificacao, const QString &tipo, const QString &nomeGrupo,
                                 const QString &endereco, const QString &nr)
{
    QString t;
    // The type name is looked up only when there is no identification, since otherwise it would
    // not be used.
    comporDescricaoEm(t, identificacao, identificacao.isEmpty() ? nomeDoTipo(tipo) : QString(), nomeGrupo, endereco, nr);
    return t;
}

QString Imoveis::comporEndereco(const QString &rua, const QString &nr, const QString &complemento, const QString &bairro,
                                const QString &cidade, const QString &uf)
{
    QString t;
    // The 12 extra characters cover the separators: two ", " (4), two " - " (6) and one "/" (1)
    // make 11, so the text is built without growing again.
    t.reserve(rua.size() + nr.size() + complemento.size() + bairro.size() + cidade.size() + uf.size() + 12);
    comporEnderecoEm(t, rua, {nr, complemento}, bairro, cidade, uf);
    return t;
}

// No tenant means the unit is available. Several names are joined with " e " throughout, "A e B e
// C", the same separator `tabelaDeRotulos` passes to `lerNomes`; the two must stay equal for the
// texts to match.
QString Imoveis::textoDaSituacao(const QStringList &inquilinos)
{
    if (inquilinos.isEmpty())
        return QStringLiteral("Disponível");
    return QStringLiteral("Alugado para ") + inquilinos.join(QStringLiteral(" e "));
}

// Commas between the names and " e " before the last: three names give "A, B e C".
QString Imoveis::textoDosProprietarios(const QStringList &nomes)
{
    // `value(0)` covers both short cases: the single name, or an empty text for an empty list,
    // where `first()` would be invalid.
    if (nomes.size() < 2)
        return nomes.value(0);
    return nomes.mid(0, nomes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + nomes.last();
}

namespace {

// A ordem de DbLocal::ordemAlfabetica feita em C++, com a chave montada uma vez por linha: a primeira
// letra sem acento e minúscula, o resto com as letras ASCII minúsculas e os acentos minúsculos tirados,
// e o texto inteiro como desempate (o mesmo que o ORDER BY dava, sem a cadeia de REPLACE no SQLite).

QChar semAcento(QChar c, bool maiusculas)
{
    // These strings work in pairs by position: the character found at index i of one is replaced
    // by the one at index i of the other. Adding a letter to one side alone would shift the
    // replacements that follow it.
    static const QString de = QStringLiteral("áàâãéèêíóòôõúüç");
    static const QString para = QStringLiteral("aaaaeeeioooouuc");
    static const QString deMaiusculas = QStringLiteral("ÁÀÂÃÉÈÊÍÓÒÔÕÚÜÇ");
    // O resto só tira os acentos minúsculos que o ORDER BY tirava (á â ã é ê í ó ô õ ú ç)
    static const QString doResto = QStringLiteral("áâãéêíóôõúç");
    static const QString paraResto = QStringLiteral("aaaeeiooouc");
    // No accented letter lies below 0xC0, so plain ASCII text skips the searches.
    if (c.unicode() < 0xC0)
        return c;
    // For the first letter of a text, accented capitals are also reduced, straight to lower case:
    // "Á" gives "a". In the rest they stay, so "SÃO" gets the key "sÃo".
    if (maiusculas) {
        int i = int(de.indexOf(c));
        if (i >= 0)
            return para.at(i);
        i = int(deMaiusculas.indexOf(c));
        if (i >= 0)
            return para.at(i);
        return c;
    }
    const int i = int(doResto.indexOf(c));
    return i >= 0 ? paraResto.at(i) : c;
}

QChar minusculaAscii(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c; }

// A chave dobrada do texto acrescentada a `saida` (nada para um texto vazio ou só de espaços)
void dobrarEm(QStringView original, QString &saida)
{
    // TRIM do SQLite: só os espaços das pontas
    qsizetype ini = 0, fim = original.size();
    // Only the ordinary space is trimmed. Tabs and other white space remain part of the key.
    while (ini < fim && original.at(ini) == QLatin1Char(' '))
        ++ini;
    while (fim > ini && original.at(fim - 1) == QLatin1Char(' '))
        --fim;
    // A blank text adds nothing; its key has length zero and sorts before the others.
    if (ini == fim)
        return;
    const qsizetype antes = saida.size();
    // Folding replaces one character with one character, so the final size is known before
    // writing.
    saida.resize(antes + fim - ini);
    char16_t *d = reinterpret_cast<char16_t *>(saida.data()) + antes;
    const QChar c0 = original.at(ini);
    // When the accent was removed the result is already lower case; otherwise an ASCII capital
    // still has to be lowered. "Água Verde" gets the key "agua verde".
    const QChar s0 = semAcento(c0, true);
    *d++ = (s0 != c0 ? s0 : minusculaAscii(c0)).unicode();
    for (qsizetype i = ini + 1; i < fim; ++i)
        *d++ = semAcento(minusculaAscii(original.at(i)), false).unicode();
}

// A ordem do QString::compare (unidade UTF-16 por unidade, o mais curto antes), sem a chamada a cada par
int compararTextos(QStringView a, QStringView b)
{
    return std::u16string_view(a.utf16(), size_t(a.size())).compare(std::u16string_view(b.utf16(), size_t(b.size())));
}

// As posições 0..n-1 na ordem alfabética dos textos dados (estável: o empate fica na ordem de antes)
template <typename F>
std::vector<int> ordemAlfabetica(int n, F texto)
{
    // The keys sit end to end in a single string, and `trechos` holds where each begins and its
    // length. This avoids one allocation per row.
    QString dobradas;
    std::vector<std::pair<qsizetype, qsizetype>> trechos;
    trechos.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const qsizetype inicio = dobradas.size();
        dobrarEm(texto(i), dobradas);
        trechos.emplace_back(inicio, dobradas.size() - inicio);
    }
    // The view is taken only after the loop, because appending a key can move the buffer of
    // `dobradas`.
    const QStringView d(dobradas);
    std::vector<int> ordem(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        ordem[size_t(i)] = i;
    // The folded keys decide first, and the full texts break a tie: "casa" and "Casa" share a key,
    // and "Casa" comes first because "C" has the lower code.
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        const auto &ta = trechos[size_t(a)], &tb = trechos[size_t(b)];
        if (const int c = compararTextos(d.mid(ta.first, ta.second), d.mid(tb.first, tb.second)); c != 0)
            return c < 0;
        return compararTextos(texto(a), texto(b)) < 0;
    });
    return ordem;
}

// Sorts positions first and moves the elements afterwards. `texto` must return a reference to a
// string held by the element: a string returned by value would die at once and leave the view
// pointing at freed memory.
template <typename T, typename F>
QList<T> emOrdemAlfabetica(QList<T> lista, F texto)
{
    const std::vector<int> ordem = ordemAlfabetica(int(lista.size()), [&](int i) { return QStringView(texto(lista.at(i))); });
    QList<T> ordenada;
    ordenada.reserve(lista.size());
    // Moving has to wait until the sort is over, since the comparison reads the texts from
    // `lista`. Each position occurs once in `ordem`, so no element is moved twice.
    for (const int i : ordem)
        ordenada << std::move(lista[i]);
    return ordenada;
}

// Endereço da unidade, ou o do grupo com os dois complementos quando a unidade não tem rua.
QString enderecoDasColunas(const QString &rua, const QString &nr, const QString &complUnidade, const QString &bairro,
                           const QString &cidade, const QString &uf, const QString &gRua, const QString &gNr,
                           const QString &gBairro, const QString &gCidade, const QString &gUf, const QString &gCompl)
{
    // For a unit without a street, the group's complement comes before the unit's: "Rua A, 10,
    // Bloco B, Ap 2". District, city and state then come from the group as well.
    QString t;
    if (!rua.isEmpty())
        comporEnderecoEm(t, rua, {nr, complUnidade}, bairro, cidade, uf);
    else
        comporEnderecoEm(t, gRua, {gNr, QStringView(gCompl).trimmed(), QStringView(complUnidade).trimmed()}, gBairro, gCidade,
                         gUf);
    return t;
}

// Column 0 is the unit and column 1 the name, which `nomesDe` and `lerNomes` rely on. The order by
// unit is required by `lerNomes`, which groups neighbouring rows. `%1` takes an extra condition,
// or nothing when reading the whole table.
const char *const sqlInquilinos = "SELECT c.id_imovel, p.nome FROM contratos c "
                                  "JOIN contrato_pessoas cp ON cp.id_contrato = c.id AND cp.papel = 'locatario' "
                                  "JOIN pessoas p ON p.id = cp.id_pessoa WHERE c.situacao = 'ativo' %1 "
                                  "ORDER BY c.id_imovel, p.nome";
// The largest share comes first and the name breaks ties, so the first owner of a unit in the list
// is the one with the largest part.
const char *const sqlDonos = "SELECT ip.id_imovel, p.nome FROM imovel_proprietarios ip "
                             "JOIN pessoas p ON p.id = ip.id_pessoa %1 ORDER BY ip.id_imovel, ip.percentual DESC, p.nome";

// Runs one of the two queries above for a single unit. `filtro` must contain exactly one
// placeholder, as a single value is bound. A failed query gives the same empty list as a unit
// without names.
QStringList nomesDe(const char *sql, const char *filtro, int id)
{
    QStringList nomes;
    QSqlQuery q;
    q.prepare(QString::fromLatin1(sql).arg(QString::fromLatin1(filtro)));
    q.addBindValue(id);
    if (q.exec())
        while (q.next())
            nomes << q.value(1).toString();
    return nomes;
}

using Trecho = Imoveis::TabelaDeRotulos::Trecho;

// Acrescenta ao texto os bytes UTF-8 de uma célula: o ASCII e as letras de dois bytes (os acentos do
// português) convertidos direto, o resto pelo QString::fromUtf8
void acrescentarUtf8(QString &destino, QByteArrayView bytes)
{
    // Two passes: the first checks the bytes and counts the resulting characters, the second
    // writes them. "São" takes four bytes (53 C3 A3 6F) and counts as three characters.
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype tamanho = 0;
    for (qsizetype i = 0; i < n; ++tamanho) {
        if (p[i] < 0x80) {
            ++i;
        } else if (p[i] >= 0xC2 && p[i] <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            // Lead bytes C2 to DF, followed by a continuation byte, form a two-byte character. C0
            // and C1 are left out because they never occur in valid UTF-8.
            i += 2;
        } else {
            // One longer or malformed sequence hands the whole cell to Qt. Nothing has been
            // written by then, so no text is duplicated.
            destino.append(QString::fromUtf8(bytes));
            return;
        }
    }
    if (tamanho == 0)
        return;
    const qsizetype antes = destino.size();
    destino.resize(antes + tamanho);
    char16_t *d = reinterpret_cast<char16_t *>(destino.data()) + antes;
    // No bounds check is needed here, as the first pass accepted these bytes. C3 A3 gives (03 <<
    // 6) | 23 = E3 in hexadecimal, the letter "ã".
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            *d++ = p[i++];
        } else {
            *d++ = char16_t(((p[i] & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
        }
    }
}

Trecho acrescentar(QString &destino, QStringView texto)
{
    // The result is a position, not a view: the block keeps growing and may move, while an offset
    // and a length stay valid.
    const Trecho t{qint32(destino.size()), qint32(texto.size())};
    destino.append(texto);
    return t;
}

// Os nomes de cada unidade (a consulta vem em ordem de unidade) compostos uma vez no bloco de textos
struct NomesDaUnidade
{
    // `texto` covers the ready-made text of the unit, opening words included. `primeiro` and
    // `quantos` mark its run in the list of separate names, when one was requested.
    int id = 0;
    Trecho texto;
    int primeiro = 0;
    int quantos = 0;
};

// Composes the names of each unit straight into `textos` and returns one entry per unit, in
// ascending order of unit. With the opening "Alugado para " and the separator " e ", rows A and B
// of a unit give "Alugado para A e B", a stretch of 18 characters. `nomes` may be null when the
// individual names aren't needed.
std::vector<NomesDaUnidade> lerNomes(const char *sql, QString &textos, const QString &abertura, QLatin1String separador,
                                     std::vector<Trecho> *nomes)
{
    std::vector<NomesDaUnidade> lista;
    LeituraDireta q(QString::fromLatin1(sql).arg(QString()));
    while (q.proxima()) {
        const int id = int(q.inteiro(0));
        // A change of unit closes the previous stretch, whose length is known only now, and opens
        // another. If the rows were not ordered by unit, one unit would end up split over several
        // entries.
        if (lista.empty() || lista.back().id != id) {
            if (!lista.empty())
                lista.back().texto.tamanho = qint32(textos.size()) - lista.back().texto.inicio;
            lista.push_back(NomesDaUnidade{id, Trecho{qint32(textos.size()), 0}, nomes ? int(nomes->size()) : 0, 0});
            textos.append(abertura);
        } else {
            textos.append(separador);
        }
        // Taken after the opening or the separator, so that the stretch in `nomes` holds the bare
        // name.
        const qsizetype inicio = textos.size();
        acrescentarUtf8(textos, q.bytes(1));
        if (nomes)
            nomes->push_back(Trecho{qint32(inicio), qint32(textos.size() - inicio)});
        ++lista.back().quantos;
    }
    // The last unit has no following row to close it, so its length is set here.
    if (!lista.empty())
        lista.back().texto.tamanho = qint32(textos.size()) - lista.back().texto.inicio;
    return lista;
}

// Os nomes da unidade `id` andando junto com a leitura principal (os ids pedidos vêm em ordem crescente)
const NomesDaUnidade *nomesDe(const std::vector<NomesDaUnidade> &lista, size_t *pos, int id)
{
    // The position moves forward and never back, so a whole run costs a single pass over the list.
    // Units with names that the main query skips, such as inactive ones, are passed over here.
    // Asking for a lower id than before could miss its entry.
    while (*pos < lista.size() && lista[*pos].id < id)
        ++*pos;
    return *pos < lista.size() && lista[*pos].id == id ? &lista[*pos] : nullptr;
}

} // namespace

// Description of a single unit; empty when the unit doesn't exist or can't be read. The LEFT JOIN
// keeps units without a group, and COALESCE turns their missing group name into an empty text.
QString Imoveis::descricao(int idImovel)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i "
                             "LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id = ?"));
    q.addBindValue(idImovel);
    if (!q.exec() || !q.next())
        return QString();
    // The group name is column 4 but goes before the street, because `comporDescricao` takes the
    // group first.
    return comporDescricao(q.value(0).toString(), q.value(1).toString(), q.value(4).toString(), q.value(2).toString(),
                           q.value(3).toString());
}

// The same text as `descricao`, for many units with one query. Units not found are absent from the
// result, so the caller must allow for a missing key.
QHash<qint64, QString> Imoveis::descricoes(const QList<qint64> &ids)
{
    QHash<qint64, QString> saida;
    if (ids.isEmpty())
        return saida;
    LeituraDireta q(QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i "
                                   "LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id IN (SELECT value FROM json_each(?))"));
    // The ids travel as one JSON array in one parameter, whatever their number. Parameters count
    // from 1 here, while the columns read below count from 0.
    q.ligar(1, DbLocal::listaJson(ids));
    saida.reserve(ids.size());
    while (q.proxima())
        saida.insert(q.inteiro(0), comporDescricao(q.texto(1), q.texto(2), q.texto(5), q.texto(3), q.texto(4)));
    return saida;
}

// Columns 0 to 5 belong to the unit and 6 to 11 to the group, in the parameter order of
// `enderecoDasColunas`; a change in the SELECT has to be made there too.
QString Imoveis::enderecoCompleto(int idImovel)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT i.endereco, i.nr, i.complemento, i.bairro, i.cidade, i.uf, COALESCE(g.endereco, ''), "
                             "COALESCE(g.nr, ''), COALESCE(g.bairro, ''), COALESCE(g.cidade, ''), COALESCE(g.uf, ''), "
                             "COALESCE(g.complemento, '') FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id = ?"));
    q.addBindValue(idImovel);
    if (!q.exec() || !q.next())
        return QString();
    auto v = [&q](int i) { return q.value(i).toString(); };
    return enderecoDasColunas(v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11));
}

// Chooses between the address of the unit and that of its group, field by field. A street on the
// unit decides for the unit's whole address, even if other fields are empty, so two different
// places are not mixed. Without it the group's fields are used, and the unit's fill the ones the
// group left blank.
Imoveis::Endereco Imoveis::enderecoEfetivo(const Endereco &u, const Endereco &g)
{
    if (!u.endereco.trimmed().isEmpty())
        return u;
    auto doGrupo = [](const QString &noGrupo, const QString &naUnidade) {
        return noGrupo.trimmed().isEmpty() ? naUnidade : noGrupo;
    };
    Endereco e;
    e.cep = doGrupo(g.cep, u.cep);
    e.endereco = g.endereco;
    e.nr = doGrupo(g.nr, u.nr);
    QStringList complemento;
    // Both complements count, the group's first, and a repeated one is written once: "Bloco B" on
    // both sides gives "Bloco B", while "Bloco B" and "Ap 2" give "Bloco B, Ap 2".
    for (const QString &parte : {g.complemento.trimmed(), u.complemento.trimmed()})
        if (!parte.isEmpty() && !complemento.contains(parte))
            complemento << parte;
    e.complemento = complemento.join(QStringLiteral(", "));
    e.bairro = doGrupo(g.bairro, u.bairro);
    e.cidade = doGrupo(g.cidade, u.cidade);
    e.uf = doGrupo(g.uf, u.uf);
    return e;
}

// Returns 14 columns for a SELECT: seven of the unit and then the same seven of the group.
// `enderecoDaUnidade` fills two `Endereco` values by position, so the order of the names must
// match the fields of that type. The aliases go into the SQL as they are.
QString Imoveis::colunasDoEndereco(const QString &i, const QString &g)
{
    QStringList colunas;
    for (const QString &alias : {i, g})
        for (const char *c : {"cep", "endereco", "nr", "complemento", "bairro", "cidade", "uf"})
            colunas << QStringLiteral("COALESCE(%1.%2, '')").arg(alias, QLatin1String(c));
    return colunas.join(QStringLiteral(", "));
}

// The address as separate fields, where `enderecoCompleto` gives one line of text. A unit that
// can't be read gives an empty `Endereco`.
Imoveis::Endereco Imoveis::enderecoDaUnidade(int idImovel)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT %1 FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id = ?")
                  .arg(colunasDoEndereco(QStringLiteral("i"), QStringLiteral("g"))));
    q.addBindValue(idImovel);
    if (!q.exec() || !q.next())
        return {};
    auto v = [&q](int k) { return q.value(k).toString(); };
    return enderecoEfetivo({v(0), v(1), v(2), v(3), v(4), v(5), v(6)}, {v(7), v(8), v(9), v(10), v(11), v(12), v(13)});
}

// The filter begins with AND because the tenants query already has a WHERE.
QString Imoveis::situacao(int idImovel) { return textoDaSituacao(nomesDe(sqlInquilinos, "AND c.id_imovel = ?", idImovel)); }

// The owners query has no WHERE of its own, so the filter brings it.
QString Imoveis::proprietarios(int idImovel) { return textoDosProprietarios(nomesDe(sqlDonos, "WHERE ip.id_imovel = ?", idImovel)); }

// A binary search, which depends on the units staying in ascending id order, as `tabelaDeRotulos`
// reads them. Gives -1 for a unit outside the table, for instance an inactive one when only active
// units were read.
int Imoveis::TabelaDeRotulos::posicaoDe(int id) const
{
    const auto it = std::lower_bound(m_unidades.begin(), m_unidades.end(), id,
                                     [](const Unidade &u, int valor) { return u.id < valor; });
    return it != m_unidades.end() && it->id == id ? int(it - m_unidades.begin()) : -1;
}

// Returns positions in the table and leaves the units where they are, since `posicaoDe` needs them
// sorted by id.
std::vector<int> Imoveis::TabelaDeRotulos::emOrdemAlfabetica() const
{
    // A ordem das listas de unidades (Casa 2 antes de Casa 10), a mesma da lista de Imóveis e das cotas
    std::vector<QStringView> textos;
    textos.reserve(m_unidades.size());
    // The texts are views into the table's own block, valid while the table is not changed.
    for (const Unidade &u : m_unidades)
        textos.push_back(texto(u.identificacao).trimmed());
    return Agrupador::dasListas().ordem(textos);
}

// Reads the units with their labels in three passes over the database: tenants, owners and the
// units themselves, matched by ascending id. `para` tells which screen will use the table, and
// texts that screen doesn't need are not composed. The ORDER BY on the id is what makes the
// matching and `posicaoDe` work.
Imoveis::TabelaDeRotulos Imoveis::tabelaDeRotulos(bool soAtivos, Para para)
{
    TabelaDeRotulos tabela;
    LeituraDireta q(QStringLiteral("SELECT i.id, i.id_grupo, i.tipo, i.identificacao, i.endereco, i.nr, i.complemento, i.bairro, "
                                    "i.cidade, i.uf, i.matricula, i.ativo, COALESCE(g.nome, ''), COALESCE(g.endereco, ''), "
                                    "COALESCE(g.nr, ''), COALESCE(g.bairro, ''), COALESCE(g.cidade, ''), COALESCE(g.uf, ''), "
                                    "COALESCE(g.complemento, '') FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo %1 "
                                    "ORDER BY i.id")
                         .arg(soAtivos ? QStringLiteral("WHERE i.ativo = 1") : QString()));
    if (!q.ok())
        return tabela;
    // Os tamanhos da última leitura: o bloco e a lista crescem poucas vezes
    static qsizetype ultimoBloco = 0;
    // These sizes are only hints for the reservations. After a growth in the data the block simply
    // grows again, and the next call starts from the new size.
    static size_t ultimasUnidades = 0;
    QString &textos = tabela.m_textos;
    textos.reserve(ultimoBloco + 4096);
    tabela.m_unidades.reserve(ultimasUnidades + 16);

    // Written once, and every unit without a tenant points to this same stretch.
    const Trecho disponivel = acrescentar(textos, u"Disponível");
    // As três leituras em ordem de unidade (a principal pelo rowid, sem ordenar): os nomes andam junto
    const std::vector<NomesDaUnidade> inquilinos = lerNomes(sqlInquilinos, textos, QStringLiteral("Alugado para "),
                                                            QLatin1String(" e "), nullptr);
    // The chooser goes without owners and registration number, the list goes without the
    // description, and the separate street is kept only for `Para::Tudo`.
    const bool comDonos = para != Para::Escolhedor, comDescricao = para != Para::Lista, comRua = para == Para::Tudo;
    std::vector<NomesDaUnidade> donos;
    if (comDonos) {
        // Room for a quarter more names than units, as a unit can have several owners.
        tabela.m_nomesDosDonos.reserve(ultimasUnidades + ultimasUnidades / 4 + 16);
        donos = lerNomes(sqlDonos, textos, QString(), QLatin1String(", "), &tabela.m_nomesDosDonos);
    }

    // As colunas do grupo se repetem em cada unidade dele: convertidas uma vez por grupo
    struct DoGrupo
    {
        QString nome, rua, nr, bairro, cidade, uf, complemento; // o complemento já sem os espaços das pontas
    };
    // Units without a group share an entry as well: the LEFT JOIN and COALESCE give it empty
    // texts.
    QHash<int, DoGrupo> grupos;
    // Os códigos de tipo já vistos (poucos): o nome de cada um procurado uma vez
    std::vector<QByteArray> tipos;
    // Os campos da linha em UTF-16, refeitos a cada linha no mesmo espaço
    QString campos;
    // These names index `colunas`, which holds the matching SELECT column: `Identificacao` is
    // column 3 and `Matricula` column 10. A new field goes before `Campos`, with its column added
    // at the same place.
    enum { Identificacao, Endereco, Nr, Complemento, Bairro, Cidade, Uf, Matricula, Campos };
    // One entry more than there are fields, so that field c ends where field c + 1 begins, the
    // last one included. With "Sala 3", "Rua A" and "10" the starts are 0, 6, 11 and 13.
    qsizetype inicio[Campos + 1] = {};
    static constexpr int colunas[Campos] = {3, 4, 5, 6, 7, 8, 9, 10};
    size_t posInquilino = 0, posDono = 0;
    while (q.proxima()) {
        TabelaDeRotulos::Unidade u;
        u.id = int(q.inteiro(0));
        u.idGrupo = int(q.inteiro(1));
        u.ativo = q.inteiro(11) == 1;
        const QByteArrayView tipo = q.bytes(2);
        const auto t = std::find_if(tipos.begin(), tipos.end(), [&](const QByteArray &b) { return QByteArrayView(b) == tipo; });
        // For a type not seen before, the search stops at the end and the index equals the current
        // size, which is the place the code takes just below. It must be computed before
        // `emplace_back`, which invalidates `t`.
        u.tipo = int(t - tipos.begin());
        if (t == tipos.end()) {
            tipos.emplace_back(tipo.data(), tipo.size());
            tabela.m_codigosDosTipos << q.texto(2);
            tabela.m_nomesDosTipos << nomeDoTipo(tabela.m_codigosDosTipos.last());
        }
        // The iterator stays valid for the rest of the row, because the next insertion into
        // `grupos` happens on the next row.
        auto g = grupos.find(u.idGrupo);
        if (g == grupos.end())
            g = grupos.insert(u.idGrupo, DoGrupo{q.texto(12), q.texto(13), q.texto(14), q.texto(15), q.texto(16), q.texto(17),
                                                 q.texto(18).trimmed()});

        // Sem rua própria, o endereço é o do grupo com os complementos: bairro, cidade e UF da unidade nem são lidos
        const bool ruaPropria = !q.bytes(4).isEmpty();
        campos.resize(0);
        for (int c = 0; c < Campos; ++c) {
            // The start is recorded even for a field that is skipped, which gives that field a
            // length of zero and keeps the following ones in place.
            inicio[c] = campos.size();
            if ((ruaPropria || (c != Bairro && c != Cidade && c != Uf)) && (comDonos || c != Matricula))
                acrescentarUtf8(campos, q.bytes(colunas[c]));
        }
        inicio[Campos] = campos.size();
        // A view into `campos`, valid until the next row refills it. The texts being composed go
        // to `textos`, a different string, so growing that block doesn't disturb these views.
        auto campo = [&](int c) { return QStringView(campos).mid(inicio[c], inicio[c + 1] - inicio[c]); };

        u.identificacao = acrescentar(textos, campo(Identificacao));
        if (comRua)
            u.endereco = acrescentar(textos, campo(Endereco));
        if (comDonos)
            u.matricula = acrescentar(textos, campo(Matricula));
        if (comDescricao) {
            // The start is noted, the text is composed directly at the end of the block, and the
            // length is whatever was added. Nothing else may be appended between the two steps.
            u.descricao.inicio = qint32(textos.size());
            comporDescricaoEm(textos, campo(Identificacao), tabela.m_nomesDosTipos.at(u.tipo), g->nome, campo(Endereco),
                              campo(Nr));
            u.descricao.tamanho = qint32(textos.size()) - u.descricao.inicio;
        }
        // Same bracket for the address. The group's complement was trimmed when it entered the
        // cache, so only the unit's own is trimmed here.
        u.enderecoCompleto.inicio = qint32(textos.size());
        if (ruaPropria)
            comporEnderecoEm(textos, campo(Endereco), {campo(Nr), campo(Complemento)}, campo(Bairro), campo(Cidade), campo(Uf));
        else
            comporEnderecoEm(textos, g->rua, {g->nr, g->complemento, campo(Complemento).trimmed()}, g->bairro, g->cidade, g->uf);
        u.enderecoCompleto.tamanho = qint32(textos.size()) - u.enderecoCompleto.inicio;

        // Absence from the tenants list is what makes a unit available: that query brings just the
        // tenants of active contracts.
        if (const NomesDaUnidade *i = nomesDe(inquilinos, &posInquilino, u.id)) {
            u.situacao = i->texto;
            u.alugado = true;
        } else {
            u.situacao = disponivel;
        }
        // The owners' cursor is separate from the tenants' one, since the two lists skip different
        // units.
        if (const NomesDaUnidade *d = comDonos ? nomesDe(donos, &posDono, u.id) : nullptr) {
            u.donos = d->texto;
            u.primeiroDono = d->primeiro;
            u.quantosDonos = d->quantos;
        }
        tabela.m_unidades.push_back(u);
    }
    ultimoBloco = textos.size();
    ultimasUnidades = tabela.m_unidades.size();
    return tabela;
}

// Turns the compact table into independent `Rotulo` values, already in list order. The strings are
// copies, so they outlive the table, which is destroyed on return.
QList<Imoveis::Rotulo> Imoveis::rotulos(bool soAtivos)
{
    const TabelaDeRotulos tabela = tabelaDeRotulos(soAtivos, Para::Tudo);
    const std::vector<TabelaDeRotulos::Unidade> &unidades = tabela.unidades();
    // Built once; the available units share this string instead of each getting a copy from the
    // block.
    const QString disponivel = textoDaSituacao({});
    QList<Rotulo> lista;
    lista.reserve(qsizetype(unidades.size()));
    for (const int i : tabela.emOrdemAlfabetica()) {
        const TabelaDeRotulos::Unidade &u = unidades[size_t(i)];
        Rotulo r;
        r.id = u.id;
        r.idGrupo = u.idGrupo;
        r.tipo = tabela.codigoDoTipo(u);
        r.identificacao = tabela.texto(u.identificacao).toString();
        r.endereco = tabela.texto(u.endereco).toString();
        r.matricula = tabela.texto(u.matricula).toString();
        r.ativo = u.ativo;
        r.descricao = tabela.texto(u.descricao).toString();
        r.enderecoCompleto = tabela.texto(u.enderecoCompleto).toString();
        r.situacao = u.alugado ? tabela.texto(u.situacao).toString() : disponivel;
        r.donos.reserve(u.quantosDonos);
        // The owners of a unit are neighbours in the list of names, in the order of the query:
        // largest share first.
        for (int d = u.primeiroDono; d < u.primeiroDono + u.quantosDonos; ++d)
            r.donos << tabela.texto(tabela.nomesDosDonos()[size_t(d)]).toString();
        lista << std::move(r);
    }
    return lista;
}

// --- Conferências de exclusão ---

namespace {

using Conferencias = QList<QPair<const char *, const char *>>;

// Runs the checks in order and returns the reason of the first one that finds something, or an
// empty text when deletion is allowed. The order of the list therefore decides which reason the
// user reads.
QString primeiroMotivo(const Conferencias &lista, int id)
{
    for (const auto &par : lista) {
        const QString sql = QString::fromUtf8(par.first);
        QSqlQuery q;
        q.prepare(sql);
        // The same id is bound to every placeholder. They are counted in the SQL text, so a
        // question mark inside a quoted literal would be counted too.
        for (int i = 0, n = int(sql.count(QLatin1Char('?'))); i < n; ++i)
            q.addBindValue(id);
        // Uma conferência que não roda não libera a exclusão: sem saber o que está ligado, não se apaga.
        if (!q.exec() || !q.next())
            return QStringLiteral("não deu para conferir o que está ligado a ele (%1)").arg(ErroDoBanco::texto(q.lastError()));
        if (q.value(0).toLongLong() > 0)
            return QString::fromUtf8(par.second);
    }
    return QString();
}

} // namespace

QString Imoveis::motivoParaNaoExcluir(int idImovel)
{
    // One check per table that can point to a unit. A new table that refers to units needs an
    // entry here, or its rows would be left without their unit. `lote_dados` blocks only while an
    // interested person is set, because `excluir` removes the lot's own row.
    static const Conferencias lista = {
        {"SELECT COUNT(*) FROM contratos WHERE id_imovel = ?", "já teve contrato de locação"},
        {"SELECT COUNT(*) FROM cotas WHERE id_imovel = ?", "tem cota de condomínio"},
        {"SELECT COUNT(*) FROM lancamentos WHERE id_imovel = ?", "tem lançamentos"},
        {"SELECT COUNT(*) FROM vendas WHERE id_imovel = ?", "tem venda (Vendas)"},
        {"SELECT COUNT(*) FROM anuncios WHERE id_imovel = ?", "tem anúncio (Anúncios)"},
        {"SELECT COUNT(*) FROM chamados WHERE id_imovel = ?", "tem chamado de conserto"},
        {"SELECT COUNT(*) FROM contas_pagar WHERE id_imovel = ?", "tem conta a pagar"},
        {"SELECT COUNT(*) FROM contas_pagar_recorrentes WHERE id_imovel = ?", "tem conta a pagar recorrente"},
        {"SELECT COUNT(*) FROM crm_atividades WHERE id_imovel = ?", "está no histórico de um interessado (visita)"},
        {"SELECT COUNT(*) FROM crm_interessados WHERE id_imovel_interesse = ?", "é o imóvel de interesse de alguém (Interessados)"},
        {"SELECT COUNT(*) FROM lote_dados WHERE id_imovel = ? AND id_interessado > 0",
         "é um lote aguardando a resposta de um interessado"},
        {"SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'imovel' AND id_registro = ?", "tem documentos emitidos"}};
    return primeiroMotivo(lista, idImovel);
}

QString Imoveis::motivoParaNaoExcluirGrupo(int idGrupo)
{
    // Units count whether active or not. The billing, drawing and invoice settings of the group
    // aren't listed because `excluir` deletes them with it; issued invoices are listed and do
    // block.
    static const Conferencias lista = {
        {"SELECT COUNT(*) FROM imoveis WHERE id_grupo = ?", "tem imóveis (ou lotes) dentro dele"},
        {"SELECT COUNT(*) FROM nfse_notas WHERE id_grupo = ?", "tem notas fiscais"},
        {"SELECT COUNT(*) FROM condominio_despesas WHERE id_grupo = ?", "tem despesas do condomínio"},
        {"SELECT COUNT(*) FROM contas_recebimento WHERE id_grupo = ?", "tem contas de recebimento (PIX)"},
        {"SELECT COUNT(*) FROM documentos_emitidos WHERE contexto IN ('grupo', 'condominio') AND id_registro = ?",
         "tem documentos emitidos"}};
    return primeiroMotivo(lista, idGrupo);
}

// --- Leitura das fichas ---

namespace {

// Fixed decimals with a point, whatever the system's language: `dec(80.5, 2)` gives "80.50".
QString dec(double v, int casas) { return QString::number(v, 'f', casas); }
// Texto vazio, nunca NULL: as colunas têm padrão '' e são lidas como texto
QString texto(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

QString erroDe(const QSqlQuery &q) { return ErroDoBanco::texto(q.lastError()); }

} // namespace

// Fills the unit from its row and its owners. `u` is written only at the end, so when the unit
// isn't found the caller's value stays as it was.
bool Imoveis::carregarUnidade(int id, Unidade *u)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_grupo, tipo, identificacao, cep, endereco, nr, complemento, bairro, cidade, uf, area_m2, "
                             "quartos, suites, banheiros, salas, vagas, mobiliado, area_total_m2, area_terreno_m2, frente_m, "
                             "situacao_obra, obra_pct, entrega, aceita, caracteristicas, latitude, longitude, id_captador, "
                             "exclusividade_ate, comissao_venda_pct, matricula, inscricao_iptu, fracao_ideal, observacoes, ativo "
                             "FROM imoveis WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    // The indexes below follow the SELECT order, from 0 to 34. A column inserted in the middle
    // shifts the ones after it, so a new one is easier to add at the end.
    auto t = [&q](int i) { return q.value(i).toString(); };
    auto n = [&q](int i) { return q.value(i).toDouble(); };
    Unidade r;
    r.idGrupo = q.value(0).toInt();
    r.tipo = t(1);
    r.identificacao = t(2);
    r.cep = t(3);
    r.endereco = t(4);
    r.nr = t(5);
    r.complemento = t(6);
    r.bairro = t(7);
    r.cidade = t(8);
    r.uf = t(9);
    r.area = n(10);
    r.quartos = int(n(11));
    r.suites = int(n(12));
    r.banheiros = int(n(13));
    r.salas = int(n(14));
    r.vagas = int(n(15));
    r.mobiliado = n(16) != 0;
    r.areaTotal = n(17);
    r.areaTerreno = n(18);
    r.frente = n(19);
    r.situacaoObra = t(20);
    r.obraPct = int(n(21));
    r.entrega = t(22);
    // SkipEmptyParts makes an empty column give an empty list; otherwise it would give a list with
    // one empty code.
    r.aceita = t(23).split(QLatin1Char(','), Qt::SkipEmptyParts);
    r.caracteristicas = t(24).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const double lat = n(25), lon = n(26);
    // Both coordinates at zero mean that no position was given, which is what `gravarImovel`
    // stores for a blank field. The text is written in the form `lerCoordenadas` accepts, so it
    // can be saved again unchanged.
    r.mapa = lat != 0 || lon != 0 ? dec(lat, 7) + QStringLiteral(", ") + dec(lon, 7) : QString();
    r.idCaptador = q.value(27).toInt();
    // An empty column gives an invalid date, the sign for no exclusivity limit, and `gravarImovel`
    // writes it back as an empty text.
    r.exclusividadeAte = QDate::fromString(t(28), QStringLiteral("yyyy-MM-dd"));
    r.comissaoVenda = n(29);
    r.matricula = t(30);
    r.inscricaoIptu = t(31);
    r.fracaoIdeal = n(32);
    r.observacoes = t(33);
    r.ativo = q.value(34).toInt() == 1;

    QSqlQuery qd;
    // Ordered by name, unlike the labels, where the largest share comes first. The join leaves out
    // an owner whose person no longer exists.
    qd.prepare(QStringLiteral("SELECT ip.id_pessoa, ip.percentual FROM imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa "
                              "WHERE ip.id_imovel = ? ORDER BY p.nome"));
    qd.addBindValue(id);
    if (qd.exec())
        while (qd.next())
            r.proprietarios << qMakePair(qd.value(0).toInt(), qd.value(1).toDouble());
    *u = r;
    return true;
}

// Gathers what `gravarGrupo` spreads over several tables: the group row, the condominium charge
// settings and the subdivision's registration number. `g` is untouched when the group isn't found.
bool Imoveis::carregarGrupo(int id, Grupo *g)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tipo, nome, cnpj, id_sindico, cep, endereco, nr, complemento, bairro, cidade, uf, dia_vencimento, "
                             "observacoes, ativo FROM grupos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    auto t = [&q](int i) { return q.value(i).toString(); };
    Grupo r;
    r.tipo = t(0);
    r.nome = t(1);
    r.cnpj = t(2);
    r.idSindico = q.value(3).toInt();
    r.cep = t(4);
    r.endereco = t(5);
    r.nr = t(6);
    r.complemento = t(7);
    r.bairro = t(8);
    r.cidade = t(9);
    r.uf = t(10);
    // Keeps the due day between 1 and 28, days that exist in every month: a stored 31 is read as
    // 28, and 0 as 1.
    r.diaVencimento = std::clamp(q.value(11).toInt(), 1, 28);
    r.observacoes = t(12);
    r.ativo = q.value(13).toInt() == 1;
    r.cobranca = Condominio::config(id);
    QSqlQuery qm;
    qm.prepare(QStringLiteral("SELECT matricula FROM loteamento_planta WHERE id_grupo = ?"));
    qm.addBindValue(id);
    // Groups without a row in `loteamento_planta` get an empty registration number.
    r.matricula = qm.exec() && qm.next() ? qm.value(0).toString() : QString();
    *g = r;
    return true;
}

// Lists the groups in alphabetical order. With `soAtivos`, the group `incluir` comes along even if
// inactive, so a unit that belongs to it can still show it selected; without `soAtivos` everything
// comes and `incluir` has no effect.
QList<Imoveis::ItemDeGrupo> Imoveis::grupos(bool soAtivos, int incluir)
{
    QList<ItemDeGrupo> lista;
    LeituraDireta q(QStringLiteral("SELECT id, tipo, nome, endereco, nr, bairro, cidade, uf, ativo FROM grupos %1")
                         .arg(soAtivos ? QStringLiteral("WHERE ativo = 1 OR id = %1").arg(incluir) : QString()));
    while (q.proxima()) {
        ItemDeGrupo g;
        g.id = int(q.inteiro(0));
        g.tipo = q.texto(1);
        g.nome = q.texto(2);
        g.endereco = q.texto(3);
        g.nr = q.texto(4);
        g.bairro = q.texto(5);
        g.cidade = q.texto(6);
        g.uf = q.texto(7);
        g.ativo = q.inteiro(8) == 1;
        lista << std::move(g);
    }
    // The order comes from C++, so the query has none. The explicit reference in the return type
    // is needed: without it the lambda would return a copy of the name, and the sort would keep a
    // view of a dead string.
    return emOrdemAlfabetica(std::move(lista), [](const ItemDeGrupo &g) -> const QString & { return g.nome; });
}

QString Imoveis::tipoDoGrupo(int idGrupo)
{
    // Zero stands for a unit outside any group, so there is nothing to look up.
    if (idGrupo <= 0)
        return QString();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tipo FROM grupos WHERE id = ?"));
    q.addBindValue(idGrupo);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Zero means a unit without a group, and also one that could not be found or read.
int Imoveis::grupoDaUnidade(int idImovel)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_grupo FROM imoveis WHERE id = ?"));
    q.addBindValue(idImovel);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Inactive units are left out of this count, whereas the deletion check counts them.
int Imoveis::unidadesAtivasNoGrupo(int idGrupo)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM imoveis WHERE id_grupo = ? AND ativo = 1"));
    q.addBindValue(idGrupo);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// --- Gravação ---

bool Imoveis::gravarImovel(int *id, const Unidade &u, QString *erro)
{
    // The level is checked before the input is examined, and no transaction is opened for a
    // refused user.
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    const QString mapa = u.mapa.trimmed();
    double lat = 0, lon = 0;
    // A blank position is accepted and leaves both coordinates at zero. A text that can't be read
    // stops the save here, before the transaction starts.
    if (!mapa.isEmpty() && !lerCoordenadas(mapa, &lat, &lon)) {
        if (erro)
            *erro = QStringLiteral("A posição no mapa precisa estar no formato \"-27.217210, -52.031083\" (latitude, longitude), "
                                   "como o Google Maps copia. Ou deixe em branco.");
        return false;
    }
    // Progress and delivery date make sense only during construction. Changing the state to
    // "pronto" stores 0 and an empty text, even if the form still carries the old values.
    const bool emObra = u.situacaoObra == QLatin1String("em_obra");
    // The `ativo` column is not among the values: saving the form doesn't change it, and
    // `definirAtivo`, which asks for a higher level, does.
    const Linha::Valores valores = {
        {QStringLiteral("tipo"), texto(u.tipo)},
        {QStringLiteral("identificacao"), texto(u.identificacao)},
        {QStringLiteral("id_grupo"), u.idGrupo},
        {QStringLiteral("cep"), texto(u.cep)},
        {QStringLiteral("endereco"), texto(u.endereco)},
        {QStringLiteral("nr"), texto(u.nr)},
        {QStringLiteral("complemento"), texto(u.complemento)},
        {QStringLiteral("bairro"), texto(u.bairro)},
        {QStringLiteral("cidade"), texto(u.cidade)},
        {QStringLiteral("uf"), texto(u.uf)},
        {QStringLiteral("area_m2"), dec(u.area, 2)},
        {QStringLiteral("quartos"), u.quartos},
        {QStringLiteral("suites"), u.suites},
        {QStringLiteral("banheiros"), u.banheiros},
        {QStringLiteral("vagas"), u.vagas},
        {QStringLiteral("mobiliado"), u.mobiliado ? 1 : 0},
        {QStringLiteral("salas"), u.salas},
        {QStringLiteral("area_total_m2"), dec(u.areaTotal, 2)},
        {QStringLiteral("area_terreno_m2"), dec(u.areaTerreno, 2)},
        {QStringLiteral("frente_m"), dec(u.frente, 2)},
        {QStringLiteral("situacao_obra"), texto(u.situacaoObra)},
        {QStringLiteral("obra_pct"), emObra ? u.obraPct : 0},
        {QStringLiteral("entrega"), emObra ? texto(u.entrega) : QStringLiteral("")},
        {QStringLiteral("aceita"), u.aceita.join(QLatin1Char(','))},
        {QStringLiteral("caracteristicas"), u.caracteristicas.join(QLatin1Char(','))},
        {QStringLiteral("latitude"), dec(lat, 7)},
        {QStringLiteral("longitude"), dec(lon, 7)},
        {QStringLiteral("id_captador"), u.idCaptador},
        {QStringLiteral("exclusividade_ate"),
         u.exclusividadeAte.isValid() ? u.exclusividadeAte.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("")},
        {QStringLiteral("comissao_venda_pct"), dec(u.comissaoVenda, 2)},
        {QStringLiteral("matricula"), texto(u.matricula)},
        {QStringLiteral("inscricao_iptu"), texto(u.inscricaoIptu)},
        {QStringLiteral("fracao_ideal"), dec(u.fracaoIdeal, 4)},
        {QStringLiteral("observacoes"), texto(u.observacoes)},
    };
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + t.erro();
        return false;
    }
    // An id of zero or less means a new unit. The work is done on a local copy, which
    // `Linha::gravar` receives by pointer and which the owners below use as their unit id.
    qint64 idGravado = *id > 0 ? *id : 0;
    QString erroLinha;
    if (!Linha::gravar(QStringLiteral("imoveis"), &idGravado, valores, &erroLinha)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + erroLinha;
        return false;
    }

    const QString erroDonos = QStringLiteral("Não foi possível gravar os proprietários.");
    // The owners are replaced as a whole: the old rows go and the form's list is inserted. Both
    // steps are in the transaction with the unit, so a failed insert isn't confirmed with half the
    // list.
    QSqlQuery apaga;
    apaga.prepare(QStringLiteral("DELETE FROM imovel_proprietarios WHERE id_imovel = ?"));
    apaga.addBindValue(idGravado);
    if (!apaga.exec()) {
        if (erro)
            *erro = erroDonos;
        return false;
    }
    QSqlQuery ins;
    ins.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    for (const auto &d : u.proprietarios) {
        ins.addBindValue(idGravado);
        ins.addBindValue(d.first);
        ins.addBindValue(d.second);
        if (!ins.exec()) {
            if (erro)
                *erro = erroDonos;
            return false;
        }
    }
    // O anúncio da unidade fica marcado como alterado junto com ela (o envio compara com enviado_em)
    QSqlQuery anuncio;
    // A unit without an advertisement updates no row, and that is not an error.
    anuncio.prepare(QStringLiteral("UPDATE anuncios SET alterado_em = ? WHERE id_imovel = ?"));
    anuncio.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    anuncio.addBindValue(idGravado);
    if (!anuncio.exec()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + erroDe(anuncio);
        return false;
    }
    // The caller's `*id` changes only after this confirmation. After a failure a new unit still
    // has its old id, and the next attempt inserts it again instead of updating a row that doesn't
    // exist.
    if (!t.confirmar()) {
        if (erro)
            *erro = erroDonos;
        return false;
    }
    *id = int(idGravado);
    return true;
}

// Saves a group with the parts that depend on its type. As with units, `*id` is updated only after
// the confirmation, and `ativo` isn't touched.
bool Imoveis::gravarGrupo(int *id, const Grupo &g, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    const bool condominio = g.tipo == QLatin1String("condominio");
    const bool loteamento = g.tipo == QLatin1String("loteamento");
    // Values that don't apply to the type are cleared: the CNPJ stays for condominiums and
    // subdivisions, the manager for condominiums alone. Changing the type of a group and saving
    // therefore erases them.
    const Linha::Valores valores = {
        {QStringLiteral("tipo"), texto(g.tipo)},
        {QStringLiteral("nome"), texto(g.nome)},
        {QStringLiteral("cnpj"), condominio || loteamento ? texto(g.cnpj) : QStringLiteral("")},
        {QStringLiteral("id_sindico"), condominio ? g.idSindico : 0},
        {QStringLiteral("cep"), texto(g.cep)},
        {QStringLiteral("endereco"), texto(g.endereco)},
        {QStringLiteral("nr"), texto(g.nr)},
        {QStringLiteral("complemento"), texto(g.complemento)},
        {QStringLiteral("bairro"), texto(g.bairro)},
        {QStringLiteral("cidade"), texto(g.cidade)},
        {QStringLiteral("uf"), texto(g.uf)},
        {QStringLiteral("dia_vencimento"), g.diaVencimento},
        {QStringLiteral("observacoes"), texto(g.observacoes)},
    };
    // O grupo, a regra de cobrança do condomínio e a matrícula do loteamento vão juntos ou nada vai
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + t.erro();
        return false;
    }
    qint64 idGravado = *id > 0 ? *id : 0;
    QString erroPasso;
    if (!Linha::gravar(QStringLiteral("grupos"), &idGravado, valores, &erroPasso)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + erroPasso;
        return false;
    }
    // Comes after the group row because a new group has no id until then. For the other types the
    // charge settings are not written.
    if (condominio && !Condominio::salvarConfig(int(idGravado), g.cobranca, &erroPasso)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar a cobrança das cotas. Nada foi gravado.\n") + erroPasso;
        return false;
    }
    if (loteamento && !gravarMatriculaDoLoteamento(int(idGravado), g.matricula, &erroPasso)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar a matrícula do loteamento (nada foi gravado).\n") + erroPasso;
        return false;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + t.erro();
        return false;
    }
    *id = int(idGravado);
    return true;
}

// Creates the group's row in `loteamento_planta` or changes just the registration number, leaving
// the other columns of an existing row alone. It opens no transaction, so inside `gravarGrupo` it
// takes part in the one already open.
bool Imoveis::gravarMatriculaDoLoteamento(int idGrupo, const QString &matricula, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO loteamento_planta (id_grupo, matricula) VALUES (?, ?) "
                             "ON CONFLICT(id_grupo) DO UPDATE SET matricula = excluded.matricula"));
    q.addBindValue(idGrupo);
    q.addBindValue(texto(matricula));
    if (!q.exec()) {
        if (erro)
            *erro = erroDe(q);
        return false;
    }
    return true;
}

// Switches a unit or a group on or off. Asks for level 3, as deletion does, while saving asks for
// 2.
bool Imoveis::definirAtivo(bool grupo, int id, bool ativo, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 3, erro))
        return false;
    Transacao t;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE %1 SET ativo = ? WHERE id = ?").arg(grupo ? QStringLiteral("grupos") : QStringLiteral("imoveis")));
    q.addBindValue(ativo ? 1 : 0);
    q.addBindValue(id);
    // `t.ok()` comes first, so the UPDATE doesn't run without a transaction. The message then
    // comes from the query if it has an error, and otherwise from the transaction.
    if (!t.ok() || !q.exec()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + (q.lastError().isValid() ? ErroDoBanco::texto(q.lastError()) : t.erro());
        return false;
    }
    // SQLite counts the rows matched, even when the value was already the same, so zero means the
    // record no longer exists.
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + Linha::textoDoRegistroQueSumiu();
        return false;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + t.erro();
        return false;
    }
    return true;
}

// Deletes a unit or a group with the rows that belong to it alone. Records with a life of their
// own, such as contracts, entries or units of a group, are not deleted: they block the deletion
// through the two lists of reasons.
bool Imoveis::excluir(bool grupo, int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 3, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível apagar:\n") + t.erro();
        return false;
    }
    // A conferência de novo, dentro da transação: nada ligado pode ter aparecido desde a pergunta.
    const QString motivo = grupo ? motivoParaNaoExcluirGrupo(id) : motivoParaNaoExcluir(id);
    // A check that could not run also arrives here as a reason, so the deletion stops in that case
    // too.
    if (!motivo.isEmpty()) {
        if (erro)
            *erro = (grupo ? QStringLiteral("Este prédio / condomínio / loteamento") : QStringLiteral("Este imóvel"))
                    + QStringLiteral(" não pode ser apagado: ") + motivo + QLatin1Char('.');
        return false;
    }
    // Tudo o que é só do registro sai com ele: uma linha que ficasse iria órfã para os outros computadores
    // (a regra das notas do grupo, o desenho do loteamento, o contorno do lote)
    const QStringList comandos = grupo ? QStringList{QStringLiteral("DELETE FROM grupos WHERE id = ?"),
                                                     QStringLiteral("DELETE FROM condominio_config WHERE id_grupo = ?"),
                                                     QStringLiteral("DELETE FROM loteamento_planta WHERE id_grupo = ?"),
                                                     QStringLiteral("DELETE FROM loteamento_desenho WHERE id_grupo = ?"),
                                                     QStringLiteral("DELETE FROM nfse_config WHERE id_grupo = ?"),
                                                     QStringLiteral("DELETE FROM nfse_prestador WHERE id_grupo = ?")}
                                       : QStringList{QStringLiteral("DELETE FROM imoveis WHERE id = ?"),
                                                     QStringLiteral("DELETE FROM imovel_proprietarios WHERE id_imovel = ?"),
                                                     QStringLiteral("DELETE FROM lote_dados WHERE id_imovel = ?"),
                                                     QStringLiteral("DELETE FROM lote_contorno WHERE id_imovel = ?")};
    // Each command has one placeholder, which receives the same id. A new table whose rows belong
    // only to the unit or the group needs its own command in the list above.
    for (const QString &sql : comandos) {
        QSqlQuery q;
        q.prepare(sql);
        q.addBindValue(id);
        if (!q.exec()) {
            if (erro)
                *erro = QStringLiteral("Não foi possível apagar:\n") + ErroDoBanco::texto(q.lastError());
            return false;
        }
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível apagar:\n") + t.erro();
        return false;
    }
    return true;
}

// Splits 100 per cent among the owners so that the shares add up to 100 in spite of rounding. With
// two decimals, three owners get 33.33, 33.33 and 33.34, and six get five times 16.67 and once
// 16.65. Fewer than one owner gives an empty list.
QList<double> Imoveis::partesIguais(int quantos)
{
    QList<double> partes;
    if (quantos < 1)
        return partes;
    const double cada = Dinheiro::arredondar(100.0 / quantos);
    double soma = 0;
    for (int i = 0; i < quantos - 1; ++i) {
        partes << cada;
        soma += cada;
    }
    // The last share is what remains and absorbs the difference. The second rounding removes the
    // binary residue left by the sum.
    partes << Dinheiro::arredondar(100.0 - soma);
    return partes;
}

/*
 * Keeps the leads of the CRM: their records, their activity history, the agenda and the search
 * over them. The public functions that change data check the user's level first and then write,
 * some of them through the Interno functions, which do no check of their own. Dates are stored as
 * local "yyyy-MM-dd HH:mm:ss" text, whose alphabetical order is also the order in time; listar and
 * agenda depend on that. Columns are read and bound by position, so the column lists and the code
 * that walks them must change together. virarPessoa links a lead to the person registry in one
 * transaction.
 */
#include "crm/Crm.h"
#include "crm/CrmInterno.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Transacao.h"
#include "usuarios/Usuarios.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <vector>

namespace Crm {

namespace {

// An unknown code comes back as its own label, so a value outside the catalogue still shows up on
// screen.
QString rotulo(const Pares &lista, const QString &codigo)
{
    for (const auto &par : lista)
        if (par.first == codigo)
            return par.second;
    return codigo;
}

// As 24 colunas que a gravação escreve, nesta ordem
const QStringList &colunasGravadas()
{
    // salvarSemConferir lists its values in this same order and builds both the INSERT and the
    // UPDATE from this list. Swapping two names here without swapping the values would write data
    // into the wrong column.
    static const QStringList lista = {
        QStringLiteral("nome"), QStringLiteral("celular"), QStringLiteral("email"), QStringLiteral("contato_preferido"),
        QStringLiteral("origem"), QStringLiteral("negocio"), QStringLiteral("etapa"), QStringLiteral("id_corretor"),
        QStringLiteral("id_pessoa"), QStringLiteral("id_imovel_interesse"), QStringLiteral("tipos"), QStringLiteral("cidade"),
        QStringLiteral("uf"), QStringLiteral("bairros"), QStringLiteral("valor_min"), QStringLiteral("valor_max"),
        QStringLiteral("quartos"), QStringLiteral("vagas"), QStringLiteral("observacoes"), QStringLiteral("motivo_perda"),
        QStringLiteral("consentimento_em"), QStringLiteral("consentimento_texto"), QStringLiteral("id_servidor"),
        QStringLiteral("atualizado_em")};
    return lista;
}

// As colunas lidas, na ordem de lerInteressado
const char *const sqlColunasLidas =
    "id, nome, celular, email, contato_preferido, origem, negocio, etapa, id_corretor, id_pessoa, id_imovel_interesse, "
    "tipos, cidade, uf, bairros, valor_min, valor_max, quartos, vagas, observacoes, motivo_perda, consentimento_em, "
    "consentimento_texto, id_servidor, criado_em, atualizado_em";

// Empty parts are dropped: "casa,,sala" gives two types, and an empty column gives an empty list
// instead of one blank type.
QStringList separarTipos(const QString &texto) { return texto.split(QLatin1Char(','), Qt::SkipEmptyParts); }

// The positions follow sqlColunasLidas, 0 to 25. The overload for LeituraDireta has to stay in
// step with this one, or the list and the single record would disagree.
Interessado lerInteressado(const QSqlQuery &q)
{
    Interessado i;
    auto t = [&q](int c) { return q.value(c).toString(); };
    i.id = q.value(0).toInt();
    i.nome = t(1);
    i.celular = t(2);
    i.email = t(3);
    i.contato_preferido = t(4);
    i.origem = t(5);
    i.negocio = t(6);
    i.etapa = t(7);
    i.id_corretor = q.value(8).toInt();
    i.id_pessoa = q.value(9).toInt();
    i.id_imovel_interesse = q.value(10).toInt();
    i.tipos = separarTipos(t(11));
    i.cidade = t(12);
    i.uf = t(13);
    i.bairros = t(14);
    i.valor_min = q.value(15).toDouble();
    i.valor_max = q.value(16).toDouble();
    i.quartos = q.value(17).toInt();
    i.vagas = q.value(18).toInt();
    i.observacoes = t(19);
    i.motivo_perda = t(20);
    i.consentimento_em = Interno::lerDataHora(t(21));
    i.consentimento_texto = t(22);
    i.id_servidor = t(23);
    i.criado_em = Interno::lerDataHora(t(24));
    i.atualizado_em = Interno::lerDataHora(t(25));
    return i;
}

// A mesma leitura direto do SQLite, para a lista de milhares de linhas
Interessado lerInteressado(const LeituraDireta &q)
{
    Interessado i;
    i.id = int(q.inteiro(0));
    i.nome = q.texto(1);
    i.celular = q.texto(2);
    i.email = q.texto(3);
    i.contato_preferido = q.texto(4);
    i.origem = q.texto(5);
    i.negocio = q.texto(6);
    i.etapa = q.texto(7);
    i.id_corretor = int(q.inteiro(8));
    i.id_pessoa = int(q.inteiro(9));
    i.id_imovel_interesse = int(q.inteiro(10));
    // The types are split only when there is something in the column, which spares the work for
    // rows without any.
    const QByteArrayView tipos = q.bytes(11);
    if (!tipos.isEmpty())
        i.tipos = separarTipos(QString::fromUtf8(tipos));
    i.cidade = q.texto(12);
    i.uf = q.texto(13);
    i.bairros = q.texto(14);
    i.valor_min = q.numero(15);
    i.valor_max = q.numero(16);
    i.quartos = int(q.inteiro(17));
    i.vagas = int(q.inteiro(18));
    i.observacoes = q.texto(19);
    i.motivo_perda = q.texto(20);
    i.consentimento_em = Interno::lerDataHora(q.bytes(21));
    i.consentimento_texto = q.texto(22);
    i.id_servidor = q.texto(23);
    i.criado_em = Interno::lerDataHora(q.bytes(24));
    i.atualizado_em = Interno::lerDataHora(q.bytes(25));
    return i;
}

// Fixed notation with two decimals and a point: 1500000 becomes "1500000.00" and not an exponent
// form.
QString dinheiroSql(double v) { return QString::number(v, 'f', 2); }

// O nome gravado: brancos simplificados e no máximo 120 caracteres
// A coluna do nome não aceita NULL: o nome que falta é o texto vazio
QString nomeGravado(const QString &nome)
{
    // The cut comes after the blanks are collapsed, so repeated spaces do not use up the 120
    // characters.
    const QString n = nome.simplified().left(120);
    return n.isNull() ? QStringLiteral("") : n;
}

// Expects two ASCII digits, which the caller has verified: '4' and '7' give 4 * 10 + 7 = 47.
int doisDigitos(const char *p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool ehDigito(char c) { return c >= '0' && c <= '9'; }

// A hora local sem perguntar o fuso a cada valor: a conversão do sistema relê o arquivo do fuso a cada
// chamada, e a lista tem dezenas de milhares de datas. A diferença para o UTC de cada hora de cada dia
// fica guardada; a hora em que ela muda (horário de verão) segue pela conversão do sistema. A data sai
// com a diferença fixa da hora local daquele instante: os mesmos campos, a mesma hora, o mesmo instante.
QDateTime horaLocal(const QDate &data, const QTime &hora)
{
    static QHash<qint64, int> diferencas;
    // A value that no real UTC offset can have, used to mark the hours in which the offset is not
    // constant.
    constexpr int kMuda = std::numeric_limits<int>::min();
    // One key for each hour of each day. The hour stays between 0 and 23, so hour 23 of one day
    // and hour 0 of the next get neighbouring keys and do not collide.
    const qint64 chave = data.toJulianDay() * 24 + hora.hour();
    auto it = diferencas.constFind(chave);
    if (it == diferencas.constEnd()) {
        // Limits the memory of the cache. Emptying it costs only new conversions, since each entry
        // can be computed again.
        if (diferencas.size() > 200000)
            diferencas.clear();
        // The first and last second of the hour are both converted. The offset is kept only if
        // both are valid, stay in the requested hour and agree: -10800 at both ends is stored,
        // while an hour skipped or cut by a clock change is marked kMuda.
        const QDateTime inicio(data, QTime(hora.hour(), 0, 0));
        const QDateTime fim(data, QTime(hora.hour(), 59, 59));
        const bool firme = inicio.isValid() && fim.isValid() && inicio.time().hour() == hora.hour()
                           && fim.time().hour() == hora.hour() && inicio.offsetFromUtc() == fim.offsetFromUtc();
        it = diferencas.insert(chave, firme ? inicio.offsetFromUtc() : kMuda);
    }
    return *it == kMuda ? QDateTime(data, hora) : QDateTime(data, hora, Qt::OffsetFromUTC, *it);
}

// "yyyy-MM-dd HH:mm:ss" sem passar pelo analisador de formatos (milhares por lista)
QDateTime lerFormaDoBanco(const char *p, qsizetype n, bool *casou)
{
    *casou = false;
    // The length is tested first, so the fixed positions read afterwards lie inside the buffer,
    // which need not end in a zero.
    if (n != 19 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':')
        return QDateTime();
    // The 14 digit positions; the other five hold the separators tested above. doisDigitos may be
    // used only after this loop.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!ehDigito(p[i]))
            return QDateTime();
    // The year is put together from two pairs: "2024" gives 20 * 100 + 24. QDate and QTime then
    // refuse well-formed but impossible values such as month 13 or hour 25.
    const QDate data(doisDigitos(p) * 100 + doisDigitos(p + 2), doisDigitos(p + 5), doisDigitos(p + 8));
    const QTime hora(doisDigitos(p + 11), doisDigitos(p + 14), doisDigitos(p + 17));
    if (!data.isValid() || !hora.isValid())
        return QDateTime();
    *casou = true;
    return horaLocal(data, hora);
}

// The running choice for one lead while listar walks the activities: latest contact made and
// nearest appointment ahead, both kept as stored text. The flags tell "none yet" apart from an
// empty text.
struct Agregado
{
    QByteArray ultimo;
    QByteArray proximo;
    bool temUltimo = false;
    bool temProximo = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Datas e textos

QString Interno::agoraTexto() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Converts to local time first, so a date that came with another offset is written in the form the
// comparisons in SQL expect. An invalid date gives an empty text.
QString Interno::textoDataHora(const QDateTime &quando)
{
    return quando.isValid() ? quando.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// An invalid date becomes a typed null, stored as NULL, instead of an empty text.
QVariant Interno::valorDataHora(const QDateTime &quando)
{
    return quando.isValid() ? QVariant(textoDataHora(quando)) : QVariant(QMetaType::fromType<QString>());
}

QDateTime Interno::lerDataHora(QStringView texto)
{
    if (texto.isEmpty())
        return QDateTime();
    if (texto.size() == 19) {
        char b[19];
        // A character above 0x7F would lose its high part in the cast to char and could pass for a
        // digit: U+0130 would become 0x30, which is '0'. The flag sends such texts down the slower
        // path.
        bool ascii = true;
        for (int i = 0; i < 19; ++i) {
            const char16_t c = texto[i].unicode();
            ascii = ascii && c < 0x80;
            b[i] = char(c);
        }
        bool casou = false;
        const QDateTime dt = ascii ? lerFormaDoBanco(b, 19, &casou) : QDateTime();
        if (casou)
            return dt;
    }
    const QString t = texto.toString();
    // Other forms are tried as ISO 8601, with and without milliseconds. A text that carries its
    // own offset is turned into local time, and one that fits neither form gives an invalid date.
    QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!iso.isValid())
        iso = QDateTime::fromString(t, Qt::ISODate);
    return iso.isValid() ? iso.toLocalTime() : QDateTime();
}

QDateTime Interno::lerDataHora(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return QDateTime();
    bool casou = false;
    // Works straight on the bytes of the row; the text is built only when it does not match the
    // usual form.
    const QDateTime dt = lerFormaDoBanco(utf8.data(), utf8.size(), &casou);
    return casou ? dt : lerDataHora(QString::fromUtf8(utf8));
}

namespace {

// O que cada caractere até U+00FF vira sozinho (decomposto, sem as marcas, em minúsculas); os brancos
// ficam como espaço. Feita uma vez pela própria normalização do Qt, para os nomes do dia a dia não
// passarem por ela um a um.
struct TabelaLatina
{
    // A zero here means that the character does not turn into exactly one character, and the
    // general path must handle it.
    char16_t base[256];
    bool branco[256];
    TabelaLatina()
    {
        for (int c = 0; c < 256; ++c) {
            const QChar ch(char16_t(c), 0);
            branco[c] = ch.isSpace();
            QString t;
            // Canonical decomposition splits a letter from its accent, and the accent is a
            // non-spacing mark: "Ç" becomes "C" plus a cedilla, loses the cedilla and ends up as
            // "c".
            for (const QChar d : QString(QChar(char16_t(c))).normalized(QString::NormalizationForm_D))
                if (d.category() != QChar::Mark_NonSpacing)
                    t += d;
            t = t.toLower();
            base[c] = t.size() == 1 ? t.at(0).unicode() : char16_t(0);
        }
    }
};

const TabelaLatina &tabelaLatina()
{
    // Built on first use and shared by all later calls.
    static const TabelaLatina t;
    return t;
}

// Só quando cada caractere vira exatamente um (ou é branco); senão, o caminho geral
bool normalizarLatino(const QString &texto, QString *saida)
{
    const TabelaLatina &t = tabelaLatina();
    saida->reserve(texto.size());
    bool branco = false;
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // Leaving here can leave part of the text in saida, so the caller must discard it when the
        // result is false.
        if (u > 0xff)
            return false;
        if (t.branco[u]) {
            // A blank is only remembered, and only once something was written. Leading blanks
            // vanish, a run becomes one space, and a blank at the end is never written because no
            // character follows it.
            branco = !saida->isEmpty();
            continue;
        }
        if (t.base[u] == 0)
            return false;
        if (branco) {
            saida->append(QLatin1Char(' '));
            branco = false;
        }
        saida->append(QChar(t.base[u]));
    }
    return true;
}

} // namespace

// Brings a text to the form used for searching, without accents, in lower case and with single
// spaces: "  São   João " becomes "sao joao". Both sides of a comparison must pass through here,
// or a typed "joao" would not find "João".
QString normalizar(const QString &texto)
{
    {
        QString latino;
        if (normalizarLatino(texto, &latino))
            return latino;
    }
    bool ascii = true;
    for (const QChar c : texto)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    // Text outside ASCII is decomposed so that accents become separate marks, which the loop can
    // then skip.
    const QString base = ascii ? texto : texto.normalized(QString::NormalizationForm_D);
    QString saida;
    saida.reserve(base.size());
    bool branco = false;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const QChar c = base.at(i);
        if (ascii) {
            const char16_t u = c.unicode();
            if (u == ' ' || (u >= 0x09 && u <= 0x0d)) {
                branco = !saida.isEmpty();
                continue;
            }
            if (branco) {
                saida.append(QLatin1Char(' '));
                branco = false;
            }
            saida.append(u >= 'A' && u <= 'Z' ? QChar(u + 32) : c);
            continue;
        }
        // Um caractere fora do plano básico chega em dois pedaços
        char32_t ponto = c.unicode();
        qsizetype tamanho = 1;
        // Both halves of a surrogate pair are joined to look up the real category; a half on its
        // own would say nothing about the character.
        if (c.isHighSurrogate() && i + 1 < base.size() && base.at(i + 1).isLowSurrogate()) {
            ponto = QChar::surrogateToUcs4(c, base.at(i + 1));
            tamanho = 2;
        }
        if (QChar::category(ponto) == QChar::Mark_NonSpacing) {
            // Skips the second half of a pair; the loop itself advances by one. A mark writes
            // nothing and leaves a pending blank as it was.
            i += tamanho - 1;
            continue;
        }
        if (QChar::isSpace(ponto)) {
            branco = !saida.isEmpty();
            i += tamanho - 1;
            continue;
        }
        if (branco) {
            saida.append(QLatin1Char(' '));
            branco = false;
        }
        // Copies one or two units, so a pair stays whole.
        saida.append(base.constData() + i, tamanho);
        i += tamanho - 1;
    }
    // The ASCII path has already lowered each letter; the other is lowered here in one go.
    return ascii ? saida : saida.toLower();
}

// Keeps the digits of a phone number in their order: "(11) 98765-4321" becomes "11987654321".
// Digits of other scripts count too and are kept as they are, not turned into 0 to 9.
QString digitos(const QString &texto)
{
    QString saida;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            if (QChar::isDigit(QChar::surrogateToUcs4(c, texto.at(i + 1))))
                saida.append(texto.constData() + i, 2);
            // The second half was examined with the first, so it is passed over even when the pair
            // is not a digit.
            ++i;
        } else if (c.isDigit()) {
            saida.append(c);
        }
    }
    return saida;
}

// ---------------------------------------------------------------------------------------------
// Catálogos

Pares etapas()
{
    // The first text of each pair is the code held in the column etapa, the second the label on
    // screen. A label can change freely; a changed code would no longer match the rows already
    // saved.
    return {{QStringLiteral("novo"), QStringLiteral("Novo")},         {QStringLiteral("contato"), QStringLiteral("Em contato")},
            {QStringLiteral("visita"), QStringLiteral("Visita")},     {QStringLiteral("proposta"), QStringLiteral("Proposta")},
            {QStringLiteral("fechado"), QStringLiteral("Fechado")},   {QStringLiteral("perdido"), QStringLiteral("Perdido")}};
}

QString nomeDaEtapa(const QString &etapa) { return rotulo(etapas(), etapa); }

bool etapaFechada(const QString &etapa)
{
    // listar writes these same two codes in its SQL, so a new closing stage has to be added in
    // both places.
    return etapa == QLatin1String("fechado") || etapa == QLatin1String("perdido");
}

Pares origens()
{
    return {{QStringLiteral("balcao"), QStringLiteral("Balcão")},     {QStringLiteral("telefone"), QStringLiteral("Telefone")},
            {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")}, {QStringLiteral("site"), QStringLiteral("Site")},
            {QStringLiteral("indicacao"), QStringLiteral("Indicação")}, {QStringLiteral("outro"), QStringLiteral("Outro")}};
}

Pares negocios()
{
    return {{QStringLiteral("aluguel"), QStringLiteral("Alugar")},
            {QStringLiteral("venda"), QStringLiteral("Comprar")},
            {QStringLiteral("ambos"), QStringLiteral("Alugar ou comprar")}};
}

Pares tiposDeAtividade()
{
    return {{QStringLiteral("nota"), QStringLiteral("Anotação")},     {QStringLiteral("ligacao"), QStringLiteral("Ligação")},
            {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")}, {QStringLiteral("email"), QStringLiteral("E-mail")},
            {QStringLiteral("visita"), QStringLiteral("Visita")},     {QStringLiteral("proposta"), QStringLiteral("Proposta")}};
}

QString nomeDaAtividade(const QString &tipo) { return rotulo(tiposDeAtividade(), tipo); }

// ---------------------------------------------------------------------------------------------
// Interessados

QList<Interessado> listar(const QString &etapa, const QString &busca, bool soAbertos)
{
    // Selects the leads, filters them by the search text in memory, since SQLite does not know the
    // rules of normalizar, and finally adds the last contact and next appointment taken from the
    // activities.
    QList<Interessado> lista;
    QString sql = QStringLiteral("SELECT %1 FROM crm_interessados").arg(QLatin1String(sqlColunasLidas));
    // A given stage wins over soAbertos: asking for "perdido" returns the lost leads even when
    // only open ones were requested.
    if (!etapa.isEmpty())
        sql += QStringLiteral(" WHERE etapa = ?");
    else if (soAbertos)
        sql += QStringLiteral(" WHERE etapa NOT IN ('fechado', 'perdido')");
    // The id settles ties, so leads changed in the same second keep a stable order.
    sql += QStringLiteral(" ORDER BY atualizado_em DESC, id DESC");
    LeituraDireta q(sql);
    if (!etapa.isEmpty())
        q.ligar(1, etapa);
    if (!q.ok())
        return lista;

    // The search is normalised once, outside the loop. If it consists of blanks alone it becomes
    // empty and every row passes.
    const QString procura = normalizar(busca);
    const QString digitosDaBusca = digitos(busca);
    while (q.proxima()) {
        // A busca olha só as quatro colunas antes de montar o registro inteiro
        if (!procura.isEmpty()) {
            // Columns 1, 3, 2 and 14 are name, e-mail, mobile and districts. The digits are
            // compared only if the search has some: for "ana" they are empty, and an empty text is
            // contained in any phone number, which would let every lead through.
            const bool casa = normalizar(q.texto(1)).contains(procura) || normalizar(q.texto(3)).contains(procura)
                              || (!digitosDaBusca.isEmpty() && digitos(q.texto(2)).contains(digitosDaBusca))
                              || normalizar(q.texto(14)).contains(procura);
            if (!casa)
                continue;
        }
        lista.append(lerInteressado(q));
    }
    // A read that broke off halfway gives no list at all, so a partial one is not taken for the
    // whole.
    if (q.falhou())
        return {};
    if (lista.isEmpty())
        return lista;

    // O último contato e o próximo compromisso de todos numa leitura só de crm_atividades, agrupada aqui
    // por interessado (o GROUP BY do SQLite, pelo índice de id_interessado, buscava linha a linha e
    // custava dez vezes a leitura em sequência); com poucos na lista (uma busca), só as atividades deles
    const QString agora = Interno::agoraTexto();
    // The activities are read as UTF-8 bytes, so the present time is kept in the same form for the
    // comparison.
    const QByteArray agoraUtf8 = agora.toUtf8();
    QString filtro;
    if (lista.size() <= 500) {
        QStringList ids;
        ids.reserve(lista.size());
        // The ids are integers already read from the database and go into the SQL as plain digits.
        for (const Interessado &i : lista)
            ids << QString::number(i.id);
        filtro = QStringLiteral(" WHERE id_interessado IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    LeituraDireta a(QStringLiteral("SELECT id_interessado, feito, em, agendado_para FROM crm_atividades%1").arg(filtro));
    // Cada atividade acha o seu interessado pela posição na lista: os ids de um computador vêm em
    // sequência, então um vetor do menor ao maior id basta; espalhados demais, um QHash
    int menor = lista.first().id, maior = menor;
    for (const Interessado &i : lista) {
        menor = qMin(menor, i.id);
        maior = qMax(maior, i.id);
    }
    // Computed in 64 bits, because the distance between two distant ids may not fit an int. Ids 10
    // to 14 give 14 - 10 + 1 = 5 positions.
    const qint64 faixa = qint64(maior) - menor + 1;
    // The vector may have up to four places per lead, and 4096 are accepted in any case: with 2000
    // leads the limit is 8000, with 100 it is 4096. Beyond that, the empty places would cost more
    // than the hash.
    const bool porVetor = faixa <= qMax<qint64>(4 * lista.size(), 4096);
    std::vector<int> posicaoNoVetor;
    QHash<int, int> posicaoNoHash;
    if (porVetor) {
        // -1 marks an id in the range that belongs to no lead of the list.
        posicaoNoVetor.assign(size_t(faixa), -1);
        for (int k = 0; k < lista.size(); ++k)
            posicaoNoVetor[size_t(lista.at(k).id - menor)] = k;
    } else {
        posicaoNoHash.reserve(lista.size());
        for (int k = 0; k < lista.size(); ++k)
            posicaoNoHash.insert(lista.at(k).id, k);
    }
    std::vector<Agregado> agregados(size_t(lista.size()));
    while (a.proxima()) {
        const qint64 id = a.inteiro(0);
        int k = -1;
        if (porVetor) {
            // Without the SQL filter, activities of leads left out by the stage or the search also
            // arrive here; those outside the range must not index the vector.
            if (id >= menor && id <= maior)
                k = posicaoNoVetor[size_t(id - menor)];
        } else {
            k = posicaoNoHash.value(int(id), -1);
        }
        if (k < 0)
            continue;
        const bool feito = a.inteiro(1) == 1;
        // A finished activity counts by the time it was recorded (em), a pending one by its
        // appointment. If the date that matters is null, the activity has nothing to add.
        if (feito ? a.nulo(2) : a.nulo(3))
            continue;
        const QByteArrayView valor = a.bytes(feito ? 2 : 3);
        // Drops appointments that have passed: at "2024-05-10 09:00:00", one for "2024-05-10
        // 08:30:00" sorts lower and is skipped. An empty text sorts below any date and drops out
        // too.
        if (!feito && valor < QByteArrayView(agoraUtf8))
            continue;
        Agregado &g = agregados[size_t(k)];
        if (feito) {
            // The greatest text is the most recent contact; for appointments, the smallest of
            // those still ahead is the nearest.
            if (!g.temUltimo || valor > QByteArrayView(g.ultimo)) {
                // toByteArray makes a copy of its own, so the chosen value outlasts the row being
                // read.
                g.ultimo = valor.toByteArray();
                g.temUltimo = true;
            }
        } else if (!g.temProximo || valor < QByteArrayView(g.proximo)) {
            g.proximo = valor.toByteArray();
            g.temProximo = true;
        }
    }
    for (int k = 0; k < lista.size(); ++k) {
        // Only the chosen texts are turned into dates, at most two per lead, however many
        // activities were read.
        const Agregado &g = agregados[size_t(k)];
        if (g.temUltimo)
            lista[k].ultimo_contato = Interno::lerDataHora(QByteArrayView(g.ultimo));
        if (g.temProximo)
            lista[k].proximo_compromisso = Interno::lerDataHora(QByteArrayView(g.proximo));
    }
    return lista;
}

TextosDaBusca textosDaBusca(const Interessado &i)
{
    // Normalised once, so a screen that searches at each keystroke can compare without repeating
    // the work.
    return {normalizar(i.nome), normalizar(i.email), digitos(i.celular), normalizar(i.bairros)};
}

bool casaNaBusca(const TextosDaBusca &t, const QString &buscaNormalizada, const QString &digitosDaBusca)
{
    // Same rule as the filter in listar. The caller passes the search already through normalizar
    // and digitos; raw text with capitals or accents would not match.
    if (buscaNormalizada.isEmpty())
        return true;
    return t.nome.contains(buscaNormalizada) || t.email.contains(buscaNormalizada)
           || (!digitosDaBusca.isEmpty() && t.digitosDoCelular.contains(digitosDaBusca))
           || t.bairros.contains(buscaNormalizada);
}

Interessado carregar(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT %1 FROM crm_interessados WHERE id = ?").arg(QLatin1String(sqlColunasLidas)));
    q.addBindValue(id);
    // A missing row and a failed read both give a default record; virarPessoa tells it by an id
    // that is not positive.
    if (!q.exec() || !q.next())
        return Interessado();
    return lerInteressado(q);
}

int Interno::salvarSemConferir(const Interessado &i, QString *erro)
{
    // The consent date decides: without a valid one the text is stored as NULL even if it was
    // filled in, and with one an empty text receives the default sentence.
    const bool consentiu = i.consentimento_em.isValid();
    const QString textoDoConsentimento =
        i.consentimento_texto.isEmpty() ? QStringLiteral("Registrado à mão no tarvelo.") : i.consentimento_texto;
    const QString agora = agoraTexto();
    // One value for each name in colunasGravadas, in the same order. The last, agora, goes to
    // atualizado_em and moves the lead to the top of the list.
    const QVariantList valores = {
        nomeGravado(i.nome),
        i.celular.trimmed(),
        i.email.trimmed(),
        i.contato_preferido,
        i.origem,
        i.negocio,
        i.etapa,
        i.id_corretor,
        i.id_pessoa,
        i.id_imovel_interesse,
        i.tipos.join(QLatin1Char(',')),
        i.cidade.trimmed(),
        i.uf.trimmed().toUpper(),
        i.bairros.trimmed(),
        dinheiroSql(i.valor_min),
        dinheiroSql(i.valor_max),
        i.quartos,
        i.vagas,
        i.observacoes.trimmed(),
        i.motivo_perda.trimmed().left(120),
        valorDataHora(i.consentimento_em),
        consentiu ? QVariant(textoDoConsentimento) : QVariant(QMetaType::fromType<QString>()),
        i.id_servidor,
        agora,
    };
    const QStringList &colunas = colunasGravadas();
    QSqlQuery q;
    // An id below 1 means a new lead; any other id updates the existing row.
    if (i.id < 1) {
        const qint64 novo = DbLocal::novoId(QStringLiteral("crm_interessados"), erro);
        if (novo <= 0)
            return 0;
        QStringList marcas;
        for (qsizetype k = 0; k < colunas.size(); ++k)
            marcas << QStringLiteral("?");
        // The id comes first, the 24 shared columns in the middle and criado_em last: 26 values.
        // criado_em receives the same instant as atualizado_em.
        q.prepare(QStringLiteral("INSERT INTO crm_interessados (id, %1, criado_em) VALUES (?, %2, ?)")
                      .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))));
        q.addBindValue(novo);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        q.addBindValue(agora);
        if (!q.exec()) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return 0;
        }
        return int(novo);
    }
    // criado_em is not among the columns, so an update keeps the original creation date. The id is
    // bound last, for the WHERE.
    QStringList atribuicoes;
    for (const QString &c : colunas)
        atribuicoes << c + QStringLiteral(" = ?");
    q.prepare(QStringLiteral("UPDATE crm_interessados SET %1 WHERE id = ?").arg(atribuicoes.join(QStringLiteral(", "))));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    q.addBindValue(i.id);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return 0;
    }
    // Apagado em outro computador enquanto a ficha estava aberta: não há o que atualizar
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("Interessado não encontrado.");
        return 0;
    }
    return i.id;
}

int salvar(const Interessado &interessado, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("crm"), 2, erro))
        return 0;
    return Interno::salvarSemConferir(interessado, erro);
}

bool excluir(int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("crm"), 3, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // The activities go before their lead, and both deletions belong to one transaction, so a
    // failure in the second does not leave a lead without its history. A failed step returns
    // before confirmar is reached.
    for (const QString &sql : {QStringLiteral("DELETE FROM crm_atividades WHERE id_interessado = ?"),
                               QStringLiteral("DELETE FROM crm_interessados WHERE id = ?")}) {
        QSqlQuery q;
        q.prepare(sql);
        q.addBindValue(id);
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

int virarPessoa(int id, QString *erro)
{
    // Both levels are needed because the function writes to both places, the lead and the person
    // registry.
    if (!Usuarios::exigirNivel(QStringLiteral("crm"), 2, erro) || !Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, erro))
        return 0;
    Interessado i = carregar(id);
    if (i.id <= 0)
        return 0;
    // A lead that is already linked returns the same person, so calling this twice does not create
    // a second one.
    if (i.id_pessoa > 0)
        return i.id_pessoa;

    // A pessoa que já está no cadastro: os mesmos 9 últimos dígitos do celular, ou o mesmo e-mail
    const QString meus = digitos(i.celular);
    // Nine digits are compared so that the country and area codes do not matter: "+55 11
    // 98765-4321" and "(11) 98765-4321" both end in "987654321". A number with fewer than 10
    // digits has no area code, is considered too incomplete, and leaves only the e-mail to search
    // by.
    const QString final9 = meus.size() >= 10 ? meus.right(9) : QString();
    const QString email = i.email.trimmed();
    int achada = 0;
    {
        // The block ends the read before the transaction begins. The first person that matches is
        // taken, and on each row the phone is tried before the e-mail.
        LeituraDireta q(QStringLiteral("SELECT id, celular, email FROM pessoas"));
        while (achada == 0 && q.proxima()) {
            if (!final9.isEmpty() && digitos(q.texto(1)).endsWith(final9))
                achada = int(q.inteiro(0));
            else if (!email.isEmpty() && q.texto(2).compare(email, Qt::CaseInsensitive) == 0)
                achada = int(q.inteiro(0));
        }
    }

    // A pessoa nova e a ligação do interessado a ela vão juntas: sem a ligação, a pessoa não fica
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    // Only when nobody matched is a person created, as 'PF', with the contact data of the lead.
    if (achada == 0) {
        const qint64 nova = DbLocal::novoId(QStringLiteral("pessoas"), erro);
        if (nova <= 0)
            return 0;
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO pessoas (id, tipo_pessoa, nome, celular, email, observacoes, criado_em) "
                                 "VALUES (?, 'PF', ?, ?, ?, ?, ?)"));
        q.addBindValue(nova);
        q.addBindValue(i.nome);
        q.addBindValue(i.celular);
        q.addBindValue(i.email);
        q.addBindValue(QStringLiteral("Veio do CRM (interessado)."));
        q.addBindValue(Interno::agoraTexto());
        if (!q.exec()) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return 0;
        }
        achada = int(nova);
    }
    i.id_pessoa = achada;
    QString motivo;
    // The whole lead is written again through the common path, inside the open transaction. The
    // level was checked at the top, so the version without a check is enough.
    if (Interno::salvarSemConferir(i, &motivo) <= 0) {
        if (erro)
            *erro = motivo;
        return 0;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    return achada;
}

// ---------------------------------------------------------------------------------------------
// Histórico e agenda

QList<Atividade> atividades(int idInteressado)
{
    QList<Atividade> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    // An activity is placed by its appointment if it has one, else by the time it was recorded.
    // NULLIF turns an empty appointment into NULL, so COALESCE passes on to em instead of sorting
    // by an empty text.
    q.prepare(QStringLiteral("SELECT id, em, tipo, descricao, id_imovel, agendado_para, feito, login FROM crm_atividades "
                             "WHERE id_interessado = ? ORDER BY COALESCE(NULLIF(agendado_para, ''), em) DESC, id DESC"));
    q.addBindValue(idInteressado);
    if (!q.exec())
        return lista;
    while (q.next()) {
        Atividade a;
        a.id = q.value(0).toInt();
        a.id_interessado = idInteressado;
        a.em = Interno::lerDataHora(q.value(1).toString());
        a.tipo = q.value(2).toString();
        a.descricao = q.value(3).toString();
        a.id_imovel = q.value(4).toInt();
        a.agendado_para = Interno::lerDataHora(q.value(5).toString());
        a.feito = q.value(6).toInt() == 1;
        a.login = q.value(7).toString();
        lista.append(a);
    }
    return lista;
}

// Adds an entry to the history of a lead; the level is the caller's concern. The id, em and login
// in the given activity are ignored: the id is new, the time is now and the login is the current
// user's.
int Interno::registrarSemConferir(const Atividade &a, QString *erro)
{
    const qint64 novo = DbLocal::novoId(QStringLiteral("crm_atividades"), erro);
    if (novo <= 0)
        return 0;
    const QString agora = agoraTexto();
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO crm_atividades (id, id_interessado, em, tipo, descricao, id_imovel, agendado_para, "
                             "feito, login) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(novo);
    q.addBindValue(a.id_interessado);
    q.addBindValue(agora);
    q.addBindValue(a.tipo);
    q.addBindValue(a.descricao.trimmed());
    q.addBindValue(a.id_imovel);
    // Without an appointment the column stays NULL, which listar and agenda both leave out.
    q.addBindValue(valorDataHora(a.agendado_para));
    q.addBindValue(a.feito ? 1 : 0);
    q.addBindValue(Usuarios::atual().login);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return 0;
    }
    // O interessado sobe na lista (ela vem pela última mudança)
    QSqlQuery u;
    u.prepare(QStringLiteral("UPDATE crm_interessados SET atualizado_em = ? WHERE id = ?"));
    u.addBindValue(agora);
    u.addBindValue(a.id_interessado);
    // The activity is already stored by now, so the outcome of this update does not change the
    // returned id; it affects only the lead's place in the list.
    u.exec();
    return int(novo);
}

int registrar(const Atividade &atividade, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("crm"), 2, erro))
        return 0;
    return Interno::registrarSemConferir(atividade, erro);
}

bool marcarFeito(int idAtividade, bool feito, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("crm"), 2, erro))
        return false;
    // The flag also changes what listar makes of the activity: finished, it counts as a contact at
    // the time em; pending again, it counts as an appointment by agendado_para.
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE crm_atividades SET feito = ? WHERE id = ?"));
    q.addBindValue(feito ? 1 : 0);
    q.addBindValue(idAtividade);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // SQLite counts the rows that the WHERE matched, even if the value was already the same. Zero
    // therefore means that the id does not exist, not that nothing changed.
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("Registro do histórico não encontrado.");
        return false;
    }
    return true;
}

bool excluirAtividade(int idAtividade, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("crm"), 3, erro))
        return false;
    // Deleting an id that is already gone also returns true, since the wanted state is reached.
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM crm_atividades WHERE id = ?"));
    q.addBindValue(idAtividade);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

QList<Compromisso> agenda(const QDateTime &de, const QDateTime &ate)
{
    QList<Compromisso> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    // BETWEEN compares texts and includes both ends. Unlike listar, which skips what has passed,
    // this also returns overdue appointments if they lie in the interval. The JOIN brings the
    // lead's name and leaves out activities whose lead does not exist.
    q.prepare(QStringLiteral("SELECT a.id, a.id_interessado, a.tipo, a.descricao, a.id_imovel, a.agendado_para, i.nome "
                             "FROM crm_atividades a JOIN crm_interessados i ON i.id = a.id_interessado WHERE a.feito = 0 "
                             "AND a.agendado_para <> '' AND a.agendado_para BETWEEN ? AND ? ORDER BY a.agendado_para"));
    q.addBindValue(Interno::textoDataHora(de));
    q.addBindValue(Interno::textoDataHora(ate));
    if (!q.exec())
        return lista;
    while (q.next()) {
        Compromisso c;
        c.id = q.value(0).toInt();
        c.id_interessado = q.value(1).toInt();
        c.tipo = q.value(2).toString();
        c.descricao = q.value(3).toString();
        c.id_imovel = q.value(4).toInt();
        c.agendado_para = Interno::lerDataHora(q.value(5).toString());
        // The query selects only pending activities, so the value is known without reading the
        // column.
        c.feito = false;
        c.nome = q.value(6).toString();
        lista.append(c);
    }
    return lista;
}

} // namespace Crm

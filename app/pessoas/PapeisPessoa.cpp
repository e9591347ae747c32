/*
 * Works out what each person is to the business, as display text, as yes/no marks and as SQL
 * conditions. Some roles are derived from other tables, such as contracts, cotas and groups;
 * others are rows in pessoa_papeis. A marker row there makes the hand-marked roles replace the
 * derived ones in the text and, when asked, in the filter. The bulk path reads each table once and
 * spreads the rows over the requested people, while the filter conditions are fragments for a
 * query over pessoas. The last method uses its own, wider list of tables to tell whether a person
 * can be deleted.
 */
#include "pessoas/PapeisPessoa.h"

#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "comuns/Fmt.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Stored as a papel in pessoa_papeis, but it is a switch and not a role: its presence says that
// the person's registry roles were marked by hand.
const QString marcador = QStringLiteral("cadastro_manual");

// The keys must match chavesDoCadastro(); a key added there and not here would put an empty word
// in the hand-marked text.
const QHash<QString, QString> &femininoDoCadastro()
{
    static const QHash<QString, QString> palavras = {
        {QStringLiteral("proprietario"), QStringLiteral("proprietária")},
        {QStringLiteral("inquilino"), QStringLiteral("inquilina")},
        {QStringLiteral("fiador"), QStringLiteral("fiadora")},
        {QStringLiteral("condomino"), QStringLiteral("condômina")},
        {QStringLiteral("sindico"), QStringLiteral("síndica")},
    };
    return palavras;
}

// O que o texto dos vínculos precisa saber de uma pessoa
struct Vinculos
{
    int imoveis = 0;
    int inquilina = 0;
    int fiadora = 0;
    int cotas = 0;
    int sindica = 0;
    bool fornecedora = false;
    QString servico;
    // Holds all the papel rows of the person, the marker included, which is how texto() learns
    // that the roles were marked by hand.
    QMap<QString, QString> papeis; // papel -> registro (aparado)
};

// Até este tanto de pessoas a consulta vai só atrás delas; acima, lê as tabelas inteiras de uma vez.
constexpr int limiteDaLista = 500;

// Gives a tail for an existing WHERE, which is why queries with no condition of their own say
// "WHERE 1 = 1". Three ids on id_pessoa give " AND id_pessoa IN (?, ?, ?)". With 501 ids it gives
// nothing, and the whole table is read.
QString soDestas(const QString &coluna, const QList<int> &ids)
{
    if (ids.size() > limiteDaLista)
        return QString();
    QStringList marcas;
    marcas.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        marcas << QStringLiteral("?");
    return QStringLiteral(" AND %1 IN (%2)").arg(coluna, marcas.join(QStringLiteral(", ")));
}

// A consulta lida direto do SQLite (listas grandes), com os ids ligados quando vão no IN
std::unique_ptr<LeituraDireta> ler(const QString &sql, const QList<int> &ids)
{
    auto q = std::make_unique<LeituraDireta>(sql);
    if (!q->ok())
        return nullptr;
    // The same test as in soDestas(): the placeholders exist only up to the limit. Binding starts
    // at 1, so the SQL can't have other placeholders before the IN list.
    if (ids.size() <= limiteDaLista)
        for (int i = 0; i < ids.size(); ++i)
            q->ligar(i + 1, qint64(ids.at(i)));
    return q;
}

// Builds the items in a fixed order: derived roles, supplier, then the manual roles in the order
// of manuais(). A person with nothing to say gets an empty text.
QString texto(const Vinculos &v)
{
    QStringList itens;
    if (v.imoveis == 1)
        itens << QStringLiteral("proprietária de 1 imóvel");
    else if (v.imoveis > 1)
        itens << QStringLiteral("proprietária de %1 imóveis").arg(Fmt::inteiro(v.imoveis));
    if (v.inquilina == 1)
        itens << QStringLiteral("inquilina");
    else if (v.inquilina > 1)
        itens << QStringLiteral("inquilina em %1 contratos").arg(Fmt::inteiro(v.inquilina));
    if (v.fiadora > 0)
        itens << QStringLiteral("fiadora");
    if (v.cotas > 0)
        itens << QStringLiteral("condômina");
    if (v.sindica > 0)
        itens << QStringLiteral("síndica");
    // Kept outside the list because being a supplier isn't one of the roles that hand marking
    // replaces; it is put back after the list is cleared.
    QString fornecedora;
    if (v.fornecedora) {
        fornecedora = QStringLiteral("fornecedora");
        if (!v.servico.isEmpty())
            fornecedora += QStringLiteral(" (") + v.servico + QStringLiteral(")");
        itens << fornecedora;
    }

    if (v.papeis.contains(marcador)) {
        // Marcado à mão: o que o banco diz não vale, só o que foi marcado
        itens.clear();
        QStringList palavras;
        for (const QString &chave : PapeisPessoa::chavesDoCadastro())
            if (v.papeis.contains(chave))
                palavras << femininoDoCadastro().value(chave);
        if (!palavras.isEmpty())
            itens << palavras.join(QStringLiteral(", ")) + QStringLiteral(" (marcado à mão)");
        if (v.fornecedora)
            itens << fornecedora;
    }

    for (const PapeisPessoa::Papel &p : PapeisPessoa::manuais()) {
        if (!v.papeis.contains(p.chave))
            continue;
        QString item = p.feminino;
        const QString reg = v.papeis.value(p.chave);
        // The registration is shown only when filled in: an advogado with 123 reads "advogada (OAB
        // 123)", and the other manual roles use CRECI.
        if (!reg.isEmpty())
            item += QStringLiteral(" (%1 %2)")
                        .arg(p.chave == QLatin1String("advogado") ? QStringLiteral("OAB") : QStringLiteral("CRECI"), reg);
        itens << item;
    }
    return itens.join(QStringLiteral(", "));
}

// The conditions refer to pessoas.id of the outer query, so that query must read from pessoas
// under its own name, without an alias. An inquilino is stored as 'locatario' in contrato_pessoas.
// Contracts, cotas and groups count only while active; owning a property has no such condition. An
// unknown key gives an empty string, which must not be joined after a NOT.
QString existe(const QString &chave)
{
    if (chave == QLatin1String("proprietario"))
        return QStringLiteral("EXISTS (SELECT 1 FROM imovel_proprietarios ip WHERE ip.id_pessoa = pessoas.id)");
    if (chave == QLatin1String("inquilino") || chave == QLatin1String("fiador"))
        return QStringLiteral("EXISTS (SELECT 1 FROM contrato_pessoas cp JOIN contratos c ON c.id = cp.id_contrato "
                              "WHERE cp.id_pessoa = pessoas.id AND cp.papel = '%1' AND c.situacao = 'ativo')")
            .arg(chave == QLatin1String("inquilino") ? QStringLiteral("locatario") : QStringLiteral("fiador"));
    if (chave == QLatin1String("condomino"))
        return QStringLiteral("EXISTS (SELECT 1 FROM cotas co WHERE co.id_responsavel = pessoas.id AND co.ativo = 1)");
    if (chave == QLatin1String("sindico"))
        return QStringLiteral("EXISTS (SELECT 1 FROM grupos g WHERE g.id_sindico = pessoas.id AND g.ativo = 1)");
    if (chave == QLatin1String("fornecedor"))
        return QStringLiteral(
            "EXISTS (SELECT 1 FROM pessoas_pagamento pg WHERE pg.id_pessoa = pessoas.id AND pg.fornecedor = 1)");
    return QString();
}

// Só chaves das listas fixas chegam ao texto do SQL
QString temLinhaDePapel(const QString &chave)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM pessoa_papeis pr WHERE pr.id_pessoa = pessoas.id AND pr.papel = '%1')")
        .arg(chave);
}

} // namespace

const QList<PapeisPessoa::Papel> &PapeisPessoa::manuais()
{
    static const QList<Papel> lista = {
        {QStringLiteral("socio"), QStringLiteral("Sócio(a) da empresa"), QStringLiteral("Sócios da empresa"),
         QStringLiteral("sócia da empresa")},
        {QStringLiteral("corretor"), QStringLiteral("Corretor(a)"), QStringLiteral("Corretores"),
         QStringLiteral("corretora")},
        {QStringLiteral("funcionario"), QStringLiteral("Funcionário(a)"), QStringLiteral("Funcionários"),
         QStringLiteral("funcionária")},
        {QStringLiteral("advogado"), QStringLiteral("Advogado(a)"), QStringLiteral("Advogados"),
         QStringLiteral("advogada")},
        {QStringLiteral("vistoriador"), QStringLiteral("Vistoriador(a)"), QStringLiteral("Vistoriadores"),
         QStringLiteral("vistoriadora")},
    };
    return lista;
}

const QStringList &PapeisPessoa::chavesDoCadastro()
{
    static const QStringList chaves = {QStringLiteral("proprietario"), QStringLiteral("inquilino"),
                                       QStringLiteral("fiador"), QStringLiteral("condomino"),
                                       QStringLiteral("sindico")};
    return chaves;
}

// Looks at stored rows only: for "inquilino" it asks whether the role was marked in pessoa_papeis,
// not whether there is an active contract. The supplier flag lives in another table and its query
// has a single placeholder, hence the second test before binding. A query that fails answers
// false.
bool PapeisPessoa::tem(int idPessoa, const QString &papel)
{
    QSqlQuery q;
    if (papel == QLatin1String("fornecedor"))
        q.prepare(QStringLiteral("SELECT 1 FROM pessoas_pagamento WHERE id_pessoa = ? AND fornecedor = 1"));
    else
        q.prepare(QStringLiteral("SELECT 1 FROM pessoa_papeis WHERE id_pessoa = ? AND papel = ?"));
    q.addBindValue(idPessoa);
    if (papel != QLatin1String("fornecedor"))
        q.addBindValue(papel);
    return q.exec() && q.next();
}

// An empty result can mean no such role, a role with no registration or a failed query; the caller
// can't tell them apart.
QString PapeisPessoa::registro(int idPessoa, const QString &papel)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT registro FROM pessoa_papeis WHERE id_pessoa = ? AND papel = ?"));
    q.addBindValue(idPessoa);
    q.addBindValue(papel);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString().trimmed();
}

QString PapeisPessoa::vinculos(int idPessoa) { return vinculos(QList<int>{idPessoa}).value(idPessoa); }

// Repeated ids fall into one entry, which loses nothing because equal ids get equal texts.
QHash<int, QString> PapeisPessoa::vinculos(const QList<int> &ids)
{
    QHash<int, QString> textos;
    if (ids.isEmpty())
        return textos;
    const QStringList naOrdem = vinculosNaOrdem(ids);
    textos.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        textos.insert(ids.at(i), naOrdem.at(i));
    return textos;
}

// Returns one text per id, in the order received, with repeats kept. The texts start empty and are
// filled by position, so who has no links stays with an empty one.
QStringList PapeisPessoa::vinculosNaOrdem(const QList<int> &ids)
{
    QStringList textos(ids.size());
    if (ids.isEmpty())
        return textos;

    // Cada linha lida acha as suas pessoas pela posição, numa busca binária sobre os ids em ordem
    // (as listas já vêm em ordem de id), em vez de um QHash por pessoa
    std::vector<std::pair<qint64, int>> posicoes(size_t(ids.size()));
    // Pairs each id with its position before sorting, so the order of the request isn't lost: {7,
    // 3, 7} becomes (3,1), (7,0), (7,2).
    for (qsizetype i = 0; i < ids.size(); ++i)
        posicoes[size_t(i)] = {ids.at(i), int(i)};
    if (!std::is_sorted(posicoes.begin(), posicoes.end()))
        std::sort(posicoes.begin(), posicoes.end());
    std::vector<Vinculos> dados(size_t(ids.size()));
    std::vector<char> achada(size_t(ids.size()), 0);
    const auto emCada = [&](qint64 id, const auto &fazer) {
        // The -1 sorts before real positions, so the search lands on the first pair with this id
        // and the loop reaches its repeats: 7 in the example above fills positions 0 and 2. An id
        // that wasn't asked for matches nothing, which is what discards the extra rows when a
        // whole table is read.
        auto it = std::lower_bound(posicoes.begin(), posicoes.end(), std::pair<qint64, int>(id, -1));
        for (; it != posicoes.end() && it->first == id; ++it) {
            achada[size_t(it->second)] = 1;
            fazer(dados[size_t(it->second)]);
        }
    };

    // Uma consulta por tabela, agrupada por pessoa, lida direto do SQLite; a que falhar conta como
    // nada (o item fica fora)
    if (auto q = ler(QStringLiteral("SELECT id_pessoa, COUNT(*) FROM imovel_proprietarios WHERE 1 = 1%1 GROUP BY id_pessoa")
                         .arg(soDestas(QStringLiteral("id_pessoa"), ids)),
                     ids))
        while (q->proxima()) {
            const int n = int(q->inteiro(1));
            emCada(q->inteiro(0), [n](Vinculos &v) { v.imoveis = n; });
        }

    if (auto q = ler(QStringLiteral("SELECT cp.id_pessoa, cp.papel, COUNT(*) FROM contrato_pessoas cp "
                                    "JOIN contratos c ON c.id = cp.id_contrato "
                                    "WHERE c.situacao = 'ativo' AND cp.papel IN ('locatario', 'fiador')%1 "
                                    "GROUP BY cp.id_pessoa, cp.papel")
                         .arg(soDestas(QStringLiteral("cp.id_pessoa"), ids)),
                     ids))
        while (q->proxima()) {
            // The grouping gives a person up to two rows here, one per papel, and this flag
            // chooses which of the two counters the row fills. The cell is compared as bytes to
            // avoid making a QString for each row.
            const bool inquilina = q->bytes(1) == QByteArrayView("locatario");
            const int n = int(q->inteiro(2));
            emCada(q->inteiro(0), [inquilina, n](Vinculos &v) { (inquilina ? v.inquilina : v.fiadora) = n; });
        }

    if (auto q = ler(QStringLiteral("SELECT id_responsavel, COUNT(*) FROM cotas WHERE ativo = 1%1 GROUP BY id_responsavel")
                         .arg(soDestas(QStringLiteral("id_responsavel"), ids)),
                     ids))
        while (q->proxima()) {
            const int n = int(q->inteiro(1));
            emCada(q->inteiro(0), [n](Vinculos &v) { v.cotas = n; });
        }

    if (auto q = ler(QStringLiteral("SELECT id_sindico, COUNT(*) FROM grupos WHERE ativo = 1%1 GROUP BY id_sindico")
                         .arg(soDestas(QStringLiteral("id_sindico"), ids)),
                     ids))
        while (q->proxima()) {
            const int n = int(q->inteiro(1));
            emCada(q->inteiro(0), [n](Vinculos &v) { v.sindica = n; });
        }

    if (auto q = ler(QStringLiteral("SELECT id_pessoa, servico FROM pessoas_pagamento WHERE fornecedor = 1%1")
                         .arg(soDestas(QStringLiteral("id_pessoa"), ids)),
                     ids))
        while (q->proxima()) {
            const QString servico = q->texto(1);
            emCada(q->inteiro(0), [&servico](Vinculos &v) {
                v.fornecedora = true;
                v.servico = servico;
            });
        }

    if (auto q = ler(QStringLiteral("SELECT id_pessoa, papel, registro FROM pessoa_papeis WHERE 1 = 1%1")
                         .arg(soDestas(QStringLiteral("id_pessoa"), ids)),
                     ids))
        while (q->proxima()) {
            // Copied out of the row once and then shared by the repeated positions of the same
            // person. If a papel came twice for a person, the last row read would win.
            const QString papel = q->texto(1);
            const QString registro = q->texto(2).trimmed();
            emCada(q->inteiro(0), [&papel, &registro](Vinculos &v) { v.papeis.insert(papel, registro); });
        }

    // Quem só tem contagens (quase todos) tem um dos poucos textos possíveis: montado uma vez e
    // compartilhado pelas pessoas iguais
    QHash<quint64, QString> montados;
    for (size_t p = 0; p < dados.size(); ++p) {
        if (!achada[p])
            continue;
        const Vinculos &v = dados[p];
        // Packs the five counts into one number, 12 bits each, 60 in all, so it fits in 64. Two
        // properties and one contract as tenant give 2 << 48 plus 1 << 36. The order only has to
        // be the same for everyone.
        const int contagens[] = {v.imoveis, v.inquilina, v.fiadora, v.cotas, v.sindica};
        quint64 chave = 0;
        // Roles and supplier data carry free text that the number can't hold, so those people
        // don't use the shared texts.
        bool cabe = v.papeis.isEmpty() && !v.fornecedora;
        for (const int c : contagens) {
            // 4095 is the largest count that 12 bits hold; 4096 would be masked to 0 and borrow
            // the text of someone with none, so it gets its own text.
            cabe = cabe && c >= 0 && c < 4096;
            chave = (chave << 12) | quint64(c & 0xFFF);
        }
        if (!cabe) {
            textos[qsizetype(p)] = texto(v);
            continue;
        }
        auto it = montados.constFind(chave);
        if (it == montados.cend())
            it = montados.insert(chave, texto(v));
        textos[qsizetype(p)] = *it;
    }
    return textos;
}

// The answers follow the order of chavesDoCadastro(), so the caller matches them by position.
QList<bool> PapeisPessoa::doCadastro(int idPessoa)
{
    QList<bool> marcas;
    for (const QString &chave : chavesDoCadastro()) {
        QSqlQuery d;
        d.setForwardOnly(true);
        // The false asks what the tables say, even for someone marked by hand. The condition
        // brings no placeholders of its own, so the id is the only value to bind.
        d.prepare(QStringLiteral("SELECT 1 FROM pessoas WHERE id = ? AND ") + condicaoDoFiltro(chave, false));
        d.addBindValue(idPessoa);
        // A failed query counts as not having the role, and still adds its answer so that the
        // positions stay aligned.
        marcas << (d.exec() && d.next());
    }
    return marcas;
}

// Pairs the label with the key that condicaoDoFiltro() understands. "Todas" has an empty key, for
// which that method returns no condition, and the manual roles come from manuais(), so a new one
// appears here by itself.
QList<QPair<QString, QString>> PapeisPessoa::opcoesDoFiltro()
{
    QList<QPair<QString, QString>> opcoes = {
        {QStringLiteral("Todas"), QString()},
        {QStringLiteral("Proprietários de imóveis"), QStringLiteral("proprietario")},
        {QStringLiteral("Inquilinos"), QStringLiteral("inquilino")},
        {QStringLiteral("Fiadores"), QStringLiteral("fiador")},
        {QStringLiteral("Condôminos"), QStringLiteral("condomino")},
        {QStringLiteral("Síndicos"), QStringLiteral("sindico")},
        {QStringLiteral("Fornecedores"), QStringLiteral("fornecedor")},
    };
    for (const Papel &p : manuais())
        opcoes.append({p.plural, p.chave});
    opcoes.append({QStringLiteral("Sem vínculos nem papéis"), QStringLiteral("sem")});
    return opcoes;
}

// Returns a condition for a WHERE over pessoas, or an empty string when the key is unknown or
// empty. `respeitarMarcacao` matters only for the keys of chavesDoCadastro(); the supplier, the
// manual roles and "sem" come out the same either way.
QString PapeisPessoa::condicaoDoFiltro(const QString &chave, bool respeitarMarcacao)
{
    // The derived link counts only for who has no marker; a row with the role itself counts
    // regardless. Someone marked by hand, with an active lease but no inquilino row, is left out
    // here and would be found with the flag false. The outer parentheses hold the OR together when
    // the caller adds an AND.
    if (respeitarMarcacao && chavesDoCadastro().contains(chave))
        return QStringLiteral("((%1 AND NOT %2) OR %3)")
            .arg(existe(chave), temLinhaDePapel(marcador), temLinhaDePapel(chave));

    if (chavesDoCadastro().contains(chave) || chave == QLatin1String("fornecedor"))
        return existe(chave);

    for (const Papel &p : manuais())
        if (p.chave == chave)
            return temLinhaDePapel(p.chave);

    if (chave == QLatin1String("sem")) {
        QStringList partes;
        for (const QString &c : chavesDoCadastro())
            partes << QStringLiteral("NOT ") + existe(c);
        partes << QStringLiteral("NOT ") + existe(QStringLiteral("fornecedor"));
        // The marker is left out of this test because it isn't a role: someone with only that row
        // still counts as having none.
        partes << QStringLiteral("NOT EXISTS (SELECT 1 FROM pessoa_papeis pr WHERE pr.id_pessoa = pessoas.id "
                                 "AND pr.papel <> '%1')")
                      .arg(marcador);
        return partes.join(QStringLiteral(" AND "));
    }
    return QString();
}

// Returns the first reason found against deleting the person, or an empty string when none of the
// checks finds a row. Unlike the filter conditions, these look at history too: an ended contract
// or an inactive cota still holds the person. A new table that refers to people needs its own
// entry in this list.
QString PapeisPessoa::motivoParaNaoExcluir(int idPessoa)
{
    struct Conferencia
    {
        // Table and WHERE together, placed inside the EXISTS; the text is fixed in the code and
        // only the id is bound.
        const char *onde;
        const char *motivo;
    };
    // Na ordem: o primeiro que achar algo é o motivo dado
    static const Conferencia conferencias[] = {
        {"imovel_proprietarios WHERE id_pessoa = ?", "é proprietária de imóvel"},
        {"contrato_pessoas WHERE id_pessoa = ?", "já esteve num contrato de locação"},
        {"cotas WHERE id_responsavel = ?", "é responsável por cota de condomínio"},
        {"lancamentos WHERE id_pessoa = ?", "tem lançamentos"},
        {"grupos WHERE id_sindico = ?", "é síndica de condomínio"},
        {"vendas WHERE id_comprador = ? OR id_corretor = ?", "está numa venda (compradora ou corretora)"},
        {"contratos WHERE id_corretor = ?", "é a corretora de um contrato"},
        {"anuncios WHERE id_corretor = ?", "é a corretora de um anúncio"},
        {"imoveis WHERE id_captador = ?", "é a captadora de um imóvel"},
        {"crm_interessados WHERE id_corretor = ? OR id_pessoa = ?",
         "está em Interessados (corretora ou cadastrada de lá)"},
        {"contas_pagar WHERE id_pessoa = ?", "tem conta a pagar"},
        {"contas_pagar_recorrentes WHERE id_pessoa = ?", "tem conta a pagar recorrente"},
        {"repasses WHERE id_pessoa = ?", "tem repasses"},
        {"chamados WHERE id_solicitante = ?", "abriu chamado de conserto"},
        {"nfse_notas WHERE id_pessoa = ?", "tem nota fiscal"},
        {"documentos_emitidos WHERE contexto = 'pessoa' AND id_registro = ?", "tem documentos emitidos"},
        {"avisos_log WHERE id_pessoa = ?", "já recebeu avisos (o histórico ficaria sem dono)"},
        {"portal_acessos WHERE id_pessoa = ?", "tem acesso ao portal (revogue e use Inativar)"},
        // As consultas de crédito guardadas também são da pessoa: apagar a pessoa as deixaria órfãs
        {"credito_consultas WHERE id_pessoa = ?", "tem consultas de crédito guardadas"},
    };
    for (const Conferencia &c : conferencias) {
        const QString onde = QString::fromLatin1(c.onde);
        QSqlQuery q;
        bool ok = q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(onde));
        if (ok) {
            // Binds the id once for each question mark in the fragment: twice for vendas, which
            // looks at buyer and broker, and once for cotas.
            for (int i = onde.count(QLatin1Char('?')); i > 0; --i)
                q.addBindValue(idPessoa);
            // SELECT EXISTS gives a row with 0 or 1 even when nothing matches, so the absence of a
            // row means failure and not "no links".
            ok = q.exec() && q.next();
        }
        // Sem resposta não há como saber: melhor não apagar do que apagar o que tinha dono
        if (!ok)
            return QStringLiteral("não foi possível conferir os vínculos dela (%1)")
                .arg(ErroDoBanco::texto(q.lastError()).trimmed());
        if (q.value(0).toInt() > 0)
            return QString::fromUtf8(c.motivo);
    }
    return QString();
}

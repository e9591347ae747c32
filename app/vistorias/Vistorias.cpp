// As vistorias: vocabulário, leitura, cabeçalho, itens, criação, cômodos e exclusão.
#include "vistorias/Vistorias.h"
#include "vistorias/VistoriasApoio.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "comuns/Dinheiro.h"
#include "banco/Transacao.h"
#include "imoveis/Imoveis.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

using namespace Vistorias;

namespace {

// Used for both reading and writing. Year first with padded month and day makes the text sort in
// date order, which the ORDER BY data queries rely on.
const char *const kFormatoData = "yyyy-MM-dd";

// The query must already stand on a row. Columns are found by name, so the order that SELECT *
// returns them in does not matter.
Vistoria lerCabecalho(const QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    auto inteiro = [&](const char *coluna) { return q.value(r.indexOf(QLatin1String(coluna))).toInt(); };
    auto texto = [&](const char *coluna) { return q.value(r.indexOf(QLatin1String(coluna))).toString(); };
    Vistoria v;
    v.id = inteiro("id");
    v.idContrato = inteiro("id_contrato");
    v.tipo = texto("tipo");
    // A text that does not fit the format gives an invalid QDate rather than an error, so whoever
    // uses the date has to test isValid.
    v.data = QDate::fromString(texto("data"), QLatin1String(kFormatoData));
    v.vistoriador = texto("vistoriador");
    v.acompanhante = texto("acompanhante");
    v.leituraAgua = texto("leitura_agua");
    v.leituraLuz = texto("leitura_luz");
    v.leituraGas = texto("leitura_gas");
    v.chaves = texto("chaves");
    v.observacoes = texto("observacoes");
    v.idBase = inteiro("id_base");
    v.concluida = inteiro("concluida") != 0;
    v.idDocComparativo = inteiro("id_doc_comparativo");
    return v;
}

// O erro de um comando, nunca vazio (um gatilho que descarta a linha não dá texto)
QString erroDe(const QSqlQuery &q, const QString &reserva)
{
    const QString t = ErroDoBanco::texto(q.lastError()).trimmed();
    return t.isEmpty() ? reserva : t;
}

// Roda o comando que deve mudar uma linha: falso com o motivo quando falha ou quando a linha não existe mais
bool rodouNaLinha(QSqlQuery &q, const QString &semLinha, QString *erro)
{
    if (!q.exec()) {
        if (erro)
            *erro = erroDe(q, QStringLiteral("o banco recusou a gravação"));
        return false;
    }
    // An UPDATE whose id matches no row runs without error, so the count of affected rows is the
    // only sign that someone else removed the row.
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = semLinha;
        return false;
    }
    return true;
}

// Roda o comando; falso com o motivo quando falha
bool rodou(QSqlQuery &q, QString *erro)
{
    // Unlike rodouNaLinha, a command that touches no row counts as success here, which suits
    // deletes: the row being gone already is the wanted result.
    if (q.exec())
        return true;
    if (erro)
        *erro = erroDe(q, QStringLiteral("o banco recusou a gravação"));
    return false;
}

// A próxima posição entre os irmãos (1 quando não há, ou quando a consulta falha)
int proximaOrdem(const QString &sql, int idPai)
{
    // MAX over no rows still returns one row, holding NULL, which toInt reads as 0, so the first
    // sibling gets 1. Gaps are not filled: with 1, 2 and 5 taken the next is 6.
    QSqlQuery q;
    q.prepare(sql);
    q.addBindValue(idPai);
    if (q.exec() && q.next())
        return q.value(0).toInt() + 1;
    return 1;
}

// The comparison is case-sensitive, so the caller passes the name already in lower case. fromUtf8
// is what lets the accented prefixes match.
bool comecaComAlgum(const QString &nome, std::initializer_list<const char *> inicios)
{
    for (const char *i : inicios)
        if (nome.startsWith(QString::fromUtf8(i)))
            return true;
    return false;
}

// A série de N cômodos de mesmo nome: o nome só quando N ≤ 1, senão "Nome 1" ... "Nome N"
void serie(QStringList &lista, const QString &nome, int n)
{
    // "Quarto" with n = 3 gives "Quarto 1", "Quarto 2", "Quarto 3"; with n = 1 or less it gives
    // just "Quarto", so the list always gets at least one entry.
    if (n <= 1) {
        lista << nome;
        return;
    }
    for (int i = 1; i <= n; ++i)
        lista << QStringLiteral("%1 %2").arg(nome).arg(i);
}

} // namespace

// --- Apoio comum dos arquivos do modelo ---

QString VistoriasApoio::texto2(double valor)
{
    // Works on whole cents so that the two decimals are exact. The sign is written apart because
    // integer division would lose it: -5 cents gives a = 5, then "-", 0 and "05", that is "-0.05",
    // while -5 / 100 alone would be plain 0.
    const qint64 c = Dinheiro::centavos(valor);
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3").arg(c < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString VistoriasApoio::dinheiro(double valor)
{
    return Dinheiro::reais(valor);
}

// The one test for a repair value worth listing or charging. A value exactly equal to
// kReparoMinimo does not count.
bool VistoriasApoio::conta(double valor) { return valor > kReparoMinimo; }

// --- Vocabulário ---

QList<QPair<QString, QString>> Vistorias::estados()
{
    // Pairs of stored code and label, from best to worst after the blank one. A new code also
    // needs a grade in nota, or it will be treated as ungraded in every comparison.
    return {{QString(), QStringLiteral("—")},
            {QStringLiteral("novo"), QStringLiteral("Novo")},
            {QStringLiteral("bom"), QStringLiteral("Bom")},
            {QStringLiteral("regular"), QStringLiteral("Regular")},
            {QStringLiteral("ruim"), QStringLiteral("Ruim")},
            {QStringLiteral("nao_tem"), QStringLiteral("Não tem")}};
}

QString Vistorias::nomeDoEstado(const QString &codigo)
{
    for (const auto &e : estados())
        if (e.first == codigo)
            return e.second;
    // A code outside the list is shown as it is, so an unexpected value in the database stays
    // visible.
    return codigo;
}

QString Vistorias::nomeDoTipo(const QString &tipo)
{
    if (tipo == QLatin1String("saida"))
        return QStringLiteral("Saída");
    if (tipo == QLatin1String("intermediaria"))
        return QStringLiteral("Intermediária");
    // Every other value, blank included, is shown as an entry.
    return QStringLiteral("Entrada");
}

// Grades exist only to be compared, higher being better. 0 means "no grade" and not "worst", so
// callers must test for > 0 before comparing; "nao_tem" lands here too and is handled apart by
// pior.
int Vistorias::nota(const QString &estado)
{
    if (estado == QLatin1String("novo"))
        return 4;
    if (estado == QLatin1String("bom"))
        return 3;
    if (estado == QLatin1String("regular"))
        return 2;
    if (estado == QLatin1String("ruim"))
        return 1;
    return 0;
}

// --- Leitura ---

QList<Vistoria> Vistorias::doContrato(int idContrato)
{
    // Oldest first, with the id deciding between inspections of the same day. A failed query gives
    // the same empty list as a contract without inspections.
    QList<Vistoria> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT * FROM vistorias WHERE id_contrato = ? ORDER BY data, id"));
    q.addBindValue(idContrato);
    if (!q.exec())
        return lista;
    while (q.next())
        lista << lerCabecalho(q);
    return lista;
}

Vistoria Vistorias::carregar(int idVistoria)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM vistorias WHERE id = ?"));
    q.addBindValue(idVistoria);
    if (q.exec() && q.next())
        return lerCabecalho(q);
    // Not found and failed query both give a default Vistoria; piorou recognises it by its id of
    // 0.
    return Vistoria();
}

// Reads the rooms first and then hangs the items on them, two queries in all however many rooms
// there are. Both the rooms and the items inside each room come out in their saved order.
QList<Comodo> Vistorias::comodos(int idVistoria)
{
    QList<Comodo> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, nome FROM vistoria_comodos WHERE id_vistoria = ? ORDER BY ordem, id"));
    q.addBindValue(idVistoria);
    if (!q.exec())
        return lista;
    while (q.next()) {
        Comodo c;
        c.id = q.value(0).toInt();
        c.nome = q.value(1).toString();
        lista << c;
    }
    // Os itens de todos os cômodos numa consulta só, repartidos pela ordem de cada um
    QSqlQuery qi;
    qi.setForwardOnly(true);
    qi.prepare(QStringLiteral("SELECT i.id_comodo, i.id, i.nome, i.estado, i.observacao, i.valor_reparo FROM vistoria_itens i "
                              "JOIN vistoria_comodos c ON c.id = i.id_comodo WHERE c.id_vistoria = ? ORDER BY i.ordem, i.id"));
    qi.addBindValue(idVistoria);
    if (!qi.exec())
        return lista;
    // Maps the room id to its index in lista. Indexes stay valid because no room is added or
    // removed from here on.
    QHash<int, int> posicao;
    for (int i = 0; i < lista.size(); ++i)
        posicao.insert(lista.at(i).id, i);
    // The rows arrive sorted by the item's position across all rooms, so rooms come interleaved:
    // first the items in position 1 of each, then those in position 2. Appending each to its own
    // room still leaves every room in order.
    while (qi.next()) {
        const auto p = posicao.constFind(qi.value(0).toInt());
        // A room added by someone else between the two queries has items here but no entry in the
        // map, so they are skipped.
        if (p == posicao.constEnd())
            continue;
        Item it;
        it.id = qi.value(1).toInt();
        it.nome = qi.value(2).toString();
        it.estado = qi.value(3).toString();
        it.observacao = qi.value(4).toString();
        it.valorReparo = qi.value(5).toDouble();
        lista[*p].itens << it;
    }
    return lista;
}

// --- Gravação ---

bool Vistorias::salvarItem(const Item &item, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    QSqlQuery q;
    // All four fields are overwritten, so the caller must hand over a complete Item: one filled
    // only in part would blank the other columns. The room and the position are not touched.
    q.prepare(QStringLiteral("UPDATE vistoria_itens SET nome = ?, estado = ?, observacao = ?, valor_reparo = ? WHERE id = ?"));
    // The same limit of 80 characters as in inserirItem; keep the two equal, or a name could
    // change length merely by being saved again.
    q.addBindValue(item.nome.trimmed().left(80));
    q.addBindValue(item.estado);
    q.addBindValue(item.observacao.trimmed());
    // Bound as text with a dot and two decimals, so the stored amount does not depend on the
    // locale or on the binary rounding of the double.
    q.addBindValue(VistoriasApoio::texto2(item.valorReparo));
    q.addBindValue(item.id);
    return rodouNaLinha(q, QStringLiteral("O item não existe mais (foi tirado, talvez em outro computador da rede)."), erro);
}

bool Vistorias::salvarCabecalho(const Vistoria &v, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    QSqlQuery q;
    // Contract, type and base are left out on purpose of the column list: criar sets them, and
    // changing them in v has no effect here.
    q.prepare(QStringLiteral("UPDATE vistorias SET data = ?, vistoriador = ?, acompanhante = ?, leitura_agua = ?, leitura_luz = ?, "
                             "leitura_gas = ?, chaves = ?, observacoes = ?, concluida = ? WHERE id = ?"));
    q.addBindValue(v.data.isValid() ? v.data.toString(QLatin1String(kFormatoData)) : QString(QLatin1String("")));
    q.addBindValue(v.vistoriador.trimmed());
    q.addBindValue(v.acompanhante.trimmed());
    q.addBindValue(v.leituraAgua.trimmed());
    q.addBindValue(v.leituraLuz.trimmed());
    q.addBindValue(v.leituraGas.trimmed());
    q.addBindValue(v.chaves.trimmed());
    q.addBindValue(v.observacoes.trimmed());
    q.addBindValue(v.concluida ? 1 : 0);
    q.addBindValue(v.id);
    return rodouNaLinha(q, QStringLiteral("A vistoria não existe mais (foi apagada, talvez em outro computador da rede)."), erro);
}

// Everything in the database goes in one transaction and the files go last. Leaving before
// confirmar keeps the inspection whole, rows and files alike.
bool Vistorias::excluir(int idVistoria, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 3, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // The photo ids must be gathered before the deletes: they are what apagarArquivos needs to
    // find the files, and after the DELETE on vistoria_fotos nothing would tell them.
    QStringList fotos;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id FROM vistoria_fotos WHERE id_vistoria = ?"));
        q.addBindValue(idVistoria);
        if (!q.exec()) {
            if (erro)
                *erro = erroDe(q, QStringLiteral("Não consegui ler as fotos da vistoria."));
            return false;
        }
        while (q.next())
            fotos << q.value(0).toString();
    }
    // The order matters: items are found through their rooms, so they must go before
    // vistoria_comodos, and the inspection itself goes last. Each command takes the same single
    // parameter, the inspection id, which the loop below relies on.
    static const char *const apagar[] = {
        "DELETE FROM vistoria_itens WHERE id_comodo IN (SELECT id FROM vistoria_comodos WHERE id_vistoria = ?)",
        "DELETE FROM vistoria_comodos WHERE id_vistoria = ?",
        "DELETE FROM vistoria_fotos WHERE id_vistoria = ?",
        "DELETE FROM vistoria_pares WHERE id_vistoria = ?",
        "DELETE FROM vistorias WHERE id = ?",
    };
    for (const char *sql : apagar) {
        QSqlQuery q;
        q.prepare(QLatin1String(sql));
        q.addBindValue(idVistoria);
        if (!q.exec()) {
            if (erro)
                *erro = erroDe(q, QStringLiteral("O banco não apagou a vistoria."));
            return false;
        }
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // Removing files cannot be rolled back, so it waits for the commit. Done earlier, a failed
    // delete would leave photo rows pointing to files that are gone.
    VistoriasApoio::apagarArquivos(idVistoria, fotos);
    QDir().rmdir(pastaDasFotos(idVistoria)); // só sai quando vazia
    return true;
}

// --- Criação ---

QStringList Vistorias::itensPadrao(const QString &nomeComodo)
{
    const QStringList comuns = {QStringLiteral("Piso"),
                                QStringLiteral("Paredes e pintura"),
                                QStringLiteral("Teto"),
                                QStringLiteral("Portas e fechaduras"),
                                QStringLiteral("Janelas e vidros"),
                                QStringLiteral("Tomadas e interruptores"),
                                QStringLiteral("Iluminação")};
    // The name is compared by its start, in lower case. "Banheiro da suíte 2" gets the bathroom
    // list and "Vaga de garagem" the garage one, while "Sala com cozinha" does not start with
    // "cozinha" and gets the common items.
    const QString n = nomeComodo.trimmed().toLower();
    if (comecaComAlgum(n, {"cozinha", "copa"}))
        return comuns + QStringList{QStringLiteral("Pia e torneira"), QStringLiteral("Armários"), QStringLiteral("Azulejos")};
    if (comecaComAlgum(n, {"banheiro"}))
        return comuns
               + QStringList{QStringLiteral("Vaso sanitário"), QStringLiteral("Pia e torneira"), QStringLiteral("Box"),
                             QStringLiteral("Chuveiro"), QStringLiteral("Azulejos"), QStringLiteral("Espelho e acessórios")};
    if (comecaComAlgum(n, {"área de serviço"}))
        return comuns + QStringList{QStringLiteral("Tanque e torneira"), QStringLiteral("Azulejos")};
    // From here down the lists replace the common items instead of adding to them, since windows
    // or ceilings do not apply to every one of these places.
    if (comecaComAlgum(n, {"garagem", "vaga"}))
        return {QStringLiteral("Piso"), QStringLiteral("Portão"), QStringLiteral("Iluminação")};
    if (comecaComAlgum(n, {"área externa", "terreno"}))
        return {QStringLiteral("Muros e cercas"), QStringLiteral("Portão"), QStringLiteral("Calçada"),
                QStringLiteral("Jardim / gramado"), QStringLiteral("Iluminação")};
    if (comecaComAlgum(n, {"galpão"}))
        return {QStringLiteral("Piso"),
                QStringLiteral("Paredes"),
                QStringLiteral("Cobertura / telhado"),
                QStringLiteral("Portões"),
                QStringLiteral("Instalação elétrica"),
                QStringLiteral("Iluminação")};
    // Bedrooms, living rooms, storage rooms and any name typed freely end up here, so a room never
    // starts with an empty list.
    return comuns;
}

// The names made here go through itensPadrao when criar inserts them, so their beginnings must
// keep matching its prefixes. A house with 3 bedrooms, 1 suite, 2 bathrooms and 1 parking space
// gives Sala, Cozinha, Quarto 1 to 3, Banheiro da suíte, Banheiro, Área de serviço, Garagem and
// Área externa.
QStringList Vistorias::comodosPadrao(const QString &tipoBase, int quartos, int suites, int banheiros, int vagas)
{
    QStringList lista;
    const QString banheiro = QStringLiteral("Banheiro");
    if (tipoBase == QLatin1String("terreno"))
        return {QStringLiteral("Terreno")};
    if (tipoBase == QLatin1String("vaga"))
        return {QStringLiteral("Vaga de garagem")};
    if (tipoBase == QLatin1String("barracao")) {
        lista << QStringLiteral("Galpão") << QStringLiteral("Escritório");
        // qMax covers a register with the number of bathrooms blank or zero: one is still listed.
        // The same holds for the other types below.
        serie(lista, banheiro, qMax(1, banheiros));
        lista << QStringLiteral("Área externa");
        return lista;
    }
    if (tipoBase == QLatin1String("loja")) {
        lista << QStringLiteral("Salão");
        serie(lista, banheiro, qMax(1, banheiros));
        lista << QStringLiteral("Depósito");
        return lista;
    }
    if (tipoBase == QLatin1String("sala")) {
        lista << QStringLiteral("Sala");
        serie(lista, banheiro, qMax(1, banheiros));
        lista << QStringLiteral("Copa");
        return lista;
    }
    // Houses and every type not handled above share this list; the house differs only by the
    // outdoor area at the end.
    lista << QStringLiteral("Sala") << QStringLiteral("Cozinha");
    serie(lista, QStringLiteral("Quarto"), qMax(1, quartos));
    if (suites == 1)
        lista << QStringLiteral("Banheiro da suíte");
    else if (suites > 1)
        for (int i = 1; i <= suites; ++i)
            lista << QStringLiteral("Banheiro da suíte %1").arg(i);
    // The suites' bathrooms are taken as part of the total, so they are subtracted: 3 bathrooms
    // with 1 suite leave "Banheiro 1" and "Banheiro 2". With 2 and 2 the result is 0 and qMax
    // still lists one.
    serie(lista, banheiro, qMax(1, banheiros - suites));
    lista << QStringLiteral("Área de serviço");
    // One garage however many spaces there are.
    if (vagas > 0)
        lista << QStringLiteral("Garagem");
    if (tipoBase == QLatin1String("casa"))
        lista << QStringLiteral("Área externa");
    return lista;
}

// Returns the new room's id, or 0 with the reason in erro. It does not check the user's level:
// criar and acrescentarComodo do that before calling.
int VistoriasApoio::inserirComodo(int idVistoria, const QString &nome, bool itensPadrao, QString *erro)
{
    // Trimmed and cut before the test, so a name made only of spaces is refused as empty.
    const QString limpo = nome.trimmed().left(60);
    if (limpo.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("O cômodo precisa de um nome.");
        return 0;
    }
    // criar calls this with its own Transacao already open, so this one has to work nested as well
    // as alone.
    Transacao t; // o cômodo e os seus itens entram juntos, ou nada entra
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("vistoria_comodos"), &erroId);
    if (id <= 0) {
        if (erro)
            *erro = erroId.isEmpty() ? QStringLiteral("Não foi possível reservar o número do cômodo.") : erroId;
        return 0;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO vistoria_comodos (id, id_vistoria, ordem, nome) VALUES (?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(idVistoria);
    q.addBindValue(proximaOrdem(QStringLiteral("SELECT MAX(ordem) FROM vistoria_comodos WHERE id_vistoria = ?"), idVistoria));
    q.addBindValue(limpo);
    // A trigger can discard the row without any error, so a successful exec is not enough; the
    // affected row is checked too, and in that case erroDe falls back to the message given here.
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (erro)
            *erro = erroDe(q, QStringLiteral("O banco não gravou o cômodo %1.").arg(limpo));
        return 0;
    }
    const int idComodo = q.lastInsertId().toInt();
    if (itensPadrao) {
        // The qualified name is required: inside this function plain itensPadrao is the bool
        // parameter, which hides the function.
        for (const QString &item : Vistorias::itensPadrao(limpo))
            if (inserirItem(idComodo, item, erro) == 0)
                return 0;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    return idComodo;
}

// Returns the item's id, or 0 with the reason in erro. Only name and position are written; state,
// observation and repair value are left to the table until salvarItem fills them. Like
// inserirComodo, it leaves the check of the user's level to its callers.
int VistoriasApoio::inserirItem(int idComodo, const QString &nome, QString *erro)
{
    const QString limpo = nome.trimmed().left(80);
    if (limpo.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("O item precisa de um nome.");
        return 0;
    }
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("vistoria_itens"), &erroId);
    if (id <= 0) {
        if (erro)
            *erro = erroId.isEmpty() ? QStringLiteral("Não foi possível reservar o número do item.") : erroId;
        return 0;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO vistoria_itens (id, id_comodo, ordem, nome) VALUES (?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(idComodo);
    // The position is counted inside the room, so every room has its own sequence.
    q.addBindValue(proximaOrdem(QStringLiteral("SELECT MAX(ordem) FROM vistoria_itens WHERE id_comodo = ?"), idComodo));
    q.addBindValue(limpo);
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (erro)
            *erro = erroDe(q, QStringLiteral("O banco não gravou o item %1.").arg(limpo));
        return 0;
    }
    return q.lastInsertId().toInt();
}

// Builds the whole inspection in one transaction: the header, then the rooms and items, copied
// from the base or made from the property's register. Any failure returns 0 before confirmar, so
// no half-filled inspection is left.
int Vistorias::criar(int idContrato, const QString &tipo, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return 0;
    // Checked here because nomeDoTipo would show an unknown type as an entry, hiding the mistake.
    if (tipo != QLatin1String("entrada") && tipo != QLatin1String("saida") && tipo != QLatin1String("intermediaria")) {
        if (erro)
            *erro = QStringLiteral("Tipo de vistoria desconhecido: \"%1\".").arg(tipo);
        return 0;
    }
    {
        // Uma vistoria sem contrato não aparece em lugar nenhum e não serve a acerto nenhum
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT 1 FROM contratos WHERE id = ?"));
        q.addBindValue(idContrato);
        if (!q.exec()) {
            if (erro)
                *erro = erroDe(q, QStringLiteral("Não consegui ler o contrato da vistoria."));
            return 0;
        }
        if (!q.next()) {
            if (erro)
                *erro = QStringLiteral("O contrato da vistoria não foi encontrado.");
            return 0;
        }
    }
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    // A base da saída: a última de entrada, ou, sem nenhuma, a última de qualquer tipo
    int base = 0;
    if (tipo == QLatin1String("saida")) {
        QSqlQuery q;
        // The CASE puts entries ahead of the rest and the date decides only inside each group: an
        // entry from January wins over an intermediate one from June. This must run before the
        // INSERT below, or the new exit could pick itself as its base.
        q.prepare(QStringLiteral("SELECT id FROM vistorias WHERE id_contrato = ? "
                                 "ORDER BY CASE WHEN tipo = 'entrada' THEN 0 ELSE 1 END, data DESC, id DESC LIMIT 1"));
        q.addBindValue(idContrato);
        if (!q.exec()) {
            if (erro)
                *erro = erroDe(q, QStringLiteral("Não consegui ler as vistorias do contrato."));
            return 0;
        }
        // The first inspection of a contract may be an exit; base then stays 0 and the rooms come
        // from the property's register, as for an entry.
        if (q.next())
            base = q.value(0).toInt();
    }
    QString erroId;
    const qint64 novoId = DbLocal::novoId(QStringLiteral("vistorias"), &erroId);
    if (novoId <= 0) {
        if (erro)
            *erro = erroId.isEmpty() ? QStringLiteral("Não foi possível reservar o número da vistoria.") : erroId;
        return 0;
    }
    QSqlQuery ins;
    ins.prepare(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data, id_base, criado_em) VALUES (?, ?, ?, ?, ?, ?)"));
    ins.addBindValue(novoId);
    ins.addBindValue(idContrato);
    ins.addBindValue(tipo);
    ins.addBindValue(QDate::currentDate().toString(QLatin1String(kFormatoData)));
    // Stored so that later comparisons use this same base, even if another entry is created
    // afterwards. It is 0 for entries and intermediate inspections.
    ins.addBindValue(base);
    ins.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!ins.exec() || ins.numRowsAffected() != 1) {
        if (erro)
            *erro = erroDe(ins, QStringLiteral("O banco não gravou a vistoria."));
        return 0;
    }
    const int id = ins.lastInsertId().toInt();

    // Todo cômodo e todo item têm de entrar: uma saída a que falta um cômodo da entrada não serve
    if (base > 0) {
        for (const Comodo &c : comodos(base)) {
            // Passes false because the items come from the base just below; the default ones would
            // be added on top and repeat names.
            const int idComodo = VistoriasApoio::inserirComodo(id, c.nome, false, erro);
            if (idComodo == 0)
                return 0;
            for (const Item &it : c.itens) {
                // The state and the observation start equal to the base, so an item that nobody
                // touches does not show up as worse in piorou.
                Item copia;
                copia.id = VistoriasApoio::inserirItem(idComodo, it.nome, erro);
                if (copia.id == 0)
                    return 0;
                copia.nome = it.nome;
                copia.estado = it.estado;
                copia.observacao = it.observacao;
                // The repair value does not carry over: piorou and reparosParaAcerto go by it, and
                // a copied amount would be charged again at the exit.
                copia.valorReparo = 0;
                // inserirItem writes only the name, so this second step stores the copied state
                // and observation in the row just created.
                if (!salvarItem(copia)) {
                    if (erro)
                        *erro = QStringLiteral("O banco não gravou o item %1.").arg(it.nome);
                    return 0;
                }
            }
        }
    } else {
        // Used when the join finds no property for the contract, so the inspection still starts
        // with something to fill in.
        QStringList nomes = {QStringLiteral("Sala"), QStringLiteral("Banheiro")};
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT i.tipo, i.quartos, i.suites, i.banheiros, i.vagas FROM contratos c "
                                 "JOIN imoveis i ON i.id = c.id_imovel WHERE c.id = ?"));
        q.addBindValue(idContrato);
        if (!q.exec()) {
            if (erro)
                *erro = erroDe(q, QStringLiteral("Não consegui ler o imóvel do contrato."));
            return 0;
        }
        // The property's type is first reduced by tipoBase to the codes that comodosPadrao
        // compares with; the numbers follow the order of its parameters, and a NULL column reads
        // as 0.
        if (q.next())
            nomes = comodosPadrao(Imoveis::tipoBase(q.value(0).toString()), q.value(1).toInt(), q.value(2).toInt(),
                                  q.value(3).toInt(), q.value(4).toInt());
        for (const QString &nome : nomes)
            if (VistoriasApoio::inserirComodo(id, nome, true, erro) == 0)
                return 0;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    // The id is handed over only after the commit, so a caller that gets a value above 0 can load
    // the inspection at once.
    return id;
}

// --- Cômodos e itens ---

int Vistorias::acrescentarComodo(int idVistoria, const QString &nome, bool itensPadrao, QString *erro)
{
    // The level is checked here and not in VistoriasApoio, which criar also uses after making the
    // check once for the whole inspection.
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return 0;
    return VistoriasApoio::inserirComodo(idVistoria, nome, itensPadrao, erro);
}

int Vistorias::acrescentarItem(int idComodo, const QString &nome, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return 0;
    return VistoriasApoio::inserirItem(idComodo, nome, erro);
}

// The comparison with the base goes by name, so after a rename the room's items find no base
// state: piorou then lists them only when they have a repair value. Renaming the room in just one
// of the two inspections has this effect.
bool Vistorias::renomearComodo(int idComodo, const QString &nome, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    // The same cleaning and limit of 60 characters as inserirComodo, so both ways of naming a room
    // follow one rule.
    const QString limpo = nome.trimmed().left(60);
    if (limpo.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("O cômodo precisa de um nome.");
        return false;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE vistoria_comodos SET nome = ? WHERE id = ?"));
    q.addBindValue(limpo);
    q.addBindValue(idComodo);
    return rodouNaLinha(q, QStringLiteral("O cômodo não existe mais (foi tirado, talvez em outro computador da rede)."), erro);
}

bool Vistorias::excluirComodo(int idComodo, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // Stays 0 when the room is already gone. The photos are then not looked up, the deletes match
    // nothing, and the call still succeeds.
    int idVistoria = 0;
    QStringList fotos;
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT id_vistoria FROM vistoria_comodos WHERE id = ?"));
        q.addBindValue(idComodo);
        if (!rodou(q, erro))
            return false;
        if (q.next())
            idVistoria = q.value(0).toInt();
    }
    if (idVistoria > 0) {
        QSqlQuery q;
        q.setForwardOnly(true);
        // Read before the deletes, as in excluir, because the ids are needed later to remove the
        // files.
        q.prepare(QStringLiteral("SELECT id FROM vistoria_fotos WHERE id_vistoria = ? AND id_comodo = ?"));
        q.addBindValue(idVistoria);
        q.addBindValue(idComodo);
        if (!rodou(q, erro))
            return false;
        while (q.next())
            fotos << q.value(0).toString();
    }
    // Each command carries its own values, in the order of its question marks. Photos and items go
    // before the room they refer to.
    const QList<QPair<const char *, QVariantList>> comandos = {
        {"DELETE FROM vistoria_fotos WHERE id_vistoria = ? AND id_comodo = ?", {idVistoria, idComodo}},
        {"DELETE FROM vistoria_itens WHERE id_comodo = ?", {idComodo}},
        {"DELETE FROM vistoria_comodos WHERE id = ?", {idComodo}},
    };
    for (const auto &c : comandos) {
        QSqlQuery q;
        q.prepare(QLatin1String(c.first));
        for (const QVariant &v : c.second)
            q.addBindValue(v);
        if (!rodou(q, erro))
            return false;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // Os arquivos só depois de confirmado: uma falha nunca deixa linha de foto sem os seus arquivos
    VistoriasApoio::apagarArquivos(idVistoria, fotos);
    return true;
}

// Swaps the room with the one found deslocamento places away; those in between stay put. With
// rooms 7, 8, 9, moving 7 by +2 gives 9, 8, 7. Use -1 or +1 to move one step up or down.
bool Vistorias::moverComodo(int idComodo, int deslocamento, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    int idVistoria = 0;
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT id_vistoria FROM vistoria_comodos WHERE id = ?"));
        q.addBindValue(idComodo);
        if (!q.exec() || !q.next())
            return false;
        idVistoria = q.value(0).toInt();
    }
    QList<int> ids;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        // The same order as in comodos, so the positions counted here are the ones that reading
        // the inspection shows.
        q.prepare(QStringLiteral("SELECT id FROM vistoria_comodos WHERE id_vistoria = ? ORDER BY ordem, id"));
        q.addBindValue(idVistoria);
        if (!q.exec())
            return false;
        while (q.next())
            ids << q.value(0).toInt();
    }
    const int p = ids.indexOf(idComodo);
    const int alvo = p + deslocamento;
    // Moving past either end is refused and writes nothing, and so is a room that vanished between
    // the two reads.
    if (p < 0 || alvo < 0 || alvo >= ids.size())
        return false;
    ids.swapItemsAt(p, alvo);
    Transacao t; // a ordem nova inteira, ou a antiga
    if (!t.ok())
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE vistoria_comodos SET ordem = ? WHERE id = ?"));
    // Renumbers every room from 1 instead of exchanging two values. This closes the gaps left by
    // deleted rooms and undoes repeated positions, where exchanging two equal numbers would move
    // nothing.
    for (int i = 0; i < ids.size(); ++i) {
        // The query is prepared once and bound by position on each turn: 0 is the new order, 1 is
        // the room id.
        q.bindValue(0, i + 1);
        q.bindValue(1, ids.at(i));
        if (!q.exec())
            return false;
    }
    return t.confirmar();
}

bool Vistorias::excluirItem(int idItem, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM vistoria_itens WHERE id = ?"));
    q.addBindValue(idItem);
    // An item already removed by someone else counts as success. The positions of the others keep
    // the gap, which does no harm because proximaOrdem goes by the highest one.
    return rodou(q, erro);
}

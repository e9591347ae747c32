/*
 * Reads and writes the rows of contas_pagar: the filtered list, saving, deletion, payment and its
 * reversal, and the receipt kept with an account. An account may be tied to a discount in
 * repasse_descontos (id_desconto) or stand for an owner's transfer (chave_repasse), so changing it
 * can change a month's Repasses. The writing methods check the user's level first, work inside a
 * Transacao and confirm it as the last step; where a discount is involved, they first check that
 * its transfer has not been made. Open transfer accounts are read through
 * ContasDosRepasses::valoresDeHoje, so the value returned can differ from the stored one. Failures
 * come back as false or 0, with the text in *erro.
 */
#include "financeiro/ContasPagar.h"

#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"

#include "banco/DbLocal.h"
#include "banco/Transacao.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"
#include "documentos/DocumentosEmitidos.h"
#include "financeiro/ContasDosRepasses.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace {

// Year, month and day with leading zeros make text order equal to date order ("2025-06-09" sorts
// before "2025-06-10"). The comparisons and ORDER BY in the SQL below depend on this.
const QString formatoData = QStringLiteral("yyyy-MM-dd");

// Amounts go to the database as text with two decimals, so 150.5 is written "150.50". The same
// form lets salvar compare an old and a new discount as text, free of floating-point residue.
QString doisDecimais(double v) { return QString::number(Dinheiro::arredondar(v), 'f', 2); }

// Um texto nulo iria para o banco como NULL; as colunas de texto guardam sempre o texto vazio
QString texto(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// A data guardada: "yyyy-MM-dd", ou o texto vazio quando não há data (a de pagamento: vazia é "não paga")
QString dataSql(const QDate &d) { return d.isValid() ? d.toString(formatoData) : QStringLiteral(""); }
// O vencimento guardado: sem data é NULL, que não cai em faixa de datas nenhuma (o texto vazio ficava antes
// de todas e entrava nas "a pagar" de todo mês)
QVariant vencimentoSql(const QDate &d) { return d.isValid() ? QVariant(d.toString(formatoData)) : QVariant(QMetaType::fromType<QString>()); }

// Local time, not UTC; it fills criado_em in the new rows.
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// O texto do banco depois da frase em português; só a frase quando o driver não disse nada
QString comMotivo(const QString &frase, const QString &motivo)
{
    const QString m = motivo.trimmed();
    return m.isEmpty() ? frase : frase + QStringLiteral("\n") + m;
}

// Returns false in every case, so a method can set the message and leave in a single return. A
// null erro is accepted and the message is dropped.
bool falhar(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

// The counterpart of falhar for methods that return an id: 0 can stand for failure because the ids
// handed out here are 1 or more.
int falharId(QString *erro, const QString &mensagem)
{
    falhar(erro, mensagem);
    return 0;
}

// The order of these columns is a contract: lerConta and listar read them by position, from 0
// (c.id) to 19 (d.tipo). A column put in the middle shifts the ones after it in both readers. They
// are macros because QStringLiteral needs one literal, joined when compiling.
#define COLUNAS_DA_CONTA                                                                                             \
    "c.id, c.descricao, c.id_pessoa, c.categoria, c.vencimento, c.valor, c.id_imovel, c.id_contrato, c.competencia, "   \
    "c.descontar_repasse, c.id_desconto, c.chave_repasse, c.id_recorrente, c.pago_em, c.valor_pago, c.forma, "          \
    "c.id_doc_comprovante, c.observacoes, p.nome, d.tipo"
#define ORIGEM_DA_CONTA                                                                                              \
    " FROM contas_pagar c LEFT JOIN pessoas p ON p.id = c.id_pessoa AND c.id_pessoa > 0 "                              \
    "LEFT JOIN repasse_descontos d ON d.id = c.id_desconto AND c.id_desconto > 0"
// For reading a single account. The list below adds positions 20 to 25 after the same twenty
// columns, so the first twenty mean the same in both queries.
const QString colunasDaConta = QStringLiteral(COLUNAS_DA_CONTA ORIGEM_DA_CONTA);
// A lista: as mesmas colunas e o que faz o texto do imóvel
const QString colunasDaLista = QStringLiteral(
    COLUNAS_DA_CONTA ", i.id, i.identificacao, i.tipo, COALESCE(g.nome, ''), i.endereco, i.nr" ORIGEM_DA_CONTA
    " LEFT JOIN imoveis i ON i.id = c.id_imovel AND c.id_imovel > 0 LEFT JOIN grupos g ON g.id = i.id_grupo");

// Uma linha da consulta de colunasDaConta; a descrição do imóvel sai do cache de quem lê a lista
ContasPagar::Conta lerConta(const QSqlQuery &q, QHash<int, QString> *imoveis)
{
    // The positions follow COLUNAS_DA_CONTA. A NULL or empty date does not parse and becomes an
    // invalid QDate, which the rest of the code reads as "no due date" or "not paid".
    ContasPagar::Conta c;
    c.id = q.value(0).toInt();
    c.descricao = q.value(1).toString();
    c.id_pessoa = q.value(2).toInt();
    c.categoria = q.value(3).toString();
    c.vencimento = QDate::fromString(q.value(4).toString(), formatoData);
    c.valor = q.value(5).toDouble();
    c.id_imovel = q.value(6).toInt();
    c.id_contrato = q.value(7).toInt();
    c.competencia = q.value(8).toString();
    c.descontar_repasse = q.value(9).toInt() == 1;
    c.id_desconto = q.value(10).toInt();
    c.chave_repasse = q.value(11).toString();
    c.id_recorrente = q.value(12).toInt();
    c.pago_em = QDate::fromString(q.value(13).toString(), formatoData);
    c.valor_pago = q.value(14).toDouble();
    c.forma = q.value(15).toString();
    c.id_doc_comprovante = q.value(16).toInt();
    c.observacoes = q.value(17).toString();
    if (c.id_pessoa > 0)
        c.nome_pessoa = q.value(18).toString();
    // Without a linked discount, or when its type is empty, tipo_desconto keeps the default that
    // Conta gives it instead of being overwritten with empty text.
    const QString tipo = q.value(19).toString();
    if (c.id_desconto > 0 && !tipo.isEmpty())
        c.tipo_desconto = tipo;
    // The description is asked for once per property and then taken from the hash. The caller owns
    // the hash and has to pass a valid pointer, since it is used without a check.
    if (c.id_imovel >= 1) {
        auto it = imoveis->constFind(c.id_imovel);
        if (it == imoveis->constEnd())
            it = imoveis->insert(c.id_imovel, Imoveis::descricao(c.id_imovel));
        c.descricao_imovel = it.value();
    }
    return c;
}

using ContasDosRepasses::partesDaChave;

// A linha do repasse do mês daquele contrato e proprietário; id_contrato 0 quando não há
Repasses::Linha linhaDoRepasse(const QString &mes, int idContrato, int idPessoa)
{
    // The contract alone does not identify a line: the transfer key is month, contract and owner,
    // so both ids have to match.
    for (const Repasses::Linha &l : Repasses::doMesDosContratos(mes, {idContrato}))
        if (l.id_contrato == idContrato && l.id_pessoa == idPessoa)
            return l;
    return {};
}

// Writes the three payment fields together. With soSeEmAberto, an account already paid keeps its
// date and amount and *alteradas comes back 0; without it, the payment is overwritten. True means
// the statement ran, not that a row changed: the caller decides what 0 rows means. motivo and
// alteradas must not be null.
bool marcarPaga(int id, const QDate &data, double valor, const QString &forma, bool soSeEmAberto, int *alteradas,
                QString *motivo)
{
    QSqlQuery q;
    // The %1 receives one of two fixed pieces of SQL; the values go through the four bound marks,
    // in the order date, amount, form, id.
    q.prepare(QStringLiteral("UPDATE contas_pagar SET pago_em = ?, valor_pago = ?, forma = ? WHERE id = ?%1")
                  .arg(soSeEmAberto ? QStringLiteral(" AND pago_em = ''") : QString()));
    q.addBindValue(dataSql(data));
    q.addBindValue(doisDecimais(valor));
    q.addBindValue(texto(forma));
    q.addBindValue(id);
    if (!q.exec()) {
        *motivo = ErroDoBanco::texto(q.lastError());
        return false;
    }
    *alteradas = q.numRowsAffected();
    return true;
}

// The reverse of marcarPaga: an empty pago_em is what marks an account as open, and the amount and
// form go back to 0 and empty with it. The link to the receipt is not touched. Running it on an
// account that is already open changes nothing of substance.
bool marcarEmAberto(int id, int *alteradas, QString *motivo)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE contas_pagar SET pago_em = '', valor_pago = 0, forma = '' WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        *motivo = ErroDoBanco::texto(q.lastError());
        return false;
    }
    *alteradas = q.numRowsAffected();
    return true;
}

// Tira o desconto ligado à conta; falso com o texto do banco
bool apagarDesconto(int idDesconto, QString *motivo)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM repasse_descontos WHERE id = ?"));
    q.addBindValue(idDesconto);
    if (q.exec())
        return true;
    *motivo = ErroDoBanco::texto(q.lastError());
    return false;
}

// O desconto ligado à conta como está gravado; falso quando não há (ou não deu para ler)
struct DescontoLigado
{
    QString competencia;
    int idContrato = 0;
    QString descricao;
    // Text from doisDecimais and not a number, so that salvar can test equality with the new value
    // written in the same way.
    QString valor;
    QString tipo;
};
// Fills *d only when it returns true; on false the struct keeps what it had. An id of 0 or less
// means the account has no discount and does not reach the database.
bool lerDesconto(int idDesconto, DescontoLigado *d)
{
    if (idDesconto <= 0)
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT competencia, id_contrato, descricao, valor, tipo FROM repasse_descontos WHERE id = ?"));
    q.addBindValue(idDesconto);
    if (!q.exec() || !q.next())
        return false;
    d->competencia = q.value(0).toString();
    d->idContrato = q.value(1).toInt();
    d->descricao = q.value(2).toString();
    d->valor = doisDecimais(q.value(3).toDouble());
    d->tipo = q.value(4).toString();
    return true;
}

// A conta descontada de um repasse já feito não muda, não é paga nem sai enquanto o repasse está de pé
// (o líquido gravado e o extrato mostram o desconto de então): vazio quando pode, senão a razão
QString travaDoDesconto(const DescontoLigado &d, const QString &acao)
{
    // Repasses decides whether the month is locked for the contract. When it reports that it could
    // not check, its own text is returned as it came, because saying that the transfer was made
    // would not be founded; callers stop on any text that is not empty. acao enters the sentence
    // after "para", hence forms such as "pagá-la".
    bool naoConferiu = false;
    const QString trava = Repasses::descontosTravados(d.competencia, d.idContrato, &naoConferiu);
    if (trava.isEmpty() || naoConferiu)
        return trava;
    return QStringLiteral("Esta conta é descontada do repasse de %1, que já foi feito: para %2, desfaça o repasse "
                          "antes (tela Repasses).")
        .arg(Lancamentos::competenciaBr(d.competencia), acao);
}

} // namespace

// Pairs of code and name. The code is what contas_pagar stores and what listar filters by, so
// changing one here would leave the rows already stored without a name.
QList<QPair<QString, QString>> ContasPagar::categorias()
{
    return {{QStringLiteral("repasse"), QStringLiteral("Repasse ao proprietário")},
            {QStringLiteral("fornecedor"), QStringLiteral("Fornecedor / conserto")},
            {QStringLiteral("escritorio"), QStringLiteral("Despesa do escritório")},
            {QStringLiteral("imposto"), QStringLiteral("Imposto / taxa")},
            {QStringLiteral("outros"), QStringLiteral("Outros")}};
}

// A code that is not in the table comes back as it is, so an account with an unknown category
// still shows something.
QString ContasPagar::nomeDaCategoria(const QString &codigo)
{
    for (const auto &c : categorias())
        if (c.first == codigo)
            return c.second;
    return codigo;
}

// Same arrangement as the categories: the code goes to the forma column, the name is for display.
QList<QPair<QString, QString>> ContasPagar::formas()
{
    return {{QStringLiteral("pix"), QStringLiteral("PIX")},
            {QStringLiteral("transferencia"), QStringLiteral("Transferência (TED)")},
            {QStringLiteral("boleto"), QStringLiteral("Boleto")},
            {QStringLiteral("dinheiro"), QStringLiteral("Dinheiro")},
            {QStringLiteral("debito"), QStringLiteral("Débito automático")},
            {QStringLiteral("cartao"), QStringLiteral("Cartão")}};
}

// An unknown or empty code is returned unchanged, as in nomeDaCategoria.
QString ContasPagar::nomeDaForma(const QString &codigo)
{
    for (const auto &f : formas())
        if (f.first == codigo)
            return f.second;
    return codigo;
}

// "apagar" lists the open accounts and "pagas" the paid ones; any other text lists both. The
// period applies to the payment date for the paid ones and to the due date for the rest. An
// invalid de or ate leaves that side open, and an empty categoria does not filter.
QList<ContasPagar::Conta> ContasPagar::listar(const QString &situacao, const QDate &de, const QDate &ate,
                                              const QString &categoria)
{
    const bool aPagar = situacao == QLatin1String("apagar");
    const bool pagas = situacao == QLatin1String("pagas");
    const QString coluna = pagas ? QStringLiteral("c.pago_em") : QStringLiteral("c.vencimento");
    // Conditions and values grow side by side: each "?" added to the text needs its value appended
    // at the same moment, because they are bound by position further down.
    QStringList condicoes;
    QVariantList valores;
    if (aPagar)
        condicoes << QStringLiteral("c.pago_em = ''");
    else if (pagas)
        condicoes << QStringLiteral("c.pago_em <> ''");
    // A conta sem vencimento (NULL, ou o texto vazio das gravadas antes) não vence em mês nenhum: o texto
    // vazio vinha antes de todas as datas e a punha como vencida em todo mês, até em 2040. Entre as a pagar
    // ela fica na janela de hoje (o que está por pagar agora), para não se perder, e em nenhuma outra.
    QStringList naJanela;
    if (de.isValid()) {
        // As vencidas ficam na lista a pagar seja qual for o mês mostrado
        naJanela << (aPagar ? QStringLiteral("(%1 >= ? OR c.vencimento < date('now', 'localtime'))").arg(coluna)
                            : QStringLiteral("%1 >= ?").arg(coluna));
        valores << de.toString(formatoData);
    }
    // The upper limit holds for overdue accounts too. With today at 2025-06-15 and July shown, an
    // open account due on 2025-03-10 enters as overdue; with February 2025 shown it does not,
    // because it falls after ate.
    if (ate.isValid()) {
        naJanela << QStringLiteral("%1 <= ?").arg(coluna);
        valores << ate.toString(formatoData);
    }
    if (!naJanela.isEmpty()) {
        QString janela = naJanela.join(QStringLiteral(" AND "));
        // Paid accounts skip this step: their window is on pago_em, so the lack of a due date does
        // not matter to them.
        if (!pagas) {
            // The test against '' also drops NULL, since in SQL a comparison with NULL is not
            // true. The parentheses keep the OR added next from escaping the AND that joins the
            // conditions.
            janela = QStringLiteral("(c.vencimento <> '' AND %1)").arg(janela);
            const QDate hoje = QDate::currentDate();
            // With today at 2025-06-15, the window from 2025-06-01 to 2025-06-30 also takes the
            // open accounts without a due date; the one from 2025-07-01 to 2025-07-31 does not. A
            // side left open counts as containing today.
            if (aPagar && (!de.isValid() || de <= hoje) && (!ate.isValid() || hoje <= ate))
                janela = QStringLiteral("(%1 OR c.vencimento IS NULL OR c.vencimento = '')").arg(janela);
        }
        condicoes << janela;
    }
    if (!categoria.isEmpty()) {
        condicoes << QStringLiteral("c.categoria = ?");
        valores << categoria;
    }
    // Uma leitura só, direto no SQLite: o nome de quem recebe, o tipo do desconto ligado e o texto do imóvel
    // vêm juntos; cada data guardada é lida uma vez
    QString sql = QStringLiteral("SELECT ") + colunasDaLista;
    if (!condicoes.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    // The id settles ties between equal dates, which keeps the order stable from one reading to
    // the next. Paid accounts come newest first, the others by the earliest due date.
    sql += pagas ? QStringLiteral(" ORDER BY c.pago_em DESC, c.id DESC") : QStringLiteral(" ORDER BY c.vencimento, c.id");

    QList<Conta> contas;
    LeituraDireta q(sql);
    // Parameters are counted from 1, and valores was filled in the order the marks appear in the
    // SQL: de, ate, categoria. Swapping two of the blocks above without keeping their pairs
    // together would bind a date to the wrong mark.
    for (qsizetype i = 0; i < valores.size(); ++i)
        q.ligar(int(i) + 1, valores.at(i).toString());
    // Many accounts share the same dates, so each distinct stored text is parsed once and reused
    // for due and payment dates alike. Text that is not a date is kept too, as an invalid QDate.
    QHash<QByteArray, QDate> datas;
    QHash<int, QString> imoveis;
    const auto data = [&](int n) {
        const QByteArrayView b = q.bytes(n);
        // This key only borrows the bytes of the current row, so looking up a date copies nothing.
        // The key that goes into the hash below is built as a copy of its own: a borrowed one
        // would point to memory the hash does not keep alive when the reading moves to the next
        // row.
        const QByteArray k = QByteArray::fromRawData(b.data() ? b.data() : "", b.size());
        auto it = datas.constFind(k);
        if (it == datas.constEnd())
            it = datas.insert(QByteArray(k.constData(), k.size()), QDate::fromString(q.texto(n), formatoData));
        return *it;
    };
    while (q.proxima()) {
        // The same positions that lerConta reads, with the property's columns after them; the two
        // have to change together.
        Conta c;
        c.id = int(q.inteiro(0));
        c.descricao = q.texto(1);
        c.id_pessoa = int(q.inteiro(2));
        c.categoria = q.textoRepetido(3);
        c.vencimento = data(4);
        c.valor = q.numero(5);
        c.id_imovel = int(q.inteiro(6));
        c.id_contrato = int(q.inteiro(7));
        c.competencia = q.textoRepetido(8);
        c.descontar_repasse = q.inteiro(9) == 1;
        c.id_desconto = int(q.inteiro(10));
        c.chave_repasse = q.texto(11);
        c.id_recorrente = int(q.inteiro(12));
        c.pago_em = data(13);
        c.valor_pago = q.numero(14);
        c.forma = q.textoRepetido(15);
        c.id_doc_comprovante = int(q.inteiro(16));
        c.observacoes = q.texto(17);
        if (c.id_pessoa > 0)
            c.nome_pessoa = q.texto(18);
        const QString tipo = q.texto(19);
        if (c.id_desconto > 0 && !tipo.isEmpty())
            c.tipo_desconto = tipo;
        // O texto de Imoveis::descricao, feito uma vez por imóvel
        if (c.id_imovel >= 1 && !q.nulo(20)) {
            // A property id whose row is gone brings i.id as NULL from the LEFT JOIN and does not
            // get here, leaving descricao_imovel as it was. The others have the text composed from
            // the columns already read, without a query per property.
            auto it = imoveis.constFind(c.id_imovel);
            if (it == imoveis.constEnd())
                it = imoveis.insert(c.id_imovel, Imoveis::comporDescricao(q.texto(21), q.texto(22), q.texto(23), q.texto(24),
                                                                          q.texto(25)));
            c.descricao_imovel = *it;
        }
        contas << c;
    }
    // Runs after the whole list is read, because it groups the open transfer accounts by month and
    // asks for each month's lines together. The order set by the SQL stays, and an account whose
    // transfer has nothing left to pay stays in the list with value 0.
    ContasDosRepasses::valoresDeHoje(contas);
    return contas;
}

// The account with today's value when it is an open transfer, as in the list. When no row is read,
// an empty Conta comes back, and the callers recognise it by id 0.
ContasPagar::Conta ContasPagar::carregar(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT ") + colunasDaConta + QStringLiteral(" WHERE c.id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return {};
    QHash<int, QString> imoveis;
    // A list of one, because valoresDeHoje works on a list and changes its items in place.
    QList<Conta> conta{lerConta(q, &imoveis)};
    ContasDosRepasses::valoresDeHoje(conta);
    return conta.first();
}

// Inserts when conta.id is below 1 and updates otherwise, returning the id of the account or 0 on
// failure. The linked discount is written before the account, which stores its id. The returns
// halfway leave t unconfirmed, so a discount is not kept without its account.
int ContasPagar::salvar(const Conta &conta, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 2, erro))
        return 0;
    Transacao t;
    if (!t.ok())
        return falharId(erro, comMotivo(QStringLiteral("Não foi possível começar a gravação da conta."), t.erro()));

    // O desconto que a conta vai deixar no repasse do proprietário (nenhum quando não desconta)
    const bool desconta = conta.descontar_repasse && conta.id_contrato > 0 && conta.valor > 0.004;
    // The month of the discount: the account's own, else that of the due date, else the current
    // one. An empty competencia with the due date 2025-07-05 gives "2025-07". Only the discount
    // uses this value; the account stores competencia as it came, even empty.
    QString mes = conta.competencia;
    if (mes.isEmpty())
        mes = (conta.vencimento.isValid() ? conta.vencimento : QDate::currentDate()).toString(QStringLiteral("yyyy-MM"));
    const QString textoDoDesconto = conta.descricao.isEmpty() ? QStringLiteral("Conserto") : conta.descricao.left(120);
    // A type Repasses has no name for, empty included, is recorded as "conserto".
    const QString tipo = Repasses::nomeDoTipoDeDesconto(conta.tipo_desconto).isEmpty() ? QStringLiteral("conserto")
                                                                                       : conta.tipo_desconto;

    // O desconto de um repasse já feito fica como está: mudar, tirar ou pôr um desconto num mês repassado
    // deixaria o extrato com um desconto e o líquido gravado com outro. Gravar sem mexer nele pode.
    DescontoLigado antes;
    // antes is read from the database before anything is written: it is what still tells the old
    // month and contract once the row has been updated or deleted.
    const bool tinha = lerDesconto(conta.id_desconto, &antes);
    // With no discount before and none now this is false as well, but then neither tinha nor
    // desconta holds and the blocks that depend on it do nothing.
    const bool igual = tinha && desconta && antes.competencia == mes && antes.idContrato == conta.id_contrato
                       && antes.descricao == textoDoDesconto && antes.valor == doisDecimais(conta.valor) && antes.tipo == tipo;
    if (!igual) {
        const QString acao = QStringLiteral("mudar o desconto");
        // Both ends are checked. Moving a discount from 2025-05 to 2025-06 takes it out of one
        // transfer and puts it in another, so neither of them may have been made yet.
        if (tinha)
            if (const QString trava = travaDoDesconto(antes, acao); !trava.isEmpty())
                return falharId(erro, trava);
        if (desconta)
            if (const QString trava = travaDoDesconto(DescontoLigado{mes, conta.id_contrato, {}, {}, {}}, acao); !trava.isEmpty())
                return falharId(erro, trava);
    }

    // O desconto ligado no repasse do proprietário acompanha a conta
    int idDesconto = 0;
    if (desconta) {
        if (conta.id_desconto > 0) {
            QSqlQuery up;
            up.prepare(QStringLiteral("UPDATE repasse_descontos SET competencia = ?, id_contrato = ?, descricao = ?, "
                                      "valor = ?, tipo = ? WHERE id = ?"));
            up.addBindValue(mes);
            up.addBindValue(conta.id_contrato);
            up.addBindValue(textoDoDesconto);
            up.addBindValue(doisDecimais(conta.valor));
            up.addBindValue(tipo);
            up.addBindValue(conta.id_desconto);
            if (!up.exec())
                return falharId(erro, comMotivo(QStringLiteral("Não foi possível atualizar o desconto no repasse do "
                                                             "proprietário."),
                                              ErroDoBanco::texto(up.lastError())));
            // SQLite counts the rows matched by the WHERE, even when the values stay the same.
            // Zero therefore means that the discount no longer exists, and idDesconto stays 0 for
            // the next step to create another.
            if (up.numRowsAffected() > 0)
                idDesconto = conta.id_desconto;
        }
        // Sem desconto ligado, ou o de antes foi apagado em outro lugar: um novo
        if (idDesconto == 0) {
            QString motivo;
            // The id is reserved inside the open transaction, so the number and the row that uses
            // it belong to the same unit of work.
            const qint64 novo = DbLocal::novoId(QStringLiteral("repasse_descontos"), &motivo);
            if (novo <= 0)
                return falharId(erro, comMotivo(QStringLiteral("Não foi possível numerar o desconto no repasse."), motivo));
            QSqlQuery ins;
            ins.prepare(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, "
                                       "criado_em, tipo) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            ins.addBindValue(novo);
            ins.addBindValue(mes);
            ins.addBindValue(conta.id_contrato);
            ins.addBindValue(textoDoDesconto);
            ins.addBindValue(doisDecimais(conta.valor));
            ins.addBindValue(agora());
            ins.addBindValue(tipo);
            if (!ins.exec())
                return falharId(erro, comMotivo(QStringLiteral("Não foi possível gravar o desconto no repasse do "
                                                             "proprietário."),
                                              ErroDoBanco::texto(ins.lastError())));
            idDesconto = static_cast<int>(novo);
        }
    } else if (conta.id_desconto > 0) {
        // The account no longer discounts: the linked row goes, and idDesconto, still 0, clears
        // the link when the account is written.
        QString motivo;
        if (!apagarDesconto(conta.id_desconto, &motivo))
            return falharId(erro, comMotivo(QStringLiteral("Não foi possível tirar o desconto do repasse do proprietário."),
                                          motivo));
    }

    const QString descricao = texto(conta.descricao.trimmed().left(120));
    int id = conta.id;
    QSqlQuery q;
    if (id < 1) {
        QString motivo;
        const qint64 novo = DbLocal::novoId(QStringLiteral("contas_pagar"), &motivo);
        if (novo <= 0)
            return falharId(erro, comMotivo(QStringLiteral("Não foi possível numerar a conta."), motivo));
        id = static_cast<int>(novo);
        // Fifteen marks: the id, the ten fields shared with the UPDATE, then the key, the
        // recurring id, the notes and the creation time. The payment fields are not listed, so
        // they take the defaults of the table.
        q.prepare(QStringLiteral("INSERT INTO contas_pagar (id, descricao, id_pessoa, categoria, vencimento, valor, "
                                 "id_imovel, id_contrato, competencia, descontar_repasse, id_desconto, chave_repasse, "
                                 "id_recorrente, observacoes, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(id);
    } else {
        // chave_repasse, id_recorrente, criado_em and the payment fields are left out on purpose
        // of the SET: editing an account does not change where it came from or whether it was
        // paid.
        q.prepare(QStringLiteral("UPDATE contas_pagar SET descricao = ?, id_pessoa = ?, categoria = ?, vencimento = ?, "
                                 "valor = ?, id_imovel = ?, id_contrato = ?, competencia = ?, descontar_repasse = ?, "
                                 "id_desconto = ?, observacoes = ? WHERE id = ?"));
    }
    // These ten values serve both statements, which is why the two list the columns from descricao
    // to id_desconto in the same order. A column added to one has to enter the other at the same
    // place.
    q.addBindValue(descricao);
    q.addBindValue(conta.id_pessoa);
    q.addBindValue(texto(conta.categoria));
    q.addBindValue(vencimentoSql(conta.vencimento));
    q.addBindValue(doisDecimais(conta.valor));
    q.addBindValue(conta.id_imovel);
    q.addBindValue(conta.id_contrato);
    q.addBindValue(texto(conta.competencia));
    q.addBindValue(conta.descontar_repasse ? 1 : 0);
    q.addBindValue(idDesconto);
    // The test uses conta.id, not id: for a new account id already holds the new number and would
    // lead to the wrong branch.
    if (conta.id < 1) {
        q.addBindValue(texto(conta.chave_repasse));
        q.addBindValue(conta.id_recorrente);
        q.addBindValue(texto(conta.observacoes.trimmed()));
        q.addBindValue(agora());
    } else {
        q.addBindValue(texto(conta.observacoes.trimmed()));
        q.addBindValue(id);
    }
    if (!q.exec()) {
        const QString motivo = ErroDoBanco::texto(q.lastError());
        // A new account that repeats a key already taken is told apart from other failures by
        // SQLite's word UNIQUE. An account with chave_repasse collided on the transfer; one
        // without it, on the recurring account of the month.
        if (conta.id < 1 && motivo.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
            return falharId(erro, !conta.chave_repasse.isEmpty()
                                    ? QStringLiteral("Este repasse já tem a sua conta a pagar.")
                                    : QStringLiteral("A conta desta recorrente neste mês já existe."));
        return falharId(erro, comMotivo(QStringLiteral("Não foi possível gravar a conta."), motivo));
    }
    // The account was deleted in the meantime. Leaving here, without confirming, also drops the
    // discount written above.
    if (conta.id >= 1 && q.numRowsAffected() < 1)
        return falharId(erro, QStringLiteral("A conta não existe mais."));
    // O desconto que mudou muda o líquido do repasse daquele mês (e, com ele, o dos seguintes): as contas dos repasses
    // seguem, a do mês de antes e a do de agora
    if (!igual) {
        // It comes after the discount is written, because the net amounts are calculated again
        // from the database. If the account moved from contract 12 to contract 15, the open
        // transfer accounts of both are adjusted; if it only lost the discount, those of the old
        // contract alone.
        QString erroDasContas;
        if (tinha && !acompanharRepasses(antes.competencia, antes.idContrato, &erroDasContas))
            return falharId(erro, erroDasContas);
        if (desconta && !acompanharRepasses(mes, conta.id_contrato, &erroDasContas))
            return falharId(erro, erroDasContas);
    }
    if (!t.confirmar())
        return falharId(erro, comMotivo(QStringLiteral("Não foi possível concluir a gravação da conta."), t.erro()));
    return id;
}

// Requires level 3, one above saving and paying. A paid account is refused, and so is one
// discounted from a transfer already made. The linked discount goes in the same transaction as the
// account.
bool ContasPagar::excluir(int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 3, erro))
        return false;
    Transacao t;
    if (!t.ok())
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível começar a exclusão da conta."), t.erro()));
    const Conta conta = carregar(id);
    // An account that is no longer there counts as deleted: there is nothing left to do.
    if (conta.id == 0)
        return true;
    if (conta.pago_em.isValid())
        return falhar(erro, QStringLiteral("Esta conta já foi paga. Desfaça o pagamento antes de excluir."));
    // Read before the deletion, since its month and contract are needed at the end, when the row
    // no longer exists.
    DescontoLigado desconto;
    if (lerDesconto(conta.id_desconto, &desconto))
        if (const QString trava = travaDoDesconto(desconto, QStringLiteral("excluí-la")); !trava.isEmpty())
            return falhar(erro, trava);
    QString motivo;
    if (conta.id_desconto > 0 && !apagarDesconto(conta.id_desconto, &motivo))
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível tirar o desconto do repasse do proprietário; a "
                                                     "conta ficou como estava."),
                                      motivo));
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM contas_pagar WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível excluir a conta."), ErroDoBanco::texto(q.lastError())));
    // Sem o desconto, o repasse do mês dele volta a ter mais: a conta do repasse segue
    QString erroDasContas;
    // idContrato stays 0 when the discount could not be read, and then there is no transfer to
    // follow.
    if (conta.id_desconto > 0 && desconto.idContrato > 0
        && !acompanharRepasses(desconto.competencia, desconto.idContrato, &erroDasContas))
        return falhar(erro, erroDasContas);
    if (!t.confirmar())
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível concluir a exclusão da conta."), t.erro()));
    return true;
}

// Paying an ordinary account records the date, amount and form given. Paying the account of a
// transfer not yet made also makes the transfer, and there the amount recorded is today's net, not
// valorPago: with 900.00 given and a net of 875.50, 875.50 is what stays.
bool ContasPagar::pagar(int id, const QDate &data, double valorPago, const QString &forma, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 2, erro))
        return false;
    if (!data.isValid())
        return falhar(erro, QStringLiteral("Informe a data do pagamento."));
    // NaN and infinity are refused explicitly, because a comparison with NaN is false and would
    // let it through. The margin forgives calculation residue: -0.001 passes, -0.01 does not.
    if (!std::isfinite(valorPago) || valorPago < -0.004)
        return falhar(erro, QStringLiteral("O valor pago não pode ser negativo."));
    Transacao t;
    if (!t.ok())
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível começar a baixa da conta."), t.erro()));
    const Conta conta = carregar(id);
    if (conta.id == 0)
        return falhar(erro, QStringLiteral("A conta não existe mais."));
    DescontoLigado desconto;
    if (lerDesconto(conta.id_desconto, &desconto))
        if (const QString trava = travaDoDesconto(desconto, QStringLiteral("pagá-la")); !trava.isEmpty())
            return falhar(erro, trava);

    QString motivo;
    int alteradas = 0;
    QString mes;
    int idContrato = 0;
    int idPessoa = 0;
    // A key such as "2025-06|12|34" gives the month 2025-06, contract 12 and owner 34. An account
    // without a key, or with another shape, goes straight to the ordinary payment below.
    if (partesDaChave(conta.chave_repasse, &mes, &idContrato, &idPessoa)) {
        const Repasses::Linha linha = linhaDoRepasse(mes, idContrato, idPessoa);
        // Contract 0 is the empty line returned when nothing was found, and a key part that is not
        // a number also becomes 0; the second test keeps these two zeros from matching. An id
        // above 0 is a transfer already made, and then only the account is paid, below.
        if (linha.id_contrato == idContrato && linha.id_contrato != 0 && linha.id <= 0) {
            // Hoje o proprietário não tem o que receber (a taxa ou os descontos passaram do que entrou): pagar a
            // conta mandaria a ele o valor antigo dela, ou um pagamento negativo
            if (!(linha.valor > 0.004))
                return falhar(erro, QStringLiteral("O repasse de %1 a %2 não tem o que pagar: hoje o líquido é %3. "
                                                   "Registre o mês na tela Repasses (Repassar...).")
                                        .arg(Lancamentos::competenciaBr(mes), linha.proprietario,
                                             Lancamentos::dinheiro(linha.valor)));
            // O repasse ainda não feito: pagar a conta é fazer o repasse, com o valor de agora.
            // Tudo numa transação só: o registro do repasse entra nela como ponto de salvamento.
            QString erroDoRepasse;
            // The transfer is recorded before the account is paid. The payment that follows
            // touches the account only if it is still open, so alteradas is not tested there: 0
            // means that it was already paid in this step.
            if (!Repasses::marcarRepassado(mes, linha, data, forma, QStringLiteral("Pelas contas a pagar"), &erroDoRepasse))
                return falhar(erro, erroDoRepasse.isEmpty() ? QStringLiteral("Não foi possível marcar o repasse como feito.")
                                                            : erroDoRepasse);
            // O registro paga a conta ainda em aberto; se não pagou, paga aqui (e confere)
            if (!marcarPaga(id, data, linha.valor, forma, true, &alteradas, &motivo))
                return falhar(erro, comMotivo(QStringLiteral("Não foi possível dar a baixa na conta do repasse; o repasse "
                                                             "não foi marcado."),
                                              motivo));
            // The transfer and the account become final together; a failure before this point
            // leaves neither of them done.
            if (!t.confirmar())
                return falhar(erro, comMotivo(QStringLiteral("Não foi possível concluir a baixa da conta."), t.erro()));
            return true;
        }
    }
    if (!marcarPaga(id, data, valorPago, forma, false, &alteradas, &motivo))
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível dar a baixa na conta."), motivo));
    // This update has no condition on pago_em, so 0 rows can only mean that the id does not exist.
    // An account already paid has its payment data replaced.
    if (alteradas < 1)
        return falhar(erro, QStringLiteral("A conta não existe mais."));
    if (!t.confirmar())
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível concluir a baixa da conta."), t.erro()));
    return true;
}

// Puts the account back among the open ones. When it belongs to a transfer already made, the
// transfer is undone first, in the same transaction, so that the two do not disagree.
bool ContasPagar::desfazerPagamento(int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 2, erro))
        return false;
    Transacao t;
    if (!t.ok())
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível começar a desfazer o pagamento."), t.erro()));
    const Conta conta = carregar(id);
    QString mes;
    int idContrato = 0;
    int idPessoa = 0;
    if (conta.id != 0 && partesDaChave(conta.chave_repasse, &mes, &idContrato, &idPessoa)) {
        const Repasses::Linha linha = linhaDoRepasse(mes, idContrato, idPessoa);
        // Only a line with an id above 0 has a transfer to undo. If the month has no line any
        // more, or the transfer was not made, the account alone is reopened.
        if (linha.id_contrato == idContrato && linha.id_contrato != 0 && linha.id > 0) {
            // Desfazer a conta do repasse feito é desfazer o repasse (que devolve a conta a "a pagar")
            QString erroDoRepasse;
            if (!Repasses::desfazer(linha.id, &erroDoRepasse))
                return falhar(erro, erroDoRepasse.isEmpty() ? QStringLiteral("Não foi possível desfazer o repasse.")
                                                            : erroDoRepasse);
        }
    }
    QString motivo;
    int alteradas = 0;
    // It runs even after the transfer was undone, since repeating it does no harm. The number of
    // rows is not tested: an account that does not exist has no payment to undo, and the answer is
    // true.
    if (!marcarEmAberto(id, &alteradas, &motivo))
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível desfazer o pagamento da conta."), motivo));
    if (!t.confirmar())
        return falhar(erro, comMotivo(QStringLiteral("Não foi possível concluir o desfazer do pagamento."), t.erro()));
    return true;
}

// Returns the id of the stored document, or 0. The file is read and checked in full before the
// transaction opens, so the database is not held while the disk is read.
int ContasPagar::guardarComprovante(int id, const QString &arquivo, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 2, erro))
        return 0;
    const QString naoAbriu = QStringLiteral("Não consegui abrir o arquivo.");
    const QString grande = QStringLiteral("O arquivo tem mais de 5 MB. Use um PDF ou uma foto menor.");
    const QFileInfo info(arquivo);
    if (arquivo.isEmpty() || !info.isFile())
        return falharId(erro, naoAbriu);
    // The size is seen before reading, so that a huge file is not loaded into memory only to be
    // refused.
    if (info.size() > maximoDoComprovante)
        return falharId(erro, grande);
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return falharId(erro, naoAbriu);
    // Lê um byte além do limite: um arquivo que cresceu depois da conferência também é recusado
    const QByteArray bytes = f.read(maximoDoComprovante + 1);
    if (bytes.size() > maximoDoComprovante)
        return falharId(erro, grande);
    // A read interrupted by an error returns the bytes it got; without this test a truncated file
    // could be stored as the receipt.
    if (f.error() != QFileDevice::NoError)
        return falharId(erro, naoAbriu);
    // The type comes from the content, not from the name: a text file renamed to .pdf is refused
    // here.
    const QString tipo = ModelosDocumento::tipoDosBytes(bytes);
    if (tipo.isEmpty())
        return falharId(erro, QStringLiteral("O comprovante precisa ser um PDF ou uma foto (JPEG ou PNG); este arquivo não "
                                           "é nenhum deles. Nada foi guardado."));

    const Conta conta = carregar(id);
    if (conta.id == 0)
        return falharId(erro, QStringLiteral("A conta não existe mais."));
    // A extensão do arquivo quando ela é a do tipo achado; senão a do tipo (uma foto chamada .pdf sai .png)
    QString sufixo = info.suffix().toLower();
    // "foto.JPEG" becomes "jpeg" and agrees with the type "jpg", so the name keeps the extension
    // the user knows.
    const bool confere = sufixo == tipo || (tipo == QLatin1String("jpg") && sufixo == QLatin1String("jpeg"));
    if (!confere)
        sufixo = tipo;
    // The day in the name is that of the payment; for an account still open, today.
    const QDate dia = conta.pago_em.isValid() ? conta.pago_em : QDate::currentDate();
    QString nome = QStringLiteral("Comprovante - %1 - %2.%3")
                       .arg(conta.descricao.left(60), dia.toString(QStringLiteral("dd-MM-yyyy")), sufixo);
    // A slash would be taken as a folder separator when the document is saved under this name:
    // "Água/luz" becomes "Água-luz". The date already uses hyphens for the same reason.
    nome.replace(QLatin1Char('/'), QLatin1Char('-'));

    const QString naoGuardou = QStringLiteral("Não consegui guardar o comprovante:\n");
    Transacao t;
    if (!t.ok())
        return falharId(erro, naoGuardou + t.erro());
    QString motivo;
    // The document is stored first because the account needs its id. With both steps in one
    // transaction, a failure in the second does not leave a document that no account points to.
    const qint64 idDoc = DocumentosEmitidos::gravar(QStringLiteral("conta_pagar"), id, nome, bytes, &motivo);
    if (idDoc <= 0)
        return falharId(erro, naoGuardou + motivo);
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE contas_pagar SET id_doc_comprovante = ? WHERE id = ?"));
    q.addBindValue(idDoc);
    q.addBindValue(id);
    if (!q.exec())
        return falharId(erro, naoGuardou + ErroDoBanco::texto(q.lastError()));
    // The account existed when it was loaded, but that was before the transaction; zero rows shows
    // that it was deleted in between, and the document is not kept.
    if (q.numRowsAffected() < 1)
        return falharId(erro, naoGuardou + QStringLiteral("a conta não existe mais."));
    if (!t.confirmar())
        return falharId(erro, naoGuardou + t.erro());
    return static_cast<int>(idDoc);
}

// True only when the receipt was stored. Giving up in the dialog returns false in silence; a
// failure returns false after showing the reason, so the caller does not need to warn again.
bool ContasPagar::anexarComprovante(QWidget *pai, int id)
{
    const QString arquivo =
        QFileDialog::getOpenFileName(pai, QStringLiteral("O comprovante do pagamento"),
                                     QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                                     QStringLiteral("Comprovante (*.pdf *.jpg *.jpeg *.png)"));
    if (arquivo.isEmpty())
        return false;
    QString erro;
    if (guardarComprovante(id, arquivo, &erro) > 0)
        return true;
    TextoPuro::avisar(pai, QStringLiteral("Comprovante"), erro);
    return false;
}

// Puts the payment details of a person on one line, such as "PIX (celular): ... · banco ag. ...
// c/c ... · titular ...", skipping what is not filled in. *chavePix receives the key alone,
// without the label. With no record, or if the query fails, the text is empty.
QString ContasPagar::dadosParaPagar(int idPessoa, QString *chavePix)
{
    // Cleared before anything else, so that a person without a PIX key does not leave the caller
    // with the key of the one consulted before.
    if (chavePix)
        chavePix->clear();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT pix_tipo, pix_chave, banco, agencia, conta, titular, titular_doc "
                             "FROM pessoas_pagamento WHERE id_pessoa = ?"));
    q.addBindValue(idPessoa);
    if (!q.exec() || !q.next())
        return QString();
    const QString pixTipo = q.value(0).toString();
    const QString pixChave = q.value(1).toString();
    const QString banco = q.value(2).toString();
    const QString agencia = q.value(3).toString();
    const QString contaBanco = q.value(4).toString();
    const QString titular = q.value(5).toString();
    const QString titularDoc = q.value(6).toString();

    QStringList partes;
    if (!pixChave.isEmpty()) {
        // A type outside the four known ones, or an empty one, keeps the generic label, and the
        // key still appears.
        QString rotulo = QStringLiteral("chave");
        if (pixTipo == QLatin1String("cpf_cnpj"))
            rotulo = QStringLiteral("CPF/CNPJ");
        else if (pixTipo == QLatin1String("celular"))
            rotulo = QStringLiteral("celular");
        else if (pixTipo == QLatin1String("email"))
            rotulo = QStringLiteral("e-mail");
        else if (pixTipo == QLatin1String("aleatoria"))
            rotulo = QStringLiteral("chave aleatória");
        partes << QStringLiteral("PIX (%1): %2").arg(rotulo, pixChave);
        if (chavePix)
            *chavePix = pixChave;
    }
    // The branch and the account number only make sense with the bank: without it, neither is
    // shown.
    if (!banco.isEmpty()) {
        QString b = banco;
        if (!agencia.isEmpty())
            b += QStringLiteral(" ag. ") + agencia;
        if (!contaBanco.isEmpty())
            b += QStringLiteral(" c/c ") + contaBanco;
        partes << b;
    }
    if (!titular.isEmpty()) {
        QString t = QStringLiteral("titular ") + titular;
        if (!titularDoc.isEmpty())
            t += QStringLiteral(" (") + titularDoc + QStringLiteral(")");
        partes << t;
    }
    return partes.join(QStringLiteral(" · "));
}

// Counts and adds up the open accounts due up to the given day, that day and the overdue ones
// included. Either pointer may be null. On false, both results are 0 and not a partial sum.
bool ContasPagar::emAbertoAte(const QDate &ate, int *quantas, double *soma)
{
    if (quantas)
        *quantas = 0;
    if (soma)
        *soma = 0;
    if (!ate.isValid())
        return false;
    // Só as que têm vencimento: a sem data não vence em dia nenhum. A conta de um repasse ainda não feito vale o
    // líquido de hoje dele, como na lista
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT chave_repasse, valor FROM contas_pagar WHERE pago_em = '' AND vencimento <> '' "
                             "AND vencimento <= ?"));
    q.addBindValue(ate.toString(formatoData));
    if (!q.exec())
        return false;
    QList<Conta> contas;
    while (q.next()) {
        Conta c;
        // Only the key and the value are filled in, which is what valoresDeHoje needs. pago_em
        // stays invalid, that is, "open", which is right because the query brought only unpaid
        // accounts.
        c.chave_repasse = q.value(0).toString();
        c.valor = q.value(1).toDouble();
        contas << c;
    }
    ContasDosRepasses::valoresDeHoje(contas);
    double total = 0;
    for (const Conta &c : std::as_const(contas))
        total += c.valor;
    // An account whose transfer fell to zero adds nothing but is still counted: 100.00, 250.00 and
    // a transfer with nothing to pay give 3 accounts and 350.00.
    if (quantas)
        *quantas = int(contas.size());
    if (soma)
        *soma = total;
    return true;
}

/*
 * Turns raw table names, column names and values into the Portuguese messages a user reads after
 * data from another computer has been applied. Callers first get a record label, either from the
 * database (rotuloDoRegistro) or from a map of received columns (rotuloDasColunas), and pass it to
 * one of the sentence builders. Those builders mostly fill a fixed template, running columns and
 * values through the same small helpers so the wording stays uniform. The methods keep no state
 * beyond constant lookup tables, and rotuloDoRegistro is the only one that queries the database.
 */
#include "rede/SyncRotulos.h"

#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"

#include <QHash>
#include <QSqlQuery>

namespace {

const QString kTravessao = QStringLiteral(" \u2014 ");

} // namespace

QString SyncRotulos::rotuloDaTabela(const QString &tabela)
{
    // Built once, on the first call. The lookup is an exact, case-sensitive match on the table
    // name.
    static const QHash<QString, QString> rotulos = {
        {QStringLiteral("pessoas"), QStringLiteral("Pessoa")},
        {QStringLiteral("imoveis"), QStringLiteral("Imóvel")},
        {QStringLiteral("contratos"), QStringLiteral("Contrato")},
        {QStringLiteral("lancamentos"), QStringLiteral("Lançamento")},
        {QStringLiteral("grupos"), QStringLiteral("Prédio/condomínio")},
        {QStringLiteral("cotas"), QStringLiteral("Cota")},
        {QStringLiteral("despesas"), QStringLiteral("Despesa")},
        {QStringLiteral("anuncios"), QStringLiteral("Anúncio")},
        {QStringLiteral("vistorias"), QStringLiteral("Vistoria")},
        {QStringLiteral("meu_cadastro"), QStringLiteral("Cadastro da imobiliária")},
        {QStringLiteral("contrato_encargos"), QStringLiteral("Cobrança mensal do contrato")},
        {QStringLiteral("chamados"), QStringLiteral("Chamado")},
        {QStringLiteral("vendas"), QStringLiteral("Venda")},
        {QStringLiteral("contrato_pessoas"), QStringLiteral("Pessoa do contrato")},
        {QStringLiteral("imovel_proprietarios"), QStringLiteral("Proprietário do imóvel")},
        {QStringLiteral("usuarios"), QStringLiteral("Usuário")},
        {QStringLiteral("repasses"), QStringLiteral("Repasse")},
        {QStringLiteral("contas_pagar"), QStringLiteral("Conta a pagar")},
        {QStringLiteral("itens_cobranca"), QStringLiteral("Item de cobrança")},
        {QStringLiteral("contas_pagar_recorrentes"), QStringLiteral("Conta recorrente")},
    };
    return rotulos.value(tabela, tabela);
}

QString SyncRotulos::rotuloDaColuna(const QString &coluna)
{
    // Holds the columns whose underscore replacement would read badly: "valor_aluguel" would
    // become "valor aluguel", without the "do", and "uf" would stay in lower case.
    static const QHash<QString, QString> rotulos = {
        {QStringLiteral("email"), QStringLiteral("e-mail")},
        {QStringLiteral("cpf_cnpj"), QStringLiteral("CPF/CNPJ")},
        {QStringLiteral("uf"), QStringLiteral("UF")},
        {QStringLiteral("cep"), QStringLiteral("CEP")},
        {QStringLiteral("nr"), QStringLiteral("número")},
        {QStringLiteral("valor_aluguel"), QStringLiteral("valor do aluguel")},
        {QStringLiteral("obs"), QStringLiteral("observações")},
    };
    const auto it = rotulos.constFind(coluna);
    if (it != rotulos.constEnd())
        return *it;
    // replace edits the string in place, so it works on a copy of the const parameter. For
    // example, "data_inicio" becomes "data inicio".
    QString rotulo = coluna;
    return rotulo.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString SyncRotulos::textoDoValor(const QVariant &valor)
{
    // The null test comes first because a null variant of a numeric type can convert to "0", which
    // would pass for a real value. simplified also turns line breaks and runs of spaces into
    // single spaces, so a value cannot break the sentence it is placed in.
    const QString texto = valor.isNull() ? QString() : valor.toString().simplified();
    // Tested after simplified, so text made only of spaces also reads "(vazio)", while a real zero
    // still shows as "0".
    if (texto.isEmpty())
        return QStringLiteral("(vazio)");
    if (texto.size() <= 40)
        return texto;
    // The ellipsis is added on top of the 40 characters kept, so a 41-character value keeps its
    // first 40 and the result is again 41 long.
    return texto.left(40) + QChar(0x2026);
}

QString SyncRotulos::colunaDeNome(const QSet<QString> &colunas)
{
    // The order of this list is the priority, since a QSet has no order of its own: with both
    // "endereco" and "descricao" present, "descricao" wins. The choice looks at which columns
    // exist, not at whether they are filled, so an empty "nome" does not fall through to
    // "descricao".
    for (const char *c : {"nome", "descricao", "identificacao", "login", "titulo", "endereco"})
        if (colunas.contains(QLatin1String(c)))
            return QLatin1String(c);
    return {};
}

// condicao is the body of a WHERE clause with positional placeholders, and valores must hold their
// values in the same order. The record has to be still in the table when this runs; otherwise the
// label carries just the type.
QString SyncRotulos::rotuloDoRegistro(const QString &tabela, const QSet<QString> &colunas, const QString &condicao,
                                      const QVariantList &valores)
{
    const QString rotulo = rotuloDaTabela(tabela);
    const QString coluna = colunaDeNome(colunas);
    if (coluna.isEmpty())
        return rotulo;
    // Without an explicit connection, the query runs on the application's default database
    // connection.
    QSqlQuery q;
    q.setForwardOnly(true);
    // The column, table and condition become part of the SQL text, because identifiers cannot be
    // bound; the column can only be one of the fixed names in colunaDeNome. The values go in
    // separately through addBindValue.
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(coluna, tabela, condicao));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    // A failed query and a missing row end the same way, with the plain type label, so building a
    // message never fails because of the name. If several rows match, the first one gives the
    // name.
    if (!q.exec() || !q.next())
        return rotulo;
    const QVariant nome = q.value(0);
    // Checked before textoDoValor, which would otherwise produce a label such as Pessoa "(vazio)".
    if (nome.isNull() || nome.toString().trimmed().isEmpty())
        return rotulo;
    return rotulo + QStringLiteral(" \"") + textoDoValor(nome) + QLatin1Char('"');
}

// Needs no query: the keys of the map play the part of the table's columns, and the name is read
// from the map itself. The result has the same form as rotuloDoRegistro, for example Pessoa "Ana".
QString SyncRotulos::rotuloDasColunas(const QString &tabela, const QVariantMap &colunas)
{
    const QString rotulo = rotuloDaTabela(tabela);
    QSet<QString> nomes;
    for (auto it = colunas.constBegin(); it != colunas.constEnd(); ++it)
        nomes.insert(it.key());
    const QString coluna = colunaDeNome(nomes);
    const QVariant nome = colunas.value(coluna);
    if (coluna.isEmpty() || nome.isNull() || nome.toString().trimmed().isEmpty())
        return rotulo;
    return rotulo + QStringLiteral(" \"") + textoDoValor(nome) + QLatin1Char('"');
}

QString SyncRotulos::rotulosDasColunas(const QStringList &colunas)
{
    QStringList rotulos;
    for (const QString &c : colunas)
        rotulos << rotuloDaColuna(c);
    return rotulos.join(QStringLiteral(", "));
}

// --- Frases ---

QString SyncRotulos::valorMantido(const QString &rotulo, const QString &coluna, const QVariant &aqui, const QVariant &recebido,
                                  const QString &origem)
{
    // The arguments go in one multi-argument arg call, which replaces the placeholders in a single
    // pass. A label or value that itself contains "%5" is therefore kept as text; chained arg
    // calls could replace it with a later argument.
    return QStringLiteral("%1%2%3: ficou o seu \"%4\"; o \"%5\" posto no %6 foi descartado (as duas alterações foram feitas "
                          "sem uma ver a outra).")
        .arg(rotulo, kTravessao, rotuloDaColuna(coluna), textoDoValor(aqui), textoDoValor(recebido), origem);
}

QString SyncRotulos::valorTrocado(const QString &rotulo, const QString &coluna, const QVariant &antes, const QVariant &recebido,
                                  const QString &origem)
{
    return QStringLiteral("%1%2%3: o seu \"%4\" foi trocado por \"%5\" (alterado também no %6, que sincronizou depois).")
        .arg(rotulo, kTravessao, rotuloDaColuna(coluna), textoDoValor(antes), textoDoValor(recebido), origem);
}

QString SyncRotulos::alteracoesPerdidas(const QString &rotulo, const QString &origem)
{
    return QStringLiteral("%1: foi apagado no %2; as alterações feitas aqui nele se perderam (apagar vale mais que alterar).")
        .arg(rotulo, origem);
}

QString SyncRotulos::valorLocalMudou(const QString &rotulo, const QString &coluna, const QString &valor, const QString &origem,
                                     const QString &novo)
{
    // valor is shortened by textoDoValor but novo is inserted as it came, so the user sees the
    // whole replacement. With 45-character texts, the old one shows 40 characters and an ellipsis
    // and the new one shows all 45.
    return QStringLiteral("%1%2%3: \"%4\" também foi usado no %5, que sincronizou antes. Aqui passou a \"%6\" (vale para "
                          "todos os computadores); troque, se precisar.")
        .arg(rotulo, kTravessao, rotuloDaColuna(coluna), textoDoValor(valor), origem, novo);
}

// Takes the table instead of a ready label, so the message names the type of record but not which
// record it was.
QString SyncRotulos::valorRecebidoMudou(const QString &tabela, const QString &coluna, const QString &origem,
                                        const QString &valor, const QString &novo)
{
    return QStringLiteral("%1%2%3: o %4 também usou \"%5\"; o de lá ficou \"%6\".")
        .arg(rotuloDaTabela(tabela), kTravessao, rotuloDaColuna(coluna), origem, textoDoValor(valor), novo);
}

QString SyncRotulos::duplicadoDescartadoAqui(const QString &rotulo, const QString &origem)
{
    return QStringLiteral("%1: foi criado também no %2, que sincronizou antes. Ficou o de lá e o daqui foi descartado: "
                          "confira se faltou alguma informação.")
        .arg(rotulo, origem);
}

QString SyncRotulos::duplicadoMantidoAqui(const QString &rotulo, const QString &origem)
{
    return QStringLiteral("%1: o %2 criou o mesmo registro sem ver o daqui. Ficou o daqui e o de lá foi descartado.")
        .arg(rotulo, origem);
}

QString SyncRotulos::valorJaUsadoAqui(const QString &rotulo, const QStringList &colunas, const QString &origem)
{
    // The " (2)" suffix is fixed text here, not a parameter as novo is in valorLocalMudou. It has
    // to match the suffix the other computer really adds.
    return QStringLiteral("%1%2%3: o %4 também usou um valor que já é usado aqui; lá ele vai ganhar \" (2)\".")
        .arg(rotulo, kTravessao, rotulosDasColunas(colunas), origem);
}

QString SyncRotulos::alteracaoRecusada(const QString &rotulo, const QString &origem, const QStringList &colunas)
{
    return QStringLiteral("%1: a alteração feita no %2 (%3) NÃO foi aplicada aqui, porque o valor já é usado em outro "
                          "registro deste computador. Confira e corrija nos dois computadores.")
        .arg(rotulo, origem, rotulosDasColunas(colunas));
}

QString SyncRotulos::inclusaoRecusada(const QString &rotulo, const QString &origem, const QStringList &colunas)
{
    return QStringLiteral("%1: a inclusão feita no %2 (%3) NÃO foi aplicada aqui, porque o valor já é usado em outro "
                          "registro deste computador. Confira e corrija nos dois computadores.")
        .arg(rotulo, origem, rotulosDasColunas(colunas));
}

QString SyncRotulos::possivelDuplicado(const QVariant &nomeRecebido, const QString &origem, const QVariant &nomeLocal,
                                       const QString &documento)
{
    // The names pass through textoDoValor, so a missing one reads "(vazio)"; documento is shown
    // exactly as received, with no formatting applied here.
    return QStringLiteral("Possível cadastro duplicado: \"%1\" (veio do %2) e \"%3\" têm o mesmo CPF/CNPJ %4. Se for a "
                          "mesma pessoa, confira em Pessoas.")
        .arg(textoDoValor(nomeRecebido), origem, textoDoValor(nomeLocal), documento);
}

QString SyncRotulos::registrosLigados(const QString &rotulo, const QString &origem, qint64 total)
{
    return QStringLiteral("%1 foi apagado no %2, mas aqui há %3 registro(s) ligados a ele (contratos, lançamentos...). "
                          "Confira esses registros.")
        .arg(rotulo, origem, Fmt::inteiro(total));
}

QString SyncRotulos::ligadoAApagado(const QString &tabela, const QString &origem, const QString &tabelaApagada)
{
    // The second label falls in the middle of the sentence, hence the lower case: "Conta a pagar"
    // becomes "conta a pagar". The first one opens the sentence and keeps its capital.
    return QStringLiteral("%1 que veio do %2 está ligado a um(a) %3 que foi apagado(a) aqui. Confira.")
        .arg(rotuloDaTabela(tabela), origem, rotuloDaTabela(tabelaApagada).toLower());
}

QString SyncRotulos::recebimentoDesfeitoAqui(const QString &rotulo, const QString &origem, double recebidoLa,
                                             const QString &diaLa, double restanteLa, double recebidoAqui,
                                             const QString &diaAqui)
{
    // The threshold sits below one cent, so a leftover of 0.01 is mentioned while a rounding
    // residue of a double, such as 0.000001, is not. The fragment brings its own leading comma, so
    // when it is empty the parenthesis closes cleanly right after the date.
    const QString emAberto =
        restanteLa > 0.004 ? QStringLiteral(", com %1 ainda em aberto").arg(Dinheiro::reais(restanteLa)) : QString();
    // %6, the amount received here, appears twice in the template and is filled in both places by
    // the one argument.
    return QStringLiteral("%1: recebido também no %2, que sincronizou antes. Ficou o recebimento de lá (%3 em %4%5). O "
                          "recebimento feito aqui (%6 em %7) foi desfeito: devolva ou confira os %6 recebidos aqui.")
        .arg(rotulo, origem, Dinheiro::reais(recebidoLa), Fmt::dataSqlBr(diaLa), emAberto, Dinheiro::reais(recebidoAqui),
             Fmt::dataSqlBr(diaAqui));
}

QString SyncRotulos::recebimentoDeLaSobreODesfeitoAqui(const QString &rotulo, const QString &origem, double recebidoLa,
                                                       const QString &diaLa, double restanteLa)
{
    const QString emAberto =
        restanteLa > 0.004 ? QStringLiteral(", com %1 ainda em aberto").arg(Dinheiro::reais(restanteLa)) : QString();
    return QStringLiteral("%1: recebido no %2, que sincronizou antes (%3 em %4%5). O recebimento feito aqui, já desfeito "
                          "aqui, não valeu: o lançamento fica com o recebimento de lá.")
        .arg(rotulo, origem, Dinheiro::reais(recebidoLa), Fmt::dataSqlBr(diaLa), emAberto);
}

QString SyncRotulos::recebimentoDescartado(const QString &rotulo, const QString &origem, double recebidoLa,
                                           const QString &diaLa, double recebidoAqui, const QString &diaAqui)
{
    return QStringLiteral("%1: o %2 também recebeu este lançamento (%3 em %4) sem ver o recebimento que já estava aqui (%5 "
                          "em %6). Ficou o que já estava; o de lá não foi registrado: os %3 recebidos lá devem ser "
                          "devolvidos ou conferidos.")
        .arg(rotulo, origem, Dinheiro::reais(recebidoLa), Fmt::dataSqlBr(diaLa), Dinheiro::reais(recebidoAqui),
             Fmt::dataSqlBr(diaAqui));
}

// Builds the message in two parts: what happened on each side, then how the entry stands now. The
// amounts are not checked against each other, so the caller must pass emAberto and aMais already
// worked out from valor and recebido.
QString SyncRotulos::valorERecebimento(const QString &rotulo, const QString &origem, bool valorAqui, bool antes, double valor,
                                       double recebido, const QString &dia, double emAberto, double aMais)
{
    const QString quando = antes ? QStringLiteral("sincronizou antes") : QStringLiteral("sincronizou depois");
    const QString recebimento = QStringLiteral("%1 em %2").arg(Dinheiro::reais(recebido), Fmt::dataSqlBr(dia));
    // valorAqui decides which side did what: when true, the payment came from the other computer
    // and the value was changed here; when false, the roles are swapped. The payment text and
    // quando are shared by both forms.
    const QString feito = valorAqui ? QStringLiteral("%1: recebido no %2 (%3), que %4, sem ver o valor mudado aqui para %5.")
                                          .arg(rotulo, origem, recebimento, quando, Dinheiro::reais(valor))
                                    : QStringLiteral("%1: o valor foi mudado para %2 no %3, que %4, sem ver o recebimento feito "
                                                     "aqui (%5).")
                                          .arg(rotulo, Dinheiro::reais(valor), origem, quando, recebimento);
    // The excess is tested first, so it wins if both amounts were passed as positive. With valor
    // 1000, recebido 1200 and aMais 200, the text asks for the 200 to be returned or checked. The
    // arg call applies to the new literal alone, not to feito, so a percent sign in the record's
    // name is left untouched.
    if (aMais > 0.004)
        return feito + QStringLiteral(" Agora o lançamento tem %1 recebidos para um valor de %2: os %3 recebidos a mais devem "
                                      "ser devolvidos ou conferidos.")
                           .arg(Dinheiro::reais(recebido), Dinheiro::reais(valor), Dinheiro::reais(aMais));
    // For example, valor 1000 with recebido 800 and emAberto 200 reports 800 received and 200
    // still open.
    if (emAberto > 0.004)
        return feito + QStringLiteral(" Agora o lançamento tem %1 recebidos e %2 ainda em aberto (vale para todos os "
                                      "computadores).")
                           .arg(Dinheiro::reais(recebido), Dinheiro::reais(emAberto));
    // Reached when neither difference amounts to a cent, so tiny rounding residues count as fully
    // paid.
    return feito + QStringLiteral(" Agora o lançamento está quitado, com %1 recebidos.").arg(Dinheiro::reais(recebido));
}

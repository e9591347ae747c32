/*
 * Reads, checks, saves, reopens, deletes and lists rental contracts in a SQL database. A save
 * takes the contract through conferir, then through ficha, which turns its fields into text keyed
 * by column name, and then into one Transacao that covers the contract row, its people and its
 * monthly charges. The operations that write check the user's level before anything else, and once
 * the transaction is open every failure undoes it before returning. The functions keep no state
 * between calls, so the database and the caller's struct hold everything. Failures come back as a
 * return value, with the text for the user in an optional erro pointer.
 */
#include "contratos/Contratos.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Linha.h"
#include "banco/Transacao.h"
#include "contratos/Rescisao.h"
#include "usuarios/Usuarios.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace {

// Always two decimals and a dot, whatever the computer's locale: 1234.5 becomes "1234.50".
QString duasCasas(double v) { return QString::number(v, 'f', 2); }

// Decides which guarantee types keep a description and a value; ficha blanks both for the other
// types.
bool garantiaComDetalhes(const QString &tipo)
{
    return tipo == QLatin1String("caucao") || tipo == QLatin1String("seguro") || tipo == QLatin1String("titulo");
}

// A narrower group than garantiaComDetalhes: "caucao" has details but no expiry date, so ficha
// drops its date and conferir does not compare it with the start.
bool garantiaComValidade(const QString &tipo)
{
    return tipo == QLatin1String("seguro") || tipo == QLatin1String("titulo");
}

// The text follows the order of the list: {3, 5} gives "3,5" and {5, 3} gives "5,3". An empty list
// gives an empty text.
QString juntarIds(const QList<int> &ids)
{
    QStringList partes;
    for (int id : ids)
        partes.append(QString::number(id));
    return partes.join(QLatin1Char(','));
}

// -1 quando a consulta falha
int contar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    // A failed prepare is not tested on its own: exec then fails too and the result is the same
    // -1.
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Roda um comando conferido; falso com o erro do banco
bool rodar(const QString &sql, const QVariantList &params, QString *erroDoBanco)
{
    // Success means only that the command ran. An UPDATE or DELETE that matches no row also
    // returns true, which is why salvar and reabrir change the contract row through
    // Linha::atualizar instead. erroDoBanco is written without a test, so it must point to a
    // string.
    QSqlQuery q;
    if (!q.prepare(sql)) {
        *erroDoBanco = ErroDoBanco::texto(q.lastError());
        return false;
    }
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        *erroDoBanco = ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

// Lets callers pass a null erro when they only want the true or false result.
void definirErro(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
}

} // namespace

// These codes are what garantia_tipo stores, and garantiaComDetalhes, garantiaComValidade and
// conferir compare against the same literals, so a code changed here must change there too.
QList<QPair<QString, QString>> Contratos::garantias()
{
    return {{QString(), QStringLiteral("Sem garantia")},
            {QStringLiteral("fiador"), QStringLiteral("Fiador")},
            {QStringLiteral("caucao"), QStringLiteral("Caução (depósito)")},
            {QStringLiteral("seguro"), QStringLiteral("Seguro-fiança")},
            {QStringLiteral("titulo"), QStringLiteral("Título de capitalização")}};
}

// A code that is not in garantias comes back unchanged, so an unknown type still shows something.
QString Contratos::nomeDaGarantia(const QString &codigo)
{
    for (const auto &[c, nome] : garantias())
        if (c == codigo)
            return nome;
    return codigo;
}

// The last day covered is the day before the anniversary: 15/01/2024 with 12 months ends on
// 14/01/2025. addMonths cuts to the end of a shorter month before the day is taken off, so
// 31/01/2023 with 1 month goes to 28/02 and ends on 27/02/2023.
QDate Contratos::fimDoPrazo(const QDate &inicio, int meses)
{
    if (!inicio.isValid())
        return QDate();
    return inicio.addMonths(meses).addDays(-1);
}

// Gives the contract as normalized text, one entry per column of contratos, plus three entries
// starting with "#" for data kept in other tables. Values that make no sense for the chosen
// guarantee, index or broker are reset here, so leftovers from an earlier choice are not stored.
// The situation, closing date and last adjustment are left out, so salvar does not overwrite them
// in an existing contract.
Contratos::Ficha Contratos::ficha(const Contrato &c, const QList<Lancamentos::Encargo> &encargos)
{
    Ficha f;
    const bool detalhes = garantiaComDetalhes(c.garantiaTipo);
    const bool validade = garantiaComValidade(c.garantiaTipo);
    f.insert(QStringLiteral("id_imovel"), QString::number(c.idImovel));
    f.insert(QStringLiteral("finalidade"), c.finalidade);
    f.insert(QStringLiteral("forma_aluguel"), c.formaAluguel);
    f.insert(QStringLiteral("inicio"), c.inicio.toString(QStringLiteral("yyyy-MM-dd")));
    f.insert(QStringLiteral("prazo_meses"), QString::number(c.prazoMeses));
    // Recalculated from the start and the term; the fim held in the struct is ignored, so the
    // stored end always agrees with the other two.
    f.insert(QStringLiteral("fim"), fimDoPrazo(c.inicio, c.prazoMeses).toString(QStringLiteral("yyyy-MM-dd")));
    f.insert(QStringLiteral("valor_aluguel"), duasCasas(c.valorAluguel));
    f.insert(QStringLiteral("dia_vencimento"), QString::number(c.diaVencimento));
    f.insert(QStringLiteral("indice_reajuste"), c.indiceReajuste);
    // Without an index there is no adjustment month: "nenhum" stores 0 even if mesReajuste still
    // holds 5.
    f.insert(QStringLiteral("mes_reajuste"),
             c.indiceReajuste == QLatin1String("nenhum") ? QStringLiteral("0") : QString::number(c.mesReajuste));
    f.insert(QStringLiteral("garantia_tipo"), c.garantiaTipo);
    f.insert(QStringLiteral("garantia_descricao"), detalhes ? c.garantiaDescricao.trimmed() : QString());
    // With "fiador" and a leftover garantiaValor of 500, what goes out is "0.00".
    f.insert(QStringLiteral("garantia_valor"), detalhes ? duasCasas(c.garantiaValor) : QStringLiteral("0.00"));
    f.insert(QStringLiteral("garantia_vence"), validade && c.garantiaVence.isValid()
                                                   ? c.garantiaVence.toString(QStringLiteral("yyyy-MM-dd"))
                                                   : QString());
    f.insert(QStringLiteral("multa_atraso_pct"), duasCasas(c.multaAtrasoPct));
    f.insert(QStringLiteral("juros_mes_pct"), duasCasas(c.jurosMesPct));
    f.insert(QStringLiteral("taxa_adm_pct"), duasCasas(c.taxaAdmPct));
    f.insert(QStringLiteral("intermediacao_valor"), duasCasas(c.intermediacaoValor));
    f.insert(QStringLiteral("id_corretor"), QString::number(c.idCorretor));
    // The percentage only counts with a broker chosen: idCorretor 0 and corretorPct 30 give
    // "0.00".
    f.insert(QStringLiteral("corretor_pct"), c.idCorretor > 0 ? duasCasas(c.corretorPct) : QStringLiteral("0.00"));
    f.insert(QStringLiteral("observacoes"), c.observacoes.trimmed());
    f.insert(QStringLiteral("#locatarios"), juntarIds(c.locatarios));
    f.insert(QStringLiteral("#fiadores"), juntarIds(c.fiadores));
    QStringList cobrancas;
    // Each charge becomes seven fields split by "|", and charges are split by ";". One with id 7,
    // value 50, 12 installments and repassar true reads 7|tipo|descricao|50.00|inicio|12|1.
    for (const Lancamentos::Encargo &e : encargos)
        cobrancas.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                             .arg(e.id)
                             .arg(e.tipo, e.descricao, duasCasas(e.valor), e.inicio)
                             .arg(e.parcelas)
                             .arg(e.repassar ? 1 : 0));
    f.insert(QStringLiteral("#encargos"), cobrancas.join(QLatin1Char(';')));
    return f;
}

// Fills the caller's struct only at the end, so when the contract is not found or its query fails,
// *contrato stays as it was.
bool Contratos::carregar(int id, Contrato *contrato)
{
    if (id <= 0 || !contrato)
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM contratos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    // Columns are found by name, because SELECT * gives no guarantee about their position.
    const QSqlRecord r = q.record();
    auto texto = [&](const char *coluna) { return q.value(r.indexOf(QLatin1String(coluna))).toString(); };
    auto inteiro = [&](const char *coluna) { return q.value(r.indexOf(QLatin1String(coluna))).toInt(); };
    auto numero = [&](const char *coluna) { return q.value(r.indexOf(QLatin1String(coluna))).toDouble(); };
    Contrato c;
    c.id = id;
    c.idImovel = inteiro("id_imovel");
    c.finalidade = texto("finalidade");
    c.formaAluguel = texto("forma_aluguel");
    // A text that is not in this format becomes an invalid QDate, which conferir refuses for the
    // start and ficha writes as empty for the guarantee.
    c.inicio = QDate::fromString(texto("inicio"), QStringLiteral("yyyy-MM-dd"));
    c.prazoMeses = inteiro("prazo_meses");
    c.fim = texto("fim");
    c.valorAluguel = numero("valor_aluguel");
    c.diaVencimento = inteiro("dia_vencimento");
    c.indiceReajuste = texto("indice_reajuste");
    c.mesReajuste = inteiro("mes_reajuste");
    c.ultimoReajuste = texto("ultimo_reajuste");
    c.garantiaTipo = texto("garantia_tipo");
    c.garantiaDescricao = texto("garantia_descricao");
    c.garantiaValor = numero("garantia_valor");
    c.garantiaVence = QDate::fromString(texto("garantia_vence"), QStringLiteral("yyyy-MM-dd"));
    c.multaAtrasoPct = numero("multa_atraso_pct");
    c.jurosMesPct = numero("juros_mes_pct");
    c.taxaAdmPct = numero("taxa_adm_pct");
    c.intermediacaoValor = numero("intermediacao_valor");
    c.idCorretor = inteiro("id_corretor");
    c.corretorPct = numero("corretor_pct");
    c.situacao = texto("situacao");
    c.encerradoEm = texto("encerrado_em");
    c.observacoes = texto("observacoes");

    // The join with pessoas is there for the ordering by name, and it also leaves out links whose
    // person is no longer registered.
    QSqlQuery p;
    p.prepare(QStringLiteral("SELECT cp.id_pessoa, cp.papel FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa "
                             "WHERE cp.id_contrato = ? ORDER BY p.nome"));
    p.addBindValue(id);
    if (p.exec())
        while (p.next()) {
            // Only "fiador" is tested; any other role goes to the tenants.
            if (p.value(1).toString() == QLatin1String("fiador"))
                c.fiadores.append(p.value(0).toInt());
            else
                c.locatarios.append(p.value(0).toInt());
        }
    *contrato = c;
    return true;
}

// Stops at the first problem and returns its message with the key of the field it concerns. An
// empty message means the contract can be saved, and that is how salvar reads it. The order
// matters to the user, since only one problem shows at a time.
Contratos::Problema Contratos::conferir(const Contrato &c)
{
    if (c.idImovel < 1)
        return {QStringLiteral("Escolha o imóvel do contrato."), QStringLiteral("imovel")};
    if (contar(QStringLiteral("SELECT COUNT(*) FROM imoveis WHERE id = ?"), {c.idImovel}) == 0)
        return {QStringLiteral("O imóvel escolhido não está mais no cadastro: escolha o imóvel do contrato de novo."),
                QStringLiteral("imovel")};
    if (c.locatarios.isEmpty())
        return {QStringLiteral("Adicione pelo menos um locatário (quem aluga)."), QStringLiteral("locatarios")};
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    if (!(c.valorAluguel > 0))
        return {QStringLiteral("Preencha o valor do aluguel."), QStringLiteral("aluguel")};
    if (c.garantiaTipo == QLatin1String("fiador") && c.fiadores.isEmpty())
        return {QStringLiteral("A garantia é \"Fiador\": adicione o fiador."), QStringLiteral("fiadores")};

    // Uma pessoa tem um só papel no contrato
    QSet<int> vistos;
    // Both lists share one set, so a repeat inside a list and a person in both are caught alike.
    // With tenants 5 and 8 and guarantor 8, the second 8 is found in the guarantors and the
    // problem points to "fiadores".
    for (const QList<int> *lista : {&c.locatarios, &c.fiadores})
        for (int id : *lista) {
            if (vistos.contains(id))
                return {QStringLiteral("A mesma pessoa está mais de uma vez no contrato (como locatário ou fiador): "
                                       "tire a repetida."),
                        lista == &c.locatarios ? QStringLiteral("locatarios") : QStringLiteral("fiadores")};
            vistos.insert(id);
        }

    if (!c.inicio.isValid())
        return {QStringLiteral("Preencha a data de início do contrato."), QStringLiteral("inicio")};
    if (c.prazoMeses < 1 || c.prazoMeses > 360)
        return {QStringLiteral("O prazo do contrato vai de 1 a 360 meses."), QStringLiteral("prazo")};
    // Stopping at 28 gives a due day that exists in every month, February included.
    if (c.diaVencimento < 1 || c.diaVencimento > 28)
        return {QStringLiteral("O dia de vencimento vai de 1 a 28."), QStringLiteral("vencimento")};
    // The date is optional, and one equal to the start is accepted; only an earlier date is
    // refused.
    if (garantiaComValidade(c.garantiaTipo) && c.garantiaVence.isValid() && c.garantiaVence < c.inicio)
        return {QStringLiteral("A garantia vale até %1, antes do início do contrato (%2): confira a data em \"Válida até:\".")
                    .arg(c.garantiaVence.toString(QStringLiteral("dd/MM/yyyy")),
                         c.inicio.toString(QStringLiteral("dd/MM/yyyy"))),
                QStringLiteral("garantia_vence")};
    if (c.multaAtrasoPct < 0 || c.multaAtrasoPct > 20)
        return {QStringLiteral("A multa por atraso vai de 0 a 20%."), QStringLiteral("multa")};
    if (c.jurosMesPct < 0 || c.jurosMesPct > 10)
        return {QStringLiteral("Os juros por atraso vão de 0 a 10% ao mês."), QStringLiteral("juros")};
    if (c.taxaAdmPct < 0 || c.taxaAdmPct > 50)
        return {QStringLiteral("A taxa de administração vai de 0 a 50%."), QStringLiteral("taxa_adm")};
    if (c.intermediacaoValor < 0)
        return {QStringLiteral("A taxa de intermediação não pode ser negativa."), QStringLiteral("intermediacao")};
    if (c.corretorPct < 0 || c.corretorPct > 100)
        return {QStringLiteral("A parte do corretor vai de 0 a 100% da intermediação."), QStringLiteral("corretor_pct")};
    return {};
}

// False can mean "not an owner" or "the query failed"; a caller that needs to tell them apart
// passes ok, which is true only when the query ran.
bool Contratos::ehProprietario(int idImovel, int idPessoa, bool *ok)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM imovel_proprietarios WHERE id_imovel = ? AND id_pessoa = ?"));
    q.addBindValue(idImovel);
    q.addBindValue(idPessoa);
    const bool rodou = q.exec();
    if (ok)
        *ok = rodou;
    return rodou && q.next();
}

// Counts the property's active contracts other than idContrato. A contract not yet saved has id 0,
// which excludes nothing, because new ids are above zero. A failed count is returned as 0.
int Contratos::outrosContratosAtivos(int idImovel, int idContrato)
{
    const int n = contar(QStringLiteral("SELECT COUNT(*) FROM contratos WHERE id_imovel = ? AND situacao = 'ativo' AND id <> ?"),
                         {idImovel, idContrato});
    return n < 0 ? 0 : n;
}

// Saves a new contract (id 0) or an existing one. Needs level 2 in "contratos". The charges are
// written by the gravarEncargos the caller supplies, which is called even with an empty list and
// runs before the commit, so its failure also undoes the contract and its people.
bool Contratos::salvar(Contrato *contrato, const QList<Lancamentos::Encargo> &encargos, QString *erro,
                       const GravarEncargos &gravarEncargos)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    if (!contrato) {
        definirErro(erro, QStringLiteral("Não foi possível gravar:\nnenhum contrato."));
        return false;
    }
    const Problema problema = conferir(*contrato);
    if (!problema.mensagem.isEmpty()) {
        definirErro(erro, problema.mensagem);
        return false;
    }

    // The "#" entries are not columns of contratos and would break the SQL, so they go before the
    // keys become the column list. A new "#" entry in ficha has to be removed here as well.
    Ficha valores = ficha(*contrato, encargos);
    valores.remove(QStringLiteral("#locatarios"));
    valores.remove(QStringLiteral("#fiadores"));
    valores.remove(QStringLiteral("#encargos"));
    const QStringList colunas = valores.keys();

    Transacao t;
    if (!t.ok()) {
        definirErro(erro, QStringLiteral("Não foi possível gravar:\n") + t.erro());
        return false;
    }

    QString erroDoBanco;
    qint64 id = contrato->id;
    if (id != 0) {
        // Pelo escritor das linhas: um contrato apagado (em outro computador) depois de aberto não muda
        // linha nenhuma, e então nada mais se grava em nome dele (partes e cobranças ficariam órfãs)
        Linha::Valores pares;
        for (const QString &c : colunas)
            pares.append({c, valores.value(c)});
        if (!Linha::atualizar(QStringLiteral("contratos"), pares, QStringLiteral("id"), id, &erroDoBanco)) {
            t.desfazer();
            definirErro(erro, QStringLiteral("Não foi possível gravar:\n") + erroDoBanco);
            return false;
        }
    } else {
        // The id is obtained up front because the people and the charges need it before the
        // commit.
        id = DbLocal::novoId(QStringLiteral("contratos"), &erroDoBanco);
        if (id <= 0) {
            t.desfazer();
            definirErro(erro, QStringLiteral("Não foi possível gravar:\n") + erroDoBanco);
            return false;
        }
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i)
            marcas.append(QStringLiteral("?"));
        // Only the column names fixed in ficha enter the SQL text; the values are bound. "ativo"
        // is set just on insertion, so saving an existing contract does not reopen it.
        const QString sql = QStringLiteral("INSERT INTO contratos (id, %1, situacao) VALUES (?, %2, 'ativo')")
                                .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
        // The id comes first, matching the first "?", and the values then follow the same colunas
        // list that built the names.
        QVariantList params{id};
        for (const QString &c : colunas)
            params.append(valores.value(c));
        if (!rodar(sql, params, &erroDoBanco)) {
            t.desfazer();
            definirErro(erro, QStringLiteral("Não foi possível gravar:\n") + erroDoBanco);
            return false;
        }
    }

    // The people are replaced as a whole: old links go out and the current lists come in, so
    // someone removed on the screen also leaves the database. After the first failure the && skips
    // the remaining insertions.
    bool partes = rodar(QStringLiteral("DELETE FROM contrato_pessoas WHERE id_contrato = ?"), {id}, &erroDoBanco);
    const QString insercao = QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, ?)");
    for (int p : contrato->locatarios)
        partes = partes && rodar(insercao, {id, p, QStringLiteral("locatario")}, &erroDoBanco);
    for (int p : contrato->fiadores)
        partes = partes && rodar(insercao, {id, p, QStringLiteral("fiador")}, &erroDoBanco);
    if (!partes) {
        t.desfazer();
        definirErro(erro, QStringLiteral("Não foi possível gravar as pessoas do contrato."));
        return false;
    }

    QString erroDasCobrancas;
    if (!gravarEncargos(id, encargos, &erroDasCobrancas) || !t.confirmar()) {
        t.desfazer();
        definirErro(erro, QStringLiteral("Não foi possível gravar as cobranças mensais do contrato:\n") + erroDasCobrancas);
        return false;
    }
    // Set only after the commit: a new contract whose save failed keeps id 0 and is treated as new
    // on the next try.
    contrato->id = static_cast<int>(id);
    return true;
}

// Makes a closed contract active again, needing level 2 as salvar does. Undoing the termination
// credits and changing the situation share one transaction, so neither happens without the other.
bool Contratos::reabrir(int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return false;
    const QString falha = QStringLiteral("Não foi possível reabrir o contrato:\n");
    Transacao t;
    if (!t.ok()) {
        definirErro(erro, falha + t.erro());
        return false;
    }
    // O acerto da rescisão sai do livro junto: o contrato reaberto não tem mais saída a acertar. Os créditos quitaram
    // cobranças do inquilino e devolveram os dias não usados (ou, num acerto de antes, ficaram com o contrato, e a
    // fatura e os avisos os abateriam); os débitos lançados ficam, como sempre ficaram
    QString erroDoBanco;
    bool recusado = false;
    if (!Rescisao::desfazerCreditos(id, &erroDoBanco, &recusado)) {
        t.desfazer();
        // A refusal already brings a complete message for the user and goes out alone; a database
        // error gets the "could not reopen" opening.
        definirErro(erro, recusado ? erroDoBanco : falha + erroDoBanco);
        return false;
    }
    if (!Linha::atualizar(QStringLiteral("contratos"),
                          {{QStringLiteral("situacao"), QStringLiteral("ativo")},
                           {QStringLiteral("encerrado_em"), QStringLiteral("")},
                           {QStringLiteral("rescisao_creditos"), QStringLiteral("")}},
                          QStringLiteral("id"), id, &erroDoBanco)
        || !t.confirmar()) {
        // Still empty here means the update passed and the commit failed, so the reason is taken
        // from the transaction, before it is undone.
        if (erroDoBanco.isEmpty())
            erroDoBanco = t.erro();
        t.desfazer();
        definirErro(erro, falha + erroDoBanco);
        return false;
    }
    return true;
}

// Returns the first obstacle found, or an empty text when there is none. With both rents and
// inspections, only the rents are reported.
QString Contratos::motivoParaNaoExcluir(int id)
{
    if (contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_contrato = ?"), {id}) > 0)
        return QStringLiteral("já tem aluguéis lançados");
    // id_registro is only matched together with the context, so a document of another kind with
    // the same number does not count.
    if (contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato' AND id_registro = ?"),
               {id}) > 0)
        return QStringLiteral("tem documentos emitidos");
    if (contar(QStringLiteral("SELECT COUNT(*) FROM vistorias WHERE id_contrato = ?"), {id}) > 0)
        return QStringLiteral("tem vistorias");
    return QString();
}

// Chooses the full message by comparing the exact text from motivoParaNaoExcluir. Whatever matches
// neither of the first two gets the inspections message, so a reason reworded or added there needs
// the same change here.
QString Contratos::recusaDaExclusao(int id)
{
    const QString motivo = motivoParaNaoExcluir(id);
    if (motivo.isEmpty())
        return QString();
    // QStringLiteral because of the accents, which QLatin1String would misread from UTF-8 source;
    // the next comparison is plain ASCII.
    if (motivo == QStringLiteral("já tem aluguéis lançados"))
        return QStringLiteral("Este contrato já tem aluguéis lançados, então não pode ser apagado: o histórico de "
                              "cobranças ficaria sem contrato.\n\nUse \"Encerrar contrato\".");
    if (motivo == QLatin1String("tem documentos emitidos"))
        return QStringLiteral("Este contrato tem documentos emitidos, então não pode ser apagado: os documentos "
                              "ficariam sem contrato.\n\nUse \"Encerrar contrato\".");
    return QStringLiteral("Este contrato tem vistorias, então não pode ser apagado: as vistorias ficariam sem "
                          "contrato.\n\nUse \"Encerrar contrato\".");
}

// Deletes the contract with its people, charges and adjustment history, all or nothing. Needs
// level 3, one above what salvar and reabrir ask.
bool Contratos::excluir(int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 3, erro))
        return false;
    if (id <= 0) {
        definirErro(erro, QStringLiteral("Não foi possível apagar o contrato:\nnenhum contrato escolhido."));
        return false;
    }
    Transacao t;
    if (!t.ok()) {
        definirErro(erro, QStringLiteral("Não foi possível apagar o contrato:\n") + t.erro());
        return false;
    }
    // Conferido dentro da transação: nada entra entre a conferência e a exclusão
    const QString recusa = recusaDaExclusao(id);
    if (!recusa.isEmpty()) {
        t.desfazer();
        definirErro(erro, recusa);
        return false;
    }
    // Pairs each command with the words that complete "Não foi possível apagar" in the error
    // message.
    struct Passo
    {
        const char *sql;
        const char *oQue;
    };
    // Dependent rows go first and the contract last, so no step leaves rows pointing to a contract
    // already deleted. A step that finds no row, such as a contract without charges, still passes.
    static const Passo passos[] = {
        {"DELETE FROM contrato_pessoas WHERE id_contrato = ?", "as pessoas do contrato"},
        {"DELETE FROM contrato_encargos WHERE id_contrato = ?", "as cobranças mensais do contrato"},
        {"DELETE FROM contrato_reajustes WHERE id_contrato = ?", "o histórico de reajustes do contrato"},
        {"DELETE FROM contratos WHERE id = ?", "o contrato"},
    };
    QString erroDoBanco;
    for (const Passo &p : passos)
        if (!rodar(QString::fromLatin1(p.sql), {id}, &erroDoBanco)) {
            t.desfazer();
            // fromUtf8 because the descriptions have accents; the SQL is ASCII, so fromLatin1 is
            // enough for it.
            definirErro(erro, QStringLiteral("Não foi possível apagar %1:\n%2").arg(QString::fromUtf8(p.oQue), erroDoBanco));
            return false;
        }
    if (!t.confirmar()) {
        // Copied before the undo, so the message does not depend on what desfazer does to the
        // transaction's error.
        const QString motivo = t.erro();
        t.desfazer();
        definirErro(erro, QStringLiteral("Não foi possível apagar o contrato:\n") + motivo);
        return false;
    }
    return true;
}

// One item per contract, newest start first; ficha writes dates as yyyy-MM-dd, so they sort
// correctly even as text. If the query fails the list comes back empty, just as with no contracts.
QList<Contratos::ItemDaLista> Contratos::lista(bool incluirEncerrados)
{
    QList<ItemDaLista> itens;
    QString sql = QStringLiteral("SELECT id, id_imovel, valor_aluguel, dia_vencimento, inicio, fim, situacao FROM contratos");
    if (!incluirEncerrados)
        sql += QStringLiteral(" WHERE situacao = 'ativo'");
    sql += QStringLiteral(" ORDER BY inicio DESC");
    QSqlQuery q;
    if (!q.exec(sql))
        return itens;
    // Prepared once and run for each contract; every exec restarts the positional binding, so the
    // next addBindValue fills the same single "?".
    QSqlQuery nomes;
    nomes.prepare(QStringLiteral("SELECT p.nome FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa "
                                 "WHERE cp.id_contrato = ? AND cp.papel = 'locatario' ORDER BY p.nome"));
    while (q.next()) {
        ItemDaLista i;
        i.id = q.value(0).toInt();
        i.idImovel = q.value(1).toInt();
        i.valorAluguel = q.value(2).toDouble();
        i.diaVencimento = q.value(3).toInt();
        i.inicio = q.value(4).toString();
        i.fim = q.value(5).toString();
        i.situacao = q.value(6).toString();
        nomes.addBindValue(i.id);
        QStringList n;
        if (nomes.exec())
            while (nomes.next())
                n.append(nomes.value(0).toString());
        // The separator goes between all the names: three tenants read "Ana e Bruno e Carla".
        i.locatarios = n.join(QStringLiteral(" e "));
        itens.append(i);
    }
    return itens;
}

// If a property has more than one active contract, the one with the latest start wins, and on
// equal dates the highest id. Returns 0 for an invalid property, no active contract or a failed
// query.
int Contratos::ativoDoImovel(int idImovel)
{
    if (idImovel <= 0)
        return 0;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM contratos WHERE id_imovel = ? AND situacao = 'ativo' "
                             "ORDER BY inicio DESC, id DESC LIMIT 1"));
    q.addBindValue(idImovel);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

/*
 * Plugs this program into the generic document engine and builds the titles of documents about
 * contracts and entries. configurar fills one Produto with data and callbacks, so the engine
 * reaches the fields, values, ids, user levels and error texts through it. It has to run before
 * whatever reads ModelosDocumento::produto(), such as the filter in DocumentosView. The title
 * functions only read the database and fall back to a numbered title when the record can't be
 * read.
 */
#include "documentos/DocumentosTarvelo.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/SyncLocal.h"
#include "comum/documentos/ModelosDocumento.h"
#include "documentos/CamposDocumento.h"
#include "documentos/ModelosPadrao.h"
#include "documentos/TextosDocumento.h"
#include "documentos/ValoresDocumento.h"
#include "usuarios/Usuarios.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

void DocumentosTarvelo::configurar()
{
    ModelosDocumento::Produto p;
    p.nome = QStringLiteral("tarvelo");
    // DocumentosView passes these keys to emitir and offers them in its filter, which compares
    // them with the stored contexto column. Rows saved under a key that is later renamed would no
    // longer match the filter.
    p.contextos = {QStringLiteral("contrato"), QStringLiteral("lancamento"), QStringLiteral("pessoa"),
                   QStringLiteral("condominio"), QStringLiteral("venda")};
    p.nomeDoContexto = CamposDocumento::rotuloDoContexto;
    p.campos = CamposDocumento::camposDoContexto;
    p.valores = ValoresDocumento::valoresDoRegistro;
    p.criarModelosPadrao = ModelosPadrao::criarModelosPadrao;
    // Os valores que já chegam em HTML (a qualificação das partes e a lista de débitos)
    p.camposHtml = {QStringLiteral("locador_qualificacao"),  QStringLiteral("locatario_qualificacao"),
                    QStringLiteral("fiador_qualificacao"),   QStringLiteral("pessoa_qualificacao"),
                    QStringLiteral("pessoa_debitos_lista"),  QStringLiteral("vendedor_qualificacao"),
                    QStringLiteral("comprador_qualificacao")};
    ModelosDocumento::Cabecalho meusDados;
    meusDados.nome = QStringLiteral("Logotipo + meus dados");
    // The lines are handed over through concluir instead of being returned; here that happens
    // before montar returns. The test is needed because calling an empty std::function throws.
    meusDados.montar = [](QWidget *, std::function<void(const QList<QString> &)> concluir) {
        if (concluir)
            concluir(TextosDocumento::linhasDoCabecalho());
    };
    p.cabecalhos = {meusDados};
    p.avisoAoExcluir = QStringLiteral("Os documentos já emitidos com ele continuam guardados em Documentos.");
    p.novoId = [](const QString &tabela) { return DbLocal::novoId(tabela); };
    p.podeMudarModelos = [](int nivelMinimo, QString *erro) {
        return Usuarios::exigirNivel(QStringLiteral("documentos"), nivelMinimo, erro);
    };
    p.textoDoErro = [](const QSqlError &erro) { return ErroDoBanco::texto(erro); };

    // Keep this order: the engine gets its callbacks first, then the models table is ensured, and
    // only then are the standard models updated.
    ModelosDocumento::configurar(p);
    ModelosDocumento::garantirTabela();
    ModelosPadrao::atualizarModelosPadrao();
}

QString DocumentosTarvelo::tituloDoContrato(int idContrato)
{
    QSqlQuery q;
    // The subquery takes the tenant with the lowest rowid, so a contract with several tenants is
    // titled by the first one linked. With no tenant it gives null and the contract row still
    // comes back.
    q.prepare(QStringLiteral("SELECT c.id_imovel, (SELECT p.nome FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa "
                             "WHERE cp.id_contrato = c.id AND cp.papel = 'locatario' ORDER BY cp.rowid LIMIT 1) "
                             "FROM contratos c WHERE c.id = ?"));
    q.addBindValue(idContrato);
    if (!q.exec() || !q.next())
        return QStringLiteral("Contrato %1").arg(SyncLocal::numeroVisivel(idContrato));
    const QString locatario = q.value(1).toString();

    QString identificacao;
    QSqlQuery i;
    i.prepare(QStringLiteral("SELECT identificacao FROM imoveis WHERE id = ?"));
    i.addBindValue(q.value(0).toLongLong());
    if (i.exec() && i.next())
        identificacao = i.value(0).toString();
    return ModelosDocumento::juntar({identificacao, locatario}, QStringLiteral(" - "));
}

QString DocumentosTarvelo::tituloDoLancamento(int idLancamento)
{
    QSqlQuery q;
    // The left join keeps an entry that has no person; its name is then read as empty text.
    q.prepare(QStringLiteral("SELECT p.nome, l.competencia FROM lancamentos l LEFT JOIN pessoas p ON p.id = l.id_pessoa "
                             "WHERE l.id = ?"));
    q.addBindValue(idLancamento);
    if (!q.exec() || !q.next())
        return QStringLiteral("Lançamento %1").arg(idLancamento);
    // The slash of the month is replaced, 03/2025 becoming 03-2025, so the month brings no slash
    // into the title.
    const QString mes = ValoresDocumento::competenciaBr(q.value(1).toString()).replace(QLatin1Char('/'), QLatin1Char('-'));
    return ModelosDocumento::juntar({q.value(0).toString(), mes}, QStringLiteral(" - "));
}

/*
 * Builds the rows of the advert list: one SQL read brings the advert, its property and the
 * computed columns, and lista turns each row that passes the search into a LinhaDaLista.
 * estadoNaLista then reduces the local state, the server state and the dates to one text and one
 * colour. The result is a plain snapshot, so a later change shows up after another call to lista.
 */
#include "anuncios/Anuncios.h"

#include "banco/LeituraDireta.h"
#include "imoveis/Imoveis.h"

// The first match wins, so the order is the priority. An advert that is both changed and rented
// says "mudou, atualize", because that test comes before the rented one.
QPair<QString, QString> Anuncios::estadoNaLista(const Anuncio &a, bool alugado)
{
    if (a.situacao == QLatin1String("rascunho"))
        return {QStringLiteral("Rascunho (só aqui)"), QString()};
    if (a.situacao_servidor == QLatin1String("retirado_equipe"))
        return {QStringLiteral("Retirado pela equipe"), QStringLiteral("#d64545")};
    if (a.situacao == QLatin1String("pausado"))
        return {QStringLiteral("Pausado"), QStringLiteral("#b08900")};
    const QString base = a.no_portal ? QStringLiteral("No ar · vitrine e portal") : QStringLiteral("No ar · vitrine");
    // Compared as text: with the year first and zero-padded parts, text order is time order
    // (09:05:00 comes after 08:59:00 on the same day). An empty enviado_em is smaller than any
    // filled alterado_em.
    if (a.alterado_em > a.enviado_em)
        return {base + QStringLiteral(" · mudou, atualize"), QStringLiteral("#b08900")};
    if (alugado)
        return {base + QStringLiteral(" · já alugado!"), QStringLiteral("#b08900")};
    return {base, QStringLiteral("#2f9e44")};
}

QList<Anuncios::LinhaDaLista> Anuncios::lista(const QString &busca)
{
    QList<LinhaDaLista> linhas;
    // Uma leitura só: o anúncio, o imóvel com o grupo, quantas fotos e se há inquilino num contrato ativo
    // (a mesma regra de Imoveis::situacao)
    LeituraDireta q(QStringLiteral(
        "SELECT a.id_imovel, a.titulo, a.codigo, a.situacao, a.situacao_servidor, a.no_portal, a.alterado_em, "
        "a.enviado_em, a.negocio, a.valor_aluguel, a.valor_venda, a.url, i.identificacao, i.tipo, i.endereco, i.nr, "
        "COALESCE(g.nome, ''), "
        "(SELECT COUNT(*) FROM anuncio_fotos f WHERE f.id_imovel = a.id_imovel), "
        "EXISTS (SELECT 1 FROM contratos c JOIN contrato_pessoas cp ON cp.id_contrato = c.id AND cp.papel = 'locatario' "
        "JOIN pessoas p ON p.id = cp.id_pessoa WHERE c.id_imovel = a.id_imovel AND c.situacao = 'ativo') "
        "FROM anuncios a JOIN imoveis i ON i.id = a.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo "
        "ORDER BY a.alterado_em DESC"));
    // A failed read gives an empty list, the same result as having no adverts.
    if (!q.ok())
        return linhas;
    const QString procura = busca.trimmed();
    // Reused for all rows; every field set below is overwritten before it is read, so nothing
    // leaks from the row before.
    Anuncio a;
    while (q.proxima()) {
        LinhaDaLista l;
        l.id_imovel = int(q.inteiro(0));
        l.titulo = q.texto(1);
        l.codigo = q.texto(2);
        l.imovel = Imoveis::comporDescricao(q.texto(12), q.texto(13), q.texto(16), q.texto(14), q.texto(15));
        // A hit in any of the three texts keeps the row. Rows left out skip the remaining
        // conversions.
        if (!procura.isEmpty() && !l.imovel.contains(procura, Qt::CaseInsensitive)
            && !l.titulo.contains(procura, Qt::CaseInsensitive) && !l.codigo.contains(procura, Qt::CaseInsensitive))
            continue;
        a.situacao = q.textoRepetido(3);
        a.situacao_servidor = q.textoRepetido(4);
        a.no_portal = q.inteiro(5) != 0;
        a.alterado_em = q.texto(6);
        a.enviado_em = q.texto(7);
        a.negocio = q.textoRepetido(8);
        // Must come before textoDoValor, which receives this advert.
        if (a.negocio.isEmpty())
            a.negocio = QStringLiteral("aluguel");
        a.valor_aluguel = q.numero(9);
        a.valor_venda = q.numero(10);
        l.url = q.texto(11);
        l.fotos = int(q.inteiro(17));
        l.alugado = q.inteiro(18) != 0;
        l.situacao = a.situacao;
        l.valor = textoDoValor(a);
        const auto estado = estadoNaLista(a, l.alugado);
        l.estado = estado.first;
        l.cor = estado.second;
        // Needs both sides to agree: published here and no_ar on the server.
        l.noAr = a.situacao == QLatin1String("publicado") && a.situacao_servidor == QLatin1String("no_ar");
        linhas << l;
    }
    return linhas;
}

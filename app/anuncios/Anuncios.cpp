/*
 * Reads, builds, saves and deletes the ad that belongs to a property, and turns its data into
 * short display texts. An ad is spread over three tables: anuncios for the ad itself, imoveis for
 * area, rooms and furnishing, and anuncio_fotos for photo order and cover. carregar joins them
 * into one Anuncio, and salvar writes them back in a single transaction, so both must change
 * together when a field is added. When no row exists yet, carregar proposes an ad from the
 * property, its latest contract and its open sale, without storing it. Changes pass the user's
 * access level first.
 */
#include "anuncios/Anuncios.h"
#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"

#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "imoveis/Imoveis.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

// Year first and zero-padded, so comparing two of these texts as strings also compares them in
// time. mudouDesdeOEnvio depends on that.
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
// Gives text with a dot and two decimals whatever the computer's locale: 1500 becomes "1500.00"
// and 89.999 becomes "90.00".
QString doisDecimais(double v) { return QString::number(v, 'f', 2); }
QString reais(double v) { return Dinheiro::reais(v); }

} // namespace

// In each pair the first text is the key stored in the database and the second is the label for
// people. Changing a key would leave the rows that already hold it without a match; a label can
// change freely.
Anuncios::Pares Anuncios::tipos()
{
    return {
        {QStringLiteral("apartamento"), QStringLiteral("Apartamento")},
        {QStringLiteral("cobertura"), QStringLiteral("Apartamento cobertura")},
        {QStringLiteral("kitnet"), QStringLiteral("Kitnet / quitinete")},
        {QStringLiteral("casa"), QStringLiteral("Casa")},
        {QStringLiteral("casa_condominio"), QStringLiteral("Casa em condomínio")},
        {QStringLiteral("sobrado"), QStringLiteral("Sobrado")},
        {QStringLiteral("geminado"), QStringLiteral("Casa geminada")},
        {QStringLiteral("sala"), QStringLiteral("Sala comercial")},
        {QStringLiteral("loja"), QStringLiteral("Loja")},
        {QStringLiteral("barracao"), QStringLiteral("Barracão / galpão")},
        {QStringLiteral("predio"), QStringLiteral("Prédio inteiro")},
        {QStringLiteral("terreno"), QStringLiteral("Terreno / lote")},
        {QStringLiteral("chacara"), QStringLiteral("Chácara / sítio")},
        {QStringLiteral("rural"), QStringLiteral("Fazenda / área rural")},
        {QStringLiteral("outro"), QStringLiteral("Outro")},
    };
}

Anuncios::Pares Anuncios::negocios()
{
    return {
        {QStringLiteral("aluguel"), QStringLiteral("Aluguel")},
        {QStringLiteral("venda"), QStringLiteral("Venda")},
        {QStringLiteral("aluguel_venda"), QStringLiteral("Aluguel e venda")},
    };
}

// Each part is left out only for the opposite kind of deal, so "aluguel_venda" gets both. With a
// rent of 1500 and no sale price it gives the rent followed by "/mês", then " · à venda
// (consulte)". The 0.004 limit treats anything under half a cent as no price, while 0.01 still
// counts.
QString Anuncios::textoDoValor(const Anuncio &a)
{
    QStringList partes;
    if (a.negocio != QLatin1String("venda"))
        partes << reais(a.valor_aluguel) + QStringLiteral("/mês");
    if (a.negocio != QLatin1String("aluguel"))
        partes << QStringLiteral("à venda ")
                      + (a.valor_venda > 0.004 ? reais(a.valor_venda) : QStringLiteral("(consulte)"));
    return partes.join(QStringLiteral(" · "));
}

// A draft never counts as changed, since it has nothing on the site to fall behind. For the others
// the comparison is strict: a change stamped "10:00:05" after a sending at "10:00:04" counts, but
// one within the same second does not.
bool Anuncios::mudouDesdeOEnvio(const Anuncio &a)
{
    return a.situacao != QLatin1String("rascunho") && a.alterado_em > a.enviado_em;
}

// Returns a record with empty texts and zero area when the property is not found; there is no
// separate error sign. Values are read by their position in the SELECT (area_m2 is 9), so a column
// put in the middle shifts the indexes.
Anuncios::DadosDoImovel Anuncios::lerImovel(int idImovel)
{
    DadosDoImovel d;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tipo, identificacao, endereco, nr, complemento, bairro, cep, cidade, uf, area_m2 "
                             "FROM imoveis WHERE id = ?"));
    q.addBindValue(idImovel);
    if (q.exec() && q.next()) {
        d.tipo = q.value(0).toString();
        d.identificacao = q.value(1).toString();
        d.area_m2 = q.value(9).toDouble();
        // A unidade de um prédio guarda o endereço no prédio: vale o que o resto do programa mostra
        const Imoveis::Endereco e = Imoveis::enderecoDaUnidade(idImovel);
        d.endereco = e.endereco;
        d.nr = e.nr;
        d.complemento = e.complemento;
        d.bairro = e.bairro;
        d.cep = e.cep;
        d.cidade = e.cidade;
        d.uf = e.uf;
    }
    return d;
}

// Whether the ad was stored or has just been proposed is told by existe, which becomes true only
// when a row was read. In both cases the property's own numbers and the photos are filled in
// afterwards by the same code.
Anuncios::Anuncio Anuncios::carregar(int idImovel)
{
    Anuncio a;
    a.id_imovel = idImovel;
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT situacao, titulo, descricao, tipo, finalidade, valor_aluguel, valor_condominio, valor_iptu, "
        "aceita_animais, mostrar_endereco, negocio, valor_venda, pacote_venda, id_corretor, corretor_creci, destaque, "
        "codigo_ibge, codigo, url, situacao_servidor, no_portal, motivo_fora_do_portal, alterado_em, enviado_em "
        "FROM anuncios WHERE id_imovel = ?"));
    q.addBindValue(idImovel);
    if (q.exec() && q.next()) {
        a.existe = true;
        a.situacao = q.value(0).toString();
        a.titulo = q.value(1).toString();
        a.descricao = q.value(2).toString();
        a.tipo = q.value(3).toString();
        a.finalidade = q.value(4).toString();
        a.valor_aluguel = q.value(5).toDouble();
        a.valor_condominio = q.value(6).toDouble();
        a.valor_iptu = q.value(7).toDouble();
        a.aceita_animais = q.value(8).toInt() != 0;
        a.mostrar_endereco = q.value(9).toInt() != 0;
        a.negocio = q.value(10).toString();
        // An empty kind of deal is read as rental, so the tests in textoDoValor and the form have
        // one of the known keys to work with.
        if (a.negocio.isEmpty())
            a.negocio = QStringLiteral("aluguel");
        a.valor_venda = q.value(11).toDouble();
        a.pacote_venda = q.value(12).toString();
        a.id_corretor = q.value(13).toInt();
        a.corretor_creci = q.value(14).toString();
        a.destaque = q.value(15).toInt() != 0;
        a.codigo_ibge = q.value(16).toString();
        a.codigo = q.value(17).toString();
        a.url = q.value(18).toString();
        a.situacao_servidor = q.value(19).toString();
        a.no_portal = q.value(20).toInt() != 0;
        a.motivo_fora_do_portal = q.value(21).toString();
        a.alterado_em = q.value(22).toString();
        a.enviado_em = q.value(23).toString();
    } else {
        // Anúncio novo, montado do cadastro do imóvel
        const DadosDoImovel d = lerImovel(idImovel);
        const Pares lista = tipos();
        // Starts from "outro" and changes only on an exact key match, so a type that tipos() does
        // not list still yields a valid key and label.
        a.tipo = QStringLiteral("outro");
        QString rotulo = QStringLiteral("Outro");
        for (const auto &t : lista)
            if (t.first == d.tipo) {
                a.tipo = t.first;
                rotulo = t.second;
            }
        // The property's type has the last word when it is commercial. The contract's purpose,
        // read below, replaces only "residencial", so a commercial type stays commercial even
        // under a contract that says otherwise.
        a.finalidade = Imoveis::tipoComercial(d.tipo) ? QStringLiteral("comercial") : QStringLiteral("residencial");
        QSqlQuery c;
        c.prepare(QStringLiteral("SELECT valor_aluguel, finalidade FROM contratos WHERE id_imovel = ? "
                                 "ORDER BY inicio DESC, id DESC LIMIT 1"));
        c.addBindValue(idImovel);
        if (c.exec() && c.next()) {
            a.valor_aluguel = c.value(0).toDouble();
            const QString finalidade = c.value(1).toString();
            if (!finalidade.isEmpty() && a.finalidade == QLatin1String("residencial"))
                a.finalidade = finalidade;
        }
        // The title uses the label, not the key: type "casa" in the district Centro gives "Casa no
        // bairro Centro", and with no district just "Casa".
        a.titulo = rotulo;
        if (!d.bairro.isEmpty())
            a.titulo += QStringLiteral(" no bairro ") + d.bairro;
        QSqlQuery v;
        v.prepare(QStringLiteral("SELECT valor, id_corretor FROM vendas WHERE id_imovel = ? "
                                 "AND etapa NOT IN ('concluida', 'desistencia') ORDER BY id DESC LIMIT 1"));
        v.addBindValue(idImovel);
        if (v.exec() && v.next()) {
            // This needs the rent taken from the contract above, so the sale query has to come
            // after it. An open sale with a rent of 1200 gives "aluguel_venda"; with no contract
            // the rent is 0 and the result is "venda".
            a.negocio = a.valor_aluguel > 0.004 ? QStringLiteral("aluguel_venda") : QStringLiteral("venda");
            a.valor_venda = v.value(0).toDouble();
            a.id_corretor = v.value(1).toInt();
        }
    }

    // These fields live only in imoveis, so they are read from there for stored and new ads alike,
    // and salvar writes them back to the same place.
    QSqlQuery i;
    i.prepare(QStringLiteral("SELECT area_m2, quartos, suites, banheiros, vagas, mobiliado FROM imoveis WHERE id = ?"));
    i.addBindValue(idImovel);
    if (i.exec() && i.next()) {
        a.area_m2 = i.value(0).toDouble();
        a.quartos = i.value(1).toInt();
        a.suites = i.value(2).toInt();
        a.banheiros = i.value(3).toInt();
        a.vagas = i.value(4).toInt();
        a.mobiliado = i.value(5).toInt() != 0;
    }

    QSqlQuery f;
    // Photos with the same ordem fall back to their creation time, which keeps the sequence steady
    // until salvar numbers them again.
    f.prepare(QStringLiteral("SELECT id, ordem, capa FROM anuncio_fotos WHERE id_imovel = ? ORDER BY ordem, criado_em"));
    f.addBindValue(idImovel);
    if (f.exec())
        while (f.next())
            a.fotos << Foto{f.value(0).toString(), f.value(1).toInt(), f.value(2).toInt() != 0};
    return a;
}

// Writes the ad, the property's numbers and the photo order, or none of them. The structure passed
// in is not updated: the new alterado_em exists only in the database, so a caller that needs it
// must call carregar again. Photos are neither inserted nor deleted here.
bool Anuncios::salvar(const Anuncio &a, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("anuncios"), 2, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // Takes the error text before rolling back, so that it speaks of the statement that failed. It
    // returns false so that callers can leave with a single return.
    auto falhar = [&](const QSqlQuery &q) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        t.desfazer();
        return false;
    };
    QSqlQuery q;
    // Inserts on the first save and updates afterwards, keyed by id_imovel. The site's columns
    // (codigo, url, situacao_servidor, no_portal, motivo_fora_do_portal, enviado_em) are left out
    // on purpose of the list, so saving the form keeps what the site last reported.
    q.prepare(QStringLiteral(
        "INSERT INTO anuncios (id_imovel, situacao, titulo, descricao, tipo, finalidade, valor_aluguel, "
        "valor_condominio, valor_iptu, aceita_animais, mostrar_endereco, negocio, valor_venda, pacote_venda, "
        "id_corretor, corretor_creci, destaque, codigo_ibge, alterado_em) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id_imovel) DO UPDATE SET situacao = excluded.situacao, titulo = excluded.titulo, "
        "descricao = excluded.descricao, tipo = excluded.tipo, finalidade = excluded.finalidade, "
        "valor_aluguel = excluded.valor_aluguel, valor_condominio = excluded.valor_condominio, "
        "valor_iptu = excluded.valor_iptu, aceita_animais = excluded.aceita_animais, "
        "mostrar_endereco = excluded.mostrar_endereco, negocio = excluded.negocio, "
        "valor_venda = excluded.valor_venda, pacote_venda = excluded.pacote_venda, "
        "id_corretor = excluded.id_corretor, corretor_creci = excluded.corretor_creci, "
        "destaque = excluded.destaque, codigo_ibge = excluded.codigo_ibge, alterado_em = excluded.alterado_em"));
    // The binding is positional: these calls must follow the column list above one by one, with
    // alterado_em last.
    q.addBindValue(a.id_imovel);
    q.addBindValue(a.situacao);
    q.addBindValue(a.titulo.trimmed());
    q.addBindValue(a.descricao.trimmed());
    q.addBindValue(a.tipo);
    q.addBindValue(a.finalidade);
    q.addBindValue(doisDecimais(a.valor_aluguel));
    q.addBindValue(doisDecimais(a.valor_condominio));
    q.addBindValue(doisDecimais(a.valor_iptu));
    q.addBindValue(a.aceita_animais ? 1 : 0);
    q.addBindValue(a.mostrar_endereco ? 1 : 0);
    q.addBindValue(a.negocio);
    q.addBindValue(doisDecimais(a.valor_venda));
    // Trimmed first and cut afterwards, so leading spaces do not use up any of the 120 characters.
    q.addBindValue(a.pacote_venda.trimmed().left(120));
    q.addBindValue(a.id_corretor);
    q.addBindValue(a.corretor_creci.trimmed());
    q.addBindValue(a.destaque ? 1 : 0);
    q.addBindValue(a.codigo_ibge);
    // The time is always taken now and a.alterado_em is ignored. This is what makes
    // mudouDesdeOEnvio report a published ad as changed after a save.
    q.addBindValue(agora());
    if (!q.exec())
        return falhar(q);

    QSqlQuery i;
    i.prepare(QStringLiteral("UPDATE imoveis SET area_m2 = ?, quartos = ?, suites = ?, banheiros = ?, vagas = ?, "
                             "mobiliado = ? WHERE id = ?"));
    i.addBindValue(doisDecimais(a.area_m2));
    i.addBindValue(a.quartos);
    i.addBindValue(a.suites);
    i.addBindValue(a.banheiros);
    i.addBindValue(a.vagas);
    i.addBindValue(a.mobiliado ? 1 : 0);
    i.addBindValue(a.id_imovel);
    if (!i.exec())
        return falhar(i);
    // O imóvel apagado (em outro computador) com a ficha aberta: nada fica, nem o anúncio sem imóvel
    if (i.numRowsAffected() < 1) {
        t.desfazer();
        if (erro)
            *erro = QStringLiteral("O imóvel não existe mais (foi apagado, talvez em outro computador da rede).");
        return false;
    }

    // Looks through all the photos before writing, because the first one may become the cover only
    // if no other is marked. Three unmarked photos are saved with capa 1, 0, 0; if the third is
    // marked, with 0, 0, 1.
    bool algumaCapa = false;
    for (const Foto &f : a.fotos)
        algumaCapa = algumaCapa || f.capa;
    QSqlQuery f;
    f.prepare(QStringLiteral("UPDATE anuncio_fotos SET ordem = ?, capa = ? WHERE id_imovel = ? AND id = ?"));
    for (int n = 0; n < a.fotos.size(); ++n) {
        // The position in the list decides the order, counted from 1; the ordem value held in each
        // Foto is not used.
        f.addBindValue(n + 1);
        f.addBindValue((a.fotos.at(n).capa || (n == 0 && !algumaCapa)) ? 1 : 0);
        f.addBindValue(a.id_imovel);
        f.addBindValue(a.fotos.at(n).id);
        if (!f.exec())
            return falhar(f);
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

// Needs a higher level than saving does (3 against 2). An ad that was never stored passes as a
// draft, the deletions find nothing, and the result is true.
bool Anuncios::excluir(int idImovel, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("anuncios"), 3, erro))
        return false;
    // Loaded before anything is deleted for two reasons: the state comes from the database and not
    // from an open screen, and the photo ids are needed later to find the files.
    const Anuncio a = carregar(idImovel);
    if (a.situacao != QLatin1String("rascunho")) {
        if (erro)
            *erro = QStringLiteral("O anúncio está no site: use Tirar do ar antes de excluir.");
        return false;
    }
    // As linhas saem juntas numa transação; os arquivos só depois de confirmada, para que um apagamento
    // que falha não deixe o anúncio guardado sem as fotos
    {
        Transacao t;
        QSqlQuery q;
        q.prepare(QStringLiteral("DELETE FROM anuncio_fotos WHERE id_imovel = ?"));
        q.addBindValue(idImovel);
        bool ok = q.exec();
        if (ok) {
            q.prepare(QStringLiteral("DELETE FROM anuncios WHERE id_imovel = ?"));
            q.addBindValue(idImovel);
            ok = q.exec();
        }
        if (!ok) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
        if (!t.confirmar()) {
            if (erro)
                *erro = t.erro();
            return false;
        }
    }
    for (const Foto &f : a.fotos) {
        QFile::remove(arquivoFoto(idImovel, f.id, true));
        QFile::remove(arquivoFoto(idImovel, f.id, false));
    }
    // The folder goes only if nothing is left in it, so a file that could not be removed, or that
    // has no row in the table, keeps it in place.
    QDir pasta(pastaDasFotos(idImovel));
    if (pasta.exists() && pasta.isEmpty())
        pasta.removeRecursively();
    return true;
}

// Each part appears only when it has something to say. A NULL column reads as zero or empty text
// and is skipped, and a property that is not found gives an empty list.
QStringList Anuncios::resumoDoImovel(int idImovel)
{
    QStringList partes;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT salas, area_total_m2, area_terreno_m2, situacao_obra, obra_pct, aceita, "
                             "caracteristicas, latitude FROM imoveis WHERE id = ?"));
    q.addBindValue(idImovel);
    if (!q.exec() || !q.next())
        return partes;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    if (q.value(0).toInt() > 0)
        partes << QStringLiteral("%1 sala(s)").arg(Fmt::inteiro(q.value(0).toInt()));
    // Areas are rounded to whole metres and written the Brazilian way: 1250.4 becomes "1.250".
    if (q.value(1).toDouble() > 0)
        partes << QStringLiteral("área total %1 m²").arg(br.toString(q.value(1).toDouble(), 'f', 0));
    if (q.value(2).toDouble() > 0)
        partes << QStringLiteral("terreno %1 m²").arg(br.toString(q.value(2).toDouble(), 'f', 0));
    const QString obra = q.value(3).toString();
    for (const auto &s : Imoveis::situacoesDaObra())
        if (!s.first.isEmpty() && s.first == obra) {
            QString t = s.second.toLower();
            // Only a building in progress carries a percentage, as in "(40%)" after the label.
            if (obra == QLatin1String("em_obra"))
                t += QStringLiteral(" (%1%)").arg(q.value(4).toInt());
            partes << t;
        }
    // The column holds keys separated by commas and only their number is shown. Empty pieces are
    // skipped, so "a,,b" counts as 2 and an empty column as 0, not 1.
    const int formas = int(q.value(5).toString().split(QLatin1Char(','), Qt::SkipEmptyParts).size());
    if (formas > 0)
        partes << QStringLiteral("aceita %1 forma(s) de pagamento").arg(Fmt::inteiro(formas));
    const int carac = int(q.value(6).toString().split(QLatin1Char(','), Qt::SkipEmptyParts).size());
    if (carac > 0)
        partes << QStringLiteral("%1 característica(s)").arg(Fmt::inteiro(carac));
    // Zero latitude stands for no position recorded. The absolute value lets southern latitudes,
    // which are negative, count as well.
    if (std::abs(q.value(7).toDouble()) > 1e-12)
        partes << QStringLiteral("mapa");
    return partes;
}

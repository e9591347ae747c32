/*
 * Matches the active properties in the database against one person's wishes, then scores and sorts
 * the matches. The resulting list is what textoDaSugestao turns into message text, and
 * linkWhatsApp packs a text and a phone number into a link. The functions keep no state between
 * calls, so a caller passes the result of one to the next. An empty list can mean either that
 * nothing matched or that a query failed.
 */
#include "crm/Crm.h"
#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"

#include "banco/LeituraDireta.h"
#include "imoveis/Imoveis.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace Crm {

namespace {

// Preço ou limite de 0,004 ou menos conta como não dado
constexpr double kSemValor = 0.004;

bool dado(double v) { return v > kSemValor; }

// One deal a property can offer. A property yields up to two of them, rent and sale, and each is
// checked against the price limits and scored separately.
struct Candidato
{
    QString negocio;
    double valor = 0;
};

} // namespace

QList<Sugestao> imoveisQueCombinam(const Interessado &interessado)
{
    QList<Sugestao> lista;
    const bool querAlugar = interessado.negocio == QLatin1String("aluguel") || interessado.negocio == QLatin1String("ambos");
    const bool querComprar = interessado.negocio == QLatin1String("venda") || interessado.negocio == QLatin1String("ambos");
    if (!querAlugar && !querComprar)
        return lista;

    // Names are normalised here and again on the property side, so both must go through the same
    // function. Pieces that normalise to nothing are dropped, because a single one left in would
    // switch the neighbourhood filter on.
    QSet<QString> bairros;
    for (const QString &b : interessado.bairros.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = normalizar(b);
        if (!n.isEmpty())
            bairros.insert(n);
    }
    const QString cidade = normalizar(interessado.cidade);
    const QSet<QString> tipos(interessado.tipos.cbegin(), interessado.tipos.cend());

    // Quem está alugado (contrato ativo com inquilino), de todos de uma vez: é o "Disponível" da situação
    QSet<qint64> alugados;
    // Only rent depends on this set: a rented property can still be suggested for sale.
    if (querAlugar) {
        LeituraDireta c(QStringLiteral("SELECT DISTINCT c.id_imovel FROM contratos c JOIN contrato_pessoas cp "
                                       "ON cp.id_contrato = c.id AND cp.papel = 'locatario' JOIN pessoas p ON p.id = cp.id_pessoa "
                                       "WHERE c.situacao = 'ativo'"));
        if (!c.ok())
            return lista;
        while (c.proxima())
            alugados.insert(c.inteiro(0));
        // A set read halfway would let rented properties pass as available, so a failed read gives
        // up with the empty list.
        if (c.falhou())
            return lista;
    }

    // The left joins keep properties that have no advertisement or group. Columns are read by
    // position below, so changing their order here means changing those indexes too.
    LeituraDireta q(QStringLiteral("SELECT i.id, i.tipo, i.bairro, i.cidade, i.uf, i.quartos, i.vagas, a.situacao, a.negocio, "
                                   "a.valor_aluguel, a.valor_venda, a.url, i.identificacao, i.endereco, i.nr, "
                                   "COALESCE(g.nome, '') FROM imoveis i LEFT JOIN anuncios a ON a.id_imovel = i.id "
                                   "LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.ativo = 1"));
    if (!q.ok())
        return lista;
    QHash<QString, QString> nomesDosTipos;
    while (q.proxima()) {
        const QString situacaoAnuncio = q.texto(7);
        const bool temAnuncio = !situacaoAnuncio.isEmpty();
        const bool publicado = situacaoAnuncio == QLatin1String("publicado");
        QString negocioAnuncio = q.texto(8);
        if (negocioAnuncio.isEmpty())
            negocioAnuncio = QStringLiteral("aluguel");

        Candidato candidatos[2];
        int quantos = 0;
        // Without an advertisement a property still counts for rent, with price 0, while a sale
        // needs one. An "aluguel_venda" advertisement passes both tests and fills both slots.
        if (querAlugar && !alugados.contains(q.inteiro(0)) && !(temAnuncio && negocioAnuncio == QLatin1String("venda")))
            candidatos[quantos++] = {QStringLiteral("aluguel"), temAnuncio ? q.numero(9) : 0.0};
        if (querComprar && temAnuncio && negocioAnuncio != QLatin1String("aluguel"))
            candidatos[quantos++] = {QStringLiteral("venda"), q.numero(10)};
        if (quantos == 0)
            continue;

        const QString tipo = q.textoRepetido(1);
        // A wanted type matches the property's exact type or its base type; an empty wish accepts
        // them all.
        if (!tipos.isEmpty() && !tipos.contains(tipo) && !tipos.contains(Imoveis::tipoBase(tipo)))
            continue;
        const QString cidadeDoImovel = q.texto(3);
        if (!cidade.isEmpty() && normalizar(cidadeDoImovel) != cidade)
            continue;
        const QString bairro = q.texto(2);
        const bool noBairro = !bairros.isEmpty() && bairros.contains(normalizar(bairro));
        if (!bairros.isEmpty() && !noBairro)
            continue;
        const int quartos = int(q.inteiro(5));
        const int vagas = int(q.inteiro(6));
        if ((interessado.quartos > 0 && quartos < interessado.quartos) || (interessado.vagas > 0 && vagas < interessado.vagas))
            continue;

        QString descricao;
        for (int k = 0; k < quantos; ++k) {
            const double preco = candidatos[k].valor;
            if (dado(preco)) {
                // Prices have a 10% margin on both sides: with limits of 1000 and 2000, anything
                // from about 900 to 2200 stays. A property without a price skips both tests.
                if (dado(interessado.valor_max) && preco > interessado.valor_max * 1.1)
                    continue;
                if (dado(interessado.valor_min) && preco < interessado.valor_min * 0.9)
                    continue;
            }
            Sugestao s;
            s.id_imovel = int(q.inteiro(0));
            // Composed only once a candidate passes the price test, then reused for the property's
            // second deal.
            if (descricao.isEmpty())
                descricao = Imoveis::comporDescricao(q.texto(12), tipo, q.texto(15), q.texto(13), q.texto(14));
            s.descricao = descricao;
            s.bairro = bairro;
            s.cidade = cidadeDoImovel;
            auto nome = nomesDosTipos.constFind(tipo);
            if (nome == nomesDosTipos.constEnd())
                nome = nomesDosTipos.insert(tipo, Imoveis::nomeDoTipo(tipo));
            s.tipo = *nome;
            s.negocio = candidatos[k].negocio;
            s.valor = preco;
            s.quartos = quartos;
            s.vagas = vagas;
            // The link is left empty unless the advertisement is published, and textoDaSugestao
            // then omits it.
            s.url = publicado ? q.texto(11) : QString();
            // The price points need the real maximum, without the margin, and the type point needs
            // the exact type. A published property in a wanted neighbourhood, of the exact type,
            // at 2100 with a maximum of 2000, gets 2 + 3 + 0 + 1 = 6.
            s.pontos = (publicado ? 2 : 0) + (noBairro ? 3 : 0)
                       + (dado(interessado.valor_max) && dado(preco) && preco <= interessado.valor_max ? 2 : 0)
                       + (tipos.contains(tipo) ? 1 : 0);
            lista.append(std::move(s));
        }
    }
    // Rows already collected are discarded, so a partial result is never shown as complete.
    if (q.falhou())
        return {};
    // More points come first, then the lower price, so an unpriced property leads its tie. Full
    // ties keep the order in which they were read.
    std::stable_sort(lista.begin(), lista.end(), [](const Sugestao &a, const Sugestao &b) {
        if (a.pontos != b.pontos)
            return a.pontos > b.pontos;
        return a.valor < b.valor;
    });
    return lista;
}

QString textoDaSugestao(const Interessado &interessado, const QList<Sugestao> &sugestoes)
{
    QStringList linhas;
    // Only the part of the name before the first space is used in the greeting.
    linhas << QStringLiteral("Olá, %1! Separei imóveis que combinam com o que você procura:")
                  .arg(interessado.nome.section(QLatin1Char(' '), 0, 0));
    for (const Sugestao &s : sugestoes) {
        QString linha = QStringLiteral("• ") + s.tipo;
        if (!s.bairro.isEmpty())
            linha += QStringLiteral(" no ") + s.bairro;
        if (s.quartos > 0)
            linha += QStringLiteral(", %1 quarto(s)").arg(Fmt::inteiro(s.quartos));
        if (dado(s.valor))
            linha += (s.negocio == QLatin1String("venda") ? QStringLiteral(" — ") : QStringLiteral(" — aluguel "))
                     + Dinheiro::reais(s.valor);
        if (!s.url.isEmpty())
            linha += QStringLiteral("\n  ") + s.url;
        linhas << linha;
    }
    linhas << QStringLiteral("Quer agendar uma visita?");
    return linhas.join(QLatin1Char('\n'));
}

QString enderecoDoWhatsApp()
{
    const QString doAmbiente = qEnvironmentVariable("TARVELO_WHATSAPP").trimmed();
    return doAmbiente.isEmpty() ? QStringLiteral("https://wa.me/") : doAmbiente;
}

QString linkWhatsApp(const QString &telefone, const QString &mensagem)
{
    QString numero = digitos(telefone);
    // A number of 10 or 11 digits gets the prefix 55; any other length goes as it is, so one that
    // already has 12 or 13 digits is not prefixed twice.
    if (numero.size() == 10 || numero.size() == 11)
        numero.prepend(QStringLiteral("55"));
    QString base = enderecoDoWhatsApp();
    // The number is appended directly to the base, which may come from the environment without a
    // final slash.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Só os não reservados ficam como estão; o resto vai em %XX maiúsculo, byte a byte do UTF-8
    const QByteArray texto = mensagem.toUtf8().toPercentEncoding(QByteArray(), QByteArray(), '%');
    return base + numero + QStringLiteral("?text=") + QString::fromLatin1(texto);
}

} // namespace Crm

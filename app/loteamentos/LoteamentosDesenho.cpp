#include "loteamentos/Loteamentos.h"

#include "banco/ConexaoPropria.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comuns/TrabalhoDeFundo.h"
#include "loteamentos/DesenhoDxf.h"
#include "loteamentos/LotesNoBanco.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

// O desenho dos lotes guardado: os contornos (lote_contorno) e o fundo da planta (loteamento_desenho),
// gravados do documento de contornos que a importação do DXF monta (ou de um arquivo .json dele).

namespace {

const QString msgNaoEDesenho = QStringLiteral(
    "Este arquivo não é um desenho de loteamento do tarvelo (o arquivo de contornos gerado do DWG/DXF).");

// A quadra como fica guardada: sem a palavra "quadra" ou "qd" na frente, em maiúsculas
QString quadraNormal(const QString &texto)
{
    static const QRegularExpression palavra(QStringLiteral("^QUADRA\\s*"));
    static const QRegularExpression abreviada(QStringLiteral("^QD\\.?\\s*"));
    QString q = texto.trimmed().toUpper();
    q.remove(palavra);
    q.remove(abreviada);
    return q.trimmed();
}

// O número do lote como fica guardado: sem a palavra "lote", e inteiro sem os zeros da frente
QString loteNormal(const QString &texto)
{
    static const QRegularExpression palavra(QStringLiteral("^LOTE\\s*"));
    QString l = texto.trimmed().toUpper();
    l.remove(palavra);
    l = l.trimmed();
    bool ok = false;
    const int n = l.toInt(&ok, 10);
    return ok ? QString::number(n) : l;
}

// "lote" vem como texto ou como número (7, não "7")
QString textoDoValor(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return QString();
}

// Os pontos de uma linha: cada elemento um par de números; o que não é par de números fica de fora, e
// também o ponto longe demais para um levantamento (o mesmo limite da leitura do DXF)
QPolygonF pontosDe(const QJsonArray &a)
{
    QPolygonF p;
    p.reserve(a.size());
    for (const QJsonValue &v : a) {
        if (!v.isArray())
            continue;
        const QJsonArray par = v.toArray();
        if (par.size() < 2 || !par.at(0).isDouble() || !par.at(1).isDouble())
            continue;
        const double x = par.at(0).toDouble(), y = par.at(1).toDouble();
        if (!(std::fabs(x) <= DesenhoDxf::maiorCoordenada && std::fabs(y) <= DesenhoDxf::maiorCoordenada))
            continue;
        p << QPointF(x, y);
    }
    return p;
}

QByteArray jsonDosPontos(const QPolygonF &p)
{
    QJsonArray a;
    for (const QPointF &q : p)
        a.append(QJsonArray({q.x(), q.y()}));
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

} // namespace

Loteamentos::Desenho Loteamentos::desenho(int idGrupo)
{
    Desenho d;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT c.id_imovel, c.pontos FROM lote_contorno c JOIN imoveis i ON i.id = c.id_imovel "
                             "WHERE i.id_grupo = ? AND i.ativo = 1 AND COALESCE(c.pontos, '') <> ''"));
    q.addBindValue(idGrupo);
    if (q.exec())
        while (q.next()) {
            const QPolygonF p = pontosDe(QJsonDocument::fromJson(q.value(1).toByteArray()).array());
            if (p.size() >= 3)
                d.contornos.insert(q.value(0).toInt(), p);
        }
    QSqlQuery f;
    f.prepare(QStringLiteral("SELECT fundo FROM loteamento_desenho WHERE id_grupo = ?"));
    f.addBindValue(idGrupo);
    if (f.exec() && f.next())
        for (const QJsonValue &linha : QJsonDocument::fromJson(f.value(0).toByteArray()).array()) {
            if (!linha.isArray())
                continue;
            const QPolygonF p = pontosDe(linha.toArray());
            if (p.size() >= 2)
                d.fundo << p;
        }
    return d;
}

namespace {

// O documento de contornos gravado numa transação da conexão dada (a padrão, ou a própria de um trabalho fora da
// linha da janela): os lotes do loteamento lidos uma vez e cada comando preparado uma vez. `andamento` (fora da
// linha da janela) recebe o quanto foi e pode cancelar: cancelado, nada fica
bool importarDesenhoNaConexao(const QSqlDatabase &db, int idGrupo, const QByteArray &dados, Loteamentos::ImportacaoDoDesenho *r,
                              TrabalhoDeFundo::Andamento *andamento)
{
    int *contornos = &r->contornos;
    QStringList *naoCadastrados = &r->naoCadastrados, *semContorno = &r->semContorno;
    QString *erro = &r->erro;
    // Uma falha desfaz a importação inteira: nenhum contorno ficou gravado, e a contagem diz isso
    auto falhar = [erro, contornos](const QString &m) {
        *contornos = 0;
        if (erro)
            *erro = m;
        return false;
    };
    const QString passo = QStringLiteral("gravando o desenho");
    if (andamento)
        andamento->informar(passo, 0);

    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(dados, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return falhar(msgNaoEDesenho);
    const QJsonObject raiz = doc.object();
    if (raiz.value(QLatin1String("formato")) != QJsonValue(QStringLiteral("tarvelo-loteamento")))
        return falhar(msgNaoEDesenho);
    // "lotes" e "fundo" são listas (ou faltam): outra coisa no lugar é um documento estragado, recusado inteiro
    const QJsonValue vLotes = raiz.value(QLatin1String("lotes")), vFundo = raiz.value(QLatin1String("fundo"));
    if (!(vLotes.isArray() || vLotes.isUndefined() || vLotes.isNull()) || !(vFundo.isArray() || vFundo.isUndefined() || vFundo.isNull()))
        return falhar(msgNaoEDesenho);

    // Os lotes ativos do loteamento pela quadra e o número normais; dois com a mesma chave: fica o último
    // (o que a lista dos sem contorno mostra é a quadra e o número como estão guardados)
    QHash<QString, int> indice;
    QHash<QString, QString> nomeGuardado;
    QStringList chaves;
    Transacao t(db);
    if (!t.ok())
        return falhar(QStringLiteral("Não foi possível gravar o contorno: ") + t.erro());
    // Dentro da transação, que já tem a trava de gravação: os lotes lidos são os que recebem os contornos
    QList<Loteamentos::Lote> doLoteamento;
    QString erroDaLeitura;
    if (!LotesNoBanco::lerLotes(db, idGrupo, &doLoteamento, &erroDaLeitura))
        return falhar(QStringLiteral("Não foi possível ler os lotes do loteamento: ") + erroDaLeitura);
    for (const Loteamentos::Lote &l : std::as_const(doLoteamento)) {
        const QString chave = quadraNormal(l.quadra) + QLatin1Char('|') + loteNormal(l.lote);
        if (!indice.contains(chave))
            chaves << chave;
        indice.insert(chave, l.id);
        nomeGuardado.insert(chave, l.quadra + l.lote);
    }

    QSet<int> comContorno, comPosicao;
    QStringList semPosicao;
    QSqlQuery contorno(db), posicao(db), frente(db), fundos(db);
    contorno.prepare(QStringLiteral("INSERT INTO lote_contorno (id_imovel, pontos) VALUES (?, ?) "
                                    "ON CONFLICT(id_imovel) DO UPDATE SET pontos = excluded.pontos"));
    posicao.prepare(QStringLiteral("UPDATE imoveis SET latitude = ?, longitude = ? WHERE id = ?"));
    frente.prepare(QStringLiteral("UPDATE imoveis SET frente_m = ? WHERE id = ?"));
    // Um lote ainda sem os dados de lote ganha a linha deles (com o número que ele já mostrava): os fundos
    // contados como gravados ficam gravados
    fundos.prepare(QStringLiteral("INSERT INTO lote_dados (id_imovel, lote, fundos_m) SELECT id, identificacao, ? FROM imoveis "
                                  "WHERE id = ? ON CONFLICT(id_imovel) DO UPDATE SET fundos_m = excluded.fundos_m"));
    // Cada gravação do lote conferida: a que falha (ou não acha mais o imóvel) desfaz a importação inteira
    auto gravou = [](QSqlQuery &q) { return q.exec() && q.numRowsAffected() > 0; };
    auto motivo = [](const QSqlQuery &q) {
        const QString texto = ErroDoBanco::texto(q.lastError()).trimmed();
        return texto.isEmpty() ? QStringLiteral("o imóvel do lote não existe mais") : texto;
    };
    const QJsonArray osLotes = vLotes.toArray();
    const qsizetype total = osLotes.size();
    for (qsizetype k = 0; k < total; ++k) {
        if (andamento) {
            if (andamento->cancelado()) {
                t.desfazer();
                r->cancelada = true;
                return falhar(QStringLiteral("Importação cancelada: nenhum contorno foi gravado."));
            }
            andamento->informar(passo, int(k * 100 / total));
        }
        const QJsonValue v = osLotes.at(k);
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const QString quadra = quadraNormal(textoDoValor(o.value(QLatin1String("quadra"))));
        const QString numero = loteNormal(textoDoValor(o.value(QLatin1String("lote"))));
        const auto it = indice.constFind(quadra + QLatin1Char('|') + numero);
        if (it == indice.constEnd()) {
            naoCadastrados->append(quadra + numero);
            continue;
        }
        const QPolygonF pontos = pontosDe(o.value(QLatin1String("pontos")).toArray());
        if (pontos.size() < 3)
            continue;
        const int id = *it;
        const QString nome = nomeGuardado.value(it.key());
        contorno.addBindValue(id);
        contorno.addBindValue(QString::fromUtf8(jsonDosPontos(pontos)));
        if (!contorno.exec())
            return falhar(QStringLiteral("Não foi possível gravar o contorno do lote %1: %2")
                              .arg(nome, ErroDoBanco::texto(contorno.lastError())));
        // Uma latitude ou longitude que não existe na Terra não vai para o cadastro (o lote fica sem localização)
        const double lat = o.value(QLatin1String("lat")).toDouble(), lon = o.value(QLatin1String("lon")).toDouble();
        if (lat != 0 && lon != 0 && std::fabs(lat) <= 90 && std::fabs(lon) <= 180) {
            posicao.addBindValue(lat);
            posicao.addBindValue(lon);
            posicao.addBindValue(id);
            if (!gravou(posicao))
                return falhar(QStringLiteral("Não foi possível gravar a localização do lote %1: %2").arg(nome, motivo(posicao)));
            comPosicao.insert(id);
            semPosicao.removeAll(nome);
        } else if (!comPosicao.contains(id) && !semPosicao.contains(nome)) {
            semPosicao << nome;
        }
        // Frente e fundos maiores que os da ficha do lote não são medidas de lote: ficam como estavam
        const double f = o.value(QLatin1String("frente")).toDouble();
        if (f > 0 && f <= Loteamentos::maiorMedida) {
            frente.addBindValue(f);
            frente.addBindValue(id);
            if (!gravou(frente))
                return falhar(QStringLiteral("Não foi possível gravar a frente do lote %1: %2").arg(nome, motivo(frente)));
        }
        const double fu = o.value(QLatin1String("fundos")).toDouble();
        if (fu > 0 && fu <= Loteamentos::maiorMedida) {
            fundos.addBindValue(fu);
            fundos.addBindValue(id);
            if (!gravou(fundos))
                return falhar(QStringLiteral("Não foi possível gravar os fundos do lote %1: %2").arg(nome, motivo(fundos)));
        }
        comContorno.insert(id);
        ++*contornos;
    }

    for (const QString &chave : chaves)
        if (!comContorno.contains(indice.value(chave)))
            semContorno->append(nomeGuardado.value(chave));
    std::sort(semContorno->begin(), semContorno->end());

    // Nenhum lote combinou: o documento é de outro loteamento (ou da quadra errada) e nada dele fica, nem o fundo
    if (*contornos == 0) {
        t.desfazer();
        return falhar(QStringLiteral("Nenhum lote do arquivo combina com os lotes cadastrados (pela quadra e o número)."));
    }

    QSqlQuery d(db);
    d.prepare(QStringLiteral("INSERT INTO loteamento_desenho (id_grupo, fundo, origem, alterado_em) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(id_grupo) DO UPDATE SET fundo = excluded.fundo, origem = excluded.origem, "
                             "alterado_em = excluded.alterado_em"));
    d.addBindValue(idGrupo);
    d.addBindValue(QString::fromUtf8(QJsonDocument(vFundo.toArray()).toJson(QJsonDocument::Compact)));
    d.addBindValue(raiz.value(QLatin1String("origem")).toString());
    d.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!d.exec())
        return falhar(QStringLiteral("Não foi possível gravar o desenho: ") + ErroDoBanco::texto(d.lastError()));
    if (andamento)
        andamento->informar(passo, 100);
    if (!t.confirmar())
        return falhar(QStringLiteral("Não foi possível gravar o desenho: ") + t.erro());
    r->semLocalizacao = semPosicao;
    return true;
}

} // namespace

bool Loteamentos::importarDesenho(int idGrupo, const QByteArray &dados, int *contornos, QStringList *naoCadastrados,
                                  QStringList *semContorno, QString *erro, QStringList *semLocalizacao)
{
    ImportacaoDoDesenho r;
    r.ok = Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, &r.erro)
           && importarDesenhoNaConexao(QSqlDatabase::database(), idGrupo, dados, &r, nullptr);
    *contornos = r.contornos;
    *naoCadastrados = r.naoCadastrados;
    *semContorno = r.semContorno;
    if (semLocalizacao)
        *semLocalizacao = r.semLocalizacao;
    if (!r.ok && erro)
        *erro = r.erro;
    return r.ok;
}

std::shared_ptr<TrabalhoDeFundo::Andamento> Loteamentos::importarDesenhoAoFundo(QObject *dono, int idGrupo, const QByteArray &dados,
                                                                               std::function<void(int porcento)> aoAndar,
                                                                               std::function<void(const ImportacaoDoDesenho &)> aoTerminar)
{
    auto resultado = std::make_shared<ImportacaoDoDesenho>();
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, &resultado->erro)) {
        aoTerminar(*resultado);
        return nullptr;
    }
    // O arquivo do banco é lido aqui, na linha da janela (a conexão padrão é dela); o trabalho abre a sua
    const QString arquivo = DbLocal::arquivoAberto();
    return TrabalhoDeFundo::rodar(
        dono,
        [resultado, arquivo, idGrupo, dados](TrabalhoDeFundo::Andamento &andamento) {
            ConexaoPropria conexao(arquivo);
            if (!conexao.ok()) {
                resultado->erro = QStringLiteral("Não foi possível gravar o desenho: ") + conexao.erro();
                return;
            }
            resultado->ok = importarDesenhoNaConexao(conexao.db(), idGrupo, dados, resultado.get(), &andamento);
        },
        [resultado, aoTerminar](bool) { aoTerminar(*resultado); },
        [aoAndar](const QString &, int porcento) {
            if (aoAndar && porcento >= 0)
                aoAndar(porcento);
        });
}

// Aplicação de um lote recebido de outro computador: regras de conflito, avisos e valores únicos.
#include "rede/SyncLotes.h"

#include "banco/ErroDoBanco.h"
#include "banco/SyncLocal.h"
#include "rede/SyncAplicacao.h"
#include "rede/SyncArquivos.h"
#include "rede/SyncRecebimentos.h"
#include "rede/SyncRotulos.h"
#include "usuarios/Atividades.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace {

using namespace SyncAplicacao;

// As listas de colunas dos índices únicos da tabela (sem a chave primária)
const QList<QStringList> &indicesUnicos(const QString &tabela)
{
    static QHash<QString, QList<QStringList>> cache;
    const auto it = cache.constFind(tabela);
    if (it != cache.constEnd())
        return *it;
    QList<QStringList> indices;
    QSqlQuery q;
    q.setForwardOnly(true);
    QStringList nomes;
    if (q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(tabela)))
        while (q.next())
            if (q.value(QStringLiteral("unique")).toInt() == 1 && q.value(QStringLiteral("origin")).toString() != QLatin1String("pk"))
                nomes << q.value(QStringLiteral("name")).toString();
    for (const QString &indice : std::as_const(nomes)) {
        QStringList colunas;
        QString nomeSeguro = indice;
        nomeSeguro.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (q.exec(QStringLiteral("PRAGMA index_info(\"%1\")").arg(nomeSeguro)))
            while (q.next())
                colunas << q.value(QStringLiteral("name")).toString();
        if (!colunas.isEmpty())
            indices << colunas;
    }
    return *cache.insert(tabela, indices);
}

const QSet<QString> &tabelasSincronizadas()
{
    static const QSet<QString> conjunto(SyncLocal::tabelasSincronizadas().cbegin(), SyncLocal::tabelasSincronizadas().cend());
    return conjunto;
}

// A tabela é sincronizada e existe aqui; as outras (de uma versão mais nova, por exemplo) ficam de fora
bool tabelaDaqui(const QString &tabela)
{
    return tabelasSincronizadas().contains(tabela) && !colunasDaTabela(tabela).nomesDasColunas.isEmpty();
}

// O motivo de a mudança (a n-ésima do lote) não ter a forma de uma mudança. Um lote assim não entra
// (nada dele, e o número não anda): aplicado sem ela, uma inclusão sem as colunas viraria um registro
// vazio e este computador ficaria diferente dos outros para sempre
QString malformada(qsizetype n, const QString &tabela, const QString &porque)
{
    return QStringLiteral("a mudança %1%2 está malformada (%3)")
        .arg(n)
        .arg(tabela.isEmpty() ? QString() : QStringLiteral(" (em %1)").arg(tabela), porque);
}

// O primeiro valor livre: "ana (2)", "ana (3)"... e, com todos tomados, um pedaço de UUID
QString valorLivre(Aplicacao &ap, const QString &tabela, const QString &coluna, const QString &valor)
{
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(tabela, coluna);
    for (int n = 2; n <= 999; ++n) {
        const QString candidato = QStringLiteral("%1 (%2)").arg(valor).arg(n);
        QSqlQuery *q = nullptr;
        const bool rodou = ap.rodar(sql, {candidato}, &q);
        const bool tomado = !rodou || q->next();
        q->finish();
        if (!tomado)
            return candidato;
    }
    return valor + QStringLiteral(" (") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + QLatin1Char(')');
}

// Troca uma coluna de uma linha daqui com a captura ligada: a troca vai para todos os computadores
bool renomearLocal(Aplicacao &ap, const QString &tabela, const Chave &chave, const QString &coluna, const QString &novo)
{
    QVariantList valores{novo};
    valores << chave.valores;
    return gravarParaARede(ap, tabela, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(tabela, coluna, chave.condicao),
                           valores);
}

// As linhas daqui achadas por uma consulta das colunas da chave primária, cada uma com a sua chave
QList<Chave> chavesAchadas(QSqlQuery &q, const InfoTabela &info)
{
    QList<Chave> chaves;
    while (q.next()) {
        QList<QPair<QString, QJsonValue>> membros;
        for (int i = 0; i < info.colunasChave.size(); ++i)
            membros.append({info.colunasChave.at(i), QJsonValue::fromVariant(q.value(i))});
        chaves << montarChave(info, membros);
    }
    q.finish();
    return chaves;
}

// Os nomes das colunas de um "UNIQUE constraint failed: t.a, t.b"
QStringList colunasDoErroUnico(const QString &erro)
{
    const QString marca = QStringLiteral("UNIQUE constraint failed: ");
    const int i = erro.indexOf(marca);
    if (i < 0)
        return {};
    QStringList colunas;
    const QStringList partes = erro.mid(i + marca.size()).split(QStringLiteral(", "));
    for (QString p : partes) {
        p = p.section(QLatin1Char(' '), 0, 0);
        colunas << p.section(QLatin1Char('.'), -1);
    }
    return colunas;
}

// Inclusão recusada por um valor único: decide o que fica. Verdadeiro: incluir de novo com a cópia
bool resolverChoqueNaInclusao(Aplicacao &ap, const QString &tabela, const InfoTabela &info, QJsonObject &copia,
                              const QString &erroDaInclusao)
{
    const QList<QStringList> &indices = indicesUnicos(tabela);
    if (indices.isEmpty())
        return false;
    bool mudou = false, removido = false, manterLocal = false, avisou = false;
    QStringList colunasVazias;
    for (const QStringList &indice : indices) {
        QVariantList valores;
        bool vazio = false;
        for (const QString &c : indice) {
            const QVariant v = valorDoJson(copia.value(c));
            const QString t = textoDe(v);
            if (v.isNull() || t.isEmpty() || t == QLatin1String("0"))
                vazio = true;
            valores << v;
        }
        if (vazio) {
            colunasVazias << indice;
            continue;
        }
        if (info.colunasChave.isEmpty())
            continue;
        QStringList partes;
        for (const QString &c : indice)
            partes << c + QStringLiteral(" = ?");
        QSqlQuery *q = nullptr;
        if (!ap.rodar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                          .arg(info.colunasChave.join(QStringLiteral(", ")), tabela, partes.join(QStringLiteral(" AND "))),
                      valores, &q)) {
            q->finish();
            continue;
        }
        const QList<Chave> locais = chavesAchadas(*q, info);
        for (const Chave &local : locais) {
            const QString rotulo = SyncRotulos::rotuloDoRegistro(tabela, info.nomesDasColunas, local.condicao, local.valores);
            const QSet<QString> p = ap.colunasPendentes(ap.mudancasLocais(tabela, local));
            if (indice.size() == 1 && indice.first() == QLatin1String("login")) {
                const QString valor = textoDe(valores.first());
                const QString novo = valorLivre(ap, tabela, QStringLiteral("login"), valor);
                if (p.contains(QStringLiteral("*")) || p.contains(QStringLiteral("login"))) {
                    // O usuário daqui ainda não tinha lugar na ordem do servidor: ele muda de login
                    if (renomearLocal(ap, tabela, local, QStringLiteral("login"), novo)) {
                        ap.avisos << SyncRotulos::valorLocalMudou(rotulo, QStringLiteral("login"), valor, ap.origem, novo);
                        mudou = avisou = true;
                    }
                } else {
                    copia.insert(QStringLiteral("login"), novo);
                    ap.avisos << SyncRotulos::valorRecebidoMudou(tabela, QStringLiteral("login"), ap.origem, valor, novo);
                    mudou = avisou = true;
                }
            } else if (p.contains(QStringLiteral("*"))) {
                // O registro daqui ainda não tinha lugar na ordem do servidor: fica o de lá
                if (ap.rodar(QStringLiteral("DELETE FROM %1 WHERE %2").arg(tabela, local.condicao), local.valores)) {
                    ap.avisos << SyncRotulos::duplicadoDescartadoAqui(rotulo, ap.origem);
                    removido = avisou = true;
                }
            } else {
                ap.avisos << SyncRotulos::duplicadoMantidoAqui(rotulo, ap.origem);
                manterLocal = avisou = true;
            }
        }
    }
    const bool incluir = !manterLocal && (mudou || removido);
    if (!incluir && !avisou) {
        // Recusada sem nenhum registro daqui achado (valor vazio, NULL ou "0"): quem recebe fica sabendo
        QStringList colunas = colunasDoErroUnico(erroDaInclusao);
        if (colunas.isEmpty())
            colunas = colunasVazias;
        colunas.removeDuplicates();
        QVariantMap recebidas;
        for (auto it = copia.constBegin(); it != copia.constEnd(); ++it)
            recebidas.insert(it.key(), valorDoJson(it.value()));
        ap.avisos << SyncRotulos::inclusaoRecusada(SyncRotulos::rotuloDasColunas(tabela, recebidas), ap.origem, colunas);
    }
    return incluir;
}

// O INSERT de uma linha recebida; as colunas que não existem aqui ficam de fora
bool inserirLinha(Aplicacao &ap, const QJsonObject &c, const InfoTabela &info, const QString &tabela, bool *nada,
                  QString *erro)
{
    QStringList nomes, marcas;
    QVariantList valores;
    for (auto it = c.constBegin(); it != c.constEnd(); ++it) {
        if (!info.gravaveis.contains(it.key()))
            continue;
        nomes << it.key();
        marcas << QStringLiteral("?");
        valores << valorDoJson(it.value());
    }
    *nada = nomes.isEmpty();
    if (*nada)
        return true;
    QSqlQuery *q = nullptr;
    if (ap.rodar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(tabela, nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                 valores, &q))
        return true;
    *erro = erroDa(*q);
    return false;
}

bool aplicarInclusao(Aplicacao &ap, const QString &tabela, const InfoTabela &info, const QJsonObject &c)
{
    bool nada = false;
    QString erro;
    if (inserirLinha(ap, c, info, tabela, &nada, &erro)) {
        if (!nada)
            ap.inseridas.append({tabela, c});
        return true;
    }
    if (!erro.contains(QLatin1String("UNIQUE"))) {
        ap.erro = erro;
        return false;
    }
    QJsonObject copia = c;
    if (!resolverChoqueNaInclusao(ap, tabela, info, copia, erro))
        return true;
    if (!inserirLinha(ap, copia, info, tabela, &nada, &erro)) {
        ap.erro = erro;
        return false;
    }
    ap.inseridas.append({tabela, copia});
    return true;
}

// Alteração recebida (ou inclusão de uma chave que já existe aqui): coluna a coluna, vale a mais recente.
// semAvisoDoValor: o valor do lançamento é acertado depois do lote, e o aviso diz como ele ficou
bool aplicarAlteracao(Aplicacao &ap, const QString &tabela, const InfoTabela &info, const Chave &chave,
                      const QJsonObject &c, qint64 base, bool semAvisoDoValor)
{
    const QList<MudancaLocal> locais = ap.mudancasLocais(tabela, chave);
    const QSet<QString> p = ap.colunasPendentes(locais);
    if (p.contains(QStringLiteral("*")))
        return true; // criada aqui e ainda sem lugar antes deste lote: a versão daqui vale

    std::optional<QString> rotuloGuardado;
    auto rotulo = [&]() -> const QString & {
        if (!rotuloGuardado)
            rotuloGuardado = SyncRotulos::rotuloDoRegistro(tabela, info.nomesDasColunas, chave.condicao, chave.valores);
        return *rotuloGuardado;
    };

    QStringList tomadas, mantidas, atribuicoes;
    QVariantList valoresTomados, recebidosMantidos;
    for (auto it = c.constBegin(); it != c.constEnd(); ++it) {
        if (!info.gravaveis.contains(it.key()) || info.colunasChave.contains(it.key()))
            continue;
        if (p.contains(it.key())) {
            mantidas << it.key();
            recebidosMantidos << valorDoJson(it.value());
        } else {
            tomadas << it.key();
            atribuicoes << it.key() + QStringLiteral(" = ?");
            valoresTomados << valorDoJson(it.value());
        }
    }

    // As tomadas que trocam um valor confirmado aqui que quem mandou não tinha visto
    QList<int> naoVistas;
    if (!locais.isEmpty()) {
        const QString limite = base >= 0 ? QString() : agoraMenos15Minutos();
        for (int i = 0; i < tomadas.size(); ++i)
            if (alteracaoNaoVista(locais, ap.seq, base, tomadas.at(i), limite))
                naoVistas << i;
    }
    if (!mantidas.isEmpty() || !naoVistas.isEmpty()) {
        QStringList ler = mantidas;
        for (int i : std::as_const(naoVistas))
            ler << tomadas.at(i);
        QSqlQuery *q = nullptr;
        QVariantList atuais;
        if (ap.rodar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(ler.join(QStringLiteral(", ")), tabela, chave.condicao),
                     chave.valores, &q)
            && q->next())
            for (int i = 0; i < ler.size(); ++i)
                atuais << q->value(i);
        q->finish();
        if (atuais.size() == ler.size()) {
            const auto calado = [semAvisoDoValor](const QString &coluna) {
                return semAvisoDoValor && coluna == QLatin1String("valor");
            };
            for (int i = 0; i < mantidas.size(); ++i)
                if (textoDe(atuais.at(i)) != textoDe(recebidosMantidos.at(i)) && !calado(mantidas.at(i)))
                    ap.avisos << SyncRotulos::valorMantido(rotulo(), mantidas.at(i), atuais.at(i), recebidosMantidos.at(i),
                                                           ap.origem);
            for (int j = 0; j < naoVistas.size(); ++j) {
                const int i = naoVistas.at(j);
                const QVariant &atual = atuais.at(mantidas.size() + j);
                if (textoDe(atual) != textoDe(valoresTomados.at(i)) && !calado(tomadas.at(i)))
                    ap.avisos << SyncRotulos::valorTrocado(rotulo(), tomadas.at(i), atual, valoresTomados.at(i), ap.origem);
            }
        }
    }
    if (tomadas.isEmpty())
        return true;

    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tabela, atribuicoes.join(QStringLiteral(", ")), chave.condicao);
    QVariantList valores = valoresTomados;
    valores << chave.valores;
    QSqlQuery *q = nullptr;
    if (ap.rodar(sql, valores, &q))
        return true;
    QString erro = erroDa(*q);
    if (!erro.contains(QLatin1String("UNIQUE"))) {
        ap.erro = erro;
        return false;
    }

    // Valor único já usado aqui: um login daqui ainda sem lugar na ordem do servidor cede o valor
    bool moveu = false;
    for (int i = 0; i < tomadas.size(); ++i) {
        const QString valor = textoDe(valoresTomados.at(i));
        if (tomadas.at(i) != QLatin1String("login") || valor.isEmpty() || info.colunasChave.isEmpty())
            continue;
        QVariantList busca{valoresTomados.at(i)};
        busca << chave.valores;
        QSqlQuery *outra = nullptr;
        if (!ap.rodar(QStringLiteral("SELECT %1 FROM %2 WHERE login = ? AND NOT (%3)")
                          .arg(info.colunasChave.join(QStringLiteral(", ")), tabela, chave.condicao),
                      busca, &outra)) {
            outra->finish();
            continue;
        }
        const QList<Chave> achadas = chavesAchadas(*outra, info);
        if (achadas.isEmpty())
            continue;
        const Chave &local = achadas.first();
        const QSet<QString> pl = ap.colunasPendentes(ap.mudancasLocais(tabela, local));
        if (!pl.contains(QStringLiteral("*")) && !pl.contains(QStringLiteral("login")))
            continue;
        const QString novo = valorLivre(ap, tabela, QStringLiteral("login"), valor);
        const QString rotuloLocal = SyncRotulos::rotuloDoRegistro(tabela, info.nomesDasColunas, local.condicao, local.valores);
        if (renomearLocal(ap, tabela, local, QStringLiteral("login"), novo)) {
            ap.avisos << SyncRotulos::valorLocalMudou(rotuloLocal, QStringLiteral("login"), valor, ap.origem, novo);
            moveu = true;
        }
    }
    if (moveu) {
        if (ap.rodar(sql, valores, &q))
            return true;
        erro = erroDa(*q);
    }
    if (!erro.contains(QLatin1String("UNIQUE"))) {
        ap.erro = erro;
        return false;
    }
    // Não dá para gravar: a alteração inteira fica de fora e quem recebe fica sabendo
    if (tomadas.count(QStringLiteral("login")) == tomadas.size())
        ap.avisos << SyncRotulos::valorJaUsadoAqui(rotulo(), tomadas, ap.origem);
    else
        ap.avisos << SyncRotulos::alteracaoRecusada(rotulo(), ap.origem, tomadas);
    return true;
}

bool aplicarExclusao(Aplicacao &ap, const QString &tabela, const InfoTabela &info, const Chave &chave, const QJsonObject &k,
                     bool existe, qint64 base)
{
    if (existe) {
        const QString rotulo = SyncRotulos::rotuloDoRegistro(tabela, info.nomesDasColunas, chave.condicao, chave.valores);
        // Alterações daqui ainda sem lugar na ordem, ou confirmadas depois do que quem apagou tinha visto
        const qint64 b = base < 0 ? ap.seq : base;
        const QList<MudancaLocal> locais = ap.mudancasLocais(tabela, chave);
        for (const MudancaLocal &m : locais) {
            if (m.operacao != QLatin1Char('u'))
                continue;
            const bool conta = !m.empacotada
                               || (m.temLote && (m.seq == 0 || m.seq > ap.seq || (m.seq < ap.seq && m.seq > b)));
            if (conta) {
                ap.avisos << SyncRotulos::alteracoesPerdidas(rotulo, ap.origem);
                break;
            }
        }
        if (k.size() == 1 && k.contains(QStringLiteral("id")))
            ap.apagados.append({tabela, valorDoJson(k.value(QStringLiteral("id"))).toLongLong(), rotulo});
        // A chave sozinha não diz a pasta da foto: a linha é lida antes de sair
        if (tabela == QLatin1String("anuncio_fotos") || tabela == QLatin1String("vistoria_fotos")) {
            const QString pai = tabela == QLatin1String("anuncio_fotos") ? QStringLiteral("id_imovel")
                                                                         : QStringLiteral("id_vistoria");
            QSqlQuery *l = nullptr;
            if (ap.rodar(QStringLiteral("SELECT id, %1 FROM %2 WHERE %3").arg(pai, tabela, chave.condicao), chave.valores, &l)
                && l->next())
                ap.fotosApagadas.append({tabela, QJsonObject{{QStringLiteral("id"), l->value(0).toString()},
                                                             {pai, l->value(1).toString()}}});
        }
    }
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("DELETE FROM %1 WHERE %2").arg(tabela, chave.condicao), chave.valores, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    return true;
}

struct Ligacao
{
    const char *filha;
    const char *coluna;
    const char *mae;
};

constexpr Ligacao kLigacoesVigiadas[] = {
    {"contratos", "id_imovel", "imoveis"},
    {"contrato_pessoas", "id_contrato", "contratos"},
    {"contrato_pessoas", "id_pessoa", "pessoas"},
    {"imovel_proprietarios", "id_imovel", "imoveis"},
    {"imovel_proprietarios", "id_pessoa", "pessoas"},
    {"lancamentos", "id_pessoa", "pessoas"},
    {"lancamentos", "id_imovel", "imoveis"},
    {"lancamentos", "id_contrato", "contratos"},
    {"cotas", "id_imovel", "imoveis"},
};

// Depois da última mudança: pessoa com o CPF/CNPJ de outra, registro apagado que ainda tem ligados
// aqui, registro recebido ligado a um que foi apagado aqui. Só avisos.
void conferirDepoisDoLote(Aplicacao &ap)
{
    // 1. Possível pessoa duplicada (uma leitura só das pessoas daqui, limpas como o documento recebido)
    struct Recebida
    {
        qint64 id;
        QVariant nome;
        QString documento;
    };
    QList<Recebida> recebidas;
    for (const auto &[tabela, c] : std::as_const(ap.inseridas)) {
        if (tabela != QLatin1String("pessoas"))
            continue;
        QString doc;
        for (const QChar ch : textoDe(valorDoJson(c.value(QStringLiteral("cpf_cnpj")))))
            if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
                || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')))
                doc += ch;
        if (doc.size() >= 11)
            recebidas.append({valorDoJson(c.value(QStringLiteral("id"))).toLongLong(),
                              valorDoJson(c.value(QStringLiteral("nome"))), doc});
    }
    if (!recebidas.isEmpty()) {
        QHash<QString, QList<QPair<qint64, QVariant>>> porDocumento;
        QSet<QString> procurados;
        for (const Recebida &r : std::as_const(recebidas))
            procurados.insert(r.documento);
        QSqlQuery q;
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT id, nome, cpf_cnpj FROM pessoas WHERE cpf_cnpj IS NOT NULL"))) {
            while (q.next()) {
                QString doc = q.value(2).toString();
                doc.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('/')).remove(QLatin1Char(' '));
                if (procurados.contains(doc))
                    porDocumento[doc].append({q.value(0).toLongLong(), q.value(1)});
            }
        }
        for (const Recebida &r : std::as_const(recebidas)) {
            for (const auto &[id, nome] : porDocumento.value(r.documento)) {
                if (id == r.id)
                    continue;
                ap.avisos << SyncRotulos::possivelDuplicado(r.nome, ap.origem, nome, r.documento);
                break;
            }
        }
    }

    // 2. Apagados no lote que registros daqui ainda apontam
    for (const Apagado &a : std::as_const(ap.apagados)) {
        qint64 total = 0;
        for (const Ligacao &l : kLigacoesVigiadas) {
            if (a.tabela != QLatin1String(l.mae) || colunasDaTabela(QLatin1String(l.filha)).nomesDasColunas.isEmpty())
                continue;
            QSqlQuery *q = nullptr;
            if (ap.rodar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(l.filha), QLatin1String(l.coluna)),
                         {a.id}, &q)
                && q->next())
                total += q->value(0).toLongLong();
            q->finish();
        }
        if (total > 0)
            ap.avisos << SyncRotulos::registrosLigados(a.rotulo, ap.origem, total);
    }

    // 3. Recebidos que apontam para um registro apagado aqui
    for (const auto &[tabela, c] : std::as_const(ap.inseridas)) {
        for (const Ligacao &l : kLigacoesVigiadas) {
            if (tabela != QLatin1String(l.filha) || colunasDaTabela(QLatin1String(l.mae)).nomesDasColunas.isEmpty())
                continue;
            const qint64 v = valorDoJson(c.value(QLatin1String(l.coluna))).toLongLong();
            if (v <= 0)
                continue;
            QSqlQuery *q = nullptr;
            const bool rodou = ap.rodar(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(QLatin1String(l.mae)), {v}, &q);
            const bool achou = rodou && q->next();
            q->finish();
            if (rodou && !achou)
                ap.avisos << SyncRotulos::ligadoAApagado(tabela, ap.origem, QLatin1String(l.mae));
        }
    }
}

// A linha incluída leva a chave da mudança mesmo quando as colunas não a trazem: sem ela o banco daria
// outro id à linha, e as alterações e exclusões seguintes dela não achariam nada
QJsonObject comAChave(const QJsonObject &c, const QJsonObject &k, const InfoTabela &info)
{
    QJsonObject completo = c;
    for (auto it = k.constBegin(); it != k.constEnd(); ++it)
        if (info.colunasChave.contains(it.key()) && !completo.contains(it.key()))
            completo.insert(it.key(), it.value());
    return completo;
}

QStringList &substituicoesPendentes()
{
    static QStringList lista;
    return lista;
}

} // namespace

bool SyncLotes::aplicar(const QByteArray &json, long long seq, QString *erro)
{
    // O lote é o que outro computador já gravou: aqui quem grava é o sistema, não o usuário desta tela
    const Usuarios::PeloSistema sistema;
    QJsonObject lote;
    if (!lerLote(json, &lote, erro))
        return false;
    const QJsonValue mudancasJson = lote.value(QStringLiteral("mudancas"));
    if (!mudancasJson.isUndefined() && !mudancasJson.isArray()) {
        if (erro)
            *erro = QStringLiteral("lote em formato desconhecido (atualize o tarvelo)");
        return false;
    }

    const qint64 computador = lote.value(QStringLiteral("computador")).toInteger();
    if (computador == SyncLocal::computador()) {
        // Lote deste computador: as mudanças já estão aqui; só o número aplicado anda
        return guardarUltimaSeq(seq, erro);
    }

    const QJsonArray mudancas = mudancasJson.toArray();

    Aplicacao ap;
    ap.seq = seq;
    // O lote deste computador que volta depois de uma foto chega sem o número (ver receber)
    ap.computador = computador != 0 ? computador : lote.value(QStringLiteral("feito_por")).toInteger();
    ap.lerTabelasComMudancas();
    const QString nome = lote.value(QStringLiteral("nome")).toString();
    ap.origem = nome.isEmpty() ? QStringLiteral("computador %1").arg(computador)
                               : QStringLiteral("computador \"%1\"").arg(nome);

    const SyncLocal::Captura capturaAntes = SyncLocal::captura();
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        if (erro)
            *erro = ErroDoBanco::texto(db.lastError());
        return false;
    }
    SyncLocal::ligarCaptura(false);
    std::optional<Atividades::Pausa> pausa;
    pausa.emplace();

    auto desfazerAplicacao = [&](const QString &mensagem) {
        ap.esquecerConsultas();
        db.rollback();
        SyncLocal::usarCaptura(capturaAntes);
        pausa.reset();
        if (erro)
            *erro = mensagem;
        return false;
    };

    // O número do lote entra já no começo da transação (e some com ela): o que este computador grava para
    // a rede durante o lote (um login que cede o valor, um lançamento acertado) é feito depois de ver o
    // lote, e a base dessas mudanças diz isso aos outros. O motivo é o do comando que não gravou: a
    // conexão não guarda o erro de um comando
    QString erroDoNumero;
    if (!SyncLocal::gravarEstado(QStringLiteral("ultima_seq"), QString::number(seq), &erroDoNumero))
        return desfazerAplicacao(erroDoNumero);

    SyncRecebimentos::lerDoLote(ap, mudancas);
    for (qsizetype n = 1; n <= mudancas.size(); ++n) {
        // A forma de cada mudança é conferida antes de ela entrar; a de uma tabela que não existe aqui é de
        // uma versão que este computador não conhece, e só o nome da tabela é lido
        const QJsonValue valor = mudancas.at(n - 1);
        if (!valor.isObject())
            return desfazerAplicacao(malformada(n, QString(), QStringLiteral("não é um objeto")));
        const QJsonObject m = valor.toObject();
        const QJsonValue t = m.value(QStringLiteral("t"));
        if (!t.isString())
            return desfazerAplicacao(malformada(n, QString(), QStringLiteral("não diz a tabela")));
        const QString tabela = t.toString();
        if (!tabelaDaqui(tabela))
            continue;
        const QJsonValue o = m.value(QStringLiteral("o"));
        const QString operacao = o.toString();
        if (!o.isString() || operacao.isEmpty())
            return desfazerAplicacao(malformada(n, tabela, QStringLiteral("não diz a operação")));
        const QJsonValue kJson = m.value(QStringLiteral("k"));
        if (!kJson.isObject())
            return desfazerAplicacao(malformada(n, tabela, QStringLiteral("a chave não é um objeto")));
        const QJsonValue b = m.value(QStringLiteral("b"));
        if (!b.isUndefined() && !b.isDouble())
            return desfazerAplicacao(malformada(n, tabela, QStringLiteral("a base não é um número")));
        const QJsonValue cJson = m.value(QStringLiteral("c"));
        if (operacao != QLatin1String("d") && !cJson.isObject())
            return desfazerAplicacao(malformada(n, tabela, QStringLiteral("as colunas não são um objeto")));
        const qint64 base = b.isUndefined() ? -1 : b.toInteger();
        const InfoTabela &info = colunasDaTabela(tabela);

        const QJsonObject k = kJson.toObject();
        QList<QPair<QString, QJsonValue>> membros;
        for (auto it = k.constBegin(); it != k.constEnd(); ++it) {
            if (it.key() != QLatin1String("rowid") && !info.nomesDasColunas.contains(it.key()))
                return desfazerAplicacao(QStringLiteral("chave desconhecida em ") + tabela);
            // A chave sem um valor que ache a linha (nulo, um objeto, uma lista): a inclusão com o id nulo ganharia um
            // id daqui, e a linha ficaria com um número neste computador e outro nos demais
            if (!it.value().isDouble() && !it.value().isString())
                return desfazerAplicacao(
                    malformada(n, tabela, QStringLiteral("o valor de %1 na chave não é um número nem um texto").arg(it.key())));
            membros.append({it.key(), it.value()});
        }
        if (membros.isEmpty())
            continue;
        const Chave chave = montarChave(info, membros);
        const QJsonObject c = cJson.toObject();

        // Os recebimentos de lançamentos: o que não valeu (e o que saiu dele) fica de fora
        SyncRecebimentos::Decisao decisao;
        if (tabela == QLatin1String("lancamentos")) {
            if (!SyncRecebimentos::antesDaMudanca(ap, operacao, k, c, base, &decisao))
                return desfazerAplicacao(ap.erro);
            if (decisao.pular)
                continue;
        }

        // A alteração de uma linha que não existe aqui não grava nada nem avisa (o UPDATE não acha a linha e
        // a leitura dos valores atuais não volta nada): ela dispensa a consulta de existência
        const bool inclusao = operacao == QLatin1String("i");
        const bool exclusao = operacao == QLatin1String("d");
        bool existe = true;
        if (inclusao || exclusao) {
            QSqlQuery *q = nullptr;
            if (!ap.rodar(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(tabela, chave.condicao), chave.valores, &q))
                return desfazerAplicacao(erroDa(*q));
            existe = q->next();
            q->finish();
        }

        bool ok = true;
        if (exclusao)
            ok = aplicarExclusao(ap, tabela, info, chave, k, existe, base);
        else if (inclusao && !existe)
            ok = aplicarInclusao(ap, tabela, info, comAChave(c, k, info));
        else
            ok = aplicarAlteracao(ap, tabela, info, chave, c, base, decisao.semAvisoDoValor);
        if (!ok)
            return desfazerAplicacao(ap.erro);
    }
    if (!SyncRecebimentos::depoisDasMudancas(ap))
        return desfazerAplicacao(ap.erro);

    conferirDepoisDoLote(ap);
    ap.esquecerConsultas();

    SyncLocal::usarCaptura(capturaAntes);
    pausa.reset();
    if (!db.commit()) {
        const QString mensagem = ErroDoBanco::texto(db.lastError());
        db.rollback();
        SyncLocal::usarCaptura(capturaAntes);
        if (erro)
            *erro = mensagem;
        return false;
    }
    substituicoesPendentes() << ap.avisos;
    for (const auto &[tabela, linha] : std::as_const(ap.fotosApagadas))
        SyncArquivos::apagarArquivosDaLinha(tabela, linha);
    limparFalha(seq);
    return true;
}

QStringList SyncLotes::tirarSubstituicoes()
{
    QStringList lista;
    lista.swap(substituicoesPendentes());
    return lista;
}

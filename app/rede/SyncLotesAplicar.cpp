// Aplicação de um lote recebido de outro computador: regras de conflito, avisos e valores únicos.
#include "rede/SyncLotes.h"

#include "banco/ErroDoBanco.h"
#include "banco/SyncLocal.h"
#include "comuns/Dinheiro.h"
#include "rede/SyncArquivos.h"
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

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// As colunas de uma tabela como o banco daqui as tem
struct InfoTabela
{
    QSet<QString> nomesDasColunas;
    QStringList colunasChave; // na ordem das colunas da tabela
    QHash<QString, int> posicao; // ordem das colunas (a chave guardada pelos gatilhos segue esta ordem)
    // As colunas que um lote recebido pode gravar: todas, menos no cadastro da imobiliária, em que só
    // a chave e as colunas sincronizadas (o token, a chave dos dados e o resto são deste computador)
    QSet<QString> gravaveis;
};

const InfoTabela &colunasDaTabela(const QString &tabela)
{
    static QHash<QString, InfoTabela> cache;
    const auto it = cache.constFind(tabela);
    if (it != cache.constEnd())
        return *it;
    InfoTabela info;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela))) {
        const bool meuCadastro = tabela == QLatin1String("meu_cadastro");
        int i = 0;
        while (q.next()) {
            const QString nome = q.value(QStringLiteral("name")).toString();
            const bool chave = q.value(QStringLiteral("pk")).toInt() > 0;
            info.nomesDasColunas.insert(nome);
            info.posicao.insert(nome, i++);
            if (chave)
                info.colunasChave << nome;
            if (!meuCadastro || chave || SyncLocal::colunasDoMeuCadastro().contains(nome))
                info.gravaveis.insert(nome);
        }
    }
    return *cache.insert(tabela, info);
}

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

QVariant nulo() { return QVariant(QMetaType::fromType<QString>()); }

QVariant valorDoJson(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return qint64(v.toBool() ? 1 : 0);
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return qint64(d);
        return d;
    }
    case QJsonValue::String:
        return v.toString();
    default:
        return nulo();
    }
}

// O texto com que os valores são comparados: NULL como texto vazio, números em decimal
QString textoDe(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

QString textoJson(const QJsonValue &v)
{
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString erroDa(const QSqlQuery &q) { return ErroDoBanco::motivo(q.lastError()); }

// Condição, valores e texto da chave de uma linha
struct Chave
{
    QString condicao;
    QVariantList valores;
    QList<QPair<QString, QJsonValue>> membros; // na ordem das colunas da tabela

    // O JSON da chave, com os membros na ordem das colunas, como os gatilhos gravam (montado só quando
    // alguém procura as mudanças daqui da linha)
    const QString &texto() const
    {
        if (!m_texto) {
            QStringList textos;
            for (const auto &[nome, valor] : membros)
                textos << textoJson(QJsonValue(nome)) + QLatin1Char(':') + textoJson(valor);
            m_texto = QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
        }
        return *m_texto;
    }

private:
    mutable std::optional<QString> m_texto;
};

// A chave de uma linha a partir de (coluna, valor JSON)
Chave montarChave(const InfoTabela &info, QList<QPair<QString, QJsonValue>> membros)
{
    if (membros.size() > 1)
        std::stable_sort(membros.begin(), membros.end(), [&info](const auto &a, const auto &b) {
            return info.posicao.value(a.first, -1) < info.posicao.value(b.first, -1);
        });
    Chave chave;
    QStringList partes;
    for (const auto &[nome, valor] : membros) {
        partes << nome + QStringLiteral(" = ?");
        chave.valores << valorDoJson(valor);
    }
    chave.condicao = partes.join(QStringLiteral(" AND "));
    chave.membros = std::move(membros);
    return chave;
}

// Uma mudança deste computador na mesma linha, com o estado do lote que a levou
struct MudancaLocal
{
    qint64 id = 0;
    QChar operacao;
    QStringList mudaram;
    bool empacotada = false;
    bool temLote = false; // o lote dela está em sync_lotes_enviados
    qint64 seq = 0;
    QString criadaEm;

    // Ainda sem lugar na ordem do servidor antes de S
    bool pendente(qint64 s) const { return !empacotada || (temLote && (seq == 0 || seq > s)); }
};

struct Apagado
{
    QString tabela;
    qint64 id;
    QString rotulo;
};

class Aplicacao
{
public:
    qint64 seq = 0;
    QString origem;
    QStringList avisos;
    QList<QPair<QString, QJsonObject>> inseridas;
    QList<Apagado> apagados;
    // Fotos cujas linhas o lote apagou: os arquivos saem só depois do commit
    QList<QPair<QString, QJsonObject>> fotosApagadas;
    // Os lançamentos que o lote recebe (as colunas da alteração que os põe pagos) e o que ficou decidido
    // para cada um neste lote. Cada recebimento leva os restantes que separou, e os que o recebimento de
    // um restante separou dele (origemNoLote: o restante e o lançamento de que ele saiu, ambos no lote):
    // somados, o que foi recebido lá e o que ficou em aberto
    QHash<qint64, QJsonObject> recebimentos;
    QHash<qint64, qint64> origemNoLote;
    QHash<qint64, double> recebidosNoLote;
    QHash<qint64, double> restantes;
    QHash<qint64, int> destinos;
    QString erro;

    // As consultas ficam preparadas durante o lote: num lote grande o mesmo texto roda milhares de vezes
    QSqlQuery &consulta(const QString &sql)
    {
        auto it = m_consultas.find(sql);
        if (it == m_consultas.end()) {
            auto q = std::make_shared<QSqlQuery>();
            q->setForwardOnly(true);
            q->prepare(sql);
            it = m_consultas.insert(sql, q);
        }
        return **it;
    }
    bool rodar(const QString &sql, const QVariantList &valores, QSqlQuery **saida = nullptr)
    {
        QSqlQuery &q = consulta(sql);
        for (int i = 0; i < valores.size(); ++i)
            q.bindValue(i, valores.at(i));
        if (saida)
            *saida = &q;
        return q.exec();
    }
    void esquecerConsultas() { m_consultas.clear(); }

    // As tabelas em que este computador tem mudanças registradas: nas outras não há o que procurar
    void lerTabelasComMudancas()
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT DISTINCT tabela FROM sync_mudancas")))
            while (q.next())
                m_tabelasComMudancas.insert(q.value(0).toString());
        else
            m_todasComMudancas = true;
    }
    void mudouAqui(const QString &tabela) { m_tabelasComMudancas.insert(tabela); }

    QList<MudancaLocal> mudancasLocais(const QString &tabela, const Chave &chave)
    {
        QList<MudancaLocal> lista;
        if (!m_todasComMudancas && !m_tabelasComMudancas.contains(tabela))
            return lista;
        QSqlQuery *q = nullptr;
        if (rodar(QStringLiteral("SELECT m.operacao, m.mudaram, m.lote_id, l.seq, m.criada_em, m.id FROM sync_mudancas m "
                                 "LEFT JOIN sync_lotes_enviados l ON l.lote_id = m.lote_id "
                                 "WHERE m.tabela = ? AND m.chave = json(?)"),
                  {tabela, chave.texto()}, &q)) {
            while (q->next()) {
                MudancaLocal m;
                const QString op = q->value(0).toString();
                m.operacao = op.isEmpty() ? QChar() : op.at(0);
                m.mudaram = q->value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
                m.empacotada = !q->value(2).toString().isEmpty();
                m.temLote = !q->value(3).isNull();
                m.seq = q->value(3).toLongLong();
                m.criadaEm = q->value(4).toString();
                m.id = q->value(5).toLongLong();
                lista << m;
            }
        }
        q->finish();
        return lista;
    }

    // As colunas que este computador mudou e o servidor ainda não pôs antes deste lote ("*": a linha foi criada aqui)
    QSet<QString> colunasPendentes(const QList<MudancaLocal> &locais) const
    {
        QSet<QString> p;
        for (const MudancaLocal &m : locais) {
            if (!m.pendente(seq))
                continue;
            if (m.operacao == QLatin1Char('i'))
                p.insert(QStringLiteral("*"));
            else
                for (const QString &c : m.mudaram)
                    p.insert(c);
        }
        return p;
    }

private:
    QHash<QString, std::shared_ptr<QSqlQuery>> m_consultas;
    QSet<QString> m_tabelasComMudancas;
    bool m_todasComMudancas = false;
};

QString agoraMenos15Minutos()
{
    return QDateTime::currentDateTime().addSecs(-900).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Mudança desta coluna feita aqui, confirmada antes deste lote e que quem o mandou não tinha visto
bool alteracaoNaoVista(const QList<MudancaLocal> &locais, qint64 s, qint64 base, const QString &coluna, const QString &limite)
{
    for (const MudancaLocal &m : locais) {
        if (!m.empacotada || !m.temLote || m.seq <= 0 || m.seq >= s)
            continue;
        if (base >= 0 ? m.seq <= base : m.criadaEm < limite)
            continue;
        if (m.mudaram.contains(coluna))
            return true;
    }
    return false;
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
    SyncLocal::ligarCaptura(true);
    QVariantList valores{novo};
    valores << chave.valores;
    const bool ok = ap.rodar(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(tabela, coluna, chave.condicao), valores);
    SyncLocal::ligarCaptura(false);
    if (ok)
        ap.mudouAqui(tabela);
    return ok;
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

// Alteração recebida (ou inclusão de uma chave que já existe aqui): coluna a coluna, vale a mais recente
bool aplicarAlteracao(Aplicacao &ap, const QString &tabela, const InfoTabela &info, const Chave &chave,
                      const QJsonObject &c, qint64 base)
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
            for (int i = 0; i < mantidas.size(); ++i)
                if (textoDe(atuais.at(i)) != textoDe(recebidosMantidos.at(i)))
                    ap.avisos << SyncRotulos::valorMantido(rotulo(), mantidas.at(i), atuais.at(i), recebidosMantidos.at(i),
                                                           ap.origem);
            for (int j = 0; j < naoVistas.size(); ++j) {
                const int i = naoVistas.at(j);
                const QVariant &atual = atuais.at(mantidas.size() + j);
                if (textoDe(atual) != textoDe(valoresTomados.at(i)))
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

// --- Dois recebimentos do mesmo lançamento ---
//
// Receber é um passo só: o lançamento fica pago (com o valor do parcial) e o restante, quando há, nasce
// logo atrás. Quando dois computadores recebem o mesmo lançamento sem um ver o outro, coluna a coluna as
// regras misturariam os dois (o valor de um, o pago do outro, o restante de um sobrando): vale inteiro o
// recebimento que o servidor pôs primeiro, o outro sai inteiro, com o restante dele, e quem o fez fica
// sabendo qual ficou e quanto devolver ou conferir.

const QString kLancamentos = QStringLiteral("lancamentos");

// As colunas que um recebimento (e o desfazer dele) grava no lançamento
const QSet<QString> &colunasDoRecebimento()
{
    static const QSet<QString> colunas = {QStringLiteral("situacao"), QStringLiteral("pago_em"), QStringLiteral("valor_pago"),
                                          QStringLiteral("forma_pagamento"), QStringLiteral("valor")};
    return colunas;
}

enum Destino { Normal, Descartado, Substitui };

// O id de uma chave {"id": n}; 0 quando a chave é outra
qint64 idDaChave(const QJsonObject &k)
{
    if (k.size() != 1 || !k.contains(QStringLiteral("id")))
        return 0;
    return valorDoJson(k.value(QStringLiteral("id"))).toLongLong();
}

bool poePago(const QJsonObject &c) { return c.value(QStringLiteral("situacao")).toString() == QLatin1String("pago"); }

// Os recebimentos que o lote traz, antes de aplicar: a alteração que põe o lançamento pago e os restantes
// que ela separou (as inclusões que apontam para ele, e as que apontam para um restante recebido no
// mesmo lote), em qualquer ordem dentro do lote
void lerRecebimentosDoLote(Aplicacao &ap, const QJsonArray &mudancas)
{
    for (const QJsonValue &valor : mudancas) {
        const QJsonObject m = valor.toObject();
        if (m.value(QStringLiteral("t")).toString() != kLancamentos)
            continue;
        const QString operacao = m.value(QStringLiteral("o")).toString();
        const QJsonObject c = m.value(QStringLiteral("c")).toObject();
        const qint64 id = idDaChave(m.value(QStringLiteral("k")).toObject());
        if (operacao == QLatin1String("u") && id > 0 && poePago(c) && !ap.recebimentos.contains(id))
            ap.recebimentos.insert(id, c);
    }
    if (ap.recebimentos.isEmpty())
        return;
    // Como cada lançamento termina o lote: a inclusão e as alterações, na ordem em que vêm
    QHash<qint64, QJsonObject> comoFica;
    QHash<qint64, QList<qint64>> filhos;
    for (const QJsonValue &valor : mudancas) {
        const QJsonObject m = valor.toObject();
        if (m.value(QStringLiteral("t")).toString() != kLancamentos)
            continue;
        const QString operacao = m.value(QStringLiteral("o")).toString();
        const QJsonObject c = m.value(QStringLiteral("c")).toObject();
        const qint64 id = idDaChave(m.value(QStringLiteral("k")).toObject());
        if (id <= 0)
            continue;
        if (operacao == QLatin1String("i")) {
            comoFica.insert(id, c);
            const qint64 origem = valorDoJson(c.value(QStringLiteral("id_origem"))).toLongLong();
            if (origem > 0 && origem != id && !ap.origemNoLote.contains(id)) {
                ap.origemNoLote.insert(id, origem);
                filhos[origem].append(id);
            }
        } else if (operacao == QLatin1String("u")) {
            QJsonObject &linha = comoFica[id];
            for (auto it = c.constBegin(); it != c.constEnd(); ++it)
                linha.insert(it.key(), it.value());
        }
    }
    for (auto it = ap.recebimentos.constBegin(); it != ap.recebimentos.constEnd(); ++it) {
        double recebido = 0, emAberto = 0;
        QSet<qint64> vistos;
        QList<qint64> fila{it.key()};
        while (!fila.isEmpty()) {
            const qint64 id = fila.takeFirst();
            if (vistos.contains(id))
                continue;
            vistos.insert(id);
            const QJsonObject linha = comoFica.value(id);
            if (poePago(linha))
                recebido += valorDoJson(linha.value(QStringLiteral("valor_pago"))).toDouble();
            else if (id != it.key() && linha.value(QStringLiteral("situacao")).toString() == QLatin1String("aberto"))
                emAberto += valorDoJson(linha.value(QStringLiteral("valor"))).toDouble();
            fila << filhos.value(id);
        }
        ap.recebidosNoLote.insert(it.key(), recebido);
        ap.restantes.insert(it.key(), emAberto);
    }
}

// O lançamento de cujo recebimento a mudança faz parte: a alteração que o põe pago, as que só mexem no
// valor e no recebido dele, o restante dele; 0 para as outras
qint64 recebimentoDaMudanca(const Aplicacao &ap, const QString &tabela, const QString &operacao, const QJsonObject &k,
                            const QJsonObject &c)
{
    if (ap.recebimentos.isEmpty() || tabela != kLancamentos)
        return 0;
    if (operacao == QLatin1String("i")) {
        const qint64 origem = valorDoJson(c.value(QStringLiteral("id_origem"))).toLongLong();
        return ap.recebimentos.contains(origem) ? origem : 0;
    }
    const qint64 id = idDaChave(k);
    if (operacao != QLatin1String("u") || !ap.recebimentos.contains(id))
        return 0;
    if (poePago(c))
        return id;
    // O desfazer (situacao de volta a aberto) vale por si; o valor e o recebido acompanham o recebimento
    if (c.contains(QStringLiteral("situacao")))
        return 0;
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        if (!colunasDoRecebimento().contains(it.key()))
            return 0;
    return id;
}

// O recebimento daqui que ainda não tem lugar na ordem do servidor antes deste lote sai inteiro: os
// restantes que ele separou somem (e as inclusões deles não vão mais), o lançamento volta a aberto com o
// valor de antes do parcial e as mudanças do recebimento deixam de ir. Falso, com ap.erro, quando o banco
// recusa; a aplicação inteira volta.
bool desfazerRecebimentoDaqui(Aplicacao &ap, qint64 id, double valorAqui, const QList<MudancaLocal> &locais,
                              double *recebidoNosRestantes)
{
    const InfoTabela &info = colunasDaTabela(kLancamentos);
    qint64 centavos = Dinheiro::centavos(valorAqui);
    // Os restantes deste recebimento, e os que um recebimento do restante separou dele: somados, são o
    // valor que o lançamento tinha antes do parcial
    QList<qint64> origens{id};
    while (info.nomesDasColunas.contains(QStringLiteral("id_origem")) && !origens.isEmpty()) {
        const qint64 origem = origens.takeFirst();
        QSqlQuery *q = nullptr;
        if (!ap.rodar(QStringLiteral("SELECT id, valor, CASE WHEN situacao = 'pago' THEN valor_pago ELSE 0 END FROM "
                                     "lancamentos WHERE id_origem = ?"),
                      {origem}, &q)) {
            ap.erro = erroDa(*q);
            return false;
        }
        struct Restante
        {
            qint64 id;
            double valor, recebido;
        };
        QList<Restante> restantes;
        while (q->next())
            restantes.append({q->value(0).toLongLong(), q->value(1).toDouble(), q->value(2).toDouble()});
        q->finish();
        for (const auto &[resto, valor, recebido] : std::as_const(restantes)) {
            const Chave chave = montarChave(info, {{QStringLiteral("id"), QJsonValue(resto)}});
            const QList<MudancaLocal> doResto = ap.mudancasLocais(kLancamentos, chave);
            // Só o restante que nasceu aqui e ainda não tem lugar antes deste lote é deste recebimento
            if (!ap.colunasPendentes(doResto).contains(QStringLiteral("*")))
                continue;
            centavos += Dinheiro::centavos(valor);
            // O restante recebido aqui também sai: o que entrou por ele soma no que devolver ou conferir
            *recebidoNosRestantes += recebido;
            if (!ap.rodar(QStringLiteral("DELETE FROM lancamentos WHERE id = ?"), {resto}, &q)) {
                ap.erro = erroDa(*q);
                return false;
            }
            for (const MudancaLocal &m : doResto)
                if (m.pendente(ap.seq) && !ap.rodar(QStringLiteral("DELETE FROM sync_mudancas WHERE id = ?"), {m.id}, &q)) {
                    ap.erro = erroDa(*q);
                    return false;
                }
            origens.append(resto);
        }
    }
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("UPDATE lancamentos SET situacao = 'aberto', pago_em = '', valor_pago = 0, "
                                 "forma_pagamento = '', valor = ? WHERE id = ?"),
                  {QString::number(double(centavos) / 100.0, 'f', 2), id}, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    // As mudanças do recebimento daqui (as que põem pago ou tiram o pago) deixam de valer e de ir
    for (const MudancaLocal &m : locais) {
        if (m.operacao != QLatin1Char('u') || !m.pendente(ap.seq) || !m.mudaram.contains(QStringLiteral("situacao")))
            continue;
        QStringList ficam;
        for (const QString &coluna : m.mudaram)
            if (!colunasDoRecebimento().contains(coluna))
                ficam << coluna;
        const bool ok = ficam.isEmpty()
                            ? ap.rodar(QStringLiteral("DELETE FROM sync_mudancas WHERE id = ?"), {m.id}, &q)
                            : ap.rodar(QStringLiteral("UPDATE sync_mudancas SET mudaram = ? WHERE id = ?"),
                                       {ficam.join(QLatin1Char(',')), m.id}, &q);
        if (!ok) {
            ap.erro = erroDa(*q);
            return false;
        }
    }
    return true;
}

// Decide, na primeira mudança do recebimento recebido do lançamento, o que vale: com o lançamento já
// pago aqui, por um recebimento daqui ainda sem lugar antes deste lote, o recebido fica e o daqui sai;
// por um recebimento que o servidor pôs antes (daqui ou de outro computador), fica o que já está e o
// recebido sai inteiro. Falso, com ap.erro, quando o banco recusa.
bool decidirRecebimento(Aplicacao &ap, qint64 id, Destino *destino)
{
    const auto ja = ap.destinos.constFind(id);
    if (ja != ap.destinos.constEnd()) {
        *destino = Destino(*ja);
        return true;
    }
    *destino = Normal;
    // O restante separado no mesmo lote por um recebimento que não vale sai com ele, e o recebimento
    // desse restante também (o restante nem chega a existir aqui)
    ap.destinos.insert(id, Normal);
    const qint64 origem = ap.origemNoLote.value(id);
    if (origem > 0 && ap.recebimentos.contains(origem)) {
        Destino daOrigem = Normal;
        if (!decidirRecebimento(ap, origem, &daOrigem))
            return false;
        if (daOrigem == Descartado) {
            *destino = Descartado;
            ap.destinos.insert(id, *destino);
            return true;
        }
    }
    const InfoTabela &info = colunasDaTabela(kLancamentos);
    const Chave chave = montarChave(info, {{QStringLiteral("id"), QJsonValue(id)}});
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("SELECT situacao, valor, valor_pago, pago_em FROM lancamentos WHERE id = ?"), {id}, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    const bool pagoAqui = q->next() && q->value(0).toString() == QLatin1String("pago");
    const double valorAqui = pagoAqui ? q->value(1).toDouble() : 0;
    const double recebidoAqui = pagoAqui ? q->value(2).toDouble() : 0;
    const QString diaAqui = pagoAqui ? q->value(3).toString() : QString();
    q->finish();
    if (pagoAqui) {
        const QString rotulo = SyncRotulos::rotuloDoRegistro(kLancamentos, info.nomesDasColunas, chave.condicao, chave.valores);
        const QJsonObject &la = ap.recebimentos.value(id);
        const double recebidoLa = ap.recebidosNoLote.value(id, valorDoJson(la.value(QStringLiteral("valor_pago"))).toDouble());
        const QString diaLa = textoDe(valorDoJson(la.value(QStringLiteral("pago_em"))));
        const QList<MudancaLocal> locais = ap.mudancasLocais(kLancamentos, chave);
        if (ap.colunasPendentes(locais).contains(QStringLiteral("situacao"))) {
            double recebidoNosRestantes = 0;
            if (!desfazerRecebimentoDaqui(ap, id, valorAqui, locais, &recebidoNosRestantes))
                return false;
            ap.avisos << SyncRotulos::recebimentoDesfeitoAqui(rotulo, ap.origem, recebidoLa, diaLa, ap.restantes.value(id),
                                                              recebidoAqui + recebidoNosRestantes, diaAqui);
            *destino = Substitui;
        } else {
            ap.avisos << SyncRotulos::recebimentoDescartado(rotulo, ap.origem, recebidoLa, diaLa, recebidoAqui, diaAqui);
            *destino = Descartado;
        }
    }
    ap.destinos.insert(id, *destino);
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

    Aplicacao ap;
    ap.seq = seq;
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

    const QJsonArray mudancas = mudancasJson.toArray();
    lerRecebimentosDoLote(ap, mudancas);
    for (const QJsonValue &valor : mudancas) {
        const QJsonObject m = valor.toObject();
        const QString tabela = m.value(QStringLiteral("t")).toString();
        const QString operacao = m.value(QStringLiteral("o")).toString();
        const QJsonValue b = m.value(QStringLiteral("b"));
        const qint64 base = b.isUndefined() ? -1 : b.toInteger();
        if (!tabelasSincronizadas().contains(tabela))
            continue;
        const InfoTabela &info = colunasDaTabela(tabela);
        if (info.nomesDasColunas.isEmpty())
            continue;

        const QJsonObject k = m.value(QStringLiteral("k")).toObject();
        QList<QPair<QString, QJsonValue>> membros;
        for (auto it = k.constBegin(); it != k.constEnd(); ++it) {
            if (it.key() != QLatin1String("rowid") && !info.nomesDasColunas.contains(it.key()))
                return desfazerAplicacao(QStringLiteral("chave desconhecida em ") + tabela);
            membros.append({it.key(), it.value()});
        }
        if (membros.isEmpty())
            continue;
        const Chave chave = montarChave(info, membros);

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

        const QJsonObject c = m.value(QStringLiteral("c")).toObject();
        // O recebimento de um lançamento já recebido por outro caminho: um dos dois vale inteiro
        if (const qint64 recebido = recebimentoDaMudanca(ap, tabela, operacao, k, c)) {
            Destino destino = Normal;
            if (!decidirRecebimento(ap, recebido, &destino))
                return desfazerAplicacao(ap.erro);
            if (destino == Descartado)
                continue;
        }
        bool ok = true;
        if (exclusao)
            ok = aplicarExclusao(ap, tabela, info, chave, k, existe, base);
        else if (inclusao && !existe)
            ok = aplicarInclusao(ap, tabela, info, comAChave(c, k, info));
        else
            ok = aplicarAlteracao(ap, tabela, info, chave, c, base);
        if (!ok)
            return desfazerAplicacao(ap.erro);
    }

    conferirDepoisDoLote(ap);
    ap.esquecerConsultas();

    // O motivo é o do comando que não gravou: a conexão não guarda o erro de um comando
    QString erroDoNumero;
    if (!SyncLocal::gravarEstado(QStringLiteral("ultima_seq"), QString::number(seq), &erroDoNumero))
        return desfazerAplicacao(erroDoNumero);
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

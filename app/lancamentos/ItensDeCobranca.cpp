#include "lancamentos/ItensDeCobranca.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kColunas =
    QStringLiteral("id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ativo");

// O catálogo inteiro (inativos também), lido de novo depois de 20 segundos: as listas, os repasses e
// as faturas pedem o nome e as marcas linha a linha
struct CacheDeItens
{
    QList<ItensCobranca::Item> itens; // na ordem do catálogo
    qint64 lidoEm = 0; // segundos desde a época; 0 = nunca lido
    QString banco; // o arquivo de onde veio: outro banco aberto lê de novo
};

CacheDeItens &cache()
{
    static CacheDeItens c;
    return c;
}

// Um catálogo vazio é lido de novo a cada chamada; uma gravação deste computador vale na hora
const QList<ItensCobranca::Item> &atualizarCacheDeItens()
{
    CacheDeItens &c = cache();
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    const QString banco = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).databaseName();
    if (c.lidoEm > 0 && agora >= c.lidoEm && agora - c.lidoEm < 21 && !c.itens.isEmpty() && c.banco == banco)
        return c.itens;
    c.itens = ItensCobranca::todos(false);
    c.lidoEm = agora;
    c.banco = banco;
    return c.itens;
}

const ItensCobranca::Item *itemNoCache(const QString &tipo)
{
    for (const ItensCobranca::Item &i : atualizarCacheDeItens())
        if (i.codigo == tipo)
            return &i;
    return nullptr;
}

QString agoraLocal() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

bool falhou(const QSqlQuery &q, QString *erro)
{
    if (erro) {
        *erro = ErroDoBanco::texto(q.lastError());
        if (erro->trimmed().isEmpty())
            *erro = QStringLiteral("O banco não gravou o item de cobrança.");
    }
    return false;
}

bool inserir(const ItensCobranca::Item &item, const QString &agora, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO itens_cobranca (nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, "
                             "ativo, alterado_em, id, codigo, ordem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 100)"));
    q.addBindValue(item.nome);
    q.addBindValue(item.fica_com_proprietario ? 1 : 0);
    q.addBindValue(item.soma_nota_aluguel ? 1 : 0);
    q.addBindValue(item.base_taxa ? 1 : 0);
    q.addBindValue(item.ativo ? 1 : 0);
    q.addBindValue(agora);
    q.addBindValue(item.id);
    q.addBindValue(item.codigo);
    if (!q.exec() || q.numRowsAffected() != 1)
        return falhou(q, erro);
    return true;
}

} // namespace

bool ItensCobranca::doSistema(const QString &codigo)
{
    return codigo == QLatin1String("aluguel") || codigo == QLatin1String("multa");
}

ItensCobranca::Item ItensCobranca::itemDaLinha(const QSqlQuery &q)
{
    Item i;
    i.id = q.value(0).toLongLong();
    i.codigo = q.value(1).toString();
    i.nome = q.value(2).toString();
    i.fica_com_proprietario = q.value(3).toLongLong() == 1;
    i.soma_nota_aluguel = q.value(4).toLongLong() == 1;
    i.base_taxa = q.value(5).toLongLong() == 1;
    i.ativo = q.value(6).toLongLong() == 1;
    return i;
}

QList<ItensCobranca::Item> ItensCobranca::todos(bool soAtivos)
{
    QList<Item> itens;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM itens_cobranca %2 ORDER BY ordem, %3")
                    .arg(kColunas, soAtivos ? QStringLiteral("WHERE ativo = 1") : QString(),
                         DbLocal::ordemAlfabetica(QStringLiteral("nome")))))
        return {};
    while (q.next())
        itens.append(itemDaLinha(q));
    return itens;
}

ItensCobranca::Item ItensCobranca::doCodigo(const QString &codigo)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM itens_cobranca WHERE codigo = ?").arg(kColunas));
    q.addBindValue(codigo);
    if (!q.exec() || !q.next())
        return Item();
    return itemDaLinha(q);
}

bool ItensCobranca::emUso(const QString &codigo)
{
    for (const QString &tabela : {QStringLiteral("lancamentos"), QStringLiteral("contrato_encargos")}) {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE tipo = ? LIMIT 1").arg(tabela));
        q.addBindValue(codigo);
        if (q.exec() && q.next())
            return true;
    }
    return false;
}

bool ItensCobranca::salvar(Item &item, QString *erro)
{
    auto recusar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    // O catálogo é das configurações: quem só vê não grava, nem pelo modelo
    if (!Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, erro))
        return false;

    item.nome = item.nome.simplified();
    if (item.nome.isEmpty())
        return recusar(QStringLiteral("Digite o nome do item."));

    {
        // lower() do SQLite só dobra as letras ASCII: "Água" e "água" não são o mesmo nome.
        // Sem a consulta, a gravação segue (o nome repetido não estraga dado nenhum)
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT 1 FROM itens_cobranca WHERE lower(nome) = lower(?) AND id <> ? LIMIT 1"));
        q.addBindValue(item.nome);
        q.addBindValue(item.id);
        if (q.exec() && q.next())
            return recusar(QStringLiteral("Já existe um item com esse nome."));
    }

    if (doSistema(item.codigo))
        item.ativo = true;

    const QString agora = agoraLocal();
    if (item.id == 0) {
        QString erroId;
        const qint64 id = DbLocal::novoId(QStringLiteral("itens_cobranca"), &erroId);
        if (id <= 0)
            return recusar(erroId.trimmed().isEmpty() ? QStringLiteral("Não foi possível reservar o número do item.")
                                                      : erroId);
        item.id = id;
        item.codigo = QStringLiteral("item_%1").arg(id);
        if (!inserir(item, agora, erro))
            return false;
        cache().lidoEm = 0;
        return true;
    }

    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE itens_cobranca SET nome = ?, fica_com_proprietario = ?, soma_nota_aluguel = ?, "
                             "base_taxa = ?, ativo = ?, alterado_em = ? WHERE id = ?"));
    q.addBindValue(item.nome);
    q.addBindValue(item.fica_com_proprietario ? 1 : 0);
    q.addBindValue(item.soma_nota_aluguel ? 1 : 0);
    q.addBindValue(item.base_taxa ? 1 : 0);
    q.addBindValue(item.ativo ? 1 : 0);
    q.addBindValue(agora);
    q.addBindValue(item.id);
    if (!q.exec())
        return falhou(q, erro);
    // Nenhuma linha com o id: a inclusão de antes falhou depois de dar o número ao item (ou a linha
    // sumiu em outro computador). Gravar de novo inclui, em vez de dizer que gravou o que não gravou
    if (q.numRowsAffected() == 0 && !inserir(item, agora, erro))
        return false;
    cache().lidoEm = 0;
    return true;
}

// --- As operações dos lançamentos que leem o catálogo (pelo cache) ---

QList<QPair<QString, QString>> Lancamentos::tipos()
{
    QList<QPair<QString, QString>> pares;
    for (const ItensCobranca::Item &i : atualizarCacheDeItens())
        if (i.ativo)
            pares.append(qMakePair(i.codigo, i.nome));
    return pares;
}

QString Lancamentos::nomeDoTipo(const QString &tipo)
{
    const ItensCobranca::Item *i = itemNoCache(tipo);
    return i ? i->nome : tipo;
}

bool Lancamentos::tipoFicaComProprietario(const QString &tipo)
{
    const ItensCobranca::Item *i = itemNoCache(tipo);
    return i ? i->fica_com_proprietario : true;
}

bool Lancamentos::tipoSomaNaNotaDoAluguel(const QString &tipo)
{
    const ItensCobranca::Item *i = itemNoCache(tipo);
    return i ? i->soma_nota_aluguel : tipo == QLatin1String("aluguel");
}

bool Lancamentos::tipoNaBaseDaTaxa(const QString &tipo)
{
    const ItensCobranca::Item *i = itemNoCache(tipo);
    return i ? i->base_taxa : ItensCobranca::doSistema(tipo);
}

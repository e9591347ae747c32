#include "imoveis/Imoveis.h"

#include "banco/DbLocal.h"
#include "banco/Transacao.h"
#include "comuns/Dinheiro.h"
#include "usuarios/Usuarios.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

// --- Vocabulários ---

Imoveis::Pares Imoveis::tipos()
{
    return {{QStringLiteral("sala"), QStringLiteral("Sala comercial")},
            {QStringLiteral("apartamento"), QStringLiteral("Apartamento")},
            {QStringLiteral("cobertura"), QStringLiteral("Apartamento cobertura")},
            {QStringLiteral("kitnet"), QStringLiteral("Kitnet / quitinete")},
            {QStringLiteral("casa"), QStringLiteral("Casa")},
            {QStringLiteral("casa_condominio"), QStringLiteral("Casa em condomínio")},
            {QStringLiteral("sobrado"), QStringLiteral("Sobrado")},
            {QStringLiteral("geminado"), QStringLiteral("Casa geminada")},
            {QStringLiteral("barracao"), QStringLiteral("Barracão / galpão")},
            {QStringLiteral("loja"), QStringLiteral("Loja")},
            {QStringLiteral("predio"), QStringLiteral("Prédio inteiro")},
            {QStringLiteral("terreno"), QStringLiteral("Terreno / lote")},
            {QStringLiteral("chacara"), QStringLiteral("Chácara / sítio")},
            {QStringLiteral("rural"), QStringLiteral("Fazenda / área rural")},
            {QStringLiteral("vaga"), QStringLiteral("Vaga de garagem")},
            {QStringLiteral("outro"), QStringLiteral("Outro")}};
}

QString Imoveis::nomeDoTipo(const QString &tipo)
{
    static const Pares lista = tipos();
    for (const auto &p : lista)
        if (p.first == tipo)
            return p.second;
    return tipo;
}

QString Imoveis::tipoBase(const QString &tipo)
{
    if (tipo == QLatin1String("cobertura") || tipo == QLatin1String("kitnet"))
        return QStringLiteral("apartamento");
    if (tipo == QLatin1String("casa_condominio") || tipo == QLatin1String("sobrado") || tipo == QLatin1String("geminado")
        || tipo == QLatin1String("chacara"))
        return QStringLiteral("casa");
    if (tipo == QLatin1String("predio"))
        return QStringLiteral("sala");
    if (tipo == QLatin1String("rural"))
        return QStringLiteral("terreno");
    return tipo;
}

bool Imoveis::tipoComercial(const QString &tipo)
{
    return tipo == QLatin1String("sala") || tipo == QLatin1String("loja") || tipo == QLatin1String("barracao")
           || tipo == QLatin1String("predio");
}

Imoveis::Pares Imoveis::formasAceitas()
{
    return {{QStringLiteral("financiamento"), QStringLiteral("Financiamento")},
            {QStringLiteral("fgts"), QStringLiteral("FGTS")},
            {QStringLiteral("permuta"), QStringLiteral("Permuta")},
            {QStringLiteral("carta_credito"), QStringLiteral("Carta de crédito")}};
}

Imoveis::Pares Imoveis::situacoesDaObra()
{
    return {{QString(), QString(QChar(0x2014))},
            {QStringLiteral("pronto"), QStringLiteral("Pronto")},
            {QStringLiteral("novo"), QStringLiteral("Novo (nunca habitado)")},
            {QStringLiteral("em_obra"), QStringLiteral("Em construção")}};
}

bool Imoveis::lerCoordenadas(const QString &texto, double *latitude, double *longitude)
{
    QString t = texto.simplified();
    t.replace(QLatin1Char(';'), QLatin1Char(','));
    const QStringList partes = t.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (partes.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    const double lat = partes.at(0).trimmed().toDouble(&ok1); // toDouble ignora a localidade: ponto decimal
    const double lon = partes.at(1).trimmed().toDouble(&ok2);
    if (!ok1 || !ok2 || !(lat >= -90 && lat <= 90) || !(lon >= -180 && lon <= 180))
        return false;
    if (latitude)
        *latitude = lat;
    if (longitude)
        *longitude = lon;
    return true;
}

// --- Características ---

namespace {

const Imoveis::Pares &caracteristicasPadrao()
{
    static const Imoveis::Pares lista = {
        {QStringLiteral("sacada"), QStringLiteral("Sacada / varanda")},
        {QStringLiteral("churrasqueira"), QStringLiteral("Churrasqueira")},
        {QStringLiteral("lavabo"), QStringLiteral("Lavabo")},
        {QStringLiteral("closet"), QStringLiteral("Closet")},
        {QStringLiteral("escritorio"), QStringLiteral("Escritório")},
        {QStringLiteral("despensa"), QStringLiteral("Despensa")},
        {QStringLiteral("area_servico"), QStringLiteral("Área de serviço")},
        {QStringLiteral("quintal"), QStringLiteral("Quintal")},
        {QStringLiteral("jardim"), QStringLiteral("Jardim")},
        {QStringLiteral("piscina"), QStringLiteral("Piscina")},
        {QStringLiteral("ar_condicionado"), QStringLiteral("Ar-condicionado")},
        {QStringLiteral("aquecimento"), QStringLiteral("Aquecimento a gás")},
        {QStringLiteral("energia_solar"), QStringLiteral("Energia solar")},
        {QStringLiteral("portao_eletronico"), QStringLiteral("Portão eletrônico")},
        {QStringLiteral("alarme"), QStringLiteral("Alarme / cerca elétrica")},
        {QStringLiteral("elevador"), QStringLiteral("Elevador")},
        {QStringLiteral("portaria"), QStringLiteral("Portaria 24 h")},
        {QStringLiteral("salao_festas"), QStringLiteral("Salão de festas")},
        {QStringLiteral("playground"), QStringLiteral("Playground")},
        {QStringLiteral("academia"), QStringLiteral("Academia")},
        {QStringLiteral("pavimentacao"), QStringLiteral("Rua pavimentada")},
        {QStringLiteral("agua"), QStringLiteral("Água encanada")},
        {QStringLiteral("esgoto"), QStringLiteral("Rede de esgoto")},
        {QStringLiteral("energia"), QStringLiteral("Energia elétrica")}};
    return lista;
}

// As 24 de fábrica na primeira leitura de uma tabela vazia; falhas não impedem a leitura.
void semearCaracteristicas()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM imovel_caracteristicas")) || !q.next())
        return;
    if (q.value(0).toInt() > 0)
        return;
    // Todas ou nenhuma: uma lista de fábrica pela metade não seria semeada de novo
    Transacao t;
    QSqlQuery ins;
    ins.prepare(QStringLiteral("INSERT OR IGNORE INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES (?, ?, ?, 1)"));
    int ordem = 0;
    for (const auto &p : caracteristicasPadrao()) {
        ins.addBindValue(p.first);
        ins.addBindValue(p.second);
        ins.addBindValue(++ordem);
        if (!ins.exec())
            return;
    }
    t.confirmar();
}

QString nomeDeCaracteristica(const QString &nome) { return nome.simplified().left(40); }

bool ehColuna(const QString &chave)
{
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return re.match(chave).hasMatch();
}

} // namespace

Imoveis::Pares Imoveis::caracteristicas(bool todas)
{
    semearCaracteristicas();
    Pares lista;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT codigo, nome FROM imovel_caracteristicas %1 ORDER BY ordem, nome")
                   .arg(todas ? QString() : QStringLiteral("WHERE ativo = 1"))))
        while (q.next())
            lista << qMakePair(q.value(0).toString(), q.value(1).toString());
    if (lista.isEmpty())
        return caracteristicasPadrao();
    return lista;
}

QList<Imoveis::Caracteristica> Imoveis::listaDeCaracteristicas()
{
    semearCaracteristicas();
    QList<Caracteristica> lista;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT codigo, nome, ativo FROM imovel_caracteristicas ORDER BY ordem, nome")))
        while (q.next())
            lista << Caracteristica{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() == 1};
    return lista;
}

QString Imoveis::codigoDaCaracteristica(const QString &nome, QSet<QString> *usados)
{
    const QString decomposto = nome.normalized(QString::NormalizationForm_D);
    QString base;
    for (const QChar c : decomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const QChar m = c.toLower();
        if (m >= QLatin1Char('a') && m <= QLatin1Char('z'))
            base += m;
        else if (!base.isEmpty() && !base.endsWith(QLatin1Char('_')))
            base += QLatin1Char('_');
    }
    while (base.endsWith(QLatin1Char('_')))
        base.chop(1);
    if (base.size() < 2)
        base.prepend(QStringLiteral("carac_"));
    base = base.left(26);

    QString codigo = base;
    if (usados && usados->contains(codigo)) {
        codigo.clear();
        for (char l = 'b'; l <= 'z' && codigo.isEmpty(); ++l) {
            const QString c = base + QLatin1Char('_') + QLatin1Char(l);
            if (!usados->contains(c))
                codigo = c;
        }
        // Os 25 sufixos tomados: duas letras, ainda só letras e "_" (cabe nos 30 da coluna)
        for (char l1 = 'b'; l1 <= 'z' && codigo.isEmpty(); ++l1)
            for (char l2 = 'a'; l2 <= 'z' && codigo.isEmpty(); ++l2) {
                const QString c = base + QLatin1Char('_') + QLatin1Char(l1) + QLatin1Char(l2);
                if (!usados->contains(c))
                    codigo = c;
            }
    }
    if (usados)
        usados->insert(codigo);
    return codigo;
}

bool Imoveis::salvarCaracteristicas(const QList<Caracteristica> &lista, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // Os códigos já usados vêm da tabela (dentro da transação): uma linha criada por outro caminho
    // nunca é sobrescrita por um código novo.
    QSet<QString> usados;
    {
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT codigo FROM imovel_caracteristicas"))) {
            if (erro)
                *erro = q.lastError().text();
            return false;
        }
        while (q.next())
            usados.insert(q.value(0).toString());
    }
    for (const Caracteristica &c : lista)
        if (!c.codigo.isEmpty())
            usados.insert(c.codigo);

    QSqlQuery atualiza, insere;
    atualiza.prepare(QStringLiteral("INSERT INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT(codigo) DO UPDATE SET nome = excluded.nome, ordem = excluded.ordem, "
                                    "ativo = excluded.ativo"));
    insere.prepare(QStringLiteral("INSERT INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < lista.size(); ++i) {
        const Caracteristica &c = lista.at(i);
        const bool nova = c.codigo.isEmpty();
        QSqlQuery &q = nova ? insere : atualiza;
        q.addBindValue(nova ? codigoDaCaracteristica(c.nome, &usados) : c.codigo);
        q.addBindValue(nomeDeCaracteristica(c.nome));
        q.addBindValue(i + 1);
        q.addBindValue(c.ativo ? 1 : 0);
        if (!q.exec()) {
            if (erro)
                *erro = q.lastError().text();
            return false;
        }
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

// --- Rótulos ---

QString Imoveis::comporDescricao(const QString &identificacao, const QString &tipo, const QString &nomeGrupo,
                                 const QString &endereco, const QString &nr)
{
    const QString cabeca = identificacao.isEmpty() ? nomeDoTipo(tipo) : identificacao;
    if (!nomeGrupo.isEmpty())
        return cabeca + QStringLiteral(" - ") + nomeGrupo;
    QString cauda = endereco;
    if (!nr.isEmpty())
        cauda += QStringLiteral(", ") + nr;
    return cauda.isEmpty() ? cabeca : cabeca + QStringLiteral(" - ") + cauda;
}

QString Imoveis::comporEndereco(const QString &rua, const QString &nr, const QString &complemento, const QString &bairro,
                                const QString &cidade, const QString &uf)
{
    QString primeiro = rua;
    for (const QString &parte : {nr, complemento})
        if (!parte.isEmpty())
            primeiro += (primeiro.isEmpty() ? QString() : QStringLiteral(", ")) + parte;
    QStringList segmentos;
    if (!primeiro.isEmpty())
        segmentos << primeiro;
    if (!bairro.isEmpty())
        segmentos << bairro;
    if (!cidade.isEmpty())
        segmentos << (uf.isEmpty() ? cidade : cidade + QLatin1Char('/') + uf);
    return segmentos.join(QStringLiteral(" - "));
}

QString Imoveis::textoDaSituacao(const QStringList &inquilinos)
{
    if (inquilinos.isEmpty())
        return QStringLiteral("Disponível");
    return QStringLiteral("Alugado para ") + inquilinos.join(QStringLiteral(" e "));
}

QString Imoveis::textoDosProprietarios(const QStringList &nomes)
{
    if (nomes.size() < 2)
        return nomes.value(0);
    return nomes.mid(0, nomes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + nomes.last();
}

namespace {

// Endereço da unidade, ou o do grupo com os dois complementos quando a unidade não tem rua.
QString enderecoDasColunas(const QString &rua, const QString &nr, const QString &complUnidade, const QString &bairro,
                           const QString &cidade, const QString &uf, const QString &gRua, const QString &gNr,
                           const QString &gBairro, const QString &gCidade, const QString &gUf, const QString &gCompl)
{
    if (!rua.isEmpty())
        return Imoveis::comporEndereco(rua, nr, complUnidade, bairro, cidade, uf);
    QStringList complementos;
    for (const QString &c : {gCompl.trimmed(), complUnidade.trimmed()})
        if (!c.isEmpty())
            complementos << c;
    return Imoveis::comporEndereco(gRua, gNr, complementos.join(QStringLiteral(", ")), gBairro, gCidade, gUf);
}

const char *const sqlInquilinos = "SELECT c.id_imovel, p.nome FROM contratos c "
                                  "JOIN contrato_pessoas cp ON cp.id_contrato = c.id AND cp.papel = 'locatario' "
                                  "JOIN pessoas p ON p.id = cp.id_pessoa WHERE c.situacao = 'ativo' %1 "
                                  "ORDER BY c.id_imovel, p.nome";
const char *const sqlDonos = "SELECT ip.id_imovel, p.nome FROM imovel_proprietarios ip "
                             "JOIN pessoas p ON p.id = ip.id_pessoa %1 ORDER BY ip.id_imovel, ip.percentual DESC, p.nome";

QStringList nomesDe(const char *sql, const char *filtro, int id)
{
    QStringList nomes;
    QSqlQuery q;
    q.prepare(QString::fromLatin1(sql).arg(QString::fromLatin1(filtro)));
    q.addBindValue(id);
    if (q.exec())
        while (q.next())
            nomes << q.value(1).toString();
    return nomes;
}

QHash<int, QStringList> nomesDeTodos(const char *sql)
{
    QHash<int, QStringList> mapa;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QString::fromLatin1(sql).arg(QString())))
        while (q.next())
            mapa[q.value(0).toInt()] << q.value(1).toString();
    return mapa;
}

} // namespace

QString Imoveis::descricao(int idImovel)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i "
                             "LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id = ?"));
    q.addBindValue(idImovel);
    if (!q.exec() || !q.next())
        return QString();
    return comporDescricao(q.value(0).toString(), q.value(1).toString(), q.value(4).toString(), q.value(2).toString(),
                           q.value(3).toString());
}

QString Imoveis::enderecoCompleto(int idImovel)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT i.endereco, i.nr, i.complemento, i.bairro, i.cidade, i.uf, COALESCE(g.endereco, ''), "
                             "COALESCE(g.nr, ''), COALESCE(g.bairro, ''), COALESCE(g.cidade, ''), COALESCE(g.uf, ''), "
                             "COALESCE(g.complemento, '') FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id = ?"));
    q.addBindValue(idImovel);
    if (!q.exec() || !q.next())
        return QString();
    auto v = [&q](int i) { return q.value(i).toString(); };
    return enderecoDasColunas(v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11));
}

QString Imoveis::situacao(int idImovel) { return textoDaSituacao(nomesDe(sqlInquilinos, "AND c.id_imovel = ?", idImovel)); }

QString Imoveis::proprietarios(int idImovel) { return textoDosProprietarios(nomesDe(sqlDonos, "WHERE ip.id_imovel = ?", idImovel)); }

QHash<int, QStringList> Imoveis::inquilinosDeTodos() { return nomesDeTodos(sqlInquilinos); }

QHash<int, QStringList> Imoveis::donosDeTodos() { return nomesDeTodos(sqlDonos); }

QList<Imoveis::Rotulo> Imoveis::rotulos(bool soAtivos)
{
    QList<Rotulo> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT i.id, i.id_grupo, i.tipo, i.identificacao, i.endereco, i.nr, i.complemento, i.bairro, "
                               "i.cidade, i.uf, i.matricula, i.ativo, COALESCE(g.nome, ''), COALESCE(g.endereco, ''), "
                               "COALESCE(g.nr, ''), COALESCE(g.bairro, ''), COALESCE(g.cidade, ''), COALESCE(g.uf, ''), "
                               "COALESCE(g.complemento, '') FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo %1 ORDER BY ")
                    .arg(soAtivos ? QStringLiteral("WHERE i.ativo = 1") : QString())
                + DbLocal::ordemAlfabetica(QStringLiteral("i.identificacao"))))
        return lista;
    const QHash<int, QStringList> inquilinos = inquilinosDeTodos();
    const QHash<int, QStringList> donos = donosDeTodos();
    while (q.next()) {
        auto v = [&q](int i) { return q.value(i).toString(); };
        Rotulo r;
        r.id = q.value(0).toInt();
        r.idGrupo = q.value(1).toInt();
        r.tipo = v(2);
        r.identificacao = v(3);
        r.endereco = v(4);
        r.matricula = v(10);
        r.ativo = q.value(11).toInt() == 1;
        r.descricao = comporDescricao(r.identificacao, r.tipo, v(12), r.endereco, v(5));
        r.enderecoCompleto = enderecoDasColunas(v(4), v(5), v(6), v(7), v(8), v(9), v(13), v(14), v(15), v(16), v(17), v(18));
        r.situacao = textoDaSituacao(inquilinos.value(r.id));
        r.donos = donos.value(r.id);
        lista << r;
    }
    return lista;
}

// --- Conferências de exclusão ---

namespace {

using Conferencias = QList<QPair<const char *, const char *>>;

QString primeiroMotivo(const Conferencias &lista, int id)
{
    for (const auto &par : lista) {
        const QString sql = QString::fromUtf8(par.first);
        QSqlQuery q;
        q.prepare(sql);
        for (int i = 0, n = int(sql.count(QLatin1Char('?'))); i < n; ++i)
            q.addBindValue(id);
        // Uma conferência que não roda não libera a exclusão: sem saber o que está ligado, não se apaga.
        if (!q.exec() || !q.next())
            return QStringLiteral("não deu para conferir o que está ligado a ele (%1)").arg(q.lastError().text());
        if (q.value(0).toLongLong() > 0)
            return QString::fromUtf8(par.second);
    }
    return QString();
}

} // namespace

QString Imoveis::motivoParaNaoExcluir(int idImovel)
{
    static const Conferencias lista = {
        {"SELECT COUNT(*) FROM contratos WHERE id_imovel = ?", "já teve contrato de locação"},
        {"SELECT COUNT(*) FROM cotas WHERE id_imovel = ?", "tem cota de condomínio"},
        {"SELECT COUNT(*) FROM lancamentos WHERE id_imovel = ?", "tem lançamentos"},
        {"SELECT COUNT(*) FROM vendas WHERE id_imovel = ?", "tem venda (Vendas)"},
        {"SELECT COUNT(*) FROM anuncios WHERE id_imovel = ?", "tem anúncio (Anúncios)"},
        {"SELECT COUNT(*) FROM chamados WHERE id_imovel = ?", "tem chamado de conserto"},
        {"SELECT COUNT(*) FROM contas_pagar WHERE id_imovel = ?", "tem conta a pagar"},
        {"SELECT COUNT(*) FROM contas_pagar_recorrentes WHERE id_imovel = ?", "tem conta a pagar recorrente"},
        {"SELECT COUNT(*) FROM crm_atividades WHERE id_imovel = ?", "está no histórico de um interessado (visita)"},
        {"SELECT COUNT(*) FROM crm_interessados WHERE id_imovel_interesse = ?", "é o imóvel de interesse de alguém (Interessados)"},
        {"SELECT COUNT(*) FROM lote_dados WHERE id_imovel = ? AND id_interessado > 0",
         "é um lote aguardando a resposta de um interessado"},
        {"SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'imovel' AND id_registro = ?", "tem documentos emitidos"}};
    return primeiroMotivo(lista, idImovel);
}

QString Imoveis::motivoParaNaoExcluirGrupo(int idGrupo)
{
    static const Conferencias lista = {
        {"SELECT COUNT(*) FROM imoveis WHERE id_grupo = ?", "tem imóveis (ou lotes) dentro dele"},
        {"SELECT COUNT(*) FROM nfse_notas WHERE id_grupo = ?", "tem notas fiscais"},
        {"SELECT COUNT(*) FROM condominio_despesas WHERE id_grupo = ?", "tem despesas do condomínio"},
        {"SELECT COUNT(*) FROM contas_recebimento WHERE id_grupo = ?", "tem contas de recebimento (PIX)"},
        {"SELECT COUNT(*) FROM documentos_emitidos WHERE contexto IN ('grupo', 'condominio') AND id_registro = ?",
         "tem documentos emitidos"}};
    return primeiroMotivo(lista, idGrupo);
}

// --- Gravação ---

namespace {

// UPDATE ou INSERT (com id novo) da linha com as colunas do mapa, na ordem das chaves.
bool gravarLinha(const QString &tabela, int *id, const QMap<QString, QString> &colunas, QString *erro)
{
    QStringList nomes;
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it) {
        if (!ehColuna(it.key())) {
            if (erro)
                *erro = QStringLiteral("Não foi possível gravar:\ncoluna inválida (%1)").arg(it.key());
            return false;
        }
        nomes << it.key();
    }
    QSqlQuery q;
    qint64 novo = 0;
    if (*id != 0) {
        QStringList sets;
        for (const QString &n : nomes)
            sets << n + QStringLiteral(" = ?");
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(tabela, sets.join(QStringLiteral(", "))));
    } else {
        novo = DbLocal::novoId(tabela);
        q.prepare(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, %3)")
                      .arg(tabela, nomes.join(QStringLiteral(", ")), QStringList(nomes.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        q.addBindValue(novo);
    }
    // Texto vazio, nunca NULL: as colunas têm padrão '' e são lidas como texto
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it)
        q.addBindValue(it.value().isNull() ? QStringLiteral("") : it.value());
    if (*id != 0)
        q.addBindValue(*id);
    if (!q.exec()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + q.lastError().text();
        return false;
    }
    if (*id == 0)
        *id = int(novo > 0 ? novo : q.lastInsertId().toLongLong());
    return true;
}

} // namespace

bool Imoveis::gravarImovel(int *id, const QMap<QString, QString> &colunas, const QList<QPair<int, double>> &donos,
                           QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + t.erro();
        return false;
    }
    int idGravado = *id;
    if (!gravarLinha(QStringLiteral("imoveis"), &idGravado, colunas, erro))
        return false;

    const QString erroDonos = QStringLiteral("Não foi possível gravar os proprietários.");
    QSqlQuery apaga;
    apaga.prepare(QStringLiteral("DELETE FROM imovel_proprietarios WHERE id_imovel = ?"));
    apaga.addBindValue(idGravado);
    if (!apaga.exec()) {
        if (erro)
            *erro = erroDonos;
        return false;
    }
    QSqlQuery ins;
    ins.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    for (const auto &d : donos) {
        ins.addBindValue(idGravado);
        ins.addBindValue(d.first);
        ins.addBindValue(d.second);
        if (!ins.exec()) {
            if (erro)
                *erro = erroDonos;
            return false;
        }
    }
    // O anúncio da unidade fica marcado como alterado junto com ela (o envio compara com enviado_em)
    QSqlQuery anuncio;
    anuncio.prepare(QStringLiteral("UPDATE anuncios SET alterado_em = ? WHERE id_imovel = ?"));
    anuncio.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    anuncio.addBindValue(idGravado);
    if (!anuncio.exec()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + anuncio.lastError().text();
        return false;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = erroDonos;
        return false;
    }
    *id = idGravado;
    return true;
}

bool Imoveis::gravarGrupo(int *id, const QMap<QString, QString> &colunas, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    return gravarLinha(QStringLiteral("grupos"), id, colunas, erro);
}

bool Imoveis::gravarMatriculaDoLoteamento(int idGrupo, const QString &matricula)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO loteamento_planta (id_grupo, matricula) VALUES (?, ?) "
                             "ON CONFLICT(id_grupo) DO UPDATE SET matricula = excluded.matricula"));
    q.addBindValue(idGrupo);
    q.addBindValue(matricula.isNull() ? QStringLiteral("") : matricula);
    return q.exec();
}

bool Imoveis::definirAtivo(bool grupo, int id, bool ativo, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 3, erro))
        return false;
    Transacao t;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE %1 SET ativo = ? WHERE id = ?").arg(grupo ? QStringLiteral("grupos") : QStringLiteral("imoveis")));
    q.addBindValue(ativo ? 1 : 0);
    q.addBindValue(id);
    if (!t.ok() || !q.exec() || !t.confirmar()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + (q.lastError().isValid() ? q.lastError().text() : t.erro());
        return false;
    }
    return true;
}

bool Imoveis::excluir(bool grupo, int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 3, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível apagar:\n") + t.erro();
        return false;
    }
    // A conferência de novo, dentro da transação: nada ligado pode ter aparecido desde a pergunta.
    const QString motivo = grupo ? motivoParaNaoExcluirGrupo(id) : motivoParaNaoExcluir(id);
    if (!motivo.isEmpty()) {
        if (erro)
            *erro = (grupo ? QStringLiteral("Este prédio / condomínio / loteamento") : QStringLiteral("Este imóvel"))
                    + QStringLiteral(" não pode ser apagado: ") + motivo + QLatin1Char('.');
        return false;
    }
    const QStringList comandos = grupo ? QStringList{QStringLiteral("DELETE FROM grupos WHERE id = ?"),
                                                     QStringLiteral("DELETE FROM condominio_config WHERE id_grupo = ?"),
                                                     QStringLiteral("DELETE FROM loteamento_planta WHERE id_grupo = ?")}
                                       : QStringList{QStringLiteral("DELETE FROM imoveis WHERE id = ?"),
                                                     QStringLiteral("DELETE FROM imovel_proprietarios WHERE id_imovel = ?"),
                                                     QStringLiteral("DELETE FROM lote_dados WHERE id_imovel = ?")};
    for (const QString &sql : comandos) {
        QSqlQuery q;
        q.prepare(sql);
        q.addBindValue(id);
        if (!q.exec()) {
            if (erro)
                *erro = QStringLiteral("Não foi possível apagar:\n") + q.lastError().text();
            return false;
        }
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível apagar:\n") + t.erro();
        return false;
    }
    return true;
}

QList<double> Imoveis::partesIguais(int quantos)
{
    QList<double> partes;
    if (quantos < 1)
        return partes;
    const double cada = Dinheiro::arredondar(100.0 / quantos);
    double soma = 0;
    for (int i = 0; i < quantos - 1; ++i) {
        partes << cada;
        soma += cada;
    }
    partes << Dinheiro::arredondar(100.0 - soma);
    return partes;
}

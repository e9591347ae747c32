#include "pessoas/Pessoas.h"
#include "comum/digitos/OndrelDigitos.h"

#include "banco/DbLocal.h"
#include "banco/Linha.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "banco/LeituraDireta.h"
#include "pessoas/PapeisPessoa.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Texto nulo iria ao banco como NULL; as colunas de texto guardam '' quando vazias
QString texto(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

bool rodar(QSqlQuery &q, const QString &sql, const QVariantList &valores)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// As colunas de pessoas que a ficha grava, na ordem do comando
Linha::Valores valoresDaPessoa(const Pessoas::Dados &d)
{
    const bool pj = d.tipoPessoa == QLatin1String("PJ");
    // Empresa não tem nascimento, estado civil, profissão nem nacionalidade
    const QString nascimento = pj || d.nascimento.isEmpty() ? QString() : Fmt::dataBrParaSql(d.nascimento);
    return {
        {QStringLiteral("tipo_pessoa"), texto(d.tipoPessoa)},
        {QStringLiteral("nome"), texto(d.nome)},
        {QStringLiteral("cpf_cnpj"), texto(d.cpfCnpj)},
        {QStringLiteral("rg_ie"), texto(d.rgIe)},
        {QStringLiteral("nascimento"), texto(nascimento)},
        {QStringLiteral("estado_civil"), texto(pj ? QString() : d.estadoCivil)},
        {QStringLiteral("profissao"), texto(pj ? QString() : d.profissao)},
        {QStringLiteral("nacionalidade"), texto(pj ? QString() : d.nacionalidade)},
        {QStringLiteral("cep"), texto(d.cep)},
        {QStringLiteral("endereco"), texto(d.endereco)},
        {QStringLiteral("nr"), texto(d.nr)},
        {QStringLiteral("complemento"), texto(d.complemento)},
        {QStringLiteral("bairro"), texto(d.bairro)},
        {QStringLiteral("cidade"), texto(d.cidade)},
        {QStringLiteral("uf"), texto(d.uf)},
        {QStringLiteral("telefone"), texto(d.telefone)},
        {QStringLiteral("celular"), texto(d.celular)},
        {QStringLiteral("email"), texto(d.email)},
        {QStringLiteral("avisar_email"), d.avisarEmail ? 1 : 0},
        {QStringLiteral("avisar_whats"), d.avisarWhats ? 1 : 0},
        {QStringLiteral("observacoes"), texto(d.observacoes)},
    };
}

} // namespace

bool Pessoas::ler(int id, Ficha *ficha, bool *ativa, QString *erro)
{
    const auto falhar = [erro](const QString &motivo) {
        if (erro)
            *erro = motivo;
        return false;
    };
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!rodar(q,
               QStringLiteral("SELECT tipo_pessoa, nome, cpf_cnpj, rg_ie, nascimento, estado_civil, profissao, "
                              "nacionalidade, cep, endereco, nr, complemento, bairro, cidade, uf, telefone, celular, "
                              "email, avisar_email, avisar_whats, observacoes, ativo FROM pessoas WHERE id = ?"),
               {id}))
        return falhar(q.lastError().text());
    if (!q.next())
        return falhar(QStringLiteral("A pessoa não está mais no cadastro."));
    Ficha f;
    Dados &d = f.dados;
    const auto t = [&q](int i) { return q.value(i).toString(); };
    d.tipoPessoa = t(0) == QLatin1String("PJ") ? QStringLiteral("PJ") : QStringLiteral("PF");
    d.nome = t(1);
    d.cpfCnpj = t(2);
    d.rgIe = t(3);
    d.nascimento = Fmt::dataSqlBr(t(4));
    d.estadoCivil = t(5);
    d.profissao = t(6);
    d.nacionalidade = t(7);
    d.cep = t(8);
    d.endereco = t(9);
    d.nr = t(10);
    d.complemento = t(11);
    d.bairro = t(12);
    d.cidade = t(13);
    d.uf = t(14);
    d.telefone = t(15);
    d.celular = t(16);
    d.email = t(17);
    d.avisarEmail = q.value(18).toInt() == 1;
    d.avisarWhats = q.value(19).toInt() == 1;
    d.observacoes = t(20);
    const bool estaAtiva = q.value(21).toInt() == 1;

    // Dados para pagar
    QSqlQuery pg;
    pg.setForwardOnly(true);
    if (!rodar(pg,
               QStringLiteral("SELECT fornecedor, servico, pix_tipo, pix_chave, banco, agencia, conta, titular, "
                              "titular_doc FROM pessoas_pagamento WHERE id_pessoa = ?"),
               {id}))
        return falhar(pg.lastError().text());
    if (pg.next()) {
        Pagamento &p = f.pagamento;
        p.fornecedor = pg.value(0).toInt() == 1;
        p.servico = pg.value(1).toString();
        p.pixTipo = pg.value(2).toString();
        p.pixChave = pg.value(3).toString();
        p.banco = pg.value(4).toString();
        p.agencia = pg.value(5).toString();
        p.conta = pg.value(6).toString();
        p.titular = pg.value(7).toString();
        p.titularDoc = pg.value(8).toString();
    }

    // Papéis guardados: os manuais, os registros e os do cadastro marcados à mão
    QSqlQuery pp;
    pp.setForwardOnly(true);
    if (!rodar(pp, QStringLiteral("SELECT papel, registro FROM pessoa_papeis WHERE id_pessoa = ?"), {id}))
        return falhar(pp.lastError().text());
    QSet<QString> guardados;
    QSet<QString> chavesManuais;
    for (const PapeisPessoa::Papel &p : PapeisPessoa::manuais())
        chavesManuais.insert(p.chave);
    while (pp.next()) {
        const QString papel = pp.value(0).toString();
        guardados.insert(papel);
        if (chavesManuais.contains(papel))
            f.papeis.manuais.insert(papel);
        if (papel == QLatin1String("corretor"))
            f.papeis.creci = pp.value(1).toString();
        else if (papel == QLatin1String("advogado"))
            f.papeis.oab = pp.value(1).toString();
    }
    f.papeis.cadastroAMao = guardados.contains(QStringLiteral("cadastro_manual"));
    if (f.papeis.cadastroAMao)
        for (const QString &chave : PapeisPessoa::chavesDoCadastro())
            f.papeis.cadastro << guardados.contains(chave);

    // Foto
    QSqlQuery pf;
    pf.setForwardOnly(true);
    if (!rodar(pf, QStringLiteral("SELECT foto_b64, mostrar_no_site FROM pessoa_foto WHERE id_pessoa = ?"), {id}))
        return falhar(pf.lastError().text());
    if (pf.next()) {
        f.foto.jpegBase64 = pf.value(0).toString();
        f.foto.noSite = pf.value(1).toInt() == 1;
    }

    if (ficha)
        *ficha = std::move(f);
    if (ativa)
        *ativa = estaAtiva;
    return true;
}

bool Pessoas::gravar(int idAtual, const Ficha &ficha, Gravacao *resultado, QString *erro)
{
    Gravacao local;
    Gravacao &r = resultado ? *resultado : local;
    r = Gravacao();
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, erro))
        return false;

    // A pessoa, os dados para pagar, os papéis e a foto vão juntos ou nada vai
    Transacao transacao;
    auto falhar = [erro](const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar (nada foi gravado):\n") + motivo;
        return false;
    };
    if (!transacao.ok())
        return falhar(transacao.erro());

    QString motivo;
    qint64 id = idAtual;
    if (idAtual > 0) {
        if (!Linha::atualizar(QStringLiteral("pessoas"), valoresDaPessoa(ficha.dados), QStringLiteral("id"), idAtual,
                              &motivo))
            return falhar(motivo);
    } else {
        id = 0;
        Linha::Valores v = valoresDaPessoa(ficha.dados);
        v.append({QStringLiteral("criado_em"), agora()});
        // Um id novo que não saiu (0 ou menos) é falha: inserir recusa e nada fica gravado
        if (!Linha::inserir(QStringLiteral("pessoas"), v, &id, &motivo) || id <= 0)
            return falhar(motivo);
    }

    QSqlQuery q;
    // Dados para pagar: toda gravação reescreve a linha, mesmo vazia
    const Pagamento &pg = ficha.pagamento;
    if (!rodar(q,
               QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico, pix_tipo, pix_chave, "
                              "banco, agencia, conta, titular, titular_doc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT(id_pessoa) DO UPDATE SET fornecedor = excluded.fornecedor, "
                              "servico = excluded.servico, pix_tipo = excluded.pix_tipo, "
                              "pix_chave = excluded.pix_chave, banco = excluded.banco, "
                              "agencia = excluded.agencia, conta = excluded.conta, "
                              "titular = excluded.titular, titular_doc = excluded.titular_doc"),
               {id, pg.fornecedor ? 1 : 0, texto(pg.servico), texto(pg.pixTipo), texto(pg.pixChave), texto(pg.banco),
                texto(pg.agencia), texto(pg.conta), texto(pg.titular), texto(pg.titularDoc)}))
        return falhar(q.lastError().text());

    // Papéis marcados à mão
    const Papeis &papeis = ficha.papeis;
    for (const PapeisPessoa::Papel &p : PapeisPessoa::manuais()) {
        bool ok = false;
        if (papeis.manuais.contains(p.chave)) {
            QVariant registro;
            if (p.chave == QLatin1String("corretor"))
                registro = texto(papeis.creci);
            else if (p.chave == QLatin1String("advogado"))
                registro = texto(papeis.oab);
            ok = rodar(q,
                       QStringLiteral("INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (?, ?, ?) "
                                      "ON CONFLICT(id_pessoa, papel) DO UPDATE SET registro = excluded.registro"),
                       {id, p.chave, registro});
        } else {
            ok = rodar(q, QStringLiteral("DELETE FROM pessoa_papeis WHERE id_pessoa = ? AND papel = ?"), {id, p.chave});
        }
        if (!ok)
            return falhar(q.lastError().text());
    }

    // Papéis do cadastro marcados à mão: o marcador e as chaves vão e voltam juntos
    if (!rodar(q,
               QStringLiteral("DELETE FROM pessoa_papeis WHERE id_pessoa = ? AND papel IN ('cadastro_manual', "
                              "'proprietario', 'inquilino', 'fiador', 'condomino', 'sindico')"),
               {id}))
        return falhar(q.lastError().text());
    if (papeis.cadastroAMao) {
        QStringList marcados{QStringLiteral("cadastro_manual")};
        const QStringList &chaves = PapeisPessoa::chavesDoCadastro();
        for (int i = 0; i < chaves.size() && i < papeis.cadastro.size(); ++i)
            if (papeis.cadastro.at(i))
                marcados << chaves.at(i);
        for (const QString &papel : marcados)
            if (!rodar(q,
                       QStringLiteral("INSERT OR REPLACE INTO pessoa_papeis (id_pessoa, papel, registro) "
                                      "VALUES (?, ?, '')"),
                       {id, papel}))
                return falhar(q.lastError().text());
    }

    // A foto só fica para corretor com foto; consentimento e data mudam só quando algo mudou
    bool fotoOk = true;
    const Foto &foto = ficha.foto;
    if (papeis.manuais.contains(QStringLiteral("corretor")) && !foto.jpegBase64.isEmpty())
        fotoOk = rodar(q,
                       QStringLiteral("INSERT INTO pessoa_foto (id_pessoa, foto_b64, mostrar_no_site, alterado_em) "
                                      "VALUES (?, ?, ?, ?) ON CONFLICT(id_pessoa) DO UPDATE SET "
                                      "foto_b64 = excluded.foto_b64, mostrar_no_site = excluded.mostrar_no_site, "
                                      "alterado_em = excluded.alterado_em "
                                      "WHERE pessoa_foto.foto_b64 IS NOT excluded.foto_b64 "
                                      "OR pessoa_foto.mostrar_no_site IS NOT excluded.mostrar_no_site"),
                       {id, foto.jpegBase64, foto.noSite ? 1 : 0, agora()});
    else
        fotoOk = rodar(q, QStringLiteral("DELETE FROM pessoa_foto WHERE id_pessoa = ?"), {id});
    if (!fotoOk)
        return falhar(q.lastError().text());
    if (!transacao.confirmar())
        return falhar(transacao.erro());
    r.id = int(id);
    return true;
}

// ---------------------------------------------------------------- listas

namespace {

// A primeira letra na expressão alfabética do banco: qualquer acento da tabela sai (maiúscula também).
// Todos são de dois bytes em UTF-8, 0xC3 e o segundo
char semAcentoPrimeira(uchar segundo)
{
    switch (segundo) {
    case 0xA1: case 0xA0: case 0xA2: case 0xA3: case 0x81: case 0x80: case 0x82: case 0x83: // áàâãÁÀÂÃ
        return 'a';
    case 0xA9: case 0xA8: case 0xAA: case 0x89: case 0x88: case 0x8A: // éèêÉÈÊ
        return 'e';
    case 0xAD: case 0x8D: // íÍ
        return 'i';
    case 0xB3: case 0xB2: case 0xB4: case 0xB5: case 0x93: case 0x92: case 0x94: case 0x95: // óòôõÓÒÔÕ
        return 'o';
    case 0xBA: case 0xBC: case 0x9A: case 0x9C: // úüÚÜ
        return 'u';
    case 0xA7: case 0x87: // çÇ
        return 'c';
    default:
        return 0;
    }
}

// O resto do nome: só estes minúsculos perdem o acento (áâãéêíóôõúç)
char semAcentoResto(uchar segundo)
{
    switch (segundo) {
    case 0xA1: case 0xA2: case 0xA3:
        return 'a';
    case 0xA9: case 0xAA:
        return 'e';
    case 0xAD:
        return 'i';
    case 0xB3: case 0xB4: case 0xB5:
        return 'o';
    case 0xBA:
        return 'u';
    case 0xA7:
        return 'c';
    default:
        return 0;
    }
}

// Quantos bytes tem o caractere UTF-8 que começa com b
int tamanhoUtf8(uchar b) { return b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1; }

} // namespace

QByteArray Pessoas::chaveAlfabetica(QByteArrayView nome)
{
    // A mesma conta de DbLocal::ordemAlfabetica, sobre os bytes UTF-8 como o SQLite os compara: TRIM
    // só tira espaços, LOWER só conhece as letras ASCII; a primeira letra perde qualquer acento da
    // tabela, o resto só os minúsculos; o nome guardado desempata
    const auto *d = reinterpret_cast<const uchar *>(nome.data());
    qsizetype ini = 0;
    qsizetype fim = nome.size();
    while (ini < fim && d[ini] == ' ')
        ++ini;
    while (fim > ini && d[fim - 1] == ' ')
        --fim;
    // Escrita direto no buffer: a chave nunca passa do nome aparado, dois zeros e o nome
    QByteArray chave(fim - ini + 2 + nome.size(), Qt::Uninitialized);
    char *o = chave.data();
    bool primeira = true;
    for (qsizetype i = ini; i < fim;) {
        const int n = int(std::min<qsizetype>(tamanhoUtf8(d[i]), fim - i));
        if (n == 1) {
            *o++ = char(d[i] >= 'A' && d[i] <= 'Z' ? d[i] + 32 : d[i]);
        } else if (const char base = n == 2 && d[i] == 0xC3
                                         ? (primeira ? semAcentoPrimeira(d[i + 1]) : semAcentoResto(d[i + 1]))
                                         : 0) {
            *o++ = base;
        } else {
            for (int k = 0; k < n; ++k)
                *o++ = char(d[i + k]);
        }
        i += n;
        if (primeira)
            *o++ = '\0';
        primeira = false;
    }
    if (primeira)
        *o++ = '\0';
    *o++ = '\0';
    for (qsizetype k = 0; k < nome.size(); ++k)
        *o++ = nome.data()[k];
    chave.truncate(o - chave.constData());
    return chave;
}

QByteArray Pessoas::chaveAlfabetica(const QString &nome) { return chaveAlfabetica(QByteArrayView(nome.toUtf8())); }

Pessoas::Condicao Pessoas::buscaDaLista(const QString &busca, bool naCidade)
{
    const QString t = busca.trimmed();
    if (t.isEmpty())
        return {};
    const QString digitos = OndrelDigitos::soDigitos(t);
    const QString padrao = QLatin1Char('%') + t + QLatin1Char('%');
    const QString padraoDigitos = digitos.isEmpty() ? QString(QChar(0x0001)) : QLatin1Char('%') + digitos + QLatin1Char('%');
    Condicao c;
    c.sql = QStringLiteral("(nome LIKE ? OR cpf_cnpj LIKE ? "
                           "OR REPLACE(REPLACE(REPLACE(REPLACE(cpf_cnpj, '.', ''), '-', ''), '/', ''), ' ', '') LIKE ? "
                           "OR REPLACE(REPLACE(REPLACE(REPLACE(celular, '(', ''), ')', ''), '-', ''), ' ', '') LIKE ? "
                           "OR email LIKE ?%1)")
                .arg(naCidade ? QStringLiteral(" OR cidade LIKE ?") : QString());
    c.valores = {padrao, padrao, padraoDigitos, padraoDigitos, padrao};
    if (naCidade)
        c.valores << padrao;
    return c;
}

Pessoas::Condicao Pessoas::buscaDoEscolhedor(const QString &busca)
{
    const QString t = busca.trimmed();
    if (t.isEmpty())
        return {};
    const QString digitos = OndrelDigitos::soDigitos(t);
    const QString padraoDigitos = digitos.isEmpty() ? QString(QChar(0x0001)) : QLatin1Char('%') + digitos + QLatin1Char('%');
    Condicao c;
    c.sql = QStringLiteral("(nome LIKE ? "
                           "OR REPLACE(REPLACE(REPLACE(cpf_cnpj, '.', ''), '-', ''), '/', '') LIKE ? "
                           "OR REPLACE(REPLACE(REPLACE(REPLACE(celular, '(', ''), ')', ''), '-', ''), ' ', '') LIKE ?)");
    c.valores = {QLatin1Char('%') + t + QLatin1Char('%'), padraoDigitos, padraoDigitos};
    return c;
}


QVector<Pessoas::ItemDaLista> Pessoas::lista(const QString &filtroPapel, bool comInativas, const QString &busca,
                                             bool buscaNaCidade, int coluna, bool decrescente)
{
    QStringList condicoes;
    if (!comInativas)
        condicoes << QStringLiteral("ativo = 1");
    const QString filtro = PapeisPessoa::condicaoDoFiltro(filtroPapel, true);
    if (!filtro.isEmpty())
        condicoes << filtro;
    const Condicao b = buscaDaLista(busca, buscaNaCidade);
    if (!b.sql.isEmpty())
        condicoes << b.sql;
    QString sql = QStringLiteral("SELECT id, nome, cpf_cnpj, celular, email, cidade, uf, ativo FROM pessoas");
    if (!condicoes.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));

    QVector<ItemDaLista> itens;
    LeituraDireta q(sql);
    if (!q.ok())
        return itens;
    for (int i = 0; i < b.valores.size(); ++i)
        q.ligar(i + 1, b.valores.at(i));
    while (q.proxima()) {
        ItemDaLista i;
        i.id = q.inteiro(0);
        i.nome = q.texto(1);
        i.chaveAlfabetica = chaveAlfabetica(q.bytes(1));
        i.cpfCnpj = q.texto(2);
        i.celular = q.texto(3);
        i.email = q.texto(4);
        i.cidade = q.texto(5).trimmed();
        const QString uf = q.texto(6).trimmed();
        if (!uf.isEmpty())
            i.cidade += QLatin1Char('/') + uf;
        i.ativo = q.inteiro(7) == 1;
        itens.append(std::move(i));
    }
    if (q.falhou())
        return {};

    QList<int> ids;
    ids.reserve(itens.size());
    for (const ItemDaLista &i : std::as_const(itens))
        ids << i.id;
    const QHash<int, QString> textos = PapeisPessoa::vinculos(ids);
    for (ItemDaLista &i : itens)
        i.vinculos = textos.value(i.id);

    if (coluna >= 0)
        ordenarParaATela(itens, coluna, decrescente);
    else
        std::sort(itens.begin(), itens.end(), [](const ItemDaLista &x, const ItemDaLista &y) {
            return x.chaveAlfabetica != y.chaveAlfabetica ? x.chaveAlfabetica < y.chaveAlfabetica : x.id < y.id;
        });
    return itens;
}

QByteArray Pessoas::chaveDeColacao(const QString &texto)
{
    // A ordem do português sem caixa (a de um colador pt-BR, força secundária, números como números):
    // primeiro brancos, pontuação e símbolos, depois os números pelo valor, depois as letras sem acento;
    // só no empate delas contam os acentos, letra a letra (sem acento antes).
    static const QString pontuacao = QStringLiteral("_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$");
    static const QHash<ushort, uchar> acentos = {{0x0301, 1}, {0x0300, 2}, {0x0306, 3}, {0x0302, 4}, {0x030C, 5},
                                                 {0x030A, 6}, {0x0308, 7}, {0x030B, 8}, {0x0303, 9}, {0x0307, 10},
                                                 {0x0327, 11}, {0x0328, 12}, {0x0304, 13}};
    // std::string: o acréscimo de um byte fica em linha (o de QByteArray é uma chamada a cada vez)
    thread_local std::string primaria;
    thread_local std::string secundaria;
    primaria.clear();
    secundaria.clear();
    const auto letra = [&](QChar base, const QString &marcas) {
        const QChar c = base.toCaseFolded();
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            primaria += '\x06';
            primaria += char(c.toLatin1());
        } else {
            primaria += '\x07';
            primaria += char(c.unicode() >> 8);
            primaria += char(c.unicode() & 0xFF);
        }
        for (const QChar m : marcas) {
            secundaria += '\x02';
            const uchar r = acentos.value(m.unicode(), 0);
            if (r) {
                secundaria += char(r);
            } else {
                secundaria += char(0x40 + (m.unicode() >> 8));
                secundaria += char(m.unicode() & 0xFF);
            }
        }
        secundaria += '\x01';
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const char16_t u = c.unicode();
        // O caso comum primeiro: letra ASCII sem acento
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
            primaria += '\x06';
            primaria += char(u | 0x20);
            secundaria += '\x01';
            continue;
        }
        if (u == ' ') {
            primaria += '\x02';
            continue;
        }
        if (c.isDigit() && u < 0x80) {
            qsizetype fim = i;
            while (fim < texto.size() && texto.at(fim).unicode() >= '0' && texto.at(fim).unicode() <= '9')
                ++fim;
            qsizetype ini = i;
            while (ini < fim - 1 && texto.at(ini) == QLatin1Char('0'))
                ++ini; // zeros à esquerda não contam
            primaria += '\x05';
            primaria += char(std::min<qsizetype>(fim - ini, 250));
            for (qsizetype k = ini; k < fim; ++k)
                primaria += char(texto.at(k).toLatin1());
            i = fim - 1;
        } else if (c.isSpace()) {
            primaria += '\x02';
        } else if (c.unicode() < 0x80 && c.isLetter()) {
            letra(c, QString());
        } else if (c.isLetter()) {
            // A letra com acento vira a letra e as suas marcas
            const QString d = c.decomposition();
            if (!d.isEmpty() && c.decompositionTag() == QChar::Canonical && d.at(0).isLetter())
                letra(d.at(0), d.mid(1));
            else
                letra(c, QString());
        } else if (c.category() == QChar::Mark_NonSpacing) {
            // Marca solta (texto já decomposto): vale para a letra anterior
            if (!secundaria.empty() && secundaria.back() == '\x01') {
                secundaria.pop_back();
                secundaria += '\x02';
                const uchar r = acentos.value(c.unicode(), 0);
                secundaria += r ? char(r) : char(0x7F);
                secundaria += '\x01';
            }
        } else {
            const qsizetype p = pontuacao.indexOf(c);
            if (p >= 0) {
                primaria += '\x03';
                primaria += char(p + 1);
            } else {
                primaria += '\x04';
                primaria += char(c.unicode() >> 8);
                primaria += char(c.unicode() & 0xFF);
            }
        }
    }
    primaria += '\x01';
    primaria += '\x00';
    primaria += secundaria;
    return QByteArray(primaria.data(), qsizetype(primaria.size()));
}

void Pessoas::ordenarParaATela(QVector<ItemDaLista> &itens, int coluna, bool decrescente)
{
    const auto chaveDaColuna = [coluna](const ItemDaLista &r) {
        switch (coluna) {
        case 1:
            return OndrelDigitos::soDigitos(r.cpfCnpj);
        case 2:
            return OndrelDigitos::soDigitos(r.celular);
        case 3:
            return r.email.trimmed();
        case 4:
            return r.cidade;
        case 5:
            return r.vinculos.trimmed();
        default:
            return r.nome.trimmed();
        }
    };
    // As chaves são calculadas uma vez por linha, não a cada comparação; uma ordenação só
    const qsizetype n = itens.size();
    struct Chaves
    {
        QByteArray coluna;
        QByteArray nome;
        bool vazia = false;
    };
    std::vector<Chaves> chaves(n);
    for (qsizetype i = 0; i < n; ++i) {
        const ItemDaLista &r = itens.at(i);
        const QString k = chaveDaColuna(r);
        Chaves &c = chaves[i];
        c.vazia = k.isEmpty();
        c.coluna = chaveDeColacao(k);
        c.nome = coluna == 0 && k.size() == r.nome.size() ? c.coluna : chaveDeColacao(r.nome);
        if (r.chaveAlfabetica.isEmpty())
            itens[i].chaveAlfabetica = chaveAlfabetica(r.nome);
    }
    std::vector<int> ordem(n);
    std::iota(ordem.begin(), ordem.end(), 0);
    std::sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        const Chaves &x = chaves[a];
        const Chaves &y = chaves[b];
        if (x.vazia != y.vazia)
            return !x.vazia; // quem não tem a chave vai para o fim, nos dois sentidos
        int c = x.vazia ? 0 : x.coluna.compare(y.coluna);
        if (c == 0)
            c = x.nome.compare(y.nome);
        if (c != 0)
            return decrescente ? c > 0 : c < 0;
        // O empate que sobra segue a ordem alfabética do banco, a mesma nos dois sentidos
        const ItemDaLista &p = itens.at(a);
        const ItemDaLista &q = itens.at(b);
        return p.chaveAlfabetica != q.chaveAlfabetica ? p.chaveAlfabetica < q.chaveAlfabetica : p.id < q.id;
    });
    QVector<ItemDaLista> r;
    r.reserve(n);
    for (int i : ordem)
        r.append(std::move(itens[i]));
    itens = std::move(r);
}

QVector<Pessoas::ItemDoEscolhedor> Pessoas::paraEscolher(const QString &busca, int deixarDeFora,
                                                         const QString &papelDesejado)
{
    QVector<ItemDoEscolhedor> itens;
    // Quem tem o papel: um conjunto lido de uma vez, em vez de uma subconsulta por pessoa
    QSet<int> comPapel;
    if (!papelDesejado.isEmpty()) {
        QSqlQuery p;
        p.setForwardOnly(true);
        if (!rodar(p, QStringLiteral("SELECT id_pessoa FROM pessoa_papeis WHERE papel = ?"), {papelDesejado}))
            return itens;
        while (p.next())
            comPapel.insert(p.value(0).toInt());
    }
    const Condicao b = buscaDoEscolhedor(busca);
    QString sql = QStringLiteral("SELECT id, nome, cpf_cnpj, celular FROM pessoas WHERE ativo = 1 AND id <> ?");
    if (!b.sql.isEmpty())
        sql += QStringLiteral(" AND ") + b.sql;
    LeituraDireta q(sql);
    if (!q.ok())
        return itens;
    q.ligar(1, qint64(deixarDeFora));
    for (int i = 0; i < b.valores.size(); ++i)
        q.ligar(i + 2, b.valores.at(i));
    // Os do papel primeiro; dentro de cada grupo a ordem alfabética
    std::vector<QByteArray> chaves;
    while (q.proxima()) {
        ItemDoEscolhedor i;
        i.id = q.inteiro(0);
        i.nome = q.texto(1);
        i.cpfCnpj = q.texto(2);
        i.celular = q.texto(3);
        i.temPapel = comPapel.contains(i.id);
        chaves.push_back(chaveAlfabetica(q.bytes(1)));
        itens.append(std::move(i));
    }
    if (q.falhou())
        return {};
    std::vector<int> ordem(itens.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::sort(ordem.begin(), ordem.end(), [&](int x, int y) {
        if (itens[x].temPapel != itens[y].temPapel)
            return itens[x].temPapel;
        return chaves[x] != chaves[y] ? chaves[x] < chaves[y] : itens[x].id < itens[y].id;
    });
    QVector<ItemDoEscolhedor> r;
    r.reserve(itens.size());
    for (int i : ordem)
        r.append(std::move(itens[i]));
    return r;
}

QString Pessoas::nomeComDocumento(int idPessoa)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!rodar(q, QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id = ?"), {idPessoa})
        || !q.next())
        return QString();
    const QString nome = q.value(0).toString();
    const QString doc = q.value(1).toString();
    if (doc.isEmpty())
        return nome;
    return QStringLiteral("%1 (%2 %3)")
        .arg(nome, q.value(2).toString() == QLatin1String("PJ") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), doc);
}

int Pessoas::contratoAtivoComoInquilina(int idPessoa)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!rodar(q,
               QStringLiteral("SELECT c.id FROM contratos c JOIN contrato_pessoas cp ON cp.id_contrato = c.id "
                              "WHERE c.situacao = 'ativo' AND cp.id_pessoa = ? AND cp.papel = 'locatario' LIMIT 1"),
               {idPessoa})
        || !q.next())
        return 0;
    return q.value(0).toInt();
}

QString Pessoas::nomeComOMesmoDocumento(const QString &documento, int idAtual)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome FROM pessoas WHERE cpf_cnpj = ? AND id <> ? ORDER BY id LIMIT 1"));
    q.addBindValue(documento);
    q.addBindValue(idAtual);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

bool Pessoas::definirAtiva(int idPessoa, bool ativa, QString *erro)
{
    // Inativar é como excluir (tira da lista); reativar é só uma alteração
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), ativa ? 2 : 3, erro))
        return false;
    QSqlQuery q;
    if (!rodar(q, QStringLiteral("UPDATE pessoas SET ativo = ? WHERE id = ?"), {ativa ? 1 : 0, idPessoa})) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar:\n") + q.lastError().text();
        return false;
    }
    return true;
}

bool Pessoas::excluir(int idPessoa, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 3, erro))
        return false;
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível apagar a pessoa:\n") + t.erro();
        return false;
    }
    const QString motivo = PapeisPessoa::motivoParaNaoExcluir(idPessoa);
    if (!motivo.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Esta pessoa não pode ser apagada: ") + motivo + QLatin1Char('.');
        return false;
    }
    QSqlQuery q;
    for (const char *sql : {"DELETE FROM pessoas WHERE id = ?", "DELETE FROM pessoas_pagamento WHERE id_pessoa = ?",
                            "DELETE FROM pessoa_papeis WHERE id_pessoa = ?",
                            "DELETE FROM pessoa_foto WHERE id_pessoa = ?"}) {
        if (!rodar(q, QString::fromLatin1(sql), {idPessoa})) {
            const QString motivoFalha = q.lastError().text();
            t.desfazer();
            if (erro)
                *erro = QStringLiteral("Não foi possível apagar a pessoa (nada foi apagado):\n") + motivoFalha;
            return false;
        }
    }
    if (!t.confirmar()) {
        const QString motivoFalha = t.erro();
        t.desfazer();
        if (erro)
            *erro = QStringLiteral("Não foi possível apagar a pessoa (nada foi apagado):\n") + motivoFalha;
        return false;
    }
    return true;
}

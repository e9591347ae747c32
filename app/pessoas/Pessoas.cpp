#include "pessoas/Pessoas.h"
#include "comum/digitos/OndrelDigitos.h"

#include "banco/DbLocal.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "pessoas/PapeisPessoa.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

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

} // namespace

bool Pessoas::gravar(int idAtual, const QMap<QString, QString> &valores, Gravacao *resultado, QString *erro)
{
    Gravacao local;
    Gravacao &r = resultado ? *resultado : local;
    r = Gravacao();
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, erro))
        return false;

    QMap<QString, QString> pessoa;
    QMap<QString, QString> pagamento;
    QMap<QString, QString> papeis;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        if (it.key().startsWith(QLatin1Char('#')))
            pagamento.insert(it.key().mid(1), it.value());
        else if (it.key().startsWith(QLatin1Char('@')))
            papeis.insert(it.key().mid(1), it.value());
        else
            pessoa.insert(it.key(), it.value());
    }

    // Empresa não tem nascimento, estado civil, profissão nem nacionalidade
    if (pessoa.value(QStringLiteral("tipo_pessoa")) == QLatin1String("PJ"))
        for (const char *coluna : {"nascimento", "estado_civil", "profissao", "nacionalidade"})
            pessoa.insert(QString::fromLatin1(coluna), QString());
    const QString nascimento = pessoa.value(QStringLiteral("nascimento"));
    if (!nascimento.isEmpty())
        pessoa.insert(QStringLiteral("nascimento"), texto(Fmt::dataBrParaSql(nascimento)));

    // A linha da pessoa: colunas na ordem das chaves
    QStringList colunas;
    QVariantList valoresPessoa;
    for (auto it = pessoa.cbegin(); it != pessoa.cend(); ++it) {
        colunas << it.key();
        valoresPessoa << texto(it.value());
    }
    // A pessoa, os dados para pagar, os papéis e a foto vão juntos ou nada vai
    Transacao transacao;
    auto falhar = [erro](const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar (nada foi gravado):\n") + motivo;
        return false;
    };
    if (!transacao.ok())
        return falhar(transacao.erro());

    QSqlQuery q;
    int id = idAtual;
    bool ok = false;
    if (idAtual > 0) {
        QStringList sets;
        for (const QString &c : colunas)
            sets << c + QStringLiteral(" = ?");
        valoresPessoa << idAtual;
        ok = rodar(q, QStringLiteral("UPDATE pessoas SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))),
                   valoresPessoa);
    } else {
        id = int(DbLocal::novoId(QStringLiteral("pessoas")));
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i)
            marcas << QStringLiteral("?");
        valoresPessoa.prepend(id);
        valoresPessoa << agora();
        ok = id > 0
             && rodar(q,
                      QStringLiteral("INSERT INTO pessoas (id, %1, criado_em) VALUES (?, %2, ?)")
                          .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                      valoresPessoa);
    }
    if (!ok)
        return falhar(q.lastError().text());

    // Dados para pagar: toda gravação reescreve a linha, mesmo vazia
    if (!rodar(q,
               QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico, pix_tipo, pix_chave, "
                              "banco, agencia, conta, titular, titular_doc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT(id_pessoa) DO UPDATE SET fornecedor = excluded.fornecedor, "
                              "servico = excluded.servico, pix_tipo = excluded.pix_tipo, "
                              "pix_chave = excluded.pix_chave, banco = excluded.banco, "
                              "agencia = excluded.agencia, conta = excluded.conta, "
                              "titular = excluded.titular, titular_doc = excluded.titular_doc"),
               {id, pagamento.value(QStringLiteral("fornecedor")).toInt(),
                texto(pagamento.value(QStringLiteral("servico"))), texto(pagamento.value(QStringLiteral("pix_tipo"))),
                texto(pagamento.value(QStringLiteral("pix_chave"))), texto(pagamento.value(QStringLiteral("banco"))),
                texto(pagamento.value(QStringLiteral("agencia"))), texto(pagamento.value(QStringLiteral("conta"))),
                texto(pagamento.value(QStringLiteral("titular"))),
                texto(pagamento.value(QStringLiteral("titular_doc")))}))
        return falhar(q.lastError().text());

    // Papéis marcados à mão
    bool papeisOk = true;
    QString erroPapeis;
    auto conferir = [&]() {
        if (!papeisOk && erroPapeis.isEmpty())
            erroPapeis = q.lastError().text();
    };
    for (const PapeisPessoa::Papel &p : PapeisPessoa::manuais()) {
        if (papeis.value(p.chave) == QLatin1String("1")) {
            QVariant registro;
            if (p.chave == QLatin1String("corretor"))
                registro = texto(papeis.value(QStringLiteral("creci")));
            else if (p.chave == QLatin1String("advogado"))
                registro = texto(papeis.value(QStringLiteral("oab")));
            papeisOk &= rodar(q,
                              QStringLiteral("INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (?, ?, ?) "
                                             "ON CONFLICT(id_pessoa, papel) DO UPDATE SET registro = excluded.registro"),
                              {id, p.chave, registro});
        } else {
            papeisOk &= rodar(q, QStringLiteral("DELETE FROM pessoa_papeis WHERE id_pessoa = ? AND papel = ?"),
                              {id, p.chave});
        }
        conferir();
    }

    // Papéis do cadastro marcados à mão: o marcador e as chaves vão e voltam juntos
    papeisOk &= rodar(q,
                      QStringLiteral("DELETE FROM pessoa_papeis WHERE id_pessoa = ? AND papel IN ('cadastro_manual', "
                                     "'proprietario', 'inquilino', 'fiador', 'condomino', 'sindico')"),
                      {id});
    conferir();
    const QString cadastro = papeis.value(QStringLiteral("cadastro"));
    if (cadastro.startsWith(QLatin1Char('M'))) {
        QStringList marcados{QStringLiteral("cadastro_manual")};
        const QStringList &chaves = PapeisPessoa::chavesDoCadastro();
        for (int i = 0; i < chaves.size() && i + 1 < cadastro.size(); ++i)
            if (cadastro.at(i + 1) == QLatin1Char('1'))
                marcados << chaves.at(i);
        for (const QString &papel : marcados)
            papeisOk &= rodar(q,
                              QStringLiteral("INSERT OR REPLACE INTO pessoa_papeis (id_pessoa, papel, registro) "
                                             "VALUES (?, ?, '')"),
                              {id, papel});
        conferir();
    }
    if (!papeisOk)
        return falhar(erroPapeis);

    // A foto só fica para corretor com foto; consentimento e data mudam só quando algo mudou
    bool fotoOk = true;
    const QString foto = papeis.value(QStringLiteral("foto"));
    if (papeis.value(QStringLiteral("corretor")) == QLatin1String("1") && !foto.isEmpty())
        fotoOk = rodar(q,
                       QStringLiteral("INSERT INTO pessoa_foto (id_pessoa, foto_b64, mostrar_no_site, alterado_em) "
                                      "VALUES (?, ?, ?, ?) ON CONFLICT(id_pessoa) DO UPDATE SET "
                                      "foto_b64 = excluded.foto_b64, mostrar_no_site = excluded.mostrar_no_site, "
                                      "alterado_em = excluded.alterado_em "
                                      "WHERE pessoa_foto.foto_b64 IS NOT excluded.foto_b64 "
                                      "OR pessoa_foto.mostrar_no_site IS NOT excluded.mostrar_no_site"),
                       {id, foto, papeis.value(QStringLiteral("foto_no_site")).toInt(), agora()});
    else
        fotoOk = rodar(q, QStringLiteral("DELETE FROM pessoa_foto WHERE id_pessoa = ?"), {id});
    if (!fotoOk)
        return falhar(q.lastError().text());
    if (!transacao.confirmar())
        return falhar(transacao.erro());
    r.id = id;
    return true;
}

QSqlQuery Pessoas::consultaDaLista(const QString &colunas, const QString &filtroPapel, bool comInativas,
                                   const QString &busca, bool buscaNaCidade)
{
    const QString texto = busca.trimmed();
    const QString digitos = OndrelDigitos::soDigitos(texto);

    QStringList condicoes;
    if (!comInativas)
        condicoes << QStringLiteral("ativo = 1");
    const QString filtro = PapeisPessoa::condicaoDoFiltro(filtroPapel, true);
    if (!filtro.isEmpty())
        condicoes << filtro;
    if (!texto.isEmpty())
        condicoes << QStringLiteral("(nome LIKE ? OR cpf_cnpj LIKE ? "
                                    "OR REPLACE(REPLACE(REPLACE(REPLACE(cpf_cnpj, '.', ''), '-', ''), '/', ''), ' ', '') LIKE ? "
                                    "OR REPLACE(REPLACE(REPLACE(REPLACE(celular, '(', ''), ')', ''), '-', ''), ' ', '') LIKE ? "
                                    "OR email LIKE ?%1)")
                         .arg(buscaNaCidade ? QStringLiteral(" OR cidade LIKE ?") : QString());
    QString sql = QStringLiteral("SELECT %1 FROM pessoas").arg(colunas);
    if (!condicoes.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + DbLocal::ordemAlfabetica(QStringLiteral("nome"));

    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sql);
    if (!texto.isEmpty()) {
        const QString padrao = QLatin1Char('%') + texto + QLatin1Char('%');
        // Sem dígitos na busca, as colunas de dígitos não casam com nada
        const QString padraoDigitos =
            digitos.isEmpty() ? QString(QChar(0x0001)) : QLatin1Char('%') + digitos + QLatin1Char('%');
        for (const QString &v : {padrao, padrao, padraoDigitos, padraoDigitos, padrao})
            q.addBindValue(v);
        if (buscaNaCidade)
            q.addBindValue(padrao);
    }
    q.exec();
    return q;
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

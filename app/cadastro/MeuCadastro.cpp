#include "cadastro/MeuCadastro.h"

#include "comuns/Fmt.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
const char *const kColunas = "id, tipo_pessoa, nome, cpf_cnpj, creci, telefone, celular, email, cep, endereco, nr, "
                             "complemento, bairro, cidade, uf, logotipo, id_sistema, inicio_uso";
}

QStringList MeuCadastro::colunasDoEndereco()
{
    return {QStringLiteral("cep"),         QStringLiteral("endereco"), QStringLiteral("nr"),
            QStringLiteral("complemento"), QStringLiteral("bairro"),   QStringLiteral("cidade"),
            QStringLiteral("uf")};
}

MeuCadastro::Dados MeuCadastro::carregar()
{
    Dados d;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT %1 FROM meu_cadastro ORDER BY id LIMIT 1").arg(QLatin1String(kColunas)))
        || !q.next())
        return d;
    d.id = q.value(0).toLongLong();
    d.tipoPessoa = q.value(1).toString() == QLatin1String("PJ") ? QStringLiteral("PJ") : QStringLiteral("PF");
    d.nome = q.value(2).toString();
    d.cpfCnpj = q.value(3).toString();
    d.creci = q.value(4).toString();
    d.telefone = q.value(5).toString();
    d.celular = q.value(6).toString();
    d.email = q.value(7).toString();
    const QStringList end = colunasDoEndereco();
    for (int i = 0; i < end.size(); ++i)
        d.endereco.insert(end.at(i), q.value(8 + i).toString());
    d.logotipo = q.value(15).toString();
    d.idSistema = q.value(16).toString().trimmed();
    d.inicioUso = q.value(17).toString();
    return d;
}

MeuCadastro::Campo MeuCadastro::conferir(const Dados &dados, QString *erro)
{
    auto falha = [erro](Campo campo, const QString &texto) {
        if (erro)
            *erro = texto;
        return campo;
    };
    if (dados.nome.trimmed().isEmpty())
        return falha(Campo::Nome, QStringLiteral("Preencha o nome da imobiliária."));
    const QString doc = dados.cpfCnpj.trimmed();
    if (!doc.isEmpty()) {
        if (dados.tipoPessoa == QLatin1String("PJ") && !Fmt::validarCnpj(doc))
            return falha(Campo::CpfCnpj, QStringLiteral("CNPJ Inválido !"));
        if (dados.tipoPessoa != QLatin1String("PJ") && !Fmt::validarCpf(doc))
            return falha(Campo::CpfCnpj, QStringLiteral("CPF Inválido !"));
    }
    if (!Fmt::validEmail(dados.email.trimmed()))
        return falha(Campo::Email, QStringLiteral("E-mail Inválido !"));
    return Campo::Nenhum;
}

bool MeuCadastro::gravar(Dados &dados, QString *erro)
{
    // A imobiliária é a linha de menor id na hora de gravar (outra pode ter chegado pela rede).
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT MIN(id) FROM meu_cadastro"))) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    dados.id = q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
    if (dados.id <= 0) {
        q.prepare(QStringLiteral("INSERT INTO meu_cadastro (inicio_uso) VALUES (?)"));
        q.addBindValue(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        if (!q.exec()) {
            if (erro)
                *erro = q.lastError().text();
            return false;
        }
        dados.id = q.lastInsertId().toLongLong();
        dados.inicioUso = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }

    q.prepare(QStringLiteral("UPDATE meu_cadastro SET tipo_pessoa = ?, nome = ?, cpf_cnpj = ?, creci = ?, telefone = ?, "
                             "celular = ?, email = ?, cep = ?, endereco = ?, nr = ?, complemento = ?, bairro = ?, "
                             "cidade = ?, uf = ?, id_sistema = ? WHERE id = ?"));
    q.addBindValue(dados.tipoPessoa == QLatin1String("PJ") ? QStringLiteral("PJ") : QStringLiteral("PF"));
    q.addBindValue(dados.nome.trimmed());
    q.addBindValue(dados.cpfCnpj.trimmed());
    q.addBindValue(dados.creci.trimmed());
    q.addBindValue(dados.telefone.trimmed());
    q.addBindValue(dados.celular.trimmed());
    q.addBindValue(dados.email.trimmed());
    for (const QString &coluna : colunasDoEndereco())
        q.addBindValue(dados.endereco.value(coluna).trimmed());
    q.addBindValue(dados.idSistema.trimmed());
    q.addBindValue(dados.id);
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (erro)
            *erro = q.lastError().isValid() && !q.lastError().text().isEmpty()
                        ? q.lastError().text()
                        : QStringLiteral("A linha do cadastro da imobiliária não foi encontrada.");
        return false;
    }
    return true;
}

bool MeuCadastro::gravarToken(qint64 id, const QString &token, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = ?"));
    q.addBindValue(token.trimmed());
    q.addBindValue(id);
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (erro)
            *erro = QStringLiteral("Não foi possível guardar o token.");
        return false;
    }
    return true;
}

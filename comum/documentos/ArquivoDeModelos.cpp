#include "comum/documentos/ArquivoDeModelos.h"

#include "comum/documentos/ModelosDocumento.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Texto nulo viraria NULL, que as colunas NOT NULL recusam (produto sem contextos)
QString naoNulo(const QString &texto) { return texto.isNull() ? QStringLiteral("") : texto; }

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// O id da linha inserida: o do produto quando ele dá ids, senão o que o SQLite escolheu
int idInserido(const QVariant &idDado, const QSqlQuery &q)
{
    return idDado.isNull() ? q.lastInsertId().toInt() : idDado.toInt();
}

// A guarda do produto vale aqui, não só nos botões do editor; sem guarda dada, a resposta é não (uma guarda
// esquecida na configuração não pode deixar qualquer usuário mudar ou apagar os modelos)
bool permitido(int nivelMinimo, QString *erro)
{
    const auto &pode = ModelosDocumento::produto().podeMudarModelos;
    if (pode)
        return pode(nivelMinimo, erro);
    if (erro)
        *erro = QStringLiteral("Este programa não disse quem pode mudar os modelos de documento; nada foi %1.")
                    .arg(nivelMinimo >= 3 ? QStringLiteral("excluído") : QStringLiteral("gravado"));
    return false;
}
} // namespace

namespace ArquivoDeModelos {

bool ler(int id, Linha *linha)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome, contexto, html FROM documento_modelos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    if (linha)
        *linha = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return true;
}

int criar(const QString &nome, const QString &contexto, QString *erro)
{
    if (!permitido(2, erro))
        return 0;
    const QVariant id = ModelosDocumento::idNovo(QStringLiteral("documento_modelos"));
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO documento_modelos (id, nome, contexto, html, criado_em, atualizado_em) "
                             "VALUES (?, ?, ?, '', ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(naoNulo(nome));
    q.addBindValue(naoNulo(contexto));
    q.addBindValue(agora());
    q.addBindValue(agora());
    if (!q.exec()) {
        if (erro)
            *erro = ModelosDocumento::textoDoErro(q.lastError());
        return 0;
    }
    return idInserido(id, q);
}

int duplicar(int id, QString *erro)
{
    if (!permitido(2, erro))
        return 0;
    const QVariant novo = ModelosDocumento::idNovo(QStringLiteral("documento_modelos"));
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO documento_modelos (id, nome, contexto, html, criado_em, atualizado_em) "
                             "SELECT ?, nome || ' (cópia)', contexto, html, ?, ? FROM documento_modelos WHERE id = ?"));
    q.addBindValue(novo);
    q.addBindValue(agora());
    q.addBindValue(agora());
    q.addBindValue(id);
    if (!q.exec()) {
        if (erro)
            *erro = ModelosDocumento::textoDoErro(q.lastError());
        return 0;
    }
    // O original sumiu (apagado noutro computador): nada foi copiado
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("O modelo não existe mais.");
        return 0;
    }
    return idInserido(novo, q);
}

bool salvar(int id, const QString &nome, const QString &contexto, const QString &html, QString *erro)
{
    if (!permitido(2, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE documento_modelos SET nome = ?, contexto = ?, html = ?, atualizado_em = ? WHERE id = ?"));
    q.addBindValue(naoNulo(nome));
    q.addBindValue(naoNulo(contexto));
    q.addBindValue(html);
    q.addBindValue(agora());
    q.addBindValue(id);
    if (!q.exec()) {
        if (erro)
            *erro = ModelosDocumento::textoDoErro(q.lastError());
        return false;
    }
    // Apagado noutro computador: nada foi gravado, e isso não pode passar por sucesso
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("O modelo não existe mais.");
        return false;
    }
    return true;
}

bool excluir(int id, QString *erro)
{
    if (!permitido(3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM documento_modelos WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec())
        return true;
    if (erro)
        *erro = ModelosDocumento::textoDoErro(q.lastError());
    return false;
}

} // namespace ArquivoDeModelos

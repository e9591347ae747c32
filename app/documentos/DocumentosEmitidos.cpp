/*
 * Writes, lists, reads and deletes the files kept whole in the documentos_emitidos table. The two
 * listings bring no bytes, so a caller lists first and then fetches one file by its id through
 * ler. The functions share nothing in memory: each runs its own query, and a failure comes back as
 * 0, false or an empty list, with the reason in *erro where there is such a parameter.
 */
#include "documentos/DocumentosEmitidos.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "comum/documentos/ModelosDocumento.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// The name and the content are checked before novoId, so a file that would be refused takes no
// number.
qint64 DocumentosEmitidos::gravar(const QString &contexto, qint64 idRegistro, const QString &nomeArquivo,
                                  const QByteArray &conteudo, QString *erro)
{
    const QString nome = ModelosDocumento::nomeSeguro(nomeArquivo);
    if (nome.isEmpty() || conteudo.isEmpty()) {
        if (erro)
            *erro = nome.isEmpty() ? QStringLiteral("O documento não tem nome de arquivo.")
                                   : QStringLiteral("O documento está vazio.");
        return 0;
    }
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("documentos_emitidos"), &erroId);
    if (id <= 0) {
        if (erro)
            *erro = erroId.isEmpty() ? QStringLiteral("Não foi possível reservar o número do documento.") : erroId;
        return 0;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, conteudo, "
                             "criado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(contexto);
    q.addBindValue(idRegistro);
    q.addBindValue(nome);
    q.addBindValue(qint64(conteudo.size()));
    q.addBindValue(conteudo);
    // Text with the widest unit first, for example 2025-03-09 14:05:00, so sorting the texts sorts
    // the times.
    q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!q.exec() || q.numRowsAffected() != 1) {
        // Um gatilho que descarta a linha não dá erro nenhum: ainda assim nada foi guardado
        if (erro) {
            *erro = ErroDoBanco::texto(q.lastError());
            // When the insert ran but touched no row there is no database error to quote, hence
            // the fixed sentence.
            if (erro->trimmed().isEmpty())
                *erro = QStringLiteral("O banco não gravou o documento.");
        }
        return 0;
    }
    return id;
}

QList<DocumentosEmitidos::Linha> DocumentosEmitidos::listar(const QString &contexto)
{
    QList<Linha> linhas;
    QSqlQuery q;
    q.setForwardOnly(true);
    // The same value is bound twice: the first mark can switch the filter off, the second compares
    // it with the column.
    q.prepare(QStringLiteral("SELECT id, criado_em, nome_arquivo, contexto FROM documentos_emitidos "
                             "WHERE ? = '' OR contexto = ? ORDER BY id DESC"));
    q.addBindValue(contexto);
    q.addBindValue(contexto);
    if (!q.exec())
        return linhas;
    while (q.next())
        linhas.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return linhas;
}

// If document 7 was sent in requests 3 and 5, and request 5 produced signed copy 9, the subquery
// yields (7, 5) and (9, 5), so both rows show request 5. The <> 0 leaves out requests that have no
// signed copy.
QList<DocumentosEmitidos::LinhaDaTela> DocumentosEmitidos::listarParaATela(const QString &contexto)
{
    // O último pedido de cada documento, como Assinatura::situacaoDoDocumento o acha: o maior id entre
    // os pedidos em que ele é o enviado ou a cópia assinada. conteudo fica de fora: são megabytes.
    LeituraDireta q(QStringLiteral(
        "SELECT d.id, d.criado_em, d.nome_arquivo, d.contexto, a.id, a.situacao, a.assinados, a.total, a.teste "
        "FROM documentos_emitidos d "
        "LEFT JOIN (SELECT doc, MAX(id) AS ultimo FROM ("
        "SELECT id_documento AS doc, id FROM assinaturas "
        "UNION ALL SELECT id_documento_assinado, id FROM assinaturas WHERE id_documento_assinado <> 0"
        ") GROUP BY doc) u ON u.doc = d.id "
        "LEFT JOIN assinaturas a ON a.id = u.ultimo "
        "WHERE ? = '' OR d.contexto = ? ORDER BY d.id DESC"));
    // Parameters count from 1 here, while the columns read below count from 0.
    q.ligar(1, contexto);
    q.ligar(2, contexto);
    QList<LinhaDaTela> linhas;
    while (q.proxima()) {
        LinhaDaTela l;
        l.id = q.inteiro(0);
        l.criadoEm = q.texto(1);
        l.nomeArquivo = q.texto(2);
        l.contexto = q.textoRepetido(3);
        // Column 4 is a.id, null when the left join found no request; the signature fields then
        // keep the defaults of LinhaDaTela.
        if (!q.nulo(4)) {
            l.idAssinatura = q.inteiro(4);
            l.situacao = q.textoRepetido(5);
            l.assinados = int(q.inteiro(6));
            l.total = int(q.inteiro(7));
            l.teste = q.inteiro(8) != 0;
        }
        linhas.append(std::move(l));
    }
    // Rows read before a failure are dropped, so a cut list is not shown as if it were whole.
    if (q.falhou())
        return {};
    return linhas;
}

bool DocumentosEmitidos::haAssinaturaAguardando()
{
    QSqlQuery q;
    // One row is enough to answer, and a query that fails counts as nothing waiting.
    return q.exec(QStringLiteral("SELECT 1 FROM assinaturas WHERE situacao = 'aguardando' LIMIT 1")) && q.next();
}

bool DocumentosEmitidos::ler(qint64 id, QString *nomeArquivo, QByteArray *conteudo)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome_arquivo, conteudo FROM documentos_emitidos WHERE id = ?"));
    q.addBindValue(id);
    // True only says that the row exists; the caller has to test the bytes for emptiness itself.
    if (!q.exec() || !q.next())
        return false;
    if (nomeArquivo)
        *nomeArquivo = q.value(0).toString();
    if (conteudo)
        *conteudo = q.value(1).toByteArray();
    return true;
}

bool DocumentosEmitidos::excluir(qint64 id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("documentos"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM documentos_emitidos WHERE id = ?"));
    q.addBindValue(id);
    // Only a failed statement gives false: deleting an id that is already gone still returns true.
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

/*
 * Reads and writes the credit settings and the history of credit checks in the database. gravar
 * compresses the raw answer to text and stores it beside the record; carregar brings both back,
 * while consultasDaPessoa reads the records without the answers. The three share one column list,
 * whose order lerConsulta depends on. Access to the history requires a level in "credito", and
 * saving the settings requires one in "configuracoes".
 */
#include "credito/ConsultaCreditoBanco.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "comuns/Compactado.h"
#include "usuarios/Usuarios.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ConsultaCredito {

namespace {

// The order is a contract: lerConsulta reads these 13 columns by position, 0 to 12, and gravar
// binds its values in the same sequence. resposta_gz_b64 is appended after them, at position 13. A
// new column has to be placed in all of these spots together.
const char *const kColunas = "id, id_pessoa, fonte, documento, tipo, produto, ambiente, protocolo, restricao, "
                             "autorizacao_data, autorizacao_forma, usuario, consultado_em";

// Uma resposta guardada nunca passa disso: um tamanho declarado maior é dado estragado, e não se reserva
// memória para ele
constexpr quint32 kMaiorResposta = 16u * 1024u * 1024u;

} // namespace

QString codificarResposta(const QByteArray &resposta)
{
    // qCompress puts the original length in 4 bytes, high byte first, ahead of the zlib data.
    // Base64 then makes it plain ASCII, so it fits a text column unchanged.
    return QString::fromLatin1(qCompress(resposta, 9).toBase64());
}

QByteArray decodificarResposta(const QString &texto)
{
    // Leitura tolerante: o que não é do alfabeto do Base64 é pulado
    const QByteArray comprimido = QByteArray::fromBase64(texto.toLatin1());
    // Fewer than 4 bytes cannot hold the length prefix read below.
    if (comprimido.size() < 4)
        return QByteArray();
    const auto *p = reinterpret_cast<const uchar *>(comprimido.constData());
    // Rebuilds the declared length from the high byte down: the bytes 0, 0, 1, 44 give 1 * 256 +
    // 44 = 300. The casts keep the top byte from being shifted into a sign bit.
    const quint32 tamanho = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    if (tamanho > kMaiorResposta)
        return QByteArray();
    if (tamanho == 0)
        return QByteArray();
    // O texto vem do banco (e da rede): nada é reservado pelo tamanho que ele declara
    QByteArray resposta;
    // The limit is passed on as well, because the declared length was checked but the real content
    // may not match it.
    if (!Compactado::abrir(comprimido, kMaiorResposta, &resposta))
        return QByteArray();
    return resposta;
}

Config config()
{
    Config c;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT operador, produto_pf, produto_pj, ambiente FROM credito_config WHERE id = 1")) || !q.next())
        return c;
    c.operador = q.value(0).toString();
    c.produtoPf = q.value(1).toString();
    c.produtoPj = q.value(2).toString();
    // Whatever is not exactly "treinamento" is read as "producao", including an empty or unknown
    // value.
    c.ambiente = q.value(3).toString() == QLatin1String("treinamento") ? QStringLiteral("treinamento") : QStringLiteral("producao");
    return c;
}

bool salvarConfig(const Config &c, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, erro))
        return false;
    QSqlQuery q;
    // The fixed id 1 turns the second and later saves into an update of the same row, so the table
    // keeps a single configuration.
    q.prepare(QStringLiteral("INSERT INTO credito_config (id, operador, produto_pf, produto_pj, ambiente, alterado_em) "
                             "VALUES (1, ?, ?, ?, ?, datetime('now','localtime')) "
                             "ON CONFLICT(id) DO UPDATE SET operador = excluded.operador, produto_pf = excluded.produto_pf, "
                             "produto_pj = excluded.produto_pj, ambiente = excluded.ambiente, alterado_em = excluded.alterado_em"));
    q.addBindValue(c.operador.trimmed());
    q.addBindValue(c.produtoPf.trimmed());
    q.addBindValue(c.produtoPj.trimmed());
    q.addBindValue(c.ambiente);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

qint64 gravar(const Consulta &c, const QByteArray &resposta, QString *erro)
{
    // Uma consulta nova pede o nível de alterar em credito, como o botão que a faz
    if (!Usuarios::exigirNivel(QStringLiteral("credito"), 2, erro))
        return 0;
    // The id error gets its own variable because the failure is handled further down, together
    // with that of the INSERT.
    QString erroDoId;
    const qint64 id = DbLocal::novoId(QStringLiteral("credito_consultas"), &erroDoId);
    QSqlQuery q;
    // Fourteen marks: the 13 columns of kColunas, with the new id first, and then the compressed
    // answer.
    q.prepare(QStringLiteral("INSERT INTO credito_consultas (%1, resposta_gz_b64) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QLatin1String(kColunas)));
    q.addBindValue(id);
    q.addBindValue(c.idPessoa);
    q.addBindValue(c.fonte);
    q.addBindValue(c.documento);
    q.addBindValue(c.tipo);
    q.addBindValue(c.produto);
    q.addBindValue(c.ambiente);
    q.addBindValue(c.protocolo);
    q.addBindValue(c.restricao ? 1 : 0);
    q.addBindValue(c.autorizacaoData);
    q.addBindValue(c.autorizacaoForma);
    q.addBindValue(c.usuario);
    q.addBindValue(c.consultadoEm);
    q.addBindValue(codificarResposta(resposta));
    // An id of 0 or less stops the test before exec runs, so nothing is inserted; the message then
    // comes from the id and not from the query.
    if (id <= 0 || !q.exec()) {
        if (erro)
            *erro = id <= 0 ? erroDoId : ErroDoBanco::texto(q.lastError());
        return 0;
    }
    return id;
}

Consulta lerConsulta(const QSqlQuery &q)
{
    Consulta c;
    c.id = q.value(0).toLongLong();
    c.idPessoa = q.value(1).toInt();
    c.fonte = q.value(2).toString();
    c.documento = q.value(3).toString();
    c.tipo = q.value(4).toString();
    c.produto = q.value(5).toString();
    c.ambiente = q.value(6).toString();
    c.protocolo = q.value(7).toString();
    bool ok = false;
    // Only a value that converts to the number 1 counts as a restriction; text that is not a
    // number gives false.
    c.restricao = q.value(8).toInt(&ok) == 1 && ok;
    c.autorizacaoData = q.value(9).toString();
    c.autorizacaoForma = q.value(10).toString();
    c.usuario = q.value(11).toString();
    c.consultadoEm = q.value(12).toString();
    return c;
}

QList<Consulta> consultasDaPessoa(int idPessoa)
{
    QList<Consulta> lista;
    // Without the level the list is empty and no reason is given, so the caller sees the same as
    // for a person with no checks.
    if (!Usuarios::exigirNivel(QStringLiteral("credito"), 1))
        return lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM credito_consultas WHERE id_pessoa = ? ORDER BY consultado_em DESC, id DESC")
                  .arg(QLatin1String(kColunas)));
    q.addBindValue(idPessoa);
    if (!q.exec())
        return lista;
    while (q.next())
        lista << lerConsulta(q);
    return lista;
}

Consulta carregar(qint64 id, QByteArray *resposta)
{
    if (!Usuarios::exigirNivel(QStringLiteral("credito"), 1))
        return Consulta();
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, resposta_gz_b64 FROM credito_consultas WHERE id = ?").arg(QLatin1String(kColunas)));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return Consulta();
    // The answer is decoded only on request. If it cannot be decoded it comes back empty, and the
    // record is still returned.
    if (resposta)
        *resposta = decodificarResposta(q.value(13).toString());
    return lerConsulta(q);
}

PessoaDoCadastro pessoaDoCadastro(int idPessoa)
{
    PessoaDoCadastro p;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id = ?"));
    q.addBindValue(idPessoa);
    if (!q.exec() || !q.next())
        return p;
    p.existe = true;
    p.nome = q.value(0).toString();
    p.cpfCnpj = q.value(1).toString();
    p.tipoPessoa = q.value(2).toString();
    return p;
}

} // namespace ConsultaCredito

#include "documentos/ModelosDocumento.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
ModelosDocumento::Produto &produtoAtual()
{
    static ModelosDocumento::Produto produto;
    return produto;
}

// Mesmo texto e mesmo desenho da criação do banco do produto, lá repetido de propósito:
// comum não enxerga o app.
const char *const kCriarTabela =
    "CREATE TABLE IF NOT EXISTS documento_modelos ( id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR NOT NULL, "
    "contexto VARCHAR(12) NOT NULL DEFAULT '', html TEXT NOT NULL DEFAULT '', criado_em DATETIME DEFAULT '', "
    "atualizado_em DATETIME DEFAULT '')";
} // namespace

void ModelosDocumento::configurar(const Produto &produto) { produtoAtual() = produto; }

const ModelosDocumento::Produto &ModelosDocumento::produto() { return produtoAtual(); }

bool ModelosDocumento::garantirTabela(QString *erro)
{
    QSqlQuery q;
    const bool criou = q.exec(QLatin1String(kCriarTabela));
    if (!criou && erro)
        *erro = QStringLiteral("Não foi possível criar a tabela de modelos de documento: %1").arg(q.lastError().text());

    // Contagem que falha conta como tabela vazia: os modelos padrão são tentados assim mesmo.
    const bool temModelos = q.exec(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")) && q.next()
                            && q.value(0).toLongLong() > 0;
    if (!temModelos && produtoAtual().criarModelosPadrao)
        produtoAtual().criarModelosPadrao();
    return criou;
}

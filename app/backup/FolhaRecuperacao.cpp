/*
 * Produces the printable recovery sheet that carries the system ID and the recovery key, along
 * with its plain-text version and its file name. The ID and the name are read from the local
 * database, html merges them with the key into a page, and gravarPdf lays out that page and writes
 * it to disk. The functions keep no state between them, so the caller passes each result on to the
 * next.
 */
#include "backup/FolhaRecuperacao.h"

#include "comuns/Arquivos.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTextDocument>
#include <QVariant>

namespace FolhaRecuperacao {

namespace {

// Runs on the default connection and returns the first column of the first row. A failed query, an
// empty table and a NULL value all come back as an empty string, so callers can't tell these cases
// apart.
QString doCadastro(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return QString();
    return q.value(0).toString().trimmed();
}

} // namespace

// A linha da imobiliária é a de menor id, como no resto do programa: num computador que entrou na rede
// ela pode ter nascido com o id da faixa dele
QString idSistema() { return doCadastro(QStringLiteral("SELECT id_sistema FROM meu_cadastro ORDER BY id LIMIT 1")); }

QString nomeDaImobiliaria() { return doCadastro(QStringLiteral("SELECT nome FROM meu_cadastro ORDER BY id LIMIT 1")); }

// The ID goes into the name as given: "123" yields "tarvelo - Folha de recuperacao - 123.pdf".
QString nomeDoArquivo(const QString &idSistema)
{
    return QStringLiteral("tarvelo - Folha de recuperacao - %1.pdf").arg(idSistema);
}

QString textoParaCopiar(const QString &idSistema, const QString &textoChave)
{
    return QStringLiteral("ID Sistema: %1\nChave de recuperação: %2").arg(idSistema, textoChave);
}

QString html(const QString &nome, const QDateTime &geradaEm, const QString &idSistema, const QString &textoChave)
{
    static const QString modelo = QStringLiteral(
        "\n"
        "        <h1 style=\"font-size:20pt;\">tarvelo — Folha de recuperação do backup</h1>\n"
        "        <p>Cadastro: <b>%1</b><br>Gerada em: %2</p>\n"
        "        <hr>\n"
        "        <p style=\"font-size:13pt;\">ID Sistema:</p>\n"
        "        <p style=\"font-size:22pt; font-family:monospace;\"><b>%3</b></p>\n"
        "        <p style=\"font-size:13pt;\">Chave de recuperação:</p>\n"
        "        <p style=\"font-size:16pt; font-family:monospace;\"><b>%4</b></p>\n"
        "        <hr>\n"
        "        <h2 style=\"font-size:14pt;\">Para que serve</h2>\n"
        "        <p>Com o <b>ID Sistema</b> e esta <b>chave</b> (ou a sua senha de backup), você recupera os\n"
        "        backups do tarvelo num computador novo: instale o tarvelo, escolha\n"
        "        <b>\"Já possuo um ID\"</b> e informe os dados acima.</p>\n"
        "        <h2 style=\"font-size:14pt;\">Guarde com cuidado</h2>\n"
        "        <p>• Os backups são cifrados no seu computador. <b>Nem a equipe do tarvelo consegue\n"
        "        abri-los</b>, e por isso também não consegue recuperar esta chave para você.<br>\n"
        "        • Se esquecer a senha de backup e perder esta folha, os backups não poderão ser abertos.<br>\n"
        "        • Guarde esta folha em lugar seguro, longe do computador (por exemplo, junto com documentos\n"
        "        importantes). Quem tiver esta folha consegue abrir os seus backups.</p>\n"
        "    ");
    // The four values are replaced in a single call, so a "%3" typed inside the name stays as text
    // instead of being taken for the ID's place. Escaping keeps a name such as "Silva & Filhos"
    // from being read as markup. The quoted parts of the date format are literal, giving for
    // example "05/03/2025 às 14h07".
    return modelo.arg(nome.toHtmlEscaped(), geradaEm.toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm")),
                      idSistema.toHtmlEscaped(), textoChave.toHtmlEscaped());
}

bool gravarPdf(const QString &caminho, const QString &html)
{
    QByteArray bytes;
    {
        // The PDF is built in memory first, so a failure while generating it leaves the file at
        // caminho untouched. The inner block destroys the writer and the buffer before bytes is
        // examined, so the content is complete by then.
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return false;
        QPdfWriter escritor(&buffer);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        escritor.setResolution(300);
        escritor.setTitle(QStringLiteral("tarvelo - Folha de recuperação do backup"));

        QTextDocument documento;
        // Diagramado na resolução do próprio PDF, com a página do tamanho da área útil
        documento.documentLayout()->setPaintDevice(&escritor);
        // The page size must be in the writer's own pixels, since the layout now measures with
        // that device. A4 at 300 dpi is about 2480 × 3508 pixels, and the margins are taken off
        // that. With a page size set, text that doesn't fit continues on another page.
        documento.setPageSize(escritor.pageLayout().paintRectPixels(escritor.resolution()).size());
        documento.setHtml(html);
        documento.print(&escritor);
    }
    // Nothing generated counts as failure, so an empty file is never written as if it were the
    // sheet.
    if (bytes.isEmpty())
        return false;
    return Arquivos::gravarInteiro(caminho, bytes);
}

} // namespace FolhaRecuperacao

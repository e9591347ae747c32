#include "nfse/DanfseLeitura.h"

#include "banco/ErroDoBanco.h"
#include "comum/nfse/OndrelNfse.h"
#include "nfse/Nfse.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <zlib.h>

namespace Danfse {

namespace {

constexpr qsizetype kLimite = 4 * 1024 * 1024;

// Por que a NFS-e guardada não abriu: o mesmo caminho do abrirGZipB64, parando no primeiro passo que falha
QString motivoDoGZipB64(const QString &texto)
{
    QByteArray b64 = texto.toLatin1().simplified().replace(' ', QByteArray());
    if (b64.size() > kLimite * 2)
        return QStringLiteral("O texto guardado passa do tamanho de uma NFS-e.");
    const auto decodificado = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray *gz = &decodificado.decoded;
    if (!decodificado || gz->isEmpty())
        return QStringLiteral("O texto guardado não é base64.");
    if (gz->size() < 2 || uchar(gz->at(0)) != 0x1f || uchar(gz->at(1)) != 0x8b)
        return QStringLiteral("O conteúdo não está compactado em gzip.");
    // Só conta o que sai, até passar do limite: nada é guardado
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        return QStringLiteral("O gzip está incompleto ou corrompido.");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz->constData()));
    z.avail_in = uInt(gz->size());
    char pedaco[16384];
    qsizetype total = 0;
    int r = Z_OK;
    while (r == Z_OK && total <= kLimite) {
        z.next_out = reinterpret_cast<Bytef *>(pedaco);
        z.avail_out = sizeof(pedaco);
        r = inflate(&z, Z_NO_FLUSH);
        total += qsizetype(sizeof(pedaco) - z.avail_out);
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            break;
    }
    inflateEnd(&z);
    if (total > kLimite)
        return QStringLiteral("Descompactada, ela passa de 4 MiB.");
    return QStringLiteral("O gzip está incompleto ou corrompido.");
}

QString rotuloFixo(int idGrupo)
{
    if (idGrupo < -10)
        return QStringLiteral("Aluguel de imóvel");
    if (idGrupo == -1)
        return QStringLiteral("Intermediação de locação");
    return QStringLiteral("Administração de imóveis");
}

} // namespace

bool ler(int idNota, Nota *nota, QString *erro)
{
    auto falha = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (!nota)
        return falha(QStringLiteral("Nota não encontrada."));
    *nota = Nota();
    if (idNota <= 0)
        return falha(QStringLiteral("Nota não encontrada."));
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT n.id, n.id_grupo, n.id_cota, n.competencia, n.ambiente, n.situacao, n.chave_acesso, "
                             "n.n_dps, n.serie, n.valor, n.nfse_xml_gz_b64, i.identificacao "
                             "FROM nfse_notas n LEFT JOIN cotas c ON c.id = n.id_cota "
                             "LEFT JOIN imoveis i ON i.id = c.id_imovel WHERE n.id = ?"));
    q.addBindValue(idNota);
    if (!q.exec())
        return falha(QStringLiteral("Não foi possível ler a nota:\n") + ErroDoBanco::texto(q.lastError()));
    if (!q.next())
        return falha(QStringLiteral("Nota não encontrada."));

    const int idGrupo = q.value(1).toInt();
    const QString situacao = q.value(5).toString();
    nota->id = q.value(0).toInt();
    nota->competencia = q.value(3).toString();
    nota->unidade = idGrupo > 0 ? q.value(11).toString().trimmed() : rotuloFixo(idGrupo);
    nota->teste = q.value(4).toString() != QLatin1String("1");
    nota->cancelada = situacao == QLatin1String("cancelada");
    nota->chaveAcesso = q.value(6).toString().trimmed();
    nota->nDps = q.value(7).toString().trimmed();
    nota->serie = q.value(8).toString().trimmed();
    const QString guardada = q.value(10).toString();
    q.finish();

    if (guardada.trimmed().isEmpty()) {
        // A nota confirmada só pela consulta à Sefin (a resposta do envio se perdeu) fica sem o XML
        if (situacao == QLatin1String("emitida") || nota->cancelada)
            return falha(QStringLiteral("A impressão desta nota ainda não está disponível: a Sefin confirmou a nota, "
                                        "mas não mandou o XML dela. Tente de novo mais tarde."));
        return falha(QStringLiteral("Esta nota não foi emitida (situação: %1); não há o que imprimir.").arg(situacao));
    }
    QByteArray xml;
    if (!OndrelNfse::abrirGZipB64(guardada, &xml, kLimite))
        return falha(QStringLiteral("Não foi possível ler a NFS-e guardada desta nota:\n") + motivoDoGZipB64(guardada));
    QString motivo;
    if (!lerXmlNfse(xml, nota, &motivo))
        return falha(QStringLiteral("Não foi possível ler a NFS-e guardada desta nota:\n") + motivo);
    // Na dúvida, a marca de teste: vale o ambiente gravado e o da própria NFS-e
    if (nota->ambienteNfse == QLatin1String("2"))
        nota->teste = true;
    for (Cobranca &c : nota->cobrancas)
        c.descricao = Nfse::nomeDoTipoCobranca(c.tipo);
    return true;
}

} // namespace Danfse

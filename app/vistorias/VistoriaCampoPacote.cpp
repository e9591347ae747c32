// O pacote que o celular mostra: o cabeçalho, os estados, os cômodos com os itens e, na saída,
// o estado de cada item na entrada e os pontos a fotografar de novo (com uma miniatura da foto
// da entrada). Feito do que está gravado a cada envio; nada dele fica guardado.

#include "vistorias/VistoriaCampoInterno.h"
#include "vistorias/Vistorias.h"

#include "imoveis/Imoveis.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace VistoriaCampo {

namespace {

constexpr int kLadoDaMiniatura = 320;
constexpr int kQualidadeDaMiniatura = 60;

// Joins description and address unless the first already contains the second: "Casa 2" and "Rua A,
// 10" give "Casa 2 - Rua A, 10". When the contract isn't found, the lookups run with id 0.
QString textoDoImovel(int idContrato)
{
    int idImovel = 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_imovel FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    if (q.exec() && q.next())
        idImovel = q.value(0).toInt();
    const QString descricao = Imoveis::descricao(idImovel);
    const QString endereco = Imoveis::enderecoCompleto(idImovel);
    if (!endereco.isEmpty() && !descricao.contains(endereco))
        return descricao + QStringLiteral(" - ") + endereco;
    return descricao;
}

// A miniatura da foto pequena da entrada como data URL; vazia quando a foto não abre
QString miniatura(const QString &arquivo)
{
    QImageReader leitor(arquivo);
    leitor.setAutoTransform(false); // as cópias da vistoria já estão de pé e sem metadados
    // Some formats don't tell their size before decoding; the size is then invalid, the reduced
    // read is skipped and the scaling after the read does all the work.
    QSize tamanho = leitor.size();
    // Reads at up to twice the final side, to spare memory and leave detail for the smooth
    // scaling. A 4000x3000 photo is read at 640x480 and ends at 320x240; a 500x400 one would grow
    // to 640x512, so boundedTo keeps it at 500x400.
    if (tamanho.isValid() && (tamanho.width() > kLadoDaMiniatura || tamanho.height() > kLadoDaMiniatura))
        leitor.setScaledSize(tamanho.scaled(kLadoDaMiniatura * 2, kLadoDaMiniatura * 2, Qt::KeepAspectRatio)
                                 .boundedTo(tamanho));
    QImage imagem = leitor.read();
    if (imagem.isNull())
        return {};
    // Images already within 320 on both sides are kept as they are, never enlarged.
    if (imagem.width() > kLadoDaMiniatura || imagem.height() > kLadoDaMiniatura)
        imagem = imagem.scaled(kLadoDaMiniatura, kLadoDaMiniatura, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!imagem.save(&buffer, "JPEG", kQualidadeDaMiniatura) || jpeg.isEmpty())
        return {};
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

} // namespace

// Reads everything again on each call, so a package reflects what is saved at that moment and
// unsaved edits don't reach it. The entry data is added only when comPontos holds.
QByteArray montarPacote(int idVistoria)
{
    const Vistorias::Vistoria v = Vistorias::carregar(idVistoria);

    const QJsonObject cabecalho{
        {QStringLiteral("tipo"), v.tipo},
        {QStringLiteral("data"), v.data.isValid() ? v.data.toString(QStringLiteral("yyyy-MM-dd")) : QString()},
        {QStringLiteral("imovel"), textoDoImovel(v.idContrato)},
        {QStringLiteral("vistoriador"), v.vistoriador},
        {QStringLiteral("leitura_agua"), v.leituraAgua},
        {QStringLiteral("leitura_luz"), v.leituraLuz},
        {QStringLiteral("leitura_gas"), v.leituraGas},
        {QStringLiteral("chaves"), v.chaves},
        {QStringLiteral("observacoes"), v.observacoes},
    };

    QJsonArray estados;
    for (const auto &[codigo, nome] : Vistorias::estados()) {
        // The entry with an empty code is left out of the list, though an item's own "estado" is
        // sent just as it is stored.
        if (codigo.isEmpty())
            continue;
        estados.append(QJsonObject{{QStringLiteral("codigo"), codigo}, {QStringLiteral("nome"), nome}});
    }

    // Os pontos só na saída com vistoria de entrada (o tipo comparado exatamente)
    const bool comPontos = v.tipo == QLatin1String("saida") && v.idBase > 0;
    QList<Vistorias::Par> pares;
    // Fetched once before the loop over the rooms, which then picks its own pairs from this list.
    if (comPontos)
        pares = Vistorias::pares(idVistoria);

    QJsonArray comodos;
    for (const Vistorias::Comodo &c : Vistorias::comodos(idVistoria)) {
        QJsonArray itens;
        for (const Vistorias::Item &i : c.itens) {
            QJsonObject item{
                {QStringLiteral("id"), i.id},
                {QStringLiteral("nome"), i.nome},
                {QStringLiteral("estado"), i.estado},
                {QStringLiteral("observacao"), i.observacao},
            };
            // The match with the entry inspection is made by room name and item name, not by id,
            // so the names on both sides decide what is found.
            if (comPontos)
                item.insert(QStringLiteral("estado_entrada"), Vistorias::estadoNaBase(v.idBase, c.nome, i.nome));
            itens.append(item);
        }
        QJsonObject comodo{
            {QStringLiteral("id"), c.id},
            {QStringLiteral("nome"), c.nome},
            {QStringLiteral("fotos"), int(Vistorias::fotosDoComodo(idVistoria, c.id).size())},
            {QStringLiteral("itens"), itens},
        };
        if (comPontos) {
            QJsonArray pontos;
            for (const Vistorias::Par &p : pares) {
                // Each pair goes under the room of the exit inspection it points to; one whose
                // room isn't in this inspection's list doesn't reach the package.
                if (p.idComodoSaida != c.id)
                    continue;
                // A point is sent even when its entry photo doesn't open: "miniatura" is then
                // empty and the phone still gets the point's name. "tem_foto_saida" tells whether
                // the exit photo was already taken.
                pontos.append(QJsonObject{
                    {QStringLiteral("ponto"), p.ponto},
                    {QStringLiteral("foto_entrada"), p.fotoEntrada},
                    {QStringLiteral("miniatura"), miniatura(Vistorias::arquivoFoto(v.idBase, p.fotoEntrada, false))},
                    {QStringLiteral("tem_foto_saida"), !p.fotoSaida.isEmpty()},
                });
            }
            // The key is missing, not an empty array, when the room has no points, and a reader of
            // the package has to allow for that.
            if (!pontos.isEmpty())
                comodo.insert(QStringLiteral("pontos"), pontos);
        }
        comodos.append(comodo);
    }

    const QJsonObject pacote{
        {QStringLiteral("formato"), 1},
        {QStringLiteral("vistoria"), cabecalho},
        {QStringLiteral("estados"), estados},
        {QStringLiteral("comodos"), comodos},
    };
    // QJsonObject sorts its keys, so the order of the inserts above doesn't affect the bytes; the
    // arrays keep the order in which they were filled.
    return QJsonDocument(pacote).toJson(QJsonDocument::Compact);
}

} // namespace VistoriaCampo

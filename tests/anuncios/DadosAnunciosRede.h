#pragma once

#include "anuncios/Anuncios.h"
#include "DadosAnuncios.h"
#include "suporte/BancoTeste.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>

// Fotos de anúncio feitas à mão (JPEG do próprio Qt, que não põe APP1) e um anúncio pronto para publicar
namespace DadosAnunciosRede {

inline QByteArray jpeg(int largura, int altura, int semente)
{
    QImage img = DadosAnuncios::imagem(largura, altura);
    img.setPixelColor(semente % largura, 1, QColor(semente % 255, 7, 99));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return bytes;
}

// Põe uma foto no anúncio (os dois arquivos e a linha); devolve o id
inline QString foto(int idImovel, int semente, int ordem)
{
    const QByteArray grande = jpeg(800, 600, semente);
    const QByteArray pequena = jpeg(240, 180, semente);
    const QString id = Anuncios::idDaFoto(grande);
    QDir().mkpath(Anuncios::pastaDasFotos(idImovel));
    for (const bool g : {true, false}) {
        QFile f(Anuncios::arquivoFoto(idImovel, id, g));
        if (f.open(QIODevice::WriteOnly))
            f.write(g ? grande : pequena);
    }
    BancoTeste::exec(QStringLiteral("INSERT INTO anuncio_fotos (id_imovel, id, ordem, capa, criado_em) VALUES (?, ?, ?, ?, ?)"),
                     {idImovel, id, ordem, ordem == 1 ? 1 : 0, QStringLiteral("2026-01-01 10:00:0%1").arg(ordem)});
    return id;
}

inline QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Um imóvel com anúncio guardado (título, aluguel), a vitrine com nome e WhatsApp, e n fotos
inline QStringList anuncioPronto(int idImovel, int fotos, const QString &cep = QStringLiteral("89600-000"))
{
    DadosAnuncios::imovel(idImovel, QStringLiteral("apartamento"), QStringLiteral("Centro"), QStringLiteral("Joaçaba"),
                          QStringLiteral("SC"), cep);
    Anuncios::Anuncio a = Anuncios::carregar(idImovel);
    a.titulo = QStringLiteral("Apartamento no Centro");
    a.valor_aluguel = 950;
    Anuncios::salvar(a);
    if (BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")) == 0)
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária Sol')"));
    Anuncios::Vitrine v = Anuncios::vitrine();
    v.nome = QStringLiteral("Imobiliária Sol");
    v.whatsapp = QStringLiteral("(49) 99888-7766");
    Anuncios::salvarVitrine(v);
    QStringList ids;
    for (int i = 1; i <= fotos; ++i)
        ids << foto(idImovel, idImovel * 10 + i, i);
    return ids;
}

} // namespace DadosAnunciosRede

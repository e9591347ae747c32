/*
 * Inserts rows for properties, people, contracts and sales straight into the test database through
 * the static BancoTeste::exec, and adds helpers that draw an image and run an outside program. The
 * caller picks the ids, so a test can link rows and check results by fixed numbers. The insert
 * results are not looked at here, so a refused row shows up only in the assertions of the calling
 * test.
 */
#pragma once

#include "suporte/BancoTeste.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>

// Os cadastros que os testes dos anúncios montam: imóveis, contratos, vendas, pessoas e fotos de teste
namespace DadosAnuncios {

// The fixed columns are part of what tests expect: novoDoImovel checks 72.5 m2, 2 bedrooms and
// furnished, and corpoDoAnuncio checks "Rua XV, 120 - ap 3". Change them together.
inline void imovel(int id, const QString &tipo, const QString &bairro = QStringLiteral("Centro"),
                   const QString &cidade = QStringLiteral("Joaçaba"), const QString &uf = QStringLiteral("SC"),
                   const QString &cep = QStringLiteral("89600-000"))
{
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, complemento, bairro, cidade, "
                                    "uf, cep, area_m2, quartos, suites, banheiros, vagas, mobiliado) "
                                    "VALUES (?, ?, ?, 'Rua XV', '120', 'ap 3', ?, ?, ?, ?, 72.5, 2, 1, 2, 1, 1)"),
                     {id, tipo, QStringLiteral("Unidade %1").arg(id), bairro, cidade, uf, cep});
}

inline int pessoa(int id, const QString &nome, const QString &celular = QString())
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, celular) VALUES (?, ?, ?)"), {id, nome, celular});
    return id;
}

// Um contrato ativo com um inquilino (o imóvel fica "Alugado para ...")
inline void contrato(int id, int idImovel, const QString &inicio, double aluguel, const QString &finalidade,
                     const QString &situacao = QStringLiteral("ativo"), int inquilino = 0)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, valor_aluguel, finalidade, situacao) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {id, idImovel, inicio, aluguel, finalidade, situacao});
    // With inquilino 0 no locatario row is written, so the contract exists without a tenant.
    if (inquilino > 0)
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"),
                         {id, inquilino});
}

inline void venda(int id, int idImovel, double valor, const QString &etapa, int corretor)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vendas (id, id_imovel, valor, etapa, id_corretor) VALUES (?, ?, ?, ?, ?)"),
                     {id, idImovel, valor, etapa, corretor});
}

// Uma imagem com desenho (para o JPEG não ficar trivial), no tamanho dado
inline QImage imagem(int largura, int altura, QImage::Format formato = QImage::Format_RGB32)
{
    QImage img(largura, altura, formato);
    // ARGB32 starts fully transparent, which gives a logo an alpha channel to carry; other formats
    // start opaque blue.
    img.fill(formato == QImage::Format_ARGB32 ? QColor(0, 0, 0, 0) : QColor(40, 120, 200));
    QPainter p(&img);
    p.setBrush(QColor(230, 80, 30));
    // For 800 x 600 this is a 400 x 300 ellipse at (100, 75).
    p.drawEllipse(QRect(largura / 8, altura / 8, largura / 2, altura / 2));
    p.setBrush(QColor(20, 160, 60));
    p.drawRect(QRect(largura / 2, altura / 3, largura / 3, altura / 2));
    return img;
}

// Roda um programa de fora e devolve a saída; vazio quando não rodou
inline QString rodar(const QString &programa, const QStringList &args, int *codigo = nullptr)
{
    QProcess p;
    p.start(programa, args);
    // False covers both a program that could not start and one still running after 60 s; both give
    // -1 and an empty text.
    if (!p.waitForFinished(60000)) {
        if (codigo)
            *codigo = -1;
        return QString();
    }
    if (codigo)
        *codigo = p.exitCode();
    // The error output follows the normal output, so a tool's complaint shows up in the failed
    // comparison.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace DadosAnuncios

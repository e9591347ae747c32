/*
 * Inserts rows straight into the test database and builds image files, so a test can set up its
 * data without the operations it checks. The row helpers chain by id: imovel feeds contrato,
 * contrato feeds vistoria, vistoria feeds comodo, and comodo feeds item and foto. Parents
 * therefore have to be created before their children. The only state they share is the BancoTeste
 * connection, which also supplies the new ids. imagem and gravarImagem work apart from the
 * database.
 */
#pragma once
// Montagem direta das linhas das vistorias para os testes do modelo (contrato, imóvel, vistoria,
// cômodos, itens, fotos), sem passar pelas operações que estão sob teste.

#include "BancoTeste.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QVariant>

namespace VistoriasDeTeste {

// SQLite keeps this value per connection and changes it on the next successful insert into a rowid
// table, so it has to be read straight after the INSERT whose id is wanted.
inline int ultimoId() { return BancoTeste::valor(QStringLiteral("SELECT last_insert_rowid()")).toInt(); }

inline int imovel(const QString &tipo, int quartos = 0, int suites = 0, int banheiros = 0, int vagas = 0,
                  const QString &identificacao = QStringLiteral("Apto 101"))
{
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (tipo, identificacao, endereco, nr, cidade, uf, quartos, suites, "
                                    "banheiros, vagas) VALUES (?, ?, 'Rua das Flores', '12', 'Curitiba', 'PR', ?, ?, ?, ?)"),
                     {tipo, identificacao, quartos, suites, banheiros, vagas});
    return ultimoId();
}

inline int contrato(int idImovel)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id_imovel, inicio, valor_aluguel) VALUES (?, '2024-01-10', 1500)"),
                     {idImovel});
    return ultimoId();
}

inline int pessoa(const QString &nome, const QString &doc = QString())
{
    // Qt binds a null QString as SQL NULL, so an omitted doc is turned into an empty string first.
    // item and foto do the same with their optional texts.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (nome, cpf_cnpj) VALUES (?, ?)"), {nome, doc.isNull() ? QString("") : doc});
    return ultimoId();
}

inline int vistoria(int idContrato, const QString &tipo, const QString &data, int idBase = 0)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistorias (id_contrato, tipo, data, id_base) VALUES (?, ?, ?, ?)"),
                     {idContrato, tipo, data, idBase});
    return ultimoId();
}

inline int comodo(int idVistoria, const QString &nome, int ordem)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_comodos (id_vistoria, ordem, nome) VALUES (?, ?, ?)"), {idVistoria, ordem, nome});
    return ultimoId();
}

inline int item(int idComodo, const QString &nome, const QString &estado, int ordem, double reparo = 0,
                const QString &observacao = QString())
{
    // The repair value is bound as text with two decimals, so 12.5 goes in as "12.50".
    BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_itens (id_comodo, ordem, nome, estado, valor_reparo, observacao) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {idComodo, ordem, nome, estado, QString::number(reparo, 'f', 2), observacao.isNull() ? QString("") : observacao});
    return ultimoId();
}

// Uma linha de foto (sem os arquivos)
inline void foto(int idVistoria, int idComodo, const QString &id, int ordem, const QString &idFotoBase = QString())
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_fotos (id_vistoria, id, id_comodo, ordem, criado_em, id_foto_base) "
                                    "VALUES (?, ?, ?, ?, '2024-01-10 10:00:00', ?)"),
                     {idVistoria, id, idComodo, ordem, idFotoBase.isNull() ? QString("") : idFotoBase});
}

// Uma imagem com desenho (não uniforme), da semente dada
inline QImage imagem(int largura, int altura, int semente)
{
    QImage img(largura, altura, QImage::Format_RGB32);
    // The seed sets the background hue: seed 21 gives 987 % 360 = 267. The same size and seed
    // repeat the same picture.
    img.fill(QColor::fromHsv((semente * 47) % 360, 120, 200));
    QPainter p(&img);
    for (int i = 0; i < 12; ++i) {
        const int x = ((semente + 3) * (i + 1) * 7919) % qMax(1, largura);
        const int y = ((semente + 5) * (i + 1) * 104729) % qMax(1, altura);
        // Adding 1 keeps each rectangle at least one pixel wide and high, even when the image is
        // under five pixels across.
        p.fillRect(x, y, largura / 5 + 1, altura / 6 + 1, QColor::fromHsv((semente * 31 + i * 53) % 360, 200, 90 + (i * 13) % 150));
    }
    return img;
}

inline QString gravarImagem(const QString &pasta, const QString &nome, const QImage &img, const char *formato = "JPG")
{
    QDir().mkpath(pasta);
    const QString caminho = pasta + QLatin1Char('/') + nome;
    img.save(caminho, formato, 90);
    return caminho;
}

} // namespace VistoriasDeTeste

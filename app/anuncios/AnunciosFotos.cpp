#include "anuncios/Anuncios.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/PastaSegura.h"
#include "banco/Transacao.h"
#include "comuns/Arquivos.h"
#include "usuarios/Usuarios.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A foto nova (ou tirada) muda o anúncio desde o último envio: sem isto ele não pediria para publicar de novo
bool marcarAlterado(int idImovel, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE anuncios SET alterado_em = ? WHERE id_imovel = ?"));
    q.addBindValue(agora());
    q.addBindValue(idImovel);
    if (q.exec())
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

} // namespace

QString Anuncios::pastaDasFotos(int idImovel)
{
    return DbLocal::pastaDeDados() + QStringLiteral("/db/anuncios/") + QString::number(idImovel);
}

QString Anuncios::arquivoFoto(int idImovel, const QString &idFoto, bool grande)
{
    return pastaDasFotos(idImovel) + QLatin1Char('/') + idFoto
           + (grande ? QStringLiteral("-g.jpg") : QStringLiteral("-m.jpg"));
}

QString Anuncios::idDaFoto(const QByteArray &jpegGrande)
{
    return QString::fromLatin1(QCryptographicHash::hash(jpegGrande, QCryptographicHash::Sha256).toHex().left(16));
}

QString Anuncios::adicionarFoto(int idImovel, const QString &arquivo, QString *erro, int *ladoMaior)
{
    auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return QString();
    };
    if (!Usuarios::exigirNivel(QStringLiteral("anuncios"), 2, erro))
        return QString();

    QSqlQuery c;
    c.prepare(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos WHERE id_imovel = ?"));
    c.addBindValue(idImovel);
    const int conta = (c.exec() && c.next()) ? c.value(0).toInt() : 0;
    if (conta >= kMaxFotos)
        return falhar(QStringLiteral("O anúncio já tem %1 fotos (o máximo).").arg(kMaxFotos));

    QImageReader leitor(arquivo);
    leitor.setAutoDetectImageFormat(true);
    leitor.setAutoTransform(true);
    // Uma foto gigante não chega a ser decodificada inteira: a leitura recusa acima do limite do Qt
    const QImage imagem = leitor.read();
    if (imagem.isNull())
        return falhar(QStringLiteral("Não consegui abrir a imagem (") + motivoDaImagem(leitor, arquivo) + QStringLiteral(")."));
    // Um JPEG cortado no meio ainda se lê (a parte que falta sai cinza): o arquivo que acaba antes do fim da
    // imagem não veio inteiro
    if (!Arquivos::fotoInteiraNoDisco(arquivo))
        return falhar(QStringLiteral("Não consegui abrir a imagem (o arquivo está cortado: copie a foto de novo)."));
    if (std::min(imagem.width(), imagem.height()) < 300)
        return falhar(QStringLiteral("A foto é pequena demais (menos de 300 pixels). Use uma foto maior."));
    if (ladoMaior)
        *ladoMaior = std::max(imagem.width(), imagem.height());

    const QByteArray grande = jpegLimpo(imagem, 1600, 614400);
    const QByteArray pequena = grande.isEmpty() ? QByteArray() : jpegLimpo(imagem, 480, 81920);
    if (grande.isEmpty() || pequena.isEmpty())
        return falhar(QStringLiteral("Não consegui preparar a foto."));
    const QString id = idDaFoto(grande);

    QString motivoDaPasta;
    if (!PastaSegura::criar(pastaDasFotos(idImovel), &motivoDaPasta))
        return falhar(QStringLiteral("Não consegui gravar a foto em %1: %2").arg(QDir::toNativeSeparators(pastaDasFotos(idImovel)), motivoDaPasta));
    // Os dois arquivos que esta foto criar saem se a linha dela não for gravada
    Arquivos::Novos novos;
    for (const bool g : {true, false}) {
        const QString caminho = arquivoFoto(idImovel, id, g);
        novos.anotar(caminho);
        // Por um nome temporário: um arquivo pela metade nunca fica com o nome da foto
        if (!Arquivos::gravarInteiro(caminho, g ? grande : pequena))
            return falhar(QStringLiteral("Não consegui gravar a foto em ") + QDir::toNativeSeparators(caminho)
                          + QStringLiteral("."));
    }

    // A linha da foto e a marca de alterado juntas, ou nenhuma
    Transacao t;
    if (!t.ok())
        return falhar(t.erro());
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO anuncio_fotos (id_imovel, id, ordem, capa, criado_em) VALUES (?, ?, ?, ?, ?) "
                             "ON CONFLICT(id_imovel, id) DO NOTHING"));
    q.addBindValue(idImovel);
    q.addBindValue(id);
    q.addBindValue(conta + 1);
    q.addBindValue(conta == 0 ? 1 : 0);
    q.addBindValue(agora());
    if (!q.exec())
        return falhar(QStringLiteral("Não consegui guardar a foto no anúncio: ") + ErroDoBanco::texto(q.lastError()));
    if (q.numRowsAffected() < 1) {
        // Os arquivos são os da foto que já está no anúncio
        novos.manter();
        return falhar(QStringLiteral("Esta foto já está no anúncio."));
    }
    QString motivo;
    if (!marcarAlterado(idImovel, &motivo) || !t.confirmar())
        return falhar(QStringLiteral("Não consegui guardar a foto no anúncio: ") + (motivo.isEmpty() ? t.erro() : motivo));
    novos.manter();
    return id;
}

bool Anuncios::removerFoto(int idImovel, const QString &idFoto)
{
    if (!Usuarios::exigirNivel(QStringLiteral("anuncios"), 2))
        return false;
    Transacao t;
    if (!t.ok())
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM anuncio_fotos WHERE id_imovel = ? AND id = ?"));
    q.addBindValue(idImovel);
    q.addBindValue(idFoto);
    if (!q.exec() || !marcarAlterado(idImovel, nullptr) || !t.confirmar())
        return false;
    // Um id que não é de foto nenhuma não apaga nada fora da pasta
    if (idFoto.size() == 16 && !idFoto.contains(QLatin1Char('/')) && !idFoto.contains(QLatin1Char('\\'))) {
        QFile::remove(arquivoFoto(idImovel, idFoto, true));
        QFile::remove(arquivoFoto(idImovel, idFoto, false));
    }
    return true;
}

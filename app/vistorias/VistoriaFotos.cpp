// As fotos das vistorias: duas cópias JPEG sem metadados por foto, com o id tirado do conteúdo.
// Os nomes dos arquivos são fixos: a rede leva as fotos entre os computadores pelos mesmos nomes,
// montados das linhas de vistoria_fotos.
#include "vistorias/Vistorias.h"
#include "vistorias/VistoriasApoio.h"

#include "anuncios/Anuncios.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/PastaSegura.h"
#include "comuns/Arquivos.h"
#include "usuarios/Usuarios.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Vistorias;

namespace {

constexpr int kLadoGrande = 1600;
constexpr int kLimiteGrande = 614400;
constexpr int kLadoPequeno = 480;
constexpr int kLimitePequeno = 81920;
constexpr qint64 kMaisPixels = 30000000; // acima disto a leitura já reduz
constexpr int kLadoLido = 4000;

} // namespace

QString Vistorias::pastaDasFotos(int idVistoria)
{
    return DbLocal::pastaDeDados() + QStringLiteral("/db/vistorias/") + QString::number(idVistoria);
}

QString Vistorias::arquivoFoto(int idVistoria, const QString &idFoto, bool grande)
{
    return pastaDasFotos(idVistoria) + QLatin1Char('/') + idFoto + (grande ? QStringLiteral("-g.jpg") : QStringLiteral("-m.jpg"));
}

QStringList Vistorias::fotosDoComodo(int idVistoria, int idComodo)
{
    QStringList fotos;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM vistoria_fotos WHERE id_vistoria = ? AND id_comodo = ? ORDER BY ordem, criado_em"));
    q.addBindValue(idVistoria);
    q.addBindValue(idComodo);
    if (!q.exec())
        return fotos;
    while (q.next())
        fotos << q.value(0).toString();
    return fotos;
}

void VistoriasApoio::apagarArquivos(int idVistoria, const QStringList &fotos)
{
    for (const QString &foto : fotos) {
        // Só nomes de foto de verdade viram caminho (o id vem do banco, que a rede também escreve)
        static const QRegularExpression idDeFoto(QStringLiteral("^[0-9a-f]{16}\\z"));
        if (!idDeFoto.match(foto).hasMatch())
            continue;
        QFile::remove(Vistorias::arquivoFoto(idVistoria, foto, true));
        QFile::remove(Vistorias::arquivoFoto(idVistoria, foto, false));
    }
}

bool Vistorias::removerFoto(int idVistoria, const QString &idFoto, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM vistoria_fotos WHERE id_vistoria = ? AND id = ?"));
    q.addBindValue(idVistoria);
    q.addBindValue(idFoto);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    VistoriasApoio::apagarArquivos(idVistoria, {idFoto});
    return true;
}

QString Vistorias::acrescentarFoto(int idVistoria, int idComodo, const QString &arquivo, QString *erro,
                                  FalhaDaFoto *tipoDaFalha)
{
    if (tipoDaFalha)
        *tipoDaFalha = FalhaDaFoto::Gravacao;
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro))
        return QString();
    auto falhaDe = [erro, tipoDaFalha](FalhaDaFoto tipo, const QString &texto) {
        if (erro)
            *erro = texto;
        if (tipoDaFalha)
            *tipoDaFalha = tipo;
        return QString();
    };
    auto falha = [&falhaDe](const QString &texto) { return falhaDe(FalhaDaFoto::Gravacao, texto); };
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT 1 FROM vistoria_comodos WHERE id = ? AND id_vistoria = ?"));
        q.addBindValue(idComodo);
        q.addBindValue(idVistoria);
        if (!q.exec())
            return falha(ErroDoBanco::texto(q.lastError()));
        if (!q.next())
            return falhaDe(FalhaDaFoto::OutroComodo, QStringLiteral("O cômodo escolhido não é desta vistoria."));
    }

    // A orientação guardada no arquivo vale: a foto tirada em pé pelo celular fica em pé
    QImageReader leitor(arquivo);
    leitor.setAutoTransform(true);
    const QByteArray formato = leitor.format();
    // Uma foto de 50 megapixels ou mais passa do limite de memória do leitor do Qt (128 MB) e não abriria:
    // essas já vêm reduzidas na leitura (o JPEG reduz na própria decodificação), folgadas para as cópias
    const QSize tamanho = leitor.size();
    if (tamanho.isValid() && qint64(tamanho.width()) * tamanho.height() > kMaisPixels)
        leitor.setScaledSize(tamanho.scaled(kLadoLido, kLadoLido, Qt::KeepAspectRatio));
    QImage imagem = leitor.read();
    if (imagem.isNull())
        return falhaDe(FalhaDaFoto::NaoAbre,
                       QStringLiteral("Não consegui abrir a imagem (%1).").arg(Anuncios::motivoDaImagem(leitor, arquivo)));
    // Um JPEG cortado no meio ainda "abre" (o resto vem cinza): o fluxo da imagem tem de chegar ao fim dela
    if (!Arquivos::fotoInteiraNoDisco(arquivo))
        return falhaDe(FalhaDaFoto::NaoAbre, QStringLiteral("Não consegui abrir a imagem (o arquivo está incompleto)."));

    const QByteArray grande = Anuncios::jpegLimpo(imagem, kLadoGrande, kLimiteGrande);
    const QByteArray pequena = grande.isEmpty() ? QByteArray() : Anuncios::jpegLimpo(imagem, kLadoPequeno, kLimitePequeno);
    imagem = QImage(); // a original (às vezes 48 MB) não precisa esperar as gravações
    if (grande.isEmpty() || pequena.isEmpty())
        return falhaDe(FalhaDaFoto::NaoAbre, QStringLiteral("Não consegui preparar a foto."));

    const QString id =
        QString::fromLatin1(QCryptographicHash::hash(grande, QCryptographicHash::Sha256).toHex().left(16));
    QString motivoDaPasta;
    if (!PastaSegura::criar(pastaDasFotos(idVistoria), &motivoDaPasta))
        return falha(QStringLiteral("Não consegui gravar a foto em %1: %2").arg(QDir::toNativeSeparators(pastaDasFotos(idVistoria)), motivoDaPasta));
    // Os dois arquivos que esta foto criar saem se a linha dela não for gravada
    Arquivos::Novos novos;
    for (const auto &copia : {qMakePair(true, &grande), qMakePair(false, &pequena)}) {
        const QString caminho = arquivoFoto(idVistoria, id, copia.first);
        novos.anotar(caminho);
        // Por inteiro ou nada: a cópia que já existia com o mesmo nome nunca fica pela metade
        if (!Arquivos::gravarInteiro(caminho, *copia.second))
            return falha(QStringLiteral("Não consegui gravar a foto em %1.").arg(QDir::toNativeSeparators(caminho)));
    }

    int ordem = 1;
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT MAX(ordem) FROM vistoria_fotos WHERE id_vistoria = ? AND id_comodo = ?"));
        q.addBindValue(idVistoria);
        q.addBindValue(idComodo);
        if (q.exec() && q.next())
            ordem = q.value(0).toInt() + 1;
    }
    QSqlQuery ins;
    ins.prepare(QStringLiteral("INSERT INTO vistoria_fotos (id_vistoria, id, id_comodo, ordem, criado_em) VALUES (?, ?, ?, ?, ?) "
                               "ON CONFLICT(id_vistoria, id) DO NOTHING"));
    ins.addBindValue(idVistoria);
    ins.addBindValue(id);
    ins.addBindValue(idComodo);
    ins.addBindValue(ordem);
    ins.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!ins.exec()) {
        const QString t = ErroDoBanco::texto(ins.lastError()).trimmed();
        return falha(t.isEmpty() ? QStringLiteral("O banco não gravou a foto.") : t);
    }
    if (ins.numRowsAffected() < 1) {
        // Os arquivos são os da foto que já está na vistoria
        novos.manter();
        return falhaDe(FalhaDaFoto::Repetida, QStringLiteral("Esta foto já está na vistoria."));
    }
    novos.manter();
    if (tipoDaFalha)
        *tipoDaFalha = FalhaDaFoto::Nenhuma;
    return id;
}

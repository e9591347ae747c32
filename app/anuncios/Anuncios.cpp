#include "anuncios/Anuncios.h"

#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

Anuncios::Anuncio Anuncios::carregar(int idImovel)
{
    Anuncio a;
    a.idImovel = idImovel;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT situacao, titulo, id_corretor, codigo FROM anuncios WHERE id_imovel = ?"));
    q.addBindValue(idImovel);
    if (q.exec() && q.next()) {
        a.guardado = true;
        a.situacao = q.value(0).toString();
        a.titulo = q.value(1).toString();
        a.idCorretor = q.value(2).toInt();
        a.codigo = q.value(3).toString();
    }
    return a;
}

// Ponto de extensão: o envio à vitrine chega com os anúncios; até lá a conclusão diz que não foi.
void Anuncios::enviar(QNetworkAccessManager *, int, const QString &, std::function<void(bool, const QString &)> concluido)
{
    if (!concluido)
        return;
    QTimer::singleShot(0, [concluido]() {
        concluido(false, QStringLiteral("O envio de anúncios ao site ainda não está disponível nesta versão do tarvelo."));
    });
}

#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

// O portal dos chamados falso, sobre o FakeWebApi (127.0.0.1, porta livre; TARVELO_API aponta para
// ele enquanto o objeto vive): acessos, eventos em páginas com "mais", a confirmação, as fotos, o
// estado do chamado e o pedido de autorização, cada um com o erro que o teste quiser.
//
//     FakeChamados portal;
//     portal.evento(QJsonObject{{"tipo", "chamado_novo"}, {"id_chamado", "P1"}, ...}); // seq 1, 2...
//     portal.foto("f1", bytesJpeg);
//     Chamados::buscarDoPortal(...);
//     QCOMPARE(portal.confirmados, QList<qint64>{1});
class FakeChamados
{
public:
    FakeChamados();

    FakeWebApi api;

    // Um evento novo no fim da fila, com o próximo seq (quando não tem um); devolve o seq
    qint64 evento(QJsonObject e);
    // A página dos eventos: o que vier depois de "depois", até "limite"
    QList<QJsonObject> eventos;
    int statusEventos = 200;
    QJsonObject erroEventos;               // corpo quando statusEventos não é 200
    qint64 ultimaSeqForcada = -1;          // >= 0: "ultima_seq" da resposta, sempre este
    bool ignorarDepois = false;            // a página manda tudo de novo, desde o primeiro evento
    QList<qint64> confirmados;             // os "ate_seq" recebidos

    // Fotos: nome → bytes; sem o nome, 404; os lentos demoram
    QHash<QString, QByteArray> fotos;
    QSet<QString> fotosLentas;
    QHash<QString, qsizetype> fotosCortadas; // nome → bytes que chegam antes de a conexão cair (o tamanho vai inteiro)
    int atrasoDaFotoLentaMs = 300;
    void foto(const QString &nome, const QByteArray &bytes) { fotos.insert(nome, bytes); }
    QStringList fotosPedidas;

    // Acessos: o que o POST respondeu (id_acesso "A1", "A2"...)
    int statusAcesso = 201;
    QJsonObject erroAcesso;
    QJsonValue avisoAcesso;                // "aviso" da resposta, quando não nulo
    QJsonValue idDoAcesso;                 // nulo: "A" + número
    int statusRevogar = 204;
    QStringList revogados;

    // Estado e autorização
    int statusEstado = 200;
    QJsonObject erroEstado;
    int statusAutorizacao = 201;
    QJsonObject erroAutorizacao;
    QJsonValue avisoWhatsApp;              // "aviso_whatsapp", quando não nulo
    QJsonValue idDaAutorizacao = QJsonValue(QStringLiteral("AUT-1"));

    // Os pedidos feitos a um caminho (sem a consulta), na ordem
    QList<FakeWebApi::Pedido> pedidosA(const QByteArray &metodo, const QString &prefixo) const;

    // JPEG e PNG pequenos e inteiros (a conferência lê até o fim da imagem)
    static QByteArray jpeg(int tamanho = 64);
    static QByteArray png();

private:
    qint64 m_proximaSeq = 1;
    int m_acessos = 0;
};

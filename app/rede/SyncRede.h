#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QNetworkAccessManager;

// O objeto único da rede de computadores da imobiliária.
class SyncRede : public QObject
{
    Q_OBJECT
public:
    static SyncRede &instancia();

    void iniciar(QNetworkAccessManager *rede);
    void usarNome(const QString &nome);
    void sincronizar(std::function<void(bool, const QString &)> concluido = {});
    QString textoDoEstado() const;

    // Fora de rede, ou no computador responsável: as tarefas de uma vez por imobiliária rodam aqui
    static bool tarefaDesteComputador();
    static QString textoSoResponsavel(const QString &tarefa);
    static bool redeVisivel();

signals:
    void mudou();
    void dadosRecebidos();
    void eventosDaRede(const QStringList &avisos);
    void alteracoesSubstituidas(const QStringList &avisos);
    void pedidoDeEntrada(const QString &idPedido, const QString &nome, const QString &chavePublica, const QString &aviso);

private:
    SyncRede() = default;
};

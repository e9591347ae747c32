#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

// O servidor falso dos formulários do site (GET "/v1/interessados" e POST "/v1/interessados/confirmar"),
// como o de verdade: as entradas numeradas por "seq", a página com as de "seq" acima de "depois" até
// "limite", "ultima_seq" com a última entregue (ou o próprio "depois") e "mais" quando sobram.
//
//     FakeCrm site;                                   // servidor próprio, já ouvindo
//     site.usarComoApi();
//     site.acrescentar({{"id", "a1"}, {"nome", "Ana"}});   // ganha o próximo "seq"
//     site.roteiro(FakeCrm::falha(500, "quebrou"));  // a próxima página responde isto
//     ... site.confirmacoes() == {3}, site.depois() == {"0", "3"} ...
class FakeCrm final
{
public:
    struct Resposta
    {
        int status = 200;
        QJsonObject json;
        QByteArray bruto;  // quando não vazio, vai no lugar do JSON
        bool semResposta = false; // fecha a conexão sem responder (status 0 no programa)
    };
    static Resposta falha(int status, const QString &erro = QString());
    static Resposta json(int status, const QJsonObject &objeto);
    static Resposta bruta(int status, const QByteArray &corpo);

    explicit FakeCrm(FakeWebApi *api = nullptr);
    FakeWebApi &api() { return *m_api; }
    void usarComoApi() { m_api->usarComoApi(); }

    // A entrada ganha "seq" (o próximo) quando não traz um
    void acrescentar(QJsonObject entrada);
    QList<QJsonObject> entradas() const { return m_entradas; }
    // As próximas páginas respondem o roteiro, na ordem, antes das entradas
    void roteiro(const Resposta &r) { m_roteiro.append(r); }
    // Mexe na página montada antes de ela sair (campos a mais, tipos errados...)
    std::function<void(QJsonObject &pagina)> ajustarPagina;

    // O "depois" de cada página pedida, como veio; o "ate_seq" de cada confirmação
    QStringList depois() const { return m_depois; }
    QList<qint64> confirmacoes() const { return m_confirmacoes; }
    QList<QByteArray> autorizacoes() const { return m_autorizacoes; }

private:
    FakeWebApi::Resposta pagina(const FakeWebApi::Pedido &p);

    std::unique_ptr<FakeWebApi> m_proprio;
    FakeWebApi *m_api = nullptr;
    QList<QJsonObject> m_entradas;
    QList<Resposta> m_roteiro;
    QStringList m_depois;
    QList<qint64> m_confirmacoes;
    QList<QByteArray> m_autorizacoes;
    qint64 m_seq = 0;
};

#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// O serviço de anúncios falso da API web, com estado, como o de verdade: guarda a configuração da vitrine,
// o logotipo, as fotos (com as conferências do servidor: começa em FF D8, sem APP1 antes da imagem, dentro
// dos limites, o id do arquivo grande é o do SHA-256), os anúncios e as fotos dos corretores; responde o
// índice "GET /v1/anuncios" com o que guarda. Um segundo servidor faz o site público, que serve em
// "/f/<código>/<id>-g.jpg" as fotos guardadas; um terceiro, o serviço de CEP.
//
//     FakeAnuncios f;         // os três já ouvindo; TARVELO_API, TARVELO_SITE e TARVELO_CEP apontam para eles
//     f.cep("88010000", "4205407");
//     f.falharProxima("PUT /v1/anuncios/7", 500, "x");
//     ... f.api().pedidos(), f.anuncio(7), f.foto(7, id, true) ...
class FakeAnuncios final
{
public:
    FakeAnuncios();
    ~FakeAnuncios();
    FakeAnuncios(const FakeAnuncios &) = delete;
    FakeAnuncios &operator=(const FakeAnuncios &) = delete;

    FakeWebApi &api() { return m_api; }
    FakeWebApi &site() { return m_site; }
    FakeWebApi &servicoCep() { return m_cep; }
    bool ouvindo() const { return m_api.ouvindo() && m_site.ouvindo() && m_cep.ouvindo(); }

    // A resposta do CEP (8 dígitos) com este código IBGE; vazio: o serviço responde {"erro": true}
    void cep(const QString &cep, const QString &ibge);
    // A próxima vez que chegar "VERBO /caminho" (o caminho sem a consulta, por inteiro), responde assim
    void falharProxima(const QString &verboECaminho, int status, const QString &erro);
    // A lista de modelos de "GET /v1/anuncios/modelos"
    void modelos(const QString &versao, const QJsonArray &lista) { m_versaoModelos = versao, m_modelos = lista; }

    // O que o servidor guarda
    bool temConfig() const { return !m_config.isEmpty(); }
    QJsonObject config() const { return m_config; }
    QByteArray logotipo() const { return m_logo; }
    QByteArray tipoDoLogotipo() const { return m_tipoLogo; }
    int vezesDoLogotipo() const { return m_vezesLogo; }
    bool temAnuncio(int idLocal) const { return m_anuncios.contains(idLocal); }
    QJsonObject anuncio(int idLocal) const { return m_anuncios.value(idLocal); }
    QString codigo(int idLocal) const { return QStringLiteral("T%1").arg(idLocal); }
    QByteArray foto(int idLocal, const QString &id, bool grande) const;
    int fotosGuardadas() const { return int(m_fotos.size()); }
    QByteArray fotoDoCorretor(int idPessoa) const { return m_corretores.value(idPessoa); }
    // O estado no site de um anúncio guardado (por padrão "no_ar" e no portal)
    void marcar(int idLocal, const QString &situacao, bool noPortal, const QString &motivo = QString());
    // O que os pedidos de foto mandaram, na ordem: "<id>-g" ou "<id>-m"
    QStringList fotosRecebidas() const { return m_recebidas; }
    // O caminho do pedido, para as listas de ordem: "PUT /v1/anuncios/config" ...
    QStringList ordem() const;

    // A conferência do servidor para uma foto; vazio quando ela passa
    static QString recusaDaFoto(const QByteArray &jpeg, bool grande, const QString &id);

private:
    void montar();
    bool roteiro(const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r);
    QJsonObject indice() const;

    FakeWebApi m_api;
    FakeWebApi m_site;
    FakeWebApi m_cep;
    QHash<QString, QString> m_ceps;
    QHash<QString, QPair<int, QString>> m_falhas;
    QString m_versaoModelos;
    QJsonArray m_modelos;
    QJsonObject m_config;
    QByteArray m_logo;
    QByteArray m_tipoLogo;
    int m_vezesLogo = 0;
    QMap<int, QJsonObject> m_anuncios;
    QHash<int, QPair<QString, QPair<bool, QString>>> m_estado;
    QHash<QString, QByteArray> m_fotos; // "<idLocal>/<id>-g"
    QHash<int, QByteArray> m_corretores;
    QStringList m_recebidas;
};

#pragma once

#include "BancoTeste.h"
#include "FakeSync.h"
#include "FakeWebApi.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Uma imobiliária em rede para os testes das telas e operações da rede: banco novo, o serviço de
// sincronização falso com dois computadores (1 "Recepção", o responsável, e 2 "Notebook") e este
// computador sendo o número dado, com o token dele.
class RedeDeTeste
{
public:
    RedeDeTeste();
    ~RedeDeTeste();

    bool ok() const;
    QString erro() const { return m_banco->erro(); }

    // sync_estado "computador" (e o token do computador, quando ele existe no serviço); 0: fora de rede
    void serComputador(int numero);
    // A chave dos dados no cadastro da imobiliária (base64, como um banco antigo guarda)
    void gravarChave(const QByteArray &chave);
    static QByteArray chaveDeTeste();

    // Roda a ação e espera chegarem n respostas do servidor aos pedidos de SyncRede (as conclusões já
    // rodaram quando volta); falso quando não chegaram em 10 s
    static bool esperarRespostas(int n, const std::function<void()> &acao);

    BancoTeste &banco() { return *m_banco; }
    FakeWebApi &api() { return *m_api; }
    FakeSync &sync() { return *m_sync; }

private:
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeSync> m_sync;
};

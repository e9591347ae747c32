#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// Consulta do CEP no serviço público de endereços ("/ws/%1/json/").
// O endereço do serviço vem da variável de ambiente TARVELO_CEP (padrão: o serviço público).
class CepLookup
{
public:
    static constexpr int tempoLimitePadraoMs = 10000;

    // Só com 8 dígitos há consulta; senão nada acontece e a função nunca é chamada.
    // Com consulta, a função é chamada uma única vez: com a resposta do serviço, ou com um
    // objeto vazio quando a rede falhou, o tempo acabou, a resposta não é JSON ou o CEP não existe.
    // Destruir o gerenciador antes da resposta descarta a função.
    static void buscar(QNetworkAccessManager *rede, const QString &cep,
                       std::function<void(const QJsonObject &)> concluir,
                       int tempoLimiteMs = tempoLimitePadraoMs);

    static QString enderecoDoServico();
};

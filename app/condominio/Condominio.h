#pragma once

#include <QString>

// Condomínio: a regra de cobrança das cotas de cada condomínio.
class Condominio
{
public:
    struct Config
    {
        QString modo = QStringLiteral("fixa");      // 'fixa' cota fixa, 'rateio' das despesas do mês anterior
        QString divisao = QStringLiteral("fracao"); // 'fracao' pela fração ideal, 'igual' em partes iguais
        double fundo_reserva_pct = 0;
        double multa_pct = 2;
        double juros_mes_pct = 1;
        double cota_padrao = 0;

        bool operator==(const Config &) const = default;
    };

    // A regra guardada do grupo, ou a padrão quando não há (ou a leitura falha)
    static Config config(int idGrupo);
    // Confere o nível do usuário em "imoveis" (alterar); falso com o erro do banco em *erro
    static bool salvarConfig(int idGrupo, const Config &config, QString *erro = nullptr);
    // Se há algum condomínio ativo (o menu só mostra "Condomínio" quando há)
    static bool haCondominioAtivo();
};

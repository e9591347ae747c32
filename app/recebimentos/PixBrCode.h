#pragma once

#include <QString>
#include <QtGlobal>

// O PIX "copia e cola" de uma cobrança do mês, com a chave da conta padrão do grupo que recebe.
class PixBrCode
{
public:
    // referencia: "C-" + contrato (a imobiliária recebe) ou "U-" + cota (o condomínio da unidade recebe).
    // Vazio quando a cobrança vai sem PIX: valor zero, conta "caixa" ou sem chave, cota ou cadastro que não há.
    static QString copiaEColaDaCobranca(const QString &referencia, const QString &competencia, qint64 centavos);
    // A cota de menor id cujo condomínio tem PIX na conta padrão (a primeira que daria um código acima,
    // numa consulta só); 0 quando nenhuma tem
    static int primeiraCotaComPix();
};

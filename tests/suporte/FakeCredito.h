#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

// O SPC falso: FakeWebApi em TLS (certificado feito na hora pelo openssl, para 127.0.0.1), com os dois
// caminhos do birô (a consulta em JSON e a lista de produtos em SOAP). confiar = true põe o certificado
// entre as autoridades aceitas só neste processo de teste; TARVELO_SPC_PRODUCAO e TARVELO_SPC_TREINAMENTO
// apontam para ele até o fim do objeto (quem usa chama ConsultaCreditoTela::aplicarEnderecos).
class FakeCredito
{
public:
    explicit FakeCredito(bool confiar = true);

    bool ok() const { return m_ok; }
    QString erro() const { return m_erro; }
    FakeWebApi &api() { return m_api; }

    static QString caminhoDaConsulta() { return QStringLiteral("/spcconsulta/recurso/consulta/padrao"); }
    static QString caminhoDosProdutos() { return QStringLiteral("/spc/remoting/ws/consulta/consultaWebService"); }

    // cortarEm >= 0: a resposta cai no meio, depois destes bytes do corpo (o tamanho vai inteiro)
    void responderConsulta(int status, const QByteArray &corpo, int atrasoMs = 0, qsizetype cortarEm = -1);
    void responderProdutos(int status, const QByteArray &corpo);

    // Uma resposta de consulta com restrições: 1 registro no SPC de R$ 1.500,00, nome com marcação
    static QJsonObject respostaComRestricao(const QString &nome = QStringLiteral("ANA <b>LIMA</b>"));
    static QByteArray json(const QJsonObject &o);
    // Uma resposta grande: 16 quadros de n registros cada
    static QByteArray respostaGrande(int registrosPorQuadro);

private:
    QTemporaryDir m_dir;
    FakeWebApi m_api;
    bool m_ok = false;
    QString m_erro;
};

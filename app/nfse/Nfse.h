#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// Notas fiscais de serviço: configuração por emissor (um condomínio, ou −10 − id de um proprietário PJ).
namespace Nfse {

struct Config
{
    QString ambiente = QStringLiteral("2"); // "1" produção, outro valor teste
    QString certificadoArquivo;
    QString codMunicipio;
    QString serie = QStringLiteral("1");
    int proximoTeste = 1;
    int proximoProducao = 1;
};

Config config(int grupoEmissor);
QString nomeDoAmbiente(const QString &ambiente);
// Os proprietários cujo CPF/CNPJ tem 14 dígitos (podem ter a nota do aluguel no seu nome)
QList<QPair<int, QString>> proprietariosPJ();

// A fila de e-mails das notas emitidas. Ponto de extensão: a fila chega com a emissão de notas.
class FilaEmail : public QObject
{
    Q_OBJECT
public:
    static FilaEmail *instancia()
    {
        static FilaEmail *fila = new FilaEmail;
        return fila;
    }
    // Uma passada pela fila agora (a passada periódica roda desde a criação)
    void retomar() {}

signals:
    void mudou();

private:
    FilaEmail() = default;
};

} // namespace Nfse

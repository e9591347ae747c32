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
// O endereço da consulta pública da nota no portal nacional
QString urlConsultaPublica(const QString &chaveAcesso);
// O nome de um tipo de cobrança da cota ("01" Cota ordinária ... "05" Fundo de reserva; outro código "Outra")
QString nomeDoTipoCobranca(const QString &codigo);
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

    // O envio só funciona com o token da API web; até a fila chegar, desligado
    static bool ativado();
    // O endereço de quem paga a nota; falso com o motivo quando não há um que sirva
    static bool emailDaNota(int idNota, QString *email = nullptr, QString *erro = nullptr);
    // Põe a nota na fila de novo
    void adicionar(int idNota);
    bool naFila(int idNota) const;
    // O texto da situação do e-mail da nota, para o usuário; vazio quando não há
    QString situacao(int idNota) const;

signals:
    void mudou();

private:
    FilaEmail() = default;
};

} // namespace Nfse

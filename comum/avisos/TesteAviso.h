#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// O teste dos avisos da Ondrel: a prévia de um lembrete ou de uma cobrança como o servidor vai montar, e um
// envio de teste de verdade para o celular ou o e-mail de quem testa. Não conhece o produto: os tipos, os
// campos com os seus exemplos, os dados do pedido e os textos vêm no Produto.
namespace TesteAviso {

enum class TipoCampo { Texto = 0, Data = 1, Hora = 2, Valor = 3 };

struct Tipo
{
    QString codigo;
    QString nome;
    QStringList campos; // as chaves dos campos que este tipo mostra e manda
};

struct Campo
{
    QString chave;
    QString rotulo;
    TipoCampo tipo = TipoCampo::Texto;
    QString valorInicial; // Data: dias somados a hoje; Hora: "HH:mm" (vazio = "14:00")
    int maximo = 0;       // 0 ou menos = sem limite
    QString dica;
};

using FimDoServidor = std::function<void(int status, const QJsonObject &resposta, const QString &erroRede)>;

struct Produto
{
    QString nome;
    QString quemRecebe; // vazio = "a pessoa"
    QList<Tipo> tipos;
    QList<Campo> campos;
    // tipo, canal ("whatsapp" ou "email") e os valores dos campos → o "tipo" do aviso, os "dados", a
    // "referencia" (vazia = não vai) ou o erro; falso quando o pedido não pode ser montado
    std::function<bool(const QString &tipo, const QString &canal, const QMap<QString, QString> &valores,
                       QString *tipoDoAviso, QJsonObject *dados, QJsonObject *referencia, QString *erro)>
        montarDados;
    std::function<void(const QString &caminho, const QJsonObject &corpo, FimDoServidor fim)> chamarServidor;
    // O texto do modelo do WhatsApp com as marcas "{{1}}", "{{2}}"...; vazio quando o produto não tem
    std::function<QString(const QString &modelo)> textoDoModelo;
    std::function<QString(int status, const QJsonObject &resposta, const QString &erroRede)> textoDoErro;
    std::function<QStringList(const QJsonObject &resposta)> avisosDaResposta;
};

// "1.500,00", "1500", "R$ 12,3" → centavos; falso para o que não é um valor
bool valorParaCentavos(const QString &texto, qint64 *centavos);
// O número do WhatsApp como o servidor recebe
QString numeroWhatsApp(const QString &texto);

} // namespace TesteAviso

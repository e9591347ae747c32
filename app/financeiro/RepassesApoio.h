#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

// O que os arquivos dos repasses dividem entre si (e os testes conferem à parte): o fim do mês, o texto
// de duas casas gravado no banco e as respostas do servidor aos avisos do proprietário.
namespace RepassesApoio {

// "yyyy-MM-dd" do último dia da competência "yyyy-MM"; vazio quando o texto não é um mês
QString ultimoDiaDoMes(const QString &competencia);
// O número com duas casas e ponto, como o banco guarda dinheiro e percentuais (12.5 -> "12.50")
QString duasCasas(double valor);

// O maior PDF que vai anexado ao e-mail do extrato: 2 MB (exatamente 2 MB ainda vai)
constexpr qint64 kLimiteDoAnexo = 2097152;
inline bool cabeNoEmail(qint64 bytes) { return bytes <= kLimiteDoAnexo; }

// A resposta do servidor ao e-mail do extrato e ao WhatsApp do aviso: verdadeiro quando foi, e a
// frase para quem pediu em *mensagem (o endereço ou o nome entram na frase de sucesso)
bool respostaDoEmail(int status, const QJsonObject &resposta, const QString &erroRede, const QString &email,
                     QString *mensagem);
bool respostaDoWhatsApp(int status, const QJsonObject &resposta, const QString &erroRede, const QString &nome,
                        QString *mensagem);

} // namespace RepassesApoio

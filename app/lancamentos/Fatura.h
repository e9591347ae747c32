#pragma once

#include "lancamentos/Recibo.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A fatura do mês de um contrato ou de uma cota de condomínio: o que o pagador deve no mês, o que já
// pagou e, com algo em aberto, o PIX copia e cola com o QR Code. Recibo::emitirFatura a mostra.
namespace Fatura {

// A fatura montada, pronta para virar PDF e ser guardada
struct Conteudo
{
    QString html;
    QString pix;         // o copia e cola impresso; vazio sem PIX
    qint64 centavos = 0; // o valor em aberto
    QString nomeArquivo; // "Fatura %1 - %2.pdf", já seguro
    QString contexto;    // "contrato" ou "pessoa"
    qint64 idRegistro = 0;
};

// Monta a fatura do mês do lançamento. Falso quando não há fatura: *aviso vazio quando o lançamento
// não existe, senão a mensagem para o usuário.
bool montar(int idLancamento, Conteudo *conteudo, QString *aviso = nullptr);
// "data:image/png;base64,..." do QR Code do texto, 4 pixels por módulo e margem de 4 módulos;
// vazio quando o texto não cabe num QR Code
QString imagemDoQrCode(const QString &texto);
// Guarda o PDF em Documentos; o id da linha, ou 0 com a razão em *erro
qint64 guardar(const Conteudo &conteudo, const QByteArray &pdf, QString *erro = nullptr);

} // namespace Fatura

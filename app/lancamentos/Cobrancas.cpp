#include "lancamentos/Cobrancas.h"

#include <QList>
#include <QPair>

namespace {

// As formas de receber, na ordem em que o recebimento as oferece
const QList<QPair<QString, QString>> &formas()
{
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("pix"), QStringLiteral("PIX")},
        {QStringLiteral("dinheiro"), QStringLiteral("Dinheiro")},
        {QStringLiteral("transferencia"), QStringLiteral("Transferência / depósito")},
        {QStringLiteral("boleto"), QStringLiteral("Boleto")},
        {QStringLiteral("cheque"), QStringLiteral("Cheque")},
        {QStringLiteral("cartao"), QStringLiteral("Cartão")},
    };
    return lista;
}

} // namespace

QString Cobrancas::nomeDaForma(const QString &forma)
{
    for (const auto &f : formas())
        if (f.first == forma)
            return f.second;
    // Só a baixa automática do PIX grava estas duas; não são oferecidas
    if (forma == QLatin1String("pix_auto"))
        return QStringLiteral("PIX (baixa automática)");
    if (forma == QLatin1String("pix_teste"))
        return QStringLiteral("PIX de TESTE");
    return forma;
}

#pragma once

#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

// Uso interno do DANFSe: o QR Code da consulta pública entra no documento como um objeto que se pinta
// em vetor (nítido em qualquer resolução), no lugar de uma figura
namespace Danfse {

constexpr int kObjetoQr = QTextFormat::UserObject + 13;
constexpr int kPropriedadeQr = QTextFormat::UserProperty + 13; // o texto do QR Code

class DesenhoQr : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // `lado` nas unidades do dispositivo do documento
    DesenhoQr(qreal lado, QObject *pai);

    QSizeF intrinsicSize(QTextDocument *documento, int posicao, const QTextFormat &formato) override;
    void drawObject(QPainter *pintor, const QRectF &retangulo, QTextDocument *documento, int posicao,
                    const QTextFormat &formato) override;

private:
    qreal m_lado = 0;
};

} // namespace Danfse

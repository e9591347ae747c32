#pragma once

#include <QImage>
#include <QTextEdit>

class QMimeData;

// O texto rico de um modelo. Figuras coladas ou arrastadas entram como data URI, limitadas a
// 800 x 400 pixels, para o modelo não inchar; HTML colado nunca faz o editor buscar figura na rede.
class EditorDeModelo : public QTextEdit
{
    Q_OBJECT
public:
    explicit EditorDeModelo(QWidget *parent = nullptr);

    static constexpr int kLarguraMaxima = 800;
    static constexpr int kAlturaMaxima = 400;

    // A figura dentro de 800 x 400 (reduzida sem deformar) e sem canal alfa quando é toda opaca,
    // para virar JPEG e não um PNG enorme
    static QImage limitada(const QImage &imagem);
    // Põe a figura no cursor como data URI, registrada no documento; falso quando não há figura
    bool inserirImagem(const QImage &imagem);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QVariant loadResource(int type, const QUrl &name) override;

private:
    // O HTML colado sem figuras de fora (só ficam as data URI, limitadas)
    static QString htmlSemFigurasDeFora(const QString &html);
    void recusar(const QString &mensagem);
};

#pragma once

#include <QDialog>
#include <functional>

// Emite um documento de um modelo para um registro: escolhe o modelo, confere o texto preenchido,
// gera o PDF e o entrega a quem guarda.
class EmitirDocumentoDialog : public QDialog
{
    Q_OBJECT
public:
    // Guarda um PDF feito: (nome do arquivo, bytes, texto do erro); falso com a razão em *erro
    using Guardar = std::function<bool(const QString &nomeArquivo, const QByteArray &pdf, QString *erro)>;

    EmitirDocumentoDialog(const QString &contexto, int idRegistro, const QString &titulo, Guardar guardar,
                          const QString &ondeFica, QWidget *parent = nullptr);
};

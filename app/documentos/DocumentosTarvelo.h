#pragma once

#include <QString>

class QWidget;

// Configura o motor de documentos para o tarvelo (contextos, campos e modelos padrão).
namespace DocumentosTarvelo {
void configurar();
// Emite um documento de um modelo do contexto para o registro (diálogo modal "Emitir documento — " + rótulo)
void emitir(QWidget *pai, const QString &contexto, int idRegistro, const QString &rotulo);
}

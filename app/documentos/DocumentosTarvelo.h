#pragma once

// Configura o motor de documentos para o tarvelo (contextos, campos e modelos padrão).
namespace DocumentosTarvelo {
void configurar();
}

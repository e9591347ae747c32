/*
 * Runs the emission dialog in a modal loop, once the user's level in the module allows it, and
 * gives it a callback that stores each PDF against the record.
 */
#include "documentos/DocumentosTarvelo.h"

#include "comum/documentos/EmitirDocumentoDialog.h"
#include "documentos/DocumentosEmitidos.h"
#include "comuns/TextoPuro.h"
#include "usuarios/Usuarios.h"

// Cada PDF feito no diálogo vira uma linha de documentos_emitidos presa ao registro
void DocumentosTarvelo::emitir(QWidget *pai, const QString &contexto, int idRegistro, const QString &titulo,
                               const QString &modulo)
{
    QString recusa;
    if (!Usuarios::exigirNivel(modulo, 2, &recusa)) {
        TextoPuro::avisar(pai, QStringLiteral("Emitir documento"), recusa);
        return;
    }
    EmitirDocumentoDialog::Guardar guardar = [contexto, idRegistro, modulo](const QString &nomeArquivo,
                                                                            const QByteArray &pdf, QString *erro) {
        // The level is asked again at save time, and a refusal skips the write through the short
        // circuit. A returned id above 0 counts as stored.
        return Usuarios::exigirNivel(modulo, 2, erro)
               && DocumentosEmitidos::gravar(contexto, idRegistro, nomeArquivo, pdf, erro) > 0;
    };
    EmitirDocumentoDialog dialogo(contexto, idRegistro, titulo, std::move(guardar), QStringLiteral("em Documentos"), pai);
    dialogo.exec();
}
